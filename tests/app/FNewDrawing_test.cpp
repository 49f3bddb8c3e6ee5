// The new-drawing dialog: inch conversion, refused sizes, the keyboard, and
// the main window's New command.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/FNewDrawing.h"
#include "app/FProportions.h"
#include "core/Language.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Window.h"

using namespace app_test;

namespace {

// Each test gets its own dialog and its own TDrawSetup. The dialog holds only a pointer to setup,
// so a test can switch units with setup.Inch after SetUp has run. TearDown frees the dialog while
// setup still exists, because fixture members are destroyed after it.
struct NewDrawingTest : ::testing::Test {
  TFMain* main = Frame();
  TDrawSetup setup;
  TFNewDrawing* dlg = nullptr;
  void SetUp() override {
    dlg = CreateObject<TFNewDrawing>(nullptr);
    dlg->Setup = &setup;
  }
  void TearDown() override { FreeObject(dlg); }
  void Type(const String& h, const String& w, const String& gap) {
    dlg->ProfHeight->SetText(h);
    dlg->ProfWidth->SetText(w);
    dlg->CenterSpace->SetText(gap);
  }
  // OK pressed; true when the dialog would close with the OK result.
  bool PressOk() {
    // An accepted press leaves mrOk behind. Without this reset, a refused press after it would
    // still read as accepted.
    dlg->SetModalResult(mrNone);
    dlg->SpeedButton1Click();
    return dlg->ModalResult() == mrOk;
  }
};

// The input is multiplied by 25.4 when New is set and the units are inches: 2 x 20 gives 50.8 x
// 508, and 7.874 gives 199.9996. The refused rows expect converted values too, so conversion has
// to happen before the size checks turn the input down. With New false, the same 2 x 20 stays 2
// and 20.
TEST_F(NewDrawingTest, InchInputIsConvertedIntoTheValuesOnlyAndNeverTwice) {
  struct Case {
    const char* what;
    bool face, isNew;
    const char16_t *h, *w, *gap;
    bool accepted;
    double ph, pw, cs;
  } cases[] = {
      {"longitudinal 2 x 20", false, true, u"2", u"20", u"0", true, 50.8, 508, 0},
      {"face within the height", true, true, u"7.874", u"1.9685", u"0.3937", true, 199.9996, 49.9999, 9.99998},
      {"face gap above the height is refused", true, true, u"1", u"2", u"3", false, 25.4, 50.8, 76.2},
      {"zero width is refused", false, true, u"2", u"0", u"0", false, 50.8, 0, 0},
      {"drawing properties take the fields as they stand", false, false, u"2", u"20", u"0", true, 2, 20, 0},
  };
  setup.Inch = true;
  for (const Case& c : cases) {
    dlg->New = c.isNew;
    (c.face ? dlg->RadioButton2 : dlg->RadioButton1)->SetChecked(true);
    Type(c.h, c.w, c.gap);
    // A refused OK pressed again must give the same values, not 25.4 times them.
    for (int press = 0; press < 3; ++press) {
      // Converting an already converted value would show on the second press: 2 would become 50.8
      // and then 1290.32. The loop also runs for accepted rows, as PressOk only calls the handler
      // and the dialog is not on screen.
      EXPECT_EQ(PressOk(), c.accepted) << c.what << " press " << press;
      EXPECT_NEAR(dlg->PHeight, c.ph, 1e-9) << c.what << " press " << press;
      EXPECT_NEAR(dlg->PWidth, c.pw, 1e-9) << c.what << " press " << press;
      EXPECT_NEAR(dlg->CSpace, c.cs, 1e-9) << c.what << " press " << press;
      // The fields are the source for every press, so they must keep the typed inches. Writing
      // millimetres back into them would make the next press convert again.
      EXPECT_EQ(dlg->ProfHeight->Text(), String(c.h)) << c.what << ": the field keeps the user's input";
      EXPECT_EQ(dlg->ProfWidth->Text(), String(c.w)) << c.what;
      EXPECT_EQ(dlg->CenterSpace->Text(), String(c.gap)) << c.what;
    }
  }
}

// A refused OK keeps the dialog open and says why: a stock without a size
// would draw the part backwards and give a program that feeds the wrong
// way, a text that is no number would be read as some other size.
TEST_F(NewDrawingTest, RefusedSizesKeepTheDialogOpenAndSayWhy) {
  struct Case {
    const char* what;
    bool face;
    const char16_t *h, *w, *gap;
    const char16_t* message;  // empty: accepted
  } cases[] = {
      {"face gap equal to the height", true, u"200", u"50", u"200", u"The face gap must be smaller than the height."},
      {"face gap above the height", true, u"200", u"50", u"250", u"The face gap must be smaller than the height."},
      {"face gap below the height", true, u"200", u"50", u"199.5", u""},
      {"face gap 0", true, u"200", u"50", u"0", u""},
      {"negative face gap", true, u"200", u"50", u"-1", u"The face gap must not be below 0."},
      {"longitudinal ignores the gap", false, u"50", u"500", u"900", u""},
      {"longitudinal ignores a gap that is no number", false, u"50", u"500", u"x", u""},
      {"zero height", false, u"0", u"500", u"0", u"The height and the length of the stock must be above 0."},
      {"zero width", true, u"200", u"0", u"10", u"The height and the length of the stock must be above 0."},
      {"negative length", false, u"50", u"-500", u"0", u"The height and the length of the stock must be above 0."},
      {"negative height", false, u"-50", u"500", u"0", u"The height and the length of the stock must be above 0."},
      {"negative face length", true, u"200", u"-50", u"10", u"The height and the length of the stock must be above 0."},
      {"a length written as 0.0", false, u"50", u"0.00000000001", u"0",
       u"The height and the length of the stock must be above 0."},
      {"decimal comma", false, u"50,5", u" 500 ", u"0", u""},
      {"unreadable text", false, u"abc", u"500", u"0", u"Height: \"abc\" is not a number."},
      {"a letter O for a zero", false, u"50", u"50O", u"0", u"Length: \"50O\" is not a number."},
      {"a thousands separator", false, u"1,234.5", u"500", u"0", u"Height: \"1,234.5\" is not a number."},
      {"an exponent", false, u"50", u"1e5", u"0", u"Length: \"1e5\" is not a number."},
      {"an empty field", false, u"", u"500", u"0", u"Height: \"\" is not a number."},
      {"a gap that is no number", true, u"200", u"50", u"1-0", u"Gap: \"1-0\" is not a number."},
      {"larger than a drawing holds", false, u"50", u"99999999999999", u"0",
       u"The stock is larger than a drawing can hold. (5000000000000)"},
  };
  std::vector<std::u16string> shown;
  // The script stands in for the user: it records the text and answers OK at once, so a refusal
  // does not wait for a click. It writes to shown by reference and therefore must not run after
  // that vector is gone.
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    shown.push_back(text);
    return IDOK;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each row so that the count below covers this press alone and not the messages of
    // earlier rows.
    shown.clear();
    dlg->New = true;
    (c.face ? dlg->RadioButton2 : dlg->RadioButton1)->SetChecked(true);
    Type(c.h, c.w, c.gap);
    const bool refused = *c.message != 0;
    EXPECT_EQ(PressOk(), !refused);
    if (refused) {
      // Exactly one message is allowed per refusal, even where several fields could be faulted.
      // This has to be an ASSERT, because the next line reads shown[0], which does not exist in an
      // empty vector.
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.message);
    } else {
      EXPECT_TRUE(shown.empty());
      EXPECT_GT(dlg->PHeight, 0);
      EXPECT_GT(dlg->PWidth, 0);
    }
  }
  platform::SetMessageBoxScript(nullptr);
}

