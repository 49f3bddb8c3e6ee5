#pragma once
// The backplot of a generated NC program: the listing reader (the one the
// generator's check reads it with) turns its lines into moves of the two
// tools (X and A), the moves become contour elements in drawing
// units, and the elements become two equally long lists of pixel points that
// the programming centre's playback draws a few at a time. Everything here is
// plain data; the window draws what these routines compute.
#include <array>
#include <functional>
#include <vector>

#include "cam/Compilation.h"
#include "cam/Door.h"
#include "classlib/Types.h"
#include "drawing/DrawTypes.h"

class TStrings;

// One remembered zoom of the backplot, in drawing units.
struct oZoomSimulMemmory {
  oMyPoint zoomstart;
  oMyPoint zoomend;
};
using oZoomSimulMemmoryArray = std::vector<oZoomSimulMemmory>;
using oSouradnice = std::vector<oMousePoint>;

// What the backplot reads from the simulation setup window's controls, and
// what the compilation knows of the listing that the listing's words do not
// say.
struct TSimulationInputs {
  Extended StartZ = 0;
  Extended StartX = 0;
  bool UseRefPoint = false;
  oMyPoint ReferencePoint;   // the drawing's reference point (in face turning its x is the machine's X)
  // Tool A's distance from tool X along the profile, in millimetres: the
  // setup's, for a listing that does not place tool A itself.
  Extended XADistance = 104;
  // In face turning the A word is tool A's Z, and the distance runs along X.
  machining::Door Turning;
  bool Inch = false;         // the listing's (the drawing's) unit
  // The control reads X words as diameters without a G07.
  bool AssumeDiameters = false;
  // Where the listing's two-tool runs place tool A, in the listing's unit.
  std::vector<TToolDistance> ToolDistances;
};

// Progress while building or rasterising: position, maximum; and a chance to
// let pending window messages through.
struct TBackplotProgress {
  std::function<void(Integer position, Integer maximum)> OnProgress;
  std::function<void()> OnProcessMessages;
};

// Zoom gestures of the picture.
enum TBackplotGesture : Byte { bgRectangle = 0, bgClick = 1, bgCtrlClick = 2 };

// No element is split into more points than this, whatever its span; pixel
// coordinates are kept within +-cBackplotPixelLimit.
constexpr Integer cBackplotMaxSteps = 8192;
constexpr Extended cBackplotPixelLimit = 32767;
// Neither point list grows beyond this many points; the rest of a longer
// program is left out of the picture (Truncated).
constexpr size_t cBackplotMaxPoints = 4000000;

// The backplot's state: paths, point lists and view.
struct TBackplot {
  // Layer 0 is the X path, layer 1 the A path; the others stay empty.
  oLCObjects Paths;
  // The start point the last SimulateProgram used (Z, X).
  oMyPoint StartPoint;
  oSouradnice PointsX;
  oSouradnice PointsA;
  Integer N = 0;            // last index of both point lists
  bool Truncated = false;   // the point lists were cut at cBackplotMaxPoints
  // The line (from 0) the control refuses and stops at, where the paths
  // end; -1 when it reads the whole listing.
  Integer StoppedAt = -1;

  // View.
  Extended rangeZ = 0;
  Extended rangeX = 0;
  Extended scale = 1;       // pixels per drawing unit
  Extended margin = 0;      // pixel column of Z = 0
  Extended baseline = 0;    // pixel row of the spindle axis
  Extended XADistance = 0;  // the setup's, in the drawing's unit
  Extended UnitFactor = 1;  // millimetres per drawing unit
  // The tools the picture draws: only their paths count for the fitted
  // view. A tool not drawn (tool A stands, by default, 104 mm along Z
  // from tool X) would otherwise shrink the part that is.
  bool ShowX = true;
  bool ShowA = true;
  Integer Width = 0;        // the picture's size
  Integer Height = 0;

  // Zoom.
  oMousePoint ZoomStart;
  oMousePoint ZoomEnd;
  bool Zoomed = false;
  bool ZoomOutMode = false;
  TBackplotGesture Gesture = bgRectangle;
  oZoomSimulMemmoryArray ZoomHistory;

  // Playback.
  Integer Current = -1;
};

