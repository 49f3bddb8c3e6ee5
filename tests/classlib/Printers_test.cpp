// The printer prints to PDF: page size and orientation, pages, title, text,
// and a line drawn at a known position lands where the device capabilities
// say; failed jobs leave nothing behind. Measured with poppler's tools.
#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "classlib/Dialogs.h"
#include "classlib/Printers.h"
#include "platform/Dialogs.h"
#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "support/TestEnvironment.h"
#include "support/WindowHarness.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}
std::string Field(const std::string& info, const std::string& key) {
  std::istringstream in(info);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) {
      std::string v = line.substr(key.size() + 1);
      v.erase(0, v.find_first_not_of(' '));
      return v;
    }
  return {};
}

class PrinterTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::InitializeApplication();
    dir = kestrane_test::MakeTempDir("printer");
    printer = SetPrinter(new TPrinter);
    printer->SetPrinterIndex(printer->Printers()->IndexOf(TPrinter::PdfPrinterName()));
  }
  void TearDown() override {
    SetPrinter(nullptr);
    platform::SetDialogScript(nullptr);
  }
  std::string Pdf(const char* name) { return (fs::path(dir) / name).string(); }
  std::string dir;
  TPrinter* printer = nullptr;
};

TEST_F(PrinterTest, ThePdfPrinterIsAlwaysThere) {
  TStrings* list = Printer()->Printers();
  ASSERT_GE(list->Count(), 1);
  EXPECT_EQ(list->Strings(list->Count() - 1), TPrinter::PdfPrinterName());
  SetPrinter(new TPrinter);
  EXPECT_GE(Printer()->PrinterIndex(), 0);  // a default is always chosen
  EXPECT_THROW(Printer()->SetPrinterIndex(99), EPrinter);
}

TEST_F(PrinterTest, DeviceCapabilitiesDescribeTheSheet) {
  HDC dc = printer->Handle();
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  EXPECT_EQ(dpi, 300);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
  // A4 with 5 mm unprintable margins.
  EXPECT_EQ(Round(GetDeviceCaps(dc, PHYSICALWIDTH) / double(dpi) * 25.4), 210);
  EXPECT_EQ(Round(GetDeviceCaps(dc, PHYSICALHEIGHT) / double(dpi) * 25.4), 297);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALOFFSETX) / double(dpi) * 25.4, 5.0, 0.1);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALOFFSETY) / double(dpi) * 25.4, 5.0, 0.1);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), printer->PageWidth());
  EXPECT_NEAR(printer->PageWidth() / double(dpi) * 25.4, 200.0, 0.2);
  printer->SetOrientation(poLandscape);
  dc = printer->Handle();
  EXPECT_EQ(Round(GetDeviceCaps(dc, PHYSICALWIDTH) / double(dpi) * 25.4), 297);
  EXPECT_GT(printer->PageWidth(), printer->PageHeight());
}

TEST_F(PrinterTest, PagesAndOrientationReachThePdf) {
  struct Case {
    TPrinterOrientation orientation;
    int pages;
    double width, height;  // points
  } cases[] = {{poPortrait, 1, 595.276, 841.89}, {poLandscape, 3, 841.89, 595.276}};
  for (const Case& c : cases) {
    std::string file = Pdf(c.orientation == poPortrait ? "portrait.pdf" : "landscape.pdf");
    printer->SetOutputFileName(FromUtf8(file));
    printer->SetOrientation(c.orientation);
    printer->SetTitle(u"shaft.kdr");
    printer->BeginDoc();
    EXPECT_TRUE(printer->Printing());
    for (int p = 1; p <= c.pages; ++p) {
      if (p > 1) printer->NewPage();
      EXPECT_EQ(printer->PageNumber(), p);
      printer->Canvas()->TextOut(100, 100, u"Page " + IntToStr(p) + u" Průměr");
    }
    printer->EndDoc();
    EXPECT_FALSE(printer->Printing());
    std::string info = Shell("pdfinfo '" + file + "' 2>&1");
    EXPECT_EQ(Field(info, "Pages"), std::to_string(c.pages)) << info;
    double w = 0, h = 0;
    ASSERT_EQ(std::sscanf(Field(info, "Page size").c_str(), "%lf x %lf", &w, &h), 2) << info;
    EXPECT_NEAR(w, c.width, 1.0);
    EXPECT_NEAR(h, c.height, 1.0);
    EXPECT_EQ(Field(info, "Title"), "shaft.kdr");
    std::string text = Shell("pdftotext -enc UTF-8 '" + file + "' - 2>&1");
    EXPECT_NE(text.find("Page " + std::to_string(c.pages) + " Průměr"), std::string::npos) << text;
  }
}

