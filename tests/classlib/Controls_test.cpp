// Control classes: message dispatch, mouse and key events, enter and leave,
// capture, notifications, alignment, focus, actions, timers and lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/Controls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "platform/Cursors.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

// Shared by all probes, so one test sees the relative order of messages across several controls.
// Creating and parenting a probe can add entries of its own, which is why tests that compare the
// whole trace clear it just before the step they check.
std::vector<std::string> gTrace;

// An empty result means "leave it out of the trace": both WndProc overrides test for it, so a
// message gains a trace entry by gaining a case here.
std::string NameOf(UINT m) {
  switch (m) {
    case CM_MOUSEENTER: return "enter";
    case CM_MOUSELEAVE: return "leave";
    case CM_ENABLEDCHANGED: return "enabled";
    case CM_VISIBLECHANGED: return "visible";
    case CM_COLORCHANGED: return "color";
    case CM_PARENTCOLORCHANGED: return "parentcolor";
    case CM_TEXTCHANGED: return "text";
    case CM_FONTCHANGED: return "font";
    case CM_HINTSHOW: return "hintshow";
    case CM_DIALOGKEY: return "dialogkey";
    case CM_DIALOGCHAR: return "dialogchar";
    case CM_ENTER: return "cm-enter";
    case CM_EXIT: return "cm-exit";
    default: return "";
  }
}

// A custom control that writes its notifications and events into the trace.
class TProbe : public TCustomControl {
  KESTRANE_CLASS(TProbe, TCustomControl)
public:
  // The handlers are ordinary event properties, so a test may replace one after construction, as
  // the tests for freeing in a click and for actions do with OnClick.
  explicit TProbe(TComponent* AOwner) : TCustomControl(AOwner) {
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState s, Integer x, Integer y) {
      Log("down " + std::to_string(x) + "," + std::to_string(y) + (s.Contains(ssDouble) ? " double" : ""));
    };
    OnMouseUp = [this](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
      Log("up " + std::to_string(x) + "," + std::to_string(y));
    };
    OnClick = [this](TObject*) { Log("click"); };
    OnKeyDown = [this](TObject*, Word& k, TShiftState) { Log("keydown " + std::to_string(k)); };
    // The narrowing to char keeps the trace readable for the ASCII keys used here; other
    // characters would not survive it.
    OnKeyPress = [this](TObject*, Char& c) { Log(std::string("keypress ") + static_cast<char>(c)); };
    OnEnter = [this](TObject*) { Log("onenter"); };
    OnExit = [this](TObject*) { Log("onexit"); };
  }
  void Log(const std::string& s) { gTrace.push_back(ToUtf8(Name()) + ":" + s); }
  void WndProc(TMessage& M) override {
    std::string n = NameOf(M.Msg);
    // Logging comes before dispatch, so a notification stands ahead of the event it raises, such
    // as "cm-exit" before "onexit". Messages with a nonzero LParam are still dispatched but stay
    // out of the trace, except CM_HINTSHOW, which is logged whatever it carries.
    if (!n.empty() && (M.LParam == 0 || M.Msg == CM_HINTSHOW)) Log(n);
    // Answering means setting a nonzero Result and returning without the inherited handler. The
    // test for WantReturn comes last, so a probe that has not asked for Return treats the key as
    // its base class does.
    if (M.Msg == CM_DIALOGKEY && M.CharCode() == VK_RETURN && WantReturn) {
      Log("dialog-return");
      M.Result = 1;
      return;
    }
    TCustomControl::WndProc(M);
  }
  bool WantReturn = false;
};

class TGraphicProbe : public TGraphicControl {
  KESTRANE_CLASS(TGraphicProbe, TGraphicControl)
public:
  explicit TGraphicProbe(TComponent* AOwner) : TGraphicControl(AOwner) {
    OnMouseDown = [this](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
      Log("down " + std::to_string(x) + "," + std::to_string(y));
    };
    OnMouseMove = [this](TObject*, TShiftState, Integer x, Integer y) {
      Log("move " + std::to_string(x) + "," + std::to_string(y));
    };
    OnMouseUp = [this](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
      Log("up " + std::to_string(x) + "," + std::to_string(y));
    };
    OnClick = [this](TObject*) { Log("click"); };
  }
  void Log(const std::string& s) { gTrace.push_back(ToUtf8(Name()) + ":" + s); }
  // The same filter as in TProbe, but without the exception for CM_HINTSHOW.
  void WndProc(TMessage& M) override {
    std::string n = NameOf(M.Msg);
    if (!n.empty() && M.LParam == 0) Log(n);
    TGraphicControl::WndProc(M);
  }
};

