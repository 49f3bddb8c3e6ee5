// The way home and the approach are planned by the generator and written
// through the post-processor's one-line rapid macros: a definition file
// says where a way goes with one placeholder line, the generator finds a
// way clear of the material as the listing so far has left it (both tools
// of a two-tool run), or refuses the item saying what to change. In both
// turning modes and both units; the listings are read back through the
// material model and the interpreter.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>

#include "BackplotInterpreter.h"
#include "CaseDrawings.h"
#include "Interpreter.h"
#include "ModelParts.h"
#include "NCTestSupport.h"
#include "SampleDrawings.h"
#include "core/Language.h"
#include "drawing/DrawCurve.h"
#include "drawing/Outlines.h"

using namespace nc_test;
using machining::Move;
using machining::ZX;
using nc_samples::Along;
using nc_samples::Dump;
using nc_samples::LoadSample;
using nc_samples::MacroCase;
using nc_samples::Machine;
using nc_samples::Sample;
using nc_samples::TurningProgram;

namespace {




// A drawing given in millimetres, in drawing terms (u along the profile,
// h its height: Z and the radius in longitudinal turning, the radius and Z
// in face turning), written in the unit asked for.
struct Drawing {
  bool face = false;
  double unit = 1;    // millimetres per drawing unit
  oLCObjects layers;
  oWHCad stock;
  oMyPoint reference;
  std::vector<TPoint> spindle, tailstock;   // the chuck and the tailstock chosen
  TDrawingMode Mode() const {
    TDrawingMode mode{unit != 1, face, stock};
    mode.Spindle = spindle;
    mode.Tailstock = tailstock;
    return mode;
  }
  ZX Home() const { return face ? ZX{double(reference.y), double(reference.x)} : ZX{double(reference.x), double(reference.y)}; }
};

// A profile at height h from u 0 to `length`, its approach lines from
// (0, in) and to (length + 5, out): the shaft's part begins at the stock's
// left face, where the bar goes on into the spindle, and is approached
// down that face.
oLCObject Profile(double h, double length, double in, double out) {
  return {Line(0, in, 0, h), Line(0, h, length, h), Line(length, h, length + 5, out)};
}

// The shaft: Ø40 x 101 stock, the part Ø30 on layer 1, the roughing outline
// Ø31 on layer 2. The disc: radius 50, 20 thick, the part's face at Z15 on
// layer 1, the roughing outline at Z15.5 on layer 2. Approach points 5 mm
// above or in front of the stock.
Drawing Bar(bool face, bool inch, double refU, double refH) {
  Drawing d;
  d.face = face;
  d.unit = inch ? 25.4 : 1;
  const double k = 1 / d.unit;
  const double length = face ? 50 : 101, top = face ? 20 : 20, part = 15, rough = 15.5;
  d.stock = face ? oWHCad{length * k, top * k} : oWHCad{length * k, 2 * top * k};
  for (size_t n = 0; n < d.layers.size(); ++n) {
    oLCObject layer = Profile((n == 1 ? rough : part), length, top + 5, top + 5);
    for (oLCObjectR& e : layer) {
      e.StartPoint = {e.StartPoint.x * k, e.StartPoint.y * k};
      e.EndPoint = {e.EndPoint.x * k, e.EndPoint.y * k};
    }
    d.layers[n] = layer;
  }
  // The reference point given as (Z, radius) in millimetres.
  d.reference = face ? oMyPoint{refH * k, refU * k} : oMyPoint{refU * k, refH * k};
  return d;
}

// The number a refusal names right after `words` (defined below).
double NumberAfter(const std::string& why, const std::string& words);

Generated Compile(const Drawing& d, const std::vector<oITMItem>& program) {
  return Generate(program, d.layers, u"/parts/bar.dw1", u"1", {}, d.reference, d.Mode());
}

// A number as a refusal writes it: four decimals at most, no trailing zeros.
std::string Shown(double v) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(4) << v;
  std::string t = s.str();
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

// A value a refusal tells the user to reach, as it writes it: rounded to
// its fourth decimal the way that keeps the clearance, up (`up`) or down.
// A value within a hair of a digit is that digit.
std::string Advised(double v, bool up = true) {
  const double tenThousandths = v * 10000;
  const double nearest = std::nearbyint(tenThousandths);
  const double whole = std::fabs(tenThousandths - nearest) < 1e-6 ? nearest
                       : up                                     ? std::ceil(tenThousandths)
                                                                : std::floor(tenThousandths);
  return Shown(whole / 10000);
}

// No rapid move of either tool, read as the lathe reads the listing, enters
// the stock as the moves before it leave it; tool A has been sent
// somewhere before the slide moves along the profile with it; the
// interpreter makes the same cut. Tool A stands `td` further along.
void ExpectClearOfTheMaterial(const Drawing& d, const Generated& g, bool twoTools = false, double td = 0) {
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(d.face), td);
  ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
  const double top = d.face ? double(d.stock.height) : double(d.stock.height) / 2;
  machining::Stock stock(machining::Door(d.face), 0, double(d.stock.width), top, 0.01 / d.unit, {});
  interpreter::ExpectTheSameCut(g.Lines, p, stock, d.Home(), d.face, d.unit != 1 ? 5e-4 : 3e-4);
  // The two-tool run's tools are changed last.
  size_t changed = 0;
  for (size_t i = 0; i < g.Lines.size(); ++i)
    if (g.Lines[i].find(u"M06") != String::npos) changed = i;
  bool placed = false;
  for (const Move& m : p.moves) {
    const double x = stock.Apply(m);
    EXPECT_FALSE(m.motion == 0 && x > 1e-9) << "tool X " << x << " deep: " << m.line;
    placed = placed || m.second;
    if (!twoTools || m.index < changed) continue;
    const bool alongProfile = d.face ? m.from.x != m.to.x : m.from.z != m.to.z;
    EXPECT_FALSE(alongProfile && !placed) << "tool A left where it happened to stand: " << m.line;
    if (!placed) continue;
    Move am = m;
    am.second = false;
    am.from = m.aFrom;
    am.to = m.aTo;
    const double y = stock.Apply(am);
    EXPECT_FALSE(m.motion == 0 && y > 1e-9) << "tool A " << y << " deep: " << m.line;
  }
}

// Faces of a drawn part, each from (u, h) to (u, h) in millimetres, and
// how far a point (drawing terms, millimetres) lies from the nearest.
using Faces = std::vector<std::array<double, 4>>;
double DistanceFromFaces(const Faces& faces, double u, double h) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const auto& [u1, h1, u2, h2] : faces) {
    const double du = u2 - u1, dh = h2 - h1;
    const double t = std::clamp(((u - u1) * du + (h - h1) * dh) / (du * du + dh * dh), 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(u - u1 - t * du, h - h1 - t * dh));
  }
  return nearest;
}

// Walks the ways among the interpreter's moves: the points of each rapid,
// 400 to it, past the first `skip` millimetres of its way (the rapids since
// the last feed; `unit` millimetres to the listing's unit). `visit` is
// handed the rapid, the point (the listing's unit) and whether a feed came
// before it, and answers false to leave the rest of that rapid. A move
// `leftOut` names (a drill's along the axis) is neither walked nor counted.
void WalkTheWays(const std::vector<Move>& moves, double unit, double skip,
                 const std::function<bool(const Move&, const ZX&, bool fed)>& visit,
                 const std::function<bool(const Move&)>& leftOut = nullptr) {
  double way = 0;
  bool fed = false;
  for (const Move& m : moves) {
    if (leftOut && leftOut(m)) continue;
    if (m.motion != 0) {
      way = 0;
      fed = true;
      continue;
    }
    const double length = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x) * unit;
    for (int s = 0; s <= 400 && length > 0; ++s) {
      const double along = length * s / 400;
      if (way + along < skip) continue;
      const double t = along / length;
      if (!visit(m, {m.from.z + (m.to.z - m.from.z) * t, m.from.x + (m.to.x - m.from.x) * t}, fed)) break;
    }
    way += length;
  }
}

// Whether a move runs along the axis in face turning: a drill's, whose
// moves are its cycle's.
bool AlongTheAxis(const Move& m) { return std::fabs(m.from.x) < 1e-9 && std::fabs(m.to.x) < 1e-9; }

// The move after the last feed of a run that ends at (endU, endH), drawing
// terms in millimetres (`unit` millimetres to the listing's unit): a feed
// off the face along the profile, towards larger u (`direction` 1) or
// smaller (-1), at least `length` long. The interpreter prints four
// decimals, an inch's a few thousandths of a millimetre.
void ExpectAFeedOffTheFace(const std::vector<Move>& moves, bool face, double unit, double endU, double endH,
                           double direction, double length, const std::string& listing) {
  auto drawn = [&](const ZX& p) {
    return face ? std::pair{std::fabs(p.x) * unit, p.z * unit} : std::pair{p.z * unit, std::fabs(p.x) * unit};
  };
  size_t last = moves.size();
  for (size_t i = 0; i < moves.size(); ++i) {
    const auto [u, h] = drawn(moves[i].to);
    if (moves[i].motion != 0 && std::fabs(u - endU) < 5e-3 && std::fabs(h - endH) < 5e-3) last = i;
  }
  ASSERT_LT(last + 1, moves.size()) << listing;
  const Move& off = moves[last + 1];
  const auto [u0, h0] = drawn(off.from);
  const auto [u1, h1] = drawn(off.to);
  EXPECT_NE(off.motion, 0) << off.line << "\n" << listing;
  EXPECT_NEAR(h1, h0, 5e-3) << off.line << "\n" << listing;
  EXPECT_GE((u1 - u0) * direction, length - 5e-3) << off.line << "\n" << listing;
}

}  // namespace

// A definition file that says where a way goes writes it through its rapid
// macros: each must be there, as one line, and the placeholders stand where
// a way can be planned (an approach leads to a run).
TEST(Ways, ThePlaceholdersNeedTheirRapidMacros) {
  const std::string frame = "name T\nBeginMacro\nStartCode\n%\nEnd\n";
  const std::string rapids = "BeginMacro\nRapidX\nG00 X<WayX>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n";
  const std::string withA = "BeginMacro\nRapidXA\nG00 X<WayX> A<WayX>\nEnd\nBeginMacro\nRapidZA\nG00 Z<WayZ> A<WayZ>\nEnd\n";
  const std::string home = "BeginMacro\nGoHome\n<WayHome>\nEnd\n";
  const std::string run = "BeginMacro\nFollow RUN\n<StartSection>\n<WayHome>\n<Approach>\n<EndOfStartSection>\n"
                          "<line>\nG01 X<EndX> Z<EndZ>\n<FinalizeSection>\n<wayhome>\n<EndOfFinalize>\nEnd\n";
  const std::string twoTools = "BeginMacro\nBoth OCI RUN\n<StartSection>\n<Approach>\n<EndOfStartSection>\n"
                               "<OCI>\nG01 X<EndX> Z<EndZ> A<EndA>\n<FinalizeSection>\n<WayHome>\n<EndOfFinalize>\nEnd\n";
  struct Case {
    std::string name, text, error;   // error empty: loads cleanly
  } cases[] = {
      {"no way, no rapid macros", frame, ""},
      {"ways and their rapid macros", frame + home + run + rapids, ""},
      {"a way without RapidZ", frame + home + "BeginMacro\nRapidX\nG00 X<WayX>\nEnd\n", "RapidZ"},
      {"a rapid macro of two lines", frame + home + "BeginMacro\nRapidX\nG00 X<WayX>\nG00 X<WayX>\nEnd\n" +
                                         "BeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n",
       "RapidX"},
      {"a two-tool run without tool A's rapids", frame + twoTools + rapids, "RapidXA"},
      {"a two-tool run with them", frame + twoTools + rapids + withA, ""},
      {"an approach in a plain macro", frame + rapids + "BeginMacro\nGoThere\n<Approach>\nEnd\n", "<Approach>"},
      {"an approach in the finalize section",
       frame + rapids + "BeginMacro\nFollow RUN\n<FinalizeSection>\n<Approach>\n<EndOfFinalize>\nEnd\n", "<Approach>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadPos(c.text);
    if (c.error.empty()) {
      for (const String& e : CamData.PosErrors) ADD_FAILURE() << ToUtf8(e);
      continue;
    }
    ASSERT_FALSE(CamData.PosErrors.empty());
    EXPECT_NE(ToUtf8(CamData.PosErrors.front()).find(c.error), std::string::npos) << ToUtf8(CamData.PosErrors.front());
  }
  // The run whose OCI line writes an A word is known as a two-tool run.
  LoadPos(frame + twoTools + rapids + withA + run);
  ASSERT_EQ(CamData.Macros.size(), 7u);
  EXPECT_TRUE(CamData.Macros[1].TwoTools);
  EXPECT_FALSE(CamData.Macros[6].TwoTools);
}

// A post of one's own with nothing but the placeholders and the rapid
// macros gets the same safe ways as the shipped one: from a reference point
// above the stock and from one below its top beside its end, which must go
// round the stock; two contour runs one after the other.
TEST(Ways, APostOfOnesOwnGetsSafeWaysFromThePlaceholders) {
  const std::string post =
      "name Own\nNumber N\nBeginVar\nWayZ>4.5\nWayX>4.5\nEndX>4.5\nEndZ>4.5\nRad>4.5\nEnd\n"
      "BeginMacro\nStartCode\n%\nG18 G90 G95\n#(<Inch>;=;1){G20}ELSE{G21}\nG07\nEnd\n"
      "BeginMacro\nEndCode\n<WayHome>\nM05\nM30\n%\nEnd\n"
      "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n"
      "BeginMacro\nContour RUN\n<StartSection>\nM05\n<WayHome>\nT1 M06\nS500 M03\n<Approach>\n<EndOfStartSection>\n"
      "<line>\nG01 X<EndX>*<2> Z<EndZ> F0.1\n<Cw>\nG03 X<EndX>*<2> Z<EndZ> R<Rad> F0.1\n"
      "<Ccw>\nG02 X<EndX>*<2> Z<EndZ> R<Rad> F0.1\n<FinalizeSection>\n<WayHome>\n<EndOfFinalize>\nEnd\n";
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      // (Z, radius): above the stock beyond its end; below its top beside it.
      for (const auto& [z, x] : {std::pair{130.0, 40.0}, std::pair{face ? 10.0 : 130.0, face ? 70.0 : 10.0}}) {
        SCOPED_TRACE(std::string(face ? "disc" : "shaft") + (inch ? " in inches" : "") + ", reference point Z" +
                     std::to_string(z) + " X" + std::to_string(x));
        const Drawing d = Bar(face, inch, z, x);
        LoadPos(post);
        ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
        const Generated g = Compile(d, {Item(u"Contour RUN"), Item(u"Contour RUN")});
        ExpectClearOfTheMaterial(d, g);
        // Home at the end, the way written only where the tool moves.
        const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(d.face));
        ASSERT_FALSE(p.moves.empty());
        EXPECT_NEAR(p.moves.back().to.z, d.Home().z, 1e-4);
        EXPECT_NEAR(p.moves.back().to.x, d.Home().x, 1e-4);
        for (const Move& m : p.moves)
          EXPECT_TRUE(m.from.z != m.to.z || m.from.x != m.to.x) << "a leg that goes nowhere: " << m.line;
      }
    }
  }
}

// A cycle of a post of one's own says where it starts with a "<WayTo>"
// line: the way there comes from the planner, along the profile at the
// reference point's height and then down (in face turning along Z first,
// then across), clear of the material. A line without both of its words is
// refused naming the line and the macro, a start inside the stock naming
// the point and where it would be clear.
TEST(Ways, APostOfOnesOwnNamesWhereACycleStarts) {
  const std::string head =
      "name Own\nNumber N\nBeginVar\nWayZ>4.5\nWayX>4.5\nPosZ>4.5\nPosX>4.5\nEnd\n"
      "BeginMacro\nStartCode\n%\nG18 G90 G95\n#(<Inch>;=;1){G20}ELSE{G21}\nG07\nEnd\n"
      "BeginMacro\nEndCode\n<WayHome>\nM05\nM30\n%\nEnd\n"
      "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n";
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "disc" : "shaft");
    const Drawing d = Bar(face, false, 130, 40);
    // Beside the part's end above the stock, or in front of the disc's face.
    const double z = face ? 30 : 90, x = face ? 60 : 50;
    LoadPos(head + "BeginMacro\nCut\nS500 M03\n<WayTo> Z<PosZ> X<PosX>\nG01 X<PosX>-<2> F0.1\n<WayHome>\nEnd\n");
    ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
    const Generated g = Compile(d, {Item(u"Cut", {{u"PosZ", z}, {u"PosX", x}})});
    ExpectClearOfTheMaterial(d, g);
    const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(d.face));
    size_t feed = 0;
    while (feed < p.moves.size() && p.moves[feed].motion == 0) ++feed;
    ASSERT_TRUE(feed >= 1 && feed < p.moves.size()) << Listing(g.Lines);
    // The rapid before the feed ends at the point named, having moved
    // only along X: down in longitudinal turning, across in face turning.
    const Move& last = p.moves[feed - 1];
    EXPECT_NEAR(last.to.z, z, 1e-4) << last.line;
    EXPECT_NEAR(last.to.x, x / 2, 1e-4) << last.line;
    EXPECT_EQ(last.from.z, last.to.z) << last.line;

    LoadPos(head + "BeginMacro\nCut\n<WayTo> Z<PosZ>\nG01 X<PosX> F0.1\nEnd\n");
    const Generated refused = Compile(d, {Item(u"Cut", {{u"PosZ", z}, {u"PosX", x}})});
    EXPECT_FALSE(refused.Result.Complete);
    EXPECT_EQ(ToUtf8(refused.Result.ErrorText),
              "Item 1, Cut: the line \"<WAYTO> Z<POSZ>\" of the macro \"Cut\" names no point for the way to go to: "
              "it needs a Z word and an X word, each with a number.");
  }
  // A start inside the stock, or on its surface (the Ø40 bar's), is
  // refused naming it and where it would be clear: the post's clearance
  // (1 mm) above the stock. Moved there as told, the cycle compiles.
  LoadPos(head + "BeginMacro\nCut\nS500 M03\n<WayTo> Z<PosZ> X<PosX>\nG01 X<PosX>-<2> F0.1\nEnd\n");
  const struct {
    double x;
    const char* says;
  } starts[] = {
      {30, "Item 1, Cut: the start of the cycle Z50 X30 (X as a diameter) lies inside the stock or the part: move it "
           "above diameter 42."},
      {40, "Item 1, Cut: the start of the cycle Z50 X40 (X as a diameter) lies on the surface of the stock or the "
           "part, closer to it than the post's clearance of 1 mm: move it above diameter 42."},
  };
  for (const auto& start : starts) {
    const Generated refused = Compile(Bar(false, false, 130, 40), {Item(u"Cut", {{u"PosZ", 50}, {u"PosX", start.x}})});
    EXPECT_FALSE(refused.Result.Complete);
    const std::string why = ToUtf8(refused.Result.ErrorText);
    EXPECT_EQ(why, start.says);
    const Generated moved =
        Compile(Bar(false, false, 130, 40), {Item(u"Cut", {{u"PosZ", 50}, {u"PosX", NumberAfter(why, "above diameter ")}})});
    ExpectClearOfTheMaterial(Bar(false, false, 130, 40), moved);
  }
}

// A run whose start section changes the tool itself (its T word with M6,
// M06 or M006, or glued to it) changes it at the reference point: a
// reference point inside the stock is told to move clear of it by the
// tool-change clearance (5 mm), not the way's 1 mm, once, and moved there
// the job compiles with the tool changed clear.
TEST(Ways, ARunChangingItsToolIsToldTheToolChangeClearanceHowEverItWritesM6) {
  for (const char* change : {"T1 M06", "T1 M6", "T1 M006", "T1M6"}) {
    SCOPED_TRACE(change);
    LoadPos(std::string("name Own\nNumber N\nToolChangeClearance 5\nBeginVar\nWayZ>4.5\nWayX>4.5\nEndX>4.5\n"
                        "EndZ>4.5\nEnd\n"
                        "BeginMacro\nStartCode\n%\nG18 G90 G95\n#(<Inch>;=;1){G20}ELSE{G21}\nG07\nEnd\n"
                        "BeginMacro\nEndCode\n<WayHome>\nM05\nM30\n%\nEnd\n"
                        "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n"
                        "BeginMacro\nContour RUN\n<StartSection>\nM05\n<WayHome>\n") +
            change +
            "\nS500 M03\n<Approach>\n<EndOfStartSection>\n<line>\nG01 X<EndX>*<2> Z<EndZ> F0.1\n"
            "<FinalizeSection>\n<WayHome>\n<EndOfFinalize>\nEnd\n");
    ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
    Drawing d = Bar(false, false, 50, 10);
    const Generated refused = Compile(d, {Item(u"Contour RUN")});
    ASSERT_FALSE(refused.Result.Complete);
    const std::string why = ToUtf8(refused.Result.ErrorText);
    EXPECT_NE(why.find("lies inside the stock or the part: move it at or above diameter 50 (X 25 in the Points "
                       "window, a radius)"),
              std::string::npos)
        << why;
    d.reference.y = NumberAfter(why.substr(why.find("move it")), "(X ");
    const Generated g = Compile(d, {Item(u"Contour RUN")});
    ExpectClearOfTheMaterial(d, g);
  }
}

// A word of the line that names the start holds one number: a damaged one
// names no point, rather than the number it begins with.
TEST(Ways, ADamagedNumberOfTheStartNamesNoPoint) {
  const std::string head =
      "name Own\nNumber N\nBeginVar\nWayZ>4.5\nWayX>4.5\nPosZ>4.5\nEnd\n"
      "BeginMacro\nStartCode\n%\nG18 G90 G95\n#(<Inch>;=;1){G20}ELSE{G21}\nG07\nEnd\n"
      "BeginMacro\nEndCode\nM05\nM30\n%\nEnd\n"
      "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n";
  for (const char* word : {"X1.2.3", "X60-2", "X-", "X.", "X--60"}) {
    SCOPED_TRACE(word);
    LoadPos(head + "BeginMacro\nCut\nS500 M03\n<WayTo> Z<PosZ> " + word + "\nG01 X50 F0.1\nEnd\n");
    ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
    const Generated g = Compile(Bar(false, false, 130, 40), {Item(u"Cut", {{u"PosZ", 90}})});
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_NE(ToUtf8(g.Result.ErrorText).find("names no point for the way to go to"), std::string::npos)
        << ToUtf8(g.Result.ErrorText);
  }
}

// The ways follow the tool wherever the lines' sequence numbers leave the
// words after them: numbered with a small n the tool moves as with N, and
// so do the ways planned from where it stands. Another letter the control
// would not read, and neither does the check, with or without a stock.
TEST(Ways, TheSequenceLetterLeavesTheWaysAlone) {
  const std::string post =
      "name Own\nNumber Y\nLetter %s\nBeginVar\nWayZ>4.5\nWayX>4.5\nEndX>4.5\nEndZ>4.5\nEnd\n"
      "BeginMacro\nStartCode\n%%\nG18 G90 G95\nG21\nG07\nEnd\n"
      "BeginMacro\nEndCode\n<WayHome>\nM05\nM30\nEnd\n"
      "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n"
      "BeginMacro\nContour RUN\n<StartSection>\nM05\n<WayHome>\nT1 M06\nS500 M03\n<Approach>\n<EndOfStartSection>\n"
      "<line>\nG01 X<EndX>*<2> Z<EndZ> F0.1\n<FinalizeSection>\n<WayHome>\n<EndOfFinalize>\nEnd\n";
  auto compile = [&](const char* letter) {
    char text[2048];
    std::snprintf(text, sizeof text, post.c_str(), letter);
    LoadPos(text);
    EXPECT_TRUE(CamData.PosErrors.empty());
    Drawing d = Bar(false, false, 130, 40);
    d.stock = oWHCad{0, 0};
    return Compile(d, {Item(u"Contour RUN"), Item(u"Contour RUN")});
  };
  const Generated n = compile("N"), q = compile("n");
  ASSERT_TRUE(n.Result.Complete) << ToUtf8(n.Result.ErrorText);
  ASSERT_TRUE(q.Result.Complete) << ToUtf8(q.Result.ErrorText);
  ASSERT_EQ(q.Lines.size(), n.Lines.size()) << Listing(q.Lines);
  for (size_t i = 0; i < n.Lines.size(); ++i) {
    String line = q.Lines[i];
    if (!line.empty() && line[0] == u'n') line[0] = u'N';
    EXPECT_EQ(ToUtf8(line), ToUtf8(n.Lines[i]));
  }
  // A letter the control reads as no line number would make lines it
  // refuses: the post is refused at its line when it loads, not each
  // compilation at the listing's first line.
  for (const char* letter : {"O", "NN"}) {
    SCOPED_TRACE(letter);
    char text[2048];
    std::snprintf(text, sizeof text, post.c_str(), letter);
    try {
      LoadPos(text);
      ADD_FAILURE() << "loaded";
    } catch (const ECamFileError& e) {
      EXPECT_EQ(e.Message().rfind(u"Line 3: the letter of the line numbers must be N", 0), 0u) << ToUtf8(e.Message());
    }
  }
  // The runs moved the tool away from the reference point: the way home
  // after each is written.
  EXPECT_GE(std::count_if(n.Lines.begin(), n.Lines.end(), [](const String& l) { return l.find(u"X80") != String::npos; }),
            2);
}

// Without a stock only the drawing's layers tell a way where the material
// is: every layer counts, the ones no item follows too. A collar drawn on
// a layer of its own stands between the reference point and the run's
// start; the way in climbs over it, and it goes lower where the collar is
// not drawn.
TEST(Ways, AWayWithoutAStockGoesOverEveryLayer) {
  LoadPos("name Own\nNumber Y\nLetter N\nBeginVar\nWayZ>4.5\nWayX>4.5\nEndX>4.5\nEndZ>4.5\nEnd\n"
          "BeginMacro\nStartCode\n%\nG18 G90 G95\nG21\nG07\nEnd\n"
          "BeginMacro\nEndCode\n<WayHome>\nM05\nM30\nEnd\n"
          "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n"
          "BeginMacro\nContour RUN\n<StartSection>\nM05\n<WayHome>\nT1 M06\nS500 M03\n<Approach>\n"
          "<EndOfStartSection>\n<line>\nG01 X<EndX>*<2> Z<EndZ> F0.1\n<FinalizeSection>\n<WayHome>\n"
          "<EndOfFinalize>\nEnd\n");
  ASSERT_TRUE(CamData.PosErrors.empty());
  // The lowest any rapid move passes over the collar's Z 40 to 60.
  auto lowestOverCollar = [](const Drawing& d, const Generated& g) {
    double lowest = std::numeric_limits<double>::infinity();
    for (const Move& m : machining::ReadListing(g.Lines, d.Home(), machining::Door(d.face)).moves)
      for (int k = 0; m.motion == 0 && k <= 200; ++k) {
        const double z = m.from.z + (m.to.z - m.from.z) * k / 200, x = m.from.x + (m.to.x - m.from.x) * k / 200;
        if (z >= 40 && z <= 60) lowest = std::min(lowest, x);
      }
    return lowest;
  };
  Drawing d = Bar(false, false, 130, 30);
  d.stock = oWHCad{0, 0};
  const Generated low = Compile(d, {Item(u"Contour RUN")});
  ASSERT_TRUE(low.Result.Complete) << ToUtf8(low.Result.ErrorText);
  EXPECT_LT(lowestOverCollar(d, low), 35);
  // The collar, on layer 7, 35 high: a way from the reference point at
  // radius 30 cannot pass over it, and one from above it does.
  d.layers[6] = {Line(40, 40, 40, 15), Line(40, 15, 40, 35), Line(40, 35, 60, 35), Line(60, 35, 60, 15),
                 Line(60, 15, 60, 40)};
  const Generated blocked = Compile(d, {Item(u"Contour RUN")});
  EXPECT_FALSE(blocked.Result.Complete);
  EXPECT_NE(blocked.Result.ErrorText.find(u"move the reference point at or above diameter 72 (X 36 in the Points window, a radius)"), String::npos)
      << ToUtf8(blocked.Result.ErrorText);
  d.reference = {130, 40};
  const Generated over = Compile(d, {Item(u"Contour RUN")});
  ASSERT_TRUE(over.Result.Complete) << ToUtf8(over.Result.ErrorText);
  EXPECT_GE(lowestOverCollar(d, over), 35);
}

// The shipped post: its ways come from the placeholders, with no way
// spelled out and no guard of one turning mode against the other.
TEST(Ways, TheShippedPostSpellsOutNoWay) {
  LoadDefaultPost();
  for (const String& e : CamData.PosErrors) ADD_FAILURE() << ToUtf8(e);
  for (const String& l : *CamData.PosLines) {
    if (!l.empty() && l[0] == u';') continue;
    const std::string line = ToUtf8(UpperCase(l));
    EXPECT_FALSE(line.find("100000") != std::string::npos && line.find("G00") != std::string::npos) << line;
    EXPECT_EQ(line.find("AWAY"), std::string::npos) << line;
    EXPECT_EQ(line.find("HOMECLEAR"), std::string::npos) << line;
    EXPECT_EQ(line.find("APPROACHCLEAR"), std::string::npos) << line;
  }
}

// A two-tool run sends tool A to a clear height before the slide moves
// along the profile, and plans every leg for both tools: with the reference
// point beside and below the stock and tool A 40 mm behind (or 5.3 ahead),
// tool A neither runs into the finished section nor through the bar, or the
// run is refused saying where the reference point would be clear.
TEST(Ways, BothToolsOfATwoToolRunComeAndGoClear) {
  int compiled = 0;
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      for (const char16_t* caption : {u"Two tools, X leading", u"Two tools, A leading"}) {
        for (const auto& [z, x, td] : {std::tuple{110.0, 12.0, -40.0}, std::tuple{130.0, 40.0, -40.0},
                                       std::tuple{130.0, 40.0, 5.3}}) {
          SCOPED_TRACE(std::string(face ? "disc, " : "shaft, ") + (inch ? "inches, " : "") + ToUtf8(caption) +
                       ", reference point Z" + std::to_string(z) + " X" + std::to_string(x) + ", distance " +
                       std::to_string(td));
          LoadDefaultPost();
          const Drawing d = face ? Bar(true, inch, 40, 70) : Bar(false, inch, z, x);
          const double k = 1 / d.unit;
          const Generated g =
              Compile(d, {FromCatalogue(caption, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", td * k}})});
          if (!g.Result.Complete) {
            // Refused, never for a way it let tool A take.
            const std::string why = ToUtf8(g.Result.ErrorText);
            EXPECT_EQ(why.find("rapid move runs"), std::string::npos) << why;
            continue;
          }
          ++compiled;
          ExpectClearOfTheMaterial(d, g, true, td * k);
        }
      }
    }
  }
  EXPECT_GE(compiled, 8);
}

// Ways and points are planned against the material as the listing has left
// it: after two roughing passes have brought the Ø40 bar to Ø32 (two facing
// passes a disc's face from Z20 to Z16), a rapid to Ø37 (to Z17) is clear,
// and so is a reference point between the old and the new surface, which
// the way of a contour run passes over.
TEST(Ways, WaysArePlannedAgainstTheMaterialAsTheListingLeftIt) {
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(face ? "disc" : "shaft") + (inch ? " in inches" : ""));
      LoadDefaultPost();
      const double k = inch ? 1 / 25.4 : 1;
      std::vector<oITMItem> passes;
      for (int pass : {1, 2})
        passes.push_back(face ? FromCatalogue(u"Facing pass", {{u"StockZ", 20 * k}, {u"Pass", pass}, {u"Depth", 2 * k}})
                              : FromCatalogue(u"Roughing pass", {{u"StockD", 40 * k}, {u"Pass", pass}, {u"Depth", 2 * k}}));
      // A rapid between the old surface and the new one.
      {
        const Drawing d = Bar(face, inch, face ? 40 : 130, face ? 70 : 40);
        std::vector<oITMItem> program = passes;
        program.push_back(face ? FromCatalogue(u"Rapid to point", {{u"PosZ", 17 * k}, {u"PosX", 60 * k}})
                               : FromCatalogue(u"Rapid to point", {{u"PosZ", 50 * k}, {u"PosX", 37 * k}}));
        const Generated g = Compile(d, program);
        ExpectClearOfTheMaterial(d, g);
        // Before the passes the same point lies in the bar.
        const Generated before = Compile(d, {program.back()});
        EXPECT_FALSE(before.Result.Complete) << Listing(before.Lines);
      }
      // The approach points and the reference point at Ø39 beside the
      // shaft's ends, its left one on its left face (at Z19.5 beside the
      // disc), far enough above what the passes leave for the ways to keep
      // the post's clearance (1 mm) from it: the passes come from the
      // right (from the outside), where the way is clear, and each goes
      // home over what it has cut; the contour's ways run over the passes,
      // where before them they would run through the bar.
      {
        Drawing d = face ? Bar(true, inch, 19.5, 70) : Bar(false, inch, 130, 19.5);
        for (oLCObject& layer : d.layers) {
          layer.front().StartPoint.y = 19.5 * k;
          layer.back().EndPoint.y = 19.5 * k;
        }
        std::vector<oITMItem> program;
        for (int pass : {1, 2})
          program.push_back(face ? FromCatalogue(u"Facing pass from the outside",
                                                 {{u"StockZ", 20 * k}, {u"Pass", pass}, {u"Depth", 2 * k}})
                                 : FromCatalogue(u"Roughing pass from the right",
                                                 {{u"StockD", 40 * k}, {u"Pass", pass}, {u"Depth", 2 * k}}));
        program.push_back(FromCatalogue(u"Contour left to right"));
        const Generated g = Compile(d, program);
        ExpectClearOfTheMaterial(d, g);
        const Generated before = Compile(d, {program.back()});
        EXPECT_FALSE(before.Result.Complete) << Listing(before.Lines);
        // The approach point lies in the bar: the shaft's on its left face
        // (left of it the bar goes on into the spindle), the disc's in front
        // of its face.
        EXPECT_NE(ToUtf8(before.Result.ErrorText).find("let the lead-in start"), std::string::npos)
            << ToUtf8(before.Result.ErrorText);
      }
    }
  }
}

