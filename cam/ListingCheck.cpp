#include "cam/ListingCheck.h"

#include <algorithm>
#include <cmath>

#include "cam/CamData.h"
#include "classlib/Lists.h"
#include "core/Language.h"

namespace {

// Heights are kept every hundredth of a millimetre; a longer stock keeps
// fewer, so that reading a listing costs no more than the listing is long.
constexpr double cGridMm = 0.01;
constexpr double cMostPositions = 1000000;

// A rapid move may touch the material (it leaves a surface a feed move has
// just cut, or runs along it), never enter it; the listing's own digits
// decide where the material ends.
constexpr double cTouch = 1e-7;

// A value that rounds to nothing is written without a sign: a point found
// a rounding error behind Z0 stands at Z0.0000, not Z-0.0000.
String Number(double v) { return FloatToStrF(std::fabs(v) < 0.00005 ? 0.0 : v, ffFixed, 15, 4); }

// The last digit the post writes a run's coordinates with (its fewest
// decimals of EndX and EndZ; five where it declares neither): a move that
// follows the part's contour lies within it, whatever the unit.
double LastDigit() {
  int decimals = -1;
  for (const char16_t* name : {u"EndX", u"EndZ"}) {
    const Integer k = IndexOfVariable(name);
    if (k < 0) continue;
    const int d = CamData.Variables[static_cast<size_t>(k)].SizeZa;
    decimals = decimals < 0 ? d : std::min(decimals, d);
  }
  return std::pow(10.0, -(decimals < 0 ? 5 : decimals));
}

// The chuck as it holds a bar of `radius`: behind its face, everything from
// the bar out to the outline's highest point over each Z, as one outline
// (its upper half). Jaws drawn with a bore close on a thinner bar and open
// for a thicker one, their outer diameter going out with them; an outline
// drawn closed to the axis at its face is a collet's nose, whose collet is
// not drawn: it holds only a bar thinner than that face (`holds`, `face`:
// the face's radius).
std::vector<machining::ZX> Gripping(const std::vector<machining::ZX>& outline, double radius, bool& holds,
                                    double& face) {
  holds = true;
  face = 0;
  struct Edge {
    machining::ZX a, b;   // a.z < b.z, heights from the axis
  };
  std::vector<Edge> edges;
  for (size_t k = 0; k < outline.size(); ++k) {
    machining::ZX a = outline[k], b = outline[(k + 1) % outline.size()];
    if ((a.x < 0) != (b.x < 0) && a.x != 0 && b.x != 0) {
      // Across the axis: each side on its own.
      const machining::ZX c{a.z + (b.z - a.z) * a.x / (a.x - b.x), 0};
      for (const auto& [p, q] : {std::pair{a, c}, std::pair{c, b}}) {
        machining::ZX u{p.z, std::fabs(p.x)}, v{q.z, std::fabs(q.x)};
        if (u.z != v.z) edges.push_back(u.z < v.z ? Edge{u, v} : Edge{v, u});
      }
      continue;
    }
    a.x = std::fabs(a.x);
    b.x = std::fabs(b.x);
    if (a.z != b.z) edges.push_back(a.z < b.z ? Edge{a, b} : Edge{b, a});
  }
  if (edges.empty()) return {};
  double zLo = edges.front().a.z, zFront = edges.front().b.z;
  for (const Edge& e : edges) {
    zLo = std::min(zLo, e.a.z);
    zFront = std::max(zFront, e.b.z);
  }
  // The face: the outline's corners at its front, the bore the lowest of
  // them, its outer diameter the highest.
  double bore = std::numeric_limits<double>::infinity();
  for (const machining::ZX& p : outline)
    if (p.z == zFront) {
      bore = std::min(bore, std::fabs(p.x));
      face = std::max(face, std::fabs(p.x));
    }
  double shift = 0;
  if (bore <= 0) holds = radius < face;
  else shift = std::max(0.0, radius - bore);
  // The highest point over each Z runs straight between the corners and
  // the places where two edges cross.
  std::vector<double> at;
  for (const Edge& e : edges) {
    at.push_back(e.a.z);
    at.push_back(e.b.z);
  }
  auto height = [](const Edge& e, double z) { return e.a.x + (z - e.a.z) * (e.b.x - e.a.x) / (e.b.z - e.a.z); };
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      const double lo = std::max(edges[i].a.z, edges[j].a.z), hi = std::min(edges[i].b.z, edges[j].b.z);
      if (!(lo < hi)) continue;
      const double d0 = height(edges[i], lo) - height(edges[j], lo), d1 = height(edges[i], hi) - height(edges[j], hi);
      if ((d0 < 0) != (d1 < 0) && d0 != 0 && d1 != 0) at.push_back(lo + (hi - lo) * d0 / (d0 - d1));
    }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  std::vector<machining::ZX> grip = {{zLo, radius}};
  for (size_t k = 0; k + 1 < at.size(); ++k) {
    const double z0 = at[k], z1 = at[k + 1], mid = (z0 + z1) / 2;
    const Edge* top = nullptr;
    for (const Edge& e : edges)
      if (e.a.z <= mid && e.b.z >= mid && (!top || height(e, mid) > height(*top, mid))) top = &e;
    const double h0 = top ? height(*top, z0) + shift : 0, h1 = top ? height(*top, z1) + shift : 0;
    grip.push_back({z0, std::max(h0, radius)});
    grip.push_back({z1, std::max(h1, radius)});
  }
  grip.push_back({zFront, radius});
  return grip;
}

}  // namespace

