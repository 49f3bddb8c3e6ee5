#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "CamTestFiles.h"

namespace {

oCLine Parse(const String& line, bool& added) {
  oCLines lines;
  ParseCLine(lines, line);
  added = lines.size() == 1;
  return added ? lines[0] : oCLine();
}

TEST(ItmCatalogueTest, ParameterLinesGiveTypedParameters) {
  struct Case {
    const char16_t* line;
    const char16_t *caption, *name, *valueStr, *numberType;
    double value, min, max;
    Integer longint;
    bool mustBe, isEmpty;
  };
  const Case cases[] = {
      {u"#Speed@<S>&YN(>100<3000)?800", u"Speed", u"S", u"800", u"N", 800, 100, 3000, 800, true, false},
      {u"#Depth @ <Cut> ?", u"Depth", u"Cut", u"0", u"", 0, 0, 0, 0, false, true},
      {u"#Feed@<F>&nr(>0<1)?0.25", u"Feed", u"F", u"0.25", u"r", 0.25, 0, 1, 0, false, false},
      {u"#Typed@<T>&YR(>1<2)?", u"Typed", u"T", u"0", u"R", 0, 1, 2, 0, true, false},
      {u"#Whole@<W>?12,0", u"Whole", u"W", u"12", u"", 12, 0, 0, 12, false, false},
      {u"#Half@<H>&NN(>0<9)?2.5", u"Half", u"H", u"2", u"N", 2.5, 0, 9, 2, false, false},
      {u"#Plain@", u"Plain", u"", u"0", u"", 0, 0, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    bool added = false;
    const oCLine p = Parse(c.line, added);
    ASSERT_TRUE(added) << ToUtf8(c.line);
    EXPECT_EQ(p.Caption, c.caption) << ToUtf8(c.line);
    EXPECT_EQ(p.Name, c.name) << ToUtf8(c.line);
    EXPECT_EQ(p.ValueStr, c.valueStr) << ToUtf8(c.line);
    EXPECT_EQ(p.NumberType, c.numberType) << ToUtf8(c.line);
    EXPECT_EQ(double(p.Value), c.value) << ToUtf8(c.line);
    EXPECT_EQ(double(p.Min), c.min) << ToUtf8(c.line);
    EXPECT_EQ(double(p.Max), c.max) << ToUtf8(c.line);
    EXPECT_EQ(p.ValueLongint, c.longint) << ToUtf8(c.line);
    EXPECT_EQ(p.MustBe, c.mustBe) << ToUtf8(c.line);
    EXPECT_EQ(p.IsEmpty, c.isEmpty) << ToUtf8(c.line);
  }
  for (const char16_t* dropped : {u"#No caption end <X> ?1", u"#Reversed@>X<?1", u"Speed@<S>?1", u""}) {
    bool added = true;
    Parse(dropped, added);
    EXPECT_FALSE(added) << ToUtf8(dropped);
  }
}

class ItmFileTest : public ::testing::Test {
protected:
  void SetUp() override { CamData = TCamData(); }
  void Load(const std::string& text) {
    LoadItmFile(Files.Write("lathe.itm", text));
    ParseItmFile(CamData.Catalogue);
  }
  TCamTempFolder Files;
};

TEST_F(ItmFileTest, ItemsHelpParametersAndBreaks) {
  Load("; catalogue\r\n"
       "BeginBreaks\r\n 1 \r\n03\r\nEndBreaks\r\n"
       "BeginItem\r\n"
       "  Caption Rough turning\r\n"
       "Makro Roughing RUN\r\n"
       "Help\r\n   Turns the contour.\r\n\r\n; lost\r\n  Second line\r\nEndHelp\r\n"
       "#Speed@<S>&YN(>100<3000)?800\r\n"
       "#Broken <X> ?1\r\n"
       "#Feed@<F>?0.2\r\n"
       "Something else\r\n"
       "End\r\n"
       "BeginItem\r\nCaption\r\nMACRO EndCode\r\nend\r\n"
       "BeginItem\r\nEnd\r\n");
  ASSERT_EQ(CamData.Catalogue.size(), 3u);
  const oITMItem& rough = CamData.Catalogue[0];
  EXPECT_EQ(rough.Primary_Index, -1);
  EXPECT_EQ(rough.Caption, u"Rough turning");
  EXPECT_EQ(rough.Name, u"Roughing RUN");
  EXPECT_EQ(rough.Help, std::vector<String>({u"Turns the contour.", u"Second line"}));
  EXPECT_EQ(rough.CLine.size(), 3u);   // the broken line stays here ...
  ASSERT_EQ(rough.CL.size(), 2u);      // ... but gives no parameter
  EXPECT_EQ(rough.CL[0].Name, u"S");
  EXPECT_EQ(rough.CL[1].Caption, u"Feed");

  EXPECT_EQ(CamData.Catalogue[1].Caption, u"Caption");   // a lone keyword is its own text
  EXPECT_EQ(CamData.Catalogue[1].Name, u"EndCode");
  EXPECT_TRUE(CamData.Catalogue[1].CL.empty());
  EXPECT_EQ(CamData.Catalogue[2].Caption, u"");
  EXPECT_EQ(CamData.Breaks, std::vector<String>({u"1", u"03"}));
}

TEST_F(ItmFileTest, StrayEndRepeatsTheLastItemAndEndInHelpClosesTheItem) {
  Load("BeginItem\r\nCaption A\r\nHelp\r\nfirst\r\nEnd\r\nlater\r\nEndHelp\r\nEnd\r\n");
  // 'End' inside the help closed the item; the second 'End' builds it again.
  ASSERT_EQ(CamData.Catalogue.size(), 2u);
  EXPECT_EQ(CamData.Catalogue[0].Help, std::vector<String>{u"first"});
  EXPECT_EQ(CamData.Catalogue[1].Caption, u"A");
}

TEST_F(ItmFileTest, EmptyOrMissingFilesGiveEmptyCatalogues) {
  Load("");
  EXPECT_TRUE(CamData.Catalogue.empty());
  Load("; only\r\n;comments\r\n\r\n");
  EXPECT_TRUE(CamData.Catalogue.empty());
  EXPECT_TRUE(CamData.Breaks.empty());
  LoadItmFile(Files.Path("missing.itm"));
  ParseItmFile(CamData.Catalogue);
  EXPECT_TRUE(CamData.Catalogue.empty());
}

// A file that holds no text (a program, a picture, a few control bytes)
// is one error naming the file, not one per garbled line nor "no item";
// a catalogue that failed to read leaves nothing of the one before.
TEST_F(ItmFileTest, AFileThatHoldsNoTextGivesOneErrorNamingIt) {
  std::string binary;
  for (size_t i = 0; binary.size() < 65536; ++i) binary += static_cast<char>((i * 131 + (i >> 7) * 17) & 0xFF);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a few control bytes", "\x01\x02\x03\x04"},
      {"64 KiB of a program", binary},
      {"a picture's head", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load("BeginItem\r\nCaption Ok\r\nMacro Ok\r\nEnd\r\n");
    ASSERT_EQ(CamData.Catalogue.size(), 1u);
    Load(c.bytes);
    EXPECT_TRUE(CamData.Catalogue.empty());
    ASSERT_EQ(CamData.ItmErrors.size(), 1u);
    EXPECT_EQ(CamData.ItmErrors[0].find(u"lathe.itm: the file holds no text; it begins \""), 0u)
        << ToUtf8(CamData.ItmErrors[0]);
  }
  // One that cannot be read at all leaves no catalogue either.
  Load("BeginItem\r\nCaption Ok\r\nMacro Ok\r\nEnd\r\n");
  std::filesystem::create_directory(ToUtf8(Files.Path("folder.itm")));
  EXPECT_THROW(LoadItmFile(Files.Path("folder.itm")), EInOutError);
  EXPECT_TRUE(CamData.Catalogue.empty());
  EXPECT_TRUE(CamData.ItmLines.empty());
  EXPECT_EQ(CamData.ItmFileName, u"folder.itm");
}

// One control character in a short file is already too many, wherever it
// stands in its line and whatever characters stand beside it; characters
// that only share a byte with a control character are text.
TEST(NoTextFileErrorTest, FindsAControlCharacterAtEveryPositionAndNothingElse) {
  const Char fillers[] = {u'a', Char(0x0120), Char(0x8000), Char(0xFFFF), Char(0x7F7F)};
  for (Char filler : fillers)
    for (size_t length = 1; length <= 19; ++length)
      for (size_t at = 0; at < length; ++at)
        for (Char bad : {Char(0), Char(1), Char(0x1F), Char(0x7F)}) {
          String line(length, filler);
          line[at] = bad;
          EXPECT_FALSE(NoTextFileError(u"f", {u"text", line}).empty())
              << int(filler) << " " << length << " " << at << " " << int(bad);
        }
  const String text = {u' ', u'~', Char(0x80), Char(0x9F), Char(0x017F), Char(0x201F), Char(0x1F00),
                       Char(0x8000), Char(0xFFFF), u'\t', u'\r', u'z'};
  for (size_t from = 0; from < text.size(); ++from)
    EXPECT_EQ(NoTextFileError(u"f", {text.substr(from), text.substr(0, from)}), u"") << from;
}

// The line ends are read in the pass that looks for control characters: a
// CR is told at its line wherever it stands and however long the line, a
// stray tab before it notwithstanding; a NUL and a file that is no text
// are told before it.
TEST(TextFileErrorTest, TellsTheFirstCrAtItsLineWhereverItStands) {
  const String inside = u"f, line 3: a CR inside the line, which ends no line here: a line must end with CR LF or LF";
  const String alone = u"f: its lines end with CR alone; a line must end with CR LF or LF";
  for (size_t length = 1; length <= 19; ++length)
    for (size_t at = 0; at < length; ++at) {
      String line(length, u'x');
      line[at] = u'\r';
      EXPECT_EQ(TextFileError(u"f", {u"G00\tX1", String(length, u'y'), line, u"M\r30"}), inside)
          << length << " " << at;
      EXPECT_EQ(TextFileError(u"f", {line}), alone) << length << " " << at;
    }
  const struct {
    const char* what;
    std::vector<String> lines;
    String told;
  } cases[] = {
      {"text with a tab", {u"G00 X1", u"\tM08 (coolant on for the long pass)", u""}, u""},
      {"a NUL after a CR", {u"a\rb", String(40, u'c'), String{u'd', u'\0'}},
       u"f, line 3: a NUL character, which no text file holds: the file is damaged"},
      {"no text", {String(40, Char(1)), u"G00\rX1"},
       u"f: the file holds no text; it begins \"" + String(24, u'?') + u"...\""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFileError(u"f", c.lines), c.told) << c.what;
}

TEST_F(ItmFileTest, ValuesBeyondTheParameterRangeAreErrorsThatLoadNothing) {
  Load("BeginBreaks\r\n2\r\nEndBreaks\r\nBeginItem\r\nCaption Ok\r\n#P@<P>?1\r\nEnd\r\n");
  ASSERT_EQ(CamData.Catalogue.size(), 1u);
  for (const char* bad : {"#P@<P>?99999999999", "#P@<P>&YN(>0<1)?-3000000000",
                          "#P@<P>&YN(>0<1" "000000000000000000000000000000000000000000000000000000000000000000000000"
                          "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                          "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                          "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000)?1"}) {
    try {
      Load(std::string("BeginItem\r\nCaption Ok\r\nEnd\r\nBeginItem\r\nCaption Bad\r\n\r\n") + bad + "\r\nEnd\r\n");
      FAIL() << bad;
    } catch (const ECamFileError& e) {
      EXPECT_EQ(e.Message().rfind(u"Line 7:", 0), 0u) << ToUtf8(e.Message());
    }
    EXPECT_TRUE(CamData.Catalogue.empty());
    EXPECT_TRUE(CamData.Breaks.empty());
  }
}

TEST(ItmLookupTest, FindsTheFirstMatchExactly) {
  oITMItems items;
  AddItmItem(items);
  EXPECT_EQ(items[0].Primary_Index, -1);
  ASSERT_EQ(items[0].CL.size(), 1u);   // one zeroed parameter for the caller
  EXPECT_EQ(items[0].CL[0].Value, 0);
  items[0].Caption = u"Face";
  items[0].Primary_Index = 0;
  AddItmItem(items);
  items[1].Caption = u"Face";
  items[1].Primary_Index = 1;
  AddItmItem(items);
  items[2].Caption = u"Drill";

  EXPECT_EQ(FindItmItem(items, u"Face"), 0);
  EXPECT_EQ(FindItmItem(items, u"face"), -1);
  EXPECT_EQ(FindItmItemAt(items, 1, u"Face"), 1);
  EXPECT_EQ(FindItmItemAt(items, 5, u"Face"), -1);
  EXPECT_EQ(FindItmItemAt(items, 5, u"Drill"), 2);   // -1 matches any position

  oCLines params(2);
  params[0].Caption = u"Speed";
  params[1].Caption = u"Speed";
  EXPECT_EQ(FindCLine(params, u"Speed"), 0);
  EXPECT_EQ(FindCLine(params, u"SPEED"), -1);
}

}  // namespace

// What the parameter editor takes: a plain number inside the catalogue's
// range, whole for an integer parameter, or nothing where the parameter is
// optional.
TEST(ItmCatalogue, TypedParameterValuesKeepToTheirRange) {
  oCLine tool;
  tool.Min = 1;
  tool.Max = 99;
  tool.MustBe = true;
  tool.NumberType = u"N";
  oCLine feed;
  feed.Min = 0.001L;
  feed.Max = 5;
  oCLine free;   // no range, optional
  struct {
    const oCLine* p;
    const char16_t* text;
    const char16_t* fault;   // part of the refusal; empty: accepted
    Extended value;
  } cases[] = {
      {&tool, u"7", u"", 7},
      {&tool, u" 99 ", u"", 99},
      {&tool, u"7.0", u"", 7},
      {&tool, u"2.5", u"2.5 is not a whole number (1..99)", 0},
      {&tool, u"1,5", u"1,5 is not a whole number (1..99)", 0},
      {&tool, u"150", u"150 is outside 1..99", 0},
      {&tool, u"0", u"0 is outside 1..99", 0},
      {&tool, u"", u"a value is required (1..99)", 0},
      {&tool, u"7x", u"\"7x\" is not a number (1..99)", 0},
      {&tool, u"1e300", u"\"1e300\" is not a number (1..99)", 0},
      {&feed, u"0.25", u"", 0.25},
      {&feed, u"10", u"10 is outside 0.001..5", 0},
      {&feed, u"1,5", u"", 1.5},
      {&free, u"", u"", 0},
      {&free, u"-12345.5", u"", -12345.5},
      {&free, u"abc", u"\"abc\" is not a number", 0},
      // A point or a comma without a digit is no 0.
      {&free, u".", u"\".\" is not a number", 0},
      {&free, u" -. ", u"\"-.\" is not a number", 0},
      {&free, u",", u"\",\" is not a number", 0},
  };
  for (const auto& c : cases) {
    Extended v = -1;
    const String fault = ParameterTextFault(*c.p, c.text, v);
    if (*c.fault == 0) {
      EXPECT_TRUE(fault.empty()) << ToUtf8(c.text) << ": " << ToUtf8(fault);
      EXPECT_EQ(v, c.value) << ToUtf8(c.text);
    } else {
      EXPECT_EQ(fault, String(c.fault)) << ToUtf8(c.text);
    }
  }
}

namespace {

const std::string kSoundItm =
    "BeginBreaks\n1\nEndBreaks\n"
    "BeginItem\nCaption Tool change\nMacro ToolChange\nHelp\nChanges the tool.\nEndHelp\n"
    "#Tool number@<Tool>&YN(>1<99)?1\n#Note@<Note>?\nEnd\n";

}  // namespace

// Every malformed line is reported with the file, its line and what is
// wrong; an item is never dropped in silence.
TEST(ItmCatalogue, MalformedLinesAreReportedWithFileAndLine) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;   // empty: no error
  } cases[] = {
      {"sound", kSoundItm, ""},
      {"parameter without @", "BeginItem\nCaption A\nMacro A\n#Tool <Tool>?1\nEnd\n" + kSoundItm,
       "lathe.itm, line 4: the parameter line has no '@'"},
      {"name after the limits", "BeginItem\nCaption A\nMacro A\n#Tool@Tool>&YN(>1<99)?1\nEnd\n" + kSoundItm,
       "line 4: the parameter line names no variable"},
      {"limits that are no numbers", "BeginItem\nCaption A\nMacro A\n#Tool@<Tool>&YN(>one<99)?1\nEnd\n" + kSoundItm,
       "line 4: the limits \">one<99\" are not two numbers"},
      {"limits the wrong way round", "BeginItem\nCaption A\nMacro A\n#Tool@<Tool>&YN(>99<1)?1\nEnd\n" + kSoundItm,
       "line 4: the lower limit 99 lies above the upper one 1"},
      {"a type part without its bracket", "BeginItem\nCaption A\nMacro A\n#Tool@<Tool>&YN>1<99?1\nEnd\n" + kSoundItm,
       "line 4: the type part is not &MT(>min<max)"},
      // Damaged flags would make a mandatory whole number an optional real.
      {"flags of other letters", "BeginItem\nCaption A\nMacro A\n#Tool number@<Tool>&QQ(>1<99)?1\nEnd\n" + kSoundItm,
       "lathe.itm, line 4: the flags \"QQ\" of the type part are not M"},
      {"a flag in lower case", "BeginItem\nCaption A\nMacro A\n#Tool number@<Tool>&yN(>1<99)?1\nEnd\n" + kSoundItm,
       "lathe.itm, line 4: the flags \"yN\" of the type part"},
      {"a type in lower case", "BeginItem\nCaption A\nMacro A\n#Feed@<F>&Yr(>0<9)?1\nEnd\n" + kSoundItm,
       "lathe.itm, line 4: the flags \"Yr\" of the type part"},
      {"an optional whole number", "BeginItem\nCaption A\nMacro A\n#Tool@<Tool>&NN(>1<99)?\nEnd\n" + kSoundItm, ""},
      {"unknown unit", "BeginItem\nCaption A\nMacro A\n#X@<X>&YR(>0<9)[inch]?1\nEnd\n" + kSoundItm,
       "line 4: the unit \"[inch]\" is none of [length], [diameter], [feed], [none]"},
      {"unit without its bracket", "BeginItem\nCaption A\nMacro A\n#X@<X>&YR(>0<9)[length?1\nEnd\n" + kSoundItm,
       "line 4: the unit \"[length?1\" has no ']'"},
      {"default that is no number", "BeginItem\nCaption A\nMacro A\n#Tool@<Tool>&YN(>1<99)?x1\nEnd\n" + kSoundItm,
       "line 4: the default \"x1\" is not a number"},
      // A letter beyond ASCII whose low byte is a digit's is no digit.
      {"default of a letter beyond ASCII", "BeginItem\nCaption A\nMacro A\n#Tool@<Tool>&YN(>1<99)?\xC4\xB1\nEnd\n" + kSoundItm,
       "line 4: the default \"\xC4\xB1\" is not a number"},
      // Two signs, or a point without a digit, would read as 0.
      {"default of two signs", "BeginItem\nCaption A\nMacro A\n#X@<X>&YR(>-5<9)?+-1\nEnd\n" + kSoundItm,
       "line 4: the default \"+-1\" is not a number"},
      {"limit of a point alone", "BeginItem\nCaption A\nMacro A\n#X@<X>&YR(>.<9)?1\nEnd\n" + kSoundItm,
       "line 4: the limits \">.<9\" are not two numbers"},
      {"default of a sign and a comma", "BeginItem\nCaption A\nMacro A\n#X@<X>&YR(>-5<9)?-,\nEnd\n" + kSoundItm,
       "line 4: the default \"-,\" is not a number"},
      {"a default of a sign and decimals alone", "BeginItem\nCaption A\nMacro A\n#X@<X>&YR(>-5<9)?-.5\nEnd\n" + kSoundItm,
       ""},
      {"limits with a comma and a sign", "BeginItem\nCaption A\nMacro A\n#X@<X>&YR(> +0,5 < 9 )[length]? 1,5\nEnd\n" + kSoundItm,
       ""},
      {"unknown line in an item", "BeginItem\nCaptoin A\nMacro A\nEnd\n" + kSoundItm,
       "lathe.itm, line 2: \"Captoin A\" is no line of an item"},
      {"no caption", "BeginItem\nMacro A\nEnd\n" + kSoundItm, "lathe.itm, line 1: the item begun here has no caption"},
      {"help without its end", "BeginItem\nCaption A\nMacro A\nHelp\ntext\nEnd\n" + kSoundItm,
       "line 1: the help text of this item has no \"EndHelp\""},
      {"missing End", "BeginItem\nCaption A\nMacro A\nBeginItem\nCaption B\nMacro B\nEnd\n" + kSoundItm,
       "line 4: \"BeginItem\" inside the block begun at line 1: its \"End\" is missing"},
      {"End outside an item", kSoundItm + "End\n", "line 13: \"End\" outside an item"},
      {"separator that is no number", "BeginBreaks\nx3\nEndBreaks\n" + kSoundItm,
       "line 2: the separator position \"x3\" is not a whole number"},
      {"random bytes", "\x01\x7f\xfe garbage\n\x02\x03\n", "lathe.itm: the file holds no text"},
      {"empty", "", "lathe.itm: the catalogue holds no item"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CamData = TCamData();
    TCamTempFolder dir;
    LoadItmFile(dir.Write("lathe.itm", c.text));
    oITMItems items;
    ParseItmFile(items);
    if (*c.message == 0) {
      EXPECT_TRUE(CamData.ItmErrors.empty()) << ToUtf8(CamData.ItmErrors.front());
      continue;
    }
    ASSERT_FALSE(CamData.ItmErrors.empty());
    bool found = false;
    for (const String& e : CamData.ItmErrors) found = found || ToUtf8(e).find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << ToUtf8(CamData.ItmErrors.front());
  }
}

// What an item gives, and an item itself, given twice is refused at the
// line of the second naming the first: lookups would find the first item
// and hide the second; a second caption, macro or parameter of one
// variable would be taken in place of the first, or publish over it. The
// shipped catalogue pasted twice gives every item twice: each second one is
// told, at its caption's line. Items of captions that differ in case are
// two: lookups tell them apart.
TEST(ItmCatalogue, WhatIsGivenTwiceIsRefusedAtTheSecondNamingTheFirst) {
  std::ifstream in(KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/ISOLathe.itm", std::ios::binary);
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CamData = TCamData();
  TCamTempFolder dir;
  LoadItmFile(dir.Write("lathe.itm", shipped));
  oITMItems items;
  ParseItmFile(items);
  ASSERT_TRUE(CamData.ItmErrors.empty()) << ToUtf8(CamData.ItmErrors.front());
  ASSERT_FALSE(items.empty());
  const size_t shippedItems = items.size();

  struct Case {
    const char* name;
    std::string text;
    size_t errors;      // how many are told, each of a thing given a second time
    const char* first;  // the first told, whole; empty: any
  } cases[] = {
      {"an item", kSoundItm + "BeginItem\nCaption Tool change\nMacro Other\nEnd\n", 1,
       "lathe.itm, line 14: the item \"Tool change\" is given a second time: line 5 gives it already"},
      {"a caption in an item", "BeginItem\nCaption A\nMacro A\nCaption B\nEnd\n" + kSoundItm, 1,
       "lathe.itm, line 4: \"Caption\" is given a second time: line 2 gives it already"},
      {"a macro in an item", "BeginItem\nCaption A\nMacro A\nmakro B\nEnd\n" + kSoundItm, 1,
       "lathe.itm, line 4: \"makro\" is given a second time: line 3 gives it already"},
      {"a parameter's variable", "BeginItem\nCaption A\nMacro A\n#X@<PosX>?1\n#Also X@< posx >?2\nEnd\n" + kSoundItm, 1,
       "lathe.itm, line 5: \"<posx>\" is given a second time: line 4 gives it already"},
      {"the shipped catalogue pasted twice", shipped + shipped, shippedItems, ""},
      // Items are found by caption: two that differ only in letter case
      // look alike to the user.
      {"captions that differ in case", kSoundItm + "BeginItem\nCaption TOOL CHANGE\nMacro Other\nEnd\n", 1,
       "lathe.itm, line 14: the item \"TOOL CHANGE\" is given a second time: line 5 gives it already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CamData = TCamData();
    LoadItmFile(dir.Write("lathe.itm", c.text));
    ParseItmFile(items);
    EXPECT_EQ(CamData.ItmErrors.size(), c.errors);
    if (*c.first && !CamData.ItmErrors.empty()) {
      EXPECT_EQ(ToUtf8(CamData.ItmErrors.front()), c.first);
    }
    for (const String& e : CamData.ItmErrors) EXPECT_NE(ToUtf8(e).find("is given a second time"), std::string::npos);
  }
}

// The unit mark of a parameter line, and how a unit change treats each
// kind: lengths, diameters and feeds with their ranges follow, the others
// keep their value, a real one of unknown unit is marked as not converted.
TEST(ItmCatalogue, ParameterUnitsAreReadAndConverted) {
  struct {
    const char16_t* line;
    TParamUnit unit;
  } lines[] = {
      {u"#Groove Z@<GrZ>&YR(>-9999<9999)[length]?20", puLength},
      {u"#Bottom diameter@<GrD>&YR(>0<9999) [ Diameter ] ?20", puDiameter},
      {u"#Feed@<Feed>&YR(>0.001<5)[feed]?0.05", puFeed},
      {u"#Dwell@<Dwell>&YR(>0<10)[none]?0.5", puNone},
      {u"#Note@<Note>[length]?", puLength},
      {u"#Old length@<L>&YR(>0<10)?2", puUnknown},     // an older catalogue
      {u"#Tool@<Tool>&YN(>1<99)?1", puNone},           // an integer: a count
      {u"#Odd [length] caption@<L>&YR(>0<10)?2", puUnknown},
  };
  oCLines params;
  for (const auto& c : lines) {
    ParseCLine(params, c.line);
    ASSERT_FALSE(params.empty());
    EXPECT_EQ(params.back().Unit, c.unit) << ToUtf8(c.line);
  }
  EXPECT_EQ(params[0].Value, 20);   // the mark leaves value and range alone
  const Extended feedMin = params[2].Min;
  EXPECT_NEAR(static_cast<double>(feedMin), 0.001, 1e-15);
  EXPECT_EQ(params[2].Max, 5);

  oITMItems items(1);
  items[0].Caption = u"Groove";
  items[0].CL = params;
  ConvertParameterUnits(items, false, true);
  const oCLines& in = items[0].CL;
  EXPECT_NEAR(static_cast<double>(in[0].Value), 20 / 25.4, 1e-9);
  EXPECT_EQ(in[0].ValueStr, u"0.7874015748");
  EXPECT_NEAR(static_cast<double>(in[2].Value), 0.05 / 25.4, 1e-12);
  EXPECT_NEAR(static_cast<double>(in[2].Max), 5 / 25.4, 1e-12);
  EXPECT_EQ(in[3].Value, 0.5L);                   // seconds stay seconds
  EXPECT_TRUE(in[4].IsEmpty);                      // nothing to convert
  EXPECT_EQ(in[5].Value, 2);                       // unknown: kept ...
  EXPECT_TRUE(in[5].Unconverted);                  // ... and reported
  EXPECT_EQ(in[6].Value, 1);
  EXPECT_FALSE(in[6].Unconverted);
  EXPECT_EQ(UnconvertedParameters(items), (std::vector<String>{u"Old length of Groove", u"Odd [length] caption of Groove"}));
  {
    // Named in the language's words, as the warning that lists them is.
    TCamTempFolder dir;
    const String saved = MessagesFile();
    SetMessagesFile(dir.Write("messages.msg", "[Messages]\nMessage794=%s von %s\n"));
    const std::vector<String> names = UnconvertedParameters(items);
    SetMessagesFile(saved);
    EXPECT_EQ(names, (std::vector<String>{u"Old length von Groove", u"Odd [length] caption von Groove"}));
  }

  // And back: the values and ranges read as the catalogue gives them.
  ConvertParameterUnits(items, true, false);
  EXPECT_EQ(items[0].CL[0].Value, 20);
  EXPECT_EQ(items[0].CL[0].ValueStr, u"20");
  EXPECT_EQ(items[0].CL[2].Min, feedMin);
  EXPECT_EQ(items[0].CL[2].ValueStr, u"0.05");
  // A value typed at a converted limit is inside it.
  Extended v = 0;
  EXPECT_EQ(ParameterTextFault(items[0].CL[2], u"0.001", v), String());
  EXPECT_EQ(ParameterTextFault(items[0].CL[2], u"5", v), String());
  ConvertParameterUnits(items, false, true);
  EXPECT_EQ(ParameterTextFault(items[0].CL[2], u"0.1968503937", v), String()) << ToUtf8(ParameterRangeText(items[0].CL[2]));
}

namespace {

// A length parameter of the catalogue's range.
oITMItems LengthParameter() {
  oITMItems items(1);
  items[0].Caption = u"Rapid to point";
  ParseCLine(items[0].CL, u"#Z@<PosZ>&YR(>-9999<9999)[length]?0");
  return items;
}

std::string Decimals(int n, int places) {
  std::string t = std::to_string(n);
  if (places == 0) return t;
  if (static_cast<int>(t.size()) <= places) t.insert(0, static_cast<size_t>(places + 1) - t.size(), '0');
  t.insert(t.size() - static_cast<size_t>(places), ".");
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

}  // namespace

// There and back, a value reads and is what was typed: 0.01 mm steps from
// 0.01 to 1000 mm through inches, and 0.0001 in steps from 0.0001 to 10 in
// through millimetres, every seventh step (every one takes seconds) and
// those once seen to change (45 mm came back as 45.0000000001, 103 as
// 102.999999999, a pitch of 1.5 as 1.4999999997).
TEST(ItmCatalogue, AValueConvertedThereAndBackIsWhatWasTyped) {
  const struct {
    const char* name;
    bool inch;  // the unit typed in
    int places, last;
    std::vector<int> seen;
  } sweeps[] = {{"millimetres", false, 2, 100000, {4500, 10300, 150}}, {"inches", true, 4, 100000, {}}};
  for (const auto& s : sweeps) {
    SCOPED_TRACE(s.name);
    int changed = 0;
    std::string first;
    const oITMItems fresh = LengthParameter();
    oITMItems items = fresh;
    for (int n = 1; n <= s.last; ++n) {
      if (n % 7 != 0 && std::find(s.seen.begin(), s.seen.end(), n) == s.seen.end()) continue;
      // The value as typing its text gives it.
      const std::string text = Decimals(n, s.places);
      double typed = 0;
      ASSERT_TRUE(PlainTextToFloat(text, typed)) << text;
      items[0].CL[0] = fresh[0].CL[0];
      items[0].CL[0].Value = typed;
      items[0].CL[0].ValueStr = FromUtf8(text);
      ConvertParameterUnits(items, s.inch, !s.inch);
      ConvertParameterUnits(items, !s.inch, s.inch);
      const oCLine& p = items[0].CL[0];
      if (p.Value != typed || p.ValueStr != FromUtf8(text) || p.Min != -9999 || p.Max != 9999) {
        if (++changed == 1) first = text + " came back as " + ToUtf8(p.ValueStr) + " (" + ToUtf8(SignificantText(p.Value, 17)) + ")";
      }
    }
    EXPECT_EQ(changed, 0) << "first: " << first;
  }
}

// A parameter of unknown unit keeps the value typed: marked while the
// program is in the other unit, unmarked once it is back in the unit the
// value was typed in.
TEST(ItmCatalogue, TheUnconvertedMarkLeavesAParameterBackInItsUnit) {
  oITMItems items(1);
  items[0].Caption = u"Groove";
  ParseCLine(items[0].CL, u"#Old length@<L>&YR(>0<10)?2");
  ParseCLine(items[0].CL, u"#Old empty@<E>&YR(>0<10)?");
  ASSERT_EQ(items[0].CL.size(), 2u);
  ASSERT_EQ(items[0].CL[0].Unit, puUnknown);
  items[0].CL[1].IsEmpty = true;
  const struct {
    bool fromInch, toInch;
    bool marked;
  } steps[] = {{false, true, true}, {true, false, false}, {false, true, true}, {true, true, true}, {true, false, false}};
  for (const auto& s : steps) {
    ConvertParameterUnits(items, s.fromInch, s.toInch);
    EXPECT_EQ(items[0].CL[0].Unconverted, s.marked) << s.fromInch << " to " << s.toInch;
    EXPECT_EQ(items[0].CL[0].Value, 2);
    EXPECT_FALSE(items[0].CL[1].Unconverted) << "an empty value has nothing to keep";
  }
  EXPECT_TRUE(UnconvertedParameters(items).empty());
}
