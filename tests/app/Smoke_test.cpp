// Starts the built program on a virtual X server, looks at its main window
// on a screenshot and closes it the way a window manager's close box does.
#include <gtest/gtest.h>

#include "support/VirtualX.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

using kestrane_test::Child;

Window FindWindowNamed(Display* d, Window w, const char* name) {
  char* wmName = nullptr;
  XWindowAttributes a;
  if (XFetchName(d, w, &wmName) && wmName) {
    bool match = std::strncmp(wmName, name, std::strlen(name)) == 0;
    XFree(wmName);
    if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = FindWindowNamed(d, children[i], name);
  if (children) XFree(children);
  return found;
}

TEST(Smoke, TheProgramOpensItsEmptyFrameAndClosesCleanly) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no virtual X server";
  Child server;
  int display = kestrane_test::StartVirtualX(server, "1024x768x24");
  ASSERT_GE(display, 0) << "the virtual X server did not start";
  std::string name = ":" + std::to_string(display);

  Child program;
  program.pid = ::fork();
  if (program.pid == 0) {
    ::setenv("DISPLAY", name.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(KESTRANE_PROGRAM_DIR "/kestrane", "kestrane", static_cast<char*>(nullptr));
    ::_exit(127);
  }

  Display* d = XOpenDisplay(name.c_str());
  ASSERT_NE(d, nullptr);
  Window frame = 0;
  auto end = Clock::now() + std::chrono::seconds(30);
  while (!frame && Clock::now() < end) {
    frame = FindWindowNamed(d, DefaultRootWindow(d), "Kestrane");
    if (!frame) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(frame, 0u) << "no window titled Kestrane appeared";

  // The screenshot: the middle of the frame shows the MDI client's
  // workspace colour (the system's application workspace grey).
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, frame, &a));
  EXPECT_GT(a.width, 200);
  EXPECT_GT(a.height, 200);
  int cx = 0, cy = 0;
  Window unused;
  XTranslateCoordinates(d, frame, DefaultRootWindow(d), a.width / 2, a.height / 2, &cx, &cy, &unused);
  unsigned long pixel = 0;
  end = Clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XImage* shot = XGetImage(d, DefaultRootWindow(d), 0, 0, 1024, 768, AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    pixel = XGetPixel(shot, cx, cy) & 0xFFFFFF;
    XDestroyImage(shot);
  } while (pixel != 0x808080 && Clock::now() < end);
  EXPECT_EQ(pixel, 0x808080u) << "the frame's client area shows the MDI workspace";

  // Close it as a window manager would; the program ends with status 0.
  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = frame;
  ev.xclient.message_type = protocols;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(deleteWindow);
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, frame, False, NoEventMask, &ev);
  XFlush(d);
  EXPECT_EQ(program.Wait(20), 0) << "the program did not end cleanly";
  XCloseDisplay(d);
}

}  // namespace
