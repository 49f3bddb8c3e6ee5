// The import dialog on a real window system with a window manager, driven by
// real input: Esc closes it, and what it has to say about a file it cannot
// import stands above it, where the user sees it, also after a click on the
// main window; the program answers again once the box is closed.
// Screenshots stay in the build folder.
#include <gtest/gtest.h>

#include "XDriver.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Driver = app_test::XDriver;

// The File menu at the screen's top left and its fourth item, Import...
constexpr int kFile = 16;
constexpr int kImportRow = 32 + 3 * 20;
// With the window manager's frames, the position the driver finds for a
// window is this far below its client area's top.
constexpr int kFrameShift = 20;

// The colours of a block of pixels around the point, every fourth pixel.
std::vector<unsigned long> Block(Driver& drv, int cx, int cy) {
  std::vector<unsigned long> c;
  for (int y = cy - 20; y <= cy + 20; y += 4)
    for (int x = cx - 60; x <= cx + 60; x += 4) c.push_back(drv.Pixel(x, y));
  return c;
}

}  // namespace

TEST(DialogsOnX, TheImportDialogClosesOnEscAndTellsAFolderAboveItself) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("dialogs-on-x-import");
  app_test::ForgetProgramSettings();
  const fs::path work = app_test::NewWorkFolder("kestrane-dialogs-x");
  ASSERT_NO_FATAL_FAILURE(drv.Start());

  drv.Menu(kFile, kImportRow);
  ASSERT_TRUE(drv.WaitTitle("Import")) << "the import did not open";
  ASSERT_TRUE(drv.WaitFocused("Import")) << "the import did not take the keyboard";
  drv.Shot("import-open");
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Import")) << "Esc did not close the import dialog";

  // A folder typed in: the dialog says so in a box above itself.
  drv.Menu(kFile, kImportRow);
  ASSERT_TRUE(drv.WaitTitle("Import"));
  ASSERT_TRUE(drv.WaitFocused("Import"));
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("Import", x, y));
  const int top = y - kFrameShift;
  drv.Click(x + 200, top + 22);
  drv.Run("type --delay 10 '" + work.string() + "'");
  // The middle of the dialog, between the progress bar and the buttons.
  const std::vector<unsigned long> dialog = Block(drv, x + 210, top + 80);
  drv.Click(x + 270, top + 124);  // Import
  EXPECT_TRUE(Driver::WaitUntil([&] { return Block(drv, x + 210, top + 80) != dialog; }))
      << "no box stands above the dialog";
  drv.Shot("folder-told");
  // The user clicks the main window beside the dialog: the box stays above.
  drv.Click(60, 600);
  const std::vector<unsigned long> box = drv.Windows("Kestrane$");
  ASSERT_FALSE(box.empty()) << "no box";
  ASSERT_TRUE(drv.WindowManagerAnswered(box.front())) << "the window manager did not answer";
  drv.Shot("after-click-on-main-window");
  EXPECT_NE(Block(drv, x + 210, top + 80), dialog) << "the box went behind the dialog";
  // The user clicks the box, Esc closes it and the dialog is as it was;
  // Esc again closes the dialog.
  drv.Click(x + 210, top + 60);
  ASSERT_TRUE(drv.WaitFocused("Kestrane$")) << "the box did not take the keyboard";
  drv.Run("key Escape");
  EXPECT_TRUE(Driver::WaitUntil([&] { return Block(drv, x + 210, top + 80) == dialog; }))
      << "the box did not close on Esc";
  drv.Shot("box-closed");
  ASSERT_TRUE(drv.WaitFocused("Import"));
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Import")) << "the dialog does not answer after the box";
  // The main window answers again.
  drv.Menu(kFile, kImportRow);
  EXPECT_TRUE(drv.WaitTitle("Import")) << "the main window does not answer";
  ASSERT_TRUE(drv.WaitFocused("Import"));
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("Import"));
  fs::remove_all(work);
}

// A size the new-drawing dialog refuses is told in a box beside the dialog:
// the fields, with what was typed, stay in sight while the box is up.
TEST(DialogsOnX, TheNewDrawingDialogsBoxLeavesItsFieldsInSight) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  Driver drv;
  drv.withWindowManager = true;
  drv.KeepShotsIn("dialogs-on-x-new-drawing");
  app_test::ForgetProgramSettings();
  ASSERT_NO_FATAL_FAILURE(drv.Start());

  constexpr int kNewRow = 32;  // File, New
  drv.Menu(kFile, kNewRow);
  ASSERT_TRUE(drv.WaitTitle("New drawing")) << "the new-drawing dialog did not open";
  ASSERT_TRUE(drv.WaitFocused("New drawing")) << "the new-drawing dialog did not take the keyboard";
  int x = 0, y = 0;
  ASSERT_TRUE(drv.WindowAt("New drawing", x, y));
  const int top = y - kFrameShift;
  // A height of 0: the dialog refuses it.
  const std::vector<unsigned long> untyped = Block(drv, x + 110, top + 76);
  drv.Click(x + 170, top + 60, 3);
  drv.Run("type --delay 10 '0'");
  // The two fields and their labels once they show what was typed, and the
  // middle of the room below the dialog.
  ASSERT_TRUE(Driver::WaitUntil([&] { return Block(drv, x + 110, top + 76) != untyped; }));
  // Read once they have been drawn whole: the program has dealt with every
  // key typed and drawn what they changed.
  ASSERT_TRUE(drv.Settled()) << "the program did not deal with the keys typed";
  const std::vector<unsigned long> fields = Block(drv, x + 110, top + 76);
  const std::vector<unsigned long> below = Block(drv, x + 210, top + 300);
  drv.Shot("typed");
  drv.Click(x + 272, top + 204);  // OK
  EXPECT_TRUE(Driver::WaitUntil([&] { return Block(drv, x + 210, top + 300) != below; })) << "no box beside the dialog";
  drv.Shot("refused");
  EXPECT_EQ(Block(drv, x + 110, top + 76), fields) << "the box hides the fields";
  drv.Run("key Return");
  EXPECT_TRUE(Driver::WaitUntil([&] { return Block(drv, x + 210, top + 300) == below; })) << "the box did not close";
  drv.Shot("box-closed");
  ASSERT_TRUE(drv.WaitFocused("New drawing"));
  drv.Run("key Escape");
  EXPECT_TRUE(drv.WaitGone("New drawing")) << "the dialog does not answer after the box";
}
