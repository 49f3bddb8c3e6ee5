// The panel and check-list bindings of the theme library: unbound in the
// profile, all-or-nothing with a library, the colour-scheme query and the
// theme-change window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Messages.h"
#include "ui/controls/HTMLXPVS.h"
#include "ui/foundation/style/AdvXPVS.h"

namespace {

// Puts a fake uxtheme module in place of the theme library and checks how bindings resolve their
// entry points, how library loads are counted, and what the colour-scheme query and the notifier
// window answer. Exports fills the module with Dummy, where a non-null address is enough, and with
// two fakes steered by gActive and gColourName. Modules, load counts and these globals are shared
// by the tests, so the fixture's TearDown resets them.
void Dummy() {}
BOOL gActive = 1;
const char16_t* gColourName = u"NormalColor";
BOOL FakeIsThemeActive() { return gActive; }
HRESULT FakeThemeName(char16_t* file, int, char16_t* colour, int colourLen, char16_t*, int) {
  file[0] = 0;
  std::u16string name(gColourName);
  name.resize(std::min<size_t>(name.size(), size_t(colourLen)));
  std::memcpy(colour, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return S_OK;
}

platform::ModuleExports Exports(bool withPartSize) {
  platform::ModuleExports e;
  for (const char* name : AdvXPVS::ThemeEntryPointNames) e[name] = &Dummy;
  if (withPartSize) e["GetThemePartSize"] = &Dummy;
  // Set after the loop, so that Dummy cannot overwrite the two functions the colour-scheme query
  // gets its answers from.
  e["IsThemeActive"] = reinterpret_cast<FARPROC>(&FakeIsThemeActive);
  e["GetCurrentThemeName"] = reinterpret_cast<FARPROC>(&FakeThemeName);
  return e;
}

class ThemeBinding : public ::testing::Test {
protected:
  // Tests may end with bindings still loaded, so the references are released one by one before the
  // module is unregistered.
  void TearDown() override {
    while (AdvXPVS::ThemeLibraryLoadCount() > 0) AdvXPVS::FreeThemeLibrary();
    platform::UnregisterModule(u"uxtheme");
    platform::ResetModules();
    gActive = 1;
    gColourName = u"NormalColor";
  }
};

TEST_F(ThemeBinding, TheProfileHasNoThemeSoCallersPaintClassic) {
  EXPECT_FALSE(apxpvs::Binding().Bound());
  EXPECT_FALSE(htmlxpvs::Binding().Bound());
  EXPECT_EQ(apxpvs::Binding().EntryPoint("OpenThemeData"), nullptr);
  EXPECT_FALSE(apxpvs::UseThemedCaption(true));
  EXPECT_EQ(apxpvs::QueryXPColorScheme(), 0);
  // Unbinding what is not bound does nothing.
  TThemeApiBinding b(true);
  EXPECT_NO_THROW(b.UnbindThemeApi());
  EXPECT_FALSE(b.Bound());
}

TEST_F(ThemeBinding, EachUnitBindsItsOwnListAllOrNothing) {
  platform::RegisterModule(u"uxtheme", Exports(true));
  // The flag asks for the panel's list, which has GetThemePartSize on top: 46 entry points against
  // 45.
  TThemeApiBinding panel(true), list(false);
  panel.BindThemeApi();
  list.BindThemeApi();
  ASSERT_TRUE(panel.Bound());
  ASSERT_TRUE(list.Bound());
  EXPECT_EQ(panel.EntryPointCount(), 46);
  EXPECT_EQ(list.EntryPointCount(), 45);
  EXPECT_NE(panel.EntryPoint("GetThemePartSize"), nullptr);
  EXPECT_EQ(list.EntryPoint("GetThemePartSize"), nullptr);
  EXPECT_NE(list.EntryPoint("DrawThemeBackground"), nullptr);
  // Taken after both bindings, so an extra load by the repeated call would show.
  const int loads = platform::ModuleLoadCount(u"uxtheme");
  panel.BindThemeApi();  // bound already: nothing
  EXPECT_EQ(platform::ModuleLoadCount(u"uxtheme"), loads);
  panel.UnbindThemeApi();
  EXPECT_FALSE(panel.Bound());
  EXPECT_TRUE(list.Bound()) << "the other unit keeps its binding";

  // A library without the panel's extra entry point leaves the panel unbound
  // and the program running.
  while (AdvXPVS::ThemeLibraryLoadCount() > 0) AdvXPVS::FreeThemeLibrary();
  // The missing name is one of the 46 the panel needs, so binding must give up as a whole without
  // throwing.
  platform::RegisterModule(u"uxtheme", Exports(false));
  TThemeApiBinding again(true);
  EXPECT_NO_THROW(again.BindThemeApi());
  EXPECT_FALSE(again.Bound());
}

TEST_F(ThemeBinding, ColourSchemeQueryReadsTheColourNameExactly) {
  platform::RegisterModule(u"uxtheme", Exports(true));
  struct Row {
    BOOL active;
    const char16_t* colour;
    int scheme;
  };
  // Names are compared with case, so "normalcolor" gives 0, and an inactive theme gives 0 whatever
  // its name.
  for (const Row& r : {Row{1, u"NormalColor", 1}, Row{1, u"HomeStead", 2}, Row{1, u"Metallic", 3},
                       Row{1, u"normalcolor", 0}, Row{1, u"Other", 0}, Row{0, u"NormalColor", 0}}) {
    gActive = r.active;
    gColourName = r.colour;
    EXPECT_EQ(apxpvs::QueryXPColorScheme(), r.scheme) << std::string(r.colour, r.colour + 3);
    // Both counts must agree after each query; a reference kept by the query would leave the
    // module's count higher.
    EXPECT_EQ(platform::ModuleLoadCount(u"uxtheme"), AdvXPVS::ThemeLibraryLoadCount())
        << "the query frees its own reference";
  }
}

TEST_F(ThemeBinding, TheNotifierWindowTellsOfThemeChangesAndHandlesTheRest) {
  apxpvs::TThemeNotifierWindow window(nullptr);
  int changes = 0;
  window.OnThemeChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &window);
    ++changes;
  };
  TMessage m{};
  m.Msg = WM_THEMECHANGED;
  window.WndProc(m);
  // Any other message must pass through without raising the event, so the count stays at 1.
  m.Msg = WM_NULL;
  window.WndProc(m);
  EXPECT_EQ(changes, 1);
}

}  // namespace
