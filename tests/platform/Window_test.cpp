// Windows, messages, timers, hooks, capture and focus of the platform layer.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>

#include <QIcon>
#include <QWidget>
#include <QWindow>

#include "platform/Cursors.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/TopmostWindows.h"
#include "platform/Window.h"
#include "platform/internal/MessageQueue.h"
#include "platform/internal/WindowQt.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

// Shared by every window whose procedure is TestProc. A message is entered before any handler
// runs, so it shows up here even when the handler answers it, throws or destroys the window.
MessageLog gLog;
// Per-window answers; a handler that returns nothing leaves the message to
// the default handling.
std::map<HWND, std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>> gHandlers;

// A message goes to the log, then to the handler of its window, and reaches DefWindowProc only
// when there is no handler or it answers nothing. The map is searched anew for each message, so a
// test can exchange a handler while the window lives; an empty function, as from assigning
// nullptr, counts as no handler.
LRESULT TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  gLog.Add(h, m, w, l);
  if (auto it = gHandlers.find(h); it != gHandlers.end() && it->second)
    if (auto r = it->second(h, m, w, l)) return *r;
  return DefWindowProc(h, m, w, l);
}

// Registers the two classes once per process, because a class name is taken only once. They share
// one procedure and differ in CS_DBLCLKS, which decides whether a second quick press arrives as a
// double click. A failed ASSERT returns only from this function, not from the set-up that called
// it.
void RegisterTestClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.lpfnWndProc = MakeWindowProc(TestProc);
  wc.lpszClassName = u"TestWnd";
  ASSERT_TRUE(RegisterClass(wc));
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = u"TestWndDbl";
  ASSERT_TRUE(RegisterClass(wc));
}

// Gives each test an empty log, no handlers and a list of windows to clean up. The log and the
// handlers are globals, so only this set-up and tear-down keep one test's entries from the next.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::InitializeApplication();
    RegisterTestClasses();
    gLog.Clear();
    gHandlers.clear();
  }
  void TearDown() override {
    // Destroying a parent takes its children along, and some tests destroy windows themselves, so
    // each handle is checked first. The handlers are still in place here while the test's own
    // locals are gone: a handler must not touch captured locals on messages that destruction
    // sends.
    for (HWND h : created)
      if (IsWindow(h)) DestroyWindow(h);
    ReleaseCapture();
    Pump();
    gHandlers.clear();
  }
  // The window is always made visible. Width and height come back as the client size even with a
  // caption: the creation test reads 200 by 150 from a default window.
  HWND Top(int w = 200, int h = 150, const char16_t* cls = u"TestWnd", DWORD style = WS_OVERLAPPEDWINDOW) {
    HWND hw = CreateWindowEx(0, cls, u"top", style | WS_VISIBLE, 10, 10, w, h, nullptr, nullptr, nullptr, nullptr);
    created.push_back(hw);
    return hw;
  }
  HWND Child(HWND parent, int x, int y, int w, int h, const char16_t* cls = u"TestWnd") {
    HWND hw = CreateWindowEx(0, cls, u"child", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr, nullptr, nullptr);
    created.push_back(hw);
    return hw;
  }
  std::vector<HWND> created;
};

const std::vector<UINT> kMouse = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                  WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSELEAVE, WM_CAPTURECHANGED};

// Checks the order of the creation messages, then the refusals: a procedure that answers -1 to
// WM_CREATE, a name registered twice, an unknown class and a child without a parent. A refused
// creation gives a null handle.
TEST_F(WindowTest, CreationSendsCreateAndAnswerMinusOneRefusesTheWindow) {
  HWND h = Top();
  ASSERT_NE(h, nullptr);
  auto order = gLog.Only({WM_NCCREATE, WM_CREATE}, h);
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  EXPECT_EQ(GetWindowText(h), u"top");
  RECT rc;
  ASSERT_TRUE(GetClientRect(h, &rc));
  EXPECT_EQ(rc, Rect(0, 0, 200, 150));

  // A procedure may refuse in WM_CREATE; nothing is left behind.
  WNDCLASS wc;
  wc.lpszClassName = u"Refuses";
  wc.lpfnWndProc = MakeWindowProc([](HWND h2, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_CREATE ? -1 : DefWindowProc(h2, m, w, l);
  });
  ASSERT_TRUE(RegisterClass(wc));
  EXPECT_FALSE(RegisterClass(wc)) << "a class name is registered once";
  EXPECT_EQ(CreateWindowEx(0, u"Refuses", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(CreateWindowEx(0, u"TestWnd", u"", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr)
      << "a child needs a parent";
  // Windows without an icon of their own show the program's, not the
  // toolkit's default.
  EXPECT_FALSE(W(h)->windowIcon().isNull());
  EXPECT_EQ(W(h)->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

TEST_F(WindowTest, SendCallsAtOncePostWaitsForTheLoop) {
  HWND h = Top();
  // The sum travels back to the sender: 2 + 3 returns as 5, so SendMessage must have run the
  // procedure before it returned.
  gHandlers[h] = [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) return static_cast<LRESULT>(w + l);
    return std::nullopt;
  };
  gLog.Clear();
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 2, 3), 5);
  EXPECT_TRUE(PostMessage(h, WM_USER + 2, 7, 8));
  EXPECT_EQ(gLog.Count(WM_USER + 2), 0) << "posted messages wait for the loop";
  Pump();
  ASSERT_EQ(gLog.Count(WM_USER + 2), 1);
  EXPECT_EQ(gLog.Last(WM_USER + 2)->w, 7u);
  EXPECT_EQ(gLog.Last(WM_USER + 2)->l, 8);
}

TEST_F(WindowTest, MessagesToADestroyedWindowDoNothing) {
  HWND parent = Top();
  HWND child = Child(parent, 0, 0, 50, 50);
  // Posted while the window is alive and not pumped before the destruction; the empty log at the
  // end shows that it was dropped with its window.
  ASSERT_TRUE(PostMessage(parent, WM_USER + 5, 0, 0));
  gLog.Clear();
  ASSERT_TRUE(DestroyWindow(parent));
  // Destroy notices: parent before child, the final notice child first.
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto& e : gLog.entries)
    if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY) seen.push_back({e.hwnd, e.msg});
  EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{
                      {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}}));
  // WM_DESTROY is sent: the hooks on sent messages see it, parent first,
  // while the windows are still there.
  HWND other = Top();
  HWND otherChild = Child(other, 0, 0, 50, 50);
  std::vector<std::pair<HWND, bool>> hooked;
  HHOOK hook = nullptr;
  // The handle is captured by reference because it is known only after the call returns, while the
  // procedure needs it to pass the message on. Each entry also notes whether the child still
  // belongs to its parent, which shows that neither window has been taken apart when WM_DESTROY
  // arrives.
  hook = SetWindowsHookEx(WH_CALLWNDPROC, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* c = reinterpret_cast<CWPSTRUCT*>(l);
    if (c->message == WM_DESTROY) hooked.push_back({c->hwnd, IsChild(other, otherChild)});
    return CallNextHookEx(hook, code, w, l);
  }, nullptr, 0);
  DestroyWindow(other);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(hooked, (std::vector<std::pair<HWND, bool>>{{other, true}, {otherChild, true}}));
  gLog.Clear();
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  // A handle that no longer names a window is refused quietly: sending answers 0, while posting,
  // destroying again and setting a timer answer false.
  EXPECT_EQ(SendMessage(parent, WM_USER + 1, 0, 0), 0);
  EXPECT_EQ(SendMessage(child, WM_USER + 1, 0, 0), 0);
  EXPECT_FALSE(PostMessage(child, WM_USER + 1, 0, 0));
  EXPECT_FALSE(DestroyWindow(parent));
  EXPECT_FALSE(SetTimer(child, 1, 10));
  Pump();
  EXPECT_TRUE(gLog.entries.empty()) << "the message posted before destruction is dropped";
}

TEST_F(WindowTest, AWindowMayDestroyItselfInItsOwnMouseHandler) {
  HWND h = Top();
  // The procedure returns normally after its own window is gone, so whatever delivered the press
  // must not rely on the window once the handler has run.
  gHandlers[h] = [](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) {
      DestroyWindow(self);
      return 0;
    }
    return std::nullopt;
  };
  MouseDown(h, 5, 5);
  EXPECT_FALSE(IsWindow(h));
  MouseUp(h, 5, 5);  // the widget may still exist until the loop runs: nothing happens
  Pump();
  EXPECT_EQ(W(h), nullptr);
}

