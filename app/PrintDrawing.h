#pragma once
// Printing a drawing to scale: the edited layer drawn by the printing
// renderer in millimetres on the printer's pages (1:1 at 100 %), or fitted to
// one page, with the heading (file, date, stock, face gap) sideways along the
// left edge, cut into pages of the printable area. The print window drives
// this; it has no window of its own so it can be printed and tested alone.
#include <functional>

#include "classlib/DateTime.h"
#include "classlib/Types.h"
#include "platform/WinTypes.h"

class TCanvas;
class TDrawCurve;
class TPrinter;

enum TPrintRange : Byte { prCurrentPage, prPageRange, prAllPages };

struct TPrintOptions {
  Integer ScalePercent = 100;  // 10 .. 1000
  TPrintRange Range = prAllPages;
  Integer CurrentPage = 1;     // pages counted row by row from 1
  Integer FromPage = 1;
  Integer ToPage = 1;
  Integer Copies = 1;          // 1 .. 99
  String FileName;             // the drawing's path (heading, job title)
  bool FitToPage = false;      // fitted to the printable area: one page
  bool Dimensions = true;      // dimension labels
  bool VerticalLines = true;   // vertical lines at the joints
  bool CentreLines = true;     // centre lines
  bool Inch = false;           // the drawing is held in inches
  // Called once the printer has begun the document, after any question it
  // asks (the file of a printout to a file): the busy window comes up then.
  std::function<void()> Started;
};

// The heading's lines: file, date, stock size, (face turning only) the
// face gap, each behind its language-file label, and, where the printout
// carries dimension labels, what their two numbers are (Z and the radius,
// in face turning the radius and Z): the screen's coordinate window says
// X is a radius, a printout read beside a listing must say it too.
struct THeadLine {
  String Lines[5];
};
THeadLine HeadLineTexts(const TDrawCurve& dc, const String& path, bool inch, bool labels = true);
// The date a heading gives for a drawing whose file has none (not saved
// yet, or gone): now, as this clock tells it; tests hold it still, or two
// printouts a second apart differ in their headings.
extern std::function<TDateTime()> HeadingClock;
// The height in pixels the heading needs at the factor and resolution.
Extended HeadLineHeight(const THeadLine& h, Extended pomer, Extended resx, Extended resy);
// The pixels the heading covers at the top left of the printout, drawn
// on the canvas at the factor and resolution: the drawing's lines keep out.
TRect HeadLineBox(TCanvas* canvas, const THeadLine& h, Extended pomer, Extended resx, Extended resy);
// Writes the heading upwards along the left edge of a picture of the height.
void DrawHeadLine(TCanvas* canvas, const THeadLine& h, Extended pomer, Extended resx, Extended resy,
                  Extended pictureHeight);

struct TPrintLayout {
  Integer PagesX = 1;
  Integer PagesY = 1;
  Integer PageCount() const { return PagesX * PagesY; }
};

// The limits the entries are clamped to.
constexpr Integer MinPrintScale = 10, MaxPrintScale = 1000, MaxPrintCopies = 99;
// The printout may span at most this many device pixels in each direction;
// a larger one is refused instead of allocated.
constexpr Integer MaxPrintoutPixels = 200000;

// Brings the scale and copies into their limits and the pages into 1 ..
// pageCount (a range whose end is below its start stays empty).
void ClampPrintOptions(TPrintOptions& o, Integer pageCount);

// The pages the printout of the drawing takes on the printer at the scale
// (one in fit mode). Raises EPrinter when the printout would be larger than
// MaxPrintoutPixels.
TPrintLayout LayoutPrintout(const TDrawCurve& dc, TPrinter& printer, const TPrintOptions& o);
// The same for the heading given, read once for the printout it sizes.
TPrintLayout LayoutPrintout(const TDrawCurve& dc, TPrinter& printer, const TPrintOptions& o, const THeadLine& heading);
TPrintLayout LayoutPrintout(const TDrawCurve& dc, TPrinter& printer, Integer scalePercent);

// Prints the chosen pages (options clamped first); returns the number of
// pages sent (one copy).
Integer PrintDrawing(const TDrawCurve& dc, TPrinter& printer, TPrintOptions o);
// The same with the heading given: a caller that counted the pages for a
// heading prints that very heading, not one read again a second later.
Integer PrintDrawing(const TDrawCurve& dc, TPrinter& printer, TPrintOptions o, const THeadLine& head);
