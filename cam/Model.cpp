#include "cam/Model.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace machining {

Model::Model(const machining::Setup& setup, const std::vector<const oLCObject*>& partLayers)
    : FSetup(setup) {
  const double length = setup.StockLength, top = setup.StockTop;
  if (!(top > 0)) return;
  const double grid = GridStep(setup.Unit, length);
  FGrid = grid;
  // A bar whose length is a whole number of the positions' step but for
  // the last digit its unit writes it in (130 mm is 5.11811 in, a few
  // millionths of a millimetre short) keeps its last position at its end,
  // as in the unit it was drawn in: else the end stands a step short.
  const double steps = std::round(length / grid);
  const double along = std::fabs(length / grid - steps) < 1e-3 ? steps * grid : length;
  FStock.emplace(setup.Turning, 0.0, along, top, grid);
  FStock->SetFaceTouch(setup.Digit);
  // A facing feed takes what stands in front of it no deeper than a cut
  // may be; what stands deeper the move after it meets, and is judged.
  FStock->SetFrontReach(setup.MaxDepth + setup.Digit);
  // A feed's layer thicker than a cut may be is measured again from the
  // run's path (see DepthFromPath).
  FStock->SetDepthBound(setup.MaxDepth + setup.Digit);
  // The runs follow these layers too (see AddRun): each layer's profile is
  // built once, for the finished part and for the runs that finish it.
  std::vector<std::shared_ptr<const Part>> profiles;
  for (const oLCObject* layer : partLayers)
    if (layer) profiles.push_back(Profile(*layer));
  FPart = Part(profiles);
  if (!FPart.Empty()) FStock->SetPart(&FPart);
  // The outlines stand as the drawing places them: x along the axis from
  // the stock's left face (the tailstock's from the stock's right end: in
  // face turning its face at the top), in the listing's unit.
  auto place = [&](const std::vector<TPoint>& outline, double shift) {
    std::vector<ZX> corners;
    for (const TPoint& v : outline) corners.push_back({double(v.x) / setup.Unit + shift, double(v.y) / setup.Unit});
    return corners;
  };
  FFixtures = Fixtures(setup.Turning, length, top, place(setup.Drawing.Spindle, 0),
                       place(setup.Drawing.Tailstock, Door().MachineZ(UH{length, top})), 1e6 / setup.Unit);
}

void Model::AddRun(size_t item, const oLCObject& layer, Integer layerNumber, double from, double to,
                   const String& caption) {
  if (FRuns.empty() || FRuns.back().Item != item)
    FRuns.push_back({item, {}, {}, std::min(from, to), std::max(from, to), caption});
  Run& run = FRuns.back();
  if (std::find(run.Layers.begin(), run.Layers.end(), layerNumber) != run.Layers.end()) return;
  std::shared_ptr<const Part> profile = Profile(layer);
  if (profile->Empty()) return;
  run.Layers.push_back(layerNumber);
  run.Profiles.push_back(std::move(profile));
}

std::shared_ptr<const Part> Model::Profile(const oLCObject& layer) {
  // A long layer's profile is as large as the layer: one for all its runs.
  auto known = std::find_if(FLayerProfiles.begin(), FLayerProfiles.end(),
                            [&](const auto& kept) { return kept.first == &layer; });
  if (known != FLayerProfiles.end()) return known->second;
  // A profile has bores where heights are radii; in face turning every
  // tool comes from in front.
  FLayerProfiles.emplace_back(&layer, std::make_shared<const Part>(layer, Door().HeightsAreRadii()));
  return FLayerProfiles.back().second;
}

void Model::SetLayers(const std::vector<const oLCObject*>& layers) {
  FLayers.clear();
  for (const oLCObject* layer : layers) {
    if (!layer) continue;
    std::shared_ptr<const Part> profile = Profile(*layer);
    const bool skin = AlongTheBarsSkin(*profile);
    FLayers.emplace_back(std::move(profile), skin);
  }
}

