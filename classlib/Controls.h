#pragma once
// The visual control classes: TControl, TWinControl, TGraphicControl,
// TCustomControl, the message records and the class library's own control
// notifications, and the hint window.
//
// Messages reach a control through WindowProc (by default WndProc), which
// hands them to Dispatch; Dispatch calls the handler method named after the
// message (WMPaint, CMMouseEnter, ...) and every handler's default is
// DefaultHandler. A class that answers a message overrides its handler and
// calls the inherited one where the original does.
//
// Lifetime: a control may be freed inside one of its own handlers (an
// OnClick that frees its button): the dispatch code checks that the control
// is still alive before it touches it again, and the window goes when the
// loop next runs.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Components.h"
#include "classlib/Graphics.h"
#include "classlib/Set.h"
#include "platform/Messages.h"
#include "platform/Window.h"

class TControl;
class TWinControl;
class TCustomForm;
class TBasicAction;
class TActionLink;
class TControlActionLink;
class TPopupMenu;
class TSizeConstraints;
class TDragObject;

// ---- The class library's control notifications ---------------------------
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
// Notifications a parent reflects back to a child window.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;

// ---- Message records --------------------------------------------------------
// One record for every message; the accessors read the parameters the way
// the message packs them.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;

  // Mouse messages: client position and key flags.
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
  TPoint Pos() const { return Point(XPos(), YPos()); }
  WPARAM Keys() const { return WParam; }
  // Key messages.
  Word CharCode() const { return static_cast<Word>(WParam); }
  void SetCharCode(Word c) { WParam = c; }
  LPARAM KeyData() const { return LParam; }
  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  WORD LParamLo() const { return LOWORD(static_cast<std::uintptr_t>(LParam)); }
  WORD LParamHi() const { return HIWORD(static_cast<std::uintptr_t>(LParam)); }
};
using TWMMouse = TMessage;
using TWMKey = TMessage;
using TWMNCHitTest = TMessage;
using TWMPaint = TMessage;
using TWMEraseBkgnd = TMessage;
using TWMSize = TMessage;
using TWMSetFocus = TMessage;
using TWMKillFocus = TMessage;
using TWMTimer = TMessage;
using TWMSetCursor = TMessage;
using TCMDialogKey = TMessage;
using TCMDialogChar = TMessage;
using TCMHintShow = TMessage;
using TCMMouseWheel = TMessage;

using TWndMethod = std::function<void(TMessage&)>;

