// The main window in the built program, driven by real X input events on a
// virtual X server with a window manager: the application menu's item texts,
// the ribbon's key tips from Alt, a collapsed group's popup in a narrow
// window and the buttons of a maximised drawing. Screenshots of every step
// stay in the build folder; "key-tips-menu-and-hint" among the key-tip test's
// shows the main window with a drawing, the application menu with its key
// tips and a hint.
#include <gtest/gtest.h>

#include "XDriver.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct MainDriver : app_test::XDriver {
  MainDriver() { withWindowManager = true; }
  // Pixels darker than half brightness within a rectangle, and the rightmost
  // column holding one (-1: none).
  int Dark(int x0, int y0, int x1, int y1, int* right = nullptr) {
    int n = 0, r = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned long p = Pixel(x, y);
        const int lum = int(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
        if (lum < 0x80) {
          ++n;
          r = std::max(r, x);
        }
      }
    if (right) *right = r;
    return n;
  }
  // Rests the pointer on the ribbon's button at (x, y) and waits for its
  // hint: a window shown since, below the ribbon. What the user sees at the
  // hint's place on the screen is the hint: its bold title dark at its top
  // left on its light face, nothing of another window over it. The main
  // window keeps the keyboard. Gives the hint's place.
  void ExpectHintOf(int x, int y, XWindowAttributes& hint) {
    const std::vector<unsigned long> before = ShownWindows();
    Run("mousemove " + std::to_string(x) + " " + std::to_string(y - 5));
    ASSERT_TRUE(Settled()) << "the program did not deal with the pointer's move";
    Run("mousemove " + std::to_string(x) + " " + std::to_string(y));
    hint = {};
    unsigned long shown = 0;
    ASSERT_TRUE(WaitUntil([&] {
      for (unsigned long w : ShownWindows())
        if (std::find(before.begin(), before.end(), w) == before.end() && XGetWindowAttributes(d, w, &hint) &&
            hint.y > y && hint.width > 100)
          return (shown = w) != 0;
      return false;
    })) << "no hint was shown for the button at " << x << ", " << y;
    // Drawn once the program has dealt with its showing.
    ASSERT_TRUE(Settled());
    const int title = Dark(hint.x + 2, hint.y + 2, hint.x + hint.width / 2, hint.y + 18);
    int face = 0, all = 0;
    for (int py = hint.y + 2; py < hint.y + hint.height - 2; py += 2)
      for (int px = hint.x + 2; px < hint.x + hint.width - 2; px += 2, ++all) {
        const unsigned long p = Pixel(px, py);
        face += ((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xD0 && (p & 0xFF) > 0xD0;
      }
    EXPECT_GT(title, 10) << "the hint's title is not on the screen at " << hint.x << ", " << hint.y;
    EXPECT_GT(face, all * 3 / 5) << "the hint's light face is not on the screen at " << hint.x << ", " << hint.y;
    // The keyboard stays where it was (the main window, an open menu).
    Window focus = None, root = None, parent = None, *children = nullptr;
    int revert = 0;
    unsigned int n = 0;
    XGetInputFocus(d, &focus, &revert);
    for (Window w = focus; w != None && w != PointerRoot; w = parent) {
      EXPECT_NE(w, shown) << "the hint took the keyboard";
      if (!XQueryTree(d, w, &root, &parent, &children, &n) || parent == root) break;
      if (children) XFree(children);
      children = nullptr;
    }
    if (children) XFree(children);
  }
  // Some empty ribbon space: a click there gives the main window the keyboard.
  void FocusMainWindow() { Click(700, 120); }
  // The key tips below the Home and Drawing tabs (H and D).
  int TabTips() { return Dark(67, 73, 79, 84) + Dark(127, 73, 139, 84); }
  // The main window asked for the size, as a user's drag of its border
  // asks, and waited for until the window manager has given it a new size
  // (no smaller than the window allows) and its ribbon has drawn itself again.
  void Resize(int width, int height) {
    const std::vector<unsigned long> main = Windows("Kestrane");
    ASSERT_FALSE(main.empty()) << "no main window";
    const auto size = [&] {
      XWindowAttributes a{};
      XGetWindowAttributes(d, main.front(), &a);
      return std::pair(a.width, a.height);
    };
    const std::pair<int, int> before = size();
    Run("windowsize " + std::to_string(main.front()) + " " + std::to_string(width) + " " + std::to_string(height));
    ASSERT_TRUE(WaitUntil([&] { return size() != before; }))
        << "the main window did not take the size " << width << "x" << height;
    ASSERT_TRUE(WaitPainted(20, 64)) << "the ribbon was not drawn again";
  }
  fs::path work, drawing;
  void StartWithDrawing(const std::string& prefix) {
    app_test::ForgetProgramSettings();
    work = app_test::NewWorkFolder(prefix);
    drawing = work / "shaft.dw1";
    fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", drawing);
    ASSERT_NO_FATAL_FAILURE(Start({drawing.string()}));
  }
};

// The CAM centre's window title.
constexpr const char* kCamCentre = "CAM programming center";

// The orb button and the rows of the application menu's "Save As..." item.
constexpr int kOrbX = 24, kOrbY = 44;
constexpr int kSaveAsTop = 200, kSaveAsBottom = 220, kTextLeft = 50, kTextRight = 135;

TEST(MainWindowEndToEnd, TheApplicationMenuWritesItsItemsInItsOwnFontWithOrWithoutADrawing) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  MainDriver drv;
  drv.KeepShotsIn("main-window-application-menu-screenshots");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-menu-e2e"));
  for (const char* state : {"with-drawing", "without-drawing"}) {
    SCOPED_TRACE(state);
    const int shown = drv.ShownWindowCount();
    ASSERT_TRUE(drv.ClickOpening(kOrbX, kOrbY, kTextLeft, kSaveAsBottom)) << "the application menu did not open";
    // Painted: the column's background below the item is no longer black.
    EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Pixel(kTextLeft + 10, kSaveAsBottom + 6) != 0; }));
    EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(kTextLeft, kSaveAsTop, kTextRight, kSaveAsBottom) > 15; }))
        << "the caption is not written";
    EXPECT_TRUE(drv.WaitPainted(kTextLeft + 30, kSaveAsTop + 10)) << "the menu was not painted";
    // Dark text of the menu's own font: in the bold caption font it ran
    // out to about x = 120.
    int right = -1;
    EXPECT_GT(drv.Dark(kTextLeft, kSaveAsTop, kTextRight, kSaveAsBottom, &right), 15) << "the caption is written";
    drv.Shot(std::string("application-menu-") + state);
    EXPECT_LT(right, 112) << "the caption is written in the menu's font";
    // Around the text the column's own background (as below the item), not
    // a box behind it: "Save As..." stands on one line, and nothing but its
    // letters differs from the background to the right of the picture.
    const unsigned long column = drv.Pixel(kTextLeft + 10, kSaveAsBottom + 6);
    int ink = -1, top = 10000;
    for (int y = kSaveAsTop - 10; y < kSaveAsBottom; ++y)
      for (int x = kTextLeft + 5; x < kTextLeft + 68; ++x)
        if (drv.Pixel(x, y) != column) ink = std::max(ink, x), top = std::min(top, y);
    EXPECT_GT(ink, kTextLeft + 45) << "the whole caption on one line";
    EXPECT_LT(ink, kTextLeft + 64) << "no box behind the caption";
    EXPECT_GE(top, kSaveAsTop - 6) << "no second line above the row";
    drv.Run("key Escape");
    ASSERT_TRUE(MainDriver::WaitUntil([&] { return drv.ShownWindowCount() <= shown; })) << "Escape left the menu open";
    // Close (Home page) leaves the program without a drawing: the
    // drawing's caption goes.
    const unsigned long caption = drv.Pixel(150, 176);
    drv.Click(174, 110);
    if (std::string(state) == "with-drawing") {
      ASSERT_TRUE(MainDriver::WaitUntil([&] { return drv.Pixel(150, 176) != caption; })) << "Close left the drawing";
    }
  }
  drv.Run("key ctrl+x");
  EXPECT_EQ(drv.program.Wait(app_test::XDriver::kBound), 0);
  fs::remove_all(drv.work);
}

