#include <gtest/gtest.h>

#include <filesystem>

#include "DrawTestSupport.h"
#include "classlib/Lists.h"
#include "drawing/Outlines.h"

using namespace drawing_test;

namespace {

const String Fixture = FromUtf8(KESTRANE_FIXTURES "/drawing/outlines.dat");

oSpindle LoadFixture() {
  oSpindle set;
  LoadOutlineFile(set, Fixture);
  return set;
}

// Reads the text as an outline file; the faults told go to `faults`.
oSpindle LoadText(const std::string& text, std::vector<String>* faults = nullptr) {
  TempDir dir;
  WriteBytes(dir.Path("o.dat"), text);
  oSpindle set;
  std::vector<String> told = LoadOutlineFile(set, dir.File("o.dat"));
  if (faults) *faults = std::move(told);
  return set;
}

bool Holds(const String& text, const char16_t* part) { return text.find(part) != String::npos; }

}  // namespace

TEST(Outlines, ReadsBlocksAndMirrorsThem) {
  std::vector<String> faults;
  oSpindle set;
  faults = LoadOutlineFile(set, Fixture);
  ASSERT_EQ(set.Objects.size(), 6u);
  const struct {
    const char16_t* name;
    std::vector<TPoint> points;
    const char16_t* fault;  // a part of why it is left out; empty when read
  } expected[] = {
      {u"Small", {Point(0, 0), Point(0, 40), Point(60, 40), Point(60, 0), Point(60, -40), Point(0, -40)}, u""},
      // Markers in any case; a decimal point before zeros is a whole
      // number; blanks around a number are no part of it.
      {u"Rounding", {Point(12, 0), Point(10, 20), Point(14, 0), Point(10, -20)}, u""},
      {u"One point", {}, u"line 20: it has 1 point(s); an outline needs at least three"},
      {u"Two", {}, u"line 25: it has 2 point(s)"},
      {u"Open", {}, u"line 29: it has no EndDriver before the next BeginDriver"},
      {u"only", {}, u"line 31: it has 0 point(s)"},
  };
  for (size_t k = 0; k < set.Objects.size(); ++k) {
    const oObject& o = set.Objects[k];
    EXPECT_EQ(o.Name, expected[k].name) << k;
    EXPECT_EQ(o.vertices, expected[k].points) << k;
    EXPECT_EQ(o.count, 0);
    EXPECT_TRUE(Holds(o.Fault, expected[k].fault)) << ToUtf8(o.Fault);
    EXPECT_EQ(o.Fault.empty(), String(expected[k].fault).empty()) << k;
    if (!o.Fault.empty()) EXPECT_TRUE(Holds(o.Fault, Fixture.c_str())) << ToUtf8(o.Fault);
  }
  // The stray line is told, and each outline left out by its name.
  ASSERT_EQ(faults.size(), 5u);
  EXPECT_TRUE(Holds(faults[0], u"line 10: \"stray line outside a block\" stands outside every outline"))
      << ToUtf8(faults[0]);
  EXPECT_TRUE(Holds(faults[1], u"The outline \"One point\" is left out")) << ToUtf8(faults[1]);
}

