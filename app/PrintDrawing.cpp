#include "app/PrintDrawing.h"

#include <algorithm>
#include <cmath>

#include "classlib/Graphics.h"
#include "classlib/Printers.h"
#include "classlib/SysUtils.h"
#include "drawing/DrawCurve.h"
#include "platform/Gdi.h"

namespace {

// Left margin for the heading and top margin, in millimetres at 1:1.
constexpr double LeftMarginMm = 15, TopMarginMm = 5, ExtraMm = 20;

struct TDevice {
  double dpix, dpiy;
  Integer pagew, pageh;
};

TDevice DeviceOf(TPrinter& p) {
  HDC h = p.Handle();
  return {double(GetDeviceCaps(h, LOGPIXELSX)), double(GetDeviceCaps(h, LOGPIXELSY)), p.PageWidth(),
          p.PageHeight()};
}

double PixelsX(const TDevice& d, double mm) { return mm * d.dpix / 25.4; }
double PixelsY(const TDevice& d, double mm) { return mm * d.dpiy / 25.4; }

// The printout's size in device pixels, checked against the limit.
void PrintoutSize(const TDrawCurve& dc, const TDevice& d, Integer scale, double& w, double& h) {
  double s = scale / 100.0;
  w = PixelsX(d, dc.WHCad.width * s + LeftMarginMm + ExtraMm);
  h = PixelsY(d, dc.WHCad.height * s + TopMarginMm * 2);
  if (!(w > 0 && h > 0 && w <= MaxPrintoutPixels && h <= MaxPrintoutPixels))
    throw EPrinter(u"The printout is too large to print at this scale.");
}

}  // namespace

void ClampPrintOptions(TPrintOptions& o, Integer pageCount) {
  pageCount = std::max<Integer>(pageCount, 1);
  o.ScalePercent = std::clamp(o.ScalePercent, MinPrintScale, MaxPrintScale);
  o.Copies = std::clamp(o.Copies, 1, MaxPrintCopies);
  o.CurrentPage = std::clamp(o.CurrentPage, 1, pageCount);
  o.FromPage = std::clamp(o.FromPage, 1, pageCount);
  o.ToPage = std::min(o.ToPage, pageCount);
}

TPrintLayout LayoutPrintout(const TDrawCurve& dc, TPrinter& printer, Integer scalePercent) {
  TDevice d = DeviceOf(printer);
  double w, h;
  PrintoutSize(dc, d, std::clamp(scalePercent, MinPrintScale, MaxPrintScale), w, h);
  TPrintLayout l;
  l.PagesX = std::max<Integer>(1, Integer(std::ceil(w / d.pagew)));
  l.PagesY = std::max<Integer>(1, Integer(std::ceil(h / d.pageh)));
  return l;
}

Integer PrintDrawing(const TDrawCurve& dc, TPrinter& printer, TPrintOptions o) {
  o.ScalePercent = std::clamp(o.ScalePercent, MinPrintScale, MaxPrintScale);
  TPrintLayout l = LayoutPrintout(dc, printer, o.ScalePercent);
  ClampPrintOptions(o, l.PageCount());
  Integer first = 1, last = l.PageCount();
  if (o.Range == prCurrentPage) first = last = o.CurrentPage;
  if (o.Range == prPageRange) first = o.FromPage, last = o.ToPage;
  printer.SetCopies(o.Copies);
  printer.SetTitle(ExtractFileName(o.FileName));
  printer.BeginDoc();
  Integer sent = 0;
  try {
    TDevice d = DeviceOf(printer);
    double s = o.ScalePercent / 100.0;
    for (Integer k = first; k <= last; ++k) {
      if (sent > 0) printer.NewPage();
      Integer r = (k - 1) / l.PagesX, c = (k - 1) % l.PagesX;
      double ox = -double(c) * d.pagew, oy = -double(r) * d.pageh;
      TCanvas* cv = printer.Canvas();
      cv->Pen()->SetColor(clBlack);
      cv->Pen()->SetWidth(std::max(1, Integer(PixelsX(d, 0.25))));
      // Drawing millimetres: x from the stock's left end, y up from the axis
      // at the bottom of the stock.
      auto X = [&](double mm) { return Integer(std::lround(ox + PixelsX(d, LeftMarginMm + mm * s))); };
      auto Y = [&](double mm) {
        return Integer(std::lround(oy + PixelsY(d, TopMarginMm + (dc.WHCad.height - mm) * s)));
      };
      for (const oLCObjectR& e : dc.EditedLayer()) {
        if (e.ObjType != 1 || e.Radius == 0) {
          cv->MoveTo(X(e.StartPoint.x), Y(e.StartPoint.y));
          cv->LineTo(X(e.EndPoint.x), Y(e.EndPoint.y));
          continue;
        }
        // An arc about Center: the short way from start to end on the side
        // the radius' sign names, in small steps.
        double a0 = std::atan2(e.StartPoint.y - e.Center.y, e.StartPoint.x - e.Center.x);
        double a1 = std::atan2(e.EndPoint.y - e.Center.y, e.EndPoint.x - e.Center.x);
        double rad = std::hypot(e.StartPoint.x - e.Center.x, e.StartPoint.y - e.Center.y);
        double da = a1 - a0;
        while (da > M_PI) da -= 2 * M_PI;
        while (da < -M_PI) da += 2 * M_PI;
        cv->MoveTo(X(e.StartPoint.x), Y(e.StartPoint.y));
        constexpr int steps = 64;
        for (int i = 1; i <= steps; ++i) {
          double a = a0 + da * i / steps;
          cv->LineTo(X(e.Center.x + rad * std::cos(a)), Y(e.Center.y + rad * std::sin(a)));
        }
      }
      if (r == 0 && c == 0) {
        // The heading runs upwards in the left margin, from the stock's
        // bottom edge, so it never covers the contour.
        cv->Font()->SetColor(clBlack);
        cv->Font()->SetOrientation(900);
        cv->TextOut(Integer(PixelsX(d, 2)), Y(0), u"File: " + ExtractFileName(o.FileName));
        cv->Font()->SetOrientation(0);
      }
      ++sent;
    }
    printer.EndDoc();
  } catch (...) {
    if (printer.Printing()) printer.Abort();
    throw;
  }
  return sent;
}
