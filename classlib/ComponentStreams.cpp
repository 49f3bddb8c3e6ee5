/*
 * Saves a component with its children to a stream, loads it back, and converts between a binary
 * and a text form of the same data. Saving gathers published and registered data properties into a
 * tree, leaves out values that match a default, and encodes the tree. Loading parses a tree, tries
 * it out on probe objects, and only then runs BeforeBuild and creates the real components, setting
 * references between them last, by name. The registration tables are shared state keyed by class
 * and have to be filled before a class is saved or loaded.
 */
#include "classlib/ComponentStreams.h"

#include "classlib/Graphics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>

// ---- Data properties ---------------------------------------------------------------------------

namespace {

// A function-local static is built on first use, so static initialisers, in this or another source
// file, can register procs without depending on initialisation order. The other two tables are
// built the same way for the same reason.
std::map<const TClassLink*, std::vector<TDefinePropertiesProc>>& DefineTable() {
  static std::map<const TClassLink*, std::vector<TDefinePropertiesProc>> table;
  return table;
}

// Marked noreturn so that callers can go on as if the tested condition holds, and need no return
// value after a failure.
[[noreturn]] void Fail(const String& Text) { throw EReadError(Text); }

std::map<const TClassLink*, std::vector<String>>& UnstoredTable() {
  static std::map<const TClassLink*, std::vector<String>> table;
  return table;
}

}  // namespace

void RegisterUnstoredProperty(const TClassLink* Class, const String& Name) { UnstoredTable()[Class].push_back(Name); }

// Searches the class of Instance and then each base. A name registered on a base therefore hides
// the property for all descendants, and a descendant has no way to turn it back on. Names match
// without regard to case.
bool IsStoredProperty(const TObject* Instance, const String& Name) {
  const auto& table = UnstoredTable();
  for (const TClassLink* c = Instance->ClassLink(); c; c = c->Parent ? c->Parent() : nullptr) {
    auto found = table.find(c);
    if (found == table.end()) continue;
    for (const String& n : found->second)
      if (SameText(n, Name)) return false;
  }
  return true;
}

namespace {
std::map<const TClassLink*, std::vector<std::pair<String, String>>>& DefaultTable() {
  static std::map<const TClassLink*, std::vector<std::pair<String, String>>> table;
  return table;
}

// The declared default of a property of Instance's class or its bases, or
// nullptr when it has none.
const String* DeclaredDefault(const TObject* Instance, const String& Name) {
  // The search runs from the object's own class up to its bases, so the default of the nearest
  // class wins; within one class the first registration wins. The returned pointer leads into the
  // table's vector, so a later registration for the same class can invalidate it.
  const auto& table = DefaultTable();
  for (const TClassLink* c = Instance->ClassLink(); c; c = c->Parent ? c->Parent() : nullptr) {
    auto found = table.find(c);
    if (found == table.end()) continue;
    for (const auto& [name, text] : found->second)
      if (SameText(name, Name)) return &text;
  }
  return nullptr;
}
}  // namespace

// DefaultText must be written the way GetValue renders the property, because CollectProperties
// compares the two as text, ignoring only case.
void RegisterPropertyDefault(const TClassLink* Class, const String& Name, const String& DefaultText) {
  DefaultTable()[Class].emplace_back(Name, DefaultText);
}

// Procs add up rather than replace each other: several for one class run in the order they were
// registered.
void RegisterDefineProperties(const TClassLink* Class, TDefinePropertiesProc Proc) {
  DefineTable()[Class].push_back(std::move(Proc));
}

void DefineProperties(TPersistent* Instance, TFiler& Filer) {
  std::vector<const TClassLink*> chain;
  for (const TClassLink* c = Instance->ClassLink(); c; c = c->Parent ? c->Parent() : nullptr) chain.push_back(c);
  const auto& table = DefineTable();
  // The chain was gathered from derived to base, so it is walked backwards to run base procs
  // first. TCollectFiler lets a later definition of a name replace an earlier one, which is how a
  // derived class overrides a data property of its base.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto found = table.find(*it);
    if (found == table.end()) continue;
    for (const auto& proc : found->second) proc(Instance, Filer);
  }
}

// Hands out the value at FPos if its kind fits, and throws otherwise. FPos moves only after a
// match, so a refused value is not consumed. What is used only in the message.
const TStreamValue& TReader::Next(TStreamValue::TKind Kind, const char16_t* What) {
  if (FPos >= FValues.size()) Fail(u"Read past the end of a property's values");
  const TStreamValue& v = FValues[FPos];
  // Two kinds are looser than an exact match: asking for svFalse accepts either Boolean, and
  // asking for svFloat accepts an integer as well, so a whole number can stand where a real is
  // expected.
  bool ok = v.Kind == Kind || (Kind == TStreamValue::svFalse && v.Kind == TStreamValue::svTrue) ||
            (Kind == TStreamValue::svFloat && v.Kind == TStreamValue::svInteger);
  if (!ok) Fail(String(u"Invalid property value: ") + What + u" expected");
  ++FPos;
  return v;
}

String TReader::ReadString() { return Next(TStreamValue::svString, u"a string").Text; }
Int64 TReader::ReadInt64() { return Next(TStreamValue::svInteger, u"an integer").Integer; }
Integer TReader::ReadInteger() {
  // The stream holds 64-bit integers, so the range has to be tested before narrowing; the cast
  // alone would silently turn an oversized value into a different number.
  Int64 v = ReadInt64();
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
    Fail(u"Invalid property value: integer out of range");
  return static_cast<Integer>(v);
}
Double TReader::ReadFloat() {
  const TStreamValue& v = Next(TStreamValue::svFloat, u"a number");
  // Next may have let an integer through, and then only the Integer field holds the number, so the
  // kind decides which field is read.
  return v.Kind == TStreamValue::svInteger ? Double(v.Integer) : v.Float;
}
bool TReader::ReadBoolean() { return Next(TStreamValue::svFalse, u"a Boolean").Kind == TStreamValue::svTrue; }

void TWriter::WriteString(const String& Value) {
  TStreamValue v;
  v.Kind = TStreamValue::svString;
  v.Text = Value;
  FValues.push_back(v);
}
void TWriter::WriteInteger(Int64 Value) {
  TStreamValue v;
  v.Kind = TStreamValue::svInteger;
  v.Integer = Value;
  FValues.push_back(v);
}
void TWriter::WriteFloat(Double Value) {
  TStreamValue v;
  v.Kind = TStreamValue::svFloat;
  v.Float = Value;
  FValues.push_back(v);
}
// A Boolean has no payload: the kind itself is the value, and ReadBoolean compares kinds to get it
// back.
void TWriter::WriteBoolean(bool Value) {
  TStreamValue v;
  v.Kind = Value ? TStreamValue::svTrue : TStreamValue::svFalse;
  FValues.push_back(v);
}

// ---- A picture's "Data" -------------------------------------------------------------------------
// The graphic's class name as an 8-bit string after a one-byte length, then
// the graphic's own saved form; a bitmap's form is a 32-bit byte count and a
// BMP file of that many bytes. An empty picture stores nothing.

