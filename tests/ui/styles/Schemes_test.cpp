// The named colour schemes: the decisive values of every gradient scheme and
// every flat scheme, and how a style change runs.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/styles/StylerStandIns.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"

using namespace standins;
using namespace AdvToolBar;

namespace {

// Each test starts with a fresh form, one Office styler and one panel linked to it. The panel's
// Codes list is how the tests see which change codes the styler broadcasts and in which order.
class SchemeTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Styler = CreateObject<TTestStyler>(Form);
    // The panel needs a name, because a broadcast skips controls without one and Codes would then
    // stay empty in every test here.
    Panel = Make<TTestDockPanel>(Form, u"Panel");
    Panel->SetToolBarStyler(Styler);
  }
  // The form owns the styler, the panel and whatever a test creates with Form as owner, so freeing
  // it ends them all. Objects freed earlier by a test have already left the form.
  void TearDown() override { FreeObject(Form); }
  // Linking goes through SetToolBarStyler, which registers the pager on the styler's list. A style
  // set before this call has therefore not reached the pager.
  TTestPager* AddPager() {
    TTestPager* p = Make<TTestPager>(Form, u"Pager");
    p->SetToolBarStyler(Styler);
    return p;
  }
  TWinControl* Form = nullptr;
  TTestStyler* Styler = nullptr;
  TTestDockPanel* Panel = nullptr;
};

// The comparison swaps this marker for the colour set before the style change, so no row may use
// clDefault as a colour it really expects.
constexpr TColor kKeep = clDefault;  // "the scheme leaves this value"

// The rows fill these fields by position, so a field added or moved here must be added or moved in
// every row as well.
struct GradientCase {
  TToolBarStyle Style;
  TKSStyle Library;
  TColor Color, ColorTo, Dock, DockTo, ButtonHot, ButtonHotTo, GlowHot, TabText, GroupColor, Border;
  TDragGripStyle Grip;
  // Also decides the expected bevel: true means UseBevel off with bvNone, false means UseBevel on
  // with bvRaised.
  bool Round;
  Integer FloatWidth;
  // Also decides the expected hot gradient of the tabs: 0xAA6A3E, used by the three Office 2007
  // rows, goes with ggRadial, and the other value goes with ggVertical.
  TColor CaptionText;
};

