#include "cam/Variables.h"

#include <cmath>
#include <unordered_map>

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

namespace {

Char UpperChar(Char c) { return c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c; }

// Names hashed and compared without regard to case, looked up in place.
struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view name) const {
    size_t h = 1469598103934665603ull;
    for (Char c : name) h = (h ^ UpperChar(c)) * 1099511628211ull;
    return h;
  }
};
struct TNameEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return SameName(a, b); }
};

// The first index of every name of the table of one generation: every
// written line looks up several names, and the table holds a few hundred.
struct TNameIndex {
  Int64 Generation = -1;
  std::unordered_map<String, Integer, TNameHash, TNameEqual> First;
};

TNameIndex& NameIndex() {
  static TNameIndex index;
  return index;
}

}  // namespace

Integer IndexOfVariable(std::u16string_view name) {
  const oVariables& table = CamData.Variables;
  TNameIndex& index = NameIndex();
  if (index.Generation != table.Generation()) {
    index.First.clear();
    for (size_t i = 0; i < table.size(); ++i) index.First.emplace(table[i].Name, static_cast<Integer>(i));
    index.Generation = table.Generation();
  }
  const auto found = index.First.find(name);
  return found == index.First.end() ? -1 : found->second;
}

Integer SlotIndexOfVariable(std::u16string_view name, TVariableSlot& slot) {
  const oVariables& table = CamData.Variables;
  if (slot.Generation != table.Generation() || static_cast<size_t>(slot.Index + 1) > table.size()) {
    slot.Generation = table.Generation();
    slot.Index = IndexOfVariable(name);
  }
  return slot.Index;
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
  const size_t before = CamData.Variables.size();
  std::erase_if(static_cast<std::vector<oVariable>&>(CamData.Variables),
                [&](const oVariable& v) { return UpperCase(v.Name) == key; });
  if (CamData.Variables.size() != before) CamData.Variables.NamesChanged();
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
constexpr size_t kShortFormSize = 40;

// The short form's digits, written backwards to the end of `buffer`; the
// number of characters written, 0 when the value has no short form.
size_t ShortFormInto(const oVariable& entry, Extended scale, Extended n, Char (&buffer)[kShortFormSize]) {
  if (!(entry.SizeZa <= 9 && n != 0 && std::fabs(n / scale) < 1e5L)) return 0;
  const Int64 whole = static_cast<Int64>(std::fabs(n));
  // Digits written backwards into a buffer: no text is built and joined.
  size_t k = kShortFormSize;
  Int64 integer = whole;
  if (entry.SizeZa != 0) {
    const Int64 unit = static_cast<Int64>(scale);
    Int64 fraction = whole % unit;
    integer = whole / unit;
    for (Byte d = 0; d < entry.SizeZa; ++d, fraction /= 10) buffer[--k] = static_cast<Char>(u'0' + fraction % 10);
    buffer[--k] = u'.';
  }
  do {
    buffer[--k] = static_cast<Char>(u'0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  if (n < 0) buffer[--k] = u'-';
  return kShortFormSize - k;
}

bool ShortForm(const oVariable& entry, Extended scale, Extended n, String& text) {
  Char buffer[kShortFormSize];
  const size_t size = ShortFormInto(entry, scale, n, buffer);
  if (size == 0) return false;
  text.assign(buffer + kShortFormSize - size, size);
  return true;
}

}  // namespace

bool FormatVariableShort(const oVariable& entry, String& text) {
  const Extended scale = RaiseToPower(10, entry.SizeZa);
  return ShortForm(entry, scale, RoundedScaled(entry, scale), text);
}

TWrittenNumber WrittenNumber(const oVariable& entry) {
  const Extended scale = RaiseToPower(10, entry.SizeZa);
  const Extended n = RoundedScaled(entry, scale);
  Char buffer[kShortFormSize];
  TWrittenNumber w;
  w.Word = true;
  w.Decimals = entry.SizeZa;
  // The short form's text is the rounded integer's digits with its point:
  // one integer, one text. Any other text is never a short form's.
  w.Short = ShortFormInto(entry, scale, n, buffer) != 0;
  if (w.Short)
    w.Units = static_cast<Int64>(n);
  else
    w.Text = FormatVariable(entry);
  return w;
}

bool WrittenAboveZero(const oVariable& entry) {
  const Extended scale = RaiseToPower(10, entry.SizeZa);
  const Extended n = RoundedScaled(entry, scale);
  Char buffer[kShortFormSize];
  // The short form writes the rounded integer's digits exactly.
  if (ShortFormInto(entry, scale, n, buffer) != 0) return n > 0;
  return TextToFloat(FormatVariable(entry)) > 0;
}

void AppendFormattedVariable(const oVariable& entry, String& out) {
  const Extended scale = RaiseToPower(10, entry.SizeZa);
  Char buffer[kShortFormSize];
  const size_t size = ShortFormInto(entry, scale, RoundedScaled(entry, scale), buffer);
  if (size != 0)
    out.append(buffer + kShortFormSize - size, size);
  else
    out += FormatVariable(entry);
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
