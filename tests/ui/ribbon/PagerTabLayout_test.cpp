// The ribbon's tab row: tab widths, fitting the tabs into the tab area,
// scrolling to a tab, the double click on the active tab.
#include <gtest/gtest.h>

#include <algorithm>

#include "classlib/Forms.h"
#include "tests/support/WindowHarness.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"

namespace {

struct TabRow : ::testing::Test {
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
  }
  void TearDown() override { FreeObject(Form); }
  void AddPages(std::initializer_list<const char16_t*> captions) {
    for (const char16_t* c : captions) Pager->AddAdvPage(String(c));
  }
  int Avail() { return Pager->GetTabsRect().Width(); }
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
};

TEST_F(TabRow, TabWidthIsTextPlusFontAllowancePlusMargins) {
  TFont* font = Pager->CurrentTabAppearance()->Font();
  font->SetSize(9);
  AddPages({u"Home"});
  TBitmap b;
  b.SetSize(1, 1);
  const int text = MeasureRibbonTextWidth(b.Canvas(), u"Home", String(), font, Pager->AntiAlias());
  TAdvPage* p = Pager->AdvPages(0);
  EXPECT_EQ(p->TabClientWidth(), text + 3);  // 9 pt: size - 6
  EXPECT_EQ(p->GetTabWidth(), text + 3 + 4 + 4);
  font->SetSize(7);
  Pager->ResetTabLayout();
  EXPECT_EQ(p->TabClientWidth(), text > 0 ? MeasureRibbonTextWidth(b.Canvas(), u"Home", String(), font,
                                                                     Pager->AntiAlias()) + 2
                                          : 2);
  // The tab area: start margin and inset on the left, end margin and inset on the right.
  TRect area = Pager->GetTabsRect();
  EXPECT_EQ(area.Left, 4 + 60);
  EXPECT_EQ(area.Right, Pager->ClientWidth() - 4);
  EXPECT_EQ(area.Top, 27 + 4);
  EXPECT_EQ(Pager->GetTabRect(0).Left, area.Left);
}

// A caption read from another language file changes the tab's width at
// once, and the tabs after it move along.
TEST_F(TabRow, ANewCaptionIsMeasuredAtOnce) {
  AddPages({u"Home", u"Drawing"});
  TAdvPage* first = Pager->AdvPages(0);
  const int before = first->TabClientWidth();
  const int secondLeft = Pager->AdvPages(1)->TabLeft();
  first->SetCaption(u"Home and much more");
  EXPECT_GT(first->TabClientWidth(), before + 20);
  EXPECT_EQ(Pager->AdvPages(1)->TabLeft() - secondLeft, first->TabClientWidth() - before);
}

TEST_F(TabRow, NarrowingUsesSpacingThenMarginsThenCutsButNeverBelowTheMinimum) {
  AddPages({u"Home", u"Insert", u"Page Layout", u"Formulas", u"Data", u"Review", u"View"});
  const int natural = Pager->TotalTabWidth();
  ASSERT_LT(natural, Avail());
  // Just a little too narrow: spacing first, margins untouched.
  Form->SetWidth(Form->Width() - (Avail() - natural) - 3);
  EXPECT_LE(Pager->TotalTabWidth(), Avail());
  EXPECT_LT(Pager->CurrentTabSpacing(), 4);
  EXPECT_EQ(Pager->CurrentTabLeftMargin(), 4);
  // Far too narrow: everything at its minimum, captions cut down to 24 at most.
  Form->SetWidth(200);
  EXPECT_EQ(Pager->CurrentTabSpacing(), 3);
  EXPECT_EQ(Pager->CurrentTabLeftMargin(), 3);
  EXPECT_EQ(Pager->CurrentTabRightMargin(), 3);
  for (int i = 0; i < Pager->AdvPageCount(); ++i) {
    EXPECT_GE(Pager->AdvPages(i)->GetTabWidth(), TAdvToolBarPager::MinTabWidth) << i;
    EXPECT_LE(Pager->AdvPages(i)->TabClientWidth(), Pager->AdvPages(i)->TabRealClientWidth());
  }
  // Room again: captions, spacing and margins all come back.
  Form->SetWidth(800);
  EXPECT_EQ(Pager->CurrentTabSpacing(), 4);
  EXPECT_EQ(Pager->CurrentTabLeftMargin(), 4);
  EXPECT_EQ(Pager->CurrentTabRightMargin(), 4);
  for (int i = 0; i < Pager->AdvPageCount(); ++i)
    EXPECT_EQ(Pager->AdvPages(i)->TabClientWidth(), Pager->AdvPages(i)->TabRealClientWidth()) << i;
  EXPECT_EQ(Pager->TotalTabWidth(), natural);
}