// The style and the library style are listed separately because the mapping is not one to one:
// bsWindowsXP and bsOfficeXP both give tsWindowsXP.
const GradientCase kGradientCases[] = {
    {bsOffice2003Blue, tsOffice2003Blue, 0xFDEADA, 0xE4AE88, 0xF5BFA0, 0xFADAC4, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x000000, 0xFDEADA, 0xE0C7AD, dsDots, true, 2, 0x808080},
    {bsOffice2003Silver, tsOffice2003Silver, 0xECE2E1, 0xB39698, 0xE6D8D8, 0xF7F3F3, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x000000, 0xC8B2B3, 0xF7F3F3, dsDots, true, 2, 0x808080},
    {bsOffice2003Olive, tsOffice2003Olive, 0xCFF0EA, 0x8CC0B1, 0xAADADA, 0xE4F1F2, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x000000, 0xCFF0EA, 0x8CC0B1, dsDots, true, 2, 0x808080},
    {bsOffice2003Classic, tsOffice2003Classic, 0xFFFFFF, 0xC9D1D5, 0xD2BDB6, 0xD2BDB6, 0xD2BDB6, clNone, 0xEBFDFF, 0x000000, 0xB59285, kKeep, dsDots, true, 2, 0x808080},
    {bsOffice2007Luna, tsOffice2007Luna, 0xEDD8C7, 0xF6E9D9, 0xEDD8C7, 0xFAF1E9, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x8B4215, 0xF1DECC, 0xD7C8B7, dsNone, true, 1, 0xAA6A3E},
    {bsOffice2007Obsidian, tsOffice2007Obsidian, 0xC5BBB4, 0xECECE5, 0xCFC6C1, 0xC5BBB4, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0xFFFFFF, 0x43575F, 0xB4B0AE, dsNone, true, 1, 0xAA6A3E},
    {bsWindowsXP, tsWindowsXP, clBtnFace, clBtnFace, clBtnFace, clBtnFace, 0xEFD3C6, clNone, 0xEFD3C6, 0x000000, 0xEFD3C6, 0x808080, dsSingleLine, false, 2, 0x808080},
    {bsWhidbeyStyle, tsWhidbey, 0xF5F9FA, 0xA8C0C0, 0xD7E5E5, 0xE7F2F3, 0xEED2C1, clNone, 0xEBFDFF, 0xFFFFFF, 0xFFFFFF, 0xC0C0C0, dsDots, true, 2, 0x808080},
    {bsOffice2007Silver, tsOffice2007Silver, 0xE7DCD5, 0xF4F4EE, 0xE5D7D7, 0xF7F3F3, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x5C534C, 0xD1CDCA, 0x939291, dsNone, true, 1, 0xAA6A3E},
    {bsOfficeXP, tsWindowsXP, clBtnFace, clBtnFace, clBtnFace, clBtnFace, 0xEFD3C6, clNone, 0xEFD3C6, 0x000000, 0xEFD3C6, 0x808080, dsSingleLine, false, 2, 0x808080},
    {bsWindowsVista, tsWindowsVista, 0xFDF8F1, 0xFCEFD5, 0xFCEFD5, 0xFCEFD5, 0xFFFDF9, 0xFFFAF0, 0xFFFDF9, 0x000000, 0xF7DAA2, 0xFCF2DA, dsDots, true, 2, 0x808080},
    {bsWindows7, tsWindows7, 0xDBC9BA, 0xDBC9BA, 0xDBC9BA, 0xDBC9BA, 0xFDFBFA, 0xFDF3EB, 0xE1F0FD, 0x5B391E, 0x00B7FF, 0xDBC9BA, dsDots, true, 2, 0x808080},
    {bsTerminal, tsTerminal, clBtnFace, clBtnFace, clBtnFace, clBtnFace, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x000000, 0xC0C0C0, 0x808080, dsDots, true, 2, 0x808080},
    {bsOffice2010Blue, tsOffice2010Blue, 0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xFDF6EF, 0x8AE3FD, 0xD9F9FD, 0x8AE3FD, 0x5B391E, 0x46C0FF, 0xC7B29F, dsDots, true, 2, 0x808080},
    {bsOffice2010Silver, tsOffice2010Silver, 0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xFFFFFF, 0x8AE3FD, 0xD9F9FD, 0x8AE3FD, 0x615F5E, 0x46C0FF, kKeep, dsDots, true, 2, 0x808080},
    {bsOffice2010Black, tsOffice2010Black, 0xBFBFBF, 0x919191, 0x919191, 0xBFBFBF, 0x8AE3FD, 0xD9F9FD, 0x8AE3FD, 0xFFFFFF, 0x46C0FF, 0x6D6D6D, dsDots, true, 2, 0x808080},
};

}  // namespace

