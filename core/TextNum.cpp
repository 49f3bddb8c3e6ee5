#include "core/TextNum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"

namespace {

constexpr Char kBlank = u' ';
constexpr Char kNoBreakSpace = u'\u00A0';

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// Strips U+0020 (and nothing else) from both ends.
String StripBlanks(const String& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == kBlank) ++b;
  while (e > b && s[e - 1] == kBlank) --e;
  return s.substr(b, e - b);
}

// The text behind the first `sep`; the whole text when there is none.
String AfterFirst(const String& text, Char sep) {
  size_t q = text.find(sep);
  return q == String::npos ? text : text.substr(q + 1);
}

// The separator is looked for in a blank-stripped copy, but the cut is made
// in the unstripped text: leading blanks shift it. Callers rely on this.
String BeforeFirst(const String& text, Char sep) {
  String stripped = StripBlanks(text);
  size_t q = stripped.find(sep);
  return q == String::npos ? text : text.substr(0, q);
}

bool IsOperatorChar(Char c) { return c == u'*' || c == u'/' || c == u'+' || c == u'-'; }

// ---- Exact decimal expansion of a double --------------------------------
// A non-negative integer in base 10^9 limbs, least significant first; just
// enough arithmetic to expand m * 2^e exactly.
class DecimalInteger {
public:
  explicit DecimalInteger(std::uint64_t v) {
    do {
      FLimbs.push_back(static_cast<std::uint32_t>(v % kBase));
      v /= kBase;
    } while (v != 0);
  }

  // f must stay below 2^32 so that limb * f + carry fits in 64 bits.
  void Multiply(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (auto& limb : FLimbs) {
      std::uint64_t v = std::uint64_t(limb) * f + carry;
      limb = static_cast<std::uint32_t>(v % kBase);
      carry = v / kBase;
    }
    while (carry != 0) {
      FLimbs.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  void MultiplyByPower(std::uint32_t factor, std::uint32_t chunkFactor, int chunkExponent, int exponent) {
    for (; exponent >= chunkExponent; exponent -= chunkExponent) Multiply(chunkFactor);
    for (; exponent > 0; --exponent) Multiply(factor);
  }

  std::string Digits() const {
    std::string out = std::to_string(FLimbs.back());
    for (size_t i = FLimbs.size() - 1; i-- > 0;) {
      std::string part = std::to_string(FLimbs[i]);
      out.append(9 - part.size(), '0');
      out += part;
    }
    return out;
  }

private:
  static constexpr std::uint32_t kBase = 1000000000u;
  std::vector<std::uint32_t> FLimbs;
};

// The exact decimal digits of |x| (finite) with the number of them that lie
// behind the decimal point. Every double is m * 2^e with integer m, and
// m * 2^e = m * 5^-e / 10^-e when e < 0, so the expansion always ends.
void ExactDecimal(double x, std::string& digits, int& fractionDigits) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
  if (biased == 0 && m == 0) {
    digits = "0";
    fractionDigits = 0;
    return;
  }
  int e;
  if (biased == 0) {
    e = -1074;  // subnormal
  } else {
    m |= std::uint64_t(1) << 52;
    e = biased - 1075;
  }
  DecimalInteger n(m);
  if (e >= 0) {
    n.MultiplyByPower(2, 1u << 30, 30, e);
    fractionDigits = 0;
  } else {
    n.MultiplyByPower(5, 1220703125u /* 5^13 */, 13, -e);
    fractionDigits = -e;
  }
  digits = n.Digits();
}

// The common case of FloatToText without the exact expansion: |x| * 10^d
// rounded as FloatToText rounds it, as a whole number r. It comes from
// floor(|x| * 10^(d+1)), computed exactly in 128 bits from x = m * 2^e,
// which holds the digits FloatToText looks at, up to the one it rounds on;
// the result is the same whenever those are fewer than the 18 significant
// digits FloatToText keeps (false otherwise: the caller expands exactly).
// Listings write hundreds of thousands of numbers; the expansion of each
// through big-integer arithmetic was most of a compilation's time.
bool ShortDecimal(double x, int d, std::uint64_t& r) {
  static constexpr std::uint64_t kPowers[] = {1ull,          10ull,          100ull,         1000ull,
                                              10000ull,      100000ull,      1000000ull,     10000000ull,
                                              100000000ull,  1000000000ull,  10000000000ull, 100000000000ull};
  if (d < 0 || d + 1 >= static_cast<int>(std::size(kPowers))) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x) & ~(std::uint64_t(1) << 63);
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
  if (biased == 0 && m == 0) {
    r = 0;
    return true;
  }
  const int e = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) m |= std::uint64_t(1) << 52;
  unsigned __int128 v = static_cast<unsigned __int128>(m) * kPowers[d + 1];
  if (e > 10) return false;
  if (e >= 0)
    v <<= e;
  else
    v = -e >= 128 ? 0 : v >> -e;
  if (v >= static_cast<unsigned __int128>(1000000000000000000ull)) return false;
  // Rounded at the d-th decimal, a half away from zero, as FloatToText does.
  const std::uint64_t q = static_cast<std::uint64_t>(v);
  r = q / 10 + (q % 10 >= 5 ? 1 : 0);
  return true;
}

}  // namespace

