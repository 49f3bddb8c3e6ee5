// Closing and reopening pages, floating windows and the settings string with
// its file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

// Gives each test a form with a pager of three pages, A, B and C, with A active. The handlers
// write their calls to Log, so a test can compare the events and their order as one string. A test
// that assigns its own handler to one of these events loses the logging of that event.
struct PagesFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  // The pages in creation order, so P[0] is page A wherever it has been moved. The pointers own
  // nothing and dangle once a page is freed.
  std::vector<TAdvOfficePage*> P;
  std::vector<std::string> Log;

  void SetUp() override {
    Form = CreateObject<TForm>(nullptr);
    Pager = CreateObject<TAdvOfficePager>(Form);
    Pager->SetParent(Form);
    for (const char16_t* C : {u"A", u"B", u"C"}) {
      Pager->AddAdvPage(String(C));
      P.push_back(Pager->AdvPages(Pager->AdvPageCount() - 1));
      P.back()->SetName(String(u"Page") + C);
    }
    // Done before the handlers are set, so choosing the first page leaves no entry in Log.
    Pager->SetActivePageIndex(0);
    Pager->OnClosePage = [this](TObject*, Integer I, bool&) { Log.push_back("close " + std::to_string(I)); };
    Pager->OnClosedPage = [this](TObject*, Integer I) { Log.push_back("closed " + std::to_string(I)); };
    Pager->OnChange = [this](TObject*) { Log.push_back("change " + std::to_string(Pager->ActivePageIndex())); };
  }
  void TearDown() override {
    // The form owns the pager and frees it too. Floating windows and tab buttons are released
    // through the message queue, so the messages run before the next test starts.
    FreeObject(Form);
    Application->ProcessMessages();
  }
  std::string Order() const {
    std::string S;
    for (Integer i = 0; i < Pager->AdvPageCount(); ++i) S += char(Pager->AdvPages(i)->Caption()[0]);
    return S;
  }
  std::string Events() const {
    std::string S;
    for (const auto& L : Log) S += (S.empty() ? "" : ", ") + L;
    return S;
  }
};

// ---- Closing ---------------------------------------------------------------------------

TEST_F(PagesFixture, ClosingHidesTheTabAndListsThePage) {
  EXPECT_TRUE(Pager->CloseActivePage());
  // OnClosePage asks first, with the page's index. Page B is already active when OnChange runs,
  // and OnClosedPage comes last, still with the old index 0.
  EXPECT_EQ(Events(), "close 0, change 1, closed 0");
  EXPECT_FALSE(P[0]->TabVisible());
  EXPECT_FALSE(P[0]->Visible());
  ASSERT_EQ(Pager->ClosedPageList()->Count(), 1);
  EXPECT_EQ(Pager->ClosedPageList()->Strings(0), u"PageA");
  EXPECT_TRUE(Pager->OpenClosedPage(P[0]));
  EXPECT_TRUE(P[0]->TabVisible());
  EXPECT_EQ(Pager->ClosedPageList()->Count(), 0);
  EXPECT_FALSE(Pager->OpenClosedPage(P[0]));  // not closed
}

TEST_F(PagesFixture, ARefusedCloseChangesNothing) {
  Pager->OnClosePage = [](TObject*, Integer, bool& Allow) { Allow = false; };
  EXPECT_FALSE(Pager->CloseActivePage());
  EXPECT_TRUE(P[0]->TabVisible());
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
}

TEST_F(PagesFixture, ClosingFreesThePageWithFreeOnClose) {
  Pager->SetFreeOnClose(true);
  EXPECT_TRUE(Pager->CloseActivePage());
  EXPECT_EQ(Order(), "BC");
  EXPECT_EQ(Pager->ActivePage(), P[1]);
}

TEST_F(PagesFixture, AnExceptionInTheCloseEventDoesNotBlockLaterCloses) {
  Pager->OnClosePage = [](TObject*, Integer, bool&) { throw Exception(u"refused loudly"); };
  // The exception passes through ClosePage to its caller. The close after it must succeed, so
  // whatever ClosePage sets while it runs has to be undone on this way out too.
  EXPECT_THROW(Pager->ClosePage(Pager), Exception);
  Pager->OnClosePage = nullptr;
  EXPECT_TRUE(Pager->CloseActivePage());
}

