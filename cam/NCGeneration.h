#pragma once
// The state of one NC generation, shared by the frame and its runs. Only the
// generator's own units include this.
#include <memory>

#include "cam/ListingCheck.h"
#include "cam/NCGenerator.h"
#include "classlib/SysUtils.h"

class TStrings;

// Ends a generation after its error line has been emitted.
class EGenerationStop {
public:
  explicit EGenerationStop(String text) : Text(std::move(text)) {}
  String Text;
};

class TNCGenerator {
public:
  TNCGenerator(TStrings& output, const TCompileFeedback& feedback) : FOutput(output), FFeedback(feedback) {}

  TCompileResult Compile(const oLCObjects& layers, const String& drawingPath, const String& programNumber,
                         const oMyPoint& referencePoint, const TDrawingMode& mode);

private:
  // ---- the frame -------------------------------------------------------
  String Message(Integer n) const;
  void ShowProgress();
  String NextSequenceNumber();
  void EmitProgramLine(const String& line);
  // The expanded line; a variable nothing publishes fails the generation.
  String Expand(const String& line);
  void ExpandAndEmit(const String& line);
  void ExpandAndEmitLines(const TPosLines& lines);
  // Emits message 100 followed by the text, then ends the generation. The
  // error line carries no sequence number: it can never pass for an NC line.
  [[noreturn]] void Fail(const String& text);
  // Publishes a drawing point under the names of the machine's Z and X: in
  // face turning the drawing's x is the machine's X and its y the Z.
  void PublishPoint(const String& zName, const String& xName, const oMyPoint& p);
  // Expands a move template of a run after checking that it exists and that
  // the feed and speed it writes are real ones.
  void ExpandAndEmitMove(const PosMacro& macro, const String& moveTemplate, const char16_t* kind);
  void CheckMoveValues(const PosMacro& macro, const String& moveTemplate);
  void BuildLayerCopies(const oLCObjects& layers);
  // Layer n (1..10) of the copies; a number outside or an empty layer fails.
  const oLCObject& UsableLayer(Integer n, const String& variable);
  // Counts expanded lines; more than cMaxGeneratedLines fails.
  void CountLine();
  void RunMacro(const PosMacro& macro);

  // ---- contour, 3-D and screw runs -------------------------------------
  void ReadDefaultFeedAndSpeed();
  Extended ElementFeed(const oLCObjectR& e) const { return e.Feed == -1 ? FDefaultFeed : e.Feed; }
  Extended ElementSpeed(const oLCObjectR& e) const { return e.Speed == -1 ? FDefaultSpeed : e.Speed; }
  const String& MoveTemplate(const PosMacro& macro, const oLCObjectR& e, bool forward) const;
  // Expands the template of e walked forward or backward.
  void EmitElementMove(const PosMacro& macro, const oLCObjectR& e, bool forward);
  // Publishes the move variables of e (target its end point when forward)
  // with the C angle, feed and speed given.
  void PublishMove(const oLCObjectR& e, bool forward, Extended cAngle, Extended feed, Extended speed);
  void SetMoveVarsForward(const oLCObjectR& e);
  void SetMoveVarsReverse(const oLCObjectR& e);
  void RunContour(const PosMacro& macro, bool forward);
  Integer ScrewCount();
  void Run3D(const PosMacro& macro, bool left);
  void RunScrew(const PosMacro& macro, bool left);

  // ---- OCI runs ----------------------------------------------------------
  void RunOci(const PosMacro& macro, bool backward);
  struct TOciRun;
  // What sampling a layer at one Z found: a height of its own there (Fresh),
  // the last one kept (Has alone), or none.
  struct TOciSample {
    bool Has = false;
    bool Fresh = false;
    Extended Height = 0;
  };
  void StepOciSegment(TOciRun& run, const oLCObjectR& segment, bool backward);
  void EmitOciStep(TOciRun& run, const oMyPoint& p);
  void SampleOci(TOciRun& run, Extended sampleZ, TOciSample& sample);
  // Emits one line: the walked tool at p, the other layer as sampled at Z.
  void EmitOciLine(TOciRun& run, const oMyPoint& p, Extended sampleZ, const TOciSample& sample);

  // ---- selection runs ----------------------------------------------------
  void CheckSelection(Extended s, Extended e);
  Integer FindSelectionElement(Extended limit, bool isStart, bool forward) const;
  void RunSelection(const PosMacro& macro, Extended s, Extended e);
  // Publishes StartZ and StartX, the contour point at the selection's start.
  void PublishSelectionStart(Extended s, Extended e);
  void PublishSelectionMove(const oLCObjectR& working, bool toEnd);

  // Reads what the output gained since the last check into the material
  // model; a faulty move takes the current item's lines (from firstLine)
  // out of the listing and fails the generation, naming the item.
  void CheckListing(bool run, Integer firstLine, Extended secondOffset = 0);

  TStrings& FOutput;
  const TCompileFeedback& FFeedback;

  bool FNumbering = false;          // the next emitted line is numbered
  String FLastBody;                 // the last emitted line without its number
  size_t FLastNumberLength = 0;     // length of the last line's number, 0 when none
  Extended FCAccumulator = 0;
  Extended FDefaultFeed = -1;
  Extended FDefaultSpeed = -1;
  oLCObjects FLayers;               // the layer copies
  Integer FMacroLayer = 1;
  // The listing read back against the material, from the start code on.
  std::unique_ptr<TListingCheck> FCheck;
  String FCurrentMacro;             // the caption of the item being expanded
  TDrawingMode FMode;
  Integer FProgressPosition = 0;
  Integer FProgressMax = 0;
  Integer FExpandedLines = 0;
  // The first element feed and speed of a selection run.
  Extended FFirstFeed = -1;
  Extended FFirstSpeed = -1;
};

// A layer number read from a variable, rounded; values far outside any
// layer give -1 without passing through an integer conversion.
Integer LayerNumberOf(Extended value);

// Publishes a numeric value: sets the variable when it exists, else adds it
// with the format given.
void PublishVariable(const String& name, Byte sizePred, Byte sizeZa, Extended value);