// A blocked way says what to change: a reference point inside the stock
// says so and where it would be clear; an approach point inside the stock
// asks for a lead-in that starts clear of it; a way that no level keeps
// clear asks for a reference point above the material (in front of it in
// face turning).
TEST(Ways, ABlockedWaySaysWhereAClearPointWouldBe) {
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(face ? "disc" : "shaft") + (inch ? " in inches" : ""));
      const double k = inch ? 1 / 25.4 : 1;
      // Clear of the stock by the post's clearance (1 mm): above diameter
      // 42, or beyond Z21 (on its surface a point is in it); a reference
      // point where the tool is changed by the post's tool-change clearance
      // (5 mm): above diameter 50, or beyond Z25.
      // A diameter is named with the radius the field takes: the Points
      // window's X, a layer's height.
      const std::string clear = face ? "beyond Z" + Advised(21 * k)
                                     : "at or above diameter " + Advised(42 * k) + " (a height of " + Advised(21 * k) +
                                           " in the layer's drawing, a radius)";
      const std::string clearForAChange =
          face ? "beyond Z" + Advised(25 * k)
               : "at or above diameter " + Advised(50 * k) + " (X " + Advised(25 * k) + " in the Points window, a radius)";
      // A way keeps the post's clearance (1 mm) from the material: a
      // reference point that lets it do so stands that much higher.
      const std::string clearWay =
          "at or above diameter " + Advised(42 * k) + " (X " + Advised(21 * k) + " in the Points window, a radius)";
      struct Case {
        std::string name;
        Drawing d;
        std::vector<oITMItem> program;
        std::string says;
      };
      LoadDefaultPost();
      std::vector<Case> cases;
      cases.push_back({"reference point in the stock", face ? Bar(true, inch, 10, 30) : Bar(false, inch, 50, 10),
                       {FromCatalogue(u"Tool change")},
                       "the reference point at Z" + Shown((face ? 10 : 50) * k) + " X" + Shown((face ? 60 : 20) * k) +
                           " (X as a diameter) lies inside the stock or the part: move it " + clearForAChange});
      // A run changes the tool at the reference point too: one advice
      // keeps both clearances.
      cases.push_back({"reference point in the stock before a run", face ? Bar(true, inch, 10, 30) : Bar(false, inch, 50, 10),
                       {FromCatalogue(u"Contour left to right")}, "lies inside the stock or the part: move it " + clearForAChange});
      Drawing inStock = Bar(face, inch, face ? 40 : 130, face ? 70 : 40);
      inStock.layers[0].front().StartPoint = face ? oMyPoint{10 * k, 18 * k} : oMyPoint{10 * k, 18 * k};
      cases.push_back({"approach point in the stock", inStock, {FromCatalogue(u"Contour left to right")},
                       "lies inside the stock or the part: let the lead-in start " + clear + "."});
      // Near the far end the lead-in may start past it.
      Drawing farInStock = Bar(face, inch, face ? 40 : 130, face ? 70 : 40);
      farInStock.layers[0].back().EndPoint = face ? oMyPoint{45 * k, 18 * k} : oMyPoint{95 * k, 18 * k};
      cases.push_back({"approach point in the stock near its end", farInStock, {FromCatalogue(u"Contour right to left")},
                       "let the lead-in start " + clear +
                           (face ? " or outside diameter " + Advised(100 * k) + " (" + Advised(50 * k) + " in the layer's drawing, a radius)"
                                 : " or beyond Z" + Shown(101 * k))});
      // Approach points below the top beside the stock, and a reference
      // point below it beyond the end: no level clears the stock.
      Drawing low = Bar(face, inch, face ? 19 : 110, face ? 70 : 12);
      for (oLCObject& layer : low.layers) {
        layer.front().StartPoint = face ? oMyPoint{0, 21 * k} : oMyPoint{-5 * k, 18 * k};
        layer.back().EndPoint = face ? oMyPoint{55 * k, 19 * k} : oMyPoint{106 * k, 18 * k};
      }
      if (!face) {
        cases.push_back({"no level clears the stock", low, {FromCatalogue(u"Contour left to right")},
                         "runs through the stock or the part: move the reference point " + clearWay});
        // Tool A 40 mm behind tool X, which comes at the reference point's
        // diameter from beyond the end: tool A would run through the bar.
        cases.push_back({"tool A's way through the bar", Bar(false, inch, 110, 12),
                         {FromCatalogue(u"Two tools, A leading",
                                        {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", -40 * k}})},
                         "to the first step of tool X at Z" + Shown(146 * k) +
                             " through the stock or the part: move the reference point " + clearWay});
      }
      // On the stock's surface (the bar's top, the disc's face) it is as
      // close to the stock as a point may be: moved as told, the tool is
      // changed clear of it.
      const Drawing onSurface = face ? Bar(true, inch, 20, 30) : Bar(false, inch, 50, 20);
      cases.push_back({"reference point on the stock's surface", onSurface, {FromCatalogue(u"Tool change")},
                       "the reference point at Z" + Shown((face ? 20 : 50) * k) + " X" + Shown((face ? 60 : 40) * k) +
                           " (X as a diameter) lies on the surface of the stock or the part, closer to it than the "
                           "post's clearance of " + Shown(k) + (inch ? " in" : " mm") + ": move it " + clearForAChange});
      for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Generated g = Compile(c.d, c.program);
        EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
        const std::string why = ToUtf8(g.Result.ErrorText);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        // The refusal names the item by its place and caption.
        EXPECT_EQ(why.rfind("Item " + std::to_string(c.program.size()) + ", " + ToUtf8(Trim(c.program.back().Caption)) + ": ", 0), 0u) << why;
        if (c.name != "reference point on the stock's surface") continue;
        // The reference point typed where the advice says: its Z in front
        // of the disc, its X (a radius) above the bar.
        Drawing moved = c.d;
        moved.reference.y = NumberAfter(why.substr(why.find("move it")), face ? "move it beyond Z" : "(X ");
        const Generated followed = Compile(moved, c.program);
        ExpectClearOfTheMaterial(moved, followed);
      }
    }
  }
}


// A way refused while it is planned leaves no line of the refused item in
// the listing, as a refusal of the check leaves none: the listing is the
// items before it and the error line. Refused at a run's approach (its
// approach point in the stock) and halfway through a run (a screw's way
// between its passes), after a tool change that stays. The shipped screw
// refuses such passes itself before it writes a move: a copy of the post
// without that check leaves them to the planner.
TEST(Ways, ARefusedWayLeavesNoLineOfItsItem) {
  const struct {
    const char* what;
    bool face;
    std::function<void(Drawing&, double k)> shape;
    const char16_t* run;
    std::vector<std::pair<const char16_t*, Extended>> values;
    const char* leftOut = nullptr;   // lines of the shipped post left out
  } rows[] = {
      {"an approach point in the stock", false,
       [](Drawing& d, double k) {
         for (oLCObject& l : d.layers) l.front().StartPoint = oMyPoint{10 * k, 18 * k};
       },
       u"Contour left to right",
       {{u"Layer", 1}}},
      {"a screw's passes 0.5 in front of the disc", true,
       [](Drawing& d, double k) {
         oLCObject layer = {Line(5, 20.5, 5, 20), Line(5, 20, 45, 20), Line(45, 20, 50, 25)};
         for (oLCObjectR& e : layer) e.ThreeD = 2;
         d.layers = Layers(Scaled(layer, k));
       },
       u"Screw from the right",
       {{u"Layer", 1}, {u"Screw", 2}},
       "THE LEFT APPROACH POINT Z<BeginZ> MUST LIE"},
      // The post's own refusal (a '!' line) takes back the item's lines
      // just as the planner's does.
      {"a screw's approach point refused by the post itself", true,
       [](Drawing& d, double k) {
         oLCObject layer = {Line(5, 20.5, 5, 20), Line(5, 20, 45, 20), Line(45, 20, 50, 25)};
         for (oLCObjectR& e : layer) e.ThreeD = 2;
         d.layers = Layers(Scaled(layer, k));
       },
       u"Screw from the right",
       {{u"Layer", 1}, {u"Screw", 2}}},
  };
  for (const auto& row : rows)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      LoadDefaultPost();
      if (row.leftOut) {
        std::ifstream shipped(KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/ISOLathe.pos", std::ios::binary);
        std::string copy, line;
        while (std::getline(shipped, line))
          if (line.find(row.leftOut) == std::string::npos) copy += line + "\n";
        TCamTempFolder dir;
        LoadPostProcessorFile(dir.Write("copy.pos", copy));
        ParsePostProcessor();
        ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
      }
      Drawing d = row.face ? Bar(true, inch, 30, 130) : Bar(false, inch, 130, 40);
      row.shape(d, 1 / d.unit);
      const Generated before = Compile(d, {FromCatalogue(u"Tool change")});
      ASSERT_TRUE(before.Result.Complete) << ToUtf8(before.Result.ErrorText);
      const Generated refused =
          Compile(d, {FromCatalogue(u"Tool change"), FromCatalogue(row.run, row.values)});
      ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
      ASSERT_FALSE(refused.Lines.empty());
      EXPECT_TRUE(refused.Lines.back().starts_with(u"Compilation error - Item 2, ")) << Listing(refused.Lines);
      // The lines before the error are the tool change's listing up to its
      // end code: all of the tool change, nothing of the run.
      const std::vector<String> kept(refused.Lines.begin(), refused.Lines.end() - 1);
      size_t change = 0;
      while (change < before.Lines.size() && before.Lines[change].find(u"M06") == String::npos) ++change;
      ASSERT_LT(change, kept.size()) << Listing(refused.Lines);
      ASSERT_LE(kept.size(), before.Lines.size()) << Listing(refused.Lines);
      EXPECT_TRUE(std::equal(kept.begin(), kept.end(), before.Lines.begin()))
          << "refused:\n" << Listing(refused.Lines) << "alone:\n" << Listing(before.Lines);
    }
}

namespace {

// The shipped chucks and tailstocks, by name.
struct ShippedOutlines {
  oSpindle chucks, tailstocks;
  ShippedOutlines() {
    const std::string data = KESTRANE_SOURCE_DIR "/program/System/data/";
    LoadOutlineFile(chucks, FromUtf8(data + "spindle.dat"));
    LoadOutlineFile(tailstocks, FromUtf8(data + "tailstock.dat"));
  }
  static std::vector<TPoint> Named(const oSpindle& set, const char* name) {
    for (const oObject& o : set.Objects)
      if (ToUtf8(o.Name) == name) return o.vertices;
    ADD_FAILURE() << "no outline " << name;
    return {};
  }
};

// The solids the check builds from a drawing's outlines: the chuck's from
// the stock's left face (its back in face turning), the tailstock's from
// its other end, in the drawing's unit.
std::vector<machining::Solid> Fixtures(const Drawing& d) {
  const double length = d.face ? double(d.stock.height) : double(d.stock.width);
  std::vector<machining::Solid> solids;
  for (const auto& [outline, shift] : {std::pair{&d.spindle, 0.0}, std::pair{&d.tailstock, length}}) {
    std::vector<ZX> corners;
    for (const TPoint& v : *outline) corners.push_back({double(v.x) / d.unit + shift, double(v.y) / d.unit});
    if (corners.size() >= 3) solids.emplace_back(corners);
  }
  return solids;
}

// No move of tool X comes closer to the chuck or the tailstock than
// `clearance` millimetres.
void ExpectClearOfTheFixtures(const Drawing& d, const Generated& g, double clearance = 1) {
  const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(d.face));
  for (const machining::Solid& s : Fixtures(d))
    for (const Move& m : p.moves)
      if (m.motion <= 1) {
        EXPECT_GE(s.Clearance(m.from, m.to) * d.unit, clearance - 1e-6) << m.line;
      }
}

// The new drawing as the program makes it, in the unit asked for.
Drawing NewDrawing(bool face, bool inch) {
  TDrawSetup setup;
  setup.Inch = inch;
  // The sizes the new drawing's dialog offers, handed on in millimetres.
  TDrawCurve dc(&setup, nullptr, face ? 50 : 500, face ? 200 : 50, 800, 600, face, face ? 10 : 0);
  Drawing d;
  d.face = face;
  d.unit = inch ? 25.4 : 1;
  d.layers = dc.LCObjects;
  d.stock = dc.WHCad;
  d.reference = dc.ReferencniBod;
  return d;
}

}  // namespace

// The new drawing's defaults compile with every chuck and tailstock the
// program ships that can hold their stock (the collet cannot: it is told
// before any item), or none: both contours and both two-tool runs, in both
// turning modes and units. The stock stands out of the jaws, so that the
// tool turns it to its left face and leaves it with room to spare; the
// face's approach point lies straight above the face's inner edge, beside
// a centre. No move comes closer to a chuck or a tailstock than the
// shipped post's clearance; the lathe and the interpreter read the same.
TEST(Ways, TheNewDrawingsDefaultsCompileWithEveryShippedChuckAndTailstock) {
  const ShippedOutlines shipped;
  ASSERT_EQ(shipped.chucks.Objects.size(), 3u);
  ASSERT_EQ(shipped.tailstocks.Objects.size(), 2u);
  for (bool face : {false, true})
    for (bool inch : {false, true})
      for (int chuck = -1; chuck < 3; ++chuck)
        for (int tailstock = -1; tailstock < 2; ++tailstock) {
          Drawing d = NewDrawing(face, inch);
          if (chuck >= 0) d.spindle = shipped.chucks.Objects[size_t(chuck)].vertices;
          if (tailstock >= 0) d.tailstock = shipped.tailstocks.Objects[size_t(tailstock)].vertices;
          for (const char16_t* run :
               {u"Contour left to right", u"Contour right to left", u"Two tools, X leading", u"Two tools, A leading"}) {
            SCOPED_TRACE(std::string(face ? "face turning" : "longitudinal") + (inch ? ", inches, " : ", ") +
                         (chuck >= 0 ? ToUtf8(shipped.chucks.Objects[size_t(chuck)].Name) : "no chuck") + ", " +
                         (tailstock >= 0 ? ToUtf8(shipped.tailstocks.Objects[size_t(tailstock)].Name) : "no tailstock") +
                         ", " + ToUtf8(run));
            LoadDefaultPost();
            const bool twoTools = String(run).starts_with(u"Two");
            const Generated g = Compile(d, {twoTools ? FromCatalogue(run, {{u"LayerX", 1}, {u"LayerA", 2}}) : FromCatalogue(run)});
            // The collet's nose is Ø36: neither default stock fits it.
            if (chuck == 2) {
              EXPECT_FALSE(g.Result.Complete);
              EXPECT_EQ(ToUtf8(g.Result.ErrorText).rfind("Start code: the stock, ", 0), 0u) << ToUtf8(g.Result.ErrorText);
              EXPECT_NE(ToUtf8(g.Result.ErrorText).find("cannot be held in the chuck"), std::string::npos);
              continue;
            }
            ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
            // The interpreter once a drawing: the runs' listings differ
            // from one outline to the next only where a way does.
            if (chuck == 1 && tailstock == 1) ExpectClearOfTheMaterial(d, g, twoTools, 0);
            ExpectClearOfTheFixtures(d, g);
          }
        }
}

// A way home from beside the live centre to a reference point beyond it,
// and back to the left approach point, would run at the reference point's
// diameter through the centre's body: it goes over it instead, by the
// post's clearance (1 mm as shipped and where a post states none, 5 mm
// where it says so).
TEST(Ways, AWayGoesOverTheTailstockByThePostsClearance) {
  const ShippedOutlines shipped;
  for (bool inch : {false, true})
    for (double clearance : {1.0, 5.0}) {
      SCOPED_TRACE(std::string(inch ? "inches" : "millimetres") + ", clearance " + std::to_string(clearance));
      Drawing d = Bar(false, inch, 320, 20);
      const double k = 1 / d.unit;
      for (oLCObject& layer : d.layers) layer.back().EndPoint = {106 * k, 12 * k};
      d.tailstock = ShippedOutlines::Named(shipped.tailstocks, "Live centre MK4");
      LoadDefaultPost();
      CamData.Setup.FixtureClearance = clearance;
      const Generated g = Compile(d, {FromCatalogue(u"Contour left to right")});
      ExpectClearOfTheMaterial(d, g);
      ExpectClearOfTheFixtures(d, g, clearance);
      // Both ways pass the centre's body (Ø68) at its clearance.
      const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false));
      int over = 0;
      for (const Move& m : p.moves)
        if (m.motion == 0 && m.from.x == m.to.x && std::max(m.from.z, m.to.z) > 280 * k) {
          EXPECT_NEAR(m.to.x * d.unit, 34 + clearance, 0.01) << m.line;
          ++over;
        }
      EXPECT_EQ(over, 2) << Listing(g.Lines);
    }
}

// A reference point closer to the live centre than the post's clearance
// (0.5 mm above its Ø48 section) is refused, the way to the run's approach
// point naming the centre and what to move.
TEST(Ways, AReferencePointBesideTheTailstockIsRefused) {
  const ShippedOutlines shipped;
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    Drawing d = Bar(false, inch, 150, 24.5);
    const double k = 1 / d.unit;
    d.tailstock = ShippedOutlines::Named(shipped.tailstocks, "Live centre MK4");
    LoadDefaultPost();
    // The start code changes the tool at the reference point, which the
    // tool-change clearance would refuse first: only the way is judged here.
    CamData.Setup.ToolChangeClearance = 0;
    const Generated g = Compile(d, {FromCatalogue(u"Contour left to right")});
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_EQ(ToUtf8(g.Result.ErrorText),
              "Item 1, Contour left to right: the way from the tool at Z" + Shown(150 * k) + " X" + Shown(49 * k) +
                  " to the approach point Z0 X" + Shown(50 * k) + " (X as a diameter) comes closer than " + Shown(k) +
                  (inch ? " in" : " mm") + " to the tailstock: move the reference point or that point clear of it.");
    // 1.5 mm above it, it keeps clear.
    d.reference.y = 25.5 * k;
    const Generated clear = Compile(d, {FromCatalogue(u"Contour left to right")});
    ExpectClearOfTheMaterial(d, clear);
    ExpectClearOfTheFixtures(d, clear);
  }
}

// TNCGenerator::EmitWay (a "<WayTo>" line), TWayPlanner::Clearest:
// A cycle comes to where it starts by a way the planner plans: over the
// chuck and the tailstock by the post's clearance, then down at its own Z.
// A Ø40 x 200 bar in the 160 chuck with a live centre, the part Ø30 from
// Z10, the reference point Z240 X80 beyond the centre's body: the part off
// at Z5 to a Ø3 pip and the groove at Z190 each come down to their clear
// diameter (Ø46, below the centre's body) at their own Z, never at the
// reference point's Z inside the centre.
TEST(Ways, ACycleComesOverTheFixturesAndDownAtItsOwnZ) {
  const ShippedOutlines shipped;
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    const double k = 1 / d.unit;
    d.stock = {200 * k, 40 * k};
    for (oLCObject& layer : d.layers)
      layer = {Line(10 * k, 25 * k, 10 * k, 15 * k), Line(10 * k, 15 * k, 200 * k, 15 * k),
               Line(200 * k, 15 * k, 205 * k, 25 * k)};
    d.reference = {240 * k, 40 * k};
    d.spindle = ShippedOutlines::Named(shipped.chucks, "Three-jaw chuck 160");
    d.tailstock = ShippedOutlines::Named(shipped.tailstocks, "Live centre MK4");
    const struct {
      const char16_t* caption;
      std::vector<std::pair<const char16_t*, Extended>> values;
      double z, diameter;   // where the cycle starts, in millimetres
    } cycles[] = {
        {u"Part off", {{u"PtZ", 5 * k}, {u"PtD", 3 * k}, {u"PtClearD", 46 * k}}, 5, 46},
        {u"Groove", {{u"GrZ", 190 * k}, {u"GrD", 32 * k}, {u"GrClearD", 46 * k}}, 190, 46},
    };
    for (const auto& c : cycles) {
      SCOPED_TRACE(ToUtf8(c.caption));
      LoadDefaultPost();
      const Generated g = Compile(d, {FromCatalogue(c.caption, c.values)});
      ExpectClearOfTheMaterial(d, g);
      ExpectClearOfTheFixtures(d, g);
      // The rapid down to the clear diameter runs at the cycle's Z.
      const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false));
      int down = 0;
      for (const Move& m : p.moves)
        if (m.motion == 0 && m.from.x > m.to.x && std::fabs(m.to.x * d.unit - c.diameter / 2) < 1e-3) {
          EXPECT_NEAR(m.to.z * d.unit, c.z, 1e-3) << m.line;
          EXPECT_NEAR(m.from.z, m.to.z, 1e-9) << m.line;
          ++down;
        }
      EXPECT_EQ(down, 1) << Listing(g.Lines);
    }
  }
}

// An approach point the user gave whose lead-in runs into the bar held in
// the spindle (a shaft drawn by hand, Ø25 x 120, beginning at Ø15, with the
// new drawing's left approach point Z-5 X50), or that stands closer to a
// centre than the post's clearance (a face's inner edge approached from the
// axis), is refused naming the point as the Points window does and a value
// that keeps clear; moved there, the drawing compiles.
TEST(Ways, AnApproachPointInTheWayIsNamedWithAValueThatWorks) {
  const ShippedOutlines shipped;
  for (bool face : {false, true})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(face ? "face turning" : "longitudinal") + (inch ? ", inches" : ""));
      Drawing d;
      d.face = face;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      std::string says;
      oLCObject layer;
      if (!face) {
        d.stock = {120 * k, 25 * k};
        layer = {Line(-5, 25, 0, 7.5), Line(0, 7.5, 10, 7.5), Line(10, 7.5, 10, 12.5), Line(10, 12.5, 120, 12.5),
                 Line(120, 12.5, 125, 25)};
        d.reference = {140 * k, 30 * k};
        says = "the lead-in from the left approach point Z" + Shown(-5 * k) + " X" + Shown(50 * k) +
               " (X as a diameter) runs into the bar held in the spindle: move the left approach point to Z \u2265 0 "
               "in the Points window";
      } else {
        d.stock = {100 * k, 50 * k};
        layer = {Line(0, 55, 5, 50), Line(5, 50, 100, 50), Line(100, 50, 105, 55)};
        d.reference = {120 * k, 35 * k};
        d.tailstock = ShippedOutlines::Named(shipped.tailstocks, "Live centre MK4");
        says = "the left approach point Z" + Shown(55 * k) + " X0 (X as a diameter) or its lead-in comes closer than " +
               Shown(k) + (inch ? " in" : " mm") + " to the tailstock: move the left approach point to X \u2265 " +
               (inch ? "0.4" : "10") + " in the Points window";
      }
      d.layers = Layers(Scaled(layer, k));
      LoadDefaultPost();
      const Generated g = Compile(d, {FromCatalogue(u"Contour left to right")});
      EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
      EXPECT_EQ(ToUtf8(g.Result.ErrorText), "Item 1, Contour left to right: " + says + ".");
      // Moved as the refusal says: rounded to a whole millimetre, or a
      // twentieth of an inch, away from the centre.
      for (oLCObject& l : d.layers) l.front().StartPoint.x = face ? (inch ? 0.2 : 5) : 0;
      const Generated moved = Compile(d, {FromCatalogue(u"Contour left to right")});
      ExpectClearOfTheMaterial(d, moved);
      ExpectClearOfTheFixtures(d, moved);
    }
}

// A blind bore: drilled Ø6 on the axis to Z30, then an inside contour (Ø8,
// 30 deep from the face at Z60 of a Ø40 bar). Walked from the face in,
// the way home leaves the bore along the axis before it climbs; walked
// from the bottom out, an approach point in the solid below the bottom is
// refused saying where along the axis the lead-in may start.
TEST(Ways, WaysLeaveAnInsideContourAlongTheAxis) {
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    d.stock = {60 * k, 40 * k};
    d.reference = {100 * k, 30 * k};
    const oLCObject bore = {Line(28, 1, 30, 0), Line(30, 0, 30, 4), Line(30, 4, 60, 4), Line(60, 4, 62, 1)};
    const oLCObject outer = {Line(-5, 25, 0, 20), Line(0, 20, 60, 20), Line(60, 20, 65, 25)};
    d.layers = Layers(Scaled(outer, k), Scaled(bore, k));
    LoadDefaultPost();
    const oITMItem drill = FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 30 * k}, {u"Peck", 3 * k}, {u"DrD", 6 * k}});
    const oITMItem in = FromCatalogue(u"Contour right to left", {{u"Layer", 2}});
    const oITMItem out = FromCatalogue(u"Contour left to right", {{u"Layer", 2}});
    // From the face in: home along the axis out of the bore first.
    {
      const Generated g = Compile(d, {drill, in});
      ExpectClearOfTheMaterial(d, g);
      const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false));
      size_t lastFeed = 0;
      for (size_t i = 0; i < p.moves.size(); ++i)
        if (p.moves[i].motion != 0) lastFeed = i;
      ASSERT_LT(lastFeed + 1, p.moves.size());
      const Move& leave = p.moves[lastFeed + 1];
      EXPECT_EQ(leave.motion, 0);
      EXPECT_EQ(leave.from.x, leave.to.x) << leave.line;
      EXPECT_GT(leave.to.z, 60 * k) << leave.line;
    }
    // From the bottom out: the approach point lies in the solid.
    {
      const Generated g = Compile(d, {drill, out});
      EXPECT_FALSE(g.Result.Complete);
      EXPECT_EQ(ToUtf8(g.Result.ErrorText),
                "Item 2, Contour left to right: the approach point Z" + Shown(28 * k) + " X" + Shown(2 * k) +
                    " (X as a diameter) lies inside the stock or the part: for an inside contour let the lead-in "
                    "start in the bore, beyond Z" + (inch ? "1.2" : "30") + ", and come in along the axis.");
    }
  }
}

// TWayPlanner::BoreMouth:
// A blind bore Ø20 to Z30 whose floor runs from Ø12 to Ø20, its mouth in
// the part's right face at Z61, finished right to left after a drill to
// Z26: the run ends at the floor's inner edge, Ø12, and the way home leaves
// along the axis inside the hole as it stands, whether the drill is
// narrower (Ø10) or wider (Ø16) than the floor's inner edge, never up
// through the wall.
TEST(Ways, AWayOutOfABoreLeavesAlongTheAxisWhateverTheDrill) {
  for (bool inch : {false, true})
    for (double drillDiameter : {10.0, 16.0}) {
      SCOPED_TRACE(std::string(inch ? "inches" : "millimetres") + ", drill " + std::to_string(drillDiameter));
      const double k = inch ? 1 / 25.4 : 1;
      Drawing d;
      d.unit = inch ? 25.4 : 1;
      d.stock = {61 * k, 40 * k};
      d.reference = {100 * k, 30 * k};
      const oLCObject outer = {Line(-5, 25, 0, 20), Line(0, 20, 61, 20), Line(61, 20, 66, 25)};
      const oLCObject bore = {Line(30, 3, 30, 6), Line(30, 6, 30, 10), Line(30, 10, 61, 10), Line(61, 10, 63, 7)};
      d.layers = Layers(Scaled(outer, k), Scaled(bore, k));
      LoadDefaultPost();
      const Generated g = Compile(
          d, {FromCatalogue(u"Drill", {{u"DrR", 63 * k}, {u"DrZ", 26 * k}, {u"Peck", 3 * k}, {u"DrD", drillDiameter * k}}),
              FromCatalogue(u"Contour right to left", {{u"Layer", 2}})});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      // Read against the bar with the drill's hole as wide as the drill:
      // no rapid runs through what is left of it.
      const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false));
      ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
      machining::Stock stock(machining::Door(false), 0, 61 * k, 20 * k, 0.01 * k);
      for (const Move& m : p.moves) {
        const double deep = stock.Apply(m);
        if (m.cycle && !m.thread) stock.Drill(m, drillDiameter / 2 * k);
        EXPECT_FALSE(m.motion == 0 && deep > 1e-9) << deep << " deep: " << m.line;
      }
      size_t lastFeed = 0;
      for (size_t i = 0; i < p.moves.size(); ++i)
        if (p.moves[i].motion != 0) lastFeed = i;
      ASSERT_LT(lastFeed + 1, p.moves.size());
      // Out along the axis below the bore's wall past the face, never
      // away from the axis before it.
      int out = 0;
      for (size_t i = lastFeed + 1; i < p.moves.size(); ++i) {
        const Move& m = p.moves[i];
        if (m.from.z < 61 * k) {
          EXPECT_LE(m.to.x, m.from.x) << m.line;
        }
        if (m.from.z < 61 * k && m.to.z > 61 * k) {
          EXPECT_EQ(m.from.x, m.to.x) << m.line;
          EXPECT_LT(m.to.x, 10 * k) << m.line;
          ++out;
        }
      }
      EXPECT_EQ(out, 1) << Listing(g.Lines);
    }
}

// The same bore as above, drilled Ø10: the inch listing's face lies a
// rounding error short of the drawing's (2.40157 for 61 mm), and its way
// home is the millimetre listing's, move for move, to the last digit: off
// the floor's end straight out along the axis, not first down into the hole
// around a skin the bore's first feed left on the face.
TEST(Ways, AWayOutOfABoreIsTheSameInEitherUnit) {
  std::vector<Move> ways[2];
  for (bool inch : {false, true}) {
    const double k = inch ? 1 / 25.4 : 1;
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    d.stock = {61 * k, 40 * k};
    d.reference = {100 * k, 30 * k};
    const oLCObject outer = {Line(-5, 25, 0, 20), Line(0, 20, 61, 20), Line(61, 20, 66, 25)};
    const oLCObject bore = {Line(30, 3, 30, 6), Line(30, 6, 30, 10), Line(30, 10, 61, 10), Line(61, 10, 63, 7)};
    d.layers = Layers(Scaled(outer, k), Scaled(bore, k));
    LoadDefaultPost();
    const Generated g = Compile(
        d, {FromCatalogue(u"Drill", {{u"DrR", 63 * k}, {u"DrZ", 26 * k}, {u"Peck", 3 * k}, {u"DrD", 10 * k}}),
            FromCatalogue(u"Contour right to left", {{u"Layer", 2}})});
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false));
    size_t lastFeed = 0;
    for (size_t i = 0; i < p.moves.size(); ++i)
      if (p.moves[i].motion != 0) lastFeed = i;
    for (size_t i = lastFeed + 1; i < p.moves.size(); ++i) {
      Move m = p.moves[i];
      for (ZX* q : {&m.from, &m.to}) *q = {q->z / k, q->x / k};
      ways[inch].push_back(m);
    }
  }
  ASSERT_EQ(ways[0].size(), ways[1].size()) << ways[1].front().line;
  for (size_t i = 0; i < ways[0].size(); ++i) {
    SCOPED_TRACE(ways[0][i].line + " / " + ways[1][i].line);
    EXPECT_NEAR(ways[0][i].to.z, ways[1][i].to.z, 25.4e-5);
    EXPECT_NEAR(ways[0][i].to.x, ways[1][i].to.x, 25.4e-5);
  }
}