namespace {

void WritePictureData(TPicture& pic, TStream* s) {
  TGraphic* g = pic.Graphic();
  std::string name = g ? ToUtf8(g->ClassName()) : std::string();
  // The length is a single byte, so a longer name is cut to 255 bytes before the cast; otherwise a
  // 256-byte name would be written with length 0 and read as an empty picture.
  if (name.size() > 255) name.resize(255);
  Byte len = Byte(name.size());
  s->WriteBuffer(&len, 1);
  if (len) s->WriteBuffer(name.data(), len);
  // Without a graphic the data is just the zero length byte, which ReadPictureData takes as an
  // empty picture.
  if (!g) return;
  // The graphic is saved to memory first because the byte count of a bitmap goes in front of data
  // whose size is known only after saving.
  TMemoryStream form;
  g->SaveToStream(&form);
  if (name == "TBitmap") {
    std::uint32_t n = std::uint32_t(form.Size());
    // The low byte comes first whatever the machine's own byte order: a size of 300 (0x12C)
    // becomes 2C 01 00 00.
    Byte b[4] = {Byte(n), Byte(n >> 8), Byte(n >> 16), Byte(n >> 24)};
    s->WriteBuffer(b, 4);
  }
  if (form.Size() > 0) s->WriteBuffer(form.Memory(), static_cast<Integer>(form.Size()));
}

void ReadPictureData(TPicture& pic, TStream* s) {
  Byte len = 0;
  s->ReadBuffer(&len, 1);
  std::string name(len, '\0');
  if (len) s->ReadBuffer(name.data(), len);
  if (name.empty()) {
    // An empty name is valid only if nothing follows it. The test comes before the picture is
    // cleared, so bad data leaves the old graphic in place.
    if (s->Position() != s->Size()) Fail(u"Invalid picture data");
    pic.SetGraphic(nullptr);
    return;
  }
  if (name == "TBitmap") {
    Byte b[4];
    s->ReadBuffer(b, 4);
    std::uint32_t n = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                      std::uint32_t(b[3]) << 24;
    // The count must equal exactly what is left, neither less nor more. The comparison is made in
    // 64 bits, so a large count cannot wrap round to a matching value.
    if (Int64(n) != s->Size() - s->Position()) Fail(u"Invalid picture data");
  }
  // A copy is loaded first, so a damaged graphic leaves the picture as it was.
  TPicture loaded;
  loaded.LoadFromStream(s);
  // The loader finds the graphic's class from the data itself, so its result is compared with the
  // name in the header; a mismatch is refused before pic changes.
  if (!loaded.Graphic() || ToUtf8(loaded.Graphic()->ClassName()) != name) Fail(u"Invalid picture data");
  pic.SetGraphic(loaded.Graphic());
}

// Initialising this constant runs the registration at program start; its value is not used for
// anything else here. The lambdas capture the picture by reference, so the filer entries they end
// up in must not outlive that picture. HasData is false without a graphic, which keeps Data out of
// the saved stream.
const bool kPictureData = [] {
  RegisterDefineProperties<TPicture>(+[](TPicture& p, TFiler& f) {
    f.DefineBinaryProperty(
        u"Data", [&p](TStream* s) { ReadPictureData(p, s); }, [&p](TStream* s) { WritePictureData(p, s); },
        p.Graphic() != nullptr);
  });
  return true;
}();

}  // namespace

// ---- The stream as a tree ----------------------------------------------------------------------
// Every form is first turned into this tree; writing, reading and both
// conversions go through it, so the checks live in one place.

namespace {

// These numbers are the kind bytes of the binary form, so renumbering them makes existing streams
// unreadable. Zero must stay free, as it marks the end of a property list, and TBinaryIn's range
// test relies on pvText being the lowest and pvItems the highest.
enum TPropertyKind : Byte { pvText = 1, pvBinary = 2, pvReference = 3, pvNil = 4, pvValues = 5, pvItems = 6 };

// Kind decides which of the payload fields has meaning; the others stay empty, and for pvNil all
// of them do. Name may be dotted, as in "Font.Size", when the value belongs to a nested object.
// Each element of Items is the property list of one collection item.
struct TStreamProperty {
  TPropertyKind Kind = pvText;
  String Name;
  String Text;                                   // text, reference
  std::string Bytes;                             // binary
  std::vector<TStreamValue> Values;              // values
  std::vector<std::vector<TStreamProperty>> Items;  // items
};

// Name may be empty for an unnamed component; ClassName may not, since both parsers test it with
// IsValidIdent. The order of Children is the order in which the components are created on loading.
struct TStreamComponent {
  String ClassName;
  String Name;
  std::vector<TStreamProperty> Properties;
  std::vector<TStreamComponent> Children;
};

const char kSignature[4] = {'K', 'C', 'S', '1'};

// ---- Binary encoding ----

class TBinaryOut {
public:
  void Byte1(Byte b) { FData.push_back(char(b)); }
  // Shifting the value out byte by byte, low byte first, makes the format independent of the
  // machine: 0x01020304 is written as 04 03 02 01.
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) FData.push_back(char((v >> (8 * i)) & 0xFF));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) FData.push_back(char((v >> (8 * i)) & 0xFF));
  }
  // Length first, then the raw bytes, so the data may contain zeros. Strings use the same layout
  // with their UTF-8 byte count, not their character count.
  void Bytes(const std::string& b) {
    if (b.size() > 0xFFFFFFFFu) throw EWriteError(u"Property data too large");
    U32(std::uint32_t(b.size()));
    FData += b;
  }
  void Str(const String& s) { Bytes(ToUtf8(s)); }
  std::string& Data() { return FData; }

  // Writes kind, name and payload for each property and closes the list with a zero byte.
  // TBinaryIn::Properties has to follow this layout step by step, so a change to one needs the
  // same change in the other.
  void Properties(const std::vector<TStreamProperty>& props) {
    for (const TStreamProperty& p : props) {
      Byte1(p.Kind);
      Str(p.Name);
      switch (p.Kind) {
        case pvText:
        case pvReference: Str(p.Text); break;
        case pvBinary: Bytes(p.Bytes); break;
        case pvNil: break;
        case pvValues:
          for (const TStreamValue& v : p.Values) {
            Byte1(v.Kind);
            if (v.Kind == TStreamValue::svString) Str(v.Text);
            else if (v.Kind == TStreamValue::svInteger) U64(std::uint64_t(v.Integer));
            else if (v.Kind == TStreamValue::svFloat) {
              // The bit pattern is copied rather than converted, so a real comes back exactly as
              // it was, including negative zero and infinities.
              std::uint64_t bits;
              std::memcpy(&bits, &v.Float, 8);
              U64(bits);
            }
          }
          // Ends the value list. No value kind may therefore be numbered 0, or the reader would
          // take it for the end.
          Byte1(0);
          break;
        case pvItems:
          // Items are preceded by a count instead of ending with a marker, because an item may
          // have no properties and would then consist of nothing but its own zero byte.
          U32(std::uint32_t(p.Items.size()));
          for (const auto& item : p.Items) Properties(item);
          break;
      }
    }
    Byte1(0);
  }
  // A byte 1 announces each child and a byte 0 ends the list. An unnamed component of class "A"
  // without properties or children takes 11 bytes: 4 for the length and 1 for the letter, 4 for
  // the empty name, and two end bytes.
  void Component(const TStreamComponent& c) {
    Str(c.ClassName);
    Str(c.Name);
    Properties(c.Properties);
    for (const TStreamComponent& child : c.Children) {
      Byte1(1);
      Component(child);
    }
    Byte1(0);
  }

private:
  std::string FData;
};

