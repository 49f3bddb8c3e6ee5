// The default post-processor turns the sample parts from their stock: a
// program made only of its catalogue macros (roughing or facing passes, then
// the finishing contour) is read as a lathe reads it and applied to a model
// of the stock. No rapid move may run through material, no cut may be deeper
// than the roughing depth, and the finished part must be the drawing's to
// 0.001 mm; in millimetres and in inches, from the left and from the right.
// Every move also stays clear of each shipped chuck and centre.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <cstdlib>
#include <map>
#include <memory>
#include <fstream>

#include "BackplotInterpreter.h"
#include "Interpreter.h"
#include "ModelParts.h"
#include "NCTestSupport.h"
#include "SampleDrawings.h"

#include "drawing/DrawCurve.h"
#include "drawing/Outlines.h"

using namespace nc_test;
using namespace nc_samples;
using machining::Move;
using machining::ZX;

namespace {

// A refusal says what is wrong in the user's words: `what` is a word of
// its reason, or the variable name of a parameter of the item, which the
// reason names by the caption the programming centre shows, never by the
// variable name.
void ExpectRefusalSays(const String& reason, const String& item, const String& what) {
  const std::string why = ToUtf8(reason);
  const Integer i = FindItmItem(CamData.Catalogue, item);
  ASSERT_GE(i, 0) << ToUtf8(item);
  String caption;
  for (const oCLine& p : CamData.Catalogue[i].CL)
    if (UpperCase(p.Name) == UpperCase(what)) caption = p.Caption;
  if (caption.empty()) {
    EXPECT_NE(ToUtf8(UpperCase(reason)).find(ToUtf8(UpperCase(what))), std::string::npos) << why;
    return;
  }
  EXPECT_NE(ToUtf8(UpperCase(reason)).find(ToUtf8(UpperCase(caption))), std::string::npos) << why;
  std::string word;
  for (const char c : why + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
      continue;
    }
    EXPECT_NE(ToUtf8(UpperCase(FromUtf8(word))), ToUtf8(UpperCase(what))) << why;
    word.clear();
  }
}

Generated TurnSample(const Sample& s, bool fromRight) {
  return Generate(TurningProgram(s, fromRight), s.dc->LCObjects, u"/parts/sample.dw1", u"1", {},
                  s.dc->ReferencniBod, {s.unit != 1, s.face, s.dc->WHCad});
}

// The distance of (u, h) from the drawing's finished contour (without its
// approach elements): near a steep flank a height compared at one u would
// magnify the listing's last digit of Z.
double ContourDistance(const oLCObject& layer, double u, double h) {
  double best = std::numeric_limits<double>::infinity();
  for (size_t k = 1; k + 1 < layer.size(); ++k) {
    const oLCObjectR& e = layer[k];
    const double sx = double(e.StartPoint.x), sy = double(e.StartPoint.y);
    const double ex = double(e.EndPoint.x), ey = double(e.EndPoint.y);
    best = std::min({best, std::hypot(u - sx, h - sy), std::hypot(u - ex, h - ey)});
    if (e.ObjType == 0) {
      const double dx = ex - sx, dy = ey - sy, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? ((u - sx) * dx + (h - sy) * dy) / len2 : 0;
      if (t > 0 && t < 1) best = std::min(best, std::hypot(u - (sx + t * dx), h - (sy + t * dy)));
    } else {
      const double cx = double(e.Center.x), cy = double(e.Center.y);
      const double r = std::hypot(sx - cx, sy - cy), d = std::hypot(u - cx, h - cy);
      if (d == 0) continue;
      // The nearest point of the circle lies on the arc when it lies in the
      // arc's Z range on the side of the centre the radius sign names.
      const double qx = cx + r * (u - cx) / d, qy = cy + r * (h - cy) / d;
      if (qx >= std::min(sx, ex) && qx <= std::max(sx, ex) && ((qy >= cy) == (e.Radius >= 0)))
        best = std::min(best, std::fabs(d - r));
    }
  }
  return best;
}

TEST(Machining, SamplesAreTurnedFromTheirStock) {
  for (const char* file : {"shaft.dw1", "face_disc.dw1"}) {
    for (bool inch : {false, true}) {
      for (bool fromRight : {false, true}) {
        SCOPED_TRACE(std::string(file) + (inch ? " in inches" : " in millimetres") +
                     (fromRight ? " from the right" : " from the left"));
        LoadDefaultPost();
        const Sample s = LoadSample(file, inch);
        const Generated g = TurnSample(s, fromRight);
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        Dump(std::string(file) + (inch ? "_inch" : "_mm") + (fromRight ? "_right" : "_left") + ".ngc", g.Lines);

        const machining::Program p = machining::ReadListing(g.Lines, Machine(s, s.dc->ReferencniBod));
        EXPECT_TRUE(p.refused.empty()) << p.refused.front().line;
        EXPECT_EQ(p.inch, inch);
        EXPECT_EQ(p.metric, !inch);

        // The stock and the positions its heights are kept at.
        const TDrawCurve& dc = *s.dc;
        const double u0 = s.face ? double(dc.CelniMezera) : 0;
        const double u1 = double(dc.WHCad.width);
        const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
        const double close = 1.5e-5;   // beside a face, closer than the listing's last digit
        std::vector<double> extra;
        for (const Move& m : p.moves) {
          extra.push_back(s.face ? m.to.x : m.to.z);
        }
        for (const oLCObjectR& e : dc.LCObjects[0])
          for (double u : {double(e.StartPoint.x), double(e.EndPoint.x)})
            for (double d : {-3 * close, 3 * close}) extra.push_back(u + d);
        machining::Stock stock(machining::Door(s.face), u0, u1, top, 0.01 / s.unit, extra);
        interpreter::ExpectTheSameCut(g.Lines, p, stock, Machine(s, s.dc->ReferencniBod), s.face, inch ? 5e-4 : 3e-4);
        backplot_check::ExpectTheSamePaths(g.Lines, Machine(s, s.dc->ReferencniBod), s.face, false, inch,
                                           inch ? 5e-4 : 3e-4);

        const double tol = 0.001 / s.unit;
        const double depth = kDepthMm / s.unit;
        int arcs = 0;
        for (const Move& m : p.moves) {
          const double v = stock.Apply(m);
          if (m.motion == 0)
            EXPECT_LE(v, 1e-9) << "a rapid move through material: " << m.line << " from " << m.from.z << "," << m.from.x << " to " << m.to.z << "," << m.to.x;
          else
            EXPECT_LE(v, depth + tol) << "a cut deeper than the roughing depth: " << m.line;
          arcs += m.motion >= 2;
        }
        EXPECT_GT(arcs, 0);

        // The finished part, wherever the drawing's contour runs.
        const oLCObject& layer = dc.LCObjects[0];
        const double first = double(layer.front().EndPoint.x), last = double(layer.back().StartPoint.x);
        int checked = 0, wrong = 0;
        for (size_t k = 0; k < stock.Positions().size(); ++k) {
          const double u = stock.Positions()[k];
          if (u < first || u > last) continue;
          ++checked;
          const double d = ContourDistance(layer, u, stock.Top(k));
          if (d > tol && ++wrong <= 5)
            ADD_FAILURE() << "at " << u << " the part is " << stock.Top(k) << ", " << d << " from the drawing";
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(checked, 5000);
      }
    }
  }
}

// ---- clear of the chuck and the centre ------------------------------------------

using Polygon = std::vector<ZX>;

bool Inside(const Polygon& poly, const ZX& p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const ZX& a = poly[i];
    const ZX& b = poly[j];
    if ((a.x > p.x) != (b.x > p.x) && p.z < (b.z - a.z) * (p.x - a.x) / (b.x - a.x) + a.z) in = !in;
  }
  return in;
}

TEST(Machining, EveryMoveStaysClearOfTheChuckAndTheCentre) {
  oSpindle spindles, tailstocks;
  LoadOutlineFile(spindles, FromUtf8(kProgramDir + "System/data/spindle.dat"));
  LoadOutlineFile(tailstocks, FromUtf8(kProgramDir + "System/data/tailstock.dat"));
  ASSERT_FALSE(spindles.Objects.empty());
  ASSERT_FALSE(tailstocks.Objects.empty());
  for (const char* file : {"shaft.dw1", "face_disc.dw1"}) {
    for (bool inch : {false, true}) {
      LoadDefaultPost();
      const Sample s = LoadSample(file, inch);
      // The outlines are machine coordinates in millimetres: the chuck's Z
      // from the stock's left face (its back in face turning), the centre's
      // from the stock's other end.
      const double length = double(s.face ? s.dc->WHCad.height : s.dc->WHCad.width) * s.unit;
      std::vector<std::pair<std::string, Polygon>> outlines;
      for (const oObject& o : spindles.Objects) {
        Polygon poly;
        for (const TPoint& v : o.vertices) poly.push_back({double(v.x), double(v.y)});
        outlines.emplace_back(ToUtf8(o.Name), poly);
      }
      for (const oObject& o : tailstocks.Objects) {
        Polygon poly;
        for (const TPoint& v : o.vertices) poly.push_back({double(v.x) + length, double(v.y)});
        outlines.emplace_back(ToUtf8(o.Name), poly);
      }
      for (bool fromRight : {false, true}) {
        SCOPED_TRACE(std::string(file) + (inch ? " in inches" : "") + (fromRight ? " from the right" : ""));
        const Generated g = TurnSample(s, fromRight);
        ASSERT_TRUE(g.Result.Complete);
        const machining::Program p = machining::ReadListing(g.Lines, Machine(s, s.dc->ReferencniBod));
        for (const Move& m : p.moves) {
          for (const ZX& q : Along(m, s.unit)) {
            const ZX mm{q.z * s.unit, q.x * s.unit};
            for (const auto& [name, poly] : outlines)
              ASSERT_FALSE(Inside(poly, mm)) << m.line << " runs into the " << name;
          }
        }
      }
    }
  }
}

}  // namespace

// ---- every macro keeps out of the finished part ---------------------------------

namespace {

// The finished part's height at u: the highest element of the drawing's
// contour (without its approach elements) over u; none outside the part.
double PartHeight(const oLCObject& layer, double u) { return machining::Part(layer).Height(u); }

// Every catalogue macro with parameters that fit the sample: the limits,
// grooves and threads lie on the finished part, the clear values outside
// the stock. Values are in the drawing's unit.
std::vector<MacroCase> Cases(const Sample& s) {
  const TDrawCurve& dc = *s.dc;
  const oLCObject& layer = dc.LCObjects[0];
  const double mm = 1 / s.unit;
  const double uA = double(layer[1].EndPoint.x), uB = double(layer[layer.size() - 2].StartPoint.x);
  const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
  const double mid = (double(layer[1].StartPoint.x) + double(layer[layer.size() - 2].EndPoint.x)) / 2;
  const double midH = PartHeight(layer, mid);
  const ZX home = Machine(s, dc.ReferencniBod);
  std::vector<MacroCase> cases = {
      {u"Contour left to right", {}},
      {u"Contour right to left", {}},
      {u"Contour between Z limits", {{u"Start", uA}, {u"End", uB}}},
      {u"Contour between Z limits", {{u"Start", uB}, {u"End", uA}}},
      {u"Two tools, X leading", {{u"LayerX", 1}, {u"LayerA", 2}}},
      {u"Two tools, A leading", {{u"LayerX", 1}, {u"LayerA", 2}}},
      {u"Program setup", {}, false},
      {u"Tool change", {}, false},
      {u"Rapid to point", {{u"PosZ", home.z}, {u"PosX", 2 * home.x}}, false},
      {u"Rapid to reference point", {}, false},
      {u"Coolant on", {}, false},
      {u"Coolant off", {}, false},
      {u"Spindle stop", {}, false},
  };
  for (const char16_t* run : {u"3-D contour", u"3-D contour from the right", u"Screw", u"Screw from the right"})
    for (int n : {2, 3}) cases.push_back({run, {{u"Screw", n}}});
  if (!s.face) {
    const double clear = 2 * top + 4 * mm;
    cases.push_back({u"Groove", {{u"GrZ", mid}, {u"GrD", 2 * midH}, {u"GrClearD", clear}}, false});
    cases.push_back({u"Part off", {{u"PtZ", mid}, {u"PtD", 2 * midH}, {u"PtClearD", clear}}, false});
    // The crest on the stock the roughing leaves along the thread: its
    // outline, which keeps a finishing allowance above the part (and a
    // hair above it for the listing's last digit).
    double crest = 0;
    for (int k = 0; k <= 1000; ++k) crest = std::max(crest, PartHeight(dc.LCObjects[1], mid + (uB - mid) * k / 1000));
    crest += 0.001 * mm;
    cases.push_back({u"Thread",
                     {{u"ThZ1", double(dc.WHCad.width) + 2 * mm}, {u"ThZ2", mid}, {u"ThD", 2 * crest},
                      {u"ThClear", 1 * mm}, {u"ThDepth", 0.6 * mm}, {u"ThFirst", 0.3 * mm}}, false});
  } else {
    // On the axis of a disc, from in front of its face to its back.
    cases.push_back({u"Drill", {{u"DrR", top + 2 * mm}, {u"DrZ", 0}, {u"Peck", 3}, {u"DrD", 10 * mm}}, false});
  }
  return cases;
}

}  // namespace

