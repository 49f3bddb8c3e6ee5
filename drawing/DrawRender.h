#pragma once
// Painting a drawing: the background bitmap (stock lines, spindle and
// tailstock, the shown layers as filled sections of the turned part, axis and
// centre lines) and the overlay on the picture the drawing window shows
// (approach moves, border lines, approach-point squares, reference point and
// the pending construction).
//
// The class library has no image control yet, so the picture the window
// shows is a bitmap of the renderer's own: `Picture`. A window shows it and
// sizes it through `ResizeImage`.
#include <memory>

#include "drawing/DrawCurve.h"

class TBitmap;
class TCanvas;

class TDrawRender : public TDrawCurveRenderer {
public:
  // Both bitmaps start at the drawing's size; the background bitmap's brush
  // takes the background colour.
  explicit TDrawRender(TDrawCurve& dc);
  ~TDrawRender() override;

  // ---- the renderer seam of the drawing --------------------------------
  // Rebuilds the whole background bitmap.
  void DrawProduct(TDrawCurve& dc) override;
  // Copies the background bitmap onto the picture at (0, 0).
  void CopyBitmapToImage(TDrawCurve& dc) override;
  // Copies one rectangle of the background bitmap onto the picture.
  void CopyBitmapRectToImage(TDrawCurve& dc, const TRect& Rect) override;
  // Paints the overlay on the picture.
  void Draw(TDrawCurve& dc) override;
  // Sets the picture to the size.
  void ResizeImage(TDrawCurve& dc, Integer width, Integer height) override;
  // Sets the background bitmap to the picture's size.
  void ResizeBitmaps(TDrawCurve& dc) override;

  // The off-screen background (16 bits per pixel) and the shown picture.
  TBitmap* bitmap() const { return FBitmap.get(); }
  TBitmap* Picture() const { return FPicture.get(); }

  // ---- background -----------------------------------------------------------
  // The shown layers, the last listed first, so the first listed lies on top.
  void DrawToBitmap();
  // The selected spindle and tailstock outlines, filled.
  void DrawSpindle();
  // Append the two ends, each clamped to +-32767.
  static void DrawLineToBitmap(Integer startx, Integer starty, Integer endx, Integer endy,
                               oPoleSouradnic& PS);
  // Appends the vertices of the stepped arc (below), each clamped to +-32767.
  static void DrawCurveToBitmap(Integer startx, Integer starty, Integer endx, Integer endy,
                                Integer centerx, Integer centery, Extended Rad, bool Mirror,
                                oPoleSouradnic& PS);

  // ---- overlay -------------------------------------------------------------
  // White squares in `color` on construction points P0 .. P(number - 1),
  // leaving out the centres and guide points of the multi-arc tools.
  void DrawSquare(Integer number, TColor color);
  // White squares in `color` on the two tool-approach points.
  void DrawSquareKnife(TColor color);
  // A line in the contour colour, one row above the given points.
  void DrawLine(Integer startx, Integer starty, Integer endx, Integer endy);
  // Steps the arc from start to end about the centre in the current pen.
  void DrawCurve(Integer startx, Integer starty, Integer endx, Integer endy, Integer centerx,
                 Integer centery, Extended Rad, bool Mirror);
  // The elements of the move buffer in the current pen.
  void DrawMove();
  // The reference-point symbol: a circle with a cross, two quarters filled.
  void KresliReferencniBod();

  // Both arc routines walk the same way. Pixels: S start, E end, C centre;
  // only the sign of Rad counts. Forward (from S) when Rad > 0 and not
  // Mirror or Rad < 0 and Mirror, else backward (from E); either way the
  // walk turns clockwise on the screen in steps of one pixel of arc up to a
  // radius of 100 pixels and 0.01 radian beyond, and ends with a segment to
  // the exact far end once it has passed it. A walk that never passes its
  // end stops after MaxArcSteps steps without the final segment; one that
  // starts on the centre pixel (a backward walk from an end there) cannot
  // move and stops after its first step. A start on the centre gives the
  // straight segment S-E.
  static constexpr Integer MaxArcSteps = 100000;

  // The pen colour of a layer that is not edited: its fill colour less 100,
  // taken on the whole 32-bit value (a red byte below 100 borrows from green).
  static TColor DarkerLayerColor(TColor color);

  // Polygons of the layers that lie wholly outside the bitmap are neither
  // stepped nor painted; the picture is the same. Tests clear it to compare.
  bool SkipOutsideView = true;

private:
  TCanvas* BitmapCanvas() const;
  TCanvas* PictureCanvas() const;
  void PaintElement(const oLCObjectR& e, oPoleSouradnic& PS);
  void DrawConstruction();

  TDrawCurve* FDC;
  // The bitmap's size while the layers are painted: polygons outside it
  // are skipped.
  Integer FViewWidth = 0, FViewHeight = 0;
  // The end point of the element painted last and its two pixels.
  struct MappedPoint {
    oMyPoint at;
    oMousePoint p, m;
    bool valid = false;
  } FLastEnd;
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<TBitmap> FPicture;
};

// Makes every drawing created from now on paint through a TDrawRender.
void InstallDrawRender();
// The renderer of a drawing, or nullptr when it paints through another one
// or none.
TDrawRender* DrawRenderOf(TDrawCurve& dc);
