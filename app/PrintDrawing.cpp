/*
 * Prints a drawing and its upright heading, spread over as many sheets as the chosen scale needs
 * or fitted onto one. LayoutPrintout measures the printout and derives the grid of pages;
 * PrintDrawing limits the options by that grid, opens the document and, for each chosen page,
 * shifts the origin and has a new TPrint draw the whole picture again before the heading is added.
 * The heading's size, box and drawing rest on the same measurements, so the room reserved for it
 * matches what is written.
 */
#include "app/PrintDrawing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/Print.h"
#include "classlib/DateTime.h"
#include "classlib/FileSys.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "classlib/Printers.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/Units.h"
#include "drawing/DrawCurve.h"
#include "platform/Gdi.h"

namespace {

// Side and top margins of the printout, in millimetres.
constexpr Extended SideMarginMm = 15, TopMarginMm = 5;

struct TDevice {
  Extended dpix, dpiy;
  Integer pagew, pageh;
};

TDevice DeviceOf(TPrinter& p) {
  HDC h = p.Handle();
  return {Extended(GetDeviceCaps(h, LOGPIXELSX)), Extended(GetDeviceCaps(h, LOGPIXELSY)), p.PageWidth(),
          p.PageHeight()};
}

Integer ScreenPpi() { return Screen ? Screen->PixelsPerInch() : 96; }

// The scale factor the renderer sizes its labels by: the scale, or in fit
// mode the printable width over the stock length and the margins.
Extended ProxScale(const TDrawCurve& dc, const TDevice& d, const TPrintOptions& o) {
  // The result feeds the label size and does not scale the drawing. In fit mode the 30 stands for
  // two side margins of 15 mm: a printable width of 190 mm and a stock of 100 mm give 190 / 130,
  // about 1.46.
  if (!o.FitToPage) return o.ScalePercent / 100.0L;
  const Extended w = dc.WHCad.width * (o.Inch ? MillimetresPerInch : 1);
  return d.pagew / d.dpix * MillimetresPerInch / (w + 30);
}

std::unique_ptr<TPrint> Renderer(TCanvas* canvas, const TDrawCurve& dc, const TPrintOptions& o, Extended q) {
  auto p = std::make_unique<TPrint>(canvas, dc.EditedLayer(), o.Inch, dc.WHCad.width, dc.WHCad.height,
                                    dc.CelniSoustruzeni, 1);
  p->proxscale = q;
  return p;
}

// The printout's size in device pixels, checked against the limit before
// anything is allocated or started.
void PrintoutSize(const TDrawCurve& dc, const TDevice& d, const TPrintOptions& o, const THeadLine& heading, Extended& w,
                  Extended& h) {
  if (o.FitToPage) {
    w = d.pagew, h = d.pageh;
  } else {
    // Measuring paints nothing, so a tiny canvas is enough to build the renderer.
    TBitmap scratch;
    scratch.SetSize(4, 4);
    auto p = Renderer(scratch.Canvas(), dc, o, ProxScale(dc, d, o));
    Extended Wmm = 0, Hmm = 0;
    p->MeasureFromScale(Wmm, Hmm, o.ScalePercent / 100.0L, d.dpix, d.dpiy, SideMarginMm, TopMarginMm, o.Dimensions);
    w = Round(TPrint::mmToPixel(5, d.dpix) + p->PictureWidth);
    h = Round(TPrint::mmToPixel(5, d.dpiy) + p->pictureHeight);
    if (std::isfinite(h)) {
      // The printout must also hold the heading, whose upright text can be longer than the picture
      // is high.
      const Extended head = HeadLineHeight(heading, 1, d.dpix, d.dpiy);
      h = std::max(h, Extended(Round(head)));
    }
  }
  // The condition is negated as a whole so that a size that is not a number is refused too, since
  // comparisons with NaN are false.
  if (!(w > 0 && h > 0 && w <= MaxPrintoutPixels && h <= MaxPrintoutPixels))
    throw EPrinter(u"The printout is too large to print at this scale.");
}

void HeadFont(TCanvas* c, Extended pomer, Extended resx) {
  TFont* f = c->Font();
  f->SetName(u"Arial");
  f->SetColor(clBlack);
  f->SetStyle(TFontStyles());
  f->SetOrientation(0);
  f->SetHeight(Integer(Round(-10 * pomer * resx / ScreenPpi())));
  c->Brush()->SetStyle(bsClear);
}

struct THeadMeasure {
  Extended w1, w3, w4, wM, m, h2;
  // The longest column: file and date above the stock, or the labels' line.
  Extended Column() const { return std::max(w1 + w3 + wM, w4); }
};

THeadMeasure MeasureHead(TCanvas* c, const THeadLine& h, Extended pomer, Extended resx, Extended resy) {
  HeadFont(c, pomer, resx);
  THeadMeasure r;
  r.w1 = std::max(c->TextWidth(h.Lines[0]), c->TextWidth(h.Lines[1]));
  r.w3 = c->TextWidth(h.Lines[2]);
  r.w4 = c->TextWidth(h.Lines[4]);
  r.wM = c->TextWidth(u"MMMMM");
  r.m = TPrint::mmToPixel(5 * pomer, resy);
  r.h2 = c->TextHeight(h.Lines[1]);
  return r;
}

}  // namespace

