#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cam/CamData.h"
#include "cam/Template.h"
#include "TemplateInterpreter.h"
#include "support/WorkTimer.h"

namespace {

// 'EndX' = 12.5 and 'EndZ' = -3 with 3 decimals, 'Speed' = 1200 with none,
// the text variable 'Program' = '1234', no 'Feed'.
class TemplateTest : public ::testing::Test {
protected:
  void SetUp() override {
    CamData = TCamData();
    AddVariable(u"EndX", 4, 3, 12.5);
    AddVariable(u"EndZ", 4, 3, -3);
    AddVariable(u"Speed", 4, 0, 1200);
    AddStringVariable(u"Program", 0, 0, u"");
    SetStringVariable(u"Program", u"1234");
  }
};

struct Case {
  const char16_t* line;
  const char16_t* expected;
};

void ExpectAll(const std::initializer_list<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(ExpandTemplateLine(c.line), c.expected) << ToUtf8(c.line);
}

TEST_F(TemplateTest, SubstitutesFormatsAndDropsUndefinedWords) {
  ExpectAll({
      {u"G01 X<EndX> Z<EndZ>", u"G01 X12.5 Z-3"},
      {u"G01 X<EndX> Z<EndZ> F<Feed>", u"G01 X12.5 Z-3"},
      {u"G01 X<Feed> Z<EndZ>", u"G01  Z-3"},      // both blanks stay
      {u"G01 X<endx>", u"G01 X12.5"},              // names in any case
      {u"G96 S<Speed>", u"G96 S1200"},
      {u"O<Program>", u"O1234"},
      {u"<EndX>+<Program>", u"1234"},              // a text ends the expression
      {u"X<2>", u"X2"},
      {u"X<-1.5>", u"X-1.5"},
      {u"X<0>", u""},                              // undefined: the word goes
      {u"Q<-9999999>", u""},
      {u"  G00  ", u"  G00  "},                    // nothing to expand: as written
      {u"  G00 X<EndX>  ", u"G00 X12.5"},          // expanded lines are trimmed
  });
  AddVariable(u"Cut", 4, 3, cUndefinedValue);
  EXPECT_EQ(ExpandTemplateLine(u"G01 C<Cut> X<EndX>"), u"G01  X12.5");
}

TEST_F(TemplateTest, TokenExtentFollowsTheBlankDelimitedWord) {
  ExpectAll({
      {u"X<EndX>*<2>", u"X25"},
      {u"X<EndX>*2", u"X12.5*2"},                  // '*2' is literal text behind the value
      {u"Z<EndZ>-<EndX> X<EndX>", u"Z-15.5 X12.5"},
      {u"X<EndX>*-<2>", u"X-25"},                  // a sign behind an operator
  });
}

TEST_F(TemplateTest, SupplementZeroKeepsTheDecimalsOfTheVariablesUsed) {
  CamData.Setup.SupplementZero = true;
  ExpectAll({
      {u"G01 X<EndX> Z<EndZ>", u"G01 X12.500 Z-3.000"},
      {u"X<EndX>*<2>", u"X25.000"},
      {u"S<Speed>", u"S1200"},
  });
}

// A token of one variable is written without reading its text back: the
// result must be what the reading back and rounding gives, for every count
// of decimals, both settings of the trailing zeros, whole values, values
// with zeros at the end of their decimals, halves and the short form's
// limits.
TEST_F(TemplateTest, OneVariableGivesWhatTheReadBackGives) {
  std::vector<double> values = {0.5,     -0.5,     1,        -1,       3,         20,         0.1,      0.30000000000000004,
                                12.5,    -12.5,    2222.97048, 1e-9,   -4.5e-6,   99999.4,    99999.6,  -99999.99999,
                                100000,  123456.7, 0.000005, 0.0000049, 1.0000000001, 7.25,  -0.04,    10.10101};
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> spread(-3000, 3000);
  for (int k = 0; k < 300; ++k) values.push_back(spread(random));
  for (int k = 0; k < 100; ++k) values.push_back(std::round(spread(random) * 100) / 100);
  for (const bool zeros : {false, true}) {
    CamData.Setup.SupplementZero = zeros;
    for (Byte decimals = 0; decimals <= 10; ++decimals)
      for (const double value : values) {
        CamData.Variables.clear();
        AddVariable(u"V", 4, decimals, value);
        const String formatted = FormatVariable(CamData.Variables[0]);
        TDigitCounts counts;
        MeasureDigits(formatted, counts);
        const String expected =
            counts.IntDigits != 0 || counts.FracDigits != 0 ? FormatResult(counts, formatted) : formatted;
        EXPECT_EQ(EvaluateExpression(u"<V>"), expected)
            << value << " with " << int(decimals) << " decimals, zeros kept: " << zeros;
      }
  }
}

// A number in a token is a variable's name when one is called so: a table
// without such names reads it as a number, one with it takes its value.
TEST_F(TemplateTest, ANameOfDigitsIsLookedUpWhenATableHoldsOne) {
  ExpectAll({{u"X<EndX>*<2> Z<3>", u"X25 Z3"}});
  AddVariable(u"3", 4, 1, 4);
  ExpectAll({{u"X<EndX>*<2> Z<3>", u"X25 Z4.0"}, {u"Z<EndZ>*<3>", u"Z-12"}});
}

TEST_F(TemplateTest, ArithmeticHasTheUsualPrecedenceLeftToRight) {
  const Case cases[] = {
      {u"<8>/<2>*<2>", u"8"},
      {u"<2>-<3>+<4>", u"3"},
      {u"<2>+<3>*<4>", u"14"},
      {u"<10>-<2>-<3>", u"5"},
      {u"<12>/<2>/<3>", u"2"},
      {u"<1>/<3>", u"0.3333333333"},
      {u"<-2>*<-3>", u"6"},
      {u"<1>/<4>", u"0.25"},
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluateExpression(c.line), c.expected) << ToUtf8(c.line);
}

TEST_F(TemplateTest, DivisionByZeroIsAnErrorNamingTheLine) {
  SetVariable(u"Speed", 0);
  try {
    ExpandTemplateLine(u"G01 F<8>/<Speed>");
    FAIL() << "no error";
  } catch (const EExpressionError& e) {
    EXPECT_NE(e.Message().find(u"Division by zero"), String::npos);
    EXPECT_NE(e.Message().find(u"G01 F<8>/<Speed>"), String::npos);
  }
  EXPECT_THROW(EvaluateExpression(u"<EndX>/<EndX>-<EndX>/<Speed>"), EExpressionError);
}

TEST_F(TemplateTest, ConditionsChooseThenOrElse) {
  ExpectAll({
      {u"M03 #(<Speed>;>;0){S<Speed>}", u"M03 S1200"},
      {u"#(<Speed>;=;1200){M08}ELSE{M09}", u"M08"},
      {u"#(<Speed>;=;1201){M08}else{M09}", u"M09"},
      {u"#(<Speed>;>=;1200){A}ELSE{B} rest", u"A rest"},
      {u"#(<Speed>;!=;1200){A}ELSE{B}", u"B"},     // unknown operator: false
      {u"#(1;=;1){ M08 }", u" M08 "},              // blanks inside the braces stay
      {u"(#1 TOOL)", u"("},                        // a '#' consumes the rest
      // A '<' that a later '>' follows opens a term, which names no variable:
      // undefined, it stands in the condition as its number, and "12.5" and
      // that number with no comparison between them hold not.
      {u"#(<EndX>;<;<EndX>){A}", u""},
      {u"X1 #(2;=;2){Y} #(3;=;3){Z}", u"X1 Y #(3;=;3){Z}"},   // only the first '#'
  });
  // The '<' comparison works where no '>' follows it.
  EXPECT_EQ(ExpandTemplateLine(u"#(<Speed>;<;2000){M08}"), u"M08");
  SetVariable(u"Speed", 0);
  ExpectAll({
      {u"M03 #(<Speed>;>;0){S<Speed>}", u"M03 "},  // not trimmed after the condition
      {u"#(<Speed>;=;1200){M08} ELSE{M09}", u" ELSE{M09}"},
  });
}

// An undefined value drops its address word, but never the condition's own
// braces: the rest of the condition would reach the listing as text. A side
// of the condition has no address word; it compares as the undefined number.
TEST_F(TemplateTest, AnUndefinedValueLeavesTheConditionWhole) {
  AddVariable(u"Cut", 4, 3, cUndefinedValue);
  ExpectAll({
      {u"#(<Speed>;=;1200){X<Cut>}ELSE{M09}", u""},
      {u"#(<Speed>;=;1201){X<Cut>}ELSE{M09}", u"M09"},
      {u"#(<Speed>;=;1201){M08}ELSE{X<Cut>} M05", u" M05"},
      {u"#(<Speed>;=;1200){G00 X<Cut> Z<EndZ>}", u"G00  Z-3"},
      {u"#(<Cut>;=;1200){M08}ELSE{M09}", u"M09"},
      {u"#(<Speed>;=;<Cut>){M08}ELSE{M09}", u"M09"},
      {u"#(0;>;<Cut>){M08}ELSE{M09}", u"M08"},
      {u"#(<Cut>;>=;-9999999){M08}ELSE{M09}", u"M08"},
      // A line without a condition keeps the word up to its last blank.
      {u"G01 {X<Cut>}", u"G01 }"},
  });
}

TEST(TemplateRoutinesTest, HelpersFollowTheirRules) {
  EXPECT_EQ(DropLastWord(u"G01 X"), u"G01 ");
  EXPECT_EQ(DropLastWord(u"X"), u"");
  String s = u"{M08}";
  StripBraces(s);
  EXPECT_EQ(s, u"M08");
  s = u"";
  StripBraces(s);
  EXPECT_EQ(s, u"");
  EXPECT_EQ(CountOperators(u"-1+2*3/4"), 4);
  EXPECT_FALSE(EvaluateCondition(u"#("));
  EXPECT_TRUE(EvaluateCondition(u"#(2,5;=;2.5)"));
  EXPECT_TRUE(EvaluateCondition(u"#(1;>)"));      // a missing part reads as 0
}

TEST_F(TemplateTest, SubstitutedTextIsNeverReadAgain) {
  // A program number or a file name holding '<', '>', '#' or braces is text.
  SetStringVariable(u"Program", u"1<2");
  EXPECT_EQ(ExpandTemplateLine(u"O<Program>"), u"O1<2");
  SetStringVariable(u"Program", u"<EndX>");
  EXPECT_EQ(ExpandTemplateLine(u"O<Program> X<EndX>"), u"O<EndX> X12.5");
  AddStringVariable(u"FileName", 0, 0, u"");
  SetStringVariable(u"FileName", u"part#1 (a;=;a){x}");
  EXPECT_EQ(ExpandTemplateLine(u"(<FileName>)"), u"(part#1 (a;=;a){x})");
  SetStringVariable(u"FileName", u"a}b)c");
  EXPECT_EQ(ExpandTemplateLine(u"#(<Speed>;>;0){N<FileName>}ELSE{E}"), u"Na}b)c");
}

TEST_F(TemplateTest, AnOpenAngleWithoutEndStaysLiteral) {
  ExpectAll({
      {u"A<B", u"A<B"},
      {u"G01 X<EndX> (A<B", u"G01 X12.5 (A<B"},
      {u"<", u"<"},
      {u"X<EndX> <<<", u"X12.5 <<<"},
  });
}

// Random and hostile lines over the characters the language gives meaning
// to, with values that hold the same characters: every line expands, the
// output never grows beyond the line and its values, and all of it runs in
// well under the test's time limit.
TEST(TemplateTerminationTest, AnyLineExpandsInBoundedTime) {
  CamData = TCamData();
  const String alphabet = u"<<<>>>##(){};;=*/+-- XELSEA019.,";
  std::mt19937 rng(20261212);
  auto randomText = [&](size_t maxLen) {
    String s;
    const size_t n = rng() % (maxLen + 1);
    for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  const char16_t* names[] = {u"A", u"X", u"E", u"1<2", u"#"};
  for (const char16_t* n : names) AddStringVariable(n, 0, 0, u"");
  AddVariable(u"N", 4, 3, 0);
  AddVariable(u"Z", 4, 0, 0);

  const kestrane_test::WorkTimer start;
  size_t errors = 0;
  for (int round = 0; round < 20000; ++round) {
    size_t maxValue = 0;
    for (const char16_t* n : names) {
      String v = randomText(12);
      maxValue = std::max(maxValue, v.size());
      SetStringVariable(n, v);
    }
    SetVariable(u"N", (int(rng() % 2001) - 1000) / 7.0);
    SetVariable(u"Z", int(rng() % 3));
    String line = randomText(60);
    // Splice in real tokens now and then.
    if (rng() % 2) line.insert(rng() % (line.size() + 1), u"<A>");
    if (rng() % 2) line.insert(rng() % (line.size() + 1), u"<N>/<Z>");
    if (rng() % 2) line.insert(rng() % (line.size() + 1), u"#(<N>;<;0){<X>}ELSE{<E>}");
    try {
      const String out = ExpandTemplateLine(line);
      ASSERT_LE(out.size(), line.size() * (maxValue + 25) + 25) << ToUtf8(line);
    } catch (const EExpressionError&) {
      ++errors;
    }
  }
  EXPECT_GT(errors, 0u);   // the division by zero did come up

  // Long hostile lines: thousands of openings, tokens and conditions.
  const String hostile[] = {String(100000, u'<'), String(50000, u'<') + String(50000, u'>'),
                            [] {
                              String s;
                              for (int i = 0; i < 20000; ++i) s += u"X<A> ";
                              return s;
                            }(),
                            [] {
                              String s;
                              for (int i = 0; i < 20000; ++i) s += u"<Q>";
                              return s;
                            }(),
                            String(100000, u'#') + u"(" + String(1000, u'{')};
  for (const String& line : hostile) {
    SetStringVariable(u"A", u"<A>#<A>");
    EXPECT_NO_THROW(ExpandTemplateLine(line));
  }
  EXPECT_LT(start.Elapsed(), std::chrono::seconds(60));
}

// What an expansion gives: the line, or the error it raised.
std::string Outcome(const std::function<String()>& expand) {
  try {
    return "line: " + ToUtf8(expand());
  } catch (const EExpressionError& e) {
    return "expression error: " + ToUtf8(e.Message());
  } catch (const EUnknownVariable& e) {
    return "unknown variable: " + ToUtf8(e.Message());
  }
}

std::string Compiled(const String& line) {
  return Outcome([&] { return ExpandTemplateLine(line); });
}

std::string Interpreted(const String& line) {
  return Outcome([&] { return template_test::InterpretTemplateLine(line); });
}

// The lines as a definition file holds them: every kind of token, number
// format, undefined value, condition and error, run through their plans and
// read as written side by side, twice (the second time on the slots the
// first filled), with the trailing zeros kept and cut.
TEST_F(TemplateTest, CompiledLinesGiveWhatTheLineReadAsWrittenGives) {
  AddVariable(u"Wide", 4, 4, 123456.7);      // beyond the short form
  AddVariable(u"Tiny", 4, 3, 1e-9);          // rounds to zero
  AddVariable(u"Many", 4, 12, 0.1);          // beyond ten decimals
  AddVariable(u"Whole", 4, 1, 7);
  AddVariable(u"Cut", 4, 3, cUndefinedValue);
  AddVariable(u"Zero", 4, 0, 0);
  AddVariable(u"Facing", 4, 0, 0);
  AddStringVariable(u"Undefined", 0, 0, u"");
  SetStringVariable(u"Undefined", cUndefinedResult);
  AddStringVariable(u"Empty", 0, 0, u"");
  SetStringVariable(u"Empty", u"");
  // Texts that spell the condition's own marks.
  AddStringVariable(u"Else", 0, 0, u"");
  SetStringVariable(u"Else", u"else");
  AddStringVariable(u"Se", 0, 0, u"");
  SetStringVariable(u"Se", u"SE");
  AddStringVariable(u"Brace", 0, 0, u"");
  SetStringVariable(u"Brace", u"12}");
  const char16_t* lines[] = {
      u"G01 X<EndX> Z<EndZ> F<Feed> S<Speed>",
      u"G01 X<EndX>*<2> Z<EndZ>-<EndX> A<EndZ>*-<2>",
      u"X<EndX>*2 Z<endz>",
      u"X<Wide>+<Tiny> Y<Tiny> Z<Many> W<Whole> V<Whole>*<3> U<Many>*<3>",
      u"Q<Cut> X<EndX>",
      u"C<Cut>",
      u"G01 C<Cut>*<2> X<EndX>",
      u"O<Program>",
      u"<EndX>+<Program>",
      u"N<Undefined> X<EndX>",
      u"X<0> Y<-1.5> Z<2>",
      u"Q<-9999999>",
      u"F<8>/<Speed> G<1>/<3> H<2>*<3>/<4>-<EndZ> I<8>/<2>*<2> J<2>-<3>+<4>",
      u"X<EndX>*<2x> Z<EndZ>-<EndX>+<1,5> A<EndX>*<EndZ>*<1.5.1>",
      u"G01 F<8>/<Zero>",
      u"#(1;=;1){F<EndX>/<EndX>-<EndX>/<Zero>}",
      u"M03 #(<Speed>;>;0){S<Speed>}",
      u"M03 #(<Zero>;>;0){S<Speed>}",
      u"#(<Speed>;=;1200){M08}ELSE{M09}",
      u"#(<Speed>;=;1201){M08}else{M09}",
      u"#(<Speed>;=;1200){M08} ELSE{M09}",
      u"#(<Speed>;>=;1200){A}ELSE{B} rest",
      u"#(<Speed>;!=;1200){A}ELSE{B}",
      u"#(<Cut>;=;0){A}ELSE{B}",
      u"G00 #(<Cut>;=;0){A}ELSE{B}",
      u"(#1 TOOL)",
      u"X1 #(2;=;2){Y} #(3;=;3){Z}",
      u"#(<EndX>;<;<EndX>){A}",
      u"#(<Speed>;<;2000){M08}",
      u"#(1;=;1){ M08 }",
      u"#(1;=;1){M08",
      u"#(1;=;2){M08}ELSE{M09",
      u"#( <EndX>-<EndZ> ;>; 0 ){G00 X<EndX>*<2> }ELSE{G00 Z<EndZ>}",
      u"#(1;=;1){G00 X<EndX>*<2>}",
      u"#(<Facing>;=;1){G01 X<EndX>*<2> Z<EndZ> F<Feed>}ELSE{G01 X<EndX>*<2> Z<EndZ> A<EndZ>*<2> F<Feed>}",
      u"#(<Program>;=;1234){<Program>}",
      // Conditions whose branch not taken holds what the line as a whole
      // must still say: an error, an undefined or empty value, values that
      // split an ELSE, tokens between the condition and its branch.
      u"  #(<Speed>;=;1200){ X<EndX> }ELSE{ Y<Wide>/<Zero> }  ",
      u"#(<Speed>;=;1201){ X<EndX>/<Zero> }ELSE{ Y<Wide> }",
      u"#(<Speed>;=;1200)<EndZ>{X<EndX>}ELSE{Q<Cut> Y<EndZ>} <EndX> ",
      u"#(<Speed>;=;1200){X<EndX>}ELSE{Y<Empty> Z<EndZ>} W<Whole>",
      u"#(<Speed>;=;1200){X<EndX>}EL<Empty>SE{Y<EndZ>}",
      u"#(<Speed>;=;1200){X<EndX>}EL<Whole>SE{Y<EndZ>}",
      // A value that spells ELSE, or the end of it, is no ELSE; nor is a
      // brace a value ends in the end of a branch. Each with and without a
      // value that leaves the plan (an undefined one).
      u"#(<Speed>;=;1201){X<EndX>}<Else>{Y<EndZ>}",
      u"#(<Speed>;=;1201){X<EndX>}<Else>{Y<EndZ>} Q<Cut>",
      u"#(<Speed>;=;1201){X<EndX>}EL<Se>{Y<EndZ>} Q<Cut>",
      u"#(<Speed>;=;1200){ O<Brace>",
      u"#(<Speed>;=;1200){ O<Brace> Q<Cut>",
      u"#(<Speed>;=;1201){A}ELSE{ O<Brace>",
      u"#(<Speed>;=;1200){ O<Brace>}ELSE{B} Q<Cut>",
      u"#(<Speed>;=;1200){O<Brace>",   // one token to the word's end
      // A branch left open runs to the line's end, with its tokens.
      u"#(<Speed>;=;1200){ X<EndX> Z<EndZ>",
      u"#(<Speed>;=;1200){ X<EndX> Q<Cut> Z<EndZ>",
      u"#(<Speed>;=;1201){ X<EndX>}ELSE{ Z<EndZ>",
      u"#(<Speed>;=;1200",
      u"#(<Speed>;=;1200 X<EndX>",
      u"X<EndX> #(<Speed>;<;1){A<Program>}ELSE{B<EndZ>} C<Cut>",
      u"#(<Speed>;>;1){A<Undefined>}ELSE{B<EndZ>}  ",
      u"#(<EndX>;>;<Wide>){A<EndX>*<2> B<Tiny>}ELSE{C<Whole> D<Many>}",
      u"#(<Speed>;=;1200){X<Nothing>}ELSE{Y<EndZ>}",
      u"  G00  ",
      u"  G00 X<EndX>  ",
      u"A<B",
      u"G01 X<EndX> (A<B",
      u"<",
      u"X<EndX> <<<",
      u"<EndX>x<2>y>",
      u"<<EndX>>",
      u"",
  };
  for (const bool zeros : {false, true}) {
    CamData.Setup.SupplementZero = zeros;
    for (const char16_t* line : lines)
      for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(Compiled(line), Interpreted(line)) << ToUtf8(line) << ", zeros kept: " << zeros << ", pass " << pass;
  }
}

// A joined token's operands taken from their rounded integers: the digits
// their texts would have before and behind the point (a sign, one integer
// digit or five, no decimals or nine) shape the result as the texts do. The
// same lines written again after the value, its decimals or the kept zeros
// changed write what changed. A variable times a whole number, written from
// the product of its digits, writes what the text does on either side of
// the size and the factor up to which it is.
TEST_F(TemplateTest, JoinedTokensOfAnySignAndSizeGiveWhatTheTextGives) {
  AddVariable(u"V", 4, 0, 0);
  AddVariable(u"W", 4, 2, 7.25);
  const double values[] = {-99999.4, -12345.678, -10, -9.9996, -0.0004, -0.0, 0, 0.0004, 0.5, 9.99, 10, 99.5,
                           511.9999995, 512, -512.0000004, 1.0239999, -1.024, 12345.678, 99999.4};
  const std::vector<String> lines = {u"X<V>*<2> Y<V>+<W> Z<1>-<V>", u"A<W>-<V> B<V>*<V> C<V>/<4>", u"#(<V>;>;0){P<V>*<2>}ELSE{Q<V>*<3>}",
                                   u"S<V> T<W>", u"#(<W>;>;0){S<V>}ELSE{T<V>}",
                                   u"D<V>*<-2> E<V>*<1000> F<V>*<-1000> G<V>*<1001> H<V>*<02> I<V>*<2.0> J<V>*<-0>"};
  for (const double value : values) {
    SetVariable(u"V", value);
    for (const Byte decimals : {0, 1, 3, 5, 9}) {
      CamData.Variables[static_cast<size_t>(IndexOfVariable(u"V"))].SizeZa = decimals;
      for (const bool zeros : {false, true}) {
        CamData.Setup.SupplementZero = zeros;
        for (const String& line : lines)
          EXPECT_EQ(Compiled(line), Interpreted(line))
              << ToUtf8(line) << " with V = " << value << " to " << int(decimals) << " decimals, zeros kept: " << zeros;
      }
    }
  }
}

// A plan keeps where its variables stood only while the table's names stay
// as they were: a variable added, removed or moved is found where it is now.
TEST_F(TemplateTest, CompiledLinesFollowTheTableAsItChanges) {
  const String line = u"G01 X<EndX> Z<EndZ> Q<Q>";
  EXPECT_EQ(ExpandTemplateLine(line), u"G01 X12.5 Z-3");
  AddVariable(u"Q", 4, 1, 2);
  EXPECT_EQ(ExpandTemplateLine(line), u"G01 X12.5 Z-3 Q2.0");
  DeleteVariable(u"Q");
  EXPECT_EQ(ExpandTemplateLine(line), u"G01 X12.5 Z-3");

  // A table of as many entries, its names in another order.
  oVariables swapped = CamData.Variables;
  std::swap(swapped[0], swapped[1]);
  CamData.Variables = swapped;
  SetVariable(u"EndX", 1);
  EXPECT_EQ(ExpandTemplateLine(line), u"G01 X1 Z-3");

  // A first entry of a name put in front of the one the plan found.
  CamData.Variables.insert(CamData.Variables.begin(), oVariable{u"ENDZ", 4, 1, 5, String(), true});
  EXPECT_EQ(ExpandTemplateLine(line), u"G01 X1 Z5.0");

  // A table the generator kept and gave back.
  const oVariables kept = CamData.Variables;
  DeleteVariable(u"EndZ");
  EXPECT_EQ(ExpandTemplateLine(line), u"G01 X1");
  CamData.Variables = kept;
  EXPECT_EQ(ExpandTemplateLine(line), u"G01 X1 Z5.0");
}

// The lines of a definition file are planned when it is loaded and found
// by where they lie in the macro table. A line changed where it lies (or
// another table put where the loaded one was) is expanded as it reads now,
// never through the plan of the line that lay there.
TEST_F(TemplateTest, LoadedLinesExpandAsTheyReadNow) {
  CamData.PosFileName = u"lathe.pos";
  CamData.PosLines = std::vector<String>{u"BeginMacro", u"StartCode", u"G00 X<EndX>*<2> Z<EndZ>",
                                         u"#(<Speed>;>;1000){M03 S<Speed> }ELSE{M05}", u"(PROGRAM <Program>)", u"End"};
  ParsePostProcessor();
  ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
  ASSERT_EQ(CamData.Macros.size(), 1u);
  std::vector<String>& body = CamData.Macros[0].body;
  ASSERT_EQ(body.size(), 3u);
  for (const String& line : body) EXPECT_EQ(Compiled(line), Interpreted(line)) << ToUtf8(line);
  EXPECT_EQ(ExpandTemplateLine(body[0]), u"G00 X25 Z-3");
  EXPECT_EQ(ExpandTemplateLine(body[1]), u"M03 S1200 ");

  const Char* place = body[0].data();
  body[0].assign(u"G01 Z<EndZ>");
  ASSERT_EQ(body[0].data(), place);
  EXPECT_EQ(ExpandTemplateLine(body[0]), u"G01 Z-3");
  SetVariable(u"Speed", 900);
  EXPECT_EQ(ExpandTemplateLine(body[1]), u"M05");
}

// Lines written alike in several macros are planned once: each expands
// with the values of its own moment, and a line changed in one macro
// leaves the other macro's line reading as it did.
TEST_F(TemplateTest, LinesWrittenAlikeInSeveralMacrosExpandEachAsItReads) {
  CamData.PosFileName = u"lathe.pos";
  CamData.PosLines = std::vector<String>{u"BeginMacro", u"First",  u"M03 S<Speed>", u"G00 X<EndX>",  u"End",
                                         u"BeginMacro", u"Second", u"G00 X<EndX>",  u"M03 S<Speed>", u"End"};
  ParsePostProcessor();
  ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
  ASSERT_EQ(CamData.Macros.size(), 2u);
  std::vector<String>& first = CamData.Macros[0].body;
  std::vector<String>& second = CamData.Macros[1].body;
  EXPECT_EQ(ExpandTemplateLine(first[0]), u"M03 S1200");
  SetVariable(u"Speed", 800);
  EXPECT_EQ(ExpandTemplateLine(second[1]), u"M03 S800");
  EXPECT_EQ(ExpandTemplateLine(first[0]), u"M03 S800");
  SetVariable(u"EndX", 4);
  EXPECT_EQ(ExpandTemplateLine(second[0]), u"G00 X4");

  first[1].assign(u"G01 Z<EndZ>");
  EXPECT_EQ(ExpandTemplateLine(first[1]), u"G01 Z-3");
  EXPECT_EQ(ExpandTemplateLine(second[0]), u"G00 X4");
  SetVariable(u"EndX", 2.5);
  EXPECT_EQ(ExpandTemplateLine(second[0]), u"G00 X2.5");
}

// A loaded line is planned when it is first written: one changed in place
// before that expands as it reads then, and a line of a text already
// planned elsewhere, or changed after its plan was made, is never written
// through the plan of another text.
TEST_F(TemplateTest, LoadedLinesArePlannedAsTheyReadWhenFirstWritten) {
  CamData.PosFileName = u"lathe.pos";
  CamData.PosLines = std::vector<String>{u"BeginMacro", u"First",  u"M03 S<Speed>", u"G00 X<EndX>", u"End",
                                         u"BeginMacro", u"Second", u"G01 Z<EndZ>",  u"G01 X<EndX>", u"End"};
  ParsePostProcessor();
  ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
  std::vector<String>& first = CamData.Macros[0].body;
  std::vector<String>& second = CamData.Macros[1].body;
  // Changed where they lie, as the table would see them.
  auto change = [](String& line, const char16_t* text) {
    const Char* place = line.data();
    line.assign(text);
    ASSERT_EQ(line.data(), place);
  };

  change(first[0], u"G00 Z<EndZ>");           // never written before
  EXPECT_EQ(ExpandTemplateLine(first[0]), u"G00 Z-3");
  change(second[1], u"G00 X<EndX>");          // the text of first[1], unplanned yet
  EXPECT_EQ(ExpandTemplateLine(second[1]), u"G00 X12.5");
  EXPECT_EQ(ExpandTemplateLine(first[1]), u"G00 X12.5");
  change(second[1], u"G00 Z<EndZ>");          // changed after its plan was made
  EXPECT_EQ(ExpandTemplateLine(second[1]), u"G00 Z-3");
  EXPECT_EQ(ExpandTemplateLine(second[0]), u"G01 Z-3");
  change(second[1], u"G01 X<EndX>");
  EXPECT_EQ(ExpandTemplateLine(second[1]), u"G01 X12.5");
  SetVariable(u"EndX", 7);
  EXPECT_EQ(ExpandTemplateLine(first[1]), u"G00 X7");
}

// Random lines over the characters the language gives meaning to, with
// values that hold them too: the plan and the line read as written agree
// on every one, errors included.
TEST(TemplateAgreementTest, RandomLinesExpandAlikeCompiledAndReadAsWritten) {
  CamData = TCamData();
  const String alphabet = u"<<<>>>##(){};;=*/+-- XELSEA019.,";
  std::mt19937 rng(20261213);
  auto randomText = [&](size_t maxLen) {
    String s;
    const size_t n = rng() % (maxLen + 1);
    for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  const char16_t* texts[] = {u"A", u"E", u"#"};
  for (const char16_t* n : texts) AddStringVariable(n, 0, 0, u"");
  AddVariable(u"N", 4, 3, 0);
  AddVariable(u"Z", 4, 0, 0);
  AddVariable(u"X", 4, 1, 0);
  for (int round = 0; round < 5000; ++round) {
    for (const char16_t* n : texts) SetStringVariable(n, randomText(8));
    SetVariable(u"N", (int(rng() % 2001) - 1000) / 7.0);
    SetVariable(u"Z", int(rng() % 3));
    SetVariable(u"X", rng() % 5 == 0 ? cUndefinedValue : (int(rng() % 2001) - 1000) / 3.0);
    CamData.Setup.SupplementZero = rng() % 2;
    String line = randomText(40);
    if (rng() % 2) line.insert(rng() % (line.size() + 1), u"<A>");
    if (rng() % 2) line.insert(rng() % (line.size() + 1), u" X<N>*<2>-<X> ");
    if (rng() % 2) line.insert(rng() % (line.size() + 1), u"<N>/<Z>");
    if (rng() % 2) line.insert(rng() % (line.size() + 1), u"#(<N>;>;<X>){ X<X>}ELSE{ <E>}");
    ASSERT_EQ(Compiled(line), Interpreted(line)) << ToUtf8(line);
  }
}

// Tokens of terms joined by operators, the usual arithmetic of a move line
// ('<EndX>*<2>'), over values and decimals that put results next to the
// boundaries of their rounding: halves at the last decimal, values just
// beside them, wide and tiny values, literal numbers and their signs. The
// plan's arithmetic on numbers gives what the text's arithmetic gives.
TEST(TemplateAgreementTest, JoinedArithmeticGivesWhatTheTextGives) {
  CamData = TCamData();
  AddVariable(u"A", 4, 3, 0);
  AddVariable(u"B", 4, 3, 0);
  AddVariable(u"C", 4, 0, 0);
  std::mt19937_64 rng(77);
  auto value = [&]() -> double {
    const double base[] = {1e-9, 0.0005, 0.5, 2.5, 12.5, 99.9995, 1234.5675, 65535.9999, 65536.0001, 123456.789};
    switch (rng() % 5) {
      case 0: return (int(rng() % 200001) - 100000) / 1000.0;
      case 1: return (int(rng() % 20001) - 10000) / 8.0;
      case 2: return base[rng() % std::size(base)] * (rng() % 2 ? 1 : -1);
      case 3: return (int(rng() % 2000001) - 1000000) / 1e6 + (rng() % 2 ? 5e-11 : -5e-11);
      default: return std::ldexp(double(int64_t(rng() % 2000000) - 1000000), -int(rng() % 30));
    }
  };
  const char16_t* literals[] = {u"<2>", u"<-1.5>", u"<0.001>", u"<3>", u"<10>", u"<7.25>"};
  const char16_t* names[] = {u"<A>", u"<B>", u"<C>"};
  const Char operators[] = {u'*', u'/', u'+', u'-'};
  for (int round = 0; round < 20000; ++round) {
    for (const char16_t* n : {u"A", u"B", u"C"}) {
      DeleteVariable(n);
      AddVariable(n, 4, static_cast<Byte>(rng() % 11), value());
    }
    CamData.Setup.SupplementZero = rng() % 2;
    String line = u"X";
    const size_t terms = 2 + rng() % 3;
    for (size_t k = 0; k < terms; ++k) {
      if (k > 0) line += operators[rng() % std::size(operators)];
      line += rng() % 3 == 0 ? literals[rng() % std::size(literals)] : names[rng() % std::size(names)];
    }
    ASSERT_EQ(Compiled(line), Interpreted(line))
        << ToUtf8(line) << " A=" << GetVariable(u"A") << " B=" << GetVariable(u"B") << " C=" << GetVariable(u"C");
  }
}

// Move lines written one after another, as a run writes them, while their
// values, their decimals, the kept zeros and a condition's terms change
// from line to line: every line gives what the line read as written gives.
// The values lie where the writing of a number turns: halves of the last
// decimal, zero and negative zero, products beside the bounds within which
// they are written from their digits, values too wide for the short form,
// undefined values and texts.
TEST(TemplateAgreementTest, MoveLinesWrittenLineAfterLineGiveWhatTheTextGives) {
  CamData = TCamData();
  const struct {
    const char16_t* name;
    Byte decimals;
  } variables[] = {{u"EndX", 5}, {u"EndZ", 5}, {u"EndA", 5}, {u"Rad", 3}, {u"Feed", 8}, {u"Speed", 0}, {u"Facing", 0}};
  for (const auto& v : variables) AddVariable(v.name, 4, v.decimals, 1);
  const String lines[] = {
      u"#(<Facing>;=;1){G01 X<EndX>*<2> Z<EndZ> A<EndA> F<Feed>}ELSE{G01 X<EndX>*<2> Z<EndZ> A<EndA>*<2> F<Feed>}",
      u"G01 X<EndX>*<2> Z<EndZ> F<Feed>",
      u"G03 X<EndX>*<2> Z<EndZ> R<Rad> F<Feed> S<Speed>",
      u"  G00 X<EndX>*<-3> Z<EndZ>*<1000> A<EndA>*<7>  ",
      u" N<Speed> #(<EndA>;>;<EndX>){ X<EndX> }ELSE{ Z<EndZ>*<2> } F<Feed> ",
      u"#( <EndX>*<2> ;>=; <EndZ> ){G01 X<EndX>*<2> }ELSE{G01 Z<EndZ> }",
      u"#(<Facing>;=;1)<Speed>{X<EndX>*<2>}ELSE{Z<EndZ>} A<EndA>",
      u"#(<Facing>;=;0){X<EndX>*<2> Z<EndZ>*<3>}ELSE{X<EndX>*<1>+<EndA>} F<Feed>",
  };
  std::mt19937_64 rng(31);
  auto value = [&]() -> double {
    const double sign = rng() % 2 ? 1 : -1;
    const double unit = std::pow(10.0, -double(rng() % 6));
    switch (rng() % 9) {
      case 0: return 0;
      case 1: return -0.0;
      case 2: return cUndefinedValue;
      case 3: return sign * ((int(rng() % 200001)) * unit + unit / 2);            // a half of a decimal
      case 4: return sign * (511.99 + int(rng() % 2001) * 1e-5);                  // twice it near 1024
      case 5: return sign * (99999.0 + int(rng() % 2000) * 0.5);                  // about the short form's end
      case 6: return sign * std::ldexp(double(rng() % 1000000), -int(rng() % 24));
      default: return sign * int(rng() % 2000001) / 1000.0;
    }
  };
  const Byte decimals[] = {0, 1, 2, 3, 5, 8, 9, 10};
  for (int round = 0; round < 6000; ++round) {
    for (const auto& v : variables) {
      if (rng() % 2) continue;
      if (rng() % 16 == 0)
        CamData.Variables[static_cast<size_t>(IndexOfVariable(v.name))].SizeZa = decimals[rng() % std::size(decimals)];
      if (rng() % 40 == 0)
        SetStringVariable(v.name, rng() % 2 ? u"12" : u"");
      else
        SetVariable(v.name, String(v.name) == u"Facing" ? double(rng() % 2) : value());
    }
    if (rng() % 8 == 0) CamData.Setup.SupplementZero = !CamData.Setup.SupplementZero;
    for (const String& line : lines) {
      std::string values;
      for (const auto& v : variables) {
        const oVariable& entry = CamData.Variables[static_cast<size_t>(IndexOfVariable(v.name))];
        values += " " + ToUtf8(entry.Name) + "=" + std::to_string(entry.Value) + "/" + std::to_string(entry.SizeZa);
      }
      ASSERT_EQ(Compiled(line), Interpreted(line))
          << ToUtf8(line) << " in round " << round << values << ", zeros kept: " << CamData.Setup.SupplementZero;
    }
  }
}

// A token of the branch not taken is left unwritten only where it surely
// gives a value: a product that comes to the undefined value's text
// (-3333333 times 3) at the start of its branch cuts the line back to its
// last blank, within the condition, and a line written again with the same
// values (the direct way, on the decision kept) must give the same. Values
// beside the bounds a token left out is held to, the variable alone and in
// a product in the same branch.
TEST(TemplateAgreementTest, ATokenOfTheBranchNotTakenSpoilsTheLineWrittenAgain) {
  const String lines[] = {
      u"#(<Facing>;=;1 ){X<EndX>*<3> Y1}ELSE{G01 Z<EndZ>}",
      u"#(<Facing>;=;1 ){X<EndX> A<EndX>*<3> }ELSE{G01 Z<EndZ>}",
      u"#(<Facing>;=;1 ){A<EndX>*<3> X<EndX> }ELSE{G01 Z<EndZ>} F<Feed>",
      u"#(<Facing>;=;0 ){G01 Z<EndZ>}ELSE{X<EndX>*<-3> Y1}",
  };
  for (const double x : {12.5, 2999.5, 3000.5, 999999.5, 1000000.5, -3333333.0, 3333333.0, -9999999.0}) {
    for (const String& line : lines) {
      CamData = TCamData();
      AddVariable(u"EndX", 4, 3, x);
      AddVariable(u"EndZ", 4, 3, -3);
      AddVariable(u"Feed", 4, 2, 0.25);
      AddVariable(u"Facing", 4, 0, line.find(u";=;0") == String::npos ? 0 : 1);
      const std::string expected = Interpreted(line);
      for (int again = 0; again < 3; ++again) ASSERT_EQ(Compiled(line), expected) << ToUtf8(line) << " with " << x;
    }
  }
}

// A term joined to a token within its word but not at its end ('<HomeX>*<2>'
// before a '}') would reach the listing as text ('X12.5*2'); the definition
// file is refused at load, naming the line. An expression that ends its
// word, and literal text behind a value, stay as they are.
TEST(TemplateLoadTest, AnExpressionCutShortByItsWordRefusesTheDefinitionFile) {
  const struct {
    const char16_t* line;
    const char16_t* error;   // empty: none
  } cases[] = {
      {u"#(<Facing>;=;1){G00 X<HomeX>*<2>}", u"lathe.pos, line 4: the expression \"<HomeX>*<2>\" is followed by \"}\""},
      {u"(AT X<HomeX>*<2>-<1>)", u"lathe.pos, line 4: the expression \"<HomeX>*<2>-<1>\" is followed by \")\""},
      {u"#(<HomeX>-<1>;>;0){M08}", u"lathe.pos, line 4: the expression \"<HomeX>-<1>\" is followed by \";>;0){M08}\""},
      {u"#(<Facing>;=;1){G00 X<HomeX>*<2> }", u""},
      {u"#(1;=;1){G00 X<HomeX>*2}", u""},
      {u"G00 X<HomeX>*<2> Z<HomeZ>-<1>", u""},
      {u"#(<Facing>;=;1){G00 X<HomeX>}ELSE{G00 Z<HomeZ>}", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    CamData = TCamData();
    CamData.PosFileName = u"lathe.pos";
    CamData.PosLines = std::vector<String>{u"BeginMacro", u"StartCode", u"%", c.line, u"End"};
    ParsePostProcessor();
    if (*c.error == 0) {
      EXPECT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
      continue;
    }
    ASSERT_EQ(CamData.PosErrors.size(), 1u);
    EXPECT_EQ(CamData.PosErrors[0].find(c.error), 0u) << ToUtf8(CamData.PosErrors[0]);
  }
}

}  // namespace
