#pragma once
// Component streams: a component with its published properties, the data
// properties its classes define (binary blocks and custom value lists) and
// the components written inside it (GetChildren), in a binary form of our
// own and in a text form that converts to and from it.
//
// Binary form (little-endian):
//   stream     := "KCS1" component
//   component  := string ClassName, string Name, property* 0x00, (0x01 component)* 0x00
//   property   := kind byte (below), string Name, payload
//     1 text      string (the published property's text form)
//     2 binary    u32 length, bytes (a binary data property)
//     3 reference string (the name of another component; resolved once the
//                 whole stream has been read)
//     4 nil       (a reference that is not set)
//     5 values    value* 0x00 (a custom data property)
//     6 items     u32 count, count x (property* 0x00) (the items of a collection)
//   value      := 1 string | 2 i64 | 3 f64 | 4 (False) | 5 (True)
//   string     := u32 byte length, UTF-8 bytes
// Names of properties of owned parts are dotted ("Position.Coordinates").
//
// Text form:
//   object Name: TClass          (object TClass when the name is empty)
//     Prop = 'text'              (quotes doubled inside)
//     Data = {00FF...}           (hexadecimal)
//     Camera = GLCamera1         (a reference; nil when not set)
//     Items = ('s' 12 1.5 True)  (custom values; reals always carry '.' or 'e')
//     Nodes = < item X = '1' end item end >
//     object Child: TClass ... end
//   end
//
// Readers are bounded: every length and count is checked against the bytes
// left, nesting is limited, and a stream is parsed and checked whole before
// anything is made; a failure while building frees every component made so
// far and raises EReadError (or the conversion error of a property value).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/Components.h"
#include "classlib/Streams.h"

class TReader;
class TWriter;

// ---- Data properties ---------------------------------------------------------------------------

using TReaderProc = std::function<void(TReader& Reader)>;
using TWriterProc = std::function<void(TWriter& Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

// What a class's DefineProperties sees: it declares each data property with
// its read and write procedures and whether there is anything to write.
class TFiler {
public:
  virtual ~TFiler() = default;
  virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                    bool HasData) = 0;
};

// A class's data properties, declared once per class (a unit's start-up
// code); the procedures of a class's bases run first.
using TDefinePropertiesProc = std::function<void(TPersistent* Instance, TFiler& Filer)>;
void RegisterDefineProperties(const TClassLink* Class, TDefinePropertiesProc Proc);
template <class T>
void RegisterDefineProperties(void (*Proc)(T& Instance, TFiler& Filer)) {
  RegisterDefineProperties(T::StaticClassLink(),
                           [Proc](TPersistent* Instance, TFiler& Filer) { Proc(*static_cast<T*>(Instance), Filer); });
}
// A published property that component streams leave out (the class keeps
// it in a data property, or it follows from others); it stays readable and
// writable by name.
void RegisterUnstoredProperty(const TClassLink* Class, const String& Name);
bool IsStoredProperty(const TObject* Instance, const String& Name);
// A published property with a declared default (its text form): component
// streams store it only when its value differs from that default, whatever
// a new object of the class holds. Reading a stream without it leaves the
// object's own value.
void RegisterPropertyDefault(const TClassLink* Class, const String& Name, const String& DefaultText);
// Runs every registered procedure for Instance's class and its bases.
void DefineProperties(TPersistent* Instance, TFiler& Filer);

// One value of a custom data property.
struct TStreamValue {
  enum TKind : Byte { svString = 1, svInteger = 2, svFloat = 3, svFalse = 4, svTrue = 5 } Kind = svString;
  String Text;
  Int64 Integer = 0;
  Double Float = 0;
};

// Reads the values of one custom data property in order; a value of another
// kind, or a read past the last value, raises EReadError.
class TReader {
public:
  explicit TReader(const std::vector<TStreamValue>& Values) : FValues(Values) {}
  String ReadString();
  Int64 ReadInt64();
  Integer ReadInteger();   // raises EReadError outside 32 bits
  Double ReadFloat();      // integers are taken too
  bool ReadBoolean();
  bool EndOfList() const { return FPos >= FValues.size(); }

private:
  const TStreamValue& Next(TStreamValue::TKind Kind, const char16_t* What);
  const std::vector<TStreamValue>& FValues;
  size_t FPos = 0;
};

class TWriter {
public:
  explicit TWriter(std::vector<TStreamValue>& Values) : FValues(Values) {}
  void WriteString(const String& Value);
  void WriteInteger(Int64 Value);
  void WriteFloat(Double Value);
  void WriteBoolean(bool Value);

private:
  std::vector<TStreamValue>& FValues;
};

// ---- Writing and reading components ------------------------------------------------------------

// Writes Root with its properties and the components its GetChildren hands
// out (recursively). Properties equal to those of a new object of the same
// class are left out.
void WriteComponent(TStream* Stream, TComponent* Root);

struct TReadComponentOptions {
  // The owner of the components the stream creates (nullptr: Root).
  TComponent* Owner = nullptr;
  // Where references are looked up by name, besides the components the
  // stream creates (nullptr: the owner of the created components).
  TComponent* LookupRoot = nullptr;
  // Called once the whole stream has been read and checked, before anything
  // is made or set (a scene clears its old tree here, so a damaged stream
  // leaves it as it was).
  std::function<void()> BeforeBuild;
  // Tells the components BeforeBuild frees: a reference in the stream may
  // not count on finding one of them.
  std::function<bool(TComponent*)> Replaced;
};

// Reads a component stream into Root, whose class must be the stream's
// root class (or derive from it): sets its properties, creates the children
// by class name with the given owner, hands each to its parent
// (SetParentComponent), resolves references once everything is read, and
// calls Loaded. Reads from the stream's position to its end.
void ReadComponent(TStream* Stream, TComponent* Root, const TReadComponentOptions& Options = {});

// Converts between the binary and the text form (the text is UTF-8). The
// input is read from its position to its end; the output is written at its
// position. A malformed input raises EReadError and writes nothing.
void ObjectBinaryToText(TStream* Input, TStream* Output);
void ObjectTextToBinary(TStream* Input, TStream* Output);

// Limits of the readers.
constexpr Int64 MaxComponentStreamSize = Int64(256) << 20;
constexpr Integer MaxComponentStreamDepth = 64;
// Components, properties, values and items together.
constexpr Integer MaxComponentStreamElements = 1 << 20;
