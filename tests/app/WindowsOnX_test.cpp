// The drawing windows and dialogs on a real window system with a window
// manager, driven by real input: maximised and cascaded drawing windows keep
// usable sizes, Close all leaves the drawing commands disabled, a modal box
// stays above the main window when that is clicked, and the drawing made by
// an import is the one the commands act on. Screenshots stay in the build
// folder.
#include <gtest/gtest.h>

#include "XDriver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Driver = app_test::XDriver;

// Menu bar entries and the height of their items (the frame's menu at the
// screen's top left, above the ribbon); the main window is as wide as the
// screen.
constexpr int kFile = 16, kWindow = 170, kHelp = 215;
constexpr int Row(int n) { return 32 + (n - 1) * 20; }
// The client area of the frame, below the ribbon and above the status bar,
// left of where the coordinate window opens.
constexpr int kClientLeft = 0, kClientTop = 200, kClientRight = 800, kClientBottom = 550;
// The ribbon's Save button on the first page.
constexpr int kSaveLeft = 90, kSaveTop = 86, kSaveRight = 122, kSaveBottom = 122;
constexpr unsigned long kWhite = 0xFFFFFF;
// With the window manager's frames, the position the driver finds for a
// window is this far below its client area's top.
constexpr int kFrameShift = 20;

fs::path Sample(const fs::path& work, const std::string& name) {
  fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", work / name);
  return work / name;
}

// Pixels of a strong colour in the rectangle: an enabled button's picture
// has them, a disabled one is grey.
int Coloured(Driver& drv, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const unsigned long p = drv.Pixel(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += std::max({r, g, b}) - std::min({r, g, b}) > 60;
    }
  return n;
}

void AfterTheWindowManagerAnswers(Driver& drv, unsigned long window);
bool MainWindowHasTheKeyboard(Driver& drv);
bool ActiveStartsWith(Driver& drv, const std::string& title);

// Whether the condition holds within the time (the program may be slow
// when other tests share the machine).
bool Eventually(const std::function<bool()>& done, int ms = Driver::kBound * 1000) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (done()) return true;
    Driver::Pause(100);
  }
  return done();
}

// File > Open... with the path typed into the dialog once it holds the
// keyboard; returns when the dialog has gone.
void OpenThroughTheMenu(Driver& drv, const fs::path& path) {
  drv.Menu(kFile, Row(2));
  ASSERT_TRUE(drv.WaitTitle("Open file")) << "the open dialog did not open";
  ASSERT_TRUE(drv.WaitFocused("Open file")) << "the open dialog did not take the keyboard";
  drv.Run("type --delay 15 '" + path.string() + "'");
  drv.Run("key Return");
  ASSERT_TRUE(drv.WaitGone("Open file")) << "the open dialog did not close";
}

// The colours of a column of pixels.
std::vector<unsigned long> Column(Driver& drv, int x, int y0, int y1) {
  std::vector<unsigned long> c;
  for (int y = y0; y < y1; ++y) c.push_back(drv.Pixel(x, y));
  return c;
}

// The position and size of the first visible window whose title starts
// with the text, as the window system has it (under the window manager: the
// client inside its frame).
struct TGeometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TGeometry&) const = default;
};
TGeometry GeometryOf(Driver& drv, const std::string& title) {
  TGeometry g;
  const std::string cmd = "DISPLAY=" + drv.display + " xdotool search --onlyvisible --name '^" + title +
                          "' getwindowgeometry --shell %1 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return g;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    std::sscanf(line, "X=%d", &g.x);
    std::sscanf(line, "Y=%d", &g.y);
    std::sscanf(line, "WIDTH=%d", &g.width);
    std::sscanf(line, "HEIGHT=%d", &g.height);
  }
  ::pclose(p);
  return g;
}
TGeometry FrameOf(Driver& drv, unsigned long window);
// Where the main window's controls end when it stands at the screen's top
// left: below the ribbon (with the help button and a maximised drawing's
// buttons at the end of its tab row) and below the caption of a drawing at
// the top of the drawing area (a tiled drawing's buttons at its right end).
constexpr int kControlsBottom = 192;
// Waits until the program has settled and the window manager has dealt
// with what the program asked of it meanwhile (a window moved or sized),
// and the program with what the manager did then: asked in turn twice, each
// question comes after what the one before set going.
bool SettledWithTheWindowManager(Driver& drv) { return drv.Settled() && drv.Settled(); }
// The geometry of the coordinate window once it has found its place: the
// window manager has framed it, the program has put it below the main
// window's controls, and both have dealt with all that set going.
TGeometry SteadyGeometryOf(Driver& drv, const std::string& title) {
  int x = 0, y = 0;
  if (!drv.WindowAt(title, x, y)) return {};
  if (!Eventually([&] {
        const std::vector<unsigned long> w = drv.Windows(title);
        return !w.empty() && FrameOf(drv, w.front()).y >= kControlsBottom;
      }))
    return {};
  if (!SettledWithTheWindowManager(drv)) return {};
  return GeometryOf(drv, title);
}
std::string Text(const TGeometry& g) {
  return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
         std::to_string(g.y);
}

}  // namespace

// Open while a drawing is maximised, Cascade, close the maximised one and
// Close all: the windows never shrink to their captions, and with the last
// one gone the drawing commands are off.
TEST(WindowsOnX, MaximisedAndCascadedDrawingWindowsKeepTheirSizesAndCloseAllDisablesTheCommands) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-maximised");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x");
  const fs::path a = Sample(work, "a.dw1"), b = Sample(work, "b.dw1"), c = Sample(work, "c.dw1");
  ASSERT_NO_FATAL_FAILURE(drv.Start({a.string()}));
  drv.Shot("opened");
  const unsigned long background = drv.Pixel(kClientRight - 5, kClientBottom - 5);
  ASSERT_NE(background, kWhite) << "the frame's client area shows beside the drawing window";
  const int samples = ((kClientRight - kClientLeft + 3) / 4) * ((kClientBottom - kClientTop + 3) / 4);
  auto bare = [&] { return drv.Count(kClientLeft, kClientTop, kClientRight, kClientBottom, background, 4); };
  auto white = [&] { return drv.Count(kClientLeft, kClientTop, kClientRight, kClientBottom, kWhite, 4); };
  EXPECT_GT(white(), samples / 4) << "a new drawing window opens at a usable size";
  const int enabledSave = Coloured(drv, kSaveLeft, kSaveTop, kSaveRight, kSaveBottom);
  ASSERT_GT(enabledSave, 10);

  // A double click on its caption maximises the drawing window.
  drv.Click(300, 181, 2);
  EXPECT_TRUE(Eventually([&] { return bare() < samples / 50; })) << "the drawing window did not fill the client area";
  drv.Shot("maximised");

  // File > Open... with a typed path: the new window opens maximised.
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drv, b.string()));
  drv.Shot("opened-while-maximised");
  EXPECT_TRUE(Eventually([&] { return bare() < samples / 50; }))
      << "the window opened beside a maximised one is not maximised";

  // Window > Cascade: both windows at a usable size, not caption-only.
  drv.Menu(kWindow, Row(2));
  EXPECT_TRUE(Eventually([&] { return white() > samples / 3; })) << "cascaded windows lost their size";
  drv.Shot("cascaded");

  // Maximised again, File > Close: the other window keeps a usable size.
  drv.Click(300, 181 + 30, 2);
  EXPECT_TRUE(Eventually([&] { return bare() < samples / 50; })) << "the cascaded window did not maximise";
  drv.Menu(kFile, Row(8));
  EXPECT_TRUE(Eventually([&] { return white() > samples / 4; }))
      << "the window left after closing the maximised one is a stub";
  drv.Shot("maximised-one-closed");

  // A third window, then Window > Close all: the drawing commands go off as
  // after closing the only window.
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drv, c.string()));
  drv.Shot("third-opened");
  drv.Menu(kWindow, Row(5));
  EXPECT_TRUE(Eventually([&] { return bare() > samples * 9 / 10; })) << "a drawing window is left";
  drv.Shot("closed-all");
  EXPECT_LT(Coloured(drv, kSaveLeft, kSaveTop, kSaveRight, kSaveBottom), enabledSave / 4)
      << "Save is still enabled after Close all";
  fs::remove_all(work);
}