// Registered names get numbers from 0xC000 to 0xFFFF, well above the WM_USER messages used here.
// The same name gives the same number whatever its case, and an empty name gives 0 as a sign of
// failure.
TEST_F(WindowTest, RegisteredMessagesAreNumberedByName) {
  UINT a = RegisterWindowMessage(u"KestraneTestA");
  UINT b = RegisterWindowMessage(u"KestraneTestB");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessage(u"kestranetesta"), a) << "names compare without case";
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST_F(WindowTest, SubclassingChainsToTheOldProcedure) {
  HWND h = Top();
  std::vector<int> calls;
  // Static, so the lambda can read it without a capture; it gets its value from the
  // SetWindowLongPtr call below, which returns the procedure it replaces.
  static WNDPROC oldProc;
  WNDPROC mine = MakeWindowProc([&calls](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 9) calls.push_back(1);
    return CallWindowProc(oldProc, hw, m, w, l);
  });
  oldProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mine)));
  ASSERT_NE(oldProc, nullptr);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(mine));
  gLog.Clear();
  SendMessage(h, WM_USER + 9, 0, 0);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(gLog.Count(WM_USER + 9), 1) << "the old procedure still sees the message";
  // Restoring and freeing: a freed procedure is never called again.
  SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc));
  // The window has its old procedure back before this one is freed, so it does not point at a
  // freed one. A call through the freed value answers 0 and leaves the count at 1.
  FreeWindowProc(mine);
  EXPECT_EQ(CallWindowProc(mine, h, WM_USER + 9, 0, 0), 0);
  EXPECT_EQ(calls.size(), 1u);
}

// The hit test is asked anew for press and release, but the cursor question comes only with the
// press. The wParam of a button message describes the buttons after the event, so MK_LBUTTON is
// set in the down message and missing from the up message.
TEST_F(WindowTest, ClickGivesHitTestCursorDownUpInOrder) {
  HWND h = Top();
  gLog.Clear();
  Click(h, 20, 30);
  auto order = gLog.Only({WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP}, h);
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_NCHITTEST, WM_LBUTTONUP}));
  auto* down = gLog.Last(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(GET_X_LPARAM(down->l), 20);
  EXPECT_EQ(GET_Y_LPARAM(down->l), 30);
  EXPECT_EQ(down->w & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(gLog.Last(WM_LBUTTONUP)->w & MK_LBUTTON, 0u);
}

// The input is the same for both classes and only the third message differs. Without CS_DBLCLKS
// the second press is an ordinary WM_LBUTTONDOWN.
TEST_F(WindowTest, DoubleClickNeedsTheClassStyle) {
  struct Case {
    const char16_t* cls;
    std::vector<UINT> expected;
  } cases[] = {
      {u"TestWndDbl", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {u"TestWnd", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  for (auto& c : cases) {
    HWND h = Top(100, 100, c.cls);
    gLog.Clear();
    DoubleClick(h, 5, 5);
    EXPECT_EQ(gLog.Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}, h), c.expected);
  }
}

// Child a takes the capture on the press and gives it up on the release. In between, events on b
// must reach a, in a's coordinates: b starts at column 150, so its point 20,5 becomes 170,5.
// WM_CAPTURECHANGED comes last because the handler releases the capture while it handles the
// button-up.
TEST_F(WindowTest, DragWithCaptureKeepsMessagesOnTheCapturingWindow) {
  HWND top = Top(300, 200);
  HWND a = Child(top, 0, 0, 100, 100);
  HWND b = Child(top, 150, 0, 100, 100);
  gHandlers[a] = [](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) SetCapture(self);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return std::nullopt;
  };
  gLog.Clear();
  MouseDown(a, 10, 10);
  EXPECT_EQ(GetCapture(), a);
  MouseMove(b, 20, 5);  // the cursor is over b now, 150 pixels right of a
  MouseUp(b, 20, 5);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(gLog.Only(kMouse, a),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_CAPTURECHANGED}));
  EXPECT_TRUE(gLog.Only(kMouse, b).empty()) << "b sees nothing while a holds the capture";
  auto* move = gLog.Last(WM_MOUSEMOVE, a);
  EXPECT_EQ(GET_X_LPARAM(move->l), 170) << "coordinates are relative to the capturing window";
  EXPECT_EQ(GET_Y_LPARAM(move->l), 5);
  EXPECT_EQ(gLog.Count(WM_NCHITTEST, b), 0) << "no hit tests while captured";
}

// Takes a hover request through its life: no message without asking, one after the pointer rests,
// none once it is cancelled. The log is not cleared in between, so the final count of 1 is still
// the first hover.
TEST_F(WindowTest, HoverComesOnlyWhenAskedAndOnlyOnce) {
  HWND w = Top();
  Pump();
  MouseMove(w, 20, 20);
  Pump();
  PumpFor(120);
  EXPECT_EQ(gLog.Count(WM_MOUSEHOVER, w), 0) << "not asked";

  TRACKMOUSEEVENT bad;
  // The structure states its own size, and a wrong one is refused. The requests below leave the
  // field at its default.
  bad.cbSize = 3;
  EXPECT_FALSE(TrackMouseEvent(&bad));
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_HOVER | TME_LEAVE;
  t.hwndTrack = w;
  t.dwHoverTime = 30;
  ASSERT_TRUE(TrackMouseEvent(&t));
  // A query overwrites the structure with the pending request, so dwFlags has to be set to
  // TME_QUERY again before the next one.
  TRACKMOUSEEVENT q;
  q.dwFlags = TME_QUERY;
  ASSERT_TRUE(TrackMouseEvent(&q));
  EXPECT_EQ(q.hwndTrack, w);
  EXPECT_EQ(q.dwFlags, TME_HOVER | TME_LEAVE);
  EXPECT_EQ(q.dwHoverTime, 30u);
  MouseMove(w, 21, 21);  // within the hover rectangle: the rest goes on
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return gLog.Count(WM_MOUSEHOVER, w) > 0; }));
  // Four times the hover time of 30 ms, long enough for a second hover to turn up if the request
  // had stayed active.
  PumpFor(120);
  EXPECT_EQ(gLog.Count(WM_MOUSEHOVER, w), 1) << "a request gives one hover";
  q.dwFlags = TME_QUERY;
  ASSERT_TRUE(TrackMouseEvent(&q));
  EXPECT_EQ(q.dwFlags, TME_LEAVE) << "the hover request ended with its message";

  // Cancelled before the rest is over: nothing comes.
  t.dwFlags = TME_HOVER;
  ASSERT_TRUE(TrackMouseEvent(&t));
  t.dwFlags = TME_HOVER | TME_CANCEL;
  ASSERT_TRUE(TrackMouseEvent(&t));
  PumpFor(120);
  EXPECT_EQ(gLog.Count(WM_MOUSEHOVER, w), 1);
}

TEST_F(WindowTest, LeaveTrackingOfAWindowNotUnderTheCursorAnswersAtOnce) {
  HWND a = Top();
  HWND b = Top();
  MoveWindow(b, 400, 300, 100, 80, TRUE);
  Pump();
  MouseMove(a, 10, 10);
  Pump();
  gLog.Clear();
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = b;
  ASSERT_TRUE(TrackMouseEvent(&t));
  Pump();
  EXPECT_EQ(gLog.Count(WM_MOUSELEAVE, b), 1);
  t.hwndTrack = reinterpret_cast<HWND>(0x7fff1234);
  EXPECT_FALSE(TrackMouseEvent(&t)) << "no such window";
}

// The old window hears that the pointer left before the new one hears its first move, so a program
// can undo the highlight of one before it sets the other's. The last leave comes although no
// window takes over.
TEST_F(WindowTest, MovingBetweenWindowsLeavesTheOldOneFirst) {
  HWND top = Top(300, 200);
  HWND a = Child(top, 0, 0, 100, 100);
  HWND b = Child(top, 150, 0, 100, 100);
  gLog.Clear();
  MouseMove(a, 10, 10);
  MouseMove(b, 10, 10);
  MouseLeave(b);
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto& e : gLog.entries)
    if (e.msg == WM_MOUSEMOVE || e.msg == WM_MOUSELEAVE) seen.push_back({e.hwnd, e.msg});
  EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{
                      {a, WM_MOUSEMOVE}, {a, WM_MOUSELEAVE}, {b, WM_MOUSEMOVE}, {b, WM_MOUSELEAVE}}));
}

