// Hints and application events: the show-hint event sees the hint record
// (cursor rectangle in the control's client coordinates) and may change or
// stop the hint; the hint window class is honoured; application-events
// objects hear the application's events, the newest first; losing and
// regaining activation posts CM_DEACTIVATE / CM_ACTIVATE to the
// application's window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/AppEvnts.h"
#include "classlib/Controls.h"
#include "classlib/Forms.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

// Drives a form with one hinted control through mouse moves, messages and Application calls, and
// checks what the hint handlers, the hint window and the application-events objects see of them.
// Application outlives each test, so SetUp shortens its hint pause and TearDown puts the longer
// one back and clears its hint handler. Most checks need a pump first, because hints wait for a
// pause and activation notices travel through the message queue. A test that creates an events
// object leaves it in the fixture for TearDown to free.
class TProbeControl : public TCustomControl {
  KESTRANE_CLASS(TProbeControl, TCustomControl)
public:
  using TCustomControl::TCustomControl;
};

// A hint window of another class, as a component library installs one.
class TOtherHintWindow : public THintWindow {
  KESTRANE_CLASS(TOtherHintWindow, THintWindow)
public:
  using THintWindow::THintWindow;
  // Counts the call, then passes both arguments on unchanged, so the window behaves as its base
  // class does.
  void ActivateHint(const TRect& Rect, const String& AHint) override {
    ++Shown;
    THintWindow::ActivateHint(Rect, AHint);
  }
  // Static because the application makes the window through a factory. The count outlives any one
  // window, so a test must zero it before use.
  static inline int Shown = 0;
};

class AppEventsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(60, 60, 400, 300);
    form->Show();
    control = CreateObject<TProbeControl>(form);
    control->SetBounds(20, 30, 120, 40);
    control->SetParent(form);
    control->SetHint(u"Opens a drawing");
    control->SetShowHint(true);
    Application->SetHintPause(20);
    Pump();
  }
  void TearDown() override {
    // Goes first: a handler may hold references to locals of the test body, and those are gone by
    // the time TearDown runs.
    Application->OnShowHint = nullptr;
    Application->SetHintPause(500);
    Application->CancelHint();
    FreeObject(events);
    FreeObject(older);
    // The control has the form as its owner, so it is not freed separately.
    FreeObject(form);
    Pump();
  }
  // The order matters: there is no hint window while hints are off, and the handle is asked for
  // only once it is known to exist.
  bool HintVisible() {
    THintWindow* w = Application->HintWindow();
    return w && w->HandleAllocated() && IsWindowVisible(w->Handle());
  }
  // The point (15, 12) lies inside the 120 by 40 control. Messages are pumped until the hint
  // shows; false means the time ran out.
  bool WaitForHint() {
    MouseMove(control->Handle(), 15, 12);
    return PumpFor(kestrane_test::kEventWaitMs, [this] { return HintVisible(); });
  }
  TForm* form = nullptr;
  TProbeControl* control = nullptr;
  // Stays null in tests that need no events object; TearDown passes it to FreeObject either way.
  TApplicationEvents* events = nullptr;
  TApplicationEvents* older = nullptr;
};

TEST_F(AppEventsTest, TheShowHintEventSeesTheRecordAndMayChangeTheText) {
  THintInfo seen;
  Application->OnShowHint = [&](String& HintStr, bool& CanShow, THintInfo& Info) {
    // Copied because the checks come after the handler has returned. The copy keeps the original
    // hint text, as the handler changes only its separate HintStr argument.
    seen = Info;
    EXPECT_TRUE(CanShow);
    HintStr = u"Changed by the application";
  };
  ASSERT_TRUE(WaitForHint());
  EXPECT_EQ(seen.HintControl, control);
  EXPECT_EQ(seen.HintStr, u"Opens a drawing");
  // The cursor rectangle is the control's client area in its own coordinates.
  EXPECT_EQ(seen.CursorRect, Rect(0, 0, 120, 40));
  EXPECT_EQ(seen.CursorPos, Point(15, 12));
  EXPECT_EQ(Application->HintWindow()->Caption(), u"Changed by the application");
  // On the screen the rectangle covers the control.
  TPoint origin = control->ClientOrigin();
  // Bounds takes a width and a height where Rect takes edges, so the right edge here is origin.x +
  // 120.
  EXPECT_EQ(Application->HintCursorRect(), Bounds(origin.x, origin.y, 120, 40));
}