// Every row gets a new styler. With a shared one, a value left by the previous scheme could hide
// an assignment that a scheme fails to make.
TEST_F(SchemeTest, GradientSchemesSignatures) {
  for (const GradientCase& c : kGradientCases) {
    SCOPED_TRACE(int(c.Style));
    TTestStyler* s = CreateObject<TTestStyler>(Form);
    s->SetBorderColor(0x010203);  // what a scheme that leaves it must keep
    Panel->SetToolBarStyler(s);
    // Cleared after linking, so that the codes checked at the end of the loop come from the style
    // change alone.
    Panel->Codes.clear();
    s->SetStyle(c.Style);
    EXPECT_EQ(s->Style(), c.Style);
    EXPECT_EQ(s->VUZStyle(), c.Library);
    EXPECT_EQ(s->Color()->Color(), c.Color);
    EXPECT_EQ(s->Color()->ColorTo(), c.ColorTo);
    EXPECT_EQ(s->Color()->Direction(), gdVertical);
    EXPECT_EQ(s->DockColor()->Color(), c.Dock);
    EXPECT_EQ(s->DockColor()->ColorTo(), c.DockTo);
    EXPECT_EQ(s->DockColor()->Direction(), gdHorizontal);
    EXPECT_EQ(s->DockColor()->Steps(), 128);
    EXPECT_EQ(s->ButtonAppearance()->ColorHot(), c.ButtonHot);
    EXPECT_EQ(s->ButtonAppearance()->ColorHotTo(), c.ButtonHotTo);
    EXPECT_EQ(s->GlowButtonAppearance()->ColorHot(), c.GlowHot);
    EXPECT_EQ(s->TabAppearance()->TextColor(), c.TabText);
    EXPECT_EQ(s->GroupAppearance()->Color(), c.GroupColor);
    // For bsOffice2010Silver the row holds kKeep and the expected colour is the 0x010203 set
    // above; for bsOffice2003Blue it is the row's own 0xE0C7AD.
    EXPECT_EQ(s->BorderColor(), c.Border == kKeep ? TColor(0x010203) : c.Border);
    EXPECT_EQ(s->DragGripStyle(), c.Grip);
    EXPECT_EQ(s->RoundEdges(), c.Round);
    EXPECT_EQ(s->UseBevel(), !c.Round);
    EXPECT_EQ(s->Bevel(), c.Round ? bvNone : bvRaised);
    EXPECT_EQ(s->FloatingWindowBorderWidth(), c.FloatWidth);
    EXPECT_EQ(s->PagerCaption()->TextColor(), c.CaptionText);
    EXPECT_EQ(s->GlowButtonAppearance()->TranspHover,
              c.Style == bsOffice2010Blue || c.Style == bsOffice2010Silver || c.Style == bsOffice2010Black);
    EXPECT_FALSE(s->GlowButtonAppearance()->NoBorderDefault);
    EXPECT_EQ(s->QatSharpCurve(), c.Style == bsOffice2007Obsidian);
    EXPECT_EQ(s->TabAppearance()->GradientHot(), c.CaptionText == 0xAA6A3E ? ggRadial : ggVertical);
    // Every gradient style ends with the general refresh.
    ASSERT_FALSE(Panel->Codes.empty());
    // Only the last code is fixed, as the single setters may report on their own before it. The
    // assertion above is fatal because back() on an empty vector is undefined.
    EXPECT_EQ(Panel->Codes.back(), 2);
    // Freeing the styler resets the panel's link to it, so the next SetToolBarStyler does not call
    // RemoveControl on a freed object.
    FreeObject(s);
  }
}