TEST_F(PagesFixture, OpenAllClosedPagesEmptiesTheList) {
  P[1]->SetTabVisible(false);
  P[2]->SetTabVisible(false);
  EXPECT_EQ(Pager->ClosedPageList()->Count(), 2);
  Pager->OpenAllClosedPages();
  EXPECT_EQ(Pager->ClosedPageList()->Count(), 0);
  EXPECT_TRUE(P[1]->TabVisible() && P[2]->TabVisible());
}

// ---- Settings string ----------------------------------------------------------------------

TEST_F(PagesFixture, SettingsTextNamesOrderAndHiddenTabs) {
  P[1]->SetTabVisible(false);
  // P gives the index of the active page. The entries after it stand in tab order, V for a shown
  // tab and H for a hidden one, with the page's number: A is 0, hidden B is 1 and C is 2.
  EXPECT_EQ(Pager->Settings(), u"P:0,V:0,H:1,V:2");
}

TEST_F(PagesFixture, RoundTripKeepsTheOrderOfAHiddenPageInTheMiddle) {
  Pager->MoveAdvPage(2, 0);  // C A B
  P[0]->SetTabVisible(false);
  ASSERT_EQ(Order(), "CAB");
  const String Saved = Pager->Settings();
  Pager->ResetPages();
  ASSERT_EQ(Order(), "ABC");
  Pager->SetSettings(Saved);
  EXPECT_EQ(Order(), "CAB");
  EXPECT_FALSE(P[0]->TabVisible());
  EXPECT_EQ(Pager->Settings(), Saved);
}

TEST_F(PagesFixture, NumberingFromOneSurvivesAReset) {
  // InitOrder numbers A, B, C as 1, 2, 3. After the move, B C A reads V:2,V:3,V:1, while P:2 is
  // still an index counted from 0 and points at A in last place. ResetPages must keep these
  // numbers, or the saved string would no longer fit.
  Pager->InitOrder();
  Pager->MoveAdvPage(0, 2);  // B C A
  const String Saved = Pager->Settings();
  EXPECT_EQ(Saved, u"P:2,V:2,V:3,V:1");
  Pager->ResetPages();
  EXPECT_EQ(Order(), "ABC");
  Pager->SetSettings(Saved);
  EXPECT_EQ(Order(), "BCA");
}

TEST_F(PagesFixture, TheDocumentedExampleApplies) {
  Pager->SetSettings(u"P:0,V:2,V:0,H:1");
  EXPECT_EQ(Order(), "CAB");
  EXPECT_FALSE(P[1]->TabVisible());
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  EXPECT_EQ(Pager->ClosedPageList()->Count(), 1);
}

TEST_F(PagesFixture, UnknownKindsAreIgnored) {
  // x, v and Q are skipped, since kinds are matched by exact case. V:2 puts C first and the pages
  // not named follow in their old order. Had v:0 been read as V:0, the result would be ACB.
  Pager->SetSettings(u"P:1,x:5,v:0,Q,V:2");
  EXPECT_EQ(Order(), "CAB");
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
}

TEST_F(PagesFixture, MalformedSettingsAreRejectedWithoutAnyChange) {
  const char16_t* Cases[] = {
      u"V:",              // no number
      u"V:2x",            // trailing junk
      u"V:7",             // no page has that number
      u"H:-1",            // nor that
      u"P:99999999999",   // overflow
      u"V:0,V1",          // no colon
      u"F:1",             // no window rectangle
      u"F:1[10:20:300]",  // a field missing
      u"F:1[10:20:0:100]",  // no width
      u"F:1[-5x:20:300:200]",
      u"F:9[10:20:300:200]",
  };
  // Starts from C A B with B hidden. The strings all open with the valid P:1,V:0, so if entries
  // were applied while reading, A would jump to the front before the bad entry was met. The whole
  // string has to be checked first.
  Pager->MoveAdvPage(2, 0);
  P[1]->SetTabVisible(false);
  const std::string Before = Order();
  for (const char16_t* C : Cases) {
    EXPECT_THROW(Pager->SetSettings(String(u"P:1,V:0,") + C), EConvertError) << ToUtf8(C);
    EXPECT_EQ(Order(), Before) << ToUtf8(C);
    EXPECT_FALSE(P[1]->TabVisible()) << ToUtf8(C);
    EXPECT_EQ(Pager->FloatingPageCount(), 0);
  }
}

TEST_F(PagesFixture, AJoiningPageGetsAFreshNumber) {
  auto* Extra = CreateObject<TAdvOfficePage>(Form);  // numbered 0 like page A
  Extra->SetAdvOfficePager(Pager);
  // Numbers 0 to 2 are taken, so the joining page gets 3 and the next one 4. If it kept 0, V:0 in
  // a settings string could mean two pages.
  EXPECT_EQ(Extra->TabIndex(), 3);
  auto* Another = CreateObject<TAdvOfficePage>(Form);
  Pager->AddAdvPage(Another);
  EXPECT_EQ(Another->TabIndex(), 4);
}

