// The office styler follows the Office colour theme through its notifier
// window, and leaves the theme notifier with it.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/Registry.h"
#include "platform/RegistryStore.h"
#include "ui/pager/AdvOfficePagerStylers.h"

namespace {

const String k14 = u"Software\\Microsoft\\Office\\14.0\\Common";
const String k15 = u"Software\\Microsoft\\Office\\15.0\\Common";

class PagerThemeFollowing : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Clear();
    Form = CreateObject<TWinControl>(nullptr);
  }
  void TearDown() override {
    // The styler and its window go first, so they no longer follow the theme when the keys are
    // deleted.
    FreeObject(Form);
    Clear();
  }
  static void Clear() {
    std::string Err;
    // Removes the whole Office key, so a test sees just the versions it writes itself. Err is not
    // looked at, so a missing key is no failure.
    platform::RegistryStore().DeleteKey("HKCU\\Software\\Microsoft\\Office", Err);
  }
  static void Write(const String& Key, const String& Name, Integer Value) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(Key, true));
    Reg.WriteInteger(Name, Value);
  }
  TWinControl* Form = nullptr;
};

TEST_F(PagerThemeFollowing, ThemeChangesReachTheStylerThroughItsWindow) {
  TRegistry().CreateKey(k15);
  Write(k14, u"Theme", 3);
  auto* S = CreateObject<TAdvOfficePagerOfficeStyler>(Form);
  ASSERT_NE(S->NotifierWindow(), nullptr);
  EXPECT_EQ(S->NotifierWindow()->Parent(), Form);
  EXPECT_EQ(S->Style(), psOffice2007Luna);
  // Switching the option on reads the theme at once, without a message. The 15.0 key exists but
  // holds no theme value yet, so Theme 3 under 14.0 decides.
  S->SetAutoThemeAdapt(true);
  EXPECT_EQ(S->Style(), psOffice2010Black);
  // A new theme arrives as a message to the hidden window.
  Write(k14, u"Theme", 2);
  SendMessage(S->NotifierWindow()->Handle(), WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(S->Style(), psOffice2010Silver);
  // An Office 2013 theme has no preset: the style becomes psCustom, colours stay.
  const TColor Before = S->TabAppearance()->BackGround()->Color();
  // With a value under 15.0, that version now wins over the 14.0 theme.
  Write(k15, u"UI Theme", 2);
  SendMessage(S->NotifierWindow()->Handle(), WM_OFFICETHEMECHANGED, 0, 0);
  EXPECT_EQ(S->Style(), psCustom);
  EXPECT_EQ(S->TabAppearance()->BackGround()->Color(), Before);
  // Without AutoThemeAdapt the window's messages change nothing.
  S->SetAutoThemeAdapt(false);
  S->SetStyle(psOffice2007Luna);
  Write(k14, u"Theme", 1);
  TRegistry().DeleteKey(k15);
  SendMessage(S->NotifierWindow()->Handle(), WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(S->Style(), psOffice2007Luna);
}

TEST_F(PagerThemeFollowing, NotifierRegistrationEndsWithTheStyler) {
  TRegistry().CreateKey(k14 + u"\\General");
  auto* S = CreateObject<TAdvOfficePagerOfficeStyler>(Form);
  const HWND Wnd = S->NotifierWindow()->Handle();
  S->SetAutoThemeAdapt(true);
  // Found through the form and not the styler, so it can still be asked after the styler is freed.
  // Wnd was copied earlier for the same reason.
  TThemeNotifier* Notifier = GetThemeNotifier(Form);
  ASSERT_NE(Notifier->RegMonitorThread(), nullptr);
  EXPECT_TRUE(Notifier->RegMonitorThread()->WinList().HasValue(Wnd));
  S->SetAutoThemeAdapt(false);
  EXPECT_FALSE(Notifier->RegMonitorThread()->WinList().HasValue(Wnd));
  // Registered again, so that freeing the styler has an entry to remove; the check after it would
  // otherwise pass without any work done.
  S->SetAutoThemeAdapt(true);
  FreeObject(S);
  EXPECT_FALSE(Notifier->RegMonitorThread()->WinList().HasValue(Wnd));
}

}  // namespace