// ---- Enumerations and sets ------------------------------------------------------
enum TShiftStateItem : Byte { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
enum TMouseButton : Byte { mbLeft, mbRight, mbMiddle };
enum TAlign : Byte { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind : Byte { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
// Only left-to-right is laid out; the other modes are stored and read back.
enum TBiDiMode : Byte { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TDragMode : Byte { dmManual, dmAutomatic };
enum TDragKind : Byte { dkDrag, dkDock };
enum TDragState : Byte { dsDragEnter, dsDragLeave, dsDragMove };
enum TFormBorderStyle : Byte { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

enum TControlStyleItem : Byte {
  csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
  csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
  csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground
};
using TControlStyle = TSet<TControlStyleItem>;
enum TControlStateItem : Byte {
  csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating,
  csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking
};
using TControlState = TSet<TControlStateItem>;

// Cursors: indices into the screen's cursor table.
using TCursor = SmallInt;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// ---- Events -------------------------------------------------------------------------
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, Char& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;
using TDockDropEvent = std::function<void(TObject* Sender, TDragObject* Source, Integer X, Integer Y)>;
using TDockOverEvent = std::function<void(TObject* Sender, TDragObject* Source, Integer X, Integer Y,
                                          TDragState State, bool& Accept)>;
using TUnDockEvent = std::function<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;

// Calls an event through a copy of its handler, so that a handler that frees
// the object holding it (and so itself) still runs to its end. Every event
// of the class library is fired this way.
template <class F, class... A>
void Fire(const F& Handler, A&&... Args) {
  if (!Handler) return;
  F copy = Handler;
  copy(std::forward<A>(Args)...);
}

// The shift state of mouse key flags and of key data (Alt from bit 29);
// the keyboard's own state for the rest.
TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState KeyboardStateToShiftState();

// The application's loop offers a retrieved key to the shortcuts before the
// key is translated, so a shortcut's key types no character and opens no
// menu. A key it offered and nobody took is not offered again when the
// control's own key handler sees it.
void NoteShortCutOffered(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// What CM_HINTSHOW hands the control (LParam: THintInfo*): it may change
// the text, the position and the colour, or answer non-zero to show nothing.
struct THintInfo {
  TControl* HintControl = nullptr;
  TRect CursorRect{};
  TPoint CursorPos{};
  Integer HintMaxWidth = 0;
  TColor HintColor = 0;
  String HintStr;
  TPoint HintPos{};
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  void* HintData = nullptr;
};

// ---- The message table ----------------------------------------------------------
// Every handler a control class can override. X(message, Handler).
#define KESTRANE_CONTROL_MESSAGES(X)                                                                \
  X(WM_PAINT, WMPaint) X(WM_ERASEBKGND, WMEraseBkgnd) X(WM_SIZE, WMSize) X(WM_MOVE, WMMove)        \
  X(WM_SETFOCUS, WMSetFocus) X(WM_KILLFOCUS, WMKillFocus) X(WM_MOUSEMOVE, WMMouseMove)              \
  X(WM_LBUTTONDOWN, WMLButtonDown) X(WM_LBUTTONUP, WMLButtonUp) X(WM_LBUTTONDBLCLK, WMLButtonDblClk) \
  X(WM_RBUTTONDOWN, WMRButtonDown) X(WM_RBUTTONUP, WMRButtonUp) X(WM_RBUTTONDBLCLK, WMRButtonDblClk) \
  X(WM_MBUTTONDOWN, WMMButtonDown) X(WM_MBUTTONUP, WMMButtonUp) X(WM_MBUTTONDBLCLK, WMMButtonDblClk) \
  X(WM_MOUSEWHEEL, WMMouseWheel) X(WM_KEYDOWN, WMKeyDown) X(WM_KEYUP, WMKeyUp) X(WM_CHAR, WMChar)    \
  X(WM_SYSKEYDOWN, WMSysKeyDown) X(WM_SYSKEYUP, WMSysKeyUp) X(WM_SYSCHAR, WMSysChar)                 \
  X(WM_NCHITTEST, WMNCHitTest) X(WM_SETCURSOR, WMSetCursor) X(WM_GETDLGCODE, WMGetDlgCode)           \
  X(WM_SETTEXT, WMSetText) X(WM_CANCELMODE, WMCancelMode) X(WM_CAPTURECHANGED, WMCaptureChanged)     \
  X(WM_NCLBUTTONDOWN, WMNCLButtonDown) X(WM_NCLBUTTONDBLCLK, WMNCLButtonDblClk)                      \
  X(WM_ACTIVATE, WMActivate) X(WM_NCACTIVATE, WMNCActivate) X(WM_CLOSE, WMClose)                     \
  X(WM_GETMINMAXINFO, WMGetMinMaxInfo) X(WM_WINDOWPOSCHANGING, WMWindowPosChanging)                  \
  X(WM_WINDOWPOSCHANGED, WMWindowPosChanged) X(WM_SHOWWINDOW, WMShowWindow) X(WM_DESTROY, WMDestroy) \
  X(WM_NCDESTROY, WMNCDestroy) X(WM_TIMER, WMTimer) X(WM_COMMAND, WMCommand)                         \
  X(WM_SYSCOMMAND, WMSysCommand) X(WM_MDIACTIVATE, WMMDIActivate) X(WM_MOUSELEAVE, WMMouseLeave)     \
  X(WM_ENABLE, WMEnable) X(WM_STYLECHANGED, WMStyleChanged)                                           \
  X(CM_MOUSEENTER, CMMouseEnter) X(CM_MOUSELEAVE, CMMouseLeave) X(CM_ENABLEDCHANGED, CMEnabledChanged) \
  X(CM_VISIBLECHANGED, CMVisibleChanged) X(CM_FONTCHANGED, CMFontChanged)                             \
  X(CM_COLORCHANGED, CMColorChanged) X(CM_TEXTCHANGED, CMTextChanged) X(CM_CURSORCHANGED, CMCursorChanged) \
  X(CM_PARENTFONTCHANGED, CMParentFontChanged) X(CM_PARENTCOLORCHANGED, CMParentColorChanged)         \
  X(CM_PARENTSHOWHINTCHANGED, CMParentShowHintChanged) X(CM_SHOWHINTCHANGED, CMShowHintChanged)       \
  X(CM_DIALOGKEY, CMDialogKey) X(CM_DIALOGCHAR, CMDialogChar) X(CM_FOCUSCHANGED, CMFocusChanged)       \
  X(CM_ENTER, CMEnter) X(CM_EXIT, CMExit) X(CM_HINTSHOW, CMHintShow) X(CM_BUTTONPRESSED, CMButtonPressed) \
  X(CM_SHOWINGCHANGED, CMShowingChanged) X(CM_CONTROLCHANGE, CMControlChange)                         \
  X(CM_CONTROLLISTCHANGE, CMControlListChange) X(CM_DESIGNHITTEST, CMDesignHitTest)                   \
  X(CM_SYSCOLORCHANGE, CMSysColorChange) X(CM_SYSFONTCHANGED, CMSysFontChanged)                       \
  X(CM_WININICHANGE, CMWinIniChange) X(CM_MOUSEWHEEL, CMMouseWheel) X(CM_RELEASE, CMRelease)          \
  X(CM_CANCELMODE, CMCancelMode) X(CM_ACTIVATE, CMActivate) X(CM_DEACTIVATE, CMDeactivate)            \
  X(CM_BORDERCHANGED, CMBorderChanged) X(CM_TABSTOPCHANGED, CMTabStopChanged) X(CN_COMMAND, CNCommand) \
  X(CM_BIDIMODECHANGED, CMBiDiModeChanged) X(CM_PARENTBIDIMODECHANGED, CMParentBiDiModeChanged)    \
  X(CN_KEYDOWN, CNKeyDown) X(CN_CHAR, CNChar) X(WM_CONTEXTMENU, WMContextMenu)                          \
  X(CN_DRAWITEM, CNDrawItem) X(CN_MEASUREITEM, CNMeasureItem)

// A client area too small for its frame is empty, not inside out: a right
// or bottom edge before the left or top one moves onto it.
inline void KeepRectUpright(TRect& R) {
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
}

// ==== TControl ==========================================================================
class TControl : public TComponent {
  KESTRANE_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Messages.
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  const TWndMethod& WindowProc() const { return FWindowProc; }
  void SetWindowProc(TWndMethod Value) { FWindowProc = std::move(Value); }
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);
#define KESTRANE_DECLARE_HANDLER(id, Name) virtual void Name(TMessage& Message);
  KESTRANE_CONTROL_MESSAGES(KESTRANE_DECLARE_HANDLER)
#undef KESTRANE_DECLARE_HANDLER

  // Place and size (relative to the parent's client area).
  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect ClientRect() const;
  Integer ClientWidth() const { return ClientRect().Right; }
  Integer ClientHeight() const { return ClientRect().Bottom; }
  void SetClientWidth(Integer Value) { SetClientSize(Value, ClientHeight()); }
  void SetClientHeight(Integer Value) { SetClientSize(ClientWidth(), Value); }
  virtual void SetClientSize(Integer W, Integer H);
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& P) const;
  TPoint ScreenToClient(const TPoint& P) const;
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);

