#pragma once
// Test support for windows off screen: pumping messages, mouse and key input
// delivered the way the window system delivers it, and reading pixels of
// what a window shows. Tests that use it link Qt6::Widgets.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/Window.h"
#include "platform/internal/WindowQt.h"

namespace kestrane_test {

// Handles everything pending (posted messages, paints, deferred frees).
inline void Pump() {
  platform::InitializeApplication();
  for (int i = 0; i < 3; ++i) platform::ProcessMessages(false);
}

// The bound of a wait that ends on its event: generous, as it costs nothing
// when the event comes, and a loaded machine can hold a timer back by
// seconds.
inline constexpr int kEventWaitMs = 60000;

// Keeps the loop running for `ms` milliseconds, or until `done` answers true.
inline bool PumpFor(int ms, const std::function<bool()>& done = nullptr) {
  platform::InitializeApplication();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (done && done()) return true;
  }
  return done ? done() : true;
}

inline QWidget* W(HWND h) { return platform::internal::WidgetOf(h); }

inline Qt::MouseButtons gHeld;

// Mouse input at client point (x, y) of `hwnd`'s widget; the window system
// hands it to that widget (no automatic routing between widgets here).
inline void MouseEvent(HWND hwnd, QEvent::Type type, int x, int y, Qt::MouseButton button,
                       Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = W(hwnd);
  if (!w) return;
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) gHeld |= button;
  if (type == QEvent::MouseButtonRelease) gHeld &= ~Qt::MouseButtons(button);
  QPointF local(x, y);
  QPointF global = w->mapToGlobal(QPoint(x, y));
  QMouseEvent e(type, local, global, button, gHeld, mods);
  QApplication::sendEvent(w, &e);
}
inline void MouseMove(HWND h, int x, int y, Qt::KeyboardModifiers m = Qt::NoModifier) {
  MouseEvent(h, QEvent::MouseMove, x, y, Qt::NoButton, m);
}
inline void MouseDown(HWND h, int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
  MouseEvent(h, QEvent::MouseButtonPress, x, y, b, m);
}
inline void MouseUp(HWND h, int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
  MouseEvent(h, QEvent::MouseButtonRelease, x, y, b, m);
}
inline void Click(HWND h, int x, int y, Qt::MouseButton b = Qt::LeftButton) {
  MouseDown(h, x, y, b);
  MouseUp(h, x, y, b);
}
inline void DoubleClick(HWND h, int x, int y) {
  Click(h, x, y);
  MouseEvent(h, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
  MouseUp(h, x, y);
}
// The cursor leaves the window (for the window system's leave notice).
inline void MouseLeave(HWND h) {
  SetCursorPos(-10000, -10000);  // nowhere near any window
  if (QWidget* w = W(h)) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }
}

// Key input to the focused window (else to `hwnd`).
inline void KeyEvent(HWND hwnd, bool down, int qtKey, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
  HWND target = GetFocus() ? GetFocus() : hwnd;
  QWidget* w = W(target);
  if (!w) return;
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, m, text);
  QApplication::sendEvent(w, &e);
}
inline void KeyPress(HWND h, int qtKey, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
  KeyEvent(h, true, qtKey, text, m);
  KeyEvent(h, false, qtKey, text, m);
}

// What the window shows now (paints pending updates first).
inline QImage Grab(HWND h) {
  QWidget* w = W(h);
  if (!w) return {};
  Pump();
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
// A pixel of what the window shows as 0x00RRGGBB.
inline unsigned PixelAt(HWND h, int x, int y) { return Grab(h).pixel(x, y) & 0xFFFFFFu; }

// Records messages that reach a window procedure.
struct MessageLog {
  struct Entry {
    HWND hwnd;
    UINT msg;
    WPARAM w;
    LPARAM l;
  };
  std::vector<Entry> entries;
  void Add(HWND h, UINT m, WPARAM w, LPARAM l) { entries.push_back({h, m, w, l}); }
  // The message numbers among `wanted` in the order they came.
  std::vector<UINT> Only(const std::vector<UINT>& wanted, HWND h = nullptr) const {
    std::vector<UINT> out;
    for (auto& e : entries)
      if ((!h || e.hwnd == h) && std::find(wanted.begin(), wanted.end(), e.msg) != wanted.end()) out.push_back(e.msg);
    return out;
  }
  int Count(UINT m, HWND h = nullptr) const {
    int n = 0;
    for (auto& e : entries)
      if (e.msg == m && (!h || e.hwnd == h)) ++n;
    return n;
  }
  const Entry* Last(UINT m, HWND h = nullptr) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->msg == m && (!h || it->hwnd == h)) return &*it;
    return nullptr;
  }
  void Clear() { entries.clear(); }
};

}  // namespace kestrane_test