TListingCheck::TListingCheck(const TDrawingMode& mode, const std::vector<const oLCObject*>& partLayers)
    : FFace(mode.FaceTurning), FUnit(mode.Inch ? 25.4 : 1), FMaxDepth(CamData.Setup.MaxDepth > 0 ? CamData.Setup.MaxDepth / FUnit : std::numeric_limits<double>::infinity()),
      FDigit(LastDigit()), FInch(mode.Inch), FSpindleName(mode.SpindleName), FTailstockName(mode.TailstockName),
      FToolChangeClearance(CamData.Setup.ToolChangeClearance / FUnit) {
  const double length = double(mode.Stock.width);
  FLength = length;
  const double top = FFace ? double(mode.Stock.height) : double(mode.Stock.height) / 2;
  if (!(length > 0) || !(top > 0) || !std::isfinite(length) || !std::isfinite(top)) return;
  double grid = cGridMm / FUnit;
  if (length / grid > cMostPositions) grid = length / cMostPositions;
  FStock = std::make_unique<machining::Stock>(FFace, 0.0, length, top, grid);
  FPart = machining::Part(partLayers);
  if (!FPart.Empty()) FStock->SetPart(&FPart);
  // The outlines stand as the drawing places them: x along the axis from
  // the stock's left face (the tailstock's from the stock's right end: in
  // face turning its face at the top), in the listing's unit.
  auto place = [&](const std::vector<TPoint>& outline, double shift) {
    std::vector<machining::ZX> corners;
    for (const TPoint& v : outline) corners.push_back({double(v.x) / FUnit + shift, double(v.y) / FUnit});
    return machining::Solid(std::move(corners));
  };
  if (!place(mode.Spindle, 0).Empty()) {
    // The jaws stand where they grip, on the stock's diameter, not where
    // the outline draws them: what the outline draws beside that lies in
    // the bar held in the spindle.
    std::vector<machining::ZX> corners;
    for (const TPoint& v : mode.Spindle) corners.push_back({double(v.x) / FUnit, double(v.y) / FUnit});
    bool holds = true;
    double face = 0;
    const double radius = FFace ? length : top;
    machining::Solid grip(Gripping(corners, radius, holds, face));
    if (!grip.Empty()) FFixtures.push_back({std::move(grip), FixtureKind::Chuck});
    if (!holds)
      FNotHeld = FormatMessageOr(411, u"the stock, %s across, cannot be held in %s: its face is drawn closed to the axis (a collet's nose, its collet inside) and is only %s across; choose a chuck whose jaws grip the stock in the preferences, or a thinner stock",
                                 {Length(2 * radius), FixtureName(int(FixtureKind::Chuck)), Length(2 * face)});
  }
  {
    // The bar runs on into the spindle behind the stock's face, as thick as
    // the stock, whether a chuck is drawn or not: the chuck's bore holds it,
    // and no tool can reach in there.
    const double radius = FFace ? length : top, far = 1e6 / FUnit;
    FFixtures.push_back({machining::Solid({{-far, -radius}, {-far, radius}, {0, radius}, {0, -radius}}),
                         FixtureKind::Bar, 2 * radius});
  }
  machining::Solid tailstock = place(mode.Tailstock, FFace ? top : length);
  if (!tailstock.Empty()) {
    FFixtures.push_back({std::move(tailstock), FixtureKind::Tailstock});
    FCentre = true;
  }
  // A post whose tool change writes a T word without an M06 speaks to a
  // control that changes the tool on the T word alone.
  const Integer change = FindPosMacro(u"ToolChange");
  if (change >= 0) {
    bool tWord = false, m6 = false;
    for (const String& line : CamData.Macros[static_cast<size_t>(change)].body) {
      const String upper = UpperCase(line);
      for (size_t k = 0; k < upper.size(); ++k) {
        if (k > 0 && upper[k - 1] != u' ') continue;
        const char16_t next = k + 1 < upper.size() ? upper[k + 1] : u' ';
        if (upper[k] == u'T' && (next == u'<' || (next >= u'0' && next <= u'9'))) tWord = true;
        if (upper[k] == u'M') {
          size_t j = k + 1;
          while (j < upper.size() && upper[j] == u'0') ++j;
          if (j < upper.size() && upper[j] == u'6' && (j + 1 == upper.size() || upper[j + 1] == u' ')) m6 = true;
        }
      }
    }
    FToolChangeByT = tWord && !m6;
  }
}

