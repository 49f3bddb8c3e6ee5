#pragma once
// The program's own version numbers, fixed at build time. They stand in for
// the version resource that executables carry on the original platform.
#include <cstdint>
#include <string>

namespace platform {

struct FileVersion {
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
};

// The running program's version.
FileVersion ProgramVersion();
// The path of the running executable ("" when it cannot be told).
std::string ExecutablePath();
// The version of a file: the program's own for the running executable (or a
// hard link or symlink to it), zeros for every other file.
FileVersion FileVersionOf(const std::string& path);

}  // namespace platform
