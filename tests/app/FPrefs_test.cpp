// The preferences dialog: what OK writes into the settings record, the step
// lists, the post-processor and language lists, the folder pickers and the
// colour buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "ModalSupport.h"
#include "app/FPoints.h"
#include "app/FPrefs.h"
#include "app/PostProcessorList.h"
#include "classlib/Graphics.h"
#include "classlib/Lists.h"
#include "core/TextNum.h"
#include "drawing/DrawSetup.h"
#include "drawing/Outlines.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

// Drives the program's one preferences dialog against the live settings record: a test puts values
// into the record or the controls, calls the handlers directly, then reads the record back.
// FormShow loads the record into the controls, so a test that changes the record afterwards shows
// the dialog again. The dialog object outlives a test with whatever its controls hold, and the
// record is shared with the main window; hence the copy taken before the test and put back after
// it. Pickers and message boxes are answered by scripts, which have to be in place before the
// click that asks.
struct PrefsTest : ::testing::Test {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  oEnviroment saved = main->Enviroment;
  std::string dir = kestrane_test::MakeTempDir("kestrane-prefs");
  TFPrefs* dlg = nullptr;
  void SetUp() override {
    if (!FPrefs) FPrefs = CreateObject<TFPrefs>(main);
    dlg = FPrefs;
    dlg->FormShow();
  }
  void TearDown() override {
    // A script may hold references to locals of the test body, which are gone by now, so it is
    // taken out before anything else can ask for a dialog.
    platform::SetDialogScript(nullptr);
    // The record goes back first because LoadFromEnviroment works from it; the other way round the
    // program would go on with the test's settings.
    main->Enviroment = saved;
    main->LoadFromEnviroment();
    fs::remove_all(dir);
  }
  // An ofstream makes no folders and its failure would go unnoticed here, so the parents are
  // created first. The lists under test look at which files exist, so one letter of content will
  // do.
  void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
  }
  // Arms the answer for the pickers that follow, until another script replaces it. An empty path
  // returns false with the reply untouched, which stands for Cancel. The path is captured by value
  // because the script is called after this method has returned.
  void AnswerFolder(const std::string& path) {
    platform::SetDialogScript([path](const platform::DialogRequest& r, platform::DialogReply& reply) {
      EXPECT_EQ(r.kind, platform::dkFolder);
      if (path.empty()) return false;
      reply.files = {FromUtf8(path)};
      return true;
    });
  }
};

}  // namespace

