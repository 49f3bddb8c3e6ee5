// A ribbon window put together the way the program's main window is: a
// ribbon form, two pages with three and five groups of glow buttons, a
// quick access toolbar with three image buttons and MDI buttons; shown,
// narrowed, widened, collapsed and closed.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/ribbon/AdvToolBarForm.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {

using kestrane_test::Pump;

TEST(RibbonMainWindow, BuiltShownResizedCollapsedAndClosed) {
  Application->Initialize();
  auto* form = CreateObject<TAdvToolBarForm>(nullptr);
  form->SetBounds(30, 30, 1000, 600);
  auto* pager = CreateObject<TAdvToolBarPager>(form);
  pager->SetParent(form);
  pager->SetAutoMDIButtons(true);
  pager->Hints()->SetHelpBtnHint(u"Help");
  auto* images = CreateObject<TImageList>(form);
  images->SetWidth(16);
  images->SetHeight(16);
  TBitmap strip;
  strip.SetSize(48, 16);
  strip.Canvas()->Brush()->SetColor(clBlue);
  strip.Canvas()->FillRect(Rect(0, 0, 48, 16));
  images->Add(&strip, nullptr);

  std::vector<TAdvToolBar*> groups;
  int clicks = 0;
  const int groupCounts[2] = {3, 5};
  for (int p = 0; p < 2; ++p) {
    auto* page = CreateObject<TAdvPage>(form);
    page->SetCaption(p == 0 ? u"Program" : u"View");
    pager->AddAdvPage(page);
    for (int g = 0; g < groupCounts[p]; ++g) {
      auto* tb = CreateObject<TAdvToolBar>(form);
      tb->SetCaption(u"Group " + IntToStr(g));
      page->AddAdvToolBar(tb);
      for (int b = 0; b < 3; ++b) {
        auto* glow = CreateObject<TAdvGlowButton>(form);
        glow->SetCaption(u"Command " + IntToStr(b));
        glow->SetAutoSize(true);
        glow->OnClick = [&](TObject*) { ++clicks; };
        if (p == 0 && g == 0 && b == 0) glow->SetShortCutHint(u"P");
        tb->AddToolBarControl(glow);
      }
      groups.push_back(tb);
    }
  }
  pager->SetActivePageIndex(0);
  auto* qat = CreateObject<TAdvQuickAccessToolBar>(form);
  qat->SetParent(pager);
  qat->SetImages(images);
  for (int i = 0; i < 3; ++i) {
    auto* b = CreateObject<TAdvToolBarButton>(form);
    b->SetImageIndex(i);
    qat->AddToolBarControl(b);
  }
  form->Show();
  Pump();
  ASSERT_TRUE(form->HandleAllocated());
  EXPECT_EQ(qat->HiddenControls().size(), 0u);

  TAdvPage* home = pager->AdvPages(0);
  for (Integer w : {1000, 700, 450, 320, 260, 600, 1200, 1000}) {
    form->SetBounds(form->Left(), form->Top(), w, 600);
    Pump();
    // Every visible group stands inside the page, side by side, unless
    // all are compact and the page scrolls.
    Integer x = 3;
    for (TAdvCustomToolBar* t : home->ListToolBarsByLeft()) {
      if (home->LeftToolBarIndex() == 0) {
        EXPECT_EQ(t->Left(), x) << w;
      }
      x += t->Width() + 3;
    }
    if (!home->AllToolBarsCompact()) {
      EXPECT_GT(home->FreeWidth(), 0) << w;
    }
  }
  for (int g = 0; g < 3; ++g) EXPECT_FALSE(groups[size_t(g)]->GetCompactState());

  // Key tips down to a button, then collapse, the floating ribbon, expand.
  pager->ShowTabShortCutHints();
  pager->HideTabShortCutHints(true);
  home->ShowToolBarShortCutHints();
  Word key = 'P';
  groups[0]->ToolBarKeyDown(groups[0]->Controls(0), key, TShiftState{});
  EXPECT_EQ(clicks, 1);
  pager->Collaps();
  pager->ShowFloatingRibbon();
  Pump();
  EXPECT_TRUE(pager->IsFloatingRibbonShowing());
  pager->SetActivePageIndex(1);
  EXPECT_FALSE(pager->IsFloatingRibbonShowing());
  Pump();
  pager->Expand();
  EXPECT_EQ(groups[0]->Parent(), home);
  FreeObject(form);
  Pump();
}

}  // namespace
