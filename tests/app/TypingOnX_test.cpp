// What the user types, on a real window system with a window manager and
// another program's window beside the program, driven by real X input: a
// value typed into the coordinate window counts when the user goes
// elsewhere, the main window's shortcuts work from its tool windows, modal
// windows tell the window manager so, the file dialog comes back whole on
// the screen and printing leaves the drawing unchanged. Screenshots of the
// steps stay in the build folder.
#include <gtest/gtest.h>

#include "XDriver.h"
#include "classlib/SysUtils.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawFile.h"
#include "drawing/DrawSetup.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Ribbon positions in the main window (frameless, at the screen's top left).
constexpr int kFileMenu = 16, kCloseRow = 32 + 7 * 20;
constexpr int kDrawingTabX = 133, kTabY = 64;
constexpr int kLineX = 20, kToolY = 91, kPointsBtnX = 437, kPropertiesBtnX = 362;
constexpr int kConfirmX = 158, kConfirmY = 100;
// The points window's right approach point Z and X fields, from its client
// area's top left corner.
constexpr int kRightZX = 190, kRightZY = 96, kRightXY = 120;
// The points window's left approach point X field and, on its second page,
// the reference point's Z field; that page's tab, from the same corner.
constexpr int kLeftXY = 72, kRefZY = 48, kRefTabX = 150, kTabsY = 16, kCaptionX = 60;
// The coordinate window's main and second border Z fields (its border
// selection), from its client area's top left corner.
constexpr int kBorderX = 150, kMainBorderY = 15, kSecondBorderY = 59;
// The line panel's left point X field, in the same column.
constexpr int kLineLeftY = 37;
// The menu bar's Edit menu and its first item, Undo.
constexpr int kEditMenu = 48, kUndoRow = 32;
// The menu bar's View menu, and the bar's height for a click.
constexpr int kViewMenu = 83, kMenuBarY = 9;
// The window manager's frame: the position the driver finds for a window is
// this far below its client area's top.
constexpr int kFrameShift = 20;
// A spot of the drawing window with nothing of the drawing under it.
constexpr int kDrawingX = 100, kDrawingY = 430;

struct TypingDriver : app_test::XDriver {
  TypingDriver() { withWindowManager = true; }
  fs::path work, drawing;
  // Another program's window, clicked between the steps.
  kestrane_test::Child other;
  int otherX = 690, otherY = 688;

  // Starts the program on a copy of the sample shaft, or on the drawing
  // that make writes.
  void StartWithDrawing(const std::string& prefix, const std::function<void(const fs::path&)>& make = nullptr) {
    app_test::ForgetProgramSettings();
    work = app_test::NewWorkFolder(prefix);
    drawing = work / "shaft.dw1";
    if (make)
      make(drawing);
    else
      fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", drawing);
    ASSERT_NO_FATAL_FAILURE(Start({drawing.string()}));
    other.pid = ::fork();
    if (other.pid == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::execlp("xmessage", "xmessage", "-geometry", "+600+650", "another program", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_TRUE(WaitTitle("xmessage")) << "the other program's window did not open";
    int x = 0, y = 0;
    ASSERT_TRUE(WindowAt("xmessage", x, y)) << "the other program's window was not placed";
  }
  void ClickOtherProgram() { Click(otherX, otherY); }
  // Ends the program with Ctrl+X, which must end it cleanly, and removes
  // the work folder.
  void Exit() {
    Run("key ctrl+x");
    EXPECT_EQ(program.Wait(kBound), 0);
    fs::remove_all(work);
  }
  // Starts the program on a new drawing, 100 long and 45 thick.
  void StartWithNewDrawing(const std::string& prefix) {
    StartWithDrawing(prefix, [](const fs::path& p) {
      TDrawSetup setup;
      TDrawCurve(&setup, nullptr, 100, 45, 600, 400, false, 0).SaveToFile(FromUtf8(p.string()));
    });
  }
  // Types two values into the coordinate window's pair of fields at
  // `fieldY` of its client area (whose top left is x, y): the first, Tab,
  // the second, Enter.
  void TypePair(int x, int y, int fieldY, const std::string& a, const std::string& b) {
    Click(x + kBorderX, y + fieldY);
    ASSERT_TRUE(WaitActive("Proportions"));
    Run("key ctrl+a");
    Run("type --delay 20 '" + a + "'");
    Run("key Tab ctrl+a");
    Run("type --delay 20 '" + b + "'");
    Run("key Return");
  }
  // The client area's top left corner of a window (frames are the window
  // manager's).
  bool ClientOf(const std::string& title, int& x, int& y) {
    if (!WindowAt(title, x, y)) return false;
    y -= kFrameShift;
    return true;
  }
  // The window manager's states of the first visible window whose title
  // starts with the text.
  std::string States(const std::string& title) {
    const std::string cmd = "DISPLAY=" + display + " xprop -id $(DISPLAY=" + display +
                            " xdotool search --onlyvisible --name '^" + title + "' | head -1) _NET_WM_STATE 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, p)) out += line;
      ::pclose(p);
    }
    return out;
  }
  // The title of the window manager's active window.
  std::string ActiveTitle() {
    const std::string cmd = "DISPLAY=" + display + " xdotool getactivewindow getwindowname 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, p)) out += line;
      ::pclose(p);
    }
    return out;
  }
  // Waits until the window manager's active window has a title that starts
  // with the text and the keyboard's focus is in it: a key pressed then
  // reaches that window.
  bool WaitActive(const std::string& title, int seconds = app_test::XDriver::kBound) {
    return WaitUntil([&] { return ActiveTitle().rfind(title, 0) == 0; }, seconds) && WaitFocused(title, seconds);
  }
  // Waits until the window manager has given the window the modal state.
  bool WaitModal(const std::string& title) {
    return WaitUntil([&] { return States(title).find("_NET_WM_STATE_MODAL") != std::string::npos; });
  }
  // The file changes within the time.
  bool WaitChange(const fs::path& p, const std::string& from, int seconds = app_test::XDriver::kBound) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (app_test::ReadFile(p) != from) return true;
      Pause(100);
    }
    return false;
  }
};

}  // namespace

