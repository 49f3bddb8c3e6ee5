// The listing as an object of its own: how it numbers the lines it keeps,
// which lines it leaves out, how a straight feed that moves nothing is
// taken back, what a line read ahead leaves, how the feeds it holds are
// written, and how a faulty line takes its part out again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cam/CamData.h"
#include "cam/Listing.h"
#include "cam/Variables.h"
#include "classlib/Lists.h"

namespace {

std::vector<std::string> LinesOf(const TStrings& output) {
  std::vector<std::string> lines;
  for (Integer i = 0; i < output.Count(); ++i) lines.push_back(ToUtf8(output.Strings(i)));
  return lines;
}

// A post numbering its lines from `start` by `step`, the first line (the
// start code's) without a number.
machining::Setup Numbering(Integer start, Integer step, const String& letter = u"N") {
  machining::Setup setup;
  setup.Numbered = true;
  setup.NumberStart = start;
  setup.NumberStep = step;
  setup.NumberLetter = letter;
  return setup;
}

class ListingTest : public ::testing::Test {
protected:
  void SetUp() override { CamData = TCamData(); }
  void TearDown() override { CamData = TCamData(); }

  // A listing of `setup` begun, its first line numbered or not.
  TListing& Begin(const machining::Setup& setup, bool numberFirst = false) {
    FSetup = setup;
    FListing = std::make_unique<TListing>(FOutput, FSetup);
    FListing->Begin();
    FListing->NumberNext(numberFirst);
    return *FListing;
  }
  void Write(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) FListing->Write(FromUtf8(line));
  }

  TStringList FOutput;
  machining::Setup FSetup;
  std::unique_ptr<TListing> FListing;
};

