// System metrics and screens.
#include "platform/Metrics.h"

#include <QGuiApplication>

#include <algorithm>
#include <QScreen>
#include <QWidget>

#include "platform/Window.h"
#include "platform/internal/WindowQt.h"

namespace {

// The menu animation setting lives only in this process: SPI_SETMENUANIMATION writes it and
// SPI_GETMENUANIMATION reads it back.
bool gMenuAnimation = true;

// Passes width and height rather than QRect's right() and bottom(), which lie one pixel inside the
// edge: for x 0 and width 1920, right() is 1919.
RECT ToRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

// The application object must exist before Qt can list screens. The result may still be null, so
// callers check it.
QScreen* Primary() {
  platform::internal::EnsureApplication();
  return QGuiApplication::primaryScreen();
}

// A handle is the screen's position in Qt's list plus one, so the first screen gives 1 and null
// stays free to mean no screen. It holds only while that list keeps its order.
HMONITOR HandleOfScreen(QScreen* s) {
  const auto screens = QGuiApplication::screens();
  for (qsizetype i = 0; i < screens.size(); ++i)
    if (screens[i] == s) return reinterpret_cast<HMONITOR>(i + 1);
  return nullptr;
}
// Reverses HandleOfScreen: handle 2 gives index 1. A null handle becomes -1 and fails the range
// check, as does a number past the end of the list.
QScreen* ScreenOf(HMONITOR m) {
  platform::internal::EnsureApplication();
  const auto screens = QGuiApplication::screens();
  auto i = reinterpret_cast<std::intptr_t>(m) - 1;
  return i >= 0 && i < screens.size() ? screens[i] : nullptr;
}

}  // namespace

// Screen and work area sizes are read from Qt at each call; the sizes of window parts are fixed
// numbers. An unknown index gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return platform::ScreenRect().Width();
    case SM_CYSCREEN: return platform::ScreenRect().Height();
    case SM_CXFULLSCREEN: return platform::WorkAreaRect().Width();
    // With a work area 1040 high this gives 1018; the 22 equals the SM_CYCAPTION answer and must
    // change with it.
    case SM_CYFULLSCREEN: return platform::WorkAreaRect().Height() - 22;
    case SM_CXMAXIMIZED: return platform::WorkAreaRect().Width() + 8;
    case SM_CYMAXIMIZED: return platform::WorkAreaRect().Height() + 8;
    case SM_CXVIRTUALSCREEN: return platform::ScreenRect().Width();
    case SM_CYVIRTUALSCREEN: return platform::ScreenRect().Height();
    case SM_CMONITORS: {
      platform::internal::EnsureApplication();
      return static_cast<int>(QGuiApplication::screens().size());
    }
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 22;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CYSMCAPTION: return 18;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 19;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    default: return 0;
  }
}

// The second and fourth parameters are ignored. Queries return false on a null pvParam, and
// unknown actions return false too.
bool SystemParametersInfo(UINT action, UINT, void* pvParam, UINT) {
  switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
      if (!pvParam) return false;
      auto* m = static_cast<NONCLIENTMETRICS*>(pvParam);
      NONCLIENTMETRICS n;
      n.iBorderWidth = 1;
      n.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
      n.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
      n.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
      n.iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
      n.iSmCaptionWidth = GetSystemMetrics(SM_CYSMCAPTION);
      n.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
      n.iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
      n.iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
      LOGFONT ui{};
      // A negative height asks for the character height, not the cell height.
      ui.lfHeight = -12;
      ui.lfWeight = FW_NORMAL;
      const char16_t face[] = u"Segoe UI";
      // The array's size includes the terminating zero, so nine units are copied for eight
      // letters.
      std::copy(face, face + sizeof(face) / sizeof(face[0]), ui.lfFaceName);
      n.lfCaptionFont = n.lfSmCaptionFont = n.lfMenuFont = n.lfStatusFont = n.lfMessageFont = ui;
      *m = n;
      return true;
    }
    case SPI_GETWORKAREA:
      if (!pvParam) return false;
      *static_cast<RECT*>(pvParam) = platform::WorkAreaRect();
      return true;
    case SPI_GETMENUANIMATION:
      if (!pvParam) return false;
      *static_cast<BOOL*>(pvParam) = gMenuAnimation ? 1 : 0;
      return true;
    case SPI_SETMENUANIMATION:
      // The setting is the pointer itself, never dereferenced: null switches animation off, any
      // other value on.
      gMenuAnimation = pvParam != nullptr;
      return true;
    default:
      return false;
  }
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  platform::internal::EnsureApplication();
  if (QScreen* s = QGuiApplication::screenAt(QPoint(pt.x, pt.y))) return HandleOfScreen(s);
  return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOfScreen(Primary());
}
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  if (!rect) return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOfScreen(Primary());
  // The centre decides for a rectangle across two screens: left 1800 and right 2200 give x 2000,
  // which is past a first screen 1920 wide.
  return MonitorFromPoint(Point((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2), flags);
}
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  RECT r;
  // Without a rectangle the fallback is chosen here, before r is read.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOfScreen(Primary());
  return MonitorFromRect(&r, flags);
}
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
  // ScreenOf also makes sure the application exists for the primaryScreen() call below. On failure
  // info is left untouched.
  QScreen* s = ScreenOf(monitor);
  if (!s || !info) return false;
  info->rcMonitor = ToRect(s->geometry());
  info->rcWork = ToRect(s->availableGeometry());
  info->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
  return true;
}

namespace platform {
RECT ScreenRect() {
  QScreen* s = Primary();
  // With no screen connected, callers still get a usable size; WorkAreaRect falls back to the same
  // one.
  return s ? ToRect(s->geometry()) : Rect(0, 0, 1024, 768);
}
RECT WorkAreaRect() {
  QScreen* s = Primary();
  return s ? ToRect(s->availableGeometry()) : Rect(0, 0, 1024, 768);
}
}  // namespace platform
