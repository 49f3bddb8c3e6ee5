// Every way the generator plans keeps the post's clearance, read as a real
// control reads the listing: a family of drawings (stepped shafts with a
// drawn lead-out and without, blind and through bores after a narrow and a
// wide drill, stepped discs, and the new drawings' shaft and disc) is
// turned by every run and cycle of the shipped catalogue that serves it,
// with no chuck or each shipped chuck and no tailstock or each shipped
// centre, in millimetres and in inches. Each
// listing goes through the interpreter (`rs274 -g`), and an oracle of its
// own, sharing nothing with the generator, follows the moves it prints
// through a model of the stock, the bar held in the spindle and the
// fixtures (what stands beyond a cut through to the axis falls away,
// unless a centre holds the stock's end): past the first millimetre of a
// way (its step off the surface it ends on), no rapid of tool X, nor of
// tool A where its word moves it, comes closer than the post's
// FixtureClearance to the material the moves before it have left (the
// finished part lies inside it) or to a chuck or a tailstock, and a face-turning way never goes behind the disc's front
// toward the spindle. A job the generator refuses passes only where the
// refusal names an input of the user's: an approach point, the reference
// point (not one that already lies where the refusal asks for it) or a
// clearance of the post. The interpreter prints four decimals and the
// model's columns stand 0.04 mm apart: a way is held to the clearance
// within 0.03 mm.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CaseDrawings.h"
#include "Interpreter.h"
#include "NCTestSupport.h"
#include "cam/UserPrograms.h"
#include "drawing/DrawCurve.h"
#include "drawing/Outlines.h"

using namespace nc_test;

namespace {

// ---- the shipped data, read as text ---------------------------------------

const std::string kShipped = KESTRANE_SOURCE_DIR "/program/";

// The clearance the shipped post states in its header, in millimetres.
double ShippedFixtureClearance() {
  std::ifstream in(kShipped + "Debug/ISOLathe/ISOLathe.pos");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("FixtureClearance", 0) == 0) return std::atof(line.c_str() + 16);
  ADD_FAILURE() << "the shipped post states no FixtureClearance";
  return 1;
}

// An outline of a shipped chuck or centre: its upper half in millimetres
// (z along the axis from the stock's face, r from the axis).
struct Outline {
  std::string name;
  std::vector<std::pair<double, double>> corners;
  // The outline's highest radius on the line at z (-1 where it lies
  // beside it); a vertical edge counts within `band` of its z.
  double Top(double z, double band) const {
    double top = -1;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
      const auto [z1, r1] = corners[i];
      const auto [z2, r2] = corners[i + 1];
      if (z1 == z2) {
        if (std::fabs(z - z1) <= band) top = std::max({top, r1, r2});
      } else if (z >= std::min(z1, z2) && z <= std::max(z1, z2)) {
        top = std::max(top, r1 + (r2 - r1) * (z - z1) / (z2 - z1));
      }
    }
    return top;
  }
  double First() const {
    double v = corners.front().first;
    for (const auto& c : corners) v = std::min(v, c.first);
    return v;
  }
  double Last() const {
    double v = corners.front().first;
    for (const auto& c : corners) v = std::max(v, c.first);
    return v;
  }
};

std::vector<Outline> ReadOutlines(const std::string& file) {
  std::vector<Outline> outlines;
  std::ifstream in(kShipped + "System/data/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Name ", 0) == 0) outlines.push_back({line.substr(5), {}});
    else if (!outlines.empty() && line.find('|') != std::string::npos && line[0] != ';')
      outlines.back().corners.push_back({std::atof(line.c_str()), std::atof(line.c_str() + line.find('|') + 1)});
  }
  return outlines;
}

// The same outline as the generator is handed it: through the program's
// own loader, as the preferences select it.
std::vector<TPoint> GeneratorOutline(const char* file, const std::string& name) {
  oSpindle set;
  LoadOutlineFile(set, FromUtf8(kShipped + "System/data/" + file));
  for (const oObject& o : set.Objects)
    if (ToUtf8(o.Name) == name) return o.vertices;
  ADD_FAILURE() << "no outline " << name << " in " << file;
  return {};
}

// ---- the oracle's model, in millimetres ----------------------------------

struct P {
  double z, r;
};

double PointToSegment(P p, P a, P b) {
  const double dz = b.z - a.z, dr = b.r - a.r, len = dz * dz + dr * dr;
  double t = len > 0 ? ((p.z - a.z) * dz + (p.r - a.r) * dr) / len : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.z - a.z - t * dz, p.r - a.r - t * dr);
}

// The distance between segment a-b and an axis-parallel segment c-d.
double SegmentToSegment(P a, P b, P c, P d) {
  auto side = [](P o, P p, P q) { return (p.z - o.z) * (q.r - o.r) - (p.r - o.r) * (q.z - o.z); };
  const double s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
  if (((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)) && ((s3 < 0 && s4 > 0) || (s3 > 0 && s4 < 0))) return 0;
  return std::min({PointToSegment(a, c, d), PointToSegment(b, c, d), PointToSegment(c, a, b), PointToSegment(d, a, b)});
}

// A solid of revolution as columns across the profile's direction, every
// `step`: in longitudinal turning at each Z the material between two radii
// (a bore's wall and the surface), in face turning at each radius between
// two Zs (the disc's back and its face). A point tool cuts what it passes:
// a tool that comes from inside a bore raises the inner bound, any other
// lowers the outer one.
struct Columns {
  bool face = false;   // columns along the radius, heights in Z
  // Longitudinal turning with nothing holding the stock's free end: what
  // lies beyond a cut through to the axis (or into the bore) has nothing
  // left to hold it, and falls away with the cut.
  bool loose = false;
  double first = 0, step = 0.04;
  std::vector<double> lo, hi;
  P At(double u, double h) const { return face ? P{h, u} : P{u, h}; }
  double U(P p) const { return face ? p.r : p.z; }
  double H(P p) const { return face ? p.z : p.r; }
  long Index(double u) const { return std::lround((u - first) / step); }
  bool Has(long k) const { return k >= 0 && k < long(lo.size()) && lo[size_t(k)] < hi[size_t(k)]; }

  // Whether a tool at p comes from inside a bore: below the hole's wall
  // of the column it stands in, or of the nearest one beyond the stock.
  bool Inside(P p) const {
    if (lo.empty()) return false;
    const long k = std::clamp(Index(U(p)), 0L, long(lo.size()) - 1);
    return lo[size_t(k)] > 1e-6 && lo[size_t(k)] < hi[size_t(k)] && H(p) <= lo[size_t(k)] + 1e-6;
  }
  void Cut(P from, P to, bool inside) {
    const double len = std::hypot(to.z - from.z, to.r - from.r);
    const int n = std::max(1, int(len / (step / 2)));
    long through = -1;   // the nearest column the cut went through
    for (int i = 0; i <= n; ++i) {
      const P p{from.z + (to.z - from.z) * i / n, from.r + (to.r - from.r) * i / n};
      const long k = Index(U(p));
      if (!Has(k)) continue;
      const double h = H(p);
      double& l = lo[size_t(k)];
      double& u = hi[size_t(k)];
      // Down to the column's foot from above with at most a point's step
      // left standing: the column is cut through.
      if (!inside && h <= l + 1e-9 && u - l <= step && (through < 0 || k < through)) through = k;
      if (h <= l || h >= u) continue;
      if (inside) l = h;
      else u = h;
    }
    if (!loose || face || through < 0) return;
    for (size_t k = size_t(through); k < lo.size(); ++k) hi[k] = lo[k];
  }
  // A drill on the axis, `radius` wide, along the move.
  void Drill(P from, P to, double radius) {
    if (!face) {
      for (long k = Index(std::min(from.z, to.z)); k <= Index(std::max(from.z, to.z)); ++k)
        if (Has(k)) lo[size_t(k)] = std::max(lo[size_t(k)], radius);
      return;
    }
    for (long k = 0; k <= Index(radius); ++k)
      if (Has(k)) hi[size_t(k)] = std::min(hi[size_t(k)], std::min(from.z, to.z));
  }
  // Whether a tool at p takes material: it stands in a column's material
  // deeper than `depth` from either of its bounds.
  bool Takes(P p, double depth) const {
    const long k = Index(U(p));
    return Has(k) && H(p) > lo[size_t(k)] + depth && H(p) < hi[size_t(k)] - depth;
  }
  double Distance(P a, P b, double within) const {
    double best = std::numeric_limits<double>::infinity();
    const long k0 = std::max(0L, Index(std::min(U(a), U(b)) - within) - 1);
    const long k1 = std::min(long(lo.size()) - 1, Index(std::max(U(a), U(b)) + within) + 1);
    for (long k = k0; k <= k1; ++k) {
      if (!Has(k)) continue;
      const double u = first + double(k) * step;
      best = std::min(best, SegmentToSegment(a, b, At(u, lo[size_t(k)]), At(u, hi[size_t(k)])));
      if (best == 0) break;
    }
    return best;
  }
};

// A fixture as columns along Z from the axis up to its outline.
struct Fixture {
  std::string name;
  Columns cols;   // longitudinal columns: lo 0, hi the outline's top
};

Fixture MakeFixture(const Outline& o, double shift, double atLeast) {
  Fixture f{o.name, {}};
  f.cols.first = o.First() + shift;
  const long n = std::lround((o.Last() - o.First()) / f.cols.step) + 1;
  for (long k = 0; k < n; ++k) {
    const double top = o.Top(o.First() + double(k) * f.cols.step, f.cols.step / 2);
    f.cols.lo.push_back(0);
    f.cols.hi.push_back(top < 0 ? 0 : std::max(top, atLeast));
  }
  return f;
}

// ---- the family -----------------------------------------------------------

// A program item with its values in millimetres; the lengths follow the
// drawing's unit.
struct Value {
  const char16_t* name;
  double value;
  bool length = true;
};
struct ItemSpec {
  const char16_t* caption;
  std::vector<Value> values;
};

struct Drawing {
  std::string name;
  bool face = false;
  double length = 0, top = 0;   // mm: the stock's length and radius (face: radius and thickness)
  oLCObject layer1, layer2;     // mm, in drawing terms
  double refZ = 0, refR = 0;    // the reference point, mm
};

struct Job {
  std::string name;
  std::function<std::vector<ItemSpec>(const Drawing&)> program;
  double drill = 0;   // the drill's diameter where the program drills
  double td = 0;      // tool A's distance along Z from tool X
  // A plain cycle's plunge starts where the user's clear diameter says,
  // and a 3-D or screw pass where the post's own lines bring it (its C
  // axis placed with them), not where a way brings it: their feeds through
  // air are not held to the way in.
  bool userStart = false;
};

struct Case {
  std::string name;
  const Drawing* drawing;
  const Job* run;
  int chuck = -1, tailstock = -1;
  bool inch = false;
};

// The roughing outline: the part's contour lifted by the finishing
// allowance toward the tool.
oLCObject Lifted(oLCObject layer, double by) {
  for (oLCObjectR& e : layer) {
    if (e.StartPoint.y < 20) e.StartPoint.y += by;
    if (e.EndPoint.y < 20) e.EndPoint.y += by;
  }
  return layer;
}

std::vector<Drawing> Drawings() {
  std::vector<Drawing> d;
  // A Ø30 x 120 shaft turned to Ø20 up to Z60 and Ø26 beyond, approached
  // down its left face; its drawn lead-out climbs off the right end.
  const oLCObject shaft = {Line(0, 20, 0, 10), Line(0, 10, 60, 10), Line(60, 10, 60, 13), Line(60, 13, 120, 13),
                           Line(120, 13, 125, 20)};
  d.push_back({"stepped shaft with a drawn lead-out", false, 120, 15, shaft, Lifted(shaft, 0.5), 150, 40});
  // A layer's first and last elements are its approach lines. Without a
  // drawn lead-out the last one runs straight on along the Ø26 off the
  // end, so that a way from there has nothing to follow off the surface.
  oLCObject bare = shaft;
  bare.back() = Line(120, 13, 125, 13);
  d.push_back({"stepped shaft without a lead-out", false, 120, 15, bare, Lifted(bare, 0.5), 150, 40});
  // A Ø34 x 60 bar bored Ø20 from its right end: blind to Z30 with a floor
  // out to Ø12 (the drill goes on to Z25), or through to Z20 and on into
  // the drilled hole, which runs on to Z5 (behind the stock's face the bar
  // goes on into the spindle: a hole through it all would drill into the
  // bar). The lead-in comes along the axis at Ø6.
  const oLCObject blind = {Line(30, 6, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 63, 3)};
  d.push_back({"blind bore", false, 60, 17, blind, blind, 100, 40});
  const oLCObject through = {Line(18, 3, 20, 10), Line(20, 10, 60, 10), Line(60, 10, 63, 3)};
  d.push_back({"through bore", false, 60, 17, through, through, 100, 40});
  // A disc of radius 50 and 20 thick, faced to Z17 from radius 12 to 30
  // and to Z15.5 beyond (the hub inside radius 12 left for a centre), with a
  // drawn lead-out off the rim or none.
  const oLCObject disc = {Line(12, 25, 12, 17), Line(12, 17, 30, 17), Line(30, 17, 30, 15.5), Line(30, 15.5, 50, 15.5),
                          Line(50, 15.5, 55, 25)};
  d.push_back({"stepped disc with a drawn lead-out", true, 50, 20, disc, Lifted(disc, 0.5), 40, 60});
  oLCObject discBare = disc;
  discBare.back() = Line(50, 15.5, 55, 15.5);
  d.push_back({"stepped disc without a lead-out", true, 50, 20, discBare, Lifted(discBare, 0.5), 40, 60});
  // The new drawings as the new-drawing dialog makes them: a Ø50 x 500
  // shaft and a disc of 200 mm across and 50 thick, each layer lying on
  // the stock's surface between its approach lines, the reference point
  // where the dialog puts it (beside the disc, behind its face). The
  // disc's 10 mm bore is left solid: the generator is handed no bore
  // either, and a way that keeps clear of the solid keeps clear of it.
  const double h = 50;
  d.push_back({"the new drawing's shaft", false, 500, 25,
               {Line(-5, 50, 0, 25), Line(0, 25, 500, 25), Line(500, 25, 505, 50)},
               {Line(-5, 50, 0, 25), Line(0, 25, 500, 25), Line(500, 25, 505, 50)}, 520,
               std::sqrt(2 * (h / 2) * (h / 2))});
  const oLCObject face = {Line(10, 55, 10, 50), Line(10, 50, 100, 50), Line(100, 50, 105, 55)};
  d.push_back({"the new drawing's disc", true, 100, 50, face, face, std::sqrt(2 * (h / 2) * (h / 2)), 120});
  return d;
}

std::vector<ItemSpec> Passes(const Drawing& d, bool reverse) {
  double lowest = d.top;
  for (const oLCObjectR& e : d.layer2) lowest = std::min({lowest, double(e.StartPoint.y), double(e.EndPoint.y)});
  std::vector<ItemSpec> items;
  const int passes = int(std::ceil((d.top - lowest) / 2));
  for (int k = 1; k <= passes; ++k) {
    const char16_t* caption = d.face ? (reverse ? u"Facing pass from the outside" : u"Facing pass")
                                     : (reverse ? u"Roughing pass from the right" : u"Roughing pass");
    items.push_back({caption, {{d.face ? u"StockZ" : u"StockD", d.face ? d.top : 2 * d.top},
                               {u"Pass", double(k), false},
                               {u"Depth", 2}}});
  }
  return items;
}

// The runs and cycles of the shipped catalogue, each where it serves.
std::vector<Job> OutsideRuns() {
  using V = std::vector<ItemSpec>;
  return {
      {"Contour left to right", [](const Drawing&) { return V{{u"Contour left to right", {}}}; }},
      {"Contour right to left", [](const Drawing&) { return V{{u"Contour right to left", {}}}; }},
      {"passes, then Contour left to right",
       [](const Drawing& d) {
         V v = Passes(d, false);
         v.push_back({u"Contour left to right", {}});
         return v;
       }},
      {"passes from the other end, then Contour right to left",
       [](const Drawing& d) {
         V v = Passes(d, true);
         v.push_back({u"Contour right to left", {}});
         return v;
       }},
      {"Contour between Z limits",
       [](const Drawing& d) {
         return V{{u"Contour between Z limits", {{u"Start", d.face ? 20.0 : 100.0}, {u"End", d.face ? 45.0 : 30.0}}}};
       }},
      {"Two tools, X leading",
       [](const Drawing&) { return V{{u"Two tools, X leading", {{u"LayerX", 1, false}, {u"LayerA", 2, false}}}}; }},
      {"Two tools, A leading",
       [](const Drawing&) { return V{{u"Two tools, A leading", {{u"LayerX", 1, false}, {u"LayerA", 2, false}}}}; }},
      {"3-D contour",
       [](const Drawing&) { return V{{u"3-D contour", {{u"Layer", 3, false}, {u"Screw", 2, false}}}}; }, 0, 0, true},
      {"Screw from the right",
       [](const Drawing&) { return V{{u"Screw from the right", {{u"Layer", 3, false}, {u"Screw", 2, false}}}}; }, 0, 0,
       true},
  };
}

// The cycles on a shaft: a groove 2 mm deep 30 mm from its right end, a
// part-off at Z3 to a Ø3 pip, both from 2 mm above the stock, and a thread
// on the last 50 mm after the contour, its crest the part's diameter there.
std::vector<Job> CycleRuns() {
  using V = std::vector<ItemSpec>;
  auto crest = [](const Drawing& d) { return 2 * double(d.layer1[d.layer1.size() - 2].EndPoint.y); };
  return {
      {"Groove",
       [](const Drawing& d) {
         return V{{u"Groove", {{u"GrZ", d.length - 30}, {u"GrD", 2 * d.top - 4}, {u"GrClearD", 2 * d.top + 4}}}};
       },
       0, 0, true},
      {"Part off",
       [](const Drawing& d) { return V{{u"Part off", {{u"PtZ", 3}, {u"PtD", 3}, {u"PtClearD", 2 * d.top + 4}}}}; },
       0, 0, true},
      {"Contour right to left, then Thread",
       [crest](const Drawing& d) {
         return V{{u"Contour right to left", {}},
                  {u"Thread", {{u"ThZ1", d.length + 8},
                              {u"ThZ2", d.length - 50},
                              {u"ThD", crest(d)},
                              {u"ThClear", 1},
                              {u"Pitch", 2.54},
                              {u"ThDepth", 0.92},
                              {u"ThFirst", 0.3}}}};
       }},
  };
}

std::vector<Job> BoreRuns(double drill) {
  using V = std::vector<ItemSpec>;
  auto drilled = [drill](const Drawing& d, ItemSpec run) {
    const double to = d.layer1.front().StartPoint.x < 20 ? 5 : 25;
    return V{{u"Drill", {{u"DrR", d.length + 2}, {u"DrZ", to}, {u"DrD", drill}, {u"Peck", 3}}}, run};
  };
  const std::string w = drill < 12 ? "a narrow drill" : "a wide drill";
  return {
      {"Contour right to left after " + w,
       [=](const Drawing& d) { return drilled(d, {u"Contour right to left", {}}); }, drill},
      {"Contour left to right after " + w,
       [=](const Drawing& d) { return drilled(d, {u"Contour left to right", {}}); }, drill},
      {"Contour between Z limits after " + w,
       [=](const Drawing& d) { return drilled(d, {u"Contour between Z limits", {{u"Start", 55}, {u"End", 40}}}); },
       drill},
  };
}