// ---- Numbers and text ---------------------------------------------------

double PowerOfTen(Integer n) {
  double r = 1.0;
  if (n > 0) {
    // Once the product is infinite nothing changes any more: stopping there
    // keeps the result and spares a loop of up to 2^31 steps.
    for (Integer i = 0; i < n && !std::isinf(r); ++i) r *= 10.0;
  } else if (n < 0) {
    for (Int64 i = 0; i < -Int64(n) && r != 0.0; ++i) r /= 10.0;
  }
  return r;
}

double TextToFloat(const String& text) { return TextSpanToFloat(text); }

double TextSpanToFloat(std::u16string_view text) {
  // Most texts (every number of a generated line) hold no blank: they are
  // read in place, without a copy.
  String stripped;
  const bool blanks = text.find_first_of(u" \u00A0") != String::npos;
  if (blanks) {
    stripped.reserve(text.size());
    for (Char c : text)
      if (c != kBlank && c != kNoBreakSpace) stripped.push_back(c);
  }
  const std::u16string_view s = blanks ? std::u16string_view(stripped) : text;

  size_t p = s.find(u'.');
  if (p == String::npos) p = s.find(u',');

  if (p != String::npos) {
    // Decimal form. The sum is built in double in a fixed order (fraction
    // digits left to right, then integer digits right to left) with the powers
    // of ten of PowerOfTen, so '0.3' gives 3 * 0.1 = 0.30000000000000004. The
    // powers are carried from one digit to the next, which gives exactly the
    // values of PowerOfTen without its quadratic cost on long runs of digits.
    // A zero digit adds nothing; skipping it keeps a long run of zeros from
    // turning 0 * infinity into a NaN.
    double sum = 0.0;
    double power = 1.0;
    for (size_t i = p + 1; i < s.size(); ++i) {
      Char c = s[i];
      if (c == u'-') return -999999.0;
      if (!IsDigit(c)) break;
      power /= 10.0;
      int digit = c - u'0';
      if (digit != 0) sum += digit * power;
    }
    power = 1.0;
    for (size_t i = p; i-- > 0;) {
      Char c = s[i];
      if (c == u'-') return -sum;
      if (!IsDigit(c)) break;
      int digit = c - u'0';
      if (digit != 0) sum += digit * power;
      power *= 10.0;
    }
    return sum;
  }

  // Integer form: from the first digit or '-' to the end, skipping others.
  size_t i = 0;
  while (i < s.size() && !IsDigit(s[i]) && s[i] != u'-') ++i;
  bool negative = false;
  bool anyDigit = false;
  double value = 0.0;
  for (; i < s.size(); ++i) {
    Char c = s[i];
    if (c == u'-') {
      if (i == 0) {
        negative = true;
        continue;
      }
      if (negative) return 0.0;
      break;
    }
    if (!IsDigit(c)) continue;
    value = value * 10.0 + (c - u'0');
    anyDigit = true;
  }
  if (!anyDigit) return 0.0;
  return negative ? -value : value;
}

