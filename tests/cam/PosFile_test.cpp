#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "cam/PosFile.h"
#include "cam/Template.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "CamTestFiles.h"
#include "NCTestSupport.h"

namespace {

class PosFileTest : public ::testing::Test {
protected:
  void SetUp() override { CamData = TCamData(); }
  // Loads and parses a definition file of the given lines (CR LF ends).
  void Load(const std::string& text) {
    LoadPostProcessorFile(Files.Write("lathe.pos", text));
    ParsePostProcessor();
  }
  const PosMacro& Macro(size_t i) { return CamData.Macros.at(i); }
  TCamTempFolder Files;
};

TEST_F(PosFileTest, HeaderKeysSetTheSetup) {
  struct Case {
    const char* line;
    std::function<bool(const oPOSSetup&)> check;
  };
  const Case cases[] = {
      {"Number   Y", [](auto& s) { return s.Number; }},
      {"Number N ", [](auto& s) { return !s.Number; }},
      {"  Number N", [](auto& s) { return s.Number; }},  // leading blanks: no header line
      {"Letter n", [](auto& s) { return s.Letter == u"n"; }},
      {"Sequence_N  10 5", [](auto& s) { return s.SequenceStart == 10 && s.SequenceStep == 5; }},
      {"sequence_n 0 99999999", [](auto& s) { return s.SequenceStart == 0 && s.SequenceStep == 99999999; }},
      {"Sequence_N 10.0 5", [](auto& s) { return s.SequenceStart == 10 && s.SequenceStep == 5; }},
      {"DefOCI 1000", [](auto& s) { return s.OCIStep == 1000; }},
      {"First#? Y", [](auto& s) { return s.First; }},
      {"Last#? Y", [](auto& s) { return s.Last; }},
      {"Incremental? Y", [](auto& s) { return s.Incremental; }},
      {"CtrIncremental? N", [](auto& s) { return !s.CtrIncremental; }},
      {"SupplementZero? Y", [](auto& s) { return s.SupplementZero; }},
      {"ThreadInfeed 29.5", [](auto& s) { return s.ThreadInfeed == 29.5; }},
      {"ThreadInfeed 0", [](auto& s) { return s.ThreadInfeed == 0; }},
      {"; none", [](auto& s) { return s.ThreadInfeed < 0; }},
      {"MaxDepth 2.5", [](auto& s) { return s.MaxDepth == 2.5; }},
      {"MaxDepth 1000", [](auto& s) { return s.MaxDepth == 1000; }},  // the most
      {"FixtureClearance 1000", [](auto& s) { return s.FixtureClearance == 1000; }},
      {"; no depth", [](auto& s) { return s.MaxDepth == 0; }},
      {"FixtureClearance 2.5", [](auto& s) { return s.FixtureClearance == 2.5; }},
      {"FixtureClearance 0", [](auto& s) { return s.FixtureClearance == 0; }},
      {"ToolChangeClearance 25", [](auto& s) { return s.ToolChangeClearance == 25; }},
      {"ToolChangeClearance 0", [](auto& s) { return s.ToolChangeClearance == 0; }},
      {"; no clearance", [](auto& s) { return s.FixtureClearance == 1 && s.ToolChangeClearance == 5; }},
      {"MaxDepth\t2.5", [](auto& s) { return s.MaxDepth == 2.5; }},   // a tab parts words as a blank
      {"Number\tN \t", [](auto& s) { return !s.Number; }},
      {"ENDPOSTPROCESOR\r\nLetter n", [](auto& s) { return s.Letter == u"n"; }},
  };
  for (const auto& c : cases) {
    Load(std::string(c.line) + "\r\n");
    EXPECT_TRUE(c.check(CamData.Setup)) << c.line;
  }
  // Defaults when the file sets nothing.
  Load("; nothing\r\n");
  const oPOSSetup d;
  EXPECT_TRUE(d.Number && !d.First && !d.Last && d.Letter == u"N" && d.SequenceStart == 10 &&
              d.SequenceStep == 5 && !d.Incremental && d.CtrIncremental && !d.SupplementZero && d.OCIStep == 0.001);
  EXPECT_EQ(CamData.Setup.Letter, u"N");
  EXPECT_EQ(CamData.Setup.SequenceStep, 5);
}

TEST_F(PosFileTest, VariableBlocksDeclareFormats) {
  Load("BeginVar\r\nEndZ>4.3\r\nFeed>4\r\n; comment\r\nSpeed>4.0\r\nEndZ>2.1\r\nEnd\r\n");
  ASSERT_EQ(CamData.Variables.size(), 4u);
  const oVariable& z = CamData.Variables[0];
  EXPECT_EQ(z.Name, u"EndZ");
  EXPECT_EQ(z.SizePred, 4);
  EXPECT_EQ(z.SizeZa, 3);
  EXPECT_EQ(z.Value, 0);
  EXPECT_FALSE(z.VarType);
  EXPECT_EQ(CamData.Variables[1].SizePred, 0);   // 'Feed>4': nothing between '>' and a point
  EXPECT_EQ(CamData.Variables[1].SizeZa, 4);
  EXPECT_EQ(CamData.Variables[3].SizeZa, 1);     // duplicates are kept
}

TEST_F(PosFileTest, MacroBlocksKeepTheirLinesAndFlags) {
  Load("BeginMacro\r\nStartCode\r\nname of the macro\r\ng00 x<EndX>\r\nEnd\r\n"
       "BeginMacro\r\nRoughing RUN LEFT\r\n<line>\r\ng01 x<EndX>\r\n<Cw>\r\n<Ccw>\r\ng03 x<EndX>\r\nEnd\r\n"
       "BeginMacro\r\nRUNOUT 3D ONLY\r\nEnd\r\n"
       "BeginMacro\r\nThread 3D OCI\r\nEnd\r\n"
       "BeginMacro\r\nSELECTION\r\nEnd\r\n"
       "BeginMacro\r\nEnd\r\n");
  ASSERT_EQ(CamData.Macros.size(), 5u);   // the empty block adds nothing

  const PosMacro& start = Macro(0);
  EXPECT_EQ(start.name, u"StartCode");
  EXPECT_EQ(start.mtype, 0);
  EXPECT_EQ(start.body, TPosLines{u"G00 X<ENDX>"});   // the "name" line is skipped

  const PosMacro& rough = Macro(1);
  EXPECT_EQ(rough.name, u"Roughing RUN LEFT");
  EXPECT_EQ(rough.mtype, 1);
  EXPECT_EQ(rough.mrunway, 1);
  EXPECT_EQ(rough.LineStr, u"g01 x<EndX>");        // template lines keep their case
  EXPECT_EQ(rough.CwStr, u"<Ccw>");                // a keyword takes the very next line
  EXPECT_EQ(rough.CcwStr, u"g03 x<EndX>");
  EXPECT_TRUE(rough.body.empty());
  EXPECT_FALSE(rough.StartSection.has_value());

  EXPECT_EQ(Macro(2).mtype, 1);                    // 'RUN' inside 'RUNOUT' counts
  EXPECT_TRUE(Macro(2).Type3DOnly);
  EXPECT_FALSE(Macro(2).Type3D);
  EXPECT_EQ(Macro(3).mtype, 0);
  EXPECT_TRUE(Macro(3).Type3D);
  EXPECT_TRUE(Macro(3).oci);
  EXPECT_EQ(Macro(3).mrunway, 0);
  EXPECT_TRUE(Macro(4).Select);
}

TEST_F(PosFileTest, RunMacroSectionsCollectUpperCasedLines) {
  Load("BeginMacro\r\nFinish RUN\r\n"
       "<StartSection>\r\ng00 x1\r\n<FinalizeSection>\r\nm05\r\n<EndOfFinalize>\r\n<EndOfStartSection>\r\n"
       "<TurningBegin>\r\nold\r\n<TurningBegin>\r\nt1\r\n<EndOfTurningBegin>\r\n"
       "<turningfinish>\r\nt2\r\n<line>\r\n<EndOfTurningFinish>\r\n"
       "ignored\r\n<OCI>\r\ng01 x<EndX>\r\nEnd\r\n");
  const PosMacro& m = Macro(0);
  // StartSection comes first among the open sections.
  EXPECT_EQ(m.StartSection, TPosLines({u"G00 X1", u"M05"}));
  EXPECT_EQ(m.FinalizeSection, TPosLines());
  EXPECT_EQ(m.TurningStr2, TPosLines{u"T1"});   // opened again: starts empty
  EXPECT_EQ(m.TurningStr, TPosLines({u"T2", u"<LINE>"}));
  EXPECT_EQ(m.LineStr, u"");                 // a keyword inside a section is a section line
  EXPECT_EQ(m.OCIStr, u"g01 x<EndX>");
}

TEST_F(PosFileTest, BlockRulesAndUnclosedBlocks) {
  Load("BeginVar\r\nBeginMacro\r\nEnd\r\n"              // the variable block lost its End
       "BeginMacro\r\nPlain\r\nBeginVar\r\nEnd\r\n"     // a body line
       "End\r\n"                                         // stray: ignored
       "BeginMacro\r\nLost\r\nG00\r\n");                 // never closed
  EXPECT_TRUE(CamData.Variables.empty());
  ASSERT_FALSE(CamData.PosErrors.empty());
  EXPECT_EQ(CamData.PosErrors[0],
            u"lathe.pos, line 2: \"BeginMacro\" inside the block begun at line 1: its \"End\" is missing");
  ASSERT_EQ(CamData.Macros.size(), 1u);
  EXPECT_EQ(Macro(0).body, TPosLines{u"BEGINVAR"});
  // The block never closed is told once, with its line, as an error.
  std::vector<String> told;
  for (const auto* list : {&CamData.PosErrors, &CamData.PosWarnings})
    for (const String& m : *list)
      if (m.find(u"no \"End\"") != String::npos) told.push_back(m);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(u"line 9:"), String::npos) << ToUtf8(told[0]);
  EXPECT_TRUE(CamData.PosWarnings.empty()) << ToUtf8(CamData.PosWarnings.front());
}