String TListingCheck::FixtureName(int kind) const {
  switch (FixtureKind(kind)) {
    case FixtureKind::Chuck:
      return FSpindleName.empty() ? MessageOr(287, u"the chuck") : FormatMessageOr(412, u"the chuck \"%s\"", {FSpindleName});
    case FixtureKind::Bar:
      return MessageOr(288, u"the bar held in the spindle");
    case FixtureKind::Tailstock:
      return FTailstockName.empty() ? MessageOr(289, u"the tailstock")
                                    : FormatMessageOr(413, u"the tailstock's centre \"%s\"", {FTailstockName});
  }
  return String();
}

String TListingCheck::Length(double v) const {
  return Number(v) + u" " + (FInch ? MessageOr(286, u"in") : MessageOr(285, u"mm"));
}

String TListingCheck::MeetsFixture(const machining::Move& m, Mover who, String& advice) const {
  // The listing's own digits decide where a solid begins, as they decide
  // where the material ends.
  const double touch = 1e-5;
  for (const Fixture& f : FFixtures) {
    machining::ZX at;
    if (!f.Solid.Meets(m, touch, at)) continue;
    String name;
    switch (f.Kind) {
      case FixtureKind::Chuck:
        name = FixtureName(int(f.Kind));
        advice = MessageOr(290, u"keep the item's moves clear of the chuck the drawing shows (the spindle chosen in the preferences)");
        break;
      case FixtureKind::Bar:
        name = MessageOr(288, u"the bar held in the spindle");
        advice = FormatMessageOr(291, u"behind the stock's face at Z0 the bar runs on into the spindle at the stock's diameter of %s; keep the item's moves in front of that face or outside that diameter",
                        {Length(f.Diameter)});
        break;
      case FixtureKind::Tailstock:
        name = FixtureName(int(f.Kind));
        advice = MessageOr(292, u"keep the item's moves clear of the tailstock the drawing shows (the tailstock chosen in the preferences)");
        break;
    }
    const String mover = who == Mover::Rapid  ? MessageOr(293, u"a rapid move")
                         : who == Mover::Feed ? MessageOr(294, u"a feed move")
                                              : MessageOr(295, u"tool A");
    return FormatMessageOr(296, u"%s meets %s at Z%s X%s", {mover, name, Number(at.z), Number(2 * at.x)});
  }
  return String();
}