// Each point line is two plain numbers within the bound, or its outline is
// left out: none of these is read as another point.
TEST(Outlines, PointLinesAreReadStrictly) {
  const struct {
    const char* line;
    std::vector<TPoint> points;  // the upper half read; empty: left out
    const char16_t* fault;
  } cases[] = {
      {"-130|45", {Point(0, 0), Point(-130, 45), Point(5, 0)}, u""},
      {"-130,45", {Point(0, 0), Point(-130, 45), Point(5, 0)}, u""},
      {" +7 | 3.0 ", {Point(0, 0), Point(7, 3), Point(5, 0)}, u""},
      // Outlines are whole millimetres: a fraction is refused, never
      // rounded to where the jaws are not.
      {" +7 | 3.5 ", {}, u"\" 3.5 \" has a fraction; an outline's points are whole millimetres"},
      {"-130.6|45", {}, u"\"-130.6\" has a fraction"},
      {"-130|4.49", {}, u"\"4.49\" has a fraction"},
      {"-130|0.001", {}, u"\"0.001\" has a fraction"},
      {"-10000|10000", {Point(0, 0), Point(-10000, 10000), Point(5, 0)}, u""},
      {"-130|4O", {}, u"\"4O\" is not a number written as digits"},
      {"-130 0", {}, u"\"-130 0\" is no point x|y"},
      {"-130|1e400", {}, u"\"1e400\" is written with an exponent"},
      {"inf|0", {}, u"\"inf\" is not a number"},
      {"-130|99999999999", {}, u"lies beyond 10000 millimetres"},
      {"10000.5|0", {}, u"lies beyond 10000 millimetres"},
      {"1|2|3", {}, u"is no point x|y"},
      {"1,5|3", {}, u"is no point x|y"},
      {"|3", {}, u"\"\" is not a number"},
      {"Name Second", {}, u"is no point x|y"},
  };
  for (const auto& c : cases) {
    const oSpindle set =
        LoadText(std::string("BeginDriver\r\nName T\r\n0|0\r\n") + c.line + "\r\n5|0\r\nEndDriver\r\n");
    ASSERT_EQ(set.Objects.size(), 1u) << c.line;
    const oObject& o = set.Objects[0];
    std::vector<TPoint> upper(o.vertices.begin(), o.vertices.begin() + std::min<size_t>(o.vertices.size(), 3));
    EXPECT_EQ(upper, c.points) << c.line;
    EXPECT_TRUE(Holds(o.Fault, c.fault)) << c.line << ": " << ToUtf8(o.Fault);
    EXPECT_EQ(o.Fault.empty(), String(c.fault).empty()) << c.line;
    if (!o.Fault.empty()) EXPECT_TRUE(Holds(o.Fault, u", line 4: ")) << ToUtf8(o.Fault);
  }
}

// An outline runs from the axis and back to it: its lower half is its
// mirror without those two points. One that begins or ends off the axis
// would lose a corner of its lower half; it is left out, naming the line
// that closes it.
TEST(Outlines, AnOutlineThatDoesNotBeginAndEndOnTheAxisIsLeftOut) {
  const struct {
    const char* points;
    bool read;
  } cases[] = {
      {"0|0\r\n0|5\r\n5|0\r\n", true},
      {"0|0.0\r\n0|5\r\n5|-0\r\n", true},
      {"0|0\r\n0|5\r\n5|30\r\n", false},
      {"0|3\r\n0|5\r\n5|0\r\n", false},
  };
  for (const auto& c : cases) {
    const oSpindle set = LoadText(std::string("BeginDriver\r\nName T\r\n") + c.points + "EndDriver\r\n");
    ASSERT_EQ(set.Objects.size(), 1u) << c.points;
    const oObject& o = set.Objects[0];
    EXPECT_EQ(o.Fault.empty(), c.read) << c.points << ToUtf8(o.Fault);
    if (c.read) {
      EXPECT_EQ(o.vertices, (std::vector<TPoint>{Point(0, 0), Point(0, 5), Point(5, 0), Point(0, -5)})) << c.points;
    } else {
      EXPECT_TRUE(o.vertices.empty()) << c.points;
      EXPECT_TRUE(Holds(o.Fault, u"line 6: it does not begin and end on the axis")) << ToUtf8(o.Fault);
    }
  }
}