TEST_F(WindowTest, TimersTickUntilKilledOrTheWindowGoes) {
  HWND h = Top();
  gLog.Clear();
  // With a window, SetTimer returns the id it was given, and that id is the wParam of each tick. A
  // second KillTimer for the same id fails because the timer no longer exists.
  ASSERT_EQ(SetTimer(h, 7, 15), 7u);
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return gLog.Count(WM_TIMER, h) >= 3; }));
  EXPECT_EQ(gLog.Last(WM_TIMER, h)->w, 7u);
  EXPECT_TRUE(KillTimer(h, 7));
  EXPECT_FALSE(KillTimer(h, 7));
  gLog.Clear();
  PumpFor(80);
  EXPECT_EQ(gLog.Count(WM_TIMER), 0);

  // A tick already waiting in the queue goes with its timer.
  ASSERT_EQ(SetTimer(h, 8, 10), 8u);
  MSG waiting{};
  // PM_NOREMOVE leaves the tick in the queue, so one is really waiting at the moment of KillTimer.
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return PeekMessage(&waiting, h, WM_TIMER, WM_TIMER, PM_NOREMOVE) != 0; }));
  EXPECT_EQ(waiting.wParam, 8u);
  EXPECT_TRUE(KillTimer(h, 8));
  EXPECT_FALSE(PeekMessage(&waiting, h, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD)) << "no tick after KillTimer";
  gLog.Clear();
  PumpFor(60);
  EXPECT_EQ(gLog.Count(WM_TIMER), 0);

  // A timer without a window calls its procedure with the id it was given.
  int ticks = 0;
  UINT_PTR seenId = 0;
  // Without a window the id 0 is replaced by a generated one, which SetTimer returns and the
  // procedure gets with each tick.
  UINT_PTR id = SetTimer(nullptr, 0, 10, [&](HWND, UINT m, UINT_PTR tid, DWORD) {
    EXPECT_EQ(m, WM_TIMER);
    seenId = tid;
    ++ticks;
  });
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return ticks >= 2; }));
  EXPECT_EQ(seenId, id);
  // The procedure writes to locals of this test, so the timer has to end before they do.
  KillTimer(nullptr, id);

  // Destroying the window ends its timers.
  SetTimer(h, 1, 10);
  DestroyWindow(h);
  gLog.Clear();
  PumpFor(60);
  EXPECT_EQ(gLog.Count(WM_TIMER), 0);
}

// Installs four kinds of hook, with two for WH_CALLWNDPROC, and lets all of them write into one
// trace that shows who was called and in what order. Each procedure captures its own handle by
// reference, since the handle exists only once SetWindowsHookEx has returned, and gives it to
// CallNextHookEx.
TEST_F(WindowTest, HooksSeeWhatTheyAskedForNewestFirst) {
  HWND h = Top();
  std::vector<std::string> trace;
  HHOOK mouse = nullptr, key = nullptr, getmsg = nullptr, callwnd = nullptr, second = nullptr;
  bool dropMouse = false;
  mouse = SetWindowsHookEx(WH_MOUSE, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(l);
    if (w == WM_LBUTTONDOWN) trace.push_back("mouse-down@" + std::to_string(mh->hwnd == h));
    if (dropMouse && w == WM_LBUTTONDOWN) return 1;
    return CallNextHookEx(mouse, code, w, l);
  }, nullptr, GetCurrentThreadId());
  key = SetWindowsHookEx(WH_KEYBOARD, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    // Bit 31 of lParam is the transition bit: set for a release, clear for a press.
    trace.push_back(std::string((l >> 31) & 1 ? "key-up " : "key-down ") + std::to_string(w));
    return CallNextHookEx(key, code, w, l);
  }, nullptr, 0);
  getmsg = SetWindowsHookEx(WH_GETMESSAGE, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* m = reinterpret_cast<MSG*>(l);
    if (m->message == WM_USER + 3) {
      trace.push_back("get");
      m->wParam = 42;  // a hook may change the message
    }
    return CallNextHookEx(getmsg, code, w, l);
  }, nullptr, 0);
  callwnd = SetWindowsHookEx(WH_CALLWNDPROC, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* c = reinterpret_cast<CWPSTRUCT*>(l);
    if (c->message == WM_USER + 4) trace.push_back("call-first");
    return CallNextHookEx(callwnd, code, w, l);
  }, nullptr, 0);
  second = SetWindowsHookEx(WH_CALLWNDPROC, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* c = reinterpret_cast<CWPSTRUCT*>(l);
    if (c->message == WM_USER + 4) trace.push_back("call-newest");
    return CallNextHookEx(second, code, w, l);
  }, nullptr, 0);

  gLog.Clear();
  MouseDown(h, 3, 3);
  MouseUp(h, 3, 3);
  KeyPress(h, Qt::Key_A, "a");
  PostMessage(h, WM_USER + 3, 1, 0);
  Pump();
  SendMessage(h, WM_USER + 4, 0, 0);
  // The hook named second was installed last, so it stands first in the chain and reaches the
  // older one through CallNextHookEx.
  EXPECT_EQ(trace, (std::vector<std::string>{"mouse-down@1", "key-down 65", "key-up 65", "get", "call-newest",
                                             "call-first"}));
  EXPECT_EQ(gLog.Last(WM_USER + 3)->w, 42u);

  // A mouse hook that answers non-zero swallows the message.
  dropMouse = true;
  gLog.Clear();
  MouseDown(h, 3, 3);
  EXPECT_EQ(gLog.Count(WM_LBUTTONDOWN), 0);
  MouseUp(h, 3, 3);

  // Unhooked procedures hear nothing more.
  for (HHOOK x : {mouse, key, getmsg, callwnd, second}) EXPECT_TRUE(UnhookWindowsHookEx(x));
  EXPECT_FALSE(UnhookWindowsHookEx(mouse));
  trace.clear();
  Click(h, 3, 3);
  SendMessage(h, WM_USER + 4, 0, 0);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(SetWindowsHookEx(99, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0), nullptr);

  // A message filter hook hears what a modal loop hands it, with the loop's code.
  int filterCode = -1;
  // This hook stops key-down messages by answering non-zero and lets others pass. CallMsgFilter
  // returns whether a hook stopped the message, and gives false again once the hook is removed.
  HHOOK filter = SetWindowsHookEx(WH_MSGFILTER, [&](int code, WPARAM, LPARAM l) -> LRESULT {
    filterCode = code;
    return reinterpret_cast<MSG*>(l)->message == WM_KEYDOWN;
  }, nullptr, 0);
  MSG keyMsg{h, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  MSG other{h, WM_USER, 0, 0, 0, {}};
  EXPECT_TRUE(CallMsgFilter(&keyMsg, MSGF_MENU));
  EXPECT_EQ(filterCode, MSGF_MENU);
  EXPECT_FALSE(CallMsgFilter(&other, MSGF_DIALOGBOX));
  UnhookWindowsHookEx(filter);
  EXPECT_FALSE(CallMsgFilter(&keyMsg, MSGF_MENU));
}

// Ctrl+N and Ctrl's key-up come in together while a loop reads the queue
// (a busy program): taken from the queue, the N still finds Ctrl down, as a
// shortcut reads it; the key-up taken after it finds Ctrl up again. A mouse
// message keeps the state of its own event the same way.
TEST_F(WindowTest, AQueuedKeyOrClickFindsTheModifiersAsAtItsOwnEvent) {
  HWND h = Top();
  SetFocus(h);
  // For a key-up the first part is the virtual key, for the other messages the message number, so
  // the releases can be told apart. The second part is the state of Ctrl as the handler finds it.
  std::vector<std::pair<UINT, bool>> ctrlSeen;
  gHandlers[h] = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if ((m == WM_KEYDOWN && w == 'N') || m == WM_KEYUP || m == WM_LBUTTONDOWN)
      ctrlSeen.push_back({m == WM_KEYUP ? static_cast<UINT>(w) : m, GetKeyState(VK_CONTROL) < 0});
    return std::nullopt;
  };
  {
    // While the scope lives, the events sent below wait in the queue instead of reaching the
    // window.
    platform::internal::QueueScope loop;
    KeyEvent(h, true, Qt::Key_Control, {}, Qt::ControlModifier);
    // Ctrl+N produces the control character 14, N being the 14th letter, and not the text n.
    KeyEvent(h, true, Qt::Key_N, QString(QChar(14)), Qt::ControlModifier);
    KeyEvent(h, false, Qt::Key_Control, {}, Qt::NoModifier);
    KeyEvent(h, false, Qt::Key_N, "n", Qt::NoModifier);
    KeyEvent(h, true, Qt::Key_Control, {}, Qt::ControlModifier);
    QWidget* w = W(h);
    ASSERT_NE(w, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), w->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(w, &press);
    KeyEvent(h, false, Qt::Key_Control, {}, Qt::NoModifier);
  }
  // Every event is in but none has been dispatched: read outside a message, the key state is that
  // of the last event.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "the newest event found Ctrl up";
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&m);
  // Ctrl goes down, N is pressed with it (true), then Ctrl and N are released (both false); Ctrl
  // goes down again, the click comes (true) and Ctrl goes up (false). The presses of Ctrl itself
  // are not recorded.
  const std::vector<std::pair<UINT, bool>> expected{
      {WM_KEYDOWN, true}, {VK_CONTROL, false}, {'N', false}, {WM_LBUTTONDOWN, true}, {VK_CONTROL, false}};
  EXPECT_EQ(ctrlSeen, expected);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), W(h)->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(W(h), &release);
}

