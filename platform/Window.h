#pragma once
// Windows, messages, timers, hooks, capture, focus and keyboard state of the
// platform stand-in.
//
// A window handle names a window record; each record is backed by a Qt widget
// (kept out of sight in the .cpp). Handles are never reused: a message sent or
// posted to a destroyed window finds no record and does nothing.
//
// Message delivery has two roads, as on the original platform:
// - sent: SendMessage and the notifications the platform makes (WM_SIZE,
//   WM_SETFOCUS, WM_ACTIVATE, ...) run the WH_CALLWNDPROC hooks and then the
//   window procedure at once;
// - retrieved: posted messages and input (mouse, keys, WM_PAINT, WM_TIMER)
//   pass the WH_MOUSE / WH_KEYBOARD hooks (a non-zero answer drops the
//   message), the WH_GETMESSAGE hooks and the message filter (the class
//   library's application object) before the window procedure gets them.
//   A key press is followed by WM_CHAR for the text it types.
// The platform sends WM_MOUSELEAVE whenever the cursor leaves a window, as if
// every window tracked the mouse (the class library tracks every control);
// WM_MOUSEHOVER comes only to a window that asked through TrackMouseEvent.
#include <functional>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/WinTypes.h"

// ---- Window procedures --------------------------------------------------
// A window procedure is a registered callable; WNDPROC is its handle, so an
// object's method can be a window procedure and subclassing (storing the old
// procedure and calling it) works as on the original platform.
struct WNDPROC__;
using WNDPROC = WNDPROC__*;
using TWndProcFunc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Registers a callable as a window procedure. It lives until FreeWindowProc;
// calling a freed procedure does nothing and answers 0.
WNDPROC MakeWindowProc(TWndProcFunc fn);
void FreeWindowProc(WNDPROC proc);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default handling of every message (see Window.cpp for what it does).
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Window classes -------------------------------------------------------
struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  HCURSOR hCursor = nullptr;
  std::u16string lpszClassName;
};
// Registers a class by name; false when the name is taken (the old
// registration stays).
bool RegisterClass(const WNDCLASS& wc);
bool UnregisterClass(const std::u16string& name);
bool GetClassInfo(const std::u16string& name, WNDCLASS& wc);
std::u16string GetClassName(HWND hwnd);
// The predefined class of the MDI client window (backed by an MDI area); its
// children created with WS_EX_MDICHILD become MDI child windows.
inline const std::u16string MDICLIENT_CLASS = u"MDICLIENT";

struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  DWORD dwExStyle;
};

// Creates a window of a registered class. WS_CHILD makes a child of
// `parent`; otherwise the window is top-level (owned by `parent` when given),
// with a system frame only when the style has WS_CAPTION. Sends WM_NCCREATE
// and WM_CREATE (lParam: CREATESTRUCT*); an answer of -1 to WM_CREATE (or
// false to WM_NCCREATE) destroys the window again and returns nullptr.
HWND CreateWindowEx(DWORD exStyle, const std::u16string& className, const std::u16string& windowName,
                    DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                    HINSTANCE instance, void* param);
// Sends WM_DESTROY to the window and then to its children, WM_NCDESTROY
// children first; kills the window's timers, drops capture and focus.
// Safe inside the window's own message handler.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// ---- Messages -------------------------------------------------------------
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message through the event loop; false when the window does not
// exist. A null window posts a thread message (seen by hooks and the filter).
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// The same number for the same name (case-insensitive), from 0xC000 up.
UINT RegisterWindowMessage(const std::u16string& name);

// ---- Timers ---------------------------------------------------------------
using TIMERPROC = std::function<void(HWND, UINT, UINT_PTR, DWORD)>;
// With a window: (re)starts timer `id` of the window, which then gets
// WM_TIMER (wParam = id) every `elapse` ms, or calls `proc` when given.
// Without a window: a new timer whose id is returned; it calls `proc`.
// Returns 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
bool KillTimer(HWND hwnd, UINT_PTR id);

