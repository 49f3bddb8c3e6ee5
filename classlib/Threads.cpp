// Threads of the class library.
#include "classlib/Threads.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Runs each thread object's Execute on its own std::thread and carries calls from such threads
// over to the main thread. Synchronize queues a request and blocks; CheckSynchronize, reached from
// a posted Qt event or from WaitFor, runs it and wakes the caller. The request queue is shared by
// all threads under one mutex, while each object's end is signalled through its own Impl. The main
// thread is the one that ran this static initialisation.
const std::thread::id gMainThread = std::this_thread::get_id();

// A Synchronize call waiting for the main thread.
struct SyncRequest {
  TThreadMethod method;
  std::exception_ptr error;
  // Guarded by SyncMutex and set after error, so a waiter that sees it true can read error.
  bool done = false;
};

std::mutex& SyncMutex() {
  static auto* m = new std::mutex;  // outlives every exit step
  return *m;
}
std::condition_variable& SyncDone() {
  static auto* c = new std::condition_variable;
  return *c;
}
std::deque<SyncRequest*>& SyncQueue() {
  static auto* q = new std::deque<SyncRequest*>;
  return *q;
}
// Signalled whenever a request is queued, for a main thread in WaitFor.
std::condition_variable& SyncQueued() {
  static auto* c = new std::condition_variable;
  return *c;
}

void WakeMainThread() {
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { TThread::CheckSynchronize(); }, Qt::QueuedConnection);
}

}  // namespace

struct TThread::Impl {
  std::thread thread;
  std::atomic<bool> terminated{false};
  std::atomic<bool> finished{false};
  bool started = false;
  std::mutex mutex;
  std::condition_variable finishedSignal;
};

TThread::TThread(bool CreateSuspended) : FImpl(std::make_unique<Impl>()), FSuspended(CreateSuspended) {}

TThread::~TThread() {
  // Destroying a std::thread that is still joinable ends the program, so it is joined, or detached
  // when the object dies on its own thread, which cannot join itself.
  if (FImpl->thread.joinable()) {
    if (FImpl->thread.get_id() == std::this_thread::get_id()) FImpl->thread.detach();
    else FImpl->thread.join();
  }
}

void TThread::AfterConstruction() {
  TObject::AfterConstruction();
  if (!FSuspended) {
    FSuspended = true;
    Start();
  }
}

// The wait belongs here: in ~TThread the derived members that Execute may use are already gone.
void TThread::BeforeDestruction() {
  // A running thread is stopped and waited for before it goes.
  if (FImpl->started && !Finished() && FImpl->thread.get_id() != std::this_thread::get_id()) {
    Terminate();
    WaitFor();
  }
  TObject::BeforeDestruction();
}

void TThread::Start() {
  if (FImpl->started) {
    if (!FSuspended) throw EThread(u"Cannot call Start on a running or suspended thread");
    return;
  }
  FSuspended = false;
  FImpl->started = true;
  FImpl->thread = std::thread([this] { Run(); });
}

void TThread::Run() {
  try {
    Execute();
  } catch (Exception& e) {
    FFatalException = e.Message();
  } catch (std::exception& e) {
    FFatalException = FromUtf8(e.what());
  } catch (...) {
    FFatalException = u"Unknown exception";
  }
  // Read before OnTerminate runs, so a change made by that handler no longer counts.
  bool freeIt = FFreeOnTerminate;
  // Synchronize rethrows what the handler threw, and an exception leaving a thread's function
  // would end the program.
  try {
    DoTerminate();
  } catch (...) {
  }
  {
    // Taking the mutex keeps the change from falling between a waiter's test and its sleep, where
    // the notification would be lost.
    std::lock_guard<std::mutex> lock(FImpl->mutex);
    FImpl->finished = true;
  }
  FImpl->finishedSignal.notify_all();
  SyncQueued().notify_all();
  if (freeIt) {
    // The object goes on the main thread, once this thread has ended.
    TThread* self = this;
    if (auto* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [self] { FreeObject(self); }, Qt::QueuedConnection);
  }
}

void TThread::DoTerminate() {
  if (!OnTerminate) return;
  Synchronize([this] {
    // The copy keeps the callable alive if the handler assigns OnTerminate anew.
    TNotifyEvent handler = OnTerminate;
    handler(this);
  });
}

void TThread::Terminate() { FImpl->terminated = true; }
bool TThread::Terminated() const { return FImpl->terminated; }
bool TThread::Finished() const { return FImpl->finished; }

Cardinal TThread::WaitFor() {
  if (FImpl->started && FImpl->thread.get_id() == std::this_thread::get_id())
    throw EThread(u"Thread cannot wait for itself");
  // A thread never started has no end to wait for. The cast wraps negative values: -1 comes back
  // as 4294967295.
  if (!FImpl->started) return static_cast<Cardinal>(FReturnValue);
  if (IsMainThread()) {
    // Keep serving Synchronize calls while waiting.
    while (!Finished()) {
      CheckSynchronize();
      std::unique_lock<std::mutex> lock(SyncMutex());
      // finished changes under another mutex, so its signal can slip past this wait; the 10 ms
      // limit bounds the delay.
      SyncQueued().wait_for(lock, std::chrono::milliseconds(10),
                            [this] { return Finished() || !SyncQueue().empty(); });
    }
    CheckSynchronize();
  } else {
    std::unique_lock<std::mutex> lock(FImpl->mutex);
    FImpl->finishedSignal.wait(lock, [this] { return FImpl->finished.load(); });
  }
  if (FImpl->thread.joinable()) FImpl->thread.join();
  return static_cast<Cardinal>(FReturnValue);
}

bool TThread::IsMainThread() { return std::this_thread::get_id() == gMainThread; }

void TThread::Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }

void TThread::Synchronize(TThread*, const TThreadMethod& Method) {
  if (!Method) return;
  if (IsMainThread()) {
    Method();
    return;
  }
  // Lives on this stack while the queue holds its address, so the function must not return before
  // done is set.
  SyncRequest request;
  request.method = Method;
  {
    std::lock_guard<std::mutex> lock(SyncMutex());
    SyncQueue().push_back(&request);
  }
  // Two wake-ups: this one reaches a main thread blocked in WaitFor, the posted event one in its
  // event loop. A surplus event finds the queue empty.
  SyncQueued().notify_all();
  WakeMainThread();
  std::unique_lock<std::mutex> lock(SyncMutex());
  SyncDone().wait(lock, [&request] { return request.done; });
  if (request.error) std::rethrow_exception(request.error);
}

bool TThread::CheckSynchronize() {
  if (!IsMainThread()) return false;
  bool ran = false;
  for (;;) {
    SyncRequest* request = nullptr;
    {
      // Held only to take the request, so the method runs unlocked and other threads can queue
      // meanwhile.
      std::lock_guard<std::mutex> lock(SyncMutex());
      if (SyncQueue().empty()) break;
      request = SyncQueue().front();
      SyncQueue().pop_front();
    }
    try {
      request->method();
    } catch (...) {
      request->error = std::current_exception();
    }
    {
      // Once done is set and the lock released, the caller may return and destroy the request; it
      // must not be touched after this block.
      std::lock_guard<std::mutex> lock(SyncMutex());
      request->done = true;
    }
    SyncDone().notify_all();
    ran = true;
  }
  return ran;
}
