#pragma once
// Program-wide text, number and string services. TextToFloat and FloatToText
// are the only road between numbers and text: every number of every file and
// every numeric edit field goes through them, so their rules decide what the
// files look like. Positions count from 1, as in the runtime's string routines.
// None of these routines raises, whatever the input.
#include <string_view>
#include <vector>

#include "classlib/Types.h"

class TStrings;

// ---- Numbers and text ---------------------------------------------------

// The number a text holds: blanks and no-break spaces are ignored, '.' (or,
// when the text has no '.', ',') is the decimal separator. A text without
// digits reads as 0; a '-' among the decimals gives -999999.
double TextToFloat(const String& text);
// The same for a part of a text, read in place.
double TextSpanToFloat(std::u16string_view text);

// The same number, bit for bit, for the plain form most files hold: an
// optional '-', digits, and optionally '.' and digits, at least one digit,
// nothing else (8-bit text). False, with `value` untouched, for any other
// text: the caller then takes TextToFloat, or refuses it.
bool PlainTextToFloat(std::string_view text, double& value);
// TextToFloat of the text of the integer `units` written with `decimals`
// decimals ('-' before a negative one, "0." before a fraction alone): the
// same bits without writing and reading the text.
double WrittenUnitsToFloat(Int64 units, int decimals);

