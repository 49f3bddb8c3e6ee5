#include "core/TextNum.h"

#include <gtest/gtest.h>

#include <random>

#include <cstring>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "classlib/SysUtils.h"

namespace {

struct TextCase {
  const char16_t* text;
  double expected;
};

// Compares bit for bit, so 0.30000000000000004 is not taken for 0.3.
void ExpectSameDouble(double expected, double actual, const String& context) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(actual))
      << ToUtf8(context) << ": expected " << expected << ", got " << actual;
}

TEST(TextToFloat, DecimalForm) {
  const TextCase cases[] = {
      {u"12.5", 12.5},
      {u"12,5", 12.5},
      {u" 1 000,5 ", 1000.5},
      {u"1\u00A0000,5", 1000.5},     // no-break space is ignored as well
      {u"1,234.5", 234.5},           // '.' wins; the ',' ends the integer run
      {u"-.5", -0.5},
      {u".5", 0.5},
      {u"5.", 5.0},
      {u"1.2.3", 1.2},
      {u"1.-5", -999999.0},
      {u"-1.5-", -999999.0},         // a '-' anywhere in the fraction run
      {u"x-2.5", -2.5},
      {u"-12.25", -12.25},
      {u"3-4.5", -4.5},              // a '-' in the integer run negates the sum
      {u"ab12.5cd", 12.5},
      {u"X=7.25 Y", 7.25},
      {u".", 0.0},
      {u"-1,", -1.0},
      {u"1.5e3", 1.5},               // the fraction run stops at 'e'
  };
  for (const auto& c : cases) ExpectSameDouble(c.expected, TextToFloat(c.text), c.text);
}

TEST(TextToFloat, SumIsBuiltInDoubleInItsOwnOrder) {
  // 3 * 0.1 in double, not the double nearest to 0.3.
  ExpectSameDouble(3 * 0.1, TextToFloat(u"0.3"), u"0.3");
  EXPECT_EQ(0.30000000000000004, TextToFloat(u"0.3"));
  EXPECT_NE(0.3, TextToFloat(u"0.3"));
  EXPECT_EQ(0.7000000000000001, TextToFloat(u"0.7"));
  // Fraction digits left to right, then integer digits right to left, each
  // with PowerOfTen's step-by-step powers.
  const char16_t* texts[] = {u"123.456", u"0.123456789", u"98765.4321", u"1.0000001", u"0.007"};
  for (const char16_t* t : texts) {
    String s = t;
    size_t p = s.find(u'.');
    double sum = 0;
    for (size_t k = 1; p + k < s.size(); ++k) sum += (s[p + k] - u'0') * PowerOfTen(-Integer(k));
    for (size_t m = 0; m < p; ++m) sum += (s[p - 1 - m] - u'0') * PowerOfTen(Integer(m));
    ExpectSameDouble(sum, TextToFloat(s), s);
  }
}

TEST(TextToFloat, IntegerForm) {
  const TextCase cases[] = {
      {u"-12", -12.0}, {u"12-3", 12.0}, {u"-1-2", 0.0}, {u"--5", 0.0}, {u"a-5", 0.0},
      {u"1a2b3", 123.0}, {u"1E5", 15.0}, {u"", 0.0}, {u"abc", 0.0}, {u"-", 0.0},
      {u" - 7 ", -7.0},  // blanks go before anything else
      {u"x12", 12.0}, {u"+5", 5.0}, {u"007", 7.0},
      {u"+Inf", 0.0}, {u"-Inf", 0.0}, {u"Nan", 0.0},
      {u"9007199254740993", 9007199254740992.0},  // value * 10 + digit in double
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, TextToFloat(c.text)) << ToUtf8(c.text);
}

TEST(TextToFloat, HugeTextsNeverFail) {
  String ones(100000, u'1');
  EXPECT_TRUE(std::isinf(TextToFloat(ones)));
  EXPECT_TRUE(std::isinf(TextToFloat(u"-" + ones)));
  EXPECT_LT(TextToFloat(u"-" + ones), 0);
  // A long fraction converges; a long integer run of zeros must not give a
  // NaN from 0 * infinity.
  EXPECT_NEAR(1.0 / 9.0, TextToFloat(u"0." + ones), 1e-15);
  EXPECT_EQ(5.5, TextToFloat(String(100000, u'0') + u"5.5"));
  EXPECT_EQ(0.0, TextToFloat(String(100000, u'0') + u"." + String(100000, u'0')));
  EXPECT_TRUE(std::isinf(TextToFloat(ones + u".5")));
  EXPECT_EQ(0.0, TextToFloat(String(100000, u' ')));
  EXPECT_EQ(0.0, TextToFloat(String(100000, u'-')));
  EXPECT_EQ(-999999.0, TextToFloat(u"1." + String(100000, u'5') + u"-"));
  EXPECT_EQ(0.0, TextToFloat(String(100000, u'.') + u"-"));  // the fraction run stops at the second '.'
}

