// Where the tabs lie: rectangles by side and width, hidden tabs, the close
// button allowance, the scroller's maximum and scrolling to a tab.
#include <gtest/gtest.h>

#include <string>

#include "classlib/Forms.h"
#include "ui/pager/AdvOfficePager.h"
#include "ui/pager/AdvOfficePagerPainting.h"

namespace {

// The form is the pager's owner, so deleting the form in TearDown frees the pager and the pages
// still in it. A page taken out with RemoveAdvPage has to be freed by the test.
struct LayoutFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  void SetUp() override {
    Form = new TForm(nullptr);
    Pager = new TAdvOfficePager(Form);
    Pager->SetParent(Form);
  }
  void TearDown() override { delete Form; }
  void AddPages(int N) {
    for (int i = 0; i < N; ++i) Pager->AddAdvPage(String(1, char16_t(u'A' + i)));
  }
};

// The numbers follow from the tab metrics: the row starts 5 pixels in, lies 4 from the pager's
// edge, is 26 thick and leaves 4 between tabs. With a width of 100 the first tab runs from 5 to
// 105 and the second starts at 109. At the bottom of a 200 high pager the row ends at 196 and
// begins at 170; left and right swap the axes.
TEST_F(LayoutFixture, FixedWidthTabsOnEachSide) {
  struct Case {
    TTabPosition Pos;
    Integer Width, Height;
    TRect First, Second;
  } Cases[] = {
      {tpTop, 400, 200, Rect(5, 4, 105, 30), Rect(109, 4, 209, 30)},
      {tpBottom, 400, 200, Rect(5, 170, 105, 196), Rect(109, 170, 209, 196)},
      {tpLeft, 400, 600, Rect(4, 5, 30, 105), Rect(4, 109, 30, 209)},
      {tpRight, 400, 600, Rect(370, 5, 396, 105), Rect(370, 109, 396, 209)},
  };
  AddPages(2);
  Pager->TabSettings()->SetWidth(100);
  for (const Case& C : Cases) {
    Pager->SetBounds(0, 0, C.Width, C.Height);
    Pager->SetTabPosition(C.Pos);
    EXPECT_EQ(Pager->GetTabRect(0), C.First) << int(C.Pos);
    EXPECT_EQ(Pager->GetTabRect(1), C.Second) << int(C.Pos);
  }
}

TEST_F(LayoutFixture, CaptionTabsAreTheirTextPlusMargins) {
  // Wide enough for the three captions, so no scroller appears and shifts or hides a tab.
  Pager->SetBounds(0, 0, 1008, 300);
  for (const char16_t* Caption : {u"Macros", u"CNC program", u"Simulation"}) Pager->AddAdvPage(String(Caption));
  // The bitmap is never looked at; its canvas is there so that DrawTabText can measure. The text's
  // rectangle comes back in the last argument.
  TBitmap B;
  B.SetSize(1, 1);
  Integer Left = 5;
  for (Integer i = 0; i < 3; ++i) {
    TRect Text = Rect(0, 0, 0, 0);
    AdvOfficePager::DrawTabText(B.Canvas(), taLeftJustify, Rect(0, 0, 1000, 100), Pager->AdvPages(i)->Caption(), u"",
                                Pager->CurrentStyler()->TabAppearance()->Font(), true, false, aaClearType, tpTop,
                                false, false, Text);
    // Guards the comparison below: a measurement that came back empty would make the expected
    // widths meaningless.
    ASSERT_GT(Text.Right, 10);
    EXPECT_EQ(Pager->GetTabRect(i), Rect(Left, 4, Left + Text.Right + 11, 30)) << i;
    Left += Text.Right + 11 + 4;
  }
  EXPECT_FALSE(Pager->TabScroller()->Visible());
}

// With tab 1 hidden, tab 2 moves up into the second place at 109. A hidden tab and an index past
// the end both answer with the rectangle of -1s, so callers must check for it before using the
// coordinates.
TEST_F(LayoutFixture, HiddenTabsTakeNoRoomAndAreNeverHit) {
  AddPages(3);
  Pager->TabSettings()->SetWidth(100);
  Pager->AdvPages(1)->SetTabVisible(false);
  EXPECT_EQ(Pager->GetTabRect(1), Rect(-1, -1, -1, -1));
  EXPECT_EQ(Pager->GetTabRect(2), Rect(109, 4, 209, 30));
  EXPECT_EQ(Pager->IndexOfTabAt(150, 10), 2);
  EXPECT_EQ(Pager->IndexOfTabAt(50, 10), 0);
  EXPECT_EQ(Pager->IndexOfTabAt(107, 10), -1);  // the spacing
  EXPECT_EQ(Pager->GetTabRect(9), Rect(-1, -1, -1, -1));
}