// Each macro of the catalogue after the roughing of the sample: no move of
// either tool enters the finished part (the straight steps of a two-tool
// run follow its arcs as closely as the contour runs' arcs do), no rapid
// move runs through the stock the roughing left, and no feed per revolution
// is given while the spindle stands. The turning cycle of the other turning
// mode refuses to compile.
TEST(Machining, EveryMacroKeepsOutOfTheFinishedPart) {
  for (const char* file : {"shaft.dw1", "face_disc.dw1"}) {
    for (bool inch : {false, true}) {
      LoadDefaultPost();
      const Sample s = LoadSample(file, inch);
      const TDrawCurve& dc = *s.dc;
      const oLCObject& layer = dc.LCObjects[0];
      const double tol = 0.002 / s.unit;
      const machining::Part part(layer);
      // The 3-D and screw runs turn the C axis with the contour's screw travel.
      oLCObjects screwed = dc.LCObjects;
      for (oLCObjectR& e : screwed[0]) e.ThreeD = 5 / s.unit;
      for (bool fromRight : {false, true}) {
        std::vector<oITMItem> roughing = TurningProgram(s, fromRight);
        roughing.pop_back();   // the finishing contour
        // The stock as the roughing left it; the moves of each macro begin
        // where the roughing's end code (one move) began.
        const Generated rough = Generate(roughing, dc.LCObjects, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod,
                                         {s.unit != 1, s.face, dc.WHCad});
        ASSERT_TRUE(rough.Result.Complete);
        const machining::Program rp = machining::ReadListing(rough.Lines, Machine(s, dc.ReferencniBod), machining::Door(s.face));
        ASSERT_GE(rp.moves.size(), 1u);
        const size_t firstMove = rp.moves.size() - 1;
        const double u0 = s.face ? double(dc.CelniMezera) : 0;
        const double stockTop = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
        machining::Stock roughed(machining::Door(s.face), u0, double(dc.WHCad.width), stockTop, 0.01 / s.unit, {});
        for (size_t k = 0; k < firstMove; ++k) roughed.Apply(rp.moves[k]);

        std::vector<MacroCase> cases = Cases(s);
        for (const MacroCase& c : cases) {
          std::string trace = std::string(file) + (inch ? " in inches, " : ", ") +
                              (fromRight ? "roughed from the right, " : "") + ToUtf8(c.caption);
          for (const auto& [name, value] : c.values) trace += " " + ToUtf8(name) + "=" + std::to_string(double(value));
          SCOPED_TRACE(trace);
          std::vector<oITMItem> program = roughing;
          program.push_back(FromCatalogue(c.caption, {}));
          for (const auto& [name, value] : c.values) {
            bool found = false;
            for (oCLine& p : program.back().CL)
              if (p.Name == name) {
                p.Value = value;
                found = true;
              }
            ASSERT_TRUE(found) << ToUtf8(name);
          }
          const Generated g = Generate(program, screwed, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod,
                                       {s.unit != 1, s.face, dc.WHCad});
          ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
          Dump(std::string(file) + (inch ? "_inch_" : "_mm_") + ToUtf8(c.caption) + (fromRight ? "_r" : "") + ".ngc", g.Lines);

          const machining::Program p = machining::ReadListing(g.Lines, Machine(s, dc.ReferencniBod), machining::Door(s.face));
          ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
          // The interpreter reads each listing once (in millimetres, roughed
          // from the left): it takes a good part of a second a listing.
          if (!inch && !fromRight) {
            interpreter::ExpectTheSameCut(
                g.Lines, p, machining::Stock(machining::Door(s.face), u0, double(dc.WHCad.width), stockTop, 0.01 / s.unit, {}),
                Machine(s, dc.ReferencniBod), s.face, 3e-4);
            backplot_check::ExpectTheSamePaths(g.Lines, Machine(s, dc.ReferencniBod), s.face, false, false, 3e-4);
          }
          const SpindleFaults spindle = ReadSpindleFaults(g.Lines, Machine(s, dc.ReferencniBod), s.face);
          EXPECT_TRUE(spindle.feedWithSpindleStopped.empty()) << spindle.feedWithSpindleStopped.front();

          ASSERT_GE(p.moves.size(), firstMove);
          machining::Stock stock = roughed;
          int wrong = 0;
          for (size_t k = firstMove; k < p.moves.size(); ++k) {
            const Move& m = p.moves[k];
            const double v = stock.Apply(m);
            if (m.motion == 0 && v > 1e-9 && ++wrong <= 3)
              ADD_FAILURE() << "a rapid move through the stock: " << m.line << " from " << m.from.z << "," << m.from.x
                            << " to " << m.to.z << "," << m.to.x;
            // The cut the parameters ask for; a cycle's rapid moves in and
            // out of its own groove are part of it (the stock check above
            // still holds them).
            const bool cycle = m.line.find("G76") != std::string::npos || m.line.find("G83") != std::string::npos;
            if ((m.motion != 0 || cycle) && !c.run) continue;
            double worst = 0;
            for (const ZX& q : Along(m, s.unit)) {
              const double u = s.face ? q.x : q.z, h = s.face ? q.z : q.x;
              worst = std::max(worst, part.Penetration(u, h));
            }
            if (m.second) {
              // Tool A moves straight beside tool X: every 0.02 mm of it.
              const double aFrom = s.face ? m.aFrom.z : m.aFrom.x, aTo = s.face ? m.aTo.z : m.aTo.x;
              const double along = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x, aTo - aFrom) * s.unit;
              const int n = std::max(8, static_cast<int>(along / 0.02));
              for (int j = 0; j <= n; ++j) {
                const double t = double(j) / n;
                const double u = (s.face ? m.from.x : m.from.z) * (1 - t) + (s.face ? m.to.x : m.to.z) * t;
                worst = std::max(worst, part.Penetration(u, aFrom * (1 - t) + aTo * t));
              }
            }
            if (worst > tol && ++wrong <= 6)
              ADD_FAILURE() << "a move " << worst * s.unit << " mm into the part: " << m.line << " from " << m.from.z
                            << "," << m.from.x << " to " << m.to.z << "," << m.to.x;
          }
          EXPECT_EQ(wrong, 0);
        }

        // The turning cycle of the other mode.
        std::vector<oITMItem> other = {FromCatalogue(s.face ? u"Roughing pass" : u"Facing pass")};
        if (fromRight) other = {FromCatalogue(s.face ? u"Roughing pass from the right" : u"Facing pass from the outside")};
        const Generated g = Generate(other, dc.LCObjects, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod,
                                     {s.unit != 1, s.face, dc.WHCad});
        EXPECT_FALSE(g.Result.Complete);
        EXPECT_NE(ToUtf8(UpperCase(g.Result.ErrorText)).find(s.face ? "LONGITUDINAL" : "FACE TURNING"), std::string::npos)
            << ToUtf8(g.Result.ErrorText);
      }
    }
  }
}

// ---- two tools a distance apart ------------------------------------------------

