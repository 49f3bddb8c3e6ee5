// Window placement in the settings file: the round trip, the sections that
// leave a window alone, and windows kept on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "core/Placement.h"
#include "support/TestEnvironment.h"

namespace {

String U(const std::string& s) { return FromUtf8(s); }

TEST(KeepWindowOnScreen, MovesThenShrinks) {
  struct Case {
    Integer l, t, w, h;        // in
    Integer el, et, ew, eh;    // out
  };
  // Screen 1600 x 900.
  const std::vector<Case> cases = {
      {100, 50, 800, 600, 100, 50, 800, 600},     // fits
      {1500, 50, 300, 200, 1300, 50, 300, 200},   // off the right edge
      {10, 800, 300, 200, 10, 700, 300, 200},     // off the bottom edge
      {-40, -5, 300, 200, 0, 0, 300, 200},        // off the left and top
      {300, 0, 2000, 200, 0, 0, 1600, 200},       // wider than the screen
      {0, 100, 300, 1000, 0, 0, 300, 900},        // taller than the screen
      // Damaged numbers from a settings file come back on the screen, never
      // wrapped around to the far side.
      {2147483000, 2147483000, 800, 600, 800, 300, 800, 600},
      {-2147483000, -2147483647, 300, 200, 0, 0, 300, 200},
      {100, 100, 2147483647, 2147483647, 0, 0, 1600, 900},
      {2147483647, 10, 2147483647, 200, 0, 10, 1600, 200},
  };
  for (const Case& c : cases) {
    Integer l = c.l, t = c.t, w = c.w, h = c.h;
    KeepWindowOnScreen(l, t, w, h, 1600, 900);
    EXPECT_EQ((std::vector<Integer>{c.el, c.et, c.ew, c.eh}), (std::vector<Integer>{l, t, w, h}))
        << c.l << "," << c.t << " " << c.w << "x" << c.h;
  }
}

class PlacementTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    dir_ = kestrane_test::MakeTempDir("kestrane-placement");
    form_ = CreateObject<TForm>(nullptr);
    form_->SetName(u"FTool");
    form_->SetBounds(10, 20, 300, 200);
  }
  void TearDown() override {
    FreeObject(form_);
    std::filesystem::remove_all(dir_);
  }
  String Ini(const std::vector<std::string>& lines) {
    std::ofstream out(dir_ + "/Kestrane.ini", std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
    return U(dir_ + "/Kestrane.ini");
  }
  std::vector<Integer> Bounds() const { return {form_->Left(), form_->Top(), form_->Width(), form_->Height()}; }

  std::string dir_;
  TForm* form_ = nullptr;
};

TEST_F(PlacementTest, SavedPlacementComesBack) {
  String path = U(dir_ + "/new folder/Kestrane.ini");  // the folder is made
  form_->SetBounds(30, 40, 320, 240);
  form_->SetColor(clAqua);
  form_->SetFormStyle(fsStayOnTop);
  ASSERT_TRUE(SaveFormPlacement(path, form_));
  TIniFile ini(path);
  EXPECT_EQ(u"clAqua", ini.ReadString(u"FTool", u"Color", u""));
  EXPECT_EQ(3, ini.ReadInteger(u"FTool", u"FormStyle", -1));
  EXPECT_EQ(0, ini.ReadInteger(u"FTool", u"WindowState", -1));

  form_->SetBounds(0, 0, 100, 100);
  form_->SetFormStyle(fsNormal);
  form_->SetColor(clRed);
  RestoreFormPlacement(path, form_);
  EXPECT_EQ((std::vector<Integer>{30, 40, 320, 240}), Bounds());
  EXPECT_EQ(fsStayOnTop, form_->FormStyle());
  EXPECT_EQ(clRed, form_->Color());  // the colour is not read back
}

TEST_F(PlacementTest, ASectionWithoutLeftLeavesTheWindowAlone) {
  RestoreFormPlacement(Ini({"[FTool]", "Top=99", "Width=500", "Height=400", "WindowState=2"}), form_);
  EXPECT_EQ((std::vector<Integer>{10, 20, 300, 200}), Bounds());
  EXPECT_EQ(wsNormal, form_->WindowState());
  RestoreFormPlacement(Ini({"[FTool]", "Left=abc", "Top=99"}), form_);
  EXPECT_EQ((std::vector<Integer>{10, 20, 300, 200}), Bounds());
  RestoreFormPlacement(U(dir_ + "/missing.ini"), form_);
  EXPECT_EQ((std::vector<Integer>{10, 20, 300, 200}), Bounds());
  RestoreFormPlacement(Ini({"[FTool]", "Left=5"}), nullptr);
}

