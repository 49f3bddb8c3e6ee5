// The built program driven by real X input events on a virtual X server:
// open a drawing from the command line, draw a line and an arc, confirm them,
// undo, redo, save under a new name, close, reopen from the recent files and
// save again. Screenshots of every step stay in the build folder.
#include <gtest/gtest.h>

#include "XDriver.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using app_test::ReadFile;
using Driver = app_test::XDriver;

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
constexpr At kDrawingTab{142, 64}, kLine{20, 91}, kArc{45, 91}, kConfirm{160, 110};
constexpr At kOrb{24, 44}, kPreferences{89, 320};

TEST(EndToEnd, DrawUndoRedoSaveAsCloseAndReopen) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.KeepShotsIn("end-to-end-screenshots");
  // The positions clicked below are those of a main window as wide as the
  // screen.
  app_test::ForgetProgramSettings();

  const fs::path work = app_test::NewWorkFolder("kestrane-e2e");
  fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", work / "shaft.dw1");
  const std::string original = ReadFile(work / "shaft.dw1");

  ASSERT_NO_FATAL_FAILURE(drv.Start({(work / "shaft.dw1").string()}));
  drv.Shot("opened");

  // The ribbon's second page holds the drawing tools, Confirm and Back.
  ASSERT_TRUE(drv.ClickChanging(kDrawingTab.x, kDrawingTab.y, kLine.x, kLine.y)) << "the Drawing page did not show";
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
  // On a loaded machine the dialog can take seconds to come: typing before
  // it has the keyboard would send the path to the main window.
  ASSERT_TRUE(drv.WaitTitle("Save file as")) << "the save dialog did not open";
  ASSERT_TRUE(drv.WaitFocused("Save file as")) << "the save dialog did not take the keyboard";
  drv.Shot("save-as-dialog");
  drv.Run("type --delay 15 '" + saved.string() + "'");
  drv.Run("key Return");
  if (!Driver::WaitFile(saved)) {
    drv.Shot("nothing-saved");
    std::string there;
    for (const auto& e : fs::directory_iterator(work)) there += " '" + e.path().filename().string() + "'";
    FAIL() << "Save as wrote nothing; the folder holds" << there;
  }
  ASSERT_TRUE(drv.WaitGone("Save file as"));
  drv.Shot("saved-as");
  const std::string first = ReadFile(saved);
  EXPECT_EQ(first.rfind("[Common]", 0), 0u) << "a drawing file";
  EXPECT_NE(first, original) << "the line and the arc are in the saved drawing";
  EXPECT_EQ(ReadFile(work / "shaft.dw1"), original) << "the opened file is left as it was";

  // Close (eighth item), then File > Reopen > the newest entry.
  drv.Menu(kFile, Row(8));
  drv.Shot("closed");
  ASSERT_TRUE(drv.ClickOpening(kFile, 9, kFile + 40, Row(3))) << "the File menu did not open";
  ASSERT_TRUE(drv.ClickOpening(kFile + 40, Row(3), 300, Row(3))) << "the recent files did not open";
  // The newest entry, right of the File menu. A busy machine takes a while to
  // open the drawing: the next click waits until its window shows where the
  // empty frame was, or it reaches the menu bar while the drawing's windows
  // come up and take the activation, and the menu it opens closes unseen.
  ASSERT_TRUE(drv.ClickChanging(300, Row(3), 380, 320)) << "the drawing did not reopen";
  ASSERT_TRUE(drv.WaitPainted(380, 320)) << "the reopened drawing was not painted";
  drv.Shot("reopened");
  // Saving the reopened drawing writes the very same file again.
  fs::remove(saved);
  drv.Menu(kFile, Row(6));
  ASSERT_TRUE(Driver::WaitFile(saved)) << "Save wrote nothing";
  EXPECT_EQ(ReadFile(saved), first);

  // Exit (tenth item): nothing is modified, the program ends cleanly.
  drv.Menu(kFile, Row(10));
  EXPECT_EQ(drv.program.Wait(Driver::kBound), 0);
  fs::remove_all(work);
}