// A replaceable time source, asked when the file's own date cannot be read.
std::function<TDateTime()> HeadingClock = [] { return Now(); };

THeadLine HeadLineTexts(const TDrawCurve& dc, const String& path, bool inch, bool labels) {
  TDateTime when = 0;
  if (!FileGetDateTime(path, when)) when = HeadingClock();
  const Integer digits = inch ? 4 : 3;
  const String unit = inch ? u"in" : u"mm";
  auto num = [&](Extended v) { return FloatToStrF(v, ffGeneral, digits, 0); };
  THeadLine h;
  h.Lines[0] = GetMessageText(80) + u" " + ExtractFileName(path);
  h.Lines[1] = GetMessageText(81) + u" " + FormatDateTime(u"c", when);
  h.Lines[2] = GetMessageText(82) + u" " + num(dc.WHCad.width) + u" / " + num(dc.WHCad.height) + u" " + unit;
  if (dc.CelniSoustruzeni) h.Lines[3] = GetMessageText(83) + u" " + num(dc.CelniMezera) + u" " + unit;
  if (labels) h.Lines[4] = GetMessageText(dc.CelniSoustruzeni ? 86 : 85);
  return h;
}

Extended HeadLineHeight(const THeadLine& h, Extended pomer, Extended resx, Extended resy) {
  TBitmap scratch;
  scratch.SetSize(4, 4);
  const THeadMeasure m = MeasureHead(scratch.Canvas(), h, pomer, resx, resy);
  return m.m + m.Column();
}

namespace {

// Where the heading's columns stand: the line they start from (they run
// upwards from it), the second column's left edge, and the second row's
// start in the first two columns.
struct THeadPlace {
  Integer y0, y3, x2;
};

// With m = 59, w1 = 300, wM = 60, w3 = 200 and a shorter w4, y0 is 619 and y3 is 259, so the stock
// text running up from y3 ends at row 59, the top margin.
THeadPlace PlaceHead(const THeadMeasure& m, Extended pomer) {
  const Integer y0 = Integer(Round(m.m) + m.Column());
  return {y0, Integer(y0 - m.w1 - m.wM), Integer(Round(m.h2 + 2 * pomer))};
}

}  // namespace

// Spans two columns, or three with the labels' line: with x2 = 38 and h2 = 36 it is 74 or 112
// pixels wide.
TRect HeadLineBox(TCanvas* c, const THeadLine& h, Extended pomer, Extended resx, Extended resy) {
  const THeadMeasure m = MeasureHead(c, h, pomer, resx, resy);
  const THeadPlace at = PlaceHead(m, pomer);
  const Integer columns = h.Lines[4].empty() ? 2 : 3;
  return Rect(0, Integer(Round(m.m)), (columns - 1) * at.x2 + Integer(Round(m.h2)), at.y0 + 1);
}

// The font is turned after measuring, because MeasureHead sets the orientation to 0, and turned
// back at the end so that later text is level.
void DrawHeadLine(TCanvas* c, const THeadLine& h, Extended pomer, Extended resx, Extended resy, Extended) {
  const THeadMeasure m = MeasureHead(c, h, pomer, resx, resy);
  c->Font()->SetOrientation(900);
  const auto [y0, y3, x2] = PlaceHead(m, pomer);
  c->TextOut(0, y0, h.Lines[0]);
  c->TextOut(0, y3, h.Lines[2]);
  c->TextOut(x2, y0, h.Lines[1]);
  if (!h.Lines[3].empty()) c->TextOut(x2, y3, h.Lines[3]);
  if (!h.Lines[4].empty()) c->TextOut(2 * x2, y0, h.Lines[4]);
  c->Font()->SetOrientation(0);
}

void ClampPrintOptions(TPrintOptions& o, Integer pageCount) {
  // std::clamp needs a lower bound no greater than the upper one, so a count of 0 is taken as 1.
  pageCount = std::max<Integer>(pageCount, 1);
  o.ScalePercent = std::clamp(o.ScalePercent, MinPrintScale, MaxPrintScale);
  o.Copies = std::clamp(o.Copies, 1, MaxPrintCopies);
  o.CurrentPage = std::clamp(o.CurrentPage, 1, pageCount);
  o.FromPage = std::clamp(o.FromPage, 1, pageCount);
  o.ToPage = std::min(o.ToPage, pageCount);
}

