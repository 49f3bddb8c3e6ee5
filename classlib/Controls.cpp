// The visual control classes.
#include "classlib/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "classlib/ActnList.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Cursors.h"
#include "platform/Gdi.h"
#include "platform/Metrics.h"

namespace {

// CreateWindowHandle and CreateHandle enter a control here. WMNCDestroy, DestroyWnd and
// ~TWinControl take it out, so a lookup stops finding a control once its window is gone.
std::unordered_map<HWND, TWinControl*>& ControlsByHandle() {
  static auto* m = new std::unordered_map<HWND, TWinControl*>;  // outlives every exit step
  return *m;
}
// The control whose window is being created: it gets the messages of the
// creation before the handle is known.
TWinControl* gCreationControl = nullptr;
// The graphic control that holds the mouse capture through its parent's window. Windows knows
// capture by window alone, so this pointer tells a captured child from the parent. It stays null
// while a windowed control holds the capture.
TControl* gCaptureControl = nullptr;
WNDPROC gDefProc = nullptr;

// Made on the first call and then shared by the controls that have no procedure of their own.
WNDPROC DefProc() {
  if (!gDefProc) gDefProc = MakeWindowProc(DefWindowProc);
  return gDefProc;
}


// The wheel is left out because it carries screen coordinates and is handled by WMMouseWheel. What
// passes this test goes through the hint and automatic drag steps of TControl::WndProc.
bool IsMouseMsg(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST && m != WM_MOUSEWHEEL; }

}  // namespace

// Kept by the application object (Forms.cpp).
void ApplicationControlDestroyed(TControl* Control);
void ApplicationHintMouseMessage(TControl* Control, TMessage& Message);
TCursor ScreenCursorValue();
HCURSOR ScreenCursorHandle(TCursor Cursor);
void ApplicationHandleException(TObject* Sender);

// ---- Shift states -----------------------------------------------------------------
TShiftState KeysToShiftState(WPARAM Keys) {
  // The key flags of a mouse message have no bit for Alt, so Alt is read from the keyboard state
  // instead, where a negative value means the key is down. MK_LBUTTON with MK_SHIFT gives ssLeft
  // and ssShift, plus ssAlt if that key is held.
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  // Bit 29 of a key message's LParam is its context code, set while Alt is down. It describes the
  // moment of this message, whatever has been pressed since.
  if (KeyData & (LPARAM(1) << 29)) s.Include(ssAlt);
  return s;
}
namespace {
// A one-place memory of the last key message that was offered to the shortcuts. A second note
// overwrites the first.
struct OfferedKey {
  HWND wnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
OfferedKey gOfferedKey;
// True (once) when this very key message was offered to the shortcuts already.
bool TakeShortCutOffered(HWND Wnd, const TMessage& Message) {
  // The note is cleared whether it matches or not, so an old one cannot hide a later key press
  // with the same values. An empty note has a null window and matches nothing.
  OfferedKey k = gOfferedKey;
  gOfferedKey = OfferedKey{};
  return k.wnd && k.wnd == Wnd && k.msg == Message.Msg && k.wParam == Message.WParam && k.lParam == Message.LParam;
}
}  // namespace
void NoteShortCutOffered(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  gOfferedKey = OfferedKey{Wnd, Msg, WParam, LParam};
}

// For callers that have no message at hand: keys and mouse buttons alike come from the keyboard
// state.
TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

// ---- Free functions -------------------------------------------------------------------
TCustomForm* GetParentForm(const TControl* Control) {
  // Climbs to the topmost ancestor and gives it back if it is a form, otherwise null. A form
  // without a parent is its own answer, and a form placed inside another yields the outer one.
  const TControl* c = Control;
  while (c && c->Parent()) c = c->Parent();
  return c ? dynamic_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
}

// Windows is asked first, since it can take the capture away without a call to SetCaptureControl.
// With no capture at all the remembered graphic child is forgotten. Otherwise that child wins if
// the capturing window is its parent's, and failing that the window's own control is returned.
TControl* GetCaptureControl() {
  HWND h = GetCapture();
  if (!h) {
    gCaptureControl = nullptr;
    return nullptr;
  }
  TWinControl* w = TWinControl::FindControl(h);
  if (gCaptureControl && gCaptureControl->Parent() == w) return gCaptureControl;
  return w;
}

void SetCaptureControl(TControl* Control) {
  // Cleared before the capture moves, because SetCapture and ReleaseCapture send WM_CAPTURECHANGED
  // at once and WMCaptureChanged reads this pointer. A graphic child is noted only after its
  // parent's window has the capture.
  gCaptureControl = nullptr;
  if (!Control) {
    ReleaseCapture();
    return;
  }
  if (auto* w = dynamic_cast<TWinControl*>(Control)) {
    SetCapture(w->Handle());
    return;
  }
  if (Control->Parent()) {
    SetCapture(Control->Parent()->Handle());
    gCaptureControl = Control;
  }
}

// The window under the point may be an inner one that no control owns, so the search climbs the
// native parents until a control is found. Then it goes one level down, to the child at that
// point, or settles for the window's own control.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  HWND h = WindowFromPoint(Pos);
  TWinControl* w = nullptr;
  while (h && !(w = TWinControl::FindControl(h))) h = GetParent(h);
  if (!w) return nullptr;
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
  return c ? c : w;
}

// ==== TControl =========================================================================
TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FColor = clWindow;
  // Perform, MainWndProc and Broadcast send messages through this function object and not straight
  // to WndProc, so whoever replaces it sees the messages first.
  FWindowProc = [this](TMessage& M) { WndProc(M); };
  FFont = new TFont;
  // A change to the font reaches FontChanged, which ends the following of the parent's font and
  // sends CM_FONTCHANGED.
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  FConstraints = new TSizeConstraints(this);
}

// Clearing the shared flag is what tells a method further up the stack that the control went away
// during a handler. Such methods copy FAlive before the call and leave without touching a member
// when it reads false.
TControl::~TControl() {
  *FAlive = false;
  if (gCaptureControl == this) gCaptureControl = nullptr;
  if (FParent) {
    // Deleted without its destruction step: leave the parent's lists quietly.
    auto& gc = FParent->FControls;
    gc.erase(std::remove(gc.begin(), gc.end(), this), gc.end());
    FParent = nullptr;
  }
  delete FFont;
  delete FConstraints;
}

void TControl::AfterConstruction() { TComponent::AfterConstruction(); }

// The steps run from the outside in: the application forgets the control, the capture is given up
// while there is still a window, then the window goes, then the children, and last the place in
// the parent. RemoveControl therefore meets a control that has no window left.
void TControl::BeforeDestruction() {
  TComponent::BeforeDestruction();
  ApplicationControlDestroyed(this);
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  FActionLink.reset();
  // The cast works here because the object is still whole. Inside ~TControl it would give null, as
  // the derived part is destroyed by then.
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    w->DestroyHandle();
    // A parent frees the controls it holds.
    while (!w->FControls.empty() || !w->FWinControls.empty()) {
      // Windowed children go first, each list from its back. A child is removed before it is
      // freed, so its own BeforeDestruction finds no parent to leave, and the loop reads the lists
      // afresh after each one.
      TControl* c = !w->FWinControls.empty() ? static_cast<TControl*>(w->FWinControls.back()) : w->FControls.back();
      w->Remove(c);
      FreeObject(c);
    }
  }
  if (FParent) FParent->RemoveControl(this);
}

// Runs a message through the control directly, without the Windows queue, and returns when the
// handler is done. It therefore works for graphic controls and for windowed ones that have no
// window yet.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage M;
  M.Msg = Msg;
  M.WParam = WParam;
  M.LParam = LParam;
  // A copy: the handler may free the control and its WindowProc with it.
  TWndMethod proc = FWindowProc;
  if (proc) proc(M);
  return M.Result;
}

void TControl::WndProc(TMessage& Message) {
  if (IsMouseMsg(Message.Msg)) {
    auto alive = FAlive;
    // The hint code may run handlers that free the control, which is why the flag is checked
    // before the message goes on.
    ApplicationHintMouseMessage(this, Message);
    if (!*alive) return;
    // A control dragged automatically starts its drag instead of a click.
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && AutoDragOnMouseDown()) {
      BeginDrag(false);
      return;
    }
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
// The list macro expands to one case per message, each calling the handler of that name. A new
// message needs an entry in the list and a handler, and two entries with the same number do not
// compile.
#define KESTRANE_DISPATCH(id, Name) \
  case id:                          \
    Name(Message);                  \
    return;
    KESTRANE_CONTROL_MESSAGES(KESTRANE_DISPATCH)
#undef KESTRANE_DISPATCH
    default:
      DefaultHandler(Message);
  }
}