Job DiscDrill() {
  return {"Drill",
          [](const Drawing& d) {
            return std::vector<ItemSpec>{
                {u"Drill", {{u"DrR", d.top + 2}, {u"DrZ", d.top - 10}, {u"DrD", 10}, {u"Peck", 3}}}};
          },
          10};
}

// A Ø43 collar from Z33.5 to Z66.5 between Ø35 journals on a Ø50 bar,
// each face ending in an R3.5 fillet at its foot; the outline 0.5 over
// it, its fillets' tops at r21, the level of the second pass. The third
// pass, from either end, feeds along the collar an earlier one cut, down
// its far face to the fillet, and takes material again only on the
// fillet, in the corner between the face and the stock the second pass
// left; the fourth, in the corner the third left.
Drawing FilletedCollar() {
  const oLCObject filleted = {Line(0, 35, 0, 17.5),           Line(0, 17.5, 30, 17.5),
                              Arc(30, 17.5, 33.5, 21, 30, 21, -3.5), Line(33.5, 21, 33.5, 21.5),
                              Line(33.5, 21.5, 66.5, 21.5),   Line(66.5, 21.5, 66.5, 21),
                              Arc(66.5, 21, 70, 17.5, 70, 21, -3.5), Line(70, 17.5, 100, 17.5),
                              Line(100, 17.5, 105, 35)};
  const oLCObject filletedOver = {Line(0, 35, 0, 18),           Line(0, 18, 30, 18),
                                  Arc(30, 18, 33, 21, 30, 21, -3), Line(33, 21, 33, 22),
                                  Line(33, 22, 67, 22),         Line(67, 22, 67, 21),
                                  Arc(67, 21, 70, 18, 70, 21, -3), Line(70, 18, 100, 18),
                                  Line(100, 18, 105, 35)};
  return {"a collar whose faces end in fillets", false, 100, 25, filleted, filletedOver, 120,
          std::sqrt(2 * 25.0 * 25.0)};
}

// ---- compiling and reading back -------------------------------------------

struct Shipped {
  std::vector<Outline> chucks = ReadOutlines("spindle.dat"), tailstocks = ReadOutlines("tailstock.dat");
  double clearance = ShippedFixtureClearance();
};

oITMItem Build(const ItemSpec& spec, double k) {
  std::vector<std::pair<const char16_t*, Extended>> values;
  for (const Value& v : spec.values) values.push_back({v.name, v.length ? v.value * k : v.value});
  return FromCatalogue(spec.caption, values);
}

oLCObject InUnit(oLCObject layer, double k) {
  for (oLCObjectR& e : layer) {
    e.StartPoint = {e.StartPoint.x * k, e.StartPoint.y * k};
    e.EndPoint = {e.EndPoint.x * k, e.EndPoint.y * k};
    // An arc's centre and radius too: else the inch drawing's arc is
    // another one between the same ends.
    e.Center = {e.Center.x * k, e.Center.y * k};
    e.Radius *= k;
  }
  return layer;
}

// `mostLines`: the most lines the generation may expand (0: the program's
// own limit).
Generated Compile(const Case& c, const Shipped& s, Integer mostLines = 0) {
  const Drawing& d = *c.drawing;
  const double k = c.inch ? 1 / 25.4 : 1;
  oLCObjects layers;
  for (auto& l : layers) l = InUnit(d.layer1, k);
  layers[1] = InUnit(d.layer2, k);
  // Layer 3: the part's contour with a screw travel of 5 mm a turn along
  // it, between its approach lines, for the runs that turn the C axis.
  for (size_t i = 1; i + 1 < layers[2].size(); ++i) layers[2][i].ThreeD = 5 * k;
  TDrawingMode mode{c.inch, d.face, d.face ? oWHCad{d.length * k, d.top * k} : oWHCad{d.length * k, 2 * d.top * k}};
  if (c.chuck >= 0) mode.Spindle = GeneratorOutline("spindle.dat", s.chucks[size_t(c.chuck)].name);
  if (c.tailstock >= 0) mode.Tailstock = GeneratorOutline("tailstock.dat", s.tailstocks[size_t(c.tailstock)].name);
  std::vector<oITMItem> program;
  for (const ItemSpec& spec : c.run->program(d)) program.push_back(Build(spec, k));
  const oMyPoint reference = d.face ? oMyPoint{d.refR * k, d.refZ * k} : oMyPoint{d.refZ * k, d.refR * k};
  if (mostLines == 0) return Generate(program, layers, u"/parts/family.dw1", u"1", {}, reference, mode);
  machining::Setup setup = machining::BuildSetup(mode, reference);
  setup.MostLines = mostLines;
  CamData.UserProgram = program;
  TStringList out;
  Generated g;
  g.Result = CompileProgram(out, layers, u"/parts/family.dw1", u"1", {}, setup);
  for (Integer i = 0; i < out.Count(); ++i) g.Lines.push_back(out.Strings(i));
  return g;
}

// A move the interpreter prints, in millimetres, with the listing line it
// came from.
struct Printed {
  int motion = 0;            // 0 rapid, 1 feed, 2/3 arc
  P to{};
  double a = 0;              // the A axis as printed
  P centre{};
  long line = -1;            // index of the listing's line; -1 none
};

// The words of a line outside its comments, upper case, its sequence
// number left out.
std::string Words(const String& l16) {
  std::string words;
  for (char c : interpreter::WordsOutsideComments(l16))
    if (c != ' ') words += char(std::toupper(static_cast<unsigned char>(c)));
  if (!words.empty() && words[0] == 'N') {
    size_t i = 1;
    while (i < words.size() && std::isdigit(static_cast<unsigned char>(words[i]))) ++i;
    words = words.substr(i);
  }
  return words;
}

struct Readout {
  std::vector<String> lines;
  P start{};
  double unit = 1;
  std::vector<Printed> moves;
  bool read = false;
};

// Runs the listings through the interpreter in one go: each line gets a
// sequence number of its own (the interpreter prints it with every move
// it makes of it), the end of each program is left out, and each listing
// begins with a rapid to where its tool stands. Starting the interpreter
// costs more than reading a listing: one run for many keeps the file fast.
void Interpret(std::vector<Readout*> batch) {
  const std::string program = interpreter::Program();
  if (program.empty()) return;
  std::vector<std::pair<size_t, long>> owner;   // per number: listing, line (-1 the placing rapid)
  std::string text;
  auto emit = [&](size_t listing, long line, const std::string& words) {
    text += "N" + std::to_string(owner.size() + 1) + " " + words + "\n";
    owner.push_back({listing, line});
  };
  for (size_t i = 0; i < batch.size(); ++i) {
    const Readout& l = *batch[i];
    bool placed = false;
    for (size_t j = 0; j < l.lines.size(); ++j) {
      const std::string w = Words(l.lines[j]);
      if (w.empty() || w == "%" || w == "M30" || w == "M02" || w == "M2") continue;
      if (!placed && (w.find('X') != std::string::npos || w.find('Z') != std::string::npos)) {
        char move[128];
        std::snprintf(move, sizeof move, "G00 X%.6f Z%.6f", 2 * l.start.r / l.unit, l.start.z / l.unit);
        emit(i, -1, move);
        placed = true;
      }
      emit(i, long(j), w);
    }
  }
  text += "M2\n";
  char folder[] = "/tmp/kestrane-family-XXXXXX";
  ASSERT_TRUE(::mkdtemp(folder));
  const std::string name = std::string(folder) + "/batch.ngc";
  std::ofstream(name, std::ios::binary) << text;
  const std::string command =
      "cd '" + std::string(folder) + "' && HOME='" + folder + "' '" + program + "' -g '" + name + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  std::error_code gone;
  std::filesystem::remove_all(folder, gone);

  std::stringstream s(out);
  std::string line;
  bool ended = false;
  while (std::getline(s, line)) {
    if (line.find("PROGRAM_END()") != std::string::npos) ended = true;
    const bool rapid = line.find("STRAIGHT_TRAVERSE(") != std::string::npos;
    const bool feed = line.find("STRAIGHT_FEED(") != std::string::npos;
    const bool arc = line.find("ARC_FEED(") != std::string::npos;
    if (!rapid && !feed && !arc) continue;
    const size_t at = line.find('N');
    const long number = std::atol(line.c_str() + at + 1);
    if (number < 1 || size_t(number) > owner.size()) continue;
    const auto [listing, source] = owner[size_t(number - 1)];
    Readout& l = *batch[listing];
    const std::vector<double> a = interpreter::Arguments(line);
    Printed m;
    m.line = source;
    if (arc && a.size() >= 7) {
      m.motion = a[4] > 0 ? 3 : 2;
      m.to = {a[0] * l.unit, a[1] * l.unit};
      m.centre = {a[2] * l.unit, a[3] * l.unit};
      m.a = a[6];
    } else if (a.size() >= 4) {
      m.motion = rapid ? 0 : 1;
      m.to = {a[2] * l.unit, a[0] * l.unit};
      m.a = a[3];
    } else {
      continue;
    }
    l.moves.push_back(m);
  }
  // Where it stopped, it says why last.
  ASSERT_TRUE(ended) << "the interpreter stopped before the end of the batch:\n"
                     << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  for (Readout* l : batch) l->read = true;
}

// Points along a printed move from `from`.
std::vector<P> Along(P from, const Printed& m, double step) {
  std::vector<P> pts;
  if (m.motion <= 1) {
    const int n = std::max(1, int(std::hypot(m.to.z - from.z, m.to.r - from.r) / step));
    for (int k = 0; k <= n; ++k)
      pts.push_back({from.z + (m.to.z - from.z) * k / n, from.r + (m.to.r - from.r) * k / n});
    return pts;
  }
  const double r = std::hypot(from.z - m.centre.z, from.r - m.centre.r);
  const double a0 = std::atan2(from.r - m.centre.r, from.z - m.centre.z);
  double a1 = std::atan2(m.to.r - m.centre.r, m.to.z - m.centre.z);
  if (m.motion == 3 && a1 < a0) a1 += 2 * M_PI;
  if (m.motion == 2 && a1 > a0) a1 -= 2 * M_PI;
  const int n = std::max(8, int(std::fabs(a1 - a0) * r / step));
  for (int k = 0; k <= n; ++k) {
    const double t = a0 + (a1 - a0) * k / n;
    pts.push_back({m.centre.z + r * std::cos(t), m.centre.r + r * std::sin(t)});
  }
  return pts;
}

// What the oracle finds wrong with one listing: each way's first rapid
// that comes too close, with its line and what it comes close to.
struct Judgement {
  std::vector<std::string> faults;
};

struct Scene {
  bool face = false;
  Columns material;
  std::vector<Fixture> fixtures;
  double front = 0;   // face turning: the finished part's lowest face
};

Scene MakeScene(const Case& c, const Shipped& s) {
  const Drawing& d = *c.drawing;
  Scene sc;
  sc.face = d.face;
  Columns& m = sc.material;
  m.face = d.face;
  if (d.face) {
    // The disc from its back at Z0 to its face, out to its radius.
    m.first = 0;
    for (double u = 0; u <= d.length + 1e-9; u += m.step) {
      m.lo.push_back(0);
      m.hi.push_back(d.top);
    }
    // A reference point beside the disc, behind its face, is the user's:
    // the ways to it may come down to its Z.
    sc.front = std::min(d.top, d.refZ);
    for (const oLCObjectR& e : d.layer1)
      if (e.StartPoint.x <= d.length && e.EndPoint.x <= d.length)
        sc.front = std::min({sc.front, double(e.StartPoint.y), double(e.EndPoint.y)});
  } else {
    // The stock and the bar behind it in the spindle.
    m.first = -150;
    for (double u = m.first; u <= d.length + 1e-9; u += m.step) {
      m.lo.push_back(0);
      m.hi.push_back(d.top);
    }
    m.loose = c.tailstock < 0;
  }
  const double length = d.face ? d.top : d.length;
  // Behind the stock's face the chuck is in the way from the stock out to
  // its outline; the tailstock stands from the stock's other end.
  if (c.chuck >= 0) sc.fixtures.push_back(MakeFixture(s.chucks[size_t(c.chuck)], 0, d.face ? d.length : d.top));
  if (c.tailstock >= 0) sc.fixtures.push_back(MakeFixture(s.tailstocks[size_t(c.tailstock)], length, 0));
  return sc;
}

bool IsCycle(const std::string& words) {
  return words.find("G83") != std::string::npos || words.find("G76") != std::string::npos;
}

bool HasAWord(const std::string& words) {
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == 'A' && i + 1 < words.size() && (std::isdigit(static_cast<unsigned char>(words[i + 1])) ||
                                                    words[i + 1] == '-' || words[i + 1] == '.'))
      return true;
  return false;
}

std::string Near(const Scene& sc, P a, P b, double clearance, double* distance) {
  std::string what;
  double best = sc.material.Distance(a, b, clearance);
  if (best < clearance) what = "the material left";
  for (const Fixture& f : sc.fixtures) {
    const double v = f.cols.Distance(a, b, clearance);
    if (v < best) {
      best = v;
      what = f.name;
    }
  }
  *distance = best;
  return what;
}

// The starts of the lead-ins the user drew on the stock's outline, within
// the clearance of its top or of its end, where the tool stands at the
// material already, so that the way in comes to them as drawn.
struct UsersOwn {
  std::vector<P> leadIns;
};

// The drawing's lead-ins (of its layers 1 and 2) that start on the
// stock's outline as given: within the clearance of its top, from its
// start to its end, or of its end, from the axis to its top (face
// turning: of the disc's face and of its rim).
std::vector<P> LeadInsOnTheStock(const Drawing& d, double clearance) {
  std::vector<P> starts;
  for (const oLCObject* layer : {&d.layer1, &d.layer2}) {
    if (layer->empty()) continue;
    const double u = double(layer->front().StartPoint.x), h = double(layer->front().StartPoint.y);
    const bool atTop = std::fabs(h - d.top) <= clearance && u >= -clearance && u <= d.length + clearance;
    const bool atEnd = std::fabs(u - d.length) <= clearance && h >= 0 && h <= d.top + clearance;
    if (atTop || atEnd) starts.push_back(d.face ? P{h, u} : P{u, h});
  }
  return starts;
}