// A value typed into the coordinate window and not applied there counts
// once the user has gone elsewhere (another program, then the drawing):
// Enter confirms the line with it. Ctrl+S typed in a field of the coordinate
// window saves the drawing, Ctrl+O on the points window opens the file
// dialog.
TEST(TypingOnX, TypedValuesCountAndShortcutsWorkFromTheToolWindows) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("xmessage"))
    GTEST_SKIP() << "no virtual X server, xdotool or xmessage";
  TypingDriver drv;
  drv.KeepShotsIn("typing-on-x-tool-windows");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-typing-x"));
  const std::string original = app_test::ReadFile(drv.drawing);
  ASSERT_EQ(original.find("\r\n5.25\r\n"), std::string::npos);

  ASSERT_TRUE(drv.ClickChanging(kDrawingTabX, kTabY, kLineX, kToolY)) << "the Drawing page did not show";
  drv.Click(kLineX, kToolY);
  int x = 0, y = 0;
  ASSERT_TRUE(drv.ClientOf("Proportions", x, y)) << "the coordinate window is not shown";
  // The line's left point X: typed, not applied in the window.
  drv.Click(x + 150, y + 37);
  ASSERT_TRUE(drv.WaitActive("Proportions"));
  drv.Run("key ctrl+a");
  drv.Run("type --delay 20 '5.25'");
  // The keys a field edits its text with stay with the field: Ctrl+X cuts
  // (it does not end the program), Ctrl+V pastes back.
  drv.Run("key ctrl+a ctrl+x");
  // Once the program has dealt with the keys it still runs.
  EXPECT_TRUE(drv.Settled()) << "the program did not deal with Ctrl+X";
  EXPECT_EQ(drv.program.Wait(0.5), -1) << "Ctrl+X in a field ended the program";
  EXPECT_FALSE(drv.WaitTitle("Kestrane$", 1)) << "Ctrl+X in a field asked to end the program";
  drv.Run("key ctrl+v");
  drv.Shot("left-point-typed");
  drv.ClickOtherProgram();
  ASSERT_TRUE(drv.WaitActive("xmessage"));
  drv.Shot("other-program-clicked");
  drv.Click(kDrawingX, kDrawingY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Run("key Return");
  drv.Shot("line-confirmed");

  // Back in the coordinate window (its border selection now), Ctrl+S.
  drv.Click(x + 150, y + 15);
  ASSERT_TRUE(drv.WaitActive("Proportions"));
  drv.Run("key ctrl+s");
  ASSERT_TRUE(drv.WaitChange(drv.drawing, original)) << "Ctrl+S in the coordinate window saved nothing";
  drv.Shot("saved-from-the-coordinate-window");
  EXPECT_NE(app_test::ReadFile(drv.drawing).find("\r\n5.25\r\n"), std::string::npos)
      << "the line was confirmed without the typed left point";

  // The points window, clicked on its caption: Ctrl+O opens the file dialog.
  drv.Click(kPointsBtnX, kToolY);
  ASSERT_TRUE(drv.WaitTitle("Points"));
  ASSERT_TRUE(drv.ClientOf("Points", x, y));
  drv.ClickOtherProgram();
  ASSERT_TRUE(drv.WaitActive("xmessage"));
  drv.Click(x + 60, y - 10);
  ASSERT_TRUE(drv.WaitActive("Points"));
  drv.Run("key ctrl+o");
  EXPECT_TRUE(drv.WaitTitle("Open file")) << "Ctrl+O on the points window opened nothing";
  ASSERT_TRUE(drv.WaitActive("Open file"));
  drv.Shot("open-from-the-points-window");
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Open file"));
  ASSERT_TRUE(app_test::XDriver::WaitUntil([&] {
    const std::string active = drv.ActiveTitle();
    return active.rfind("Points", 0) == 0 || active.rfind("Kestrane", 0) == 0;
  })) << "the keyboard did not come back from the file dialog: " << drv.ActiveTitle();
  drv.Exit();
}

