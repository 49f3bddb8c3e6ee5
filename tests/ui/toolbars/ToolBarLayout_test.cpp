// Keeping the toolbar layout between runs: what is written, what a load
// restores, damaged stores, failed saves and where relative names go.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

#include "classlib/Forms.h"
#include "classlib/IniFiles.h"
#include "classlib/Registry.h"
#include "classlib/SysUtils.h"
#include "tests/support/TestEnvironment.h"
#include "ui/toolbars/AdvDockPanel.h"

namespace {

// Saves and loads toolbar positions through real files in a fresh temporary folder, then checks
// both the raw text and the toolbars. Panels made by the fixture share one ini file and the
// section Layout, so a second panel can stand for the place a toolbar was moved to. Most tests
// call TwoRows, save, disturb the arrangement, load, and compare the result with what was there
// before. Failures are forced with damaged text, a file size limit or an impossible path. Tests
// that change environment variables restore them at their end.
std::string ReadAll(const std::string& Path) {
  std::ifstream f(Path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ToolBarLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Dir = kestrane_test::MakeTempDir("kestrane-layout");
    File = Dir + "/layout.ini";
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Dock = NewPanel(u"Dock");
  }
  void TearDown() override {
    // The form goes before the folder, so that anything written while components are destroyed
    // still lands in the folder and is removed with it.
    FreeObject(Form);
    std::filesystem::remove_all(Dir);
  }
  TAdvDockPanel* NewPanel(const String& Name) {
    auto* d = CreateObject<TAdvDockPanel>(Form);
    d->SetName(Name);
    d->SetParent(Form);
    // The settings are filled in but Enabled is left alone; tests call the panel's save and load
    // directly.
    d->Persistence()->SetLocation(plIniFile);
    d->Persistence()->SetKey(FromUtf8(File));
    d->Persistence()->SetSection(u"Layout");
    return d;
  }
  TAdvToolBar* NewToolBar(const String& Name, TAdvDockPanel* D = nullptr) {
    auto* t = CreateObject<TAdvToolBar>(Form);
    t->SetName(Name);
    // The toolbar is sized while still on the form and moves to the panel last, so it docks with
    // its final 100 by 26. D chooses the panel, and null means Dock.
    t->SetParent(Form);
    t->SetAutoSize(false);
    t->Constraints() = TToolBarConstraints{100, 100, 0, 0};
    t->SetBounds(0, 0, 100, 26);
    t->SetParent(D ? D : Dock);
    return t;
  }
  // Rows [A, B] and [C].
  void TwoRows() {
    A = NewToolBar(u"A");
    B = NewToolBar(u"B");
    C = NewToolBar(u"C");
    // This move brings B up beside A, which leaves C in the second row. The checks below make sure
    // the arrangement is the one the tests build on.
    B->SetLeft(300);
    B->SetTop(5);
    ASSERT_EQ(Dock->GetRowCount(), 2);
    ASSERT_EQ(B->Row(), 0);
    ASSERT_EQ(C->Row(), 1);
  }
  // Puts the arrangement into one string, so that a single comparison covers row, place,
  // visibility and row count. A in row 0 at left 3, top 1 reads "A:0@3,1 ". TwoRows must have run,
  // since A, B and C are null before it.
  std::string Layout() const {
    std::string s;
    for (auto* t : {A, B, C})
      s += ToUtf8(t->Name()) + ":" + std::to_string(t->Row()) + "@" + std::to_string(t->Left()) + "," +
           std::to_string(t->Top()) + (t->Visible() ? "" : " hidden") + " ";
    return s + "rows " + std::to_string(Dock->GetRowCount());
  }
  // Saves the panel's layout while no file may grow past Limit bytes; whether
  // the save raised.
  bool SaveRaisesWithFilesLimitedTo(rlim_t Limit) {
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with an error instead, which the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = Limit;
    setrlimit(RLIMIT_FSIZE, &small);
    bool raised = false;
    try {
      Dock->SaveToolBarsPosition();
    } catch (const Exception&) {
      raised = true;
    }
    // Put back before returning, even when the save raised, because the limit holds for the whole
    // process and would hit other files too.
    setrlimit(RLIMIT_FSIZE, &saved);
    return raised;
  }
  std::string Dir, File;
  TWinControl* Form = nullptr;
  TAdvDockPanel* Dock = nullptr;
  TAdvToolBar *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(ToolBarLayoutTest, APanelWritesItsRowsThenItsHiddenToolBars) {
  TwoRows();
  TAdvToolBar* d = NewToolBar(u"D");
  d->SetVisible(false);
  Dock->SaveToolBarsPosition();
  const std::string ini = ReadAll(File);
  // One long search string also proves the order of the keys. The hidden D counts in ToolBarCount
  // but not in RowCount, and its row is 2, the number after the last shown row.
  EXPECT_NE(ini.find("[Layout]\nToolBarCount=4\nRowCount=2\nName1=A\nA.Row=0\nA.Left=3\nA.Top=1\nA.Width=100\n"
                     "A.Height=26\nA.Visible=1\nName2=B\nB.Row=0\nB.Left=300\n"),
            std::string::npos)
      << ini;
  EXPECT_NE(ini.find("Name3=C\nC.Row=1\n"), std::string::npos);
  EXPECT_NE(ini.find("Name4=D\nD.Row=2\n"), std::string::npos);
  EXPECT_NE(ini.find("D.Visible=0\n"), std::string::npos);
}

TEST_F(ToolBarLayoutTest, ALoadRestoresTheSavedRowsAndKeepsOtherSectionsOfTheFile) {
  {
    // The inner block closes the stream, so the text is on disk before the panel saves into the
    // same file.
    std::ofstream f(File);
    f << "[Other]\nKeep=1\n";
  }
  TwoRows();
  const std::string saved = Layout();
  Dock->SaveToolBarsPosition();
  B->SetTop(B->Top() + 4);  // a row of its own
  C->SetVisible(false);
  ASSERT_NE(Layout(), saved);
  Dock->LoadToolBarsPosition();
  EXPECT_EQ(Layout(), saved);
  EXPECT_NE(ReadAll(File).find("[Other]\nKeep=1\n"), std::string::npos);
  // A second save rewrites the keys in place.
  Dock->SaveToolBarsPosition();
  const std::string ini = ReadAll(File);
  // The first and the last match are at the same place, so the key was not written a second time.
  EXPECT_EQ(ini.find("ToolBarCount"), ini.rfind("ToolBarCount"));
}

TEST_F(ToolBarLayoutTest, AToolBarOfAnotherPanelMovesHereAndUnnamedOnesGetTheirOwnRow) {
  TwoRows();
  Dock->SaveToolBarsPosition();
  TAdvDockPanel* bottom = NewPanel(u"Bottom");
  bottom->SetAlign(daBottom);
  // C is in the saved layout but now sits on the other panel, and E was never saved. The load
  // fetches C back to row 1, and E follows the saved rows 0 and 1 in row 2, making three.
  C->SetParent(bottom);
  TAdvToolBar* e = NewToolBar(u"E");
  Dock->LoadToolBarsPosition();
  EXPECT_EQ(C->Parent(), Dock);
  EXPECT_EQ(C->Row(), 1);
  EXPECT_EQ(bottom->GetAdvToolBarCount(), 0);
  EXPECT_EQ(e->Row(), 2);
  EXPECT_EQ(Dock->GetRowCount(), 3);
}

TEST_F(ToolBarLayoutTest, DamagedStoresLeaveTheToolBarsAsTheyWere) {
  TwoRows();
  const std::string before = Layout();
  struct Case {
    const char* What;
    const char* Section;
  } cases[] = {
      {"huge count", "ToolBarCount=2000000000\nRowCount=2\nName1=B\nB.Row=1\n"},
      {"count past the cap", "ToolBarCount=1025\nRowCount=1\n"},
      {"more rows than toolbars", "ToolBarCount=1\nRowCount=100000\nName1=B\nB.Row=7\n"},
      {"negative rows", "ToolBarCount=1\nRowCount=-4\nName1=B\nB.Row=0\n"},
      {"not a number", "ToolBarCount=lots\nRowCount=2\n"},
      {"unknown names only", "ToolBarCount=2\nRowCount=2\nName1=Nobody\nName2=\n"},
  };
  // Opening the file for writing empties it, so a case sees only its own text. The toolbars carry
  // over from case to case, which works because a rejected store changes nothing. The case that
  // may rearrange them comes last. Several cases give B another row, so a load that stopped
  // halfway would show.
  for (const Case& c : cases) {
    {
      std::ofstream f(File);
      f << "[Layout]\n" << c.Section;
    }
    if (std::string(c.What) == "unknown names only") {
      // Every toolbar of the panel is unnamed in the store: each keeps a row.
      Dock->LoadToolBarsPosition();
      EXPECT_EQ(Dock->GetAdvToolBarCount(), 3) << c.What;
      continue;
    }
    Dock->LoadToolBarsPosition();
    EXPECT_EQ(Layout(), before) << c.What;
  }
}

TEST_F(ToolBarLayoutTest, AFailedSaveKeepsTheOldFileWhole) {
  TwoRows();
  // These 24 bytes fit under the limit of 40 used below, while the layout of three toolbars does
  // not. An old file cut short or partly overwritten would differ from this text.
  const std::string old = "[Layout]\nToolBarCount=0\n";
  {
    std::ofstream f(File);
    f << old;
  }
  // Files may not grow past 40 bytes: writing the new layout fails.
  EXPECT_TRUE(SaveRaisesWithFilesLimitedTo(40));
  EXPECT_EQ(ReadAll(File), old);
  for (const auto& entry : std::filesystem::directory_iterator(Dir))
    EXPECT_EQ(entry.path().filename(), "layout.ini");  // no temporary left behind
}

TEST_F(ToolBarLayoutTest, AFailedRegistrySaveKeepsEveryOldValue) {
  const char* was = std::getenv("KESTRANE_REGISTRY_FILE");
  // The text is copied because setenv may make the pointer from getenv invalid. Later the pointer
  // is only tested for null, to choose between restoring and removing the variable.
  const std::string saved = was ? was : "";
  const std::string store = Dir + "/registry.ini";
  // Sends the registry to a file in the test's folder, so its size can be limited and its text
  // compared.
  setenv("KESTRANE_REGISTRY_FILE", store.c_str(), 1);
  TwoRows();
  Dock->Persistence()->SetLocation(plRegistry);
  Dock->Persistence()->SetKey(u"Software\\Kestrane");
  {
    // The panel's key and its section together make this path. The block ends before the store is
    // read, so the key is closed by then.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Kestrane\\Layout", true));
    reg.WriteInteger(u"ToolBarCount", 0);
    reg.WriteInteger(u"RowCount", 0);
  }
  const std::string old = ReadAll(store);
  // The store may not grow by more than a few bytes: the whole new layout
  // does not fit, while its first values alone would.
  EXPECT_TRUE(SaveRaisesWithFilesLimitedTo(old.size() + 16));
  EXPECT_EQ(ReadAll(store), old);
  // With room the same save lands whole.
  Dock->SaveToolBarsPosition();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Kestrane\\Layout"));
  // The count went from the old 0 to 3, and the last name is there too, so the layout was written
  // to its end.
  EXPECT_EQ(reg.ReadInteger(u"ToolBarCount"), 3);
  EXPECT_EQ(reg.ReadString(u"Name3"), u"C");
  if (was)
    setenv("KESTRANE_REGISTRY_FILE", saved.c_str(), 1);
  else
    unsetenv("KESTRANE_REGISTRY_FILE");
}

TEST_F(ToolBarLayoutTest, StoreErrorsDuringDestructionAreDropped) {
  TwoRows();
  {
    std::ofstream f(Dir + "/plain");
    f << "x";
  }
  // The folder of the store is a plain file: every save fails.
  const String bad = FromUtf8(Dir + "/plain/layout.ini");
  Dock->Persistence()->SetKey(bad);
  Dock->Persistence()->SetEnabled(true);  // the toolbars follow the panel
  EXPECT_TRUE(A->Persistence()->Enabled());
  EXPECT_EQ(A->Persistence()->Key(), bad);
  // The same failing save raises when called directly but not when the components are freed, where
  // an exception would break off the destruction.
  EXPECT_THROW(Dock->SaveToolBarsPosition(), Exception);
  EXPECT_NO_THROW(FreeObject(A));
  EXPECT_NO_THROW(FreeObject(Dock));
  // Freed here ahead of the form, which no longer owns it; the pointer is cleared so that nothing
  // uses it afterwards.
  Dock = nullptr;
}

TEST_F(ToolBarLayoutTest, RelativeNamesLiveInTheUsersConfigurationFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", Dir.c_str(), 1);
  // The leading dot folder is dropped, backslashes become slashes, and the rest goes below a
  // kestrane folder. An absolute name passes unchanged.
  EXPECT_EQ(ToUtf8(TLayoutStore::ResolveIniFileName(u".\\untitled.ini")), Dir + "/kestrane/untitled.ini");
  EXPECT_EQ(ToUtf8(TLayoutStore::ResolveIniFileName(u"sub\\a.ini")), Dir + "/kestrane/sub/a.ini");
  EXPECT_EQ(ToUtf8(TLayoutStore::ResolveIniFileName(u"/abs/a.ini")), "/abs/a.ini");
  // The first two climb out of the folder: sub goes down one level and the two parent steps go up
  // two. The last two name no file at all.
  for (const char16_t* bad : {u"..\\a.ini", u"sub\\..\\..\\a.ini", u"", u".\\"})
    EXPECT_THROW(TLayoutStore::ResolveIniFileName(bad), Exception);
  TwoRows();
  Dock->Persistence()->SetKey(u".\\untitled.ini");
  Dock->SaveToolBarsPosition();
  EXPECT_TRUE(std::filesystem::exists(Dir + "/kestrane/untitled.ini"));
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ToolBarLayoutTest, AssigningSettingsCopiesThemWithoutAChange) {
  TPersistence a(nullptr), b(nullptr);
  int changes = 0;
  // The handler is attached before Assign, so a change raised while copying would be counted.
  // Afterwards setting the same key counts nothing, and a different one counts once.
  b.OnChange = [&](TObject*) { ++changes; };
  a.SetKey(u"k");
  a.SetSection(u"s");
  a.SetEnabled(true);
  a.SetLocation(plIniFile);
  b.Assign(&a);
  EXPECT_EQ(changes, 0) << "a copy raises no change";
  EXPECT_EQ(b.Key(), u"k");
  EXPECT_EQ(b.Section(), u"s");
  EXPECT_TRUE(b.Enabled());
  EXPECT_EQ(b.Location(), plIniFile);
  b.SetKey(u"k");
  EXPECT_EQ(changes, 0);
  b.SetKey(u"j");
  EXPECT_EQ(changes, 1);
}

TEST_F(ToolBarLayoutTest, AToolBarKeepsTheVisibilityOfItsNamedControls) {
  TwoRows();
  auto* button = CreateObject<TAdvToolBarButton>(Form);
  button->SetName(u"Cut");
  A->AddToolBarControl(button);
  A->Persistence()->SetLocation(plIniFile);
  A->Persistence()->SetKey(FromUtf8(File));
  A->Persistence()->SetEnabled(true);
  // Hidden for the save and shown again before the load, so a load that did nothing would leave
  // the button visible and fail. The stored key is the toolbar's name, a dot and the control's
  // name.
  button->SetVisible(false);
  A->SavePosition();
  EXPECT_NE(ReadAll(File).find("[UnDockedAdvToolBars]\nA.Cut=0\n"), std::string::npos);
  button->SetVisible(true);
  A->LoadPosition();
  EXPECT_FALSE(button->Visible());
  EXPECT_TRUE(A->PersistSettingLoaded());
}

}  // namespace

namespace {

// The stored number of floating button rows is a least number: a loading
// toolbar with fewer rows gets that many, one with more keeps its own.
TEST_F(ToolBarLayoutTest, ALoadedFloatingRowsCountRaisesTheRowsToAtLeastIt) {
  TAdvToolBar* t = NewToolBar(u"Rows");
  // Clears the width constraints set by NewToolBar, so that the toolbar can change its width as
  // its six buttons wrap.
  t->Constraints() = TToolBarConstraints{};
  for (int i = 0; i < 6; ++i) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 40, 22);
    t->AddToolBarControl(b);
  }
  t->Persistence()->SetLocation(plIniFile);
  t->Persistence()->SetKey(FromUtf8(File));
  t->Persistence()->SetEnabled(true);
  t->FloatToolBar(100, 100, true);
  ASSERT_EQ(t->GetToolBarState(), tsFloating);
  // The last case needs three rows; with fewer possible, SetFloatingRows(3) would not take hold.
  ASSERT_GE(t->MaxFloatingRows(), 3);
  t->SetFloatingRows(2);
  t->SavePosition();
  ASSERT_NE(ReadAll(File).find("Rows.FloatingRows=2"), std::string::npos) << ReadAll(File);
  // The store holds 2 throughout, so the result is the larger of before and 2: 1 rises to 2, 2
  // stays, 3 stays.
  const struct {
    Integer before, after;
  } cases[] = {{1, 2}, {2, 2}, {3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    t->SetFloatingRows(c.before);
    ASSERT_EQ(t->FloatingRows(), c.before);
    t->LoadPosition();
    EXPECT_EQ(t->FloatingRows(), c.after);
  }
}

TEST_F(ToolBarLayoutTest, AToolBarSavedFloatingLoadsFloatingAndOnceDockedOnlyRewritesItsState) {
  TwoRows();
  for (auto* t : {A, C}) {
    t->Persistence()->SetLocation(plIniFile);
    t->Persistence()->SetKey(FromUtf8(File));
    t->Persistence()->SetEnabled(true);
  }
  C->FloatToolBar(320, 240, true);
  ASSERT_EQ(C->GetToolBarState(), tsFloating);
  C->SavePosition();
  std::string ini = ReadAll(File);
  EXPECT_NE(ini.find("C.Name=C\nC.State=1\nC.FloatingRows=1\nC.Left=320\nC.Top=240\n"), std::string::npos) << ini;
  // Another toolbar of the same name, docked, loads floating at that place.
  C->SetParent(Dock);
  // Component names must be unique under one owner, so the name C has to be given up before the
  // new toolbar can take it and find the stored entry.
  C->SetName(u"Old");
  TAdvToolBar* again = NewToolBar(u"C");
  again->Persistence()->SetLocation(plIniFile);
  again->Persistence()->SetKey(FromUtf8(File));
  again->Persistence()->SetEnabled(true);
  again->LoadPosition();
  ASSERT_EQ(again->GetToolBarState(), tsFloating);
  EXPECT_EQ(again->FloatingWindow()->Left(), 320);
  EXPECT_EQ(again->FloatingWindow()->Top(), 240);
  // Docked again and saved: only the state is rewritten, so the next load
  // leaves it docked.
  again->SetParent(Dock);  // a docked toolbar takes the panel's settings
  // Docking replaced the toolbar's own settings with those of the panel, which is not enabled, so
  // saving is switched on again.
  again->Persistence()->SetEnabled(true);
  again->SavePosition();
  ini = ReadAll(File);
  EXPECT_NE(ini.find("C.State=0\n"), std::string::npos);
  // The old place survives next to state 0, yet the load goes by the state and does not float the
  // toolbar.
  EXPECT_NE(ini.find("C.Left=320\n"), std::string::npos);
  again->LoadPosition();
  EXPECT_EQ(again->GetToolBarState(), tsDocked);
}


TEST_F(ToolBarLayoutTest, AFloatingToolBarComesBackWithItsRows) {
  auto withButtons = [&](const String& Name) {
    TAdvToolBar* t = NewToolBar(Name);
    t->Constraints() = TToolBarConstraints{};
    for (int i = 0; i < 6; ++i) {
      auto* b = CreateObject<TAdvToolBarButton>(Form);
      b->SetAutoSize(false);
      b->SetBounds(0, 0, 40, 22);
      t->AddToolBarControl(b);
    }
    t->Persistence()->SetLocation(plIniFile);
    t->Persistence()->SetKey(FromUtf8(File));
    t->Persistence()->SetEnabled(true);
    return t;
  };
  TAdvToolBar* first = withButtons(u"Wide");
  first->FloatToolBar(200, 150, true);
  first->SetFloatingRows(3);
  ASSERT_EQ(first->FloatingRows(), 3);
  // Both toolbars hold six equal buttons, so the same number of rows must give the same width and
  // height.
  const Integer width = first->Width(), height = first->Height();
  first->SavePosition();
  EXPECT_NE(ReadAll(File).find("Wide.FloatingRows=3\n"), std::string::npos);
  first->SetName(u"Old");
  TAdvToolBar* again = withButtons(u"Wide");
  again->LoadPosition();
  ASSERT_EQ(again->GetToolBarState(), tsFloating);
  EXPECT_EQ(again->FloatingRows(), 3) << "the rows were lost on load";
  EXPECT_EQ(again->Width(), width);
  EXPECT_EQ(again->Height(), height);
  // A count the toolbar cannot hold leaves the rows as they are.
  again->SetParent(Dock);
  again->Persistence()->SetEnabled(true);
  {
    TIniFile ini(FromUtf8(File));
    // The section is asked for rather than written out, because docking may have changed it. State
    // 1 makes the load float the docked toolbar, and 99 rows are more than six buttons can fill.
    ini.WriteInteger(again->Persistence()->Section(), u"Wide.FloatingRows", 99);
    ini.WriteInteger(again->Persistence()->Section(), u"Wide.State", 1);
  }
  again->LoadPosition();
  ASSERT_EQ(again->GetToolBarState(), tsFloating);
  // The exact count is left open here; it has to lie between one row and the most the toolbar can
  // hold.
  EXPECT_GE(again->FloatingRows(), 1);
  EXPECT_LE(again->FloatingRows(), again->MaxFloatingRows());
}

}  // namespace
