// The print window: its page preview and arrows, fit mode, the heading's
// lines, and printing through the PDF printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/FPrintForm.h"
#include "app/FWorking.h"
#include "app/PrintDrawing.h"
#include "classlib/Printers.h"
#include "core/Language.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

struct PrintFormTest : ::testing::Test {
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc;
  TFPrintForm* form = nullptr;
  TPrinter* printer = nullptr;
  std::string dir = kestrane_test::MakeTempDir("print-form");
  const String shaft = FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1").string());

  void SetUp() override {
    Frame();
    printer = SetPrinter(new TPrinter);
    printer->SetPrinterIndex(printer->Printers()->IndexOf(TPrinter::PdfPrinterName()));
    dc = std::make_unique<TDrawCurve>(&setup, nullptr, 100, 40, 600, 400, false, 0);
    bool inch = false;
    dc->LoadFromFile(shaft, inch);
    form = CreateObject<TFPrintForm>(nullptr);
    form->DC = dc.get();
    form->DrawingPath = shaft;
    form->FormShow();
    form->FormActivate();
  }
  void TearDown() override {
    FreeObject(form);
    SetPrinter(nullptr);
    fs::remove_all(dir);
  }
  void Scale(const String& percent) {
    form->Edit1->SetText(percent);
    form->Novynahled();
  }
  struct Arrows {
    bool right, left, up, down;
  };
  Arrows Enabled() const {
    return {form->SpeedButton4->Enabled(), form->SpeedButton7->Enabled(), form->SpeedButton5->Enabled(),
            form->SpeedButton6->Enabled()};
  }
};

TEST_F(PrintFormTest, PagesAndArrowsFollowThePrintout) {
  // 100 %: the shaft fits one landscape sheet.
  EXPECT_EQ(form->Label2->Caption(), u"1/1");
  Arrows a = Enabled();
  EXPECT_FALSE(a.right || a.left || a.up || a.down);
  // The page shows the part: black outline pixels on white.
  TBitmap* page = form->image1->Picture()->Bitmap();
  int black = 0;
  for (int y = 0; y < page->Height(); y += 2)
    for (int x = 0; x < page->Width(); x += 2)
      if (page->Canvas()->Pixels(x, y) == clBlack) ++black;
  EXPECT_GT(black, 20);
  // Large enough for several columns.
  Scale(u"300");
  ASSERT_GT(form->pocetx, 1);
  EXPECT_EQ(form->Label2->Caption(), u"1/" + IntToStr(form->pocetx * form->pocety));
  EXPECT_EQ(form->Edit3->Text(), IntToStr(form->pocetx * form->pocety));
  a = Enabled();
  EXPECT_TRUE(a.right);
  EXPECT_FALSE(a.left || a.up);
  form->SpeedButton4Click();
  EXPECT_EQ(form->obrazx, 2);
  EXPECT_EQ(form->Label2->Caption(), u"2/" + IntToStr(form->pocetx * form->pocety));
  EXPECT_TRUE(Enabled().left);
  // Past the edge nothing moves.
  form->obrazx = form->pocetx;
  form->SpeedButton4Click();
  EXPECT_EQ(form->obrazx, form->pocetx);
  EXPECT_FALSE(Enabled().right);
}

// The up-down buttons write the scale into the box it is read back from:
// the largest scale reads back as itself, not as a failed conversion.
TEST_F(PrintFormTest, TheLargestScaleOfTheUpDownButtonsReadsBack) {
  form->UpDown1->SetPosition(1000);
  EXPECT_EQ(form->Edit1->Text(), u"1000");
  form->UpDown1Click();
  EXPECT_EQ(form->oldscale, 1000);
  EXPECT_EQ(form->Options().ScalePercent, 1000);
}

