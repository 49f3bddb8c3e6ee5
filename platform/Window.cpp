// Window records over Qt widgets and the message machinery around them.
#include "platform/Window.h"

#include "platform/MessageBox.h"
#include "platform/TopmostWindows.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/Cursors.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Touch.h"
#include "platform/internal/FrameHints.h"
#include "platform/internal/GdiQt.h"
#include "platform/internal/InputSettled.h"
#include "platform/internal/KeySource.h"
#include "platform/internal/MenusInternal.h"
#include "platform/internal/MessageQueue.h"
#include "platform/internal/WindowQt.h"

namespace {

// ---- Window procedures ----------------------------------------------------
std::map<std::uintptr_t, std::shared_ptr<TWndProcFunc>>& Procs() {
  static auto* m = new std::map<std::uintptr_t, std::shared_ptr<TWndProcFunc>>;  // outlives every exit step
  return *m;
}
std::uintptr_t gNextProc = 1;

// ---- Window classes -------------------------------------------------------
std::u16string Upper(const std::u16string& s) {
  std::u16string r = s;
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return r;
}
std::map<std::u16string, WNDCLASS>& Classes() {
  static auto* m = new std::map<std::u16string, WNDCLASS>;  // outlives every exit step
  return *m;
}

// ---- Window records -------------------------------------------------------
struct WindowRecord {
  HWND handle = nullptr;
  QPointer<QWidget> widget;  // shows the content
  QPointer<QWidget> frame;   // placed in the parent: the widget or its MDI sub-window
  std::u16string className;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  HCURSOR classCursor = nullptr;
  DWORD style = 0, exStyle = 0;
  LONG_PTR userData = 0, id = 0;
  HWND parent = nullptr;  // parent of a child, owner of a top-level window
  QRect restoreGeometry;  // where a frameless window placed on maximising returns to
  std::u16string text;
  QImage surface;
  QRegion invalid;
  bool erase = false;
  bool painted = false;
  bool noRedraw = false;     // WM_SETREDRAW false
  bool posChanging = false;  // SetWindowPos sends WM_MOVE/WM_SIZE itself
  bool destroying = false;
  bool mdiClient = false;
  HWND mdiActive = nullptr;  // MDI client: the active child
  // MDI client: a child activated while the frame took no input (a modal
  // window was up); the area makes it its own active child once it can.
  HWND mdiPending = nullptr;
  std::vector<RECT> region;
  HRGN regionHandle = nullptr;
  bool hasRegion = false;
  std::vector<HDC> dcs;  // contexts handed out by GetDC and BeginPaint
  // Frameless top-level windows: the part of the window outside the client
  // area, as the window's answer to WM_NCCALCSIZE set it (none by default).
  QMargins nonClient;
  // A top-level window with a caption but no sizing border: the window
  // manager offers no resizing and no maximising, and its size hints hold
  // the window's own size, moved along whenever the program sizes it.
  bool fixedFrame = false;
  bool isChild() const { return (style & WS_CHILD) != 0; }
};

// Where the client area starts in the widget, and the client area in
// widget coordinates.
QPoint ClientOrigin(const WindowRecord* r) { return QPoint(r->nonClient.left(), r->nonClient.top()); }
QRect ClientArea(const WindowRecord* r) {
  QRect c = r->widget->rect().marginsRemoved(r->nonClient);
  return c.isValid() ? c : QRect(ClientOrigin(r), QSize(0, 0));
}
WindowRecord* Live(HWND h);
// The client origin of the window a child is placed in (its parent's
// widget holds it directly).
QPoint ParentOrigin(const WindowRecord* r) {
  if (!r->isChild() || r->frame != r->widget) return QPoint();
  WindowRecord* p = Live(r->parent);
  return p ? ClientOrigin(p) : QPoint();
}

std::map<std::uintptr_t, std::unique_ptr<WindowRecord>>& Windows() {
  static auto* m = new std::map<std::uintptr_t, std::unique_ptr<WindowRecord>>;  // outlives every exit step
  return *m;
}
std::unordered_map<const QWidget*, HWND>& WidgetHandles() {
  static auto* m = new std::unordered_map<const QWidget*, HWND>;  // outlives every exit step
  return *m;
}
std::uintptr_t gNextWindow = 0x100;

WindowRecord* Rec(HWND h) {
  if (!h) return nullptr;
  auto& w = Windows();
  auto it = w.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == w.end() || (it->second->destroying && !it->second->widget)) return nullptr;
  return it->second.get();
}
// A record that still takes messages.
WindowRecord* Live(HWND h) {
  WindowRecord* r = Rec(h);
  return r && r->widget ? r : nullptr;
}

// ---- State shared by all windows --------------------------------------------
HWND gCapture = nullptr;
HWND gFocus = nullptr;
HWND gHover = nullptr;       // the window that got the last mouse message

// The one mouse-tracking request in force (as on the original platform, one
// per thread): which window, what it asked, and where the hover rest began.
struct MouseTracking {
  HWND hwnd = nullptr;
  DWORD flags = 0;
  DWORD hoverTime = 400;
  QPoint restAt;
  QTimer* timer = nullptr;
};
MouseTracking gTracking;
void EndTracking(HWND h);
void HoverMoved(HWND h, const QPoint& global);
bool gFocusGuard = false;     // our own SetFocus is moving Qt's focus
POINT gCursorPos{{0}, {0}};
DWORD gMessageTime = 0;
POINT gMessagePos{{0}, {0}};
std::uint8_t gKeyDown[256] = {};
std::uint8_t gKeyToggled[256] = {};
int gLastKeyDown = 0;  // the last key pressed (Alt alone enters the menu bar)
HWND gSizeMove = nullptr;  // the window the window system moves or sizes
LRESULT gSizeMoveHit = 0;
int gDepth = 0;  // messages of ours on the stack
platform::TMessageFilter gFilter;
std::function<void()> gIdle;
// Device contexts on backing images and regions come from the drawing layer.
platform::internal::ImageDCCreate gDCCreate = [](QImage* image, const QRegion& clip) {
  HDC dc = gdiqt::CreateImageDC(image);
  if (dc) gdiqt::SetSystemClip(dc, &clip);
  return dc;
};
platform::internal::ImageDCRelease gDCRelease = [](HDC dc) { DeleteDC(dc); };
platform::internal::RegionRead gRegionRead = [](HRGN region, QRegion& out) {
  if (GetObjectType(region) != OBJ_REGION) return false;
  out = gdiqt::RegionOf(region);
  return true;
};
platform::internal::RegionFree gRegionFree = [](HRGN region) { DeleteObject(region); };
platform::internal::SystemDragRequest gLastDrag;

DWORD Now() {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return static_cast<DWORD>(t.elapsed());
}

struct DepthGuard {
  DepthGuard() { ++gDepth; }
  ~DepthGuard() { --gDepth; }
};

// ---- Hooks ------------------------------------------------------------------
struct HookRecord {
  std::uintptr_t id;
  int kind;
  HOOKPROC proc;
  bool removed = false;
};
std::vector<std::shared_ptr<HookRecord>>& Hooks() {  // newest first
  static auto* v = new std::vector<std::shared_ptr<HookRecord>>;  // outlives every exit step
  return *v;
}
std::uintptr_t gNextHook = 1;
int gHookRunning = 0;

void PurgeHooks() {
  if (gHookRunning) return;
  auto& v = Hooks();
  v.erase(std::remove_if(v.begin(), v.end(), [](auto& h) { return h->removed; }), v.end());
}

LRESULT RunHookFrom(std::size_t start, int kind, int code, WPARAM w, LPARAM l) {
  auto& v = Hooks();
  for (std::size_t i = start; i < v.size(); ++i) {
    if (v[i]->removed || v[i]->kind != kind) continue;
    std::shared_ptr<HookRecord> h = v[i];
    ++gHookRunning;
    LRESULT r = 0;
    try {
      r = h->proc(code, w, l);
    } catch (...) {
      --gHookRunning;
      PurgeHooks();
      throw;
    }
    --gHookRunning;
    PurgeHooks();
    return r;
  }
  return 0;
}
LRESULT RunHooks(int kind, int code, WPARAM w, LPARAM l) { return RunHookFrom(0, kind, code, w, l); }
bool HasHooks(int kind) {
  for (auto& h : Hooks())
    if (!h->removed && h->kind == kind) return true;
  return false;
}

// ---- Sending and retrieving ---------------------------------------------------
LRESULT CallProc(WindowRecord* r, UINT msg, WPARAM w, LPARAM l) {
  DepthGuard g;
  HWND h = r->handle;
  if (!r->proc) return DefWindowProc(h, msg, w, l);
  return CallWindowProc(r->proc, h, msg, w, l);
}

LRESULT Send(HWND h, UINT msg, WPARAM w, LPARAM l) {
  WindowRecord* r = Live(h);
  if (!r) return 0;
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT cwp{l, w, msg, h};
    RunHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
    r = Live(h);
    if (!r) return 0;
  }
  return CallProc(r, msg, w, l);
}

bool IsMouseMessage(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP);
}
bool IsKeyMessage(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }

struct TimerRecord;
void RunTimerProc(const MSG& m);
void GrabMouseFor(HWND hwnd);
void EndSizeMove();
bool RedrawOff(WindowRecord* r);

// The hooks a message passes when it is taken from the queue; false when
// one of them dropped it.
bool RunRetrievalHooks(MSG& m, LRESULT hit) {
  gMessageTime = m.time;
  gMessagePos = m.pt;
  if (IsMouseMessage(m.message) && HasHooks(WH_MOUSE)) {
    MOUSEHOOKSTRUCT mh{m.pt, m.hwnd, static_cast<UINT>(hit), 0};
    if (RunHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh))) return false;
  }
  if (IsKeyMessage(m.message) && HasHooks(WH_KEYBOARD)) {
    if (RunHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam)) return false;
  }
  if (HasHooks(WH_GETMESSAGE)) RunHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
  return true;
}
// Left-button presses being delivered: a move or size asked for while one
// is handled comes from the mouse.
int gPressDepth = 0;
LRESULT DeliverRetrieved(const MSG& m) {
  DepthGuard g;
  if (m.message == WM_TIMER && m.lParam) {
    RunTimerProc(m);
    return 0;
  }
  WindowRecord* r = Live(m.hwnd);
  if (!r) return 0;
  const bool press = m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN ||
                     m.message == WM_LBUTTONDBLCLK || m.message == WM_NCLBUTTONDBLCLK;
  if (!press) return CallProc(r, m.message, m.wParam, m.lParam);
  struct PressGuard {
    PressGuard() { ++gPressDepth; }
    ~PressGuard() { --gPressDepth; }
  } pressing;
  return CallProc(r, m.message, m.wParam, m.lParam);
}

// The road of a retrieved message; false when a hook dropped it. While a
// loop built on the message queue runs (PeekMessage, GetMessage, a menu),
// the message waits in the queue for it instead (with the characters a key
// types, for TranslateMessage).
bool Retrieve(MSG m, LRESULT hit = HTCLIENT, const std::u16string& typed = {}) {
  DepthGuard g;
  m.time = Now();
  m.pt = gCursorPos;
  if (m.message != WM_PAINT && platform::internal::Enqueue(m, hit, typed)) return true;
  if (!RunRetrievalHooks(m, hit)) return false;
  if (gFilter && gFilter(m)) return true;
  DeliverRetrieved(m);
  return true;
}

// Posted messages travel as Qt events to one receiver.
constexpr int kPostedEventType = QEvent::User + 0x4B;
struct PostedEvent : QEvent {
  explicit PostedEvent(const MSG& m) : QEvent(static_cast<QEvent::Type>(kPostedEventType)), msg(m) {}
  MSG msg;
};
class PostReceiver : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() != kPostedEventType) return QObject::event(e);
    MSG m = static_cast<PostedEvent*>(e)->msg;
    if (m.hwnd && !Live(m.hwnd)) return true;
    Retrieve(m);
    return true;
  }
};
PostReceiver* Receiver() {
  platform::internal::EnsureApplication();
  static PostReceiver* r = new PostReceiver;
  return r;
}

// ---- Timers -------------------------------------------------------------------
struct TimerRecord {
  HWND hwnd;
  UINT_PTR id;
  TIMERPROC proc;
  QTimer* timer;
};
std::map<std::pair<std::uintptr_t, UINT_PTR>, std::shared_ptr<TimerRecord>>& Timers() {
  static auto* m = new std::map<std::pair<std::uintptr_t, UINT_PTR>, std::shared_ptr<TimerRecord>>;  // outlives every exit step
  return *m;
}
UINT_PTR gNextTimerId = 1;

void RunTimerProc(const MSG& m) {
  auto& t = Timers();
  auto it = t.find({reinterpret_cast<std::uintptr_t>(m.hwnd), m.wParam});
  if (it == t.end() || !it->second->proc) return;
  auto rec = it->second;
  rec->proc(m.hwnd, WM_TIMER, m.wParam, m.time);
}

