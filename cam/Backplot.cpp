#include "cam/Backplot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "classlib/Lists.h"
#include "classlib/SysUtils.h"
#include "core/TextNum.h"
#include "core/Units.h"

namespace {

constexpr Extended kCrossZoomLimit = 500;   // pixels per millimetre across
constexpr Extended kZLimit = 1000;          // pixels per millimetre along Z

bool Absent(double v) { return v == -1; }

Extended Dist(const oMyPoint& a, const oMyPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Sets one word's value from the upper-cased line `s` (ending in a blank).
double WordValue(const String& s, const String& word, bool isG) {
  const Integer p = Pos(word, s);
  if (p == 0) return -1;
  if (isG) {
    const Integer next = p + 1;  // 1-based position of the character after 'G'
    if (next > static_cast<Integer>(s.size())) return -1;
    const char16_t c = s[static_cast<size_t>(next - 1)];
    if (!((c >= u'0' && c <= u'9') || c == u'-')) return -1;
  }
  const Integer blank = PosEx(u" ", s, p);
  return TextToFloat(Copy(s, p + 1, blank - p - 1));
}

// Whether the upper-cased line `s` holds the word G<code> (G76, G076 and
// G76.0 alike), wherever it stands: a cycle line may begin with another G
// word (G98 G83 ...).
bool HasGWord(const String& s, Integer code) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'G' || (i > 0 && s[i - 1] != u' ')) continue;
    size_t j = i + 1;
    while (j < s.size() && s[j] != u' ') ++j;
    const String text = s.substr(i + 1, j - i - 1);
    if (text.empty() || !(text[0] >= u'0' && text[0] <= u'9')) continue;
    if (TextToFloat(text) == code) return true;
  }
  return false;
}

// The line without its comments (text in parentheses), ending in a blank:
// what a control reads of it.
String WithoutComments(const String& upper) {
  String text;
  Integer depth = 0;
  for (char16_t c : upper) {
    if (c == u'(')
      ++depth;
    else if (c == u')')
      depth = std::max<Integer>(0, depth - 1);
    else if (depth == 0)
      text += c;
  }
  return text + u" ";
}

// Whether the G words of a line (comments left out) switch diameter mode:
// G07 on, G08 off; the last of them counts.
void FollowDiameterMode(const String& words, bool& diameters) {
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] != u'G' || (i > 0 && words[i - 1] != u' ')) continue;
    size_t j = i + 1;
    while (j < words.size() && words[j] != u' ') ++j;
    const String text = words.substr(i + 1, j - i - 1);
    if (text.empty() || !(text[0] >= u'0' && text[0] <= u'9')) continue;
    const double g = TextToFloat(text);
    if (g == 7) diameters = true;
    if (g == 8) diameters = false;
  }
}

// A word of a cycle line, read as ParseCncLine reads words but told apart
// from an absent one: a cycle's words are often -1 (a peak 1 below the
// drive line, an end at Z-1).
bool CycleWord(const String& s, const char16_t* letter, double& value) {
  if (Pos(letter, s) == 0) return false;
  value = WordValue(s, letter, false);
  return true;
}

// Threading passes drawn at most: a first cut far smaller than the depth
// would otherwise ask for millions.
constexpr Integer kMaxThreadPasses = 200;
// Pecks drawn at most.
constexpr Integer kMaxPecks = 2000;

}  // namespace

void ParseCncLine(const String& line, CNCCommandLine& cmd) {
  const String s = UpperCase(line) + u" ";
  cmd = CNCCommandLine{};
  if (Pos(u"(", s) != 0) return;
  cmd.G = WordValue(s, u"G", true);
  cmd.X = WordValue(s, u"X", false);
  cmd.A = WordValue(s, u"A", false);
  cmd.Z = WordValue(s, u"Z", false);
  cmd.RC = WordValue(s, u"RC", false);
  // Listings write an arc's radius as an R word; without it every arc by
  // radius would take its radius from an absent centre.
  if (Pos(u"RC", s) == 0) cmd.RC = WordValue(s, u"R", false);
  cmd.F = WordValue(s, u"F", false);
  cmd.S = WordValue(s, u"S", false);
  cmd.I = WordValue(s, u"I", false);
  cmd.J = WordValue(s, u"J", false);
}

