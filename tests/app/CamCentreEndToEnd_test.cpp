// The CAM programming centre in the built program, driven by real X input
// events on a virtual X server: open the shaft sample, open the centre,
// build a program from the ISO post-processor's macros, compile it, save the
// listing and play the backplot to its end. Screenshots of every step stay
// in the build folder.
#include <gtest/gtest.h>

#include "support/VirtualX.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct CamDriver {
  std::string display;
  Display* d = nullptr;
  fs::path shots;
  int shot = 0;
  int left = 0, top = 0;  // the centre's client origin on the screen

  void Run(const std::string& args) {
    std::string cmd = "DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // A click at a point of the centre's client area.
  void Click(int x, int y, int count = 1) {
    Run("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) + " click --repeat " +
        std::to_string(count) + " --delay 80 1");
    // Well beyond the double-click time: the next click is a click of its own.
    Pause(count > 1 ? 1500 : 800);
  }
  // A click on the bottom panel, where nothing takes the focus: the
  // centre is the active window again. (Under the virtual X server without
  // a window manager a click into one of the centre's lists or edits can
  // leave the keyboard focus with the main window, and the next click then
  // only activates the centre.)
  void Activate() { Click(640, 561); }
  bool WaitTitle(const std::string& title, int seconds = 20) {
    std::string cmd = "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title + "' >/dev/null 2>&1";
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (std::system(cmd.c_str()) == 0) return true;
      Pause(100);
    }
    return false;
  }
  // The screen position of the visible window whose title starts with the text.
  bool Locate(const std::string& title) {
    std::string cmd = "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title +
                      "' getwindowgeometry 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[256];
    bool found = false;
    while (std::fgets(line, sizeof line, p))
      if (std::sscanf(line, "  Position: %d,%d", &left, &top) == 2) found = true;
    ::pclose(p);
    return found;
  }
  // The screen's pixel as 0xRRGGBB.
  unsigned long Pixel(int x, int y) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
  }
  // Waits until the pixel of the centre's client area has the colour.
  bool WaitPixel(int x, int y, unsigned long rgb, int seconds = 15) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (Pixel(left + x, top + y) == rgb) return true;
      Pause(100);
    }
    return false;
  }
  // Pixels of the colour within a rectangle of the centre's client area.
  int Count(int x0, int y0, int x1, int y1, unsigned long rgb) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), left + x0, top + y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    if (!img) return 0;
    int n = 0;
    for (int y = 0; y < y1 - y0; ++y)
      for (int x = 0; x < x1 - x0; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) == rgb;
    XDestroyImage(img);
    return n;
  }
  void Shot(const std::string& name) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, 1024, 768, AllPlanes, ZPixmap);
    if (!img) return;
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++shot);
    std::ofstream f(shots / (prefix + name + ".ppm"), std::ios::binary);
    f << "P6\n1024 768\n255\n";
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        unsigned long p = XGetPixel(img, x, y);
        char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        f.write(rgb, 3);
      }
    XDestroyImage(img);
  }
};