  // Parent, visibility, state.
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  bool HasParent() const { return FParent != nullptr; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent up to a shown window visible too.
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }
  void BringToFront();
  void SendToBack();

  // Text, colour, font, cursor, hint.
  String Caption() const { return GetText(); }
  void SetCaption(const String& Value) { SetText(Value); }
  String Text() const { return GetText(); }
  void SetText(const String& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont; }
  void SetFont(const TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);

  // Painting.
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }

  // Mouse capture: the control gets the mouse wherever it is.
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);

  // Size limits (TSizeConstraints): SetBounds keeps the size within them.
  TSizeConstraints* Constraints() const { return FConstraints; }
  void SetConstraints(const TSizeConstraints* Value);
  // With AutoSize on the control takes the size CanAutoSize answers
  // whenever its content or its size changes.
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);
  void AdjustSize();
  // The reading order: only left-to-right is laid out, so the
  // right-to-left questions answer false whatever the mode.
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool Value);
  bool UseRightToLeftAlignment() const { return false; }
  bool UseRightToLeftReading() const { return false; }
  bool UseRightToLeftScrollBar() const { return false; }
  bool IsRightToLeft() const { return false; }
  // The menu a right click (WM_CONTEXTMENU) opens.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  TContextPopupEvent OnContextPopup;

  // Dragging and docking. BeginDrag starts a drag of the control (at once
  // or once the mouse moved Threshold pixels; -1: the system's threshold);
  // the control under the cursor hears DragOver and, when it accepts,
  // DragDrop on release. A dock drag (DragKind dkDock) docks the control
  // into a DockSite instead, or floats it when dropped elsewhere.
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TDragKind DragKind() const { return FDragKind; }
  void SetDragKind(TDragKind Value) { FDragKind = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }
  virtual void BeginDrag(bool Immediate, Integer Threshold = -1);
  void EndDrag(bool Drop);
  virtual bool Dragging() const;
  // Whether the control accepts the dragged Source at a client point.
  virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, Integer X, Integer Y);
  // Docks the control into NewDockSite (nullptr: into a floating window of
  // its own); false when the old host refused to let it go.
  virtual bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
  bool ManualFloat(const TRect& ScreenPos);
  // The dock site holding the control (nullptr: not docked).
  TWinControl* HostDockSite() const { return FHostDockSite; }
  bool Floating() const { return FFloating; }
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  TStartDragEvent OnStartDock;
  TEndDragEvent OnEndDock;

  // Actions.
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  // The class of the link a control keeps to its action; a class with a
  // link of its own overrides it.
  using TControlActionLinkClass = std::function<std::unique_ptr<TControlActionLink>(TControl* Client)>;
  virtual TControlActionLinkClass GetActionLinkClass() const;
  TControlActionLink* ActionLink() const { return FActionLink.get(); }
  virtual void Click();
  virtual void DblClick();

  // Events.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnResize;

  // The control is still alive while the token holds true.
  std::shared_ptr<bool> AliveToken() const { return FAlive; }

  // Called by the action link and by action changes.
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);

