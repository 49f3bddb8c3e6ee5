// Reading and writing DXF files, and the arc conversions between the
// drawing's signed-radius arcs and DXF's counter-clockwise angle arcs.
//
// A DXF text file is a sequence of pairs: a line with an integer group code,
// then a line with its value. The reader walks those pairs and keeps only
// LINE and ARC entities of the ENTITIES section, so geometry inside block
// definitions, table entries named "LINE" and text values reading "LINE"
// are never taken for drawn lines, and each value is found by its group code
// whatever order a CAD program writes them in.
#include "drawing/DXF.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25  // the kernel's number; older C library headers lack it
#endif

#include "classlib/FileSys.h"
#include "classlib/Streams.h"
#include "classlib/TextFiles.h"
#include "core/FileCheck.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "drawing/DxfBytes.h"

namespace {

// A number text longer than this is damage: no sound writer needs more, and
// reading an endless run of digits would cost time for nothing.
constexpr size_t MaxNumberText = 64;
constexpr size_t MaxLayerText = 255;

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// A name compared without regard to ASCII case; `upper` is in capitals.
bool IsName(std::string_view s, std::string_view upper) {
  if (s.size() != upper.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 32) : s[i];
    if (c != upper[i]) return false;
  }
  return true;
}

// Large blocks of fresh memory backed by huge pages, so that their first
// writes take one fault for each 2 MB instead of one for each page. The list
// of entities is the only large memory a read fills (272 bytes an entity,
// 13.6 MB for 50,000), and a fault a page cost more than the reading itself.
constexpr size_t HugePage = size_t(2) << 20;
// What the C library maps with a large block beside the block itself.
constexpr size_t BlockHeader = 24;

// Room for at least `wanted` records of `size` bytes, made up to a whole
// number of huge pages with the block's header: the kernel places such a
// mapping on a huge page boundary, so that no part of the list is left to
// small pages at its start.
size_t HugeCapacity(size_t wanted, size_t size) {
  const size_t bytes = wanted * size;
  if (bytes < HugePage) return wanted;
  return ((bytes + BlockHeader + HugePage - 1) / HugePage * HugePage - BlockHeader) / size;
}

// Advice only: where the kernel refuses it, the memory is paged as before.
void AdviseHugePages(const void* data, size_t bytes) {
  if (bytes < HugePage) return;
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  // From the page the block starts in, which holds its header: so a block
  // on a huge page boundary gets its first huge page too.
  const uintptr_t page = static_cast<uintptr_t>(pageSize);
  const uintptr_t first = reinterpret_cast<uintptr_t>(data) & ~(page - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
  if (last <= first || madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0) return;
  // The header was written before the advice, so the first huge page's room
  // holds a small page already, and its next writes would fault page by
  // page: it is made one huge page now.
  if (first % HugePage == 0) (void)madvise(reinterpret_cast<void*>(first), HugePage, MADV_COLLAPSE);
}

// The constants of the program's own number reading (PlainTextToFloat):
// the powers of ten it reaches by n divisions or multiplications by ten,
// and the sums it builds of a fraction's first three digits, tenths first,
// each zero digit adding nothing. Built by the same operations in the same
// order, so they hold the same bits.
struct TDecimalSteps {
  static constexpr int FracDigits = 18, IntDigits = 12, LeadDigits = 3;
  double Down[FracDigits + 1] = {};
  double Up[IntDigits] = {};
  double Lead[1000] = {};
  constexpr TDecimalSteps() {
    double down = 1.0, up = 1.0;
    for (int n = 0; n <= FracDigits; ++n, down /= 10.0) Down[n] = down;
    for (int n = 0; n < IntDigits; ++n, up *= 10.0) Up[n] = up;
    for (int lead = 0; lead < 1000; ++lead) {
      const int digits[LeadDigits] = {lead / 100, lead / 10 % 10, lead % 10};
      double sum = 0.0;
      for (int n = 1; n <= LeadDigits; ++n)
        if (digits[n - 1] != 0) sum += digits[n - 1] * Down[n];
      Lead[lead] = sum;
    }
  }
};
constexpr TDecimalSteps DecimalSteps;

// The program's own reading of a number, bit for bit, for the form nearly
// every DXF value has: an optional '-', 1 to 12 digits, a point and 1 to
// 18 digits. False for any other text, which takes the general way. Zero
// digits are added too: a sum that starts at +0 and only grows stays the
// same when +0 is added, and the loops then have no branch a digit.
bool ReadPlainDecimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* const intStart = p;
  while (p != end && static_cast<unsigned>(*p - '0') < 10u) ++p;
  const char* const intEnd = p;
  const size_t intDigits = static_cast<size_t>(intEnd - intStart);
  if (intDigits == 0 || intDigits > TDecimalSteps::IntDigits || p == end || *p != '.') return false;
  const char* const frac = p + 1;
  const size_t fracDigits = static_cast<size_t>(end - frac);
  if (fracDigits == 0 || fracDigits > TDecimalSteps::FracDigits) return false;
  const TDecimalSteps& steps = DecimalSteps;
  const size_t lead = std::min<size_t>(fracDigits, TDecimalSteps::LeadDigits);
  unsigned index = 0;
  for (size_t n = 0; n < lead; ++n) {
    const unsigned d = static_cast<unsigned>(frac[n] - '0');
    if (d >= 10u) return false;
    index = index * 10 + d;
  }
  for (size_t n = lead; n < TDecimalSteps::LeadDigits; ++n) index *= 10;
  double sum = steps.Lead[index];
  for (size_t n = lead; n < fracDigits; ++n) {
    const unsigned d = static_cast<unsigned>(frac[n] - '0');
    if (d >= 10u) return false;
    sum += static_cast<int>(d) * steps.Down[n + 1];
  }
  for (size_t n = 0; n < intDigits; ++n)
    sum += static_cast<int>(intEnd[-1 - static_cast<std::ptrdiff_t>(n)] - '0') * steps.Up[n];
  value = negative ? -sum : sum;
  return true;
}

