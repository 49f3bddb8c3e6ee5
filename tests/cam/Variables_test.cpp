#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "cam/CamData.h"
#include "core/TextNum.h"

namespace {

struct FormatCase {
  double value;
  Byte pred, decimals;
  const char16_t* expected;
};

TEST(VariablesTest, FormatVariableWritesExactlyTheDeclaredDecimals) {
  const FormatCase cases[] = {
      {12.3456, 4, 3, u"12.346"},
      {5, 4, 3, u"5.000"},
      {-0.0004, 4, 3, u"0.000"},
      {2.5, 4, 0, u"2"},      // halves to even
      {3.5, 4, 0, u"4"},
      {-1.5, 4, 0, u"-2"},
      {-0.4, 4, 0, u"0"},     // no "-0"
      {1234.5, 2, 1, u"1234.5"},  // digits before the point are never cut
      {0.1, 4, 14, u"0.10000000000000"},
      {1e20, 4, 0, u"100000000000000000000"},
  };
  for (const auto& c : cases) {
    oVariable v;
    v.Value = c.value;
    v.SizePred = c.pred;
    v.SizeZa = c.decimals;
    EXPECT_EQ(FormatVariable(v), c.expected) << c.value << " with " << int(c.decimals) << " decimals";
  }
  // The widest format a file can declare neither overflows nor loses the value.
  oVariable wide;
  wide.Value = 12.5;
  wide.SizeZa = 255;
  const String s = FormatVariable(wide);
  EXPECT_EQ(s.size(), 3u + 255u);
  EXPECT_EQ(s.substr(0, 4), u"12.5");
}

// Every written number takes the buffered form where it can: it must write
// what the decimal expansion of the rounded value writes, byte for byte.
// The table holds values at and beside the halves of the last decimal, whole
// numbers, zeros of both signs, the tiny, the edge of the buffered range
// (100000) and beyond it, in the formats of both units and the widest ones.
// The number kept beside the text must say what the text says: two written
// numbers compare equal exactly when their texts do, a value above zero
// reads above zero, and the rounded integer gives what the text reader
// gives for the text, bit for bit.
TEST(VariablesTest, TheBufferedFormWritesWhatTheDecimalExpansionWrites) {
  std::vector<double> values = {0.0, -0.0, 1e-300, -1e-300, 5e-324, 1e-9, -4e-4, 0.5, -0.5, 1.5, 2.5, 99999.4,
                                99999.5, 99999.9999, 99999.99999, 100000, -100000, 123456.789, 1e15, 1e20, -1e20,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 rng(1213);
  const Byte formats[] = {0, 1, 3, 4, 5, 6, 8, 9, 10, 12};
  for (int k = 0; k < 4000; ++k) {
    const Byte z = formats[rng() % std::size(formats)];
    const double unit = std::pow(10.0, -z);
    const double whole = double(int64_t(rng() % 200000000) - 100000000) * (rng() % 2 ? 1 : 1e-4);
    const double half = (whole + 0.5) * unit;
    values.insert(values.end(), {whole * unit, half, std::nextafter(half, 1e300), std::nextafter(half, -1e300),
                                 std::ldexp(double(int64_t(rng() % 2000000) - 1000000), -int(rng() % 40))});
  }
  TFormattedNumber buffered;
  for (const Byte z : formats) {
    String previous;
    TWrittenNumber previousWritten;
    for (const double value : values) {
      oVariable v;
      v.Value = value;
      v.SizeZa = z;
      const String text = FormatVariableByText(v);
      SCOPED_TRACE(::testing::Message() << value << " with " << int(z) << " decimals, " << ToUtf8(text));
      ASSERT_EQ(FormatVariable(v), text);
      FormatVariableInto(value, z, buffered);
      ASSERT_EQ(String(buffered.Text()), text);
      Int64 units = 0;
      ASSERT_EQ(ShortFormUnits(value, z, units), buffered.InBuffer);
      if (buffered.InBuffer) {
        ASSERT_EQ(units, buffered.Units);
      }
      String appended = u"X";
      AppendFormattedVariable(v, appended);
      ASSERT_EQ(appended, u"X" + text);
      String shortText;
      if (FormatVariableShort(v, shortText)) {
        ASSERT_EQ(shortText, text);
      }
      ASSERT_EQ(WrittenAboveZero(v), TextToFloat(text) > 0);
      const TWrittenNumber written = WrittenNumber(value, z);
      ASSERT_EQ(written == previousWritten, text == previous) << ToUtf8(previous);
      previous = text;
      previousWritten = written;
      if (buffered.InBuffer) {
        const double read = WrittenUnitsToFloat(buffered.Units, z);
        const double byReader = TextSpanToFloat(text);
        ASSERT_EQ(std::memcmp(&read, &byReader, sizeof read), 0);
      }
    }
  }
}

// Two values a move's end held are written alike exactly when their words'
// texts are the same, a missing variable, an undefined value and a text
// writing no word. The pairs lie a fraction of the last decimal, about one,
// two and three units of it, and far apart, around halves, zeros of both
// signs and the edge of the short form (100000), in formats of either
// decimals alike or not.
TEST(VariablesTest, ValuesAreWrittenAlikeExactlyWhenTheirTextsAre) {
  const Byte formats[] = {0, 1, 3, 5, 9, 10, 12};
  const double specials[] = {0.0, -0.0, 99998.99, 99999.4, 99999.5, 100000, -99999.6, 1e20,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  const double offsets[] = {0, 0.3, 0.5, 0.99, 1, 1.01, 1.5, 1.99, 2, 2.01, 2.5, 3, 1000};
  std::mt19937_64 rng(89);
  auto text = [](const THeldValue& h) {
    if (!h.Exists || h.Value == cUndefinedValue || h.Value == cTextVariableValue) return String(u"(no word)");
    oVariable v;
    v.Value = h.Value;
    v.SizeZa = h.SizeZa;
    return FormatVariableByText(v);
  };
  auto expect = [&](const THeldValue& a, const THeldValue& b) {
    SCOPED_TRACE(::testing::Message() << a.Value << " (" << int(a.SizeZa) << ") and " << b.Value << " ("
                                      << int(b.SizeZa) << ")");
    const bool alike = text(a) == text(b);
    ASSERT_EQ(WrittenAlike(a, b), alike);
    ASSERT_EQ(WrittenAlikeFast(a, b), alike);
    ASSERT_EQ(WrittenAlikeFast(b, a), alike);
  };
  for (int k = 0; k < 20000; ++k) {
    const Byte z = formats[rng() % std::size(formats)];
    const double unit = std::pow(10.0, -z);
    const double base = k % 5 == 0 ? specials[rng() % std::size(specials)]
                                   : (double(int64_t(rng() % 2000000) - 1000000) + (rng() % 2 ? 0.5 : 0)) * unit *
                                         (rng() % 3 == 0 ? 1 : 1e-2);
    const double other = base + (rng() % 2 ? 1 : -1) * offsets[rng() % std::size(offsets)] * unit;
    const Byte otherZ = rng() % 8 == 0 ? formats[rng() % std::size(formats)] : z;
    expect({true, base, z}, {true, other, otherZ});
    expect({true, base, z}, {true, std::nextafter(base, 1e300), z});
  }
  for (const double value : {0.0, 5.0, cUndefinedValue, cTextVariableValue})
    for (const double second : {0.0, 5.0, cUndefinedValue, cTextVariableValue})
      for (const bool exists : {true, false}) {
        expect({exists, value, 3}, {true, second, 3});
        expect({exists, value, 3}, {false, second, 5});
      }
}

TEST(VariablesTest, LookupsActOnTheFirstEntryOfANameInAnyCase) {
  CamData = TCamData();
  AddVariable(u"EndZ", 4, 3, 1);
  AddVariable(u"ENDZ", 4, 1, 2);
  AddVariable(u"Other", 4, 0, 7);

  EXPECT_TRUE(VariableExists(u"endz"));
  EXPECT_EQ(IndexOfVariable(u"endZ"), 0);
  SetVariable(u"endz", 9.5);
  EXPECT_EQ(GetVariable(u"EndZ"), 9.5);
  EXPECT_EQ(CamData.Variables[1].Value, 2);   // the second entry is untouched

  DeleteVariable(u"Endz");                    // removes every entry of the name
  ASSERT_EQ(CamData.Variables.size(), 1u);
  EXPECT_EQ(CamData.Variables[0].Name, u"Other");
}

// The name index against a plain scan: tables of every size around the
// index's growth steps, names that differ only in case, repeated names,
// names sharing long prefixes, the empty name, and names beyond ASCII
// (compared exactly: only a..z fold).
TEST(VariablesTest, IndexOfVariableFindsWhatAPlainScanFinds) {
  auto scan = [](std::u16string_view name) -> Integer {
    for (size_t i = 0; i < CamData.Variables.size(); ++i)
      if (SameText(CamData.Variables[i].Name, name)) return static_cast<Integer>(i);
    return -1;
  };
  const std::vector<String> pool = {u"", u"x", u"X", u"EndZ", u"endz", u"ENDZ1", u"StartX", u"StartXA",
                                    u"\u00e4", u"\u00c4", u"a_b", u"A_B", u"Feed", u"feed ", u"1", u"Z"};
  std::mt19937 rng(17);
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 100u, 300u}) {
    CamData = TCamData();
    for (size_t i = 0; i < n; ++i) {
      String name = pool[rng() % pool.size()];
      if (rng() % 3 == 0) name += IntToStr(static_cast<Integer>(rng() % 40));
      AddVariable(name, 4, 3, 0);
    }
    for (int round = 0; round < 2; ++round) {
      for (const String& probe : pool)
        for (const String& name : {probe, probe + u"7", UpperCase(probe), LowerCase(probe) + u"12"})
          ASSERT_EQ(IndexOfVariable(name), scan(name)) << n << " \"" << ToUtf8(name) << "\"";
      // Names changed in place and announced: the index follows them.
      if (!CamData.Variables.empty()) {
        CamData.Variables[0].Name = u"feed";
        CamData.Variables.NamesChanged();
      }
    }
  }
}

TEST(VariablesTest, MissingNamesAreReportedAndNeverAdded) {
  CamData = TCamData();
  EXPECT_EQ(GetVariable(u"Nope"), -99999);
  EXPECT_EQ(IndexOfVariable(u"Nope"), -1);
  SetVariable(u"Nope", 3);
  SetStringVariable(u"Nope", u"x");
  EXPECT_TRUE(CamData.Variables.empty());
}

TEST(VariablesTest, TextVariablesBecomeNumericAgainOnSetVariable) {
  CamData = TCamData();
  AddStringVariable(u"Program", 0, 0, u"");
  EXPECT_EQ(GetVariable(u"Program"), 0);
  SetStringVariable(u"Program", u"1234");
  EXPECT_EQ(GetVariable(u"Program"), cTextVariableValue);
  EXPECT_EQ(CamData.Variables[0].ValueStr, u"1234");
  SetVariable(u"Program", 5);
  EXPECT_EQ(GetVariable(u"Program"), 5);
  EXPECT_FALSE(CamData.Variables[0].VarType);
  AddVariable(u"N", 4, 0, 1);
  EXPECT_TRUE(CamData.Variables[1].VarType);
}

TEST(VariablesTest, RaiseToPowerRoundsTheExponent) {
  EXPECT_EQ(RaiseToPower(10, 0), 1);
  EXPECT_EQ(RaiseToPower(10, 3), 1000);
  EXPECT_EQ(RaiseToPower(2, 2.6), 8);
  EXPECT_EQ(RaiseToPower(10, -2), 1);
}

}  // namespace
