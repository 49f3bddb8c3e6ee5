#include "cam/Compilation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <utility>

#include "cam/CamData.h"
#include "cam/NCGenerator.h"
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

namespace {

TMaterialExtent ExtentOf(const std::vector<const oLCObject*>& layers, const machining::Door& door, const oWHCad& stock) {
  // In drawing terms first: x along the profile, y its height.
  // The stock's width is its length, or its radius in face turning; its
  // height its diameter, or its length (the face at its end).
  Extended maxX = stock.width;
  Extended maxY = door.StockTop(stock.height);
  const Extended stockX = maxX, stockY = maxY;
  auto take = [&](const oMyPoint& p) {
    if (std::isfinite(p.x)) maxX = std::max(maxX, p.x);
    if (std::isfinite(p.y)) maxY = std::max(maxY, p.y);
  };
  for (const oLCObject* layer : layers) {
    // Elements 1 .. last - 1 are the profile; the approach lines lead to
    // points outside the part.
    for (size_t k = 1; k + 1 < layer->size(); ++k) {
      const oLCObjectR& e = (*layer)[k];
      take(e.StartPoint);
      take(e.EndPoint);
      // An arc is highest over its centre when the centre lies between its
      // ends (elements run left to right, one height over each x).
      const Extended lo = std::min(e.StartPoint.x, e.EndPoint.x), hi = std::max(e.StartPoint.x, e.EndPoint.x);
      if (e.ObjType != 0 && lo <= e.Center.x && e.Center.x <= hi)
        take({e.Center.x, machining::Part::ArcHeightAtZ(e, e.Center.x)});
    }
  }
  // Into machine terms at the door.
  TMaterialExtent extent;
  door.Along(extent.MaxZ, extent.MaxX) = maxX;
  door.Height(extent.MaxZ, extent.MaxX) = maxY;
  door.Along(extent.StockZ, extent.StockX) = stockX;
  door.Height(extent.StockZ, extent.StockX) = stockY;
  return extent;
}

}  // namespace

TMaterialExtent MaterialExtent(const oLCObjects& layers, const machining::Setup& setup) {
  std::vector<const oLCObject*> all;
  for (const oLCObject& layer : layers) all.push_back(&layer);
  return ExtentOf(all, setup.Turning, setup.Drawing.Stock);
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
  return CompileProgram(output, layers, drawingPath, programNumber, feedback, machining::BuildSetup(mode, referencePoint));
}

