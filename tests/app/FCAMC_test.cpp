// The CAM programming centre on the shaft sample with the shipped ISO
// post-processor: building a program, compiling, saving and sending the
// listing (a refused incomplete one among them), the busy state of a
// compilation and of a playback preparation, the modified flag, the move
// buttons, the playback and the simulation setup window.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "AppTestSupport.h"
#include "app/Documents.h"
#include "app/FCAMC.h"
#include "app/FSimulationSetup.h"
#include "app/PostProcessorList.h"
#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Graphics.h"
#include "core/Enviroment.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
// The pager and the standard page controls in one unit: their events of
// the same name no longer collide.
#include "ui/pager/AdvOfficePager.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

const fs::path kSource = KESTRANE_SOURCE_DIR;

struct CamCentreTest : ::testing::Test {
  TFMain* main = Frame();
  std::string dir = kestrane_test::MakeTempDir("kestrane camc");  // a blank in every path
  oEnviroment env;
  THost host;
  TFCADMain* w = nullptr;
  TFCAMC* f = nullptr;
  std::vector<std::u16string> boxes;
  std::vector<UINT> boxTypes;
  bool cancelNext = false;
  TMessageBoxScript oldScript;
  fs::path post;  // the post-processor's folder

  void SetUp() override {
    post = fs::path(dir) / "post processors" / "ISOLathe";
    fs::create_directories(post.parent_path());
    fs::copy(kSource / "program/Debug/ISOLathe", post, fs::copy_options::recursive);
    fs::copy_file(kSource / "program/Drawing/shaft.dw1", fs::path(dir) / "shaft part.dw1");
    env.DebugFolder = FromUtf8((post.parent_path()).string() + "/");
    env.SystemFolder = FromUtf8((kSource / "program/System").string() + "/");
    env.RootFolder = FromUtf8(dir + "/");
    env.PostProcessorsName = u"ISOLathe";
    w = NewWindow(host);
    const String path = FromUtf8(dir + "/shaft part.dw1");
    w->SetDrawing(LoadDrawing(host.setup, path, 600, 400));
    w->SetCaption(path);
    oldScript = platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT type) {
      boxes.push_back(text);
      boxTypes.push_back(type & 0xF);
      const UINT buttons = type & 0xF;
      if (buttons == MB_YESNOCANCEL && cancelNext) {
        cancelNext = false;
        return IDCANCEL;
      }
      return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
    });
    FSimulationSetup = CreateObject<TFSimulationSetup>(nullptr);
    FSimulationSetup->Env = &env;
    FSimulationSetup->Setup = &host.setup;
    f = CreateObject<TFCAMC>(nullptr);
    f->Env = &env;
    f->Setup = &host.setup;
    f->ActiveDrawingSource = [this] { return w; };
    FSimulationSetup->OnConfirmed = [this] { f->SetupConfirmed(); };
    f->SetBounds(0, 0, 820, 600);
    f->FormShow();
  }
  void TearDown() override {
    FreeObject(f);
    FreeObject(FSimulationSetup);
    FSimulationSetup = nullptr;
    FreeObject(w);
    platform::SetMessageBoxScript(oldScript);
    CamData = TCamData();
    fs::remove_all(dir);
  }

  void Add(const String& caption) {
    const Integer i = f->ListBox1->Items()->IndexOf(caption);
    ASSERT_GE(i, 0) << ToUtf8(caption);
    f->ListBox1->SetItemIndex(i);
    f->ListBox1Click();
    f->Add_Macro_BtnClick();
  }
  // The shaft roughed down to its outline (layer 2) before a finishing run:
  // passes of 4.5 mm from the bar, so that no feed takes more than the
  // post's depth of cut.
  static constexpr int kRoughingPasses = 3;
  void AddRoughing() {
    const double unit = host.setup.Inch ? 25.4 : 1;
    for (int k = 1; k <= kRoughingPasses; ++k) {
      Add(u"Roughing pass");
      oCLines& cl = CamData.UserProgram.back().CL;
      oCLine& pass = cl[static_cast<size_t>(FindCLine(cl, u"Pass number"))];
      pass.Value = k;
      pass.ValueLongint = k;
      cl[static_cast<size_t>(FindCLine(cl, u"Depth of cut (radial)"))].Value = 4.5 / unit;
    }
  }
  // Setup, tool change, the roughing, the finishing contour, rapid home.
  static constexpr int kContourItem = 2 + kRoughingPasses;
  void BuildProgram() {
    Add(u"Program setup");
    Add(u"Tool change");
    AddRoughing();
    Add(u"Contour left to right");
    Add(u"Rapid to reference point");
  }
  std::string Listing() const {
    std::string s;
    for (Integer i = 0; i < f->cncprogram->Count(); ++i) s += ToUtf8(f->cncprogram->Strings(i)) + "\r\n";
    return s;
  }
  // A run file that records its arguments and working folder.
  fs::path RecordingRunFile() {
    const fs::path out = fs::path(dir) / "run record.txt";
    std::ofstream(post / "ISOLathe" / "run.sh")
        << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > '" << out.string() << ".tmp'\nmv '" << out.string()
        << ".tmp' '" << out.string() << "'\n";
    return out;
  }
};

bool WaitFor(const fs::path& p, int ms = 5000) {
  for (int i = 0; i < ms / 20; ++i) {
    if (fs::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return fs::exists(p);
}

TEST_F(CamCentreTest, OpeningListsThePostProcessorAndItsCatalogueWithSeparators) {
  ASSERT_EQ(f->PostCombo->Items()->Count(), 1);
  EXPECT_EQ(f->PostCombo->Text(), u"ISOLathe");
  ASSERT_GT(f->ListBox1->Count(), 20);
  // Breaks 1, 7, 11, ...: a separator before the second catalogue item.
  EXPECT_EQ(f->ListBox1->Items()->Strings(0), u"Program setup");
  EXPECT_EQ(f->ListBox1->Items()->Strings(1), String(52, u'\u2014'));
  EXPECT_EQ(f->ListBox1->Items()->Strings(2), u"Tool change");
  // A separator adds nothing.
  f->ListBox1->SetItemIndex(1);
  f->Add_Macro_BtnClick();
  EXPECT_EQ(f->ListBox2->Count(), 0);
  EXPECT_TRUE(boxes.empty());
  // The user program box offers the default name; nothing is stored yet.
  EXPECT_EQ(f->UserProgCombo->Items()->Count(), 0);
  EXPECT_FALSE(f->UserProgCombo->Text().empty());
}

TEST_F(CamCentreTest, MissingFilesAndLoadWarningsAreShown) {
  // A definition file with a line that cannot be used: its warning is shown.
  {
    std::ofstream pos(post / "ISOLathe.pos", std::ios::app);
    pos << "\r\nBeginMacro\r\n";
  }
  f->ReloadPostprocessorfiles();
  if (!CamData.PosWarnings.empty()) {
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(CamData.PosWarnings[0]), std::u16string::npos);
  }
  boxes.clear();
  const Integer before = f->ListBox1->Count();
  fs::remove(post / "ISOLathe.pos");
  f->ReloadPostprocessorfiles();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"ISOLathe.pos not found."), std::u16string::npos);
  EXPECT_EQ(f->ListBox1->Count(), before) << "the catalogue list keeps its entries";
  // Only folders holding both files qualify.
  TStringList listed;
  ListPostProcessors(env.DebugFolder, &listed);
  EXPECT_EQ(listed.Count(), 0);
}

// A definition file that is empty, no text or a folder is listed and says
// what is wrong with it in one short message when it loads.
TEST_F(CamCentreTest, AnEmptyBinaryOrFolderDefinitionIsListedAndSaysWhy) {
  const struct {
    const char* what;
    void (*make)(const fs::path&);
    const char16_t* said;
  } cases[] = {
      {"empty", [](const fs::path& p) { std::ofstream(p, std::ios::binary).flush(); }, u"ISOLathe.pos: the file is empty"},
      {"a program",
       [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n", 12); },
       u"ISOLathe.pos: the file holds no text; it begins \"?ELF??????"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, u"Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(post / "ISOLathe.pos");
    c.make(post / "ISOLathe.pos");
    TStringList listed;
    ListPostProcessors(env.DebugFolder, &listed);
    EXPECT_EQ(listed.Count(), 1);
    boxes.clear();
    f->ReloadPostprocessorfiles();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.said), std::u16string::npos) << ToUtf8(boxes[0]);
    EXPECT_LT(boxes[0].size(), 400u) << ToUtf8(boxes[0]);
  }
}

// A catalogue that cannot be read leaves nothing of the post-processor
// loaded before: no macro in the list, a message naming the file, and no
// compilation until a good one is loaded again.
TEST_F(CamCentreTest, ACatalogueThatCannotBeReadLeavesNoPostProcessorLoaded) {
  const fs::path itm = post / "ISOLathe.itm", kept = post / "kept.itm";
  f->ReloadPostprocessorfiles();
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  // A macro of the program in the description pane.
  f->ListBox2->SetItemIndex(0);
  f->ListBox2Click();
  ASSERT_NE(f->NameLbl->Caption(), String());
  ASSERT_GT(f->HintMemo->Lines()->Count(), 0);
  fs::rename(itm, kept);
  fs::create_directory(itm);
  boxes.clear();
  f->ReloadPostprocessorfiles();
  // Nothing of the macro shown before stays in the pane.
  EXPECT_EQ(f->CaptionLbl->Caption(), String());
  EXPECT_EQ(f->NameLbl->Caption(), String());
  EXPECT_EQ(f->HintMemo->Lines()->Count(), 0);
  EXPECT_EQ(f->ListBox3->Count(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(FromUtf8(itm.string())), std::u16string::npos) << ToUtf8(boxes[0]);
  EXPECT_NE(boxes[0].find(u"cannot compile"), std::u16string::npos) << ToUtf8(boxes[0]);
  EXPECT_EQ(f->ListBox1->Items()->Count(), 0) << "the last post-processor's macros are gone";
  f->CompileButtonClick();
  EXPECT_FALSE(f->LastResult.Complete) << "compiled with the post-processor loaded before";
  // A good catalogue again: it compiles.
  fs::remove(itm);
  fs::rename(kept, itm);
  f->ReloadPostprocessorfiles();
  f->CompileButtonClick();
  EXPECT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
}

TEST_F(CamCentreTest, MalformedLinesAreShownAtLoadAndNothingCompiles) {
  {
    std::ofstream itm(post / "ISOLathe.itm", std::ios::app);
    itm << "\r\nBeginItem\r\nCaption Broken\r\nMacro Rapid\r\n#Z@<PosZ>&YR(>low<9)?0\r\nEnd\r\n";
  }
  boxes.clear();
  f->ReloadPostprocessorfiles();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"cannot compile"), std::u16string::npos) << ToUtf8(boxes[0]);
  EXPECT_NE(boxes[0].find(u"ISOLathe.itm, line "), std::u16string::npos) << ToUtf8(boxes[0]);
  EXPECT_NE(boxes[0].find(u"are not two numbers"), std::u16string::npos) << ToUtf8(boxes[0]);
  BuildProgram();
  f->CompileButtonClick();
  EXPECT_FALSE(f->LastResult.Complete);
  EXPECT_NE(f->LastResult.ErrorText.find(u"ISOLathe.itm, line "), String::npos) << ToUtf8(f->LastResult.ErrorText);
}

TEST_F(CamCentreTest, CompileShowsTheListingAndSaveWritesIt) {
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  ASSERT_GT(f->cncprogram->Count(), 10);
  EXPECT_EQ(f->m->Count(), f->cncprogram->Count());
  EXPECT_EQ(cam_pager::ActivePageIndex(f->AdvOfficePager1), 1);
  EXPECT_TRUE(f->LineCountLbl->Visible());
  EXPECT_FALSE(f->Busy());
  EXPECT_TRUE(f->CompileButton->Enabled());

  // The dialog starts beside the drawing and offers a name after it.
  const std::string target = dir + "/saved listing.cnc";
  platform::DialogRequest asked;
  auto old = platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply& reply) {
    asked = r;
    reply.files = {FromUtf8(target)};
    return true;
  });
  f->SpeedButton4Click();
  platform::SetDialogScript(old);
  EXPECT_EQ(ReadBytes(target), Listing());
  EXPECT_EQ(ToUtf8(asked.initialDir), dir + "/");
  EXPECT_EQ(ToUtf8(asked.fileName), dir + "/shaft part.cnc");
}

// Saving the listing over a file asks first: No goes back to the dialog at
// that name and leaves the file alone, Yes replaces it.
TEST_F(CamCentreTest, SavingTheListingOverAFileAsksFirst) {
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  const std::string target = dir + "/old.cnc";
  std::ofstream(target, std::ios::binary) << "keep me\r\n";
  std::vector<std::u16string> offered;
  auto old = platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply& reply) {
    offered.push_back(r.fileName);
    if (offered.size() > 1) return false;
    reply.files = {FromUtf8(target)};
    return true;
  });
  boxes.clear();
  f->SpeedButton4Click();
  ASSERT_EQ(boxes.size(), 1u) << "no question before replacing the file";
  EXPECT_NE(boxes[0].find(u"\"old.cnc\" already exists"), std::u16string::npos) << ToUtf8(boxes[0]);
  ASSERT_EQ(offered.size(), 2u) << "No did not go back to the dialog";
  EXPECT_EQ(offered[1], FromUtf8(target));
  EXPECT_EQ(ReadBytes(target), "keep me\r\n");

  auto boxOld = platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDYES; });
  offered.clear();
  f->SpeedButton4Click();
  platform::SetMessageBoxScript(boxOld);
  platform::SetDialogScript(old);
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_EQ(ReadBytes(target), Listing());
}

TEST_F(CamCentreTest, SendWritesTheListingAndStartsTheRunFileWithItsPathAsOneArgument) {
  const fs::path record = RecordingRunFile();
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete);
  f->SpeedButton3Click();
  const fs::path written = post / "ISOLathe" / "program.cnc";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_EQ(ReadBytes(written.string()), Listing());
  ASSERT_TRUE(WaitFor(record)) << "the run file was not started";
  // One argument, the full path with its blanks; the working folder is the
  // send folder.
  EXPECT_EQ(ReadBytes(record.string()), "1\n" + written.string() + "\n" + (post / "ISOLathe").string() + "\n");
  // The user is told where the program went and what was started.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"written to " + FromUtf8(written.string())), std::u16string::npos) << ToUtf8(boxes[0]);
  EXPECT_NE(boxes[0].find(u"run.sh was started"), std::u16string::npos) << ToUtf8(boxes[0]);

  // Without the run file the program is written and the user told so.
  fs::remove(post / "ISOLathe" / "run.sh");
  fs::remove(written);
  boxes.clear();
  f->SpeedButton3Click();
  EXPECT_TRUE(fs::exists(written));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"No run file"), std::u16string::npos) << ToUtf8(boxes[0]);
  EXPECT_NE(boxes[0].find(u"nothing was started"), std::u16string::npos) << ToUtf8(boxes[0]);
}

