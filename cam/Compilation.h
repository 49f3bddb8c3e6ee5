#pragma once
// The NC generator: a drawing's user program becomes the numbered text of an
// NC program. Start code, every macro of the program and end code are
// expanded through the template language; run macros walk a layer's contour
// (contour, 3-D and screw runs), step two layers together for two tools (OCI
// runs) or machine the part of a contour between two Z limits (selection
// runs). Generation works on copies of the drawing's ten layers and on the
// module tables of the loaded post-processor.
#include <functional>
#include <utility>
#include <vector>

#include "cam/DrawingMode.h"
#include "cam/ItmCatalogue.h"
#include "cam/PosFile.h"
#include "cam/Setup.h"
#include "drawing/DrawTypes.h"

class TStrings;

// A listing longer than this is not shown by the programming centre.
constexpr Integer cMaxListingLines = 32700;
// No generation expands more template lines than this, whatever the
// post-processor and the program ask for; the OCI step count is checked
// against it before stepping starts.
constexpr Integer cMaxGeneratedLines = 1000000;

// What the generator reports back while it works. Every member may be empty.
struct TCompileFeedback {
  // The progress label's text and the bar's position and maximum (its
  // minimum is 0).
  std::function<void(const String& caption, Integer position, Integer maximum)> OnProgress;
  // Lets pending window messages through during long runs.
  std::function<void()> OnProcessMessages;
  // The numbered user message n; an empty answer takes the built-in text.
  std::function<String(Integer n)> MessageText;
};

// How a generation ended. Only a complete program may be sent to a machine:
// an incomplete one stopped half-way and its last line says why.
// Tool A's distance from tool X along the profile for the lines of a
// two-tool run from FirstLine on (the listing's unit).
struct TToolDistance {
  Integer FirstLine = 0;
  Extended Distance = 0;
};

struct TCompileResult {
  TCompileResult() = default;
  // A finished or refused compilation; its warnings and what a reader of
  // the listing must know are added afterwards.
  TCompileResult(bool complete, String errorText) : Complete(complete), ErrorText(std::move(errorText)) {}

  bool Complete = false;
  String ErrorText;   // empty for a complete program
  // What the user should know about a listing that was written: parameters
  // a unit change could not convert, say.
  std::vector<String> Warnings;
  // What a reader of the listing must know that its words do not say: the
  // control reads X words as diameters without a G07 (the diameter word 0),
  // and where each two-tool run puts tool A.
  bool AssumeDiameters = false;
  std::vector<TToolDistance> ToolDistances;
};

// Generates the NC program for the module's user program into `output`
// (emptied first). `layers` are the drawing's ten layers, which must stay as
// they are while it runs (while it hands `feedback` the events to process,
// too): the generator reads them where they are, and copies only a layer
// whose elements leave gaps, to close them. Exceptions other than the
// generation's own faults (which end in an error line and an incomplete
// result) reach the caller.
// Before every item, before a run's finalize section and before the end
// code it publishes where the listing so far leaves the tool (ToolZ, ToolX,
// read back from the X and Z words it wrote, the tool starting at the
// reference point) and the way from there to the reference point that keeps
// clear of the stock and the part (AwayZ, AwayX, HomeClear); before a run's
// start section the way from the reference point to the run's approach
// point (ApproachZ, ApproachX, ApproachClear). A way line of a macro
// ("<WayHome>", "<Approach>") is expanded into the legs of a way it plans
// against the material as the listing so far leaves it, each written
// through a rapid macro of the definition file with WayZ and WayX set to
// where the leg ends; where no way is clear the item is refused.
TCompileResult CompileProgram(TStrings& output, const oLCObjects& layers, const String& drawingPath,
                              const String& programNumber, const TCompileFeedback& feedback,
                              const oMyPoint& referencePoint, const TDrawingMode& mode);
// The same of a setup built by machining::BuildSetup (the programming
// centre builds it once for the compilation and the backplot alike).
TCompileResult CompileProgram(TStrings& output, const oLCObjects& layers, const String& drawingPath,
                              const String& programNumber, const TCompileFeedback& feedback,
                              const machining::Setup& setup);

// The index of the first macro whose whole header equals `name` without
// regard to case; -1 when none.
Integer FindPosMacro(const String& name);
// Publishes the parameters of one program item: an empty parameter deletes
// its variable, the others are set (or added as 4.0 for "N", else 4.4).
void LoadItemVariables(const oCLines& parameters);
// Makes target a copy of source (caption, name, index, lists, parameters).
void CopyItmItem(oITMItem& target, const oITMItem& source);

// The material extent of the drawing's stock and layers (see TMaterialExtent).
TMaterialExtent MaterialExtent(const oLCObjects& layers, const machining::Setup& setup);

// ---- Geometry of the runs -------------------------------------------------

// An arc turns clockwise (in the run's sense) for a radius of 0 or less.
bool IsClockwise(Extended radius);
// Whether the arc element, walked from `from` to `to` (its two ends in either
// order), turns counter-clockwise with the drawing's x to the right and y up.
// The radius sign names the side of the centre the arc lies on.
bool ArcWalksCounterClockwise(const oLCObjectR& arc, const oMyPoint& from, const oMyPoint& to);
Extended PointDistance(const oMyPoint& a, const oMyPoint& b);
void CopyContourElement(oLCObjectR& target, const oLCObjectR& source);
// x (in double precision) rounded to a whole number, halves away from zero:
// the number a text with no decimals writes.
Extended RoundHalfAway(Extended x);
// The point at Z on the straight line through start and end.
oMyPoint PointOnLineAtZ(const oMyPoint& start, const oMyPoint& end, Extended z);
// The arc's central angle in degrees, at most 180.
Extended ArcCentralAngle(const oMyPoint& start, const oMyPoint& end, const oMyPoint& centre);
// The point turned about the centre by the angle in degrees: clockwise for a
// radius of 0 or more, counter-clockwise for a negative one (Z right, X up).
oMyPoint RotatePointAboutCentre(const oMyPoint& point, const oMyPoint& centre, Extended angle, Extended radius);

enum TClipPoint : Byte { cpStartPoint, cpEndPoint };
// The element with one of its points moved to the point of the element at Z.
oLCObjectR ClipLineAtZ(const oLCObjectR& element, TClipPoint which, Extended z);
oLCObjectR ClipArcAtZ(const oLCObjectR& element, TClipPoint which, Extended z);