// A value typed into the points window counts: Ctrl+S typed in its field
// saves it, and one left there by a click on the main window is an edit that
// Undo in the main window takes back alone and Redo brings back.
TEST(TypingOnX, APointTypedIntoThePointsWindowIsSavedAndIsAnUndoStep) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("xmessage"))
    GTEST_SKIP() << "no virtual X server, xdotool or xmessage";
  TypingDriver drv;
  drv.KeepShotsIn("typing-on-x-points");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-typing-points"));
  // The right approach point's Z in every layer of the file saved next,
  // when all layers have the same, else -1.
  const auto saveAndRead = [&](const char* what) {
    // A save replaces the file: a file of the same bytes is a new file.
    const auto before = fs::last_write_time(drv.drawing);
    drv.Run("key ctrl+s");
    const bool saved = app_test::XDriver::WaitUntil([&] { return fs::last_write_time(drv.drawing) != before; });
    EXPECT_TRUE(saved) << what << ": Ctrl+S saved nothing";
    double z = 0;
    for (const oLCObject& layer : ReadDrawingFile(FromUtf8(drv.drawing.string())).LCObjects)
      if (!layer.empty()) {
        const double at = static_cast<double>(layer.back().EndPoint.x);
        z = z == 0 || z == at ? at : -1;
      }
    return z;
  };

  ASSERT_TRUE(drv.ClickChanging(kDrawingTabX, kTabY, kLineX, kToolY)) << "the Drawing page did not show";
  drv.Click(kPointsBtnX, kToolY);
  ASSERT_TRUE(drv.WaitTitle("Points"));
  int x = 0, y = 0;
  ASSERT_TRUE(drv.ClientOf("Points", x, y));
  // Typed, and Ctrl+S with the field still focused.
  drv.Click(x + kRightZX, y + kRightZY);
  ASSERT_TRUE(drv.WaitActive("Points"));
  drv.Run("key ctrl+a");
  drv.Run("type --delay 20 '150'");
  EXPECT_EQ(saveAndRead("typed in the field"), 150);
  drv.Shot("saved-from-the-field");

  // Typed, then the main window clicked; Undo there, Redo there.
  drv.Click(x + kRightZX, y + kRightZY);
  ASSERT_TRUE(drv.WaitActive("Points"));
  drv.Run("key ctrl+a");
  drv.Run("type --delay 20 '140'");
  drv.Shot("typed-again");
  drv.Click(kDrawingX, kDrawingY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Shot("main-window-clicked");
  drv.Run("key alt+BackSpace");
  EXPECT_EQ(saveAndRead("undone"), 150) << "Undo did not take back the point typed";
  drv.Shot("undone");
  drv.Run("key alt+shift+BackSpace");
  EXPECT_EQ(saveAndRead("redone"), 140) << "Redo did not bring the point back";
  drv.Shot("redone");
  drv.Exit();
}

