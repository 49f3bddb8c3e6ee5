#pragma once
// The post-processor definition file (".pos"): the header settings, the
// number formats of variables and the macros that the NC generator expands.
// Loading fills the module-level tables of CamData; nothing writes the file.
#include <optional>
#include <vector>

#include "classlib/Types.h"

struct oPOSSetup {
  bool Number = true;            // emitted lines receive sequence numbers
  bool First = false;            // the first emitted line is numbered too
  bool Last = false;             // the last line keeps its first word
  String Letter = u"N";
  Integer SequenceStart = 10;
  Integer SequenceStep = 5;
  bool Incremental = false;      // kept, not used by generation
  bool CtrIncremental = true;    // kept, not used by generation
  bool SupplementZero = false;   // expression results keep trailing zeros
  double OCIStep = 0.001;        // millimetres, whatever the drawing's unit
  // The angle in degrees at which a threading cycle of the control feeds
  // in along the flank, below 0 when the file states none; published with
  // its tangent, so that the cycle and a check of where its passes begin
  // take it from one place.
  double ThreadInfeed = -1;
  // The deepest a run's feed may cut in one pass, in millimetres whatever
  // the drawing's unit: the compilation's check refuses a deeper one. 0
  // when the file states none: no bound.
  double MaxDepth = 0;
  // How far the ways the generator plans keep from the finished part, the
  // material left, the chuck and the tailstock, in millimetres whatever the
  // drawing's unit: the insert's trailing edge and the holder stand beside
  // the tip. 1 mm where the file states none.
  double FixtureClearance = 1;
  // How far from the material, the chuck and the tailstock the tool must
  // stand where it is changed, in millimetres whatever the drawing's unit:
  // the compilation's check refuses a tool change closer to them. A file
  // that states none keeps this.
  double ToolChangeClearance = 5;
};

using TPosLines = std::vector<String>;

struct PosMacro {
  String name;          // the header line as written, flags included
  Byte mtype = 0;       // 1: run macro (RUN)
  Byte mrunway = 0;     // 1: a run macro that walks backwards (LEFT)
  bool oci = false;
  bool Type3D = false;
  bool Type3DOnly = false;
  bool Select = false;
  std::optional<TPosLines> TurningStr;    // <TurningFinish>
  std::optional<TPosLines> TurningStr2;   // <TurningBegin>
  String LineStr;
  String CwStr;
  String CcwStr;
  String OCIStr;
  TPosLines body;          // a plain macro's lines; a run macro's working list
  std::optional<TPosLines> StartSection;
  std::optional<TPosLines> FinalizeSection;
  // The OCI template writes an A word: a second tool moves with the first,
  // and the ways of the run move both.
  bool TwoTools = false;

  // A run over the stretch of its layer from Start to End: a selection
  // that is no OCI, 3-D or screw run, which take their layer whole.
  bool SelectionRun() const { return Select && !oci && !Type3D && !Type3DOnly; }
  // A run whose approach ends at its first step rather than at its
  // layer's approach point: a selection (at its start) and a two-tool run
  // led by tool A from the right (at tool X's first step).
  bool ApproachesFirstStep() const { return SelectionRun() || (TwoTools && mrunway == 1); }
};
using PosMacros = std::vector<PosMacro>;

// A line of a macro that stands for a way the generator plans and writes:
// "<WayHome>" from wherever the tool stands to the reference point,
// "<Approach>" (in a run's start section) from there to the point the run
// starts from, "<WayTo> Z<...> X<...>" from there to the point its Z and X
// words name (X a diameter, as the listing writes X), where a cycle
// starts: over the chuck and the tailstock, then down at that Z. Every leg is one line of the file's rapid macros: "RapidX"
// and "RapidZ" move along one axis to WayX or WayZ (the point after the
// leg, X a radius); "RapidXA" and "RapidZA" move tool A with tool X, for
// the runs whose OCI template writes an A word.
enum class TWayLine : Byte { None, Home, Approach, To };
TWayLine WayLineOf(const String& line);

// The most variables a definition file declares: the shipped one declares
// some fifty.
constexpr size_t MaxPosVariables = 2000;

// Empties the variable and macro tables and reads the file's lines; a missing
// file leaves an empty line list and reports nothing. A file that cannot be
// read (ReadCamTextFile) or declares more than MaxPosVariables variables
// raises EInOutError.
void LoadPostProcessorFile(const String& path);
// Parses the line list read last into the setup, variable and macro tables.
// A malformed number raises ECamFileError naming the line; the tables then
// stay empty and the setup at its defaults. Lines that could not be used in
// full are listed in CamData.PosWarnings.
void ParsePostProcessor();
// Loads a post-processor whole or not at all: its catalogue, then its
// definition file, each read and parsed. A file that cannot be read or
// parsed, and a catalogue that gives no item (no text, empty, missing),
// leaves no catalogue and no macro of this or any earlier load, and one
// error naming the file in CamData.ItmErrors or CamData.PosErrors, so
// nothing compiles. A catalogue macro the definition file does not define
// is an error of the definition file.
void LoadPostProcessor(const String& itmPath, const String& posPath);
// Appends one variable format from a NAME>P.Q line.
void AddVariableFormat(const String& line);
// Appends one macro from the collected lines of a macro block.
void ParsePosMacro(const TPosLines& lines);
void InitPosSetup(oPOSSetup& setup);
