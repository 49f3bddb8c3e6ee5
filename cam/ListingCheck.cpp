#include "cam/ListingCheck.h"

#include <algorithm>
#include <cmath>

#include "classlib/Lists.h"

namespace {

// Heights are kept every hundredth of a millimetre; a longer stock keeps
// fewer, so that reading a listing costs no more than the listing is long.
constexpr double cGridMm = 0.01;
constexpr double cMostPositions = 1000000;

// A rapid move may touch the material (it leaves a surface a feed move has
// just cut, or runs along it), never enter it; the listing's own digits
// decide where the material ends.
constexpr double cTouch = 1e-7;

machining::ZX MachinePoint(const oMyPoint& p, bool face) {
  return face ? machining::ZX{double(p.y), double(p.x)} : machining::ZX{double(p.x), double(p.y)};
}

String Number(double v) { return FloatToStrF(v, ffFixed, 15, 4); }

}  // namespace

TListingCheck::TListingCheck(const TDrawingMode& mode, const oLCObject& partLayer, const oMyPoint& referencePoint)
    : FFace(mode.FaceTurning), FUnit(mode.Inch ? 25.4 : 1), FReader(MachinePoint(referencePoint, mode.FaceTurning),
                                                                     mode.FaceTurning) {
  FReader.KeepText = false;
  const double length = double(mode.Stock.width);
  const double top = FFace ? double(mode.Stock.height) : double(mode.Stock.height) / 2;
  if (!(length > 0) || !(top > 0) || !std::isfinite(length) || !std::isfinite(top)) return;
  double grid = cGridMm / FUnit;
  if (length / grid > cMostPositions) grid = length / cMostPositions;
  FStock = std::make_unique<machining::Stock>(FFace, 0.0, length, top, grid);
  FPart = machining::Part(partLayer);
  if (!FPart.Empty()) FStock->SetPart(&FPart);
}

String TListingCheck::Read(const TStrings& output, bool run, Extended secondOffset) {
  const size_t count = static_cast<size_t>(std::max<Integer>(output.Count(), 0));
  if (!FStock) {
    FRead = count;
    return String();
  }
  const double tolerance = machining::kPartToleranceMm / FUnit;
  // The listing writes five decimals: a move that follows the part's
  // contour lies that close to it.
  const double digits = 1e-5;
  // A line at a time: the reader's state does not depend on the material,
  // and the moves of a long run are never all held at once.
  for (; FRead < count; ++FRead) {
    FProgram.moves.clear();
    FReader.Read(output.Strings(static_cast<Integer>(FRead)), FRead, FProgram);
    if (const String fault = Check(output, run, secondOffset, tolerance, digits); !fault.empty()) {
      FRead = count;
      return fault;
    }
  }
  return String();
}

String TListingCheck::Check(const TStrings& output, bool run, Extended secondOffset, double tolerance,
                            double digits) {
  for (const machining::Move& m : FProgram.moves) {
    const bool checkPart = run && m.motion != 0 && !m.cycle;
    double into = 0;
    const double v = FStock->Apply(m, checkPart ? tolerance : std::numeric_limits<double>::infinity(), into);
    String fault;
    if (m.motion == 0 && v > cTouch) {
      fault = u"a rapid move runs " + Number(v * FUnit) + u" mm deep through the material";
    } else if (checkPart && into > tolerance + digits) {
      fault = u"a feed move cuts " + Number(into * FUnit) + u" mm into the finished part";
    } else if (checkPart && m.second && !m.aFirst) {
      // The second tool moves straight beside the first, the offset further
      // along the profile.
      const double d = double(secondOffset);
      machining::Move a = m;
      a.second = false;
      a.motion = 1;
      a.from = FFace ? machining::ZX{m.aFrom, m.from.x + d} : machining::ZX{m.from.z + d, m.aFrom};
      a.to = FFace ? machining::ZX{m.aTo, m.to.x + d} : machining::ZX{m.to.z + d, m.aTo};
      FStock->Apply(a, tolerance, into);
      if (into > tolerance + digits)
        fault = u"the second tool's feed move cuts " + Number(into * FUnit) + u" mm into the finished part";
    }
    if (!fault.empty())
      return fault + u" (from Z" + Number(m.from.z) + u" X" + Number(2 * m.from.x) + u" to Z" + Number(m.to.z) +
             u" X" + Number(2 * m.to.x) + u", X as a diameter), in the line \"" +
             Trim(output.Strings(static_cast<Integer>(m.index))) + u"\"";
  }
  return String();
}

Extended TListingCheck::HighestBetween(Extended a, Extended b) const {
  if (!FStock) return 0;
  const double h = FStock->Highest(double(a), double(b));
  return h == machining::kNone ? 0 : h;
}