// The boxes that say where the listing went, or which file of the
// post-processor is missing, and their captions are the language's.
TEST_F(CamCentreTest, TheBoxesOfSendingAndLoadingReadTheMessagesFile) {
  const String saved = MessagesFile();
  const fs::path messages = fs::path(dir) / "messages.msg";
  std::ofstream(messages) << "[Messages]\nMessage225=Kestrane (de)\nMessage278=Die Datei %s fehlt.\n"
                             "Message282=Das NC-Programm steht in %s.\nMessage283=Keine Startdatei %s.\n";
  SetMessagesFile(FromUtf8(messages.string()));
  struct Restore {
    String path;
    ~Restore() { SetMessagesFile(path); }
  } restore{saved};
  std::vector<std::u16string> captions;
  auto old = platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string& caption, UINT) {
    boxes.push_back(text);
    captions.push_back(caption);
    return IDOK;
  });
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  fs::remove(post / "ISOLathe" / "run.sh");
  f->SpeedButton3Click();
  const String folder = FromUtf8((post / "ISOLathe").string()) + u"/";
  fs::remove(post / "ISOLathe.pos");
  f->ReloadPostprocessorfiles();
  platform::SetMessageBoxScript(old);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], u"Das NC-Programm steht in " + folder + u"program.cnc.\rKeine Startdatei " + folder + u"run.sh.");
  EXPECT_EQ(boxes[1], u"Kestrane (de)\rDie Datei " + FromUtf8((post / "ISOLathe.pos").string()) +
                          u" fehlt.\r\rThis file is necessary to load postprocessor.");
  EXPECT_EQ(captions, std::vector<std::u16string>(2, u"Kestrane (de)"));
}

TEST_F(CamCentreTest, AnIncompleteListingIsShownAsAFailureAndNeitherSavedNorSent) {
  const fs::path record = RecordingRunFile();
  BuildProgram();
  // A macro the definition file does not have stops the generation.
  CamData.UserProgram[kContourItem].Name = u"NoSuchMacro";
  f->CompileButtonClick();
  ASSERT_FALSE(f->LastResult.Complete);
  ASSERT_GT(f->m->Count(), 0);
  // A refusal, not an internal fault: the reason comes first.
  EXPECT_EQ(f->m->Items()->Strings(0),
            u"Compilation error - Item " + IntToStr(kContourItem + 1) +
                u", Contour left to right: Macro missing in the definition file: NoSuchMacro");
  EXPECT_FALSE(f->LineCountLbl->Visible());
  // Said once: the generator's own two error lines repeat the reason line.
  Integer reasonShown = 0, headerShown = 0;
  for (Integer i = 0; i < f->m->Count(); ++i) {
    reasonShown += f->m->Items()->Strings(i).find(u"NoSuchMacro") != String::npos;
    headerShown += f->m->Items()->Strings(i).starts_with(u"Compilation error");
  }
  EXPECT_EQ(reasonShown, 1);
  EXPECT_EQ(headerShown, 1);

  bool dialogAsked = false;
  auto old = platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& reply) {
    dialogAsked = true;
    reply.files = {FromUtf8(dir + "/never.cnc")};
    return true;
  });
  f->SpeedButton4Click();
  platform::SetDialogScript(old);
  EXPECT_FALSE(dialogAsked);
  EXPECT_FALSE(fs::exists(dir + "/never.cnc"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"NoSuchMacro"), std::u16string::npos) << ToUtf8(boxes[0]);

  f->SpeedButton3Click();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find(u"NoSuchMacro"), std::u16string::npos);
  EXPECT_FALSE(fs::exists(post / "ISOLathe" / "program.cnc"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(record)) << "the run file must not start";
}

// The compilation keeps the tool out of the chuck and the tailstock chosen
// in the drawing options, shown or not: a rapid to Z-40 X60 passes over
// the Ø50 bar, but runs into the shipped three-jaw chuck; one to Z220 X60
// beyond the shaft's end (Z130) runs into the body of the shipped live
// centre. Without them both compile.
TEST_F(CamCentreTest, TheChuckAndTheTailstockChosenAreInTheWay) {
  struct Case {
    double z, x;
    bool chuck, tailstock;
    const char16_t* meets;   // none: it compiles
  };
  const Case cases[] = {
      {-40, 60, false, false, nullptr},
      {-40, 60, true, false, u"meets the chuck"},
      {220, 60, false, false, nullptr},
      {220, 60, false, true, u"meets the tailstock"},
  };
  host.setup.SpindleShow = false;
  Add(u"Program setup");
  Add(u"Tool change");
  Add(u"Rapid to point");
  Add(u"Rapid to reference point");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.z) + " " + std::to_string(c.x) + (c.chuck ? ", chuck" : "") +
                 (c.tailstock ? ", tailstock" : ""));
    for (oCLine& p : CamData.UserProgram[2].CL) {
      if (p.Name == u"PosZ") p.Value = c.z;
      if (p.Name == u"PosX") p.Value = c.x;
    }
    host.setup.Spindle = {};
    host.setup.Tailstock = {};
    if (c.chuck) {
      LoadOutlineFile(host.setup.Spindle, FromUtf8((kSource / "program/System/data/spindle.dat").string()));
      SelectOutline(host.setup.Spindle, 0);
    }
    if (c.tailstock) {
      LoadOutlineFile(host.setup.Tailstock, FromUtf8((kSource / "program/System/data/tailstock.dat").string()));
      SelectOutline(host.setup.Tailstock, 0);
    }
    f->CompileButtonClick();
    if (!c.meets) {
      EXPECT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
      continue;
    }
    EXPECT_FALSE(f->LastResult.Complete);
    EXPECT_NE(f->LastResult.ErrorText.find(u"Item 3, Rapid to point: a rapid move " + String(c.meets)), String::npos)
        << ToUtf8(f->LastResult.ErrorText);
  }
}

TEST_F(CamCentreTest, CtrlF9EscapeAndEveryEntryAreRefusedWhileCompiling) {
  BuildProgram();
  Add(u"Roughing pass");  // a run that lets window messages through (and, after the finish, cuts nothing)
  int ticks = 0;
  bool sawBusy = false, closeRefused = false, pagerOff = false;
  Integer listingDuring = -1;
  auto* probe = CreateObject<TTimer>(nullptr);
  probe->SetInterval(1);
  probe->SetOnTimer([&](TObject*) {
    if (!f->Busy()) return;
    ++ticks;
    sawBusy = true;
    pagerOff = !cam_pager::PagerControl(f->AdvOfficePager1)->Enabled() && !f->CompileButton->Enabled();
    Word key = VK_F9;
    f->FormKeyDown(key, TShiftState{ssCtrl});
    Word esc = VK_ESCAPE;
    f->FormKeyDown(esc, TShiftState{});
    bool can = true;
    f->FormCloseQuery(can);
    closeRefused = !can;
    f->StartBtnClick();
    f->TabSheet3Show();
    listingDuring = f->cncprogram->Count();
    EXPECT_FALSE(f->Timer->Enabled());
  });
  f->CompileButtonClick();
  FreeObject(probe);
  ASSERT_TRUE(sawBusy) << "the compilation let no message through";
  EXPECT_TRUE(pagerOff);
  EXPECT_TRUE(closeRefused);
  EXPECT_GT(listingDuring, 0) << "a nested compilation would have emptied the listing";
  EXPECT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  // The pass that cuts nothing is told above the listing, after the
  // contour's step off the chamfer it ends down, which leaves its drawn
  // lead-out out.
  const String stepped = u"Item " + IntToStr(kContourItem + 1) +
                         u", Contour left to right: the run leaves the end of layer 1 by a step off the surface it "
                         u"ends on, to Z131.1049 X46.2098 (X as a diameter), instead of along the lead-out drawn in "
                         u"the layer to Z135 X60: its way leaves from there";
  const String told = u"Item " + IntToStr(kContourItem + 3) +
                      u", Roughing pass: its feed moves meet no material: it cuts nothing where it stands; check its "
                      u"positions and diameters against the stock";
  ASSERT_EQ(f->LastResult.Warnings, (std::vector<String>{stepped, told}));
  EXPECT_EQ(f->NoticeMemo->Text(), stepped + u"\r\n" + told);
  EXPECT_EQ(f->m->Count(), f->cncprogram->Count());
  EXPECT_FALSE(f->Busy());
  EXPECT_TRUE(f->CompileButton->Enabled());
  EXPECT_TRUE(cam_pager::PagerControl(f->AdvOfficePager1)->Enabled());
  // Idle again, Ctrl+F9 compiles, and to the very same listing: nothing
  // ran into the first compilation.
  const std::string first = Listing();
  f->m->Clear();
  f->cncprogram->Clear();
  Word key = VK_F9;
  f->FormKeyDown(key, TShiftState{ssCtrl});
  EXPECT_EQ(f->m->Count(), f->cncprogram->Count());
  EXPECT_EQ(Listing(), first);
  EXPECT_GT(ticks, 0);
}

// Save as and Send stay enabled; a click that has no listing to take says
// why: none compiled yet, or the compilation still running.
TEST_F(CamCentreTest, SaveAsAndSendSayWhyThereIsNoListingToTake) {
  bool dialogAsked = false;
  auto old = platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply&) {
    dialogAsked = true;
    return false;
  });
  const std::u16string none =
      u"There is no NC program to save or send yet: compile the program first (Compile, or Ctrl+F9).";
  f->SpeedButton4Click();
  f->SpeedButton3Click();
  EXPECT_EQ(boxes, (std::vector<std::u16string>{none, none}));

  BuildProgram();
  Add(u"Roughing pass");  // a run that lets window messages through
  std::vector<std::u16string> during;
  auto* probe = CreateObject<TTimer>(nullptr);
  probe->SetInterval(1);
  probe->SetOnTimer([&](TObject*) {
    if (!f->Busy() || !during.empty()) return;
    boxes.clear();
    f->SpeedButton4Click();
    f->SpeedButton3Click();
    during = boxes;
  });
  f->CompileButtonClick();
  FreeObject(probe);
  platform::SetDialogScript(old);
  ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  EXPECT_FALSE(dialogAsked);
  EXPECT_FALSE(fs::exists(post / "ISOLathe" / "program.cnc"));
  const std::u16string busy =
      u"The NC program is being compiled; it can be saved or sent once the compilation has ended.";
  EXPECT_EQ(during, (std::vector<std::u16string>{busy, busy}));
}

// Clear empties the listing with the page, and so does a new opening of the
// centre: Save as and Send then say there is nothing to take, ask for no
// file and write nothing, whether the listing was whole or refused.
TEST_F(CamCentreTest, AClearedOrReopenedCentreHasNoListingToSaveOrSend) {
  const std::u16string none =
      u"There is no NC program to save or send yet: compile the program first (Compile, or Ctrl+F9).";
  const fs::path sent = post / "ISOLathe" / "program.cnc";
  for (const bool refused : {false, true}) {
    for (const bool reopen : {false, true}) {
      SCOPED_TRACE(std::string(refused ? "refused" : "whole") + (reopen ? ", reopened" : ", cleared"));
      f->FormShow();
      if (refused) {
        // The finishing contour without its roughing cuts too deep.
        Add(u"Tool change");
        Add(u"Contour left to right");
      } else {
        BuildProgram();
      }
      f->CompileButtonClick();
      ASSERT_EQ(f->LastResult.Complete, !refused) << ToUtf8(f->LastResult.ErrorText);
      ASSERT_GT(f->m->Count(), 0);
      f->TabSheet3Show();
      ASSERT_EQ(f->BP.N > 0, !refused);
      if (reopen)
        f->FormShow();
      else
        f->SpeedButton5Click();
      EXPECT_EQ(f->m->Count(), 0);
      EXPECT_EQ(f->cncprogram->Count(), 0);
      EXPECT_FALSE(f->LineCountLbl->Visible());
      EXPECT_EQ(f->BP.N, 0) << "the cleared listing's points are still there to play";
      bool dialogAsked = false;
      auto old = platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& reply) {
        dialogAsked = true;
        reply.files = {FromUtf8(dir + "/stale.cnc")};
        return true;
      });
      boxes.clear();
      f->SpeedButton4Click();
      f->SpeedButton3Click();
      platform::SetDialogScript(old);
      EXPECT_EQ(boxes, (std::vector<std::u16string>{none, none}));
      EXPECT_FALSE(dialogAsked);
      EXPECT_FALSE(fs::exists(dir + "/stale.cnc"));
      EXPECT_FALSE(fs::exists(sent));
      CamData.UserProgram.clear();
    }
  }
}

TEST_F(CamCentreTest, ThePlaybackPreparationIsBusyAndStopsThePlayback) {
  BuildProgram();
  f->CompileButtonClick();
  // A listing long enough for the preparation to let messages through.
  while (f->cncprogram->Count() < 3000)
    for (const char16_t* s : {u"G01 X40 Z0", u"G01 X60 Z-20", u"G02 X80 Z-30 R10"}) f->cncprogram->Add(s);
  f->TabSheet3Show();
  ASSERT_GT(f->BP.N, 0);
  f->StartBtnClick();
  ASSERT_TRUE(f->Timer->Enabled());
  bool sawBusy = false, compiledInside = false;
  auto* probe = CreateObject<TTimer>(nullptr);
  probe->SetInterval(1);
  probe->SetOnTimer([&](TObject*) {
    if (!f->Busy()) return;
    sawBusy = true;
    EXPECT_FALSE(f->Timer->Enabled());
    const Integer before = f->cncprogram->Count();
    Word key = VK_F9;
    f->FormKeyDown(key, TShiftState{ssCtrl});
    compiledInside |= f->cncprogram->Count() != before;
  });
  f->TabSheet3Show();
  FreeObject(probe);
  EXPECT_TRUE(sawBusy);
  EXPECT_FALSE(compiledInside);
  EXPECT_FALSE(f->Timer->Enabled()) << "the old playback does not resume on new points";
  EXPECT_TRUE(f->StartBtn->Enabled());
  EXPECT_FALSE(f->PauseBtn->Enabled());
}

