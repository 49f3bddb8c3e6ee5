// Printing a drawing to the PDF printer: where its lines land in
// millimetres at two scales, and how many pages a range gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Print.h"
#include "app/PrintDrawing.h"
#include "classlib/Printers.h"
#include "core/Language.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "platform/Gdi.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

int PdfPages(const std::string& file) {
  std::string info = Shell("pdfinfo '" + file + "' 2>&1");
  auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The first page of a PDF as a grey image at `dpi`.
struct TGrey {
  int w = 0, h = 0;
  std::string px;
  bool Dark(int x, int y) const { return (unsigned char)px[size_t(y) * w + x] < 128; }
};

TGrey Rasterise(const std::string& pdf, int dpi, int page = 1) {
  const std::string n = std::to_string(page);
  std::string base = pdf + "-page" + n;
  Shell("pdftoppm -r " + std::to_string(dpi) + " -gray -singlefile -f " + n + " -l " + n + " '" + pdf + "' '" + base +
        "'");
  std::ifstream f(base + ".pgm", std::ios::binary);
  std::string magic;
  int maxv = 0;
  TGrey g;
  f >> magic >> g.w >> g.h >> maxv;
  f.get();
  g.px.resize(size_t(g.w) * g.h);
  f.read(g.px.data(), std::streamsize(g.px.size()));
  return g;
}

class PrintDrawingTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The drawing is printed under a name with no file behind it, so its
    // heading gives the clock's time: held still, every printout of a test
    // has the same heading however long the machine takes between them.
    HeadingClock = [] { return EncodeDate(2026, 3, 14) + EncodeTime(9, 26, 53, 0); };
    dir = kestrane_test::MakeTempDir("print-drawing");
    printer = SetPrinter(new TPrinter);
    printer->SetPrinterIndex(printer->Printers()->IndexOf(TPrinter::PdfPrinterName()));
    printer->SetOrientation(poLandscape);
    dc = std::make_unique<TDrawCurve>(&setup, nullptr, 100, 40, 600, 400, false, 0);
    bool inch = false;
    dc->LoadFromFile(FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1").string()), inch);
    ASSERT_FALSE(dc->EditedLayer().empty());
  }
  void TearDown() override {
    SetPrinter(nullptr);
    fs::remove_all(dir);
    HeadingClock = [] { return Now(); };
  }
  std::string Print(const char* name, TPrintOptions o) {
    std::string file = (fs::path(dir) / name).string();
    printer->SetOutputFileName(FromUtf8(file));
    o.FileName = u"shaft.dw1";
    sent = PrintDrawing(*dc, *printer, o);
    return file;
  }
  std::string dir;
  TPrinter* printer = nullptr;
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc;
  Integer sent = 0;
};

TEST_F(PrintDrawingTest, TheContourLandsAtItsSizeInMillimetres) {
  // The contour's leftmost and topmost points in drawing millimetres; the
  // shaft's extremes are element ends.
  double minX = 1e9, maxY = -1e9;
  const oLCObject& layer = dc->EditedLayer();
  for (size_t i = 1; i + 1 < layer.size(); ++i) {  // the profile, without the approach moves
    const oLCObjectR& e = layer[i];
    minX = std::min({minX, double(e.StartPoint.x), double(e.EndPoint.x)});
    maxY = std::max({maxY, double(e.StartPoint.y), double(e.EndPoint.y)});
  }
  HDC h = printer->Handle();
  double dpi = GetDeviceCaps(h, LOGPIXELSX);
  double offX = GetDeviceCaps(h, PHYSICALOFFSETX) / dpi * 25.4, offY = GetDeviceCaps(h, PHYSICALOFFSETY) / dpi * 25.4;
  for (int scale : {100, 200}) {
    TPrintOptions o;
    o.ScalePercent = scale;
    o.Range = prCurrentPage;
    // Without labels and centre lines the first dark pixels are the part's.
    o.Dimensions = o.CentreLines = false;
    std::string pdf = Print(scale == 100 ? "one.pdf" : "two.pdf", o);
    EXPECT_EQ(PdfPages(pdf), 1);
    const int r = 100;  // pixels per inch of the raster
    TGrey g = Rasterise(pdf, r);
    ASSERT_GT(g.w, 0);
    auto mm = [&](int px) { return px * 25.4 / r; };
    // Leftmost dark column right of the heading's margin.
    int left = -1;
    for (int x = int((offX + 12) / 25.4 * r); x < g.w && left < 0; ++x)
      for (int y = 0; y < g.h; ++y)
        if (g.Dark(x, y)) { left = x; break; }
    int top = -1;
    for (int y = 0; y < g.h && top < 0; ++y)
      for (int x = int((offX + 12) / 25.4 * r); x < g.w; ++x)
        if (g.Dark(x, y)) { top = y; break; }
    double s = scale / 100.0;
    EXPECT_NEAR(mm(left), offX + 15 + minX * s, 0.6) << scale;
    // The part's top sits on the top margin, the axis half the printout's
    // height below: the full section is drawn.
    EXPECT_NEAR(mm(top), offY + 5, 0.6) << scale;
    int bottom = -1;
    for (int y = g.h - 1; y >= 0 && bottom < 0; --y)
      for (int x = int((offX + 12) / 25.4 * r); x < g.w; ++x)
        if (g.Dark(x, y)) { bottom = y; break; }
    EXPECT_NEAR(mm(bottom), offY + 5 + 2 * maxY * s, 0.6) << scale;
  }
}