bool ArcCenterFromRadius(const oMyPoint& a0, const oMyPoint& b0, Extended radius, bool side, oMyPoint& result) {
  if (a0 == b0) return false;  // no chord: the centre is undetermined
  const bool swap = a0.x == b0.x;
  const oMyPoint A = swap ? oMyPoint{a0.y, a0.x} : a0;
  const oMyPoint B = swap ? oMyPoint{b0.y, b0.x} : b0;
  const oMyPoint M{(A.x + B.x) / 2, (A.y + B.y) / 2};
  auto back = [swap](const oMyPoint& p) { return swap ? oMyPoint{p.y, p.x} : p; };
  if (Dist(A, B) / 2 == std::fabs(radius)) {
    result = back(M);
    return true;
  }
  const oMyPoint d{B.x - A.x, B.y - A.y};
  const Extended n = d.x * d.x + d.y * d.y;
  const Extended K = -(d.x * M.x + d.y * M.y);
  const Extended D = radius * radius * n - K * K - d.x * d.x * B.x * B.x - 2 * d.x * B.x * (d.y * B.y + K) -
                     d.y * d.y * B.y * B.y - 2 * d.y * K * B.y;
  if (!(D >= 0) || !(n > 0)) return false;
  const Extended root = d.x * std::sqrt(D);
  const Extended y = (d.x * d.x * B.y - d.x * d.y * B.x - d.y * K + (side ? -root : root)) / n;
  const Extended x = (-d.y * y - K) / d.x;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  result = back(oMyPoint{x, y});
  return true;
}