// Help > About, then a click on the main window: the box stays above it.
// Then File > Import...: the imported drawing is the active window, and
// Zoom + changes it.
TEST(WindowsOnX, AboutStaysAboveTheMainWindowAndAnImportedDrawingIsTheActiveOne) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-about-import");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x2");
  const fs::path a = Sample(work, "a.dw1");
  ASSERT_NO_FATAL_FAILURE(drv.Start({a.string()}));
  // The caption of the active drawing window, at a column left of its
  // text (the path, centred, is as long as the temporary folder makes it)
  // and right of its icon, also in the window cascaded below it.
  const int captionX = 70;
  const std::vector<unsigned long> activeCaption = Column(drv, captionX, 171, 192);

  drv.Menu(kHelp, Row(1));
  ASSERT_TRUE(drv.WaitTitle("About")) << "the about box did not open";
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("About", x, y));
  ASSERT_TRUE(drv.WaitPainted(x + 60, y + 150)) << "the about box was not painted";
  const unsigned long face = drv.Pixel(x + 60, y + 150);
  drv.Click(100, 530);  // the main window's client area, beside the box
  AfterTheWindowManagerAnswers(drv, drv.Windows("About").at(0));
  ASSERT_TRUE(Eventually([&] { return ActiveStartsWith(drv, "About"); })) << "the about box lost the activation";
  drv.Shot("about-after-click-behind");
  EXPECT_EQ(drv.Pixel(x + 60, y + 150), face) << "the main window covers the about box";
  drv.Click(x + 307, y - kFrameShift + 204);  // OK
  EXPECT_TRUE(drv.WaitGone("About"));

  // File > Import... with a typed file: the new drawing is the active one.
  drv.Menu(kFile, Row(4));
  ASSERT_TRUE(drv.WaitTitle("Import"));
  ASSERT_TRUE(drv.WindowAt("Import", x, y));
  drv.Click(x + 200, y - kFrameShift + 22);
  drv.Run(std::string("type --delay 10 '") + KESTRANE_FIXTURES + "/dxf/plain_profile.dxf'");
  drv.Click(x + 270, y - kFrameShift + 124);
  EXPECT_TRUE(drv.WaitGone("Import"));
  // The first window's caption is now inactive; the imported window's,
  // cascaded below it, is the active one.
  auto importedActive = [&] {
    if (Column(drv, captionX, 171, 192) == activeCaption) return false;
    for (int d = 10; d <= 60; ++d)
      if (Column(drv, captionX, 171 + d, 192 + d) == activeCaption) return true;
    return false;
  };
  EXPECT_TRUE(Eventually(importedActive)) << "the imported drawing's window is not the active one";
  drv.Shot("imported");

  // Zoom + (Ctrl+Z) acts on the imported drawing, on top.
  const int before = drv.Count(kClientLeft, 260, kClientRight, kClientBottom, 0xFFFF00, 2);
  auto zoomed = [&] { return drv.Count(kClientLeft, 260, kClientRight, kClientBottom, 0xFFFF00, 2) != before; };
  drv.Run("key ctrl+z");
  EXPECT_TRUE(Eventually(zoomed)) << "Zoom + did not change the imported drawing";
  drv.Shot("imported-zoomed");
  fs::remove_all(work);
}

// Each Open shows the coordinate window again: it stays where it is and as
// large as it is, and it leaves the keyboard to the main window (Ctrl+N
// opens the new-drawing dialog).
TEST(WindowsOnX, TheCoordinateWindowStaysPutAndLeavesTheKeyboardToTheMainWindow) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x3");
  app_test::ForgetProgramSettings();
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-tool-windows");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  ASSERT_TRUE(drv.WaitTitle("Proportions")) << "the coordinate window did not open";
  const TGeometry first = SteadyGeometryOf(drv, "Proportions");
  ASSERT_GT(first.width, 0);
  for (const char* name : {"b.dw1", "c.dw1", "d.dw1", "e.dw1"}) {
    const fs::path next = Sample(work, name);
    ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drv, next));
    ASSERT_TRUE(Eventually([&] { return MainWindowHasTheKeyboard(drv); })) << "the main window did not get the keyboard back";
  }
  drv.Shot("opened-four-more");
  EXPECT_EQ(Text(GeometryOf(drv, "Proportions")), Text(first))
      << "the coordinate window moved or grew while it was shown again";

  // Hidden by its button on the ribbon's Drawing page, the window shows
  // again with the next Open, and the keyboard stays the main window's.
  ASSERT_TRUE(drv.ClickChanging(133, 64, 20, 91)) << "the Drawing page did not show";
  drv.Click(462, 91);
  ASSERT_TRUE(drv.WaitGone("Proportions")) << "the coordinate window did not hide";
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drv, Sample(work, "f.dw1").string()));
  ASSERT_TRUE(drv.WaitTitle("Proportions")) << "Open did not show the coordinate window again";
  ASSERT_TRUE(Eventually([&] { return MainWindowHasTheKeyboard(drv); })) << "the main window did not get the keyboard back";
  drv.Run("key ctrl+n");
  EXPECT_TRUE(drv.WaitTitle("New drawing")) << "Ctrl+N after Open did not reach the main window";
  drv.Shot("ctrl-n");
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("New drawing"));
  fs::remove_all(work);
}

namespace {

// A window of another program, mapped by this test's own connection: a
// click on it takes the activation away from the program as any other
// program's window does.
unsigned long OpenOtherWindow(Driver& drv, int x, int y) {
  Display* d = drv.d;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 220, 120, 0, 0, 0x808080);
  XSizeHints hints{};
  hints.flags = USPosition | PPosition;
  hints.x = x;
  hints.y = y;
  XSetWMNormalHints(d, w, &hints);
  XStoreName(d, w, "Elsewhere");
  XMapRaised(d, w);
  XFlush(d);
  return w;
}

// The title of the window that has the activation, as the window manager
// sees it.
std::string ActiveTitle(Driver& drv) {
  const std::string cmd = "DISPLAY=" + drv.display + " xdotool getactivewindow getwindowname 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {};
  char line[256] = {};
  if (!std::fgets(line, sizeof line, p)) line[0] = 0;
  ::pclose(p);
  std::string title = line;
  while (!title.empty() && (title.back() == '\n' || title.back() == ' ')) title.pop_back();
  return title;
}
// The main window's title is its caption: the program's name and version,
// and a maximised drawing's path; a box of the program is titled by the
// name alone.
bool MainWindowActive(Driver& drv) { return ActiveTitle(drv).rfind("Kestrane ", 0) == 0; }

// The main window is the active one and the window system's keyboard focus
// is in it: what a user waits for (the window looks active) before typing.
// The window manager's word alone may come before the focus has moved.
bool MainWindowHasTheKeyboard(Driver& drv) {
  if (!MainWindowActive(drv)) return false;
  Display* d = drv.d;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window active = None;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32)
    active = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // The window manager and the program's toolkit both put the focus on the
  // client window itself.
  return active != None && focus == active;
}

// File > Import... with a fixture's name typed over whatever the field
// holds; with `box`, the information box the import shows is closed by its
// OK (Return). Returns once the Import window is gone.
void ImportThroughTheMenu(Driver& drv, const std::string& file, bool box = false) {
  drv.Menu(kFile, Row(4));
  ASSERT_TRUE(drv.WaitTitle("Import"));
  ASSERT_TRUE(drv.WaitFocused("Import")) << "the import window did not take the keyboard";
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("Import", x, y));
  drv.Click(x + 200, y - kFrameShift + 22);
  drv.Run("key ctrl+a");
  drv.Run(std::string("type --delay 10 '") + KESTRANE_FIXTURES + "/dxf/" + file + "'");
  drv.Click(x + 270, y - kFrameShift + 124);
  if (box) {
    ASSERT_TRUE(drv.WaitTitle("Kestrane$")) << "no information box";
    ASSERT_TRUE(drv.WaitFocused("Kestrane$")) << "the information box did not take the keyboard";
    drv.Shot("information-box");
    drv.Run("key Return");
  }
  ASSERT_TRUE(drv.WaitGone("Import"));
}

// Ctrl+N, pressed once as soon as the window manager has given the main
// window the activation and the keyboard focus, opens the new-drawing
// dialog, which Escape closes again. The program hears of the activation a little later than the
// window manager; the key must not be lost meanwhile.
void CtrlNReachesTheMainWindow(Driver& drv, const std::string& shot, const char* what) {
  EXPECT_TRUE(Eventually([&] { return MainWindowHasTheKeyboard(drv); }))
      << "the keyboard focus is not in the main window; active: " << ActiveTitle(drv);
  drv.Run("key ctrl+n");
  EXPECT_TRUE(drv.WaitTitle("New drawing")) << what;
  EXPECT_TRUE(Eventually([&] { return ActiveTitle(drv).rfind("New drawing", 0) == 0; })) << ActiveTitle(drv);
  drv.Shot(shot);
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("New drawing"));
}

