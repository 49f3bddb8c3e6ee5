#pragma once
// Seams between the window layer (which turns window-system events into
// retrieved messages) and the message queue that PeekMessage, GetMessage and
// the menu loop read. Included only by platform/ .cpp files.
#include <string>

#include "platform/Window.h"

namespace platform::internal {

// True while a loop built on the queue runs: retrieved messages then wait in
// the queue instead of going straight to their windows.
bool QueueActive();
// Puts a retrieved message into the queue when a loop reads it; false when
// the message must take the direct road. `typed` holds the characters a key
// press types (TranslateMessage turns them into WM_CHAR).
bool Enqueue(const MSG& msg, LRESULT hit, const std::u16string& typed);
// Turns queueing on for its lifetime (the menu loop holds one while it
// waits for input; PeekMessage and WaitMessage while they handle events).
struct QueueScope {
  QueueScope();
  ~QueueScope();
  QueueScope(const QueueScope&) = delete;
  QueueScope& operator=(const QueueScope&) = delete;
};

// Messages left in the queue when no loop reads it any more take the direct
// road (ProcessMessages and the end of every queue loop call it).
void DrainQueue();
// Messages left waiting when no loop reads the queue go before a mouse
// press that takes the direct road (the drain after a loop may come later
// than the next click); the keys stay as the newest event left them.
void DeliverWaiting();
// Before `hwnd` hears that it loses the focus or the activation: the input
// for it, or for a window within it, that came in before still waits in the
// queue, and is delivered first, with everything queued ahead of it (a
// field applies what was typed into it when it loses the focus). Only while
// a loop reads the queue: otherwise the change comes from the program itself.
void DeliverInputBefore(HWND hwnd);

// Forgets the ticks of a timer still waiting in the queue: a killed timer
// sends nothing more.
void RemoveQueuedTimer(HWND hwnd, UINT_PTR id);

// Defined by the window layer: the hooks a message passes when it is taken
// (false: a hook dropped it), the delivery to the window procedure or timer
// procedure, and the whole direct road (hooks, message filter, delivery).
bool RetrievalHooks(MSG& msg, LRESULT hit);
LRESULT Deliver(const MSG& msg);
void DeliverDirect(MSG msg, LRESULT hit);
// Defined by the window layer: Shift, Ctrl and Alt as the newest input
// event found them, and setting them back to a state taken so. A key or
// mouse message waiting in the queue keeps the state of its own event: when
// it is taken, GetKeyState answers as at that event, not as at a key-up
// that came in while it waited.
unsigned ModifierState();
void SetModifierState(unsigned state);

}  // namespace platform::internal