void SimulateProgram(TBackplot& bp, const TStrings& program, const TSimulationInputs& inputs,
                     const TBackplotProgress& progress) {
  for (auto& layer : bp.Paths) layer.clear();
  bp.XADistance = inputs.XADistance;
  oMyPoint start = inputs.UseRefPoint ? inputs.ReferencePoint : oMyPoint{inputs.StartZ, inputs.StartX};
  // The start's own cross position: the A tool waits there until an A word
  // moves it, and an arc with both ends there is drawn straight.
  const Extended startA = start.y;
  if (!inputs.UseRefPoint) {
    // Where the tool stands before the program is not known, and a move
    // from the start fields to the listing's first point is one the control
    // never makes: the X tool begins at the first Z and X the listing states
    // (the start fields stand in for a word it never states).
    bool diameters = false, haveZ = false, haveX = false;
    for (Integer i = 0; i < program.Count() && !(haveZ && haveX); ++i) {
      const String words = WithoutComments(UpperCase(program.Strings(i)));
      FollowDiameterMode(words, diameters);
      // A cycle's Z word is where it cuts to, not where the tool stands.
      if (HasGWord(words, 76) || HasGWord(words, 83)) continue;
      CNCCommandLine c;
      ParseCncLine(program.Strings(i), c);
      if (!haveZ && !Absent(c.Z)) {
        start.x = c.Z;
        haveZ = true;
      }
      if (!haveX && !Absent(c.X)) {
        start.y = diameters ? c.X / 2 : c.X;
        haveX = true;
      }
    }
  }
  bp.StartPoint = start;
  const Extended startX = start.y;

  CNCCommandLine P;
  P.G = 1;
  P.Z = static_cast<double>(start.x);
  P.X = static_cast<double>(start.y);
  P.A = static_cast<double>(startA);
  CNCCommandLine M;
  M.G = -999;
  double lastZ = P.Z, lastX = P.X, lastA = P.A;
  Integer modeX = 0, modeA = 0;
  bool first = true;
  bool diameters = false;

  oLCObject& pathX = bp.Paths[0];
  oLCObject& pathA = bp.Paths[1];
  // One accepted move line: both tools go from the last accepted position
  // to the line's. A move a cycle makes (`exact`) has its Z and X as they
  // are, -1 included, and leaves the A tool where it is.
  auto move = [&](CNCCommandLine c, bool exact) {
    const Integer g = static_cast<Integer>(Round(static_cast<Extended>(c.G)));
    const bool hasX = exact || !Absent(c.X), hasA = !exact && !Absent(c.A);
    if (!hasX && !hasA) {
      modeX = modeA = 0;
    } else if (hasA && !hasX) {
      modeX = 0;
      modeA = g;
    } else if (hasX && !hasA) {
      modeX = g;
      modeA = 0;
    }
    if (!hasX) c.X = lastX;
    if (!hasA) c.A = lastA;
    if (!exact) {
      if (Absent(c.Z)) c.Z = lastZ;
      if (Absent(c.X)) c.X = static_cast<double>(startX);
      if (Absent(c.A)) c.A = static_cast<double>(startA);
      if (Absent(c.Z)) return;
    }
    if (first) {
      M = c;
      first = false;
    } else {
      P = M;
      M = c;
    }

    auto element = [&](double from, double to, Integer mode) {
      oLCObjectR e;
      e.StartPoint = {P.Z, from};
      e.EndPoint = {M.Z, to};
      const bool arc = (mode == 2 || mode == 3) && !(from == startA && to == startA);
      if (!arc) return e;
      e.ObjType = 1;
      e.Center = {M.I, M.J};
      if (Absent(M.RC)) M.RC = static_cast<double>(Dist(e.Center, e.EndPoint));
      const bool forward = e.EndPoint.x > e.StartPoint.x;
      const Extended rc = M.RC;
      e.Radius = forward ? (mode == 2 ? rc : -rc) : (mode == 2 ? -rc : rc);
      if (Absent(M.I)) {
        const bool side = forward ? e.Radius >= 0 : e.Radius <= 0;
        oMyPoint centre;
        if (ArcCenterFromRadius(e.StartPoint, e.EndPoint, e.Radius, side, centre)) {
          e.Center = centre;
        } else {
          // No centre exists (no chord, or a radius shorter than half the
          // chord): the move is drawn straight.
          e.ObjType = 0;
          e.Center = {};
          e.Radius = 0;
        }
      }
      return e;
    };
    pathX.push_back(element(P.X, M.X, modeX));
    pathA.push_back(element(P.A, M.A, modeA));
  };
  // A straight move of the X tool made by a cycle (the A tool keeps its place).
  auto cycleMove = [&](Integer g, double z, double x) {
    CNCCommandLine c;
    c.G = g;
    c.Z = z;
    c.X = x;
    lastZ = z;
    lastX = x;
    move(c, true);
  };
  // The threading cycle G76: from the drive line at the start (the tool's
  // place), the peak lies I off the drive line (below it for a negative I,
  // an outside thread); pass n cuts J * n^(1/R) deep (R the degression, 1
  // when absent) until the full depth K, then H spring passes at K. Each
  // pass goes in, along towards the Z word at feed and out, all in rapid
  // but the cut. In diameter mode I, J and K are diameters like X.
  auto threadCycle = [&](const String& s, bool diameters) {
    const double startZ = lastZ, drive = lastX;
    double endZ = 0, i = 0, first = 0, depth = 0, degression = 1, springs = 0;
    if (!CycleWord(s, u"Z", endZ)) return;
    CycleWord(s, u"I", i);
    CycleWord(s, u"J", first);
    CycleWord(s, u"K", depth);
    if (diameters) {
      i /= 2;
      first /= 2;
      depth /= 2;
    }
    CycleWord(s, u"H", springs);
    if (!CycleWord(s, u"R", degression) || !(degression >= 1)) degression = 1;
    double angle = 0;
    if (!CycleWord(s, u"Q", angle) || !(angle >= 0 && angle < 90)) angle = 0;
    const double slope = std::tan(angle * 3.14159265358979323846 / 180);
    const double side = i > 0 ? 1 : -1;   // an inside thread is cut upwards
    const double peak = drive + i;
    const double toward = endZ > startZ ? 1 : -1;
    std::vector<double> depths;
    if (first > 0 && depth > 0) {
      for (Integer n = 1; Integer(depths.size()) < kMaxThreadPasses; ++n) {
        const double d = first * std::pow(double(n), 1 / degression);
        if (d >= depth) break;
        depths.push_back(d);
      }
      depths.push_back(depth);
      for (Integer k = 0; k < springs && Integer(depths.size()) < kMaxThreadPasses; ++k) depths.push_back(depth);
    } else {
      depths.push_back(std::max(depth, 0.0));   // one pass at the depth given
    }
    // The angled infeed moves each pass along the thread's flank: a pass
    // d deep starts d * tan(Q) further on and ends (K - d) * tan(Q) short of
    // the end, its retract line K - d off the drive line. The tool stays at
    // the end of the last pass, on the drive line.
    for (double d : depths) {
      const double root = peak + side * d;
      const double rest = std::max(depth - d, 0.0);
      const double from = startZ + toward * d * slope, to = endZ - toward * rest * slope;
      const double retract = drive - side * rest;
      cycleMove(0, from, retract);
      cycleMove(0, from, root);
      cycleMove(1, to, root);
      cycleMove(0, to, retract);
    }
  };
  // The peck drilling cycle G83 along Z: to the hole's X in rapid, down to
  // the retract plane R, then pecks of Q at feed, each back to R in rapid
  // and down again to the depth reached; at the bottom back to the Z the
  // tool came from (G98) or to R (G99).
  auto peckCycle = [&](const String& s, bool diameters) {
    const double initialZ = lastZ;
    double x = 0, bottom = 0, r = lastZ, q = 0;
    if (CycleWord(s, u"X", x)) cycleMove(0, lastZ, diameters ? x / 2 : x);
    if (!CycleWord(s, u"Z", bottom)) return;
    CycleWord(s, u"R", r);
    CycleWord(s, u"Q", q);
    const double sign = bottom < r ? -1 : 1;
    const double total = std::fabs(bottom - r);
    x = lastX;
    cycleMove(0, r, x);
    double reached = 0;
    Integer pecks = 0;
    while (reached < total) {
      const double next = q > 0 && pecks + 1 < kMaxPecks ? std::min(total, reached + q) : total;
      if (reached > 0) cycleMove(0, r + sign * reached, x);
      cycleMove(1, r + sign * next, x);
      reached = next;
      ++pecks;
      cycleMove(0, r, x);
    }
    if (HasGWord(s, 98) || !HasGWord(s, 99)) cycleMove(0, initialZ, x);
  };
  const Integer count = program.Count();
  for (Integer i = 0; i < count; ++i) {
    if (progress.OnProgress) progress.OnProgress(i, count);
    if (progress.OnProcessMessages) progress.OnProcessMessages();
    CNCCommandLine c;
    const String& line = program.Strings(i);
    ParseCncLine(line, c);
    // The words a control reads, in capitals, with a blank that ends the
    // last one. How X is read is the control's mode, set by its own words
    // (G07 diameters, G08 radii), never by a comment: X and A words then
    // name diameters, and the tools run at half of them.
    const String words = WithoutComments(UpperCase(line));
    FollowDiameterMode(words, diameters);
    if (diameters) {
      if (!Absent(c.X)) c.X /= 2;
      if (!Absent(c.A)) c.A /= 2;
    }
    const bool thread = HasGWord(words, 76);
    if (thread || HasGWord(words, 83)) {
      // A fixed cycle is drawn as the moves it makes, whatever comment
      // follows it; its Z word is where it cuts to, not where the tool stays.
      if (thread)
        threadCycle(words, diameters);
      else
        peckCycle(words, diameters);
      continue;
    }
    if (!Absent(c.Z)) lastZ = c.Z;
    if (!Absent(c.X)) lastX = c.X;
    if (!Absent(c.A)) lastA = c.A;
    const bool accepted = (c.G >= 0 && c.G <= 3) || c.G == 10 || c.G == 24 || c.G == 25 || c.G == 26;
    if (!accepted) continue;
    move(c, false);
  }
  if (progress.OnProgress) progress.OnProgress(count, count);

  if (pathX.size() >= 2) {
    const Extended d = inputs.XADistance;
    for (size_t j = 0; j < pathA.size(); ++j) {
      oLCObjectR& a = pathA[j];
      const oLCObjectR& x = pathX[j];
      a.StartPoint.x = x.StartPoint.x + d;
      a.EndPoint.x = x.EndPoint.x + d;
      a.Center.x = (x.Center.x != 0 ? x.Center.x : a.Center.x) + d;
    }
  }
}