// Keeps the text of a control that has no window to keep it. TWinControl::DefaultHandler comes
// here while it has no handle and calls the window procedure afterwards.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH:
      Message.Result = static_cast<LRESULT>(GetText().size());
      return;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char16_t*>(Message.LParam);
      String t = GetText();
      if (!buf || Message.WParam == 0) return;
      // WParam counts the closing zero. With room for 5 and a text of 7 characters, 4 are copied,
      // buf[4] is set to 0 and the result is 4. A count of 0 has been turned away above, where
      // taking 1 from it would wrap to a huge number.
      std::size_t n = std::min<std::size_t>(Message.WParam - 1, t.size());
      std::copy(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n), buf);
      buf[n] = 0;
      Message.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_SETTEXT:
      // Stores the text without sending CM_TEXTCHANGED. A null pointer stands for an empty text.
      FText = Message.LParam ? String(reinterpret_cast<const char16_t*>(Message.LParam)) : String();
      Message.Result = 1;
      return;
    default:
      return;
  }
}

// Handlers whose default is the default handling.
#define KESTRANE_DEFAULT_HANDLER(id, Name) \
  void TControl::Name(TMessage& Message) { DefaultHandler(Message); }
// A windowed control has its own DefaultHandler that passes the message to its window procedure,
// so for it these handlers mean the normal Windows behaviour. For a graphic control all but the
// text messages do nothing.
KESTRANE_DEFAULT_HANDLER(WM_PAINT, WMPaint)
KESTRANE_DEFAULT_HANDLER(WM_ERASEBKGND, WMEraseBkgnd)
KESTRANE_DEFAULT_HANDLER(WM_SIZE, WMSize)
KESTRANE_DEFAULT_HANDLER(WM_MOVE, WMMove)
KESTRANE_DEFAULT_HANDLER(WM_SETFOCUS, WMSetFocus)
KESTRANE_DEFAULT_HANDLER(WM_KILLFOCUS, WMKillFocus)
KESTRANE_DEFAULT_HANDLER(WM_MOUSEWHEEL, WMMouseWheel)
KESTRANE_DEFAULT_HANDLER(WM_KEYDOWN, WMKeyDown)
KESTRANE_DEFAULT_HANDLER(WM_KEYUP, WMKeyUp)
KESTRANE_DEFAULT_HANDLER(WM_CHAR, WMChar)
KESTRANE_DEFAULT_HANDLER(WM_SYSKEYDOWN, WMSysKeyDown)
KESTRANE_DEFAULT_HANDLER(WM_SYSKEYUP, WMSysKeyUp)
KESTRANE_DEFAULT_HANDLER(WM_SYSCHAR, WMSysChar)
KESTRANE_DEFAULT_HANDLER(WM_NCHITTEST, WMNCHitTest)
KESTRANE_DEFAULT_HANDLER(WM_SETCURSOR, WMSetCursor)
KESTRANE_DEFAULT_HANDLER(WM_GETDLGCODE, WMGetDlgCode)
KESTRANE_DEFAULT_HANDLER(WM_SETTEXT, WMSetText)
KESTRANE_DEFAULT_HANDLER(WM_CAPTURECHANGED, WMCaptureChanged)
KESTRANE_DEFAULT_HANDLER(WM_NCLBUTTONDOWN, WMNCLButtonDown)
KESTRANE_DEFAULT_HANDLER(CN_DRAWITEM, CNDrawItem)
KESTRANE_DEFAULT_HANDLER(CN_MEASUREITEM, CNMeasureItem)
KESTRANE_DEFAULT_HANDLER(WM_NCLBUTTONDBLCLK, WMNCLButtonDblClk)
KESTRANE_DEFAULT_HANDLER(WM_ACTIVATE, WMActivate)
KESTRANE_DEFAULT_HANDLER(WM_NCACTIVATE, WMNCActivate)
KESTRANE_DEFAULT_HANDLER(WM_CLOSE, WMClose)
KESTRANE_DEFAULT_HANDLER(WM_GETMINMAXINFO, WMGetMinMaxInfo)
KESTRANE_DEFAULT_HANDLER(WM_WINDOWPOSCHANGING, WMWindowPosChanging)
KESTRANE_DEFAULT_HANDLER(WM_WINDOWPOSCHANGED, WMWindowPosChanged)
KESTRANE_DEFAULT_HANDLER(WM_SHOWWINDOW, WMShowWindow)
KESTRANE_DEFAULT_HANDLER(WM_DESTROY, WMDestroy)
KESTRANE_DEFAULT_HANDLER(WM_NCDESTROY, WMNCDestroy)
KESTRANE_DEFAULT_HANDLER(WM_TIMER, WMTimer)
KESTRANE_DEFAULT_HANDLER(WM_COMMAND, WMCommand)
KESTRANE_DEFAULT_HANDLER(WM_SYSCOMMAND, WMSysCommand)
KESTRANE_DEFAULT_HANDLER(WM_MDIACTIVATE, WMMDIActivate)
KESTRANE_DEFAULT_HANDLER(WM_MOUSELEAVE, WMMouseLeave)
KESTRANE_DEFAULT_HANDLER(WM_ENABLE, WMEnable)
KESTRANE_DEFAULT_HANDLER(WM_STYLECHANGED, WMStyleChanged)
KESTRANE_DEFAULT_HANDLER(CM_TEXTCHANGED, CMTextChanged)
KESTRANE_DEFAULT_HANDLER(CM_SHOWHINTCHANGED, CMShowHintChanged)
KESTRANE_DEFAULT_HANDLER(CM_DIALOGKEY, CMDialogKey)
KESTRANE_DEFAULT_HANDLER(CM_DIALOGCHAR, CMDialogChar)
KESTRANE_DEFAULT_HANDLER(CM_FOCUSCHANGED, CMFocusChanged)
KESTRANE_DEFAULT_HANDLER(CM_ENTER, CMEnter)
KESTRANE_DEFAULT_HANDLER(CM_EXIT, CMExit)
KESTRANE_DEFAULT_HANDLER(CM_HINTSHOW, CMHintShow)
KESTRANE_DEFAULT_HANDLER(CM_BUTTONPRESSED, CMButtonPressed)
KESTRANE_DEFAULT_HANDLER(CM_SHOWINGCHANGED, CMShowingChanged)
KESTRANE_DEFAULT_HANDLER(CM_CONTROLCHANGE, CMControlChange)
KESTRANE_DEFAULT_HANDLER(CM_CONTROLLISTCHANGE, CMControlListChange)
KESTRANE_DEFAULT_HANDLER(CM_DESIGNHITTEST, CMDesignHitTest)
KESTRANE_DEFAULT_HANDLER(CM_SYSCOLORCHANGE, CMSysColorChange)
KESTRANE_DEFAULT_HANDLER(CM_SYSFONTCHANGED, CMSysFontChanged)
KESTRANE_DEFAULT_HANDLER(CM_WININICHANGE, CMWinIniChange)
KESTRANE_DEFAULT_HANDLER(CM_MOUSEWHEEL, CMMouseWheel)
KESTRANE_DEFAULT_HANDLER(CM_RELEASE, CMRelease)
KESTRANE_DEFAULT_HANDLER(CM_ACTIVATE, CMActivate)
KESTRANE_DEFAULT_HANDLER(CM_DEACTIVATE, CMDeactivate)
KESTRANE_DEFAULT_HANDLER(CM_BORDERCHANGED, CMBorderChanged)
KESTRANE_DEFAULT_HANDLER(CM_BIDIMODECHANGED, CMBiDiModeChanged)
KESTRANE_DEFAULT_HANDLER(CM_TABSTOPCHANGED, CMTabStopChanged)
KESTRANE_DEFAULT_HANDLER(CN_COMMAND, CNCommand)
KESTRANE_DEFAULT_HANDLER(CN_KEYDOWN, CNKeyDown)
KESTRANE_DEFAULT_HANDLER(CN_CHAR, CNChar)
#undef KESTRANE_DEFAULT_HANDLER