TEST_F(PrintDrawingTest, ARangePrintsItsPagesOnlyAndIsClamped) {
  TPrintLayout l = LayoutPrintout(*dc, *printer, 1000);
  ASSERT_GE(l.PageCount(), 3);
  struct Case {
    Integer from, to, copies;
    int pages;
  } cases[] = {
      {2, 3, 1, 2},
      {1, 99999, 1, l.PageCount()},  // never more pages than the printout has
      {-5, 1, 99999, 1},             // copies clamped to 99, start to page 1
  };
  for (const Case& c : cases) {
    TPrintOptions o;
    o.ScalePercent = 1000;
    o.Range = prPageRange;
    o.FromPage = c.from, o.ToPage = c.to, o.Copies = c.copies;
    std::string pdf = Print("range.pdf", o);
    EXPECT_EQ(sent, c.pages) << c.from << ".." << c.to;
    EXPECT_EQ(PdfPages(pdf), c.pages) << c.from << ".." << c.to;
    EXPECT_EQ(printer->Copies(), std::min<Integer>(c.copies, MaxPrintCopies));
  }
}

TEST_F(PrintDrawingTest, EntriesAreClamped) {
  TPrintOptions o;
  o.ScalePercent = 5000000, o.Copies = 0, o.CurrentPage = 40, o.FromPage = 0, o.ToPage = 99999;
  ClampPrintOptions(o, 4);
  EXPECT_EQ(o.ScalePercent, MaxPrintScale);
  EXPECT_EQ(o.Copies, 1);
  EXPECT_EQ(o.CurrentPage, 4);
  EXPECT_EQ(o.FromPage, 1);
  EXPECT_EQ(o.ToPage, 4);
  o.FromPage = 3, o.ToPage = 2;  // an empty range stays empty
  ClampPrintOptions(o, 4);
  EXPECT_LT(o.ToPage, o.FromPage);
}

// The labels give Z and the radius (the radius and Z in face turning), while
// a listing's X is a diameter: the printout says so in its heading, where it
// carries labels, on the page and not only in the print window.
TEST_F(PrintDrawingTest, ThePrintoutSaysWhatItsLabelsGive) {
  if (Shell("command -v pdftotext").empty()) GTEST_SKIP() << "no pdftotext";
  SetMessagesFile(FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/System/Localization/English/messages.msg").string()));
  struct Case {
    bool face, labels;
    const char* says;  // empty: no line about labels
  } cases[] = {
      {false, true, "Labels: Z / radius"},
      {true, true, "Labels: radius / Z"},
      {false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face ? "face" : "longitudinal") + (c.labels ? ", labels" : ", no labels"));
    dc->CelniSoustruzeni = c.face;
    TPrintOptions o;
    o.Range = prCurrentPage;
    o.Dimensions = c.labels;
    // The heading stands sideways: the words come one a line, read in order.
    std::string text = Shell("pdftotext -raw '" + Print("labels.pdf", o) + "' - 2>&1");
    std::replace(text.begin(), text.end(), '\n', ' ');
    ASSERT_NE(text.find("shaft.dw1"), std::string::npos) << "no heading read: " << text;
    EXPECT_NE(text.find(ToUtf8(FormatDateTime(u"c", HeadingClock()))), std::string::npos) << "the clock's date: " << text;
    if (*c.says)
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
    else
      EXPECT_EQ(text.find("Labels:"), std::string::npos) << text;
  }
  SetMessagesFile(String());
}