// Follows the listing's moves through the scene and judges its ways.
// Besides its ways, a run's way in: from where a way leaves the tool, its
// feeds run no farther than `clearance` from the material before they come
// that near it (unless `userStart`: the cycle's own start is the user's;
// nor a plunge from a rapid that cuts a slit and leaves it by a rapid
// straight back to where it began, a groove's or a part-off's in and out
// from the clear diameter the user typed),
// read within the model's columns and the interpreter's digits, and within
// a quarter of a millimetre of travel of either tool: where the line moves
// tool A, its own travel through air counts as tool X's does.
// With `alongAllowed`, tool X's feeds from a way's end run no farther than
// that within the clearance of the material before they take some (a
// way in along what earlier passes cut, at feed). A rapid that ends where
// one of `own`'s lead-ins starts is held to the clearance short of its
// last millimetre (its step onto the lead-in), as a way is past its first.
Judgement Judge(const Readout& l, Scene sc, double clearance, double drill, double td, bool userStart = false,
                double alongAllowed = -1, const UsersOwn& own = {}) {
  constexpr double kStepOff = 1, kTolerance = 0.03, kAirSlack = 0.06, kAirAllowed = 0.25;
  Judgement j;
  P cur = l.start;
  double wayLength = 0;
  bool inWay = false, aKnown = false, retract = false;
  double a = 0, aWay = 0;
  bool previousRapid = true, plungeFrom = false, intoHole = false;
  // From a way's end until a feed comes within the clearance: the air fed
  // through so far.
  bool entering = false;
  double air = 0, airA = 0;
  bool along = false;
  double alongFed = 0;
  P plungeStart{};
  auto fault = [&](const Printed& m, const std::string& text) {
    const std::string line = m.line >= 0 ? ToUtf8(l.lines[size_t(m.line)]) : "(the placing rapid)";
    j.faults.push_back("\"" + line + "\" " + text);
  };
  // A plunge's air, told unless the next move leaves its slit straight
  // back to where it began.
  const Printed* plungeAir = nullptr;
  std::string plungeAirText;
  auto tellPlungeAir = [&] {
    if (plungeAir) fault(*plungeAir, plungeAirText);
    plungeAir = nullptr;
  };
  auto toolA = [&](P x, double aw) { return sc.face ? P{aw, x.r + td} : P{x.z + td, aw / 2}; };
  for (const Printed& m : l.moves) {
    const P from = cur;
    cur = m.to;
    const std::string words = m.line >= 0 ? Words(l.lines[size_t(m.line)]) : "";
    const bool setsA = m.line >= 0 && HasAWord(words);
    const double aFrom = a;
    a = m.a * l.unit;
    if (m.line < 0) continue;
    const bool cycle = IsCycle(words);
    const bool axis = std::fabs(from.r) < 1e-6 && std::fabs(m.to.r) < 1e-6;
    const bool users = userStart;
    if (cycle && axis && drill > 0) sc.material.Drill(from, m.to, drill / 2);
    // The cycles' own moves (the drill's pecks, the threading passes) cut;
    // the ways to and from them are judged.
    if (m.motion != 0 || cycle) {
      tellPlungeAir();
      // A feed from where a way came into a hole along the axis cuts from
      // inside, wherever in front of the stock's end the way left it.
      const bool inside = sc.material.Inside(from) || (intoHole && !cycle);
      intoHole = false;
      if (entering && !cycle && !users) {
        // Along the feed until it comes within the clearance; where the
        // line moves tool A, until either tool does (both ride one slide).
        const std::vector<P> path = Along(from, m, 0.02);
        const bool withA = m.motion == 1 && (aKnown || setsA);
        const P af = withA ? toolA(from, aKnown ? aFrom : a) : P{}, at = withA ? toolA(m.to, a) : P{};
        auto near = [&](P p) { return sc.material.Distance(p, p, clearance + 1) <= clearance + kAirSlack; };
        P aPrev = af;
        for (size_t i = 0; i < path.size() && entering; ++i) {
          const double t = path.size() > 1 ? double(i) / double(path.size() - 1) : 1;
          const P ap{af.z + t * (at.z - af.z), af.r + t * (at.r - af.r)};
          if (near(path[i]) || (withA && near(ap))) {
            entering = false;
          } else if (i > 0) {
            air += std::hypot(path[i].z - path[i - 1].z, path[i].r - path[i - 1].r);
            if (withA) airA += std::hypot(ap.z - aPrev.z, ap.r - aPrev.r);
          }
          aPrev = ap;
        }
        const double worst = std::max(air, airA);
        if (worst > kAirAllowed && (!entering || &m == &l.moves.back())) {
          char text[200];
          std::snprintf(text, sizeof text, "feeds %s %.3f mm through air farther than the clearance from the material",
                        airA > air ? "tool A" : "tool X", worst);
          const bool plunge = previousRapid && m.motion == 1 && !sc.face && std::fabs(from.z - m.to.z) < 1e-9 &&
                              std::fabs(m.to.r) < std::fabs(from.r);
          if (plunge) {
            plungeAir = &m;
            plungeAirText = text;
          } else {
            fault(m, text);
          }
          entering = false;
        }
      } else {
        entering = false;
      }
      if (along && m.motion == 1 && !users && alongAllowed >= 0) {
        const std::vector<P> path = Along(from, m, 0.02);
        for (size_t i = 1; i < path.size() && along; ++i) {
          if (sc.material.Takes(path[i], 0.05))
            along = false;
          else if (sc.material.Distance(path[i], path[i], clearance + 1) <= clearance + kAirSlack)
            alongFed += std::hypot(path[i].z - path[i - 1].z, path[i].r - path[i - 1].r);
        }
        if (alongFed > alongAllowed) {
          char text[200];
          std::snprintf(text, sizeof text, "feeds tool X %.3f mm along the material before it takes any", alongFed);
          fault(m, text);
          along = false;
        }
      } else {
        along = false;
      }
      // A plunge cuts a slit where the material stands on both sides of
      // its end (before the plunge, which may cut the bar through: what
      // lies beyond then falls away): down a face it has just cut one side
      // is open.
      auto beside = [&](double dz) {
        const long k = sc.material.Index(m.to.z + dz);
        return sc.material.Has(k) && sc.material.hi[size_t(k)] > m.to.r + 0.1 &&
               sc.material.lo[size_t(k)] <= m.to.r + 1e-6;
      };
      const bool slit = beside(-0.1) && beside(0.1);
      const std::vector<P> pts = m.motion <= 1 ? std::vector<P>{from, m.to} : Along(from, m, 0.05);
      for (size_t i = 1; i < pts.size(); ++i) sc.material.Cut(pts[i - 1], pts[i], inside);
      // Tool A takes what it passes where the line's word moves it: a
      // two-tool run whose tool X follows an outline already roughed
      // takes the material with tool A alone.
      if (m.motion == 1 && !cycle && setsA) {
        const P af = toolA(from, aKnown ? aFrom : a), at = toolA(m.to, a);
        sc.material.Cut(af, at, sc.material.Inside(af));
      }
      inWay = false;
      plungeFrom = previousRapid && m.motion == 1 && !sc.face && std::fabs(from.z - m.to.z) < 1e-9 && slit;
      plungeStart = from;
      previousRapid = m.motion == 0;
      continue;
    }
    // A rapid straight back out of a single plunge from a rapid into the
    // material (a groove, a part-off) leaves the slot the tool has just
    // cut: the cycle's own retreat, up to where the plunge began.
    retract = plungeFrom && std::fabs(from.z - m.to.z) < 1e-9 && std::fabs(from.z - plungeStart.z) < 1e-9 &&
              (m.to.r - from.r) * (plungeStart.r - from.r) > 0 &&
              std::fabs(m.to.r - from.r) <= std::fabs(plungeStart.r - from.r) + 1e-6;
    if (retract && std::fabs(m.to.r - plungeStart.r) < 1e-6) plungeAir = nullptr;
    tellPlungeAir();
    plungeFrom = false;
    previousRapid = true;
    if (!inWay) {
      inWay = true;
      wayLength = retract ? kStepOff : 0;
      aWay = 0;
    }
    const double len = std::hypot(m.to.z - from.z, m.to.r - from.r);
    if (!retract) {
      // Past the step off the way keeps the clearance, and short of the
      // step onto a lead-in drawn at the material.
      P a0 = from, a1 = m.to;
      double t0 = 0, t1 = 1;
      if (wayLength < kStepOff && len > 0) {
        t0 = std::min(1.0, (kStepOff - wayLength) / len);
        a0 = {from.z + (m.to.z - from.z) * t0, from.r + (m.to.r - from.r) * t0};
      }
      for (const P& in : own.leadIns)
        if (std::hypot(m.to.z - in.z, m.to.r - in.r) < 0.005) {
          t1 = len > kStepOff ? 1 - kStepOff / len : 0;
          a1 = {from.z + (m.to.z - from.z) * t1, from.r + (m.to.r - from.r) * t1};
        }
      if (wayLength + len > kStepOff && t1 > t0) {
        double distance = 0;
        const std::string what = Near(sc, a0, a1, clearance, &distance);
        if (distance < clearance - kTolerance) {
          char text[200];
          std::snprintf(text, sizeof text, "comes within %.3f mm of %s", distance, what.c_str());
          fault(m, text);
        }
      }
      if (sc.face && std::min(a0.z, m.to.z) < sc.front - kTolerance && wayLength + len > kStepOff)
        fault(m, "goes behind the disc's front toward the spindle");
    }
    wayLength += len;
    // Tool A, where its word has sent it, moves with the slide.
    if (aKnown || setsA) {
      const P af = toolA(from, aKnown ? aFrom : a), at = toolA(m.to, a);
      const double alen = std::hypot(at.z - af.z, at.r - af.r);
      if (aKnown && aWay + alen > kStepOff && alen > 0) {
        const double t = aWay < kStepOff ? std::min(1.0, (kStepOff - aWay) / alen) : 0;
        const P a0{af.z + (at.z - af.z) * t, af.r + (at.r - af.r) * t};
        double distance = 0;
        const std::string what = Near(sc, a0, at, clearance, &distance);
        if (distance < clearance - kTolerance) {
          char text[200];
          std::snprintf(text, sizeof text, "takes tool A within %.3f mm of %s", distance, what.c_str());
          fault(m, text);
        }
      }
      aWay += alen;
      aKnown = true;
    }
    // The rapid cuts whatever it runs through, so that one fault is told
    // once.
    sc.material.Cut(from, m.to, sc.material.Inside(from));
    entering = along = true;
    air = airA = alongFed = 0;
    // A way that comes inside a hole stays there until it climbs to the
    // reference point's height.
    intoHole = (intoHole || sc.material.Inside(from)) && sc.material.H(m.to) < sc.material.H(l.start);
  }
  tellPlungeAir();
  return j;
}

// A refusal an input of the user's answers: it names one, and where it
// asks for the reference point above a diameter or beyond a Z, the point
// the job gave does not already lie there (`home`, in the listing's unit).
bool NamesTheUsersInput(const std::string& why, P home) {
  for (const auto& [asks, given] : {std::pair{"reference point at or above diameter ", 2 * home.r},
                                    std::pair{"reference point beyond Z", home.z}}) {
    const size_t at = why.find(asks);
    if (at != std::string::npos && given >= std::atof(why.c_str() + at + std::string(asks).size()) - 1e-9)
      return false;
  }
  for (const char* input : {"approach point", "reference point", "clearance"})
    if (why.find(input) != std::string::npos) return true;
  return false;
}

std::string Describe(const Case& c, const Shipped& s) {
  return c.drawing->name + " | " + c.run->name + " | " +
         (c.chuck >= 0 ? s.chucks[size_t(c.chuck)].name : std::string("no chuck")) + " | " +
         (c.tailstock >= 0 ? s.tailstocks[size_t(c.tailstock)].name : std::string("no tailstock")) + " | " +
         (c.drawing->face ? "face turning" : "longitudinal") + " | " + (c.inch ? "in" : "mm");
}

// ---- the product ----------------------------------------------------------

// Every drawing with every run that serves it, in millimetres and inches,
// with no fixture, each shipped chuck alone, each shipped centre alone and
// two pairs of both (the small three-jaw chuck with the live centre, the
// large one with the dead centre). Not the full product: the chuck stands
// behind the stock's face and the centre beyond its other end, and what a
// way has to keep from one does not change with the other: each alone
// finds the ways that meet it, and the pairs the ways that pass both on
// the way home. The inch listings are the millimetre ones scaled; the unit
// changes only the numbers the planner compares its clearance with, not
// which fixture a way passes: inches are turned without fixtures and with
// the small chuck and the live centre. A drilled part has no centre (the
// drill needs the axis), and the collet, whose nose takes Ø36, holds the
// shafts and the bores but not the disc.
std::vector<Case> Product(const std::vector<Drawing>& drawings, const std::vector<std::vector<Job>>& runs,
                          const Shipped& s) {
  auto chuck = [&](const char* name) {
    for (size_t i = 0; i < s.chucks.size(); ++i)
      if (s.chucks[i].name == name) return int(i);
    ADD_FAILURE() << "no chuck " << name;
    return -1;
  };
  auto centre = [&](const char* name) {
    for (size_t i = 0; i < s.tailstocks.size(); ++i)
      if (s.tailstocks[i].name == name) return int(i);
    ADD_FAILURE() << "no tailstock " << name;
    return -1;
  };
  const int small = chuck("Three-jaw chuck 160"), large = chuck("Three-jaw chuck 250");
  const int collet = chuck("Collet chuck ER32");
  const int live = centre("Live centre MK4"), dead = centre("Dead centre MK3");
  const std::vector<std::pair<int, int>> millimetres = {{-1, -1},     {small, -1},   {large, -1}, {collet, -1},
                                                         {-1, live},   {-1, dead},    {small, live}, {large, dead}};
  const std::vector<std::pair<int, int>> inches = {{-1, -1}, {small, live}};
  std::vector<Case> cases;
  for (size_t di = 0; di < drawings.size(); ++di)
    for (const Job& r : runs[di])
      for (bool inch : {false, true})
        for (const auto& [ch, tail] : inch ? inches : millimetres) {
          if (r.drill > 0 && tail >= 0) continue;
          // The collet's nose takes Ø36 at most.
          if (ch == collet && (drawings[di].face || drawings[di].top > 18)) continue;
          cases.push_back({"", &drawings[di], &r, ch, tail, inch});
          cases.back().name = Describe(cases.back(), s);
        }
  return cases;
}

// Cases the planner does not yet keep clear, each with the first rapid
// that comes too close and what it runs along (the line's number left
// out). Each must still fail: once one passes, the test says so, and it is
// taken off this list and held to the rule.
const std::set<std::string> kKnownFailures = {
};

}  // namespace

// The oracle itself: a hand-written listing on the stepped shaft whose
// rapid runs back along the finished Ø20, or over the jaws, or behind a
// disc's front, or up through what stands beyond a face not cut through,
// is caught; stepped off and clear, it passes. So is a first
// feed from 5 mm above the bar or 5 mm in front of its end, at any slant;
// one from the clearance passes. What tool A alone takes is gone: a rapid
// of tool X keeps the clearance from what it left. A way straight down
// onto a lead-in the user drew at the bar's top, or straight along onto
// one drawn at its end, passes, one along the top or down the end to it
// does not; a part-off's or a groove's plunge from the clear diameter
// typed, straight back out, passes, and fed on along the bar it does not.
TEST(WayFamily, TheOracleCatchesARubbingRapid) {
  const Shipped s;
  const std::vector<Drawing> drawings = Drawings();
  const Job none{"by hand", [](const Drawing&) { return std::vector<ItemSpec>{}; }};
  int chuck160 = 0;
  for (size_t i = 0; i < s.chucks.size(); ++i)
    if (s.chucks[i].name == "Three-jaw chuck 160") chuck160 = int(i);
  struct HandCase {
    const char* what;
    size_t drawing;
    int chuck;
    std::vector<const char16_t*> lines;
    std::string caught;   // empty: clear
    double td = 0;        // tool A's distance along Z from tool X
    UsersOwn own = {};
    oLCObject drawn = {};   // a layer 1 of the user's, whose lead-in the oracle finds itself
  } cases[] = {
      {"back along the finished surface", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z0", u"G00 X32", u"G01 X20 Z0 F0.2", u"G01 X20 Z120",
        u"G00 X20 Z0", u"G00 X80", u"G00 Z150", u"M30"},
       "the material left"},
      {"stepped off and back clear of it", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z0", u"G00 X32", u"G01 X20 Z0 F0.2", u"G01 X20 Z120",
        u"G00 X22", u"G00 Z1.2", u"G00 X80", u"G00 Z150", u"M30"},
       ""},
      // Straight back out of a slit a plunge cut, not up a face one cut.
      {"out of a groove", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z60", u"G00 X32", u"G01 X10 F0.2", u"G00 X32", u"G00 X40",
        u"G00 Z150", u"M30"},
       ""},
      {"back up the end face just cut", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z120", u"G00 X32", u"G01 X0 F0.2", u"G00 X40", u"G00 Z150",
        u"M30"},
       "the material left"},
      {"fed down through air to the bar", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z0", u"G01 X20 Z0 F0.2", u"G00 X80", u"G00 Z150", u"M30"},
       "through air"},
      {"fed in at a slant from in front of its end", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z125", u"G01 X20 Z110 F0.2", u"G00 X80", u"G00 Z150", u"M30"},
       "through air"},
      {"fed in from the clearance in front of its end", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z125", u"G00 X20", u"G00 Z121", u"G01 Z120 F0.2", u"G01 X0",
        u"G01 Z121", u"G00 X80", u"G00 Z150", u"M30"},
       ""},
      {"over the jaws at half the clearance", 0, 0,
       {u"G18 G90 G95 G21 G07", u"G00 X80 Z-5", u"G00 X161 Z-50", u"G00 X161 Z-100", u"G00 X80 Z-5", u"G00 Z150",
        u"M30"},
       "Three-jaw chuck 160"},
      {"behind the disc's front", 4, -1,
       {u"G18 G90 G95 G21 G07", u"G00 X120 Z40", u"G00 Z5", u"G00 Z40", u"M30"}, "behind the disc"},
      // Two tools, tool A ten millimetres behind tool X: tool A alone
      // takes the bar down to Ø28 from Z60 to its end while tool X rides
      // over it, then climbs off at feed; tool X comes down over what
      // tool A took, 1.3 mm above it (0.3 mm into where the bar stood),
      // or 0.5 mm above it.
      {"down over what tool A alone took", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z131 A28", u"G01 Z70 A28 F0.2", u"G01 A40", u"G00 X30.6",
        u"G00 Z110", u"G00 X80", u"G00 Z150", u"M30"},
       "", -10},
      {"down into the clearance of what tool A left", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z131 A28", u"G01 Z70 A28 F0.2", u"G01 A40", u"G00 X29",
        u"G00 Z110", u"G00 X80", u"G00 Z150", u"M30"},
       "the material left", -10},
      // A lead-in the user drew from half a millimetre over the bar's top
      // at Z100: the way comes straight down onto it; one that slants
      // down along the top to it comes within the clearance before its
      // last millimetre.
      {"straight down onto a lead-in drawn at the top", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z100", u"G00 X31", u"G01 X26 F0.2", u"G01 Z121", u"G00 X80",
        u"G00 Z150", u"M30"},
       "", 0, {{P{100, 15.5}}}},
      {"along the top onto a lead-in drawn there", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X34 Z80", u"G00 X31 Z100", u"G01 X26 F0.2", u"G01 Z121",
        u"G00 X80", u"G00 Z150", u"M30"},
       "the material left", 0, {{P{100, 15.5}}}},
      // One drawn from half a millimetre in front of the bar's end at
      // Ø20: the way comes straight along onto it, within the clearance of
      // the end only in its last millimetre.
      {"straight along onto a lead-in drawn at the end", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X20 Z150", u"G00 Z120.5", u"G01 Z120 F0.2", u"G01 X0",
        u"G01 Z121", u"G00 X80", u"G00 Z150", u"M30"},
       "", 0, {}, {Line(120.5, 10, 120, 10), Line(120, 10, 120, 0)}},
      {"down the end onto a lead-in drawn there", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z120.5", u"G00 X20", u"G01 Z120 F0.2", u"G01 X0",
        u"G01 Z121", u"G00 X80", u"G00 Z150", u"M30"},
       "the material left", 0, {}, {Line(120.5, 10, 120, 10), Line(120, 10, 120, 0)}},
      // A plunge from the clear diameter typed, 2.5 mm over the bar, in
      // and straight back out, is a part-off's or a groove's, written as
      // it comes; fed on along the bar, or left other than back to where
      // it began, it is a feed through air.
      {"a part-off from its clear diameter", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z100", u"G00 X35", u"G01 X0 F0.05", u"G00 X35", u"G00 X80",
        u"G00 Z150", u"M30"},
       ""},
      {"a groove from its clear diameter", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z100", u"G00 X35", u"G01 X26 F0.05", u"G00 X35", u"G00 X80",
        u"G00 Z150", u"M30"},
       ""},
      {"a plunge from the clear diameter fed on along the bar", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z100", u"G00 X35", u"G01 X26 F0.05", u"G01 Z110",
        u"G00 X80", u"G00 Z150", u"M30"},
       "through air"},
      {"a plunge from the clear diameter left straight up past it", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z100", u"G00 X35", u"G01 X26 F0.05", u"G00 X80",
        u"G00 Z150", u"M30"},
       "through air"},
      // Faced through to the axis 2 mm short of the bar's end, nothing
      // holds what stood beyond: a way stepped off along the axis climbs
      // the clearance off the new face. Faced to Ø2, the disc beyond
      // still stands, and the climb runs through it.
      {"up off an end faced through to the axis", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z118", u"G00 X32", u"G01 X0 F0.2", u"G01 Z119", u"G00 X80",
        u"G00 Z150", u"M30"},
       ""},
      {"up beside a face cut short of the axis", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z118", u"G00 X32", u"G01 X2 F0.2", u"G01 Z119", u"G00 X80",
        u"G00 Z150", u"M30"},
       "the material left"},
      // A pass down a face 1.5 mm short of the bar's end and along to
      // 0.5 mm short of it leaves the stock beyond standing: the slot it
      // cut is narrower than twice the clearance, and a climb out of it at
      // rapid passes the face or the stock closer, wherever it climbs.
      {"up a slot 0.1 mm off the face it cut", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z118.5", u"G00 X32", u"G01 X26 F0.2", u"G01 Z119.5",
        u"G00 X27", u"G00 Z118.6", u"G00 X80", u"G00 Z150", u"M30"},
       "the material left"},
      {"up the middle of that slot", 0, -1,
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z118.5", u"G00 X32", u"G01 X26 F0.2", u"G01 Z119.5",
        u"G00 X27", u"G00 Z119", u"G00 X80", u"G00 Z150", u"M30"},
       "the material left"},
  };
  for (const HandCase& hc : cases) {
    SCOPED_TRACE(hc.what);
    const Drawing& d = drawings[hc.drawing];
    Case c{"", &d, &none, hc.chuck >= 0 ? chuck160 : -1, -1, false};
    Readout l;
    for (const char16_t* t : hc.lines) l.lines.push_back(t);
    l.start = {d.refZ, d.refR};
    Interpret({&l});
    if (!l.read) return;
    UsersOwn own = hc.own;
    if (!hc.drawn.empty()) {
      Drawing users = d;
      users.layer1 = hc.drawn;
      users.layer2.clear();
      own.leadIns = LeadInsOnTheStock(users, s.clearance);
    }
    const Judgement j = Judge(l, MakeScene(c, s), s.clearance, 0, hc.td, false, -1, own);
    if (hc.caught.empty()) {
      EXPECT_TRUE(j.faults.empty()) << j.faults.front();
      continue;
    }
    ASSERT_FALSE(j.faults.empty());
    EXPECT_NE(j.faults.front().find(hc.caught), std::string::npos) << j.faults.front();
  }
}