// TWayPlanner::WallClear:
// A Ø8 bore 30 deep drawn without a floor, drilled Ø6, finished right to
// left: the run ends at the foot of the wall, and the way home steps off
// the wall towards the axis by the post's clearance before it leaves along
// the axis, instead of rapiding out along the finished wall.
TEST(Ways, AWayOutOfABoreKeepsThePostsClearanceFromItsWall) {
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    d.stock = {60 * k, 40 * k};
    d.reference = {100 * k, 30 * k};
    const oLCObject outer = {Line(-5, 25, 0, 20), Line(0, 20, 60, 20), Line(60, 20, 65, 25)};
    const oLCObject bore = {Line(28, 1, 30, 4), Line(30, 4, 60, 4), Line(60, 4, 62, 1)};
    d.layers = Layers(Scaled(outer, k), Scaled(bore, k));
    LoadDefaultPost();
    const Generated g =
        Compile(d, {FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 28 * k}, {u"Peck", 3 * k}, {u"DrD", 6 * k}}),
                    FromCatalogue(u"Contour right to left", {{u"Layer", 2}})});
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false));
    size_t lastFeed = 0;
    for (size_t i = 0; i < p.moves.size(); ++i)
      if (p.moves[i].motion != 0) lastFeed = i;
    int out = 0;
    for (size_t i = lastFeed + 1; i < p.moves.size(); ++i) {
      const Move& m = p.moves[i];
      if (m.from.x != m.to.x || std::min(m.from.z, m.to.z) >= 60 * k) continue;
      EXPECT_LE(m.to.x, 3 * k + 1e-4) << m.line;
      ++out;
    }
    EXPECT_EQ(out, 1) << Listing(g.Lines);
  }
}

// A bore walked out from its bottom ends at its mouth, in the shaft's end
// face: the lead-out the drawing gives (from Ø20 at Z60 to Ø6 at Z62) runs
// through air, so the run steps off its wall towards the axis and out of
// the mouth by the post's clearance instead, and the way home rises from
// there, clear of the face, not along it. Read by the interpreter, in both
// units.
TEST(Ways, ARunOutOfABoreLeavesAlongItsLeadOut) {
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    d.stock = {60 * k, 50 * k};
    d.reference = {100 * k, 40 * k};
    const oLCObject outer = {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)};
    const oLCObject bore = {Line(33, 3, 30, 0), Line(30, 0, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 62, 3)};
    d.layers = Layers(Scaled(outer, k), Scaled(bore, k));
    LoadDefaultPost();
    const Generated g =
        Compile(d, {FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 30 * k}, {u"Peck", 3 * k}, {u"DrD", 10 * k}}),
                    FromCatalogue(u"Contour left to right", {{u"Layer", 2}})});
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    if (interpreter::Program().empty()) continue;
    const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
    ASSERT_TRUE(r.ok) << r.error;
    size_t lastFeed = 0;
    for (size_t i = 0; i < r.moves.size(); ++i)
      if (r.moves[i].motion != 0) lastFeed = i;
    // The drawn lead-out runs through air: the run steps off the wall
    // towards the axis where the wall ends, and out of the mouth from
    // there, no farther than the clearance and a little more at a time.
    size_t wallEnd = r.moves.size();
    for (size_t i = 0; i <= lastFeed; ++i)
      if (r.moves[i].motion != 0 && std::fabs(r.moves[i].to.z - 60 * k) < 1e-4 &&
          std::fabs(r.moves[i].to.x - 10 * k) < 1e-4)
        wallEnd = i;
    ASSERT_LT(wallEnd, r.moves.size()) << Listing(g.Lines);
    for (size_t i = wallEnd + 1; i <= lastFeed; ++i) {
      const Move& m = r.moves[i];
      EXPECT_LT(m.to.x, 10 * k) << m.line;
      EXPECT_LE(std::hypot(m.to.z - m.from.z, m.to.x - m.from.x), 1.2 * k) << m.line;
    }
    EXPECT_GE(r.moves[lastFeed].to.z, 61 * k - 1e-4) << Listing(g.Lines);
    // Every move after it keeps a millimetre from the end face, between
    // the bore's wall and the stock's top, all the way home.
    auto fromFace = [&](const ZX& a, const ZX& b) {
      const ZX lo{60 * k, 10 * k}, hi{60 * k, 25 * k};
      auto toPoint = [](const ZX& p, const ZX& s, const ZX& e) {
        const double dz = e.z - s.z, dx = e.x - s.x, l = dz * dz + dx * dx;
        const double t = l > 0 ? std::clamp(((p.z - s.z) * dz + (p.x - s.x) * dx) / l, 0.0, 1.0) : 0;
        return std::hypot(p.z - s.z - t * dz, p.x - s.x - t * dx);
      };
      // A move crossing the face's plane between the two heights meets it.
      if ((a.z - lo.z) * (b.z - lo.z) <= 0 && a.z != b.z) {
        const double x = a.x + (b.x - a.x) * (lo.z - a.z) / (b.z - a.z);
        if (x >= lo.x && x <= hi.x) return 0.0;
      }
      return std::min({toPoint(a, lo, hi), toPoint(b, lo, hi), toPoint(lo, a, b), toPoint(hi, a, b)});
    };
    ASSERT_GT(r.moves.size(), lastFeed + 1);
    for (size_t i = lastFeed + 1; i < r.moves.size(); ++i)
      EXPECT_GE(fromFace(r.moves[i].from, r.moves[i].to), 1 * k) << r.moves[i].line;
  }
}

// A bore finished from its mouth in ends at the foot of its wall, in the
// corner with the floor or the face a narrower drill left below it: a way
// of rapids along one axis out of that corner runs along the wall or the
// floor. The run goes on along the lead-out the drawing gives, towards the
// axis, and the way leaves along the axis from there: past the first
// millimetre of the way (its step off the surface it ends on) every rapid
// keeps the post's clearance from the material, read as the interpreter
// reads the listing and measured against the bar, the drill's hole and the
// bore drawn here as rectangles of the profile, less the corner a lead-out
// drawn at a slant into the drill's hole cuts off the drill's wall at the
// bore's foot (the run feeds along it only as far as the drill's wall,
// where its material ends, and steps off there). In both units.
TEST(Ways, AWayOutOfABoresFootKeepsThePostsClearance) {
  // A Ø34 x 60 bar; the bore's wall at radius `wall` from `foot` to the
  // end face, drilled to `drillTo` first; the layer's approach lines as
  // drawn.
  struct BoreCase {
    const char* what;
    double wall, foot, drill, drillTo;
    oLCObject layer;
  } cases[] = {
      {"blind Ø20, its floor out to Ø12, a Ø10 drill", 10, 30, 10, 25,
       {Line(30, 6, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 63, 3)}},
      {"blind Ø20, its floor out to Ø12, a Ø16 drill", 10, 30, 16, 25,
       {Line(30, 6, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 63, 3)}},
      {"through Ø20 into a Ø10 drill's hole", 10, 20, 10, 5,
       {Line(18, 3, 20, 10), Line(20, 10, 60, 10), Line(60, 10, 63, 3)}},
      {"Ø8 without a floor, a Ø6 drill", 4, 30, 6, 28,
       {Line(28, 1, 30, 4), Line(30, 4, 60, 4), Line(60, 4, 62, 1)}},
  };
  // The material as convex polygons of the profile (z, radius), their
  // corners counterclockwise; the distance from a point outside one, 0
  // inside.
  using Polygon = std::vector<ZX>;
  auto fromPolygon = [](double z, double r, const Polygon& poly) {
    double nearest = std::numeric_limits<double>::infinity();
    bool inside = true;
    for (size_t i = 0; i < poly.size(); ++i) {
      const ZX& a = poly[i];
      const ZX& b = poly[(i + 1) % poly.size()];
      const double dz = b.z - a.z, dx = b.x - a.x, l = dz * dz + dx * dx;
      inside = inside && dz * (r - a.x) - dx * (z - a.z) >= 0;
      const double t = l > 0 ? std::clamp(((z - a.z) * dz + (r - a.x) * dx) / l, 0.0, 1.0) : 0;
      nearest = std::min(nearest, std::hypot(z - a.z - t * dz, r - a.x - t * dx));
    }
    return inside ? 0.0 : nearest;
  };
  auto box = [](double z0, double z1, double r0, double r1) { return Polygon{{z0, r0}, {z1, r0}, {z1, r1}, {z0, r1}}; };
  LoadDefaultPost();
  const double clearance = CamData.Setup.FixtureClearance;
  ASSERT_GT(clearance, 0);
  for (const BoreCase& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inch ? ", inches" : ", millimetres"));
      const double k = inch ? 1 / 25.4 : 1;
      Drawing d;
      d.unit = inch ? 25.4 : 1;
      d.stock = {60 * k, 34 * k};
      d.reference = {100 * k, 40 * k};
      d.layers = Layers(Scaled(c.layer, k));
      LoadDefaultPost();
      const Generated g = Compile(
          d, {FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", c.drillTo * k}, {u"Peck", 3 * k}, {u"DrD", c.drill * k}}),
              FromCatalogue(u"Contour right to left", {{u"Layer", 1}})});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) return;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      // The material once the bore is cut, in millimetres: solid below
      // the drill's depth, the drill's wall up to the bore's foot, the
      // bore's wall up to the end face.
      const double drilled = c.drill / 2;
      // The lead-out from the bore's foot, where it runs at a slant down
      // into the drill's hole, cuts the drill's wall from where it crosses
      // it up to the foot.
      const ZX out{double(c.layer.front().StartPoint.x), double(c.layer.front().StartPoint.y)};
      Polygon wallOfTheHole = box(c.drillTo, c.foot, drilled, 17);
      if (out.z < c.foot && out.x < drilled) {
        const double crosses = c.foot - (c.foot - out.z) * (c.wall - drilled) / (c.wall - out.x);
        wallOfTheHole = {{c.drillTo, drilled}, {crosses, drilled}, {c.foot, c.wall}, {c.foot, 17}, {c.drillTo, 17}};
      }
      const Polygon material[] = {box(0, c.drillTo, 0, 17), wallOfTheHole, box(c.foot, 60, c.wall, 17)};
      size_t lastFeed = 0;
      for (size_t i = 0; i < r.moves.size(); ++i)
        if (r.moves[i].motion != 0) lastFeed = i;
      ASSERT_LT(lastFeed + 1, r.moves.size()) << Listing(g.Lines);
      double way = 0;
      for (size_t i = lastFeed + 1; i < r.moves.size(); ++i) {
        const Move& m = r.moves[i];
        const ZX a{m.from.z / k, m.from.x / k}, b{m.to.z / k, m.to.x / k};
        const double length = std::hypot(b.z - a.z, b.x - a.x);
        // Every hundredth of a millimetre past the way's first.
        const int n = std::max(1, int(length / 0.01));
        double nearest = std::numeric_limits<double>::infinity();
        for (int j = 0; j <= n; ++j) {
          if (way + length * j / n < 1) continue;
          const double z = a.z + (b.z - a.z) * j / n, x = a.x + (b.x - a.x) * j / n;
          for (const Polygon& poly : material) nearest = std::min(nearest, fromPolygon(z, x, poly));
        }
        EXPECT_GE(nearest, clearance - 0.01) << m.line << "\n" << Listing(g.Lines);
        way += length;
      }
    }
}

// TWayPlanner::StepOffFloor:
// The same blind bore drawn with an arc for its approach at the floor: the
// run cannot go on along it, and ends at the foot of the wall beside the
// floor. The way steps back out along the wall it has just cut by the
// post's clearance before it goes down towards the axis, and so never runs
// along the floor; read by the interpreter, in both units, whether the
// drill left the floor wide or narrow.
TEST(Ways, AWayOutOfABoresFootGoesDownClearOfTheFloor) {
  LoadDefaultPost();
  const double clearance = CamData.Setup.FixtureClearance;
  for (double drill : {10.0, 16.0})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(inch ? "inches" : "millimetres") + ", drill " + std::to_string(drill));
      const double k = inch ? 1 / 25.4 : 1;
      Drawing d;
      d.unit = inch ? 25.4 : 1;
      d.stock = {60 * k, 34 * k};
      d.reference = {100 * k, 40 * k};
      d.layers = Layers(Scaled({Arc(26, 6, 30, 10, 26, 10, 4), Line(30, 10, 60, 10), Line(60, 10, 63, 3)}, k));
      LoadDefaultPost();
      const Generated g = Compile(
          d, {FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 25 * k}, {u"Peck", 3 * k}, {u"DrD", drill * k}}),
              FromCatalogue(u"Contour right to left", {{u"Layer", 1}})});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) return;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      size_t lastFeed = 0;
      for (size_t i = 0; i < r.moves.size(); ++i)
        if (r.moves[i].motion != 0) lastFeed = i;
      ASSERT_LT(lastFeed + 1, r.moves.size()) << Listing(g.Lines);
      // The run ends at the wall's foot, Z30 Ø20.
      EXPECT_NEAR(r.moves[lastFeed].to.z / k, 30, 1e-3) << Listing(g.Lines);
      EXPECT_NEAR(r.moves[lastFeed].to.x / k, 10, 1e-3) << Listing(g.Lines);
      // Every move across the axis inside the bore stands the clearance
      // off the floor.
      for (size_t i = lastFeed + 1; i < r.moves.size(); ++i) {
        const Move& m = r.moves[i];
        if (m.from.x == m.to.x || m.from.z / k > 60) continue;
        EXPECT_GE(m.from.z / k, 30 + clearance - 1e-3) << m.line << "\n" << Listing(g.Lines);
      }
      // And it goes down: no way runs along the Ø20 wall, within the
      // clearance of it, longer than its first step off the floor (a way
      // that never went down would leave along the wall).
      double alongWall = 0;
      for (size_t i = lastFeed + 1; i < r.moves.size(); ++i) {
        const Move& m = r.moves[i];
        const double length = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x) / k;
        if (m.from.z == m.to.z) continue;
        for (int s = 0; s < 200; ++s) {
          const double t = (s + 0.5) / 200;
          const double z = (m.from.z + (m.to.z - m.from.z) * t) / k, x = std::fabs(m.from.x + (m.to.x - m.from.x) * t) / k;
          if (z >= 30 && z <= 60 && x > 10 - clearance + 1e-3) alongWall += length / 200;
        }
      }
      EXPECT_LE(alongWall, 1 + 1e-3) << Listing(g.Lines);
    }
}

// The generator's own refusals are the language's, as the check's are: a
// translated messages file gives them their words; without one they read
// as the English file does.
TEST(Ways, TheGeneratorsRefusalsComeFromTheMessagesFile) {
  TCamTempFolder tmp;
  const TMessagesFileKept kept;
  LoadDefaultPost();
  Drawing hand;
  hand.stock = {120, 25};
  hand.reference = {140, 30};
  hand.layers = Layers({Line(-5, 25, 0, 7.5), Line(0, 7.5, 120, 7.5), Line(120, 7.5, 125, 25)});
  hand.layers[2].clear();
  const Drawing inStock = [] {
    Drawing d = Bar(false, false, 130, 40);
    d.layers[0].front().StartPoint = {10, 18};
    return d;
  }();
  const struct {
    const char* what;
    Drawing d;
    oITMItem item;
    const char* english;
    const char* translated;
  } cases[] = {
      {"a layer without a contour", hand, FromCatalogue(u"Contour left to right", {{u"Layer", 3}}),
       "Item 1, Contour left to right: Layer 3 (Layer) holds no contour: draw one on it, or choose another layer.",
       "Item 1, Contour left to right: Schicht 3 (Layer) ist leer."},
      {"a lead-in into the bar", hand, FromCatalogue(u"Contour left to right"),
       "Item 1, Contour left to right: the lead-in from the left approach point Z-5 X50 (X as a diameter) runs into "
       "the bar held in the spindle: move the left approach point to Z \u2265 0 in the Points window.",
       "Item 1, Contour left to right: der Anlauf vom linken Anfahrpunkt Z-5 X50 trifft die Stange; linken Anfahrpunkt "
       "nach Z \u2265 0."},
      {"an approach point in the stock", inStock, FromCatalogue(u"Contour left to right"),
       "Item 1, Contour left to right: the approach point Z10 X36 (X as a diameter) lies inside the stock or the part: "
       "let the lead-in start at or above diameter 42 (a height of 21 in the layer's drawing, a radius).",
       "Item 1, Contour left to right: Anfahrpunkt Z10 X36 liegt im Material: ab Durchmesser 42 (Radius 21)."},
      {"a selection beyond the drawing", hand, FromCatalogue(u"Contour between Z limits", {{u"Start", 10}, {u"End", 200}}),
       "Item 1, Contour between Z limits: Selection exceeds drawing: Start 10 and End 200 must lie within Z 0..120.",
       "Item 1, Contour between Z limits: Auswahl 10..200 nicht in Z 0..120."},
  };
  for (bool translated : {false, true}) {
    SetMessagesFile(translated ? tmp.Write("messages.msg",
                                           "[Messages]\n"
                                           "Message288=die Stange\n"
                                           "Message351=linken Anfahrpunkt\n"
                                           "Message353=der Anlauf vom %s %s trifft %s\n"
                                           "Message356=%s; %s nach %s.\n"
                                           "Message369=Schicht %d (%s) ist leer.\n"
                                           "Message377=%s %s liegt im Material: %s%s\n"
                                           "Message389=Anfahrpunkt\n"
                                           "Message940=ab Durchmesser %s (Radius %s)\n"
                                           "Message531=Auswahl %s..%s nicht in Z %s..%s.\n")
                               : String());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (translated ? ", translated" : ""));
      LoadDefaultPost();
      const Generated g = Compile(c.d, {c.item});
      EXPECT_FALSE(g.Result.Complete);
      // A translated text ends where the translator ends it.
      std::string said = ToUtf8(g.Result.ErrorText);
      if (translated && said.size() > 1 && said.substr(said.size() - 2) == "..") said.pop_back();
      EXPECT_EQ(said, translated ? c.translated : c.english);
    }
  }
}

// A chuck of one's own whose jaws stand at the stock's left face: the
// contour run from the right ends on the jaws' face, and the way home
// steps to the right by the post's clearance before it climbs, instead of
// rapiding up along the jaws.
TEST(Ways, AToolLeftAtTheJawsStepsAwayBeforeItClimbs) {
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    Drawing d = NewDrawing(false, inch);
    for (const auto& [z, x] : {std::pair{-120, 0}, {-120, 45}, {-100, 45}, {-100, 80}, {-30, 80}, {-30, 58},
                               {-12, 58}, {-12, 36}, {0, 36}, {0, 22}, {-30, 22}, {-30, 0}})
      d.spindle.push_back({z, x});
    for (size_t k = d.spindle.size() - 2; k >= 1; --k) d.spindle.push_back({d.spindle[k].x, -d.spindle[k].y});
    LoadDefaultPost();
    const Generated g = Compile(d, {FromCatalogue(u"Contour right to left")});
    ExpectClearOfTheMaterial(d, g);
    const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false));
    const double k = 1 / d.unit;
    for (const machining::Solid& s : Fixtures(d))
      for (const Move& m : p.moves)
        if (m.motion == 0) {
          // Leaving the jaws' face it may touch where it starts: along
          // the axis away from it, then clear of it by the clearance.
          if (m.from.z == 0 && m.to.z > 0) {
            EXPECT_NEAR(m.to.z, k, 3e-4) << m.line;
            EXPECT_EQ(m.from.x, m.to.x) << m.line;
            continue;
          }
          EXPECT_GE(s.Clearance(m.from, m.to) * d.unit, 1 - 1e-6) << m.line;
        }
  }
}

// A run that ends on a face of the part leaves it before the way climbs:
// out of an inner corner (the foot of a shoulder) along the lead-out the
// drawing gives, off a face it ends on (an end face faced down to the
// axis, a bore's lead-out ending in the end face's plane, a disc's rim) by
// a step along the profile first. No rapid move of the listing, as the
// interpreter reads it, runs along a face of the finished part: past its
// first twentieth of a millimetre it keeps a hundredth from every face.
TEST(Ways, NoRapidMoveRunsAlongAFaceOfThePart) {
  const struct {
    const char* what;
    bool face;
    oWHCad stock;
    oLCObject layer1, layer2;
    std::vector<int> runs;   // layers, walked from the left (> 0) or from the right (< 0)
    bool drill;              // a Ø10 hole drilled to Z30 first
    Faces faces;
  } rows[] = {
      {"outside, from the left, down the end face to the axis", false, {50, 40},
       {Line(0, 25, 0, 15), Line(0, 15, 50, 15), Line(50, 15, 50, 0), Line(50, 0, 55, 5)}, {}, {1}, false,
       {{0, 15, 50, 15}, {50, 15, 50, 0}}},
      {"outside, from the right, to the foot of a shoulder", false, {60, 40},
       {Line(0, 25, 0, 20), Line(0, 20, 30, 20), Line(30, 20, 30, 15), Line(30, 15, 60, 15), Line(60, 15, 65, 25)},
       {Line(30, 25, 30, 15), Line(30, 15, 60, 15), Line(60, 15, 65, 25)}, {-1, -2}, false,
       {{0, 20, 30, 20}, {30, 20, 30, 15}, {30, 15, 60, 15}, {60, 15, 60, 0}}},
      {"outside, from the left, to the foot of a shoulder", false, {60, 40},
       {Line(0, 25, 0, 15), Line(0, 15, 30, 15), Line(30, 15, 30, 20), Line(30, 20, 60, 20), Line(60, 20, 65, 25)},
       {Line(0, 25, 0, 15), Line(0, 15, 30, 15), Line(30, 15, 28, 25)}, {1, 2}, false,
       {{0, 15, 30, 15}, {30, 15, 30, 20}, {30, 20, 60, 20}, {60, 20, 60, 0}}},
      {"inside, from the bottom out, its lead-out ending in the end face", false, {60, 50},
       {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)},
       {Line(33, 3, 30, 0), Line(30, 0, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 60, 3)}, {2}, true,
       {{30, 0, 30, 10}, {30, 10, 60, 10}, {60, 10, 60, 25}}},
      {"inside, from the mouth in to the bottom", false, {60, 50},
       {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)},
       {Line(33, 3, 30, 0), Line(30, 0, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 62, 3)}, {-2}, true,
       {{30, 0, 30, 10}, {30, 10, 60, 10}, {60, 10, 60, 25}}},
      {"a disc, from the axis out and down its rim", true, {45, 20},
       {Line(0, 25, 0, 15), Line(0, 15, 45, 15), Line(45, 15, 45, 5), Line(45, 5, 50, 0)}, {}, {1}, false,
       {{0, 15, 45, 15}, {45, 15, 45, 5}}},
  };
  for (const auto& row : rows)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.face = row.face;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = {row.stock.width * k, row.stock.height * k};
      d.reference = row.face ? oMyPoint{30 * k, 40 * k} : oMyPoint{100 * k, 40 * k};
      d.layers = Layers(Scaled(row.layer1, k), row.layer2.empty() ? oLCObject{} : Scaled(row.layer2, k));
      LoadDefaultPost();
      std::vector<oITMItem> program;
      if (row.drill)
        program.push_back(
            FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 30 * k}, {u"Peck", 3 * k}, {u"DrD", 10 * k}}));
      for (int run : row.runs)
        program.push_back(FromCatalogue(run > 0 ? u"Contour left to right" : u"Contour right to left",
                                        {{u"Layer", std::abs(run)}}));
      const Generated g = Compile(d, program);
      // The test's stock knows no drill's width: the generator's check,
      // which does, judges the drilled rows.
      if (row.drill)
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      else
        ExpectClearOfTheMaterial(d, g);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      auto fromFaces = [&](double u, double h) { return DistanceFromFaces(row.faces, u, h); };
      int rapids = 0;
      for (const Move& m : r.moves) {
        if (m.motion != 0) continue;
        ++rapids;
        const ZX a = m.from, b = m.to;
        const double length = std::hypot(b.z - a.z, b.x - a.x) * d.unit;
        for (int s = 0; s <= 200; ++s) {
          const double along = 0.05 + (length - 0.05) * s / 200;
          if (along > length) break;
          const double t = along / length;
          const double z = (a.z + (b.z - a.z) * t) * d.unit, x = (a.x + (b.x - a.x) * t) * d.unit;
          const double gap = row.face ? fromFaces(x, z) : fromFaces(z, x);
          if (gap < 0.01) {
            ADD_FAILURE() << "a rapid move runs along a face of the part, " << gap << " mm from it " << along
                          << " mm past its start: " << m.line << "\n" << Listing(g.Lines);
            break;
          }
        }
      }
      EXPECT_GT(rapids, 2);
    }
}

// In face turning a way leaves the disc towards the front and never runs
// across behind its front face, towards the spindle, where the jaws grip
// the disc: the new disc with each chuck that holds it, or none, and both
// contour runs, in both units. Across the axis a rapid runs only in front
// of the disc, save the step off a face (the post's clearance, 1 mm).
TEST(Ways, FaceTurningWaysStayInFrontOfTheDisc) {
  const ShippedOutlines shipped;
  for (bool inch : {false, true})
    for (int chuck = -1; chuck < 2; ++chuck)
      for (const char16_t* run : {u"Contour left to right", u"Contour right to left"}) {
        SCOPED_TRACE(std::string(inch ? "inches, " : "millimetres, ") +
                     (chuck >= 0 ? ToUtf8(shipped.chucks.Objects[size_t(chuck)].Name) : "no chuck") + ", " +
                     ToUtf8(run));
        Drawing d = NewDrawing(true, inch);
        if (chuck >= 0) d.spindle = shipped.chucks.Objects[size_t(chuck)].vertices;
        LoadDefaultPost();
        const Generated g = Compile(d, {FromCatalogue(run)});
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        ExpectClearOfTheFixtures(d, g);
        const double front = double(d.stock.height);
        const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(true));
        for (const Move& m : p.moves)
          if (m.motion == 0 && std::fabs(m.to.x - m.from.x) * d.unit > 1 + 1e-6) {
            EXPECT_GE(m.to.z, front - 1e-4) << m.line << "\n" << Listing(g.Lines);
          }
      }
}

// A selection of a bore's wall (Start 59, End 45 of a Ø26 bore 30 deep in a
// Ø60 bar, after a Ø20 drill and the bore itself) comes in from in front of
// the bore along the axis to its start, not across the wall: the last
// rapid before its first feed runs along Z at the bore's radius, from in
// front of the stock's end, and no move of the item crosses the wall.
TEST(Ways, AnInsideSelectionComesInAlongTheAxis) {
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    d.stock = {60 * k, 60 * k};
    d.reference = {100 * k, 40 * k};
    const oLCObject outer = {Line(0, 35, 0, 30), Line(0, 30, 60, 30), Line(60, 30, 65, 35)};
    const oLCObject bore = {Line(28, 8, 30, 10), Line(30, 10, 30, 13), Line(30, 13, 60, 13), Line(60, 13, 62, 8)};
    d.layers = Layers(Scaled(outer, k), Scaled(bore, k));
    LoadDefaultPost();
    const Generated g =
        Compile(d, {FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 30 * k}, {u"Peck", 3 * k}, {u"DrD", 20 * k}}),
                    FromCatalogue(u"Contour right to left", {{u"Layer", 2}}),
                    FromCatalogue(u"Contour between Z limits", {{u"Layer", 2}, {u"Start", 59 * k}, {u"End", 45 * k}})});
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false));
    size_t selection = 0;
    for (size_t i = 0; i < g.Lines.size(); ++i)
      if (ToUtf8(g.Lines[i]).find("(LAYER 2 FROM") != std::string::npos) selection = i;
    ASSERT_GT(selection, 0u) << Listing(g.Lines);
    const Move* lastRapid = nullptr;
    const Move* firstFeed = nullptr;
    for (const Move& m : p.moves) {
      if (m.index < selection) continue;
      if (m.motion != 0) {
        firstFeed = &m;
        break;
      }
      lastRapid = &m;
    }
    ASSERT_NE(lastRapid, nullptr) << Listing(g.Lines);
    ASSERT_NE(firstFeed, nullptr) << Listing(g.Lines);
    // Along the axis the post's clearance (1 mm) below the Ø26 wall, not
    // along the wall itself, then a feed out to the selection's start.
    EXPECT_EQ(lastRapid->from.x, lastRapid->to.x) << lastRapid->line;
    EXPECT_NEAR(lastRapid->to.x, 12 * k, 1e-4) << lastRapid->line;
    EXPECT_GT(lastRapid->from.z, 60 * k) << lastRapid->line;
    EXPECT_NEAR(lastRapid->to.z, 59 * k, 1e-4) << lastRapid->line;
    EXPECT_NEAR(firstFeed->to.x, 13 * k, 1e-4) << firstFeed->line;
    EXPECT_NEAR(firstFeed->to.z, 59 * k, 1e-4) << firstFeed->line;
    for (const Move& m : p.moves) {
      if (m.index > selection && m.from.z < 60 * k && m.to.z < 60 * k) {
        EXPECT_FALSE(std::min(m.from.x, m.to.x) < 13 * k - 1e-3 && std::max(m.from.x, m.to.x) > 13 * k + 1e-3)
            << "across the wall: " << m.line;
      }
    }
  }
}

// A selection stops where the contour goes on, so the stock it has not cut
// stands beside its end: a shaft's from Z100 to Z30 ends at the foot of
// the Ø30 stock's face, a finished shaft's from Z60 to Z30 at the foot of
// its shoulder, a disc's from radius 20 to 45 beside its uncut rim, a
// bore's from Z55 to Z40 (Ø20, cut out of a Ø10 or Ø16 drilled hole)
// under the hole's uncut wall. Read as the control reads the listing, no
// rapid of the way home, past its first millimetre, comes closer than the
// post's clearance (1 mm) to the material the run leaves (given here as
// rectangles in the profile's terms), and the run still cuts to its end.
// The bore is come into along the axis inside the drill's hole.
TEST(Ways, ASelectionLeavesItsEndClearOfTheStockBesideIt) {
  struct Box {
    double u0, u1, h0, h1;
  };
  struct Case {
    const char* name;
    bool face;
    double stockU, stockH;      // the stock's length and radius (face: radius and thickness)
    oLCObject layer;
    double start, end, drill;   // drill 0: none; -1: the part finished first
    oMyPoint reference;         // drawing terms
    oMyPoint last;              // where the selection ends
    std::vector<Box> left;      // the material after the run
  };
  const oLCObject shaft = {Line(0, 20, 0, 10), Line(0, 10, 60, 10), Line(60, 10, 60, 13), Line(60, 13, 120, 13),
                           Line(120, 13, 125, 20)};
  const oLCObject disc = {Line(12, 25, 12, 17), Line(12, 17, 30, 17), Line(30, 17, 30, 15.5),
                          Line(30, 15.5, 50, 15.5), Line(50, 15.5, 55, 25)};
  const oLCObject bore = {Line(30, 6, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 63, 3)};
  const oLCObject shoulder = {Line(0, 25, 0, 20), Line(0, 20, 30, 20), Line(30, 20, 30, 15), Line(30, 15, 100, 15),
                              Line(100, 15, 105, 25)};
  auto bored = [](double r) {
    return std::vector<Box>{{-50, 25, 0, 17}, {25, 40, r, 17}, {40, 55, 10, 17}, {55, 60, r, 17}};
  };
  const Case cases[] = {
      {"shaft", false, 120, 15, shaft, 100, 30, 0, {150, 40}, {30, 10},
       {{-50, 30, 0, 15}, {30, 60, 0, 10}, {60, 100, 0, 13}, {100, 120, 0, 15}}},
      {"shaft the other way", false, 120, 15, shaft, 30, 100, 0, {150, 40}, {100, 13},
       {{-50, 30, 0, 15}, {30, 60, 0, 10}, {60, 100, 0, 13}, {100, 120, 0, 15}}},
      {"disc", true, 50, 20, disc, 20, 45, 0, {60, 40}, {45, 15.5},
       {{0, 20, 0, 20}, {20, 30, 0, 17}, {30, 45, 0, 15.5}, {45, 50, 0, 20}}},
      {"shaft finished, then again from Z60 to the foot of its shoulder", false, 100, 20, shoulder, 60, 30, -1,
       {130, 40}, {30, 15}, {{-50, 30, 0, 20}, {30, 100, 0, 15}}},
      {"bore after a narrow drill", false, 60, 17, bore, 55, 40, 10, {100, 40}, {40, 10}, bored(5)},
      {"bore after a wide drill", false, 60, 17, bore, 55, 40, 16, {100, 40}, {40, 10}, bored(8)},
  };
  constexpr double kClearance = 1, kStepOff = 1, kTolerance = 0.03;
  for (const Case& c : cases)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (inch ? ", inches" : ", millimetres"));
      const double k = inch ? 1 / 25.4 : 1;
      Drawing d;
      d.face = c.face;
      d.unit = inch ? 25.4 : 1;
      d.stock = c.face ? oWHCad{c.stockU * k, c.stockH * k} : oWHCad{c.stockU * k, 2 * c.stockH * k};
      d.reference = {c.reference.x * k, c.reference.y * k};
      d.layers = Layers(Scaled(c.layer, k));
      LoadDefaultPost();
      CamData.Setup.FixtureClearance = kClearance;
      std::vector<oITMItem> program;
      if (c.drill < 0) program.push_back(FromCatalogue(u"Contour right to left"));
      if (c.drill > 0)
        program.push_back(FromCatalogue(
            u"Drill", {{u"DrR", (c.stockU + 2) * k}, {u"DrZ", 25 * k}, {u"Peck", 3 * k}, {u"DrD", c.drill * k}}));
      program.push_back(FromCatalogue(u"Contour between Z limits", {{u"Start", c.start * k}, {u"End", c.end * k}}));
      const Generated g = Compile(d, program);
      if (!g.Result.Complete) {
        ADD_FAILURE() << ToUtf8(g.Result.ErrorText);
        continue;
      }
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      if (!r.ok) {
        ADD_FAILURE() << r.error;
        continue;
      }
      // In the profile's terms, millimetres.
      auto u = [&](const ZX& p) { return (c.face ? p.x : p.z) * d.unit; };
      auto h = [&](const ZX& p) { return (c.face ? p.z : p.x) * d.unit; };
      auto distance = [&](double ua, double ha, double ub, double hb) {
        double best = 1e9;
        for (const Box& b : c.left)
          for (int i = 0; i <= 200; ++i) {
            const double pu = ua + (ub - ua) * i / 200, ph = ha + (hb - ha) * i / 200;
            const double du = std::max({b.u0 - pu, 0.0, pu - b.u1}), dh = std::max({b.h0 - ph, 0.0, ph - b.h1});
            best = std::min(best, std::hypot(du, dh));
          }
        return best;
      };
      // From the selection's first feed off the axis (the drill's own
      // moves stay on it).
      bool cutting = false, reachedEnd = false;
      double way = 0;
      for (const Move& m : r.moves) {
        if (m.motion != 0) {
          cutting = cutting || c.face || m.from.x != 0 || m.to.x != 0;
          reachedEnd = reachedEnd || (cutting && std::fabs(u(m.to) - c.last.x) < 0.01 &&
                                      std::fabs(h(m.to) - c.last.y) < 0.01);
          way = 0;
          continue;
        }
        if (!cutting) continue;
        double ua = u(m.from), ha = h(m.from);
        const double ub = u(m.to), hb = h(m.to), length = std::hypot(ub - ua, hb - ha);
        if (way + length > kStepOff) {
          const double t = way < kStepOff ? (kStepOff - way) / length : 0;
          ua += (ub - ua) * t;
          ha += (hb - ha) * t;
          EXPECT_GE(distance(ua, ha, ub, hb), kClearance - kTolerance) << m.line << "\n" << Listing(g.Lines);
        }
        way += length;
      }
      EXPECT_TRUE(reachedEnd) << Listing(g.Lines);
    }
}