// The range is stored in a Byte, so an unclamped 256 would wrap to 0 and 300 to 44; both must give
// 255 instead. Fractions are rounded, 12.6 to 13, and a negative number ends at 0. With the box
// unticked the range is 0 whatever the text says.
TEST_F(PrefsTest, TheSnapRangeIsClampedToWhatItsByteHolds) {
  struct Case {
    bool ticked;
    const char16_t* text;
    Byte expected;
  };
  // The rows run in order on one record that is not reset in between, so a row that stored nothing
  // would show the value of the row before it.
  const Case cases[] = {
      {true, u"12", 12},   {true, u"12.6", 13}, {true, u"255", 255}, {true, u"256", 255},
      {true, u"300", 255}, {true, u"1000000000000", 255}, {true, u"-4", 0},
      {false, u"50", 0},   {true, u"abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    dlg->CheckBox4->SetChecked(c.ticked);
    dlg->Edit2->SetText(c.text);
    dlg->SpeedButton1Click();
    EXPECT_EQ(main->Enviroment.snap, c.expected);
    EXPECT_EQ(main->SS->SnapRange, c.expected) << "handed on to the drawing options";
  }
}

// The record holds a step three times: the current one and one remembered for each unit. Changing
// the unit box brings up the remembered step of that unit without converting, 0.2 for millimetres
// and 0.0078125 for inches; OK then writes the current step and the one of the chosen unit.
TEST_F(PrefsTest, StepsGoIntoTheCurrentAndTheUnitsOwnStepAndTheListsFollowTheUnits) {
  main->Enviroment.HorizStepmm = 0.2;
  main->Enviroment.VertStepmm = 0.1;
  // 1/128 and 1/32, both exact in binary, so the boxes can be compared with their full decimal
  // text.
  main->Enviroment.HorizStepIn = 0.0078125;
  main->Enviroment.VertStepIn = 0.03125;
  dlg->ComboBox2->SetItemIndex(0);
  dlg->ComboBox2Change();
  EXPECT_EQ(dlg->ComboBox7->Text(), u"0.2");
  EXPECT_EQ(dlg->ComboBox7->Items()->Strings(0), u"1");
  EXPECT_EQ(dlg->Label8->Caption(), u"mm");
  dlg->ComboBox2->SetItemIndex(1);
  dlg->ComboBox2Change();
  EXPECT_EQ(dlg->ComboBox7->Text(), u"0.0078125") << "the inch steps remembered";
  EXPECT_EQ(dlg->ComboBox8->Text(), u"0.03125");
  EXPECT_EQ(dlg->ComboBox7->Items()->Strings(1), u"1/64");
  EXPECT_EQ(dlg->Label9->Caption(), u"in");

  struct Case {
    bool inch;
    const char16_t *h, *v;
    double expectH, expectV;
  };
  // The inch row is typed as fractions and stored as numbers: 1/64 is 0.015625 and 1/256 is
  // 0.00390625.
  const Case cases[] = {
      {true, u"1/64", u"1/256", 0.015625, 0.00390625},
      {false, u"0.5", u"1", 0.5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.h));
    // ComboBox2Change is left out on purpose of the row: OK has to take the unit from the box
    // itself, together with the texts set below.
    dlg->ComboBox2->SetItemIndex(c.inch ? 1 : 0);
    dlg->ComboBox7->SetText(c.h);
    dlg->ComboBox8->SetText(c.v);
    dlg->SpeedButton1Click();
    const oEnviroment& e = main->Enviroment;
    EXPECT_EQ(e.Units, c.inch);
    EXPECT_DOUBLE_EQ(static_cast<double>(e.HorizStep), c.expectH);
    EXPECT_DOUBLE_EQ(static_cast<double>(e.VertStep), c.expectV);
    EXPECT_DOUBLE_EQ(static_cast<double>(c.inch ? e.HorizStepIn : e.HorizStepmm), c.expectH);
    EXPECT_DOUBLE_EQ(static_cast<double>(c.inch ? e.VertStepIn : e.VertStepmm), c.expectV);
  }
}

