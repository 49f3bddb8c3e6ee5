// The main window: command enabling, opening files, Save as, autosave and a
// change of unit.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppTestSupport.h"
#include "classlib/ExtCtrls.h"
#include "classlib/FileSys.h"
#include "classlib/Menus.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

struct MainTest : ::testing::Test {
  TFMain* main = Frame();
  std::string dir = kestrane_test::MakeTempDir("kestrane-main");
  std::vector<std::u16string> messages;
  void SetUp() override {
    platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT) {
      messages.push_back(text);
      return IDNO;
    });
  }
  void TearDown() override {
    while (main->MDIChildCount() > 0) FreeObject(main->MDIChildren(main->MDIChildCount() - 1));
    main->DrawingClosed(nullptr, 0);
    platform::SetMessageBoxScript(nullptr);
    platform::SetDialogScript(nullptr);
    fs::remove_all(dir);
  }
  String Path(const char* name) { return FromUtf8(dir + "/" + name); }
  String SampleDrawing(const char* name) {
    TDrawCurve dc(main->SS.get(), nullptr, 90, 30, 600, 400, false, 0);
    dc.SaveToFile(Path(name));
    return Path(name);
  }
  bool On(const char16_t* item) { return main->Item(item)->Enabled(); }
  // Answers the next file dialog with a path, or cancels it.
  void AnswerDialog(const String& path) {
    platform::SetDialogScript([path](const platform::DialogRequest&, platform::DialogReply& r) {
      if (path.empty()) return false;
      r.files = {path};
      return true;
    });
  }
};

}  // namespace

TEST_F(MainTest, DrawingCommandsAreEnabledOnlyWithADrawing) {
  const char16_t* drawingCommands[] = {u"Save1", u"Saveas1", u"Close1", u"Copy1", u"Zoom1", u"Zoom2",
                                       u"Zoomto1001", u"Mirror1", u"Horizontalflip1", u"Closeall1",
                                       u"Export1", u"Print1", u"CAMcenter1", u"Line1", u"Arc1"};
  const char16_t* always[] = {u"New1", u"Open1", u"Import1", u"Exit1"};
  main->ZakazIkony();
  for (auto n : drawingCommands) EXPECT_FALSE(On(n)) << ToUtf8(n);
  for (auto n : always) EXPECT_TRUE(On(n)) << ToUtf8(n);
  EXPECT_FALSE(On(u"Undo1"));
  EXPECT_FALSE(On(u"Savecheckpoint1"));

  ASSERT_NE(main->OpenPath(SampleDrawing("a.dw1"), true), nullptr);
  for (auto n : drawingCommands) EXPECT_TRUE(On(n)) << ToUtf8(n);
  EXPECT_FALSE(On(u"Paste1")) << "only Copy enables Paste";
  EXPECT_FALSE(On(u"Undo1"));
  EXPECT_TRUE(On(u"Savecheckpoint1"));
  EXPECT_FALSE(On(u"Confirm1"));
  main->Tool_LineClick();
  EXPECT_TRUE(On(u"Confirm1") && On(u"Back1")) << "a construction is in progress";
  main->ConfirmDrawingBtnClick();
  EXPECT_FALSE(On(u"Confirm1"));
  EXPECT_TRUE(On(u"Undo1")) << "the confirmed line is a step";
  EXPECT_TRUE(main->ActiveDrawing()->modified);
}

TEST_F(MainTest, AFileThatDoesNotLoadOpensNoWindowAndNoRecentEntry) {
  std::ofstream(dir + "/bad.dw1") << "garbage\r\n";
  auto recent = main->Recent.Files;
  EXPECT_EQ(main->OpenPath(Path("bad.dw1"), true), nullptr);
  EXPECT_EQ(main->MDIChildCount(), 0);
  EXPECT_EQ(main->Recent.Files, recent);
  ASSERT_EQ(messages.size(), 1u) << "a clear message";
  EXPECT_NE(messages[0].find(u"bad.dw1"), std::u16string::npos);
  EXPECT_EQ(Read(dir + "/bad.dw1"), "garbage\r\n");
}

TEST_F(MainTest, AnOpenDrawingIsNotOpenedTwiceButPathsCompareExactly) {
  String a = SampleDrawing("a.dw1");
  ASSERT_NE(main->OpenPath(a, true), nullptr);
  EXPECT_EQ(main->OpenPath(a, true), nullptr);
  EXPECT_EQ(main->MDIChildCount(), 1);
  EXPECT_EQ(messages.size(), 1u);
  fs::copy_file(dir + "/a.dw1", dir + "/A.dw1");
  EXPECT_NE(main->OpenPath(Path("A.dw1"), true), nullptr) << "another file on this system";
}