TEST_F(PrinterTest, ALineLandsWhereTheCapabilitiesSay) {
  std::string file = Pdf("line.pdf");
  printer->SetOutputFileName(FromUtf8(file));
  printer->SetOrientation(poPortrait);
  printer->BeginDoc();
  HDC dc = printer->Handle();
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  // A vertical line 50 mm from the sheet's left edge and a horizontal one
  // 100 mm from its top, in printable-area coordinates.
  int x = Round(50.0 * dpi / 25.4) - offX;
  int y = Round(100.0 * dpi / 25.4) - offY;
  TCanvas* c = printer->Canvas();
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetWidth(3);
  c->MoveTo(x, 0);
  c->LineTo(x, printer->PageHeight());
  c->MoveTo(0, y);
  c->LineTo(printer->PageWidth(), y);
  printer->EndDoc();

  std::string png = Pdf("line");
  Shell("pdftoppm -r 100 -gray -png -singlefile '" + file + "' '" + png + "' 2>&1");
  QImage img(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(img.isNull());
  ASSERT_NEAR(img.width(), 827, 1);  // 210 mm at 100 dpi
  // The darkest column along a row away from the horizontal line, and the
  // darkest row along a column away from the vertical one.
  auto darkestColumn = [&](int row) {
    int best = -1, bestV = 256;
    for (int i = 0; i < img.width(); ++i)
      if (qGray(img.pixel(i, row)) < bestV) bestV = qGray(img.pixel(i, row)), best = i;
    return best;
  };
  auto darkestRow = [&](int col) {
    int best = -1, bestV = 256;
    for (int i = 0; i < img.height(); ++i)
      if (qGray(img.pixel(col, i)) < bestV) bestV = qGray(img.pixel(col, i)), best = i;
    return best;
  };
  EXPECT_NEAR(darkestColumn(200), 50.0 / 25.4 * 100, 1.5);
  EXPECT_NEAR(darkestRow(600), 100.0 / 25.4 * 100, 1.5);
  // Nothing is printed in the unprintable margin.
  EXPECT_GT(qGray(img.pixel(196, 5)), 200);
}

// A graphics object made from the page's context draws on the page, in
// the same device coordinates as GDI, and leaves the GDI drawing after it
// unchanged.
TEST_F(PrinterTest, AGdiPlusLineOnThePageReachesThePdf) {
  std::string file = Pdf("gdiplus.pdf");
  printer->SetOutputFileName(FromUtf8(file));
  printer->SetOrientation(poPortrait);
  printer->BeginDoc();
  HDC dc = printer->Handle();
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  REAL x = REAL(Round(70.0 * dpi / 25.4) - offX);
  REAL y = REAL(Round(120.0 * dpi / 25.4) - offY);
  GpGraphics* g = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(dc, &g), Ok);
  ASSERT_NE(g, nullptr);
  GpPen* pen = nullptr;
  ASSERT_EQ(GdipCreatePen1(0xFF000000, 4.0f, UnitPixel, &pen), Ok);
  EXPECT_EQ(GdipDrawLine(g, pen, x, 0, x, REAL(printer->PageHeight())), Ok);
  EXPECT_EQ(GdipDrawLine(g, pen, 0, y, REAL(printer->PageWidth()), y), Ok);
  GdipDeletePen(pen);
  GdipDeleteGraphics(g);
  // GDI after GDI+: a short horizontal line 30 mm from the top.
  TCanvas* c = printer->Canvas();
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetWidth(4);
  int gy = Round(30.0 * dpi / 25.4) - offY;
  c->MoveTo(0, gy);
  c->LineTo(printer->PageWidth(), gy);
  printer->EndDoc();

  std::string png = Pdf("gdiplus");
  Shell("pdftoppm -r 100 -gray -png -singlefile '" + file + "' '" + png + "' 2>&1");
  QImage img(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(img.isNull());
  auto darkestColumn = [&](int row) {
    int best = -1, bestV = 256;
    for (int i = 0; i < img.width(); ++i)
      if (qGray(img.pixel(i, row)) < bestV) bestV = qGray(img.pixel(i, row)), best = i;
    return best;
  };
  auto darkestRow = [&](int col, int from, int to) {
    int best = -1, bestV = 256;
    for (int i = from; i < to; ++i)
      if (qGray(img.pixel(col, i)) < bestV) bestV = qGray(img.pixel(col, i)), best = i;
    return best;
  };
  EXPECT_NEAR(darkestColumn(700), 70.0 / 25.4 * 100, 1.5);
  EXPECT_NEAR(darkestRow(600, 200, img.height()), 120.0 / 25.4 * 100, 1.5);
  EXPECT_NEAR(darkestRow(600, 0, 200), 30.0 / 25.4 * 100, 1.5);
  // The line is really drawn, not just the lightest of blank columns.
  EXPECT_LT(qGray(img.pixel(darkestColumn(700), 700)), 200);
}

TEST_F(PrinterTest, TextTurnedByItsEscapementRunsUpThePage) {
  std::string file = Pdf("sideways.pdf");
  printer->SetOutputFileName(FromUtf8(file));
  printer->SetOrientation(poPortrait);
  printer->BeginDoc();
  TCanvas* c = printer->Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetHeight(-60);
  c->Font()->SetOrientation(900);  // the heading printed along the left edge
  c->Brush()->SetStyle(bsClear);
  c->TextOut(100, 1500, u"KESTRANE HEADING");
  printer->EndDoc();
  std::string png = Pdf("sideways");
  Shell("pdftoppm -r 50 -gray -png -singlefile '" + file + "' '" + png + "' 2>&1");
  QImage img(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(img.isNull());
  int minX = img.width(), maxX = -1, minY = img.height(), maxY = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0);
  EXPECT_GT(maxY - minY, 4 * (maxX - minX));  // tall and narrow
  // It runs upwards from its start point (1500 printer pixels = 250 px here, plus the 5 mm margin).
  EXPECT_LE(maxY, 250 + 10 + 4);
}

// The output file chosen in the set-up dialog is where the next document
// goes: printing does not ask for a name again. The dialog shows the file
// already set.
TEST_F(PrinterTest, TheSetupDialogsOutputFileIsWhereTheDocumentGoes) {
  const std::string first = Pdf("first.pdf"), chosen = Pdf("from-setup.pdf");
  printer->SetOutputFileName(FromUtf8(first));
  QString shown;
  platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply&) {
    EXPECT_EQ(r.kind, platform::dkPrinterSetup);
    auto* native = static_cast<QPrinter*>(r.printer);
    shown = native->outputFileName();
    native->setOutputFileName(QString::fromStdString(chosen));
    return true;
  });
  TPrinterSetupDialog setup(nullptr);
  ASSERT_TRUE(setup.Execute());
  EXPECT_EQ(shown.toStdString(), first);
  EXPECT_EQ(printer->OutputFileName(), FromUtf8(chosen));
  int asked = 0;
  platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply&) {
    ++asked;
    return false;
  });
  printer->BeginDoc();
  printer->Canvas()->TextOut(10, 10, u"x");
  printer->EndDoc();
  EXPECT_EQ(asked, 0) << "printing asked for the file again";
  EXPECT_TRUE(fs::exists(chosen));
  EXPECT_FALSE(fs::exists(first));
}

