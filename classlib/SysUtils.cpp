/*
 * Supplies the runtime's basic helpers: conversion between UTF-16 strings and UTF-8 or
 * Windows-1250 bytes, 1-based string functions, path splitting, number parsing and formatting, and
 * saturating rounding. Byte text goes through DecodeText or TextAsUtf8, which drop a leading mark,
 * take the quick way for ASCII and otherwise let HoldsUtf8 choose the encoding. The Try functions
 * report bad input by their result; the plain conversions built on them raise EConvertError and
 * the Def ones return a default. Case changes and comparisons without case touch only the letters
 * a to z.
 */
#include "classlib/SysUtils.h"
#include "classlib/TextFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

const char* Exception::what() const noexcept {
  // The UTF-8 form is made on the first call and kept in the object, so the returned pointer
  // outlives this call.
  if (FUtf8.empty()) FUtf8 = ToUtf8(FMessage);
  return FUtf8.c_str();
}

void Abort() { throw EAbort(u"Operation aborted"); }

// ---- Encodings ----------------------------------------------------------

std::string ToUtf8(const String& s) {
  std::string out;
  AppendUtf8(s, out);
  return out;
}

// Writes one byte per character to a buffer the caller has sized to s.size(), and tells whether
// all were ASCII. On false the bytes written are useless, as the high halves were cut off.
bool NarrowAscii(std::u16string_view s, char* to) {
  const Char* from = s.data();
  const Char* const end = from + s.size();
#if defined(__GNUC__)
  // Compilers that know vector types narrow eight characters in one step.
  using Wide = std::uint16_t __attribute__((vector_size(16)));
  using Narrow = std::uint8_t __attribute__((vector_size(8)));
  // Gathers every character by OR: a value of 0x80 or more leaves a bit set that a single test at
  // the end finds, so the loop needs no branch per character.
  Wide seen8 = {};
  auto eight = [&seen8](const Char* at, char* into) {
    Wide wide;
    std::memcpy(&wide, at, sizeof wide);
    seen8 |= wide;
    const Narrow narrow = __builtin_convertvector(wide, Narrow);
    std::memcpy(into, &narrow, sizeof narrow);
  };
  for (; end - from >= 8; from += 8, to += 8) eight(from, to);
  // A text of eight characters or more ends with the last eight of it,
  // those before them narrowed again to the same bytes: no character is
  // narrowed alone.
  if (from != end && s.size() >= 8) {
    // With 11 characters the loop has done 0 to 7 and 3 remain: the step reads from 3 and writes
    // at 8 - 5 = 3, so bytes 3 to 7 are written twice with the same values.
    eight(end - 8, to - (8 - (end - from)));
    from = end;
  }
  std::uint16_t seen = 0;
  // Folds the eight lanes into one value, which the scalar loop below goes on gathering into for
  // texts shorter than eight.
  for (int k = 0; k < 8; ++k) seen |= seen8[k];
#else
  std::uint16_t seen = 0;
#endif
  for (; from < end; ++from) {
    seen |= *from;
    *to++ = static_cast<char>(*from);
  }
  return seen < 0x80;
}