// The face defaults in inches are the metric ones divided by 25.4 and rounded to four places: 200
// gives 7.8740, 50 gives 1.9685 and 10 gives 0.3937. The longitudinal ones are round numbers per
// unit instead, 50 x 500 or 2 x 20, so they are not conversions of each other. A null gap means
// the handler must not touch that field.
TEST_F(NewDrawingTest, TurningTypeWritesItsDefaultsForTheUnits) {
  struct Case {
    bool face, inch;
    const char16_t *h, *w, *gap;
  } cases[] = {
      {false, false, u"50", u"500", nullptr},
      {false, true, u"2", u"20", nullptr},
      {true, false, u"200", u"50", u"10"},
      {true, true, u"7.8740", u"1.9685", u"0.3937"},
  };
  for (const Case& c : cases) {
    setup.Inch = c.inch;
    // A marker that is no default, so an untouched gap field can be told from one rewritten with a
    // number.
    dlg->CenterSpace->SetText(u"keep");
    if (c.face) {
      dlg->RadioButton2->SetChecked(true);
      dlg->RadioButton2Click();
    } else {
      dlg->RadioButton1->SetChecked(true);
      dlg->RadioButton1Click();
    }
    EXPECT_EQ(dlg->ProfHeight->Text(), String(c.h));
    EXPECT_EQ(dlg->ProfWidth->Text(), String(c.w));
    EXPECT_EQ(dlg->CenterSpace->Text(), c.gap ? String(c.gap) : String(u"keep"));
  }
  // Hidden buttons (drawing properties) leave the fields alone.
  dlg->RadioButton1->SetVisible(false);
  // A value that matches none of the defaults, so any rewrite by the handler would be noticed.
  dlg->ProfHeight->SetText(u"12.345");
  dlg->RadioButton1Click();
  EXPECT_EQ(dlg->ProfHeight->Text(), u"12.345");
}