// A rubbing rapid put by hand into a listing the generator wrote (the
// stepped shaft turned left to right, which leaves off the end along its
// drawn lead-out) is caught, and so is one into the jaws: before the way
// home the tool drops onto the Ø26 and runs back along it.
TEST(WayFamily, TheOracleCatchesARapidPutIntoAGeneratedListing) {
  const Shipped s;
  const std::vector<Drawing> drawings = Drawings();
  const std::vector<Job> runs = OutsideRuns();
  int small = 0;
  for (size_t i = 0; i < s.chucks.size(); ++i)
    if (s.chucks[i].name == "Three-jaw chuck 160") small = int(i);
  LoadDefaultPost();
  const Case c{"", &drawings[0], &runs[0], small, -1, false};
  const Generated g = Compile(c, s);
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  // The last feed of the contour: the way home follows it.
  size_t last = 0;
  for (size_t i = 0; i < g.Lines.size(); ++i)
    if (Words(g.Lines[i]).rfind("G01", 0) == 0) last = i;
  ASSERT_GT(last, 0u);
  struct Put {
    const char* what;
    std::vector<const char16_t*> lines;
    std::string caught;
  } puts[] = {
      {"as written", {}, ""},
      {"back along the Ø26", {u"G00 X26", u"G00 Z62"}, "the material left"},
      {"over the jaws", {u"G00 X40", u"G00 Z-10.5"}, "Three-jaw chuck 160"},
  };
  for (const Put& p : puts) {
    SCOPED_TRACE(p.what);
    Readout l;
    l.lines = g.Lines;
    l.lines.insert(l.lines.begin() + long(last) + 1, p.lines.begin(), p.lines.end());
    l.start = {c.drawing->refZ, c.drawing->refR};
    Interpret({&l});
    if (!l.read) return;
    const Judgement j = Judge(l, MakeScene(c, s), s.clearance, 0, 0);
    if (p.caught.empty()) {
      EXPECT_TRUE(j.faults.empty()) << j.faults.front();
      continue;
    }
    ASSERT_FALSE(j.faults.empty());
    EXPECT_NE(j.faults.front().find(p.caught), std::string::npos) << j.faults.front();
  }
}

// The whole family: every way keeps the post's clearance, or the job is
// refused naming an input of the user's.
TEST(WayFamily, EveryWayKeepsThePostsClearance) {
  const Shipped s;
  ASSERT_GT(s.clearance, 0);
  ASSERT_EQ(s.chucks.size(), 3u);
  ASSERT_EQ(s.tailstocks.size(), 2u);
  const std::vector<Drawing> drawings = Drawings();
  std::vector<std::vector<Job>> runs;
  for (const Drawing& d : drawings) {
    std::vector<Job> r;
    if (d.name.find("bore") != std::string::npos) {
      for (double drill : {10.0, 16.0})
        for (Job& b : BoreRuns(drill)) r.push_back(b);
    } else {
      r = OutsideRuns();
      if (d.face) r.push_back(DiscDrill());
      else if (d.name == "stepped shaft with a drawn lead-out" || d.name == "the new drawing's shaft")
        for (Job& cy : CycleRuns()) r.push_back(cy);
    }
    runs.push_back(r);
  }
  const std::vector<Case> cases = Product(drawings, runs, s);
  LoadDefaultPost();
  ASSERT_TRUE(CamData.PosErrors.empty());

  std::vector<Readout> listings(cases.size());
  std::vector<std::string> refused, failing;
  std::vector<Readout*> batch;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Generated g = Compile(c, s);
    if (!g.Result.Complete) {
      const std::string why = ToUtf8(g.Result.ErrorText);
      refused.push_back(c.name + ": " + why);
      const double unit = c.inch ? 25.4 : 1;
      if (!NamesTheUsersInput(why, {c.drawing->refZ / unit, c.drawing->refR / unit}))
        failing.push_back(c.name + ": refused for no input of the user's: " + why);
      continue;
    }
    Readout& l = listings[i];
    l.lines = g.Lines;
    l.unit = c.inch ? 25.4 : 1;
    l.start = {c.drawing->refZ, c.drawing->refR};
    batch.push_back(&l);
  }
  for (size_t from = 0; from < batch.size(); from += 40) {
    Interpret({batch.begin() + long(from), batch.begin() + long(std::min(batch.size(), from + 40))});
    if (HasFatalFailure() || (!batch.empty() && !batch[from]->read)) return;
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    if (!listings[i].read) continue;
    const Judgement j =
        Judge(listings[i], MakeScene(cases[i], s), s.clearance, cases[i].run->drill, cases[i].run->td, cases[i].run->userStart);
    if (j.faults.empty()) continue;
    failing.push_back(cases[i].name + ": " + j.faults.front());
    // KESTRANE_NC_DUMP names a folder for the listings of the failing cases.
    if (const char* dir = std::getenv("KESTRANE_NC_DUMP")) {
      std::string file = cases[i].name;
      std::replace_if(
          file.begin(), file.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      std::ofstream out(std::string(dir) + "/" + file + ".ngc");
      for (const String& line : listings[i].lines) out << ToUtf8(line) << "\n";
    }
  }
  for (const std::string& r : refused) std::printf("refused: %s\n", r.c_str());
  std::set<std::string> failed;
  for (const std::string& f : failing) {
    const std::string name = f.substr(0, f.find(": "));
    failed.insert(name);
    if (!kKnownFailures.count(name)) ADD_FAILURE() << f;
  }
  for (const std::string& k : kKnownFailures)
    EXPECT_TRUE(failed.count(k)) << "mended, take it off the known failures: " << k;
  std::printf("%zu jobs, %zu refused, %zu failing\n", cases.size(), refused.size(), failing.size());
}

// A screw run from the right ends each pass where the part begins: on the
// shaft at the foot of the bar's face, on the disc at the foot of the hub,
// in a bore (an inside thread) deep inside at its wall.
// Every pass leaves that end as the last one does, instead of rising
// straight up along the face at rapid; the check would refuse the job
// otherwise. Out of the corner at the bar's face or the hub's foot it
// feeds along the drawn lead-out, and the ways start where it ends; in
// the bore it steps off the wall before it climbs.
TEST(WayFamily, AScrewFromTheRightLeavesEachPassAsItLeavesTheLast) {
  const Shipped s;
  const std::vector<Drawing> drawings = Drawings();
  const std::vector<Job> runs = OutsideRuns();
  const Job* screw = nullptr;
  for (const Job& r : runs)
    if (r.name == "Screw from the right") screw = &r;
  ASSERT_TRUE(screw);
  LoadDefaultPost();
  // An inside thread: the bore drilled Ø16 first, the screw run along its
  // wall from the mouth in.
  const Job drilled{"Drill, then Screw from the right", [&](const Drawing& d) {
                      std::vector<ItemSpec> v = {
                          {u"Drill", {{u"DrR", d.length + 2}, {u"DrZ", 5}, {u"DrD", 16}, {u"Peck", 3}}}};
                      for (const ItemSpec& i : screw->program(d)) v.push_back(i);
                      return v;
                    }, 16};
  for (const char* name : {"stepped shaft with a drawn lead-out", "stepped disc with a drawn lead-out", "through bore"}) {
    for (bool inch : {false, true}) {
      const Drawing* d = nullptr;
      for (const Drawing& x : drawings)
        if (x.name == name) d = &x;
      ASSERT_TRUE(d);
      const Case c{"", d, d->name == "through bore" ? &drilled : screw, -1, -1, inch};
      SCOPED_TRACE(Describe(c, s));
      const Generated g = Compile(c, s);
      if (!g.Result.Complete) {
        ADD_FAILURE() << ToUtf8(g.Result.ErrorText);
        continue;
      }
      // The rapids after each pass's last feed, up to the next feed or the
      // end of the run, and that feed's words without its C (each pass
      // turns on from its own start).
      std::vector<std::vector<std::string>> ways;
      std::vector<std::string> ends;
      std::string feed;
      bool fed = false;
      for (const String& line : g.Lines) {
        const std::string w = Words(line);
        if (w == "G95") break;
        if (w.rfind("G01", 0) == 0) {
          fed = true;
          const size_t c = w.find('C'), f = w.find('F');
          feed = c == std::string::npos ? w : w.substr(0, c) + w.substr(f);
        }
        if (w.rfind("G00", 0) != 0) continue;
        if (fed) {
          ways.push_back({});
          ends.push_back(feed);
        }
        fed = false;
        if (!ways.empty()) ways.back().push_back(w);
      }
      ASSERT_EQ(ways.size(), 2u) << ToUtf8(g.Lines.back());
      EXPECT_EQ(ends[0], ends[1]);
      // Then the tool climbs to the reference point's height (in face
      // turning to the front at the left approach point's Z, where the
      // drawn lead-out leaves it already: a rapid that goes nowhere is not
      // written).
      const std::string climb = d->face ? (inch ? "G00Z0.98425" : "G00Z25") : (inch ? "G00X3.1496" : "G00X80");
      const std::string at = climb.substr(3);
      const size_t fedTo = ends[0].find(at);
      const bool there = fedTo != std::string::npos && fedTo + at.size() < ends[0].size() &&
                         !std::isdigit(static_cast<unsigned char>(ends[0][fedTo + at.size()])) &&
                         ends[0][fedTo + at.size()] != '.';
      EXPECT_EQ(std::find(ways[0].begin(), ways[0].end(), climb) != ways[0].end(), !there) << ends[0];
      if (d->name == "through bore") {
        // Stepped off the wall first, not straight up along it.
        EXPECT_NE(ways[0].front(), climb);
        EXPECT_EQ(ways[0].front(), ways[1].front());
        continue;
      }
      // The last feed ends where the drawn lead-out does (its start: the
      // run walks the layer backwards).
      const oMyPoint& out = d->layer1.front().StartPoint;
      const double k = inch ? 25.4 : 1;
      const double x = 2 * double(d->face ? out.x : out.y) / k, z = double(d->face ? out.y : out.x) / k;
      auto word = [&](char a) { return std::stod(ends[0].substr(ends[0].find(a) + 1)); };
      EXPECT_NEAR(word('X'), x, 1e-4) << ends[0];
      EXPECT_NEAR(word('Z'), z, 1e-4) << ends[0];
    }
  }
}

// The cycles come over the chuck and the tailstock and down at their own
// Z (a drill across to the axis at its clear Z in front of the part), and
// leave the way they came: read back through the interpreter, every way
// keeps the post's clearance from the material and the fixtures, in both
// units, with no fixture or a chuck and a centre. The shaft's reference
// point stands over the live centre's body, so that a cycle coming down at
// the reference point's Z would drop into it; the groove lies beside the
// centre's point, the part-off beside the jaws. Grooving, parting and
// threading serve longitudinal turning only: a disc is refused, saying so.
TEST(WayFamily, TheCyclesComeAndGoClearOfTheFixtures) {
  const Shipped s;
  const oLCObject bar = {Line(-5, 25, 0, 20), Line(0, 20, 200, 20), Line(200, 20, 205, 25)};
  const oLCObject face = {Line(10, 55, 10, 50), Line(10, 50, 100, 50), Line(100, 50, 105, 55)};
  const Drawing shaft{"a Ø40 x 200 shaft", false, 200, 20, bar, bar, 240, 40};
  const Drawing disc{"a disc 200 across and 50 thick", true, 100, 50, face, face, 60, 120};
  using V = std::vector<ItemSpec>;
  const std::vector<Job> cycles = {
      {"Groove",
       [](const Drawing&) { return V{{u"Groove", {{u"GrZ", 190}, {u"GrD", 36}, {u"GrClearD", 44}}}}; }},
      {"Part off", [](const Drawing&) { return V{{u"Part off", {{u"PtZ", 3}, {u"PtD", 3}, {u"PtClearD", 44}}}}; }},
      {"Thread",
       [](const Drawing&) {
         return V{{u"Thread", {{u"ThZ1", 208}, {u"ThZ2", 150}, {u"ThD", 40}, {u"ThClear", 1}, {u"Pitch", 2.54},
                               {u"ThDepth", 0.92}, {u"ThFirst", 0.3}}}};
       }},
      {"Drill",
       [](const Drawing& d) {
         return V{{u"Drill", {{u"DrR", d.face ? 52.0 : 202.0}, {u"DrZ", d.face ? 40.0 : 170.0}, {u"DrD", 10},
                              {u"Peck", 3}}}};
       },
       10},
  };
  auto find = [](const std::vector<Outline>& list, const char* name) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].name == name) return int(i);
    ADD_FAILURE() << "no outline " << name;
    return -1;
  };
  const std::vector<std::pair<int, int>> fixtures = {
      {-1, -1},
      {find(s.chucks, "Three-jaw chuck 160"), find(s.tailstocks, "Live centre MK4")},
      {find(s.chucks, "Three-jaw chuck 250"), find(s.tailstocks, "Dead centre MK3")}};
  LoadDefaultPost();
  ASSERT_TRUE(CamData.PosErrors.empty());
  int judged = 0;
  for (const Drawing* d : {&shaft, &disc})
    for (const Job& cycle : cycles)
      for (bool inch : {false, true})
        for (const auto& [chuck, tailstock] : fixtures) {
          // The drill needs the axis: no centre stands on it.
          const Case c{"", d, &cycle, chuck, cycle.drill > 0 ? -1 : tailstock, inch};
          SCOPED_TRACE(Describe(c, s));
          const Generated g = Compile(c, s);
          if (d->face && cycle.drill == 0) {
            ASSERT_FALSE(g.Result.Complete);
            EXPECT_NE(ToUtf8(g.Result.ErrorText).find("longitudinal turning; this drawing is face turned"), std::string::npos)
                << ToUtf8(g.Result.ErrorText);
            continue;
          }
          ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
          Readout l;
          l.lines = g.Lines;
          l.unit = inch ? 25.4 : 1;
          l.start = {d->refZ, d->refR};
          Interpret({&l});
          ASSERT_TRUE(l.read);
          const Judgement j = Judge(l, MakeScene(c, s), s.clearance, cycle.drill, 0, true);
          for (const std::string& f : j.faults) ADD_FAILURE() << f;
          ++judged;
        }
  EXPECT_EQ(judged, 2 * 3 * 3 + 2 * 3 + 2 * 3);
}

// A run's way in comes at rapid to the post's clearance from the material
// as the listing has left it, and feeds from there: roughing passes from
// the right whose outline's lead-out runs down the end face to the axis
// (each begins near the axis in front of the stock), the same passes from
// the left (each later one comes down a lead-in through what the earlier
// ones took), facing passes on a flange from the axis out over its hub,
// two tools led by tool X ten millimetres ahead of tool A, which comes
// down with tool X, and two tools on a near-net disc, its face only
// turned: tool A, ten millimetres further out than tool X, roughs the face
// outwards on an outline a millimetre over it, drawn from r10 (tool X
// stands at the axis as tool A begins), and tool X finishes behind it;
// tool A's lead-in, drawn square to the face, is air down to tool X's
// clearance, and tool A comes down that far with tool X. Nor does a single tool's way in feed
// along what earlier passes cut, taking none of it (a later facing pass over the hub's top
// and down its side, a later roughing pass down the lead-in beside the
// bar's uncut end): it comes at rapid beside the path and feeds from the
// clearance to where the path takes material. Read through the
// interpreter and judged by the oracle, in both units.
TEST(WayFamily, ARunsWayInFeedsNoAir) {
  const Shipped s;
  const oLCObject shaft = {Line(5, 30, 5, 20), Line(5, 20, 60, 20), Line(60, 20, 60, 15), Line(60, 15, 100, 15),
                           Line(100, 15, 100, 0), Line(100, 0, 103, 1)};
  const oLCObject outline = {Line(5, 30, 5, 20.5), Line(5, 20.5, 60.5, 20.5), Line(60.5, 20.5, 60.5, 15.5),
                             Line(60.5, 15.5, 100.5, 15.5), Line(100.5, 15.5, 100.5, 0), Line(100.5, 0, 103.5, 1)};
  const oLCObject flange = {Line(0, 40, 0, 30), Line(0, 30, 25, 30), Line(25, 30, 25, 20), Line(25, 20, 80, 20),
                            Line(80, 20, 80, 8), Line(80, 8, 85, 9)};
  const oLCObject flangeOutline = {Line(0, 40, 0, 30.3), Line(0, 30.3, 25.3, 30.3), Line(25.3, 30.3, 25.3, 20.3),
                                   Line(25.3, 20.3, 80.3, 20.3), Line(80.3, 20.3, 80.3, 8), Line(80.3, 8, 85, 9)};
  const Drawing faced{"a shaft faced to the axis", false, 101, 25, shaft, outline, 140, 40};
  const Drawing disc{"a flange", true, 82, 32, flange, flangeOutline, 60, 100};
  const Drawing bar{"a Ø50 bar", false, 101, 25,
                    {Line(5, 30, 5, 21.5), Line(5, 21.5, 100, 21.5), Line(100, 21.5, 103, 25)},
                    {Line(5, 30, 5, 21.7), Line(5, 21.7, 100, 21.7), Line(100, 21.7, 103, 25)}, 140, 40};
  // Ø160 x 24, its hub r25 at Z22, its face at Z20 out to the rim, which is
  // the stock's own; each layer led off the face's outer corner, the
  // outline led in from the clearance in front of the stock.
  const Drawing nearNet{"a near-net disc", true, 80, 24,
                        {Line(0, 30, 0, 22), Line(0, 22, 25, 22), Line(25, 22, 25, 20), Line(25, 20, 80, 20),
                         Line(80, 20, 83, 23)},
                        {Line(10, 25, 10, 23), Line(10, 23, 26, 23), Line(26, 23, 26, 21), Line(26, 21, 81, 21),
                         Line(81, 21, 84, 24)},
                        60, 100};
  using V = std::vector<ItemSpec>;
  const Job fromRight{"roughing passes from the right", [](const Drawing& d) { return Passes(d, true); }};
  const Job fromLeft{"roughing or facing passes", [](const Drawing& d) { return Passes(d, false); }};
  const Job xLeading{"Two tools, X leading",
                     [](const Drawing&) {
                       return V{{u"Two tools, X leading", {{u"LayerX", 1, false}, {u"LayerA", 2, false}, {u"ToolDiferenc", 10}}}};
                     },
                     0, 10};
  const std::pair<const Drawing*, const Job*> jobs[] = {{&faced, &fromRight}, {&faced, &fromLeft}, {&disc, &fromLeft},
                                                        {&bar, &xLeading},    {&nearNet, &xLeading}};
  LoadDefaultPost();
  for (const auto& [d, job] : jobs)
    for (bool inch : {false, true}) {
      const Case c{"", d, job, -1, -1, inch};
      SCOPED_TRACE(Describe(c, s));
      const Generated g = Compile(c, s);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      Readout l;
      l.lines = g.Lines;
      l.unit = inch ? 25.4 : 1;
      l.start = {d->refZ, d->refR};
      Interpret({&l});
      if (!l.read) continue;
      // Nor along what earlier passes cut: the way in comes beside it at
      // rapid, and feeds from the clearance.
      const bool twoTools = job->td != 0;
      const Judgement j = Judge(l, MakeScene(c, s), s.clearance, 0, job->td, false, twoTools ? -1 : 2 * s.clearance + 0.25);
      for (const std::string& f : j.faults) ADD_FAILURE() << f;
      if (!twoTools) continue;
      // Tool A came down with tool X at rapid, as far as tool X, not from
      // where the tool change or the approach point's height left it at
      // feed (in face turning the A words are Z, tool A's height).
      const auto feed = std::find_if(l.moves.begin(), l.moves.end(), [](const Printed& m) { return m.motion != 0; });
      ASSERT_TRUE(feed != l.moves.end() && feed != l.moves.begin());
      const Printed& placed = *std::prev(feed);
      if (d->face)
        EXPECT_LE(placed.a * l.unit, placed.to.z + 1e-3) << Listing(g.Lines);
      else
        EXPECT_LE(placed.a * l.unit / 2, placed.to.r + 1e-3) << Listing(g.Lines);
    }
}