bool Model::AlongTheBarsSkin(const Part& profile) const {
  // A layer drawn straight along the bar's top over its length (a new
  // drawing's layers start as the bar) is the bar as it came.
  if (!FStock || profile.Empty()) return false;
  const double top = FSetup.StockTop, length = FSetup.StockLength, digit = FSetup.Digit;
  bool along = true;
  profile.ForEach([&](double lo, double hi, const Part::Element& e) {
    along = along && !e.Arc && lo >= -digit && hi <= length + digit && e.Sh >= top - digit && e.Eh >= top - digit;
  });
  return along;
}

Extended Model::LayersHighest(Extended lo, Extended hi, Extended none, bool skin) const {
  Extended top = none;
  for (const auto& [layer, alongTheSkin] : FLayers)
    if (skin || !alongTheSkin) top = std::max(top, layer->Highest(lo, hi, top));
  return top;
}

Extended Model::HighestBetween(Extended a, Extended b) const {
  if (!FStock) return 0;
  const double h = FStock->Highest(double(a), double(b));
  return h == kNone ? 0 : h;
}

bool Model::PassesWithin(const UH& pa, const UH& pb, double near) const {
  if (!FStock) return false;
  const ZX a = Machine(pa), b = Machine(pb);
  for (const Fixture& f : FFixtures)
    if (!f.Solid.Apart(a, b, near) && f.Solid.Clearance(a, b) < near) return true;
  // Most legs climb well clear of the stock: where its highest top over
  // the leg's span lies farther below the leg's lowest point than `near`
  // (with a hair to spare for the points' rounding), no point of the path
  // comes that close to it.
  const machining::Door::Span span = Door().SpanOf(a, b);
  if (span.Low - FSetup.StockTop > near + 1e-9 * (1 + FSetup.StockTop)) return false;
  const double top = FStock->Highest(span.Lo - 2 * near, span.Hi + 2 * near);
  if (top == kNone || span.Low - top > near * (1 + 1e-9)) return false;
  // Along the path, skipping what a point farther than `near` rules out:
  // nothing within its distance less `near` of it can come that close.
  const double dz = b.z - a.z, dx = b.x - a.x, length = std::hypot(dz, dx), reach = 8 * near;
  for (double s = 0;;) {
    const double t = std::min(s, length);
    const double d = FStock->Clearance({a.z + (length > 0 ? dz * t / length : 0), a.x + (length > 0 ? dx * t / length : 0)}, reach);
    if (d < near) return true;
    if (t >= length) return false;
    s += std::max(near / 4, d - near);
  }
}

double Model::DepthAlong(const UH& a, const UH& b, double enough) const {
  if (!FStock) return 0;
  const double ua = a.U, ub = b.U, ha = a.H, hb = b.H;
  const Stock& stock = *FStock;
  const size_t count = stock.Count();
  auto at = [&](size_t k) { return stock.Position(k); };
  // The deepest a span of heights [h0, h1] at position k lies in the
  // material there, between its bore (or the axis) and its top.
  auto depth = [&](size_t k, double h0, double h1) {
    const double top = stock.Top(k), inner = stock.Inner(k);
    if (top == kNone) return 0.0;
    double lo = 0, hi = 0;
    Door().BandOnHalf(h0, h1, lo, hi);
    const double bottom = inner == kNone ? -std::numeric_limits<double>::infinity() : inner;
    const double mid = std::clamp(bottom == -std::numeric_limits<double>::infinity() ? hi : (bottom + top) / 2, lo, hi);
    double d = 0;
    for (double r : {lo, hi, mid}) d = std::max(d, std::min(top - r, r - bottom));
    return d;
  };
  double deepest = 0;
  const double lo = std::min(ua, ub), hi = std::max(ua, ub);
  if (count < 2) return 0;
  // Positions where a path ends count only past a rounding error: a path
  // that stops at a face or runs along it touches it.
  const double e = kMaterialTouch * std::max(1.0, at(count - 1) - at(0));
  size_t k = stock.FirstFrom(lo - e);
  if (hi - lo <= e) {
    // Across the profile: the positions on either side, inside the stock.
    if (!(lo > at(0) + e && lo < at(count - 1) - e)) return 0;
    for (size_t j : {k - 1, k})
      if (j > 0 && j + 1 < count) deepest = std::max(deepest, depth(j, ha, hb));
    return deepest;
  }
  // A whole block of positions whose material (its highest top, its
  // lowest bore) lies no deeper about the path than the deepest found so
  // far is passed over: a way along a long bar reads a block at a time.
  const size_t block = Stock::kBlock;
  auto height = [&](double u) { return ha + (u - ua) * (hb - ha) / (ub - ua); };
  for (; k < count && at(k) <= hi; ++k) {
    if (k % block == 0 && k + block < count && at(k + block) <= hi) {
      double top = 0, inner = 0;
      stock.BlockBounds(k / block, top, inner);
      double low = 0, high = 0;
      Door().BandOnHalf(height(at(k)), height(at(k + block)), low, high);
      if (top == kNone || std::min(top - low, high - inner) <= deepest) {
        k += block - 1;
        continue;
      }
    }
    if (at(k) <= lo + e || at(k) >= hi - e) continue;
    const double h = height(at(k));
    // No point of the path lies deeper than the material's top stands
    // above it: where that is no more than the deepest found (the path in
    // air there, most often), the position adds nothing.
    double low = 0, high = 0;
    Door().BandOnHalf(h, h, low, high);
    const double top = stock.Top(k);
    if (top == kNone || top - low <= deepest) continue;
    deepest = std::max(deepest, depth(k, h, h));
    if (deepest > enough) break;
  }
  return deepest;
}

