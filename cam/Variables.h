#pragma once
// The CAM variable table: every named value a template line can use. The
// number formats of the definition file put the first entries in, the NC
// generator publishes its values into it, and the template expander reads
// it. Names compare without regard to case; lookups act on the first entry of
// a name. Also here: how a variable's value is written as a number of the
// listing (its declared decimals) and compared as written.
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>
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

// The table. It is a vector of entries that knows when its names changed:
// every operation that adds, removes or replaces entries gives it a new
// generation number, and so does a copy (a moved table keeps its own). A
// template token that found its variable at an index
// keeps the index for as long as the generation stays, so a written line
// looks no name up. Values change in place without a new generation; a name
// changes only through the table's operations, never in place.
class oVariables : public std::vector<oVariable> {
  using Base = std::vector<oVariable>;

public:
  oVariables() = default;
  oVariables(std::initializer_list<oVariable> entries) : Base(entries) {}
  // A copy may be changed entry by entry before it comes back: it starts a
  // generation of its own.
  oVariables(const oVariables& other) : Base(other) {}
  oVariables(oVariables&& other) noexcept : Base(std::move(other)), FGeneration(other.FGeneration) {
    other.NamesChanged();
  }
  oVariables& operator=(const oVariables& other) {
    Base::operator=(other);
    NamesChanged();
    return *this;
  }
  oVariables& operator=(oVariables&& other) noexcept {
    Base::operator=(std::move(other));
    FGeneration = other.FGeneration;
    other.NamesChanged();
    return *this;
  }
  oVariables& operator=(std::initializer_list<oVariable> entries) {
    Base::operator=(entries);
    NamesChanged();
    return *this;
  }

  void clear() noexcept {
    Base::clear();
    NamesChanged();
  }
  void push_back(const oVariable& v) {
    Base::push_back(v);
    NamesChanged();
  }
  void push_back(oVariable&& v) {
    Base::push_back(std::move(v));
    NamesChanged();
  }
  template <class... A>
  oVariable& emplace_back(A&&... a) {
    oVariable& v = Base::emplace_back(std::forward<A>(a)...);
    NamesChanged();
    return v;
  }
  void pop_back() {
    Base::pop_back();
    NamesChanged();
  }
  template <class... A>
  iterator insert(A&&... a) {
    const iterator i = Base::insert(std::forward<A>(a)...);
    NamesChanged();
    return i;
  }
  iterator insert(const_iterator pos, std::initializer_list<oVariable> entries) {
    const iterator i = Base::insert(pos, entries);
    NamesChanged();
    return i;
  }
  template <class... A>
  iterator erase(A&&... a) {
    const iterator i = Base::erase(std::forward<A>(a)...);
    NamesChanged();
    return i;
  }
  template <class... A>
  void assign(A&&... a) {
    Base::assign(std::forward<A>(a)...);
    NamesChanged();
  }
  template <class... A>
  void resize(A&&... a) {
    Base::resize(std::forward<A>(a)...);
    NamesChanged();
  }
  void swap(oVariables& other) noexcept {
    Base::swap(other);
    std::swap(FGeneration, other.FGeneration);
  }

  Int64 Generation() const { return FGeneration; }
  // For code that changed the entries through the vector itself.
  void NamesChanged() { FGeneration = NextGeneration(); }

private:
  static Int64 NextGeneration() {
    static Int64 last = 0;
    return ++last;
  }
  Int64 FGeneration = NextGeneration();
};

// Where a name stood in the table when it was last looked for: the index
// (-1 when none) and the table generation it holds for.
struct TVariableSlot {
  Int64 Generation = 0;
  Integer Index = -1;
};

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
// IndexOfVariable through a slot: looked up again only when the table's
// names changed since the slot was filled. Defined with the program's table
// (cam/CamData.h), so that a slot that still holds costs no call.
inline Integer SlotIndexOfVariable(std::u16string_view name, TVariableSlot& slot);
// Fills the slot from the table again; the index.
Integer RefillVariableSlot(std::u16string_view name, TVariableSlot& slot);

// A variable the generator publishes or reads on every line, by a name that
// lives as long as it does (a literal): where the name stands in the table
// is looked up again only when the table's names have changed.
struct TVariableRef {
  explicit TVariableRef(std::u16string_view name) : Name(name) {}
  std::u16string_view Name;
  TVariableSlot Slot;
  // The first entry of the name; -1 when there is none.
  Integer Index() { return SlotIndexOfVariable(Name, Slot); }
};