TEST_F(CamCentreTest, PlaybackDrawsTheTraceAndItsMirrorToTheEndAndClosingStopsTheTimer) {
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete);
  f->TabSheet3Show();
  ASSERT_GT(f->BP.N, 0);
  f->StartBtnClick();
  for (int i = 0; i < 100000 && f->Timer->Enabled(); ++i) f->TimerTimer();
  EXPECT_FALSE(f->Timer->Enabled());
  EXPECT_FALSE(f->PauseBtn->Enabled());
  EXPECT_GE(f->BP.Current, f->BP.N);
  // Every point of the X trace and its mirror is red on the picture (away
  // from the tool symbol at the end).
  TCanvas* c = f->Im->Canvas();
  const Integer n = f->BP.N;
  int red = 0, mirrored = 0, checked = 0, mirrorChecked = 0;
  auto inside = [&](Integer x, Integer y) { return x >= 0 && y >= 0 && x < f->Im->Width() && y < f->Im->Height(); };
  for (Integer i = 1; i < n - 60; i += std::max(1, n / 50)) {
    const oMousePoint p = f->BP.PointsX[static_cast<size_t>(i)];
    if (!inside(p.x, p.y)) continue;
    ++checked;
    red += c->Pixels(p.x, p.y) == clRed;
    const Integer my = static_cast<Integer>(Round(2 * f->BP.baseline - p.y));
    if (!inside(p.x, my)) continue;
    ++mirrorChecked;
    mirrored += c->Pixels(p.x, my) == clRed;
  }
  ASSERT_GT(checked, 5);
  ASSERT_GT(mirrorChecked, 5);
  EXPECT_GE(red, checked * 9 / 10);
  EXPECT_GE(mirrored, mirrorChecked * 9 / 10);
  // The tool symbol: a grey body above its tip, drawn on the picture only.
  const Integer at = n / 2;
  const oMousePoint tip = f->BP.PointsX[static_cast<size_t>(at)];
  ASSERT_TRUE(inside(tip.x, tip.y - 40));
  f->DrawToolsAt(at);
  EXPECT_EQ(c->Pixels(tip.x, tip.y - 40), TColor(0x808080));
  EXPECT_NE(f->Offscreen->Canvas()->Pixels(tip.x, tip.y - 40), TColor(0x808080));

  f->StartBtnClick();
  ASSERT_TRUE(f->Timer->Enabled());
  f->FormClose();
  EXPECT_FALSE(f->Timer->Enabled());
}

// Drilling runs along the axis: its trace lies on the axis's row and must be
// seen there, at the full view and when the playback has drawn it tick by
// tick; the axis shows where nothing moves.
TEST_F(CamCentreTest, MovesAlongTheAxisAreDrawnOverIt) {
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_GT(f->m->Items()->Count(), 0);
  f->cncprogram->Clear();
  for (const char16_t* l : {u"G07", u"G00 X80 Z60", u"G00 Z55", u"G00 X0", u"G17", u"G98 G83 X0 Z20 R55 Q5 F0.1",
                            u"G80", u"G18", u"G00 X80", u"G00 Z60"})
    f->cncprogram->Add(l);
  f->TabSheet3Show();
  ASSERT_GT(f->BP.N, 0);
  const Integer row = BackplotAxisRow(f->BP);
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    TCanvas* c = f->Offscreen->Canvas();
    int onAxis = 0, red = 0;
    for (Integer i = 0; i <= f->BP.N; ++i) {
      const oMousePoint p = f->BP.PointsX[static_cast<size_t>(i)];
      if (p.y != row || p.x < 0 || p.x >= f->Offscreen->Width()) continue;
      ++onAxis;
      red += c->Pixels(p.x, p.y) == clRed;
    }
    ASSERT_GT(onAxis, 20);
    EXPECT_EQ(red, onAxis);
    // Beside the part, where nothing moves, the axis is drawn.
    int black = 0;
    for (Integer x = 0; x < 10; ++x) black += c->Pixels(x, row) == clBlack;
    EXPECT_GT(black, 0);
  };
  f->ZoomTo100Click();
  check("the full view");
  f->StartBtnClick();
  for (int i = 0; i < 100000 && f->Timer->Enabled(); ++i) f->TimerTimer();
  check("the playback");
}

TEST_F(CamCentreTest, MouseZoomAfterTheFullViewAndBackAndTheReferencePointAsStart) {
  BuildProgram();
  f->CompileButtonClick();
  FSimulationSetup->CheckBox3->SetChecked(true);  // the drawing's reference point is the start
  f->TabSheet3Show();
  EXPECT_EQ(TextToFloat(FSimulationSetup->Edit1->Text()), double(w->DC->ReferencniBod.x));
  EXPECT_EQ(TextToFloat(FSimulationSetup->Edit2->Text()), double(w->DC->ReferencniBod.y));
  // No zoom before a start or "100%".
  f->ImMouseDown(mbLeft, TShiftState{ssLeft}, 100, 100);
  f->ImMouseUp(mbLeft, TShiftState{}, 300, 200);
  EXPECT_FALSE(f->BP.Zoomed);
  f->ZoomTo100Click();
  ASSERT_TRUE(f->povoleno);
  const Extended fitted = f->BP.scale;
  // A dragged rectangle zooms in and is remembered; Ctrl+click steps back.
  f->ImMouseDown(mbLeft, TShiftState{ssLeft}, 100, 100);
  f->ImMouseUp(mbLeft, TShiftState{}, 300, 200);
  EXPECT_TRUE(f->BP.Zoomed);
  EXPECT_GT(f->BP.scale, fitted);
  EXPECT_EQ(f->BP.ZoomHistory.size(), 1u);
  EXPECT_TRUE(f->zoompovolen);
  f->ImMouseDown(mbLeft, TShiftState{ssLeft, ssCtrl}, 200, 150);
  f->ImMouseUp(mbLeft, TShiftState{ssCtrl}, 200, 150);
  EXPECT_FALSE(f->BP.Zoomed);
  EXPECT_EQ(f->BP.scale, fitted);
  // While the playback runs the picture does not zoom.
  f->StartBtnClick();
  f->ImMouseDown(mbLeft, TShiftState{ssLeft}, 100, 100);
  f->ImMouseUp(mbLeft, TShiftState{}, 300, 200);
  EXPECT_EQ(f->BP.scale, fitted);
}

TEST_F(CamCentreTest, ZoomingIsBusyWhileItRasterises) {
  BuildProgram();
  f->CompileButtonClick();
  while (f->cncprogram->Count() < 3000)
    for (const char16_t* s : {u"G01 X40 Z0", u"G01 X60 Z-20", u"G02 X80 Z-30 R10"}) f->cncprogram->Add(s);
  f->TabSheet3Show();
  ASSERT_GT(f->BP.N, 0);
  // While the points are rebuilt, neither a compilation nor a new
  // preparation (the setup window's OK) may run into them.
  bool sawBusy = false, nested = false;
  auto* probe = CreateObject<TTimer>(nullptr);
  probe->SetInterval(1);
  probe->SetOnTimer([&](TObject*) {
    if (!f->Busy()) return;
    sawBusy = true;
    const Integer lines = f->cncprogram->Count();
    const size_t paths = f->BP.Paths[0].size();
    Word key = VK_F9;
    f->FormKeyDown(key, TShiftState{ssCtrl});
    FSimulationSetup->SpeedButton1Click();
    f->ZoomTo100Click();
    nested |= f->cncprogram->Count() != lines || f->BP.Paths[0].size() != paths;
  });
  f->ZoomTo100Click();
  EXPECT_TRUE(sawBusy) << "the full view let messages through without the busy state";
  EXPECT_FALSE(f->Busy());
  EXPECT_TRUE(f->StartBtn->Enabled());
  EXPECT_TRUE(f->CompileButton->Enabled());
  ASSERT_TRUE(f->povoleno);
  sawBusy = false;
  f->ImMouseDown(mbLeft, TShiftState{ssLeft}, 100, 100);
  f->ImMouseUp(mbLeft, TShiftState{}, 300, 200);
  FreeObject(probe);
  EXPECT_TRUE(sawBusy) << "the mouse zoom let messages through without the busy state";
  EXPECT_FALSE(nested);
  EXPECT_TRUE(f->BP.Zoomed);
  EXPECT_FALSE(f->Busy());
  EXPECT_TRUE(f->zoompovolen);
  EXPECT_TRUE(cam_pager::PagerControl(f->AdvOfficePager1)->Enabled());
}

TEST_F(CamCentreTest, AClickBelowTheLastEntrySelectsItAndAnEmptyProgramListPassesTheFocus) {
  f->Show();
  Application->ProcessMessages();
  auto click = [](TListBox* l, Integer x, Integer y) {
    l->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    l->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  // An empty program list: the focus goes to the catalogue.
  f->ListBox2->SetFocus();
  click(f->ListBox2, 20, 20);
  EXPECT_EQ(f->ActiveControl(), f->ListBox1);

  Add(u"Program setup");
  Add(u"Tool change");
  const TRect last = f->ListBox2->ItemRect(1);
  ASSERT_GT(last.Bottom, 0);
  ASSERT_LT(last.Bottom + 20, f->ListBox2->ClientHeight());
  f->ListBox2->SetItemIndex(-1);
  f->modified = false;
  click(f->ListBox2, 20, last.Bottom + 10);
  EXPECT_EQ(f->ListBox2->ItemIndex(), 1);
  EXPECT_EQ(f->CaptionLbl->Caption(), u"Tool change") << "the details of the last macro";
  EXPECT_TRUE(f->ListBox3->Visible());
  EXPECT_FALSE(f->modified) << "looking at a macro is no edit";
  EXPECT_EQ(f->LastListBox2ItemIndex, 1);
  EXPECT_TRUE(f->MoveUp_Macro_Btn->Enabled());
  EXPECT_FALSE(f->MoveDown_Macro_Btn->Enabled());
  // A click on an entry stays with that entry.
  const TRect first = f->ListBox2->ItemRect(0);
  f->ListBox2->SetItemIndex(0);
  click(f->ListBox2, 20, (first.Top + first.Bottom) / 2);
  EXPECT_EQ(f->ListBox2->ItemIndex(), 0);

  // The catalogue, cut to a few entries so that there is room below them.
  TStrings* cat = f->ListBox1->Items();
  while (cat->Count() > 3) cat->Delete(cat->Count() - 1);
  const TRect lastCat = f->ListBox1->ItemRect(2);
  f->ListBox1->SetItemIndex(-1);
  click(f->ListBox1, 20, lastCat.Bottom + 10);
  EXPECT_EQ(f->ListBox1->ItemIndex(), 2);
  EXPECT_EQ(f->CaptionLbl->Caption(), cat->Strings(2));
  EXPECT_EQ(f->ListBox2->ItemIndex(), -1);
  EXPECT_FALSE(f->AktivniDetaily);
  f->Hide();
}

TEST_F(CamCentreTest, ThePlaybackSpeedFollowsTheSettingAtEveryOpening) {
  // The bar already stands at the stored speed: the drawing options must
  // take it all the same.
  for (const Integer krok : {10, 10, 25, 1}) {
    host.setup.krok = 3;
    env.krok = krok;
    f->FormShow();
    EXPECT_EQ(f->Track->Position(), krok);
    EXPECT_EQ(host.setup.krok, krok);
  }
  f->Track->SetPosition(17);
  EXPECT_EQ(host.setup.krok, 17);
  f->FormClose();
  EXPECT_EQ(env.krok, 17) << "closing stores the bar's position";
}

TEST_F(CamCentreTest, KeysSetTheZoomCursorsOnTheSimulationPageOnly) {
  EXPECT_EQ(f->SimBar->Cursor(), crArrow);
  EXPECT_EQ(f->Panel1->Cursor(), crArrow);
  struct Case {
    Integer page;
    bool down;
    TShiftState shift;
    TCursor form;
  };
  const Case cases[] = {
      {2, true, TShiftState{ssCtrl}, crZoomOut},   // Ctrl pressed
      {2, true, TShiftState{ssShift}, crZoomOut},  // no Ctrl: unchanged
      {2, false, TShiftState{}, crZoomIn},         // released, no modifier
      {2, false, TShiftState{ssShift}, crZoomIn},  // a modifier still held: unchanged
      {2, true, TShiftState{ssCtrl}, crZoomOut},
      {0, true, TShiftState{ssCtrl}, crDefault},   // another page: default
      {2, true, TShiftState{ssCtrl}, crZoomOut},
      {1, false, TShiftState{}, crDefault},
  };
  for (const Case& c : cases) {
    cam_pager::SetActivePageIndex(f->AdvOfficePager1, c.page);
    Word key = VK_CONTROL;
    if (c.down)
      f->FormKeyDown(key, c.shift);
    else
      f->FormKeyUp(key, c.shift);
    EXPECT_EQ(f->Cursor(), c.form) << "page " << c.page << (c.down ? " down" : " up");
    if (c.form != crDefault) {
      EXPECT_EQ(f->Im->Cursor(), c.form);
    }
  }
  // A resize restores the default cursor.
  cam_pager::SetActivePageIndex(f->AdvOfficePager1, 2);
  Word key = VK_CONTROL;
  f->FormKeyDown(key, TShiftState{ssCtrl});
  ASSERT_EQ(f->Cursor(), crZoomOut);
  f->SetBounds(0, 0, 900, 640);
  EXPECT_EQ(f->Cursor(), crDefault);
}

TEST_F(CamCentreTest, TheLayoutFollowsTheWindowSize) {
  for (const TPoint size : {TPoint{820, 600}, TPoint{1101, 777}, TPoint{700, 520}}) {
    f->SetBounds(0, 0, size.X, size.Y);
    f->FormResize();
    const Integer W = f->ClientWidth(), H = f->ClientHeight();
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
    const Integer lw = static_cast<Integer>(Round((W - 54) / 2.0));
    const Integer dh = static_cast<Integer>(Round((H - 131) * 0.4));
    EXPECT_EQ(f->ListBox1->Width(), lw);
    EXPECT_EQ(f->ListBox2->Width(), lw);
    EXPECT_EQ(f->PB->Width(), W - 327);
    EXPECT_EQ(f->DetailsPanel->Height(), dh);
    EXPECT_EQ(f->AdvGlowButton2->Left() + f->AdvGlowButton2->Width(), f->Panel1->ClientWidth() - 13);
    EXPECT_EQ(f->HintMemo->Height(), dh - 18);
    EXPECT_EQ(f->HintMemo->Left(), f->ListBox2->Left() + 8);
    EXPECT_EQ(f->HintMemo->Width(), lw - 19);
    const Integer pl = static_cast<Integer>(Round(lw * 0.635));
    EXPECT_EQ(f->ListBox3->Height(), dh - 83);
    EXPECT_EQ(f->ListBox3->Width(), pl);
    EXPECT_EQ(f->SelectionCombo->Left(), f->ListBox3->Left() + pl + 7);
    EXPECT_EQ(f->SelectionCombo->Width(), lw - pl - 28);
  }
  // The macro's caption stands beside "Name", its name beside "Macro".
  EXPECT_EQ(f->CaptionLbl->Top(), f->Label1->Top());
  EXPECT_EQ(f->Label1->Caption(), u"Name");
  EXPECT_EQ(f->NameLbl->Top(), f->Label2->Top());
  EXPECT_EQ(f->Label2->Caption(), u"Macro");
}

// Shrunk as far as it goes, the centre keeps every control in sight: Compile
// on the top row, the macro buttons above the details, a line of a refusal
// inside them, the bottom buttons right of the progress bar.
TEST_F(CamCentreTest, ShrunkAsFarAsItGoesEveryControlStaysInSight) {
  f->SetBounds(0, 0, 120, 90);
  f->FormResize();
  auto right = [](TControl* c) { return c->Left() + c->Width(); };
  auto bottom = [](TControl* c) { return c->Top() + c->Height(); };
  EXPECT_LE(right(f->CompileButton), f->CompileButton->Parent()->ClientWidth()) << "Compile is cut off";
  EXPECT_LE(bottom(f->MoveDown_Macro_Btn), f->DetailsPanel->Top()) << "the details cover the macro buttons";
  EXPECT_LE(bottom(f->RefusedReasonLbl), f->DetailsPanel->Height()) << "a refusal has no room";
  EXPECT_GE(f->SpeedButton1->Left(), right(f->PB));
  EXPECT_GE(f->AdvGlowButton2->Left(), right(f->SpeedButton1));
}

TEST_F(CamCentreTest, ARunFileThatCannotStartIsReportedAfterTheProgramIsWritten) {
  const fs::path run = post / "ISOLathe" / "run.sh";
  std::ofstream(run) << "#!/no/such/interpreter\n";
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::add);
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete);
  f->SpeedButton3Click();
  const fs::path written = post / "ISOLathe" / "program.cnc";
  EXPECT_EQ(ReadBytes(written.string()), Listing());
  ASSERT_EQ(boxes.size(), 1u) << "a run file that never started was passed over in silence";
  EXPECT_NE(boxes[0].find(u"run.sh"), std::u16string::npos) << ToUtf8(boxes[0]);
  EXPECT_NE(boxes[0].find(u"could not be started"), std::u16string::npos);
}

