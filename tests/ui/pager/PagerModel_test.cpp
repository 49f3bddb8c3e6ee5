// The pager's page list and active page: the change protocol and its events
// when pages are added, removed and moved, stepping through tabs, the styler
// link and colour-tone mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "ui/pager/AdvOfficePager.h"
#include "ui/pager/AdvOfficePagerStylers.h"

namespace {

// A pager on a form with pages "A", "B", ... and a log of its events.
struct PagerFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  std::vector<std::string> Log;

  void SetUp() override {
    Form = new TForm(nullptr);
    Pager = new TAdvOfficePager(Form);
    Pager->SetParent(Form);
    // The handler leaves its last argument alone, so the change is allowed. Tests that refuse a
    // change replace it.
    Pager->OnChanging = [this](TObject*, Integer From, Integer To, bool&) {
      Log.push_back("changing " + std::to_string(From) + ">" + std::to_string(To));
    };
    // The index is read from the pager, not passed in, so the log also shows that the new index is
    // already in place when OnChange runs.
    Pager->OnChange = [this](TObject*) { Log.push_back("change " + std::to_string(Pager->ActivePageIndex())); };
    Pager->OnTabMoved = [this](TObject*, Integer From, Integer To) {
      Log.push_back("moved " + std::to_string(From) + ">" + std::to_string(To));
    };
  }
  void TearDown() override { delete Form; }

  // Returns the pages in the order they were added. Since these are the page objects, P[0] is
  // still page "A" after moves and removals have changed the indexes.
  std::vector<TAdvOfficePage*> AddPages(const std::u16string& Captions) {
    std::vector<TAdvOfficePage*> Pages;
    for (char16_t C : Captions) {
      Pager->AddAdvPage(String(1, C));
      Pages.push_back(Pager->AdvPages(Pager->AdvPageCount() - 1));
    }
    return Pages;
  }
  // Takes the first character of each caption, so captions must not be empty.
  std::string Order() const {
    std::string S;
    for (Integer i = 0; i < Pager->AdvPageCount(); ++i) S += char(Pager->AdvPages(i)->Caption()[0]);
    return S;
  }
  std::string Events() const {
    std::string S;
    for (const auto& L : Log) S += (S.empty() ? "" : ", ") + L;
    return S;
  }
};

TEST_F(PagerFixture, AddingPagesNeverChangesTheActivePage) {
  auto P = AddPages(u"ABC");
  EXPECT_EQ(Pager->ActivePageIndex(), -1);
  EXPECT_EQ(Pager->ActivePage(), nullptr);
  // The cast picks the overload that takes a page, as a bare nullptr could also mean a caption. A
  // null page is refused with -1.
  EXPECT_EQ(Pager->AddAdvPage(static_cast<TAdvOfficePage*>(nullptr)), -1);
  EXPECT_EQ(Pager->AddAdvPage(P[1]), 1);  // already there: its index, no duplicate
  EXPECT_EQ(Pager->AdvPageCount(), 3);
  EXPECT_TRUE(Log.empty());
  for (auto* Page : P) EXPECT_FALSE(Page->Visible());
  EXPECT_EQ(P[2]->AdvOfficePager(), Pager);
  EXPECT_EQ(P[2]->Parent(), Pager);
}

TEST_F(PagerFixture, ActivatingShowsExactlyOnePage) {
  auto P = AddPages(u"ABC");
  Pager->SetActivePageIndex(1);
  EXPECT_EQ(Events(), "changing -1>1, change 1");
  EXPECT_EQ(Pager->ActivePage(), P[1]);
  EXPECT_TRUE(P[1]->Visible());
  EXPECT_FALSE(P[0]->Visible());
  // All three tabs are visible, yet the count is 1: it counts pages on show, not tabs.
  EXPECT_EQ(Pager->AdvPageVisibleCount(), 1);
  Log.clear();
  Pager->SetActivePageIndex(1);  // the same index with several pages: nothing
  Pager->SetActivePageIndex(7);  // out of range: nothing
  EXPECT_TRUE(Log.empty());
}

