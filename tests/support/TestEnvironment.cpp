/*
 * Makes temporary folders and runs a callback in a forked, unprivileged child that reports by exit
 * status.
 */
#include "support/TestEnvironment.h"

#include <grp.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

namespace kestrane_test {

std::string MakeTempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp fills in the X's within tmpl itself.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
  return tmpl;
}

int RunAsNobody(const std::function<int()>& body) {
  if (::geteuid() != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  // Groups go before the user, because setgroups and setgid still need root's rights.
  if (child == 0) {
    // 125: the rights could not be given up; nothing was tried.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0)
      ::_exit(125);
    int result = 1;
    try {
      result = body();
    } catch (...) {
      result = 2;
    }
    ::_exit(result);
  }
  int status = 0;
  // A child killed by a signal gives 3, distinct from 2 for an exception.
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 3;
  return WEXITSTATUS(status) == 125 ? -1 : WEXITSTATUS(status);
}

}  // namespace kestrane_test