// ---- feed through air ------------------------------------------------------

namespace {

// The finished part as its layer draws it, between its approach lines, in
// millimetres: points every 0.02 mm along its lines and arcs.
std::vector<P> PartPoints(const oLCObject& layer, bool face, double k) {
  std::vector<P> pts;
  for (size_t i = 1; i + 1 < layer.size(); ++i) {
    const oLCObjectR& e = layer[i];
    const P a{double(e.StartPoint.x) * k, double(e.StartPoint.y) * k}, b{double(e.EndPoint.x) * k, double(e.EndPoint.y) * k};
    std::vector<P> along;
    if (e.ObjType == 1) {
      const P c{double(e.Center.x) * k, double(e.Center.y) * k};
      const double r = std::hypot(a.z - c.z, a.r - c.r);
      const double a0 = std::atan2(a.r - c.r, a.z - c.z);
      double a1 = std::atan2(b.r - c.r, b.z - c.z);
      // The shorter way round: the layers' arcs are fillets.
      while (a1 - a0 > M_PI) a1 -= 2 * M_PI;
      while (a0 - a1 > M_PI) a1 += 2 * M_PI;
      const int n = std::max(8, int(std::fabs(a1 - a0) * r / 0.02));
      for (int j = 0; j <= n; ++j) {
        const double t = a0 + (a1 - a0) * j / n;
        along.push_back({c.z + r * std::cos(t), c.r + r * std::sin(t)});
      }
    } else {
      const int n = std::max(1, int(std::hypot(b.z - a.z, b.r - a.r) / 0.02));
      for (int j = 0; j <= n; ++j) along.push_back({a.z + (b.z - a.z) * j / n, a.r + (b.r - a.r) * j / n});
    }
    for (const P& p : along) pts.push_back(face ? P{p.r, p.z} : p);
  }
  return pts;
}

// How far a listing feeds through air: each feed of tool X followed
// through the oracle's own stock, point by point, and where its line moves
// tool A (a two-tool run, `td` further along the profile), tool A beside
// it. A point takes material where it stands more than 0.05 mm inside the
// stock the moves before it have left; it finishes the part where it lies
// on the finished part's surface (within the interpreter's digits) and
// that surface is not the bar's own uncut skin. A point of a feed is air
// where neither tool takes material or finishes the part there; the
// feeds' air adds up along each tool's path until a point takes material
// or finishes the part, or a rapid or a cycle comes between, and the
// longer of the two tools' stretches counts. Apart from that, how far tool
// X feeds along the finished part's surface, wherever it lies on it. A
// feed is judged against the material as it stood before it, and a plunge
// from a rapid that a rapid takes straight back out (a groove's, a
// part-off's, from the clear diameter the user typed) feeds no air of a
// run's.
struct Air {
  double longest = 0, total = 0;
  long line = -1;   // the listing line where the longest stretch ends
  double along = 0;
};

Air MeasureAir(const Readout& l, Scene sc, const std::vector<P>& part, double skin, double drill, double td,
               std::pair<long, long> lines) {
  Air air;
  Columns surface = sc.material;   // the part's points by column, for a quick lookup
  std::vector<std::vector<double>> heights(surface.lo.size());
  for (const P& p : part) {
    const long k = surface.Index(surface.U(p));
    if (k >= 0 && k < long(heights.size())) heights[size_t(k)].push_back(surface.H(p));
  }
  auto finishes = [&](P p) {
    const double h = sc.material.H(p);
    if (h > skin - 0.05) return false;
    const long k0 = sc.material.Index(sc.material.U(p));
    for (long k = k0 - 1; k <= k0 + 1; ++k) {
      if (k < 0 || k >= long(heights.size())) continue;
      for (const double v : heights[size_t(k)])
        if (std::fabs(v - h) <= 0.03) return true;
    }
    return false;
  };
  auto toolA = [&](P x, double aw) { return sc.face ? P{aw, x.r + td} : P{x.z + td, aw / 2}; };
  double stretch = 0, stretchA = 0;
  P cur = l.start;
  double a = 0;   // the A word as the interpreter last printed it
  for (size_t n = 0; n < l.moves.size(); ++n) {
    const Printed& m = l.moves[n];
    const P from = cur;
    const double aFrom = a;
    cur = m.to;
    a = m.a * l.unit;
    if (m.line < 0) continue;
    // A plunge straight across the profile from a rapid that a rapid
    // takes straight back out, no farther than it began: a groove's or a
    // part-off's in and out from the clear diameter the user typed, which
    // is written as it comes.
    const bool plunge = n > 0 && l.moves[n - 1].motion == 0 && m.motion == 1 && !sc.face &&
                        std::fabs(from.z - m.to.z) < 1e-9 && std::fabs(m.to.r) < std::fabs(from.r);
    const Printed* out = n + 1 < l.moves.size() ? &l.moves[n + 1] : nullptr;
    const bool usersPlunge = plunge && out && out->motion == 0 && std::fabs(out->to.z - m.to.z) < 1e-9 &&
                             out->to.r > m.to.r && out->to.r <= from.r + 1e-6;
    const std::string words = Words(l.lines[size_t(m.line)]);
    const bool cycle = IsCycle(words);
    const bool axis = std::fabs(from.r) < 1e-6 && std::fabs(m.to.r) < 1e-6;
    const bool withA = HasAWord(words) && m.motion <= 1;
    const P af = toolA(from, aFrom), at = toolA(m.to, a);
    if (cycle && axis && drill > 0) sc.material.Drill(from, m.to, drill / 2);
    if (m.motion == 0 || cycle) {
      stretch = stretchA = 0;
      sc.material.Cut(from, m.to, sc.material.Inside(from));
      if (withA) sc.material.Cut(af, at, sc.material.Inside(af));
      continue;
    }
    const bool inside = sc.material.Inside(from), insideA = withA && sc.material.Inside(af);
    const std::vector<P> path = Along(from, m, 0.02);
    auto onA = [&](size_t i) {
      const double t = path.size() > 1 ? double(i) / double(path.size() - 1) : 1;
      return P{af.z + t * (at.z - af.z), af.r + t * (at.r - af.r)};
    };
    for (size_t i = 1; i < path.size(); ++i) {
      const P ap = withA ? onA(i) : P{}, aPrev = withA ? onA(i - 1) : P{};
      const bool on = finishes(path[i]);
      const bool cutsX = sc.material.Takes(path[i], 0.05) || on;
      if (on && finishes(path[i - 1])) air.along += std::hypot(path[i].z - path[i - 1].z, path[i].r - path[i - 1].r);
      const bool cutsA = withA && (sc.material.Takes(ap, 0.05) || finishes(ap));
      if (cutsX || cutsA || usersPlunge || m.line < lines.first || m.line >= lines.second) {
        stretch = stretchA = 0;
      } else {
        const double d = std::hypot(path[i].z - path[i - 1].z, path[i].r - path[i - 1].r);
        const double dA = withA ? std::hypot(ap.z - aPrev.z, ap.r - aPrev.r) : 0;
        stretch += d;
        stretchA += dA;
        air.total += std::max(d, dA);
        if (std::max(stretch, stretchA) > air.longest) {
          air.longest = std::max(stretch, stretchA);
          air.line = m.line;
        }
      }
    }
    // What the feed takes is judged against the material as it stood
    // before it: a plunge straight across the profile runs down one
    // column, which its own points would otherwise have lowered ahead of
    // the next.
    for (size_t i = 1; i < path.size(); ++i) {
      sc.material.Cut(path[i - 1], path[i], inside);
      if (withA) sc.material.Cut(onA(i - 1), onA(i), insideA);
    }
  }
  return air;
}

// How long the finished part's surfaces are where they are not the bar's
// own skin: what a finish along the whole part feeds along.
double SurfaceBelowTheSkin(const std::vector<P>& part, bool face, double skin) {
  auto below = [&](P p) { return (face ? p.z : p.r) <= skin - 0.05; };
  double length = 0;
  for (size_t i = 1; i < part.size(); ++i)
    if (below(part[i - 1]) && below(part[i]))
      length += std::hypot(part[i].z - part[i - 1].z, part[i].r - part[i - 1].r);
  return length;
}

// A drawing of the table with its part's layer and what the run makes of
// it, compiled, read through the interpreter and measured.
struct AirJob {
  std::string name;
  Case c;
  Generated g;
  std::vector<P> part;
  double skin = 0;
  // Whether only the listing's two-tool run is measured (the material is
  // followed through all its lines).
  bool twoToolRun = false;
  // The listing's line before which the runs measured end (the lines after
  // it are followed for the check alone).
  long until = std::numeric_limits<long>::max();
};

// A listing's two-tool run, by what its lines do rather than what they
// are captioned: the feeds that move tool A (a line with an A word), and
// the feeds joined to them before and after with no rapid or cycle
// between. The listing lines from the first to past the last; all of them
// where no feed moves tool A.
std::pair<long, long> TwoToolRun(const Readout& l) {
  auto feed = [&](const Printed& m) { return m.line >= 0 && m.motion >= 1 && !IsCycle(Words(l.lines[size_t(m.line)])); };
  long first = -1, last = -1;
  for (size_t i = 0; i < l.moves.size(); ++i)
    if (feed(l.moves[i]) && HasAWord(Words(l.lines[size_t(l.moves[i].line)]))) {
      if (first < 0) first = long(i);
      last = long(i);
    }
  if (first < 0) return {0, std::numeric_limits<long>::max()};
  while (first > 0 && feed(l.moves[size_t(first - 1)])) --first;
  while (last + 1 < long(l.moves.size()) && feed(l.moves[size_t(last + 1)])) ++last;
  return {l.moves[size_t(first)].line, l.moves[size_t(last)].line + 1};
}

// The rapids of a listing that move the tools less than a hundredth of a
// millimetre, each told with its line: two roundings of one height written
// one after the other, no leg of a way.
std::vector<std::string> RoundingLegs(const Readout& l) {
  std::vector<std::string> legs;
  for (size_t i = 1; i < l.moves.size(); ++i) {
    const Printed& m = l.moves[i];
    const Printed& before = l.moves[i - 1];
    if (m.motion != 0 || m.line < 0) continue;
    const double moved = std::max({std::fabs(m.to.z - before.to.z), std::fabs(m.to.r - before.to.r),
                                   std::fabs(m.a - before.a) * l.unit});
    if (moved > 0 && moved < 0.01)
      legs.push_back("a rapid of " + std::to_string(moved) + " mm: " + ToUtf8(l.lines[size_t(m.line)]));
  }
  return legs;
}

// Two rapids on lines one after the other that each move the same one
// axis alone, the second on the same way as the first, are one straight
// rapid split in two: the tool passes the same points either way. A rapid
// that turns back is not (the point it turns at may be where a way meant
// the tool to stand). Each such pair in the listing, its two lines, where
// the tool of a single-tool run moves them: an item whose feeds move tool A
// too (from one tool change to the next) is left out, and so is a cycle's
// own retreat (the rapid after a plunge, a feed that names one axis alone,
// and its dwell). None: empty.
std::string RapidsSplitInTwo(const Readout& l) {
  // The axis a line's rapid moves alone: its words G00 (or G0) and one X or
  // Z word with a number; else none.
  auto alone = [](const std::string& words) -> char {
    for (const std::string motion : {"G00", "G0"}) {
      if (words.rfind(motion, 0) != 0 || words.size() < motion.size() + 2) continue;
      const char axis = words[motion.size()];
      const std::string number = words.substr(motion.size() + 1);
      if ((axis == 'X' || axis == 'Z') && number.find_first_not_of("-.0123456789") == std::string::npos) return axis;
    }
    return 0;
  };
  // The items whose feeds move tool A, by their first and last line.
  std::vector<std::pair<long, long>> twoTools;
  long itemStart = 0;
  bool withA = false;
  for (size_t i = 0; i <= l.lines.size(); ++i) {
    const std::string w = i < l.lines.size() ? Words(l.lines[i]) : std::string("M06");
    if (w.find("M06") != std::string::npos) {
      if (withA) twoTools.push_back({itemStart, long(i)});
      itemStart = long(i);
      withA = false;
    } else if ((w.rfind("G01", 0) == 0 || w.rfind("G1", 0) == 0) && HasAWord(w)) {
      withA = true;
    }
  }
  auto ofTwoTools = [&](long line) {
    for (const auto& [first, last] : twoTools)
      if (line >= first && line < last) return true;
    return false;
  };
  auto afterAPlunge = [&](long line) {
    for (long k = line - 1; k >= 0; --k) {
      const std::string w = Words(l.lines[size_t(k)]);
      if (w.empty() || w.rfind("G04", 0) == 0 || w.rfind("G4P", 0) == 0) continue;
      if (w.rfind("G01", 0) != 0 && w.rfind("G1", 0) != 0) return false;
      return (w.find('X') == std::string::npos) != (w.find('Z') == std::string::npos);
    }
    return false;
  };
  std::string split;
  for (size_t i = 1; i < l.moves.size(); ++i) {
    const Printed& first = l.moves[i - 1];
    const Printed& second = l.moves[i];
    if (first.motion != 0 || second.motion != 0 || first.line < 0 || second.line != first.line + 1) continue;
    const char axis = alone(Words(l.lines[size_t(first.line)]));
    if (axis == 0 || axis != alone(Words(l.lines[size_t(second.line)])) || ofTwoTools(first.line) ||
        afterAPlunge(first.line))
      continue;
    const P from = i >= 2 ? l.moves[i - 2].to : l.start;
    auto along = [axis](const P& p) { return axis == 'X' ? p.r : p.z; };
    const double on = along(first.to) - along(from), then = along(second.to) - along(first.to);
    if (on * then > 0)
      split += ToUtf8(l.lines[size_t(first.line)]) + " / " + ToUtf8(l.lines[size_t(second.line)]) + "\n";
  }
  return split;
}

Air MeasureJob(AirJob& j, const Shipped& s, double drill, std::vector<std::string>* ways = nullptr) {
  Readout l;
  l.lines = j.g.Lines;
  l.unit = j.c.inch ? 25.4 : 1;
  l.start = {j.c.drawing->refZ, j.c.drawing->refR};
  Interpret({&l});
  if (!l.read) return {};
  // The ways that leave out the air keep the post's clearance as every
  // way does.
  const UsersOwn own{LeadInsOnTheStock(*j.c.drawing, s.clearance)};
  for (const std::string& f : Judge(l, MakeScene(j.c, s), s.clearance, drill, j.c.run->td, false, -1, own).faults)
    if (ways) ways->push_back(f);
    else ADD_FAILURE() << f;
  for (const std::string& f : RoundingLegs(l)) ADD_FAILURE() << f;
  EXPECT_EQ(RapidsSplitInTwo(l), "") << "rapids split in two";
  const std::pair<long, long> lines = j.twoToolRun ? TwoToolRun(l) : std::pair{0L, j.until};
  return MeasureAir(l, MakeScene(j.c, s), j.part, j.skin, drill, j.c.run->td, lines);
}

// A stretch of air a run may feed through in one go: the post's clearance
// on the way in and as much again on the way off, and a millimetre.
constexpr double kAirAllowedMm = 5;

// Jobs whose runs still feed farther through air, each with what is left.
// Each must still do so: once one keeps within the bound, the test says
// so, and it is taken off this list and held to it.
const std::set<std::string> kStillFeedsThroughAir = {
};

// The shipped samples whose passes, before the contour, still feed
// farther through air, each held to do so until it no longer does.
const std::set<std::string> kPassesStillFeedThroughAir = {
};

// Saved jobs whose ways still come closer to the material than the post's
// clearance, or come in from farther, as the oracle reads them, each held
// to do so until it no longer does.
const std::set<std::string> kStillRapidsNearTheMaterial = {
};

void ExpectAirWithin(const std::string& name, const Air& a, const std::vector<String>& lines) {
  const std::string at = a.line >= 0 ? ToUtf8(lines[size_t(a.line)]) : std::string("?");
  // KESTRANE_NC_DUMP names a folder for the table's listings.
  if (const char* dir = std::getenv("KESTRANE_NC_DUMP")) {
    std::string file = "air_" + name;
    std::replace_if(
        file.begin(), file.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    std::ofstream out(std::string(dir) + "/" + file + ".ngc");
    for (const String& line : lines) out << ToUtf8(line) << "\n";
  }
  if (kStillFeedsThroughAir.count(name))
    EXPECT_GT(a.longest, kAirAllowedMm) << name << " now feeds no farther through air than the bound: take it off "
                                        << "the list of jobs that still do";
  else
    EXPECT_LE(a.longest, kAirAllowedMm) << name << ": the longest stretch ends at " << at;
}

// The way in of the listing's last run, from its tool change to its first
// feed, as the listing words it: two rapids in a row that each move the
// same one axis alone are one straight rapid split in two, which keeps no
// other clearance than the one would. Each such pair, its two lines; none:
// empty.
std::string RapidSplitOnTheWayIn(const std::vector<String>& lines) {
  size_t from = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (ToUtf8(lines[i]).find("M06") != std::string::npos) from = i + 1;
  // The letter of the one axis a rapid moves alone, or none.
  auto alone = [](const std::string& line) -> char {
    std::istringstream words(line);
    std::string w;
    std::vector<std::string> kept;
    while (words >> w)
      if (w[0] != 'N') kept.push_back(w);
    if (kept.size() != 2 || (kept[0] != "G00" && kept[0] != "G0")) return 0;
    return kept[1][0] == 'X' || kept[1][0] == 'Z' ? kept[1][0] : 0;
  };
  std::string split;
  char before = 0;
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string line = ToUtf8(lines[i]);
    if (line.find("G01") != std::string::npos || line.find("G02") != std::string::npos ||
        line.find("G03") != std::string::npos)
      break;
    const char axis = alone(line);
    if (axis != 0 && axis == before) split += ToUtf8(lines[i - 1]) + " / " + line + "\n";
    before = axis;
  }
  return split;
}

}  // namespace

