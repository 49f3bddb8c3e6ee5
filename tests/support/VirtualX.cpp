#include "support/VirtualX.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace kestrane_test {

void Child::Kill() {
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
}

int Child::Wait(double seconds) {
  using Clock = std::chrono::steady_clock;
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

bool HaveProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= dirs.size()) {
    size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    const std::string dir = to > from ? dirs.substr(from, to - from) : ".";
    if (::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

namespace {

// The displays test servers take: far above those a desktop or another tool
// starts (:0, :1, ...), so that a program that talks to "the" display never
// reaches a test's server. Each process starts at a place of its own in the
// range, so copies of the tests side by side rarely try the same number; a
// number taken (another server holds its lock) makes the server refuse it
// at once, and the next one is tried.
constexpr int kFirstTestDisplay = 1000, kTestDisplays = 4000, kDisplayTries = 200;

// Starts the server on the display; its number once it listens, -1 when it
// did not start there (the display is taken, or the server failed).
int StartVirtualXOn(Child& server, int display, const char* screenSize) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  server.pid = ::fork();
  if (server.pid == 0) {
    ::close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const std::string name = ":" + std::to_string(display);
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 2);
    // -noreset: by default the server starts over whenever its last client
    // leaves, and a client that connects meanwhile (a window manager just
    // started, while a probe that asked whether it runs yet has left) loses
    // its connection and ends. -r: no key repeats. The tests' keys are
    // pressed and let go by another process (xdotool), which a busy machine
    // can hold back between the two for longer than the repeat delay (0.66
    // s): the server would then type the key again and again, a path typed
    // into a dialog would name another file.
    ::execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-noreset", "-r", "-screen", "0", screenSize,
             "-nolisten", "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty() || std::atoi(number.c_str()) != display) {
    server.Kill();
    return -1;
  }
  return display;
}

}  // namespace

int StartVirtualX(Child& server, const char* screenSize) {
  const int start = static_cast<int>(::getpid() % kTestDisplays);
  for (int i = 0; i < kDisplayTries; ++i) {
    const int display = kFirstTestDisplay + (start + i) % kTestDisplays;
    if (StartVirtualXOn(server, display, screenSize) == display) return display;
  }
  return -1;
}

int RerunCurrentTestOnVirtualX(const char* insideEnv, const char* screenSize, double seconds) {
  Child server;
  const int display = StartVirtualX(server, screenSize);
  if (display < 0) return -2;
  const std::string name = ":" + std::to_string(display);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  Child run;
  run.pid = ::fork();
  if (run.pid == 0) {
    ::setenv("DISPLAY", name.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv(insideEnv, "1", 1);
    ::execl("/proc/self/exe", "test", filter.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return run.Wait(seconds);
}

void TestOnVirtualX(const char* insideEnv, const std::function<void()>& onX, const char* screenSize,
                    double seconds, bool sendsInput) {
  if (std::getenv(insideEnv)) {
    onX();
    return;
  }
  if (!HaveProgram("Xvfb")) GTEST_SKIP() << "no virtual X server";
  if (sendsInput && !HaveProgram("xdotool")) GTEST_SKIP() << "no xdotool";
  const int status = RerunCurrentTestOnVirtualX(insideEnv, screenSize, seconds);
  ASSERT_NE(status, -2) << "the virtual X server did not start";
  EXPECT_EQ(status, 0) << "the run on the virtual X server failed (its report is above)";
}

bool Xdo(const std::string& args, const std::string& display) {
  const std::string cmd = (display.empty() ? "" : "DISPLAY=" + display + " ") + "xdotool " + args + " >/dev/null";
  return std::system(cmd.c_str()) == 0;
}

bool RealClick(int x, int y, const std::string& display) {
  return Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1", display);
}

}  // namespace kestrane_test