// ReadPlainDecimal for a text of at most 16 bytes that has 16 readable
// bytes from its start: its bytes are checked at once, and its digits put
// in place around the point, so that the sums need no test a digit.
bool ReadShortDecimal(const char* text, size_t length, double& value) {
  if (length < 3 || length > 16) return ReadPlainDecimal(std::string_view(text, length), value);
  const TDxfBytes16 bytes = TDxfBytes16::Load(text);
  const unsigned inside = length == 16 ? 0xFFFFu : (1u << length) - 1;
  const unsigned digitBits = bytes.Digits() & inside;
  const unsigned pointBits = bytes.Equal('.') & inside;
  const unsigned negative = text[0] == '-' ? 1u : 0u;
  // One point, a sign or nothing before the digits, nothing else.
  if (pointBits == 0 || (pointBits & (pointBits - 1)) != 0 || (digitBits | pointBits | negative) != inside)
    return false;
  const unsigned point = static_cast<unsigned>(std::countr_zero(pointBits));
  const unsigned intDigits = point - negative;
  const unsigned fracDigits = static_cast<unsigned>(length) - point - 1;
  if (intDigits == 0 || intDigits > TDecimalSteps::IntDigits || fracDigits == 0) return false;
  // The digits' values with the point at place 16 and zeros all around:
  // the n-th fraction digit at 17 + n, the n-th integer digit from the
  // right at 15 - n.
  alignas(16) unsigned char place[48] = {};
  bytes.StoreDigitValues(place + 16 - point, length);
  const TDecimalSteps& steps = DecimalSteps;
  // Up to six fraction and three integer digits are all added, the zeros
  // around the number too: how many digits a number has changes from one
  // to the next, which no branch foretells.
  double sum = steps.Lead[place[17] * 100 + place[18] * 10 + place[19]];
  sum += static_cast<int>(place[20]) * steps.Down[4];
  sum += static_cast<int>(place[21]) * steps.Down[5];
  sum += static_cast<int>(place[22]) * steps.Down[6];
  for (unsigned n = 6; n < fracDigits; ++n) sum += static_cast<int>(place[17 + n]) * steps.Down[n + 1];
  sum += static_cast<int>(place[15]) * steps.Up[0];
  sum += static_cast<int>(place[14]) * steps.Up[1];
  sum += static_cast<int>(place[13]) * steps.Up[2];
  for (unsigned n = 3; n < intDigits; ++n) sum += static_cast<int>(place[15 - n]) * steps.Up[n];
  value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(sum) ^ (std::uint64_t(negative) << 63));
  return true;
}

