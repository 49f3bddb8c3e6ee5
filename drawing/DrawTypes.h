#pragma once
// The records of a drawing: points, contour elements, layers and the small
// fixed arrays the drawing keeps for its view and its construction tools.
#include <array>
#include <vector>

#include "classlib/GraphicsTypes.h"
#include "classlib/Types.h"

// A point in drawing units. In longitudinal turning x is Z (along the spindle
// axis) and y is X (the radius); face turning swaps the roles.
struct oMyPoint {
  Extended x = 0;
  Extended y = 0;
  friend bool operator==(const oMyPoint&, const oMyPoint&) = default;
};

// A point in pixels of the drawing area.
struct oMousePoint {
  Integer x = 0;
  Integer y = 0;
  friend bool operator==(const oMousePoint&, const oMousePoint&) = default;
};

// The stock: width along the drawing's x, height along its y. In longitudinal
// turning that is length and diameter, in face turning radius and length.
struct oWHCad {
  Extended width = 0;
  Extended height = 0;
};

// One contour element. ObjType 0 is a line, 1 an arc about Center with the
// signed Radius (>= 0: the upper part of its circle). Speed and Feed -1 mean
// the default, ThreeD 0 means none.
struct oLCObjectR {
  oMyPoint StartPoint;
  oMyPoint EndPoint;
  Byte ObjType = 0;
  oMyPoint Center;
  Extended Radius = 0;
  Extended Speed = 0;
  Extended Feed = 0;
  Extended ThreeD = 0;
  friend bool operator==(const oLCObjectR&, const oLCObjectR&) = default;
};

// One layer's contour, from the left approach point to the right one.
using oLCObject = std::vector<oLCObjectR>;
// The ten layers; layer n (1..10) is entry n - 1, as the editing code indexes
// it with LCObjects[Layer - 1].
using oLCObjects = std::array<oLCObject, 10>;

// A working copy of elements (the move tool and the transformations).
struct oCopy {
  oLCObject LCObject;
};

using oMousePoints = std::array<oMousePoint, 11>;
using oMousePointsReal = std::array<oMyPoint, 11>;
// The shown layers: numbers packed from the first entry, the first 0 ends them.
using oLayers = std::array<Integer, 10>;
// The signed radii of the pending construction's arcs.
using oPolomery = std::array<Extended, 3>;
// A polygon in pixels.
using oPoleSouradnic = std::vector<TPoint>;

// One remembered view of the zoom history. A zoom-out step is stored as the
// marker (0, stock height, 0, stock width) whose values are never read back.
struct oZoomMemmory {
  Extended UpY = 0;
  Extended DownY = 0;
  Extended LeftRealX = 0;
  Extended RightRealX = 0;
  friend bool operator==(const oZoomMemmory&, const oZoomMemmory&) = default;
};
using oZoomMemmoryArray = std::vector<oZoomMemmory>;