// A number field that holds no number keeps the dialog open and stores
// nothing of it, nor of any other field: "1e5" is not a step of 15, "1/16"
// (no fraction of the list) not one of 116.
TEST_F(PrefsTest, AFieldThatHoldsNoNumberKeepsTheDialogOpenAndStoresNothing) {
  std::vector<std::u16string> messages;
  // The script keeps each text and answers at once, so the click returns and the messages can be
  // counted. It refers to a local of this test and is therefore removed at the end.
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  struct Case {
    bool inch;
    const char16_t *h, *v, *snap, *autosave;
    const char* field;
  } cases[] = {
      {false, u"1e5", u"1", u"5", u"10", "Horizontal step"},
      {true, u"1/16", u"1/64", u"5", u"10", "Horizontal step"},
      {false, u"0.5", u"1,234.5", u"5", u"10", "Vertical step"},
      {false, u"0.5", u"1", u"12-5", u"10", "Snap - Range"},
      {false, u"0.5", u"1", u"5", u"", "Autosave after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    main->Enviroment = saved;
    // A step of 0.25 appears in none of the rows, so a value that slipped into the record shows up
    // as a difference. The copy for comparison is taken after FormShow, just before the fields are
    // filled.
    main->Enviroment.HorizStepmm = main->Enviroment.HorizStep = 0.25;
    dlg->FormShow();
    const oEnviroment before = main->Enviroment;
    messages.clear();
    // The dialog is not run modally here and keeps its last result, so an mrOk from an earlier
    // click would look like an accepted row.
    dlg->SetModalResult(mrNone);
    dlg->ComboBox2->SetItemIndex(c.inch ? 1 : 0);
    dlg->ComboBox7->SetText(c.h);
    dlg->ComboBox8->SetText(c.v);
    dlg->CheckBox4->SetChecked(true);
    dlg->Edit2->SetText(c.snap);
    // Ticked because the autosave field is read just when its box is on; unticked, the row with
    // the empty text would pass without a message.
    dlg->CheckBox1->SetChecked(true);
    dlg->Edit1->SetText(c.autosave);
    dlg->SpeedButton1Click();
    ASSERT_EQ(messages.size(), 1u);
    // Position 0 means the message opens with the field's label, so the user learns which field is
    // meant. Each row has one bad field, hence exactly one message.
    EXPECT_EQ(messages[0].find(FromUtf8(c.field)), 0u) << ToUtf8(messages[0]);
    EXPECT_NE(messages[0].find(u"is not a number"), std::u16string::npos) << ToUtf8(messages[0]);
    EXPECT_EQ(dlg->ModalResult(), mrNone) << "the dialog stays open";
    // In the "12-5" row both steps are good, yet HorizStep must still be 0.25 and not 0.5: the
    // fields have to be checked before the first of them is written.
    EXPECT_EQ(main->Enviroment.HorizStep, before.HorizStep);
    EXPECT_EQ(main->Enviroment.HorizStepmm, before.HorizStepmm);
    EXPECT_EQ(main->Enviroment.VertStep, before.VertStep);
    EXPECT_EQ(main->Enviroment.Units, before.Units);
    EXPECT_EQ(main->Enviroment.snap, before.snap);
    EXPECT_EQ(main->Enviroment.AutoSaveYesNo, before.AutoSaveYesNo);
  }
  // With the autosave off its field is not asked for, and keeps its setting.
  messages.clear();
  main->Enviroment.AutoSaveTime = 7;
  dlg->ComboBox2->SetItemIndex(0);
  // A comma alone counts as the decimal sign and gives 0.5, while "1,234.5" above, with both
  // signs, is refused.
  dlg->ComboBox7->SetText(u"0,5");
  dlg->ComboBox8->SetText(u"1");
  dlg->Edit2->SetText(u"5");
  dlg->CheckBox1->SetChecked(false);
  dlg->Edit1->SetText(u"soon");
  dlg->SpeedButton1Click();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(main->Enviroment.HorizStep, 0.5L);
  EXPECT_EQ(main->Enviroment.AutoSaveTime, 7);
  platform::SetMessageBoxScript(nullptr);
}

// A grid step below 0 would snap to the wrong side of the mouse (-5: 12
// snaps to 5), a huge one every point onto the axis: refused like a text
// that is no number. 0 (free movement) and the list's steps are taken.
TEST_F(PrefsTest, GridStepsOutsideTheirRangeAreRefused) {
  std::vector<std::u16string> messages;
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  // The millimetre rows stand on both sides of the upper limit: 1000 is taken and 1000.5 is not.
  // At the lower end 0 is taken and -0.1 is not.
  const struct {
    bool inch;
    const char16_t *h, *v;
    const char* field;  // nullptr: taken
  } cases[] = {
      {false, u"-5", u"1", "Horizontal step"},
      {false, u"0.5", u"-0.1", "Vertical step"},
      {false, u"1000.5", u"1", "Horizontal step"},
      {true, u"1/64", u"99999999999", "Vertical step"},
      {false, u"0", u"1000", nullptr},
      {true, u"0", u"1/256", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.h) + " " + ToUtf8(c.v));
    main->Enviroment = saved;
    main->Enviroment.HorizStepmm = main->Enviroment.HorizStep = 0.25;
    dlg->FormShow();
    const oEnviroment before = main->Enviroment;
    messages.clear();
    dlg->SetModalResult(mrNone);
    dlg->ComboBox2->SetItemIndex(c.inch ? 1 : 0);
    dlg->ComboBox7->SetText(c.h);
    dlg->ComboBox8->SetText(c.v);
    dlg->SpeedButton1Click();
    // Both accepted rows have a horizontal step of 0, so finding 0 where 0.25 was set proves that
    // OK stored it.
    if (!c.field) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(dlg->ModalResult(), mrOk);
      EXPECT_EQ(main->Enviroment.HorizStep, 0);
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].find(FromUtf8(c.field)), 0u) << ToUtf8(messages[0]);
    EXPECT_NE(messages[0].find(u"is no grid step"), std::u16string::npos) << ToUtf8(messages[0]);
    EXPECT_EQ(dlg->ModalResult(), mrNone) << "the dialog stays open";
    EXPECT_EQ(main->Enviroment.HorizStep, before.HorizStep);
    EXPECT_EQ(main->Enviroment.VertStep, before.VertStep);
    EXPECT_EQ(main->Enviroment.HorizStepmm, before.HorizStepmm);
    EXPECT_EQ(main->Enviroment.VertStepIn, before.VertStepIn);
  }
  platform::SetMessageBoxScript(nullptr);
}