TEST_F(CamCentreTest, TypingANameKeepsTheEditsUntilAProgramIsLoadedOrSaved) {
  BuildProgram();
  EXPECT_TRUE(f->modified);
  f->UserProgCombo->SetText(u"Finishing");
  f->UserProgComboChange();
  EXPECT_TRUE(f->modified) << "an unknown name loads nothing, so the edits are still unsaved";
  EXPECT_EQ(f->ListBox2->Count(), 4 + kRoughingPasses);
  f->Add_User_ProgClick();
  EXPECT_FALSE(f->modified);
  ASSERT_EQ(f->UserProgCombo->Items()->Count(), 1);

  // Closing with edits asks; the stored program loads again on the next opening.
  f->DeleteMacro();  // nothing selected: nothing happens
  f->ListBox2->SetItemIndex(0);
  f->ListBox2Click();
  f->DeleteMacro();
  EXPECT_EQ(f->ListBox2->Count(), 3 + kRoughingPasses);
  bool can = true;
  boxes.clear();
  boxTypes.clear();
  // Cancel goes back to the program, edits and all; the next close asks again.
  cancelNext = true;
  f->FormCloseQuery(can);
  EXPECT_FALSE(can) << "Cancel keeps the window open";
  EXPECT_TRUE(f->modified) << "Cancel keeps the edits unsaved";
  ASSERT_EQ(boxTypes.size(), 1u);
  EXPECT_EQ(boxTypes[0], UINT(MB_YESNOCANCEL)) << "the question offers a way back";
  boxes.clear();
  f->FormCloseQuery(can);
  EXPECT_TRUE(can);
  ASSERT_EQ(boxes.size(), 1u) << "the changed program is offered for saving";
  f->FormShow();
  EXPECT_EQ(f->UserProgCombo->Text(), u"Finishing");
  EXPECT_EQ(f->ListBox2->Count(), 4 + kRoughingPasses) << "the answer No kept the stored program";
  EXPECT_FALSE(f->modified);
}

TEST_F(CamCentreTest, MoveButtonsFollowADeletionAndKeepListAndProgramInStep) {
  Add(u"Program setup");
  Add(u"Tool change");
  f->ListBox2->SetItemIndex(0);
  f->ListBox2Click();
  EXPECT_FALSE(f->MoveUp_Macro_Btn->Enabled());
  EXPECT_TRUE(f->MoveDown_Macro_Btn->Enabled());
  f->DeleteMacro();
  EXPECT_FALSE(f->MoveDown_Macro_Btn->Enabled()) << "one macro left, none selected";
  EXPECT_FALSE(f->MoveUp_Macro_Btn->Enabled());
  f->MoveDown_Macro_BtnClick();
  f->MoveUp_Macro_BtnClick();
  ASSERT_EQ(f->ListBox2->Count(), 1);
  ASSERT_EQ(CamData.UserProgram.size(), 1u);
  EXPECT_EQ(CamData.UserProgram[0].Caption, f->ListBox2->Items()->Strings(0));

  Add(u"Coolant on");
  Add(u"Coolant off");
  f->ListBox2->SetItemIndex(2);
  f->ListBox2Click();
  f->MoveUp_Macro_BtnClick();
  f->MoveUp_Macro_BtnClick();
  EXPECT_EQ(f->ListBox2->ItemIndex(), 0);
  EXPECT_FALSE(f->MoveUp_Macro_Btn->Enabled());
  for (size_t i = 0; i < CamData.UserProgram.size(); ++i) {
    EXPECT_EQ(CamData.UserProgram[i].Caption, f->ListBox2->Items()->Strings(static_cast<Integer>(i)));
    EXPECT_EQ(CamData.UserProgram[i].Primary_Index, static_cast<Integer>(i));
  }
  // A drag within the program moves; with Shift it copies.
  f->ListBox2->SetItemIndex(0);
  f->DropOnProgram(f->ListBox2, -1);
  EXPECT_EQ(f->ListBox2->Items()->Strings(2), u"Coolant off");
  f->ShiftPressed = true;
  f->DropOnProgram(f->ListBox2, 0);
  EXPECT_EQ(f->ListBox2->Count(), 4);
  EXPECT_EQ(CamData.UserProgram[0].Caption, u"Coolant off");
}

TEST_F(CamCentreTest, TheDetailsFollowDeletionsAndDrags) {
  Add(u"Tool change");
  Add(u"Coolant on");
  Add(u"Groove");
  // Deleting the selected macro: its details go, the one now selected shows.
  f->ListBox2->SetItemIndex(2);
  f->ListBox2Click();
  ASSERT_EQ(f->CaptionLbl->Caption(), u"Groove");
  f->DeleteMacro();
  EXPECT_EQ(f->CaptionLbl->Caption(), u"Coolant on");
  EXPECT_EQ(f->NameLbl->Caption(), u"CoolantOn");
  EXPECT_EQ(f->ListBox3->Count(), 0);
  EXPECT_FALSE(f->SelectionCombo->Visible());
  // Deleting the first one selects none and shows nothing.
  f->ListBox2->SetItemIndex(0);
  f->ListBox2Click();
  f->DeleteMacro();
  EXPECT_EQ(f->CaptionLbl->Caption(), u"");
  EXPECT_EQ(f->HintMemo->Lines()->Count(), 0);
  EXPECT_FALSE(f->ListBox3->Visible());
  // A drag within the program: the details are the dragged macro's, at its
  // new place, with its parameters.
  Add(u"Tool change");
  f->ListBox2->SetItemIndex(1);
  f->ListBox2Click();
  ASSERT_EQ(f->CaptionLbl->Caption(), u"Tool change");
  f->ListBox3->SetItemIndex(0);
  f->ListBox3Click();
  ASSERT_TRUE(f->SelectionCombo->Visible());
  f->DropOnProgram(f->ListBox2, 0);
  EXPECT_EQ(f->ListBox2->ItemIndex(), 0);
  EXPECT_EQ(f->CaptionLbl->Caption(), u"Tool change");
  EXPECT_EQ(f->ListBox3->Count(), 2);
  EXPECT_FALSE(f->SelectionCombo->Visible()) << "the value box belonged to the macro's old place";
}

TEST_F(CamCentreTest, ParameterValuesAreTypedIntoProgramMacrosOnly) {
  Add(u"Tool change");
  f->ListBox2->SetItemIndex(0);
  f->ListBox2Click();
  f->ListBox3->SetItemIndex(0);
  f->ListBox3Click();
  ASSERT_TRUE(f->SelectionCombo->Visible());
  // The catalogue's range and the mandatory mark stand under the box.
  EXPECT_TRUE(f->RangeLbl->Visible());
  EXPECT_EQ(f->RangeLbl->Caption(), u"1..99");
  EXPECT_TRUE(f->MustLbl->Visible());
  EXPECT_FALSE(f->RefusedLbl->Visible());
  f->SelectionCombo->SetText(u"7");
  f->SelectionComboKeyUp(u'7');
  f->SelectionComboKeyUp(VK_RETURN);
  EXPECT_EQ(CamData.UserProgram[0].CL[0].ValueLongint, 7);
  // Refused: empty where mandatory, outside the range, no number, a
  // fraction. The last accepted value stays, the box shows it again, and
  // the warning says why.
  for (const char16_t* text : {u"", u"150", u"1e300", u"0", u"7x", u"2.5"}) {
    f->SelectionCombo->SetText(text);
    f->SelectionComboKeyUp(u'0');
    EXPECT_TRUE(f->RefusedLbl->Visible()) << ToUtf8(text);
    f->SelectionComboKeyUp(VK_RETURN);
    EXPECT_FALSE(CamData.UserProgram[0].CL[0].IsEmpty) << ToUtf8(text);
    EXPECT_EQ(CamData.UserProgram[0].CL[0].ValueLongint, 7) << ToUtf8(text);
    EXPECT_EQ(f->SelectionCombo->Text(), u"7") << ToUtf8(text);
    EXPECT_TRUE(f->RefusedLbl->Visible()) << ToUtf8(text);
    EXPECT_NE(f->RefusedReasonLbl->Caption().find(u"1..99"), String::npos) << ToUtf8(f->RefusedReasonLbl->Caption());
    EXPECT_NE(f->RefusedReasonLbl->Caption().find(u"the value stays 7"), String::npos);
  }
  f->SelectionCombo->SetText(u"99");
  f->SelectionComboKeyUp(u'9');
  EXPECT_EQ(CamData.UserProgram[0].CL[0].ValueLongint, 7) << "stored only when the text is taken";
  f->SelectionComboKeyUp(VK_RETURN);
  EXPECT_EQ(CamData.UserProgram[0].CL[0].ValueLongint, 99);
  EXPECT_FALSE(f->RefusedLbl->Visible());
  // A catalogue macro's parameters are shown, not edited.
  const Integer cat = f->ListBox1->Items()->IndexOf(u"Tool change");
  f->ListBox1->SetItemIndex(cat);
  f->ListBox1Click();
  EXPECT_FALSE(f->ListBox3->Visible());
  EXPECT_FALSE(f->RangeLbl->Visible());
}

