// The pager's value objects and styler base: which writes report, what an
// assignment copies, the checked list, the progress bar's completed part and
// the styler's notifications.
#include <gtest/gtest.h>

#include "ui/pager/AdvOfficePager.h"
#include "ui/pager/AdvOfficePagerStylers.h"

namespace OP = AdvOfficePager;

namespace {

// The hook keeps a pointer to its Counter, so the Counter must stay alive and in place for as long
// as the event can fire.
struct Counter {
  int Count = 0;
  TNotifyEvent Hook() {
    return [this](TObject*) { ++Count; };
  }
};

TEST(PagerTabSettingsTest, AssignCopiesEverythingButSpacingAndReportsChanges) {
  TPagerTabSettings A, B;
  B.SetLeftMargin(9);
  B.SetSpacing(17);
  B.SetShape(tsLeftRightRamp);
  B.SetRounding(5);
  B.SetButtonBorder(false);
  Counter C;
  A.OnChange = C.Hook();
  A.Assign(&B);
  EXPECT_EQ(A.LeftMargin(), 9);
  EXPECT_EQ(A.Shape(), tsLeftRightRamp);
  EXPECT_EQ(A.Rounding(), 5);
  EXPECT_FALSE(A.ButtonBorder());
  // B holds 17, so 4 shows that the default was left alone.
  EXPECT_EQ(A.Spacing(), 4);
  // One report for each copied value that differed: left margin, shape, rounding and button
  // border.
  EXPECT_EQ(C.Count, 4);
  A.SetHeight(A.Height());
  EXPECT_EQ(C.Count, 4);
}

TEST(PagerTabScrollerTest, RefusesLimitsOutOfOrder) {
  TPagerTabScroller S;
  S.SetMin(3);  // above Max 0: refused
  EXPECT_EQ(S.Min(), 0);
  // Max has to be raised first; the same SetMin(3) was refused while Max was still 0.
  S.SetMax(5);
  S.SetMin(3);
  S.SetMax(2);  // below Min: refused
  EXPECT_EQ(S.Min(), 3);
  EXPECT_EQ(S.Max(), 5);
  S.SetPosition(3);
  // Position equals Min, so there is nothing behind it, while 3 is still below Max 5.
  EXPECT_FALSE(S.CanGoBack());
  EXPECT_TRUE(S.CanGoForward());
}

TEST(PagerGradientBackgroundTest, EveryWriteReportsButAssignIsSilent) {
  OP::TGradientBackground G, Other;
  Counter C;
  G.OnChange = C.Hook();
  // Writing the value already held reports as well; this class does not compare before it fires,
  // unlike the tab settings above.
  G.SetColor(G.Color());
  G.SetSteps(G.Steps());
  EXPECT_EQ(C.Count, 2);
  Other.SetColor(clRed);
  Other.SetDirection(OP::gdVertical);
  // Two values really change here, yet the count stays at 2: Assign copies them without going
  // through the event.
  G.Assign(&Other);
  EXPECT_EQ(C.Count, 2);
  EXPECT_EQ(G.Color(), clRed);
  EXPECT_EQ(G.Direction(), OP::gdVertical);
}

TEST(PagerVistaBackgroundTest, AssignReportsOnlyAGradientChange) {
  OP::TVistaBackground A, B;
  Counter C;
  A.OnChange = C.Hook();
  B.SetColor(clRed);
  B.SetBorderColor(clBlue);
  A.Assign(&B);
  // Two differing colours are copied without a report. Code that must repaint after such an Assign
  // cannot rely on OnChange.
  EXPECT_EQ(C.Count, 0);
  EXPECT_EQ(A.Color(), clRed);
  EXPECT_EQ(A.BorderColor(), clBlue);
  // The mirror gradient is the one difference left between A and B, so the single report comes
  // from it.
  B.SetGradientMirror(ggRadial);
  A.Assign(&B);
  EXPECT_EQ(C.Count, 1);
}

TEST(PagerTabAppearanceTest, SetterReportingRules) {
  OP::TTabAppearance T;
  Counter C, F;
  T.OnChange = C.Hook();
  T.OnFontChange = F.Hook();
  T.SetColor(T.Color());  // equal: silent
  // These four setters store their value without firing OnChange, so a caller that changes one of
  // them gets no notification from it.
  T.SetBorderColorHot(clRed);
  T.SetShadowColor(clRed);
  T.SetHighLightColor(clRed);
  T.SetHighLightColorSelectedHot(clRed);
  EXPECT_EQ(C.Count, 0);
  T.SetColor(clRed);
  T.SetTextColorHot(clRed);
  EXPECT_EQ(C.Count, 2);
  T.BackGround()->SetColor(clGreen);  // the background reports through the appearance
  EXPECT_EQ(C.Count, 3);
  // The font has an event of its own. OnChange stays at 3, so a listener that cares about both
  // must hook both.
  T.Font()->SetName(u"Arial");
  EXPECT_EQ(F.Count, 1);
  EXPECT_EQ(C.Count, 3);
}

TEST(PagerTabAppearanceTest, AssignReportsOnlyTextColourChanges) {
  OP::TTabAppearance A, B;
  Counter C;
  A.OnChange = C.Hook();
  B.SetColor(clRed);
  B.BackGround()->SetColor(clGreen);
  B.SetShadowColor(clBlue);
  A.Assign(&B);
  // SetColor on its own would report, but copying the same colour through Assign does not. The
  // nested background is copied silently too.
  EXPECT_EQ(C.Count, 0);
  EXPECT_EQ(A.Color(), clRed);
  EXPECT_EQ(A.BackGround()->Color(), clGreen);
  EXPECT_EQ(A.ShadowColor(), clBlue);
  // Everything else was made equal by the first Assign, so the text colour alone causes this
  // report.
  B.SetTextColor(clRed);
  A.Assign(&B);
  EXPECT_EQ(C.Count, 1);
}

TEST(PagerTabAppearanceTest, ClearValuesBlanksColoursOnly) {
  OP::TTabAppearance T;
  Counter C;
  T.OnChange = C.Hook();
  T.SetGradientHot(ggRadial);
  // Drops whatever SetGradientHot reported, so the next check counts ClearValues alone.
  C.Count = 0;
  T.ClearValues();
  EXPECT_EQ(C.Count, 0);
  for (TColor Col : {T.BorderColor(), T.BorderColorHot(), T.ColorMirrorHotTo(), T.TextColor(),
                     T.TextColorDisabled(), T.ShadowColor(), T.HighLightColorSelectedHot(), T.BorderColorDown()})
    EXPECT_EQ(Col, clNone);
  // Gradient kinds are not colours and survive the clearing. The background object is left alone
  // as well and keeps its white.
  EXPECT_EQ(T.GradientHot(), ggRadial);
  EXPECT_EQ(T.BackGround()->Color(), clWhite);
}

TEST(PagerDbgListTest, IndexesPastTheEndRaise) {
  OP::TDbgList L;
  int X = 0;
  L.Add(&X);
  EXPECT_EQ(L.GetItemsEx(0), &X);
  // The message is part of the check, which EXPECT_THROW would not look at. FAIL() returns from
  // the test, so it cannot end up in the catch block.
  try {
    L.GetItemsEx(1);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Index out of bounds in list read access");
  }
  try {
    // Index 1 equals the count: a write there raises and does not extend the list.
    L.SetItemsEx(1, nullptr);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Index out of bounds in list write access");
  }
}

TEST(TabProgressTest, CompletedPartCountsFromMinAndStaysInsideTheBar) {
  // The expected length is Length * (Position - Min) / (Max - Min). In the second row that is 80 *
  // 50 / 100 = 40; in the third it would be 200 and is held to 80. An empty or reversed range
  // gives 0, which also avoids dividing by zero.
  struct Case {
    Integer Min, Max, Position, Length, Expected;
  } Cases[] = {
      {0, 100, 50, 80, 40},   // the plain case
      {50, 150, 100, 80, 40}, // Min takes part
      {0, 100, 250, 80, 80},  // past Max: the full bar, no longer
      {0, 100, -30, 80, 0},   // below Min: nothing
      {0, 0, 10, 80, 0},      // empty range
      {10, 5, 7, 80, 0},      // range out of order
      {0, 3, 1, 10, 3},       // 3.33 rounds to 3
      {0, 100, 50, 0, 0},
  };
  for (const Case& C : Cases) {
    TTabProgress P;
    P.SetMax(C.Max);
    P.SetMin(C.Min);
    P.SetPosition(C.Position);
    EXPECT_EQ(P.CompletedLength(C.Length), C.Expected) << C.Min << ".." << C.Max << " at " << C.Position;
  }
}

TEST(TabProgressTest, AssignCopiesAllAndReportsOnce) {
  TTabProgress A, B;
  B.SetVisible(true);
  B.SetPosition(7);
  B.SetCompleteColorTo(clBlue);
  Counter C;
  A.OnChange = C.Hook();
  A.Assign(&B);
  // Three values differ but there is one report for the whole copy, where TPagerTabSettings
  // reports once per value.
  EXPECT_EQ(C.Count, 1);
  EXPECT_TRUE(A.Visible());
  EXPECT_EQ(A.Position(), 7);
  EXPECT_EQ(A.CompleteColorTo(), clBlue);
}

// ---- Stylers -------------------------------------------------------------------------

TEST(PagerStylerTest, AssignKeepsTabRoundingAndButtonColours) {
  TCustomAdvOfficePagerStyler A(nullptr), B(nullptr);
  // The rounding and the button colour of B are moved off their defaults first; otherwise a
  // wrongly copied value would look the same as a kept one.
  B.SetTabRounding(4);
  B.GlowButtonAppearance()->SetColor(clRed);
  B.TabAppearance()->SetColor(clGreen);
  B.SetBlendFactor(80);
  B.SetShow3D(false);
  A.Assign(&B);
  EXPECT_EQ(A.TabAppearance()->Color(), clGreen);
  EXPECT_EQ(A.BlendFactor(), 80);
  EXPECT_FALSE(A.Show3D());
  EXPECT_EQ(A.TabRounding(), 1);
  EXPECT_EQ(A.GlowButtonAppearance()->Color(), TColor(0xEEDBC8));
}

TEST(PagerOfficeStylerTest, PresetSwitchesByStyle) {
  struct Case {
    TOfficePagerStyle Style;
    bool RoundEdges;
    Integer TabRounding;
  } Cases[] = {
      {psOffice2007Luna, true, 1}, {psWindowsXP, false, 1}, {psWindows8, false, 0},
      {psOffice2013Gray, false, 0}, {psCustom, true, 1},
  };
  for (const Case& C : Cases) {
    TAdvOfficePagerOfficeStyler S(nullptr);
    // Starting from Windows 8, which turns edge rounding off and sets the tab rounding to 0, makes
    // sure the next style sets both switches itself and does not just inherit the constructor's
    // values.
    S.SetStyle(psWindows8);
    S.SetStyle(C.Style);
    EXPECT_EQ(S.RoundEdges(), C.RoundEdges) << int(C.Style);
    EXPECT_EQ(S.TabRounding(), C.TabRounding) << int(C.Style);
  }
}

TEST(PagerOfficeStylerTest, ANewStylerHoldsTheLunaPreset) {
  TAdvOfficePagerOfficeStyler S(nullptr);
  EXPECT_EQ(S.Style(), psOffice2007Luna);
  EXPECT_EQ(S.TabAppearance()->BackGround()->Color(), TColor(0xFFDBBF));
  EXPECT_EQ(S.TabAppearance()->TextColor(), TColor(0x8B4215));
  // The radial hot gradient is what sets this preset and Office 2007 Silver apart from the others,
  // which use a vertical one.
  EXPECT_EQ(S.TabAppearance()->GradientHot(), ggRadial);
  EXPECT_EQ(S.PageAppearance()->ColorMirrorTo(), TColor(0xFFF2E7));
  EXPECT_EQ(S.GlowButtonAppearance()->BorderColorDisabled(), TColor(0xD3D3D3));
}

TEST(PagerOfficeStylerTest, CustomResetsTheSwitchesButNoColour) {
  TAdvOfficePagerOfficeStyler S(nullptr);
  S.TabAppearance()->SetColor(clRed);
  S.SetShow3D(false);
  S.GlowButtonAppearance()->SetBorderColorDisabled(clRed);
  S.SetStyle(psCustom);
  // Show3D and the disabled border return to their defaults although the style is custom, while
  // the red tab colour stays. A caller must therefore set the style first and its own switches
  // afterwards.
  EXPECT_TRUE(S.Show3D());
  EXPECT_EQ(S.GlowButtonAppearance()->BorderColorDisabled(), TColor(0xD3D3D3));
  EXPECT_EQ(S.TabAppearance()->Color(), clRed);
}

TEST(PagerOfficeStylerTest, ComponentStyleMapsValueForValue) {
  TAdvOfficePagerOfficeStyler S(nullptr);
  S.SetComponentStyle(tsOffice2010Black);
  EXPECT_EQ(S.Style(), psOffice2010Black);
}

// Every preset paints its own row, keeps the group's shape of values, and
// leaves nothing of the previous style behind.
TEST(PagerOfficeStylerTest, EveryPresetSetsItsGroupsValues) {
  // Luna is left out because it is the reference the others must differ from, and psCustom because
  // it sets no colours of its own.
  const TOfficePagerStyle All[] = {
      psOffice2003Blue,   psOffice2003Silver, psOffice2003Olive,  psOffice2003Classic,   psOffice2007Obsidian,
      psWindowsXP,        psWhidbey,          psOffice2007Silver, psWindowsVista,        psWindows7,
      psTerminal,         psOffice2010Blue,   psOffice2010Silver, psOffice2010Black,     psWindows8,
      psOffice2013White,  psOffice2013LightGray, psOffice2013Gray};
  // Stays untouched through the loop, so each preset is compared with a fresh Luna background.
  TAdvOfficePagerOfficeStyler Luna(nullptr);
  for (TOfficePagerStyle Style : All) {
    SCOPED_TRACE(int(Style));
    TAdvOfficePagerOfficeStyler S(nullptr);
    S.SetStyle(Style);
    const auto* T = S.TabAppearance();
    EXPECT_NE(T->BackGround()->Color(), clNone);
    EXPECT_NE(T->BackGround()->Color(), Luna.TabAppearance()->BackGround()->Color());
    EXPECT_NE(S.PageAppearance()->BorderColor(), clNone);
    EXPECT_EQ(S.BlendFactor(), Style == psOffice2003Classic ? 80 : 50);
    // The flat styles use single colours: their end colours, shadow and selected highlight are
    // clNone, and their disabled button border has its own grey.
    const bool Flat = Style == psWindows8 || Style == psOffice2013White || Style == psOffice2013LightGray ||
                      Style == psOffice2013Gray;
    // All flat styles have square edges, but seven further styles are square without being flat,
    // so the two groups need separate flags.
    const bool Square = Flat || Style == psWindowsXP || Style == psWindowsVista || Style == psWindows7 ||
                        Style == psTerminal || Style == psOffice2010Blue || Style == psOffice2010Silver ||
                        Style == psOffice2010Black;
    EXPECT_EQ(S.RoundEdges(), !Square);
    EXPECT_EQ(T->GradientHot(), Style == psOffice2007Silver ? ggRadial : ggVertical);
    if (Flat) {
      EXPECT_EQ(T->ColorHotTo(), clNone);
      EXPECT_EQ(T->ShadowColor(), clNone);
      EXPECT_EQ(T->HighLightColorSelected(), clNone);
      EXPECT_EQ(S.GlowButtonAppearance()->ColorTo(), clNone);
      EXPECT_EQ(S.GlowButtonAppearance()->ColorDisabledTo(), clNone);
      EXPECT_EQ(S.GlowButtonAppearance()->BorderColorDisabled(), TColor(0xBEBEBE));
    } else {
      EXPECT_EQ(S.GlowButtonAppearance()->BorderColorDisabled(), TColor(0xD3D3D3));
      EXPECT_EQ(T->BorderColorDisabled(), clNone);
    }
    // Back to Luna: exactly the Luna values again.
    S.SetStyle(psOffice2007Luna);
    // Returning to Luna must also clear what Luna does not use, such as the background's end
    // colour, and bring back what a flat style blanked, such as ColorHotTo.
    EXPECT_EQ(S.TabAppearance()->BackGround()->ColorTo(), clNone);
    EXPECT_EQ(S.TabAppearance()->ColorHotTo(), TColor(0xFFDEC5));
    EXPECT_EQ(S.GlowButtonAppearance()->ColorChecked(), TColor(0xB5DBFB));
    EXPECT_EQ(S.TabAppearance()->GradientHot(), ggRadial);
  }
}

}  // namespace
