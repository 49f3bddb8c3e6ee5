// The layer cursor of the two-tool runs answers every look-up as a search
// of the whole layer from its first element does, to the last bit, whatever
// order the look-ups come in.
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "NCTestSupport.h"
#include "cam/OciSampling.h"

using namespace nc_test;

namespace {

// The height of the layer at z as its definition gives it: the first
// element that holds z (within the slack), or the highest of it and the
// elements right after it that hold z too; an element without Z extent
// counts with its higher end, and a Z at an end that end's height.
bool PlainHeightAt(const oLCObject& layer, Extended slack, Extended z, Extended& y) {
  auto holds = [&](const oLCObjectR& e) { return e.StartPoint.x - slack <= z && z <= e.EndPoint.x + slack; };
  auto height = [&](const oLCObjectR& e) {
    if (!HasZExtent(e, slack)) return std::max(e.StartPoint.y, e.EndPoint.y);
    if (z <= e.StartPoint.x + slack) return e.StartPoint.y;
    if (z >= e.EndPoint.x - slack) return e.EndPoint.y;
    return e.ObjType != 0 ? machining::Part::ArcHeightAtZ(e, z) : machining::Part::LineHeightAtZ(e, z);
  };
  for (size_t k = 0; k < layer.size(); ++k) {
    if (!holds(layer[k])) continue;
    y = height(layer[k]);
    for (size_t j = k + 1; j < layer.size() && holds(layer[j]); ++j) y = std::max(y, height(layer[j]));
    return true;
  }
  return false;
}

// A contour along Z of slopes, shoulders (some leaning by a rounding
// error, some a hair long), arcs over and under their centres, and
// elements shorter than the slack.
oLCObject RandomLayer(std::mt19937& random, Extended slack) {
  std::uniform_real_distribution<double> unit(0, 1);
  oLCObject layer;
  Extended z = -5 + 10 * unit(random), x = 10 + 10 * unit(random);
  const int count = 1 + static_cast<int>(random() % 12);
  for (int k = 0; k < count; ++k) {
    switch (random() % 5) {
      case 0: {   // a shoulder
        const Extended lean = random() % 2 ? 0 : slack * (unit(random) - 0.5) * 1e-3L;
        const Extended to = x + 8 * (unit(random) - 0.5);
        layer.push_back(Line(z, x, z + lean, to));
        z += lean;
        x = to;
        break;
      }
      case 1: {   // shorter than the slack
        const Extended dz = slack * unit(random), to = x + unit(random) - 0.5;
        layer.push_back(Line(z, x, z + dz, to));
        z += dz;
        x = to;
        break;
      }
      case 2: {   // an arc over or under its centre, left to right
        const bool over = random() % 2;
        const Extended r = 1 + 20 * unit(random);
        const Extended a = std::numbers::pi_v<Extended> * (0.05L + 0.9L * unit(random));
        const Extended b = a - std::numbers::pi_v<Extended> * 0.9L * unit(random) * (a / std::numbers::pi_v<Extended>);
        const Extended cz = z - r * std::cos(a), cx = over ? x - r * std::sin(a) : x + r * std::sin(a);
        const Extended ez = cz + r * std::cos(b), ex = over ? cx + r * std::sin(b) : cx - r * std::sin(b);
        layer.push_back(Arc(z, x, ez, ex, cz, cx, over ? r : -r));
        z = ez;
        x = ex;
        break;
      }
      default: {   // a slope or a flat
        const Extended dz = 0.5 + 10 * unit(random), to = random() % 3 ? x + 6 * (unit(random) - 0.5) : x;
        layer.push_back(Line(z, x, z + dz, to));
        z += dz;
        x = to;
      }
    }
  }
  return layer;
}

}  // namespace

TEST(OciSampling, TheLayerCursorAnswersAsASearchFromTheFirstElementInAnyOrder) {
  std::mt19937 random(1214);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 400; ++round) {
    const Extended slack = round % 2 ? 1e-6L : 2e-3L;
    const oLCObject layer = RandomLayer(random, slack);
    const Extended from = layer.front().StartPoint.x, to = layer.back().EndPoint.x;
    // The Zs a run looks up: steps forward and back, every end and the
    // slack either side of it, and jumps anywhere, a little beyond the ends.
    std::vector<Extended> zs;
    for (Extended z = from - 1; z <= to + 1; z += 0.37L) zs.push_back(z);
    for (Extended z = to + 1; z >= from - 1; z -= 0.29L) zs.push_back(z);
    for (const oLCObjectR& e : layer)
      for (const Extended end : {e.StartPoint.x, e.EndPoint.x})
        for (const Extended off : {Extended(0), slack, -slack, slack * 1.0000001L, -slack * 1.0000001L})
          zs.push_back(end + off);
    for (int k = 0; k < 200; ++k) zs.push_back(from - 1 + (to - from + 2) * unit(random));
    TLayerCursor cursor(layer, slack);
    for (const Extended z : zs) {
      oMyPoint p{z, -1};
      Extended expected = -1;
      const bool found = PlainHeightAt(layer, slack, z, expected);
      ASSERT_EQ(cursor.HeightAt(p), found) << "round " << round << " z " << static_cast<double>(z);
      if (found) {
        ASSERT_EQ(p.y, expected) << "round " << round << " z " << static_cast<double>(z);
      }
    }
  }
  // An empty layer has no height anywhere.
  const oLCObject none;
  TLayerCursor cursor(none, 1e-6L);
  oMyPoint p{0, 0};
  EXPECT_FALSE(cursor.HeightAt(p));
}

