#pragma once

#include <time.h>

#include <chrono>

namespace kestrane_test {

// Measures the processor time the calling thread has spent, so a bound on how
// long a reader or a generator may work holds on a busy machine too: other
// processes stretch the wall clock, not the work done here.
class WorkTimer {
 public:
  WorkTimer() : start(Now()) {}
  std::chrono::nanoseconds Elapsed() const { return Now() - start; }
  double Seconds() const { return std::chrono::duration<double>(Elapsed()).count(); }

 private:
  static std::chrono::nanoseconds Now() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
  }
  std::chrono::nanoseconds start;
};

}  // namespace kestrane_test