class ControlTest : public ::testing::Test {
protected:
  // The form has no owner, so TearDown must free it. It is shown and its messages pumped before
  // the trace is cleared, so each test starts with a visible window and an empty trace.
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(50, 50, 400, 300);
    form->Show();
    Pump();
    gTrace.clear();
  }
  void TearDown() override {
    // The form owns what Make creates, so this frees those controls too. The trace is cleared last
    // because destruction and the pump may still add to it.
    FreeObject(form);
    Pump();
    gTrace.clear();
  }
  // The form is the owner whatever the parent is, so nested controls need no freeing of their own.
  // The name is set before the parent, so that entries logged while the control is being attached
  // already carry it.
  template <class T>
  T* Make(const char* name, TWinControl* parent, TRect r) {
    T* c = CreateObject<T>(form);
    c->SetName(FromUtf8(name));
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    c->SetParent(parent);
    return c;
  }
  TForm* form = nullptr;
};

TEST_F(ControlTest, ClickGivesEnterDownClickUpInOrder) {
  auto* p = Make<TProbe>("p", form, Bounds(10, 10, 100, 50));
  gTrace.clear();
  Click(p->Handle(), 20, 30);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"p:enter", "p:down 20,30", "p:click", "p:up 20,30"}));
  // Released outside: no click.
  gTrace.clear();
  // No "enter" is expected this time, since the cursor never left p after the first click. The
  // release at x = 150 lies beyond the width of 100, yet p still gets it, in its own coordinates,
  // because it holds the capture.
  MouseDown(p->Handle(), 5, 5);
  EXPECT_EQ(GetCapture(), p->Handle()) << "a press captures the mouse";
  MouseUp(p->Handle(), 150, 5);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"p:down 5,5", "p:leave", "p:up 150,5"}))
      << "the cursor left the control while it held the mouse";
  // A double click.
  gTrace.clear();
  // The release outside left the cursor off the control, so the trace starts over: enter, down,
  // click and up take indexes 0 to 3, and the second press is entry 4.
  DoubleClick(p->Handle(), 7, 8);
  EXPECT_EQ(gTrace.at(4), "p:down 7,8 double");
}

TEST_F(ControlTest, GraphicControlsGetTheirParentsMouseAndKeepTheCapture) {
  auto* host = Make<TProbe>("host", form, Bounds(0, 0, 300, 200));
  auto* a = Make<TGraphicProbe>("a", host, Bounds(10, 10, 50, 50));
  Make<TGraphicProbe>("b", host, Bounds(100, 10, 50, 50));
  HWND h = host->Handle();
  gTrace.clear();
  // Graphic controls have no window, so the messages go to the host's handle and the coordinates
  // are shifted: host 20,20 less a's origin 10,10 gives 10,10, and 110,20 less b's origin 100,10
  // gives the same.
  MouseMove(h, 20, 20);
  MouseMove(h, 110, 20);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"a:enter", "a:move 10,10", "a:leave", "b:enter", "b:move 10,10"}));
  // A drag that starts on b stays with b.
  gTrace.clear();
  // Enter and leave follow the cursor, while moves and the release go to the control that was
  // pressed. Host 30,30 is therefore reported to b as 30 - 100 = -70 and 30 - 10 = 20, and b gets
  // no click because the release falls outside it.
  MouseDown(h, 120, 30);
  MouseMove(h, 30, 30);  // over a now
  MouseUp(h, 30, 30);
  EXPECT_EQ(gTrace, (std::vector<std::string>{"b:down 20,20", "b:leave", "a:enter", "b:move -70,20", "b:up -70,20"}));
  (void)a;
}

TEST_F(ControlTest, LeavingTheProgramLeavesTheControl) {
  auto* p = Make<TProbe>("p", form, Bounds(10, 10, 100, 50));
  gTrace.clear();
  MouseMove(p->Handle(), 5, 5);
  MouseLeave(p->Handle());
  Pump();
  EXPECT_EQ(gTrace, (std::vector<std::string>{"p:enter", "p:leave"}));
  EXPECT_EQ(Application->MouseControl(), nullptr);
}