// Keeps a reference to the data, so the string must outlive the reader. The reading methods call
// Need before they touch FData, which turns a truncated stream into an error instead of a read
// past the end.
class TBinaryIn {
public:
  explicit TBinaryIn(const std::string& Data) : FData(Data) {}
  size_t Left() const { return FData.size() - FPos; }
  Byte Byte1() {
    Need(1);
    return Byte(FData[FPos++]);
  }
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    // The cast to Byte comes before the widening because char may be signed: a byte FF would
    // otherwise spread to FFFFFFFF and spoil the higher bytes.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(Byte(FData[FPos + i])) << (8 * i);
    FPos += 4;
    return v;
  }
  std::uint64_t U64() {
    Need(8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(Byte(FData[FPos + i])) << (8 * i);
    FPos += 8;
    return v;
  }
  std::string Bytes() {
    std::uint32_t n = U32();
    // The length is checked against what is left before the copy, so a false length fails without
    // a large allocation.
    Need(n);
    std::string r = FData.substr(FPos, n);
    FPos += n;
    return r;
  }
  String Str() { return FromUtf8(Bytes()); }
  void Signature() {
    Need(4);
    if (std::memcmp(FData.data() + FPos, kSignature, 4) != 0) Fail(u"Invalid stream format");
    FPos += 4;
  }

  // Each element read counts, so a small stream cannot make a huge tree.
  void Count() {
    // The counter is raised before the test, so exactly MaxComponentStreamElements elements pass
    // and the next one fails. Components, properties, values and collection items all share this
    // one counter.
    if (++FElements > MaxComponentStreamElements) Fail(u"Too many elements in component stream");
  }

  void Properties(std::vector<TStreamProperty>& out, int depth) {
    // Collections can hold items with further collections, and each level is a recursive call, so
    // the depth limit also bounds the use of the call stack. The count starts from the depth of
    // the owning component.
    if (depth > MaxComponentStreamDepth) Fail(u"Component stream nested too deeply");
    for (;;) {
      Byte kind = Byte1();
      if (kind == 0) return;
      Count();
      // Tested on the raw byte before the cast, so the switch below only meets kinds that exist.
      if (kind < pvText || kind > pvItems) Fail(u"Invalid property kind in component stream");
      TStreamProperty p;
      p.Kind = TPropertyKind(kind);
      p.Name = Str();
      if (p.Name.empty()) Fail(u"Property without a name in component stream");
      switch (p.Kind) {
        case pvText:
        case pvReference: p.Text = Str(); break;
        case pvBinary: p.Bytes = Bytes(); break;
        case pvNil: break;
        case pvValues:
          for (;;) {
            Byte vk = Byte1();
            // This break leaves the inner loop at the end of the value list; the breaks inside the
            // following switch only leave that switch.
            if (vk == 0) break;
            TStreamValue v;
            switch (vk) {
              case TStreamValue::svString: v.Text = Str(); break;
              case TStreamValue::svInteger: v.Integer = Int64(U64()); break;
              case TStreamValue::svFloat: {
                std::uint64_t bits = U64();
                std::memcpy(&v.Float, &bits, 8);
                break;
              }
              case TStreamValue::svFalse:
              case TStreamValue::svTrue: break;
              default: Fail(u"Invalid value kind in component stream");
            }
            v.Kind = TStreamValue::TKind(vk);
            Count();
            p.Values.push_back(std::move(v));
          }
          break;
        case pvItems: {
          std::uint32_t n = U32();
          // Each item takes at least its end byte.
          if (n > Left()) Fail(u"Item count beyond the end of the component stream");
          for (std::uint32_t i = 0; i < n; ++i) {
            Count();
            // The item is added first and filled in place. The recursion appends to the item's own
            // list and not to p.Items, so the reference passed to it stays valid.
            p.Items.emplace_back();
            Properties(p.Items.back(), depth + 1);
          }
          break;
        }
      }
      out.push_back(std::move(p));
    }
  }
  // Reads in the order TBinaryOut::Component writes: class name, name, properties, then children.
  // The root has depth 0. An empty component name is accepted, an empty class name is left to
  // IsValidIdent.
  void Component(TStreamComponent& c, int depth) {
    if (depth > MaxComponentStreamDepth) Fail(u"Component stream nested too deeply");
    Count();
    c.ClassName = Str();
    if (!IsValidIdent(c.ClassName)) Fail(u"Invalid class name in component stream");
    c.Name = Str();
    if (!c.Name.empty() && !IsValidIdent(c.Name)) Fail(u"Invalid component name in component stream");
    Properties(c.Properties, depth);
    for (;;) {
      Byte b = Byte1();
      if (b == 0) return;
      // Only 0 and 1 are valid here, so a reader that has lost its place in the data usually stops
      // at once instead of taking a stray byte for a child.
      if (b != 1) Fail(u"Invalid child marker in component stream");
      c.Children.emplace_back();
      Component(c.Children.back(), depth + 1);
    }
  }
  void End() {
    if (Left() != 0) Fail(u"Data after the end of the component stream");
  }

private:
  void Need(size_t n) {
    // Compared with the bytes left instead of adding n to FPos, because such a sum could overflow
    // for a huge n.
    if (n > Left()) Fail(u"Unexpected end of component stream");
  }
  const std::string& FData;
  size_t FPos = 0;
  Integer FElements = 0;
};

// Takes all bytes from the current position to the end, so a component must be the last thing in
// its stream. The size is tested before the buffer is allocated; the limit must also fit in
// Integer, since the length is cast for ReadBuffer.
std::string ReadRest(TStream* Stream) {
  Int64 left = Stream->Size() - Stream->Position();
  if (left < 0) left = 0;
  if (left > MaxComponentStreamSize) Fail(u"Component stream too large");
  std::string data(size_t(left), '\0');
  if (left > 0) Stream->ReadBuffer(data.data(), static_cast<Integer>(left));
  return data;
}

// The signature comes first and End comes last: data after the root component makes the stream
// invalid, even if the component itself was read without error.
TStreamComponent ParseBinary(const std::string& data) {
  TBinaryIn in(data);
  in.Signature();
  TStreamComponent root;
  in.Component(root, 0);
  in.End();
  return root;
}

// The stream is assembled in memory and its size tested before the single write, so a tree that is
// too large leaves Stream untouched. The limit comes from WriteBuffer taking its length as an
// Integer.
void WriteBinary(TStream* Stream, const TStreamComponent& root) {
  TBinaryOut out;
  out.Data().append(kSignature, 4);
  out.Component(root);
  if (out.Data().size() > size_t(std::numeric_limits<Integer>::max())) throw EWriteError(u"Component stream too large");
  Stream->WriteBuffer(out.Data().data(), static_cast<Integer>(out.Data().size()));
}

// ---- Text encoding ----

// Quoted pieces with '' for a quote; control characters as #code between them.
String Quote(const String& s) {
  // The variable open tells whether a quote is waiting to be closed. For a, quote, b, carriage
  // return, c the result is 'a''b'#13'c'. A digit after a control character is never taken for
  // part of the code, because it starts a new quoted piece: #13'5'.
  String r;
  bool open = false;
  for (char16_t c : s) {
    if (c < 32) {
      if (open) r += u'\'';
      open = false;
      r += u"#" + IntToStr(Integer(c));
      continue;
    }
    if (!open) r += u'\'';
    open = true;
    if (c == u'\'') r += u"''";
    else r += c;
  }
  if (open) r += u'\'';
  // An empty string still needs a pair of quotes, or TTextIn would find no value after the equals
  // sign.
  if (r.empty()) r = u"''";
  return r;
}