TEST_F(TabRow, OneLongCaptionIsCutInSmallStepsToFit) {
  AddPages({u"A very long page caption that cannot fit in a narrow ribbon at all"});
  Form->SetWidth(180);
  TAdvPage* p = Pager->AdvPages(0);
  EXPECT_LT(p->TabClientWidth(), p->TabRealClientWidth());
  EXPECT_LE(Pager->TotalTabWidth(), std::max(Avail(), int(TAdvToolBarPager::MinTabWidth)));
  EXPECT_GE(p->GetTabWidth(), TAdvToolBarPager::MinTabWidth);
}

// A tab the fitting shortened shows its caption on one line, cut at the
// tab's edge, where an untouched tab shows its own: never wrapped onto a
// second line, and nothing of it beyond the tab.
TEST_F(TabRow, AShortenedTabCutsItsCaptionOnOneLine) {
  AddPages({u"Page Layout Formulas Review"});
  TAdvPage* p = Pager->AdvPages(0);
  Form->Show();
  Application->ProcessMessages();
  // The rows and the rightmost column where the tab shows ink: pixels far
  // from the tab row's background.
  const TColor bg = ColorToRGB(Pager->CurrentTabAppearance()->BackGround()->Color());
  struct Ink {
    int top = 1 << 20, bottom = -1, right = -1;
  };
  auto ink = [&] {
    const QImage shot = kestrane_test::Grab(Pager->Handle());
    const TRect tab = Pager->GetTabRect(0);
    Ink k;
    for (int y = tab.Top + 2; y < tab.Bottom - 2; ++y)
      for (int x = Pager->GetTabsRect().Left; x < Pager->GetTabsRect().Right; ++x) {
        const QRgb c = shot.pixel(x, y);
        if (std::abs(qRed(c) - int(GetRValue(bg))) + std::abs(qGreen(c) - int(GetGValue(bg))) +
                std::abs(qBlue(c) - int(GetBValue(bg))) < 200)
          continue;
        k.top = std::min(k.top, y);
        k.bottom = std::max(k.bottom, y);
        k.right = std::max(k.right, x);
      }
    return k;
  };
  const Ink whole = ink();
  ASSERT_GE(whole.bottom, whole.top) << "the caption shows";
  Form->SetWidth(200);
  Application->ProcessMessages();
  ASSERT_LT(p->TabClientWidth(), p->TabRealClientWidth());
  const Ink cut = ink();
  ASSERT_GE(cut.bottom, cut.top);
  EXPECT_EQ(cut.top, whole.top) << "one line, where the whole caption stands";
  EXPECT_EQ(cut.bottom, whole.bottom);
  EXPECT_LT(cut.right, Pager->GetTabRect(0).Right) << "nothing beyond the tab";
}

