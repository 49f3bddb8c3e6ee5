// Which window the window system sent the last key to, where it is X.
#include "platform/internal/KeySource.h"

#include <xcb/xcb.h>

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

namespace {

// Event window of the last key press or release; it may no longer exist, so KeySourceWindow looks
// it up afresh.
xcb_window_t gKeySource = XCB_WINDOW_NONE;

class KeySourceFilter : public QAbstractNativeEventFilter {
public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by a client, so it is masked off.
    const std::uint8_t kind = event->response_type & 0x7f;
    // Press and release share the layout.
    if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)
      gKeySource = reinterpret_cast<const xcb_key_press_event_t*>(event)->event;
    return false;
  }
};

}  // namespace

namespace platform::internal {

void NoteKeySources() {
  static KeySourceFilter* filter = nullptr;
  // Before the application exists nothing is installed and filter stays null, so a later call can
  // still install it.
  if (filter || !QCoreApplication::instance()) return;
  filter = new KeySourceFilter;
  QCoreApplication::instance()->installNativeEventFilter(filter);
}

QWidget* KeySourceWindow() {
  if (gKeySource == XCB_WINDOW_NONE) return nullptr;
  // Null for an id that is no widget of this process.
  QWidget* w = QWidget::find(static_cast<WId>(gKeySource));
  if (!w) return nullptr;
  w = w->window();
  return w && w->isVisible() ? w : nullptr;
}

}  // namespace platform::internal