void AppendUtf8(std::u16string_view s, std::string& out) {
  // Most texts are ASCII: those are narrowed eight characters at a time into
  // room made once, and only a text that turns out not to be is written
  // again, character by character, in the same place.
  const size_t at = out.size();
  // Room for one byte a character, which is exactly right if the text is ASCII; what out held
  // before stays in front.
  out.resize(at + s.size());
  if (NarrowAscii(s, out.data() + at)) return;
  // Throws away the narrowed bytes but keeps the caller's earlier content before the slow pass
  // appends.
  out.resize(at);
  out.reserve(out.size() + s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate joins only with a low one right after it: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600. The extra ++i skips the second half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate cannot be written as UTF-8
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

namespace {
// Decodes one UTF-8 sequence at i; returns false when it is malformed.
bool DecodeUtf8At(std::string_view s, size_t& i, char32_t& c) {
  // On success i moves past the sequence; on failure it stays, and the caller decides how far to
  // step. c may hold a partial value after a failure. The caller must make sure that i is inside
  // s.
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c0 = b(i);
  int n;
  char32_t min;
  if (c0 < 0x80) { c = c0; ++i; return true; }
  // n is the number of continuation bytes, and min the smallest value that needs this length. A
  // continuation byte in first place, or 0xF8 and above, fits no pattern and fails.
  if ((c0 & 0xE0) == 0xC0) { n = 1; c = c0 & 0x1F; min = 0x80; }
  else if ((c0 & 0xF0) == 0xE0) { n = 2; c = c0 & 0x0F; min = 0x800; }
  else if ((c0 & 0xF8) == 0xF0) { n = 3; c = c0 & 0x07; min = 0x10000; }
  else return false;
  for (int k = 1; k <= n; ++k) {
    // The bounds test comes first, so a sequence cut off by the end of the text fails without
    // reading past it.
    if (i + k >= s.size() || (b(i + k) & 0xC0) != 0x80) return false;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  // Refuses overlong forms (C0 80 would give 0, below 0x80), values beyond Unicode's last code
  // point and encoded surrogates.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += n + 1;
  return true;
}

void AppendCodePoint(String& out, char32_t c) {
  if (c >= 0x10000) {
    // The reverse of the joining in AppendUtf8: 0x1F600 leaves 0xF600, whose upper ten bits give
    // D83D and lower ten DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

// Indexed by byte minus 0x80; 0xFFFD stands for bytes with no character assigned. Entries all fit
// one UTF-16 unit, so a byte becomes exactly one character.
const char16_t kCp1250High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
}  // namespace

String FromUtf8(const std::string& s) {
  String out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t c;
    if (DecodeUtf8At(s, i, c)) {
      AppendCodePoint(out, c);
    } else {
      // Just one byte is given up, and decoding resumes at the next. A cut-off E2 82 therefore
      // becomes two U+FFFD, while a good sequence after a bad byte is still read.
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  char32_t c;
  while (i < s.size())
    if (!DecodeUtf8At(s, i, c)) return false;
  return true;
}

String FromCp1250(const std::string& s) {
  String out;
  out.reserve(s.size());
  // Iterating as unsigned char matters: a signed char of 0x80 or more would be negative, pass the
  // first test and miss the table.
  for (unsigned char b : s) out.push_back(b < 0x80 ? char16_t(b) : kCp1250High[b - 0x80]);
  return out;
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsAsciiText(std::string_view v) {
  for (char b : v)
    if (static_cast<unsigned char>(b) >= 0x80) return false;
  return true;
}

bool IsValidUtf8Text(std::string_view v) {
  size_t i = 0;
  char32_t c;
  while (i < v.size())
    if (!DecodeUtf8At(v, i, c)) return false;
  return true;
}

}  // namespace

bool HoldsUtf8(std::string_view bytes) {
  // The mark alone settles it, even if what follows is damaged. Plain ASCII without a mark gives
  // false, so callers that care test for ASCII separately.
  if (bytes.starts_with(kUtf8Mark)) return true;
  // Text in Windows-1250 makes a valid sequence only where an accented
  // capital stands before one of the signs and letters of 0x80..0xBF, which
  // its words hardly do: one such sequence makes the file UTF-8.
  char32_t c;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t at = i;
    if (DecodeUtf8At(bytes, at, c)) return true;
    // After a failed sequence the search goes on at the next byte, since a valid one may begin
    // inside the bytes just refused.
    ++i;
  }
  return false;
}

// Returns 1-based numbers of the lines with damaged UTF-8, at most `most` of them. Text not taken
// for UTF-8 gives an empty list, because its high bytes are then read as Windows-1250 and not as
// damage.
std::vector<size_t> LinesNotUtf8(std::string_view bytes, size_t most) {
  std::vector<size_t> lines;
  if (most == 0 || !HoldsUtf8(bytes)) return lines;
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
  // No UTF-8 sequence holds an LF, so a damaged one ends with its line.
  size_t line = 1;
  for (size_t start = 0; start < bytes.size(); ++line) {
    // A last line without LF ends at the size of the text; start then becomes size + 1 and the
    // loop stops.
    const size_t lf = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view text = bytes.substr(start, lf - start);
    if (!IsAsciiText(text) && !IsValidUtf8Text(text)) {
      lines.push_back(line);
      if (lines.size() == most) break;
    }
    start = lf + 1;
  }
  return lines;
}

std::string TextAsUtf8(const std::string& bytes) {
  std::string_view v(bytes);
  if (v.starts_with(kUtf8Mark)) v.remove_prefix(kUtf8Mark.size());
  // HoldsUtf8 gets the original bytes, not v, because the mark just removed is itself the proof of
  // UTF-8. Damaged sequences in such a text are passed on as they are, where DecodeText turns them
  // into U+FFFD.
  if (IsAsciiText(v) || HoldsUtf8(bytes)) return std::string(v);
  return ToUtf8(FromCp1250(std::string(v)));
}

String DecodeText(const std::string& bytes) {
  std::string_view v(bytes);
  if (v.starts_with(kUtf8Mark)) v.remove_prefix(kUtf8Mark.size());
  // Most files are plain ASCII, which reads the same in every encoding:
  // widened as they stand, without decoding each character twice.
  if (IsAsciiText(v)) return String(v.begin(), v.end());
  const std::string rest(v);
  return HoldsUtf8(bytes) ? FromUtf8(rest) : FromCp1250(rest);
}

// ---- Strings ------------------------------------------------------------

Integer Length(const String& s) { return static_cast<Integer>(s.size()); }

Integer Pos(const String& sub, const String& s) { return PosEx(sub, s, 1); }

// Positions count from 1 and 0 means not found. PosEx(u"a", u"banana", 3) searches from index 2,
// finds index 3 and returns 4.
Integer PosEx(const String& sub, const String& s, Integer offset) {
  if (sub.empty() || offset < 1 || offset > Length(s)) return 0;
  auto p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == String::npos ? 0 : static_cast<Integer>(p) + 1;
}

String Copy(const String& s, Integer index, Integer count) {
  // An index below 1 is moved to 1 without shortening count, whereas Delete does nothing for such
  // an index.
  if (index < 1) index = 1;
  if (count <= 0 || index > Length(s)) return String();
  // Characters left from index on: for length 6 and index 5 that is 2, so a count of 10 is cut to
  // 2.
  Int64 avail = Int64(Length(s)) - index + 1;
  if (count > avail) count = static_cast<Integer>(avail);
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Delete(String& s, Integer index, Integer count) {
  // Anything outside the string leaves s untouched; a count that is too large deletes up to the
  // end.
  if (index < 1 || index > Length(s) || count <= 0) return;
  Int64 avail = Int64(Length(s)) - index + 1;
  if (count > avail) count = static_cast<Integer>(avail);
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(const String& sub, String& s, Integer index) {
  if (index < 1) index = 1;
  // Length + 1 is the place after the last character, so a larger index appends.
  if (index > Length(s) + 1) index = Length(s) + 1;
  s.insert(static_cast<size_t>(index - 1), sub);
}

String TrimLeft(const String& s) {
  // Everything up to U+0020 counts as blank, which takes in tabs, line ends and other control
  // characters, but not the no-break space U+00A0.
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return s.substr(i);
}

String TrimRight(const String& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] <= u' ') --n;
  return s.substr(0, n);
}

String Trim(const String& s) {
  // One copy, not one a side.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

String UpperCase(const String& s) {
  String r = s;
  // Four characters at a time while none lies at 0x8000 or above: a lane's
  // top bit then tells, without a carry into the next lane, whether it lies
  // at 'a' or above and whether above 'z'; a lane in between loses 0x20.
  constexpr std::uint64_t kLanes = 0x0001000100010001ull, kTops = 0x8000800080008000ull;
  char16_t* p = r.data();
  const size_t n = r.size();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    // The copy through memcpy avoids an unaligned or wrongly typed access to the string's
    // characters.
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    // A group with a character at 0x8000 or above would carry into its neighbour, so the plain
    // loop takes over from here to the end of the text.
    if (x & kTops) break;
    // For 'c' (0x63) the first sum is 0x8002, top bit set, and the second 0x7FE8, top bit clear:
    // at or above 'a' and not past 'z'. Shifting 0x8000 right by 10 gives the 0x20 to take off.
    const std::uint64_t fromA = x + kLanes * (0x8000 - u'a'), pastZ = x + kLanes * (0x8000 - u'z' - 1);
    x -= ((fromA & ~pastZ) & kTops) >> 10;
    std::memcpy(p + i, &x, 8);
  }
  for (; i < n; ++i)
    if (p[i] >= u'a' && p[i] <= u'z') p[i] = static_cast<char16_t>(p[i] - 32);
  return r;
}

String LowerCase(const String& s) {
  String r = s;
  // Like UpperCase, changes ASCII letters only; accented letters stay as they are.
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

namespace {
// The order of UpperCase(a) against UpperCase(b), without building either.
Integer CompareUpper(std::u16string_view a, std::u16string_view b) {
  // Folding to capitals decides where signs between 'Z' and 'a' fall: an underscore (0x5F) sorts
  // after every letter, as it would not with small letters.
  auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = up(a[i]), y = up(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text begins the other, the shorter comes first.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
}  // namespace

Integer CompareText(const String& a, const String& b) { return CompareUpper(a, b); }

// Folding does not change a length, so unequal lengths settle the answer without comparing
// characters.
bool SameText(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && CompareUpper(a, b) == 0; }

// Orders by UTF-16 unit values with case counted, so 'Z' comes before 'a'; no language rules
// apply.
Integer CompareStr(const String& a, const String& b) { return a < b ? -1 : (a > b ? 1 : 0); }

String StringOfChar(Char c, Integer count) { return count > 0 ? String(static_cast<size_t>(count), c) : String(); }

String StringReplaceAll(const String& s, const String& from, const String& to) {
  // An empty search text would match at every place without moving i forward, and the loop would
  // not end.
  if (from.empty()) return s;
  String r;
  size_t i = 0;
  for (;;) {
    size_t p = s.find(from, i);
    if (p == String::npos) break;
    r.append(s, i, p - i);
    r += to;
    // Goes on after the match in s, so inserted text is not searched again and matches do not
    // overlap: "aaa" with "aa" replaced by "b" gives "ba".
    i = p + from.size();
  }
  r.append(s, i, String::npos);
  return r;
}

String IncludeTrailingPathDelimiter(const String& s) {
  // An empty path becomes "/", the root, so a caller that means the current folder must test for
  // that first.
  if (!s.empty() && s.back() == u'/') return s;
  return s + u"/";
}

String ExcludeTrailingPathDelimiter(const String& s) {
  String r = s;
  while (r.size() > 1 && r.back() == u'/') r.pop_back();
  return r;
}

String ExtractFilePath(const String& s) {
  auto p = s.rfind(u'/');
  // Keeps the slash, so that path and ExtractFileName joined give back the input; ExtractFileDir
  // drops it.
  return p == String::npos ? String() : s.substr(0, p + 1);
}

String ExtractFileDir(const String& s) {
  auto p = s.rfind(u'/');
  if (p == String::npos) return String();
  // A file directly in the root has "/" as its folder, since cutting before the slash would leave
  // an empty text.
  return p == 0 ? String(u"/") : s.substr(0, p);
}

String ExtractFileName(const String& s) {
  auto p = s.rfind(u'/');
  return p == String::npos ? s : s.substr(p + 1);
}

String ExtractFileExt(const String& s) {
  auto slash = s.rfind(u'/');
  auto dot = s.rfind(u'.');
  // A dot before the last slash belongs to a folder: "/a.b/c" has no extension. The result
  // includes the dot, and for a name like ".profile" it is the whole name.
  if (dot == String::npos || (slash != String::npos && dot < slash)) return String();
  return s.substr(dot);
}

String ChangeFileExt(const String& s, const String& ext) {
  auto slash = s.rfind(u'/');
  auto dot = s.rfind(u'.');
  // Finds the extension by the same rule as ExtractFileExt, and appends when there is none. ext
  // brings its own dot: "a.txt" with ".bak" gives "a.bak".
  if (dot == String::npos || (slash != String::npos && dot < slash)) return s + ext;
  return s.substr(0, dot) + ext;
}

// ---- Numbers ------------------------------------------------------------

String IntToStr(Int64 v) { return S(std::to_string(v).c_str()); }

String IntToHex(Int64 v, Integer digits) {
  char buf[40];
  // digits is a minimum, filled with zeros, and its limit of 32 keeps the text inside buf. A
  // negative value shows its 64-bit pattern, so -1 gives sixteen F.
  std::snprintf(buf, sizeof buf, "%0*llX", digits < 0 ? 0 : (digits > 32 ? 32 : digits),
                static_cast<unsigned long long>(v));
  return S(buf);
}

namespace {
// Accepts blanks around the text, one sign, then decimal digits or hexadecimal ones after $ or 0x.
// False means no number; out is set only on success.
bool ParseInt64(const String& text, Int64& out) {
  String s = Trim(text);
  if (s.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (s[0] == u'+' || s[0] == u'-') {
    neg = s[0] == u'-';
    ++i;
  }
  if (i >= s.size()) return false;
  unsigned long long v = 0;
  // The negative range reaches one further than the positive: 9223372036854775808 is allowed only
  // after a minus.
  const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  if (s[i] == u'$' || (s[i] == u'0' && i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X'))) {
    i += s[i] == u'$' ? 1 : 2;
    // A prefix without digits, such as "$" or "0x", is no number.
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
      char16_t c = s[i];
      int d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else return false;
      // Stops before a shift by one digit would push bits out of the 64, so leading zeros are free
      // but a seventeenth significant digit fails.
      if (v > (~0ULL >> 4)) return false;
      v = v * 16 + d;
    }
    out = static_cast<Int64>(v);  // hex literals wrap like the runtime's
    if (neg) out = -out;
    return true;
  }
  for (; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    if (v > limit) return false;
  }
  // Negating while still unsigned lets the smallest Int64 through, whose positive value has no
  // signed form.
  out = neg ? static_cast<Int64>(0 - v) : static_cast<Int64>(v);
  return true;
}
}  // namespace

bool TryStrToInt(const String& s, Integer& v) {
  Int64 w;
  if (!ParseInt64(s, w) || w < INT32_MIN || w > INT32_MAX) {
    // hexadecimal texts may name the full 32-bit pattern
    if (ParseInt64(s, w) && w >= 0 && w <= 0xFFFFFFFFLL && Trim(s).find_first_of(u"$xX") != String::npos) {
      v = static_cast<Integer>(static_cast<Cardinal>(w));
      return true;
    }
    return false;
  }
  v = static_cast<Integer>(w);
  return true;
}

Integer StrToInt(const String& s) {
  Integer v;
  if (!TryStrToInt(s, v)) throw EConvertError(u"'" + s + u"' is not a valid integer value");
  return v;
}

Integer StrToIntDef(const String& s, Integer def) {
  Integer v;
  return TryStrToInt(s, v) ? v : def;
}

Int64 StrToInt64(const String& s) {
  Int64 v;
  if (!ParseInt64(s, v)) throw EConvertError(u"'" + s + u"' is not a valid integer value");
  return v;
}

bool TryStrToFloat(const String& text, Extended& v) {
  std::string s = ToUtf8(Trim(text));
  if (s.empty()) return false;
  // Lets through only characters of plain decimal notation, as strtold would also take "inf",
  // "nan" and hexadecimal reals.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  char* end = nullptr;
  long double r = std::strtold(s.c_str(), &end);
  // The whole text must be used up: "1.2.3" passes the character test but stops strtold at the
  // second dot.
  if (end == s.c_str() || *end != '\0') return false;
  // Digits beyond the range of reals ("1e99999") make an infinity, which
  // is no value the text wrote.
  if (!std::isfinite(r)) return false;
  v = r;
  return true;
}

Extended StrToFloat(const String& s) {
  Extended v;
  if (!TryStrToFloat(s, v)) throw EConvertError(u"'" + s + u"' is not a valid floating point value");
  return v;
}

Extended StrToFloatDef(const String& s, Extended def) {
  Extended v;
  return TryStrToFloat(s, v) ? v : def;
}

String FloatToStrF(Extended v, TFloatFormat format, Integer precision, Integer digits) {
  if (std::isnan(v)) return u"NAN";
  if (std::isinf(v)) return v > 0 ? u"INF" : u"-INF";
  // precision counts significant digits and digits those after the point; the limits on both keep
  // every form within buf.
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  char buf[128];
  switch (format) {
    case ffFixed:
    case ffNumber:
    case ffCurrency:
      // Large values turn to exponent form, where fixed notation would need a digit for each power
      // of ten. %LE counts digits after the point, hence precision - 1.
      if (std::fabs(v) >= 1e18L) std::snprintf(buf, sizeof buf, "%.*LE", precision - 1, v);
      else std::snprintf(buf, sizeof buf, "%.*Lf", digits, v);
      break;
    case ffExponent:
      std::snprintf(buf, sizeof buf, "%.*LE", precision - 1, v);
      break;
    default:
      std::snprintf(buf, sizeof buf, "%.*LG", precision, v);
      break;
  }
  String r = S(buf);
  // Rounding can leave a bare minus on zero: -0.4 with no decimals prints as "-0".
  if (r == u"-0") r = u"0";
  return r;
}

// Fifteen significant digits hide the noise of binary fractions, so 0.1 prints as 0.1.
String FloatToStr(Extended v) { return FloatToStrF(v, ffGeneral, 15, 0); }

// Expands placeholders of the form %[index:][-][width][.precision]type, with the type letter in
// either case. An argument that is missing or of the wrong kind raises EConvertError; surplus
// arguments are ignored.
String Format(const String& fmt, std::initializer_list<FormatArg> args) {
  std::vector<const FormatArg*> a;
  for (auto& x : args) a.push_back(&x);
  String out;
  size_t next = 0;
  auto take = [&](size_t idx) -> const TVarRec& {
    if (idx >= a.size()) throw EConvertError(u"Format '" + fmt + u"' invalid or incompatible with argument");
    return a[idx]->v;
  };
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != u'%') {
      out.push_back(fmt[i]);
      continue;
    }
    // A percent sign at the very end, or a placeholder cut off by the end, is dropped without an
    // error.
    if (++i >= fmt.size()) break;
    if (fmt[i] == u'%') {
      out.push_back(u'%');
      continue;
    }
    auto readNum = [&](int& n) {
      bool any = false;
      n = 0;
      if (i < fmt.size() && fmt[i] == u'*') {
        const TVarRec& r = take(next++);
        if (!std::holds_alternative<Int64>(r)) throw EConvertError(u"Format '" + fmt + u"' invalid");
        n = static_cast<int>(std::get<Int64>(r));
        ++i;
        return true;
      }
      while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
        n = n * 10 + (fmt[i] - u'0');
        // The cap keeps a long run of digits from overflowing n and limits the padding a width can
        // ask for.
        if (n > 4096) n = 4096;
        ++i;
        any = true;
      }
      return any;
    };
    int n;
    // Digits here may be an index or a width, and only a colon after them tells. Without it the
    // scan returns to save and reads them again as the width.
    size_t save = i;
    if (readNum(n) && i < fmt.size() && fmt[i] == u':') {
      // An index also moves the counter for the placeholders after it: "%1:s %s" takes arguments 1
      // and 2, counted from 0.
      next = static_cast<size_t>(n);
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == u'-') {
      left = true;
      ++i;
    }
    int width = -1, prec = -1;
    if (readNum(n)) width = n;
    if (i < fmt.size() && fmt[i] == u'.') {
      ++i;
      // A dot without digits means precision 0, which differs from no precision at all (-1).
      prec = readNum(n) ? n : 0;
    }
    if (i >= fmt.size()) break;
    char16_t t = fmt[i];
    char16_t tl = (t >= u'A' && t <= u'Z') ? static_cast<char16_t>(t + 32) : t;
    const TVarRec& r = take(next++);
    String piece;
    char buf[512];
    auto bad = [&]() { throw EConvertError(u"Format '" + fmt + u"' invalid or incompatible with argument"); };
    switch (tl) {
      case u'd':
      case u'u': {
        if (!std::holds_alternative<Int64>(r)) bad();
        Int64 v = std::get<Int64>(r);
        // Keeps the low 32 bits, so -1 prints as 4294967295.
        if (tl == u'u') v = static_cast<Int64>(static_cast<uint32_t>(v));
        std::snprintf(buf, sizeof buf, "%.*lld", prec < 0 ? 1 : (prec > 64 ? 64 : prec), static_cast<long long>(v));
        piece = S(buf);
        break;
      }
      case u'x': {
        if (!std::holds_alternative<Int64>(r)) bad();
        std::snprintf(buf, sizeof buf, "%.*llX", prec < 0 ? 1 : (prec > 64 ? 64 : prec),
                      static_cast<unsigned long long>(std::get<Int64>(r)));
        piece = S(buf);
        break;
      }
      case u'f':
      case u'n':
      case u'm':
      case u'e':
      case u'g': {
        Extended v;
        if (std::holds_alternative<Extended>(r)) v = std::get<Extended>(r);
        else if (std::holds_alternative<Int64>(r)) v = static_cast<Extended>(std::get<Int64>(r));
        else { bad(); v = 0; }
        // For e and g the precision is the number of significant digits, 15 by default; f, n and m
        // all print in fixed form with 2 decimals by default, without grouping or a currency sign.
        if (tl == u'e') piece = FloatToStrF(v, ffExponent, prec < 0 ? 15 : prec, 3);
        else if (tl == u'g') piece = FloatToStrF(v, ffGeneral, prec < 0 ? 15 : prec, 3);
        else piece = FloatToStrF(v, ffFixed, 18, prec < 0 ? 2 : prec);
        break;
      }
      case u's': {
        if (std::holds_alternative<String>(r)) piece = std::get<String>(r);
        else bad();
        // For text the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
        if (prec >= 0 && static_cast<int>(piece.size()) > prec) piece.resize(static_cast<size_t>(prec));
        break;
      }
      case u'p': {
        if (!std::holds_alternative<const void*>(r)) bad();
        std::snprintf(buf, sizeof buf, "%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(std::get<const void*>(r))));
        piece = S(buf);
        break;
      }
      default:
        bad();
    }
    // Width is a minimum: a longer piece is kept whole, a shorter one filled with blanks on the
    // left, or on the right after a minus.
    if (width > 0 && static_cast<int>(piece.size()) < width) {
      String pad(static_cast<size_t>(width) - piece.size(), u' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

// ---- Rounding -----------------------------------------------------------

namespace {
// Converting a real outside the range of Int64 is undefined in C++, so such values are pinned to
// the nearest limit and NaN becomes 0 before the cast.
Int64 Saturate(Extended r) {
  if (std::isnan(r)) return 0;
  if (r >= 9223372036854775807.0L) return INT64_MAX;
  if (r <= -9223372036854775808.0L) return INT64_MIN;
  return static_cast<Int64>(r);
}
}  // namespace

// nearbyintl follows the current rounding mode, by default halves to the even neighbour: 2.5 gives
// 2 and 3.5 gives 4.
Int64 Round(Extended x) { return Saturate(std::nearbyintl(x)); }
Int64 Trunc(Extended x) { return Saturate(std::truncl(x)); }
// The fraction keeps the sign of x: -2.75 gives -0.75, so Int(x) + Frac(x) gives x again.
Extended Frac(Extended x) { return x - std::truncl(x); }
Extended Int(Extended x) { return std::truncl(x); }
bool IsNan(Extended x) { return std::isnan(x); }
bool IsInfinite(Extended x) { return std::isinf(x); }

Cardinal GetTickCount() {
  using namespace std::chrono;
  // Uses the steady clock, so changes to the system time do not disturb it. The cast keeps the low
  // 32 bits, and the count starts again from 0 after about 49.7 days: compare ticks by unsigned
  // subtraction, not by order.
  return static_cast<Cardinal>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(Cardinal ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
