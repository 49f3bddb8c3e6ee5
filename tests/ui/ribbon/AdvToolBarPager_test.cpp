// The ribbon pager's model: tab settings and groups, the pages list and the
// active page, the styler link.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "ui/ribbon/AdvToolBarPager.h"

namespace {

// ---- Tab settings, scroller, groups -------------------------------------------------

TEST(RibbonTabSettings, WritersReportOnlyChangesAndAssignLeavesSpacing) {
  TATBTabSettings a, b;
  int changes = 0;
  a.OnChange = [&](TObject*) { ++changes; };
  a.SetLeftMargin(4);  // the default: no report
  EXPECT_EQ(changes, 0);
  // The start margin stood at its default of 60, so 45 is a real change and is reported. Assign
  // later overwrites it.
  a.SetStartMargin(45);
  EXPECT_EQ(changes, 1);
  b.SetSpacing(10);
  b.SetLeftMargin(8);
  b.SetRightMargin(9);
  b.SetHeight(30);
  b.SetEndMargin(2);
  a.Assign(&b);
  // Assign skips the spacing: b holds 10, yet a keeps its own 4. Code that copies settings has to
  // carry the spacing over separately.
  EXPECT_EQ(a.Spacing(), 4);
  EXPECT_EQ(a.LeftMargin(), 8);
  EXPECT_EQ(a.RightMargin(), 9);
  EXPECT_EQ(a.Height(), 30);
  // b was never given a start margin, so the 60 is b's default replacing the 45 set on a. Assign
  // copies untouched values too.
  EXPECT_EQ(a.StartMargin(), 60);
  EXPECT_EQ(a.EndMargin(), 2);
  EXPECT_EQ(a.MinSpacing(), 3);
  EXPECT_EQ(a.MinMargin(), 3);
}

TEST(RibbonTabSettings, GlassIsOneSwitchForEveryPagerButOnlyTheWriterHears) {
  TATBTabSettings a, b;
  int heardA = 0, heardB = 0;
  a.OnGlassChange = [&](TObject*) { ++heardA; };
  b.OnGlassChange = [&](TObject*) { ++heardB; };
  a.SetGlass(true);
  EXPECT_TRUE(b.Glass());
  EXPECT_EQ(heardA, 1);
  EXPECT_EQ(heardB, 0);
  b.SetGlass(true);  // already on: nothing
  EXPECT_EQ(heardB, 0);
  // The switch is shared by all instances and outlives a and b, so it has to be turned off again
  // or later tests would start with glass on.
  a.SetGlass(false);
  EXPECT_FALSE(b.Glass());
}

TEST(RibbonTabScroller, BoundsRefuseCrossingValues) {
  TATBTabScroller s;
  s.SetMax(5);
  // Each bound is checked against the other at the moment it is written, so the order of calls
  // matters: 7 is refused against a Max of 5, while 2 is taken just below.
  s.SetMin(7);  // above Max: ignored
  EXPECT_EQ(s.Min(), 0);
  s.SetMin(2);
  s.SetMax(1);  // below Min: ignored
  EXPECT_EQ(s.Max(), 5);
  // The position equals Min, so there is nothing to go back to, while 2 < 5 leaves room forward.
  // At 5 the answers swap.
  s.SetPosition(2);
  EXPECT_FALSE(s.CanGoBack());
  EXPECT_TRUE(s.CanGoForward());
  s.SetPosition(5);
  EXPECT_TRUE(s.CanGoBack());
  EXPECT_FALSE(s.CanGoForward());
}

TEST(RibbonTabGroups, NewItemIsUnplacedAndChangesReachThePager) {
  auto* pager = CreateObject<TAdvToolBarPager>(nullptr);
  int changes = 0;
  pager->TabGroups()->OnChange = [&](TObject*) { ++changes; };
  TTabGroupItem* g = pager->TabGroups()->Add();
  EXPECT_EQ(g->TabIndexStart(), -1);
  EXPECT_EQ(g->TabIndexEnd(), -1);
  EXPECT_EQ(g->ImageIndex(), -1);
  EXPECT_TRUE(g->DefaultAppearance());
  EXPECT_EQ(pager->TabGroups()->GetOwner(), pager);
  // Resets the count so that reports made by Add do not mix with those of the caption and the
  // appearance.
  changes = 0;
  g->SetCaption(u"Tools");
  g->SetCaption(u"Tools");
  EXPECT_EQ(changes, 1);
  g->GroupAppearance()->SetTextColor(clRed);  // the owned look reports too
  EXPECT_EQ(changes, 2);

  TTabGroupItem* h = pager->TabGroups()->Add();
  g->SetCaptionAlignment(taCenter);
  g->SetTabIndexStart(1);
  g->SetTabIndexEnd(2);
  // Assign takes the caption and the tab range but not the alignment: g is centred, while h stays
  // left-justified.
  h->Assign(g);
  EXPECT_EQ(h->Caption(), u"Tools");
  EXPECT_EQ(h->TabIndexStart(), 1);
  EXPECT_EQ(h->TabIndexEnd(), 2);
  EXPECT_EQ(h->CaptionAlignment(), taLeftJustify);

  // One call gives the group a look of its own: it clears DefaultAppearance and spreads the colour
  // over the group's border and mirror colours and the tab's selected and hot borders.
  h->SetCustomColor(clBlue);
  EXPECT_FALSE(h->DefaultAppearance());
  EXPECT_EQ(h->GroupAppearance()->BorderColor(), clBlue);
  EXPECT_EQ(h->GroupAppearance()->ColorMirrorTo(), clBlue);
  EXPECT_EQ(h->GroupAppearance()->TabAppearance()->BorderColorSelected(), clBlue);
  EXPECT_EQ(h->GroupAppearance()->TabAppearance()->BorderColorHot(), clBlue);
  FreeObject(pager);
}

// ---- Pages and the active page -------------------------------------------------------

struct PagerFixture : ::testing::Test {
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TForm>(nullptr);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    // The pages get the indexes 0 to 3 in this order, and adding them activates none: the active
    // index stays -1 until a test sets it.
    for (const char16_t* c : {u"Home", u"View", u"Tools", u"Help"}) Pager->AddAdvPage(String(c));
  }
  // The form owns the pager, so freeing the form is enough, and a test may free the pager earlier
  // by itself.
  void TearDown() override { FreeObject(Form); }
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
};