// A number as FormatVariable writes it, built in a buffer of its own: the
// usual values (at most nine decimals, a magnitude below 100000) from the
// rounded integer, with no allocation; any other through the decimal
// expansion, in Long. A line writes several numbers: one of these is kept
// and reused.
struct TFormattedNumber {
  static constexpr size_t kCapacity = 40;
  Char Buffer[kCapacity];
  size_t Size = 0;         // the text ends the buffer, when InBuffer
  bool InBuffer = false;
  // When InBuffer: the value rounded to its decimals, times 10^decimals.
  // The text writes exactly this integer's digits with the point.
  Int64 Units = 0;
  String Long;
  std::u16string_view Text() const {
    return InBuffer ? std::u16string_view(Buffer + kCapacity - Size, Size) : std::u16string_view(Long);
  }
};
void FormatVariableInto(double value, Byte sizeZa, TFormattedNumber& out);
// 10^0 .. 10^9, exact in extended precision: the scales of the short forms
// (at most nine decimals).
inline constexpr Extended kShortFormScales[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L};
// Whether FormatVariableInto writes the value in its short form, and then
// the rounded integer it writes (its Units), without writing the text: the
// value scaled and rounded in extended precision (rint rounds half to even
// as nearbyint does, the program never changing the rounding mode), below
// 100000 in size. Every written number of a line asks: it costs no call.
inline bool ShortFormUnits(double value, Byte sizeZa, Int64& units) {
  if (sizeZa >= std::size(kShortFormScales)) return false;
  const Extended scale = kShortFormScales[sizeZa];
  const Extended n = std::rint(Extended(value) * scale);
  if (!(std::fabs(n / scale) < 1e5L)) return false;
  units = static_cast<Int64>(n);
  return true;
}

// The entry's numeric value with exactly SizeZa decimals ('12.346', '5.000');
// with 0 decimals an integer, halves to even. The integer part is never cut.
String FormatVariable(const oVariable& entry);
// The same text through the decimal expansion of the rounded value, for
// every value: the reference the short forms are held to.
String FormatVariableByText(const oVariable& entry);
// The same text for the usual values (at most nine decimals, a magnitude
// below 100000, not zero), written from the rounded integer so that it holds
// the rounded decimal exactly: true and `text` set; false for any other.
bool FormatVariableShort(const oVariable& entry, String& text);
// Whether FormatVariable(entry) reads as a number above 0: what a control
// takes from the listing, without reading the text back where the rounded
// value says it.
bool WrittenAboveZero(const oVariable& entry);
// A number as FormatVariable writes it, held so that two compare equal
// exactly when their texts do: the short form by its rounded integer and its
// decimals, any other by its text. A default one stands for no word at all.
struct TWrittenNumber {
  bool Word = false;
  Byte Decimals = 0;
  bool Short = false;
  Int64 Units = 0;
  String Text;   // only when not Short
  bool operator==(const TWrittenNumber& other) const {
    return Word == other.Word && Decimals == other.Decimals && Short == other.Short && Units == other.Units &&
           (Short || Text == other.Text);
  }
};
TWrittenNumber WrittenNumber(const oVariable& entry);
// The same for a value in the format of sizeZa decimals.
TWrittenNumber WrittenNumber(double value, Byte sizeZa);
// The same into `written`, whose text buffer is reused.
void WrittenNumberInto(double value, Byte sizeZa, TWrittenNumber& written);
// What a variable held when a line was written, all that its word's text
// follows from: whether the variable was there, its value and decimals.
struct THeldValue {
  bool Exists = false;
  double Value = 0;
  Byte SizeZa = 0;
};
// Whether the two are written alike, as WrittenNumber compares them; a
// missing variable, an undefined value and a text write no word.
bool WrittenAlike(const THeldValue& a, const THeldValue& b);
// Whether the two surely are not written alike: short forms both (a
// magnitude below 99999 rounds below 100000) more than two units of the
// last decimal apart have rounded integers, which their texts write, at
// least a unit apart. The difference and its scaling, each within a
// rounding of the double, leave that far more than one unit. False says
// nothing.
inline bool SurelyWrittenApart(const THeldValue& a, const THeldValue& b) {
  constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (!a.Exists || !b.Exists || a.SizeZa != b.SizeZa || a.SizeZa >= std::size(kScale) || !(a.Value < 99999) ||
      !(a.Value > -99999) || !(b.Value < 99999) || !(b.Value > -99999))
    return false;
  const double apart = a.Value > b.Value ? a.Value - b.Value : b.Value - a.Value;
  return apart * kScale[a.SizeZa] > 2;
}
// WrittenAlike, where two values farther apart than their last decimal (as
// a move's end mostly lies from the last one) are told apart without
// rounding either.
inline bool WrittenAlikeFast(const THeldValue& a, const THeldValue& b) {
  return !SurelyWrittenApart(a, b) && WrittenAlike(a, b);
}
// Appends FormatVariable(entry) to `out`; the usual values without building
// a text of their own.
void AppendFormattedVariable(const oVariable& entry, String& out);

// base to the exponent (rounded, 0 or more) by repeated multiplication.
Extended RaiseToPower(Extended base, Extended exponent);
