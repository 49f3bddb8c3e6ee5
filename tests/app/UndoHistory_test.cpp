// The undo history of a drawing window: snapshots, redo tail, check point,
// the modified flag, and histories of several windows and programs sharing
// one undo folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "AppTestSupport.h"
#include "app/UndoHistory.h"
#include "classlib/FileSys.h"
#include "platform/MessageBox.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// An edit the snapshot keeps: the reference point's Z tells the steps apart.
void Edit(TDrawCurve& dc, int step) { dc.ReferencniBod.x = step; }
Extended Step(TDrawCurve& dc) { return dc.ReferencniBod.x; }

struct UndoTest : ::testing::Test {
  THost host;
  TDrawSetup& setup = host.setup;
  std::unique_ptr<TDrawCurve> dc =
      std::make_unique<TDrawCurve>(&setup, nullptr, 100, 40, 600, 400, false, 0);
  TUndoHistory h{FromUtf8(host.dir) + u"/", NewUndoPrefix()};
  int loads = 0;
  void SetUp() override {
    h.Drawing = dc.get();
    h.OnLoaded = [this] { ++loads; };
  }
  bool Exists(Integer n) { return FileExists(h.SnapshotPath(n)); }
};

}  // namespace

TEST_F(UndoTest, StepsUndoRedoAndANewEditDropTheRedoTail) {
  Edit(*dc, 0);
  h.SaveNextStep();  // the drawing as opened
  EXPECT_TRUE(Exists(0));
  EXPECT_FALSE(h.UBUndo);
  EXPECT_FALSE(h.UBRedo);
  EXPECT_TRUE(h.UBSaveCheck);
  EXPECT_FALSE(h.UBLoadCheck);
  for (int i = 1; i <= 3; ++i) {
    Edit(*dc, i);
    h.SaveNextStep();
  }
  // Each row: the command, then the drawing's step and the offered commands.
  struct Row {
    const char* what;
    bool (TUndoHistory::*cmd)();
    Extended step;
    bool loaded, undo, redo;
  } rows[] = {
      {"undo", &TUndoHistory::UndoLoadBefore, 2, true, true, true},
      {"undo", &TUndoHistory::UndoLoadBefore, 1, true, true, true},
      {"redo", &TUndoHistory::UndoLoadAfter, 2, true, true, true},
      {"redo", &TUndoHistory::UndoLoadAfter, 3, true, true, false},
      {"redo at the newest", &TUndoHistory::UndoLoadAfter, 3, false, true, false},
      {"undo", &TUndoHistory::UndoLoadBefore, 2, true, true, true},
      {"undo", &TUndoHistory::UndoLoadBefore, 1, true, true, true},
      {"undo", &TUndoHistory::UndoLoadBefore, 0, true, false, true},
      {"undo at the oldest", &TUndoHistory::UndoLoadBefore, 0, false, false, true},
      {"redo", &TUndoHistory::UndoLoadAfter, 1, true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ((h.*r.cmd)(), r.loaded);
    EXPECT_EQ(Step(*dc), r.step);
    EXPECT_EQ(h.UBUndo, r.undo);
    EXPECT_EQ(h.UBRedo, r.redo);
  }
  // A new edit at step 1 replaces steps 2 and 3.
  Edit(*dc, 9);
  h.SaveNextStep();
  EXPECT_EQ(h.UCurrent, 2);
  EXPECT_EQ(h.UMax, 2);
  EXPECT_TRUE(Exists(2));
  EXPECT_FALSE(Exists(3));
  EXPECT_FALSE(h.UBRedo);
  EXPECT_TRUE(h.UndoLoadBefore());
  EXPECT_EQ(Step(*dc), 1);
  EXPECT_TRUE(h.UndoLoadAfter());
  EXPECT_EQ(Step(*dc), 9);
}

TEST_F(UndoTest, CheckPointKeepsTheMarkersAndLeavesTheHistory) {
  h.SaveNextStep();
  Edit(*dc, 5);
  h.SaveCheckPoint();
  EXPECT_TRUE(h.UBLoadCheck);
  Edit(*dc, 6);
  h.SaveNextStep();
  dc->LeftReal = {12, 7};
  dc->RightReal = {40, 3};
  EXPECT_TRUE(h.LoadCheckPoint());
  EXPECT_EQ(Step(*dc), 5);
  EXPECT_EQ(dc->LeftReal.x, 12);
  EXPECT_EQ(dc->RightReal.x, 40);
  EXPECT_EQ(h.UCurrent, 1);
  // Dropping the history leaves one snapshot of the drawing and no check point.
  h.RemoveAllUndoSaves();
  EXPECT_EQ(h.UMax, 0);
  EXPECT_FALSE(Exists(1));
  EXPECT_FALSE(FileExists(h.CheckPointPath()));
  EXPECT_FALSE(h.UBUndo || h.UBRedo || h.UBLoadCheck);
  EXPECT_FALSE(h.LoadCheckPoint());
}

TEST_F(UndoTest, AFailedSnapshotWriteLeavesTheHistoryAsItWas) {
  h.SaveNextStep();
  dc->LCObjects[0][0].Feed = static_cast<Extended>(std::nanl(""));  // cannot be written
  EXPECT_ANY_THROW(h.SaveNextStep());
  EXPECT_EQ(h.UMax, 0);
  EXPECT_EQ(h.UCurrent, 0);
  EXPECT_FALSE(h.UBUndo);
}

TEST_F(UndoTest, TwoProgramsAndTwoWindowsKeepTheirHistoriesApart) {
  String folder = FromUtf8(host.dir) + u"/";
  // Another running program's files and a file of no history at all.
  String foreign = folder + u"999999999-1-0.und";
  String other = folder + u"notes.txt";
  for (const String& f : {foreign, other}) std::ofstream(ToUtf8(f)) << "x";
  TUndoHistory second{folder, NewUndoPrefix()};
  second.Drawing = dc.get();
  EXPECT_NE(second.Prefix(), h.Prefix());
  EXPECT_EQ(second.Prefix().rfind(ProcessUndoPrefix(), 0), 0u);
  Edit(*dc, 1);
  h.SaveNextStep();
  Edit(*dc, 2);
  second.SaveNextStep();
  second.SaveCheckPoint();
  EXPECT_NE(h.SnapshotPath(0), second.SnapshotPath(0));
  ClearOwnUndos(folder);
  EXPECT_FALSE(Exists(0));
  EXPECT_FALSE(FileExists(second.SnapshotPath(0)));
  EXPECT_FALSE(FileExists(second.CheckPointPath()));
  EXPECT_TRUE(FileExists(foreign)) << "another program's history survives";
  EXPECT_TRUE(FileExists(other));
}

namespace {

// What may stand under a snapshot's name once the program wrote it: in a
// shared program folder another user's drawing (a copy of a real snapshot,
// so the file itself reads well), the snapshot rewritten in place, a link
// to another step's snapshot, or nothing.
struct TTampering {
  const char* what;
  void (*apply)(const std::string& snapshot, const std::string& other);
};
const TTampering kTamperings[] = {
    {"replaced by another drawing", [](const std::string& f, const std::string& other) {
       fs::copy_file(other, f + ".new");
       fs::rename(f + ".new", f);
     }},
    {"rewritten in place", [](const std::string& f, const std::string& other) {
       fs::copy_file(other, f, fs::copy_options::overwrite_existing);
     }},
    {"a link to another step", [](const std::string& f, const std::string& other) {
       fs::remove(f);
       fs::create_symlink(other, f);
     }},
    {"removed", [](const std::string& f, const std::string&) { fs::remove(f); }},
};

}  // namespace

// Undo loads a snapshot only as this process wrote it: any other file under
// its name is not loaded, the user is told the step is lost, the drawing
// stays, and the steps beyond it are still reached.
TEST_F(UndoTest, ASnapshotNotAsThisProcessLeftItIsNeverLoaded) {
  const String folder = FromUtf8(host.dir) + u"/";
  for (const TTampering& t : kTamperings) {
    SCOPED_TRACE(t.what);
    TUndoHistory hist{folder, NewUndoPrefix()};
    hist.Drawing = dc.get();
    std::vector<String> told;
    hist.OnLost = [&](const String& text) { told.push_back(text); };
    hist.OnLoaded = [this] { ++loads; };
    for (int i = 0; i <= 3; ++i) {
      Edit(*dc, i);
      hist.SaveNextStep();
    }
    // Tampered with at once, within the tick of the file system's clock
    // that stamped the write where its clock is coarse: the status may not
    // show it, the bytes do.
    t.apply(ToUtf8(hist.SnapshotPath(2)), ToUtf8(hist.SnapshotPath(0)));
    loads = 0;
    EXPECT_FALSE(hist.UndoLoadBefore());
    EXPECT_EQ(Step(*dc), 3) << "the drawing changed";
    EXPECT_EQ(loads, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(hist.SnapshotPath(2)), String::npos) << ToUtf8(told[0]);
    EXPECT_TRUE(hist.UBUndo && hist.UBRedo);
    // The step before it is this process's own and loads.
    EXPECT_TRUE(hist.UndoLoadBefore());
    EXPECT_EQ(Step(*dc), 1);
    EXPECT_EQ(told.size(), 1u);
  }
  std::vector<String> told;
  h.OnLost = [&](const String& text) { told.push_back(text); };
  // The check point likewise; none saved is nothing lost.
  EXPECT_FALSE(h.LoadCheckPoint());
  EXPECT_TRUE(told.empty());
  h.SaveNextStep();
  Edit(*dc, 7);
  h.SaveCheckPoint();
  kTamperings[0].apply(ToUtf8(h.CheckPointPath()), ToUtf8(h.SnapshotPath(0)));
  Edit(*dc, 8);
  EXPECT_FALSE(h.LoadCheckPoint());
  EXPECT_EQ(Step(*dc), 8);
  EXPECT_EQ(told.size(), 1u);
}

// Snapshots hold the user's drawing: only their owner may read them, what
// ever the umask, and a file planted under a snapshot's name before it is
// written does not give it its mode.
TEST_F(UndoTest, SnapshotsAreReadableByTheirOwnerOnly) {
  const mode_t saved = ::umask(0);
  const std::string planted = ToUtf8(h.SnapshotPath(1));
  std::ofstream(planted) << "[UserProgs]\r\nCount=0\r\n";
  ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
  h.SaveNextStep();
  Edit(*dc, 1);
  h.SaveNextStep();
  h.SaveCheckPoint();
  ::umask(saved);
  for (const String& f : {h.SnapshotPath(0), h.SnapshotPath(1), h.CheckPointPath()}) {
    struct stat st {};
    ASSERT_EQ(::lstat(ToUtf8(f).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << ToUtf8(f);
    EXPECT_EQ(st.st_uid, ::geteuid());
  }
}

// A snapshot's name is known before it is written. A drawing with CAM
// programs put under the names of the next steps and of the check point
// lends them nothing: each holds this drawing alone, as a copy written
// where nothing stood, and undo and redo load it. The user's own drawing
// saved over keeps its programs.
TEST_F(UndoTest, AFilePlantedUnderASnapshotsNameLendsItNothing) {
  const std::string programs = "[UserProgs]\r\ncount=1\r\nProg0=Planted\r\n\r\n[PrgNo0]\r\nMacroCount=-1\r\n\r\n";
  const std::string planted = host.dir + "/planted.dw1";
  TDrawCurve theirs(&setup, nullptr, 300, 90, 600, 400, false, 0);
  theirs.SaveToFile2(FromUtf8(planted));
  std::ofstream(planted, std::ios::binary | std::ios::app) << "\r\n" << programs;
  const auto bytesOf = [](const String& file) {
    std::ifstream in(ToUtf8(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const String& name : {h.SnapshotPath(1), h.SnapshotPath(2), h.CheckPointPath()})
    fs::copy_file(planted, ToUtf8(name));

  Edit(*dc, 0);
  h.SaveNextStep();
  std::vector<std::string> written;  // what each step's own copy holds
  for (int i = 1; i <= 2; ++i) {
    Edit(*dc, i);
    h.SaveNextStep();
    const String fresh = FromUtf8(host.dir) + u"/fresh" + IntToStr(i) + u".dw1";
    dc->SaveToFile(fresh);
    written.push_back(bytesOf(fresh));
  }
  h.SaveCheckPoint();
  for (const auto& [file, expected] : {std::pair{h.SnapshotPath(1), written[0]},
                                       std::pair{h.SnapshotPath(2), written[1]},
                                       std::pair{h.CheckPointPath(), written[1]}}) {
    SCOPED_TRACE(ToUtf8(file));
    const std::string bytes = bytesOf(file);
    EXPECT_EQ(bytes.find("Planted"), std::string::npos);
    EXPECT_TRUE(bytes == expected) << "the copy holds more than this drawing";
  }
  EXPECT_TRUE(h.UndoLoadBefore());
  EXPECT_EQ(Step(*dc), 1);
  EXPECT_TRUE(h.UndoLoadAfter());
  EXPECT_EQ(Step(*dc), 2);

  // Saved over, the user's drawing keeps the programs it holds (its
  // program then names the unit it was written in).
  dc->SaveToFile(FromUtf8(planted));
  EXPECT_NE(bytesOf(FromUtf8(planted)).find("\r\n\r\n[UserProgs]\r\ncount=1\r\nProg0=Planted\r\n\r\n[PrgNo0]\r\n"),
            std::string::npos);
}

// The same as an unprivileged user of a shared program folder: nobody's
// snapshots are nobody's alone, and another file put under a snapshot's
// name (here root's drawing, moved there by nobody, who may do so in a
// folder open to all) is not loaded.
TEST_F(UndoTest, AsAnUnprivilegedUserAForeignSnapshotIsNotLoadedEither) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become nobody; the suite runs this as root";
  ASSERT_EQ(::chmod(host.dir.c_str(), 0777), 0);
  const std::string foreign = host.dir + "/foreign.und";
  Edit(*dc, 5);
  dc->SaveToFile(FromUtf8(foreign));
  const int result = kestrane_test::RunAsNobody([&] {
    int lost = 0;
    h.OnLost = [&](const String&) { ++lost; };
    for (int i = 0; i <= 2; ++i) {
      Edit(*dc, i);
      h.SaveNextStep();
    }
    struct stat st {};
    if (::stat(ToUtf8(h.SnapshotPath(1)).c_str(), &st) != 0 || (st.st_mode & 07777) != 0600 ||
        st.st_uid != kestrane_test::kNobody)
      return 10;
    if (!h.UndoLoadBefore() || Step(*dc) != 1) return 11;  // its own snapshot loads
    Edit(*dc, 1);
    if (::rename(foreign.c_str(), ToUtf8(h.SnapshotPath(0)).c_str()) != 0) return 12;
    if (h.UndoLoadBefore() || Step(*dc) != 1 || lost != 1) return 13;
    return 0;
  });
  if (result < 0) GTEST_SKIP() << "the rights of root could not be given up for nobody's";
  EXPECT_EQ(result, 0);
}

// At start the program removes what it and ended programs of this machine
// left behind; the files of running programs and of other machines stay.
TEST(UndoFolder, AtStartTheFilesOfEndedProgramsOfThisMachineGo) {
  std::string dir = kestrane_test::MakeTempDir("kestrane-stale");
  const String folder = FromUtf8(dir) + u"/";
  const String host = ProcessUndoPrefix().substr(IntToStr(static_cast<Integer>(getpid())).size());
  ASSERT_EQ(host.front(), u'@');
  const String ended = u"999999999";  // above any process id the system hands out
  const struct {
    String name;
    bool stays;
  } files[] = {
      {NewUndoPrefix() + u"0.und", false},
      {ended + host + u"3-CheckPoint.chp", false},
      {ended + host + u"3-12.und", false},
      {IntToStr(static_cast<Integer>(getppid())) + host + u"1-0.und", true},  // a running program
      {ended + u"@another machine-1-0.und", true},
      {ended + u"-1-0.und", true},  // not named as this program names its files
      {ended + host + u"notes.txt", true},
  };
  for (const auto& f : files) std::ofstream(ToUtf8(folder + f.name)) << "x";
  ClearStaleUndos(folder);
  for (const auto& f : files) EXPECT_EQ(FileExists(folder + f.name), f.stays) << ToUtf8(f.name);
  fs::remove_all(dir);
}

TEST(UndoFolder, TheSystemFolderWhenWritableElseTheUsersCache) {
  std::string dir = kestrane_test::MakeTempDir("kestrane-undofolder");
  String sys = FromUtf8(dir) + u"/System/";
  EXPECT_EQ(UndoFolder(sys), sys + u"Undos/");
  EXPECT_TRUE(DirectoryExists(sys + u"Undos/"));
  // A system folder that cannot hold a folder (a file stands in its way).
  std::ofstream(dir + "/blocked") << "x";
  const char* old = std::getenv("XDG_CACHE_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
  EXPECT_EQ(UndoFolder(FromUtf8(dir) + u"/blocked/"), FromUtf8(dir) + u"/cache/kestrane/Undos/");
  EXPECT_TRUE(DirectoryExists(FromUtf8(dir) + u"/cache/kestrane/Undos/"));
  if (old) setenv("XDG_CACHE_HOME", saved.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
  fs::remove_all(dir);
}

// ---- the drawing window ----------------------------------------------------

TEST(DrawingWindowUndo, UndoRedoAndCheckPointMarkTheDrawingModified) {
  THost host;
  TFCADMain* w = NewWindow(host);
  w->SaveNextStep();
  w->DC->ReferencniBod.x = 3;
  w->SaveNextStep();
  w->SaveCheckPoint();
  using Cmd = void (TFCADMain::*)();
  for (Cmd cmd : {&TFCADMain::UndoLoadBefore, &TFCADMain::UndoLoadAfter, &TFCADMain::LoadCheckPoint}) {
    w->modified = false;
    (w->*cmd)();
    EXPECT_TRUE(w->modified);
  }
  // Undo with nothing to undo changes nothing and marks nothing.
  w->UndoLoadBefore();
  w->modified = false;
  w->UndoLoadBefore();
  EXPECT_FALSE(w->modified);
  FreeObject(w);
}

TEST(DrawingWindowUndo, SaveAsUnderAnotherNameKeepsTheHistoryReachable) {
  THost host;
  TFCADMain* w = NewWindow(host);
  w->SetCaption(u"/tmp/first.dw1");
  const Extended before = w->DC->ReferencniBod.x;
  w->SaveNextStep();
  w->DC->ReferencniBod.x = 4;
  w->SaveNextStep();
  w->SetCaption(u"/tmp/second.dw1");  // what Save as does
  w->UndoLoadBefore();
  EXPECT_EQ(w->DC->ReferencniBod.x, before);
  FreeObject(w);
}

TEST(DrawingWindowClose, TheCloseQueryFollowsTheAnswerAndTheSave) {
  struct Row {
    const char* what;
    int answer;
    bool modified, saveSucceeds, canClose;
    int saves;
  } rows[] = {
      {"unmodified closes unasked", 0, false, true, true, 0},
      {"cancel stays", IDCANCEL, true, true, false, 0},
      {"yes and saved closes", IDYES, true, true, true, 1},
      {"yes and the save failed stays", IDYES, true, false, false, 1},
      {"no closes unsaved", IDNO, true, true, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    THost host;
    host.saveSucceeds = r.saveSucceeds;
    int asked = 0;
    platform::SetMessageBoxScript([&](const std::u16string&, const std::u16string&, UINT) {
      ++asked;
      return r.answer;
    });
    TFCADMain* w = NewWindow(host);
    w->modified = r.modified;
    bool canClose = false;
    w->FormCloseQuery(w, canClose);
    platform::SetMessageBoxScript(nullptr);
    EXPECT_EQ(canClose, r.canClose);
    EXPECT_EQ(host.saves, r.saves);
    EXPECT_EQ(asked, r.modified ? 1 : 0);
    FreeObject(w);
  }
}

TEST(DrawingWindowClose, NoDeletesOnlyTheProvisionalFileOfANeverSavedDrawing) {
  const struct {
    bool ulozeno;
    const char* content;
    bool stays;
    bool byAnotherProgram = false;
  } rows[] = {
      {false, "[UserProgs]\r\nCount=0\r\n", false},  // the CAM programs of the new drawing
      {true, "[UserProgs]\r\nCount=0\r\n", true},
      {false, "[Common]\r\n", true},  // a drawing saved under that name by another window
      // Another program's file under the new drawing's name is not its to delete.
      {false, "[UserProgs]\r\nCount=0\r\n", true, true},
  };
  for (const auto& r : rows) {
    const bool ulozeno = r.ulozeno;
    THost host;
    std::string file = host.dir + "/d.dw1";
    if (r.byAnotherProgram)
      std::ofstream(file) << r.content;
    else
      WritePlaceholder(file, r.content);
    platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDNO; });
    TFCADMain* w = NewWindow(host);
    w->SetCaption(FromUtf8(file));
    w->modified = true;
    w->ulozeno = ulozeno;
    bool canClose = false;
    w->FormCloseQuery(w, canClose);
    platform::SetMessageBoxScript(nullptr);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(fs::exists(file), r.stays) << r.content;
    FreeObject(w);
  }
}
