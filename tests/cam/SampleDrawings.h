#pragma once
// Drawings the generator's tests turn: the shipped samples and new drawings
// as the new-drawing dialog makes them, the program that turns a sample,
// and listings written out for a look where asked.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ModelParts.h"
#include "NCTestSupport.h"
#include "drawing/DrawCurve.h"

namespace nc_samples {

using namespace nc_test;
using machining::Move;
using machining::ZX;

inline const std::string kProgramDir = KESTRANE_SOURCE_DIR "/program/";

inline void Dump(const std::string& name, const std::vector<String>& lines) {
  const char* dir = std::getenv("KESTRANE_NC_DUMP");
  if (dir) std::ofstream(std::string(dir) + "/" + name) << Listing(lines);
}

struct Sample {
  std::unique_ptr<TDrawSetup> setup = std::make_unique<TDrawSetup>();
  std::unique_ptr<TDrawCurve> dc;
  bool face = false;
  double unit = 1;   // millimetres per drawing unit
};

inline Sample LoadSample(const char* file, bool inch) {
  Sample s;
  s.dc = std::make_unique<TDrawCurve>(s.setup.get(), nullptr, 100, 40, 800, 600, false, 0);
  bool fileInch = false;
  s.dc->LoadFromFile(FromUtf8(kProgramDir + "Drawing/" + file), fileInch);
  if (inch) s.dc->MMToInch();
  s.face = s.dc->CelniSoustruzeni;
  s.unit = inch ? 25.4 : 1;
  return s;
}

// The machine point of a drawing point.
inline ZX Machine(const Sample& s, const oMyPoint& p) {
  return s.face ? ZX{double(p.y), double(p.x)} : ZX{double(p.x), double(p.y)};
}

// The finishing allowance of the samples' roughing outlines is 0.5 mm; the
// passes cut 2 mm.
inline constexpr double kDepthMm = 2;

inline std::vector<oITMItem> TurningProgram(const Sample& s, bool fromRight) {
  const TDrawCurve& dc = *s.dc;
  const double top = s.face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
  std::vector<oITMItem> program = RoughingPasses(dc.LCObjects[1], top, kDepthMm / s.unit, s.face, fromRight);
  program.push_back(FromCatalogue(fromRight ? u"Contour right to left" : u"Contour left to right"));
  return program;
}

// Points along a move, every 0.05 mm.
inline std::vector<ZX> Along(const Move& m, double unit) {
  std::vector<ZX> pts;
  if (m.motion <= 1) {
    const double len = std::hypot(m.to.z - m.from.z, m.to.x - m.from.x);
    const int n = std::max(1, static_cast<int>(len * unit / 0.05));
    for (int k = 0; k <= n; ++k)
      pts.push_back({m.from.z + (m.to.z - m.from.z) * k / n, m.from.x + (m.to.x - m.from.x) * k / n});
    return pts;
  }
  const ZX c = machining::ArcCentre(m);
  const double r = std::hypot(m.from.z - c.z, m.from.x - c.x);
  const double a0 = std::atan2(m.from.x - c.x, m.from.z - c.z);
  double a1 = std::atan2(m.to.x - c.x, m.to.z - c.z);
  if (m.motion == 3 && a1 < a0) a1 += 2 * std::numbers::pi;
  if (m.motion == 2 && a1 > a0) a1 -= 2 * std::numbers::pi;
  for (int k = 0; k <= 200; ++k) {
    const double a = a0 + (a1 - a0) * k / 200;
    pts.push_back({c.z + r * std::cos(a), c.x + r * std::sin(a)});
  }
  return pts;
}

struct MacroCase {
  String caption;
  std::vector<std::pair<const char16_t*, Extended>> values;
  bool run = true;   // a run follows the drawing; a plain macro cuts where its parameters say
};

// A new drawing as the program makes it from the new-drawing dialog's
// defaults: a shaft of 500 x 50 mm, or a disc of 200 mm across and 50 long
// with a 10 mm bore.
inline Sample NewDrawing(bool face, bool inch) {
  Sample s;
  s.setup->Inch = inch;
  s.dc = face ? std::make_unique<TDrawCurve>(s.setup.get(), nullptr, 50, 200, 800, 600, true, 10)
              : std::make_unique<TDrawCurve>(s.setup.get(), nullptr, 500, 50, 800, 600, false, 0);
  s.face = face;
  s.unit = inch ? 25.4 : 1;
  return s;
}

}  // namespace nc_samples