TEST_F(PosFileTest, TemplateKeywordOnTheLastLineLeavesAnEmptyTemplateAndLoadsTheRest) {
  Load("BeginMacro\r\nFirst RUN\r\n<line>\r\nG01 X<EndX>\r\nEnd\r\n"
       "BeginMacro\r\nSecond RUN\r\n<line>\r\nG01 Z<EndZ>\r\n<Cw>\r\nEnd\r\n"
       "BeginMacro\r\nEndCode\r\nM30\r\nEnd\r\n"
       "Letter n\r\n");
  ASSERT_EQ(CamData.Macros.size(), 3u);
  EXPECT_EQ(Macro(1).LineStr, u"G01 Z<EndZ>");
  EXPECT_EQ(Macro(1).CwStr, u"");
  EXPECT_EQ(Macro(2).body, TPosLines{u"M30"});
  EXPECT_EQ(CamData.Setup.Letter, u"n");
  ASSERT_EQ(CamData.PosWarnings.size(), 1u);
  EXPECT_EQ(CamData.PosWarnings[0].rfind(u"Line 10: \"<Cw>\"", 0), 0u) << ToUtf8(CamData.PosWarnings[0]);
}

// Every header value is read strictly: a value that is no number, a word
// left over or a value missing is refused with its line, never taken as 0,
// as the first of two or as the number its digits spell.
TEST_F(PosFileTest, HeaderLinesHoldTheirValuesAndNothingElse) {
  const struct {
    const char* line;
    const char16_t* what;
  } cases[] = {
      {"Sequence_N abc xyz", u"the first line number and the step must be whole numbers from 0 up to 99999999"},
      {"Sequence_N 10 10 junk", u"\"Sequence_N 10 10 junk\" must hold its key and 2 value(s)"},
      {"Sequence_N 100", u"must hold its key and 2 value(s)"},
      {"Sequence_N 2.5 7.5", u"must be whole numbers"},
      {"sequence_n 1,5 4", u"must be whole numbers"},
      {"Sequence_N 10 1e1", u"must be whole numbers"},
      {"Sequence_N 100000000 5", u"must be whole numbers from 0 up to 99999999"},
      {"Sequence_N -10 5", u"must be whole numbers from 0 up to 99999999"},
      {"MaxDepth 5 6", u"\"MaxDepth 5 6\" must hold its key and 1 value(s)"},
      {"MaxDepth", u"must hold its key and 1 value(s)"},
      {"MaxDepth\t", u"must hold its key and 1 value(s)"},
      {"MaxDepth ", u"must hold its key and 1 value(s)"},
      {"ThreadInfeed 29.5 30", u"must hold its key and 1 value(s)"},
      {"FixtureClearance 1 mm", u"must hold its key and 1 value(s)"},
      {"DefOCI 0.5abc", u"the OCI step must be a positive number of millimetres up to 1000, written as digits"},
      {"DefOCI 1e300", u"the OCI step must be a positive number"},
      {"DefOCI 1000.5", u"the OCI step must be a positive number"},
      // Forms a runtime might read as some number are none here.
      {"MaxDepth 0x10", u"the maximum depth of cut must be a positive number"},
      {"MaxDepth +-1", u"the maximum depth of cut must be a positive number"},
      {"MaxDepth 1e5x", u"the maximum depth of cut must be a positive number"},
      {"ThreadInfeed nan", u"the thread infeed angle must be 0 or more"},
      {"FixtureClearance inf", u"the clearance the ways keep"},
      {"ToolChangeClearance +5", u"the tool-change clearance must be"},
      {"DefOCI 0.5 1", u"must hold its key and 1 value(s)"},
      {"Number y", u"the value of \"Number y\" must be Y or N"},
      {"Last#? Yes", u"must be Y or N"},
      {"First#? Y N", u"must hold its key and 1 value(s)"},
      {"Letter", u"must hold its key and 1 value(s)"},
      {"Letter N O", u"must hold its key and 1 value(s)"},
      // The control reads a line's number as its N word: "NN10" is a line
      // it cannot read, "X10" a move.
      {"Letter NN", u"the letter of the line numbers must be N, the word a control reads as a line's number, in "
                    u"\"Letter NN\""},
      {"Letter X", u"the letter of the line numbers must be N"},
      {"Letter N1", u"the letter of the line numbers must be N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CamData = TCamData();
    try {
      Load(std::string("; head\r\n") + c.line + "\r\n");
      ADD_FAILURE() << "loaded";
    } catch (const ECamFileError& e) {
      EXPECT_EQ(e.Message().rfind(u"Line 2: ", 0), 0u) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(c.what), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(CamData.Setup.SequenceStart, oPOSSetup().SequenceStart);
  }
}

// A header's depth and clearances are read as a listing writes its numbers:
// digits with at most one decimal point. Another form, or a value beyond a
// metre, is refused with a reason that names the form and the range
// expected, never called "not positive" when it is.
TEST_F(PosFileTest, HeaderNumbersOfAnotherFormOrBeyondTheirRangeSayWhatIsExpected) {
  const struct {
    const char* line;
    const char16_t* what;
  } cases[] = {
      {"MaxDepth 5e0", u"the maximum depth of cut must be"},
      {"MaxDepth 1e-3", u"the maximum depth of cut must be"},
      {"MaxDepth 1e300", u"the maximum depth of cut must be"},
      {"MaxDepth 1000000000000", u"the maximum depth of cut must be"},
      {"MaxDepth 1000.5", u"the maximum depth of cut must be"},
      {"FixtureClearance 1e300", u"the clearance the ways keep from the part, the material, the chuck and the tailstock must be"},
      {"FixtureClearance 1000000000000", u"the clearance the ways keep from the part, the material, the chuck and the tailstock must be"},
      {"ToolChangeClearance 2E1", u"the tool-change clearance must be"},
      {"ToolChangeClearance 99999", u"the tool-change clearance must be"},
      {"ThreadInfeed 3e1", u"the thread infeed angle must be 0 or more and below 90 degrees"},
      // A flank at 90 degrees has no tangent: the reason says 90 is out.
      {"ThreadInfeed 90", u"the thread infeed angle must be 0 or more and below 90 degrees"},
      {"ThreadInfeed -0.5", u"the thread infeed angle must be 0 or more and below 90 degrees"},
      // Written as a condition's numbers are: a comma is no decimal point,
      // and no thousands either.
      {"MaxDepth 5,5", u"the maximum depth of cut must be"},
      {"MaxDepth 1,000", u"the maximum depth of cut must be"},
      {"DefOCI 0,5", u"the OCI step must be"},
      {"ThreadInfeed 29,5", u"the thread infeed angle must be"},
      {"ToolChangeClearance 2,5", u"the tool-change clearance must be"},
      {"MaxDepth +2.5", u"the maximum depth of cut must be"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    CamData = TCamData();
    try {
      Load(std::string(c.line) + "\r\n");
      ADD_FAILURE() << "loaded";
    } catch (const ECamFileError& e) {
      const String m = e.Message();
      EXPECT_EQ(m.rfind(u"Line 1: ", 0), 0u) << ToUtf8(m);
      EXPECT_NE(m.find(c.what), String::npos) << ToUtf8(m);
      EXPECT_NE(m.find(u"written as digits with at most one decimal point"), String::npos) << ToUtf8(m);
      EXPECT_NE(m.find(FromUtf8(c.line)), String::npos) << ToUtf8(m);
      if (String(c.what).find(u"infeed") == String::npos) {
        EXPECT_NE(m.find(u"up to 1000"), String::npos) << ToUtf8(m);
      }
    }
  }
}

TEST_F(PosFileTest, NumbersOutOfRangeAreErrorsThatLoadNothing) {
  struct Case {
    const char* text;
    const char16_t* where;
  };
  const Case cases[] = {
      {"BeginVar\r\nA>1.3\r\nX>300.2\r\nEnd\r\n", u"Line 3:"},
      {"BeginVar\r\nX>-1.2\r\nEnd\r\n", u"Line 2:"},
      {"BeginVar\r\nX>2.256\r\nEnd\r\n", u"Line 2:"},
      {"Letter n\r\nSequence_N 99999999999 5\r\n", u"Line 2:"},
      {"Sequence_N 10 -99999999999\r\n", u"Line 1:"},
      {"DefOCI 0\r\n", u"Line 1:"},
      {"DefOCI -0.5\r\n", u"Line 1:"},
      {"Letter n\r\nThreadInfeed 90\r\n", u"Line 2:"},
      {"ThreadInfeed -1\r\n", u"Line 1:"},
      {"ThreadInfeed x\r\n", u"Line 1:"},
      {"MaxDepth 0\r\n", u"Line 1: the maximum depth of cut must be a positive number"},
      {"Letter n\r\nMaxDepth deep\r\n", u"Line 2:"},
      {"FixtureClearance -1\r\n", u"Line 1: the clearance the ways keep from the part, the material, the chuck and the tailstock must be a number of 0 or more"},
      {"Letter n\r\nFixtureClearance wide\r\n", u"Line 2:"},
      {"ToolChangeClearance -1\r\n", u"Line 1: the tool-change clearance must be a number of 0 or more"},
      {"Letter n\r\nToolChangeClearance far\r\n", u"Line 2:"},
  };
  for (const auto& c : cases) {
    CamData = TCamData();
    try {
      Load(c.text);
      FAIL() << c.text;
    } catch (const ECamFileError& e) {
      EXPECT_EQ(e.Message().rfind(c.where, 0), 0u) << ToUtf8(e.Message());
    }
    EXPECT_TRUE(CamData.Variables.empty());
    EXPECT_TRUE(CamData.Macros.empty());
    EXPECT_EQ(CamData.Setup.Letter, u"N");
  }
  // A damaged line is quoted, not copied whole into the message.
  CamData = TCamData();
  try {
    Load("DefOCI -" + std::string(100000, '5') + "\r\n");
    FAIL() << "no error";
  } catch (const ECamFileError& e) {
    EXPECT_LT(e.Message().size(), 200u);
  }
  // The macros before the fault are not kept either.
  CamData = TCamData();
  EXPECT_THROW(Load("BeginMacro\r\nStartCode\r\nG90\r\nEnd\r\nBeginVar\r\nX>999.1\r\nEnd\r\n"), ECamFileError);
  EXPECT_TRUE(CamData.Macros.empty());
}

TEST_F(PosFileTest, MissingFileGivesEmptyTablesAndDefaults) {
  AddVariable(u"Old", 4, 3, 1);
  CamData.Setup.Letter = u"Q";
  LoadPostProcessorFile(Files.Path("none.pos"));
  ParsePostProcessor();
  EXPECT_TRUE(CamData.PosLines.has_value());
  EXPECT_TRUE(CamData.PosLines->empty());
  EXPECT_TRUE(CamData.Variables.empty());
  EXPECT_TRUE(CamData.Macros.empty());
  EXPECT_EQ(CamData.Setup.Letter, u"N");
}

// A definition or catalogue that is a pipe is refused before it is opened
// (opening it would wait for a writer for good), and one far larger than
// any post-processor before it is read; either way the message names the
// file and why.
TEST_F(PosFileTest, APipeOrAHugeFileIsRefusedAtOnceWithAMessage) {
  const String pipe = Files.Path("pipe.pos");
  ASSERT_EQ(mkfifo(ToUtf8(pipe).c_str(), 0600), 0);
  const String huge = Files.Write("huge.itm", "BeginMacro\r\n");
  std::filesystem::resize_file(ToUtf8(huge), std::uintmax_t(150) << 20);  // sparse
  struct Case {
    String path;
    std::function<void(const String&)> load;
    const char16_t* why;
  } cases[] = {
      {pipe, LoadPostProcessorFile, u"it is not a regular file"},
      {pipe, LoadItmFile, u"it is not a regular file"},
      {huge, LoadPostProcessorFile, u"it is larger than 16 MB"},
      {huge, LoadItmFile, u"it is larger than 16 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    try {
      c.load(c.path);
      ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
      EXPECT_NE(e.Message().find(c.path), String::npos) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(c.why), String::npos) << ToUtf8(e.Message());
    }
  }
}

TEST_F(PosFileTest, ParseDoesNothingBeforeAnyLoad) {
  CamData.Setup.Letter = u"Q";
  ParsePostProcessor();
  EXPECT_EQ(CamData.Setup.Letter, u"Q");
}

TEST_F(PosFileTest, LinesEndingInLfAndOldCodePageRead) {
  Load("BeginMacro\nStartCode\n(\xe8\x61st)\nEnd\n");   // Windows-1250 'č'
  ASSERT_EQ(CamData.Macros.size(), 1u);
  EXPECT_EQ(Macro(0).body, TPosLines{u"(\u010DAST)"});
}

TEST_F(PosFileTest, DirectCallsAppendToTheTables) {
  AddVariableFormat(u"EndZ>4.3");
  ParsePosMacro({u"EndCode", u"m30"});
  ParsePosMacro({});
  ASSERT_EQ(CamData.Variables.size(), 1u);
  EXPECT_EQ(CamData.Variables[0].SizeZa, 3);
  ASSERT_EQ(CamData.Macros.size(), 1u);
  EXPECT_EQ(Macro(0).body, TPosLines{u"M30"});
  EXPECT_THROW(AddVariableFormat(u"X>1.999"), ECamFileError);
  oPOSSetup s;
  s.Letter = u"Q";
  s.OCIStep = 3;
  InitPosSetup(s);
  EXPECT_EQ(s.Letter, u"N");
  EXPECT_EQ(s.OCIStep, 0.001);
}

}  // namespace

namespace {

// A definition file that loads without a fault, for the cases below to spoil.
const std::string kSoundPos =
    "Number Y\nBeginVar\nEndZ>4.3\nEnd\nBeginMacro\nStartCode\n%\nEnd\n"
    "BeginMacro\nCut RUN\n<StartSection>\nT<Tool> M06\n<EndOfStartSection>\n<line>\nG01 Z<EndZ>\nEnd\n"
    "BeginMacro\nEndCode\nM30\nEnd\n";

}  // namespace

// Every malformed line is reported with the file, its line and what is
// wrong; a sound file reports nothing.
TEST_F(PosFileTest, MalformedLinesAreReportedWithFileAndLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;   // empty: no error
  } cases[] = {
      {"sound", kSoundPos, ""},
      {"a plain macro of one token", "BeginMacro\nTitle\n<Program>\nEnd\n" + kSoundPos, ""},
      {"format without digits", "BeginVar\nEndZ>abc\nEnd\n" + kSoundPos,
       "lathe.pos, line 2: the format \"abc\" of \"EndZ\" is not digits.decimals"},
      {"format without decimals", "BeginVar\nFeed>4\nEnd\n" + kSoundPos, "lathe.pos, line 2: the format \"4\""},
      {"misspelt keyword", "Numbr Y\n" + kSoundPos, "lathe.pos, line 1: \"Numbr Y\" is no keyword"},
      {"indented keyword", "  Number Y\n" + kSoundPos, "line 1: \"  Number Y\" is no keyword"},
      {"misspelt section marker", "BeginMacro\nCut RUN\n<StartSectoin>\nT1\nEnd\n" + kSoundPos,
       "lathe.pos, line 3: \"<StartSectoin>\" in the macro \"Cut RUN\" is no section marker"},
      {"marker in a plain macro", "BeginMacro\nTool\n<StartSection>\nT1\nEnd\n" + kSoundPos,
       "line 3: \"<StartSection>\" in the plain macro \"Tool\""},
      {"unclosed token", "BeginMacro\nTool\nT<TOOL M06\nEnd\n" + kSoundPos,
       "lathe.pos, line 3: a '<' that no '>' closes in \"T<TOOL M06\""},
      {"a '<' behind the last '>'", "BeginMacro\nTool\nG00 X<HomeX> Z<HomeZ\nEnd\n" + kSoundPos,
       "line 3: a '<' that no '>' closes"},
      {"a lower-case marker in a plain macro", "BeginMacro\nTool\n<cw>\nEnd\n" + kSoundPos,
       "line 3: \"<cw>\" in the plain macro \"Tool\""},
      {"unbalanced brace", "BeginMacro\nTool\n#(<Facing>;=;1){G00 Z5\nEnd\n" + kSoundPos,
       "line 3: a '{' that no '}' closes"},
      {"stray closing brace", "BeginMacro\nTool\nG00 Z5}\nEnd\n" + kSoundPos, "line 3: a '}' that no '{' opens"},
      {"missing End", "BeginMacro\nTool\nT1 M06\nBeginMacro\nOther\nM05\nEnd\n" + kSoundPos,
       "lathe.pos, line 4: \"BeginMacro\" inside the block begun at line 1: its \"End\" is missing"},
      {"missing End at the file's end", kSoundPos + "BeginMacro\nTool\nT1 M06\n",
       "line 21: the macro block opened here has no \"End\""},
      {"no macro at all", "\x01\x02garbage\xff\n", "lathe.pos: the file holds no text"},
      // An "End" that closes nothing was a block's, lost or misplaced.
      {"a stray End", "; head\nEnd\n" + kSoundPos,
       "lathe.pos, line 2: \"End\" outside every block (BeginVar or BeginMacro)"},
      {"an End after a block's End", "BeginMacro\nTool\nT1\nEnd\nEnd\n" + kSoundPos, "lathe.pos, line 5: \"End\" outside"},
      // A term without a letter is a number as the evaluation reads one, or
      // the name of a variable the file declares; else it would be read as
      // whatever number its text begins with.
      {"a number with two points", "BeginMacro\nTool\nG00 X<1.2.3>\nEnd\n" + kSoundPos,
       "lathe.pos, line 3: the term \"<1.2.3>\" is no number written as digits with at most one decimal point "
       "(such as 2 or -0.5) and names no variable in \"G00 X<1.2.3>\" of the macro \"Tool\""},
      {"a decimal comma in a product", "BeginMacro\nTool\nG00 X<HomeX>*<1,5>\nEnd\n" + kSoundPos,
       "line 3: the term \"<1,5>\" is no number"},
      {"a plus sign", "BeginMacro\nTool\nG00 Z<HomeZ>-<+2>\nEnd\n" + kSoundPos, "line 3: the term \"<+2>\""},
      {"an empty term", "BeginMacro\nTool\nG00 Z<>\nEnd\n" + kSoundPos, "line 3: the term \"<>\""},
      {"the second of two faults on its line", "BeginMacro\nTool\nG00 Z<2> X<2..>\nEnd\n" + kSoundPos,
       "line 3: the term \"<2..>\""},
      {"in a condition", "BeginMacro\nTool\n#(<Facing>;=;<1.0.>){G00 Z5}\nEnd\n" + kSoundPos,
       "line 3: the term \"<1.0.>\""},
      {"numbers as written", "BeginMacro\nTool\nG00 X<HomeX>*<-0.5>+<2.>-<.25> Z<10>\nEnd\n" + kSoundPos, ""},
      {"a name without a letter the file declares after the macro",
       "BeginMacro\nTool\nG00 X<7-8>\nEnd\nBeginVar\n7-8>3.2\nEnd\n" + kSoundPos, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CamData = TCamData();
    Load(c.text);
    if (*c.message == 0) {
      EXPECT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
      continue;
    }
    ASSERT_FALSE(CamData.PosErrors.empty());
    bool found = false;
    for (const String& e : CamData.PosErrors) found = found || ToUtf8(e).find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << ToUtf8(CamData.PosErrors.front());
  }
}

// A condition's constants are read as written: one that is no plain number
// would compare with another value (\"1 0\" as 10, \"1O\" as 1, an empty one
// as 0), and a condition that is not whole would swallow the rest of its
// line. Each is refused at load with its line; the forms the shipped post
// writes (blanks around a side, expressions, an empty branch) load.
TEST_F(PosFileTest, AConditionIsWholeAndComparesWithPlainNumbersOrTerms) {
  struct Case {
    const char* line;
    const char* message;   // empty: loads
  } cases[] = {
      {"#(<Inch>;=;1){G20}ELSE{G21}", ""},
      {"#( <EndZ>+<1> ;=;1){}ELSE{G07}", ""},
      {"#( <EndZ>-<Tool>*<100000> ;>=; 0 ){! NO}", ""},
      {"#(<EndZ>;>;-0.5){G00 Z5} M08", ""},
      {"#(<EndZ>;=;1) {G20}ELSE {G21}", ""},
      {"#(<Inch>;=;1 0){G20}ELSE{G21}", "in the condition \"#(<Inch>;=;1 0)\", \"1 0\" is no number written as "
                                        "digits with at most one decimal point (such as 1 or -0.5) and no term in "
                                        "angle brackets (such as <Feed>)"},
      {"#(<Inch>;=;1O){G20}ELSE{G21}", "\"1O\" is no number"},
      {"#(<Inch>;=;$1F){G20}ELSE{G21}", "\"$1F\" is no number"},
      {"#(<Inch>;=;1.0abc){G20}ELSE{G21}", "\"1.0abc\" is no number"},
      {"#(<Inch>;=;0x1){G20}ELSE{G21}", "\"0x1\" is no number"},
      {"#(<Inch>;=;){G20}ELSE{G21}", "\"\" is no number"},
      {"#(<Inch>;=;\xc2\xbd){G20}ELSE{G21}", "is no number"},
      {"#(<WayZ>;>;1O){G00 Z5}", "\"1O\" is no number"},
      {"#(1e1;=;<Inch>){G20}", "\"1e1\" is no number"},
      {"#(<Inch>0;=;1){G20}", "\"<Inch>0\" is no number"},
      {"#(<Inch>;=>;1){G20}", "in the condition \"#(<Inch>;=>;1)\", \"=>\" is no comparison"},
      {"#(<Inch>; =;1){G20}", "\" =\" is no comparison"},
      {"G00 #(<WayZ>;=;12.5", "\"#(<WayZ>;=;12.5\" is no whole condition"},
      {"(#1 TOOL)", "\"#1 TOOL)\" is no whole condition"},
      {"#(<Inch>;=;1) G20", "\"#(<Inch>;=;1) G20\" is no whole condition"},
      {"#(<Inch>;=;1;2){G20}", "is no whole condition"},
      {"#(<Inch>;=){G20}", "is no whole condition"},
      {"#(<Inch>;=;1){G20}ELSE G21", "is no whole condition"},
      {"#(<Inch>;=;1) X{G20}", "\" X\" stands between the parts of the condition"},
      {"#(<Inch>;=;1){G20}ELSE M{G21}", "\" M\" stands between the parts of the condition"},
      // Only the template's own characters shape a condition: a ';' of a
      // term's text is the term's, and a term is a side whole.
      {"#( <Inch>*<2> ;>=; <WayZ> ){G20}", ""},
      {"#(<Inch>;=;1) <WayZ>{G20}", "\" <WayZ>\" stands between the parts of the condition"},
      {"#(<Inch>;=;1){G20}ELSE <WayZ> {G21}", "\" <WayZ> \" stands between the parts of the condition"},
      {"#(<Inch;>;=;1){G20}", ""},
      {"#(<Inch>;=;1<WayZ>){G20}", "\"1<WayZ>\" is no number"},
      {"#( <Inch> <WayZ> ;=;1){G20}", "\" <Inch> <WayZ> \" is no number"},
      // An ELSE parted from its '}' would reach the listing as text.
      {"#(<Inch>;=;1){G20} ELSE{G21}", "in \"#(<Inch>;=;1){G20} ELSE{G21}\", blanks part the ELSE from the '}' "
                                       "before it, and the line would write the ELSE and its branch into the listing"},
      {"#(<Inch>;=;1){G20}\t else {G21}", "blanks part the ELSE from the '}'"},
      {"#(<Inch>;=;1){G20} Else", "blanks part the ELSE from the '}'"},
      {"#(<Inch>;=;1){G20} ELSEWHERE", ""},
      // One condition a line: a second would reach the listing as text.
      {"#(<Inch>;=;1){G20} #(<Inch>;=;0){G21}",
       "in \"#(<Inch>;=;1){G20} #(<Inch>;=;0){G21}\", a second condition begins at \"#(<Inch>;=;0){G21}\": a line "
       "holds one condition"},
      {"#(<Inch>;=;1){#(<WayZ>;>;1){G20}}ELSE{G21}", "a second condition begins at \"#(<WayZ>;>;1){G20}}ELSE{G21}\""},
      {"#(<Inch>;=;1){G20} X#1", ""},
      {"#(<Inch>;=;1){G20}ELSE{G21} M08", ""},
      // A branch ends at its first '}'; braces behind the condition would
      // reach the listing as text.
      {"#(<Inch>;=;1){G20}ELSE{G21}ELSE{G22}",
       "in \"#(<Inch>;=;1){G20}ELSE{G21}ELSE{G22}\", \"ELSE{G22}\" follows the condition and holds a brace"},
      {"#(<Inch>;=;1){G20}{G21}", "\"{G21}\" follows the condition and holds a brace"},
      {"#(<Inch>;=;1){G{20}}ELSE{G21}", "\"}ELSE{G21}\" follows the condition and holds a brace"},
      {"#(<Inch>;=;1){G20}XX ELSE{G21}", "\"XX ELSE{G21}\" follows the condition and holds a brace"},
      // A no-break space is no blank: the line is not what it shows.
      {"#(<Inch>;=;1){G20}\xc2\xa0" "ELSE{G21}", "holds the character <U+00A0>, which shows as a blank"},
      {"#(<Inch>;=;1){G20}ELSE{G{21}}", "\"}\" follows the condition and holds a brace"},
      // A '<' begins a term: the comparison the language lacks is told so.
      {"#(1;<=;<Inch>){G20}", "in the condition \"#(1;<=;<Inch>)\", \"<=\" is no comparison"},
      {"#(1;<;<Inch>){G20}ELSE{G21}", "in the condition \"#(1;<;<Inch>)\", \"<\" is no comparison"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CamData = TCamData();
    Load("BeginVar\nInch>1.0\nWayZ>4.3\nEnd\nBeginMacro\nTool\n" + std::string(c.line) + "\nEnd\n" + kSoundPos);
    if (*c.message == 0) {
      EXPECT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
      continue;
    }
    EXPECT_EQ(CamData.PosErrors.size(), 1u);
    if (CamData.PosErrors.empty()) continue;
    const std::string told = ToUtf8(CamData.PosErrors.front());
    EXPECT_EQ(told.rfind("lathe.pos, line 7: ", 0), 0u) << told;
    EXPECT_NE(told.find(c.message), std::string::npos) << told;
  }
}

// A header key, a variable or a macro given twice is refused at the line of
// the second, naming the first: neither the first nor the last may be
// taken without a word. Names compare as they are looked up, without
// regard to case; the header keeps the first value where its second is
// refused. The shipped definition file pasted twice declares every variable
// and defines every macro twice: each second one is told, and nothing loads
// that a compilation could use.
TEST_F(PosFileTest, ANameGivenTwiceIsRefusedAtTheSecondNamingTheFirst) {
  std::ifstream in(KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/ISOLathe.pos", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(shipped.empty());
  Load(shipped);
  ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
  const size_t variables = CamData.Variables.size(), macros = CamData.Macros.size();

  constexpr size_t Any = SIZE_MAX;
  struct Case {
    const char* name;
    std::string text;
    size_t errors;              // how many are told; Any: not counted
    const char* first;          // the first told, whole; empty: any
    size_t declared, defined;   // variables declared and macros defined a second time
    bool keys;                  // a header key or flag given a second time is told
    Integer maxDepth;           // the header's value kept; -1: not looked at
  } cases[] = {
      {"a header key", "MaxDepth 5\nLetter N\nmaxdepth 7\n" + kSoundPos, 1,
       "lathe.pos, line 3: \"maxdepth\" is given a second time: line 1 gives it already", 0, 0, true, -1},
      {"a flag", "First#? N\nFirst#?\tN\n" + kSoundPos, 1,
       "lathe.pos, line 2: \"First#?\" is given a second time: line 1 gives it already", 0, 0, true, -1},
      {"a variable", "BeginVar\nFeed>4.2\nEnd\nBeginVar\nFEED>4.3\nEnd\n" + kSoundPos, 1,
       "lathe.pos, line 5: the variable \"FEED\" is declared a second time: line 2 declares it already", 1, 0, false,
       -1},
      {"a macro", kSoundPos + "BeginMacro\nCUT RUN\n<line>\nG01 Z<EndZ>\nEnd\n", 1,
       "lathe.pos, line 22: the macro \"CUT RUN\" is defined a second time: line 10 defines it already", 0, 1, false,
       -1},
      {"a header value given again", "MaxDepth 5\nMaxDepth 7\n" + kSoundPos, 1, "", 0, 0, true, 5},
      {"the name", "Name Lathe A\nMaxDepth 5\nNAME Lathe B\n" + kSoundPos, 1,
       "lathe.pos, line 3: \"NAME\" is given a second time: line 1 gives it already", 0, 0, true, -1},
      {"the shipped file pasted twice", shipped + shipped, Any, "", variables, macros, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CamData = TCamData();
    Load(c.text);
    if (c.errors != Any) {
      EXPECT_EQ(CamData.PosErrors.size(), c.errors);
    }
    if (*c.first && !CamData.PosErrors.empty()) {
      EXPECT_EQ(ToUtf8(CamData.PosErrors.front()), c.first);
    }
    size_t declared = 0, defined = 0, keys = 0;
    for (const String& e : CamData.PosErrors) {
      const std::string told = ToUtf8(e);
      declared += told.find("is declared a second time") != std::string::npos;
      defined += told.find("is defined a second time") != std::string::npos;
      keys += told.find("is given a second time") != std::string::npos;
    }
    EXPECT_EQ(declared, c.declared);
    EXPECT_EQ(defined, c.defined);
    EXPECT_EQ(keys > 0, c.keys);
    if (c.maxDepth >= 0) {
      EXPECT_EQ(CamData.Setup.MaxDepth, c.maxDepth);
    }
  }
}

// The readers' texts are the language's: a translated messages file gives
// the frame of every error, the line word and the reason, for the
// definition file and the catalogue alike.
TEST_F(PosFileTest, TheReadersTextsComeFromTheMessagesFile) {
  const TMessagesFileKept kept;
  SetMessagesFile(Files.Write("messages.msg", "[Messages]\nMessage310=%s (Zeile %d) %s\nMessage311=Zeile %d:\n"
                                              "Message322=OCI-Schritt nicht positiv: \"%s\"\n"
                                              "Message326=\"%s\" ist kein Schlüsselwort\n"
                                              "Message342=Eintrag ohne Titel\n"));

  Load("Numbr Y\n" + kSoundPos);
  ASSERT_FALSE(CamData.PosErrors.empty());
  EXPECT_EQ(CamData.PosErrors.front(), u"lathe.pos (Zeile 1) \"Numbr Y\" ist kein Schlüsselwort");

  CamData = TCamData();
  try {
    Load("DefOCI 0\n");
    FAIL() << "a step of 0 loads";
  } catch (const ECamFileError& e) {
    EXPECT_EQ(e.Message(), u"Zeile 1: OCI-Schritt nicht positiv: \"DefOCI 0\"");
  }

  LoadItmFile(Files.Write("lathe.itm", "BeginItem\nMacro A\nEnd\n"));
  ParseItmFile(CamData.Catalogue);
  ASSERT_FALSE(CamData.ItmErrors.empty());
  EXPECT_EQ(CamData.ItmErrors.front(), u"lathe.itm (Zeile 1) Eintrag ohne Titel");
}

// A definition file that holds nothing, or no text at all, says so at once
// in one short, printable error, not only when a compilation misses its
// first macro, nor in a garbled error for every line.
TEST_F(PosFileTest, AnEmptyOrBinaryFileGivesOneClearError) {
  std::string binary = "\x7f" "ELF\x02\x01\x01";
  binary += std::string(40, '\0') + "\n\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 60; ++i) binary += std::string("\xe8\x01\x02\x03 BeginMacro\n") + char(0x80 + i) + "\n";
  const struct {
    const char* what;
    std::string text;
    const char16_t* error;
  } cases[] = {
      {"empty", "", u"lathe.pos: the file is empty"},
      {"empty lines only", "\r\n\r\n", u"lathe.pos: the file defines no macro"},
      {"a program", binary, u"lathe.pos: the file holds no text; it begins \"?ELF????????????????????...\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CamData = TCamData();
    Load(c.text);
    ASSERT_EQ(CamData.PosErrors.size(), 1u);
    EXPECT_EQ(CamData.PosErrors[0], c.error);
    EXPECT_TRUE(CamData.Macros.empty());
  }
  // A stray control character in a text file is an error of its line.
  CamData = TCamData();
  Load(kSoundPos + "M30\x1b\n");
  ASSERT_EQ(CamData.PosErrors.size(), 1u);
  EXPECT_EQ(CamData.PosErrors[0].find(u"lathe.pos, line "), 0u) << ToUtf8(CamData.PosErrors[0]);
  // A folder under the file's name is refused by the read, naming it.
  std::filesystem::create_directory(ToUtf8(Files.Path("folder.pos")));
  try {
    LoadPostProcessorFile(Files.Path("folder.pos"));
    ADD_FAILURE() << "a folder loaded as a definition file";
  } catch (const EInOutError& e) {
    EXPECT_NE(e.Message().find(Files.Path("folder.pos")), String::npos) << ToUtf8(e.Message());
  }
}

namespace {

const std::string kIsoLathe = KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/ISOLathe";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a compilation with the tables now loaded makes of one catalogue
// macro of the shipped post-processor.
nc_test::Generated CompileOneMacro() {
  oITMItem item = nc_test::Item(u"Coolant on");
  item.Name = u"CoolantOn";
  return nc_test::Generate({item}, nc_test::Layers({nc_test::Line(0, 10, 10, 10)}));
}

}  // namespace

// A post-processor whose catalogue cannot be read (a folder, a pipe, a file
// beyond the size bound) leaves nothing of the one loaded before: no
// catalogue, no macro, one error naming the file, and nothing compiles.
TEST_F(PosFileTest, ACatalogueThatCannotBeReadLeavesNoPostProcessorLoaded) {
  const String pos = Files.Write("Other.pos", ReadWhole(kIsoLathe + ".pos"));
  const String folder = Files.Path("folder.itm"), pipe = Files.Path("pipe.itm");
  std::filesystem::create_directory(ToUtf8(folder));
  ASSERT_EQ(mkfifo(ToUtf8(pipe).c_str(), 0600), 0);
  const String huge = Files.Write("huge.itm", "BeginItem\r\n");
  std::filesystem::resize_file(ToUtf8(huge), std::uintmax_t(MaxCamFileSize) + 1);  // sparse
  for (const String& itm : {folder, pipe, huge}) {
    SCOPED_TRACE(ToUtf8(itm));
    CamData = TCamData();
    LoadPostProcessor(FromUtf8(kIsoLathe + ".itm"), FromUtf8(kIsoLathe + ".pos"));
    ASSERT_TRUE(CamData.ItmErrors.empty() && CamData.PosErrors.empty());
    ASSERT_FALSE(CamData.Catalogue.empty());

    LoadPostProcessor(itm, pos);
    EXPECT_TRUE(CamData.Catalogue.empty());
    EXPECT_TRUE(CamData.Breaks.empty());
    EXPECT_TRUE(CamData.Macros.empty()) << "the definition file is not read after a failed catalogue";
    EXPECT_TRUE(CamData.Variables.empty());
    ASSERT_EQ(CamData.ItmErrors.size(), 1u);
    EXPECT_NE(CamData.ItmErrors[0].find(itm), String::npos) << ToUtf8(CamData.ItmErrors[0]);
    const nc_test::Generated g = CompileOneMacro();
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_NE(g.Result.ErrorText.find(itm), String::npos) << ToUtf8(g.Result.ErrorText);
  }
  // A catalogue that gives no item (it holds no text, nothing at all, or is
  // gone) cannot be read either: the definition file's macros are not left
  // loaded, and Compile is refused, naming the catalogue.
  std::string binary;
  for (size_t i = 0; binary.size() < 4096; ++i) binary += static_cast<char>((i * 131 + (i >> 7) * 17) & 0xFF);
  for (const String& itm : {Files.Write("binary.itm", binary), Files.Write("empty.itm", ""), Files.Path("gone.itm")}) {
    SCOPED_TRACE(ToUtf8(itm));
    CamData = TCamData();
    LoadPostProcessor(FromUtf8(kIsoLathe + ".itm"), FromUtf8(kIsoLathe + ".pos"));
    ASSERT_FALSE(CamData.Macros.empty());

    LoadPostProcessor(itm, pos);
    EXPECT_TRUE(CamData.Catalogue.empty());
    EXPECT_TRUE(CamData.Macros.empty()) << "the definition file is not read after a failed catalogue";
    EXPECT_TRUE(CamData.Variables.empty());
    EXPECT_TRUE(CamData.PosErrors.empty());
    ASSERT_EQ(CamData.ItmErrors.size(), 1u);
    EXPECT_EQ(CamData.ItmErrors[0].rfind(CamFileName(itm) + u": ", 0), 0u) << ToUtf8(CamData.ItmErrors[0]);
    const nc_test::Generated g = CompileOneMacro();
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_NE(g.Result.ErrorText.find(u"cannot compile: " + CamFileName(itm)), String::npos)
        << ToUtf8(g.Result.ErrorText);
  }
  // The same for a definition file that cannot be read: the catalogue read
  // before it goes too.
  std::filesystem::create_directory(ToUtf8(Files.Path("folder.pos")));
  LoadPostProcessor(FromUtf8(kIsoLathe + ".itm"), Files.Path("folder.pos"));
  EXPECT_TRUE(CamData.Catalogue.empty());
  EXPECT_TRUE(CamData.Macros.empty());
  ASSERT_EQ(CamData.PosErrors.size(), 1u);
  EXPECT_NE(CamData.PosErrors[0].find(Files.Path("folder.pos")), String::npos) << ToUtf8(CamData.PosErrors[0]);
  EXPECT_FALSE(CompileOneMacro().Result.Complete);
  // A good one chosen again compiles.
  LoadPostProcessor(FromUtf8(kIsoLathe + ".itm"), FromUtf8(kIsoLathe + ".pos"));
  EXPECT_TRUE(CamData.ItmErrors.empty() && CamData.PosErrors.empty());
  EXPECT_TRUE(CompileOneMacro().Result.Complete);
}

namespace {

// The text with every CR LF or LF made the line end given.
std::string WithLineEnds(std::string text, const std::string& end) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += end;
      ++i;
    } else if (text[i] == '\n') {
      out += end;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The text with `what` put at the start of its line `lineNo` (from 1).
std::string IntoLine(const std::string& text, int lineNo, const std::string& what) {
  size_t at = 0;
  for (int n = 1; n < lineNo; ++n) at = text.find('\n', at) + 1;
  return text.substr(0, at) + what + text.substr(at);
}

}  // namespace

// What a definition file or a catalogue is when it cannot be taken is said
// as it is: a loop of links is no empty file, a text with a NUL is no
// program, and a file whose lines end in CR alone (or with a CR inside a
// line) is refused for that, not read as one line defining nothing. Nothing
// of the post-processor loads.
TEST_F(PosFileTest, AFileThatCannotBeTakenIsRefusedForWhatItIs) {
  const std::string pos = ReadWhole(kIsoLathe + ".pos"), itm = ReadWhole(kIsoLathe + ".itm");
  ASSERT_NE(pos.find("\n"), std::string::npos);
  const String loopA = Files.Path("loop-a"), loopB = Files.Path("loop-b");
  std::filesystem::create_symlink(ToUtf8(loopB), ToUtf8(loopA));
  std::filesystem::create_symlink(ToUtf8(loopA), ToUtf8(loopB));
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    bool catalogue;  // the catalogue is the file at fault, else the definition
    String path;     // a file of its own, or the text below written
    std::string text;
    const char16_t* said;
  } cases[] = {
      {"a definition that is a loop of links", false, loopA, "", u"Too many levels of symbolic links"},
      {"a catalogue that is a loop of links", true, loopA, "", u"Too many levels of symbolic links"},
      {"a NUL in the definition", false, String(), IntoLine(pos, 3, nul), u"lathe.pos, line 3: a NUL character"},
      {"a NUL in the catalogue", true, String(), IntoLine(itm, 5, "x" + nul),
       u"lathe.itm, line 5: a NUL character"},
      {"a definition with CR line ends", false, String(), WithLineEnds(pos, "\r"),
       u"lathe.pos: its lines end with CR alone"},
      {"a catalogue with CR line ends", true, String(), WithLineEnds(itm, "\r"),
       u"lathe.itm: its lines end with CR alone"},
      {"a CR inside a line of the definition", false, String(), IntoLine(pos, 7, "; a note\r"),
       u"lathe.pos, line 7: a CR inside the line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const String written = c.path.empty() ? Files.Write(c.catalogue ? "lathe.itm" : "lathe.pos", c.text) : c.path;
    const String itmPath = c.catalogue ? written : Files.Write("good.itm", itm);
    const String posPath = c.catalogue ? Files.Write("good.pos", pos) : written;
    CamData = TCamData();
    LoadPostProcessor(itmPath, posPath);
    const std::vector<String>& errors = c.catalogue ? CamData.ItmErrors : CamData.PosErrors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.said), String::npos) << ToUtf8(errors[0]);
    for (const char16_t* untrue : {u"empty", u"holds no item", u"holds no text", u"defines no macro"})
      EXPECT_EQ(errors[0].find(untrue), String::npos) << ToUtf8(errors[0]);
    EXPECT_TRUE(CamData.Macros.empty());
    EXPECT_FALSE(CompileOneMacro().Result.Complete);
  }
  // The shipped files with LF line ends alone are read as they are, and so
  // are both cut between their last CR and LF: that CR ends the file.
  const auto cut = [](std::string text) {
    text = WithLineEnds(text, "\r\n");
    text.pop_back();
    return text;
  };
  for (const auto& [itmText, posText] : {std::pair(WithLineEnds(itm, "\n"), WithLineEnds(pos, "\n")),
                                         std::pair(cut(itm), cut(pos))}) {
    CamData = TCamData();
    LoadPostProcessor(Files.Write("read.itm", itmText), Files.Write("read.pos", posText));
    EXPECT_TRUE(CamData.ItmErrors.empty() && CamData.PosErrors.empty())
        << ToUtf8(CamData.ItmErrors.empty() ? (CamData.PosErrors.empty() ? String() : CamData.PosErrors[0])
                                            : CamData.ItmErrors[0]);
    EXPECT_TRUE(CompileOneMacro().Result.Complete);
  }
}

// A control character in a line reads on screen as another line ("M0^A9"
// as M09): the file is refused at load naming it and its line, as every
// text file is, whichever file holds it; a tab is a blank.
TEST_F(PosFileTest, AControlCharacterInALineIsRefusedAtLoadWithItsLine) {
  const std::string pos = ReadWhole(kIsoLathe + ".pos"), itm = ReadWhole(kIsoLathe + ".itm");
  for (const char byte : {'\x01', '\x08', '\x0b', '\x0c', '\x1b', '\x7f'}) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(byte));
    for (const bool catalogue : {false, true}) {
      SCOPED_TRACE(std::string(hex) + (catalogue ? " in the catalogue" : " in the definition"));
      CamData = TCamData();
      Load("BeginVar\nInch>1.0\nEnd\nBeginMacro\nTool\nT1\nM0" + std::string(1, byte) + "9\nEnd\n" + kSoundPos);
      if (catalogue) {
        CamData = TCamData();
        LoadPostProcessor(Files.Write("lathe.itm", IntoLine(itm, 3, "; a note" + std::string(1, byte) + "\n")),
                          Files.Write("good.pos", pos));
      }
      const std::vector<String>& errors = catalogue ? CamData.ItmErrors : CamData.PosErrors;
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(ToUtf8(errors[0]), std::string(catalogue ? "lathe.itm, line 3" : "lathe.pos, line 7") +
                                       ": the control character 0x" + hex +
                                       ", which no text file holds: the file is damaged");
      EXPECT_TRUE(CamData.Macros.empty());
    }
  }
  CamData = TCamData();
  Load("BeginVar\nInch>1.0\nEnd\nBeginMacro\nTool\nT1\nG00\tX1\nEnd\n" + kSoundPos);
  EXPECT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
}

// A catalogue or a definition that holds UTF-8 is UTF-8: a line of it that
// is not (a Latin-1 letter, a stray 0xFF) is refused at load with its file
// and line, and the other lines read as written: "Tool change Ø" is still
// found by its caption. A file with no UTF-8 at all is one the earlier
// Windows versions wrote, read as Windows-1250 without a word.
TEST_F(PosFileTest, ALineThatIsNoUtf8InAFileThatIsIsRefusedWithItsLine) {
  const std::string pos = ReadWhole(kIsoLathe + ".pos"), itm = ReadWhole(kIsoLathe + ".itm");
  const auto edited = [](std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
      EXPECT_NE(text.find(from), std::string::npos) << from;
      if (text.find(from) != std::string::npos) text.replace(text.find(from), from.size(), to);
    }
    return text;
  };
  const std::pair<std::string, std::string> utf8Caption{"Caption Tool change\n", "Caption Tool change \xC3\x98\n"};
  const struct {
    const char* what;
    std::string itm, pos;
    const char* error;    // the one error, of either file; empty: none
    const char16_t* caption;  // of the item holding the help line
    const char16_t* help;     // its first help line as read
  } cases[] = {
      {"a Latin-1 letter in a help line", edited(itm, {utf8Caption, {"Stops the spindle", "Stops the spindl\xE9"}}), pos,
       "lathe.itm, line 43", u"Tool change \u00D8", u"Stops the spindl\uFFFD, goes to the reference point in rapid"},
      {"a stray 0xFF in a comment", edited(itm, {utf8Caption, {"BeginItem\nCaption Tool change", ";\xFF\nBeginItem\nCaption Tool change"}}),
       pos, "lathe.itm, line 39", u"Tool change \u00D8", u"Stops the spindle, goes to the reference point in rapid"},
      {"no UTF-8 at all", edited(itm, {{"Caption Tool change\n", "Caption Tool change \x8A\n"}, {"Stops the spindle", "Stops the spindl\xE9"}}),
       pos, "", u"Tool change \u0160", u"Stops the spindl\u00E9, goes to the reference point in rapid"},
      {"a Latin-1 letter in a macro line", itm, edited(pos, {{"StartCode\n%\n", "StartCode\n%\n(\xC3\x98)\n(\xE9)\n"}}),
       "lathe.pos, line 198", u"Tool change", u"Stops the spindle, goes to the reference point in rapid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CamData = TCamData();
    LoadPostProcessor(Files.Write("lathe.itm", c.itm), Files.Write("lathe.pos", c.pos));
    std::vector<String> errors = CamData.ItmErrors;
    errors.insert(errors.end(), CamData.PosErrors.begin(), CamData.PosErrors.end());
    if (*c.error == 0) {
      EXPECT_TRUE(errors.empty()) << ToUtf8(errors.front());
    } else {
      ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? std::string("no error") : ToUtf8(errors.front()));
      EXPECT_EQ(ToUtf8(errors[0]), std::string(c.error) + ": the line holds bytes that are no UTF-8 while the file is "
                                                          "UTF-8: the line is damaged");
    }
    const Integer item = FindItmItem(CamData.Catalogue, c.caption);
    ASSERT_GE(item, 0);
    ASSERT_FALSE(CamData.Catalogue[item].Help.empty());
    EXPECT_EQ(CamData.Catalogue[item].Help[0], c.help);
  }
}

