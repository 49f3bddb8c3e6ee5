#pragma once
// Seams between the window layer (which turns window-system events into
// retrieved messages) and the message queue that PeekMessage, GetMessage and
// the menu loop read. Included only by platform/ .cpp files.
#include <exception>
#include <functional>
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
// Returns the first exception a handler let out: the press is still
// delivered, and the caller sends it on afterwards (RethrowAtEnd).
[[nodiscard]] std::exception_ptr DeliverWaiting();
// Before `hwnd` hears that it loses the focus or the activation: the input
// for it, or for a window within it, that came in before still waits in the
// queue, and is delivered first, with everything queued ahead of it (a
// field applies what was typed into it when it loses the focus), also when
// the loop that left it there is over and its drain is still to come.
// Every message of that batch is delivered though a handler throws; the
// first exception is returned, for the caller to send on once the change
// itself is told (RethrowAtEnd).
[[nodiscard]] std::exception_ptr DeliverInputBefore(HWND hwnd);

// Sends on, as the scope ends, an exception held back while the rest of a
// batch and the change it went ahead of were delivered; an exception that
// leaves the scope by itself wins.
class RethrowAtEnd {
public:
  explicit RethrowAtEnd(std::exception_ptr held) : held_(std::move(held)) {}
  ~RethrowAtEnd() noexcept(false);
  RethrowAtEnd(const RethrowAtEnd&) = delete;
  RethrowAtEnd& operator=(const RethrowAtEnd&) = delete;

private:
  std::exception_ptr held_;
  int unwinding_ = std::uncaught_exceptions();
};

// A loop that handles the input itself instead of dispatching it to its
// window (the menu loop takes the keys and clicks of every window): the
// input that a focus or activation change sends ahead goes to it, as it
// would have gone had the loop read it before the change.
struct QueueReader {
  enum class Road {
    take,    // the loop reads the queue: it takes the input now
    wait,    // the loop is being set up: the input waits, it reads it first
    direct,  // the loop is over: the direct road
  };
  std::function<Road()> road;
  std::function<void(MSG&)> take;  // a message as the loop handles it
};
// Makes `reader` the loop reading the queue for its lifetime.
class ReaderScope {
public:
  explicit ReaderScope(const QueueReader& reader);
  ~ReaderScope();
  ReaderScope(const ReaderScope&) = delete;
  ReaderScope& operator=(const ReaderScope&) = delete;

private:
  const QueueReader* saved_;
};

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