TEST_F(PagerFixture, ARefusedChangeLeavesEverything) {
  auto P = AddPages(u"AB");
  Pager->SetActivePageIndex(0);
  // This replaces the logging handler, so an empty log afterwards means that OnChange did not run.
  Pager->OnChanging = [](TObject*, Integer, Integer, bool& Allow) { Allow = false; };
  Log.clear();
  Pager->SetActivePageIndex(1);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  EXPECT_TRUE(P[0]->Visible());
  EXPECT_TRUE(Log.empty());
}

// An exception to the rule that setting the current index does nothing: with a single page both
// events fire, with the same index as old and new.
TEST_F(PagerFixture, WithOnePageTheSameIndexRunsTheProtocolAgain) {
  AddPages(u"A");
  Pager->SetActivePageIndex(0);
  Log.clear();
  Pager->SetActivePageIndex(0);
  EXPECT_EQ(Events(), "changing 0>0, change 0");
}

// The events show the order of work. When the active page goes, its successor is selected while
// the old page is still in the list, so C is first reported at index 2. Once B is out, C slides
// down to 1 and that is reported as a second change. With the last page active, the selection
// wraps to index 0, which the removal does not shift, so there is one change.
TEST_F(PagerFixture, EventOrderWhenPagesAreRemoved) {
  struct Case {
    const char* Name;
    Integer Active, Removed;
    const char* Events;
    const char* Order;
    Integer ActiveAfter;
  } Cases[] = {
      // The active middle page: C is selected, then ends at index 1.
      {"active middle", 1, 1, "changing 1>2, change 2, changing 2>1, change 1", "AC", 1},
      // The active last page: the first page is selected once.
      {"active last", 2, 2, "changing 2>0, change 0", "AB", 0},
      // A page before the active one: the same page, reported with the old index.
      {"before active", 2, 0, "changing 2>1, change 1", "BC", 1},
      // A page after the active one: nothing to report.
      {"after active", 0, 2, "", "AB", 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Pager->ClearAdvPages();
    auto P = AddPages(u"ABC");
    Pager->SetActivePageIndex(C.Active);
    // Clearing and filling the pager log events too; they are dropped here so that the removal's
    // own remain.
    Log.clear();
    Pager->RemoveAdvPage(P[size_t(C.Removed)]);
    EXPECT_EQ(Events(), C.Events);
    EXPECT_EQ(Order(), C.Order);
    EXPECT_EQ(Pager->ActivePageIndex(), C.ActiveAfter);
    // The removed page is still alive but no longer knows the pager, so it can be examined here
    // and must be freed by the test.
    EXPECT_EQ(P[size_t(C.Removed)]->AdvOfficePager(), nullptr);
    FreeObject(P[size_t(C.Removed)]);
  }
}

TEST_F(PagerFixture, RemovingTheLastVisibleTabLeavesNoActivePage) {
  auto P = AddPages(u"AB");
  Pager->SetActivePageIndex(1);
  // Hiding the other tab leaves the removal with no successor to select.
  P[0]->SetTabVisible(false);
  Pager->RemoveAdvPage(P[1]);
  // No stale index that the next added page would silently take over.
  EXPECT_EQ(Pager->ActivePageIndex(), -1);
  EXPECT_EQ(Pager->ActivePage(), nullptr);
  Pager->AddAdvPage(u"C");
  EXPECT_EQ(Pager->ActivePage(), nullptr);
  FreeObject(P[1]);
}

TEST_F(PagerFixture, MovingTheActivePageKeepsItShown) {
  auto P = AddPages(u"ABC");
  Pager->SetActivePageIndex(0);
  Log.clear();
  // The active index follows the page: A goes from 0 to 2 and stays active. The change is reported
  // before OnTabMoved, so a handler of the latter already sees the new index.
  Pager->MoveAdvPage(0, 2);
  EXPECT_EQ(Order(), "BCA");
  EXPECT_EQ(Pager->ActivePage(), P[0]);
  EXPECT_EQ(Events(), "changing 0>2, change 2, moved 0>2");
  Log.clear();
  // The target is an index in the present list, so 3 is one too far with three pages, and nothing
  // moves.
  Pager->MoveAdvPage(0, 3);  // out of range
  EXPECT_EQ(Order(), "BCA");
  EXPECT_TRUE(Log.empty());
}

// From A, forward passes the disabled B and the hidden C and stops at D. The next step wraps to A,
// and one step back wraps to D again.
TEST_F(PagerFixture, SelectNextPageSkipsHiddenAndDisabledTabs) {
  auto P = AddPages(u"ABCD");
  Pager->SetActivePageIndex(0);
  P[1]->SetTabEnabled(false);
  P[2]->SetTabVisible(false);
  Pager->SelectNextPage(true);
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
  Pager->SelectNextPage(true);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  Pager->SelectNextPage(false);
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
}

// Without a starting page the search begins at the first page going forward and at the last going
// back. The third argument makes it pass over hidden tabs; the search may then come full circle
// and return the page it started from, so a result equal to the start is possible.
TEST_F(PagerFixture, FindNextPageWrapsAndChecksVisibility) {
  auto P = AddPages(u"ABC");
  EXPECT_EQ(Pager->FindNextPage(nullptr, true, false), P[0]);
  EXPECT_EQ(Pager->FindNextPage(nullptr, false, false), P[2]);
  EXPECT_EQ(Pager->FindNextPage(P[2], true, false), P[0]);
  EXPECT_EQ(Pager->FindNextPage(P[0], false, false), P[2]);
  P[0]->SetTabVisible(false);
  P[2]->SetTabVisible(false);
  EXPECT_EQ(Pager->FindNextPage(P[1], true, true), P[1]);  // the only visible tab
}

// Moving a page changes its place in the list but not the order that ResetPages restores, so ABC
// comes back after BCA.
TEST_F(PagerFixture, ResetPagesShowsEveryTabInTabIndexOrder) {
  auto P = AddPages(u"ABC");
  Pager->MoveAdvPage(0, 2);
  P[1]->SetTabVisible(false);
  ASSERT_EQ(Order(), "BCA");
  Pager->ResetPages();
  EXPECT_EQ(Order(), "ABC");
  EXPECT_TRUE(P[1]->TabVisible());
}

// The refusal is an exception thrown before the parent is stored, so the inner pager is left
// without one. It has no owner either and lives on the stack.
TEST_F(PagerFixture, APagerCannotParentAPager) {
  TAdvOfficePager Inner(nullptr);
  try {
    Inner.SetParent(Pager);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Invalid Parent");
  }
  EXPECT_EQ(Inner.Parent(), nullptr);
}

// The tab side takes 26 pixels; the left and right sides otherwise keep 1 and the top and bottom
// 2. In a 400 by 200 pager, tabs at the bottom end the page at 200 - 26 = 174, and tabs on the
// right end it at 400 - 26 = 374.
TEST_F(PagerFixture, PageRectangleByTabPosition) {
  Pager->SetBounds(0, 0, 400, 200);
  struct Case {
    TTabPosition Pos;
    TRect Expected;
  } Cases[] = {
      {tpTop, Rect(1, 26, 399, 198)},
      {tpBottom, Rect(1, 2, 399, 174)},
      {tpLeft, Rect(26, 2, 399, 198)},
      {tpRight, Rect(1, 2, 374, 198)},
  };
  for (const Case& C : Cases) {
    Pager->SetTabPosition(C.Pos);
    EXPECT_EQ(Pager->GetPageClientRect(), C.Expected) << int(C.Pos);
  }
}

// CurrentStyler never has to be checked for null here: with nothing linked it is the pager's
// internal styler.
TEST_F(PagerFixture, WithoutAStylerThePagerPaintsInLuna) {
  TCustomAdvOfficePagerStyler* S = Pager->CurrentStyler();
  EXPECT_EQ(S, Pager->InternalStyler());
  EXPECT_EQ(S->Name(), u"InternalStyler");
  EXPECT_EQ(S->TabAppearance()->BackGround()->Color(), TColor(0xFFDBBF));
  EXPECT_EQ(S->PageAppearance()->BorderColor(), TColor(0xE3B28D));
  EXPECT_EQ(S->TabRounding(), 1);
}

TEST_F(PagerFixture, ALinkedStylerRulesUntilItGoes) {
  auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
  Styler->SetTabRounding(3);
  Pager->SetAdvOfficePagerStyler(Styler);
  EXPECT_EQ(Pager->CurrentStyler(), Styler);
  // Linking copies the styler's rounding into the pager's own tab settings.
  EXPECT_EQ(Pager->TabSettings()->Rounding(), 3);
  auto P = AddPages(u"A");
  EXPECT_EQ(Pager->TabAppearanceOf(P[0]), Styler->TabAppearance());
  // A page has an appearance of its own, but it is used just while this flag is set; until then
  // the styler's applies.
  P[0]->SetUseTabAppearance(true);
  EXPECT_EQ(Pager->TabAppearanceOf(P[0]), P[0]->TabAppearance());
  // The pager drops its link when the styler is destroyed and falls back to the internal one, so
  // no dangling pointer is left.
  FreeObject(Styler);
  EXPECT_EQ(Pager->AdvOfficePagerStyler(), nullptr);
  EXPECT_EQ(Pager->CurrentStyler(), Pager->InternalStyler());
}

// In tone mode the pager answers with appearances made from the tones instead of the styler's:
// hover becomes the hot tab colour, background the page colour, selected the pressed button
// colour. Passing null asks for the general appearance rather than a page's.
TEST_F(PagerFixture, ToneModeEndsWithTheNextStylerChange) {
  auto* Styler = new TAdvOfficePagerOfficeStyler(Form);
  Pager->SetAdvOfficePagerStyler(Styler);
  TColorTones Tones;
  Tones.Background.BrushColor = 0x111111;
  Tones.Selected.BrushColor = 0x222222;
  Tones.Hover.BrushColor = 0x333333;
  Styler->SetControlsColorTones(Tones);
  ASSERT_TRUE(Pager->ColorTonesMode());
  EXPECT_FALSE(Pager->IsGlowEnabled());
  EXPECT_EQ(Pager->TabAppearanceOf(nullptr)->ColorHot(), TColor(0x333333));
  EXPECT_EQ(Pager->PageAppearanceOf(nullptr)->Color(), TColor(0x111111));
  EXPECT_EQ(Pager->ButtonAppearance()->ColorDown(), TColor(0x222222));
  // Changing a single colour is enough to end the mode and bring the styler's own appearance
  // object back.
  Styler->TabAppearance()->SetColor(clRed);
  EXPECT_FALSE(Pager->ColorTonesMode());
  EXPECT_EQ(Pager->TabAppearanceOf(nullptr), Styler->TabAppearance());
}

TEST_F(PagerFixture, APageFreedByItsOwnerLeavesTheList) {
  auto P = AddPages(u"AB");
  Pager->SetActivePageIndex(1);
  // The page is destroyed without RemoveAdvPage, so its destruction has to take it off the list.
  // It was active, and A takes over.
  FreeObject(P[1]);
  EXPECT_EQ(Pager->AdvPageCount(), 1);
  EXPECT_EQ(Pager->ActivePage(), P[0]);
}

TEST_F(PagerFixture, ParentingAPageOnAnotherPageMovesItThere) {
  auto P = AddPages(u"ABC");
  // A page given as parent stands for its place in the list: C is put at A's index, pushing A and
  // B back, and its real parent stays the pager.
  P[2]->SetParent(P[0]);
  EXPECT_EQ(Order(), "CAB");
  EXPECT_EQ(P[2]->Parent(), Pager);
  // A page of another pager given as parent: the page changes pagers first.
  TAdvOfficePager* Other = CreateObject<TAdvOfficePager>(Form);
  Other->SetParent(Form);
  Other->AddAdvPage(u"X");
  // B takes X's index 0 in the other pager, and the first one is left with C and A.
  P[1]->SetParent(Other->AdvPages(0));
  EXPECT_EQ(P[1]->AdvOfficePager(), Other);
  EXPECT_EQ(Other->AdvPages(0), P[1]);
  EXPECT_EQ(Order(), "CA");
}

}  // namespace