void KillTimersOf(HWND h) {
  auto& t = Timers();
  for (auto it = t.begin(); it != t.end();) {
    if (it->second->hwnd == h) {
      it->second->timer->stop();
      it->second->timer->deleteLater();
      it = t.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- Key translation ------------------------------------------------------------
int VirtualKeyOf(const QKeyEvent* e) {
  const int k = e->key();
  const bool keypad = e->modifiers() & Qt::KeypadModifier;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // same codes as the letters
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (k - Qt::Key_0) : k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0xBB;
    case Qt::Key_Plus: return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : 0xBE;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    default: return 0;
  }
}

void SetKey(int vk, bool down) {
  vk &= 0xFF;
  if (down && !gKeyDown[vk]) gKeyToggled[vk] ^= 1;
  gKeyDown[vk] = down ? 1 : 0;
}
void NoteModifiers(Qt::KeyboardModifiers m) {
  SetKey(VK_SHIFT, m & Qt::ShiftModifier);
  SetKey(VK_CONTROL, m & Qt::ControlModifier);
  SetKey(VK_MENU, m & Qt::AltModifier);
}
constexpr unsigned kShiftDown = 1, kCtrlDown = 2, kAltDown = 4;
void NoteButtons(Qt::MouseButtons b) {
  SetKey(VK_LBUTTON, b & Qt::LeftButton);
  SetKey(VK_RBUTTON, b & Qt::RightButton);
  SetKey(VK_MBUTTON, b & Qt::MiddleButton);
}
WPARAM MouseKeys() {
  WPARAM k = 0;
  if (gKeyDown[VK_LBUTTON]) k |= MK_LBUTTON;
  if (gKeyDown[VK_RBUTTON]) k |= MK_RBUTTON;
  if (gKeyDown[VK_MBUTTON]) k |= MK_MBUTTON;
  if (gKeyDown[VK_SHIFT]) k |= MK_SHIFT;
  if (gKeyDown[VK_CONTROL]) k |= MK_CONTROL;
  return k;
}

// A frameless top-level window's answer to WM_NCCALCSIZE (Client within
// Window) sets its client area; other windows have their client area from
// the window system.
void TakeClientArea(WindowRecord* r, const RECT& Window, const RECT& Client) {
  if (r->isChild() || r->frame != r->widget || !r->widget->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
  const int w = Window.right - Window.left, h = Window.bottom - Window.top;
  const int left = std::clamp<int>(Client.left - Window.left, 0, std::max(w, 0));
  const int top = std::clamp<int>(Client.top - Window.top, 0, std::max(h, 0));
  const int right = std::clamp<int>(Window.right - Client.right, 0, std::max(w - left, 0));
  const int bottom = std::clamp<int>(Window.bottom - Client.bottom, 0, std::max(h - top, 0));
  const QMargins m(left, top, right, bottom);
  if (m == r->nonClient) return;
  const QPoint shift = QPoint(left, top) - ClientOrigin(r);
  r->nonClient = m;
  // The children keep their place in the client area.
  for (QObject* o : r->widget->children())
    if (auto* cw = qobject_cast<QWidget*>(o); cw && !cw->isWindow()) cw->move(cw->pos() + shift);
  r->invalid = QRegion(r->widget->rect());
  r->erase = true;
  r->widget->update();
}

QPoint ClientPos(WindowRecord* r, const QPoint& global) { return r->widget->mapFromGlobal(global) - ClientOrigin(r); }

// ---- Mouse routing --------------------------------------------------------------
enum MouseKind { mkMove, mkDown, mkUp, mkDouble };

UINT ButtonBase(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return WM_RBUTTONDOWN;
    case Qt::MiddleButton: return WM_MBUTTONDOWN;
    default: return WM_LBUTTONDOWN;
  }
}

// A press inside an MDI child activates it, as the MDI child's default
// handling of the mouse does on the original platform.
void ActivateMdiChildOf(HWND h) {
  for (WindowRecord* r = Live(h); r; r = r->isChild() ? Live(r->parent) : nullptr) {
    auto* sub = dynamic_cast<QMdiSubWindow*>(r->frame.data());
    if (!sub) continue;
    if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub) area->setActiveSubWindow(sub);
    return;
  }
}

LPARAM gMessageExtraInfo = 0;

// What a mouse event of the host was made from: a touch screen and a pen
// (stylus or airbrush) are told apart from a mouse as the window system
// marks them.
LPARAM ExtraInfoOf(const QMouseEvent* e) {
  const QInputDevice* d = e->device();
  if (!d) return 0;
  switch (d->type()) {
    case QInputDevice::DeviceType::TouchScreen: return MI_WP_SIGNATURE | MI_TOUCH_FLAG;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush: return MI_WP_SIGNATURE;
    default: return 0;
  }
}

void RouteMouse(HWND receiver, MouseKind kind, Qt::MouseButton button, const QPoint& global, LPARAM extra = 0) {
  // A press taking the direct road goes behind what a loop that ended left
  // waiting (the drain after it may come later than the press).
  platform::internal::RethrowAtEnd held(kind == mkDown || kind == mkDouble ? platform::internal::DeliverWaiting()
                                                                            : nullptr);
  WindowRecord* r = Live(receiver);
  if (!r) return;
  gMessageExtraInfo = extra;
  gCursorPos = Point(global.x(), global.y());
  HWND target = receiver;
  LRESULT hit = HTCLIENT;
  if (Live(gCapture)) {
    target = gCapture;
  } else {
    // Transparent windows hand the point on to their parent.
    for (;;) {
      hit = Send(target, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
      WindowRecord* t = Live(target);
      if (!t) return;
      if (hit == HTTRANSPARENT && t->isChild() && Live(t->parent)) {
        target = t->parent;
        continue;
      }
      break;
    }
    if (hit == HTTRANSPARENT || hit == HTNOWHERE) hit = HTCLIENT;
  }
  UINT msg;
  if (kind == mkMove) msg = WM_MOUSEMOVE;
  else {
    UINT base = ButtonBase(button);
    if (kind == mkDown) msg = base;
    else if (kind == mkUp) msg = base + 1;
    else {
      // The frame always knows double clicks; the client area when the
      // class asks for them.
      WindowRecord* t = Live(target);
      msg = (hit != HTCLIENT || (t && (t->classStyle & CS_DBLCLKS))) ? base + 2 : base;
    }
  }
  HWND oldHover = gHover;
  gHover = target;
  if (oldHover && oldHover != target && Live(oldHover) && !gCapture) {
    EndTracking(oldHover);
    // The cursor moved from one of our windows straight into another.
    Retrieve(MSG{oldHover, WM_MOUSELEAVE, 0, 0, 0, {}});
  }
  if (!gCapture && (kind == mkMove || kind == mkDown || kind == mkDouble)) {
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<LONG>(hit), static_cast<LONG>(msg)));
  }
  if (kind == mkDown || kind == mkDouble) ActivateMdiChildOf(target);
  WindowRecord* t = Live(target);
  if (!t) return;
  if (hit != HTCLIENT) {
    Retrieve(MSG{target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                 MAKELPARAM(global.x(), global.y()), 0, {}},
             hit);
    return;
  }
  QPoint c = ClientPos(t, global);
  Retrieve(MSG{target, msg, MouseKeys(), MAKELPARAM(c.x(), c.y()), 0, {}}, hit);
  if (kind == mkMove) HoverMoved(target, global);
}

// A maximised MDI child's sub-window has no frame of its own. Moving or
// resizing a widget clears its maximised state, and the sub-window puts it
// back only when it handles its new size, after its content (the child) has
// been resized and heard of it; so a frameless sub-window counts as
// maximised throughout.
bool Maximized(const QWidget* frame) {
  if (frame->isMaximized()) return true;
  return qobject_cast<const QMdiSubWindow*>(frame) && frame->windowFlags().testFlag(Qt::FramelessWindowHint) &&
         !frame->isMinimized();
}

WPARAM SizeKind(QWidget* top) {
  if (top->isMinimized()) return SIZE_MINIMIZED;
  if (Maximized(top)) return SIZE_MAXIMIZED;
  return SIZE_RESTORED;
}

// An MDI child's state is its sub-window's; a top-level window's its own;
// any other window is always "restored".
WPARAM SizeKindOf(const WindowRecord* r, QWidget* fallback) {
  if (r->frame && (r->frame->isWindow() || qobject_cast<QMdiSubWindow*>(r->frame.data()))) return SizeKind(r->frame);
  return fallback ? SizeKind(fallback) : SIZE_RESTORED;
}

void ResizeSurface(WindowRecord* r, const QSize& size) {
  if (r->mdiClient) return;
  QSize s(std::max(size.width(), 1), std::max(size.height(), 1));
  if (r->surface.size() == s) return;
  QImage img(s, QImage::Format_RGB32);
  img.fill(Qt::white);
  if (!r->surface.isNull()) {
    QPainter p(&img);
    p.drawImage(0, 0, r->surface);
  }
  r->surface = std::move(img);
}

// A press on a caption or border asks the window system to move or size the
// window only once the mouse has moved with the button held. Asked at the
// press, the window system would wait for a release that the program may
// already have taken (a plain click on the caption), and stay in the move,
// with the keys typed next, until the user clicked again.
struct PendingDrag {
  HWND hwnd = nullptr;
  LRESULT hit = 0;
  QPoint from;
};
PendingDrag gPendingDrag;

void StartSystemDrag(HWND hwnd, LRESULT hit);
// The mouse event that decides a drag the press asked for: moved far enough
// with the button held, the window system takes over; released (or moved
// without the button), there is none. True when the event went to the
// window system.
bool TakePendingDrag(MouseKind kind, const QMouseEvent* e) {
  if (kind == mkUp || !(e->buttons() & Qt::LeftButton)) {
    gPendingDrag = {};
    return false;
  }
  if (kind != mkMove) return false;
  const QPoint moved = e->globalPosition().toPoint() - gPendingDrag.from;
  if (moved.manhattanLength() < QApplication::startDragDistance()) return false;
  const PendingDrag drag = gPendingDrag;
  gPendingDrag = {};
  if (!Live(drag.hwnd)) return false;
  StartSystemDrag(drag.hwnd, drag.hit);
  return true;
}

// ---- The window a waiting window hands the activation to ------------------------
// A top-level window of the program that can take the activation: shown,
// not a pop-up or a tip, not one that declines it.
bool CanTakeActivation(const WindowRecord* c) {
  if (!c || c->isChild() || c->destroying || !c->widget) return false;
  const QWidget* w = c->frame ? c->frame.data() : c->widget.data();
  if (!w || !w->isWindow() || !w->isVisible() || (c->exStyle & WS_EX_NOACTIVATE)) return false;
  const Qt::WindowType type = w->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// A disabled window waits for a window it owns (a modal window, or a window
// that one opened in turn): the window system gives that window the
// activation, and with it the keyboard, when the user clicks the one that
// waits. Sought from the first owner of the window clicked, newest first;
// failing that (the clicked window owned by nobody), the program's newest
// owned window that takes input.
HWND WaitedForWindowOf(HWND h) {
  WindowRecord* root = Live(h);
  for (int depth = 0; root && Live(root->parent) && depth < 64; ++depth) root = Live(root->parent);
  if (!root) return nullptr;
  std::vector<HWND> waiting{root->handle};
  for (size_t i = 0; i < waiting.size() && i < 64; ++i) {
    const auto& all = Windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      const WindowRecord* c = it->second.get();
      if (c->parent != waiting[i] || c->handle == waiting[i] || !CanTakeActivation(c)) continue;
      if (c->widget->isEnabled()) return c->handle;
      if (std::find(waiting.begin(), waiting.end(), c->handle) == waiting.end()) waiting.push_back(c->handle);
    }
  }
  const auto& all = Windows();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const WindowRecord* c = it->second.get();
    if (c->handle != h && Live(c->parent) && CanTakeActivation(c) && c->widget->isEnabled()) return c->handle;
  }
  return nullptr;
}

// ---- The widget behind a window --------------------------------------------------
// While a modal window is up the program is not minimised: the window
// manager would take the window's owner along (minimising one window of a
// family minimises all) and leave the user an empty desktop with nothing
// that answers. A modal window (an enabled owned window whose owner waits)
// or a waiting owner that went minimised comes back, with its owners.
void KeepModalFamilyInSight(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r || r->destroying) return;
  auto waiting = [](WindowRecord* w) { return w && !w->destroying && w->widget && !w->widget->isEnabled(); };
  bool modal = r->widget->isEnabled() && r->widget->windowType() == Qt::Dialog && waiting(Live(r->parent));
  if (!modal && waiting(r))
    for (HWND h : GetTopLevelWindows())
      if (WindowRecord* o = Live(h); o && o->parent == hwnd && o->widget && o->widget->isVisible() &&
                                      o->widget->isEnabled() && o->widget->windowType() == Qt::Dialog)
        modal = true;
  // A message box or a common dialog waits in a loop of its own.
  if (!modal && !QApplication::activeModalWidget()) return;
  QTimer::singleShot(0, r->widget, [hwnd] {
    auto restore = [](QWidget* f) {
      if (!f || !f->isWindow() || !f->isMinimized()) return;
      f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
      f->show();
    };
    for (WindowRecord* w = Live(hwnd); w && !w->destroying; w = Live(w->parent))
      restore(w->frame ? w->frame.data() : w->widget.data());
    for (QWidget* m = QApplication::activeModalWidget(); m; m = m->parentWidget() ? m->parentWidget()->window() : nullptr)
      restore(m);
  });
}

