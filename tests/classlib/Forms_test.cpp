// Forms, the application object and the screen: creation order, closing,
// modal forms, MDI frames and children, painting through canvases, the
// exception handler and the cursor table.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "platform/Cursors.h"
#include "platform/Metrics.h"
#include "platform/internal/WindowQt.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

std::vector<std::string> gEvents;

// A form whose stored definition adds one panel and whose events are traced.
class TTraceForm : public TForm {
  KESTRANE_CLASS(TTraceForm, TForm)
public:
  explicit TTraceForm(TComponent* AOwner) : TForm(AOwner) {}
  TCustomControl* Panel = nullptr;

protected:
  void CreateComponents() override {
    gEvents.push_back(ComponentState().Contains(csLoading) ? "components while loading" : "components");
    Panel = CreateObject<TCustomControl>(this);
    Panel->SetName(u"Panel");
    Panel->SetParent(this);
    OnCreate = [this](TObject*) { gEvents.push_back(Panel ? "create after components" : "create"); };
    OnShow = [](TObject*) { gEvents.push_back("show"); };
    OnHide = [](TObject*) { gEvents.push_back("hide"); };
    OnDestroy = [](TObject*) { gEvents.push_back("destroy"); };
  }
};

// Paints a fixed colour over its whole client area.
class TSolid : public TCustomControl {
  KESTRANE_CLASS(TSolid, TCustomControl)
public:
  explicit TSolid(TComponent* AOwner) : TCustomControl(AOwner) {}
  TColor Fill = clRed;

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
  }
};
class TMark : public TGraphicControl {
  KESTRANE_CLASS(TMark, TGraphicControl)
public:
  explicit TMark(TComponent* AOwner) : TGraphicControl(AOwner) {}

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(Rect(0, 0, Width(), Height()));
  }
};

class FormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    gEvents.clear();
  }
  void TearDown() override {
    Pump();
    gEvents.clear();
  }
};

TEST_F(FormTest, CreationBuildsTheDefinitionWhileLoadingThenFiresOnCreate) {
  auto* f = CreateObject<TTraceForm>(nullptr);
  EXPECT_FALSE(f->ComponentState().Contains(csLoading));
  EXPECT_EQ(f->Panel->Parent(), f);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"components while loading", "create after components"}));
  EXPECT_FALSE(f->Visible());
  f->Show();
  EXPECT_TRUE(IsWindowVisible(f->Handle()));
  f->Hide();
  EXPECT_FALSE(IsWindowVisible(f->Handle()));
  FreeObject(f);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"components while loading", "create after components", "show", "hide",
                                               "destroy"}));
}

TEST_F(FormTest, CloseAsksThenActsAsOnCloseSays) {
  struct Case {
    bool canClose;
    TCloseAction action;
    bool visibleAfter;
    bool freedAfterLoop;
  } cases[] = {
      {false, caFree, true, false},
      {true, caHide, false, false},
      {true, caNone, true, false},
      {true, caFree, true, true},  // the window goes once the loop runs
  };
  for (auto& c : cases) {
    auto* f = CreateObject<TForm>(nullptr);
    auto alive = f->AliveToken();
    f->OnCloseQuery = [&](TObject*, bool& can) { can = c.canClose; };
    f->OnClose = [&](TObject*, TCloseAction& a) { a = c.action; };
    f->Show();
    HWND h = f->Handle();
    SendMessage(h, WM_CLOSE, 0, 0);  // the close box
    EXPECT_EQ(IsWindowVisible(h), c.visibleAfter) << int(c.action);
    Pump();
    EXPECT_EQ(!*alive, c.freedAfterLoop) << int(c.action);
    if (*alive) FreeObject(f);
  }
}