// Values typed into neighbouring fields of one window are applied together
// when the user goes elsewhere: moving from one field to the next applies
// nothing, so a pair that is wrong only half-typed (the main border typed as
// the second border's value) is not refused, and an approach point's Z and X
// typed one after the other are one edit that one Undo takes back.
TEST(TypingOnX, NeighbourFieldsTypedOneAfterTheOtherAreAppliedTogether) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("xmessage"))
    GTEST_SKIP() << "no virtual X server, xdotool or xmessage";
  TypingDriver drv;
  drv.KeepShotsIn("typing-on-x-neighbour-fields");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-typing-pairs"));
  // The right approach point of the first layer of the file saved next.
  const auto saveAndRead = [&](const char* what) {
    const auto before = fs::last_write_time(drv.drawing);
    drv.Run("key ctrl+s");
    bool saved = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(app_test::XDriver::kBound);
    while (!saved && std::chrono::steady_clock::now() < end) {
      saved = fs::last_write_time(drv.drawing) != before;
      if (!saved) app_test::XDriver::Pause(100);
    }
    EXPECT_TRUE(saved) << what << ": Ctrl+S saved nothing";
    for (const oLCObject& layer : ReadDrawingFile(FromUtf8(drv.drawing.string())).LCObjects)
      if (!layer.empty())
        return std::make_pair(static_cast<double>(layer.back().EndPoint.x),
                              static_cast<double>(layer.back().EndPoint.y));
    return std::make_pair(0.0, 0.0);
  };
  // The program has dealt with the keys typed before the next click: on a
  // busy machine a click on another window straight after the keys once
  // left the last value typed out of the pair applied (the Z typed was
  // kept, the X after it was not).
  const auto typeInto = [&](int x, int y, const std::string& text) {
    drv.Click(x, y);
    drv.Run("key ctrl+a");
    drv.Run("type --delay 20 '" + text + "'");
    EXPECT_TRUE(drv.Settled()) << "the program did not take \"" << text << "\" as typed";
  };
  const auto clickMainWindow = [&] {
    drv.Click(kDrawingX, kDrawingY);
    ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  };

  ASSERT_TRUE(drv.ClickChanging(kDrawingTabX, kTabY, kLineX, kToolY)) << "the Drawing page did not show";
  drv.Click(kPointsBtnX, kToolY);
  ASSERT_TRUE(drv.WaitTitle("Points"));
  const std::pair<double, double> original = saveAndRead("as opened");
  ASSERT_GT(original.first, 0);
  ASSERT_NE(original, std::make_pair(150.0, 35.0));
  int x = 0, y = 0;
  ASSERT_TRUE(drv.ClientOf("Points", x, y));
  drv.Click(x + kRightZX, y + kRightZY);
  ASSERT_TRUE(drv.WaitActive("Points"));
  typeInto(x + kRightZX, y + kRightZY, "150");
  typeInto(x + kRightZX, y + kRightXY, "35");
  drv.Shot("approach-point-typed");
  ASSERT_NO_FATAL_FAILURE(clickMainWindow());
  drv.Shot("main-window-clicked");
  EXPECT_EQ(saveAndRead("the main window clicked"), std::make_pair(150.0, 35.0));
  drv.Run("key alt+BackSpace");
  EXPECT_EQ(saveAndRead("undone once"), original) << "one Undo did not take back both coordinates";
  drv.Shot("undone");

  // The borders: the main border typed as the second border stands, then the
  // second border. Nothing is refused on the way, nor when the pair counts.
  // The drawing shows the border at Z 40 as a green line above the part;
  // as opened, the borders stand at Z 10 and 130.
  const auto borderAt40 = [&] { return drv.Count(300, 200, 340, 260, 0x008000) > 10; };
  ASSERT_FALSE(borderAt40());
  ASSERT_TRUE(drv.ClientOf("Proportions", x, y)) << "the coordinate window is not shown";
  drv.Click(x + kBorderX, y + kMainBorderY);
  ASSERT_TRUE(drv.WaitActive("Proportions"));
  typeInto(x + kBorderX, y + kMainBorderY, "130");
  typeInto(x + kBorderX, y + kSecondBorderY, "40");
  drv.Shot("borders-typed");
  EXPECT_FALSE(drv.WaitTitle("Kestrane$", 2)) << "a half-typed pair of borders was refused";
  ASSERT_NO_FATAL_FAILURE(clickMainWindow());
  EXPECT_TRUE(app_test::XDriver::WaitUntil(borderAt40)) << "the pair of borders was not applied";
  drv.Shot("borders-applied");
  EXPECT_FALSE(drv.WaitTitle("Kestrane$", 2)) << "the pair of borders was refused";
  saveAndRead("before leaving");

  drv.Exit();
}

namespace {
// The points window's points as a saved drawing holds them.
struct TPoints {
  double leftX, refZ, refX;
  bool operator==(const TPoints&) const = default;
};
void PrintTo(const TPoints& p, std::ostream* os) {
  *os << "left approach X " << p.leftX << ", reference point " << p.refZ << " / " << p.refX;
}
}  // namespace