TCompileResult CompileProgram(TStrings& output, const oLCObjects& layers, const String& drawingPath,
                              const String& programNumber, const TCompileFeedback& feedback,
                              const machining::Setup& setup) {
  const TDrawingStock& mode = setup.Drawing;
  // The generator publishes into the post-processor's variable table; what
  // one compilation leaves there (a parameter of an item the next program
  // lacks, the last move, the sequence counter) must not decide the next
  // one. Each starts from the table as the post-processor left it, also when
  // a compilation ends in an exception.
  struct TVariableTableKeeper {
    oVariables Saved = CamData.Variables;
    ~TVariableTableKeeper() { CamData.Variables = std::move(Saved); }
  } keeper;
  output.Clear();
  // A chuck or a tailstock chosen and not read is no fixture the check may
  // leave out: the program is refused, naming it.
  const auto unread = [](machining::Surface which, const String& name, const String& fault) {
    return TCompileResult(false,
                          machining::Word(machining::job::FixtureUnread{.Which = which, .Name = name, .Fault = fault}));
  };
  if (!mode.SpindleFault.empty()) return unread(machining::Surface::Chuck, mode.SpindleName, mode.SpindleFault);
  if (!mode.TailstockFault.empty())
    return unread(machining::Surface::Tailstock, mode.TailstockName, mode.TailstockFault);
  TNCGenerator generator(output, feedback, setup);
  TCompileResult result = generator.Compile(layers, drawingPath, programNumber);
  result.AssumeDiameters = generator.AssumesDiameters();
  result.ToolDistances = generator.ToolDistances();
  // What the check told of the items of a program written whole.
  if (result.Complete) result.Warnings.insert(result.Warnings.end(), generator.Notices().begin(), generator.Notices().end());
  // A post without an end code ends the listing where the last item ends,
  // as it asks: the spindle may be left running, which is told so that it
  // is a choice and not a macro misspelt or lost.
  if (result.Complete && FindPosMacro(u"EndCode") < 0)
    result.Warnings.push_back(FormatMessageOr(
        1085, u"The post-processor %s has no EndCode macro: the listing ends without an end code (no spindle stop, "
              u"coolant off or program end unless the last item writes them)",
        {CamData.PosFileName}));
  const std::vector<String> kept = UnconvertedParameters(CamData.UserProgram);
  if (!kept.empty()) {
    String names;
    for (size_t i = 0; i < kept.size(); ++i) names += (i ? u", " : u"") + kept[i];
    result.Warnings.push_back(FormatMessageOr(
        727, u"Not converted to %s (their unit is unknown), check them: %s",
        {setup.Inch ? MessageOr(728, u"inches") : MessageOr(729, u"millimetres"), names}));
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

std::vector<Extended> TNCGenerator::ApproachLevels() const {
  // The approach points of the macro's layer lie outside the part: a way
  // may run at their level.
  std::vector<Extended> levels;
  if (FMacroLayer < 1 || FMacroLayer > 10) return levels;
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  if (!layer.empty()) levels = {layer.front().StartPoint.y, layer.back().EndPoint.y};
  return levels;
}

machining::Named TNCGenerator::StartHeightFrom(const TWayPoint& start) const {
  if (!FRunMacro || FMacroLayer < 1 || FMacroLayer > 10) return machining::Named::Nothing;
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  if (layer.size() < 2) return machining::Named::Nothing;
  // The start is read back from the listing's digits: a thousandth of the
  // listing's unit apart is the same height.
  auto at = [&start](Extended h) { return std::fabs(start.H - h) <= 1e-3L; };
  if (at(FPlanner.Home().H)) return machining::Named::Nothing;
  if (at(layer.front().StartPoint.y)) return machining::Named::LeftApproachPoint;
  if (at(layer.back().EndPoint.y)) return machining::Named::RightApproachPoint;
  return machining::Named::Nothing;
}

std::vector<Extended> TNCGenerator::HomeLevels() const { return HomeLevels(ToolInProfile().H); }

std::vector<Extended> TNCGenerator::HomeLevels(Extended toolAway) const {
  std::vector<Extended> levels = {toolAway, FPlanner.Home().H};
  for (Extended l : ApproachLevels()) levels.push_back(l);
  // Tool A of a two-tool run leaves at the same level.
  if (const Extended a = FPlanner.ToolAHeight(); FPlanner.TwoTools() && std::isfinite(a)) levels.push_back(a);
  // The way home never comes nearer to the material than the tool stands.
  for (Extended& l : levels) l = std::max(l, toolAway);
  return levels;
}

TWayPlan TNCGenerator::WayHome(const TWayPlanner& ways) {
  const TWayPoint from = ToolInProfile();
  const std::vector<Extended> levels = HomeLevels();
  // The same place to half the listing's last digit: the step off's point
  // as its words wrote it.
  const Extended hair = FSetup.Digit / 2;
  auto same = [hair](Extended a, Extended b) { return std::fabs(a - b) <= hair; };
  const TKeptHome& kept = FKeptHome;
  if (kept.Has && same(kept.From.U, from.U) && same(kept.From.H, from.H) && kept.Levels.size() == levels.size() &&
      same(kept.AHeight, FPlanner.ToolAHeight()) &&
      std::equal(levels.begin(), levels.end(), kept.Levels.begin(), same))
    return kept.Plan;
  return ways.Clearest(from, FPlanner.Home(), levels);
}

void TNCGenerator::PublishToolPosition() {
  SettleHeld();
  // The way home leaves the material first: it never comes nearer to it
  // than the tool stands, and runs at the level of the tool, of the
  // reference point or of an approach point.
  const TWayPlanner& ways = ReadBeforeAsking();
  const TWayPlan way = WayHome(ways);
  PublishVariable(u"ToolZ", 4, 3, FListing.ToolZ());
  PublishVariable(u"ToolX", 4, 3, FListing.ToolX());
  // The point straight out from the tool at that level.
  const TWayPoint away{way.From.U, way.Level};
  PublishVariable(u"AwayZ", 4, 3, FPlanner.Door().MachineZ(away));
  PublishVariable(u"AwayX", 4, 3, FPlanner.Door().MachineX(away));
  PublishVariable(u"HomeClear", 4, 3, way.Clearance);
}

void TNCGenerator::PlanApproach(const TWayPlanner& ways, const PosMacro& macro, const TWayPoint& from, TWayPoint& target,
                                std::vector<Extended>& levels) const {
  // The point a run's start section comes to: the end of the layer it
  // begins at, at a level its way finds clear. A selection comes along the
  // profile at the reference point's height to its start (in longitudinal
  // turning) or across it at the approach point's height in front of the
  // part (in face turning) and feeds in from there. A two-tool run led by
  // tool A from the right comes at the level over tool X's first step (the
  // reference point's diameter, or the left approach point's Z in face
  // turning); its first feed takes both down.
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  const bool selection = macro.SelectionRun();
  const bool atHome = FDoor.FirstStepAtHomeLevel();
  // Where the run starts, as published for its start section.
  auto start = [this] {
    Extended z = GetVariable(u"StartZ"), x = GetVariable(u"StartX");
    return TWayPoint{FDoor.Along(z, x), FDoor.Height(z, x)};
  };
  const oMyPoint& end = macro.mrunway == 1 ? layer.back().EndPoint : layer.front().StartPoint;
  // Drawing points are in the profile's terms already.
  target = {end.x, end.y};
  levels = {from.H, target.H};
  for (Extended l : ApproachLevels()) levels.push_back(l);
  if (selection) {
    // Into a bore the way comes along the axis from in front of it, to
    // the selection's start itself (the planner's last leg): never across
    // the wall.
    const bool inside = FPlanner.InsideLayer(layer);
    const TWayPoint first = start();
    target = {first.U, inside ? first.H : atHome ? FPlanner.Home().H : target.H};
    // Along the axis the way keeps the post's clearance below the bore's
    // wall (or comes inside the drill's hole); the run feeds out from there.
    if (TWayPoint entry; inside && ways.BoreEntry(target, entry)) target = entry;
    levels = {inside ? FPlanner.Home().H : target.H};
    if (!inside) target.H = ClearAbove(ways, target, first.H);
  } else if (macro.TwoTools && macro.mrunway == 1 && VariableExists(u"StartZ")) {
    target = {start().U, atHome ? FPlanner.Home().H : layer.front().StartPoint.y};
    levels = {target.H};
    target.H = ClearAbove(ways, target, start().H);
  } else if (macro.TwoTools && FDoor.ProfileFromTheAxis() && VariableExists(u"StartZ") &&
             VariableExists(u"ToolDiferenc") && target.U + GetVariable(u"ToolDiferenc") < 0) {
    // Over the layer's approach point tool A, the distance nearer the axis,
    // would stand past it: the way comes to the radius the run's first step
    // is at, where tool A stands at the axis or further out.
    target.U = start().U;
  } else if (TWayPoint entry; !macro.TwoTools && FPlanner.InsideLayer(layer) && ways.EntryBesideWall(target, entry)) {
    // A lead-in starting on the wall of the hole the way comes in along:
    // the way keeps the post's clearance below that wall, and the lead-in
    // feeds from there.
    target = entry;
  }
}

Extended TNCGenerator::ClearAbove(const TWayPlanner& ways, const TWayPoint& over, Extended low) const {
  // The run's first feed starts where the way leaves it: not from the
  // height the way comes along at, through the air at cutting feed, but
  // from the post's clearance above the material under it (both tools')
  // and above where the feed goes; never higher than the way comes.
  const Extended clear = std::max(ways.MaterialUnderWay(over, over), low) + FPlanner.Clearance();
  return std::min(over.H, clear);
}

void TNCGenerator::PublishApproach(const PosMacro& macro) {
  const TWayPlanner& ways = ReadBeforeAsking();
  TWayPoint target;
  std::vector<Extended> levels;
  PlanApproach(ways, macro, FPlanner.Home(), target, levels);
  const TWayPlan way = ways.Clearest(FPlanner.Home(), target, levels);
  // The point straight out from the reference point at that level.
  const TWayPoint away{way.From.U, way.Level};
  PublishVariable(u"ApproachZ", 4, 3, FPlanner.Door().MachineZ(away));
  PublishVariable(u"ApproachX", 4, 3, FPlanner.Door().MachineX(away));
  PublishVariable(u"ApproachClear", 4, 3, way.Clearance);
}

String TNCGenerator::LeadInFault() const {
  if (!FRunMacro || FMacroLayer < 1 || FMacroLayer > 10) return String();
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  if (layer.size() < 2) return String();
  const bool right = FRunMacro->mrunway == 1;
  const oLCObjectR& lead = right ? layer.back() : layer.front();
  const oMyPoint& point = right ? lead.EndPoint : lead.StartPoint;
  const oMyPoint& onPart = right ? lead.StartPoint : lead.EndPoint;
  // Drawing points are in the profile's terms.
  return FPlanner.LeadInFault({point.x, point.y}, {onPart.x, onPart.y}, right);
}

void TNCGenerator::EmitRapidLeg(const TWayPoint& to, bool alongProfile, bool withA) {
  const char16_t* name = LegAlongX(alongProfile) ? (withA ? u"RapidXA" : u"RapidX") : (withA ? u"RapidZA" : u"RapidZ");
  const Integer m = FindPosMacro(name);
  // The file's load makes sure of its rapid macros; a caller that built
  // the tables itself may have left one out.
  if (m < 0 || CamData.Macros[static_cast<size_t>(m)].body.empty())
    Fail(u" - " + machining::Word(machining::job::NoWayMacro{.Macro = name, .Item = FCurrentMacro}));
  // A single tool's leg kept back that this one carries on along the same
  // straight line, the same way, the same axis moving alone and nothing
  // written between, is taken back: the two are one rapid from where the
  // kept one began, over the very points the two passed. A leg that turns
  // back stays: the point it reached is where the way meant the tool to
  // be (down over a drill's hole, say), whatever comes after it.
  const bool alongX = LegAlongX(alongProfile);
  const bool single = !FPlanner.TwoTools();
  PublishVariable(u"WayZ", 4, 3, FPlanner.Door().MachineZ(to));
  PublishVariable(u"WayX", 4, 3, FPlanner.Door().MachineX(to));
  if (single && !withA && FListing.KeepsBack() && !FKeptLeg.WithA && FKeptLeg.AlongX == alongX &&
      CarriesOn(FKeptLeg.From, ToolInProfile(), to, FKeptLeg.MayTurnBack)) {
    // Only where both lines say nothing but a rapid along that axis: a
    // post's rapid macro may write more than the move.
    const Char axis = alongX ? u'X' : u'Z';
    String text;
    Expand(CamData.Macros[static_cast<size_t>(m)].body.front(), text);
    if (FListing.KeptRapidAxis() == axis && TListing::RapidAxisAlone(text) == axis && FListing.TakeBackKept()) {
      // Back to where the kept one began: the tool is there already.
      const TWayPoint at = ToolInProfile();
      const Extended hair = FSetup.Digit / 2;
      if (std::fabs(at.U - to.U) <= hair && std::fabs(at.H - to.H) <= hair) {
        FLastLeg = {false, alongX, withA, at};
        return;
      }
    }
  }
  const TWayPoint from = ToolInProfile();
  const Integer before = FListing.Count();
  FListing.WritingWay(true);
  try {
    ExpandAndEmit(CamData.Macros[static_cast<size_t>(m)].body.front());
  } catch (...) {
    FListing.WritingWay(false);
    throw;
  }
  FListing.WritingWay(false);
  FLastLeg = {FListing.Count() > before, alongX, withA, from};
  // Kept back until the next line: a leg after it may carry it on.
  if (single && FLastLeg.Written) {
    FListing.KeepLastBack();
    FKeptLeg = FLastLeg;
  }
}

bool TNCGenerator::CarriesOn(const TWayPoint& from, const TWayPoint& at, const TWayPoint& to, bool back) const {
  // Within half the listing's last digit the same coordinate.
  const Extended hair = FSetup.Digit / 2;
  auto same = [hair](Extended a, Extended b, Extended c) {
    return std::fabs(a - b) <= hair && std::fabs(b - c) <= hair;
  };
  auto onward = [hair, back](Extended a, Extended b, Extended c) {
    return back || (b - a > hair && c - b > hair) || (a - b > hair && b - c > hair);
  };
  return (same(from.U, at.U, to.U) && onward(from.H, at.H, to.H)) ||
         (same(from.H, at.H, to.H) && onward(from.U, at.U, to.U));
}

void TNCGenerator::EmitWayLegs(const TWayPlan& way) {
  // A leg to where the listing already has the tool is left out: its
  // values are compared as the listing writes them. Tool A of a two-tool
  // run goes to the level with tool X, wherever it stood: a listing never
  // leaves it to chance.
  // Whether a leg along the profile (or away from it) ends where the
  // listing has the tool, in the word it writes.
  auto same = [this](bool alongProfile, Extended a, Extended b) {
    TVariableRef variable(LegAlongX(alongProfile) ? u"WayX" : u"WayZ");
    return variable.Index() >= 0 ? WrittenValue(variable, &a) == WrittenValue(variable, &b) : a == b;
  };
  const bool twoTools = FPlanner.TwoTools();
  // Tool A standing farther from the material than the level is clear
  // wherever the level is.
  const Extended a = FPlanner.ToolAHeight();
  const bool aThere = twoTools && std::isfinite(a) && (a > way.Level || same(false, a, way.Level));
  for (const TWayLeg& leg : way.Legs) {
    switch (leg.Kind) {
      case TWayLeg::Kind::Off:
      case TWayLeg::Kind::In:
        EmitRapidLeg(leg.To, true, false);
        break;
      case TWayLeg::Kind::Aside:
        EmitRapidLeg(leg.To, false, leg.CarriesA);
        break;
      case TWayLeg::Kind::Up:
        if ((twoTools && (!aThere || leg.CarriesA)) || !same(false, leg.To.H, leg.From.H))
          EmitRapidLeg(leg.To, false, twoTools && (!aThere || leg.CarriesA));
        break;
      case TWayLeg::Kind::Over:
        if (!same(true, leg.To.U, leg.From.U)) EmitRapidLeg(leg.To, true, false);
        break;
      case TWayLeg::Kind::Down:
        if (!same(false, leg.To.H, leg.From.H)) EmitRapidLeg(leg.To, false, leg.CarriesA);
        break;
    }
  }
}

TWayPoint TNCGenerator::WayToPoint(const String& line) {
  // The words as the listing would write them: the way ends where the
  // cycle's own lines take the tool from.
  String text;
  Expand(line.substr(8), text);
  Extended z = 0, x = 0;
  bool hasZ = false, hasX = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char letter = text[i];
    if ((letter != u'Z' && letter != u'X' && letter != u'z' && letter != u'x') || (i > 0 && text[i - 1] != u' '))
      continue;
    size_t end = i + 1;
    while (end < text.size() && text[end] != u' ') ++end;
    const std::u16string_view digits(text.data() + i + 1, end - i - 1);
    // One number and nothing else: "1.2.3" or "5-2" is no point, not 1.2
    // or whatever the text reader would make of it.
    std::string narrow;
    bool number = !digits.empty() && digits != cUndefinedResult;
    for (const Char c : digits) {
      number = number && ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-');
      narrow.push_back(static_cast<char>(c));
    }
    if (!number || !IsNumberText(narrow)) continue;
    const bool isZ = letter == u'Z' || letter == u'z';
    (isZ ? z : x) = TextSpanToFloat(digits);
    (isZ ? hasZ : hasX) = true;
  }
  if (!hasZ || !hasX)
    Fail(u" - " +
         machining::Word(machining::job::WayPointUnnamed{.Line = ShownInput(line, 80), .Macro = FCurrentMacro}));
  return FPlanner.Door().InProfile<TWayPoint>(z, x / 2);
}

Extended TNCGenerator::ToolAApproachHeight(const TWayPlanner& ways, const TWayPoint& over, Extended level) const {
  const Extended none = std::numeric_limits<Extended>::quiet_NaN();
  if (!std::isfinite(static_cast<double>(FOciFirstA)) || !Model() || !Model()->Active()) return none;
  const machining::Model& material = ways.Material();
  const machining::Door& door = FPlanner.Door();
  const double clearance = static_cast<double>(FPlanner.Clearance());
  // What the check reads back from the rounded words keeps the clearance.
  const double within = clearance + 2 * Model()->Grid() + EntryPlace();
  const double u = double(over.U) + FListing.ToolADistance();
  auto clear = [&](Extended h) { return !material.PassesWithin({u, double(level)}, {u, double(h)}, within); };
  // In whole steps of the entry's place, no nearer the material: the same
  // height in either unit.
  const Extended step = EntryPlace();
  auto placed = [&](Extended h) {
    for (int up = 0; up < 2; ++up) {
      const TWayPoint p{over.U, h + up * step};
      const TWayPoint q = door.InProfile<TWayPoint>(std::nearbyint(door.MachineZ(p) / step) * step,
                                                    std::nearbyint(2 * door.MachineX(p) / step) * step / 2);
      if (q.H >= h) return q.H;
    }
    return h + step;
  };
  Extended a = placed(FOciFirstA + FPlanner.Clearance());
  if (!(a < level) || !clear(level)) return none;
  if (!clear(a)) {
    // The lowest clear height over the column between the two, to a
    // millionth of the way.
    Extended lo = a, hi = level;
    for (int i = 0; i < 20; ++i) {
      const Extended mid = (lo + hi) / 2;
      (clear(mid) ? hi : lo) = mid;
    }
    a = placed(hi);
    if (!(a < level) || !clear(a)) return none;
  }
  return a;
}

void TNCGenerator::EmitHeldApproach() {
  if (!FHeldApproach.Has) return;
  FHeldApproach.Has = false;
  EmitWayLegs(FHeldApproach.Plan);
}

void TNCGenerator::EmitWay(TWayLine way, const String& line) {
  FListing.CountLine();
  LeaveAir();
  SettleHeld();
  FEntering = false;
  if (way == TWayLine::Approach && FSelectionIdle) {
    FAirWatch = false;
    return;
  }
  const TWayPoint from = ToolInProfile();
  TWayPoint to = FPlanner.Home();
  std::vector<Extended> levels;
  machining::Named toName = machining::Named::Nothing;
  if (way == TWayLine::Home) {
    levels = HomeLevels();
  } else if (way == TWayLine::To) {
    // A cycle's start: over whatever stands in the way at the tool's level
    // or a higher one, then down at the cycle's own Z (across the axis at
    // its own X in face turning).
    to = WayToPoint(line);
    levels = {from.H, to.H};
    toName = machining::Named::CycleStart;
  } else {
    // From here on the run's tools come and go together: the lines before
    // are read as tool X's alone first.
    FListing.ReadWaitingLines();
    FPlanner.SetTools(FItemTwoTools);
    if (!FRunMacro)
      Fail(u" - " + machining::Word(machining::job::ApproachOutsideRun{.Macro = FCurrentMacro}));
    PlanApproach(ReadBeforeAsking(), *FRunMacro, from, to, levels);
    toName = FRunMacro->SelectionRun()                          ? machining::Named::SelectionStart
             : FRunMacro->TwoTools && FRunMacro->mrunway == 1 ? machining::Named::ToolXFirstStep
                                                              : machining::Named::ApproachPoint;
  }
  // The run's own approach point: its lead-in is the user's too.
  const bool toApproachPoint = way == TWayLine::Approach && !FRunMacro->ApproachesFirstStep();
  const TWayPlanner& ways = ReadBeforeAsking();
  TWayPlan plan = way == TWayLine::Home ? WayHome(ways) : ways.Clearest(from, to, levels);
  FKeptHome.Has = false;
  // Tool A leading comes down with tool X, both to the clearance above
  // the material, before their first feed. Led by tool X, tool A comes
  // down with it too wherever its way down and the approach point's
  // height keep the clearance from the material and the fixtures, rather
  // than at feed from the level.
  auto aComesDown = [&] {
    if (!FRunMacro->TwoTools || !Model() || !Model()->Active()) return false;
    const Extended clearance = FPlanner.Clearance();
    if (ways.MaterialUnderWay(to, to) + clearance > to.H) return false;
    const double u = double(to.U) + FListing.ToolADistance();
    return !ways.Material().PassesWithin({u, double(plan.Level)}, {u, double(to.H)}, double(clearance));
  };
  if (way == TWayLine::Approach && FPlanner.TwoTools()) {
    if (FRunMacro->ApproachesFirstStep() || aComesDown()) {
      for (TWayLeg& leg : plan.Legs)
        if (leg.Kind == TWayLeg::Kind::Down) leg.CarriesA = true;
    } else if (!plan.Legs.empty() && plan.Legs.back().Kind == TWayLeg::Kind::Down && FRunMacro->oci) {
      // The approach point stands too near the material for tool A to come
      // down to it with tool X: the first feed would bring it down through
      // air. It comes with tool X, on its way down, to the clearance over
      // where its own path begins, and tool X goes on down alone.
      const TWayLeg down = plan.Legs.back();
      const Extended a = ToolAApproachHeight(ways, down.To, down.From.H);
      if (std::isfinite(static_cast<double>(a)) && a < down.From.H && a > down.To.H) {
        TWayPlan split = plan;
        TWayLeg& both = split.Legs.back();
        both.To.H = a;
        both.ToMayBeClose = false;
        both.CarriesA = true;
        TWayLeg alone = down;
        alone.From.H = a;
        alone.FromMayBeClose = false;
        alone.CarriesA = false;
        split.Legs.push_back(alone);
        if (ways.Clear(split)) plan = std::move(split);
      }
    }
  }
  if (!ways.Clear(plan)) {
    // Clear of the material at some level: the chuck, the tailstock or the
    // bar is in the way, or the approach point stands too close to them.
    if (ways.ClearOfTheMaterial(from, to, levels)) {
      if (toApproachPoint)
        if (const String fault = LeadInFault(); !fault.empty()) RefuseWay(fault);
      RefuseWay(ways.FixtureBlocked(way, from, to, toName, levels));
    }
    // An inside selection comes along the axis into a bore: where the
    // stock has none yet, a hole is what it needs.
    if (way == TWayLine::Approach)
      if (const String bore = SelectionBoreFault(ways); !bore.empty()) RefuseWay(bore);
    // A selection (and a two-tool run led from the right) comes along Z
    // at the reference point's diameter.
    const bool atHomeLevel =
        way == TWayLine::Approach && FDoor.FirstStepAtHomeLevel() && FRunMacro && FRunMacro->ApproachesFirstStep();
    const oLCObject* layer =
        FMacroLayer >= 1 && FMacroLayer <= 10 ? &LayerAt(static_cast<size_t>(FMacroLayer - 1)) : nullptr;
    // A run's cycle that starts at one of its approach points' height (a
    // screw's passes in face turning go from one to the next at the left
    // one's Z) comes down to it from no other level: that point is the
    // one to move.
    const machining::Named heightFrom = way == TWayLine::To ? StartHeightFrom(to) : machining::Named::Nothing;
    RefuseWay(ways.Blocked(way, from, to, toName, atHomeLevel, layer, heightFrom));
  }
  if (toApproachPoint)
    if (const String fault = LeadInFault(); !fault.empty()) RefuseWay(fault);
  FLastLeg.Written = false;
  FHeldApproach.Has = false;
  // A two-tool run's approach that is the last line before its steps: the
  // legs from its level on wait for the run's way in (see RunOci).
  if (way == TWayLine::Approach && FPlanner.TwoTools() && FRunMacro->oci && Model() && Model()->Active() &&
      FRunMacro->StartSection && !FRunMacro->StartSection->empty() && &FRunMacro->StartSection->back() == &line) {
    const auto level = std::find_if(plan.Legs.begin(), plan.Legs.end(), [](const TWayLeg& leg) {
      return leg.Kind == TWayLeg::Kind::Over || leg.Kind == TWayLeg::Kind::Down || leg.Kind == TWayLeg::Kind::In;
    });
    if (level != plan.Legs.end()) {
      FHeldApproach.Has = true;
      FHeldApproach.Plan = plan;
      FHeldApproach.Plan.Legs.assign(level, plan.Legs.end());
      plan.Legs.erase(level, plan.Legs.end());
    }
  }
  EmitWayLegs(plan);
  // A selection comes down over its start to where its first feed is
  // entered, which the way in finds only from the feeds after it: a leg
  // to the entry along the same axis, on or a hair back, makes one rapid
  // with the way's last, not two.
  // So does a way along the axis into a bore: where the way in turns
  // back out along the hole to come in beside the path, the tool goes no
  // deeper than that way needs.
  if (way == TWayLine::Approach && !FPlanner.TwoTools() && FListing.KeepsBack() &&
      (FRunMacro->SelectionRun() || (!plan.Legs.empty() && plan.Legs.back().Kind == TWayLeg::Kind::In)))
    FKeptLeg.MayTurnBack = true;
  // The run's feeds begin where they come near the material.
  FEntering = way == TWayLine::Approach;
  // A single tool's feeds are watched from its way in, in either turning
  // mode. A two-tool run's are written as they come: watched, each would
  // be expanded, read and measured ahead of the listing for both tools,
  // which costs more than writing it does.
  FAirWatch = FEntering && !FPlanner.TwoTools();
  FAirArmed = false;
  FAirBefore = true;
  FAirEnteredFor = false;
  FAirStep = nullptr;
  FAirStepArc = false;
  FAirStepArcOf = nullptr;
  FArcElement = nullptr;
  FEnterSkipped = false;
}

namespace {

// The step a run's entry point is written in, in millimetres: half a
// thousandth of an inch, which a millimetre listing and an inch listing
// both write (and a control's reading prints) as it is, so that the
// entry is the same point in either unit; and the margin beyond the
// clearance it keeps, more than half that step.
constexpr double kEntryPlaceMm = 0.0127;
constexpr double kEntryMarginMm = 0.007;
// The least layer a run's feed takes where it comes after the run's
// material: thinner is the scallop a sampled curve leaves.
constexpr double kAirLeastMm = 0.05;
// How much farther than the clearance a run steps off where its material
// ends: more than a step of the model's stock, the same in either unit.
constexpr double kStepOffMarginMm = 0.1;

// The point `t` of the way from p to q.
machining::UH PointAlong(const machining::UH& p, const machining::UH& q, double t) {
  return machining::UH{p.U + t * (q.U - p.U), p.H + t * (q.H - p.H)};
}

// Whether the feed from p to the path's point q takes material deeper than
// a step before it comes within a step of q. The path's point is a word as
// the listing wrote it, which may stand a rounding error inside the face
// where the material begins (in one unit and not the other): the sliver
// between is no material the feed takes, however deep it reaches across.
bool TakesBeforeItsEnd(const machining::Model& material, const machining::UH& p, const machining::UH& q,
                       Extended step) {
  const double length = std::hypot(q.U - p.U, q.H - p.H);
  if (!(length > double(step))) return false;
  return material.DepthAlong(p, PointAlong(p, q, 1 - double(step) / length)) > double(step);
}

}  // namespace

bool TNCGenerator::EnterAtClearance(const String& moveTemplate) {
  if (!Model() || !Model()->Active()) {
    FEntering = false;
    return true;
  }
  String text;
  Expand(moveTemplate, text);
  return EnterAlong(text, &moveTemplate);
}

bool TNCGenerator::WayToEntry(const TWayPlanner& ways, const TWayPoint& tool, const TWayPoint& p, TWayPlan& plan,
                              bool everyLegDown) const {
  plan = ways.Clearest(tool, p, {tool.H, p.H});
  if (FPlanner.TwoTools())
    for (TWayLeg& leg : plan.Legs)
      if (leg.Kind == TWayLeg::Kind::Down ||
          (everyLegDown && (leg.Kind == TWayLeg::Kind::Aside || leg.Kind == TWayLeg::Kind::Up) && leg.To.H < leg.From.H))
        leg.CarriesA = true;
  return ways.Clear(plan);
}

bool TNCGenerator::EnterSkipped(const TWayPlanner& ways, const TWayPoint& tool) {
  TWayPlan plan;
  if (FEnterSkipped && WayToEntry(ways, tool, {FEnterFrom.U, FEnterFrom.H}, plan, false)) EmitWayLegs(plan);
  return true;
}

bool TNCGenerator::EnterAlong(const String& text, const String* moveTemplate) {
  FEntering = false;
  const TWayPlanner& ways = ReadBeforeAsking();
  const machining::Model& material = ways.Material();
  const TWayPoint tool = ToolInProfile();
  const bool twoTools = FPlanner.TwoTools();
  TWayPlan plan;
  auto wayTo = [&](const TWayPoint& p) { return WayToEntry(ways, tool, p, plan, false); };
  auto enterSkipped = [&] { return EnterSkipped(ways, tool); };
  // The move as the control reads it from where the listing leaves the
  // tools; only a straight feed is followed (an arc begun part of the way
  // along would be another arc).
  const TListing::THeldFeeds& heldFeeds = FListing.Held();
  const bool held = !heldFeeds.Empty();
  TListing::TFeed m;
  if (!FListing.ReadsAsFeed(text, m)) {
    if (held) {
      ReleaseHeld();
      return true;
    }
    return enterSkipped();
  }
  // The path as the run meant it: from where the feeds left out (or held
  // back) would have left each tool.
  const machining::UH x0 = held ? heldFeeds.To : FEnterSkipped ? FEnterFrom : Model()->InProfile(m.From),
                      x1 = Model()->InProfile(m.To);
  const machining::UH a0 = FEnterSkipped ? FEnterFromA : Model()->InProfile(m.AFrom), a1 = Model()->InProfile(m.ATo);
  const auto on = PointAlong;
  // The clearance, a step of the model's stock and a little more, the same
  // length in either unit: the entry's words, rounded to their place, keep
  // it from the stock as read back.
  const double clearance = static_cast<double>(FPlanner.Clearance());
  const double within = clearance + Model()->Grid() + kEntryMarginMm / Model()->Unit();
  // Whether a tool comes within the clearance of the material (or of the
  // chuck, the bar or the tailstock) before `t` of the move.
  auto near = [&](double t) {
    return material.PassesWithin(x0, on(x0, x1, t), within) ||
           (twoTools && material.PassesWithin(a0, on(a0, a1, t), within));
  };
  // Where along the move a tool first comes within the clearance, found to
  // a millionth of the move: finer than the step its point is written in.
  auto firstNear = [&] {
    double lo = 0;
    if (near(0)) return lo;
    double hi = 1;
    for (int i = 0; i < 20; ++i) {
      const double mid = (lo + hi) / 2;
      (near(mid) ? hi : lo) = mid;
    }
    return lo;
  };
  // Whether the move takes material: one down across the profile, where
  // its own column's material reaches above its lower end (the wall
  // beside it, which it runs along, it does not take); any other, where
  // it runs through the stock by more than the sliver a rounded word
  // leaves (as where it comes in beside the path). Down across the
  // profile, `sliver` more of the column is no material it takes.
  auto takesAny = [&](double sliver = 0) {
    if (x0.U == x1.U && x1.H < x0.H) return LowerTopBeside(material, x0.U) > x1.H + sliver;
    return material.DepthAlong(x0, x1) > material.Digit();
  };
  // A lead-in the user starts on the stock's outline as given, within the
  // clearance of its end or its top, keeps its drawn way in: the tool is
  // at the material there already. Where the run then goes on along the
  // bar's skin before it takes material or finishes the part, though, the
  // lead-in is as much air as that stretch: it is held with the feeds
  // after it, and written as drawn only where they are.
  const double along = FPlanner.StockAlong(), away = FPlanner.StockAway();
  const bool atEnd = std::min(std::fabs(x0.U), std::fabs(x0.U - along)) <= within && x0.H <= away + within;
  const bool atTop = std::fabs(x0.H - away) <= within && x0.U >= -within && x0.U <= along + within;
  if (!FEnterSkipped && !held && (atEnd || atTop)) {
    // Down onto the top, what a rounded word leaves below the skin is no
    // material it takes.
    if (moveTemplate && !twoTools && !takesAny(material.Digit())) {
      Hold(text, x1, 0, true);
      FEntering = true;
      return false;
    }
    FAirBefore = false;
    return true;
  }
  if (moveTemplate && !twoTools) {
    // Along the material, taking none of it: held back, unless too many
    // are held already. A pass's climb after feeds held along the material
    // runs up the wall beside the one they came along: it takes material
    // only where the material on both sides of it stands above its foot, as
    // a feed watched after the run's material would (grazing the wall would
    // end the hold and write all of it). A contour's climb up the part's
    // wall finishes it and is written as it comes. One that finishes the
    // part after feeds held along the bar's skin is come to beside its path
    // from its start, as where a run's material begins again: a second
    // finish over surfaces already cut is written whole from there.
    const bool nearEnd = near(1);
    const bool sampled = FRunMacro && FRunMacro->oci;
    const bool climb = sampled && held && x0.U == x1.U && x1.H > x0.H;
    const bool takes =
        nearEnd && (climb ? LowerTopBeside(material, x0.U) > x0.H + material.Digit() : takesAny(material.Digit()));
    if (held && nearEnd && !takes && !sampled && FinishesThePart(material, x0, x1)) {
      if (!EnterOffPath(material, x0, x1, *moveTemplate, heldFeeds.Length, true)) ReleaseHeld();
      return true;
    }
    // Once held, a feed that leaves the material through air is held too:
    // the run has taken nothing yet, and may take nothing at all. The
    // first feed to come near that finishes the part (over what an earlier
    // run cut) is the run's own surface: it is entered where it comes
    // near, as one that takes material is, not held to be left out.
    const bool finishesFirst = !held && nearEnd && !takes && !sampled && FinishesThePart(material, x0, x1);
    if ((nearEnd || held) && !takes && !finishesFirst && heldFeeds.Lines.size() < 4096) {
      // From where it comes within the clearance.
      Hold(text, x1, (held ? 1 : 1 - firstNear()) * std::hypot(x1.U - x0.U, x1.H - x0.H), true);
      FEntering = true;
      return false;
    }
    if (held) {
      if (takes && EnterOffPath(material, x0, x1, *moveTemplate, heldFeeds.Length)) return FAirEnteredFor = true;
      ReleaseHeld();
      return true;
    }
  }
  if (!near(1)) {
    // Through air all along: left out where a way goes past it.
    if (!wayTo({x1.U, x1.H})) return enterSkipped();
    FEntering = FEnterSkipped = true;
    FEnterFrom = x1;
    FEnterFromA = a1;
    if (FListing.Checking()) FListing.Check().FeedLeftOut();
    return false;
  }
  const double t = firstNear();
  // A first feed that runs along the material before it takes some, the
  // same as feeds held back along it.
  if (moveTemplate && !twoTools && takesAny() &&
      EnterOffPath(material, x0, x1, *moveTemplate, -t * std::hypot(x1.U - x0.U, x1.H - x0.H)))
    return FAirEnteredFor = true;
  return EnterAtEntry(ways, tool, x0, x1, a0, a1, t);
}

bool TNCGenerator::EnterAtEntry(const TWayPlanner& ways, const TWayPoint& tool, const machining::UH& x0,
                                const machining::UH& x1, const machining::UH& a0, const machining::UH& a1, double t) {
  const machining::Model& material = ways.Material();
  const bool twoTools = FPlanner.TwoTools();
  const double clearance = static_cast<double>(FPlanner.Clearance());
  TWayPlan plan;
  auto wayTo = [&](const TWayPoint& p, bool everyLegDown = false) {
    return WayToEntry(ways, tool, p, plan, everyLegDown);
  };
  auto enterSkipped = [&] { return EnterSkipped(ways, tool); };
  const machining::UH x = PointAlong(x0, x1, t), a = PointAlong(a0, a1, t);
  // Tool A comes down with tool X, at its height (a way places it nowhere
  // else): where its own path lies higher there, both come to that height
  // and tool X goes on down alone.
  // The point is written in whole steps (X as a diameter) where the path
  // runs across that axis, else where the path stands: the feed from it is
  // the one read back.
  const TWayPoint exact{x.U, x.H};
  const machining::Door& door = FPlanner.Door();
  const Extended step = kEntryPlaceMm / Model()->Unit();
  const machining::ZX from = Model()->Machine(x0), to = Model()->Machine(x1);
  auto placed = [step](Extended v, double a, double b) {
    return a == b ? Extended(a) : std::nearbyint(v / step) * step;
  };
  const TWayPoint entry = door.InProfile<TWayPoint>(placed(door.MachineZ(exact), from.z, to.z),
                                                    placed(2 * door.MachineX(exact), 2 * from.x, 2 * to.x) / 2);
  if (std::hypot(static_cast<double>(entry.U - tool.U), static_cast<double>(entry.H - tool.H)) <= clearance / 50)
    return true;
  // The way to `p` with tool A riding down every leg with tool X, to its
  // height, where tool A's legs keep the clearance from the material as
  // tool X's do (the planner holds them to the fixtures alone) and one of
  // them takes it to that height; else with tool A on the legs down from
  // the level alone (false: no way keeps clear). `must`: tool A has to come
  // down with it.
  auto withA = [&](const TWayPoint& p, bool must) {
    if (twoTools && wayTo(p, true)) {
      const double td = FListing.ToolADistance();
      bool clear = true, there = false;
      for (const TWayLeg& leg : plan.Legs) {
        if (!leg.CarriesA) continue;
        clear = clear && !material.PassesWithin({double(leg.From.U) + td, double(leg.From.H)},
                                               {double(leg.To.U) + td, double(leg.To.H)}, clearance);
        there = there || (leg.Kind != TWayLeg::Kind::Over && leg.To.H == p.H && leg.From.H != leg.To.H);
      }
      if (clear && there) return true;
    }
    return !must && wayTo(p);
  };
  // Where tool A's own path lies lower there (by more than the entry's
  // rounding), both come down to its height and tool X goes back up alone:
  // tool A feeds from its clearance, not from tool X's height. Where tool X
  // cannot stand that low, tool A comes with it to its height.
  if (twoTools && a.H < entry.H - clearance / 50) {
    const TWayPoint below{entry.U, a.H};
    const machining::UH low{double(below.U), double(below.H)}, high{double(entry.U), double(entry.H)};
    if (withA(below, true) && material.DepthAlong(low, high) == 0 && !material.PassesWithin(low, low, clearance)) {
      EmitWayLegs(plan);
      EmitRapidLeg(entry, false, false);
      return true;
    }
  }
  if (!twoTools || !(a.H > entry.H)) {
    if (!withA(entry, false)) return enterSkipped();
    EmitWayLegs(plan);
    return true;
  }
  // Tool A's own move runs straight across the profile, down to no higher
  // than tool X's entry (a lead-in drawn square to the profile from the
  // approach point's height): where its way down with tool X to that
  // height keeps the clearance, it comes down with tool X, not at feed
  // through air from its height at tool X's entry.
  if (std::fabs(a1.U - a0.U) <= clearance / 50 && !(a1.H > entry.H) && withA(entry, true)) {
    EmitWayLegs(plan);
    return true;
  }
  const TWayPoint above{entry.U, a.H};
  const machining::UH top{double(above.U), double(above.H)}, bottom{double(entry.U), double(entry.H)};
  if (!withA(above, false) || material.DepthAlong(top, bottom) > 0) return enterSkipped();
  EmitWayLegs(plan);
  EmitRapidLeg(entry, false, false);
  return true;
}

double TNCGenerator::LowerTopBeside(const machining::Model& material, double u) const {
  const double step = Model()->Grid();
  double lower = std::numeric_limits<double>::infinity();
  for (const double at : {u - step, u + step}) {
    // Beyond the stock's ends none.
    double top = 0, inner = 0;
    if (!material.NearestMaterial(at, top, inner)) top = machining::kNone;
    lower = std::min(lower, top);
  }
  return lower;
}

bool TNCGenerator::EnterOffPath(const machining::Model& material, const machining::UH& x0, const machining::UH& x1,
                                const String& moveTemplate, double before, bool fromStart) {
  TWayPlan plan;
  std::vector<String> feeds;
  size_t fresh = 0;
  if (!FindOffPath(material, x0, x1, moveTemplate, before, ToolInProfile(), plan, feeds, fresh, fromStart))
    return false;
  FListing.DropHeld();
  EmitWayLegs(plan);
  EmitFeedsIn(feeds, fresh);
  return true;
}

void TNCGenerator::EmitFeedsIn(const std::vector<String>& feeds, size_t fresh) {
  for (size_t k = 0; k < feeds.size(); ++k) {
    if (k < fresh) FListing.CountLine();
    EmitProgramLine(feeds[k]);
  }
}

bool TNCGenerator::FindOffPath(const machining::Model& material, const machining::UH& x0, const machining::UH& x1,
                               const String& moveTemplate, double before, const TWayPoint& tool, TWayPlan& plan,
                               std::vector<String>& feeds, size_t& fresh, bool fromStart) {
  const double clearance = static_cast<double>(FPlanner.Clearance());
  const double within = clearance + Model()->Grid() + kEntryMarginMm / Model()->Unit();
  auto on = [&](double t) { return PointAlong(x0, x1, t); };
  // Where the path first takes material: down a wall across the profile,
  // where it meets the material's top beside the wall (the wall it runs
  // along is no material it takes); else to a millionth of the move. A
  // sliver thinner than the listing's last digit is what a rounded word
  // left, which the two units leave apart: no material, so that either
  // unit comes in at the same point.
  // A feed that finishes the part from its start (the part's surface
  // where a run has cut it) begins there: it is written whole.
  double lo = 0;
  if (fromStart) {
    lo = 0;
  } else if (x0.U == x1.U) {
    const double top = LowerTopBeside(material, x0.U);
    // A wall down from the bar's own top, where the pass ran along it,
    // takes material from its start.
    if (!(x1.H < x0.H) || !(top < x0.H + material.Digit() && top > x1.H)) return false;
    lo = std::max(0.0, (x0.H - top) / (x0.H - x1.H));
  } else {
    double hi = 1;
    for (int i = 0; i < 20; ++i) {
      const double mid = (lo + hi) / 2;
      (material.DepthAlong(x0, on(mid)) > material.Digit() ? hi : lo) = mid;
    }
  }
  // Within a step or two of the model's positions of an end of the move,
  // that end: the path's own point.
  const double length = std::hypot(x1.U - x0.U, x1.H - x0.H);
  if (length > 0 && lo * length <= 2 * Model()->Grid()) lo = 0;
  if (length > 0 && (1 - lo) * length <= 2 * Model()->Grid()) lo = 1;
  // Along the material no farther than the clearance: the way in as any.
  if (before + lo * length <= within + clearance) return false;
  // The point on the path (a point beside it would cut below it), in
  // whole steps where the path runs across that axis (X as a diameter),
  // as the entry's: found on the material as each unit's digits left it,
  // it is the same point in either unit only once placed. Its ends are the
  // path's own points.
  const machining::Door& door = FPlanner.Door();
  const Extended step = kEntryPlaceMm / Model()->Unit();
  auto placed = [step](Extended v) { return std::nearbyint(v / step) * step; };
  const machining::ZX from = Model()->Machine(x0), to = Model()->Machine(x1);
  auto onPath = [&](const machining::UH& p) {
    const machining::ZX m = Model()->Machine(p);
    const TWayPoint w = door.InProfile<TWayPoint>(from.z == to.z ? Extended(m.z) : placed(m.z),
                                                  from.x == to.x ? Extended(m.x) : placed(2 * m.x) / 2);
    return machining::UH{double(w.U), double(w.H)};
  };
  const machining::UH pu = lo == 0 ? x0 : lo == 1 ? x1 : onPath(on(lo));
  std::vector<machining::UH> points = {pu};
  // Where a feed along the profile takes material from its start, at the
  // foot of a face across it (a pass along a diameter from the bar's
  // face, through what the run before it left there), and no point
  // beside the path keeps clear, the tool comes to the top of that corner
  // and feeds down the face, taking nothing, to the path. All of what
  // stands over the path there is stock: the part lies below it (not the
  // wall of a bore over it).
  if (x0.U != x1.U && lo == 0 && !material.FinishedPart().Empty()) {
    double top = 0, inner = 0, floor = 0, ceiling = 0;
    const double ahead = pu.U + (x1.U > x0.U ? 1 : -1) * Model()->Grid();
    material.FinishedPart().Band(ahead, floor, ceiling);
    // Where that feeds less through air than the path would.
    const double in = std::sqrt(2.0) * double(Extended(within) + step);
    // The feed down the face runs along the wall ahead of it, which it
    // does not take: beside it, on the side it comes from, the column is
    // open down to the path (the wall may stand a digit either side of the
    // model's position in one unit and on it in the other).
    if (material.NearestMaterial(ahead, top, inner) && pu.H >= ceiling - double(step) && top > pu.H + double(step) &&
        in + (top - pu.H) < before && LowerTopBeside(material, pu.U) <= pu.H + double(step)) {
      const machining::ZX foot = Model()->Machine(pu), m = Model()->Machine({pu.U, top});
      const TWayPoint corner = door.InProfile<TWayPoint>(m.z == foot.z ? Extended(m.z) : placed(m.z),
                                                         m.x == foot.x ? Extended(m.x) : placed(2 * m.x) / 2);
      points.push_back({pu.U, double(corner.H)});
    }
  }
  const TWayPlanner& ways = ReadBeforeAsking();
  // The point beside the path stands off it by whole steps, as the step
  // off does: the same length in either unit, so that the point is the
  // same to the listing's last digit.
  const Extended off = std::ceil(Extended(within) / step - 1e-9) * step + step;
  for (const machining::UH& qu : points) {
    // The feeds to it and on to the path, in the run's own words, as the
    // control reads them: they take the tool where the path takes
    // material, wherever it comes from.
    feeds.clear();
    for (const machining::UH& to : {qu, pu}) {
      if (!feeds.empty() && to.H == qu.H) break;
      String feed;
      if (!FeedTo(moveTemplate, TWayPoint{to.U, to.H}, feed) || !(MissedBy(feed, to) <= Model()->Grid())) return false;
      feeds.push_back(feed);
    }
    fresh = feeds.size();
    if (ClearBeside(material, ways, qu, off, fromStart, tool, plan)) return true;
  }
  // Where the path's entry lies in a corner, and none of those is clear,
  // the tool comes out of the corner: a point along its bisector, one feed
  // from it to the entry. Only where the move goes on into the material
  // from there: an entry at the move's end, that takes a sliver at most,
  // would feed on from the corner along what has been cut before.
  auto outOfCorner = [&] {
    if (!(lo < 1)) return false;
    feeds.clear();
    String feed;
    if (!FeedTo(moveTemplate, TWayPoint{pu.U, pu.H}, feed) || !(MissedBy(feed, pu) <= Model()->Grid())) return false;
    feeds.push_back(feed);
    return AlongTheBisector(material, ways, pu, off, tool, plan);
  };
  // Where the material begins again in a corner (the foot of a wall, with
  // the stock an earlier pass left on the other side), no point beside it
  // keeps clear: the path comes into it only along itself. The tool comes
  // back up the held feeds to the last of their ends beside which a point
  // keeps clear, comes in there and feeds the held ones from it on. So
  // long as it leaves out more than it feeds again; a finish from its
  // start is written whole from there as it is.
  // The held ones lead to the move's start, from which the move itself
  // goes on as drawn: no point placed on it, which may lie off a curve.
  const TListing::THeldFeeds& held = FListing.Held();
  if (fromStart || held.Ends.size() != held.Lines.size()) return outOfCorner();
  double back = lo * length;
  machining::UH after = x0;
  for (size_t i = held.Ends.size(); i-- > 0;) {
    const machining::UH& qu = held.Ends[i];
    back += std::hypot(after.U - qu.U, after.H - qu.H);
    after = qu;
    if (before + lo * length - back <= within + clearance) break;
    feeds.clear();
    String feed;
    if (!FeedTo(moveTemplate, TWayPoint{qu.U, qu.H}, feed) || !(MissedBy(feed, qu) <= Model()->Grid())) continue;
    feeds.push_back(feed);
    fresh = feeds.size();
    feeds.insert(feeds.end(), held.Lines.begin() + std::ptrdiff_t(i + 1), held.Lines.end());
    if (ClearBeside(material, ways, qu, off, fromStart, tool, plan)) return true;
  }
  return outOfCorner();
}

bool TNCGenerator::ClearBeside(const machining::Model& material, const TWayPlanner& ways, const machining::UH& qu,
                               Extended off, bool fromStart, const TWayPoint& tool, TWayPlan& plan) {
  const double clearance = static_cast<double>(FPlanner.Clearance());
  const machining::Door& door = FPlanner.Door();
  const Extended step = kEntryPlaceMm / Model()->Unit();
  auto placed = [step](Extended v) { return std::nearbyint(v / step) * step; };
  // Beside the path, on either side, the clearance above the material
  // there: a point that keeps it, a clear way to it, a feed from it that
  // takes nothing (but the step the points are written in).
  // Placed from the path's point in whole steps, and off it by whole
  // steps.
  const machining::ZX qm = Model()->Machine(qu);
  const TWayPoint q = door.InProfile<TWayPoint>(placed(qm.z), placed(2 * qm.x) / 2);
  for (const int side : {1, -1}) {
    TWayPoint e{q.U + side * off, q.H + off};
    machining::UH eu{double(e.U), double(e.H)};
    if (material.PassesWithin(eu, eu, clearance) || TakesBeforeItsEnd(material, eu, qu, step)) continue;
    // A finish from its start comes from no point beside a corner with
    // no material under it (off a face a first finish has cut): the feed
    // from it would run through air before it came within the clearance.
    if (fromStart && !material.PassesWithin(eu, eu, double(off + step))) continue;
    // Where the material lies farther from the point than it stands off
    // the path (beside a slope it stands off along both axes; beside a
    // corner the floor the run before left may run on lower under it),
    // the point comes in along its feed until it stands that far off the
    // material as the listing has left it, in whole steps: the feed from
    // it comes near the material at once.
    // Step by step along both axes at once, so that it stays placed; the
    // last step before it would come nearer than that. The point and the
    // surfaces earlier entries and steps off left stand on the same
    // steps, so that it may stand that far off exactly, which each unit
    // rounds to its own side: judged half a step inside, both stop alike.
    if (!material.PassesWithin(eu, eu, double(off + step))) {
      bool reached = false;
      for (int k = 1; !reached && k * step < off; ++k) {
        const TWayPoint nearer{e.U - side * step, e.H - step};
        const machining::UH nu{double(nearer.U), double(nearer.H)};
        reached = material.PassesWithin(nu, nu, double(off - step / 2));
        if (!reached) {
          e = nearer;
          eu = nu;
        }
      }
      if (!reached) continue;
    }
    if (WayBeside(ways, tool, e, off, plan)) return true;
  }
  return false;
}

bool TNCGenerator::WayBeside(const TWayPlanner& ways, const TWayPoint& tool, const TWayPoint& e, Extended off,
                             TWayPlan& plan) const {
  const Extended step = kEntryPlaceMm / Model()->Unit();
  // At the tool's height or the point's, else over the material between
  // them by as much as the point stands over the path.
  plan = ways.Clearest(tool, e, {tool.H, e.H});
  if (ways.Clear(plan)) return true;
  const Extended over = std::nearbyint((ways.MaterialUnderWay(tool, e) + off) / step) * step;
  plan = ways.Clearest(tool, e, {tool.H, e.H, over});
  return ways.Clear(plan);
}

bool TNCGenerator::AlongTheBisector(const machining::Model& material, const TWayPlanner& ways, const machining::UH& qu,
                                    Extended off, const TWayPoint& tool, TWayPlan& plan) const {
  const Extended step = kEntryPlaceMm / Model()->Unit();
  auto placed = [step](Extended v) { return std::nearbyint(v / step) * step; };
  const machining::ZX qm = Model()->Machine(qu);
  const TWayPoint q = FPlanner.Door().InProfile<TWayPoint>(placed(qm.z), placed(2 * qm.x) / 2);
  // The corner's opening, as the material shows it: round the point, on
  // the side the points beside the path stand, the directions in which a
  // point twice as far out stands farthest from the material, to within a
  // step. Their middle, to half a degree, is the bisector; the same in
  // either unit, whose digits leave the walls a hair apart.
  const double reach = 2 * double(off);
  std::array<double, 361> clear{};
  double most = 0;
  for (size_t i = 0; i < clear.size(); ++i) {
    const double a = double(i) * std::numbers::pi / 360;
    clear[i] = material.Clearance({qu.U + reach * std::cos(a), qu.H + reach * std::sin(a)}, reach);
    most = std::max(most, clear[i]);
  }
  // Open to a half plane, or nearly: no corner (a step off a flat surface
  // is as near as either diagonal point).
  if (!(most < reach * std::sin(80 * std::numbers::pi / 180))) return false;
  double sum = 0;
  int count = 0;
  for (size_t i = 0; i < clear.size(); ++i)
    if (clear[i] >= most - double(step)) {
      sum += double(i);
      ++count;
    }
  const double a = std::nearbyint(sum / count) * std::numbers::pi / 360;
  const double du = std::cos(a), dh = std::sin(a);
  // Out along it in whole steps of the points' grid along either axis,
  // the first point that stands as far off the material as the others
  // stand off the path, judged half a step inside, so that both units
  // stop at the same step; the feed in from it takes nothing.
  const int last = int(std::ceil(4 * off / step));
  for (int k = 1; k <= last; ++k) {
    const TWayPoint e{q.U + std::nearbyint(k * du) * step, q.H + std::nearbyint(k * dh) * step};
    const machining::UH eu{double(e.U), double(e.H)};
    if (material.DepthAlong(eu, qu) > double(step)) return false;
    if (!material.PassesWithin(eu, eu, double(off - step / 2))) return WayBeside(ways, tool, e, off, plan);
  }
  return false;
}

double TNCGenerator::MissedBy(const String& feed, const machining::UH& p) {
  TListing::TFeed read;
  if (!FListing.ReadsAsFeed(feed, read)) return std::numeric_limits<double>::infinity();
  const machining::UH reached = Model()->InProfile(read.To);
  return std::hypot(reached.U - p.U, reached.H - p.H);
}

bool TNCGenerator::FeedTo(const String& moveTemplate, const TWayPoint& p, String& feed) {
  const Integer along = FDoor.Along(FVars.EndZ, FVars.EndX).Index(),
                height = FDoor.Height(FVars.EndZ, FVars.EndX).Index();
  if (along < 0 || height < 0) return false;
  // A pass over a sampled layer writes its height from the layer's sample
  // there: the point's height is the sample's too.
  oVariables& table = CamData.Variables;
  const Integer sample = FVars.EndA.Index();
  const double keptAlong = table[size_t(along)].Value, keptHeight = table[size_t(height)].Value;
  const double keptSample = sample >= 0 ? double(table[size_t(sample)].Value) : 0;
  table[size_t(along)].Value = double(p.U);
  table[size_t(height)].Value = double(p.H);
  if (sample >= 0) table[size_t(sample)].Value = double(p.H);
  Expand(moveTemplate, feed);
  table[size_t(along)].Value = keptAlong;
  table[size_t(height)].Value = keptHeight;
  if (sample >= 0) table[size_t(sample)].Value = keptSample;
  return true;
}

double TNCGenerator::AirWorthLeaving() const {
  const double clearance = static_cast<double>(FPlanner.Clearance());
  return 2 * clearance + Model()->Grid() + kEntryMarginMm / Model()->Unit();
}

double TNCGenerator::EntryPlace() const { return kEntryPlaceMm / Model()->Unit(); }

double TNCGenerator::AirLeast(const machining::Model& material) const {
  return std::max(material.Digit(), kAirLeastMm / Model()->Unit());
}

bool TNCGenerator::FinishesThePart(const machining::Model& material, const machining::UH& x0,
                                   const machining::UH& x1) const {
  const machining::Part& part = material.FinishedPart();
  if (part.Empty()) return false;
  const double tolerance = 2 * Model()->Grid();
  const machining::UH mid{(x0.U + x1.U) / 2, (x0.H + x1.H) / 2};
  // The bar's own skin along its top is no surface a run finishes: the
  // part is the bar as it came there. Its end, sawn, a finish faces.
  if (!(mid.H < FPlanner.StockAway() - tolerance)) return false;
  auto onPart = [&](const machining::UH& p) { return part.Distance(p.U, p.H, 2 * tolerance, true) <= tolerance; };
  if (onPart(x0) && onPart(mid) && onPart(x1)) return true;
  return AlongALayersEndElement(material, x0, x1, tolerance);
}

bool TNCGenerator::AlongALayersEndElement(const machining::Model& material, const machining::UH& x0,
                                          const machining::UH& x1, double tolerance) const {
  if (FMacroLayer < 1 || FMacroLayer > Integer(FLayerOf.size()) || !FLayerOf[size_t(FMacroLayer - 1)]) return false;
  const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
  if (layer.size() < 3) return false;
  const machining::Part& part = material.FinishedPart();
  // The layer's end elements are its approach lines, none of the part.
  // One drawn straight on from the part's surface beside it, in line with
  // it, is that surface drawn in two pieces, though: where the run feeds
  // along it over the stock, it finishes the part as it does on the other
  // piece.
  auto inLine = [&](const oLCObjectR& end, const oLCObjectR& next) {
    if (end.ObjType != 0 || next.ObjType != 0) return false;
    const double au = double(next.StartPoint.x), ah = double(next.StartPoint.y);
    const double bu = double(next.EndPoint.x), bh = double(next.EndPoint.y);
    const double length = std::hypot(bu - au, bh - ah);
    if (!(length > tolerance)) return false;
    auto offLine = [&](const oMyPoint& p) {
      return std::fabs((double(p.x) - au) * (bh - ah) - (double(p.y) - ah) * (bu - au)) / length;
    };
    if (offLine(end.StartPoint) > tolerance || offLine(end.EndPoint) > tolerance) return false;
    // The neighbour is the finished part's own surface.
    for (const double t : {0.0, 0.5, 1.0})
      if (part.Distance(au + t * (bu - au), ah + t * (bh - ah), 2 * tolerance, true) > tolerance) return false;
    return true;
  };
  // Over the stock alone: beyond its ends the piece runs through air.
  const double along = FPlanner.StockAlong();
  auto onEnd = [&](const oLCObjectR& end) {
    const double su = double(end.StartPoint.x), sh = double(end.StartPoint.y);
    const double eu = double(end.EndPoint.x), eh = double(end.EndPoint.y);
    const double length = std::hypot(eu - su, eh - sh);
    if (!(length > tolerance)) return false;
    auto on = [&](const machining::UH& p) {
      const double t = ((p.U - su) * (eu - su) + (p.H - sh) * (eh - sh)) / (length * length);
      const double u = su + std::clamp(t, 0.0, 1.0) * (eu - su), h = sh + std::clamp(t, 0.0, 1.0) * (eh - sh);
      return std::hypot(p.U - u, p.H - h) <= tolerance;
    };
    const double lo = std::max(std::min(x0.U, x1.U), 0.0), hi = std::min(std::max(x0.U, x1.U), along);
    return on(x0) && on(x1) && hi - lo > tolerance;
  };
  return (inLine(layer.front(), layer[1]) && onEnd(layer.front())) ||
         (inLine(layer.back(), layer[layer.size() - 2]) && onEnd(layer.back()));
}

bool TNCGenerator::HoldAir(const String& moveTemplate, const oMyPoint* from) {
  if (!Model() || !Model()->Active() || FPlanner.TwoTools()) return false;
  // An arc is written as it comes (one begun part of the way along would
  // be another arc): known by its template without reading it.
  if (FRunMacro && (&moveTemplate == &FRunMacro->CwStr || &moveTemplate == &FRunMacro->CcwStr)) {
    FAirEnteredFor = false;
    if (!FListing.Held().Empty()) ReleaseAir();
    // Where the run's material ends after an arc, its tangent where it
    // ends tells the way off its surface: the step is a straight feed of
    // the run's own words.
    // The run's arc templates are written only for a contour's element,
    // which recorded itself before its move; the move starts at one of its
    // ends, which tells the way it is walked where the chord asks.
    FAirStep = nullptr;
    if (FArcElement) {
      FAirStep = &FRunMacro->LineStr;
      FAirStepArc = true;
      FAirStepArcOf = FArcElement;
      FAirStepArcFrom = from;
    }
    return false;
  }
  return HoldFeed(moveTemplate);
}

// Kept out of HoldAir: an arc's move, of every one a contour writes, asks
// no more of it than the lines above and costs no more than they do.
bool TNCGenerator::HoldFeed(const String& moveTemplate) {
  const bool enteredFor = std::exchange(FAirEnteredFor, false);
  String text;
  Expand(moveTemplate, text);
  const TWayPlanner& ways = FPlanner.AskedAsLastRead();
  const machining::Model& material = ways.Material();
  TListing::TFeed m;
  const bool read = FListing.ReadsAsFeed(text, m);
  const bool held = !FListing.Held().Empty();
  if (!read) {
    if (held) ReleaseAir();
    return false;
  }
  const machining::UH x0 = held ? FListing.Held().To : Model()->InProfile(m.From), x1 = Model()->InProfile(m.To);
  // A feed across the profile takes material where the material beside
  // it stands above its lower end (the wall it runs along, down or up, it
  // does not take); any other, where it runs through the stock.
  // Along the bar's skin a word's last digit below it is no material.
  // What a sampled step leaves along a curve, finer than a hundredth, is
  // none either: the same length in either unit.
  const double least = std::max(material.Digit(), kAirLeastMm / Model()->Unit());
  // A climb straight from the end of a level feed that took material
  // runs up the wall that feed met: the feed has taken the side it came
  // along down to the climb's foot (the model may not have it yet: its
  // depth waits for the path after it).
  const bool climbFromCut = x0.U == x1.U && x1.H > x0.H && !held && FAirStep && !FAirStepArc &&
                            FAirStepFrom.H == FAirStepTo.H &&
                            std::hypot(FAirStepTo.U - x0.U, FAirStepTo.H - x0.H) <= material.Digit();
  // A feed that ends at a wall (or leaves one) meets the stock's position
  // on it only by its end's last digit, which either unit rounds its own
  // way: within that digit of its ends it touches the wall, and takes
  // nothing there.
  auto takesAlong = [&] {
    const double length = std::hypot(x1.U - x0.U, x1.H - x0.H), trim = material.Digit();
    if (!(length > 2 * trim)) return false;
    return material.DepthAlong(PointAlong(x0, x1, trim / length), PointAlong(x0, x1, 1 - trim / length)) > least;
  };
  // The feed the way in came in beside its path for takes material as the
  // way in judged it (a sliver thinner than a scallop, may be): held as air
  // here, the run would leave from the material it stands on as if it had
  // never come in.
  const bool takes = (enteredFor && !held) ||
                     (!climbFromCut && (x0.U == x1.U ? LowerTopBeside(material, x0.U) > std::min(x0.H, x1.H) + least
                                                     : takesAlong()));
  // A roughing or facing pass finishes no surface: a later run does. A
  // contour or a selection finishes the part where it runs along it.
  const bool sampled = FRunMacro && FRunMacro->oci && !FRunMacro->TwoTools;
  // Beyond the part's ends, over the stock, the model gives what a feed
  // meets in front of it to the feed before (in face turning the ring of
  // stock beyond a disc's rim as beyond a shaft's end): there a feed is
  // written as it comes, unless it runs outside the stock altogether.
  // Behind feeds held for longer than a step off, though, the feed before
  // it took nothing: the model's word holds there as anywhere, and a pass
  // that fed on past its last material is not made to write all of that
  // air because its lead-out climbs past the part's end.
  const bool pastAir = held && FListing.Held().Length > AirWorthLeaving();
  const bool beside = !takes && !pastAir && BesideThePartsEnds(material, x0, x1);
  const bool finishes = !takes && !beside && !sampled && FinishesThePart(material, x0, x1);
  if (takes || beside || finishes) {
    // Before the run's first material or between two stretches of it, a
    // feed that takes material after held ones is come to beside its path
    // where a clear way leads there, and so is one that finishes the part
    // after held feeds along the bar's own skin (the part's surface where
    // an earlier run has cut it, which a second finish follows whole);
    // else they are written as they came.
    if (held && !((takes || finishes) && EnterAgain(material, x0, x1, moveTemplate, finishes))) ReleaseAir();
    FAirArmed = true;
    FAirStep = &moveTemplate;
    FAirStepArc = false;
    FAirStepArcOf = nullptr;
    FAirStepFrom = x0;
    FAirStepTo = x1;
    return takes && SplitAtMaterialsEnd(material, x0, x1, moveTemplate, text, sampled);
  }
  if ((!FAirArmed && !FAirBefore) || FListing.Held().Lines.size() >= 4096) {
    if (held) ReleaseAir();
    return false;
  }
  Hold(text, x1, std::hypot(x1.U - x0.U, x1.H - x0.H), false);
  return true;
}

void TNCGenerator::Hold(const String& text, const machining::UH& x1, double length, bool entry) {
  FListing.Hold(text, x1, length, entry);
  FWrittenAt = 1 - FWrittenAt;
  FWrittenAtKnown = true;
}

bool TNCGenerator::SplitAtMaterialsEnd(const machining::Model& material, const machining::UH& x0,
                                       const machining::UH& x1, const String& moveTemplate, const String& text,
                                       bool sampled) {
  const double length = std::hypot(x1.U - x0.U, x1.H - x0.H), worth = AirWorthLeaving();
  if (x0.U == x1.U || !(length > worth)) return false;
  const double least = std::max(material.Digit(), kAirLeastMm / Model()->Unit());
  auto air = [&](double t) { return material.DepthAlong(PointAlong(x0, x1, t), x1) <= least; };
  if (!air(1 - worth / length)) return false;
  // Where its material ends, to a millionth of the feed.
  double lo = 0, hi = 1 - worth / length;
  for (int i = 0; i < 20; ++i) {
    const double mid = (lo + hi) / 2;
    (air(mid) ? hi : lo) = mid;
  }
  const machining::UH end = PointAlong(x0, x1, hi);
  if (!sampled && FinishesThePart(material, end, x1)) return false;
  String feed;
  if (!FeedTo(moveTemplate, TWayPoint{end.U, end.H}, feed) || !(MissedBy(feed, end) <= Model()->Grid())) return false;
  FListing.CountLine();
  EmitProgramLine(feed);
  FAirStepTo = end;
  Hold(text, x1, (1 - hi) * length, false);
  return true;
}

bool TNCGenerator::EnterAgain(const machining::Model& material, const machining::UH& x0, const machining::UH& x1,
                              const String& moveTemplate, bool fromStart) {
  const double heldLength = FListing.Held().Length;
  if (!FAirArmed) return EnterOffPath(material, x0, x1, moveTemplate, heldLength, fromStart);
  if (heldLength <= AirWorthLeaving()) return false;
  // Off the material just left, as at the run's end, to a point from which
  // a clear way leads beside the path where its material begins again.
  TWayPlan plan;
  String off;
  std::vector<String> in;
  size_t fresh = 0;
  TWayPoint at;
  auto entersFrom = [&](const TWayPoint& p) {
    return FindOffPath(material, x0, x1, moveTemplate, heldLength, p, plan, in, fresh, fromStart);
  };
  if (!FindStepOff(entersFrom, at, off)) return false;
  FListing.DropHeld();
  FListing.CountLine();
  EmitProgramLine(off);
  EmitWayLegs(plan);
  EmitFeedsIn(in, fresh);
  return true;
}

bool TNCGenerator::BesideThePartsEnds(const machining::Model& material, const machining::UH& x0,
                                      const machining::UH& x1) const {
  const machining::Part& part = material.FinishedPart();
  if (part.Empty()) return false;
  const double lo = std::min(x0.U, x1.U), hi = std::max(x0.U, x1.U);
  const double digit = material.Digit();
  if (lo >= part.First() - digit && hi <= part.Last() + digit) return false;
  // Outside the stock: beyond its ends or above its top.
  const double along = FPlanner.StockAlong(), away = FPlanner.StockAway();
  if (std::min(x0.H, x1.H) >= away - digit) return false;
  auto outside = [&](double u) { return u <= digit || u >= along - digit; };
  return !(outside(x0.U) && outside(x1.U) && (x0.U <= digit) == (x1.U <= digit));
}

void TNCGenerator::ReleaseAir() {
  // Written as they came: the tool may stand elsewhere after them.
  if (FListing.WriteHeld()) FWrittenAtKnown = false;
}

bool TNCGenerator::LeaveAir() {
  if (!FAirWatch) return false;
  FAirWatch = false;
  if (FListing.Held().Empty()) return false;
  if (FListing.Held().Entry) return LeaveUntouched();
  if (FListing.Held().Length > AirWorthLeaving() && StepOffMaterial()) {
    FListing.DropHeld();
    FWrittenAtKnown = false;
    return true;
  }
  ReleaseAir();
  return false;
}

bool TNCGenerator::LeaveUntouched() {
  // Every feed the run wrote since its way in is held: it came to its end
  // without taking material or finishing the part. Where the way home from
  // where the listing leaves the tool keeps clear, none is written; the
  // item still tells the user that its feeds met no material.
  // A run that may finish the part is judged by it: where the model knows
  // no finished part, its feeds are written as drawn.
  const TWayPlanner& ways = ReadBeforeAsking();
  if (!(FRunMacro && FRunMacro->oci) && ways.Material().FinishedPart().Empty()) return false;
  if (!ways.Clear(ways.Clearest(ToolInProfile(), FPlanner.Home(), HomeLevels()))) return false;
  FListing.DropHeld();
  FEntering = false;
  FWrittenAtKnown = false;
  if (FListing.Checking()) FListing.Check().FeedLeftOut();
  return true;
}

double TNCGenerator::StepOffLength() const {
  // In whole steps of the entry's place: the step is written the same in
  // either unit, to its last digit.
  const double place = kEntryPlaceMm / Model()->Unit();
  const double clearance = static_cast<double>(FPlanner.Clearance());
  return std::ceil((clearance + kStepOffMarginMm / Model()->Unit()) / place - 1e-9) * place;
}

oMyPoint TNCGenerator::ClimbOutOfCorner(const TWayPoint& at, const oMyPoint& out) {
  // The climb goes no higher than the material beside it (the hub, the
  // bar behind the stock's face, the face of uncut stock) and the step
  // off beyond it, at a height in whole steps of the entry's place (the
  // same point in either unit): from there the way home leaves at rapid.
  // Where no such point keeps clear, the climb runs on to the lead-out's
  // end as drawn.
  if (!(out.y > at.H)) return out;
  const TWayPlanner& ways = ReadBeforeAsking();
  const machining::Model& material = ways.Material();
  const double off = StepOffLength(), place = kEntryPlaceMm / Model()->Unit();
  const double clearance = static_cast<double>(FPlanner.Clearance());
  const double u = double(at.U);
  const double from = std::max(double(at.H), material.Highest(u - off, u + off));
  for (double h = std::ceil((from + off) / place - 1e-9) * place; h < double(out.y) - place; h += off) {
    const TWayPoint e{at.U, h};
    const machining::UH eu{u, h};
    if (material.PassesWithin(eu, eu, clearance) || material.RoomAlong(eu, eu).Distance < clearance) continue;
    if (!ways.LeavesCornerOfTheMaterial(at, e) || !ways.Clear(ways.Clearest(e, FPlanner.Home(), HomeLevels())))
      continue;
    return {e.U, e.H};
  }
  return out;
}

bool TNCGenerator::StepOffMaterial() {
  TWayPoint e;
  String feed;
  auto homeClear = [&](const TWayPoint& p) {
    const TWayPlanner& ways = ReadBeforeAsking();
    return ways.Clear(ways.Clearest(p, FPlanner.Home(), HomeLevels()));
  };
  if (!FindStepOff(homeClear, e, feed)) return false;
  FListing.DropHeld();
  FListing.CountLine();
  EmitProgramLine(feed);
  return true;
}

bool TNCGenerator::LeavesAlongTheCut(const TWayPoint& at, const TWayPoint* step) {
  if (!FAirStep || !Model()) return false;
  ChordAlongTheArc();
  const machining::Model& material = FPlanner.AskedAsLastRead().Material();
  const double du = FAirStepTo.U - FAirStepFrom.U, dh = FAirStepTo.H - FAirStepFrom.H, cut = std::hypot(du, dh);
  // Only where the tool stands where that cut ended.
  if (!(cut > 0) || std::hypot(double(at.U) - FAirStepTo.U, double(at.H) - FAirStepTo.H) > material.Digit())
    return false;
  if (step) {
    // Back along the cut: within about 25 degrees of straight back.
    const double su = double(step->U - at.U), sh = double(step->H - at.H), length = std::hypot(su, sh);
    return length > 0 && (su * du + sh * dh) / (length * cut) < -0.9;
  }
  // The climb the way home starts with, as far as a step off would go,
  // beside the cut (a chamfer it ends down): nearer to it than the
  // clearance.
  const double clearance = static_cast<double>(FPlanner.Clearance());
  const double qu = double(at.U) - FAirStepFrom.U, qh = double(at.H) + StepOffLength() - FAirStepFrom.H;
  const double t = std::clamp((qu * du + qh * dh) / (cut * cut), 0.0, 1.0);
  return std::hypot(qu - t * du, qh - t * dh) < clearance - material.Digit();
}

bool TNCGenerator::FindStepOff(const std::function<bool(const TWayPoint&)>& clearFrom, TWayPoint& at, String& feed) {
  if (!FAirStep) return false;
  ChordAlongTheArc();
  const machining::UH d0 = FAirStepFrom, d1 = FAirStepTo;
  const double length = std::hypot(d1.U - d0.U, d1.H - d0.H);
  if (!(length > 0)) return false;
  const TWayPlanner& ways = ReadBeforeAsking();
  const machining::Model& material = ways.Material();
  const TWayPoint tool = ToolInProfile();
  const machining::UH p{double(tool.U), double(tool.H)};
  // The step: straight off the surface the last feed ran along (either
  // side of it), else at 45 degrees away from it and back from where the
  // material ended (into a corner), else away and on; as far off every
  // surface as the clearance and the step the points are written in.
  // The feed's way is taken along the axis nearer to it: the steps run
  // along the axes or at 45 degrees between them (the corner's middle
  // aside, below), the same in either unit whatever the digits of a short
  // sampled feed make of its slope.
  // A feed at 45 degrees (a chamfer), within the digits, is along the profile.
  const bool alongU = std::fabs(d1.U - d0.U) >= std::fabs(d1.H - d0.H) - 1e-3 * length;
  const double du = alongU ? (d1.U > d0.U ? 1 : -1) : 0, dh = alongU ? 0 : (d1.H > d0.H ? 1 : -1);
  const double clearance = static_cast<double>(FPlanner.Clearance());
  const double off = StepOffLength();
  const double standing = material.DepthAlong(p, p);
  // Last, where the cut ends in a corner as narrow as 45 degrees (a
  // chamfer run down to the wall of stock left standing beyond the part's
  // end), neither straight off nor at 45 degrees leaves both its faces: a
  // step along the corner's middle, off and back, as far off each face as
  // any other step.
  const double middle = 1 + std::sqrt(2.0);
  const double ways45[][2] = {{-dh, du},
                              {dh, -du},
                              {-dh - du, du - dh},
                              {dh - du, -du - dh},
                              {-dh + du, du + dh},
                              {dh + du, -du + dh},
                              {-middle * dh - du, middle * du - dh},
                              {middle * dh - du, -middle * du - dh}};
  const double place = EntryPlace();
  // Written in the listing's own digits: the same point in either unit,
  // within them.
  auto placed = [&](double v, double reach) {
    return std::copysign(std::ceil(std::fabs(v) * reach / place - 1e-9) * place, v);
  };
  auto stepTo = [&](const double (&w)[2], double reach) {
    return TWayPoint{w[0] == 0 ? p.U : p.U + placed(w[0], reach), w[1] == 0 ? p.H : p.H + placed(w[1], reach)};
  };
  const machining::Part& part = material.FinishedPart();
  auto near = [&](const machining::UH& eu, double within) {
    return material.PassesWithin(eu, eu, within) ||
           (!part.Empty() && part.Distance(eu.U, eu.H, 2 * within, true) < within);
  };
  // The step `reach` long along `w`, where it keeps `within` of every
  // surface: 1 where a clear way leads on from it, 0 where none does, -1
  // where the run's words cannot write it.
  auto stepBy = [&](const double (&w)[2], double reach, double within) {
    const TWayPoint e = stepTo(w, reach);
    const machining::UH eu{double(e.U), double(e.H)};
    if (near(eu, within) || material.DepthAlong(p, eu) > standing + material.Digit() || !clearFrom(e)) return 0;
    // The feed off, in the run's own words.
    if (!FeedTo(*FAirStep, e, feed)) return -1;
    // As the control reads it, the feed takes the tool to the point.
    const double missed = MissedBy(feed, eu);
    if (!std::isfinite(missed)) return -1;
    if (missed > Model()->Grid()) return 0;
    at = e;
    return 1;
  };
  for (const auto& w : ways45)
    if (const int found = stepBy(w, off, clearance); found != 0) return found > 0;
  // Where the material ended short of a corner (partway up a chamfer, under
  // the edge it rises to, or with a wall close behind it), a step that long
  // comes within the clearance of the surface beside it whichever way it
  // goes: the step goes on the same way, in whole steps of the points'
  // place, until it keeps the clearance, no farther than twice its length.
  // Judged half a step beyond it, so that both units stop at the same
  // step.
  // The corner's middle is not lengthened: it is as far off each face
  // as a step can be.
  for (size_t i = 0; i < 6; ++i) {
    const auto& w = ways45[i];
    const TWayPoint base = stepTo(w, off);
    if (!near({double(base.U), double(base.H)}, clearance)) continue;
    for (int k = 1; k * place <= off; ++k) {
      const double reach = off + k * place;
      const TWayPoint e = stepTo(w, reach);
      if (near({double(e.U), double(e.H)}, clearance + place / 2)) continue;
      if (const int found = stepBy(w, reach, clearance + place / 2); found != 0) return found > 0;
      break;
    }
  }
  return false;
}

void TNCGenerator::ReleaseHeld() {
  // Written as they came: the first as the way in would have entered it.
  const std::vector<String> held = FListing.TakeHeld();
  const size_t at = FWrittenAt;
  FEntering = true;
  if (EnterAlong(held.front(), nullptr)) EmitProgramLine(held.front());
  for (size_t k = 1; k < held.size(); ++k) EmitProgramLine(held[k]);
  FEntering = false;
  FWrittenAt = at;
  FWrittenAtKnown = true;
}

void TNCGenerator::RefuseWay(const String& why) {
  DropItemLines();
  Fail(u" - " + why + u".");
}

void TNCGenerator::DropItemLines() {
  // A refused item leaves no lines, as where the check refuses them: a
  // listing that stops half-way through an item would read as a program
  // that began the item.
  if (FCurrentItem || FCurrentPart == kEndCodePart)
    FListing.DropFrom(FListing.PartFirstLine());
}

void TNCGenerator::FailUnknownVariable(const String& line, const EUnknownVariable& e) {
  Fail(u" - " + machining::Word(machining::job::UnknownVariable{
                    .Macro = FCurrentMacro, .Variable = e.Message(), .Line = ShownInput(line, 80)}));
}

void TNCGenerator::Expand(const String& line, String& out) {
  try {
    ExpandTemplateLineInto(line, out);
  } catch (const EUnknownVariable& e) {
    FailUnknownVariable(line, e);
  }
}

bool TNCGenerator::ExpandUnlessRefuses(const String& line, String& out, std::u16string_view& expanded) {
  try {
    return ExpandTemplateLineUnlessRefuses(line, out, expanded);
  } catch (const EUnknownVariable& e) {
    FailUnknownVariable(line, e);
  }
}

void TNCGenerator::ExpandAndEmit(const String& line) {
  FListing.CountLine();
  EmitExpanded(line);
}

void TNCGenerator::EmitExpanded(const String& line) {
  SettleHeld();
  // Expanded where the expansion leaves it (the generator's buffer, which
  // every line reuses, or the expansion's own): the listing copies it once.
  String& buffer = FExpanded;
  std::u16string_view text;
  const bool refuses = !ExpandUnlessRefuses(line, buffer, text);
  if (refuses) {
    Expand(MarkParameterNames(line), buffer);
    text = buffer;
  }
  // A line the post-processor marks with '!' refuses the program (a cycle
  // used in the wrong turning mode, say): the rest of the line says why.
  size_t first = 0;
  while (first < text.size() && text[first] <= u' ') ++first;
  if (first < text.size() && text[first] == u'!') {
    const String why = RefusalInUserWords(Trim(String(text)).substr(1));
    DropItemLines();
    Fail(u" - " + why);
  }
  if (refuses)
    EmitProgramLine(WithoutMarks(buffer));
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
      Fail(u" - " + machining::Word(machining::job::NotAboveZero{
                        .Name = name, .Macro = macro.name, .Value = i < 0 ? nullptr : &CamData.Variables[i]}));
  }
}