// A file that is removed before use and again when the object goes, also when an ASSERT leaves the
// test early. Read and Write are binary, so line endings are compared byte for byte.
struct TempFile {
  std::string Path;
  explicit TempFile(const char* Name) : Path(std::string(::testing::TempDir()) + Name) { std::remove(Path.c_str()); }
  ~TempFile() { std::remove(Path.c_str()); }
  std::string Read() const {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  void Write(const std::string& S) const { std::ofstream(Path, std::ios::binary) << S; }
};

TEST_F(PagesFixture, SettingsFileRoundTrip) {
  TempFile F("pager_settings.txt");
  Pager->MoveAdvPage(0, 2);
  Pager->SaveToFile(FromUtf8(F.Path));
  EXPECT_EQ(F.Read(), "P:2,V:1,V:2,V:0\r\n");
  Pager->ResetPages();
  Pager->LoadFromFile(FromUtf8(F.Path));
  EXPECT_EQ(Order(), "BCA");
  F.Write("P:0,V:2\r\nP:0,V:1\r\n");  // two lines: ignored
  Pager->LoadFromFile(FromUtf8(F.Path));
  EXPECT_EQ(Order(), "BCA");
  F.Write(std::string(100 * 1024, ' ') + "P:0");
  EXPECT_THROW(Pager->LoadFromFile(FromUtf8(F.Path)), EFOpenError);
}

TEST_F(PagesFixture, AFailedSaveKeepsTheOldFile) {
  TempFile F("pager_settings_old.txt");
  F.Write("P:0,V:0\r\n");
  // Writes beyond a few bytes fail (as on a full disk), for any user.
  struct rlimit Old;
  ::getrlimit(RLIMIT_FSIZE, &Old);
  struct rlimit Small = Old;
  Small.rlim_cur = 4;
  // Going past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error instead, so this has to come before the limit is set.
  auto PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &Small);
  // The result is kept until the limit is lifted, because a failure message that the test
  // framework writes to a file would hit the limit as well.
  bool Threw = false;
  try {
    Pager->SaveToFile(FromUtf8(F.Path));
  } catch (const EFCreateError&) {
    Threw = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &Old);
  std::signal(SIGXFSZ, PreviousHandler);
  EXPECT_TRUE(Threw);
  EXPECT_EQ(F.Read(), "P:0,V:0\r\n");
  EXPECT_THROW(Pager->SaveToFile(FromUtf8(F.Path + ".d/missing/settings.txt")), EFCreateError);
}

// ---- Floating pages ---------------------------------------------------------------------------

TEST_F(PagesFixture, FloatingAndDockingBack) {
  std::vector<std::string> Dock;
  Pager->OnTabUnDock = [&](TObject*, TAdvOfficePage* Pg) { Dock.push_back("undock " + ToUtf8(Pg->Caption())); };
  // Takes page B out of the pager into its own window at left 100, top 80, 400 wide and 300 high.
  // That window holds a second pager, whose ClonedOfPager leads back to this one.
  P[1]->SetFloating(100, 80, 400, 300);
  EXPECT_EQ(Order(), "AC");
  ASSERT_EQ(Pager->FloatingPageCount(), 1);
  TFloatingPagerWindow* W = P[1]->GetFloatingWindow();
  ASSERT_NE(W, nullptr);
  TAdvOfficePager* Clone = W->AdvPager();
  EXPECT_EQ(Clone->ClonedOfPager(), Pager);
  EXPECT_EQ(Pager->Settings(), u"P:0,V:0,V:2,F:1[100:80:400:300]");
  // Adding a floating page docks it at the end of the tabs and not at its old place, hence A C B.
  // The clone is empty at once, but its window lives until messages run, so Clone can still be
  // read below.
  Pager->AddAdvPage(P[1]);
  EXPECT_EQ(Order(), "ACB");
  EXPECT_EQ(Pager->FloatingPageCount(), 0);
  EXPECT_EQ(P[1]->AdvOfficePager(), Pager);
  EXPECT_EQ(Clone->AdvPageCount(), 0);
  Application->ProcessMessages();  // the window goes now
  EXPECT_EQ(Dock.size(), 1u);
}