// A character that shows as a blank or as nothing makes a line that is not
// what it shows: "M09" with a zero-width space reads as M09 on screen and
// as no word to the control. Refused at load with the file and the line,
// named by its code, wherever it stands in a line of the definition.
TEST_F(PosFileTest, AnInvisibleCharacterInALineIsRefusedAtLoadWithItsLine) {
  const struct {
    const char* utf8;
    const char* code;
  } characters[] = {{"\xE2\x80\x8B", "200B"}, {"\xEF\xBB\xBF", "FEFF"}, {"\xE2\x80\xA8", "2028"},
                    {"\xE2\x80\xAE", "202E"}, {"\xC2\xA0", "00A0"},     {"\xC2\x85", "0085"}};
  for (const auto& c : characters) {
    SCOPED_TRACE(c.code);
    for (const auto& [text, line] : {std::pair(std::string("BeginMacro\nTool\nT1\nM0") + c.utf8 + "9\nEnd\n", 4),
                                     std::pair(std::string("BeginMacro\nTool") + c.utf8 + "\nT1\nEnd\n", 2),
                                     std::pair(std::string("BeginVar\nFeed>4.2") + c.utf8 + "\nEnd\n", 2),
                                     std::pair(std::string("MaxDepth") + c.utf8 + " 5\n", 1)}) {
      CamData = TCamData();
      Load(text + kSoundPos);
      ASSERT_FALSE(CamData.PosErrors.empty());
      const std::string told = ToUtf8(CamData.PosErrors.front());
      EXPECT_EQ(told.rfind("lathe.pos, line " + std::to_string(line) + ": \"", 0), 0u) << told;
      EXPECT_NE(told.find(std::string("holds the character <U+") + c.code + ">, which shows as a blank or as nothing"),
                std::string::npos)
          << told;
    }
  }
  // Letters beyond ASCII that show as themselves are text, as a comment's
  // invisible characters are nobody's business.
  CamData = TCamData();
  Load("; a note\xC2\xA0with a no-break space\nBeginMacro\nTool\nT1 (\xC3\x98 20)\nEnd\n" + kSoundPos);
  EXPECT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
}