// The two-tool runs with the tools 5 mm apart in Z, on the samples'
// finishing contour (tool X) and roughing outline (tool A), from the stock:
// tool A stands ToolDiferenc further in Z than tool X (further in X in face
// turning). Each tool keeps out of its own contour and, where its layer
// does not reach, clear of the stock; both come in rapid to where their
// first feed starts and leave in rapid; no rapid move of either tool meets
// material.
TEST(Machining, TwoToolsApartKeepToTheirContoursOrClearOfTheStock) {
  // The moves in millimetres, to compare those in inches with.
  std::map<std::string, std::vector<Move>> metric;
  for (const char* file : {"shaft.dw1", "face_disc.dw1"}) {
    for (bool inch : {false, true}) {
      LoadDefaultPost();
      const Sample s = LoadSample(file, inch);
      const TDrawCurve& dc = *s.dc;
      const double tol = 0.002 / s.unit;
      const double u0 = s.face ? double(dc.CelniMezera) : 0, u1 = double(dc.WHCad.width);
      const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
      for (const char16_t* caption : {u"Two tools, X leading", u"Two tools, A leading"}) {
        // Whole steps and distances a step does not divide.
        for (const double mm : {5.0, -5.0, 5.3, -5.3, 5.25, -5.25}) {
          const double td = mm / s.unit;
          SCOPED_TRACE(std::string(file) + (inch ? " in inches, " : ", ") + ToUtf8(caption) + ", tool distance " +
                       std::to_string(mm) + " mm");
          // The bar is roughed down to the outline first; the run finishes
          // both contours from there.
          std::vector<oITMItem> program = RoughingPasses(dc.LCObjects[1], top, kDepthMm / s.unit, s.face);
          program.push_back(FromCatalogue(caption, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", td}}));
          const Generated g =
              Generate(program, dc.LCObjects, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod, {inch, s.face, dc.WHCad});
          // In face turning the other tool reaches its layer's start only
          // with the walked tool that far further in: past the axis the run
          // is refused (the disc's layers begin at radius 5, a distance
          // beyond 5 would take tool X to ).
          const bool xWalks = String(caption) == u"Two tools, X leading";
          const double walkedFrom = double(dc.LCObjects[xWalks ? 0 : 1].front().StartPoint.x);
          const double otherFrom = double(dc.LCObjects[xWalks ? 1 : 0].front().StartPoint.x);
          const double needed = xWalks ? otherFrom - td : otherFrom + td;
          if (s.face && needed < std::min(walkedFrom, 0.0) - 1e-9) {
            ASSERT_FALSE(g.Result.Complete);
            EXPECT_NE(ToUtf8(g.Result.ErrorText).find("past the axis"), std::string::npos) << ToUtf8(g.Result.ErrorText);
            continue;
          }
          ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
          Dump(std::string(file) + (inch ? "_inch_" : "_mm_") + ToUtf8(caption) + "_" + std::to_string(mm) + ".ngc",
               g.Lines);
          const ZX home = Machine(s, dc.ReferencniBod);
          const machining::Program p = machining::ReadListing(g.Lines, home, machining::Door(s.face));
          ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
          if (!inch) {
            interpreter::ExpectTheSameCut(g.Lines, p, machining::Stock(machining::Door(s.face), u0, u1, top, 0.01 / s.unit, {}), home,
                                          s.face, 3e-4);
            backplot_check::ExpectTheSamePaths(g.Lines, home, s.face, false, false, 3e-4);
          }

          // Both tools' moves: tool A keeps the height of its last A word.
          struct ToolMove {
            Move m;
            bool toolA;
          };
          std::vector<ToolMove> moves;
          // The run's moves begin at its heading; the roughing's before it
          // only shape the stock.
          const auto heading = std::find_if(g.Lines.begin(), g.Lines.end(),
                                            [](const String& l) { return l.find(u"(TOOL ") != String::npos; });
          ASSERT_NE(heading, g.Lines.end());
          const size_t runStart = static_cast<size_t>(heading - g.Lines.begin());
          std::vector<Move> roughing;
          double a = std::numeric_limits<double>::quiet_NaN();
          bool feeding = false, approached = false, rapid = false;
          for (const Move& m : p.moves) {
            if (m.index < runStart) {
              roughing.push_back(m);
              continue;
            }
            const double aFrom = m.second ? (s.face ? m.aFrom.z : m.aFrom.x) : a,
                         aTo = m.second ? (s.face ? m.aTo.z : m.aTo.x) : a;
            a = aTo;
            if (m.motion != 0 && !feeding) {
              // The first feed move starts where a rapid has brought both
              // tools (how near the material the way family's oracle
              // judges).
              feeding = true;
              approached = rapid && !std::isnan(aFrom);
            }
            rapid = m.motion == 0;
            moves.push_back({m, false});
            if (std::isnan(aFrom)) continue;
            Move am = m;
            am.from = s.face ? ZX{aFrom, m.from.x + td} : ZX{m.from.z + td, aFrom};
            am.to = s.face ? ZX{aTo, m.to.x + td} : ZX{m.to.z + td, aTo};
            moves.push_back({am, true});
          }
          // The same moves in either unit, within half of a 0.0001 in step.
          const std::string key = std::string(file) + ToUtf8(caption) + std::to_string(mm);
          if (!inch) {
            metric[key] = p.moves;
          } else if (metric.count(key)) {
            const std::vector<Move>& want = metric[key];
            ASSERT_EQ(p.moves.size(), want.size());
            for (size_t k = 0; k < want.size(); ++k) {
              const Move& w = want[k];
              const Move& m = p.moves[k];
              const double half = 0.00127 + 0.00001;
              EXPECT_EQ(m.motion, w.motion) << m.line << " / " << w.line;
              EXPECT_EQ(m.second, w.second) << m.line << " / " << w.line;
              for (const auto& [got, was] : {std::pair{m.to.z, w.to.z}, std::pair{m.to.x, w.to.x},
                                             std::pair{m.aTo.z, w.aTo.z}, std::pair{m.aTo.x, w.aTo.x}})
                ASSERT_NEAR(got * s.unit, was, half) << m.line << " / " << w.line;
            }
          }
          EXPECT_TRUE(feeding);
          EXPECT_TRUE(approached) << "the run does not come in rapid to its first feed";
          EXPECT_FALSE(std::isnan(a)) << "tool A never moves";

          std::vector<double> extra;
          for (const ToolMove& t : moves) extra.push_back(s.face ? t.m.to.x : t.m.to.z);
          machining::Stock stock(machining::Door(s.face), u0, u1, top, 0.01 / s.unit, extra);
          for (const Move& m : roughing) stock.Apply(m);
          int wrong = 0;
          const machining::Part partX(dc.LCObjects[0]), partA(dc.LCObjects[1]);
          for (const ToolMove& t : moves) {
            const Move& m = t.m;
            const char* tool = t.toolA ? "tool A" : "tool X";
            if (stock.Apply(m) > 1e-9 && m.motion == 0 && ++wrong <= 3)
              ADD_FAILURE() << "a rapid move of " << tool << " through material: " << m.line;
            const oLCObject& layer = dc.LCObjects[t.toolA ? 1 : 0];
            const double first = double(layer[1].StartPoint.x), last = double(layer[layer.size() - 2].EndPoint.x);
            for (const ZX& q : Along(m, s.unit)) {
              const double u = s.face ? q.x : q.z, h = s.face ? q.z : q.x;
              const double into = (t.toolA ? partA : partX).Penetration(u, h);
              if (into > tol && ++wrong <= 6)
                ADD_FAILURE() << tool << " " << into * s.unit << " mm into its contour at " << u << "," << h << ": "
                              << m.line;
              const bool beside = u < first - tol || u > last + tol;
              if (beside && u > u0 + tol && u < u1 - tol && h < top - tol && ++wrong <= 6)
                ADD_FAILURE() << tool << " in the stock beyond its contour at " << u << "," << h << ": " << m.line;
            }
          }
          EXPECT_EQ(wrong, 0);
          // Each tool finishes its own contour: its feed moves reach both
          // ends of its layer's profile, whichever tool reaches its end first.
          // A contour's start farther from the roughed stock than the post's
          // clearance (1 mm) is air: both tools come to where the first of
          // them comes that near at rapid, which is less than the clearance
          // along the contour.
          for (bool toolA : {false, true}) {
            const oLCObject& layer = dc.LCObjects[toolA ? 1 : 0];
            const double first = double(layer[1].StartPoint.x), last = double(layer[layer.size() - 2].EndPoint.x);
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (const ToolMove& t : moves) {
              if (t.toolA != toolA || t.m.motion == 0) continue;
              for (const ZX& q : {t.m.from, t.m.to}) {
                const double u = s.face ? q.x : q.z;
                lo = std::min(lo, u);
                hi = std::max(hi, u);
              }
            }
            // Short of either end, only where what it leaves of its
            // contour the listing has taken already: a feed along the rest
            // of it cuts nothing (short of its start, by more than the
            // clearance: the end a run walked back reaches last).
            const bool shortOfStart = lo > first + 1 / s.unit;
            if (hi < last - tol || shortOfStart) {
              machining::Stock rest = stock;
              double left = 0;
              // Each element in short chords (an arc's bulge is part).
              for (size_t k = 1; k + 1 < layer.size(); ++k) {
                const oLCObjectR& e = layer[k];
                const double su = double(e.StartPoint.x), sh = double(e.StartPoint.y);
                const double eu = double(e.EndPoint.x), eh = double(e.EndPoint.y);
                const double cu = double(e.Center.x), ch = double(e.Center.y);
                const double a0 = std::atan2(sh - ch, su - cu);
                const double turn = std::remainder(std::atan2(eh - ch, eu - cu) - a0, 2 * std::numbers::pi);
                const double r = std::hypot(su - cu, sh - ch);
                const int pieces = e.ObjType == 0 ? 1 : 256;
                auto at = [&](int j) {
                  const double t = double(j) / pieces;
                  if (e.ObjType == 0) return std::pair{su + t * (eu - su), sh + t * (eh - sh)};
                  return std::pair{cu + r * std::cos(a0 + t * turn), ch + r * std::sin(a0 + t * turn)};
                };
                for (int j = 0; j < pieces; ++j) {
                  const auto [u0p, h0p] = at(j);
                  const auto [u1p, h1p] = at(j + 1);
                  const bool beyond = std::max(u0p, u1p) > hi + tol || (shortOfStart && std::min(u0p, u1p) < lo - tol);
                  if (!beyond || u0p == u1p) continue;
                  Move m;
                  m.motion = 1;
                  m.from = s.face ? ZX{h0p, u0p} : ZX{u0p, h0p};
                  m.to = s.face ? ZX{h1p, u1p} : ZX{u1p, h1p};
                  left = std::max(left, rest.Apply(m));
                }
              }
              EXPECT_LE(left, tol) << (toolA ? "tool A" : "tool X") << " leaves its contour's ends before " << lo
                                   << " or from " << hi;
            }
          }
          // Both leave clear of the stock.
          EXPECT_GE(s.face ? p.moves.back().to.z : p.moves.back().to.x, top);
          EXPECT_GE(a, top);
        }
      }
    }
  }
}

// ---- the fixed cycles ------------------------------------------------------------

namespace {

// The drawings the cycle and rapid tests go through: both samples and a new
// shaft and disc.
const char* const kCycleDrawings[] = {"shaft.dw1", "face_disc.dw1", "new shaft", "new disc"};

Sample CycleDrawing(const std::string& name, bool inch) {
  return name == "new shaft"  ? NewDrawing(false, inch)
         : name == "new disc" ? NewDrawing(true, inch)
                              : LoadSample(name.c_str(), inch);
}

struct CycleCase {
  String caption;
  std::vector<std::pair<const char16_t*, Extended>> values;
  // Empty: the cycle must compile, clear of the stock and the part. Else
  // it must be refused with this word in its reason (besides the macro).
  std::string refusal;
};

// Each cycle with the catalogue's defaults, with values that fit the
// drawing, and with a value whose rapid move would run through the stock.
std::vector<CycleCase> CycleCases(const Sample& s) {
  const TDrawCurve& dc = *s.dc;
  const oLCObject& layer = dc.LCObjects[0];
  const double mm = 1 / s.unit;
  const double uB = double(layer[layer.size() - 2].StartPoint.x);
  const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
  const double mid = (double(layer[1].StartPoint.x) + double(layer[layer.size() - 2].EndPoint.x)) / 2;
  const double midH = PartHeight(layer, mid);
  // The end of the part the tool comes from: its right end, or the face.
  const double front = s.face ? double(dc.WHCad.height) : double(dc.WHCad.width);
  const std::string mode = s.face ? "LONGITUDINAL" : "";
  std::vector<CycleCase> cases;
  // The catalogue's drill is 10 across in the drawing's unit: in inches
  // no narrower than some of the stocks, which it would leave no wall of.
  const double stockDiameter = s.face ? 2 * double(dc.WHCad.width) : double(dc.WHCad.height);
  for (const char16_t* c : {u"Groove", u"Part off", u"Thread", u"Drill"})
    cases.push_back({c, {}, String(c) == u"Drill" ? (10 >= stockDiameter ? "DrD" : "") : mode});
  const double clear = 2 * top + 4 * mm;
  const double inside = 2 * top - 4 * mm;
  if (!s.face) {
    cases.push_back({u"Groove", {{u"GrZ", mid}, {u"GrD", 2 * midH}, {u"GrClearD", clear}}, ""});
    cases.push_back({u"Groove", {{u"GrZ", mid}, {u"GrD", 2 * midH}, {u"GrClearD", inside}}, "GrClearD"});
    cases.push_back({u"Part off", {{u"PtZ", mid}, {u"PtD", 2 * midH}, {u"PtClearD", clear}}, ""});
    cases.push_back({u"Part off", {{u"PtZ", mid}, {u"PtD", 0}, {u"PtClearD", inside}}, "PtClearD"});
    // On the stock as it stands: the crest no lower than its surface.
    const std::vector<std::pair<const char16_t*, Extended>> thread = {
        {u"ThZ1", front + 2 * mm}, {u"ThZ2", mid}, {u"ThD", 2 * top},
        {u"ThClear", 1 * mm},      {u"ThDepth", 0.6 * mm}, {u"ThFirst", 0.3 * mm}};
    cases.push_back({u"Thread", thread, ""});
    std::vector<std::pair<const char16_t*, Extended>> through = thread;
    through[0].second = front - 2 * mm;
    cases.push_back({u"Thread", through, "ThZ1"});
    // Clear of the stock, but its last pass, angled along the flank, would
    // begin inside it.
    through[0].second = front + 0.2 * mm;
    cases.push_back({u"Thread", through, "ThZ1"});
    // The crest on the finished part, which nothing has turned yet.
    std::vector<std::pair<const char16_t*, Extended>> buried = thread;
    buried[2].second = 2 * PartHeight(layer, uB);
    if (buried[2].second < 2 * top) cases.push_back({u"Thread", buried, "ThD"});
    // A first cut as deep as the thread: the control's cycle refuses it.
    std::vector<std::pair<const char16_t*, Extended>> oneCut = thread;
    oneCut[5].second = oneCut[4].second;
    cases.push_back({u"Thread", oneCut, "ThFirst"});
  } else {
    // A groove, a part-off and a thread on a disc are refused whatever
    // their values.
    cases.push_back({u"Groove", {{u"GrZ", top / 2}, {u"GrD", 2 * top}, {u"GrClearD", 2 * double(dc.WHCad.width) + 4 * mm}},
                     "LONGITUDINAL"});
    cases.push_back({u"Thread", {{u"ThZ1", front + 2 * mm}, {u"ThZ2", 0}}, "LONGITUDINAL"});
  }
  cases.push_back({u"Drill", {{u"DrR", front + 2 * mm}, {u"DrZ", std::max(front - 20 * mm, front / 2)}, {u"DrD", 10 * mm}}, ""});
  cases.push_back({u"Drill", {{u"DrR", front - 2 * mm}, {u"DrZ", front / 2}, {u"DrD", 10 * mm}}, "DrR"});
  // In front of the stock's end, but closer to it than the post's
  // clearance: the way across to the axis there would skim the face.
  cases.push_back({u"Drill", {{u"DrR", front + 0.5 * mm}, {u"DrZ", front / 2}, {u"DrD", 10 * mm}}, "DrR"});
  return cases;
}

}  // namespace

// Grooving, parting, threading and drilling on the samples and on new
// drawings, in both turning modes and both units: each cycle alone, from the
// reference point, is either refused (naming the macro and what is wrong)
// or every rapid move of its approach and retract keeps clear of the stock
// and of the part. Every listing is read as the lathe reads it, with no word
// the model does not know.
TEST(Machining, FixedCyclesAreRefusedOrKeepClearOfTheStockAndThePart) {
  int clearCount = 0, refusedCount = 0;
  for (const char* file : kCycleDrawings) {
    for (bool inch : {false, true}) {
      LoadDefaultPost();
      const std::string name = file;
      const Sample s = CycleDrawing(name, inch);
      const TDrawCurve& dc = *s.dc;
      const double u0 = s.face ? double(dc.CelniMezera) : 0;
      const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
      const ZX home = Machine(s, dc.ReferencniBod);
      for (const CycleCase& c : CycleCases(s)) {
        std::string trace = name + (inch ? " in inches, " : ", ") + ToUtf8(c.caption);
        for (const auto& [param, value] : c.values) trace += " " + ToUtf8(param) + "=" + std::to_string(double(value));
        SCOPED_TRACE(trace);
        const Generated g = Generate({FromCatalogue(c.caption, c.values)}, dc.LCObjects,
                                     u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod, {inch, s.face, dc.WHCad});
        if (!c.refusal.empty()) {
          ++refusedCount;
          EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
          const std::string why = ToUtf8(g.Result.ErrorText);
          EXPECT_NE(why.find(", " + ToUtf8(c.caption) + ": "), std::string::npos) << why;
          ExpectRefusalSays(g.Result.ErrorText, c.caption, FromUtf8(c.refusal));
          // Nothing of the cycle reaches the listing.
          for (const String& l : g.Lines) EXPECT_EQ(l.find(u"G00 Z"), String::npos) << ToUtf8(l);
          continue;
        }
        ++clearCount;
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        Dump(name + (inch ? "_inch_" : "_mm_") + ToUtf8(c.caption) + (c.values.empty() ? "_defaults" : "") + ".ngc",
             g.Lines);
        const machining::Program p = machining::ReadListing(g.Lines, home, machining::Door(s.face));
        ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
        EXPECT_EQ(p.inch, inch);
        ASSERT_FALSE(p.moves.empty());
        // The listing ends at the reference point.
        EXPECT_NEAR(p.moves.back().to.z, home.z, 1e-4);
        EXPECT_NEAR(p.moves.back().to.x, home.x, 1e-4);

        machining::Stock stock(machining::Door(s.face), u0, double(dc.WHCad.width), top, 0.01 / s.unit, {});
        interpreter::ExpectTheSameCut(g.Lines, p, stock, home, s.face, inch ? 5e-4 : 3e-4);
        backplot_check::ExpectTheSamePaths(g.Lines, home, s.face, false, inch, inch ? 5e-4 : 3e-4);
        int wrong = 0;
        // The part lies within the stock: a rapid move that finds no
        // material (the stock less what the cycle's own feed moves cut)
        // keeps clear of both.
        for (const Move& m : p.moves) {
          const double v = stock.Apply(m);
          if (m.motion == 0 && v > 1e-9 && ++wrong <= 3)
            ADD_FAILURE() << "a rapid move through the stock or the part: " << m.line << " from " << m.from.z << ","
                          << m.from.x << " to " << m.to.z << "," << m.to.x;
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
  // Both outcomes were seen often enough to mean something.
  EXPECT_GE(clearCount, 30);
  EXPECT_GE(refusedCount, 20);
}

// The cycles come from the reference point: one the user dragged down
// beside the part, below the stock's surface, would take the first rapid
// move through it.
TEST(Machining, FixedCyclesRefuseAReferencePointWithinTheStock) {
  LoadDefaultPost();
  const Sample s = LoadSample("shaft.dw1", false);
  const TDrawCurve& dc = *s.dc;
  const oMyPoint reference{dc.WHCad.width + 20, dc.WHCad.height / 4};
  for (const CycleCase& c : CycleCases(s)) {
    if (!c.refusal.empty()) continue;
    SCOPED_TRACE(ToUtf8(c.caption));
    const Generated g = Generate({FromCatalogue(c.caption, c.values)}, dc.LCObjects, u"/parts/sample.dw1", u"1", {},
                                 reference, {false, false, dc.WHCad});
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_NE(ToUtf8(g.Result.ErrorText).find("the reference point must lie above"), std::string::npos)
        << ToUtf8(g.Result.ErrorText);
  }
}

// A thread cuts its passes and returns along its drive line between its
// start and its end Z: there the stock, as the program's earlier runs leave
// it, must lie no higher than the crest, or the passes feed into it and the
// returns run through it in rapid. What compiles is cut to the full depth
// typed, read as the control reads it (I, J and K diameters like X).
TEST(Machining, AThreadFindsNoMaterialAboveItsCrestAndCutsToItsDepth) {
  // A shaft of Ø40 stock, 100 long: Ø36 up to Z 40, then Ø30 to its end.
  const oLCObject shaft = {Line(0, 25, 0, 18), Line(0, 18, 40, 18), Line(40, 18, 40, 15), Line(40, 15, 100, 15),
                           Line(100, 15, 105, 25)};
  const oWHCad stock{100, 40};
  const oMyPoint home{130, 30};
  const double depth = 0.92;
  struct Case {
    const char* what;
    bool turned;                 // the contour is turned first
    Extended from, to;           // a selection run first, between these Z (0 0: none)
    Extended crest, endZ;        // diameter, Z
    bool refused;
  } cases[] = {
      {"crest on the turned part", true, 0, 0, 30, 50, false},
      {"over the Ø36 shoulder", true, 0, 0, 30, 10, true},
      {"crest below the unturned stock", false, 0, 0, 36, 50, true},
      {"crest on the unturned stock", false, 0, 0, 40, 10, false},
      {"only part of its length turned", false, 60, 100, 30, 50, true},
      {"the turned part of its length", false, 55, 100, 30, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadDefaultPost();
    std::vector<oITMItem> program = {FromCatalogue(u"Program setup")};
    if (c.turned) program.push_back(FromCatalogue(u"Contour left to right"));
    if (c.to != c.from) program.push_back(FromCatalogue(u"Contour between Z limits", {{u"Start", c.from}, {u"End", c.to}}));
    program.push_back(FromCatalogue(u"Thread", {{u"ThZ1", 103}, {u"ThZ2", c.endZ}, {u"ThD", c.crest},
                                                {u"ThClear", 1}, {u"ThDepth", depth}, {u"ThFirst", 0.2}}));
    const Generated g = Generate(program, Layers(shaft), u"/parts/shaft.dw1", u"1", {}, home, {false, false, stock});
    if (c.refused) {
      EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
      const std::string why = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(why.find(", Thread: "), std::string::npos) << why;
      ExpectRefusalSays(g.Result.ErrorText, u"Thread", u"ThD");
      for (const String& l : g.Lines) EXPECT_EQ(l.find(u"G76"), String::npos) << ToUtf8(l);
      continue;
    }
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    Dump(std::string("thread_") + c.what + ".ngc", g.Lines);
    const machining::ZX start{double(home.x), double(home.y)};
    const machining::Program p = machining::ReadListing(g.Lines, start);
    ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
    machining::Stock material(machining::Door(false), 0, 100, 20, 0.01, {});
    interpreter::ExpectTheSameCut(g.Lines, p, material, start, false, 3e-4);
    backplot_check::ExpectTheSamePaths(g.Lines, start, false, false, false, 3e-4);
    int wrong = 0;
    for (const Move& m : p.moves) {
      const double v = material.Apply(m);
      const bool thread = m.line.find("G76") != std::string::npos;
      if (m.motion == 0 && v > 1e-9 && ++wrong <= 3)
        ADD_FAILURE() << "a rapid move through material: " << m.line << " from " << m.from.z << "," << m.from.x
                      << " to " << m.to.z << "," << m.to.x;
      if (thread && v > depth + 1e-6 && ++wrong <= 6) ADD_FAILURE() << "a thread pass " << v << " deep: " << m.line;
    }
    EXPECT_EQ(wrong, 0);
    // The root, all along the thread.
    const double root = c.crest / 2 - depth;
    int checked = 0;
    for (size_t k = 0; k < material.Positions().size(); ++k) {
      const double z = material.Positions()[k];
      if (z <= c.endZ + 0.01 || z >= 100) continue;
      ++checked;
      ASSERT_NEAR(material.Top(k), root, 1e-6) << "at Z " << z;
    }
    EXPECT_GT(checked, 100);
  }
}

// The threading cycle read by the model as the interpreter cuts it, in
// radius mode (I, J and K radii like X) and in diameter mode (diameters
// like X): the same thread, 0.92 deep from its Ø30 crest, either way.
TEST(Machining, TheModelReadsTheThreadingCycleAsTheInterpreter) {
  if (interpreter::Program().empty()) GTEST_SKIP() << "no G-code interpreter installed";
  const struct {
    const char* mode;
    std::vector<String> lines;
  } cases[] = {
      {"radius", Lines({u"%", u"G18 G21 G40 G80 G90 G95 G97", u"G08", u"T1 M06", u"G97 S400 M03", u"G00 X30 Z130",
                        u"G00 Z103", u"G00 X16", u"G76 P1.5 Z50 I-1 J0.2 K0.92 R1.5 Q29.5 H1", u"G00 X30",
                        u"G00 Z130", u"M30", u"%"})},
      {"diameter", Lines({u"%", u"G18 G21 G40 G80 G90 G95 G97", u"G07", u"T1 M06", u"G97 S400 M03", u"G00 X60 Z130",
                          u"G00 Z103", u"G00 X32", u"G76 P1.5 Z50 I-2 J0.4 K1.84 R1.5 Q29.5 H1", u"G00 X60",
                          u"G00 Z130", u"M30", u"%"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const machining::Program p = machining::ReadListing(c.lines, {130, 30});
    ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
    machining::Stock material(machining::Door(false), 0, 100, 15, 0.01, {});
    interpreter::ExpectTheSameCut(c.lines, p, material, {130, 30}, false, 3e-4);
    backplot_check::ExpectTheSamePaths(c.lines, {130, 30}, false, false, false, 3e-4);
    for (const Move& m : p.moves) material.Apply(m);
    for (size_t k = 0; k < material.Positions().size(); ++k) {
      if (material.Positions()[k] <= 50.01) continue;
      ASSERT_NEAR(material.Top(k), 15 - 0.92, 1e-9) << material.Positions()[k];
    }
  }
}

// The threading cycle read move for move as the interpreter makes it,
// with either coordinate word missing (the tool keeps that one: without a
// Z word the passes start and end where the tool stands) and with an X
// word away from the drive line, where the tool goes once the last pass is
// out (a diameter after G07).
TEST(Machining, TheThreadingCycleTakesTheWordsTheInterpreterTakes) {
  const struct {
    const char* what;
    const char16_t* mode;
    const char16_t* cycle;
    ZX end;
  } cases[] = {
      {"a Z word alone", u"G08", u"G76 P1.5 Z50 I-1 J0.2 K0.92 R1.5 Q29.5 H1", {50, 16}},
      {"an X word alone", u"G08", u"G76 P1.5 X16 I-1 J0.2 K0.92 R1.5 Q29.5 H1", {103, 16}},
      {"an X word alone, away from the drive line", u"G08", u"G76 P1.5 X25 I-1 J0.2 K0.92 Q29.5 H0", {103, 25}},
      {"both words, X away from the drive line", u"G08", u"G76 P1.5 X25 Z50 I-1 J0.2 K0.92 R1.5 Q29.5 H1",
       {50, 25}},
      {"both words in diameters", u"G07", u"G76 P1.5 X50 Z50 I-2 J0.4 K1.84 R1.5 Q29.5 H1", {50, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool diameters = String(c.mode) == u"G07";
    const std::vector<String> lines =
        Lines({u"G18 G21 G40 G80 G90 G95 G97", c.mode, u"T1 M06", u"G97 S400 M03",
               diameters ? u"G00 X60 Z130" : u"G00 X30 Z130", u"G00 Z103", diameters ? u"G00 X32" : u"G00 X16",
               c.cycle, u"M30"});
    const machining::Program p = machining::ReadListing(lines, {130, 30});
    if (!p.refused.empty() || p.moves.empty()) {
      ADD_FAILURE() << "refused: " << (p.refused.empty() ? "" : p.refused.front().line);
      continue;
    }
    EXPECT_NEAR(p.moves.back().to.z, c.end.z, 1e-9);
    EXPECT_NEAR(p.moves.back().to.x, c.end.x, 1e-9);
    if (interpreter::Program().empty()) continue;
    const interpreter::Result r = interpreter::Run(lines, {130, 30});
    EXPECT_TRUE(r.ok) << r.error;
    // Moves that go nowhere (a pass along a thread of no length, the
    // interpreter's last move where the tool already stands) cut nothing.
    auto moving = [](const std::vector<Move>& moves) {
      std::vector<Move> kept;
      for (const Move& m : moves)
        if (std::hypot(m.to.z - m.from.z, m.to.x - m.from.x) > 1e-6) kept.push_back(m);
      return kept;
    };
    const std::vector<Move> ours = moving(p.moves), theirs = moving(r.moves);
    EXPECT_EQ(ours.size(), theirs.size());
    if (ours.size() != theirs.size()) continue;
    for (size_t k = 0; k < theirs.size(); ++k) {
      EXPECT_EQ(ours[k].motion, theirs[k].motion) << k << ": " << theirs[k].line;
      EXPECT_NEAR(ours[k].to.z, theirs[k].to.z, 1e-4) << k << ": " << theirs[k].line;
      EXPECT_NEAR(ours[k].to.x, theirs[k].to.x, 1e-4) << k << ": " << theirs[k].line;
    }
  }
}

// The peck drilling cycle read by the model move for move as the
// interpreter makes it: up to R first from below it, across to the X word
// (a diameter after G07), pecks back to R and down again to just short of
// the depth reached (0.254 mm, 0.01 inch), and out to where the cycle
// began (G98) or to R (G99, also where neither was written). The retract
// mode holds from line to line. Steps of Q summed in floating point may
// land a hair above the depth: the control feeds once more then, and so
// must the model.
TEST(Machining, TheModelReadsThePeckDrillingCycleAsTheInterpreter) {
  const struct {
    const char* what;
    std::vector<String> lines;
    ZX start;
    bool onAxis;   // drills a bar of Ø30 whose face lies at Z100
  } cases[] = {
      {"G98, millimetres, Q leaves a shorter last peck",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"G80", u"G18", u"G00 X20", u"M30"}), {110, 20}, true},
      {"G99 from below R, diameters, Q divides the depth",
       Lines({u"G21", u"G07", u"G17", u"G99 G83 X8 Z92 R104 Q4 F0.1", u"G80", u"G00 X40", u"M30"}), {103, 20}, false},
      {"no retract mode written, millimetres, deep hole",
       Lines({u"G17", u"G83 X0 Z70 R102 Q7 F0.1", u"G80", u"G00 X20", u"M30"}), {120, 20}, true},
      {"G98 holds for the next cycle",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"G80", u"G83 X0 Z90 R104 Q2.5 F0.1", u"G80", u"M30"}),
       {110, 20}, true},
      {"G98, inches, Q in tenths leaves a shorter last peck",
       Lines({u"G20", u"G17", u"G98 G83 X0 Z-0.5 R0.1 Q0.2 F0.004", u"G80", u"M30"}), {2, 1}, false},
      {"G99, inches, diameters, Q divides the depth",
       Lines({u"G20", u"G07", u"G17", u"G99 G83 X0.5 Z-0.3 R0.05 Q0.05 F0.004", u"G80", u"M30"}), {1, 1}, false},
      {"a sum of pecks a hair above the depth",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z103.7 R104 Q0.1 F0.1", u"G80", u"M30"}), {110, 5}, true},
      {"coordinates alone drill again while the cycle holds",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"Z94", u"X0 Z92", u"G80", u"G18", u"G00 X20", u"M30"}),
       {110, 20}, true},
      {"a cycle without R takes the plane of the cycle before",
       Lines({u"G21", u"G17", u"G99 G83 X0 Z97 R105 Q3 F0.1", u"G83 X0 Z94 Q2 F0.1", u"G80", u"M30"}), {110, 20},
       true},
      {"inches, a coordinate alone drills again",
       Lines({u"G20", u"G17", u"G99 G83 X0 Z-0.5 R0.1 Q0.2 F0.004", u"Z-0.7", u"G80", u"M30"}), {2, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const machining::Program p = machining::ReadListing(c.lines, c.start);
    ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
    if (c.onAxis) {
      // Every rapid of the cycle runs in air or in the hole its pecks fed.
      machining::Stock bar(machining::Door(false), 0, 100, 15, 0.01, {});
      for (const Move& m : p.moves)
        if (m.motion == 0) EXPECT_EQ(bar.Apply(m), 0) << m.line << " to " << m.to.z << "," << m.to.x;
        else bar.Apply(m);
    }
    if (interpreter::Program().empty()) continue;
    const interpreter::Result r = interpreter::Run(c.lines, c.start);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(p.moves.size(), r.moves.size());
    for (size_t k = 0; k < r.moves.size(); ++k) {
      const Move &ours = p.moves[k], &theirs = r.moves[k];
      EXPECT_EQ(ours.motion, theirs.motion) << k << ": " << theirs.line;
      EXPECT_NEAR(ours.to.z, theirs.to.z, 1e-4) << k << ": " << theirs.line;
      EXPECT_NEAR(ours.to.x, theirs.to.x, 1e-4) << k << ": " << theirs.line;
    }
  }
}

// A cycle the control stops at is refused by the reading: outside the G17
// plane (the post goes back to G18 after it), without its plane R, with no
// positive peck, or with its depth above R.
TEST(Machining, ThePeckDrillingCycleTheInterpreterRefusesIsRefused) {
  for (const char16_t* cycle : {u"G18 G98 G83 X0 Z97 R105 Q3 F0.1", u"G17 G98 G83 X0 Z97 Q3 F0.1",
                                u"G17 G98 G83 X0 Z97 R105 F0.1", u"G17 G98 G83 X0 Z97 R105 Q0 F0.1",
                                u"G17 G98 G83 X0 Z97 R105 Q-3 F0.1", u"G17 G98 G83 X0 Z106 R105 Q3 F0.1"}) {
    SCOPED_TRACE(ToUtf8(cycle));
    const std::vector<String> lines = Lines({u"G21", u"G00 X0 Z110", cycle, u"G80", u"G18", u"M30"});
    const machining::Program p = machining::ReadListing(lines, {110, 20});
    ASSERT_EQ(p.refused.size(), 1u);
    EXPECT_EQ(p.refused[0].line, ToUtf8(cycle));
    if (interpreter::Program().empty()) continue;
    EXPECT_FALSE(interpreter::Run(lines, {110, 20}).ok);
  }
}

// The cycles hold from line to line as in the control, and so do the
// control's refusals: R is forgotten once a G80 or a G00 has ended the
// cycle, coordinates alone after a G80 or after the threading cycle stop
// the control, and so does a turning axis's word in a cycle or while one
// holds, or a threading cycle without an X or a Z word. A drilling cycle repeated in the G18 plane drills along an
// axis the lathe does not have (the control drills along Y): the reading
// cannot follow it either.
TEST(Machining, TheCyclesHoldAsInTheInterpreter) {
  const struct {
    const char* what;
    std::vector<String> lines;
    std::string refused;
    bool interpreterRefuses = true;
  } cases[] = {
      {"no R after a G80", Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"G80", u"G83 X0 Z94 Q3 F0.1", u"M30"}),
       "G83 X0 Z94 Q3 F0.1"},
      {"no R after a G00",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"G00 Z110", u"G83 X0 Z94 Q3 F0.1", u"M30"}),
       "G83 X0 Z94 Q3 F0.1"},
      {"coordinates after a G80", Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"G80", u"X0 Z94", u"M30"}),
       "X0 Z94"},
      {"the cycle repeated in the G18 plane",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"G18", u"X0 Z94", u"M30"}), "X0 Z94", false},
      {"coordinates after the threading cycle",
       Lines({u"G21", u"G07", u"G00 X40 Z110", u"M03 S400", u"G76 P1.5 Z90 I-2 J0.4 K1.84 R1.5 Q29.5 H1", u"Z80",
              u"M30"}),
       "Z80"},
      {"the drilling cycle with a C word",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1 C10", u"G80", u"M30"}), "G98 G83 X0 Z97 R105 Q3 F0.1 C10"},
      {"an A word alone while the drilling cycle holds",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"A10", u"G80", u"M30"}), "A10"},
      {"a C word alone while the drilling cycle holds",
       Lines({u"G21", u"G17", u"G98 G83 X0 Z97 R105 Q3 F0.1", u"C10", u"G80", u"M30"}), "C10"},
      {"the threading cycle without an X or a Z word",
       Lines({u"G21", u"G07", u"G00 X40 Z110", u"M03 S400", u"G76 P1.5 I-2 J0.4 K1.84 R1.5 Q29.5 H1", u"M30"}),
       "G76 P1.5 I-2 J0.4 K1.84 R1.5 Q29.5 H1"},
      {"the threading cycle with an A word",
       Lines({u"G21", u"G07", u"G00 X40 Z110", u"M03 S400", u"G76 P1.5 Z90 A40 I-2 J0.4 K1.84 H1", u"M30"}),
       "G76 P1.5 Z90 A40 I-2 J0.4 K1.84 H1"},
      {"the threading cycle with a C word",
       Lines({u"G21", u"G07", u"G00 X40 Z110", u"M03 S400", u"G76 P1.5 Z90 C30 I-2 J0.4 K1.84 H1", u"M30"}),
       "G76 P1.5 Z90 C30 I-2 J0.4 K1.84 H1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const machining::Program p = machining::ReadListing(c.lines, {110, 20});
    ASSERT_EQ(p.refused.size(), 1u);
    EXPECT_EQ(p.refused[0].line, c.refused);
    if (interpreter::Program().empty() || !c.interpreterRefuses) continue;
    EXPECT_FALSE(interpreter::Run(c.lines, {110, 20}).ok);
  }
}

// ---- rapid to a point, stock values --------------------------------------------

namespace {

// A shaft of the given diameter and length in millimetres as the
// new-drawing dialog makes it.
Sample NewShaft(double diameter, double length, bool inch) {
  Sample s;
  s.setup->Inch = inch;
  s.dc = std::make_unique<TDrawCurve>(s.setup.get(), nullptr, length, diameter, 800, 600, false, 0);
  s.unit = inch ? 25.4 : 1;
  return s;
}

struct ValueCase {
  String caption;
  std::vector<std::pair<const char16_t*, Extended>> values;
  std::string refusal;   // the parameter the refusal names; empty: compiles
};

}  // namespace

// "Rapid to point" goes to a point clear of the stock and the part: X
// first in longitudinal turning, Z first in face turning, away from the
// part first. A point whose moves would run through the material is
// refused, naming the point and where to move it, and the value it names,
// typed as written, compiles and passes the interpreter; a point beside the
// material (in front of a shaft's end face, beside a disc's rim), its moves
// clear of it, compiles; two rapids one after the other keep clear too.
// The catalogue's defaults lie inside a face-turned disc drawn in
// millimetres (in inches its X 100 lies beyond the rim).
TEST(Machining, ARapidToAPointKeepsClearOfTheStockAndThePartOrIsRefused) {
  int clearCount = 0, refusedCount = 0;
  for (const char* file : kCycleDrawings) {
    for (bool inch : {false, true}) {
      LoadDefaultPost();
      const std::string name = file;
      const Sample s = CycleDrawing(name, inch);
      const TDrawCurve& dc = *s.dc;
      const double mm = 1 / s.unit;
      const double u0 = s.face ? double(dc.CelniMezera) : 0;
      const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
      const double far = double(dc.WHCad.width);   // the stock's length, or its radius in face turning
      // (PosZ, PosX) of the points, X a diameter.
      struct Point {
        double z, x;
      };
      struct Case {
        std::vector<Point> points;   // empty: the catalogue's defaults
        std::string refusal;
      };
      std::vector<Case> cases;
      if (!s.face) {
        cases = {{{}, ""},
                 {{{far / 2, 2 * top + 4 * mm}}, ""},
                 {{{far / 3, 2 * top + 4 * mm}, {far + 10 * mm, 2 * top + 20 * mm}}, ""},
                 {{{far / 2, 2 * top - 4 * mm}}, "PosX"},
                 // In front of the end face, below the stock's top.
                 {{{far + 10 * mm, top}}, ""}};
      } else {
        cases = {{{}, inch ? "" : "PosZ"},
                 {{{top + 2 * mm, 0}}, ""},
                 {{{top + 2 * mm, 0}, {top + 10 * mm, 2 * far + 8 * mm}}, ""},
                 {{{top - 2 * mm, far}}, "PosZ"},
                 // Beside the disc, within its thickness.
                 {{{top / 2, 2 * far + 8 * mm}}, ""}};
      }
      for (const Case& c : cases) {
        std::string trace = name + (inch ? " in inches," : ",");
        for (const Point& p : c.points) trace += " (" + std::to_string(p.z) + ", " + std::to_string(p.x) + ")";
        SCOPED_TRACE(trace);
        std::vector<oITMItem> program;
        for (const Point& p : c.points) program.push_back(FromCatalogue(u"Rapid to point", {{u"PosZ", p.z}, {u"PosX", p.x}}));
        if (c.points.empty()) program.push_back(FromCatalogue(u"Rapid to point"));
        Generated g = Generate(program, dc.LCObjects, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod,
                               {inch, s.face, dc.WHCad});
        std::vector<Point> points = c.points;
        if (!c.refusal.empty()) {
          ++refusedCount;
          EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
          const std::string why = ToUtf8(g.Result.ErrorText);
          EXPECT_NE(why.find(", Rapid to point: "), std::string::npos) << why;
          const std::string where = "the rapid goes to, and the tool before it, " +
                                    std::string(s.face ? "in front of Z" : "above diameter ");
          const size_t at = why.find(where);
          ASSERT_NE(at, std::string::npos) << why;
          // The advice followed word for word: the value it names typed
          // into the parameter it names, the other left as it was.
          const size_t from = at + where.size();
          const std::string value = why.substr(from, why.find(',', from) - from);
          char* end = nullptr;
          const double advised = std::strtod(value.c_str(), &end);
          ASSERT_TRUE(end && *end == 0 && !value.empty()) << why;
          ASSERT_EQ(c.refusal, s.face ? "PosZ" : "PosX");
          if (points.empty()) points.push_back({0, 100});   // the catalogue's defaults
          (s.face ? points.back().z : points.back().x) = advised;
          program.back() = FromCatalogue(u"Rapid to point", {{u"PosZ", points.back().z}, {u"PosX", points.back().x}});
          g = Generate(program, dc.LCObjects, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod,
                       {inch, s.face, dc.WHCad});
          ASSERT_TRUE(g.Result.Complete) << "advised " << value << ": " << ToUtf8(g.Result.ErrorText);
          if (!interpreter::Program().empty()) {
            const interpreter::Result r = interpreter::Run(g.Lines, Machine(s, dc.ReferencniBod));
            EXPECT_TRUE(r.ok) << r.error;
          }
        } else {
          ++clearCount;
        }
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        const machining::Program p = machining::ReadListing(g.Lines, Machine(s, dc.ReferencniBod), machining::Door(s.face));
        ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
        ASSERT_GE(p.moves.size(), 2u);
        // The moves of the rapids and of the end code's way home find no
        // material; the rapids end at the last point.
        machining::Stock stock(machining::Door(s.face), u0, far, top, 0.01 / s.unit, {});
        for (const Move& m : p.moves) EXPECT_LE(stock.Apply(m), 1e-9) << m.line;
        const Point want = points.empty() ? Point{0, 100} : points.back();
        bool reached = false;
        for (const Move& m : p.moves)
          reached = reached || (std::fabs(m.to.z - want.z) < 1e-4 && std::fabs(m.to.x - want.x / 2) < 1e-4);
        EXPECT_TRUE(reached) << Listing(g.Lines);
      }
    }
  }
  EXPECT_GE(clearCount, 10);
  EXPECT_GE(refusedCount, 10);
}

// A roughing or facing pass starts from the stock value it is given: one
// inside the drawing's stock would take more than the depth of cut at its
// first pass, so it is refused, naming the macro and the parameter. The
// stock itself, or more, compiles.
TEST(Machining, RoughingAndFacingRefuseAStockValueInsideTheStock) {
  for (bool inch : {false, true}) {
    for (bool fromRight : {false, true}) {
      SCOPED_TRACE(std::string(inch ? "inches" : "millimetres") + (fromRight ? ", from the right" : ""));
      // The catalogue's stock diameter 50 on a shaft of 80.
      LoadDefaultPost();
      const Sample wide = NewShaft(80, 300, inch);
      const String rough = fromRight ? u"Roughing pass from the right" : u"Roughing pass";
      std::vector<oITMItem> defaults = {FromCatalogue(rough)};
      if (inch) ConvertParameterUnits(defaults, false, true);   // as the programming centre does
      Generated g = Generate(defaults, wide.dc->LCObjects, u"/parts/sample.dw1", u"1", {}, wide.dc->ReferencniBod,
                             {inch, false, wide.dc->WHCad});
      EXPECT_FALSE(g.Result.Complete);
      EXPECT_NE(ToUtf8(g.Result.ErrorText).find(", " + ToUtf8(rough) + ": "), std::string::npos);
      ExpectRefusalSays(g.Result.ErrorText, rough, u"StockD");

      for (const char* file : {"shaft.dw1", "face_disc.dw1"}) {
        SCOPED_TRACE(file);
        const Sample s = LoadSample(file, inch);
        const TDrawCurve& dc = *s.dc;
        const double mm = 1 / s.unit;
        const String caption = s.face ? (fromRight ? u"Facing pass from the outside" : u"Facing pass") : rough;
        const char16_t* param = s.face ? u"StockZ" : u"StockD";
        // The stock's face Z, or its diameter.
        const double stock = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height);
        for (const auto& [value, refused] : {std::pair{stock, false}, std::pair{stock + 10 * mm, false},
                                             std::pair{stock - 1 * mm, true}, std::pair{stock - 0.01 * mm, true}}) {
          SCOPED_TRACE(value);
          // The catalogue's depth of cut in the drawing's unit, as the
          // programming centre gives it.
          std::vector<oITMItem> item = {FromCatalogue(caption)};
          if (inch) ConvertParameterUnits(item, false, true);
          for (oCLine& l : item[0].CL)
            if (l.Name == param) l.Value = value;
          g = Generate(item, dc.LCObjects, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod, {inch, s.face, dc.WHCad});
          EXPECT_EQ(g.Result.Complete, !refused) << ToUtf8(g.Result.ErrorText);
          if (!refused) continue;
          EXPECT_NE(ToUtf8(g.Result.ErrorText).find(", " + ToUtf8(caption) + ": "), std::string::npos);
          ExpectRefusalSays(g.Result.ErrorText, caption, param);
          // Nothing of the pass reaches the listing.
          for (const String& l : g.Lines) EXPECT_EQ(l.find(u"G01"), String::npos) << ToUtf8(l);
        }
      }
    }
  }
}