// NaN and infinity get fixed words because the C library's spelling of them can vary by platform.
// Seventeen significant digits are enough to read any double back unchanged.
String FloatText(Double v) {
  if (std::isnan(v)) return u"nan";
  if (std::isinf(v)) return v > 0 ? u"inf" : u"-inf";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  std::string t = buf;
  // A whole number printed by %g looks like an integer, so 3 becomes "3.0"; without that, TTextIn
  // would read it back with the kind svInteger. A text with an exponent, such as "1e+20", is
  // already recognisable as a real.
  if (t.find_first_of(".eE") == std::string::npos) t += ".0";
  return S(t.c_str());
}

// Turns the tree into indented text. Line starts a new line and the value is then appended to it
// directly, so the name of a property has to be put out before its value. TTextIn must accept
// whatever is written here.
class TTextOut {
public:
  void Properties(const std::vector<TStreamProperty>& props, int indent) {
    for (const TStreamProperty& p : props) {
      Line(indent, p.Name + u" = ");
      switch (p.Kind) {
        case pvText: FText += Quote(p.Text); break;
        case pvReference: FText += p.Text; break;
        case pvNil: FText += u"nil"; break;
        case pvBinary: {
          static const char16_t hex[] = u"0123456789ABCDEF";
          FText += u"{";
          for (size_t i = 0; i < p.Bytes.size(); ++i) {
            // A new line starts after each 32 bytes, which is 64 digits. The test on i keeps the
            // first row on the line of the property name; the reader skips the line breaks and
            // indentation.
            if (i > 0 && i % 32 == 0) Line(indent + 1, String());
            Byte b = Byte(p.Bytes[i]);
            FText += hex[b >> 4];
            FText += hex[b & 15];
          }
          FText += u"}";
          break;
        }
        case pvValues:
          FText += u"(";
          for (size_t i = 0; i < p.Values.size(); ++i) {
            const TStreamValue& v = p.Values[i];
            if (i > 0) FText += u" ";
            switch (v.Kind) {
              case TStreamValue::svString: FText += Quote(v.Text); break;
              case TStreamValue::svInteger: FText += IntToStr(v.Integer); break;
              case TStreamValue::svFloat: FText += FloatText(v.Float); break;
              case TStreamValue::svFalse: FText += u"False"; break;
              case TStreamValue::svTrue: FText += u"True"; break;
            }
          }
          FText += u")";
          break;
        case pvItems:
          FText += u"<";
          // An item has no class or name of its own, only properties between "item" and "end". An
          // empty collection comes out as <>, which on loading still clears the target collection.
          for (const auto& item : p.Items) {
            Line(indent + 1, u"item");
            Properties(item, indent + 2);
            Line(indent + 1, u"end");
          }
          FText += u">";
          break;
      }
    }
  }
  void Component(const TStreamComponent& c, int indent) {
    // An unnamed component is written as "object Class" and a named one as "object Name: Class";
    // the colon is what tells the reader which of the two it has.
    Line(indent, u"object " + (c.Name.empty() ? c.ClassName : c.Name + u": " + c.ClassName));
    Properties(c.Properties, indent + 1);
    for (const TStreamComponent& child : c.Children) Component(child, indent + 1);
    Line(indent, u"end");
  }
  String& Text() { return FText; }

private:
  void Line(int indent, const String& s) {
    // The line break goes before a line, not after it. The text thus has no blank first line and
    // also no final line break, which ObjectBinaryToText adds.
    if (!FText.empty()) FText += u"\r\n";
    FText.append(size_t(indent) * 2, u' ');
    FText += s;
  }
  String FText;
};

// Reads the text form by recursive descent, with FPos as the single place in the text. It holds a
// reference, so the text must outlive it. Depth and element limits are the same constants as for
// the binary form.
class TTextIn {
public:
  explicit TTextIn(const String& Text) : FText(Text) {}

  TStreamComponent Root() {
    TStreamComponent c;
    Expect(u"object");
    ComponentBody(c, 0);
    SkipBlanks();
    if (FPos < FText.size()) Fail(Where(u"Text after the end of the component"));
    return c;
  }

private:
  void Count() {
    if (++FElements > MaxComponentStreamElements) Fail(u"Too many elements in the component text");
  }

  // Reads the part after the word "object". The first name is the component's name if a colon
  // follows, and the class otherwise. Ident also accepts dots and leading digits, so both names
  // are tested again with IsValidIdent.
  void ComponentBody(TStreamComponent& c, int depth) {
    if (depth > MaxComponentStreamDepth) Fail(u"Component stream nested too deeply");
    Count();
    String first = Ident();
    SkipBlanks();
    if (Peek() == u':') {
      ++FPos;
      c.Name = first;
      c.ClassName = Ident();
    } else {
      c.ClassName = first;
    }
    if (!IsValidIdent(c.ClassName)) Fail(Where(u"Invalid class name"));
    if (!c.Name.empty() && !IsValidIdent(c.Name)) Fail(Where(u"Invalid component name"));
    for (;;) {
      // The words "end" and "object" are reserved and matched in lower case only; anything else
      // starts a property. Properties and children may be mixed in the text, but the tree keeps
      // them apart and the binary form puts properties first. At the end of the text Ident throws,
      // so a missing "end" cannot loop forever.
      String word = Ident();
      if (word == u"end") return;
      if (word == u"object") {
        c.Children.emplace_back();
        ComponentBody(c.Children.back(), depth + 1);
        continue;
      }
      c.Properties.push_back(Property(word, depth));
    }
  }

  TStreamProperty Property(const String& name, int depth) {
    Count();
    TStreamProperty p;
    p.Name = name;
    SkipBlanks();
    if (Peek() != u'=') Fail(Where(u"'=' expected"));
    ++FPos;
    SkipBlanks();
    // The first character after the equals sign settles the kind: a quote or # means text, {
    // binary, ( values, < collection items, and anything else must be nil or a reference.
    char16_t c = Peek();
    if (c == u'\'' || c == u'#') {
      p.Kind = pvText;
      p.Text = QuotedString();
    } else if (c == u'{') {
      p.Kind = pvBinary;
      ++FPos;
      // Holds the high digit of a byte until the low one arrives, and -1 when none is waiting. For
      // "4A" it is first 4, and then (4 << 4) | 10 gives 0x4A.
      int half = -1;
      for (;;) {
        if (FPos >= FText.size()) Fail(Where(u"'}' expected"));
        char16_t h = FText[FPos++];
        if (h == u'}') break;
        // Blanks may stand anywhere in the data, even between the two digits of one byte.
        if (h == u' ' || h == u'\t' || h == u'\r' || h == u'\n') continue;
        int d = HexDigit(h);
        if (d < 0) Fail(Where(u"Invalid binary data"));
        if (half < 0) half = d;
        else {
          p.Bytes.push_back(char((half << 4) | d));
          half = -1;
        }
      }
      if (half >= 0) Fail(Where(u"Odd number of hexadecimal digits"));
    } else if (c == u'(') {
      p.Kind = pvValues;
      ++FPos;
      for (;;) {
        SkipBlanks();
        if (Peek() == u')') {
          ++FPos;
          break;
        }
        Count();
        p.Values.push_back(Value());
      }
    } else if (c == u'<') {
      p.Kind = pvItems;
      ++FPos;
      if (depth > MaxComponentStreamDepth) Fail(u"Component stream nested too deeply");
      for (;;) {
        SkipBlanks();
        if (Peek() == u'>') {
          ++FPos;
          break;
        }
        Expect(u"item");
        Count();
        std::vector<TStreamProperty> item;
        for (;;) {
          String word = Ident();
          if (word == u"end") break;
          // Items have no nested objects but may hold collections, so the depth grows with each
          // item level and is tested when the next collection opens.
          item.push_back(Property(word, depth + 1));
        }
        p.Items.push_back(std::move(item));
      }
    } else {
      String ref = Ident();
      // The bare word nil always means an empty reference, so a component with exactly that name
      // cannot be referred to in the text form.
      if (ref == u"nil") p.Kind = pvNil;
      else {
        if (!IsValidIdent(ref)) Fail(Where(u"Invalid reference"));
        p.Kind = pvReference;
        p.Text = ref;
      }
    }
    return p;
  }