// The points window's two pages are fields of one window: an approach
// point typed on the first page stays pending while the user turns to the
// reference point's page, types it and presses Enter; all of it is one
// edit, which one Undo takes back whole.
TEST(TypingOnX, WhatIsTypedOnBothPagesOfThePointsWindowIsOneUndoStep) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("xmessage"))
    GTEST_SKIP() << "no virtual X server, xdotool or xmessage";
  TypingDriver drv;
  drv.KeepShotsIn("typing-on-x-points-pages");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-typing-pages"));
  // The left approach point's X (the same in every layer) and the
  // reference point of the file saved next.
  const auto saveAndRead = [&](const char* what) {
    const auto before = fs::last_write_time(drv.drawing);
    drv.Run("key ctrl+s");
    EXPECT_TRUE(app_test::XDriver::WaitUntil([&] { return fs::last_write_time(drv.drawing) != before; }))
        << what << ": Ctrl+S saved nothing";
    const TDrawingFileImage file = ReadDrawingFile(FromUtf8(drv.drawing.string()));
    TPoints p{-1, static_cast<double>(file.ReferencniBod.x), static_cast<double>(file.ReferencniBod.y)};
    for (const oLCObject& layer : file.LCObjects)
      if (!layer.empty()) {
        const double at = static_cast<double>(layer.front().StartPoint.y);
        p.leftX = p.leftX == -1 || p.leftX == at ? at : -2;
      }
    return p;
  };
  ASSERT_TRUE(drv.ClickChanging(kDrawingTabX, kTabY, kLineX, kToolY)) << "the Drawing page did not show";
  drv.Click(kPointsBtnX, kToolY);
  ASSERT_TRUE(drv.WaitTitle("Points"));
  const TPoints original = saveAndRead("as opened");
  ASSERT_NE(original.leftX, 24);
  ASSERT_NE(original.refZ, 130);
  int x = 0, y = 0;
  ASSERT_TRUE(drv.ClientOf("Points", x, y));
  drv.Click(x + kRightZX, y + kLeftXY);
  ASSERT_TRUE(drv.WaitActive("Points"));
  drv.Run("key ctrl+a");
  drv.Run("type --delay 20 '24'");
  drv.Shot("approach-point-typed");
  // The reference point's page: its captions show once the page has turned.
  ASSERT_TRUE(drv.ClickChanging(x + kRefTabX, y + kTabsY, x + kCaptionX, y + kRefZY))
      << "the reference point's page did not show";
  drv.Shot("page-turned");
  drv.Click(x + kRightZX, y + kRefZY);
  drv.Run("key ctrl+a");
  drv.Run("type --delay 20 '130'");
  drv.Run("key Tab");
  drv.Run("key ctrl+a");
  drv.Run("type --delay 20 '40'");
  drv.Run("key Return");
  drv.Shot("reference-point-typed");
  EXPECT_EQ(saveAndRead("Enter pressed"), (TPoints{24, 130, 40}));
  drv.Click(kDrawingX, kDrawingY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Run("key alt+BackSpace");
  EXPECT_EQ(saveAndRead("undone once"), original) << "one Undo did not take back both pages' points";
  drv.Shot("undone");
  drv.Exit();
}

