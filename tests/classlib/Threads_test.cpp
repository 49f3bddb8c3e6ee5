// Threads: Execute runs on a thread of its own; Terminate asks it to stop;
// WaitFor waits for it (serving its Synchronize calls meanwhile);
// Synchronize and OnTerminate run on the main thread; errors are kept.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "classlib/Threads.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

class TWorker : public TThread {
  KESTRANE_CLASS(TWorker, TThread)
public:
  // The body is given before the thread can start: a thread made running
  // starts at the end of its construction, so a body set afterwards races it.
  explicit TWorker(bool Suspended, std::function<void(TWorker*)> ABody = {})
      : TThread(Suspended), Body(std::move(ABody)) {}
  std::function<void(TWorker*)> Body;
  std::thread::id RanOn;
  using TThread::SetReturnValue;

protected:
  void Execute() override {
    RanOn = std::this_thread::get_id();
    if (Body) Body(this);
  }
};

TEST(Threads, ExecuteRunsOnItsOwnThreadAndWaitForAnswersTheResult) {
  platform::InitializeApplication();
  auto* t = CreateObject<TWorker>(true);
  t->Body = [](TWorker* w) { w->SetReturnValue(42); };
  EXPECT_TRUE(t->Suspended());
  EXPECT_EQ(t->WaitFor(), 0u) << "not started: nothing to wait for";
  t->Start();
  EXPECT_EQ(t->WaitFor(), 42u);
  EXPECT_TRUE(t->Finished());
  EXPECT_NE(t->RanOn, std::this_thread::get_id());
  EXPECT_THROW(t->Start(), EThread);
  FreeObject(t);
}

TEST(Threads, SynchronizeRunsOnTheMainThreadWhileItIsWaitedFor) {
  platform::InitializeApplication();
  std::atomic<int> onMain{0};
  std::atomic<int> terminated{0};
  auto* t = CreateObject<TWorker>(true);
  t->Body = [&](TWorker* w) {
    for (int i = 0; i < 3; ++i)
      w->Synchronize([&] {
        if (TThread::IsMainThread()) ++onMain;
      });
  };
  t->OnTerminate = [&](TObject*) {
    if (TThread::IsMainThread()) ++terminated;
  };
  t->Start();
  t->WaitFor();
  EXPECT_EQ(onMain, 3);
  EXPECT_EQ(terminated, 1);
  FreeObject(t);
}

TEST(Threads, TheLoopServesSynchronizeToo) {
  platform::InitializeApplication();
  std::atomic<bool> done{false};
  auto* t = CreateObject<TWorker>(false, [&](TWorker* w) { w->Synchronize([&] { done = TThread::IsMainThread(); }); });
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return done.load(); }));
  t->WaitFor();
  FreeObject(t);
}

TEST(Threads, TerminateStopsALoopAndFreeingARunningThreadWaitsForIt) {
  platform::InitializeApplication();
  std::atomic<int> rounds{0};
  auto* t = CreateObject<TWorker>(false, [&](TWorker* w) {
    while (!w->Terminated()) {
      ++rounds;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (rounds == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(t->Finished());
  FreeObject(t);  // terminates and waits
  int after = rounds;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(rounds, after);
}

TEST(Threads, ErrorsAreKeptAndPassedBack) {
  platform::InitializeApplication();
  // An exception Execute lets out ends the thread and is kept.
  auto* t = CreateObject<TWorker>(false, [](TWorker*) { throw EConvertError(u"'x' is not a valid integer value"); });
  t->WaitFor();
  EXPECT_EQ(t->FatalException(), u"'x' is not a valid integer value");
  FreeObject(t);
  // One raised by a synchronized method comes back to the thread.
  String caught;
  t = CreateObject<TWorker>(false, [&](TWorker* w) {
    try {
      w->Synchronize([] { throw Exception(u"from the main thread"); });
    } catch (Exception& e) {
      caught = e.Message();
    }
  });
  t->WaitFor();
  EXPECT_EQ(caught, u"from the main thread");
  FreeObject(t);
  // A thread cannot wait for itself.
  bool raised = false;
  t = CreateObject<TWorker>(false, [&](TWorker* w) {
    try {
      w->WaitFor();
    } catch (EThread&) {
      raised = true;
    }
  });
  t->WaitFor();
  EXPECT_TRUE(raised);
  FreeObject(t);
}

TEST(Threads, AThreadThatFreesItselfGoesOnTheMainThread) {
  platform::InitializeApplication();
  std::atomic<bool> destroyed{false};
  struct TSelfFreeing : TWorker {
    explicit TSelfFreeing(std::atomic<bool>& Flag) : TWorker(true), FFlag(Flag) {}
    ~TSelfFreeing() override { FFlag = TThread::IsMainThread(); }
    std::atomic<bool>& FFlag;
  };
  auto* t = CreateObject<TSelfFreeing>(destroyed);
  t->SetFreeOnTerminate(true);
  t->Start();
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return destroyed.load(); }));
}

}  // namespace