bool Model::InsideABore(double a, double b, double radius) const {
  if (!FStock || !Door().HeightsAreRadii()) return false;
  const Stock& stock = *FStock;
  const size_t count = stock.Count();
  if (count == 0) return false;
  // The positions over [a, b], or the one nearest a where it lies between two.
  size_t k = stock.FirstFrom(std::min(a, b));
  const size_t last = std::min(count, std::max(stock.FirstPast(std::max(a, b)), k + 1));
  for (; k < last; ++k) {
    const double top = stock.Top(k), inner = stock.Inner(k);
    if (top != kNone && inner != kNone && radius < top && radius <= (inner + top) / 2) return true;
  }
  return false;
}

double Model::OpenFrom(const UH& a, const UH& b) const {
  if (!FStock) return a.U;
  const double ua = a.U, ub = b.U, ha = a.H, hb = b.H;
  const Stock& stock = *FStock;
  // From b back towards a, position by position, to the first in the stock.
  const bool up = ub > ua;
  const double lo = std::min(ua, ub), hi = std::max(ua, ub);
  const size_t first = stock.FirstFrom(lo), last = stock.FirstPast(hi);
  for (size_t n = 0; n < last - first; ++n) {
    const size_t k = up ? last - 1 - n : first + n;
    const double u = stock.Position(k);
    const double h = ua == ub ? ha : ha + (u - ua) * (hb - ha) / (ub - ua);
    const double top = stock.Top(k), inner = stock.Inner(k);
    const double r = Door().HeightOnHalf(h);
    const bool solid = top != kNone && top - r > kMaterialTouch && (inner == kNone || r - inner > kMaterialTouch);
    // The material reaches this position: the path is open behind it.
    if (solid) return u;
  }
  return a.U;
}

double Model::ToolChangeRoom(const UH& at, const Fixture*& nearest) const {
  const ZX p = Machine(at);
  double best = FStock->Clearance(p, FSetup.ToolChangeClearance);
  nearest = nullptr;
  for (const Fixture& f : FFixtures) {
    const double d = f.Solid.Clearance(p);
    if (d < best) {
      best = d;
      nearest = &f;
    }
  }
  return best;
}

UH Model::ToolChangeClear(UH p, double& d) const {
  const Fixture* met = nullptr;
  for (int k = 0; k < 200 && d < FSetup.ToolChangeClearance - FSetup.Digit / 10; ++k) {
    const double step = FSetup.ToolChangeClearance - d;
    p.H = Door().AwayFromTheAxis(p.H, step);
    d = ToolChangeRoom(p, met);
  }
  return p;
}

double Model::ToolChangeHeight(const UH& at) const {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (!FStock || !(FSetup.ToolChangeClearance > FSetup.Digit)) return nan;
  const Fixture* met = nullptr;
  double d = ToolChangeRoom(at, met);
  const UH p = ToolChangeClear(at, d);
  if (d < FSetup.ToolChangeClearance - FSetup.Digit / 10) return nan;
  return Door().OnHalf(Machine(p)).H;
}

}  // namespace machining