// A sizable window with a window manager's frame: the user's sizing keeps to
// the tracking limits its procedure answers, as the program's own does.
void HoldTrackingLimits(WindowRecord* r) {
  if (!r || r->fixedFrame || r->isChild() || (r->style & WS_CAPTION) != WS_CAPTION || !r->widget ||
      !r->widget->isWindow())
    return;
  const QScreen* screen = r->widget->screen() ? r->widget->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  MINMAXINFO mmi{};
  mmi.ptMaxSize = Point(area.width(), area.height());
  mmi.ptMinTrackSize = Point(0, 0);
  mmi.ptMaxTrackSize = Point(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const HWND h = r->handle;
  Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  if (!(r = Live(h)) || !r->widget) return;
  const auto limit = [](LONG v) { return std::clamp<int>(v, 0, QWIDGETSIZE_MAX); };
  r->widget->setMinimumSize(limit(mmi.ptMinTrackSize.x), limit(mmi.ptMinTrackSize.y));
  r->widget->setMaximumSize(std::max(limit(mmi.ptMaxTrackSize.x), limit(mmi.ptMinTrackSize.x)),
                            std::max(limit(mmi.ptMaxTrackSize.y), limit(mmi.ptMinTrackSize.y)));
}

class KWindow : public QWidget {
public:
  explicit KWindow(HWND h) : handle(h) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }
  HWND handle;

protected:
  WindowRecord* rec() const {
    WindowRecord* r = Live(handle);
    return r && !r->destroying ? r : nullptr;
  }
  void paintEvent(QPaintEvent* e) override {
    WindowRecord* r = rec();
    if (r) {
      if (!r->painted) {
        r->invalid = QRegion(rect());
        r->erase = true;
      }
      if (!r->invalid.isEmpty() && !RedrawOff(r)) {
        // Frameless top-level windows (menus, pop-ups) paint their own frame
        // when all of them is new.
        const bool frameless = !r->isChild() && (r->style & WS_CAPTION) != WS_CAPTION;
        if (frameless &&
            (r->invalid.contains(rect()) || !(r->invalid - QRegion(ClientArea(r))).isEmpty())) {
          Send(handle, WM_NCPAINT, 1, 0);
          if (!(r = rec())) return;
        }
        r->painted = true;
        // What lies outside the client area was the non-client paint's.
        if (!r->nonClient.isNull()) r->invalid &= QRegion(ClientArea(r));
        if (!r->invalid.isEmpty()) Retrieve(MSG{handle, WM_PAINT, 0, 0, 0, {}});
        if ((r = rec())) r->invalid = QRegion();
      }
    }
    if ((r = rec())) {
      QPainter p(this);
      for (const QRect& rc : e->region()) p.drawImage(rc.topLeft(), r->surface, rc);
    }
  }
  bool event(QEvent* e) override {
    if (rec() && platform::internal::DeliverTouchEvent(handle, e)) return true;
    return QWidget::event(e);
  }
  void mousePressEvent(QMouseEvent* e) override { Mouse(e, mkDown); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, mkUp); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, mkDouble); }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, mkMove); }
  void Mouse(QMouseEvent* e, MouseKind kind) {
    if (!rec()) return;
    DepthGuard g;
    NoteModifiers(e->modifiers());
    NoteButtons(e->buttons());
    if (gSizeMove && (kind == mkUp || e->buttons() == Qt::NoButton)) EndSizeMove();
    if (gPendingDrag.hwnd && TakePendingDrag(kind, e)) return;
    RouteMouse(handle, kind, e->button(), e->globalPosition().toPoint(), ExtraInfoOf(e));
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!rec()) return;
    DepthGuard g;
    NoteModifiers(e->modifiers());
    QPoint gp = e->globalPosition().toPoint();
    gCursorPos = Point(gp.x(), gp.y());
    HWND target = Live(gFocus) ? gFocus : handle;
    int delta = e->angleDelta().y();
    Retrieve(MSG{target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<LONG>(MouseKeys()), delta), MAKELPARAM(gp.x(), gp.y()), 0, {}});
  }
  void leaveEvent(QEvent*) override {
    if (!rec() || gCapture) return;
    DepthGuard g;
    // Where the cursor went: outside every window there are no more moves
    // to tell it.
    QPoint p = QCursor::pos();
    gCursorPos = Point(p.x(), p.y());
    if (gHover == handle) gHover = nullptr;
    EndTracking(handle);
    Retrieve(MSG{handle, WM_MOUSELEAVE, 0, 0, 0, {}});
  }
  // The window system moved or sized the window: the procedure may change
  // the rectangle it is told of (WM_MOVING / WM_SIZING).
  void SizeMoveStep(bool sizing) {
    QRect fg = frameGeometry();
    RECT rc = Bounds(fg.x(), fg.y(), fg.width(), fg.height());
    RECT asked = rc;
    WPARAM edge = WMSZ_BOTTOMRIGHT;
    switch (gSizeMoveHit) {
      case HTLEFT: edge = WMSZ_LEFT; break;
      case HTRIGHT: edge = WMSZ_RIGHT; break;
      case HTTOP: edge = WMSZ_TOP; break;
      case HTTOPLEFT: edge = WMSZ_TOPLEFT; break;
      case HTTOPRIGHT: edge = WMSZ_TOPRIGHT; break;
      case HTBOTTOM: edge = WMSZ_BOTTOM; break;
      case HTBOTTOMLEFT: edge = WMSZ_BOTTOMLEFT; break;
      default: break;
    }
    Send(handle, sizing ? WM_SIZING : WM_MOVING, sizing ? edge : 0, reinterpret_cast<LPARAM>(&rc));
    if (!rec()) return;
    if (std::memcmp(&rc, &asked, sizeof rc) != 0)
      setGeometry(geometry().adjusted(rc.left - asked.left, rc.top - asked.top, rc.right - asked.right, rc.bottom - asked.bottom));
  }
  void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
  void Key(QKeyEvent* e, bool down) {
    if (!rec()) return;
    DepthGuard g;
    NoteModifiers(e->modifiers());
    int vk = VirtualKeyOf(e);
    bool wasDown = vk && gKeyDown[vk & 0xFF];
    if (vk) SetKey(vk, down);
    if (vk && down && !e->isAutoRepeat()) gLastKeyDown = vk;
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) SetKey(vk, down);
    // The focus still in a window just hidden (a dialog closed, the program
    // not yet told that its owner has the activation) takes no key: the
    // window the window system gave the key takes it.
    HWND target = Live(gFocus) && IsWindowVisible(gFocus) ? gFocus : handle;
    // Alt with Ctrl makes an ordinary key message, but its key data still
    // says Alt is down: shortcuts such as Ctrl+Alt+S read it from there.
    bool altDown = (e->modifiers() & Qt::AltModifier) != 0;
    bool alt = altDown && !(e->modifiers() & Qt::ControlModifier);
    bool sys = alt || vk == VK_F10 || (vk == VK_MENU);
    LPARAM flags = 1;
    if (altDown) flags |= LPARAM(1) << 29;
    if (down ? (wasDown || e->isAutoRepeat()) : true) flags |= LPARAM(1) << 30;
    if (!down) flags |= LPARAM(1) << 31;
    flags = static_cast<LPARAM>(static_cast<std::uint32_t>(flags));
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    if (vk && down && platform::internal::QueueActive()) {
      // The characters come with TranslateMessage when the key is taken.
      QString text = e->text();
      Retrieve(MSG{target, msg, static_cast<WPARAM>(vk), flags, 0, {}}, HTCLIENT, text.toStdU16String());
      return;
    }
    if (vk) {
      if (!Retrieve(MSG{target, msg, static_cast<WPARAM>(vk), flags, 0, {}})) return;
    }
    if (down) {
      // What the platform's key translation adds: the characters typed.
      QString text = e->text();
      for (QChar ch : text) {
        if (!Live(target)) break;
        Retrieve(MSG{target, alt ? WM_SYSCHAR : WM_CHAR, ch.unicode(), flags, 0, {}});
      }
    }
  }
  void focusInEvent(QFocusEvent*) override {
    if (gFocusGuard || !rec() || gFocus == handle) return;
    DepthGuard g;
    platform::internal::RethrowAtEnd held(Live(gFocus) ? platform::internal::DeliverInputBefore(gFocus) : nullptr);
    if (gFocusGuard || !rec() || gFocus == handle) return;
    HWND old = gFocus;
    gFocus = handle;
    if (Live(old)) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    Send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  void focusOutEvent(QFocusEvent* e) override {
    if (gFocusGuard || !rec() || gFocus != handle) return;
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) return;
    DepthGuard g;
    // What was typed before the focus left reaches the window first.
    platform::internal::RethrowAtEnd held(platform::internal::DeliverInputBefore(handle));
    if (!rec() || gFocus != handle) return;
    gFocus = nullptr;
    Send(handle, WM_KILLFOCUS, 0, 0);
  }
  void resizeEvent(QResizeEvent* e) override {
    WindowRecord* r = rec();
    if (!r) return;
    DepthGuard g;
    ResizeSurface(r, e->size());
    r->invalid = QRegion(rect());
    r->erase = true;
    if (r->posChanging) return;
    if (gSizeMove == handle && isWindow()) {
      SizeMoveStep(true);
      if (!rec()) return;
    }
    const QRect c = ClientArea(r);
    Send(handle, WM_SIZE, SizeKindOf(r, window()), MAKELPARAM(c.width(), c.height()));
  }
  void moveEvent(QMoveEvent* e) override {
    if (!rec() || rec()->posChanging) return;
    if (gSizeMove == handle && isWindow()) SizeMoveStep(false);
    if (!rec()) return;
    DepthGuard g;
    const QPoint p = e->pos() - ParentOrigin(rec());
    Send(handle, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
  }
  void showEvent(QShowEvent*) override {
    if (!rec()) return;
    // The window exists on the window system now and is not yet mapped: the
    // window manager reads what it may offer before it frames the window.
    if (rec()->fixedFrame && isWindow()) platform::internal::OfferNoResizing(this);
    DepthGuard g;
    HoldTrackingLimits(rec());
    if (!rec()) return;
    Send(handle, WM_SHOWWINDOW, 1, 0);
  }
  void hideEvent(QHideEvent*) override {
    if (!rec()) return;
    DepthGuard g;
    if (gHover == handle) gHover = nullptr;
    Send(handle, WM_SHOWWINDOW, 0, 0);
  }
  void closeEvent(QCloseEvent* e) override {
    // The window procedure decides: the default destroys the window.
    e->ignore();
    if (!rec()) return;
    DepthGuard g;
    Send(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    WindowRecord* r = rec();
    if (!r || !isWindow()) return;
    DepthGuard g;
    if (e->type() == QEvent::ActivationChange) {
      bool active = isActiveWindow();
      // A window that waits takes no activation: the window it waits for
      // gets it, and the keys typed next reach that one.
      if (active && (r->style & WS_DISABLED)) {
        if (HWND waited = WaitedForWindowOf(handle)) {
          SetActiveWindow(waited);
          return;
        }
      }
      // Input that came before the deactivation is delivered before it.
      platform::internal::RethrowAtEnd held(active ? nullptr : platform::internal::DeliverInputBefore(handle));
      if (!rec()) return;
      Send(handle, WM_NCACTIVATE, active ? 1 : 0, 0);
      Send(handle, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    } else if (e->type() == QEvent::WindowStateChange) {
      if (isMinimized()) KeepModalFamilyInSight(handle);
      if (!rec()) return;
      Send(handle, WM_SIZE, SizeKind(this), MAKELPARAM(width(), height()));
    }
  }
};

// The MDI client's active child becomes `now`: the child losing activation
// and the one gaining it hear WM_MDIACTIVATE, in this order.
void SetMdiActive(HWND client, HWND now) {
  WindowRecord* cr = Live(client);
  if (!cr || cr->destroying) return;
  HWND old = cr->mdiActive;
  if (now == old) return;
  DepthGuard g;
  cr->mdiActive = now;
  if (Live(old)) Send(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(now));
  if (Live(now)) Send(now, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(now));
}

// Native content (the MDI area) reports its size changes through a filter.
class NativeBridge : public QObject {
public:
  explicit NativeBridge(HWND h) : handle(h) {}
  HWND handle;
  bool eventFilter(QObject* o, QEvent* e) override {
    WindowRecord* r = Live(handle);
    if (!r || r->destroying || o != r->widget) return false;
    DepthGuard g;
    if (e->type() == QEvent::Resize) {
      auto* re = static_cast<QResizeEvent*>(e);
      Send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(re->size().width(), re->size().height()));
    } else if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
      Send(handle, WM_SHOWWINDOW, e->type() == QEvent::Show ? 1 : 0, 0);
    } else if (e->type() == QEvent::EnabledChange && r->mdiPending && r->widget->isEnabled()) {
      HWND pending = r->mdiPending;
      r->mdiPending = nullptr;
      WindowRecord* c = Live(pending);
      auto* area = qobject_cast<QMdiArea*>(r->widget.data());
      if (c && area && pending == r->mdiActive)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(c->frame.data())) area->setActiveSubWindow(sub);
    }
    return false;
  }
};

// A minimised child is not the one the user works in: when the active child
// is minimised, the next child that is not minimised (the topmost) becomes
// the active one, and when every child is minimised none is, so that no
// command acts on a drawing out of sight.
void PassOnMinimisedActivation(QMdiSubWindow* sub) {
  QMdiArea* area = sub->mdiArea();
  if (!area || !sub->isMinimized()) return;
  const HWND client = platform::internal::HandleOf(area);
  WindowRecord* cr = Live(client);
  if (!cr || cr->destroying) return;
  const HWND self = platform::internal::HandleOf(sub->widget());
  if (cr->mdiActive != self && area->activeSubWindow() != sub) return;
  // The frame's keyboard focus leaves the minimised child: the frame would
  // give it back there, and the child would take the activation with it.
  if (QWidget* focus = sub->window()->focusWidget(); focus && (focus == sub || sub->isAncestorOf(focus)))
    focus->clearFocus();
  const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    QMdiSubWindow* s = *it;
    const HWND next = platform::internal::HandleOf(s->widget());
    if (s == sub || !s->isVisible() || s->isMinimized() || !Live(next) || Live(next)->destroying) continue;
    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(next), 0);
    return;
  }
  if (cr->mdiPending == self) cr->mdiPending = nullptr;
  area->setActiveSubWindow(nullptr);
  if (QWidget* focus = sub->window()->focusWidget(); !focus || focus == sub || sub->isAncestorOf(focus))
    area->setFocus(Qt::OtherFocusReason);
  SetMdiActive(client, nullptr);
}

// A maximised MDI child has no title bar of its own: the frame window shows
// its caption and buttons. Its sub-window drops the frame while maximised.
// Changing the frame re-parents the sub-window, which loses the size it
// restores to; the filter keeps that size itself and puts it back.
class MaximizedMdiFrame : public QObject {
public:
  explicit MaximizedMdiFrame(QObject* parent) : QObject(parent) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::WindowStateChange || busy) return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(o);
    if (!sub) return false;
    // The active child minimised passes the activation on once the
    // sub-window has handled the change.
    if (sub->windowState().testFlag(Qt::WindowMinimized) &&
        !static_cast<QWindowStateChangeEvent*>(e)->oldState().testFlag(Qt::WindowMinimized))
      QMetaObject::invokeMethod(sub, [p = QPointer<QMdiSubWindow>(sub)] { if (p) PassOnMinimisedActivation(p); },
                                Qt::QueuedConnection);
    NotifyFrame(sub);
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    const bool maximized = sub->isMaximized();
    // The filter runs before the sub-window handles the change, so a child
    // about to be maximised still has its own place. A maximised child the
    // area resizes loses and regains the state; it has no frame by then, and
    // the place it restores to stays.
    const bool frameless = sub->windowFlags().testFlag(Qt::FramelessWindowHint);
    if (maximized && !frameless && !(old & (Qt::WindowMaximized | Qt::WindowMinimized))) normal = sub->geometry();
    if (maximized == frameless) return false;
    busy = true;
    const bool visible = sub->isVisible();
    const Qt::WindowStates state = sub->windowState();
    sub->setWindowFlag(Qt::FramelessWindowHint, maximized);
    sub->setWindowState(state);
    // Let the sub-window handle the change with its new frame, then give a
    // restored child its place back.
    QCoreApplication::sendEvent(sub, e);
    if (!maximized && !sub->isMinimized() && normal.isValid()) sub->setGeometry(normal);
    if (visible) sub->show();
    busy = false;
    return true;
  }
  bool busy = false;
  QRect normal;

