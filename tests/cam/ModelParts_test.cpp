// The material model: the stock's grid of positions and the samples
// between them, the material over a span as cuts take it, the solids a
// move meets, and the finished part built from its profiles.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ModelParts.h"
#include "NCTestSupport.h"
#include "drawing/DrawCurve.h"

using namespace nc_test;
using machining::Move;
using machining::ZX;

// Stock::FirstFrom, Stock::FirstPast:
// The stock finds its samples on its even grid by their index: the same
// moves cut the same material as from a stock given the same positions one
// by one, at grid positions, between them, a rounding error beside them
// and beyond both ends.
TEST(ListingCheck, TheStocksGridFindsTheSamplesASearchFinds) {
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "face turning" : "longitudinal");
    const double grid = 0.01, length = 20, top = 10;
    std::vector<double> positions;
    for (long k = 0; k * grid <= length; ++k) positions.push_back(k * grid);
    machining::Stock even(machining::Door(face), 0, length, top, grid), given(machining::Door(face), 0, length, top, 0, positions);
    auto at = [face](double u, double h) { return face ? machining::ZX{h, u} : machining::ZX{u, h}; };
    struct Cut {
      int motion;
      double u0, h0, u1, h1, r;
    } cuts[] = {
        {0, 25, 12, -1, 12, 0},   {1, 21, 9.5, -1, 9.5, 0},   {1, 20.005, 9, 3.0000000000001, 9, 0},
        {1, 3, 9, 3, 8.7, 0},     {1, 3, 8.7, 2.99999999999999, 8.2, 0}, {2, 2.5, 8.2, 1.25, 7.0, 1.3},
        {3, 1.25, 7.0, 0.333, 8.1, 2},  {0, 0.333, 8.1, 0.333, 11, 0},  {1, 15.004999, 9.2, 17.01, 8, 0},
        {0, 19.999999999999, 8, 19.999999999999, 20, 0}, {1, 0.01, 4, 0.02, 4, 0}};
    for (const Cut& c : cuts) {
      machining::Move m;
      m.motion = c.motion;
      m.from = at(c.u0, c.h0);
      m.to = at(c.u1, c.h1);
      m.r = c.r;
      EXPECT_EQ(even.Apply(m), given.Apply(m)) << c.u0 << " to " << c.u1;
    }
    for (double u = -0.5; u <= length + 0.5; u += 0.0007) {
      EXPECT_EQ(even.Highest(u, u + 0.003), given.Highest(u, u + 0.003)) << u;
      double evenTop, evenInner, givenTop, givenInner;
      even.Bounds(u, evenTop, evenInner);
      given.Bounds(u, givenTop, givenInner);
      EXPECT_EQ(evenTop, givenTop) << u;
      EXPECT_EQ(evenInner, givenInner) << u;
    }
  }
}

// Stock::Stock, Stock::Positions:
// A stock's even grid holds the positions u0 + k * grid up to its far end,
// as many as stepping through them one by one counts, and each lies past
// the one before: stocks of every length and offset, ends on a position
// and a rounding error either side of one, and steps so fine beside the
// offset that positions repeat (kept as a list then, as many as differ).
TEST(ListingCheck, TheStocksGridHoldsThePositionsSteppingThroughThemCounts) {
  std::mt19937_64 random(1214);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  for (int n = 0; n < 3000; ++n) {
    double grid = n % 3 ? 0.01 : uniform(1e-4, 2);
    const double u0 = n % 4 == 0 ? 0 : uniform(-500, 500);
    double u1 = u0 + uniform(0, 60);
    if (n % 5 == 1) u1 = u0 + static_cast<double>(random() % 2000) * grid;           // on a position
    if (n % 5 == 2) u1 = std::nextafter(u0 + static_cast<double>(random() % 2000) * grid, n % 2 ? 1e9 : -1e9);
    if (n % 37 == 0) {   // finer than u0's digits
      grid = std::fabs(u0) * 1e-16 * static_cast<double>(1 + random() % 8);
      u1 = u0 + grid * static_cast<double>(random() % 500) * 0.7;
    }
    if (!(grid > 0) || u1 < u0) continue;
    std::vector<double> want;
    for (long k = 0; u0 + k * grid <= u1 && want.size() < 100000; ++k)
      if (want.empty() || u0 + k * grid > want.back()) want.push_back(u0 + k * grid);
    if (want.size() >= 100000) continue;
    const machining::Stock stock(machining::Door(false), u0, u1, 10, grid);
    SCOPED_TRACE(::testing::Message() << "u0 " << u0 << " u1 " << u1 << " grid " << grid);
    ASSERT_EQ(stock.Count(), want.size());
    ASSERT_EQ(stock.Positions(), want);
  }
}

namespace {
// Applies a move of the motion from (u0, h0) to (u1, h1) to the stock:
// what the stock answers.
double ApplyMove(machining::Stock& stock, int motion, double u0, double h0, double u1, double h1) {
  machining::Move m;
  m.motion = motion;
  m.from = {u0, h0};
  m.to = {u1, h1};
  return stock.Apply(m);
}
}  // namespace

// Stock::Highest:
// The material's highest point over a span counts the samples a move's end
// added between two grid positions exactly where they lie in the span: in
// a cell at the edge of a word of the scan, in the first word but before
// the span, past the span's end in its last cell.
TEST(ListingCheck, TheHighestPointOverASpanCountsTheSamplesBetweenThePositions) {
  // Positions 0 to 200 a millimetre apart; samples at the halves below stay
  // at the bar's top (5) while the cuts beside them take the positions to 2.
  machining::Stock stock(machining::Door(false), 0, 200, 5, 1.0);
  auto move = [&](int motion, double u0, double h0, double u1, double h1) {
    return ApplyMove(stock, motion, u0, h0, u1, h1);
  };
  for (double u : {63.5, 64.5, 127.5, 129.5, 190.5}) move(0, u, 50, u, 50);   // ends above the bar
  for (auto [u0, u1] : {std::pair{0.0, 63.0}, {64.0, 64.0}, {65.0, 127.0}, {128.0, 129.0}, {130.0, 190.0},
                        {191.0, 200.0}})
    move(1, u0, 2, u1, 2);
  const struct {
    double a, b, highest;
  } spans[] = {
      {0, 200, 5},           {100, 110, 2},      {63, 64, 5},     // the last cell of the first word
      {64, 65, 5},           {127, 128, 5},      // the first and last cells of the second word
      {65, 127, 2},          // 127.5 lies behind the span, in its last cell
      {129.6, 140, 2},       // 129.5 lies in the first word scanned, before the span
      {129.2, 129.8, 5},     // a span between two positions
      {130, 190, 2},         {190, 130, 2},      {189.9, 200, 5}, {-10, 0, 2}, {201, 300, machining::kNone},
  };
  for (const auto& s : spans) EXPECT_EQ(stock.Highest(s.a, s.b), s.highest) << s.a << " to " << s.b;
}

// Stock::Highest:
// The material's highest point over a span, and how deep a rapid runs
// through it, follow every cut, also where the span reads whole blocks of
// positions at once: a bar of radius 20 and 1000 long turned to 15, then
// to 12 up to Z500; rapids along it above, into and below the axis, at
// either side of it.
TEST(ListingCheck, TheMaterialOverALongSpanFollowsEveryCut) {
  machining::Stock stock(machining::Door(false), 0, 1000, 20, 1.0);
  auto move = [&](int motion, double u0, double h0, double u1, double h1) {
    return ApplyMove(stock, motion, u0, h0, u1, h1);
  };
  struct Step {
    int motion;   // -1: only the highest point is asked
    double u0, h0, u1, h1;
    double answer;   // what the move answers (-1: not asked)
    double a, b, highest;
  };
  const Step steps[] = {
      {-1, 0, 0, 0, 0, -1, 0, 1000, 20},
      {0, 0, 25, 1000, 25, 0, 0, 1000, 20},      // a rapid above the bar
      {0, 1000, 19, 0, 19, 1, 0, 1000, 20},      // a rapid through its skin
      {1, 1000, 15, 0, 15, 5, 0, 1000, 15},
      {1, 500, 12, 0, 12, 3, 0, 1000, 15},
      {-1, 0, 0, 0, 0, -1, 0, 499, 12},
      {-1, 0, 0, 0, 0, -1, 320, 1000, 15},
      {0, 0, 12, 499, 12, 0, 0, 499, 12},        // along the top it leaves
      {0, 0, 13, 1000, 13, 2, 0, 1000, 15},      // into the part left at 15
      {0, 1000, -13, 0, -13, 2, 0, 1000, 15},    // the same below the axis
      {0, 0, 16, 1000, -16, 14.968, 0, 1000, 15},   // across the axis at Z500, 0.032 beside it at Z501
      {0, 0, 15.5, 1000, 15.5, 0, 0, 1000, 15},
      {1, 1000, 10, 200, 10, 5, 0, 1000, 12},
      {-1, 0, 0, 0, 0, -1, 200, 1000, 10},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.motion) + " from Z" + std::to_string(s.u0) + " X" + std::to_string(s.h0) + " to Z" +
                 std::to_string(s.u1) + " X" + std::to_string(s.h1));
    if (s.motion >= 0) {
      EXPECT_NEAR(move(s.motion, s.u0, s.h0, s.u1, s.h1), s.answer, 1e-9);
    }
    EXPECT_EQ(stock.Highest(s.a, s.b), s.highest);
    EXPECT_EQ(stock.Highest(s.b, s.a), s.highest);
  }
}

