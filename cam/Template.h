#pragma once
// The template language of the definition file: a template line is literal
// text with substitution tokens such as 'X<EndX>' or '<BeginZ>-<FinishZ>' and
// at most one condition '#(a;op;b){then}ELSE{else}'. Tokens take their values
// from the variable table; the address word of an undefined value is dropped
// (in a line with a condition, never over a branch's brace; a side of the
// condition compares the undefined value as its number).
//
// The line is scanned once, left to right: text that a token puts into the
// line (a program number, a file name) is never read again as a token or a
// condition, and a '<' that no token end follows stays literal text. So every
// line expands in time proportional to its length and its values.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "classlib/SysUtils.h"

// An expression that cannot be computed (a division by zero). The NC
// generator lets it through to the listing instead of writing a wrong value.
KESTRANE_EXCEPTION(EExpressionError, Exception)

// A token names a variable that nothing publishes: neither the definition
// file, nor a parameter of the catalogue or the program, nor the generator.
// Message: the name.
KESTRANE_EXCEPTION(EUnknownVariable, Exception)

// While set, a term that is no variable and no number is looked up here:
// a name it does not know raises EUnknownVariable instead of dropping its
// address word. The NC generator sets it for the length of a compilation.
extern std::function<bool(const String& name)> KnownVariableName;

// The text of an undefined result.
inline const String cUndefinedResult = u"-9999999";

// The widest integer part and fraction among the numeric variables used in
// one expression.
struct TDigitCounts {
  Integer IntDigits = 0;
  Integer FracDigits = 0;
};

// Registers every line of the macros of the definition file (CamData.Macros)
// for its plan: its tokens, their terms, whether it can hold a condition.
// Called when the file is loaded; a line is read into its plan when it is
// first expanded, and later expansions find the plan by where the line lies
// in the table, without reading it again.
void CompileMacroTemplates();
// The expanded line, through its plan: the one kept for a line of the
// macros, or one made when a line from elsewhere is first expanded and
// kept by its text. The plan's terms keep where their variables stand in
// the table.
String ExpandTemplateLine(const String& line);
// The same into `out`, whose buffer is reused.
void ExpandTemplateLineInto(const String& line, String& out);
// Expands the line unless it holds a '!', with which a line may refuse the
// program (false, nothing expanded): the line's plan is looked up once for
// both. `expanded` views the line until the next expansion: it lies in
// `out` or in a buffer of the expansion's own, and is copied only by a
// caller that keeps it.
bool ExpandTemplateLineUnlessRefuses(const String& line, String& out, std::u16string_view& expanded);
// Where the token starting at the '<' at `lt` ends (its last character):
// when the blank-delimited word ends with '>', the whole word; otherwise the
// first '>' after the '<'. npos when the line has no '>' after it.
size_t TokenEnd(const String& line, size_t lt);
// An expanded line's condition '#(a;op;b){then}ELSE{else}' cut into its
// parts: the text before the '#', the condition up to its ')', the branches
// without their braces, and the text behind them; a part that is not closed
// takes in the rest of the line. Only the template's own characters start
// or shape a condition: `values` are the spans [begin, end) that tokens'
// values put into the line, in order. False when the line holds none. The
// one cut of a condition: every way a line is expanded takes it.
struct TTemplateCondition {
  std::u16string_view Before, Condition, Then, Else, After;
  bool Closed = false;   // the condition and every branch it opens are closed
};
bool SplitTemplateCondition(std::u16string_view text, const std::vector<std::pair<size_t, size_t>>& values,
                            TTemplateCondition& parts);
// A token whose word goes on behind it with operators and terms ('A<X>*<2>}'
// before a '}'): only the token up to its first '>' is computed, and the
// rest reaches the listing as text. What a definition file's line holds of
// that kind, as a fault; empty when it holds none.
String TemplateExpressionFault(const String& line);
// A term with no letter that is not written as a plain number ("<1.2.3>",
// "<1,5>", "<+2>", "<>") and that isVariable does not know as a name, as a
// fault of the line; empty when it holds none. Such a term would be read as
// whatever number its text begins with.
String TemplateNumberTermFault(const String& line, const std::function<bool(std::u16string_view)>& isVariable);
// What is wrong with a definition file line's condition, as a fault of the
// line; empty when it holds none or a sound one. A '#' of the template's
// own begins one, which must be whole, '#(a;op;b){then}' with an optional
// 'ELSE{else}' right behind (an ELSE that blanks part from the '}' would be
// written as text), losing no text between its parts; a and b
// each one token ('<Feed>', '<StockD>/<2>') or a plain number ('1',
// '-0.5'); op one of the comparisons. A constant read loosely would
// compare with another number than the one written ('1O' as 1, '1 0' as
// 10), and a condition left open would swallow the rest of its line.
String TemplateConditionFault(const String& line);
// The value of one token as text, or cUndefinedResult. Raises EExpressionError
// on a division by zero.
String EvaluateExpression(std::u16string_view token);
// condition runs from '#(' to ')'.
bool EvaluateCondition(const String& condition);
// The text up to and including its last blank; empty without a blank.
String DropLastWord(const String& text);
// Removes a leading '{' and then a trailing '}'.
void StripBraces(String& text);
Integer CountOperators(const String& text);
// Raises the counts to the lengths of the integer part and fraction of a
// formatted value that holds a '.'.
void MeasureDigits(const String& formatted, TDigitCounts& counts);
// The final form of a computed result: brought to counts.FracDigits decimals;
// trailing zeros kept only with SupplementZero.
String FormatResult(const TDigitCounts& counts, const String& text);