// ---- Mouse ---------------------------------------------------------------------------------
void TControl::WMLButtonDown(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  // With the capture held, the release of the button comes back here even when the mouse has left
  // the control. The click is armed before OnMouseDown runs, so a handler that leads to
  // WMCancelMode also calls off the click.
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  DoMouseDown(Message, mbLeft, {});
}
// Windows sends this in place of the second button-down. csClicked is not set here, so the second
// release makes no click. A double click gives OnMouseDown, OnClick, OnMouseUp, OnDblClick,
// OnMouseDown with ssDouble, and OnMouseUp.
void TControl::WMLButtonDblClk(TMessage& Message) {
  SendCancelMode(this);
  DefaultHandler(Message);
  auto alive = FAlive;
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  if (!*alive) return;
  DoMouseDown(Message, mbLeft, {ssDouble});
}
void TControl::WMLButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  auto alive = FAlive;
  // The capture is released and csClicked cleared before Click, since an OnClick handler may open
  // a dialog with its own message loop. A release outside the client area drops the click but
  // still gives OnMouseUp.
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    if (PtInRect(ClientRect(), Message.Pos())) Click();
    if (!*alive) return;
  }
  DoMouseUp(Message, mbLeft);
}
// The right and middle buttons take no capture and make no click. They only raise the down and up
// events.
void TControl::WMRButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbRight, {});
}
void TControl::WMRButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbRight);
}
void TControl::WMRButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbRight, {ssDouble});
}
void TControl::WMMButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbMiddle, {});
}
void TControl::WMMButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbMiddle);
}
void TControl::WMMButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbMiddle, {ssDouble});
}
void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  if (!FControlStyle.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}
// Gives up the capture and the armed click, so the button release that follows no longer raises
// OnClick.
void TControl::WMCancelMode(TMessage& Message) {
  DefaultHandler(Message);
  if (MouseCapture()) SetMouseCapture(false);
  FControlState.Exclude(csClicked);
}
void TControl::CMCancelMode(TMessage& Message) {
  // LParam names the control on whose behalf the mode is cancelled, and that one is spared. The
  // pointer is compared and not followed.
  if (reinterpret_cast<TControl*>(Message.LParam) != this) Perform(WM_CANCELMODE, 0, 0);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  // The double click is not among the key flags, so the caller passes it in Shift and the two sets
  // are merged. A double click with Ctrl held gives ssCtrl, ssLeft and ssDouble.
  TShiftState s = KeysToShiftState(Message.Keys());
  for (auto e : {ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble})
    if (Shift.Contains(e)) s.Include(e);
  MouseDown(Button, s, Message.XPos(), Message.YPos());
}
void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(Button, KeysToShiftState(Message.Keys()), Message.XPos(), Message.YPos());
}
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  Fire(OnMouseDown, this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  Fire(OnMouseMove, this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  Fire(OnMouseUp, this, Button, Shift, X, Y);
}
void TControl::SendCancelMode(TControl*) {}

// The news climbs the parent chain, each level naming itself in LParam for the next. A zero LParam
// means the mouse entered this very control, and only then does its event fire. The parent hears
// first and may free this control, hence the flag.
void TControl::CMMouseEnter(TMessage& Message) {
  auto alive = FAlive;
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
  if (*alive && Message.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}
void TControl::CMMouseLeave(TMessage& Message) {
  auto alive = FAlive;
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
  if (*alive && Message.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }
void TControl::SetMouseCapture(bool Value) {
  // When another control holds the capture, a call with false ends here and leaves that capture
  // alone.
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

// A handler set in OnClick takes the place of the action, which runs only when there is none.
void TControl::Click() {
  if (OnClick) Fire(OnClick, this);
  else if (FActionLink) FActionLink->Execute(this);
}
void TControl::DblClick() {
  Fire(OnDblClick, this);
}

// ---- State changes ------------------------------------------------------------------------
void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }
void TControl::CMCursorChanged(TMessage& Message) {
  DefaultHandler(Message);
  // A control under the cursor shows its new cursor at once.
  if (GetCapture()) return;
  // WM_SETCURSOR goes to the window that shows the control, which for a graphic control is the
  // parent's. WMSetCursor there looks up the child under the mouse and takes its cursor. During a
  // capture the cursor is left as it is.
  POINT p;
  GetCursorPos(&p);
  if (FindDragTarget(p, false) != this) return;
  auto* w = dynamic_cast<TWinControl*>(this);
  TWinControl* owner = w ? w : FParent;
  if (owner && owner->HandleAllocated())
    owner->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(owner->Handle()), MAKELPARAM(static_cast<LONG>(HTCLIENT), WM_MOUSEMOVE));
}
// FVisible has already changed when this runs, and Invalidate gives up on a hidden control. The
// parent's area is therefore invalidated directly, which wipes out a control that has just been
// hidden.
void TControl::CMVisibleChanged(TMessage&) {
  if (FParent && FParent->HandleAllocated()) {
    RECT r = BoundsRect();
    InvalidateRect(FParent->Handle(), &r, !FControlStyle.Contains(csOpaque));
  }
}
void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }
// SetColor treats the new value as the program's own choice and clears FParentColor, so the flag
// is set again afterwards. Without that the control would follow its parent just once. The font,
// reading order and hint handlers below do the same for their flags.
void TControl::CMParentColorChanged(TMessage& Message) {
  if (!FParentColor || !FParent) return;
  SetColor(FParent->Color());
  FParentColor = true;
}
void TControl::CMParentFontChanged(TMessage&) {
  if (!FParentFont || !FParent) return;
  SetFont(FParent->Font());
  FParentFont = true;
}
void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!FParentBiDiMode || !FParent) return;
  SetBiDiMode(FParent->BiDiMode());
  FParentBiDiMode = true;
}
void TControl::CMParentShowHintChanged(TMessage&) {
  if (!FParentShowHint || !FParent) return;
  SetShowHint(FParent->ShowHint());
  FParentShowHint = true;
}

void TControl::SetText(const String& Value) {
  if (GetText() == Value) return;
  SetTextBuf(Value);
}
// Sends CM_TEXTCHANGED even if the text is the same. SetText is the one that compares. For a
// windowed control CMTextChanged carries the text on to the window.
void TControl::SetTextBuf(const String& Value) {
  FText = Value;
  Perform(CM_TEXTCHANGED, 0, 0);
}
// Setting a colour ends the following of the parent, even when the value is the one the control
// already has.
void TControl::SetColor(TColor Value) {
  if (FColor != Value) {
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
  } else {
    FParentColor = false;
  }
}
void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // Without a parent the flag is just kept, and InheritFromParent acts on it when the control is
  // inserted somewhere.
  if (Value && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}
void TControl::SetFont(const TFont* Value) { FFont->Assign(Value); }
void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}
// Reached by any change the font object reports, whether it came from SetFont or from setting a
// single property on the font.
void TControl::FontChanged(TObject*) {
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}
void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}
void TControl::SetShowHint(bool Value) {
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}
void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (Value && FParent) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}
// Called by InsertControl once FParent is set. Each message takes over one value from the new
// parent, for the flags that are on.
void TControl::InheritFromParent() {
  if (FParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
  if (FParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
  if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  if (FParentBiDiMode) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}
TCustomForm* TControl::ParentFormOf() const { return GetParentForm(this); }

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  // The parent leaves hidden children out of its layout, so showing or hiding one moves its
  // aligned neighbours.
  RequestAlign();
}
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }
void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// ---- Geometry -------------------------------------------------------------------------------
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // The size is settled before the comparison. The realignment below may call SetBounds again with
  // the same request, and that call ends at the comparison instead of going round without end.
  ConstrainedResize(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool resized = AWidth != FWidth || AHeight != FHeight;
  // The old area is invalidated while the fields still hold it. The call to Invalidate further
  // down covers the new one.
  if (FParent && FVisible && FParent->HandleAllocated()) {
    RECT old = BoundsRect();
    InvalidateRect(FParent->Handle(), &old, true);
  }
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // The anchor distances are taken for the new place before the parent realigns. The other way
  // round, AlignControls would use the old distances and push the control back.
  UpdateAnchorRules();
  Invalidate();
  RequestAlign();
  if (resized && !ComponentState().Contains(csLoading)) Resize();
}
TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
void TControl::SetClientSize(Integer W, Integer H) {
  TRect c = ClientRect();
  // Keeps whatever the frame takes up. A control 200 wide with a client width of 184, asked for a
  // client width of 300, gets 200 - 184 + 300 = 316.
  SetBounds(FLeft, FTop, FWidth - c.Right + W, FHeight - c.Bottom + H);
}
// Adds up the positions along the parent chain until a windowed control with a handle answers with
// its real place on the screen.
TPoint TControl::ClientOrigin() const {
  if (!FParent) return Point(FLeft, FTop);
  TPoint p = FParent->ClientOrigin();
  return Point(p.x + FLeft, p.y + FTop);
}
TPoint TControl::ClientToScreen(const TPoint& P) const {
  TPoint o = ClientOrigin();
  return Point(P.x + o.x, P.y + o.y);
}
TPoint TControl::ScreenToClient(const TPoint& P) const {
  TPoint o = ClientOrigin();
  return Point(P.x - o.x, P.y - o.y);
}
void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  RequestAlign();
}
void TControl::SetAnchors(TAnchors Value) {
  FAnchors = Value;
  UpdateAnchorRules();
}
void TControl::UpdateAnchorRules() {
  // While the parent aligns, its calls to SetBounds also come through here. Recording then would
  // replace the distances that the layout is working from.
  if (!FParent || (FParent->FAlignLevel > 0)) return;
  TRect pc = FParent->ClientRect();
  // A parent without any client size has not been laid out yet, and distances measured against it
  // would mean nothing, so the earlier ones stay.
  if (pc.Right <= 0 && pc.Bottom <= 0) return;
  // In a client area 300 wide, a control at 200 with width 80 keeps a distance of 300 - 280 = 20
  // to the right edge. AlignControls works back from this number.
  FAnchorRight = pc.Right - (FLeft + FWidth);
  FAnchorBottom = pc.Bottom - (FTop + FHeight);
  FAnchorsKnown = true;
}
void TControl::RequestAlign() {
  if (FParent && !ComponentState().Contains(csDestroying)) FParent->Realign();
}
void TControl::Resize() {
  Fire(OnResize, this);
}
void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent) RequestAlign();
}
// SetAction and SetPopupMenu ask for this call with FreeNotification. Dropping the pointers here
// keeps Click and WMContextMenu from using an action or menu that has been freed.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action()) SetAction(nullptr);
  if (Operation == opRemove && AComponent == static_cast<TComponent*>(FPopupMenu)) FPopupMenu = nullptr;
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  // RemoveControl leaves FParent null and destroys the control's window if it has one.
  // InsertControl then sets the new parent and makes a window if that parent has one. A null
  // parent only takes the control out.
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}
// The end of FControls is the front: PaintControls paints it last and ControlAtPos tries it first.
void TControl::BringToFront() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  auto it = std::find(v.begin(), v.end(), this);
  if (it != v.end()) {
    v.erase(it);
    v.push_back(this);
  }
  Invalidate();
}
void TControl::SendToBack() {
  if (!FParent) return;
  auto& v = FParent->FControls;
  auto it = std::find(v.begin(), v.end(), this);
  if (it != v.end()) {
    v.erase(it);
    v.insert(v.begin(), this);
  }
  Invalidate();
}

