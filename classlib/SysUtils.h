#pragma once
// Runtime routines: 1-based string routines, number conversion, rounding,
// exceptions and text encodings.
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "classlib/Types.h"

// ---- Exceptions ---------------------------------------------------------
// Thrown by value, caught by reference. The message texts are behaviour: the
// application-wide handler filters on them.
class Exception : public std::exception {
public:
  explicit Exception(String msg = String()) : FMessage(std::move(msg)) {}
  ~Exception() override = default;
  const String& Message() const { return FMessage; }
  void SetMessage(const String& m) { FMessage = m; FUtf8.clear(); }
  const char* what() const noexcept override;
  virtual String ClassName() const { return u"Exception"; }

private:
  String FMessage;
  mutable std::string FUtf8;
};

#define KESTRANE_EXCEPTION(Name, Base)                         \
  class Name : public Base {                                   \
  public:                                                      \
    using Base::Base;                                          \
    String ClassName() const override { return u## #Name; }    \
  };

KESTRANE_EXCEPTION(EConvertError, Exception)
KESTRANE_EXCEPTION(EInOutError, Exception)
KESTRANE_EXCEPTION(EListError, Exception)
KESTRANE_EXCEPTION(EStringListError, Exception)
KESTRANE_EXCEPTION(EStreamError, Exception)
KESTRANE_EXCEPTION(EReadError, EStreamError)
KESTRANE_EXCEPTION(EWriteError, EStreamError)
KESTRANE_EXCEPTION(EFOpenError, EStreamError)
KESTRANE_EXCEPTION(EFCreateError, EStreamError)
KESTRANE_EXCEPTION(EIniFileException, Exception)
KESTRANE_EXCEPTION(ERegistryException, Exception)
KESTRANE_EXCEPTION(EComponentError, Exception)
KESTRANE_EXCEPTION(EClassNotFound, Exception)
KESTRANE_EXCEPTION(EPropertyError, Exception)
KESTRANE_EXCEPTION(EInvalidOperation, Exception)
KESTRANE_EXCEPTION(EInvalidPointer, Exception)
KESTRANE_EXCEPTION(EOutOfMemory, Exception)
KESTRANE_EXCEPTION(EAbort, Exception)
KESTRANE_EXCEPTION(EZeroDivide, Exception)
KESTRANE_EXCEPTION(EInvalidOp, Exception)
KESTRANE_EXCEPTION(EOverflow, Exception)
KESTRANE_EXCEPTION(ERangeError, Exception)
KESTRANE_EXCEPTION(EAssertionFailed, Exception)

// The two exceptions that abandon a construction step without a solution.
// Their texts are what the application-wide handler recognises and ignores.
class EStop : public Exception {
public:
  EStop() : Exception(u"Vyjimka EStop") {}
  explicit EStop(const String& m) : Exception(m) {}
  String ClassName() const override { return u"EStop"; }
};
class ECopyStop : public Exception {
public:
  ECopyStop() : Exception(u"Vyjimka ECopyStop") {}
  explicit ECopyStop(const String& m) : Exception(m) {}
  String ClassName() const override { return u"ECopyStop"; }
};

// Silent exception: ends an action without a message.
[[noreturn]] void Abort();

// ---- Encodings ----------------------------------------------------------
std::string ToUtf8(const String& s);
// Appends s as UTF-8 (what ToUtf8 gives) to `out`, without a text of its own.
void AppendUtf8(std::u16string_view s, std::string& out);
// Writes s.size() bytes at `to`, each character narrowed to its low byte;
// true where s is ASCII, so that those bytes are its UTF-8.
bool NarrowAscii(std::u16string_view s, char* to);
String FromUtf8(const std::string& s);        // invalid sequences become U+FFFD
bool IsValidUtf8(const std::string& s);
String FromCp1250(const std::string& s);
// The code-page rule of every text file (HoldsUtf8, in TextFiles.h): UTF-8
// when the file holds UTF-8, each byte of a damaged line read as U+FFFD;
// Windows-1250 when it holds bytes beyond ASCII and no UTF-8 at all. A
// leading byte-order mark is dropped.
String DecodeText(const std::string& bytes);

// ---- 1-based string routines -------------------------------------------
Integer Length(const String& s);
Integer Pos(const String& sub, const String& s);                 // 0 when absent
Integer PosEx(const String& sub, const String& s, Integer offset = 1);
String Copy(const String& s, Integer index, Integer count);        // clipped like the runtime
void Delete(String& s, Integer index, Integer count);
void Insert(const String& sub, String& s, Integer index);
String Trim(const String& s);       // removes characters <= ' ' at both ends
String TrimLeft(const String& s);
String TrimRight(const String& s);
String UpperCase(const String& s);  // ASCII letters only
String LowerCase(const String& s);  // ASCII letters only
Integer CompareText(const String& a, const String& b);   // ASCII case-insensitive
bool SameText(std::u16string_view a, std::u16string_view b);  // ASCII letters folded
Integer CompareStr(const String& a, const String& b);
String StringOfChar(Char c, Integer count);
String StringReplaceAll(const String& s, const String& from, const String& to);
String IncludeTrailingPathDelimiter(const String& s);
String ExcludeTrailingPathDelimiter(const String& s);
String ExtractFilePath(const String& s);   // with the trailing '/'
String ExtractFileName(const String& s);
String ExtractFileExt(const String& s);    // with the '.'
String ChangeFileExt(const String& s, const String& ext);
String ExtractFileDir(const String& s);    // without the trailing '/'

// ---- Numbers ------------------------------------------------------------
String IntToStr(Int64 v);
String IntToHex(Int64 v, Integer digits);
Integer StrToInt(const String& s);                  // raises EConvertError
Integer StrToIntDef(const String& s, Integer def);
Int64 StrToInt64(const String& s);
bool TryStrToInt(const String& s, Integer& v);
Extended StrToFloat(const String& s);               // raises EConvertError; '.' separator
bool TryStrToFloat(const String& s, Extended& v);
Extended StrToFloatDef(const String& s, Extended def);

enum TFloatFormat : Byte { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// General purpose real formatting with '.' as the separator (precision counts
// significant digits, digits the decimals for ffFixed/ffNumber).
String FloatToStrF(Extended v, TFloatFormat format, Integer precision, Integer digits);
String FloatToStr(Extended v);

// Format with the runtime's directives: %d %u %x %s %f %e %g %n %m %p %%,
// with index, width and precision ("%5.2f", "%-8s", "%*d").
using TVarRec = std::variant<Int64, Extended, String, const void*>;
struct FormatArg {
  TVarRec v;
  FormatArg(int x) : v(Int64(x)) {}
  FormatArg(unsigned x) : v(Int64(x)) {}
  FormatArg(long x) : v(Int64(x)) {}
  FormatArg(long long x) : v(Int64(x)) {}
  FormatArg(unsigned long x) : v(Int64(x)) {}
  FormatArg(double x) : v(Extended(x)) {}
  FormatArg(long double x) : v(Extended(x)) {}
  FormatArg(float x) : v(Extended(x)) {}
  FormatArg(const String& x) : v(x) {}
  FormatArg(const char16_t* x) : v(String(x)) {}
  FormatArg(const void* p) : v(p) {}
};
String Format(const String& fmt, std::initializer_list<FormatArg> args);

// ---- Rounding -----------------------------------------------------------
// Round: to nearest, a half to the even neighbour. Trunc: toward zero.
// Out-of-range and non-finite values saturate instead of invoking undefined
// behaviour.
Int64 Round(Extended x);
Int64 Trunc(Extended x);
Extended Frac(Extended x);
Extended Int(Extended x);
bool IsNan(Extended x);
bool IsInfinite(Extended x);

// ---- Misc ---------------------------------------------------------------
Cardinal GetTickCount();          // milliseconds, monotonic
void Sleep(Cardinal ms);