// Four bytes as one word, the first in its low byte whatever the processor's
// byte order; where that is its order, compilers read the word at once.
std::uint32_t LowFirstWord(const char* p) {
  const auto byte = [p](int n) { return std::uint32_t(static_cast<unsigned char>(p[n])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// A fault in the pair structure: fatal unless the entities are all read.
struct TStructureFault {
  String Why;
};

struct TPair {
  Integer Code = 0;
  std::string_view Value;   // in the reader's buffer, 16 bytes readable from its start
  Integer Line = 0;   // line number of the value
};

// Reads the file in pieces into one buffer that is used again and again, so
// a large file costs no memory of its own size. A line handed out stays
// valid until the next line is asked for.
class TPairReader {
public:
  TPairReader(const String& file, TStream* source) : FFile(file), FSource(source) {}

  // Reads the first bytes: a binary DXF file announces itself with a zero
  // byte in its first line, a text file has none there; a byte-order mark
  // is skipped.
  void Start() {
    while (FEnd < 64 && !FAtEnd) Refill();
    const std::string_view head(FBuffer.data(), std::min<size_t>(FEnd, 64));
    if (head.find('\0') != std::string_view::npos)
      throw EDXFFileError(u"The DXF file \"" + FFile +
                          u"\" cannot be read: it is a binary file; only DXF text files can be read");
    if (head.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
  }

  // The next pair; false at the clean end of the text.
  bool Next(TPair& pair) { return NextPlain(pair) || NextChecked(pair); }

private:
  static constexpr size_t Piece = 64 * 1024;
  static constexpr size_t Pad = 16;

  // Past the line end at `p`: CR LF or LF. Null where `p` is the buffer's
  // end, holds no line end, is a CR the buffer ends behind (an LF may
  // follow in the next piece) or a CR alone, which NextChecked refuses.
  static const char* PastLineEnd(const char* p, const char* last) {
    if (p == last) return nullptr;
    if (*p == '\n') return p + 1;
    if (*p != '\r' || p + 1 == last || p[1] != '\n') return nullptr;
    return p + 2;
  }

  // The control bytes among the 16 from `p`, one bit each: the line ends,
  // the tab and the rare byte no text holds, which has to be looked at.
  static unsigned LowBytes(const TDxfBytes16& bytes) { return bytes.AtMost(0x1F) | bytes.Equal('\x7F'); }

  // The first control byte from `p` on other than a tab: a line end, or a
  // byte no text holds, which NextChecked refuses. The LF kept behind the
  // last byte read ends the search.
  static const char* LineEndFrom(const char* p) {
    for (;;) {
      if (const unsigned low = LowBytes(TDxfBytes16::Load(p))) {
        p += std::countr_zero(low);
        if (*p != '\t') return p;
        ++p;  // a tab: part of the line
      } else {
        p += 16;
      }
    }
  }

  // The pair nearly every file is made of, read in one pass over the bytes:
  // a group code of at most five digits behind spaces, and its value, both
  // lines whole in the buffer. Anything else (a sign, blanks behind the
  // code, a line the buffer holds only in part) is left untouched to
  // NextChecked, which reads the same pairs and words every fault. The two
  // lines of a pair mostly fit in 16 bytes, whose line ends one comparison
  // finds.
  bool NextPlain(TPair& pair) {
    const char* const last = FBuffer.data() + FEnd;  // an LF is kept there
    const char* const start = FBuffer.data() + FPos;
    if (start == last) return false;
    const TDxfBytes16 bytes = TDxfBytes16::Load(start);
    const unsigned low = LowBytes(bytes);
    // The code line: spaces, then one to five digits up to the first low
    // byte, all among the 16 bytes.
    const unsigned spaces = bytes.Equal(' ');
    const unsigned digitBits = bytes.Digits();
    // The bit above the 16 stops each count there, and tells the compiler
    // that no count is of zero.
    const unsigned lead = static_cast<unsigned>(std::countr_zero(~spaces | 0x10000u));
    const unsigned codeEnd = static_cast<unsigned>(std::countr_zero(low | 0x10000u));
    if (codeEnd <= lead || codeEnd - lead > 5) return false;
    const unsigned width = codeEnd - lead;
    const unsigned want = (1u << width) - 1;
    if (((digitBits >> lead) & want) != want) return false;
    const char* p = start + codeEnd;
    unsigned code;
    if (width <= 4) {
      // The digits as one word, the last one in its top byte, the places
      // before the first zero; then tens and ones, hundreds and the rest.
      std::uint32_t v = LowFirstWord(start + lead);
      v = static_cast<std::uint32_t>((v - 0x30303030u) & ((std::uint64_t(1) << (8 * width)) - 1)) << (8 * (4 - width));
      v = (v & 0x000F000Fu) * 10 + ((v >> 8) & 0x000F000Fu);
      code = (v & 0xFFFFu) * 100 + (v >> 16);
    } else {
      code = 0;
      for (const char* q = start + lead; q != p; ++q) code = code * 10 + static_cast<unsigned>(*q - '0');
      if (code > 32767) return false;
    }
    const char* const value = PastLineEnd(p, last);
    if (!value) return false;
    // The value's line end: the next control byte among the 16 when there
    // is one and it is no tab, else a search on.
    const char* end;
    const size_t skip = static_cast<size_t>(value - start);
    const unsigned rest = skip < 16 ? low >> skip : 0;
    if (rest && value[std::countr_zero(rest)] != '\t')
      end = value + std::countr_zero(rest);
    else
      end = LineEndFrom(value);
    // Behind a control byte that ends no line, NextChecked reads the pair
    // again and refuses it.
    const char* const next = PastLineEnd(end, last);
    if (!next) return false;
    pair.Code = static_cast<Integer>(code);
    pair.Value = std::string_view(value, static_cast<size_t>(end - value));
    if (value != end && (static_cast<unsigned char>(*value) <= ' ' || static_cast<unsigned char>(end[-1]) <= ' '))
      pair.Value = TrimView(pair.Value);
    FLineNo += 2;
    pair.Line = FLineNo;
    FPos = static_cast<size_t>(next - FBuffer.data());
    return true;
  }

  bool NextChecked(TPair& pair) {
    std::string_view codeLine;
    if (!NextLine(codeLine)) return false;
    const Integer codeLineNo = FLineNo;
    const std::string_view code = TrimView(codeLine);
    Integer value = 0;
    const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (code.empty() || ec != std::errc() || end != code.data() + code.size() || value < -32768 ||
        value > 32767)
      throw TStructureFault{Format(u"line %d: a group code was expected, found \"%s\"",
                                   {codeLineNo, ShownInput(codeLine)})};
    std::string_view valueLine;
    if (!NextLine(valueLine))
      throw TStructureFault{
          Format(u"the file ends after the group code %d of line %d", {value, codeLineNo})};
    pair.Code = value;
    pair.Value = TrimView(valueLine);
    pair.Line = FLineNo;
    return true;
  }

  // Lines end with CR LF or LF. A CR alone ends no line (but the file's
  // last byte, its LF cut off): taken for one it would cut a value in two,
  // or join a file's lines into one, so the file is refused with the line
  // that holds it. So is a line with a NUL or
  // another byte no text holds: trimmed off a value or kept inside it, it
  // would be read as something the file does not say.
  bool NextLine(std::string_view& line) {
    for (;;) {
      const char* const begin = FBuffer.data() + FPos;
      const char* const last = FBuffer.data() + FEnd;
      const char* p = begin;
      while (p != last && *p != '\n' && *p != '\r') ++p;
      if (p != last && !(*p == '\r' && p + 1 == last && !FAtEnd)) {
        // A CR that is the file's last byte ends its last line: the file was
        // cut between that CR and its LF.
        if (*p == '\r' && p + 1 == last) {
          line = std::string_view(begin, static_cast<size_t>(p - begin));
          FPos = FEnd;
          ++FLineNo;
          CheckText(line);
          return true;
        }
        if (*p == '\r' && p[1] != '\n') LoneCr(p);
        line = std::string_view(begin, static_cast<size_t>(p - begin));
        if (*p == '\r') ++p;
        FPos = static_cast<size_t>(p + 1 - FBuffer.data());
        ++FLineNo;
        CheckText(line);
        return true;
      }
      if (FAtEnd) {
        if (FPos == FEnd) return false;
        line = std::string_view(begin, static_cast<size_t>(last - begin));
        FPos = FEnd;
        ++FLineNo;
        CheckText(line);
        return true;
      }
      Refill();
    }
  }

  // Refuses the line just read when it holds a byte no text holds.
  void CheckText(std::string_view line) const {
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (!IsControlCharacter(byte)) continue;
      const String why = byte == 0 ? LineFaultText(TLineFault::Nul)
                                   : FormatMessageOr(982, u"the control character 0x%s, which no text file holds: "
                                                          u"the file is damaged",
                                                     {IntToHex(byte, 2)});
      throw TStructureFault{Format(u"line %d: %s", {FLineNo, why})};
    }
  }

  // Refuses the CR alone at `cr` on the line being read: a file whose first
  // line runs on without an LF ends all its lines with CR alone.
  [[noreturn]] void LoneCr(const char* cr) const {
    const char* const last = FBuffer.data() + FEnd;
    const bool noLf = FLineNo == 0 && std::find(cr, last, '\n') == last;
    const TLineFault fault = noLf ? TLineFault::CrAlone : TLineFault::CrInside;
    if (noLf) throw TStructureFault{LineFaultText(fault)};
    throw TStructureFault{Format(u"line %d: %s", {FLineNo + 1, LineFaultText(fault)})};
  }

  // Keeps the unread rest, makes room (more only for a line longer than the
  // buffer) and reads the next piece.
  void Refill() {
    if (FPos > 0) {
      std::memmove(FBuffer.data(), FBuffer.data() + FPos, FEnd - FPos);
      FEnd -= FPos;
      FPos = 0;
    }
    // Behind the room, an LF behind the last byte read stops NextPlain's
    // scans without counting, and the bytes after it let them read 16
    // bytes at a time from anywhere up to it.
    const size_t room = FBuffer.empty() ? 0 : FBuffer.size() - Pad;
    if (room - FEnd < Piece / 2) FBuffer.resize(std::max(Piece, room * 2) + Pad);
    const Integer n = FSource->Read(FBuffer.data() + FEnd, static_cast<Integer>(FBuffer.size() - Pad - FEnd));
    if (n > 0) FEnd += static_cast<size_t>(n);
    FBuffer[FEnd] = '\n';
    if (n <= 0) {
      FAtEnd = true;
      return;
    }
    FRead += n;
    if (FRead > MaxDxfFileSize)
      throw EDXFFileError(u"The DXF file \"" + FFile + u"\" cannot be read: it is larger than " +
                          IntToStr(MaxDxfFileSize / (1024 * 1024)) + u" MB");
  }

  String FFile;
  TStream* FSource;
  std::string FBuffer;
  size_t FPos = 0, FEnd = 0;
  Int64 FRead = 0;
  bool FAtEnd = false;
  Integer FLineNo = 0;
};

// The entity being collected: the first value of each group code it uses.
struct TEntity {
  Byte Typ = 0;
  Integer Line = 0;   // line of its type name
  bool Has[10] = {};
  double Value[10] = {};    // as read: the record takes them as they are
  Integer ValueLine[10] = {};  // the line of each value, for the faults of the value
  // The group codes given so far (below 1000: the extended data above
  // repeats its codes by design).
  std::bitset<1000> Given;
  std::string LayerText;
  bool HasLayer = false;
  bool PaperSpace = false;
  bool InAppGroup = false;   // between "102 {name" and "102 }"

  // Ready for the next entity; the layer text keeps its room.
  void Reset() {
    Typ = 0;
    Line = 0;
    std::fill(std::begin(Has), std::end(Has), false);
    std::fill(std::begin(Value), std::end(Value), 0.0);
    Given.reset();
    LayerText.clear();
    HasLayer = PaperSpace = InAppGroup = false;
  }
};

// The slots of the group codes an entity's values come from.
enum : int { g10, g20, g30, g11, g21, g31, g40, g50, g51, gExtrusionZ };

// Looked up rather than switched on: the codes of an entity's values come
// in a different order in each entity, which no branch foretells.
constexpr struct TSlotTable {
  signed char Slot[256];
  constexpr TSlotTable() : Slot() {
    for (signed char& s : Slot) s = -1;
    Slot[10] = g10;
    Slot[20] = g20;
    Slot[30] = g30;
    Slot[11] = g11;
    Slot[21] = g21;
    Slot[31] = g31;
    Slot[40] = g40;
    Slot[50] = g50;
    Slot[51] = g51;
    Slot[230] = gExtrusionZ;
  }
} SlotTable;

int SlotOf(Integer code) {
  return static_cast<unsigned>(code) < 256u ? SlotTable.Slot[code] : -1;
}

class TDxfParser {
public:
  TDxfParser(const String& file, TStream* source) : FFile(file), FReader(file, source) {}

  // `expected`: how many entities to make room for at once.
  oDXFObjects Parse(size_t expected);
  // The kinds of entity left out by the last Parse.
  std::vector<oDXFSkipped> Skipped() { return std::move(FSkipped); }

private:
  [[noreturn]] void Fail(const String& why) const {
    throw EDXFFileError(u"The DXF file \"" + FFile + u"\" cannot be read: " + why);
  }
  // The value as a number: the plain decimal nearly every value is, read
  // here; anything else, and every fault, through NumberChecked.
  double Number(const TPair& pair) const {
    double v;
    if (ReadShortDecimal(pair.Value.data(), pair.Value.size(), v) && std::fabs(v) <= MaxDxfMagnitude) return v;
    return NumberChecked(pair);
  }
  double NumberChecked(const TPair& pair) const;
  void Collect(TEntity& entity, const TPair& pair) const;
  void Finish(const TEntity& entity);
  void Skip(std::string_view name);

  String FFile;
  TPairReader FReader;
  oDXFObjects FObjects;
  std::vector<oDXFSkipped> FSkipped;
};

void TDxfParser::Skip(std::string_view name) {
  // The parts of a polyline or a block reference are counted with it.
  if (IsName(name, "VERTEX") || IsName(name, "SEQEND") || IsName(name, "ATTRIB")) return;
  String kind;
  for (char c : name.substr(0, 32)) {
    const char u = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    kind += u >= 0x20 && u < 0x7F ? static_cast<char16_t>(u) : u'?';
  }
  if (kind.empty()) kind = u"?";
  auto it = std::find_if(FSkipped.begin(), FSkipped.end(), [&](const oDXFSkipped& s) { return s.Kind == kind; });
  if (it == FSkipped.end() && FSkipped.size() >= MaxDxfSkippedKinds) {
    kind = u"...";
    it = std::find_if(FSkipped.begin(), FSkipped.end(), [&](const oDXFSkipped& s) { return s.Kind == kind; });
  }
  if (it == FSkipped.end()) {
    FSkipped.push_back({kind, 0});
    it = FSkipped.end() - 1;
  }
  if (it->Count < 0x7FFFFFFF) ++it->Count;
}

double TDxfParser::NumberChecked(const TPair& pair) const {
  const std::string_view text = pair.Value;
  if (text.size() > MaxNumberText)
    Fail(Format(u"line %d: the number \"%s\" is too long", {pair.Line, ShownInput(text)}));
  double v = 0;
  // Most values are plain decimals, read bit for bit as TextToFloat would
  // without building a wide copy of the text.
  if (ReadShortDecimal(text.data(), text.size(), v) || PlainTextToFloat(text, v)) {
    if (std::fabs(v) > MaxDxfMagnitude)
      Fail(Format(u"line %d: the number \"%s\" is out of range", {pair.Line, ShownInput(text)}));
    return v;
  }
  // DXF writes every real with a decimal point: "1,234" is no number (the
  // program's own reading would take it for 1.234, a thousand times off).
  if (text.find(',') != std::string_view::npos)
    Fail(Format(u"line %d: \"%s\" is not a number (DXF numbers have no decimal comma)",
                {pair.Line, ShownInput(text)}));
  // One number and nothing else: "3O.5", "1x5" or "1 0" is damage, which
  // the program's own number reading would take for 0.5, 15 or 10.
  if (!IsNumberText(text, true)) Fail(Format(u"line %d: \"%s\" is not a number", {pair.Line, ShownInput(text)}));
  if (text.find_first_of("eE") != std::string_view::npos) {
    // Writers put very small and very large reals in exponent form, which
    // the program's own number reading does not know ("1E5" would be 15).
    std::string_view t = TrimView(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range)
      Fail(Format(u"line %d: the number \"%s\" is out of range", {pair.Line, ShownInput(text)}));
    if (ec != std::errc() || end != t.data() + t.size())
      Fail(Format(u"line %d: \"%s\" is not a number", {pair.Line, ShownInput(text)}));
  } else {
    FileTextToFloat(text, v);
  }
  if (!std::isfinite(v) || std::fabs(v) > MaxDxfMagnitude)
    Fail(Format(u"line %d: the number \"%s\" is out of range", {pair.Line, ShownInput(text)}));
  return v;
}

void TDxfParser::Collect(TEntity& entity, const TPair& pair) const {
  if (pair.Code == 102) {
    // Application groups may hold any group codes; none of them is geometry.
    entity.InAppGroup = !pair.Value.empty() && pair.Value.front() == '{';
    return;
  }
  if (entity.InAppGroup) return;
  // A group given twice is two values for one thing: which one the writer
  // meant cannot be told. Only the subclass markers (100) and the chunks of
  // proxy graphics (310) come more than once in an entity.
  if (pair.Code >= 0 && pair.Code < 1000 && pair.Code != 100 && pair.Code != 310) {
    if (entity.Given.test(static_cast<size_t>(pair.Code)))
      Fail(Format(u"line %d: the %s entity of line %d gives the group %d a second time",
                  {pair.Line, String(entity.Typ == 0 ? u"LINE" : u"ARC"), entity.Line, pair.Code}));
    entity.Given.set(static_cast<size_t>(pair.Code));
  }
  if (pair.Code == 8) {
    if (!entity.HasLayer) {
      if (pair.Value.size() > MaxLayerText)
        Fail(Format(u"line %d: the layer name is longer than %d characters",
                    {pair.Line, Integer(MaxLayerText)}));
      entity.LayerText = pair.Value.empty() ? std::string_view("0") : pair.Value;
      entity.HasLayer = true;
    }
    return;
  }
  if (pair.Code == 67) {
    entity.PaperSpace = Number(pair) != 0;
    return;
  }
  const int slot = SlotOf(pair.Code);
  if (slot < 0 || entity.Has[slot]) return;
  entity.Value[slot] = Number(pair);
  entity.ValueLine[slot] = pair.Line;
  entity.Has[slot] = true;
}

// A layer is a name. One that is a whole number a layer byte holds ("0" to
// "255", as the writer writes them) is that number; any other name, "2x5",
// "300" or "-1" as well, is a layer named by a word: layer 0. No name is
// read as some other number.
Byte LayerNumber(std::string_view name) {
  const std::string_view t = TrimView(name);
  if (t.empty() || t.size() > 3) return 0;
  Integer n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= 255 ? static_cast<Byte>(n) : 0;
}

// An angle of a DXF arc in 0 .. 360; angles already there stay exactly as
// they are (360 included, so an arc from 0 to 360 keeps its full turn).
Extended NormalDegrees(Extended a) {
  if (a >= 0 && a <= 360) return a;
  a = std::fmod(a, 360.0L);
  if (a < 0) a += 360;
  if (a >= 360) a = 0;
  return a;
}

void TDxfParser::Finish(const TEntity& e) {
  static const int lineNeeds[] = {g10, g20, g11, g21};
  static const int arcNeeds[] = {g10, g20, g40, g50, g51};
  static const Integer codes[] = {10, 20, 30, 11, 21, 31, 40, 50, 51, 230};
  const bool line = e.Typ == 0;
  const auto require = [&](const int* first, const int* last) {
    for (const int* slot = first; slot != last; ++slot)
      if (!e.Has[*slot])
        Fail(Format(u"the %s entity of line %d has no group %d",
                    {String(line ? u"LINE" : u"ARC"), e.Line, codes[*slot]}));
  };
  if (line)
    require(std::begin(lineNeeds), std::end(lineNeeds));
  else
    require(std::begin(arcNeeds), std::end(arcNeeds));
  // An arc of no radius, or of one below nothing, is no arc to draw.
  if (!line && !(e.Value[g40] > 0))
    Fail(Format(u"line %d: the ARC entity of line %d has the radius %s; a radius is more than 0",
                {e.ValueLine[g40], e.Line, FloatToText(250, e.Value[g40])}));
  // Paper space holds title blocks and sheet frames, not the part.
  if (e.PaperSpace) return;
  if (FObjects.size() >= MaxDxfEntities)
    Fail(Format(u"it holds more than %d LINE and ARC entities", {Integer(MaxDxfEntities)}));

  // Made in its place in the list: a copy of a record made beside it would
  // write its 272 bytes twice.
  oDXFObject& o = FObjects.emplace_back();
  o.Typ = e.Typ;
  o.Layer = LayerNumber(e.HasLayer ? std::string_view(e.LayerText) : std::string_view("0"));
  if (line) {
    o.StartX = e.Value[g10];
    o.StartY = e.Value[g20];
    o.StartZ = e.Value[g30];
    o.EndX = e.Value[g11];
    o.EndY = e.Value[g21];
    o.EndZ = e.Value[g31];
    return;
  }
  o.CenterX = e.Value[g10];
  o.CenterY = e.Value[g20];
  o.CenterZ = e.Value[g30];
  o.Radius = e.Value[g40];
  o.StartAngle = e.Value[g50];
  o.EndAngle = e.Value[g51];
  if (e.Has[gExtrusionZ] && e.Value[gExtrusionZ] < 0) {
    // An arc seen from below (a mirrored arc in many CAD programs): its
    // own x axis points the other way, so in the drawing plane the centre
    // is mirrored and the counter-clockwise sweep runs from 180 - end to
    // 180 - start.
    o.CenterX = -o.CenterX;
    o.CenterZ = -o.CenterZ;
    const Extended start = o.StartAngle;
    o.StartAngle = NormalDegrees(180 - o.EndAngle);
    o.EndAngle = NormalDegrees(180 - start);
  }
}

oDXFObjects TDxfParser::Parse(size_t expected) {
  FObjects.reserve(HugeCapacity(std::min(expected, MaxDxfEntities), sizeof(oDXFObject)));
  AdviseHugePages(FObjects.data(), FObjects.capacity() * sizeof(oDXFObject));
  FReader.Start();
  bool inEntities = false;       // inside the ENTITIES section
  bool entitiesRead = false;     // an ENTITIES section was read to its end
  bool inSection = false;
  bool collecting = false;
  TEntity entity;
  try {
    TPair pair;
    while (FReader.Next(pair)) {
      if (pair.Code != 0) {
        if (collecting) Collect(entity, pair);
        continue;
      }
      if (collecting) {
        Finish(entity);
        collecting = false;
      }
      const std::string_view name = pair.Value;
      if (IsName(name, "EOF")) return std::move(FObjects);
      if (IsName(name, "SECTION")) {
        if (inSection)
          throw TStructureFault{Format(u"line %d: a section starts inside another", {pair.Line})};
        TPair title;
        if (!FReader.Next(title) || title.Code != 2)
          throw TStructureFault{Format(u"line %d: the section has no name", {pair.Line})};
        inSection = true;
        inEntities = IsName(title.Value, "ENTITIES");
      } else if (IsName(name, "ENDSEC")) {
        if (inEntities) entitiesRead = true;
        inSection = inEntities = false;
      } else if (inEntities && (IsName(name, "LINE") || IsName(name, "ARC"))) {
        entity.Reset();
        entity.Typ = IsName(name, "LINE") ? 0 : 1;
        entity.Line = pair.Line;
        collecting = true;
      } else if (inEntities) {
        Skip(name);
      }
    }
    if (inEntities) throw TStructureFault{u"the file ends inside the ENTITIES section"};
    if (!entitiesRead) throw TStructureFault{u"the file ends without its end mark (EOF)"};
  } catch (const TStructureFault& fault) {
    // Damage behind a complete ENTITIES section costs nothing that is read.
    if (!entitiesRead || inEntities) Fail(fault.Why);
  }
  return std::move(FObjects);
}

// A value the file cannot carry: no number, or one no reader takes back.
void CheckWritable(const String& file, Extended v) {
  if (!std::isfinite(v) || std::fabs(v) > MaxDxfMagnitude)
    throw EDXFFileError(u"The DXF file \"" + file + u"\" cannot be written: the value " +
                        FloatToText(250, static_cast<double>(v)) + u" is not a usable number");
}

}  // namespace

void ReadDxfFile(oDXFFile& DXF, const String& FileName) {
  // A file that is not there, a folder, a loop of links or a path that
  // cannot be looked up is said, never taken for a file read with nothing
  // in it.
  const bool noFile = !FileExists(FileName);
  DXF.Objects.clear();
  DXF.KeptObjects.clear();
  DXF.Skipped.clear();
  if (noFile) throw EDXFFileError(u"The DXF file \"" + FileName + u"\" " + WhyNoFile(FileName));
  // Told before the file is opened: a pipe would wait for its writer.
  if (!IsRegularFile(FileName))
    throw EDXFFileError(u"The DXF file \"" + FileName + u"\" cannot be read: it is not a regular file");
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(ToUtf8(FileName)), ec);
  if (!ec && size > static_cast<std::uintmax_t>(MaxDxfFileSize))
    throw EDXFFileError(u"The DXF file \"" + FileName + u"\" cannot be read: it is larger than " +
                        IntToStr(MaxDxfFileSize / (1024 * 1024)) + u" MB");
  std::unique_ptr<TFileStream> stream;
  try {
    stream = std::make_unique<TFileStream>(FileName, fmOpenRead);
  } catch (const EStreamError& e) {
    throw EInOutError(e.Message());
  }
  // The smallest entity takes some thirty bytes: room for that many is only
  // address space until it is used.
  const size_t expected = ec ? 0 : static_cast<size_t>(size / 28 + 1);
  TDxfParser parser(FileName, stream.get());
  DXF.Objects = parser.Parse(expected);
  DXF.Skipped = parser.Skipped();
}

void WriteDxfFile(const oDXFObjects& Objects, const String& FileName) {
  String text;
  const auto line = [&](const String& s) {
    text += s;
    text += u"\r\n";
  };
  const auto number = [&](Extended v) {
    CheckWritable(FileName, v);
    line(FloatToText(250, static_cast<double>(v)));
  };
  line(u"  0");
  line(u"SECTION");
  line(u"  2");
  line(u"ENTITIES");
  line(u"  0");
  for (const oDXFObject& o : Objects) {
    line(o.Typ == 0 ? u"LINE" : u"ARC");
    line(u"100");
    line(u"AcDbEntity");
    line(u"  8");
    line(IntToStr(o.Layer));
    line(u"100");
    if (o.Typ == 0) {
      line(u"AcDbLine");
      line(u" 10"); number(o.StartX);
      line(u" 20"); number(o.StartY);
      line(u" 30"); number(o.StartZ);
      line(u" 11"); number(o.EndX);
      line(u" 21"); number(o.EndY);
      line(u" 31"); number(o.EndZ);
    } else {
      line(u"AcDbCircle");
      line(u" 10"); number(o.CenterX);
      line(u" 20"); number(o.CenterY);
      line(u" 30"); number(o.CenterZ);
      line(u" 40"); number(o.Radius);
      line(u"100");
      line(u"AcDbArc");
      line(u" 50"); number(o.StartAngle);
      line(u" 51"); number(o.EndAngle);
    }
    line(u"  0");
  }
  line(u"ENDSEC");
  line(u"  0");
  line(u"EOF");
  SaveFileAtomically(FileName, ToUtf8(text));
}

oDXFObject RoundDxfObject(const oDXFObject& Object) {
  const auto r4 = [](Extended v) -> Extended {
    return TextToFloat(FloatToText(4, static_cast<double>(v)));
  };
  oDXFObject o = Object;
  o.StartX = r4(o.StartX);
  o.StartY = r4(o.StartY);
  o.StartZ = r4(o.StartZ);
  o.EndX = r4(o.EndX);
  o.EndY = r4(o.EndY);
  o.EndZ = r4(o.EndZ);
  o.CenterX = r4(o.CenterX);
  o.CenterY = r4(o.CenterY);
  o.CenterZ = r4(o.CenterZ);
  o.Radius = r4(o.Radius);
  o.LevyKrajniX = r4(o.LevyKrajniX);
  o.LevyKrajniY = r4(o.LevyKrajniY);
  o.PravyKrajniX = r4(o.PravyKrajniX);
  o.PravyKrajniY = r4(o.PravyKrajniY);
  return o;
}

void ArcPointFromAngle(Extended& x, Extended& y, Extended cx, Extended cy, Extended r, Extended a) {
  // The quadrant rules below hold for 0 .. 360; any other angle is first
  // brought there, so that 400 degrees is 40 and -100 is 260.
  a = NormalDegrees(a);
  const Extended rad = DegToRadExt(a);
  const Extended u = std::fabs(r * std::cos(rad));
  const Extended v = std::fabs(r * std::sin(rad));
  if (a >= 0 && a <= 90) {
    x = cx + u;
    y = cy + v;
  } else if (a > 90 && a <= 180) {
    x = cx - u;
    y = cy + v;
  } else if (a > 180 && a <= 270) {
    x = cx - u;
    y = cy - v;
  } else {
    x = cx + u;
    y = cy - v;
  }
}

void CompleteDxfArc(oDXFObject& o) {
  ArcPointFromAngle(o.LevyKrajniX, o.LevyKrajniY, o.CenterX, o.CenterY, o.Radius, o.StartAngle);
  ArcPointFromAngle(o.PravyKrajniX, o.PravyKrajniY, o.CenterX, o.CenterY, o.Radius, o.EndAngle);
  // An arc given from -90 degrees is the arc from 270: the same lower arc.
  if (NormalDegrees(o.StartAngle) >= 180) {
    o.Radius = -o.Radius;
  } else {
    std::swap(o.LevyKrajniX, o.PravyKrajniX);
    std::swap(o.LevyKrajniY, o.PravyKrajniY);
  }
}

void ComputeDxfArcAngles(oDXFObject& o) {
  // The direction from the centre at full precision: the arc's ends as
  // another program computes them from centre, radius and angles are the
  // ends of the lines they meet, in millimetres and in inches alike.
  // (Angles through an arcsine of coordinates cut to four decimals left an
  // inch drawing's joints open by a tenth of a millimetre.)
  const auto angleTo = [&o](Extended px, Extended py) -> Extended {
    const Extended dx = px - o.CenterX;
    const Extended dy = py - o.CenterY;
    if (dx == 0 && dy == 0) return 270;  // a point on the centre has no direction
    Extended t = RadToDegExt(std::atan2(dy, dx));
    if (t < 0) t += 360;
    return t + 0;  // never "-0"
  };
  const Extended left = angleTo(o.LevyKrajniX, o.LevyKrajniY);
  if (o.Radius < 0)
    o.StartAngle = left;
  else
    o.EndAngle = left;
  const Extended right = angleTo(o.PravyKrajniX, o.PravyKrajniY);
  if (o.Radius < 0)
    o.EndAngle = right;
  else
    o.StartAngle = right;
  o.Radius = std::fabs(o.Radius);
}

void RoundToDecimals(Extended& value, Integer n) {
  const Extended p = IntPowerSingle(10, n);
  // nearbyint rounds a half to even at any magnitude; a conversion to a
  // 64-bit integer would clip values beyond 9.2e18 / 10^n.
  value = std::nearbyint(value * p) / p;
}