void TControl::Invalidate() {
  // A graphic control has no window, so its share of the parent's window is invalidated. The
  // background is erased with it unless the control says it paints its whole area (csOpaque).
  if (!FParent || !FVisible || !FParent->HandleAllocated()) return;
  RECT r = BoundsRect();
  InvalidateRect(FParent->Handle(), &r, !FControlStyle.Contains(csOpaque));
}
void TControl::Update() {
  if (FParent) FParent->Update();
}
void TControl::Repaint() {
  Invalidate();
  Update();
}

// ---- Actions ----------------------------------------------------------------------------------
TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
void TControl::SetAction(TBasicAction* Value) {
  if (!Value) {
    FActionLink.reset();
    return;
  }
  TControlActionLinkClass linkClass = GetActionLinkClass();
  FActionLink = linkClass ? linkClass(this) : std::make_unique<TControlActionLink>(this);
  FActionLink->SetAction(Value);
  // While the component is loading, the values it was stored with take precedence, so only those
  // still at their defaults are taken from the action.
  ActionChange(Value, ComponentState().Contains(csLoading));
  Value->FreeNotification(this);
}
// With CheckDefaults a value is copied only if it looks untouched: a caption that is empty or
// equal to the component's name, an empty hint, or Enabled and Visible still true. Without it all
// four are copied. A loaded control that was disabled thus stays disabled when its action is
// enabled.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(a->Caption());
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || Hint().empty()) SetHint(a->Hint());
  if (!CheckDefaults || Visible()) SetVisible(a->Visible());
}

// ==== TWinControl =======================================================================
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  *FAlive = false;
  if (FHandle) {
    // The map entry and the handle go before the window does. The messages of the window's end
    // then no longer find this half-destroyed object, and StdWndProc passes them to DefWindowProc.
    ControlsByHandle().erase(FHandle);
    HWND h = FHandle;
    FHandle = nullptr;
    ::DestroyWindow(h);
  }
  // Children still listed here are cut loose and not freed. Freeing them is the work of
  // BeforeDestruction.
  for (TControl* c : FControls) c->FParent = nullptr;
  for (TWinControl* c : FWinControls) c->FParent = nullptr;
  if (FParent) {
    auto& v = FParent->FWinControls;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    auto& t = FParent->FTabList;
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
    FParent = nullptr;
  }
  if (FObjectInstance) FreeWindowProc(FObjectInstance);
}

TWinControl* TWinControl::FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  auto& m = ControlsByHandle();
  auto it = m.find(Handle);
  return it == m.end() ? nullptr : it->second;
}

namespace {
// The procedure of every window class of the class library: it hands the
// message to the control that owns the window.
LRESULT StdWndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // Windows sends messages from inside CreateWindowEx, before its handle can be in the map. Those
  // go to the control CreateWnd has named. A message that matches neither gets the system's
  // default treatment.
  TWinControl* c = TWinControl::FindControl(h);
  if (!c && gCreationControl) c = gCreationControl;
  if (!c) return DefWindowProc(h, msg, w, l);
  TMessage M;
  M.Msg = msg;
  M.WParam = w;
  M.LParam = l;
  c->MainWndProc(M);
  return M.Result;
}
WNDPROC StdProc() {
  static WNDPROC p = MakeWindowProc(StdWndProc);
  return p;
}
}  // namespace

// Reading the handle makes the window if there is none, along with those of its parents and
// children. HandleAllocated asks without that effect.
HWND TWinControl::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

// A class changes its kind of window by overriding this and adjusting the record. Visibility is
// not set here, as UpdateShowing takes care of it once the window exists.
void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FControlStyle.Contains(csAcceptsControls)) Params.Style |= WS_CLIPCHILDREN;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  if (FParent) Params.WndParent = FParent->Handle();
  else Params.WndParent = FParentWindow;
  // Windows refuses a child window without a parent, so a control that has none becomes a popup
  // window.
  if (!Params.WndParent) Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
  Params.WinClassName = ClassName();
  Params.WindowClassStyle = CS_DBLCLKS;
}

void TWinControl::CreateWnd() {
  TCreateParams P;
  CreateParams(P);
  WNDCLASS wc;
  // The class is registered once per name, by the first control that needs it. The class style
  // given by later controls of that name has no effect.
  if (!GetClassInfo(P.WinClassName, wc)) {
    wc.lpszClassName = P.WinClassName;
    wc.style = P.WindowClassStyle;
    wc.lpfnWndProc = StdProc();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(wc);
  }
  // The messages of creation may lead to the creation of another control's window. Saving and
  // restoring the pointer, also when an exception passes, lets such creations nest.
  TWinControl* saved = gCreationControl;
  gCreationControl = this;
  try {
    CreateWindowHandle(P);
  } catch (...) {
    gCreationControl = saved;
    throw;
  }
  gCreationControl = saved;
  if (!FHandle) throw EInvalidOperation(u"Error creating window");
  FDefWndProc = DefProc();
  if (!FText.empty() && GetWindowText(FHandle) != FText) SetWindowText(FHandle, FText);
}

void TWinControl::CreateWindowHandle(const TCreateParams& P) {
  // The window starts hidden whatever CreateParams asked for, and UpdateShowing shows it after its
  // children are made. On failure FHandle stays null, which CreateWnd turns into an exception.
  DWORD style = P.Style & ~WS_VISIBLE;
  HWND h = CreateWindowEx(P.ExStyle, P.WinClassName, P.Caption, style, P.X, P.Y, P.Width, P.Height, P.WndParent,
                          nullptr, nullptr, nullptr);
  if (h) {
    FHandle = h;
    ControlsByHandle()[h] = this;
  }
}

void TWinControl::CreateHandle() {
  if (FHandle) return;
  // The parent's window first: making it makes this one too, as one of its
  // children, and a second window for the same control would be left behind.
  if (FParent && !FParent->HandleAllocated()) {
    FParent->HandleNeeded();
    if (FHandle) return;
  }
  CreateWnd();
  ControlsByHandle()[FHandle] = this;
  // Windowed children follow, in z-order.
  std::vector<TWinControl*> kids = FWinControls;
  // The loop runs over a copy, since creating a window runs handlers that may change the list. A
  // child that has its window already returns at once.
  for (TWinControl* c : kids) c->CreateHandle();
  // Showing comes after the children, so the window appears complete. The realignment comes last
  // because ClientRect now reports the real window's client area.
  UpdateShowing();
  Realign();
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  FControlState.Include(csDestroyingHandle);
  DestroyWnd();
  FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::DestroyWnd() {
  // The handle is kept in a local because WMNCDestroy sets FHandle to null while DestroyWindow is
  // still running, and the map entry is erased by it afterwards. Windows destroys the child
  // windows too, and each of their controls clears its own handle the same way.
  HWND h = FHandle;
  if (!h) return;
  // Contexts got with GetDC have to be given back while their window exists. This frees those of
  // every control canvas, not just of this window; a canvas fetches a new one when it needs it.
  TControlCanvas::FreeDeviceContexts();
  ::DestroyWindow(h);
  // WM_NCDESTROY cleared the handle; a window destroyed without it is gone too.
  ControlsByHandle().erase(h);
  FHandle = nullptr;
}

// Needed when something that CreateParams reads has changed. Without a window there is nothing to
// do, as the next creation reads the new values. If the parent has no window, this one waits to be
// made together with it.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  DestroyHandle();
  if (!FParent || FParent->HandleAllocated()) CreateHandle();
}