void TNCGenerator::ExpandAndEmitMove(const PosMacro& macro, const String& moveTemplate, const char16_t* kind,
                                     const oMyPoint* from) {
  if (std::all_of(moveTemplate.begin(), moveTemplate.end(), [](Char c) { return c <= u' '; }))
    Fail(u" - " + machining::Word(machining::job::NoMoveTemplate{.Macro = macro.name, .Kind = kind}));
  CheckMoveValues(macro, moveTemplate);
  FListing.CountLine();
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
    const Extended z = FPlanner.Door().MachineZ(TWayPoint{from->x, from->y});
    const Extended x = FPlanner.Door().MachineX(TWayPoint{from->x, from->y});
    still =
        WrittenAlikeFast(HeldValue(FVars.EndZ, &z), to[0]) && WrittenAlikeFast(HeldValue(FVars.EndX, &x), to[1]);
  }
  // A move whose end, as the listing writes it, is where the tool stands
  // moves nothing, and as an arc a control refuses it (its start and end
  // are one point): a sliver of an element left between a limit and a
  // joint, shorter than the listing's last digit, is left out. The next
  // move starts where the tool stands, within that digit of its own start.
  if (still) return;
  if (FEntering && !EnterAtClearance(moveTemplate)) return;
  if (!FEntering && FAirWatch && HoldAir(moveTemplate, from)) return;
  EmitExpanded(moveTemplate);
  FWrittenAt = 1 - FWrittenAt;
  FWrittenAtKnown = true;
}

