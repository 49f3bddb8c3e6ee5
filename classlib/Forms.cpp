// Forms, the application object and the screen.
#include "classlib/Forms.h"
#include "classlib/Menus.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "classlib/ActnList.h"
#include "classlib/AppEvnts.h"
#include "classlib/StdActns.h"
#include "platform/Cursors.h"
#include "platform/MessageBox.h"
#include "platform/TopmostWindows.h"
#include "platform/Metrics.h"
#include "platform/Version.h"

namespace {

void DoneApplication() {
  if (!Application) return;
  // The forms go while the window system is still there.
  while (Application->ComponentCount() > 0) FreeObject(Application->Components(Application->ComponentCount() - 1));
}

struct GlobalObjects {
  GlobalObjects() {
    Application = new TApplication(nullptr);
    Application->AfterConstruction();
    Screen = new TScreen(nullptr);
    Screen->AfterConstruction();
  }
};

int IdcOf(TCursor c) {
  switch (c) {
    case crDefault: case crArrow: return IDC_ARROW;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: case crVSplit: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: case crHSplit: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: case crSQLWait: return IDC_WAIT;
    case crDrag: case crMultiDrag: return IDC_ARROW;
    case crNoDrop: case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    default: return 0;
  }
}

}  // namespace

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
static GlobalObjects gGlobalObjects;

// ---- Hooks the control classes call ------------------------------------------------------
void ApplicationControlDestroyed(TControl* Control) {
  if (Application) {
    if (Application->FMainForm == Control) Application->FMainForm = nullptr;
    if (Application->FMouseControl == Control) Application->FMouseControl = nullptr;
    if (Application->FHintControl == Control) {
      Application->FHintControl = nullptr;
      Application->HideHint();
    }
    if (Application->FHintWindow == Control) Application->FHintWindow = nullptr;
  }
  if (Screen) {
    if (Screen->FActiveControl == Control) Screen->FActiveControl = nullptr;
    if (Screen->FActiveForm == Control) Screen->FActiveForm = nullptr;
    for (TCustomForm* f : Screen->FForms) {
      if (f->FActiveControl == Control) f->FActiveControl = nullptr;
      if (f->FFocusedControl == Control) f->FFocusedControl = nullptr;
    }
  }
}
void ApplicationHintMouseMessage(TControl* Control, TMessage& Message) {
  if (Application) Application->HintMouseMessage(Control, Message);
}
TCursor ScreenCursorValue() { return Screen ? Screen->Cursor() : crDefault; }
HCURSOR ScreenCursorHandle(TCursor Cursor) {
  return Screen ? Screen->Cursors(Cursor) : LoadCursor(nullptr, IDC_ARROW);
}
void ApplicationHandleException(TObject* Sender) {
  if (Application) Application->HandleException(Sender);
}

// ==== TCustomForm =======================================================================
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FColor = clBtnFace;
  FParentColor = false;
  FParentFont = false;
  FParentShowHint = false;
  FVisible = false;
  FWidth = 320;
  FHeight = 240;
  FFormState.Include(fsCreating);
  auto* c = new TControlCanvas;
  c->SetControl(this);
  FCanvas = c;
}

TCustomForm::~TCustomForm() {
  if (Screen) Screen->RemoveForm(this);
  delete FCanvas;
}

void TCustomForm::AfterConstruction() {
  TWinControl::AfterConstruction();
  if (Screen) Screen->AddForm(this);
  BeginLoading();
  try {
    CreateComponents();
  } catch (...) {
    Loaded();
    throw;
  }
  Loaded();
  FFormState.Exclude(fsCreating);
  DoCreate();
  if (FFormStyle == fsMDIChild) Show();
}

void TCustomForm::BeforeDestruction() {
  if (Screen) Screen->RemoveForm(this);
  Destroying();
  DoDestroy();
  TWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate() {
  Fire(OnCreate, this);
}
void TCustomForm::DoDestroy() {
  Fire(OnDestroy, this);
}
void TCustomForm::DoShow() {
  Fire(OnShow, this);
}
void TCustomForm::DoHide() {
  Fire(OnHide, this);
}
void TCustomForm::DoClose(TCloseAction& Action) {
  Fire(OnClose, this, Action);
}
void TCustomForm::Activate() {
  Fire(OnActivate, this);
}
void TCustomForm::Deactivate() {
  Fire(OnDeactivate, this);
}
void TCustomForm::Paint() {
  Fire(OnPaint, this);
}
void TCustomForm::PaintWindow(HDC DC) {
  auto* c = static_cast<TControlCanvas*>(FCanvas);
  c->FreeHandle();
  c->Lock();
  c->SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    c->SetHandle(nullptr);
    c->Unlock();
    throw;
  }
  c->SetHandle(nullptr);
  c->Unlock();
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (FParent) return;  // a form placed on another control is a child window
  DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  DWORD ex = 0;
  switch (FBorderStyle) {
    case bsNone: style |= WS_POPUP; break;
    case bsSingle: style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: style |= WS_POPUP | WS_CAPTION; ex |= WS_EX_DLGMODALFRAME; break;
    case bsToolWindow: style |= WS_CAPTION; ex |= WS_EX_TOOLWINDOW; break;
    case bsSizeToolWin: style |= WS_CAPTION | WS_THICKFRAME; ex |= WS_EX_TOOLWINDOW; break;
  }
  if (FBorderStyle != bsNone) {
    if (FBorderIcons.Contains(biSystemMenu)) style |= WS_SYSMENU;
    if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
      if (FBorderIcons.Contains(biMinimize)) style |= WS_MINIMIZEBOX;
      if (FBorderIcons.Contains(biMaximize)) style |= WS_MAXIMIZEBOX;
    }
  }
  if (FFormStyle == fsStayOnTop) ex |= WS_EX_TOPMOST;
  if (!FEnabled) style |= WS_DISABLED;
  Params.WndParent = nullptr;
  if (FFormStyle == fsMDIChild) {
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || main == this || main->FormStyle() != fsMDIForm || !main->ClientHandle())
      throw EInvalidOperation(u"Cannot create form. No MDI forms are currently active");
    ex |= WS_EX_MDICHILD;
    style &= ~WS_POPUP;
    Params.WndParent = main->ClientHandle();
    // Placed before the window exists: a child maximised as it comes up
    // restores to this place.
    if (!FPlaced && (FPosition == poDefault || FPosition == poDefaultPosOnly || FPosition == poDefaultSizeOnly)) {
      FPlaced = true;
      PlaceMDIChild();
      Params.X = FLeft;
      Params.Y = FTop;
      Params.Width = FWidth;
      Params.Height = FHeight;
    }
  }
  Params.Style = style;
  Params.ExStyle = ex;
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  OwnByMainForm();
  if (FFormStyle == fsMDIForm && !FClientHandle) {
    TRect r = ClientRect();
    FClientHandle = CreateWindowEx(0, MDICLIENT_CLASS, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.Left, r.Top,
                                   r.Width(), r.Height(), FHandle, nullptr, nullptr, nullptr);
  }
}

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (FMenu == Value) return;
  if (FMenu) {
    FMenu->RemoveFreeNotification(this);
    FMenu->AttachToForm(nullptr);
  }
  FMenu = Value;
  if (Value) {
    Value->FreeNotification(this);
    if (HandleAllocated()) Value->AttachToForm(this);
  }
  if (HandleAllocated()) Realign();
}
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMenu) FMenu = nullptr;
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(FWindowMenu)) FWindowMenu = nullptr;
}