protected:
  virtual String GetText() const { return FText; }
  virtual void SetTextBuf(const String& Value);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void Resize();
  virtual void Loaded() override;
  virtual void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void VisibleChanging() {}
  virtual void RequestAlign();
  virtual void ChangeScale(Integer M, Integer D) {}
  // The size the control takes with AutoSize; false: keep the size.
  virtual bool CanAutoSize(Integer& NewWidth, Integer& NewHeight);
  virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
  void ConstrainedResize(Integer& NewWidth, Integer& NewHeight);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
  virtual bool DoContextPopup(const TPoint& MousePos);
  // Whether a left press starts the automatic drag here (controls that drag
  // through a widget of their own arm it themselves).
  virtual bool AutoDragOnMouseDown() const { return FDragMode == dmAutomatic; }

public:
  // Called by the drag machinery (DragDock.cpp).
  void DoStartDragFor(TDragObject*& DragObject);
  void DoEndDragFor(TObject* Target, Integer X, Integer Y);

protected:
  void DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TMessage& Message, TMouseButton Button);
  void SendCancelMode(TControl* Sender);
  void FontChanged(TObject* Sender);
  // The parent's value for ParentColor / ParentFont / ParentShowHint.
  void InheritFromParent();
  TCustomForm* ParentFormOf() const;

  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  bool FEnabled = true;
  String FText;
  TColor FColor;
  bool FParentColor = true;
  TFont* FFont = nullptr;
  bool FParentFont = true;
  TCursor FCursor = crDefault;
  String FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  TControlStyle FControlStyle;
  TControlState FControlState;
  TWndMethod FWindowProc;
  std::unique_ptr<TControlActionLink> FActionLink;
  TSizeConstraints* FConstraints = nullptr;
  bool FAutoSize = false;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FParentBiDiMode = true;
  TPopupMenu* FPopupMenu = nullptr;
  TDragMode FDragMode = dmManual;
  TDragKind FDragKind = dkDrag;
  TCursor FDragCursor = crDrag;
  TWinControl* FHostDockSite = nullptr;
  bool FFloating = false;
  TWinControl* FFloatHost = nullptr;  // the window made to float the control
  // Anchors: distances kept from the parent's right and bottom edges.
  Integer FAnchorRight = 0, FAnchorBottom = 0;
  bool FAnchorsKnown = false;
  // Set to false when the control is destroyed; handlers keep a copy to
  // know whether they may still touch the control.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

