#pragma once
// What every test process starts with: windows off screen, a fixed locale.
// Kept here so that a test that needs a different main can call it too.
#include <cstdlib>
#include <functional>
#include <string>

#include <unistd.h>

namespace kestrane_test {

inline void PrepareEnvironment() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TZ", "UTC", 0);
  // Tests never touch the user's own registry file: each process gets one of
  // its own under the temporary folder.
  {
    const char* tmp = std::getenv("TMPDIR");
    std::string reg = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrane-test-registry-" +
                      std::to_string(static_cast<long>(getpid())) + ".ini";
    setenv("KESTRANE_REGISTRY_FILE", reg.c_str(), 0);
  }
#ifdef KESTRANE_FIXTURES
  // Text extents depend on the fonts: every test sees the same few.
  setenv("FONTCONFIG_FILE", KESTRANE_FIXTURES "/fonts/fonts.conf", 1);
#endif
}

// A fresh folder under the system's temporary folder, removed by the caller.
std::string MakeTempDir(const char* prefix = "kestrane-test");

// The user and group of nobody, whom a root test process becomes to try a
// case as an unprivileged user.
constexpr unsigned kNobody = 65534;

// Runs `body` in a child process that has given up root's rights for
// nobody's (no supplementary groups) and returns what the body returned.
// The child shares nothing with the test but the files: the body reports
// through its result (0 for success). -1 when the process is not root or
// the rights could not be given up: the caller then skips that case, saying
// so. The folders the body works in must be open to nobody.
int RunAsNobody(const std::function<int()>& body);

}  // namespace kestrane_test