// An inside selection with no hole to come into along the axis is refused
// for what it lacks, a drill (no reference point would mend it), with a
// depth and a diameter that work: drilled so, the same job compiles.
TEST(Ways, AnInsideSelectionWithNoHoleAsksForADrillThatWorks) {
  const oLCObject bore = {Line(30, 6, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 63, 3)};
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const double k = inch ? 1 / 25.4 : 1;
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    d.stock = {60 * k, 34 * k};
    d.reference = {100 * k, 40 * k};
    d.layers = Layers(Scaled(bore, k));
    LoadDefaultPost();
    const oITMItem selection = FromCatalogue(u"Contour between Z limits", {{u"Start", 55 * k}, {u"End", 40 * k}});
    const Generated refused = Compile(d, {selection});
    ASSERT_FALSE(refused.Result.Complete);
    const std::string why = ToUtf8(refused.Result.ErrorText);
    EXPECT_EQ(why.find("reference point"), std::string::npos) << why;
    // MaxDepth 5 mm: the feed out to the Ø20 wall starts in a hole of Ø10.
    const std::string depth = "to Z" + Advised(40 * k, false) + " or deeper", width = "at least \u00d8" + Advised(10 * k);
    EXPECT_NE(why.find("drill it first"), std::string::npos) << why;
    EXPECT_NE(why.find(depth), std::string::npos) << why;
    EXPECT_NE(why.find(width), std::string::npos) << why;
    const Generated g = Compile(
        d, {FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 40 * k}, {u"Peck", 3 * k}, {u"DrD", 10 * k}}), selection});
    EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  }
}

// A way keeps the post's clearance (1 mm) from the finished part: a run
// that ends on the part's surface (a shaft finished right to left, ending
// at its left end; a disc's face finished from its rim in, ending on the
// axis) goes home to a reference point only half a millimetre above that
// surface, and still no rapid, read as the control reads the listing, runs
// along over the part closer than the clearance; nor does one over the
// part with the post's clearance at 3 mm.
TEST(Ways, AWayKeepsThePostsClearanceFromThePart) {
  for (bool face : {false, true})
    for (bool inch : {false, true})
      for (double clearance : {1.0, 3.0}) {
        SCOPED_TRACE(std::string(face ? "disc" : "shaft") + (inch ? ", inches" : ", millimetres") + ", clearance " +
                     std::to_string(clearance));
        const double k = inch ? 1 / 25.4 : 1;
        Drawing d = face ? Bar(true, inch, 15.5, 70) : Bar(false, inch, 130, 15.5);
        // The stock a millimetre above the part: one contour run cuts it;
        // the part's layer alone.
        d.stock = face ? oWHCad{50 * k, 16 * k} : oWHCad{101 * k, 32 * k};
        d.layers = Layers(d.layers[0]);
        LoadDefaultPost();
        CamData.Setup.FixtureClearance = clearance;
        const Generated g = Compile(d, {FromCatalogue(u"Contour right to left")});
        ExpectClearOfTheMaterial(d, g);
        if (interpreter::Program().empty()) continue;
        const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
        ASSERT_TRUE(r.ok) << r.error;
        const double length = face ? 50 : 101;
        int over = 0;
        for (const Move& m : r.moves) {
          if (m.motion != 0) continue;
          // In the profile's terms, millimetres.
          const double u0 = (face ? m.from.x : m.from.z) * d.unit, u1 = (face ? m.to.x : m.to.z) * d.unit;
          const double h0 = (face ? m.from.z : m.from.x) * d.unit, h1 = (face ? m.to.z : m.to.x) * d.unit;
          if (h0 != h1 || std::min(std::max(u0, u1), length) - std::max(std::min(u0, u1), 0.0) <= 1) continue;
          ++over;
          EXPECT_GE(h0, 15 + clearance - 1e-3) << m.line << "\n" << Listing(g.Lines);
        }
        EXPECT_GT(over, 0) << Listing(g.Lines);
      }
}

// Tool A of a two-tool run standing behind tool X rides over the chuck
// while tool X comes to the stock's left end: the way runs high enough for
// tool A to keep the post's clearance from the chuck's outline, in both
// units.
TEST(Ways, ToolAGoesOverTheChuckByThePostsClearance) {
  const ShippedOutlines shipped;
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    Drawing d = NewDrawing(false, inch);
    d.spindle = shipped.chucks.Objects[0].vertices;
    const double k = 1 / d.unit, td = -30 * k;
    LoadDefaultPost();
    const Generated g = Compile(
        d, {FromCatalogue(u"Two tools, X leading", {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", td}})});
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    const std::vector<machining::Solid> chuck = Fixtures(d);
    ASSERT_EQ(chuck.size(), 1u);
    const machining::Program p = machining::ReadListing(g.Lines, d.Home(), machining::Door(false), td);
    bool placed = false;
    int rides = 0;
    for (const Move& m : p.moves) {
      const bool first = m.aFirst;
      placed = placed || m.second;
      if (m.motion != 0 || !placed || first) continue;
      const ZX from = m.aFrom, to = m.aTo;
      ++rides;
      EXPECT_GE(chuck[0].Clearance(from, to) * d.unit, 1 - 1e-3) << m.line << "\n" << Listing(g.Lines);
    }
    EXPECT_GT(rides, 0);
  }
}

// ---- the frame's moves: the way home, the approaches, the tool changes ----------

namespace {

// The reference point of a drawing, at (Z, X radius) in millimetres.
void PlaceReference(Sample& s, double z, double x) {
  const double mm = 1 / s.unit;
  s.dc->ReferencniBod = s.face ? oMyPoint{x * mm, z * mm} : oMyPoint{z * mm, x * mm};
}

std::vector<oITMItem> RapidTo(double z, double diameter) {
  return {FromCatalogue(u"Rapid to point", {{u"PosZ", z}, {u"PosX", diameter}})};
}

// The number after the first word starting with `letter` (T2 -> "2").
std::string WordValue(const std::string& line, char letter) {
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i] == letter && (i == 0 || line[i - 1] == ' ')) {
      size_t j = i + 1;
      while (j < line.size() && line[j] != ' ') ++j;
      return line.substr(i + 1, j - i - 1);
    }
  return {};
}

// A complete listing read as the lathe reads it from the reference point:
// no rapid move runs through the stock (what is left of it) or enters the
// finished part, no move cuts into the part, every tool is changed at the
// reference point with the spindle stopped and its length offset applied
// right after, and the program ends at the reference point.
void ExpectAClearFrame(const Sample& s, const Generated& g, bool interpret) {
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  const TDrawCurve& dc = *s.dc;
  const ZX home = Machine(s, dc.ReferencniBod);
  const machining::Program p = machining::ReadListing(g.Lines, home, machining::Door(s.face));
  ASSERT_TRUE(p.refused.empty()) << p.refused.front().line;
  // Only a run that has nothing to cut moves nothing, and says so.
  if (p.moves.empty()) {
    bool told = false;
    for (const String& w : g.Result.Warnings) told = told || ToUtf8(w).find("meet no material") != std::string::npos;
    EXPECT_TRUE(told) << "the listing moves nothing: " << Listing(g.Lines);
    return;
  }
  EXPECT_NEAR(p.moves.back().to.z, home.z, 1e-4);
  EXPECT_NEAR(p.moves.back().to.x, home.x, 1e-4);
  const double u0 = s.face ? double(dc.CelniMezera) : 0;
  const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
  machining::Stock stock(machining::Door(s.face), u0, double(dc.WHCad.width), top, 0.01 / s.unit, {});
  if (interpret) {
    interpreter::ExpectTheSameCut(g.Lines, p, stock, home, s.face, s.unit != 1 ? 5e-4 : 3e-4);
    backplot_check::ExpectTheSamePaths(g.Lines, home, s.face, false, s.unit != 1, s.unit != 1 ? 5e-4 : 3e-4);
  }
  const machining::Part part(dc.LCObjects[0]);
  const double tol = 0.002 / s.unit;
  int wrong = 0;
  for (const Move& m : p.moves) {
    const double v = stock.Apply(m);
    if (m.motion == 0 && v > 1e-9 && ++wrong <= 3)
      ADD_FAILURE() << "a rapid move " << v * s.unit << " mm through the stock: " << m.line << " from " << m.from.z
                    << "," << m.from.x << " to " << m.to.z << "," << m.to.x;
    double worst = 0;
    for (const ZX& q : Along(m, s.unit)) worst = std::max(worst, part.Penetration(s.face ? q.x : q.z, s.face ? q.z : q.x));
    if (worst > tol && ++wrong <= 6)
      ADD_FAILURE() << "a move " << worst * s.unit << " mm into the part: " << m.line << " from " << m.from.z << ","
                    << m.from.x << " to " << m.to.z << "," << m.to.x;
  }
  EXPECT_EQ(wrong, 0);

  // Where the tool stands at each line, and whether the spindle turns.
  size_t k = 0;
  ZX at = home;
  bool turning = false;
  for (size_t i = 0; i < g.Lines.size(); ++i) {
    const std::string l = ToUtf8(g.Lines[i]);
    while (k < p.moves.size() && p.moves[k].line == l) at = p.moves[k++].to;
    if (l.find(" M03") != std::string::npos || l.find(" M04") != std::string::npos) turning = true;
    if (l.find(" M05") != std::string::npos || l.find(" M30") != std::string::npos) turning = false;
    if (l.find("M06") == std::string::npos) continue;
    SCOPED_TRACE(l);
    EXPECT_NEAR(at.z, home.z, 1e-4) << "a tool changed away from the reference point";
    EXPECT_NEAR(at.x, home.x, 1e-4) << "a tool changed away from the reference point";
    EXPECT_FALSE(turning) << "a tool changed with the spindle turning";
    const std::string tool = WordValue(l, 'T');
    ASSERT_FALSE(tool.empty());
    ASSERT_LT(i + 1, g.Lines.size());
    EXPECT_NE(ToUtf8(g.Lines[i + 1]).find("G43 H" + tool), std::string::npos) << ToUtf8(g.Lines[i + 1]);
  }
}

void ExpectRefused(const Generated& g, const std::string& item, const std::string& word) {
  EXPECT_FALSE(g.Result.Complete) << Listing(g.Lines);
  const std::string why = ToUtf8(g.Result.ErrorText);
  EXPECT_NE(why.find(", " + item + ": "), std::string::npos) << why;
  EXPECT_NE(ToUtf8(UpperCase(g.Result.ErrorText)).find(word), std::string::npos) << why;
}

}  // namespace

// TWayPlanner::Plan, TWayPlanner::Blocked:
// Every move to the reference point (the end code, a tool change, "Rapid to
// reference point") leaves the material first along the axis that takes the
// tool away from it and only then goes on: from "Rapid to point" in front
// of a new disc's face to its reference point beside it, on the face-turned
// sample with its reference point moved beside the disc (also after facing
// passes), on the shaft with its reference point below the stock's radius
// beyond its end. A reference point inside the stock has no such way: the
// first item, which leaves it, is refused.
TEST(Machining, TheWayHomeLeavesTheMaterialFirstOrIsRefused) {
  for (bool inch : {false, true}) {
    for (const char16_t* ending : {u"", u"Tool change", u"Rapid to reference point"}) {
      SCOPED_TRACE(std::string(inch ? "inches, " : "millimetres, ") + "then " +
                   (*ending ? ToUtf8(ending) : std::string("the end code")));
      // A new disc as the dialog makes it: Ø200 x 50, the reference point
      // beside it at radius 120, Z 35.36.
      for (const auto& [z, x] : {std::pair{52.0, 0.0}, std::pair{52.0, 190.0}, std::pair{51.0, 100.0}}) {
        LoadDefaultPost();
        const Sample s = nc_samples::NewDrawing(true, inch);
        const double mm = 1 / s.unit;
        SCOPED_TRACE("new disc, rapid to Z" + std::to_string(z) + " X" + std::to_string(x));
        std::vector<oITMItem> program = RapidTo(z * mm, x * mm);
        if (*ending) program.push_back(FromCatalogue(ending));
        const Generated g = Generate(program, s.dc->LCObjects, u"/parts/disc.dw1", u"1", {}, s.dc->ReferencniBod,
                                     {inch, true, s.dc->WHCad});
        Dump("way_new_disc_" + std::to_string(int(z)) + "_" + std::to_string(int(x)) + (inch ? "_inch_" : "_mm_") +
                 (*ending ? ToUtf8(ending) : std::string("end")) + ".ngc",
             g.Lines);
        ExpectAClearFrame(s, g, !inch && !*ending);
      }
      // The face-turned sample, its reference point beside the disc at
      // radius 100, Z 10, with and without its facing passes first.
      for (bool faced : {false, true}) {
        LoadDefaultPost();
        Sample s = LoadSample("face_disc.dw1", inch);
        PlaceReference(s, 10, 100);
        const double mm = 1 / s.unit;
        SCOPED_TRACE(faced ? "faced sample" : "face sample");
        std::vector<oITMItem> program;
        if (faced) {
          program = TurningProgram(s, false);
          program.pop_back();
        }
        program.push_back(FromCatalogue(u"Tool change"));
        program.push_back(RapidTo(40 * mm, 120 * mm).front());
        if (*ending) program.push_back(FromCatalogue(ending));
        const Generated g = Generate(program, s.dc->LCObjects, u"/parts/sample.dw1", u"1", {}, s.dc->ReferencniBod,
                                     {inch, true, s.dc->WHCad});
        Dump(std::string("way_face_sample") + (faced ? "_faced" : "") + (inch ? "_inch_" : "_mm_") +
                 (*ending ? ToUtf8(ending) : std::string("end")) + ".ngc",
             g.Lines);
        ExpectAClearFrame(s, g, !inch && faced);
      }
      // The shaft, its reference point at radius 20 (below the Ø50 stock),
      // Z 150 (beyond its end at 130).
      {
        LoadDefaultPost();
        Sample s = LoadSample("shaft.dw1", inch);
        PlaceReference(s, 150, 20);
        const double mm = 1 / s.unit;
        SCOPED_TRACE("shaft with a low reference point");
        std::vector<oITMItem> program = RapidTo(100 * mm, 60 * mm);
        if (*ending) program.push_back(FromCatalogue(ending));
        const Generated g = Generate(program, s.dc->LCObjects, u"/parts/sample.dw1", u"1", {}, s.dc->ReferencniBod,
                                     {inch, false, s.dc->WHCad});
        Dump(std::string("way_low_shaft") + (inch ? "_inch_" : "_mm_") +
                 (*ending ? ToUtf8(ending) : std::string("end")) + ".ngc",
             g.Lines);
        ExpectAClearFrame(s, g, !inch);
      }
      // A reference point inside the shaft's stock.
      {
        LoadDefaultPost();
        Sample s = LoadSample("shaft.dw1", inch);
        PlaceReference(s, 60, 10);
        const double mm = 1 / s.unit;
        SCOPED_TRACE("reference point inside the stock");
        std::vector<oITMItem> program = RapidTo(100 * mm, 60 * mm);
        if (*ending) program.push_back(FromCatalogue(ending));
        const Generated g = Generate(program, s.dc->LCObjects, u"/parts/sample.dw1", u"1", {}, s.dc->ReferencniBod,
                                     {inch, false, s.dc->WHCad});
        // The tool starts there: its first move out runs through the stock.
        ExpectRefused(g, "Rapid to point", "THROUGH THE MATERIAL");
      }
    }
  }
}

// TWayPlanner::Plan, TWayPlanner::Blocked:
// Every run comes to its approach point from the reference point (where it
// changes the tool) and from wherever the previous item left the tool clear
// of the stock and the part, or it is refused, naming it: on the shaft with
// its reference point below the stock's radius (the contour runs go up to
// their approach point's height first), on the face-turned sample with its
// reference point beside the disc, on new drawings.
TEST(Machining, EveryRunApproachesClearOfTheStockOrIsRefused) {
  int clear = 0, refused = 0;
  for (const char* name : {"low shaft", "beside disc", "new shaft", "new disc"}) {
    for (bool inch : {false, true}) {
      for (bool rapidFirst : {false, true}) {
        LoadDefaultPost();
        const std::string drawing = name;
        Sample s = drawing == "low shaft"     ? LoadSample("shaft.dw1", inch)
                   : drawing == "beside disc" ? LoadSample("face_disc.dw1", inch)
                                              : nc_samples::NewDrawing(drawing == "new disc", inch);
        if (drawing == "low shaft") PlaceReference(s, 150, 20);
        if (drawing == "beside disc") PlaceReference(s, 10, 100);
        // A screw travel for the 3-D and screw runs, which turn the C axis along it.
        for (oLCObjectR& e : s.dc->LCObjects[0]) e.ThreeD = 5 / s.unit;
        const TDrawCurve& dc = *s.dc;
        const double mm = 1 / s.unit;
        const oLCObject& layer = dc.LCObjects[0];
        const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
        const double far = double(dc.WHCad.width);
        // Limits well inside the profile.
        const double u1 = double(layer[1].StartPoint.x), u2 = double(layer[layer.size() - 2].EndPoint.x);
        const double uA = u1 + (u2 - u1) / 4, uB = u1 + 3 * (u2 - u1) / 4;
        std::vector<MacroCase> runs = {{u"Contour left to right", {{u"Tool", 2}}},
                                       {u"Contour right to left", {{u"Tool", 3}}},
                                       {u"Contour between Z limits", {{u"Start", uA}, {u"End", uB}}},
                                       {u"3-D contour", {{u"Screw", 2}}},
                                       {u"Screw from the right", {{u"Screw", 2}}}};
        if (s.face)
          runs.push_back({u"Facing pass", {{u"StockZ", top}, {u"Pass", 1}, {u"Depth", 2 * mm}}});
        else
          runs.push_back({u"Roughing pass from the right", {{u"StockD", 2 * top}, {u"Pass", 1}, {u"Depth", 2 * mm}}});
        for (const MacroCase& c : runs) {
          SCOPED_TRACE(drawing + (inch ? " in inches, " : ", ") + (rapidFirst ? "after a rapid, " : "") +
                       ToUtf8(c.caption));
          // The samples' bars are roughed down to their outlines first: their
          // finishing runs take 0.5 mm, not the whole bar.
          std::vector<oITMItem> program;
          if (!drawing.starts_with("new")) program = RoughingPasses(dc.LCObjects[1], top, 2 * mm, s.face);
          // A point clear of the stock: above it, or in front of the face.
          if (rapidFirst)
            for (const oITMItem& r : s.face ? RapidTo(top + 5 * mm, far) : RapidTo(far / 2, 2 * top + 2 * mm))
              program.push_back(r);
          program.push_back(FromCatalogue(c.caption, c.values));
          const Generated g = Generate(program, dc.LCObjects, u"/parts/sample.dw1", u"1", {}, dc.ReferencniBod,
                                       {inch, s.face, dc.WHCad});
          if (!g.Result.Complete) {
            ++refused;
            ExpectRefused(g, ToUtf8(c.caption), "");
            EXPECT_NE(ToUtf8(UpperCase(g.Result.ErrorText)).find("REFERENCE POINT"), std::string::npos)
                << ToUtf8(g.Result.ErrorText);
            // The low shaft's contour runs go up first: nothing stops them.
            EXPECT_FALSE(drawing == "low shaft" && c.caption.starts_with(u"Contour ") &&
                         c.caption != u"Contour between Z limits");
            continue;
          }
          ++clear;
          ExpectAClearFrame(s, g, !inch && !rapidFirst && drawing.starts_with("new") == false);
        }
      }
    }
  }
  EXPECT_GE(clear, 40);
  EXPECT_GE(refused, 4);
}

// After "Rapid to point" Z60 X52, 1 mm above a new Ø50 shaft, a contour run
// changes its tool at the reference point, the spindle stopped, and applies
// the tool's length offset; so does "Tool change" after the same rapid.
TEST(Machining, ToolsAreChangedAtTheReferencePointWithTheSpindleStopped) {
  for (bool face : {false, true}) {
    for (bool inch : {false, true}) {
      for (const char16_t* caption : {u"Contour left to right", u"Tool change", u"Roughing pass", u"Facing pass",
                                      u"Screw", u"Two tools, X leading", u"Contour between Z limits"}) {
        if (String(caption) == (face ? u"Roughing pass" : u"Facing pass")) continue;
        SCOPED_TRACE(std::string(face ? "disc, " : "shaft, ") + (inch ? "inches, " : "") + ToUtf8(caption));
        LoadDefaultPost();
        const Sample s = nc_samples::NewDrawing(face, inch);
        // A screw travel for the screw run, which turns the C axis along it.
        for (oLCObjectR& e : s.dc->LCObjects[0]) e.ThreeD = 5 / s.unit;
        const TDrawCurve& dc = *s.dc;
        const double mm = 1 / s.unit;
        const oLCObject& layer = dc.LCObjects[0];
        const double top = face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
        std::vector<oITMItem> program =
            face ? RapidTo(top + 1 * mm, double(dc.WHCad.width)) : RapidTo(60 * mm, 2 * top + 2 * mm);
        std::vector<std::pair<const char16_t*, Extended>> values = {{u"Tool", 2}};
        if (String(caption) == u"Roughing pass") values.push_back({u"StockD", 2 * top});
        if (String(caption) == u"Facing pass") values.push_back({u"StockZ", top});
        if (String(caption) == u"Contour between Z limits") {
          const double u1 = double(layer[1].StartPoint.x), u2 = double(layer[layer.size() - 2].EndPoint.x);
          values.push_back({u"Start", u1 + (u2 - u1) / 4});
          values.push_back({u"End", u1 + 3 * (u2 - u1) / 4});
        }
        if (String(caption) == u"Two tools, X leading") values.push_back({u"LayerA", 1});
        program.push_back(FromCatalogue(caption, values));
        const Generated g = Generate(program, dc.LCObjects, u"/parts/new.dw1", u"1", {}, dc.ReferencniBod,
                                     {inch, face, dc.WHCad});
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        Dump(std::string("tool_change_") + (face ? "disc_" : "shaft_") + (inch ? "inch_" : "mm_") + ToUtf8(caption) +
                 ".ngc",
             g.Lines);
        bool changed = false;
        for (const String& l : g.Lines) changed = changed || l.ends_with(u" T2 M06");
        EXPECT_TRUE(changed) << Listing(g.Lines);
        ExpectAClearFrame(s, g, !inch && String(caption) == u"Contour left to right");
      }
    }
  }
}

// A selection over a new drawing's outline, which lies on the bar as it
// came, cuts nothing: after the tool change it asks for, the listing moves
// the tool no more (no way in to its start, no way back), and the item
// says that its feeds meet no material. The same selection 1 mm below the
// bar's surface cuts, and comes and goes as any run does. A shaft and a
// disc, in millimetres and inches.
TEST(Machining, ASelectionThatCutsNothingGoesNowhere) {
  for (bool face : {false, true})
    for (bool inch : {false, true})
      for (bool below : {false, true}) {
        SCOPED_TRACE(std::string(face ? "disc" : "shaft") + (inch ? ", inches" : "") + (below ? ", 1 mm below" : ""));
        LoadDefaultPost();
        Sample s = nc_samples::NewDrawing(face, inch);
        TDrawCurve& dc = *s.dc;
        const double mm = 1 / s.unit;
        const double top = face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
        oLCObject& layer = dc.LCObjects[0];
        if (below)
          for (oLCObjectR& e : layer)
            for (oMyPoint* p : {&e.StartPoint, &e.EndPoint})
              if (std::fabs(double(p->y) - top) < 1e-9) p->y = top - 1 * mm;
        const double u1 = double(layer[1].StartPoint.x), u2 = double(layer[layer.size() - 2].EndPoint.x);
        std::vector<oITMItem> program =
            face ? RapidTo(top + 1 * mm, double(dc.WHCad.width)) : RapidTo(60 * mm, 2 * top + 2 * mm);
        program.push_back(FromCatalogue(
            u"Contour between Z limits", {{u"Tool", 2}, {u"Start", u1 + (u2 - u1) / 4}, {u"End", u1 + 3 * (u2 - u1) / 4}}));
        const Generated g = Generate(program, dc.LCObjects, u"/parts/new.dw1", u"1", {}, dc.ReferencniBod,
                                     {inch, face, dc.WHCad});
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        // The lines after the tool change that move the tool: X or Z words
        // outside comments.
        int moves = 0, feeds = 0;
        bool changed = false;
        for (const String& l16 : g.Lines) {
          const std::string words = interpreter::WordsOutsideComments(l16);
          if (words.find("M06") != std::string::npos) changed = true;
          else if (changed && (words.find(" X") != std::string::npos || words.find(" Z") != std::string::npos)) {
            ++moves;
            if (words.find("G01") != std::string::npos) ++feeds;
          }
        }
        EXPECT_TRUE(changed) << Listing(g.Lines);
        bool told = false;
        for (const String& w : g.Result.Warnings) told = told || ToUtf8(w).find("meet no material") != std::string::npos;
        if (below) {
          EXPECT_GT(feeds, 0) << Listing(g.Lines);
          EXPECT_FALSE(told);
        } else {
          EXPECT_EQ(moves, 0) << Listing(g.Lines);
          EXPECT_TRUE(told);
        }
        if (interpreter::Program().empty()) continue;
        const interpreter::Result r = interpreter::Run(g.Lines, {0, 0});
        EXPECT_TRUE(r.ok) << r.error;
      }
}

// A run that ends in a corner of the material, at the foot of the bar's
// face behind a shaft's left end or of a hub left standing in the middle of
// a disc, leaves it along the drawn lead-out: no rapid gets out of a corner
// keeping the post's clearance from both its faces. Read through the
// interpreter, every way (home, and from one pass of a 3-D contour or a
// screw to the next) keeps the clearance from the faces past its first
// millimetre, for a contour run, a 3-D contour, a screw from the right and
// a roughing or facing pass, in both units.
TEST(Ways, ARunEndingInACornerLeavesAlongItsLeadOut) {
  // A Ø60 x 400 shaft turned to Ø56, approached down its left face, the bar
  // going on behind it at Ø60; a disc of radius 50, 20 thick, faced to Z17
  // out from a hub of radius 12.
  const oLCObject shaft = {Line(0, 35, 0, 28), Line(0, 28, 400, 28), Line(400, 28, 405, 35)};
  const oLCObject disc = {Line(12, 25, 12, 17), Line(12, 17, 50, 17), Line(50, 17, 55, 25)};
  const Faces shaftFaces = {{-150, 30, 0, 30}, {0, 30, 0, 28}, {0, 28, 400, 28}, {400, 28, 400, 0}};
  const Faces discFaces = {{0, 20, 12, 20}, {12, 20, 12, 17}, {12, 17, 50, 17}, {50, 17, 50, 0}};
  const struct {
    const char* what;
    bool face;
    const oLCObject* layer;
    const Faces* faces;
    const char16_t* run;
    std::vector<std::pair<const char16_t*, Extended>> values;   // lengths in millimetres
  } rows[] = {
      {"a shaft, contour from the right", false, &shaft, &shaftFaces, u"Contour right to left", {}},
      {"a shaft, 3-D contour", false, &shaft, &shaftFaces, u"3-D contour", {{u"Layer", 3}, {u"Screw", 3}}},
      {"a shaft, roughing pass from the right", false, &shaft, &shaftFaces, u"Roughing pass from the right",
       {{u"StockD", 60}, {u"Pass", 1}, {u"Depth", 1}}},
      {"a disc, contour from the outside", true, &disc, &discFaces, u"Contour right to left", {}},
      {"a disc, 3-D contour", true, &disc, &discFaces, u"3-D contour", {{u"Layer", 3}, {u"Screw", 3}}},
      {"a disc, facing pass from the outside", true, &disc, &discFaces, u"Facing pass from the outside",
       {{u"StockZ", 20}, {u"Pass", 1}, {u"Depth", 1}}},
      {"a shaft, screw from the right", false, &shaft, &shaftFaces, u"Screw from the right",
       {{u"Layer", 3}, {u"Screw", 3}}},
      {"a disc, screw from the right", true, &disc, &discFaces, u"Screw from the right",
       {{u"Layer", 3}, {u"Screw", 3}}},
  };
  for (const auto& row : rows)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.face = row.face;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = row.face ? oWHCad{50 * k, 20 * k} : oWHCad{400 * k, 60 * k};
      d.reference = row.face ? oMyPoint{60 * k, 40 * k} : oMyPoint{450 * k, 40 * k};
      const oLCObject layer = Scaled(*row.layer, k);
      for (oLCObject& l : d.layers) l = layer;
      // The roughing outline half a millimetre off the part; layer 3 with
      // a screw travel of 5 mm a turn along the part.
      const oLCObject rough =
          row.face ? oLCObject{Line(12, 25, 12, 17.5), Line(12, 17.5, 50, 17.5), Line(50, 17.5, 55, 25)}
                   : oLCObject{Line(0, 35, 0, 28.5), Line(0, 28.5, 400, 28.5), Line(400, 28.5, 405, 35)};
      d.layers[1] = Scaled(rough, k);
      for (size_t i = 1; i + 1 < d.layers[2].size(); ++i) d.layers[2][i].ThreeD = 5 * k;
      LoadDefaultPost();
      // Lengths in the drawing's unit; the layer and the counts as they are.
      std::vector<std::pair<const char16_t*, Extended>> values;
      for (const auto& [name, v] : row.values) {
        const std::u16string_view n = name;
        values.push_back({name, n == u"Layer" || n == u"Screw" || n == u"Pass" ? v : v * k});
      }
      const Generated g = Compile(d, {FromCatalogue(row.run, values)});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      auto fromFaces = [&](double u, double h) { return DistanceFromFaces(*row.faces, u, h); };
      // Every way (the rapids after a feed, the way home and the moves
      // from one pass to the next): its first millimetre may leave the
      // surface the feed ended on; past it, the post's clearance (1 mm)
      // within the interpreter's four decimals.
      WalkTheWays(r.moves, d.unit, 1, [&](const Move& m, const ZX& at, bool) {
        const double z = at.z * d.unit, x = at.x * d.unit;
        const double gap = row.face ? fromFaces(x, z) : fromFaces(z, x);
        if (gap >= 1 - 1e-3) return true;
        ADD_FAILURE() << "a way comes within " << gap << " mm of the material: " << m.line << "\n" << Listing(g.Lines);
        return false;
      });
    }
}


namespace {

// The number a refusal names right after `words`, or NaN where it does
// not say them.
double NumberAfter(const std::string& why, const std::string& words) {
  const size_t at = why.find(words);
  return at == std::string::npos ? std::nan("") : std::stod(why.substr(at + words.size()));
}

}  // namespace

