#pragma once
// What one compilation, and the backplot of its listing, take from the
// drawing and the loaded post besides the drawing's elements: built once by
// BuildSetup and held, never copied, by the generator, its runs, its way
// planner, the model and the check that reads the listing back. The post's
// header is read here and nowhere else of those: a value in the listing's
// unit is turned into it once.
#include "cam/Door.h"
#include "cam/DrawingMode.h"
#include "cam/Refusals.h"
#include "core/Units.h"

namespace machining {

struct Setup {
  // The turning mode: between machine coordinates and the profile's terms.
  Door Turning;
  // The drawing's unit, which the listing is written in, and millimetres
  // per listing unit.
  bool Inch = false;
  double Unit = 1;
  // The last digit the post writes a run's coordinates with: a move that
  // follows the part's contour lies within it.
  double Digit = 1e-5;
  // The post's depth of cut (infinite: none), its clearance from the
  // material and the fixtures at a tool change, and that of a way from the
  // fixtures, all in the listing's unit.
  double MaxDepth = 0;
  double ToolChangeClearance = 0;
  Extended FixtureClearance = 0;
  // The rule a rapid move is held to: how close to a surface it may come
  // only for how long, in the listing's unit.
  double RubClearance = 0, RubLength = 0;
  // The post's tool change writes a T word without an M06: the control
  // changes the tool on the T word alone.
  bool ToolChangeOnT = false;
  // The post's sequence numbers: whether the lines take them, whether the
  // first line (the start code's) and the last keep theirs, the letter
  // written before them, the first and the step.
  bool Numbered = true, NumberFirst = false, NumberLast = false;
  String NumberLetter = u"N";
  Integer NumberStart = 10, NumberStep = 5;
  // The angle in degrees at which the control's threading cycle feeds in
  // along the flank; below 0 where the post states none.
  double ThreadInfeed = -1;
  // An OCI run's step: a length in millimetres in the post, the same
  // length in the listing's unit here: an inch drawing steps as far as a
  // millimetre one (chords that much longer would cut into the part).
  double OCIStep = 0;
  // The drawing's stock and the chuck and tailstock it shows, and the
  // stock as the model takes it: its length along the profile, its top (a
  // radius, or a disc's thickness; 0 where the drawing gives no stock to
  // model) and its diameter.
  TDrawingStock Drawing;
  double StockLength = 0, StockTop = 0, StockDiameter = 0;
  // The reference point, in machine terms (Z, X a radius).
  Extended HomeZ = 0, HomeX = 0;
  // The post-processor's definition file, by the name the program shows
  // it under: where a refusal tells the user to change its header.
  String PostFile;
  // The most lines the generation expands before it refuses the program;
  // 0: cMaxGeneratedLines. Fewer only where a listing so long would take
  // too long to write.
  Integer MostLines = 0;

  bool FaceTurning() const { return Turning.FaceTurning(); }
  // A length in millimetres in the listing's unit, to the precision of a
  // way's arithmetic.
  Extended InUnit(Extended mm) const { return Inch ? mm / MillimetresPerInch : mm; }
  // What a refusal's words need of the setup: the unit, the fixtures'
  // names, the post's file.
  Wording Words() const { return {Inch, Unit, Drawing.SpindleName, Drawing.TailstockName, PostFile}; }
};

// Whether a line of the post's macros changes the tool: an M word of 6,
// written M6, M06 or M006 as the control reads them all. The tool change's
// clearance and the ways that keep it follow this one reading.
bool ChangesTool(const String& line);

// The setup of the drawing `drawing` with its reference point (a drawing
// point: in face turning its x is the machine's X) under the post loaded.
Setup BuildSetup(const TDrawingMode& drawing, const oMyPoint& referencePoint);

}  // namespace machining