// A file that is no outline file says so, and gives no outline. A CR alone
// ends no line: a file of CR line ends, or one CR among LFs that would cut
// a point in two, is refused with the line rather than guessed at.
TEST(Outlines, FilesThatAreNoOutlineFilesAreTold) {
  const std::string sound = "BeginDriver\r\nName A\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n";
  std::string utf16;
  for (const char c : sound) utf16 += std::string(1, c) + '\0';
  const struct {
    const char* what;
    std::string bytes;
    const char16_t* fault;
  } cases[] = {
      {"binary junk", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), u"no text file holds"},
      {"UTF-16", "\xFF\xFE" + utf16, u"no text file holds"},
      {"larger than the bound", std::string(size_t(MaxOutlineFileSize) + 1, ';'), u"larger than 4 MB"},
      {"CR line ends alone", [&] {
         std::string cr = sound;
         std::erase(cr, '\n');
         return cr;
       }(),
       u"its lines end with CR alone"},
      {"a CR inside a point line", "BeginDriver\r\nName A\r\n0|0\r\n0|5\r5|0\r\nEndDriver\r\n",
       u"line 4: a CR inside the line"},
  };
  for (const auto& c : cases) {
    std::vector<String> faults;
    oSpindle set = LoadText(c.bytes, &faults);
    EXPECT_TRUE(set.Objects.empty()) << c.what;
    ASSERT_EQ(faults.size(), 1u) << c.what;
    EXPECT_TRUE(Holds(faults[0], u"The outline file")) << ToUtf8(faults[0]);
    EXPECT_TRUE(Holds(faults[0], c.fault)) << c.what << ": " << ToUtf8(faults[0]);
    // Whatever was chosen from it cannot be used.
    SelectOutline(set, 0);
    EXPECT_EQ(set.Fault, faults[0]) << c.what;
    SelectOutline(set, -1);
    EXPECT_TRUE(set.Fault.empty()) << c.what;
  }
  // Read as written, and so when it was cut between its last CR and LF:
  // that CR ends the file.
  for (const std::string& text : {sound, sound.substr(0, sound.size() - 1), sound + "\r"}) {
    std::vector<String> faults;
    const oSpindle set = LoadText(text, &faults);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? std::string() : ToUtf8(faults[0]));
    ASSERT_EQ(set.Objects.size(), 1u);
    EXPECT_EQ(set.Objects[0].vertices.size(), 4u);
  }

  TempDir dir;
  std::filesystem::create_directory(dir.Path("folder.dat"));
  std::filesystem::create_symlink(dir.Path("loop2.dat"), dir.Path("loop.dat"));
  std::filesystem::create_symlink(dir.Path("loop.dat"), dir.Path("loop2.dat"));
  for (const auto& [name, fault] : {std::pair("folder.dat", u"is a folder"), std::pair("loop.dat", u"loop of links")}) {
    oSpindle read = LoadText(sound);
    const std::vector<String> told = LoadOutlineFile(read, dir.File(name));
    EXPECT_TRUE(read.Objects.empty()) << name;
    ASSERT_EQ(told.size(), 1u) << name;
    EXPECT_TRUE(Holds(told[0], fault)) << ToUtf8(told[0]);
  }
}

// A damaged file costs no more than its bounds: an outline of too many
// points is left out, outlines beyond the list's are not read.
TEST(Outlines, BoundsOfAnOutlineFile) {
  std::string text = "BeginDriver\r\nName Long\r\n";
  for (size_t k = 0; k <= MaxOutlinePoints; ++k) text += std::to_string(k % 100) + "|1\r\n";
  text += "EndDriver\r\nBeginDriver\r\nName After\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n";
  std::vector<String> faults;
  const oSpindle set = LoadText(text, &faults);
  ASSERT_EQ(set.Objects.size(), 2u);
  EXPECT_TRUE(set.Objects[0].vertices.empty());
  EXPECT_TRUE(Holds(set.Objects[0].Fault, u"line 1003: it has more than 1000 points")) << ToUtf8(set.Objects[0].Fault);
  EXPECT_EQ(set.Objects[1].vertices.size(), 4u);
  EXPECT_TRUE(set.Objects[1].Fault.empty());
  EXPECT_EQ(faults.size(), 1u);
}

TEST(Outlines, MissingFileLeavesTheSet) {
  oSpindle set = LoadFixture();
  LoadOutlineFile(set, u"/nonexistent/spindle.dat");
  EXPECT_EQ(set.Objects.size(), 6u);
}

TEST(Outlines, SelectingAndClearing) {
  oSpindle set = LoadFixture();
  SelectOutline(set, 0);
  EXPECT_EQ(set.Name, u"Small");
  EXPECT_EQ(set.Vertices.size(), 6u);
  // An index outside the set is no outline: the one selected before does
  // not stand in for it.
  for (Integer bad : {6, 50, -2}) {
    SelectOutline(set, 0);
    SelectOutline(set, bad);
    EXPECT_TRUE(set.Name.empty()) << bad;
    EXPECT_TRUE(set.Vertices.empty()) << bad;
    EXPECT_TRUE(Holds(set.Fault, u"(counted from 0) was chosen, but the outline file")) << ToUtf8(set.Fault);
  }
  SelectOutline(set, 2);
  EXPECT_EQ(set.Name, u"One point");
  EXPECT_TRUE(set.Vertices.empty());
  SelectOutline(set, -1);
  EXPECT_TRUE(set.Name.empty());
  EXPECT_TRUE(set.Vertices.empty());

  oSpindle empty;
  SelectOutline(empty, 0);
  EXPECT_TRUE(empty.Name.empty());
  EXPECT_FALSE(empty.Fault.empty());
}