// ---- Hooks ----------------------------------------------------------------
using HOOKPROC = std::function<LRESULT(int code, WPARAM wParam, LPARAM lParam)>;
struct MOUSEHOOKSTRUCT {
  POINT pt;  // screen coordinates
  HWND hwnd;
  UINT wHitTestCode;
  DWORD_PTR dwExtraInfo;
};
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
// The hook kinds run here: WH_MOUSE (wParam: message, lParam:
// MOUSEHOOKSTRUCT*), WH_KEYBOARD (wParam: virtual key, lParam: keystroke
// flags, bit 31 set for a release), WH_GETMESSAGE (lParam: MSG*, which the
// hook may change), WH_CALLWNDPROC (lParam: CWPSTRUCT*), WH_CBT
// (HCBT_CREATEWND, HCBT_DESTROYWND, HCBT_SETFOCUS, HCBT_ACTIVATE; non-zero
// cancels focus and activation changes), WH_MSGFILTER (run by the modal
// loops of menus and dialogs through CallMsgFilter; lParam: MSG*). The
// newest hook runs first and
// passes on with CallNextHookEx. `module` and `threadId` are accepted and
// ignored: there is one user-interface thread.
HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE module, DWORD threadId);
bool UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// What a modal loop (a menu's, a dialog's) calls for each message it takes:
// runs the WH_MSGFILTER hooks with `code` (MSGF_MENU, MSGF_DIALOGBOX); true
// when one of them handled the message.
bool CallMsgFilter(MSG* msg, int code);
DWORD GetCurrentThreadId();

// ---- Geometry and state -----------------------------------------------------
bool GetWindowRect(HWND hwnd, RECT* rect);   // screen coordinates, the system frame included
// The client area: the whole window, except for a frameless top-level
// window whose WM_NCCALCSIZE answer kept a non-client part (see below).
bool GetClientRect(HWND hwnd, RECT* rect);   // (0, 0, width, height)
bool ClientToScreen(HWND hwnd, POINT* pt);
bool ScreenToClient(HWND hwnd, POINT* pt);
// Returns MAKELONG(dx, dy) of the offset added to every point.
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
// Position relative to the parent's client area (top-level: the screen).
// SetWindowPos (and MoveWindow) send, in this order: WM_GETMINMAXINFO
// (top-level windows changing size; the size is kept within its track
// limits), WM_WINDOWPOSCHANGING (a handler may change the record), and after
// the change WM_NCCALCSIZE (wParam true, NCCALCSIZE_PARAMS) when the size or
// frame changed, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE. SWP_NOREDRAW leaves
// the window's image as it was (nothing invalidated).
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x, y, cx, cy;
  UINT flags;
};
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
// WM_SIZING wParam: the edge being dragged.
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;
// For a frameless top-level window the answer in rgrc[0] sets the client
// area: client coordinates, client contexts (GetDC, BeginPaint), mouse
// messages, update rectangles and the placement of children follow it; the
// part outside is the window's own to paint in WM_NCPAINT (GetWindowDC) and
// answers HTBORDER to the default WM_NCHITTEST. The answer is asked for at
// creation (between WM_NCCREATE and WM_CREATE, wParam false, lParam the
// window RECT* to make the client rectangle), when SetWindowPos changes the
// size or passes SWP_FRAMECHANGED, and holds until the next one.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];  // new window rectangle (the answer: the client area), old window, old client
  WINDOWPOS* lppos;
};
// A move or size by the window system (WM_NCLBUTTONDOWN on the caption or a
// border, SC_MOVE, SC_SIZE): WM_ENTERSIZEMOVE, then WM_MOVING (lParam RECT*,
// screen) or WM_SIZING (wParam WMSZ_ edge, RECT*) as the window changes (a
// changed rectangle is applied), WM_EXITSIZEMOVE when the mouse comes back;
// where the window system cannot move windows the pair comes at once.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool ShowWindow(HWND hwnd, int cmd);
bool IsWindowVisible(HWND hwnd);   // the window and all its parents are shown
bool IsWindowEnabled(HWND hwnd);
bool EnableWindow(HWND hwnd, bool enable);   // returns true when it was disabled
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool BringWindowToTop(HWND hwnd);
HWND GetParent(HWND hwnd);   // the parent of a child, the owner of a top-level window
HWND SetParent(HWND child, HWND newParent);
bool IsChild(HWND parent, HWND hwnd);
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
HWND GetAncestor(HWND hwnd, UINT flags);
// Direct children in z-order, bottom first.
std::vector<HWND> GetChildWindows(HWND hwnd);
// Top-level windows that exist, in creation order.
std::vector<HWND> GetTopLevelWindows();
// Calls `proc` for each top-level window of the (one) user-interface
// thread until it answers false; false when it stopped the enumeration.
using WNDENUMPROC = std::function<bool(HWND, LPARAM)>;
bool EnumThreadWindows(DWORD threadId, const WNDENUMPROC& proc, LPARAM lParam);
// The window whose context (BeginPaint, GetDC) `dc` is; nullptr for other
// contexts (memory, printer) and for contexts already given back.
HWND WindowFromDC(HDC dc);
// The deepest visible, enabled window under a screen point (nullptr: none of ours).
HWND WindowFromPoint(POINT pt);