// A definition file within the size bound but beyond what one can hold (its
// lines, its variables) is refused as it is read, naming
// the bound, before a parse of it could hold the program up.
TEST_F(PosFileTest, ADefinitionBeyondWhatOneHoldsIsRefusedNamingTheBound) {
  const std::string pos = ReadWhole(kIsoLathe + ".pos");
  std::string manyLines = pos, manyVariables = pos;
  for (size_t n = 0; n < MaxCamFileLines; ++n) manyLines += ";\r\n";
  manyVariables += "BeginVar\r\n";
  for (size_t n = 0; n <= MaxPosVariables; ++n) manyVariables += "V" + std::to_string(n) + ">3.3\r\n";
  manyVariables += "End\r\n";
  std::string justWithin = pos;
  justWithin += "BeginVar\r\n";
  for (size_t n = 0; n + 60 < MaxPosVariables; ++n) justWithin += "W" + std::to_string(n) + ">3.3\r\n";
  justWithin += "End\r\n";
  const struct {
    const char* what;
    const std::string* text;
    std::string bound;  // empty: read
  } cases[] = {
      {"too many lines", &manyLines, std::to_string(MaxCamFileLines)},
      {"too many variables", &manyVariables, std::to_string(MaxPosVariables)},
      {"within every bound", &justWithin, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CamData = TCamData();
    LoadPostProcessor(FromUtf8(kIsoLathe + ".itm"), Files.Write("big.pos", *c.text));
    if (c.bound.empty()) {
      EXPECT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
      EXPECT_FALSE(CamData.Macros.empty());
      continue;
    }
    ASSERT_EQ(CamData.PosErrors.size(), 1u);
    EXPECT_NE(CamData.PosErrors[0].find(FromUtf8(c.bound)), String::npos) << ToUtf8(CamData.PosErrors[0]);
    EXPECT_NE(CamData.PosErrors[0].find(u"big.pos"), String::npos) << ToUtf8(CamData.PosErrors[0]);
    EXPECT_TRUE(CamData.Macros.empty());
  }
}

// The shipped definition file with its "End" lines removed: the variable
// block that lost its "End" is named where the first macro block begins
// (its lines are not read as formats, each a number out of range), and the
// file loads no macro that could run.
TEST_F(PosFileTest, ABlockWithoutItsEndIsNamedNotItsLinesAsNumbers) {
  std::string text = ReadWhole(kIsoLathe + ".pos");
  Integer varLine = 0, firstMacroLine = 0, lineNo = 0;
  std::string without;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    if (bare == "End") continue;
    ++lineNo;
    if (bare == "BeginVar" && !varLine) varLine = lineNo;
    if (bare == "BeginMacro" && !firstMacroLine) firstMacroLine = lineNo;
    without += line;
  }
  ASSERT_GT(varLine, 0);
  ASSERT_GT(firstMacroLine, varLine);
  ASSERT_NO_THROW(Load(without));
  ASSERT_FALSE(CamData.PosErrors.empty());
  EXPECT_EQ(CamData.PosErrors[0], u"lathe.pos, line " + IntToStr(firstMacroLine) +
                                      u": \"BeginMacro\" inside the block begun at line " + IntToStr(varLine) +
                                      u": its \"End\" is missing");
  for (const String& e : CamData.PosErrors) EXPECT_EQ(e.find(u"out of range"), String::npos) << ToUtf8(e);
  EXPECT_FALSE(CompileOneMacro().Result.Complete);

  // A line of a variable block that is no format declares nothing, however
  // many digits it holds; the lines after it are read on.
  CamData = TCamData();
  ASSERT_NO_THROW(Load("BeginVar\nG18 G40 G80 G90 G95 G97\nEndZ>4.3\nEnd\nBeginMacro\nStartCode\n%\nEnd\n"));
  ASSERT_EQ(CamData.PosErrors.size(), 1u);
  EXPECT_EQ(CamData.PosErrors[0].rfind(u"lathe.pos, line 2: \"G18 G40 G80 G90 G95 G97\" is no variable format", 0), 0u)
      << ToUtf8(CamData.PosErrors[0]);
  ASSERT_EQ(CamData.Variables.size(), 1u);
  EXPECT_EQ(CamData.Variables[0].Name, u"EndZ");
  EXPECT_EQ(CamData.Macros.size(), 1u);
}