void TNCGenerator::ExpandAndEmitLines(const TPosLines& lines) {
  for (const String& line : lines) {
    if (const TWayLine way = WayLineOf(line); way != TWayLine::None)
      EmitWay(way, line);
    else
      ExpandAndEmit(line);
  }
}

void TNCGenerator::Fail(const String& text) {
  const String said = Refusal(text);
  FListing.AddUnread(Message(100) + u" - " + said);
  throw EGenerationStop(said);
}

namespace {

// A reason's first word as it is written after the item's name. Which words
// are written small there, and how, is the language's to say: its messages
// file lists them as pairs ("The/the"), and any other word, a name
// ("LayerX"), a caption ("Tool number: ...") or a word of a language that
// keeps its capital, stays as it is. Without a messages file every text is
// the program's own English.
String MidSentenceWord(const String& first) {
  const String pairs =
      MessagesFile().empty() ? String(u"The/the It/it A/a An/an No/no Its/its") : GetMessageText(719);
  for (const String& pair : SplitString(pairs, u" ")) {
    const size_t slash = pair.find(u'/');
    if (slash != String::npos && slash > 0 && slash + 1 < pair.size() && pair.compare(0, slash, first) == 0)
      return pair.substr(slash + 1);
  }
  return first;
}

}  // namespace