// The first number of a drawing file: the stock's diameter.
double FirstNumber(const fs::path& file) {
  const std::string text = app_test::ReadFile(file);
  const auto at = text.find("\n", text.find("ver="));
  return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 1);
}

}  // namespace

// With a drawing open, the preferences switch to inches while another
// program's window is active; OK converts the drawing all the same, and
// after the main window is active again the drawing's commands find it.
TEST(WindowsOnX, TheActiveDrawingOutlivesTheMainWindowLosingTheActivation) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-active-drawing");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x4");
  const fs::path a = Sample(work, "a.dw1");
  ASSERT_DOUBLE_EQ(FirstNumber(a), 50.0);
  ASSERT_NO_FATAL_FAILURE(drv.Start({a.string()}));
  drv.Shot("opened");
  // On a loaded machine the program answers late: each step waits for what
  // the step before shows (a menu, a page, the window that took the
  // activation) instead of for a fixed time.
  auto clickAndWaitChange = [&](int x, int y, int watchX, int watchY) {
    const unsigned long before = drv.Pixel(watchX, watchY);
    drv.Click(x, y);
    return Eventually([&] { return drv.Pixel(watchX, watchY) != before; });
  };
  auto elsewhere = [&] {
    drv.Click(700, 680);
    return Eventually([&] { return ActiveTitle(drv) == "Elsewhere"; });
  };
  // The orb, then Preferences in its menu, once the menu shows.
  ASSERT_TRUE(clickAndWaitChange(23, 45, 91, 319)) << "the orb's menu did not open";
  ASSERT_TRUE(drv.WaitPainted(91, 319)) << "the orb's menu was not painted";
  drv.Click(91, 319);
  ASSERT_TRUE(drv.WaitTitle("Preferences")) << "the preferences did not open";
  ASSERT_TRUE(drv.WaitFocused("Preferences")) << "the preferences did not take the keyboard";
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("Preferences", x, y));
  y -= kFrameShift;
  // Editor Preferences (its page has more below the Units list), then the
  // list dropped, then Imperial.
  ASSERT_TRUE(clickAndWaitChange(x + 209, y + 17, x + 224, y + 73)) << "the editor page did not show";
  ASSERT_TRUE(drv.WaitPainted(x + 224, y + 73)) << "the editor page was not painted";
  ASSERT_TRUE(clickAndWaitChange(x + 250, y + 50, x + 224, y + 73)) << "the Units list did not drop";
  ASSERT_TRUE(drv.WaitPainted(x + 224, y + 73)) << "the Units list was not painted";
  drv.Click(x + 224, y + 73);
  ASSERT_TRUE(drv.WaitPainted(x + 250, y + 50)) << "the Units list did not close";
  drv.Shot("imperial");
  // The coordinate window's distance, and the caption of the drawing
  // window while it is the active one.
  int px = 0, py = 0;
  ASSERT_TRUE(drv.WindowAt("Proportions", px, py));
  py -= kFrameShift;
  auto distanceText = [&] { return drv.Count(px + 107, py + 90, px + 194, py + 112, 0x000000); };
  const int distance = distanceText();
  // Another program's window takes the activation; then OK.
  OpenOtherWindow(drv, 600, 600);
  ASSERT_TRUE(drv.WaitTitle("Elsewhere"));
  ASSERT_TRUE(elsewhere()) << ActiveTitle(drv);
  drv.Shot("elsewhere-active");
  drv.Click(x + 417, y + 379);
  ASSERT_TRUE(drv.WaitGone("Preferences")) << "OK did not close the preferences";
  EXPECT_TRUE(Eventually([&] { return distanceText() != distance; }))
      << "the coordinate window still shows the drawing in millimetres";
  drv.Shot("inches");

  // Elsewhere again, then Save on the ribbon: the drawing's file is in
  // inches (its stock 50 mm across).
  ASSERT_TRUE(elsewhere()) << ActiveTitle(drv);
  drv.Click(130, 110);
  EXPECT_TRUE(Eventually([&] { return std::abs(FirstNumber(a) - 50.0 / 25.4) < 1e-6; }))
      << "the saved drawing reads " << FirstNumber(a) << ", not its stock in inches";

  // Elsewhere, then the ribbon's Drawing button on its Drawing page: the
  // drawing's properties open.
  ASSERT_TRUE(elsewhere()) << ActiveTitle(drv);
  ASSERT_TRUE(clickAndWaitChange(133, 64, 487, 91)) << "the ribbon's Drawing page did not show";
  ASSERT_TRUE(drv.WaitPainted(487, 91)) << "the ribbon's Drawing page was not painted";
  drv.Click(487, 91);
  EXPECT_TRUE(drv.WaitTitle("Drawing properties")) << "the Drawing button found no active drawing";
  drv.Shot("drawing-properties");
  EXPECT_TRUE(Eventually([&] { return ActiveTitle(drv).rfind("Drawing properties", 0) == 0; })) << ActiveTitle(drv);
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Drawing properties"));

  // Elsewhere, then a click on the frame's client area and Ctrl+N once the
  // main window has the activation.
  ASSERT_TRUE(elsewhere()) << ActiveTitle(drv);
  drv.Click(500, 520);
  EXPECT_TRUE(Eventually([&] { return MainWindowActive(drv); })) << ActiveTitle(drv);
  CtrlNReachesTheMainWindow(drv, "ctrl-n", "Ctrl+N did not reach the main window");

  // A plain click on the main window's own caption leaves the window
  // manager in no move that would take the keys.
  drv.Click(700, 34);
  CtrlNReachesTheMainWindow(drv, "ctrl-n-after-caption", "Ctrl+N after a click on the caption did not reach the main window");
  fs::remove_all(work);
}

// Two drawings open, the second in front; a dialog cancelled and the CAM
// centre opened and closed: Save writes the drawing in front, not the other.
// The second drawing became active while no window of the program was active
// (just after the Open dialog), so the frame held no keyboard focus in it;
// the frame, active again after the CAM centre, gave the focus to the first
// drawing, which then took the activation and the Save.
TEST(WindowsOnX, SaveAfterADialogWritesTheDrawingInFront) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-save-in-front");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x5");
  const fs::path a = Sample(work, "a.dw1"), b = Sample(work, "b.dw1");
  ASSERT_NO_FATAL_FAILURE(drv.Start({a.string()}));
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drv, b.string()));
  drv.Shot("two-open");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(a, old);
  fs::last_write_time(b, old);

  // File > Open..., cancelled.
  drv.Menu(kFile, Row(2));
  ASSERT_TRUE(drv.WaitTitle("Open"));
  ASSERT_TRUE(drv.WaitFocused("Open"));
  drv.Run("key Escape");
  ASSERT_TRUE(drv.WaitGone("Open"));
  ASSERT_TRUE(Eventually([&] { return MainWindowHasTheKeyboard(drv); })) << "the main window did not get the keyboard back";
  drv.Shot("open-cancelled");
  // The CAM centre, closed by the window manager once it is the active window.
  drv.Run("key ctrl+alt+c");
  ASSERT_TRUE(drv.WaitTitle("CAM programming center")) << "the CAM centre did not open";
  ASSERT_TRUE(drv.WaitFocused("CAM programming center")) << "the CAM centre did not take the keyboard";
  ASSERT_TRUE(Eventually([&] { return ActiveStartsWith(drv, "CAM programming center"); })) << ActiveTitle(drv);
  drv.Shot("cam-centre");
  drv.Run("key alt+F4");
  ASSERT_TRUE(drv.WaitGone("CAM programming center"));
  ASSERT_TRUE(Eventually([&] { return MainWindowHasTheKeyboard(drv); })) << "the main window did not get the keyboard back";
  drv.Shot("after-dialogs");

  drv.Click(130, 110);
  EXPECT_TRUE(Eventually([&] { return fs::last_write_time(b) != old; }))
      << "Save did not write the drawing in front";
  EXPECT_EQ(fs::last_write_time(a), old) << "Save wrote the drawing behind";
  drv.Shot("saved");
  fs::remove_all(work);
}