TEST_F(AppEventsTest, LeavingANarrowedCursorRectangleHidesTheHint) {
  // The handler narrows the rectangle to the left half of the control.
  Application->OnShowHint = [&](String&, bool&, THintInfo& Info) { Info.CursorRect = Rect(0, 0, 60, 40); };
  ASSERT_TRUE(WaitForHint());
  // The narrowed rectangle ends at x = 60: 40 is inside it, while 90 is outside but still within
  // the control's width of 120.
  MouseMove(control->Handle(), 40, 12);
  EXPECT_TRUE(HintVisible()) << "still inside the rectangle";
  MouseMove(control->Handle(), 90, 12);
  // Nothing is pumped by the test in between, so the hint must be gone when MouseMove returns.
  EXPECT_FALSE(HintVisible()) << "outside it, though still over the control";
  // The next hint comes after the pause.
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [this] { return HintVisible(); }));
}

TEST_F(AppEventsTest, AnEventsObjectMayStopTheHint) {
  events = CreateObject<TApplicationEvents>(nullptr);
  int asked = 0;
  events->OnShowHint = [&](String&, bool& CanShow, THintInfo&) {
    ++asked;
    CanShow = false;
  };
  MouseMove(control->Handle(), 15, 12);
  // Waiting for the question first matters: without it, a missing hint could just mean that the
  // pause had not run out. The further 50 exceeds the pause of 20 and gives an unwanted hint time
  // to appear.
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return asked > 0; }));
  PumpFor(50);
  EXPECT_FALSE(HintVisible());
}

TEST_F(AppEventsTest, TurningHintsOffAndOnTakesTheNewHintWindowClass) {
  Application->SetHintWindowClass([](TComponent* Owner) -> THintWindow* { return CreateObject<TOtherHintWindow>(Owner); });
  // Turning hints off drops the current window, and turning them on builds one with the factory
  // just set.
  Application->SetShowHint(false);
  EXPECT_EQ(Application->HintWindow(), nullptr);
  Application->SetShowHint(true);
  ASSERT_NE(Application->HintWindow(), nullptr);
  EXPECT_EQ(Application->HintWindow()->ClassName(), u"TOtherHintWindow");
  TOtherHintWindow::Shown = 0;
  ASSERT_TRUE(WaitForHint());
  EXPECT_EQ(TOtherHintWindow::Shown, 1);
  // TearDown does not reset the factory, so the plain class is put back here for later tests.
  Application->SetHintWindowClass([](TComponent* Owner) -> THintWindow* { return CreateObject<THintWindow>(Owner); });
}

TEST_F(AppEventsTest, EventsObjectsHearTheApplicationNewestFirst) {
  older = CreateObject<TApplicationEvents>(nullptr);
  events = CreateObject<TApplicationEvents>(nullptr);
  std::vector<std::string> order;
  older->OnHint = [&](TObject*) { order.push_back("older hint"); };
  events->OnHint = [&](TObject*) { order.push_back("newer hint"); };
  Application->SetHint(u"first");
  EXPECT_EQ(order, (std::vector<std::string>{"newer hint", "older hint"}));

  // CancelDispatch keeps the older objects out of this one event.
  order.clear();
  events->OnHint = [&](TObject*) {
    order.push_back("newer hint");
    // Called from inside the handler, while the event is still on its way to the older object.
    events->CancelDispatch();
  };
  Application->SetHint(u"second");
  EXPECT_EQ(order, (std::vector<std::string>{"newer hint"}));

  // Exceptions go to the objects' handlers; messages pass their OnMessage.
  std::vector<std::string> caught;
  // The newer object has no OnException handler, which must not keep the exception from reaching
  // the older one.
  older->OnException = [&](TObject*, Exception& E) { caught.push_back(ToUtf8(E.Message())); };
  try {
    throw EConvertError(u"bad number");
  } catch (...) {
    // The call is not handed the exception, so it has to be made inside the catch block, while the
    // exception is still current.
    Application->HandleException(Application);
  }
  EXPECT_EQ(caught, (std::vector<std::string>{"bad number"}));
  int seen = 0;
  events->OnMessage = [&](MSG& m, bool& Handled) {
    if (m.message == WM_USER + 7) {
      ++seen;
      Handled = true;
    }
  };
  // With no window given, the message goes to the thread's own queue and no window procedure
  // receives it. OnMessage is the place to see it.
  PostMessage(nullptr, WM_USER + 7, 0, 0);
  Pump();
  EXPECT_EQ(seen, 1);

  // A freed object hears nothing more.
  FreeObject(events);
  // Keeps TearDown from freeing the same object again.
  events = nullptr;
  order.clear();
  Application->SetHint(u"third");
  EXPECT_EQ(order, (std::vector<std::string>{"older hint"}));
}