// Whether a bend lies farther from a straight move than the tolerance is
// what comparing its distance says, over random segments and points, and
// points placed at the limit itself and from a few units of the last place
// to a millionth either side of it.
TEST(OciSampling, ABendIsFartherThanTheLimitExactlyWhenItsDistanceIs) {
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> unit(0, 1);
  int near = 0;
  for (int k = 0; k < 20000; ++k) {
    const oMyPoint a{100 * unit(random) - 50, 40 * unit(random)};
    const oMyPoint b = k % 7 == 0 ? a : oMyPoint{a.x + 10 * unit(random) - 5, a.y + 10 * unit(random) - 5};
    const Extended limit = k % 2 ? 0.001L : 0.001L / 25.4L;
    oMyPoint p{a.x + 10 * unit(random) - 5, a.y + 10 * unit(random) - 5};
    if (k % 3 == 0) {
      // At the limit from the segment's middle, across it, then nudged.
      const Extended dz = b.x - a.x, dx = b.y - a.y, length = std::hypot(dz, dx);
      const Extended nz = length > 0 ? -dx / length : 0, nx = length > 0 ? dz / length : 1;
      static constexpr Extended nudges[] = {1e-18L, 1e-15L, 1e-12L, 1e-10L, 1e-9L, 1e-8L, 1e-6L};
      const Extended off = limit * (1 + (static_cast<int>(random() % 9) - 4) * nudges[random() % 7]);
      p = {(a.x + b.x) / 2 + nz * off, (a.y + b.y) / 2 + nx * off};
      ++near;
    }
    SCOPED_TRACE(k);
    ASSERT_EQ(FartherThan(p, a, b, limit), SegmentDistance(p, a, b) > limit);
  }
  EXPECT_GT(near, 5000);
}

// Whether a chord's sagitta exceeds a limit is what comparing the sagitta
// says, for radii and turns of every size and limits from far off to a
// few units of the last place beside the sagitta itself.
TEST(OciSampling, ASagittaExceedsTheLimitExactlyWhenItIsGreater) {
  std::mt19937 random(1412);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int k = 0; k < 20000; ++k) {
    const Extended r = std::pow(10.0L, -2 + 5 * unit(random));
    const Extended angle = std::pow(10.0L, -6 + 8.5 * unit(random));
    const Extended s = Sagitta(r, angle);
    static constexpr Extended nudges[] = {0, 1e-19L, 1e-18L, 1e-15L, 1e-12L, 1e-9L, 1e-3L, 1};
    const Extended limit = s * (1 + (static_cast<int>(random() % 9) - 4) * nudges[random() % 8]);
    SCOPED_TRACE(k);
    ASSERT_EQ(SagittaAbove(r, angle, limit), s > limit);
  }
}

// The turn table answers every angle with the cosine and sine the
// functions give for it, to the last bit: angles that come back (whole
// multiples of a step, as an arc's steps turn), angles that share a slot
// and push each other out, neighbours a unit of the last place apart, and
// zero of either sign.
TEST(OciSampling, TheTurnTableAnswersEveryAngleAsTheFunctionsDo) {
  std::mt19937 random(141226);
  std::uniform_real_distribution<double> unit(0, 1);
  auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  TTurnTable table;
  std::vector<double> seen;
  for (int k = 0; k < 50000; ++k) {
    double a;
    switch (k % 5) {
      case 0: a = (unit(random) - 0.5) * 8; break;                               // anywhere
      case 1: a = -0.1 * static_cast<double>(random() % 40); break;              // an arc's steps
      case 2: a = seen.empty() ? 0.0 : seen[random() % seen.size()]; break;       // one seen before
      case 3: a = std::nextafter(seen.empty() ? 1.0 : seen.back(), 10.0); break;  // its neighbour
      default: a = random() % 2 ? 0.0 : -0.0; break;
    }
    seen.push_back(a);
    double c = 0, s = 0;
    table.CosSin(a, c, s);
    SCOPED_TRACE(k);
    ASSERT_TRUE(same(c, std::cos(a)) && same(s, std::sin(a))) << a;
  }
}
