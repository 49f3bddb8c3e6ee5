// The start-up order behind the splash, the splash, busy and about windows,
// the status bar and the idle handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "ModalSupport.h"
#include "platform/Version.h"
#include "app/FAbout.h"
#include "app/FCAMC.h"
#include "app/FSimulationSetup.h"
#include "app/FImport.h"
#include "app/FLayers.h"
#include "app/FNewDrawing.h"
#include "app/FOpenDialog.h"
#include "app/FPoints.h"
#include "app/FPrintForm.h"
#include "app/FProperties.h"
#include "app/FProportions.h"
#include "app/FPrefs.h"
#include "app/FSplash.h"
#include "app/FWorking.h"
#include "app/Startup.h"
#include "ui/controls/AdvOfficeStatusBar.h"
#include "ui/toolbars/AdvToolBar.h"
#include "core/Language.h"

using namespace app_test;
namespace fs = std::filesystem;

// The log is compared as a whole, so a window or splash line that is added, dropped or moved fails
// the test.
TEST(Startup, WindowsAreCreatedInTheirOrderEachAfterItsSplashLine) {
  TFMain* main = Frame();
  auto* splash = CreateObject<TFSplash>(main);
  // Frees the splash on every way out, also when an ASSERT returns from the test early.
  struct Free {
    TFSplash* s;
    ~Free() { FreeObject(s); }
  } freeSplash{splash};
  std::vector<String> log, statusAtWindow;
  // Notes every event, and for an event starting with "window:" also the splash text at that
  // moment. That gives one status per window, in order of creation.
  auto record = [&](const String& e) {
    log.push_back(e);
    if (e.rfind(u"window:", 0) == 0) statusAtWindow.push_back(splash->StatusLbl->Caption());
  };
  // The early windows run without a splash, so no line belongs to them. Their four entries in
  // statusAtWindow only hold the text the splash started with, which is why the checks below begin
  // at index 4.
  RunStartupSteps(EarlyWindows(), main, nullptr, record);
  RunStartupSteps(SplashWindows(), main, splash, record);
  const std::vector<String> expected = {
      u"window:FImport",         u"window:FPrintForm",       u"window:FWorking",       u"window:FOpenDialog",
      u"line:properties",        u"window:FPrefs",           u"line:Kestrane",         u"line:new drawing",
      u"window:FNewDrawing",     u"line:CAM center",         u"window:FCAMC",          u"line:drawing properties",
      u"window:FProperties",     u"window:FPoints",          u"line:layers",           u"window:FLayers",
      u"line:object dimensions", u"window:FProportions",     u"line:3D engine",        u"line:Kestrane",
      u"window:FSimulationSetup", u"window:FAbout"};
  EXPECT_EQ(log, expected);
  // Each window is created while the line before it is on the splash.
  ASSERT_EQ(statusAtWindow.size(), 13u);
  // Indexes count windows, not log entries: 0 to 3 are the early ones, 4 is FPrefs, 5 FNewDrawing,
  // 8 FPoints and 12 FAbout. Two lines come before FNewDrawing, and the later one is showing.
  EXPECT_EQ(statusAtWindow[4], u"   Initializing properties ...");
  EXPECT_EQ(statusAtWindow[5], u"   Initializing new drawing ...");
  EXPECT_EQ(statusAtWindow[8], u"   Initializing drawing properties ...") << "FPoints follows FProperties";
  EXPECT_EQ(statusAtWindow[12], u"   Initializing Kestrane ...");
  for (TComponent* w : std::initializer_list<TComponent*>{FImport, FPrintForm, FWorking, FOpenDialog, FPrefs, FNewDrawing, FCAMC, FProperties, FPoints,
                                                                 FLayers, FProportions, FSimulationSetup, FAbout}) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Owner(), main) << ToUtf8(w->Name()) << ": the main window owns it";
  }
  // A second run creates nothing twice.
  TFPrefs* prefs = FPrefs;
  RunStartupSteps(SplashWindows(), main, nullptr);
  EXPECT_EQ(FPrefs, prefs);
}