// ---- the whole listing read back against the material ---------------------------

namespace {

// A post-processor of plain moves, so that the listings show what the
// check reads and nothing of the default post's own approaches: X words are
// radii, a plain macro moves where its parameters say, a run follows its
// layer.
const std::string kPlainPost =
    "name Plain\nNumber N\n"
    "BeginMacro\nStartCode\n%\nG18 G40 G80 G90 G95 G97\n#(<Inch>;=;1){G20}ELSE{G21}\nG08\nT1 M06\nG97 S500 M03\nEnd\n"
    "BeginMacro\nEndCode\nM05\nM30\n%\nEnd\n"
    "BeginMacro\nRapid\nG00 X<PosX> Z<PosZ>\nEnd\n"
    "BeginMacro\nCut\nG01 X<PosX> Z<PosZ> F0.1\nEnd\n"
    "BeginMacro\nFollow RUN\n<StartSection>\nG00 Z<BeginZ>\nG00 X<BeginX>\n<EndOfStartSection>\n"
    "<line>\nG01 X<EndX> Z<EndZ> F0.1\n<Cw>\nG03 X<EndX> Z<EndZ> R<Rad> F0.1\n<Ccw>\nG02 X<EndX> Z<EndZ> R<Rad> F0.1\n"
    "<FinalizeSection>\n#(<Facing>;=;1){G00 Z<HomeZ>}ELSE{G00 X<HomeX>}\n#(<Facing>;=;1){G00 X<HomeX>}ELSE{G00 Z<HomeZ>}\n"
    "<EndOfFinalize>\nEnd\n";

}  // namespace