TEST(MainWindowEndToEnd, AltShowsTheKeyTipsAndTypedOnesOpenTheCamCentre) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  MainDriver drv;
  drv.KeepShotsIn("main-window-key-tips-screenshots");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-keytips-e2e"));
  const unsigned long bar = drv.Pixel(4, 9);
  drv.FocusMainWindow();
  ASSERT_TRUE(drv.WaitFocused("Kestrane")) << "the main window did not take the keyboard";
  drv.Run("key alt");
  // The key tips below the tabs, not the Drawing tab's own caption (dark
  // before Alt too): a D typed before they are up is an ordinary key that
  // spoils "Alt alone", and no key tips come.
  ASSERT_TRUE(MainDriver::WaitUntil([&] { return drv.TabTips() > 6; })) << "Alt did not show the tabs' key tips";
  drv.Shot("alt");
  EXPECT_EQ(drv.Pixel(4, 9), bar) << "Alt leaves the menu bar alone";
  // D selects the Drawing page, CC the CAM centre's button.
  drv.Run("key d");
  drv.Shot("drawing-page-key-tips");
  drv.Run("key c");
  drv.Run("key c");
  ASSERT_TRUE(drv.WaitTitle(kCamCentre)) << "the CAM centre did not open";
  ASSERT_TRUE(drv.WaitFocused(kCamCentre)) << "the CAM centre did not take the keyboard";
  drv.Shot("cam-centre-by-key-tips");
  drv.Run("key Escape");
  ASSERT_TRUE(drv.WaitGone(kCamCentre)) << "the CAM centre did not close";

  // Alt, then L: the application menu drops with its items' key tips; the
  // pointer over a ribbon button (the drawing properties) shows
  // its Office hint.
  drv.FocusMainWindow();
  ASSERT_TRUE(drv.WaitFocused("Kestrane")) << "the main window did not take the keyboard back";
  drv.Run("key alt");
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.TabTips() > 6; })) << "the tabs' key tips are not up";
  // The menu's Preferences button, below its items, once the menu drops.
  const unsigned long underPreferences = drv.Pixel(91, 319);
  drv.Run("key l");
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Pixel(91, 319) != underPreferences; }))
      << "the application menu did not drop";
  EXPECT_TRUE(drv.WaitPainted(91, 319)) << "the application menu was not painted";
  XWindowAttributes hint{};
  EXPECT_NO_FATAL_FAILURE(drv.ExpectHintOf(487, 92, hint));
  drv.Shot("key-tips-menu-and-hint");
  drv.Run("key Escape");
  fs::remove_all(drv.work);
}