void TCustomForm::WndProc(TMessage& Message) {
  if (FMenu && FMenu->MenuMessage(Message)) return;
  TWinControl::WndProc(Message);
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  // The menu bar takes the top of the client area.
  if (FMenu) {
    if (!FMenu->BarWindow() && HandleAllocated()) FMenu->AttachToForm(this);
    Rect.Top += FMenu->BarHeight();
  }
  TWinControl::AlignControls(AControl, Rect);
  // The MDI client fills what the aligned controls leave.
  if (FClientHandle && IsWindow(FClientHandle))
    MoveWindow(FClientHandle, Rect.Left, Rect.Top, std::max<LONG>(Rect.Width(), 0), std::max<LONG>(Rect.Height(), 0), true);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated() && !FParent) {
    bool visible = FVisible;
    RecreateWnd();
    if (visible && HandleAllocated()) ShowWindow(FHandle, SW_SHOW);
  }
}
void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  FBorderIcons = Value;
  if (HandleAllocated() && !FParent) {
    TCreateParams p;
    CreateParams(p);
    SetWindowLongPtr(FHandle, GWL_STYLE, static_cast<LONG_PTR>(p.Style));
  }
}
void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  if (HandleAllocated() && (Value == fsMDIChild || FFormStyle == fsMDIChild || Value == fsMDIForm || FFormStyle == fsMDIForm))
    throw EInvalidOperation(u"Cannot change the form style of a form that has a window");
  FFormStyle = Value;
  if (HandleAllocated()) {
    SetWindowPos(FHandle, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}
void TCustomForm::SetWindowState(TWindowState Value) {
  if (FWindowState == Value) return;
  FWindowState = Value;
  if (HandleAllocated() && FVisible) {
    static const int cmd[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    ShowWindow(FHandle, cmd[Value]);
  }
}

// ---- Showing and closing -------------------------------------------------------------------------
// A tool window (one that does not stay on top of everything) belongs to
// the program's main window: the window system keeps it above that window,
// also a maximised one, and below the windows of other programs once the
// user switches to one.
bool TCustomForm::OwnedToolWindow() const {
  return !FParent && (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) && FFormStyle == fsNormal;
}
void TCustomForm::OwnByMainForm() {
  if (!OwnedToolWindow() || !HandleAllocated() || FFormState.Contains(fsModal)) return;
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (!main || main == this || !main->HandleAllocated()) return;
  if (reinterpret_cast<HWND>(GetWindowLongPtr(FHandle, GWLP_HWNDPARENT)) == main->Handle()) return;
  SetWindowLongPtr(FHandle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(main->Handle()));
}

HWND TCustomForm::DialogOwner(HWND Active) {
  auto* form = dynamic_cast<TCustomForm*>(TWinControl::FindControl(Active));
  if (!form || !form->OwnedToolWindow()) return Active;
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  return main && main != form && main->HandleAllocated() && IsWindowVisible(main->Handle()) ? main->Handle() : Active;
}

void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated()) {
    if (FFormStyle == fsMDIChild) SendMessage(GetParent(FHandle), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(FHandle), 0);
    else BringWindowToTop(FHandle);
  }
}
void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::PlaceOnFirstShow() {
  if (FPlaced || FParent) return;
  FPlaced = true;
  if (FFormStyle == fsMDIChild) return;  // placed with its window
  TRect area = Rect(0, 0, 0, 0);
  TCustomForm* center = nullptr;
  switch (FPosition) {
    case poScreenCenter: case poDesktopCenter: area = Screen->WorkAreaRect(); break;
    case poMainFormCenter: center = Application->MainForm(); break;
    case poOwnerFormCenter: center = dynamic_cast<TCustomForm*>(Owner()); break;
    default: return;
  }
  if (center == this) center = nullptr;
  if (center && center->HandleAllocated()) {
    RECT r;
    GetWindowRect(center->Handle(), &r);
    area = r;
  } else if (FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
    area = Screen->WorkAreaRect();
  }
  SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth, FHeight);
}