private:
  // The frame window hears of every state change of a child (as it would
  // through its menu bar's frame change): WM_WINDOWPOSCHANGED with
  // SWP_FRAMECHANGED, so what it shows for a maximised child can follow.
  static void NotifyFrame(QMdiSubWindow* sub) {
    HWND frame = nullptr;
    for (QWidget* w = sub->parentWidget(); w; w = w->parentWidget())
      if (HWND h = platform::internal::HandleOf(w)) frame = h;
    if (!frame || !Live(frame)) return;
    RECT rc{};
    GetWindowRect(frame, &rc);
    WINDOWPOS wp{};
    wp.hwnd = frame;
    wp.x = rc.left;
    wp.y = rc.top;
    wp.cx = rc.right - rc.left;
    wp.cy = rc.bottom - rc.top;
    wp.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED;
    Send(frame, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
};

// Cascade: every shown child is restored and placed one title bar below and
// to the right of the previous one, the active child last and on top. The
// area's own cascade sizes windows by their size hint, which our windows do
// not give; here each keeps two thirds of the area at least, and a column
// that would leave the area starts again at its top-left corner.
// Minimised children lie in rows along the bottom of the area, left to
// right, a new row above a full one; the rest of the area is what is left
// for the other children, so that Cascade and Tile never cover them.
QRect ArrangeMinimisedMdiChildren(QMdiArea* area) {
  QRect domain = area->viewport()->rect();
  const int bottom = domain.bottom() + 1;
  int x = 0, rowBottom = bottom, rowHeight = 0, top = bottom;
  for (QMdiSubWindow* s : area->subWindowList(QMdiArea::CreationOrder)) {
    if (!s->isVisible() || !s->isMinimized()) continue;
    const QSize size = s->size();
    if (x > 0 && x + size.width() > domain.width()) {
      rowBottom -= rowHeight;
      x = 0;
      rowHeight = 0;
    }
    rowHeight = std::max(rowHeight, size.height());
    s->move(x, rowBottom - size.height());
    s->raise();
    top = std::min(top, rowBottom - size.height());
    x += size.width();
  }
  // However many rows there are, the other children keep some room.
  domain.setBottom(std::max(top, domain.top() + std::min(domain.height(), 50)) - 1);
  return domain;
}

// The shown children that are not minimised, in the order asked for, each
// maximised one restored first: what Tile and Cascade lay out.
QList<QMdiSubWindow*> RestoredMdiChildren(QMdiArea* area, QMdiArea::WindowOrder order) {
  QList<QMdiSubWindow*> subs;
  for (QMdiSubWindow* s : area->subWindowList(order))
    if (s->isVisible() && !s->isMinimized()) subs.append(s);
  for (QMdiSubWindow* s : subs)
    if (s->isMaximized()) s->showNormal();
  return subs;
}

// Tile: the shown children that are not minimised in a grid of as many
// columns as the square root of their number (rounded up), filling the area
// above the minimised ones; the last row's windows share its width.
void TileMdiChildren(QMdiArea* area) {
  const QRect domain = ArrangeMinimisedMdiChildren(area);
  QMdiSubWindow* active = area->activeSubWindow();
  const QList<QMdiSubWindow*> subs = RestoredMdiChildren(area, QMdiArea::CreationOrder);
  if (subs.isEmpty()) return;
  const int n = static_cast<int>(subs.size());
  int cols = 1;
  while (cols * cols < n) ++cols;
  const int rows = (n + cols - 1) / cols;
  const int h = std::max(domain.height() / rows, 1);
  for (int i = 0; i < n; ++i) {
    const int row = i / cols, col = i % cols;
    const int inRow = row == rows - 1 ? n - row * cols : cols;
    const int w = std::max(domain.width() / inRow, 1);
    subs[i]->setGeometry(domain.left() + col * w, domain.top() + row * h, w, h);
  }
  if (active) area->setActiveSubWindow(active);
}

void CascadeMdiChildren(QMdiArea* area) {
  const QRect domain = ArrangeMinimisedMdiChildren(area);
  QMdiSubWindow* active = area->activeSubWindow();
  const QList<QMdiSubWindow*> subs = RestoredMdiChildren(area, QMdiArea::StackingOrder);
  if (subs.isEmpty()) return;
  const int step = subs.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, subs.front()) + 4;
  const int n = static_cast<int>(subs.size());
  const int w = std::max(domain.width() * 2 / 3, domain.width() - step * (n - 1));
  const int h = std::max(domain.height() * 2 / 3, domain.height() - step * (n - 1));
  int x = 0, y = 0;
  for (QMdiSubWindow* s : subs) {
    if (x + w > domain.width() || y + h > domain.height()) x = y = 0;
    s->setGeometry(x, y, w, h);
    s->raise();
    x += step;
    y += step;
  }
  if (active) area->setActiveSubWindow(active);
}

// The built-in procedure of the MDI client window.
LRESULT MdiClientProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  WindowRecord* r = Live(h);
  auto* area = r ? dynamic_cast<QMdiArea*>(r->widget.data()) : nullptr;
  if (!area) return DefWindowProc(h, msg, w, l);
  auto subOf = [](HWND child) -> QMdiSubWindow* {
    WindowRecord* c = Live(child);
    return c ? dynamic_cast<QMdiSubWindow*>(c->frame.data()) : nullptr;
  };
  switch (msg) {
    case WM_MDIGETACTIVE: {
      if (l) *reinterpret_cast<BOOL*>(l) = r->mdiActive && IsZoomed(r->mdiActive);
      return reinterpret_cast<LRESULT>(Live(r->mdiActive) ? r->mdiActive : nullptr);
    }
    case WM_MDIACTIVATE: {
      const HWND child = reinterpret_cast<HWND>(w);
      auto* s = subOf(child);
      if (!s) return 0;
      area->setActiveSubWindow(s);
      // A frame that takes no input (a modal window is up) keeps the area
      // from activating the child (the first child of an empty area it makes
      // its current one without a word); the child is the active one all
      // the same.
      if (Live(h) && r->mdiActive != child && Live(child)) {
        r->mdiPending = child;
        SetMdiActive(h, child);
      }
      return 0;
    }
    case WM_MDINEXT:
      if (l) area->activatePreviousSubWindow();
      else area->activateNextSubWindow();
      return 0;
    case WM_MDICASCADE: CascadeMdiChildren(area); return 1;
    case WM_MDITILE: TileMdiChildren(area); return 1;
    case WM_MDIICONARRANGE: ArrangeMinimisedMdiChildren(area); return 0;
    case WM_MDIMAXIMIZE: ShowWindow(reinterpret_cast<HWND>(w), SW_MAXIMIZE); return 0;
    case WM_MDIRESTORE: ShowWindow(reinterpret_cast<HWND>(w), SW_RESTORE); return 0;
    case WM_MDIDESTROY: DestroyWindow(reinterpret_cast<HWND>(w)); return 0;
    default: return DefWindowProc(h, msg, w, l);
  }
}

void EnsureBuiltinClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.lpszClassName = MDICLIENT_CLASS;
  wc.lpfnWndProc = MakeWindowProc(MdiClientProc);
  Classes()[Upper(wc.lpszClassName)] = wc;
}

WindowRecord* TopOf(WindowRecord* r) {
  while (r && r->isChild() && Live(r->parent)) r = Live(r->parent);
  return r;
}

void EndSizeMove() {
  HWND h = gSizeMove;
  gSizeMove = nullptr;
  if (Live(h)) Send(h, WM_EXITSIZEMOVE, 0, 0);
}

bool RedrawOff(WindowRecord* r) {
  for (; r; r = r->isChild() ? Live(r->parent) : nullptr)
    if (r->noRedraw) return true;
  return false;
}

void ApplyRegion(WindowRecord* r) {
  QWidget* w = r->frame ? r->frame.data() : r->widget.data();
  if (!w) return;
  if (!r->hasRegion) {
    w->clearMask();
    return;
  }
  QRegion q;
  for (const RECT& rc : r->region)
    if (!IsRectEmpty(rc)) q += QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  // An empty region hides everything; Qt takes an empty mask as "no mask".
  if (q.isEmpty()) q = QRegion(-1, -1, 1, 1);
  w->setMask(q);
}

void DestroyRecord(WindowRecord* r, std::vector<WindowRecord*>& order) {
  r->destroying = true;
  order.push_back(r);
  for (HWND c : GetChildWindows(r->handle))
    if (WindowRecord* cr = Rec(c); cr && !cr->destroying) DestroyRecord(cr, order);
}

}  // namespace

// ===========================================================================
namespace platform::internal {

// Keys that Qt hands to an MDI sub-window's frame or the MDI area go to the
// window that has our focus. Before the program has set a focus of its own
// (the window system has just given the frame the activation, the program
// hears of it a little later), they go to the frame: a shortcut typed at
// once is not lost in the area.
class KeyForwarder : public QObject {
public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    // A key for a window already hidden (Qt missed the window manager giving
    // the keyboard on) goes to the window the window system sent it to.
    if (auto* window = qobject_cast<QWindow*>(o); window && !window->isVisible()) {
      QWidget* source = KeySourceWindow();
      QWindow* to = source ? source->windowHandle() : nullptr;
      if (!to || to == window) return false;
      QApplication::sendEvent(to, e);
      return true;
    }
    if (!qobject_cast<QMdiSubWindow*>(o) && !qobject_cast<QMdiArea*>(o)) return false;
    WindowRecord* r = Live(gFocus);
    if (!r || r->destroying || !IsWindowVisible(gFocus)) r = Live(HandleOf(static_cast<QWidget*>(o)->window()));
    if (!r || r->destroying || r->widget == o) return false;
    QApplication::sendEvent(r->widget, e);
    return true;
  }
};

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "kestrane";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);
  // Windows without an icon of their own (the frame, the drawing windows)
  // show the program's.
  if (HBITMAP icon = LoadBitmap(HInstance, u"MAINICON")) {
    if (QImage* image = gdiqt::ImageOfBitmap(icon)) app->setWindowIcon(QIcon(QPixmap::fromImage(*image)));
    DeleteObject(icon);
  }
  app->installEventFilter(new KeyForwarder);
  NoteKeySources();
  AnswerSettledQuestions();
  // The program gaining or losing the activation: every top-level window
  // hears of it.
  QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
    static bool active = false;
    bool now = state == Qt::ApplicationActive;
    if (now == active) return;
    active = now;
    DepthGuard g;
    for (HWND h : GetTopLevelWindows())
      if (Live(h)) Send(h, WM_ACTIVATEAPP, now ? 1 : 0, static_cast<LPARAM>(GetCurrentThreadId()));
  });
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [] {
    static bool running = false;
    if (running || !gIdle) return;
    running = true;
    try {
      gIdle();
    } catch (...) {
    }
    running = false;
  });
}

bool RetrievalHooks(MSG& msg, LRESULT hit) { return RunRetrievalHooks(msg, hit); }
LRESULT Deliver(const MSG& msg) { return DeliverRetrieved(msg); }
void DeliverDirect(MSG msg, LRESULT hit) {
  DepthGuard g;
  if (!RunRetrievalHooks(msg, hit)) return;
  if (gFilter && gFilter(msg)) return;
  DeliverRetrieved(msg);
}

QWidget* WidgetOf(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  return r ? r->widget.data() : nullptr;
}
unsigned ModifierState() {
  return (gKeyDown[VK_SHIFT] ? kShiftDown : 0u) | (gKeyDown[VK_CONTROL] ? kCtrlDown : 0u) |
         (gKeyDown[VK_MENU] ? kAltDown : 0u);
}
void SetModifierState(unsigned state) {
  // No toggling: the keys are not pressed again, only read as they were.
  gKeyDown[VK_SHIFT] = (state & kShiftDown) ? 1 : 0;
  gKeyDown[VK_CONTROL] = (state & kCtrlDown) ? 1 : 0;
  gKeyDown[VK_MENU] = (state & kAltDown) ? 1 : 0;
}
HWND HandleOf(const QWidget* widget) {
  auto& m = WidgetHandles();
  auto it = m.find(widget);
  return it == m.end() ? nullptr : it->second;
}
QImage* SurfaceOf(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r || r->mdiClient) return nullptr;
  if (r->surface.isNull()) ResizeSurface(r, r->widget->size());
  return &r->surface;
}
void SetImageDCFactory(ImageDCCreate create, ImageDCRelease release) {
  gDCCreate = std::move(create);
  gDCRelease = std::move(release);
}
void SetRegionAccess(RegionRead read, RegionFree free) {
  gRegionRead = std::move(read);
  gRegionFree = std::move(free);
}
SystemDragRequest TakeLastSystemDragRequest() {
  SystemDragRequest r = gLastDrag;
  gLastDrag = {};
  return r;
}

}  // namespace platform::internal

namespace platform {

void InitializeApplication() { internal::EnsureApplication(); }

void ProcessMessages(bool wait) {
  internal::EnsureApplication();
  internal::DrainQueue();
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
  if (!wait) QCoreApplication::processEvents(QEventLoop::AllEvents);
  internal::DrainQueue();
}
void SetMessageFilter(TMessageFilter filter) { gFilter = std::move(filter); }
void SetIdleHandler(std::function<void()> handler) { gIdle = std::move(handler); }

}  // namespace platform

// ===========================================================================
WNDPROC MakeWindowProc(TWndProcFunc fn) {
  std::uintptr_t id = gNextProc++;
  Procs()[id] = std::make_shared<TWndProcFunc>(std::move(fn));
  return reinterpret_cast<WNDPROC>(id);
}
void FreeWindowProc(WNDPROC proc) { Procs().erase(reinterpret_cast<std::uintptr_t>(proc)); }
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& p = Procs();
  auto it = p.find(reinterpret_cast<std::uintptr_t>(proc));
  if (it == p.end()) return 0;
  std::shared_ptr<TWndProcFunc> fn = it->second;  // stays alive while it runs
  return (*fn)(hwnd, msg, wParam, lParam);
}