// ---- view ---------------------------------------------------------------------

oMyPoint UnitsToPixelReal(const TBackplot& bp, const oMyPoint& p) {
  return oMyPoint{p.x * bp.scale + bp.margin, bp.baseline - p.y * bp.scale};
}

namespace {
Integer ClampPixel(Extended v) {
  if (std::isnan(v)) return 0;
  return static_cast<Integer>(Round(std::clamp(v, -cBackplotPixelLimit, cBackplotPixelLimit)));
}
}  // namespace

oMousePoint UnitsToPixel(const TBackplot& bp, const oMyPoint& p) {
  const oMyPoint r = UnitsToPixelReal(bp, p);
  return oMousePoint{ClampPixel(r.x), ClampPixel(r.y)};
}

oMyPoint PixelToUnits(const TBackplot& bp, const oMousePoint& p) {
  return oMyPoint{(p.x - bp.margin) / bp.scale, -(p.y - bp.baseline) / bp.scale};
}

void SetBackplotStock(TBackplot& bp, const oWHCad& stock, bool faceTurning, bool inch) {
  bp.rangeZ = faceTurning ? stock.height : stock.width;
  bp.rangeX = faceTurning ? stock.width : stock.height;
  bp.UnitFactor = inch ? MillimetresPerInch : 1.0L;
}

namespace {

// The stock's own fit: its length across the picture, the axis two thirds
// down.
void FitStock(TBackplot& bp, Extended W, Extended H) {
  bp.margin = Round(W / 30);
  bp.scale = (W - 2 * bp.margin) / bp.rangeZ;
  if (H < bp.rangeX * bp.scale * 2) {
    bp.scale = H / 2 / bp.rangeX;
    bp.margin = Round((W - bp.scale * bp.rangeZ) / 2);
  }
  // A stock without extent leaves no scale to fit: keep the picture usable.
  if (!std::isfinite(bp.scale) || !(bp.scale > 0)) {
    bp.scale = 1;
    bp.margin = Round(W / 30);
  }
  bp.baseline = H - H / 3;
}

}  // namespace