// Typed key by key, as a user types: every prefix that fits the range (1
// of 10, 15 of 150, 700 of 7000) is only checked, never stored. The whole
// text is taken by Enter, by the next parameter or by compiling; refused,
// the value stays the one the user saw accepted and the listing keeps it,
// or, when compiling takes the text, nothing is compiled and the listing
// says what to mend.
TEST_F(CamCentreTest, TypedValuesAreStoredWholeOrNotAtAll) {
  BuildProgram();   // setup, tool change, contour, rapid home
  enum TTake { tkEnter, tkNextParameter, tkCompile };
  struct Case {
    const char* name;
    Integer macro;
    const char16_t* parameter;
    const char16_t* text;
    TTake take;
    const char16_t* stored;   // the parameter's text afterwards
    const char16_t* refusal;  // empty: accepted
    const char* listed;       // a line part the listing has; null: not compiled
    const char* notListed;    // and one it must not have
  } cases[] = {
      {"tool 150", 1, u"Tool number", u"150", tkEnter, u"1", u"Tool number: 150 is outside 1..99 in Tool change",
       "N70 T1 M06", "T15 "},
      {"speed 7000", 1, u"Spindle speed (rpm)", u"7000", tkNextParameter, u"800",
       u"Spindle speed (rpm): 7000 is outside 10..6000 in Tool change", "N90 G97 S800 M03", "S700 "},
      {"feed 10", kContourItem, u"Feed (per revolution)", u"10", tkCompile, u"0.2",
       u"Feed (per revolution): 10 is outside 0.001..5 in Contour left to right", nullptr, nullptr},
      {"tool 2.5", 1, u"Tool number", u"2.5", tkCompile, u"1",
       u"Tool number: 2.5 is not a whole number (1..99) in Tool change", nullptr, nullptr},
      {"tool 12", 1, u"Tool number", u"12", tkCompile, u"12", u"", "N70 T12 M06", "N70 T1 "},
      {"feed 0.15", kContourItem, u"Feed (per revolution)", u"0.15", tkNextParameter, u"0.15", u"", "F0.15 S800", "F0.2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->CompileButtonClick();   // a complete listing before
    ASSERT_TRUE(f->LastResult.Complete);
    cam_pager::SetActivePageIndex(f->AdvOfficePager1, 0);
    f->ListBox2->SetItemIndex(c.macro);
    f->ListBox2Click();
    f->ListBox3->SetItemIndex(f->ListBox3->Items()->IndexOf(c.parameter));
    f->ListBox3Click();
    ASSERT_TRUE(f->SelectionCombo->Visible());
    oCLine& p = CamData.UserProgram[static_cast<size_t>(c.macro)].CL[static_cast<size_t>(
        FindCLine(CamData.UserProgram[static_cast<size_t>(c.macro)].CL, c.parameter))];
    const String before = p.ValueStr;
    f->SelectionCombo->SetText(String());
    for (const char16_t ch : String(c.text)) {
      f->SelectionCombo->SetText(f->SelectionCombo->Text() + ch);
      f->SelectionComboKeyUp(ch);
      EXPECT_EQ(p.ValueStr, before) << "stored at a key: " << ToUtf8(f->SelectionCombo->Text());
    }
    if (c.take == tkEnter) f->SelectionComboKeyUp(VK_RETURN);
    if (c.take == tkNextParameter) {
      f->ListBox3->SetItemIndex(0);
      f->ListBox3Click();
    }
    if (c.take != tkCompile) {
      EXPECT_EQ(p.ValueStr, String(c.stored));
    }
    const bool refused = *c.refusal != 0;
    if (refused && c.take != tkCompile) {
      EXPECT_TRUE(f->RefusedLbl->Visible());
      EXPECT_EQ(f->RefusedReasonLbl->Caption(), String(c.refusal) + u"; the value stays " + c.stored);
    }
    f->CompileButtonClick();
    EXPECT_EQ(p.ValueStr, String(c.stored));
    EXPECT_EQ(cam_pager::ActivePageIndex(f->AdvOfficePager1), 1);
    if (!c.listed) {
      EXPECT_FALSE(f->LastResult.Complete);
      ASSERT_GT(f->m->Count(), 0);
      EXPECT_NE(f->m->Items()->Strings(0).find(c.refusal), String::npos) << ToUtf8(f->m->Items()->Strings(0));
      EXPECT_EQ(f->m->Items()->Strings(0).find(u"Internal"), String::npos);
      EXPECT_FALSE(f->LineCountLbl->Visible()) << "a refused compilation has no line count";
      continue;
    }
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    EXPECT_TRUE(f->LineCountLbl->Visible());
    EXPECT_NE(Listing().find(c.listed), std::string::npos) << Listing();
    EXPECT_EQ(Listing().find(c.notListed), std::string::npos) << Listing();
  }
}

// Each compilation starts from the post-processor's own values, in either
// unit: after a program whose setup has the diameter word 0, the same
// program without its setup item states G07 again, as it does when the
// centre has just opened.
TEST_F(CamCentreTest, ACompilationInheritsNothingFromTheOneBefore) {
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    if (inch) {
      host.setup.Inch = true;
      w->DC->MMToInch();
      f->FormShow();
    }
    ASSERT_EQ(f->ListBox2->Count(), 0);
    BuildProgram();
    f->ListBox2->SetItemIndex(0);
    f->ListBox2Click();
    f->ListBox3->SetItemIndex(0);
    f->ListBox3Click();
    f->SelectionCombo->SetText(u"0");
    f->SelectionComboKeyUp(VK_RETURN);
    f->CompileButtonClick();
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    EXPECT_EQ(Listing().find(" G07\r\n"), std::string::npos) << Listing();
    EXPECT_NE(Listing().find(inch ? " G20\r\n" : " G21\r\n"), std::string::npos) << Listing();

    f->ListBox2->SetItemIndex(0);
    f->ListBox2Click();
    f->DeleteMacro();
    ASSERT_EQ(f->ListBox2->Count(), 3 + kRoughingPasses);
    f->CompileButtonClick();
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    const std::string after = Listing();
    EXPECT_NE(after.find(" G07\r\n"), std::string::npos) << after;
    // The same listing as in a centre opened afresh.
    f->FormShow();
    Add(u"Tool change");
    AddRoughing();
    Add(u"Contour left to right");
    Add(u"Rapid to reference point");
    f->CompileButtonClick();
    EXPECT_EQ(Listing(), after);
    f->FormShow();
  }
}

// A parameter the generator refuses (a program stored with a value out of
// range) is shown as the user's fault, without a line count.
TEST_F(CamCentreTest, ARefusedCompilationSaysWhatToMendAndCountsNoLines) {
  BuildProgram();
  CamData.UserProgram[1].CL[0].Value = 150;
  f->CompileButtonClick();
  ASSERT_FALSE(f->LastResult.Complete);
  ASSERT_GT(f->m->Count(), 0);
  EXPECT_NE(f->m->Items()->Strings(0).find(u"Item 2, Tool change: Tool number: 150 is outside 1..99"), String::npos)
      << ToUtf8(f->m->Items()->Strings(0));
  for (Integer i = 0; i < f->m->Count(); ++i)
    EXPECT_EQ(f->m->Items()->Strings(i).find(u"Internal"), String::npos) << ToUtf8(f->m->Items()->Strings(i));
  EXPECT_FALSE(f->LineCountLbl->Visible());
  // Wider than the listing, the refusal is shown whole by the listing's hint;
  // a program that compiles has none.
  EXPECT_TRUE(f->m->ShowHint());
  EXPECT_EQ(f->m->Hint(), f->m->Items()->Strings(0));
  CamData.UserProgram[1].CL[0].Value = 5;
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete);
  EXPECT_TRUE(f->m->Hint().empty());
  EXPECT_FALSE(f->m->ShowHint());
}

// A refusal wider than the listing stands whole above it, wrapped to the
// page's width in as many lines as it takes, in a narrow window and in a
// wide one; the listing moves down below it, and scrolls sideways to the
// refusal's end in its first row. A program that compiles
// shows none, and the listing takes the page again.
TEST_F(CamCentreTest, ARefusalStandsWholeAboveTheListing) {
  // The finishing contour without its roughing cuts deeper than the post
  // allows: a refusal with the move, its line and what to change.
  Add(u"Tool change");
  Add(u"Contour left to right");
  TWinControl* page = f->m->Parent();
  for (Integer width : {820, 1900}) {
    SCOPED_TRACE(width);
    f->SetBounds(0, 0, width, 600);
    f->CompileButtonClick();
    ASSERT_FALSE(f->LastResult.Complete);
    const String refusal = f->m->Items()->Strings(0);
    ASSERT_NE(refusal.find(u"deep in one pass"), String::npos) << ToUtf8(refusal);
    ASSERT_TRUE(f->RefusalMemo->Visible());
    EXPECT_EQ(f->RefusalMemo->Text(), refusal);
    EXPECT_GE(f->RefusalMemo->Left(), 0);
    EXPECT_LE(f->RefusalMemo->Left() + f->RefusalMemo->Width(), page->ClientWidth());
    TBitmap bmp;
    bmp.SetSize(10, 10);
    bmp.Canvas()->Font()->Assign(f->RefusalMemo->Font());
    const Integer lines = bmp.Canvas()->TextWidth(refusal) / f->RefusalMemo->Width() + 1;
    EXPECT_GE(f->RefusalMemo->Height(), lines * bmp.Canvas()->TextHeight(u"Xg")) << lines;
    EXPECT_GE(f->m->Top(), f->RefusalMemo->Top() + f->RefusalMemo->Height());
    EXPECT_LE(f->m->Top() + f->m->Height(), page->ClientHeight());
    // The listing's first row, the refusal, scrolls into sight to its end.
    bmp.Canvas()->Font()->Assign(f->m->Font());
    EXPECT_GE(f->m->ScrollWidth(), bmp.Canvas()->TextWidth(refusal));
  }
  // Clearing the pad clears the reason with the listing.
  f->SpeedButton5Click();
  EXPECT_FALSE(f->RefusalMemo->Visible());
  EXPECT_EQ(f->m->Top(), 38);
  f->CompileButtonClick();
  ASSERT_TRUE(f->RefusalMemo->Visible());
  CamData.UserProgram.pop_back();
  Add(u"Rapid to reference point");
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  EXPECT_FALSE(f->RefusalMemo->Visible());
  EXPECT_EQ(f->m->Top(), 38);
}

// What a compilation tells without refusing stands whole above the
// listing as a refusal does, wrapped, in a colour of its own; it is no line
// of the listing, nor of the listing saved or sent.
TEST_F(CamCentreTest, ANoticeStandsWholeAboveTheListingAndIsNoLineOfIt) {
  BuildProgram();
  Add(u"Roughing pass");  // after the finish it cuts nothing
  TWinControl* page = f->m->Parent();
  for (Integer width : {820, 1900}) {
    SCOPED_TRACE(width);
    f->SetBounds(0, 0, width, 600);
    f->CompileButtonClick();
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    // The contour's step off its last chamfer is told first, then the
    // pass that cuts nothing.
    ASSERT_EQ(f->LastResult.Warnings.size(), 2u);
    ASSERT_NE(f->LastResult.Warnings[0].find(u"step off the surface"), String::npos);
    ASSERT_NE(f->LastResult.Warnings[1].find(u"meet no material"), String::npos);
    const String told = f->LastResult.Warnings[0] + u"\r\n" + f->LastResult.Warnings[1];
    EXPECT_FALSE(f->RefusalMemo->Visible());
    ASSERT_TRUE(f->NoticeMemo->Visible());
    EXPECT_EQ(f->NoticeMemo->Text(), told);
    EXPECT_NE(f->NoticeMemo->Font()->Color(), f->RefusalMemo->Font()->Color()) << "a notice is no error";
    EXPECT_GE(f->NoticeMemo->Left(), 0);
    EXPECT_LE(f->NoticeMemo->Left() + f->NoticeMemo->Width(), page->ClientWidth());
    TBitmap bmp;
    bmp.SetSize(10, 10);
    bmp.Canvas()->Font()->Assign(f->NoticeMemo->Font());
    const Integer lines = bmp.Canvas()->TextWidth(told) / f->NoticeMemo->Width() + 1;
    EXPECT_GE(f->NoticeMemo->Height(), lines * bmp.Canvas()->TextHeight(u"Xg")) << lines;
    EXPECT_GE(f->m->Top(), f->NoticeMemo->Top() + f->NoticeMemo->Height());
    EXPECT_LE(f->m->Top() + f->m->Height(), page->ClientHeight());
    EXPECT_FALSE(f->m->ShowHint());
    ASSERT_EQ(f->m->Count(), f->cncprogram->Count());
    for (Integer i = 0; i < f->m->Count(); ++i) EXPECT_EQ(f->m->Items()->Strings(i), f->cncprogram->Strings(i)) << i;
  }
  const std::string told = ToUtf8(f->LastResult.Warnings[0]);
  const std::string target = dir + "/told.cnc";
  auto old = platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& reply) {
    reply.files = {FromUtf8(target)};
    return true;
  });
  f->SpeedButton4Click();
  platform::SetDialogScript(old);
  EXPECT_EQ(ReadBytes(target), Listing());
  EXPECT_EQ(ReadBytes(target).find("meet no material"), std::string::npos);
  fs::remove(post / "ISOLathe" / "run.sh");
  f->SpeedButton3Click();
  const fs::path sent = post / "ISOLathe" / "program.cnc";
  ASSERT_TRUE(fs::exists(sent));
  EXPECT_EQ(ReadBytes(sent.string()), Listing());
  EXPECT_EQ(ReadBytes(sent.string()).find("meet no material"), std::string::npos);
  // Clearing the pad clears the notice with the listing.
  f->SpeedButton5Click();
  EXPECT_FALSE(f->NoticeMemo->Visible());
  EXPECT_EQ(f->m->Top(), 38);
}

// With the program's own messages a refused compilation reads in the one
// form the generator's error lines have, "Compilation error - ...".
TEST_F(CamCentreTest, ARefusalReadsLikeTheListingsErrorLineWithTheShippedMessages) {
  const String saved = MessagesFile();
  SetMessagesFile(env.SystemFolder + u"Localization/English/messages.msg");
  BuildProgram();
  CamData.UserProgram[1].CL[0].Value = 150;
  f->CompileButtonClick();
  ASSERT_FALSE(f->LastResult.Complete);
  ASSERT_GT(f->m->Count(), 0);
  EXPECT_EQ(f->m->Items()->Strings(0), u"Compilation error - Item 2, Tool change: Tool number: 150 is outside 1..99.");

  // The file's text ends in a colon without the blank: the name does not
  // stick to it, and the reason is said once.
  CamData.UserProgram[1].CL[0].Value = 5;
  CamData.UserProgram[2].Name = u"NoSuchMacro";
  f->CompileButtonClick();
  SetMessagesFile(saved);
  ASSERT_FALSE(f->LastResult.Complete);
  ASSERT_GT(f->m->Count(), 0);
  EXPECT_EQ(f->m->Items()->Strings(0),
            u"Compilation error - Item 3, Roughing pass: Macro missing in the definition file: NoSuchMacro");
  for (Integer i = 1; i < f->m->Count(); ++i)
    EXPECT_EQ(f->m->Items()->Strings(i).find(u"NoSuchMacro"), String::npos) << ToUtf8(f->m->Items()->Strings(i));
}

// In inches the range of a length converted from millimetres has twelve
// significant digits: beside the edit box it shows six, rounded into the
// range, and fits left of the help text.
TEST_F(CamCentreTest, InInchesTheRangeBesideAParameterFitsBesideTheHelp) {
  // The centre opened again, a rapid added and its Z chosen.
  const auto chooseZ = [&] {
    f->FormShow();
    Add(u"Rapid to point");
    f->ListBox2->SetItemIndex(0);
    f->ListBox2Click();
    f->ListBox3->SetItemIndex(f->ListBox3->Items()->IndexOf(u"Z"));
    f->ListBox3Click();
  };
  host.setup.Inch = true;
  w->DC->MMToInch();
  chooseZ();
  ASSERT_TRUE(f->RangeLbl->Visible());
  EXPECT_EQ(f->RangeLbl->Caption(), u"-393.661..393.661");
  TBitmap bmp;
  bmp.SetSize(10, 10);
  bmp.Canvas()->Font()->Assign(f->RangeLbl->Font());
  const Integer width = bmp.Canvas()->TextWidth(f->RangeLbl->Caption());
  EXPECT_LE(f->RangeLbl->Left() + width, f->HintMemo->Left()) << width;
  EXPECT_LE(f->RangeLbl->Left() + f->RangeLbl->Width(), f->HintMemo->Left());
  // A range in whole millimetres stands as the catalogue gives it.
  host.setup.Inch = false;
  w->DC->InchToMM();
  chooseZ();
  EXPECT_EQ(f->RangeLbl->Caption(), u"-9999..9999");
}