TPrintLayout LayoutPrintout(const TDrawCurve& dc, TPrinter& printer, const TPrintOptions& opt) {
  return LayoutPrintout(dc, printer, opt, HeadLineTexts(dc, opt.FileName, opt.Inch, opt.Dimensions));
}

TPrintLayout LayoutPrintout(const TDrawCurve& dc, TPrinter& printer, const TPrintOptions& opt, const THeadLine& heading) {
  TPrintOptions o = opt;
  // Clamped here as well, since this can be called without PrintDrawing; the layout and the
  // drawing must use the same scale or the page count would not fit.
  o.ScalePercent = std::clamp(o.ScalePercent, MinPrintScale, MaxPrintScale);
  TDevice d = DeviceOf(printer);
  Extended w, h;
  PrintoutSize(dc, d, o, heading, w, h);
  TPrintLayout l;
  // A sheet used in part counts as a whole one: 5000 pixels on pages of 4800 need 2. Fit mode
  // takes the page's own size and gives 1.
  l.PagesX = std::max<Integer>(1, Integer(std::ceil(w / d.pagew)));
  l.PagesY = std::max<Integer>(1, Integer(std::ceil(h / d.pageh)));
  return l;
}

TPrintLayout LayoutPrintout(const TDrawCurve& dc, TPrinter& printer, Integer scalePercent) {
  TPrintOptions o;
  o.ScalePercent = scalePercent;
  return LayoutPrintout(dc, printer, o);
}

Integer PrintDrawing(const TDrawCurve& dc, TPrinter& printer, TPrintOptions o) {
  // The heading is read once: a drawing with no file date gives the time,
  // and the pages are sized for the very text they print.
  return PrintDrawing(dc, printer, o, HeadLineTexts(dc, o.FileName, o.Inch, o.Dimensions));
}

Integer PrintDrawing(const TDrawCurve& dc, TPrinter& printer, TPrintOptions o, const THeadLine& head) {
  o.ScalePercent = std::clamp(o.ScalePercent, MinPrintScale, MaxPrintScale);
  // The layout comes before BeginDoc, so a printout that is too large throws with no document
  // open. The page numbers can be limited only once it has given the page count.
  TPrintLayout l = LayoutPrintout(dc, printer, o, head);
  ClampPrintOptions(o, l.PageCount());
  Integer first = 1, last = l.PageCount();
  if (o.Range == prCurrentPage) first = last = o.CurrentPage;
  if (o.Range == prPageRange) first = o.FromPage, last = o.ToPage;
  printer.SetCopies(o.Copies);
  printer.SetTitle(ExtractFileName(o.FileName));
  printer.BeginDoc();
  if (o.Started) o.Started();
  Integer sent = 0;
  try {
    TDevice d = DeviceOf(printer);
    const Extended q = ProxScale(dc, d, o);
    for (Integer k = first; k <= last; ++k) {
      // BeginDoc has already opened the first page.
      if (sent > 0) printer.NewPage();
      // Pages are numbered from 1, row by row: with three across, page 5 has r = 1 and c = 1.
      const Integer r = (k - 1) / l.PagesX, c = (k - 1) % l.PagesX;
      TCanvas* cv = printer.Canvas();
      // Every page draws the whole printout moved so that its own part
      // lands on the sheet; the rest falls outside.
      SetViewportOrgEx(cv->Handle(), -c * d.pagew, -r * d.pageh, nullptr);
      auto p = Renderer(cv, dc, o, q);
      // Must be set before painting, as the centre lines are cut around this box.
      p->Heading = HeadLineBox(cv, head, 1, d.dpix, d.dpiy);
      Extended Wmm = 0, Hmm = 0, height = 0;
      if (o.FitToPage) {
        p->PrintFromXY(d.pagew / d.dpix * MillimetresPerInch, d.pageh / d.dpiy * MillimetresPerInch, d.dpix, d.dpiy, SideMarginMm,
                       TopMarginMm, o.Dimensions, o.VerticalLines, o.CentreLines, u"aa");
        height = d.pageh;
      } else {
        p->PrintFromScale(Wmm, Hmm, o.ScalePercent / 100.0L, d.dpix, d.dpiy, SideMarginMm, TopMarginMm,
                          o.Dimensions, o.VerticalLines, o.CentreLines, u"aa");
        height = p->pictureHeight;
      }
      // The heading comes after the picture, because the renderer first fills its area with the
      // background colour.
      DrawHeadLine(cv, head, 1, d.dpix, d.dpiy, height);
      SetViewportOrgEx(cv->Handle(), 0, 0, nullptr);
      ++sent;
    }
    printer.EndDoc();
  } catch (...) {
    // Drops the document if it is still open, then passes the error on to the caller.
    if (printer.Printing()) printer.Abort();
    throw;
  }
  return sent;
}