void TWinControl::MainWndProc(TMessage& Message) {
  auto alive = FAlive;
  // An exception must not travel through the Windows code that called the window procedure, so it
  // ends here and goes to the application. The control is named as the sender only if it still
  // exists.
  try {
    TWndMethod proc = FWindowProc;
    if (proc) proc(Message);
  } catch (...) {
    ApplicationHandleException(*alive ? this : nullptr);
  }
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
      // Windows sends mouse messages to windows alone. A graphic child gets its share here, and
      // the parent then takes no part in that message.
      if (IsControlMouseMsg(Message)) return;
      break;
    default:
      break;
  }
  TControl::WndProc(Message);
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (!FHandle) {
    TControl::DefaultHandler(Message);
    return;
  }
  Message.Result = CallWindowProc(FDefWndProc ? FDefWndProc : DefProc(), FHandle, Message.Msg, Message.WParam,
                                  Message.LParam);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* control = nullptr;
  // A captured graphic child gets the mouse wherever it is. With no capture the child under the
  // point is chosen, disabled ones being passed over. If this window itself or some other control
  // holds the capture, no child is looked for.
  TControl* cap = GetCaptureControl();
  if (cap && cap != this) {
    if (cap->Parent() == this) control = cap;
  } else if (!cap) {
    control = ControlAtPos(Message.Pos(), false);
  }
  // Windowed children receive their own messages from Windows, so only graphic ones are served.
  // They expect their own coordinates: for a child at (100, 40) the point (130, 50) becomes (30,
  // 10).
  if (!control || dynamic_cast<TWinControl*>(control)) return false;
  Message.Result =
      control->Perform(Message.Msg, Message.WParam, MAKELPARAM(Message.XPos() - control->Left(), Message.YPos() - control->Top()));
  return true;
}

// ---- Children -------------------------------------------------------------------------------
TControl* TWinControl::Controls(Integer Index) const {
  // Graphic children are numbered first and windowed ones after them. With 2 graphic and 3
  // windowed children, index 3 is FWinControls[1], and an index below 0 or above 4 raises
  // EListError.
  Integer n = static_cast<Integer>(FControls.size());
  if (Index < 0 || Index >= ControlCount())
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return Index < n ? FControls[Index] : FWinControls[Index - n];
}
// Changes the lists and the parent pointer and nothing else; InsertControl adds the messages, the
// window and the layout. A new child goes to the end, so it is in front of its kind and last in
// the tab order.
void TWinControl::Insert(TControl* AControl) {
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FWinControls.push_back(w);
    FTabList.push_back(w);
  } else {
    FControls.push_back(AControl);
  }
  AControl->FParent = this;
}
void TWinControl::Remove(TControl* AControl) {
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    FWinControls.erase(std::remove(FWinControls.begin(), FWinControls.end(), w), FWinControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), w), FTabList.end());
  } else {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  }
  AControl->FParent = nullptr;
}
void TWinControl::InsertControl(TControl* AControl) {
  Insert(AControl);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
  AControl->InheritFromParent();
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // The child's window has to match the parent's state. If both have one, the child's is moved
    // over. If only the parent has, the child's is made now, and if only the child has, it is
    // destroyed and made later with the parent's.
    if (FHandle) {
      if (w->FHandle) {
        ::SetParent(w->FHandle, FHandle);
        MoveWindow(w->FHandle, w->FLeft, w->FTop, w->FWidth, w->FHeight, true);
      } else {
        w->CreateHandle();
      }
    } else if (w->FHandle) {
      w->DestroyHandle();
    }
  } else {
    AControl->Invalidate();
  }
  // The distances are measured against the new parent before it realigns, so those from a former
  // parent do not move the control.
  AControl->UpdateAnchorRules();
  if (AControl->Visible()) Realign();
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}
void TWinControl::RemoveControl(TControl* AControl) {
  // Sent while the child is still in the lists, with CM_CONTROLLISTCHANGE following once it is
  // out. Insertion sends the pair in the opposite order. LParam is 1 for an insertion and 0 for a
  // removal.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // The focus is taken away first if it lies in the child's window or anywhere inside it.
    if (w->FHandle && ::GetFocus() && (::GetFocus() == w->FHandle || IsChild(w->FHandle, ::GetFocus())))
      ::SetFocus(nullptr);
    if (w->FHandle && !ComponentState().Contains(csDestroying)) w->DestroyHandle();
  } else {
    AControl->Invalidate();
  }
  Remove(AControl);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  Realign();
}
// A control counts as containing itself, and null is contained nowhere.
bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}
// Both lists are searched from the back, so the frontmost control wins. Windowed children come
// first because their windows cover what is painted on this one. Pos is in this control's client
// coordinates.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
  auto hit = [&](const TControl* c) {
    return c->Visible() && (c->Enabled() || AllowDisabled) && PtInRect(c->BoundsRect(), Pos);
  };
  if (AllowWinControls)
    for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it)
      if (hit(*it)) return *it;
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
    if (hit(*it)) return *it;
  return nullptr;
}
// One message record goes to the graphic children and then to the windowed ones. The first to set
// a result other than zero ends the round, which is how a dialog key stops at the control that
// takes it.
void TWinControl::Broadcast(TMessage& Message) {
  std::vector<TControl*> all(FControls.begin(), FControls.end());
  all.insert(all.end(), FWinControls.begin(), FWinControls.end());
  for (TControl* c : all) {
    if (!ContainsControl(c) || c->Parent() != this) continue;  // freed or moved meanwhile
    if (c->WindowProc()) {
      TWndMethod proc = c->WindowProc();
      proc(Message);
    }
    if (Message.Result != 0) return;
  }
}
void TWinControl::NotifyControls(UINT Msg) {
  TMessage M;
  M.Msg = Msg;
  Broadcast(M);
}

// ---- Alignment -----------------------------------------------------------------------------------
void TWinControl::EnableAlign() {
  // Layout requests made while the level was above zero have left csAlignmentNeeded set, and they
  // are met by a single realignment when the count is back at zero.
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0 && FControlState.Contains(csAlignmentNeeded)) Realign();
}
void TWinControl::Realign() {
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
    FControlState.Include(csAlignmentNeeded);
    return;
  }
  FControlState.Exclude(csAlignmentNeeded);
  // AdjustSize changes the bounds, which can lead back here through WMSize. FAutoSizing lets that
  // inner call lay out the children without starting the sizing again.
  if (FAutoSize && !FAutoSizing) {
    FAutoSizing = true;
    AdjustSize();
    FAutoSizing = false;
  }
  TRect r = ClientRect();
  InflateRect(r, -FBorderWidth, -FBorderWidth);
  AdjustClientRect(r);
  // With the level raised, the RequestAlign of each child that is moved sets csAlignmentNeeded and
  // returns, and UpdateAnchorRules keeps the old distances. The level has to come down on an
  // exception too, or this control would stop aligning for good.
  ++FAlignLevel;
  try {
    AlignControls(nullptr, r);
  } catch (...) {
    --FAlignLevel;
    throw;
  }
  --FAlignLevel;
}
namespace {
// Whether C1 goes before C2 among the controls aligned to one side: the
// one nearer that side first, by the position each has now.
bool InsertBefore(const TControl* C1, const TControl* C2, TAlign A) {
  // Controls at equal positions keep their list order at the top and left. At the bottom and right
  // the comparison includes equality, so the later one goes nearer the edge.
  switch (A) {
    case alTop: return C1->Top() < C2->Top();
    case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
    case alLeft: return C1->Left() < C2->Left();
    case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
    default: return false;
  }
}
}  // namespace

void TWinControl::AlignControls(TControl* AControl, TRect& R) {
  // Graphic and windowed children alike, in the order Controls lists them.
  std::vector<TControl*> all(FControls.begin(), FControls.end());
  all.insert(all.end(), FWinControls.begin(), FWinControls.end());
  // Each side cuts its slice from R and leaves the rest to the next. In 400 by 300, a top of 30
  // and a bottom of 20 take the full width. A left of 100 is then 250 high, and the client control
  // gets 300 by 250 at (100, 30). Several client controls share that same rest, one over the
  // other.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    // The controls of this side, ordered by position; the control being
    // moved (AControl) keeps the place it was moved to.
    std::vector<TControl*> side;
    if (AControl && AControl->FAlign == a && AControl->FVisible &&
        std::find(all.begin(), all.end(), AControl) != all.end())
      side.push_back(AControl);
    for (TControl* c : all) {
      if (c == AControl || c->FAlign != a || !c->FVisible) continue;
      std::size_t j = 0;
      while (j < side.size() && !InsertBefore(c, side[j], a)) ++j;
      side.insert(side.begin() + static_cast<std::ptrdiff_t>(j), c);
    }
    for (TControl* c : side) {
      Integer w = c->FWidth, h = c->FHeight;
      switch (a) {
        case alTop:
          c->SetBounds(R.Left, R.Top, R.Width(), h);
          R.Top += h;
          break;
        case alBottom:
          c->SetBounds(R.Left, R.Bottom - h, R.Width(), h);
          R.Bottom -= h;
          break;
        case alLeft:
          c->SetBounds(R.Left, R.Top, w, R.Height());
          R.Left += w;
          break;
        case alRight:
          c->SetBounds(R.Right - w, R.Top, w, R.Height());
          R.Right -= w;
          break;
        case alClient:
          c->SetBounds(R.Left, R.Top, R.Width(), R.Height());
          break;
        default:
          break;
      }
    }
  }
  // Anchored controls keep their distances to the right and bottom edges.
  TRect pc = ClientRect();
  for (TControl* c : all) {
    if (c->FAlign != alNone || !c->FAnchorsKnown) continue;
    Integer l = c->FLeft, t = c->FTop, w = c->FWidth, h = c->FHeight;
    // Take a control at 200 with width 80 and a right distance of 20, in a client area that grows
    // from 300 to 400. Anchored left and right, its width becomes 400 - 20 - 200 = 180; anchored
    // right alone, it moves to 400 - 20 - 80 = 300. A parent that gets too small gives width 0,
    // not a negative one.
    if (c->FAnchors.Contains(akRight)) {
      if (c->FAnchors.Contains(akLeft)) w = std::max(0, pc.Right - c->FAnchorRight - l);
      else l = pc.Right - c->FAnchorRight - w;
    }
    if (c->FAnchors.Contains(akBottom)) {
      if (c->FAnchors.Contains(akTop)) h = std::max(0, pc.Bottom - c->FAnchorBottom - t);
      else t = pc.Bottom - c->FAnchorBottom - h;
    }
    c->SetBounds(l, t, w, h);
  }
}