// Modal windows say so to the window manager; the file dialog, dragged
// partly off the screen, comes back whole; typing after a click on another
// program and on the main window reaches the dialog. Printing to a file and
// closing the drawing asks nothing: nothing was edited.
TEST(TypingOnX, ModalWindowsSaySoAndPrintingChangesNothing) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("xmessage") ||
      !kestrane_test::HaveProgram("xprop"))
    GTEST_SKIP() << "no virtual X server, xdotool, xmessage or xprop";
  TypingDriver drv;
  drv.KeepShotsIn("typing-on-x-modal-windows");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-modal-x"));

  drv.Click(kDrawingX, kDrawingY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Run("key ctrl+o");
  ASSERT_TRUE(drv.WaitTitle("Open file"));
  EXPECT_TRUE(drv.WaitModal("Open file")) << drv.States("Open file");
  // Dragged below and right of the screen's edge, then closed and opened
  // again: the dialog is whole on the 1024 x 768 screen.
  const std::vector<unsigned long> dialog = drv.Windows("Open file");
  ASSERT_FALSE(dialog.empty());
  drv.Run("windowmove " + std::to_string(dialog.front()) + " 700 560");
  ASSERT_TRUE(drv.WindowManagerAnswered(dialog.front())) << "the window manager did not answer";
  drv.Shot("dialog-dragged-off");
  ASSERT_TRUE(drv.WaitActive("Open file"));
  drv.Run("key Escape");
  ASSERT_TRUE(drv.WaitGone("Open file"));
  drv.Click(kDrawingX, kDrawingY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Run("key ctrl+o");
  ASSERT_TRUE(drv.WaitTitle("Open file"));
  int x = 0, y = 0;
  ASSERT_TRUE(drv.ClientOf("Open file", x, y));
  EXPECT_LE(x + 650, 1024) << "the dialog's right edge is off the screen";
  EXPECT_LE(y + 383, 768) << "the dialog's bottom is off the screen";
  // A click on the other program, one on the main window: the keys typed
  // then reach the dialog.
  // (The dialog, put back on the screen, may cover the other program's
  // window: then that click lands on the dialog.)
  drv.ClickOtherProgram();
  drv.Click(kDrawingX, kDrawingY);
  ASSERT_TRUE(drv.WaitActive("Open file")) << "the click on the main window left the keyboard with "
                                           << drv.ActiveTitle();
  drv.Run("type --delay 20 'typed'");
  drv.Shot("typed-after-clicking-elsewhere");
  drv.Run("key Escape");
  ASSERT_TRUE(drv.WaitGone("Open file"));

  // Printed to a PDF file beside the drawing, then the drawing closed.
  drv.Click(kDrawingX, kDrawingY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Run("key ctrl+p");
  ASSERT_TRUE(drv.WaitTitle("Print preview"));
  EXPECT_TRUE(drv.WaitModal("Print preview")) << drv.States("Print preview");
  ASSERT_TRUE(drv.ClientOf("Print preview", x, y));
  ASSERT_TRUE(drv.WaitPainted(x + 840, y + 574)) << "the print preview was not painted";
  drv.Shot("print-preview");
  drv.Click(x + 840, y + 574);  // Print
  ASSERT_TRUE(drv.WaitTitle("Print to file"));
  ASSERT_TRUE(drv.WaitActive("Print to file"));
  drv.Shot("print-to-file");
  drv.Run("key Return");
  const fs::path pdf = drv.work / "shaft.pdf";
  ASSERT_TRUE(app_test::XDriver::WaitFile(pdf)) << "nothing was printed";
  // The busy window that stood over the printing bears the program's name
  // too: the box is the one the window manager holds modal, and it comes
  // only once the busy window has gone. A key typed before then went to the
  // busy window.
  ASSERT_TRUE(drv.WaitTitle("Kestrane$")) << "the box saying where the printout went";
  ASSERT_TRUE(drv.WaitModal("Kestrane$")) << drv.States("Kestrane$");
  ASSERT_TRUE(drv.WaitFocused("Kestrane$")) << "the box did not take the keyboard";
  drv.Run("key Return");
  ASSERT_TRUE(drv.WaitGone("Kestrane$"));
  ASSERT_TRUE(drv.WaitActive("Print preview"));
  drv.Run("key Escape");
  ASSERT_TRUE(drv.WaitGone("Print preview"));
  // File > Close: the drawing's window goes from where it stood.
  const unsigned long drawingShown = drv.Pixel(kDrawingX, kDrawingY);
  drv.Menu(kFileMenu, kCloseRow);
  EXPECT_TRUE(app_test::XDriver::WaitUntil([&] { return drv.Pixel(kDrawingX, kDrawingY) != drawingShown; }))
      << "the drawing did not close";
  drv.Shot("drawing-closed");
  EXPECT_TRUE(drv.WaitGone("Kestrane$")) << "closing asks to save a drawing nobody changed";
  // Exit from the main window, once it holds the keyboard.
  drv.Click(kDrawingX, kDrawingY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Exit();
}

// A new drawing, 100 long and 45 thick: three lines typed into the coordinate
// window one after the other (the borders' Z values with Tab between them
// and Enter, the Line tool, the ends' X values likewise, Confirm), the last
// ending on the step the one before left. The step stays, in the drawing
// saved; one Undo brings back the step as the second line left it.
TEST(TypingOnX, ALineTypedToEndOnAStepKeepsTheStep) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("xmessage"))
    GTEST_SKIP() << "no virtual X server, xdotool or xmessage";
  TypingDriver drv;
  drv.KeepShotsIn("typing-on-x-step");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithNewDrawing("kestrane-typing-step"));
  std::string saved = app_test::ReadFile(drv.drawing);
  // Layer 1's profile of the file saved next, each element as its start's
  // and its end's Z and X.
  using Profile = std::vector<std::array<double, 4>>;
  const auto saveAndRead = [&](const char* what) {
    drv.Run("key ctrl+s");
    EXPECT_TRUE(drv.WaitChange(drv.drawing, saved)) << what << ": Ctrl+S saved nothing";
    saved = app_test::ReadFile(drv.drawing);
    const oLCObject layer = ReadDrawingFile(FromUtf8(drv.drawing.string())).LCObjects[0];
    Profile profile;
    for (size_t k = 1; k + 1 < layer.size(); ++k) {
      const oLCObjectR& e = layer[k];
      profile.push_back({double(e.StartPoint.x), double(e.StartPoint.y), double(e.EndPoint.x), double(e.EndPoint.y)});
    }
    return profile;
  };
  int x = 0, y = 0;
  const auto typePair = [&](int fieldY, const std::string& a, const std::string& b) {
    drv.TypePair(x, y, fieldY, a, b);
  };

  ASSERT_TRUE(drv.ClickChanging(kDrawingTabX, kTabY, kLineX, kToolY)) << "the Drawing page did not show";
  ASSERT_TRUE(drv.ClientOf("Proportions", x, y)) << "the coordinate window is not shown";
  // Each click on the main window is waited for until that window holds the
  // keyboard: under load the window manager may tell it late, and a click
  // on the coordinate window made meanwhile would find that window still
  // named active, and the keys meant for its field would go elsewhere.
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  const struct {
    const char *from, *to, *height;
  } lines[] = {{"0", "100", "20"}, {"0", "30", "10"}, {"26", "30", "8.5"}};
  for (const auto& l : lines) {
    ASSERT_NO_FATAL_FAILURE(typePair(kMainBorderY, l.from, l.to));
    drv.Click(kLineX, kToolY);
    ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
    ASSERT_NO_FATAL_FAILURE(typePair(kLineLeftY, l.height, l.height));
    drv.Click(kConfirmX, kConfirmY);
    ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
    drv.Shot(std::string("line-to-") + l.to + "-at-" + l.height);
  }
  EXPECT_EQ(saveAndRead("three lines"),
            (Profile{{0, 10, 26, 10}, {26, 10, 26, 8.5}, {26, 8.5, 30, 8.5}, {30, 8.5, 30, 20}, {30, 20, 100, 20}}))
      << "the step at Z 30 is not whole";
  drv.Menu(kEditMenu, kUndoRow);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Shot("undone");
  EXPECT_EQ(saveAndRead("undone"), (Profile{{0, 10, 30, 10}, {30, 10, 30, 20}, {30, 20, 100, 20}}));
  drv.Exit();
}

