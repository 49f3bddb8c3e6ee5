// The listing reader reads a listing line by line as the control does:
// words and their numbers, the modal state a line leaves or, refused,
// leaves as it was, numbered lines, and the lines the control stops on,
// each verdict also put to the interpreter.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "Interpreter.h"
#include "ModelParts.h"
#include "NCTestSupport.h"
#include "cam/ListingReader.h"

using namespace nc_test;
using machining::Move;

// ListingReader::ReadWords:
// Words are read as the interpreter reads them, blanks or none; what it
// refuses (a word without its number, a stray sign, a word twice, an open
// comment) the reading cannot read either, nor what it reads beyond the
// reading's knowledge (an expression, a parameter, another axis); of such
// a line no word is followed. Each line is also put to the interpreter.
TEST(ListingCheck, LinesAreReadAsTheInterpreterReadsThem) {
  struct Case {
    const char* line;
    bool readable;
    double z, x;            // where the tool stands after it (from Z100 X50, radii)
    bool interpreterReads = true;
  };
  const Case cases[] = {
      {"G00Z50", true, 50, 50},
      {"G0 Z 5 0", true, 50, 50},
      {"G01 X20 Z1 2 F0.1", true, 12, 20},
      {"G00 X2\t0 Z-3 .5", true, -3.5, 20},
      {"G00 X20 M03 Z30", true, 30, 20},
      {"G00 Z30 Z40", false, 100, 50, false},
      {"g00x20z30", true, 30, 20},
      {"N10G01X20Z30F0.1", true, 30, 20},
      {"G00 X20 ; the rest is a comment Z0", true, 100, 20},
      {"G00 (a comment) Z40", true, 40, 50},
      {"G00 X30*2", false, 100, 50, false},
      {"G00 X", false, 100, 50, false},
      {"G00 X20 X30", false, 100, 50, false},
      {"G00 X[20]", false, 100, 50},
      {"G00 X#1", false, 100, 50},
      {"G00 (open Z40", false, 100, 50, false},
      {"G00 Y20", false, 100, 50},
      {"G0.5 X20", false, 100, 50, false},
      {"G00 X20 Z", false, 100, 50, false},
      // A damaged number is refused as the control refuses it, never read
      // as the number it begins with.
      {"G00 X1.2.3", false, 100, 50, false},
      {"G00 X1e3", false, 100, 50, false},
      {"G00 X0x10", false, 100, 50, false},
      {"G00 X1,5", false, 100, 50, false},
      {"G00 Xnan", false, 100, 50, false},
      {"G00 X12abc", false, 100, 50, false},
      {"G00 X.", false, 100, 50, false},
      {"G00 X+5", true, 100, 5},
      {"G00 X5.", true, 100, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<String> lines = {u"G18 G21 G90 G08", FromUtf8(c.line), u"M30"};
    machining::ZX start{100, 50};
    const machining::Program p = machining::ReadListing(lines, start);
    EXPECT_EQ(p.refused.empty(), c.readable);
    machining::ListingReader reader(start, machining::Door(false));
    machining::Program q;
    for (size_t i = 0; i < lines.size(); ++i) reader.Read(lines[i], i, q);
    EXPECT_DOUBLE_EQ(reader.Position().z, c.z);
    EXPECT_DOUBLE_EQ(reader.Position().x, c.x);
    if (interpreter::Program().empty()) continue;
    const interpreter::Result r = interpreter::Run(lines, start);
    EXPECT_EQ(r.ok, c.interpreterReads) << r.error;
    if (c.readable && r.ok && !r.moves.empty()) {
      EXPECT_NEAR(r.moves.back().to.z, c.z, 1e-4);
      EXPECT_NEAR(r.moves.back().to.x, c.x, 1e-4);
    }
  }
}

// ListingReader::Refuses:
// The control starts with no motion: coordinates before a line names one
// stop it ("Cannot use axis values without a g code that uses them"), as
// they do after a G80; once a motion is named they repeat it.
TEST(ListingCheck, CoordinatesMoveOnlyInAMotionALineNamed) {
  const struct {
    std::vector<String> lines;
    bool readable;
  } cases[] = {
      {{u"G18 G21 G90", u"X20 Z30"}, false},
      {{u"G18 G21 G90 Z30"}, false},
      {{u"G18 G21 G90", u"G01 X20 F0.1", u"Z30"}, true},
      {{u"G18 G21 G90", u"G00 X20", u"G80", u"Z30"}, false},
      {{u"G18 G21 G90", u"M03 S500", u"G00 X20 Z30"}, true},
  };
  for (const auto& c : cases) {
    const machining::Program p = machining::ReadListing(c.lines, {100, 50});
    EXPECT_EQ(p.refused.empty(), c.readable) << ToUtf8(c.lines.back());
  }
}

// ListingReader::Undo:
// A line the control refuses sets none of its state, whatever words it
// began with: what follows reads as if the line were not there (read
// here in its place as an empty line). The lines after it show each piece
// of the state: the unit, the motion, diameters, the feed and its unit,
// the speed, the spindle, the plane, where a cycle returns and the cycle
// itself, and the tool words.
TEST(ListingCheck, ARefusedLineLeavesTheReadersStateAsItWas) {
  const std::vector<std::string> turning = {"G18 G21 G90 G08 G95", "M03 S500", "G00 X21 Z105"};
  const std::vector<std::string> drilling = {"G18 G21 G90 G08 G95", "M03 S500", "G00 X0 Z110", "G17"};
  const std::string drill = "G83 X0 Z90 R106 Q3 F0.1";
  const struct {
    const char* what;
    const std::vector<std::string>& before;
    const char* refused;
    std::vector<std::string> after;
  } cases[] = {
      {"a unit and a motion, then a word without its number", turning, "G20 G01 X1 Q", {"X30", "Z100"}},
      {"a unit and a motion, then a comment left open", turning, "G20 G01 X1 (open", {"X30", "Z100"}},
      {"two units", turning, "G20 G21", {"G00 X30"}},
      {"diameters, then a word twice", turning, "G07 X1 X2", {"G00 X30"}},
      {"a feed and its unit, then a D word without G96", turning, "G94 F50 D5", {"G01 X30 F0.1", "Z100"}},
      {"a speed of zero, then a D word without G96", turning, "S0 D100", {"G01 X30 F0.1"}},
      {"a spindle stop, then an unknown address", turning, "M05 Y1",
       {"G76 P1.5 Z50 I-1 J0.2 K0.92 R1.5 Q29.5 H1"}},
      {"a motion the control refuses at a feed of zero", turning, "G01 X20", {"X30", "Z100"}},
      {"a motion the control refuses at a speed of zero", {"G18 G21 G90 G08 G95", "G00 X21 Z105"}, "G01 X20 F0.1",
       {"X30", "Z100"}},
      {"G80 ends the motion, then a word without its number", turning, "G80 X1 Q", {"X30"}},
      {"a drilling cycle without its feed", drilling, "G98 G83 X0 Z90 R106 Q3", {"X0 Z100"}},
      {"the drilling plane, then an unknown address", {"G18 G21 G90 G08 G95", "M03 S500", "G00 X0 Z110"}, "G17 Y1",
       {drill}},
      {"where the cycle returns, then an unknown address", drilling, "G98 Y1", {drill}},
      {"a tool change, then a D word without G96", turning, "T2 M06 D5", {"G00 X30"}},
      {"a cycle's words, then an A word in it", drilling, "G98 G83 X0 Z90 R106 Q3 F0.1 A1", {"X0 Z95"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<String> lines;
    for (const std::string& l : c.before) lines.push_back(FromUtf8(l));
    const size_t at = lines.size();
    lines.push_back(FromUtf8(c.refused));
    for (const std::string& l : c.after) lines.push_back(FromUtf8(l));
    lines.push_back(u"M30");
    std::vector<String> without = lines;
    without[at].clear();

    machining::ListingReader reader({130, 30}, machining::Door(false)), other({130, 30}, machining::Door(false));
    machining::Program p, q;
    for (size_t i = 0; i < lines.size(); ++i) {
      reader.Read(lines[i], i, p);
      other.Read(without[i], i, q);
    }
    // The line itself is refused, and nothing else differs.
    EXPECT_TRUE(!p.refused.empty() && p.refused.front().index == at && p.refused.front().line == c.refused)
        << (p.refused.empty() ? "nothing refused" : p.refused.front().line);
    std::vector<machining::RefusedLine> others = p.refused;
    std::erase_if(others, [&](const machining::RefusedLine& r) { return r.index == at; });
    EXPECT_EQ(others, q.refused);
    EXPECT_EQ(p.moves.size(), q.moves.size());
    for (size_t k = 0; k < std::min(p.moves.size(), q.moves.size()); ++k) {
      const Move &a = p.moves[k], &b = q.moves[k];
      EXPECT_TRUE(a.motion == b.motion && a.from.z == b.from.z && a.from.x == b.from.x && a.to.z == b.to.z &&
                  a.to.x == b.to.x && a.r == b.r && a.index == b.index && a.perMinute == b.perMinute &&
                  a.cycle == b.cycle && a.thread == b.thread)
          << "move " << k << ": " << a.line;
    }
    EXPECT_EQ(p.inch, q.inch);
    EXPECT_EQ(p.metric, q.metric);
    EXPECT_EQ(p.toolWords.size(), q.toolWords.size());
    EXPECT_EQ(reader.Position().z, other.Position().z);
    EXPECT_EQ(reader.Position().x, other.Position().x);
    EXPECT_EQ(reader.SpindleTurns(), other.SpindleTurns());
  }
}

// ListingReader::SameWithoutNumber:
// Where the tool stands follows a numbered line read without its number;
// the reader tells when that reading is the same. Read in one sequence, so
// that what a line told is not taken for the next one's (a refused line is
// looked at as text).
TEST(ListingCheck, ALineReadsTheSameWithoutItsNumberOnlyWhenTheNumberIsDigitsAlone) {
  struct Case {
    const char* line;
    bool same;
  };
  const Case cases[] = {
      {"N10 G01 X5 Z2", true},
      {"N10", true},
      {"N20%", true},
      {"N30 G00 X#1", true},
      {"N10G01X5", true},
      {"N 40 G00 Z3", true},
      {"N50 (a comment) G00 Z3", true},
      {"n60 g00 z3", true},
      {"N70 X5 N80", false},
      {"N1.5 G00 Z3", false},
      {"N-5 G00 Z3", false},
      {"N10 X5n", false},
      {"G00 N10 X5", false},
      {"G00 X5", false},
      {"N G00 X5", false},
      {"", false},
  };
  machining::ListingReader reader({100, 50}, machining::Door(false));
  machining::Program p;
  size_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    reader.Read(FromUtf8(c.line), index++, p);
    EXPECT_EQ(reader.SameWithoutNumber(), c.same);
  }
}

// ListingReader::ReadNumbered:
// A line its writer began with a sequence number reads, number unread, as
// the whole line reads: the same moves, refusals, tool words and state, and
// the same answer whether it reads the same without its number. Where the
// number is no N with digits and a blank, the line is read whole.
TEST(ListingCheck, ANumberedLineReadsAsTheWholeLine) {
  struct Case {
    const char* line;
    size_t numberLength;
  };
  const Case cases[] = {
      {"N10 G18 G21 G90 G08", 4},
      {"N20 G01 X20 Z30 F0.1", 4},
      {"N30  X25 A12", 4},              // more blanks after the number
      {"N40 5 G01 Z20", 4},             // a digit after the blank: N405
      {"N50 .5 G01 Z20", 4},            // a point after the blank: N50.5
      {"N60 (a comment) Z10", 4},
      {"N70 %", 4},
      {"N80 N5 G01 Z5", 4},             // a second N
      {"N90 G41 X5", 4},
      {"N100 G01 X5 Z", 5},
      {"n110 g02 x30 z0 r10", 5},
      {"N-5 G01 Z3", 4},                // a sign: no digits alone
      {"N12345678901234567 G00 Z9", 19},
      {"N1234567890123456 G00 Z8", 18},
      {"N123456789012345 G00 Z7", 17},
      {"N130 T2 M06", 5},
      {"N140 G83 X0 Z-10 R2 Q3", 5},
      {"N150 Z-12", 5},
      {"N160 G80", 5},
      {"N170 G01X5Z4", 5},
      {"N180 G01 X5 Z4", 3},            // told a length that ends in no blank
      {"N190 M03", 5},
      {"N200 G76 P1.5 Z-20 I-1 J0.2 K0.9 R1.5 Q29.5 H1", 5},
  };
  machining::ListingReader whole({100, 50}, machining::Door(false)), numbered({100, 50}, machining::Door(false));
  machining::Program p, q;
  size_t index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const String line = FromUtf8(c.line);
    whole.Read(line, index, p);
    numbered.ReadNumbered(line, c.numberLength, index, q);
    ++index;
    EXPECT_EQ(numbered.SameWithoutNumber(), whole.SameWithoutNumber());
    EXPECT_EQ(numbered.Position().z, whole.Position().z);
    EXPECT_EQ(numbered.Position().x, whole.Position().x);
    EXPECT_EQ(numbered.SpindleTurns(), whole.SpindleTurns());
    ASSERT_EQ(q.moves.size(), p.moves.size());
    for (size_t k = 0; k < p.moves.size(); ++k) {
      const Move &a = p.moves[k], &b = q.moves[k];
      EXPECT_TRUE(a.motion == b.motion && a.from.z == b.from.z && a.from.x == b.from.x && a.to.z == b.to.z &&
                  a.to.x == b.to.x && a.r == b.r && a.line == b.line && a.index == b.index && a.second == b.second &&
                  a.aFrom.z == b.aFrom.z && a.aFrom.x == b.aFrom.x && a.aTo.z == b.aTo.z && a.aTo.x == b.aTo.x && a.aFirst == b.aFirst && a.perMinute == b.perMinute &&
                  a.cycle == b.cycle && a.thread == b.thread && a.crest == b.crest)
          << "move " << k;
    }
    EXPECT_EQ(q.refused, p.refused);
    ASSERT_EQ(q.toolWords.size(), p.toolWords.size());
    EXPECT_EQ(q.inch, p.inch);
    EXPECT_EQ(q.metric, p.metric);
  }
  EXPECT_FALSE(p.refused.empty());
  EXPECT_FALSE(p.moves.empty());
}

// WordNumber:
// A word's number is the double nearest to its digits, as the general
// conversion makes it: short numbers, numbers of many digits or decimals,
// a sign of zero, a point at either end.
TEST(ListingCheck, WordsReadTheNearestDouble) {
  const char* numbers[] = {"0",
                           "-0",
                           "+5",
                           "5.",
                           ".5",
                           "-4.84848",
                           "49.21212",
                           "0.1",
                           "0.30000000000000004",
                           "123456.789012",
                           "9007199254740992",
                           "9007199254740993",
                           "42077747796906774.0",
                           "12345678901234567890123",
                           "1.2345678901234567890123",
                           "0.0000000000000000000001234",
                           "0.00000000000000000000000000001",
                           "000000000000000000000000012.5000000000000000000000"};
  for (const char* n : numbers) {
    SCOPED_TRACE(n);
    const machining::Program p =
        machining::ReadListing({u"G18 G21 G90 G08", FromUtf8(std::string("G01 Z") + n + " F0.1")}, {100, 50});
    ASSERT_TRUE(p.refused.empty());
    ASSERT_EQ(p.moves.size(), 1u);
    const double expected = std::strtod(n, nullptr);
    EXPECT_EQ(p.moves[0].to.z, expected);
    EXPECT_EQ(std::signbit(p.moves[0].to.z), std::signbit(expected));
  }
}

// WordNumber:
// Over a large table of numbers of every shape (a sign or none, up to 25
// digits, the point anywhere or nowhere, leading and trailing zeros), a
// word's number is the double the general conversion makes of it, whether
// the line is read as it stands or from its text without a comment.
TEST(ListingCheck, WordsReadTheNearestDoubleOverALargeTable) {
  std::mt19937 random(20261214);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int k = 0; k < 20000; ++k) {
    std::string n;
    if (const int sign = pick(4); sign == 1) n += '-';
    else if (sign == 2) n += '+';
    const int digits = 1 + (pick(4) == 0 ? pick(25) : pick(9));
    const int point = pick(3) == 0 ? -1 : pick(digits + 1);
    for (int d = 0; d < digits; ++d) {
      if (d == point) n += '.';
      n += static_cast<char>('0' + (pick(5) == 0 ? 0 : pick(10)));
    }
    if (point == digits) n += '.';
    SCOPED_TRACE(n);
    const double expected = std::strtod(n.c_str(), nullptr);
    for (const char* rest : {" F0.1", " (c) F0.1"}) {
      const machining::Program p =
          machining::ReadListing({u"G18 G21 G90 G08", FromUtf8("G01 Z" + n + rest)}, {100, 50});
      ASSERT_TRUE(p.refused.empty());
      ASSERT_EQ(p.moves.size(), 1u);
      ASSERT_EQ(p.moves[0].to.z, expected);
      ASSERT_EQ(std::signbit(p.moves[0].to.z), std::signbit(expected));
    }
  }
}