// Without a drawing the Home page's first group holds no enabled button that
// could take the focus; its key tips still run their commands. A toolbar
// button shows the Office hint (title and text) below its group, as glow
// buttons do. The ribbon is kept at full width and at 600 pixels.
TEST(MainWindowEndToEnd, WithoutADrawingKeyTipsRunTheirCommandsAndToolbarButtonsShowTheOfficeHint) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  MainDriver drv;
  drv.KeepShotsIn("main-window-no-drawing-screenshots");
  app_test::ForgetProgramSettings();
  ASSERT_NO_FATAL_FAILURE(drv.Start());
  drv.Shot("ribbon-full-width");
  drv.FocusMainWindow();
  ASSERT_TRUE(drv.WaitFocused("Kestrane")) << "the main window did not take the keyboard";
  drv.Run("key alt");
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.TabTips() > 6; })) << "the tabs' key tips are not up";
  drv.Run("key h");
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(206, 134, 224, 154) > 3; })) << "the Import button's key tip, below it";
  drv.Shot("home-page-key-tips-without-a-drawing");
  drv.Run("key i");
  ASSERT_TRUE(drv.WaitTitle("Import")) << "the key tip did not run Import";
  // Clicked once the window manager has placed it and it has drawn itself.
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("Import", x, y));
  ASSERT_TRUE(drv.WaitPainted(667, 433)) << "the import window was not painted";
  drv.Shot("import-by-key-tip");
  drv.Click(667, 433);  // Cancel
  ASSERT_TRUE(drv.WaitGone("Import"));

  ASSERT_TRUE(drv.ClickChanging(133, 64, 20, 91)) << "the Drawing page did not show";
  ASSERT_TRUE(drv.WaitPainted(437, 91)) << "the Drawing page was not painted";
  // "Points", a toolbar button: the hint stands below the View group with
  // its bold title, not at the pointer over the button's picture.
  XWindowAttributes hint{};
  ASSERT_NO_FATAL_FAILURE(drv.ExpectHintOf(437, 91, hint));
  EXPECT_EQ(hint.x, 425);
  EXPECT_EQ(hint.y, 170);
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(428, 174, 520, 188) > 10; })) << "the hint's title below the group";
  drv.Shot("office-hint-on-a-toolbar-button");
  EXPECT_GT(drv.Dark(428, 82, 448, 102), 5) << "the button's picture stays in sight";

  ASSERT_NO_FATAL_FAILURE(drv.Resize(600, 500));
  drv.Shot("ribbon-at-600-pixels");
  drv.Run("key ctrl+x");
  EXPECT_EQ(drv.program.Wait(app_test::XDriver::kBound), 0);
}