namespace {
void StartSystemDrag(HWND hwnd, LRESULT hit) {
  WindowRecord* r = TopOf(Live(hwnd));
  if (!r || !r->frame) return;
  Qt::Edges edges;
  switch (hit) {
    case HTCAPTION: break;
    case HTLEFT: edges = Qt::LeftEdge; break;
    case HTRIGHT: edges = Qt::RightEdge; break;
    case HTTOP: edges = Qt::TopEdge; break;
    case HTBOTTOM: edges = Qt::BottomEdge; break;
    case HTTOPLEFT: edges = Qt::TopEdge | Qt::LeftEdge; break;
    case HTTOPRIGHT: edges = Qt::TopEdge | Qt::RightEdge; break;
    case HTBOTTOMLEFT: edges = Qt::BottomEdge | Qt::LeftEdge; break;
    case HTBOTTOMRIGHT: case HTGROWBOX: edges = Qt::BottomEdge | Qt::RightEdge; break;
    default: gLastDrag = {}; return;
  }
  gLastDrag = {r->handle, hit};
  if (gPressDepth > 0) {
    // Asked by a press: the mouse moving with the button held starts it
    // (TakePendingDrag). With the button up again already, it was a click.
    gPendingDrag = {};
    if (gKeyDown[VK_LBUTTON]) gPendingDrag = {r->handle, hit, QPoint(gMessagePos.x, gMessagePos.y)};
    return;
  }
  QWindow* win = r->frame->window()->windowHandle();
  if (!win) return;
  HWND top = r->handle;
  // The window system moves or sizes the window: WM_ENTERSIZEMOVE now,
  // WM_MOVING/WM_SIZING as it changes, WM_EXITSIZEMOVE when the mouse is
  // ours again (at once when the window system cannot do it).
  auto start = [top, hit](const std::function<bool()>& run) {
    EndSizeMove();
    Send(top, WM_ENTERSIZEMOVE, 0, 0);
    if (!Live(top)) return;
    gSizeMove = top;
    gSizeMoveHit = hit;
    if (!run()) EndSizeMove();
  };
  if (hit == HTCAPTION) start([win] { return win->startSystemMove(); });
  else start([win, edges] { return win->startSystemResize(edges); });
}
LRESULT HitFromSizeCommand(WPARAM cmd) {
  static const LRESULT map[] = {0, HTLEFT, HTRIGHT, HTTOP, HTTOPLEFT, HTTOPRIGHT, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};
  unsigned k = cmd & 0xF;
  return k < 9 ? map[k] : 0;
}
}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRecord* r = Live(hwnd);
  if (!r) return 0;
  switch (msg) {
    case WM_NCHITTEST: {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      const POINT pt = Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (!PtInRect(wr, pt)) return HTNOWHERE;
      // Outside the client area of a window with a non-client part: its border.
      if (!r->nonClient.isNull() && !ClientArea(r).contains(r->widget->mapFromGlobal(QPoint(pt.x, pt.y))))
        return HTBORDER;
      return HTCLIENT;
    }
    case WM_SETCURSOR: {
      LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      if (r->isChild() && Live(r->parent) && Send(r->parent, WM_SETCURSOR, wParam, lParam)) return 1;
      int id = 0;
      switch (hit) {
        case HTLEFT: case HTRIGHT: id = IDC_SIZEWE; break;
        case HTTOP: case HTBOTTOM: id = IDC_SIZENS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
        default: break;
      }
      if (id) {
        SetCursor(LoadCursor(nullptr, id));
        return 1;
      }
      if (hit == HTCLIENT && r->classCursor) SetCursor(r->classCursor);
      else if (hit != HTCLIENT) SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      if (static_cast<LRESULT>(wParam) != HTCLIENT) StartSystemDrag(hwnd, static_cast<LRESULT>(wParam));
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A double click on the caption maximizes or restores the window.
      if (static_cast<LRESULT>(wParam) == HTCAPTION) {
        WindowRecord* top = TopOf(r);
        if (top && (top->style & WS_MAXIMIZEBOX || !(top->style & WS_CAPTION)))
          ShowWindow(top->handle, IsZoomed(top->handle) ? SW_RESTORE : SW_MAXIMIZE);
      }
      return 0;
    case WM_SYSCOMMAND: {
      WPARAM cmd = wParam & 0xFFF0;
      if (cmd == SC_CLOSE) Send(hwnd, WM_CLOSE, 0, 0);
      else if (cmd == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
      else if (cmd == SC_MAXIMIZE) ShowWindow(hwnd, SW_MAXIMIZE);
      else if (cmd == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
      else if (cmd == SC_MOVE) StartSystemDrag(hwnd, HTCAPTION);
      else if (cmd == SC_SIZE) StartSystemDrag(hwnd, HitFromSizeCommand(wParam));
      else if (cmd == SC_KEYMENU) platform::internal::EnterMenuBarByKey(hwnd, static_cast<char16_t>(lParam));
      return 0;
    }
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29))) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      else if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
      return 0;
    case WM_SYSKEYUP:
      // Alt or F10 alone enters the menu bar.
      if ((wParam == VK_MENU && gLastKeyDown == VK_MENU) || (wParam == VK_F10 && GetKeyState(VK_SHIFT) >= 0)) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (top && GetMenu(top)) Send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (wParam != VK_SPACE && (lParam & (LPARAM(1) << 29))) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (top && GetMenu(top)) Send(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_APPS) Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &p);
      Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      // Unhandled, it goes up to the parent.
      if (r->isChild() && Live(r->parent)) return Send(r->parent, msg, wParam, lParam);
      return 0;
    case WM_SETREDRAW: {
      bool on = wParam != 0;
      if (r->noRedraw == !on) return 0;
      r->noRedraw = !on;
      if (on && !r->invalid.isEmpty()) r->widget->update(r->invalid.boundingRect());
      if (on)
        for (HWND c : GetChildWindows(hwnd))
          if (WindowRecord* cr = Live(c); cr && !cr->invalid.isEmpty()) cr->widget->update(cr->invalid.boundingRect());
      return 0;
    }
    case WM_GETMINMAXINFO:
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      r->text = text ? std::u16string(text) : std::u16string();
      if (!r->isChild() && r->frame) r->frame->setWindowTitle(QString::fromStdU16String(r->text));
      else if (auto* sub = dynamic_cast<QMdiSubWindow*>(r->frame.data()))
        sub->setWindowTitle(QString::fromStdU16String(r->text));
      return 1;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char16_t*>(lParam);
      if (!buf || wParam == 0) return 0;
      std::size_t n = std::min<std::size_t>(wParam - 1, r->text.size());
      std::memcpy(buf, r->text.data(), n * sizeof(char16_t));
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(r->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (r->isChild() && Live(r->parent)) return Send(r->parent, msg, wParam, lParam);
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;  // activate
    default:
      return 0;
  }
}

// ---- Classes --------------------------------------------------------------------
bool RegisterClass(const WNDCLASS& wc) {
  EnsureBuiltinClasses();
  auto key = Upper(wc.lpszClassName);
  if (key.empty() || Classes().count(key)) return false;
  Classes()[key] = wc;
  return true;
}
bool UnregisterClass(const std::u16string& name) { return Classes().erase(Upper(name)) > 0; }
bool GetClassInfo(const std::u16string& name, WNDCLASS& wc) {
  EnsureBuiltinClasses();
  auto it = Classes().find(Upper(name));
  if (it == Classes().end()) return false;
  wc = it->second;
  return true;
}
std::u16string GetClassName(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  return r ? r->className : std::u16string();
}

// A window whose flags changed while it was up is made anew on the window
// system when it is shown again, announcing what Qt's flags say: a fixed
// window says once more that it offers no resizing.
void KeepFixedFrame(WindowRecord* r) {
  QWidget* f = r && r->frame ? r->frame.data() : nullptr;
  if (r && r->fixedFrame && f && f->isWindow() && f->isVisible()) platform::internal::OfferNoResizing(f);
}

// ---- Creation and destruction --------------------------------------------------------
HWND CreateWindowEx(DWORD exStyle, const std::u16string& className, const std::u16string& windowName,
                    DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param) {
  platform::internal::EnsureApplication();
  WNDCLASS wc;
  if (!GetClassInfo(className, wc)) return nullptr;
  WindowRecord* pr = parent ? Live(parent) : nullptr;
  if (parent && !pr) return nullptr;
  if ((style & WS_CHILD) && !pr) return nullptr;

  auto rec = std::make_unique<WindowRecord>();
  HWND h = reinterpret_cast<HWND>(gNextWindow++);
  rec->handle = h;
  rec->className = wc.lpszClassName;
  rec->proc = wc.lpfnWndProc;
  rec->classStyle = wc.style;
  rec->classCursor = wc.hCursor;
  rec->style = style & ~WS_VISIBLE;
  rec->exStyle = exStyle;
  rec->parent = parent;
  rec->id = reinterpret_cast<LONG_PTR>(menu);
  rec->mdiClient = Upper(className) == Upper(MDICLIENT_CLASS);

  QWidget* widget;
  if (rec->mdiClient) {
    auto* area = new QMdiArea;
    area->setBackground(QBrush(QColor::fromRgb(gdiqt::ToQRgb(GetSysColor(COLOR_APPWORKSPACE)))));
    area->setFrameShape(QFrame::NoFrame);
    widget = area;
  } else {
    widget = new KWindow(h);
  }
  rec->widget = widget;
  rec->frame = widget;
  WidgetHandles()[widget] = h;
  WindowRecord* r = rec.get();
  Windows()[reinterpret_cast<std::uintptr_t>(h)] = std::move(rec);

  if (r->mdiClient) {
    auto* bridge = new NativeBridge(h);
    bridge->setParent(widget);
    widget->installEventFilter(bridge);
    auto* area = static_cast<QMdiArea*>(widget);
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [h](QMdiSubWindow* sub) {
      WindowRecord* cr = Live(h);
      if (!cr || cr->destroying) return;
      // While a child waits to become the area's own, the area's view of
      // which child is active is out of date.
      if (cr->mdiPending && Live(cr->mdiPending) && !cr->widget->isEnabled()) return;
      // The area reports no active child while the frame is not the active
      // window (another program, a dialog, a tool window has the focus). The
      // frame's active child stays what it was all the same: every command on
      // "the active drawing" finds it. The area still names it as current.
      // A minimised child that gave the activation away stays without it.
      if (!sub) {
        auto* a = qobject_cast<QMdiArea*>(cr->widget.data());
        if (QMdiSubWindow* current = a ? a->currentSubWindow() : nullptr)
          if (WindowRecord* kr = Live(platform::internal::HandleOf(current->widget())); kr && !kr->destroying)
            if (!current->isMinimized() || cr->mdiActive == kr->handle) sub = current;
      }
      SetMdiActive(h, sub ? platform::internal::HandleOf(sub->widget()) : nullptr);
    });
  }

  // Place the widget.
  if ((exStyle & WS_EX_MDICHILD) && pr && pr->mdiClient) {
    r->style |= WS_CHILD;
    auto* area = static_cast<QMdiArea*>(pr->widget.data());
    QMdiSubWindow* sub = area->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->installEventFilter(new MaximizedMdiFrame(sub));
    r->frame = sub;
    if (width > 0 && height > 0) sub->setGeometry(x, y, width, height);
    sub->setWindowTitle(QString::fromStdU16String(windowName));
  } else if (style & WS_CHILD) {
    widget->setParent(pr->widget);
    const QPoint o = ClientOrigin(pr);
    widget->setGeometry(x + o.x(), y + o.y(), std::max(width, 0), std::max(height, 0));
  } else {
    Qt::WindowFlags f = Qt::Window;
    if (exStyle & WS_EX_TOOLWINDOW) f = Qt::Tool;
    // A hint (a tool tip, a key tip): a captionless pop-up of no owner that
    // never takes the activation. Left to the window manager as a tool
    // window, it was stacked by the manager's rules for a window shown
    // without the focus: under the focused window of its layer (openbox),
    // out of sight wherever that window stands. The window system's own
    // kind for a tip is placed and stacked by the program alone, raised
    // over everything as it is shown, and never focused.
    if ((style & WS_POPUP) && !(style & WS_CAPTION) && !pr && (exStyle & WS_EX_TOOLWINDOW) &&
        (exStyle & WS_EX_NOACTIVATE))
      f = Qt::ToolTip;
    if ((style & WS_CAPTION) != WS_CAPTION) f |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_NOACTIVATE) widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setParent(pr ? pr->widget.data() : nullptr, f);
    r->fixedFrame = (style & WS_CAPTION) == WS_CAPTION && !(style & WS_THICKFRAME);
    if (r->fixedFrame) widget->setFixedSize(std::max(width, 1), std::max(height, 1));
    widget->setGeometry(x, y, std::max(width, 1), std::max(height, 1));
    widget->setWindowTitle(QString::fromStdU16String(windowName));
  }
  if (style & WS_DISABLED) widget->setEnabled(false);
  r->text = windowName;
  ResizeSurface(r, widget->size());

  if (HasHooks(WH_CBT)) {
    if (RunHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), 0)) {
      DestroyWindow(h);
      return nullptr;
    }
  }
  CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), exStyle};
  if (!Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) && Live(h) && r->proc) {
    // A procedure that refuses creation; the default answers 0 too, so
    // only an explicit FALSE from a procedure that knows the message counts.
  }
  if (!Live(h)) return nullptr;
  {
    // The client area within the window rectangle (wParam false: a RECT).
    RECT wr{};
    GetWindowRect(h, &wr);
    RECT client = wr;
    Send(h, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&client));
    if (WindowRecord* rr = Live(h)) TakeClientArea(rr, wr, client);
    else return nullptr;
  }
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!Live(h)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  return h;
}

