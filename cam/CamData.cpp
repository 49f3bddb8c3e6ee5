#include "cam/CamData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "cam/Template.h"
#include "classlib/FileSys.h"
#include "classlib/TextFiles.h"
#include "core/FileCheck.h"
#include "core/Language.h"
#include "core/TextNum.h"

TCamData CamData;

std::vector<String> ReadCamTextFile(const String& path, std::vector<size_t>* notUtf8) {
  if (notUtf8) notUtf8->clear();
  // Only a file plainly not there reads as no lines: a folder, a loop of
  // links or a path that cannot be looked up is refused by the read, with
  // its reason, never taken for an empty file.
  if (!FileExists(path) && !DirectoryExists(path) && !IsLinkLoop(path) && LookUpFault(path).empty()) return {};
  std::vector<String> lines = DecodeTextLines(LoadFileBytes(path, static_cast<size_t>(MaxCamFileSize)), notUtf8);
  // Told before any line is parsed: a damaged file of this size costs
  // moments, not the parse of millions of lines.
  if (lines.size() > MaxCamFileLines)
    throw EInOutError(FormatMessageOr(902, u"Cannot read \"%s\": it holds %d lines, more than the %d a "
                                           u"post-processor file can hold",
                                      {path, static_cast<Integer>(std::min<size_t>(lines.size(), INT32_MAX)),
                                       static_cast<Integer>(MaxCamFileLines)}));
  return lines;
}

namespace {

// Whether any of the four characters of x lies below a blank or is a DEL.
// A lane below n borrows into its top bit, which ~x keeps only for lanes
// below 0x8000; a lane above a borrowing one may show a borrow too, but
// then a lower lane has already answered, so the answer for the word is
// exact.
constexpr std::uint64_t kLanes = 0x0001000100010001ull, kTops = 0x8000800080008000ull;
inline std::uint64_t ControlLanes(std::uint64_t x) {
  const std::uint64_t del = x ^ (kLanes * 0x7F);
  return ((x - kLanes * 0x20) & ~x) | ((del - kLanes) & ~del);
}

// False when no character of the line lies below a blank or is a DEL.
// Every line of a post and its catalogue is read so at each load: eight
// characters at a time where the processor compares eight at once (the
// last eight may go back over characters already read), four at a time
// otherwise and for short lines, and the rest one by one.
bool MayHoldControl(const String& line) {
  const Char* p = line.data();
  const size_t n = line.size();
#if defined(__SSE2__) || defined(_M_X64)
  if (n >= 8) {
    // A character at most 0x1F is what subtracting 0x1F without going below
    // zero leaves at zero.
    const __m128i top = _mm_set1_epi16(0x1F), del = _mm_set1_epi16(0x7F), zero = _mm_setzero_si128();
    const auto any = [&](size_t i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(x, top), zero), _mm_cmpeq_epi16(x, del));
      return _mm_movemask_epi8(hit) != 0;
    };
    for (size_t i = 0; i + 8 <= n; i += 8)
      if (any(i)) return true;
    return any(n - 8);
  }
#endif
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    if (ControlLanes(x) & kTops) return true;
  }
  for (; i < n; ++i)
    if (p[i] < 0x20 || p[i] == 0x7F) return true;
  return false;
}

}  // namespace