TEST_F(PagerFixture, ChangingAskedFirstAndTabChangedOnlyOnARealChange) {
  int changing = 0, changed = 0;
  bool allow = false;
  Pager->OnChanging = [&](TObject*, Integer from, Integer to, bool& a) {
    ++changing;
    // The question comes before the switch, so the pager still reports the old page here: -1 in
    // both calls, as the first one was refused.
    EXPECT_EQ(from, Pager->ActivePageIndex());
    EXPECT_EQ(to, 2);
    a = allow;
  };
  Pager->OnTabChanged = [&](TObject*) { ++changed; };
  Pager->SetActivePageIndex(2);
  EXPECT_EQ(Pager->ActivePageIndex(), -1);  // refused
  EXPECT_EQ(changed, 0);
  allow = true;
  Pager->SetActivePageIndex(2);
  EXPECT_EQ(Pager->ActivePage(), Pager->AdvPages(2));
  EXPECT_TRUE(Pager->AdvPages(2)->Visible());
  EXPECT_EQ(changed, 1);
  Pager->SetActivePageIndex(2);  // same page: no new question, no event
  Pager->SetActivePageIndex(9);  // out of range: nothing
  // Two questions in all: the refused request and the granted one. The repeated index and the
  // index 9 return before asking.
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 1);
}

// The toolbars of the active page of a tab group ask for the group's colours.
TEST_F(PagerFixture, TheActivePageOfATabGroupHandsOutTheGroupsColours) {
  TTabGroupItem* g = Pager->TabGroups()->Add();
  g->SetTabIndexStart(1);
  // The range includes both ends, so pages 1 and 2 belong to the group and page 0 does not.
  g->SetTabIndexEnd(2);
  g->SetCustomColor(clBlue);  // its own look
  Pager->SetActivePageIndex(2);
  EXPECT_EQ(Pager->ActiveTabGroupAppearance(Pager->AdvPages(2)), g->GroupAppearance());
  EXPECT_EQ(Pager->ActiveTabGroupAppearance(Pager->AdvPages(1)), nullptr) << "not the active page";
  Pager->SetActivePageIndex(0);
  EXPECT_EQ(Pager->ActiveTabGroupAppearance(Pager->AdvPages(0)), nullptr) << "not in a group";
}

TEST_F(PagerFixture, RemovingPagesKeepsTheSamePageActive) {
  Pager->SetActivePageIndex(2);
  TAdvPage* active = Pager->ActivePage();
  // The list becomes View, Tools, Help. Tools moves from index 2 to 1, and the active index has to
  // follow it or Help would become active.
  Pager->RemoveAdvPage(Pager->AdvPages(0));  // before the active one
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_EQ(Pager->ActivePage(), active);
  Pager->RemoveAdvPage(Pager->AdvPages(2));  // after it
  EXPECT_EQ(Pager->ActivePage(), active);
  // Removing the active page hands over to the next one.
  TAdvPage* first = Pager->AdvPages(0);
  // Tools is now last of View and Tools, so the search for a next page wraps round to View.
  Pager->RemoveAdvPage(active);
  EXPECT_EQ(Pager->AdvPageCount(), 1);
  EXPECT_EQ(Pager->ActivePage(), first);
  EXPECT_EQ(active->AdvToolBarPager(), nullptr);
  Pager->RemoveAdvPage(first);
  EXPECT_EQ(Pager->ActivePage(), nullptr);
  Pager->RemoveAdvPage(first);  // not listed: nothing
  // Removal only unlinks a page and clears its pager; the object lives on, so both pages are freed
  // here.
  FreeObject(active);
  FreeObject(first);
}

