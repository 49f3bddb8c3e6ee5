#pragma once
// A small material model for checking NC listings of the default
// post-processor: the listing is read as a lathe control reads it (X words
// are radii until G07 makes them diameters and G08 radii again, G02/G03 with
// R in the ZX plane, Z right and X up, G02 clockwise), and every move is
// applied to the stock.
//
// The stock is a region of the half-plane between the axis and the tool's
// side: over the coordinate the profile runs along (u: Z in longitudinal
// turning, the radius X in face turning) it holds everything up to a top
// height (h: the radius, or Z in face turning). The tool comes from above in
// h, so a feed move removes what lies above its path; a rapid move must find
// nothing there. The heights are kept at sample positions: a fine even grid,
// every u a listing's move ends at, and any positions the caller adds.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "classlib/SysUtils.h"
#include "core/TextNum.h"

namespace machining {

constexpr double kNone = -std::numeric_limits<double>::infinity();

struct ZX {
  double z = 0, x = 0;   // machine coordinates, x a radius
};

struct Move {
  int motion = 0;        // 0 rapid, 1 line, 2 clockwise arc, 3 counter-clockwise arc
  ZX from, to;
  double r = 0;          // arc radius
  std::string line;
  // The second tool of a two-tool line (an A word): its height from and to,
  // at the first tool's other coordinate.
  bool second = false;
  double aFrom = 0, aTo = 0;
  // The feed of a feed move is per minute (G94), else per revolution.
  bool perMinute = false;
};

// The moves of a listing in its own unit. Words the model does not know
// (a cycle, an unknown G code) are reported in `unknown`.
struct Program {
  std::vector<Move> moves;
  bool inch = false, metric = false;
  std::vector<std::string> unknown;
  // Lines with a C word while the spindle turned.
  std::vector<std::string> cWhileTurning;
  // Feed moves per revolution while the spindle stood: they move nothing.
  std::vector<std::string> feedWithSpindleStopped;
};

// The canned cycles of the default post-processor are read as the moves they
// make: the peck drilling cycle (G83 with G98) feeds along Z to its Z word
// and comes back in rapid to where it began; the threading cycle (G76) cuts
// its passes as the control does (I, J and K diameters in diameter mode like
// X; each pass in rapid, along at feed, out in rapid, shifted along the
// flank by the infeed angle Q) and leaves the tool at its Z word on the
// drive line.
// In face turning the A word is the second tool's Z, else its cross
// position like X.
inline Program ReadListing(const std::vector<String>& lines, ZX start, bool face = false) {
  Program p;
  ZX cur = start;
  int motion = 0;
  bool spindle = false;
  bool diameters = false;
  bool perMinute = false;   // G95 until a G94
  double aHeight = std::numeric_limits<double>::quiet_NaN();
  for (const String& l16 : lines) {
    std::string l = ToUtf8(l16);
    // Comments go first; a line of a percent sign marks the tape's ends.
    std::string text;
    int depth = 0;
    for (char c : l) {
      if (c == '(') ++depth;
      else if (c == ')') depth = std::max(0, depth - 1);
      else if (depth == 0) text += c;
    }
    if (text.find('%') != std::string::npos) continue;
    ZX target = cur;
    bool hasMove = false, hasC = false, hasA = false;
    double r = 0, a = 0, iWord = 0, kWord = 0, jWord = 0, qWord = 0, hWord = 0;
    // Words are read into their raw values first: a G07 or G08 on the line
    // decides how they are read.
    double xWord = 0, aWord = 0;
    bool hasX = false;
    int cycle = 0;
    size_t i = 0;
    while (i < text.size()) {
      if (text[i] == ' ') {
        ++i;
        continue;
      }
      const char letter = text[i++];
      size_t j = i;
      while (j < text.size() && text[j] != ' ') ++j;
      const std::string num = text.substr(i, j - i);
      i = j;
      const double v = TextToFloat(FromUtf8(num));
      switch (letter) {
        case 'N': break;
        case 'G': {
          const int g = static_cast<int>(std::lround(v));
          if (g >= 0 && g <= 3) motion = g;
          else if (g == 20) p.inch = true;
          else if (g == 21) p.metric = true;
          else if (g == 76 || g == 83) cycle = g;
          else if (g == 7) diameters = true;
          else if (g == 8) diameters = false;
          else if (g == 94 || g == 95) perMinute = g == 94;
          else if (g == 4 || g == 17 || g == 18 || g == 40 || g == 43 || g == 80 || g == 90 || g == 95 ||
                   g == 97 || g == 98) {
          } else p.unknown.push_back(l);
          break;
        }
        case 'X': xWord = v; hasX = true; hasMove = true; break;
        case 'Z': target.z = v; hasMove = true; break;
        case 'R': r = v; break;
        case 'C': hasC = true; break;
        case 'A': aWord = v; hasA = true; break;
        case 'I': iWord = v; break;
        case 'K': kWord = v; break;
        case 'J': jWord = v; break;
        case 'Q': qWord = v; break;
        case 'H': hWord = v; break;
        case 'P': break;
        case 'M': {
          const int m = static_cast<int>(std::lround(v));
          if (m == 3 || m == 4) spindle = true;
          if (m == 5 || m == 30) spindle = false;
          break;
        }
        case 'F': case 'S': case 'T': break;
        default: p.unknown.push_back(l);
      }
    }
    const double across = diameters ? 2 : 1;
    if (hasX) target.x = xWord / across;
    if (hasA) a = face ? aWord : aWord / across;
    if (hasC && spindle) p.cWhileTurning.push_back(l);
    const bool feeds = cycle != 0 || (hasMove && motion != 0);
    if (feeds && !perMinute && !spindle) p.feedWithSpindleStopped.push_back(l);
    if (cycle == 83) {
      const ZX bottom{target.z, cur.x};
      p.moves.push_back({1, cur, bottom, 0, l});
      p.moves.push_back({0, bottom, cur, 0, l});
      continue;
    }
    if (cycle == 76) {
      // Passes J * n^(1/R) deep (R the degression, 1 when absent) up to K,
      // then H spring passes at K.
      const double degression = r >= 1 ? r : 1;
      const double i76 = iWord / across, j76 = jWord / across, k76 = kWord / across;
      const double side = i76 > 0 ? 1 : -1, peak = cur.x + i76, drive = cur.x;
      const double slope = std::tan(qWord * std::numbers::pi / 180);
      const double toward = target.z > cur.z ? 1 : -1;
      std::vector<double> depths;
      for (int n = 1; j76 > 0 && depths.size() < 1000; ++n) {
        const double d = j76 * std::pow(n, 1 / degression);
        if (d >= k76) break;
        depths.push_back(d);
      }
      for (int n = 0; n <= hWord; ++n) depths.push_back(k76);
      ZX at = cur;
      for (double d : depths) {
        const double rest = std::max(k76 - d, 0.0);
        const ZX in{cur.z + toward * d * slope, drive - side * rest};
        const ZX down{in.z, peak + side * d};
        const ZX along{target.z - toward * rest * slope, down.x};
        const ZX out{along.z, in.x};
        p.moves.push_back({0, at, in, 0, l});
        p.moves.push_back({0, in, down, 0, l});
        p.moves.push_back({1, down, along, 0, l});
        p.moves.push_back({0, along, out, 0, l});
        at = out;
      }
      cur = at;
      continue;
    }
    if (hasMove) {
      Move m{motion, cur, target, r, l};
      m.perMinute = perMinute;
      if (hasA) {
        m.second = true;
        m.aFrom = std::isnan(aHeight) ? a : aHeight;
        m.aTo = a;
        aHeight = a;
      }
      p.moves.push_back(m);
      cur = target;
    }
  }
  return p;
}

// The centre of an arc from `a` to `b` of radius r (the shorter arc for a
// positive r), clockwise for G02 with Z right and X up.
inline ZX ArcCentre(const Move& m) {
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x;
  const double d = std::hypot(dz, dx);
  const double off = std::sqrt(std::max(0.0, m.r * m.r - d * d / 4));
  const ZX mid{(m.from.z + m.to.z) / 2, (m.from.x + m.to.x) / 2};
  // Right of the chord's direction for a clockwise arc, left otherwise.
  const double s = m.motion == 2 ? 1 : -1;
  return {mid.z + s * off * dx / d, mid.x - s * off * dz / d};
}

class Stock {
public:
  // face: u is the radius and h the Z; otherwise u is Z and h the radius.
  Stock(bool face, double u0, double u1, double top, double grid, const std::vector<double>& extra)
      : FFace(face) {
    std::set<double> us(extra.begin(), extra.end());
    for (long k = 0; u0 + k * grid <= u1; ++k) us.insert(u0 + k * grid);
    FU.assign(us.begin(), us.end());
    FTop.resize(FU.size());
    for (size_t k = 0; k < FU.size(); ++k) FTop[k] = FU[k] >= u0 && FU[k] <= u1 ? top : kNone;
  }