// ---- Geometry and showing ---------------------------------------------------------------------
void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  ConstrainedResize(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  bool resized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FHandle) {
    auto alive = FAlive;
    // The window reports its new place during this call, and WMSize then does the realigning and
    // raises OnResize. Its handlers may free the control.
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!*alive) return;
    // The window may not have reported the size (a hidden window).
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
  }
  UpdateAnchorRules();
  RequestAlign();
  // No window means no WMSize, so the children are laid out and OnResize is raised from here.
  if (!FHandle && resized) {
    Realign();
    if (!ComponentState().Contains(csLoading)) Resize();
  }
}
TRect TWinControl::ClientRect() const {
  // The real window's client area leaves out borders and the like. Before there is a window the
  // full size stands in for it.
  RECT r;
  if (FHandle && GetClientRect(FHandle, &r)) return r;
  return Rect(0, 0, FWidth, FHeight);
}
TPoint TWinControl::ClientOrigin() const {
  if (!FHandle) return TControl::ClientOrigin();
  POINT p = Point(0, 0);
  ::ClientToScreen(FHandle, &p);
  return p;
}
bool TWinControl::Showing() const { return FHandle && IsWindowVisible(FHandle); }
void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  RECT r;
  GetWindowRect(FHandle, &r);
  HWND parent = GetParent(FHandle);
  // Bounds of a child are kept relative to its parent's client area, those of other windows in
  // screen coordinates. GetParent also returns the owner of a popup, hence the style test. With
  // the parent's client area at (500, 300), a child window at (520, 340) gets (20, 40).
  if (parent && (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD)) {
    POINT tl = r.TopLeft();
    ::ScreenToClient(parent, &tl);
    OffsetRect(r, tl.x - r.left, tl.y - r.top);
  }
  FLeft = r.left;
  FTop = r.top;
  FWidth = r.Width();
  FHeight = r.Height();
  UpdateAnchorRules();
}
void TWinControl::UpdateShowing() {
  if (!FHandle) return;
  DWORD style = static_cast<DWORD>(GetWindowLongPtr(FHandle, GWL_STYLE));
  // A parentless control shows itself (forms, popups that place themselves)
  // unless it lives in a window given as its parent window.
  if (!(style & WS_CHILD) && !FParentWindow) return;
  // The window's own style bit is compared, as IsWindowVisible would also be false when just a
  // parent is hidden. SW_SHOWNA shows the window without activating it.
  if (FVisible && !(style & WS_VISIBLE)) ShowWindow(FHandle, SW_SHOWNA);
  else if (!FVisible && (style & WS_VISIBLE)) ShowWindow(FHandle, SW_HIDE);
}
void TWinControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  TControl::SetParent(AParent);
}
void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}
void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}
void TWinControl::Repaint() {
  Invalidate();
  Update();
}
void TWinControl::SetBorderWidth(Integer Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  Realign();
  Invalidate();
}

// ---- Messages of windowed controls ------------------------------------------------------------------
void TWinControl::WMPaint(TMessage& Message) {
  // A window with no graphic children and no painting of its own is left wholly to its window
  // procedure.
  if (FControls.empty() && !FControlState.Contains(csCustomPaint)) {
    DefaultHandler(Message);
    return;
  }
  PaintHandler(Message);
}
void TWinControl::PaintHandler(TMessage& Message) {
  auto alive = FAlive;
  // A context given in WParam is used as it is. Otherwise one is opened with BeginPaint, and only
  // that one is closed with EndPaint. The window's own picture comes first and the graphic
  // children are painted over it.
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  PAINTSTRUCT ps{};
  if (!dc) dc = BeginPaint(FHandle, &ps);
  if (dc) {
    PaintWindow(dc);
    if (*alive) PaintControls(dc, nullptr);
  }
  if (!Message.WParam && *alive) EndPaint(FHandle, &ps);
}
// Hands the open context on in WParam, the same way PaintHandler accepts one. TCustomControl
// replaces this with its Paint method.
void TWinControl::PaintWindow(HDC DC) {
  TMessage M;
  M.Msg = WM_PAINT;
  M.WParam = reinterpret_cast<WPARAM>(DC);
  DefaultHandler(M);
}
void TWinControl::PaintControls(HDC DC, TControl* First) {
  // A null First means all graphic children, while a First that is not in the list leaves nothing
  // to paint. They are painted from back to front, leaving out those outside the clip area.
  auto it = First ? std::find(FControls.begin(), FControls.end(), First) : FControls.begin();
  std::vector<TControl*> list(it, FControls.end());
  for (TControl* c : list) {
    if (!c->Visible() || c->Parent() != this) continue;
    RECT clip;
    GetClipBox(DC, &clip);
    RECT b = c->BoundsRect(), tmp;
    if (!IntersectRect(tmp, clip, b)) continue;
    // Each child paints as if its corner were at (0, 0): for one at (100, 40) the origin becomes
    // (-100, -40). The saved state brings origin and clipping back, so they do not pile up from
    // child to child.
    int saved = SaveDC(DC);
    POINT org;
    GetWindowOrgEx(DC, &org);
    SetWindowOrgEx(DC, org.x - c->Left(), org.y - c->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, saved);
  }
}
void TWinControl::WMEraseBkgnd(TMessage& Message) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  if (dc) {
    RECT r = ClientRect();
    HBRUSH b = CreateSolidBrush(ColorToRGB(FColor));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // Tells Windows that the background is done, so that it does not fill it again.
  Message.Result = 1;
}
void TWinControl::WMSize(TMessage& Message) {
  auto alive = FAlive;
  // The size may have been changed by the user and not by SetBounds, so the fields are read back
  // from the window first. The children are aligned before Resize, and an OnResize handler sees
  // them in their new places.
  UpdateBounds();
  DefaultHandler(Message);
  if (!*alive) return;
  Realign();
  if (!*alive) return;
  if (!ComponentState().Contains(csLoading)) Resize();
}
void TWinControl::WMMove(TMessage& Message) {
  UpdateBounds();
  DefaultHandler(Message);
}
void TWinControl::WMSetFocus(TMessage& Message) {
  auto alive = FAlive;
  DefaultHandler(Message);
  if (!*alive) return;
  // Keeps the form's record of the focused control in step when Windows moves the focus by itself.
  if (TCustomForm* f = GetParentForm(this)) f->SetFocusedControl(this);
}
void TWinControl::WMKillFocus(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMCaptureChanged(TMessage& Message) {
  // When the capture leaves this window, a graphic child that held it loses it as well. If the
  // window still has the capture, the record stands.
  if (gCaptureControl && gCaptureControl->Parent() == this && GetCapture() != FHandle) gCaptureControl = nullptr;
  DefaultHandler(Message);
}

// A true result means that the key must go no further: the form's preview took it, the control was
// freed, or the handler set the key to 0. DoKeyUp and DoKeyPress follow the same rule.
bool TWinControl::DoKeyDown(TMessage& Message) {
  auto alive = FAlive;
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyDown(Message)) return true;
  if (!*alive) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Word key = Message.CharCode();
    KeyDown(key, KeyDataToShiftState(Message.KeyData()));
    if (!*alive) return true;
    // The handler may have put another key in place of the first. Writing it back makes the later
    // steps and DefaultHandler work with the new one.
    Message.SetCharCode(key);
    if (key == 0) return true;
  }
  return false;
}
bool TWinControl::DoKeyUp(TMessage& Message) {
  auto alive = FAlive;
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyUp(Message)) return true;
  if (!*alive) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Word key = Message.CharCode();
    KeyUp(key, KeyDataToShiftState(Message.KeyData()));
    if (!*alive) return true;
    Message.SetCharCode(key);
    if (key == 0) return true;
  }
  return false;
}
bool TWinControl::DoKeyPress(TMessage& Message) {
  auto alive = FAlive;
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(Message)) return true;
  if (!*alive) return true;
  if (!FControlStyle.Contains(csNoStdEvents)) {
    Char ch = static_cast<Char>(Message.CharCode());
    KeyPress(ch);
    if (!*alive) return true;
    Message.SetCharCode(ch);
    if (ch == 0) return true;
  }
  return false;
}
void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  Fire(OnKeyDown, this, Key, Shift);
}
void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  Fire(OnKeyUp, this, Key, Shift);
}
void TWinControl::KeyPress(Char& Key) {
  Fire(OnKeyPress, this, Key);
}