namespace {

// What one pass over a file's lines finds: its characters, its control
// characters, the first line with a NUL and the first with a CR (from 1,
// 0 where there is none).
struct TTextScan {
  size_t All = 0, Control = 0, NulLine = 0, CrLine = 0, ControlLine = 0;
  Char ControlChar = 0;  // the first, on ControlLine
};

TTextScan ScanText(const std::vector<String>& lines) {
  TTextScan scan;
  for (size_t n = 0; n < lines.size(); ++n) {
    const String& line = lines[n];
    scan.All += line.size() + 1;
    // Most lines hold no character below a blank and no DEL: screened four
    // characters at a time, looked at one by one only when they may. A NUL
    // and a CR lie below a blank, so the screen passes no line that holds
    // either.
    if (!MayHoldControl(line)) continue;
    for (Char c : line) {
      if (c == 0 && scan.NulLine == 0) scan.NulLine = n + 1;
      if (c == u'\r' && scan.CrLine == 0) scan.CrLine = n + 1;
      if (!IsControlCharacter(c)) continue;
      if (scan.Control++ == 0) {
        scan.ControlLine = n + 1;
        scan.ControlChar = c;
      }
    }
  }
  return scan;
}

// NoTextFileError of the scanned lines.
String NoTextOf(const String& file, const std::vector<String>& lines, const TTextScan& scan) {
  // A NUL, or more control characters than a slip of the keyboard leaves,
  // tell a program or a picture; a stray one in a text file is an error of
  // its line.
  if (scan.NulLine == 0 && scan.Control * 32 <= scan.All) return String();
  // Text but for a NUL: the file is refused all the same, for what it is.
  if (scan.Control * 32 <= scan.All)
    return CamLineError(file, static_cast<Integer>(scan.NulLine), LineFaultText(TLineFault::Nul));
  // One error, not one per garbled line; what the file begins with tells a
  // user which file this is.
  constexpr size_t kMost = 24;
  String excerpt;
  for (size_t i = 0; i < lines.size() && excerpt.size() <= kMost; ++i) {
    if (i > 0) excerpt.push_back(u' ');
    for (Char c : lines[i]) {
      if (excerpt.size() > kMost) break;
      excerpt.push_back(c >= 0x20 && c < 0x7F ? c : u'?');
    }
  }
  if (excerpt.size() > kMost) excerpt = excerpt.substr(0, kMost) + u"...";
  return file + u": " + FormatMessageOr(788, u"the file holds no text; it begins \"%s\"", {excerpt});
}

}  // namespace

String NoTextFileError(const String& file, const std::vector<String>& lines) {
  return NoTextOf(file, lines, ScanText(lines));
}

String TextFileError(const String& file, const std::vector<String>& lines) {
  // Both read in the pass that counts the control characters: every line
  // of a post passes here at each load.
  const TTextScan scan = ScanText(lines);
  String fault = NoTextOf(file, lines, scan);
  if (!fault.empty()) return fault;
  // The rule every text file is read by (a NUL was told above): a CR that
  // ended a line has gone with its LF, so one left in a line ends none, and
  // a file with no LF at all is one line that ends its lines with CR alone.
  if (scan.CrLine != 0 && lines.size() == 1) return file + u": " + LineFaultText(TLineFault::CrAlone);
  if (scan.CrLine != 0)
    return CamLineError(file, static_cast<Integer>(scan.CrLine), LineFaultText(TLineFault::CrInside));
  // One control character is damage too, refused as every reader refuses it.
  if (scan.ControlLine != 0)
    return CamLineError(file, static_cast<Integer>(scan.ControlLine),
                        FormatMessageOr(982, u"the control character 0x%s, which no text file holds: the file is damaged",
                                        {IntToHex(scan.ControlChar, 2)}));
  return String();
}

std::vector<String> NotUtf8LineErrors(const String& file, const std::vector<size_t>& lines, size_t most) {
  std::vector<String> errors;
  for (size_t i = 0; i < lines.size() && i < most; ++i)
    errors.push_back(CamLineError(file, static_cast<Integer>(std::min<size_t>(lines[i], INT32_MAX)),
                                  MessageOr(1071, u"the line holds bytes that are no UTF-8 while the file is UTF-8: "
                                                  u"the line is damaged")));
  return errors;
}

size_t TFirstGiven::THashUpper::operator()(std::u16string_view name) const {
  // FNV-1a of the name as UpperCase writes it: names that SameText takes for
  // one hash alike.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (Char c : name) {
    if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
    h = (h ^ c) * 0x100000001b3ull;
  }
  return static_cast<size_t>(h);
}

