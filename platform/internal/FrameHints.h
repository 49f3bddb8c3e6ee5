#pragma once
// What a top-level window asks of the window manager beyond what Qt's window
// flags say. Included only by .cpp files that use Qt themselves.
class QWidget;

namespace platform::internal {

// A window with a fixed border: the window manager offers neither resizing
// nor maximising it. Rewrites the functions and decorations the window
// announces (Qt always announces resizing); call it again after each change
// of the window's flags, which rewrites them. Does nothing before the
// window exists on the window system or where that is not X.
void OfferNoResizing(QWidget* window);

}  // namespace platform::internal