// Another program's window clicked while the new-drawing dialog waits, then
// the dialog's OK: the activation goes back to the main window, and Ctrl+N
// reaches it.
TEST(WindowsOnX, ADialogClosedByItsButtonGivesTheKeyboardBackToTheMainWindow) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-dialog-gives-back");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x6");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  OpenOtherWindow(drv, 600, 600);
  ASSERT_TRUE(drv.WaitTitle("Elsewhere"));
  drv.Menu(kFile, Row(1));  // New
  ASSERT_TRUE(drv.WaitTitle("New drawing")) << "File > New did not open the new-drawing dialog";
  ASSERT_TRUE(Eventually([&] { return ActiveStartsWith(drv, "New drawing"); })) << ActiveTitle(drv);
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("New drawing", x, y));
  drv.Click(700, 680);
  EXPECT_TRUE(Eventually([&] { return ActiveTitle(drv) == "Elsewhere"; })) << ActiveTitle(drv);
  drv.Shot("elsewhere-active");
  drv.Click(x + 272, y - kFrameShift + 204);  // OK
  ASSERT_TRUE(drv.WaitGone("New drawing")) << "OK did not close the dialog";
  drv.Shot("closed-by-ok");
  EXPECT_TRUE(Eventually([&] { return MainWindowActive(drv); }))
      << "the activation went to " << ActiveTitle(drv) << ", not back to the main window";
  CtrlNReachesTheMainWindow(drv, "ctrl-n-again", "Ctrl+N after the dialog did not reach the main window");
  fs::remove_all(work);
}

namespace {

// Counts the window manager's changes of the active window from the moment
// it is made: a change after a click is the window manager's answer to it.
class ActiveWindowChanges {
public:
  explicit ActiveWindowChanges(Driver& drv) : drv_(drv), atom_(XInternAtom(drv.d, "_NET_ACTIVE_WINDOW", False)) {
    XSelectInput(drv_.d, DefaultRootWindow(drv_.d), PropertyChangeMask);
    XSync(drv_.d, False);
    Count();
    seen_ = 0;
  }
  ~ActiveWindowChanges() {
    XSelectInput(drv_.d, DefaultRootWindow(drv_.d), NoEventMask);
    XSync(drv_.d, False);
  }
  // Waits until the window manager has changed the active window at least
  // once since the last call.
  bool Next(int ms = Driver::kBound * 1000) {
    const bool answered = Eventually([&] { return Count() > 0; }, ms);
    seen_ = 0;
    return answered;
  }

private:
  int Count() {
    XSync(drv_.d, False);
    while (XPending(drv_.d)) {
      XEvent e;
      XNextEvent(drv_.d, &e);
      if (e.type == PropertyNotify && e.xproperty.atom == atom_) ++seen_;
    }
    return seen_;
  }
  Driver& drv_;
  Atom atom_;
  int seen_ = 0;
};

bool ActiveStartsWith(Driver& drv, const std::string& title) { return ActiveTitle(drv).rfind(title, 0) == 0; }

}  // namespace

// A modal window keeps the keyboard when the main window that waits for it
// is clicked (its caption, its grey client area), also straight after
// another program: the window manager's activation of the main window is
// handed on to the modal window, and Escape closes it.
TEST(WindowsOnX, AModalWindowKeepsTheKeyboardWhenItsOwnerIsClicked) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-modal-keeps-keyboard");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x9");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  OpenOtherWindow(drv, 600, 600);
  ASSERT_TRUE(drv.WaitTitle("Elsewhere"));
  // Points of the main window that none of the windows covers: its caption
  // and the grey client area right of the drawing, below the coordinate
  // window.
  constexpr int kCaptionX = 600, kCaptionY = 34, kGreyX = 970, kGreyY = 520;
  struct Case {
    const char* keys;
    const char* title;
    bool elsewhereFirst;
    int x, y;
  };
  const Case cases[] = {
      {"ctrl+n", "New drawing", false, kGreyX, kGreyY},
      {"ctrl+o", "Open file", true, kCaptionX, kCaptionY},
      {"ctrl+alt+c", "CAM programming center", false, kCaptionX, kCaptionY},
      {"ctrl+n", "New drawing", true, kGreyX, kGreyY},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + (c.elsewhereFirst ? " after another program" : ""));
    ++round;
    drv.Click(kGreyX, kGreyY);
    ASSERT_TRUE(Eventually([&] { return MainWindowActive(drv); })) << ActiveTitle(drv);
    drv.Run(std::string("key ") + c.keys);
    ASSERT_TRUE(drv.WaitTitle(c.title)) << c.keys << " opened nothing";
    ASSERT_TRUE(Eventually([&] { return ActiveStartsWith(drv, c.title); })) << ActiveTitle(drv);
    ActiveWindowChanges changes(drv);
    if (c.elsewhereFirst) {
      drv.Click(700, 680);
      ASSERT_TRUE(changes.Next()) << "the other program's window was not activated";
      ASSERT_TRUE(Eventually([&] { return ActiveTitle(drv) == "Elsewhere"; })) << ActiveTitle(drv);
    }
    drv.Click(c.x, c.y);
    EXPECT_TRUE(changes.Next()) << "the window manager did not answer the click on the main window";
    EXPECT_TRUE(Eventually([&] { return ActiveStartsWith(drv, c.title); }))
        << "the click on the main window left the activation with " << ActiveTitle(drv);
    drv.Shot(std::to_string(round) + "-main-window-clicked");
    drv.Run("key Escape");
    ASSERT_TRUE(drv.WaitGone(c.title)) << "Escape did not reach the modal window";
  }
  fs::remove_all(work);
}

// With the Line tool picked, the main window activated again by a click on
// the drawing, its caption or the grey client area, or by Alt+Tab, coming
// from a field of the coordinate window or from another program: Enter
// (Confirm) and Escape (Back) reach the drawing, and the tool ends.
TEST(WindowsOnX, TheDrawingInFrontGetsTheKeysWhenTheMainWindowIsActivatedAgain) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-drawing-gets-keys");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x10");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  ASSERT_TRUE(drv.WaitTitle("Proportions")) << "the coordinate window did not open";
  OpenOtherWindow(drv, 600, 600);
  ASSERT_TRUE(drv.WaitTitle("Elsewhere"));
  int px = 0, py = 0;
  ASSERT_TRUE(drv.WindowAt("Proportions", px, py));
  // The ribbon's Drawing page: the Line tool, and Back, red while a tool is
  // at work.
  ASSERT_TRUE(drv.ClickChanging(133, 64, 20, 91)) << "the Drawing page did not show";
  const auto backOn = [&] { return Coloured(drv, 188, 82, 228, 112) > 20; };
  struct Case {
    bool fromField;     // else from another program's window
    const char* click;  // where the main window is clicked ("" : Alt+Tab)
    int x, y;
    const char* key;
  };
  const Case cases[] = {
      {true, "the drawing", 650, 420, "Return"},
      {true, "the grey client area", 500, 520, "Escape"},
      {false, "the drawing's caption", 600, 181, "Escape"},
      {false, "", 0, 0, "Return"},
  };
  int round = 0;
  for (const Case& c : cases) {
    const std::string how = *c.click ? std::string("a click on ") + c.click : "Alt+Tab";
    SCOPED_TRACE(std::string(c.fromField ? "from a field of the coordinate window" : "from another program") +
                 ", back by " + how + ", " + c.key);
    ++round;
    drv.Click(18, 90);  // Line
    ASSERT_TRUE(Eventually(backOn)) << "the Line tool did not start";
    ActiveWindowChanges changes(drv);
    if (c.fromField) drv.Click(px + 147, py - kFrameShift + 36);  // the field of the left point's X
    else drv.Click(700, 680);
    ASSERT_TRUE(changes.Next()) << "the window manager did not activate the window clicked";
    ASSERT_TRUE(Eventually([&] { return !MainWindowActive(drv); })) << ActiveTitle(drv);
    if (*c.click) drv.Click(c.x, c.y);
    else drv.Run("key alt+Tab");
    ASSERT_TRUE(Eventually([&] { return MainWindowActive(drv); })) << ActiveTitle(drv);
    drv.Run(std::string("key ") + c.key);
    EXPECT_TRUE(Eventually([&] { return !backOn(); })) << c.key << " did not reach the drawing";
    drv.Shot(std::to_string(round) + "-after-" + c.key);
    if (backOn()) {
      drv.Click(208, 100);  // Back, for the next round
      ASSERT_TRUE(Eventually([&] { return !backOn(); }));
    }
  }
  fs::remove_all(work);
}