void FitBackplotView(TBackplot& bp, Integer width, Integer height) {
  bp.Width = width;
  bp.Height = height;
  const Extended W = width, H = height;
  FitStock(bp, W, H);

  // Everything the program moves through, with its mirror below the axis:
  // the stock's length, the paths of the tools drawn (an arc by its whole
  // circle's box) and the start point. The stock's fit stands when all of
  // it shows.
  // A point a hundred stock sizes away is no place a tool goes: such a
  // program is wrong, and its far moves leave the picture rather than
  // shrinking the part to a dot.
  Extended zmin = 0, zmax = std::isfinite(bp.rangeZ) ? std::max<Extended>(bp.rangeZ, 0) : 0, ymax = 0;
  const Extended size = std::max<Extended>({zmax, std::isfinite(bp.rangeX) ? std::fabs(bp.rangeX) : 0, 1});
  auto take = [&](Extended z, Extended y) {
    if (!std::isfinite(z) || !std::isfinite(y) || std::fabs(z) > 100 * size || std::fabs(y) > 100 * size) return;
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
    ymax = std::max(ymax, std::fabs(y));
  };
  for (const oLCObject* path : {&bp.Paths[0], &bp.Paths[1]}) {
    if (path == &bp.Paths[0] ? !bp.ShowX : !bp.ShowA) continue;
    for (const oLCObjectR& e : *path) {
      take(e.StartPoint.x, e.StartPoint.y);
      take(e.EndPoint.x, e.EndPoint.y);
      // An arc runs between its ends in Z, above its centre for a positive
      // radius and below it for a negative one: its crest lies over the
      // centre when the centre's Z lies between the ends.
      if (e.ObjType == 1 && std::min(e.StartPoint.x, e.EndPoint.x) <= e.Center.x &&
          e.Center.x <= std::max(e.StartPoint.x, e.EndPoint.x))
        take(e.Center.x, e.Radius >= 0 ? e.Center.y + std::fabs(e.Radius) : e.Center.y - std::fabs(e.Radius));
    }
  }
  auto shows = [&](Extended z, Extended y) {
    const oMyPoint p = UnitsToPixelReal(bp, {z, y});
    return p.x >= 0 && p.x <= W - 1 && p.y >= 0 && p.y <= H - 1;
  };
  if (shows(zmin, ymax) && shows(zmax, ymax) && shows(zmin, -ymax) && shows(zmax, -ymax)) return;

  // Otherwise the box of it all, centred, the axis across the middle.
  const Extended m = Round(W / 30);
  const Extended spanZ = zmax - zmin, spanY = 2 * ymax;
  Extended scale = spanZ > 0 ? (W - 2 * m) / spanZ : std::numeric_limits<Extended>::infinity();
  if (spanY > 0) scale = std::min(scale, (H - 2 * m) / spanY);
  if (!std::isfinite(scale) || !(scale > 0)) return;
  bp.scale = scale;
  bp.margin = Round((W - spanZ * scale) / 2 - zmin * scale);
  bp.baseline = H / 2;
}

namespace {

void Normalise(oMousePoint& a, oMousePoint& b) {
  if (a.x > b.x) std::swap(a.x, b.x);
  if (a.y > b.y) std::swap(a.y, b.y);
}

// The scale a zoom to the rectangle asks for, and whether that is refused.
bool ZoomScale(const TBackplot& bp, oMousePoint a, oMousePoint b, Extended& scale) {
  Normalise(a, b);
  const oMyPoint ua = PixelToUnits(bp, a), ub = PixelToUnits(bp, b);
  // The limits are pixels per millimetre: a unit of an inch holds 25.4 mm.
  if (b.y - a.y > b.x - a.x) {
    scale = bp.Height / std::fabs(ua.y - ub.y);
    return !(scale <= kCrossZoomLimit * bp.UnitFactor);
  }
  scale = bp.Width / std::fabs(ub.x - ua.x);
  return !(scale <= kZLimit * bp.UnitFactor);
}

}  // namespace

void BackplotMouseZoom(TBackplot& bp, const oMousePoint& press, const oMousePoint& pointer, bool ctrl,
                       bool leftHeld) {
  const Extended W = bp.Width, H = bp.Height;
  if (ctrl) {
    bp.Gesture = bgCtrlClick;
  } else if (bp.Zoomed) {
    oMousePoint a = press, b = pointer;
    Normalise(a, b);
    bp.ZoomStart = a;
    bp.ZoomEnd = b;
    bp.Gesture = bgRectangle;
    if (b.x - a.x < 20 && b.y - a.y < 20) {
      const Integer dx = static_cast<Integer>(Round(W / 4)), dy = static_cast<Integer>(Round(H / 4));
      bp.ZoomStart = {pointer.x - dx, pointer.y - dy};
      bp.ZoomEnd = {pointer.x + dx, pointer.y + dy};
      bp.Gesture = bgClick;
    }
  }
  if (leftHeld && ctrl) {
    bp.ZoomStart = {static_cast<Integer>(Round(-W / 10)), static_cast<Integer>(Round(-H / 10))};
    bp.ZoomEnd = {static_cast<Integer>(Round(W + W / 10)), static_cast<Integer>(Round(H + H / 10))};
  }
}

bool BackplotZoomRefused(const TBackplot& bp, const oMousePoint& from, const oMousePoint& to, bool ctrlZoomOut) {
  Extended scale = 0;
  if (ZoomScale(bp, from, to, scale)) return true;
  return ctrlZoomOut && bp.scale < 0.1L;
}