// A definition file cut short (inside a comment, between two macros) is
// told at load: the catalogue's macros it no longer defines are named.
TEST_F(PosFileTest, ADefinitionFileCutShortNamesTheCatalogueMacrosItLacks) {
  const std::string whole = ReadWhole(kIsoLathe + ".pos");
  const String itm = FromUtf8(kIsoLathe + ".itm");
  LoadPostProcessor(itm, Files.Write("ISOLathe.pos", whole));
  for (const String& e : CamData.PosErrors) ADD_FAILURE() << "the whole file: " << ToUtf8(e);
  for (int percent : {35, 40, 70, 95}) {
    SCOPED_TRACE(percent);
    const std::string cut = whole.substr(0, whole.size() * static_cast<size_t>(percent) / 100);
    LoadPostProcessor(itm, Files.Write("ISOLathe.pos", cut));
    // What the catalogue names and the shortened file lacks.
    std::vector<String> lacking;
    for (const oITMItem& item : CamData.Catalogue) {
      bool defined = false;
      for (const PosMacro& m : CamData.Macros) defined = defined || UpperCase(m.name) == UpperCase(item.Name);
      if (!defined && std::find(lacking.begin(), lacking.end(), item.Name) == lacking.end())
        lacking.push_back(item.Name);
    }
    ASSERT_FALSE(lacking.empty()) << "the cut removes no catalogue macro";
    String said;
    for (const String& e : CamData.PosErrors)
      if (e.find(u"ISOLathe.pos: the catalogue ISOLathe.itm names") == 0) said = e;
    ASSERT_FALSE(said.empty()) << "no error names the missing macros";
    for (size_t i = 0; i < lacking.size() && i < 12; ++i)
      EXPECT_NE(said.find(lacking[i]), String::npos) << ToUtf8(lacking[i]) << " in " << ToUtf8(said);
    if (lacking.size() > 12) {
      EXPECT_NE(said.find(u" and " + IntToStr(static_cast<Integer>(lacking.size() - 12)) + u" more"), String::npos)
          << ToUtf8(said);
    }
    EXPECT_FALSE(CompileOneMacro().Result.Complete);
  }
}