// A busy program: "35" is typed into a field while a loop reads the queue,
// and in the same batch of events the focus or the activation moves on, or
// (the loop over) a click lands before the messages left waiting are
// drained. The field hears the keys before it loses the focus (where it
// applies what was typed), and each message comes exactly once. A field
// that throws on the "3" still hears the "5" and the change, and the
// exception reaches whoever handled the event ("caught").
TEST_F(WindowTest, InputQueuedBeforeAFocusOrActivationChangeIsDeliveredFirst) {
  // One row for each way in which a focus change, an activation or a click can arrive behind two
  // queued keys. The expected text is the trace the handlers write, one word for each message they
  // note, in order of arrival.
  struct Case {
    const char* name;
    // What happens after the keys; `inScope` tells whether the loop still
    // reads the queue meanwhile.
    std::function<void(HWND top, HWND field, HWND other, HWND otherTop)> then;
    bool inScope;
    bool throwsOn3;
    std::string expected;
  };
  auto focusTo = [](HWND, HWND, HWND other, HWND) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(W(other), &in);
  };
  auto focusOut = [](HWND, HWND field, HWND, HWND) {
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(W(field), &out);
  };
  auto click = [](HWND, HWND, HWND other, HWND) { MouseDown(other, 5, 5); };
  // The click rows hold no kill(field): a click alone does not take the focus from the field, yet
  // it must not overtake the keys.
  const std::vector<Case> cases{
      {"the activation moves to another window",
       [](HWND, HWND, HWND, HWND otherTop) { QApplication::setActiveWindow(W(otherTop)); }, true, false,
       "3 5 inactive(top) kill(field)"},
      {"the focus moves to another field of the window", focusTo, true, false, "3 5 kill(field)"},
      {"the field's window loses the focus", focusOut, true, false, "3 5 kill(field)"},
      {"a click comes before the drain after the loop", click, false, false, "3 5 click(other)"},
      {"the focus moves on after the loop, before the drain", focusTo, false, false, "3 5 kill(field)"},
      {"the window loses the focus after the loop, before the drain", focusOut, false, false, "3 5 kill(field)"},
      {"a handler throws as the focus moves on", focusTo, true, true, "3 5 kill(field) caught"},
      {"a handler throws as the window loses the focus", focusOut, true, true, "3 5 kill(field) caught"},
      {"a handler throws as the focus moves on after the loop", focusTo, false, true, "3 5 kill(field) caught"},
      {"a handler throws as a click comes before the drain", click, false, true, "3 5 click(other) caught"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND top = Top();
    HWND field = Child(top, 0, 0, 80, 30);
    HWND other = Child(top, 0, 40, 80, 30);
    HWND otherTop = Top(120, 80);
    Pump();
    QApplication::setActiveWindow(W(top));
    SetFocus(field);
    Pump();
    ASSERT_EQ(GetActiveWindow(), top);
    ASSERT_EQ(GetFocus(), field);
    std::string seen;
    auto name = [&](HWND h) { return h == field ? "field" : h == other ? "other" : h == top ? "top" : "?"; };
    // Notes the message before it may throw, so the 3 stands in the trace even when the field
    // refuses it. Otherwise it returns nothing and leaves the default handling in force.
    auto note = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      std::string what;
      if (m == WM_CHAR) what = std::string(1, static_cast<char>(w));
      else if (m == WM_KILLFOCUS) what = std::string("kill(") + name(h) + ")";
      else if (m == WM_ACTIVATE && LOWORD(w) == WA_INACTIVE) what = std::string("inactive(") + name(h) + ")";
      else if (m == WM_LBUTTONDOWN) what = std::string("click(") + name(h) + ")";
      if (!what.empty()) seen += (seen.empty() ? "" : " ") + what;
      if (c.throwsOn3 && m == WM_CHAR && w == '3') throw std::runtime_error("the field refused the 3");
      return std::nullopt;
    };
    // An exception from a handler must come out of the call that handed in the event. The word
    // caught is added at that point, so its place at the end shows that the 5 and the change were
    // delivered before the exception was passed on.
    auto change = [&] {
      try {
        c.then(top, field, other, otherTop);
      } catch (const std::runtime_error&) {
        seen += " caught";
      }
    };
    gHandlers[top] = note;
    gHandlers[field] = note;
    gHandlers[other] = note;
    {
      // The keys go in while the scope is open. Rows with inScope act before it closes, the others
      // after it but still ahead of the drain below.
      platform::internal::QueueScope loop;
      KeyPress(field, Qt::Key_3, "3");
      KeyPress(field, Qt::Key_5, "5");
      if (c.inScope) change();
    }
    if (!c.inScope) change();
    MSG m;
    // Delivers what is still queued. Keys that were already delivered early must not come again
    // here, or the trace would show them twice.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    Pump();
    EXPECT_EQ(seen, c.expected);
    // The handlers capture locals of this round by reference, so they go before the windows are
    // destroyed and the round ends.
    gHandlers.clear();
    MouseUp(other, 5, 5);
    for (HWND h : {otherTop, top})
      if (IsWindow(h)) DestroyWindow(h);
    Pump();
  }
}

// Shift is held around an A, so the trace has two key-downs, one WM_CHAR and two key-ups. WM_CHAR
// follows the A's key-down and carries the character; Shift produces none. GetKeyState is negative
// while a key is down, because its top bit is set.
TEST_F(WindowTest, KeysGiveDownCharUpAndKeyState) {
  HWND h = Top();
  SetFocus(h);
  gLog.Clear();
  KeyEvent(h, true, Qt::Key_Shift, {}, Qt::ShiftModifier);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  KeyEvent(h, true, Qt::Key_A, "A", Qt::ShiftModifier);
  KeyEvent(h, false, Qt::Key_A, "A", Qt::ShiftModifier);
  KeyEvent(h, false, Qt::Key_Shift, {}, Qt::NoModifier);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  auto order = gLog.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}, h);
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}));
  std::vector<WPARAM> keys;
  for (auto& e : gLog.entries)
    if (e.msg == WM_KEYDOWN || e.msg == WM_CHAR || e.msg == WM_KEYUP) keys.push_back(e.w);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_SHIFT, 'A', u'A', 'A', VK_SHIFT}));
  EXPECT_TRUE(gLog.Last(WM_KEYUP)->l & (LPARAM(1) << 31)) << "a release has the transition bit";

  gLog.Clear();
  KeyPress(h, Qt::Key_F4, {}, Qt::AltModifier);
  EXPECT_EQ(gLog.Count(WM_SYSKEYDOWN, h), 1) << "keys with Alt are system keys";
  Pump();
  // The default handling turns Alt+F4 into WM_CLOSE, and as no handler answers that, its default
  // destroys the window.
  EXPECT_EQ(gLog.Count(WM_CLOSE, h), 1) << "Alt+F4 asks the window to close";
  EXPECT_FALSE(IsWindow(h));
}