bool DestroyWindow(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r || r->destroying) return false;
  DepthGuard g;
  if (HasHooks(WH_CBT) && RunHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) return false;
  std::vector<WindowRecord*> order;
  DestroyRecord(r, order);
  QPointer<QWidget> frame = r->frame;
  if (frame) frame->hide();
  for (WindowRecord* w : order) {
    HWND h = w->handle;
    if (gCapture == h) {
      gCapture = nullptr;
      GrabMouseFor(nullptr);
      Send(h, WM_CAPTURECHANGED, 0, 0);
    }
    if (gFocus == h) gFocus = nullptr;
    if (gHover == h) gHover = nullptr;
    KillTimersOf(h);
    platform::internal::ForgetWindowMenus(h);
    // WM_DESTROY is sent: the hooks on sent messages see it, the parent's
    // before its children's.
    if (HasHooks(WH_CALLWNDPROC)) {
      CWPSTRUCT cwp{0, 0, WM_DESTROY, h};
      RunHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
    }
    CallProc(w, WM_DESTROY, 0, 0);
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) CallProc(*it, WM_NCDESTROY, 0, 0);
  // Detach the records from their widgets; the top widget goes (and takes its
  // children with it) once no handler of ours is running any more.
  for (WindowRecord* w : order) {
    // Contexts still held on the window's image draw on nothing from now on.
    static QImage* nowhere = new QImage(1, 1, QImage::Format_RGB32);
    for (HDC dc : w->dcs) gdiqt::RetargetImageDC(dc, nowhere);
    if (w->regionHandle && gRegionFree) gRegionFree(w->regionHandle);
    if (w->widget) WidgetHandles().erase(w->widget.data());
  }
  if (WindowRecord* pr = Live(r->parent); pr && pr->mdiClient && frame) {
    if (auto* area = dynamic_cast<QMdiArea*>(pr->widget.data())) {
      if (pr->mdiActive == hwnd) pr->mdiActive = nullptr;
      if (pr->mdiPending == hwnd) pr->mdiPending = nullptr;
      if (auto* sub = dynamic_cast<QMdiSubWindow*>(frame.data())) area->removeSubWindow(sub);
    }
  }
  for (WindowRecord* w : order) Windows().erase(reinterpret_cast<std::uintptr_t>(w->handle));
  if (frame) {
    if (gDepth > 1) frame->deleteLater();
    else delete frame.data();
  }
  return true;
}

bool IsWindow(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  return r && !r->destroying;
}

// ---- Messages ---------------------------------------------------------------------
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRecord* r = Live(hwnd);
  if (!r) return 0;
  DepthGuard g;
  return Send(hwnd, msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !Live(hwnd)) return false;
  QCoreApplication::postEvent(Receiver(), new PostedEvent(MSG{hwnd, msg, wParam, lParam, 0, {}}));
  return true;
}
bool PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(nullptr, msg, wParam, lParam); }
void PostQuitMessage(int exitCode) { PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

UINT RegisterWindowMessage(const std::u16string& name) {
  static std::map<std::u16string, UINT> names;
  if (name.empty()) return 0;
  auto key = Upper(name);
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  UINT id = 0xC000 + static_cast<UINT>(names.size());
  if (id > 0xFFFF) return 0;
  names[key] = id;
  return id;
}

// ---- Timers -------------------------------------------------------------------------
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  platform::internal::EnsureApplication();
  if (hwnd && !Live(hwnd)) return 0;
  if (!hwnd) {
    if (!proc) return 0;
    id = gNextTimerId++;
  }
  auto key = std::make_pair(reinterpret_cast<std::uintptr_t>(hwnd), id);
  auto& t = Timers();
  std::shared_ptr<TimerRecord> rec;
  if (auto it = t.find(key); it != t.end()) {
    rec = it->second;
    rec->proc = std::move(proc);
  } else {
    rec = std::make_shared<TimerRecord>(TimerRecord{hwnd, id, std::move(proc), new QTimer(Receiver())});
    t[key] = rec;
    QTimer* timer = rec->timer;
    QObject::connect(timer, &QTimer::timeout, timer, [hwnd, id, timer] {
      auto& tt = Timers();
      auto it2 = tt.find({reinterpret_cast<std::uintptr_t>(hwnd), id});
      if (it2 == tt.end() || it2->second->timer != timer) return;
      if (hwnd && !Live(hwnd)) return;
      bool hasProc = static_cast<bool>(it2->second->proc);
      Retrieve(MSG{hwnd, WM_TIMER, id, hasProc ? LPARAM(1) : LPARAM(0), 0, {}});
    });
  }
  // The platform never fires faster than every 10 ms, and waits at most
  // 0x7FFFFFFF ms (a longer wait is that long, as USER_TIMER_MAXIMUM rules;
  // the timer underneath takes no more).
  rec->timer->start(static_cast<int>(std::clamp<UINT>(elapse, 10, 0x7FFFFFFF)));
  return hwnd ? (id ? id : 1) : id;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
  auto& t = Timers();
  auto it = t.find({reinterpret_cast<std::uintptr_t>(hwnd), id});
  if (it == t.end()) return false;
  it->second->timer->stop();
  it->second->timer->deleteLater();
  t.erase(it);
  platform::internal::RemoveQueuedTimer(hwnd, id);
  return true;
}