// One styler goes through Luna, Obsidian and Office 2003 blue in turn, so the later checks show
// both what a scheme resets and what it leaves from the one before. Reordering the styles changes
// the meaning of those checks.
TEST_F(SchemeTest, Office2007Details) {
  Styler->SetStyle(bsOffice2007Luna);
  TGlowButtonAppearance* g = Styler->GlowButtonAppearance();
  TGlowButtonAppearance* cg = Styler->CompactGlowButtonAppearance();
  EXPECT_EQ(cg->Color(), g->Color());
  // The fixed value backs up the comparison above, which would also hold if both objects had
  // merely kept equal starting colours.
  EXPECT_EQ(cg->Color(), 0xEEDBC8);
  EXPECT_EQ(cg->ColorHot(), 0xF7F7EF);
  // The compact buttons share the normal colour but not the checked border: 0xB7A38E here against
  // 0x45667B for the full-size buttons.
  EXPECT_EQ(cg->BorderColorChecked(), 0xB7A38E);
  EXPECT_EQ(g->BorderColorChecked(), 0x45667B);
  EXPECT_EQ(Styler->SysButtonColor(), 0xB99A82);
  EXPECT_EQ(Styler->PagerCaption()->TextColorExtended(), 0x797069);
  EXPECT_EQ(Styler->PagerCaption()->Font()->Size(), 10);
  EXPECT_EQ(Styler->RightHandleColorDown(), 0x087FE8);
  EXPECT_EQ(Styler->FloatingWindowBorderColor(), 0xE3B28D);
  EXPECT_EQ(Styler->TabAppearance()->BackGround()->Color(), 0xFFDBBF);
  EXPECT_EQ(Styler->GroupAppearance()->TabAppearance()->Gradient(), ggRadial);
  EXPECT_EQ(Styler->GroupAppearance()->ToolBarAppearance()->ColorHot()->ColorTo(), 0xFDFBFA);
  EXPECT_EQ(Styler->QATAppearance()->FullSizeBorderColor(), 0xCDA17E);
  EXPECT_EQ(Styler->Font()->Name(), u"Segoe UI");

  Styler->SetStyle(bsOffice2007Obsidian);
  EXPECT_TRUE(Styler->QatSharpCurve());
  // Read here so that the same check after the next style change shows a direction carried over
  // from this scheme.
  EXPECT_EQ(Styler->TabAppearance()->BackGround()->Direction(), gdVertical);
  EXPECT_EQ(Styler->PagerCaption()->TextColorExtended(), 0xFFFFFF);
  // The common part clears the sharp curve; the tab background keeps its direction.
  Styler->SetStyle(bsOffice2003Blue);
  EXPECT_FALSE(Styler->QatSharpCurve());
  EXPECT_EQ(Styler->TabAppearance()->BackGround()->Direction(), gdVertical);
  // Luna had set 0xB99A82, so black here shows that the system button colour does not survive the
  // change to a 2003 style.
  EXPECT_EQ(Styler->SysButtonColor(), 0x000000);
  EXPECT_EQ(Styler->PagerCaption()->TextColorExtended(), 0xFF0000);
  // The orange glow states of the common part, copied to the compact buttons.
  EXPECT_EQ(Styler->GlowButtonAppearance()->ColorDown(), 0x76AFF1);
  // Under Luna this was 0xF7F7EF. It now equals the hot colour of the full-size buttons, so the
  // separate compact colours of the 2007 style are gone.
  EXPECT_EQ(Styler->CompactGlowButtonAppearance()->ColorHot(), 0xEBFDFF);
  EXPECT_EQ(Styler->CompactGlowButtonAppearance()->ColorDown(), 0x76AFF1);
}

// Compares the complete theme text of two stylers that each took one style from the same starting
// look. The lists can only be equal if no line in them tells the two styles apart.
TEST_F(SchemeTest, WindowsXPAndOfficeXPAreOneScheme) {
  auto* other = CreateObject<TTestStyler>(Form);
  Styler->SetStyle(bsWindowsXP);
  other->SetStyle(bsOfficeXP);
  EXPECT_EQ(Styler->ThemeLines(), other->ThemeLines());
}