String TNCGenerator::Refusal(const String& text) const {
  String reason = Trim(text.starts_with(u" - ") ? text.substr(3) : text);
  // The user finds the item by its place in the program and its caption:
  // two items may share a caption, and a template's own words name no item.
  String subject;
  const oITMItems& items = CamData.UserProgram;
  if (FCurrentItem && !items.empty() && FCurrentItem >= items.data() && FCurrentItem < items.data() + items.size())
    subject = FormatMessageOr(723, u"Item %d, %s",
                              {static_cast<Integer>(FCurrentItem - items.data()) + 1, Trim(FCurrentItem->Caption)}) +
              u": ";
  else if (FCurrentItem)
    subject = Trim(FCurrentItem->Caption) + u": ";
  else if (FCurrentPart != 0)
    subject = MessageOr(FCurrentPart, FCurrentPart == kStartCodePart ? u"Start code" : u"End code") + u": ";
  if (subject.empty() || reason.empty()) return subject + reason;
  const size_t blank = reason.find(u' ');
  return subject + MidSentenceWord(reason.substr(0, blank)) + (blank == String::npos ? String() : reason.substr(blank));
}

void TNCGenerator::PublishPoint(const String& zName, const String& xName, const oMyPoint& p) {
  TVariableRef z(zName), x(xName);
  PublishPoint(z, x, p);
}

