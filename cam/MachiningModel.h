#pragma once
// A material model for reading NC listings of the default post-processor
// as a lathe control reads them: X words are radii until G07 makes them
// diameters and G08 radii again, G20/G21 name the unit, G02/G03 with R move
// in the ZX plane (Z right and X up, G02 clockwise), and the peck drilling
// (G83) and threading (G76) cycles are expanded into the moves the control
// makes of them. Every move is applied to the stock.
//
// The stock is a solid of revolution over the coordinate the profile runs
// along (u: Z in longitudinal turning, the radius X in face turning): at
// each u it holds the heights (h: the radius, or Z in face turning) from an
// inner bound up to a top. In longitudinal turning the inner bound is the
// bore a feed along the axis (a drill) leaves; the bar outside it stays. In
// face turning each u is a radius already, so a drill on the axis lowers
// the top there and nowhere else. A feed removes what lies between its path
// and the surface it came from; a rapid move must find nothing there. The
// bounds are kept at sample positions: a fine even grid and any positions
// the caller adds.
//
// The generator reads every listing back through this model before it
// hands it out, and the tests read theirs through it too.
#include <cstddef>
#include <limits>
#include <string>
#include <cstdint>
#include <vector>

#include "classlib/SysUtils.h"
#include "drawing/DrawTypes.h"