// A folder counts when it holds an .itm and a .pos file that both bear its own name. NoDefinition
// and NoCatalogue lack one of them, Other holds a pair named after another folder, .hidden starts
// with a dot and Plain.itm is no folder. That leaves Alpha and Lathe, listed by name although
// Lathe was made first.
TEST_F(PrefsTest, OnlyFoldersWithBothFilesArePostProcessorsAndTheCurrentOneIsSelected) {
  const std::string debug = dir + "/Debug";
  Touch(debug + "/Lathe/Lathe.itm");
  Touch(debug + "/Lathe/Lathe.pos");
  Touch(debug + "/Alpha/Alpha.itm");
  Touch(debug + "/Alpha/Alpha.pos");
  Touch(debug + "/NoDefinition/NoDefinition.itm");
  Touch(debug + "/NoCatalogue/NoCatalogue.pos");
  Touch(debug + "/.hidden/.hidden.itm");
  Touch(debug + "/.hidden/.hidden.pos");
  Touch(debug + "/Other/Lathe.itm");
  Touch(debug + "/Other/Lathe.pos");
  Touch(debug + "/Plain.itm");
  Touch(dir + "/System/Localization/English/messages.msg");
  Touch(dir + "/System/Localization/Czech/messages.msg");
  Touch(dir + "/System/Localization/.git/x");
  struct Case {
    const char16_t* current;
    Integer selected;
  };
  // The current name is matched with its letter case, so "lathe" selects nothing. An unknown name
  // gives -1 as well and does not fall back to the first entry at this stage.
  for (const Case& c : {Case{u"Lathe", 1}, Case{u"lathe", -1}, Case{u"Gone", -1}}) {
    SCOPED_TRACE(ToUtf8(c.current));
    main->Enviroment.DebugFolder = FromUtf8(debug + "/");
    main->Enviroment.PostProcessorsName = c.current;
    main->Enviroment.SystemFolder = FromUtf8(dir + "/System/");
    main->Enviroment.Language = u"Czech";
    dlg->UpdateCombos();
    ASSERT_EQ(dlg->PostCombo->Items()->Count(), 2);
    EXPECT_EQ(dlg->PostCombo->Items()->Strings(0), u"Alpha");
    EXPECT_EQ(dlg->PostCombo->Items()->Strings(1), u"Lathe");
    EXPECT_EQ(dlg->PostCombo->ItemIndex(), c.selected);
    ASSERT_EQ(dlg->LangCombo->Items()->Count(), 2);
    EXPECT_EQ(dlg->LangCombo->Items()->Strings(0), u"Czech");
    EXPECT_EQ(dlg->LangCombo->ItemIndex(), 0);
  }
  // OK with nothing selected takes the first entry and derives both paths
  // from the folder the dialog shows.
  dlg->PostProcessors->SetText(FromUtf8(debug + "/"));
  // Relies on the last row above: "Gone" left the box at -1, and that is the empty selection OK
  // has to resolve to Alpha.
  dlg->SpeedButton1Click();
  EXPECT_EQ(main->Enviroment.PostProcessorsName, u"Alpha");
  EXPECT_EQ(main->Enviroment.ITMFilePath, FromUtf8(debug + "/Alpha/Alpha.itm"));
  EXPECT_EQ(main->Enviroment.POSFilePath, FromUtf8(debug + "/Alpha/Alpha.pos"));
  // A missing folder lists nothing.
  TStringList none;
  ListPostProcessors(FromUtf8(dir + "/nothing/"), &none);
  EXPECT_EQ(none.Count(), 0);
}