// A drawing with no file date gives the time in its heading, and a printout
// reads that time once: the pages it is sized for carry the very text it
// prints, even where the clock passes a second between the two. The clock
// here moves on a second at every reading.
TEST_F(PrintDrawingTest, ThePrintoutReadsTheHeadingsTimeOnce) {
  if (Shell("command -v pdftotext").empty()) GTEST_SKIP() << "no pdftotext";
  for (const bool fit : {false, true}) {
    SCOPED_TRACE(fit ? "fit to the page" : "at a scale");
    std::vector<TDateTime> read;
    HeadingClock = [&read] {
      read.push_back(EncodeDate(2026, 3, 14) + EncodeTime(9, 26, 59, 0) + Integer(read.size()) / 86400.0L);
      return read.back();
    };
    TPrintOptions o;
    o.Range = prCurrentPage;
    o.FitToPage = fit;
    std::string text = Shell("pdftotext -raw '" + Print("clock.pdf", o) + "' - 2>&1");
    std::replace(text.begin(), text.end(), '\n', ' ');
    ASSERT_EQ(read.size(), 1u) << "the heading's time was read " << read.size() << " times";
    EXPECT_NE(text.find(ToUtf8(FormatDateTime(u"c", read[0]))), std::string::npos) << text;
  }
}

// The axis line stops short of the heading along the left edge (three
// columns with the labels' line) instead of running through its words: the
// pixels the heading's letters span are the same printed with the centre
// lines as without them.
TEST_F(PrintDrawingTest, TheAxisLineStaysOutOfTheHeading) {
  SetMessagesFile(FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/System/Localization/English/messages.msg").string()));
  TPrintOptions o;
  o.Range = prCurrentPage;
  o.CentreLines = false;
  const int dpi = 150;
  const TGrey bare = Rasterise(Print("bare.pdf", o), dpi);
  o.CentreLines = true;
  const TGrey lined = Rasterise(Print("lined.pdf", o), dpi);
  SetMessagesFile(String());
  ASSERT_GT(bare.w, 0);
  ASSERT_EQ(bare.w, lined.w);
  ASSERT_EQ(bare.h, lined.h);
  // The heading's letters: what is dark left of the drawing's 15 mm margin
  // (from the printable area's edge, a few millimetres in from the paper's).
  const int edge = int(18 / 25.4 * dpi);
  int left = bare.w, right = -1, top = bare.h, bottom = -1;
  for (int y = 0; y < bare.h; ++y)
    for (int x = 0; x < edge; ++x)
      if (bare.Dark(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(right, left) << "no heading printed";
  auto differing = [&](int y, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) n += bare.px[size_t(y) * bare.w + x] != lined.px[size_t(y) * lined.w + x];
    return n;
  };
  // The axis line passes at the heading's height (right of it a row of the
  // lined print has it across the page), or this shows nothing.
  int crossing = -1;
  for (int y = top; y <= bottom && crossing < 0; ++y)
    if (differing(y, right + 1, bare.w) > bare.w / 4) crossing = y;
  ASSERT_GE(crossing, 0) << "the axis does not pass the heading's rows " << top << ".." << bottom;
  for (int y = top; y <= bottom; ++y) EXPECT_EQ(differing(y, left, right + 1), 0) << "a line through the heading at row " << y;
}

TEST_F(PrintDrawingTest, APrintoutTooLargeIsRefusedBeforeAnythingIsPrinted) {
  dc->WHCad.width = 1e9;
  std::string file = (fs::path(dir) / "huge.pdf").string();
  printer->SetOutputFileName(FromUtf8(file));
  TPrintOptions o;
  EXPECT_THROW(PrintDrawing(*dc, *printer, o), EPrinter);
  EXPECT_FALSE(printer->Printing());
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace

namespace {

int DarkCount(const TGrey& g) {
  int n = 0;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) n += g.Dark(x, y);
  return n;
}

TEST_F(PrintDrawingTest, EveryPageShowsItsOwnPartAndFitModeTakesOnePage) {
  TPrintOptions o;
  o.ScalePercent = 300;
  o.Range = prAllPages;
  TPrintLayout l = LayoutPrintout(*dc, *printer, o);
  ASSERT_EQ(l.PagesX, 2);
  std::string pdf = Print("pages.pdf", o);
  ASSERT_EQ(PdfPages(pdf), l.PageCount());
  TGrey one = Rasterise(pdf, 50, 1), two = Rasterise(pdf, 50, 2);
  EXPECT_GT(DarkCount(one), 100);
  EXPECT_GT(DarkCount(two), 100);
  EXPECT_NE(one.px, two.px);
  // Fitted to the page, any scale is one page.
  o.ScalePercent = 1000;
  o.FitToPage = true;
  EXPECT_EQ(LayoutPrintout(*dc, *printer, o).PageCount(), 1);
  pdf = Print("fit.pdf", o);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_GT(DarkCount(Rasterise(pdf, 50, 1)), 100);
}

}  // namespace