TEST_F(ControlTest, TheCursorFollowsTheControlUnderIt) {
  auto* host = Make<TProbe>("host", form, Bounds(0, 0, 300, 200));
  auto* mark = Make<TGraphicProbe>("mark", host, Bounds(10, 10, 50, 50));
  mark->SetCursor(crHandPoint);
  host->SetCursor(crCross);
  MouseMove(host->Handle(), 20, 20);
  EXPECT_EQ(platform::StandardCursorId(GetCursor()), IDC_HAND) << "a graphic control's own cursor";
  MouseMove(host->Handle(), 200, 100);
  EXPECT_EQ(platform::StandardCursorId(GetCursor()), IDC_CROSS) << "the windowed control's cursor elsewhere";
  // No mouse move follows, so the change has to reach the screen cursor from SetCursor itself.
  host->SetCursor(crSizeNS);  // shows at once while the cursor is over it
  EXPECT_EQ(platform::StandardCursorId(GetCursor()), IDC_SIZENS);
}

TEST_F(ControlTest, FreeingAControlInsideItsOwnClickIsSafe) {
  auto* p = Make<TProbe>("p", form, Bounds(10, 10, 100, 50));
  // The handle is taken beforehand because p dangles once its click handler has run; the checks
  // after the click use the handle and the form, not p.
  HWND h = p->Handle();
  bool freed = false;
  p->OnClick = [&](TObject* Sender) {
    FreeObject(Sender);
    freed = true;
  };
  Click(h, 10, 10);
  EXPECT_TRUE(freed);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(SendMessage(h, WM_LBUTTONDOWN, 0, 0), 0) << "the window is gone";
  Pump();
  EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(ControlTest, ChangesNotifyTheControlAndItsChildren) {
  auto* p = Make<TProbe>("p", form, Bounds(10, 10, 100, 50));
  auto* child = Make<TProbe>("c", p, Bounds(0, 0, 10, 10));
  gTrace.clear();
  // The child logs nothing for its parent's enabled, text and visible changes. For the colour it
  // logs "parentcolor" first and then "color", as it takes the new colour over for itself.
  p->SetEnabled(false);
  p->SetEnabled(false);  // no change, no notice
  EXPECT_FALSE(IsWindowEnabled(p->Handle()));
  p->SetCaption(u"Hello");
  EXPECT_EQ(GetWindowText(p->Handle()), u"Hello");
  p->SetColor(0x123456);
  p->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(p->Handle()));
  EXPECT_EQ(gTrace, (std::vector<std::string>{"p:enabled", "p:text", "p:color", "c:parentcolor", "c:color", "p:visible"}));
  EXPECT_EQ(child->Color(), 0x123456) << "a child with ParentColor takes the parent's colour";
  EXPECT_TRUE(child->ParentColor());
}

TEST_F(ControlTest, WindowProcCanBeReplacedAndChained) {
  auto* p = Make<TProbe>("p", form, Bounds(10, 10, 100, 50));
  TWndMethod old = p->WindowProc();
  int seen = 0;
  // The replacement holds references to the locals old and seen. It swallows one message by
  // returning early and passes the rest to the former procedure, without which the click below
  // would never reach OnClick.
  p->SetWindowProc([&](TMessage& M) {
    if (M.Msg == WM_USER + 7) {
      ++seen;
      M.Result = 99;
      return;
    }
    old(M);
  });
  EXPECT_EQ(p->Perform(WM_USER + 7, 0, 0), 99);
  EXPECT_EQ(SendMessage(p->Handle(), WM_USER + 7, 0, 0), 99) << "messages to the window take the same road";
  EXPECT_EQ(seen, 2);
  Click(p->Handle(), 5, 5);
  EXPECT_NE(std::find(gTrace.begin(), gTrace.end(), "p:click"), gTrace.end());
  // This must happen before the test body ends: TearDown frees p after old and seen are gone, and
  // messages sent then would otherwise run through dangling references.
  p->SetWindowProc(old);
}