namespace {

// Why the control stops on a line it reads: the reason the reader gives
// for such a line, what the interpreter says of it, and what the check's
// refusal says after the line's text.
struct StopReason {
  machining::Refusal reason;
  const char* interpreterSays;
  const char* checkSays;
};

// A listing of `start`, `lead`, the case's `lines` and an M30, read by the
// reader, run by the interpreter and compiled by the check (as an item's
// words after that start code, with or without a stock as `stocks` lists):
// all three refuse exactly `refused` (empty: none), and `why` (null: a line
// the control cannot read) is the reason for it.
void ExpectTheControlsVerdict(const std::string& start, const std::vector<std::string>& lead,
                              const std::vector<std::string>& lines, const char* refused, const StopReason* why,
                              std::initializer_list<bool> stocks) {
  std::vector<String> listing = {FromUtf8(start)};
  std::string body;
  for (const std::vector<std::string>* part : {&lead, &lines})
    for (const std::string& l : *part) {
      listing.push_back(FromUtf8(l));
      body += l + "\n";
    }
  listing.push_back(u"M30");
  const machining::Program read = machining::ReadListing(listing, {130, 30});
  // The control stops at the first line it refuses.
  ASSERT_EQ(read.refused.empty(), !*refused) << (read.refused.empty() ? "" : read.refused.front().line);
  if (*refused) {
    EXPECT_EQ(read.refused.front().line, refused);
    for (const machining::Refusal reason : {machining::Refusal::NoSpeed, machining::Refusal::NoFeed}) {
      const bool expected = why && reason == why->reason;
      EXPECT_EQ(read.refused.front().reason == reason, expected)
          << (reason == machining::Refusal::NoSpeed ? "zero speed" : "zero feed");
    }
  }
  if (!interpreter::Program().empty()) {
    const interpreter::Result r = interpreter::Run(listing, {130, 30});
    EXPECT_EQ(r.ok, !*refused) << r.error;
    if (why) {
      EXPECT_NE(r.error.find(why->interpreterSays), std::string::npos) << r.error;
    }
  }
  for (const bool stock : stocks) {
    SCOPED_TRACE(stock ? "with a stock" : "without a stock");
    LoadPos("Number N\nBeginMacro\nStartCode\n" + start + "\nEnd\nBeginMacro\nWords\n" + body +
            "End\nBeginMacro\nEndCode\nM30\nEnd\n");
    const TDrawingMode mode(false, false, stock ? oWHCad{100, 40} : oWHCad{});
    const Generated g = Generate({Item(u"Words")}, Layers(Flat(10)), u"/p/p.dw1", u"1", {}, {130, 30}, mode);
    EXPECT_EQ(g.Result.Complete, !*refused) << ToUtf8(g.Result.ErrorText);
    if (!*refused) continue;
    const std::string text = ToUtf8(g.Result.ErrorText);
    const std::string said = why ? why->checkSays : "\" cannot be read as the control reads it.";
    EXPECT_EQ(text, std::string("Item 1, Words: the line \"") + refused + said) << text;
  }
}

const StopReason kZeroSpeed{machining::Refusal::NoSpeed, "zero spindle speed",
                            "\" feeds per revolution (G95) while the spindle speed is zero, which the control "
                            "refuses: give a speed above zero with an S word before it, or feed per minute (G94)."};
const StopReason kZeroFeed{machining::Refusal::NoFeed, "zero feed rate",
                           "\" feeds at a feed of zero, which the control refuses: give a feed above zero with an F "
                           "word before it or on the line (the control sets the feed to zero at every G94 and G95)."};

}  // namespace