// Each focus message names the other side: WM_KILLFOCUS the window that gains the focus,
// WM_SETFOCUS the one that lost it. SetFocus itself returns the previous holder, and destroying
// the holder leaves no window with the focus.
TEST_F(WindowTest, FocusMovesWithKillThenSet) {
  HWND top = Top();
  HWND a = Child(top, 0, 0, 50, 50);
  HWND b = Child(top, 60, 0, 50, 50);
  SetFocus(a);
  gLog.Clear();
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  ASSERT_EQ(gLog.Only({WM_KILLFOCUS, WM_SETFOCUS}), (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
  EXPECT_EQ(gLog.Last(WM_KILLFOCUS)->hwnd, a);
  EXPECT_EQ(reinterpret_cast<HWND>(gLog.Last(WM_KILLFOCUS)->w), b);
  EXPECT_EQ(gLog.Last(WM_SETFOCUS)->hwnd, b);
  EXPECT_EQ(reinterpret_cast<HWND>(gLog.Last(WM_SETFOCUS)->w), a);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTest, FramelessWindowAnswersHitTestsWithSystemMoveAndSize) {
  HWND h = Top(200, 100, u"TestWnd", WS_POPUP);
  // Hit tests bring screen coordinates, so the point is turned into client ones first. In this
  // window of 200 by 100 the top 20 rows count as caption, the corner beyond 190,90 as a sizing
  // corner and the rest as client area.
  gHandlers[h] = [](HWND self, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_NCHITTEST) return std::nullopt;
    POINT p = Point(GET_X_LPARAM(l), GET_Y_LPARAM(l));
    ScreenToClient(self, &p);
    if (p.y < 20) return HTCAPTION;
    if (p.x > 190 && p.y > 90) return HTBOTTOMRIGHT;
    return HTCLIENT;
  };
  // Taking the request also clears it, so a leftover from earlier cannot be read as the answer to
  // the first click.
  platform::internal::TakeLastSystemDragRequest();
  // A press at 50,5 must start a system move and one at 195,95 a system resize, both with a
  // non-client message. The press at 50,50 is plain client input and starts nothing, which shows
  // as hit 0 and a null window.
  struct Case {
    int x, y;
    UINT msg;
    LRESULT hit;
  } cases[] = {{50, 5, WM_NCLBUTTONDOWN, HTCAPTION}, {195, 95, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT}, {50, 50, WM_LBUTTONDOWN, 0}};
  for (auto& c : cases) {
    gLog.Clear();
    Click(h, c.x, c.y);
    EXPECT_EQ(gLog.Count(c.msg, h), 1) << c.x << "," << c.y;
    auto drag = platform::internal::TakeLastSystemDragRequest();
    EXPECT_EQ(drag.hit, c.hit);
    EXPECT_EQ(drag.hwnd, c.hit ? h : nullptr);
  }
  // A double click on the caption maximizes, another one restores.
  DoubleClick(h, 50, 5);
  EXPECT_TRUE(IsZoomed(h));
  DoubleClick(h, 50, 5);
  EXPECT_FALSE(IsZoomed(h));
}

// Follows a part of a window from invalid to painted: the invalidated rectangle, the update
// rectangle and the rcPaint of BeginPaint must agree. UpdateWindow paints at once when something
// is invalid and does nothing otherwise, hence the unchanged count at the end.
TEST_F(WindowTest, InvalidateThenUpdatePaintsTheInvalidPart) {
  HWND h = Top(100, 80);
  Pump();
  RECT painted{};
  gHandlers[h] = [&painted](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    BeginPaint(self, &ps);
    painted = ps.rcPaint;
    EndPaint(self, &ps);
    return 0;
  };
  gLog.Clear();
  RECT r = Rect(10, 20, 30, 40);
  InvalidateRect(h, &r, false);
  RECT upd;
  EXPECT_TRUE(GetUpdateRect(h, &upd, false));
  EXPECT_EQ(upd, r);
  UpdateWindow(h);
  EXPECT_EQ(gLog.Count(WM_PAINT, h), 1);
  EXPECT_EQ(painted, r);
  EXPECT_FALSE(GetUpdateRect(h, &upd, false)) << "BeginPaint validates";
  UpdateWindow(h);
  EXPECT_EQ(gLog.Count(WM_PAINT, h), 1) << "nothing left to paint";
}

TEST_F(WindowTest, WhatWmPaintDrawsIsWhatTheWindowShows) {
  HWND h = Top(60, 40);
  // WM_ERASEBKGND brings the device context in wParam, and the answer 1 says that the background
  // is done. It paints blue and WM_PAINT a red square over it, so the colour of a pixel tells
  // which step reached it.
  gHandlers[h] = [](HWND self, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_ERASEBKGND) {
      RECT rc;
      GetClientRect(self, &rc);
      HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
      FillRect(reinterpret_cast<HDC>(w), &rc, b);
      DeleteObject(b);
      return 1;
    }
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(self, &ps);
    RECT r = Rect(10, 10, 20, 20);
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(self, &ps);
    return 0;
  };
  InvalidateRect(h, nullptr, true);
  EXPECT_EQ(PixelAt(h, 15, 15), 0xFF0000u);
  EXPECT_EQ(PixelAt(h, 20, 15), 0x0000FFu) << "the rectangle leaves out its right edge";
  EXPECT_EQ(PixelAt(h, 2, 2), 0x0000FFu) << "the background was erased";
  // A paint limited to a part keeps the rest of the backing image.
  gHandlers[h] = [](HWND self, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(self, &ps);
    // The fill covers the whole window, so only clipping can keep it out of pixel 15,15. The part
    // was invalidated without erasing, and what was drawn before must survive outside its 5 by 5
    // pixels.
    RECT all = Rect(0, 0, 60, 40);
    HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, b);  // clipped to the update region
    DeleteObject(b);
    EndPaint(self, &ps);
    return 0;
  };
  RECT part = Rect(0, 0, 5, 5);
  InvalidateRect(h, &part, false);
  EXPECT_EQ(PixelAt(h, 2, 2), 0x00FF00u);
  EXPECT_EQ(PixelAt(h, 15, 15), 0xFF0000u);
}

// An MDI client is driven by messages: WM_MDIACTIVATE sent to it names the child to activate, and
// WM_MDIGETACTIVE returns the current one. The child hears WM_MDIACTIVATE as well, with the newly
// active child in lParam.
TEST_F(WindowTest, MdiClientTracksTheActiveChild) {
  HWND frame = Top(400, 300);
  HWND client = CreateWindowEx(0, MDICLIENT_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(client, nullptr);
  created.push_back(client);
  HWND c1 = CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", u"one", WS_VISIBLE, 0, 0, 150, 100, client, nullptr, nullptr, nullptr);
  HWND c2 = CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", u"two", WS_VISIBLE, 20, 20, 150, 100, client, nullptr, nullptr, nullptr);
  ASSERT_TRUE(c1 && c2);
  gLog.Clear();
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c1), 0);
  Pump();
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), c1);
  auto* act = gLog.Last(WM_MDIACTIVATE, c1);
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(act->l), c1);
  EXPECT_EQ(GetChildWindows(client).size(), 2u);
  EXPECT_EQ(GetParent(c1), client);

  // A child activated while the frame takes no input (a modal window is up)
  // is the active one, and stays so when the frame takes input again.
  EnableWindow(frame, false);
  gLog.Clear();
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c2), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), c2);
  EXPECT_NE(gLog.Last(WM_MDIACTIVATE, c2), nullptr);
  EnableWindow(frame, true);
  Pump();
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), c2);
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c1), 0);
  Pump();
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), c1);
  DestroyWindow(c1);
  EXPECT_EQ(GetChildWindows(client).size(), 1u);
  EXPECT_NE(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), c1);
}

// Another window taking the activation (a dialog, another program) leaves
// the frame's active child as it was, and so does the frame taking it back.
TEST_F(WindowTest, AnMdiFrameKeepsItsActiveChildWhileAnotherWindowIsActive) {
  HWND frame = Top(400, 300);
  HWND client = CreateWindowEx(0, MDICLIENT_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(client, nullptr);
  created.push_back(client);
  HWND c1 = CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", u"one", WS_VISIBLE, 0, 0, 150, 100, client, nullptr, nullptr, nullptr);
  HWND c2 = CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", u"two", WS_VISIBLE, 20, 20, 150, 100, client, nullptr, nullptr, nullptr);
  ASSERT_TRUE(c1 && c2);
  SetActiveWindow(frame);
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c2), 0);
  // An activation can take several rounds of the loop, so up to 50 are allowed; waiting ends as
  // soon as the frame is active.
  for (int i = 0; i < 50 && GetActiveWindow() != frame; ++i) Pump();
  ASSERT_EQ(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), c2);
  auto activeChild = [&] { return reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)); };

  HWND other = Top(100, 80);
  SetActiveWindow(other);
  for (int i = 0; i < 50 && GetActiveWindow() != other; ++i) Pump();
  ASSERT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(activeChild(), c2) << "the frame lost its active child with the activation";
  gLog.Clear();
  SetActiveWindow(frame);
  for (int i = 0; i < 50 && GetActiveWindow() != frame; ++i) Pump();
  EXPECT_EQ(activeChild(), c2);
  EXPECT_EQ(gLog.Count(WM_MDIACTIVATE), 0) << "the child never stopped being the active one";
}