TEST_F(PagesFixture, TheCloseBoxDocksThePageBack) {
  P[2]->SetFloating(50, 50, 300, 200);
  TFloatingPagerWindow* W = P[2]->GetFloatingWindow();
  ASSERT_NE(W, nullptr);
  W->Close();
  EXPECT_EQ(Order(), "ABC");
  EXPECT_EQ(Pager->ActivePage(), P[2]);
  EXPECT_EQ(Pager->FloatingPageCount(), 0);
  Application->ProcessMessages();
}

TEST_F(PagesFixture, SettingsFloatAndResetDocks) {
  Pager->SetSettings(u"P:0,V:0,V:2,F:1[100:80:400:300]");
  EXPECT_EQ(Order(), "AC");
  ASSERT_EQ(Pager->FloatingPageCount(), 1);
  Pager->ResetPages();
  EXPECT_EQ(Order(), "ABC");
  EXPECT_EQ(Pager->FloatingPageCount(), 0);
  Application->ProcessMessages();
}

TEST_F(PagesFixture, HugeFloatingWindowsFitTheWorkArea) {
  Pager->SetSettings(u"P:0,V:0,V:2,F:1[-90000:80:2000000:2000000]");
  TFloatingPagerWindow* W = P[1]->GetFloatingWindow();
  ASSERT_NE(W, nullptr);
  const TRect Work = Screen->WorkAreaRect();
  EXPECT_GE(W->Left(), Work.Left);
  EXPECT_LE(W->Left() + W->Width(), Work.Right);
  EXPECT_LE(W->Height(), Work.Height());
}

TEST_F(PagesFixture, FreeingThePagerTakesItsFloatingWindows) {
  auto* Extra = CreateObject<TAdvOfficePage>(Form);
  Extra->SetName(u"Extra");
  Extra->SetAdvOfficePager(Pager);
  Extra->SetFloating(100, 80, 300, 200);
  P[1]->SetFloating(120, 90, 300, 200);
  ASSERT_EQ(Pager->FloatingPageCount(), 2);
  ASSERT_NE(Extra->GetFloatingWindow(), nullptr);
  // From here on Pager, Extra and the entries of P may not be used. TearDown can still free the
  // form, since a freed component leaves its owner's list.
  FreeObject(Pager);
  Application->ProcessMessages();
  // The floating pages went with their windows, like the docked ones with the
  // pager; the form that owned one no longer lists it.
  EXPECT_EQ(Form->FindComponent(u"Extra"), nullptr);
  for (Integer i = 0; i < Screen->FormCount(); ++i)
    EXPECT_EQ(dynamic_cast<TFloatingPagerWindow*>(Screen->Forms(i)), nullptr);
}

}  // namespace

namespace {

// Close buttons on the tabs: the button closes its own page, and switching
// ShowClose off from inside that very click frees the button only afterwards.
TEST_F(PagesFixture, CloseButtonOnTabSurvivesShowCloseOffInItsOwnClick) {
  Pager->SetCloseOnTab(true);
  Pager->ButtonSettings()->SetCloseButton(true);
  Pager->SetActivePageIndex(1);
  TAdvGlowButton* B = P[1]->CloseButton();
  ASSERT_NE(B, nullptr);
  EXPECT_TRUE(B->Visible());
  // Only the active tab shows one.
  EXPECT_TRUE(P[0]->CloseButton() == nullptr || !P[0]->CloseButton()->Visible());
  Pager->OnClosePage = [this](TObject*, Integer I, bool&) {
    Log.push_back("close " + std::to_string(I));
    P[size_t(I)]->SetShowClose(false);  // inside the button's own click
  };
  // A left press and release on the button closes its page on the release.
  B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  B->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(P[1]->CloseButton(), nullptr);  // the reference is gone at once
  EXPECT_FALSE(P[1]->TabVisible());
  EXPECT_NE(std::find(Log.begin(), Log.end(), "close 1"), Log.end());
  const Integer Before = Pager->ComponentCount();
  Application->ProcessMessages();  // now the button goes
  EXPECT_EQ(Pager->ComponentCount(), Before - 1);
  // Removing a page whose tab shows a button hands that button over too.
  Pager->SetActivePageIndex(2);
  ASSERT_NE(P[2]->CloseButton(), nullptr);
  // RemoveAdvPage detaches the page without freeing it, so the test frees it below, after the
  // button's release has run.
  Pager->RemoveAdvPage(P[2]);
  EXPECT_EQ(P[2]->CloseButton(), nullptr);
  Application->ProcessMessages();
  FreeObject(P[2]);
}

}  // namespace