namespace {
// The points a saved drawing holds that the points window edits: the
// approach points' Z (the same in every layer, else -1) and the reference
// point.
struct TPointsHeld {
  double leftZ, rightZ, refZ, refX;
  bool operator==(const TPointsHeld&) const = default;
};
void PrintTo(const TPointsHeld& p, std::ostream* os) {
  *os << "approach Z " << p.leftZ << " and " << p.rightZ << ", reference point " << p.refZ << " / " << p.refX;
}
// The points window's left approach point Z field, from its client area's
// top left corner.
constexpr int kLeftZY = 48;
}  // namespace

// Escape in the points window throws away what was typed there, on either
// page, and shows the drawing's points again: neither leaving the window,
// nor OK, nor a save takes the typed values afterwards, and no undo step is
// made (one Undo still takes back the edit made before).
TEST(TypingOnX, EscapeInThePointsWindowThrowsAwayWhatWasTyped) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("xmessage"))
    GTEST_SKIP() << "no virtual X server, xdotool or xmessage";
  TypingDriver drv;
  drv.KeepShotsIn("typing-on-x-points-escape");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithDrawing("kestrane-typing-escape"));
  const auto saveAndRead = [&](const char* what) {
    const auto before = fs::last_write_time(drv.drawing);
    drv.Run("key ctrl+s");
    EXPECT_TRUE(app_test::XDriver::WaitUntil([&] { return fs::last_write_time(drv.drawing) != before; }))
        << what << ": Ctrl+S saved nothing";
    const TDrawingFileImage file = ReadDrawingFile(FromUtf8(drv.drawing.string()));
    TPointsHeld p{0, 0, static_cast<double>(file.ReferencniBod.x), static_cast<double>(file.ReferencniBod.y)};
    const auto same = [](double& held, double at) { held = held == 0 || held == at ? at : -1; };
    for (const oLCObject& layer : file.LCObjects)
      if (!layer.empty()) {
        same(p.leftZ, static_cast<double>(layer.front().StartPoint.x));
        same(p.rightZ, static_cast<double>(layer.back().EndPoint.x));
      }
    return p;
  };
  int x = 0, y = 0;
  const auto typeInto = [&](int fieldY, const std::string& text) {
    drv.Click(x + kRightZX, y + fieldY);
    ASSERT_TRUE(drv.WaitActive("Points"));
    drv.Run("key ctrl+a");
    drv.Run("type --delay 20 -- '" + text + "'");
  };
  const auto clickDrawing = [&] {
    drv.Click(kDrawingX, kDrawingY);
    ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  };

  ASSERT_TRUE(drv.ClickChanging(kDrawingTabX, kTabY, kLineX, kToolY)) << "the Drawing page did not show";
  drv.Click(kPointsBtnX, kToolY);
  ASSERT_TRUE(drv.WaitTitle("Points"));
  ASSERT_TRUE(drv.ClientOf("Points", x, y));
  const TPointsHeld original = saveAndRead("as opened");
  ASSERT_NE(original.rightZ, 150);
  ASSERT_NE(original.leftZ, -4);
  ASSERT_NE(original.refZ, 130);
  // An edit of its own first: the step Undo takes back at the end.
  ASSERT_NO_FATAL_FAILURE(typeInto(kRightZY, "150"));
  drv.Run("key Return");
  const TPointsHeld edited = saveAndRead("150 confirmed");
  ASSERT_EQ(edited.rightZ, 150);

  // The approach page: typed, Escape, the drawing clicked.
  ASSERT_NO_FATAL_FAILURE(typeInto(kLeftZY, "-4"));
  drv.Run("key Escape");
  drv.Shot("approach-point-escaped");
  ASSERT_NO_FATAL_FAILURE(clickDrawing());
  EXPECT_EQ(saveAndRead("Escape, then a click in the drawing"), edited);

  // Typed on both pages, Escape on the second; its OK (Enter) and a save
  // then take what the fields show, the drawing's points.
  ASSERT_NO_FATAL_FAILURE(typeInto(kLeftZY, "-4"));
  ASSERT_TRUE(drv.ClickChanging(x + kRefTabX, y + kTabsY, x + kCaptionX, y + kRefZY))
      << "the reference point's page did not show";
  drv.Click(x + kRightZX, y + kRefZY);
  drv.Run("key ctrl+a");
  drv.Run("type --delay 20 '130'");
  drv.Run("key Escape");
  drv.Shot("both-pages-escaped");
  drv.Run("key Return");
  EXPECT_EQ(saveAndRead("Escape, then OK"), edited);
  ASSERT_NO_FATAL_FAILURE(clickDrawing());
  EXPECT_EQ(saveAndRead("Escape, OK, then a click in the drawing"), edited);

  drv.Run("key alt+BackSpace");
  EXPECT_EQ(saveAndRead("undone once"), original) << "Escape made an undo step";
  drv.Shot("undone");
  drv.Exit();
}

