#pragma once
// What is wrong with a listing, or with a job the generator or a run
// cannot write, as the rule that found it knows it: a kind and its numbers
// by name, no words. The rules judge; Word, here alone, says what they
// found in the user's language, so that a rule's text is found in one
// place and a rule that finds nothing builds none.
#include <variant>

#include "cam/ListingReader.h"
#include "classlib/SysUtils.h"
#include "classlib/Types.h"

struct oVariable;

namespace machining {

// What a fault's words need besides its own numbers: the unit its lengths
// are written in (millimetres per listing unit, and whether that is an
// inch), the names the drawing gives its chuck and its tailstock
// (empty: none given), and the loaded post-processor's definition file by
// its name, where the header's values the advice names are changed.
struct Wording {
  bool Inch = false;
  double Unit = 1;
  String SpindleName, TailstockName;
  String PostFile;
};

// What moved: a rapid or a feed move of the first tool, or tool A.
enum class Mover : unsigned char { Rapid, Feed, ToolA };

// What a move came too close to, or ran into.
enum class Surface : unsigned char { Part, Material, Chuck, Bar, Tailstock };

// The kinds of fault, and of what to change. The numbers each carries
// are named in the struct of Fault::N, Fault::A or WayFault::N it names;
// they are in the listing's unit, X as a radius, unless the struct says
// otherwise.
enum class Says : unsigned char {
  Nothing,
  // Refusals.
  NotHeld,            // NotHeldBy
  DrillTooWide,       // Widths
  MeetsFixture,       // Who, On; Met
  LineRefused,        // Reason, Line
  RapidThrough,       // Who; Depth
  IntoPart,           // Who; Depth
  TooDeep,            // Who; DepthOfCut
  AboveCrest,         // PastCrest
  InsideCrest,        // PastCrest
  ToolAUnplaced,      // tool A moves along the profile before it is placed
  ToolAPlacedAlong,   // the line that first places tool A also moves along the profile
  PastAxis,           // Who; PastAxis
  RunsAlong,          // Who, On; Along
  CutsThroughHeld,    // Who; Through
  ToolChangeInside,   // On, Line; ToolChange
  // The tool changed at the reference point, too close: Line, On;
  // ToolChange with the point that would do.
  ToolChangeAtHome, ToolChangeAtHomeFront, ToolChangeAtHomeAbove,
  ToolChangeTooClose, // On, Line; ToolChange
  ToolAAtToolChange,  // On, Line; ToolChange, where tool A stands
  BelowLaterRun,      // Who, Caption; LaterCut
  AboveLaterBore,     // as BelowLaterRun, above a bore's wall
  // What the item is told.
  BelowDrawnPart,     // Caption: the part's layers; PartCut; the move's place (Placed)
  NoMaterial,
  LeadOutReplaced,    // LeadOut
  // What to change.
  ClearOfChuck,
  ClearOfBar,         // Bar
  ClearOfTailstock,
  StepOffSurface,     // Keep
  RapidsAwayFrom,     // On; Keep
  RapidInFront,       // RapidTo: the Z to go in front of
  RapidOnAxis,        // RapidTo: the Z to go to
  RapidAbove,         // RapidTo: the radius to go above
  RoughEndCorner,     // Across; PartEnd: the corner's height
  FromOtherEnd,       // Across; PartEnd: the stub's height
  FaceStubFirst,      // Across; PartEnd: the stub's height
  DrillBoreFirst,     // BoreToDrill
  BoreOutFirst,       // Level: the radius to bore out to
  FacingPassFirst,    // Level: the Z to face to
  RoughingPassFirst,  // Level: the radius to rough to
  ThinnerFaceAllowance, // Across; FaceAllowance: the part's face, the furthest the outline's may stand
  FeedDownFaceFirst,  // Across; FaceAllowance: the part's face, the far limit of a selection from it, its layer
  // Both: a thinner allowance, and a selection down the face that takes
  // what is left of it. Across; FaceAllowance: all four.
  ThinnerFaceAllowanceAndFeedDown,
  OutlineIntoGroove,  // Across; Groove: its faces, the level to draw the outline down to
  LaterItemFinishes,
  // A way the planner finds blocked (WayFault).
  AlongAtHomeLevel,   // To, Where; HomeLevel
  HomeOnSurface,      // At, Clearance, Where
  HomeInside,         // At, Where
  StartOnSurface,     // To, At, Clearance, Where
  StartInside,        // To, At, Where
  BoreNotOpen,        // To; InBore
  SelectionNotDrilled, // To, At; DrillTo
  InsideLeadIn,       // To, At; OpenAt
  LeadInOnSurface,    // To, At, Clearance, Where, Past
  LeadInInside,       // To, At, Where, Past
  WayThrough,         // Home, From, To, At; Move, Where: the point to move and where
  WayThroughHome,     // Home, From, To, At; Where: where the reference point goes
  WayMeetsFixture,    // Home, From, To, At, On, Clearance
  LeadInMeets,        // Move, At, On, Clearance; Where, WhereAt: the nearest value that keeps clear
};

// A fault and what to change (Advice, its own numbers in A), with the
// place of the move it was found in (Placed: From, To and its Line).
// Each kind carries its numbers in a struct of its own, read by name: the
// wording reads the struct its kind names, and a fault told with another
// throws (std::bad_variant_access) rather than word numbers it lacks.
struct Fault {
  // The numbers of the fault.
  struct NotHeldBy { double StockDiameter, ColletFaceRadius; };
  struct Widths { double DrillDiameter, StockDiameter; };
  struct Met { ZX At; };                         // the point met
  struct Depth { double Depth; };                // how deep
  struct DepthOfCut { double Depth, Bound; };
  struct PastCrest { double Past; };             // how far above the crest, or inside it, the material stands
  struct Along { double Length, Clearance; ZX From; };  // how long, closer than what, where it starts
  struct Through { double Z; };
  // Where the tool was changed (or tool A stood), how far from what it
  // met, the clearance; at the reference point, the point that would do.
  struct ToolChange { ZX At; double Away, Clearance; ZX WouldDo = {}; };
  // How deep, below (or above) which layer, where, the item (from 1).
  struct LaterCut { double Depth; Integer Layer; ZX At; Integer Item; };
  struct PartCut { double Depth; size_t Layers; };  // how deep, how many layers the part is
  struct PastAxis { ZX At; };                     // where a tool went past the axis (its own point)
  // The layer, the drawn lead-out's far end, the step off's end.
  struct LeadOut { Integer Layer; ZX Drawn, StepOff; };
  // The numbers of what to change.
  struct Bar { double Diameter; };
  struct Keep { double Clearance; };
  struct RapidTo { ZX Point; double Bound; };    // the point the rapid goes to, and where to take it
  struct PartEnd { double End, Height; };        // the part's end, and how high what stands there
  // The bore's radius and Z, the Z to drill to, the drill's least and
  // greatest radius; the hole the stock has already, shallower than the
  // bore (its radius, 0: none, and the Z it ends at).
  struct BoreToDrill {
    double BoreRadius, BoreZ, DrillTo, LeastRadius, GreatestRadius;
    double HoleRadius = 0, HoleEnd = 0;
  };
  struct Level { double Level; };
  // Along the profile (a Z, or a radius in face turning): the face of
  // the part an allowance stands in front of, and a limit in front of it;
  // the far limit of a selection from the face (where Limit is another),
  // and the layer such a selection follows, as the program window numbers
  // it (0: not known).
  struct FaceAllowance {
    double Face, Limit;
    double End = 0;
    Integer Layer = 0;
  };
  // A groove of the part between two faces, and a level in it.
  struct Groove { double From, To, Level; };