// Stock::Apply:
// The second tool of a run often follows the first over the span it has
// just walked: what it answers and leaves is what it would answer and
// leave on the same material walked afresh (here after a read in between).
// Above what the first tool left, on it, into it, below the axis, into the
// part the first tool cut into, as a plunge, a rapid, beside an arc, over
// part of the span, past it to where an earlier move ended, and over
// whole blocks of positions passed over from their summary; in both
// turning modes.
TEST(ListingCheck, TheSecondToolOverTheFirstsSpanMeetsWhatAFreshWalkMeets) {
  struct Step {
    int motion;
    double u0, h0, u1, h1, r;
  };
  const struct {
    const char* what;
    Step first, second;
    std::vector<Step> before;   // the moves before the first
  } cases[] = {
      {"above the cut", {1, 2, 8, 2.13, 8, 0}, {1, 2, 9, 2.13, 9.2, 0}, {}},
      {"on the cut", {1, 2, 8, 2.13, 8, 0}, {1, 2, 8, 2.13, 8, 0}, {}},
      {"into the cut", {1, 2, 8, 2.13, 8, 0}, {1, 2, 7.5, 2.13, 7.5, 0}, {}},
      {"below the axis", {1, 2, 8, 2.13, 8, 0}, {1, 2, -9, 2.13, -9, 0}, {}},
      {"into the part", {1, 2, 4, 2.13, 4, 0}, {1, 2, 4.5, 2.13, 4.5, 0}, {}},
      {"a plunge", {1, 3, 8, 3.05, 8, 0}, {1, 3, 9, 3.05, 12, 0}, {}},
      {"straight across", {1, 3, 8, 3, 7, 0}, {1, 3, 9, 3, 12, 0}, {}},
      {"a rapid above", {1, 2, 8, 2.13, 8, 0}, {0, 2.13, 9, 2, 9, 0}, {}},
      {"a rapid into", {1, 2, 8, 2.13, 8, 0}, {0, 2.13, 7, 2, 7, 0}, {}},
      {"beside an arc", {3, 4, 8, 4.4, 8, 0.5}, {1, 4, 9, 4.4, 9, 0}, {}},
      {"part of the span", {1, 2, 8, 2.13, 8, 0}, {1, 2.055, 9, 2.13, 9, 0}, {}},
      {"past the span", {1, 2, 8, 2.13, 8, 0}, {1, 2, 9, 2.3, 9, 0}, {{0, 2.3, 30, 2.3, 30, 0}}},
      // The first rapid passes over whole blocks of positions (above 7.5),
      // the second runs into them.
      {"over whole blocks",
       {0, 0.5, 8, 3.5, 8, 0},
       {0, 0.5, 7, 3.5, 7, 0},
       {{1, 0.5, 7.5, 3.5, 7.5, 0}, {1, 0.5, 6, 0.7, 6, 0}, {1, 3.1, 6, 3.5, 6, 0}}},
  };
  const oLCObject layer = Flat(5);
  const machining::Part part(layer);
  for (bool face : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(face ? "face turning, " : "longitudinal, ") + c.what);
      auto at = [face](double u, double h) { return face ? machining::ZX{h, u} : machining::ZX{u, h}; };
      auto move = [&](const Step& s) {
        machining::Move m;
        m.motion = s.motion;
        m.from = at(s.u0, s.h0);
        m.to = at(s.u1, s.h1);
        m.r = s.r;
        return m;
      };
      machining::Stock walked(machining::Door(face), 0, 20, 10, 0.01), fresh(machining::Door(face), 0, 20, 10, 0.01);
      walked.SetPart(&part);
      fresh.SetPart(&part);
      double into = 0, freshInto = 0;
      for (const Step& s : c.before) {
        walked.Apply(move(s));
        fresh.Apply(move(s));
      }
      // A rapid is not measured against the part.
      auto tolerance = [](const Step& s) {
        return s.motion == 0 ? std::numeric_limits<double>::infinity() : machining::kPartToleranceMm;
      };
      walked.Apply(move(c.first), tolerance(c.first), into);
      fresh.Apply(move(c.first), tolerance(c.first), freshInto);
      double top = 0, inner = 0;
      fresh.Bounds(1, top, inner);
      EXPECT_EQ(walked.Apply(move(c.second), tolerance(c.second), into),
                fresh.Apply(move(c.second), tolerance(c.second), freshInto));
      EXPECT_EQ(into, freshInto);
      EXPECT_EQ(walked.CutAcross(), fresh.CutAcross());
      EXPECT_EQ(walked.PlungeBottom(), fresh.PlungeBottom());
      for (double width : {0.01, 0.5, 3.0}) EXPECT_EQ(walked.CutAlong(width), fresh.CutAlong(width)) << width;
      for (double u = 1.9; u <= 4.6; u += 0.0037) {
        double walkedTop = 0, walkedInner = 0, freshTop = 0, freshInner = 0;
        walked.Bounds(u, walkedTop, walkedInner);
        fresh.Bounds(u, freshTop, freshInner);
        EXPECT_EQ(walkedTop, freshTop) << u;
        EXPECT_EQ(walkedInner, freshInner) << u;
      }
    }
}

// Stock::PartDepth:
// A feed across the profile cuts into the part as deep as it runs across
// it, not as far as its deepest point lies from the nearest face: a shaft
// of radius 24 with a bore of radius 10 from Z30 to its end at Z60, a
// plunge at Z59, a millimetre from the end, through the wall into the bore
// cuts the whole wall, 14; one that stops at radius 20 cuts 4. A feed
// along Z into the end face cuts as far as it runs in, and a plunge down
// the end face within the listing's last digit of it cuts nothing. The
// bore is drilled open first.
TEST(ListingCheck, AFeedAcrossABoresWallCutsTheWholeWall) {
  const oLCObject outer = {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)};
  const oLCObject bore = {Line(33, 3, 30, 0), Line(30, 0, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 62, 3)};
  const machining::Part part(std::vector<const oLCObject*>{&outer, &bore});
  const struct {
    const char* what;
    ZX from, to;
    double into;
  } cases[] = {
      {"through the wall", {59, 30}, {59, 10}, 14},
      {"into the wall", {59, 30}, {59, 20}, 4},
      {"along Z into the end face", {61, 20}, {59, 20}, 1},
      {"down the end face", {60.000005, 30}, {60.000005, 10}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machining::Stock stock(machining::Door(false), 0, 60, 25, 0.01);
    stock.SetFaceTouch(1e-5);
    stock.SetPart(&part);
    Move drill;
    drill.motion = 1;
    drill.from = {62, 0};
    drill.to = {30, 0};
    stock.Apply(drill);
    stock.Drill(drill, 10);
    Move m;
    m.motion = 1;
    m.from = c.from;
    m.to = c.to;
    double into = 0;
    stock.Apply(m, machining::kPartToleranceMm, into);
    // Within the face touch: the end face lies that much nearer.
    EXPECT_NEAR(into, c.into, 2e-5);
  }
}

// Stock::Apply:
// A feed is measured against the finished part all along its path, not
// only at its ends: an arc from 16 to 16 over the part's flat at 15 that
// sags 2 in the middle runs 1 into it there, on a stock whose positions
// no move has reached before; a line along the flat touches it. In both
// turning modes.
TEST(ListingCheck, AFeedIsMeasuredAgainstThePartAlongItsWholePath) {
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "face turning" : "longitudinal");
    const oLCObject layer = Flat(15);
    const machining::Part part(layer);
    machining::Stock stock(machining::Door(face), 0, 100, 20, 0.01);
    stock.SetPart(&part);
    auto at = [face](double u, double h) { return face ? machining::ZX{h, u} : machining::ZX{u, h}; };
    machining::Move m;
    m.motion = face ? 2 : 3;   // through the sag below the chord
    m.from = at(10, 16);
    m.to = at(90, 16);
    m.r = 401;
    double into = 0;
    stock.Apply(m, machining::kPartToleranceMm, into);
    EXPECT_NEAR(into, 1, 1e-6);
    m.motion = 1;
    m.from = at(95, 15);
    m.to = at(5, 15);
    stock.Apply(m, machining::kPartToleranceMm, into);
    EXPECT_EQ(into, 0);
  }
}

// Stock::Apply:
// An arc cuts the material down to itself at every position between its
// ends, on the half of its circle it runs on: flat arcs of huge and small
// circles above and below their centres, and a half circle whose ends are
// the sides of its circle.
TEST(ListingCheck, AnArcCutsToItsOwnHeightAtEveryPosition) {
  for (const int motion : {2, 3})
    for (const double r : {5000.0, 1000.0, 6.0, 5.0}) {
      machining::Stock stock(machining::Door(false), 0, 20, 10, 0.01);
      machining::Move m;
      m.motion = motion;
      m.from = {15, 8};
      m.to = {5, 8};
      m.r = r;
      stock.Apply(m);
      const machining::ZX c = machining::ArcCentre(m);
      const double side = motion == 2 ? -1 : 1;   // clockwise right to left runs below its centre
      for (int k = 500; k <= 1500; k += 37) {
        const double u = k * 0.01;   // a position of the grid, as the stock places it
        const double h = c.x + side * std::sqrt(std::max(0.0, r * r - (u - c.z) * (u - c.z)));
        EXPECT_NEAR(stock.Highest(u - 0.004, u + 0.004), std::min(10.0, h), 1e-9) << "G0" << motion << " R" << r << " at Z" << u;
      }
      EXPECT_EQ(stock.Highest(16, 20), 10);
    }
}

