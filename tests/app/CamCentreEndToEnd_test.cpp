// The CAM programming centre in the built program, driven by real X input
// events on a virtual X server: open the shaft sample, open the centre,
// build a program from the ISO post-processor's macros, compile it, save the
// listing and play the backplot to its end. Screenshots of every step stay
// in the build folder.
#include <gtest/gtest.h>

#include "XDriver.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using app_test::ReadFile;

struct CamDriver : app_test::XDriver {
  // A click on the bottom panel, where nothing takes the focus: the
  // centre is the active window again. (Under the virtual X server without
  // a window manager a click into one of the centre's lists or edits can
  // leave the keyboard focus with the main window, and the next click then
  // only activates the centre.)
  void Activate() { Click(640, 561); }
};

TEST(CamCentreEndToEnd, BuildCompileSaveAndPlayBack) {
  if (!app_test::CanDriveProgramOnX()) GTEST_SKIP() << "no virtual X server or xdotool";
  CamDriver drv;
  drv.KeepShotsIn("cam-centre-screenshots");
  // The positions clicked below are those of a main window as wide as the
  // screen.
  app_test::ForgetProgramSettings();

  const fs::path work = app_test::NewWorkFolder("kestrane-cam-e2e");
  const fs::path drawing = work / "shaft.dw1";
  fs::copy_file(fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1", drawing);

  ASSERT_NO_FATAL_FAILURE(drv.Start({drawing.string()}));
  drv.Shot("drawing-opened");

  // Tools > CAM programming center (the menu's fifth item).
  ASSERT_TRUE(drv.ClickOpening(122, 9, 152, 32 + 4 * 20)) << "the Tools menu did not open";
  drv.Shot("tools-menu");
  drv.Click(152, 32 + 4 * 20);  // items are 20 pixels high
  ASSERT_TRUE(drv.WaitTitle("CAM programming center")) << "the CAM centre did not open";
  ASSERT_TRUE(drv.Locate("CAM programming center"));

  // Double-clicks in the catalogue (one row is 13 pixels; a separator line
  // follows its first entry and every fourth after the seventh) add the
  // macros to the program: setup, tool change, the first roughing pass (2 mm
  // off the bar, within the post's depth of cut), rapid home. The catalogue
  // is clicked once it shows its entries.
  constexpr int kListX = 48, kRow0 = 71, kRowH = 13;
  ASSERT_TRUE(drv.WaitUntil([&] { return drv.Count(4, kRow0 - 6, 100, kRow0 + 15 * kRowH, 0x000000) > 100; }))
      << "the catalogue shows no macros";
  ASSERT_TRUE(drv.WaitPainted(kListX, kRow0 + 7 * kRowH)) << "the catalogue was not painted";
  drv.Shot("cam-centre-opened");
  for (int row : {0, 2, 14, 4}) drv.Click(kListX, kRow0 + row * kRowH, 2);
  EXPECT_TRUE(drv.WaitUntil([&] { return drv.Count(432, 64, 810, 120, 0x000000) > 100; }))
      << "the program list shows the added macros";
  drv.Shot("program-built");

  // Compile with Ctrl+F9, the focus still in the catalogue: the window sees
  // the key before its list. The listing page comes up (its tab turns light).
  // The server's focus in the centre is not yet the program's: the key is
  // sent once the program has dealt with what came before it, the focus
  // moving in among it, or it would go to the window that held it.
  constexpr unsigned long kActiveTab = 0xEDF4FC;
  ASSERT_TRUE(drv.WaitFocused("CAM programming center")) << "the CAM centre does not hold the keyboard";
  ASSERT_TRUE(drv.Settled()) << "the program did not take the focus in the CAM centre";
  drv.Run("key ctrl+F9");
  ASSERT_TRUE(drv.WaitPixel(73, 10, kActiveTab)) << "Ctrl+F9 did not compile and show the listing";
  drv.Shot("compiled");

  // Save as: the dialog takes a typed path.
  const fs::path listing = work / "shaft listing.cnc";
  drv.Activate();
  drv.Click(166, 47);
  // Typed before the dialog holds the keyboard, the path would go elsewhere.
  ASSERT_TRUE(drv.WaitTitle("Save as")) << "the save dialog did not open";
  ASSERT_TRUE(drv.WaitFocused("Save as")) << "the save dialog did not take the keyboard";
  drv.Shot("save-dialog");
  drv.Run("type --delay 15 '" + listing.string() + "'");
  drv.Run("key Return");
  ASSERT_TRUE(CamDriver::WaitFile(listing)) << "Save as wrote nothing";
  // Written whole once the dialog has gone.
  ASSERT_TRUE(drv.WaitGone("Save as"));
  const std::string text = ReadFile(listing);
  EXPECT_NE(text.find("(X WORDS ARE DIAMETERS)"), std::string::npos);
  EXPECT_NE(text.find("M30"), std::string::npos) << "the listing is complete";
  drv.Shot("listing-saved");

  // Simulation page; its setup window confirmed prepares the playback.
  drv.Activate();
  drv.Click(187, 17);
  ASSERT_TRUE(drv.WaitPixel(198, 10, kActiveTab));
  drv.Shot("simulation-page");
  drv.Click(447, 46);
  ASSERT_TRUE(drv.WaitTitle("Simulation Setup"));
  ASSERT_TRUE(drv.WaitFocused("Simulation Setup")) << "the simulation setup did not take the keyboard";
  const int centreLeft = drv.left, centreTop = drv.top;
  ASSERT_TRUE(drv.Locate("Simulation Setup"));
  ASSERT_TRUE(drv.WaitPainted(187, 268)) << "the simulation setup was not painted";
  drv.Shot("simulation-setup");
  drv.Click(187, 268);
  drv.left = centreLeft;
  drv.top = centreTop;
  ASSERT_TRUE(drv.WaitGone("Simulation Setup")) << "the simulation setup did not close";
  ASSERT_TRUE(drv.WaitFocused("CAM programming center")) << "the CAM centre did not get the keyboard back";
  // The Pause button's caption: black while the playback runs, grey once
  // it has ended (and before it starts).
  const auto pauseCaption = [&] {
    int dark = 0;
    for (int y = 38; y < 52; ++y)
      for (int x = 96; x < 142; ++x) {
        const unsigned long p = drv.Pixel(drv.left + x, drv.top + y);
        dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x50;
      }
    return dark;
  };
  EXPECT_LT(pauseCaption(), 5) << "Pause is offered before the playback starts";
  drv.Click(45, 46);  // start
  // The playback has reached its end when Pause is no longer offered (its
  // last step drew the rest of the trace as it ended); what it drew, the
  // program has drawn once it has settled.
  EXPECT_TRUE(CamDriver::WaitUntil([&] { return pauseCaption() < 5; })) << "the playback did not end";
  ASSERT_TRUE(drv.Settled());
  const int red = drv.Count(4, 66, 816, 540, 0xFF0000);
  EXPECT_GT(red, 500) << "the trace and its mirror are not drawn whole: " << red << " red pixels";
  drv.Shot("played");

  // "+" stores the program in the drawing file; Cancel then closes the
  // centre without a question, and Exit ends the program cleanly.
  drv.Activate();
  drv.Click(187 - 150, 17);  // back to the macros page
  drv.Activate();
  drv.Click(334, 44);
  EXPECT_TRUE(CamDriver::WaitUntil([&] { return ReadFile(drawing).find("Program1") != std::string::npos; }))
      << "the user program is in the drawing file";
  drv.Click(760, 562);
  ASSERT_TRUE(drv.WaitGone("CAM programming center")) << "Cancel did not close the CAM centre";
  drv.Shot("closed");
  drv.left = drv.top = 0;
  drv.Menu(16, 32 + 9 * 20);  // Exit, the tenth File item
  EXPECT_EQ(drv.program.Wait(app_test::XDriver::kBound), 0);
  fs::remove_all(work);
}

}  // namespace