String TListingCheck::Read(const TStrings& output, machining::Program& read, bool run, Extended secondOffset) {
  const double tolerance = machining::kPartToleranceMm / FUnit;
  // Besides the straight steps along the part's arcs, the rounding to the
  // listing's last digit: in inches it may be coarser than the tolerance.
  const double digits = FDigit;
  String fault;
  if (!FStock) {
    FollowToolA(read, secondOffset);
  } else {
    // A line read as unknown moved nothing: the moves before it are judged
    // first, then the line itself, which the control reads otherwise than
    // the check, or not at all, and so could move the tool anywhere.
    const size_t unknown = read.unknownAt.empty() ? std::numeric_limits<size_t>::max() : read.unknownAt.front();
    const machining::Move* first = read.moves.data();
    const machining::Move* last = first;
    const machining::Move* end = first + read.moves.size();
    while (last != end && last->index < unknown) ++last;
    fault = FNotHeld;
    if (fault.empty()) fault = Check(output, first, last, run, secondOffset, tolerance, digits, read.toolWords, unknown);
    if (fault.empty() && !read.unknownAt.empty()) {
      const String line = Trim(output.Strings(static_cast<Integer>(unknown)));
      if (std::find(read.elsewhere.begin(), read.elsewhere.end(), unknown) != read.elsewhere.end())
        fault = FormatMessageOr(298, u"the line \"%s\" sends the tool to a place the control keeps (a home position, machine coordinates, another work offset or a shifted zero) that the listing does not give: move to points of the drawing instead",
                       {line});
      else
        fault = FormatMessageOr(299, u"the line \"%s\" cannot be read as the control reads it", {line});
    }
  }
  read.moves.clear();
  read.unknown.clear();
  read.unknownAt.clear();
  read.elsewhere.clear();
  read.toolWords.clear();
  return fault;
}

void TListingCheck::FollowToolA(const machining::Program& read, Extended secondOffset) {
  for (const machining::Move& m : read.moves)
    if (m.second) {
      FAPlaced = true;
      FAHeight = m.aTo;
      FAOffset = double(secondOffset);
    }
}