  TStreamValue Value() {
    TStreamValue v;
    char16_t c = Peek();
    if (c == u'\'' || c == u'#') {
      v.Kind = TStreamValue::svString;
      v.Text = QuotedString();
      return v;
    }
    // The word runs to the next blank or closing parenthesis, so the last value may touch the
    // parenthesis, as in (1 2).
    size_t start = FPos;
    while (FPos < FText.size() && !IsBlank(FText[FPos]) && FText[FPos] != u')') ++FPos;
    String word = FText.substr(start, FPos - start);
    if (word.empty()) Fail(Where(u"Value expected"));
    if (word == u"True") v.Kind = TStreamValue::svTrue;
    else if (word == u"False") v.Kind = TStreamValue::svFalse;
    else {
      std::string a = ToUtf8(word);
      // A point or exponent marks a real, and the letters n and i catch "nan" and "inf". "True"
      // and "False" contain an e too, which is why they are compared first.
      bool isFloat = a.find_first_of(".eEni") != std::string::npos;
      char* end = nullptr;
      // strtoll reports an overflow only through errno and never resets it, so an old ERANGE would
      // make a good number fail.
      errno = 0;
      if (isFloat) {
        v.Kind = TStreamValue::svFloat;
        // "nan", "inf" and "-inf" as FloatText writes them; any other real
        // is decimal digits with a point or an exponent. The C reading
        // would also take hexadecimal ("0x1p3"), "infinity" or digits
        // beyond the range of reals ("1e999") as some number.
        if (a == "nan" || a == "inf" || a == "-inf") {
          v.Float = std::strtod(a.c_str(), &end);
        } else if (a.find_first_not_of("0123456789+-.eE") == std::string::npos) {
          v.Float = std::strtod(a.c_str(), &end);
          if (!std::isfinite(v.Float)) Fail(Where(u"Invalid value"));
        } else {
          Fail(Where(u"Invalid value"));
        }
      } else {
        v.Kind = TStreamValue::svInteger;
        v.Integer = std::strtoll(a.c_str(), &end, 10);
      }
      // The conversion must have used up the whole word, so "12x" is refused. ERANGE counts for
      // integers only: strtod may also set it for very small reals that are still usable, and
      // reals that are too large were caught above.
      if (end != a.c_str() + a.size() || (!isFloat && errno == ERANGE)) Fail(Where(u"Invalid value"));
    }
    return v;
  }

  // 'text' pieces and #nn character codes, joined.
  String QuotedString() {
    // Pieces must touch each other: blanks are not skipped between them, so the first character
    // that is neither a quote nor # ends the string. 'a'#13'b' gives three characters.
    String r;
    bool any = false;
    for (;;) {
      char16_t c = Peek();
      if (c == u'\'') {
        ++FPos;
        for (;;) {
          if (FPos >= FText.size()) Fail(Where(u"Unterminated string"));
          char16_t ch = FText[FPos++];
          if (ch == u'\'') {
            // A quote followed directly by another one stands for a quote character within the
            // text; a single one closes the piece.
            if (Peek() == u'\'') {
              ++FPos;
              r += u'\'';
              continue;
            }
            break;
          }
          if (ch == u'\r' || ch == u'\n') Fail(Where(u"Unterminated string"));
          r += ch;
        }
        any = true;
      } else if (c == u'#') {
        ++FPos;
        // At most six digits are taken, so the largest possible code is 999999, which std::stol
        // can hold; the range test below then rejects anything over 65535.
        size_t start = FPos;
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9' && FPos - start < 6) ++FPos;
        if (FPos == start) Fail(Where(u"Character code expected"));
        long code = std::stol(ToUtf8(FText.substr(start, FPos - start)));
        if (code > 0xFFFF) Fail(Where(u"Character code out of range"));
        r += char16_t(code);
        any = true;
      } else {
        break;
      }
    }
    // The flag separates a valid empty string '' from no string at all, since r is empty in both
    // cases.
    if (!any) Fail(Where(u"String expected"));
    return r;
  }

  static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
  }
  static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
  void SkipBlanks() {
    while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
  }
  // Gives a zero character at the end of the text, so callers can compare the result without
  // testing the position first.
  char16_t Peek() const { return FPos < FText.size() ? FText[FPos] : u'\0'; }
  // A name, possibly dotted ("Position.Coordinates").
  String Ident() {
    SkipBlanks();
    size_t start = FPos;
    while (FPos < FText.size()) {
      char16_t c = FText[FPos];
      bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                c == u'.';
      if (!ok) break;
      ++FPos;
    }
    // An empty name is an error, never a result. Loops that call Ident therefore either move
    // forward or throw.
    if (FPos == start) Fail(Where(u"Name expected"));
    return FText.substr(start, FPos - start);
  }
  void Expect(const String& word) {
    if (Ident() != word) Fail(Where(u"'" + word + u"' expected"));
  }
  // Counts the line breaks up to FPos to find the line number. This scans the text from its start,
  // but it runs only when an error is about to be thrown.
  String Where(const String& what) const {
    Integer line = 1;
    for (size_t i = 0; i < FPos && i < FText.size(); ++i)
      if (FText[i] == u'\n') ++line;
    return what + u" on line " + IntToStr(line) + u" of the component text";
  }

  const String& FText;
  size_t FPos = 0;
  Integer FElements = 0;
};

TStreamComponent ParseText(const std::string& bytes) {
  // The text form is UTF-8; invalid sequences make the text invalid rather
  // than being guessed at.
  String text = FromUtf8(bytes);
  // Text that itself contains U+FFFD has the bytes EF BF BD, so that character alone does not make
  // the text invalid.
  if (text.find(u'\uFFFD') != String::npos && bytes.find("\xEF\xBF\xBD") == std::string::npos)
    Fail(u"The component text is not valid UTF-8");
  TTextIn in(text);
  return in.Root();
}

// ---- From components to the tree ----

struct TFreeComponent {
  // Lets the smart pointer release a probe through FreeObject rather than with delete, so it is
  // also freed when an exception passes.
  void operator()(TPersistent* p) const { FreeObject(p); }
};
using TDefaultInstance = std::unique_ptr<TPersistent, TFreeComponent>;

// A new object of Instance's class to compare against; nullptr when the
// class cannot be made by name.
TDefaultInstance MakeDefault(const TComponent* Instance) {
  TPersistentClass cls = GetClass(Instance->ClassName());
  if (!cls || !cls->IsComponent()) return nullptr;
  // The name may be registered for a different class than the object really has. Its defaults
  // would then be the wrong ones to compare with, so no default is used.
  if (cls->Link() && cls->Link() != Instance->ClassLink()) return nullptr;
  // A constructor that throws is not an error here. Saving goes on without a default object and so
  // writes more properties, and Check falls back to testing the root without setting anything.
  try {
    return TDefaultInstance(cls->Create(nullptr));
  } catch (...) {
    return nullptr;
  }
}

// A component is normally written as a reference by name. One with csSubComponent belongs to its
// holder and is written in place, like any other nested object. For null the cast gives null and
// the result is false.
bool IsReferenceValue(const TObject* v) {
  auto c = dynamic_cast<const TComponent*>(v);
  return c && !c->ComponentStyle().Contains(csSubComponent);
}