  Says What = Says::Nothing;
  Mover Who = Mover::Rapid;
  Surface On = Surface::Material;
  Refusal Reason = Refusal::Unreadable;
  // The end of the part named as a diameter (facing), not as a Z.
  bool Across = false;
  std::variant<std::monostate, NotHeldBy, Widths, Met, Depth, DepthOfCut, PastCrest, Along, Through, ToolChange,
               LaterCut, PartCut, LeadOut, PastAxis>
      N;
  String Line, Caption;
  Says Advice = Says::Nothing;
  Surface AdviceOn = Surface::Material;
  std::variant<std::monostate, Bar, Keep, RapidTo, PartEnd, BoreToDrill, Level, FaceAllowance, Groove> A;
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

// A point a refusal of a way names, in machine Z and X (a radius).
struct WayPlace {
  Extended Z = 0, X = 0;
};

// A way the planner cannot take, and what to change, in the profile's
// terms where it says so and otherwise in machine Z and X (a radius), in
// the listing's unit, kept at the planner's precision.
struct WayFault {
  // The numbers of the fault.
  struct HomeLevel { Extended HomeRadius, Z; };   // the reference point's radius, the Z of the point
  struct InBore { Extended Along, Height; };      // the point, along the profile and its height
  struct DrillTo { Extended Z, LeastDiameter; };  // the Z to drill to, the drill's least diameter
  struct OpenAt { Extended Z; };                  // where the bore is open along the axis