// Right after start, File > Import...: the imported drawing takes the
// commands at once, by shortcut and by ribbon button, without a click in it.
TEST(WindowsOnX, TheFirstImportedDrawingTakesTheCommandsAtOnce) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-first-import");
  app_test::ForgetProgramSettings();
  ASSERT_NO_FATAL_FAILURE(drv.Start());
  ASSERT_NO_FATAL_FAILURE(ImportThroughTheMenu(drv, "plain_profile.dxf"));
  ASSERT_TRUE(Eventually([&] { return MainWindowHasTheKeyboard(drv); })) << ActiveTitle(drv);
  drv.Shot("imported");
  drv.Run("key ctrl+alt+c");
  ASSERT_TRUE(drv.WaitTitle("CAM programming center")) << "Ctrl+Alt+C found no active drawing";
  // Alt+F4 typed before the centre holds the keyboard is Alt alone to the
  // main window (the window manager takes F4): its key tips come up and
  // take the next click.
  ASSERT_TRUE(drv.WaitFocused("CAM programming center")) << "the CAM centre did not take the keyboard";
  ASSERT_TRUE(Eventually([&] { return ActiveStartsWith(drv, "CAM programming center"); })) << ActiveTitle(drv);
  drv.Shot("cam-centre");
  drv.Run("key alt+F4");
  ASSERT_TRUE(drv.WaitGone("CAM programming center"));
  ASSERT_TRUE(Eventually([&] { return MainWindowHasTheKeyboard(drv); })) << "the main window did not get the keyboard back";
  // The ribbon's Drawing page, then its Drawing button.
  ASSERT_TRUE(drv.ClickChanging(133, 64, 20, 91)) << "the Drawing page did not show";
  drv.Click(487, 91);
  EXPECT_TRUE(drv.WaitTitle("Drawing properties")) << "the Drawing button found no active drawing";
  drv.Shot("drawing-properties");
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Drawing properties"));
}

// With the drawings maximised, an import whose information box is closed
// leaves its own drawing in front, not the drawing imported before it.
TEST(WindowsOnX, AnImportWhoseInformationBoxWasClosedKeepsItsDrawingInFront) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-import-box");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x7");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  drv.Click(300, 181, 2);  // maximised: every drawing opens so
  const auto yellow = [&] { return drv.Count(kClientLeft, kClientTop, kClientRight, kClientBottom, 0xFFFF00, 2); };
  // What the drawing in front shows once it has been drawn: something of it
  // is, and the program and the window manager have dealt with all that
  // the import set going.
  const auto steadyYellow = [&] {
    EXPECT_TRUE(Eventually([&] { return yellow() > 0; })) << "no drawing in front";
    EXPECT_TRUE(SettledWithTheWindowManager(drv));
    return yellow();
  };
  const auto import = [&](const std::string& file, bool box) {
    ImportThroughTheMenu(drv, file, box);
    ASSERT_TRUE(Eventually([&] { return MainWindowHasTheKeyboard(drv); })) << ActiveTitle(drv);
  };
  ASSERT_NO_FATAL_FAILURE(import("plain_profile.dxf", false));
  const int first = steadyYellow();
  drv.Shot("first-import");
  ASSERT_NO_FATAL_FAILURE(import("profile_r2000.dxf", true));
  EXPECT_NE(steadyYellow(), first) << "the drawing imported before came to the front";
  drv.Shot("second-import");
  // Once the window manager has dealt with all that came before, as well.
  const std::vector<unsigned long> main = drv.Windows("Kestrane ");
  ASSERT_FALSE(main.empty());
  AfterTheWindowManagerAnswers(drv, main.front());
  EXPECT_NE(steadyYellow(), first) << "the drawing imported before came to the front";
  fs::remove_all(work);
}