// Every move of a listing is read back as the control reads it, against the
// stock (u 0..100, up to 20) less what the feed moves before it removed:
// a rapid move through material is refused, and so is a run's feed move
// into the finished part (the deepest profile the runs follow), naming the item the move belongs
// to; a plain macro may cut into the part (a groove, a part-off). In both
// turning modes and both units; what compiles passes the interpreter.
TEST(Machining, TheListingIsReadBackAgainstTheMaterial) {
  struct Step {
    const char16_t* macro;
    double u, h;        // where a plain macro moves; a run's layer (1 or 2) in u
    const char16_t* caption;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    double layer2;                   // the height of layer 2
    std::string refused;             // the caption the refusal names and what it says; empty: compiles
    std::string why;
  };
  const double below = 14, within = 15 - 0.0015;   // within: in millimetres; scaled below
  const std::vector<Case> cases = {
      {"above the stock", {{u"Rapid", 50, 25, u"Over"}, {u"Rapid", 120, 25, u"Back"}}, 15, "", ""},
      {"down into the stock", {{u"Rapid", 50, 25, u"Over"}, {u"Rapid", 50, 18, u"Down"}}, 15, "Down", "rapid"},
      {"along through the stock", {{u"Rapid", 120, 19, u"Beside"}, {u"Rapid", 50, 19, u"Along"}}, 15, "Along", "rapid"},
      {"down where the run has turned the stock",
       {{u"Follow RUN", 1, 0, u"Turn"}, {u"Rapid", 50, 25, u"Over"}, {u"Rapid", 50, 16, u"Down"}, {u"Rapid", 120, 16, u"Out"}},
       15, "", ""},
      {"a plain macro's cut into the part",
       {{u"Follow RUN", 1, 0, u"Turn"}, {u"Rapid", 50, 16, u"Down"}, {u"Cut", 50, 14, u"Groove"}, {u"Rapid", 50, 25, u"Up"}},
       15, "", ""},
      {"a rapid through the part",
       {{u"Follow RUN", 1, 0, u"Turn"}, {u"Rapid", 50, 16, u"Down"}, {u"Cut", 50, 14, u"Groove"}, {u"Rapid", 20, 14, u"Along"}},
       15, "Along", "rapid"},
      // The part is the deepest profile the runs follow: a run on layer 2
      // below layer 1 cuts what the user drew it for.
      {"a run below layer 1", {{u"Follow RUN", 1, 0, u"Rough"}, {u"Follow RUN", 2, 0, u"Finish"}}, below, "", ""},
      {"a run within the tolerance", {{u"Follow RUN", 2, 0, u"Close"}}, within, "", ""},
  };
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadPos(kPlainPost);
        const double layer2 = c.layer2 == within ? 15 - 0.0015 / (inch ? 25.4 : 1) : c.layer2;
        std::vector<oITMItem> program;
        for (const Step& s : c.steps) {
          oITMItem item =
              s.macro == String(u"Follow RUN")
                  ? Item(s.macro, {{u"Layer", s.u, true}})
                  : Item(s.macro, {{u"PosZ", face ? s.h : s.u}, {u"PosX", face ? s.u : s.h}});
          item.Caption = s.caption;
          program.push_back(item);
        }
        // The stock: 100 long and 40 across, or 100 in radius and 20 thick.
        const oWHCad stock = face ? oWHCad{100, 20} : oWHCad{100, 40};
        const oMyPoint home{130, 30};
        const Generated g = Generate(program, Layers(Flat(15), Flat(layer2)), u"/parts/p.dw1", u"1", {}, home,
                                     {inch, face, stock});
        if (!c.refused.empty()) {
          EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
          const std::string why = ToUtf8(g.Result.ErrorText);
          EXPECT_NE(why.find(", " + c.refused + ": "), std::string::npos) << why;
          EXPECT_NE(why.find(c.why), std::string::npos) << why;
          ASSERT_FALSE(g.Lines.empty());
          EXPECT_EQ(ToUtf8(g.Lines.back()).rfind("Compilation error - ", 0), 0u) << ToUtf8(g.Lines.back());
          continue;
        }
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
        const ZX start = face ? ZX{30, 130} : ZX{130, 30};
        const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(face));
        ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
        EXPECT_EQ(p.inch, inch);
        interpreter::ExpectTheSameCut(g.Lines, p, machining::Stock(machining::Door(face), 0, 100, 20, 0.01), start, face,
                                      inch ? 5e-4 : 3e-4);
        backplot_check::ExpectTheSamePaths(g.Lines, start, face, false, inch, inch ? 5e-4 : 3e-4);
      }
    }
  }
}

