/*
 * Turns Qt touch events into WM_TOUCH messages. DeliverTouchEvent makes one record per touch
 * point; SendTouchInput files the records under a new handle, sends the message and waits for its
 * result. The handle is valid only during that call, so a window procedure must copy what it needs
 * before returning.
 */
#include "platform/Touch.h"

#include <QEventPoint>
#include <QTouchEvent>
#include <QWidget>

#include <chrono>
#include <map>
#include <set>

#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/internal/WindowQt.h"

namespace platform {

namespace {

std::set<HWND>& TouchWindows() {
  static std::set<HWND> windows;
  return windows;
}

std::map<HTOUCHINPUT, std::vector<TOUCHINPUT>>& OpenInputs() {
  static std::map<HTOUCHINPUT, std::vector<TOUCHINPUT>> inputs;
  return inputs;
}

// Handles are counter values cast to pointers and must never be dereferenced. Counting up keeps a
// closed handle from matching newer records.
std::uintptr_t gNextInput = 0x7000;

}  // namespace

bool RegisterTouchWindow(HWND hwnd, DWORD) {
  if (!IsWindow(hwnd)) return false;
  TouchWindows().insert(hwnd);
  // Qt delivers touch events only to widgets with this attribute.
  if (QWidget* w = internal::WidgetOf(hwnd)) w->setAttribute(Qt::WA_AcceptTouchEvents, true);
  return true;
}

bool UnregisterTouchWindow(HWND hwnd) {
  if (!TouchWindows().erase(hwnd)) return false;
  if (QWidget* w = internal::WidgetOf(hwnd)) w->setAttribute(Qt::WA_AcceptTouchEvents, false);
  return true;
}

bool IsTouchWindow(HWND hwnd) {
  // Destroying a window does not unregister it here, so its stale entry is dropped at the next
  // question.
  if (TouchWindows().count(hwnd) && !IsWindow(hwnd)) TouchWindows().erase(hwnd);
  return TouchWindows().count(hwnd) != 0;
}

bool GetTouchInputInfo(HTOUCHINPUT input, UINT count, TOUCHINPUT* inputs, int cbSize) {
  auto it = OpenInputs().find(input);
  if (it == OpenInputs().end() || cbSize != int(sizeof(TOUCHINPUT)) || !inputs) return false;
  // With two records held, a count of 1 or 2 succeeds; 0 and 3 fail and copy nothing.
  if (count == 0 || count > it->second.size()) return false;
  for (UINT i = 0; i < count; ++i) inputs[i] = it->second[i];
  return true;
}

bool CloseTouchInputHandle(HTOUCHINPUT input) { return OpenInputs().erase(input) != 0; }

bool PhysicalToLogicalPoint(HWND hwnd, POINT* point) { return IsWindow(hwnd) && point; }

LRESULT SendTouchInput(HWND hwnd, const std::vector<TOUCHINPUT>& inputs) {
  // The count travels in the low word of wParam, hence the 0xFFFF limit.
  if (inputs.empty() || inputs.size() > 0xFFFF || !IsTouchWindow(hwnd)) return 0;
  auto handle = reinterpret_cast<HTOUCHINPUT>(gNextInput++);
  OpenInputs()[handle] = inputs;
  // Closes on return and on an exception alike; if the procedure closed the handle already, the
  // erase finds nothing.
  struct Close {
    HTOUCHINPUT h;
    ~Close() { CloseTouchInputHandle(h); }
  } close{handle};
  return SendMessage(hwnd, WM_TOUCH, MAKEWPARAM(LONG(inputs.size()), 0), reinterpret_cast<LPARAM>(handle));
}

namespace internal {

bool DeliverTouchEvent(HWND hwnd, QEvent* e) {
  switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      break;
    default:
      return false;
  }
  if (!IsTouchWindow(hwnd)) return false;
  auto* te = static_cast<QTouchEvent*>(e);
  std::vector<TOUCHINPUT> inputs;
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  for (const QEventPoint& p : te->points()) {
    TOUCHINPUT t;
    QPointF g = p.globalPosition();
    // Hundredths of a pixel: 12.5 becomes 1250.
    t.x = LONG(g.x() * 100);
    t.y = LONG(g.y() * 100);
    t.dwID = DWORD(p.id());
    switch (p.state()) {
      case QEventPoint::Pressed: t.dwFlags = TOUCHEVENTF_DOWN; break;
      case QEventPoint::Released: t.dwFlags = TOUCHEVENTF_UP; break;
      // Points that did not move are reported as moves too.
      default: t.dwFlags = TOUCHEVENTF_MOVE; break;
    }
    if (p.id() == te->points().front().id()) t.dwFlags |= TOUCHEVENTF_PRIMARY;
    QSizeF d = p.ellipseDiameters();
    if (!d.isEmpty()) {
      t.dwMask |= TOUCHINPUTMASKF_CONTACTAREA;
      t.cxContact = DWORD(d.width() * 100);
      t.cyContact = DWORD(d.height() * 100);
    }
    t.dwTime = DWORD(now.count());
    inputs.push_back(t);
  }
  SendTouchInput(hwnd, inputs);
  // Accepted whatever the procedure answered; Qt sends no updates or end after a refused
  // TouchBegin.
  e->accept();
  return true;
}

}  // namespace internal

}  // namespace platform