// The settings remember an outline by its place in the file. One the file
// no longer holds is never another outline, nor none without a word: the
// selection holds no points and says why, naming the file.
TEST(Outlines, AChosenOutlineTheFileDoesNotHoldIsAFault) {
  const std::string two =
      "BeginDriver\r\nName Three-jaw chuck 160\r\n-130|0\r\n-130|45\r\n-40|0\r\nEndDriver\r\n"
      "BeginDriver\r\nName Three-jaw chuck 250\r\n-160|0\r\n-160|60\r\n-50|0\r\nEndDriver\r\n";
  const struct {
    const char* what;
    const char* text;  // nullptr: no file
    Integer chosen;
    const char16_t* name;   // the selection's name
    const char16_t* fault;  // part of the selection's fault; empty: none
    const char16_t* told;   // part of what reading the file tells; empty: nothing
  } cases[] = {
      {"the second of two", two.c_str(), 1, u"Three-jaw chuck 250", u"", u""},
      {"the third of two", two.c_str(), 2, u"", u"The outline number 2 (counted from 0) was chosen, but the outline file \"",
       u""},
      {"an empty file", "", 0, u"", u"holds no outline (no BeginDriver ... EndDriver block)", u"holds no outline"},
      {"comments only", "; chucks\r\n\r\n; none yet\r\n", 0, u"", u"holds no outline", u"holds no outline"},
      {"no file", nullptr, 0, u"", u"does not exist", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.text) WriteBytes(dir.Path("spindle.dat"), c.text);
    oSpindle set;
    const std::vector<String> told = LoadOutlineFile(set, dir.File("spindle.dat"));
    SelectOutline(set, 0);
    SelectOutline(set, c.chosen);
    EXPECT_EQ(set.Name, c.name);
    EXPECT_EQ(set.Fault.empty(), String(c.fault).empty()) << ToUtf8(set.Fault);
    EXPECT_TRUE(Holds(set.Fault, c.fault)) << ToUtf8(set.Fault);
    if (!set.Fault.empty()) {
      EXPECT_TRUE(set.Vertices.empty());
      EXPECT_TRUE(Holds(set.Fault, dir.File("spindle.dat").c_str())) << ToUtf8(set.Fault);
    }
    ASSERT_EQ(told.size(), String(c.told).empty() ? 0u : 1u);
    if (!told.empty()) {
      EXPECT_TRUE(Holds(told[0], c.told)) << ToUtf8(told[0]);
    }
    // Choosing none, or an outline the file holds, ends the fault.
    SelectOutline(set, -1);
    EXPECT_TRUE(set.Fault.empty());
  }
  // Named in the caller's words (the settings file and its key as written),
  // the choice is told as the user finds it there, with the way to choose
  // another.
  TempDir dir;
  WriteBytes(dir.Path("tailstock.dat"), two);
  oSpindle set;
  LoadOutlineFile(set, dir.File("tailstock.dat"));
  SelectOutline(set, 57, u"The settings file \"/p/Kestrane.ini\" holds ActTail=057");
  EXPECT_EQ(set.Fault, u"The settings file \"/p/Kestrane.ini\" holds ActTail=057, but the outline file \"" +
                           dir.File("tailstock.dat") +
                           u"\" holds 2 outline(s), numbered from 0; choose one in the application button's "
                           u"Preferences (Editor Preferences page)");
}

