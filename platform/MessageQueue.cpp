// The message queue: retrieved messages wait here while a loop built on
// PeekMessage or GetMessage runs; otherwise they take the direct road.
#include "platform/MessageQueue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <exception>
#include <iterator>
#include <vector>

#include "platform/internal/MessageQueue.h"
#include "platform/internal/WindowQt.h"

namespace {

struct Queued {
  MSG msg;
  LRESULT hit;
  std::u16string typed;
  bool input = false;      // a key or mouse message
  unsigned modifiers = 0;  // Shift, Ctrl and Alt at its event
};

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message & 0xFFF0) == WM_NCMOUSEMOVE;  // the frame's mouse messages
}
Queued Entry(const MSG& msg, LRESULT hit, const std::u16string& typed) {
  const bool input = IsInput(msg.message);
  return Queued{msg, hit, typed, input, input ? platform::internal::ModifierState() : 0u};
}
// The message is taken: the keys are as at its event.
void Taken(const Queued& e) {
  if (e.input) platform::internal::SetModifierState(e.modifiers);
}
std::deque<Queued>& Queue() {
  static auto* q = new std::deque<Queued>;  // outlives every exit step
  return *q;
}
int gQueueScopes = 0;
bool gDrainScheduled = false;
// The characters of the key press taken last (for TranslateMessage).
struct Typed {
  MSG msg{};
  std::u16string text;
};
Typed gLastTyped;
const platform::internal::QueueReader* gReader = nullptr;

bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
  if (m.message == WM_QUIT) return true;
  if (hwnd == reinterpret_cast<HWND>(-1)) {
    if (m.hwnd) return false;
  } else if (hwnd && m.hwnd != hwnd) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

// When a loop ends with messages still waiting, they are delivered as soon
// as nothing of ours runs a loop any more.
void ScheduleDrain() {
  if (gDrainScheduled || Queue().empty() || !QCoreApplication::instance()) return;
  gDrainScheduled = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    gDrainScheduled = false;
    platform::internal::DrainQueue();
  });
}

// A message leaving the queue without a loop that reads it: the direct road,
// with the characters a key press types right behind it.
void DeliverTaken(const Queued& e) {
  if (e.msg.hwnd && !IsWindow(e.msg.hwnd)) return;
  Taken(e);
  platform::internal::DeliverDirect(e.msg, e.hit);
  if (!e.typed.empty() && IsWindow(e.msg.hwnd))
    for (char16_t c : e.typed)
      platform::internal::DeliverDirect(MSG{e.msg.hwnd, e.msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c,
                                            e.msg.lParam, e.msg.time, e.msg.pt},
                                        HTCLIENT);
}

// A message of a batch taken from the queue: to the loop that reads the
// queue when it takes the input itself, else by the direct road. A handler
// that throws does not cost the messages after it: they are delivered all
// the same, and the first exception waits in `failed` for the caller to
// send on (one exception travels; a later one of the batch is dropped).
void DeliverOne(const Queued& e, std::exception_ptr& failed) {
  try {
    if (gReader && gReader->road() == platform::internal::QueueReader::Road::take) {
      if (e.msg.hwnd && !IsWindow(e.msg.hwnd)) return;
      MSG m = e.msg;
      Taken(e);
      if (!platform::internal::RetrievalHooks(m, e.hit)) return;
      gLastTyped = Typed{m, e.typed};
      gReader->take(m);
      return;
    }
    DeliverTaken(e);
  } catch (...) {
    if (!failed) failed = std::current_exception();
  }
}

void HandleEvents(bool wait) {
  platform::internal::EnsureApplication();
  platform::internal::QueueScope scope;
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

}  // namespace

namespace platform::internal {

bool QueueActive() { return gQueueScopes > 0; }

ReaderScope::ReaderScope(const QueueReader& reader) : saved_(gReader) { gReader = &reader; }
ReaderScope::~ReaderScope() { gReader = saved_; }

RethrowAtEnd::~RethrowAtEnd() noexcept(false) {
  if (held_ && std::uncaught_exceptions() == unwinding_) std::rethrow_exception(held_);
}

void RemoveQueuedTimer(HWND hwnd, UINT_PTR id) {
  auto& q = Queue();
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const Queued& e) {
                           return e.msg.message == WM_TIMER && e.msg.hwnd == hwnd && e.msg.wParam == id;
                         }),
          q.end());
}