// A program whose diameter word is 0 is for a control that reads X words as
// diameters without a G07: the listing has none, and the check reads it as
// that control does. A rapid to X36 goes to radius 18, into the stock of
// radius 20 (read as a radius it would pass far above it).
TEST(Machining, WithoutADiameterWordTheListingIsReadInDiameters) {
  const std::string post =
      "name Diameters\nNumber N\n"
      "BeginMacro\nStartCode\n%\nG18 G40 G80 G90 G95 G97\n#(<Inch>;=;1){G20}ELSE{G21}\nT1 M06\nG97 S500 M03\nEnd\n"
      "BeginMacro\nEndCode\nM05\nM30\n%\nEnd\n"
      "BeginMacro\nSetup\n(SETUP)\nEnd\n"
      "BeginMacro\nRapid\nG00 X<PosX>*<2> Z<PosZ>\nEnd\n";
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    LoadPos(post);
    std::vector<oITMItem> program = {Item(u"Setup", {{u"DiaWord", 0, true}}),
                                     Item(u"Rapid", {{u"PosZ", 50}, {u"PosX", 25}}),
                                     Item(u"Rapid", {{u"PosZ", 50}, {u"PosX", 18}})};
    program[2].Caption = u"Down";
    const Generated g = Generate(program, Layers(Flat(15)), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30},
                                 {inch, false, oWHCad{100, 40}});
    EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
    const std::string why = ToUtf8(g.Result.ErrorText);
    EXPECT_NE(why.find(", Down: "), std::string::npos) << why;
    EXPECT_NE(why.find("rapid"), std::string::npos) << why;
  }
}