TEST(MainWindowEndToEnd, ANarrowWindowReachesTheCamCentreThroughACollapsedGroup) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  MainDriver drv;
  drv.KeepShotsIn("main-window-narrow-screenshots");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-narrow-e2e"));
  ASSERT_NO_FATAL_FAILURE(drv.Resize(600, 500));
  ASSERT_TRUE(drv.ClickChanging(142, 64, 20, 91)) << "the Drawing page did not show";
  // The last group ("Tools") collapsed into one button with its caption.
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(470, 114, 508, 128) > 5; })) << "the collapsed group's caption";
  drv.Shot("narrow-drawing-page");
  ASSERT_TRUE(drv.ClickOpening(488, 110, 506, 180)) << "the collapsed group's popup did not open";
  drv.Shot("collapsed-group-popup");
  drv.Click(506, 180);  // "CAM center" in the popup
  ASSERT_TRUE(drv.WaitTitle(kCamCentre)) << "the CAM centre did not open";
  ASSERT_TRUE(drv.WaitFocused(kCamCentre)) << "the CAM centre did not take the keyboard";
  drv.Shot("cam-centre-from-the-popup");
  drv.Run("key Escape");
  ASSERT_TRUE(drv.WaitGone(kCamCentre));
  fs::remove_all(drv.work);
}

// Key tips go when a shortcut runs its command: Alt, H, Escape (back at the
// tabs' key tips), then Ctrl+O leaves none over the open dialog. In a narrow
// window a collapsed group's popup opened by key tips (Alt, D, GZ) closes on
// Escape, and the page's key tips show again.
TEST(MainWindowEndToEnd, AShortcutEndsTheKeyTipsAndEscapeClosesAPopupTheyOpened) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  MainDriver drv;
  drv.KeepShotsIn("main-window-key-tips-end-screenshots");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-keytips-end-e2e"));
  // Below the Home and Drawing tabs: their key tips H and D.
  auto tabTips = [&] { return drv.TabTips(); };
  drv.FocusMainWindow();
  ASSERT_TRUE(drv.WaitFocused("Kestrane")) << "the main window did not take the keyboard";
  drv.Run("key alt");
  ASSERT_TRUE(MainDriver::WaitUntil([&] { return tabTips() > 6; })) << "Alt did not show the tabs' key tips";
  drv.Run("key h");
  ASSERT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(206, 134, 224, 154) > 3; })) << "the Home page's key tips";
  drv.Run("key Escape");
  ASSERT_TRUE(MainDriver::WaitUntil([&] { return tabTips() > 6; })) << "the tabs' key tips are not up";
  drv.Shot("tabs-key-tips-after-escape");
  drv.Run("key ctrl+o");
  ASSERT_TRUE(drv.WaitTitle("Open file")) << "Ctrl+O did not open the dialog";
  ASSERT_TRUE(drv.WaitFocused("Open file")) << "the dialog did not take the keyboard";
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return tabTips() < 3; })) << "the key tips stayed through the shortcut";
  drv.Shot("open-dialog-without-key-tips");
  drv.Run("key Escape");
  ASSERT_TRUE(drv.WaitGone("Open file"));

  ASSERT_NO_FATAL_FAILURE(drv.Resize(500, 576));
  drv.Click(300, 500);  // the empty space below the drawing
  ASSERT_TRUE(drv.WaitFocused("Kestrane")) << "the main window did not take the keyboard";
  drv.Run("key alt");
  ASSERT_TRUE(MainDriver::WaitUntil([&] { return tabTips() > 6; })) << "Alt did not show the tabs' key tips";
  drv.Run("key d");
  ASSERT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(252, 166, 272, 178) > 3; })) << "the Drawing page's key tips";
  drv.Run("key g");
  drv.Run("key z");
  // The popup's caption "Zoom" below its buttons.
  ASSERT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(272, 238, 302, 248) > 5; })) << "the Zoom group's popup did not open";
  drv.Shot("zoom-popup-by-key-tips");
  drv.Run("key Escape");
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(272, 238, 302, 248) == 0; })) << "Escape left the popup open";
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(252, 166, 272, 178) > 3; })) << "the page's key tips (GZ) are not back";
  drv.Shot("zoom-popup-closed-by-escape");
  drv.Run("key Escape");
  drv.Run("key Escape");
  fs::remove_all(drv.work);
}