// Runs Script once the modal dialog is up; returns the modal result.
TModalResult RunModal(TFNewDrawing* dlg, std::function<void()> Script) {
  // ShowModal blocks until the dialog closes, so the script has to be queued beforehand; the timer
  // fires from the modal message loop. It is killed before Script runs, which makes it a one-shot
  // even if Script takes longer than the 20 ms interval.
  UINT_PTR t = SetTimer(nullptr, 0, 20, [&](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Script();
  });
  TModalResult r = dlg->ShowModal();
  // Needed when the dialog closed before the timer fired: a timer left running would later call a
  // lambda whose reference to Script is dead.
  KillTimer(nullptr, t);
  return r;
}

// SendMessage returns only after the key has been handled, so a caller can check the focus or the
// modal result on the next line.
void Key(TWinControl* c, WPARAM key) { SendMessage(c->Handle(), WM_KEYDOWN, key, 0); }

TEST_F(NewDrawingTest, ShowsTheLanguageFileAndAnswersOkCancelAndKeys) {
  dlg->LanguagePath = LanguageFolder(main->Enviroment);
  dlg->New = true;
  dlg->RadioButton1->SetChecked(true);
  bool shownTexts = false;
  TModalResult r = RunModal(dlg, [&] {
    // Read while the dialog is up and before Esc closes it; the result is kept in a local and
    // checked after RunModal returns.
    shownTexts = dlg->Caption() == u"New drawing" && dlg->RadioButton2->Caption() == u"Face turning" &&
                 dlg->AdvGlowButton2->Caption() == u"Cancel" && dlg->Label2->Caption() == u"mm";
    Key(dlg->ProfHeight, VK_ESCAPE);
  });
  EXPECT_EQ(r, mrCancel) << "Esc cancels";
  EXPECT_TRUE(shownTexts);

  r = RunModal(dlg, [&] { dlg->AdvGlowButton2->Click(); });
  EXPECT_EQ(r, mrCancel) << "the Cancel button";

  // Enter in the height goes to the width; Enter there is OK.
  bool movedToWidth = false;
  r = RunModal(dlg, [&] {
    // Only the height is typed. The width stays at the longitudinal default that the show wrote,
    // which is where the 500 checked below comes from.
    dlg->ProfHeight->SetText(u"40");
    Key(dlg->ProfHeight, VK_RETURN);
    movedToWidth = dlg->ActiveControl() == dlg->ProfWidth;
    Key(dlg->ProfWidth, VK_RETURN);
  });
  EXPECT_TRUE(movedToWidth);
  EXPECT_EQ(r, mrOk);
  EXPECT_DOUBLE_EQ(dlg->PHeight, 40) << "the show wrote the defaults, then the user's height was taken";
  EXPECT_DOUBLE_EQ(dlg->PWidth, 500);

  // A refused OK keeps the dialog up; Cancel then ends it.
  int refusedStillUp = 0;
  r = RunModal(dlg, [&] {
    dlg->ProfWidth->SetText(u"0");
    dlg->AdvGlowButton1->Click();
    // Sampled between the two clicks, since Cancel sets a modal result of its own and would hide
    // what OK did.
    refusedStillUp = dlg->ModalResult() == mrNone && dlg->Visible();
    dlg->AdvGlowButton2->Click();
  });
  EXPECT_EQ(r, mrCancel);
  EXPECT_TRUE(refusedStillUp);
}

