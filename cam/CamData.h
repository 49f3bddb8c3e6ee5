#pragma once
// The module-level tables of CAM programming, all in one place: what the last
// post-processor load put there (definition file, variables, macros,
// catalogue) and the user programs of the active drawing. The programming
// centre, the template expander and the NC generator share them; loading a
// post-processor refills them.
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cam/ItmCatalogue.h"
#include "cam/PosFile.h"
#include "cam/Variables.h"
#include "classlib/SysUtils.h"

// A definition file, catalogue or drawing file whose content cannot be used;
// the message names the file's line (or section and key) and the fault.
KESTRANE_EXCEPTION(ECamFileError, Exception)

struct TCamData {
  // Definition file (".pos").
  std::optional<std::vector<String>> PosLines;   // the file as read; absent before any load
  std::vector<size_t> PosLinesNotUtf8;           // its lines that are no UTF-8 in a file that is
  oPOSSetup Setup;
  oVariables Variables;
  PosMacros Macros;
  // Lines of the last parse that could not be used in full, "Line n: ...".
  std::vector<String> PosWarnings;
  // Malformed lines of the last load of either file, "<file>, line n: ...".
  // A post-processor with any of them does not compile.
  std::vector<String> PosErrors;
  std::vector<String> ItmErrors;
  String PosFileName;
  String ItmFileName;

  // Macro catalogue (".itm").
  std::vector<String> ItmLines;
  std::vector<size_t> ItmLinesNotUtf8;  // its lines that are no UTF-8 in a file that is
  oITMItems Catalogue;
  std::vector<String> Breaks;     // positions before which a separator is drawn
  std::vector<String> ItemLines;  // the lines collected for the item being read

  // User programs of the drawing file.
  std::optional<std::vector<String>> ProgNames;   // position = program number
  oITMItems UserProgram;
  // The unit of the user program's lengths, diameters and feeds: 0
  // millimetres, 1 inches, -1 unknown (a program stored without it).
  Integer UserProgramUnit = -1;
  // The text of the programming window's user-program box: written as
  // "current" by SaveUserProgList, set from it by LoadUserProgList.
  String UserProgBoxText;
};

extern TCamData CamData;

inline Integer SlotIndexOfVariable(std::u16string_view name, TVariableSlot& slot) {
  const oVariables& table = CamData.Variables;
  if (slot.Generation == table.Generation() && static_cast<size_t>(slot.Index + 1) <= table.size()) return slot.Index;
  return RefillVariableSlot(name, slot);
}

// The largest post-processor definition or macro catalogue read: the
// shipped ones hold a few kilobytes, and a larger file would hold the
// program up while it is parsed.
constexpr Int64 MaxCamFileSize = Int64(16) << 20;
// The most lines such a file holds: the shipped definition holds some 700
// (its variables among them). Far beyond, it is damage, and parsing it
// would stall.
constexpr size_t MaxCamFileLines = 50000;

// Reads a text file as lines: CR LF or LF, UTF-8 or else Windows-1250 (by
// the rule of DecodeText); `notUtf8`, where given, receives the lines of a
// file that holds UTF-8 that are not, which the parse refuses. A missing
// file gives no lines; a folder, a loop of links, a path that
// cannot be looked up, a pipe, a device, a file larger than MaxCamFileSize
// or of more than MaxCamFileLines lines raises EInOutError naming the file
// and the reason.
std::vector<String> ReadCamTextFile(const String& path, std::vector<size_t>* notUtf8 = nullptr);

// "<file>, line n: the line holds bytes that are no UTF-8..." for each line
// read that is damaged so, at most `most` of them.
std::vector<String> NotUtf8LineErrors(const String& file, const std::vector<size_t>& lines, size_t most);

// When the lines read are no text (a program or a picture chosen by
// mistake: control characters beyond one in 32, or a NUL among them):
// "<file>: the file holds no text; it begins "<excerpt>"", the excerpt
// short and printable. Text but for a NUL: "<file>, line n: a NUL
// character...". Empty for a text file.
String NoTextFileError(const String& file, const std::vector<String>& lines);

// What NoTextFileError tells of the lines, and where it tells nothing, the
// line ends: lines read hold a CR only where a line ended in CR alone, so
// the file's lines end so ("<file>: its lines end with CR alone...") or a
// CR stands inside a line ("<file>, line n: a CR inside the line..."), and
// then a control character no text holds, even one ("<file>, line n: the
// control character 0x01..."): on screen a line with one reads as another
// ("M0^A9" as M09). Such files are refused, not guessed at. Empty for a text
// file whose every line ended with CR LF or LF. One pass over the lines.
String TextFileError(const String& file, const std::vector<String>& lines);

// The names a file gives, compared as the program looks them up (without
// regard to case), each with the line that gave it first. A name is a view
// of the file's line, which must outlive the table: the lines are read
// once at load and nothing is copied for them.
class TFirstGiven {
public:
  // 0 the first time a name is given; after that the line of the first
  // (lines count from 1).
  Integer Give(std::u16string_view name, Integer lineNo) {
    const auto [at, added] = FLines.try_emplace(name, lineNo);
    return added ? 0 : at->second;
  }

private:
  struct THashUpper {
    size_t operator()(std::u16string_view name) const;
  };
  struct TSameText {
    bool operator()(std::u16string_view a, std::u16string_view b) const { return SameText(a, b); }
  };
  std::unordered_map<std::u16string_view, Integer, THashUpper, TSameText> FLines;
};

// The file's name without its folder, as a load error names it.
String CamFileName(const String& path);
// "<file>, line n: what".
String CamLineError(const String& file, Integer lineNo, const String& what);
// What is wrong with a template line of the definition file: a '<' that no
// '>' closes, braces that do not pair up, an expression cut off within its
// word, a condition that is not whole or compares with no plain number.
// Empty when nothing is.
String TemplateLineFault(const String& line);
// Whether a text is a plain number: an optional sign, digits and at most
// one '.' or ',' with digits, blanks around it allowed.
bool IsPlainNumber(std::u16string_view text);