TEST_F(PrinterTest, AFailedJobSaysWhyAndLeavesNoJob) {
  // An unwritable file.
  printer->SetOutputFileName(u"/nonexistent-folder/x/out.pdf");
  try {
    printer->BeginDoc();
    FAIL() << "a job started on an unwritable file";
  } catch (const EPrinter& e) {
    EXPECT_NE(e.Message().find(u"/nonexistent-folder/x/out.pdf"), String::npos);
  }
  EXPECT_FALSE(printer->Printing());
  EXPECT_THROW(printer->NewPage(), EPrinter);
  EXPECT_THROW(printer->EndDoc(), EPrinter);

  // No file named: the file is asked for; cancelling ends the job before it starts.
  printer->SetOutputFileName(String());
  int asked = 0;
  platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply&) {
    ++asked;
    EXPECT_EQ(r.kind, platform::dkSaveFile);
    return false;
  });
  EXPECT_THROW(printer->BeginDoc(), EPrinter);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(printer->Printing());

  // The file chosen in the dialog is written.
  std::string chosen = Pdf("chosen.pdf");
  platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& reply) {
    reply.files = {FromUtf8(chosen)};
    return true;
  });
  printer->BeginDoc();
  printer->Canvas()->TextOut(10, 10, u"x");
  printer->EndDoc();
  EXPECT_TRUE(fs::exists(chosen));

  // An aborted job leaves no file.
  std::string aborted = Pdf("aborted.pdf");
  printer->SetOutputFileName(FromUtf8(aborted));
  printer->BeginDoc();
  printer->Canvas()->TextOut(10, 10, u"x");
  printer->Abort();
  EXPECT_TRUE(printer->Aborted());
  EXPECT_FALSE(printer->Printing());
  EXPECT_FALSE(fs::exists(aborted));
  // Settings cannot change under a running job.
  printer->BeginDoc();
  EXPECT_THROW(printer->SetOrientation(poLandscape), EPrinter);
  printer->SetCopies(2);
  EXPECT_EQ(printer->Copies(), 2);
  printer->EndDoc();
}

}  // namespace