private:
  friend class TWinControl;
  void UpdateAnchorRules();
};

// ==== TWinControl ===========================================================================
class TWinControl : public TControl {
  KESTRANE_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // The window behind the control, made on first use.
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded() { Handle(); }
  virtual void CreateHandle();
  virtual void DestroyHandle();
  void RecreateWnd();
  // The window a parentless control lives in.
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value) { FParentWindow = Value; }
  // The control that owns a window of ours.
  static TWinControl* FindControl(HWND Handle);

  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void MainWndProc(TMessage& Message);

  // Children.
  Integer ControlCount() const { return static_cast<Integer>(FControls.size() + FWinControls.size()); }
  TControl* Controls(Integer Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(const TControl* Control) const;
  // The child (windowed or not) at a client point; disabled ones only with AllowDisabled.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false) const;
  void Broadcast(TMessage& Message);
  void NotifyControls(UINT Msg);
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();
  void Realign();
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  // The part of the client area the aligned children share.
  virtual void AdjustClientRect(TRect& Rect) {}
  // Accepts docked controls.
  bool DockSite() const { return FDockSite; }
  void SetDockSite(bool Value) { FDockSite = Value; }
  Integer DockClientCount() const { return static_cast<Integer>(FDockClients.size()); }
  TControl* DockClients(Integer Index) const;
  virtual void DockOver(TDragObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DockDrop(TDragObject* Source, Integer X, Integer Y);
  TDockOverEvent OnDockOver;
  TDockDropEvent OnDockDrop;
  TUnDockEvent OnUnDock;
  // The windowed children in tab order, nested children after their parent.
  void GetTabOrderList(std::vector<TWinControl*>& List);

  // Focus.
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  Integer TabOrder() const;
  void SetTabOrder(Integer Value);
  // The next control in tab order after CurControl within this control.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  // Stored, with no effect: controls look the same either way.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) {
    FCtl3D = Value;
    FParentCtl3D = false;
  }
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value) { FParentCtl3D = Value; }
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  bool Showing() const override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void SetParent(TWinControl* AParent) override;

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TMouseWheelEvent OnMouseWheel;

  // Handlers with behaviour of their own.
  void WMPaint(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void WMMove(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void WMKeyDown(TMessage& Message) override;
  void WMSysKeyDown(TMessage& Message) override;
  void WMKeyUp(TMessage& Message) override;
  void WMSysKeyUp(TMessage& Message) override;
  void WMChar(TMessage& Message) override;
  void WMSysChar(TMessage& Message) override;
  void WMSetCursor(TMessage& Message) override;
  void WMMouseWheel(TMessage& Message) override;
  void WMNCDestroy(TMessage& Message) override;
  void WMMouseLeave(TMessage& Message) override;
  void CMDialogKey(TMessage& Message) override;
  void CMDialogChar(TMessage& Message) override;
  void CMFocusChanged(TMessage& Message) override;
  void CMEnter(TMessage& Message) override;
  void CMExit(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;
  void CMShowingChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  // Children that follow the parent's reading order take the new one.
  void CMBiDiModeChanged(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void CMShowHintChanged(TMessage& Message) override;
  void WMCaptureChanged(TMessage& Message) override;
  void WMContextMenu(TMessage& Message) override;

  struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    Integer X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    String WinClassName;
    UINT WindowClassStyle = CS_DBLCLKS;
  };

protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void DestroyWnd();
  // Paints this control (TCustomControl: the canvas and Paint) and the
  // graphic children over it.
  void PaintHandler(TMessage& Message);
  virtual void PaintWindow(HDC DC);
  void PaintControls(HDC DC, TControl* First);
  virtual bool DoKeyDown(TMessage& Message);
  virtual bool DoKeyUp(TMessage& Message);
  virtual bool DoKeyPress(TMessage& Message);
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(Char& Key);
  virtual void DoEnter();
  virtual void DoExit();
  virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos);
  // Whether a mouse message belongs to a graphic child; if so, it is handed on.
  bool IsControlMouseMsg(TMessage& Message);
  void UpdateBounds();
  void UpdateShowing();
  // The window procedure of the class before the control took the window.
  WNDPROC FDefWndProc = nullptr;
  HWND FHandle = nullptr;
  HWND FParentWindow = nullptr;
  std::vector<TControl*> FControls;     // graphic children
  std::vector<TWinControl*> FWinControls;  // windowed children, in z-order (bottom first)
  std::vector<TWinControl*> FTabList;
  bool FTabStop = false;
  bool FDoubleBuffered = false;
  Integer FBorderWidth = 0;
  Integer FAlignLevel = 0;
  bool FShowing = false;
  bool FDockSite = false;
  std::vector<TControl*> FDockClients;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  bool FAutoSizing = false;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;

private:
  friend class TControl;
  friend class TApplication;
  void Insert(TControl* AControl);
  void Remove(TControl* AControl);
  WNDPROC FObjectInstance = nullptr;
};

// ==== TControlCanvas ================================================================================
// The canvas of a control. During painting it draws on the paint context;
// used at other times it takes a context of the control's window (a graphic
// control's part of its parent's window), which is given back when the
// application is next idle.
class TControlCanvas : public TCanvas {
  KESTRANE_CLASS(TControlCanvas, TCanvas)
public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* AControl);
  // Gives back a context taken by the canvas itself.
  void FreeHandle();
  // Every context taken by control canvases goes back.
  static void FreeDeviceContexts();

protected:
  void CreateHandle() override;

private:
  TControl* FControl = nullptr;
  HDC FDeviceContext = nullptr;
  HWND FWindowHandle = nullptr;
};