bool ZoomToRect(TBackplot& bp, bool record) {
  oMousePoint a = bp.ZoomStart, b = bp.ZoomEnd;
  Normalise(a, b);
  const oMyPoint ua = PixelToUnits(bp, a), ub = PixelToUnits(bp, b);
  if (record) bp.ZoomHistory.push_back(oZoomSimulMemmory{ua, ub});
  Extended scale = 0;
  if (ZoomScale(bp, a, b, scale) || !std::isfinite(scale)) {
    if (record) bp.ZoomHistory.pop_back();
    return false;
  }
  bp.scale = scale;
  bp.margin = -Round(std::min(ua.x, ub.x) * scale);
  bp.baseline = ((ua.y + ub.y) / 2) * scale + Extended(bp.Height) / 2;
  bp.ZoomStart = {0, 0};
  bp.ZoomEnd = {bp.Width, bp.Height};
  return true;
}

void ZoomOutStep(TBackplot& bp) {
  const Extended W = bp.Width, H = bp.Height;
  bp.ZoomStart = {static_cast<Integer>(Round(-W / 10)), static_cast<Integer>(Round(-H / 10))};
  bp.ZoomEnd = {static_cast<Integer>(Round(W + W / 10)), static_cast<Integer>(Round(H + H / 10))};
  bp.ZoomHistory.push_back(oZoomSimulMemmory{PixelToUnits(bp, bp.ZoomStart), PixelToUnits(bp, bp.ZoomEnd)});
  ZoomToRect(bp, false);
}

void ZoomBack(TBackplot& bp) {
  if (bp.ZoomHistory.size() < 2) {
    bp.ZoomHistory.clear();
    bp.Zoomed = false;
    bp.ZoomOutMode = false;
    FitBackplotView(bp, bp.Width, bp.Height);
    return;
  }
  const oZoomSimulMemmory& e = bp.ZoomHistory[bp.ZoomHistory.size() - 2];
  bp.ZoomStart = UnitsToPixel(bp, e.zoomstart);
  bp.ZoomEnd = UnitsToPixel(bp, e.zoomend);
  bp.ZoomHistory.pop_back();
  ZoomToRect(bp, false);
}

void TrimToView(TBackplot& bp) {
  const Integer W = bp.Width, H = bp.Height;
  const Integer n = static_cast<Integer>(std::min(bp.PointsX.size(), bp.PointsA.size()));
  Integer firstIdx = -1, lastIdx = -1;
  for (Integer i = 0; i < n && firstIdx < 0; ++i) {
    const oMousePoint &x = bp.PointsX[i], &a = bp.PointsA[i];
    if ((x.x >= 0 && x.y <= H) || (a.x >= 0 && a.y <= H)) firstIdx = i;
  }
  for (Integer i = n - 1; i >= 0 && lastIdx < 0; --i) {
    const oMousePoint &x = bp.PointsX[i], &a = bp.PointsA[i];
    if ((x.x <= W && x.y <= H) || (a.x <= W && a.y <= H)) lastIdx = i;
  }
  if (firstIdx < 0 || lastIdx < firstIdx) {
    bp.PointsX.clear();
    bp.PointsA.clear();
    bp.N = 0;
    return;
  }
  bp.PointsX = oSouradnice(bp.PointsX.begin() + firstIdx, bp.PointsX.begin() + lastIdx + 1);
  bp.PointsA = oSouradnice(bp.PointsA.begin() + firstIdx, bp.PointsA.begin() + lastIdx + 1);
  bp.N = lastIdx - firstIdx;
}

// ---- rasterising ----------------------------------------------------------------

namespace {

// One element in pixels, ready for stepping.
struct TPixelElement {
  oMyPoint s, e, c;
  Extended r = 0;
  bool arc = false;
  bool exchanged = false;
  Extended span = 0;
};

bool Finite(const oMyPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Inside(const oMyPoint& p) {
  return std::fabs(p.x) <= cBackplotPixelLimit && std::fabs(p.y) <= cBackplotPixelLimit;
}
oMyPoint ClampPoint(const oMyPoint& p) {
  auto c = [](Extended v) { return std::isnan(v) ? 0 : std::clamp(v, -cBackplotPixelLimit, cBackplotPixelLimit); };
  return oMyPoint{c(p.x), c(p.y)};
}

// Cuts the line s-e to the square of the pixel limit (the part a picture can
// show keeps its direction); a line wholly outside is pressed onto the square.
void ClipLine(oMyPoint& s, oMyPoint& e) {
  if (Inside(s) && Inside(e)) return;
  if (!Finite(s) || !Finite(e)) {
    s = ClampPoint(s);
    e = ClampPoint(e);
    return;
  }
  Extended t0 = 0, t1 = 1;
  const Extended dx = e.x - s.x, dy = e.y - s.y;
  const Extended L = cBackplotPixelLimit;
  const Extended p[4] = {-dx, dx, -dy, dy};
  const Extended q[4] = {s.x + L, L - s.x, s.y + L, L - s.y};
  bool visible = true;
  for (int k = 0; k < 4 && visible; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) visible = false;
      continue;
    }
    const Extended t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) visible = false;
  }
  if (!visible) {
    s = ClampPoint(s);
    e = ClampPoint(e);
    return;
  }
  const oMyPoint ns{s.x + t0 * dx, s.y + t0 * dy}, ne{s.x + t1 * dx, s.y + t1 * dy};
  s = ClampPoint(ns);
  e = ClampPoint(ne);
}