String TListingCheck::Check(const TStrings& output, const machining::Move* first, const machining::Move* last,
                            bool run, Extended secondOffset, double tolerance, double digits,
                            const std::vector<machining::Program::ToolWord>& tools, size_t upTo) {
  auto tool = tools.begin();
  auto along = [&](const machining::ZX& p) { return FFace ? p.x : p.z; };
  auto where = [&](const machining::Move& m) {
    return u" " + FormatMessageOr(297, u"(from Z%s X%s to Z%s X%s, X as a diameter), in the line \"%s\"",
                         {Number(m.from.z), Number(2 * m.from.x), Number(m.to.z), Number(2 * m.to.x),
                          Trim(output.Strings(static_cast<Integer>(m.index)))});
  };
  // A move of either tool applied to the stock: a rapid may run into no
  // material; a feed, where the part is checked, into no part and no deeper
  // than the post allows.
  auto judgeCut = [&](const machining::Move& move, bool check, bool toolA, String& fault) __attribute__((always_inline)) {
    double into = 0;
    const double v = FStock->Apply(move, check ? tolerance : std::numeric_limits<double>::infinity(), into);
    if (move.motion == 0 && v > cTouch)
      fault = toolA ? FormatMessageOr(306, u"a rapid move of tool A runs %s deep through the material", {Length(v)})
                    : FormatMessageOr(302, u"a rapid move runs %s deep through the material", {Length(v)});
    else if (check && into > tolerance + digits)
      fault = toolA ? FormatMessageOr(307, u"the second tool's feed move cuts %s into the finished part", {Length(into)})
                    : FormatMessageOr(303, u"a feed move cuts %s into the finished part", {Length(into)});
    else if (check && FStock->CutAcross() > FMaxDepth + digits)
      fault = toolA ? FormatMessageOr(308, u"tool A: %s", {DeeperThanAllowed(FStock->CutAcross())})
                    : DeeperThanAllowed(FStock->CutAcross());
  };
  for (; first != last; ++first) {
    const machining::Move& m = *first;
    // A tool changed on the line of a move is changed before it moves.
    for (; tool != tools.end() && tool->index <= m.index; ++tool)
      if (String fault = ToolChangeTooClose(output, *tool); !fault.empty()) return fault;
    const bool checkPart = run && m.motion != 0 && !m.cycle;
    const bool still = m.from.z == m.to.z && m.from.x == m.to.x;
    String fault, advice;
    // The first tool; a line that moves only the second leaves it standing.
    // A threading pass cuts the flanks between the crest and its depth;
    // material past the crest, on the side the cycle cuts from, would all be
    // taken by the first pass. An outside thread cuts from above its crest,
    // an inside one from below, in either turning mode.
    if (m.thread) {
      const bool outside = m.from.x <= m.crest;
      const double past = FStock->PastRadius(m.from.z, m.to.z, m.crest, outside, tolerance + digits);
      if (past > tolerance + digits)
        fault = outside ? FormatMessageOr(300, u"a threading pass meets material %s above the thread's crest: turn the stock down to the crest first",
                                          {Length(past)})
                        : FormatMessageOr(301, u"a threading pass meets material %s inside the thread's crest: bore the stock out to the crest first",
                                          {Length(past)});
    }
    if (fault.empty() && !still) fault = MeetsFixture(m, m.motion == 0 ? Mover::Rapid : Mover::Feed, advice);
    if (fault.empty() && !still) fault = PartsThroughBetweenCentres(m, Mover::Feed, tolerance + digits);
    if (fault.empty() && !still) judgeCut(m, checkPart, false, fault);
    // The second tool stands the run's offset further along the profile at
    // the height of its last A word, and goes wherever the first tool goes
    // along the profile.
    if (fault.empty() && m.second) {
      if (!FAPlaced || secondOffset != 0) FAOffset = double(secondOffset);
      if (!FAPlaced && along(m.from) != along(m.to))
        fault = MessageOr(305, u"tool A moves along the profile before the listing has placed it");
      FAPlaced = true;
    } else if (fault.empty() && !FAPlaced && along(m.from) != along(m.to) && secondOffset != 0) {
      fault = MessageOr(305, u"tool A moves along the profile before the listing has placed it");
    }
    if (fault.empty() && FAPlaced && (m.second || along(m.from) != along(m.to))) {
      const double d = FAOffset;
      const double aFrom = m.second && !m.aFirst ? m.aFrom : (m.second ? m.aTo : FAHeight);
      const double aTo = m.second ? m.aTo : FAHeight;
      // Only its motion and ends count to the stock: the move is kept, not
      // copied with the first tool's text a move.
      machining::Move& a = FToolAMove;
      a.motion = m.motion > 1 ? 1 : m.motion;   // it moves straight beside the first tool's arc
      a.from = FFace ? machining::ZX{aFrom, m.from.x + d} : machining::ZX{m.from.z + d, aFrom};
      a.to = FFace ? machining::ZX{aTo, m.to.x + d} : machining::ZX{m.to.z + d, aTo};
      if (a.from.z != a.to.z || a.from.x != a.to.x) fault = MeetsFixture(a, Mover::ToolA, advice);
      if (fault.empty() && (a.from.z != a.to.z || a.from.x != a.to.x))
        fault = PartsThroughBetweenCentres(a, Mover::ToolA, tolerance + digits);
      if (fault.empty()) judgeCut(a, checkPart && secondOffset != 0, true, fault);
    }
    if (m.second) FAHeight = m.aTo;
    // The advice on a solid met follows where the move was.
    if (!fault.empty()) return advice.empty() ? fault + where(m) : fault + where(m) + u": " + advice;
  }
  for (; tool != tools.end() && tool->index < upTo; ++tool)
    if (String fault = ToolChangeTooClose(output, *tool); !fault.empty()) return fault;
  return String();
}