// The air measure itself, on hand-written listings over the stepped shaft
// (Ø30 x 120, finished to Ø26 at Z100): a plunge from 3 mm over the bar
// to the axis takes the bar all the way down its column, and feeds through
// air only above it; a groove's plunge from 10 mm over the bar, straight
// back out at rapid to where it began, is the user's clear diameter,
// written as it comes; left at feed, the same plunge feeds through air in
// and out.
TEST(WayFamily, TheAirMeasureCountsWhatAPlungeTakes) {
  const Shipped s;
  const std::vector<Drawing> drawings = Drawings();
  const Job none{"by hand", [](const Drawing&) { return std::vector<ItemSpec>{}; }};
  struct HandCase {
    const char* what;
    std::vector<const char16_t*> lines;
    double least, most;   // the longest stretch of air, mm
  } cases[] = {
      {"a part-off through the bar, then along the axis",
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X40 Z100", u"G00 X36", u"G01 X0 F0.05", u"G01 Z101", u"G00 X80",
        u"M30"},
       2.9, 3.1},
      {"a groove from its clear diameter, straight back out",
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X60 Z100", u"G00 X50", u"G01 X28 F0.05", u"G00 X50", u"G00 X80",
        u"M30"},
       0, 0.1},
      {"a groove from its clear diameter, left at feed",
       {u"G18 G90 G95 G21 G07", u"S500 M03", u"G00 X60 Z100", u"G00 X50", u"G01 X28 F0.05", u"G01 X50", u"G00 X80",
        u"M30"},
       10.9, 11.1},
  };
  const Drawing& d = drawings[0];
  for (const HandCase& hc : cases) {
    SCOPED_TRACE(hc.what);
    const Case c{"", &d, &none, -1, -1, false};
    Readout l;
    for (const char16_t* t : hc.lines) l.lines.push_back(t);
    l.start = {d.refZ, d.refR};
    Interpret({&l});
    if (!l.read) return;
    const Air a = MeasureAir(l, MakeScene(c, s), PartPoints(d.layer1, false, 1), d.top, 0, 0,
                             {0, std::numeric_limits<long>::max()});
    EXPECT_GE(a.longest, hc.least);
    EXPECT_LE(a.longest, hc.most);
  }
}

// The limit on a listing's length counts each line the generation expands
// once. A pass whose material begins again in a corner comes in back up
// the feeds it held along what an earlier pass cut, and writes them again
// from there: held, they were counted already. Under the least limit each
// collar job compiles with, its listing is the one it writes without a
// limit; one line fewer refuses it as too long. That least limit is the
// template lines the job expands, held or not, written or left out: the
// same in either unit, and no more for the feeds written again. Their
// listings are 1156 and 1140 lines; the rest of each limit is the feeds
// held over what earlier passes cut and left out, which are no listing's
// lines and so are counted here by the limit itself, not read back.
constexpr Integer kCollarLinesFromRight = 1522, kCollarLinesFromLeft = 1526;
TEST(WayFamily, TheLineLimitCountsFeedsWrittenAgainOnce) {
  const Shipped s;
  LoadDefaultPost();
  const Drawing collar = FilletedCollar();
  const Job fromRight{"passes from the right", [](const Drawing& d) { return Passes(d, true); }};
  const Job fromLeft{"passes from the left", [](const Drawing& d) { return Passes(d, false); }};
  const struct {
    const Job* job;
    Integer least;   // the lines the job expands
  } rows[] = {{&fromRight, kCollarLinesFromRight}, {&fromLeft, kCollarLinesFromLeft}};
  for (const auto& row : rows)
    for (const bool inch : {false, true}) {
      const Case c{"", &collar, row.job, -1, -1, inch};
      SCOPED_TRACE(row.job->name + (inch ? " in" : " mm"));
      const Generated whole = Compile(c, s);
      ASSERT_TRUE(whole.Result.Complete) << ToUtf8(whole.Result.ErrorText);
      const Generated within = Compile(c, s, row.least);
      EXPECT_TRUE(within.Result.Complete) << ToUtf8(within.Result.ErrorText);
      EXPECT_TRUE(within.Lines == whole.Lines) << "the listing under the limit differs from the whole one";
      const Generated over = Compile(c, s, row.least - 1);
      EXPECT_FALSE(over.Result.Complete);
      EXPECT_NE(ToUtf8(over.Result.ErrorText).find("exceeds"), std::string::npos) << ToUtf8(over.Result.ErrorText);
    }
}

