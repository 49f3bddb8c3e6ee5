#pragma once
// Child processes, a virtual X server and real input through it for the
// tests that need a real window system.
#include <sys/types.h>

#include <functional>
#include <string>

namespace kestrane_test {

// How long a test on a virtual X server waits for what it waits for (a
// window shown, a menu closed): it ends as soon as that happens, so the
// bound is only how long a run that will never see it goes on, far above
// what a loaded machine takes (CI runs on two busy cores beside other jobs).
constexpr int kEventBoundMs = 120000;
// How long the whole run of such a test on its server may take: several of
// those waits one after another.
constexpr double kRunOnXBound = 900;

// A child process that is killed when the test leaves early.
struct Child {
  pid_t pid = -1;
  ~Child() { Kill(); }
  void Kill();
  // The exit status, or -1 when the process has not ended within `seconds`.
  int Wait(double seconds);
};

// True when an executable of the name is on the search path.
bool HaveProgram(const char* name);

// Starts a virtual X server with one screen of the given size on a free
// display of the tests' own (numbered from 1000 up, never one a desktop
// takes) and returns the display's number (-1 when it did not start).
int StartVirtualX(Child& server, const char* screenSize = "1024x768x24");

// Runs the current test again in a child process of this test binary, on a
// new virtual X server of the given screen size, with DISPLAY set, Qt's xcb
// platform and the variable `insideEnv` set to "1" (the test's cue that it
// now runs on the server). Returns the child's exit status, -1 when it did
// not end within `seconds`, -2 when the server did not start.
int RerunCurrentTestOnVirtualX(const char* insideEnv, const char* screenSize, double seconds);

// The whole of a test that runs itself on a virtual X server: in the run on
// the server (`insideEnv` set) it does `onX`; otherwise it skips without the
// server (or without xdotool, when the test sends real input), runs the
// current test again on a new server and reports how that run ended.
void TestOnVirtualX(const char* insideEnv, const std::function<void()>& onX, const char* screenSize,
                    double seconds, bool sendsInput = true);

// xdotool with the arguments, sent to the X server `display` (empty: the
// one DISPLAY names); true when it succeeded. What it prints on its
// standard output (the windows a search found) is dropped.
bool Xdo(const std::string& args, const std::string& display = {});
// A real click of the left button at a point of the screen.
bool RealClick(int x, int y, const std::string& display = {});

}  // namespace kestrane_test
