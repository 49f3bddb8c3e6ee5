// The ribbon form under a real window system: the test starts a virtual X
// server and runs itself again there, where real presses at the form's edge
// and on the ribbon caption start a resize or a move, and a double click on
// the caption maximises the form to the work area, and a double click on the
// active tab collapses the ribbon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "platform/Metrics.h"
#include "platform/Window.h"
#include "support/VirtualX.h"
#include "support/WindowHarness.h"
#include "ui/toolbars/ToolBarModule.h"
#include "tests/ui/ribbon/SampleTones.h"
#include "ui/ribbon/AdvToolBarForm.h"
#include "ui/ribbon/AdvToolBarPager.h"

namespace {

constexpr const char* kInsideX = "KESTRANE_RIBBON_FORM_ON_X";

using kestrane_test::Xdo;
bool RealPress(int x, int y) {
  return Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.2 mouseup 1");
}
bool RealDoubleClick(int x, int y) {
  return Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --repeat 2 --delay 80 1");
}

// Records what reaches the form's window procedure.
class RecordingForm : public TAdvToolBarForm {
public:
  using TAdvToolBarForm::TAdvToolBarForm;
  std::vector<std::pair<UINT, WPARAM>> Seen;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_NCLBUTTONDOWN || Message.Msg == WM_SYSCOMMAND)
      Seen.emplace_back(Message.Msg, Message.WParam);
    TAdvToolBarForm::WndProc(Message);
  }
  bool Got(UINT msg, WPARAM w) const {
    for (auto& s : Seen)
      if (s.first == msg && (s.second & 0xFFF0) == (w & 0xFFF0) && (msg != WM_NCLBUTTONDOWN || s.second == w))
        return true;
    return false;
  }
};

void RunOnX() {
  using namespace kestrane_test;
  Application->Initialize();
  auto* form = CreateObject<RecordingForm>(nullptr);
  form->SetBounds(100, 100, 500, 300);
  auto* pager = CreateObject<TAdvToolBarPager>(form);
  pager->SetParent(form);
  pager->AddAdvPage(u"Home");
  pager->SetActivePageIndex(0);
  form->Show();
  PumpFor(kestrane_test::kEventBoundMs, [&] { return IsWindowVisible(form->Handle()); });
  PumpFor(300);

  // A press at the right edge, over the ribbon, reaches the form as a press
  // on its right border.
  TPoint edge = form->ClientToScreen(Point(498, 60));
  ASSERT_TRUE(RealPress(edge.X, edge.Y)) << "xdotool could not press";
  PumpFor(600);
  EXPECT_TRUE(form->Got(WM_NCLBUTTONDOWN, HTRIGHT)) << "a press at the right edge starts a resize";

  // A press on the caption band asks the form to move with the mouse.
  form->Seen.clear();
  TPoint cap = form->ClientToScreen(Point(250, 12));
  ASSERT_TRUE(RealPress(cap.X, cap.Y));
  PumpFor(600);
  EXPECT_TRUE(form->Got(WM_SYSCOMMAND, SC_MOVE)) << "a caption press starts a move";

  // A double click on the caption maximises to the work area.
  cap = form->ClientToScreen(Point(250, 12));
  ASSERT_TRUE(RealDoubleClick(cap.X, cap.Y));
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return form->WindowState() == wsMaximized; })) << "maximised";
  PumpFor(500);
  MONITORINFO mi;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &mi));
  RECT wr;
  GetWindowRect(form->Handle(), &wr);
  EXPECT_EQ(wr.right - wr.left, mi.rcWork.right - mi.rcWork.left);
  EXPECT_EQ(wr.bottom - wr.top, mi.rcWork.bottom - mi.rcWork.top);
  // Maximised, the border answers no longer resize.
  EXPECT_EQ(form->BorderHitTest(form->Width() - 2, 60, HTCLIENT), HTCLIENT);
  // Another double click restores the old place.
  cap = form->ClientToScreen(Point(250, 12));
  ASSERT_TRUE(RealDoubleClick(cap.X, cap.Y));
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return form->WindowState() == wsNormal; })) << "restored";
  PumpFor(300);
  GetWindowRect(form->Handle(), &wr);
  EXPECT_EQ(wr.right - wr.left, 500);
  EXPECT_EQ(wr.bottom - wr.top, 300);
  // A double click on the active tab collapses the ribbon, another one
  // expands it again.
  const TRect tab = pager->GetTabRect(0);
  TPoint t = pager->ClientToScreen(Point(tab.Left + tab.Width() / 2, tab.Top + tab.Height() / 2));
  ASSERT_TRUE(RealDoubleClick(t.X, t.Y));
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return !pager->Expanded(); })) << "collapsed";
  PumpFor(700);  // past the double-click time
  t = pager->ClientToScreen(Point(tab.Left + tab.Width() / 2, tab.Top + tab.Height() / 2));
  ASSERT_TRUE(RealDoubleClick(t.X, t.Y));
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return pager->Expanded(); })) << "expanded";
  PumpFor(300);
  FreeObject(form);
  Pump();
}

TEST(RibbonFormOnX, EdgePressResizesCaptionPressMovesDoubleClickMaximises) {
  kestrane_test::TestOnVirtualX(kInsideX, RunOnX, "1024x768x24", kestrane_test::kRunOnXBound);
}

}  // namespace

namespace {

constexpr const char* kTonesInsideX = "KESTRANE_RIBBON_FORM_TONES_ON_X";

// The top-level window at a screen point.
HWND TopAt(POINT P) {
  HWND h = WindowFromPoint(P);
  while (h && GetParent(h)) h = GetParent(h);
  return h;
}

// A form the user has worked in comes back on top when it takes new tones,
// over a form shown later on the same place. (The first tones make the
// window anew; the second ones only bring it forward.)
void TonesRaiseOnX() {
  using namespace kestrane_test;
  Application->Initialize();
  MetroTones() = TColorTones{};
  auto* first = CreateObject<TAdvToolBarForm>(nullptr);
  auto* second = CreateObject<TAdvToolBarForm>(nullptr);
  first->SetBounds(60, 60, 400, 300);
  second->SetBounds(60, 60, 400, 300);
  const POINT middle{{260}, {210}};
  first->Show();
  PumpFor(kestrane_test::kEventBoundMs, [&] { return IsWindowVisible(first->Handle()); });
  first->SetColorTones(SampleTones());
  PumpFor(300);
  first->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  second->Show();
  PumpFor(kestrane_test::kEventBoundMs, [&] { return TopAt(middle) == second->Handle(); });
  ASSERT_EQ(TopAt(middle), second->Handle());
  first->SetColorTones(SampleTones());
  PumpFor(kestrane_test::kEventBoundMs, [&] { return TopAt(middle) == first->Handle(); });
  EXPECT_EQ(TopAt(middle), first->Handle());
  FreeObject(second);
  FreeObject(first);
  MetroTones() = TColorTones{};
}

TEST(RibbonFormOnX, AnActivatedFormComesToTheFrontInItsTones) {
  kestrane_test::TestOnVirtualX(kTonesInsideX, TonesRaiseOnX, "1024x768x24", kestrane_test::kRunOnXBound);
}

}  // namespace
