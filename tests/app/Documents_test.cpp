// Opening, saving under another name and the recent-file list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/Documents.h"
#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

struct DocTest : ::testing::Test {
  std::string dir = kestrane_test::MakeTempDir("kestrane-docs");
  TDrawSetup setup;
  ~DocTest() override { fs::remove_all(dir); }
  String Path(const char* name) { return FromUtf8(dir + "/" + name); }
  std::unique_ptr<TDrawCurve> Drawing(Extended length) {
    return std::make_unique<TDrawCurve>(&setup, nullptr, length, 40, 600, 400, false, 0);
  }
  void AddPrograms(const String& file, const char* name) {
    TIniFile ini(file);
    ini.WriteString(u"UserProgs", u"Count", u"1");
    ini.WriteString(u"UserProgs", u"Name1", FromUtf8(name));
  }
  String ProgramName(const String& file) {
    TIniFile ini(file);
    return ini.ReadString(u"UserProgs", u"Name1", u"");
  }
};

}  // namespace

TEST_F(DocTest, AFileThatCannotBeReadGivesNoDrawing) {
  std::ofstream(dir + "/bad.dw1") << "not a drawing\r\n";
  for (const char* name : {"bad.dw1", "missing.dw1"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(LoadDrawing(setup, Path(name), 600, 400), EDrawingFileError);
  }
  EXPECT_EQ(ReadBytes(dir + "/bad.dw1"), "not a drawing\r\n") << "the file is left as it was";
}

TEST_F(DocTest, ADrawingLoadsWithItsStockAndMarkers) {
  auto dc = Drawing(123);
  dc->SaveToFile(Path("a.dw1"));
  auto loaded = LoadDrawing(setup, Path("a.dw1"), 600, 400);
  EXPECT_EQ(loaded->WHCad.width, 123);
  EXPECT_TRUE(loaded->RBTest);
  EXPECT_EQ(loaded->LeftPointReal.x, loaded->LeftReal.x);
}

TEST_F(DocTest, SaveAsOverAnExistingFileReplacesItWithTheDrawingAndItsPrograms) {
  auto dc = Drawing(77);
  dc->SaveToFile(Path("mine.dw1"));
  AddPrograms(Path("mine.dw1"), "Mine");
  auto other = Drawing(55);
  other->SaveToFile(Path("other.dw1"));
  AddPrograms(Path("other.dw1"), "Other");

  SaveDrawingAs(*dc, Path("mine.dw1"), Path("other.dw1"));
  auto loaded = LoadDrawing(setup, Path("other.dw1"), 600, 400);
  EXPECT_EQ(loaded->WHCad.width, 77);
  EXPECT_EQ(ProgramName(Path("other.dw1")), u"Mine") << "the target's programs are replaced";
  EXPECT_EQ(ProgramName(Path("mine.dw1")), u"Mine") << "the opened drawing's file stays";
  for (auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".saving-"), std::string::npos) << "no temporary file is left";
}

TEST_F(DocTest, SaveAsOfANewDrawingMovesItsProvisionalPrograms) {
  auto dc = Drawing(60);
  AddPrograms(Path("New Drawing1.dw1"), "Roughing");  // what the CAM centre writes
  std::ofstream(dir + "/target.dw1") << "old";
  SaveDrawingAs(*dc, Path("New Drawing1.dw1"), Path("target.dw1"));
  EXPECT_FALSE(FileExists(Path("New Drawing1.dw1")));
  EXPECT_TRUE(IsDrawingFile(Path("target.dw1")));
  EXPECT_EQ(ProgramName(Path("target.dw1")), u"Roughing");
}

TEST_F(DocTest, AFailedSaveAsChangesNeitherFile) {
  auto dc = Drawing(60);
  AddPrograms(Path("New Drawing1.dw1"), "Roughing");
  std::string before = ReadBytes(dir + "/New Drawing1.dw1");
  EXPECT_ANY_THROW(SaveDrawingAs(*dc, Path("New Drawing1.dw1"), Path("no such folder/x.dw1")));
  EXPECT_EQ(ReadBytes(dir + "/New Drawing1.dw1"), before) << "the programs are kept";
  // A drawing that cannot be written leaves the existing target whole.
  std::ofstream(dir + "/target.dw1") << "old";
  dc->LCObjects[0][0].Feed = static_cast<Extended>(std::nanl(""));
  EXPECT_ANY_THROW(SaveDrawingAs(*dc, Path("New Drawing1.dw1"), Path("target.dw1")));
  EXPECT_EQ(ReadBytes(dir + "/target.dw1"), "old");
  EXPECT_EQ(ReadBytes(dir + "/New Drawing1.dw1"), before);
}

TEST_F(DocTest, UniqueNamesSkipFilesAndOpenDrawingsExactly) {
  std::ofstream(dir + "/New Drawing1.dw1") << "x";
  auto open = [&](const String& p) { return p == Path("New Drawing2.dw1"); };
  EXPECT_EQ(MakeUniqueDrawingName(FromUtf8(dir), u"New Drawing", u".dw1", open), u"New Drawing3.dw1");
  EXPECT_EQ(MakeUniqueDrawingName(FromUtf8(dir) + u"/", u"New DrawingDXF", u".dw1", open),
            u"New DrawingDXF1.dw1");
}

TEST(RecentFiles, TheListMovesAddsAndDropsDuplicatesExactly) {
  TRecentFiles r;
  for (int i = 10; i >= 1; --i) r.AddNewHittedFile(u"/d/f" + IntToStr(i));
  r.MoveHittedToFirst(r.GetHittedIndexByName(u"/d/f5"));
  const char16_t* expected[] = {u"/d/f5", u"/d/f1", u"/d/f2", u"/d/f3", u"/d/f4",
                                u"/d/f6", u"/d/f7", u"/d/f8", u"/d/f9", u"/d/f10"};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(r.Files[i], expected[i]) << i;
  EXPECT_EQ(r.GetHittedIndexByName(u"/d/F5"), 1) << "an unlisted path (letter case differs)";
  r.AddNewHittedFile(u"/d/f1");
  r.AddNewHittedFile(u"/d/F1");
  r.RemoveDuplicitOpens();
  EXPECT_EQ(r.Files[0], u"/d/F1");
  EXPECT_EQ(r.Files[1], u"/d/f1") << "paths differing in letter case are different files";
  EXPECT_EQ(r.Files[2], u"/d/f5");
  EXPECT_EQ(r.Files[9], u"") << "the duplicate left a free entry at the end";
}