TPixelElement ToPixels(const TBackplot& bp, const oLCObjectR& el) {
  TPixelElement p;
  p.s = UnitsToPixelReal(bp, el.StartPoint);
  p.e = UnitsToPixelReal(bp, el.EndPoint);
  p.arc = el.ObjType == 1;
  if (p.arc) {
    p.c = UnitsToPixelReal(bp, el.Center);
    p.r = el.Radius * -bp.scale;
    // An arc whose circle reaches beyond the pixel range is drawn as its chord.
    if (!Inside(p.s) || !Inside(p.e) || !Inside(p.c) || !(std::fabs(p.r) <= 2 * cBackplotPixelLimit)) p.arc = false;
  }
  if (!p.arc) ClipLine(p.s, p.e);
  if (std::fabs(p.e.x - p.s.x) < std::fabs(p.e.y - p.s.y)) {
    p.exchanged = true;
    std::swap(p.s.x, p.s.y);
    std::swap(p.e.x, p.e.y);
    if (p.arc) {
      std::swap(p.c.x, p.c.y);
      const Extended d = Dist(p.s, p.c);
      p.r = p.c.y > (p.s.y + p.e.y) / 2 ? -d : d;
    }
  }
  p.span = std::fabs(p.e.x - p.s.x);
  return p;
}

oMousePoint StepPoint(const TPixelElement& p, Integer count, Extended divisor) {
  Extended x;
  if (p.s.x <= p.e.x) x = std::min<Extended>(Round(p.s.x + count / divisor), p.e.x);
  else x = std::max<Extended>(Round(p.s.x - count / divisor), p.e.x);
  Extended y;
  if (!p.arc) {
    y = p.s.x == p.e.x ? p.s.y : p.s.y + (x - p.s.x) * (p.e.y - p.s.y) / (p.e.x - p.s.x);
  } else {
    const Extended r = std::max(Dist(p.s, p.c), Dist(p.e, p.c));
    const Extended t = std::sqrt(std::max<Extended>(0, r * r - (x - p.c.x) * (x - p.c.x)));
    y = p.r >= 0 ? p.c.y + t : p.c.y - t;
  }
  const Integer ix = ClampPixel(x), iy = ClampPixel(y);
  return p.exchanged ? oMousePoint{iy, ix} : oMousePoint{ix, iy};
}

// The element's end point in pixels.
oMousePoint EndPixel(const TPixelElement& p) {
  const Integer ix = ClampPixel(p.e.x), iy = ClampPixel(p.e.y);
  return p.exchanged ? oMousePoint{iy, ix} : oMousePoint{ix, iy};
}

void ChooseView(TBackplot& bp, bool fromMouse) {
  if (!bp.Zoomed) {
    FitBackplotView(bp, bp.Width, bp.Height);
    return;
  }
  const Integer h = static_cast<Integer>(bp.ZoomHistory.size()) - 1;
  if (bp.Gesture == bgCtrlClick && bp.ZoomHistory.empty()) bp.ZoomOutMode = true;
  if (bp.Gesture == bgClick && bp.ZoomHistory.empty()) bp.ZoomOutMode = false;
  if (!fromMouse) {
    ZoomToRect(bp, false);
    return;
  }
  switch (bp.Gesture) {
    case bgRectangle:
      if (bp.ZoomOutMode) {
        bp.ZoomHistory.clear();
        bp.ZoomOutMode = false;
      }
      ZoomToRect(bp, true);
      break;
    case bgClick:
      if (bp.ZoomOutMode) ZoomBack(bp);
      else ZoomToRect(bp, true);
      break;
    case bgCtrlClick:
      if (!bp.ZoomOutMode) ZoomBack(bp);
      else if (h <= 10) ZoomOutStep(bp);
      else ZoomToRect(bp, false);
      break;
  }
}

}  // namespace