// The decimal and integer forms of TextToFloat for texts of digits with an
// optional leading '-' and one optional '.': the same operations in the same
// order, so the same bits.
namespace {
// The powers TextToFloat's loops reach after n steps (n divisions of 1.0 by
// ten for the decimals, n multiplications by ten for the integer digits):
// the same operations done once, so the table holds the same bits.
constexpr size_t kPowerSteps = 400;
// The sum of a number's first fraction digits, tenths first, as the text
// reader adds them from nothing, for every run of kLeadDigits of them: most
// numbers of files and listings have a few decimals, and the reader's sum of
// each one's leading digits is one look-up.
constexpr int kLeadDigits = 3;
constexpr UInt64 kTenTo[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
struct TPowerSteps {
  double Down[kPowerSteps];
  double Up[kPowerSteps];
  double Lead[kTenTo[kLeadDigits]];
  TPowerSteps() {
    double down = 1.0, up = 1.0;
    for (size_t n = 0; n < kPowerSteps; ++n) {
      Down[n] = down;
      Up[n] = up;
      down /= 10.0;
      up *= 10.0;
    }
    for (UInt64 lead = 0; lead < std::size(Lead); ++lead) {
      double sum = 0.0;
      for (int n = 1; n <= kLeadDigits; ++n)
        if (const int digit = static_cast<int>(lead / kTenTo[kLeadDigits - n] % 10); digit != 0)
          sum += digit * Down[n];
      Lead[lead] = sum;
    }
  }
};
const TPowerSteps& PowerSteps() {
  static const TPowerSteps steps;
  return steps;
}
}  // namespace

bool PlainTextToFloat(std::string_view s, double& value) {
  // The fraction's digits are checked as they are added, its first three
  // summed by one look-up, and the powers taken straight from the table:
  // a DXF file's 300,000 coordinates cost 54 million instructions here
  // against 68 million for a scan of the fraction before its sum, a test
  // of the table's end at each digit and a sum of every digit.
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0'); };
  const char* const intStart = p;
  while (p != end && digit(*p) < 10) ++p;
  const char* const intEnd = p;
  if (p == end) {
    if (intEnd == intStart) return false;  // "" or "-": the slow path decides
    double v = 0.0;
    for (const char* q = intStart; q != intEnd; ++q) v = v * 10.0 + digit(*q);
    value = negative ? -v : v;
    return true;
  }
  if (*p != '.') return false;
  const char* const fracStart = ++p;
  const size_t fracDigits = static_cast<size_t>(end - fracStart);
  // A point without a digit on either side ("." or "-.") is no number,
  // though TextToFloat would read it as 0.
  if (intEnd == intStart && fracDigits == 0) return false;
  const TPowerSteps& steps = PowerSteps();
  // Fraction digits left to right, the n-th one times 1 / 10 n times over,
  // each checked as it is added (the value is only written at the end);
  // the first ones' sum comes from its table, which fewer digits reach with
  // zeros behind them, since a zero adds nothing.
  double sum = 0.0;
  if (fracDigits < kPowerSteps) {
    const size_t lead = std::min(fracDigits, size_t(kLeadDigits));
    unsigned index = 0;
    for (size_t n = 0; n < lead; ++n) {
      const unsigned d = digit(fracStart[n]);
      if (d >= 10) return false;
      index = index * 10 + d;
    }
    sum = steps.Lead[index * kTenTo[kLeadDigits - lead]];
    for (size_t n = lead; n < fracDigits; ++n) {
      const unsigned d = digit(fracStart[n]);
      if (d >= 10) return false;
      if (d != 0) sum += static_cast<int>(d) * steps.Down[n + 1];
    }
  } else {
    while (p != end && digit(*p) < 10) ++p;
    if (p != end) return false;
    for (size_t n = 0; n + 1 < kPowerSteps; ++n)
      if (const unsigned d = digit(fracStart[n]); d != 0) sum += static_cast<int>(d) * steps.Down[n + 1];
    double power = steps.Down[kPowerSteps - 1];
    for (size_t n = kPowerSteps - 1; n < fracDigits; ++n) {
      power /= 10.0;
      if (const unsigned d = digit(fracStart[n]); d != 0) sum += static_cast<int>(d) * power;
    }
  }
  // Integer digits right to left: the n-th one times 10 n times over.
  const size_t intDigits = static_cast<size_t>(intEnd - intStart);
  const size_t intTabled = std::min(intDigits, kPowerSteps);
  for (size_t n = 0; n < intTabled; ++n)
    if (const unsigned d = digit(intEnd[-1 - static_cast<std::ptrdiff_t>(n)]); d != 0)
      sum += static_cast<int>(d) * steps.Up[n];
  double power = steps.Up[kPowerSteps - 1];
  for (size_t n = intTabled; n < intDigits; ++n) {
    power *= 10.0;
    if (const unsigned d = digit(intEnd[-1 - static_cast<std::ptrdiff_t>(n)]); d != 0) sum += static_cast<int>(d) * power;
  }
  value = negative ? -sum : sum;
  return true;
}

double WrittenUnitsToFloat(Int64 units, int decimals) {
  // The digits of |units|, the last `decimals` of them the fraction.
  UInt64 magnitude = units < 0 ? UInt64(0) - static_cast<UInt64>(units) : static_cast<UInt64>(units);
  if (decimals <= 0) {
    // The integer form: digits left to right, exact below 2^53 as here.
    const double v = static_cast<double>(magnitude);
    return units < 0 ? -v : v;
  }
  const TPowerSteps& steps = PowerSteps();
  if (decimals < static_cast<int>(std::size(kTenTo))) {
    // Fraction digits left to right, the leading ones from their table (a
    // shorter fraction is the same with zeros behind it, which add
    // nothing), then integer digits right to left, each with its power:
    // the reader's additions in the reader's order.
    const UInt64 fraction = magnitude % kTenTo[decimals];
    UInt64 integer = magnitude / kTenTo[decimals];
    double sum;
    if (decimals <= kLeadDigits) {
      sum = steps.Lead[fraction * kTenTo[kLeadDigits - decimals]];
    } else {
      sum = steps.Lead[fraction / kTenTo[decimals - kLeadDigits]];
      for (int n = kLeadDigits + 1; n <= decimals; ++n)
        if (const int digit = static_cast<int>(fraction / kTenTo[decimals - n] % 10); digit != 0)
          sum += digit * steps.Down[n];
    }
    for (size_t k = 0; integer != 0; integer /= 10, ++k)
      if (const int digit = static_cast<int>(integer % 10); digit != 0) sum += digit * steps.Up[k];
    return units < 0 ? -sum : sum;
  }
  // A 64-bit integer has at most 20 digits, the last first here; the places
  // beyond them are zeros, which add nothing.
  unsigned char digits[20];
  int count = 0;
  // Two at a time: a division by 100 costs what one by 10 does.
  for (; magnitude >= 100; magnitude /= 100) {
    const unsigned pair = static_cast<unsigned>(magnitude % 100);
    digits[count++] = static_cast<unsigned char>(pair % 10);
    digits[count++] = static_cast<unsigned char>(pair / 10);
  }
  if (magnitude >= 10) {
    digits[count++] = static_cast<unsigned char>(magnitude % 10);
    digits[count++] = static_cast<unsigned char>(magnitude / 10);
  } else if (magnitude != 0) {
    digits[count++] = static_cast<unsigned char>(magnitude);
  }
  double sum = 0.0;
  // Fraction digits left to right, then integer digits right to left, each
  // with its power of the text reader's steps, in the reader's order.
  for (int n = std::max(1, decimals - count + 1); n <= decimals; ++n)
    if (const int digit = digits[decimals - n]; digit != 0)
      sum += digit * (static_cast<size_t>(n) < kPowerSteps ? steps.Down[n] : 0.0);
  for (int k = decimals; k < count; ++k)
    if (const int digit = digits[k]; digit != 0) sum += digit * steps.Up[k - decimals];
  return units < 0 ? -sum : sum;
}

bool SpellsNoNumber(const String& text) {
  bool digit = false;
  String upper;
  upper.reserve(text.size());
  for (Char c : text) {
    if (IsDigit(c)) digit = true;
    if (c == u'#') return true;
    upper.push_back(c >= u'a' && c <= u'z' ? Char(c - 32) : c);
  }
  if (!digit) return true;
  return upper.find(u"NAN") != String::npos || upper.find(u"INF") != String::npos ||
         upper.find(u"IND") != String::npos;
}

bool IsNumberText(std::string_view text, bool exponent) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, end = text.size();
  while (i < end && blank(text[i])) ++i;
  while (end > i && blank(text[end - 1])) --end;
  if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false, separator = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (digit(c)) {
      digits = true;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < end && exponent && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t first = i;
    while (i < end && digit(text[i])) ++i;
    if (i == first) return false;
  }
  return i == end;
}