TEST_F(SchemeTest, Office2010GroupBlock) {
  for (bool win8 : {false, true}) {
    // Set before the styler is created and styled, so that the whole scheme runs under the flag.
    // Of the values checked here only the disabled tab text depends on it.
    SetWin8Flag(win8);
    for (TToolBarStyle st : {bsOffice2010Blue, bsOffice2010Silver, bsOffice2010Black}) {
      SCOPED_TRACE(int(st));
      auto* s = CreateObject<TTestStyler>(Form);
      s->SetStyle(st);
      TTabAppearance* t = s->TabAppearance();
      TCustomTabAppearance* gt = s->GroupAppearance()->TabAppearance();
      // The group tabs repeat the ordinary tabs' hot, selected and text values, whatever these are
      // for the style, while their borders are one fixed orange in all three styles.
      EXPECT_EQ(gt->ColorHot(), t->ColorHot());
      EXPECT_EQ(gt->ColorSelected(), t->ColorSelected());
      EXPECT_EQ(gt->GradientHot(), t->GradientHot());
      EXPECT_EQ(gt->TextColor(), t->TextColor());
      EXPECT_EQ(gt->BorderColorHot(), 0x1475FF);
      EXPECT_EQ(gt->BorderColorSelected(), 0x1475FF);
      EXPECT_EQ(gt->BorderColorSelectedHot(), 0x1475FF);
      EXPECT_EQ(s->GroupAppearance()->BorderColor(), 0x1475FF);
      EXPECT_EQ(s->GroupAppearance()->TextColor(), 0xFFFFFF);
      // These two values are tied to other parts of the same styler, so a change of the page
      // colour or of the hot mirror colour must be carried into the group toolbar too.
      EXPECT_EQ(s->GroupAppearance()->ToolBarAppearance()->Color()->Color(), s->PageAppearance()->Color());
      EXPECT_EQ(s->GroupAppearance()->ToolBarAppearance()->ColorHot()->ColorTo(),
                s->ColorHot()->Mirror()->ColorMirrorTo());
      EXPECT_EQ(t->TextColorDisabled(), win8 ? TColor(0xC0C0C0) : TColor(0x808080));
      FreeObject(s);
    }
  }
  // The flag does not belong to the fixture and would carry over into later tests. The checks
  // above are non-fatal, so this line is reached even when some of them fail.
  SetWin8Flag(false);
}

// Covers three paths: setting the current style again does nothing, UpdateAppColors applies the
// current style once more, and bsCustom changes the library style and the pager but no colour.
TEST_F(SchemeTest, StyleChangesRunOnceAndCustomChangesNoColour) {
  Styler->SetStyle(bsOffice2007Luna);
  Panel->Codes.clear();
  Styler->SetStyle(bsOffice2007Luna);
  EXPECT_TRUE(Panel->Codes.empty());
  // Unlike SetStyle with an equal value, this runs the scheme again, which shows as a new series
  // of codes ending in the general refresh.
  Styler->UpdateAppColors();
  ASSERT_FALSE(Panel->Codes.empty());
  EXPECT_EQ(Panel->Codes.back(), 2);

  TTestPager* pager = AddPager();
  pager->Glass = true;
  // Taken after the pager is linked and before the switch, so a difference later can only come
  // from bsCustom.
  const auto before = Styler->ThemeLines();
  Panel->Codes.clear();
  Styler->SetStyle(bsCustom);
  EXPECT_EQ(Styler->ThemeLines(), before);
  EXPECT_TRUE(Panel->Codes.empty());
  EXPECT_EQ(Styler->VUZStyle(), tsCustom);
  EXPECT_TRUE(pager->Glass);  // the custom style leaves glass alone
  // Exactly one refresh since the pager was created: the help button is updated by the switch to
  // bsCustom, even though no code is broadcast.
  EXPECT_EQ(pager->HelpUpdates, 1);
  Styler->UpdateAppColors();  // with bsCustom nothing happens
  EXPECT_TRUE(Panel->Codes.empty());
}

// The reverse mapping has to choose where two toolbar styles share a library style: tsWindowsXP
// gives bsWindowsXP and not bsOfficeXP. The last row also matters for what follows, since the
// tsCustom check expects its style to be still in place.
TEST_F(SchemeTest, LibraryStylesMapBack) {
  const struct {
    TKSStyle In;
    TToolBarStyle Out;
  } cases[] = {{tsOffice2003Blue, bsOffice2003Blue}, {tsWindowsXP, bsWindowsXP},
               {tsWhidbey, bsWhidbeyStyle},          {tsOffice2007Silver, bsOffice2007Silver},
               {tsWindowsVista, bsWindowsVista},     {tsTerminal, bsTerminal},
               {tsOffice2010Black, bsOffice2010Black}, {tsWindows8, bsWindows8},
               {tsOffice2013Gray, bsOffice2013Gray}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.In));
    Styler->SetComponentStyle(c.In);
    EXPECT_EQ(Styler->Style(), c.Out);
  }
  // tsCustom is ignored on this way in, so the styler keeps the bsOffice2013Gray of the last row.
  Styler->SetComponentStyle(tsCustom);
  EXPECT_EQ(Styler->Style(), bsOffice2013Gray);
  // Reached through the library-wide interface as well.
  IKSStyle* ks = SupportsInterface<IKSStyle>(Styler);
  // Fatal, because the next line calls through the pointer.
  ASSERT_NE(ks, nullptr);
  ks->SetComponentStyle(tsOffice2007Luna);
  EXPECT_EQ(Styler->Style(), bsOffice2007Luna);
}