// Records the data properties that DefineProperties announces without running their procs. Saving
// goes through the entries and calls the write procs; loading looks up one entry by name and calls
// its read proc.
class TCollectFiler : public TFiler {
public:
  struct TEntry {
    String Name;
    TReaderProc Read;
    TWriterProc Write;
    TStreamProc ReadBinary;
    TStreamProc WriteBinary;
    bool Binary = false;
    bool HasData = false;
  };
  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override {
    Put(TEntry{Name, ReadData, WriteData, nullptr, nullptr, false, HasData});
  }
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override {
    Put(TEntry{Name, nullptr, nullptr, ReadData, WriteData, true, HasData});
  }
  // The pointer leads into FEntries, so it is valid only until an entry is added or the list is
  // cleared.
  const TEntry* Find(const String& Name) const {
    for (const TEntry& e : FEntries)
      if (SameText(e.Name, Name)) return &e;
    return nullptr;
  }
  std::vector<TEntry> FEntries;

private:
  // A repeated name replaces the earlier entry but keeps its position. Since base classes are run
  // first, the definition of the most derived class remains.
  void Put(TEntry e) {
    for (TEntry& old : FEntries)
      if (SameText(old.Name, e.Name)) {
        old = std::move(e);
        return;
      }
    FEntries.push_back(std::move(e));
  }
};

// Declared ahead because the two functions call each other: an item has properties, and a property
// may be a collection.
void CollectProperties(TObject* Instance, TObject* Default, const String& Prefix,
                       std::vector<TStreamProperty>& Out, int Depth);

void CollectCollection(TCollection* coll, const String& Name, std::vector<TStreamProperty>& Out, int Depth) {
  TStreamProperty p;
  p.Kind = pvItems;
  p.Name = Name;
  for (Integer i = 0; i < coll->Count(); ++i) {
    std::vector<TStreamProperty> item;
    // Items have no default object to compare with, so a value is left out only if it equals a
    // declared default or is not stored. The empty prefix starts names afresh within the item, and
    // Depth + 1 keeps an item's own Name property from being skipped as a component's.
    CollectProperties(coll->Items(i), nullptr, String(), item, Depth + 1);
    p.Items.push_back(std::move(item));
  }
  Out.push_back(std::move(p));
}

// Adds to Out the properties of Instance that differ from Default, which may be null. Nested
// objects are flattened into the same list with a dotted prefix: size 12 of a nested Font becomes
// "Font.Size" with the text "12". Data properties follow the published ones, under the same
// prefix.
void CollectProperties(TObject* Instance, TObject* Default, const String& Prefix,
                       std::vector<TStreamProperty>& Out, int Depth) {
  if (Depth > MaxComponentStreamDepth) throw EWriteError(u"Component properties nested too deeply");
  for (const TPropInfo* info : GetPropList(Instance)) {
    // The name travels in the component's header.
    if (Depth == 0 && Prefix.empty() && dynamic_cast<TComponent*>(Instance) && SameText(info->Name, u"Name"))
      continue;
    if (!IsStoredProperty(Instance, info->Name)) continue;
    String name = Prefix + info->Name;
    if (info->Kind == pkClass) {
      TObject* v = info->GetObject(Instance);
      TObject* dv = Default ? info->GetObject(Default) : nullptr;
      // An empty writable property is treated as a reference slot. An empty read-only one passes
      // on through both casts below, which fail on null, and is left out.
      if (IsReferenceValue(v) || (!v && !info->ReadOnly())) {
        if (info->ReadOnly()) continue;
        if (!v) {
          // Null is written as nil only when a new object would have a component there; otherwise
          // loading gives null anyway.
          if (!dv || !IsReferenceValue(dv)) continue;
          TStreamProperty p;
          p.Kind = pvNil;
          p.Name = name;
          Out.push_back(std::move(p));
          continue;
        }
        auto* c = static_cast<TComponent*>(v);
        // References are stored by name, so an unnamed component cannot be recorded and the
        // property is left out.
        if (c->Name().empty()) continue;
        if (dv == v) continue;
        TStreamProperty p;
        p.Kind = pvReference;
        p.Name = name;
        p.Text = c->Name();
        Out.push_back(std::move(p));
        continue;
      }
      if (auto coll = dynamic_cast<TCollection*>(v)) {
        auto dcoll = dynamic_cast<TCollection*>(dv);
        // An empty collection is still written if a new object's collection has items. With none
        // here and two in the default, the stream holds an empty list, and loading it clears those
        // two.
        if (coll->Count() == 0 && (!dcoll || dcoll->Count() == 0)) continue;
        CollectCollection(coll, name, Out, Depth);
        continue;
      }
      // A nested object is entered even if the property is read-only, because its own properties
      // are set and not the object itself.
      if (dynamic_cast<TPersistent*>(v)) CollectProperties(v, dv, name + u".", Out, Depth + 1);
      continue;
    }
    if (info->ReadOnly()) continue;
    String text = info->GetValue(Instance);
    // A declared default takes the place of the value in a new object: if it differs, the property
    // is written even when Default holds the same value. It is compared without regard to case,
    // the default object's value exactly. With neither, the value is always written.
    if (const String* declared = DeclaredDefault(Instance, info->Name)) {
      if (SameText(*declared, text)) continue;
    } else if (Default && info->GetValue(Default) == text) {
      continue;
    }
    TStreamProperty p;
    p.Kind = pvText;
    p.Name = name;
    p.Text = text;
    Out.push_back(std::move(p));
  }
  if (auto pers = dynamic_cast<TPersistent*>(Instance)) {
    TCollectFiler filer;
    DefineProperties(pers, filer);
    for (const auto& e : filer.FEntries) {
      if (!e.HasData) continue;
      TStreamProperty p;
      p.Name = Prefix + e.Name;
      if (e.Binary) {
        if (!e.WriteBinary) continue;
        p.Kind = pvBinary;
        // The proc writes to a stream of its own, so it cannot disturb the surrounding data, and
        // the length is known when the bytes are encoded.
        TMemoryStream mem;
        e.WriteBinary(&mem);
        p.Bytes.assign(static_cast<const char*>(mem.Memory()), size_t(mem.Size()));
      } else {
        if (!e.Write) continue;
        p.Kind = pvValues;
        TWriter writer(p.Values);
        e.Write(writer);
      }
      Out.push_back(std::move(p));
    }
  }
}

TStreamComponent CollectComponent(TComponent* c, TComponent* Root, int Depth) {
  if (Depth > MaxComponentStreamDepth) throw EWriteError(u"Components nested too deeply");
  TStreamComponent node;
  node.ClassName = c->ClassName();
  node.Name = c->Name();
  TDefaultInstance def = MakeDefault(c);
  CollectProperties(c, def.get(), String(), node.Properties, 0);
  // The default object is freed before the children are visited, so a deep tree does not keep one
  // alive for each level.
  def.reset();
  // GetChildren decides which components belong to the node. Root is passed on unchanged at all
  // levels, while the depth grows by one.
  c->GetChildren([&](TComponent* child) { node.Children.push_back(CollectComponent(child, Root, Depth + 1)); }, Root);
  return node;
}

// ---- From the tree to components ----

// Where a (possibly dotted) property name leads on an object.
struct TTarget {
  TObject* Object = nullptr;         // the object that has the property
  const TPropInfo* Info = nullptr;   // a published property
  const TCollectFiler::TEntry* Data = nullptr;  // or a data property
  // Data points into the entries of this very member, so a copied TTarget would still point into
  // the original.
  TCollectFiler Filer;               // keeps Data alive
};