TEST_F(ControlTest, AlignAndAnchorsFollowTheParent) {
  auto* panel = Make<TProbe>("panel", form, Bounds(0, 0, 200, 100));
  // An aligned control keeps only its thickness: the top one its height of 20, the left one its
  // width of 30. The left one starts at y = 20 because the top strip is taken first, and the
  // client one gets what remains, 30 to 200 by 20 to 100.
  auto* top = Make<TProbe>("top", panel, Bounds(0, 0, 10, 20));
  top->SetAlign(alTop);
  auto* left = Make<TProbe>("left", panel, Bounds(0, 0, 30, 10));
  left->SetAlign(alLeft);
  auto* client = Make<TProbe>("client", panel, Bounds(0, 0, 10, 10));
  client->SetAlign(alClient);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 20));
  EXPECT_EQ(left->BoundsRect(), Rect(0, 20, 30, 100));
  EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 200, 100));
  RECT wr;
  GetClientRect(client->Handle(), &wr);
  // A client rectangle starts at 0,0, so this compares sizes: 200 - 30 = 170 wide and 100 - 20 =
  // 80 high.
  EXPECT_EQ(wr, Rect(0, 0, 170, 80)) << "the window follows the control";

  auto* box = Make<TProbe>("box", form, Bounds(0, 0, 400, 300));
  // The box grows by 100 by 50. Anchored right and bottom only, corner keeps its size and moves
  // from 350,260 to 450,310. Anchored left and right, stretch keeps its left edge at 10 while its
  // right edge goes from 390 to 490.
  auto* corner = Make<TProbe>("corner", box, Bounds(350, 260, 40, 30));
  corner->SetAnchors({akRight, akBottom});
  auto* stretch = Make<TProbe>("stretch", box, Bounds(10, 10, 380, 20));
  stretch->SetAnchors({akLeft, akTop, akRight});
  box->SetBounds(0, 0, 500, 350);
  EXPECT_EQ(corner->BoundsRect(), Rect(450, 310, 490, 340));
  EXPECT_EQ(stretch->BoundsRect(), Rect(10, 10, 490, 30));
  // A resize while aligned keeps the aligned controls in step.
  panel->SetBounds(0, 0, 300, 150);
  EXPECT_EQ(client->BoundsRect(), Rect(30, 20, 300, 150));
}

TEST_F(ControlTest, KeysReachTheFocusedControlAfterTheFormsPreview) {
  auto* a = Make<TProbe>("a", form, Bounds(10, 10, 50, 20));
  auto* b = Make<TProbe>("b", form, Bounds(10, 40, 50, 20));
  a->SetTabStop(true);
  b->SetTabStop(true);
  a->SetFocus();
  EXPECT_TRUE(a->Focused());
  EXPECT_EQ(form->ActiveControl(), a);
  std::vector<std::string> formKeys;
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TObject*, Word& k, TShiftState) {
    formKeys.push_back(std::to_string(k));
    // The key is passed by reference, and zero stops it here: a gets no "keydown 81". The
    // character is a separate event, so "keypress q" still arrives.
    if (k == 'Q') k = 0;  // the form keeps this one
  };
  gTrace.clear();
  KeyPress(a->Handle(), Qt::Key_A, "a");
  KeyPress(a->Handle(), Qt::Key_Q, "q");
  EXPECT_EQ(formKeys, (std::vector<std::string>{"65", "81"}));
  EXPECT_EQ(gTrace, (std::vector<std::string>{"a:keydown 65", "a:keypress a", "a:keypress q"}));

  // Tab moves the focus along the tab order: exit, then enter.
  gTrace.clear();
  KeyPress(a->Handle(), Qt::Key_Tab, "\t");
  EXPECT_TRUE(b->Focused());
  // The key itself may leave other entries in the trace, so only focus entries are compared. The
  // control that loses the focus finishes both its steps before the new one begins.
  std::vector<std::string> focusTrace;
  for (auto& s : gTrace)
    if (s.find("enter") != std::string::npos || s.find("exit") != std::string::npos) focusTrace.push_back(s);
  EXPECT_EQ(focusTrace, (std::vector<std::string>{"a:cm-exit", "a:onexit", "b:cm-enter", "b:onenter"}));

  // Return is a dialog key: every control hears it until one answers.
  b->WantReturn = true;
  gTrace.clear();
  KeyPress(b->Handle(), Qt::Key_Return, "\r");
  EXPECT_NE(std::find(gTrace.begin(), gTrace.end(), "b:dialog-return"), gTrace.end());
}