// Minimising the active child activates the topmost child that is not
// minimised, and none when every child is minimised; another window taking
// the activation and giving it back changes nothing of that. A minimised
// child restored and activated is the active one again.
TEST_F(WindowTest, MinimisingTheActiveChildActivatesTheNextOneNotMinimised) {
  HWND frame = Top(500, 400);
  HWND client = CreateWindowEx(0, MDICLIENT_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 500, 400, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(client, nullptr);
  created.push_back(client);
  auto activeChild = [&] { return reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)); };
  std::vector<HWND> c;
  // Each child is activated as it opens, so the stack runs 0, 1, 2 from the bottom up. Activating
  // 0 and then 2 afterwards turns it into 1, 0, 2, and the steps below minimise from the top down.
  for (int i = 0; i < 3; ++i) {
    c.push_back(CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", u"child", WS_VISIBLE, 20 * i, 20 * i, 200, 150, client, nullptr,
                               nullptr, nullptr));
    ASSERT_NE(c.back(), nullptr);
    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c.back()), 0);
  }
  SetActiveWindow(frame);
  for (int i = 0; i < 50 && GetActiveWindow() != frame; ++i) Pump();
  // The first child raised above the second: the next after the third.
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c[0]), 0);
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c[2]), 0);
  Pump();
  ASSERT_EQ(activeChild(), c[2]);
  // Waits until the expected child is active and returns the one that then is, so running out of
  // rounds shows up as a mismatch in the caller's check.
  auto settle = [&](HWND expected) {
    for (int i = 0; i < 50 && activeChild() != expected; ++i) Pump();
    return activeChild();
  };
  HWND other = Top(100, 80);
  auto awayAndBack = [&] {
    SetActiveWindow(other);
    for (int i = 0; i < 50 && GetActiveWindow() != other; ++i) Pump();
    SetActiveWindow(frame);
    for (int i = 0; i < 50 && GetActiveWindow() != frame; ++i) Pump();
    Pump();
  };

  // The rows build on one another: child 2 stays minimised after the first, so the second can only
  // choose child 1, and the third leaves no candidate.
  struct Step {
    HWND minimised, expected;
    const char* what;
  } steps[] = {{c[2], c[0], "the topmost child not minimised takes over"},
               {c[0], c[1], "the last child not minimised takes over"},
               {c[1], nullptr, "with every child minimised none is active"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    gLog.Clear();
    ShowWindow(s.minimised, SW_MINIMIZE);
    EXPECT_EQ(settle(s.expected), s.expected);
    EXPECT_TRUE(IsIconic(s.minimised));
    const auto* lost = gLog.Last(WM_MDIACTIVATE, s.minimised);
    ASSERT_NE(lost, nullptr) << "the minimised child did not hear it lost the activation";
    EXPECT_EQ(reinterpret_cast<HWND>(lost->l), s.expected);
    awayAndBack();
    EXPECT_EQ(activeChild(), s.expected) << "the frame taking the activation back changed the active child";
  }

  // Restored and activated, as the Window menu does it.
  ShowWindow(c[0], SW_RESTORE);
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c[0]), 0);
  EXPECT_EQ(settle(c[0]), c[0]);
  EXPECT_FALSE(IsIconic(c[0]));
  // A child that is not the active one minimised leaves the active one be.
  ShowWindow(c[1], SW_RESTORE);
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c[0]), 0);
  Pump();
  ShowWindow(c[1], SW_MINIMIZE);
  Pump();
  EXPECT_EQ(activeChild(), c[0]);
}

// Cascade and Tile leave the minimised children in a row along the bottom
// of the area, where the other children do not cover them.
TEST_F(WindowTest, CascadeAndTileLeaveMinimisedChildrenUncoveredAlongTheBottom) {
  HWND frame = Top(600, 450);
  HWND client = CreateWindowEx(0, MDICLIENT_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 450, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(client, nullptr);
  created.push_back(client);
  std::vector<HWND> open, minimised;
  for (int i = 0; i < 5; ++i) {
    HWND c = CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", u"child", WS_VISIBLE, 10 * i, 10 * i, 300, 200, client, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    (i % 2 ? minimised : open).push_back(c);
  }
  for (HWND c : minimised) ShowWindow(c, SW_MINIMIZE);
  Pump();
  RECT area{};
  GetWindowRect(client, &area);
  for (UINT arrange : {UINT(WM_MDICASCADE), UINT(WM_MDITILE)}) {
    SCOPED_TRACE(arrange == WM_MDICASCADE ? "cascade" : "tile");
    SendMessage(client, arrange, 0, 0);
    Pump();
    RECT first{};
    GetWindowRect(minimised[0], &first);
    EXPECT_EQ(first.left, area.left);
    EXPECT_EQ(first.bottom, area.bottom) << "the first minimised child lies along the bottom";
    for (HWND m : minimised) {
      RECT mr{};
      GetWindowRect(m, &mr);
      EXPECT_TRUE(IsIconic(m));
      EXPECT_EQ(mr.bottom, area.bottom);
      // Each minimised child is held against each open one, and no pair may overlap. The height
      // check rules out an arrangement that avoids overlap by squeezing the open children flat.
      for (HWND o : open) {
        RECT orc{}, both{};
        GetWindowRect(o, &orc);
        EXPECT_FALSE(IntersectRect(both, orc, mr)) << "a minimised child is covered";
        EXPECT_GE(orc.top, area.top);
        EXPECT_GT(orc.bottom - orc.top, 60) << "the others keep a usable size";
      }
    }
  }
}

// A maximised child stays maximised when another opens (the newcomer opens
// maximised too); restoring, closing and cascading give back usable frames,
// never the caption-only stubs of a lost restore size.
TEST_F(WindowTest, MdiChildrenKeepUsableSizesAroundAMaximisedChild) {
  HWND frame = Top(600, 450);
  HWND client = CreateWindowEx(0, MDICLIENT_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 450, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(client, nullptr);
  created.push_back(client);
  auto child = [&](const char16_t* name, int x, int y) {
    HWND c = CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", name, WS_VISIBLE, x, y, 300, 200, client, nullptr, nullptr, nullptr);
    created.push_back(c);
    Pump();
    return c;
  };
  auto size = [](HWND h) {
    RECT rc{};
    GetWindowRect(h, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
  };
  // The limits lie below the 300 by 200 the children are made with: room for small changes by an
  // arrangement, but not for a frame shrunk to its caption.
  auto usable = [&](HWND h) {
    SIZE s = size(h);
    return s.cx >= 250 && s.cy >= 150;
  };
  HWND c1 = child(u"one", 0, 0);
  ShowWindow(c1, SW_SHOWMAXIMIZED);
  Pump();
  ASSERT_TRUE(IsZoomed(c1));
  HWND c2 = child(u"two", 30, 30);
  EXPECT_TRUE(IsZoomed(c2)) << "a child opened while another is maximised opens maximised";
  // Also one created hidden and then shown as a normal window.
  HWND c3 = CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", u"three", 0, 60, 60, 300, 200, client, nullptr, nullptr, nullptr);
  created.push_back(c3);
  // The child was created without WS_VISIBLE, so it becomes visible only here. SW_SHOWNORMAL asks
  // for a normal window, but the maximised state of the other children wins.
  ShowWindow(c3, SW_SHOWNORMAL);
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c3), 0);
  Pump();
  EXPECT_TRUE(IsZoomed(c3)) << "a child shown while another is maximised shows maximised";
  EXPECT_GE(size(c3).cx, 550);
  EXPECT_GE(size(c3).cy, 400);
  for (HWND c : {c1, c2}) EXPECT_TRUE(usable(c)) << size(c).cx << "x" << size(c).cy;

  // Closing the maximised child leaves the next one maximised and the others usable.
  DestroyWindow(c3);
  Pump();
  for (HWND c : {c1, c2}) EXPECT_TRUE(usable(c)) << size(c).cx << "x" << size(c).cy;

  HWND active = reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0));
  if (active && IsZoomed(active)) ShowWindow(active, SW_RESTORE);
  Pump();
  for (HWND c : {c1, c2}) {
    EXPECT_FALSE(IsZoomed(c));
    EXPECT_TRUE(usable(c)) << "restored: " << size(c).cx << "x" << size(c).cy;
  }

  for (UINT arrange : {WM_MDICASCADE, WM_MDITILE}) {
    // Each arrangement starts from a maximised child, so it has to end that state itself and give
    // both children a usable frame.
    ShowWindow(c1, SW_SHOWMAXIMIZED);
    Pump();
    SendMessage(client, arrange, 0, 0);
    Pump();
    for (HWND c : {c1, c2}) {
      EXPECT_FALSE(IsZoomed(c)) << arrange;
      EXPECT_TRUE(usable(c)) << arrange << ": " << size(c).cx << "x" << size(c).cy;
    }
  }
}

