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
#include <sstream>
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

// Menu bar positions (the frame's menu at the screen's top left, above the
// ribbon).
constexpr int kFile = 16, kEdit = 48, kHelp = 215;
constexpr int kItem1 = 32, kItemStep = 20;  // the window paints its items 20 high
constexpr int Row(int n) { return kItem1 + (n - 1) * kItemStep; }
// Ribbon positions in a main window as wide as the screen: the tab of the
// second page and its Line, Arc and Confirm buttons; the orb button and the
// application menu's Preferences button.
struct At {
  int x, y;
};
constexpr At kDrawingTab{142, 64}, kLine{20, 89}, kArc{20, 111}, kConfirm{138, 134};
constexpr At kOrb{24, 44}, kPreferences{145, 327};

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
  // The program starts from its default settings and window placement (the
  // positions clicked below are those of a main window as wide as the screen),
  // not from what an earlier run left.
  fs::remove(fs::path(KESTRANE_PROGRAM_DIR) / "Kestrane.ini");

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

  // The ribbon's second page holds the drawing tools, Confirm and Back.
  drv.Click(kDrawingTab.x, kDrawingTab.y);
  drv.Shot("drawing-page");
  drv.Click(kLine.x, kLine.y);
  drv.Shot("line-tool");
  drv.Click(kConfirm.x, kConfirm.y);
  drv.Shot("line-confirmed");
  drv.Click(kArc.x, kArc.y);
  drv.Shot("arc-tool");
  drv.Click(kConfirm.x, kConfirm.y);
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
  drv.Click(300, Row(3));  // the newest entry, right of the File menu
  Driver::Pause(800);
  drv.Shot("reopened");
  // Saving the reopened drawing writes the very same file again.
  fs::remove(saved);
  drv.Menu(kFile, Row(6));
  for (int i = 0; i < 30 && !fs::exists(saved); ++i) Driver::Pause(100);
  EXPECT_EQ(Read(saved), first);

  // Exit (tenth item): nothing is modified, the program ends cleanly.
  drv.Menu(kFile, Row(10));
  EXPECT_EQ(program.Wait(20), 0);
  XCloseDisplay(drv.d);
  fs::remove_all(work);
}

// The position of the first visible window whose title starts with the text
// and that is at most MaxWidth wide (no window manager: the client's own).
bool WindowAt(const std::string& display, const std::string& title, int& x, int& y, int MaxWidth = 10000) {
  std::string cmd = "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title +
                    "' getwindowgeometry --shell %@ 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[256];
  int wx = 0, wy = 0, width = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, p)) {
    std::sscanf(line, "X=%d", &wx);
    std::sscanf(line, "Y=%d", &wy);
    if (std::sscanf(line, "WIDTH=%d", &width) == 1 && !found && width <= MaxWidth) {
      x = wx;
      y = wy;
      found = true;
    }
  }
  ::pclose(p);
  return found;
}

bool WaitGone(const std::string& display, const std::string& title) {
  std::string cmd = "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title + "' >/dev/null 2>&1";
  auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    if (std::system(cmd.c_str()) != 0) return true;
    Driver::Pause(100);
  }
  return false;
}

