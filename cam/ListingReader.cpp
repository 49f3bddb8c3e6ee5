// The listing reader: the words of a line, the control's modal state they
// set, and the moves they make, the canned cycles expanded.
#include "cam/ListingReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <type_traits>

namespace machining {

namespace {

// The number of a word as the control reads it: a sign, digits and at most
// one decimal point, at least one digit. Answers the end of the number, or
// null when there is no such number there. The text ends in a NUL (as a
// string's does), which ends the digits.
// Read from the line itself (char16_t) a number the short conversion
// cannot take answers null: the line is then read from its compacted text.
template <class C> unsigned Digit(C c) { return static_cast<unsigned>(static_cast<std::make_unsigned_t<C>>(c)) - '0'; }

// The powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

template <class C> const C* AnyWordNumber(const C* j, double& v) {
  bool negative = false;
  if (*j == '+' || *j == '-') negative = *j++ == '-';
  const C* const digitsFrom = j;
  // The digits as one integer, and how many of them follow the point.
  uint64_t mantissa = 0;
  for (unsigned d; (d = Digit(*j)) <= 9; ++j) mantissa = mantissa * 10 + d;
  size_t digits = static_cast<size_t>(j - digitsFrom), fraction = 0;
  if (*j == '.') {
    const C* const fractionFrom = ++j;
    for (unsigned d; (d = Digit(*j)) <= 9; ++j) mantissa = mantissa * 10 + d;
    fraction = static_cast<size_t>(j - fractionFrom);
    digits += fraction;
  }
  // Both the digits and the power of ten are exact doubles: one division
  // rounds as correctly as the general conversion does. Up to 15 digits
  // both always are; beyond, the integer and the power are looked at.
  if (digits - 1 < 15 ||
      (digits != 0 && digits <= 19 && mantissa <= (uint64_t(1) << 53) && fraction <= 22)) {
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    v = negative ? -magnitude : magnitude;
    return j;
  }
  if (digits == 0) return nullptr;
  if constexpr (std::is_same_v<C, char>) {
    if (std::from_chars(negative ? digitsFrom - 1 : digitsFrom, j, v).ec == std::errc()) return j;
  }
  return nullptr;
}

// The same, the common shape read first: digits, and a point with more
// digits or none, fifteen digits at most. Any other number is read again
// from its start by the whole rule, which gives these the same double.
template <class C> const C* WordNumber(const C* const from, double& v) {
  const C* j = from;
  unsigned d = Digit(*j);
  if (d > 9) return AnyWordNumber(from, v);
  // Unsigned: a number too long for this way may run past the range before
  // its digits are counted, and is then read again by the whole rule.
  uint64_t mantissa = d;
  for (++j; (d = Digit(*j)) <= 9; ++j) mantissa = mantissa * 10 + d;
  ptrdiff_t digits = j - from, fraction = 0;
  // The character after the digits, told by what Digit made of it.
  if (d == static_cast<unsigned>('.' - '0')) {
    const C* const fractionFrom = ++j;
    for (; (d = Digit(*j)) <= 9; ++j) mantissa = mantissa * 10 + d;
    fraction = j - fractionFrom;
    digits += fraction;
  }
  if (digits > 15) return AnyWordNumber(from, v);
  // Fifteen digits at most: the mantissa is below 2^63, a signed integer's
  // conversion (one instruction) gives its double.
  v = static_cast<double>(static_cast<int64_t>(mantissa)) / kPowersOfTen[fraction];
  return j;
}

// What a character below 128 is to the reading of a line: most are kept,
// blanks left out, and the comments' marks open, close or end one.
enum class TCharKind : unsigned char { Kept, Blank, Open, Close, Rest };
constexpr std::array<TCharKind, 128> kCharKinds = [] {
  std::array<TCharKind, 128> kinds{};
  kinds[' '] = kinds['\t'] = kinds['\r'] = kinds['\n'] = TCharKind::Blank;
  kinds['('] = TCharKind::Open;
  kinds[')'] = TCharKind::Close;
  kinds[';'] = TCharKind::Rest;
  return kinds;
}();

// A letter's place in the alphabet from 0, either case; 26 or more for
// any other character.
template <class C> unsigned LetterIndex(C c) { return (static_cast<unsigned>(static_cast<std::make_unsigned_t<C>>(c)) | 0x20u) - 'a'; }
template <class C> bool IsLetter(C c) { return LetterIndex(c) < 26; }
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The code a G or M word names: its number where that is whole, within the
// word's digits (G0.5 is no G0, G1.0000000001 is G1); -1 for any other,
// and for a code below 0 or far above any the reading knows.
int WholeCode(double v) {
  if (!(v > -0.5 && v < 1e6)) return -1;
  const int code = static_cast<int>(v + 0.5);
  return std::fabs(v - code) > 1e-9 ? -1 : code;
}

constexpr uint32_t LetterBit(char letter) { return uint32_t(1) << (letter - 'A'); }
// The letters the reading knows; of them, G and M may come more than once
// in a line, every other once.
constexpr uint32_t kKnownLetters = LetterBit('A') | LetterBit('C') | LetterBit('D') | LetterBit('F') | LetterBit('G') |
                                   LetterBit('H') | LetterBit('I') | LetterBit('J') | LetterBit('K') | LetterBit('M') |
                                   LetterBit('N') | LetterBit('P') | LetterBit('Q') | LetterBit('R') | LetterBit('S') |
                                   LetterBit('T') | LetterBit('X') | LetterBit('Z');
constexpr uint32_t kCodes = LetterBit('G') | LetterBit('M');

// The modal group of each code the reading takes, as a bit; a line may
// hold one code of each. Codes it refuses anyway have none.
constexpr uint32_t kMotionGroup = 1;
constexpr uint32_t GroupOfG(int g) {
  switch (g) {
    case 0: case 1: case 2: case 3: case 76: case 80: case 83: return kMotionGroup;
    case 4: return 1u << 1;                 // the dwell, of the codes that hold for their line only
    case 17: case 18: return 1u << 2;       // the plane
    case 90: return 1u << 3;                // absolute coordinates
    case 94: case 95: return 1u << 4;       // the feed's unit
    case 20: case 21: return 1u << 5;       // the length unit
    case 40: return 1u << 6;                // the cutter's compensation
    case 43: case 49: return 1u << 7;       // the tool's length
    case 98: case 99: return 1u << 8;       // where a cycle returns
    case 54: return 1u << 9;                // the work offset
    case 96: case 97: return 1u << 10;      // the spindle's speed mode
    case 7: case 8: return 1u << 11;        // diameters or radii
    default: return 0;
  }
}
constexpr uint32_t GroupOfM(int m) {
  switch (m) {
    case 0: case 1: case 2: case 30: return 1u << 16;   // stops and ends
    case 6: return 1u << 17;                            // the tool change
    case 3: case 4: case 5: case 19: return 1u << 18;   // the spindle
    case 7: case 8: case 9: return 1u << 19;            // the coolant
    default: return 0;
  }
}

}  // namespace

template <bool Plain, class C>
int ListingReader::ReadWords(const C* i, const C* const end, TWords& w, Program& p, bool numbered) {
  // What cannot be read from the line itself is read again from its
  // compacted text, from the state the line found (ReadCompacted puts it
  // back).
  constexpr int cRefused = Plain ? -1 : 0;
  // The letters read so far: a word the control takes once a line, a
  // second one stops it.
  uint32_t given = numbered ? LetterBit('N') : 0;
  // The modal groups of the G and M codes read so far (the motion's bit
  // only for a motion other than G80).
  uint32_t groups = 0;
  if constexpr (Plain)
    while (*i == ' ') ++i;
  const C* const firstWord = numbered ? nullptr : i;
  // Whether the line begins with an N word of digits alone.
  bool numberOnly = numbered;
  // Each word in turn, its number read as its characters are passed; the
  // letter of the next is looked at once. The modal state a word sets is
  // set before the next word is read, as the control reads them.
  unsigned letter = LetterIndex(*i);
  // After a sequence number as after any word.
  if constexpr (Plain)
    if (numbered && letter >= 26 && i != end) return -1;
  while (i != end) {
    // What is no letter with its number (an expression, a parameter, a
    // stray sign) the control refuses: so does the reading.
    if (letter >= 26) return cRefused;
    // A second word of a letter is refused whatever its number.
    const uint32_t bit = uint32_t(1) << letter;
    if ((given & bit & ~kCodes) != 0) return cRefused;
    double v;
    const C* const after = WordNumber(i + 1, v);
    if (!after) return cRefused;
    given |= bit;
    w.value[letter] = v;
    if (i == firstWord) [[unlikely]]
      numberOnly = bit == LetterBit('N') && std::all_of(i + 1, after, [](C c) { return Digit(c) <= 9; });
    i = after;
    if constexpr (Plain)
      while (*i == ' ') ++i;
    letter = LetterIndex(*i);
    // Read from the line itself, a word ends at a blank before the next
    // word's letter or at that letter; anything else (a number going on
    // after a blank, a comment) takes the compacted text.
    if constexpr (Plain)
      if (letter >= 26 && i != end) return -1;
    if ((bit & kKnownLetters & ~kCodes) != 0) continue;
    if ((bit & kCodes) == 0) return cRefused;
    if (bit == LetterBit('G') ? !ReadG(v, w, p, groups) : !ReadM(v, w, groups)) return cRefused;
  }
  w.given = given;
  // A speed below zero the control refuses; zero it takes, and then feeds
  // nothing per revolution.
  if (given & LetterBit('S')) {
    if (w.value['S' - 'A'] < 0) return cRefused;
    FModal.speed = w.value['S' - 'A'];
  }
  // So is a feed below zero; a feed of zero it takes until a feed move.
  if (given & LetterBit('F')) {
    if (w.value['F' - 'A'] < 0) return cRefused;
    FModal.feed = w.value['F' - 'A'];
  }
  // Every word read, so every letter begins one and a second N word would
  // have been refused: the line reads the same without its number exactly
  // when that number is digits alone.
  FNumberOnly = numberOnly;
  return 1;
}

// The steps of reading a line are taken for every line of a listing: each
// is small and has one caller, so that the compiler puts it in place where
// it is taken and it costs no call (so are those of ReadLine below).
inline bool ListingReader::ReadG(double v, TWords& w, Program& p, uint32_t& groups) {
  // The motions, most of a listing's codes, are taken here in a few steps;
  // any other code (or a motion written otherwise, G01.0 say) by the whole
  // rule, which reads these the same.
  if (v == 0 || v == 1 || v == 2 || v == 3) {
    if ((groups & kMotionGroup) != 0) return false;
    groups |= kMotionGroup;
    FModal.motion = static_cast<int>(v);
    w.feedMotion = v != 0;
    return true;
  }
  return ReadOtherG(v, w, p, groups);
}

bool ListingReader::ReadOtherG(double v, TWords& w, Program& p, uint32_t& groups) {
  // The tool nose's radius compensation (G41, G42 and their dynamic
  // forms) moves the tool off the listed path by an amount the control
  // keeps: the reading does not model it.
  if (v > 40.5 && v < 42.5)
    for (const double c : {41.0, 42.0, 41.1, 42.1})
      if (std::fabs(v - c) < 1e-9) {
        w.reason = Refusal::Compensation;
        return false;
      }
  const int g = WholeCode(v);
  if (g < 0) return false;
  // Two codes of one modal group in a line the control stops on, but for
  // G80 beside a motion: the motion holds, whichever comes first.
  const uint32_t group = GroupOfG(g);
  if (g == 80) {
    if ((groups & kMotionGroup) == 0) FModal.motion = 80;
    return true;
  }
  if ((groups & group) != 0) return false;
  groups |= group;
  if (g >= 0 && g <= 3) {
    FModal.motion = g;
    w.feedMotion = g != 0;
  } else if (g == 20 || g == 21) {
    if (!w.unitNamed) {
      w.unitNamed = true;
      w.inchBefore = p.inch;
      w.metricBefore = p.metric;
    }
    (g == 20 ? p.inch : p.metric) = true;
    FModal.inch = g == 20;
  } else if (g == 76 || g == 83) {
    FModal.motion = w.cycle = g;
  } else if (g == 7 || g == 8) {
    FModal.diameters = g == 7;
  } else if (g == 94 || g == 95) {
    // Either code, even the mode that holds, sets the feed to zero until
    // an F word gives one (on the same line, whatever its place).
    FModal.perMinute = g == 94;
    FModal.feed = 0;
  } else if (g == 17 || g == 18) {
    FModal.plane = g;
  } else if (g == 98 || g == 99) {
    FModal.backToStart = g == 98;
  } else if (g == 96) {
    w.surfaceSpeed = true;
  } else if (g == 4 || g == 40 || g == 43 || g == 49 || g == 54 || g == 90 || g == 97) {
    // G54: the work offset the control starts in, where the listing's zero lies.
  } else if (g == 28 || g == 30 || g == 53 || g == 92 || (g >= 55 && g <= 59)) {
    // Places the control keeps (its home positions, machine coordinates,
    // other work offsets, a shifted zero): the listing does not say where
    // they lie.
    w.reason = Refusal::Elsewhere;
    return false;
  } else {
    return false;
  }
  return true;
}

inline bool ListingReader::ReadM(double v, TWords& w, uint32_t& groups) {
  // The codes that move nothing the reading follows: stops and ends (M0,
  // M1, M2, M30), the spindle (M3, M4, M5, and M19, which stops it at an
  // angle), the tool change and the coolant (M6 to M9). Any other (a
  // subprogram's call or return, a jump, a pallet's change, a code of the
  // machine's own) may send the control elsewhere: the reading cannot say
  // where.
  const int m = WholeCode(v);
  if (m < 0) return false;
  if (const uint32_t group = GroupOfM(m); group != 0) {
    if ((groups & group) != 0) return false;
    groups |= group;
  }
  if (m == 6) w.m6 = true;
  switch (m) {
    case 3: case 4: FModal.spindle = true; return true;
    case 2: case 5: case 19: case 30: FModal.spindle = false; return true;
    case 0: case 1: case 6: case 7: case 8: case 9: return true;
    default: return false;
  }
}

bool ListingReader::Compact(const String& l16) {
  // Comments go first, and with them the blanks: the control reads
  // "G00Z50" and "G0 Z 50" alike. A semicolon comments out the rest of
  // the line. Written into the kept buffer and cut to length: no growth
  // check a character.
  std::string& buffer = FLine.Text;
  buffer.resize(l16.size());
  char* const out = buffer.data();
  size_t length = 0;
  bool open = false, broken = false;
  const Char* at = l16.data();
  const Char* const end = at + l16.size();
  while (at < end) {
    const Char c = *at++;
    if (c >= 128) {
      out[length++] = '?';
      continue;
    }
    const TCharKind kind = kCharKinds[c];
    if (kind == TCharKind::Kept) {
      out[length++] = static_cast<char>(c);
    } else if (kind == TCharKind::Open) {
      // To its end; the control refuses a nested comment.
      open = true;
      while (at < end) {
        const Char d = *at++;
        if (d == u')') {
          open = false;
          break;
        }
        if (d == u'(') broken = true;
      }
    } else if (kind == TCharKind::Close) {
      broken = true;
    } else if (kind == TCharKind::Rest) {
      break;
    }
  }
  buffer.resize(length);
  return !open && !broken;
}

// The peck drilling cycle from the tool's place to `target` (its Z the
// depth), with the plane R and the peck Q, and which of them the line (or
// the cycle before) gave. False where the control would stop on it.
template <class Add>
bool ListingReader::PeckDrilling(const ZX& target, double r, double qWord, bool hasZ, bool hasR, bool hasQ, Add add) {
  // The control drills along Z only in the G17 plane, and stops on a
  // cycle without its depth, its plane R, a positive peck or with the
  // depth above R: what it would do then the reading cannot say.
  if (FModal.plane != 17 || !hasZ || !hasR || !hasQ || qWord <= 0 || target.z > r) return false;
  // Below the plane R the tool first rises to it; it then moves across
  // to the X word at that height and down to R. Each peck feeds Q
  // deeper, goes back to R in rapid and comes down in rapid to just
  // short of the depth reached (the control keeps a hundredth of an
  // inch clear). At the bottom it leaves for the height it began at
  // (G98, never below R) or for R (G99).
  FCycleR = r;
  FCycleQ = qWord;
  FCycleZ = target.z;
  const double clearance = FModal.inch ? 0.01 : 0.01 * 25.4;
  const double bottom = target.z;
  ZX at = FCur;
  auto to = [&](int motion, ZX next) {
    add(motion, at, next, 0);
    at = next;
  };
  double start = at.z;
  if (start < r) {
    to(0, {r, at.x});
    start = r;
  }
  const double leave = FModal.backToStart ? start : r;
  to(0, {start, target.x});
  if (start != r) to(0, {r, at.x});
  // Stepped as the control steps them: the same sums give the same last
  // peck where Q does not divide the depth.
  for (double depth = r - qWord; depth > bottom; depth -= qWord) {
    to(1, {depth, at.x});
    to(0, {r, at.x});
    to(0, {depth + clearance, at.x});
  }
  to(1, {bottom, at.x});
  to(0, {leave, at.x});
  FCur = at;
  return true;
}

// The threading cycle from the tool's place to `target` (its Z the
// thread's end). Its words in the line's unit, I, J and K as radii: I the
// crest's offset from the drive line, J the first cut's depth, K the
// thread's, R the degression, Q the infeed angle, H the spring passes.
template <class Add>
void ListingReader::Threading(const ZX& target, double r, double qWord, double i76, double j76, double k76,
                              double hWord, Add add, Program& p) {
  // Passes J * n^(1/R) deep (R the degression, 1 when absent) up to K,
  // then H spring passes at K.
  const double degression = r >= 1 ? r : 1;
  const double side = i76 > 0 ? 1 : -1, peak = FCur.x + i76, drive = FCur.x;
  const double slope = std::tan(qWord * std::numbers::pi / 180);
  const double toward = target.z > FCur.z ? 1 : -1;
  std::vector<double> depths;
  for (int n = 1; j76 > 0 && depths.size() < 1000; ++n) {
    const double d = j76 * std::pow(n, 1 / degression);
    if (d >= k76) break;
    depths.push_back(d);
  }
  for (int n = 0; n <= hWord && n < 1000; ++n) depths.push_back(k76);
  ZX at = FCur;
  for (const double d : depths) {
    const double rest = std::max(k76 - d, 0.0);
    const ZX in{FCur.z + toward * d * slope, drive - side * rest};
    const ZX down{in.z, peak + side * d};
    const ZX along{target.z - toward * rest * slope, down.x};
    const ZX out{along.z, in.x};
    add(0, at, in, 0);
    add(0, in, down, 0);
    add(1, down, along, 0);
    p.moves.back().thread = true;
    p.moves.back().crest = peak;
    add(0, along, out, 0);
    at = out;
  }
  // From the drive line at the thread's end the tool goes to the X word.
  if (target.x != at.x) {
    add(0, at, {at.z, target.x}, 0);
    at.x = target.x;
  }
  FCur = at;
}

void ListingReader::Read(const String& line, size_t index, Program& p) { ReadLine(line, 0, index, p); }

void ListingReader::ReadNumbered(const String& line, size_t numberLength, size_t index, Program& p) {
  // Its writer's word on the number is checked, not taken: anything else
  // is read as a line of its own.
  bool digits = numberLength >= 3 && numberLength <= 17 && numberLength < line.size() &&
                (line[0] == u'N' || line[0] == u'n') && line[numberLength - 1] == u' ';
  if (digits) {
    const Char* d = line.data() + 1;
    const Char* const blank = line.data() + numberLength - 1;
    while (d != blank && Digit(*d) <= 9) ++d;
    digits = d == blank;
  }
  ReadLine(line, digits ? numberLength : 0, index, p);
}

ListingReader::ListingReader(ZX start, const Door& door) : FCur(start), FDoor(door), FAHeight(door.InProfile(start).H) {}

inline ZX ListingReader::ToolAAt(const ZX& p, double h) const { return FDoor.ToolAAt(p, FADistance, h); }

void ListingReader::TakeBackLine() {
  FCur = FBefore.cur;
  FModal = FBefore.modal;
  FCycleR = FBefore.cycleR;
  FCycleQ = FBefore.cycleQ;
  FCycleZ = FBefore.cycleZ;
  FAHeight = FBefore.aHeight;
  FAGiven = FBefore.aGiven;
  FNumberOnly = FBefore.numberOnly;
}

void ListingReader::ReadAhead(const String& line, Program& p) {
  // Read as any line, then taken back: the line before keeps what it
  // needs to be taken back itself.
  const TLineStart lineBefore = FBefore;
  const bool keepText = KeepText;
  KeepText = false;
  ReadLine(line, 0, 0, p);
  TakeBackLine();
  FBefore = lineBefore;
  KeepText = keepText;
}

void ListingReader::ReadLine(const String& l16, size_t numberLength, size_t index, Program& p) {
  FBefore.cur = FCur;
  FBefore.modal = FModal;
  FBefore.cycleR = FCycleR;
  FBefore.cycleQ = FCycleQ;
  FBefore.cycleZ = FCycleZ;
  FBefore.aHeight = FAHeight;
  FBefore.aGiven = FAGiven;
  FBefore.numberOnly = FNumberOnly;
  FNumberOnly = -1;
  TWords w;
  // The state as the line found it (the motion the lines before left: a
  // cycle keeps its words for the next). The words set the state as they
  // are read; a line the control refuses sets none of it (the control
  // takes nothing of a line it cannot read) and records no tool word.
  const TModal& before = FBefore.modal;
  // Words are read into their raw values first: a G07 or G08 on the line
  // decides how they are read. A line of words apart by blanks is read as
  // it stands; any other again from its compacted text.
  const bool plain =
      ReadWords<true>(l16.data() + numberLength, l16.data() + l16.size(), w, p, numberLength != 0) > 0;
  int read = 1;
  if (!plain) [[unlikely]]
    read = ReadCompacted(l16, before, w, p);
  if (read < 0) return;
  // The moves of a line whose words the control took, and its tool word,
  // unless it stops on them after all (a drilling cycle it cannot run).
  if (read > 0) {
    TLineMotion m = MotionOf(w, before);
    if (!Refuses(m, w)) {
      // The tool word's line is where the tool stood when it came.
      const ZX at = FCur;
      const double aHeight = FAHeight;
      const double across = FModal.diameters ? 2 : 1;
      if (w.Has('X')) m.target.x = w.value['X' - 'A'] / across;
      // An arc is looked at where the line moves in X or Z or names its
      // motion: the control then needs its R or its centre.
      TArc arc{m.r, false, {}};
      const bool arcLine = m.cycle == 0 && (FModal.motion == 2 || FModal.motion == 3) &&
                           (w.Has('X') || m.hasZ || w.feedMotion);
      if (arcLine && FModal.plane != 18) w.reason = Refusal::ArcAcross;
      else if ((!arcLine || ArcOf(w, m.target, arc, w.reason)) &&
               (m.cycle == 0 || FollowCycle(l16, index, m, w, across, p))) {
        if (m.cycle == 0 && m.hasMove) {
          // A move of the line's motion, of both tools where it has an A
          // word; a long arc in two, tool A halfway at the middle.
          const double aBefore = FAHeight;
          const bool aWord = w.Has('A');
          ZX aFrom = ToolAAt(FCur, aBefore);
          if (aWord) FAHeight = FDoor.HeightsAreRadii() ? w.value['A' - 'A'] / across : w.value['A' - 'A'];
          auto add = [&](const ZX& to, double aHeight) {
            Move& move = p.moves.emplace_back();
            move.motion = FModal.motion;
            move.from = FCur;
            move.to = to;
            move.r = arc.r;
            if (KeepText) move.line = ToUtf8(l16);
            move.index = index;
            move.perMinute = FModal.perMinute;
            move.aFrom = aFrom;
            if (aWord) {
              move.second = true;
              move.aFirst = !FAGiven;
              FAGiven = true;
            }
            move.aTo = aFrom = ToolAAt(to, aHeight);
            FCur = to;
          };
          if (arc.split) add(arc.middle, (aBefore + FAHeight) / 2);
          add(m.target, FAHeight);
        }
        if (w.Has('T')) p.toolWords.push_back({index, at, w.m6, ToolAAt(at, aHeight)});
        return;
      }
    }
  }
  Undo(before, w, p);
  p.refused.push_back({index, ToUtf8(l16), w.reason});
}

inline void ListingReader::Undo(const TModal& before, const TWords& w, Program& p) {
  FModal = before;
  if (w.unitNamed) {
    p.inch = w.inchBefore;
    p.metric = w.metricBefore;
  }
}

// Kept apart from the reading of a line as it stands, which most lines
// take: the reading of the usual line stays short.
int ListingReader::ReadCompacted(const String& l16, const TModal& before, TWords& w,
                                                   Program& p) {
  // Read again from its compacted text, from the state the line found.
  Undo(before, w, p);
  w = TWords();
  if (!Compact(l16)) return 0;
  // The tape's ends: a percent sign, with the line's number when the post
  // numbers every line (the number goes before the listing is out).
  const std::string& text = FLine.Text;
  if (!text.empty() && text.back() == '%') {
    const bool numbered = text.size() > 1 && (text[0] == 'N' || text[0] == 'n') &&
                          std::all_of(text.begin() + 1, text.end() - 1, IsDigit);
    if (text.size() == 1 || numbered) return -1;
  }
  return ReadWords<false>(text.data(), text.data() + text.size(), w, p, false);
}

inline ListingReader::TLineMotion ListingReader::MotionOf(const TWords& w,
                                                                                 const TModal& before) const {
  TLineMotion m;
  m.hasZ = w.Has('Z');
  m.hasR = w.Has('R');
  m.hasQ = w.Has('Q');
  m.hasC = w.Has('C');
  m.hasMove = w.Has('X') || m.hasZ || w.Has('A');
  m.target = FCur;
  if (m.hasZ) m.target.z = w.value['Z' - 'A'];
  m.r = w.Value('R');
  m.qWord = w.Value('Q');
  m.cycle = w.cycle;
  // Coordinates alone repeat the cycle that holds (a C word too, which the
  // cycle then refuses).
  if (m.cycle == 0 && (m.hasMove || m.hasC) && (FModal.motion == 76 || FModal.motion == 83)) m.cycle = FModal.motion;
  // A drilling cycle after one takes the plane R, the peck and the depth
  // the line does not give from the cycle before.
  if (m.cycle == 83 && before.motion == 83) {
    if (!m.hasR) {
      m.r = FCycleR;
      m.hasR = true;
    }
    if (!m.hasQ) {
      m.qWord = FCycleQ;
      m.hasQ = true;
    }
    if (!m.hasZ) {
      m.target.z = FCycleZ;
      m.hasZ = true;
    }
  }
  return m;
}

inline bool ListingReader::Refuses(const TLineMotion& m, TWords& w) const {
  // The control takes a D word here only as G96's highest speed, and G96
  // takes its surface speed from an S word on its own line.
  if (w.Has('D') && !w.surfaceSpeed) return true;
  if (w.surfaceSpeed && !w.Has('S')) return true;
  if (m.cycle == 0) {
    // After a G80 the control has no motion to make of coordinates alone.
    if (m.hasMove && FModal.motion == 80) return true;
    // A feed per revolution at a speed of zero the control stops on: a
    // line that names G01 to G03, or moves in one (a C word too). The
    // canned cycles it runs all the same.
    const bool feeds = FModal.motion >= 1 && FModal.motion <= 3 && (w.feedMotion || m.hasMove || m.hasC);
    if (feeds && !FModal.perMinute && FModal.speed == 0) {
      w.reason = Refusal::NoSpeed;
      return true;
    }
    // Nor does it feed at a feed of zero: none given yet, or none since
    // the feed's unit was named.
    if (feeds && FModal.feed == 0) {
      w.reason = Refusal::NoFeed;
      return true;
    }
    return false;
  }
  // A canned cycle moves no turning axis: the control stops on an A or a C
  // word in it.
  if (w.Has('A') || m.hasC) return true;
  // The threading cycle stops without its pitch, crest offset, first cut
  // and depth, and without an X or a Z word (the one missing stays where
  // the tool stands).
  if (m.cycle == 76 && !(w.Has('P') && (w.Has('X') || m.hasZ) && w.Has('I') && w.Has('J') && w.Has('K')))
    return true;
  // Nor does it thread on a spindle that stands: the passes follow its
  // turning. A drilling cycle it feeds all the same, as it does a line,
  // and not at a feed of zero.
  if (m.cycle == 76 && !FModal.spindle) {
    w.reason = Refusal::SpindleStopped;
    return true;
  }
  if (m.cycle == 83 && FModal.feed == 0) {
    w.reason = Refusal::NoFeed;
    return true;
  }
  return false;
}

bool ListingReader::ArcOf(const TWords& w, const ZX& to, TArc& arc, Refusal& why) const {
  const auto refused = [&why](Refusal reason) {
    why = reason;
    return false;
  };
  if (w.Has('J')) return refused(Refusal::ArcJWord);
  const bool hasR = w.Has('R'), hasCentre = w.Has('I') || w.Has('K');
  if (hasR == hasCentre) return refused(Refusal::Arc);
  const ZX& from = FCur;
  const double chord = std::hypot(to.z - from.z, to.x - from.x);
  ZX c;
  if (hasR) {
    // An R a little short of half the chord the control takes as half of
    // it (a half circle); shorter by more it refuses, and ends that are one
    // point, a whole circle, R cannot give.
    const double r = w.value['R' - 'A'];
    if (chord == 0) return refused(Refusal::ArcWholeByR);
    if (chord / 2 - std::fabs(r) > (FModal.inch ? 0.00005 : 0.00127)) return refused(Refusal::Arc);
    arc.r = std::fabs(r);
    if (r > 0) return true;
    // The longer way round: its centre is the shorter arc's of the other sense.
    Move other;
    other.motion = FModal.motion == 2 ? 3 : 2;
    other.from = from;
    other.to = to;
    other.r = arc.r;
    c = ArcCentre(other);
  } else {
    // The centre's radii to both ends may differ by a little: by no more
    // than a thousandth of the start's, or than a small length.
    c = {from.z + w.Value('K'), from.x + w.Value('I')};
    const double r1 = std::hypot(from.z - c.z, from.x - c.x), r2 = std::hypot(to.z - c.z, to.x - c.x);
    const double off = std::fabs(r1 - r2);
    if (r1 == 0 || (off > (FModal.inch ? 0.0028 : 0.028) && off > 0.001 * r1)) return refused(Refusal::Arc);
    arc.r = r1;
  }
  // How far round it goes in its sense (clockwise: the angle falls, Z
  // right and X up); a whole turn where it ends where it began.
  const double a0 = std::atan2(from.x - c.x, from.z - c.z), a1 = std::atan2(to.x - c.x, to.z - c.z);
  const double turn = 2 * std::numbers::pi;
  double sweep = std::fmod((FModal.motion == 2 ? a0 - a1 : a1 - a0) + 2 * turn, turn);
  if (chord == 0) sweep = turn;
  if (sweep <= std::numbers::pi + 1e-9) return true;
  const double half = (FModal.motion == 2 ? -sweep : sweep) / 2;
  arc.split = true;
  arc.middle = {c.z + arc.r * std::cos(a0 + half), c.x + arc.r * std::sin(a0 + half)};
  return true;
}

bool ListingReader::FollowCycle(const String& l16, size_t index, const TLineMotion& m, const TWords& w,
                                double across, Program& p) {
  const std::string kept = KeepText ? ToUtf8(l16) : std::string();
  auto add = [&](int motion, const ZX& from, const ZX& to, double radius) {
    Move& move = p.moves.emplace_back();
    move.motion = motion;
    move.from = from;
    move.to = to;
    move.r = radius;
    if (KeepText) move.line = kept;
    move.index = index;
    move.perMinute = FModal.perMinute;
    move.cycle = true;
    // A cycle moves no turning axis: tool A goes along at its height.
    move.aFrom = ToolAAt(from, FAHeight);
    move.aTo = ToolAAt(to, FAHeight);
  };
  if (m.cycle == 83) return PeckDrilling(m.target, m.r, m.qWord, m.hasZ, m.hasR, m.hasQ, add);
  Threading(m.target, m.r, m.qWord, w.Value('I') / across, w.Value('J') / across, w.Value('K') / across,
            w.Value('H'), add, p);
  return true;
}

bool ListingReader::SameWithoutNumber() const {
  if (FNumberOnly >= 0) return FNumberOnly != 0;
  const std::string& t = FLine.Text;
  if (t.empty() || (t[0] != 'N' && t[0] != 'n')) return false;
  size_t k = 1;
  while (k < t.size() && IsDigit(t[k])) ++k;
  if (k == 1) return false;
  if (k == t.size() || (k + 1 == t.size() && t[k] == '%')) return true;
  return IsLetter(t[k]) && std::none_of(t.begin() + static_cast<std::ptrdiff_t>(k), t.end(), [](char c) { return (c | 0x20) == 'n'; });
}

Program ReadListing(const std::vector<String>& lines, ZX start, const Door& door, double toolADistance) {
  Program p;
  ListingReader reader(start, door);
  reader.SetToolADistance(toolADistance);
  for (size_t i = 0; i < lines.size(); ++i) reader.Read(lines[i], i, p);
  return p;
}

ZX ArcCentre(const Move& m) {
  const double dz = m.to.z - m.from.z, dx = m.to.x - m.from.x;
  const double d = std::hypot(dz, dx);
  if (d == 0) return m.from;
  const double off = std::sqrt(std::max(0.0, m.r * m.r - d * d / 4));
  const ZX mid{(m.from.z + m.to.z) / 2, (m.from.x + m.to.x) / 2};
  // Right of the chord's direction for a clockwise arc, left otherwise.
  const double s = m.motion == 2 ? 1 : -1;
  return {mid.z + s * off * dx / d, mid.x - s * off * dz / d};
}

}  // namespace machining