// Solid::Meets, Solid::Depth:
// A move meets a solid of revolution where it passes into it deeper than
// the touch allowed: a line, an arc (where its chord would clear it), on
// either side of the axis; one that runs along its outline or stops at it
// touches it and no more.
TEST(ListingCheck, ASolidIsMetWhereAMoveEntersIt) {
  // A ring from Z0 to Z10 between radius 5 and 10.
  const machining::Solid ring({{0, 5}, {0, 10}, {10, 10}, {10, 5}});
  struct Case {
    const char* what;
    int motion;
    ZX from, to;
    double r;
    bool meets;
    ZX where;
  };
  const Case cases[] = {
      {"across it", 1, {-5, 7}, {15, 7}, 0, true, {0, 7}},
      {"across it beyond the axis", 0, {-5, -7}, {15, -7}, 0, true, {0, -7}},
      {"through its bore", 1, {-5, 2}, {15, 2}, 0, false, {}},
      {"along its outside", 0, {-5, 10}, {15, 10}, 0, false, {}},
      {"down its face to the axis", 1, {0, 20}, {0, 0}, 0, false, {}},
      {"to its corner", 0, {-5, 20}, {0, 10}, 0, false, {}},
      {"ending inside", 1, {-5, 7}, {5, 7}, 0, true, {0, 7}},
      {"an arc over it", 2, {-5, 10}, {15, 10}, 20, false, {}},
      {"an arc dipping into it", 3, {-5, 10}, {15, 10}, 20, true, {}},
      {"an arc beyond the axis under its bore", 3, {-5, 0}, {15, 0}, 20, false, {}},
      {"an arc whose chord clears it", 3, {-5, 14}, {15, 14}, 10, true, {}},
      {"an arc reaching it past its ends, by its circle's side", 3, {11, 11}, {11, 3}, 4, true, {}},
      {"that arc turning the other way", 2, {11, 11}, {11, 3}, 4, false, {}},
      {"a flat arc of a huge circle over it", 2, {-5, 12}, {15, 12}, 5000, false, {}},
      {"a flat arc of a huge circle into it", 2, {-5, 8}, {15, 8}, 5000, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Move m;
    m.motion = c.motion;
    m.from = c.from;
    m.to = c.to;
    m.r = c.r;
    ZX where{};
    EXPECT_EQ(ring.Meets(m, 1e-5, where), c.meets);
    if (c.meets && c.motion <= 1) {
      EXPECT_NEAR(where.z, c.where.z, 1e-9);
      EXPECT_NEAR(where.x, c.where.x, 1e-9);
    }
  }
  EXPECT_NEAR(ring.Depth({5, 6}), 1, 1e-12);
  EXPECT_NEAR(ring.Depth({5, -9}), 1, 1e-12);
  EXPECT_EQ(ring.Depth({5, 2}), 0);
  EXPECT_TRUE(machining::Solid({{0, 0}, {1, 1}}).Empty());
}

// Stock::Bounds, Stock::Highest:
// The samples a move's end adds between two grid positions are kept apart
// by position and found again wherever they lie: many in one cell, added
// out of order, in cells at either edge of a word of positions, in
// neighbouring cells. Against a plain list of every sample and its top:
// rapids above the bar add the samples, straight feeds between grid
// positions cut them each to the height of the path there, and each
// sample's top and the highest point over spans are what the list says.
TEST(ListingCheck, TheSamplesBetweenPositionsAreFoundWhereTheyLie) {
  std::mt19937_64 random(90210);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  machining::Stock stock(machining::Door(false), 0, 300, 5, 1.0);
  std::map<double, double> tops;   // every sample: the grid's and those added
  for (int k = 0; k <= 300; ++k) tops[k * 1.0] = 5;
  std::vector<double> added;
  for (int cell : {0, 62, 63, 64, 127, 128, 191, 192, 255, 256, 299})
    for (int n = 0; n < 1 + cell % 5; ++n) added.push_back(cell + uniform(0.01, 0.99));
  for (int n = 0; n < 300; ++n) added.push_back(std::floor(uniform(0, 299)) + uniform(0.01, 0.99));
  std::shuffle(added.begin(), added.end(), random);
  auto apply = [&](int motion, double u0, double h0, double u1, double h1) {
    return ApplyMove(stock, motion, u0, h0, u1, h1);
  };
  for (const double u : added) {
    apply(0, u, 50, u, 50);
    tops[u] = 5;
  }
  for (int n = 0; n < 40; ++n) {
    const double ua = std::floor(uniform(0, 290)), ub = ua + std::floor(uniform(1, 40));
    const double ha = uniform(1, 4.9), hb = uniform(1, 4.9);
    const bool forward = random() % 2;
    if (forward) apply(1, ua, ha, std::min(ub, 300.0), hb);
    else apply(1, std::min(ub, 300.0), hb, ua, ha);
    const double from = forward ? ua : std::min(ub, 300.0), to = forward ? std::min(ub, 300.0) : ua;
    const double hFrom = forward ? ha : hb, hTo = forward ? hb : ha;
    const double lo = std::min(from, to), hi = std::max(from, to);
    for (auto& [u, top] : tops)
      if (u >= lo - 1e-12 && u <= hi + 1e-12) {
        const double h = hFrom + (std::clamp(u, lo, hi) - from) * (hTo - hFrom) / (to - from);
        top = std::min(top, h);
      }
  }
  for (const auto& [u, top] : tops) {
    double t = 0, inner = 0;
    stock.Bounds(u, t, inner);
    ASSERT_EQ(t, top) << u;
    EXPECT_EQ(inner, machining::kNone) << u;
  }
  auto highest = [&](double a, double b) {
    double best = machining::kNone;
    for (const auto& [u, top] : tops)
      if (u >= std::min(a, b) - 1e-12 && u <= std::max(a, b) + 1e-12) best = std::max(best, top);
    return best;
  };
  std::vector<std::pair<double, double>> spans = {{0, 300}, {63, 64}, {63.5, 64.5}, {127.2, 128.9}, {0, 0.5},
                                                  {299.1, 300}, {64, 191}, {255.5, 255.6}};
  for (int n = 0; n < 200; ++n) {
    const double a = uniform(-1, 301);
    spans.push_back({a, a + uniform(0, n % 2 ? 2 : 80)});
  }
  for (const auto& [a, b] : spans) EXPECT_EQ(stock.Highest(a, b), highest(a, b)) << a << " to " << b;
}

// Stock::Clearance:
// How far a point stands from the material is its distance from the
// nearest sample's span of heights, the samples between positions
// included, as far as `within`: wherever the nearest lies, in the point's
// own block of positions or one beyond a block that lies farther, in a
// bore's wall below the point, past either end of the stock. A bar
// turned in steps, with samples between positions at the blocks' edges
// and anywhere, drilled from one end; points all around it, in both modes.
TEST(ListingCheck, APointStandsFromTheMaterialAsFarAsItsNearestSample) {
  std::mt19937_64 random(4711);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  for (bool face : {false, true}) {
    SCOPED_TRACE(face ? "face turning" : "longitudinal");
    auto at = [face](double u, double h) { return face ? ZX{h, u} : ZX{u, h}; };
    machining::Stock stock(machining::Door(face), 0, 300, 20, 1.0);
    std::set<double> samples;
    for (int k = 0; k <= 300; ++k) samples.insert(k);
    auto apply = [&](int motion, double u0, double h0, double u1, double h1) {
      Move m;
      m.motion = motion;
      m.from = at(u0, h0);
      m.to = at(u1, h1);
      stock.Apply(m);
      // Each end of a move on the bar adds its sample.
      for (const double u : {u0, u1})
        if (u >= 0 && u <= 300) samples.insert(u);
      return m;
    };
    // Samples between positions: at the edges of the blocks of 64, and
    // anywhere.
    std::vector<double> added;
    for (int cell : {0, 62, 63, 64, 127, 128, 191, 192, 255, 256, 299}) added.push_back(cell + uniform(0.01, 0.99));
    for (int n = 0; n < 60; ++n) added.push_back(std::floor(uniform(0, 299)) + uniform(0.01, 0.99));
    for (const double u : added) {
      apply(0, u, 50, u, 50);
      samples.insert(u);
    }
    // Steps down to 15 and 12, a slope between, shallow cuts anywhere.
    apply(1, 300, 15, 180.5, 15);
    apply(1, 180.5, 12, 100, 12);
    apply(1, 99.37, 12, 64.2, 17);
    for (int n = 0; n < 12; ++n) {
      const double ua = std::floor(uniform(0, 280)), ub = ua + std::floor(uniform(1, 20));
      apply(1, ua, uniform(10, 19.5), ub, uniform(10, 19.5));
    }
    // A drill along the axis from the far end (in face turning down the
    // middle of the disc).
    const Move drill = face ? apply(1, 0, 25, 0, 5) : apply(1, 300, 0, 200.25, 0);
    stock.Drill(drill, 6);
    struct Bound {
      double u, top, inner;
    };
    std::vector<Bound> bounds;
    for (const double u : samples) {
      Bound b{u, 0, 0};
      stock.Bounds(u, b.top, b.inner);
      bounds.push_back(b);
    }
    auto nearest = [&](const ZX& p, double within) {
      const double u = face ? std::fabs(p.x) : p.z, h = face ? p.z : std::fabs(p.x);
      double best = within;
      for (const Bound& b : bounds) {
        if (b.top == machining::kNone || (b.inner != machining::kNone && b.inner >= b.top)) continue;
        const double off = h > b.top                                              ? h - b.top
                           : !face && b.inner != machining::kNone && h < b.inner ? b.inner - h
                                                                                  : 0;
        best = std::min(best, std::hypot(u - b.u, off));
      }
      return best;
    };
    std::vector<ZX> points = {at(64, 15.5), at(63.99, 12.2), at(128, 19), at(100, 12.05), at(180.5, 13),
                              at(250, 0),   at(250, 5.9),   at(-3, 10),  at(303, 12),   at(150, 45)};
    for (int n = 0; n < 2000; ++n) points.push_back(at(uniform(-5, 305), uniform(-25, 45)));
    // To a rounding error: the distance is a square root, which one may
    // take more carefully than another.
    for (const ZX& p : points)
      for (const double within : {0.2, 0.8, 3.0, 40.0, 1e6}) {
        const double expected = nearest(p, within);
        ASSERT_NEAR(stock.Clearance(p, within), expected, 1e-14 * std::max(1.0, expected))
            << "Z" << p.z << " X" << p.x << " within " << within;
      }
  }
}

// Stock::Apply:
// A move's end that lies just beside a position of an even grid, where
// u's quotient by the step may round to either side, adds its sample
// between the right two positions (or none, within a rounding error of a
// position): after a slope cut across them, each sample's top is the
// path's height there, as a plain list of the samples says.
TEST(ListingCheck, AnEndBesideAGridPositionAddsItsSampleBetweenTheRightPositions) {
  std::mt19937_64 random(2718);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  // Far out on a long bar a step of the last digit is more than a rounding
  // error: there the quotient rounds to the wrong side of a position.
  const struct {
    double u0, u1, grid;
  } grids[] = {{0.3, 7.1, 0.1}, {-5, 5, 1.0 / 3}, {0, 10, 0.007}, {0, 20, 0.01}, {0.3, 210000.3, 0.7}};
  for (const auto& g : grids) {
    SCOPED_TRACE(std::to_string(g.u0) + " to " + std::to_string(g.u1) + " by " + std::to_string(g.grid));
    machining::Stock stock(machining::Door(false), g.u0, g.u1, 20, g.grid);
    const std::vector<double> positions = stock.Positions();
    ASSERT_GT(positions.size(), 10u);
    std::set<double> samples(positions.begin(), positions.end());
    auto apply = [&](int motion, double u0, double h0, double u1, double h1) {
      return ApplyMove(stock, motion, u0, h0, u1, h1);
    };
    // The positions at the start and the last few hundred.
    const size_t from = positions.size() > 400 ? positions.size() - 400 : 1;
    for (size_t k = from; k + 1 < positions.size(); ++k) {
      const double p = positions[k];
      std::vector<double> beside = {p - 3e-12, p + 3e-12, p - g.grid * uniform(0.01, 0.99)};
      for (double below = p, above = p; beside.size() < 11;) {
        beside.push_back(below = std::nextafter(below, -1e300));
        beside.push_back(above = std::nextafter(above, 1e300));
      }
      for (const double u : beside) {
        apply(0, u, 50, u, 50);
        // Within a rounding error of a position or a sample there already, none is added.
        const auto at = samples.lower_bound(u - 1e-12);
        if (at == samples.end() || *at > u + 1e-12) samples.insert(u);
      }
    }
    // A feed down a slope over the span cuts every sample there to the
    // path's height.
    const double lo = positions[from - 1], hi = positions.back();
    apply(1, lo, 10, hi, 15);
    for (auto s = samples.lower_bound(lo); s != samples.end(); ++s) {
      double top = 0, inner = 0;
      stock.Bounds(*s, top, inner);
      ASSERT_EQ(top, 10 + (std::clamp(*s, lo, hi) - lo) * 5 / (hi - lo)) << *s;
    }
    EXPECT_EQ(stock.Highest(lo, hi), 15);
  }
}

// Stock::FirstFrom, Stock::FirstPast:
// On an even grid the first position at or after u, and the first after
// it, are computed from u: they are the ones a search of the positions
// finds, at the positions, a rounding error beside them, between them,
// outside the grid and for values that are no position at all.
TEST(ListingCheck, TheEvenGridsIndexIsTheOneASearchFinds) {
  std::mt19937_64 random(5150);
  const struct {
    double u0, u1, grid;
  } grids[] = {{0, 20, 0.01}, {0.3, 7.1, 0.1}, {-5, 5, 1.0 / 3}, {0, 1000, 0.007}};
  for (const auto& g : grids) {
    SCOPED_TRACE(std::to_string(g.u0) + " to " + std::to_string(g.u1) + " by " + std::to_string(g.grid));
    const machining::Stock stock(machining::Door(false), g.u0, g.u1, 10, g.grid);
    const std::vector<double>& positions = stock.Positions();
    ASSERT_GT(positions.size(), 2u);
    std::vector<double> asked = {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(), g.u0 - 1, g.u1 + 1};
    for (size_t k = 0; k < positions.size(); k += 1 + random() % 7) {
      const double p = positions[k];
      for (double u : {p, std::nextafter(p, -1e300), std::nextafter(p, 1e300), p - 1e-12, p + 1e-12, p + g.grid / 2})
        asked.push_back(u);
    }
    for (const double u : asked) {
      const size_t from = static_cast<size_t>(std::lower_bound(positions.begin(), positions.end(), u) - positions.begin());
      const size_t past = static_cast<size_t>(std::upper_bound(positions.begin(), positions.end(), u) - positions.begin());
      ASSERT_EQ(stock.FirstFrom(u), from) << u;
      ASSERT_EQ(stock.FirstPast(u), past) << u;
    }
  }
}

// Part::Height, Part::Penetration:
// The part's height over u is the highest of the elements over it, however
// the elements overlap: short steps, long spans that lie under many of
// them, upright ones, and positions at their ends, between and outside.
// Its penetration is the nearest distance to an element or to the part's
// end faces (upright at the first and the last position its elements
// reach), where an element lies above the point.
TEST(Machining, ThePartsHeightIsTheHighestElementOverEachPosition) {
  std::mt19937_64 random(4117);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  for (int shape = 0; shape < 20; ++shape) {
    oLCObject layer(1);   // the approach elements at both ends are left out
    std::vector<std::array<double, 4>> lines;
    const int count = 1 + int(random() % 300);
    for (int k = 0; k < count; ++k) {
      const double su = uniform(0, 100);
      const double span = random() % 10 == 0 ? uniform(0, 100) : random() % 10 == 1 ? 0 : uniform(0, 2);
      const double eu = random() % 2 ? su + span : su - span;
      lines.push_back({su, uniform(1, 30), eu, uniform(1, 30)});
      oLCObjectR e;
      e.StartPoint = {lines.back()[0], lines.back()[1]};
      e.EndPoint = {lines.back()[2], lines.back()[3]};
      layer.push_back(e);
    }
    layer.emplace_back();
    const machining::Part part(layer);
    std::vector<double> positions = {-1, 0, 50, 101, std::nextafter(0.0, 1.0)};
    for (const auto& l : lines)
      for (const double u : {l[0], l[2], std::nextafter(l[0], -1e9), std::nextafter(l[2], 1e9)}) positions.push_back(u);
    for (int k = 0; k < 400; ++k) positions.push_back(uniform(-5, 205));
    for (const double u : positions) {
      double want = machining::kNone;
      for (const auto& [su, sh, eu, eh] : lines) {
        if (u < std::min(su, eu) || u > std::max(su, eu)) continue;
        want = std::max(want, su == eu ? std::max(sh, eh) : sh + (u - su) * (eh - sh) / (eu - su));
      }
      ASSERT_EQ(part.Height(u), want) << "shape " << shape << " at " << u;
      if (want == machining::kNone) continue;
      const double h = want - uniform(0, 3);
      double first = lines.front()[0], last = first;
      for (const auto& l : lines) {
        first = std::min({first, l[0], l[2]});
        last = std::max({last, l[0], l[2]});
      }
      double nearest = std::min({want - h, u - first, last - u});
      for (const auto& [su, sh, eu, eh] : lines) {
        const double du = eu - su, dh = eh - sh, len2 = du * du + dh * dh;
        nearest = std::min({nearest, std::hypot(u - su, h - sh), std::hypot(u - eu, h - eh)});
        const double t = len2 > 0 ? ((u - su) * du + (h - sh) * dh) / len2 : 0;
        if (t > 0 && t < 1) nearest = std::min(nearest, std::hypot(u - (su + t * du), h - (sh + t * dh)));
      }
      ASSERT_DOUBLE_EQ(part.Penetration(u, h), nearest) << "shape " << shape << " at " << u;
    }
  }
}

// Part::Part:
// A layer drawn from right to left is the same part as drawn from left to
// right, and one that turns back along Z is put in order too: its height
// over every position is its highest element's there (a shoulder's wall
// its top, where two elements begin at one Z).
TEST(Machining, APartIsTheSameWhicheverWayItsLayerIsDrawn) {
  // Heights along Z: a slope, a shoulder up at Z10, a step down at Z20;
  // the walls upright (two elements begin at one Z) or a little steep.
  std::vector<std::array<double, 4>> lines;
  auto drawn = [&](bool leftToRight, bool turnsBack) {
    oLCObject layer = {Line(-5, 40, 0, 10)};
    for (size_t k = 0; k < lines.size(); ++k) {
      const auto& [su, sh, eu, eh] = lines[leftToRight ? k : lines.size() - 1 - k];
      layer.push_back(leftToRight ? Line(su, sh, eu, eh) : Line(eu, eh, su, sh));
    }
    if (turnsBack) std::swap(layer[1], layer[3]);
    layer.push_back(Line(30, 12, 35, 40));
    return layer;
  };
  auto want = [&](double u) {
    double h = machining::kNone;
    for (const auto& [su, sh, eu, eh] : lines)
      if (u >= std::min(su, eu) && u <= std::max(su, eu))
        h = std::max(h, su == eu ? std::max(sh, eh) : sh + (u - su) * (eh - sh) / (eu - su));
    return h;
  };
  for (const double wall : {0.0, 0.5})
    for (const bool leftToRight : {true, false})
      for (const bool turnsBack : {false, true}) {
        lines = {{0, 10, 10, 15}, {10, 15, 10 + wall, 22}, {10 + wall, 22, 20, 22}, {20, 22, 20 + wall, 12},
                 {20 + wall, 12, 30, 12}};
        const oLCObject layer = drawn(leftToRight, turnsBack);
        const machining::Part part(layer);
        EXPECT_EQ(part.First(), 0);
        EXPECT_EQ(part.Last(), 30);
        for (const double u : {-1.0, 0.0, 4.0, 9.999, 10.0, 10.001, 10.25, 15.0, 20.0, 20.25, 20.5, 29.0, 30.0, 31.0})
          EXPECT_DOUBLE_EQ(part.Height(u), want(u)) << (leftToRight ? "left to right" : "right to left")
                                                    << (turnsBack ? ", turning back" : "") << ", walls " << wall
                                                    << " at " << u;
      }
}

// Part::BoundOver, Part::KeepsClearOf, WallAlong:
// What the check asks of a later run's profile along one move: the wall
// read point by point along a span is the part's own height there,
// whether the span holds few elements or more than are gathered; the bound
// over a span is the highest any element reaching into it stands; and a
// straight path said to keep within `clear` of the wall lies no deeper than
// that in the part anywhere along it. Random profiles of many short lines
// (the wall), and of a few gentle ones a path below them may keep close to.
TEST(Machining, AProfilesWallAlongAPathIsItsHeightAndAPathKeptCloseLiesNoDeeper) {
  std::mt19937_64 random(5209);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  int kept = 0, notKept = 0;
  for (int shape = 0; shape < 60; ++shape) {
    const bool gentle = shape % 2 == 1;
    oLCObject layer(1);   // the approach elements at both ends are left out
    std::vector<std::array<double, 4>> lines;
    const int count = gentle ? 1 + int(random() % 4) : 1 + int(random() % 200);
    double u = 0, h = uniform(10, 20);
    for (int k = 0; k < count; ++k) {
      std::array<double, 4> l;
      if (gentle) {
        const double next = k + 1 == count ? 100 : u + uniform(5, 40);
        l = {u, h, std::min(next, 100.0), h + uniform(-3, 3)};
        u = l[2];
        h = l[3];
      } else {
        const double su = uniform(0, 100), eu = su + (random() % 2 ? 1 : -1) * uniform(0, 3);
        l = {su, uniform(1, 30), eu, uniform(1, 30)};
      }
      lines.push_back(l);
      oLCObjectR e;
      e.StartPoint = {l[0], l[1]};
      e.EndPoint = {l[2], l[3]};
      layer.push_back(e);
    }
    layer.emplace_back();
    const machining::Part part(layer);
    for (int path = 0; path < 30; ++path) {
      const double lo = uniform(-5, 100), hi = lo + (path % 5 == 0 ? 0 : uniform(0, 60));
      machining::WallAlong wall;
      wall.Start(part, lo, hi);
      const bool down = path % 2 == 1;
      for (int k = 0; k <= 40; ++k) {
        const double at = down ? hi - (hi - lo) * k / 40 : lo + (hi - lo) * k / 40;
        ASSERT_EQ(wall.Height(at), part.Height(at)) << "shape " << shape << " at " << at;
      }
      double bound = machining::kNone;
      for (const auto& [su, sh, eu, eh] : lines)
        if (std::max(su, eu) >= lo && std::min(su, eu) <= hi) bound = std::max({bound, sh, eh});
      ASSERT_EQ(part.BoundOver(lo, hi), bound) << "shape " << shape << " over " << lo << ".." << hi;
      // A path a little below the wall at its ends.
      const double h0 = part.Height(lo), h1 = part.Height(hi);
      if (h0 == machining::kNone || h1 == machining::kNone) continue;
      const double a = h0 - uniform(0, 1), b = h1 - uniform(0, 1), clear = uniform(0.2, 1.5);
      if (!part.KeepsClearOf(lo, a, hi, b, lo, hi, clear)) {
        ++notKept;
        continue;
      }
      ++kept;
      for (int k = 0; k <= 200; ++k) {
        const double t = k / 200.0;
        ASSERT_LE(part.Penetration(lo + (hi - lo) * t, a + (b - a) * t), clear + 1e-9)
            << "shape " << shape << " over " << lo << ".." << hi << " at " << t;
      }
    }
  }
  // Both answers were given often enough to mean something.
  EXPECT_GT(kept, 50);
  EXPECT_GT(notKept, 50);
}

// Part::Element::RaiseTo:
// A row of positions raised to an element's heights at once takes at each
// the height the element gives there alone, to the last bit: lines, flat
// and steep, upper and lower arcs, an element standing across the profile,
// and positions a rounding error outside its span (taken at its end).
TEST(Machining, ARowOfPositionsTakesTheHeightsOfAnElementAsEachAlone) {
  std::mt19937_64 random(2612);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  for (int k = 0; k < 3000; ++k) {
    machining::Part::Element e;
    e.Su = uniform(0, 50);
    e.Sh = uniform(1, 30);
    const int kind = k % 4;
    if (kind == 0) {   // across the profile
      e.Eu = e.Su;
      e.Eh = uniform(1, 30);
    } else if (kind == 1) {
      e.Eu = e.Su + uniform(-1, 1) * (k % 8 ? 3 : 1e-6);
      e.Eh = uniform(1, 30);
    } else {
      e.Arc = true;
      e.Upper = kind == 2;
      e.R = uniform(0.01, 20);
      e.Cu = e.Su + uniform(-e.R, e.R);
      e.Ch = e.Sh - (e.Upper ? 1 : -1) * std::sqrt(e.R * e.R - (e.Su - e.Cu) * (e.Su - e.Cu));
      e.Eu = e.Cu + uniform(-e.R, e.R);
      e.Eh = e.HeightAt(e.Eu);
    }
    e.Lo = std::min(e.Su, e.Eu);
    e.Hi = std::max(e.Su, e.Eu);
    std::vector<double> u, tops;
    for (int j = 0; j < 40; ++j) {
      u.push_back(j % 9 == 0 ? std::nextafter(j % 2 ? e.Hi : e.Lo, j % 2 ? 1e9 : -1e9) : uniform(e.Lo, e.Hi));
      tops.push_back(j % 3 == 0 ? machining::kNone : uniform(0, 35));
    }
    std::vector<double> want = tops;
    for (size_t j = 0; j < u.size(); ++j) want[j] = std::max(want[j], e.HeightAt(std::clamp(u[j], e.Lo, e.Hi)));
    e.RaiseTo(u.data(), u.size(), e.Lo, e.Hi, tops.data());
    for (size_t j = 0; j < u.size(); ++j)
      ASSERT_EQ(std::bit_cast<uint64_t>(tops[j]), std::bit_cast<uint64_t>(want[j])) << "element " << k << " at " << u[j];
  }
}

// Part::Element::FarthestAlong:
// No point of a straight path lies farther from an arc than the bound the
// arc gives for the path: paths near the circle on the arc and beside it,
// beyond its ends and across its centre's height, chords and paths
// through the circle, of upper and lower arcs small and large. Nearly
// every chord of the arc gets a bound at all.
TEST(Machining, NoPointOfAPathLiesFartherFromAnArcThanItsBound) {
  std::mt19937_64 random(1712);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  int bounded = 0, close = 0;
  for (int k = 0; k < 20000; ++k) {
    machining::Part::Element e;
    e.Arc = true;
    e.Upper = k % 2 == 0;
    e.R = std::pow(10.0, uniform(-1.5, 1.5));
    e.Cu = uniform(-50, 50);
    e.Ch = uniform(0, 30);
    const double side = e.Upper ? 1 : -1, pi = std::numbers::pi;
    const double s = uniform(0, pi), f = uniform(0, pi);
    e.Su = e.Cu + e.R * std::cos(s);
    e.Sh = e.Ch + side * e.R * std::sin(s);
    e.Eu = e.Cu + e.R * std::cos(f);
    e.Eh = e.Ch + side * e.R * std::sin(f);
    e.Lo = std::min(e.Su, e.Eu);
    e.Hi = std::max(e.Su, e.Eu);
    // The path's ends: near the circle (on the arc or beside it), or
    // anywhere about it; every fourth path a chord of the arc itself.
    const bool chord = k % 4 == 1;
    const double first = uniform(std::min(s, f), std::max(s, f));
    auto end = [&](double& u, double& h, bool second) {
      double angle = k % 5 == 0 ? uniform(-pi, pi) : uniform(-0.2 * pi, 1.2 * pi);
      double r = e.R * (k % 7 == 0 ? uniform(0, 2) : 1 + uniform(-1, 1) * (k % 3 ? 1e-3 : 3e-2));
      if (chord) {
        angle = second ? std::clamp(first + uniform(-1, 1), std::min(s, f), std::max(s, f)) : first;
        r = e.R;
      }
      u = e.Cu + r * std::cos(angle);
      h = e.Ch + side * r * std::sin(angle);
    };
    double a, ha, b, hb;
    end(a, ha, false);
    end(b, hb, true);
    const double bound = e.FarthestAlong(a, ha, b, hb);
    if (chord) {
      ++close;
      if (std::isfinite(bound)) ++bounded;
    }
    if (!std::isfinite(bound)) continue;
    const double slack = 1e-12 * (1 + std::fabs(e.Cu) + std::fabs(e.Ch) + e.R);
    for (int j = 0; j <= 64; ++j) {
      const double t = j / 64.0, u = a + t * (b - a), h = ha + t * (hb - ha);
      ASSERT_LE(e.DistanceTo(u, h), bound + slack) << "arc " << k << " at " << t;
    }
  }
  // A chord whose ends the rounding puts a hair outside the arc's span
  // gets none.
  EXPECT_GT(bounded, close * 9 / 10);
}

// FarthestOnSpan, the arc side:
// No point of a straight span stands farther from an arc move of a run's
// path than the bound says, and the bound passes the farthest by no more
// than half the span (or halving a span would never end in it). The arcs,
// each at most a half circle as the reader leaves them, are G02 and G03 as
// a control turns them with Z to the right and X up; the truth is found
// here by sampling the arc itself, and the spans run along it, across it
// through its centre, as its chord, or anywhere about it.
TEST(Machining, NoPointOfASpanLiesFartherFromAnArcMoveThanItsBound) {
  std::mt19937_64 random(2718);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  const double pi = std::numbers::pi;
  constexpr int kArcSamples = 512, kSpanSamples = 64;
  int chords = 0, across = 0;
  for (int k = 0; k < 1000; ++k) {
    const double r = std::pow(10.0, uniform(-1, 1.5));
    const ZX c{uniform(-50, 50), uniform(-30, 30)};
    const double start = uniform(-pi, pi), sweep = uniform(0.05, 0.98) * pi;
    const bool ccw = k % 2 == 0;   // G03: the angle from Z towards X grows
    auto on = [&](double t) {
      const double angle = start + (ccw ? 1 : -1) * sweep * t;
      return ZX{c.z + r * std::cos(angle), c.x + r * std::sin(angle)};
    };
    Move arc;
    arc.motion = ccw ? 3 : 2;
    arc.from = on(0);
    arc.to = on(1);
    arc.r = r;
    // The distance from the arc, a hair long (by at most half the gap
    // between two samples of it).
    std::vector<ZX> samples(kArcSamples + 1);
    for (int j = 0; j <= kArcSamples; ++j) samples[size_t(j)] = on(double(j) / kArcSamples);
    const double gap = r * sweep / kArcSamples / 2;
    auto sampled = [&](const ZX& p) {
      double d = std::numeric_limits<double>::infinity();
      for (const ZX& q : samples) d = std::min(d, std::hypot(p.z - q.z, p.x - q.x));
      return d;
    };
    // The span's ends: on the arc (a chord), on opposite sides through
    // the centre, near the circle, or anywhere about it.
    auto about = [&](double spread) {
      const double angle = uniform(-pi, pi), d = r * uniform(0, spread);
      return ZX{c.z + d * std::cos(angle), c.x + d * std::sin(angle)};
    };
    ZX a, b;
    switch (k % 4) {
      case 0:
        a = on(uniform(0, 1));
        b = on(uniform(0, 1));
        ++chords;
        break;
      case 1:
        a = on(uniform(0, 1));
        b = {2 * c.z - a.z + uniform(-0.1, 0.1) * r, 2 * c.x - a.x + uniform(-0.1, 0.1) * r};
        ++across;
        break;
      case 2:
        a = about(1.2);
        b = about(1.2);
        break;
      default:
        a = about(4);
        b = about(4);
        break;
    }
    const double bound = machining::FarthestOnSpan(a, b, {arc});
    const double w = std::hypot(b.z - a.z, b.x - a.x);
    double farthest = 0;
    for (int j = 0; j <= kSpanSamples; ++j) {
      const double t = double(j) / kSpanSamples;
      farthest = std::max(farthest, sampled({a.z + t * (b.z - a.z), a.x + t * (b.x - a.x)}));
    }
    const double slack = 1e-9 * (1 + std::fabs(c.z) + std::fabs(c.x) + r);
    // Never below: the truth is at least the sampled less the gap.
    ASSERT_GE(bound, farthest - gap - slack) << "arc " << k << ": r " << r << ", sweep " << sweep << ", span " << w;
    // Past the farthest by half the span at most (the farthest between
    // two samples of the span lies no more than half their step higher).
    ASSERT_LE(bound, farthest + w / kSpanSamples / 2 + w / 2 + slack) << "arc " << k;
  }
  EXPECT_GT(chords, 0);
  EXPECT_GT(across, 0);
}

// Stock::Apply:
// A feed straight along the profile is measured against the part at every
// sample it passes: the positions of the grid and the ends of the moves
// before it. Of random profiles of many overlapping lines, one alone and
// three together, blocks of positions filled as the feeds first reach them
// and one filled before the part was set: how deep each feed goes is the
// deepest the part says at those samples, wherever the part's top there
// stands above the path by more than the tolerance and material stood
// above the path before it (in open air a feed cuts nothing of the part).
TEST(Machining, AFeedMeetsThePartAtEverySampleItPasses) {
  std::mt19937_64 random(8086);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) / double(1ull << 53); };
  auto layer = [&] {
    oLCObject l(1);   // the approach elements at both ends are left out
    const int count = 1 + int(random() % 60);
    for (int k = 0; k < count; ++k) {
      const double su = uniform(0, 60), span = random() % 8 == 0 ? uniform(0, 40) : uniform(0, 3);
      oLCObjectR e;
      e.StartPoint = {su, uniform(5, 25)};
      e.EndPoint = {random() % 2 ? su + span : su - span, uniform(5, 25)};
      l.push_back(e);
    }
    l.emplace_back();
    return l;
  };
  constexpr double tolerance = 0.002;
  for (int shape = 0; shape < 12; ++shape) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    const std::vector<oLCObject> layers = shape % 2 ? std::vector<oLCObject>{layer(), layer(), layer()}
                                                    : std::vector<oLCObject>{layer()};
    std::vector<const oLCObject*> of;
    for (const oLCObject& l : layers) of.push_back(&l);
    const machining::Part part(of);
    machining::Stock stock(machining::Door(false), 0, 60, 30, 0.05);
    std::set<double> samples;
    for (const double u : stock.Positions()) samples.insert(u);
    auto feed = [&](double a, double b, double h) {
      machining::Move m;
      m.motion = 1;
      m.from = {a, h};
      m.to = {b, h};
      double into = 0;
      stock.Apply(m, tolerance, into);
      for (const double u : {a, b}) {
        // The stock keeps samples between its first and last positions alone.
        if (!(u > *samples.begin() && u < *samples.rbegin())) continue;
        const auto at = samples.lower_bound(u - 1e-12);
        if (at == samples.end() || *at > u + 1e-12) samples.insert(u);
      }
      return into;
    };
    // One block reached before the part is set: its part tops come later.
    feed(1.03, 2.71, 40);
    stock.SetPart(&part);
    for (int n = 0; n < 60; ++n) {
      const double a = uniform(-1, 61), b = a + uniform(-1, 1) * (n % 3 ? 4 : 30), h = uniform(3, 28);
      // The material before the feed, its ends' samples added by a rapid
      // high above it.
      machining::Stock before = stock;
      machining::Move over;
      over.from = {a, 1000};
      over.to = {b, 1000};
      before.Apply(over);
      const double into = feed(a, b, h);
      double want = 0;
      for (auto u = samples.lower_bound(std::min(a, b) - 1e-12); u != samples.end() && *u <= std::max(a, b) + 1e-12; ++u) {
        double top = 0, inner = 0;
        before.Bounds(*u, top, inner);
        if (top != machining::kNone && h < top && part.Ceiling(*u) - h > tolerance)
          want = std::max(want, part.Penetration(*u, h, h));
      }
      ASSERT_EQ(into, want) << a << " to " << b << " at " << h;
    }
  }
}

