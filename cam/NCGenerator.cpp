#include "cam/NCGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "cam/CamData.h"
#include "cam/NCGeneration.h"
#include "cam/Template.h"
#include "cam/Variables.h"
#include "classlib/Lists.h"
#include "core/TextNum.h"

namespace {

// Texts used when the language's messages file has none: the English
// file's own.
String BuiltInMessage(Integer n) {
  switch (n) {
    case 10: return u"Generating NC program:";
    case 100: return u"Compilation error";
    case 101: return u"Macro missing in the definition file: ";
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

String TNCGenerator::NextSequenceNumber() {
  // A parameter named like the counter may have deleted it.
  Integer i = IndexOfVariable(u"ActLineNo");
  if (i < 0) {
    AddVariable(u"ActLineNo", 4, 0, CamData.Setup.SequenceStart);
    i = static_cast<Integer>(CamData.Variables.size()) - 1;
  }
  // Looked up once for the line: every written line takes a number.
  double& counter = CamData.Variables[static_cast<size_t>(i)].Value;
  const Extended n = counter;
  counter = static_cast<double>(n + CamData.Setup.SequenceStep);
  return CamData.Setup.Letter + IntToStr(Round(n)) + u" ";
}

void TNCGenerator::EmitProgramLine(const String& text) {
  // Whatever a line other than a run's move does, the tool may stand
  // elsewhere after it.
  FWrittenAt.reset();
  if (Trim(text).empty()) return;
  // A condition's branch may leave a blank at the line's end.
  String line = text;
  while (!line.empty() && line.back() <= u' ') line.pop_back();
  // Only a repetition of the whole line is left out: 'G01 X5' after 'G00 X5'
  // is a different move. A left-out line takes no number, so the written
  // lines are numbered in even steps.
  if (FOutput.Count() > 0 && line == FLastBody) return;
  String number;
  if (CamData.Setup.Number && FNumbering)
    number = NextSequenceNumber();
  else
    FNumbering = true;
  FLastNumberLength = number.size();
  TrackToolPosition(line);
  number += line;
  FOutput.Add(number);
  FLastBody = std::move(line);
}

void TNCGenerator::TrackToolPosition(const String& line) {
  // Read as the control reads it, by the reader the check uses; only where
  // the tool ends up is kept.
  FTracker.Read(line, 0, FTrackMoves);
  FTrackMoves.moves.clear();
  FTrackMoves.unknown.clear();
  FTrackMoves.cWhileTurning.clear();
  FTrackMoves.feedWithSpindleStopped.clear();
  FTool = {FTracker.Position().z, FTracker.Position().x};
}

Extended TNCGenerator::WayClearance(const TMachinePoint& from, const TMachinePoint& to, Extended level) const {
  // In drawing terms: the way leaves along y (the radius in longitudinal
  // turning, Z in face turning), runs along x and comes back along y.
  const bool face = FMode.FaceTurning;
  auto along = [face](const TMachinePoint& p) { return face ? p.X : p.Z; };
  auto away = [face](const TMachinePoint& p) { return face ? p.Z : p.X; };
  // The highest the material reaches over x from lo to hi: the stock over
  // its length (its radius in face turning), the profiles of the layers
  // (their approach elements left out) where they run.
  constexpr Extended kNoMaterial = 99999;
  auto highest = [&](Extended lo, Extended hi) {
    const Extended stockAlong = face ? FMaterial.StockX : FMaterial.StockZ;
    const Extended stockAway = face ? FMaterial.StockZ : FMaterial.StockX;
    Extended top = lo <= stockAlong && hi >= 0 && stockAway > 0 ? stockAway : -kNoMaterial;
    for (const oLCObject& layer : FLayers) {
      for (size_t k = 1; k + 1 < layer.size(); ++k) {
        const oLCObjectR& e = layer[k];
        const Extended a = std::max(lo, std::min(e.StartPoint.x, e.EndPoint.x));
        const Extended b = std::min(hi, std::max(e.StartPoint.x, e.EndPoint.x));
        if (!(a <= b)) continue;
        if (e.StartPoint.x == e.EndPoint.x) {
          top = std::max({top, e.StartPoint.y, e.EndPoint.y});
        } else if (e.ObjType == 0) {
          top = std::max({top, LineHeightAtZ(e, a), LineHeightAtZ(e, b)});
        } else {
          top = std::max({top, ArcHeightAtZ(e, a), ArcHeightAtZ(e, b)});
          if (a < e.Center.x && e.Center.x < b) top = std::max(top, ArcHeightAtZ(e, e.Center.x));
        }
      }
    }
    return top;
  };
  // Along at the level over both ends (the legs out and back lie above
  // the material where it stays clear of it over them), and `to` itself
  // clear of the material below it. Material that ends within kRoom of
  // the way counts as under it: a tool standing at a face of the part
  // leaves it upwards, whichever digit its Z was rounded to.
  const Extended lo = std::min(along(from), along(to)) - kRoom, hi = std::max(along(from), along(to)) + kRoom;
  const Extended clearance =
      std::min(level - highest(lo, hi), away(to) - highest(along(to) - kRoom, along(to) + kRoom));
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
  const oLCObject& layer = FLayers[static_cast<size_t>(FMacroLayer - 1)];
  if (!layer.empty()) levels = {layer.front().StartPoint.y, layer.back().EndPoint.y};
  return levels;
}

void TNCGenerator::PublishToolPosition() {
  // The way home leaves the material first: it never comes nearer to it
  // than the tool stands, and runs at the level of the tool, of the
  // reference point or of an approach point.
  const bool face = FMode.FaceTurning;
  const Extended toolAway = face ? FTool.Z : FTool.X, homeAway = face ? FHome.Z : FHome.X;
  std::vector<Extended> levels = {toolAway, homeAway};
  for (Extended l : ApproachLevels()) levels.push_back(l);
  for (Extended& l : levels) l = std::max(l, toolAway);
  Extended clearance = 0;
  const Extended level = ClearestLevel(FTool, FHome, levels, clearance);
  PublishVariable(u"ToolZ", 4, 3, FTool.Z);
  PublishVariable(u"ToolX", 4, 3, FTool.X);
  // The point straight out from the tool at that level.
  PublishVariable(u"AwayZ", 4, 3, face ? level : FTool.Z);
  PublishVariable(u"AwayX", 4, 3, face ? FTool.X : level);
  PublishVariable(u"HomeClear", 4, 3, clearance);
}

void TNCGenerator::PublishApproach(const PosMacro& macro) {
  // The point a run's start section comes to from the reference point:
  // the end of the layer it begins at, at a level its way finds clear. A
  // selection comes along Z at the reference point's diameter to its start
  // (in longitudinal turning) or along X at the approach point's Z in front
  // of the part to its start's radius (in face turning) and feeds in from
  // there.
  const bool face = FMode.FaceTurning;
  const oLCObject& layer = FLayers[static_cast<size_t>(FMacroLayer - 1)];
  const bool selection = macro.Select && !macro.oci && !macro.Type3D && !macro.Type3DOnly;
  const oMyPoint& end = macro.mrunway == 1 ? layer.back().EndPoint : layer.front().StartPoint;
  TMachinePoint target{face ? end.y : end.x, face ? end.x : end.y};
  std::vector<Extended> levels = {face ? FHome.Z : FHome.X, face ? target.Z : target.X};
  for (Extended l : ApproachLevels()) levels.push_back(l);
  if (selection) {
    if (face)
      target.X = GetVariable(u"StartX");
    else
      target = {GetVariable(u"StartZ"), FHome.X};
    levels = {face ? target.Z : target.X};
  }
  Extended clearance = 0;
  const Extended level = ClearestLevel(FHome, target, levels, clearance);
  // The point straight out from the reference point at that level.
  PublishVariable(u"ApproachZ", 4, 3, face ? level : FHome.Z);
  PublishVariable(u"ApproachX", 4, 3, face ? FHome.X : level);
  PublishVariable(u"ApproachClear", 4, 3, clearance);
}

void TNCGenerator::CountLine() {
  if (++FExpandedLines > cMaxGeneratedLines)
    Fail(u" - The program exceeds " + IntToStr(cMaxGeneratedLines) + u" lines.");
}

String TNCGenerator::Expand(const String& line) {
  try {
    return ExpandTemplateLine(line);
  } catch (const EUnknownVariable& e) {
    Fail(u" - The macro \"" + FCurrentMacro + u"\" names the variable <" + e.Message() +
         u">, which nothing publishes, in the line \"" + ShownInput(line, 80) + u"\".");
  }
}

void TNCGenerator::ExpandAndEmit(const String& line) {
  CountLine();
  EmitExpanded(line);
}

void TNCGenerator::EmitExpanded(const String& line) {
  const bool refuses = line.find(u'!') != String::npos;
  const String text = refuses ? Expand(MarkParameterNames(line)) : Expand(line);
  // A line the post-processor marks with '!' refuses the program (a cycle
  // used in the wrong turning mode, say): the rest of the line says why.
  const String trimmed = Trim(text);
  if (!trimmed.empty() && trimmed[0] == u'!')
    Fail(u" - The macro \"" + FCurrentMacro + u"\" cannot be used here: " + RefusalInUserWords(trimmed.substr(1)));
  EmitProgramLine(refuses ? WithoutMarks(text) : text);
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

void TNCGenerator::CheckMoveValues(const PosMacro& macro, const String& moveTemplate) {
  const String upper = UpperCase(moveTemplate);
  for (const char16_t* name : {u"Feed", u"Speed"}) {
    if (upper.find(u"<" + UpperCase(name) + u">") == String::npos) continue;
    const Integer i = IndexOfVariable(name);
    // The value as the listing would write it: a feed too small for its
    // format comes out as F0 just as a missing one comes out as F-1.
    const bool real = i >= 0 && CamData.Variables[i].Value != cUndefinedValue &&
                      CamData.Variables[i].Value != cTextVariableValue &&
                      TextToFloat(FormatVariable(CamData.Variables[i])) > 0;
    if (!real)
      Fail(u" - " + String(name) + u" of the macro \"" + macro.name + u"\" has no value greater than 0 (" +
           (i < 0 ? String(u"none") : FormatVariable(CamData.Variables[i])) + u").");
  }
}

void TNCGenerator::ExpandAndEmitMove(const PosMacro& macro, const String& moveTemplate, const char16_t* kind,
                                     const oMyPoint* from) {
  if (Trim(moveTemplate).empty())
    Fail(u" - The macro \"" + macro.name + u"\" has no " + kind + u" template.");
  CheckMoveValues(macro, moveTemplate);
  CountLine();
  EmitMove(moveTemplate, from);
}

String TNCGenerator::WrittenValue(const char16_t* name, const Extended* value) const {
  const Integer i = IndexOfVariable(name);
  if (i < 0) return String();
  const oVariable& entry = CamData.Variables[static_cast<size_t>(i)];
  oVariable v;
  v.SizeZa = entry.SizeZa;
  v.Value = value ? static_cast<double>(*value) : entry.Value;
  // An undefined value drops its word, a text is no coordinate.
  if (v.Value == cUndefinedValue || v.Value == cTextVariableValue) return String();
  return FormatVariable(v);
}

TNCGenerator::TWrittenPosition TNCGenerator::PublishedMoveEnd() const {
  return {WrittenValue(u"EndZ"), WrittenValue(u"EndX"), WrittenValue(u"EndA")};
}

void TNCGenerator::EmitMove(const String& moveTemplate, const oMyPoint* from) {
  const TWrittenPosition to = PublishedMoveEnd();
  TWrittenPosition at;
  if (FWrittenAt) {
    at = *FWrittenAt;
  } else if (from) {
    const Extended z = FMode.FaceTurning ? from->y : from->x;
    const Extended x = FMode.FaceTurning ? from->x : from->y;
    at = {WrittenValue(u"EndZ", &z), WrittenValue(u"EndX", &x), to[2]};
  }
  // A move whose end, as the listing writes it, is where the tool stands
  // moves nothing, and as an arc a control refuses it (its start and end
  // are one point): a sliver of an element left between a limit and a
  // joint, shorter than the listing's last digit, is left out. The next
  // move starts where the tool stands, within that digit of its own start.
  if ((FWrittenAt || from) && at == to) return;
  EmitExpanded(moveTemplate);
  FWrittenAt = to;
}

void TNCGenerator::ExpandAndEmitLines(const TPosLines& lines) {
  for (const String& line : lines) ExpandAndEmit(line);
}

void TNCGenerator::Fail(const String& text) {
  FOutput.Add(Message(100) + text);
  throw EGenerationStop(Trim(text.starts_with(u" - ") ? text.substr(3) : text));
}

void TNCGenerator::PublishPoint(const String& zName, const String& xName, const oMyPoint& p) {
  PublishVariable(zName, 4, 3, FMode.FaceTurning ? p.y : p.x);
  PublishVariable(xName, 4, 3, FMode.FaceTurning ? p.x : p.y);
}

void TNCGenerator::BuildLayerCopies(const oLCObjects& layers) {
  for (size_t n = 0; n < layers.size(); ++n) {
    const oLCObject& src = layers[n];
    oLCObject& dst = FLayers[n];
    dst.clear();
    // Gaps add elements: reserve for the worst case once.
    dst.reserve(src.empty() ? 0 : 2 * src.size() - 1);
    for (size_t k = 0; k + 1 < src.size(); ++k) {
      dst.push_back(src[k]);
      const oMyPoint& end = src[k].EndPoint;
      const oMyPoint& next = src[k + 1].StartPoint;
      if (end.x != next.x || end.y != next.y) {
        // A gap between two elements is closed by a straight move that
        // carries the element's feed, speed and other fields.
        oLCObjectR gap = src[k];
        gap.StartPoint = end;
        gap.EndPoint = next;
        gap.ObjType = 0;
        dst.push_back(gap);
      }
    }
    if (!src.empty()) dst.push_back(src.back());
  }
}

const oLCObject& TNCGenerator::UsableLayer(Integer n, const String& variable) {
  if (n < 1 || n > 10)
    Fail(u" - " + variable + u" " + IntToStr(n) + u" is no layer (1..10).");
  const oLCObject& layer = FLayers[static_cast<size_t>(n - 1)];
  if (layer.empty()) Fail(u" - Layer " + IntToStr(n) + u" holds no contour.");
  return layer;
}

void TNCGenerator::ReadDefaultFeedAndSpeed() {
  FDefaultFeed = VariableExists(u"Feed") ? GetVariable(u"Feed") : Extended(-1);
  FDefaultSpeed = VariableExists(u"Speed") ? GetVariable(u"Speed") : Extended(-1);
}

TCompileResult TNCGenerator::Compile(const oLCObjects& layers, const String& drawingPath,
                                     const String& programNumber, const oMyPoint& referencePoint,
                                     const TDrawingMode& mode) {
  const oITMItems& items = CamData.UserProgram;
  FMode = mode;
  FOutput.Clear();
  // The tool starts at the reference point.
  FHome = {mode.FaceTurning ? referencePoint.y : referencePoint.x, mode.FaceTurning ? referencePoint.x : referencePoint.y};
  FTool = FHome;
  FTracker = machining::ListingReader({FHome.Z, FHome.X}, mode.FaceTurning);
  FTracker.KeepText = false;
  FMaterial = MaterialExtent(layers, mode);
  FCAccumulator = 0;
  FProgressPosition = 0;
  FProgressMax = static_cast<Integer>(items.size()) + 2;
  if (FFeedback.OnProgress) FFeedback.OnProgress(Message(10) + u" 0", 0, FProgressMax);

  // The names a template may use: the definition file's variables, every
  // parameter of the catalogue and of the program, and what the generator
  // publishes itself. Any other name is a fault of the definition file.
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
        u"ApproachClear"})
    known.insert(UpperCase(name));
  // Published only where the definition file states the angle.
  if (CamData.Setup.ThreadInfeed >= 0)
    for (const char16_t* name : {u"ThreadInfeed", u"ThreadInfeedTan"}) known.insert(UpperCase(name));
  struct TKnownNames {
    explicit TKnownNames(std::set<String> names) {
      KnownVariableName = [names = std::move(names)](const String& n) { return names.count(UpperCase(n)) > 0; };
    }
    ~TKnownNames() { KnownVariableName = nullptr; }
  } knownNames(std::move(known));

  try {
    // A definition file or catalogue with malformed lines compiles nothing.
    if (!CamData.PosErrors.empty() || !CamData.ItmErrors.empty()) {
      const std::vector<String>& errors = CamData.PosErrors.empty() ? CamData.ItmErrors : CamData.PosErrors;
      Fail(u" - The post-processor has errors and cannot compile: " + errors.front() +
           (CamData.PosErrors.size() + CamData.ItmErrors.size() > 1 ? String(u" (and more)") : String()));
    }
    for (const oITMItem& item : items) LoadItemVariables(item.CL);
    ShowProgress();
    ReadDefaultFeedAndSpeed();
    if (CamData.Setup.Number && (CamData.Setup.SequenceStep <= 0 || CamData.Setup.SequenceStart < 0))
      Fail(u" - The sequence numbers must start at 0 or more and grow by 1 or more (start " +
           IntToStr(CamData.Setup.SequenceStart) + u", step " + IntToStr(CamData.Setup.SequenceStep) + u").");
    PublishVariable(u"ActLineNo", 4, 0, CamData.Setup.SequenceStart);

    // The listing is written in the drawing's unit; a program item that
    // asks for the other one would cut the part 25.4 times too large or
    // too small.
    for (const oITMItem& item : items)
      for (const oCLine& p : item.CL)
        if (!p.IsEmpty && UpperCase(p.Name) == u"INCH" && (p.Value != 0) != mode.Inch)
          Fail(u" - The item \"" + item.Caption + u"\" asks for " + (mode.Inch ? u"millimetres" : u"inches") +
               u", but the drawing is in " + (mode.Inch ? u"inches." : u"millimetres."));
    // A stored program may have been edited by hand: a value outside the
    // range its catalogue gives, or a mandatory one left empty, never
    // reaches the listing.
    for (const oITMItem& item : items)
      for (const oCLine& p : item.CL) {
        const String fault = ParameterFault(p);
        if (!fault.empty()) Fail(u" - " + p.Caption + u": " + fault + u" in " + item.Caption);
      }
    PublishVariable(u"Inch", 1, 0, mode.Inch ? 1 : 0);
    PublishVariable(u"Facing", 1, 0, mode.FaceTurning ? 1 : 0);
    if (CamData.Setup.ThreadInfeed >= 0) {
      const Extended angle = CamData.Setup.ThreadInfeed;
      PublishVariable(u"ThreadInfeed", 2, 4, angle);
      PublishVariable(u"ThreadInfeedTan", 1, 8, std::tan(angle * std::numbers::pi_v<Extended> / 180));
    }

    const String fileName = CommentSafe(DrawingFileName(drawingPath));
    PublishText(u"Program", programNumber.empty() ? String(u"1") : programNumber);
    PublishText(u"FileName", fileName);
    PublishText(u"NameFile", fileName);

    const Integer start = FindPosMacro(u"StartCode");
    if (start < 0) return {false, u"The postprocessor has no StartCode macro."};
    FNumbering = CamData.Setup.First;
    FCurrentMacro = CamData.Macros[start].name;
    FCurrentItem = nullptr;
    // A program whose diameter word is 0 is for a control that reads X as
    // a diameter without being told: its listing has no G07, and is read
    // back as that control reads it.
    const bool alwaysDiameters = VariableExists(u"DiaWord") && GetVariable(u"DiaWord") == 0;
    if (alwaysDiameters) FTracker.AssumeDiameters();
    if (CamData.Macros[start].mtype == 0) ExpandAndEmitLines(CamData.Macros[start].body);

    BuildLayerCopies(layers);
    const TMaterialExtent& material = FMaterial;
    // The finished part is the deepest of the profiles the runs follow: a
    // run follows a profile because the user wants it cut.
    std::vector<const oLCObject*> partLayers;
    for (const oITMItem& item : items) {
      const Integer m = FindPosMacro(item.Name);
      if (m < 0 || CamData.Macros[m].mtype == 0) continue;
      for (const oCLine& p : item.CL) {
        const String name = UpperCase(p.Name);
        if (p.IsEmpty || (name != u"LAYER" && name != u"LAYERX" && name != u"LAYERA")) continue;
        const Integer n = LayerNumberOf(p.Value);
        if (n < 1 || n > static_cast<Integer>(FLayers.size())) continue;
        const oLCObject* layer = &FLayers[static_cast<size_t>(n - 1)];
        if (std::find(partLayers.begin(), partLayers.end(), layer) == partLayers.end()) partLayers.push_back(layer);
      }
    }
    if (partLayers.empty()) partLayers.push_back(&FLayers[0]);
    FCheck = std::make_unique<TListingCheck>(mode, partLayers, referencePoint);
    if (alwaysDiameters) FCheck->AssumeDiameters();
    CheckListing(false, 0);
    ShowProgress();

    for (const oITMItem& item : items) {
      ShowProgress();
      const Integer m = FindPosMacro(item.Name);
      if (m < 0) {
        FOutput.Clear();
        FOutput.Add(Message(100));
        FOutput.Add(Message(101) + item.Name);
        return {false, Message(101) + item.Name};
      }
      LoadItemVariables(item.CL);
      // An empty parameter of that name must not take the drawing's mode away.
      PublishVariable(u"Inch", 1, 0, mode.Inch ? 1 : 0);
      PublishVariable(u"Facing", 1, 0, mode.FaceTurning ? 1 : 0);
      PublishVariable(u"EndC", 4, 3, FCAccumulator);

      if (VariableExists(u"Layer"))
        FMacroLayer = LayerNumberOf(GetVariable(u"Layer"));
      else if (VariableExists(u"LayerX"))
        FMacroLayer = LayerNumberOf(GetVariable(u"LayerX"));
      else
        FMacroLayer = 1;
      const PosMacro& macro = CamData.Macros[m];
      FCurrentMacro = item.Caption;
      FCurrentItem = &item;
      const oLCObject& layer = UsableLayer(FMacroLayer, VariableExists(u"Layer") ? u"Layer" : u"LayerX");
      PublishPoint(u"BeginZ", u"BeginX", layer.front().StartPoint);
      PublishPoint(u"FinishZ", u"FinishX", layer.back().EndPoint);
      PublishPoint(u"HomeZ", u"HomeX", referencePoint);
      PublishVariable(u"StockMaxZ", 4, 3, material.MaxZ);
      PublishVariable(u"StockMaxX", 4, 3, material.MaxX);
      // A thread (an item with a start and an end Z) learns how high the
      // material reaches between them.
      bool threadStart = false, threadEnd = false;
      for (const oCLine& p : item.CL) {
        threadStart = threadStart || (!p.IsEmpty && UpperCase(p.Name) == u"THZ1");
        threadEnd = threadEnd || (!p.IsEmpty && UpperCase(p.Name) == u"THZ2");
      }
      if (threadStart && threadEnd)
        PublishVariable(u"ThMaxX", 4, 3,
                        mode.FaceTurning ? material.MaxX
                                         : FCheck->HighestBetween(GetVariable(u"ThZ1"), GetVariable(u"ThZ2")));
      PublishVariable(u"StockLength", 4, 3, material.StockZ);
      PublishVariable(u"StockRadius", 4, 3, material.StockX);
      PublishToolPosition();

      const Integer firstLine = FOutput.Count();
      if (macro.mtype == 0)
        ExpandAndEmitLines(macro.body);
      else
        RunMacro(macro);
      CheckListing(macro.mtype != 0, firstLine,
                   macro.oci && VariableExists(u"ToolDiferenc") ? GetVariable(u"ToolDiferenc") : 0);
    }

    const Integer end = FindPosMacro(u"EndCode");
    if (end < 0) return {true, String()};
    FCurrentMacro = CamData.Macros[end].name;
    const Integer firstLine = FOutput.Count();
    // The end code takes the tool home from wherever the program left it.
    PublishPoint(u"HomeZ", u"HomeX", referencePoint);
    PublishToolPosition();
    FCurrentItem = nullptr;
    if (CamData.Macros[end].mtype == 0) ExpandAndEmitLines(CamData.Macros[end].body);
    CheckListing(false, firstLine);
  } catch (const EGenerationStop& stop) {
    return {false, stop.Text};
  } catch (const EExpressionError& e) {
    // A value that cannot be computed is not written as a wrong one.
    FOutput.Add(Message(100) + u" - " + e.Message());
    return {false, e.Message()};
  }

  // The last line goes without its sequence number unless the
  // post-processor keeps it.
  if (!CamData.Setup.Last && FOutput.Count() > 0 && FLastNumberLength > 0) {
    const Integer last = FOutput.Count() - 1;
    FOutput.SetStrings(last, FOutput.Strings(last).substr(FLastNumberLength));
  }
  return {true, String()};
}

void TNCGenerator::CheckListing(bool run, Integer firstLine, Extended secondOffset) {
  const String fault = FCheck->Read(FOutput, run, secondOffset);
  if (fault.empty()) return;
  while (FOutput.Count() > firstLine) FOutput.Delete(FOutput.Count() - 1);
  Fail(u" - In \"" + FCurrentMacro + u"\" " + fault + u".");
}

void TNCGenerator::RunMacro(const PosMacro& macro) {
  ReadDefaultFeedAndSpeed();
  // The selection is checked, and its first point published, before the
  // start section that moves the tool there.
  if (macro.Select && !macro.oci && !macro.Type3D && !macro.Type3DOnly) {
    CheckSelection(GetVariable(u"Start"), GetVariable(u"End"));
    PublishSelectionStart(GetVariable(u"Start"), GetVariable(u"End"));
  }
  // The C axis of a 3-D or screw run turns with the screw travel of the
  // layer's elements; without any it stands at 0 and the moves would feed
  // through the profile with the spindle stopped.
  if (!macro.oci && (macro.Type3D || macro.Type3DOnly)) {
    const oLCObject& layer = FLayers[static_cast<size_t>(FMacroLayer - 1)];
    const bool travel = std::any_of(layer.begin(), layer.end(),
                                    [](const oLCObjectR& e) { return std::isfinite(e.ThreeD) && e.ThreeD != 0; });
    if (!travel)
      Fail(u" - The macro \"" + FCurrentMacro + u"\" turns the C axis along the screw travel of layer " +
           IntToStr(FMacroLayer) + u", which has none: its moves would feed through the stock with the spindle stopped.");
  }
  PublishApproach(macro);
  if (macro.oci) PublishOciStart(macro.mrunway == 1);
  if (macro.StartSection) ExpandAndEmitLines(*macro.StartSection);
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