// Opened again with nothing selected, the details panel shows no macro.
TEST_F(CamCentreTest, TheDetailsAreEmptyWhenTheCentreOpensAgain) {
  Add(u"Tool change");
  f->ListBox2->SetItemIndex(0);
  f->ListBox2Click();
  ASSERT_GT(f->HintMemo->Lines()->Count(), 0);
  f->FormShow();
  EXPECT_EQ(f->HintMemo->Lines()->Count(), 0);
  EXPECT_EQ(f->CaptionLbl->Caption(), String());
  EXPECT_EQ(f->NameLbl->Caption(), String());
  EXPECT_EQ(f->ListBox3->Count(), 0);
}

namespace {

// The words of a listing line: letter and number.
std::vector<std::pair<char, double>> Words(const std::string& line) {
  std::vector<std::pair<char, double>> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) {
    if (w[0] == '(') break;   // a comment to the line's end
    char* end = nullptr;
    const double v = std::strtod(w.c_str() + 1, &end);
    if (w.size() > 1 && std::isalpha(static_cast<unsigned char>(w[0])) && *end == 0) words.emplace_back(w[0], v);
  }
  return words;
}

}  // namespace

// A unit change with a CAM program in the drawing: compiled before in
// millimetres and after in inches, the listing makes the same path, its
// positions, diameters and feeds each 25.4 times smaller. With a catalogue
// that does not mark the feed, the feed keeps its value and the compilation
// says it could not convert it.
TEST_F(CamCentreTest, AUnitChangeConvertsTheCamProgramWithTheDrawing) {
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked catalogue" : "the feed unmarked");
    if (!marked) {
      // An older catalogue: no unit marks on the feeds.
      std::string itm = ReadBytes((post / "ISOLathe.itm").string());
      for (size_t at; (at = itm.find("[feed]")) != std::string::npos;) itm.erase(at, 6);
      std::ofstream(post / "ISOLathe.itm", std::ios::binary) << itm;
      f->FormShow();
    }
    Add(u"Tool change");
    Add(u"Rapid to point");
    AddRoughing();
    Add(u"Contour left to right");
    Add(u"Rapid to reference point");
    // The rapid point typed as a user does.
    f->ListBox2->SetItemIndex(1);
    f->ListBox2Click();
    for (const auto& [caption, text] : {std::pair<const char16_t*, const char16_t*>{u"Z", u"150"}, {u"X (diameter)", u"80"}}) {
      f->ListBox3->SetItemIndex(f->ListBox3->Items()->IndexOf(caption));
      f->ListBox3Click();
      f->SelectionCombo->SetText(text);
      f->SelectionComboKeyUp(VK_RETURN);
    }
    f->UserProgCombo->SetText(u"Turning");
    f->Add_User_ProgClick();
    f->CompileButtonClick();
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    EXPECT_EQ(f->m->Count(), f->cncprogram->Count()) << "no warning in millimetres";
    const std::string mm = Listing();
    ASSERT_NE(mm.find("G21"), std::string::npos);
    // Along X above the stock first, then along Z.
    ASSERT_NE(mm.find(" G00 X80\r\n"), std::string::npos) << mm;
    ASSERT_NE(mm.find(" G00 Z150\r\n"), std::string::npos) << mm;

    // The unit changes as the preferences change it, and the centre opens
    // again on the drawing.
    host.setup.Inch = true;
    w->DC->MMToInch();
    f->FormShow();
    ASSERT_EQ(f->ListBox2->Count(), 4 + kRoughingPasses);
    f->CompileButtonClick();
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    const std::string inch = Listing();
    ASSERT_NE(inch.find("G20"), std::string::npos);

    std::istringstream a(mm), b(inch);
    std::string la, lb;
    size_t lines = 0;
    while (std::getline(a, la) && std::getline(b, lb)) {
      ++lines;
      const auto wa = Words(la), wb = Words(lb);
      ASSERT_EQ(wa.size(), wb.size()) << la << " / " << lb;
      for (size_t i = 0; i < wa.size(); ++i) {
        ASSERT_EQ(wa[i].first, wb[i].first) << la << " / " << lb;
        const char letter = wa[i].first;
        double want = wa[i].second, got = wb[i].second, tolerance = 0;
        if (std::string("XZIKR").find(letter) != std::string::npos) {
          // Within the inch listing's last digit (0.00001 in, 0.000254 mm):
          // the roughing's steps are placed in each unit's own numbers.
          got *= 25.4;
          tolerance = 3e-4;
        } else if (letter == 'F' && (marked || (want != 0.2 && want != 0.25))) {
          // The elements' own feeds convert with the drawing, the macros'
          // (the contour's 0.2, the roughing's 0.25) only where the
          // catalogue marks them a feed.
          got *= 25.4;
          tolerance = 0.002;   // four decimals of an inch feed
        } else if (letter == 'G' && want == 21) {
          want = 20;
        }
        EXPECT_NEAR(got, want, tolerance) << la << " / " << lb;
      }
    }
    EXPECT_FALSE(std::getline(a, la) || std::getline(b, lb)) << "the listings differ in length";
    EXPECT_GT(lines, 10u);
    // Told above the listing, not as a line of it.
    const bool warned =
        f->NoticeMemo->Visible() &&
        f->NoticeMemo->Text().find(u"Feed (per revolution) of Contour left to right") != String::npos;
    EXPECT_EQ(warned, !marked);
    for (Integer i = 0; i < f->m->Count(); ++i)
      EXPECT_EQ(f->m->Items()->Strings(i).find(u"Not converted"), String::npos) << ToUtf8(f->m->Items()->Strings(i));

    // Back to millimetres for the next round.
    host.setup.Inch = false;
    w->DC->InchToMM();
    f->UserProgCombo->SetText(u"Turning");
    f->Del_User_ProgClick();
    f->FormShow();
  }
}

namespace {

// The words of a listing line with the text of each number.
std::vector<std::pair<char, std::string>> WordTexts(const std::string& line) {
  std::vector<std::pair<char, std::string>> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) {
    if (w[0] == '(') break;  // a comment to the line's end
    char* end = nullptr;
    std::strtod(w.c_str() + 1, &end);
    if (w.size() > 1 && std::isalpha(static_cast<unsigned char>(w[0])) && *end == 0) words.emplace_back(w[0], w.substr(1));
  }
  return words;
}

// A listing compiled in inches is the program compiled in millimetres word
// by word: the same words in the same order, angles and counts equal,
// every length (the pitch of a threading cycle and the feed per revolution
// among them) within the rounding of the listings' last decimals.
void ExpectSameProgram(const std::string& mm, const std::string& inch, bool inchIsInches = true) {
  std::istringstream a(mm), b(inch);
  std::string la, lb;
  size_t lines = 0, angles = 0, pitches = 0;
  while (std::getline(a, la) && std::getline(b, lb)) {
    ++lines;
    const auto wa = WordTexts(la), wb = WordTexts(lb);
    ASSERT_EQ(wa.size(), wb.size()) << la << " / " << lb;
    bool cycle = false;
    for (const auto& [letter, text] : wa) cycle |= letter == 'G' && std::strtod(text.c_str(), nullptr) == 76;
    for (size_t i = 0; i < wa.size(); ++i) {
      ASSERT_EQ(wa[i].first, wb[i].first) << la << " / " << lb;
      const char letter = wa[i].first;
      const double want = std::strtod(wa[i].second.c_str(), nullptr);
      double got = std::strtod(wb[i].second.c_str(), nullptr);
      const double f = inchIsInches ? 25.4 : 1;
      // Every length within half of a 0.0001 in step (and the millimetre
      // listing's own last decimal), also where a line combines values (a
      // drive line at the crest plus twice the clearance); a pitch within
      // 0.0002 mm, which keeps the lead of a long thread.
      const double halfSteps = 0.00005 * f + 0.000005 + 1e-9;
      if (cycle && letter == 'P') {
        ++pitches;
        EXPECT_NEAR(got * f, want, 0.0002) << "pitch: " << la << " / " << lb;
      } else if (std::string("XZIJKFA").find(letter) != std::string::npos || (letter == 'R' && !cycle)) {
        EXPECT_NEAR(got * f, want, halfSteps) << la << " / " << lb;
      } else if (letter == 'C') {
        ++angles;
        EXPECT_EQ(wb[i].second, wa[i].second) << "angle: " << la << " / " << lb;
      } else if (letter == 'G' && want == 21 && inchIsInches) {
        EXPECT_EQ(got, 20) << la << " / " << lb;
      } else {
        EXPECT_EQ(got, want) << la << " / " << lb;
      }
    }
  }
  EXPECT_FALSE(std::getline(a, la) || std::getline(b, lb)) << "the listings differ in length";
  EXPECT_GT(lines, 20u);
  EXPECT_GT(angles, 4u) << "the screw turns the C axis";
  EXPECT_GT(pitches, 0u);
}

}  // namespace

// A program of threading, a screw on elements with a 3-D travel per turn,
// a rapid typed by hand, a contour, a roughing pass and two tools 5 apart
// (the runs stepped along the contour, whose step counts must not depend on
// the unit), compiled in millimetres and again
// with the drawing in inches, is the same program word by word: for a
// program that knows its unit (new) and for one stored before programs
// did (old: a millimetre file, opened in inches, converted as it opens).
// The old drawing, saved in inches, marks its program with millimetres, so
// it still compiles the same when it is opened again either way.
TEST_F(CamCentreTest, AProgramCompilesTheSameInBothUnitsForNewAndOldFiles) {
  const String path = w->Caption();
  const std::string file = ToUtf8(path);
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "old file" : "new file");
    host.setup.Inch = false;
    w->SetDrawing(LoadDrawing(host.setup, path, 600, 400));
    // The screw's travel per turn on the profile of layer 1.
    oLCObject& layer = w->DC->LCObjects[0];
    for (size_t k = 1; k + 1 < layer.size(); ++k) layer[k].ThreeD = 2;
    w->DC->SaveToFile(path);
    f->FormShow();
    Add(u"Tool change");
    Add(u"Rapid to point");
    Add(u"Thread");
    AddRoughing();
    Add(u"Screw");
    Add(u"Contour left to right");
    Add(u"Roughing pass");
    Add(u"Two tools, A leading");
    Add(u"Rapid to reference point");
    auto type = [&](Integer macro, std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
      f->ListBox2->SetItemIndex(macro);
      f->ListBox2Click();
      for (const auto& [caption, text] : values) {
        f->ListBox3->SetItemIndex(f->ListBox3->Items()->IndexOf(caption));
        ASSERT_GE(f->ListBox3->ItemIndex(), 0) << ToUtf8(caption);
        f->ListBox3Click();
        f->SelectionCombo->SetText(text);
        f->SelectionComboKeyUp(VK_RETURN);
      }
    };
    type(1, {{u"Z", u"150"}, {u"X (diameter)", u"80"}});
    // The crest at the stock's surface: nothing is turned before it.
    type(2, {{u"Start Z (clear of the part)", u"135"}, {u"End Z", u"103"}, {u"Crest diameter", u"50"}});
    type(3 + kRoughingPasses, {{u"Starts", u"2"}});
    type(6 + kRoughingPasses, {{u"Tool distance in Z", u"5"}});
    f->UserProgCombo->SetText(u"Turning");
    f->Add_User_ProgClick();
    f->CompileButtonClick();
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    const std::string mm = Listing();
    ASSERT_NE(mm.find(" G00 X80\r\n"), std::string::npos) << mm;
    ASSERT_NE(mm.find(" G00 Z150\r\n"), std::string::npos) << mm;
    ASSERT_NE(mm.find("G76 P"), std::string::npos) << mm;

    if (!old) {
      host.setup.Inch = true;
      w->DC->MMToInch();
      f->FormShow();
      f->CompileButtonClick();
      ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
      ExpectSameProgram(mm, Listing());
    } else {
      // The file as one written before programs recorded their unit.
      std::string bytes = ReadBytes(file);
      const size_t mark = bytes.find("Inch=0\r\n");
      ASSERT_NE(mark, std::string::npos);
      bytes.erase(mark, 8);
      ASSERT_EQ(bytes.find("Inch="), std::string::npos);
      std::ofstream(file, std::ios::binary) << bytes;
      const struct {
        const char* step;
        bool inch;
        bool saveAfter;  // the drawing is saved in this unit after compiling
      } steps[] = {{"opened in millimetres", false, false}, {"opened in inches", true, true},
                   {"saved in inches, opened in inches", true, false}, {"opened in millimetres again", false, false}};
      for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        host.setup.Inch = s.inch;
        w->SetDrawing(LoadDrawing(host.setup, path, 600, 400));
        f->FormShow();
        ASSERT_EQ(f->ListBox2->Count(), 8 + kRoughingPasses);
        f->CompileButtonClick();
        ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
        ExpectSameProgram(mm, Listing(), s.inch);
        if (s.saveAfter) w->DC->SaveToFile(path);
      }
    }
    host.setup.Inch = false;
    f->UserProgCombo->SetText(u"Turning");
    f->Del_User_ProgClick();
  }
}

// Looking at a macro and its values changes nothing: closing asks nothing
// and the stored program stays as it was. An edit is offered for saving.
TEST_F(CamCentreTest, OnlyAnEditMarksTheProgramChanged) {
  BuildProgram();
  f->UserProgCombo->SetText(u"Turning");
  f->Add_User_ProgClick();
  const std::string stored = ReadBytes(ToUtf8(w->Caption()));
  for (Integer i = 0; i < f->ListBox2->Count(); ++i) {
    f->ListBox2->SetItemIndex(i);
    f->ListBox2Click();
    for (Integer c = 0; c < f->ListBox3->Count(); ++c) {
      f->ListBox3->SetItemIndex(c);
      f->ListBox3Click();
    }
  }
  f->ListBox1->SetItemIndex(1);
  f->ListBox1Click();
  EXPECT_FALSE(f->modified);
  boxes.clear();
  bool can = false;
  f->FormCloseQuery(can);
  EXPECT_TRUE(can);
  EXPECT_TRUE(boxes.empty()) << "closing asked to save a program nobody edited";
  EXPECT_EQ(ReadBytes(ToUtf8(w->Caption())), stored);

  f->FormShow();
  f->ListBox2->SetItemIndex(1);
  f->ListBox2Click();
  f->ListBox3->SetItemIndex(0);
  f->ListBox3Click();
  f->SelectionCombo->SetText(u"3");
  f->SelectionComboKeyUp(VK_RETURN);
  EXPECT_TRUE(f->modified);
  f->FormCloseQuery(can);
  EXPECT_EQ(boxes.size(), 1u) << "the edit is offered for saving";
}

