#pragma once
// Seams between the window layer and the menus (platform/ .cpp files only).
#include "platform/Window.h"

namespace platform::internal {

// WM_SYSCOMMAND SC_KEYMENU reaching the default procedure: enters the menu
// bar of the window's top-level window (key 0: Alt or F10 alone; otherwise
// the bar item with that access key). False when the window has no bar.
bool EnterMenuBarByKey(HWND hwnd, char16_t key);
// The window goes away: its bar and system menu go with it.
void ForgetWindowMenus(HWND hwnd);

}  // namespace platform::internal