bool FileTextToFloat(std::string_view text, double& value) {
  if (!IsNumberText(text)) return false;
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  const std::string_view core = text.substr(b, e - b);
  // A sound number line is ASCII, so widening it byte by byte is exact.
  if (!PlainTextToFloat(core, value)) value = TextToFloat(String(core.begin(), core.end()));
  return true;
}

bool ReadFileWhole(std::string_view text, Int64 low, Int64 high, Int64& value) {
  size_t i = 0, end = text.size();
  while (i < end && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (end > i && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  const bool negative = i < end && text[i] == '-';
  if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
  // Eighteen digits and fewer stay within 64 bits; more are beyond any key.
  if (i == end || end - i > 18) return false;
  Int64 v = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (negative) v = -v;
  if (v < low || v > high) return false;
  value = v;
  return true;
}

TNumberFault ReadFileNumber(std::string_view text, double most, double& value, size_t longest) {
  if (text.size() > longest) return TNumberFault::TooLong;
  double v = 0;
  if (!FileTextToFloat(text, v)) return IsNumberText(text, true) ? TNumberFault::Exponent : TNumberFault::NotNumber;
  // Four hundred digits read as an infinity: beyond every bound.
  if (!(std::fabs(v) <= most)) return TNumberFault::Beyond;
  value = v;
  return TNumberFault::None;
}

String NumberFormFault(TNumberFault fault) {
  switch (fault) {
    case TNumberFault::None:
    case TNumberFault::Beyond:
      return String();
    case TNumberFault::TooLong:
      return MessageOr(880, u"is too long for a number");
    case TNumberFault::Exponent:
      return MessageOr(881, u"is written with an exponent; the file writes its numbers as digits with at most one "
                            u"decimal point (such as 2.5)");
    case TNumberFault::NotNumber:
      break;
  }
  return MessageOr(882, u"is not a number written as digits with at most one decimal point (such as 2.5)");
}

bool TypedTextToFloat(const String& text, double& value) {
  std::string bytes;
  bytes.reserve(text.size());
  for (Char c : text) {
    // A no-break space around the number counts as a blank; any other
    // character outside ASCII makes no number.
    if (c == kNoBreakSpace) c = kBlank;
    if (c >= 0x80) return false;
    bytes.push_back(static_cast<char>(c));
  }
  // Digits beyond the range of reals would read as an infinity, which no
  // field can take and no file can hold.
  double read = 0;
  if (!FileTextToFloat(bytes, read) || !std::isfinite(read)) return false;
  value = read;
  return true;
}

bool IsPlainTermNumber(std::u16string_view name) {
  size_t i = !name.empty() && name[0] == u'-' ? 1 : 0;
  size_t digits = 0, dots = 0;
  for (; i < name.size(); ++i) {
    if (name[i] >= u'0' && name[i] <= u'9')
      ++digits;
    else if (name[i] == u'.' && dots++ == 0)
      continue;
    else
      return false;
  }
  return digits > 0;
}

String ShownInput(std::string_view bytes, size_t most) {
  String s;
  for (size_t i = 0; i < bytes.size() && i < most; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    s.push_back(c >= 0x20 && c < 0x7F ? Char(c) : u'?');
  }
  if (bytes.size() > most) s += u"...";
  return s;
}

bool LooksLikeNothingItIs(Char c) {
  return (c >= 0x80 && c <= 0xA0) || c == 0xAD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
         c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164 || c == 0xFEFF || c == 0xFFA0 ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

String ShownInput(const String& text, size_t most) {
  String s;
  for (size_t i = 0; i < text.size() && i < most; ++i) {
    const Char c = text[i];
    if (c < 0x20 || c == 0x7F) {
      s.push_back(u'?');
    } else if (LooksLikeNothingItIs(c)) {
      static const char digits[] = "0123456789ABCDEF";
      s += u"<U+";
      for (int shift = 12; shift >= 0; shift -= 4) s.push_back(Char(digits[(c >> shift) & 0xF]));
      s.push_back(u'>');
    } else {
      s.push_back(c);
    }
  }
  if (text.size() > most) s += u"...";
  return s;
}

String FloatToText(Byte decimals, double x) {
  if (std::isnan(x)) return u"Nan";
  if (std::isinf(x)) return x > 0 ? u"+Inf" : u"-Inf";

  const int d = decimals == 250 ? 10 : decimals;

  std::uint64_t r;
  if (ShortDecimal(x, d, r)) {
    char reversed[24];
    int n = 0;
    do {
      reversed[n++] = static_cast<char>('0' + r % 10);
      r /= 10;
    } while (r != 0 || n <= d);
    Char text[32];
    int k = 0;
    if (x < 0) text[k++] = u'-';  // as below: a negative zero prints without it
    for (int i = n; i-- > d;) text[k++] = static_cast<Char>(reversed[i]);
    if (d > 0) {
      text[k++] = u'.';
      for (int i = d; i-- > 0;) text[k++] = static_cast<Char>(reversed[i]);
    }
    if (decimals == 250) {
      while (text[k - 1] == u'0') --k;
      if (text[k - 1] == u'.') ++k;  // whole numbers keep ".0"
    }
    return String(text, k);
  }

  std::string digits;
  int fractionDigits;
  ExactDecimal(x, digits, fractionDigits);
  // At least one digit before the point.
  if (static_cast<int>(digits.size()) <= fractionDigits)
    digits.insert(0, fractionDigits - digits.size() + 1, '0');

  // Cut the expansion to 18 significant digits.
  size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos)
    for (size_t i = first + 18; i < digits.size(); ++i) digits[i] = '0';

  size_t intLen = digits.size() - fractionDigits;
  if (fractionDigits > d) {
    // Round at the d-th decimal, a half away from zero.
    bool up = digits[intLen + d] >= '5';
    digits.resize(intLen + d);
    if (up) {
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        ++intLen;
      } else {
        ++digits[i - 1];
      }
    }
  } else {
    digits.append(d - fractionDigits, '0');
  }
  size_t lead = 0;
  while (lead + 1 < intLen && digits[lead] == '0') ++lead;

  String out;
  out.reserve(digits.size() + 2);
  if (x < 0) out.push_back(u'-');  // a negative zero prints without it
  for (size_t i = lead; i < intLen; ++i) out.push_back(static_cast<Char>(digits[i]));
  if (d > 0) {
    out.push_back(u'.');
    for (size_t i = intLen; i < digits.size(); ++i) out.push_back(static_cast<Char>(digits[i]));
  }

  if (decimals == 250 && out.find(u'.') != String::npos) {
    size_t end = out.size();
    while (out[end - 1] == u'0') --end;
    if (out[end - 1] == u'.') ++end;  // whole numbers keep ".0"
    out.resize(end);
  }
  return out;
}

double WholeAsText(double x) {
  std::uint64_t r;
  if (std::isfinite(x) && ShortDecimal(x, 0, r)) {
    const double whole = static_cast<double>(r);
    return x < 0 ? -whole : whole;
  }
  return TextToFloat(FloatToText(0, x));
}

// ---- Words and fields ---------------------------------------------------

String TextAfterFirstSpace(const String& text) { return AfterFirst(text, kBlank); }
String StrAfterFirstBlank(const String& text) { return AfterFirst(text, kBlank); }
String TextBeforeFirstSpace(const String& text) { return BeforeFirst(text, kBlank); }
String StrFirstWord(const String& text) { return BeforeFirst(text, kBlank); }

String SecondWord(const String& text) {
  return StripBlanks(TextBeforeFirstSpace(TextAfterFirstSpace(text)));
}

String ThirdWord(const String& text) {
  return StripBlanks(TextBeforeFirstSpace(TextAfterFirstSpace(TextAfterFirstSpace(text))));
}

String TextAfterFirstBar(const String& text) { return AfterFirst(text, u'|'); }
String StrAfterFirstBar(const String& text) { return AfterFirst(text, u'|'); }
String TextBeforeFirstBar(const String& text) { return BeforeFirst(text, u'|'); }
String StrBeforeFirstBar(const String& text) { return BeforeFirst(text, u'|'); }

String SecondBarField(const String& text) {
  return StripBlanks(TextBeforeFirstBar(TextAfterFirstBar(text)));
}
String StrSecondBarField(const String& text) { return SecondBarField(text); }

String RemoveChar(Char c, const String& text) {
  String out;
  out.reserve(text.size());
  for (Char ch : text)
    if (ch != c) out.push_back(ch);
  return out;
}

String ReplaceChar(const String& text, const String& what, const String& with) {
  if (what.size() != 1) return text;
  const Char c = what[0];
  String out;
  out.reserve(text.size());
  for (Char ch : text) {
    if (ch == c)
      out += with;
    else
      out.push_back(ch);
  }
  return out;
}

// ---- Searching and scanning ---------------------------------------------

Integer StrPosFrom(const String& sub, const String& text, Integer start) {
  if (sub.empty()) return 0;
  size_t from = start < 1 ? 0 : static_cast<size_t>(start) - 1;
  if (from >= text.size()) return 0;
  size_t q = text.find(sub, from);
  return q == String::npos ? 0 : static_cast<Integer>(q + 1);
}

Integer StrPosBackFrom(const String& sub, const String& text, Integer start) {
  if (sub.empty() || start < 1 || sub.size() > text.size()) return 0;
  size_t from = std::min(static_cast<size_t>(start) - 1, text.size() - sub.size());
  size_t q = text.rfind(sub, from);
  return q == String::npos ? 0 : static_cast<Integer>(q + 1);
}

String StrBeforeLessThan(const String& text) {
  size_t q = text.find(u'<');
  return q == String::npos ? String() : text.substr(0, q);
}

String StrAfterGreaterThan(const String& text) {
  size_t q = text.find(u'>');
  return q == String::npos ? text : text.substr(q + 1);
}

String StrInsideAngles(const String& text) {
  size_t a = text.find(u'<');
  size_t b = text.find(u'>');
  if (a == String::npos || b == String::npos || b < a + 2) return String();
  return text.substr(a + 1, b - a - 1);
}

bool StrHasAngles(const String& text) {
  return text.find(u'<') != String::npos && text.find(u'>') != String::npos;
}

Integer StrCountChar(const String& ch, const String& text) {
  if (ch.size() != 1) return 0;
  return static_cast<Integer>(std::count(text.begin(), text.end(), ch[0]));
}

std::vector<String> SplitString(const String& text, const String& separator) {
  // Walks an offset through the text instead of deleting the consumed part,
  // so a long text with many separators stays linear.
  std::vector<String> out;
  size_t rest = 0;
  while (rest < text.size()) {
    size_t q = separator.empty() ? String::npos : text.find(separator, rest);
    if (q == String::npos) {
      out.push_back(text.substr(rest));
      break;
    }
    out.push_back(text.substr(rest, q - rest));
    // A separator at the very last position of the rest leaves one more,
    // empty piece; a longer separator can only end the rest by starting
    // before its last position, so it leaves none.
    bool atLast = q == text.size() - 1;
    rest = q + separator.size();
    if (atLast) out.emplace_back();
  }
  return out;
}

std::vector<String> SplitStringPadded(const String& text, const String& separator, Integer minCount) {
  std::vector<String> out = SplitString(text, separator);
  if (minCount > 0 && out.size() < static_cast<size_t>(minCount)) out.resize(minCount);
  return out;
}

bool IsArithmeticOperator(const String& s) { return s.size() == 1 && IsOperatorChar(s[0]); }

Integer LastOperatorBefore(Integer n, const String& text) {
  Int64 last = std::min<Int64>(Int64(n) - 1, static_cast<Int64>(text.size()));
  for (Int64 i = last; i >= 2; --i)
    if (IsOperatorChar(text[i - 1])) return static_cast<Integer>(i);
  return 0;
}

Integer OperandEndAfter(Integer a, const String& text) {
  const Int64 len = static_cast<Int64>(text.size());
  for (Int64 i = std::max<Int64>(Int64(a) + 1, 1); i <= len; ++i)
    if (IsOperatorChar(text[i - 1])) return static_cast<Integer>(i - 1);
  return static_cast<Integer>(len);
}

String LeftOperandText(const String& text, Integer a) {
  if (a < 1) return String();
  Integer from = LastOperatorBefore(a - 1, text) + 1;
  return Copy(text, from, a - from);
}

String RightOperandText(const String& text, Integer a) {
  if (a < 0) a = 0;
  if (a >= Length(text)) return String();
  Integer end = OperandEndAfter(a + 1, text);
  return Copy(text, a + 1, end - a);
}

// ---- Other services -----------------------------------------------------

void SaveStringsToIni(TStrings* list, const String& section, const String& prefix, const String& path) {
  if (list == nullptr || list->Count() == 0) return;
  TIniFile ini(path);
  const Integer count = list->Count();
  ini.WriteInteger(section, prefix + u"count", count);
  for (Integer i = 0; i < count; ++i) ini.WriteString(section, prefix + IntToStr(i), list->Strings(i));
  ini.UpdateFile();
}

namespace {

// The index n of a key written as prefix + IntToStr(n) with 0 <= n < count;
// -1 for any other key.
Int64 IndexOfListKey(const String& key, const String& prefix, Integer count) {
  if (key.size() <= prefix.size() || !SameText(key.substr(0, prefix.size()), prefix)) return -1;
  String digits = key.substr(prefix.size());
  if (digits.size() > 10 || (digits.size() > 1 && digits[0] == u'0')) return -1;
  Int64 n = 0;
  for (Char c : digits) {
    if (!IsDigit(c)) return -1;
    n = n * 10 + (c - u'0');
  }
  return n < count ? n : -1;
}

}  // namespace

void LoadStringsFromIni(TStrings* list, const String& section, const String& prefix, const String& path) {
  if (list == nullptr) return;
  list->Clear();
  TIniFile ini(path);
  const Integer count = ini.ReadInteger(section, prefix + u"count", 0);
  if (count <= 0) return;

  TStringList keys;
  ini.ReadSection(section, &keys);
  std::vector<Int64> indices;
  if (count <= keys.Count()) {
    for (Integer i = 0; i < count; ++i) indices.push_back(i);
  } else {
    // The count is larger than the section has keys, as in a damaged file:
    // reading each index up to it could mean two billion reads. Only keys
    // that are present can hold a line, so those are read, in index order.
    for (Integer k = 0; k < keys.Count(); ++k) {
      Int64 n = IndexOfListKey(Trim(keys.Strings(k)), prefix, count);
      if (n >= 0) indices.push_back(n);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  }
  for (Int64 i : indices) {
    String value = ini.ReadString(section, prefix + IntToStr(i), String());
    if (!value.empty()) list->Add(value);
  }
}

Extended MinReal(Extended a, Extended b) { return a < b ? a : b; }
Extended MaxReal(Extended a, Extended b) { return a > b ? a : b; }
Integer MinInt(Integer a, Integer b) { return a < b ? a : b; }
Integer MaxInt(Integer a, Integer b) { return a > b ? a : b; }

namespace {
constexpr Extended kPi = 3.14159265358979323846264338327950288L;
}

Extended DegreesToRadians(Extended degrees) { return degrees / 180.0L * kPi; }

// ---- Math ---------------------------------------------------------------

Single PowerSingle(Single base, Single exponent) {
  if (exponent == 0) return 1.0f;
  if (base == 0 && exponent > 0) return 0.0f;
  return static_cast<Single>(std::exp(Extended(exponent) * std::log(Extended(base))));
}

Extended IntPowerSingle(Single base, Integer exponent) {
  // The magnitude of INT32_MIN does not fit an Integer, hence 64 bits.
  UInt64 n = exponent < 0 ? UInt64(-Int64(exponent)) : UInt64(exponent);
  Extended result = 1.0L;
  Extended square = base;
  while (n != 0) {
    if (n & 1) result *= square;
    n >>= 1;
    if (n != 0) square *= square;
  }
  return exponent < 0 ? 1.0L / result : result;
}

Extended DegToRadExt(Extended degrees) { return degrees * 0.017453292519943295769L; }
Extended RadToDegExt(Extended radians) { return radians * 57.295779513082320877L; }
Extended ArcSinExt(Extended x) { return ArcTan2Ext(x, std::sqrt(1.0L - x * x)); }
Extended ArcCosExt(Extended x) { return ArcTan2Ext(std::sqrt(1.0L - x * x), x); }
Extended ArcTan2Ext(Extended y, Extended x) { return std::atan2(y, x); }

Int64 TruncToInt64(Extended x) { return Trunc(x); }
Int64 RoundToInt64(Extended x) { return Round(x); }

Integer RoundSingleToInt(Single x) {
  // Values beyond the 32-bit range saturate instead of wrapping; a NaN gives 0.
  Int64 r = Round(x);
  return static_cast<Integer>(std::clamp<Int64>(r, INT32_MIN, INT32_MAX));
}