// ==== TGraphicControl / TCustomControl ==========================================================
// A control without a window of its own: its parent hands it paint and mouse
// messages; it paints on Canvas, which draws on the parent's window.
class TGraphicControl : public TControl {
  KESTRANE_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return FCanvas; }
  void WMPaint(TMessage& Message) override;

protected:
  virtual void Paint() {}

private:
  TCanvas* FCanvas = nullptr;
};

// A windowed control that paints itself on Canvas in Paint.
class TCustomControl : public TWinControl {
  KESTRANE_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return FCanvas; }
  void WMPaint(TMessage& Message) override;

protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;

private:
  TCanvas* FCanvas = nullptr;
};

// ==== THintWindow ==================================================================================
// The small window that shows a hint next to the cursor.
class THintWindow : public TCustomControl {
  KESTRANE_CLASS(THintWindow, TCustomControl)
public:
  explicit THintWindow(TComponent* AOwner);
  // Shows the hint at Rect (screen coordinates).
  virtual void ActivateHint(const TRect& Rect, const String& AHint);
  virtual void ActivateHintData(const TRect& Rect, const String& AHint, void* AData);
  // The size a hint text needs, at most MaxWidth wide, as a rectangle at (0, 0).
  virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint, void* AData);
  void ReleaseHandle() { DestroyHandle(); }
  bool IsHintMsg(const MSG& Msg) const;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void WMNCHitTest(TMessage& Message) override;
};
using THintWindowClass = std::function<THintWindow*(TComponent* AOwner)>;