// Part::Part, Part::Inside:
// The part lies on the side of a profile its approaches do not come from:
// below an outside profile, above a bore's wall, whose tool comes up out of
// the open bore. An approach that ends on the axis or level with the
// profile says nothing; one that comes from above makes the layer an
// outside one whatever the other says. Of an outside and an inside layer
// the part is the wall between them: the open bore is no part, the wall is,
// and so is the solid beyond the bore's bottom; a move straight across the
// wall is as deep as the wall's middle. In face turning there are no bores
// to come out of: every profile is an outside one. The stock reads a feed's depth into
// the part from the same model; a feed straight across the wall cuts all of it.
TEST(Machining, APartLiesOnTheSideItsApproachesDoNotComeFrom) {
  const oLCObject outer = {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 65, 30)};
  const oLCObject bore = {Line(33, 3, 30, 0), Line(30, 0, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 62, 3)};
  const struct {
    const char* what;
    oLCObject layer;
    bool inside;
  } sides[] = {
      {"approached from above", outer, false},
      {"a blind bore, its bottom on the axis", bore, true},
      {"a through bore, approached from below at both ends",
       {Line(62, 3, 60, 10), Line(60, 10, 30, 10), Line(30, 10, 28, 3)}, true},
      {"approached level with the profile", {Line(65, 10, 60, 10), Line(60, 10, 30, 10), Line(30, 10, 25, 10)}, false},
      {"approached from above at one end, from below at the other",
       {Line(0, 30, 0, 24), Line(0, 24, 60, 24), Line(60, 24, 62, 20)}, false},
  };
  for (const auto& s : sides) {
    EXPECT_EQ(machining::Part(s.layer).Inside(), s.inside) << s.what;
    // In face turning every tool comes from in front of the disc.
    EXPECT_FALSE(machining::Part(s.layer, false).Inside()) << s.what;
  }

  const machining::Part part(std::vector<const oLCObject*>{&outer, &bore});
  const machining::Part boreAlone(bore);
  const struct {
    const char* what;
    double u, lo, hi, depth;
  } points[] = {
      {"in the open bore", 45, 5, 5, 0},
      {"in the wall, 2 above the bore", 45, 12, 12, 2},
      {"in the wall, 4 below the outside", 45, 20, 20, 4},
      {"above the outside", 45, 30, 30, 0},
      {"beyond the bore's bottom, 10 from it", 20, 5, 5, 10},
      {"in the wall by the face", 58, 12, 12, 2},
      {"across the whole wall", 45, 5, 30, 7},
      {"across the bore alone", 45, 3, 8, 0},
  };
  for (const auto& p : points)
    EXPECT_DOUBLE_EQ(part.Penetration(p.u, p.lo, p.hi), p.depth) << p.what;
  EXPECT_DOUBLE_EQ(boreAlone.Penetration(45, 15), 5);
  EXPECT_DOUBLE_EQ(boreAlone.Penetration(45, 5), 0);
  EXPECT_EQ(part.Ceiling(45), 24);
  EXPECT_EQ(boreAlone.Ceiling(45), std::numeric_limits<double>::infinity());
  EXPECT_EQ(boreAlone.Ceiling(20), machining::kNone);

  // Feeds through the stock (Ø50 x 60) as the check applies them.
  const struct {
    const char* what;
    ZX from, to;
    double into;
  } feeds[] = {
      {"along the bore's wall", {50, 10}, {40, 10}, 0},
      {"along the bore, inside it", {50, 8}, {40, 8}, 0},
      {"along the wall, 2 beyond the bore", {50, 12}, {40, 12}, 2},
      {"along the outside", {50, 24}, {40, 24}, 0},
      // The whole wall it runs through, not only as far as its middle.
      {"straight across the wall", {45, 3}, {45, 30}, 14},
  };
  for (const auto& f : feeds) {
    machining::Stock stock(machining::Door(false), 0, 60, 25, 0.01);
    stock.SetPart(&part);
    Move m;
    m.motion = 1;
    m.from = f.from;
    m.to = f.to;
    double into = 0;
    stock.Apply(m, 0.002, into);
    EXPECT_NEAR(into, f.into, 1e-9) << f.what;
  }
}

