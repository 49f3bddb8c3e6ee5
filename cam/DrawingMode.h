#pragma once
// What a compilation takes from the drawing besides its elements, and the
// extent of the material it keeps clear of: shared by the generator, its
// ways and the check that reads its listing back.
#include <vector>

#include "cam/Door.h"
#include "drawing/DrawTypes.h"

// The drawing's stock and what holds it: what a compilation's setup keeps
// of the drawing besides its unit and turning mode, which it holds as its
// own.
struct TDrawingStock {
  // The drawing's stock (zero when the caller has none). As the listing so
  // far has cut it, with the contours of the layers the runs follow, it
  // bounds what a rapid move must keep clear of: the largest Z and radius
  // of both are published as StockMaxZ and StockMaxX, the stock's own
  // length and radius as StockLength and StockRadius.
  oWHCad Stock;
  // The spindle's chuck and the tailstock as the drawing shows them: the
  // outlines selected in the preferences, in whole millimetres, x along
  // the axis (the chuck's from the stock's left face, the tailstock's from
  // its right end) and y from the axis, both halves. No move may enter
  // them. Without a chuck the bar goes on into the spindle left of the
  // stock at the stock's radius; without a tailstock the right is free.
  std::vector<TPoint> Spindle, Tailstock;
  // Their names, as the preferences list them (empty: none given), for the
  // refusals that name them.
  String SpindleName, TailstockName;
  // Why the chuck or the tailstock chosen could not be read (empty: read,
  // or none chosen). A program is never checked against an outline left out.
  String SpindleFault, TailstockFault;
};

// What the listing takes from the drawing besides its elements.
struct TDrawingMode : TDrawingStock {
  TDrawingMode(bool inch = false, bool faceTurning = false, const oWHCad& stock = {})
      : Inch(inch), Turning(faceTurning) {
    Stock = stock;
  }
  // The drawing's unit: the listing is written in it (published as Inch,
  // 1 for inches, 0 for millimetres).
  bool Inch = false;
  // The turning mode: in face turning the drawing's x is the machine's X
  // (distance from the axis) and its y the machine's Z (published as
  // Facing, 1 or 0). The setup holds this door.
  machining::Door Turning;
};

// The largest machine Z and radius (X) of the stock and of the profiles of
// the layers (their approach elements left out): what the tool must keep
// clear of when it comes and goes in rapid. Beside them the stock's own
// length (the Z of its end or face) and radius, published as StockLength
// and StockRadius: what a pass that starts from the stock starts from.
struct TMaterialExtent {
  Extended MaxZ = 0;
  Extended MaxX = 0;
  Extended StockZ = 0;
  Extended StockX = 0;
};
