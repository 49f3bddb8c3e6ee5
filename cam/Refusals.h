#pragma once
// What is wrong with a listing, as the rule that found it knows it: a kind
// and its numbers, no words. The rules judge; Word, here alone, says what
// they found in the user's language, so that a rule's text is found in
// one place and a rule that finds nothing builds none.
#include <array>

#include "cam/ListingReader.h"
#include "classlib/SysUtils.h"
#include "classlib/Types.h"

namespace machining {

// What a fault's words need besides its own numbers: the unit its lengths
// are written in (millimetres per listing unit, and whether that is an
// inch), and the names the drawing gives its chuck and its tailstock
// (empty: none given).
struct Wording {
  bool Inch = false;
  double Unit = 1;
  String SpindleName, TailstockName;
};

// What moved: a rapid or a feed move of the first tool, or tool A.
enum class Mover : unsigned char { Rapid, Feed, ToolA };

// What a move came too close to, or ran into.
enum class Surface : unsigned char { Part, Material, Chuck, Bar, Tailstock };

// The kinds of fault, and of what to change. The numbers each takes are
// in the listing's unit, X as a radius, unless it says otherwise.
enum class Says : unsigned char {
  Nothing,
  // Refusals.
  NotHeld,            // N: the stock's diameter, the collet's face's radius
  DrillTooWide,       // N: the drill's diameter, the stock's
  MeetsFixture,       // Who, On; N: the point met (Z, X)
  LineRefused,        // Reason, Line
  RapidThrough,       // Who; N: how deep
  IntoPart,           // Who; N: how deep
  TooDeep,            // Who; N: the depth, the bound
  AboveCrest,         // N: how far above the crest the material stands
  InsideCrest,        // N: how far inside it
  ToolAUnplaced,      // tool A moves along the profile before it is placed
  RunsAlong,          // Who, On; N: how long, the clearance, where it starts (Z, X)
  CutsThroughHeld,    // Who; N: the Z
  ToolChangeInside,   // On, Line; N: where (Z, X), the clearance
  // The tool changed at the reference point, too close: Line, On; N: where
  // (Z, X), how far, the clearance; and the point that would do (Z, X).
  ToolChangeAtHome, ToolChangeAtHomeFront, ToolChangeAtHomeAbove,
  ToolChangeTooClose, // On, Line; N: where (Z, X), how far, the clearance
  ToolAAtToolChange,  // On, Line; N: where tool A stands (Z, X), how far, the clearance
  BelowLaterRun,      // Who, Caption; N: how deep, the layer, where (Z, X), the item (from 1)
  AboveLaterBore,     // as BelowLaterRun, above a bore's wall
  // What the item is told.
  BelowDrawnPart,     // Caption: the part's layers; N: how deep, how many layers; the move's place (Placed)
  NoMaterial,
  LeadOutReplaced,    // N: the layer, the drawn lead-out's far end (Z, X), the step off's end (Z, X)
  // What to change.
  ClearOfChuck,
  ClearOfBar,         // N: the bar's diameter
  ClearOfTailstock,
  StepOffSurface,     // N: the clearance
  RapidsAwayFrom,     // On; N: the clearance
  RapidInFront,       // N: the point (Z, X), the Z to go in front of
  RapidOnAxis,        // N: the point (Z, X), the Z to go to
  RapidAbove,         // N: the point (Z, X), the radius to go above
  RoughEndCorner,     // Across; N: the part's end, the corner's height
  FromOtherEnd,       // Across; N: the part's end, the stub's height
  DrillBoreFirst,     // N: the bore's radius, its Z, the Z to drill to, the drill's least and greatest radius
  BoreOutFirst,       // N: the radius to bore out to
  FacingPassFirst,    // N: the Z to face to
  RoughingPassFirst,  // N: the radius to rough to
  LaterItemFinishes,
  // A way the planner finds blocked (WayFault).
  AlongAtHomeLevel,   // To, Where; N: the reference point's radius, the Z of the point
  HomeOnSurface,      // At, Clearance, Where
  HomeInside,         // At, Where
  StartOnSurface,     // To, At, Clearance, Where
  StartInside,        // To, At, Where
  BoreNotOpen,        // To; N: the point along the profile and its height
  SelectionNotDrilled, // To, At; N: the Z to drill to, the drill's least diameter
  InsideLeadIn,       // To, At; N: where the bore is open along the axis
  LeadInOnSurface,    // To, At, Clearance, Where, Past
  LeadInInside,       // To, At, Where, Past
  WayThrough,         // Home, From, To, At; Move, Where: the point to move and where
  WayThroughHome,     // Home, From, To, At; Where: where the reference point goes
  WayMeetsFixture,    // Home, From, To, At, On, Clearance
  LeadInMeets,        // Move, At, On, Clearance; Where, N: the nearest value that keeps clear
};

// A fault and what to change (Advice, its own numbers in A), with the
// place of the move it was found in (Placed: From, To and its Line).
struct Fault {
  Says What = Says::Nothing;
  Mover Who = Mover::Rapid;
  Surface On = Surface::Material;
  Refusal Reason = Refusal::Unreadable;
  // The end of the part named as a diameter (facing), not as a Z.
  bool Across = false;
  std::array<double, 7> N{};
  String Line, Caption;
  Says Advice = Says::Nothing;
  Surface AdviceOn = Surface::Material;
  std::array<double, 5> A{};
  bool Placed = false;
  ZX From, To;
  bool Empty() const { return What == Says::Nothing; }
};

// The words of a fault: the fault, where its move was, and what to change.
String Word(const Fault& fault, const Wording& wording);

// The points a refusal of a way names by what they are.
enum class Named : unsigned char {
  Nothing,
  CycleStart,
  SelectionStart,
  ToolXFirstStep,
  ApproachPoint,
  LeftApproachPoint,
  RightApproachPoint,
};

// Where a refusal of a way tells the user to take a point: beyond a Z,
// above a diameter (and, for a point typed as a radius, above it in the
// Points window or in the layer's drawing), or, near the stock's far end,
// outside a diameter or beyond a Z instead; a lead-in's approach point at
// most or at least a Z or a diameter. The values are rounded the way that
// keeps clear.
enum class Toward : unsigned char {
  Nowhere,
  BeyondZ,
  AboveDiameter,
  AboveInPoints,
  AboveInDrawing,
  OrOutsideDiameter,
  OrBeyondZ,
  AtMostZ,
  AtLeastZ,
  AtMostDiameter,
  AtLeastDiameter,
};

// A way the planner cannot take, and what to change, in the profile's
// terms where it says so and otherwise in machine Z and X (a radius), in
// the listing's unit, kept at the planner's precision.
struct WayFault {
  Says What = Says::Nothing;
  bool Home = false;                 // the way goes to the reference point
  Named To = Named::Nothing;         // the point it goes to (Nothing: the reference point)
  Named Move = Named::Nothing;       // the point to move instead
  std::array<Extended, 2> From{}, At{};  // where the way starts, and the point named (Z, X)
  Extended Clearance = 0;            // the post's
  Toward Where = Toward::Nowhere;    // where to take the point
  Extended WhereAt = 0;
  Toward Past = Toward::Nowhere;     // or there, near the stock's far end
  Extended PastAt = 0;
  Surface On = Surface::Chuck;       // the fixture met
  std::array<Extended, 2> N{};
  bool Empty() const { return What == Says::Nothing; }
};

String Word(const WayFault& fault, const Wording& wording);

}  // namespace machining