TEST_F(MainTest, SaveAsCancelledKeepsEverythingAndSucceededRenames) {
  String a = SampleDrawing("a.dw1");
  TFCADMain* w = main->OpenPath(a, true);
  ASSERT_NE(w, nullptr);
  // A never-saved drawing whose provisional file holds programs.
  w->ulozeno = false;
  w->SetCaption(Path("New Drawing1.dw1"));
  std::ofstream(dir + "/New Drawing1.dw1") << "[UserProgs]\r\nCount=0\r\n";
  AnswerDialog(String());
  EXPECT_FALSE(main->SaveAs(w));
  EXPECT_TRUE(fs::exists(dir + "/New Drawing1.dw1")) << "cancel deletes nothing";
  EXPECT_FALSE(w->ulozeno);
  // A save that fails keeps the name and the flags.
  w->modified = true;
  AnswerDialog(Path("missing/x.dw1"));
  EXPECT_FALSE(main->SaveAs(w));
  EXPECT_EQ(w->Caption(), Path("New Drawing1.dw1"));
  EXPECT_FALSE(w->ulozeno);
  EXPECT_TRUE(w->modified);
  // Over the existing a.dw1: replaced, renamed, listed first.
  AnswerDialog(a);
  EXPECT_TRUE(main->SaveAs(w));
  EXPECT_EQ(w->Caption(), a);
  EXPECT_TRUE(w->ulozeno);
  EXPECT_EQ(main->Recent.Files[0], a);
  EXPECT_FALSE(fs::exists(dir + "/New Drawing1.dw1"));
  // The close query's Yes on a drawing whose save fails keeps it open.
  w->ulozeno = false;
  w->modified = true;
  AnswerDialog(String());
  platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDYES; });
  bool canClose = true;
  w->FormCloseQuery(w, canClose);
  EXPECT_FALSE(canClose);
}

TEST_F(MainTest, AutosaveIntervalIsComputedIn64Bits) {
  struct Row {
    Integer minutes;
    bool on;
    Cardinal interval;
    bool enabled;
  } rows[] = {
      {10, true, 600000u, true},
      {10, false, 600000u, false},
      {100000, true, 4294967295u, true},  // 6 000 000 000 ms: the longest interval
  };
  for (const Row& r : rows) {
    main->Enviroment.AutoSaveTime = r.minutes;
    main->Enviroment.AutoSaveYesNo = r.on;
    main->ArmAutoSave();
    EXPECT_EQ(main->AutoSave->Interval(), r.interval) << r.minutes;
    EXPECT_EQ(main->AutoSave->Enabled(), r.enabled) << r.minutes;
  }
  main->Enviroment.AutoSaveTime = 0;
  main->Enviroment.AutoSaveYesNo = true;
  main->AutoSave->SetEnabled(false);
  main->ArmAutoSave();
  EXPECT_FALSE(main->AutoSave->Enabled()) << "no time, no autosave";
}

TEST_F(MainTest, AUnitChangeConvertsDrawingsClipboardAndMoveBuffers) {
  String a = SampleDrawing("a.dw1");
  TFCADMain* w = main->OpenPath(a, true);
  ASSERT_NE(w, nullptr);
  ClipBoard.LCObject.assign(1, oLCObjectR{});
  ClipBoard.LCObject[0].EndPoint = {25.4L, 50.8L};
  ClipBoard.Width = 254;
  w->DC->Copy.LCObject.assign(1, oLCObjectR{});
  w->DC->Copy.LCObject[0].Radius = 2.54L;
  const Extended width = w->DC->WHCad.width;
  main->Enviroment.Units = true;
  main->LoadFromEnviroment();
  EXPECT_NEAR(static_cast<double>(w->DC->WHCad.width), static_cast<double>(width / 25.4L), 1e-9);
  EXPECT_NEAR(static_cast<double>(ClipBoard.LCObject[0].EndPoint.x), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(ClipBoard.LCObject[0].EndPoint.y), 2.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(ClipBoard.Width), 10.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(w->DC->Copy.LCObject[0].Radius), 0.1, 1e-12);
  main->Enviroment.Units = false;
  main->LoadFromEnviroment();
  EXPECT_NEAR(static_cast<double>(ClipBoard.Width), 254.0, 1e-9);
  ClipBoard = oClipBoard{};
}