// ---- Hooks ----------------------------------------------------------------------------
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE, DWORD) {
  if (!proc) return nullptr;
  switch (kind) {
    case WH_MOUSE: case WH_KEYBOARD: case WH_GETMESSAGE: case WH_CALLWNDPROC: case WH_CBT: case WH_MSGFILTER: break;
    default: return nullptr;
  }
  auto h = std::make_shared<HookRecord>(HookRecord{gNextHook++, kind, std::move(proc)});
  Hooks().insert(Hooks().begin(), h);
  return reinterpret_cast<HHOOK>(h->id);
}
bool UnhookWindowsHookEx(HHOOK hook) {
  for (auto& h : Hooks())
    if (!h->removed && h->id == reinterpret_cast<std::uintptr_t>(hook)) {
      h->removed = true;
      PurgeHooks();
      return true;
    }
  return false;
}
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto& v = Hooks();
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i]->id == reinterpret_cast<std::uintptr_t>(hook)) return RunHookFrom(i + 1, v[i]->kind, code, wParam, lParam);
  return 0;
}
bool CallMsgFilter(MSG* msg, int code) {
  if (!msg || !HasHooks(WH_MSGFILTER)) return false;
  return RunHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
DWORD GetCurrentThreadId() { return 1; }

// ---- Geometry and state ---------------------------------------------------------------
bool GetWindowRect(HWND hwnd, RECT* rect) {
  WindowRecord* r = Live(hwnd);
  if (!r || !rect) return false;
  QWidget* f = r->frame ? r->frame.data() : r->widget.data();
  if (f->isWindow()) {
    // A top-level window's rectangle is the one SetWindowPos places: the
    // window itself, without the frame a window manager puts around it (the
    // frame's size and place are the window manager's, not the program's).
    // A placement read and set again is then the same placement, instead of
    // one frame further up and larger each time the window is shown.
    const QRect g = f->geometry();
    *rect = Bounds(g.x(), g.y(), g.width(), g.height());
    return true;
  }
  QPoint tl = f->mapToGlobal(QPoint(0, 0));
  *rect = Bounds(tl.x(), tl.y(), f->width(), f->height());
  return true;
}
bool GetClientRect(HWND hwnd, RECT* rect) {
  WindowRecord* r = Live(hwnd);
  if (!r || !rect) return false;
  const QRect c = ClientArea(r);
  *rect = Rect(0, 0, c.width(), c.height());
  return true;
}
bool ClientToScreen(HWND hwnd, POINT* pt) {
  WindowRecord* r = Live(hwnd);
  if (!r || !pt) return false;
  QPoint g = r->widget->mapToGlobal(QPoint(pt->x, pt->y) + ClientOrigin(r));
  *pt = Point(g.x(), g.y());
  return true;
}
bool ScreenToClient(HWND hwnd, POINT* pt) {
  WindowRecord* r = Live(hwnd);
  if (!r || !pt) return false;
  QPoint c = r->widget->mapFromGlobal(QPoint(pt->x, pt->y)) - ClientOrigin(r);
  *pt = Point(c.x(), c.y());
  return true;
}
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  POINT o{0, 0};
  if (from) ClientToScreen(from, &o);
  if (to) ScreenToClient(to, &o);
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].x += o.x;
    pts[i].y += o.y;
  }
  return MAKELONG(o.x, o.y);
}
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  DepthGuard g;
  QWidget* f = r->frame ? r->frame.data() : r->widget.data();
  // Children are placed in their parent's client coordinates.
  const QPoint po = ParentOrigin(r);
  QRect old = f->geometry().translated(-po);
  WINDOWPOS wp{hwnd, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  if (flags & SWP_NOMOVE) wp.x = old.x(), wp.y = old.y();
  if (flags & SWP_NOSIZE) wp.cx = old.width(), wp.cy = old.height();
  if (!(flags & SWP_NOSIZE) && !r->isChild()) {
    MINMAXINFO mmi{};
    QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    mmi.ptMaxSize = Point(area.width(), area.height());
    mmi.ptMaxPosition = Point(0, 0);
    mmi.ptMinTrackSize = Point(0, 0);
    mmi.ptMaxTrackSize = Point(std::max(area.width(), wp.cx), std::max(area.height(), wp.cy));
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!Live(hwnd)) return false;
    wp.cx = std::clamp<int>(wp.cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    wp.cy = std::clamp<int>(wp.cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
  }
  Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(r = Live(hwnd))) return false;
  f = r->frame ? r->frame.data() : r->widget.data();
  flags = wp.flags;
  insertAfter = wp.hwndInsertAfter;
  QRect geo = old;
  if (!(flags & SWP_NOMOVE)) geo.moveTo(wp.x, wp.y);
  if (!(flags & SWP_NOSIZE)) geo.setSize(QSize(std::max(wp.cx, 0), std::max(wp.cy, 0)));
  bool moved = geo.topLeft() != old.topLeft(), sized = geo.size() != old.size();
  if (moved || sized) {
    QRegion keepInvalid = r->invalid;
    bool keepErase = r->erase;
    r->posChanging = true;
    // The size hints of a fixed window would hold it at its old size.
    if (sized && r->fixedFrame && f->isWindow()) f->setFixedSize(geo.size());
    // Limits changed since the window was shown would hold it where they were.
    if (sized && !r->fixedFrame) HoldTrackingLimits(r);
    if (!(r = Live(hwnd))) return false;
    f->setGeometry(geo.translated(po));
    if (WindowRecord* rr = Live(hwnd)) {
      rr->posChanging = false;
      if (sized) ResizeSurface(rr, rr->widget->size());
      if (flags & SWP_NOREDRAW) {
        // The image stays as it is; only what was invalid before still is.
        rr->invalid = keepInvalid & QRegion(rr->widget->rect());
        rr->erase = keepErase;
      }
    }
    if (!(r = Live(hwnd))) return false;
  }
  if (sized || (flags & SWP_FRAMECHANGED)) {
    RECT nw = Bounds(geo.x(), geo.y(), geo.width(), geo.height());
    NCCALCSIZE_PARAMS ncp{{nw, Bounds(old.x(), old.y(), old.width(), old.height()),
                           Bounds(old.x(), old.y(), old.width(), old.height())},
                          &wp};
    Send(hwnd, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&ncp));
    if (!(r = Live(hwnd))) return false;
    TakeClientArea(r, nw, ncp.rgrc[0]);
  }
  if (moved || sized || (flags & SWP_FRAMECHANGED)) {
    WINDOWPOS done = wp;
    done.x = geo.x(), done.y = geo.y(), done.cx = geo.width(), done.cy = geo.height();
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    if (!(r = Live(hwnd))) return false;
  }
  if (moved) {
    QPoint p = r->widget->pos() - ParentOrigin(r);
    if (r->frame && r->frame != r->widget) p = r->frame->pos();
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(p.x(), p.y()));
    if (!(r = Live(hwnd))) return false;
  }
  if (sized) {
    const QRect c = ClientArea(r);
    Send(hwnd, WM_SIZE, SizeKindOf(r, nullptr), MAKELPARAM(c.width(), c.height()));
    if (!(r = Live(hwnd))) return false;
  }
  f = r->frame ? r->frame.data() : r->widget.data();
  if (!(flags & SWP_NOZORDER)) {
    // Changing a window's flags hides it: a shown window is shown again,
    // where it was and without taking the activation.
    // A shown window is told of the change where it stands: hidden and
    // shown again, the window manager would stack it anew, over the window
    // it is to give way to.
    auto stayOnTop = [fixed = r->fixedFrame](QWidget* w, bool on) {
      if (!w->isWindow() || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
      Qt::WindowFlags flags = w->windowFlags();
      flags.setFlag(Qt::WindowStaysOnTopHint, on);
      if (QWindow* wh = w->isVisible() ? w->windowHandle() : nullptr) {
        w->overrideWindowFlags(flags);
        wh->setFlags(flags);
        // New flags announce resizing again.
        if (fixed) platform::internal::OfferNoResizing(w);
        return;
      }
      w->setWindowFlags(flags);
    };
    if (insertAfter == HWND_TOPMOST) {
      r->exStyle |= WS_EX_TOPMOST;
      stayOnTop(f, true);
      f->raise();
    } else if (insertAfter == HWND_NOTOPMOST) {
      // A window that stayed on top stands above every other one still.
      const bool was = f->isWindow() && f->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      r->exStyle &= ~WS_EX_TOPMOST;
      stayOnTop(f, false);
      if (was) f->raise();
    } else if (insertAfter == HWND_BOTTOM) {
      f->lower();
    } else if (insertAfter == HWND_TOP) {
      f->raise();
    } else if (WindowRecord* a = Live(insertAfter)) {
      QWidget* af = a->frame ? a->frame.data() : a->widget.data();
      if (af->parentWidget() == f->parentWidget()) f->stackUnder(af);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return true;
}
namespace {
int gGiveWayDepth = 0;
std::vector<HWND> gGivenWay;
}  // namespace
TopmostWindowsGiveWay::TopmostWindowsGiveWay(HWND modal) {
  if (gGiveWayDepth++ > 0) return;
  for (HWND h : GetTopLevelWindows()) {
    WindowRecord* r = Live(h);
    if (!r || r->destroying || h == modal || !(r->exStyle & WS_EX_TOPMOST) || (r->style & WS_CAPTION) != WS_CAPTION ||
        !IsWindowVisible(h))
      continue;
    gGivenWay.push_back(h);
    SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}
TopmostWindowsGiveWay::~TopmostWindowsGiveWay() {
  if (--gGiveWayDepth > 0) return;
  const std::vector<HWND> again = std::move(gGivenWay);
  gGivenWay.clear();
  for (HWND h : again)
    if (Live(h)) SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
bool ShowWindow(HWND hwnd, int cmd) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  DepthGuard g;
  QWidget* f = r->frame ? r->frame.data() : r->widget.data();
  bool was = f->isVisibleTo(f->parentWidget() ? f->parentWidget() : f) && !f->isHidden();
  // An MDI child that comes up while another child is maximised comes up
  // maximised as well (only the active child is ever maximised; the area
  // forgets which one is active while another window has the focus).
  if (!was && (cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE))
    if (auto* sub = qobject_cast<QMdiSubWindow*>(f))
      if (QMdiArea* area = sub->mdiArea())
        for (QMdiSubWindow* other : area->subWindowList())
          if (other != sub && other->isVisible() && other->isMaximized()) cmd = SW_SHOWMAXIMIZED;
  // A dialog whose owner waits for it is modal, and says so to the window
  // manager (which keeps it with its owner and may show it as modal): Qt
  // tells it for a window of its own modality, set before the window maps.
  if (f->isWindow() && !r->isChild() && !was && cmd != SW_HIDE) {
    WindowRecord* owner = Live(r->parent);
    const bool modal = f->windowType() == Qt::Dialog && owner && owner->widget && !owner->widget->isEnabled();
    f->setWindowModality(modal ? Qt::WindowModal : Qt::NonModal);
  }
  switch (cmd) {
    case SW_HIDE: f->hide(); break;
    case SW_SHOWMAXIMIZED: {
      f->showMaximized();
      // A frameless top-level window is maximised to what its
      // WM_GETMINMAXINFO answer says (a ribbon form: the work area), also
      // where no window manager places it.
      if (f->isWindow() && !r->isChild() && (r->style & WS_CAPTION) != WS_CAPTION) {
        QScreen* screen = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
        QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        MINMAXINFO mmi{};
        mmi.ptMaxSize = Point(area.width(), area.height());
        mmi.ptMaxPosition = Point(0, 0);
        mmi.ptMaxTrackSize = Point(area.width(), area.height());
        Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!Live(hwnd)) return was;
        const QRect normal = f->normalGeometry();
        f->setGeometry(area.x() + mmi.ptMaxPosition.x, area.y() + mmi.ptMaxPosition.y, mmi.ptMaxSize.x,
                       mmi.ptMaxSize.y);
        // Placing the window dropped the maximised state; keep it, and the
        // place to restore to.
        f->setWindowState(f->windowState() | Qt::WindowMaximized);
        if (normal.isValid()) r->restoreGeometry = normal;
      }
      break;
    }
    case SW_MINIMIZE: case SW_SHOWMINIMIZED: case SW_SHOWMINNOACTIVE: f->showMinimized(); break;
    case SW_RESTORE: case SW_SHOWNORMAL: {
      const bool placed = f->isWindow() && r->restoreGeometry.isValid() && f->isMaximized();
      f->showNormal();
      if (placed) f->setGeometry(r->restoreGeometry);
      if (WindowRecord* rr = Live(hwnd)) rr->restoreGeometry = QRect();
      break;
    }
    case SW_SHOWNA: case SW_SHOWNOACTIVATE: {
      bool old = f->testAttribute(Qt::WA_ShowWithoutActivating);
      f->setAttribute(Qt::WA_ShowWithoutActivating, true);
      f->show();
      f->setAttribute(Qt::WA_ShowWithoutActivating, old);
      break;
    }
    default: f->show(); break;
  }
  if (WindowRecord* rr = Live(hwnd)) {
    if (cmd == SW_HIDE) rr->style &= ~WS_VISIBLE;
    else rr->style |= WS_VISIBLE;
    KeepFixedFrame(rr);
  }
  return was;
}
bool IsWindowVisible(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  QWidget* f = r->frame ? r->frame.data() : r->widget.data();
  return f->isVisible() && r->widget->isVisible();
}
bool IsWindowEnabled(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  return r && r->widget->isEnabled();
}
bool EnableWindow(HWND hwnd, bool enable) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  bool wasDisabled = (r->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  DepthGuard g;
  if (enable) r->style &= ~WS_DISABLED;
  else r->style |= WS_DISABLED;
  r->widget->setEnabled(enable);
  if (!enable) {
    if (gFocus == hwnd) SetFocus(nullptr);
    if (gCapture == hwnd) ReleaseCapture();
  }
  Send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}
bool IsIconic(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  return r && r->frame && r->frame->isMinimized();
}
bool IsZoomed(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  return r && r->frame && Maximized(r->frame);
}
bool BringWindowToTop(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  QWidget* f = r->frame ? r->frame.data() : r->widget.data();
  f->raise();
  return true;
}
HWND GetParent(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  return r && Live(r->parent) ? r->parent : nullptr;
}
HWND SetParent(HWND child, HWND newParent) {
  WindowRecord* r = Live(child);
  if (!r || r->mdiClient) return nullptr;
  WindowRecord* np = newParent ? Live(newParent) : nullptr;
  if (newParent && !np) return nullptr;
  for (WindowRecord* a = np; a; a = Live(a->parent))
    if (a == r) return nullptr;  // would make a cycle
  HWND old = r->parent;
  bool visible = !r->widget->isHidden();
  QRect geo = r->widget->geometry().translated(-ParentOrigin(r));
  if (np && (r->style & WS_CHILD)) geo.translate(ClientOrigin(np));
  if (np && (r->style & WS_CHILD)) {
    r->widget->setParent(np->widget);
  } else if (np) {
    r->widget->setParent(np->widget, r->widget->windowFlags() | Qt::Window);
  } else {
    r->widget->setParent(nullptr, (r->widget->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    r->style &= ~WS_CHILD;
  }
  r->widget->setGeometry(geo);
  if (visible) r->widget->show();
  KeepFixedFrame(r);
  r->parent = newParent;
  return old;
}
bool IsChild(HWND parent, HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  while (r && r->isChild()) {
    if (r->parent == parent) return true;
    r = Live(r->parent);
  }
  return false;
}
HWND GetAncestor(HWND hwnd, UINT flags) {
  WindowRecord* r = Live(hwnd);
  if (!r) return nullptr;
  if (flags == GA_PARENT) return r->isChild() ? GetParent(hwnd) : nullptr;
  WindowRecord* t = TopOf(r);
  return t ? t->handle : nullptr;
}
std::vector<HWND> GetChildWindows(HWND hwnd) {
  std::vector<HWND> out;
  WindowRecord* r = Rec(hwnd);
  if (!r || !r->widget) return out;
  for (QObject* o : r->widget->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) continue;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) w = sub->widget();
    HWND c = platform::internal::HandleOf(w);
    if (c && Rec(c) && Rec(c)->parent == hwnd && Rec(c)->isChild()) out.push_back(c);
  }
  if (auto* area = dynamic_cast<QMdiArea*>(r->widget.data())) {
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
      HWND c = platform::internal::HandleOf(sub->widget());
      if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
  }
  return out;
}
std::vector<HWND> GetTopLevelWindows() {
  std::vector<HWND> out;
  for (auto& [id, r] : Windows())
    if (!r->isChild() && !r->destroying) out.push_back(r->handle);
  return out;
}
bool EnumThreadWindows(DWORD, const WNDENUMPROC& proc, LPARAM lParam) {
  if (!proc) return false;
  // A copy: the callback may create or destroy windows.
  for (HWND h : GetTopLevelWindows())
    if (IsWindow(h) && !proc(h, lParam)) return false;
  return true;
}
HWND WindowFromDC(HDC dc) {
  if (!dc) return nullptr;
  for (auto& [id, r] : Windows())
    if (!r->destroying && std::find(r->dcs.begin(), r->dcs.end(), dc) != r->dcs.end()) return r->handle;
  return nullptr;
}
HWND WindowFromPoint(POINT pt) {
  platform::internal::EnsureApplication();
  QWidget* w = QApplication::widgetAt(QPoint(pt.x, pt.y));
  while (w) {
    HWND h = platform::internal::HandleOf(w);
    if (h && Live(h)) return h;
    w = w->parentWidget();
  }
  return nullptr;
}
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  WindowRecord* r = Live(hwnd);
  if (!r) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(r->proc);
    case GWLP_USERDATA: return r->userData;
    case GWLP_ID: return r->id;
    case GWL_STYLE: {
      DWORD s = r->style & ~WS_VISIBLE;
      if (IsWindowVisible(hwnd) || (r->frame && !r->frame->isHidden())) s |= WS_VISIBLE;
      return static_cast<LONG_PTR>(s);
    }
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(r->exStyle);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(r->parent);
    default: return 0;
  }
}
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  WindowRecord* r = Live(hwnd);
  if (!r) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: r->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_USERDATA: r->userData = value; break;
    case GWLP_ID: r->id = value; break;
    case GWLP_HWNDPARENT: {
      // A top-level window's owner: the window system keeps it above its
      // owner, also when the owner is clicked.
      if (r->isChild()) return 0;
      HWND owner = reinterpret_cast<HWND>(value);
      WindowRecord* o = TopOf(Live(owner));
      if (o == r) return 0;
      r->parent = o ? o->handle : nullptr;
      QWidget* w = r->frame ? r->frame.data() : r->widget.data();
      if (!w || !w->isWindow()) break;
      // The window system hears of the owner only for a window of a kind
      // that has one (a dialog; a tool window already is such a kind), and
      // only when the window is shown: a plain window becomes a dialog
      // while it is owned.
      const Qt::WindowType type = w->windowType();
      if ((o && type == Qt::Window) || (!o && type == Qt::Dialog)) {
        const bool shown = w->isVisible();
        const QPoint at = w->pos();
        // A dialog is minimised and maximised with its owner, not on its
        // own: the window manager offers neither (minimising a modal
        // window would take its owner along and leave the user nothing to
        // click).
        Qt::WindowFlags flags = (w->windowFlags() & ~Qt::WindowType_Mask) | (o ? Qt::Dialog : Qt::Window);
        flags.setFlag(Qt::WindowMinimizeButtonHint, !o);
        flags.setFlag(Qt::WindowMaximizeButtonHint, !o);
        w->setWindowFlags(flags);
        if (shown) {
          const bool old = w->testAttribute(Qt::WA_ShowWithoutActivating);
          w->setAttribute(Qt::WA_ShowWithoutActivating, true);
          w->move(at);
          w->show();
          w->setAttribute(Qt::WA_ShowWithoutActivating, old);
          KeepFixedFrame(r);
        }
      }
      w->winId();
      QWidget* ow = o ? (o->frame ? o->frame.data() : o->widget.data()) : nullptr;
      if (ow) ow->winId();
      if (QWindow* wh = w->windowHandle()) wh->setTransientParent(ow ? ow->windowHandle() : nullptr);
      break;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      DepthGuard g;
      if (index == GWL_STYLE) r->style = (static_cast<DWORD>(value) & ~WS_CHILD) | (r->style & WS_CHILD);
      else r->exStyle = static_cast<DWORD>(value);
      Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), 0);
      break;
    }
    default: return 0;
  }
  return old;
}
bool SetWindowText(HWND hwnd, const std::u16string& text) {
  if (!Live(hwnd)) return false;
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}
std::u16string GetWindowText(HWND hwnd) {
  if (!Live(hwnd)) return {};
  LRESULT n = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (n <= 0) return {};
  std::u16string buf(static_cast<std::size_t>(n) + 1, u'\0');
  LRESULT got = SendMessage(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
  buf.resize(static_cast<std::size_t>(std::clamp<LRESULT>(got, 0, n)));
  return buf;
}

// ---- Painting ---------------------------------------------------------------------------
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowRecord* r = Live(hwnd);
  if (!r || !ps || r->mdiClient) return nullptr;
  QImage* surface = platform::internal::SurfaceOf(hwnd);
  const QRect client = ClientArea(r);
  QRegion clip = (r->invalid.isEmpty() ? QRegion(r->surface.rect()) : r->invalid) & client;
  QRect b = clip.boundingRect().translated(-client.topLeft());
  ps->rcPaint = Bounds(b.x(), b.y(), b.width(), b.height());
  ps->hdc = gDCCreate ? gDCCreate(surface, clip) : nullptr;
  if (ps->hdc) {
    // Client coordinates: the client area's corner is the origin.
    if (!r->nonClient.isNull()) SetViewportOrgEx(ps->hdc, client.left(), client.top(), nullptr);
    r->dcs.push_back(ps->hdc);
  }
  ps->fErase = r->erase ? 1 : 0;
  r->invalid = QRegion();
  if (r->erase) {
    r->erase = false;
    if (ps->hdc && Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0)) ps->fErase = 0;
  }
  return ps->hdc;
}
bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (WindowRecord* r = Live(hwnd); r && ps) r->dcs.erase(std::remove(r->dcs.begin(), r->dcs.end(), ps->hdc), r->dcs.end());
  if (ps && ps->hdc && gDCRelease) gDCRelease(ps->hdc);
  return Live(hwnd) != nullptr;
}
HDC GetDC(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r || r->mdiClient || !gDCCreate) return nullptr;
  QImage* s = platform::internal::SurfaceOf(hwnd);
  const QRect client = ClientArea(r);
  HDC dc = gDCCreate(s, QRegion(s->rect()) & client);
  if (dc && !r->nonClient.isNull()) SetViewportOrgEx(dc, client.left(), client.top(), nullptr);
  if (dc) r->dcs.push_back(dc);
  return dc;
}
HDC GetWindowDC(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r || r->mdiClient || !gDCCreate) return nullptr;
  QImage* s = platform::internal::SurfaceOf(hwnd);
  HDC dc = gDCCreate(s, QRegion(s->rect()));
  if (dc) r->dcs.push_back(dc);
  return dc;
}
int ReleaseDC(HWND hwnd, HDC dc) {
  if (!dc) return 0;
  if (WindowRecord* r = Live(hwnd)) r->dcs.erase(std::remove(r->dcs.begin(), r->dcs.end(), dc), r->dcs.end());
  if (gDCRelease) gDCRelease(dc);
  // What was drawn outside WM_PAINT shows at the next screen update.
  if (WindowRecord* r = Live(hwnd)) r->widget->update();
  return 1;
}
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  if (r->mdiClient) {
    r->widget->update();
    return true;
  }
  const QRect all = ClientArea(r);
  QRect q = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                       .translated(all.topLeft()) &
                       all
                 : all;
  if (q.isEmpty()) return true;
  r->invalid += q;
  if (erase) r->erase = true;
  r->widget->update(q);
  return true;
}
bool ValidateRect(HWND hwnd, const RECT* rect) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  if (!rect) r->invalid = QRegion();
  else
    r->invalid -=
        QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top).translated(ClientOrigin(r));
  return true;
}
bool GetUpdateRect(HWND hwnd, RECT* rect, bool) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  QRect b = (r->invalid & ClientArea(r)).boundingRect();
  if (!b.isEmpty()) b.translate(-ClientOrigin(r));
  if (rect) *rect = Bounds(b.x(), b.y(), b.width(), b.height());
  return !b.isEmpty();
}
bool MessageBeep(UINT type) { return platform::SoundBeep(type); }
bool UpdateWindow(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  if (RedrawOff(r)) return true;
  if (!r->invalid.isEmpty() && r->widget->isVisible()) r->widget->repaint(r->invalid.boundingRect());
  return true;
}
bool RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  WindowRecord* r = Live(hwnd);
  if (!r) return false;
  QRegion q;
  if (region && !rect && gRegionRead && gRegionRead(region, q)) {
    // A region stands for its rectangles.
    if (flags & RDW_INVALIDATE)
      for (const QRect& rc : q) {
        RECT b = Bounds(rc.x(), rc.y(), rc.width(), rc.height());
        InvalidateRect(hwnd, &b, (flags & RDW_ERASE) != 0);
      }
    if (flags & RDW_VALIDATE)
      for (const QRect& rc : q) {
        RECT b = Bounds(rc.x(), rc.y(), rc.width(), rc.height());
        ValidateRect(hwnd, &b);
      }
    flags &= ~(RDW_INVALIDATE | RDW_VALIDATE);
  }
  if (flags & RDW_INVALIDATE) {
    InvalidateRect(hwnd, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_ALLCHILDREN)
      for (HWND c : GetChildWindows(hwnd)) RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
  }
  if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    UpdateWindow(hwnd);
    if (flags & RDW_ALLCHILDREN)
      for (HWND c : GetChildWindows(hwnd)) UpdateWindow(c);
  }
  return true;
}
int SetWindowRgn(HWND hwnd, HRGN region, bool redraw) {
  WindowRecord* r = Live(hwnd);
  if (!r) return 0;
  std::vector<RECT> rects;
  if (region) {
    QRegion q;
    if (!gRegionRead || !gRegionRead(region, q)) return 0;
    for (const QRect& rc : q) rects.push_back(Bounds(rc.x(), rc.y(), rc.width(), rc.height()));
  }
  if (r->regionHandle && r->regionHandle != region && gRegionFree) gRegionFree(r->regionHandle);
  r->regionHandle = region;
  r->region = rects;
  r->hasRegion = region != nullptr;
  ApplyRegion(r);
  if (redraw) InvalidateRect(hwnd, nullptr, true);
  return 1;
}
int SetWindowRgnRects(HWND hwnd, const std::vector<RECT>& rects, bool redraw) {
  WindowRecord* r = Live(hwnd);
  if (!r) return 0;
  if (r->regionHandle && gRegionFree) gRegionFree(r->regionHandle);
  r->regionHandle = nullptr;
  r->region = rects;
  r->hasRegion = !rects.empty();
  ApplyRegion(r);
  if (redraw) InvalidateRect(hwnd, nullptr, true);
  return 1;
}
std::vector<RECT> GetWindowRgnRects(HWND hwnd) {
  WindowRecord* r = Live(hwnd);
  if (!r || !r->hasRegion) return {};
  return r->region;
}