// The preferences, DXF import and about windows open from their commands
// with the texts of their language files, and close as their buttons say.
TEST(EndToEnd, PreferencesImportAndAboutOpenFromTheirCommandsAndClose) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0 || std::system("command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no virtual X server or xdotool";
  kestrane_test::Child server;
  int display = kestrane_test::StartVirtualX(server, "1024x768x24");
  ASSERT_GE(display, 0);
  Driver drv;
  drv.display = ":" + std::to_string(display);
  drv.shots = fs::path(KESTRANE_PROGRAM_DIR) / ".." / "tests" / "end-to-end-windows";
  fs::remove_all(drv.shots);
  fs::create_directories(drv.shots);
  // The program starts from its default settings and window placement (the
  // positions clicked below are those of a main window as wide as the screen),
  // not from what an earlier run left.
  fs::remove(fs::path(KESTRANE_PROGRAM_DIR) / "Kestrane.ini");

  kestrane_test::Child program;
  program.pid = ::fork();
  if (program.pid == 0) {
    ::setenv("DISPLAY", drv.display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(KESTRANE_PROGRAM_DIR "/kestrane", "kestrane", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  drv.d = XOpenDisplay(drv.display.c_str());
  ASSERT_NE(drv.d, nullptr);
  ASSERT_TRUE(drv.WaitTitle("Kestrane")) << "the main window did not open";
  Driver::Pause(1500);
  int x = 0, y = 0;

  // The orb button's application menu > Preferences; Esc applies and closes it.
  drv.Click(kOrb.x, kOrb.y);
  drv.Shot("application-menu");
  drv.Click(kPreferences.x, kPreferences.y);
  ASSERT_TRUE(drv.WaitTitle("Preferences")) << "the preferences did not open";
  Driver::Pause(300);
  drv.Shot("preferences");
  drv.Run("key Escape");
  EXPECT_TRUE(WaitGone(drv.display, "Preferences"));

  // File > Import... (fourth item): Cancel closes it without a drawing.
  drv.Menu(kFile, Row(4));
  ASSERT_TRUE(drv.WaitTitle("Import...v 1.0 from DXF R14")) << "the import did not open";
  Driver::Pause(300);
  drv.Shot("import");
  ASSERT_TRUE(WindowAt(drv.display, "Import", x, y));
  drv.Click(x + 365, y + 124);
  EXPECT_TRUE(WaitGone(drv.display, "Import"));
  // Again, with a file typed in: Import closes it and opens the drawing.
  drv.Menu(kFile, Row(4));
  ASSERT_TRUE(drv.WaitTitle("Import"));
  ASSERT_TRUE(WindowAt(drv.display, "Import", x, y));
  drv.Click(x + 200, y + 22);
  drv.Run(std::string("type --delay 10 '") + KESTRANE_FIXTURES + "/dxf/line_without_z.dxf'");
  drv.Click(x + 270, y + 124);
  EXPECT_TRUE(WaitGone(drv.display, "Import"));
  Driver::Pause(500);
  drv.Shot("imported");
  {
    // The new drawing window shows the imported profile filled in layer 1's
    // colour (yellow).
    XImage* img = XGetImage(drv.d, DefaultRootWindow(drv.d), 0, 0, 768, 560, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    int yellow = 0;
    for (int py = 0; py < 560; py += 2)
      for (int px = 0; px < 768; px += 2)
        if ((XGetPixel(img, px, py) & 0xFFFFFF) == 0xFFFF00) ++yellow;
    XDestroyImage(img);
    EXPECT_GT(yellow, 100) << "no imported drawing on the screen";
  }

  // Help > About ...: OK closes it.
  drv.Menu(kHelp, Row(1));
  ASSERT_TRUE(drv.WaitTitle("About")) << "the about box did not open";
  Driver::Pause(300);
  drv.Shot("about");
  ASSERT_TRUE(WindowAt(drv.display, "About", x, y));
  drv.Click(x + 307, y + 204);
  EXPECT_TRUE(WaitGone(drv.display, "About"));

  // The imported drawing is new and unsaved; the program is ended by the
  // test (the clean exit is the test above).
  XCloseDisplay(drv.d);
}

}  // namespace

namespace {

// Processor time of a process so far, in clock ticks (user and system).
long CpuTicks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), {});
  // The fields after the command name, which is in parentheses.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

}  // namespace

// The print window and the spinning 3-D preview open from their commands on a
// drawing and close with Esc; the turning preview leaves most of a processor
// core free.
TEST(EndToEnd, PrintWindowAndSpinningPreviewOpenFromTheirCommandsAndClose) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0 || std::system("command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no virtual X server or xdotool";
  kestrane_test::Child server;
  int display = kestrane_test::StartVirtualX(server, "1024x768x24");
  ASSERT_GE(display, 0);
  Driver drv;
  drv.display = ":" + std::to_string(display);
  drv.shots = fs::path(KESTRANE_PROGRAM_DIR) / ".." / "tests" / "end-to-end-print-preview";
  fs::remove_all(drv.shots);
  fs::create_directories(drv.shots);
  fs::path work = fs::temp_directory_path() / ("kestrane-e2e-pp-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", work / "shaft.dw1");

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

  // File > Print (ninth item): the print preview with its language texts.
  drv.Menu(kFile, Row(9));
  ASSERT_TRUE(drv.WaitTitle("Print preview")) << "the print window did not open";
  Driver::Pause(500);
  drv.Shot("print-preview");
  drv.Run("key Escape");
  EXPECT_TRUE(WaitGone(drv.display, "Print preview"));
  Driver::Pause(1000);

  // Tools > Spinning preview (fourth item).
  constexpr int kTools = 122;
  drv.Menu(kTools, Row(4));
  ASSERT_TRUE(drv.WaitTitle("Spinning preview")) << "the 3-D preview did not open";
  Driver::Pause(1500);
  drv.Shot("spinning-1");
  const auto from = Clock::now();
  const long before = CpuTicks(program.pid);
  Driver::Pause(3000);
  const long used = CpuTicks(program.pid) - before;
  const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  drv.Shot("spinning-2");
  const double share = double(used) / double(::sysconf(_SC_CLK_TCK)) / seconds;
  // Paced frames take about a third of a core here; a cadencer ticking as
  // fast as the message loop runs took all of it.
  EXPECT_LT(share, 0.7) << "the turning preview keeps a processor core busy";
  drv.Run("key Escape");
  EXPECT_TRUE(WaitGone(drv.display, "Spinning preview"));

  XCloseDisplay(drv.d);
  fs::remove_all(work);
}