namespace machining {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// How far a feed move may pass into the finished part, in millimetres: the
// straight steps of the runs follow the part's arcs this closely.
constexpr double kPartToleranceMm = 0.002;

struct ZX {
  double z = 0, x = 0;   // machine coordinates, x a radius
};

struct Move {
  int motion = 0;        // 0 rapid, 1 line, 2 clockwise arc, 3 counter-clockwise arc
  ZX from, to;
  double r = 0;          // arc radius
  std::string line;      // the listing's line (left empty when the reader keeps no text)
  size_t index = 0;      // the number of that line in the listing, from 0
  // The second tool of a two-tool line (an A word): its height from and to,
  // at the first tool's other coordinate. A line with an A word alone is a
  // move of the second tool only (from and to are the same).
  bool second = false;
  double aFrom = 0, aTo = 0;
  // The listing's first A word: where the second tool stood before it the
  // listing does not say (aFrom is then taken as aTo).
  bool aFirst = false;
  // The feed of a feed move is per minute (G94), else per revolution.
  bool perMinute = false;
  // The move is one of a canned cycle's (G76, G83).
  bool cycle = false;
  // A threading pass of G76 (its feed along the thread): the radius of the
  // thread's crest, on the side the cycle cuts from.
  bool thread = false;
  double crest = 0;
};

// The moves of a listing in its own unit. The lines it cannot read as the
// control does (an unknown G or M code or address, a word without its number,
// an expression, a word twice, a comment left open) are reported in
// `unknown`, and their words are not followed: the reading cannot say what
// the control would make of them.
struct Program {
  std::vector<Move> moves;
  bool inch = false, metric = false;
  std::vector<std::string> unknown;
  std::vector<size_t> unknownAt;   // the numbers of those lines
  // Of those, the lines that send the tool to a place the control keeps
  // and the listing does not say (G28, G30, G53, G92, a work offset other
  // than G54): the numbers of those lines.
  std::vector<size_t> elsewhere;
  // Of those, the lines that turn on the nose-radius compensation (G41,
  // G42): the numbers of those lines.
  std::vector<size_t> compensation;
  // Lines with a C word while the spindle turned.
  std::vector<std::string> cWhileTurning;
  // Feed moves per revolution while the spindle stood: they move nothing.
  std::vector<std::string> feedWithSpindleStopped;
  // The lines with a T word: where the tool stood when the line came (the
  // control changes the tool before it moves on), and whether the line
  // also holds an M06.
  struct ToolWord {
    size_t index = 0;
    ZX at;
    bool m6 = false;
  };
  std::vector<ToolWord> toolWords;
};

// Reads a listing line by line, keeping the control's modal state between
// lines, so that a listing can be read as it grows.
//
// The peck drilling cycle (G83, in the G17 plane) moves in rapid to its X
// word and its plane R, pecks Q deep at feed down to its Z word, each peck
// back to R and in rapid down again to just short of the depth reached, and
// ends at the height it began at (G98) or at R (G99). The cycle holds
// until a G00 to G03 or a G80: a line of coordinates alone drills again,
// its plane R, peck and depth those of the cycle before where it does not
// give them. After a G80 coordinates alone move nothing the control would
// accept. The threading cycle
// (G76) cuts its passes as the control does (I, J and K diameters in
// diameter mode like X; each pass in rapid, along at feed, out in rapid,
// shifted along the flank by the infeed angle Q) and leaves the tool at its
// Z word on the drive line. In face turning the A word is the second tool's Z, else its cross
// position like X.
class ListingReader {
public:
  ListingReader(ZX start, bool face) : FCur(start), FFace(face) {}
  // Keep each move's line text (the tests print it; the generator names
  // the line by its number).
  bool KeepText = true;
  // Appends the moves of one line (its number `index`) to p.
  void Read(const String& line, size_t index, Program& p);
  const ZX& Position() const { return FCur; }
  // Whether the last line was read as it would have been without the
  // sequence number it began with (an N and its digits): what follows the
  // number is a word of another letter, or nothing, or the tape's end, and
  // no other N word follows.
  bool SameWithoutNumber() const;
  // A control that reads X words as diameters without a G07 (told so by
  // the program, not by the listing).
  void AssumeDiameters() { FDiameters = true; }

private:
  // The words of one line, as read.
  struct TWords {
    ZX target;
    bool hasMove = false, hasC = false, hasA = false;
    double r = 0, iWord = 0, kWord = 0, jWord = 0, qWord = 0, hWord = 0;
    double xWord = 0, aWord = 0;
    bool hasX = false, hasZ = false, hasR = false, hasQ = false, hasP = false, hasI = false, hasJ = false,
         hasK = false, hasD = false;
    bool surfaceSpeed = false;   // G96: the speed follows the radius, nothing moves
    bool hasT = false, m6 = false;
    bool elsewhere = false;      // a code that sends the tool to a place the control keeps
    bool compensation = false;   // G41 or G42: the tool leaves the listed path
    int cycle = 0;
  };
  // Reads the words of a line into w and the control's modal state: 1 when
  // all were read, 0 when the control refuses the line. Plain: from the
  // line as it stands, answering -1 where only its compacted text tells.
  // The text ends in a NUL, as a string's does: the scans stop at it.
  template <bool Plain, class C> int ReadWords(const C* from, const C* end, TWords& w, Program& p);
  ZX FCur;
  bool FFace;
  // 0 to 3, 76 or 83 (the cycles hold), 80 (none): the control starts with
  // none, and refuses coordinates before a line names their motion.
  int FMotion = 80;
  // The peck drilling cycle's words, kept while the cycle holds.
  double FCycleR = 0, FCycleQ = 0, FCycleZ = 0;
  bool FSpindle = false;
  bool FDiameters = false;
  bool FPerMinute = false;   // G95 until a G94
  bool FInch = false;        // G21 until a G20
  int FPlane = 17;           // G17 until a G18
  bool FBackToStart = false; // a cycle ends at its plane R (G99) until a G98
  double FAHeight = std::numeric_limits<double>::quiet_NaN();
  // SameWithoutNumber of the last line where its words told (-1: they did
  // not, and the text is looked at again).
  signed char FNumberOnly = -1;
  // The line being read, its comments left out. A buffer, no state: a
  // copy of the reader starts with its own.
  struct TLineBuffer {
    std::string Text;
    TLineBuffer() = default;
    TLineBuffer(const TLineBuffer&) {}
    TLineBuffer& operator=(const TLineBuffer&) { return *this; }
  } FLine;
};

Program ReadListing(const std::vector<String>& lines, ZX start, bool face = false);

// The centre of an arc move of radius r (the shorter arc for a positive r),
// clockwise for G02 with Z right and X up.
ZX ArcCentre(const Move& m);

// The finished part: a layer's profile (its approach elements left out) in
// drawing terms, u along the profile and h its height.
//
// Of several layers the part is their deepest profile: a point lies in it
// where it lies below every profile that spans its u, as deep as the
// nearest of them.
class Part {
public:
  Part() = default;
  explicit Part(const oLCObject& layer);
  explicit Part(const std::vector<const oLCObject*>& layers);
  bool Empty() const { return FElements.empty() && FProfiles.empty(); }
  // The profiles of several layers (empty for one).
  const std::vector<Part>& Profiles() const { return FProfiles; }
  // The u range the profile spans.
  double First() const { return FFirst; }
  double Last() const { return FLast; }
  // The highest element of the profile over u (of several profiles the
  // lowest of those); kNone where none spans it.
  double Height(double u) const;
  // How deep (u, h) lies inside the part: its distance from the profile
  // where it lies below the profile's height, else 0.
  double Penetration(double u, double h) const;
  // Calls f(lo, hi, element) for each element of one profile, in order of lo.
  template <class F> void ForEach(F f) const {
    for (const Element& e : FElements) f(e.Lo, e.Hi, e);
  }
  struct Element {
    double Lo = 0, Hi = 0;              // its u range
    double Su = 0, Sh = 0, Eu = 0, Eh = 0;
    bool Arc = false;
    double Cu = 0, Ch = 0, R = 0;       // an arc's centre and radius
    bool Upper = true;                  // the arc is its circle's upper part
    double HeightAt(double u) const;
    double DistanceTo(double u, double h) const;
  };

private:
  std::vector<Element> FElements;       // sorted by Lo
  std::vector<double> FHiSoFar;         // the largest Hi of the elements up to each
  // The first element whose FHiSoFar reaches u, for u at even steps over
  // the profile's span (FStepAt): a position's search runs between the
  // steps around it.
  std::vector<double> FStepAt;
  std::vector<size_t> FStepFrom;
  // The last answer of FirstReaching: the positions asked come in the
  // order of the moves, mostly at or beside it.
  mutable size_t FLastReaching = 0;
  size_t FirstReaching(double u) const;
  size_t SearchReaching(double u) const;
  double FFirst = 0, FLast = 0;
  std::vector<Part> FProfiles;
};

// A solid no tool may enter, feed or rapid: the chuck, the tailstock, the
// bar held in the spindle. A polygon in the machine's plane (Z, and X as a
// radius) turned about the axis: a point lies in it where its radius, on
// either side of the axis, lies in the polygon.
class Solid {
public:
  Solid() = default;
  explicit Solid(std::vector<ZX> outline);
  // Fewer than three corners enclose nothing.
  bool Empty() const { return FEdges.empty(); }
  // How deep a point lies in the solid: its distance from the outline, 0
  // outside.
  double Depth(const ZX& p) const;
  // Whether a move (a line or an arc) passes deeper than `touch` into the
  // solid; `where` receives the point where it enters. A move along the
  // outline touches it and no more.
  bool Meets(const Move& m, double touch, ZX& where) const;
  // How close the straight path from a to b comes to the solid: 0 where it
  // touches it, below 0 where it enters it, infinite for an empty solid. A
  // way keeps its clearance from a chuck by it.
  double Clearance(const ZX& a, const ZX& b) const;
  // The highest the solid reaches away from the axis over [lo, hi] along
  // it: its largest radius over those Z, or in face turning (`face`) its
  // largest Z over those radii; kNone where it spans none of them.
  double Highest(double lo, double hi, bool face) const;
  // How far a point stands from the solid: 0 inside.
  double Clearance(const ZX& p) const;

private:
  struct Edge {
    ZX a, b;
  };
  // The outline and its mirror image across the axis, as two loops.
  std::vector<Edge> FEdges;
  size_t FHalf = 0;   // the mirror's edges begin here
  double FZLo = 0, FZHi = 0, FXLo = 0, FXHi = 0;
  bool Inside(const ZX& p, size_t first, size_t last) const;
  double Distance(const ZX& p, size_t first, size_t last) const;
};

class Stock {
public:
  // face: u is the radius and h the Z; otherwise u is Z and h the radius.
  // The stock lies between u0 and u1 (its end faces) up to `top`; heights
  // are kept every `grid`, at the positions of `extra`, and at every
  // position a move ends at (added as the moves come, between the grid's).
  Stock(bool face, double u0, double u1, double top, double grid, const std::vector<double>& extra = {});