// The root button does more than fill its field: it adds the delimiter, derives the other folders
// from the root and stores the whole dialog without a click on OK. The 7 typed beforehand shows
// this, for it reaches the record along with the folders.
TEST_F(PrefsTest, TheRootFolderDerivesTheOthersAndAppliesTheWholeDialogAtOnce) {
  dlg->CheckBox4->SetChecked(true);
  dlg->Edit2->SetText(u"7");  // pending, not confirmed
  AnswerFolder(dir + "/root");
  dlg->SpeedButton2Click();
  const String root = FromUtf8(dir + "/root/");
  EXPECT_EQ(dlg->RootFolder->Text(), root);
  EXPECT_EQ(dlg->PostProcessors->Text(), root + u"Debug/");
  EXPECT_EQ(dlg->RecycledFolder->Text(), root + u"Recycled/");
  EXPECT_EQ(main->Enviroment.ProgPath, root);
  EXPECT_EQ(main->Enviroment.DrawingsFolder, root + u"Drawing/");
  EXPECT_EQ(main->Enviroment.SystemFolder, root + u"System/");
  EXPECT_EQ(main->Enviroment.snap, 7) << "the pending snap range went in with it";

  // A cancelled picker changes nothing.
  AnswerFolder("");
  dlg->SpeedButton2Click();
  EXPECT_EQ(dlg->RootFolder->Text(), root);
}

TEST_F(PrefsTest, TheFolderButtonsFillTheirOwnFieldWithoutADelimiter) {
  struct Case {
    TSpeedButton* button;
    TEdit* field;
  };
  const Case cases[] = {{dlg->SpeedButton3, dlg->PostProcessors},
                        {dlg->SpeedButton4, dlg->DrawingsFolder},
                        {dlg->SpeedButton5, dlg->SystemFolder},
                        {dlg->SpeedButton6, dlg->RecycledFolder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.button->Name()));
    // The root is noted before each pick because these four buttons must leave it alone; deriving
    // folders belongs to the root button.
    const String before = dlg->RootFolder->Text();
    AnswerFolder(dir + "/picked");
    // Clicked through the button itself, so that a button tied to another field's handler fails
    // its row.
    c.button->Click();
    EXPECT_EQ(c.field->Text(), FromUtf8(dir + "/picked"));
    EXPECT_EQ(dlg->RootFolder->Text(), before);
  }
  dlg->SpeedButton1Click();
  // The record keeps its folders with the delimiter, so file names are not
  // glued onto the folder's last part.
  EXPECT_EQ(main->Enviroment.SystemFolder, FromUtf8(dir + "/picked/"));
}

// White is shown as 0x00FFFFFE on the button but handed to the colour dialog as 0x00FFFFFF, so the
// substitute must not get out. The two kinds of colour differ in when they are stored: editor
// colours wait in the dialog until OK, layer colours are written as soon as they are picked.
TEST_F(PrefsTest, ColourButtonsShowWhiteOffWhiteAndLayerColoursGoStraightIntoTheSettings) {
  dlg->ColorsCombo->SetItemIndex(3);  // drawing background, white by default
  main->Enviroment.ColorBackground = clWhite;
  // Needed after the change to the record, since the dialog works on its own copy of the editor
  // colours until OK.
  dlg->FormShow();
  dlg->ColorsCombo->SetItemIndex(3);
  dlg->ColorsComboChange();
  EXPECT_EQ(dlg->ButtonColor(dlg->SpeedButton7), TColor(0x00FFFFFE));
  // Starts at 0, so the check for pure white also fails if the script was not asked at all.
  std::uint32_t asked = 0;
  platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply& reply) {
    asked = r.color;
    reply.color = 0x000000FF;
    return true;
  });
  dlg->SpeedButton7Click();
  EXPECT_EQ(asked, 0x00FFFFFFu) << "the dialog starts at pure white";
  EXPECT_EQ(main->Enviroment.ColorBackground, clWhite) << "editor colours wait for OK";
  dlg->SpeedButton1Click();
  EXPECT_EQ(main->Enviroment.ColorBackground, TColor(0x000000FF));

  dlg->FormShow();
  // The index of this box is the index into ColorLayer, so entry 4 must change ColorLayer[4].
  dlg->ComboBox1->SetItemIndex(4);
  dlg->ComboBox1Change();
  platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& reply) {
    reply.color = 0x00123456;
    return true;
  });
  dlg->SpeedButton8Click();
  EXPECT_EQ(main->Enviroment.ColorLayer[4], TColor(0x00123456)) << "without OK";
}