// The allowance of 22 pixels is added where the width comes from the caption. A fixed width wins
// over it: the tab stays at 100 even with a close button.
TEST_F(LayoutFixture, CloseButtonsOnTabsLengthenEveryTab) {
  AddPages(2);
  const TRect Plain = Pager->GetTabRect(1);
  Pager->ButtonSettings()->SetCloseButton(true);
  Pager->SetCloseOnTab(true);
  const TRect Closing = Pager->GetTabRect(1);
  EXPECT_EQ(Closing.Width(), Plain.Width() + 22);  // inactive tabs too
  Pager->TabSettings()->SetWidth(100);
  EXPECT_EQ(Pager->GetTabRect(1).Width(), 100);
}

// Tabs of 100 with gaps of 4 end at 105, 209, 313, 417 and 521. A width of 600 holds all five; 400
// holds three, so the maximum is 5 - 3 = 2; 300 holds two, which gives 3. Hiding one tab at 400
// leaves four, so 1. A fixed tab keeps its place: two of the four others fit beside it, so again
// 2. A single tab never scrolls, even when it is wider than the pager.
TEST_F(LayoutFixture, ScrollerMaximumByWidth) {
  struct Case {
    const char* Name;
    Integer Width, Pages, Hidden, Fixed;
    Integer Max;
    bool Visible;
  } Cases[] = {
      {"all fit", 600, 5, -1, 0, 0, false},
      {"two do not fit", 400, 5, -1, 0, 2, true},
      {"narrow", 300, 5, -1, 0, 3, true},
      {"a hidden tab in the middle", 400, 5, 1, 0, 1, true},
      {"one fixed tab", 400, 5, -1, 1, 2, true},
      {"a single tab", 50, 1, -1, 0, 0, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Pager->ClearAdvPages();
    Pager->SetFixedTabs(0);
    Pager->TabSettings()->SetWidth(100);
    Pager->SetBounds(0, 0, C.Width, 200);
    AddPages(C.Pages);
    if (C.Hidden >= 0) Pager->AdvPages(C.Hidden)->SetTabVisible(false);
    // Set after the pages are there, because a count beyond the number of pages is turned into 0.
    Pager->SetFixedTabs(C.Fixed);
    Pager->UpdateTabScroller();
    EXPECT_EQ(Pager->TabScroller()->Max(), C.Max);
    EXPECT_EQ(Pager->TabScroller()->Visible(), C.Visible);
  }
}

TEST_F(LayoutFixture, ScrollingHidesLeadingTabsAndActivationScrollsBack) {
  Pager->TabSettings()->SetWidth(100);
  AddPages(5);
  // No bounds are set here, so the test leans on the pager's default size holding three tabs of
  // this width. The assertion stops it early should that change.
  ASSERT_EQ(Pager->TabScroller()->Max(), 2);
  Pager->ScrollLast();
  EXPECT_EQ(Pager->TabScroller()->Position(), 2);
  EXPECT_EQ(Pager->GetTabRect(0), Rect(-1, -1, -1, -1));
  EXPECT_EQ(Pager->GetTabRect(2), Rect(5, 4, 105, 30));
  Pager->ScrollNext();  // at the end: nothing
  EXPECT_EQ(Pager->TabScroller()->Position(), 2);
  // Tab 1 is scrolled out at position 2. Activating it moves back just far enough to make it the
  // first tab shown, not all the way to 0.
  Pager->SetActivePageIndex(1);
  EXPECT_EQ(Pager->TabScroller()->Position(), 1);
  EXPECT_EQ(Pager->GetTabRect(1), Rect(5, 4, 105, 30));
  // Removing tabs until all fit brings the position back to 0.
  while (Pager->AdvPageCount() > 2) {
    TAdvOfficePage* P = Pager->AdvPages(Pager->AdvPageCount() - 1);
    // Removing a page detaches it without destroying it, so it is freed separately.
    Pager->RemoveAdvPage(P);
    FreeObject(P);
  }
  EXPECT_EQ(Pager->TabScroller()->Max(), 0);
  EXPECT_EQ(Pager->TabScroller()->Position(), 0);
  EXPECT_FALSE(Pager->TabScroller()->Visible());
}

// Bad values are not clamped to the nearest valid one: 5 with three pages gives 0, not 3.
TEST_F(LayoutFixture, FixedTabsOutOfRangeBecomeZero) {
  AddPages(3);
  Pager->SetFixedTabs(5);
  EXPECT_EQ(Pager->FixedTabs(), 0);
  Pager->SetFixedTabs(-2);
  EXPECT_EQ(Pager->FixedTabs(), 0);
}

// The tab is (5, 4, 105, 30). The box is 15 pixels square, 5 in from the tab's left edge and
// centred in its height: (26 - 15) / 2 = 5, so it starts at 4 + 5 = 9.
TEST_F(LayoutFixture, CheckBoxSitsAtTheTabStart) {
  AddPages(1);
  Pager->TabSettings()->SetWidth(100);
  Pager->AdvPages(0)->SetShowCheckBox(true);
  EXPECT_EQ(Pager->GetTabCheckBoxRect(0), Rect(10, 9, 25, 24));
  EXPECT_TRUE(Pager->IsOnTabCheckBox(0, 12, 12));
  EXPECT_FALSE(Pager->IsOnTabCheckBox(0, 40, 12));
}

// A ramped side takes 5 + 2 * rounding pixels, so roundings 1, 2 and 3 give 7, 9 and 11. A side
// without a ramp takes none.
TEST_F(LayoutFixture, RampMarginsByShape) {
  struct Case {
    TAdvTabShape Shape;
    Integer Rounding, Left, Right;
  } Cases[] = {
      {tsRectangle, 1, 0, 0}, {tsLeftRightRamp, 2, 9, 9}, {tsLeftRamp, 3, 11, 0}, {tsRightRamp, 2, 0, 9},
      {tsLeftRightRamp, 1, 7, 7},
  };
  for (const Case& C : Cases) {
    Pager->TabSettings()->SetShape(C.Shape);
    Pager->TabSettings()->SetRounding(C.Rounding);
    EXPECT_EQ(Pager->GetLeftRampMargin(), C.Left) << int(C.Shape) << "/" << C.Rounding;
    EXPECT_EQ(Pager->GetRightRampMargin(), C.Right) << int(C.Shape) << "/" << C.Rounding;
  }
}

// The result is -1 for the tab before the active one, 1 for the tab after it and 0 otherwise,
// which includes the active tab itself and an index out of range. Tab 2 is hidden, so tab 3 counts
// as the one after.
TEST_F(LayoutFixture, NeighboursOfTheActiveTabSkipHiddenTabs) {
  AddPages(5);
  Pager->SetActivePageIndex(1);
  Pager->AdvPages(2)->SetTabVisible(false);
  EXPECT_EQ(Pager->IsNeighbourOfActiveTab(0), -1);
  EXPECT_EQ(Pager->IsNeighbourOfActiveTab(1), 0);
  EXPECT_EQ(Pager->IsNeighbourOfActiveTab(2), 0);
  EXPECT_EQ(Pager->IsNeighbourOfActiveTab(3), 1);
  EXPECT_EQ(Pager->IsNeighbourOfActiveTab(4), 0);
  EXPECT_EQ(Pager->IsNeighbourOfActiveTab(9), 0);
}

// The setter accepts a value and drops it.
TEST_F(LayoutFixture, VersionIsFixed) {
  Pager->SetVersion(u"9.9");
  EXPECT_EQ(Pager->Version(), u"3.3.3.0");
}

TEST_F(LayoutFixture, MultiLineRowsPutTheActiveRowNextToThePages) {
  Pager->TabSettings()->SetWidth(100);
  AddPages(5);
  Pager->SetActivePageIndex(0);
  Pager->SetMultiLine(true);
  ASSERT_EQ(Pager->RowCount(), 2);
  EXPECT_FALSE(Pager->TabScroller()->Visible());
  // Rows 0..2 and 3..4; the active row (0..2) lies below, next to the pages.
  EXPECT_EQ(Pager->GetTabRect(3), Rect(5, 4, 105, 30));
  // The lower row starts one tab height further down, 4 + 26 = 30, with no gap between the rows.
  EXPECT_EQ(Pager->GetTabRect(0), Rect(5, 30, 105, 56));
  EXPECT_EQ(Pager->GetTabRect(2), Rect(213, 30, 313, 56));
  // The second row pushes the page area down by its 26 pixels, from 26 to 52.
  EXPECT_EQ(Pager->GetPageClientRect().Top, 52);
  Pager->SetActivePageIndex(4);
  // Activating a tab of the other row swaps the rows. Tab 4 is second in its row, hence 109, and
  // row 0..2 moves to the top.
  EXPECT_EQ(Pager->GetTabRect(4), Rect(109, 30, 209, 56));
  EXPECT_EQ(Pager->GetTabRect(0), Rect(5, 4, 105, 30));
  Pager->SetMultiLine(false);
  EXPECT_EQ(Pager->GetPageClientRect().Top, 26);
}

// Fixed tabs belong to scrolling in a single row, so the property stays false and no error is
// raised.
TEST_F(LayoutFixture, MultiLineIsRefusedWithFixedTabs) {
  AddPages(3);
  Pager->SetFixedTabs(1);
  Pager->SetMultiLine(true);
  EXPECT_FALSE(Pager->MultiLine());
}

}  // namespace