// Builds both paths from the moves the listing reader makes of the program
// lines: the control's modal state, diameter mode (G07, G08, or assumed),
// cycles expanded into their moves. The paths end where the control stops,
// at the first line it refuses (StoppedAt). Without the reference point as
// the start, the X tool begins at the first Z and X the program states
// before that line. Tool A
// stands at its A word (its cross position, or its Z in face turning), at
// the run's tool distance from tool X; before its first A word at the
// start's.
void SimulateProgram(TBackplot& bp, const TStrings& program, const TSimulationInputs& inputs,
                     const TBackplotProgress& progress = {});
// The same of the compilation's setup: its turning mode, unit and
// reference point stand for the inputs'.
void SimulateProgram(TBackplot& bp, const TStrings& program, const machining::Setup& setup,
                     const TSimulationInputs& inputs, const TBackplotProgress& progress = {});

// The centre of the arc from `a` to `b` with the signed radius; false when
// none exists (a radius shorter than half the chord, or no chord at all).
bool ArcCenterFromRadius(const oMyPoint& a, const oMyPoint& b, Extended radius, bool side, oMyPoint& result);

// Drawing units to pixels as reals (not rounded) and rounded; and back.
oMyPoint UnitsToPixelReal(const TBackplot& bp, const oMyPoint& p);
oMousePoint UnitsToPixel(const TBackplot& bp, const oMyPoint& p);
oMyPoint PixelToUnits(const TBackplot& bp, const oMousePoint& p);

// The stock extent from the drawing (turned at the door: exchanged for face
// turning) and the drawing's unit.
void SetBackplotStock(TBackplot& bp, const oWHCad& stock, const machining::Door& door, bool inch);
void SetBackplotStock(TBackplot& bp, const machining::Setup& setup);

// View changes on a picture of width x height pixels.
void FitBackplotView(TBackplot& bp, Integer width, Integer height);
// False when refused (beyond the zoom limit); nothing changes then.
bool ZoomToRect(TBackplot& bp, bool record);
void ZoomOutStep(TBackplot& bp);
void ZoomBack(TBackplot& bp);
void TrimToView(TBackplot& bp);

// The zoom a mouse release in the picture asks for, from the press point and
// the pointer: with `ctrl` (exactly Ctrl held) the Ctrl-click gesture; else,
// when zoomed is set, the dragged rectangle, or for a drag under 20 x 20
// pixels a click window of half the picture around the pointer. With the left
// button and Ctrl the rectangle is the picture widened by a tenth per side.
// Sets ZoomStart, ZoomEnd and Gesture.
void BackplotMouseZoom(TBackplot& bp, const oMousePoint& press, const oMousePoint& pointer, bool ctrl,
                       bool leftHeld);

// Whether a mouse zoom to the normalised rectangle would be refused: beyond
// the zoom limit, or a Ctrl zoom-out below the scale 0.1.
bool BackplotZoomRefused(const TBackplot& bp, const oMousePoint& from, const oMousePoint& to, bool ctrlZoomOut);

// Chooses the view (fit, or the zoom the gesture asks for) for a picture of
// width x height pixels and builds the point lists.
void RasterisePaths(TBackplot& bp, Integer width, Integer height, bool fromMouse,
                    const TBackplotProgress& progress = {});

// One line the playback draws on the off-screen bitmap.
struct TBackplotSegment {
  oMousePoint from;
  oMousePoint to;
  Byte tool = 0;  // 0 the X tool (first colour), 1 the A tool (second colour)
};

// The lines of one timer tick: advances bp.Current by count and returns the
// traces and their mirror images about the axis, X tool first.
std::vector<TBackplotSegment> DrawPathSegments(TBackplot& bp, Integer count, bool showX, bool showA);
// The pixel row of the axis line.
Integer BackplotAxisRow(const TBackplot& bp);

// The tool symbol with its tip at `tip`, turned by `angle` radians: the five
// corners of its polygon and the centre for its caption.
struct TToolSymbol {
  std::array<oMousePoint, 5> corners;
  oMousePoint captionCentre;
  char16_t caption = u'X';
};
TToolSymbol ToolSymbolAt(const oMousePoint& tip, Extended angle, char16_t caption);
// The symbols drawn at point i: X first when shown, then A when shown.
// `angleDegrees` is the setting simKnifeTurning.
std::vector<TToolSymbol> DrawTools(const TBackplot& bp, Integer i, Extended angleDegrees, bool showX, bool showA);