// Every run feeds only where it takes material or finishes the part: over
// a table of jobs in both turning modes and both units (roughing passes
// from either end and the contour after them, facing passes, nested
// outlines with a contour on the middle one, a selection, two tools, a
// bore after a drill, passes with material on either side of a collar
// the first pass finished, parts whose middle is the bar as it came, and
// the new user's first part), no stretch of
// feed through air is longer than a few millimetres, and every way keeps
// the post's clearance as the oracle's own material has it (none is a
// rapid of a rounding's length). The jobs that still feed
// farther are listed, and held to do so until they no longer do. A second
// finish over the surfaces the first has cut is written whole. The
// table of what each job feeds through air is printed.
TEST(WayFamily, NoRunFeedsThroughAirBeforeBetweenOrAfterItsMaterial) {
  const Shipped s;
  LoadDefaultPost();
  const std::vector<Drawing> family = Drawings();
  // The README's first part: a Ø50 bar 100 long, a Ø40 step from Z70 to its
  // right end, the outline 0.5 over it on layer 2.
  const oLCObject step = {Line(-5, 50, 0, 25), Line(0, 25, 70, 25), Line(70, 25, 70, 20), Line(70, 20, 100, 20),
                          Line(100, 20, 105, 50)};
  const oLCObject stepOutline = {Line(-5, 50, 0, 25), Line(0, 25, 70.5, 25), Line(70.5, 25, 70.5, 20.5),
                                 Line(70.5, 20.5, 100, 20.5), Line(100, 20.5, 105, 50)};
  const Drawing firstPart{"the first part", false, 100, 25, step, stepOutline, 120, std::sqrt(2 * 25.0 * 25.0)};
  // A shaft with nested outlines: 1 mm over the part on layer 2, roughed
  // to; 0.5 mm over it on layer 3, taken by a contour.
  const oLCObject nestedPart = family[0].layer1;
  Drawing nested{"nested outlines", false, 120, 15, nestedPart, Lifted(nestedPart, 1), 150, 40};
  // A Ø28 collar from Z30 to Z90 between two Ø20 journals on a Ø30 bar:
  // the first roughing pass takes the bar down over the collar too, each
  // later one takes material along both journals and none over the
  // collar between them.
  const oLCObject collar = {Line(0, 20, 0, 10),   Line(0, 10, 30, 10),   Line(30, 10, 30, 14), Line(30, 14, 90, 14),
                            Line(90, 14, 90, 10), Line(90, 10, 120, 10), Line(120, 10, 125, 20)};
  const Drawing collared{"a collar between two journals", false, 120, 15, collar, Lifted(collar, 0.5), 150, 40};
  // Parts whose middle is the bar as it came, their outlines 0.5 over the
  // turned surfaces alone: Ø20 journals at both ends of a Ø30 bar, its skin
  // from Z30 to Z90 between them; the same with a Ø24 step from Z50 to Z70
  // in the middle of the skin; a disc faced to Z17 out to r25 and from r38
  // to its rim, the face it came with between.
  const oLCObject journals = {Line(0, 20, 0, 10),   Line(0, 10, 30, 10),   Line(30, 10, 30, 15), Line(30, 15, 90, 15),
                              Line(90, 15, 90, 10), Line(90, 10, 120, 10), Line(120, 10, 125, 20)};
  const oLCObject journalsOver = {Line(0, 20, 0, 10.5),     Line(0, 10.5, 30, 10.5),   Line(30, 10.5, 30, 15),
                                  Line(30, 15, 90, 15),     Line(90, 15, 90, 10.5),    Line(90, 10.5, 120, 10.5),
                                  Line(120, 10.5, 125, 20)};
  const Drawing skinBetween{"journals either side of the bar's skin", false, 120, 15, journals, journalsOver, 150, 40};
  const oLCObject stepped = {Line(0, 20, 0, 10),    Line(0, 10, 20, 10),    Line(20, 10, 20, 15),  Line(20, 15, 50, 15),
                             Line(50, 15, 50, 12),  Line(50, 12, 70, 12),   Line(70, 12, 70, 15),  Line(70, 15, 100, 15),
                             Line(100, 15, 100, 10), Line(100, 10, 120, 10), Line(120, 10, 125, 20)};
  const oLCObject steppedOver = {Line(0, 20, 0, 10.5),     Line(0, 10.5, 20, 10.5),     Line(20, 10.5, 20, 15),
                                 Line(20, 15, 50, 15),     Line(50, 15, 50, 12.5),      Line(50, 12.5, 70, 12.5),
                                 Line(70, 12.5, 70, 15),   Line(70, 15, 100, 15),       Line(100, 15, 100, 10.5),
                                 Line(100, 10.5, 120, 10.5), Line(120, 10.5, 125, 20)};
  const Drawing stepInTheSkin{"a step in the middle of the bar's skin", false, 120, 15, stepped, steppedOver, 150, 40};
  const oLCObject ring = {Line(12, 25, 12, 17), Line(12, 17, 25, 17), Line(25, 17, 25, 20), Line(25, 20, 38, 20),
                          Line(38, 20, 38, 17), Line(38, 17, 50, 17), Line(50, 17, 55, 25)};
  const oLCObject ringOver = {Line(12, 25, 12, 17.5), Line(12, 17.5, 25, 17.5), Line(25, 17.5, 25, 20),
                              Line(25, 20, 38, 20),   Line(38, 20, 38, 17.5),   Line(38, 17.5, 50, 17.5),
                              Line(50, 17.5, 55, 25)};
  const Drawing faceBetween{"a disc with its own face between two faced rings", true, 50, 20, ring, ringOver, 40, 60};
  // Parts a finish reaches along the bar's skin before its first surface:
  // the first part turned from its left end; its mirror, a Ø40 journal
  // from the left end to Z30 and the bar as it came from there to the
  // right end, turned from the right; a disc faced to Z17 out to r38 whose
  // outer ring is its own face, turned from its rim inward.
  const oLCObject journalAtLeft = {Line(-5, 50, 0, 20), Line(0, 20, 30, 20), Line(30, 20, 30, 25),
                                   Line(30, 25, 100, 25), Line(100, 25, 105, 50)};
  const oLCObject journalAtLeftOver = {Line(-5, 50, 0, 20.5), Line(0, 20.5, 29.5, 20.5), Line(29.5, 20.5, 29.5, 25),
                                       Line(29.5, 25, 100, 25), Line(100, 25, 105, 50)};
  const Drawing skinFromTheRight{"a journal at the left end, the bar's skin to the right of it", false, 100, 25,
                                 journalAtLeft, journalAtLeftOver, 120, std::sqrt(2 * 25.0 * 25.0)};
  const oLCObject hubFaced = {Line(12, 25, 12, 17), Line(12, 17, 38, 17), Line(38, 17, 38, 20), Line(38, 20, 50, 20),
                              Line(50, 20, 55, 25)};
  const oLCObject hubFacedOver = {Line(12, 25, 12, 17.5), Line(12, 17.5, 37.5, 17.5), Line(37.5, 17.5, 37.5, 20),
                                  Line(37.5, 20, 50, 20), Line(50, 20, 55, 25)};
  const Drawing ownRim{"a disc faced out to r38, its outer ring its own face", true, 50, 20, hubFaced, hubFacedOver,
                       40, 60};
  // A Ø20 journal up to Z20 and an R5 up to the Ø30 bar's skin at Z25, the
  // skin to Z40 where the part ends 4 mm short of the stock's end.
  const oLCObject shoulder = {Line(0, 35, 0, 10), Line(0, 10, 20, 10), Arc(20, 10, 25, 15, 20, 15, -5),
                              Line(25, 15, 40, 15), Line(40, 15, 45, 30)};
  const Drawing shoulderOnTheSkin{"a shoulder up to the bar's skin", false, 44, 15, shoulder, shoulder, 100, 40};
  const Drawing filletedCollar = FilletedCollar();
  // A Ø26 journal from Z10 to the right end of a Ø30 bar, its left end
  // chamfered 2 mm down to the face at Z10, beyond which the bar stands as
  // it came: turned from the right, the run ends at the chamfer's foot, in
  // a 45-degree corner between the chamfer and the wall of that stock, and
  // the drawn lead-out climbs the wall.
  const oLCObject chamferedEnd = {Line(10, 20, 10, 11), Line(10, 11, 12, 13), Line(12, 13, 100, 13),
                                  Line(100, 13, 105, 20)};
  const Drawing chamferShortOfTheEnd{"a chamfer down to the stock beyond the part's end", false, 100, 15,
                                     chamferedEnd, Lifted(chamferedEnd, 0.5), 120, 40};
  using V = std::vector<ItemSpec>;
  const Job readme{"program setup, tool change, two passes from the right, contour right to left",
                   [](const Drawing&) {
                     return V{{u"Program setup", {}},
                              {u"Tool change", {}},
                              {u"Roughing pass from the right", {{u"StockD", 50}, {u"Pass", 1, false}, {u"Depth", 2}}},
                              {u"Roughing pass from the right", {{u"StockD", 50}, {u"Pass", 2, false}, {u"Depth", 2}}},
                              {u"Contour right to left", {}},
                              {u"Rapid to reference point", {}}};
                   }};
  const Job readmeFromLeft{"program setup, tool change, two passes from the right, contour left to right",
                           [](const Drawing&) {
                             return V{{u"Program setup", {}},
                                      {u"Tool change", {}},
                                      {u"Roughing pass from the right", {{u"StockD", 50}, {u"Pass", 1, false}, {u"Depth", 2}}},
                                      {u"Roughing pass from the right", {{u"StockD", 50}, {u"Pass", 2, false}, {u"Depth", 2}}},
                                      {u"Contour left to right", {}},
                                      {u"Rapid to reference point", {}}};
                           }};
  const Job fromRight{"passes from the right, then Contour right to left", [](const Drawing& d) {
                        V v = Passes(d, true);
                        v.push_back({u"Contour right to left", {}});
                        return v;
                      }};
  const Job fromLeft{"passes, then Contour left to right", [](const Drawing& d) {
                       V v = Passes(d, false);
                       v.push_back({u"Contour left to right", {}});
                       return v;
                     }};
  const Job semifinish{"passes to layer 2, a contour on layer 3, then the part", [](const Drawing& d) {
                         V v = Passes(d, true);
                         v.push_back({u"Contour right to left", {{u"Layer", 3, false}}});
                         v.push_back({u"Contour right to left", {}});
                         return v;
                       }};
  const Job selection{"passes, then Contour between Z limits", [](const Drawing& d) {
                        V v = Passes(d, true);
                        v.push_back({u"Contour between Z limits",
                                     {{u"Start", d.face ? 45.0 : 100.0}, {u"End", d.face ? 20.0 : 30.0}}});
                        return v;
                      }};
  const Job selectionAcross{"passes, then Contour between Z limits across the skin", [](const Drawing& d) {
                              V v = Passes(d, true);
                              v.push_back({u"Contour between Z limits",
                                           {{u"Start", d.face ? 45.0 : 110.0}, {u"End", d.face ? 15.0 : 10.0}}});
                              return v;
                            }};
  // One pass over a bar whose outline is the bar as drawn (the new
  // drawing's layers): it finds nothing to take.
  const Job onePass{"one pass along an outline on the bar", [](const Drawing& d) {
                      return V{{d.face ? u"Facing pass" : u"Roughing pass from the right",
                                {{d.face ? u"StockZ" : u"StockD", d.face ? d.top : 2 * d.top},
                                 {u"Pass", 1, false},
                                 {u"Depth", 2}}}};
                    }};
  // A second finish over the surfaces the first has cut.
  const Job springPass{"passes, then Contour right to left twice", [](const Drawing& d) {
                         V v = Passes(d, true);
                         v.push_back({u"Contour right to left", {}});
                         v.push_back({u"Contour right to left", {}});
                         return v;
                       }};
  const Job leftToRight{"Contour left to right", [](const Drawing&) { return V{{u"Contour left to right", {}}}; }};
  const Job rightToLeft{"Contour right to left", [](const Drawing&) { return V{{u"Contour right to left", {}}}; }};
  const Job springLeft{"passes, then Contour left to right twice", [](const Drawing& d) {
                         V v = Passes(d, false);
                         v.push_back({u"Contour left to right", {}});
                         v.push_back({u"Contour left to right", {}});
                         return v;
                       }};
  // A selection whose start lies on the bar's skin, short of the first
  // surface it finishes.
  auto selectionOnTheSkin = [](const char* name, double start, double end) {
    return Job{name, [=](const Drawing& d) {
                 V v = Passes(d, start > end);
                 v.push_back({u"Contour between Z limits", {{u"Start", start}, {u"End", end}}});
                 return v;
               }};
  };
  const Job selectionFromZ10 = selectionOnTheSkin("passes, then Contour between Z limits from Z10 to Z100", 10, 100);
  const Job selectionFromZ90 = selectionOnTheSkin("passes, then Contour between Z limits from Z90 to Z0", 90, 0);
  const Job selectionFromR45 = selectionOnTheSkin("passes, then Contour between Z limits from r45 to r15", 45, 15);
  const Job twoTools{"passes, then Two tools, X leading", [](const Drawing& d) {
                       V v = Passes(d, true);
                       v.push_back({u"Two tools, X leading", {{u"LayerX", 1, false}, {u"LayerA", 1, false}}});
                       return v;
                     }};
  // Two tools, the other ten millimetres behind the leading one, after
  // roughing passes that took the outline on layer 2 whole, and the part's
  // contour after them: on layer 3, which lies on layer 2 but over one
  // stretch of the part, where it is the part, both tools take what is
  // left there and nothing beyond it; tool X along layer 2 and tool A
  // along layer 3, only tool A takes material. Each is measured alone.
  auto twoTools3 = [](const char* name, const char16_t* caption, double x, double td) {
    return Job{name,
               [=](const Drawing& d) {
                 V v = Passes(d, false);
                 v.push_back({caption, {{u"LayerX", x, false}, {u"LayerA", 3, false}, {u"ToolDiferenc", td}}});
                 v.push_back({u"Contour right to left", {}});
                 return v;
               },
               0, td};
  };
  // Both tools on the part, the other ten millimetres behind the leading
  // one, over a part whose middle is the bar as it came.
  const Job twoToolsApart{"passes, then Two tools, A leading, ten apart", [](const Drawing& d) {
                            V v = Passes(d, true);
                            v.push_back({u"Two tools, A leading",
                                         {{u"LayerX", 1, false}, {u"LayerA", 1, false}, {u"ToolDiferenc", -10}}});
                            return v;
                          },
                          0, -10};
  const Job xLeading3 = twoTools3("passes, Two tools, X leading on layer 3, the contour", u"Two tools, X leading", 3, -10);
  const Job aLeading3 = twoTools3("passes, Two tools, A leading on layer 3, the contour", u"Two tools, A leading", 3, -10);
  const Job aAlone3 =
      twoTools3("passes, Two tools, A leading, tool A alone on layer 3, the contour", u"Two tools, A leading", 2, -10);
  // Layer 3 on the stepped shaft without a lead-out: the part along the
  // Ø20 (from the left end up to Z60) or along the Ø26 (from Z60 to the
  // right end), layer 2 elsewhere; on the stepped disc, the part out to
  // r30 or from there to the rim.
  const oLCObject shaftLeft = {Line(0, 20, 0, 10), Line(0, 10, 60, 10), Line(60, 10, 60, 13.5),
                               Line(60, 13.5, 120, 13.5), Line(120, 13.5, 125, 13.5)};
  const oLCObject shaftRight = {Line(0, 20, 0, 10.5), Line(0, 10.5, 60, 10.5), Line(60, 10.5, 60, 13),
                                Line(60, 13, 120, 13), Line(120, 13, 125, 13)};
  const oLCObject discInner = {Line(12, 25, 12, 17), Line(12, 17, 30, 17), Line(30, 17, 30, 16), Line(30, 16, 50, 16),
                               Line(50, 16, 55, 25)};
  const oLCObject discOuter = {Line(12, 25, 12, 17.5), Line(12, 17.5, 30, 17.5), Line(30, 17.5, 30, 15.5),
                               Line(30, 15.5, 50, 15.5), Line(50, 15.5, 55, 25)};
  const std::vector<Job> bores = BoreRuns(16);
  nested.layer2 = Lifted(nestedPart, 1);
  struct Row {
    const Drawing* d;
    const Job* job;
    std::vector<oLCObjectR> layer3;   // empty: the part's
    // The job without its last finish: that finish, a second one, feeds
    // along all of the part's surfaces below the skin.
    const Job* without = nullptr;
  };
  const std::vector<Row> rows = {
      {&firstPart, &readme, {}},     {&firstPart, &twoTools, {}},  {&family[0], &fromRight, {}},
      {&family[family.size() - 2], &onePass, {}}, {&family.back(), &onePass, {}}, {&family[1], &fromLeft, {}},
      {&family[4], &fromLeft, {}},   {&family[5], &fromRight, {}}, {&nested, &semifinish, Lifted(nestedPart, 0.5)},
      {&family[0], &selection, {}},  {&family[4], &selection, {}}, {&family[1], &twoTools, {}},
      {&family[2], &bores[0], {}},   {&family[3], &bores[0], {}},  {&collared, &fromRight, {}},
      {&collared, &fromLeft, {}},
      {&family[1], &xLeading3, shaftLeft}, {&family[1], &aLeading3, shaftRight}, {&family[1], &aAlone3, shaftRight},
      {&family[4], &xLeading3, discInner}, {&family[4], &aLeading3, discOuter}, {&family[4], &aAlone3, discOuter},
      {&skinBetween, &fromRight, {}}, {&skinBetween, &fromLeft, {}}, {&skinBetween, &selectionAcross, {}},
      {&skinBetween, &springPass, {}, &fromRight},
      {&stepInTheSkin, &fromRight, {}}, {&stepInTheSkin, &fromLeft, {}},
      {&faceBetween, &fromRight, {}}, {&faceBetween, &fromLeft, {}}, {&faceBetween, &selectionAcross, {}},
      {&faceBetween, &springPass, {}, &fromRight},
      {&skinBetween, &twoTools, {}},  {&skinBetween, &twoToolsApart, {}},
      {&faceBetween, &twoTools, {}},  {&faceBetween, &twoToolsApart, {}},
      {&firstPart, &readmeFromLeft, {}}, {&firstPart, &fromLeft, {}}, {&firstPart, &leftToRight, {}}, {&firstPart, &selectionFromZ10, {}},
      {&firstPart, &springLeft, {}, &fromLeft},
      {&skinFromTheRight, &fromRight, {}}, {&skinFromTheRight, &rightToLeft, {}},
      {&skinFromTheRight, &selectionFromZ90, {}},
      {&ownRim, &fromRight, {}}, {&ownRim, &rightToLeft, {}}, {&ownRim, &selectionFromR45, {}},
      {&ownRim, &springPass, {}, &fromRight},
      // A contour alone that ends along the bar's skin after the last
      // surface it cuts: to the bar's left end, and short of its right end.
      {&firstPart, &rightToLeft, {}}, {&shoulderOnTheSkin, &leftToRight, {}},
      {&shoulderOnTheSkin, &springLeft, {}, &fromLeft},
      {&filletedCollar, &fromRight, {}}, {&filletedCollar, &fromLeft, {}},
      // A contour along an outline that is the bar as drawn.
      {&family[family.size() - 2], &leftToRight, {}},
      {&chamferShortOfTheEnd, &fromRight, {}}, {&chamferShortOfTheEnd, &rightToLeft, {}},
  };
  std::string table;
  // The rapids within a two-tool run (where it leaves air between two
  // stretches of its material) in its millimetre listing, as tool X's
  // point and tool A's word in millimetres: its inch listing goes the same
  // ways, to the same points.
  std::vector<std::array<double, 3>> mmWays;
  auto waysWithin = [](const Readout& l) {
    std::vector<std::array<double, 3>> ways;
    const std::pair<long, long> run = TwoToolRun(l);
    for (const Printed& m : l.moves)
      if (m.motion == 0 && m.line >= run.first && m.line < run.second) ways.push_back({m.to.z, m.to.r, m.a * l.unit});
    return ways;
  };
  for (const Row& row : rows)
    for (bool inch : {false, true}) {
      AirJob j;
      j.c = {"", row.d, row.job, -1, -1, inch};
      j.c.name = Describe(j.c, s);
      SCOPED_TRACE(j.c.name);
      const double k = inch ? 1 / 25.4 : 1;
      if (row.layer3.empty()) {
        j.g = Compile(j.c, s);
      } else {
        oLCObjects layers;
        for (auto& l : layers) l = InUnit(row.d->layer1, k);
        layers[1] = InUnit(row.d->layer2, k);
        layers[2] = InUnit(row.layer3, k);
        const Drawing& d = *row.d;
        TDrawingMode mode{inch, d.face, d.face ? oWHCad{d.length * k, d.top * k} : oWHCad{d.length * k, 2 * d.top * k}};
        std::vector<oITMItem> program;
        for (const ItemSpec& spec : row.job->program(d)) program.push_back(Build(spec, k));
        j.g = Generate(program, layers, u"/parts/family.dw1", u"1", {}, oMyPoint{d.refZ * k, d.refR * k}, mode);
      }
      if (!j.g.Result.Complete) {
        ADD_FAILURE() << ToUtf8(j.g.Result.ErrorText);
        continue;
      }
      j.part = PartPoints(row.d->layer1, row.d->face, 1);
      j.skin = row.d->top;
      // Of a two-tool run with its tools apart, the run itself.
      j.twoToolRun = row.job->td != 0;
      const Air a = MeasureJob(j, s, row.job->drill);
      if (row.job == &twoTools || row.job == &twoToolsApart) {
        Readout l;
        l.lines = j.g.Lines;
        l.unit = inch ? 25.4 : 1;
        l.start = {row.d->refZ, row.d->refR};
        Interpret({&l});
        const std::vector<std::array<double, 3>> ways = waysWithin(l);
        if (!inch) {
          mmWays = ways;
        } else if (ways.size() != mmWays.size()) {
          ADD_FAILURE() << ways.size() << " rapids within the run in inches, " << mmWays.size() << " in millimetres";
        } else {
          for (size_t i = 0; i < ways.size(); ++i)
            for (size_t k = 0; k < 3; ++k)
              EXPECT_NEAR(ways[i][k], mmWays[i][k], 2e-3) << "rapid " << i << " within the run";
        }
      }
      char text[400];
      std::snprintf(text, sizeof text, "%-70s longest %8.3f mm, in all %9.3f mm, to %s\n", j.c.name.c_str(), a.longest,
                    a.total, a.line >= 0 ? ToUtf8(j.g.Lines[size_t(a.line)]).c_str() : "-");
      table += text;
      ExpectAirWithin(j.c.name, a, j.g.Lines);
      // A selection comes down over its start to where its first feed is
      // entered in one rapid, not to its approach point and on a hair
      // along the same axis.
      if (row.job == &selection || row.job == &selectionAcross || row.job == &selectionFromZ10 ||
          row.job == &selectionFromZ90 || row.job == &selectionFromR45) {
        EXPECT_EQ(RapidSplitOnTheWayIn(j.g.Lines), "") << Listing(j.g.Lines);
      }
      // A pass that writes no feed, as it finds nothing to take, still
      // tells the user so.
      if (row.job == &onePass) {
        EXPECT_EQ(j.g.Result.Warnings,
                  std::vector<String>{std::u16string(u"Item 1, ") + (row.d->face ? u"Facing pass" : u"Roughing pass from the right") +
                                      u": its feed moves meet no material: it cuts nothing where it stands; check "
                                      u"its positions and diameters against the stock"});
      }
      if (row.without) {
        AirJob first;
        first.c = {"", row.d, row.without, -1, -1, inch};
        first.g = Compile(first.c, s);
        ASSERT_TRUE(first.g.Result.Complete) << ToUtf8(first.g.Result.ErrorText);
        first.part = j.part;
        first.skin = j.skin;
        const double surface = SurfaceBelowTheSkin(j.part, row.d->face, j.skin);
        EXPECT_GT(surface, 20);
        EXPECT_NEAR(a.along - MeasureJob(first, s, row.job->drill).along, surface, 0.5)
            << "the second finish feeds along the part's surfaces as far as they run below the skin";
      }
    }
  // The stepped shaft drawn through the program's windows, opened as the
  // programming centre opens it: the drawing and its first program from
  // the file, the small three-jaw chuck, the shipped post.
  {
    const String path = FromUtf8(KESTRANE_SOURCE_DIR "/tests/fixtures/cam/cases/stepped-shaft-eight-passes.dw1");
    TDrawSetup setup;
    TDrawCurve dc(&setup, nullptr, 100, 40, 800, 600, false, 0);
    bool inch = false;
    dc.LoadFromFile(path, inch);
    LoadUserProgList(path);
    LoadUserProg(0, path);
    const std::vector<oITMItem> program = CamData.UserProgram;
    ASSERT_FALSE(program.empty());
    TDrawingMode mode{inch, bool(dc.CelniSoustruzeni), dc.WHCad};
    mode.Spindle = GeneratorOutline("spindle.dat", "Three-jaw chuck 160");
    const Generated g = Generate(program, dc.LCObjects, path, u"1", {}, dc.ReferencniBod, mode);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    Drawing shaft{"stepped-shaft-eight-passes.dw1", false, double(dc.WHCad.width), double(dc.WHCad.height) / 2,
                  dc.LCObjects[0], dc.LCObjects[1], double(dc.ReferencniBod.x), double(dc.ReferencniBod.y)};
    const Job job{"its program Job", [](const Drawing&) { return std::vector<ItemSpec>{}; }};
    AirJob j;
    j.c = {"", &shaft, &job, -1, -1, false};
    for (size_t i = 0; i < s.chucks.size(); ++i)
      if (s.chucks[i].name == "Three-jaw chuck 160") j.c.chuck = int(i);
    j.g = g;
    j.part = PartPoints(shaft.layer1, false, 1);
    j.skin = shaft.top;
    const Air a = MeasureJob(j, s, 0);
    char text[400];
    std::snprintf(text, sizeof text, "%-70s longest %8.3f mm, in all %9.3f mm, to %s\n", shaft.name.c_str(), a.longest,
                  a.total, a.line >= 0 ? ToUtf8(g.Lines[size_t(a.line)]).c_str() : "-");
    table += text;
    ExpectAirWithin(shaft.name, a, g.Lines);
  }
  // The two-tool runs of two saved jobs, as their case drawings hold them:
  // led by tool X after roughing passes on the small chuck, by tool A (8 mm
  // behind) on the large one; in millimetres. Led by tool X, the user's
  // approach point (X51 at Z5, over the bar's skin) lies 8 mm along from
  // where the run's lead-in begins for tool A to reach its outline's end
  // face: the tools come in beside the lead-in's start, not back along it
  // at feed.
  for (const auto& [file, chuck] : {std::pair{"two-tools-x-leading.dw1", "Three-jaw chuck 160"},
                                    std::pair{"two-tools-a-leading.dw1", "Three-jaw chuck 250"}}) {
    SCOPED_TRACE(file);
    const TCamTempFolder folder;
    nc_cases::LoadShippedPost(folder);
    const nc_cases::CaseDrawing c = nc_cases::OpenCase(file, chuck, u"Job");
    const Generated g = nc_cases::CompileCase(c);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    double td = 0;
    for (const oITMItem& item : c.program)
      for (const oCLine& v : item.CL)
        if (v.Name == u"ToolDiferenc" && item.Caption.rfind(u"Two tools", 0) == 0) td = double(v.Value);
    const TDrawCurve& dc = *c.dc;
    const Drawing d{file, false, double(dc.WHCad.width), double(dc.WHCad.height) / 2, dc.LCObjects[0], dc.LCObjects[1],
                    double(dc.ReferencniBod.x), double(dc.ReferencniBod.y)};
    const Job job{"its program Job", [](const Drawing&) { return std::vector<ItemSpec>{}; }, 0, td};
    AirJob j;
    j.c = {"", &d, &job, -1, -1, false};
    for (size_t i = 0; i < s.chucks.size(); ++i)
      if (s.chucks[i].name == chuck) j.c.chuck = int(i);
    j.g = g;
    j.part = PartPoints(d.layer1, false, 1);
    j.skin = d.top;
    j.twoToolRun = true;
    const Air a = MeasureJob(j, s, 0);
    char text[400];
    std::snprintf(text, sizeof text, "%-70s longest %8.3f mm, in all %9.3f mm, to %s\n", file, a.longest, a.total,
                  a.line >= 0 ? ToUtf8(g.Lines[size_t(a.line)]).c_str() : "-");
    table += text;
    ExpectAirWithin(file, a, g.Lines);
  }
  // Saved jobs whose roughing passes run from the left, measured whole as
  // the programming centre compiles them: a later pass must not feed again
  // along the stretches of the outline an earlier one already reached,
  // nor plunge at feed down a shoulder an earlier one cut. Inch drawings
  // are measured in millimetres.
  struct Saved {
    const char* file;
    const char* chuck;
    const char* maxDepth;
    bool air = true;
    // Its roughing passes feed no farther through air than the bound,
    // whatever its other runs still do.
    bool passesWithin = false;
  };
  for (const Saved& row : {Saved{"selection-face-allowance.dw1", "Three-jaw chuck 160", "6"},
                           Saved{"nested-semifinish-inch.dw1", "Three-jaw chuck 160", nullptr},
                           Saved{"inch-shaft-left-to-right.dw1", "Three-jaw chuck 160", nullptr, true, true},
                           Saved{"semifinish-face-allowance.dw1", "Three-jaw chuck 160", "0.5"}}) {
    SCOPED_TRACE(row.file);
    const TCamTempFolder folder;
    nc_cases::LoadShippedPost(folder, row.maxDepth);
    const nc_cases::CaseDrawing c = nc_cases::OpenCase(row.file, row.chuck, u"Job");
    const Generated g = nc_cases::CompileCase(c);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    const TDrawCurve& dc = *c.dc;
    const double k = c.inch ? 25.4 : 1;
    const Drawing d{row.file,
                    false,
                    double(dc.WHCad.width) * k,
                    double(dc.WHCad.height) / 2 * k,
                    Scaled(dc.LCObjects[0], k),
                    Scaled(dc.LCObjects[1], k),
                    double(dc.ReferencniBod.x) * k,
                    double(dc.ReferencniBod.y) * k};
    const Job job{"its program Job", [](const Drawing&) { return std::vector<ItemSpec>{}; }};
    AirJob j;
    j.c = {"", &d, &job, -1, -1, c.inch};
    for (size_t i = 0; i < s.chucks.size(); ++i)
      if (s.chucks[i].name == row.chuck) j.c.chuck = int(i);
    j.g = g;
    j.part = PartPoints(d.layer1, false, 1);
    j.skin = d.top;
    std::vector<std::string> ways;
    const Air a = MeasureJob(j, s, 0, &ways);
    if (kStillRapidsNearTheMaterial.count(row.file))
      EXPECT_FALSE(ways.empty()) << row.file << " now keeps the clearance on every way: take it off the list of jobs "
                                 << "whose ways still come too near";
    else
      for (const std::string& f : ways) ADD_FAILURE() << f;
    char text[400];
    std::snprintf(text, sizeof text, "%-70s longest %8.3f mm, in all %9.3f mm, to %s\n", row.file, a.longest, a.total,
                  a.line >= 0 ? ToUtf8(g.Lines[size_t(a.line)]).c_str() : "-");
    table += text;
    if (row.air) ExpectAirWithin(row.file, a, g.Lines);
    if (row.passesWithin && a.longest > kAirAllowedMm) {
      // The run the longest stretch lies in, by the heading above it.
      std::string run;
      for (int i = a.line; i >= 0 && run.empty(); --i)
        if (const std::string l = ToUtf8(g.Lines[size_t(i)]); l.find(" (") != std::string::npos) run = l;
      EXPECT_EQ(run.find("ROUGHING PASS"), std::string::npos)
          << row.file << ": a pass feeds " << a.longest << " mm through air, to " << ToUtf8(g.Lines[size_t(a.line)]);
    }
  }
  // The shipped sample drawings, a shaft and a disc, turned as the
  // programming centre's first program turns them: passes 2 mm deep to the
  // outline on layer 2 from either end, then the part's contour.
  LoadDefaultPost();
  for (const char* file : {"shaft.dw1", "face_disc.dw1"})
    for (const bool inch : {false, true})
      for (const bool fromRight : {false, true}) {
        const std::string name = std::string("the sample ") + file + (fromRight ? " | from the right" : " | from the left") +
                                 (inch ? " | in" : " | mm");
        SCOPED_TRACE(name);
        TDrawSetup setup;
        TDrawCurve dc(&setup, nullptr, 100, 40, 800, 600, false, 0);
        bool fileInch = false;
        dc.LoadFromFile(FromUtf8(std::string(KESTRANE_SOURCE_DIR "/program/Drawing/") + file), fileInch);
        ASSERT_FALSE(fileInch);
        if (inch) dc.MMToInch();
        const bool face = dc.CelniSoustruzeni;
        const double k = inch ? 25.4 : 1;
        const double top = face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
        std::vector<oITMItem> program = RoughingPasses(dc.LCObjects[1], top, 2 / k, face, fromRight);
        program.push_back(FromCatalogue(fromRight ? u"Contour right to left" : u"Contour left to right"));
        const Generated g = Generate(program, dc.LCObjects, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod,
                                     {inch, face, dc.WHCad});
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        const Drawing d{name,
                        face,
                        double(dc.WHCad.width) * k,
                        top * k,
                        Scaled(dc.LCObjects[0], k),
                        Scaled(dc.LCObjects[1], k),
                        double(dc.ReferencniBod.x) * k,
                        double(dc.ReferencniBod.y) * k};
        const Job job{"passes, then the contour", [](const Drawing&) { return std::vector<ItemSpec>{}; }};
        AirJob j;
        j.c = {"", &d, &job, -1, -1, inch};
        j.g = g;
        j.part = PartPoints(d.layer1, face, 1);
        j.skin = d.top;
        std::vector<std::string> ways;
        const Air a = MeasureJob(j, s, 0, &ways);
        if (kStillRapidsNearTheMaterial.count(name))
          EXPECT_FALSE(ways.empty()) << name << " now keeps the clearance on every way: take it off the list of jobs "
                                     << "whose ways still come too near";
        else
          for (const std::string& f : ways) ADD_FAILURE() << f;
        char text[400];
        std::snprintf(text, sizeof text, "%-70s longest %8.3f mm, in all %9.3f mm, to %s\n", name.c_str(), a.longest,
                      a.total, a.line >= 0 ? ToUtf8(g.Lines[size_t(a.line)]).c_str() : "-");
        table += text;
        ExpectAirWithin(name, a, g.Lines);
        // The passes alone, up to the contour's heading: each of them keeps
        // within the bound, whatever the contour after them does.
        for (size_t i = 0; i < g.Lines.size(); ++i)
          if (ToUtf8(g.Lines[i]).find("(CONTOUR") != std::string::npos) j.until = long(i);
        ASSERT_LT(j.until, long(g.Lines.size()));
        std::vector<std::string> again;
        const Air passes = MeasureJob(j, s, 0, &again);
        if (kPassesStillFeedThroughAir.count(name))
          EXPECT_GT(passes.longest, kAirAllowedMm) << name << ": its passes now feed no farther through air than the "
                                                   << "bound: take it off the list of jobs whose passes still do";
        else
          EXPECT_LE(passes.longest, kAirAllowedMm)
              << name << ": a pass's longest stretch ends at "
              << (passes.line >= 0 ? ToUtf8(g.Lines[size_t(passes.line)]) : std::string("?"));
      }
  std::printf("%s", table.c_str());
}