// Follows the dotted name one object at a time. For "Font.Size" the loop moves to the object held
// by Font and leaves "Size", which is then looked up there. It fails if a step is missing, null,
// or not a class property, so on return either Data or Info is set.
void FindTarget(TObject* Instance, const String& Name, TTarget& t) {
  TObject* obj = Instance;
  String rest = Name;
  for (int guard = 0;; ++guard) {
    if (guard > MaxComponentStreamDepth) Fail(u"Property name nested too deeply");
    size_t dot = rest.find(u'.');
    if (dot == String::npos) break;
    String head = rest.substr(0, dot);
    const TPropInfo* info = GetPropInfo(obj, head);
    if (!info || info->Kind != pkClass) Fail(u"Property " + Name + u" does not exist");
    TObject* next = info->GetObject(obj);
    // The path may not lead through a reference, so a stream cannot set properties of another
    // component by way of one that points to it.
    if (!next || IsReferenceValue(next)) Fail(u"Property " + Name + u" does not exist");
    obj = next;
    rest = rest.substr(dot + 1);
  }
  t.Object = obj;
  t.Info = nullptr;
  t.Data = nullptr;
  if (auto pers = dynamic_cast<TPersistent*>(obj)) {
    t.Filer.FEntries.clear();
    DefineProperties(pers, t.Filer);
    t.Data = t.Filer.Find(rest);
  }
  // A data property takes precedence over a published one with the same name, and Info stays null
  // then. Callers rely on this by testing Data first.
  if (!t.Data) t.Info = GetPropInfo(obj, rest);
  if (!t.Data && (!t.Info || rest.find(u'.') != String::npos)) Fail(u"Property " + Name + u" does not exist");
}

// A reference set aside until all components exist, since it may name one that comes later in the
// stream. Object is a plain pointer and must live until ResolveFixups has run.
struct TFixup {
  TObject* Object;
  const TPropInfo* Info;
  String Name;        // the property, for messages
  String Reference;   // the component's name
};

// Works in two phases that must run in this order: Check tries the whole tree without touching the
// real root's values, then Build changes the root and creates the children. One builder serves one
// tree, because its lists are not reset between runs.
class TBuilder {
public:
  TBuilder(TComponent* Root, const TReadComponentOptions& Options)
      : FRoot(Root),
        FOwner(Options.Owner ? Options.Owner : Root),
        FLookupRoot(Options.LookupRoot ? Options.LookupRoot : FOwner),
        FReplaced(Options.Replaced) {}

  // Checks what can be checked before anything changes: classes, names
  // (every created component has the same owner, so they must differ),
  // property names and values, the latter on a new object of each class.
  void Check(const TStreamComponent& node, bool isRoot, int depth) {
    if (isRoot) {
      // The root may be of the stream's class or a descendant of it, so data saved from a base
      // class can be loaded into a derived root.
      if (!FRoot->InheritsFrom(node.ClassName))
        Fail(u"The stream holds a " + node.ClassName + u", not a " + FRoot->ClassName());
      if (!node.Properties.empty()) {
        // A new object of the root's class takes the values first, so a
        // value its setters or data readers refuse changes nothing.
        TDefaultInstance probe = MakeDefault(FRoot);
        if (probe) Apply(probe.get(), node.Properties, true);
        else
          for (const TStreamProperty& p : node.Properties) {
            // Without a probe the names and kinds are checked on the real root and nothing is set,
            // so a value that a setter refuses shows up only in Build. References are recorded
            // here because Apply, which otherwise does it, is not called.
            CheckOn(FRoot, p);
            if (p.Kind == pvReference) FCheckedRefs.push_back({p.Text, p.Name});
          }
      }
    } else {
      TPersistentClass cls = GetClass(node.ClassName);
      if (!cls) Fail(u"Class " + node.ClassName + u" not found");
      if (!cls->IsComponent()) Fail(u"Class " + node.ClassName + u" is not a component");
      if (!node.Name.empty()) {
        for (const String& n : FNames)
          if (SameText(n, node.Name)) Fail(u"A component named " + node.Name + u" already exists");
        FNames.push_back(node.Name);
      }
      if (!node.Properties.empty()) {
        // The probe has no owner and is freed at the end of this block, so nothing of it stays
        // behind in the real component tree.
        TDefaultInstance probe(cls->Create(nullptr));
        Apply(probe.get(), node.Properties, true);
      }
    }
    for (const TStreamComponent& child : node.Children) Check(child, false, depth + 1);
    // Only the outermost call does this, after all children have added their names; an earlier
    // test would refuse references to components further on in the stream.
    if (isRoot) CheckReferences();
  }

  // The root is put into its loading state before the first property is set. Components are
  // created next, and references are set once all of them exist.
  void Build(const TStreamComponent& node) {
    FRoot->BeginLoading();
    try {
      Apply(FRoot, node.Properties);
      for (const TStreamComponent& child : node.Children) Create(child, FRoot);
      ResolveFixups();
    } catch (...) {
      // A child is created after its parent, so freeing in reverse order removes children first.
      // Loaded then ends the root's loading state; values already set on the root are not taken
      // back.
      for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) FreeObject(*it);
      FCreated.clear();
      FRoot->Loaded();
      throw;
    }
    // Loaded is called in order of creation, after all references are set, and last on the root. A
    // component that has already left the loading state is passed over.
    for (TComponent* c : FCreated)
      if (c->ComponentState().Contains(csLoading)) c->Loaded();
    FRoot->Loaded();
  }