TEST(CamCentreEndToEnd, BuildCompileSaveAndPlayBack) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0 || std::system("command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no virtual X server or xdotool";
  kestrane_test::Child server;
  int display = kestrane_test::StartVirtualX(server, "1024x768x24");
  ASSERT_GE(display, 0);
  CamDriver drv;
  drv.display = ":" + std::to_string(display);
  drv.shots = fs::path(KESTRANE_PROGRAM_DIR) / ".." / "tests" / "cam-centre-screenshots";
  fs::remove_all(drv.shots);
  fs::create_directories(drv.shots);
  // The program starts from its default settings and window placement (the
  // positions clicked below are those of a main window as wide as the screen),
  // not from what an earlier run left.
  fs::remove(fs::path(KESTRANE_PROGRAM_DIR) / "Kestrane.ini");

  fs::path work = fs::temp_directory_path() / ("kestrane-cam-e2e-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path drawing = work / "shaft.dw1";
  fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", drawing);

  kestrane_test::Child program;
  program.pid = ::fork();
  if (program.pid == 0) {
    ::setenv("DISPLAY", drv.display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(KESTRANE_PROGRAM_DIR "/kestrane", "kestrane", drawing.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  drv.d = XOpenDisplay(drv.display.c_str());
  ASSERT_NE(drv.d, nullptr);
  ASSERT_TRUE(drv.WaitTitle("Kestrane")) << "the main window did not open";
  CamDriver::Pause(1500);
  drv.Shot("drawing-opened");

  // Tools > CAM programming center (the menu's fifth item).
  drv.Click(122, 9);
  drv.Shot("tools-menu");
  drv.Click(152, 32 + 4 * 20);  // items are 20 pixels high
  ASSERT_TRUE(drv.WaitTitle(drawing.string())) << "the CAM centre did not open";
  CamDriver::Pause(800);
  ASSERT_TRUE(drv.Locate(drawing.string()));
  drv.Shot("cam-centre-opened");

  // Double-clicks in the catalogue (one row is 13 pixels; a separator line
  // follows its first entry) add the macros to the program.
  constexpr int kListX = 48, kRow0 = 71, kRowH = 13;
  for (int row : {0, 2, 19, 4}) drv.Click(kListX, kRow0 + row * kRowH, 2);
  drv.Shot("program-built");
  EXPECT_GT(drv.Count(432, 64, 810, 120, 0x000000), 100) << "the program list shows the added macros";

  // Compile with Ctrl+F9, the focus still in the catalogue: the window sees
  // the key before its list. The listing page comes up (its tab turns light).
  constexpr unsigned long kActiveTab = 0xEDF4FC;
  drv.Run("key ctrl+F9");
  ASSERT_TRUE(drv.WaitPixel(73, 10, kActiveTab)) << "Ctrl+F9 did not compile and show the listing";
  CamDriver::Pause(500);
  drv.Shot("compiled");

  // Save as: the dialog takes a typed path.
  const fs::path listing = work / "shaft listing.cnc";
  drv.Activate();
  drv.Click(166, 47);
  CamDriver::Pause(1200);
  drv.Shot("save-dialog");
  drv.Run("type --delay 15 '" + listing.string() + "'");
  drv.Run("key Return");
  for (int i = 0; i < 50 && !fs::exists(listing); ++i) CamDriver::Pause(100);
  ASSERT_TRUE(fs::exists(listing)) << "Save as wrote nothing";
  const std::string text = ReadFile(listing);
  EXPECT_NE(text.find("(X WORDS ARE DIAMETERS)"), std::string::npos);
  EXPECT_NE(text.find("M30"), std::string::npos) << "the listing is complete";
  CamDriver::Pause(300);
  drv.Shot("listing-saved");

  // Simulation page; its setup window confirmed prepares the playback.
  drv.Activate();
  drv.Click(187, 17);
  ASSERT_TRUE(drv.WaitPixel(198, 10, kActiveTab));
  drv.Shot("simulation-page");
  drv.Click(447, 46);
  ASSERT_TRUE(drv.WaitTitle("Simulation Setup", 10));
  CamDriver::Pause(500);
  drv.Shot("simulation-setup");
  CamDriver centre = drv;
  ASSERT_TRUE(drv.Locate("Simulation Setup"));
  drv.Click(187, 268);
  drv.left = centre.left;
  drv.top = centre.top;
  CamDriver::Pause(800);
  drv.Click(45, 46);  // start
  CamDriver::Pause(3000);
  drv.Shot("played");
  const int red = drv.Count(4, 66, 816, 540, 0xFF0000);
  EXPECT_GT(red, 500) << "the trace and its mirror are drawn";
  CamDriver::Pause(1000);
  EXPECT_EQ(drv.Count(4, 66, 816, 540, 0xFF0000), red) << "the playback has reached its end";

  // "+" stores the program in the drawing file; Cancel then closes the
  // centre without a question, and Exit ends the program cleanly.
  drv.Activate();
  drv.Click(187 - 150, 17);  // back to the macros page
  drv.Activate();
  drv.Click(334, 44);
  EXPECT_NE(ReadFile(drawing).find("Program1"), std::string::npos) << "the user program is in the drawing file";
  drv.Click(760, 562);
  CamDriver::Pause(800);
  drv.Shot("closed");
  drv.left = drv.top = 0;
  drv.Click(16, 9);
  drv.Click(46, 32 + 9 * 20);  // Exit, the tenth File item
  EXPECT_EQ(program.Wait(20), 0);
  XCloseDisplay(drv.d);
  fs::remove_all(work);
}

}  // namespace