// Part::Part:
// A part made of profiles built beforehand, each shared with whoever else
// asks that layer (the runs that finish it), answers as the part built from
// the layers themselves: one outside layer alone, an outside layer over a
// bore's wall (either first), and two outside layers of different
// lengths, asked over their whole span and
// past it, in order and in jumps (a profile remembers where it was asked).
TEST(Machining, APartOfSharedProfilesAnswersAsOneBuiltFromItsLayers) {
  const oLCObject outer = {Line(0, 30, 0, 24), Line(0, 24, 20, 24), Arc(20, 24, 30, 14, 20, 14, 10),
                           Line(30, 14, 60, 18), Line(60, 18, 65, 30)};
  const oLCObject lower = {Line(0, 30, 0, 20), Line(0, 20, 40, 16), Line(40, 16, 68, 16), Line(68, 16, 70, 30)};
  const oLCObject bore = {Line(33, 3, 30, 0), Line(30, 0, 30, 10), Line(30, 10, 60, 10), Line(60, 10, 62, 3)};
  const std::vector<std::vector<const oLCObject*>> sets = {{&outer}, {&outer, &bore}, {&outer, &lower}, {&bore, &lower}};
  for (bool bores : {true, false})
    for (const auto& layers : sets) {
      SCOPED_TRACE(std::to_string(layers.size()) + (bores ? " layers, bores" : " layers, no bores"));
      std::vector<std::shared_ptr<const machining::Part>> profiles;
      for (const oLCObject* layer : layers) profiles.push_back(std::make_shared<const machining::Part>(*layer, bores));
      const machining::Part built(layers, bores), shared(profiles);
      EXPECT_EQ(shared.AnyInside(), built.AnyInside());
      EXPECT_EQ(shared.First(), built.First());
      EXPECT_EQ(shared.Last(), built.Last());
      EXPECT_EQ(shared.Profiles().size(), built.Profiles().size());
      // And as the profiles say, one by one: the part spans all of them,
      // lies below the deepest outside one and above the widest bore.
      // Where no bores are read (face turning) the bore's layer is an
      // outside profile that ends in a wall down to 0 at u 30, a disc's
      // hole: towards the axis past it the part stands no higher than the
      // wall's foot, whatever another layer draws there.
      const bool hole = !bores && layers.size() > 1 && std::find(layers.begin(), layers.end(), &bore) != layers.end();
      double first = profiles.front()->First(), last = profiles.front()->Last();
      bool inside = false;
      for (const auto& p : profiles) {
        first = std::min(first, p->First());
        last = std::max(last, p->Last());
        inside = inside || p->Inside();
      }
      if (hole) first = 30;
      EXPECT_EQ(shared.First(), first);
      EXPECT_EQ(shared.Last(), last);
      EXPECT_EQ(shared.AnyInside(), inside);
      auto plainCeiling = [&](double u) {
        double lowest = machining::kNone;
        for (const auto& p : profiles) {
          const double h = p->Height(u);
          if (h == machining::kNone) continue;
          const double c = p->Inside() ? std::numeric_limits<double>::infinity() : h;
          if (lowest == machining::kNone || c < lowest) lowest = c;
        }
        return hole && u < 30 && lowest != machining::kNone ? std::min(lowest, 0.0) : lowest;
      };
      std::vector<double> positions;
      for (double u = -2; u <= 72; u += 0.37) positions.push_back(u);
      for (double u : {0.0, 20.0, 30.0, 40.0, 60.0, 62.0, 65.0, 7.5, 55.0, 3.0, 61.0, 25.0}) positions.push_back(u);
      for (const double u : positions) {
        EXPECT_EQ(shared.Height(u), built.Height(u)) << u;
        EXPECT_EQ(shared.Ceiling(u), built.Ceiling(u)) << u;
        EXPECT_EQ(shared.Ceiling(u), plainCeiling(u)) << u;
        double floor0 = 0, ceiling0 = 0, floor1 = 0, ceiling1 = 0;
        shared.Band(u, floor0, ceiling0);
        built.Band(u, floor1, ceiling1);
        EXPECT_EQ(floor0, floor1) << u;
        EXPECT_EQ(ceiling0, ceiling1) << u;
        for (double h : {2.0, 9.0, 12.0, 17.0, 23.0, 26.0}) {
          EXPECT_EQ(shared.Penetration(u, h), built.Penetration(u, h)) << u << " " << h;
          EXPECT_EQ(shared.Penetration(u, h, h + 11), built.Penetration(u, h, h + 11)) << u << " " << h;
        }
      }
      // A profile shared with a run and asked there in between answers the
      // part the same.
      for (const double u : positions) {
        const double before = shared.Ceiling(u);
        profiles.back()->Height(72 - u);
        EXPECT_EQ(shared.Ceiling(u), before) << u;
      }
    }
}