// A construction keeps running while the user looks elsewhere: the Line
// tool, the Properties window opened from its button and closed again, the
// View menu opened and closed with Escape (whose release reaches the
// drawing), then the line's height typed and Confirm: the line is in the
// drawing.
TEST(TypingOnX, AConstructionOutlivesAToolWindowAndAMenu) {
  if (!app_test::CanDriveProgramOnX() || !kestrane_test::HaveProgram("xmessage"))
    GTEST_SKIP() << "no virtual X server, xdotool or xmessage";
  TypingDriver drv;
  drv.KeepShotsIn("typing-on-x-construction-kept");
  ASSERT_NO_FATAL_FAILURE(drv.StartWithNewDrawing("kestrane-typing-kept"));
  std::string saved = app_test::ReadFile(drv.drawing);
  int x = 0, y = 0;
  const auto typePair = [&](int fieldY, const std::string& a, const std::string& b) {
    drv.TypePair(x, y, fieldY, a, b);
  };
  // Confirm's picture is coloured while it is enabled, grey otherwise.
  const auto confirmLit = [&] {
    int n = 0;
    for (int py = kConfirmY - 14; py < kConfirmY + 6; py += 2)
      for (int px = kConfirmX - 16; px < kConfirmX + 16; px += 2) {
        const unsigned long c = drv.Pixel(px, py);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        n += std::max({r, g, b}) - std::min({r, g, b}) > 60;
      }
    return n > 10;
  };

  ASSERT_TRUE(drv.ClickChanging(kDrawingTabX, kTabY, kLineX, kToolY)) << "the Drawing page did not show";
  ASSERT_TRUE(drv.ClientOf("Proportions", x, y)) << "the coordinate window is not shown";
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  ASSERT_NO_FATAL_FAILURE(typePair(kMainBorderY, "0", "100"));
  drv.Click(kLineX, kToolY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  ASSERT_TRUE(app_test::XDriver::WaitUntil(confirmLit)) << "the Line tool did not light Confirm";
  drv.Click(kPropertiesBtnX, kToolY);
  ASSERT_TRUE(drv.WaitTitle("Properties"));
  drv.Shot("properties-shown");
  EXPECT_TRUE(confirmLit()) << "showing the Properties window ended the construction";
  drv.Click(kPropertiesBtnX, kToolY);
  ASSERT_TRUE(drv.WaitGone("Properties"));
  drv.Shot("properties-hidden");
  const int shown = drv.ShownWindowCount();
  ASSERT_TRUE(drv.ClickOpening(kViewMenu, kMenuBarY, kViewMenu + 20, kUndoRow)) << "the View menu did not open";
  drv.Shot("view-menu");
  drv.Run("key Escape");
  ASSERT_TRUE(app_test::XDriver::WaitUntil([&] { return drv.ShownWindowCount() == shown; }))
      << "Escape did not close the menu";
  drv.Shot("view-menu-closed");
  // The keys typed since Escape came after its release: the construction
  // runs still, or it ended on the way.
  ASSERT_NO_FATAL_FAILURE(typePair(kLineLeftY, "15", "15"));
  drv.Shot("height-typed");
  ASSERT_TRUE(confirmLit()) << "the construction ended on the way";
  drv.Click(kConfirmX, kConfirmY);
  ASSERT_TRUE(drv.WaitActive("Kestrane")) << "the main window did not take the focus";
  drv.Shot("line-confirmed");
  drv.Run("key ctrl+s");
  ASSERT_TRUE(drv.WaitChange(drv.drawing, saved)) << "Ctrl+S saved nothing";
  const oLCObject layer = ReadDrawingFile(FromUtf8(drv.drawing.string())).LCObjects[0];
  std::vector<std::array<double, 4>> profile;
  for (size_t k = 1; k + 1 < layer.size(); ++k) {
    const oLCObjectR& e = layer[k];
    profile.push_back({double(e.StartPoint.x), double(e.StartPoint.y), double(e.EndPoint.x), double(e.EndPoint.y)});
  }
  EXPECT_EQ(profile, (std::vector<std::array<double, 4>>{{0, 15, 100, 15}})) << "the line was lost";
  drv.Exit();
}