TEST_F(ControlTest, ActionsDriveTheirControls) {
  auto* list = CreateObject<TActionList>(form);
  auto* act = CreateObject<TAction>(form);
  act->SetActionList(list);
  act->SetCaption(u"Open");
  int runs = 0;
  act->OnExecute = [&](TObject*) { ++runs; };
  auto* p = Make<TProbe>("p", form, Bounds(10, 10, 100, 50));
  // The probe's own handler is removed so that the click is left to the action.
  p->OnClick = nullptr;
  p->SetAction(act);
  EXPECT_EQ(p->Caption(), u"Open");
  // The control follows changes made after the link as well, not just the values it found when
  // SetAction was called.
  act->SetCaption(u"Open file");
  act->SetEnabled(false);
  EXPECT_EQ(p->Caption(), u"Open file");
  EXPECT_FALSE(p->Enabled());
  act->SetEnabled(true);
  Click(p->Handle(), 5, 5);
  EXPECT_EQ(runs, 1);
  // The action's shortcut works from any control of the form.
  act->SetShortCut(ShortCut('O', {ssCtrl}));
  p->SetFocus();
  // Control goes down before O and comes up after it, as on a keyboard. The text "\x0f" is the
  // control character for Ctrl+O, O being the 15th letter. The release of O must not run the
  // action again, so runs goes from 1 to 2.
  KeyEvent(p->Handle(), true, Qt::Key_Control, {}, Qt::ControlModifier);
  KeyEvent(p->Handle(), true, Qt::Key_O, "\x0f", Qt::ControlModifier);
  KeyEvent(p->Handle(), false, Qt::Key_O, "\x0f", Qt::ControlModifier);
  KeyEvent(p->Handle(), false, Qt::Key_Control, {}, Qt::NoModifier);
  EXPECT_EQ(runs, 2);
  // A disabled action does not run, by shortcut or by click.
  act->OnUpdate = [](TObject* a) { static_cast<TAction*>(a)->SetEnabled(false); };
  EXPECT_FALSE(act->Execute());
  EXPECT_EQ(runs, 2);
  // Freeing the action leaves the control without it.
  FreeObject(act);
  EXPECT_EQ(p->Action(), nullptr);
}

TEST_F(ControlTest, TimersTickAndMayBeFreedInTheirOwnEvent) {
  auto* t = CreateObject<TTimer>(form);
  t->SetInterval(10);
  int ticks = 0;
  t->SetOnTimer([&](TObject*) { ++ticks; });
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return ticks >= 3; }));
  t->SetEnabled(false);
  // The count is taken after disabling, and 60 ms would leave room for about six more ticks at
  // this interval.
  int at = ticks;
  PumpFor(60);
  EXPECT_EQ(ticks, at);

  auto* self = CreateObject<TTimer>(form);
  self->SetInterval(10);
  int selfTicks = 0;
  self->SetOnTimer([&](TObject* Sender) {
    // Counting comes before the free, and nothing is touched after it. The 100 ms below would give
    // a surviving timer several more ticks.
    ++selfTicks;
    FreeObject(Sender);
  });
  PumpFor(100);
  EXPECT_EQ(selfTicks, 1);
}

TEST_F(ControlTest, HintShowsAfterThePauseAndGoesOnAPress) {
  auto* p = Make<TProbe>("p", form, Bounds(10, 10, 100, 50));
  p->SetHint(u"Opens a drawing");
  p->SetShowHint(true);
  // The pause belongs to the application and outlasts this test, so it is set back at the end.
  Application->SetHintPause(20);
  MouseMove(p->Handle(), 10, 10);
  // The order of the conditions matters: there may be no hint window yet, and asking for Handle()
  // could create the window instead of merely looking at it.
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [] { return Application->HintWindow() && Application->HintWindow()->HandleAllocated() &&
                                        IsWindowVisible(Application->HintWindow()->Handle()); }));
  EXPECT_NE(std::find(gTrace.begin(), gTrace.end(), "p:hintshow"), gTrace.end());
  EXPECT_EQ(Application->HintWindow()->Caption(), u"Opens a drawing");
  MouseDown(p->Handle(), 10, 10);
  MouseUp(p->Handle(), 10, 10);
  EXPECT_FALSE(IsWindowVisible(Application->HintWindow()->Handle()));
  Application->SetHintPause(500);
}

}  // namespace

