// The program frame of the NC generator: numbering, left-out repetitions,
// the last line, the published names, the layer copies and how a generation
// reports that it did not complete.
#include "NCTestSupport.h"
#include "core/Language.h"

#include "cam/Variables.h"

using namespace nc_test;

namespace {

const oLCObject kFlat = {Line(0, 10, 10, 10), Line(10, 10, 20, 10), Line(20, 10, 25, 20)};

struct FrameCase {
  const char* name;
  std::string header;   // header lines of the definition file
  std::string start;    // body of StartCode
  std::string end;      // body of EndCode
  std::vector<String> expected;
};

TEST(NCFrame, NumberingRepetitionsAndTheLastLine) {
  const FrameCase cases[] = {
      {"numbered from the second line", "Number Y\nSequence_N 10 5\nLast#? Y\n", "G90\nG00 X0\nM03\n", "M30\n",
       Lines({u"G90", u"N10 G00 X0", u"N15 M03", u"N20 M30"})},
      {"first line numbered too", "First#? Y\nLast#? Y\n", "G90\n", "M30\n", Lines({u"N10 G90", u"N15 M30"})},
      {"a repeated line is left out and takes no number", "Sequence_N 10 5\nLast#? Y\n",
       "G90\nG01 X5 F1\nG01 X5 F1\nG01 X5 F1\nG01 X6 F1\n", "G01 X6 F1\nM30\n", Lines({u"G90", u"N10 G01 X5 F1", u"N15 G01 X6 F1", u"N20 M30"})},
      {"a change of motion with the same coordinates stays", "Number N\n", "G00 X5\nG01 X5 F1\n", "M30\n",
       Lines({u"G00 X5", u"G01 X5 F1", u"M30"})},
      {"the same words with another comment", "Last#? Y\n", "G90\nG00 X5 (N5)\nG00 X5 (N6)\n", "M30\n",
       Lines({u"G90", u"N10 G00 X5 (N5)", u"N15 G00 X5 (N6)", u"N20 M30"})},
      {"the last line loses its number", "Last#? N\n", "G90\nG00 X0\n", "M30\n",
       Lines({u"G90", u"N10 G00 X0", u"M30"})},
      {"without numbering the last line keeps every word", "Number N\nLast#? N\n", "G90\n", "G00 X0 Z0\n",
       Lines({u"G90", u"G00 X0 Z0"})},
      {"blank and emptied lines take no number", "Last#? Y\n", "G90\n   \nX<0>\nG00 X1\n", "M30\n",
       Lines({u"G90", u"N10 G00 X1", u"N15 M30"})},
      {"a single unnumbered line stays whole", "Last#? N\n", "G90 G21\n", "", Lines({u"G90 G21"})},
      {"letter and steps of the post-processor", "Letter n\nSequence_N 100 1\nLast#? Y\n", "G90\nG94\n", "M30\n",
       Lines({u"G90", u"n100 G94", u"n101 M30"})},
  };
  for (const FrameCase& c : cases) {
    LoadPos(c.header + "BeginMacro\nStartCode\n" + c.start + "End\nBeginMacro\nEndCode\n" + c.end + "End\n");
    const Generated g = Generate({}, Layers(kFlat));
    EXPECT_EQ(g.Lines, c.expected) << c.name << "\n" << Listing(g.Lines);
    EXPECT_TRUE(g.Result.Complete) << c.name;
    EXPECT_TRUE(g.Result.Warnings.empty()) << c.name;
  }
}

// A post-processor without an end code ends its listing with the last
// item's line, and that line follows the same rule for its number.
TEST(NCFrame, TheLastLineRuleHoldsWithoutAnEndCode) {
  const struct {
    const char* name;
    std::string header;
    std::vector<oITMItem> program;
    std::vector<String> expected;
  } cases[] = {
      {"an item's last line loses its number", "Last#? N\n", {Item(u"Cut")},
       Lines({u"G90", u"N10 G00 X0", u"N15 G01 X5 F1", u"M05"})},
      {"the start code's last line loses its number", "Last#? N\n", {}, Lines({u"G90", u"G00 X0"})},
      {"the post keeps the last number", "Last#? Y\n", {Item(u"Cut")},
       Lines({u"G90", u"N10 G00 X0", u"N15 G01 X5 F1", u"N20 M05"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadPos(c.header + "BeginMacro\nStartCode\nG90\nG00 X0\nEnd\nBeginMacro\nCut\nG01 X5 F1\nM05\nEnd\n");
    const Generated g = Generate(c.program, Layers(kFlat));
    EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    EXPECT_EQ(g.Lines, c.expected) << Listing(g.Lines);
    // Told with the listing: a spindle left running is the post's choice,
    // not an end code misspelt or lost.
    ASSERT_EQ(g.Result.Warnings.size(), 1u);
    EXPECT_EQ(g.Result.Warnings[0].rfind(u"The post-processor " + CamData.PosFileName +
                                              u" has no EndCode macro: the listing ends without an end code",
                                          0),
              0u)
        << ToUtf8(g.Result.Warnings[0]);
  }
  // A misspelt end code is no end code; one given, even empty, is the post's.
  for (const auto& [macros, told] : {std::pair("BeginMacro\nEndCodf\nM30\nEnd\n", true),
                                     std::pair("BeginMacro\nENDCODE\nEnd\n", false)}) {
    SCOPED_TRACE(macros);
    LoadPos(std::string("BeginMacro\nStartCode\nG90\nG00 X0\nEnd\n") + macros);
    const Generated g = Generate({}, Layers(kFlat));
    EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    EXPECT_EQ(g.Result.Warnings.size(), told ? 1u : 0u);
  }
}

// Each line's number is the counter's value as the line takes it: numbers
// that gain a digit, a step that carries, and a counter an item's parameter
// sets to a value of its own (a fraction, a negative number) go on from
// where the counter stands.
TEST(NCFrame, NumbersGoOnFromWhereTheCounterStands) {
  const struct {
    const char* name;
    std::string header;
    std::vector<oITMItem> program;
    std::vector<String> expected;
  } cases[] = {
      {"a digit gained, a step that carries", "Sequence_N 95 7\n", {},
       Lines({u"G90", u"N95 G00 X0", u"N102 G01 X1 F1", u"N109 G01 X2 F1", u"N116 M30"})},
      {"a step that ends with zeros, from fewer digits", "Sequence_N 5 100\n", {},
       Lines({u"G90", u"N5 G00 X0", u"N105 G01 X1 F1", u"N205 G01 X2 F1", u"N305 M30"})},
      {"a step that ends with a zero and carries into a digit gained", "Sequence_N 9500 250\n", {},
       Lines({u"G90", u"N9500 G00 X0", u"N9750 G01 X1 F1", u"N10000 G01 X2 F1", u"N10250 M30"})},
      {"a counter set by an item", "Sequence_N 10 5\n", {Item(u"Cut", {{u"ActLineNo", 998, true}})},
       Lines({u"G90", u"N10 G00 X0", u"N15 G01 X1 F1", u"N20 G01 X2 F1", u"N998 G01 X5 F1", u"N1003 G01 X6 F1", u"N1008 M30"})},
      {"a counter set to a fraction", "Sequence_N 10 5\n", {Item(u"Cut", {{u"ActLineNo", 12.5}})},
       Lines({u"G90", u"N10 G00 X0", u"N15 G01 X1 F1", u"N20 G01 X2 F1", u"N12 G01 X5 F1", u"N18 G01 X6 F1", u"N22 M30"})},
      {"a counter set below zero", "Sequence_N 10 5\n", {Item(u"Cut", {{u"ActLineNo", -7, true}})},
       Lines({u"G90", u"N10 G00 X0", u"N15 G01 X1 F1", u"N20 G01 X2 F1", u"N-7 G01 X5 F1", u"N-2 G01 X6 F1", u"N3 M30"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadPos(c.header + "Last#? Y\nBeginMacro\nStartCode\nG90\nG00 X0\nG01 X1 F1\nG01 X2 F1\nEnd\n"
                       "BeginMacro\nCut\nG01 X5 F1\nG01 X6 F1\nEnd\nBeginMacro\nEndCode\nM30\nEnd\n");
    const Generated g = Generate(c.program, Layers(kFlat));
    EXPECT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    EXPECT_EQ(g.Lines, c.expected) << Listing(g.Lines);
  }
}

TEST(NCFrame, PublishesProgramNumberFileNameAndCounter) {
  struct {
    const char16_t* path;
    const char16_t* number;
    const char16_t* expected;
  } cases[] = {
      {u"/parts/shaft.rev2.dw1", u"1234", u"(1234 shaft shaft)"},
      {u"C:\\Parts\\shaft.rev2.dw1", u"", u"(1 shaft shaft)"},   // an empty number field gives 1
      {u"/parts/noext", u"9", u"(9  )"},                          // no '.': an empty file name
  };
  LoadPos("Number N\nBeginMacro\nStartCode\n(<PROGRAM> <FILENAME> <NAMEFILE>)\nEnd\n");
  for (const auto& c : cases) {
    const Generated g = Generate({}, Layers(kFlat), c.path, c.number);
    EXPECT_EQ(g.Lines, Lines({c.expected})) << ToUtf8(c.path);
  }
  // The counter starts anew with every generation; a line is expanded
  // before it takes its number.
  LoadPos("Sequence_N 50 10\nLast#? Y\nBeginMacro\nStartCode\nG90\nG94\n(<ACTLINENO>)\nEnd\n");
  for (int run = 0; run < 2; ++run) {
    const Generated g = Generate({}, Layers(kFlat));
    EXPECT_EQ(g.Lines, Lines({u"G90", u"N50 G94", u"N60 (60)"}));
  }
}

TEST(NCFrame, ParametersAndDrawingValuesReachTheMacros) {
  LoadPos("Number N\nBeginVar\nDepth>3.2\nEnd\n"
          "BeginMacro\nStartCode\n(START D<DEPTH>)\nEnd\n"
          "BeginMacro\nCut\n(D<DEPTH> T<TOOL> B<BEGINZ> <BEGINX> F<FINISHZ> <FINISHX> H<HOMEZ> <HOMEX>)\nEnd\n"
          "BeginMacro\nEndCode\n(END D<DEPTH>)\nEnd\n");
  const oLCObject layer3 = {Line(-5, 30, 0, 12), Line(0, 12, 40, 12), Line(40, 12, 45, 30)};
  oLCObjects layers = Layers(kFlat);
  layers[2] = layer3;
  const Generated g = Generate({Item(u"Cut", {{u"Depth", 1.25}, {u"Tool", 3, true}, {u"Layer", 3, true}}),
                                Item(u"Cut", {{u"Depth", 0.5}, {u"Tool", 0, true, true}, {u"Layer", 1, true}})},
                               layers);
  // Every parameter is defined from the start, the last item's value
  // winning; the declared format decides the decimals; an empty parameter
  // leaves its variable undefined, so its word goes.
  EXPECT_EQ(g.Lines, Lines({u"(START D0.5)", u"(D1.25 T3 B-5 30 F45 30 H100 40)", u"(D0.5  B0 10 F25 20 H100 40)",
                            u"(END D0.5)"}))
      << Listing(g.Lines);
}

// An item is written with its own parameters and what the items before it
// left, never with a value of an item after it: the start code alone sees
// every item's parameters (the last item's value winning).
TEST(NCFrame, AnItemNeverTakesAValueOfALaterItem) {
  LoadPos("Number N\nBeginVar\nDepth>3.2\nTool>2.0\nEnd\n"
          "BeginMacro\nStartCode\n(START D<DEPTH> T<TOOL>)\nEnd\n"
          "BeginMacro\nCut\n(D<DEPTH> T<TOOL>)\nEnd\n");
  const Generated g = Generate({Item(u"Cut", {{u"Depth", 1.25}}), Item(u"Cut", {{u"Depth", 0.5}, {u"Tool", 3, true}}),
                                Item(u"Cut", {{u"Depth", 0.75}})},
                               Layers(kFlat));
  EXPECT_EQ(g.Lines, Lines({u"(START D0.75 T3)", u"(D1.25 T0)", u"(D0.5 T3)", u"(D0.75 T3)"})) << Listing(g.Lines);
}

// What a rapid move must keep clear of, as machine Z and radius: the stock
// and every layer's profile (an arc by its crest), not the approach lines;
// in face turning the drawing's axes are exchanged.
TEST(NCFrame, PublishesTheExtentOfStockAndPart) {
  LoadPos("Number N\nBeginMacro\nStartCode\nG90\nEnd\nBeginMacro\nM\nG00 Z<STOCKMAXZ> X<STOCKMAXX>\nEnd\n");
  // A bump: an arc over Z 10..30 about (20, 10) of radius 10, its crest at
  // 20 above the stock's 15; the approach line leads far outside.
  const oLCObject bump = {Line(-5, 40, 0, 10), Line(0, 10, 10, 10), Arc(10, 10, 30, 10, 20, 10, 10),
                          Line(30, 10, 40, 10), Line(40, 10, 90, 60)};
  const struct {
    const char* what;
    TDrawingMode mode;
    oLCObject layer;
    const char16_t* expected;
  } cases[] = {
      {"stock beyond the part", {false, false, {100, 50}}, Layers(kFlat)[0], u"G00 Z100 X25"},
      {"no stock given", {}, kFlat, u"G00 Z20 X10"},
      {"an arc above the stock", {false, false, {40, 30}}, bump, u"G00 Z40 X20"},
      {"face turning", {false, true, {40, 15}}, bump, u"G00 Z20 X40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Generated g = Generate({Item(u"M")}, Layers(c.layer), u"/p/p.dw1", u"1", {}, {100, 40}, c.mode);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    EXPECT_EQ(g.Lines, Lines({u"G90", c.expected})) << Listing(g.Lines);
  }
}

// Before each item the frame publishes where the listing so far leaves the
// tool (X a diameter after G07 and a radius after G08, comments and a
// canned cycle's depth left out; the reference point before any move) and
// the way from there to the reference point: out along X to the lowest
// level that clears the profile (the tool's, the reference point's or an
// approach point's), with its clearance: what it keeps beyond the post's
// clearance (1 mm where the post states none) from the profile.
TEST(NCFrame, PublishesWhereTheToolStandsAndItsWayHome) {
  const struct {
    const char* what;
    std::string moves;   // the body of the item before the probe
    oMyPoint reference;
    TDrawingMode mode;
    const char16_t* expected;
  } cases[] = {
      {"at the reference point", "", {100, 40}, {}, u"Z100 X40 A100 B40 C99999"},
      {"radius words", "G00 X50 Z5\n", {100, 40}, {}, u"Z5 X50 A5 B50 C39"},
      {"diameter words", "G07\nG00 X50 Z5 (X99 Z99)\n", {100, 40}, {}, u"Z5 X25 A5 B40 C29"},
      {"back to radius words", "G07\nG00 X50 Z5\nG08\nG00 X15\n", {100, 40}, {}, u"Z5 X15 A5 B40 C29"},
      {"a cycle returns from its depth", "G00 X0 Z30\nG98 G83 X0 Z-20 R30 Q3 F0.1\n", {100, 40}, {},
       u"Z30 X0 A30 B40 C99999"},
      // A reference point within the profile's height has no clear way.
      {"reference point below the profile", "", {15, 5}, {}, u"Z15 X5 A15 B20 C-5"},
      // Face turning: the drawing's x is the radius, y the Z; the way
      // leaves along Z, as near the face as it keeps clear: from the
      // profile to the outer approach point's Z, not the reference point's.
      {"face turning", "G00 X0 Z50\n", {40, 100}, {false, true}, u"Z50 X0 A50 B0 C39"},
      {"face turning, on the profile", "G00 X15 Z10\n", {40, 100}, {false, true}, u"Z10 X15 A20 B15 C9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadPos("Number N\nBeginMacro\nStartCode\n(S)\nEnd\nBeginMacro\nM\n" + c.moves +
            "End\nBeginMacro\nP\n(Z<TOOLZ> X<TOOLX> A<AWAYZ> B<AWAYX> C<HOMECLEAR>)\nEnd\n");
    const Generated g = Generate({Item(u"M"), Item(u"P")}, Layers(kFlat), u"/p/p.dw1", u"1", {}, c.reference, c.mode);
    ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
    ASSERT_GE(g.Lines.size(), 2u);
    EXPECT_EQ(g.Lines.back(), u"(" + String(c.expected) + u")") << Listing(g.Lines);
  }
}

TEST(NCFrame, GapsBetweenElementsBecomeStraightMoves) {
  LoadPos("Number N\nBeginVar\nFeed>1.2\nEnd\nBeginMacro\nStartCode\nG90\nEnd\n"
          "BeginMacro\nRun RUN\n<line>\nG01 X<EndX> Z<EndZ> F<Feed>\n<Cw>\nG02 X<EndX> Z<EndZ>\nEnd\n");
  const oLCObject layer = {Line(0, 0, 10, 0, 0.25), Line(10, 1, 20, 1, 0.5), Line(20, 1, 25, 5)};
  const Generated g = Generate({Item(u"Run RUN")}, Layers(layer));
  // (10,0)-(10,1) closes the gap with the first element's feed.
  EXPECT_EQ(g.Lines, Lines({u"G90", u"G01 X0 Z10 F0.25", u"G01 X1 Z10 F0.25", u"G01 X1 Z20 F0.5"}))
      << Listing(g.Lines);
}

// A feed or speed that a run's moves would write as nothing or less is
// refused, naming the variable, the macro and the value as the post would
// write it (-1 where neither the item nor the post gives one), in the words
// of the messages file.
TEST(NCFrame, ARunsFeedThatIsNoFeedIsRefusedInTheLanguagesWords) {
  TCamTempFolder tmp;
  const TMessagesFileKept kept;
  const std::string declared = "Number N\nBeginVar\nFeed>1.2\nEnd\nBeginMacro\nStartCode\nG90\nEnd\n"
                               "BeginMacro\nRun RUN\n<line>\nG01 X<EndX> Z<EndZ> F<Feed>\nEnd\n";
  const std::string undeclared = "Number N\nBeginMacro\nStartCode\nG90\nEnd\n"
                                 "BeginMacro\nRun RUN\n<line>\nG01 X<EndX> Z<EndZ> F<Feed>\nEnd\n";
  const oLCObject layer = {Line(0, 0, 10, 0), Line(10, 0, 20, 5)};
  const struct {
    const char* what;
    const std::string* post;
    std::vector<oITMItem> program;
    const char* english;  // what the refusal holds
    const char* translated;
  } cases[] = {
      {"a feed of 0", &declared, {Item(u"Run RUN", {{u"Feed", 0}})}, "Feed of the macro \"Run RUN\" has no value greater than 0 (0.00)",
       "Feed im Makro \"Run RUN\" ist nicht gr\xc3\xb6\xc3\x9f" "er als 0 (0.00)"},
      {"a negative feed", &declared, {Item(u"Run RUN", {{u"Feed", -1.5}})},
       "Feed of the macro \"Run RUN\" has no value greater than 0 (-1.50)",
       "Feed im Makro \"Run RUN\" ist nicht gr\xc3\xb6\xc3\x9f" "er als 0 (-1.50)"},
      {"a feed that rounds to nothing", &declared, {Item(u"Run RUN", {{u"Feed", 0.004}})},
       "Feed of the macro \"Run RUN\" has no value greater than 0 (0.00)",
       "Feed im Makro \"Run RUN\" ist nicht gr\xc3\xb6\xc3\x9f" "er als 0 (0.00)"},
      {"no feed given", &undeclared, {Item(u"Run RUN")},
       "Feed of the macro \"Run RUN\" has no value greater than 0 (-1)",
       "Feed im Makro \"Run RUN\" ist nicht gr\xc3\xb6\xc3\x9f" "er als 0 (-1)"},
  };
  for (bool translated : {false, true}) {
    SetMessagesFile(translated ? tmp.Write("messages.msg",
                                           "[Messages]\n"
                                           "Message366=%s im Makro \"%s\" ist nicht gr\xc3\xb6\xc3\x9f" "er als 0 (%s).\n")
                               : String());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (translated ? ", translated" : ""));
      LoadPos(*c.post);
      const Generated g = Generate(c.program, Layers(layer));
      EXPECT_FALSE(g.Result.Complete);
      const std::string why = ToUtf8(g.Result.ErrorText);
      EXPECT_NE(why.find(translated ? c.translated : c.english), std::string::npos) << why;
    }
  }
}

TEST(NCFrame, IncompleteGenerationsSayWhy) {
  // No start code: nothing at all.
  LoadPos("BeginMacro\nEndCode\nM30\nEnd\n");
  Generated g = Generate({}, Layers(kFlat));
  EXPECT_TRUE(g.Lines.empty());
  EXPECT_FALSE(g.Result.Complete);
  EXPECT_FALSE(g.Result.ErrorText.empty());

  const std::string frame = "Number N\nBeginMacro\nStartCode\nG90\nEnd\nBeginMacro\nEndCode\nM30\nEnd\n"
                            "BeginMacro\nDivide\nX<EndZ>/<Zero>\nEnd\n";
  TCompileFeedback texts;
  texts.MessageText = [](Integer n) { return n == 100 ? String(u"ERROR") : n == 101 ? String(u"NO MACRO ") : String(); };

  // A macro the definition file lacks replaces the listing by two lines.
  LoadPos(frame);
  g = Generate({Item(u"Divide"), Item(u"Roughing")}, Layers(kFlat), u"/p/a.dw1", u"1", texts);
  EXPECT_EQ(g.Lines, Lines({u"ERROR", u"NO MACRO Roughing"}));
  EXPECT_FALSE(g.Result.Complete);

  // A layer number outside 1..10, an empty layer, a value that cannot be
  // computed: the lines so far, one error line, no end code.
  struct {
    const char* name;
    std::vector<oITMItem> program;
    bool emptyLayer;
  } failing[] = {
      {"layer 11", {Item(u"Divide", {{u"Layer", 11, true}})}, false},
      {"layer 0 from LayerX", {Item(u"Divide", {{u"LayerX", 0, true}})}, false},
      {"empty layer", {Item(u"Divide", {{u"Layer", 4, true}})}, true},
      {"division by zero", {Item(u"Divide", {{u"Zero", 0}, {u"EndZ", 1}})}, false},
  };
  for (const auto& f : failing) {
    LoadPos(frame);
    oLCObjects layers = Layers(kFlat);
    if (f.emptyLayer) layers[3].clear();
    g = Generate(f.program, layers, u"/p/a.dw1", u"1", texts);
    ASSERT_EQ(g.Lines.size(), 2u) << f.name << "\n" << Listing(g.Lines);
    EXPECT_EQ(g.Lines[0], u"G90") << f.name;
    EXPECT_TRUE(g.Lines[1].starts_with(u"ERROR - ")) << f.name << ": " << ToUtf8(g.Lines[1]);
    EXPECT_FALSE(g.Result.Complete) << f.name;
    EXPECT_FALSE(g.Result.ErrorText.empty()) << f.name;
  }

  // Without any message file the error lines still read as errors.
  LoadPos(frame);
  g = Generate({Item(u"Lost")}, Layers(kFlat));
  ASSERT_EQ(g.Lines.size(), 2u);
  EXPECT_FALSE(g.Lines[0].empty());
  EXPECT_TRUE(g.Lines[1].ends_with(u"Lost"));
}

TEST(NCFrame, EmptyProgramAndProgress) {
  LoadPos("Number N\nBeginMacro\nStartCode\nG90\nEnd\nBeginMacro\nEndCode\nM30\nEnd\n"
          "BeginMacro\nOne\nM01\nEnd\n");
  EXPECT_EQ(Generate({}, Layers(kFlat)).Lines, Lines({u"G90", u"M30"}));

  std::vector<std::pair<Integer, Integer>> steps;
  String caption;
  TCompileFeedback feedback;
  feedback.OnProgress = [&](const String& text, Integer position, Integer maximum) {
    steps.emplace_back(position, maximum);
    caption = text;
  };
  feedback.MessageText = [](Integer n) { return n == 10 ? String(u"Working") : String(); };
  const Generated g = Generate({Item(u"One"), Item(u"One"), Item(u"One")}, Layers(kFlat), u"/p/a.dw1", u"1", feedback);
  EXPECT_TRUE(g.Result.Complete);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), std::make_pair(5, 5));   // items + 2
  EXPECT_EQ(caption, u"Working 100");
}

TEST(NCFrame, CopyItmItemCopiesEverything) {
  oITMItem source = Item(u"Cut", {{u"Depth", 1.5}});
  source.Caption = u"Cutting";
  source.Primary_Index = 4;
  source.Help = {u"help"};
  source.CLine = {u"#Depth@<Depth>?1.5"};
  oITMItem target = Item(u"Other", {{u"A", 1}, {u"B", 2}});
  target.Help = {u"x", u"y"};
  CopyItmItem(target, source);
  EXPECT_EQ(target.Caption, u"Cutting");
  EXPECT_EQ(target.Name, u"Cut");
  EXPECT_EQ(target.Primary_Index, 4);
  EXPECT_EQ(target.Help, source.Help);
  EXPECT_EQ(target.CLine, source.CLine);
  ASSERT_EQ(target.CL.size(), 1u);
  EXPECT_EQ(target.CL[0].Name, u"Depth");
  EXPECT_EQ(target.CL[0].Value, 1.5L);
}

}  // namespace
