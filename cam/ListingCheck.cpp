#include "cam/ListingCheck.h"

#include <algorithm>
#include <cmath>

#include "cam/CamData.h"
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

String Number(double v) { return FloatToStrF(v, ffFixed, 15, 4); }

}  // namespace

TListingCheck::TListingCheck(const TDrawingMode& mode, const std::vector<const oLCObject*>& partLayers)
    : FFace(mode.FaceTurning), FUnit(mode.Inch ? 25.4 : 1), FMaxDepth(CamData.Setup.MaxDepth > 0 ? CamData.Setup.MaxDepth / FUnit : std::numeric_limits<double>::infinity()),
      FUnitName(mode.Inch ? u" in" : u" mm") {
  const double length = double(mode.Stock.width);
  const double top = FFace ? double(mode.Stock.height) : double(mode.Stock.height) / 2;
  if (!(length > 0) || !(top > 0) || !std::isfinite(length) || !std::isfinite(top)) return;
  double grid = cGridMm / FUnit;
  if (length / grid > cMostPositions) grid = length / cMostPositions;
  FStock = std::make_unique<machining::Stock>(FFace, 0.0, length, top, grid);
  FPart = machining::Part(partLayers);
  if (!FPart.Empty()) FStock->SetPart(&FPart);
}

String TListingCheck::Read(const TStrings& output, machining::Program& read, bool run, Extended secondOffset) {
  const double tolerance = machining::kPartToleranceMm / FUnit;
  // The listing writes five decimals: a move that follows the part's
  // contour lies that close to it.
  const double digits = 1e-5;
  String fault;
  if (!FStock) {
    FollowToolA(read, secondOffset);
  } else {
    // A line read as unknown moved nothing: the moves before it are judged
    // first, then the line itself, which the control reads otherwise than
    // the check, or not at all, and so could move the tool anywhere.
    const size_t unknown = read.unknownAt.empty() ? std::numeric_limits<size_t>::max() : read.unknownAt.front();
    const machining::Move* first = read.moves.data();
    const machining::Move* last = first;
    const machining::Move* end = first + read.moves.size();
    while (last != end && last->index < unknown) ++last;
    fault = Check(output, first, last, run, secondOffset, tolerance, digits);
    if (fault.empty() && !read.unknownAt.empty())
      fault = u"the line \"" + Trim(output.Strings(static_cast<Integer>(unknown))) +
              u"\" cannot be read as the control reads it";
  }
  read.moves.clear();
  read.unknown.clear();
  read.unknownAt.clear();
  return fault;
}

void TListingCheck::FollowToolA(const machining::Program& read, Extended secondOffset) {
  for (const machining::Move& m : read.moves)
    if (m.second) {
      FAPlaced = true;
      FAHeight = m.aTo;
      FAOffset = double(secondOffset);
    }
}

String TListingCheck::Check(const TStrings& output, const machining::Move* first, const machining::Move* last,
                            bool run, Extended secondOffset, double tolerance, double digits) {
  auto along = [&](const machining::ZX& p) { return FFace ? p.x : p.z; };
  auto where = [&](const machining::Move& m) {
    return u" (from Z" + Number(m.from.z) + u" X" + Number(2 * m.from.x) + u" to Z" + Number(m.to.z) + u" X" +
           Number(2 * m.to.x) + u", X as a diameter), in the line \"" +
           Trim(output.Strings(static_cast<Integer>(m.index))) + u"\"";
  };
  for (; first != last; ++first) {
    const machining::Move& m = *first;
    const bool checkPart = run && m.motion != 0 && !m.cycle;
    const bool still = m.from.z == m.to.z && m.from.x == m.to.x;
    String fault;
    // The first tool; a line that moves only the second leaves it standing.
    // A threading pass cuts the flanks below the crest; material above it
    // would all be taken by the first pass.
    if (m.thread && !FFace && m.crest >= m.from.x) {
      const double above = FStock->Highest(m.from.z, m.to.z) - m.crest;
      if (above > tolerance + digits)
        fault = u"a threading pass meets material " + Number(above) + FUnitName +
                u" above the thread's crest: turn the stock down to the crest first";
    }
    if (fault.empty() && !still) {
      double into = 0;
      const double v = FStock->Apply(m, checkPart ? tolerance : std::numeric_limits<double>::infinity(), into);
      if (m.motion == 0 && v > cTouch)
        fault = u"a rapid move runs " + Number(v) + FUnitName + u" deep through the material";
      else if (checkPart && into > tolerance + digits)
        fault = u"a feed move cuts " + Number(into) + FUnitName + u" into the finished part";
      else if (checkPart && FStock->CutAcross() > FMaxDepth + digits)
        fault = DeeperThanAllowed(FStock->CutAcross());
    }
    // The second tool stands the run's offset further along the profile at
    // the height of its last A word, and goes wherever the first tool goes
    // along the profile.
    if (fault.empty() && m.second) {
      if (!FAPlaced || secondOffset != 0) FAOffset = double(secondOffset);
      if (!FAPlaced && along(m.from) != along(m.to))
        fault = u"tool A moves along the profile before the listing has placed it";
      FAPlaced = true;
    } else if (fault.empty() && !FAPlaced && along(m.from) != along(m.to) && secondOffset != 0) {
      fault = u"tool A moves along the profile before the listing has placed it";
    }
    if (fault.empty() && FAPlaced && (m.second || along(m.from) != along(m.to))) {
      const double d = FAOffset;
      const double aFrom = m.second && !m.aFirst ? m.aFrom : (m.second ? m.aTo : FAHeight);
      const double aTo = m.second ? m.aTo : FAHeight;
      // Only its motion and ends count to the stock: the move is kept, not
      // copied with the first tool's text a move.
      machining::Move& a = FToolAMove;
      a.motion = m.motion > 1 ? 1 : m.motion;   // it moves straight beside the first tool's arc
      a.from = FFace ? machining::ZX{aFrom, m.from.x + d} : machining::ZX{m.from.z + d, aFrom};
      a.to = FFace ? machining::ZX{aTo, m.to.x + d} : machining::ZX{m.to.z + d, aTo};
      const bool checkA = checkPart && secondOffset != 0;
      double into = 0;
      const double v = FStock->Apply(a, checkA ? tolerance : std::numeric_limits<double>::infinity(), into);
      if (a.motion == 0 && v > cTouch)
        fault = u"a rapid move of tool A runs " + Number(v) + FUnitName + u" deep through the material";
      else if (checkA && into > tolerance + digits)
        fault = u"the second tool's feed move cuts " + Number(into) + FUnitName + u" into the finished part";
      else if (checkA && FStock->CutAcross() > FMaxDepth + digits)
        fault = u"tool A: " + DeeperThanAllowed(FStock->CutAcross());
    }
    if (m.second) FAHeight = m.aTo;
    if (!fault.empty()) return fault + where(m);
  }
  return String();
}

String TListingCheck::DeeperThanAllowed(double depth) const {
  return u"a feed move cuts " + Number(depth) + FUnitName + u" deep in one pass, deeper than the post-processor's " +
         u"maximum depth of cut of " + Number(FMaxDepth) + FUnitName + u" (MaxDepth in its header)";
}

Extended TListingCheck::HighestBetween(Extended a, Extended b) const {
  if (!FStock) return 0;
  const double h = FStock->Highest(double(a), double(b));
  return h == machining::kNone ? 0 : h;
}