// The line after a BeginDriver is the outline's name. A block whose Name
// line is missing, or names nothing, is left out saying so, not named after
// its first point nor listed without a name.
TEST(Outlines, AnOutlineWithoutItsNameLineIsLeftOutSayingSo) {
  const std::string sound = "BeginDriver\r\nName B\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n";
  const struct {
    const char* what;
    std::string text;
    const char16_t* fault;  // the first outline's, with its line
    size_t outlines;
  } cases[] = {
      {"a point", "BeginDriver\r\n-1|0\r\n0|5\r\n5|0\r\nEndDriver\r\n" + sound,
       u"line 2: it has no Name line: its BeginDriver is followed by \"-1|0\"", 2},
      {"its end", "BeginDriver\r\nEndDriver\r\n" + sound,
       u"line 2: it has no Name line: its BeginDriver is followed by \"EndDriver\"", 2},
      {"the next outline", "BeginDriver\r\n" + sound,
       u"line 2: it has no Name line: its BeginDriver is followed by \"BeginDriver\"", 2},
      {"a name without a blank", "BeginDriver\r\nChuck200\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n", u"", 1},
      // Listed, it would be an empty line no one could choose knowingly.
      {"an empty name", "BeginDriver\r\nName \r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n" + sound,
       u"line 2: its name line \"Name \" gives no name", 2},
      {"a name of blanks", "BeginDriver\r\nName   \r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n" + sound,
       u"line 2: its name line \"Name   \" gives no name", 2},
      // "Name" alone is the keyword without its name, not an outline named so.
      {"the keyword alone", "BeginDriver\r\nName\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n" + sound,
       u"line 2: its name line \"Name\" gives no name", 2},
      {"the keyword alone in capitals", "BeginDriver\r\nNAME \r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n" + sound,
       u"line 2: its name line \"NAME \" gives no name", 2},
      // Characters that show nothing give an invisible name; the message
      // names them by their codes.
      {"a name of no-break spaces", "BeginDriver\r\nName \xC2\xA0\xC2\xA0\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n" + sound,
       u"line 2: its name line \"Name <U+00A0><U+00A0>\" gives no name", 2},
      {"a name of zero-width spaces",
       "BeginDriver\r\nName \xE2\x80\x8B \xEF\xBB\xBF\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n" + sound,
       u"line 2: its name line \"Name <U+200B> <U+FEFF>\" gives no name", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<String> faults;
    const oSpindle set = LoadText(c.text, &faults);
    ASSERT_EQ(set.Objects.size(), c.outlines);
    const oObject& o = set.Objects[0];
    EXPECT_TRUE(Holds(o.Fault, c.fault)) << ToUtf8(o.Fault);
    if (String(c.fault).empty()) {
      EXPECT_EQ(o.Name, u"Chuck200");
      EXPECT_TRUE(faults.empty());
      continue;
    }
    EXPECT_TRUE(o.Name.empty());
    EXPECT_TRUE(o.vertices.empty());
    // Told once, as the only fault: the outline after it reads whole.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(Holds(faults[0], u"An outline without a name is left out: ")) << ToUtf8(faults[0]);
    EXPECT_EQ(set.Objects[1].Name, u"B");
    EXPECT_EQ(set.Objects[1].vertices.size(), 4u);
  }
}

// An outline file that holds UTF-8 is UTF-8: a line of it that is not
// leaves out the outline it belongs to, told with its line, and the other
// outlines read as written, a name's Ø kept. A file with no UTF-8 at all is
// one the earlier versions wrote: Windows-1250, without a word.
TEST(Outlines, ALineThatIsNoUtf8LeavesOutItsOutlineAlone) {
  const std::string sound = "BeginDriver\r\nName Jaw \xC3\x98" "200\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n";
  const struct {
    const char* what;
    std::string text;
    const char16_t* told;   // the one fault, from "line "; empty: none
    String first;           // the first outline's name
    bool firstLeft;         // the first outline left out
  } cases[] = {
      {"a point", "BeginDriver\r\nName A\r\n0|0\r\n0|5\xE9\r\n5|0\r\nEndDriver\r\n" + sound,
       u"The outline \"A\" is left out: ", u"A", true},
      {"its name", "BeginDriver\r\nName Jaw \xD8" "160\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n" + sound,
       u"The outline \"Jaw \uFFFD" "160\" is left out: ", u"Jaw \uFFFD" "160", true},
      {"a comment", "; caf\xE9\r\n" + sound, u"o.dat, line 1: ", u"Jaw \u00D8" "200", false},
      {"no UTF-8 at all", "BeginDriver\r\nName Jaw \x8A\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n", u"", u"Jaw \u0160",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<String> faults;
    const oSpindle set = LoadText(c.text, &faults);
    ASSERT_FALSE(set.Objects.empty());
    EXPECT_EQ(set.Objects[0].Name, c.first);
    EXPECT_EQ(set.Objects[0].vertices.empty(), c.firstLeft);
    if (*c.told == 0) {
      EXPECT_TRUE(faults.empty()) << ToUtf8(faults.front());
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(Holds(faults[0], c.told)) << ToUtf8(faults[0]);
    EXPECT_TRUE(Holds(faults[0], u": the line holds bytes that are no UTF-8 while the file is UTF-8: the line is damaged"))
        << ToUtf8(faults[0]);
    // The sound outline after it reads whole.
    EXPECT_EQ(set.Objects.back().Name, u"Jaw \u00D8" "200");
    EXPECT_EQ(set.Objects.back().vertices.size(), 4u);
  }
}

// Two outlines of one name, or of names that differ only in letter case,
// cannot be told apart in the list: the second is left out with its line,
// naming the first, and keeps its place (the settings choose by place).
TEST(Outlines, AnOutlineNamedAsAnEarlierOneIsLeftOutSayingSo) {
  const auto block = [](const std::string& name) {
    return "BeginDriver\r\nName " + name + "\r\n0|0\r\n0|5\r\n5|0\r\nEndDriver\r\n";
  };
  for (const char* second : {"Chuck 160", "CHUCK 160", "chuck 160  "}) {
    SCOPED_TRACE(second);
    std::vector<String> faults;
    const oSpindle set = LoadText(block("Chuck 160") + block("Other") + block(second), &faults);
    ASSERT_EQ(set.Objects.size(), 3u);
    EXPECT_TRUE(set.Objects[0].Fault.empty());
    EXPECT_EQ(set.Objects[0].vertices.size(), 4u);
    EXPECT_EQ(set.Objects[1].vertices.size(), 4u);
    const oObject& o = set.Objects[2];
    EXPECT_TRUE(o.vertices.empty());
    EXPECT_TRUE(Holds(o.Fault, u"o.dat, line 14: the name is given a second time: line 2 names an outline so already"))
        << ToUtf8(o.Fault);
    // Told once: its points are its own, not lines outside every outline.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(Holds(faults[0], u"is left out: ")) << ToUtf8(faults[0]);
  }
}

TEST(Outlines, ListsNamesInFileOrder) {
  const oSpindle set = LoadFixture();
  TStringList list;
  list.Add(u"old entry");
  ListOutlineNames(set, &list);
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Strings(0), u"Small");
  EXPECT_EQ(list.Strings(5), u"only");
  EXPECT_NO_THROW(ListOutlineNames(set, nullptr));
}

TEST(Outlines, AFileOfManyOutlinesIsCutAtTheListLimit) {
  std::string text;
  for (int k = 0; k < 300; ++k)
    text += "BeginDriver\r\nName O" + std::to_string(k) + "\r\n0|0\r\n0|1\r\n1|0\r\nEndDriver\r\n";
  std::vector<String> faults;
  const oSpindle set = LoadText(text, &faults);
  ASSERT_EQ(set.Objects.size(), MaxOutlines);
  EXPECT_EQ(set.Objects.back().Name, u"O254");
  // The cut is told with the line of the first outline left out.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_TRUE(Holds(faults[0], u"line 1531: the file holds more than 255 outlines")) << ToUtf8(faults[0]);
}

TEST(Outlines, DefaultFilesOfTheProgramRead) {
  for (const char* name : {"spindle.dat", "tailstock.dat"}) {
    oSpindle set;
    LoadOutlineFile(set, FromUtf8(std::string(KESTRANE_SOURCE_DIR "/program/System/data/") + name));
    ASSERT_GE(set.Objects.size(), 2u) << name;
    for (const oObject& o : set.Objects) {
      EXPECT_FALSE(o.Name.empty()) << name;
      ASSERT_GE(o.vertices.size(), 4u) << name;
      // Closed on the axis and symmetric about it.
      EXPECT_EQ(o.vertices.front().y, 0) << name;
      const size_t n = o.vertices.size();
      for (size_t k = 1; k < n; ++k) EXPECT_EQ(o.vertices[k].y, -o.vertices[n - k].y) << name;
    }
  }
}

// Selecting an outline left out selects its fault with it, which a
// compilation refuses.
TEST(Outlines, SelectingAnOutlineLeftOutCarriesItsFault) {
  oSpindle set = LoadFixture();
  SelectOutline(set, 2);
  EXPECT_EQ(set.Name, u"One point");
  EXPECT_TRUE(set.Vertices.empty());
  EXPECT_EQ(set.Fault, set.Objects[2].Fault);
  EXPECT_FALSE(set.Fault.empty());
  SelectOutline(set, 0);
  EXPECT_TRUE(set.Fault.empty());
  // A missing file tells nothing as it is read, but an outline chosen from
  // it cannot be used.
  oSpindle none;
  EXPECT_TRUE(LoadOutlineFile(none, u"/nonexistent/spindle.dat").empty());
  SelectOutline(none, 0);
  EXPECT_EQ(none.Fault, u"The outline file \"/nonexistent/spindle.dat\" does not exist");
}