// ListingReader::Refuses:
// The control feeds per revolution (G95) only at a speed above zero: it
// starts feeding per minute with no speed, takes its speed from the last S
// word (of the line itself too, before its motion; G96's own S, which that
// line must give), whether or not the spindle turns, and stops on a line
// that names G01 to G03 or moves in one while the speed is zero. The
// canned cycles and the rapids it runs at any speed. The reader refuses the
// same lines, the check names the item and the line, and the interpreter
// agrees with every verdict.
TEST(ListingCheck, AFeedPerRevolutionNeedsASpindleSpeed) {
  const char* const feed = "G01 X20 Z100 F0.1";
  const std::string feedWithS = std::string(feed) + " S500";
  const struct {
    const char* what;
    const char* mode;                 // the feed mode the start code sets
    std::vector<std::string> lines;   // after the tool stands at Z105 X21
    const char* refused;              // the line refused; empty: compiles
    bool noSpeed;                     // refused for its feed at zero speed
  } cases[] = {
      {"no S word", "G95", {"M03", feed}, feed, true},
      {"S with M03", "G95", {"M03 S500", feed}, "", false},
      {"S with the spindle standing", "G95", {"S500", feed}, "", false},
      {"S after M05", "G95", {"M03", "M05 S500", feed}, "", false},
      {"S on the feed's own line", "G95", {"M03", feedWithS}, "", false},
      {"S0 after a speed", "G95", {"M03 S500", "S0", feed}, feed, true},
      {"an arc", "G95", {"M03", "G02 X20 Z100 R5 F0.1"}, "G02 X20 Z100 R5 F0.1", true},
      {"G01 without coordinates", "G95", {"M03", "G01 F0.1"}, "G01 F0.1", true},
      {"coordinates alone after G01", "G95", {"M03 S500", feed, "S0", "X22"}, "X22", true},
      {"a rapid", "G95", {"M03", "G00 X20 Z100"}, "", false},
      {"a drilling cycle", "G95", {"G17 G98 G83 X0 Z90 R106 Q3 F0.1", "G80", "G18"}, "", false},
      {"per minute", "G95", {"G94", "M03", "G01 X20 Z100 F50"}, "", false},
      {"the control's own start", "", {"M03", "G01 X20 Z100 F50"}, "", false},
      {"G95 on the feed's line", "", {"M03", "G95 G01 X20 Z100 F0.1"}, "G95 G01 X20 Z100 F0.1", true},
      {"G96 with its speed", "G95", {"G96 S150 D2000 M03", feed}, "", false},
      {"G96 at zero", "G95", {"G96 S0 D2000 M03", feed}, feed, true},
      {"G96 without S", "G95", {"S500 M03", "G96 D2000", feed}, "G96 D2000", false},
      {"a speed below zero", "G95", {"S-500 M03", feed}, "S-500 M03", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectTheControlsVerdict(std::string("G18 G21 G90 G08 ") + c.mode, {"G00 X21 Z105"}, c.lines, c.refused,
                             c.noSpeed ? &kZeroSpeed : nullptr, {true, false});
  }
}

// ListingReader::Refuses, ListingReader::ReadG, ListingReader::ReadM:
// The control feeds at the feed the last F word gave, which every G94 and
// G95 sets to zero again (an F word on their own line holds, wherever it
// stands), and stops on a line with two codes of one modal group, but for
// G80 beside a motion.
TEST(ListingCheck, AFeedOfZeroAndTwoCodesOfOneGroupAreRefused) {
  const struct {
    const char* what;
    std::vector<std::string> lines;   // after the tool stands at Z105 X21, the spindle at S500
    const char* refused;              // the line refused; empty: compiles
    bool noFeed;                      // refused for its feed of zero
  } cases[] = {
      {"no F word yet", {"G01 X20 Z100"}, "G01 X20 Z100", true},
      {"an F word before", {"F0.1", "G01 X20 Z100"}, "", false},
      {"F0", {"G01 X20 Z100 F0"}, "G01 X20 Z100 F0", true},
      {"an arc", {"G02 X20 Z100 R5"}, "G02 X20 Z100 R5", true},
      {"G01 without coordinates", {"G01"}, "G01", true},
      {"G95 again after a feed", {"G01 X20 Z100 F0.1", "G95", "G01 X22 Z100"}, "G01 X22 Z100", true},
      {"G94 after a feed", {"G01 X20 Z100 F0.1", "G94", "G01 X22 Z100"}, "G01 X22 Z100", true},
      {"coordinates alone after G94", {"G01 X20 Z100 F0.1", "G94", "X22"}, "X22", true},
      {"G95 with its F word", {"G95 G01 X20 Z100 F0.1"}, "", false},
      {"the F word before G95", {"G01 X20 Z100 F0.1 G95"}, "", false},
      {"a rapid", {"G00 X20 Z100"}, "", false},
      {"a drilling cycle", {"G17 G98 G83 X0 Z90 R106 Q3", "G80", "G18"}, "G17 G98 G83 X0 Z90 R106 Q3", true},
      {"a drilling cycle with its feed", {"G17 G98 G83 X0 Z90 R106 Q3 F0.1", "G80", "G18"}, "", false},
      {"a feed below zero", {"G01 X20 Z100 F-1"}, "G01 X20 Z100 F-1", false},
      {"two motions", {"G00 G01 X20 Z100 F0.1"}, "G00 G01 X20 Z100 F0.1", false},
      {"G80 before a motion", {"G80 G01 X20 Z100 F0.1"}, "", false},
      {"G80 after a motion", {"G01 G80 X20 Z100 F0.1"}, "", false},
      {"two units", {"G20 G21"}, "G20 G21", false},
      {"two feed modes", {"G94 G95 F0.1"}, "G94 G95 F0.1", false},
      {"one code twice", {"G90 G90"}, "G90 G90", false},
      {"diameters and radii", {"G07 G08"}, "G07 G08", false},
      {"two spindle codes", {"M03 M05"}, "M03 M05", false},
      {"two coolant codes", {"M07 M08"}, "M07 M08", false},
      {"codes of different groups", {"G18 G90 G97 M03 M08 F0.1", "G01 X20 Z100"}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectTheControlsVerdict("G18 G21 G90 G08 G95", {"M03 S500", "G00 X21 Z105"}, c.lines, c.refused,
                             c.noFeed ? &kZeroFeed : nullptr, {true});
  }
}

// ListingReader::ArcOf:
// An arc is cut as the interpreter cuts it: a negative R the long way
// round, I and K as the centre's offsets from the start (I a radius even in
// diameter mode); one longer than a half circle comes as two moves round
// the same centre. An arc the interpreter stops on is refused.
// An arc in the G17 plane (the control's own until a G18) turns across X
// and Y, which a lathe has not: the reader cannot take it for a ZX arc,
// and refuses it whether the plane was named or left as it starts.
TEST(ListingCheck, AnArcOutsideTheZXPlaneIsRefused) {
  const machining::ZX start{5, 20};
  const struct {
    std::vector<String> lines;
    bool refused;
  } cases[] = {
      {{u"G17 G21 G90 G54", u"G01 X20 Z0 F100", u"G02 X30 Z-10 R10", u"M02"}, true},
      {{u"G21 G90 G54", u"G01 X20 Z0 F100", u"G03 X30 Z-10 I3 J-5", u"M02"}, true},
      {{u"G18 G21 G90 G54", u"G01 X20 Z0 F100", u"G17", u"G02 X30 Z-10 R10", u"M02"}, true},
      {{u"G17 G21 G90 G54", u"G01 X20 Z0 F100", u"G18 G02 X30 Z-10 R10", u"M02"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.lines[0]));
    const machining::Program p = machining::ReadListing(c.lines, start);
    if (!c.refused) {
      EXPECT_TRUE(p.refused.empty());
      continue;
    }
    ASSERT_EQ(p.refused.size(), 1u);
    EXPECT_EQ(p.refused[0].reason, machining::Refusal::ArcAcross);
    EXPECT_EQ(p.refused[0].index, c.lines.size() - 2);
  }
}

TEST(ListingCheck, ArcsAreCutAsTheInterpreterCutsThem) {
  struct Case {
    const char* line;
    bool diameters;
    int pieces;   // 0: refused
    machining::Refusal why = machining::Refusal::Arc;
    const char* control = "";   // what the interpreter says of a refused one
  };
  const Case cases[] = {
      {"G02 X20 Z-10 R6", false, 1},
      {"G02 X20 Z-10 R-6", false, 2},
      {"G03 X20 Z-10 R-6", false, 2},
      {"G02 X20 Z-10 I3 K-5", false, 1},
      {"G03 X20 Z-10 I3 K-5", false, 2},
      {"G02 X20 Z-10 I-3 K-5", false, 2},
      {"G02 X20 Z-10 K-5", false, 1},
      {"G03 X20 Z0 I0 K-5", false, 2},           // a whole circle
      {"G02 X56 Z-10 I9 K-1", true, 1},          // I a radius in diameter mode
      {"G03 X56 Z-10 I9 K-1", true, 2},
      {"G02 X20 Z-10 R4.99", false, 0},          // too short for the chord
      {"G02 X20 Z-10 I0 K-5.1", false, 0},       // radii 5.1 and 4.9
      {"G02 X56 Z-10 I18 K-1", true, 0},         // I read as a diameter would fit
      {"G02 X20 Z-10", false, 0},
      {"G02 X20 Z-10 R5 K-5", false, 0},
      {"G02 X20 Z0 R5", false, 0, machining::Refusal::ArcWholeByR, "same as end point"},
      {"G02 X20 Z-10 I0 J0 K-5", false, 0, machining::Refusal::ArcJWord, "J word"},
      {"G02 X20 Z-10 J1 K-5", false, 0, machining::Refusal::ArcJWord, "J word"},
  };
  const machining::ZX start{5, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<String> lines = {c.diameters ? u"G07 G18 G21 G90 G54" : u"G18 G21 G90 G54",
                                       c.diameters ? u"G01 X40 Z0 F100" : u"G01 X20 Z0 F100", FromUtf8(c.line),
                                       u"M02"};
    const machining::Program p = machining::ReadListing(lines, start);
    std::vector<Move> arc;
    for (const Move& m : p.moves)
      if (m.index == 2) arc.push_back(m);
    EXPECT_EQ(arc.size(), size_t(c.pieces));
    if (c.pieces == 0) {
      ASSERT_EQ(p.refused.size(), 1u);
      EXPECT_EQ(p.refused[0].reason, c.why);
    } else {
      EXPECT_TRUE(p.refused.empty());
    }
    if (interpreter::Program().empty()) continue;
    const interpreter::Result r = interpreter::Run(lines, start);
    EXPECT_EQ(r.ok, c.pieces != 0) << r.error;
    // The reason told is the control's own.
    EXPECT_NE(r.error.find(c.control), std::string::npos) << r.error;
    if (c.pieces == 0 || arc.empty() || r.moves.size() != 2) continue;
    // The interpreter's one arc: its centre from its printed line.
    const Move& theirs = r.moves[1];
    const std::vector<double> a = interpreter::Arguments(theirs.line);
    const machining::ZX centre{a[2], a[3]};
    EXPECT_NEAR(arc.front().from.z, theirs.from.z, 1e-9);
    EXPECT_NEAR(arc.front().from.x, theirs.from.x, 1e-9);
    EXPECT_NEAR(arc.back().to.z, theirs.to.z, 1e-3);
    EXPECT_NEAR(arc.back().to.x, theirs.to.x, 1e-3);
    for (const Move& m : arc) {
      EXPECT_EQ(m.motion, theirs.motion);
      EXPECT_EQ(m.line, c.line);
      // Each piece at most a half circle about the interpreter's centre.
      EXPECT_LE(std::hypot(m.to.z - m.from.z, m.to.x - m.from.x), 2 * m.r + 1e-9);
      const machining::ZX mc = machining::ArcCentre(m);
      EXPECT_NEAR(mc.z, centre.z, 2e-3);
      EXPECT_NEAR(mc.x, centre.x, 2e-3);
    }
    if (arc.size() == 2) {
      EXPECT_EQ(arc[0].to.z, arc[1].from.z);
      EXPECT_EQ(arc[0].to.x, arc[1].from.x);
    }
  }
}

// An arc given by R goes round the centre the interpreter takes whichever
// way its chord runs: along Z either way (turning along the part), along X
// either way (down or up a face), slanted; clockwise or not, the short way
// round or (R negative) the long way; X as a radius or a diameter. The
// centres are the interpreter's (Z right, X up, X a radius), and a run
// with the interpreter on the PATH asks it again. Each piece the reading
// makes lies on that circle and turns its own way by at most a half
// circle, and the pieces together turn as far as the arc.
TEST(ListingCheck, ArcsByRadiusGoRoundTheInterpretersCentre) {
  struct Case {
    double fromZ, fromX, toZ, toX;   // X a radius
    int motion;
    double r;
    double centreZ, centreX;         // X a radius
  };
  const Case cases[] = {
      {0, 10, 10, 10, 2, 7, 5, 5.1010},        {0, 10, 10, 10, 2, -7, 5, 14.8990},
      {0, 10, 10, 10, 3, 7, 5, 14.8990},       {0, 10, 10, 10, 3, -7, 5, 5.1010},
      {10, 10, 0, 10, 2, 7, 5, 14.8990},       {10, 10, 0, 10, 2, -7, 5, 5.1010},
      {10, 10, 0, 10, 3, 7, 5, 5.1010},        {10, 10, 0, 10, 3, -7, 5, 14.8990},
      {0, 10, 0, 22, 2, 7, 3.6056, 16},        {0, 10, 0, 22, 2, -7, -3.6056, 16},
      {0, 10, 0, 22, 3, 7, -3.6056, 16},       {0, 10, 0, 22, 3, -7, 3.6056, 16},
      {0, 22, 0, 10, 2, 7, -3.6056, 16},       {0, 22, 0, 10, 2, -7, 3.6056, 16},
      {0, 22, 0, 10, 3, 7, 3.6056, 16},        {0, 22, 0, 10, 3, -7, -3.6056, 16},
      {0, 10, 8, 16, 2, 7, 6.9394, 9.0808},    {0, 10, 8, 16, 2, -7, 1.0606, 16.9192},
      {0, 10, 8, 16, 3, 7, 1.0606, 16.9192},   {0, 10, 8, 16, 3, -7, 6.9394, 9.0808},
      {8, 16, 0, 10, 2, 7, 1.0606, 16.9192},   {8, 16, 0, 10, 3, -7, 1.0606, 16.9192},
  };
  const auto text = [](const char* format, auto... v) {
    char s[120];
    std::snprintf(s, sizeof s, format, v...);
    return std::string(s);
  };
  for (const Case& c : cases)
    for (const bool diameters : {false, true}) {
      const double across = diameters ? 2 : 1;
      const std::string arcLine = text("G0%d X%g Z%g R%g", c.motion, c.toX * across, c.toZ, c.r);
      SCOPED_TRACE(text("from Z%g X%g: ", c.fromZ, c.fromX * across) + arcLine + (diameters ? ", diameters" : ""));
      const std::vector<String> lines = {
          diameters ? u"G07 G18 G21 G90 G54" : u"G18 G21 G90 G54",
          FromUtf8(text("G01 X%g Z%g F100", c.fromX * across, c.fromZ)), FromUtf8(arcLine), u"M02"};
      const machining::ZX start{30, 40};
      const machining::Program p = machining::ReadListing(lines, start);
      EXPECT_TRUE(p.refused.empty());
      std::vector<Move> arc;
      for (const Move& m : p.moves)
        if (m.index == 2) arc.push_back(m);
      ASSERT_FALSE(arc.empty());
      EXPECT_NEAR(arc.front().from.z, c.fromZ, 1e-9);
      EXPECT_NEAR(arc.front().from.x, c.fromX, 1e-9);
      EXPECT_NEAR(arc.back().to.z, c.toZ, 1e-9);
      EXPECT_NEAR(arc.back().to.x, c.toX, 1e-9);
      // How far each piece turns about the centre, in its own sense.
      const double chord = std::hypot(c.toZ - c.fromZ, c.toX - c.fromX), radius = std::fabs(c.r);
      const double shortWay = 2 * std::asin(chord / 2 / radius);
      double turned = 0;
      for (const Move& m : arc) {
        EXPECT_EQ(m.motion, c.motion);
        EXPECT_NEAR(m.r, radius, 1e-9);
        for (const machining::ZX& e : {m.from, m.to})
          EXPECT_NEAR(std::hypot(e.z - c.centreZ, e.x - c.centreX), radius, 2e-4) << e.z << " " << e.x;
        const double a0 = std::atan2(m.from.x - c.centreX, m.from.z - c.centreZ);
        const double a1 = std::atan2(m.to.x - c.centreX, m.to.z - c.centreZ);
        const double piece = std::fmod((c.motion == 2 ? a0 - a1 : a1 - a0) + 4 * M_PI, 2 * M_PI);
        EXPECT_LE(piece, M_PI + 1e-3);
        turned += piece;
      }
      EXPECT_NEAR(turned, c.r > 0 ? shortWay : 2 * M_PI - shortWay, 1e-3);
      if (interpreter::Program().empty()) continue;
      // The table's centre is still the interpreter's.
      const interpreter::Result r = interpreter::Run(lines, start);
      ASSERT_TRUE(r.ok) << r.error;
      ASSERT_EQ(r.moves.size(), 2u);
      const std::vector<double> a = interpreter::Arguments(r.moves[1].line);
      ASSERT_GE(a.size(), 5u);
      EXPECT_NEAR(a[2], c.centreZ, 2e-4);
      EXPECT_NEAR(a[3], c.centreX, 2e-4);
      EXPECT_EQ(r.moves[1].motion, c.motion);
    }
}