private:
  void CheckOn(TObject* obj, const TStreamProperty& p) {
    TTarget t;
    FindTarget(obj, p.Name, t);
    Compatible(t, p);
  }

  // Decides whether the kind of a stream property fits its target, with nothing set yet. Binary
  // data needs a binary entry, values a non-binary one, and text a writable simple property. Later
  // casts and switches in Apply rely on this test.
  void Compatible(const TTarget& t, const TStreamProperty& p) {
    bool ok = false;
    if (t.Data) ok = t.Data->Binary ? p.Kind == pvBinary : p.Kind == pvValues;
    else if (t.Info->Kind == pkClass) {
      // Items need a collection that exists already, but the property may be read-only since only
      // the collection's contents change. A reference or nil replaces the pointer itself and needs
      // a writable property.
      if (p.Kind == pvItems) ok = dynamic_cast<TCollection*>(t.Info->GetObject(t.Object)) != nullptr;
      else ok = (p.Kind == pvReference || p.Kind == pvNil) && !t.Info->ReadOnly();
    } else {
      ok = p.Kind == pvText && !t.Info->ReadOnly();
      if (ok) CheckText(t.Info, p);
    }
    if (!ok) Fail(u"Invalid value for property " + p.Name);
  }

  // A text that will not convert is refused before anything is set.
  static void CheckText(const TPropInfo* info, const TStreamProperty& p) {
    using namespace published_detail;
    try {
      // The converted values are thrown away; only the exception matters, and it is raised again
      // with the property's name. Kinds not listed here are not tested before SetValue gets the
      // text.
      switch (info->Kind) {
        case pkInteger: TextInt(p.Text, std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max()); break;
        case pkReal: TextReal(p.Text); break;
        case pkBoolean: TextBool(p.Text); break;
        case pkEnumeration: TextEnum(p.Text, info->ValueNames); break;
        case pkSet: TextSet(p.Text, info->ValueNames); break;
        case pkColor: StringToColor(Trim(p.Text)); break;
        default: break;
      }
    } catch (const Exception& e) {
      Fail(u"Invalid value for property " + p.Name + u": " + e.Message());
    }
  }

  // Sets the properties; a dry run (on a probe object) leaves references
  // out and only checks their kind.
  void Apply(TObject* obj, const std::vector<TStreamProperty>& props, bool dry = false) {
    // Properties are set in stream order, and the target is looked up anew for each one, because
    // setting one property may change what a later name leads to.
    for (const TStreamProperty& p : props) {
      TTarget t;
      FindTarget(obj, p.Name, t);
      Compatible(t, p);
      if (t.Data) {
        if (t.Data->Binary) {
          // A data property without a read proc is skipped, not refused.
          if (!t.Data->ReadBinary) continue;
          TMemoryStream mem;
          if (!p.Bytes.empty()) mem.WriteBuffer(p.Bytes.data(), static_cast<Integer>(p.Bytes.size()));
          // Writing left the position at the end, so it goes back to the start for the read proc.
          mem.SetPosition(0);
          t.Data->ReadBinary(&mem);
          // The proc has to use up exactly the bytes given. Leftover data means that the stream
          // and the class disagree about the format; the value list below is tested in the same
          // way.
          if (mem.Position() != mem.Size()) Fail(u"Wrong size of data for property " + p.Name);
        } else {
          if (!t.Data->Read) continue;
          TReader reader(p.Values);
          t.Data->Read(reader);
          if (!reader.EndOfList()) Fail(u"Wrong number of values for property " + p.Name);
        }
        continue;
      }
      switch (p.Kind) {
        case pvText: t.Info->SetValue(t.Object, p.Text); break;
        case pvNil:
          if (!dry) t.Info->SetObject(t.Object, nullptr);
          break;
        // The target component may not exist yet. A real run stores a fixup for ResolveFixups,
        // while a dry run only notes the two names for CheckReferences.
        case pvReference:
          if (!dry) FFixups.push_back({t.Object, t.Info, p.Name, p.Text});
          else FCheckedRefs.push_back({p.Text, p.Name});
          break;
        case pvItems: {
          auto* coll = static_cast<TCollection*>(t.Info->GetObject(t.Object));
          TCollectionUpdate update(coll);
          // The stream's items replace the present ones instead of adding to them. In a dry run
          // this is the probe's collection, so the real one keeps its items.
          coll->Clear();
          for (const auto& item : p.Items) Apply(coll->Add(), item, dry);
          break;
        }
        default: break;
      }
    }
  }

  void Create(const TStreamComponent& node, TComponent* parent) {
    TPersistentClass cls = FindClass(node.ClassName);
    TPersistent* made = cls->Create(FOwner);
    auto* c = dynamic_cast<TComponent*>(made);
    if (!c) {
      FreeObject(made);
      Fail(u"Class " + node.ClassName + u" is not a component");
    }
    // Recorded before any step that can throw, so Build can free the component if one of them
    // does.
    FCreated.push_back(c);
    c->BeginLoading();
    if (!node.Name.empty()) c->SetName(node.Name);
    // Name and parent are set before the properties, so setters already find the component in its
    // place. Its children follow only after its own properties.
    c->SetParentComponent(parent);
    Apply(c, node.Properties);
    for (const TStreamComponent& child : node.Children) Create(child, c);
  }

  // Components made from the stream come first, so they win over existing ones with the same name.
  // Next come the root, the lookup root with its components, and the root's own components.
  // CheckReferences has to accept the same places.
  TComponent* Lookup(const String& name) const {
    for (TComponent* c : FCreated)
      if (SameText(c->Name(), name)) return c;
    if (SameText(FRoot->Name(), name)) return FRoot;
    if (FLookupRoot) {
      if (SameText(FLookupRoot->Name(), name)) return FLookupRoot;
      if (TComponent* c = FLookupRoot->FindComponent(name)) return c;
    }
    if (TComponent* c = FRoot->FindComponent(name)) return c;
    return nullptr;
  }

  // Every reference must name a component the stream makes or one that is
  // there already and stays: found only after the old components are gone,
  // a missing one would leave the root emptied.
  void CheckReferences() const {
    for (const auto& [reference, property] : FCheckedRefs) {
      bool found = SameText(FRoot->Name(), reference);
      for (const String& n : FNames) found = found || SameText(n, reference);
      if (!found) {
        TComponent* c = nullptr;
        if (FLookupRoot) {
          if (SameText(FLookupRoot->Name(), reference)) c = FLookupRoot;
          else c = FLookupRoot->FindComponent(reference);
        }
        if (!c) c = FRoot->FindComponent(reference);
        // FReplaced reports whether an existing component is about to be removed; such a component
        // does not count as found. If no function was given, any existing component does.
        found = c && !(FReplaced && FReplaced(c));
      }
      if (!found) Fail(u"Invalid property value: component " + reference + u" of " + property + u" not found");
    }
  }

  void ResolveFixups() {
    for (const TFixup& f : FFixups) {
      TComponent* target = Lookup(f.Reference);
      // Tested again although Check has passed, because BeforeBuild runs in between and may have
      // removed a component. The exception makes Build free what it created.
      if (!target) Fail(u"Invalid property value: component " + f.Reference + u" of " + f.Name + u" not found");
      f.Info->SetObject(f.Object, target);
    }
  }

  TComponent* FRoot;
  TComponent* FOwner;
  TComponent* FLookupRoot;
  // Kept in order of creation: failure walks it backwards to free, success walks it forwards to
  // call Loaded.
  std::vector<TComponent*> FCreated;
  std::vector<TFixup> FFixups;
  // Names the stream will create, gathered by Check both to find duplicates and to accept
  // references to them.
  std::vector<String> FNames;
  std::function<bool(TComponent*)> FReplaced;
  // The references the check met: (component name, property name).
  std::vector<std::pair<String, String>> FCheckedRefs;
};

}  // namespace

// ---- Public operations -------------------------------------------------------------------------

void WriteComponent(TStream* Stream, TComponent* Root) {
  // The tree is complete before the first byte is written, so an error while reading the
  // properties leaves Stream as it was.
  TStreamComponent tree = CollectComponent(Root, Root, 0);
  WriteBinary(Stream, tree);
}

// Errors in the format, in class names and in values the probes refuse are thrown before
// BeforeBuild is called, so the caller can use that hook to remove old components and lose nothing
// to a bad stream. Options is used for the whole call and BeforeBuild may be empty.
void ReadComponent(TStream* Stream, TComponent* Root, const TReadComponentOptions& Options) {
  TStreamComponent tree = ParseBinary(ReadRest(Stream));
  TBuilder builder(Root, Options);
  builder.Check(tree, true, 0);
  if (Options.BeforeBuild) Options.BeforeBuild();
  builder.Build(tree);
}

// Works on the tree alone and creates no objects, so the classes named in the stream need not be
// registered. Property names and values are not checked against any class.
void ObjectBinaryToText(TStream* Input, TStream* Output) {
  TStreamComponent tree = ParseBinary(ReadRest(Input));
  TTextOut out;
  out.Component(tree, 0);
  std::string bytes = ToUtf8(out.Text() + u"\r\n");
  Output->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

// Checks only the syntax, names and limits, as no class is looked up here. An unknown class or
// property is noticed when ReadComponent loads the result.
void ObjectTextToBinary(TStream* Input, TStream* Output) {
  TStreamComponent tree = ParseText(ReadRest(Input));
  WriteBinary(Output, tree);
}