// A default MDI child takes three quarters of the client area and opens one
// caption below and right of the active child; where it would leave the
// client area it starts again at the top-left corner.
void TCustomForm::PlaceMDIChild() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (!main || !main->ClientHandle()) return;
  RECT client{};
  GetClientRect(main->ClientHandle(), &client);
  const Integer cw = client.right - client.left, ch = client.bottom - client.top;
  if (cw <= 0 || ch <= 0) return;
  Integer w = FWidth, h = FHeight;
  if (FPosition != poDefaultPosOnly) {
    w = cw * 3 / 4;
    h = ch * 3 / 4;
  }
  Integer x = FLeft, y = FTop;
  if (FPosition != poDefaultSizeOnly) {
    x = y = 0;
    TCustomForm* last = main->ActiveMDIChild();
    if (last && last != this && last->HandleAllocated() && !IsZoomed(last->Handle()) && !IsIconic(last->Handle())) {
      const Integer step = GetSystemMetrics(SM_CYCAPTION) + 4;
      x = last->Left() + step;
      y = last->Top() + step;
    }
    if (x + w > cw || y + h > ch) x = y = 0;
  }
  SetBounds(x, y, std::min(w, cw), std::min(h, ch));
}

void TCustomForm::CMVisibleChanged(TMessage& Message) {
  // A form inside another control shows with it; a popup form that only
  // names a control as its parent (a drop-down panel) is a window of its own
  // and shows like any form.
  if (FParent) {
    if (FVisible) HandleNeeded();
    const bool popup = HandleAllocated() && !(GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD);
    if (!popup) {
      TWinControl::CMVisibleChanged(Message);
      return;
    }
  }
  auto alive = FAlive;
  if (FVisible) {
    HandleNeeded();
    PlaceOnFirstShow();
    DoShow();
    if (!*alive || !FVisible) return;
    FFormState.Include(fsVisible);
    static const int cmd[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    // An MDI child that came up maximised beside a maximised child stays so.
    const bool keepState = FFormStyle == fsMDIChild && FWindowState == wsNormal;
    // A tool window comes up beside the window the user works in and leaves
    // it the keyboard: it is activated only when clicked. Its owner may have
    // had no window yet when its own was made.
    const bool beside = (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) &&
                        (FFormStyle == fsStayOnTop || OwnedToolWindow()) && !FFormState.Contains(fsModal) &&
                        FWindowState == wsNormal;
    if (beside) OwnByMainForm();
    ShowWindow(FHandle, beside ? SW_SHOWNA : keepState ? SW_SHOW : cmd[FWindowState]);
    if (!*alive) return;
    if (FFormStyle != fsMDIChild && !beside) SetActiveWindow(FHandle);
  } else {
    if (!HandleAllocated()) return;
    DoHide();
    if (!*alive) return;
    FFormState.Exclude(fsVisible);
    ShowWindow(FHandle, SW_HIDE);
  }
}

bool TCustomForm::CloseQuery() {
  if (FFormStyle == fsMDIForm) {
    for (Integer i = 0; i < MDIChildCount(); ++i)
      if (!MDIChildren(i)->CloseQuery()) return false;
  }
  bool canClose = true;
  Fire(OnCloseQuery, this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  auto alive = FAlive;
  if (!CloseQuery() || !*alive) return;
  TCloseAction action = caHide;
  if (FFormStyle == fsMDIChild) action = FBorderIcons.Contains(biMinimize) ? caMinimize : caNone;
  DoClose(action);
  if (!*alive || action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: Release(); break;
  }
}

void TCustomForm::CloseModal() {
  auto alive = FAlive;
  TCloseAction action = caNone;
  if (CloseQuery()) {
    if (!*alive) return;
    action = caHide;
    DoClose(action);
  }
  if (!*alive) return;
  if (action == caNone) FModalResult = mrNone;
  else if (action == caFree) Release();
}

TModalResult TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation(u"Cannot make a visible window modal");
  auto alive = FAlive;
  ReleaseCapture();
  // The window belongs to the window the user was working in (else to the
  // main form): the window system keeps it above that window, also when
  // that window is clicked while it waits.
  HandleNeeded();
  HWND owner = DialogOwner(GetActiveWindow());
  if (!owner || owner == FHandle || !IsWindowVisible(owner)) {
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    owner = main && main != this && main->HandleAllocated() ? main->Handle() : nullptr;
  }
  SetWindowLongPtr(FHandle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  // Opened from a tool window, the window belongs to the main window, which
  // gets the activation back: the keyboard then goes on to the tool window's
  // field it came from.
  std::optional<platform::KeyboardGoesBack> back(std::in_place, owner);
  FFormState.Include(fsModal);
  // Every other window of the program waits.
  std::vector<std::pair<HWND, std::shared_ptr<bool>>> disabled;
  for (Integer i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f != this && f->HandleAllocated() && IsWindowVisible(f->Handle()) && IsWindowEnabled(f->Handle()) &&
        !f->Parent() && f->FormStyle() != fsMDIChild) {
      disabled.push_back({f->Handle(), f->AliveToken()});
      EnableWindow(f->Handle(), false);
    }
  }
  // Windows that stay on top would cover the modal window (and its
  // buttons): they stay on top again when it has closed.
  std::optional<TopmostWindowsGiveWay> giveWay(std::in_place, FHandle);
  auto restoreOnTop = [&] { giveWay.reset(); };
  Application->ModalStarted();
  FModalResult = mrNone;
  TModalResult result = mrCancel;
  try {
    Show();
    while (*alive) {
      Application->HandleMessage();
      if (!*alive) break;
      if (Application->Terminated()) FModalResult = mrCancel;
      else if (FModalResult != mrNone) CloseModal();
      if (!*alive || FModalResult != mrNone) break;
    }
    if (*alive) result = FModalResult;
  } catch (...) {
    for (auto& [h, token] : disabled)
      if (*token) EnableWindow(h, true);
    restoreOnTop();
    Application->ModalFinished();
    if (*alive) {
      FFormState.Exclude(fsModal);
      Hide();
    }
    throw;
  }
  // Closed by its own button, the window had the activation: the window
  // that opened it gets it back, also when the user was in another program
  // meanwhile (the window system would hand it to that program). A result
  // the user gave counts as well: the program hears of the activation a
  // little after the window system gave it, so a click that went straight
  // from another program to the button may close the window before then.
  const bool hadActivation =
      *alive && (GetActiveWindow() == FHandle || (FModalResult != mrNone && !Application->Terminated()));
  for (auto& [h, token] : disabled)
    if (*token) EnableWindow(h, true);
  restoreOnTop();
  const bool giveBack = hadActivation && owner && IsWindow(owner) && IsWindowVisible(owner) && IsWindowEnabled(owner);
  // Asked while this window is still up and in front, the window system
  // takes the request as the user's; once it is gone, it may already have
  // handed the activation to another program and refuse a request from one
  // that is not in front. Asked again afterwards, in case it was not.
  if (giveBack) SetActiveWindow(owner);
  Application->ModalFinished();
  if (*alive) {
    FFormState.Exclude(fsModal);
    Hide();
  }
  if (giveBack && GetActiveWindow() != owner) SetActiveWindow(owner);
  KeepFocusInFrontChild();
  if (!giveBack) back->Forget();
  back.reset();
  return result;
}

// While the program waited for a modal window its main form gave up the
// keyboard; when it gets it back, the window system hands it to where it was
// last, which may be a drawing behind the one in front (one made active while
// the frame was not the active window). The child in front takes it, so it
// stays in front and every command reaches it.
void TCustomForm::KeepFocusInFrontChild() {
  TCustomForm* frame = Application ? Application->MainForm() : nullptr;
  if (!frame || frame->FormStyle() != fsMDIForm || !frame->HandleAllocated()) return;
  TCustomForm* front = frame->ActiveMDIChild();
  if (!front || !front->HandleAllocated() || !IsWindowVisible(front->Handle())) return;
  const HWND focus = ::GetFocus();
  if (focus && (focus == front->Handle() || IsChild(front->Handle(), focus))) return;
  ::SetFocus(front->Handle());
}

void TCustomForm::Release() {
  // The notice travels to the form's window, so that it is dropped when the
  // form goes some other way first.
  PostMessage(Handle(), CM_RELEASE, 0, 0);
}
void TCustomForm::CMRelease(TMessage&) { FreeObject(this); }

void TCustomForm::SetFocus() {
  if (!HandleAllocated() || !IsWindowVisible(FHandle) || !FEnabled)
    throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  SetActiveWindow(FHandle);
  ::SetFocus(FActiveControl && FActiveControl->CanFocus() ? FActiveControl->Handle() : FHandle);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control && (!ContainsControl(Control) || Control == this)) throw EInvalidOperation(u"Invalid control");
  FActiveControl = Control;
  if (Control && FActive && Control->CanFocus()) Control->SetFocus();
}

void TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control == FFocusedControl) return;
  TWinControl* old = FFocusedControl;
  std::shared_ptr<bool> oldAlive = old ? old->AliveToken() : nullptr;
  FFocusedControl = Control;
  if (Control != this) FActiveControl = Control;
  if (Screen) Screen->SetFocusedControl(Control);
  auto alive = FAlive;
  if (old && *oldAlive && old != this) old->Perform(CM_EXIT, 0, 0);
  if (!*alive) return;
  Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
  if (!*alive) return;
  if (Control && Control != this && FFocusedControl == Control) Control->Perform(CM_ENTER, 0, 0);
}

// ---- Messages of forms ------------------------------------------------------------------------
void TCustomForm::WMPaint(TMessage& Message) {
  FControlState.Include(csCustomPaint);
  PaintHandler(Message);
}
void TCustomForm::WMActivate(TMessage& Message) {
  auto alive = FAlive;
  DefaultHandler(Message);
  if (!*alive || FFormStyle == fsMDIChild) return;
  bool activating = LOWORD(Message.WParam) != WA_INACTIVE;
  if (activating == FActive) return;
  FActive = activating;
  if (activating) {
    if (Screen) Screen->SetActiveForm(this);
    if (!*alive) return;
    HWND focus = ::GetFocus();
    if (!focus || (focus != FHandle && !IsChild(FHandle, focus))) {
      if (FActiveControl && FActiveControl->CanFocus()) ::SetFocus(FActiveControl->Handle());
      else ::SetFocus(FHandle);
    }
    if (!*alive) return;
    // The frame active again (the user came back from another window, by
    // a click anywhere on it or by the keyboard) gives the keys to the
    // drawing in front, which its shortcuts and Enter and Escape act on.
    if (FFormStyle == fsMDIForm) KeepFocusInFrontChild();
    if (!*alive) return;
    FFormState.Include(fsActivated);
    Activate();
  } else {
    Deactivate();
  }
}
void TCustomForm::WMMDIActivate(TMessage& Message) {
  auto alive = FAlive;
  DefaultHandler(Message);
  if (!*alive || FFormStyle != fsMDIChild) return;
  HWND activated = reinterpret_cast<HWND>(Message.LParam);
  HWND deactivated = reinterpret_cast<HWND>(Message.WParam);
  if (activated == FHandle && !FActive) {
    FActive = true;
    HWND focus = ::GetFocus();
    if (!focus || (focus != FHandle && !IsChild(FHandle, focus))) {
      if (FActiveControl && FActiveControl->CanFocus()) ::SetFocus(FActiveControl->Handle());
      else ::SetFocus(FHandle);
    }
    if (!*alive) return;
    Activate();
  } else if (deactivated == FHandle && activated != FHandle && FActive) {
    FActive = false;
    Deactivate();
  }
}
void TCustomForm::WMClose(TMessage&) { Close(); }
// The window manager's resizing keeps to the form's constraints, as the
// program's own does.
void TCustomForm::WMGetMinMaxInfo(TMessage& Message) {
  TWinControl::WMGetMinMaxInfo(Message);
  auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  if (!info || ComponentState().Contains(csLoading)) return;
  const TSizeConstraints* c = Constraints();
  if (c->MinWidth() > 0) info->ptMinTrackSize.x = c->MinWidth();
  if (c->MinHeight() > 0) info->ptMinTrackSize.y = c->MinHeight();
  if (c->MaxWidth() > 0) info->ptMaxTrackSize.x = c->MaxWidth();
  if (c->MaxHeight() > 0) info->ptMaxTrackSize.y = c->MaxHeight();
}

