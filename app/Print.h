#pragma once
// The printing renderer: the edited layer of a drawing drawn in millimetres
// as the full section of the turned part (its mirror below the axis, or left
// and right of the centre in face turning), optionally with centre lines,
// vertical lines at the joints and vertical dimension labels; fitted into an
// area or drawn at a scale, on any canvas whose resolution the caller gives.
// The print window makes one for each preview build or print job.
#include <memory>
#include <vector>

#include "classlib/Graphics.h"
#include "core/Units.h"
#include "drawing/DrawTypes.h"

struct oLineStyle {
  TColor color = clBlack;
  Integer width = 1;
  TPenStyle style = psSolid;
};

struct oTextStyle {
  TColor color = clBlack;
  String font = u"Arial";
  Integer size = 10;
  TFontStyles style;
};

class TPrint : public TObject {
  KESTRANE_CLASS(TPrint, TObject)
public:
  // lco is a layer of a drawing with the stock W x H in drawing units;
  // inch_puvodni: the drawing is in inches; cs: face turning; pm: the output
  // factor for pen widths and text heights.
  TPrint(TCanvas* cnvs, const oLCObject& lco, bool inch_puvodni, Extended W, Extended H, bool cs, Extended pm);
  ~TPrint() override;

  // Fits the picture into Wmm x Hmm of an output with the given pixels per
  // inch, with side margins oWmm and top and bottom margins oHmm.
  void PrintFromXY(Extended Wmm, Extended Hmm, Extended rozlisenix, Extended rozliseniy, Extended oWmm,
                   Extended oHmm, bool kotovani, bool svisle_cary, bool centerline, const String& jmeno);
  // Paints at the scale sc (paper millimetres per drawing millimetre) and
  // returns the picture's size in millimetres.
  void PrintFromScale(Extended& Wmm, Extended& Hmm, Extended sc, Extended rozlisenix, Extended rozliseniy,
                      Extended oWmm, Extended oHmm, bool kotovani, bool svisle_cary, bool centerline,
                      const String& jmeno);
  // The scale mode's sizes and scale fields without painting (the printing
  // code lays out pages with it).
  void MeasureFromScale(Extended& Wmm, Extended& Hmm, Extended sc, Extended rozlisenix, Extended rozliseniy,
                        Extended oWmm, Extended oHmm, bool kotovani);
  void DrawToBitmap(Extended W, Extended H, bool kotovani, bool svisle_cary, bool centerline);

  oMousePoint SizeToPixel(const oMyPoint& size) const;
  oMousePoint SizeToPixelMirror(const oMyPoint& size) const;
  oMousePoint SizeToPixelCelni(const oMyPoint& size) const;
  oMousePoint SizeToPixelMirrorCelni(const oMyPoint& size) const;
  static oMyPoint SizeMirror(const oMyPoint& size) { return {size.x, -size.y}; }
  static oMyPoint SizeCelni(const oMyPoint& size) { return {-size.x, size.y}; }
  void SetHeight(Extended& y) const;
  void DrawLine(Integer startx, Integer starty, Integer endx, Integer endy);
  // Returns the number of steps walked (for the tests of the walk).
  Integer DrawCurve(const oMyPoint& startp, const oMyPoint& endp, const oMyPoint& centerp, Extended Rad,
                    bool Mirror);
  void myTextOut(Integer x, const String& str, bool up);
  static Extended mmToPixel(Extended mm, Extended rozliseni) { return mm / MillimetresPerInch * rozliseni; }
  static Extended PixelTomm(Extended Pixel, Extended rozliseni) { return Pixel / rozliseni * MillimetresPerInch; }
  static Extended Mysqr(Extended x) { return x * x; }

  // The label size for a scale factor q (8 .. 12).
  static Integer LabelSize(Extended q);

  // A dimension label as it is written: its text, the column it is centred
  // on, whether it hangs from the top margin (a vertex) or stands on the
  // bottom margin (an arc's radius), and the pixels its letters cover.
  struct TLabelPlace {
    String Text;
    Integer X = 0;
    bool Up = true;
    TRect Box;
  };
  // Where the labels of the layer go, once an entry point has set the scale
  // and the font: each at its vertex's column or its arc's middle, moved
  // right until it stands clear of the one before it in its row.
  std::vector<TLabelPlace> LabelPlaces() const;

  oLCObject LCObject;
  Extended pomer = 1;
  Extended resolutionx = 96, resolutiony = 96;
  bool celnisoustruzeni = false;
  Extended Scalex = 1, Scaley = 1;
  std::unique_ptr<TBitmap> bitmap;
  Integer margin = 0;
  Integer MarginY = 0;
  oWHCad WHCAD;
  Extended CenterLiney = 0;
  TCanvas* canvas = nullptr;
  Integer CenterLineX = 0;
  oLineStyle line;
  oLineStyle cline;
  oTextStyle txt;
  TColor colorbackground = clWhite;
  Extended PictureHeightmm = 0;
  Extended pictureHeight = 0;
  Extended PictureWidth = 0;
  bool inch = false;

  // What the print window hands the renderer: its scale factor (label size)
  // and, while printing, the printout picture, which scale mode sizes.
  Extended proxscale = 1;
  TBitmap* bmp = nullptr;
  // The heading's place on the canvas, which the centre lines leave out as
  // they leave out the labels (empty: no heading).
  TRect Heading{};

private:
  // Label size, fonts and label room P (pixels); returns P.
  Extended PrepareLabels(Extended rozlisenix, Extended rozliseniy, bool kotovani, Extended secondNumber,
                         const String& suffix);
  Integer FontHeight() const;
  // A line of the pen from one pixel to another, left out where it would
  // cross a label: a straight line across or along the picture.
  void DrawLineAround(Integer startx, Integer starty, Integer endx, Integer endy,
                      const std::vector<TLabelPlace>& labels);
  String Label(Extended v, bool thousands) const;
  Integer Elements() const { return Integer(LCObject.size()) - 1; }  // N
};

// The current printer's geometry.
Extended PrinterOffsetXmm();
Extended PrinterOffsetYmm();
Integer PrinterPaperWidthMm();
Integer PrinterPaperHeightMm();
Integer PrinterDpiX();
Integer PrinterDpiY();
