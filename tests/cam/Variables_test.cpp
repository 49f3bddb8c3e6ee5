#include <gtest/gtest.h>

#include "cam/CamData.h"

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