void TWinControl::WMKeyDown(TMessage& Message) {
  auto alive = FAlive;
  TCustomForm* form = GetParentForm(this);
  // Shortcuts of the form's actions come first.
  bool offered = TakeShortCutOffered(FHandle, Message);
  // A message already offered to the shortcuts before it got here is not offered again, so the
  // actions are asked once per key press.
  if (form && !offered && form->IsShortCut(Message)) return;
  if (!*alive) return;
  if (DoKeyDown(Message) || !*alive) return;
  // The mask is the answer by which a control claims this key for itself. A control that answers
  // DLGC_WANTTAB keeps Tab; otherwise the form gets it as CM_DIALOGKEY and may move the focus.
  // Enter and Escape stay only with a control that wants all keys.
  LRESULT mask = 0;
  switch (Message.CharCode()) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_ESCAPE: case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
  }
  if (mask && form && (Perform(WM_GETDLGCODE, 0, 0) & (mask | DLGC_WANTALLKEYS)) == 0) {
    if (!*alive) return;
    if (form->Perform(CM_DIALOGKEY, Message.CharCode(), Message.KeyData()) != 0) return;
    if (!*alive) return;
  }
  DefaultHandler(Message);
}
void TWinControl::WMSysKeyDown(TMessage& Message) {
  auto alive = FAlive;
  TCustomForm* form = GetParentForm(this);
  bool offered = TakeShortCutOffered(FHandle, Message);
  if (form && !offered && form->IsShortCut(Message)) return;
  if (!*alive || DoKeyDown(Message) || !*alive) return;
  DefaultHandler(Message);
}
void TWinControl::WMKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}
void TWinControl::WMSysKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
}
void TWinControl::WMChar(TMessage& Message) {
  auto alive = FAlive;
  if (DoKeyPress(Message) || !*alive) return;
  // A character the control does not want may be an accelerator.
  TCustomForm* form = GetParentForm(this);
  // Spaces and control characters are not tried as accelerators, and neither is anything typed
  // into a control that asks for characters.
  if (form && Message.CharCode() > VK_SPACE && (Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
    if (!*alive) return;
    if (form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.KeyData()) != 0) return;
    if (!*alive) return;
  }
  DefaultHandler(Message);
}
void TWinControl::WMSysChar(TMessage& Message) {
  auto alive = FAlive;
  TCustomForm* form = GetParentForm(this);
  // A character typed with Alt goes to the form first, without asking whether the control wants
  // characters.
  if (form && form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.KeyData()) != 0) return;
  if (!*alive) return;
  DefaultHandler(Message);
}
void TWinControl::WMSetCursor(TMessage& Message) {
  // Outside the client area the default handling keeps the sizing arrows of the frame.
  if (static_cast<SHORT>(Message.LParamLo()) == HTCLIENT) {
    TCursor cursor = ScreenCursorValue();
    if (cursor == crDefault) {
      POINT p;
      GetCursorPos(&p);
      TControl* c = ControlAtPos(ScreenToClient(p), false);
      // The cursor for the whole screen comes first, then that of the child under the mouse, then
      // the window's own. If all are crDefault, the window procedure picks the cursor.
      cursor = c ? c->Cursor() : FCursor;
      if (cursor == crDefault && c) cursor = FCursor;
    }
    if (cursor != crDefault) {
      ::SetCursor(ScreenCursorHandle(cursor));
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(Message);
}
void TWinControl::WMMouseWheel(TMessage& Message) {
  auto alive = FAlive;
  TPoint p = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  // The wheel movement is signed, hence the cast: a high word of 0xFF88 means -120, one step
  // towards the user. The point is in screen coordinates.
  if (DoMouseWheel(KeysToShiftState(Message.WParamLo()), static_cast<SHORT>(Message.WParamHi()), p)) {
    Message.Result = 1;
    return;
  }
  if (!*alive) return;
  DefaultHandler(Message);
}
bool TWinControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  bool handled = false;
  Fire(OnMouseWheel, this, Shift, WheelDelta, MousePos, handled);
  return handled;
}
void TWinControl::WMNCDestroy(TMessage& Message) {
  // The default handling needs the handle and so runs before it is cleared. This is the last
  // message a window gets, and a later use of Handle makes a new one.
  DefaultHandler(Message);
  if (FHandle) ControlsByHandle().erase(FHandle);
  FHandle = nullptr;
  FShowing = false;
}
void TWinControl::WMMouseLeave(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }
void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }
void TWinControl::CMFocusChanged(TMessage& Message) { Broadcast(Message); }
void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }
void TWinControl::DoEnter() {
  Fire(OnEnter, this);
}
void TWinControl::DoExit() {
  Fire(OnExit, this);
}
void TWinControl::CMEnabledChanged(TMessage& Message) {
  // Windows does not move the focus away from a window that is being disabled, so it is dropped
  // first.
  if (!FEnabled && FHandle && ::GetFocus() == FHandle) ::SetFocus(nullptr);
  if (FHandle) EnableWindow(FHandle, FEnabled);
  TControl::CMEnabledChanged(Message);
}
void TWinControl::CMVisibleChanged(TMessage&) {
  // A popup window (a key tip, a drop-down panel) is a window of its own:
  // hiding it hides it, and one that names a control as its parent, which
  // does not carry its showing, is shown by its Visible as well.
  if (FParent && FVisible && !FHandle && FParent->HandleAllocated()) {
    // Whether the window will be a popup is known from CreateParams alone, so a scratch record is
    // filled just to read the style. A popup gets its window here, ready for the ShowWindow call
    // below.
    TCreateParams P;
    CreateParams(P);
    if (!(P.Style & WS_CHILD)) HandleNeeded();
  }
  if (FHandle && !FParentWindow) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(FHandle, GWL_STYLE));
    if (!(style & WS_CHILD)) {
      if (!FVisible && (style & WS_VISIBLE)) ShowWindow(FHandle, SW_HIDE);
      else if (FVisible && FParent && !(style & WS_VISIBLE)) ShowWindow(FHandle, SW_SHOWNA);
      return;
    }
  }
  UpdateShowing();
}
void TWinControl::CMShowingChanged(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::CMColorChanged(TMessage& Message) {
  TControl::CMColorChanged(Message);
  // Children that follow the parent take the new colour and pass it on in the same way, so it
  // spreads down the tree and stops at a control with a colour of its own.
  NotifyControls(CM_PARENTCOLORCHANGED);
}
void TWinControl::CMFontChanged(TMessage& Message) {
  TControl::CMFontChanged(Message);
  NotifyControls(CM_PARENTFONTCHANGED);
}
void TWinControl::CMBiDiModeChanged(TMessage& Message) {
  DefaultHandler(Message);
  NotifyControls(CM_PARENTBIDIMODECHANGED);
}
void TWinControl::CMTextChanged(TMessage& Message) {
  DefaultHandler(Message);
  // The comparison spares the window a text it already shows, as when the change came from the
  // window itself.
  if (FHandle && GetWindowText(FHandle) != FText) SetWindowText(FHandle, FText);
}
void TWinControl::CMShowHintChanged(TMessage& Message) {
  DefaultHandler(Message);
  NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

// ---- Focus and tab order ---------------------------------------------------------------------------
bool TWinControl::CanFocus() const {
  // The control and each of its parents must be visible and enabled, and the topmost one must be a
  // form.
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}
bool TWinControl::Focused() const { return FHandle && ::GetFocus() == FHandle; }
void TWinControl::SetFocus() {
  TCustomForm* form = GetParentForm(this);
  // The form itself may take the focus even when CanFocus says no. For the others the refusal is
  // an exception, so test CanFocus first.
  if (!CanFocus() && form != this) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}
void TWinControl::SetTabStop(bool Value) {
  if (FTabStop == Value) return;
  FTabStop = Value;
  Perform(CM_TABSTOPCHANGED, 0, 0);
}
Integer TWinControl::TabOrder() const {
  if (!FParent) return -1;
  auto& t = FParent->FTabList;
  auto it = std::find(t.begin(), t.end(), this);
  return it == t.end() ? -1 : static_cast<Integer>(it - t.begin());
}
void TWinControl::SetTabOrder(Integer Value) {
  if (!FParent) return;
  auto& t = FParent->FTabList;
  auto it = std::find(t.begin(), t.end(), this);
  if (it == t.end()) return;
  // The control is taken out before the limit is applied, so Value is its final place. In A, B, C,
  // D, moving A to 2 gives B, C, A, D; a value of 99 is cut to 3 and puts it last.
  t.erase(it);
  Value = std::clamp<Integer>(Value, 0, static_cast<Integer>(t.size()));
  t.insert(t.begin() + Value, this);
}
namespace {
void CollectTabOrder(const std::vector<TWinControl*>& list, std::vector<TWinControl*>& out,
                     const std::function<const std::vector<TWinControl*>&(TWinControl*)>& tabs) {
  // Each control is followed by everything inside it before its next sibling comes, which gives
  // one flat list for the whole tree.
  for (TWinControl* c : list) {
    out.push_back(c);
    CollectTabOrder(tabs(c), out, tabs);
  }
}
}  // namespace
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl*> list;
  CollectTabOrder(FTabList, list, [](TWinControl* c) -> const std::vector<TWinControl*>& { return c->FTabList; });
  if (list.empty()) return nullptr;
  auto n = static_cast<std::ptrdiff_t>(list.size());
  auto it = std::find(list.begin(), list.end(), CurControl);
  // A control that is not in the list, null included, starts the search just outside it: forwards
  // from the last place, so the first step wraps to 0, and backwards from 0, so it wraps to the
  // end.
  std::ptrdiff_t start = it == list.end() ? (GoForward ? n - 1 : 0) : it - list.begin();
  std::ptrdiff_t i = start;
  for (std::ptrdiff_t k = 0; k < n; ++k) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[i];
    // A full circle back to the starting control means that no other control qualifies, and the
    // result is null.
    if (c == CurControl) break;
    if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus()) return c;
  }
  return nullptr;
}
void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // Without the tab stop test the search is kept to direct children, so the focus does not go into
  // nested containers.
  if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