  Says What = Says::Nothing;
  bool Home = false;                 // the way goes to the reference point
  Named To = Named::Nothing;         // the point it goes to (Nothing: the reference point)
  Named Move = Named::Nothing;       // the point to move instead
  WayPlace From, At;                 // where the way starts, and the point named
  Extended Clearance = 0;            // the post's
  Toward Where = Toward::Nowhere;    // where to take the point
  Extended WhereAt = 0;
  Toward Past = Toward::Nowhere;     // or there, near the stock's far end
  Extended PastAt = 0;
  Surface On = Surface::Chuck;       // the fixture met
  std::variant<std::monostate, HomeLevel, InBore, DrillTo, OpenAt> N;
  bool Empty() const { return What == Says::Nothing; }
};

String Word(const WayFault& fault, const Wording& wording);

// The generator's and the runs' own refusals: a job they cannot write, by
// the rule it breaks and what that names, in the drawing's unit (X as a
// radius, Z and X of the machine where a point is named). Word says them
// here, beside the check's and the planner's faults.
namespace job {
struct VariableMissing { String Name; };          // a variable the run reads is not published
struct OciStepNotPositive {};
struct ArcsTooLarge { Integer Layer; };           // its arcs need more lines than a listing holds
struct NoOciTemplate { String Macro; };
// One tool would leave its layer unfinished: to let it reach its start
// the other (walked) tool would have to run on past the axis, from Near to
// Far (radii). A layer that begins at the axis (AtAxis) would have to
// begin at BeginAt (a radius) instead.
struct PastTheAxis {
  bool Backward;                                  // tool A walks its layer, tool X follows
  Integer SampledLayer;
  Extended Near, Far;
  bool AtAxis;
  Extended BeginAt;
};
// In face turning the walked tool would leave its layer unfinished from
// From in to To (radii, From nearer the axis): there the other tool, the
// tool distance nearer the axis, would run past it, to Past. A distance no
// longer than Distance lets both tools finish.
struct AxisLeftUnfinished {
  bool Backward;                                  // tool A walks its layer, tool X follows
  Integer WalkedLayer;
  Extended From, To, Past, Distance;
};
struct OciStepTooSmall { Extended Step; };        // the program would outgrow a listing
// One tool would leave its layer unfinished: to let it reach its end the
// walked tool would have to run on beyond its own layer's end, from Near
// to Far, through the stock, whose surface stands at StockAway (a Z in
// face turning, else a radius).
struct ThroughTheStock {
  bool Backward;
  Integer SampledLayer, WalkedLayer;
  WayPlace Near, Far;
  bool Face;
  Extended StockAway;
};
// A selection's Start and End are one: named by the captions the user
// types them under.
struct StartIsEnd { String Start, End; };
// A selection's limits lie outside the layer's, First..Last (radii in
// face turning, else Z).
struct SelectionOutside { bool Face; Extended Start, End, First, Last; };
struct NoLimitElement { Integer Layer; Extended Limit; };  // no element of the layer holds the limit
struct ScrewTooFew {};                            // Screw rounds to no pass
struct ScrewTooLong { Extended Screw; };          // its passes would outgrow a listing
// The generator's own: a chuck or a tailstock chosen in the preferences
// whose outline could not be read (Name empty: the file holds none of
// that name; Fault says what went wrong).
struct FixtureUnread { Surface Which; String Name, Fault; };
struct NoWayMacro { String Macro, Item; };        // the rapid macro the way of Item is written with
struct WayPointUnnamed { String Line, Macro; };   // a way's line without its Z and X
struct ApproachOutsideRun { String Macro; };
struct TooManyLines {};
struct UnknownVariable { String Macro, Variable, Line; };
// A move's feed or speed (Name) of Macro written as no value above 0;
// Value: the variable as it stands, none where it is not defined.
struct NotAboveZero { String Name, Macro; const oVariable* Value; };
struct NoMoveTemplate { String Macro, Kind; };
struct NoSuchLayer { String Parameter; Integer Layer; };  // the parameter that names it
struct EmptyLayer { Integer Layer; String Variable; };
struct NoStartCode {};
struct PostErrors { String First; bool More; };   // the post's or the catalogue's first malformed line
struct SequenceNumbers { Integer Start, Step; };
struct UnitAsked { bool DrawingInInches; String Parameter; };  // an item's Inch parameter says the other unit
// An outside groove or thread of the catalogue given inside a bore: the
// item's caption, its clear (crest) diameter and its Z (from Z1 to Z2).
struct GrooveInBore { String Item; double ClearDiameter, Z; };
struct ThreadInBore { String Item; double CrestDiameter, Z1, Z2; };
struct NoScrewTravel { Integer Layer; };          // a 3-D or screw run's layer without one
}  // namespace job

using JobFault = std::variant<job::VariableMissing, job::OciStepNotPositive, job::ArcsTooLarge, job::NoOciTemplate,
                              job::PastTheAxis, job::OciStepTooSmall, job::ThroughTheStock, job::StartIsEnd,
                              job::SelectionOutside, job::NoLimitElement, job::ScrewTooFew, job::ScrewTooLong,
                              job::FixtureUnread, job::NoWayMacro, job::WayPointUnnamed, job::ApproachOutsideRun,
                              job::TooManyLines, job::UnknownVariable, job::NotAboveZero, job::NoMoveTemplate,
                              job::NoSuchLayer, job::EmptyLayer, job::NoStartCode, job::PostErrors,
                              job::SequenceNumbers, job::UnitAsked, job::GrooveInBore, job::ThreadInBore,
                              job::NoScrewTravel, job::AxisLeftUnfinished>;

String Word(const JobFault& fault);

}  // namespace machining