  double U(const ZX& p) const { return FFace ? p.x : p.z; }
  double H(const ZX& p) const { return FFace ? p.z : p.x; }

  // Applies one move; answers the thickness it cut (feed) or how deep a
  // rapid ran into the material (0 when clear). With a part given (see
  // SetPart), `into` receives how deep the move passes into it, where it
  // passes deeper than `tolerance`.
  double Apply(const Move& m);
  double Apply(const Move& m, double tolerance, double& into);

  // How thick a layer the last feed applied took across its path (its
  // depth of cut: a move along the profile takes its height, a plunge
  // straight across it nothing).
  double CutAcross() const { return FAcross; }
  // Where that layer was thickest: the position, the height of the path
  // there, whether it was cut from the bore (or the axis) outwards, and the
  // whole height of material the path met there.
  struct CutPlace {
    double U = 0, H = 0;
    bool Bore = false;
    double Full = 0;
  };
  const CutPlace& DeepestCut() const { return FDeepest; }
  // The lower end of the last feed's plunge (see CutAlong).
  double PlungeBottom() const { return FPlunge.Lo; }
  // How far the last feed, where it plunged across the profile (straight,
  // or steeper than along it), ran through material that stood on both
  // sides of its path for `width` along the profile: the tool buried in
  // solid, taking what lies ahead of it (the share of its path across the
  // profile). A plunge down a face, or beside a layer no wider than
  // `width`, cuts that layer across its path and answers 0.
  double CutAlong(double width) const;