namespace {

// The visible windows whose titles start with the text, and the first of
// them (0: none).
std::vector<unsigned long> WindowsNamed(Driver& drv, const std::string& title) { return drv.Windows(title); }
unsigned long WindowNamed(Driver& drv, const std::string& title) {
  const std::vector<unsigned long> all = WindowsNamed(drv, title);
  return all.empty() ? 0 : all.front();
}

// The values of a list property (windows or atoms) of a window.
std::vector<unsigned long> ListProperty(Driver& drv, unsigned long window, const char* name) {
  std::vector<unsigned long> out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  // A window gone meanwhile has no properties (and ends no test).
  XSync(drv.d, False);
  const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool read = XGetWindowProperty(drv.d, window, XInternAtom(drv.d, name, False), 0, 1024, False,
                                       AnyPropertyType, &type, &format, &count, &rest, &data) == Success;
  XSync(drv.d, False);
  XSetErrorHandler(previous);
  if (read && data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}
bool HasAtom(Driver& drv, unsigned long window, const char* property, const char* atom) {
  const std::vector<unsigned long> atoms = ListProperty(drv, window, property);
  return std::find(atoms.begin(), atoms.end(), XInternAtom(drv.d, atom, False)) != atoms.end();
}

// Whether the window manager stacks `upper` above `lower`.
bool StackedAbove(Driver& drv, unsigned long upper, unsigned long lower) {
  const std::vector<unsigned long> order = ListProperty(drv, DefaultRootWindow(drv.d), "_NET_CLIENT_LIST_STACKING");
  const auto u = std::find(order.begin(), order.end(), upper), l = std::find(order.begin(), order.end(), lower);
  return u != order.end() && l != order.end() && u > l;
}

// The window a window is transient for (0: none).
unsigned long OwnerOf(Driver& drv, unsigned long window) {
  Window owner = 0;
  return XGetTransientForHint(drv.d, window, &owner) ? owner : 0;
}

// A tool window belongs to the main window: transient for it and not on top
// of the whole desktop.
void BelongsToTheMainWindow(Driver& drv, unsigned long tool, unsigned long main, const std::string& when) {
  EXPECT_EQ(OwnerOf(drv, tool), main) << when << ": the tool window is not the main window's";
  EXPECT_FALSE(HasAtom(drv, tool, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE")) << when << ": it stays above every program";
}

// A dialog is neither minimised nor maximised on its own: it asks the window
// manager for neither (in the hints every window manager reads); one that
// offers minimising all the same (openbox minimises a window's whole family)
// does not keep the dialog and its owner minimised.
void NeitherMinimisedNorMaximised(Driver& drv, unsigned long dialog, unsigned long main, const std::string& when) {
  constexpr unsigned long kFunctionsGiven = 1, kMinimise = 8, kMaximise = 16;
  const std::vector<unsigned long> hints = ListProperty(drv, dialog, "_MOTIF_WM_HINTS");
  ASSERT_GE(hints.size(), 2u) << when << ": the window gives the window manager no hints";
  EXPECT_TRUE(hints[0] & kFunctionsGiven) << when;
  EXPECT_FALSE(hints[1] & (kMinimise | kMaximise)) << when << ": the window asks to be minimised or maximised";
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = dialog;
  e.xclient.message_type = XInternAtom(drv.d, "WM_CHANGE_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = IconicState;
  XSendEvent(drv.d, DefaultRootWindow(drv.d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(drv.d);
  auto hidden = [&](unsigned long w) { return HasAtom(drv, w, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"); };
  // The window manager's answer first (it deals with requests in turn: once
  // it has answered a later one, it has minimised), then the program's.
  AfterTheWindowManagerAnswers(drv, dialog);
  EXPECT_TRUE(Eventually([&] { return !hidden(dialog) && !hidden(main); }))
      << when << ": minimising the dialog left " << (hidden(main) ? "the main window" : "the dialog") << " minimised";
  drv.Shot("after-minimise-" + std::to_string(dialog));
}

// What the window system holds of a window the program owns: it is a
// dialog, transient for the main window, without minimise and maximise,
// stacked above the main window and above the coordinate window, which
// waits between the two where its values can still be read.
void OwnedAndAbove(Driver& drv, unsigned long owned, unsigned long main, unsigned long tool, const std::string& when) {
  EXPECT_EQ(OwnerOf(drv, owned), main) << when << ": the window is not the main window's";
  const std::vector<unsigned long> type = ListProperty(drv, owned, "_NET_WM_WINDOW_TYPE");
  EXPECT_TRUE(!type.empty() && type.front() == XInternAtom(drv.d, "_NET_WM_WINDOW_TYPE_DIALOG", False))
      << when << ": not of dialog type";
  EXPECT_TRUE(Eventually([&] { return StackedAbove(drv, owned, tool) && StackedAbove(drv, tool, main); }))
      << when << ": not the window above the coordinate window above the main window";
  BelongsToTheMainWindow(drv, tool, main, when);
  NeitherMinimisedNorMaximised(drv, owned, main, when);
  EXPECT_TRUE(Eventually([&] { return StackedAbove(drv, owned, tool) && StackedAbove(drv, tool, main); }))
      << when << ": after the minimise the windows do not stand as before";
}

}  // namespace

// A modal dialog and a message box belong to the main window: the window
// manager keeps them above it and above the tool windows, also when the main
// window is clicked, directly or after another program's window; the tool
// windows stay between them and the main window.
TEST(WindowsOnX, DialogsAndMessageBoxesStayAboveTheMainWindowAndTheToolWindows) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-owned");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x8");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  ASSERT_TRUE(drv.WaitTitle("Proportions")) << "the coordinate window did not open";
  const unsigned long main = WindowNamed(drv, "Kestrane"), tool = WindowNamed(drv, "Proportions");
  ASSERT_NE(main, 0u);
  ASSERT_NE(tool, 0u);
  OpenOtherWindow(drv, 600, 600);
  ASSERT_TRUE(drv.WaitTitle("Elsewhere"));

  drv.Menu(kFile, Row(1));  // New
  ASSERT_TRUE(drv.WaitTitle("New drawing")) << "File > New did not open the new-drawing dialog";
  ASSERT_TRUE(Eventually([&] { return ActiveStartsWith(drv, "New drawing"); })) << ActiveTitle(drv);
  const unsigned long dialog = WindowNamed(drv, "New drawing");
  OwnedAndAbove(drv, dialog, main, tool, "shown");
  drv.Shot("new-drawing");
  drv.Click(100, 530);  // the main window's client area, beside the dialog
  AfterTheWindowManagerAnswers(drv, dialog);
  drv.Shot("after-click-on-main-window");
  OwnedAndAbove(drv, dialog, main, tool, "after a click on the main window");
  drv.Click(700, 680);
  EXPECT_TRUE(Eventually([&] { return ActiveTitle(drv) == "Elsewhere"; })) << ActiveTitle(drv);
  drv.Click(100, 530);
  AfterTheWindowManagerAnswers(drv, dialog);
  drv.Shot("after-elsewhere-and-main-window");
  OwnedAndAbove(drv, dialog, main, tool, "after another program's window and the main window");
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("New drawing", x, y));
  drv.Click(x + 366, y - kFrameShift + 204);  // Cancel
  ASSERT_TRUE(drv.WaitGone("New drawing")) << "Cancel did not close the dialog";
  BelongsToTheMainWindow(drv, tool, main, "after Cancel");

  // A key pressed in the drawing marks it changed; Ctrl+X (Exit) then asks
  // whether to save it: the box stands above the coordinate window, with
  // every button in sight; Escape cancels.
  EXPECT_TRUE(Eventually([&] { return MainWindowActive(drv); })) << ActiveTitle(drv);
  drv.Run("key Right");
  drv.Run("key ctrl+x");
  unsigned long box = 0;
  ASSERT_TRUE(Eventually([&] {
    for (unsigned long w : WindowsNamed(drv, "Kestrane"))
      if (w != main) box = w;
    return box != 0;
  })) << "Ctrl+X asked nothing";
  drv.Shot("exit-question");
  OwnedAndAbove(drv, box, main, tool, "the question of Exit");
  drv.Run("key Escape");
  EXPECT_TRUE(Eventually([&] { return WindowsNamed(drv, "Kestrane").size() == 1; })) << "Escape did not close the box";
  BelongsToTheMainWindow(drv, tool, main, "after the question");
  drv.Shot("question-cancelled");
  fs::remove_all(work);
}

namespace {

// A copy of the sample drawing whose first layer skips along Z: the line
// after the taper starts at Z 14 where the taper ends at Z 12.
fs::path BrokenSample(const fs::path& work, const std::string& name) {
  const fs::path path = Sample(work, name);
  std::string text = app_test::ReadFile(path);
  const std::string from = "\n12.0\r\n15.0\r\n35.0\r\n15.0\r\n";
  const size_t at = text.find(from);
  if (at == std::string::npos) return {};
  text.replace(at, from.size(), "\n14.0\r\n15.0\r\n35.0\r\n15.0\r\n");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

// The box that tells on open where a layer is no chain (its title is the
// program's name alone), once it is up.
unsigned long BoxOnOpen(Driver& drv) {
  unsigned long box = 0;
  Eventually([&] {
    box = WindowNamed(drv, "Kestrane$");
    return box != 0;
  });
  return box;
}

}  // namespace

// The box that tells where a layer is no chain belongs to the main window,
// as every box on open does, and stands above it and the coordinate window:
// on the command line at start-up and through File > Open.
TEST(WindowsOnX, TheBoxToldOnOpenOfALayerThatIsNoChainBelongsToTheMainWindow) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-chain-box");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-chain");
  const fs::path first = BrokenSample(work, "a.dw1"), second = BrokenSample(work, "b.dw1");
  ASSERT_FALSE(first.empty()) << "the sample drawing no longer holds the taper this test breaks";
  ASSERT_NO_FATAL_FAILURE(drv.Start({first.string()}));
  for (const char* when : {"on the command line", "through File > Open"}) {
    SCOPED_TRACE(when);
    if (std::string(when) != "on the command line") {
      ASSERT_TRUE(Eventually([&] { return MainWindowActive(drv); })) << ActiveTitle(drv);
      ASSERT_NO_FATAL_FAILURE(OpenThroughTheMenu(drv, second));
    }
    const unsigned long box = BoxOnOpen(drv);
    ASSERT_NE(box, 0u) << "no box told the break";
    const unsigned long main = WindowNamed(drv, "Kestrane "), tool = WindowNamed(drv, "Proportions");
    ASSERT_NE(main, 0u);
    ASSERT_NE(tool, 0u);
    drv.Shot(std::string("chain-box-") + (std::string(when) == "on the command line" ? "at-start" : "by-open"));
    OwnedAndAbove(drv, box, main, tool, when);
    ASSERT_TRUE(drv.WaitFocused("Kestrane$")) << "the box did not take the keyboard";
    drv.Run("key Return");
    ASSERT_TRUE(drv.WaitGone("Kestrane$")) << "Enter did not close the box";
  }
  drv.Run("key ctrl+x");
  fs::remove_all(work);
}

namespace {

// Asks the window manager to maximise a window, as its maximise button does.
void Maximise(Driver& drv, unsigned long window) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(drv.d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(drv.d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = static_cast<long>(XInternAtom(drv.d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 1;  // as the user asks
  XSendEvent(drv.d, DefaultRootWindow(drv.d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(drv.d);
}

}  // namespace

// The tool windows belong to the main window: above it, also maximised,
// and below another program's window the user switched to; while a modal
// window is up they stand between it and the main window, also after a
// click on the main window.
TEST(WindowsOnX, ToolWindowsStayWithTheMainWindowAndBelowItsModalWindows) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-tool-windows-owned");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x9");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  ASSERT_TRUE(drv.WaitTitle("Proportions")) << "the coordinate window did not open";
  const unsigned long main = WindowNamed(drv, "Kestrane"), tool = WindowNamed(drv, "Proportions");
  ASSERT_NE(main, 0u);
  ASSERT_NE(tool, 0u);
  BelongsToTheMainWindow(drv, tool, main, "opened");
  Maximise(drv, main);
  EXPECT_TRUE(Eventually([&] { return HasAtom(drv, main, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ"); }))
      << "the main window was not maximised";
  drv.Click(100, 530);
  EXPECT_TRUE(Eventually([&] { return StackedAbove(drv, tool, main); })) << "the maximised main window covers it";
  drv.Shot("maximised");

  // Another program's window over the coordinate window, clicked: it covers
  // the coordinate window, which no longer stands over every program.
  const TGeometry at = GeometryOf(drv, "Proportions");
  const unsigned long other = OpenOtherWindow(drv, at.x, at.y);
  ASSERT_TRUE(drv.WaitTitle("Elsewhere"));
  drv.Click(at.x + 100, at.y + 60);
  EXPECT_TRUE(Eventually([&] { return ActiveTitle(drv) == "Elsewhere"; })) << ActiveTitle(drv);
  EXPECT_TRUE(Eventually([&] { return StackedAbove(drv, other, tool); }))
      << "the coordinate window stays over another program's window";
  drv.Shot("elsewhere-over-the-coordinate-window");
  // Back in the main window, the coordinate window comes along above it.
  drv.Click(100, 530);
  EXPECT_TRUE(Eventually([&] { return StackedAbove(drv, tool, main) && StackedAbove(drv, main, other); }))
      << "the coordinate window did not come back with the main window";
  drv.Shot("back-in-the-main-window");

  // The CAM centre: above the coordinate window, which stays above the main
  // window also after a click on the main window.
  EXPECT_TRUE(Eventually([&] { return MainWindowActive(drv); })) << ActiveTitle(drv);
  drv.Run("key ctrl+alt+c");
  ASSERT_TRUE(drv.WaitTitle("CAM programming center")) << "the CAM centre did not open";
  const unsigned long centre = WindowNamed(drv, "CAM programming center");
  OwnedAndAbove(drv, centre, main, tool, "the CAM centre");
  drv.Click(100, 530);
  AfterTheWindowManagerAnswers(drv, centre);
  drv.Shot("cam-centre-after-click-on-main-window");
  OwnedAndAbove(drv, centre, main, tool, "the CAM centre after a click on the main window");
  fs::remove_all(work);
}

// Help > About is a dialog of the main window that Escape and Enter close,
// as every box that only tells something.
TEST(WindowsOnX, TheAboutBoxIsADialogThatEscapeAndEnterClose) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-about-keys");
  app_test::ForgetProgramSettings();
  ASSERT_NO_FATAL_FAILURE(drv.Start());
  const unsigned long main = WindowNamed(drv, "Kestrane");
  ASSERT_NE(main, 0u);
  for (const char* key : {"Escape", "Return"}) {
    drv.Menu(kHelp, Row(1));
    ASSERT_TRUE(drv.WaitTitle("About")) << "the about box did not open";
    const unsigned long about = WindowNamed(drv, "About");
    EXPECT_EQ(OwnerOf(drv, about), main);
    const std::vector<unsigned long> type = ListProperty(drv, about, "_NET_WM_WINDOW_TYPE");
    EXPECT_TRUE(!type.empty() && type.front() == XInternAtom(drv.d, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    ASSERT_TRUE(Eventually([&] { return ActiveTitle(drv) == "About"; })) << ActiveTitle(drv);
    drv.Shot(std::string("about-before-") + key);
    drv.Run(std::string("key ") + key);
    EXPECT_TRUE(drv.WaitGone("About")) << key << " did not close the about box";
  }
}

namespace {

// A window state the window manager sets at once and that changes nothing
// the test looks at: asked for after other requests, its arrival shows that
// the window manager has dealt with them.
void AfterTheWindowManagerAnswers(Driver& drv, unsigned long window) {
  EXPECT_TRUE(drv.WindowManagerAnswered(window)) << "the window manager did not answer";
}

}  // namespace

// A dialog without a sizing border keeps its size: the window manager offers
// neither resizing nor maximising it, and a request to maximise it and a
// drag of its corner leave it as it was.
TEST(WindowsOnX, ADialogWithoutASizingBorderIsNeitherResizedNorMaximised) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-fixed-dialog");
  app_test::ForgetProgramSettings();
  ASSERT_NO_FATAL_FAILURE(drv.Start());
  drv.Menu(kFile, Row(1));  // New
  ASSERT_TRUE(drv.WaitTitle("New drawing")) << "File > New did not open the new-drawing dialog";
  const unsigned long dialog = WindowNamed(drv, "New drawing");
  ASSERT_NE(dialog, 0u);
  const TGeometry before = GeometryOf(drv, "New drawing");
  XSizeHints hints{};
  long given = 0;
  ASSERT_TRUE(XGetWMNormalHints(drv.d, dialog, &hints, &given));
  EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize)) << "no fixed size in the size hints";
  EXPECT_EQ(hints.min_width, before.width);
  EXPECT_EQ(hints.min_height, before.height);
  EXPECT_EQ(hints.max_width, before.width);
  EXPECT_EQ(hints.max_height, before.height);
  // What the window manager makes of it.
  auto allowed = [&](const char* action) { return HasAtom(drv, dialog, "_NET_WM_ALLOWED_ACTIONS", action); };
  EXPECT_TRUE(Eventually([&] { return allowed("_NET_WM_ACTION_MOVE"); })) << "the window manager allows nothing";
  EXPECT_FALSE(allowed("_NET_WM_ACTION_RESIZE"));
  EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_VERT"));
  drv.Shot("new-drawing");

  Maximise(drv, dialog);
  AfterTheWindowManagerAnswers(drv, dialog);
  EXPECT_FALSE(HasAtom(drv, dialog, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ")) << "the dialog was maximised";
  EXPECT_EQ(Text(GeometryOf(drv, "New drawing")), Text(before)) << "a request to maximise changed the dialog";
  // Alt and the right button drag the nearest corner of a window outwards.
  const int cx = before.x + before.width - 20, cy = before.y + before.height - 20;
  drv.Run("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " keydown alt mousedown 3 mousemove " +
          std::to_string(cx + 60) + " " + std::to_string(cy + 40) + " mousemove " + std::to_string(cx + 120) + " " +
          std::to_string(cy + 80) + " mouseup 3 keyup alt");
  AfterTheWindowManagerAnswers(drv, dialog);
  drv.Shot("after-maximise-and-drag");
  EXPECT_EQ(Text(GeometryOf(drv, "New drawing")), Text(before)) << "a drag of the corner resized the dialog";
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("New drawing", x, y));
  drv.Click(x + 366, y - kFrameShift + 204);  // Cancel
  EXPECT_TRUE(drv.WaitGone("New drawing")) << "Cancel did not close the dialog";
}

namespace {

// The title the window manager shows for a window.
std::string TitleOf(Driver& drv, unsigned long window) {
  std::string out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(drv.d, window, XInternAtom(drv.d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(drv.d, "UTF8_STRING", False), &type, &format, &count, &rest, &data) == Success &&
      data && format == 8)
    out.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return out;
}

// The rectangle of the screen a window takes with the frame the window
// manager draws around it.
TGeometry FrameOf(Driver& drv, unsigned long window) {
  TGeometry g;
  XWindowAttributes a{};
  Window child = 0;
  if (!XGetWindowAttributes(drv.d, window, &a) ||
      !XTranslateCoordinates(drv.d, window, DefaultRootWindow(drv.d), 0, 0, &g.x, &g.y, &child))
    return g;
  g.width = a.width;
  g.height = a.height;
  const std::vector<unsigned long> e = ListProperty(drv, window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
  if (e.size() == 4) {
    g.x -= static_cast<int>(e[0]);
    g.y -= static_cast<int>(e[2]);
    g.width += static_cast<int>(e[0] + e[1]);
    g.height += static_cast<int>(e[2] + e[3]);
  }
  return g;
}

// A fixed dialog asks the window manager for neither minimising nor
// maximising, in the functions and the decorations it asks for; the window
// manager allows no maximising.
void OffersNeitherMinimiseNorMaximise(Driver& drv, unsigned long dialog, const std::string& what) {
  constexpr unsigned long kFunctionMinimise = 8, kFunctionMaximise = 16, kDecorationMinimise = 32,
                          kDecorationMaximise = 64;
  const std::vector<unsigned long> hints = ListProperty(drv, dialog, "_MOTIF_WM_HINTS");
  ASSERT_GE(hints.size(), 3u) << what << ": no hints";
  EXPECT_TRUE((hints[0] & 1) && !(hints[1] & (kFunctionMinimise | kFunctionMaximise))) << what;
  EXPECT_FALSE((hints[0] & 2) && (hints[2] & (1 | kDecorationMinimise | kDecorationMaximise))) << what;
  EXPECT_TRUE(Eventually([&] { return HasAtom(drv, dialog, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MOVE"); }))
      << what;
  EXPECT_FALSE(HasAtom(drv, dialog, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_HORZ")) << what;
  EXPECT_FALSE(HasAtom(drv, dialog, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_VERT")) << what;
}

}  // namespace

// The window manager's title of the main window is the caption the ribbon
// draws, with a maximised drawing's path too. The coordinate window opens
// below the ribbon and below a drawing's caption, so that it covers neither
// the help button, nor a maximised drawing's buttons, nor after Tile the
// right drawing's; moved and resized so that its ribbon comes under the
// coordinate window, the main window has it move down below its controls.
TEST(WindowsOnX, TheTitleIsTheCaptionAndToolWindowsKeepOffTheMainWindowsControls) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-title-and-tool-places");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x10");
  const fs::path drawing = Sample(work, "a.dw1");
  ASSERT_NO_FATAL_FAILURE(drv.Start({drawing.string()}));
  ASSERT_TRUE(drv.WaitTitle("Proportions")) << "the coordinate window did not open";
  const unsigned long main = WindowNamed(drv, "Kestrane"), tool = WindowNamed(drv, "Proportions");
  ASSERT_NE(main, 0u);
  ASSERT_NE(tool, 0u);
  const std::string title = TitleOf(drv, main);
  EXPECT_EQ(title.rfind("Kestrane ", 0), 0u) << title;
  EXPECT_NE(title.find(" build "), std::string::npos) << title << ": not the caption drawn";
  EXPECT_NE(title.back(), ' ') << "'" << title << "'";
  auto clear = [&](int controlsBottom) {
    const TGeometry f = FrameOf(drv, tool);
    return f.width > 0 && f.y >= controlsBottom;
  };
  EXPECT_TRUE(Eventually([&] { return clear(kControlsBottom); })) << "over the ribbon: " << Text(FrameOf(drv, tool));
  drv.Shot("opened");

  // The drawing maximised: its path joins the title.
  drv.Click(733, 181);  // its maximise button
  EXPECT_TRUE(Eventually([&] { return TitleOf(drv, main) == title + " - [" + drawing.string() + "]"; }))
      << TitleOf(drv, main);
  EXPECT_TRUE(clear(kControlsBottom)) << Text(FrameOf(drv, tool));
  drv.Shot("maximised");

  // A second drawing, and Tile.
  drv.Menu(kFile, Row(1));
  ASSERT_TRUE(drv.WaitTitle("New drawing"));
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("New drawing", x, y));
  drv.Click(x + 272, y - kFrameShift + 204);  // OK
  ASSERT_TRUE(drv.WaitGone("New drawing"));
  drv.Menu(kWindow, Row(1));  // Tile
  EXPECT_TRUE(Eventually([&] { return TitleOf(drv, main) == title; })) << TitleOf(drv, main);
  drv.Shot("tiled");
  EXPECT_TRUE(clear(kControlsBottom)) << Text(FrameOf(drv, tool));

  // The main window lower on the screen and shorter: its ribbon would lie
  // under the coordinate window.
  drv.Run("windowmove " + std::to_string(main) + " 0 150 windowsize " + std::to_string(main) + " 1024 560");
  EXPECT_TRUE(Eventually([&] { return clear(150 + kControlsBottom); })) << Text(FrameOf(drv, tool));
  drv.Shot("moved-and-resized");
  fs::remove_all(work);
}

// Dialogs opened by keys typed in a field of the coordinate window belong to
// the main window, not to the coordinate window; fixed dialogs ask the
// window manager for neither minimising nor maximising.
TEST(WindowsOnX, DialogsOpenedFromAToolWindowBelongToTheMainWindow) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-dialogs-of-tool-windows");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x11");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  ASSERT_TRUE(drv.WaitTitle("Proportions")) << "the coordinate window did not open";
  const unsigned long main = WindowNamed(drv, "Kestrane"), tool = WindowNamed(drv, "Proportions");
  ASSERT_NE(main, 0u);
  ASSERT_NE(tool, 0u);
  auto intoTheField = [&] {
    const TGeometry f = FrameOf(drv, tool);
    Window child = 0;
    int cx = 0, cy = 0;
    XTranslateCoordinates(drv.d, tool, DefaultRootWindow(drv.d), 0, 0, &cx, &cy, &child);
    drv.Click(cx + 146, cy + 15);  // the first field
    EXPECT_TRUE(Eventually([&] { return ActiveTitle(drv) == "Proportions"; })) << ActiveTitle(drv) << Text(f);
    EXPECT_TRUE(drv.WaitFocused("Proportions")) << "the coordinate window did not take the keyboard";
  };

  intoTheField();
  drv.Run("key ctrl+n");
  ASSERT_TRUE(drv.WaitTitle("New drawing")) << "Ctrl+N in the field opened nothing";
  const unsigned long dialog = WindowNamed(drv, "New drawing");
  drv.Shot("new-drawing");
  EXPECT_EQ(OwnerOf(drv, dialog), main) << "the new-drawing dialog is not the main window's";
  OffersNeitherMinimiseNorMaximise(drv, dialog, "New drawing");
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("New drawing", x, y));
  drv.Click(x + 272, y - kFrameShift + 204);  // OK: a new drawing, never saved
  ASSERT_TRUE(drv.WaitGone("New drawing"));

  intoTheField();
  drv.Run("key ctrl+s");
  ASSERT_TRUE(drv.WaitTitle("Save file as")) << "Ctrl+S in the field asked for no name";
  ASSERT_TRUE(drv.WaitFocused("Save file as")) << "the save dialog did not take the keyboard";
  drv.Shot("save-as");
  EXPECT_EQ(OwnerOf(drv, WindowNamed(drv, "Save file as")), main) << "the save dialog is not the main window's";
  drv.Run("key Escape");
  ASSERT_TRUE(drv.WaitGone("Save file as"));

  drv.Menu(kHelp, Row(1));
  ASSERT_TRUE(drv.WaitTitle("About"));
  ASSERT_TRUE(drv.WaitFocused("About")) << "the about box did not take the keyboard";
  OffersNeitherMinimiseNorMaximise(drv, WindowNamed(drv, "About"), "About");
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("About"));
  fs::remove_all(work);
}

// A text the coordinate window refuses is told once, in a box of the main
// window; closed, the box gives the keyboard back to the field it came
// from, not to the main window: typed on, the keys reach the field again.
TEST(WindowsOnX, ABoxOpenedFromAToolWindowGivesTheKeyboardBackToItsField) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("windows-on-x-keyboard-back-to-the-tool-window");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-windows-x12");
  ASSERT_NO_FATAL_FAILURE(drv.Start({Sample(work, "a.dw1").string()}));
  ASSERT_TRUE(drv.WaitTitle("Proportions")) << "the coordinate window did not open";
  const unsigned long tool = WindowNamed(drv, "Proportions");
  ASSERT_NE(tool, 0u);
  Window child = 0;
  int cx = 0, cy = 0;
  XTranslateCoordinates(drv.d, tool, DefaultRootWindow(drv.d), 0, 0, &cx, &cy, &child);
  drv.Click(cx + 146, cy + 15);  // the first field
  ASSERT_TRUE(Eventually([&] { return ActiveTitle(drv) == "Proportions"; })) << ActiveTitle(drv);
  ASSERT_TRUE(drv.WaitFocused("Proportions")) << "the coordinate window did not take the keyboard";
  const auto boxes = [&] { return WindowsNamed(drv, "Kestrane$").size(); };
  for (const char* typed : {"abc", "xyz"}) {
    SCOPED_TRACE(typed);
    drv.Run("key ctrl+a");
    drv.Run(std::string("type --delay 40 ") + typed);
    drv.Run("key Return");
    ASSERT_TRUE(Eventually([&] { return boxes() > 0; })) << "no refusal: the keys did not reach the field";
    // Return reaches the box once it holds the keyboard; before, it would
    // go to the field and apply the refused text again.
    ASSERT_TRUE(drv.WaitFocused("Kestrane$")) << "the box did not take the keyboard";
    drv.Shot(std::string("refused-") + typed);
    EXPECT_EQ(boxes(), 1u) << "the refusal was told more than once";
    drv.Run("key Return");
    ASSERT_TRUE(Eventually([&] { return boxes() == 0; })) << "the box did not close";
    EXPECT_TRUE(Eventually([&] { return ActiveTitle(drv) == "Proportions"; }))
        << "the keyboard went to " << ActiveTitle(drv);
    // Closing a second box, if one came, leaves nothing open for the next round.
    for (size_t left = boxes(); left > 0; left = boxes()) {
      ASSERT_TRUE(drv.WaitFocused("Kestrane$"));
      drv.Run("key Return");
      ASSERT_TRUE(Eventually([&] { return boxes() < left; })) << "a box did not close";
    }
  }
  fs::remove_all(work);
}
