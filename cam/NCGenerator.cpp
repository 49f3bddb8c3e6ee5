#include "cam/NCGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

#include "cam/CamData.h"
#include "cam/NCGeneration.h"
#include "cam/Template.h"
#include "cam/Variables.h"
#include "classlib/Lists.h"
#include "core/Language.h"
#include "core/TextNum.h"

namespace {

// Texts used when the language's messages file has none: the English
// file's own.
String BuiltInMessage(Integer n) {
  switch (n) {
    case 10: return u"Generating NC program:";
    case 100: return u"Compilation error";
    case 101: return u"Macro missing in the definition file:";
    default: return String();
  }
}

// The drawing file's name without its folder and without everything from its
// first '.' on; empty when the name has no '.'.
String DrawingFileName(const String& path) {
  const size_t slash = path.find_last_of(u"/\\");
  const String name = slash == String::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find(u'.');
  return dot == String::npos ? String() : name.substr(0, dot);
}

// A file name goes into comment lines: its parentheses would end or nest
// the comment, so they become brackets.
String CommentSafe(String text) {
  for (Char& c : text) {
    if (c == u'(') c = u'[';
    if (c == u')') c = u']';
  }
  return text;
}

// A way closer to the material than this counts as touching it: the
// listing's digits and a drawing's values read back from the other unit
// differ in their last places.
constexpr Extended kRoom = 1e-4;

// Where no material lies: far below any way.
constexpr Extended kNoMaterial = 99999;

// Marks a parameter's name in a refusal, around the name as written.
constexpr Char kNameMark = u'\x1E';

bool IsNameChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The refusals of a template line (a '!' that starts the line or a branch
// of its condition, up to the branch's end) name a parameter by its
// variable name written just before its value: "PosX <PosX>". The name is
// marked, so that the refusal can say it the way the user knows it.
String MarkParameterNames(const String& line) {
  String out;
  size_t pos = 0;
  for (size_t bang = line.find(u'!'); bang != String::npos; bang = line.find(u'!', bang + 1)) {
    size_t before = bang;
    while (before > 0 && line[before - 1] == u' ') --before;
    if (before > 0 && line[before - 1] != u'{') continue;
    const size_t close = line.find(u'}', bang);
    const size_t end = close == String::npos ? line.size() : close;
    for (size_t i = bang + 1; i < end; ++i) {
      if (!IsNameChar(line[i]) || IsNameChar(line[i - 1])) continue;
      size_t j = i;
      while (j < end && IsNameChar(line[j])) ++j;
      const String name = line.substr(i, j - i);
      const String token = u" <" + name + u">";
      if (line.compare(j, token.size(), token) != 0) continue;
      out.append(line, pos, i - pos);
      out += kNameMark + name + kNameMark;
      pos = j;
      i = j;
    }
    bang = end == line.size() ? end - 1 : end;
  }
  if (pos == 0) return line;
  out.append(line, pos);
  return out;
}

String WithoutMarks(String text) {
  std::erase(text, kNameMark);
  return text;
}

// A word of a refusal (stored in capitals) as a sentence writes it: lower
// case, but an axis letter ("END Z,") and a word with a number (G07, Z30)
// stay as they are.
String SentenceWord(const String& word) {
  Integer letters = 0;
  Char letter = 0;
  for (Char c : word) {
    if (c >= u'0' && c <= u'9') return word;
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
      ++letters;
      letter = c;
    }
  }
  if (letters == 1 && letter != u'A') return word;
  String lower = word;
  for (Char& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<Char>(c + 32);
  return lower;
}

// The words of a caption in capitals, its brackets aside.
std::vector<String> CaptionWords(const String& caption) {
  std::vector<String> words(1);
  for (Char c : UpperCase(caption)) {
    if (c == u' ' || c == u'(' || c == u')') {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

void PublishText(const String& name, const String& text) {
  if (!VariableExists(name)) AddStringVariable(name, 0, 0, String());
  SetStringVariable(name, text);
}

}  // namespace

Integer LayerNumberOf(Extended value) {
  if (!(value > -1000 && value < 1000)) return -1;
  return static_cast<Integer>(Round(value));
}

void PublishVariable(const String& name, Byte sizePred, Byte sizeZa, Extended value) {
  // One look-up: every step of a run publishes several values.
  const Integer i = IndexOfVariable(name);
  if (i >= 0)
    CamData.Variables[static_cast<size_t>(i)].Value = static_cast<double>(value);
  else
    AddVariable(name, sizePred, sizeZa, value);
}

void AddPublishedVariable(const TVariableRef& variable, Byte sizePred, Byte sizeZa, Extended value) {
  AddVariable(String(variable.Name), sizePred, sizeZa, value);
}

Integer FindPosMacro(const String& name) {
  const String key = UpperCase(name);
  for (size_t i = 0; i < CamData.Macros.size(); ++i)
    if (UpperCase(CamData.Macros[i].name) == key) return static_cast<Integer>(i);
  return -1;
}

void LoadItemVariables(const oCLines& parameters) {
  for (const oCLine& p : parameters) {
    if (p.IsEmpty)
      DeleteVariable(p.Name);
    else
      PublishVariable(p.Name, 4, p.NumberType == u"N" ? 0 : 4, p.Value);
  }
}

TMaterialExtent MaterialExtent(const oLCObjects& layers, const TDrawingMode& mode) {
  // In drawing terms first: x along the profile, y its height.
  // The stock's width is its length, or its radius in face turning; its
  // height its diameter, or its length (the face at its end).
  Extended maxX = mode.Stock.width;
  Extended maxY = mode.FaceTurning ? mode.Stock.height : mode.Stock.height / 2;
  const Extended stockX = maxX, stockY = maxY;
  auto take = [&](const oMyPoint& p) {
    if (std::isfinite(p.x)) maxX = std::max(maxX, p.x);
    if (std::isfinite(p.y)) maxY = std::max(maxY, p.y);
  };
  for (const oLCObject& layer : layers) {
    // Elements 1 .. last - 1 are the profile; the approach lines lead to
    // points outside the part.
    for (size_t k = 1; k + 1 < layer.size(); ++k) {
      const oLCObjectR& e = layer[k];
      take(e.StartPoint);
      take(e.EndPoint);
      // An arc is highest over its centre when the centre lies between its
      // ends (elements run left to right, one height over each x).
      const Extended lo = std::min(e.StartPoint.x, e.EndPoint.x), hi = std::max(e.StartPoint.x, e.EndPoint.x);
      if (e.ObjType != 0 && lo <= e.Center.x && e.Center.x <= hi) take({e.Center.x, ArcHeightAtZ(e, e.Center.x)});
    }
  }
  // In face turning the drawing's x is the machine's radius and y its Z.
  return mode.FaceTurning ? TMaterialExtent{maxY, maxX, stockY, stockX} : TMaterialExtent{maxX, maxY, stockX, stockY};
}

void CopyItmItem(oITMItem& target, const oITMItem& source) {
  target.Caption = source.Caption;
  target.Name = source.Name;
  target.Primary_Index = source.Primary_Index;
  target.CLine = source.CLine;
  target.Help = source.Help;
  target.CL = source.CL;
}

TCompileResult CompileProgram(TStrings& output, const oLCObjects& layers, const String& drawingPath,
                              const String& programNumber, const TCompileFeedback& feedback,
                              const oMyPoint& referencePoint, const TDrawingMode& mode) {
  // The generator publishes into the post-processor's variable table; what
  // one compilation leaves there (a parameter of an item the next program
  // lacks, the last move, the sequence counter) must not decide the next
  // one. Each starts from the table as the post-processor left it, also when
  // a compilation ends in an exception.
  struct TVariableTableKeeper {
    oVariables Saved = CamData.Variables;
    ~TVariableTableKeeper() { CamData.Variables = std::move(Saved); }
  } keeper;
  TNCGenerator generator(output, feedback);
  TCompileResult result = generator.Compile(layers, drawingPath, programNumber, referencePoint, mode);
  result.AssumeDiameters = generator.AssumesDiameters();
  result.ToolDistances = generator.ToolDistances();
  // What the check told of the items of a program written whole.
  if (result.Complete) result.Warnings.insert(result.Warnings.end(), generator.Notices().begin(), generator.Notices().end());
  const std::vector<String> kept = UnconvertedParameters(CamData.UserProgram);
  if (!kept.empty()) {
    String text = u"Not converted to " + String(mode.Inch ? u"inches" : u"millimetres") +
                  u" (their unit is unknown), check them: ";
    for (size_t i = 0; i < kept.size(); ++i) text += (i ? u", " : u"") + kept[i];
    result.Warnings.push_back(text);
  }
  return result;
}

// ---- the frame ----------------------------------------------------------

String TNCGenerator::Message(Integer n) const {
  String text = FFeedback.MessageText ? FFeedback.MessageText(n) : String();
  return text.empty() ? BuiltInMessage(n) : text;
}

void TNCGenerator::ShowProgress() {
  ++FProgressPosition;
  if (!FFeedback.OnProgress) return;
  const Integer percent = FProgressMax > 0 ? static_cast<Integer>(Round(Extended(FProgressPosition) * 100 / FProgressMax)) : 0;
  // An OCI run's elements may carry the bar one step past its maximum.
  FFeedback.OnProgress(Message(10) + u" " + IntToStr(std::min(percent, 100)), std::min(FProgressPosition, FProgressMax),
                       FProgressMax);
}

const String& TNCGenerator::NextSequenceNumber() {
  // A parameter named like the counter may have deleted it.
  Integer i = FVars.ActLineNo.Index();
  if (i < 0) {
    AddVariable(u"ActLineNo", 4, 0, CamData.Setup.SequenceStart);
    i = static_cast<Integer>(CamData.Variables.size()) - 1;
  }
  // Looked up once for the line: every written line takes a number.
  double& counter = CamData.Variables[static_cast<size_t>(i)].Value;
  const double before = counter;
  const Extended n = before;
  const Integer step = CamData.Setup.SequenceStep;
  counter = static_cast<double>(n + step);
  String& text = FSequence.Text;
  const String& letter = CamData.Setup.Letter;
  // Below 2^52 the counter moves on exactly.
  const bool countOn = FSequence.CountsOn && std::memcmp(&before, &FSequence.Next, sizeof before) == 0 &&
                       before < 4503599627370496.0 && FSequence.Step == step &&
                       text.size() > letter.size() + 1 + FSequence.StepZeros &&
                       std::u16string_view(text).starts_with(letter);
  if (countOn) {
    // The counter holds what the last line left: the number it writes is
    // the last one plus the step, added to the digits in place, in front
    // of as many as the step ends with zeros.
    Char* const digits = text.data() + letter.size();
    size_t k = text.size() - letter.size() - 1 - FSequence.StepZeros;
    UInt64 carry = FSequence.StepRest;
    while (carry != 0 && k > 0) {
      --k;
      const UInt64 sum = static_cast<UInt64>(digits[k] - u'0') + carry;
      if (sum < 10) {
        digits[k] = static_cast<Char>(u'0' + sum);
        carry = 0;
        break;
      }
      digits[k] = static_cast<Char>(u'0' + sum % 10);
      carry = sum / 10;
    }
    if (carry != 0) {
      Char front[24];
      size_t m = std::size(front);
      for (; carry != 0; carry /= 10) front[--m] = static_cast<Char>(u'0' + carry % 10);
      text.insert(letter.size(), front + m, std::size(front) - m);
    }
  } else {
    const Int64 number = Round(n);
    // The digits written backwards into a buffer: no text is built and joined.
    const bool negative = number < 0;
    UInt64 magnitude = negative ? UInt64(0) - static_cast<UInt64>(number) : static_cast<UInt64>(number);
    Char digits[24];
    size_t k = std::size(digits);
    do {
      digits[--k] = static_cast<Char>(u'0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits[--k] = u'-';
    text.assign(letter);
    text.append(digits + k, std::size(digits) - k);
    text += u' ';
    // Counted on from here while the counter is a whole number that the
    // step moves on exactly.
    FSequence.CountsOn = !negative && Extended(number) == n;
    FSequence.Step = step;
    FSequence.StepZeros = 0;
    FSequence.StepRest = static_cast<UInt64>(step);
    while (step > 0 && FSequence.StepRest % 10 == 0) {
      FSequence.StepRest /= 10;
      ++FSequence.StepZeros;
    }
  }
  FSequence.Next = counter;
  return text;
}

void TNCGenerator::EmitProgramLine(const String& text) {
  // Whatever a line other than a run's move does, the tool may stand
  // elsewhere after it.
  FWrittenAtKnown = false;
  // A condition's branch may leave a blank at the line's end; a line of
  // blanks is no line.
  size_t end = text.size();
  while (end > 0 && text[end - 1] <= u' ') --end;
  if (end == 0) return;
  const std::u16string_view body(text.data(), end);
  // Only a repetition of the whole line is left out: 'G01 X5' after 'G00 X5'
  // is a different move. A left-out line takes no number, so the written
  // lines are numbered in even steps. FNumbered still holds the last line.
  if (FOutput.Count() > 0 && body == std::u16string_view(FNumbered).substr(FLastNumberLength)) return;
  // The line is built once, number and body, into a buffer that keeps its
  // room from line to line, and copied into the list.
  std::u16string_view number;
  if (CamData.Setup.Number && FNumbering)
    number = NextSequenceNumber();
  else
    FNumbering = true;
  FLastNumberLength = number.size();
  FNumbered.clear();
  FNumbered.append(number).append(body);
  TrackToolPosition();
  FOutput.Add(FNumbered);
  // A long run's moves are judged as they come, a batch at a time, not
  // held to its end: the model takes them in the same order either way.
  if (FCheck && FLinesRead.moves.size() >= kMostHeldMoves) CheckItemSoFar();
}

void TNCGenerator::TrackToolPosition() {
  // The line is read once, as the control reads it, by the reader the
  // check takes its moves from; where the tool ends up is kept.
  const size_t index = static_cast<size_t>(FOutput.Count());
  const size_t first = FLinesRead.moves.size();
  const bool numbered = FLastNumberLength != 0;
  // Where the tool stands follows the line without its sequence number,
  // which is the same reading unless the number runs into what follows it
  // or is no N word; from such a line on the two are read apart.
  if (numbered && !FBodyReader) FBeforeLine = FTracker;
  // The number is the one NextSequenceNumber gave: its digits need no
  // reading where its letter is N.
  if (numbered && FNumberLetterN)
    FTracker.ReadNumbered(FNumbered, FLastNumberLength, index, FLinesRead);
  else
    FTracker.Read(FNumbered, index, FLinesRead);
  if (numbered && !FBodyReader && !(FNumberLetterN && FTracker.SameWithoutNumber()))
    FBodyReader.emplace(FBeforeLine);
  if (!FBodyReader) {
    for (size_t k = first; k < FLinesRead.moves.size(); ++k)
      if (FLinesRead.moves[k].second) FToolAAway = FLinesRead.moves[k].aTo;
    FTool = {FTracker.Position().z, FTracker.Position().x};
    return;
  }
  FBody.assign(FNumbered, FLastNumberLength);
  FBodyReader->Read(FBody, index, FBodyMoves);
  for (const machining::Move& m : FBodyMoves.moves)
    if (m.second) FToolAAway = m.aTo;
  FBodyMoves.moves.clear();
  FBodyMoves.refused.clear();
  FBodyMoves.toolWords.clear();
  FTool = {FBodyReader->Position().z, FBodyReader->Position().x};
}

Extended TNCGenerator::MaterialHeight(Extended lo, Extended hi) const {
  // The stock over its length (its radius in face turning) as the listing
  // so far has left it, the profiles of the layers (their approach
  // elements left out) where they run.
  const bool face = FMode.FaceTurning;
  const Extended stockAlong = face ? FMaterial.StockX : FMaterial.StockZ;
  const Extended stockAway = face ? FMaterial.StockZ : FMaterial.StockX;
  Extended top = -kNoMaterial;
  // A span that reaches the stock and the part only at their far end face
  // (the callers widen it by the room a way keeps, the face's place may
  // differ by as much again) stands beside that face, not over it: a
  // lead-in may start on the face it touches.
  if (lo >= (face ? FMaterial.MaxX : FMaterial.MaxZ) - 2 * kRoom) return top;
  if (lo <= stockAlong && hi >= 0 && stockAway > 0) {
    if (FCheck && FCheck->Active()) {
      // The model keeps its heights at samples; the ones next to a narrow
      // range bound the material within it.
      const Extended grid = std::max<Extended>(0.01 / (FMode.Inch ? 25.4 : 1), stockAlong / 1e6);
      top = FCheck->HighestBetween(std::max<Extended>(lo - grid, 0), std::min(hi + grid, stockAlong));
    } else {
      top = stockAway;
    }
  }
  for (const TLayerHeights& layer : FLayerHeights) top = std::max(top, layer.Highest(lo, hi, top));
  return top;
}

Extended TNCGenerator::MaterialUnderWay(const TMachinePoint& a, const TMachinePoint& b) const {
  const Extended ua = FMode.FaceTurning ? a.X : a.Z, ub = FMode.FaceTurning ? b.X : b.Z;
  const Extended lo = std::min(ua, ub) - kRoom, hi = std::max(ua, ub) + kRoom;
  const Extended top = MaterialHeight(lo, hi);
  return FTwoTools ? std::max(top, MaterialHeight(lo + FToolDistance, hi + FToolDistance)) : top;
}

Extended ElementHeightWithin(const oLCObjectR& e, Extended lo, Extended hi, Extended none) {
  const Extended a = std::max(lo, std::min(e.StartPoint.x, e.EndPoint.x));
  const Extended b = std::min(hi, std::max(e.StartPoint.x, e.EndPoint.x));
  if (!(a <= b)) return none;
  if (e.StartPoint.x == e.EndPoint.x) return std::max(e.StartPoint.y, e.EndPoint.y);
  if (e.ObjType == 0) return std::max(LineHeightAtZ(e, a), LineHeightAtZ(e, b));
  Extended top = std::max(ArcHeightAtZ(e, a), ArcHeightAtZ(e, b));
  if (a < e.Center.x && e.Center.x < b) top = std::max(top, ArcHeightAtZ(e, e.Center.x));
  return top;
}

void TLayerHeights::Build(const oLCObject& layer) {
  FLayer = &layer;
  FRuns.clear();
  // Whole runs only: the elements behind the last one are asked one by one.
  for (size_t first = 1; first + kRun + 1 <= layer.size(); first += kRun) {
    TRun run{std::numeric_limits<Extended>::infinity(), -std::numeric_limits<Extended>::infinity(),
             -std::numeric_limits<Extended>::infinity()};
    for (size_t k = first; k < first + kRun; ++k) {
      const oLCObjectR& e = layer[k];
      const Extended a = std::min(e.StartPoint.x, e.EndPoint.x), b = std::max(e.StartPoint.x, e.EndPoint.x);
      run.Lo = std::min(run.Lo, a);
      run.Hi = std::max(run.Hi, b);
      // Wholly within the span asked, an element is asked over its own.
      run.Top = std::max(run.Top, ElementHeightWithin(e, a, b, run.Top));
    }
    FRuns.push_back(run);
  }
}

Extended TLayerHeights::Highest(Extended lo, Extended hi, Extended none) const {
  Extended top = none;
  if (!FLayer) return top;
  const oLCObject& layer = *FLayer;
  for (size_t k = 1; k + 1 < layer.size(); ++k) {
    if ((k - 1) % kRun == 0 && (k - 1) / kRun < FRuns.size()) {
      const TRun& run = FRuns[(k - 1) / kRun];
      const bool outside = !(lo <= hi) || run.Hi < lo || run.Lo > hi;
      if (outside || (lo <= run.Lo && run.Hi <= hi)) {
        if (!outside) top = std::max(top, run.Top);
        k += kRun - 1;
        continue;
      }
    }
    top = std::max(top, ElementHeightWithin(layer[k], lo, hi, top));
  }
  return top;
}

Extended TNCGenerator::LegRoom(const TMachinePoint& a, const TMachinePoint& b, bool aMayBeClose,
                               bool bMayBeClose) const {
  if (!FCheck || !FCheck->Active()) return kNoMaterial;
  const machining::ZX za{double(a.Z), double(a.X)}, zb{double(b.Z), double(b.X)};
  const TListingCheck::TFixtureRoom room = FCheck->FixtureRoom(za, zb);
  if (room.IntoBar) return -kNoMaterial;
  if (!std::isfinite(room.Distance)) return kNoMaterial;
  Extended need = FFixtureClearance;
  if (aMayBeClose) need = std::min<Extended>(need, FCheck->FixtureRoom(za, za).Distance);
  if (bMayBeClose) need = std::min<Extended>(need, FCheck->FixtureRoom(zb, zb).Distance);
  // A leg as close as an end that stands closer already is what the user
  // left no room for: it moves no nearer.
  if (need < FFixtureClearance && room.Distance >= need - kRoom) return kNoMaterial;
  return std::min<Extended>(room.Distance - need, kNoMaterial);
}

bool TNCGenerator::BoreMouth(const TMachinePoint& p, TMachinePoint& mouth) const {
  if (FMode.FaceTurning || !FCheck || !FCheck->Active()) return false;
  const machining::ZX at{double(p.Z), double(p.X)};
  // Material above the tool on the side of the stock's end: a tool at a
  // face or a shoulder of an outside profile has none there, or cannot go
  // along the axis through it.
  const Extended grid = FMode.Inch ? 0.01 / 25.4L : 0.01L;
  if (MaterialHeight(p.Z + kRoom, p.Z + kRoom + grid) - p.X <= kRoom) return false;
  // In front of the stock's end (or the farthest a profile reaches) by
  // the post's clearance, at least a millimetre.
  mouth = {FMaterial.MaxZ + std::max<Extended>(FFixtureClearance, FMode.Inch ? 1 / 25.4L : 1), p.X};
  return FCheck->DepthAlong(at, {double(mouth.Z), double(mouth.X)}) <= kRoom;
}

bool TNCGenerator::StepAway(const TMachinePoint& p, TMachinePoint& step) const {
  if (FMode.FaceTurning || !FCheck || !FCheck->Active() || (p.Z == FHome.Z && p.X == FHome.X)) return false;
  const machining::ZX at{double(p.Z), double(p.X)};
  const TListingCheck::TFixtureRoom room = FCheck->FixtureRoom(at, at);
  if (!(room.Distance < FFixtureClearance - kRoom)) return false;
  // Away from the chuck to the right, from the tailstock to the left, at
  // the tool's own height, no farther than ten clearances.
  const Extended sign = room.Tailstock ? -1 : 1;
  // Straight off a face across the axis first, by what the clearance
  // lacks (and the room a way keeps beyond it); else in tenths of it.
  for (int k = 0; k <= 100; ++k) {
    step = {p.Z + sign * (k == 0 ? FFixtureClearance + 2 * kRoom - room.Distance : FFixtureClearance * k / 10), p.X};
    const machining::ZX there{double(step.Z), double(step.X)};
    if (FCheck->FixtureRoom(there, there).Distance < FFixtureClearance + kRoom) continue;
    return FCheck->DepthAlong(at, there) <= kRoom && !FCheck->FixtureRoom(at, there).IntoBar;
  }
  return false;
}

Extended TNCGenerator::FaceStep() const {
  return std::max<Extended>(FFixtureClearance, FMode.Inch ? 1 / 25.4L : 1);
}

int TNCGenerator::FaceBeside(const TMachinePoint& p, Extended level) const {
  if (!FCheck || !FCheck->Active()) return 0;
  const machining::Part& part = FCheck->FinishedPart();
  const bool face = FMode.FaceTurning;
  const double u = double(face ? p.X : p.Z), h = double(face ? p.Z : p.X);
  const double lo = std::min(h, double(level)), hi = std::max(h, double(level));
  if (part.Empty() || !(hi > lo)) return 0;
  // A face closer than a hundredth beside the leg is touched: the tool
  // stands where the listing's digits put it, a hair off the drawing. It
  // is a face where the part stands ten times as high there beside the
  // leg: a chamfer or a slope the tool leaves upwards falls away from it.
  const double hair = FMode.Inch ? 0.01 / 25.4 : 0.01;
  int sides = 0;
  for (const int side : {-1, 1}) {
    const double at = u + side * hair;
    if (part.Height(at) == machining::kNone) continue;
    double floor = 0, ceiling = 0;
    part.Band(at, floor, ceiling);
    if (floor == machining::kNone) floor = -std::numeric_limits<double>::infinity();
    if (std::min(hi, ceiling) - std::max(lo, floor) > 10 * hair) sides |= side < 0 ? 1 : 2;
  }
  return sides == 3 ? 2 : sides == 1 ? -1 : sides == 2 ? 1 : 0;
}

bool TNCGenerator::LegAlongPart(const TMachinePoint& a, const TMachinePoint& b) const {
  if (!FCheck || !FCheck->Active()) return false;
  const bool face = FMode.FaceTurning;
  const double ua = double(face ? a.X : a.Z), ha = double(face ? a.Z : a.X);
  const double ub = double(face ? b.X : b.Z), hb = double(face ? b.Z : b.X);
  if (ua == ub) return FaceBeside(a, face ? b.Z : b.X) != 0;
  if (ha != hb) return false;
  const machining::Part& part = FCheck->FinishedPart();
  if (part.Empty()) return false;
  // Along the profile: the part's surface within a tenth of the leg's
  // height somewhere past its start (a rapid that close skims it).
  const double hair = FMode.Inch ? 0.01 / 25.4 : 0.01, near = 10 * hair;
  const double length = std::fabs(ub - ua), sign = ub > ua ? 1 : -1;
  std::vector<double> at;
  if (length > 2 * hair) at.push_back(ua + sign * 2 * hair);
  for (int k = 1; k <= 8; ++k) at.push_back(ua + (ub - ua) * k / 8);
  for (const double u : at) {
    if (part.Height(u) == machining::kNone) continue;
    double floor = 0, ceiling = 0;
    part.Band(u, floor, ceiling);
    if ((floor == machining::kNone || ha >= floor - near) && ha <= ceiling + near) return true;
  }
  return false;
}

bool TNCGenerator::StepOffFace(const TMachinePoint& p, Extended level, TMachinePoint& step) const {
  // Both tools of a two-tool run would step: their ways stay as planned.
  if (FTwoTools) return false;
  const int side = FaceBeside(p, level);
  if (side != -1 && side != 1) return false;
  const bool face = FMode.FaceTurning;
  step = p;
  (face ? step.X : step.Z) -= side * FaceStep();
  TMachinePoint rise = step;
  (face ? rise.Z : rise.X) = level;
  // A step that would run along the part too (the tool stands in an inner
  // corner) or leave the way along another face is no way off it.
  if (LegAlongPart(p, step) || LegAlongPart(step, rise)) return false;
  if (FCheck->DepthAlong({double(p.Z), double(p.X)}, {double(step.Z), double(step.X)}) > kRoom) return false;
  return LegRoom(p, step, true, false) > 0;
}

Extended TNCGenerator::WayClearance(const TMachinePoint& from, const TMachinePoint& to, Extended level,
                                    bool fixtures) const {
  // In drawing terms: the way leaves along y (the radius in longitudinal
  // turning, Z in face turning), runs along x and comes back along y.
  const bool face = FMode.FaceTurning;
  auto along = [face](const TMachinePoint& p) { return face ? p.X : p.Z; };
  auto away = [face](const TMachinePoint& p) { return face ? p.Z : p.X; };
  // Out of a bore and into one along the axis: the way proper runs between
  // the bores' mouths.
  TMachinePoint start = from, end = to, mouth;
  Extended room = kNoMaterial;
  if (BoreMouth(from, mouth) || StepAway(from, mouth) || StepOffFace(from, level, mouth)) {
    start = mouth;
    if (fixtures) room = std::min(room, LegRoom(from, start, true, false));
  }
  if (BoreMouth(to, mouth)) {
    end = mouth;
    if (fixtures) room = std::min(room, LegRoom(end, to, false, true));
  }
  // Along at the level over both ends (the legs out and back lie above
  // the material where it stays clear of it over them), and `end` itself
  // clear of the material below it. Material that ends within kRoom of
  // the way counts as under it: a tool standing at a face of the part
  // leaves it upwards, whichever digit its Z was rounded to.
  // Tool A comes along at the same level, its distance further on; it
  // stays at the level when tool X goes down to `to`.
  Extended clearance = std::min(level - MaterialUnderWay(start, end),
                                away(end) - MaterialHeight(along(end) - kRoom, along(end) + kRoom));
  // A way that goes nowhere moves nothing near them.
  if (fixtures && (from.Z != to.Z || from.X != to.X)) {
    // Each leg as the tool takes it, clear of the chuck and the tailstock.
    TMachinePoint up = start, over = end;
    (face ? up.Z : up.X) = level;
    (face ? over.Z : over.X) = level;
    // Where the listing left the tool it may stand closer; the reference
    // point the user gives keeps the clearance.
    auto home = [this](const TMachinePoint& p) { return p.Z == FHome.Z && p.X == FHome.X; };
    room = std::min({room, LegRoom(start, up, start.Z == from.Z && start.X == from.X && !home(from), false),
                     LegRoom(up, over, false, false),
                     LegRoom(over, end, false, end.Z == to.Z && end.X == to.X && !home(to))});
    if (FTwoTools) {
      TMachinePoint upA = up, overA = over;
      (face ? upA.X : upA.Z) += FToolDistance;
      (face ? overA.X : overA.Z) += FToolDistance;
      room = std::min(room, LegRoom(upA, overA, false, false));
    }
    clearance = std::min(clearance, room);
  }
  return std::isfinite(clearance) ? std::min(clearance, kNoMaterial) : -kNoMaterial;
}

Extended TNCGenerator::ClearestLevel(const TMachinePoint& from, const TMachinePoint& to, std::vector<Extended> levels,
                                     Extended& clearance) const {
  // In longitudinal turning the way runs at the height of the farther of
  // its ends where that keeps clear. In face turning, and where that runs
  // through the material, as close to the material as it can while it
  // keeps clear of it: in front of a face the centre stands on the axis.
  if (!FMode.FaceTurning) {
    const Extended farther = std::max(from.X, to.X);
    clearance = WayClearance(from, to, farther);
    if (clearance > kRoom) return farther;
  }
  // Over the chuck or the tailstock, where they stand in the way, by the
  // post's clearance.
  if (FCheck && FCheck->Active()) {
    const bool face = FMode.FaceTurning;
    const Extended a = face ? from.X : from.Z, b = face ? to.X : to.Z;
    Extended top = FCheck->FixtureTop(double(std::min(a, b)), double(std::max(a, b)));
    if (FTwoTools)
      top = std::max<Extended>(top, FCheck->FixtureTop(double(std::min(a, b) + FToolDistance),
                                                       double(std::max(a, b) + FToolDistance)));
    if (std::isfinite(top)) levels.push_back(top + FFixtureClearance + 2 * kRoom);
  }
  // The lowest of the levels offered with room to spare.
  std::sort(levels.begin(), levels.end());
  for (Extended level : levels) {
    clearance = WayClearance(from, to, level);
    if (clearance > kRoom) return level;
  }
  clearance = WayClearance(from, to, levels.back());
  return levels.back();
}

std::vector<Extended> TNCGenerator::ApproachLevels() const {
  // The approach points of the macro's layer lie outside the part: a way
  // may run at their level.
  std::vector<Extended> levels;
  if (FMacroLayer < 1 || FMacroLayer > 10) return levels;
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  if (!layer.empty()) levels = {layer.front().StartPoint.y, layer.back().EndPoint.y};
  return levels;
}

std::vector<Extended> TNCGenerator::HomeLevels() const {
  const bool face = FMode.FaceTurning;
  const Extended toolAway = face ? FTool.Z : FTool.X;
  std::vector<Extended> levels = {toolAway, face ? FHome.Z : FHome.X};
  for (Extended l : ApproachLevels()) levels.push_back(l);
  // Tool A of a two-tool run leaves at the same level.
  if (FTwoTools && std::isfinite(FToolAAway)) levels.push_back(FToolAAway);
  // The way home never comes nearer to the material than the tool stands.
  for (Extended& l : levels) l = std::max(l, toolAway);
  return levels;
}

void TNCGenerator::PublishToolPosition() {
  // The way home leaves the material first: it never comes nearer to it
  // than the tool stands, and runs at the level of the tool, of the
  // reference point or of an approach point.
  const bool face = FMode.FaceTurning;
  Extended clearance = 0;
  const Extended level = ClearestLevel(FTool, FHome, HomeLevels(), clearance);
  PublishVariable(u"ToolZ", 4, 3, FTool.Z);
  PublishVariable(u"ToolX", 4, 3, FTool.X);
  // The point straight out from the tool at that level.
  PublishVariable(u"AwayZ", 4, 3, face ? level : FTool.Z);
  PublishVariable(u"AwayX", 4, 3, face ? FTool.X : level);
  PublishVariable(u"HomeClear", 4, 3, clearance);
}

void TNCGenerator::PlanApproach(const PosMacro& macro, const TMachinePoint& from, TMachinePoint& target,
                               std::vector<Extended>& levels) const {
  // The point a run's start section comes to: the end of the layer it
  // begins at, at a level its way finds clear. A selection comes along Z
  // at the reference point's diameter to its start (in longitudinal
  // turning) or along X at the approach point's Z in front of the part to
  // its start's radius (in face turning) and feeds in from there. A
  // two-tool run led by tool A from the right comes at the level over
  // tool X's first step (the reference point's diameter, or the left
  // approach point's Z in face turning); its first feed takes both down.
  const bool face = FMode.FaceTurning;
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  const bool selection = macro.SelectionRun();
  const oMyPoint& end = macro.mrunway == 1 ? layer.back().EndPoint : layer.front().StartPoint;
  target = {face ? end.y : end.x, face ? end.x : end.y};
  levels = {face ? from.Z : from.X, face ? target.Z : target.X};
  for (Extended l : ApproachLevels()) levels.push_back(l);
  if (selection) {
    if (face)
      target.X = GetVariable(u"StartX");
    else
      target = {GetVariable(u"StartZ"), FHome.X};
    levels = {face ? target.Z : target.X};
  } else if (macro.TwoTools && macro.mrunway == 1 && VariableExists(u"StartZ")) {
    if (face)
      target = {layer.front().StartPoint.y, GetVariable(u"StartX")};
    else
      target = {GetVariable(u"StartZ"), FHome.X};
    levels = {face ? target.Z : target.X};
  }
}

void TNCGenerator::PublishApproach(const PosMacro& macro) {
  TMachinePoint target;
  std::vector<Extended> levels;
  PlanApproach(macro, FHome, target, levels);
  Extended clearance = 0;
  const Extended level = ClearestLevel(FHome, target, levels, clearance);
  // The point straight out from the reference point at that level.
  const bool face = FMode.FaceTurning;
  PublishVariable(u"ApproachZ", 4, 3, face ? level : FHome.Z);
  PublishVariable(u"ApproachX", 4, 3, face ? FHome.X : level);
  PublishVariable(u"ApproachClear", 4, 3, clearance);
}

namespace {

// A coordinate in a refusal: as the listing's digits would say it, without
// trailing zeros.
String Coordinate(Extended v) {
  String text = FloatToStrF(v, ffFixed, 15, 4);
  if (text.find(u'.') != String::npos) {
    while (text.back() == u'0') text.pop_back();
    if (text.back() == u'.') text.pop_back();
  }
  return text == u"-0" ? String(u"0") : text;
}

}  // namespace

String TNCGenerator::LeadInFault() const {
  if (!FCheck || !FCheck->Active() || !FRunMacro || FMacroLayer < 1 || FMacroLayer > 10) return String();
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  if (layer.size() < 2) return String();
  const bool face = FMode.FaceTurning, right = FRunMacro->mrunway == 1;
  const oLCObjectR& lead = right ? layer.back() : layer.front();
  const oMyPoint point = right ? lead.EndPoint : lead.StartPoint;
  const oMyPoint onPart = right ? lead.StartPoint : lead.EndPoint;
  auto machine = [face](const oMyPoint& p) {
    return face ? machining::ZX{double(p.y), double(p.x)} : machining::ZX{double(p.x), double(p.y)};
  };
  const double partRoom = FCheck->FixtureRoom(machine(onPart), machine(onPart)).Distance;
  // The point itself keeps the clearance; its lead-in keeps it too, or
  // comes no closer than the part's own end where that stands closer.
  auto clear = [&](const oMyPoint& p) {
    if (FCheck->FixtureRoom(machine(p), machine(p)).Distance < FFixtureClearance - kRoom) return false;
    const TListingCheck::TFixtureRoom room = FCheck->FixtureRoom(machine(p), machine(onPart));
    return !room.IntoBar && room.Distance >= std::min<Extended>(FFixtureClearance, partRoom) - kRoom;
  };
  if (clear(point)) return String();
  const TListingCheck::TFixtureRoom met = FCheck->FixtureRoom(machine(point), machine(onPart));
  const bool bar = met.IntoBar && !(FCheck->FixtureRoom(machine(point), machine(point)).Distance < FFixtureClearance - kRoom);
  // The nearest value along the profile, towards the part, whose point
  // and lead-in keep clear; rounded away from the fixture to a whole
  // millimetre (a twentieth of an inch) where that keeps clear too.
  Extended found = std::numeric_limits<Extended>::quiet_NaN();
  constexpr int kSteps = 400;
  for (int k = 1; k <= kSteps && std::isnan(found); ++k) {
    const Extended x = point.x + (onPart.x - point.x) * k / kSteps;
    if (clear({x, point.y})) found = x;
  }
  const String name = right ? MessageOr(352, u"right approach point") : MessageOr(351, u"left approach point");
  auto shown = [](const oMyPoint& p, bool face) {
    return face ? u"Z" + Coordinate(p.y) + u" X" + Coordinate(2 * p.x) : u"Z" + Coordinate(p.x) + u" X" + Coordinate(2 * p.y);
  };
  String where;
  if (!std::isnan(found)) {
    const Extended step = FMode.Inch ? 0.05L : 1;
    const Extended rounded = right ? std::floor(found / step + 1e-9) * step : std::ceil(found / step - 1e-9) * step;
    const Extended value = clear({rounded, point.y}) ? rounded : found;
    // In face turning the drawing's x is the radius: the point moves along X.
    const String axis = face ? u"X" : u"Z";
    where = axis + (right ? u" \u2264 " : u" \u2265 ") + Coordinate(face ? 2 * value : value);
  }
  const String fixture = bar ? MessageOr(288, u"the bar held in the spindle")
                         : met.Tailstock ? MessageOr(289, u"the tailstock")
                                         : MessageOr(287, u"the chuck");
  const String unit = FMode.Inch ? MessageOr(286, u"in") : MessageOr(285, u"mm");
  const String what = bar ? FormatMessageOr(353, u"the lead-in from the %s %s (X as a diameter) runs into %s",
                                            {name, shown(point, face), fixture})
                          : FormatMessageOr(354, u"the %s %s (X as a diameter) or its lead-in comes closer than %s to %s",
                                            {name, shown(point, face), Coordinate(FFixtureClearance) + u" " + unit, fixture});
  if (where.empty())
    return FormatMessageOr(355, u"%s: move the %s in the Points window clear of it", {what, name});
  return FormatMessageOr(356, u"%s: move the %s to %s in the Points window", {what, name, where});
}

String TNCGenerator::BlockedWay(TWayLine way, const TMachinePoint& from, const TMachinePoint& to,
                                const String& toName) const {
  const bool face = FMode.FaceTurning;
  auto along = [face](const TMachinePoint& p) { return face ? p.X : p.Z; };
  auto away = [face](const TMachinePoint& p) { return face ? p.Z : p.X; };
  auto point = [](const TMachinePoint& p) { return u"Z" + Coordinate(p.Z) + u" X" + Coordinate(2 * p.X); };
  // Clear of the material means above a diameter in longitudinal turning,
  // in front of a Z in face turning.
  auto beyond = [face](Extended height) {
    return face ? u"beyond Z" + Coordinate(height) : u"above diameter " + Coordinate(2 * height);
  };
  const Extended underTo = MaterialHeight(along(to) - kRoom, along(to) + kRoom);
  // A selection (and a two-tool run led from the right) comes along Z at
  // the reference point's diameter: there the reference point is in the way.
  const bool atHomeLevel = way == TWayLine::Approach && !face && FRunMacro && FRunMacro->ApproachesFirstStep();
  if (atHomeLevel) {
    const Extended top = MaterialUnderWay(from, to);
    return FormatMessageOr(375, u"the run comes along Z at the reference point's diameter %s to the %s at Z%s through the stock or the part: move the reference point %s",
                           {Coordinate(2 * FHome.X), toName, Coordinate(to.Z), beyond(top)});
  }
  if (away(to) - underTo <= 0) {
    if (way == TWayLine::Home)
      return FormatMessageOr(376, u"the reference point at %s (X as a diameter) lies inside the stock or the part: move it %s",
                             {point(to), beyond(underTo)});
    // An inside contour (its far approach point lies in front of the
    // stock's end, below its surface) is come into along the axis: its
    // lead-in starts where the bore is open at the point's radius.
    if (!face && way == TWayLine::Approach && FCheck && FCheck->Active() && FMacroLayer >= 1 && FMacroLayer <= 10) {
      const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
      const oMyPoint mouth = layer.empty() ? oMyPoint{} : layer.back().EndPoint;
      if (!layer.empty() && mouth.x > FMaterial.StockZ + kRoom && mouth.y < FMaterial.StockX - kRoom) {
        Extended open = FCheck->OpenFrom({double(to.Z), double(to.X)}, {double(FMaterial.MaxZ + 1), double(to.X)});
        // Solid up to the end: the stock's end face, not its last sample.
        if (open > FMaterial.MaxZ - 0.02L / (FMode.Inch ? 25.4L : 1)) open = FMaterial.MaxZ;
        // The model answers at its samples, a hundredth short of a drilled
        // hole's bottom: advise a place the user can type, a whole
        // millimetre (a twentieth of an inch) further in the open.
        const Extended step = FMode.Inch ? 0.05L : 1;
        open = std::ceil(open / step - 1e-9) * step;
        return FormatMessageOr(361, u"the %s %s (X as a diameter) lies inside the stock or the part: for an inside contour let the lead-in start in the bore, beyond Z%s, and come in along the axis",
                               {toName, point(to), Coordinate(open)});
      }
    }
    // Near the stock's far end a lead-in may as well start past it.
    const Extended end = face ? FMaterial.MaxX : FMaterial.MaxZ;
    const String past = along(to) > end / 2
                            ? (face ? u" or outside diameter " + Coordinate(2 * end) : u" or beyond Z" + Coordinate(end))
                            : String();
    return FormatMessageOr(377, u"the %s %s (X as a diameter) lies inside the stock or the part: let the lead-in start %s%s",
                           {toName, point(to), beyond(underTo), past});
  }
  const Extended top = MaterialUnderWay(from, to);
  const String what = way == TWayLine::Home ? u"the tool at " + point(from) + u" to the reference point at " + point(to)
                                            : u"the tool at " + point(from) + u" to the " + toName + u" " + point(to);
  return FormatMessageOr(378, u"the way from %s (X as a diameter) runs through the stock or the part: move the reference point %s",
                         {what, beyond(top)});
}

String TNCGenerator::FixtureBlockedWay(TWayLine way, const TMachinePoint& from, const TMachinePoint& to,
                                       const String& toName, const std::vector<Extended>& levels) const {
  auto point = [](const TMachinePoint& p) { return u"Z" + Coordinate(p.Z) + u" X" + Coordinate(2 * p.X); };
  // What the way at its highest level meets: the bar, or the nearer of
  // the chuck and the tailstock.
  const bool face = FMode.FaceTurning;
  const Extended level = levels.empty() ? (face ? to.Z : to.X) : *std::max_element(levels.begin(), levels.end());
  TMachinePoint up = from, over = to;
  (face ? up.Z : up.X) = level;
  (face ? over.Z : over.X) = level;
  bool bar = false, tailstock = false;
  double nearest = std::numeric_limits<double>::infinity();
  for (const auto& [a, b] : {std::pair{from, up}, std::pair{up, over}, std::pair{over, to}}) {
    const TListingCheck::TFixtureRoom room =
        FCheck->FixtureRoom({double(a.Z), double(a.X)}, {double(b.Z), double(b.X)});
    bar = bar || room.IntoBar;
    if (room.Distance < nearest) {
      nearest = room.Distance;
      tailstock = room.Tailstock;
    }
  }
  const String unit = FMode.Inch ? MessageOr(286, u"in") : MessageOr(285, u"mm");
  const String meets = bar ? MessageOr(357, u"runs into the bar held in the spindle")
                           : FormatMessageOr(358, u"comes closer than %s to %s",
                                             {Coordinate(FFixtureClearance) + u" " + unit,
                                              tailstock ? MessageOr(289, u"the tailstock") : MessageOr(287, u"the chuck")});
  if (way == TWayLine::Home)
    return FormatMessageOr(359, u"the way from the tool at %s to the reference point at %s (X as a diameter) %s: move the reference point clear of it",
                           {point(from), point(to), meets});
  return FormatMessageOr(360, u"the way from the tool at %s to the %s %s (X as a diameter) %s: move the reference point or that point clear of it",
                         {point(from), toName, point(to), meets});
}

void TNCGenerator::EmitRapidLeg(bool alongX, const TMachinePoint& to, bool withA) {
  const char16_t* name = alongX ? (withA ? u"RapidXA" : u"RapidX") : (withA ? u"RapidZA" : u"RapidZ");
  const Integer m = FindPosMacro(name);
  // The file's load makes sure of its rapid macros; a caller that built
  // the tables itself may have left one out.
  if (m < 0 || CamData.Macros[static_cast<size_t>(m)].body.empty())
    Fail(u" - " + FormatMessageOr(362, u"The post-processor has no macro \"%s\" to write the way of \"%s\" with.",
                                  {String(name), FCurrentMacro}));
  PublishVariable(u"WayZ", 4, 3, to.Z);
  PublishVariable(u"WayX", 4, 3, to.X);
  ExpandAndEmit(CamData.Macros[static_cast<size_t>(m)].body.front());
}

void TNCGenerator::EmitWayLegs(const TMachinePoint& tool, const TMachinePoint& target, Extended level) {
  // Out of a bore along the axis first, into one along the axis last; a
  // tool the listing left beside the chuck or the tailstock steps away
  // from it along the axis before it climbs, and so does one standing at a
  // face of the part, which a rapid climbing along it would rub.
  TMachinePoint from = tool, to = target, mouth;
  if (BoreMouth(tool, mouth) || StepAway(tool, mouth) || StepOffFace(tool, level, mouth)) {
    // Along the profile: Z, or X in face turning.
    EmitRapidLeg(mouth.Z == tool.Z, mouth, false);
    from = mouth;
  }
  const bool intoBore = BoreMouth(target, mouth);
  if (intoBore) to = mouth;
  EmitWayLegsBetween(from, to, level);
  if (intoBore) EmitRapidLeg(false, target, false);
}

void TNCGenerator::EmitWayLegsBetween(const TMachinePoint& from, const TMachinePoint& to, Extended level) {
  // Away from the material to the level (tool A of a two-tool run with
  // tool X, wherever it stood: a listing never leaves it to chance), along
  // the profile, and back to the point's own height.
  // A leg to where the listing already has the tool is left out: its
  // values are compared as the listing writes them.
  auto same = [this](bool x, Extended a, Extended b) {
    TVariableRef variable(x ? u"WayX" : u"WayZ");
    return variable.Index() >= 0 ? WrittenValue(variable, &a) == WrittenValue(variable, &b) : a == b;
  };
  const bool face = FMode.FaceTurning;
  TMachinePoint at = from;
  (face ? at.Z : at.X) = level;
  // Tool A standing farther from the material than the level is clear
  // wherever the level is.
  const bool aThere =
      FTwoTools && std::isfinite(FToolAAway) && (FToolAAway > level || same(!face, FToolAAway, level));
  if ((FTwoTools && !aThere) || !same(!face, level, face ? from.Z : from.X))
    EmitRapidLeg(!face, at, FTwoTools && !aThere);
  if (!same(face, face ? to.X : to.Z, face ? at.X : at.Z)) {
    (face ? at.X : at.Z) = face ? to.X : to.Z;
    EmitRapidLeg(face, at, false);
  }
  if (!same(!face, face ? to.Z : to.X, level)) EmitRapidLeg(!face, to, false);
}

void TNCGenerator::EmitWay(TWayLine way) {
  CountLine();
  // Planned against the material as the item's lines so far leave it.
  CheckItemSoFar();
  const TMachinePoint from = FTool;
  TMachinePoint to = FHome;
  std::vector<Extended> levels;
  String toName;
  if (way == TWayLine::Home) {
    levels = HomeLevels();
  } else {
    // From here on the run's tools come and go together.
    FTwoTools = FItemTwoTools;
    if (!FRunMacro)
      Fail(u" - " + FormatMessageOr(363, u"The macro \"%s\" has an approach, which only a run can have.", {FCurrentMacro}));
    PlanApproach(*FRunMacro, from, to, levels);
    toName = FRunMacro->SelectionRun()                          ? u"start of the selection"
             : FRunMacro->TwoTools && FRunMacro->mrunway == 1 ? u"first step of tool X"
                                                              : u"approach point";
  }
  // The run's own approach point: its lead-in is the user's too.
  const bool toApproachPoint = way == TWayLine::Approach && !FRunMacro->ApproachesFirstStep();
  Extended clearance = 0;
  const Extended level = ClearestLevel(from, to, levels, clearance);
  if (clearance <= 0) {
    // Clear of the material at some level: the chuck, the tailstock or the
    // bar is in the way, or the approach point stands too close to them.
    bool materialClear = false;
    for (Extended l : levels) materialClear = materialClear || WayClearance(from, to, l, false) > kRoom;
    if (materialClear) {
      if (toApproachPoint)
        if (const String fault = LeadInFault(); !fault.empty()) Fail(u" - " + fault + u".");
      Fail(u" - " + FixtureBlockedWay(way, from, to, toName, levels) + u".");
    }
    Fail(u" - " + BlockedWay(way, from, to, toName) + u".");
  }
  if (toApproachPoint)
    if (const String fault = LeadInFault(); !fault.empty()) Fail(u" - " + fault + u".");
  EmitWayLegs(from, to, level);
}

void TNCGenerator::CountLine() {
  if (++FExpandedLines > cMaxGeneratedLines)
    Fail(u" - " + FormatMessageOr(364, u"The program exceeds %d lines.", {cMaxGeneratedLines}));
}

void TNCGenerator::FailUnknownVariable(const String& line, const EUnknownVariable& e) {
  Fail(u" - " + FormatMessageOr(365, u"The macro \"%s\" of the definition file names the variable <%s>, which nothing publishes, in the line \"%s\".",
                                {FCurrentMacro, e.Message(), ShownInput(line, 80)}));
}

void TNCGenerator::Expand(const String& line, String& out) {
  try {
    ExpandTemplateLineInto(line, out);
  } catch (const EUnknownVariable& e) {
    FailUnknownVariable(line, e);
  }
}

bool TNCGenerator::ExpandUnlessRefuses(const String& line, String& out) {
  try {
    return ExpandTemplateLineUnlessRefuses(line, out);
  } catch (const EUnknownVariable& e) {
    FailUnknownVariable(line, e);
  }
}

void TNCGenerator::ExpandAndEmit(const String& line) {
  CountLine();
  EmitExpanded(line);
}

void TNCGenerator::EmitExpanded(const String& line) {
  // Expanded into the generator's buffer, which every line reuses.
  String& text = FExpanded;
  const bool refuses = !ExpandUnlessRefuses(line, text);
  if (refuses) Expand(MarkParameterNames(line), text);
  // A line the post-processor marks with '!' refuses the program (a cycle
  // used in the wrong turning mode, say): the rest of the line says why.
  size_t first = 0;
  while (first < text.size() && text[first] <= u' ') ++first;
  if (first < text.size() && text[first] == u'!')
    Fail(u" - " + RefusalInUserWords(Trim(text).substr(1)));
  if (refuses)
    EmitProgramLine(WithoutMarks(text));
  else
    EmitProgramLine(text);
}

String TNCGenerator::ParameterCaption(const String& name) const {
  const String key = UpperCase(name);
  auto find = [&](const oITMItem& item) -> const oCLine* {
    for (const oCLine& p : item.CL)
      if (UpperCase(p.Name) == key) return &p;
    return nullptr;
  };
  if (FCurrentItem)
    if (const oCLine* p = find(*FCurrentItem)) return p->Caption;
  for (const oITMItems* list : {&CamData.UserProgram, &CamData.Catalogue})
    for (const oITMItem& item : *list)
      if (const oCLine* p = find(item)) return p->Caption;
  return String();
}

String TNCGenerator::RefusalInUserWords(const String& text) const {
  std::vector<String> words;
  for (const String& w : SplitString(Trim(text), u" ")) {
    if (w.empty()) continue;
    if (w.size() < 3 || w.front() != kNameMark || w.back() != kNameMark) {
      words.push_back(SentenceWord(WithoutMarks(w)));
      continue;
    }
    const String name = w.substr(1, w.size() - 2);
    const String caption = Trim(ParameterCaption(name));
    if (caption.empty()) {
      words.push_back(name);
      continue;
    }
    // The caption says what the words before the name described ("THE
    // CREST DIAMETER ThD" is "the crest diameter"): they give way to it,
    // the article stays.
    const std::vector<String> said = CaptionWords(caption);
    while (!words.empty()) {
      const String last = UpperCase(words.back());
      if (last == u"THE" || last == u"A" || last == u"AN" || std::find(said.begin(), said.end(), last) == said.end())
        break;
      words.pop_back();
    }
    // Mid-sentence a capitalised caption begins in lower case; "X
    // (diameter)" keeps its axis letter.
    String shown = caption;
    if (shown.size() >= 2 && shown[0] >= u'A' && shown[0] <= u'Z' && shown[1] >= u'a' && shown[1] <= u'z')
      shown[0] = static_cast<Char>(shown[0] + 32);
    words.push_back(shown);
  }
  String out;
  for (const String& w : words) out += (out.empty() ? u"" : u" ") + w;
  return out;
}

namespace {

// Whether the template holds the token '<name>', in any case.
bool HoldsToken(const String& text, std::u16string_view name) {
  const auto upper = [](Char c) { return c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c; };
  for (size_t lt = text.find(u'<'); lt != String::npos; lt = text.find(u'<', lt + 1)) {
    const size_t gt = lt + 1 + name.size();
    if (gt >= text.size() || text[gt] != u'>') continue;
    bool same = true;
    for (size_t k = 0; same && k < name.size(); ++k) same = upper(text[lt + 1 + k]) == upper(name[k]);
    if (same) return true;
  }
  return false;
}

}  // namespace

void TNCGenerator::CheckMoveValues(const PosMacro& macro, const String& moveTemplate) {
  // A contour writes its few templates (the macro's own, which stay as they
  // are while the program is written) move after move: what each holds is
  // looked up once a template.
  if (FTokensOf.Template != &moveTemplate || FTokensOf.Size != moveTemplate.size()) {
    FTokensOf.Template = &moveTemplate;
    FTokensOf.Size = moveTemplate.size();
    FTokensOf.Feed = HoldsToken(moveTemplate, u"Feed");
    FTokensOf.Speed = HoldsToken(moveTemplate, u"Speed");
  }
  for (TVariableRef* ref : {&FVars.Feed, &FVars.Speed}) {
    if (!(ref == &FVars.Feed ? FTokensOf.Feed : FTokensOf.Speed)) continue;
    const String name(ref->Name);
    const Integer i = ref->Index();
    // The value as the listing would write it: a feed too small for its
    // format comes out as F0 just as a missing one comes out as F-1.
    const bool real = i >= 0 && CamData.Variables[i].Value != cUndefinedValue &&
                      CamData.Variables[i].Value != cTextVariableValue && WrittenAboveZero(CamData.Variables[i]);
    if (!real)
      Fail(u" - " + FormatMessageOr(366, u"%s of the macro \"%s\" has no value greater than 0 (%s).",
                                    {String(name), macro.name,
                                     i < 0 ? String(u"none") : FormatVariable(CamData.Variables[i])}));
  }
}

void TNCGenerator::ExpandAndEmitMove(const PosMacro& macro, const String& moveTemplate, const char16_t* kind,
                                     const oMyPoint* from) {
  if (std::all_of(moveTemplate.begin(), moveTemplate.end(), [](Char c) { return c <= u' '; }))
    Fail(u" - " + FormatMessageOr(367, u"The macro \"%s\" has no %s template.", {macro.name, String(kind)}));
  CheckMoveValues(macro, moveTemplate);
  CountLine();
  EmitMove(moveTemplate, from);
}

void TNCGenerator::WrittenValue(TVariableRef& variable, const Extended* value, TWrittenNumber& written) const {
  const Integer i = variable.Index();
  const oVariable* entry = i < 0 ? nullptr : &CamData.Variables[static_cast<size_t>(i)];
  const double v = !entry ? 0 : value ? static_cast<double>(*value) : entry->Value;
  // An undefined value drops its word, a text is no coordinate.
  if (!entry || v == cUndefinedValue || v == cTextVariableValue) {
    written.Word = false;
    written.Decimals = 0;
    written.Short = false;
    written.Units = 0;
    written.Text.clear();
    return;
  }
  WrittenNumberInto(v, entry->SizeZa, written);
}

void TNCGenerator::EmitMove(const String& moveTemplate, const oMyPoint* from) {
  // Written into a position kept from move to move: a run writes one move
  // after another.
  TWrittenPosition& to = FEnds[1 - FWrittenAt];
  PublishedMoveEnd(to);
  // Where the tool stands, as the listing wrote it; compared in place, as
  // the words write the values: rounded only where they lie within a digit
  // or two of each other.
  bool still = false;
  if (FWrittenAtKnown) {
    const TWrittenPosition& at = FEnds[FWrittenAt];
    still = WrittenAlikeFast(at[0], to[0]) && WrittenAlikeFast(at[1], to[1]) && WrittenAlikeFast(at[2], to[2]);
  } else if (from) {
    const Extended z = FMode.FaceTurning ? from->y : from->x;
    const Extended x = FMode.FaceTurning ? from->x : from->y;
    still =
        WrittenAlikeFast(HeldValue(FVars.EndZ, &z), to[0]) && WrittenAlikeFast(HeldValue(FVars.EndX, &x), to[1]);
  }
  // A move whose end, as the listing writes it, is where the tool stands
  // moves nothing, and as an arc a control refuses it (its start and end
  // are one point): a sliver of an element left between a limit and a
  // joint, shorter than the listing's last digit, is left out. The next
  // move starts where the tool stands, within that digit of its own start.
  if (still) return;
  EmitExpanded(moveTemplate);
  FWrittenAt = 1 - FWrittenAt;
  FWrittenAtKnown = true;
}

void TNCGenerator::ExpandAndEmitLines(const TPosLines& lines) {
  for (const String& line : lines) {
    if (const TWayLine way = WayLineOf(line); way != TWayLine::None)
      EmitWay(way);
    else
      ExpandAndEmit(line);
  }
}

void TNCGenerator::Fail(const String& text) {
  const String said = Refusal(text);
  FOutput.Add(Message(100) + u" - " + said);
  throw EGenerationStop(said);
}

String TNCGenerator::Refusal(const String& text) const {
  String reason = Trim(text.starts_with(u" - ") ? text.substr(3) : text);
  // The user finds the item by its place in the program and its caption:
  // two items may share a caption, and a template's own words name no item.
  String subject;
  const oITMItems& items = CamData.UserProgram;
  if (FCurrentItem && !items.empty() && FCurrentItem >= items.data() && FCurrentItem < items.data() + items.size())
    subject = u"Item " + IntToStr(static_cast<Integer>(FCurrentItem - items.data()) + 1) + u", " +
              Trim(FCurrentItem->Caption) + u": ";
  else if (FCurrentItem)
    subject = Trim(FCurrentItem->Caption) + u": ";
  else if (!FCurrentPart.empty())
    subject = FCurrentPart + u": ";
  if (subject.empty() || reason.empty()) return subject + reason;
  // Mid-sentence a reason's first word is written small, unless it is a
  // name ("LayerX") or a caption ("Tool number: ...").
  const size_t blank = reason.find(u' ');
  const String first = reason.substr(0, blank);
  if (first == u"The" || first == u"It" || first == u"A" || first == u"An" || first == u"No" || first == u"Its")
    reason[0] = static_cast<Char>(reason[0] + 32);
  return subject + reason;
}

void TNCGenerator::PublishPoint(const String& zName, const String& xName, const oMyPoint& p) {
  PublishVariable(zName, 4, 3, FMode.FaceTurning ? p.y : p.x);
  PublishVariable(xName, 4, 3, FMode.FaceTurning ? p.x : p.y);
}

void TNCGenerator::BuildLayerCopies(const oLCObjects& layers) {
  for (size_t n = 0; n < layers.size(); ++n) {
    const oLCObject& src = layers[n];
    auto gapAfter = [&src](size_t k) {
      const oMyPoint& end = src[k].EndPoint;
      const oMyPoint& next = src[k + 1].StartPoint;
      return end.x != next.x || end.y != next.y;
    };
    size_t gaps = 0;
    for (size_t k = 0; k + 1 < src.size(); ++k) gaps += gapAfter(k);
    oLCObject& dst = FClosedLayers[n];
    dst.clear();
    // A layer without gaps is followed as the caller holds it: a long
    // layer is not held twice.
    FLayerOf[n] = gaps == 0 ? &src : &dst;
    if (gaps == 0) continue;
    dst.reserve(src.size() + gaps);
    for (size_t k = 0; k + 1 < src.size(); ++k) {
      dst.push_back(src[k]);
      if (gapAfter(k)) {
        // A gap between two elements is closed by a straight move that
        // carries the element's feed, speed and other fields.
        oLCObjectR gap = src[k];
        gap.StartPoint = src[k].EndPoint;
        gap.EndPoint = src[k + 1].StartPoint;
        gap.ObjType = 0;
        dst.push_back(gap);
      }
    }
    dst.push_back(src.back());
  }
  for (size_t n = 0; n < FLayerOf.size(); ++n) FLayerHeights[n].Build(LayerAt(n));
}

const oLCObject& TNCGenerator::UsableLayer(Integer n, const String& variable) {
  if (n < 1 || n > 10) {
    const String caption = Trim(ParameterCaption(variable));
    Fail(u" - " + FormatMessageOr(368, u"%s %d is no layer: choose one of the layers 1 to 10.",
                                  {caption.empty() ? variable : caption, n}));
  }
  const oLCObject& layer = LayerAt(static_cast<size_t>(n - 1));
  if (layer.empty())
    Fail(u" - " + FormatMessageOr(369, u"Layer %d (%s) holds no contour: draw one on it, or choose another layer.",
                                  {n, variable}));
  return layer;
}

void TNCGenerator::ReadDefaultFeedAndSpeed() {
  FDefaultFeed = VariableExists(u"Feed") ? GetVariable(u"Feed") : Extended(-1);
  FDefaultSpeed = VariableExists(u"Speed") ? GetVariable(u"Speed") : Extended(-1);
}

namespace {

// The names a template may use: the definition file's variables, every
// parameter of the catalogue and of the program, and what the generator
// publishes itself. Any other name is a fault of the definition file.
std::set<String> TemplateNames(const oITMItems& items) {
  std::set<String> known;
  for (const oVariable& v : CamData.Variables) known.insert(UpperCase(v.Name));
  for (const oITMItems* list : std::initializer_list<const oITMItems*>{&CamData.Catalogue, &items})
    for (const oITMItem& item : *list)
      for (const oCLine& p : item.CL) known.insert(UpperCase(p.Name));
  for (const char16_t* name :
       {u"ActLineNo", u"BeginX", u"BeginZ", u"CtrI", u"CtrJ", u"EndA", u"EndC", u"EndX", u"EndZ", u"Facing", u"Feed",
        u"FileName", u"FinishX", u"FinishZ", u"HomeX", u"HomeZ", u"Inch", u"NameFile", u"Program", u"Rad", u"Speed",
        u"StartX", u"StartZ", u"Layer", u"LayerA", u"LayerX", u"ToolDiferenc", u"Screw", u"Start", u"End",
        u"StockMaxZ", u"StockMaxX", u"ThMaxX", u"StockLength", u"StockRadius", u"ToolZ", u"ToolX", u"AwayZ", u"AwayX", u"HomeClear", u"ApproachZ", u"ApproachX",
        u"ApproachClear", u"WayZ", u"WayX"})
    known.insert(UpperCase(name));
  // Published only where the definition file states the angle.
  if (CamData.Setup.ThreadInfeed >= 0)
    for (const char16_t* name : {u"ThreadInfeed", u"ThreadInfeedTan"}) known.insert(UpperCase(name));
  return known;
}

// Lets the template expander know the names for as long as it lives.
struct TKnownNames {
  explicit TKnownNames(std::set<String> names) {
    KnownVariableName = [names = std::move(names)](const String& n) { return names.count(UpperCase(n)) > 0; };
  }
  ~TKnownNames() { KnownVariableName = nullptr; }
};

// Whether the item gives the parameter a value of its own.
bool HasOwnValue(const oITMItem& item, const char16_t* name) {
  return std::any_of(item.CL.begin(), item.CL.end(),
                     [name](const oCLine& p) { return !p.IsEmpty && UpperCase(p.Name) == UpperCase(name); });
}

// The layer numbers the item's layer parameters give, 1 .. count.
std::vector<Integer> ItemLayers(const oITMItem& item, size_t count) {
  std::vector<Integer> layers;
  for (const oCLine& p : item.CL) {
    const String name = UpperCase(p.Name);
    if (p.IsEmpty || (name != u"LAYER" && name != u"LAYERX" && name != u"LAYERA")) continue;
    const Integer n = LayerNumberOf(p.Value);
    if (n >= 1 && n <= static_cast<Integer>(count)) layers.push_back(n);
  }
  return layers;
}

}  // namespace

TCompileResult TNCGenerator::Compile(const oLCObjects& layers, const String& drawingPath,
                                     const String& programNumber, const oMyPoint& referencePoint,
                                     const TDrawingMode& mode) {
  const oITMItems& items = CamData.UserProgram;
  BeginCompilation(layers, referencePoint, mode);
  const TKnownNames knownNames(TemplateNames(items));
  try {
    RefuseFaultyDefinitions();
    // The start code may use any item's parameters: all are defined for it,
    // the last item's value winning for a name several items share. The
    // items are then written each with its own parameters and what the
    // items before it left, never with a later item's (see below).
    const oVariables beforeItems = CamData.Variables;
    std::set<String> parameterNames;
    for (const oITMItem& item : items)
      for (const oCLine& p : item.CL) parameterNames.insert(UpperCase(p.Name));
    for (const oITMItem& item : items) LoadItemVariables(item.CL);
    ShowProgress();
    ReadDefaultFeedAndSpeed();
    StartSequenceNumbers();
    CheckParameterValues(items);
    PublishProgramValues(drawingPath, programNumber);
    if (!EmitStartCode()) return {false, u"The postprocessor has no StartCode macro."};

    // A later item's parameter is no parameter of the items before it: its
    // value would take the place of the definition file's or of an earlier
    // item's in every item from the first on.
    ForgetParameters(parameterNames, beforeItems);

    BuildLayerCopies(layers);
    const TMaterialExtent profiles = MaterialExtent(layers, TDrawingMode(mode.Inch, mode.FaceTurning));
    StartTheCheck(items);
    ShowProgress();

    for (const oITMItem& item : items) {
      ShowProgress();
      const Integer m = FindPosMacro(item.Name);
      if (m < 0) return RefuseMissingMacro(item);
      CompileItem(item, CamData.Macros[static_cast<size_t>(m)], profiles, referencePoint);
    }
    EmitEndCode(referencePoint);
  } catch (const EGenerationStop& stop) {
    return {false, stop.Text};
  } catch (const EExpressionError& e) {
    // A value that cannot be computed is not written as a wrong one.
    const String said = Refusal(e.Message());
    FOutput.Add(Message(100) + u" - " + said);
    return {false, said};
  }

  // The last line goes without its sequence number unless the
  // post-processor keeps it, whether an end code wrote it or an item did.
  if (!CamData.Setup.Last && FOutput.Count() > 0 && FLastNumberLength > 0) {
    const Integer last = FOutput.Count() - 1;
    FOutput.SetStrings(last, FOutput.Strings(last).substr(FLastNumberLength));
  }
  return {true, String()};
}

void TNCGenerator::BeginCompilation(const oLCObjects& layers, const oMyPoint& referencePoint,
                                    const TDrawingMode& mode) {
  FMode = mode;
  FOutput.Clear();
  // The tool starts at the reference point.
  FHome = {mode.FaceTurning ? referencePoint.y : referencePoint.x, mode.FaceTurning ? referencePoint.x : referencePoint.y};
  FTool = FHome;
  FTracker = machining::ListingReader({static_cast<double>(FHome.Z), static_cast<double>(FHome.X)}, mode.FaceTurning);
  FTracker.KeepText = false;
  FBodyReader.reset();
  FNumberLetterN = CamData.Setup.Letter == u"N" || CamData.Setup.Letter == u"n";
  FLinesRead = machining::Program();
  // The layers are taken after the start code: until then they are empty.
  for (size_t n = 0; n < FLayerOf.size(); ++n) {
    FClosedLayers[n].clear();
    FLayerOf[n] = &FClosedLayers[n];
  }
  FMaterial = MaterialExtent(layers, mode);
  FFixtureClearance = CamData.Setup.FixtureClearance / (mode.Inch ? 25.4L : 1);
  FCAccumulator = 0;
  FProgressPosition = 0;
  FProgressMax = static_cast<Integer>(CamData.UserProgram.size()) + 2;
  if (FFeedback.OnProgress) FFeedback.OnProgress(Message(10) + u" 0", 0, FProgressMax);
}

void TNCGenerator::RefuseFaultyDefinitions() {
  // A definition file or catalogue with malformed lines compiles nothing.
  if (CamData.PosErrors.empty() && CamData.ItmErrors.empty()) return;
  const std::vector<String>& errors = CamData.PosErrors.empty() ? CamData.ItmErrors : CamData.PosErrors;
  Fail(u" - " + FormatMessageOr(370, u"The post-processor has errors and cannot compile: %s%s",
                                {errors.front(), CamData.PosErrors.size() + CamData.ItmErrors.size() > 1
                                                     ? String(u" (and more)")
                                                     : String()}));
}

void TNCGenerator::StartSequenceNumbers() {
  if (CamData.Setup.Number && (CamData.Setup.SequenceStep <= 0 || CamData.Setup.SequenceStart < 0))
    Fail(u" - " + FormatMessageOr(371, u"The sequence numbers must start at 0 or more and grow by 1 or more (start %d, step %d).",
                                  {CamData.Setup.SequenceStart, CamData.Setup.SequenceStep}));
  PublishVariable(u"ActLineNo", 4, 0, CamData.Setup.SequenceStart);
}

void TNCGenerator::CheckParameterValues(const oITMItems& items) {
  // The listing is written in the drawing's unit; a program item that
  // asks for the other one would cut the part 25.4 times too large or
  // too small.
  for (const oITMItem& item : items)
    for (const oCLine& p : item.CL)
      if (!p.IsEmpty && UpperCase(p.Name) == u"INCH" && (p.Value != 0) != FMode.Inch) {
        FCurrentItem = &item;
        Fail(u" - " + (FMode.Inch ? FormatMessageOr(372, u"%s asks for millimetres, but the drawing is in inches: set it to 1.",
                                                    {Trim(p.Caption)})
                                  : FormatMessageOr(373, u"%s asks for inches, but the drawing is in millimetres: set it to 0.",
                                                    {Trim(p.Caption)})));
      }
  // A stored program may have been edited by hand: a value outside the
  // range its catalogue gives, or a mandatory one left empty, never
  // reaches the listing.
  for (const oITMItem& item : items)
    for (const oCLine& p : item.CL) {
      const String fault = ParameterFault(p);
      if (fault.empty()) continue;
      FCurrentItem = &item;
      Fail(u" - " + Trim(p.Caption) + u": " + fault + u".");
    }
  FCurrentItem = nullptr;
}

void TNCGenerator::PublishProgramValues(const String& drawingPath, const String& programNumber) {
  PublishVariable(u"Inch", 1, 0, FMode.Inch ? 1 : 0);
  PublishVariable(u"Facing", 1, 0, FMode.FaceTurning ? 1 : 0);
  if (CamData.Setup.ThreadInfeed >= 0) {
    const Extended angle = CamData.Setup.ThreadInfeed;
    PublishVariable(u"ThreadInfeed", 2, 4, angle);
    PublishVariable(u"ThreadInfeedTan", 1, 8, std::tan(angle * std::numbers::pi_v<Extended> / 180));
  }
  const String fileName = CommentSafe(DrawingFileName(drawingPath));
  PublishText(u"Program", programNumber.empty() ? String(u"1") : programNumber);
  PublishText(u"FileName", fileName);
  PublishText(u"NameFile", fileName);
}

bool TNCGenerator::EmitStartCode() {
  const Integer start = FindPosMacro(u"StartCode");
  if (start < 0) return false;
  const PosMacro& macro = CamData.Macros[static_cast<size_t>(start)];
  FNumbering = CamData.Setup.First;
  FCurrentMacro = macro.name;
  FCurrentItem = nullptr;
  FCurrentPart = u"Start code";
  // A program whose diameter word is 0 is for a control that reads X as
  // a diameter without being told: its listing has no G07, and is read
  // back as that control reads it.
  const bool alwaysDiameters = VariableExists(u"DiaWord") && GetVariable(u"DiaWord") == 0;
  if (alwaysDiameters) FTracker.AssumeDiameters();
  FAssumeDiameters = alwaysDiameters;
  if (macro.mtype == 0) ExpandAndEmitLines(macro.body);
  return true;
}

void TNCGenerator::StartTheCheck(const oITMItems& items) {
  // The finished part is the deepest of the profiles the runs follow: a
  // run follows a profile because the user wants it cut.
  std::vector<const oLCObject*> partLayers;
  for (const oITMItem& item : items) {
    const Integer m = FindPosMacro(item.Name);
    if (m < 0 || CamData.Macros[m].mtype == 0) continue;
    for (Integer n : ItemLayers(item, FLayerOf.size())) {
      const oLCObject* layer = &LayerAt(static_cast<size_t>(n - 1));
      if (std::find(partLayers.begin(), partLayers.end(), layer) == partLayers.end()) partLayers.push_back(layer);
    }
  }
  if (partLayers.empty()) partLayers.push_back(&LayerAt(0));
  FCheck = std::make_unique<TListingCheck>(FMode, partLayers);
  TellTheCheckTheRuns(items);
  CheckListing(false, 0);
}

TCompileResult TNCGenerator::RefuseMissingMacro(const oITMItem& item) {
  FOutput.Clear();
  // A messages file keeps no blank at the end of a text: the name
  // would stick to its colon.
  String missing = Message(101);
  if (!missing.empty() && missing.back() != u' ') missing += u' ';
  FOutput.Add(Message(100));
  FOutput.Add(missing + item.Name);
  FCurrentItem = &item;
  return {false, Refusal(missing + item.Name)};
}

void TNCGenerator::CompileItem(const oITMItem& item, const PosMacro& macro, const TMaterialExtent& profiles,
                               const oMyPoint& referencePoint) {
  const oITMItems& items = CamData.UserProgram;
  FCheck->BeginItem(static_cast<size_t>(&item - items.data()));
  LoadItemVariables(item.CL);
  // An empty parameter of that name must not take the drawing's mode away.
  PublishVariable(u"Inch", 1, 0, FMode.Inch ? 1 : 0);
  PublishVariable(u"Facing", 1, 0, FMode.FaceTurning ? 1 : 0);
  PublishVariable(u"EndC", 4, 3, FCAccumulator);

  // The item's own layer parameter decides; the definition file's
  // variables only where the item has none.
  const char16_t* layerName = HasOwnValue(item, u"Layer")    ? u"Layer"
                              : HasOwnValue(item, u"LayerX") ? u"LayerX"
                              : VariableExists(u"Layer")     ? u"Layer"
                              : VariableExists(u"LayerX")    ? u"LayerX"
                                                             : nullptr;
  FMacroLayer = layerName ? LayerNumberOf(GetVariable(layerName)) : 1;
  FCurrentMacro = macro.name;
  FCurrentItem = &item;
  const oLCObject& layer = UsableLayer(FMacroLayer, layerName ? layerName : u"Layer");
  PublishPoint(u"BeginZ", u"BeginX", layer.front().StartPoint);
  PublishPoint(u"FinishZ", u"FinishX", layer.back().EndPoint);
  PublishPoint(u"HomeZ", u"HomeX", referencePoint);
  PublishMaterialLeft(item, profiles);
  // The tool a two-tool run changes from goes home alone; both of the
  // run's tools come and go together from its approach on.
  FItemTwoTools = macro.mtype != 0 && macro.TwoTools && VariableExists(u"ToolDiferenc");
  FTwoTools = false;
  FToolDistance = FItemTwoTools ? GetVariable(u"ToolDiferenc") : 0;
  FRunMacro = macro.mtype != 0 ? &macro : nullptr;
  PublishToolPosition();

  const Integer firstLine = FOutput.Count();
  FItemRun = macro.mtype != 0;
  FItemFirstLine = firstLine;
  FItemOffset = macro.oci && VariableExists(u"ToolDiferenc") ? GetVariable(u"ToolDiferenc") : 0;
  // A drill's hole is as wide as the item says its drill is.
  FCheck->SetDrillDiameter(HasOwnValue(item, u"DrD") ? double(GetVariable(u"DrD")) : 0);
  if (macro.mtype == 0) RefuseInsideCycle(item);
  if (macro.mtype == 0)
    ExpandAndEmitLines(macro.body);
  else
    RunMacro(macro);
  if (macro.oci && VariableExists(u"ToolDiferenc"))
    FToolDistances.push_back({firstLine, GetVariable(u"ToolDiferenc")});
  CheckListing(macro.mtype != 0, firstLine,
               macro.oci && VariableExists(u"ToolDiferenc") ? GetVariable(u"ToolDiferenc") : 0);
  const String notice = FCheck->ItemNotice();
  if (!notice.empty()) FNotices.push_back(Refusal(notice));
}

void TNCGenerator::RefuseInsideCycle(const oITMItem& item) {
  // The groove and the thread of the catalogue come in from above the
  // stock: given a diameter inside a bore, the user meant an inside one,
  // which a run along a layer drawn in the bore makes.
  if (FMode.FaceTurning || !FCheck->Active()) return;
  const String caption = Trim(item.Caption);
  if (HasOwnValue(item, u"GrZ") && HasOwnValue(item, u"GrClearD")) {
    const double z = double(GetVariable(u"GrZ")), clear = double(GetVariable(u"GrClearD"));
    if (FCheck->InsideABore(z, z, clear / 2))
      Fail(u" - " + FormatMessageOr(641, u"the item \"%s\" cuts outside grooves only, coming in from above the stock (see its help), and its clear diameter %s lies inside the bore at Z%s: cut an inside groove with a contour run (\"Contour left to right\" or \"Contour right to left\") along a layer that draws the groove in the bore's wall",
                                    {caption, FloatToStrF(clear, ffGeneral, 15, 0), FloatToStrF(z, ffGeneral, 15, 0)}) + u".");
  }
  if (HasOwnValue(item, u"ThZ1") && HasOwnValue(item, u"ThZ2") && HasOwnValue(item, u"ThD")) {
    const double z1 = double(GetVariable(u"ThZ1")), z2 = double(GetVariable(u"ThZ2")), crest = double(GetVariable(u"ThD"));
    if (FCheck->InsideABore(z1, z2, crest / 2))
      Fail(u" - " + FormatMessageOr(642, u"the item \"%s\" cuts outside threads only, coming in from above the stock (see its help), and its crest diameter %s lies inside the bore between Z%s and Z%s: cut an inside thread with a \"Screw\" run along a layer drawn in the bore whose elements carry the thread's pitch as their screw travel",
                                    {caption, FloatToStrF(crest, ffGeneral, 15, 0), FloatToStrF(z1, ffGeneral, 15, 0), FloatToStrF(z2, ffGeneral, 15, 0)}) + u".");
  }
}

void TNCGenerator::PublishMaterialLeft(const oITMItem& item, const TMaterialExtent& profiles) {
  // The height of the material as the listing so far has left the
  // stock (roughing lowers it), and never below a layer's profile.
  const TMaterialExtent& material = FMaterial;
  TMaterialExtent extent = material;
  if (FCheck->Active()) {
    const bool face = FMode.FaceTurning;
    const Extended left = FCheck->HighestBetween(0, face ? material.StockX : material.StockZ);
    (face ? extent.MaxZ : extent.MaxX) = std::max(face ? profiles.MaxZ : profiles.MaxX, left);
  }
  PublishVariable(u"StockMaxZ", 4, 3, extent.MaxZ);
  PublishVariable(u"StockMaxX", 4, 3, extent.MaxX);
  // A thread (an item with a start and an end Z) learns how high the
  // material reaches between them.
  if (HasOwnValue(item, u"ThZ1") && HasOwnValue(item, u"ThZ2"))
    PublishVariable(u"ThMaxX", 4, 3,
                    FMode.FaceTurning ? material.MaxX
                                      : FCheck->HighestBetween(GetVariable(u"ThZ1"), GetVariable(u"ThZ2")));
  PublishVariable(u"StockLength", 4, 3, material.StockZ);
  PublishVariable(u"StockRadius", 4, 3, material.StockX);
}

void TNCGenerator::EmitEndCode(const oMyPoint& referencePoint) {
  const Integer end = FindPosMacro(u"EndCode");
  if (end < 0) return;
  const PosMacro& macro = CamData.Macros[static_cast<size_t>(end)];
  FCurrentMacro = macro.name;
  FCurrentItem = nullptr;
  FCurrentPart = u"End code";
  const Integer firstLine = FOutput.Count();
  FItemRun = false;
  FItemFirstLine = firstLine;
  FItemOffset = 0;
  FTwoTools = FItemTwoTools = false;
  FRunMacro = nullptr;
  // The end code takes the tool home from wherever the program left it.
  PublishPoint(u"HomeZ", u"HomeX", referencePoint);
  PublishToolPosition();
  FCheck->SetDrillDiameter(0);
  if (macro.mtype == 0) ExpandAndEmitLines(macro.body);
  CheckListing(false, firstLine);
}

void TNCGenerator::TellTheCheckTheRuns(const oITMItems& items) {
  // The layers a run names are the layers it finishes; a selection walks
  // its layer from Start to End only. A run of one tool over sampled
  // layers (its line writes no A word: the post's roughing and facing
  // passes) computes its own level above the outline it samples and
  // finishes none: a later pass may find nothing left to cut.
  constexpr double whole = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < items.size(); ++i) {
    const oITMItem& item = items[i];
    const Integer m = FindPosMacro(item.Name);
    if (m < 0 || CamData.Macros[m].mtype == 0) continue;
    const PosMacro& macro = CamData.Macros[m];
    if (macro.oci && !macro.TwoTools) continue;
    const bool selection = macro.SelectionRun();
    double from = -whole, to = whole;
    for (const oCLine& p : item.CL) {
      if (!selection || p.IsEmpty) continue;
      const String name = UpperCase(p.Name);
      if (name == u"START") from = double(p.Value);
      if (name == u"END") to = double(p.Value);
    }
    for (Integer n : ItemLayers(item, FLayerOf.size()))
      FCheck->AddRun(i, LayerAt(static_cast<size_t>(n - 1)), n, from, to, Trim(item.Caption));
  }
}

void TNCGenerator::ForgetParameters(const std::set<String>& parameterNames, const oVariables& beforeItems) {
  for (const String& name : parameterNames) {
    const auto saved = std::find_if(beforeItems.begin(), beforeItems.end(),
                                    [&name](const oVariable& v) { return UpperCase(v.Name) == name; });
    if (saved == beforeItems.end()) {
      DeleteVariable(name);
      continue;
    }
    const Integer i = IndexOfVariable(name);
    if (i >= 0)
      CamData.Variables[static_cast<size_t>(i)] = *saved;
    else
      CamData.Variables.push_back(*saved);
  }
}

void TNCGenerator::CheckListing(bool run, Integer firstLine, Extended secondOffset) {
  const String fault = FCheck->Read(FOutput, FLinesRead, run, secondOffset);
  if (fault.empty()) return;
  while (FOutput.Count() > firstLine) FOutput.Delete(FOutput.Count() - 1);
  Fail(u" - " + fault + u".");
}

void TNCGenerator::RunMacro(const PosMacro& macro) {
  ReadDefaultFeedAndSpeed();
  // The selection is checked, and its first point published, before the
  // start section that moves the tool there.
  if (macro.SelectionRun()) {
    CheckSelection(GetVariable(u"Start"), GetVariable(u"End"));
    PublishSelectionStart(GetVariable(u"Start"), GetVariable(u"End"));
  }
  // The C axis of a 3-D or screw run turns with the screw travel of the
  // layer's elements; without any it stands at 0 and the moves would feed
  // through the profile with the spindle stopped.
  if (!macro.oci && (macro.Type3D || macro.Type3DOnly)) {
    const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
    const bool travel = std::any_of(layer.begin(), layer.end(),
                                    [](const oLCObjectR& e) { return std::isfinite(e.ThreeD) && e.ThreeD != 0; });
    if (!travel)
      Fail(u" - " + FormatMessageOr(374, u"It turns the C axis along the screw travel of layer %d, which has none: its moves would feed through the stock with the spindle stopped. Give the layer's elements a screw travel, or choose a layer that has one.",
                                    {FMacroLayer}));
  }
  // The approach of a two-tool run led from the right ends over tool X's
  // first step: that is published first.
  if (macro.oci) PublishOciStart(macro.mrunway == 1);
  PublishApproach(macro);
  if (macro.StartSection) ExpandAndEmitLines(*macro.StartSection);
  FTwoTools = FItemTwoTools;
  const bool left = macro.mrunway == 1;
  if (macro.oci) {
    RunOci(macro, left);
  } else if (macro.Type3DOnly) {
    RunScrew(macro, left);
  } else if (macro.Type3D) {
    Run3D(macro, left);
  } else if (macro.Select) {
    RunSelection(macro, GetVariable(u"Start"), GetVariable(u"End"));
  } else {
    RunContour(macro, !left);
  }
  // The finalize section leaves from where the run ended.
  PublishToolPosition();
  if (macro.FinalizeSection) ExpandAndEmitLines(*macro.FinalizeSection);
}