// A roughing pass turns the stock down to its level, never below its
// outline: what a thread after it meets is what the passes so far removed.
// Ø40 stock with a Ø30 stretch from Z40 to Z100 (or Ø50 stock), a thread
// at crest Ø30 from Z103 to Z50 after some passes: refused while stock
// stands above the crest, compiled (and cut to its depth) once the passes
// reached the outline. In both units, the diameters and depths in inches
// the same millimetres.
TEST(Machining, AThreadAfterARoughingMeetsWhatItsPassesLeft) {
  struct Case {
    double stockD, depth;
    int passes;
    bool refused;
  } cases[] = {{40, 1, 1, true}, {40, 1, 4, true}, {40, 1, 5, false}, {50, 2, 2, true}, {50, 2, 5, false},
               {40, 2, 3, false}};
  for (bool inch : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.passes) + " passes of " + std::to_string(c.depth) + " on Ø" +
                   std::to_string(c.stockD) + (inch ? " in inches" : ""));
      LoadDefaultPost();
      const double unit = inch ? 25.4 : 1;
      const oLCObject shaft = {Line(0, 30 / unit, 0, 20 / unit), Line(0, 20 / unit, 40, 20 / unit),
                               Line(40, 20 / unit, 40, 15 / unit), Line(40, 15 / unit, 100, 15 / unit),
                               Line(100, 15 / unit, 105, 30 / unit)};
      std::vector<oITMItem> program = {FromCatalogue(u"Program setup")};
      for (int k = 1; k <= c.passes; ++k)
        program.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", c.stockD / unit}, {u"Pass", k},
                                                           {u"Depth", c.depth / unit}}));
      program.push_back(FromCatalogue(u"Thread", {{u"ThZ1", 103}, {u"ThZ2", 50}, {u"ThD", 30 / unit},
                                                  {u"ThClear", 1 / unit}, {u"ThDepth", 0.92 / unit},
                                                  {u"ThFirst", 0.3 / unit}}));
      const oMyPoint home{130, 35 / unit};
      const Generated g = Generate(program, Layers(shaft), u"/parts/shaft.dw1", u"1", {}, home,
                                   {inch, false, oWHCad{100, c.stockD / unit}});
      if (c.refused) {
        EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
        const std::string why = ToUtf8(g.Result.ErrorText);
        EXPECT_NE(why.find(", Thread: "), std::string::npos) << why;
        EXPECT_NE(ToUtf8(UpperCase(g.Result.ErrorText)).find("CREST DIAMETER"), std::string::npos) << why;
        for (const String& l : g.Lines) EXPECT_EQ(l.find(u"G76"), String::npos) << ToUtf8(l);
        continue;
      }
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      const ZX start{130, 35 / unit};
      const machining::Program p = machining::ReadListing(g.Lines, start);
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      machining::Stock material(machining::Door(false), 0, 100, c.stockD / 2 / unit, 0.01);
      interpreter::ExpectTheSameCut(g.Lines, p, material, start, false, inch ? 5e-4 : 3e-4);
      backplot_check::ExpectTheSamePaths(g.Lines, start, false, false, inch, inch ? 5e-4 : 3e-4);
      int wrong = 0;
      for (const Move& m : p.moves) {
        const double v = material.Apply(m);
        if (m.motion == 0 && v > 1e-9 && ++wrong <= 3) ADD_FAILURE() << "a rapid move through material: " << m.line;
        if (m.cycle && v > 0.92 / unit + 1e-6 && ++wrong <= 6) ADD_FAILURE() << "a thread pass " << v << " deep: " << m.line;
      }
      EXPECT_EQ(wrong, 0);
      for (size_t k = 0; k < material.Positions().size(); ++k) {
        const double z = material.Positions()[k];
        if (z > 50.01 && z < 99.99) {
          ASSERT_NEAR(material.Top(k), (15 - 0.92) / unit, 1e-6) << "at Z " << z;
        }
      }
    }
  }
}

// A 3-D contour or screw run turns the C axis with the screw travel of its
// layer's elements: on a layer with none it would feed through the stock
// with the spindle stopped, so it is refused, naming the macro and the
// layer; with screw travel it compiles. In both turning modes and units.
TEST(Machining, ThreeDRunsNeedScrewTravelOnTheirLayer) {
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      for (const char16_t* run : {u"3-D contour", u"3-D contour from the right", u"Screw", u"Screw from the right"}) {
        for (double travel : {0.0, 2.0}) {
          SCOPED_TRACE(ToUtf8(run) + (face ? ", face turning" : "") + (inch ? ", inches" : "") +
                       (travel ? ", with screw travel" : ""));
          LoadDefaultPost();
          // The approach points 5 clear of the profile, in either mode.
          oLCObjects layers = Layers(Flat(20));
          for (oLCObjectR& e : layers[2]) e.ThreeD = travel;
          const Generated g = Generate({FromCatalogue(run, {{u"Layer", 3}, {u"Screw", 2}})}, layers, u"/parts/p.dw1",
                                       u"1", {}, {130, 30}, {inch, face, oWHCad{}});
          if (travel != 0) {
            ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
            continue;
          }
          EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
          const std::string why = ToUtf8(g.Result.ErrorText);
          EXPECT_NE(why.find(", " + ToUtf8(run) + ": "), std::string::npos) << why;
          EXPECT_NE(why.find("layer 3"), std::string::npos) << why;
          for (const String& l : g.Lines) EXPECT_EQ(l.find(u"G01"), String::npos) << ToUtf8(l);
        }
      }
    }
  }
}

// ---- each item on its own layer ------------------------------------------------

// Every item is written with its own layer and its own parameters, whatever
// the items after it define. A slender pin, stock Ø8 x 61, turned to Ø5 from
// Z10: three roughing passes of 0.5 on the roughing outline (layer 2, Ø6),
// then the finishing contour on layer 1 from the right, then a part-off.
// Layer 1's left approach point lies on the stock's surface (Z5 Ø8): a pass
// that took its layer from the contour item's "Layer" would approach it
// through the stock and be refused. With and without the contour item the
// program compiles, the passes leave the outline and the contour the part.
// In inches the diameters and depths are the same millimetres.
TEST(Machining, EachItemIsWrittenOnItsOwnLayer) {
  for (bool inch : {false, true}) {
    const double unit = inch ? 25.4 : 1;
    const oLCObject part = {Line(5, 4 / unit, 10, 2.5 / unit), Line(10, 2.5 / unit, 61, 2.5 / unit),
                            Line(61, 2.5 / unit, 66, 5 / unit)};
    const oLCObject outline = {Line(5, 6 / unit, 10, 3 / unit), Line(10, 3 / unit, 61, 3 / unit),
                               Line(61, 3 / unit, 66, 6 / unit)};
    for (bool contour : {true, false}) {
      SCOPED_TRACE(std::string(contour ? "with" : "without") + " the contour" + (inch ? ", in inches" : ""));
      LoadDefaultPost();
      std::vector<oITMItem> program;
      for (int k = 1; k <= 3; ++k)
        program.push_back(FromCatalogue(u"Roughing pass", {{u"LayerX", 2}, {u"LayerA", 2}, {u"StockD", 8 / unit},
                                                           {u"Pass", k}, {u"Depth", 0.5 / unit}}));
      if (contour) program.push_back(FromCatalogue(u"Contour right to left", {{u"Layer", 1}}));
      program.push_back(FromCatalogue(u"Part off", {{u"PtZ", 7}, {u"PtD", 0}, {u"PtClearD", 12 / unit}}));
      const oMyPoint home{75, 10 / unit};
      const Generated g = Generate(program, Layers(part, outline), u"/parts/pin.dw1", u"1", {}, home,
                                   {inch, false, oWHCad{61, 8 / unit}});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
      const ZX start{75, 10 / unit};
      const machining::Program p = machining::ReadListing(g.Lines, start);
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      machining::Stock material(machining::Door(false), 0, 61, 4 / unit, 0.01);
      interpreter::ExpectTheSameCut(g.Lines, p, material, start, false, inch ? 5e-4 : 3e-4);
      int wrong = 0;
      for (const Move& m : p.moves)
        if (material.Apply(m) > 1e-9 && m.motion == 0 && ++wrong <= 3)
          ADD_FAILURE() << "a rapid move through material: " << m.line;
      EXPECT_EQ(wrong, 0);
      const double want = (contour ? 2.5 : 3) / unit;
      for (size_t k = 0; k < material.Positions().size(); ++k) {
        const double z = material.Positions()[k];
        if (z > 10.01 && z < 60.99) {
          // Within half the listing's last digit.
          ASSERT_NEAR(material.Top(k), want, inch ? 5e-6 : 1e-6) << "at Z " << z << "\n" << Listing(g.Lines);
        }
      }
    }
  }
}

