#pragma once
// What every fuzz check shares: the input is written to a file in a private
// folder (the readers take file names), and a broken promise raises
// BrokenPromise, which the fuzzer reports as a finding with the input that
// broke it and the replay test as a failure naming the input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "classlib/SysUtils.h"

namespace fuzz {

// A promise of a reader that did not hold.
struct BrokenPromise : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A folder of this process, made once and removed when the process ends
// normally (a fuzzer that stops on a finding leaves it for a look).
inline const std::string& Folder() {
  static const struct TFolder {
    std::string path;
    TFolder() {
      char name[] = "/tmp/kestrane-fuzz-XXXXXX";
      if (!::mkdtemp(name)) throw std::runtime_error("cannot make a folder for the fuzz inputs");
      path = name;
    }
    ~TFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

// Writes the input to `name` in the folder and gives its path.
inline String Put(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write the fuzz input " + path);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write the fuzz input " + path);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return FromUtf8(path);
}

inline String Path(const char* name) { return FromUtf8(Folder() + "/" + name); }

[[noreturn]] inline void Broken(const std::string& what) { throw BrokenPromise(what); }

inline void Check(bool ok, const std::string& what) {
  if (!ok) Broken(what);
}

}  // namespace fuzz
