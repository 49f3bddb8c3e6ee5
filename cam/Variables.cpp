#include "cam/Variables.h"

#include <cmath>

#include "cam/CamData.h"
#include "classlib/SysUtils.h"
#include "core/TextNum.h"

namespace {

oVariable* FirstEntry(const String& name) {
  Integer i = IndexOfVariable(name);
  return i < 0 ? nullptr : &CamData.Variables[i];
}

}  // namespace

namespace {

// Names compare like UpperCase(a) == UpperCase(b), without building the
// upper-case copies: every generated line looks up several names.
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    Char x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<Char>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<Char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

Integer IndexOfVariable(std::u16string_view name) {
  const oVariables& table = CamData.Variables;
  for (size_t i = 0; i < table.size(); ++i)
    if (SameName(table[i].Name, name)) return static_cast<Integer>(i);
  return -1;
}

bool VariableExists(const String& name) { return IndexOfVariable(name) >= 0; }

void SetVariable(const String& name, Extended value) {
  if (oVariable* v = FirstEntry(name)) v->Value = static_cast<double>(value);
}

void SetStringVariable(const String& name, const String& text) {
  if (oVariable* v = FirstEntry(name)) {
    v->Value = cTextVariableValue;
    v->ValueStr = text;
  }
}

void AddVariable(const String& name, Byte sizePred, Byte sizeZa, Extended value) {
  CamData.Variables.push_back({name, sizePred, sizeZa, static_cast<double>(value), String(), true});
}

void AddStringVariable(const String& name, Byte sizePred, Byte sizeZa, const String& text) {
  CamData.Variables.push_back({name, sizePred, sizeZa, 0.0, text, false});
}

void DeleteVariable(const String& name) {
  const String key = UpperCase(name);
  std::erase_if(CamData.Variables, [&](const oVariable& v) { return UpperCase(v.Name) == key; });
}

Extended GetVariable(const String& name) {
  const oVariable* v = FirstEntry(name);
  return v ? Extended(v->Value) : Extended(cMissingVariable);
}

Extended RaiseToPower(Extended base, Extended exponent) {
  Extended e = std::rint(exponent);
  if (!(e > 0)) return 1;
  // Formats never ask for more than 255 decimals; beyond a small bound the
  // library power gives the same value without a long loop.
  if (e > 1024) return std::pow(base, e);
  Extended r = 1;
  for (Integer i = 0; i < static_cast<Integer>(e); ++i) r *= base;
  return r;
}

namespace {

// Rounded in extended precision without passing through an integer type,
// so that large values and many decimals neither saturate nor overflow.
// rint rounds as nearbyint does (half to even; the program never changes
// the rounding mode) without saving and restoring the floating-point
// environment, which made it the costliest step of every written number.
Extended RoundedScaled(const oVariable& entry, Extended scale) { return std::rint(Extended(entry.Value) * scale); }

// Every generated line formats several values: the usual ones (a few
// decimals, well inside the range where the double holds the decimal to
// far better than the ten decimals of the exact expansion) are written
// from the rounded integer directly, with the same digits.
bool ShortForm(const oVariable& entry, Extended scale, Extended n, String& text) {
  if (!(entry.SizeZa <= 9 && n != 0 && std::fabs(n / scale) < 1e5L)) return false;
  const Int64 whole = static_cast<Int64>(std::fabs(n));
  if (entry.SizeZa == 0) {
    text = IntToStr(n < 0 ? -whole : whole);
    return true;
  }
  // Digits written backwards into a buffer: no text is built and joined.
  const Int64 unit = static_cast<Int64>(scale);
  Char buffer[40];
  size_t k = sizeof(buffer) / sizeof(Char);
  Int64 fraction = whole % unit, integer = whole / unit;
  for (Byte d = 0; d < entry.SizeZa; ++d, fraction /= 10) buffer[--k] = static_cast<Char>(u'0' + fraction % 10);
  buffer[--k] = u'.';
  do {
    buffer[--k] = static_cast<Char>(u'0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  if (n < 0) buffer[--k] = u'-';
  text.assign(buffer + k, sizeof(buffer) / sizeof(Char) - k);
  return true;
}

}  // namespace

bool FormatVariableShort(const oVariable& entry, String& text) {
  const Extended scale = RaiseToPower(10, entry.SizeZa);
  return ShortForm(entry, scale, RoundedScaled(entry, scale), text);
}

String FormatVariable(const oVariable& entry) {
  const Extended scale = RaiseToPower(10, entry.SizeZa);
  const Extended n = RoundedScaled(entry, scale);
  const Extended rounded = n / scale;
  String shortText;
  if (ShortForm(entry, scale, n, shortText)) return shortText;

  const String text = FloatToText(250, static_cast<double>(rounded));

  const size_t dot = text.find(u'.');
  String integerPart = dot == String::npos ? text : text.substr(0, dot);
  String fraction = dot == String::npos ? String() : text.substr(dot + 1);

  if (entry.SizeZa == 0) {
    // Read back and written as an integer, so that "-0" becomes "0".
    const double whole = TextToFloat(integerPart);
    if (std::fabs(whole) < 1e15) return IntToStr(Round(whole));
    return integerPart;
  }
  if (fraction.size() > entry.SizeZa) fraction.resize(entry.SizeZa);
  fraction.append(entry.SizeZa - fraction.size(), u'0');
  return integerPart + u"." + fraction;
}
