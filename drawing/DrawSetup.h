/*
 * Keeps colours, pen styles, snapping values and machine outlines as plain public fields; the view
 * code reads them through Setup when it maps points, so a changed value takes effect at the next
 * mapping.
 */
#pragma once
// The drawing options that every open drawing shares.
#include <array>

#include "classlib/GraphicsTypes.h"
#include "classlib/Object.h"
#include "drawing/Outlines.h"

class TDrawSetup : public TObject {
  KESTRANE_CLASS(TDrawSetup, TObject)
public:
  TDrawSetup();

  TColor ColorPoint;
  TColor ColorCross;
  TColor ColorLine;
  TColor ColorBackground;
  TColor ColorLeftBorder;
  TColor ColorRightBorder;
  TColor ColorCenterLine;
  TColor ColorLimitLine;
  TColor colorLimitUpLine;
  TColor ColorKnife;
  TColor ColorPointKnife;
  TColor ColorFirstKnife;
  TColor ColorSecondKnife;
  TColor ColorSpindlePen;
  TColor ColorSpindleBrush;
  TPenStyle StyleCenterLine;
  TPenStyle StyleLimitLine;
  TPenStyle StyleLimitUpLine;
  TPenStyle StyleKnife;
  TPenStyle StyleLine;
  // The fill colour of layers 1..10, in entries 0..9.
  std::array<TColor, 10> LayerBackgroundProduct;
  // In pixels, compared by strict less-than, so 0 turns snapping to contour features off.
  Integer SnapRange;
  bool Inch;
  Integer PointSize;
  // Grid spacing in drawing units; 0 leaves that coordinate unsnapped.
  Extended stepx;
  Extended stepy;
  Integer krok;
  oSpindle Spindle;
  oSpindle Tailstock;
  bool SpindleShow;
  bool FreeLeadingPoint;
};