void TNCGenerator::PublishHome() {
  TVariableRef z(u"HomeZ"), x(u"HomeX");
  PublishVariable(z, 4, 3, FSetup.HomeZ);
  PublishVariable(x, 4, 3, FSetup.HomeX);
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
}

const oLCObject& TNCGenerator::UsableLayer(Integer n, const String& variable) {
  if (n < 1 || n > 10) {
    const String caption = Trim(ParameterCaption(variable));
    Fail(u" - " +
         machining::Word(machining::job::NoSuchLayer{.Parameter = caption.empty() ? variable : caption, .Layer = n}));
  }
  const oLCObject& layer = LayerAt(static_cast<size_t>(n - 1));
  if (layer.empty())
    Fail(u" - " + machining::Word(machining::job::EmptyLayer{.Layer = n, .Variable = variable}));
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
std::set<String> TemplateNames(const oITMItems& items, const machining::Setup& setup) {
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
  if (setup.ThreadInfeed >= 0)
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
                                     const String& programNumber) {
  const oITMItems& items = CamData.UserProgram;
  BeginCompilation(layers);
  const TKnownNames knownNames(TemplateNames(items, FSetup));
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
    if (!EmitStartCode()) return {false, machining::Word(machining::job::NoStartCode{})};

    // A later item's parameter is no parameter of the items before it: its
    // value would take the place of the definition file's or of an earlier
    // item's in every item from the first on.
    ForgetParameters(parameterNames, beforeItems);

    BuildLayerCopies(layers);
    // Beside the material as cut the tool keeps clear of the part the runs
    // follow; a layer no item follows (one a new drawing leaves at the
    // stock's top, say) is no part.
    const TMaterialExtent profiles = ExtentOf(StartTheCheck(items), FDoor, {});
    ShowProgress();

    for (const oITMItem& item : items) {
      ShowProgress();
      const Integer m = FindPosMacro(item.Name);
      if (m < 0) return RefuseMissingMacro(item);
      CompileItem(item, CamData.Macros[static_cast<size_t>(m)], profiles);
    }
    EmitEndCode();
  } catch (const EGenerationStop& stop) {
    return {false, stop.Text};
  } catch (const EListingRefusal& refusal) {
    // The listing's own refusal (a faulty move, too many lines), told as
    // any other: naming the item.
    const String said = Refusal(refusal.Text);
    FListing.AddUnread(Message(100) + u" - " + said);
    return {false, said};
  } catch (const EExpressionError& e) {
    // A value that cannot be computed is not written as a wrong one.
    const String said = Refusal(e.Message());
    FListing.AddUnread(Message(100) + u" - " + said);
    return {false, said};
  }

  // The last line goes without its sequence number unless the
  // post-processor keeps it, whether an end code wrote it or an item did.
  if (!FSetup.NumberLast) FListing.DropLastNumber();
  return {true, String()};
}

