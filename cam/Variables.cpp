#include "cam/Variables.h"

#include <cmath>
#include <cstring>
#include <vector>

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

size_t NameHash(std::u16string_view name) {
  size_t h = 1469598103934665603ull;
  for (Char c : name) h = (h ^ UpperChar(c)) * 1099511628211ull;
  return h;
}

// The first index of every name of the table of one generation, in an open
// table of indices probed in line: every written line looks up several
// names, the table holds a few hundred, and it changes often enough while a
// program compiles that rebuilding must cost no copy of any name.
struct TNameIndex {
  Int64 Generation = -1;
  std::vector<Integer> Slots;  // -1 where free; a power of two long
  size_t Mask = 0;
  size_t Size = 0;             // the table's, should it shrink unannounced

  void Rebuild(const oVariables& table) {
    size_t size = 16;
    while (size < 2 * table.size()) size *= 2;
    Slots.assign(size, -1);
    Mask = size - 1;
    for (size_t i = 0; i < table.size(); ++i) {
      const String& name = table[i].Name;
      for (size_t k = NameHash(name) & Mask;; k = (k + 1) & Mask) {
        if (Slots[k] < 0) {
          Slots[k] = static_cast<Integer>(i);
          break;
        }
        // A later entry of a name already held is never found first.
        if (SameName(table[static_cast<size_t>(Slots[k])].Name, name)) break;
      }
    }
    Generation = table.Generation();
    Size = table.size();
  }

  Integer Find(const oVariables& table, std::u16string_view name) const {
    for (size_t k = NameHash(name) & Mask;; k = (k + 1) & Mask) {
      const Integer i = Slots[k];
      if (i < 0 || SameName(table[static_cast<size_t>(i)].Name, name)) return i;
    }
  }
};

TNameIndex& NameIndex() {
  static TNameIndex index;
  return index;
}

}  // namespace

Integer IndexOfVariable(std::u16string_view name) {
  const oVariables& table = CamData.Variables;
  TNameIndex& index = NameIndex();
  if (index.Generation != table.Generation() || index.Size != table.size()) index.Rebuild(table);
  return index.Find(table, name);
}

Integer RefillVariableSlot(std::u16string_view name, TVariableSlot& slot) {
  slot.Generation = CamData.Variables.Generation();
  slot.Index = IndexOfVariable(name);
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

// The scales of the usual formats, the same values RaiseToPower gives
// without its loop.
constexpr const Extended (&kScales)[10] = kShortFormScales;
constexpr UInt64 kUnits[] = {1ull,      10ull,      100ull,      1000ull,      10000ull,
                             100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull};
constexpr Byte kMostShortDecimals = 9;

Extended ScaleOf(Byte sizeZa) { return sizeZa <= kMostShortDecimals ? kScales[sizeZa] : RaiseToPower(10, sizeZa); }

// Rounded in extended precision without passing through an integer type,
// so that large values and many decimals neither saturate nor overflow.
// rint rounds as nearbyint does (half to even; the program never changes
// the rounding mode) without saving and restoring the floating-point
// environment.
Extended RoundedScaled(double value, Extended scale) { return std::rint(Extended(value) * scale); }

// Whether the rounded value n (times scale) takes the short form: every
// generated line formats several values, and the usual ones (a few
// decimals, well inside the range where the double holds the decimal to
// far better than the ten decimals of the exact expansion) are written from
// the rounded integer directly, with the same digits. Zero is among them:
// the expansion writes it "0" and "0.000" whatever its sign.
bool TakesShortForm(Byte sizeZa, Extended scale, Extended n) {
  return sizeZa <= kMostShortDecimals && std::fabs(n / scale) < 1e5L;
}

// The digits of the short form of n (its rounded integer `units`), written
// backwards to the end of the buffer, with its point and sign; its size.
size_t WriteShortForm(Byte sizeZa, Int64 units, Char (&buffer)[TFormattedNumber::kCapacity]) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const UInt64 whole = units < 0 ? UInt64(0) - static_cast<UInt64>(units) : static_cast<UInt64>(units);
  size_t k = TFormattedNumber::kCapacity;
  UInt64 integer = whole;
  if (sizeZa != 0) {
    UInt64 fraction = whole % kUnits[sizeZa];
    integer = whole / kUnits[sizeZa];
    Byte d = 0;
    for (; d + 2 <= sizeZa; d += 2, fraction /= 100) {
      const char* pair = kPairs + 2 * (fraction % 100);
      buffer[--k] = static_cast<Char>(pair[1]);
      buffer[--k] = static_cast<Char>(pair[0]);
    }
    if (d < sizeZa) buffer[--k] = static_cast<Char>(u'0' + fraction % 10);
    buffer[--k] = u'.';
  }
  while (integer >= 100) {
    const char* pair = kPairs + 2 * (integer % 100);
    buffer[--k] = static_cast<Char>(pair[1]);
    buffer[--k] = static_cast<Char>(pair[0]);
    integer /= 100;
  }
  if (integer >= 10) {
    buffer[--k] = static_cast<Char>(kPairs[2 * integer + 1]);
    buffer[--k] = static_cast<Char>(kPairs[2 * integer]);
  } else {
    buffer[--k] = static_cast<Char>(u'0' + integer);
  }
  if (units < 0) buffer[--k] = u'-';
  return TFormattedNumber::kCapacity - k;
}