TEST_F(ListingTest, NumbersTheLinesItKeepsInEvenSteps) {
  struct Case {
    const char* name;
    Integer start, step;
    bool numberFirst;
    std::vector<std::string> written, listed;
  };
  const Case cases[] = {
      // A repeated line, a line of blanks and a rapid to where the tool
      // stands take no number.
      {"left-out lines take no number", 10, 5, false,
       {"G21 G18", "G00 X10 Z5", "G00 X10 Z5", "   ", "G00 Z5.000 X10", "G01 X8 Z5 F0.2", "G01 X8 Z0  "},
       {"G21 G18", "N10 G00 X10 Z5", "N15 G01 X8 Z5 F0.2", "N20 G01 X8 Z0"}},
      {"the number grows a digit", 95, 5, true,
       {"G21", "G00 X10 Z5", "G00 X12 Z5"},
       {"N95 G21", "N100 G00 X10 Z5", "N105 G00 X12 Z5"}},
      {"a step that ends in zeros", 990, 10, true,
       {"G21", "G00 X10 Z5", "G00 X12 Z5"},
       {"N990 G21", "N1000 G00 X10 Z5", "N1010 G00 X12 Z5"}},
      // A tool change's spindle start and then a cycle's own at the same
      // speed, nothing but a comment between: the machine would read it
      // twice.
      {"a spindle start over comments", 10, 10, false,
       {"G21", "S800 M03", "(ROUGHING)", "S800 M03", "G00 X20 Z2", "S800 M03"},
       {"G21", "N10 S800 M03", "N20 (ROUGHING)", "N30 G00 X20 Z2", "N40 S800 M03"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CamData = TCamData();
    FOutput.Clear();
    Begin(Numbering(c.start, c.step), c.numberFirst);
    Write(c.written);
    EXPECT_EQ(LinesOf(FOutput), c.listed);
  }
}

TEST_F(ListingTest, TakesBackAStraightFeedThatMovesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> written, listed;
  };
  const Case cases[] = {
      // Nearer than half the listing's last digit: no move. The next line
      // takes the number it would have taken.
      {"standing feed", {"G01 X10 Z0 F0.2", "G01 X10.000004 Z0", "G01 X12 Z-5"},
       {"N10 G01 X10 Z0 F0.2", "N15 G01 X12 Z-5"}},
      {"standing feed after a comment", {"G01 X10 Z0 F0.2", "(NEXT PASS)", "G1 X10.0 Z0", "G01 X12 Z-5"},
       {"N10 G01 X10 Z0 F0.2", "N15 (NEXT PASS)", "N20 G01 X12 Z-5"}},
      // Words the control would act on keep the line.
      {"a new feed", {"G01 X10 Z0 F0.2", "G01 X10 Z0 F0.3", "G01 X12 Z-5"},
       {"N10 G01 X10 Z0 F0.2", "N15 G01 X10 Z0 F0.3", "N20 G01 X12 Z-5"}},
      {"coolant", {"G01 X10 Z0 F0.2", "G01 X10 Z0 M08", "G01 X12 Z-5"},
       {"N10 G01 X10 Z0 F0.2", "N15 G01 X10 Z0 M08", "N20 G01 X12 Z-5"}},
      // A straight feed after a rapid changes the motion, at the feed held.
      {"after a rapid", {"G01 X10 Z0 F0.2", "G00 X10 Z5", "G01 X10.0 Z5", "G01 X12 Z-5"},
       {"N10 G01 X10 Z0 F0.2", "N15 G00 X10 Z5", "N20 G01 X10.0 Z5", "N25 G01 X12 Z-5"}},
      // Taken back, the comment is the last line again: the spindle start
      // before it is not written twice over it.
      {"between a comment and a spindle start",
       {"G01 X10 Z0 F0.2", "S800 M03", "(ROUGHING)", "G01 X10.0 Z0", "S800 M03", "G01 X12 Z-5"},
       {"N10 G01 X10 Z0 F0.2", "N15 S800 M03", "N20 (ROUGHING)", "N25 G01 X12 Z-5"}},
      {"a feed that moves", {"G01 X10 Z0 F0.2", "G01 X10.01 Z0", "G01 X12 Z-5"},
       {"N10 G01 X10 Z0 F0.2", "N15 G01 X10.01 Z0", "N20 G01 X12 Z-5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CamData = TCamData();
    FOutput.Clear();
    Begin(Numbering(10, 5), true);
    Write(c.written);
    EXPECT_EQ(LinesOf(FOutput), c.listed);
    // The counter stands where the lines kept leave it.
    EXPECT_EQ(GetVariable(u"ActLineNo"), 10 + 5 * static_cast<Integer>(c.listed.size()));
  }
}

TEST_F(ListingTest, AFeedTakenBackLeavesTheToolWhereItStood) {
  TListing& listing = Begin(Numbering(10, 5), true);
  Write({"G01 X10 Z0 F0.2", "G01 X10.000004 Z0.000004"});
  ASSERT_EQ(FOutput.Count(), 1);
  // The next feed starts where the kept line left the tool, not a hair
  // beside it.
  TListing::TFeed feed;
  ASSERT_TRUE(listing.ReadsAsFeed(u"G01 X12 Z-5", feed));
  EXPECT_EQ(feed.From.z, 0.0);
  EXPECT_EQ(feed.From.x, 10.0);
  EXPECT_EQ(listing.ToolZ(), 0);
  EXPECT_EQ(listing.ToolX(), 10);
}

TEST_F(ListingTest, ALineReadAheadLeavesTheListingAsItWas) {
  TListing& listing = Begin(Numbering(10, 5), true);
  Write({"G01 X10 Z0 F0.2"});
  TListing::TFeed feed;
  // An arc is no straight feed, nor is a line the control refuses.
  EXPECT_FALSE(listing.ReadsAsFeed(u"G02 X20 Z-10 R10", feed));
  EXPECT_FALSE(listing.ReadsAsFeed(u"G01 X20 Z-10 Q", feed));
  for (int twice = 0; twice < 2; ++twice) {
    ASSERT_TRUE(listing.ReadsAsFeed(u"G01 X20 Z-10 F0.5", feed));
    EXPECT_EQ(feed.From.z, 0.0);
    EXPECT_EQ(feed.From.x, 10.0);
    EXPECT_EQ(feed.To.z, -10.0);
    EXPECT_EQ(feed.To.x, 20.0);
  }
  // Nor is a rapid.
  EXPECT_FALSE(listing.ReadsAsFeed(u"G00 X50 Z50", feed));
  EXPECT_EQ(listing.ToolZ(), 0);
  EXPECT_EQ(listing.ToolX(), 10);
  // Neither the feed nor the rapid read ahead moved the tool or changed
  // the motion: a feed to where the tool stands is still one that moves
  // nothing.
  Write({"G01 X10.0 Z0"});
  EXPECT_EQ(LinesOf(FOutput), std::vector<std::string>{"N10 G01 X10 Z0 F0.2"});
}

TEST_F(ListingTest, FollowsTheToolWithoutANumberItCannotReadAsOne) {
  // A number of another letter than N is no sequence number the control
  // reads: where the tool stands follows the lines without it.
  TListing& listing = Begin(Numbering(10, 5, u"O"), true);
  Write({"G01 X5 Z5 F0.2", "G01 X6 Z4", "G01 X6.000004 Z4", "G00 X30 Z20"});
  EXPECT_EQ(LinesOf(FOutput),
            (std::vector<std::string>{"O10 G01 X5 Z5 F0.2", "O15 G01 X6 Z4", "O20 G01 X6.000004 Z4", "O25 G00 X30 Z20"}));
  EXPECT_EQ(listing.ToolZ(), 20);
  EXPECT_EQ(listing.ToolX(), 30);
  TListing::TFeed feed;
  ASSERT_TRUE(listing.ReadsAsFeed(u"G01 X8 Z2 F0.1", feed));
  EXPECT_EQ(feed.From.z, 20.0);
  EXPECT_EQ(feed.From.x, 30.0);
}

TEST_F(ListingTest, WritesHeldFeedsInTheirOrder) {
  TListing& listing = Begin(Numbering(10, 5), true);
  Write({"G01 X10 Z0 F0.2"});
  listing.Hold(u"G01 X10 Z-5", {-5, 10}, 5, false);
  listing.Hold(u"G01 X10 Z-5", {-5, 10}, 0, false);
  listing.Hold(u"G01 X12 Z-8", {-8, 12}, 3.6, false);
  EXPECT_EQ(FOutput.Count(), 1);
  EXPECT_DOUBLE_EQ(listing.Held().Length, 8.6);
  EXPECT_EQ(listing.Held().To.U, -8);
  // Written through the same rules as any line: the repeated one drops.
  EXPECT_TRUE(listing.WriteHeld());
  EXPECT_TRUE(listing.Held().Empty());
  EXPECT_EQ(LinesOf(FOutput),
            (std::vector<std::string>{"N10 G01 X10 Z0 F0.2", "N15 G01 X10 Z-5", "N20 G01 X12 Z-8"}));
  EXPECT_FALSE(listing.WriteHeld());
  // Feeds left out count for nothing the next held ones run.
  listing.Hold(u"G01 X14 Z-9", {-9, 14}, 2, true);
  listing.DropHeld();
  listing.Hold(u"G01 X15 Z-9", {-9, 15}, 1, true);
  EXPECT_DOUBLE_EQ(listing.Held().Length, 1);
  EXPECT_EQ(listing.TakeHeld(), std::vector<String>{u"G01 X15 Z-9"});
  EXPECT_TRUE(listing.Held().Empty());
  EXPECT_EQ(FOutput.Count(), 3);
}

TEST_F(ListingTest, AFaultyLineTakesItsPartOutOfTheListing) {
  // No stock: the check judges the reading alone.
  TListing& listing = Begin(Numbering(10, 5), false);
  oLCObject layer;
  oLCObjectR e;
  e.StartPoint = {0, 10};
  e.EndPoint = {20, 10};
  layer.push_back(e);
  layer.push_back(e);
  Write({"G21 G18 G90", "G00 X50 Z5"});
  listing.StartCheck({&layer}, {1}, {&layer});
  listing.CheckLines();
  listing.BeginPart(true);
  Write({"G01 X40 Z5 F0.2", "G01 X40 Z0 E7", "G01 X38 Z0"});
  ASSERT_EQ(FOutput.Count(), 5);
  try {
    listing.ReadWaitingLines();
    FAIL() << "the line the control cannot read passed";
  } catch (const EListingRefusal& refusal) {
    EXPECT_NE(ToUtf8(refusal.Text).find("G01 X40 Z0 E7"), std::string::npos) << ToUtf8(refusal.Text);
  }
  EXPECT_EQ(LinesOf(FOutput), (std::vector<std::string>{"G21 G18 G90", "N10 G00 X50 Z5"}));
  // Nothing waits once read: the lines after it are read, the faulty one
  // not again.
  listing.BeginPart(true);
  Write({"G01 X30 Z5 F0.2"});
  EXPECT_NO_THROW(listing.ReadWaitingLines());
  EXPECT_NO_THROW(listing.ReadWaitingLines());
}

// A line kept back stands in the listing until it is taken back: then the
// listing is as if it had never been written (its number taken by the next
// line, the counter, where the tool stands and the motion the control
// holds as before it). Asking the model leaves it kept; a line written
// after it, or the part's lines read whole, hand it on to the check, and
// it can no longer be taken back.
TEST_F(ListingTest, TakesBackALineKeptBackAsIfItWereNeverWritten) {
  oLCObject layer;
  oLCObjectR e;
  e.StartPoint = {0, 10};
  e.EndPoint = {20, 10};
  layer.push_back(e);
  layer.push_back(e);
  enum Then { TakenBack, WrittenAfter, ReadWhole };
  for (const Then then : {TakenBack, WrittenAfter, ReadWhole}) {
    SCOPED_TRACE(then == TakenBack ? "taken back" : then == WrittenAfter ? "a line written after" : "read whole");
    CamData = TCamData();
    FOutput.Clear();
    TListing& listing = Begin(Numbering(10, 5), false);
    Write({"G21 G18 G90", "G00 X50 Z5"});
    listing.StartCheck({&layer}, {1}, {&layer});
    listing.CheckLines();
    listing.BeginPart(true);
    Write({"G01 X40 Z5 F0.2", "G00 X30"});
    listing.KeepLastBack();
    EXPECT_TRUE(listing.KeepsBack());
    EXPECT_EQ(listing.ToolX(), 30);
    listing.ReadWaitingLines();
    EXPECT_TRUE(listing.KeepsBack());
    if (then == WrittenAfter) Write({"G00 Z2"});
    if (then == ReadWhole) listing.CheckLines();
    if (then != TakenBack) {
      EXPECT_FALSE(listing.KeepsBack());
      EXPECT_FALSE(listing.TakeBackKept());
      EXPECT_EQ(FOutput.Count(), then == WrittenAfter ? 5 : 4);
      continue;
    }
    ASSERT_TRUE(listing.TakeBackKept());
    EXPECT_FALSE(listing.KeepsBack());
    EXPECT_EQ(listing.ToolZ(), 5);
    EXPECT_EQ(listing.ToolX(), 40);
    EXPECT_EQ(GetVariable(u"ActLineNo"), 20);
    // The straight feed is the motion again: a line of coordinates alone
    // feeds from where the feed left the tool.
    TListing::TFeed feed;
    ASSERT_TRUE(listing.ReadsAsFeed(u"X38 Z0", feed));
    EXPECT_EQ(feed.From.x, 40.0);
    EXPECT_EQ(feed.From.z, 5.0);
    Write({"G00 X31", "G01 X30 Z2"});
    EXPECT_EQ(LinesOf(FOutput), (std::vector<std::string>{"G21 G18 G90", "N10 G00 X50 Z5", "N15 G01 X40 Z5 F0.2",
                                                          "N20 G00 X31", "N25 G01 X30 Z2"}));
    EXPECT_NO_THROW(listing.CheckLines());
  }
}

// Only a rapid that says nothing but one X or Z word, a plain number, is a
// leg another rapid along the same axis may carry on: a line with any other
// word (a second axis, a coolant's M, a comment) keeps its place. The kept
// line is judged as written, without its number.
TEST_F(ListingTest, TellsTheAxisARapidMovesAlone) {
  const struct {
    const char* line;
    char axis;   // 0: none
  } cases[] = {
      {"G00 X52.0319", 'X'}, {"G0 Z-5", 'Z'},       {"G00 Z.5", 'Z'},        {"G00  X40 ", 'X'},
      {"G00 X52 Z10", 0},    {"G00 X52 M08", 0},    {"G00 X52 (LEG)", 0},    {"G01 X52", 0},
      {"G00 A52", 0},        {"G00 X", 0},          {"G00 X-", 0},           {"G00 X1.2.3", 0},
      {"G00 X5-2", 0},       {"G00 x52", 0},        {"G000 X52", 0},         {"G00", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TListing::RapidAxisAlone(FromUtf8(c.line)), Char(c.axis)) << c.line;
  TListing& listing = Begin(Numbering(10, 10), false);
  Write({"G21 G18 G90", "G00 X50 Z5", "G00 X30"});
  EXPECT_EQ(listing.KeptRapidAxis(), Char(0)) << "nothing kept";
  listing.KeepLastBack();
  EXPECT_EQ(listing.KeptRapidAxis(), u'X');
  Write({"G00 Z2 M08"});
  listing.KeepLastBack();
  EXPECT_TRUE(listing.KeepsBack());
  EXPECT_EQ(listing.KeptRapidAxis(), Char(0));
}

}  // namespace
