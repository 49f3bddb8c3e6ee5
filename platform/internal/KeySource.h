#pragma once
// The window the window system sent a key to. Qt hands a key to the window
// it last heard had the keyboard; when it missed the window manager moving
// the keyboard on (a modal window closing while the machine is busy), that
// is a window already hidden, and the key would be lost. Included only by
// .cpp files that use Qt themselves.
class QWidget;

namespace platform::internal {

// Starts noting, for each key the window system sends, the window it sent
// it to. Does nothing where the window system is not X.
void NoteKeySources();

// The top-level window the key being delivered now was sent to, when it is
// one of the program's and shown; else null.
QWidget* KeySourceWindow();

}  // namespace platform::internal