// A link planted at the settings name is not followed: the file it points
// to places no window.
TEST_F(PlacementTest, ALinkAtTheSettingsNamePlacesNothing) {
  const std::string victim = dir_ + "/victim.ini";
  {
    std::ofstream out(victim, std::ios::binary);
    out << "[FTool]\r\nLeft=55\r\nTop=66\r\nWidth=500\r\nHeight=400\r\n";
  }
  std::filesystem::create_symlink(victim, dir_ + "/Kestrane.ini");
  const String path = U(dir_ + "/Kestrane.ini");
  EXPECT_FALSE(HasFormPlacement(path, form_));
  RestoreFormPlacement(path, form_);
  EXPECT_EQ((std::vector<Integer>{10, 20, 300, 200}), Bounds());
}

TEST_F(PlacementTest, MissingOrUnusableSizesKeepTheWindowsOwn) {
  RestoreFormPlacement(Ini({"[FTool]", "Left=15", "Width=abc", "Height=0"}), form_);
  EXPECT_EQ((std::vector<Integer>{15, 20, 300, 200}), Bounds());
  RestoreFormPlacement(Ini({"[FTool]", "Left=15", "Top=25", "Width=-300", "Height=150"}), form_);
  EXPECT_EQ((std::vector<Integer>{15, 25, 300, 150}), Bounds());
}

TEST_F(PlacementTest, AWindowSavedOnALargerScreenComesBackOnThisOne) {
  Integer sw = Screen->Width(), sh = Screen->Height();
  ASSERT_GT(sw, 0);
  std::string wide = std::to_string(sw + 400), tall = std::to_string(sh + 10);
  RestoreFormPlacement(Ini({"[FTool]", "Left=200", "Top=100", "Width=" + wide, "Height=" + tall}), form_);
  EXPECT_EQ((std::vector<Integer>{0, 0, sw, sh}), Bounds());
  RestoreFormPlacement(Ini({"[FTool]", "Left=" + std::to_string(sw - 50), "Top=5", "Width=200", "Height=100"}), form_);
  EXPECT_EQ((std::vector<Integer>{sw - 200, 5, 200, 100}), Bounds());
}

TEST_F(PlacementTest, AFarOffPlacementComesBackWithItsCaptionOnTheScreen) {
  Integer sw = Screen->Width(), sh = Screen->Height();
  ASSERT_GT(sw, 300);
  ASSERT_GT(sh, 200);
  RestoreFormPlacement(Ini({"[FTool]", "Left=2147483000", "Top=2147483000", "Width=300", "Height=200"}), form_);
  EXPECT_EQ((std::vector<Integer>{sw - 300, sh - 200, 300, 200}), Bounds());
  RestoreFormPlacement(Ini({"[FTool]", "Left=-2147483000", "Top=-5", "Width=300", "Height=200"}), form_);
  EXPECT_EQ((std::vector<Integer>{0, 0, 300, 200}), Bounds());
}

TEST_F(PlacementTest, StylesAndStatesOutsideTheirRangesOrKindAreIgnored) {
  // A plain window does not become an MDI child or frame from a file.
  for (const char* style : {"FormStyle=1", "FormStyle=2", "FormStyle=7", "FormStyle=-1"}) {
    RestoreFormPlacement(Ini({"[FTool]", "Left=1", style, "WindowState=5"}), form_);
    EXPECT_EQ(fsNormal, form_->FormStyle()) << style;
    EXPECT_EQ(wsNormal, form_->WindowState()) << style;
  }
  RestoreFormPlacement(Ini({"[FTool]", "Left=1", "FormStyle=3", "WindowState=2"}), form_);
  EXPECT_EQ(fsStayOnTop, form_->FormStyle());
  EXPECT_EQ(wsMaximized, form_->WindowState());
}

}  // namespace

// The placements go into the program's own settings files: a link planted
// at the name is replaced by the file, and the file it points to is neither
// written nor copied into the placements (the preferences' user file and
// the CAM centre's placement go the same way).
TEST_F(PlacementTest, ALinkPlantedAtThePlacementFileIsReplaced) {
  const std::string victim = dir_ + "/victim.ini", ini = dir_ + "/Kestrane.ini";
  std::ofstream(victim, std::ios::binary) << "[Secret]\r\nKey=the victim's own\r\n";
  std::filesystem::create_symlink(victim, ini);
  form_->SetBounds(30, 40, 320, 240);
  ASSERT_TRUE(SaveFormPlacement(U(ini), form_));
  EXPECT_FALSE(std::filesystem::is_symlink(ini));
  std::ifstream in(victim, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Secret]\r\nKey=the victim's own\r\n");
  TIniFile saved(U(ini));
  EXPECT_EQ(saved.ReadString(u"Secret", u"Key", u"none"), u"none") << "the victim's lines were copied";
  form_->SetBounds(0, 0, 100, 100);
  RestoreFormPlacement(U(ini), form_);
  EXPECT_EQ((std::vector<Integer>{30, 40, 320, 240}), Bounds());
}