// A maximised child stays maximised while the client area shrinks and grows
// again: it keeps filling the area, hears each new size as a maximised
// window's, and restoring it gives back the place it had before.
TEST_F(WindowTest, MaximisedMdiChildStaysMaximisedWhileTheAreaIsResized) {
  HWND frame = Top(600, 450);
  HWND client = CreateWindowEx(0, MDICLIENT_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 450, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(client, nullptr);
  created.push_back(client);
  HWND c = CreateWindowEx(WS_EX_MDICHILD, u"TestWnd", u"one", WS_VISIBLE, 10, 10, 300, 200, client, nullptr, nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  created.push_back(c);
  Pump();
  ShowWindow(c, SW_SHOWMAXIMIZED);
  Pump();
  ASSERT_TRUE(IsZoomed(c));
  // The area gets narrower, grows back, shrinks to 60 by 40, less than the child's own 300 by 200,
  // and grows back again. A restore size overwritten on the way would show at the end.
  for (SIZE s : {SIZE{330, 450}, SIZE{600, 450}, SIZE{60, 40}, SIZE{600, 450}}) {
    gLog.Clear();
    MoveWindow(client, 0, 0, s.cx, s.cy, TRUE);
    Pump();
    EXPECT_TRUE(IsZoomed(c)) << s.cx << "x" << s.cy;
    // The child hears its new size as that of a maximised window.
    auto* sized = gLog.Last(WM_SIZE, c);
    ASSERT_NE(sized, nullptr) << s.cx << "x" << s.cy;
    EXPECT_EQ(sized->w, static_cast<WPARAM>(SIZE_MAXIMIZED)) << s.cx << "x" << s.cy;
  }
  RECT rc{};
  GetWindowRect(c, &rc);
  EXPECT_GE(rc.right - rc.left, 590);
  EXPECT_GE(rc.bottom - rc.top, 440);
  ShowWindow(c, SW_RESTORE);
  Pump();
  EXPECT_FALSE(IsZoomed(c));
  GetWindowRect(c, &rc);
  EXPECT_EQ(rc.right - rc.left, 300);
  EXPECT_EQ(rc.bottom - rc.top, 200);
}

// The mask follows the rectangle from 3,3 to 97,97: pixel 1,1 falls outside it and 50,50 inside.
// An empty list takes the mask away again.
TEST_F(WindowTest, WindowRegionMasksTheWindow) {
  HWND h = Top(100, 100, u"TestWnd", WS_POPUP);
  EXPECT_TRUE(GetWindowRgnRects(h).empty());
  SetWindowRgnRects(h, {Rect(3, 3, 97, 97)}, true);
  auto rects = GetWindowRgnRects(h);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], Rect(3, 3, 97, 97));
  EXPECT_FALSE(W(h)->mask().contains(QPoint(1, 1)));
  EXPECT_TRUE(W(h)->mask().contains(QPoint(50, 50)));
  SetWindowRgnRects(h, {}, false);
  EXPECT_TRUE(W(h)->mask().isEmpty());

  // A region handle: the window owns it and frees it when replaced.
  HRGN first = CreateRectRgn(0, 0, 50, 40);
  // The window owns the handle from here on, so the test does not delete it. GetObjectType answers
  // 0 for a handle that no longer exists, which is how the checks below see the release.
  ASSERT_TRUE(SetWindowRgn(h, first, false));
  EXPECT_EQ(GetWindowRgnRects(h), (std::vector<RECT>{Rect(0, 0, 50, 40)}));
  HRGN second = CreateRectRgn(10, 10, 20, 20);
  SetWindowRgn(h, second, false);
  EXPECT_EQ(GetObjectType(first), 0u) << "the replaced region was freed";
  EXPECT_EQ(GetObjectType(second), static_cast<DWORD>(OBJ_REGION));
  SetWindowRgn(h, nullptr, false);
  EXPECT_EQ(GetObjectType(second), 0u);
  EXPECT_TRUE(GetWindowRgnRects(h).empty());
}

TEST_F(WindowTest, CbtHookMayRefuseAFocusChange) {
  HWND top = Top();
  HWND a = Child(top, 0, 0, 50, 50);
  HWND b = Child(top, 60, 0, 50, 50);
  SetFocus(a);
  // The hook is asked before the focus moves, with the window about to receive it in wParam.
  // Answering 1 for b refuses the change, so a keeps the focus; other codes and windows are passed
  // on.
  HHOOK hook = nullptr;
  hook = SetWindowsHookEx(WH_CBT, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    if (code == HCBT_SETFOCUS && reinterpret_cast<HWND>(w) == b) return 1;
    return CallNextHookEx(hook, code, w, l);
  }, nullptr, 0);
  SetFocus(b);
  EXPECT_EQ(GetFocus(), a);
  UnhookWindowsHookEx(hook);
  SetFocus(b);
  EXPECT_EQ(GetFocus(), b);
}

}  // namespace

namespace {
// A frameless top-level window whose procedure keeps a non-client border
// (5 left, 20 top, 7 right, 9 bottom) through WM_NCCALCSIZE: client
// coordinates, painting, mouse input and children follow the client area.
class NonClientTest : public WindowTest {
protected:
  // The base set-up comes first, since it clears the handlers. The window is created before its
  // handler is set, so creation took the default client area; SWP_FRAMECHANGED at the end has the
  // frame calculated again, and only then does the border apply.
  void SetUp() override {
    WindowTest::SetUp();
    h = Top(200, 150, u"TestWnd", WS_POPUP);
    gHandlers[h] = [](HWND hw, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_NCCALCSIZE && w) {
        // With a non-zero wParam the first rectangle holds the proposed window area on entry and
        // the client area on return, so each side is moved inwards.
        RECT& c = reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0];
        c.left += 5, c.top += 20, c.right -= 7, c.bottom -= 9;
        return 0;
      }
      if (m == WM_NCPAINT) {
        RECT wr;
        GetWindowRect(hw, &wr);
        // The rectangle covers the whole window in window coordinates, client area included. The
        // red of WM_PAINT must end up over it, so that blue remains only on the border.
        RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
        HDC dc = GetWindowDC(hw);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &all, b);
        DeleteObject(b);
        ReleaseDC(hw, dc);
        return 0;
      }
      if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hw, &ps);
        RECT c;
        GetClientRect(hw, &c);
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &c, b);
        DeleteObject(b);
        EndPaint(hw, &ps);
        return 0;
      }
      return std::nullopt;
    };
    Pump();
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    Pump();
  }
  HWND h = nullptr;
};