// A refusal names a value that works, and only what works: the value is
// read from the refusal's text and typed where it says (the drawing's
// reference point or approach point, the item's point, a drill before the
// run, where a layer begins), and the job compiles, its listing read
// clear of the material by the model and the interpreter. Each case in
// the turning modes it applies in, in millimetres and inches.
TEST(Ways, AnAdviceFollowedAsWrittenCompiles) {
  using Program = std::vector<oITMItem>;
  // Drawings in millimetres, drawing terms (u along the profile, h its
  // height), scaled by k. The shaft Ø40 x 100, the disc radius 100 and 20
  // thick; the reference point at u 130, h 30.
  auto drawing = [](bool face, bool inch, oLCObjects layers) {
    Drawing d;
    d.face = face;
    d.unit = inch ? 25.4 : 1;
    const double k = 1 / d.unit;
    d.stock = face ? oWHCad{100 * k, 20 * k} : oWHCad{100 * k, 40 * k};
    d.reference = {130 * k, 30 * k};
    for (oLCObject& l : layers) l = Scaled(l, k);
    d.layers = layers;
    return d;
  };
  // A point (u, h) for "Rapid to point", whose Z and X (a diameter) are
  // the machine's.
  auto rapidTo = [](bool face, double u, double h) {
    return FromCatalogue(u"Rapid to point", {{u"PosZ", face ? h : u}, {u"PosX", face ? 2 * u : 2 * h}});
  };
  // A roughing outline that leaves h 20 only below u 20, h 18.5 from u 20
  // to 50 and h 16 from u 60 on; the part at h 15.
  const oLCObject rough = {Line(0, 25, 0, 20),       Line(0, 20, 20, 20),   Line(20, 20, 20, 18.5),
                           Line(20, 18.5, 50, 18.5), Line(50, 18.5, 60, 16), Line(60, 16, 100, 16),
                           Line(100, 16, 105, 25)};
  const oLCObject part = {Line(0, 25, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 105, 25)};
  auto afterRoughing = [&](bool face, bool inch, double u, double h, Drawing& d, Program& p) {
    const double k = inch ? 1 / 25.4 : 1;
    d = drawing(face, inch, Layers(part, rough));
    p = RoughingPasses(d.layers[1], 20 * k, 2 * k, face);
    p.push_back(rapidTo(face, u * k, h * k));
  };
  auto setParameter = [](oITMItem& item, const char16_t* name, double v) {
    for (oCLine& c : item.CL)
      if (c.Name == name) c.Value = v;
  };
  struct Case {
    const char* what;
    std::vector<bool> modes;   // face turning or not
    std::function<void(bool face, bool inch, Drawing&, Program&)> job;
    // The advice's words in longitudinal and in face turning; empty: the
    // job compiles as it stands.
    std::string says, saysFace;
    std::function<void(bool face, const std::string& why, Drawing&, Program&)> follow;
    bool drilled = false;   // the model of the test cuts no drill's width
  };
  // The 3-D and screw runs' passes go from one to the next at the left
  // approach point's Z, here 0.5 in front of the face (Z20); the reference
  // point at Z30 takes no part in that way. The run's own check names the
  // Z the ways keep their clearance at, and refuses what lies short of it.
  auto screwCase = [&](const char* what, const char16_t* caption) {
    return Case{what,
                {true},
                [&drawing, caption](bool, bool inch, Drawing& d, Program& p) {
                  oLCObject layer = {Line(5, 20.5, 5, 20), Line(5, 20, 100, 20), Line(100, 20, 105, 25)};
                  for (oLCObjectR& e : layer) e.ThreeD = 2;
                  d = drawing(true, inch, Layers(layer));
                  p = {FromCatalogue(caption, {{u"Layer", 1}, {u"Screw", 2}})};
                },
                "",
                "the left approach point Z",
                [](bool, const std::string& why, Drawing& d, Program&) {
                  EXPECT_EQ(why.find("reference point"), std::string::npos) << why;
                  const double v = NumberAfter(why, "the part, at Z");
                  for (oLCObject& l : d.layers) l.front().StartPoint.y = v;
                }};
  };
  const std::vector<Case> cases = {
      {"a rapid to a point clear of the roughing outline where the rapid passes",
       {false, true},
       [&](bool face, bool inch, Drawing& d, Program& p) { afterRoughing(face, inch, 60, 18.5, d, p); },
       "",
       "",
       nullptr},
      {"a rapid through the outline left",
       {false, true},
       [&](bool face, bool inch, Drawing& d, Program& p) { afterRoughing(face, inch, 60, 15.5, d, p); },
       "above diameter ",
       "in front of Z",
       [&](bool face, const std::string& why, Drawing&, Program& p) {
         setParameter(p.back(), face ? u"PosZ" : u"PosX", NumberAfter(why, face ? "in front of Z" : "above diameter "));
       }},
      {"a rapid along the axis into the bar",
       {false},
       [&](bool face, bool inch, Drawing& d, Program& p) { afterRoughing(face, inch, 90, 0, d, p); },
       "on the axis, to Z",
       "",
       [&](bool, const std::string& why, Drawing&, Program& p) {
         setParameter(p.back(), u"PosZ", NumberAfter(why, "on the axis, to Z"));
       }},
      {"an outside contour's lead-in starting on the stock's surface",
       {false, true},
       [&](bool face, bool inch, Drawing& d, Program& p) {
         // The shaft's contour goes down its end face to the axis.
         d = drawing(face, inch,
                     Layers(face ? oLCObject{Line(10, 20, 10, 15), Line(10, 15, 100, 15), Line(100, 15, 105, 25)}
                                 : oLCObject{Line(10, 20, 10, 16), Line(10, 16, 100, 16), Line(100, 16, 100, 0),
                                             Line(100, 0, 105, 0)}));
         p = {FromCatalogue(u"Contour left to right")};
       },
       // Refused while the way is planned, also where the point, scaled
       // apart from the stock, stands a rounding error above the surface
       // (inches).
       "let the lead-in start at or above diameter ",
       "let the lead-in start beyond Z",
       [&](bool face, const std::string& why, Drawing& d, Program&) {
         // The height typed as the advice writes it, a radius.
         const double v = NumberAfter(why, face ? "let the lead-in start beyond Z" : "(a height of ");
         for (oLCObject& l : d.layers) l.front().StartPoint.y = v;
       }},
      {"a cycle's start on the axis inside the bar (a drill of one's own post)",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         LoadPos("name Own\nNumber N\nBeginVar\nWayZ>4.5\nWayX>4.5\nPosZ>4.5\nEnd\n"
                 "BeginMacro\nStartCode\n%\nG18 G90 G95\n#(<Inch>;=;1){G20}ELSE{G21}\nG07\nEnd\n"
                 "BeginMacro\nEndCode\n<WayHome>\nM05\nM30\n%\nEnd\n"
                 "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n"
                 "BeginMacro\nBore\nS500 M03\n<WayTo> Z<PosZ> X0\nG01 Z<PosZ>-<3> F0.1\n<WayHome>\nEnd\n");
         ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
         d = Bar(false, inch, 130, 30);
         p = {Item(u"Bore", {{u"PosZ", 90 / d.unit}})};
       },
       "move it beyond Z",
       "",
       [&](bool, const std::string& why, Drawing&, Program& p) {
         setParameter(p.back(), u"PosZ", NumberAfter(why, "move it beyond Z"));
       }},
      {"a cycle's second start across the stock from where the first left the tool (one's own post)",
       {false, true},
       [&](bool face, bool inch, Drawing& d, Program& p) {
         // The first start beyond the stock's end (the disc's rim), low;
         // the second 0.5 above the stock (in front of the disc), which the
         // way between them at the higher of their heights would skim. The
         // way takes no level of the reference point: only the start
         // itself moved clears it.
         LoadPos("name Own\nNumber N\nBeginVar\nWayZ>4.5\nWayX>4.5\nPosZ>4.5\nPosX>4.5\nNextZ>4.5\nNextX>4.5\nEnd\n"
                 "BeginMacro\nStartCode\n%\nG18 G90 G95\n#(<Inch>;=;1){G20}ELSE{G21}\nG07\nEnd\n"
                 "BeginMacro\nEndCode\n<WayHome>\nM05\nM30\n%\nEnd\n"
                 "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n"
                 "BeginMacro\nTwice\nS500 M03\n<WayTo> Z<PosZ> X<PosX>\nG04 P1\n<WayTo> Z<NextZ> X<NextX>\nG04 P1\n"
                 "<WayHome>\nEnd\n");
         ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
         d = face ? Bar(true, inch, 30, 130) : Bar(false, inch, 130, 30);
         const double k = 1 / d.unit;
         p = {face ? Item(u"Twice", {{u"PosZ", 10 * k}, {u"PosX", 110 * k}, {u"NextZ", 20.5 * k}, {u"NextX", 50 * k}})
                   : Item(u"Twice", {{u"PosZ", 105 * k}, {u"PosX", 20 * k}, {u"NextZ", 50 * k}, {u"NextX", 41 * k}})};
       },
       "move the start of the cycle above diameter ",
       "move the start of the cycle beyond Z",
       [&](bool face, const std::string& why, Drawing&, Program& p) {
         setParameter(p.back(), face ? u"NextZ" : u"NextX",
                      NumberAfter(why, face ? "move the start of the cycle beyond Z" : "move the start of the cycle above diameter "));
       }},
      {"the shipped drill's clear Z inside the bar",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         d = Bar(false, inch, 130, 30);
         const double k = 1 / d.unit;
         p = {FromCatalogue(u"Drill", {{u"DrR", 90 * k}, {u"DrZ", 80 * k}, {u"Peck", 3 * k}, {u"DrD", 10 * k}})};
       },
       "must lie clear of the stock and the part, at Z",
       "",
       [&](bool, const std::string& why, Drawing&, Program& p) {
         setParameter(p.back(), u"DrR", NumberAfter(why, "the part, at Z"));
       },
       true},
      {"a roughing pass along a bore the stock has no hole for",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         const double k = inch ? 1 / 25.4 : 1;
         d = drawing(false, inch, Layers({Line(30, 6, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 63, 3)}));
         d.stock = {60 * k, 34 * k};
         p = {FromCatalogue(u"Roughing pass", {{u"StockD", 34 * k}, {u"Pass", 4}, {u"Depth", 2 * k}})};
       },
       "drill it first (the Drill item, to Z",
       "",
       [&](bool, const std::string& why, Drawing& d, Program& p) {
         p.insert(p.begin(), FromCatalogue(u"Drill", {{u"DrR", double(d.stock.width) * 62 / 60},
                                                      {u"DrZ", NumberAfter(why, "the Drill item, to Z")},
                                                      {u"Peck", double(d.stock.width) / 20},
                                                      {u"DrD", NumberAfter(why, "at least \u00d8")}}));
       },
       true},
      {"two tools on a layer that begins at the axis",
       {true},
       [&](bool, bool inch, Drawing& d, Program& p) {
         const double k = inch ? 1 / 25.4 : 1;
         auto layer = [](double from, double h) {
           return oLCObject{Line(from, 25, from, h), Line(from, h, 100, h), Line(100, h, 105, 25)};
         };
         d = drawing(true, inch, Layers(layer(0.2, 15), layer(0, 14)));
         d.stock = {100 * k, 18 * k};
         p = {FromCatalogue(u"Two tools, X leading", {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", 0.5 * k}})};
       },
       "",
       "where no tool distance lets it: let it begin at X",
       [&](bool, const std::string& why, Drawing& d, Program&) {
         const double v = NumberAfter(why, "let it begin at X") / 2;
         d.layers[1][0].StartPoint.x = d.layers[1][0].EndPoint.x = d.layers[1][1].StartPoint.x = v;
       }},
      screwCase("a 3-D contour, its left approach point short of the clearance in front of the disc", u"3-D contour"),
      screwCase("a 3-D contour from the right, its left approach point short of the clearance", u"3-D contour from the right"),
      screwCase("a screw, its left approach point short of the clearance in front of the disc", u"Screw"),
      screwCase("a screw from the right, its left approach point short of the clearance", u"Screw from the right"),
      {"a reference point in the stock where the tool is changed",
       {false, true},
       [&](bool face, bool inch, Drawing& d, Program& p) {
         d = Bar(face, inch, face ? 10 : 50, face ? 30 : 10);
         p = {FromCatalogue(u"Tool change")};
       },
       "move it at or above diameter ",
       "move it beyond Z",
       [&](bool face, const std::string& why, Drawing& d, Program&) {
         // X typed as the advice writes it for the Points window, a radius.
         d.reference.y = face ? NumberAfter(why, "move it beyond Z")
                              : NumberAfter(why.substr(why.find("move it at or above diameter ")), "(X ");
       }},
      {"a reference point on the stock's surface where the tool is changed",
       {false, true},
       [&](bool face, bool inch, Drawing& d, Program& p) {
         d = Bar(face, inch, face ? 20 : 50, face ? 30 : 20);
         p = {FromCatalogue(u"Tool change")};
       },
       "move it at or above diameter ",
       "move it beyond Z",
       [&](bool face, const std::string& why, Drawing& d, Program&) {
         // X typed as the advice writes it for the Points window, a radius.
         d.reference.y = face ? NumberAfter(why, "move it beyond Z")
                              : NumberAfter(why.substr(why.find("move it at or above diameter ")), "(X ");
       }},
  };
  for (const Case& c : cases)
    for (const bool face : c.modes)
      for (const bool inch : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (face ? ", face turning" : ", longitudinal") + (inch ? ", inches" : ""));
        LoadDefaultPost();
        Drawing d;
        Program program;
        c.job(face, inch, d, program);
        const std::string says = face ? c.saysFace : c.says;
        if (!says.empty()) {
          const Generated refused = Compile(d, program);
          const std::string why = ToUtf8(refused.Result.ErrorText);
          // One of the words given, '|' between them.
          bool said = false;
          for (size_t from = 0, bar; from <= says.size(); from = bar + 1) {
            bar = std::min(says.find('|', from), says.size());
            said = said || why.find(says.substr(from, bar - from)) != std::string::npos;
          }
          EXPECT_TRUE(!refused.Result.Complete && said) << why << Listing(refused.Lines);
          if (refused.Result.Complete || !said) continue;
          c.follow(face, why, d, program);
        }
        const Generated g = Compile(d, program);
        EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        if (!g.Result.Complete) continue;
        const interpreter::Result read = interpreter::Run(g.Lines, d.Home());
        EXPECT_TRUE(read.ok) << read.error;
        if (!c.drilled) ExpectClearOfTheMaterial(d, g);
      }
}

// A shaft left 1 mm long (Ø40 × 61, the part Ø39 up to a 2 mm chamfer and
// its end face at Z60) finished in one run: the diameter, the chamfer and
// the face down to the axis, then one more element, which the run writes
// as a feed out of the face. The tool that faced at Z60 took the millimetre
// standing in front of it (its body stands there): the feed after it cuts
// nothing, and the job compiles. Read through the interpreter, no rapid
// enters the bar before the run, nor comes into the finished part or
// nearer than the post's clearance to it past a way's first millimetre
// after it; in both turning modes and both units.
TEST(Ways, AFacingFeedTakesTheStockInFrontOfIt) {
  const oLCObject layer = {Line(0, 25, 0, 19.5), Line(0, 19.5, 58, 19.5), Line(58, 19.5, 60, 17.5),
                           Line(60, 17.5, 60, 0),  Line(60, 0, 63, 1),      Line(63, 1, 66, 25)};
  const Faces faces = {{0, 19.5, 58, 19.5}, {58, 19.5, 60, 17.5}, {60, 17.5, 60, 0}};
  // Within the part: below its outline, from its left end to its face.
  auto inPart = [](double u, double h) {
    const double outline = u <= 58 ? 19.5 : 19.5 - (u - 58);
    return u > 0 && u < 60 && h >= 0 && h < outline;
  };
  LoadDefaultPost();
  const double clearance = CamData.Setup.FixtureClearance;
  for (bool face : {false, true})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(face ? "face turning" : "longitudinal turning") + (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.face = face;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = face ? oWHCad{61 * k, 20 * k} : oWHCad{61 * k, 40 * k};
      d.reference = face ? oMyPoint{40 * k, 100 * k} : oMyPoint{100 * k, 40 * k};
      d.layers = Layers(Scaled(layer, k));
      LoadDefaultPost();
      const Generated g = Compile(d, {FromCatalogue(u"Contour left to right", {{u"Layer", 1}})});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      bool fed = false;
      double way = 0;
      for (const Move& m : r.moves) {
        if (m.motion != 0) {
          fed = true;
          way = 0;
          continue;
        }
        const double length = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x) * d.unit;
        for (int s = 0; s <= 400 && length > 0; ++s) {
          const double along = length * s / 400, t = along / length;
          const double z = (m.from.z + (m.to.z - m.from.z) * t) * d.unit;
          const double x = std::fabs(m.from.x + (m.to.x - m.from.x) * t) * d.unit;
          const double u = face ? x : z, h = face ? z : x;
          if (!fed) {
            ASSERT_FALSE(u > 0 && u < 61 && h < 20) << "into the bar before the run: " << m.line << "\n"
                                                    << Listing(g.Lines);
            continue;
          }
          ASSERT_FALSE(inPart(u, h)) << "into the part: " << m.line << "\n" << Listing(g.Lines);
          if (way + along >= 1) {
            ASSERT_GE(DistanceFromFaces(faces, u, h), clearance - 1e-3) << m.line << "\n" << Listing(g.Lines);
          }
        }
        way += length;
      }
    }
}

// A run that ends on a face a way climbing off it would run along (a
// shaft's end face cut down to the axis, a bore's wall in face turning)
// feeds off that face first, away from the material by the post's
// clearance, and no rapid runs along it. Every run kind that ends so, in
// either mode and unit, read through the interpreter: past its first
// millimetre every way keeps the post's clearance (1 mm) from the part's
// faces.
TEST(Ways, ARunEndingOnAFaceFeedsOffItBeforeAnyRapid) {
  // A Ø60 x 100 shaft turned to Ø56 and faced down to the axis at the
  // stock's end, the bar going on behind it at Ø60. A disc of radius 50,
  // 20 thick, drilled Ø16 to Z10, its bore's wall finished from the face
  // down to Z15: walked in from the rim, or out to the rim from a layer
  // that begins on the wall.
  const oLCObject shaft = {Line(0, 35, 0, 28), Line(0, 28, 100, 28), Line(100, 28, 100, 0), Line(100, 0, 105, 35)};
  const oLCObject discIn = {Line(55, 25, 50, 20), Line(50, 20, 8, 20), Line(8, 20, 8, 15), Line(8, 15, 0, 25)};
  const oLCObject discOut = {Line(0, 25, 8, 15), Line(8, 15, 8, 20), Line(8, 20, 50, 20), Line(50, 20, 55, 25)};
  const Faces shaftFaces = {{-150, 30, 0, 30}, {0, 30, 0, 28}, {0, 28, 100, 28}, {100, 28, 100, 0}};
  const Faces discFaces = {{8, 20, 50, 20}, {8, 20, 8, 10}, {0, 10, 8, 10}, {50, 20, 50, 0}};
  const struct {
    const char* what;
    bool face;
    const oLCObject* layer;
    const Faces* faces;
    const char16_t* run;
    std::vector<std::pair<const char16_t*, Extended>> values;   // lengths in millimetres
    // A contour's last cut ends at (endU, endH), drawing terms, and the
    // feed off the face leaves it along the profile by `off` (0: not
    // looked at): the corner's own steps keep the ways clear as well.
    double endU = 0, endH = 0, off = 0;
  } rows[] = {
      {"a shaft, contour from the left", false, &shaft, &shaftFaces, u"Contour left to right", {}, 100, 0, 1},
      {"a shaft, 3-D contour", false, &shaft, &shaftFaces, u"3-D contour", {{u"Layer", 3}, {u"Screw", 3}}},
      {"a shaft, screw from the left", false, &shaft, &shaftFaces, u"Screw", {{u"Layer", 3}, {u"Screw", 3}}},
      {"a disc, contour in to the bore", true, &discIn, &discFaces, u"Contour left to right", {}, 8, 15, -1},
      {"a disc, contour in from the rim", true, &discOut, &discFaces, u"Contour right to left", {}, 8, 15, -1},
      {"a disc, 3-D contour", true, &discIn, &discFaces, u"3-D contour", {{u"Layer", 3}, {u"Screw", 3}}},
      {"a disc, screw from the left", true, &discIn, &discFaces, u"Screw", {{u"Layer", 3}, {u"Screw", 3}}},
      {"a disc, screw from the right", true, &discOut, &discFaces, u"Screw from the right",
       {{u"Layer", 3}, {u"Screw", 3}}},
  };
  for (const auto& row : rows)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.face = row.face;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = row.face ? oWHCad{50 * k, 20 * k} : oWHCad{100 * k, 60 * k};
      d.reference = row.face ? oMyPoint{60 * k, 40 * k} : oMyPoint{150 * k, 40 * k};
      for (oLCObject& l : d.layers) l = Scaled(*row.layer, k);
      // Layer 3 with a screw travel of 5 mm a turn along the part.
      for (size_t i = 1; i + 1 < d.layers[2].size(); ++i) d.layers[2][i].ThreeD = 5 * k;
      LoadDefaultPost();
      std::vector<std::pair<const char16_t*, Extended>> values;
      for (const auto& [name, v] : row.values) {
        const std::u16string_view n = name;
        values.push_back({name, n == u"Layer" || n == u"Screw" || n == u"Pass" ? v : v * k});
      }
      std::vector<oITMItem> program;
      if (row.face)
        program.push_back(FromCatalogue(u"Drill", {{u"DrR", 25 * k}, {u"DrZ", 10 * k}, {u"Peck", 3 * k}, {u"DrD", 16 * k}}));
      program.push_back(FromCatalogue(row.run, values));
      const Generated g = Compile(d, program);
      if (!g.Result.Complete) {
        ADD_FAILURE() << ToUtf8(g.Result.ErrorText);
        continue;
      }
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      auto fromFaces = [&](const ZX& p) {
        return row.face ? DistanceFromFaces(*row.faces, p.x * d.unit, p.z * d.unit)
                        : DistanceFromFaces(*row.faces, p.z * d.unit, p.x * d.unit);
      };
      // The drill's own moves, along the axis, are the cycle's; the run's
      // ways are judged.
      auto drills = [&](const Move& m) { return row.face && AlongTheAxis(m); };
      bool ran = false;
      WalkTheWays(
          r.moves, d.unit, 1,
          [&](const Move& m, const ZX& at, bool) {
            if (fromFaces(at) >= 1 - 1e-3) return true;
            ADD_FAILURE() << "a way comes within " << fromFaces(at) << " mm of the part: " << m.line << "\n"
                          << Listing(g.Lines);
            return false;
          },
          drills);
      for (const Move& m : r.moves) ran = ran || (m.motion != 0 && !drills(m));
      EXPECT_TRUE(ran);
      // The move after the cut that ends the run is a feed off the face
      // along the profile, by the post's clearance (1 mm).
      if (row.off != 0) ExpectAFeedOffTheFace(r.moves, row.face, d.unit, row.endU, row.endH, row.off, 1, Listing(g.Lines));
    }
}

// Both tools of a two-tool run whose layers end on a face (an end face cut
// down to the axis, in face turning the disc's rim turned down or a bore's
// wall) step off it together, at feed, by the post's clearance, before any
// rapid: the shipped post moves tool A only with tool X, so neither can
// leave alone, and a rapid step shorter than the clearance left the climb
// within it. A layer with its lead-out drawn is walked to that line's end,
// clear of the faces; one that ends on the face leaves the tools there.
// Read through the interpreter, every way of either tool past its first
// millimetre keeps the post's clearance from the faces it finished. Both
// layers alike, tool A on tool X's spot or 0.5 further along; led by tool
// X and by tool A, in millimetres and inches. Tool A's first feed starts
// where it came down at rapid, at the post's clearance from the stock.
TEST(Ways, BothToolsOfARunEndingOnAFaceFeedOffItBeforeAnyRapid) {
  // The shaft faced down to the axis at the stock's end and a disc turned
  // down its rim to Z5, each led by tool X from where its layer begins; the
  // disc's bore walked in from the rim by tool A, which walks its layer
  // from its end (drawn from the bore out).
  const oLCObject shaft = {Line(0, 35, 0, 28), Line(0, 28, 100, 28), Line(100, 28, 100, 0), Line(100, 0, 105, 35)};
  const oLCObject rim = {Line(5, 25, 10, 20), Line(10, 20, 50, 20), Line(50, 20, 50, 5), Line(50, 5, 55, 25)};
  const oLCObject bore = {Line(55, 25, 50, 20), Line(50, 20, 8, 20), Line(8, 20, 8, 15), Line(8, 15, 2, 25)};
  auto cut = [](oLCObject l) {
    l.pop_back();
    return l;
  };
  const oLCObject shaftEnd = cut(shaft), rimEnd = cut(rim), boreEnd = cut(bore);
  const Faces shaftFaces = {{-150, 30, 0, 30}, {0, 30, 0, 28}, {0, 28, 100, 28}, {100, 28, 100, 0}};
  const Faces rimFaces = {{0, 20, 50, 20}, {50, 20, 50, 0}};
  const Faces boreFaces = {{8, 20, 50, 20}, {8, 20, 8, 10}, {0, 10, 8, 10}, {50, 20, 50, 0}};
  auto reversed = [](const oLCObject& l) {
    oLCObject r;
    for (size_t i = l.size(); i-- > 0;) r.push_back(Line(l[i].EndPoint.x, l[i].EndPoint.y, l[i].StartPoint.x, l[i].StartPoint.y));
    return r;
  };
  const struct {
    const char* what;
    bool face, xLeads;
    const oLCObject* layer;
    const Faces* faces;
    std::vector<double> distances;   // tool A further along the profile, mm
  } rows[] = {
      {"a shaft", false, true, &shaft, &shaftFaces, {0, 0.5}},
      {"a disc's rim", true, true, &rim, &rimFaces, {0, 0.5}},
      {"a disc's bore", true, false, &bore, &boreFaces, {0, 0.5}},
      {"a shaft, no lead-out", false, true, &shaftEnd, &shaftFaces, {0, 0.5}},
      {"a disc's rim, no lead-out", true, true, &rimEnd, &rimFaces, {0, 0.5}},
      {"a disc's bore, no lead-out", true, false, &boreEnd, &boreFaces, {0, 0.5}},
  };
  for (const auto& row : rows)
      for (const double td : row.distances)
        for (const bool inch : {false, true}) {
          const bool face = row.face, xLeads = row.xLeads;
          const char16_t* run = xLeads ? u"Two tools, X leading" : u"Two tools, A leading";
          SCOPED_TRACE(std::string(row.what) + ", " + ToUtf8(run) + ", distance " + std::to_string(td) +
                       (inch ? ", inches" : ", millimetres"));
          Drawing d;
          d.face = face;
          d.unit = inch ? 25.4 : 1;
          const double k = 1 / d.unit;
          d.stock = face ? oWHCad{50 * k, 20 * k} : oWHCad{100 * k, 60 * k};
          d.reference = face ? oMyPoint{60 * k, 40 * k} : oMyPoint{150 * k, 40 * k};
          const oLCObject& drawn = *row.layer;
          for (oLCObject& l : d.layers) l = Scaled(xLeads ? drawn : reversed(drawn), k);
          const Faces& faces = *row.faces;
          LoadDefaultPost();
          std::vector<oITMItem> program;
          if (row.faces == &boreFaces)
            program.push_back(FromCatalogue(u"Drill", {{u"DrR", 25 * k}, {u"DrZ", 10 * k}, {u"Peck", 3 * k}, {u"DrD", 16 * k}}));
          // Tool A stands `td` further along the profile, towards where the
          // run comes from, so that it never stands in the part tool X
          // leaves.
          const double along = td;
          program.push_back(FromCatalogue(run, {{u"LayerX", 1}, {u"LayerA", 2}, {u"ToolDiferenc", along * k}}));
          const Generated g = Compile(d, program);
          if (!g.Result.Complete) {
            ADD_FAILURE() << ToUtf8(g.Result.ErrorText);
            continue;
          }
          if (interpreter::Program().empty()) continue;
          const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
          ASSERT_TRUE(r.ok) << r.error;
          // Each tool's place in drawing terms, millimetres: tool X's from
          // the interpreter's X and Z, tool A's from its A word, its
          // distance further along the profile.
          auto place = [&](const ZX& p, double a, bool toolA) {
            const double u = (face ? p.x : p.z) + (toolA ? along * k : 0);
            const double h = toolA ? (face ? a : a / 2) : (face ? p.z : p.x);
            return std::pair{u * d.unit, h * d.unit};
          };
          double way = 0, aTo = std::nan("");
          bool ran = false;
          for (const Move& m : r.moves) {
            const std::vector<double> w = interpreter::Arguments(m.line);
            const double aFrom = aTo;
            aTo = w.size() > 3 ? w[3] : std::nan("");
            if (face && std::fabs(m.from.x) < 1e-9 && std::fabs(m.to.x) < 1e-9) continue;
            if (m.motion != 0 && !ran && row.faces != &boreFaces && !std::isnan(aFrom) && !std::isnan(aTo)) {
              // Tool A's first feed runs no farther than a quarter of a
              // millimetre through air beyond the post's clearance from the
              // uncut stock (and the bar behind a shaft) before it comes
              // that near: it came down at rapid to its clearance.
              const double length = face ? 50 : 100, top = face ? 20 : 30;
              double air = 0;
              std::pair<double, double> last{};
              for (int s = 0; s <= 400; ++s) {
                const double t = s / 400.0;
                const ZX at{m.from.z + (m.to.z - m.from.z) * t, m.from.x + (m.to.x - m.from.x) * t};
                const auto here = place(at, aFrom + (aTo - aFrom) * t, true);
                const auto [u, h] = here;
                const double off = std::hypot(std::max({0.0, u - length, face ? -u : 0.0}), std::max(0.0, h - top));
                if (off <= 1 + 0.06) break;
                if (s > 0) air += std::hypot(u - last.first, h - last.second);
                last = here;
              }
              EXPECT_LE(air, 0.25) << "tool A feeds through air: " << m.line << "\n" << Listing(g.Lines);
            }
            if (m.motion != 0) {
              way = 0;
              ran = true;
              continue;
            }
            const double length = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x) * d.unit;
            for (const bool toolA : {false, true}) {
              if (toolA && (!ran || std::isnan(aFrom) || std::isnan(aTo))) continue;
              for (int s = 0; s <= 400; ++s) {
                const double t = s / 400.0;
                if (way + length * t < 1) continue;
                const ZX at{m.from.z + (m.to.z - m.from.z) * t, m.from.x + (m.to.x - m.from.x) * t};
                const auto [u, h] = place(at, aFrom + (aTo - aFrom) * t, toolA);
                const double off = DistanceFromFaces(faces, u, h);
                if (off < 1 - 1e-3) {
                  ADD_FAILURE() << (toolA ? "tool A" : "tool X") << "'s way comes within " << off
                                << " mm of the part: " << m.line << "\n"
                                << Listing(g.Lines);
                  break;
                }
              }
            }
            way += length;
          }
          EXPECT_TRUE(ran);
        }
}