// True for a character that no text file holds: a control character other
// than the tab and the line ends (CR, LF). A file with one is a program, a
// picture or damage, not text.
constexpr bool IsControlCharacter(char32_t c) {
  return (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == 0x7F;
}

// True for a character that reads as a blank, or as nothing, and is no
// blank: a no-break or zero-width space, a byte-order mark, a line or
// paragraph separator, a direction mark or override, a C1 control. A name or
// a line of a file holding one looks like what it is not.
bool LooksLikeNothingItIs(Char c);

// True for a text that spells no number: one without a digit, or one that
// names a non-number or an infinity the way runtimes write them ("NaN",
// "1.#QNAN", "-1.#IND", "INF", "1.#INF"). TextToFloat would read some of
// them as 1; a file reader refuses them all alike.
bool SpellsNoNumber(const String& text);

// True when a line of a file holds one number and nothing else: blanks or
// tabs around it, an optional sign, digits with at most one decimal
// separator ('.' or ','), at least one digit, and, only where `exponent`
// allows it, 'e' or 'E' with an optional sign and digits. TextToFloat skips
// or stops at anything else, which suits what users type but would read a
// damaged file line ("2x5", "1O", "1 0") as some other number.
bool IsNumberText(std::string_view text, bool exponent = false);

// A number line of a file (8-bit text) read as TextToFloat reads it, once
// IsNumberText (without exponent) has found it sound. False, with `value`
// untouched, for any other line.
bool FileTextToFloat(std::string_view text, double& value);

// A whole number of a file (8-bit text) read strictly, for the keys the
// writers write as whole numbers: blanks or tabs around it, an optional
// sign, decimal digits and nothing else ("$1F", "0x10", "12abc", "1.0" and
// "1,5" are damage, not 31, 16, 12 or 1), within low..high. False, with
// `value` untouched, for anything else.
bool ReadFileWhole(std::string_view text, Int64 low, Int64 high, Int64& value);

// Whether a text is a number as the program's own files write their
// numbers where no other form is read (a post's conditions, terms and
// header values, the settings' reals): an optional '-', digits, at most one
// '.', nothing else (no ',', no '+', no blank, no exponent). "5,5", "1,000"
// and "+2.5" are none.
bool IsPlainTermNumber(std::u16string_view text);

// What is wrong with a number of a file that ReadFileNumber refuses.
enum class TNumberFault {
  None,        // a sound number within the bound
  TooLong,     // longer than any number the file may hold
  Exponent,    // written with an exponent ("1e5"), which the files never use
  NotNumber,   // no number at all ("4O", "1 0", "inf", "0.5abc")
  Beyond,      // a sound number, but larger in size than the bound
};

// A number of a file read strictly, the one road every reader of the
// program's own files takes: one number written as digits with at most one
// decimal separator (IsNumberText without exponent, as the writers write
// them), at most `longest` characters, and no larger in size than `most`.
// Anything else is damage, not another number; `value` is then untouched.
TNumberFault ReadFileNumber(std::string_view text, double most, double& value, size_t longest = 400);
// The words for a refused form, to follow the quoted text: the form the
// file uses ("is written with an exponent; ...", "is not a number; ...").
// A fault of size (Beyond) is worded by the reader, which knows its bound.
String NumberFormFault(TNumberFault fault);

// A number a user typed into a field, read as strictly as a file's number
// line: blanks around it, an optional sign, digits with at most one decimal
// separator ('.' or ','), nothing else. "1,234.5" (a thousands separator),
// "1.2.3", "12-5", "1e5", an empty field and a number beyond the range of
// reals (four hundred digits) are no numbers: false, with
// `value` untouched, and the caller refuses the text instead of storing
// whatever TextToFloat would make of it.
bool TypedTextToFloat(const String& text, double& value);

// Input quoted in a message: at most `most` characters, the rest shown as
// "...", control characters as '?'. A character that shows as a blank or
// as nothing while it is none (a no-break space, a zero-width space, a
// soft hyphen, a byte-order mark) is named by its code, "<U+00A0>", so that
// a value refused for it does not look sound. A message never carries a
// whole line of a hostile file.
String ShownInput(const String& text, size_t most = 40);
// The same for the bytes of a file: anything but printable ASCII shows as '?'.
String ShownInput(std::string_view bytes, size_t most = 40);

// x in fixed-point form with `decimals` decimals, '.' as the separator, the
// digits rounded half away from zero. decimals == 250 means up to 10 decimals
// with trailing zeros cut, keeping one ("5.0"). Infinities give "+Inf" and
// "-Inf", a NaN gives "Nan".
String FloatToText(Byte decimals, double x);

// The whole number FloatToText(0, x) writes, read back as TextToFloat reads
// it (halves away from zero), without going through the text where the
// number is small enough for that.
double WholeAsText(double x);

// 10 to the n-th power by repeated multiplication (n > 0) or division (n < 0)
// in double precision, rounding at each step.
double PowerOfTen(Integer n);

// ---- Words and fields ---------------------------------------------------
// The pairs behave identically; the first name serves the service code, the
// second the string library of the CAM code and the dialogs.

String TextAfterFirstSpace(const String& text);   // the whole text without a blank
String StrAfterFirstBlank(const String& text);
// The part before the first blank of the blank-stripped text, cut from the
// unstripped text (so leading blanks shift the cut); the text unchanged when
// the stripped text has no blank.
String TextBeforeFirstSpace(const String& text);
String StrFirstWord(const String& text);
String SecondWord(const String& text);   // stripped of blanks
String ThirdWord(const String& text);    // stripped of blanks

String TextAfterFirstBar(const String& text);     // the whole text without a '|'
String StrAfterFirstBar(const String& text);
String TextBeforeFirstBar(const String& text);    // as TextBeforeFirstSpace, with '|'
String StrBeforeFirstBar(const String& text);
String SecondBarField(const String& text);        // stripped of blanks
String StrSecondBarField(const String& text);

// The text without every occurrence of c.
String RemoveChar(Char c, const String& text);
// Every character of text equal to `what` (a one-character text) replaced by
// `with`; a `what` of any other length never matches.
String ReplaceChar(const String& text, const String& what, const String& with);

// ---- Searching and scanning ---------------------------------------------

// The first position >= start where sub stands; 0 when none.
Integer StrPosFrom(const String& sub, const String& text, Integer start);
// The last position <= start where sub stands; 0 when none.
Integer StrPosBackFrom(const String& sub, const String& text, Integer start);
String StrBeforeLessThan(const String& text);     // "" without '<' or when it is first
String StrAfterGreaterThan(const String& text);   // the whole text without '>'
String StrInsideAngles(const String& text);       // between the first '<' and the first '>'
bool StrHasAngles(const String& text);
// How often the character `ch` (a one-character text) occurs in text.
Integer StrCountChar(const String& ch, const String& text);
// The pieces between separators: "a,b," gives "a", "b", ""; "" gives none.
std::vector<String> SplitString(const String& text, const String& separator);
// SplitString, lengthened with empty texts to at least minCount pieces.
std::vector<String> SplitStringPadded(const String& text, const String& separator, Integer minCount);

// Operand scanning of the expression evaluator. Operators are '*', '/', '+'
// and '-'; one at the first position of a text is a sign and never counts.
bool IsArithmeticOperator(const String& s);
Integer LastOperatorBefore(Integer n, const String& text);   // in 2 .. n-1; 0 when none
Integer OperandEndAfter(Integer a, const String& text);      // before the next operator after a
String LeftOperandText(const String& text, Integer a);       // the operand left of the operator at a
String RightOperandText(const String& text, Integer a);      // the operand right of the operator at a

// ---- Other services -----------------------------------------------------

// Writes prefix+"count" and prefix+"0" .. prefix+(count-1) into the section;
// a missing or empty list leaves the file unchanged.
void SaveStringsToIni(TStrings* list, const String& section, const String& prefix, const String& path);
// Clears the list and reads it back, skipping empty values.
void LoadStringsFromIni(TStrings* list, const String& section, const String& prefix, const String& path);

// Asks the desktop to open file (document, program or web page) with its
// default action. The answer is not looked at.
void ShellOpen(const String& file, const String& parameters, const String& folder, Integer showMode);

// The four parts of a file's version; all 0 when the file has none.
void GetFileVersionNumbers(const String& file, Word& major, Word& minor, Word& release, Word& build);

Extended MinReal(Extended a, Extended b);
Extended MaxReal(Extended a, Extended b);
Integer MinInt(Integer a, Integer b);
Integer MaxInt(Integer a, Integer b);
Extended DegreesToRadians(Extended degrees);

// ---- Math ---------------------------------------------------------------

Single PowerSingle(Single base, Single exponent);
Extended IntPowerSingle(Single base, Integer exponent);
Extended DegToRadExt(Extended degrees);
Extended RadToDegExt(Extended radians);
Extended ArcSinExt(Extended x);               // NaN for |x| > 1
Extended ArcCosExt(Extended x);               // NaN for |x| > 1
Extended ArcTan2Ext(Extended y, Extended x);  // -pi .. pi
Int64 TruncToInt64(Extended x);               // toward zero
Int64 RoundToInt64(Extended x);               // a half to even
Integer RoundSingleToInt(Single x);           // a half to even