// Part::Part, Part::CapAt:
// What a roughing outline half a millimetre off the part's layer draws
// beyond that layer's end face is stock a run finishing the face takes,
// not finished part, however the face is drawn (in the layer, as its
// lead-out or lead-in, or not at all). Where the layers both span, and
// past the end of a layer the outline goes on beyond by more than its
// allowance, the part is theirs as before. The roughing outline: Ø45 to
// its end face at Z118.5, down to the axis. Beside a layer that is no
// such outline (deeper than the part's layer somewhere), the part ends
// where its layer's end face comes down, above that face's foot.
TEST(Machining, APartEndsAtItsEndFaceWhateverARoughingOutlineDrawsBeyondIt) {
  const oLCObject rough = {Line(0, 30, 0, 22.5), Line(0, 22.5, 118.5, 22.5), Line(118.5, 22.5, 118.5, 0),
                           Line(118.5, 0, 119.5, 0)};
  // Ø43 as far as Z40, then as the outline.
  const oLCObject other = {Line(0, 30, 0, 21.5), Line(0, 21.5, 40, 21.5), Line(40, 21.5, 40, 22.5),
                           Line(40, 22.5, 118.5, 22.5), Line(118.5, 22.5, 118.5, 0), Line(118.5, 0, 119.5, 0)};
  const struct {
    const char* what;
    oLCObject part;
    double last, cap;   // where the part ends, how high it stands past it
    const oLCObject* beside = nullptr;   // the roughing outline where none
  } rows[] = {
      {"the end face down to the axis", {Line(0, 30, 0, 22), Line(0, 22, 118, 22), Line(118, 22, 118, 0), Line(118, 0, 119, 0)},
       118, 0},
      {"the end face the lead-out, down to Ø1", {Line(0, 30, 0, 22), Line(0, 22, 118, 22), Line(118, 22, 118, 0.5)}, 118, 0},
      // Drawn right to left: the face is the lead-in of the layer.
      {"drawn from the end face's foot", {Line(119, 0, 118, 0), Line(118, 0, 118, 22), Line(118, 22, 0, 22), Line(0, 22, 0, 30)},
       118, 0},
      {"a lead-out rising off the end", {Line(0, 30, 0, 22), Line(0, 22, 118, 22), Line(118, 22, 121, 30)}, 118, 0},
      // The outline goes on far past a layer of the shaft's first half.
      {"a layer of the first half, its lead-out rising straight off it",
       {Line(0, 30, 0, 22), Line(0, 22, 60, 22), Line(60, 22, 60, 40)}, 118.5, 22.5},
      {"beside no outline, the lead-out down to Ø1", {Line(0, 30, 0, 22), Line(0, 22, 118, 22), Line(118, 22, 118, 0.5)},
       118, 0.5, &other},
      {"beside no outline, a lead-out rising off the end", {Line(0, 30, 0, 22), Line(0, 22, 118, 22), Line(118, 22, 121, 30)},
       118.5, 22.5, &other},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const machining::Part part(std::vector<const oLCObject*>{&row.part, row.beside ? row.beside : &rough});
    EXPECT_EQ(part.Last(), row.last);
    EXPECT_EQ(part.First(), 0);
    // Where both layers span, the deeper one.
    EXPECT_EQ(part.Height(50), 22);
    EXPECT_EQ(part.Ceiling(50), 22);
    EXPECT_DOUBLE_EQ(part.Penetration(50, 20), 2);
    // Past the part's end face, within the allowance.
    for (const double u : {118.1, 118.4}) {
      EXPECT_DOUBLE_EQ(part.Height(u), row.cap) << u;
      EXPECT_DOUBLE_EQ(part.Ceiling(u), row.cap) << u;
      double floor = 0, ceiling = 0;
      part.Band(u, floor, ceiling);
      EXPECT_DOUBLE_EQ(ceiling, row.cap) << u;
      EXPECT_NEAR(part.Penetration(u, 10), row.cap > 10 ? 118.5 - u : 0, 1e-9) << u;
      EXPECT_NEAR(part.Penetration(u, 0.6, 10), row.cap > 10 ? 118.5 - u : 0, 1e-9) << u;
    }
    // The outline's end face is no surface of the part where the part
    // ends before it.
    EXPECT_DOUBLE_EQ(part.Distance(118.5, 10, 0.3), row.cap > 10 ? 0 : 0.3);
    // Beyond both, nothing.
    EXPECT_EQ(part.Height(119), machining::kNone);
    // The stock keeps what the part does not hold: a feed down the
    // allowance beyond the end face cuts stock, not the part.
    machining::Stock stock(machining::Door(false), 0, 120, 25, 0.01);
    stock.SetPart(&part);
    Move m;
    m.motion = 1;
    m.from = {118.25, 25};
    m.to = {118.25, 1};
    double into = 0;
    stock.Apply(m, 0.002, into);
    EXPECT_NEAR(into, row.cap > 10 ? row.cap - 1 : 0, 0.011);
  }
}