// The numbers must be set before FormShow, which writes them into the label. A minor version of 12
// shows that it is printed as a whole number.
TEST(Startup, TheSplashShowsTheMajorAndMinorVersion) {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  auto* splash = CreateObject<TFSplash>(main);
  splash->VerMaj = 3;
  splash->VerMin = 12;
  splash->FormShow();
  EXPECT_EQ(splash->VersionLbl->Caption(), u"version 3.12");
  FreeObject(splash);
}

TEST(Startup, TheAboutBoxShowsEveryVersionNumberAndHidesAMissingPicture) {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  // The main window outlives this test, so its version numbers are kept here and put back at the
  // end.
  const Word saved[4] = {main->VerMaj, main->VerMin, main->VerRel, main->VerBuild};
  main->VerMaj = 3;
  main->VerMin = 1;
  main->VerRel = 7;
  main->VerBuild = 42;
  std::string dir = kestrane_test::MakeTempDir("kestrane-about");
  // The temporary system folder gets the language files but no picts folder, so the texts load
  // while the picture is missing.
  fs::copy(KESTRANE_SOURCE_DIR "/program/System/Localization", dir + "/Localization", fs::copy_options::recursive);
  main->Enviroment.SystemFolder = FromUtf8(dir + "/");
  if (!FAbout) FAbout = CreateObject<TFAbout>(main);
  FAbout->FormShow();
  EXPECT_EQ(FAbout->Label2->Caption(), u"Version 3.1 R7 build 42");
  EXPECT_EQ(FAbout->SpeedButton1->Caption(), u"&OK");
  EXPECT_FALSE(FAbout->Image1->Visible()) << "no picture file";
  // A picture file that cannot be read is treated as a missing one.
  fs::create_directories(dir + "/picts");
  // The unnamed stream closes at the end of this statement, so the file is complete when FormShow
  // looks for it.
  std::ofstream(dir + "/picts/integrator.jpg") << "not a picture";
  FAbout->FormShow();
  EXPECT_FALSE(FAbout->Image1->Visible());
  // OK closes the modal box, which only hides.
  AnswerNextModal([] { FAbout->SpeedButton1->Click(); });
  // ShowModal returns only once the box is closed, so the click on OK has to be arranged before
  // this call.
  EXPECT_EQ(FAbout->ShowModal(), mrOk);
  EXPECT_NE(FAbout, nullptr);
  main->VerMaj = saved[0];
  main->VerMin = saved[1];
  main->VerRel = saved[2];
  main->VerBuild = saved[3];
  fs::remove_all(dir);
}

// The text is read again at each FormShow, from the folder that SystemFolder and Language give at
// that time. The same window therefore changes its label between two calls.
TEST(Startup, TheBusyWindowReadsItsTextFromTheLanguageFile) {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  std::string dir = kestrane_test::MakeTempDir("kestrane-working");
  fs::create_directories(dir + "/Localization/Test");
  std::ofstream(dir + "/Localization/Test/FWorking.frm") << "[Form]\nVerStr=KS0.9.0.1\n[TLabel]\nLabel1=Busy here\n";
  if (!FWorking) FWorking = CreateObject<TFWorking>(main);
  FWorking->FormShow();
  EXPECT_EQ(FWorking->Label1->Caption(), u"Working.... Please wait");
  const String lang = main->Enviroment.Language;
  main->Enviroment.SystemFolder = FromUtf8(dir + "/");
  main->Enviroment.Language = u"Test";
  FWorking->FormShow();
  EXPECT_EQ(FWorking->Label1->Caption(), u"Busy here");
  main->Enviroment.Language = lang;
  fs::remove_all(dir);
}