void RasterisePaths(TBackplot& bp, Integer width, Integer height, bool fromMouse, const TBackplotProgress& progress) {
  bp.Width = width;
  bp.Height = height;
  bp.PointsX.clear();
  bp.PointsA.clear();
  bp.Truncated = false;
  ChooseView(bp, fromMouse);

  const oLCObject& px = bp.Paths[0];
  const oLCObject& pa = bp.Paths[1];
  const Integer count = static_cast<Integer>(std::min(px.size(), pa.size()));
  for (Integer j = 0; j < count && !bp.Truncated; ++j) {
    if (progress.OnProgress) progress.OnProgress(j, count);
    const TPixelElement ex = ToPixels(bp, px[j]);
    const TPixelElement ea = ToPixels(bp, pa[j]);
    const Extended spanLong = std::max(ex.span, ea.span);
    // An element shorter than a pixel still gives its start (the end of the
    // one before); a dense profile keeps its shape at any zoom.
    Integer steps = std::max<Integer>(1, static_cast<Integer>(Round(spanLong)));
    // A long span is walked in at most cBackplotMaxSteps points: the
    // longer element then advances more than one pixel per point.
    Extended k = 1;
    if (steps > cBackplotMaxSteps) {
      steps = cBackplotMaxSteps;
      k = steps / spanLong;
    }
    auto divisorOf = [&](Extended span) {
      if (span == spanLong) return k;
      if (span == 0) return std::numeric_limits<Extended>::infinity();
      return k * spanLong / span;
    };
    const Extended dx = divisorOf(ex.span), da = divisorOf(ea.span);
    if (bp.PointsX.size() + static_cast<size_t>(std::max(steps, 0)) > cBackplotMaxPoints) {
      bp.Truncated = true;
      break;
    }
    for (Integer c = 0; c < steps; ++c) {
      bp.PointsX.push_back(StepPoint(ex, c, dx));
      bp.PointsA.push_back(StepPoint(ea, c, da));
    }
  }
  // The last element's end point closes the trace.
  if (count > 0 && !bp.Truncated && bp.PointsX.size() < cBackplotMaxPoints) {
    bp.PointsX.push_back(EndPixel(ToPixels(bp, px[count - 1])));
    bp.PointsA.push_back(EndPixel(ToPixels(bp, pa[count - 1])));
  }
  if (progress.OnProgress) progress.OnProgress(count, count);
  bp.N = std::max<Integer>(static_cast<Integer>(std::min(bp.PointsX.size(), bp.PointsA.size())) - 1, 0);
  if (bp.Zoomed) TrimToView(bp);
}

// ---- playback -------------------------------------------------------------------

Integer BackplotAxisRow(const TBackplot& bp) { return ClampPixel(bp.baseline); }

std::vector<TBackplotSegment> DrawPathSegments(TBackplot& bp, Integer count, bool showX, bool showA) {
  std::vector<TBackplotSegment> out;
  const Integer size = static_cast<Integer>(std::min(bp.PointsX.size(), bp.PointsA.size()));
  auto mirror = [&bp](oMousePoint p) {
    p.y = ClampPixel(2 * bp.baseline - p.y);
    return p;
  };
  for (Integer i = bp.Current + 1; i <= bp.Current + count && i <= bp.N && i < size; ++i) {
    if (i < 0) continue;
    const Integer from = i == 0 ? 0 : i - 1;
    if (showX) {
      out.push_back({bp.PointsX[from], bp.PointsX[i], 0});
      out.push_back({mirror(bp.PointsX[from]), mirror(bp.PointsX[i]), 0});
    }
    if (showA) {
      out.push_back({bp.PointsA[from], bp.PointsA[i], 1});
      out.push_back({mirror(bp.PointsA[from]), mirror(bp.PointsA[i]), 1});
    }
  }
  bp.Current += count;
  return out;
}

TToolSymbol ToolSymbolAt(const oMousePoint& tip, Extended angle, char16_t caption) {
  TToolSymbol s;
  s.caption = caption;
  const Integer offsets[5][2] = {{0, 0}, {-5, -15}, {-5, -50}, {5, -50}, {5, -15}};
  const Extended c = std::cos(angle), si = std::sin(angle);
  for (int k = 0; k < 5; ++k) {
    const Extended dx = offsets[k][0], dy = offsets[k][1];
    s.corners[k] = oMousePoint{tip.x + static_cast<Integer>(Round(c * dx - si * dy)),
                               tip.y + static_cast<Integer>(Round(si * dx + c * dy))};
  }
  Integer minX = s.corners[1].x, maxX = minX, minY = s.corners[1].y, maxY = minY;
  for (int k = 2; k < 5; ++k) {
    minX = std::min(minX, s.corners[k].x);
    maxX = std::max(maxX, s.corners[k].x);
    minY = std::min(minY, s.corners[k].y);
    maxY = std::max(maxY, s.corners[k].y);
  }
  s.captionCentre = oMousePoint{(minX + maxX) / 2 + 1, (minY + maxY) / 2};
  return s;
}

std::vector<TToolSymbol> DrawTools(const TBackplot& bp, Integer i, Extended angleDegrees, bool showX, bool showA) {
  std::vector<TToolSymbol> out;
  const Extended angle = DegreesToRadians(angleDegrees);
  if (showX && i >= 0 && i < static_cast<Integer>(bp.PointsX.size()))
    out.push_back(ToolSymbolAt(bp.PointsX[i], angle, u'X'));
  if (showA && i >= 0 && i < static_cast<Integer>(bp.PointsA.size()))
    out.push_back(ToolSymbolAt(bp.PointsA[i], angle, u'A'));
  return out;
}