  double U(const ZX& p) const { return FFace ? p.x : p.z; }
  double H(const ZX& p) const { return FFace ? p.z : p.x; }

  // Applies one move; answers the thickness it cut (feed) or how far a rapid
  // ran below the material's top (0 when clear).
  double Apply(const Move& m) {
    double worst = 0;
    const bool rapid = m.motion == 0;
    auto visit = [&](size_t k, double h) {
      if (FTop[k] == kNone) return;
      worst = std::max(worst, FTop[k] - h);
      if (!rapid) FTop[k] = std::min(FTop[k], h);
    };
    const double ua = U(m.from), ub = U(m.to), ha = H(m.from), hb = H(m.to);
    if (m.motion <= 1) {
      const double lo = std::min(ua, ub), hi = std::max(ua, ub);
      for (size_t k = Lower(lo); k < FU.size() && FU[k] <= hi; ++k) {
        const double h = ua == ub ? std::min(ha, hb) : ha + (FU[k] - ua) * (hb - ha) / (ub - ua);
        visit(k, h);
      }
      return worst;
    }
    const ZX c = ArcCentre(m);
    const double r = std::hypot(m.from.z - c.z, m.from.x - c.x);
    const double a0 = std::atan2(m.from.x - c.x, m.from.z - c.z);
    const double a1 = std::atan2(m.to.x - c.x, m.to.z - c.z);
    const double two = 2 * std::numbers::pi;
    auto norm = [&](double a) { return std::fmod(std::fmod(a, two) + two, two); };
    const bool ccw = m.motion == 3;
    const double sweep = ccw ? norm(a1 - a0) : norm(a0 - a1);
    auto onArc = [&](const ZX& p) {
      const double a = std::atan2(p.x - c.x, p.z - c.z);
      const double t = ccw ? norm(a - a0) : norm(a0 - a);
      return t <= sweep + 1e-12 || t >= two - 1e-12;
    };
    const double cu = U(c), ch = H(c);
    for (size_t k = Lower(cu - r); k < FU.size() && FU[k] <= cu + r; ++k) {
      const double w = std::sqrt(std::max(0.0, r * r - (FU[k] - cu) * (FU[k] - cu)));
      double best = std::numeric_limits<double>::infinity();
      for (double h : {ch - w, ch + w}) {
        const ZX p = FFace ? ZX{h, FU[k]} : ZX{FU[k], h};
        if (onArc(p)) best = std::min(best, h);
      }
      if (std::isfinite(best)) visit(k, best);
    }
    return worst;
  }

  const std::vector<double>& Positions() const { return FU; }
  double Top(size_t k) const { return FTop[k]; }

private:
  size_t Lower(double u) const {
    return static_cast<size_t>(std::lower_bound(FU.begin(), FU.end(), u - 1e-12) - FU.begin());
  }
  bool FFace;
  std::vector<double> FU, FTop;
};

}  // namespace machining