// ---- Flat schemes -----------------------------------------------------------------
struct FlatCase {
  TToolBarStyle Style;
  // The base and handle colours expected when a pager is registered. Base is also the glow button
  // colour in both situations.
  TColor Base, Handle, HandleHot, HandleDown;
  TColorTone TabBackground, TabSelected, TabHover;
  TColor PagerBackground;
  // Base2 replaces Base for the dock and the toolbar only. For bsOffice2013Gray the dock goes from
  // 0xF3F3F3 with a pager to 0xC0C0C0 without one, while the glow buttons stay at 0xF3F3F3.
  TColor Base2, Handle2, Handle2Hot, Handle2Down, Border2;  // without a pager
};

const FlatCase kFlatCases[] = {
    {bsWindows8, 0xF7F6F5, 0xECECEB, 0xF7EFE8, 0xF7E0C9, {0xF7F6F5, 0xDCDBDA, 0x000000}, {0xC0C0C0, 0xC0C0C0, 0x000000}, {0xFFFDFD, 0xECECEB, 0x000000}, 0xFFFFFF, 0xF7F6F5, 0xECECEB, 0xF7EFE8, 0xF7E0C9, kKeep},
    {bsOffice2013White, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0xA0A0A0, {0xFFFFFF, 0xC0C0C0, 0x666666}, {0xC0C0C0, 0xC0C0C0, 0xFF0000}, {0xFFFFFF, 0xFFFFFF, 0x000000}, 0xFFFFFF, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0xC0C0C0},
    {bsOffice2013LightGray, 0xFAFAFA, 0xC0C0C0, 0xC0C0C0, 0xA0A0A0, {0xFAFAFA, 0xC0C0C0, 0x000000}, {0xC0C0C0, 0xC0C0C0, 0xFF0000}, {0xFAFAFA, 0xFAFAFA, 0xFF0000}, 0xF1F1F1, 0xFAFAFA, 0x808080, 0x707070, 0x808080, 0x808080},
    {bsOffice2013Gray, 0xF3F3F3, 0xC0C0C0, 0xC0C0C0, 0xA0A0A0, {0xF3F3F3, 0xC0C0C0, 0x000000}, {0xC0C0C0, 0xC0C0C0, 0xFF0000}, {0xF3F3F3, 0xF3F3F3, 0xFF0000}, 0xDEDEDE, 0xC0C0C0, 0x808080, 0x707070, 0x808080, 0x808080},
};

// Used inside EXPECT_TRUE, so a failure tells only that two tones differ, not which of the three
// colours does.
bool SameTone(const TColorTone& a, const TColorTone& b) {
  return a.BrushColor == b.BrushColor && a.BorderColor == b.BorderColor && a.TextColor == b.TextColor;
}