void TCustomForm::WMSize(TMessage& Message) {
  if (!FParent) {
    switch (Message.WParam) {
      case SIZE_MAXIMIZED: FWindowState = wsMaximized; break;
      case SIZE_MINIMIZED: FWindowState = wsMinimized; break;
      default: if (!IsIconic(FHandle) && !IsZoomed(FHandle)) FWindowState = wsNormal; break;
    }
  }
  TWinControl::WMSize(Message);
}
void TCustomForm::WMDestroy(TMessage& Message) {
  FClientHandle = nullptr;
  DefaultHandler(Message);
}
void TCustomForm::CMDialogKey(TMessage& Message) {
  Word key = Message.CharCode();
  TShiftState shift = KeyDataToShiftState(Message.KeyData());
  if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
    SelectNext(FActiveControl, !shift.Contains(ssShift), true);
    Message.Result = 1;
    return;
  }
  TWinControl::CMDialogKey(Message);
}
void TCustomForm::CMTextChanged(TMessage& Message) { TWinControl::CMTextChanged(Message); }

bool TCustomForm::IsShortCut(TMessage& Message) {
  auto alive = FAlive;
  bool handled = false;
  Fire(OnShortCut, Message, handled);
  if (handled || !*alive) return true;
  if (FMenu && FMenu->IsShortCut(Message)) return true;
  if (!*alive) return true;
  Word key = Message.CharCode();
  TShiftState shift = KeyDataToShiftState(Message.KeyData());
  for (Integer i = 0; i < ComponentCount() && *alive; ++i) {
    if (auto* list = dynamic_cast<TCustomActionList*>(Components(i)))
      if (list->IsShortCut(key, shift)) return true;
  }
  if (!*alive) return true;
  if (FFormStyle == fsMDIChild && Application && Application->MainForm() && Application->MainForm() != this)
    return Application->MainForm()->IsShortCut(Message);
  return false;
}

// ---- MDI ------------------------------------------------------------------------------------------
Integer TCustomForm::MDIChildCount() const {
  if (!FClientHandle) return 0;
  Integer n = 0;
  for (HWND h : GetChildWindows(FClientHandle))
    if (dynamic_cast<TCustomForm*>(FindControl(h))) ++n;
  return n;
}
TCustomForm* TCustomForm::MDIChildren(Integer I) const {
  if (FClientHandle) {
    Integer n = 0;
    for (HWND h : GetChildWindows(FClientHandle))
      if (auto* f = dynamic_cast<TCustomForm*>(FindControl(h))) {
        if (n == I) return f;
        ++n;
      }
  }
  throw EListError(Format(u"List index out of bounds (%d)", {I}));
}
TCustomForm* TCustomForm::ActiveMDIChild() const {
  if (!FClientHandle) return nullptr;
  return dynamic_cast<TCustomForm*>(FindControl(reinterpret_cast<HWND>(SendMessage(FClientHandle, WM_MDIGETACTIVE, 0, 0))));
}
void TCustomForm::Cascade() {
  if (FClientHandle) SendMessage(FClientHandle, WM_MDICASCADE, 0, 0);
}
void TCustomForm::Tile() {
  if (FClientHandle) SendMessage(FClientHandle, WM_MDITILE, 0, 0);
}
void TCustomForm::Next() {
  if (FClientHandle) SendMessage(FClientHandle, WM_MDINEXT, 0, 0);
}
void TCustomForm::Previous() {
  if (FClientHandle) SendMessage(FClientHandle, WM_MDINEXT, 0, 1);
}
void TCustomForm::ArrangeIcons() {
  if (FClientHandle) SendMessage(FClientHandle, WM_MDIICONARRANGE, 0, 0);
}

// ---- Accelerators ---------------------------------------------------------------------------------
bool IsAccel(Word VK, const String& Str) {
  Char c = GetHotkeyChar(Str);
  if (!c) return false;
  auto up = [](Char x) -> Char { return (x >= u'a' && x <= u'z') ? static_cast<Char>(x - 32) : x; };
  return up(c) == up(static_cast<Char>(VK));
}
Char GetHotkeyChar(const String& Text) {
  for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
    if (Text[i] != u'&') continue;
    if (Text[i + 1] == u'&') {
      ++i;  // "&&" is a plain ampersand
      continue;
    }
    return Text[i + 1];
  }
  return 0;
}

// ==== TScreen ==========================================================================================
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() = default;

Integer TScreen::Width() const { return platform::ScreenRect().Width(); }
Integer TScreen::Height() const { return platform::ScreenRect().Height(); }
TRect TScreen::WorkAreaRect() const { return platform::WorkAreaRect(); }
TRect TScreen::DesktopRect() const { return platform::ScreenRect(); }

