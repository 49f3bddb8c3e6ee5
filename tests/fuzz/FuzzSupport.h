#pragma once
// What every fuzz target shares: the input is written to a file in a private
// folder (the readers take file names), and a broken promise aborts, which
// the fuzzer reports as a finding with the input that broke it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "classlib/SysUtils.h"
#include "support/TestEnvironment.h"

// The test processes' settings: windows off screen (readers that decode
// pictures start the platform's application object), a fixed locale, the
// project's fonts and a registry file of this process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kestrane_test::PrepareEnvironment();
  return 0;
}

namespace fuzz {

// A folder of this process, made once.
inline const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/kestrane-fuzz-XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return folder;
}

// Writes the input to `name` in the folder and gives its path.
inline String Put(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return FromUtf8(path);
}

inline String Path(const char* name) { return FromUtf8(Folder() + "/" + name); }

// A promise of the reader that did not hold.
[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Broken(what);
}

}  // namespace fuzz
