#pragma once
#include <string_view>
// The CAM variable table: every named value a template line can use. The
// number formats of the definition file put the first entries in, the NC
// generator publishes its values into it, and the template expander reads
// it. Names compare without regard to case; lookups act on the first entry of
// a name.
#include <vector>

#include "classlib/Types.h"

// Reserved numbers of the table.
constexpr double cTextVariableValue = -99999999;   // Value of a text variable
constexpr double cUndefinedValue = -9999999;       // Value without a value
constexpr double cMissingVariable = -99999;        // GetVariable of a missing name

struct oVariable {
  String Name;
  Byte SizePred = 0;      // digits before the point, as declared; informational
  Byte SizeZa = 0;        // decimals written after the point
  double Value = 0;
  String ValueStr;        // the text of a text variable
  bool VarType = false;   // true for numeric entries added by AddVariable
};
using oVariables = std::vector<oVariable>;

// The first entry of that name takes the value (rounded to a double); nothing
// happens when there is none. The entry becomes numeric again.
void SetVariable(const String& name, Extended value);
// The first entry of that name becomes a text variable holding `text`.
void SetStringVariable(const String& name, const String& text);
void AddVariable(const String& name, Byte sizePred, Byte sizeZa, Extended value);
void AddStringVariable(const String& name, Byte sizePred, Byte sizeZa, const String& text);
bool VariableExists(const String& name);
// Removes every entry of that name.
void DeleteVariable(const String& name);
// The first entry's value; cMissingVariable when there is none.
Extended GetVariable(const String& name);
Integer IndexOfVariable(std::u16string_view name);

// The entry's numeric value with exactly SizeZa decimals ('12.346', '5.000');
// with 0 decimals an integer, halves to even. The integer part is never cut.
String FormatVariable(const oVariable& entry);
// The same text for the usual values (at most nine decimals, a magnitude
// below 100000, not zero), written from the rounded integer so that it holds
// the rounded decimal exactly: true and `text` set; false for any other.
bool FormatVariableShort(const oVariable& entry, String& text);

// base to the exponent (rounded, 0 or more) by repeated multiplication.
Extended RaiseToPower(Extended base, Extended exponent);