String TListingCheck::PartsThroughBetweenCentres(const machining::Move& m, Mover who, double tolerance) const {
  if (!FCentre || m.motion == 0) return String();
  // The point of the path nearest the axis: where a line crosses it, else
  // the nearer end.
  machining::ZX p = std::fabs(m.to.x) <= std::fabs(m.from.x) ? m.to : m.from;
  if (m.motion == 1 && (m.from.x < 0) != (m.to.x < 0) && m.from.x != 0 && m.to.x != 0)
    p = {m.from.z + (m.to.z - m.from.z) * m.from.x / (m.from.x - m.to.x), 0};
  double top = 0, inner = 0;
  bool through = false;
  if (FFace) {
    // A disc: at the axis, below the material the centre stands on.
    FStock->Bounds(0, top, inner);
    through = std::fabs(p.x) <= tolerance && top != machining::kNone && top > p.z + tolerance;
  } else {
    // A shaft: down to the axis, or to the bore, where the wall stood; its
    // right end face is where the centre stands, no place to cut through.
    FStock->Bounds(p.z, top, inner);
    const double floor = inner == machining::kNone ? 0 : std::max(inner, 0.0);
    through = top != machining::kNone && top > floor + tolerance && std::fabs(p.x) <= floor + tolerance &&
              p.z < FLength - tolerance;
  }
  if (!through) return String();
  const String mover = who == Mover::ToolA ? MessageOr(295, u"tool A") : MessageOr(294, u"a feed move");
  return FormatMessageOr(414, u"%s cuts the stock through at Z%s while %s holds its end: the part would come free between the chuck and the centre; stop the cut above the axis (a part-off diameter above 0), or part off without the tailstock",
                         {mover, Number(p.z), FixtureName(int(FixtureKind::Tailstock))});
}

String TListingCheck::ToolChangeTooClose(const TStrings& output, const machining::Program::ToolWord& tool) const {
  if (!tool.m6 && !FToolChangeByT) return String();
  double nearest = FStock->Clearance(tool.at, FToolChangeClearance);
  String what = MessageOr(415, u"the material");
  for (const Fixture& f : FFixtures) {
    const double d = f.Solid.Clearance(tool.at);
    if (d < nearest) {
      nearest = d;
      what = FixtureName(int(f.Kind));
    }
  }
  if (!(nearest < FToolChangeClearance - FDigit)) return String();
  return FormatMessageOr(416, u"the tool is changed at Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s (ToolChangeClearance in its header), in the line \"%s\": take the tool to the reference point or further away first",
                         {Number(tool.at.z), Number(2 * tool.at.x), Length(nearest), what, Length(FToolChangeClearance),
                          Trim(output.Strings(static_cast<Integer>(tool.index)))});
}

String TListingCheck::DeeperThanAllowed(double depth) const {
  return FormatMessageOr(304, u"a feed move cuts %s deep in one pass, deeper than the post-processor's maximum depth of cut of %s (MaxDepth in its header)",
                {Length(depth), Length(FMaxDepth)});
}

Extended TListingCheck::HighestBetween(Extended a, Extended b) const {
  if (!FStock) return 0;
  const double h = FStock->Highest(double(a), double(b));
  return h == machining::kNone ? 0 : h;
}