// The scale, the page range and the copies are whole numbers in decimal
// digits: any other text is refused as no number, never read as another
// one ("0x10" as 16, "2abc" as 2).
TEST_F(PrintFormTest, TheNumberFieldsTakeDecimalDigitsOnly) {
  const struct {
    const char16_t* text;
    bool ok;
    Integer value;
  } cases[] = {{u"250", true, 250}, {u" 3 ", true, 3},    {u"+2", true, 2},     {u"0x10", false, 0},
               {u"$10", false, 0},  {u"2abc", false, 0},  {u"1.5", false, 0},   {u"", false, 0},
               {u"1e2", false, 0},  {u"1,000", false, 0}, {u"99999999999", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    form->Edit4->SetText(c.text);
    if (c.ok)
      EXPECT_EQ(form->Options().Copies, c.value);
    else
      EXPECT_THROW(form->Options(), EConvertError);
    // The up-down buttons keep the last sound scale when the box holds
    // none (the new preview then refuses the box, as for any other text).
    form->oldscale = 120;
    form->Edit1->SetText(c.text);
    try {
      form->UpDown1Click();
    } catch (const EConvertError&) {
      EXPECT_FALSE(c.ok);
    }
    EXPECT_EQ(form->oldscale, c.ok ? c.value : 120);
    form->Edit1->SetText(u"100");
  }
}

TEST_F(PrintFormTest, FitModeDisablesTheScaleAndGivesOnePage) {
  Scale(u"500");
  form->CheckBox1->SetChecked(true);
  form->CheckBox1Click();
  EXPECT_FALSE(form->Edit1->Enabled());
  EXPECT_FALSE(form->UpDown1->Enabled());
  EXPECT_EQ(form->Label2->Caption(), u"1/1");
  form->CheckBox1->SetChecked(false);
  form->CheckBox1Click();
  EXPECT_TRUE(form->Edit1->Enabled());
}

TEST_F(PrintFormTest, PrintingARangeAndAPrintoutTooLarge) {
  printer->SetOutputFileName(FromUtf8(dir + "/out.pdf"));
  Scale(u"300");
  const Integer pages = form->pocetx * form->pocety;
  form->RadioButton3->SetChecked(true);
  EXPECT_EQ(form->Print(), pages);
  // A range whose end is below its start prints nothing.
  form->RadioButton2->SetChecked(true);
  form->Edit2->SetText(u"3");
  form->Edit3->SetText(u"2");
  EXPECT_EQ(form->Print(), 0);
  // A stock far too large: a blank preview, and printing refuses.
  dc->WHCad.width = 1e9;
  form->Novynahled();
  EXPECT_TRUE(form->TooLarge);
  EXPECT_EQ(form->Label2->Caption(), u"1/1");
  form->RadioButton3->SetChecked(true);
  EXPECT_THROW(form->Print(), EPrinter);
}

// What a command printed.
std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// A drawing with no file date takes its heading's time from the clock. The
// print window counts the printed pages to find the shown page among them,
// then prints: one reading of the clock serves both, or the page is counted
// for one heading and printed with another (here a clock that moves on a
// second at every reading; a real one does at the wrong moment).
TEST_F(PrintFormTest, PrintingReadsTheHeadingsTimeOnce) {
  if (Shell("command -v pdftotext").empty()) GTEST_SKIP() << "no pdftotext";
  // The readings outlive the clock that records them: the preview reads it
  // too, between the cases.
  std::vector<TDateTime> read;
  struct Restore {
    ~Restore() { HeadingClock = [] { return Now(); }; }
  } restore;
  HeadingClock = [&read] {
    read.push_back(EncodeDate(2026, 3, 14) + EncodeTime(9, 26, 59, 0) + Integer(read.size()) / 86400.0L);
    return read.back();
  };
  form->DrawingPath = FromUtf8(dir + "/not saved.dw1");
  form->RadioButton1->SetChecked(true);  // the shown page: the pages are counted first
  for (const bool fit : {false, true}) {
    SCOPED_TRACE(fit ? "fit to the page" : "at a scale");
    form->CheckBox1->SetChecked(fit);
    form->CheckBox1Click();
    const std::string out = dir + (fit ? "/fit.pdf" : "/scale.pdf");
    printer->SetOutputFileName(FromUtf8(out));
    read.clear();
    EXPECT_EQ(form->Print(), 1);
    ASSERT_EQ(read.size(), 1u) << "the heading's time was read " << read.size() << " times";
    std::string text = Shell("pdftotext -raw '" + out + "' - 2>&1");
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_NE(text.find(ToUtf8(FormatDateTime(u"c", read[0]))), std::string::npos) << text;
  }
}

// Printing to a file offers a file beside the drawing, named after it
// without the drawing's extension (the drawings folder when the drawing's
// own folder is not there), and says where the printout went.
TEST_F(PrintFormTest, PrintingToAFileOffersItBesideTheDrawingAndSaysWhereItWent) {
  fs::create_directories(dir + "/parts");
  fs::create_directories(dir + "/drawings");
  fs::copy_file(ToUtf8(shaft), dir + "/parts/shaft.dw1");
  form->DrawingsFolder = FromUtf8(dir + "/drawings/");
  std::vector<platform::DialogRequest> asked;
  std::vector<std::u16string> told;
  bool answer = true;
  struct Restore {
    ~Restore() {
      platform::SetDialogScript(nullptr);
      platform::SetMessageBoxScript(nullptr);
    }
  } restore;
  platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply&) {
    asked.push_back(r);
    return answer;  // the reply starts as the offered file
  });
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    told.push_back(text);
    return IDOK;
  });
  struct Case {
    const char* what;
    std::string drawing;
    std::string folder;  // where the dialog starts
    std::string offered;
  } cases[] = {
      {"a saved drawing", dir + "/parts/shaft.dw1", dir + "/parts/", dir + "/parts/shaft.pdf"},
      {"a new drawing whose folder is not there", dir + "/gone/New Drawing1.dw1", dir + "/drawings/",
       dir + "/drawings/New Drawing1.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    told.clear();
    form->DrawingPath = FromUtf8(c.drawing);
    form->SpeedButton2Click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, platform::dkSaveFile);
    EXPECT_EQ(ToUtf8(asked[0].initialDir), c.folder);
    EXPECT_EQ(ToUtf8(asked[0].fileName), c.offered);
    EXPECT_TRUE(fs::exists(c.offered));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(ToUtf8(told[0]), "The drawing was printed to the file:\n" + c.offered);
  }
  // A file set in the printer set-up is not asked for, and still told.
  asked.clear();
  told.clear();
  printer->SetOutputFileName(FromUtf8(dir + "/setup.pdf"));
  form->SpeedButton2Click();
  printer->SetOutputFileName(String());
  EXPECT_TRUE(asked.empty());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(ToUtf8(told[0]), "The drawing was printed to the file:\n" + dir + "/setup.pdf");
  // A cancelled choice prints nothing and tells nothing, not even as an
  // error: the print window stays for another try.
  told.clear();
  answer = false;
  EXPECT_NO_THROW(form->SpeedButton2Click());
  EXPECT_TRUE(told.empty());
  EXPECT_THROW(form->Print(), EPrinter) << "the printing itself still says why it stopped";
}

