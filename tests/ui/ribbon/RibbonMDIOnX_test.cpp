// The ribbon's MDI buttons under a real window system: the test runs itself
// again on a virtual X server, maximises a drawing window and restores it
// with real clicks on the ribbon's buttons.
#include <gtest/gtest.h>

#include <string>

#include "classlib/Forms.h"
#include "support/VirtualX.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvToolBarForm.h"
#include "ui/ribbon/AdvToolBarPager.h"

namespace {

// The test hands RunOnX to TestOnVirtualX, which runs it under an X server. RunOnX builds an MDI
// frame with a pager, adds one child and follows the child's window state and the pager's buttons
// through a maximise made in code and a restore made by a click. Window events arrive through the
// message loop, so the steps pump messages before checking.
constexpr const char* kInsideX = "KESTRANE_RIBBON_MDI_ON_X";

using kestrane_test::RealClick;

struct TFrame : TAdvToolBarForm {
  explicit TFrame(TComponent* o) : TAdvToolBarForm(o) {}
  void CreateComponents() override {
    SetFormStyle(fsMDIForm);
    SetBounds(60, 60, 800, 500);
  }
};
struct TChild : TForm {
  explicit TChild(TComponent* o) : TForm(o) {}
  void CreateComponents() override { SetFormStyle(fsMDIChild); }
};

void RunOnX() {
  using namespace kestrane_test;
  Application->Initialize();
  TFrame* frame = nullptr;
  Application->CreateForm(frame);
  auto* pager = CreateObject<TAdvToolBarPager>(frame);
  pager->SetParent(frame);
  pager->AddAdvPage(u"Home");
  pager->SetActivePageIndex(0);
  pager->SetAutoMDIButtons(true);
  frame->Show();
  PumpFor(kestrane_test::kEventBoundMs, [&] { return IsWindowVisible(frame->Handle()); });
  auto* child = CreateObject<TChild>(Application);
  // There is no event to wait for when nothing should appear, so a fixed time passes before the
  // buttons are checked to be absent.
  PumpFor(500);
  EXPECT_FALSE(pager->MDIButtonsVisible());
  child->SetWindowState(wsMaximized);
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return pager->MDIButtonsVisible(); })) << "the MDI buttons came";
  ASSERT_NE(pager->MDIMaxButton(), nullptr);
  // The button's position is read after this pause, so layout work still queued cannot move it
  // away from the click.
  PumpFor(300);
  // A real click on the restore button.
  TAdvGlowButton* restore = pager->MDIMaxButton();
  // The click takes screen coordinates; a 20 by 20 button gives client point (10, 10), which is
  // then converted.
  const TPoint p = restore->ClientToScreen(Point(restore->Width() / 2, restore->Height() / 2));
  ASSERT_TRUE(RealClick(p.X, p.Y)) << "xdotool could not click";
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return child->WindowState() == wsNormal; })) << "the child is restored";
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return !pager->MDIButtonsVisible(); })) << "the MDI buttons went";
  EXPECT_FALSE(pager->MDIMaxButton()->Visible());
  FreeObject(frame);
  Pump();
}

TEST(RibbonMDIOnX, MaximisedChildShowsTheButtonsAndARealClickRestoresIt) {
  kestrane_test::TestOnVirtualX(kInsideX, RunOnX, "1024x768x24", kestrane_test::kRunOnXBound);
}

}  // namespace