TEST_F(TabRow, ScrollingBringsTheTargetTabToTheAreaStartAndBack) {
  // Every caption is already at its minimum width, so the tabs overflow.
  for (int i = 0; i < 30; ++i) Pager->AddAdvPage(u"P" + IntToStr(i));
  Form->SetWidth(300);
  Pager->ResetTabLayout();
  Pager->FitTabs();
  ASSERT_GT(Pager->TabScroller()->Max(), 0);
  const int left = Pager->GetTabsRect().Left;
  EXPECT_EQ(Pager->ScrollTabs(1), 1);
  const int start = Pager->StartTabIndex();
  EXPECT_GT(start, 0);
  EXPECT_EQ(Pager->AdvPages(start)->TabLeft(), left);
  // Tabs keep their spacing while they move.
  EXPECT_EQ(Pager->AdvPages(start + 1)->TabLeft(),
            left + Pager->AdvPages(start)->GetTabWidth() + Pager->CurrentTabSpacing());
  EXPECT_EQ(Pager->ScrollTabs(-1), -1);
  EXPECT_EQ(Pager->StartTabIndex(), 0);
  EXPECT_EQ(Pager->AdvPages(0)->TabLeft(), left);
  EXPECT_EQ(Pager->ScrollTabs(-1), 0);  // already at the start
  // Straight to a tab further on and back.
  Pager->ScrollToTab(12);
  EXPECT_EQ(Pager->AdvPages(Pager->StartTabIndex())->TabLeft(), left);
  Pager->ScrollToTab(0);
  EXPECT_EQ(Pager->AdvPages(0)->TabLeft(), left);
}

TEST_F(TabRow, TwoClicksOnTheActiveTabCollapseTheRibbon) {
  AddPages({u"Home", u"View"});
  Pager->SetActivePageIndex(0);
  Form->Show();
  const int full = Pager->Height();
  TRect tab = Pager->GetTabRect(0);
  const LPARAM at = MAKELPARAM(tab.Left + 5, tab.Top + 5);
  auto click = [&] {
    SendMessage(Pager->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(Pager->Handle(), WM_LBUTTONUP, 0, at);
  };
  int collapsed = 0;
  Pager->OnCollaps = [&](TObject*) { ++collapsed; };
  click();
  EXPECT_TRUE(Pager->Expanded());
  click();
  EXPECT_FALSE(Pager->Expanded());
  EXPECT_EQ(collapsed, 1);
  EXPECT_EQ(Pager->Height(), Pager->GetPageRect().Top + 0);
  EXPECT_FALSE(Pager->ActivePage()->Visible());
  click();
  click();
  EXPECT_TRUE(Pager->Expanded());
  EXPECT_EQ(Pager->Height(), full);

  // A click that changes the page does not count.
  TRect other = Pager->GetTabRect(1);
  const LPARAM at1 = MAKELPARAM(other.Left + 5, other.Top + 5);
  SendMessage(Pager->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at1);
  SendMessage(Pager->Handle(), WM_LBUTTONUP, 0, at1);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  SendMessage(Pager->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at1);
  SendMessage(Pager->Handle(), WM_LBUTTONUP, 0, at1);
  EXPECT_TRUE(Pager->Expanded());

  Pager->SetHidePagesOnDblClick(false);
  click();  // back to the first page
  for (int i = 0; i < 4; ++i) click();
  EXPECT_TRUE(Pager->Expanded());
}

TEST_F(TabRow, PaintsCaptionBandAndTabRowWithoutFault) {
  AddPages({u"Home", u"View"});
  Pager->Caption()->SetCaption(u"Drawing1 - Kestrane");
  Pager->SetActivePageIndex(0);
  Form->Show();
  Application->ProcessMessages();
  QImage shot = kestrane_test::Grab(Pager->Handle());
  ASSERT_FALSE(shot.isNull());
  // Right of the tabs (and left of the help button's picture at the row's
  // end) the row shows the styler's tab background; the selected tab
  // differs from it.
  const TColor bg = ColorToRGB(Pager->CurrentTabAppearance()->BackGround()->Color());
  const int rowY = Pager->GetTabsRect().Top + 10;
  QRgb far = shot.pixel(Pager->GetHelpButtonRect().Left - 6, rowY);
  EXPECT_LE(std::abs(qRed(far) - int(GetRValue(bg))), 8);
  EXPECT_LE(std::abs(qBlue(far) - int(GetBValue(bg))), 8);
  TRect tab = Pager->GetTabRect(0);
  QRgb sel = shot.pixel(tab.Left + 3, rowY);
  EXPECT_NE(sel, far);
}

}  // namespace