// The form a control sits on (nullptr when none).
TCustomForm* GetParentForm(const TControl* Control);
// The control (windowed or graphic) under a screen point.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// The control that holds the mouse capture (a graphic control's capture is
// held by its parent's window).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);

// ==== Size constraints =============================================================================
// Minimum and maximum width and height of a control (0: no limit).
using TConstraintSize = Integer;
class TSizeConstraints : public TPersistent {
  KESTRANE_CLASS(TSizeConstraints, TPersistent)
public:
  explicit TSizeConstraints(TControl* Control) : FControl(Control) {}
  void Assign(const TPersistent* Source) override;
  TConstraintSize MaxHeight() const { return FMaxHeight; }
  TConstraintSize MaxWidth() const { return FMaxWidth; }
  TConstraintSize MinHeight() const { return FMinHeight; }
  TConstraintSize MinWidth() const { return FMinWidth; }
  // A maximum below the minimum lowers the minimum; a minimum above the
  // maximum raises the maximum (as the class library does).
  void SetMaxHeight(TConstraintSize Value);
  void SetMaxWidth(TConstraintSize Value);
  void SetMinHeight(TConstraintSize Value);
  void SetMinWidth(TConstraintSize Value);
  TControl* Control() const { return FControl; }
  TNotifyEvent OnChange;

private:
  void Change();
  TControl* FControl;
  TConstraintSize FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
};

// ==== Drag objects =====================================================================================
// What is dragged: the control, the screen point, the target under it.
class TDragObject : public TObject {
  KESTRANE_CLASS(TDragObject, TObject)
public:
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value) { FControl = Value; }
  TPoint DragPos() const { return FDragPos; }
  TControl* DragTarget() const { return FDragTarget; }
  bool Dropped() const { return FDropped; }
  bool Cancelling() const { return FCancelling; }
  // Whether the drag only moves the control into a dock site.
  virtual bool IsDock() const { return false; }

  // Kept up to date by the drag machinery.
  TControl* FControl = nullptr;
  TPoint FDragPos{};
  TControl* FDragTarget = nullptr;
  bool FDropped = false;
  bool FCancelling = false;
};
class TDragControlObject : public TDragObject {
  KESTRANE_CLASS(TDragControlObject, TDragObject)
};
class TDragDockObject : public TDragObject {
  KESTRANE_CLASS(TDragDockObject, TDragObject)
public:
  bool IsDock() const override { return true; }
  // Where the control lands, in screen coordinates.
  TRect DockRect() const { return FDockRect; }
  void SetDockRect(const TRect& Value) { FDockRect = Value; }
  TAlign DropAlign() const { return FDropAlign; }
  TControl* DropOnControl() const { return FDropOnControl; }

private:
  TRect FDockRect{};
  TAlign FDropAlign = alNone;
  TControl* FDropOnControl = nullptr;
};
// The drag running now (nullptr: none).
TDragObject* CurrentDragObject();
// The distance the mouse must move before a drag that was not started
// immediately begins.
constexpr Integer DragThreshold = 5;
