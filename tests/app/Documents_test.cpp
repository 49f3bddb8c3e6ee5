// Opening, saving under another name and the recent-file list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "app/Documents.h"
#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"
#include "drawing/DrawFile.h"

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

// A save killed mid-way leaves its temporary file beside the drawing:
// opening the drawing again clears it away, by the same rule as a save
// does (only the program's own, untouched for long enough).
TEST_F(DocTest, OpeningADrawingClearsWhatAKilledSaveLeft) {
  Drawing(123)->SaveToFile(Path("big.dw1"));
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(11);
  const struct {
    const char* name;
    bool old, stays;
  } cases[] = {
      {".big.dw1.kestrane-Ab12Cd", true, false},
      {".other.dw1.kestrane-x9Y8z7", true, false},  // any drawing's, of this folder
      {".big.dw1.kestrane-Fr3sh1", false, true},    // a save that may still be at work
      {".big.dw1.tmp-Ab12Cd", true, true},           // another program's
      {"big.dw1.kestrane-Ab12Cd", true, true},       // not the writer's name form
  };
  for (const auto& c : cases) {
    std::ofstream(dir + "/" + c.name) << "[Common]\r\n";
    if (c.old) fs::last_write_time(dir + "/" + c.name, old);
  }
  auto loaded = LoadDrawing(setup, Path("big.dw1"), 600, 400);
  EXPECT_EQ(loaded->WHCad.width, 123);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir + "/" + c.name), c.stays) << c.name;
}

TEST_F(DocTest, SaveAsOverAnExistingFileReplacesItWithTheDrawingAndItsPrograms) {
  auto dc = Drawing(77);
  dc->SaveToFile(Path("mine.dw1"));
  AddPrograms(Path("mine.dw1"), "Mine");
  auto other = Drawing(55);
  other->SaveToFile(Path("other.dw1"));
  AddPrograms(Path("other.dw1"), "Other");

  SaveDrawingAs(*dc, Path("mine.dw1"), Path("other.dw1"), false);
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
  SaveDrawingAs(*dc, Path("New Drawing1.dw1"), Path("target.dw1"), true);
  EXPECT_FALSE(FileExists(Path("New Drawing1.dw1")));
  EXPECT_TRUE(IsDrawingFile(Path("target.dw1")));
  EXPECT_EQ(ProgramName(Path("target.dw1")), u"Roughing");
}

TEST_F(DocTest, AFailedSaveAsChangesNeitherFile) {
  auto dc = Drawing(60);
  AddPrograms(Path("New Drawing1.dw1"), "Roughing");
  std::string before = ReadBytes(dir + "/New Drawing1.dw1");
  EXPECT_ANY_THROW(SaveDrawingAs(*dc, Path("New Drawing1.dw1"), Path("no such folder/x.dw1"), true));
  EXPECT_EQ(ReadBytes(dir + "/New Drawing1.dw1"), before) << "the programs are kept";
  // A drawing that cannot be written leaves the existing target whole.
  std::ofstream(dir + "/target.dw1") << "old";
  dc->LCObjects[0][0].Feed = static_cast<Extended>(std::nanl(""));
  EXPECT_ANY_THROW(SaveDrawingAs(*dc, Path("New Drawing1.dw1"), Path("target.dw1"), true));
  EXPECT_EQ(ReadBytes(dir + "/target.dw1"), "old");
  EXPECT_EQ(ReadBytes(dir + "/New Drawing1.dw1"), before);
}