TEST_F(SchemeTest, FlatSchemesWithAPager) {
  for (const FlatCase& c : kFlatCases) {
    SCOPED_TRACE(int(c.Style));
    auto* s = CreateObject<TTestStyler>(Form);
    // The empty name keeps this pager out of the code broadcasts, yet the tones still arrive: they
    // are handed over by a direct call that does not depend on the name.
    TTestPager* pager = Make<TTestPager>(Form, u"");
    pager->SetToolBarStyler(s);
    const bool win8 = c.Style == bsWindows8;
    // Must be read before SetStyle. Applying the tones sets this border colour to the hover
    // colour, and the old value is needed for the Office 2013 check below.
    const TColor hoverBorder = s->AppColor()->HoverBorderColor();
    s->SetStyle(c.Style);
    EXPECT_EQ(s->VUZStyle(), ToolBarStyleToKSStyle(c.Style));
    EXPECT_EQ(s->DockColor()->Color(), c.Base);
    EXPECT_EQ(s->Color()->ColorTo(), c.Base);
    EXPECT_EQ(s->RightHandleColor(), c.Handle);
    EXPECT_EQ(s->RightHandleColorHotTo(), c.HandleHot);
    EXPECT_EQ(s->RightHandleColorDown(), c.HandleDown);
    EXPECT_FALSE(s->RoundEdges());
    EXPECT_EQ(s->ButtonAppearance()->BorderColor(), win8 ? clNone : clNone);
    EXPECT_EQ(s->ButtonAppearance()->BorderHotColor(), win8 ? TColor(0x6A240A) : clNone);
    TGlowButtonAppearance* g = s->GlowButtonAppearance();
    EXPECT_EQ(g->Color(), c.Base);
    EXPECT_EQ(g->ColorMirror(), clNone);
    EXPECT_EQ(g->ColorHot(), win8 ? TColor(0xF7EFE8) : TColor(0xF7E6CD));
    // The hot border was taken before the tones overwrote the application colours.
    EXPECT_EQ(g->BorderColorHot(), win8 ? TColor(0xF9CEA4) : hoverBorder);
    EXPECT_EQ(g->BorderColorChecked(), win8 ? TColor(0xE4A262) : TColor(0xE7BE7A));
    EXPECT_EQ(g->ColorDisabled(), win8 ? c.Base : TColor(0xF2F2F2));
    // The two flags go together: both on for the Office 2013 styles, both off for bsWindows8.
    EXPECT_EQ(g->NoBorderDefault, !win8);
    EXPECT_EQ(g->TranspHover, !win8);
    // Fatal, since the checks below read the recorded tones, which are only filled by this one
    // call.
    ASSERT_EQ(pager->ToneSets, 1);
    EXPECT_EQ(pager->Clears, 1);
    EXPECT_EQ(pager->GroupStyle, win8 ? gsWindows8 : gsOffice2013);
    // The tones refer to the styler's own application colour object and not to a copy of it.
    EXPECT_EQ(pager->Tones.App, s->AppColor());
    EXPECT_TRUE(SameTone(pager->Tones.Tab.Background, c.TabBackground));
    EXPECT_TRUE(SameTone(pager->Tones.Tab.Selected, c.TabSelected));
    EXPECT_TRUE(SameTone(pager->Tones.Tab.Hover, c.TabHover));
    EXPECT_TRUE(SameTone(pager->Tones.Tab.Foreground, {0xC0C0C0, 0xC0C0C0, 0x000000}));
    EXPECT_EQ(pager->Tones.Pager.Background.BrushColor, c.PagerBackground);
    EXPECT_TRUE(SameTone(pager->Tones.Buttons.Hover, {0xCCCCCC, 0xCCCCCC, 0xFFFFFF}));
    EXPECT_TRUE(SameTone(pager->Tones.Buttons.Disabled, {0xC0C0C0, 0x808080, 0x000000}));
    if (!win8) {
      EXPECT_EQ(s->AppColor()->HoverBorderColor(), s->AppColor()->HoverColor());
      // Applied again, the hot border becomes the hover colour itself.
      s->UpdateAppColors();
      EXPECT_EQ(g->BorderColorHot(), s->AppColor()->HoverColor());
    } else {
      EXPECT_EQ(s->AppColor()->SelectedBorderColor(), 0xE4A262);
    }
    // A gradient style clears the pager's tones first.
    s->SetStyle(bsOffice2007Luna);
    // Each application of a flat style clears once, and Luna clears once more. That is 1 + 1 = 2
    // for bsWindows8, and 3 for the Office 2013 styles, which were applied twice.
    EXPECT_EQ(pager->Clears, win8 ? 2 : 3);
    // The pager goes first, so it unregisters from a styler that still exists.
    FreeObject(pager);
    FreeObject(s);
  }
}