TEST_F(PrefsTest, EscAppliesLikeOkAndTheSpindleListStartsWithNone) {
  // Armed before ShowModal, which does not return until the dialog is closed; the steps run while
  // it is open, and the Esc at their end closes it.
  AnswerNextModal([&] {
    EXPECT_EQ(dlg->Caption(), u"Preferences");
    EXPECT_EQ(dlg->TabSheet2->Caption(), u"Editor Preferences");
    ASSERT_GE(dlg->ComboBox9->Items()->Count(), 1);
    EXPECT_EQ(dlg->ComboBox9->Items()->Strings(0), u"(none)");
    dlg->ComboBox9->SetItemIndex(0);
    dlg->CheckBox1->SetChecked(true);
    dlg->CheckBox1Click();
    EXPECT_TRUE(dlg->Edit1->Enabled());
    dlg->Edit1->SetText(u"14.6");
    Char esc = 27;
    // The key is passed by reference, and setting it to 0 tells the caller that it has been dealt
    // with. Esc stores the fields and closes with mrOk, so 14.6 minutes arrive as 15.
    dlg->FormKeyPress(esc);
    EXPECT_EQ(esc, 0) << "the key is consumed";
  });
  EXPECT_EQ(dlg->ShowModal(), mrOk);
  EXPECT_EQ(main->Enviroment.AutoSaveTime, 15);
  EXPECT_TRUE(main->Enviroment.AutoSaveYesNo);
  // Entry 0, "(none)", is stored as -1 and not as its index.
  EXPECT_EQ(main->Enviroment.ActSpindle, -1);

  // An outline remembered beyond the file's list shows no selection and
  // stays as it was.
  main->Enviroment.ActTail = 300;
  dlg->FormShow();
  // An index of -1 is no entry at all, unlike 0, which is "(none)". OK has to tell them apart:
  // with no entry the stored 300 stays, whereas "(none)" would overwrite it with -1.
  EXPECT_EQ(dlg->ComboBox10->ItemIndex(), -1);
  dlg->SpeedButton1Click();
  EXPECT_EQ(main->Enviroment.ActTail, 300);
  // Nor does the first paint, which selects the first entry of the lists
  // without one, choose no outline in its place.
  auto* fresh = CreateObject<TFPrefs>(nullptr);
  // A new dialog is used because the shared one may have been painted already, and the first paint
  // is what matters here. It has no owner, so the test frees it.
  fresh->FormShow();
  fresh->FormPaint();
  EXPECT_EQ(fresh->ComboBox10->ItemIndex(), -1);
  fresh->SpeedButton1Click();
  EXPECT_EQ(main->Enviroment.ActTail, 300);
  FreeObject(fresh);

  // A choice the settings file holds damaged shows none chosen either, and
  // stays a fault through OK until the user chooses.
  main->Enviroment.ActTail = -1;
  // The number alone would read as "(none)"; the fault text beside it is what makes the box show
  // no entry.
  main->Enviroment.ActTailFault = u"ActTail=-3 is no outline number";
  dlg->FormShow();
  EXPECT_EQ(dlg->ComboBox10->ItemIndex(), -1);
  dlg->SpeedButton1Click();
  EXPECT_EQ(main->Enviroment.ActTailFault, u"ActTail=-3 is no outline number");
  dlg->FormShow();
  // Choosing "(none)" stores the same -1 as before, so the emptied fault text is the one sign that
  // the user has now decided.
  dlg->ComboBox10->SetItemIndex(0);
  dlg->SpeedButton1Click();
  EXPECT_EQ(main->Enviroment.ActTail, -1);
  EXPECT_TRUE(main->Enviroment.ActTailFault.empty());
}

