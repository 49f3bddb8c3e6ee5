#include "cam/Setup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cam/CamData.h"
#include "cam/Compilation.h"
#include "cam/Variables.h"

namespace machining {

namespace {

// Nor may a rapid run along a surface, of the part, the material or a
// fixture: with the insert that close, an offset error makes the rapid a
// cut, and on the part it marks the finish. It may run within the
// clearance for a millimetre (it starts or ends on a surface, it passes a
// corner); longer it runs along it. In inches the clearance is the round
// figure a machinist would give, a little wider than 0.05 mm.
constexpr double cRubClearanceMm = 0.05, cRubClearanceIn = 0.002;
constexpr double cRubLengthMm = 1;

// The last digit the post writes a run's coordinates with (its fewest
// decimals of EndX and EndZ; five where it declares neither).
double LastDigit() {
  int decimals = -1;
  for (const char16_t* name : {u"EndX", u"EndZ"}) {
    const Integer k = IndexOfVariable(name);
    if (k < 0) continue;
    const int d = CamData.Variables[static_cast<size_t>(k)].SizeZa;
    decimals = decimals < 0 ? d : std::min(decimals, d);
  }
  return std::pow(10.0, -(decimals < 0 ? 5 : decimals));
}

// Whether the post's tool change writes a T word (a number or a value of
// its own) and no M6 in any of its lines.
bool ToolChangeOnTAlone() {
  const Integer change = FindPosMacro(u"ToolChange");
  if (change < 0) return false;
  bool tWord = false;
  for (const String& line : CamData.Macros[static_cast<size_t>(change)].body) {
    if (ChangesTool(line)) return false;
    const String upper = UpperCase(line);
    for (size_t k = 0; k < upper.size(); ++k) {
      if (k > 0 && upper[k - 1] != u' ') continue;
      const char16_t next = k + 1 < upper.size() ? upper[k + 1] : u' ';
      if (upper[k] == u'T' && (next == u'<' || (next >= u'0' && next <= u'9'))) tWord = true;
    }
  }
  return tWord;
}

}  // namespace

bool ChangesTool(const String& line) {
  const String upper = UpperCase(line);
  auto letter = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
  auto digit = [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
  // An M that begins a word (after a space, or right after the number of
  // the word before it: T1M6), its number 6 with any leading zeros.
  for (size_t k = 0; k < upper.size(); ++k) {
    if (upper[k] != u'M' || (k > 0 && letter(upper[k - 1]))) continue;
    size_t j = k + 1;
    while (j < upper.size() && upper[j] == u'0') ++j;
    if (j < upper.size() && upper[j] == u'6' && (j + 1 == upper.size() || !digit(upper[j + 1]))) return true;
  }
  return false;
}

Setup BuildSetup(const TDrawingMode& drawing, const oMyPoint& referencePoint) {
  Setup s;
  s.Turning = drawing.Turning;
  s.Inch = drawing.Inch;
  s.Unit = drawing.Inch ? 25.4 : 1;
  s.Digit = LastDigit();
  s.MaxDepth = CamData.Setup.MaxDepth > 0 ? CamData.Setup.MaxDepth / s.Unit : std::numeric_limits<double>::infinity();
  s.ToolChangeClearance = CamData.Setup.ToolChangeClearance / s.Unit;
  s.FixtureClearance = s.InUnit(CamData.Setup.FixtureClearance);
  s.RubClearance = drawing.Inch ? cRubClearanceIn : cRubClearanceMm;
  s.RubLength = cRubLengthMm / s.Unit;
  s.ToolChangeOnT = ToolChangeOnTAlone();
  const oPOSSetup& header = CamData.Setup;
  s.Numbered = header.Number;
  s.NumberFirst = header.First;
  s.NumberLast = header.Last;
  s.NumberLetter = header.Letter;
  s.NumberStart = header.SequenceStart;
  s.NumberStep = header.SequenceStep;
  s.ThreadInfeed = header.ThreadInfeed;
  s.OCIStep = header.OCIStep / s.Unit;
  s.Drawing = drawing;
  s.PostFile = CamData.PosFileName;
  // The stock is given as the drawing shows it: its length along the
  // profile, and its diameter (a disc's thickness in face turning).
  s.StockLength = double(drawing.Stock.width);
  s.StockDiameter = s.Turning.StockDiameter(s.StockLength, double(drawing.Stock.height));
  const double top = s.Turning.StockTop(double(drawing.Stock.height));
  if (s.StockLength > 0 && top > 0 && std::isfinite(s.StockLength) && std::isfinite(top)) s.StockTop = top;
  s.Turning.Machine(referencePoint.x, referencePoint.y, s.HomeZ, s.HomeX);
  return s;
}

}  // namespace machining