TEST_F(NewDrawingTest, TextsComeFromTheLanguageFile) {
  // A language file with texts unlike the built-in ones shows that the show reads it.
  const std::string dir = kestrane_test::MakeTempDir("kestrane-newdrawing");
  {
    // Binary mode keeps the \r\n line ends exactly as written. The enclosing block closes the
    // stream, so the text is on disk before the dialog reads it.
    std::ofstream f(dir + "/FNewDrawing.frm", std::ios::binary);
    // Sections are named after the control class and keys after the control, with the form's own
    // caption under [Form].
    f << "[Form]\r\nVerStr=KS0.9.0.1\r\nCaption=Nova kresba\r\n[TAdvGlowButton]\r\nAdvGlowButton2=Zpet\r\n[TLabel]\r\nLabel1=Vyska:\r\n[TRadioButton]\r\nRadioButton2=Celni\r\n";
  }
  dlg->LanguagePath = FromUtf8(dir + "/");
  TModalResult r = RunModal(dlg, [&] {
    EXPECT_EQ(dlg->Caption(), u"Nova kresba");
    EXPECT_EQ(dlg->AdvGlowButton2->Caption(), u"Zpet");
    EXPECT_EQ(dlg->Label1->Caption(), u"Vyska:");
    EXPECT_EQ(dlg->RadioButton2->Caption(), u"Celni");
    EXPECT_EQ(dlg->Label2->Caption(), u"mm") << "the unit labels follow the units, not the file";
    dlg->AdvGlowButton2->Click();
  });
  EXPECT_EQ(r, mrCancel);
  // A caption handed in by the caller (drawing properties) wins over the file's.
  dlg->Nadpis = u"Drawing properties";
  RunModal(dlg, [&] {
    EXPECT_EQ(dlg->Caption(), u"Drawing properties");
    dlg->AdvGlowButton2->Click();
  });
  std::filesystem::remove_all(dir);
}

// Runs the command through the main window and the global FNewDrawing instead of a fixture dialog.
// Drawings are counted relative to the start, so ones already open do not matter.
TEST(NewCommand, OkMakesANewModifiedDrawingAndCancelNothing) {
  TFMain* main = Frame();
  const Integer before = main->DrawingCount();
  // Must be called before ToolButton2Click, which does not return until the dialog closes. The
  // timer callback runs after answer has returned, so ok is captured by value.
  auto answer = [&](bool ok) {
    SetTimer(nullptr, 0, 20, [ok](HWND, UINT, UINT_PTR id, DWORD) {
      KillTimer(nullptr, id);
      if (ok) {
        FNewDrawing->ProfHeight->SetText(u"60");
        FNewDrawing->ProfWidth->SetText(u"300");
        FNewDrawing->AdvGlowButton1->Click();
      } else {
        FNewDrawing->AdvGlowButton2->Click();
      }
    });
  };
  // Cancel leaves the coordinate window hidden; a new drawing brings it up
  // at its selection panel, as Open does.
  FProportions->Hide();
  answer(false);
  main->ToolButton2Click();
  EXPECT_EQ(main->DrawingCount(), before);
  EXPECT_FALSE(FProportions->Visible());
  answer(true);
  main->ToolButton2Click();
  // The checks after this one look at the new drawing, so the test stops here if none was added.
  ASSERT_EQ(main->DrawingCount(), before + 1);
  EXPECT_TRUE(FProportions->Visible());
  EXPECT_EQ(FProportions->PanelKind, 0);
  TFCADMain* w = main->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->modified);
  EXPECT_FALSE(w->ulozeno);
  const String cap = w->Caption();
  EXPECT_NE(cap.find(u"New Drawing"), String::npos) << ToUtf8(cap);
  EXPECT_EQ(cap.substr(cap.size() - 4), u".dw1");
  // The main window outlives this test, so the drawing made here is taken away again. w is
  // dangling after this line.
  FreeObject(w);
  main->DrawingClosed(nullptr, 0);
}

}  // namespace
