#pragma once
// The macro catalogue (".itm") of a post-processor: the macros a user may put
// into a CAM program, with help texts, typed parameters and the positions of
// the group separators. The same records make up a user program.
#include <vector>

#include "classlib/Types.h"

// What a parameter's value measures, as the catalogue marks it after the
// type part: "[length]", "[diameter]", "[feed]" (per revolution) or "[none]".
// Lengths, diameters and feeds follow the drawing's unit; an unmarked real
// parameter's unit is unknown (an older catalogue), an unmarked integer one
// has none.
enum TParamUnit : Byte { puUnknown, puNone, puLength, puDiameter, puFeed };

struct oCLine {
  String Caption;
  String Name;               // the variable the NC generator publishes
  String ValueStr;           // the value as shown in the edit box
  Extended Value = 0;
  Extended Min = 0;          // carried unchanged, never checked
  Extended Max = 0;
  Integer ValueLongint = 0;  // Value rounded, halves to even
  bool IsEmpty = false;      // no value: the variable stays undefined
  bool MustBe = false;
  String NumberType;         // "N": an integer parameter
  TParamUnit Unit = puUnknown;
  // A unit change found no unit to convert it by: it keeps the value typed
  // in the other unit until the user types it again.
  bool Unconverted = false;
};
using oCLines = std::vector<oCLine>;

struct oITMItem {
  Integer Primary_Index = -1;   // -1 in the catalogue; the position in a program
  String Caption;               // shown in the lists, the lookup key
  String Name;                  // the post-processor macro it expands to
  std::vector<String> Help;
  std::vector<String> CLine;    // the parameter lines as read
  oCLines CL;                   // the parameters parsed from them
};
using oITMItems = std::vector<oITMItem>;

// Empties the catalogue, its errors, the break list and the item-line list,
// then reads the catalogue file's lines (a missing file gives none). A file
// that cannot be read raises EInOutError with everything left empty.
void LoadItmFile(const String& path);
// Rebuilds `items` and the break list from the lines read by LoadItmFile. A
// number that does not fit a parameter raises ECamFileError naming the line;
// `items` and the break list are then left empty.
void ParseItmFile(oITMItems& items);
// Appends an empty item whose CL holds one zeroed parameter.
void AddItmItem(oITMItems& items);
// Fills Caption, Name, Help and CLine of items[index] from the item-line list.
void ParseItmItem(oITMItems& items, Integer index);
// Appends the parameter of one '#' line; a malformed line adds nothing.
void ParseCLine(oCLines& lines, const String& line);
Integer FindItmItem(const oITMItems& items, const String& caption);
// As FindItmItem, also requiring Primary_Index -1 or `position`.
Integer FindItmItemAt(const oITMItems& items, Integer position, const String& caption);
Integer FindCLine(const oCLines& lines, const String& caption);

// The range a parameter's catalogue gives it, "min..max"; empty when the
// catalogue gives none (both limits 0).
String ParameterRangeText(const oCLine& p);
// A number as a user reads it in a message: no trailing ".0".
String NumberText(Extended x);
// A number in plain decimal form (no exponent) to `digits` significant
// digits, trailing zeros cut but one kept after the point ("5.0"); 0 and
// non-numbers as FloatToText writes them.
String SignificantText(Extended x, int digits);
// Why a parameter's value cannot be used: empty while mandatory, or outside
// its range. Empty when the value is fine.
String ParameterFault(const oCLine& p);
// Whether the text typed for a parameter can be its value: a plain number
// ('.' or ',' as the decimal separator), whole for an integer parameter,
// inside its range, or empty where the parameter is not mandatory. Empty
// when accepted (value then holds the number, 0 for an empty text);
// otherwise why not, as "150 is outside 1..99".
String ParameterTextFault(const oCLine& p, const String& text, Extended& value);

// The unit a parameter line marks ("[length]" after the type part).
TParamUnit ParameterLineUnit(const String& line);
// Gives each parameter of an item read back from a drawing file the unit
// its catalogue line (kept in CLine) marks.
void AssignParameterUnits(oITMItem& item);
// Converts the lengths, diameters and feeds of the items (value and range)
// from one unit to the other; converted there and back, a value shows as
// it was typed. A real parameter of unknown unit keeps its value and is
// marked Unconverted, until a conversion brings it back to the unit it
// was typed in.
void ConvertParameterUnits(oITMItems& items, bool fromInch, bool toInch);
// "Caption of Macro" for every parameter marked Unconverted.
std::vector<String> UnconvertedParameters(const oITMItems& items);
