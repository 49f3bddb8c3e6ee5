// The entry of one fuzz binary: the check of the target named at build time.
// A broken promise or an exception no reader should let out aborts with a
// line saying which, so the fuzzer keeps the input as a finding.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fuzz/FuzzTargets.h"
#include "support/TestEnvironment.h"

namespace {

[[noreturn]] void Finding(const char* kind, const char* what) {
  std::fprintf(stderr, "%s: %s\n", kind, what);
  std::abort();
}

}  // namespace

// The test processes' settings: windows off screen (readers that decode
// pictures start the platform's application object), a fixed locale, the
// project's fonts and a registry file of this process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kestrane_test::PrepareEnvironment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::TTarget* target = fuzz::FindTarget(KESTRANE_FUZZ_TARGET);
  if (!target) Finding("no fuzz target named", KESTRANE_FUZZ_TARGET);
  try {
    target->check(data, size);
  } catch (const fuzz::BrokenPromise& e) {
    Finding("broken promise", e.what());
  } catch (const std::exception& e) {
    Finding("an exception escaped", e.what());
  }
  return 0;
}