namespace {

// The plain-number test against the plain reader itself: the text trimmed,
// a leading '+' dropped (one sign at most: "+-5" reads as 0, no number),
// ',' read as the point where no '.' is, and any character beyond ASCII no
// digit, sign or point.
bool ReadsAsPlainNumber(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= u' ') ++b;
  while (e > b && text[e - 1] <= u' ') --e;
  const std::u16string_view t = text.substr(b, e - b);
  if (t.size() > 1 && t[0] == u'+' && t[1] == u'-') return false;
  const bool comma = t.find(u'.') == std::u16string_view::npos;
  std::string narrow;
  for (size_t i = !t.empty() && t[0] == u'+' ? 1 : 0; i < t.size(); ++i)
    narrow.push_back(t[i] >= 0x80 ? '\x80' : comma && t[i] == u',' ? '.' : static_cast<char>(t[i]));
  double v = 0;
  return PlainTextToFloat(narrow, v);
}

TEST(PlainNumberTest, AgreesWithThePlainReader) {
  const std::vector<String> cases = {
      u"", u" ", u"0", u"-0", u"+5", u"+-5", u"-+5", u"--5", u"++5", u"5-", u"12.5", u" 12,5 ", u"1,2.5", u"1.2,5",
      u"1.2.3", u"1,,2", u".", u"-.", u",", u".5", u"5.", u"-5,", u"\t7\t", u"1e5", u"0x10", u"1 2", u"\u0661",
      u"5\u00a0", u"\u00a05", u"+", u"-", u"12a", u"a12", u"99999999999999999999999.000000000000000001"};
  for (const String& c : cases) EXPECT_EQ(IsPlainNumber(c), ReadsAsPlainNumber(c)) << ToUtf8(c);
  // Short texts over the characters that matter, drawn at random.
  const std::u16string_view alphabet = u"0123456789+-.,  \te\u00e9";
  std::mt19937 rng(5);
  for (int n = 0; n < 20000; ++n) {
    String c(rng() % 7, u' ');
    for (Char& ch : c) ch = alphabet[rng() % alphabet.size()];
    ASSERT_EQ(IsPlainNumber(c), ReadsAsPlainNumber(c)) << ToUtf8(c);
  }
}

}  // namespace