// A run that finishes the end it ends on, written as a machinist draws it:
// "Contour left to right" on a Ø60 bar whose layer ends with its end face
// cut down to the axis at Z100, the face run beginning at the stock's top,
// below it behind a face allowance of a millimetre, or below it after a
// chamfer; and in face turning a blind Ø16 bore whose wall the run
// finishes last, out to Z15. With no chuck and with one, in both units,
// each compiles, the tool feeds off the face it ends on (along +Z off an
// end face, towards the axis off a bore's wall) before any rapid, and read
// through the interpreter no rapid past a way's first millimetre comes
// within the post's clearance of a finished face.
TEST(Ways, ARunFinishingItsEndStepsOffBeforeTheWayHome) {
  const oLCObject square = {Line(0, 35, 0, 28), Line(0, 28, 100, 28), Line(100, 28, 100, 0), Line(100, 0, 105, 35)};
  const oLCObject chamfered = {Line(0, 35, 0, 28), Line(0, 28, 98, 28), Line(98, 28, 100, 26), Line(100, 26, 100, 0),
                               Line(100, 0, 105, 35)};
  const oLCObject bore = {Line(55, 25, 50, 20), Line(50, 20, 8, 20), Line(8, 20, 8, 15), Line(8, 15, 0, 25)};
  // The part's faces in drawing terms (u, h), the bar behind a shaft's
  // left end included.
  const Faces squareFaces = {{-150, 30, 0, 30}, {0, 30, 0, 28}, {0, 28, 100, 28}, {100, 28, 100, 0}};
  const Faces chamferedFaces = {{-150, 30, 0, 30}, {0, 30, 0, 28}, {0, 28, 98, 28}, {98, 28, 100, 26},
                                {100, 26, 100, 0}};
  const Faces boreFaces = {{8, 20, 50, 20}, {8, 20, 8, 10}, {0, 10, 8, 10}, {50, 20, 50, 0}};
  const Faces boreFloorFaces = {{8, 20, 50, 20}, {8, 20, 8, 15}, {0, 15, 8, 15}, {50, 20, 50, 0}};
  // A disc 60 x 30 drawn as a machinist would: its outline on layer 1, the
  // bore on layer 3, drilled to the bore's floor with a narrower drill than
  // the bore, so that the run takes the ring between the hole and the wall.
  const oLCObject disc = {Line(0, 33, 0, 30), Line(0, 30, 60, 30), Line(60, 30, 62, 31)};
  const oLCObject discBore = {Line(6, 33, 8, 30), Line(8, 30, 8, 15), Line(8, 15, 0, 15)};
  const Faces discBoreFaces = {{8, 30, 60, 30}, {8, 30, 8, 15}, {0, 15, 8, 15}, {60, 30, 60, 0}};
  const struct {
    const char* what;
    bool face;
    const oLCObject* layer;
    const Faces* faces;
    double length;   // the stock's, along the axis for a shaft, thick for a disc
    double endU, endH;   // where the run's last cut ends, in drawing terms
    double drillZ = 10;  // how deep a disc is drilled first
    double drillD = 16;  // with which drill (the catalogue's is Ø10)
    const oLCObject* outline = nullptr;  // layer 1 where the run is on layer 3
    double width = 50, drillR = 25;   // a disc's radius, where its drill starts
    oMyPoint reference = {60, 40};
  } rows[] = {
      {"a shaft faced to the axis at the stock's end", false, &square, &squareFaces, 100, 100, 0},
      {"a shaft faced to the axis behind a face allowance", false, &square, &squareFaces, 101, 100, 0},
      {"a shaft chamfered and faced to the axis", false, &chamfered, &chamferedFaces, 100, 100, 0},
      {"a chamfered shaft faced behind a face allowance", false, &chamfered, &chamferedFaces, 101, 100, 0},
      {"a disc's blind bore finished out to its foot", true, &bore, &boreFaces, 20, 8, 15},
      // Drilled as deep as the bore: the floor stands under the wall's
      // foot, and the step off the wall runs along it towards the axis.
      {"a disc's blind bore whose floor is the drill's", true, &bore, &boreFloorFaces, 20, 8, 15, 15},
      {"a disc's blind bore drilled to its floor with the catalogue's drill", true, &discBore, &discBoreFaces, 30, 8,
       15, 15, 10, &disc, 60, 35, {70, 40}},
  };
  const ShippedOutlines shipped;
  LoadDefaultPost();
  const double clearance = CamData.Setup.FixtureClearance;
  for (const auto& row : rows)
    for (bool chuck : {false, true})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(std::string(row.what) + (chuck ? ", in a chuck" : ", no chuck") +
                     (inch ? ", inches" : ", millimetres"));
        Drawing d;
        d.face = row.face;
        d.unit = inch ? 25.4 : 1;
        const double k = 1 / d.unit;
        d.stock = row.face ? oWHCad{row.width * k, row.length * k} : oWHCad{row.length * k, 60 * k};
        d.reference = row.face ? oMyPoint{row.reference.x * k, row.reference.y * k} : oMyPoint{150 * k, 40 * k};
        if (chuck) d.spindle = ShippedOutlines::Named(shipped.chucks, "Three-jaw chuck 160");
        d.layers = Layers(Scaled(*row.layer, k));
        if (row.outline) {
          d.layers = Layers(Scaled(*row.outline, k));
          d.layers[2] = Scaled(*row.layer, k);
        }
        LoadDefaultPost();
        std::vector<oITMItem> program;
        if (row.face) {
          program.push_back(FromCatalogue(
              u"Drill", {{u"DrR", row.drillR * k}, {u"DrZ", row.drillZ * k}, {u"Peck", 3 * k}, {u"DrD", row.drillD * k}}));
        }
        program.push_back(FromCatalogue(u"Contour left to right", {{u"Layer", row.outline ? 3 : 1}}));
        const Generated g = Compile(d, program);
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        ExpectClearOfTheMaterial(d, g);
        if (interpreter::Program().empty()) continue;
        const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
        ASSERT_TRUE(r.ok) << r.error;
        auto drawn = [&](const ZX& p) {   // a point in drawing terms, millimetres
          return row.face ? std::pair{std::fabs(p.x) * d.unit, p.z * d.unit}
                          : std::pair{p.z * d.unit, std::fabs(p.x) * d.unit};
        };
        // The first move after the feed that ends the run is a feed off the
        // face, by the clearance: along +u off a shaft's end, towards the
        // axis (-u) off a bore's wall.
        ExpectAFeedOffTheFace(r.moves, row.face, d.unit, row.endU, row.endH, row.face ? -1 : 1, clearance,
                              Listing(g.Lines));
        // No rapid past a way's first millimetre comes near a finished face;
        // the drill's moves along the axis are its cycle's.
        WalkTheWays(
            r.moves, d.unit, 1,
            [&](const Move& m, const ZX& at, bool) {
              const auto [u, h] = drawn(at);
              const double near = DistanceFromFaces(*row.faces, u, h);
              if (near >= clearance - 1e-3) return true;
              ADD_FAILURE() << "a rapid comes within " << near << " mm of the part: " << m.line << "\n"
                            << Listing(g.Lines);
              return false;
            },
            [&](const Move& m) { return row.face && AlongTheAxis(m); });
      }
}

// A shaft finished from right to left ends at the foot of the bar's face
// behind the stock (the Ø40 × 101 bar turned to Ø30, the roughing outline
// Ø31 drawn on layer 2), its lead-out drawn at a slant and left unwritten.
// The way home neither climbs the bar's face it stands against (it lifts
// half a millimetre off the finished diameter and steps away from the
// face first, so that no rapid runs along either for longer than the
// check allows) nor takes the tool for one in a bore because an outline is
// drawn above it: the stock as it stands has none over it, and a way out
// along the axis would run at rapid along the whole finished Ø30. With no
// chuck and with one, in both units, read through the interpreter: past
// its first millimetre no rapid comes nearer the part and the bar than
// that lift, and the climb keeps the post's clearance (1 mm) from the
// bar's face.
TEST(Ways, AWayFromTheFootOfTheBarsFaceLeavesOverTheFinishedDiameter) {
  const Faces faces = {{-150, 20, 0, 20}, {0, 20, 0, 15}, {0, 15, 101, 15}};
  const ShippedOutlines shipped;
  const double lift = 0.5;
  for (bool chuck : {false, true})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(chuck ? "in a chuck" : "no chuck") + (inch ? ", inches" : ", millimetres"));
      Drawing d = Bar(false, inch, 150, 40);
      const double k = 1 / d.unit;
      for (oLCObject& layer : d.layers)
        if (!layer.empty()) layer.front() = Line(-5 * k, 25 * k, 0, layer.front().EndPoint.y);
      if (chuck) d.spindle = ShippedOutlines::Named(shipped.chucks, "Three-jaw chuck 160");
      LoadDefaultPost();
      const Generated g = Compile(d, {FromCatalogue(u"Contour right to left", {{u"Layer", 1}})});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      ExpectClearOfTheMaterial(d, g);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      bool ran = false;
      WalkTheWays(r.moves, d.unit, 1, [&](const Move& m, const ZX& at, bool fed) {
        if (!fed) return false;
        const double z = at.z * d.unit, x = std::fabs(at.x) * d.unit;
        const double near = DistanceFromFaces(faces, z, x);
        const double face = DistanceFromFaces({faces[1]}, z, x);
        if (near >= lift - 2e-3 && !(x > 15 + lift + 2e-3 && face < 1 - 2e-3)) return true;
        ADD_FAILURE() << "a rapid comes within " << near << " mm of the part, " << face
                      << " mm of the bar's face: " << m.line << "\n"
                      << Listing(g.Lines);
        return false;
      });
      for (const Move& m : r.moves) ran = ran || m.motion != 0;
      EXPECT_TRUE(ran);
    }
}

// The shipped post's own refusals (the cycles', the 3-D and screw runs',
// the roughing and facing passes') name a value that works as typed: the
// value is read from the refusal and typed where it says (the drawing's
// reference point or left approach point, the item's parameter), and the
// job compiles, its listing read by the interpreter and clear of the
// material. The reference point stands over the stock, where the ways and
// a tool change there need room above it. Each case in the turning modes
// it applies in, in millimetres and inches.
TEST(Ways, AShippedPostRefusalFollowedAsWrittenCompiles) {
  using Program = std::vector<oITMItem>;
  // Lengths in millimetres, the counts as they are; the thread's values in
  // the drawing's unit (its catalogue bounds do not scale).
  using Values = std::vector<std::pair<const char16_t*, Extended>>;
  auto item = [](const char16_t* caption, double k, const Values& lengths, const Values& plain = {}) {
    Values all = plain;
    for (const auto& [name, v] : lengths) all.push_back({name, v * k});
    return FromCatalogue(caption, all);
  };
  auto setParameter = [](oITMItem& item, const char16_t* name, double v) {
    bool found = false;
    for (oCLine& c : item.CL)
      if (c.Name == name) {
        c.Value = v;
        found = true;
      }
    EXPECT_TRUE(found) << ToUtf8(name);
  };
  auto thread = [&](bool inch, double z1, double crest) {
    const double k = inch ? 1 / 25.4 : 1;
    return item(u"Thread", k, {{u"ThZ1", z1}, {u"ThZ2", 60}, {u"ThD", crest}},
                inch ? Values{{u"ThClear", 0.04}, {u"Pitch", 0.1}, {u"ThDepth", 0.04}, {u"ThFirst", 0.01}}
                     : Values{{u"ThClear", 1}, {u"Pitch", 1.5}, {u"ThDepth", 0.92}, {u"ThFirst", 0.2}});
  };
  // The shaft (Ø40 x 101) or the disc (radius 50, 20 thick) of Bar, the
  // reference point at (Z, radius) in millimetres; layer 1 carries a screw
  // travel of 5 mm a turn along the part for the 3-D and screw runs.
  auto bar = [](bool face, bool inch, double refZ, double refR) {
    Drawing d = Bar(face, inch, refZ, refR);
    d.layers[0][1].ThreeD = 5 / d.unit;
    return d;
  };
  // The reference point moved to the diameter the refusal names.
  auto referenceTo = [](bool face, double diameter, Drawing& d, Program&) {
    (face ? d.reference.x : d.reference.y) = diameter / 2;
  };
  struct Case {
    std::string what;
    std::vector<bool> modes;   // face turning or not
    std::function<void(bool face, bool inch, Drawing&, Program&)> job;
    const char* says;   // the words just before the value
    std::function<void(bool face, double value, Drawing&, Program&)> follow;
    bool drilled = false;   // the model of the test cuts no drill's width
  };
  std::vector<Case> cases = {
      {"a groove, the reference point on the stock",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         d = bar(false, inch, 50, 20);
         p = {item(u"Groove", 1 / d.unit, {{u"GrZ", 50}, {u"GrD", 34}, {u"GrClearD", 44}})};
       },
       "the part, at diameter ",
       referenceTo},
      {"a groove, its clear diameter on the stock",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         d = bar(false, inch, 130, 30);
         p = {item(u"Groove", 1 / d.unit, {{u"GrZ", 50}, {u"GrD", 34}, {u"GrClearD", 40}})};
       },
       "the part, at diameter ",
       [&](bool, double v, Drawing&, Program& p) { setParameter(p.back(), u"GrClearD", v); }},
      {"a part-off, the reference point on the stock",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         d = bar(false, inch, 50, 20);
         p = {item(u"Part off", 1 / d.unit, {{u"PtZ", 50}, {u"PtD", 10}, {u"PtClearD", 44}})};
       },
       "the part, at diameter ",
       referenceTo},
      {"a part-off, its clear diameter on the stock",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         d = bar(false, inch, 130, 30);
         p = {item(u"Part off", 1 / d.unit, {{u"PtZ", 50}, {u"PtD", 10}, {u"PtClearD", 40}})};
       },
       "the part, at diameter ",
       [&](bool, double v, Drawing&, Program& p) { setParameter(p.back(), u"PtClearD", v); }},
      {"a thread, the reference point on the stock",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         d = bar(false, inch, 50, 20);
         p = {thread(inch, 110, 40)};
       },
       "the part, at diameter ",
       referenceTo},
      {"a thread starting at the stock's end",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         d = bar(false, inch, 130, 30);
         p = {thread(inch, 101, 40)};
       },
       "the part, at Z",
       [&](bool, double v, Drawing&, Program& p) { setParameter(p.back(), u"ThZ1", v); }},
      {"a thread's crest below the stock",
       {false},
       [&](bool, bool inch, Drawing& d, Program& p) {
         d = bar(false, inch, 130, 30);
         p = {thread(inch, 110, 39)};
       },
       "which reach diameter ",
       [&](bool, double v, Drawing&, Program& p) { setParameter(p.back(), u"ThD", v); }},
      {"a drill, the reference point on the stock",
       {false, true},
       [&](bool face, bool inch, Drawing& d, Program& p) {
         // Over the shaft; beside the disc.
         d = face ? bar(true, inch, 10, 50) : bar(false, inch, 50, 20);
         p = {item(u"Drill", 1 / d.unit, {{u"DrR", face ? 25 : 105}, {u"DrZ", face ? 5 : 80}, {u"Peck", 3}, {u"DrD", 10}})};
       },
       "the part, at diameter ",
       referenceTo,
       true},
  };
  // The 3-D and screw runs change the tool at the reference point, and
  // their passes go from one to the next at its diameter, or at the left
  // approach point's Z in face turning.
  for (const char16_t* run : {u"3-D contour", u"3-D contour from the right", u"Screw", u"Screw from the right"}) {
    const std::string name = ToUtf8(run);
    cases.push_back({"a " + name + ", the reference point on the stock",
                   {false},
                   [run, bar](bool, bool inch, Drawing& d, Program& p) {
                     d = bar(false, inch, 50, 20);
                     p = {FromCatalogue(run, {{u"Layer", 1}, {u"Screw", 2}})};
                   },
                   "the part, at diameter ",
                   referenceTo});
    cases.push_back({"a " + name + ", the left approach point on the disc's face",
                   {true},
                   [run, bar](bool, bool inch, Drawing& d, Program& p) {
                     d = bar(true, inch, 30, 60);
                     d.layers[0].front().StartPoint.y = 20 / d.unit;
                     p = {FromCatalogue(run, {{u"Layer", 1}, {u"Screw", 2}})};
                   },
                   "the part, at Z",
                   [](bool, double v, Drawing& d, Program&) { d.layers[0].front().StartPoint.y = v; }});
  }
  // A pass whose stock lies inside the drawing's stock.
  for (const char16_t* pass : {u"Roughing pass", u"Roughing pass from the right"})
    cases.push_back({ToUtf8(pass) + " from a diameter inside the stock",
                   {false},
                   [pass, item](bool, bool inch, Drawing& d, Program& p) {
                     d = Bar(false, inch, 130, 30);
                     p = {item(pass, 1 / d.unit, {{u"StockD", 38}, {u"Depth", 2}}, {{u"Pass", 1}})};
                   },
                   "at least the stock's diameter ",
                   [setParameter](bool, double v, Drawing&, Program& p) { setParameter(p.back(), u"StockD", v); }});
  for (const char16_t* pass : {u"Facing pass", u"Facing pass from the outside"})
    cases.push_back({ToUtf8(pass) + " from a face inside the stock",
                   {true},
                   [pass, item](bool, bool inch, Drawing& d, Program& p) {
                     d = Bar(true, inch, 30, 60);
                     p = {item(pass, 1 / d.unit, {{u"StockZ", 19}, {u"Depth", 2}}, {{u"Pass", 1}})};
                   },
                   "must lie at Z",
                   [setParameter](bool, double v, Drawing&, Program& p) { setParameter(p.back(), u"StockZ", v); }});
  for (const Case& c : cases)
    for (const bool face : c.modes)
      for (const bool inch : {false, true}) {
        SCOPED_TRACE(c.what + (face ? ", face turning" : ", longitudinal") + (inch ? ", inches" : ""));
        LoadDefaultPost();
        Drawing d;
        Program program;
        c.job(face, inch, d, program);
        const Generated refused = Compile(d, program);
        const std::string why = ToUtf8(refused.Result.ErrorText);
        const double value = NumberAfter(why, c.says);
        EXPECT_TRUE(!refused.Result.Complete && std::isfinite(value)) << why << Listing(refused.Lines);
        if (refused.Result.Complete || !std::isfinite(value)) continue;
        c.follow(face, value, d, program);
        const Generated g = Compile(d, program);
        EXPECT_TRUE(g.Result.Complete) << "refused: " << why << "\nafter typing " << value << ": "
                                       << ToUtf8(g.Result.ErrorText);
        if (!g.Result.Complete) continue;
        const interpreter::Result read = interpreter::Run(g.Lines, d.Home());
        EXPECT_TRUE(read.ok) << read.error;
        if (!c.drilled) ExpectClearOfTheMaterial(d, g);
      }
}

// An approach point on the stock's surface lies closer to it than the
// post's clearance, and the refusal says so: the way is refused while it
// is planned, with the advice of the planner (a lead-in that
// starts the post's clearance clear of the stock, or near the far end past
// it), in inches as in millimetres, not left to the check to find the
// rapid that rubs the stock or enters it. Each advice is followed word for
// word, its value typed where it says, and the job compiles; the
// interpreter reads the listing, its rapid comes to the point typed, and
// no rapid enters the material.
TEST(Ways, ALeadInStartingOnTheStockIsRefusedWithAdviceThatWorks) {
  struct Advice {
    std::string words;   // what the refusal says right before the value
    bool along;          // the value is the point's place along the profile (else its height)
    bool diameter;       // the value is a diameter
    const char* from = nullptr;   // where the search for the words starts, if not at the beginning
  };
  const struct {
    const char* what;
    bool face;
    bool right;       // the right approach point (else the left)
    double u, h;      // where it stands, millimetres, drawing terms
    std::vector<Advice> advice;
  } rows[] = {
      // A shaft's height typed as the advice writes it for the drawing, a
      // radius.
      {"a shaft's left approach point on its diameter", false, false, 10, 20, {{"(a height of ", false, false}}},
      {"a shaft's right approach point on its diameter near the end", false, true, 95, 20,
       {{"(a height of ", false, false}, {" or beyond Z", true, false}}},
      {"a disc's left approach point on its face", true, false, 10, 20, {{"let the lead-in start beyond Z", false, false}}},
      {"a disc's right approach point on its face near the rim", true, true, 45, 20,
       {{"let the lead-in start beyond Z", false, false}, {" or outside diameter ", true, true},
        {"(", true, false, " or outside diameter "}}},
  };
  for (const auto& row : rows)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      LoadDefaultPost();
      Drawing d = Bar(row.face, inch, row.face ? 40 : 130, row.face ? 70 : 40);
      const double k = 1 / d.unit;
      auto place = [&](Drawing& drawing, Extended u, Extended h) {
        for (oLCObject& layer : drawing.layers)
          (row.right ? layer.back().EndPoint : layer.front().StartPoint) = oMyPoint{u, h};
      };
      // Scaled in the drawing's own precision, as a drawing converted from
      // millimetres holds it: the stock's size, scaled apart, may differ
      // from it in the last places.
      place(d, row.u * Extended(k), row.h * Extended(k));
      const std::vector<oITMItem> program = {
          FromCatalogue(row.right ? u"Contour right to left" : u"Contour left to right", {{u"Layer", 1}})};
      const Generated refused = Compile(d, program);
      ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
      const std::string why = ToUtf8(refused.Result.ErrorText);
      // The planner's refusal, its advice in the drawing's unit: clear of
      // the stock's top (Ø40, the disc's face at Z20) by the post's
      // clearance (1 mm); past the shaft's end at Z101, past the disc's rim.
      const std::string point = "Z" + Shown((row.face ? row.h : row.u) * k) + " X" +
                                Shown(2 * (row.face ? row.u : row.h) * k);
      const std::string clear = row.face ? "beyond Z" + Advised(21 * k)
                                         : "at or above diameter " + Advised(42 * k) + " (a height of " +
                                               Advised(21 * k) + " in the layer's drawing, a radius)";
      const std::string past = !row.right ? ""
                               : row.face ? " or outside diameter " + Advised(100 * k) + " (" + Advised(50 * k) +
                                                " in the layer's drawing, a radius)"
                                          : " or beyond Z" + Advised(101 * k);
      const std::string clearance = inch ? "0.0394 in" : "1 mm";
      EXPECT_NE(why.find("the approach point " + point +
                         " (X as a diameter) lies on the surface of the stock or the part, closer to it than the "
                         "post's clearance of " + clearance + ": let the lead-in start " + clear + past + "."),
                std::string::npos)
          << why;
      for (const Advice& advice : row.advice) {
        SCOPED_TRACE("following \"" + advice.words + "\"");
        const double said = NumberAfter(advice.from ? why.substr(why.find(advice.from)) : why, advice.words);
        ASSERT_FALSE(std::isnan(said)) << why;
        const double value = advice.diameter ? said / 2 : said;
        Drawing followed = d;
        const double u = advice.along ? value : row.u * k, h = advice.along ? row.h * k : value;
        place(followed, u, h);
        const Generated g = Compile(followed, program);
        ExpectClearOfTheMaterial(followed, g);
        if (!g.Result.Complete || interpreter::Program().empty()) continue;
        const interpreter::Result r = interpreter::Run(g.Lines, followed.Home());
        ASSERT_TRUE(r.ok) << r.error;
        // The way comes to the point typed, the lead-in feeds from there.
        const ZX typed = row.face ? ZX{h, u} : ZX{u, h};
        bool came = false;
        for (size_t i = 0; i + 1 < r.moves.size() && !came; ++i)
          came = r.moves[i].motion == 0 && r.moves[i + 1].motion != 0 &&
                 std::fabs(r.moves[i].to.z - typed.z) < 1e-4 && std::fabs(std::fabs(r.moves[i].to.x) - typed.x) < 1e-4;
        EXPECT_TRUE(came) << Listing(g.Lines);
      }
    }
}

// A run that ends in a corner of the material (the Ø40 bar turned to Ø30
// from the right, its lead-out drawn at a slant and left unwritten) leaves
// it by a feed along the finished diameter away from the face, by the
// post's clearance: from there the way keeps that clearance. Ending at the foot of the
// bar's face, and of the uncut stock's shoulder where the profile begins
// at Z20; the shipped post's clearance (1 mm) and a post's own of 2.5 mm;
// with no chuck and with one, in both units, read through the interpreter.
TEST(Ways, AWayOutOfACornerKeepsThePostsClearanceOnceOffIt) {
  const ShippedOutlines shipped;
  const struct {
    const char* what;
    double foot;   // where the face stands, along the profile (mm)
  } rows[] = {{"the foot of the bar's face", 0}, {"the foot of the uncut stock's shoulder", 20}};
  for (const auto& row : rows)
    for (const double clearance : {1.0, 2.5})
      for (const bool chuck : {false, true})
        for (const bool inch : {false, true}) {
          SCOPED_TRACE(std::string(row.what) + ", clearance " + Shown(clearance) + (chuck ? ", in a chuck" : ", no chuck") +
                       (inch ? ", inches" : ", millimetres"));
          Drawing d = Bar(false, inch, 150, 40);
          const double k = 1 / d.unit;
          for (oLCObject& layer : d.layers) {
            if (layer.empty()) continue;
            layer.front() = Line((row.foot - 5) * k, 25 * k, row.foot * k, layer.front().EndPoint.y);
            layer[1].StartPoint.x = row.foot * k;
          }
          if (chuck) d.spindle = ShippedOutlines::Named(shipped.chucks, "Three-jaw chuck 160");
          LoadDefaultPost();
          CamData.Setup.FixtureClearance = clearance;
          const Generated g = Compile(d, {FromCatalogue(u"Contour right to left", {{u"Layer", 1}})});
          ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
          ExpectClearOfTheMaterial(d, g);
          if (interpreter::Program().empty()) continue;
          const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
          ASSERT_TRUE(r.ok) << r.error;
          // The face, the finished diameter beyond it and the bar or the
          // stock behind it, in millimetres (z, radius).
          const Faces faces = {{row.foot - 150, 20, row.foot, 20}, {row.foot, 20, row.foot, 15}, {row.foot, 15, 101, 15}};
          size_t last = 0;
          for (size_t i = 0; i < r.moves.size(); ++i)
            if (r.moves[i].motion != 0) last = i;
          ASSERT_LT(last + 1, r.moves.size()) << Listing(g.Lines);
          // The last feed steps out of the corner at 45 degrees, off the
          // finished diameter and away from the face by the clearance at
          // least: not back along the diameter it has just finished.
          const Move& step = r.moves[last];
          EXPECT_NEAR(step.from.z * d.unit, row.foot, 2e-3) << step.line << "\n" << Listing(g.Lines);
          const double along = (step.to.z - step.from.z) * d.unit,
                       up = (std::fabs(step.to.x) - std::fabs(step.from.x)) * d.unit;
          EXPECT_GE(along, clearance - 2e-3) << step.line;
          EXPECT_NEAR(up, along, 2e-3) << step.line;
          // The climb after it keeps the clearance from the face and what
          // stands behind it (it leaves the diameter it stands on), every
          // rapid after it from the diameter too.
          const std::vector<Move> climb(r.moves.begin() + long(last) + 1, r.moves.end());
          WalkTheWays(climb, d.unit, 0, [&](const Move& m, const ZX& at, bool) {
            const double near = DistanceFromFaces(&m == &climb.front() ? Faces{faces[0], faces[1]} : faces,
                                                  at.z * d.unit, std::fabs(at.x) * d.unit);
            if (near >= clearance - 2e-3) return true;
            ADD_FAILURE() << "a rapid comes within " << near << " mm of the part or the face: " << m.line << "\n"
                          << Listing(g.Lines);
            return false;
          });
        }
}

// A run that ends where it cut last leaves that surface by a step away
// from it, straight off or at 45 degrees, never back along it nor on along
// it, and every rapid after the step keeps the post's clearance from the
// part: a diameter into the face of the uncut stock, a face climbed to the
// bar's skin, a chamfer down to the stock's end, an arc rising to the
// bar's skin (the skin after it is no surface the run finishes). The
// surface's way and the side the part lies on are the drawing's own; the
// run's moves are read through the interpreter. Both turning modes, both
// units, the shipped post's clearance and one of 2.5 mm.
TEST(Ways, ARunLeavesTheSurfaceItCutLastByAStepAwayFromIt) {
  struct Row {
    const char* what;
    const char16_t* run;
    // The part in drawing terms (u along the profile, h its height), mm,
    // for a profile `length` long on stock `top` high (20).
    std::function<oLCObject(double length)> layer;
    // Where the last cut ends, its way there and the side away from the
    // part, and the part's surfaces near it.
    std::function<std::array<double, 6>(double length)> end;
    std::function<Faces(double length)> faces;
  };
  const double s2 = std::sqrt(0.5);
  const std::vector<Row> rows = {
      {"a diameter into the face of the uncut stock", u"Contour right to left",
       [](double l) { const double f = l / 5; return oLCObject{Line(f - 5, 25, f, 15), Line(f, 15, l, 15), Line(l, 15, l + 5, 25)}; },
       [](double l) { return std::array<double, 6>{l / 5, 15, -1, 0, 0, 1}; },
       [](double l) { const double f = l / 5; return Faces{{f - 150, 20, f, 20}, {f, 20, f, 15}, {f, 15, l, 15}}; }},
      {"a face climbed to the bar's skin", u"Contour right to left",
       [](double l) { const double f = l / 2; return oLCObject{Line(-5, 25, 0, 20), Line(0, 20, f, 20), Line(f, 20, f, 15), Line(f, 15, l, 15), Line(l, 15, l + 5, 25)}; },
       [](double l) { return std::array<double, 6>{l / 2, 20, 0, 1, 1, 0}; },
       [](double l) { const double f = l / 2; return Faces{{0, 20, f, 20}, {f, 20, f, 15}, {f, 15, l, 15}}; }},
      {"a chamfer down to the stock's end", u"Contour left to right",
       [](double l) { return oLCObject{Line(0, 25, 0, 17), Line(0, 17, l - 2, 17), Line(l - 2, 17, l, 15), Line(l, 15, l + 5, 15)}; },
       [s2](double l) { return std::array<double, 6>{l, 15, s2, -s2, s2, s2}; },
       [](double l) { return Faces{{0, 17, l - 2, 17}, {l - 2, 17, l, 15}, {l, 15, l, 0}}; }},
      {"an arc rising to the bar's skin", u"Contour left to right",
       [](double l) { const double a = l / 5; return oLCObject{Line(0, 25, 0, 15), Line(0, 15, a, 15), Arc(a, 15, a + 5, 20, a, 20, -5), Line(a + 5, 20, l, 20), Line(l, 20, l + 5, 25)}; },
       [](double l) { return std::array<double, 6>{l / 5 + 5, 20, 0, 1, -1, 0}; },
       [](double l) {
         const double a = l / 5;
         Faces f{{0, 15, a, 15}, {a + 5, 20, l, 20}};
         // The arc, in degree-long chords.
         for (int k = 0; k < 90; ++k) {
           const double t0 = (k - 90) * M_PI / 180, t1 = (k - 89) * M_PI / 180;
           f.push_back({a + 5 * std::cos(t0), 20 + 5 * std::sin(t0), a + 5 * std::cos(t1), 20 + 5 * std::sin(t1)});
         }
         return f;
       }},
  };
  for (const Row& row : rows)
    for (const bool face : {false, true})
      for (const double clearance : {1.0, 2.5})
        for (const bool inch : {false, true}) {
          SCOPED_TRACE(std::string(row.what) + (face ? ", face turning" : ", longitudinal") + ", clearance " +
                       Shown(clearance) + (inch ? ", inches" : ", millimetres"));
          Drawing d = face ? Bar(true, inch, 40, 70) : Bar(false, inch, 150, 40);
          const double length = face ? 50 : 101;
          d.layers = Layers(Scaled(row.layer(length), 1 / d.unit));
          LoadDefaultPost();
          CamData.Setup.FixtureClearance = clearance;
          const Generated g = Compile(d, {FromCatalogue(row.run, {{u"Layer", 1}})});
          ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
          ExpectClearOfTheMaterial(d, g);
          if (interpreter::Program().empty()) continue;
          const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
          ASSERT_TRUE(r.ok) << r.error;
          auto drawn = [&](const ZX& p) {
            return face ? std::array<double, 2>{std::fabs(p.x) * d.unit, p.z * d.unit}
                        : std::array<double, 2>{p.z * d.unit, std::fabs(p.x) * d.unit};
          };
          const auto [eu, eh, du, dh, nu, nh] = row.end(length);
          // The last cut: the last feed that ends where the surface does.
          size_t cut = r.moves.size();
          for (size_t i = 0; i < r.moves.size(); ++i) {
            const auto [u, h] = drawn(r.moves[i].to);
            if (r.moves[i].motion != 0 && std::hypot(u - eu, h - eh) < 2e-3) cut = i;
          }
          ASSERT_LT(cut + 1, r.moves.size()) << Listing(g.Lines);
          // The cut runs that way where it ends (an arc's chord leans
          // half its turn off its tangent: a quarter circle 45 degrees).
          const auto [fu, fh] = drawn(r.moves[cut].from);
          const double cu = eu - fu, ch = eh - fh;
          EXPECT_GT((cu * du + ch * dh) / std::hypot(cu, ch), 0.7) << r.moves[cut].line;
          // The step: the move after it, away from the surface by 45
          // degrees or more.
          const Move& step = r.moves[cut + 1];
          const auto [su, sh] = drawn(step.to);
          const double along = std::hypot(su - eu, sh - eh);
          ASSERT_GT(along, 0) << step.line;
          EXPECT_GE(((su - eu) * nu + (sh - eh) * nh) / along, s2 - 1e-3)
              << "does not step away from the surface it has just cut: " << step.line << "\n" << Listing(g.Lines);
          // From where the step leaves the tool every rapid keeps the
          // clearance from the part.
          const Faces faces = row.faces(length);
          const std::vector<Move> after(r.moves.begin() + long(cut) + 1, r.moves.end());
          WalkTheWays(after, d.unit, 0, [&](const Move& m, const ZX& at, bool) {
            const auto [u, h] = drawn(at);
            const double near = DistanceFromFaces(faces, u, h);
            if (near >= clearance - 2e-3) return true;
            ADD_FAILURE() << "a rapid comes within " << near << " mm of the part: " << m.line << "\n" << Listing(g.Lines);
            return false;
          });
        }
}