TEST(MainWindowEndToEnd, AMaximisedDrawingShowsItsButtonsInTheRibbonAndRestoresByThem) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  MainDriver drv;
  drv.KeepShotsIn("main-window-maximised-screenshots");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-mdi-e2e"));
  const unsigned long title = drv.Pixel(150, 176);
  EXPECT_EQ(drv.Dark(962, 52, 999, 70), 0) << "no MDI buttons yet";
  drv.Click(733, 181);  // the drawing's maximise button (it opens at three quarters of the client area)
  drv.Run("mousemove 600 400");
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(962, 52, 999, 70) > 4; })) << "minimise and restore at the tab row's end";
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(1000, 52, 1015, 70) > 2; })) << "close";
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Pixel(150, 176) != title; })) << "the drawing fills the frame";
  drv.Shot("maximised-drawing");
  // Made narrow and wide again, the drawing is still maximised: its buttons
  // stay at the tab row's end and its path in the caption.
  ASSERT_NO_FATAL_FAILURE(drv.Resize(330, 500));
  ASSERT_NO_FATAL_FAILURE(drv.Resize(600, 500));
  drv.Run("mousemove 300 400");
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(538, 52, 575, 70) > 4; })) << "minimise and restore at the tab row's end";
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(575, 52, 592, 70) > 2; })) << "close";
  // The path's letters and length depend on the temporary folder, so no
  // count of its dark pixels holds. Where the caption ends does: the
  // program's name alone stands centred and ends near x = 375; joined by
  // any path the caption runs right of x = 440, up to the caption buttons
  // where a long one is cut. It stays on its one line, vertically centred
  // in the band (y 18 to 46): nothing of it above or below that line.
  int right = -1;
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Dark(100, 18, 540, 46, &right) > 0 && right > 440; }))
      << "the drawing's path in the caption";
  EXPECT_EQ(drv.Dark(100, 18, 540, 27), 0) << "a line above the caption's";
  EXPECT_EQ(drv.Dark(100, 43, 540, 46), 0) << "a line below the caption's";
  EXPECT_TRUE(MainDriver::WaitUntil([&] { return drv.Pixel(150, 176) != title; })) << "the drawing fills the frame";
  drv.Shot("maximised-drawing-narrowed-and-widened");
  drv.Click(564, 60);  // restore
  EXPECT_TRUE(drv.WaitPixel(150, 176, title)) << "the drawing stands where it stood";
  drv.Shot("restored-drawing");
  // The MDI buttons are gone; the help button's picture stands at the row's
  // end again.
  EXPECT_EQ(drv.Dark(538, 52, 570, 70), 0);
  fs::remove_all(drv.work);
}

}  // namespace