namespace {

// Which fault of '<' and braces a template line shows first, read
// character by character: a '<' with no '>' anywhere behind it, a '}'
// with no '{' open, then a '{' left open.
String AngleOrBraceFault(const String& line) {
  Integer depth = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u'<' && line.find(u'>', i + 1) == String::npos) return u"a '<' that no '>' closes";
    if (line[i] == u'{') ++depth;
    if (line[i] == u'}' && --depth < 0) return u"a '}' that no '{' opens";
  }
  return depth != 0 ? String(u"a '{' that no '}' closes") : String();
}

TEST(TemplateLineFaultTest, TellsTheFirstFaultOfAnglesAndBraces) {
  const std::vector<String> cases = {u"",         u"G00 X<EndX>", u"<",       u">",        u"}{",    u"{}",
                                     u"{<}",      u"<}>",         u"}<",      u"<}",       u"{{}",   u"{|}",
                                     u"#(<A>;=;1){X}ELSE{Y}", u"a<b>c<d", u"|{|}|}", u"<>{", u"\u207b{\u207d}"};
  for (const String& c : cases) {
    const String plain = AngleOrBraceFault(c);
    const String told = TemplateLineFault(c);
    if (plain.empty())
      EXPECT_EQ(told, TemplateExpressionFault(c)) << ToUtf8(c);
    else
      EXPECT_EQ(told, plain) << ToUtf8(c);
  }
  const std::u16string_view alphabet = u"<>{}|z ";
  std::mt19937 rng(11);
  for (int n = 0; n < 20000; ++n) {
    String c(rng() % 9, u' ');
    for (Char& ch : c) ch = alphabet[rng() % alphabet.size()];
    const String plain = AngleOrBraceFault(c);
    ASSERT_EQ(TemplateLineFault(c), plain.empty() ? TemplateExpressionFault(c) : plain) << ToUtf8(c);
  }
}