TEST_F(PagerFixture, AFreedPageLeavesTheList) {
  Pager->SetActivePageIndex(3);
  FreeObject(Pager->AdvPages(1));
  EXPECT_EQ(Pager->AdvPageCount(), 3);
  // Help was active at index 3. Freeing View at 1 shortens the list, and the index drops to 2 to
  // stay on Help.
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
  EXPECT_EQ(Pager->ActivePage()->Caption(), u"Help");
}

TEST_F(PagerFixture, NextPageSkipsHiddenAndDisabledTabs) {
  Pager->SetActivePageIndex(0);
  Pager->AdvPages(1)->SetTabVisible(false);
  Pager->AdvPages(2)->SetTabEnabled(false);
  // From 0 the search passes the hidden page 1 and the disabled page 2 and stops at 3.
  Pager->SelectNextPage(true);
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
  Pager->SelectNextPage(true);  // wraps
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  Pager->SelectNextPage(false);
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
  Pager->AdvPages(0)->SetTabVisible(false);
  Pager->SelectNextPage(true);  // nothing qualifies
  EXPECT_EQ(Pager->ActivePageIndex(), 3);

  EXPECT_EQ(Pager->FindNextPage(Pager->AdvPages(3), true, false), Pager->AdvPages(0));
  // The last argument asks for visible tabs only: hidden pages 0 and 1 are skipped, but page 2 is
  // returned although disabled. SelectNextPage is stricter and passes over disabled tabs as well.
  EXPECT_EQ(Pager->FindNextPage(Pager->AdvPages(3), true, true), Pager->AdvPages(2));
  // A null start searches from the front of the list, whereas a page the pager does not hold gives
  // null.
  EXPECT_EQ(Pager->FindNextPage(nullptr, true, true), Pager->AdvPages(2));
  TAdvPage stray(nullptr);
  EXPECT_EQ(Pager->FindNextPage(&stray, true, false), nullptr);
  EXPECT_EQ(Pager->FirstVisibleTabIndex(), 2);
}

TEST_F(PagerFixture, InvalidParentsAreRefusedAndTheParentKept) {
  auto* other = CreateObject<TAdvToolBarPager>(Form);
  try {
    other->SetParent(Pager);
    FAIL() << "a pager inside a pager";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid Parent");
  }
  EXPECT_THROW(other->SetParent(Pager->AdvPages(0)), Exception);
  // The refusal comes before anything is changed, so the pager that had no parent still has none.
  EXPECT_EQ(other->Parent(), nullptr);
  EXPECT_THROW(Pager->AdvPages(1)->SetParent(Pager->AdvPages(0)), Exception);
  EXPECT_EQ(Pager->AdvPages(1)->Parent(), Pager);
}

// ---- Styler link ---------------------------------------------------------------------

TEST_F(PagerFixture, OwnOfficeLookUntilAStylerIsSetThenThePlainInternalOne) {
  // With no styler set, the pager still paints with an office styler of its own, while the
  // ToolBarStyler property reads null.
  auto* office = dynamic_cast<TAdvToolBarOfficeStyler*>(Pager->CurrentToolBarStyler());
  ASSERT_NE(office, nullptr);
  EXPECT_EQ(office->Style(), bsOffice2007Luna);
  EXPECT_EQ(Pager->ToolBarStyler(), nullptr);

  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  Pager->SetToolBarStyler(styler);
  EXPECT_EQ(Pager->CurrentToolBarStyler(), styler);
  EXPECT_EQ(styler->FirstPager(), static_cast<IAdvStylerPager*>(Pager));
  // Clearing the link does not bring the first office look back: the internal styler takes over,
  // and the old styler forgets the pager.
  Pager->SetToolBarStyler(nullptr);
  EXPECT_EQ(Pager->CurrentToolBarStyler(), Pager->InternalToolBarStyler());
  EXPECT_EQ(styler->FirstPager(), nullptr);

  // A styler freed first is dropped; the pager paints with the internal one.
  Pager->SetToolBarStyler(styler);
  FreeObject(styler);
  EXPECT_EQ(Pager->ToolBarStyler(), nullptr);
  EXPECT_EQ(Pager->CurrentToolBarStyler(), Pager->InternalToolBarStyler());
}

TEST_F(PagerFixture, APagerFreedBeforeItsStylerLeavesIt) {
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  Pager->SetToolBarStyler(styler);
  // The fixture's Pager pointer is dangling from here on, so the rest of the test may use only the
  // styler.
  FreeObject(Pager);
  EXPECT_EQ(styler->FirstPager(), nullptr);
  styler->SetStyle(bsOffice2003Blue);  // reaches no freed pager
}

TEST_F(PagerFixture, TheStatusBarFindsTheCaptionTextColourByName) {
  Pager->CurrentToolBarStyler()->CaptionAppearance()->SetCaptionTextColor(clRed);
  // The dotted path is resolved by property name at run time, so renaming any part of it still
  // compiles but breaks this lookup. The value is turned back into a colour before comparing.
  EXPECT_EQ(StringToColor(GetPropValue(Pager, u"CurrentToolBarStyler.CaptionAppearance.CaptionTextColor")),
            clRed);
}

}  // namespace