// The ribbon's button calls the coordinate window by the window's own
// caption, each read from its own language file.
TEST(MainWindow, TheRibbonNamesTheCoordinateWindowAsItsCaptionDoes) {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  main->FormShow();
  // Loads the window's texts without showing it, so its caption can be compared with the ribbon
  // button's.
  ImportFormTexts(FProportions, LanguageFolder(main->Enviroment) + u"FProportions.frm");
  EXPECT_EQ(FProportions->Caption(), u"Proportions");
  EXPECT_EQ(main->ToolBarButton(u"ProportionsBtn")->Caption(), FProportions->Caption());
}

TEST(MainWindow, TheStatusBarShowsTheIdleTextAndTheStatusAndHintTexts) {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  ASSERT_NE(main->StatBar, nullptr);
  // Stops here unless there are exactly four panels, since the lines below read items 0 to 3.
  ASSERT_EQ(main->StatBar->Panels()->Count(), 4);
  // The name with the version as the ribbon and the about box spell it.
  const platform::FileVersion v = platform::ProgramVersion();
  EXPECT_EQ(main->StatBar->Panels()->GetItem(0)->Text(),
            u"<i><b>Kestrane " + IntToStr(Integer(v.major)) + u"." + IntToStr(Integer(v.minor)) + u" R" +
                IntToStr(Integer(v.release)) + u" build " + IntToStr(Integer(v.build)) + u"</b></i>");
  EXPECT_EQ(main->StatBar->Panels()->GetItem(3)->Style(), psTime);
  main->FormShow();
  EXPECT_EQ(main->StatBar->Panels()->GetItem(1)->Text(), u"Ready");
  // StatText writes to panel 1 and HintText to panel 2. Different texts show that neither call
  // overwrites the other's panel.
  main->StatText(u"Busy");
  main->HintText(u"A hint");
  EXPECT_EQ(main->StatBar->Panels()->GetItem(1)->Text(), u"Busy");
  EXPECT_EQ(main->StatBar->Panels()->GetItem(2)->Text(), u"A hint");
}

// The idle handler acts on a change of the active drawing, so each part switches windows, lets the
// messages run, clears the counter and only then calls AEIdle.
TEST(MainWindow, SwitchingToAMaximisedDrawingSizesItOncePerSwitch) {
  TFMain* main = Frame();
  std::string dir = kestrane_test::MakeTempDir("kestrane-idle");
  auto open = [&](const char* name) {
    const String path = FromUtf8(dir + "/" + name);
    TDrawCurve(main->SS.get(), nullptr, 90, 30, 600, 400, false, 0).SaveToFile(path);
    return main->OpenPath(path, false);
  };
  TFCADMain* a = open("a.dw1");
  TFCADMain* b = open("b.dw1");
  ASSERT_TRUE(a && b);
  int sizes = 0;
  // Both windows count into the same number, so a size message sent to the wrong one is noticed
  // too.
  for (TFCADMain* w : {a, b}) w->OnResize = [&sizes](TObject*) { ++sizes; };
  // Lets the handler take note of the drawing active after opening, so that the change to the
  // other one counts as a switch.
  main->AEIdle();
  a->SetWindowState(wsMaximized);
  a->BringToFront();
  a->SetFocus();
  Application->ProcessMessages();
  if (main->ActiveDrawing() != a) GTEST_SKIP() << "the window system did not switch windows";
  // Maximising can itself resize the window; the reset leaves only what AEIdle causes.
  sizes = 0;
  main->AEIdle();
  EXPECT_EQ(sizes, 2) << "a restore and a maximise message";
  main->AEIdle();
  main->AEIdle();
  EXPECT_EQ(sizes, 2) << "no further size messages while the same window stays active";
  // Switching to a window that is not maximised sends none.
  a->SetWindowState(wsNormal);
  b->BringToFront();
  b->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(main->ActiveDrawing(), b);
  // Cleared again, because setting the first window back to normal can resize it as well.
  sizes = 0;
  main->AEIdle();
  EXPECT_EQ(sizes, 0);
  FreeObject(a);
  FreeObject(b);
  // Called once both drawings are freed, so the main window and its tool windows settle into the
  // state without a drawing.
  main->DrawingClosed(nullptr, 0);
  fs::remove_all(dir);
}
