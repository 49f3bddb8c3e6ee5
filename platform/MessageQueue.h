#pragma once
// The message queue of the user-interface thread, for loops written the way
// the original platform's loops are written:
//
//   MSG msg;
//   while (GetMessage(&msg, nullptr, 0, 0)) {
//     TranslateMessage(&msg);
//     DispatchMessage(&msg);
//   }
//
// Posted messages, mouse and key input and timer ticks wait in the queue
// while such a loop runs (between its calls too, as long as one of its calls
// is handling window-system events); WM_PAINT is never queued, it is sent
// while the window system repaints. When no loop reads the queue the
// messages take the direct road (see Window.h).
#include "platform/Window.h"

constexpr UINT PM_NOYIELD = 0x0002;

// Takes (PM_REMOVE) or looks at (PM_NOREMOVE) the first waiting message for
// `hwnd` (nullptr: any window and thread messages; (HWND)-1: only thread
// messages) whose number lies in [filterMin, filterMax] (both 0: any).
// WM_QUIT passes every filter. A message taken passes the WH_MOUSE /
// WH_KEYBOARD hooks (which may drop it) and the WH_GETMESSAGE hooks.
// Handles the pending window-system events first, unless PM_NOYIELD asks to
// take only what already waits (a loop that empties the queue without
// picking up what its own handlers post); false when nothing waits.
bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Waits until a message is taken; false when it is WM_QUIT.
bool GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// For a key press taken from the queue: the characters it types wait next
// in the queue as WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN). False when it
// types none.
bool TranslateMessage(const MSG* msg);
// Hands the message to its window procedure (a WM_TIMER with a timer
// procedure to that procedure) and returns the answer.
LRESULT DispatchMessage(const MSG* msg);
// Returns when a message waits (at once when one does).
bool WaitMessage();