// Asking a child for its window before its parent has one makes one window
// for the child, not a second one left behind when the child goes (whose
// destruction with the parent would reach the freed control).
TEST(WinControlHandles, ChildBeforeParentGetsOneWindow) {
  Application->Initialize();
  TWinControl* parent = CreateObject<TWinControl>(nullptr);
  TWinControl* child = CreateObject<TWinControl>(parent);
  child->SetParent(parent);
  // The parent has no window at this point, so this call makes the parent's window first and then
  // the child's inside it.
  HWND h = child->Handle();
  EXPECT_TRUE(parent->HandleAllocated());
  EXPECT_EQ(TWinControl::FindControl(h), child);
  EXPECT_EQ(GetParent(h), parent->Handle());
  // The parent also owns the child, so freeing the child first must take it off the parent's
  // lists, or the next line would free it twice.
  FreeObject(child);
  FreeObject(parent);
}

namespace {

// A hint window that counts its paints.
class TCountingHint : public THintWindow {
  KESTRANE_CLASS(TCountingHint, THintWindow)
public:
  explicit TCountingHint(TComponent* AOwner) : THintWindow(AOwner) {}
  // Static because the application creates the hint window through the class function, so the test
  // holds no pointer to it. The count carries over between windows and must be reset before use.
  static inline int paints = 0;

protected:
  void Paint() override {
    ++paints;
    THintWindow::Paint();
  }
};

// Used as a wait condition, so it must be free of side effects: it asks for the handle only once
// one is allocated.
bool HintUp() {
  THintWindow* w = Application->HintWindow();
  return w && w->HandleAllocated() && IsWindowVisible(w->Handle());
}

// The application's hint settings as a test leaves them, whatever it asserted.
struct HintSettingsBack {
  // A destructor also runs when a failed ASSERT returns early from the test. Any hint still
  // showing is cancelled before the pauses and the window class are put back.
  ~HintSettingsBack() {
    Application->CancelHint();
    Application->SetHintPause(500);
    Application->SetHintHidePause(2500);
    Application->SetHintWindowClass([](TComponent* o) -> THintWindow* { return CreateObject<THintWindow>(o); });
  }
};

// A shown hint is painted, and stays while the program goes about its own
// business (its timers, its paints, its posted messages, a move that keeps
// within the control); a key or the hide pause takes it away.
TEST_F(ControlTest, HintIsPaintedAndStaysUntilInputOrItsTimer) {
  HintSettingsBack back;
  Application->SetHintWindowClass([](TComponent* o) -> THintWindow* { return CreateObject<TCountingHint>(o); });
  auto* p = Make<TProbe>("p", form, Bounds(10, 10, 100, 50));
  p->SetHint(u"Opens a drawing");
  p->SetShowHint(true);
  Application->SetHintPause(20);
  // Ten minutes, so that the hide timer cannot be what ends the hint in the first half of the
  // test.
  Application->SetHintHidePause(600000);
  TCountingHint::paints = 0;
  MouseMove(p->Handle(), 10, 10);
  ASSERT_TRUE(PumpFor(kEventWaitMs, HintUp));
  // Waited for separately, since a window can be visible before its first paint has been handled.
  EXPECT_TRUE(PumpFor(kEventWaitMs, [] { return TCountingHint::paints > 0; }));

  auto* t = CreateObject<TTimer>(form);
  t->SetInterval(10);
  int ticks = 0;
  t->SetOnTimer([&](TObject*) { ++ticks; });
  p->Invalidate();
  PostMessage(form->Handle(), WM_USER + 7, 0, 0);
  // Three ticks show that the message loop really ran, with the repaint and the posted message
  // queued beforehand, so the check after it is not passed by idling.
  ASSERT_TRUE(PumpFor(kEventWaitMs, [&] { return ticks >= 3; }));
  EXPECT_TRUE(HintUp());
  MouseMove(p->Handle(), 11, 10);
  Pump();
  EXPECT_TRUE(HintUp());
  KeyPress(p->Handle(), Qt::Key_A, "a");
  EXPECT_FALSE(HintUp());
  FreeObject(t);

  // Back over the control after leaving it: the hint comes again, and its
  // own timer ends it.
  Application->SetHintHidePause(200);
  // 300,200 lies outside p, which covers 10 to 110 by 10 to 60. Leaving is what lets the hint come
  // again after the key dismissed it.
  MouseMove(form->Handle(), 300, 200);
  MouseMove(p->Handle(), 12, 12);
  ASSERT_TRUE(PumpFor(kEventWaitMs, HintUp));
  EXPECT_TRUE(PumpFor(kEventWaitMs, [] { return !HintUp(); }));
}

}  // namespace