// The expected numbers come from the border: 200 - 5 - 7 = 188 wide and 150 - 20 - 9 = 121 high,
// while the window itself stays 200 wide.
TEST_F(NonClientTest, TheAnswerSetsTheClientArea) {
  RECT c, wr;
  ASSERT_TRUE(GetClientRect(h, &c));
  EXPECT_EQ(c.right, 188);
  EXPECT_EQ(c.bottom, 121);
  GetWindowRect(h, &wr);
  EXPECT_EQ(wr.right - wr.left, 200) << "the window keeps its size";
  POINT p{0, 0};
  ClientToScreen(h, &p);
  EXPECT_EQ(p.x, wr.left + 5);
  EXPECT_EQ(p.y, wr.top + 20);
  ScreenToClient(h, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  POINT q{0, 0};
  EXPECT_EQ(MapWindowPoints(h, nullptr, &q, 1), MAKELONG(wr.left + 5, wr.top + 20));

  // Painting: the client paint lands inside, the frame paint around it.
  const QImage img = Grab(h);
  // The client area spans columns 5 to 192 and rows 20 to 140. The probes sit on both sides of
  // these limits: columns 4 and 193 and row 141 are still border.
  EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(img.pixel(4, 60) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(img.pixel(5, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(192, 140) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(193, 100) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(img.pixel(100, 141) & 0xFFFFFF, 0x0000FFu);

  // A client context draws from the client corner and stays inside.
  HDC dc = GetDC(h);
  // Client 0,0 is window 5,20, where the green spot must start. The second rectangle would cover
  // window columns 1 to 4 and rows 16 to 19, so pixel 2,18 stays blue only if the context clips to
  // the client area.
  RECT spot{0, 0, 3, 3}, outside{-4, -4, 0, 0};
  HBRUSH g = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &spot, g);
  FillRect(dc, &outside, g);
  DeleteObject(g);
  ReleaseDC(h, dc);
  EXPECT_EQ(PixelAt(h, 5, 20), 0x00FF00u);
  EXPECT_EQ(PixelAt(h, 2, 18), 0x0000FFu);

  // An update of client coordinates, told back in client coordinates.
  ValidateRect(h, nullptr);
  // The numbers must come back unshifted; in window coordinates the same part would begin at
  // 15,30.
  RECT part{10, 10, 20, 20}, upd{};
  InvalidateRect(h, &part, false);
  ASSERT_TRUE(GetUpdateRect(h, &upd, false));
  EXPECT_EQ(upd.left, 10);
  EXPECT_EQ(upd.top, 10);
  EXPECT_EQ(upd.right, 20);
}

TEST_F(WindowTest, ANewFramelessWindowAsksForItsClientAreaBeforeWM_CREATE) {
  // The answer at creation already holds when WM_CREATE comes.
  static RECT atCreate{};
  WNDCLASS wc;
  wc.lpszClassName = u"InsetAtCreate";
  wc.lpfnWndProc = MakeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    gLog.Add(h, m, w, l);
    // During creation wParam is 0 and lParam points at a single rectangle instead of the parameter
    // block. The insets leave 120 - 4 - 4 = 112 by 100 - 30 - 4 = 66, which WM_CREATE must already
    // see.
    if (m == WM_NCCALCSIZE && !w) {
      RECT* r = reinterpret_cast<RECT*>(l);
      r->left += 4, r->top += 30, r->right -= 4, r->bottom -= 4;
      return 0;
    }
    if (m == WM_CREATE) GetClientRect(h, &atCreate);
    return DefWindowProc(h, m, w, l);
  });
  ASSERT_TRUE(RegisterClass(wc));
  HWND h = Top(120, 100, u"InsetAtCreate", WS_POPUP);
  EXPECT_EQ(gLog.Only({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}, h),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
  EXPECT_EQ(atCreate.right, 112);
  EXPECT_EQ(atCreate.bottom, 66);
  // A window with a caption keeps its client area to the window system.
  HWND framed = Top(120, 100, u"InsetAtCreate", WS_OVERLAPPEDWINDOW);
  RECT c;
  GetClientRect(framed, &c);
  // Had the procedure's insets been applied here, the width would be 112; the full 120 shows that
  // a captioned window does not use them.
  EXPECT_EQ(c.right, 120);
}

TEST_F(NonClientTest, MouseAndChildrenFollowTheClientArea) {
  gLog.Clear();
  // The click is given in window coordinates: 15,32 less the border of 5 and 20 is client 10,12.
  Click(h, 5 + 10, 20 + 12);
  const auto* down = gLog.Last(WM_LBUTTONDOWN, h);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(GET_X_LPARAM(down->l), 10);
  EXPECT_EQ(GET_Y_LPARAM(down->l), 12);
  // On the border: non-client input with its hit code.
  gLog.Clear();
  MouseDown(h, 2, 2);
  MouseUp(h, 2, 2);
  EXPECT_EQ(gLog.Count(WM_LBUTTONDOWN, h), 0);
  const auto* nc = gLog.Last(WM_NCLBUTTONDOWN, h);
  ASSERT_NE(nc, nullptr);
  EXPECT_EQ(nc->w, WPARAM(HTBORDER));

  // Children sit in the client area.
  HWND c = Child(h, 3, 4, 30, 20);
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetWindowRect(c, &cr);
  // Window corner, border and the child's own offset add up: the child starts 8 columns in and 24
  // rows down.
  EXPECT_EQ(cr.left, wr.left + 5 + 3);
  EXPECT_EQ(cr.top, wr.top + 20 + 4);
  gLog.Clear();
  SetWindowPos(c, nullptr, 10, 11, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(c, &cr);
  EXPECT_EQ(cr.left, wr.left + 5 + 10);
  const auto* moved = gLog.Last(WM_MOVE, c);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GET_X_LPARAM(moved->l), 10);
  EXPECT_EQ(GET_Y_LPARAM(moved->l), 11);
  POINT p{0, 0};
  MapWindowPoints(c, h, &p, 1);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 11);

  // A new answer moves the client area and its children with it.
  gHandlers[h] = nullptr;
  // With the handler emptied, the default answer gives the whole window to the client area. The
  // child keeps its client position 10,11 and so shifts on the screen by the lost border, from
  // 15,31 to 10,11 off the window corner.
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT c2;
  GetClientRect(h, &c2);
  EXPECT_EQ(c2.right, 200);
  GetWindowRect(c, &cr);
  EXPECT_EQ(cr.left, wr.left + 10);
  EXPECT_EQ(cr.top, wr.top + 11);
}
}  // namespace

// An owned window is a dialog of its owner (the kind the window system keeps
// above its owner), a plain window again once it has none.
TEST_F(WindowTest, AnOwnedWindowIsADialogOfItsOwner) {
  HWND owner = Top(), owned = Top();
  QWidget* w = platform::internal::WidgetOf(owned);
  ASSERT_EQ(w->windowType(), Qt::Window);
  SetWindowLongPtr(owned, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_EQ(w->windowType(), Qt::Dialog);
  ASSERT_NE(w->windowHandle(), nullptr);
  // The transient parent is what tells the window system which window this one belongs to and
  // stays above.
  EXPECT_EQ(w->windowHandle()->transientParent(), platform::internal::WidgetOf(owner)->windowHandle());
  EXPECT_TRUE(IsWindowVisible(owned)) << "a shown window stays shown when it gets an owner";
  SetWindowLongPtr(owned, GWLP_HWNDPARENT, 0);
  EXPECT_EQ(w->windowType(), Qt::Window);
  EXPECT_EQ(w->windowHandle()->transientParent(), nullptr);
}

// Windows with a caption that stay on top give way to a modal window for as
// long as one is up (nested ones count once), without their window being
// made anew; frameless ones (menus, hints) and the modal window keep on top.
TEST_F(WindowTest, TopmostWindowsGiveWayToModalWindows) {
  // Both records have to agree: the extended style that the program reads and the flag that the
  // toolkit acts on.
  auto onTop = [](HWND h) {
    return (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 &&
           platform::internal::WidgetOf(h)->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  };
  auto topmost = [&](DWORD style) {
    HWND h = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, u"TestWnd", u"tool", style | WS_VISIBLE, 300, 10, 100,
                            80, nullptr, nullptr, nullptr, nullptr);
    created.push_back(h);
    return h;
  };
  HWND tool = topmost(WS_CAPTION), popup = topmost(WS_POPUP), modal = topmost(WS_CAPTION);
  Pump();
  ASSERT_TRUE(onTop(tool));
  // Remembered so that the comparisons below notice a native window replaced by a new one, which a
  // change of window flags can cause.
  QWindow* native = platform::internal::WidgetOf(tool)->windowHandle();
  {
    // Works by scope: from here on the captioned topmost windows step back, except the one it is
    // given, and the end of the block puts them back on top.
    TopmostWindowsGiveWay giveWay(modal);
    EXPECT_FALSE(onTop(tool));
    EXPECT_TRUE(onTop(popup));
    EXPECT_TRUE(onTop(modal));
    {
      // A nested modal window with no handle to spare; it ends at once, and the outer scope must
      // still hold.
      TopmostWindowsGiveWay box;
    }
    EXPECT_FALSE(onTop(tool)) << "the inner modal window closed, the outer one is still up";
    EXPECT_TRUE(IsWindowVisible(tool));
    EXPECT_EQ(platform::internal::WidgetOf(tool)->windowHandle(), native);
  }
  EXPECT_TRUE(onTop(tool));
  EXPECT_TRUE(IsWindowVisible(tool));
  EXPECT_EQ(platform::internal::WidgetOf(tool)->windowHandle(), native);
}