void TNCGenerator::BeginCompilation(const oLCObjects& layers) {
  // No line yet, the tool at the reference point.
  FListing.Begin();
  // The layers are taken after the start code: until then they are empty.
  for (size_t n = 0; n < FLayerOf.size(); ++n) {
    FClosedLayers[n].clear();
    FLayerOf[n] = &FClosedLayers[n];
  }
  FMaterial = MaterialExtent(layers, FSetup);
  FPlanner.Begin(FMaterial);
  FCAccumulator = 0;
  FProgressPosition = 0;
  FProgressMax = static_cast<Integer>(CamData.UserProgram.size()) + 2;
  if (FFeedback.OnProgress) FFeedback.OnProgress(Message(10) + u" 0", 0, FProgressMax);
}

void TNCGenerator::RefuseFaultyDefinitions() {
  // A definition file or catalogue with malformed lines compiles nothing.
  if (CamData.PosErrors.empty() && CamData.ItmErrors.empty()) return;
  const std::vector<String>& errors = CamData.PosErrors.empty() ? CamData.ItmErrors : CamData.PosErrors;
  Fail(u" - " + machining::Word(machining::job::PostErrors{
                    .First = errors.front(), .More = CamData.PosErrors.size() + CamData.ItmErrors.size() > 1}));
}

void TNCGenerator::StartSequenceNumbers() {
  if (FSetup.Numbered && (FSetup.NumberStep <= 0 || FSetup.NumberStart < 0))
    Fail(u" - " + machining::Word(machining::job::SequenceNumbers{.Start = FSetup.NumberStart, .Step = FSetup.NumberStep}));
  PublishVariable(u"ActLineNo", 4, 0, FSetup.NumberStart);
}

