#pragma once
// The open dialog's thumbnail of a drawing file: the first layer's profile
// as a filled silhouette with its mirror below the axis, the axis, limit and
// stock lines, and the stock size in the lower right corner. The file is
// read by the drawing file reader; a missing, foreign or damaged file gives
// a picture in the background colour only.
#include "classlib/ExtCtrls.h"
#include "drawing/DrawTypes.h"

class TDrawSetup;

class TPreview : public TObject {
  KESTRANE_CLASS(TPreview, TObject)
public:
  TPreview(TDrawSetup* Set_up, TImage* Image);

  void LoadFromFile(const String& FileName, TImage* imx);
  // Fills the whole picture of imx with the colour and has it painted again
  // on the screen: a picture that shows no file.
  static void Blank(TImage* imx, TColor Color);

  TImage* Im = nullptr;
  TDrawSetup* Setup = nullptr;
  oLCObject LCPreview;
  Integer Width = 0, Height = 0;
  Extended Scale = 1;
  Integer margin = 0;
  oWHCad WHCad;
  Extended CenterLiney = 195;
  Extended Limit = 0;
  bool CelniSoustruzeni = false;
  Extended CelniMezera = 0;

  void SetScale();
  void DrawToPreview(bool inch);
  oMousePoint SizeToPixel(const oMyPoint& p) const;
  oMousePoint SizeToPixelMirror(const oMyPoint& p) const;
  oMousePoint SizeToPixelCelni(const oMyPoint& p) const;
  oMousePoint SizeToPixelMirrorCelni(const oMyPoint& p) const;
  // The contour height at xy.x into xy.y (unchanged where no element spans).
  void Test(oMyPoint& xy) const;
  static Extended Vzdalenost(const oMousePoint& p1, const oMousePoint& p2);

private:
  TCanvas* Canvas() const;
  void FillBackground();
  void DrawCurve(Integer startx, Integer starty, Integer endx, Integer endy, Integer centerx, Integer centery,
                 Extended Rad, bool Mirror);
  void Segment(const oMousePoint& a, const oMousePoint& b);
  // A connector from a to one pixel beyond b's row, so b's pixel is set.
  void Connector(const oMousePoint& a, const oMousePoint& b);
};
