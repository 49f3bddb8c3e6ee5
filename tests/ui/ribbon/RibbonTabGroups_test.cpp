// Tab group headers: their band above the group's tabs, the extra room a
// long group caption gives its tabs, clicks on a header, and the quick
// access toolbar kept off a header's band.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/ribbon/SampleTones.h"
#include "support/WindowHarness.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/ribbon/AdvToolBarPager.h"

namespace {

struct TabGroups : ::testing::Test {
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 900, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    for (const char16_t* c : {u"Home", u"View", u"Draw", u"Tools"}) Pager->AddAdvPage(c);
    Pager->SetActivePageIndex(0);
  }
  void TearDown() override { FreeObject(Form); }
  TTabGroupItem* Group(Integer From, Integer To, const String& Caption) {
    TTabGroupItem* g = Pager->TabGroups()->Add();
    g->SetTabIndexStart(From);
    g->SetTabIndexEnd(To);
    g->SetCaption(Caption);
    Pager->ResetTabLayout();
    Pager->FitTabs();
    return g;
  }
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
};

TEST_F(TabGroups, AHeaderSpansItsTabsFromTheCaptionTopAndAClickSelectsItsFirstPage) {
  Group(2, 3, u"Drawing");
  bool firstWhole = false, lastWhole = false;
  const TRect h = Pager->GetTabGroupRect(0, firstWhole, lastWhole);
  const TRect t2 = Pager->GetTabRect(2), t3 = Pager->GetTabRect(3);
  const Integer half = Pager->TabSettings()->Spacing() > 2 ? Pager->TabSettings()->Spacing() / 2 : 0;
  EXPECT_EQ(h.Left, t2.Left - half);
  EXPECT_EQ(h.Right, t3.Right + half);
  EXPECT_EQ(h.Top, Pager->GetCaptionRect().Top);
  EXPECT_TRUE(firstWhole && lastWhole);
  // Bad ranges have no header.
  TTabGroupItem* bad = Pager->TabGroups()->Add();
  bad->SetTabIndexStart(3);
  bad->SetTabIndexEnd(9);
  EXPECT_EQ(Pager->GetTabGroupRect(1).Right, -1);

  int clicked = -1;
  Pager->OnTabGroupClick = [&](TObject*, Integer g) { clicked = g; };
  Pager->AdvPages(2)->SetTabEnabled(false);
  const LPARAM at = MAKELPARAM(h.Left + 4, h.Top + 12);
  Pager->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  Pager->Perform(WM_LBUTTONUP, 0, at);
  EXPECT_EQ(clicked, 0);
  EXPECT_EQ(Pager->ActivePageIndex(), 3) << "the first enabled page of the group";
  // Shown: the header and the group's page paint in the group's colours.
  Pager->TabGroups()->Items(0)->SetCustomColor(TColor(0x2060C0));
  Form->Show();
  kestrane_test::Pump();
  const TRect box = Pager->GetTabGroupRect(0);
  const unsigned px = kestrane_test::PixelAt(Pager->Handle(), (box.Left + box.Right) / 2, box.Top + 12);
  EXPECT_NE(px, kestrane_test::PixelAt(Pager->Handle(), 2, box.Top + 12)) << "the header band differs from the caption";
}

TEST_F(TabGroups, ACaptionWiderThanItsTabsWidensThemEvenly) {
  const Integer before = Pager->AdvPages(1)->GetTabWidth();
  TTabGroupItem* g = Group(1, 1, u"A very long group caption indeed");
  EXPECT_GT(g->FTabExtraXMargin, 0);
  EXPECT_EQ(Pager->AdvPages(1)->GetTabWidth(), before - Pager->CurrentTabLeftMargin() - Pager->CurrentTabRightMargin() +
                                                    Pager->CurrentGroupTabLeftMargin() +
                                                    Pager->CurrentGroupTabRightMargin() + 2 * g->FTabCurrentExtraXMargin);
  // A short caption asks for nothing.
  TTabGroupItem* s = Group(3, 3, u"T");
  EXPECT_EQ(s->FTabExtraXMargin, 0);
}

TEST_F(TabGroups, TheQuickAccessToolBarStopsAtALaterHeaderAndAHeaderFromTheFirstPageGivesWay) {
  auto* qat = CreateObject<TAdvQuickAccessToolBar>(Form);
  qat->SetParent(Pager);
  const TRect before = Pager->GetQATRect();
  Group(2, 3, u"Drawing");
  const TRect h = Pager->GetTabGroupRect(0);
  ASSERT_GE(h.Right, 0);
  const TRect after = Pager->GetQATRect();
  if (h.Left < before.Right) {
    EXPECT_EQ(after.Right, std::max(h.Left, after.Left + 60));
  } else {
    EXPECT_EQ(after.Right, before.Right);
  }
  // A group from the first page would run under the toolbar: no header.
  Group(0, 1, u"Start");
  EXPECT_EQ(Pager->GetTabGroupRect(1).Right, -1);
}

}  // namespace

namespace {

// Under colour tones a header of the default look is a flat band in the
// selected tone, whatever the styler paints; a group with its own colours
// keeps them.
TEST_F(TabGroups, UnderColourTonesADefaultHeaderIsFlatInTheSelectedTone) {
  Group(1, 2, u"Drawing");
  TTabGroupItem* own = Group(3, 3, u"Mine");
  own->SetCustomColor(TColor(0x2060C0));
  TColorTones tones = kestrane_test::SampleTones();
  tones.Selected = {TColor(0x003A8C1E), TColor(0x00206010), TColor(0x00FFFFFF)};
  Pager->SetColorTones(tones);
  Form->Show();
  kestrane_test::Pump();
  const QImage shot = kestrane_test::Grab(Pager->Handle());
  const TRect h = Pager->GetTabGroupRect(0), mine = Pager->GetTabGroupRect(1);
  const Integer y = h.Top + 10;
  // The tones' selected brush in the BGR order of TColor, seen as RGB.
  EXPECT_EQ(shot.pixel(h.Left + 3, y) & 0xFFFFFFu, 0x1E8C3Au) << "left of the caption";
  EXPECT_EQ(shot.pixel(h.Right - 4, y) & 0xFFFFFFu, 0x1E8C3Au) << "right of the caption";
  EXPECT_NE(shot.pixel((mine.Left + mine.Right) / 2, y) & 0xFFFFFFu, 0x1E8C3Au) << "a group with its own colours";
}

}  // namespace