// Whatever drawing the reader reads is known as one, whatever an editor did
// to its mark and line ends, so it is never taken for a placeholder; a file
// that does not start as a drawing is none.
TEST_F(DocTest, EveryFormTheReaderReadsIsADrawingFile) {
  Drawing(60)->SaveToFile(Path("saved.dw1"));
  const std::string saved = ReadBytes(dir + "/saved.dw1");
  auto endsIn = [&](const std::string& end) {
    std::string s;
    for (size_t i = 0; i < saved.size(); ++i) {
      if (saved.compare(i, 2, "\r\n") == 0) {
        s += end;
        ++i;
      } else {
        s += saved[i];
      }
    }
    return s;
  };
  const std::string bom = "\xEF\xBB\xBF";
  // A file of CR-ended lines is a drawing file all the same, and the reader
  // refuses it for that reason, as it refuses such a post-processor file.
  const struct {
    const char* what;
    std::string bytes;
    bool drawing;
    bool reads;
  } cases[] = {
      {"as the program saves it", saved, true, true},
      {"with a UTF-8 mark in front", bom + saved, true, true},
      {"with LF line ends", endsIn("\n"), true, true},
      {"with CR line ends", endsIn("\r"), true, false},
      {"with a mark and CR line ends", bom + endsIn("\r"), true, false},
      {"only programs", "[UserProgs]\r\nCount=1\r\n", false, false},
      {"only programs behind a mark", bom + "[UserProgs]\r\nCount=1\r\n", false, false},
      {"a mark alone", bom, false, false},
      {"empty", "", false, false},
      {"the drawing's header further down", "\r\n" + saved, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir + "/case.dw1", std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(IsDrawingFile(Path("case.dw1")), c.drawing);
    if (c.reads) {
      EXPECT_NO_THROW(ReadDrawingFile(Path("case.dw1"))) << "the reader reads it too";
    } else if (c.drawing) {
      try {
        ReadDrawingFile(Path("case.dw1"));
        ADD_FAILURE() << "read";
      } catch (const EDrawingFileError& e) {
        EXPECT_NE(e.Message().find(u"its lines end with CR alone"), String::npos) << ToUtf8(e.Message());
      }
    }
  }
}

// Save as removes the old file only when it is the placeholder of a drawing
// never saved, written by this program and untouched since; whatever its
// content, any other file stays.
TEST_F(DocTest, SaveAsRemovesOnlyThePlaceholderTheProgramMadeAndNobodyChanged) {
  const struct {
    const char* what;
    bool neverSaved;
    void (*make)(DocTest&, const String&);
    bool removed;
  } cases[] = {
      {"the placeholder of a new drawing", true, [](DocTest& t, const String& f) { t.AddPrograms(f, "Mine"); }, true},
      {"an opened drawing's file another program overwrote", false,
       [](DocTest& t, const String& f) {
         t.Drawing(40)->SaveToFile(f);
         std::ofstream(ToUtf8(f), std::ios::binary) << "another program's notes\r\n";
       },
       false},
      {"an opened drawing's file holding only programs", false,
       [](DocTest& t, const String& f) { t.AddPrograms(f, "Mine"); }, false},
      {"a placeholder another program rewrote", true,
       [](DocTest& t, const String& f) {
         t.AddPrograms(f, "Mine");
         std::ofstream(ToUtf8(f), std::ios::binary) << "[UserProgs]\r\nCount=7\r\n";
       },
       false},
      {"a file another program put under the new drawing's name", true,
       [](DocTest&, const String& f) { std::ofstream(ToUtf8(f), std::ios::binary) << "[UserProgs]\r\n"; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const String old = Path("old.dw1"), target = Path("target.dw1");
    fs::remove(ToUtf8(old));
    fs::remove(ToUtf8(target));
    c.make(*this, old);
    const std::string before = ReadBytes(ToUtf8(old));
    SaveDrawingAs(*Drawing(60), old, target, c.neverSaved);
    EXPECT_TRUE(IsDrawingFile(target));
    EXPECT_EQ(FileExists(old), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(ReadBytes(ToUtf8(old)), before);
    }
  }
}

// A failed Save as speaks of the file the user chose, never of the file the
// program builds beside it.
TEST_F(DocTest, AFailedSaveAsNamesTheChosenFile) {
  auto dc = Drawing(60);
  const String missing = Path("no such folder/x.dw1");
  try {
    SaveDrawingAs(*dc, Path("none.dw1"), missing, true);
    ADD_FAILURE() << "the save into a missing folder succeeded";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find(missing), String::npos) << ToUtf8(e.Message());
    EXPECT_EQ(e.Message().find(u".saving-"), String::npos) << ToUtf8(e.Message());
  }
  dc->LCObjects[0][0].Feed = static_cast<Extended>(std::nanl(""));
  try {
    SaveDrawingAs(*dc, Path("none.dw1"), Path("target.dw1"), true);
    ADD_FAILURE() << "a drawing that cannot be written was saved";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().find(u".saving-"), String::npos) << ToUtf8(e.Message());
  }
}

// The drawing's file went bad after it was opened (another program put a
// pipe, a link to a device, a folder or a file far beyond any drawing in its
// place, or deleted it):
// Save and Save as still write the drawing where the user chose, carry the
// programs the drawing held from its file, say so, and leave the bad file
// alone. Nothing is copied from it. Save in place writes over what went bad
// only where it is a regular file, or nothing.
TEST_F(DocTest, ADrawingWhoseFileWentBadIsStillSaved) {
  const struct {
    const char* what;
    void (*spoil)(const std::string& path);
    bool (*unchanged)(const std::string& path);
    // Saved in place too: never through a link to a system device, so that
    // a fault of the writer cannot reach the device node.
    bool inPlace = true;
  } cases[] = {
      {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const std::string& p) { return fs::is_fifo(p); }},
      {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       [](const std::string& p) { return fs::is_symlink(p); }, false},
      {"a link to a pipe",
       [](const std::string& p) {
         ASSERT_EQ(::mkfifo((p + ".pipe").c_str(), 0600), 0);
         fs::create_symlink(p + ".pipe", p);
       },
       [](const std::string& p) { return fs::is_symlink(p) && fs::is_fifo(p + ".pipe"); }},
      {"a file beyond the size of any drawing",
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary) << "[Common]\r\n";
         fs::resize_file(p, static_cast<std::uintmax_t>(MaxDrawingFileSize) + 1);  // sparse
       },
       [](const std::string& p) { return fs::file_size(p) == static_cast<std::uintmax_t>(MaxDrawingFileSize) + 1; }},
      {"a folder", [](const std::string& p) { fs::create_directory(p); },
       [](const std::string& p) { return fs::is_directory(p) && fs::is_empty(p); }, false},
      {"nothing: it was deleted", [](const std::string&) {},
       [](const std::string& p) { return !fs::exists(fs::symlink_status(p)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const String old = Path("B.dw1");
    for (const char* name : {"B.dw1", "C.dw1"}) fs::remove(dir + "/" + name);
    Drawing(88)->SaveToFile(old);
    AddPrograms(old, "Mine");
    auto dc = LoadDrawing(setup, old, 600, 400);
    fs::remove(ToUtf8(old));
    c.spoil(ToUtf8(old));

    String said;
    ASSERT_NO_THROW(said = SaveDrawingAs(*dc, old, Path("C.dw1"), false));
    EXPECT_NE(said.find(Path("C.dw1")), String::npos) << ToUtf8(said);
    EXPECT_NE(said.find(old), String::npos) << "names the file the programs were not carried from: " << ToUtf8(said);
    EXPECT_EQ(LoadDrawing(setup, Path("C.dw1"), 600, 400)->WHCad.width, 88);
    EXPECT_EQ(ProgramName(Path("C.dw1")), u"Mine") << "the programs the drawing held go along";
    EXPECT_TRUE(c.unchanged(dir + "/B.dw1")) << "the bad file is left as it was";

    if (!c.inPlace) continue;
    // A pipe under the drawing's name, or a link to one, is no file to save
    // over: Save in place is refused, and both stay as they are.
    if (fs::is_fifo(dir + "/B.dw1")) {
      try {
        dc->SaveDocument(old, old);
        ADD_FAILURE() << "saved over a pipe";
      } catch (const EDrawingFileError& e) {
        EXPECT_EQ(e.Message(), u"\"" + old + u"\" is not a regular file");
      }
      EXPECT_TRUE(c.unchanged(dir + "/B.dw1"));
      fs::remove(dir + "/B.dw1.pipe");
      continue;
    }
    // Save in place replaces the bad file with the drawing and its programs.
    dc->WHCad.width = 99;
    ASSERT_NO_THROW(said = dc->SaveDocument(old, old));
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(LoadDrawing(setup, old, 600, 400)->WHCad.width, 99);
    EXPECT_EQ(ProgramName(old), u"Mine");
    // And saved again from a sound file, it has nothing to say.
    EXPECT_EQ(dc->SaveDocument(old, old), u"");
  }
  // A drawing that never had a file of its own has no programs to keep:
  // it is saved alone, and the warning says so.
  auto fresh = Drawing(70);
  ASSERT_EQ(::mkfifo((dir + "/New Drawing1.dw1").c_str(), 0600), 0);
  const String said = SaveDrawingAs(*fresh, Path("New Drawing1.dw1"), Path("D.dw1"), true);
  EXPECT_FALSE(said.empty());
  EXPECT_TRUE(IsDrawingFile(Path("D.dw1")));
  EXPECT_TRUE(fs::is_fifo(dir + "/New Drawing1.dw1")) << "a placeholder whose programs were not carried stays";
}

// A folder where a drawing is expected is not called missing.
TEST_F(DocTest, AFolderIsNoDrawingAndSaysSo) {
  fs::create_directory(dir + "/folder.dw1");
  // Two links that point at each other exist, and lead nowhere.
  fs::create_symlink(dir + "/loop2.dw1", dir + "/loop.dw1");
  fs::create_symlink(dir + "/loop.dw1", dir + "/loop2.dw1");
  for (const auto& [name, said] : {std::pair{"folder.dw1", u"it is a folder"}, {"loop.dw1", u"it is a loop of links"}}) {
    try {
      LoadDrawing(setup, Path(name), 600, 400);
      ADD_FAILURE() << name << " loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(e.Message().find(said), String::npos) << ToUtf8(e.Message());
      EXPECT_EQ(e.Message().find(u"does not exist"), String::npos) << ToUtf8(e.Message());
    }
  }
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
