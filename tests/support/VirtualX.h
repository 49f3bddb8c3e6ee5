#pragma once
// Child processes and a virtual X server for the tests that need a real
// window system.
#include <sys/types.h>

namespace kestrane_test {

// A child process that is killed when the test leaves early.
struct Child {
  pid_t pid = -1;
  ~Child() { Kill(); }
  void Kill();
  // The exit status, or -1 when the process has not ended within `seconds`.
  int Wait(double seconds);
};

// Starts a virtual X server with one screen of the given size on a free
// display and returns the display's number (-1 when it did not start).
int StartVirtualX(Child& server, const char* screenSize = "1024x768x24");

// Runs the current test again in a child process of this test binary, on a
// new virtual X server of the given screen size, with DISPLAY set, Qt's xcb
// platform and the variable `insideEnv` set to "1" (the test's cue that it
// now runs on the server). Returns the child's exit status, -1 when it did
// not end within `seconds`, -2 when the server did not start.
int RerunCurrentTestOnVirtualX(const char* insideEnv, const char* screenSize, double seconds);

}  // namespace kestrane_test
