// The Office menu styler: its named colour schemes, the library-wide style
// mapped onto them, and following the system's colour scheme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "classlib/Forms.h"
#include "platform/Messages.h"
#include "platform/Modules.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/foundation/menus/AdvMenus.h"

using namespace AdvMenu;

namespace {

// The styler belongs to the Owner component, which frees it when the fixture is destroyed, so
// there is no TearDown. A new styler is made for each test, and no scheme carries over.
class OfficeStylerTest : public ::testing::Test {
protected:
  void SetUp() override { S = CreateObject<TAdvMenuOfficeStyler>(&Owner); }
  TComponent Owner{nullptr};
  TAdvMenuOfficeStyler* S = nullptr;
};

TEST_F(OfficeStylerTest, ANewStylerWearsTheOffice2003BlueScheme) {
  EXPECT_EQ(S->Style(), osOffice2003Blue);
  EXPECT_FALSE(S->AutoThemeAdapt());
  // Colours are written as TColor values with blue in the high byte and red in the low one, so
  // 0x962D00 on the next line is a dark blue.
  EXPECT_EQ(S->Background()->Color(), 0xF6F6F6);
  EXPECT_EQ(S->MenuBorderColor(), 0x962D00);
  EXPECT_EQ(S->RootItem()->GradientDirection(), gdHorizontal);
  EXPECT_EQ(S->RootItem()->Font()->Color(), clBlack);
}

TEST_F(OfficeStylerTest, TheLunaSchemeInFull) {
  S->SetStyle(osOffice2007Luna);
  TRootItem* r = S->RootItem();
  TSelectedItem* si = S->SelectedItem();
  TIconBar* ib = S->IconBar();
  AdvMenu::TButtonAppearance* b = S->ButtonAppearance();
  // The getters run while the table is being built, so the style has to be set before this point.
  // The name is printed on a mismatch, as the values alone would not tell which property is wrong.
  struct Case {
    const char* Name;
    TColor Got, Want;
  } cases[] = {
      {"Background.Color", S->Background()->Color(), 0xF6F6F6},
      {"Background.ColorTo", S->Background()->ColorTo(), 0xF6F6F6},
      {"MenuBorderColor", S->MenuBorderColor(), clSilver},
      {"RootItem.Color", r->Color(), 0xF2DAC2},
      {"RootItem.ColorTo", r->ColorTo(), 0xF0D9C1},
      {"RootItem.SelectedColor", r->SelectedColor(), 0x76AFF1},
      {"RootItem.SelectedColorTo", r->SelectedColorTo(), 0x4190F3},
      {"RootItem.SelectedColorMirror", r->SelectedColorMirror(), 0x0E72F1},
      {"RootItem.SelectedColorMirrorTo", r->SelectedColorMirrorTo(), 0x4C9FFD},
      {"RootItem.SelectedBorderColor", r->SelectedBorderColor(), 0x45667B},
      {"RootItem.HoverColor", r->HoverColor(), 0xEBFDFF},
      {"RootItem.HoverColorTo", r->HoverColorTo(), 0xABEBFF},
      {"RootItem.HoverColorMirror", r->HoverColorMirror(), 0x69D6FF},
      {"RootItem.HoverColorMirrorTo", r->HoverColorMirrorTo(), 0x96E4FF},
      {"RootItem.HoverBorderColor", r->HoverBorderColor(), 0x99CEDB},
      {"RootItem.HoverTextColor", r->HoverTextColor(), clWindowText},
      {"RootItem.Font.Color", r->Font()->Color(), clBlack},
      {"SelectedItem.Color", si->Color(), 0xEBFDFF},
      {"SelectedItem.ColorTo", si->ColorTo(), 0xABEBFF},
      {"SelectedItem.ColorMirror", si->ColorMirror(), 0x69D6FF},
      {"SelectedItem.ColorMirrorTo", si->ColorMirrorTo(), 0x96E4FF},
      {"SelectedItem.BorderColor", si->BorderColor(), 0x99CEDB},
      {"SelectedItem.CheckColor", si->CheckColor(), 0x3E80FE},
      {"SelectedItem.CheckColorTo", si->CheckColorTo(), clNone},
      {"SelectedItem.RadioColor", si->RadioColor(), 0x3E80FE},
      {"SelectedItem.RadioColorTo", si->RadioColorTo(), clNone},
      {"SelectedItem.CheckBorder", si->CheckBorder(), clNavy},
      {"SelectedItem.RadioBorder", si->RadioBorder(), clNavy},
      {"IconBar.Color", ib->Color(), 0xEEEEE9},
      {"IconBar.ColorTo", ib->ColorTo(), 0xEEEEE9},
      {"IconBar.CheckColor", ib->CheckColor(), 0x6FC0FF},
      {"IconBar.CheckColorTo", ib->CheckColorTo(), clNone},
      {"IconBar.CheckBorder", ib->CheckBorder(), clNavy},
      {"IconBar.RadioColor", ib->RadioColor(), 0x6FC0FF},
      {"IconBar.RadioColorTo", ib->RadioColorTo(), clNone},
      {"IconBar.RadioBorder", ib->RadioBorder(), clNavy},
      {"IconBar.SeparatorColor", ib->SeparatorColor(), 0xC5C5C5},
      {"Separator.Color", S->Separator()->Color(), 0xC5C5C5},
      {"Separator.ColorTo", S->Separator()->ColorTo(), clNone},
      {"ButtonAppearance.HoverColor", b->HoverColor(), 0xE0DEDD},
      {"ButtonAppearance.HoverColorTo", b->HoverColorTo(), 0xF4F2F1},
      {"ButtonAppearance.HoverBorderColor", b->HoverBorderColor(), 0xB5AFA8},
      {"ButtonAppearance.DownColor", b->DownColor(), 0xCCCAC9},
      {"ButtonAppearance.DownColorTo", b->DownColorTo(), 0xEAE8E7},
      {"ButtonAppearance.DownBorderColor", b->DownBorderColor(), 0xB5AFA8},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Got, c.Want) << c.Name;
  // The direction is not a colour and so stands outside the table. It also differs from the
  // horizontal one of a new styler, which shows that the scheme sets it.
  EXPECT_EQ(r->GradientDirection(), gdVertical);
}

TEST_F(OfficeStylerTest, SignatureValuesOfEveryScheme) {
  // One styler goes through all the rows in turn, so a row also checks that its scheme replaces
  // the colours left by the one before. System colours such as clBtnFace are compared as their
  // symbolic values, and clNone stands where a gradient has no second colour.
  struct Case {
    TOfficeStyle Style;
    TColor Bg, BgTo, Border, Root, RootTo, Sel, SelTo, Icon, IconTo, Sep;
  } cases[] = {
      {osOffice2003Blue, 0xF6F6F6, 0xF6F6F6, 0x962D00, 0xF5BE9E, 0xF7CDB2, 0xC2EEFF, clNone, 0xFFEFE3, 0xE4AD87, 0xCB8C6A},
      {osOffice2003Silver, 0xF6F6F6, 0xF6F6F6, 0x5E8D75, 0xE5D7D7, 0xF7F3F3, 0xC2EEFF, clNone, 0xFFF9F9, 0xB99D9F,
       0x8F6D6E},
      {osOffice2003Olive, 0xF6F6F6, 0xF6F6F6, 0x5E8D75, 0xA8D9D9, 0xE4F0F2, 0xC2EEFF, clNone, 0xEDFFFF, 0x92C7B8, 0x588060},
      {osOfficeXP, clWindow, clWindow, clGray, clBtnFace, clBtnFace, 0xEFD3C6, clNone, clBtnFace, clNone, 0x7A868A},
      {osOffice2007Luna, 0xF6F6F6, 0xF6F6F6, clSilver, 0xF2DAC2, 0xF0D9C1, 0xEBFDFF, 0xABEBFF, 0xEEEEE9, 0xEEEEE9,
       0xC5C5C5},
      {osOffice2007Obsidian, 0xF6F6F6, 0xF6F6F6, clSilver, 0xB8B8B6, 0xA0A09E, 0xEBFDFF, 0xABEBFF, 0xEEEEE9, 0xEEEEE9,
       0xC5C5C5},
      {osOffice2007Silver, 0xFAFAFA, 0xFAFAFA, 0x868686, 0xE5D7D7, 0xF7F3F3, 0xEBFDFF, 0xABEBFF, 0xEFEFEF, 0xEFEFEF,
       0xC5C5C5},
      {osVista, 0xEEEEEE, clNone, 0x979797, clWhite, 0xEEDBD4, 0xF4F1EB, 0xF3EBDA, 0xEEEEEE, clNone, 0xE0E0E0},
      {osWhidbey, 0xF9FCFC, 0xF9FCFC, 0x7A868A, 0xD9E6E7, 0xD9E6E7, 0xEED2C1, clNone, 0xFBFEFE, 0xACC3C4, 0xB8C2C5},
      {osWindows7, 0xEEEEEE, clNone, 0x979797, clWhite, 0xEEDBD4, 0xFCEBDC, 0xFCDBC1, 0xEEEEEE, clNone, 0xE0E0E0},
      {osTerminal, clBtnFace, clBtnFace, clGray, clBtnFace, clBtnFace, clSilver, clSilver, clBtnFace, clBtnFace, clGray},
      {osOffice2010Blue, clWhite, clWhite, 0xB0ABA7, 0xFDF6EF, 0xF0DAC7, 0xD9F9FD, 0x8AE3FD, clWhite, clWhite, 0xC9C8C7},
      {osOffice2010Silver, clWhite, clWhite, 0xB0ABA7, clWhite, 0xEDE5E0, 0xD9F9FD, 0x8AE3FD, clWhite, clWhite, 0xC9C8C7},
      {osOffice2010Black, clWhite, clWhite, 0xB0ABA7, 0xBFBFBF, 0x919191, 0xD9F9FD, 0x8AE3FD, clWhite, clWhite, 0xC9C8C7},
      {osWindows8, 0xF7F6F5, clNone, 0x979797, clWhite, 0xEEDBD4, 0xF7EFE8, 0xF7EFE8, 0xEEEEEE, clNone, 0xE0E0E0},
      {osOffice2013White, clWhite, clWhite, 0xB0ABA7, clWhite, clWhite, 0xFCF0E4, 0xFCF0E4, clWhite, clWhite, 0xC9C8C7},
      {osOffice2013LightGray, 0xF6F6F6, 0xF6F6F6, 0xB0ABA7, 0xF6F6F6, 0xF6F6F6, 0xFCF0E4, 0xFCF0E4, clWhite, clWhite,
       0xC9C8C7},
      {osOffice2013Gray, 0xE5E5E5, 0xE5E5E5, 0xB0ABA7, 0xE5E5E5, 0xE5E5E5, 0xFCF0E4, 0xFCF0E4, 0xF6F6F6, 0xF6F6F6,
       0xC9C8C7},
  };
  for (const Case& c : cases) {
    S->SetStyle(c.Style);
    // Adds the style's number to the failures in this pass, since the checks do not name their
    // row.
    SCOPED_TRACE(int(c.Style));
    EXPECT_EQ(S->Style(), c.Style);
    EXPECT_EQ(S->Background()->Color(), c.Bg);
    EXPECT_EQ(S->Background()->ColorTo(), c.BgTo);
    EXPECT_EQ(S->MenuBorderColor(), c.Border);
    EXPECT_EQ(S->RootItem()->Color(), c.Root);
    EXPECT_EQ(S->RootItem()->ColorTo(), c.RootTo);
    EXPECT_EQ(S->SelectedItem()->Color(), c.Sel);
    EXPECT_EQ(S->SelectedItem()->ColorTo(), c.SelTo);
    EXPECT_EQ(S->IconBar()->Color(), c.Icon);
    EXPECT_EQ(S->IconBar()->ColorTo(), c.IconTo);
    EXPECT_EQ(S->Separator()->Color(), c.Sep);
    EXPECT_EQ(S->RootItem()->Font()->Color(), clBlack);
    // This relies on the order in which TOfficeStyle is declared: the styles tested from
    // osOffice2013White onwards are expected to be flat. A scheme with real gradients that is
    // added after it and to this table would fail here.
    const bool flat = c.Style >= osOffice2013White;
    if (flat) {
      // A flat look is a gradient whose two ends have the same colour.
      EXPECT_EQ(S->RootItem()->HoverColor(), S->RootItem()->HoverColorTo());
      EXPECT_EQ(S->RootItem()->SelectedColor(), S->RootItem()->SelectedColorTo());
    }
  }
  // The values that set some schemes apart.
  S->SetStyle(osOffice2003Silver);
  EXPECT_EQ(S->SelectedItem()->BorderColor(), 0x080000);
  EXPECT_EQ(S->RootItem()->HoverColor(), 0xCCF4FF);
  EXPECT_EQ(S->RootItem()->HoverBorderColor(), 0x6F4B4B);
  EXPECT_EQ(S->ButtonAppearance()->DownColor(), 0x4E91FE);
  S->SetStyle(osTerminal);
  EXPECT_EQ(S->ButtonAppearance()->DownColor(), 0xB59284);
  EXPECT_EQ(S->ButtonAppearance()->HoverBorderColor(), 0xC66931);
  S->SetStyle(osOffice2010Black);
  EXPECT_EQ(S->RootItem()->SelectedColor(), 0x7BEEFF);
  EXPECT_EQ(S->RootItem()->SelectedColorMirror(), 0x6CD0FF);
  EXPECT_EQ(S->RootItem()->SelectedBorderColor(), 0x308AC2);
}

TEST_F(OfficeStylerTest, CustomAndWhidbeyLeaveWhatTheyDoNotSet) {
  S->SetStyle(osOffice2007Luna);
  // The custom style changes what Style reports and nothing else, so the Luna colours checked
  // below are still there.
  S->SetStyle(osCustom);
  EXPECT_EQ(S->Style(), osCustom);
  EXPECT_EQ(S->RootItem()->Color(), 0xF2DAC2);
  EXPECT_EQ(S->MenuBorderColor(), clSilver);

  S->SetStyle(osOffice2007Luna);
  // The text colour must not be black yet, or the later check that Whidbey turns it black would
  // pass without Whidbey doing anything.
  const TColor before = S->RootItem()->SelectedTextColor();
  EXPECT_NE(before, clBlack);
  // A marker value that differs from Luna's 0xC5C5C5. If it is still there after the switch,
  // Whidbey does not touch the separator colour of the icon bar.
  S->IconBar()->SetSeparatorColor(0x123456);
  S->SetStyle(osWhidbey);
  // These are the values Luna set, seen through Whidbey. What Whidbey looks like therefore depends
  // in part on the scheme that was active before it.
  EXPECT_EQ(S->RootItem()->SelectedColorMirror(), 0x0E72F1);
  EXPECT_EQ(S->RootItem()->SelectedColorMirrorTo(), 0x4C9FFD);
  EXPECT_EQ(S->ButtonAppearance()->HoverColor(), 0xE0DEDD);
  EXPECT_EQ(S->ButtonAppearance()->DownBorderColor(), 0xB5AFA8);
  EXPECT_EQ(S->RootItem()->GradientDirection(), gdVertical);
  EXPECT_EQ(S->IconBar()->SeparatorColor(), 0x123456);
  EXPECT_EQ(S->RootItem()->SelectedTextColor(), clBlack);
  S->SetStyle(osOffice2007Luna);
  // Going back to Luna does not bring the earlier text colour back, so the result of a switch can
  // depend on the styles used before.
  EXPECT_EQ(S->RootItem()->SelectedTextColor(), clBlack) << "no scheme but Whidbey sets it";

  // A scheme applies again even when the style does not change.
  S->Background()->SetColor(0x010203);
  // The style is already Luna, so a shortcut in SetStyle for an unchanged value would leave the
  // hand-set colour in place.
  S->SetStyle(osOffice2007Luna);
  EXPECT_EQ(S->Background()->Color(), 0xF6F6F6);
}

TEST_F(OfficeStylerTest, LibraryStylesMapOntoSchemes) {
  struct Case {
    TKSStyle From;
    TOfficeStyle To;
  } cases[] = {
      {tsWindowsXP, osOfficeXP},         {tsOffice2003Classic, osOfficeXP}, {tsOffice2003Olive, osOffice2003Olive},
      {tsOffice2007Luna, osOffice2007Luna}, {tsWhidbey, osWhidbey},        {tsWindowsVista, osVista},
      {tsTerminal, osTerminal},          {tsOffice2013Gray, osOffice2013Gray},
  };
  for (const Case& c : cases) {
    // Starting from osCustom makes a mapping that does nothing visible. The first two rows both
    // expect osOfficeXP, and without this step the second would pass on the result of the first.
    S->SetStyle(osCustom);
    S->SetComponentStyle(c.From);
    EXPECT_EQ(S->Style(), c.To) << int(c.From);
  }
  S->SetStyle(osOffice2010Blue);
  // The library's custom style has no matching scheme, so the styler keeps the one it has.
  S->SetComponentStyle(tsCustom);
  EXPECT_EQ(S->Style(), osOffice2010Blue);
  // The same call is made through the interface, which lets a caller restyle a component without
  // knowing its class.
  IKSStyle* ks = SupportsInterface<IKSStyle>(S);
  ASSERT_TRUE(ks);
  ks->SetComponentStyle(tsWindows7);
  EXPECT_EQ(S->Style(), osWindows7);
}

// ---- Following the system's colour scheme --------------------------------------------
BOOL gActive = 1;
// The theme state is global because the fakes are registered as plain function addresses and have
// no object to read it from. TearDown has to restore it for the next test.
const char16_t* gScheme = u"NormalColor";
BOOL FakeIsThemeActive() { return gActive; }
// The parameters follow GetCurrentThemeName: theme file, colour scheme and size name, each with
// its buffer length. The file name is returned empty and the size name is left unwritten; 0
// reports success.
std::int32_t FakeThemeName(char16_t* file, int, char16_t* colour, int colourLen, char16_t*, int) {
  file[0] = 0;
  std::u16string name(gScheme);
  // Leaves room for the terminating zero. "NormalColor" has 11 characters and needs a buffer of
  // 12; with a shorter one the name is cut, not written past the end.
  name.resize(std::min<size_t>(name.size(), size_t(colourLen - 1)));
  // One character more than the length is copied so that the terminating zero goes along.
  std::memcpy(colour, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  return 0;
}

class ThemeFollowingTest : public ::testing::Test {
protected:
  // The fake module is registered before the form and the styler are created, so a theme query
  // made while they are built already reaches the fakes.
  void SetUp() override {
    platform::ModuleExports e;
    e["IsThemeActive"] = reinterpret_cast<FARPROC>(&FakeIsThemeActive);
    e["GetCurrentThemeName"] = reinterpret_cast<FARPROC>(&FakeThemeName);
    platform::RegisterModule(u"uxtheme", e);
    Form = CreateObject<TForm>(nullptr);
    // The form is the owner, not a plain component, because the notifier needs a windowed owner to
    // sit on.
    S = CreateObject<TAdvMenuOfficeStyler>(Form);
  }
  void TearDown() override {
    // The form and its styler go first, while the module they may call is still registered. The
    // theme test has already removed the module by itself, so the call after this one may find
    // nothing to remove.
    FreeObject(Form);
    platform::UnregisterModule(u"uxtheme");
    platform::ResetModules();
    gActive = 1;
    gScheme = u"NormalColor";
  }
  TForm* Form = nullptr;
  TAdvMenuOfficeStyler* S = nullptr;
};

TEST_F(ThemeFollowingTest, AThemeChangePicksTheSchemeOfTheSystemsColours) {
  ASSERT_EQ(S->NotifierWindow()->Parent(), Form) << "the notifier sits on the first windowed owner";
  // The names must match exactly: a longer name or a lower-case one falls back to osOfficeXP. So
  // does an inactive theme, whatever name it reports.
  struct Case {
    BOOL Active;
    const char16_t* Scheme;
    TOfficeStyle Want;
  } cases[] = {
      {1, u"Metallic", osOffice2003Silver},  {1, u"HomeStead", osOffice2003Olive},
      {1, u"NormalColor", osOffice2003Blue}, {0, u"Metallic", osOfficeXP},
      {1, u"NormalColorX", osOfficeXP},      {1, u"metallic", osOfficeXP},
  };
  const HWND notifier = S->NotifierWindow()->Handle();
  // Without AutoThemeAdapt the message changes nothing.
  S->SetStyle(osOffice2007Luna);
  // SendMessage returns only after the window has handled the message, so the style can be checked
  // on the next line.
  SendMessage(notifier, WM_THEMECHANGED, 0, 0);
  EXPECT_EQ(S->Style(), osOffice2007Luna);
  S->SetAutoThemeAdapt(true);
  for (const Case& c : cases) {
    gActive = c.Active;
    gScheme = c.Scheme;
    // Luna is not expected by any row, so a message that was ignored shows up as a failure and
    // cannot pass on an earlier result.
    S->SetStyle(osOffice2007Luna);
    SendMessage(notifier, WM_THEMECHANGED, 0, 0);
    // The scheme name is narrowed character by character for the failure text, which works because
    // the names are plain ASCII.
    EXPECT_EQ(S->Style(), c.Want) << std::string(c.Scheme, c.Scheme + std::char_traits<char16_t>::length(c.Scheme));
  }
  // Without the library: the older look.
  platform::UnregisterModule(u"uxtheme");
  EXPECT_EQ(CurrentXPColorScheme(), 0);
  S->SetStyle(osOffice2007Luna);
  // The handler is called directly here, without going through the notifier's message.
  S->ThemeChanged(S);
  EXPECT_EQ(S->Style(), osOfficeXP);
}

TEST(OfficeStylerOnMenus, AnAdvancedMenuTakesTheOfficeStyler) {
  TComponent owner(nullptr);
  auto* s = CreateObject<TAdvMenuOfficeStyler>(&owner);
  auto* m = CreateObject<TAdvPopupMenu>(&owner);
  // The link runs both ways: the menu knows its styler, and the styler's Menu points back to the
  // menu.
  m->SetMenuStyler(s);
  s->SetStyle(osOffice2007Luna);
  EXPECT_EQ(m->GetCurrentMenuStyler(), s);
  EXPECT_EQ(s->Menu(), m);
  // Freed in the order that once left a dangling link.
  FreeObject(m);
  // Freeing the menu must clear the styler's pointer to it. The style change that follows would
  // otherwise work on a menu that no longer exists.
  EXPECT_EQ(s->Menu(), nullptr);
  s->SetStyle(osOffice2010Blue);
}

// One owner frees a menu and the styler it took, in either order (the
// styler placed after the menu goes first); the sanitizers watch it.
TEST(OfficeStylerOnMenus, AnOwnerFreesMenuAndStylerInEitherOrder) {
  // An owner frees its components starting with the last one created. In the first pass the styler
  // therefore goes while the menu still uses it, and in the second the menu goes while the styler
  // still points to it.
  for (int order = 0; order < 2; ++order) {
    auto* owner = CreateObject<TComponent>(nullptr);
    TAdvMenuOfficeStyler* s = nullptr;
    TAdvMainMenu* m = nullptr;
    if (order == 0) {
      m = CreateObject<TAdvMainMenu>(owner);
      s = CreateObject<TAdvMenuOfficeStyler>(owner);
    } else {
      s = CreateObject<TAdvMenuOfficeStyler>(owner);
      m = CreateObject<TAdvMainMenu>(owner);
    }
    m->SetMenuStyler(s);
    EXPECT_EQ(s->Menu(), m);
    // Nothing is compared after this call; the test passes when neither destructor touches the
    // object that was freed before it.
    FreeObject(owner);
  }
}

}  // namespace