// A compilation discards the picture of the listing before it: the page
// then shows the listing just compiled, prepared when it comes into view,
// and plays it; while the setup's values were never confirmed it says so
// and waits for the setup's OK.
TEST_F(CamCentreTest, TheSimulationPageShowsTheListingJustCompiled) {
  auto showPage = [&] {
    cam_pager::SetActivePageIndex(f->AdvOfficePager1, 0);
    cam_pager::SetActivePageIndex(f->AdvOfficePager1, 2);
  };
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete);
  EXPECT_FALSE(f->StartBtn->Enabled());
  showPage();
  ASSERT_GT(f->BP.N, 0) << "the first visit shows nothing";
  EXPECT_TRUE(f->StartBtn->Enabled());
  EXPECT_FALSE(f->SimNoteLbl->Visible());
  const oSouradnice first = f->BP.PointsX;
  f->StartBtnClick();
  for (int i = 0; i < 100000 && f->Timer->Enabled(); ++i) f->TimerTimer();
  const oMousePoint drawn = first[first.size() / 2];
  ASSERT_TRUE(drawn.x >= 0 && drawn.y >= 0 && drawn.x < f->Im->Width() && drawn.y < f->Im->Height());
  ASSERT_NE(f->Im->Canvas()->Pixels(drawn.x, drawn.y), clWhite);

  // Another program: the old picture goes with the compilation.
  Add(u"Rapid to point");
  f->ListBox2->SetItemIndex(4);
  f->ListBox2Click();
  f->ListBox3->SetItemIndex(f->ListBox3->Items()->IndexOf(u"X (diameter)"));
  f->ListBox3Click();
  // A point clear of the stock and the part, which a rapid may go to.
  f->SelectionCombo->SetText(u"120");
  f->SelectionComboKeyUp(VK_RETURN);
  f->StartBtnClick();
  ASSERT_TRUE(f->Timer->Enabled());
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  EXPECT_FALSE(f->Timer->Enabled());
  EXPECT_FALSE(f->StartBtn->Enabled());
  EXPECT_EQ(f->BP.N, 0);
  EXPECT_EQ(f->Im->Canvas()->Pixels(drawn.x, drawn.y), clWhite);
  f->StartBtnClick();
  EXPECT_FALSE(f->Timer->Enabled()) << "start played the old points";
  showPage();
  ASSERT_GT(f->BP.N, 0);
  EXPECT_NE(f->BP.PointsX, first);
  // What the page shows is the preparation of this listing.
  const oSouradnice shown = f->BP.PointsX;
  f->TabSheet3Show();
  EXPECT_EQ(f->BP.PointsX, shown);
  // Visiting the page again keeps the points (and a zoom) as they are.
  f->ZoomTo100Click();
  f->ImMouseDown(mbLeft, TShiftState{ssLeft}, 100, 100);
  f->ImMouseUp(mbLeft, TShiftState{}, 300, 200);
  ASSERT_TRUE(f->BP.Zoomed);
  showPage();
  EXPECT_TRUE(f->BP.Zoomed);

  // A setup whose values were never confirmed: the page says so.
  env.simXADist = std::numeric_limits<double>::quiet_NaN();
  f->FormShow();
  env.simXADist = 104;
  BuildProgram();
  f->CompileButtonClick();
  showPage();
  EXPECT_EQ(f->BP.N, 0);
  EXPECT_FALSE(f->StartBtn->Enabled());
  EXPECT_TRUE(f->SimNoteLbl->Visible());
  FSimulationSetup->Edit3->SetText(u"104");
  FSimulationSetup->SpeedButton1Click();
  EXPECT_GT(f->BP.N, 0);
  EXPECT_TRUE(f->StartBtn->Enabled());
  EXPECT_FALSE(f->SimNoteLbl->Visible());
}

// A listing with a line the control refuses plays up to that line, and the
// page's note says which line stopped it; the setup's note comes back with
// the next compilation, and a listing read to its end shows no note.
TEST_F(CamCentreTest, TheSimulationPageSaysWhereTheControlStops) {
  const String setupNote = f->SimNoteLbl->Caption();
  auto prepare = [&](std::initializer_list<const char16_t*> lines) {
    f->cncprogram->Clear();
    f->m->Clear();
    for (const char16_t* l : lines) {
      f->cncprogram->Add(l);
      f->m->Items()->Add(l);
    }
    f->TabSheet3Show();
  };
  prepare({u"G18 G21 G90", u"G00 X20 Z10", u"G01 X10 F1", u"G01 X5 Q", u"G00 X40", u"M30"});
  EXPECT_EQ(f->BP.StoppedAt, 3);
  EXPECT_GT(f->BP.N, 0);
  EXPECT_TRUE(f->StartBtn->Enabled());
  EXPECT_TRUE(f->SimNoteLbl->Visible());
  EXPECT_EQ(ToUtf8(f->SimNoteLbl->Caption()), "The simulation stops at line 4, which the control refuses: G01 X5 Q");
  // Cut off at the window's edge, the whole note stands in its hint.
  EXPECT_EQ(f->SimNoteLbl->Hint(), f->SimNoteLbl->Caption());
  EXPECT_TRUE(f->SimNoteLbl->ShowHint());

  f->DiscardPlayback();
  EXPECT_FALSE(f->SimNoteLbl->Visible());
  EXPECT_EQ(f->SimNoteLbl->Caption(), setupNote);
  EXPECT_FALSE(f->SimNoteLbl->ShowHint());

  prepare({u"G18 G21 G90", u"G00 X20 Z10 Q"});
  EXPECT_EQ(ToUtf8(f->SimNoteLbl->Caption()), "The simulation stops at line 2, which the control refuses: G00 X20 Z10 Q");
  prepare({u"G18 G21 G90", u"G00 X20 Z10", u"G01 X10 F1", u"M30"});
  EXPECT_EQ(f->BP.StoppedAt, -1);
  EXPECT_FALSE(f->SimNoteLbl->Visible());
  EXPECT_EQ(f->SimNoteLbl->Caption(), setupNote);
}

// The note names the line the simulation stops at as the CNC program page
// shows it: by its own number when it has one, else by its row on the page,
// where a refused listing's reason stands above the lines; the row named
// holds the text quoted. The note stands whole, wrapped within the bar,
// which grows to hold it, in a narrow window and in a wide one.
TEST_F(CamCentreTest, TheSimulationNoteNamesTheLineAsThePageShowsItAndStandsWhole) {
  const String head = u"The simulation stops at line ", middle = u", which the control refuses: ";
  // The page's row the note names holds the text it quotes.
  auto namedRowHoldsTheText = [&] {
    const String note = f->SimNoteLbl->Caption();
    const size_t at = note.find(middle);
    ASSERT_TRUE(note.starts_with(head) && at != String::npos) << ToUtf8(note);
    const String name = note.substr(head.size(), at - head.size()), text = note.substr(at + middle.size());
    if (name.starts_with(u"N")) {
      EXPECT_TRUE(text.starts_with(name + u" ")) << ToUtf8(note);
      EXPECT_GE(f->m->Items()->IndexOf(text), 0) << ToUtf8(note);
      return;
    }
    const Integer row = StrToInt(name);
    ASSERT_TRUE(row >= 1 && row <= f->m->Count()) << ToUtf8(note);
    EXPECT_EQ(f->m->Items()->Strings(row - 1), text) << ToUtf8(note);
  };
  struct Case {
    std::vector<const char16_t*> lines;
    const char16_t* named;
  };
  const Case cases[] = {
      {{u"N10 G18 G21 G90", u"N20 G00 X20 Z10", u"N30 G01 X5 Q", u"N40 M30"}, u"N30"},
      {{u"G18 G21 G90", u"G00 X20 Z10", u"G01 X5 Q", u"M30"}, u"3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.named));
    f->cncprogram->Clear();
    f->m->Clear();
    for (const char16_t* l : c.lines) {
      f->cncprogram->Add(l);
      f->m->Items()->Add(l);
    }
    f->TabSheet3Show();
    ASSERT_TRUE(f->SimNoteLbl->Visible());
    EXPECT_TRUE(f->SimNoteLbl->Caption().starts_with(head + c.named + middle)) << ToUtf8(f->SimNoteLbl->Caption());
    namedRowHoldsTheText();
  }

  // A listing refused at a rapid into the chuck: the reason stands first
  // on the page, and the simulation stops where the generator wrote its
  // error instead of a move.
  LoadOutlineFile(host.setup.Spindle, FromUtf8((kSource / "program/System/data/spindle.dat").string()));
  SelectOutline(host.setup.Spindle, 0);
  Add(u"Program setup");
  Add(u"Tool change");
  Add(u"Rapid to point");
  Add(u"Rapid to reference point");
  for (oCLine& p : CamData.UserProgram[2].CL) {
    if (p.Name == u"PosZ") p.Value = -40;
    if (p.Name == u"PosX") p.Value = 60;
  }
  f->CompileButtonClick();
  ASSERT_FALSE(f->LastResult.Complete);
  ASSERT_TRUE(f->m->Items()->Strings(0).starts_with(u"Compilation error")) << ToUtf8(f->m->Items()->Strings(0));
  f->TabSheet3Show();
  ASSERT_GE(f->BP.StoppedAt, 0);
  ASSERT_TRUE(f->SimNoteLbl->Visible());
  namedRowHoldsTheText();

  for (Integer width : {820, 1600}) {
    SCOPED_TRACE(width);
    f->SetBounds(0, 0, width, 600);
    TBitmap bmp;
    bmp.SetSize(10, 10);
    bmp.Canvas()->Font()->Assign(f->SimNoteLbl->Font());
    const String note = f->SimNoteLbl->Caption();
    const Integer lines = bmp.Canvas()->TextWidth(note) / f->SimNoteLbl->Width() + 1;
    EXPECT_TRUE(f->SimNoteLbl->WordWrap());
    EXPECT_GE(f->SimNoteLbl->Height(), lines * bmp.Canvas()->TextHeight(u"Xg")) << lines;
    EXPECT_LE(f->SimNoteLbl->Left() + f->SimNoteLbl->Width(), f->SimBar->ClientWidth());
    EXPECT_LE(f->SimNoteLbl->Top() + f->SimNoteLbl->Height(), f->SimBar->Height());
    EXPECT_GE(f->Im->Top(), f->SimBar->Top() + f->SimBar->Height()) << "the picture lies under the note";
  }
  // Without a stop the bar is as it was.
  f->DiscardPlayback();
  EXPECT_FALSE(f->SimNoteLbl->Visible());
  EXPECT_EQ(f->SimBar->Height(), 36);

  // A chuck chosen whose outline could not be read refuses the program,
  // naming the chuck and the line, and is never left out of the check.
  host.setup.Spindle.Fault = u"spindle.dat, line 4: damaged";
  f->CompileButtonClick();
  EXPECT_FALSE(f->LastResult.Complete);
  const String first = f->m->Items()->Strings(0);
  EXPECT_NE(first.find(u"the chuck \"" + host.setup.Spindle.Name +
                       u"\" chosen in the application button's Preferences cannot be used"),
            String::npos)
      << ToUtf8(first);
  EXPECT_NE(first.find(u"spindle.dat, line 4: damaged"), String::npos) << ToUtf8(first);
}

// The settings remember the chuck by its place in the outline file. A file
// that no longer holds the chosen one (the third, of two) refuses every
// compilation, naming the chuck chosen and the file, instead of measuring
// the first chuck in its place; choosing one again compiles against it.
TEST_F(CamCentreTest, AChosenChuckTheFileNoLongerHoldsRefusesTheCompilation) {
  const oEnviroment savedEnv = main->Enviroment;
  fs::create_directories(fs::path(dir) / "System" / "data");
  std::ofstream(fs::path(dir) / "System" / "data" / "spindle.dat", std::ios::binary)
      << "BeginDriver\r\nName Three-jaw chuck 160\r\n-130|0\r\n-130|45\r\n-110|45\r\n-110|80\r\n-40|80\r\n"
         "-40|0\r\nEndDriver\r\nBeginDriver\r\nName Three-jaw chuck 250\r\n-160|0\r\n-160|60\r\n-135|60\r\n"
         "-135|125\r\n-50|125\r\n-50|0\r\nEndDriver\r\n";
  main->Enviroment.SystemFolder = FromUtf8(dir + "/System/");
  main->Enviroment.ActSpindle = 2;
  main->Enviroment.ActTail = -1;
  main->Enviroment.ActSpindleAsWritten.clear();
  main->ReadOutlineFiles();
  main->SelectRememberedOutlines();
  host.setup.Spindle = main->SS->Spindle;
  host.setup.Tailstock = main->SS->Tailstock;
  host.setup.SpindleShow = false;
  Add(u"Program setup");
  Add(u"Tool change");
  Add(u"Rapid to point");
  Add(u"Rapid to reference point");
  // A rapid into the jaws of the first chuck, short of the second's.
  for (oCLine& p : CamData.UserProgram[2].CL) {
    if (p.Name == u"PosZ") p.Value = -45;
    if (p.Name == u"PosX") p.Value = 60;
  }
  f->CompileButtonClick();
  EXPECT_FALSE(f->LastResult.Complete);
  const String first = f->m->Items()->Strings(0);
  EXPECT_NE(first.find(u"the chuck chosen in the application button's Preferences cannot be used: The outline "
                       u"number 2 (counted from 0) was chosen, but the outline file \"" +
                       FromUtf8(dir) + u"/System/data/spindle.dat\" holds 2 outline(s), numbered from 0"),
            String::npos)
      << ToUtf8(first);
  EXPECT_EQ(f->cncprogram->Count(), 0) << Listing();
  // Refused before its first line, the program has no listing: Save as and
  // Send say why, as for a listing the refusal cut short.
  bool dialogAsked = false;
  auto oldDialog = platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply&) {
    dialogAsked = true;
    return false;
  });
  boxes.clear();
  f->SpeedButton4Click();
  f->SpeedButton3Click();
  platform::SetDialogScript(oldDialog);
  EXPECT_FALSE(dialogAsked);
  EXPECT_FALSE(fs::exists(post / "ISOLathe" / "program.cnc"));
  ASSERT_EQ(boxes.size(), 2u) << "Save as or Send said nothing";
  for (const std::u16string& box : boxes)
    EXPECT_EQ(box, u"The NC program is incomplete and cannot be saved or sent.\r" + f->LastResult.ErrorText);
  // Chosen again in the preferences: the rapid is measured against the
  // chuck chosen.
  SelectOutline(host.setup.Spindle, 1);
  f->CompileButtonClick();
  EXPECT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  SelectOutline(host.setup.Spindle, 0);
  f->CompileButtonClick();
  EXPECT_FALSE(f->LastResult.Complete);
  EXPECT_NE(f->LastResult.ErrorText.find(u"Item 3, Rapid to point: a rapid move meets the chuck"), String::npos)
      << ToUtf8(f->LastResult.ErrorText);

  // A choice the settings file holds damaged is no chuck, and not none
  // either: the compilation is refused naming the key and its file.
  const String settings = FromUtf8(dir + "/Kestrane.ini");
  std::ofstream(ToUtf8(settings), std::ios::binary) << "[Editor]\r\nActSpindle=2x\r\n";
  oEnviroment read;
  LoadEnvironment(read, settings, FromUtf8(dir + "/kestrane"));
  main->Enviroment.ActSpindle = read.ActSpindle;
  main->Enviroment.ActSpindleFault = read.ActSpindleFault;
  main->SelectRememberedOutlines();
  host.setup.Spindle = main->SS->Spindle;
  f->CompileButtonClick();
  EXPECT_FALSE(f->LastResult.Complete);
  EXPECT_NE(f->m->Items()->Strings(0).find(u"the chuck chosen in the application button's Preferences cannot be used: "
                                           u"The settings file \"" +
                                           settings + u"\" holds ActSpindle=2x, which is no outline number"),
            String::npos)
      << ToUtf8(f->m->Items()->Strings(0));
  EXPECT_EQ(f->cncprogram->Count(), 0) << Listing();

  main->Enviroment = savedEnv;
  main->ReadOutlineFiles();
  main->SelectRememberedOutlines();
}