// The plain-text path gives TextToFloat's bits exactly, or leaves the text
// to it.
TEST(TextToFloat, PlainPathMatchesBitForBit) {
  const auto same = [](const std::string& text) {
    double fast = 12345;
    String wide;
    for (char c : text) wide.push_back(Char(static_cast<unsigned char>(c)));
    const double slow = TextToFloat(wide);
    if (!PlainTextToFloat(text, fast)) return ::testing::AssertionFailure() << "not taken: " << text;
    if (std::memcmp(&fast, &slow, sizeof fast) != 0)
      return ::testing::AssertionFailure() << text << ": " << fast << " vs " << slow;
    return ::testing::AssertionSuccess();
  };
  for (const char* t : {"0", "-0", "7", "-12", "0.0", "-0.0", "0.3", "-0.1", "1.", ".5", "-.5",
                        "120.0", "28.2842712475", "-5.0000000001", "0.30000000000000004", "00012.500",
                        "9007199254740993", "123456789012345678901234567890.5", "0.000000000000000000001",
                        "1.7976931348623157", "99999999999999999999999.0", "3.14159265358979323846"})
    EXPECT_TRUE(same(t));
  // Runs of digits longer than any table of powers.
  EXPECT_TRUE(same(std::string(450, '7') + "." + std::string(500, '3')));
  EXPECT_TRUE(same("-0." + std::string(398, '0') + "123456789"));
  EXPECT_TRUE(same(std::string(399, '1')));
  // A sweep of the numbers files hold: every value FloatToText writes.
  std::mt19937_64 random(22);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 60) *
                     (random() & 1 ? -1 : 1);
    const std::string text = ToUtf8(FloatToText(static_cast<Byte>(random() % 12), v));
    ASSERT_TRUE(same(text));
    ASSERT_TRUE(same(ToUtf8(FloatToText(250, v))));
  }
  // Everything else is left to TextToFloat, a point without a digit too:
  // no file writes it, and a reader that takes this path as its test of a
  // plain number must not take it for 0.
  for (const char* t : {"", "-", "1,5", " 1", "1 ", "+1", "1e5", "1.2.3", "--1", "1-", "0x10", "1.#QNAN", "Nan",
                        ".", "-."}) {
    double v = 42;
    EXPECT_FALSE(PlainTextToFloat(t, v)) << t;
    EXPECT_EQ(v, 42);
  }
}

// A rounded integer read as its text with so many decimals gives the text
// reader's bits: every fraction of the short formats and a sweep of the
// longer ones, beside integer parts of every length and both signs.
TEST(TextToFloat, WrittenUnitsReadAsTheirText) {
  const UInt64 integers[] = {0, 1, 9, 10, 45, 999, 1234, 99999, 123456789, 900719925474, 4503599627370495};
  for (int decimals = 0; decimals <= 12; ++decimals) {
    UInt64 ten = 1;
    for (int k = 0; k < decimals; ++k) ten *= 10;
    const UInt64 step = decimals <= 4 ? 1 : ten / 9973 + 1;
    for (const UInt64 integer : integers) {
      if (integer > (UInt64(1) << 62) / ten) continue;
      for (UInt64 fraction = 0; fraction < ten; fraction += step) {
        const std::string digits = std::to_string(fraction);
        const std::string text =
            decimals == 0 ? std::to_string(integer)
                          : std::to_string(integer) + "." + std::string(size_t(decimals) - digits.size(), '0') + digits;
        for (const bool negative : {false, true}) {
          if (negative && integer == 0 && fraction == 0) continue;   // no integer is -0
          const Int64 units = static_cast<Int64>(integer * ten + fraction) * (negative ? -1 : 1);
          double byReader = 0;
          ASSERT_TRUE(PlainTextToFloat((negative ? "-" : "") + text, byReader));
          const double read = WrittenUnitsToFloat(units, decimals);
          ASSERT_EQ(std::memcmp(&read, &byReader, sizeof read), 0)
              << (negative ? "-" : "") << text << ": " << read << " vs " << byReader;
        }
      }
    }
  }
}

TEST(TextToFloat, SpellingsOfNoNumber) {
  for (const char16_t* t : {u"", u"Nan", u"NaN", u"-nan", u"+Inf", u"-Inf", u"inf", u"1.#QNAN", u"-1.#IND",
                            u"1.#INF", u"1#", u"INF1", u"-", u"abc"})
    EXPECT_TRUE(SpellsNoNumber(t)) << ToUtf8(t);
  for (const char16_t* t : {u"0", u"-1.5", u" 1 000,25 ", u"1E5", u"12abc", u"1e-300"})
    EXPECT_FALSE(SpellsNoNumber(t)) << ToUtf8(t);
}

// A file's number line holds one number and nothing else; what users type
// is read by TextToFloat's own rules instead.
TEST(NumberText, OneNumberAndNothingElse) {
  const struct {
    const char* text;
    bool plain, withExponent;
  } cases[] = {
      {"12", true, true},          {"-12.5", true, true},      {"+3", true, true},
      {"12,5", true, true},        {".5", true, true},         {"-.5", true, true},
      {"5.", true, true},          {" \t7.25  ", true, true},  {"1e5", false, true},
      {"-2.5E-3", false, true},    {"1.e+7", false, true},     {"", false, false},
      {"   ", false, false},       {"-", false, false},        {".", false, false},
      {"-.", false, false},        {"2x5", false, false},      {"1O", false, false},
      {"4O.5", false, false},      {"1 0", false, false},      {"1 000,25", false, false},
      {"1,234.5", false, false},   {"1.2.3", false, false},    {"1.-5", false, false},
      {"--5", false, false},       {"5-", false, false},       {"+-5", false, false},
      {"e5", false, false},        {"1e", false, false},       {"1e+", false, false},
      {"1e5.5", false, false},     {"1e5e5", false, false},    {"0x10", false, false},
      {"Nan", false, false},       {"1.#QNAN", false, false},  {"INF", false, false},
      {"1\xC2\xA0" "000", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumberText(c.text), c.plain) << c.text;
    EXPECT_EQ(IsNumberText(c.text, true), c.withExponent) << c.text;
  }
  // A sound line reads as TextToFloat reads it; any other leaves the value.
  double v = 7;
  EXPECT_TRUE(FileTextToFloat(" 0.3 ", v));
  EXPECT_EQ(v, TextToFloat(u"0.3"));
  EXPECT_TRUE(FileTextToFloat("-12,5", v));
  EXPECT_EQ(v, -12.5);
  EXPECT_TRUE(FileTextToFloat("+8", v));
  EXPECT_EQ(v, 8);
  v = 7;
  for (const char* bad : {"2x5", "1e308", "1 0", ""}) {
    EXPECT_FALSE(FileTextToFloat(bad, v)) << bad;
    EXPECT_EQ(v, 7);
  }
}