HCURSOR TScreen::Cursors(Integer Index) const {
  if (Index > 0 || Index < crSizeAll) {
    for (auto& [i, h] : FCursorTable)
      if (i == Index) return h;
    return LoadCursor(nullptr, IDC_ARROW);
  }
  if (Index == crNone) return nullptr;
  return LoadCursor(nullptr, IdcOf(static_cast<TCursor>(Index)));
}
void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
  if (Index <= 0 && Index >= crSizeAll) return;  // the standard shapes stay
  for (auto it = FCursorTable.begin(); it != FCursorTable.end(); ++it) {
    if (it->first != Index) continue;
    HCURSOR old = it->second;
    if (Handle) it->second = Handle;
    else FCursorTable.erase(it);
    if (Index == FCursor) platform::SetApplicationCursor(Cursors(FCursor));
    if (old != Handle) {
      if (GetCursor() == old) ::SetCursor(Cursors(FCursor != crDefault ? FCursor : crArrow));
      DestroyCursor(old);
    }
    return;
  }
  if (Handle) FCursorTable.push_back({Index, Handle});
}
void TScreen::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  // The cursor covers every window, native ones too, until crDefault.
  platform::SetApplicationCursor(Value == crDefault ? nullptr : Cursors(Value));
  if (Value == crDefault) {
    // The window under the cursor chooses again.
    POINT p;
    GetCursorPos(&p);
    HWND h = WindowFromPoint(p);
    if (h) {
      LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
      SendMessage(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(static_cast<LONG>(hit), WM_MOUSEMOVE));
    } else {
      ::SetCursor(Cursors(crArrow));
    }
  } else {
    ::SetCursor(Cursors(Value));
  }
}
TCustomForm* TScreen::Forms(Integer Index) const {
  if (Index < 0 || Index >= FormCount()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FForms[Index];
}
void TScreen::AddForm(TCustomForm* Form) {
  if (std::find(FForms.begin(), FForms.end(), Form) == FForms.end()) FForms.push_back(Form);
}
void TScreen::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  if (FActiveForm == Form) FActiveForm = nullptr;
}
void TScreen::SetActiveForm(TCustomForm* Form) {
  if (FActiveForm == Form) return;
  FActiveForm = Form;
  // The active form moves to the front of the list.
  auto it = std::find(FForms.begin(), FForms.end(), Form);
  if (it != FForms.end()) std::rotate(FForms.begin(), it, it + 1);
  Fire(OnActiveFormChange, this);
}
void TScreen::SetFocusedControl(TWinControl* Control) {
  if (FActiveControl == Control) return;
  FActiveControl = Control;
  Fire(OnActiveControlChange, this);
}

// ==== TApplication ======================================================================================
TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  FHintWindowClass = [](TComponent* AOwner2) -> THintWindow* { return CreateObject<THintWindow>(AOwner2); };
}
TApplication::~TApplication() {
  StopHintTimer();
  if (FHandle) DestroyWindow(FHandle);
  platform::SetMessageFilter(nullptr);
  platform::SetIdleHandler(nullptr);
}

void TApplication::Initialize() {
  if (FInitialized) return;
  FInitialized = true;
  platform::InitializeApplication();
  platform::SetMessageFilter([this](MSG& m) { return ProcessMessage(m); });
  platform::SetIdleHandler([this] { Idle(); });
  Handle();
}

HWND TApplication::Handle() {
  if (FHandle && IsWindow(FHandle)) return FHandle;
  static const std::u16string kClass = u"TApplication";
  WNDCLASS wc;
  if (!GetClassInfo(kClass, wc)) {
    static WNDPROC proc = MakeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (Application && Application->FHandle == h) Application->AppWndProc(m, w);
      return DefWindowProc(h, m, w, l);
    });
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kClass;
    RegisterClass(wc);
  }
  platform::InitializeApplication();
  // Hidden, never shown: it only takes messages.
  FHandle = CreateWindowEx(0, kClass, FTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return FHandle;
}

void TApplication::AppWndProc(UINT Msg, WPARAM WParam) {
  switch (Msg) {
    case WM_ACTIVATEAPP:
      FActive = WParam != 0;
      if (FActive) CancelHint();
      PostMessage(FHandle, FActive ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
      break;
    case CM_ACTIVATE:
      Fire(OnActivate, this);
      DispatchApplicationEvents(FEvents, [this](TApplicationEvents* e) { Fire(e->OnActivate, this); });
      break;
    case CM_DEACTIVATE:
      CancelHint();
      Fire(OnDeactivate, this);
      DispatchApplicationEvents(FEvents, [this](TApplicationEvents* e) { Fire(e->OnDeactivate, this); });
      break;
    default:
      break;
  }
}

void TApplication::AddApplicationEvents(TApplicationEvents* Events) {
  if (std::find(FEvents.begin(), FEvents.end(), Events) == FEvents.end()) FEvents.push_back(Events);
  Handle();
}
void TApplication::RemoveApplicationEvents(TApplicationEvents* Events) {
  FEvents.erase(std::remove(FEvents.begin(), FEvents.end(), Events), FEvents.end());
}

void TApplication::Minimize() {
  if (!FMainForm) return;
  if (FMainForm->HandleAllocated() && IsIconic(FMainForm->Handle())) return;
  FMainForm->SetWindowState(wsMinimized);
  Fire(OnMinimize, this);
  DispatchApplicationEvents(FEvents, [this](TApplicationEvents* e) { Fire(e->OnMinimize, this); });
}

void TApplication::Restore() {
  if (!FMainForm || FMainForm->WindowState() != wsMinimized) return;
  FMainForm->SetWindowState(wsNormal);
  Fire(OnRestore, this);
  DispatchApplicationEvents(FEvents, [this](TApplicationEvents* e) { Fire(e->OnRestore, this); });
}

String TApplication::ExeName() const { return FromUtf8(platform::ExecutablePath()); }

void TApplication::Run() {
  Initialize();
  if (FMainForm && FShowMainForm) {
    if (FMainForm->WindowState() == wsMinimized) ShowWindow(FMainForm->Handle(), SW_SHOWMINNOACTIVE);
    FMainForm->Show();
  }
  while (!FTerminated) HandleMessage();
  // The forms go with the loop, while the window system is still there
  // (OnDestroy handlers see their windows).
  DoneApplication();
}

void TApplication::Terminate() {
  if (FTerminated) return;
  PostQuitMessage(0);
}

namespace {
// Takes one message from the queue; unless the application handles it
// (ProcessMessage), it is translated and dispatched. False when none waits.
bool PumpOne(TApplication* App, UINT Flags = 0) {
  MSG msg;
  if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE | Flags)) return false;
  if (!App->ProcessMessage(msg)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}
// Handles the waiting messages (or waits for one); an exception a handler
// lets out goes to the application's handler.
void PumpMessages(TApplication* App, bool Wait) {
  App->Initialize();
  try {
    if (Wait) {
      if (!PumpOne(App)) {
        WaitMessage();
        PumpOne(App);
      }
    } else {
      // What waits now is handled; what the handlers post meanwhile waits
      // for the next pass (a message that posts itself again cannot keep
      // the caller here).
      MSG msg;
      PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
      while (PumpOne(App, PM_NOYIELD)) {
      }
    }
  } catch (...) {
    App->HandleException(App);
  }
}
}  // namespace