// Part::LineHeightAtZ, Part::ArcHeightAtZ, Part::LayerHeightAtZ:
// An element's height at a Z, in the drawing's own numbers: a line through
// its ends (past them too), a vertical line its end point's whichever way
// it runs, an arc on the side its radius sign names (0 counts as above),
// exactly its ends' height at its ends and a rounding error past them
// rather than a NaN. A layer answers with the first element holding the Z,
// and not at all for a Z outside it or where the contour runs back.
TEST(Machining, AnElementsHeightAtAZIsTheDrawingsOwn) {
  using machining::Part;
  const Extended pastEnd = std::nextafter(Extended(10), Extended(11));
  struct Case {
    const char* what;
    oLCObjectR element;
    Extended z, want;
  } cases[] = {
      {"slope", Line(0, 10, 10, 20), 5, 15},
      {"slope at its start", Line(0, 10, 10, 20), 0, 10},
      {"slope past its end", Line(0, 10, 10, 20), 12, 22},
      {"falling line", Line(0, 20, 8, 10), 2, 17.5},
      {"vertical, up", Line(3, 1, 3, 9), 3, 9},
      {"vertical, down", Line(3, 9, 3, 1), 3, 1},
      {"upper arc over its centre", Arc(0, 10, 10, 10, 5, 10, 5), 5, 15},
      {"upper arc", Arc(0, 10, 10, 10, 5, 10, 5), 1, 13},
      {"radius 0 is above", Arc(0, 10, 10, 10, 5, 10, 0), 9, 13},
      {"lower arc", Arc(0, 10, 10, 10, 5, 10, -5), 1, 7},
      {"arc at its start", Arc(0, 10, 10, 10, 5, 10, 5), 0, 10},
      {"arc at its end", Arc(0, 10, 10, 10, 5, 10, 5), 10, 10},
      {"arc a rounding error past its end", Arc(0, 10, 10, 10, 5, 10, 5), pastEnd, 10},
      {"quarter arc at its top", Arc(2, 6, 6, 10, 6, 6, 4), 6, 10},
  };
  for (const Case& c : cases) {
    const oLCObjectR& e = c.element;
    const Extended h = e.ObjType == 0 ? Part::LineHeightAtZ(e, c.z) : Part::ArcHeightAtZ(e, c.z);
    EXPECT_EQ(h, c.want) << c.what;
    if (e.ObjType != 0) {
      const Extended r = std::hypot(e.StartPoint.x - e.Center.x, e.StartPoint.y - e.Center.y);
      EXPECT_EQ(Part::ArcHeightAtZ(e, c.z, r), h) << c.what;
    }
  }

  const oLCObject layer = {Line(0, 10, 10, 10), Line(10, 10, 10, 20), Line(10, 20, 20, 20),
                           Arc(20, 20, 30, 20, 25, 20, -5), Line(30, 20, 26, 24), Line(26, 24, 40, 24)};
  struct Ask {
    Extended z;
    bool found;
    Extended want;
  } asks[] = {
      {15, true, 20},
      {10, true, 10},    // the first element holding Z 10, below the shoulder
      {25, true, 15},    // the hollow's bottom
      {28, true, 16},    // the hollow, the first to hold it, not the line above it
      {35, true, 24},    // the line running back holds no Z
      {-1, false, 7},    // before the layer
      {41, false, 7},    // past it
  };
  for (const Ask& a : asks) {
    oMyPoint q{a.z, 7};
    EXPECT_EQ(Part::LayerHeightAtZ(layer, q), a.found) << double(a.z);
    EXPECT_EQ(q.y, a.want) << double(a.z);
    EXPECT_EQ(q.x, a.z);
  }
  oMyPoint q{0, 7};
  EXPECT_FALSE(Part::LayerHeightAtZ(oLCObject{}, q));
  EXPECT_EQ(q.y, 7);
}

