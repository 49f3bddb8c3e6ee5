// The Office toolbar styler's following of the Office colour theme: what it
// adapts to, when, and that its window leaves the theme notifier with it.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/Registry.h"
#include "platform/RegistryStore.h"
#include "tests/ui/styles/StylerStandIns.h"

using namespace standins;

namespace {

const String k14 = u"Software\\Microsoft\\Office\\14.0\\Common";
const String k15 = u"Software\\Microsoft\\Office\\15.0\\Common";

class ThemeFollowing : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Clear();
    Form = CreateObject<TWinControl>(nullptr);
  }
  void TearDown() override {
    FreeObject(Form);
    Clear();
  }
  static void Clear() {
    std::string err;
    platform::RegistryStore().DeleteKey("HKCU\\Software\\Microsoft\\Office", err);
  }
  static void Write(const String& key, const String& name, Integer value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
  }
  TWinControl* Form = nullptr;
};

}  // namespace

TEST_F(ThemeFollowing, AdaptsToTheDetectedTheme) {
  TRegistry().CreateKey(k15);
  Write(k14, u"Theme", 3);  // Office 2010 black
  auto* s = CreateObject<TTestStyler>(Form);
  s->AdaptToOfficeTheme(nullptr);
  EXPECT_EQ(s->Style(), bsCustom);  // off: nothing
  s->SetAutoThemeAdapt(true);
  EXPECT_EQ(s->Style(), bsOffice2010Black);
  EXPECT_EQ(s->OfficeTheme(), ot2010Black);

  // The same theme again is not applied again, even after a hand-made change.
  s->SetStyle(bsOffice2007Luna);
  s->AdaptToOfficeTheme(nullptr);
  EXPECT_EQ(s->Style(), bsOffice2007Luna);
  s->SetAutoThemeAdapt(false);
  s->SetAutoThemeAdapt(true);
  EXPECT_EQ(s->Style(), bsOffice2007Luna);

  // A new theme is, through the window's theme-change message as well.
  Write(k14, u"Theme", 2);
  SendMessage(s->NotifierWindow()->Handle(), WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(s->Style(), bsOffice2010Silver);
  Write(k15, u"UI Theme", 2);
  SendMessage(s->NotifierWindow()->Handle(), WM_OFFICETHEMECHANGED, 0, 0);
  EXPECT_EQ(s->Style(), bsOffice2013Gray);
}

TEST_F(ThemeFollowing, WhileLoadingNothingIsAdaptedUntilLoaded) {
  Write(k14, u"Theme", 1);
  TRegistry().CreateKey(k15);
  TWinControl* window = CreateObject<TWinControl>(Form);
  window->BeginLoading();
  auto* s = CreateObject<TTestStyler>(window);
  s->SetAutoThemeAdapt(true);
  EXPECT_EQ(s->Style(), bsCustom);
  static_cast<TComponent*>(window)->Loaded();
  EXPECT_EQ(s->Style(), bsOffice2010Blue);
}

// The notifier window is registered with the process-wide theme notifier
// while the styler follows the theme, and leaves it with the styler.
TEST_F(ThemeFollowing, NotifierRegistrationEndsWithTheStyler) {
  TRegistry().CreateKey(k14 + u"\\General");
  auto* s = CreateObject<TTestStyler>(Form);
  HWND wnd = s->NotifierWindow()->Handle();
  s->SetAutoThemeAdapt(true);
  TThemeNotifier* notifier = GetThemeNotifier(Form);
  ASSERT_NE(notifier->RegMonitorThread(), nullptr);
  EXPECT_TRUE(notifier->RegMonitorThread()->WinList().HasValue(wnd));
  s->SetAutoThemeAdapt(false);
  EXPECT_FALSE(notifier->RegMonitorThread()->WinList().HasValue(wnd));
  s->SetAutoThemeAdapt(true);
  EXPECT_TRUE(notifier->RegMonitorThread()->WinList().HasValue(wnd));
  FreeObject(s);
  EXPECT_EQ(notifier->RegMonitorThread()->WinList().Count(), 0);

  // A notifier that goes first is simply forgotten.
  auto* t = CreateObject<TTestStyler>(Form);
  t->NotifierWindow()->HandleNeeded();
  t->SetAutoThemeAdapt(true);
  FreeObject(notifier);
  FreeObject(t);
}