// What a user types is read as strictly as a file line: TextToFloat would
// read "1,234.5" as 234.5, "1.2.3" as 1.2, "12-5" as 12, "1e5" as 15 and an
// empty field as 0.
// Four hundred digits: beyond the largest real, so no number a field takes.
const std::u16string kHugeTyped = u"1" + std::u16string(400, u'0');
const std::u16string kHugeNegative = u"-" + std::u16string(400, u'9') + u".5";

// The one strict reader of the files' numbers: the form the writers use,
// a length and a bound; what is wrong is told apart, so that a reader can
// say it.
TEST(NumberText, FileNumbersAreReadStrictlyWithinTheirBound) {
  const struct {
    std::string text;
    TNumberFault fault;
    double value;  // read, where no fault
  } cases[] = {
      {"2.5", TNumberFault::None, 2.5},
      {" -13 ", TNumberFault::None, -13},
      {"+7", TNumberFault::None, 7},
      {"1,5", TNumberFault::None, 1.5},
      {"100", TNumberFault::None, 100},  // the bound itself
      {"-100.0", TNumberFault::None, -100},
      {"100.0000001", TNumberFault::Beyond, 0},
      {std::string(400, '9'), TNumberFault::Beyond, 0},  // an infinity as read
      {std::string(401, '1'), TNumberFault::TooLong, 0},
      {"1e1", TNumberFault::Exponent, 0},
      {"4.9e-324", TNumberFault::Exponent, 0},
      {"2.5E+1", TNumberFault::Exponent, 0},
      {"4O", TNumberFault::NotNumber, 0},
      {"0.5abc", TNumberFault::NotNumber, 0},
      {"1 0", TNumberFault::NotNumber, 0},
      {"inf", TNumberFault::NotNumber, 0},
      {"nan", TNumberFault::NotNumber, 0},
      {"1e", TNumberFault::NotNumber, 0},
      {"", TNumberFault::NotNumber, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    double v = -42;
    EXPECT_EQ(ReadFileNumber(c.text, 100, v), c.fault);
    EXPECT_EQ(v, c.fault == TNumberFault::None ? c.value : -42);
  }
  // The words name the form the file uses.
  EXPECT_NE(NumberFormFault(TNumberFault::Exponent).find(u"is written with an exponent"), String::npos);
  EXPECT_NE(NumberFormFault(TNumberFault::NotNumber).find(u"digits with at most one decimal point"), String::npos);
  EXPECT_TRUE(NumberFormFault(TNumberFault::None).empty());
}

// A whole-number key of a file: decimal digits and nothing else, within its
// bounds; no other spelling of a number passes.
TEST(NumberText, FileWholeNumbersAreDecimalDigitsWithinTheirBounds) {
  const struct {
    std::string text;
    bool ok;
    Int64 value;
  } cases[] = {
      {"12", true, 12},   {" -3\t", true, -3}, {"+7", true, 7},    {"0", true, 0},
      {"100", true, 100}, {"-100", true, -100}, {"101", false, 0},  {"-101", false, 0},
      {"0x10", false, 0}, {"$10", false, 0},    {"12abc", false, 0}, {"1.0", false, 0},
      {"1,5", false, 0},  {"1e2", false, 0},    {"", false, 0},     {" ", false, 0},
      {"+-1", false, 0},  {"-", false, 0},      {"1 0", false, 0},  {std::string(19, '0'), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Int64 v = -42;
    EXPECT_EQ(ReadFileWhole(c.text, -100, 100, v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : -42);
  }
}

TEST(NumberText, TypedNumbersAreReadAsWrittenOrRefused) {
  const struct {
    const char16_t* text;
    double value;
  } good[] = {
      {u"12", 12},      {u"-12.5", -12.5}, {u"12,5", 12.5}, {u"  .5 ", 0.5},
      {u"+3", 3},       {u"5.", 5},        {u"\u00A07\u00A0", 7},
      // Digits too small to tell from 0 are still a real.
      {u"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       u"000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       u"0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       0},
  };
  for (const auto& c : good) {
    double v = -1;
    EXPECT_TRUE(TypedTextToFloat(c.text, v)) << ToUtf8(c.text);
    EXPECT_EQ(v, c.value) << ToUtf8(c.text);
  }
  // Three hundred digits are a large real still; four hundred are none.
  double large = 0;
  EXPECT_TRUE(TypedTextToFloat(u"1" + std::u16string(300, u'0'), large));
  EXPECT_TRUE(std::isfinite(large) && large > 9e299) << large;
  for (const char16_t* bad : {u"1,234.5", u"1.2.3", u"12-5", u"1e5", u"", u"  ", u"-", u",", u"1 000",
                              u"1\u00A0000", u"\uFF11", u"12\u0100", u"NaN", u"0x10", kHugeTyped.c_str(),
                              kHugeNegative.c_str()}) {
    double v = 7;
    EXPECT_FALSE(TypedTextToFloat(bad, v)) << ToUtf8(bad);
    EXPECT_EQ(v, 7) << ToUtf8(bad);
  }
}

TEST(ShownInput, CutsLongTextsAndHidesControlCharacters) {
  EXPECT_EQ(ShownInput(u"short"), u"short");
  EXPECT_EQ(ShownInput(String(40, u'x')), String(40, u'x'));
  EXPECT_EQ(ShownInput(String(10000000, u'x')), String(40, u'x') + u"...");
  EXPECT_EQ(ShownInput(u"a\tb\x7F"), u"a?b?");
  // What shows as a blank or as nothing while it is none is named: a value
  // refused for it must not look sound.
  EXPECT_EQ(ShownInput(u"\u00A012"), u"<U+00A0>12");
  EXPECT_EQ(ShownInput(u"1\u200B2\uFEFF"), u"1<U+200B>2<U+FEFF>");
  EXPECT_EQ(ShownInput(u"x\u00ADy\u3000"), u"x<U+00AD>y<U+3000>");
  // Letters of other scripts and other digits show as they are.
  EXPECT_EQ(ShownInput(u"\u00E9\uFF11\uFF12"), u"\u00E9\uFF11\uFF12");
  // The bytes of a file: anything but printable ASCII is hidden.
  EXPECT_EQ(ShownInput(std::string_view("a\tb\xC3\xA9")), u"a?b??");
  EXPECT_EQ(ShownInput(std::string_view(std::string(100, 'y'))), String(40, u'y') + u"...");
}

TEST(PowerOfTen, RepeatedStepsInDouble) {
  EXPECT_EQ(1.0, PowerOfTen(0));
  EXPECT_EQ(10.0, PowerOfTen(1));
  EXPECT_EQ(1e22, PowerOfTen(22));
  double r = 1;
  for (int i = 0; i < 7; ++i) r /= 10;
  ExpectSameDouble(r, PowerOfTen(-7), u"-7");
  EXPECT_NE(1e-7, PowerOfTen(-7));  // seven roundings, not the nearest double
  EXPECT_TRUE(std::isinf(PowerOfTen(309)));
  EXPECT_EQ(0.0, PowerOfTen(-400));
  // The extremes of the exponent neither hang nor fail.
  EXPECT_TRUE(std::isinf(PowerOfTen(std::numeric_limits<Integer>::max())));
  EXPECT_EQ(0.0, PowerOfTen(std::numeric_limits<Integer>::min()));
}

struct FormatCase {
  Byte decimals;
  double value;
  const char16_t* expected;
};

TEST(FloatToText, Cases) {
  const double third = 1.0 / 3.0, twoThirds = 2.0 / 3.0;
  const FormatCase cases[] = {
      {250, 5.0, u"5.0"},
      {250, 0.0, u"0.0"},
      {250, -0.0, u"0.0"},
      {250, -0.5, u"-0.5"},
      {250, 0.1, u"0.1"},
      {250, third, u"0.3333333333"},
      {250, twoThirds, u"0.6666666667"},
      {250, -0.00000000001, u"-0.0"},
      {250, 1.25, u"1.25"},
      {250, -1.0, u"-1.0"},
      {250, 0.30000000000000004, u"0.3"},
      {250, 0.7000000000000001, u"0.7"},
      {250, 123456.789, u"123456.789"},
      {250, 0.00000000005, u"0.0000000001"},   // half away from zero at the 10th decimal
      {250, 9.99999999999, u"10.0"},           // the carry runs into the integer part
      {250, 1e20, u"100000000000000000000.0"},
      {0, 2.5, u"3"},
      {0, -2.5, u"-3"},
      {0, 0.4, u"0"},
      {0, -0.4, u"-0"},
      {0, 0.5, u"1"},
      {0, 1.5, u"2"},
      {0, 0.0, u"0"},
      {0, -0.0, u"0"},
      {0, 999.5, u"1000"},
      {4, 1.5, u"1.5000"},
      {4, 0.0, u"0.0000"},
      {2, 0.125, u"0.13"},
      {2, -0.125, u"-0.13"},
      {1, 0.25, u"0.3"},
      {1, 0.35, u"0.3"},     // 0.35 is 0.34999999999999997779... as a double
      {3, 2.0005, u"2.001"}, // 2.00050000000000016698...
      {3, 1.0005, u"1.000"}, // 1.00049999999999994493...
      {5, 0.03125, u"0.03125"},
      {4, 0.03125, u"0.0313"},
      {10, 5.0, u"5.0000000000"},  // only 250 cuts zeros
      {12, 0.1, u"0.100000000000"},
      {20, 0.1, u"0.10000000000000000500"},  // 18 significant digits, then zeros
      {20, 123.1, u"123.09999999999999400000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(String(c.expected), FloatToText(c.decimals, c.value))
        << int(c.decimals) << " decimals of " << c.value;
}

TEST(FloatToText, NonFiniteValues) {
  const double inf = std::numeric_limits<double>::infinity();
  for (Byte d : {Byte(0), Byte(4), Byte(250)}) {
    EXPECT_EQ(u"+Inf", FloatToText(d, inf));
    EXPECT_EQ(u"-Inf", FloatToText(d, -inf));
    EXPECT_EQ(u"Nan", FloatToText(d, std::nan("")));
    EXPECT_EQ(u"Nan", FloatToText(d, -std::nan("")));
  }
  EXPECT_EQ(0.0, TextToFloat(FloatToText(250, inf)));
}

TEST(FloatToText, ExtremeMagnitudesAndDecimals) {
  const double maxDouble = std::numeric_limits<double>::max();
  String big = FloatToText(250, maxDouble);
  // Fixed-point all the way: 18 significant digits, then zeros, then ".0".
  ASSERT_EQ(311u, big.size());
  EXPECT_EQ(u"179769313486231570", big.substr(0, 18));
  EXPECT_EQ(String(291, u'0') + u".0", big.substr(18));
  EXPECT_EQ(u"-" + big, FloatToText(250, -maxDouble));
  EXPECT_EQ(u"0.0", FloatToText(250, std::numeric_limits<double>::denorm_min()));
  String tiny = FloatToText(255, std::numeric_limits<double>::min());  // 2.2250738585072014e-308
  ASSERT_EQ(257u, tiny.size());
  EXPECT_EQ(u"0." + String(255, u'0'), tiny);
  // 255 decimals of a value with a long expansion: 18 digits, then zeros.
  String third = FloatToText(255, 1.0 / 3.0);
  EXPECT_EQ(u"0.333333333333333314" + String(255 - 18, u'0'), third);
  // 2^119 is within the range where the fixed form is required.
  EXPECT_EQ(u"664613997892457936000000000000000000.0", FloatToText(250, std::ldexp(1.0, 119)));
}

TEST(FloatToText, WholeAsTextIsTheWholeNumberTheTextHolds) {
  // Halves away from zero, tiny values, negative zero, the edge of the
  // short road (1e17) and far beyond it, where the text decides alone.
  const double values[] = {0.0,    -0.0,   0.5,     -0.5,    1.5,     2.5,   -2.5,  0.49999999999999994,
                           1e-300, -1e-300, 12345.5, 1e15 + 0.5, 99999999999999999.0, 1e17, 1e18, -3.6e20,
                           4503599627370495.5, 123456.4999999};
  for (double x : values) {
    const double expected = TextToFloat(FloatToText(0, x));
    EXPECT_EQ(expected, WholeAsText(x)) << x;
    EXPECT_EQ(std::signbit(expected), std::signbit(WholeAsText(x))) << x;
  }
}

TEST(FloatToText, RoundTripThroughText) {
  // A drawing-file count such as -1 comes back as -1.
  EXPECT_EQ(u"-1.0", FloatToText(250, -1));
  EXPECT_EQ(-1.0, TextToFloat(FloatToText(250, -1)));
  // Values with few decimals come back unchanged, or within the reading's
  // own rounding.
  for (double v : {0.0, 1.0, -2.5, 100.125, 12345.5, -0.0625, 3.75}) {
    EXPECT_EQ(v, TextToFloat(FloatToText(250, v))) << v;
  }
  for (double v : {0.1, 0.3, 0.7, -12.34, 1.0 / 3.0}) {
    EXPECT_NEAR(v, TextToFloat(FloatToText(250, v)), 1e-10) << v;
  }
  // Rounding to an integer through text takes halves away from zero, while
  // RoundToInt64 takes them to the even neighbour.
  EXPECT_EQ(3.0, TextToFloat(FloatToText(0, 2.5)));
  EXPECT_EQ(-3.0, TextToFloat(FloatToText(0, -2.5)));
  EXPECT_EQ(2, RoundToInt64(2.5L));
}

// ---- Words and fields ---------------------------------------------------

struct StringCase {
  const char16_t* input;
  const char16_t* expected;
};

using StringFn = String (*)(const String&);

void CheckTable(const char* name, StringFn fn, std::initializer_list<StringCase> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(String(c.expected), fn(c.input)) << name << "(\"" << ToUtf8(c.input) << "\")";
}

TEST(Words, BeforeAndAfterTheFirstBlank) {
  for (StringFn fn : {&TextBeforeFirstSpace, &StrFirstWord}) {
    CheckTable("TextBeforeFirstSpace", fn,
               {{u"ab cd", u"ab"},
                {u"  ab cd", u"  "},  // the blank is at 3 in the stripped copy
                {u"abc  ", u"abc  "},
                {u"abc", u"abc"},
                {u"", u""},
                {u"   ", u"   "},
                {u"a b c", u"a"},
                {u" a", u" a"}});
  }
  for (StringFn fn : {&TextAfterFirstSpace, &StrAfterFirstBlank}) {
    CheckTable("TextAfterFirstSpace", fn,
               {{u"abc", u"abc"},
                {u"ab cd ef", u"cd ef"},
                {u"  ab cd", u" ab cd"},
                {u"ab ", u""},
                {u"", u""}});
  }
  CheckTable("SecondWord", &SecondWord,
             {{u"G01 X10 Y20", u"X10"},
              {u"  ab cd", u"a"},
              {u"ab   cd  ", u"cd"},  // "  cd  " has no blank once stripped
              {u"one", u"one"},
              {u"ab cd", u"cd"},
              {u"", u""}});
  CheckTable("ThirdWord", &ThirdWord,
             {{u"G01 X10 Y20", u"Y20"},
              {u"G01 X10 Y20 Z5", u"Y20"},
              {u"a b", u"b"},
              {u"one", u"one"},
              {u"", u""}});
}

TEST(Words, BarFields) {
  for (StringFn fn : {&TextBeforeFirstBar, &StrBeforeFirstBar}) {
    CheckTable("TextBeforeFirstBar", fn,
               {{u"ab|cd", u"ab"},
                {u"  ab|cd", u"  "},   // the cut moves with the leading blanks
                {u"ab", u"ab"},
                {u"|x", u""},
                {u"a b|c", u"a b"}});
  }
  for (StringFn fn : {&TextAfterFirstBar, &StrAfterFirstBar}) {
    CheckTable("TextAfterFirstBar", fn,
               {{u"ab|cd|ef", u"cd|ef"}, {u"ab", u"ab"}, {u"ab|", u""}, {u"a| b ", u" b "}});
  }
  for (StringFn fn : {&SecondBarField, &StrSecondBarField}) {
    CheckTable("SecondBarField", fn,
               {{u"a|b|c", u"b"}, {u"a| b |c", u"b"}, {u"a|b", u"b"}, {u"abc", u"abc"}, {u"a||c", u""}});
  }
}

TEST(Words, RemoveAndReplaceChar) {
  EXPECT_EQ(u"abc", RemoveChar(u' ', u" a b  c "));
  EXPECT_EQ(u"", RemoveChar(u'x', u"xxx"));
  EXPECT_EQ(u"", RemoveChar(u'x', u""));

  EXPECT_EQ(u"a.b.c", ReplaceChar(u"a,b,c", u",", u"."));
  EXPECT_EQ(u"a<>b", ReplaceChar(u"a|b", u"|", u"<>"));
  EXPECT_EQ(u"ab", ReplaceChar(u"a b", u" ", u""));
  EXPECT_EQ(u"a,b", ReplaceChar(u"a,b", u",,", u"."));  // a longer `what` never matches
  EXPECT_EQ(u"a,b", ReplaceChar(u"a,b", u"", u"."));
  EXPECT_EQ(u"", ReplaceChar(u"", u",", u"."));

  // Huge texts, well past the 16-bit length the routine once counted in.
  String huge(100000, u'x');
  huge[99999] = u'y';
  String replaced = ReplaceChar(huge, u"x", u"ab");
  ASSERT_EQ(199999u, replaced.size());
  EXPECT_EQ(u"ab", replaced.substr(0, 2));
  EXPECT_EQ(u"aby", replaced.substr(199996));
  EXPECT_EQ(u"y", RemoveChar(u'x', huge));
}

// ---- Searching and scanning ---------------------------------------------

TEST(Scanning, Positions) {
  const String t = u"abcabc";
  struct Case {
    const char16_t* sub;
    Integer start, forward, backward;
  };
  const Case cases[] = {
      {u"bc", 1, 2, 0}, {u"bc", 2, 2, 2}, {u"bc", 3, 5, 2}, {u"bc", 5, 5, 5},
      {u"bc", 6, 0, 5}, {u"bc", 100, 0, 5}, {u"bc", 0, 2, 0}, {u"bc", -5, 2, 0},
      {u"abc", 4, 4, 4}, {u"x", 1, 0, 0}, {u"", 1, 0, 0}, {u"abcabcd", 1, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.forward, StrPosFrom(c.sub, t, c.start)) << ToUtf8(c.sub) << " from " << c.start;
    EXPECT_EQ(c.backward, StrPosBackFrom(c.sub, t, c.start)) << ToUtf8(c.sub) << " back from " << c.start;
  }
  EXPECT_EQ(0, StrPosFrom(u"a", u"", 1));
  EXPECT_EQ(0, StrPosBackFrom(u"a", u"", 1));
}

TEST(Scanning, Angles) {
  CheckTable("StrBeforeLessThan", &StrBeforeLessThan,
             {{u"ab<cd>", u"ab"}, {u"<cd>", u""}, {u"abc", u""}, {u"a<b<c", u"a"}, {u"", u""}});
  CheckTable("StrAfterGreaterThan", &StrAfterGreaterThan,
             {{u"<ab>cd", u"cd"}, {u"<ab>", u""}, {u"abc", u"abc"}, {u"a>b>c", u"b>c"}, {u"", u""}});
  CheckTable("StrInsideAngles", &StrInsideAngles,
             {{u"x<ab>y", u"ab"}, {u"<a>", u"a"}, {u"<>", u""}, {u"x>a<b", u""}, {u"<ab", u""},
              {u"ab>", u""}, {u"<a<b>", u"a<b"}, {u"", u""}});
  EXPECT_TRUE(StrHasAngles(u"a<b>c"));
  EXPECT_TRUE(StrHasAngles(u">a<"));
  EXPECT_FALSE(StrHasAngles(u"a<b"));
  EXPECT_FALSE(StrHasAngles(u""));

  EXPECT_EQ(3, StrCountChar(u"|", u"a|b||c"));
  EXPECT_EQ(0, StrCountChar(u"|", u""));
  EXPECT_EQ(0, StrCountChar(u"||", u"a||b"));
  EXPECT_EQ(0, StrCountChar(u"", u"abc"));
}

TEST(Scanning, SplitString) {
  using V = std::vector<String>;
  struct Case {
    const char16_t* text;
    const char16_t* sep;
    V expected;
  };
  const Case cases[] = {
      {u"a,b,c", u",", {u"a", u"b", u"c"}},
      {u"a,,b", u",", {u"a", u"", u"b"}},
      {u"a,b,", u",", {u"a", u"b", u""}},
      {u",a", u",", {u"", u"a"}},
      {u",", u",", {u"", u""}},
      {u"", u",", {}},
      {u"abc", u",", {u"abc"}},
      {u"a::b::", u"::", {u"a", u"b"}},  // a longer separator adds no empty piece at the end
      {u"a::::b", u"::", {u"a", u"", u"b"}},
      {u"a,b", u"", {u"a,b"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, SplitString(c.text, c.sep)) << ToUtf8(c.text) << " at " << ToUtf8(c.sep);

  EXPECT_EQ((V{u"a", u"b", u"", u""}), SplitStringPadded(u"a,b", u",", 4));
  EXPECT_EQ((V{u"a", u"b", u"c"}), SplitStringPadded(u"a,b,c", u",", 2));
  EXPECT_EQ((V{u"", u""}), SplitStringPadded(u"", u",", 2));
  EXPECT_EQ(V{}, SplitStringPadded(u"", u",", -1));

  String many;
  for (int i = 0; i < 50000; ++i) many += u"x,";
  V pieces = SplitString(many, u",");
  ASSERT_EQ(50001u, pieces.size());
  EXPECT_EQ(u"x", pieces[49999]);
  EXPECT_EQ(u"", pieces[50000]);
}

TEST(Scanning, Operands) {
  for (const char16_t* op : {u"*", u"/", u"+", u"-"}) EXPECT_TRUE(IsArithmeticOperator(op));
  for (const char16_t* s : {u"", u"x", u"**", u"^", u"="}) EXPECT_FALSE(IsArithmeticOperator(s));

  // "2*-3+1": positions 1..6
  EXPECT_EQ(0, LastOperatorBefore(2, u"2*-3+1"));   // looks at 2..1
  EXPECT_EQ(2, LastOperatorBefore(3, u"2*-3+1"));
  EXPECT_EQ(3, LastOperatorBefore(4, u"2*-3+1"));
  EXPECT_EQ(5, LastOperatorBefore(100, u"2*-3+1"));
  EXPECT_EQ(0, LastOperatorBefore(3, u"-5"));       // a leading sign never counts
  EXPECT_EQ(0, LastOperatorBefore(-7, u"1+2"));

  EXPECT_EQ(1, OperandEndAfter(0, u"2*-3+1"));
  EXPECT_EQ(2, OperandEndAfter(2, u"2*-3+1"));
  EXPECT_EQ(4, OperandEndAfter(3, u"2*-3+1"));
  EXPECT_EQ(6, OperandEndAfter(5, u"2*-3+1"));
  EXPECT_EQ(6, OperandEndAfter(100, u"2*-3+1"));

  EXPECT_EQ(u"-3", RightOperandText(u"2*-3+1", 2));
  EXPECT_EQ(u"1", RightOperandText(u"2*-3+1", 5));
  EXPECT_EQ(u"20", RightOperandText(u"10+20", 3));
  EXPECT_EQ(u"", RightOperandText(u"10+", 3));
  EXPECT_EQ(u"", RightOperandText(u"10+", 100));

  EXPECT_EQ(u"10", LeftOperandText(u"10+20", 3));
  EXPECT_EQ(u"3", LeftOperandText(u"2*-3+1", 5));   // the '-' at 3 counts as an operator
  EXPECT_EQ(u"-5", LeftOperandText(u"-5*2", 3));
  EXPECT_EQ(u"4", LeftOperandText(u"1+2*4/2", 6));
  EXPECT_EQ(u"", LeftOperandText(u"+1", 1));

  // Positions at the ends of the integer range never fail.
  const Integer lo = std::numeric_limits<Integer>::min(), hi = std::numeric_limits<Integer>::max();
  for (Integer p : {lo, -1, 0, hi}) {
    EXPECT_NO_THROW(LeftOperandText(u"1+2", p));
    EXPECT_NO_THROW(RightOperandText(u"1+2", p));
    EXPECT_NO_THROW(LastOperatorBefore(p, u"1+2"));
    EXPECT_NO_THROW(OperandEndAfter(p, u"1+2"));
  }
  EXPECT_EQ(u"2", LeftOperandText(u"1+2", hi));
}

// ---- Math ---------------------------------------------------------------

TEST(Math, MinMaxAndAngles) {
  EXPECT_EQ(-1.5L, MinReal(-1.5L, 2.0L));
  EXPECT_EQ(2.0L, MaxReal(-1.5L, 2.0L));
  EXPECT_EQ(-3, MinInt(-3, 7));
  EXPECT_EQ(7, MaxInt(-3, 7));
  const Extended pi = 3.14159265358979323846264338327950288L;
  EXPECT_NEAR(pi, DegreesToRadians(180.0L), 1e-18L);
  EXPECT_NEAR(pi / 2, DegToRadExt(90.0L), 1e-18L);
  EXPECT_NEAR(180.0L, RadToDegExt(pi), 1e-15L);
}

TEST(Math, Powers) {
  EXPECT_EQ(1.0f, PowerSingle(0.0f, 0.0f));
  EXPECT_EQ(1.0f, PowerSingle(-2.0f, 0.0f));
  EXPECT_EQ(0.0f, PowerSingle(0.0f, 2.5f));
  EXPECT_NEAR(8.0f, PowerSingle(2.0f, 3.0f), 1e-5f);
  EXPECT_NEAR(std::sqrt(2.0f), PowerSingle(2.0f, 0.5f), 1e-6f);
  EXPECT_TRUE(std::isnan(PowerSingle(-2.0f, 2.0f)));  // through ln of a negative base
  EXPECT_TRUE(std::isinf(PowerSingle(0.0f, -1.0f)));

  EXPECT_EQ(1.0L, IntPowerSingle(3.0f, 0));
  EXPECT_EQ(1.0L, IntPowerSingle(0.0f, 0));
  EXPECT_EQ(243.0L, IntPowerSingle(3.0f, 5));
  EXPECT_EQ(0.125L, IntPowerSingle(2.0f, -3));
  EXPECT_EQ(-8.0L, IntPowerSingle(-2.0f, 3));
  EXPECT_EQ(1.0L, IntPowerSingle(1.0f, std::numeric_limits<Integer>::min()));
  EXPECT_EQ(0.0L, IntPowerSingle(2.0f, std::numeric_limits<Integer>::min()));
  EXPECT_TRUE(std::isinf(IntPowerSingle(0.0f, -2)));
}

TEST(Math, InverseTrigonometry) {
  const Extended pi = 3.14159265358979323846264338327950288L;
  EXPECT_NEAR(pi / 2, ArcSinExt(1.0L), 1e-18L);
  EXPECT_NEAR(-pi / 6, ArcSinExt(-0.5L), 1e-18L);
  EXPECT_NEAR(0.0L, ArcCosExt(1.0L), 1e-18L);
  EXPECT_NEAR(pi, ArcCosExt(-1.0L), 1e-18L);
  EXPECT_NEAR(pi / 3, ArcCosExt(0.5L), 1e-18L);
  EXPECT_TRUE(std::isnan(ArcSinExt(1.5L)));
  EXPECT_TRUE(std::isnan(ArcCosExt(-1.5L)));
  EXPECT_NEAR(pi, ArcTan2Ext(0.0L, -1.0L), 1e-18L);
  EXPECT_NEAR(-pi / 2, ArcTan2Ext(-1.0L, 0.0L), 1e-18L);
  EXPECT_NEAR(-3 * pi / 4, ArcTan2Ext(-1.0L, -1.0L), 1e-18L);
  EXPECT_EQ(0.0L, ArcTan2Ext(0.0L, 0.0L));
}

TEST(Math, RealToInteger) {
  struct Case {
    Extended x;
    Int64 trunc, round;
  };
  const Case cases[] = {
      {2.5L, 2, 2}, {3.5L, 3, 4}, {-2.5L, -2, -2}, {-3.5L, -3, -4}, {2.7L, 2, 3},
      {-2.7L, -2, -3}, {0.5L, 0, 0}, {1.5L, 1, 2}, {-0.4L, 0, 0}, {1e15L + 0.5L, 1000000000000000, 1000000000000000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.trunc, TruncToInt64(c.x)) << double(c.x);
    EXPECT_EQ(c.round, RoundToInt64(c.x)) << double(c.x);
  }
  EXPECT_EQ(2, RoundSingleToInt(2.5f));
  EXPECT_EQ(4, RoundSingleToInt(3.5f));
  EXPECT_EQ(-2, RoundSingleToInt(-2.5f));
  EXPECT_EQ(3, RoundSingleToInt(2.6f));
  // Out of range and non-finite values give sound results instead of
  // undefined behaviour.
  EXPECT_EQ(std::numeric_limits<Integer>::max(), RoundSingleToInt(1e20f));
  EXPECT_EQ(std::numeric_limits<Integer>::min(), RoundSingleToInt(-1e20f));
  EXPECT_EQ(0, RoundSingleToInt(std::nanf("")));
  EXPECT_EQ(std::numeric_limits<Int64>::max(), TruncToInt64(1e30L));
  EXPECT_EQ(std::numeric_limits<Int64>::min(), RoundToInt64(-std::numeric_limits<Extended>::infinity()));
}

}  // namespace

// ---- FloatToText against an independent oracle -------------------------
// floattotext_oracle.txt is written by make_floattotext_oracle.py beside it,
// which computes every expected text with exact decimal arithmetic: ties,
// random values across magnitudes and signs, values near powers of ten,
// subnormal and huge values, and the 250 mode.
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(FloatToText, MatchesExactDecimalOracle) {
  std::ifstream in(KESTRANE_FIXTURES "/textnum/floattotext_oracle.txt");
  ASSERT_TRUE(in) << "missing fixture floattotext_oracle.txt";
  std::string line;
  int rows = 0, failures = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string bitsHex, expected;
    int decimals = -1;
    fields >> bitsHex >> decimals >> expected;
    ASSERT_FALSE(expected.empty()) << "bad fixture line: " << line;
    double x = std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(bitsHex, nullptr, 16)));
    ++rows;
    String actual = FloatToText(static_cast<Byte>(decimals), x);
    if (actual != FromUtf8(expected) && ++failures <= 20)
      ADD_FAILURE() << "FloatToText(" << decimals << ", bits " << bitsHex << ") gave " << ToUtf8(actual)
                    << ", expected " << expected;
  }
  EXPECT_EQ(0, failures);
  EXPECT_GT(rows, 4000);
}

}  // namespace
