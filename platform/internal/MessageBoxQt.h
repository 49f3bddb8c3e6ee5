#pragma once
// The message box's own layout, apart so that it can be checked without a
// user to answer the box. Included only by .cpp files that use Qt.
class QMessageBox;

namespace platform::internal {

// Widens the box, texts and buttons set, so that the window manager's frame
// has room for the whole caption beside its icon and buttons.
void LeaveRoomForTheCaption(QMessageBox& box);

}  // namespace platform::internal
