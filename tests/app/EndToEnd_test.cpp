// The built program driven by real X input events on a virtual X server:
// open a drawing from the command line, draw a line and an arc, confirm them,
// undo, redo, save under a new name, close, reopen from the recent files and
// save again. Screenshots of every step stay in the build folder.
#include <gtest/gtest.h>

#include "support/VirtualX.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Driver {
  std::string display;
  Display* d = nullptr;
  fs::path shots;
  int shot = 0;

  void Run(const std::string& args) {
    std::string cmd = "DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void Click(int x, int y) {
    Run("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    Pause(400);
  }
  // Menu bar entries and their items, in screen pixels of the frame at the
  // top left corner.
  void Menu(int barX, int itemY) {
    Click(barX, 9);
    Click(barX + 30, itemY);
  }
  // Waits for a top-level window whose title starts with the text.
  bool WaitTitle(const std::string& title) {
    std::string cmd = "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title +
                      "' >/dev/null 2>&1";
    auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
      if (std::system(cmd.c_str()) == 0) return true;
      Pause(100);
    }
    return false;
  }
  // Keeps the screen as a PPM picture under the build folder.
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

// Menu bar positions (the frame's menu at the screen's top left).
constexpr int kFile = 16, kEdit = 48, kDraw = 122;
constexpr int kItem1 = 32, kItemStep = 19;
constexpr int Row(int n) { return kItem1 + (n - 1) * kItemStep; }

TEST(EndToEnd, DrawUndoRedoSaveAsCloseAndReopen) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0 || std::system("command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no virtual X server or xdotool";
  kestrane_test::Child server;
  int display = kestrane_test::StartVirtualX(server, "1024x768x24");
  ASSERT_GE(display, 0);
  Driver drv;
  drv.display = ":" + std::to_string(display);
  drv.shots = fs::path(KESTRANE_PROGRAM_DIR) / ".." / "tests" / "end-to-end-screenshots";
  fs::remove_all(drv.shots);
  fs::create_directories(drv.shots);

  fs::path work = fs::temp_directory_path() / ("kestrane-e2e-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", work / "shaft.dw1");
  const std::string original = Read(work / "shaft.dw1");

  kestrane_test::Child program;
  program.pid = ::fork();
  if (program.pid == 0) {
    ::setenv("DISPLAY", drv.display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(KESTRANE_PROGRAM_DIR "/kestrane", "kestrane", (work / "shaft.dw1").c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  drv.d = XOpenDisplay(drv.display.c_str());
  ASSERT_NE(drv.d, nullptr);
  ASSERT_TRUE(drv.WaitTitle("Kestrane")) << "the main window did not open";
  Driver::Pause(1500);
  drv.Shot("opened");

  // Draw menu: Line is its first item, Arc the second, Confirm the eighth.
  drv.Menu(kDraw, Row(1));
  drv.Shot("line-tool");
  drv.Menu(kDraw, Row(8));
  drv.Shot("line-confirmed");
  drv.Menu(kDraw, Row(2));
  drv.Shot("arc-tool");
  drv.Menu(kDraw, Row(8));
  drv.Shot("arc-confirmed");
  // Edit menu: Undo first, Redo second.
  drv.Menu(kEdit, Row(1));
  drv.Shot("undone");
  drv.Menu(kEdit, Row(2));
  drv.Shot("redone");

  // File menu: Save as is the seventh item; the dialog takes a typed path.
  const fs::path saved = work / "shaft copy.dw1";
  drv.Menu(kFile, Row(7));
  Driver::Pause(1200);
  drv.Shot("save-as-dialog");
  drv.Run("type --delay 15 '" + saved.string() + "'");
  drv.Run("key Return");
  for (int i = 0; i < 50 && !fs::exists(saved); ++i) Driver::Pause(100);
  ASSERT_TRUE(fs::exists(saved)) << "Save as wrote nothing";
  Driver::Pause(300);
  drv.Shot("saved-as");
  const std::string first = Read(saved);
  EXPECT_EQ(first.rfind("[Common]", 0), 0u) << "a drawing file";
  EXPECT_NE(first, original) << "the line and the arc are in the saved drawing";
  EXPECT_EQ(Read(work / "shaft.dw1"), original) << "the opened file is left as it was";

  // Close (eighth item), then File > Reopen > the newest entry.
  drv.Menu(kFile, Row(8));
  Driver::Pause(500);
  drv.Shot("closed");
  drv.Click(kFile, 9);
  drv.Click(kFile + 40, Row(3));
  Driver::Pause(500);
  drv.Click(200, Row(3));
  Driver::Pause(800);
  drv.Shot("reopened");
  // Saving the reopened drawing writes the very same file again.
  fs::remove(saved);
  drv.Menu(kFile, Row(6));
  for (int i = 0; i < 30 && !fs::exists(saved); ++i) Driver::Pause(100);
  EXPECT_EQ(Read(saved), first);

  // Exit (eleventh item, after Preferences): nothing is modified, the
  // program ends cleanly.
  drv.Menu(kFile, Row(11));
  EXPECT_EQ(program.Wait(20), 0);
  XCloseDisplay(drv.d);
  fs::remove_all(work);
}

}  // namespace