// Part::Highest:
// A layer's part answers how high its elements reach over a span, in the
// drawing's numbers, without its approach elements: a slope's higher end,
// a shoulder's top where the span touches it, an arc over its centre or
// at its ends, nothing outside the profile or over a span that is none.
TEST(Machining, ALayersPartReachesAsHighAsItsElementsOverASpan) {
  using machining::Part;
  const oLCObject layer = {Line(-5, 40, 0, 10),   // the approach: never asked
                           Line(0, 10, 10, 20), Line(10, 20, 10, 25), Arc(10, 25, 20, 25, 15, 25, 5),
                           Line(20, 25, 30, 15),
                           Line(30, 15, 35, 40)};   // away: never asked
  const Part part(layer);
  const Extended none = -1;
  struct Case {
    Extended lo, hi, want;
  } cases[] = {
      {2, 4, 14},                            // the slope's higher end
      {9, 9.5, 19.5},
      {10, 10, 25},                          // the shoulder's top, where the arc begins
      {9, 11, 25 + std::sqrt(Extended(9))},  // the shoulder and the arc a step on
      {12, 18, 30},                          // the arc over its centre
      {16, 18, 25 + std::sqrt(Extended(24))},
      {20, 20, 25},                          // the arc's end
      {29, 31, 16},                          // the line's end within the span
      {-5, -1, none},                        // over the approach only
      {31, 50, none},                        // past the profile
      {5, 2, none},                          // no span
  };
  for (const Case& c : cases) {
    EXPECT_EQ(part.Highest(c.lo, c.hi, none), c.want) << double(c.lo) << " to " << double(c.hi);
    EXPECT_EQ(part.Highest(c.lo, c.hi, 100), 100) << double(c.lo) << " to " << double(c.hi);   // nothing higher
  }
  EXPECT_EQ(Part().Highest(0, 10, 3), 3);   // of no layer: nothing reaches
  // A part of several layers reaches as high as the highest of them.
  const oLCObject low = {Line(-5, 40, 0, 5), Line(0, 5, 40, 5), Line(40, 5, 45, 40)};
  const Part both(std::vector<const oLCObject*>{&low, &layer});
  EXPECT_EQ(both.Highest(2, 4, none), 14);
  EXPECT_EQ(both.Highest(35, 38, none), 5);
  EXPECT_EQ(both.Highest(50, 60, none), none);
}

// Part::Highest:
// A way asks how high the layers reach over a span; the answer is kept in
// runs of elements, and must be what the elements give one by one for any
// span: runs wholly inside, cut at either end, or missed; a profile that
// turns back along Z; one that runs on along Z, whose runs are found by
// their place; a peak inside a run; too few elements for a run.
TEST(Machining, ALayersHighestOverASpanIsWhatItsElementsGive) {
  auto bruteForce = [](const oLCObject& layer, Extended lo, Extended hi, Extended none) {
    Extended top = none;
    for (size_t k = 1; k + 1 < layer.size(); ++k)
      top = std::max(top, machining::Part::ElementHeightWithin(layer[k], lo, hi, top));
    return top;
  };
  oLCObject zigzag;
  zigzag.push_back(Line(-5, 30, 0, 10));   // the approach: never asked
  double z = 0;
  for (int k = 0; k < 150; ++k) {
    const double h = 10 + (k % 7) + (k == 77 ? 20 : 0);
    if (k % 3 == 2) {
      zigzag.push_back(Arc(z, h, z + 2, h, z + 1, h, k % 2 ? 1 : -1));   // a bump or a hollow
      z += 2;
    } else if (k % 11 == 5) {
      zigzag.push_back(Line(z, h, z - 1.5, h + 1));   // back along Z
      z -= 1.5;
    } else {
      zigzag.push_back(Line(z, h, z + 1, h + 0.5));
      z += 1;
    }
  }
  zigzag.push_back(Line(z, 10, z + 5, 40));   // away: never asked
  oLCObject shortLayer(zigzag.begin(), zigzag.begin() + 12);
  // The same without the steps back, and a spike up from the middle of a
  // run.
  oLCObject onward;
  for (const oLCObjectR& e : zigzag) {
    const Extended along = e.EndPoint.x - e.StartPoint.x;
    const Extended from = onward.empty() ? e.StartPoint.x : onward.back().EndPoint.x;
    oLCObjectR next = e;
    next.StartPoint.x = from;
    next.EndPoint.x = from + (along < 0 && onward.size() + 1 < zigzag.size() ? -along : along);
    if (next.ObjType != 0) next.Center.x = from + (next.EndPoint.x - from) / 2;
    onward.push_back(next);
  }
  onward[75] = Line(onward[75].StartPoint.x, onward[75].StartPoint.y, onward[75].StartPoint.x, 45);
  const oLCObject empty;
  for (const oLCObject* layer : {&std::as_const(zigzag), &std::as_const(shortLayer), &std::as_const(onward), &empty}) {
    const machining::Part heights(*layer);
    std::vector<Extended> ends = {-100, -5, 0, 0.5, 1, 31.25, 32, 33, 64, 77.5, 100, z - 1, z, z + 3, 1000};
    for (int k = 0; k < 40; ++k) ends.push_back(Extended(k) * z / 37);
    for (int k = 0; k < 20; ++k) ends.push_back(onward.back().StartPoint.x * (Extended(k) + 0.37L) / 19);
    for (Extended lo : ends)
      for (Extended hi : ends)
        for (Extended none : {Extended(-99999), Extended(12.5)})
          ASSERT_EQ(heights.Highest(lo, hi, none), bruteForce(*layer, lo, hi, none))
              << "layer of " << layer->size() << ", " << double(lo) << " to " << double(hi);
  }
  const machining::Part whole(zigzag);
  EXPECT_NEAR(double(whole.Highest(-100, 1000, -99999)), 31, 1e-9);   // the bump of element 77
}

// Stock::Apply, Stock::SetFaceTouch:
// The same cuts read in millimetres and in inches (each coordinate written
// to the inch listing's five decimals, as the post writes it) leave the
// same material, to that last digit. An inch listing's end face is mostly
// a rounding error short of the drawing's (2.40157 for 61 mm): a feed that
// starts or ends there cuts to the face, as the millimetre listing's does,
// and leaves no skin a rounding error thin on it for a later way to meet.
TEST(ListingCheck, TheSameCutsReadInEitherUnitLeaveTheSameMaterial) {
  struct Cut {
    int motion;
    double u0, h0, u1, h1, r;
  };
  struct Case {
    const char* name;
    bool face;
    double u0, u1, top;
    double drill;   // a drill's radius fed along the axis by the first cut (0: none)
    std::vector<Cut> cuts;
  };
  const Case cases[] = {
      {"a bore over a drill's hole, begun at the face", false, 0, 61, 20, 5,
       {{1, 63, 0, 26, 0, 0}, {1, 63, 7, 61, 10, 0}, {1, 61, 10, 30, 10, 0}, {1, 30, 10, 30, 6, 0}}},
      {"an outside pass begun at the face", false, 0, 61, 20, 0,
       {{1, 63, 15, 61, 15, 0}, {1, 61, 15, 20, 15, 0}, {1, 20, 15, 20, 21, 0}}},
      {"an arc that ends on the face", false, 0, 61, 20, 0, {{1, 38, 21, 41, 18, 0}, {2, 41, 18, 61, 15, 40}}},
      {"a pass that ends on the face by the chuck", false, 3.5, 61, 20, 0,
       {{1, 63, 15, 40, 15, 0}, {1, 40, 15, 3.5, 15, 0}, {1, 3.5, 15, 3.5, 21, 0}}},
      {"a facing pass begun at the rim of a disc", true, 0, 50, 20, 0,
       {{1, 52, 18, 50, 18, 0}, {1, 50, 18, 0, 18, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = [&](bool inch) {
      const double k = inch ? 1 / 25.4 : 1, digit = inch ? 1e-5 : 1e-3;
      auto written = [&](double v) { return std::nearbyint(v * k / digit) * digit; };
      auto at = [&](double u, double h) { return c.face ? ZX{written(h), written(u)} : ZX{written(u), written(h)}; };
      machining::Stock stock(machining::Door(c.face), c.u0 * k, c.u1 * k, c.top * k, 0.01 * k);
      stock.SetFaceTouch(digit);
      for (const Cut& cut : c.cuts) {
        Move m;
        m.motion = cut.motion;
        m.from = at(cut.u0, cut.h0);
        m.to = at(cut.u1, cut.h1);
        m.r = written(cut.r);
        stock.Apply(m);
        if (c.drill > 0 && &cut == &c.cuts.front()) stock.Drill(m, c.drill * k);
      }
      // The material at the faces and between the cuts' ends, in millimetres.
      std::vector<std::array<double, 2>> bounds;
      std::vector<double> probes = {c.u0, c.u1};
      for (double u = c.u0 + 0.25; u < c.u1; u += 0.5) probes.push_back(u);
      for (double u : probes) {
        double top = 0, inner = 0;
        stock.Bounds(u * k, top, inner);
        bounds.push_back({top == machining::kNone ? top : top / k, inner == machining::kNone ? inner : inner / k});
      }
      return std::make_pair(probes, bounds);
    };
    const auto [probes, mm] = read(false);
    const auto inch = read(true).second;
    for (size_t j = 0; j < probes.size(); ++j)
      for (size_t b : {0, 1}) {
        SCOPED_TRACE(std::string(b == 0 ? "top" : "bore") + " at " + std::to_string(probes[j]));
        if (mm[j][b] == machining::kNone || inch[j][b] == machining::kNone)
          EXPECT_EQ(mm[j][b], inch[j][b]);
        else
          EXPECT_NEAR(mm[j][b], inch[j][b], 25.4e-5);
      }
  }
}