String CamFileName(const String& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

String CamLineError(const String& file, Integer lineNo, const String& what) {
  return FormatMessageOr(310, u"%s, line %d: %s", {file, lineNo, what});
}

namespace {

// Whether a template line holds a brace (or a '|', which lies between '{'
// and '}') and whether it holds a '#'. Every template line of a post is
// read so at each load, and most hold neither: eight characters at a time
// where the processor compares eight at once, the last eight going back
// over characters already read.
struct TShapeMarks {
  bool Braces = false, Hash = false;
};

TShapeMarks ShapeMarks(const String& line) {
  const Char* p = line.data();
  const size_t n = line.size();
#if defined(__SSE2__) || defined(_M_X64)
  if (n >= 8) {
    // '{', '|' and '}' are what lies at most two above '{': subtracting
    // '{' and then two without going below zero leaves them at zero.
    const __m128i open = _mm_set1_epi16(u'{'), two = _mm_set1_epi16(2), hash = _mm_set1_epi16(u'#'),
                  zero = _mm_setzero_si128();
    int braces = 0, hashes = 0;
    const auto read = [&](size_t i) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      braces |= _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(x, open), two), zero));
      hashes |= _mm_movemask_epi8(_mm_cmpeq_epi16(x, hash));
    };
    for (size_t i = 0; i + 8 <= n; i += 8) read(i);
    if (n % 8 != 0) read(n - 8);
    return {braces != 0, hashes != 0};
  }
#endif
  TShapeMarks marks;
  for (size_t i = 0; i < n; ++i) {
    marks.Braces = marks.Braces || static_cast<Char>(p[i] - u'{') <= 2;
    marks.Hash = marks.Hash || p[i] == u'#';
  }
  return marks;
}

}  // namespace

String TemplateLineFault(const String& line) {
  // A '<' is closed when a '>' stands anywhere behind it: before the last
  // one. So the first unclosed '<' is the first one behind the last '>',
  // and only the braces before it are counted, whichever fault comes first
  // being the one told.
  const size_t lastClose = line.rfind(u'>');
  const size_t open = line.find(u'<', lastClose == String::npos ? 0 : lastClose + 1);
  const size_t scanned = open == String::npos ? line.size() : open;
  const TShapeMarks marks = ShapeMarks(line);
  Integer depth = 0;
  for (size_t i = 0; marks.Braces && i < scanned; ++i) {
    // '{', '|' and '}' lie together: most characters are none of them.
    const Char c = line[i];
    if (static_cast<Char>(c - u'{') > 2) continue;
    if (c == u'{') ++depth;
    if (c == u'}' && --depth < 0) return MessageOr(789, u"a '}' that no '{' opens");
  }
  if (open != String::npos) return MessageOr(790, u"a '<' that no '>' closes");
  if (depth != 0) return MessageOr(791, u"a '{' that no '}' closes");
  const String fault = TemplateExpressionFault(line);
  // Only a '#' begins a condition.
  return fault.empty() && marks.Hash ? TemplateConditionFault(line) : fault;
}

bool IsPlainNumber(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= u' ') ++b;
  while (e > b && text[e - 1] <= u' ') --e;
  const std::u16string_view t = text.substr(b, e - b);
  // A ',' is the decimal point only where no '.' is; a sign '+' goes. Any
  // character beyond ASCII makes no number. The text is recognised in place
  // as the plain reader reads it (an optional '-', digits, then the end
  // after at least one digit, or a point and digits only) without building
  // a narrow copy and reading its value: a catalogue asks this of every
  // limit and default it declares.
  // One sign at most ("+-1" is no number), and a digit somewhere: "." or
  // "-," alone would read as 0.
  const bool comma = t.find(u'.') == std::u16string_view::npos;
  size_t i = !t.empty() && (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
  const size_t intStart = i;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
  if (i == t.size()) return i > intStart;
  if (t[i] != u'.' && !(comma && t[i] == u',')) return false;
  const bool intDigits = i > intStart;
  const size_t fracStart = ++i;
  for (; i < t.size(); ++i)
    if (t[i] < u'0' || t[i] > u'9') return false;
  return intDigits || i > fracStart;
}