void TApplication::ProcessMessages() { PumpMessages(this, false); }

void TApplication::HandleMessage() { PumpMessages(this, true); }

void TApplication::Idle() {
  try {
    TControlCanvas::FreeDeviceContexts();
    DoMouseIdle();
    // Actions bring their state up to date.
    for (Integer i = 0; Screen && i < Screen->FormCount(); ++i) {
      TCustomForm* f = Screen->Forms(i);
      if (!f->Visible()) continue;
      for (Integer j = 0; j < f->ComponentCount(); ++j)
        if (auto* list = dynamic_cast<TCustomActionList*>(f->Components(j))) list->UpdateActions();
    }
    bool done = true;
    Fire(OnIdle, this, done);
    DispatchApplicationEvents(FEvents, [this, &done](TApplicationEvents* e) { Fire(e->OnIdle, this, done); });
  } catch (...) {
    HandleException(this);
  }
}

bool TApplication::ProcessMessage(MSG& Msg) {
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  bool handled = false;
  Fire(OnMessage, Msg, handled);
  DispatchApplicationEvents(FEvents, [&](TApplicationEvents* e) { Fire(e->OnMessage, Msg, handled); });
  if (handled) return true;
  if (FHintWindow && FHintActive && FHintWindow->IsHintMsg(Msg)) CancelHint();
  switch (Msg.message) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_NCMOUSEMOVE: {
      // Enter and leave notices for the control under the cursor.
      TControl* target = nullptr;
      if (!GetCapture() && Msg.hwnd && Msg.message != WM_NCMOUSEMOVE) {
        if (TWinControl* w = TWinControl::FindControl(Msg.hwnd)) {
          TControl* c = w->ControlAtPos(Point(GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)), true);
          target = c ? c : w;
        }
      } else {
        target = FindDragTarget(Msg.pt, true);
      }
      UpdateMouseControl(target);
      break;
    }
    case WM_MOUSELEAVE:
      if (!WindowFromPoint(Msg.pt) || !TWinControl::FindControl(WindowFromPoint(Msg.pt))) UpdateMouseControl(nullptr);
      break;
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
      // Shortcuts before translation: a key a shortcut took must not also
      // type its character or open the menu bar through its access key.
      if (TWinControl* w = TWinControl::FindControl(Msg.hwnd)) {
        if (TCustomForm* form = GetParentForm(w)) {
          TMessage m{Msg.message, Msg.wParam, Msg.lParam, 0};
          if (form->IsShortCut(m)) return true;
          NoteShortCutOffered(Msg.hwnd, Msg.message, Msg.wParam, Msg.lParam);
        }
      }
      break;
    default:
      break;
  }
  return false;
}

void TApplication::UpdateMouseControl(TControl* Target) {
  if (Target == FMouseControl) return;
  TControl* old = FMouseControl;
  FMouseControl = Target;
  if (old) {
    auto token = old->AliveToken();
    old->Perform(CM_MOUSELEAVE, 0, 0);
  }
  if (FMouseControl == Target && Target) Target->Perform(CM_MOUSEENTER, 0, 0);
}

void TApplication::DoMouseIdle() {
  POINT p;
  GetCursorPos(&p);
  HWND h = WindowFromPoint(p);
  if (!h && !FMouseControl) return;
  if (GetCapture()) return;
  UpdateMouseControl(h ? FindDragTarget(p, true) : nullptr);
}

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr e = std::current_exception();
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (EAbort&) {
    // A silent exception ends an action without a message.
  } catch (Exception& ex) {
    if (!DoException(Sender, ex)) ShowException(ex);
  } catch (std::exception& se) {
    Exception ex(FromUtf8(se.what()));
    if (!DoException(Sender, ex)) ShowException(ex);
  } catch (...) {
    Exception ex(u"Unknown exception");
    if (!DoException(Sender, ex)) ShowException(ex);
  }
}

// The application's and the events objects' exception handlers; false when
// there is none (the message is then shown).
bool TApplication::DoException(TObject* Sender, Exception& E) {
  bool any = static_cast<bool>(OnException);
  Fire(OnException, Sender, E);
  DispatchApplicationEvents(FEvents, [&](TApplicationEvents* e) {
    if (!e->OnException) return;
    any = true;
    Fire(e->OnException, Sender, E);
  });
  return any;
}