bool Enqueue(const MSG& msg, LRESULT hit, const std::u16string& typed) {
  if (!QueueActive()) return false;
  auto& q = Queue();
  // A timer has at most one tick waiting; moves of the mouse merge.
  if (msg.message == WM_TIMER) {
    for (auto& e : q)
      if (e.msg.message == WM_TIMER && e.msg.hwnd == msg.hwnd && e.msg.wParam == msg.wParam) return true;
  }
  if (msg.message == WM_MOUSEMOVE && !q.empty() && q.back().msg.message == WM_MOUSEMOVE && q.back().msg.hwnd == msg.hwnd) {
    q.back() = Entry(msg, hit, typed);
    return true;
  }
  q.push_back(Entry(msg, hit, typed));
  return true;
}

QueueScope::QueueScope() { ++gQueueScopes; }
QueueScope::~QueueScope() {
  if (--gQueueScopes == 0) ScheduleDrain();
}

void DrainQueue() {
  if (QueueActive()) return;
  auto& q = Queue();
  std::exception_ptr failed;
  while (!q.empty() && !QueueActive()) {
    Queued e = q.front();
    q.pop_front();
    DeliverOne(e, failed);
  }
  if (failed) std::rethrow_exception(failed);
}

std::exception_ptr DeliverWaiting() {
  if (QueueActive() || Queue().empty()) return nullptr;
  const unsigned now = ModifierState();
  std::exception_ptr failed;
  try {
    DrainQueue();
  } catch (...) {
    failed = std::current_exception();
  }
  SetModifierState(now);
  return failed;
}

std::exception_ptr DeliverInputBefore(HWND hwnd) {
  if (gReader && gReader->road() == QueueReader::Road::wait) return nullptr;
  auto& q = Queue();
  auto concerns = [hwnd](const Queued& e) {
    return e.input && e.msg.hwnd && (e.msg.hwnd == hwnd || IsChild(hwnd, e.msg.hwnd));
  };
  auto last = std::find_if(q.rbegin(), q.rend(), concerns);
  if (last == q.rend()) return nullptr;
  // Everything up to that input leaves the queue before any of it is
  // delivered: a loop a handler runs meanwhile takes only what came later.
  const auto end = last.base();
  std::vector<Queued> earlier(std::make_move_iterator(q.begin()), std::make_move_iterator(end));
  q.erase(q.begin(), end);
  // The keys stay as the newest event left them for what still waits.
  const unsigned now = ModifierState();
  std::exception_ptr failed;
  for (const Queued& e : earlier) DeliverOne(e, failed);
  SetModifierState(now);
  return failed;
}

}  // namespace platform::internal

bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return false;
  if (!(remove & PM_NOYIELD)) HandleEvents(false);
  auto& q = Queue();
  for (std::size_t i = 0; i < q.size();) {
    if (q[i].msg.hwnd && !IsWindow(q[i].msg.hwnd)) {
      q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!Matches(q[i].msg, hwnd, filterMin, filterMax)) {
      ++i;
      continue;
    }
    Queued e = q[i];
    if (!(remove & PM_REMOVE)) {
      *msg = e.msg;
      return true;
    }
    q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
    Taken(e);
    // The hooks see the message as it is taken; one may drop it.
    if (!platform::internal::RetrievalHooks(e.msg, e.hit)) continue;
    *msg = e.msg;
    gLastTyped = Typed{e.msg, e.typed};
    return true;
  }
  return false;
}

bool GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return false;
  for (;;) {
    if (PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    WaitMessage();
  }
}

bool TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  if (gLastTyped.text.empty() || gLastTyped.msg.hwnd != msg->hwnd || gLastTyped.msg.wParam != msg->wParam ||
      gLastTyped.msg.lParam != msg->lParam)
    return false;
  UINT kind = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  auto& q = Queue();
  std::size_t at = 0;
  for (char16_t c : gLastTyped.text)
    q.insert(q.begin() + static_cast<std::ptrdiff_t>(at++),
             Queued{MSG{msg->hwnd, kind, c, msg->lParam, msg->time, msg->pt}, HTCLIENT, {}});
  gLastTyped.text.clear();
  // Nobody may read the queue any more (a caller that only translates).
  if (!platform::internal::QueueActive()) ScheduleDrain();
  return true;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  return platform::internal::Deliver(*msg);
}

bool WaitMessage() {
  if (!Queue().empty()) return true;
  HandleEvents(true);
  return true;
}