// The same in either turning mode with a plain post: a run on "LayerX" 2
// before a run on "Layer" 1 follows layer 2, and the run after it layer 1;
// in the other order a run on "Layer" 1 follows layer 1, and the run
// after it, which names only "LayerX" 2, layer 2, not the layer the item
// before it named. The first run follows the higher layer.
TEST(Machining, ARunFollowsItsOwnLayerParameterNotALaterItems) {
  const struct {
    const char* what;
    std::vector<oITMItem> program;
    double layer1, layer2;
    std::vector<double> heights;   // of the feeds across the middle, in order
  } orders[] = {
      {"LayerX 2, then Layer 1",
       {Item(u"Follow RUN", {{u"LayerX", 2, true}}), Item(u"Follow RUN", {{u"Layer", 1, true}})}, 15, 17,
       {17, 15}},
      {"Layer 1, then LayerX 2",
       {Item(u"Follow RUN", {{u"Layer", 1, true}}), Item(u"Follow RUN", {{u"LayerX", 2, true}})}, 17, 15,
       {17, 15}},
  };
  for (const auto& order : orders)
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(order.what) + (face ? ", face turning" : ", longitudinal") + (inch ? ", inches" : ""));
      LoadPos(kPlainPost);
      const std::vector<oITMItem>& program = order.program;
      const oWHCad stock = face ? oWHCad{100, 20} : oWHCad{100, 40};
      const Generated g = Generate(program, Layers(Flat(order.layer1), Flat(order.layer2)), u"/parts/p.dw1", u"1", {},
                                   oMyPoint{130, 30}, {inch, face, stock});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      const ZX start = face ? ZX{30, 130} : ZX{130, 30};
      const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(face));
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      interpreter::ExpectTheSameCut(g.Lines, p, machining::Stock(machining::Door(face), 0, 100, 20, 0.01), start, face,
                                    inch ? 5e-4 : 3e-4);
      // The heights the feed moves across the middle of the profile run at.
      std::vector<double> heights;
      for (const Move& m : p.moves) {
        const double u0 = face ? m.from.x : m.from.z, u1 = face ? m.to.x : m.to.z, h = face ? m.to.z : m.to.x;
        if (m.motion == 1 && std::min(u0, u1) < 50 && std::max(u0, u1) > 50) heights.push_back(h);
      }
      EXPECT_EQ(heights, order.heights) << Listing(g.Lines);
    }
  }
}

// ---- two tools, each to the end of its own contour -----------------------------

// The tool that walks its layer reaches its end first when the other tool
// trails it (X leading with a negative distance, A leading from the right
// with a positive one): it runs on beyond its end, at its end's height,
// until the other tool has cut its whole layer, or the run is refused,
// naming the tool and the layer left unfinished, where that would take it
// through the stock. Layer 1 ends at Z55, above the stock or (low) inside
// its reach, where a run that ran on would find the stock unless an
// earlier item has turned it down; layer 2 runs over the whole stock (u 0..100, up to 18 high,
// close to the part: no feed takes more than the post's depth of cut),
// below layer 1, so that layer 1's way out stays clear of the finished part
// (the deeper of the two profiles). In both turning modes and both units,
// the heights in inches the same millimetres.
TEST(Machining, ATwoToolRunFinishesBothContoursOrIsRefused) {
  struct Case {
    const char16_t* caption;
    double end;          // the height of layer 1's right approach point
    int walked, other;   // the layers of the walked tool and of the other one
    double td;
    const char* refusal; // empty: compiles
    bool turnedFirst = false;   // a contour on layer 2 has taken the stock down to it before
  } cases[] = {
      {u"Two tools, X leading", 25, 1, 2, -10, ""},
      {u"Two tools, X leading", 16, 1, 2, -10, "Tool A would leave layer 2 unfinished"},
      {u"Two tools, A leading", 25, 1, 2, 10, ""},
      {u"Two tools, A leading", 16, 1, 2, 10, "Tool X would leave layer 2 unfinished"},
      {u"Two tools, X leading", 16, 1, 2, -10, "", true},
      {u"Two tools, A leading", 16, 1, 2, 10, "", true},
  };
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.caption) + ", layer 1 ending at height " + std::to_string(c.end) +
                     (c.turnedFirst ? ", the stock turned down to layer 2 first" : "") +
                     (face ? ", face turning" : "") + (inch ? ", inches" : ""));
        LoadDefaultPost();
        const double unit = inch ? 25.4 : 1;
        // In face turning the trailing tool stands the distance nearer the
        // axis: the layers begin that far out, where both tools stay on
        // their side of it.
        const double from = face ? 10 : 0;
        const oLCObject longer = {Line(from, 25 / unit, from, 13 / unit), Line(from, 13 / unit, 100, 13 / unit),
                                  Line(100, 13 / unit, 105, 25 / unit)};
        const oLCObject shorter = {Line(from, 25 / unit, from, 15 / unit), Line(from, 15 / unit, 50, 15 / unit),
                                   Line(50, 15 / unit, 55, c.end / unit)};
        const bool xWalks = String(c.caption) == u"Two tools, X leading";
        // The walked tool is tool X forward, tool A from the right.
        const int lx = xWalks ? c.walked : c.other, la = xWalks ? c.other : c.walked;
        std::vector<oITMItem> program;
        if (c.turnedFirst) program.push_back(FromCatalogue(u"Contour left to right", {{u"Layer", 2}}));
        program.push_back(FromCatalogue(c.caption, {{u"LayerX", lx}, {u"LayerA", la}, {u"ToolDiferenc", c.td}}));
        const Generated g =
            Generate(program, Layers(shorter, longer), u"/parts/p.dw1", u"1", {}, oMyPoint{130, 30 / unit},
                     {inch, face, face ? oWHCad{100, 18 / unit} : oWHCad{100, 36 / unit}});
        if (*c.refusal) {
          ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
          const std::string why = ToUtf8(g.Result.ErrorText);
          EXPECT_EQ(why.rfind("Item 1, " + ToUtf8(c.caption) + ": " + c.refusal, 0), 0u) << why;
          EXPECT_NE(why.find("through the stock"), std::string::npos) << why;
          EXPECT_NE(why.find("approach point of layer 1"), std::string::npos) << why;
          // The layer's drawing takes heights as radii: the advice names
          // the stock's top both ways (the Ø36 bar's radius 18).
          if (!face) {
            const std::string top = inch ? "0.7087" : "18";
            EXPECT_NE(why.find(", a height above " + top + " in the layer's drawing, a radius)"), std::string::npos) << why;
          }
          continue;
        }
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        const ZX start = face ? ZX{30 / unit, 130} : ZX{130, 30 / unit};
        const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(face));
        ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
        interpreter::ExpectTheSameCut(g.Lines, p, machining::Stock(machining::Door(face), 0, 100, 18 / unit, 0.01), start, face,
                                      inch ? 5e-4 : 3e-4);
        // Where each tool's feed moves reach along the profile: tool A
        // stands the distance further along than tool X.
        double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
        for (const Move& m : p.moves) {
          if (m.motion == 0) continue;
          for (const ZX& q : {m.from, m.to}) {
            const double u = face ? q.x : q.z;
            lo[0] = std::min(lo[0], u);
            hi[0] = std::max(hi[0], u);
            if (!m.second) continue;
            lo[1] = std::min(lo[1], u + c.td);
            hi[1] = std::max(hi[1], u + c.td);
          }
        }
        // Tool X on layer lx, tool A on layer la: each from its profile's
        // start (Z0, radius 10 in face turning) to its end (Z50 on layer 1,
        // Z100 on layer 2). Where the contour before has turned the stock
        // down to layer 2 (below layer 1 too), both tools run through air
        // before the run's last material, which is left out from the end
        // it walks to.
        for (int tool : {0, 1}) {
          const int layer = tool == 0 ? lx : la;
          if (!c.turnedFirst) {
            EXPECT_LE(lo[tool], from + 1e-6) << (tool ? "tool A" : "tool X") << "\n" << Listing(g.Lines);
          }
          EXPECT_GE(hi[tool], (layer == 1 ? 50 : 100) - 1e-6) << (tool ? "tool A" : "tool X") << "\n" << Listing(g.Lines);
        }
      }
    }
  }
}

// In face turning a two-tool run keeps its tools on their side of the axis.
// Where the other tool would reach its layer's start only with the walked
// tool run on past the axis (both layers drawn from radius 0.2, the tools
// 0.5 apart: tool X was sent to ), the run is refused, naming the tool
// and the layer; where the other layer begins far enough out, it compiles
// and no X word lies past the axis. In both units.
TEST(Machining, AFaceTurnedTwoToolRunKeepsItsToolsOnTheirSideOfTheAxis) {
  const struct {
    const char16_t* caption;
    double td, xStart, aStart;   // radii where the layers begin
    const char* refusal;         // empty: compiles
  } cases[] = {
      {u"Two tools, X leading", 0.5, 0.2, 0.2, "Tool A would leave layer 2 unfinished"},
      {u"Two tools, X leading", 0.5, 0.2, 1, ""},
      {u"Two tools, A leading", -0.5, 0.2, 0.2, "Tool X would leave layer 1 unfinished"},
      {u"Two tools, A leading", -0.5, 1, 0.2, ""},
  };
  for (bool inch : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(ToUtf8(c.caption) + ", layers from " + std::to_string(c.xStart) + " and " +
                   std::to_string(c.aStart) + (inch ? ", inches" : ""));
      LoadDefaultPost();
      const double unit = inch ? 25.4 : 1;
      auto layer = [&](double from, double h) {
        return oLCObject{Line(from / unit, 25 / unit, from / unit, h / unit), Line(from / unit, h / unit, 100 / unit, h / unit),
                         Line(100 / unit, h / unit, 105 / unit, 25 / unit)};
      };
      const Generated g = Generate(
          {FromCatalogue(c.caption, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", c.td / unit}})},
          Layers(layer(c.xStart, 15), layer(c.aStart, 14)), u"/parts/p.dw1", u"1", {},
          oMyPoint{130 / unit, 30 / unit}, {inch, true, oWHCad{100 / unit, 18 / unit}});
      if (*c.refusal) {
        ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
        const std::string why = ToUtf8(g.Result.ErrorText);
        EXPECT_EQ(why.rfind("Item 1, " + ToUtf8(c.caption) + ": " + c.refusal, 0), 0u) << why;
        EXPECT_NE(why.find("past the axis"), std::string::npos) << why;
        continue;
      }
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      for (const String& l : g.Lines) EXPECT_EQ(l.find(u" X-"), String::npos) << "past the axis: " << ToUtf8(l);
      const ZX start{30 / unit, 130 / unit};
      const machining::Program p = machining::ReadListing(g.Lines, start, machining::Door(true));
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      interpreter::ExpectTheSameCut(g.Lines, p, machining::Stock(machining::Door(true), 0, 100 / unit, 18 / unit, 0.01 / unit), start,
                                    true, inch ? 5e-4 : 3e-4);
    }
}

