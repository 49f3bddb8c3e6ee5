#pragma once

#include <time.h>

#include <chrono>

namespace kestrane_test {

// The address checks of the sanitizer preset make the same work several
// times slower; the bounds the tests set are written for the plain build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kInstrumentedSlowdown = 4.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr double kInstrumentedSlowdown = 4.0;
#else
inline constexpr double kInstrumentedSlowdown = 1.0;
#endif
#else
inline constexpr double kInstrumentedSlowdown = 1.0;
#endif

// Measures the processor time the calling thread has spent, so a bound on how
// long a reader or a generator may work holds on a busy machine too: other
// processes stretch the wall clock, not the work done here. Both figures are
// the time the plain build would have taken for it.
class WorkTimer {
 public:
  WorkTimer() : start(Now()) {}
  std::chrono::nanoseconds Elapsed() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double, std::nano>(Now() - start) / kInstrumentedSlowdown);
  }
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