TEST_F(AppEventsTest, LosingActivationPostsDeactivateToTheApplicationWindow) {
  events = CreateObject<TApplicationEvents>(nullptr);
  std::vector<std::string> trace;
  HWND app = Application->Handle();
  ASSERT_TRUE(IsWindow(app));
  EXPECT_FALSE(IsWindowVisible(app));
  // This kind of hook sees messages as they are taken from the queue, so a message that was merely
  // sent would leave no trace.
  HHOOK hook = SetWindowsHookEx(
      WH_GETMESSAGE,
      [&](int code, WPARAM w, LPARAM l) -> LRESULT {
        auto* m = reinterpret_cast<MSG*>(l);
        if (m->hwnd == app && m->message == CM_DEACTIVATE) trace.push_back("hook: CM_DEACTIVATE");
        if (m->hwnd == app && m->message == CM_ACTIVATE) trace.push_back("hook: CM_ACTIVATE");
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  events->OnDeactivate = [&](TObject*) { trace.push_back("OnDeactivate"); };
  events->OnActivate = [&](TObject*) { trace.push_back("OnActivate"); };
  // A zero wParam tells the application that it loses activation, a nonzero one that it gains it.
  SendMessage(app, WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(Application->Active());
  EXPECT_TRUE(trace.empty()) << "posted, not sent";
  // Delivers the deactivation before activation is sent, which keeps the two pairs of trace
  // entries in order.
  Pump();
  SendMessage(app, WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(Application->Active());
  Pump();
  // The hook refers to trace and app, so it must be gone before they leave scope.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(trace, (std::vector<std::string>{"hook: CM_DEACTIVATE", "OnDeactivate", "hook: CM_ACTIVATE", "OnActivate"}));
}

TEST_F(AppEventsTest, MinimizeAndRestoreTheMainForm) {
  // The fixture's form comes from CreateObject, not from Application->CreateForm, and so does not
  // count as the main form.
  ASSERT_EQ(Application->MainForm(), nullptr);
  Application->Minimize();  // no main form: nothing to do
  TForm* main = nullptr;
  Application->CreateForm(main);
  main->Show();
  Pump();
  events = CreateObject<TApplicationEvents>(nullptr);
  std::vector<std::string> trace;
  events->OnMinimize = [&](TObject*) { trace.push_back("minimize"); };
  events->OnRestore = [&](TObject*) { trace.push_back("restore"); };
  Application->Minimize();
  Pump();
  EXPECT_EQ(main->WindowState(), wsMinimized);
  EXPECT_TRUE(IsIconic(main->Handle()));
  Application->Minimize();  // already minimized: no second notice
  Application->Restore();
  Pump();
  EXPECT_EQ(main->WindowState(), wsNormal);
  EXPECT_FALSE(IsIconic(main->Handle()));
  EXPECT_EQ(trace, (std::vector<std::string>{"minimize", "restore"}));
  // Freed here because the fixture does not know this form; MainForm must then fall back to null
  // for the tests that follow.
  FreeObject(main);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