// A finish along the Ø20 of a Ø21 bar from Z100 to the face at Z20, after
// another run that finished part of it: its feeds over what that run cut,
// which take nothing, are written, not held back as air and left out. A
// layer drawn without approach lines, its one element from 5 mm off the
// bar's right end, turned twice (the second run's feed finishes the part
// from where it comes near the material); the same layer in elements split
// at Z60 and at the bar's end, after a selection that finished it from
// Z100 to Z60 (the run's first feed finishes, its next one takes the bar);
// the part drawn on past the bar's end to Z105 with a lead-in from 5 mm
// beyond, turned twice (the second run's first feed to come near finishes
// the part, and none takes any); the Ø20 drawn from the left end in two
// elements split at Z60, the run's first one its lead-in by place, from
// the bar's end or from 5 mm beyond it, turned twice (the second run's
// first feed runs along the surface the first run cut, over the bar), and
// the same on a disc, its face at Z10 split at r30, the first element from
// 5 mm beyond the rim.
TEST(WayFamily, ASecondFinishOverWhatAnotherRunCutIsWritten) {
  const Shipped s;
  LoadDefaultPost();
  using V = std::vector<ItemSpec>;
  const oLCObject bare = {Line(20, 10.5, 20, 10), Line(20, 10, 105, 10)};
  const oLCObject split = {Line(20, 10.5, 20, 10), Line(20, 10, 60, 10), Line(60, 10, 100, 10), Line(100, 10, 105, 10)};
  const Drawing d{"a journal drawn without approach lines", false, 100, 10.5, bare, bare, 120, 40};
  const Drawing halves{"a journal split at Z60 drawn without approach lines", false, 100, 10.5, split, split, 120, 40};
  const Job twice{"Contour right to left twice", [](const Drawing&) {
                    return V{{u"Contour right to left", {}}, {u"Contour right to left", {}}};
                  }};
  const Job afterSelection{"Contour between Z limits from Z100 to Z60, then Contour right to left", [](const Drawing&) {
                             return V{{u"Contour between Z limits", {{u"Start", 100.0}, {u"End", 60.0}}},
                                      {u"Contour right to left", {}}};
                           }};
  const oLCObject beyond = {Line(20, 10.5, 20, 10), Line(20, 10, 105, 10), Line(105, 10, 110, 15)};
  const Drawing past{"a journal drawn past the bar's end", false, 100, 10.5, beyond, beyond, 120, 40};
  const oLCObject fromItsEnd = {Line(0, 15, 0, 10), Line(0, 10, 60, 10), Line(60, 10, 100, 10)};
  const Drawing fromTheEnd{"a journal split at Z60 from the bar's end", false, 100, 10.5, fromItsEnd, fromItsEnd, 120,
                           40};
  const oLCObject fromBeyond = {Line(0, 15, 0, 10), Line(0, 10, 60, 10), Line(60, 10, 105, 10)};
  const Drawing pastTheEnd{"a journal split at Z60 from beyond the bar's end", false, 100, 10.5, fromBeyond, fromBeyond,
                           120, 40};
  const oLCObject faceFromBeyond = {Line(12, 15, 12, 10), Line(12, 10, 30, 10), Line(30, 10, 55, 10)};
  const Drawing disc{"a face split at r30 from beyond the disc's rim", true, 50, 10.5, faceFromBeyond, faceFromBeyond,
                     40, 60};
  // The surface each row's last run finishes, as the interpreter prints
  // its points (Z, radius): its ends.
  const struct {
    const Drawing* d;
    const Job* job;
    P a, b;
  } rows[] = {{&d, &twice, {20, 10}, {100, 10}},
              {&halves, &afterSelection, {20, 10}, {100, 10}},
              {&past, &twice, {20, 10}, {100, 10}},
              {&fromTheEnd, &twice, {0, 10}, {100, 10}},
              {&pastTheEnd, &twice, {0, 10}, {100, 10}},
              {&disc, &twice, {10, 12}, {10, 50}}};
  for (const auto& row : rows)
    for (bool inch : {false, true}) {
      Case c{"", row.d, row.job, -1, -1, inch};
      c.name = Describe(c, s);
      SCOPED_TRACE(c.name);
      const Generated g = Compile(c, s);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      Readout l;
      l.lines = g.Lines;
      l.unit = inch ? 25.4 : 1;
      l.start = {row.d->refZ, row.d->refR};
      Interpret({&l});
      if (interpreter::Program().empty()) continue;
      ASSERT_TRUE(l.read);
      // Where the last run, the contour, begins: its caption.
      long second = -1;
      for (size_t i = 0; i < g.Lines.size(); ++i)
        if (ToUtf8(g.Lines[i]).find("(CONTOUR OF") != std::string::npos) second = long(i);
      ASSERT_GT(second, 0);
      // How far it feeds along that surface: all of it.
      const P a = row.a, b = row.b;
      const double length = std::hypot(b.z - a.z, b.r - a.r);
      // On its line, beyond its ends too (a feed may start past them).
      auto onIt = [&](P p) { return std::fabs((p.z - a.z) * (b.r - a.r) - (p.r - a.r) * (b.z - a.z)) / length < 1e-3; };
      // A feed's share of the surface: its ends projected on it.
      auto share = [&](P p, P q) {
        auto t = [&](P x) { return ((x.z - a.z) * (b.z - a.z) + (x.r - a.r) * (b.r - a.r)) / length; };
        return std::fabs(std::clamp(t(q), 0.0, length) - std::clamp(t(p), 0.0, length));
      };
      double along = 0;
      P from = l.start;
      for (const Printed& m : l.moves) {
        if (m.line > second && m.motion == 1 && onIt(from) && onIt(m.to)) along += share(from, m.to);
        from = m.to;
      }
      EXPECT_GE(along, length - 1e-3) << Listing(g.Lines);
    }
}

namespace {

// The way in of the listing's last run, from its tool change to its first
// feed: each rapid that moves one axis alone back the way the rapid before
// it moved that same axis alone (in along a hole and straight back out),
// the two lines; none: empty.
std::string RapidTurnsBackOnTheWayIn(const std::vector<String>& lines) {
  size_t from = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (interpreter::WordsOutsideComments(lines[i]).find("M06") != std::string::npos) from = i + 1;
  double z = std::nan(""), x = std::nan("");
  char axis = 0;
  double sign = 0;
  std::string turns, before;
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string words = interpreter::WordsOutsideComments(lines[i]);
    if (words.find("G01") != std::string::npos || words.find("G02") != std::string::npos ||
        words.find("G03") != std::string::npos)
      break;
    std::istringstream in(words);
    std::string w;
    double nz = z, nx = x;
    bool rapid = false;
    while (in >> w) {
      if (w == "G00" || w == "G0") rapid = true;
      else if (w[0] == 'Z') nz = std::atof(w.c_str() + 1);
      else if (w[0] == 'X') nx = std::atof(w.c_str() + 1);
    }
    const bool movesZ = nz != z && !std::isnan(z), movesX = nx != x && !std::isnan(x);
    char now = 0;
    double dir = 0;
    if (rapid && movesZ != movesX) {
      now = movesZ ? 'Z' : 'X';
      dir = movesZ ? nz - z : nx - x;
    }
    if (now != 0 && now == axis && dir * sign < 0) turns += before + " / " + words + "\n";
    axis = now;
    sign = dir;
    before = words;
    z = nz;
    x = nx;
  }
  return turns;
}

// The lines after the listing's first tool change (or its last, `last`)
// that move the tool, up to the next one.
int MovesAfterTheToolChange(const std::vector<String>& lines, bool last = true) {
  int moves = 0, changes = 0;
  for (const String& line : lines) {
    const std::string words = interpreter::WordsOutsideComments(line);
    if (words.find("M06") != std::string::npos) {
      if (++changes > 1 && !last) break;
      moves = 0;
    } else if (changes > 0 && (words.find(" X") != std::string::npos || words.find(" Z") != std::string::npos)) {
      ++moves;
    }
  }
  return moves;
}

}  // namespace

// A run in a bore comes in along the axis no deeper than its way in needs:
// where it enters beside its path (a finish from the bore's floor or from
// the drilled hole beyond a through bore, out to the mouth), it does not
// go in to its approach point first and back out along the hole to come
// in again beside the path. The bores after a narrow and a wide drill,
// each run of the bores, in both units.
TEST(WayFamily, ABoresWayInGoesNoDeeperThanItsEntry) {
  const Shipped s;
  LoadDefaultPost();
  const std::vector<Drawing> family = Drawings();
  std::vector<Job> runs = BoreRuns(10);
  for (Job& j : BoreRuns(16)) runs.push_back(j);
  for (const Drawing* d : {&family[2], &family[3]})
    for (const Job& run : runs)
      for (bool inch : {false, true}) {
        const Case c{"", d, &run, -1, -1, inch};
        SCOPED_TRACE(Describe(c, s));
        const Generated g = Compile(c, s);
        // A blind bore's floor past a narrow drill's hole is told to drill
        // first: no way to judge.
        if (!g.Result.Complete) continue;
        EXPECT_EQ(RapidTurnsBackOnTheWayIn(g.Lines), "") << Listing(g.Lines);
      }
}

// A bore's runs are planned the same in either unit: read by the
// interpreter, their moves end alike to the listing's last digit. The
// blind bore's contour from the mouth after the wide drill comes in to the
// mouth's corner, which the inch listing writes a rounding error inside
// the face: its way in stands beside the path on the same side as in
// millimetres, not inside the drilled hole. Blind and through bores, each
// run after a narrow and a wide drill.
// Still apart: contours left to right that end at the mouth leave it in
// millimetres by a step off the wall into the hole, in inches by a feed
// on out past the face. Held to be apart until they no longer are, when
// they come off this list.
const std::set<std::string> kBoreRunsStillApart = {
    "blind bore | Contour left to right after a wide drill | no chuck | no tailstock | longitudinal | mm",
    "through bore | Contour left to right after a narrow drill | no chuck | no tailstock | longitudinal | mm",
    "through bore | Contour left to right after a wide drill | no chuck | no tailstock | longitudinal | mm",
};

TEST(WayFamily, ABoresRunsArePlannedTheSameInEitherUnit) {
  if (interpreter::Program().empty()) return;
  const Shipped s;
  LoadDefaultPost();
  const std::vector<Drawing> family = Drawings();
  std::vector<Job> runs = BoreRuns(10);
  for (Job& j : BoreRuns(16)) runs.push_back(j);
  for (const Drawing* d : {&family[2], &family[3]})
    for (const Job& run : runs) {
      const Case mm{"", d, &run, -1, -1, false};
      SCOPED_TRACE(Describe(mm, s));
      Readout l[2];
      bool complete[2] = {false, false};
      for (const bool inch : {false, true}) {
        const Case c{"", d, &run, -1, -1, inch};
        const Generated g = Compile(c, s);
        complete[inch] = g.Result.Complete;
        l[inch].lines = g.Lines;
        l[inch].unit = inch ? 25.4 : 1;
        l[inch].start = {d->refZ, d->refR};
      }
      ASSERT_EQ(complete[0], complete[1]);
      // A blind bore's floor past a narrow drill's hole is told to drill
      // first in both.
      if (!complete[0]) continue;
      Interpret({&l[0], &l[1]});
      ASSERT_TRUE(l[0].read && l[1].read);
      // The ends in millimetres; a move shorter than the listing's last
      // digit (a point written again in more digits) goes nowhere.
      std::vector<P> ends[2];
      for (const int u : {0, 1})
        for (const Printed& m : l[u].moves)
          if (ends[u].empty() || std::hypot(m.to.z - ends[u].back().z, m.to.r - ends[u].back().r) > 2e-3)
            ends[u].push_back(m.to);
      bool apart = ends[0].size() != ends[1].size();
      for (size_t i = 0; !apart && i < ends[0].size(); ++i)
        apart = std::hypot(ends[0][i].z - ends[1][i].z, ends[0][i].r - ends[1][i].r) > 2e-3;
      if (kBoreRunsStillApart.count(Describe(mm, s))) {
        EXPECT_TRUE(apart) << "now planned the same in either unit: take it off the list of runs still apart";
        continue;
      }
      ASSERT_EQ(ends[0].size(), ends[1].size()) << Listing(l[0].lines) << Listing(l[1].lines);
      for (size_t i = 0; i < ends[0].size(); ++i)
        EXPECT_LE(std::hypot(ends[0][i].z - ends[1][i].z, ends[0][i].r - ends[1][i].r), 2e-3)
            << "move " << i << " ends at Z" << ends[0][i].z << " R" << ends[0][i].r << " in millimetres, Z"
            << ends[1][i].z << " R" << ends[1][i].r << " in inches\n"
            << Listing(l[0].lines) << Listing(l[1].lines);
    }
}

// A selection that cuts nothing goes nowhere in a bore and along an arc as
// along a shaft's line: after its tool change no line moves the tool, and
// the item says that its feeds meet no material. In a blind bore after a
// Ø16 drill, a selection along a Ø14 outline inside the drill's hole, the
// bore's contour after it; over a Ø50 bar, a selection along an outline with an
// R5 bump 1 mm clear of the bar. Beside them, what is still written: the
// selection along the part in the bore after a contour finished it (a
// second finish over it), and
// the bump drawn 1 mm into the bar. Both units.
TEST(WayFamily, ASelectionThatCutsNothingInABoreOrAlongAnArcGoesNowhere) {
  const Shipped s;
  LoadDefaultPost();
  using V = std::vector<ItemSpec>;
  const oLCObject blind = {Line(30, 6, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 63, 3)};
  const oLCObject inTheHole = {Line(30, 3, 30, 7), Line(30, 7, 60, 7), Line(60, 7, 63, 3)};
  const Drawing bore{"a blind bore, a Ø14 outline inside the Ø16 drill's hole", false, 60, 17, blind, inTheHole, 100,
                     40};
  auto bumped = [](double r) {
    return oLCObject{Line(-5, 50, 0, r),  Line(0, r, 40, r),       Arc(40, r, 50, r, 45, r, 5),
                     Line(50, r, 100, r), Line(100, r, 105, 50)};
  };
  const Drawing clear{"an R5 bump 1 mm over the bar", false, 100, 25, bumped(26), bumped(26), 120, 40};
  const Drawing into{"an R5 bump 1 mm into the bar", false, 100, 25, bumped(24), bumped(24), 120, 40};
  auto inTheBore = [](double layer, bool finished) {
    return [=](const Drawing& d) {
      V v{{u"Drill", {{u"DrR", d.length + 2}, {u"DrZ", 25}, {u"DrD", 16}, {u"Peck", 3}}}};
      if (finished) v.push_back({u"Contour right to left", {}});
      v.push_back({u"Contour between Z limits", {{u"Start", 55}, {u"End", 40}, {u"Layer", layer, false}}});
      if (!finished) v.push_back({u"Contour right to left", {}});
      return v;
    };
  };
  // The selection is item 2, the first to change the tool, and the bore's
  // contour comes after it.
  const Job outline{"Drill, Contour between Z limits on layer 2, then Contour", inTheBore(2, false), 16};
  const Job part{"Drill, Contour, then Contour between Z limits on the part", inTheBore(1, true), 16};
  const Job overBump{"Contour between Z limits over the bump", [](const Drawing&) {
                       return V{{u"Contour between Z limits", {{u"Start", 80}, {u"End", 20}}}};
                     }};
  struct Row {
    const Drawing* d;
    const Job* job;
    bool idle;
  } rows[] = {{&bore, &outline, true}, {&bore, &part, false}, {&clear, &overBump, true}, {&into, &overBump, false}};
  for (const Row& row : rows)
    for (bool inch : {false, true}) {
      const Case c{"", row.d, row.job, -1, -1, inch};
      SCOPED_TRACE(Describe(c, s));
      const Generated g = Compile(c, s);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      const bool first = row.job == &outline;
      const std::string last = "Item " + std::to_string(first ? 2 : row.job->program(*row.d).size()) + ", ";
      bool told = false;
      for (const String& w : g.Result.Warnings)
        told = told || (ToUtf8(w).rfind(last, 0) == 0 && ToUtf8(w).find("meet no material") != std::string::npos);
      if (row.idle) {
        EXPECT_EQ(MovesAfterTheToolChange(g.Lines, !first), 0) << Listing(g.Lines);
        EXPECT_TRUE(told) << Listing(g.Lines);
      } else {
        EXPECT_GT(MovesAfterTheToolChange(g.Lines), 2) << Listing(g.Lines);
      }
    }
}