// A run that ends in a corner sharper than a right angle (the face of the
// uncut stock at Z20, a chamfer rising from its foot to the right) leaves
// it by a feed at a slant to where the tool keeps the post's clearance
// from the face and the chamfer: a lift along the face and a step along
// the profile leave no room there to climb that far from the face. Read
// through the interpreter, the feed ends that clear and every rapid after
// it keeps the clearance; a chamfer of 45 and of 60 degrees, the shipped
// post's clearance and one of 2.5 mm, in both units.
TEST(Ways, ARunEndingInASharpCornerLeavesItByThePostsClearance) {
  const double foot = 20;
  for (const double along : {3.0, 1.7320508})
    for (const double clearance : {1.0, 2.5})
      for (const bool inch : {false, true}) {
        SCOPED_TRACE("a chamfer rising 3 over " + Shown(along) + ", clearance " + Shown(clearance) +
                     (inch ? ", inches" : ", millimetres"));
        Drawing d = Bar(false, inch, 150, 40);
        const double k = 1 / d.unit;
        const oLCObject layer = {Line(foot - 5, 25, foot, 15), Line(foot, 15, foot + along, 18),
                                 Line(foot + along, 18, 101, 18), Line(101, 18, 106, 25)};
        d.layers = Layers(Scaled(layer, k));
        LoadDefaultPost();
        CamData.Setup.FixtureClearance = clearance;
        const Generated g = Compile(d, {FromCatalogue(u"Contour right to left", {{u"Layer", 1}})});
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        ExpectClearOfTheMaterial(d, g);
        if (interpreter::Program().empty()) continue;
        const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
        ASSERT_TRUE(r.ok) << r.error;
        // The stock's face behind the corner and its top, the chamfer and
        // the finished diameter, in millimetres (z, radius).
        const Faces faces = {{foot - 150, 20, foot, 20}, {foot, 20, foot, 15}, {foot, 15, foot + along, 18},
                             {foot + along, 18, 101, 18}};
        size_t last = 0;
        for (size_t i = 0; i < r.moves.size(); ++i)
          if (r.moves[i].motion != 0) last = i;
        const Move& off = r.moves[last];
        EXPECT_GE(DistanceFromFaces(faces, off.to.z * d.unit, std::fabs(off.to.x) * d.unit), clearance - 2e-3)
            << off.line << "\n" << Listing(g.Lines);
        const std::vector<Move> after(r.moves.begin() + long(last) + 1, r.moves.end());
        WalkTheWays(after, d.unit, 0, [&](const Move& m, const ZX& at, bool) {
          const double near = DistanceFromFaces(faces, at.z * d.unit, std::fabs(at.x) * d.unit);
          if (near >= clearance - 2e-3) return true;
          ADD_FAILURE() << "a rapid comes within " << near << " mm of the stock or the part: " << m.line << "\n"
                        << Listing(g.Lines);
          return false;
        });
      }
}

// Where the way, not the user's approach point, decides where a run's first
// feed starts (a selection comes to its start, tool A leading comes to tool
// X's first step), it comes at rapid to the post's clearance from the
// material there, both tools, and feeds from there: no air at cutting
// feed. A selection on a Ø60 shaft and on a disc's face; a shaft faced to
// the axis walked by tool A from in front of its end, tool X half a
// millimetre behind, which comes along the axis to the clearance in front
// of the end face. Read through the interpreter, in both units.
TEST(Ways, ARunsFirstFeedStartsAtTheClearanceAboveTheMaterial) {
  const oLCObject shaft = {Line(0, 35, 0, 28), Line(0, 28, 100, 28), Line(100, 28, 100, 0), Line(100, 0, 103, 0)};
  const struct {
    const char* what;
    bool face;
    const char16_t* run;
    std::vector<std::pair<const char16_t*, Extended>> values;   // lengths in millimetres
    double length, top;   // the stock in the profile's terms, mm
    bool toolA;       // tool A comes down as well
  } rows[] = {
      {"a selection on a shaft", false, u"Contour between Z limits", {{u"Layer", 1}, {u"Start", 60}, {u"End", 20}}, 100, 30, false},
      {"a selection on a disc's face", true, u"Contour between Z limits", {{u"Layer", 2}, {u"Start", 40}, {u"End", 10}}, 50, 20, false},
      {"tool A leading from in front of a shaft's end", false, u"Two tools, A leading",
       {{u"LayerX", 1}, {u"LayerA", 1}, {u"ToolDiferenc", 0.5}}, 100, 30, true},
  };
  for (const auto& row : rows)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      Drawing d = Bar(row.face, inch, row.face ? 70 : 150, row.face ? 60 : 40);
      const double k = 1 / d.unit;
      if (!row.face) {
        d.stock = oWHCad{100 * k, 60 * k};
        d.layers = Layers(Scaled(shaft, k));
      }
      LoadDefaultPost();
      std::vector<std::pair<const char16_t*, Extended>> values;
      for (const auto& [name, v] : row.values) values.push_back({name, std::u16string_view(name).starts_with(u"Layer") ? v : v * k});
      const Generated g = Compile(d, {FromCatalogue(row.run, values)});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      ExpectClearOfTheMaterial(d, g, row.toolA, 0.5 * k);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      // The first feed, where it starts, and tool A's last A word before it.
      double a = std::nan("");
      size_t first = r.moves.size();
      for (size_t i = 0; i < r.moves.size() && first == r.moves.size(); ++i) {
        if (r.moves[i].motion != 0) first = i;
        else if (const std::vector<double> w = interpreter::Arguments(r.moves[i].line); w.size() > 3) a = w[3];
      }
      ASSERT_LT(first, r.moves.size()) << Listing(g.Lines);
      const Move& feed = r.moves[first];
      const double u = (row.face ? std::fabs(feed.from.x) : feed.from.z) * d.unit;
      const double h = (row.face ? feed.from.z : std::fabs(feed.from.x)) * d.unit;
      // How far the feed's start lies from the stock: the clearance, or a
      // few hundredths of a millimetre more (the model's step, the place
      // the point is written to).
      const double from = std::hypot(std::max({0.0, u - row.length, -u}), std::max(0.0, h - row.top));
      EXPECT_GE(from, 1 - 2e-3) << feed.line << "\n" << Listing(g.Lines);
      EXPECT_LE(from, 1 + 0.03) << feed.line << "\n" << Listing(g.Lines);
      if (row.toolA) { EXPECT_NEAR((row.face ? a : a / 2) * d.unit, h, 2e-3) << Listing(g.Lines); }
    }
}

// A shaft roughed on a layer offset by the finishing allowance, its end
// face down to the axis, then finished from the left. The roughing
// outline's lead-out runs along the axis short of the stock's end, so each
// pass stops against the ring of stock left beyond it and leaves it in a
// corner. The inch listing's digits put the tool a ten-thousandth of a
// millimetre short of that ring's face, where the model counts it as
// standing in the ring: a step off judged by what the tool stands in
// crossed the ring at rapid, or fed through it, in inches only. Both units
// plan the same ways from the same rules: both compile, and read through
// the interpreter every rapid of the inch listing is the millimetre
// listing's.
TEST(Ways, ARoughedShaftIsPlannedTheSameInEitherUnit) {
  const struct {
    const char* what;
    double length, diameter, end, radius;   // stock and part, millimetres
    int passes;
  } rows[] = {
      {"a Ø44 shaft on a Ø50 bar 120 long, five passes", 120, 50, 118, 22, 5},
      {"a Ø30 shaft on a Ø40 bar 101 long, four passes", 101, 40, 100, 15, 4},
  };
  for (const auto& row : rows) {
    std::vector<Move> rapids[2];
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit, e = row.end, r = row.radius;
      d.stock = oWHCad{row.length * k, row.diameter * k};
      d.reference = oMyPoint{150 * k, 40 * k};
      const oLCObject part = {Line(0, 30, 0, r), Line(0, r, e, r), Line(e, r, e, 0), Line(e, 0, e + 1, 0)};
      const oLCObject rough = {Line(0, 30, 0, r + 0.5), Line(0, r + 0.5, e + 0.5, r + 0.5),
                               Line(e + 0.5, r + 0.5, e + 0.5, 0), Line(e + 0.5, 0, e + 1.5, 0)};
      for (oLCObject& l : d.layers) l = Scaled(part, k);
      d.layers[1] = Scaled(rough, k);
      LoadDefaultPost();
      const double top = row.diameter / 2;
      std::vector<oITMItem> program;
      for (int n = 1; n <= row.passes; ++n)
        program.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", 2 * top * k}, {u"Pass", n}, {u"Depth", top / row.passes * k}}));
      program.push_back(FromCatalogue(u"Contour left to right"));
      const Generated g = Compile(d, program);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result run = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(run.ok) << run.error;
      for (const Move& m : run.moves)
        if (m.motion == 0) rapids[inch].push_back(m);
      for (Move& m : rapids[inch]) {
        m.from = {m.from.z * d.unit, m.from.x * d.unit};
        m.to = {m.to.z * d.unit, m.to.x * d.unit};
      }
    }
    if (rapids[0].empty()) continue;
    ASSERT_EQ(rapids[0].size(), rapids[1].size()) << row.what;
    for (size_t i = 0; i < rapids[0].size(); ++i) {
      const Move &mm = rapids[0][i], &in = rapids[1][i];
      EXPECT_NEAR(mm.to.z, in.to.z, 2e-3) << row.what << ": " << mm.line << " / " << in.line;
      EXPECT_NEAR(mm.to.x, in.to.x, 2e-3) << row.what << ": " << mm.line << " / " << in.line;
    }
  }
}

// A Ø20 bore finished from its back, a Ø14 drill's hole to Z1 below it,
// its lead-in starting on that hole's wall. The way in comes along the
// axis inside the hole, the post's clearance (1 mm) below its wall, and
// the lead-in feeds from there: a way at the wall's own radius ran along
// it all its length at rapid. Read through the interpreter, in both units
// and with the lead-in starting at the hole's bottom or above it, no rapid
// inside the stock comes nearer the wall than the clearance.
TEST(Ways, AWayInAlongADrillHoleKeepsItsClearanceFromTheWall) {
  for (const double startZ : {1.0, 2.0})
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string("lead-in from Z") + Shown(startZ) + (inch ? ", inches" : ", millimetres"));
      const double k = inch ? 1 / 25.4 : 1;
      Drawing d;
      d.unit = inch ? 25.4 : 1;
      d.stock = {60 * k, 50 * k};
      d.reference = {100 * k, 40 * k};
      const oLCObject outer = {Line(-5, 30, 0, 25), Line(0, 25, 60, 25), Line(60, 25, 65, 30)};
      const oLCObject bore = {Line(startZ, 7, 3, 10), Line(3, 10, 60, 10), Line(60, 10, 62, 7)};
      d.layers = Layers(Scaled(outer, k), Scaled(bore, k));
      LoadDefaultPost();
      const Generated g =
          Compile(d, {FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 1 * k}, {u"Peck", 3 * k}, {u"DrD", 14 * k}}),
                      FromCatalogue(u"Contour left to right", {{u"Layer", 2}})});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result run = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(run.ok) << run.error;
      int inside = 0;
      for (const Move& m : run.moves) {
        if (m.motion != 0) continue;
        for (const ZX& p : Along(m, d.unit)) {
          const double z = p.z * d.unit, r = std::fabs(p.x) * d.unit;
          if (z <= 0 || z >= 60 || r >= 26) continue;
          ++inside;
          ASSERT_LE(r, 6 + 2e-3) << m.line << "\n" << Listing(g.Lines);
        }
      }
      EXPECT_GT(inside, 0) << Listing(g.Lines);
    }
}

namespace {

// A stepped shaft on a Ø50 bar 120 long, drawn in millimetres: its radii
// from the chuck's side, each to the Z where its step is, the last to the
// end face at Z118, which is faced down to the axis. `allowance` lays the
// outline that far off the part (the roughing outline): a shoulder facing
// the end face moves towards it, one facing the chuck away from it.
oLCObject SteppedShaft(const std::vector<std::pair<double, double>>& steps, double allowance) {
  oLCObject l;
  double z = 0, r = steps.front().second + allowance;
  l.push_back(Line(0, 30, 0, r));
  for (size_t i = 0; i < steps.size(); ++i) {
    const double end = steps[i].first, next = i + 1 < steps.size() ? steps[i + 1].second : 0;
    const double face = end + (next < steps[i].second ? allowance : -allowance);
    const double to = i + 1 < steps.size() ? next + allowance : 0;
    l.push_back(Line(z, r, face, r));
    l.push_back(Line(face, r, face, to));
    z = face;
    r = to;
  }
  l.push_back(Line(z, 0, z + 1, 0));
  return l;
}

}  // namespace

// Stepped shafts roughed in five passes down to an outline 0.5 mm off the
// part, then finished from either end, the whole job drawn once in
// millimetres and once in inches. The ways are planned in the listing's
// unit from the same rules: a job compiles in inches exactly when it does
// in millimetres, both listings are read by the interpreter, and the inch
// listing's moves are the millimetre listing's within their last digits.
// A refusal's advice, followed as written, compiles: from the right, the
// layer's approach point on the axis lies on the surface of what the
// roughing left, and either way the refusal offers to move it (up to the
// height it names, or out past the Z it names) is followed in turn.
TEST(Ways, SteppedShaftsArePlannedTheSameInEitherUnit) {
  const struct {
    const char* what;
    std::vector<std::pair<double, double>> steps;   // (Z of the step, radius), millimetres
    bool endsOnFace = false;
  } shafts[] = {
      {"Ø44 all along", {{118, 22}}},
      {"Ø44 then Ø36", {{60, 22}, {118, 18}}},
      {"Ø46, Ø40, Ø34", {{40, 23}, {80, 20}, {118, 17}}},
      {"Ø48 then Ø42", {{30, 24}, {118, 21}}},
      // The end face drawn as the lead-out, down to Ø1: the run ends on
      // it, the face allowance standing beside it.
      {"Ø44 ending on its end face", {{118, 22}}, true},
      {"Ø46, Ø40, Ø34 ending on its end face", {{40, 23}, {80, 20}, {118, 17}}, true},
  };
  const char16_t* const runs[] = {u"Contour right to left", u"Contour left to right"};
  for (const auto& shaft : shafts)
    for (const char16_t* run : runs)
      for (const bool raised : {true, false}) {
        if (!raised && run != runs[0]) continue;
        std::vector<Move> moves[2];
        bool compiled[2] = {}, moved = false;
        std::string why[2];
        for (bool inch : {false, true}) {
          SCOPED_TRACE(std::string(shaft.what) + ", " + ToUtf8(run) + (inch ? ", inches" : ", millimetres"));
          Drawing d;
          d.unit = inch ? 25.4 : 1;
          const double k = 1 / d.unit;
          d.stock = oWHCad{120 * k, 50 * k};
          d.reference = oMyPoint{150 * k, 40 * k};
          oLCObject part = SteppedShaft(shaft.steps, 0);
          if (shaft.endsOnFace) {
            part.pop_back();
            part.back().EndPoint.y = 0.5;
          }
          d.layers = Layers(Scaled(part, k), Scaled(SteppedShaft(shaft.steps, 0.5), k));
          LoadDefaultPost();
          std::vector<oITMItem> program;
          for (int n = 1; n <= 5; ++n)
            program.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", 50 * k}, {u"Pass", n}, {u"Depth", 5 * k}}));
          program.push_back(FromCatalogue(run));
          Generated g = Compile(d, program);
          compiled[inch] = g.Result.Complete;
          // A refusal's advice taken word for word, until the job compiles.
          for (int advice = 0; !g.Result.Complete; ++advice) {
            const std::string said = ToUtf8(g.Result.ErrorText);
            why[inch] += said + "\n";
            ASSERT_LT(advice, 3) << why[inch];
            const std::string start = "let the lead-in start at or above diameter ";
            if (said.find(start) != std::string::npos) {
              // The lead-in's start, typed as the refusal writes it.
              oMyPoint& from = d.layers[0].back().EndPoint;
              if (raised) from.y = NumberAfter(said, "(a height of ");
              else from.x = NumberAfter(said, " or beyond Z");
              moved = true;
              ASSERT_FALSE(std::isnan(double(from.x)) || std::isnan(double(from.y))) << said;
            } else if (said.find("run the item from the other end (left to right)") != std::string::npos) {
              // From the right the run meets the stock left beyond the
              // roughing outline's end face: run from the other end, as the
              // refusal says.
              program.back() = FromCatalogue(u"Contour left to right");
            } else {
              ADD_FAILURE() << "no advice to follow: " << said;
              break;
            }
            g = Compile(d, program);
          }
          if (!g.Result.Complete) continue;
          if (interpreter::Program().empty()) continue;
          const interpreter::Result read = interpreter::Run(g.Lines, d.Home());
          ASSERT_TRUE(read.ok) << read.error << "\n" << Listing(g.Lines);
          for (Move m : read.moves) {
            m.from = {m.from.z * d.unit, m.from.x * d.unit};
            m.to = {m.to.z * d.unit, m.to.x * d.unit};
            moves[inch].push_back(m);
          }
        }
        SCOPED_TRACE(std::string(shaft.what) + ", " + ToUtf8(run) + (raised ? "" : ", the lead-in moved out"));
        EXPECT_EQ(compiled[0], compiled[1]) << "millimetres: " << why[0] << "\ninches: " << why[1];
        if (moves[0].empty()) continue;
        ASSERT_EQ(moves[0].size(), moves[1].size());
        // A lead-in's start moved as advised stands where each unit's
        // advice rounds it, up to a ten-thousandth of an inch apart.
        const double near = 2e-3 + (moved ? 2.54e-3 : 0);
        for (size_t i = 0; i < moves[0].size(); ++i) {
          const Move &mm = moves[0][i], &in = moves[1][i];
          ASSERT_EQ(mm.motion, in.motion) << mm.line << " / " << in.line;
          ASSERT_NEAR(mm.to.z, in.to.z, near) << mm.line << " / " << in.line;
          ASSERT_NEAR(mm.to.x, in.to.x, near) << mm.line << " / " << in.line;
        }
      }
}

// A run of a post of one's own whose cycle starts at the height of the
// layer's left approach point, the tool coming to it from below the
// stock's surface beyond its end: no way at either height keeps the
// post's clearance, and the point to move is the approach point. Its
// height is drawn as a radius: the advice names it so, and the value
// typed as written into the layer's drawing compiles.
TEST(Ways, AnApproachPointACycleStartsAtIsMovedByItsDrawnHeight) {
  const std::string post =
      "name Own\nNumber N\nFixtureClearance 1\nBeginVar\nWayZ>4.5\nWayX>4.5\nEndZ>4.5\nEndX>4.5\nBeginZ>4.5\n"
      "BeginX>4.5\nEnd\n"
      "BeginMacro\nStartCode\n%\nG18 G90 G95\n#(<Inch>;=;1){G20}ELSE{G21}\nG07\nS500 M03\nEnd\n"
      "BeginMacro\nEndCode\n<WayHome>\nM05\nM30\n%\nEnd\n"
      "BeginMacro\nRapidX\nG00 X<WayX>*<2>\nEnd\nBeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\n"
      "BeginMacro\nPark\nG00 Z#(<Inch>;=;1){4.33}ELSE{110}\nG00 X#(<Inch>;=;1){0.79}ELSE{20}\nEnd\n"
      "BeginMacro\nFollow RUN\n<StartSection>\n<WayTo> Z<BeginZ> X<BeginX>*<2>\n<EndOfStartSection>\n"
      "<line>\nG01 X<EndX>*<2> Z<EndZ> F0.1\n<FinalizeSection>\n<WayHome>\n<EndOfFinalize>\nEnd\n";
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    const double k = 1 / d.unit;
    d.stock = oWHCad{100 * k, 40 * k};
    d.reference = {130 * k, 30 * k};
    // The left approach point half a millimetre above the Ø40 stock.
    d.layers = Layers(Scaled({Line(5, 20.5, 5, 15), Line(5, 15, 100, 15), Line(100, 15, 105, 25)}, k));
    LoadPos(post);
    ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
    const std::vector<oITMItem> program = {Item(u"Park"), Item(u"Follow RUN", {{u"Layer", 1, true}})};
    const Generated refused = Compile(d, program);
    ASSERT_FALSE(refused.Result.Complete);
    const std::string why = ToUtf8(refused.Result.ErrorText);
    const std::string says = "move the left approach point at or above diameter " + Advised(42 * k) + " (a height of " +
                             Advised(21 * k) + " in the layer's drawing, a radius)";
    EXPECT_NE(why.find(says), std::string::npos) << why;
    d.layers[0].front().StartPoint.y = NumberAfter(why, "(a height of ");
    const Generated g = Compile(d, program);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    if (interpreter::Program().empty()) continue;
    const interpreter::Result read = interpreter::Run(g.Lines, d.Home());
    EXPECT_TRUE(read.ok) << read.error << "\n" << Listing(g.Lines);
  }
}

// A Ø30 shaft on a Ø40 bar 101 long, its end face at Z100, roughed in two
// passes to an outline half a millimetre off it, then finished from the
// left with a post whose depth of cut is not bounded. The run ends on the
// end face, drawn as the layer's lead-out down to Ø1 or in the layer down
// to the axis: the allowance the outline left beyond that face is stock
// the run takes, and the run feeds off the face, away from it by the
// post's clearance (1 mm), before its way climbs. Read through the
// interpreter in both units, no rapid after the run's first cut comes
// within that clearance of the end face, and none enters the part.
TEST(Ways, ARunEndingOnItsEndFaceBesideAnAllowanceFeedsOffIt) {
  const struct {
    const char* what;
    oLCObject part;
    double foot;   // where the face the run ends on ends, a radius
  } rows[] = {
      {"the lead-out down the end face to Ø1", {Line(0, 30, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 100, 0.5)}, 0.5},
      {"the end face down to the axis",
       {Line(0, 30, 0, 15), Line(0, 15, 100, 15), Line(100, 15, 100, 0), Line(100, 0, 101, 0)}, 0},
  };
  const oLCObject rough = {Line(0, 30, 0, 15.5), Line(0, 15.5, 100.5, 15.5), Line(100.5, 15.5, 100.5, 0),
                           Line(100.5, 0, 101.5, 0)};
  for (const auto& row : rows)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = oWHCad{101 * k, 40 * k};
      d.reference = oMyPoint{150 * k, 40 * k};
      d.layers = Layers(Scaled(row.part, k), Scaled(rough, k));
      LoadDefaultPost();
      CamData.Setup.MaxDepth = std::numeric_limits<double>::infinity();
      std::vector<oITMItem> program;
      for (int n = 1; n <= 2; ++n)
        program.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", 40 * k}, {u"Pass", n}, {u"Depth", 10 * k}}));
      program.push_back(FromCatalogue(u"Contour left to right"));
      const Generated g = Compile(d, program);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      ExpectAFeedOffTheFace(r.moves, false, d.unit, 100, row.foot, 1, 1, Listing(g.Lines));
      // The run's moves: from its first feed along the finished diameter.
      size_t run = r.moves.size();
      for (size_t i = 0; i < r.moves.size() && run == r.moves.size(); ++i)
        if (r.moves[i].motion != 0 && std::fabs(std::fabs(r.moves[i].to.x) * d.unit - 15) < 5e-3 &&
            r.moves[i].to.z * d.unit > 50)
          run = i;
      ASSERT_LT(run, r.moves.size()) << Listing(g.Lines);
      for (size_t i = run; i < r.moves.size(); ++i) {
        if (r.moves[i].motion != 0) continue;
        for (const ZX& p : Along(r.moves[i], d.unit)) {
          const double z = p.z * d.unit, x = std::fabs(p.x) * d.unit;
          ASSERT_FALSE(z < 100 - 5e-3 && x < 15 - 5e-3) << "into the part: " << r.moves[i].line << "\n" << Listing(g.Lines);
          ASSERT_FALSE(x < 15 && std::fabs(z - 100) < 1 - 5e-3)
              << "along the end face: " << r.moves[i].line << "\n" << Listing(g.Lines);
        }
      }
    }
}

// A Ø48 sleeve on a Ø50 bar 60 long held in the Three-jaw chuck 250:
// drilled Ø10 then Ø20 to Z1, finished outside from the left down its end
// face to the axis, then bored Ø26 from the back (the bore's layer from
// Z2 out through the mouth). The outside's lead-in comes down from Ø52 to
// Ø48 at Z3, 11 mm above the bore's wall: it cuts nothing the later bore
// finishes. The job compiles in millimetres and in inches alike, and its
// listing is read clear of the material.
TEST(Ways, ASleeveBoredAfterItsOutsideCompilesInEitherUnit) {
  const ShippedOutlines shipped;
  const oLCObject outside = {Line(3, 26, 3, 24), Line(3, 24, 58, 24), Line(58, 24, 60, 22), Line(60, 22, 60, 0),
                             Line(60, 0, 63, 1)};
  const oLCObject bore = {Line(2, 9, 2, 13), Line(2, 13, 59, 13), Line(59, 13, 60, 14), Line(60, 14, 63, 14)};
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    const double k = 1 / d.unit;
    d.stock = oWHCad{60 * k, 50 * k};
    d.reference = oMyPoint{100 * k, 40 * k};
    d.spindle = ShippedOutlines::Named(shipped.chucks, "Three-jaw chuck 250");
    d.layers[0] = Scaled(outside, k);
    d.layers[2] = Scaled(bore, k);
    LoadDefaultPost();
    auto drill = [k](double diameter) {
      return FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 1 * k}, {u"DrD", diameter * k}, {u"Peck", 3 * k}});
    };
    const Generated g = Compile(d, {drill(10), drill(20), FromCatalogue(u"Contour left to right", {{u"Layer", 1}}),
                                    FromCatalogue(u"Contour left to right", {{u"Layer", 3}})});
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    if (interpreter::Program().empty()) continue;
    const interpreter::Result run = interpreter::Run(g.Lines, d.Home());
    ASSERT_TRUE(run.ok) << run.error << "\n" << Listing(g.Lines);
  }
}

// A finish after roughing to an outline that lies a finishing allowance
// over the part, the faces included: the run takes an allowance half a
// millimetre thick (0.3 on the flange) wherever it stands, on a diameter,
// on a shoulder's face as tall as the shoulder, beside a hub, and the job
// compiles, in both turning modes and both units, its listing read clear
// of the material by the model and the interpreter. The depth of cut is
// the allowance's thickness, not the height of the wall it stands as. A
// finish of the bar never roughed is refused as too deep.
TEST(Ways, AFinishTakesAnAllowanceAsThickAsItIsNotAsTallAsItStands) {
  using Program = std::vector<oITMItem>;
  const ShippedOutlines shipped;
  const struct {
    const char* what;
    bool face;
    double length, top;                        // the stock, along the profile and its height
    double refU, refH;
    const char* chuck;
    std::vector<std::pair<double, double>> part, outline;
    std::function<Program(double k)> program;
    bool compiles;
    bool drills = false;
  } rows[] = {
      {"a shoulder's face allowance, left to right", false, 100, 25, 120, 40, "Three-jaw chuck 160",
       {{5, 25.5}, {5, 20}, {60, 20}, {60, 15}, {100, 15}, {103, 17}},
       {{5, 26}, {5, 20.5}, {60.5, 20.5}, {60.5, 15.5}, {100, 15.5}, {103, 17.5}},
       [](double k) {
         Program p{FromCatalogue(u"Program setup")};
         for (int n = 1; n <= 4; ++n)
           p.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", 50 * k}, {u"Pass", n}, {u"Depth", 3 * k}}));
         p.push_back(FromCatalogue(u"Contour left to right", {{u"Tool", 2}}));
         return p;
       },
       true},
      {"a shoulder's face allowance, right to left", false, 100, 25, 120, 40, "Three-jaw chuck 160",
       {{5, 25.5}, {5, 20}, {60, 20}, {60, 15}, {100, 15}, {103, 17}},
       {{5, 26}, {5, 20.5}, {60.5, 20.5}, {60.5, 15.5}, {100, 15.5}, {103, 17.5}},
       [](double k) {
         Program p{FromCatalogue(u"Program setup")};
         for (int n = 1; n <= 4; ++n)
           p.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", 50 * k}, {u"Pass", n}, {u"Depth", 3 * k}}));
         p.push_back(FromCatalogue(u"Contour right to left", {{u"Tool", 2}}));
         return p;
       },
       true},
      {"a shoulder's face allowance, between Z limits", false, 100, 25, 120, 40, "Three-jaw chuck 160",
       {{5, 25.5}, {5, 20}, {60, 20}, {60, 15}, {100, 15}, {103, 17}},
       {{5, 26}, {5, 20.5}, {60.5, 20.5}, {60.5, 15.5}, {100, 15.5}, {103, 17.5}},
       [](double k) {
         Program p{FromCatalogue(u"Program setup")};
         for (int n = 1; n <= 4; ++n)
           p.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", 50 * k}, {u"Pass", n}, {u"Depth", 3 * k}}));
         p.push_back(FromCatalogue(u"Contour between Z limits", {{u"Start", 40 * k}, {u"End", 80 * k}, {u"Tool", 2}}));
         return p;
       },
       true},
      {"the same shaft never roughed", false, 100, 25, 120, 40, "Three-jaw chuck 160",
       {{5, 25.5}, {5, 20}, {60, 20}, {60, 15}, {100, 15}, {103, 17}},
       {{5, 26}, {5, 20.5}, {60.5, 20.5}, {60.5, 15.5}, {100, 15.5}, {103, 17.5}},
       [](double) { return Program{FromCatalogue(u"Program setup"), FromCatalogue(u"Contour left to right")}; },
       false},
      {"a flange's allowance beside its hub", true, 82, 32, 120, 60, "Three-jaw chuck 250",
       {{0, 33}, {0, 30}, {25, 30}, {25, 20}, {80, 20}, {80, 8}, {83, 9}},
       {{0, 33.3}, {0, 30.3}, {25.3, 30.3}, {25.3, 20.3}, {80.3, 20.3}, {80.3, 8}, {83.3, 9}},
       [](double k) {
         Program p{FromCatalogue(u"Program setup")};
         for (int n = 1; n <= 5; ++n)
           p.push_back(FromCatalogue(u"Facing pass", {{u"StockZ", 32 * k}, {u"Pass", n}, {u"Depth", 2.5 * k}}));
         p.push_back(FromCatalogue(u"Contour left to right", {{u"Tool", 2}}));
         return p;
       },
       true},
      // The lead-out climbs off the rim through air past the outline's
      // allowance beyond it: the part ends at the rim.
      {"a flange without an allowance beside its hub", true, 82, 32, 120, 60, "Three-jaw chuck 250",
       {{0, 33}, {0, 30}, {25, 30}, {25, 20}, {80, 20}, {80, 8}, {83, 9}},
       {{0, 33.3}, {0, 30.3}, {25, 30.3}, {25, 20.3}, {80.3, 20.3}, {80.3, 8}, {83.3, 9}},
       [](double k) {
         Program p{FromCatalogue(u"Program setup")};
         for (int n = 1; n <= 5; ++n)
           p.push_back(FromCatalogue(u"Facing pass", {{u"StockZ", 32 * k}, {u"Pass", n}, {u"Depth", 2.5 * k}}));
         p.push_back(FromCatalogue(u"Contour left to right", {{u"Tool", 2}}));
         return p;
       },
       true},
      // A disc 31 thick with a Ø24 hole: a counterbore to r15 at Z3 turned
      // from inside the hole outwards takes the ring between, 3 thick,
      // standing 28 high beside the wall the run climbs.
      {"a counterbore from inside a hole", true, 50, 31, 80, 60, nullptr,
       {{8, 5}, {10, 3}, {15, 3}, {15, 31}, {18, 33}},
       {{8, 5}, {10, 3}, {15, 3}, {15, 31}, {18, 33}},
       [](double k) {
         return Program{FromCatalogue(u"Program setup"),
                        FromCatalogue(u"Drill", {{u"DrR", 35 * k}, {u"DrZ", 1 * k}, {u"DrD", 24 * k}, {u"Peck", 3 * k}}),
                        FromCatalogue(u"Contour left to right", {{u"Tool", 2}})};
       },
       true, true},
      {"a flange's allowance beside its hub, right to left", true, 82, 32, 120, 60, "Three-jaw chuck 250",
       {{0, 33}, {0, 30}, {25, 30}, {25, 20}, {80, 20}, {80, 8}, {83, 9}},
       {{0, 33.3}, {0, 30.3}, {25.3, 30.3}, {25.3, 20.3}, {80.3, 20.3}, {80.3, 8}, {83.3, 9}},
       [](double k) {
         Program p{FromCatalogue(u"Program setup")};
         for (int n = 1; n <= 5; ++n)
           p.push_back(FromCatalogue(u"Facing pass", {{u"StockZ", 32 * k}, {u"Pass", n}, {u"Depth", 2.5 * k}}));
         p.push_back(FromCatalogue(u"Contour right to left", {{u"Tool", 2}}));
         return p;
       },
       true},
  };
  for (const auto& row : rows)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.face = row.face;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = row.face ? oWHCad{row.length * k, row.top * k} : oWHCad{row.length * k, 2 * row.top * k};
      d.reference = row.face ? oMyPoint{row.refH * k, row.refU * k} : oMyPoint{row.refU * k, row.refH * k};
      if (row.chuck) d.spindle = ShippedOutlines::Named(shipped.chucks, row.chuck);
      d.layers = Layers(Scaled(Polyline(row.part), k), Scaled(Polyline(row.outline), k));
      LoadDefaultPost();
      const Generated g = Compile(d, row.program(k));
      if (!row.compiles) {
        ASSERT_FALSE(g.Result.Complete) << Listing(g.Lines);
        EXPECT_NE(ToUtf8(g.Result.ErrorText).find("deep in one pass"), std::string::npos) << ToUtf8(g.Result.ErrorText);
        continue;
      }
      // The drill's hole is wider than the axis the model's own reading
      // of the listing drills: the check read it with the drill's width.
      if (!row.drills)
        ExpectClearOfTheMaterial(d, g);
      else
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result run = interpreter::Run(g.Lines, d.Home());
      EXPECT_TRUE(run.ok) << run.error << "\n" << Listing(g.Lines);
    }
}