TEST_F(FormTest, ShowModalRunsUntilAModalResult) {
  auto* owner = CreateObject<TForm>(nullptr);
  owner->Show();
  auto* dlg = CreateObject<TForm>(nullptr);
  auto* tool = CreateObject<TForm>(nullptr);
  tool->SetFormStyle(fsStayOnTop);
  tool->Show();
  bool ownerWasDisabled = false, toolOnTop = true, toolShown = false;
  HWND ownedBy = nullptr;
  QWindow* transientFor = nullptr;
  SetActiveWindow(owner->Handle());
  Pump();
  UINT_PTR t = SetTimer(nullptr, 0, 20, [&](HWND, UINT, UINT_PTR, DWORD) {
    ownerWasDisabled = !IsWindowEnabled(owner->Handle());
    toolOnTop = (GetWindowLongPtr(tool->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ||
                platform::internal::WidgetOf(tool->Handle())->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    toolShown = IsWindowVisible(tool->Handle());
    ownedBy = GetParent(dlg->Handle());
    transientFor = platform::internal::WidgetOf(dlg->Handle())->windowHandle()->transientParent();
    dlg->SetModalResult(mrOk);
  });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  KillTimer(nullptr, t);
  EXPECT_TRUE(ownerWasDisabled) << "other windows wait while a modal form runs";
  // The modal window belongs to the window the user was in, so the window
  // system keeps it above that window.
  EXPECT_EQ(ownedBy, owner->Handle());
  EXPECT_EQ(transientFor, platform::internal::WidgetOf(owner->Handle())->windowHandle());
  // A window that stays on top would cover the modal one: not while it runs.
  EXPECT_FALSE(toolOnTop);
  EXPECT_TRUE(toolShown);
  EXPECT_TRUE(GetWindowLongPtr(tool->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(platform::internal::WidgetOf(tool->Handle())->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(IsWindowVisible(tool->Handle()));
  FreeObject(tool);
  EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
  EXPECT_FALSE(dlg->Visible());
  EXPECT_THROW((dlg->Show(), dlg->ShowModal()), EInvalidOperation) << "a visible form cannot become modal";
  dlg->Hide();
  // Close inside a modal form cancels it; a refused close query keeps it.
  int asked = 0;
  dlg->OnCloseQuery = [&](TObject*, bool& can) { can = ++asked > 1; };
  t = SetTimer(nullptr, 0, 20, [&](HWND, UINT, UINT_PTR, DWORD) { dlg->Close(); });
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  KillTimer(nullptr, t);
  EXPECT_EQ(asked, 2);
  FreeObject(dlg);
  FreeObject(owner);
}

TEST_F(FormTest, MdiFrameHoldsChildrenBelowItsAlignedControls) {
  // The application's first form is the main form; MDI children need it.
  TForm* main = nullptr;
  struct TFrame : TForm {
    explicit TFrame(TComponent* o) : TForm(o) {}
    void CreateComponents() override {
      SetFormStyle(fsMDIForm);
      SetBounds(0, 0, 600, 400);
      auto* top = CreateObject<TSolid>(this);
      top->SetBounds(0, 0, 10, 40);
      top->SetAlign(alTop);
      top->SetParent(this);
    }
  };
  TFrame* frameForm = nullptr;
  Application->CreateForm(frameForm);
  main = frameForm;
  ASSERT_EQ(Application->MainForm(), main);
  main->Show();
  ASSERT_NE(main->ClientHandle(), nullptr);
  RECT cr;
  GetWindowRect(main->ClientHandle(), &cr);
  POINT tl = cr.TopLeft();
  ScreenToClient(main->Handle(), &tl);
  EXPECT_EQ(tl.y, 40) << "the MDI client starts below the top-aligned bar";
  EXPECT_EQ(cr.Height(), 360);

  struct TChild : TForm {
    explicit TChild(TComponent* o) : TForm(o) {}
    void CreateComponents() override { SetFormStyle(fsMDIChild); }
  };
  std::vector<std::string> activated;
  auto* c1 = CreateObject<TChild>(Application);
  c1->OnActivate = [&](TObject*) { activated.push_back("c1"); };
  auto* c2 = CreateObject<TChild>(Application);
  c2->OnActivate = [&](TObject*) { activated.push_back("c2"); };
  Pump();
  EXPECT_EQ(main->MDIChildCount(), 2);
  EXPECT_TRUE(c1->Visible() && c2->Visible()) << "MDI children show themselves";
  c1->Show();
  Pump();
  EXPECT_EQ(main->ActiveMDIChild(), c1);
  EXPECT_FALSE(activated.empty());
  EXPECT_EQ(activated.back(), "c1");
  // A press inside the other child activates it and its keys reach it.
  Click(c2->Handle(), 5, 5);
  Pump();
  EXPECT_EQ(main->ActiveMDIChild(), c2);
  EXPECT_EQ(activated.back(), "c2");
  std::vector<Word> keys;
  c2->OnKeyDown = [&](TObject*, Word& k, TShiftState) { keys.push_back(k); };
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(W(c2->Handle())->parentWidget(), &press);  // the sub-window's frame
  EXPECT_EQ(keys, (std::vector<Word>{VK_ESCAPE}));
  c2->OnKeyDown = nullptr;
  // Maximised and restored by its sub-window (its own buttons), a child
  // knows its state.
  auto* sub = qobject_cast<QMdiSubWindow*>(W(c2->Handle())->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->showMaximized();
  Pump();
  EXPECT_EQ(c2->WindowState(), wsMaximized);
  sub->showNormal();
  Pump();
  EXPECT_EQ(c2->WindowState(), wsNormal);
  // An MDI child closes only when OnClose says so.
  c2->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  c2->Close();
  Pump();
  EXPECT_EQ(main->MDIChildCount(), 1);
  EXPECT_EQ(main->MDIChildren(0), c1);
  EXPECT_THROW(main->MDIChildren(1), EListError);

  // Children placed by default open at three quarters of the client area,
  // each one a caption below and right of the active one; one that would
  // leave the client area starts again at its top-left corner.
  struct TDefaultChild : TForm {
    explicit TDefaultChild(TComponent* o) : TForm(o) {}
    void CreateComponents() override {
      SetPosition(poDefault);
      SetFormStyle(fsMDIChild);
    }
  };
  RECT client{};
  GetClientRect(main->ClientHandle(), &client);
  const Integer step = GetSystemMetrics(SM_CYCAPTION) + 4;
  std::vector<TForm*> placed;
  TRect previous = Rect(-1, -1, -1, -1);
  bool wrapped = false;
  for (int i = 0; i < 6; ++i) {
    auto* c = CreateObject<TDefaultChild>(Application);
    Pump();
    placed.push_back(c);
    const TRect r = c->BoundsRect();
    SCOPED_TRACE(i);
    EXPECT_EQ(r.Width(), client.right * 3 / 4);
    EXPECT_EQ(r.Height(), client.bottom * 3 / 4);
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Right, client.right);
    EXPECT_LE(r.Bottom, client.bottom);
    if (i > 0 && r.Left == 0 && r.Top == 0) {
      wrapped = true;
    } else if (i > 0) {
      EXPECT_EQ(r.Left, previous.Left + step);
      EXPECT_EQ(r.Top, previous.Top + step);
    }
    previous = r;
  }
  EXPECT_TRUE(wrapped);
  for (TForm* c : placed) FreeObject(c);

  // No MDI child without an MDI frame as the main form.
  FreeObject(c1);
  FreeObject(main);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_THROW(CreateObject<TChild>(nullptr)->Show(), EInvalidOperation);
}

// A borderless form that answers hit tests itself, as forms that draw their
// own frame do: its borders size it, its top band moves it.
class TOwnFrameForm : public TForm {
  KESTRANE_CLASS(TOwnFrameForm, TForm)
public:
  explicit TOwnFrameForm(TComponent* AOwner) : TForm(AOwner) {}
  void WMNCHitTest(TMessage& Message) override {
    TForm::WMNCHitTest(Message);
    TPoint p = ScreenToClient(Message.Pos());
    if (p.y < 3) Message.Result = HTTOP;
    if (p.x < 3) Message.Result = HTLEFT;
    if (p.x < 20 && p.y < 20) Message.Result = HTTOPLEFT;
    else if (p.y < 30 && Message.Result == HTCLIENT) Message.Result = HTCAPTION;
  }

protected:
  void CreateComponents() override { SetBorderStyle(bsNone); }
};

TEST_F(FormTest, ABorderlessFormMovesAndSizesThroughItsHitTests) {
  auto* f = CreateObject<TOwnFrameForm>(nullptr);
  f->SetBounds(100, 100, 300, 200);
  f->Show();
  int clicks = 0;
  f->OnClick = [&](TObject*) { ++clicks; };
  platform::internal::TakeLastSystemDragRequest();
  struct Case {
    int x, y;
    LRESULT hit;
  } cases[] = {{10, 10, HTTOPLEFT}, {2, 100, HTLEFT}, {150, 1, HTTOP}, {150, 25, HTCAPTION}, {150, 100, 0}};
  for (auto& c : cases) {
    Click(f->Handle(), c.x, c.y);
    EXPECT_EQ(platform::internal::TakeLastSystemDragRequest().hit, c.hit) << c.x << "," << c.y;
  }
  EXPECT_EQ(clicks, 1) << "only the client area clicks";
  FreeObject(f);
}

// What the window manager may do with a form's size follows its border:
// a sizable form keeps its constraints also when the user sizes it, a form
// without a sizing border keeps the size the program gives it, and the
// program's own sizing still takes effect.
TEST_F(FormTest, TheWindowManagersSizingKeepsToTheBorderAndTheConstraints) {
  struct Case {
    TFormBorderStyle border;
    bool fixed;
  } cases[] = {{bsSizeable, false}, {bsSizeToolWin, false}, {bsDialog, true}, {bsSingle, true}, {bsToolWindow, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.border));
    auto* f = CreateObject<TForm>(nullptr);
    f->SetBorderStyle(c.border);
    f->Constraints()->SetMinWidth(240);
    f->Constraints()->SetMinHeight(150);
    f->SetBounds(50, 40, 320, 200);
    f->Show();
    Pump();
    QWidget* w = platform::internal::WidgetOf(f->Handle());
    ASSERT_NE(w, nullptr);
    const auto limits = [&] {
      return std::to_string(w->minimumWidth()) + "x" + std::to_string(w->minimumHeight()) + ".." +
             (w->maximumWidth() == QWIDGETSIZE_MAX ? std::string("any") : std::to_string(w->maximumWidth())) + "x" +
             (w->maximumHeight() == QWIDGETSIZE_MAX ? std::string("any") : std::to_string(w->maximumHeight()));
    };
    EXPECT_EQ(limits(), c.fixed ? "320x200..320x200" : "240x150..anyxany");
    f->SetBounds(60, 50, 400, 260);
    Pump();
    EXPECT_EQ(w->width(), 400);
    EXPECT_EQ(w->height(), 260);
    EXPECT_EQ(f->Width(), 400);
    EXPECT_EQ(limits(), c.fixed ? "400x260..400x260" : "240x150..anyxany");
    // Constraints changed while the form is up hold from the next sizing on.
    f->Constraints()->SetMinWidth(300);
    f->SetBounds(60, 50, 280, 180);
    Pump();
    EXPECT_EQ(w->width(), 300);
    EXPECT_EQ(w->height(), 180);
    EXPECT_EQ(limits(), c.fixed ? "300x180..300x180" : "300x150..anyxany");
    FreeObject(f);
  }
}

// Popups that name a control of a form as their parent (a key tip, a
// drop-down panel) are windows of their own: their Visible shows them, and a
// popup form becomes the active window as any form does.
class TParentedPopup : public TCustomControl {
  KESTRANE_CLASS(TParentedPopup, TCustomControl)
public:
  explicit TParentedPopup(TComponent* AOwner) : TCustomControl(AOwner) {}

protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
  }
};
class TParentedPopupForm : public TForm {
  KESTRANE_CLASS(TParentedPopupForm, TForm)
public:
  explicit TParentedPopupForm(TComponent* AOwner) : TForm(AOwner) {}

protected:
  void CreateParams(TCreateParams& Params) override {
    TForm::CreateParams(Params);
    Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
  }
};

TEST_F(FormTest, PopupsWithAParentControlShowByTheirVisible) {
  auto* f = CreateObject<TForm>(nullptr);
  f->SetBounds(100, 100, 300, 200);
  auto* host = CreateObject<TCustomControl>(f);
  host->SetParent(f);
  host->SetBounds(0, 0, 100, 50);
  f->Show();
  Pump();

  auto* tip = CreateObject<TParentedPopup>(f);
  tip->SetVisible(false);
  tip->SetParent(host);
  tip->SetBounds(400, 400, 20, 16);
  tip->SetVisible(true);
  Pump();
  ASSERT_TRUE(tip->HandleAllocated());
  EXPECT_TRUE(GetWindowLongPtr(tip->Handle(), GWL_STYLE) & WS_VISIBLE);
  tip->SetVisible(false);
  EXPECT_FALSE(GetWindowLongPtr(tip->Handle(), GWL_STYLE) & WS_VISIBLE);
  // One without a parent shows itself where it places itself; hiding it
  // by its Visible hides it all the same.
  auto* free = CreateObject<TParentedPopup>(f);
  free->SetBounds(400, 400, 20, 16);
  SetWindowPos(free->Handle(), HWND_TOPMOST, 400, 400, 20, 16, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ASSERT_TRUE(GetWindowLongPtr(free->Handle(), GWL_STYLE) & WS_VISIBLE);
  free->SetVisible(false);
  EXPECT_FALSE(GetWindowLongPtr(free->Handle(), GWL_STYLE) & WS_VISIBLE);

  auto* drop = CreateObject<TParentedPopupForm>(f);
  drop->SetParent(host);
  drop->SetBounds(400, 300, 80, 60);
  drop->Show();
  Pump();
  ASSERT_TRUE(drop->HandleAllocated());
  EXPECT_TRUE(GetWindowLongPtr(drop->Handle(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(GetActiveWindow(), drop->Handle());
  drop->Hide();
  EXPECT_FALSE(GetWindowLongPtr(drop->Handle(), GWL_STYLE) & WS_VISIBLE);
  FreeObject(f);
}

TEST_F(FormTest, ControlsPaintThroughTheirCanvas) {
  auto* f = CreateObject<TForm>(nullptr);
  f->SetBounds(10, 10, 200, 150);
  f->SetColor(clWhite);
  int formPaints = 0;
  f->OnPaint = [&](TObject* Sender) {
    ++formPaints;
    auto* form = static_cast<TForm*>(Sender);
    form->Canvas()->Pen()->SetColor(clLime);
    form->Canvas()->MoveTo(0, 140);
    form->Canvas()->LineTo(10, 140);
  };
  auto* solid = CreateObject<TSolid>(f);
  solid->SetBounds(20, 20, 40, 30);
  solid->SetParent(f);
  auto* mark = CreateObject<TMark>(f);
  mark->SetBounds(100, 20, 10, 10);
  mark->SetParent(f);
  f->Show();
  HWND h = f->Handle();
  EXPECT_EQ(PixelAt(h, 30, 30), 0xFF0000u) << "the custom control's own window";
  EXPECT_EQ(PixelAt(h, 105, 25), 0x0000FFu) << "the graphic control on its parent";
  EXPECT_EQ(PixelAt(h, 110, 25), 0xFFFFFFu) << "the background is the form's colour";
  EXPECT_EQ(PixelAt(h, 5, 140), 0x00FF00u) << "OnPaint draws on the form";
  EXPECT_EQ(PixelAt(h, 10, 140), 0xFFFFFFu) << "a line leaves out its end pixel";
  EXPECT_GE(formPaints, 1);
  // Repaint after a change.
  solid->Fill = clYellow;
  solid->Invalidate();
  EXPECT_EQ(PixelAt(h, 30, 30), 0xFFFF00u);
  FreeObject(f);
}

TEST_F(FormTest, ExceptionsInHandlersReachTheApplicationHandler) {
  auto* f = CreateObject<TForm>(nullptr);
  f->Show();
  std::vector<std::string> caught;
  Application->OnException = [&](TObject*, Exception& E) { caught.push_back(ToUtf8(E.Message())); };
  f->OnClick = [](TObject*) { throw EConvertError(u"'x' is not a valid integer value"); };
  Click(f->Handle(), 5, 5);
  f->OnClick = [](TObject*) { Abort(); };
  Click(f->Handle(), 5, 5);
  EXPECT_EQ(caught, (std::vector<std::string>{"'x' is not a valid integer value"})) << "EAbort stays silent";
  Application->OnException = nullptr;
  FreeObject(f);
}

TEST_F(FormTest, IdleRunsBeforeTheLoopWaits) {
  int idles = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    ++idles;
    done = true;
  };
  // A waiting message is handled without idling; with none waiting the
  // loop is idle before it waits for the next one.
  PostMessage(nullptr, WM_USER, 0, 0);
  Application->HandleMessage();
  EXPECT_EQ(idles, 0);
  bool ticked = false;
  UINT_PTR timer = SetTimer(nullptr, 0, 20, [&](HWND, UINT, UINT_PTR, DWORD) { ticked = true; });
  for (int i = 0; i < 50 && !ticked; ++i) Application->HandleMessage();
  KillTimer(nullptr, timer);
  EXPECT_TRUE(ticked);
  EXPECT_GE(idles, 1);
  Application->OnIdle = nullptr;
}

TEST_F(FormTest, ScreenAnswersTheProfileAndKeepsTheCursorTable) {
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_GT(Screen->Width(), 0);
  EXPECT_EQ(Screen->WorkAreaRect(), platform::WorkAreaRect());
  EXPECT_EQ(platform::StandardCursorId(Screen->Cursors(crHandPoint)), IDC_HAND);
  EXPECT_EQ(platform::StandardCursorId(Screen->Cursors(crDefault)), IDC_ARROW);
  EXPECT_EQ(platform::StandardCursorId(Screen->Cursors(7)), IDC_ARROW) << "an empty slot gives the arrow";
  HCURSOR mine = LoadCursor(nullptr, IDC_CROSS);
  Screen->SetCursors(1, mine);
  EXPECT_EQ(Screen->Cursors(1), mine);
  Screen->SetCursor(1);
  EXPECT_EQ(GetCursor(), mine);
  EXPECT_EQ(platform::ApplicationCursor(), mine) << "the screen cursor covers every window";
  Screen->SetCursor(crDefault);
  EXPECT_EQ(platform::ApplicationCursor(), nullptr);
  Screen->SetCursors(1, nullptr);
  EXPECT_EQ(platform::StandardCursorId(Screen->Cursors(1)), IDC_ARROW);
  // The active form follows activation.
  auto* f = CreateObject<TForm>(nullptr);
  f->Show();
  SendMessage(f->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(Screen->ActiveForm(), f);
  FreeObject(f);
  EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

TEST(Accelerators, TheCharacterAfterASingleAmpersand) {
  struct Case {
    Word vk;
    const char16_t* caption;
    bool accel;
  } cases[] = {{'O', u"&Open", true}, {'O', u"&open", true}, {'P', u"O&pen", true}, {'O', u"Open", false},
               {'B', u"A && B", false}, {'B', u"A && &B", true}, {'X', u"Ends with &", false}};
  for (auto& c : cases) EXPECT_EQ(IsAccel(c.vk, c.caption), c.accel) << ToUtf8(c.caption);
}

}  // namespace
