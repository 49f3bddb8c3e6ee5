// The window manager's view of a window's functions, where the window system
// is X: the hints every window manager reads (_MOTIF_WM_HINTS).
#include "platform/internal/FrameHints.h"

#include <xcb/xcb.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The layout of the hints: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kFunctionsGiven = 1, kDecorationsGiven = 2;
constexpr std::uint32_t kFunctionAll = 1, kFunctionResize = 2, kFunctionMove = 4, kFunctionMinimise = 8,
                        kFunctionMaximise = 16, kFunctionClose = 32;
constexpr std::uint32_t kDecorationAll = 1, kDecorationResizeHandle = 4, kDecorationMaximise = 64;

xcb_atom_t HintsAtom(xcb_connection_t* c) {
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom != XCB_ATOM_NONE) return atom;
  constexpr const char* kName = "_MOTIF_WM_HINTS";
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kName)), kName), nullptr),
      &std::free);
  if (reply) atom = reply->atom;
  return atom;
}

}  // namespace

void platform::internal::OfferNoResizing(QWidget* window) {
  // The widget's own id is not renewed when new flags give it a new native
  // window: the window handle's is.
  QWindow* handle = window && window->isWindow() ? window->windowHandle() : nullptr;
  if (!handle || !handle->handle()) return;
  auto* x = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x ? x->connection() : nullptr;
  if (!c) return;
  const xcb_atom_t atom = HintsAtom(c);
  if (atom == XCB_ATOM_NONE) return;
  const auto id = static_cast<xcb_window_t>(handle->winId());

  std::array<std::uint32_t, 5> hints{};
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom, atom, 0, 5), nullptr), &std::free);
  if (reply && reply->format == 32) {
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), sizeof(std::uint32_t) * std::min<int>(n, 5));
  }
  std::uint32_t& flags = hints[0];
  std::uint32_t& functions = hints[1];
  std::uint32_t& decorations = hints[2];
  if (!(flags & kFunctionsGiven)) {
    flags |= kFunctionsGiven;
    functions = kFunctionMove | kFunctionMinimise | kFunctionClose;
  } else if (functions & kFunctionAll) {
    functions |= kFunctionResize | kFunctionMaximise;  // all but the ones named
  } else {
    functions &= ~(kFunctionResize | kFunctionMaximise);
  }
  if (flags & kDecorationsGiven) {
    if (decorations & kDecorationAll) decorations |= kDecorationResizeHandle | kDecorationMaximise;
    else decorations &= ~(kDecorationResizeHandle | kDecorationMaximise);
  }
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 20 &&
      std::memcmp(xcb_get_property_value(reply.get()), hints.data(), 20) == 0)
    return;  // as it was: the window manager need not read it again
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, static_cast<std::uint32_t>(hints.size()),
                      hints.data());
  xcb_flush(c);
}