// A brace or a '#' is found wherever it stands in a line of any length.
TEST(TemplateLineFaultTest, FindsABraceOrAConditionWhereverItStands) {
  const struct {
    Char mark;
    const char16_t* told;
  } marks[] = {{u'{', u"a '{' that no '}' closes"},
               {u'}', u"a '}' that no '{' opens"},
               {u'#', u"is no whole condition"}};
  for (const auto& m : marks)
    for (size_t length = 1; length <= 19; ++length)
      for (size_t at = 0; at < length; ++at) {
        String line(length, u'z');
        line[at] = m.mark;
        EXPECT_NE(TemplateLineFault(line).find(m.told), String::npos) << ToUtf8(line);
      }
}


// The English words of the readers' own load errors: none of them may be
// left in a load error once the messages file is translated.
std::vector<std::string> EnglishWordsIn(const String& text) {
  static const char* const kWords[] = {
      "and",    "behind",  "begins", "blank",      "catalogue", "closes", "computed", "define", "defines",
      "does",    "empty",  "expression", "file", "followed",  "holds",     "item",   "line",     "macro",  "macros",
      "more",    "move",   "must",    "names",  "no",         "not",       "of",     "one",      "only",   "opens",
      "put",     "rapid",  "rest",    "stands",       "that",      "the",    "tool",     "ways",   "with",
      "within",  "word",   "would",   "written"};
  std::vector<std::string> found;
  std::string lower = ToUtf8(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* w : kWords) {
    const std::string word(w);
    for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      const bool startsWord = at == 0 || !std::isalnum(static_cast<unsigned char>(lower[at - 1]));
      const size_t end = at + word.size();
      const bool endsWord = end == lower.size() || !std::isalnum(static_cast<unsigned char>(lower[end]));
      if (startsWord && endsWord) {
        found.push_back(word);
        break;
      }
    }
  }
  return found;
}

// A load error of the definition file or the catalogue is the language's
// throughout: the faults of the rapid macros a way is written with, an
// empty or binary file, the braces and angles of a template line, a word
// run on behind an expression, a catalogue without items or naming macros
// the file lacks. Translated, none of the program's English words is left
// in the error, nor in the refusal that carries it to the user.
TEST_F(PosFileTest, ATranslatedLoadErrorCarriesNoEnglishWord) {
  const TMessagesFileKept kept;
  const String translated = Files.Write(
      "messages.msg",
      "[Messages]\n"
      "Message310=%s, Zeile %d: %s\n"
      "Message316=%s in \"%s\" im Makro \"%s\"\n"
      "Message370=Der Postprozessor hat Fehler: %s%s\n"
      "Message726=(und weitere)\n"
      "Message780=kein Makro \"%s\" für den Eilgang der Wege\n"
      "Message781=das Makro \"%s\" muss einzeilig sein, für den Eilgang der Wege\n"
      "Message782=(Werkzeug A mit Werkzeug X)\n"
      "Message783=die Datei ist leer\n"
      "Message784=die Datei hat kein Makro\n"
      "Message785=%s und %d weitere\n"
      "Message786=der Katalog %s nennt ein Makro, das hier fehlt: %s\n"
      "Message787=der Katalog %s nennt Makros, die hier fehlen: %s\n"
      "Message788=die Datei enthält keinen Text; Anfang \"%s\"\n"
      "Message789=ein '}' ohne '{'\n"
      "Message790=ein '<' ohne '>'\n"
      "Message791=ein '{' ohne '}'\n"
      "Message792=dem Ausdruck \"%s\" folgt \"%s\" im selben Wort, gerechnet würde nur \"%s\": ein Leerzeichen dahinter\n"
      "Message793=der Katalog hat keinen Posten\n");
  const std::string rapids = "BeginMacro\nGoHome\n<WayHome>\nEnd\nBeginMacro\nRapidX\nG00 X<WayX>\nEnd\n";
  const std::string twoTools =
      "BeginMacro\nBoth OCI RUN\n<StartSection>\n<Approach>\n<EndOfStartSection>\n<OCI>\nG01 X<EndX> Z<EndZ> "
      "A<EndA>\n<FinalizeSection>\n<WayHome>\n<EndOfFinalize>\nEnd\n"
      "BeginMacro\nRapidZ\nG00 Z<WayZ>\nEnd\nBeginMacro\nRapidXA\nG00 X<WayX>\nG00 A<WayX>\nEnd\n"
      "BeginMacro\nRapidZA\nG00 Z<WayZ> A<WayZ>\nEnd\n";
  const std::string endItem = "BeginItem\nCaption Ende\nMacro EndCode\nEnd\n";
  std::string fourteen;
  for (int i = 1; i <= 14; ++i) fourteen += "BeginItem\nCaption P" + std::to_string(i) + "\nMacro P" + std::to_string(i) + "\nEnd\n";
  const struct {
    const char* what;
    std::string itm, pos;
    const char16_t *english, *german;
  } cases[] = {
      {"a way without RapidZ", endItem, kSoundPos + rapids,
       u"lathe.pos: defines no macro \"RapidZ\", the rapid move its ways are written with",
       u"lathe.pos: kein Makro \"RapidZ\" für den Eilgang der Wege"},
      {"tool A's rapid of two lines", endItem, kSoundPos + rapids + twoTools,
       u"lathe.pos: the macro \"RapidXA\" must be one line, the rapid move its ways are written with (tool A with tool X)",
       u"lathe.pos: das Makro \"RapidXA\" muss einzeilig sein, für den Eilgang der Wege (Werkzeug A mit Werkzeug X)"},
      {"an empty file", endItem, "", u"lathe.pos: the file is empty", u"lathe.pos: die Datei ist leer"},
      {"blank lines only", endItem, "\r\n\r\n", u"lathe.pos: the file defines no macro", u"lathe.pos: die Datei hat kein Makro"},
      {"no text", endItem, "\x01\x02garbage\xff\n", u"lathe.pos: the file holds no text; it begins \"??garbage?\"",
       u"lathe.pos: die Datei enthält keinen Text; Anfang \"??garbage?\""},
      {"a stray '}'", endItem, "BeginMacro\nPlan\nG00 Z5}\nEnd\n" + kSoundPos,
       u"lathe.pos, line 3: a '}' that no '{' opens in \"G00 Z5}\" of the macro \"Plan\"",
       u"lathe.pos, Zeile 3: ein '}' ohne '{' in \"G00 Z5}\" im Makro \"Plan\""},
      {"an open '<'", endItem, "BeginMacro\nPlan\nT<WZ M06\nEnd\n" + kSoundPos,
       u"lathe.pos, line 3: a '<' that no '>' closes in \"T<WZ M06\" of the macro \"Plan\"",
       u"lathe.pos, Zeile 3: ein '<' ohne '>' in \"T<WZ M06\" im Makro \"Plan\""},
      {"an open '{'", endItem, "BeginMacro\nPlan\n#(<Facing>;=;1){G00 Z5\nEnd\n" + kSoundPos,
       u"lathe.pos, line 3: a '{' that no '}' closes in \"#(<Facing>;=;1){G00 Z5\" of the macro \"Plan\"",
       u"lathe.pos, Zeile 3: ein '{' ohne '}' in \"#(<Facing>;=;1){G00 Z5\" im Makro \"Plan\""},
      {"a word run on behind an expression", endItem, "BeginMacro\nPlan\n(X<HomeX>*<2>-<1>)\nEnd\n" + kSoundPos,
       u"lathe.pos, line 3: the expression \"<HomeX>*<2>-<1>\" is followed by \")\" within its word, so only "
       u"\"<HomeX>\" would be computed and the rest written as it stands; put a blank behind the expression in "
       u"\"(X<HomeX>*<2>-<1>)\" of the macro \"Plan\"",
       u"lathe.pos, Zeile 3: dem Ausdruck \"<HomeX>*<2>-<1>\" folgt \")\" im selben Wort, gerechnet würde nur "
       u"\"<HomeX>\": ein Leerzeichen dahinter in \"(X<HomeX>*<2>-<1>)\" im Makro \"Plan\""},
      {"a catalogue without items", "", kSoundPos, u"lathe.itm: the catalogue holds no item",
       u"lathe.itm: der Katalog hat keinen Posten"},
      {"one macro the file lacks", endItem + "BeginItem\nCaption Bohren\nMacro Bore\nEnd\n", kSoundPos,
       u"lathe.pos: the catalogue lathe.itm names a macro this file does not define: Bore",
       u"lathe.pos: der Katalog lathe.itm nennt ein Makro, das hier fehlt: Bore"},
      {"fourteen macros the file lacks", fourteen, kSoundPos,
       u"lathe.pos: the catalogue lathe.itm names macros this file does not define: "
       u"P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12 and 2 more",
       u"lathe.pos: der Katalog lathe.itm nennt Makros, die hier fehlen: "
       u"P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12 und 2 weitere"},
  };
  for (bool german : {false, true}) {
    SetMessagesFile(german ? translated : String());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (german ? ", translated" : ""));
      CamData = TCamData();
      LoadPostProcessor(Files.Write("lathe.itm", c.itm), Files.Write("lathe.pos", c.pos));
      const std::vector<String>& errors = CamData.ItmErrors.empty() ? CamData.PosErrors : CamData.ItmErrors;
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(ToUtf8(errors.front()), ToUtf8(german ? c.german : c.english));
      // What the user reads: the refusal of every compilation.
      const String refusal = CompileOneMacro().Result.ErrorText;
      EXPECT_NE(refusal.find(errors.front()), String::npos) << ToUtf8(refusal);
      if (german) {
        for (const std::string& w : EnglishWordsIn(errors.front())) ADD_FAILURE() << "\"" << w << "\" in the error";
        for (const std::string& w : EnglishWordsIn(refusal)) ADD_FAILURE() << "\"" << w << "\" in " << ToUtf8(refusal);
      }
    }
  }
}

}  // namespace