// ---- Capture, focus, activation, keyboard ------------------------------------------------
// The capturing window grabs the mouse of the window system, so that it
// sees presses and moves outside every window of the program too.
namespace {
void GrabMouseFor(HWND hwnd) {
  // Without a window system (tests off screen) there is nothing to grab.
  static const bool canGrab = QGuiApplication::platformName() != QLatin1String("offscreen");
  if (!canGrab) return;
  QWidget* grabbed = QWidget::mouseGrabber();
  WindowRecord* r = Live(hwnd);
  if (r && r->widget && r->widget->isVisible()) {
    if (grabbed != r->widget) r->widget->grabMouse();
    // A window the window system has not shown yet cannot grab: try again
    // for a while, as long as it holds the capture.
    QWindow* wh = r->widget->window()->windowHandle();
    if (wh && !wh->isExposed()) {
      // The pending timer holds the retry; the retry itself only a weak
      // reference, so it goes when the last attempt has run.
      auto retry = std::make_shared<std::function<void(int)>>();
      std::weak_ptr<std::function<void(int)>> self = retry;
      *retry = [hwnd, self](int left) {
        if (gCapture != hwnd || left <= 0) return;
        WindowRecord* rr = Live(hwnd);
        if (!rr || !rr->widget || !rr->widget->isVisible()) return;
        QWindow* w = rr->widget->window()->windowHandle();
        if (w && w->isExposed()) {
          rr->widget->grabMouse();
          return;
        }
        if (auto again = self.lock()) QTimer::singleShot(20, rr->widget, [again, left] { (*again)(left - 1); });
      };
      QTimer::singleShot(20, r->widget, [retry] { (*retry)(50); });
    }
  } else if (grabbed && platform::internal::HandleOf(grabbed)) {
    grabbed->releaseMouse();
  }
}
}  // namespace

HWND SetCapture(HWND hwnd) {
  HWND old = Live(gCapture) ? gCapture : nullptr;
  if (!Live(hwnd) || old == hwnd) return old;
  DepthGuard g;
  gCapture = hwnd;
  GrabMouseFor(hwnd);
  if (old) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}
bool ReleaseCapture() {
  HWND old = Live(gCapture) ? gCapture : nullptr;
  gCapture = nullptr;
  GrabMouseFor(nullptr);
  if (old) {
    DepthGuard g;
    Send(old, WM_CAPTURECHANGED, 0, 0);
  }
  return true;
}
HWND GetCapture() { return Live(gCapture) ? gCapture : nullptr; }

HWND SetFocus(HWND hwnd) {
  HWND old = Live(gFocus) ? gFocus : nullptr;
  if (hwnd && !Live(hwnd)) return nullptr;
  if (hwnd == old) {
    // Qt's keyboard focus may have wandered (an MDI sub-window's frame took
    // it); keys follow our focus.
    if (WindowRecord* r = Live(hwnd); r && !r->widget->hasFocus()) {
      gFocusGuard = true;
      r->widget->setFocus(Qt::OtherFocusReason);
      gFocusGuard = false;
    }
    return old;
  }
  DepthGuard g;
  if (HasHooks(WH_CBT) &&
      RunHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old)))
    return nullptr;
  gFocus = hwnd;
  if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (gFocus != hwnd) return old;  // the old window moved the focus on
  if (WindowRecord* r = Live(hwnd)) {
    gFocusGuard = true;
    r->widget->setFocus(Qt::OtherFocusReason);
    gFocusGuard = false;
    Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}
HWND GetFocus() { return Live(gFocus) ? gFocus : nullptr; }

HWND GetActiveWindow() {
  platform::internal::EnsureApplication();
  QWidget* w = QApplication::activeWindow();
  while (w) {
    HWND h = platform::internal::HandleOf(w);
    if (h && Live(h)) return GetAncestor(h, GA_ROOT);
    w = w->parentWidget();
  }
  return nullptr;
}
HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  WindowRecord* r = TopOf(Live(hwnd));
  if (!r) return nullptr;
  if (HasHooks(WH_CBT) && RunHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(r->handle), 0)) return nullptr;
  r->widget->activateWindow();
  return old;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }
bool SetForegroundWindow(HWND hwnd) {
  if (!Live(hwnd)) return false;
  SetActiveWindow(hwnd);
  return true;
}
SHORT GetKeyState(int vkey) {
  vkey &= 0xFF;
  int v = 0;
  if (gKeyDown[vkey]) v |= 0x8000;
  if (gKeyToggled[vkey]) v |= 1;
  return static_cast<SHORT>(v);
}
SHORT GetAsyncKeyState(int vkey) { return static_cast<SHORT>(GetKeyState(vkey) & 0x8000); }

LPARAM GetMessageExtraInfo() { return gMessageExtraInfo; }
LPARAM SetMessageExtraInfo(LPARAM Value) { return std::exchange(gMessageExtraInfo, Value); }

bool GetCursorPos(POINT* pt) {
  if (!pt) return false;
  *pt = gCursorPos;
  return true;
}
bool SetCursorPos(int x, int y) {
  gCursorPos = Point(x, y);
  if (QCoreApplication::instance()) QCursor::setPos(x, y);
  return true;
}
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD, DWORD_PTR) {
  platform::internal::EnsureApplication();
  if (flags & MOUSEEVENTF_MOVE) {
    if (flags & MOUSEEVENTF_ABSOLUTE) gCursorPos = Point(static_cast<LONG>(dx), static_cast<LONG>(dy));
    else gCursorPos = Point(gCursorPos.x + static_cast<int>(dx), gCursorPos.y + static_cast<int>(dy));
  }
  QPoint global(gCursorPos.x, gCursorPos.y);
  struct Step {
    DWORD flag;
    QEvent::Type type;
    Qt::MouseButton button;
  };
  const Step steps[] = {
      {MOUSEEVENTF_MOVE, QEvent::MouseMove, Qt::NoButton},
      {MOUSEEVENTF_LEFTDOWN, QEvent::MouseButtonPress, Qt::LeftButton},
      {MOUSEEVENTF_LEFTUP, QEvent::MouseButtonRelease, Qt::LeftButton},
      {MOUSEEVENTF_RIGHTDOWN, QEvent::MouseButtonPress, Qt::RightButton},
      {MOUSEEVENTF_RIGHTUP, QEvent::MouseButtonRelease, Qt::RightButton},
      {MOUSEEVENTF_MIDDLEDOWN, QEvent::MouseButtonPress, Qt::MiddleButton},
      {MOUSEEVENTF_MIDDLEUP, QEvent::MouseButtonRelease, Qt::MiddleButton},
  };
  // The buttons held after each step, as the events report them.
  Qt::MouseButtons held = QGuiApplication::mouseButtons();
  for (const Step& st : steps) {
    if (!(flags & st.flag)) continue;
    HWND target = Live(gCapture) ? gCapture : WindowFromPoint(gCursorPos);
    WindowRecord* r = Live(target);
    if (!r || !r->widget) continue;
    if (st.type == QEvent::MouseButtonPress) held |= st.button;
    if (st.type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(st.button);
    QPointF local = r->widget->mapFromGlobal(global);
    QCoreApplication::postEvent(r->widget, new QMouseEvent(st.type, local, QPointF(global), st.button, held, Qt::NoModifier));
  }
}
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELPARAM(gMessagePos.x, gMessagePos.y)); }
DWORD GetMessageTime() { return gMessageTime; }

// Used by the cursor unit: the window whose shape SetCursor changes.
namespace platform::internal {
QWidget* CursorWidget() {
  HWND h = Live(gCapture) ? gCapture : gHover;
  WindowRecord* r = Live(h);
  return r ? r->widget.data() : nullptr;
}
}  // namespace platform::internal

// ---- Mouse tracking ----------------------------------------------------------

namespace {

// The hover rectangle of the profile: 4 x 4 pixels around the rest point.
constexpr int HoverSlack = 2;

void StopHoverTimer() {
  if (gTracking.timer) gTracking.timer->stop();
}

void HoverElapsed() {
  HWND h = gTracking.hwnd;
  WindowRecord* r = Live(h);
  if (!r || !(gTracking.flags & TME_HOVER)) return;
  gTracking.flags &= ~TME_HOVER;
  if (!gTracking.flags) gTracking.hwnd = nullptr;
  const QPoint c = ClientPos(r, QPoint(gCursorPos.x, gCursorPos.y));
  PostMessage(h, WM_MOUSEHOVER, MouseKeys(), MAKELPARAM(c.x(), c.y()));
}

void StartHoverTimer() {
  if (!gTracking.timer) {
    gTracking.timer = new QTimer(QCoreApplication::instance());
    gTracking.timer->setSingleShot(true);
    QObject::connect(gTracking.timer, &QTimer::timeout, [] { HoverElapsed(); });
  }
  gTracking.restAt = QPoint(gCursorPos.x, gCursorPos.y);
  gTracking.timer->start(int(gTracking.hoverTime));
}

void EndTracking(HWND h) {
  if (gTracking.hwnd != h) return;
  StopHoverTimer();
  gTracking = MouseTracking{nullptr, 0, 400, {}, gTracking.timer};
}

void HoverMoved(HWND h, const QPoint& global) {
  if (gTracking.hwnd != h || !(gTracking.flags & TME_HOVER)) return;
  // Resting means staying within the hover rectangle; a longer move starts
  // the rest again from here.
  if (std::abs(global.x() - gTracking.restAt.x()) > HoverSlack ||
      std::abs(global.y() - gTracking.restAt.y()) > HoverSlack)
    StartHoverTimer();
}

}  // namespace

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  if (track->dwFlags & TME_QUERY) {
    track->hwndTrack = gTracking.hwnd;
    track->dwFlags = gTracking.hwnd ? gTracking.flags : 0;
    track->dwHoverTime = gTracking.hwnd ? gTracking.hoverTime : 0;
    return TRUE;
  }
  HWND h = track->hwndTrack;
  if (!Live(h)) return FALSE;
  const DWORD asked = track->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
  if (track->dwFlags & TME_CANCEL) {
    if (gTracking.hwnd == h) {
      gTracking.flags &= ~asked;
      if (!(gTracking.flags & TME_HOVER)) StopHoverTimer();
      if (!(gTracking.flags & (TME_HOVER | TME_LEAVE))) EndTracking(h);
    }
    return TRUE;
  }
  if (gTracking.hwnd != h) EndTracking(gTracking.hwnd);
  const bool over = gHover == h || WindowFromPoint(gCursorPos) == h;
  if (!over) {
    // Not over the window: the leave is due at once, a hover never.
    if (asked & TME_LEAVE) PostMessage(h, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  gTracking.hwnd = h;
  gTracking.flags |= asked;
  if (asked & TME_HOVER) {
    gTracking.hoverTime = track->dwHoverTime == HOVER_DEFAULT || track->dwHoverTime == 0 ? 400 : track->dwHoverTime;
    StartHoverTimer();
  }
  return TRUE;
}