// The shoulder of the first case above, finished after the same roughing,
// its Ø40 and its Ø30 each drawn in a thousand and some short steps: a run
// that long is judged a batch of moves at a time, and as the steps grow in
// number the end of a batch comes before the feed down the shoulder's face
// and after it, in the steps on either side. The feed along the diameter
// that follows the face (or comes before it, from the right) takes the wall
// the face allowance left, half a millimetre thick from the run's path on
// both sides of the corner, wherever a batch ends: the job compiles in
// each direction, read clear of the material.
TEST(Ways, AFinishIsMeasuredFromItsPathAcrossTheBatchesItIsJudgedIn) {
  const ShippedOutlines shipped;
  auto steps = [](std::vector<std::pair<double, double>>& points, double from, double to, double h, int n) {
    for (int k = 1; k <= n; ++k) points.push_back({from + (to - from) * k / n, h});
  };
  for (int count = 1000; count <= 1036; count += 3)
    for (const bool leftToRight : {true, false}) {
      SCOPED_TRACE(std::to_string(count) + (leftToRight ? " steps, left to right" : " steps, right to left"));
      std::vector<std::pair<double, double>> part{{5, 25.5}, {5, 20}};
      steps(part, 5, 60, 20, count);
      part.push_back({60, 15});
      steps(part, 60, 100, 15, count);
      part.push_back({103, 17});
      Drawing d;
      d.stock = oWHCad{100, 50};
      d.reference = oMyPoint{120, 40};
      d.spindle = ShippedOutlines::Named(shipped.chucks, "Three-jaw chuck 160");
      d.layers =
          Layers(Polyline(part), Polyline({{5, 26}, {5, 20.5}, {60.5, 20.5}, {60.5, 15.5}, {100, 15.5}, {103, 17.5}}));
      LoadDefaultPost();
      std::vector<oITMItem> program{FromCatalogue(u"Program setup")};
      for (int n = 1; n <= 4; ++n)
        program.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", 50}, {u"Pass", n}, {u"Depth", 3}}));
      program.push_back(FromCatalogue(leftToRight ? u"Contour left to right" : u"Contour right to left", {{u"Tool", 2}}));
      const Generated g = Compile(d, program);
      ExpectClearOfTheMaterial(d, g);
    }
}

// A Ø50 bar 121 long, its part Ø44 to the end face at Z120, faced down to
// the axis: roughed to an outline 1 mm over the part, then one pass on an
// outline 0.5 mm over it and one on 0.2 mm, each deep enough to follow its
// outline down its own end face to the axis and out along its lead-out,
// then finished left to right. Each outline's allowance beyond the end
// face is stock the next pass takes, as thick as it stands (it was refused
// as the height of the face, with advice to run from the end the pass
// already ran from): the job compiles with the passes from either end, or
// the two inner outlines taken by a two-tool run either way, in both
// units, and its listing is read clear of the material by the model and
// the interpreter.
TEST(Ways, NestedRoughingOutlinesEachTakeTheAllowanceTheLastLeft) {
  const struct {
    const char16_t* pass;   // the passes on the three outlines
    const char16_t* twoTools = nullptr;
    double distance = 0;    // tool A's beside tool X, millimetres
  } rows[] = {
      {u"Roughing pass"},
      {u"Roughing pass from the right"},
      // The two inner outlines in one item: tool X on 0.5 mm, tool A on
      // 0.2 mm, tool A on either side of tool X.
      {u"Roughing pass", u"Two tools, X leading", 10},
      {u"Roughing pass", u"Two tools, X leading", -10},
      {u"Roughing pass", u"Two tools, A leading", 10},
      {u"Roughing pass", u"Two tools, A leading", -10},
  };
  for (const auto& row : rows)
    for (bool inch : {false, true}) {
      SCOPED_TRACE(ToUtf8(row.twoTools ? row.twoTools : row.pass) +
                   (row.twoTools ? ", tool A at " + Shown(row.distance) : std::string()) +
                   (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = oWHCad{121 * k, 50 * k};
      d.reference = oMyPoint{140 * k, 40 * k};
      // Each layer down its end face to the axis, its lead-out rising away.
      auto outline = [&](double a) {
        return Scaled({Line(0, 30, 0, 22 + a), Line(0, 22 + a, 120 + a, 22 + a), Line(120 + a, 22 + a, 120 + a, 0),
                       Line(120 + a, 0, 123 + a, 2)},
                      k);
      };
      d.layers = Layers(outline(0), outline(1));
      d.layers[2] = outline(0.5);
      d.layers[3] = outline(0.2);
      LoadDefaultPost();
      std::vector<oITMItem> program = {FromCatalogue(u"Program setup")};
      for (int layer : {2, 3, 4})
        if (layer == 2 || !row.twoTools)
          program.push_back(FromCatalogue(
              row.pass, {{u"LayerX", layer}, {u"LayerA", layer}, {u"StockD", 50 * k}, {u"Pass", 2}, {u"Depth", 13 * k}}));
      if (row.twoTools)
        program.push_back(
            FromCatalogue(row.twoTools, {{u"LayerX", 3}, {u"LayerA", 4}, {u"ToolDiferenc", row.distance * k}}));
      program.push_back(FromCatalogue(u"Contour left to right", {{u"Tool", 2}}));
      const Generated g = Compile(d, program);
      ExpectClearOfTheMaterial(d, g, row.twoTools != nullptr, row.distance * k);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result run = interpreter::Run(g.Lines, d.Home());
      EXPECT_TRUE(run.ok) << run.error << "\n" << Listing(g.Lines);
    }
}

// The face of a flange (Ø164 disc 32 thick, its hub r25 standing to Z30,
// its face at Z20 out to r80) turned in face turning, the rim not this
// job's: the part's layer leaves the face's outer corner by a lead rising
// off it, and so does each roughing outline's, 1 mm and 0.5 mm over the
// face. An outline goes on past the corner of the layer below it by no
// more than it stands over it: what it draws there is its allowance beyond
// that corner, stock the next run takes, not finished part. The face
// roughed by five facing passes to the outer outline, then by one on the
// nearer outline, then finished either way, or the layer drawn from the
// corner's lead, compiles in both units, read clear of the material by the
// model and the interpreter. Where the ring beyond a corner was held as
// part, the nearer outline's pass and the finish were refused as cutting
// half a millimetre or a millimetre into the finished part there.
TEST(Ways, NestedFacingOutlinesEndAtTheFaceCornerTheyLeadOffFrom) {
  using Points = std::vector<std::pair<double, double>>;
  const ShippedOutlines shipped;
  // The face `a` over the part's, from the axis to its corner, led off it.
  auto face = [](double a) {
    return Points{{0, 33 + a}, {0, 30 + a}, {25 + a, 30 + a}, {25 + a, 20 + a}, {80 + a, 20 + a}, {83 + a, 23 + a}};
  };
  Points fromTheCorner = face(0);
  std::reverse(fromTheCorner.begin(), fromTheCorner.end());
  const struct {
    const char* what;
    Points part;
    bool nearer;   // the nearer outline roughed too
    const char16_t* finish;
  } rows[] = {
      {"roughed to both outlines, finished left to right", face(0), true, u"Contour left to right"},
      {"roughed to both outlines, finished right to left", face(0), true, u"Contour right to left"},
      {"roughed to the outer outline, finished right to left", face(0), false, u"Contour right to left"},
      {"the layer drawn from the corner, finished left to right", fromTheCorner, false, u"Contour left to right"},
  };
  for (const auto& row : rows)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ", millimetres"));
      Drawing d;
      d.face = true;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = oWHCad{82 * k, 32 * k};
      d.reference = oMyPoint{120 * k, 60 * k};
      d.spindle = ShippedOutlines::Named(shipped.chucks, "Three-jaw chuck 250");
      d.layers = Layers(Scaled(Polyline(row.part), k), Scaled(Polyline(face(1)), k));
      d.layers[2] = Scaled(Polyline(face(0.5)), k);
      LoadDefaultPost();
      std::vector<oITMItem> program{FromCatalogue(u"Program setup")};
      for (int n = 1; n <= 5; ++n)
        program.push_back(FromCatalogue(u"Facing pass", {{u"StockZ", 32 * k}, {u"Pass", n}, {u"Depth", 2.5 * k}}));
      if (row.nearer)
        program.push_back(FromCatalogue(
            u"Facing pass", {{u"LayerX", 3}, {u"LayerA", 3}, {u"StockZ", 32 * k}, {u"Pass", 1}, {u"Depth", 13 * k}}));
      program.push_back(FromCatalogue(row.finish, {{u"Tool", 2}}));
      const Generated g = Compile(d, program);
      ExpectClearOfTheMaterial(d, g);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result run = interpreter::Run(g.Lines, d.Home());
      EXPECT_TRUE(run.ok) << run.error << "\n" << Listing(g.Lines);
    }
}

namespace {

// A layer drawn `a` off another, on the side away from the material (to
// the left of the way it is drawn): each line moved square to itself, the
// neighbours met where their moved lines cross; an arc, tangent to its
// neighbours, keeps its centre and its radius shrinks or grows by `a`.
oLCObject OffsetOut(const oLCObject& l, double a) {
  oLCObject o = l;
  auto normal = [](const oLCObjectR& e) {
    const double dx = double(e.EndPoint.x - e.StartPoint.x), dy = double(e.EndPoint.y - e.StartPoint.y);
    const double n = std::hypot(dx, dy);
    return std::pair{-dy / n, dx / n};
  };
  for (size_t i = 0; i < l.size(); ++i) {
    const oLCObjectR& e = l[i];
    if (e.ObjType != 0) {
      o[i].Radius = e.Radius >= 0 ? e.Radius - a : e.Radius + a;
      continue;
    }
    auto [nx, ny] = normal(e);
    o[i].StartPoint = {e.StartPoint.x + a * nx, e.StartPoint.y + a * ny};
    o[i].EndPoint = {e.EndPoint.x + a * nx, e.EndPoint.y + a * ny};
  }
  for (size_t i = 0; i + 1 < l.size(); ++i) {
    oLCObjectR &p = o[i], &q = o[i + 1];
    if (p.ObjType != 0 || q.ObjType != 0) {
      const oLCObjectR& line = p.ObjType == 0 ? l[i] : l[i + 1];
      auto [nx, ny] = normal(line);
      const oMyPoint v{l[i].EndPoint.x + a * nx, l[i].EndPoint.y + a * ny};
      p.EndPoint = v;
      q.StartPoint = v;
      continue;
    }
    const double x1 = p.StartPoint.x, y1 = p.StartPoint.y, x2 = p.EndPoint.x, y2 = p.EndPoint.y;
    const double x3 = q.StartPoint.x, y3 = q.StartPoint.y, x4 = q.EndPoint.x, y4 = q.EndPoint.y;
    const double den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (std::fabs(den) < 1e-12) continue;
    const double t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den;
    const oMyPoint v{x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
    p.EndPoint = v;
    q.StartPoint = v;
  }
  return o;
}

// The program of the shaft jobs below, after a Program setup: each item
// after a Tool change (tool 3, 500 rpm). The shaft's right end stands
// `shift` millimetres further than Z100; `k` turns millimetres into the
// drawing's unit.
std::vector<oITMItem> ShaftJob(double k, double shift) {
  const oITMItem change = FromCatalogue(u"Tool change", {{u"Tool", 3}, {u"Speed", 500}});
  const std::vector<oITMItem> items = {
      FromCatalogue(u"Roughing pass", {{u"StockD", 40 * k}, {u"Pass", 1}, {u"Depth", 2 * k}}),
      FromCatalogue(u"Roughing pass", {{u"StockD", 40 * k}, {u"Pass", 2}, {u"Depth", 2 * k}}),
      FromCatalogue(u"Contour left to right", {{u"Layer", 2}, {u"Tool", 2}}),
      FromCatalogue(u"Groove", {{u"GrZ", (78 + shift) * k}, {u"GrD", 17 * k}, {u"GrClearD", 44 * k}}),
      FromCatalogue(u"Rapid to point", {{u"PosZ", (60 + shift) * k}, {u"PosX", 50 * k}}),
      FromCatalogue(u"Drill",
                    {{u"DrR", (104 + shift) * k}, {u"DrZ", (90 + shift) * k}, {u"DrD", 10 * k}, {u"Peck", 3 * k}}),
      FromCatalogue(u"Rapid to reference point"),
      FromCatalogue(u"Part off", {{u"PtZ", 20 * k}, {u"PtD", 0}, {u"PtClearD", 44 * k}})};
  std::vector<oITMItem> program = {FromCatalogue(u"Program setup")};
  for (const oITMItem& item : items) {
    program.push_back(change);
    program.push_back(item);
  }
  return program;
}
}  // namespace

// A shaft on a Ø40 bar 101 long whose one followed layer (roughed in two
// passes, then finished along the same layer) ends in a face down to Ø1.4
// at Z100.5, a slanted lead-out drawn from its foot; the bar goes on past
// that face. The feed down the face takes the stock standing in front of
// it, as it does where a finer layer ends the part: the model kept it, and
// the way climbing off the face ran at rapid along the face of stock it
// thought was left, refused as a rub the post could do nothing about. Then
// a groove, a rapid, a drill and a part-off, as a machinist would go on.
// In both units the job compiles, the interpreter reads it, and the run
// feeds off the face by the post's clearance before its way climbs.
TEST(Ways, AFeedDownTheOneLayersEndFaceTakesTheStockBeyondIt) {
  const oLCObject part = {Line(20, 22, 20, 18), Line(20, 18, 50, 18), Line(50, 18, 50, 17),
                          Arc(50, 17, 52, 15, 52, 17, -2), Line(52, 15, 76, 15), Line(76, 15, 76, 8.5),
                          Line(76, 8.5, 80, 8.5), Line(80, 8.5, 80, 10), Line(80, 10, 99, 10), Line(99, 10, 100, 9),
                          Line(100, 9, 100, 0), Line(100, 0, 103, 1)};
  const oLCObject outline = OffsetOut(part, 0.5);
  // Where the outline's end face ends: its lead-out's start.
  const double footU = double(outline.back().StartPoint.x), footH = double(outline.back().StartPoint.y);
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    const double k = 1 / d.unit;
    d.stock = oWHCad{101 * k, 40 * k};
    d.reference = oMyPoint{120 * k, 30 * k};
    d.layers = Layers(Scaled(part, k), Scaled(outline, k));
    LoadDefaultPost();
    CamData.Setup.MaxDepth = 1000;
    const std::vector<oITMItem> program = ShaftJob(k, 0);
    const Generated g = Compile(d, program);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    if (interpreter::Program().empty()) continue;
    const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
    ASSERT_TRUE(r.ok) << r.error;
    ExpectAFeedOffTheFace(r.moves, false, d.unit, footU, footH, 1, CamData.Setup.FixtureClearance, Listing(g.Lines));
  }
}

// A rapid the post writes to where the tool stands already moves nothing:
// the control reads it and stands still, and the listing leaves it out.
// After a rapid elsewhere the 3-D contour comes back to the reference
// point, goes to its height again before it turns the C axis to its first
// pass, and comes down to its approach point, here at that same height;
// a second "Rapid to point" goes along X first, to the diameter the first
// left the tool at; a first one along Z to the reference point's Z. In both turning modes and both units, read through the
// interpreter: the job compiles, every rapid moves the tool or turns the
// C axis, and the one that turns the C axis is still there.
TEST(Ways, ARapidThatGoesNowhereIsNotWritten) {
  const struct {
    const char* what;
    std::function<std::vector<oITMItem>(double k)> program;
    bool turnsC;
  } rows[] = {
      {"a 3-D contour from the reference point's height",
       [](double k) {
         return std::vector<oITMItem>{FromCatalogue(u"Rapid to point", {{u"PosZ", 110 * k}, {u"PosX", 70 * k}}),
                                      FromCatalogue(u"3-D contour", {{u"Layer", 3}, {u"Screw", 2}})};
       },
       true},
      {"a rapid to a point at the diameter the tool stands at",
       [](double k) {
         return std::vector<oITMItem>{FromCatalogue(u"Rapid to point", {{u"PosZ", 110 * k}, {u"PosX", 70 * k}}),
                                      FromCatalogue(u"Rapid to point", {{u"PosZ", 120 * k}, {u"PosX", 70 * k}})};
       },
       false},
      // The reference point's Z in inches lies between two of the
      // listing's digits: the tool, never moved along Z, stands where the
      // word would send it.
      {"a rapid from the reference point to its own Z",
       [](double k) {
         return std::vector<oITMItem>{FromCatalogue(u"Rapid to point", {{u"PosZ", 130 * k}, {u"PosX", 70 * k}})};
       },
       false},
  };
  for (const auto& row : rows)
    for (bool face : {false, true})
      for (bool inch : {false, true}) {
        if (face && !row.turnsC) continue;
        SCOPED_TRACE(std::string(row.what) + (face ? ", face turning" : "") + (inch ? ", inches" : ", millimetres"));
        const double k = inch ? 1 / 25.4 : 1;
        LoadDefaultPost();
        oLCObjects layers = Layers(Scaled(Flat(20), k));
        for (oLCObjectR& e : layers[2]) e.ThreeD = 2 * k;
        // The reference point at the approach points' height (25): a
        // radius in longitudinal turning, a Z in face turning.
        const oMyPoint reference{130 * k, 25 * k};
        const Generated g = Generate(row.program(k), layers, u"/parts/p.dw1", u"1", {}, reference,
                                     {inch, face, oWHCad{}});
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        if (interpreter::Program().empty()) continue;
        const ZX home = face ? ZX{double(reference.y), double(reference.x)} : ZX{double(reference.x), double(reference.y)};
        const interpreter::Result r = interpreter::Run(g.Lines, home);
        ASSERT_TRUE(r.ok) << r.error;
        // The C axis: the last of the six numbers of a straight move.
        double c = 0;
        bool turned = false;
        for (const Move& m : r.moves) {
          const std::vector<double> w = interpreter::Arguments(m.line);
          const bool turns = w.size() == 6 && w[5] != c;
          if (w.size() == 6) c = w[5];
          if (m.motion != 0) continue;
          turned = turned || turns;
          EXPECT_FALSE(m.from.z == m.to.z && m.from.x == m.to.x && !turns)
              << "goes nowhere: " << m.line << "\n" << Listing(g.Lines);
        }
        EXPECT_EQ(turned, row.turnsC) << Listing(g.Lines);
      }
}

// A stepped shaft with a groove drawn in it, a chamfer and its end face
// down to the axis, on a Ø50 bar 120 long in the 160 chuck: roughed in
// five passes along an outline 0.5 mm off it, finished from the left, then
// grooved and parted off, the whole job drawn once in millimetres and once
// in inches, with the post's depth of cut as shipped and lifted. The run
// finishes the end face to the axis, where the outline's allowance stood
// beyond it; in inches its way off that face was once refused as a rapid
// through stock the millimetre job had taken. All compile and the
// interpreter reads every listing; with the depth lifted (the passes then
// leave the shoulders' allowances the same in either unit) every rapid of
// the inch listing is the millimetre listing's.
TEST(Ways, AGroovedShaftRoughedAndPartedOffIsPlannedTheSameInEitherUnit) {
  const oLCObject part = {Line(5, 27, 5, 24),   Line(5, 24, 50, 24),   Line(50, 24, 50, 18),   Line(50, 18, 60, 18),
                          Line(60, 18, 60, 16), Line(60, 16, 63, 16), Line(63, 16, 63, 18),  Line(63, 18, 85, 18),
                          Line(85, 18, 85, 12), Line(85, 12, 116, 12), Line(116, 12, 118, 10), Line(118, 10, 118, 0),
                          Line(118, 0, 121, 1)};
  const ShippedOutlines shipped;
  for (const bool lifted : {true, false}) {
    SCOPED_TRACE(lifted ? "the depth of cut lifted" : "the depth of cut as shipped");
    std::vector<Move> rapids[2];
    for (bool inch : {false, true}) {
      SCOPED_TRACE(inch ? "inches" : "millimetres");
      Drawing d;
      d.unit = inch ? 25.4 : 1;
      const double k = 1 / d.unit;
      d.stock = oWHCad{120 * k, 50 * k};
      d.reference = oMyPoint{140 * k, 40 * k};
      d.spindle = ShippedOutlines::Named(shipped.chucks, "Three-jaw chuck 160");
      d.layers = Layers(Scaled(part, k), Scaled(OffsetOut(part, 0.5), k));
      LoadDefaultPost();
      if (lifted) CamData.Setup.MaxDepth = std::numeric_limits<double>::infinity();
      std::vector<oITMItem> program = {FromCatalogue(u"Program setup")};
      for (int n = 1; n <= 5; ++n)
        program.push_back(FromCatalogue(u"Roughing pass", {{u"StockD", 50 * k}, {u"Pass", n}, {u"Depth", 3 * k},
                                                           {u"Tool", 1}, {u"Speed", 900}, {u"Feed", 0.25 * k}}));
      program.push_back(FromCatalogue(u"Contour left to right",
                                      {{u"Layer", 1}, {u"Tool", 2}, {u"Speed", 1200}, {u"Feed", 0.1 * k}}));
      program.push_back(FromCatalogue(u"Groove", {{u"GrZ", 75 * k}, {u"GrD", 32 * k}, {u"GrClearD", 56 * k}}));
      program.push_back(FromCatalogue(u"Part off", {{u"PtZ", 4 * k}, {u"PtD", 0}, {u"PtClearD", 56 * k}}));
      const Generated g = Compile(d, program);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
      ASSERT_TRUE(r.ok) << r.error;
      if (!lifted) continue;
      for (Move m : r.moves)
        if (m.motion == 0) {
          m.from = {m.from.z * d.unit, m.from.x * d.unit};
          m.to = {m.to.z * d.unit, m.to.x * d.unit};
          rapids[inch].push_back(m);
        }
    }
    if (rapids[0].empty()) continue;
    ASSERT_EQ(rapids[0].size(), rapids[1].size());
    for (size_t i = 0; i < rapids[0].size(); ++i) {
      const Move &mm = rapids[0][i], &in = rapids[1][i];
      EXPECT_NEAR(mm.to.z, in.to.z, 2e-3) << mm.line << " / " << in.line;
      EXPECT_NEAR(mm.to.x, in.to.x, 2e-3) << mm.line << " / " << in.line;
    }
  }
}

// A run that ends down a rim or an end face it has just finished steps
// off it by the post's clearance, a radius in the profile's terms however
// the listing writes X, before any rapid: a hub faced from the floor of
// its blind bore out and down its rim (r60 to Z8), on a disc whose stock
// stands half a millimetre beyond the rim, on one as wide as the rim, and
// on one roughed by facing passes to an outline half a millimetre over
// the part; and a shaft finished down its end face to r8 with the same
// allowance beyond it. The feed down the rim takes the allowance in front
// of it (it was kept standing as a wall, and the way climbed straight up
// the rim just finished, beside it). The shipped post's clearance and one
// of 2.5 mm, in both units; read through the interpreter, the last feed
// ends the clearance off the rim and every rapid after it keeps it from
// the finished faces. The facing passes end past the stock's edge
// beside the allowance they leave over the rim: past a step off, their
// ways keep the clearance from it as well.
TEST(Ways, ARunStepsOffTheRimItFinishedByThePostsClearance) {
  const ShippedOutlines shipped;
  const oLCObject hub = {Line(0, 45, 0, 30), Line(0, 30, 10, 30), Line(10, 30, 10, 40), Line(10, 40, 60, 40),
                         Line(60, 40, 60, 8), Line(60, 8, 63, 9)};
  const oLCObject shaft = {Line(0, 45, 0, 40), Line(0, 40, 60, 40), Line(60, 40, 60, 8), Line(60, 8, 63, 9)};
  const struct {
    const char* what;
    bool face;
    double along, away;   // the stock in the profile's terms, mm
    bool roughed;         // five facing passes along an outline 0.5 mm over the part first
  } rows[] = {
      {"a hub, the stock 0.5 mm beyond its rim", true, 60.5, 40, false},
      {"a hub, the stock as wide as its rim", true, 60, 40, false},
      {"a hub roughed by facing passes", true, 62, 42, true},
      {"a shaft, the stock 0.5 mm beyond its end face", false, 60.5, 40, false},
  };
  for (const auto& row : rows)
    for (const double clearance : {1.0, 2.5})
      for (const bool inch : {false, true}) {
        SCOPED_TRACE(std::string(row.what) + ", clearance " + Shown(clearance) + (inch ? ", inches" : ", millimetres"));
        Drawing d;
        d.face = row.face;
        d.unit = inch ? 25.4 : 1;
        const double k = 1 / d.unit;
        d.stock = row.face ? oWHCad{row.along * k, row.away * k} : oWHCad{row.along * k, 2 * row.away * k};
        // (Z, radius) 60, 100 beside the disc; Z100 X40 beyond the shaft's end.
        d.reference = row.face ? oMyPoint{100 * k, 60 * k} : oMyPoint{100 * k, 50 * k};
        d.spindle = ShippedOutlines::Named(shipped.chucks, row.face ? "Three-jaw chuck 250" : "Three-jaw chuck 160");
        const oLCObject& part = row.face ? hub : shaft;
        d.layers = Layers(Scaled(part, k), Scaled(OffsetOut(part, 0.5), k));
        LoadDefaultPost();
        CamData.Setup.FixtureClearance = clearance;
        std::vector<oITMItem> program = {FromCatalogue(u"Program setup")};
        if (row.face)
          program.push_back(FromCatalogue(u"Drill", {{u"DrR", 45 * k}, {u"DrZ", 30 * k}, {u"DrD", 16 * k}, {u"Peck", 3 * k}}));
        if (row.roughed)
          for (int n = 1; n <= 5; ++n)
            program.push_back(FromCatalogue(u"Facing pass", {{u"StockZ", row.away * k}, {u"Pass", n}, {u"Depth", 2.5 * k}}));
        program.push_back(FromCatalogue(u"Contour left to right", {{u"Layer", 1}, {u"Tool", 2}}));
        const Generated g = Compile(d, program);
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
        if (interpreter::Program().empty()) continue;
        const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
        ASSERT_TRUE(r.ok) << r.error;
        auto drawn = [&](const ZX& p) {
          return row.face ? std::pair{std::fabs(p.x) * d.unit, p.z * d.unit} : std::pair{p.z * d.unit, std::fabs(p.x) * d.unit};
        };
        // The finished faces the run leaves: the rim (the end face) and
        // the face beside it, in millimetres (u, h).
        const Faces faces = {{10, 40, 60, 40}, {60, 40, 60, 8}};
        size_t last = 0;
        for (size_t i = 0; i < r.moves.size(); ++i)
          if (r.moves[i].motion != 0) last = i;
        const auto [u, h] = drawn(r.moves[last].to);
        EXPECT_GE(DistanceFromFaces(faces, u, h), clearance - 2e-3) << r.moves[last].line << "\n" << Listing(g.Lines);
        const std::vector<Move> after(r.moves.begin() + long(last) + 1, r.moves.end());
        WalkTheWays(after, 1, 0, [&](const Move& m, const ZX& at, bool) {
          const auto [au, ah] = drawn(at);
          const double near = DistanceFromFaces(faces, au, ah);
          if (near >= clearance - 2e-3) return true;
          ADD_FAILURE() << "a rapid comes within " << near << " mm of the finished part: " << m.line << "\n"
                        << Listing(g.Lines);
          return false;
        });
        if (!row.roughed) continue;
        // The facing passes run out along their level past the stock's
        // edge (to r62.84, where the outline ends), beside the allowance
        // they leave standing over the rim: past a step off (the
        // clearance), their ways keep the clearance from it too.
        std::vector<String> passes;
        for (const String& line : g.Lines) {
          if (ToUtf8(line).find("(CONTOUR") != std::string::npos) break;
          passes.push_back(line);
        }
        passes.push_back(u"M30");
        const interpreter::Result roughed = interpreter::Run(passes, d.Home());
        ASSERT_TRUE(roughed.ok) << roughed.error;
        const Faces allowance = {{9.5, 40.5, 60.5, 40.5}, {60.5, 40.5, 60.5, 8.5}};
        WalkTheWays(roughed.moves, d.unit, clearance, [&](const Move& m, const ZX& at, bool fed) {
          const auto [au, ah] = drawn(at);
          const double near = DistanceFromFaces(allowance, au, ah);
          if (!fed || near >= clearance - 2e-3) return true;
          ADD_FAILURE() << "a rapid comes within " << near << " mm of the allowance: " << m.line << "\n"
                        << Listing(g.Lines);
          return false;
        });
      }
}

// The flange as the program saved it: faced in 47 passes of half a
// millimetre, then finished down its rim to the lead-out. The last facing
// pass leaves a floor half a millimetre high running out beyond the rim.
// With the post's depth of cut as the job was made (0.5) and as shipped,
// read through the interpreter, the last feed ends the post's clearance
// off the finished faces and every rapid after it keeps it.
TEST(Ways, AFinishStepsOffTheFinishedRimOfAFlangeFacedInManyPasses) {
  const TCamTempFolder folder;
  for (const char* maxDepth : {"0.5", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(std::string("MaxDepth ") + (maxDepth ? maxDepth : "as shipped"));
    nc_cases::LoadShippedPost(folder, maxDepth);
    const nc_cases::CaseDrawing c = nc_cases::OpenCase("flange-faced-rim.dw1", "Three-jaw chuck 250");
    const double clearance = double(CamData.Setup.FixtureClearance);
    const Generated g = nc_cases::CompileCase(c);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << Listing(g.Lines);
    if (interpreter::Program().empty()) continue;
    const interpreter::Result r = interpreter::Run(g.Lines, c.Home());
    ASSERT_TRUE(r.ok) << r.error;
    // The finished faces the finish leaves last, (u, h) in millimetres:
    // the flange's face, its chamfer and the rim.
    const Faces faces = {{25, 20, 78, 20}, {78, 20, 80, 18}, {80, 18, 80, 8}};
    size_t last = 0;
    for (size_t i = 0; i < r.moves.size(); ++i)
      if (r.moves[i].motion != 0) last = i;
    const ZX end = r.moves[last].to;
    EXPECT_GE(DistanceFromFaces(faces, std::fabs(end.x), end.z), clearance - 2e-3)
        << r.moves[last].line << "\n" << Listing(g.Lines);
    const std::vector<Move> after(r.moves.begin() + long(last) + 1, r.moves.end());
    WalkTheWays(after, 1, 0, [&](const Move& m, const ZX& at, bool) {
      const double near = DistanceFromFaces(faces, std::fabs(at.x), at.z);
      if (near >= clearance - 2e-3) return true;
      ADD_FAILURE() << "a rapid comes within " << near << " mm of the finished part: " << m.line << "\n"
                    << Listing(g.Lines);
      return false;
    });
  }
}

// The shaft of the step off the end face near the axis, drawn 6 m long:
// a Ø40 bar 6001 long, its part ending in a face down to the axis at
// Z6000, roughed in two passes along an outline 1 mm over it, the outline
// finished, then grooved, drilled and parted off, each after a tool
// change (the post's depth of cut lifted). Its inch listing was refused for
// a step off the end face near the axis that ran through the material
// the millimetre listing had taken. In both units the job compiles and the
// interpreter reads it.
TEST(Ways, ASixMetreShaftRoughedToAnOutlineCompilesInEitherUnit) {
  const oLCObject part = {Line(20, 22, 20, 18), Line(20, 18, 50, 18), Line(50, 18, 50, 17),
                          Arc(50, 17, 52, 15, 52, 17, -2), Line(52, 15, 5976, 15), Line(5976, 15, 5976, 8.5),
                          Line(5976, 8.5, 5980, 8.5), Line(5980, 8.5, 5980, 10), Line(5980, 10, 5999, 10),
                          Line(5999, 10, 6000, 9), Line(6000, 9, 6000, 0), Line(6000, 0, 6003, 1)};
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    Drawing d;
    d.unit = inch ? 25.4 : 1;
    const double k = 1 / d.unit;
    d.stock = oWHCad{6001 * k, 40 * k};
    d.reference = oMyPoint{6020 * k, 30 * k};
    d.layers = Layers(Scaled(part, k), Scaled(OffsetOut(part, 1), k));
    LoadDefaultPost();
    CamData.Setup.MaxDepth = 1000;
    const std::vector<oITMItem> program = ShaftJob(k, 5900);
    const Generated g = Compile(d, program);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    if (interpreter::Program().empty()) continue;
    const interpreter::Result r = interpreter::Run(g.Lines, d.Home());
    EXPECT_TRUE(r.ok) << r.error;
  }
}