  // A drill of that radius fed along the axis (a move of a drilling
  // cycle): its hole is as wide as the drill. The feed itself (applied
  // first) takes only the axis.
  void Drill(const Move& m, double radius);

  // A move that reaches the stock only within `slack` of an end face (a
  // lead-in that ends on the face, a feed down the face) touches that face
  // and cuts nothing: the listing's digits decide where the face is.
  void SetFaceTouch(double slack) { FFaceTouch = slack; }

  // The part the feeds must keep out of.
  void SetPart(const Part* part);

  // The highest top (the outer bound: a bore does not lower it) between two
  // positions; kNone where no stock lies.
  double Highest(double a, double b) const;
  // How deep a point lies in the material at a position: its distance from
  // the nearer bound, 0 outside.
  double Depth(double u, double h) const;
  // How far the material between two Z reaches radially past a radius:
  // beyond it (`outward`) or inside it towards the axis; 0 where none does.
  // A threading pass along Z finds there what lies past its crest. In face
  // turning a position counts where its material rises above `clear` past
  // the lower Z.
  double PastRadius(double za, double zb, double radius, bool outward, double clear) const;

  // How far a point stands from the material (a radius on either side of
  // the axis), as far as `within`: that where none lies nearer.
  double Clearance(const ZX& p, double within) const;
  // The material's bounds at a position: its top and the bore below it
  // (kNone: none).
  void Bounds(double u, double& top, double& inner) const;

  // The grid's positions and those given at the start, and their heights.
  const std::vector<double>& Positions() const { return FU; }
  double Top(size_t k) const { return FTop[k]; }
  // The bore's radius there (kNone: none; a drill on the axis leaves 0).
  double Inner(size_t k) const { return FInner[k]; }

private:
  struct Sample {
    double U, Top, Inner, Part;
  };
  // The first sample at or after u (less a rounding error), and the first
  // after u.
  size_t Lower(double u) const;
  size_t Upper(double u) const;
  // Where the positions are the even grid alone, its index near u.
  size_t GridGuess(double u) const;
  // Adds a sample at u, between the grid's, unless one is there. A move
  // begins where the last one ended: the few positions ensured last are
  // known to be there without a search (samples are never taken away).
  void Ensure(double u);
  void EnsureSearched(double u);
  // Calls f(u, top, inner, partTop) for every sample in [lo, hi], in order.
  template <class F> void ForSamples(double lo, double hi, F f);
  bool FFace;
  double FU0, FU1, FStockTop;
  double FGrid = 0;          // the even grid's step; 0 when other positions are mixed in
  std::vector<double> FU, FTop, FInner, FPartTop;
  // The samples added between FU[k] and FU[k + 1], by k, sorted: each
  // position's run of them lies in one pool, with room to grow in place
  // (a run that outgrows it moves to the pool's end), so that adding one
  // costs no allocation of its own.
  struct Cell {
    uint32_t First = 0, Count = 0, Room = 0;
  };
  std::vector<Cell> FCells;
  std::vector<Sample> FPool;
  Sample* CellBegin(size_t k) { return FPool.data() + FCells[k].First; }
  Sample* CellEnd(size_t k) { return FPool.data() + FCells[k].First + FCells[k].Count; }
  const Sample* CellBegin(size_t k) const { return FPool.data() + FCells[k].First; }
  const Sample* CellEnd(size_t k) const { return FPool.data() + FCells[k].First + FCells[k].Count; }
  // Whether cell k holds any, a bit a position: looked at for every
  // position a move passes, and scanned a word at a time over a span.
  std::vector<uint64_t> FBetweenBits;
  bool HasBetween(size_t k) const { return (FBetweenBits[k / 64] >> (k % 64)) & 1; }
  // Apply on the side of the axis the stock's positions lie on.
  double ApplySide(const Move& m, double tolerance, double& into);
  // One move's pass over the samples, and its walks along a straight move
  // and along an arc.
  struct Pass;
  void PassLine(const Move& m, Pass& pass);
  void PassArc(const Move& m, Pass& pass);
  const Part* FPart = nullptr;
  double FAcross = 0;
  double FFaceTouch = 0;
  CutPlace FDeepest;
  // The last feed where it plunged across the profile: the positions it
  // spans, the heights it ran between, the material there before it (the
  // highest top and bore) and the share of its path across the profile.
  struct Plunge {
    bool Valid = false;
    double ULo = 0, UHi = 0, Lo = 0, Hi = 0, Top = 0, Inner = 0, Weight = 1;
    // Takes the material at a position of the span before the feed.
    void Before(double top, double inner);
  } FPlunge;
  Plunge PlungeOf(double uLo, double uHi, double hLo, double hHi, bool valid, double weight) const;
  double FEnsured[4] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  unsigned FNextEnsured = 0;
};

}  // namespace machining
