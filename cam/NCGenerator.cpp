#include "cam/NCGenerator.h"

#include <algorithm>
#include <cmath>

#include "cam/CamData.h"
#include "cam/NCGeneration.h"
#include "cam/Template.h"
#include "cam/Variables.h"
#include "classlib/Lists.h"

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
  if (VariableExists(name))
    SetVariable(name, value);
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
                              const oMyPoint& referencePoint) {
  TNCGenerator generator(output, feedback);
  return generator.Compile(layers, drawingPath, programNumber, referencePoint);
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
  if (!VariableExists(u"ActLineNo")) AddVariable(u"ActLineNo", 4, 0, CamData.Setup.SequenceStart);
  const Extended n = GetVariable(u"ActLineNo");
  SetVariable(u"ActLineNo", n + CamData.Setup.SequenceStep);
  return CamData.Setup.Letter + IntToStr(Round(n)) + u" ";
}

void TNCGenerator::EmitProgramLine(const String& line) {
  if (Trim(line).empty()) return;
  String number;
  if (CamData.Setup.Number && FNumbering)
    number = NextSequenceNumber();
  else
    FNumbering = true;
  // Only a repetition of the whole line is left out: 'G01 X5' after 'G00 X5'
  // is a different move. A left-out line has used its number.
  if (FOutput.Count() > 0 && line == FLastBody) return;
  FOutput.Add(number + line);
  FLastBody = line;
  FLastNumberLength = number.size();
}

void TNCGenerator::CountLine() {
  if (++FExpandedLines > cMaxGeneratedLines)
    Fail(u" - The program exceeds " + IntToStr(cMaxGeneratedLines) + u" lines.");
}

void TNCGenerator::ExpandAndEmit(const String& line) {
  CountLine();
  EmitProgramLine(ExpandTemplateLine(line));
}

void TNCGenerator::ExpandAndEmitLines(const TPosLines& lines) {
  for (const String& line : lines) ExpandAndEmit(line);
}

void TNCGenerator::Fail(const String& text) {
  EmitProgramLine(Message(100) + text);
  throw EGenerationStop(Trim(text.starts_with(u" - ") ? text.substr(3) : text));
}

void TNCGenerator::BuildLayerCopies(const oLCObjects& layers) {
  for (size_t n = 0; n < layers.size(); ++n) {
    const oLCObject& src = layers[n];
    oLCObject& dst = FLayers[n];
    dst.clear();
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
                                     const String& programNumber, const oMyPoint& referencePoint) {
  const oITMItems& items = CamData.UserProgram;
  FOutput.Clear();
  FCAccumulator = 0;
  FProgressPosition = 0;
  FProgressMax = static_cast<Integer>(items.size()) + 2;
  if (FFeedback.OnProgress) FFeedback.OnProgress(Message(10) + u" 0", 0, FProgressMax);

  try {
    for (const oITMItem& item : items) LoadItemVariables(item.CL);
    ShowProgress();
    ReadDefaultFeedAndSpeed();
    PublishVariable(u"ActLineNo", 4, 0, CamData.Setup.SequenceStart);

    const String fileName = DrawingFileName(drawingPath);
    PublishText(u"Program", programNumber.empty() ? String(u"1") : programNumber);
    PublishText(u"FileName", fileName);
    PublishText(u"NameFile", fileName);

    const Integer start = FindPosMacro(u"StartCode");
    if (start < 0) return {false, u"The postprocessor has no StartCode macro."};
    FNumbering = CamData.Setup.First;
    if (CamData.Macros[start].mtype == 0) ExpandAndEmitLines(CamData.Macros[start].body);

    BuildLayerCopies(layers);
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
      PublishVariable(u"EndC", 4, 3, FCAccumulator);

      if (VariableExists(u"Layer"))
        FMacroLayer = LayerNumberOf(GetVariable(u"Layer"));
      else if (VariableExists(u"LayerX"))
        FMacroLayer = LayerNumberOf(GetVariable(u"LayerX"));
      else
        FMacroLayer = 1;
      const PosMacro& macro = CamData.Macros[m];
      // An OCI run falls back to layers 1 and 2 itself and says so.
      if (macro.mtype == 1 && macro.oci && (FMacroLayer < 1 || FMacroLayer > 10)) FMacroLayer = 1;
      const oLCObject& layer = UsableLayer(FMacroLayer, VariableExists(u"Layer") ? u"Layer" : u"LayerX");
      PublishVariable(u"BeginZ", 4, 3, layer.front().StartPoint.x);
      PublishVariable(u"BeginX", 4, 3, layer.front().StartPoint.y);
      PublishVariable(u"FinishZ", 4, 3, layer.back().EndPoint.x);
      PublishVariable(u"FinishX", 4, 3, layer.back().EndPoint.y);
      PublishVariable(u"HomeZ", 4, 3, referencePoint.x);
      PublishVariable(u"HomeX", 4, 3, referencePoint.y);

      if (macro.mtype == 0)
        ExpandAndEmitLines(macro.body);
      else
        RunMacro(macro);
    }

    const Integer end = FindPosMacro(u"EndCode");
    if (end < 0) return {true, String()};
    if (CamData.Macros[end].mtype == 0) ExpandAndEmitLines(CamData.Macros[end].body);
  } catch (const EGenerationStop& stop) {
    return {false, stop.Text};
  } catch (const EExpressionError& e) {
    // A value that cannot be computed is not written as a wrong one.
    EmitProgramLine(Message(100) + u" - " + e.Message());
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

void TNCGenerator::RunMacro(const PosMacro& macro) {
  ReadDefaultFeedAndSpeed();
  if (macro.StartSection) ExpandAndEmitLines(*macro.StartSection);
  const bool left = macro.mrunway == 1;
  if (macro.oci) {
    RunOci(macro, left);
  } else if (macro.Type3DOnly) {
    RunScrew(macro, left);
  } else if (macro.Type3D) {
    Run3D(macro, left);
  } else if (macro.Select) {
    const Extended s = GetVariable(u"Start");
    const Extended e = GetVariable(u"End");
    CheckSelection(s, e);
    RunSelection(macro, s, e);
  } else {
    RunContour(macro, !left);
  }
  if (macro.FinalizeSection) ExpandAndEmitLines(*macro.FinalizeSection);
}