TEST_F(SchemeTest, FlatSchemesWithoutAPager) {
  for (const FlatCase& c : kFlatCases) {
    SCOPED_TRACE(int(c.Style));
    auto* s = CreateObject<TTestStyler>(Form);
    // Luna replaces this with 0xD7C8B7 on the next line, which is why the bsWindows8 check below
    // expects Luna's colour and not this one.
    s->SetBorderColor(0x010203);
    s->SetStyle(bsOffice2007Luna);
    // Taken between the two style changes, so that these values describe Luna's look, which the
    // flat style has to leave alone when there is no pager.
    const TColor captionBefore = s->CaptionAppearance()->CaptionColor();
    const Integer gripBefore = s->DragGripStyle();
    Panel->SetToolBarStyler(s);
    // The panel joins only after Luna and starts with an empty list, so every code below belongs
    // to the flat style.
    Panel->Codes.clear();
    s->SetStyle(c.Style);
    EXPECT_EQ(s->DockColor()->Color(), c.Base2);
    EXPECT_EQ(s->Color()->Color(), c.Base2);
    EXPECT_EQ(s->RightHandleColorTo(), c.Handle2);
    EXPECT_EQ(s->RightHandleColorHot(), c.Handle2Hot);
    EXPECT_EQ(s->RightHandleColorDownTo(), c.Handle2Down);
    EXPECT_EQ(s->BorderColor(), c.Border2 == kKeep ? s->BorderColor() : c.Border2);
    if (c.Style == bsWindows8) {
      EXPECT_EQ(s->BorderColor(), 0xD7C8B7);  // Luna's, left as it was
    }
    EXPECT_EQ(s->GlowButtonAppearance()->Color(), c.Base);
    // Everything else stays as the previous style left it.
    EXPECT_EQ(s->CaptionAppearance()->CaptionColor(), captionBefore);
    EXPECT_EQ(s->DragGripStyle(), gripBefore);
    // This and the tab text colour below are Luna's values. A flat style without a pager does not
    // touch the compact buttons or the tabs.
    EXPECT_EQ(s->CompactGlowButtonAppearance()->ColorHot(), 0xF7F7EF);
    EXPECT_EQ(s->TabAppearance()->TextColor(), 0x8B4215);
    // No final general refresh: Windows 8 ends with its glow colours (the
    // Office 2013 styles end with the border colour, itself a code 2).
    ASSERT_FALSE(Panel->Codes.empty());
    if (c.Style == bsWindows8) {
      EXPECT_EQ(Panel->Codes.back(), 7);
    }
    FreeObject(s);
  }
}

// A stored flat style reaches the pager when loading ends.
TEST_F(SchemeTest, LoadedAppliesAStoredFlatStyleAgain) {
  // The order is the point of this test: the style is set while the window loads and before the
  // pager exists, as when a form is read from storage.
  TWinControl* window = CreateObject<TWinControl>(Form);
  window->BeginLoading();
  auto* s = CreateObject<TTestStyler>(window);
  s->SetStyle(bsOffice2013White);
  TTestPager* pager = Make<TTestPager>(window, u"Pager");
  pager->SetToolBarStyler(s);
  // Linking a pager does not hand it the tones of a style set earlier, so up to here it has none.
  EXPECT_EQ(pager->ToneSets, 0);
  // The window passes the end of loading on to the components it owns, and the styler then applies
  // its flat style again although the style itself has not changed.
  static_cast<TComponent*>(window)->Loaded();
  EXPECT_EQ(s->Style(), bsOffice2013White);
  EXPECT_EQ(pager->ToneSets, 1);
}