void TApplication::ShowException(const Exception& E) {
  String msg = E.Message();
  if (!msg.empty() && msg.back() > u'.') msg += u'.';
  platform::ShowMessageBox(ToUtf8(msg), ToUtf8(FTitle), platform::mbkWarning);
}

// ---- Hints ----------------------------------------------------------------------------------------------
void TApplication::SetHint(const String& Value) {
  if (FHint == Value) return;
  FHint = Value;
  if (OnHint) {
    Fire(OnHint, this);
  } else {
    // Nobody takes the hint here: it goes as a hint action to the active
    // form's controls (a status bar showing hints takes it).
    TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
    if (!form) form = FMainForm;
    if (form && !form->ComponentState().Contains(csDestroying)) {
      auto* action = CreateObject<THintAction>(nullptr);
      action->SetHint(FHint);
      try {
        ExecuteActionIn(form, action);
      } catch (...) {
        FreeObject(action);
        throw;
      }
      FreeObject(action);
    }
  }
  DispatchApplicationEvents(FEvents, [this](TApplicationEvents* e) { Fire(e->OnHint, this); });
}
void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  // The hint window goes with the switch and comes back of the current
  // hint window class: turning hints off and on again takes a new class.
  CancelHint();
  if (FHintWindow) {
    THintWindow* w = FHintWindow;
    FHintWindow = nullptr;
    FreeObject(w);
  }
  if (Value && FHintWindowClass) {
    FHintWindow = FHintWindowClass(this);
    if (FHintWindow) FHintWindow->SetColor(FHintColor);
  }
}
void TApplication::SetHintWindowClass(THintWindowClass Value) {
  HideHint();
  if (FHintWindow) {
    THintWindow* w = FHintWindow;
    FHintWindow = nullptr;
    FreeObject(w);
  }
  FHintWindowClass = std::move(Value);
}

namespace {
// The control whose hint shows: the control or the nearest parent with one.
TControl* HintSource(TControl* Control) {
  for (TControl* c = Control; c; c = c->Parent())
    if (!c->Hint().empty()) return c;
  return nullptr;
}
}  // namespace

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  if (Message.Msg != WM_MOUSEMOVE) {
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_MBUTTONDOWN) CancelHint();
    return;
  }
  TControl* src = HintSource(Control);
  SetHint(src ? src->Hint() : String());
  if (Control == FHintControl) {
    // Leaving the hint's cursor rectangle hides the hint and starts the next.
    POINT p;
    GetCursorPos(&p);
    if (FHintActive && !PtInRect(FHintCursorRect, Point(p.x, p.y))) {
      HideHint();
      if (FShowHint && src && Control->ShowHint() && FHintPause >= 0)
        StartHintTimer(static_cast<UINT>(FHintPause), false);
    }
    return;
  }
  HideHint();
  FHintControl = Control;
  if (FShowHint && src && Control->ShowHint() && FHintPause >= 0) StartHintTimer(static_cast<UINT>(FHintPause), false);
}

void TApplication::StartHintTimer(UINT ms, bool hide) {
  StopHintTimer();
  FHintTimerHides = hide;
  FHintTimer = SetTimer(nullptr, 0, std::max<UINT>(ms, 10), [this](HWND, UINT, UINT_PTR, DWORD) { HintTimerExpired(); });
}
void TApplication::StopHintTimer() {
  if (FHintTimer) KillTimer(nullptr, FHintTimer);
  FHintTimer = 0;
}
void TApplication::HintTimerExpired() {
  bool hide = FHintTimerHides;
  StopHintTimer();
  if (hide) {
    HideHint();
    return;
  }
  POINT p;
  GetCursorPos(&p);
  ActivateHint(p);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  TControl* control = FHintControl;
  TControl* src = HintSource(control);
  if (!control || !src) return;
  THintInfo info;
  info.HintControl = control;
  info.HintPos = Point(CursorPos.x, CursorPos.y + 20);
  info.HintMaxWidth = Screen ? Screen->Width() : 640;
  info.HintColor = FHintColor;
  // The cursor rectangle is the control's client area, in its client
  // coordinates; the handlers may narrow it to a part of the control.
  info.CursorRect = control->ClientRect();
  info.CursorPos = control->ScreenToClient(CursorPos);
  info.HintStr = src->Hint();
  info.HideTimeout = FHintHidePause;
  auto token = control->AliveToken();
  bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (!*token) return;
  if (canShow) {
    Fire(OnShowHint, info.HintStr, canShow, info);
    DispatchApplicationEvents(FEvents, [&](TApplicationEvents* e) { Fire(e->OnShowHint, info.HintStr, canShow, info); });
  }
  if (!canShow || !*token || info.HintStr.empty()) return;
  TPoint topLeft = control->ClientToScreen(Point(info.CursorRect.Left, info.CursorRect.Top));
  FHintCursorRect = Bounds(topLeft.X, topLeft.Y, info.CursorRect.Width(), info.CursorRect.Height());
  if (!FHintWindow && FHintWindowClass) FHintWindow = FHintWindowClass(this);
  if (!FHintWindow) return;
  FHintWindow->SetColor(info.HintColor);
  TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  OffsetRect(r, info.HintPos.x, info.HintPos.y);
  FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
  FHintActive = true;
  if (info.HideTimeout > 0) StartHintTimer(static_cast<UINT>(info.HideTimeout), true);
}

void TApplication::HideHint() {
  StopHintTimer();
  FHintActive = false;
  if (FHintWindow && FHintWindow->HandleAllocated()) {
    ShowWindow(FHintWindow->Handle(), SW_HIDE);
    FHintWindow->SetVisible(false);
  }
}
void TApplication::CancelHint() {
  HideHint();
  FHintControl = nullptr;
}