void TNCGenerator::CheckParameterValues(const oITMItems& items) {
  // The listing is written in the drawing's unit; a program item that
  // asks for the other one would cut the part as many times too large or
  // too small as an inch holds millimetres.
  for (const oITMItem& item : items)
    for (const oCLine& p : item.CL)
      if (!p.IsEmpty && UpperCase(p.Name) == u"INCH" && (p.Value != 0) != FSetup.Inch) {
        FCurrentItem = &item;
        Fail(u" - " +
             machining::Word(machining::job::UnitAsked{.DrawingInInches = FSetup.Inch, .Parameter = Trim(p.Caption)}));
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

void TNCGenerator::PublishDrawingMode() {
  PublishVariable(u"Inch", 1, 0, FSetup.Inch ? 1 : 0);
  PublishVariable(u"Facing", 1, 0, FDoor.FaceTurning() ? 1 : 0);
}

void TNCGenerator::PublishProgramValues(const String& drawingPath, const String& programNumber) {
  PublishDrawingMode();
  if (FSetup.ThreadInfeed >= 0) {
    const Extended angle = FSetup.ThreadInfeed;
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
  FListing.NumberNext(FSetup.NumberFirst);
  FCurrentMacro = macro.name;
  FCurrentItem = nullptr;
  FCurrentPart = kStartCodePart;
  // A program whose diameter word is 0 is for a control that reads X as
  // a diameter without being told: its listing has no G07, and is read
  // back as that control reads it.
  const bool alwaysDiameters = VariableExists(u"DiaWord") && GetVariable(u"DiaWord") == 0;
  if (alwaysDiameters) FListing.AssumeDiameters();
  FAssumeDiameters = alwaysDiameters;
  if (macro.mtype == 0) ExpandAndEmitLines(macro.body);
  return true;
}

std::vector<const oLCObject*> TNCGenerator::StartTheCheck(const oITMItems& items) {
  // The finished part is the deepest of the profiles the runs follow: a
  // run follows a profile because the user wants it cut.
  std::vector<const oLCObject*> partLayers;
  std::vector<Integer> partNumbers;
  for (const oITMItem& item : items) {
    const Integer m = FindPosMacro(item.Name);
    if (m < 0 || CamData.Macros[m].mtype == 0) continue;
    for (Integer n : ItemLayers(item, FLayerOf.size())) {
      const oLCObject* layer = &LayerAt(static_cast<size_t>(n - 1));
      if (std::find(partLayers.begin(), partLayers.end(), layer) != partLayers.end()) continue;
      partLayers.push_back(layer);
      partNumbers.push_back(n);
    }
  }
  if (partLayers.empty()) {
    partLayers.push_back(&LayerAt(0));
    partNumbers.push_back(1);
  }
  FListing.StartCheck(partLayers, partNumbers, std::vector<const oLCObject*>(FLayerOf.begin(), FLayerOf.end()));
  FPlanner.UseTheListingsModel();
  // The post's tool change is written at the reference point.
  const Integer change = FindPosMacro(u"ToolChange");
  // So is a run's whose start section changes the tool itself.
  auto changesTools = [change](const oITMItem& item) {
    const Integer m = FindPosMacro(item.Name);
    if (m < 0) return false;
    if (m == change) return true;
    const PosMacro& macro = CamData.Macros[static_cast<size_t>(m)];
    if (!macro.StartSection) return false;
    return std::any_of(macro.StartSection->begin(), macro.StartSection->end(), machining::ChangesTool);
  };
  FPlanner.SetToolChanges(std::any_of(items.begin(), items.end(), changesTools));
  TellTheCheckTheRuns(items);
  FListing.CheckLines();
  return partLayers;
}

TCompileResult TNCGenerator::RefuseMissingMacro(const oITMItem& item) {
  // A messages file keeps no blank at the end of a text: the name
  // would stick to its colon.
  String missing = Message(101);
  if (!missing.empty() && missing.back() != u' ') missing += u' ';
  FListing.ReplaceUnread({Message(100), missing + item.Name});
  FCurrentItem = &item;
  return {false, Refusal(missing + item.Name)};
}

void TNCGenerator::CompileItem(const oITMItem& item, const PosMacro& macro, const TMaterialExtent& profiles) {
  const oITMItems& items = CamData.UserProgram;
  FListing.Check().BeginItem(static_cast<size_t>(&item - items.data()));
  LoadItemVariables(item.CL);
  // An empty parameter of that name must not take the drawing's mode away.
  PublishDrawingMode();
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
  if (macro.oci) TurnLayersLeftToRight();
  const oLCObject& layer = UsableLayer(FMacroLayer, layerName ? layerName : u"Layer");
  PublishPoint(u"BeginZ", u"BeginX", layer.front().StartPoint);
  PublishPoint(u"FinishZ", u"FinishX", layer.back().EndPoint);
  PublishHome();
  PublishMaterialLeft(item, profiles);
  // The tool a two-tool run changes from goes home alone; both of the
  // run's tools come and go together from its approach on.
  FItemTwoTools = macro.mtype != 0 && macro.TwoTools && VariableExists(u"ToolDiferenc");
  FPlanner.SetTools(false);
  FRunMacro = macro.mtype != 0 ? &macro : nullptr;
  PublishToolPosition();

  FListing.BeginPart(macro.mtype != 0);
  const Integer firstLine = FListing.PartFirstLine();
  // The lines of a run of two layers place tool A its distance further
  // along the profile; after the run it stays there.
  if (macro.oci && VariableExists(u"ToolDiferenc")) FListing.SetToolADistance(GetVariable(u"ToolDiferenc"));
  // A drill's hole is as wide as the item says its drill is.
  FListing.Check().SetDrillDiameter(HasOwnValue(item, u"DrD") ? double(GetVariable(u"DrD")) : 0);
  // A part-off's plunge at its Z is what it is for, a pip left or not.
  FListing.Check().SetPartOffZ(HasOwnValue(item, u"PtZ") ? double(GetVariable(u"PtZ")) : std::numeric_limits<double>::quiet_NaN());
  // A drill too wide for the stock is the item's own fault: it is refused
  // before any line of the item, whatever its macro would meet first.
  if (FListing.Check().Refusing()) FListing.CheckLines();
  if (macro.mtype == 0) RefuseInsideCycle(item);
  if (macro.mtype == 0)
    ExpandAndEmitLines(macro.body);
  else
    RunMacro(macro);
  // Feeds a run held back to its end are its own, checked with it.
  SettleHeld();
  if (macro.oci && VariableExists(u"ToolDiferenc"))
    FToolDistances.push_back({firstLine, GetVariable(u"ToolDiferenc")});
  FListing.CheckLines();
  const String notice = FListing.Check().ItemNotice();
  if (!notice.empty()) FNotices.push_back(Refusal(notice));
  for (size_t n = 0; n < FLayerOf.size(); ++n)
    if (FLayerOf[n] == &FTurnedLayers[n]) FLayerOf[n] = FTurnedFrom[n];
}

void TNCGenerator::TurnLayersLeftToRight() {
  // A two-tool run samples one layer at the other's place along the
  // profile, from its left end to its right: a layer drawn from right to
  // left is taken turned round, its arcs the same arcs walked the other
  // way: the radius's sign names the sense from the start point where the
  // ends tell it (less than a half circle), else the side of the centre
  // the arc lies on, which stays.
  for (const char16_t* name : {u"LayerX", u"LayerA"}) {
    if (!VariableExists(name)) continue;
    const Integer number = LayerNumberOf(GetVariable(name));
    if (number < 1 || number > 10) continue;
    const size_t n = static_cast<size_t>(number - 1);
    const oLCObject& layer = LayerAt(n);
    if (&layer == &FTurnedLayers[n] || layer.empty() || !(layer.front().StartPoint.x > layer.back().EndPoint.x)) continue;
    oLCObject& turned = FTurnedLayers[n];
    turned.assign(layer.rbegin(), layer.rend());
    for (oLCObjectR& e : turned) {
      std::swap(e.StartPoint, e.EndPoint);
      if (e.ObjType == 0) continue;
      const oMyPoint &a = e.StartPoint, &b = e.EndPoint, &c = e.Center;
      const Extended r = std::fabs(e.Radius);
      const Extended cross = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
      if (std::fabs(cross) > 1e-9L * r * r) e.Radius = cross > 0 ? -r : r;
    }
    FTurnedFrom[n] = &layer;
    FLayerOf[n] = &turned;
  }
}

void TNCGenerator::RefuseInsideCycle(const oITMItem& item) {
  // The groove and the thread of the catalogue come in from above the
  // stock: given a diameter inside a bore, the user meant an inside one,
  // which a run along a layer drawn in the bore makes. A disc has no bore
  // the model knows of (see InsideABore).
  if (!Model()->Active()) return;
  const machining::Model& material = ReadBeforeAsking().Material();
  const String caption = Trim(item.Caption);
  if (HasOwnValue(item, u"GrZ") && HasOwnValue(item, u"GrClearD")) {
    const double z = double(GetVariable(u"GrZ")), clear = double(GetVariable(u"GrClearD"));
    if (material.InsideABore(z, z, clear / 2))
      Fail(u" - " + machining::Word(machining::job::GrooveInBore{.Item = caption, .ClearDiameter = clear, .Z = z}) +
           u".");
  }
  if (HasOwnValue(item, u"ThZ1") && HasOwnValue(item, u"ThZ2") && HasOwnValue(item, u"ThD")) {
    const double z1 = double(GetVariable(u"ThZ1")), z2 = double(GetVariable(u"ThZ2")), crest = double(GetVariable(u"ThD"));
    if (material.InsideABore(z1, z2, crest / 2))
      Fail(u" - " +
           machining::Word(machining::job::ThreadInBore{.Item = caption, .CrestDiameter = crest, .Z1 = z1, .Z2 = z2}) +
           u".");
  }
}

void TNCGenerator::PublishMaterialLeft(const oITMItem& item, const TMaterialExtent& profiles) {
  // The height of the material as the listing so far has left the
  // stock (roughing lowers it), and never below a layer's profile.
  const TMaterialExtent& material = FMaterial;
  TMaterialExtent extent = material;
  if (Model()->Active()) {
    const Extended left = ReadBeforeAsking().Material().HighestBetween(0, Model()->Length());
    Model()->Door().Height(extent.MaxZ, extent.MaxX) = std::max(Model()->Door().Height(profiles.MaxZ, profiles.MaxX), left);
  }
  PublishVariable(u"StockMaxZ", 4, 3, extent.MaxZ);
  PublishVariable(u"StockMaxX", 4, 3, extent.MaxX);
  // A thread (an item with a start and an end Z) learns how high the
  // material reaches between them.
  if (HasOwnValue(item, u"ThZ1") && HasOwnValue(item, u"ThZ2"))
    PublishVariable(u"ThMaxX", 4, 3,
                    FDoor.FaceTurning() ? material.MaxX
                                      : ReadBeforeAsking().Material().HighestBetween(GetVariable(u"ThZ1"), GetVariable(u"ThZ2")));
  PublishVariable(u"StockLength", 4, 3, material.StockZ);
  PublishVariable(u"StockRadius", 4, 3, material.StockX);
}

void TNCGenerator::EmitEndCode() {
  const Integer end = FindPosMacro(u"EndCode");
  if (end < 0) return;
  const PosMacro& macro = CamData.Macros[static_cast<size_t>(end)];
  FCurrentMacro = macro.name;
  FCurrentItem = nullptr;
  FCurrentPart = kEndCodePart;
  FListing.BeginPart(false);
  FItemTwoTools = false;
  FPlanner.SetTools(false);
  FRunMacro = nullptr;
  // The end code takes the tool home from wherever the program left it.
  PublishHome();
  PublishToolPosition();
  FListing.Check().SetDrillDiameter(0);
  if (macro.mtype == 0) ExpandAndEmitLines(macro.body);
  FListing.CheckLines();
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
      FListing.Model().AddRun(i, LayerAt(static_cast<size_t>(n - 1)), n, from, to, Trim(item.Caption));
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

void TNCGenerator::RunMacro(const PosMacro& macro) {
  ReadDefaultFeedAndSpeed();
  // The selection is checked, and its first point published, before the
  // start section that moves the tool there.
  FSelectionIdle = false;
  if (macro.SelectionRun()) {
    CheckSelection(GetVariable(u"Start"), GetVariable(u"End"));
    PublishSelectionStart(GetVariable(u"Start"), GetVariable(u"End"));
    // A single tool's selection that finds nothing to cut anywhere along
    // its stretch is no run: the tool is changed as the item asks, and
    // stays where the change left it.
    FSelectionIdle = !macro.TwoTools && macro.Select && SelectionCutsNothing(GetVariable(u"Start"), GetVariable(u"End"));
  }
  // The C axis of a 3-D or screw run turns with the screw travel of the
  // layer's elements; without any it stands at 0 and the moves would feed
  // through the profile with the spindle stopped.
  if (!macro.oci && (macro.Type3D || macro.Type3DOnly)) {
    const oLCObject& layer = LayerAt(static_cast<size_t>(FMacroLayer - 1));
    const bool travel = std::any_of(layer.begin(), layer.end(),
                                    [](const oLCObjectR& e) { return std::isfinite(e.ThreeD) && e.ThreeD != 0; });
    if (!travel)
      Fail(u" - " + machining::Word(machining::job::NoScrewTravel{.Layer = FMacroLayer}));
  }
  // The approach of a two-tool run led from the right ends over tool X's
  // first step: that is published first.
  if (macro.oci) PublishOciStart(macro.mrunway == 1);
  PublishApproach(macro);
  if (macro.StartSection) ExpandAndEmitLines(*macro.StartSection);
  FPlanner.SetTools(FItemTwoTools);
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