// Mouse tracking. TME_HOVER: WM_MOUSEHOVER (wParam the key state, lParam the
// client point) once the cursor has rested within the 4 x 4 pixel hover
// rectangle for dwHoverTime ms (HOVER_DEFAULT: 400), then the
// request ends; leaving the window ends it too. TME_LEAVE is recorded (the
// leave message comes anyway) and, for a window the cursor is not over,
// answered at once with WM_MOUSELEAVE. TME_CANCEL withdraws the flags given;
// TME_QUERY fills the record with the request in force. False for a window
// that does not exist or a record of another size.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = HOVER_DEFAULT;
};
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// GWLP_WNDPROC takes a WNDPROC as LONG_PTR and returns the old one;
// GWL_STYLE / GWL_EXSTYLE store the bits and send WM_STYLECHANGED.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
bool SetWindowText(HWND hwnd, const std::u16string& text);
std::u16string GetWindowText(HWND hwnd);

// ---- Painting -------------------------------------------------------------
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};
// Every window has a backing image that holds what it painted; the screen
// shows that image. BeginPaint hands a device context on it, clipped to the
// part to update, after WM_ERASEBKGND when the background was marked for
// erasing.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
// A context on the whole window, frame included (window coordinates): the
// layer draws no frame of its own into a window's image, so it covers what
// GetDC covers unless the window keeps a non-client part.
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase);
bool UpdateWindow(HWND hwnd);   // paints the pending update region now
// WM_SETREDRAW with wParam false (default handling): no WM_PAINT reaches the
// window or its children until redraw is on again; what is invalidated
// meanwhile is painted then.
bool RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// The window region: only its inside is shown and gets the mouse. The window
// owns the region afterwards; nullptr removes it.
int SetWindowRgn(HWND hwnd, HRGN region, bool redraw);
// The same from a list of rectangles (an empty list removes the region).
int SetWindowRgnRects(HWND hwnd, const std::vector<RECT>& rects, bool redraw);
// The rectangles of the window's region ({} when it has none).
std::vector<RECT> GetWindowRgnRects(HWND hwnd);

// ---- Capture, focus, activation, keyboard ------------------------------------
// Mouse messages go to the capturing window wherever the cursor is.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);   // sends WM_KILLFOCUS, then WM_SETFOCUS; returns the old focus
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND hwnd);
// High bit (negative SHORT) while the key or button is down, low bit toggled
// at each press, as the input seen so far says.
SHORT GetKeyState(int vkey);
SHORT GetAsyncKeyState(int vkey);

// A sound of the given kind: nothing is played; answers success.
bool MessageBeep(UINT type);

// ---- Cursor position --------------------------------------------------------
bool GetCursorPos(POINT* pt);
bool SetCursorPos(int x, int y);
// Input made by the program: button presses and releases (and moves, with
// MOUSEEVENTF_MOVE by dx, dy, or to dx, dy with MOUSEEVENTF_ABSOLUTE in
// screen pixels) at the cursor, delivered later as the window system
// delivers input: to the capturing window, else to the window under the
// cursor.
constexpr DWORD MOUSEEVENTF_MOVE = 0x0001;
constexpr DWORD MOUSEEVENTF_LEFTDOWN = 0x0002;
constexpr DWORD MOUSEEVENTF_LEFTUP = 0x0004;
constexpr DWORD MOUSEEVENTF_RIGHTDOWN = 0x0008;
constexpr DWORD MOUSEEVENTF_RIGHTUP = 0x0010;
constexpr DWORD MOUSEEVENTF_MIDDLEDOWN = 0x0020;
constexpr DWORD MOUSEEVENTF_MIDDLEUP = 0x0040;
constexpr DWORD MOUSEEVENTF_ABSOLUTE = 0x8000;
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, DWORD_PTR extraInfo);
DWORD GetMessagePos();   // screen position of the last message, packed
DWORD GetMessageTime();

// ---- The message loop ---------------------------------------------------------
namespace platform {

// Creates the Qt application object when there is none (the class library's
// application object and the test harness call it).
void InitializeApplication();
// Handles every pending event and message; with `wait`, first waits until
// something arrives.
void ProcessMessages(bool wait);
// Runs for every retrieved message after the hooks, before the window
// procedure; answering true means handled (the message is not dispatched).
// Thread messages (no window, WM_QUIT among them) end here.
using TMessageFilter = std::function<bool(MSG&)>;
void SetMessageFilter(TMessageFilter filter);
// Runs when the loop is about to wait for new events.
void SetIdleHandler(std::function<void()> handler);

}  // namespace platform

// The message queue and its loops; menus.
#include "platform/MessageQueue.h"
#include "platform/Menus.h"