// The busy window stands over the work, but not over the question for the
// file of a printout: the print window stays in sight and painted then.
TEST_F(PrintFormTest, TheBusyWindowStandsOverPreviewsAndPrintingAndGoesAwayEvenOnAFailure) {
  TFWorking* own = FWorking ? nullptr : CreateObject<TFWorking>(nullptr);
  if (own) FWorking = own;
  int shown = 0;
  FWorking->OnShow = [&](TObject*) { ++shown; };
  std::vector<bool> busyWhileAsked;
  struct Restore {
    ~Restore() {
      platform::SetDialogScript(nullptr);
      platform::SetMessageBoxScript(nullptr);
    }
  } restore;
  platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& r) {
    busyWhileAsked.push_back(FWorking->Visible());
    r.files = {FromUtf8(dir + "/asked.pdf")};
    return true;
  });
  platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDOK; });
  form->Edit1->SetText(u"200");
  struct Case {
    const char* what;
    std::function<void()> run;
    bool throws;
    std::optional<bool> busy;  // the busy window came up (unset: either way)
  } cases[] = {
      {"a new preview", [&] { form->Novynahled(); }, false, true},
      {"printing", [&] {
         printer->SetOutputFileName(FromUtf8(dir + "/busy.pdf"));
         form->SpeedButton2Click();
       }, false, true},
      {"printing to a file asked for", [&] {
         printer->SetOutputFileName(String());
         form->SpeedButton2Click();
       }, false, true},
      // Refused before anything is printed: its preview may have been busy.
      {"printing refused", [&] {
         dc->WHCad.width = 1e9;
         form->Novynahled();
         form->RadioButton3->SetChecked(true);
         form->SpeedButton2Click();
       }, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const int before = shown;
    if (c.throws)
      EXPECT_THROW(c.run(), EPrinter) << c.what;
    else
      c.run();
    if (c.busy) {
      EXPECT_EQ(shown > before, *c.busy) << c.what;
    }
    EXPECT_FALSE(FWorking->Visible()) << c.what;
  }
  EXPECT_EQ(busyWhileAsked, std::vector<bool>{false});
  EXPECT_TRUE(fs::exists(dir + "/asked.pdf"));
  if (own) {
    FWorking = nullptr;
    FreeObject(own);
  }
}

TEST_F(PrintFormTest, TheHeadingNamesFileDateStockAndTheFaceGapOnlyInFaceTurning) {
  SetMessagesFile(FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/System/Localization/English/messages.msg").string()));
  THeadLine h = HeadLineTexts(*dc, shaft, false);
  EXPECT_EQ(h.Lines[0], u"File: shaft.dw1");
  EXPECT_EQ(h.Lines[1].rfind(u"Date: ", 0), 0u);
  EXPECT_EQ(h.Lines[2], u"Stock size: 130 / 50 mm");
  EXPECT_TRUE(h.Lines[3].empty());
  dc->CelniSoustruzeni = true;
  dc->CelniMezera = 12.34;
  dc->WHCad.width = 5.123;
  h = HeadLineTexts(*dc, shaft, true);
  EXPECT_EQ(h.Lines[2], u"Stock size: 5.123 / 50 in");
  EXPECT_EQ(h.Lines[3], u"Face gap: 12.34 in");
  h = HeadLineTexts(*dc, shaft, false);
  EXPECT_EQ(h.Lines[3], u"Face gap: 12.3 mm");
  // What the labels give, where the printout carries them: in face turning
  // the radius runs along the part.
  EXPECT_EQ(h.Lines[4], u"Labels: radius / Z (R: an arc's radius)");
  dc->CelniSoustruzeni = false;
  EXPECT_EQ(HeadLineTexts(*dc, shaft, false).Lines[4], u"Labels: Z / radius (R: an arc's radius)");
  EXPECT_TRUE(HeadLineTexts(*dc, shaft, false, false).Lines[4].empty());
  SetMessagesFile(String());
}

}  // namespace