// The preferences, DXF import and about windows open from their commands
// with the texts of their language files, and close as their buttons say.
TEST(EndToEnd, PreferencesImportAndAboutOpenFromTheirCommandsAndClose) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.KeepShotsIn("end-to-end-windows");
  // The positions clicked below are those of a main window as wide as the
  // screen.
  app_test::ForgetProgramSettings();
  ASSERT_NO_FATAL_FAILURE(drv.Start());
  int x = 0, y = 0;

  // The orb button's application menu > Preferences; Esc applies and closes it.
  drv.Click(kOrb.x, kOrb.y);
  drv.Shot("application-menu");
  drv.Click(kPreferences.x, kPreferences.y);
  ASSERT_TRUE(drv.WaitTitle("Preferences")) << "the preferences did not open";
  ASSERT_TRUE(drv.WaitFocused("Preferences"));
  drv.Shot("preferences");
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Preferences"));

  // File > Import... (fourth item): Cancel closes it without a drawing.
  drv.Menu(kFile, Row(4));
  ASSERT_TRUE(drv.WaitTitle("Import...v 1.0 from DXF R14")) << "the import did not open";
  ASSERT_TRUE(drv.WaitFocused("Import")) << "the import did not take the keyboard";
  drv.Shot("import");
  ASSERT_TRUE(drv.WindowAt("Import", x, y));
  drv.Click(x + 365, y + 124);
  EXPECT_TRUE(drv.WaitGone("Import"));
  // Again, with a file typed in: Import closes it and opens the drawing (a
  // profile with nothing left out, so no box tells of it).
  drv.Menu(kFile, Row(4));
  ASSERT_TRUE(drv.WaitTitle("Import"));
  ASSERT_TRUE(drv.WindowAt("Import", x, y));
  ASSERT_TRUE(drv.WaitFocused("Import"));
  drv.Click(x + 200, y + 22);
  drv.Run(std::string("type --delay 10 '") + KESTRANE_FIXTURES + "/dxf/plain_profile.dxf'");
  drv.Click(x + 270, y + 124);
  EXPECT_TRUE(drv.WaitGone("Import"));
  // The new drawing window shows the imported profile filled in layer 1's
  // colour (yellow).
  EXPECT_TRUE(Driver::WaitUntil([&] { return drv.Count(0, 0, 768, 560, 0xFFFF00, 2) > 100; }))
      << "no imported drawing on the screen";
  drv.Shot("imported");

  // Help > About ...: OK closes it.
  drv.Menu(kHelp, Row(1));
  ASSERT_TRUE(drv.WaitTitle("About")) << "the about box did not open";
  ASSERT_TRUE(drv.WaitFocused("About")) << "the about box did not take the keyboard";
  drv.Shot("about");
  ASSERT_TRUE(drv.WindowAt("About", x, y));
  drv.Click(x + 307, y + 204);
  EXPECT_TRUE(drv.WaitGone("About"));

  // The imported drawing is new and unsaved; the program is ended by the
  // test (the clean exit is the test above).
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
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.KeepShotsIn("end-to-end-print-preview");
  const fs::path work = app_test::NewWorkFolder("kestrane-e2e-pp");
  fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", work / "shaft.dw1");
  ASSERT_NO_FATAL_FAILURE(drv.Start({(work / "shaft.dw1").string()}));

  // File > Print (ninth item): the print preview with its language texts.
  drv.Menu(kFile, Row(9));
  ASSERT_TRUE(drv.WaitTitle("Print preview")) << "the print window did not open";
  ASSERT_TRUE(drv.WaitFocused("Print preview")) << "the print window did not take the keyboard";
  drv.Shot("print-preview");
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Print preview"));
  ASSERT_TRUE(drv.WaitFocused("Kestrane")) << "the main window did not take the keyboard back";

  // Tools > Spinning preview (fourth item).
  constexpr int kTools = 122;
  drv.Menu(kTools, Row(4));
  ASSERT_TRUE(drv.WaitTitle("Spinning preview")) << "the 3-D preview did not open";
  ASSERT_TRUE(drv.WaitFocused("Spinning preview")) << "the 3-D preview did not take the keyboard";
  // Its start-up (the part's solid built, the first frames) is not measured:
  // the measure begins once the part is drawn and turns, its picture
  // changing from one reading to the next.
  int px = 0, py = 0;
  ASSERT_TRUE(drv.WindowAt("Spinning preview", px, py));
  const auto picture = [&] {
    std::vector<unsigned long> p;
    for (int y = 150; y < 600; y += 15)
      for (int x = 100; x < 900; x += 15) p.push_back(drv.Pixel(px + x, py + y));
    return p;
  };
  const auto drawn = [](const std::vector<unsigned long>& p) {
    return std::count_if(p.begin(), p.end(), [&](unsigned long c) { return c != p.front(); }) > 50;
  };
  std::vector<unsigned long> first;
  ASSERT_TRUE(Driver::WaitUntil([&] { return drawn(first = picture()); })) << "the part is not drawn";
  ASSERT_TRUE(Driver::WaitUntil([&] { return picture() != first; })) << "the part does not turn";
  drv.Shot("spinning-1");
  const auto from = Clock::now();
  const long before = CpuTicks(drv.program.pid);
  Driver::Pause(3000);
  const long used = CpuTicks(drv.program.pid) - before;
  const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  drv.Shot("spinning-2");
  const double share = double(used) / double(::sysconf(_SC_CLK_TCK)) / seconds;
  // Paced frames take about a third of a core here; a cadencer ticking as
  // fast as the message loop runs took all of it.
  EXPECT_LT(share, 0.7) << "the turning preview keeps a processor core busy";
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Spinning preview"));

  fs::remove_all(work);
}