String FormatByText(double value, Byte sizeZa) {
  const Extended scale = ScaleOf(sizeZa);
  const Extended rounded = RoundedScaled(value, scale) / scale;
  const String text = FloatToText(250, static_cast<double>(rounded));

  const size_t dot = text.find(u'.');
  String integerPart = dot == String::npos ? text : text.substr(0, dot);
  String fraction = dot == String::npos ? String() : text.substr(dot + 1);

  if (sizeZa == 0) {
    // Read back and written as an integer, so that "-0" becomes "0".
    const double whole = TextToFloat(integerPart);
    if (std::fabs(whole) < 1e15) return IntToStr(Round(whole));
    return integerPart;
  }
  if (fraction.size() > sizeZa) fraction.resize(sizeZa);
  fraction.append(sizeZa - fraction.size(), u'0');
  return integerPart + u"." + fraction;
}

}  // namespace

void FormatVariableInto(double value, Byte sizeZa, TFormattedNumber& out) {
  const Extended scale = ScaleOf(sizeZa);
  const Extended n = RoundedScaled(value, scale);
  out.InBuffer = TakesShortForm(sizeZa, scale, n);
  if (out.InBuffer) {
    out.Units = static_cast<Int64>(n);
    out.Size = WriteShortForm(sizeZa, out.Units, out.Buffer);
    return;
  }
  out.Units = 0;
  out.Long = FormatByText(value, sizeZa);
}

String FormatVariable(const oVariable& entry) {
  TFormattedNumber f;
  FormatVariableInto(entry.Value, entry.SizeZa, f);
  return f.InBuffer ? String(f.Text()) : std::move(f.Long);
}

String FormatVariableByText(const oVariable& entry) { return FormatByText(entry.Value, entry.SizeZa); }

bool FormatVariableShort(const oVariable& entry, String& text) {
  const Extended scale = ScaleOf(entry.SizeZa);
  const Extended n = RoundedScaled(entry.Value, scale);
  if (n == 0 || !TakesShortForm(entry.SizeZa, scale, n)) return false;
  Char buffer[TFormattedNumber::kCapacity];
  const size_t size = WriteShortForm(entry.SizeZa, static_cast<Int64>(n), buffer);
  text.assign(buffer + TFormattedNumber::kCapacity - size, size);
  return true;
}

void WrittenNumberInto(double value, Byte sizeZa, TWrittenNumber& w) {
  const Extended scale = ScaleOf(sizeZa);
  const Extended n = RoundedScaled(value, scale);
  w.Word = true;
  w.Decimals = sizeZa;
  // The short form's text is the rounded integer's digits with its point:
  // one integer, one text. Any other text is never a short form's.
  w.Short = TakesShortForm(sizeZa, scale, n);
  if (w.Short) {
    w.Units = static_cast<Int64>(n);
    w.Text.clear();
  } else {
    w.Units = 0;
    w.Text = FormatByText(value, sizeZa);
  }
}

TWrittenNumber WrittenNumber(double value, Byte sizeZa) {
  TWrittenNumber w;
  WrittenNumberInto(value, sizeZa, w);
  return w;
}

TWrittenNumber WrittenNumber(const oVariable& entry) { return WrittenNumber(entry.Value, entry.SizeZa); }

bool WrittenAlike(const THeldValue& a, const THeldValue& b) {
  const bool wordA = a.Exists && a.Value != cUndefinedValue && a.Value != cTextVariableValue;
  const bool wordB = b.Exists && b.Value != cUndefinedValue && b.Value != cTextVariableValue;
  if (!wordA || !wordB) return wordA == wordB;
  if (a.SizeZa != b.SizeZa) return false;
  if (std::memcmp(&a.Value, &b.Value, sizeof a.Value) == 0) return true;
  return WrittenNumber(a.Value, a.SizeZa) == WrittenNumber(b.Value, b.SizeZa);
}

bool WrittenAboveZero(const oVariable& entry) {
  const Extended scale = ScaleOf(entry.SizeZa);
  const Extended n = RoundedScaled(entry.Value, scale);
  // The short form writes the rounded integer's digits exactly.
  if (TakesShortForm(entry.SizeZa, scale, n)) return n > 0;
  return TextToFloat(FormatByText(entry.Value, entry.SizeZa)) > 0;
}

void AppendFormattedVariable(const oVariable& entry, String& out) {
  TFormattedNumber f;
  FormatVariableInto(entry.Value, entry.SizeZa, f);
  out += f.Text();
}