// Compiling a program with no items tells the user so and changes nothing:
// the last listing stays for saving and sending.
TEST_F(CamCentreTest, CompilingAProgramWithNoItemsSaysSo) {
  BuildProgram();
  f->CompileButtonClick();
  ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
  ASSERT_GT(f->cncprogram->Count(), 0);
  // Opened again, the centre holds no listing: the last opening's is not
  // this one's to save or send.
  f->FormShow();
  ASSERT_EQ(f->ListBox2->Count(), 0);
  boxes.clear();
  boxTypes.clear();
  f->CompileButtonClick();
  ASSERT_EQ(boxes.size(), 1u) << "nothing was said";
  EXPECT_NE(boxes[0].find(u"no items"), std::u16string::npos) << ToUtf8(boxes[0]);
  EXPECT_EQ(boxTypes[0], UINT(MB_OK));
  EXPECT_EQ(f->cncprogram->Count(), 0);
  EXPECT_EQ(f->m->Count(), 0);
  EXPECT_FALSE(f->LineCountLbl->Visible());
}

TEST_F(CamCentreTest, TheLanguageFileSetsTextsAndLeavesTheListsAlone) {
  f->LanguagePath = env.SystemFolder + u"Localization/English/";
  f->FormShow();
  EXPECT_EQ(f->PostCombo->Text(), u"ISOLathe");
  EXPECT_GT(f->ListBox1->Count(), 20);
  EXPECT_EQ(f->AdvGlowButton2->Caption(), u"Cancel");
  EXPECT_EQ(f->Caption(), u"CAM programming center") << "the window's own caption, not the drawing's path";
  // The simulation page's buttons are written as every other button is.
  for (auto [button, caption] : {std::pair{f->StartBtn, u"Start"}, std::pair{f->PauseBtn, u"Pause"},
                                 std::pair{f->SimulationSetup, u"Setup"}})
    EXPECT_EQ(button->Caption(), caption);
}

TEST(SimulationSetup, ValuesRoundTripAndTheReferencePointDisablesTheStart) {
  Frame();
  oEnviroment env;
  TDrawSetup setup;
  auto* s = CreateObject<TFSimulationSetup>(nullptr);
  s->Env = &env;
  s->Setup = &setup;
  s->FormShow();
  EXPECT_EQ(s->Edit3->Text(), u"104.0") << "no row of trailing zeros";
  EXPECT_FALSE(s->zmenadistance);
  s->Edit4->SetText(u"12.7");
  s->Edit3->SetText(u"50");
  EXPECT_TRUE(s->zmenadistance);
  s->CheckBox3->SetChecked(true);
  EXPECT_FALSE(s->Edit1->Enabled());
  EXPECT_FALSE(s->Label1->Enabled());
  s->SpeedButton1Click();
  EXPECT_EQ(env.simKnifeTurning, 13);
  EXPECT_EQ(env.simXADist, 50);
  EXPECT_TRUE(env.userefpoint);
  EXPECT_EQ(s->ModalResult(), mrOk);
  // Edits without OK stay in the controls but not in the settings.
  s->Edit3->SetText(u"7");
  EXPECT_EQ(env.simXADist, 50);
  env.simStartZ = 12.3456789;
  s->FormShow();
  EXPECT_EQ(s->Edit3->Text(), u"50.0");
  EXPECT_EQ(s->Edit1->Text(), u"12.3456789") << "every decimal the value has, and no more";
  EXPECT_FALSE(s->zmenadistance);
  FreeObject(s);
}

// A field that holds no number is refused with its name; OK then stores
// nothing of the window and leaves it open. A disabled start field, which
// shows the reference point, keeps its setting.
TEST(SimulationSetup, AFieldThatHoldsNoNumberIsRefusedAndNothingIsStored) {
  Frame();
  std::vector<std::u16string> boxes;
  TMessageBoxScript old = platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  oEnviroment env;
  TDrawSetup setup;
  auto* s = CreateObject<TFSimulationSetup>(nullptr);
  s->Env = &env;
  s->Setup = &setup;
  struct Case {
    TEdit* edit;
    TLabel* caption;
    const char16_t* typed;
  } cases[] = {
      {s->Edit1, s->StartZ, u"1,234.5"},
      {s->Edit2, s->Label1, u"12-5"},
      {s->Edit3, s->Label2, u"1.2.3"},
      {s->Edit4, s->Label3, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    s->FormShow();
    s->SetModalResult(mrNone);
    s->Edit4->SetText(u"12.7");
    s->Edit3->SetText(u"50");
    c.edit->SetText(c.typed);
    boxes.clear();
    s->SpeedButton1Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], NotANumberMessage(c.caption->Caption(), c.typed));
    EXPECT_EQ(s->ModalResult(), mrNone);
    EXPECT_EQ(env.simKnifeTurning, 0);
    EXPECT_EQ(env.simXADist, 104);
    EXPECT_EQ(env.simStartZ, 0);
    EXPECT_EQ(env.simStartX, 0);
  }
  s->FormShow();
  s->Edit1->SetText(u"junk");
  s->CheckBox3->SetChecked(true);
  s->Edit3->SetText(u"50,5");
  boxes.clear();
  s->SpeedButton1Click();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(s->ModalResult(), mrOk);
  EXPECT_EQ(env.simXADist, 50.5L);
  EXPECT_EQ(env.simStartZ, 0);
  FreeObject(s);
  platform::SetMessageBoxScript(old);
}

}  // namespace

// The backplot fits the stock into the picture in either unit: the same
// program on the same part, in millimetres and in inches, covers the same
// columns of the picture, most of its width, and its trace lies on the same
// pixels. Tool A, not shown, stands the setup's 104 units away along Z and
// takes no room.
TEST_F(CamCentreTest, TheBackplotFitsTheStockInEitherUnit) {
  struct View {
    Integer left, right;   // the columns of the stock's ends
    oMousePoint onPart;    // the trace over the shoulder, Z 77.5 at radius 24
  } views[2];
  BuildProgram();
  f->UserProgCombo->SetText(u"Turning");
  f->Add_User_ProgClick();
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    if (inch) {
      host.setup.Inch = true;
      w->DC->MMToInch();
    }
    const Extended unit = inch ? 25.4L : 1;
    f->FormShow();
    ASSERT_EQ(f->ListBox2->Count(), 4 + kRoughingPasses);
    ASSERT_FALSE(FSimulationSetup->CheckBox2->Checked());
    f->CompileButtonClick();
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    f->TabSheet3Show();
    f->ZoomTo100Click();
    ASSERT_GT(f->BP.N, 0);
    View& v = views[inch];
    v.left = UnitsToPixel(f->BP, {0, 0}).x;
    v.right = UnitsToPixel(f->BP, {w->DC->WHCad.width, 0}).x;
    v.onPart = UnitsToPixel(f->BP, {77.5L / unit, 24 / unit});
    const Integer W = f->Im->Width();
    EXPECT_GE(v.left, 0);
    EXPECT_LT(v.right, W);
    EXPECT_GT(v.right - v.left, W * 3 / 4) << "the stock covers " << v.right - v.left << " px of " << W;
    // The trace over the shoulder and its mirror below the axis.
    TCanvas* c = f->Im->Canvas();
    int red = 0;
    for (Integer dx = -1; dx <= 1; ++dx)
      for (Integer dy = -1; dy <= 1; ++dy) red += c->Pixels(v.onPart.x + dx, v.onPart.y + dy) == clRed;
    EXPECT_GT(red, 0) << "no trace at " << v.onPart.x << "," << v.onPart.y;
    const Integer mirror = static_cast<Integer>(Round(2 * f->BP.baseline - v.onPart.y));
    red = 0;
    for (Integer dy = -1; dy <= 1; ++dy) red += c->Pixels(v.onPart.x, mirror + dy) == clRed;
    EXPECT_GT(red, 0) << "no mirrored trace at " << v.onPart.x << "," << mirror;
  }
  EXPECT_NEAR(views[1].left, views[0].left, 1);
  EXPECT_NEAR(views[1].right, views[0].right, 1);
  EXPECT_NEAR(views[1].onPart.x, views[0].onPart.x, 1);
  EXPECT_NEAR(views[1].onPart.y, views[0].onPart.y, 1);
}

// The backplot reads the listing as the control the program is written for:
// with the diameter word 0 the listing has no G07 and its X words are still
// diameters, so the trace over the sample shaft spans the radii it spans
// with the word 1 (12 to 35.4 mm), in either unit, not twice as much.
TEST_F(CamCentreTest, TheBackplotReadsDiametersAlsoWithoutTheDiameterWord) {
  Add(u"Program setup");
  AddRoughing();
  Add(u"Contour left to right");
  f->UserProgCombo->SetText(u"Turning");
  f->Add_User_ProgClick();
  for (const bool inch : {false, true}) {
    if (inch) {
      host.setup.Inch = true;
      w->DC->MMToInch();
    }
    const double unit = inch ? 25.4 : 1;
    for (const char16_t* word : {u"1", u"0"}) {
      SCOPED_TRACE(std::string(inch ? "inches" : "millimetres") + ", diameter word " + ToUtf8(word));
      f->FormShow();
      ASSERT_EQ(f->ListBox2->Count(), 2 + kRoughingPasses);
      f->ListBox2->SetItemIndex(0);
      f->ListBox2Click();
      f->ListBox3->SetItemIndex(f->ListBox3->Items()->IndexOf(u"Diameter mode word G07 (0 no, 1 yes)"));
      ASSERT_GE(f->ListBox3->ItemIndex(), 0);
      f->ListBox3Click();
      f->SelectionCombo->SetText(word);
      f->SelectionComboKeyUp(VK_RETURN);
      f->CompileButtonClick();
      ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
      EXPECT_EQ(Listing().find(" G07\r\n") != std::string::npos, word == String(u"1")) << Listing();
      f->TabSheet3Show();
      ASSERT_GT(f->BP.Paths[0].size(), 2u);
      double lowest = 1e9, highest = -1e9;
      for (const oLCObjectR& e : f->BP.Paths[0])
        for (const oMyPoint& p : {e.StartPoint, e.EndPoint}) {
          lowest = std::min(lowest, double(p.y) * unit);
          highest = std::max(highest, double(p.y) * unit);
        }
      EXPECT_NEAR(lowest, 12, 1e-3);
      EXPECT_NEAR(highest, 35.3553, 1e-3);  // the reference point
    }
  }
}

// Tool A of a two-tool run is drawn at the run's own tool distance, in
// either unit; the setup's distance (104 mm) stands only where the listing
// has no such run.
TEST_F(CamCentreTest, TheBackplotDrawsToolAAtTheRunsToolDistance) {
  AddRoughing();
  Add(u"Two tools, X leading");
  f->UserProgCombo->SetText(u"Turning");
  f->Add_User_ProgClick();
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    if (inch) {
      host.setup.Inch = true;
      w->DC->MMToInch();
    }
    f->FormShow();
    ASSERT_EQ(f->ListBox2->Count(), 1 + kRoughingPasses);
    f->ListBox2->SetItemIndex(kRoughingPasses);
    f->ListBox2Click();
    for (const auto& [caption, text] : {std::pair{u"Layer of tool A", u"1"},
                                        std::pair{u"Tool distance in Z", inch ? u"0.2" : u"5"}}) {
      f->ListBox3->SetItemIndex(f->ListBox3->Items()->IndexOf(caption));
      ASSERT_GE(f->ListBox3->ItemIndex(), 0) << ToUtf8(caption);
      f->ListBox3Click();
      f->SelectionCombo->SetText(text);
      f->SelectionComboKeyUp(VK_RETURN);
    }
    f->CompileButtonClick();
    ASSERT_TRUE(f->LastResult.Complete) << ToUtf8(f->LastResult.ErrorText);
    f->TabSheet3Show();
    const oLCObjects& paths = f->BP.Paths;
    ASSERT_GT(paths[0].size(), 5u);
    ASSERT_EQ(paths[1].size(), paths[0].size());
    const double d = inch ? 0.2 : 5;
    // The roughing passes before it are runs of their own, tool distance 0;
    // from the two-tool run on tool A stands its distance ahead.
    size_t ahead = 0;
    for (size_t k = 0; k < paths[0].size(); ++k) {
      const double apart = double(paths[1][k].EndPoint.x - paths[0][k].EndPoint.x);
      if (std::fabs(apart - d) < 1e-9) {
        ++ahead;
      } else {
        EXPECT_EQ(ahead, 0u) << k << ": " << apart << " apart after the run began";
      }
      if (ahead == 0) {
        EXPECT_NEAR(apart, 0, 1e-9) << k;
      }
    }
    EXPECT_GT(ahead, 5u);
  }
}
