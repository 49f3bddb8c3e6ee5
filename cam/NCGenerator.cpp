#include "cam/NCGenerator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "cam/CamData.h"
#include "cam/NCGeneration.h"
#include "cam/Template.h"
#include "cam/Variables.h"
#include "classlib/Lists.h"
#include "core/TextNum.h"

namespace {

// Texts used when the language's messages file has none.
String BuiltInMessage(Integer n) {
  switch (n) {
    case 10: return u"Compiling";
    case 100: return u"Compilation error";
    case 101: return u"Macro not found in the postprocessor: ";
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
  number += line;
  FOutput.Add(number);
  FLastBody = std::move(line);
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
  const String text = Expand(line);
  // A line the post-processor marks with '!' refuses the program (a cycle
  // used in the wrong turning mode, say): the rest of the line says why.
  const String trimmed = Trim(text);
  if (!trimmed.empty() && trimmed[0] == u'!')
    Fail(u" - The macro \"" + FCurrentMacro + u"\" cannot be used here: " + Trim(trimmed.substr(1)));
  EmitProgramLine(text);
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

void TNCGenerator::ExpandAndEmitMove(const PosMacro& macro, const String& moveTemplate, const char16_t* kind) {
  if (Trim(moveTemplate).empty())
    Fail(u" - The macro \"" + macro.name + u"\" has no " + kind + u" template.");
  CheckMoveValues(macro, moveTemplate);
  ExpandAndEmit(moveTemplate);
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
        u"StockMaxZ", u"StockMaxX", u"ThMaxX", u"StockLength", u"StockRadius"})
    known.insert(UpperCase(name));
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

    const String fileName = CommentSafe(DrawingFileName(drawingPath));
    PublishText(u"Program", programNumber.empty() ? String(u"1") : programNumber);
    PublishText(u"FileName", fileName);
    PublishText(u"NameFile", fileName);

    const Integer start = FindPosMacro(u"StartCode");
    if (start < 0) return {false, u"The postprocessor has no StartCode macro."};
    FNumbering = CamData.Setup.First;
    FCurrentMacro = CamData.Macros[start].name;
    if (CamData.Macros[start].mtype == 0) ExpandAndEmitLines(CamData.Macros[start].body);

    BuildLayerCopies(layers);
    const TMaterialExtent material = MaterialExtent(layers, mode);
    FCheck = std::make_unique<TListingCheck>(mode, FLayers[0], referencePoint);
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
  if (macro.FinalizeSection) ExpandAndEmitLines(*macro.FinalizeSection);
}
