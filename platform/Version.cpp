/*
 * Reports the build's version numbers, and finds the running executable through /proc/self/exe.
 */
#include "platform/Version.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform {

FileVersion ProgramVersion() {
  return {KESTRANE_VERSION_MAJOR, KESTRANE_VERSION_MINOR, KESTRANE_VERSION_PATCH, KESTRANE_VERSION_TWEAK};
}

std::string ExecutablePath() {
  char buf[PATH_MAX + 1];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

FileVersion FileVersionOf(const std::string& path) {
  struct stat a {}, b {};
  if (path.empty() || stat(path.c_str(), &a) != 0 || stat("/proc/self/exe", &b) != 0) return {};
  // Device and inode together identify a file, however its path is spelled.
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return ProgramVersion();
  return {};
}

}  // namespace platform
