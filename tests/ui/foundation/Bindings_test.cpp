// The late-bound composition and visual-style bindings: the profile's
// answers and the fall-backs when a library or an entry point is missing.
#include <gtest/gtest.h>

#include "platform/Modules.h"
#include "ui/foundation/style/AdvDWM.h"
#include "ui/foundation/style/AdvXPVS.h"

namespace {

class Bindings : public ::testing::Test {
protected:
  void TearDown() override {
    // Bindings go first and the registry last, so no wrapper still holds a library whose module is
    // being withdrawn. Theme loads are counted, hence the loop down to zero.
    AdvDWM::FreeDwmLibrary();
    while (AdvXPVS::ThemeLibraryLoadCount() > 0) AdvXPVS::FreeThemeLibrary();
    platform::UnregisterModule(u"uxtheme");
    platform::ResetModules();
  }
};

// Only its address matters here. The signature does not match the real entry points, so it must
// not be called through a bound pointer.
void Dummy() {}
int gDrawn = 0;
HRESULT FakeDrawThemeTextEx(HTHEME, HDC, int, int, const char16_t*, int, DWORD, RECT*, const DTTOPTS*) {
  ++gDrawn;
  return S_OK;
}

// Null exports every name; otherwise the named one is skipped. DrawThemeTextEx is set after the
// loop, so naming it in leaveOut would still export it.
platform::ModuleExports ThemeExports(const char* leaveOut) {
  platform::ModuleExports e;
  for (const char* name : AdvXPVS::ThemeEntryPointNames)
    if (!leaveOut || std::string(name) != leaveOut) e[name] = &Dummy;
  e["DrawThemeTextEx"] = reinterpret_cast<FARPROC>(&FakeDrawThemeTextEx);
  return e;
}

}  // namespace

TEST_F(Bindings, CompositionIsOffInTheProfile) {
  EXPECT_FALSE(AdvDWM::IsCompositionActive());
  // 7 is neither TRUE nor FALSE, so a written answer can be told from an untouched variable.
  BOOL enabled = 7;
  EXPECT_EQ(AdvDWM::DwmIsCompositionEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, 0);
  MARGINS m;
  EXPECT_NE(AdvDWM::DwmExtendFrameIntoClientArea(nullptr, &m), S_OK);
  LRESULT r = 5;
  EXPECT_EQ(AdvDWM::DwmDefWindowProc(nullptr, 0, 0, 0, &r), 0);
}

TEST_F(Bindings, MissingWindowManagerFallsBackAndIsTriedAgain) {
  AdvDWM::FreeDwmLibrary();
  platform::UnregisterModule(u"dwmapi");
  BOOL enabled = 7;
  EXPECT_EQ(AdvDWM::DwmIsCompositionEnabled(&enabled), E_NOTIMPL);
  EXPECT_EQ(enabled, 7);  // left as it was
  EXPECT_EQ(AdvDWM::DwmExtendFrameIntoClientArea(nullptr, nullptr), E_NOTIMPL);
  // There is no status to return here: 0 means the message was not handled, and the caller goes on
  // with its own processing.
  EXPECT_EQ(AdvDWM::DwmDefWindowProc(nullptr, 0, 0, 0, nullptr), 0);
  EXPECT_FALSE(AdvDWM::IsCompositionActive());
  EXPECT_FALSE(AdvDWM::DwmLibraryLoaded());

  // The library turns up, without one of its functions.
  platform::ResetModules();
  // The unary plus turns the captureless lambda into a plain function pointer, which
  // reinterpret_cast needs.
  platform::RegisterModule(u"dwmapi", {{"DwmIsCompositionEnabled",
                                        reinterpret_cast<FARPROC>(+[](BOOL* e) -> HRESULT {
                                          *e = 1;
                                          return S_OK;
                                        })}});
  EXPECT_TRUE(AdvDWM::IsCompositionActive());
  EXPECT_TRUE(AdvDWM::DwmLibraryLoaded());
  // Now the library is there and only the entry point is missing, yet the answer is the same.
  EXPECT_EQ(AdvDWM::DwmExtendFrameIntoClientArea(nullptr, nullptr), E_NOTIMPL);
}

TEST_F(Bindings, NoThemeLibraryInTheProfile) {
  EXPECT_FALSE(AdvXPVS::ThemeLibraryLoaded());
  EXPECT_EQ(AdvXPVS::ThemeLibraryLoadCount(), 0);
  EXPECT_EQ(AdvXPVS::ThemeEntryPoint("OpenThemeData"), nullptr);
  RECT r = Rect(0, 0, 10, 10);
  EXPECT_EQ(AdvXPVS::DrawThemeTextEx(nullptr, nullptr, 0, 0, u"x", 1, 0, &r, nullptr), E_NOTIMPL);
  // Shutting down after the failed load unloads nothing.
  AdvXPVS::FreeThemeLibrary();
  EXPECT_EQ(AdvXPVS::ThemeLibraryLoadCount(), 0);
}

TEST_F(Bindings, ThemeLibraryBindsAllOrNothing) {
  platform::RegisterModule(u"uxtheme", ThemeExports(nullptr));
  AdvXPVS::BindThemeLibrary();
  ASSERT_TRUE(AdvXPVS::ThemeLibraryLoaded());
  EXPECT_EQ(AdvXPVS::ThemeLibraryLoadCount(), 1);
  EXPECT_NE(AdvXPVS::ThemeEntryPoint("EnableTheming"), nullptr);
  AdvXPVS::BindThemeLibrary();  // already bound: nothing more
  // A second bind takes no second load, so the single free below is enough to reach 0.
  EXPECT_EQ(platform::ModuleLoadCount(u"uxtheme"), 1);
  gDrawn = 0;
  EXPECT_EQ(AdvXPVS::DrawThemeTextEx(nullptr, nullptr, 0, 0, u"x", 1, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(gDrawn, 1);
  AdvXPVS::FreeThemeLibrary();
  EXPECT_FALSE(AdvXPVS::ThemeLibraryLoaded());
  EXPECT_EQ(platform::ModuleLoadCount(u"uxtheme"), 0);

  // One classic function missing: start-up goes on with nothing bound.
  platform::RegisterModule(u"uxtheme", ThemeExports("GetThemeIntList"));
  EXPECT_NO_THROW(AdvXPVS::BindThemeLibrary());
  EXPECT_FALSE(AdvXPVS::ThemeLibraryLoaded());
  EXPECT_EQ(AdvXPVS::ThemeLibraryLoadCount(), 0);
  // OpenThemeData was exported, but one missing name voids the whole set. The load count of 0
  // below shows that the library was let go as well.
  EXPECT_EQ(AdvXPVS::ThemeEntryPoint("OpenThemeData"), nullptr);
  EXPECT_EQ(platform::ModuleLoadCount(u"uxtheme"), 0);
  EXPECT_EQ(AdvXPVS::DrawThemeTextEx(nullptr, nullptr, 0, 0, u"x", 1, 0, nullptr, nullptr), E_NOTIMPL);
}