// A unit change shows the open drawing's points in the new unit at once, so
// the points window's OK writes back what the drawing holds, not millimetre
// figures read as inches.
TEST_F(PrefsTest, AUnitChangeRefreshesThePointsWindow) {
  // Sets millimetres before the drawing is made, whatever unit the settings held, so that 25.4 and
  // 12.7 below mean 1 and 0.5 inch.
  main->Enviroment.Units = false;
  main->LoadFromEnviroment();
  const String path = FromUtf8(dir + "/p.dw1");
  TDrawCurve sample(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0);
  sample.ReferencniBod = oMyPoint{25.4, 12.7};
  sample.SaveToFile(path);
  TFCADMain* w = main->OpenPath(path, false);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(FPoints, nullptr);
  FPoints->ShowPoints();
  for (bool inch : {true, false}) {
    SCOPED_TRACE(inch ? "to inches" : "back to millimetres");
    dlg->FormShow();
    dlg->ComboBox2->SetItemIndex(inch ? 1 : 0);
    dlg->ComboBox2Change();
    dlg->SpeedButton1Click();
    const oMyPoint held = w->DC->ReferencniBod;
    // The drawing itself is converted, 25.4 to 1 and back to 25.4 in the second pass, so an error
    // in either direction shows.
    EXPECT_NEAR(static_cast<double>(held.x), inch ? 1.0 : 25.4, 1e-9);
    EXPECT_NEAR(static_cast<double>(TextToFloat(FPoints->RefPointx->Text())), inch ? 1.0 : 25.4, 1e-3);
    // Writes the window's texts back into the drawing. With a stale text of 25.4 the point would
    // move from 1 inch to 25.4 inches; the wider tolerance allows for digits lost in the text.
    FPoints->SetRefClick();
    EXPECT_NEAR(static_cast<double>(w->DC->ReferencniBod.x), static_cast<double>(held.x), 1e-3);
    EXPECT_NEAR(static_cast<double>(w->DC->ReferencniBod.y), static_cast<double>(held.y), 1e-3);
  }
  w->modified = false;
  FreeObject(w);
  main->DrawingClosed(nullptr, 0);
}

// The spindle's and the tailstock's boxes show their widest entries whole,
// the text with the drop-down button beside it, side by side on the page,
// each after its label.
TEST_F(PrefsTest, TheOutlineBoxesShowTheirWidestEntriesWhole) {
  // The shipped outlines.
  const oSpindle spindles = main->SS->Spindle, tailstocks = main->SS->Tailstock;
  // Replaces the lists in the shared drawing options for the length of one FormShow, which fills
  // the boxes from them.
  LoadOutlineFile(main->SS->Spindle, FromUtf8(KESTRANE_SOURCE_DIR "/program/System/data/spindle.dat"));
  LoadOutlineFile(main->SS->Tailstock, FromUtf8(KESTRANE_SOURCE_DIR "/program/System/data/tailstock.dat"));
  dlg->FormShow();
  // Put back before the first ASSERT, which could leave the test early. The boxes keep the entries
  // they were filled with, so the checks below still see the shipped names.
  main->SS->Spindle = spindles;
  main->SS->Tailstock = tailstocks;
  ASSERT_GE(dlg->ComboBox9->Items()->IndexOf(u"Three-jaw chuck 160"), 0) << "not the shipped outlines";
  // Serves as a canvas for measuring text in a given font; nothing is drawn on it.
  TBitmap measure;
  measure.SetSize(1, 1);
  auto width = [&](TFont* font, const String& text) {
    measure.Canvas()->Font()->Assign(font);
    return measure.Canvas()->TextWidth(text);
  };
  // Pixels a box needs beyond its text: an entry 120 wide asks for a box of at least 150.
  constexpr Integer kButtonAndFrame = 30;
  auto* spindleLabel = dynamic_cast<TLabel*>(dlg->FindComponent(u"Label13"));
  auto* tailLabel = dynamic_cast<TLabel*>(dlg->FindComponent(u"Label14"));
  ASSERT_TRUE(spindleLabel && tailLabel);
  const std::pair<TLabel*, TComboBox*> row[] = {{spindleLabel, dlg->ComboBox9}, {tailLabel, dlg->ComboBox10}};
  // Carries the right edge of the box before. The first label is checked against the page's edge
  // at 0, the second against the end of the spindle's box, so the pairs cannot overlap.
  Integer right = 0;
  for (auto [label, box] : row) {
    SCOPED_TRACE(ToUtf8(label->Caption()));
    EXPECT_GE(label->Left(), right) << "covers what stands left of it";
    EXPECT_GE(label->Width(), width(label->Font(), label->Caption()));
    EXPECT_GE(box->Left(), label->Left() + width(label->Font(), label->Caption()));
    for (Integer i = 0; i < box->Items()->Count(); ++i)
      EXPECT_GE(box->Width(), width(box->Font(), box->Items()->Strings(i)) + kButtonAndFrame)
          << ToUtf8(box->Items()->Strings(i));
    right = box->Left() + box->Width();
    EXPECT_LE(right, dlg->TabSheet2->ClientWidth());
  }
}