// ==== TGraphicControl / TCustomControl ======================================================================
// ==== TControlCanvas ====================================================================================
namespace {
// Holds the canvases that have a context from GetDC, so that DestroyWnd can have them all
// released.
std::vector<TControlCanvas*>& CanvasesWithContexts() {
  static auto* v = new std::vector<TControlCanvas*>;  // outlives every exit step
  return *v;
}
}  // namespace

TControlCanvas::~TControlCanvas() { FreeHandle(); }
void TControlCanvas::SetControl(TControl* AControl) {
  if (FControl == AControl) return;
  // The context belongs to the window of the old control and is given back before the control
  // changes.
  FreeHandle();
  FControl = AControl;
}
void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  HWND wnd = nullptr;
  TPoint offset = Point(0, 0);
  if (auto* w = dynamic_cast<TWinControl*>(FControl)) {
    wnd = w->Handle();
  } else if (FControl->Parent()) {
    wnd = FControl->Parent()->Handle();
    offset = Point(FControl->Left(), FControl->Top());
  }
  if (!wnd) return;
  HDC dc = GetDC(wnd);
  if (!dc) return;
  // A graphic control draws on its parent's window. The origin is moved so that its own corner is
  // (0, 0), and drawing is clipped to its size to keep it off its neighbours.
  if (offset.x || offset.y) {
    SetWindowOrgEx(dc, -offset.x, -offset.y, nullptr);
    IntersectClipRect(dc, 0, 0, FControl->Width(), FControl->Height());
  }
  FDeviceContext = dc;
  FWindowHandle = wnd;
  CanvasesWithContexts().push_back(this);
  SetHandle(dc);
}
void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  HDC dc = FDeviceContext;
  // The field is cleared first, so a call that comes back here finds nothing left to release. The
  // window is remembered because ReleaseDC needs the one the context came from.
  FDeviceContext = nullptr;
  if (Handle() == dc) SetHandle(nullptr);
  ReleaseDC(FWindowHandle, dc);
  FWindowHandle = nullptr;
  auto& v = CanvasesWithContexts();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
void TControlCanvas::FreeDeviceContexts() {
  // FreeHandle takes each canvas out of the shared list, so the loop has to run over a copy.
  std::vector<TControlCanvas*> list = CanvasesWithContexts();
  for (TControlCanvas* c : list) c->FreeHandle();
}

namespace {
// Paints through a canvas on the paint context, and lets it go after.
template <class F>
void PaintOn(TCanvas* canvas, HDC dc, F&& paint) {
  auto* cc = static_cast<TControlCanvas*>(canvas);
  // The canvas gives up a context of its own before it borrows the one for painting. The borrowed
  // one is not entered in FDeviceContext, so it is just detached afterwards and not released; it
  // belongs to whoever began the painting.
  cc->FreeHandle();
  cc->Lock();
  cc->SetHandle(dc);
  try {
    paint();
  } catch (...) {
    cc->SetHandle(nullptr);
    cc->Unlock();
    throw;
  }
  cc->SetHandle(nullptr);
  cc->Unlock();
}
}  // namespace

// ==== TGraphicControl / TCustomControl ======================================================================
TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  auto* c = new TControlCanvas;
  c->SetControl(this);
  // PaintOn casts FCanvas to TControlCanvas without a test, so a canvas of another kind must not
  // be put here.
  FCanvas = c;
}
TGraphicControl::~TGraphicControl() { delete FCanvas; }
void TGraphicControl::WMPaint(TMessage& Message) {
  // PaintControls supplies the context with origin and clipping already set. Without one there is
  // nothing to draw on.
  if (!Message.WParam) return;
  auto alive = FAlive;
  auto* canvas = FCanvas;
  PaintOn(canvas, reinterpret_cast<HDC>(Message.WParam), [&] { Paint(); });
  (void)alive;
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  // This state sends painting through PaintHandler even when there are no graphic children, and
  // from there to PaintWindow and Paint.
  FControlState.Include(csCustomPaint);
  auto* c = new TControlCanvas;
  c->SetControl(this);
  FCanvas = c;
}
TCustomControl::~TCustomControl() { delete FCanvas; }
void TCustomControl::WMPaint(TMessage& Message) {
  FControlState.Include(csCustomPaint);
  PaintHandler(Message);
}
void TCustomControl::PaintWindow(HDC DC) { PaintOn(FCanvas, DC, [&] { Paint(); }); }

// ==== THintWindow ======================================================================================
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clInfoBk;
  // The window stays hidden until ActivateHint shows it. The fields are set directly, so no change
  // messages are sent.
  FVisible = false;
  FShowHint = false;
  FParentShowHint = false;
}
void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // A popup without a parent can reach beyond the form's edges. The extended styles keep it on
  // top, off the taskbar, and from taking the activation.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WndParent = nullptr;
}
void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
  SetCaption(AHint);
  TRect r = Rect;
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // Right and bottom are corrected before left and top, so a hint larger than the work area keeps
  // its top left corner in view. With a work area ending at 1920, a hint from 1900 to 2000 moves
  // to 1820 to 1920.
  if (r.Right > work.Right) OffsetRect(r, work.Right - r.Right, 0);
  if (r.Bottom > work.Bottom) OffsetRect(r, 0, work.Bottom - r.Bottom);
  if (r.Left < work.Left) OffsetRect(r, work.Left - r.Left, 0);
  if (r.Top < work.Top) OffsetRect(r, 0, work.Top - r.Top);
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  // Set directly because the next call shows the window itself, and does so without activating it.
  FVisible = true;
  SetWindowPos(Handle(), HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}
void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, void*) { ActivateHint(Rect, AHint); }
TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void*) {
  TRect r = Rect(0, 0, MaxWidth, 0);
  Canvas()->SetFont(Font());
  Canvas()->RequireState(false, false, true);
  // DT_CALCRECT only measures: the text wraps at MaxWidth and r comes back with the size it needs.
  // The other flags match those in Paint, so the lines break alike. A text of 120 by 16 gives a
  // hint of 126 by 18.
  DrawText(Canvas()->Handle(), reinterpret_cast<LPCWSTR>(AHint.c_str()), -1, &r,
           DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}
bool THintWindow::IsHintMsg(const MSG& Msg) const {
  switch (Msg.message) {
    // Pressing a key or a mouse button, turning the wheel and activating a window count. Moving
    // the mouse and releasing a key do not.
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN: case WM_ACTIVATE: case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}
void THintWindow::Paint() {
  TRect r = ClientRect();
  // Takes back part of the room that CalcHintRect added, 2 at each side and 1 above and below, as
  // a margin round the text.
  InflateRect(r, -2, -1);
  Canvas()->SetFont(Font());
  Canvas()->Font()->SetColor(clInfoText);
  Canvas()->RequireState(false, false, true);
  SetBkMode(Canvas()->Handle(), TRANSPARENT);
  String text = Caption();
  DrawText(Canvas()->Handle(), reinterpret_cast<LPCWSTR>(text.c_str()), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}
// The mouse goes through to the window beneath, so a hint takes no clicks from the control it
// covers.
void THintWindow::WMNCHitTest(TMessage& Message) { Message.Result = HTTRANSPARENT; }
