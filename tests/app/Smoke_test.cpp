// Starts the built program on a virtual X server, looks at its main window
// on a screenshot and closes it the way a window manager's close box does.
#include <gtest/gtest.h>

#include "XDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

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
  if (!kestrane_test::HaveProgram("Xvfb")) GTEST_SKIP() << "no virtual X server";
  app_test::XDriver drv;
  ASSERT_NO_FATAL_FAILURE(drv.Launch());
  Display* d = drv.d;
  Window frame = 0;
  auto end = Clock::now() + std::chrono::seconds(app_test::XDriver::kBound);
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
  EXPECT_TRUE(drv.WaitPixel(cx, cy, 0x808080))
      << "the frame's client area shows the MDI workspace, not " << std::hex << drv.Pixel(cx, cy);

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
  EXPECT_EQ(drv.program.Wait(app_test::XDriver::kBound), 0) << "the program did not end cleanly";
}

}  // namespace
