#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string_view>
#include <vector>

#include "DrawTestSupport.h"
#include "core/FileCheck.h"
#include "drawing/DrawFile.h"
#include "classlib/IniFiles.h"
#include "classlib/TextFiles.h"
#include "core/TextNum.h"
#include "support/WorkTimer.h"

using namespace drawing_test;

namespace {

using Lines = std::vector<std::string>;

std::string Join(const Lines& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

Lines Split(const std::string& text) {
  Lines lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The text with the first `what` replaced by `with`.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  return text.replace(text.find(what), what.size(), with);
}

// The eleven lines of a line element from Create: no centre, no radius,
// Feed and Speed -1, no 3-D value.
void AddLine(Lines& out, const char* x1, const char* y1, const char* x2, const char* y2) {
  for (const char* v : {x1, y1, x2, y2, "0", "0.0", "0.0", "0.0", "-1.0", "-1.0", "0.0"}) out.push_back(v);
}

Lines NewDrawingLayer() {
  Lines l{"2.0"};
  AddLine(l, "-5.0", "40.0", "0.0", "20.0");
  AddLine(l, "0.0", "20.0", "100.0", "20.0");
  AddLine(l, "100.0", "20.0", "105.0", "40.0");
  return l;
}

// The file of a new longitudinal drawing 100 long and 40 thick.
Lines NewDrawingFile() {
  Lines l{"[Common]", "ver=rel10UNDO", "40.0", "100.0", "0", "120.0", "28.2842712475", "0.0", "0", " 1",
          "[RAWdata]"};
  for (int n = 0; n < 10; ++n) {
    const Lines layer = NewDrawingLayer();
    l.insert(l.end(), layer.begin(), layer.end());
  }
  l.push_back("");
  return l;
}

}  // namespace

TEST(DrawFileWrite, NewDrawingGivesTheKnownLines) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 40);
  TempDir dir;
  dc->SaveToFile(dir.File("new.dw1"));
  EXPECT_EQ(ReadBytes(dir.Path("new.dw1")), Join(NewDrawingFile()));
}

TEST(DrawFileWrite, GoldenSmallDrawing) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 40);
  dc->ZmenVelikost(50, 40, 0);
  dc->Layers = {1, 3, 0, 9, 0, 0, 0, 0, 0, 0};  // entries after the first 0 are not shown
  oLCObject& l1 = dc->LCObjects[0];
  l1 = {Line(-5, 40, 0, 18), Line(0, 18, 20, 18), Arc(20, 18, 30, 18, 25, 18, -5),
        Line(30, 18, 50, 18), Line(50, 18, 55, 40)};
  l1[2].Feed = 0.125L;
  l1[2].Speed = 1200;
  l1[2].ThreeD = 2;
  l1[3].Feed = 1.0L / 3;
  dc->LCObjects[1].clear();
  dc->ReferencniBod = {-0.5L, 1e-11L};
  setup.Inch = true;  // the unit line tells the setup's unit
  TempDir dir;
  dc->SaveToFile2(dir.File("golden.dw1"));

  Lines expected{"[Common]", "ver=rel10UNDO", "40.0", "50.0", "0", "-0.5", "0.0", "0.0", "1", " 1 3",
                 "[RAWdata]", "4.0"};
  AddLine(expected, "-5.0", "40.0", "0.0", "18.0");
  AddLine(expected, "0.0", "18.0", "20.0", "18.0");
  for (const char* v : {"20.0", "18.0", "30.0", "18.0", "1", "25.0", "18.0", "-5.0", "0.125", "1200.0", "2.0"})
    expected.push_back(v);
  for (const char* v : {"30.0", "18.0", "50.0", "18.0", "0", "0.0", "0.0", "0.0", "0.3333333333", "-1.0", "0.0"})
    expected.push_back(v);
  AddLine(expected, "50.0", "18.0", "55.0", "40.0");
  expected.push_back("-1.0");
  for (int n = 2; n < 10; ++n) {
    expected.push_back("2.0");
    AddLine(expected, "-5.0", "40.0", "0.0", "20.0");
    AddLine(expected, "0.0", "20.0", "50.0", "20.0");
    AddLine(expected, "50.0", "20.0", "55.0", "25.0");
  }
  EXPECT_EQ(ReadBytes(dir.Path("golden.dw1")), Join(expected));
}

TEST(DrawFileWrite, AValueThatIsNoNumberStopsTheSaveAndKeepsTheOldFile) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  TempDir dir;
  const String file = dir.File("d.dw1");
  dc->SaveToFile(file);
  const std::string before = ReadBytes(dir.Path("d.dw1"));
  for (Extended bad : {static_cast<Extended>(std::nanl("")), HUGE_VALL, -HUGE_VALL, 1e4000L}) {
    dc->LCObjects[7][1].Feed = bad;
    EXPECT_THROW(dc->SaveToFile(file), EDrawingFileError);
    EXPECT_THROW(dc->SaveToFile2(file), EDrawingFileError);
    EXPECT_EQ(ReadBytes(dir.Path("d.dw1")), before);
  }
}

TEST(DrawFileWrite, AFailedSaveReportsAndLeavesNothingBehind) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  TempDir dir;
  EXPECT_THROW(dc->SaveToFile(dir.File("missing/d.dw1")), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing")));
}

// A save that was killed left its temporary file behind (hidden, or named
// after the Save-as process and its machine); the next save into the folder
// removes those whose owner is provably gone, and nothing else: a save still
// running here or on another machine of a shared folder keeps its file, and
// other programs' files of like names are never touched.
TEST(DrawFileWrite, ASaveRemovesWhatKilledSavesLeftInTheFolder) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  TempDir dir;
  // The number of a process that has ended.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  char hostName[256] = {};
  ASSERT_EQ(::gethostname(hostName, sizeof hostName - 1), 0);
  std::string host = hostName;
  for (char& c : host)
    if (c == '/') c = '_';
  const std::string ended = std::to_string(child), self = std::to_string(::getpid());
  const auto make = [&](const std::string& name, bool old) {
    WriteBytes(dir.Path(name), "partial");
    if (old) {
      const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
      std::filesystem::last_write_time(dir.Path(name), hourAgo);
    }
  };
  const struct {
    std::string name;
    bool old, removed;
  } files[] = {
      {".other.dw1.kestrane-AbC123", true, true},    // an atomic save killed before its rename
      {".other.dw1.kestrane-XyZ789", false, false},  // maybe a save still running
      {"." + ended + "@" + host + "-1-4.und.kestrane-Q1w2E3", true, true},  // an undo snapshot's
      {".b.dw1.saving-" + ended + "@" + host + ".kestrane-R4t5Y6", true, true},
      {"b.dw1.saving-" + ended + "@" + host, false, true},  // Save as of a process that has ended
      {"c.dw1.saving-" + self + "@" + host, true, false},   // Save as of this process, running
      {"e.dw1.saving-" + ended + "@" + host + "x", true, false},  // another machine: it may run
      {"f.dw1.saving-" + ended, true, false},      // no machine named: nothing proves it gone
      {"d.dw1.saving-x1@" + host, true, false},    // not a process number: not ours
      {"report.pdf.saving-" + ended + "@" + host, true, false},  // no drawing: not ours
      {"report.pdf.saving-999999", true, false},
      {".notes.txt.kestrane-AbC123", true, true},  // the writer's, whatever file it saved
      {".notes.txt.tmp-backup", true, false},      // another tool's, however alike
      {".notes.txt.tmp-AbC123", true, false},
      {".notes.und.tmp-AbC123", true, false},
      {".n.dw1.kestrane-Ab.123", true, false},
      {".n.dw1.kestrane-AbC1234", true, false},
      {".notes.tmp-short", true, false},
      {"other.dw1", true, false},
  };
  for (const auto& f : files) make(f.name, f.old);
  std::filesystem::create_directory(dir.Path(".folder.dw1.kestrane-123456"));
  std::filesystem::last_write_time(dir.Path(".folder.dw1.kestrane-123456"),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  // An old temporary whose writer still holds it (a save stalled on a slow
  // shared folder, of this or another machine) stays.
  make(".held.dw1.kestrane-H0lD12", true);
  const int held = ::open(dir.Path(".held.dw1.kestrane-H0lD12").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The lock belongs to the open file, not the process: the sweep opens the
  // file anew, so this process's own lock counts as another writer's.
  dc->SaveToFile(dir.File("a.dw1"));
  ::close(held);
  for (const auto& f : files)
    EXPECT_EQ(std::filesystem::exists(dir.Path(f.name)), !f.removed) << f.name;
  EXPECT_TRUE(std::filesystem::exists(dir.Path(".folder.dw1.kestrane-123456")));
  EXPECT_TRUE(std::filesystem::exists(dir.Path(".held.dw1.kestrane-H0lD12")));
  // Once nobody holds it, the next save removes it.
  dc->SaveToFile(dir.File("a.dw1"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path(".held.dw1.kestrane-H0lD12")));
}

TEST(DrawFileCarry, UserProgramsWrittenByTheIniRoutinesSurviveASave) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  TempDir dir;
  const String file = dir.File("p.dw1");
  dc->SaveToFile(file);
  {
    TIniFile ini(file);
    ini.WriteString(u"UserProgs", u"Count", u"2");
    ini.WriteString(u"UserProgs", u"Name1", u"Roughing");
    ini.WriteString(u"PrgNo1", u"Item0", u"Face|0.5|1200");
    ini.WriteString(u"PrgNo1", u"Item1", u"Rough turn|2.0|800");
    ini.WriteString(u"PrgNo2", u"Item0", u"Thread|M20x1.5");
  }
  const std::string withPrograms = ReadBytes(dir.Path("p.dw1"));
  const std::string drawingPart = Join(NewDrawingFile());
  ASSERT_EQ(withPrograms.substr(0, drawingPart.size()), drawingPart);
  const std::string programs = withPrograms.substr(drawingPart.size());

  // A changed drawing, saved over the file, keeps the programs behind it.
  dc->ZmenVelikost(80, 40, 0);
  dc->SaveToFile(file);
  const std::string after = ReadBytes(dir.Path("p.dw1"));
  const size_t cut = after.find("\r\n\r\n") + 4;
  // Each program without its unit is marked with the unit of the file.
  std::string marked = programs;
  for (const std::string head : {"[PrgNo1]\r\n", "[PrgNo2]\r\n"}) {
    const size_t at = marked.find(head);
    ASSERT_NE(at, std::string::npos) << head;
    marked.insert(at + head.size(), "Inch=0\r\n");
  }
  EXPECT_EQ(after.substr(cut), marked);
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString(u"PrgNo1", u"Item1", u""), u"Rough turn|2.0|800");
  EXPECT_EQ(ini.ReadString(u"UserProgs", u"Name1", u""), u"Roughing");

  // And the drawing part is the changed drawing.
  TDrawCurve loaded(&setup, nullptr, 300, 100, 600, 400, false, 0);
  bool inch = true;
  loaded.LoadFromFile(file, inch);
  EXPECT_EQ(loaded.WHCad.width, 80);
}

TEST(DrawFileCarry, OnlyUserProgramBlocksAreCarriedInOrder) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  TempDir dir;
  Lines old = NewDrawingFile();
  for (const char* l : {"[userprogs]", "Count=1", "", "[Notes]", "text=dropped", "", "[PrgNo1]", "Item0=Face",
                        "Item1=Bore", "", "[Other]", "x=1", "", "[PrgNo3]", "Item0=Last"})
    old.push_back(l);
  WriteBytes(dir.Path("o.dw1"), Join(old));
  dc->SaveToFile(dir.File("o.dw1"));
  Lines expected = NewDrawingFile();
  // One empty line ends the drawing part, then the blocks follow.
  for (const char* l : {"[userprogs]", "Count=1", "", "[PrgNo1]", "Inch=0", "Item0=Face", "Item1=Bore", "",
                        "[PrgNo3]", "Inch=0", "Item0=Last"})
    expected.push_back(l);
  EXPECT_EQ(Split(ReadBytes(dir.Path("o.dw1"))), expected);
}

// A program written before programs recorded their unit holds values in
// the unit its file was saved in. Saved in the other unit, the drawing part
// changes unit and such a program is marked with the old one; a program
// that has its mark keeps it, and a file that is no drawing (the programs
// of a drawing never saved) gives no unit to mark with.
TEST(DrawFileCarry, AProgramWithoutItsUnitIsMarkedWithTheUnitOfTheFileItCameFrom) {
  const std::string program = "[PrgNo0]\r\nMacroCount=0\r\n[PrgNo0Macro0]\r\nCL0Value=150.0\r\n\r\n";
  std::string old05 = ReadBytes(KESTRANE_FIXTURES "/drawing/old05beta.dw1");
  while (!old05.empty() && (old05.back() == '\n' || old05.back() == '\r')) old05.pop_back();
  std::string inchFile = Join(NewDrawingFile());
  const std::string unitLine = "\r\n0\r\n 1\r\n";  // the unit, then the shown layers
  inchFile.replace(inchFile.find(unitLine), unitLine.size(), "\r\n1\r\n 1\r\n");
  const struct {
    const char* name;
    std::string drawingPart;
    bool inchFile;
    std::string programs;
    const char* section;  // of the first program
    const char* unit;     // its "Inch" key after the save
    const char* other;    // the second program's, when there is one
    const char* again;    // the first program's after a second save
  } cases[] = {
      {"millimetre file", Join(NewDrawingFile()), false, program, "PrgNo0", "0", nullptr, "0"},
      {"inch file", inchFile, true, program, "PrgNo0", "1", nullptr, "1"},
      {"old form, inches", old05 + "\r\n\r\n", true, program, "PrgNo0", "1", nullptr, "1"},
      {"head in lower case", Join(NewDrawingFile()), false, "[prgno0]\r\nMacroCount=0\r\n\r\n", "PrgNo0", "0", nullptr, "0"},
      {"marked programs stay", Join(NewDrawingFile()), false,
       "[PrgNo0]\r\nMacroCount=0\r\nInch=1\r\n\r\n[UserProgs]\r\ncount=2\r\n[PrgNo1]\r\nMacroCount=-1\r\n\r\n",
       "PrgNo0", "1", "0", "1"},
      // Once saved, the file is a drawing in inches, and what it carries
      // unmarked is read and then marked in inches.
      {"no drawing", "", false, "[UserProgs]\r\ncount=1\r\n\r\n" + program, "PrgNo0", "<none>", nullptr, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.Path("d.dw1"), c.drawingPart + c.programs);
    bool fileInch = false;
    const bool isDrawing = ReadDrawingFileUnit(dir.File("d.dw1"), fileInch);
    EXPECT_EQ(isDrawing, !c.drawingPart.empty());
    if (isDrawing) {
      EXPECT_EQ(fileInch, c.inchFile);
    }
    // Saved in the other unit (a drawing of no file in millimetres).
    TDrawSetup setup;
    setup.Inch = !fileInch;
    auto dc = NewDrawing(setup);
    dc->SaveToFile(dir.File("d.dw1"));
    TIniFile ini(dir.File("d.dw1"));
    EXPECT_EQ(ini.ReadString(FromUtf8(c.section), u"Inch", u"<none>"), FromUtf8(c.unit));
    if (c.other) {
      EXPECT_EQ(ini.ReadString(u"PrgNo1", u"Inch", u"<none>"), FromUtf8(c.other));
    }
    EXPECT_EQ(ini.ReadString(u"PrgNo0Macro0", u"Inch", u"<none>"), u"<none>") << "a macro section is no program head";
    dc->SaveToFile(dir.File("d.dw1"));
    EXPECT_EQ(TIniFile(dir.File("d.dw1")).ReadString(FromUtf8(c.section), u"Inch", u"<none>"), FromUtf8(c.again));
  }
}

TEST(DrawFileRead, RoundTripKeepsEveryValue) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 30, 80, true, 20);
  dc->LCObjects[3] = {Line(5, 35, 10, 30), Arc(10, 30, 20, 30, 15, 25, 7.0710678118L),
                      Line(20, 30, 40, 30), Line(40, 30, 45, 35)};
  dc->LCObjects[3][1].Speed = 950;
  dc->LCObjects[3][1].Feed = 0.08L;
  dc->LCObjects[3][2].ThreeD = 1;
  dc->Layers = {4, 1, 2, 0, 0, 0, 0, 0, 0, 0};
  dc->ReferencniBod = {60.25L, -3};
  TempDir dir;
  dc->SaveToFile(dir.File("r.dw1"));

  TDrawCurve back(&setup, nullptr, 300, 100, 600, 400, false, 0);
  back.Layers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  bool inch = true;
  back.LoadFromFile(dir.File("r.dw1"), inch);
  EXPECT_FALSE(inch);
  EXPECT_TRUE(back.CelniSoustruzeni);
  EXPECT_EQ(back.CelniMezera, 10);
  EXPECT_EQ(back.WHCad.width, 40);
  EXPECT_NEAR(static_cast<double>(back.ReferencniBod.x), 60.25, 1e-13);
  EXPECT_EQ(back.ReferencniBod.y, -3);
  // The list read ends the shown layers; nothing of the old list stays.
  EXPECT_EQ(back.Layers, (oLayers{4, 1, 2, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(back.LCObjects[3].size(), 4u);
  const oLCObjectR& arc = back.LCObjects[3][1];
  EXPECT_EQ(arc.ObjType, 1);
  EXPECT_EQ(arc.Speed, 950);
  EXPECT_NEAR(static_cast<double>(arc.Feed), 0.08, 1e-15);
  EXPECT_NEAR(static_cast<double>(arc.Radius), 7.0710678118, 1e-12);
  EXPECT_EQ(back.LCObjects[3][2].ThreeD, 1);
  // Saved again, the file is the same to the byte.
  back.SaveToFile(dir.File("r2.dw1"));
  EXPECT_EQ(ReadBytes(dir.Path("r2.dw1")), ReadBytes(dir.Path("r.dw1")));
}

TEST(DrawFileRead, AcceptedVariations) {
  struct Case {
    const char* name;
    void (*edit)(Lines&);
    void (*check)(const TDrawCurve&, bool inch);
  };
  const Case cases[] = {
      {"empty layer list shows no layer", [](Lines& l) { l[9] = ""; },
       [](const TDrawCurve& dc, bool) { EXPECT_EQ(dc.Layers, oLayers{}); }},
      {"no layer list keeps the drawing's", [](Lines& l) { l.erase(l.begin() + 9); },
       [](const TDrawCurve& dc, bool) { EXPECT_EQ(dc.Layers, (oLayers{2, 5, 0, 0, 0, 0, 0, 0, 0, 0})); }},
      {"a layer without elements",
       [](Lines& l) {
         l[45] = "-1.0";
         l.erase(l.begin() + 46, l.begin() + 46 + 33);
       },
       [](const TDrawCurve& dc, bool) {
         EXPECT_TRUE(dc.LCObjects[1].empty());
         EXPECT_EQ(dc.LCObjects[2].size(), 3u);
       }},
      {"decimal commas and blanks around the number",
       [](Lines& l) {
         l[12] = "-5,5";
         l[13] = " \t1000,25 ";
       },
       [](const TDrawCurve& dc, bool) {
         EXPECT_EQ(dc.LCObjects[0][0].StartPoint, (oMyPoint{-5.5L, 1000.25L}));
       }},
      {"inches and face turning",
       [](Lines& l) {
         l[4] = "1";
         l[8] = "1";
       },
       [](const TDrawCurve& dc, bool inch) {
         EXPECT_TRUE(inch);
         EXPECT_TRUE(dc.CelniSoustruzeni);
       }},
      {"a count written with its point is whole", [](Lines& l) { l[11] = "2.0"; },
       [](const TDrawCurve& dc, bool) { EXPECT_EQ(dc.LCObjects[0].size(), 3u); }},
      {"blanks after the shown layers are ignored", [](Lines& l) { l[9] = " 1 3   "; },
       [](const TDrawCurve& dc, bool) { EXPECT_EQ(dc.Layers, (oLayers{1, 3, 0, 0, 0, 0, 0, 0, 0, 0})); }},
      {"a long shown-layer line keeps its first ten",
       [](Lines& l) {
         l[9].clear();
         for (int i = 0; i < 100000; ++i) l[9] += " " + std::to_string(i % 10 + 1);
       },
       [](const TDrawCurve& dc, bool) { EXPECT_EQ(dc.Layers, (oLayers{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})); }},
      {"a file from the old program ends without the empty line", [](Lines& l) { l.pop_back(); },
       [](const TDrawCurve& dc, bool) { EXPECT_EQ(dc.LCObjects[9].size(), 3u); }},
  };
  TDrawSetup setup;
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines file = NewDrawingFile();
    c.edit(file);
    WriteBytes(dir.Path("v.dw1"), Join(file));
    TDrawCurve dc(&setup, nullptr, 300, 100, 600, 400, false, 0);
    dc.Layers = {2, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    bool inch = false;
    ASSERT_NO_THROW(dc.LoadFromFile(dir.File("v.dw1"), inch));
    c.check(dc, inch);
  }
}

TEST(DrawFileRead, MalformedFilesLoadNothing) {
  const struct {
    const char* name;
    void (*edit)(Lines&);
  } cases[] = {
      {"empty file", [](Lines& l) { l.clear(); }},
      {"not a drawing", [](Lines& l) { l[0] = "[Comon]"; }},
      {"version in other letter case", [](Lines& l) { l[1] = "ver=rel10undo"; }},
      {"unknown version", [](Lines& l) { l[1] = "ver=rel11"; }},
      {"truncated in the header", [](Lines& l) { l.resize(6); }},
      {"truncated in the last layer", [](Lines& l) { l.resize(l.size() - 40); }},
      {"no stock width", [](Lines& l) { l[3] = "0.0"; }},
      // A stock without a size would draw the part backwards and feed the
      // tool the wrong way; one that writes as 0.0 would save a file that
      // never opens again.
      {"negative stock length", [](Lines& l) { l[3] = "-500.0"; }},
      {"negative stock diameter", [](Lines& l) { l[2] = "-40.0"; }},
      {"a length too small to be written", [](Lines& l) { l[3] = "0.00000000004"; }},
      {"a diameter of minus nothing", [](Lines& l) { l[2] = "-0.00000000001"; }},
      {"negative face gap", [](Lines& l) { l[7] = "-10.0"; }},
      // Flags read as written: "1O" is no inch drawing read as millimetres
      // (a silent 25.4 scale), "x" no face turning.
      {"face-turning flag x", [](Lines& l) { l[4] = "x"; }},
      {"face-turning flag yes", [](Lines& l) { l[4] = "yes"; }},
      {"face-turning flag empty", [](Lines& l) { l[4] = ""; }},
      {"inch flag 1O", [](Lines& l) { l[8] = "1O"; }},
      {"inch flag 2", [](Lines& l) { l[8] = "2"; }},
      {"inch flag with a blank", [](Lines& l) { l[8] = "1 "; }},
      {"layer 0", [](Lines& l) { l[9] = " 0"; }},
      {"layer 11", [](Lines& l) { l[9] = " 1 11"; }},
      {"layer list without [RAWdata]", [](Lines& l) { l[10] = "[RAW]"; }},
      {"more elements than the file holds", [](Lines& l) { l[11] = "30.0"; }},
      {"absurd element count", [](Lines& l) { l[11] = "99999999999999999999999.0"; }},
      {"Nan coordinate", [](Lines& l) { l[13] = "Nan"; }},
      {"1.#QNAN coordinate", [](Lines& l) { l[13] = "1.#QNAN"; }},
      {"-1.#IND coordinate", [](Lines& l) { l[13] = "-1.#IND"; }},
      {"1.#INF radius", [](Lines& l) { l[19] = "1.#INF"; }},
      {"INF1 radius", [](Lines& l) { l[19] = "INF1"; }},
      {"a bad layer among blanks", [](Lines& l) { l[9] = " 1  x "; }},
      {"infinite radius", [](Lines& l) { l[19] = "+Inf"; }},
      {"empty number line", [](Lines& l) { l[60] = ""; }},
      {"element type 2", [](Lines& l) { l[16] = "2"; }},
  };
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup, 70, 30, true, 10);
  dc->Layers = {3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  const FileState before(*dc);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines file = NewDrawingFile();
    c.edit(file);
    WriteBytes(dir.Path("bad.dw1"), Join(file));
    bool inch = true;
    try {
      dc->LoadFromFile(dir.File("bad.dw1"), inch);
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(e.Message().find(u"bad.dw1"), String::npos);
    }
    EXPECT_TRUE(FileState(*dc) == before);
    EXPECT_TRUE(inch);
  }
  bool inch = false;
  EXPECT_THROW(dc->LoadFromFile(dir.File("none.dw1"), inch), EDrawingFileError);
  EXPECT_TRUE(FileState(*dc) == before);
}

// A damaged number line is refused with its line named, never read as some
// other number: the program's own number reading, made for what users
// type, skips or stops at foreign characters ("2x5" would be 25, "1e308"
// 1308), and a value beyond what a drawing holds would overflow the view.
TEST(DrawFileRead, DamagedOrAbsurdNumberLinesAreRefusedWithTheirLine) {
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"2x5", "is not a number"},
      {"1O", "is not a number"},
      {"4O.5", "is not a number"},
      {"1e308", "is written with an exponent; the file writes its numbers as digits with at most one decimal point"},
      {"1E5", "is written with an exponent"},
      {"1 0", "is not a number"},
      {"1 000,25", "is not a number"},
      {"1,234.5", "is not a number"},
      {"1.2.3", "is not a number"},
      {"1.-5", "is not a number"},
      {"--5", "is not a number"},
      {"5-", "is not a number"},
      {"-", "is not a number"},
      {".", "is not a number"},
      {"0x10", "is not a number"},
      {std::string(65, '1'), "is too long for a number"},
      {"10000000000000.5", "lies beyond 10000000000000, the largest value a drawing holds"},
      {"-4900000000000000000000000000000.0", "lies beyond 10000000000000"},
  };
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup, 70, 30, true, 10);
  const FileState before(*dc);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Lines file = NewDrawingFile();
    file[13] = c.text;
    WriteBytes(dir.Path("n.dw1"), Join(file));
    bool inch = false;
    try {
      dc->LoadFromFile(dir.File("n.dw1"), inch);
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      const String expected = u"line 14 (\"" + ShownInput(std::string_view(c.text)) + u"\") " + FromUtf8(c.why);
      EXPECT_NE(e.Message().find(expected), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_TRUE(FileState(*dc) == before);
  }
  // The same words in the shown-layer list.
  // (The last one beyond any whole number: refused, never turned into one.)
  for (const char* layers :
       {" 1 2x", " 1 1e1", " 1 3O", " 1 66666666666666666666666666666666666666666666666666666000001"}) {
    SCOPED_TRACE(layers);
    Lines file = NewDrawingFile();
    file[9] = layers;
    WriteBytes(dir.Path("n.dw1"), Join(file));
    bool inch = false;
    EXPECT_THROW(dc->LoadFromFile(dir.File("n.dw1"), inch), EDrawingFileError);
  }
  // The bound itself is a value a drawing holds, on both sides.
  Lines file = NewDrawingFile();
  file[13] = "10000000000000.0";
  file[14] = "-10000000000000";
  WriteBytes(dir.Path("n.dw1"), Join(file));
  bool inch = false;
  ASSERT_NO_THROW(dc->LoadFromFile(dir.File("n.dw1"), inch));
  EXPECT_EQ(dc->LCObjects[0][0].StartPoint.y, 1e13L);
  EXPECT_EQ(dc->LCObjects[0][0].EndPoint.x, -1e13L);
}

// Each refusal says what is true of the line: a form the file never uses
// (an exponent, for a size or a count too), a fraction where a whole number
// belongs (an element type 0.6 is no arc, a count 0.5 no empty layer).
TEST(DrawFileRead, RefusalsSayTheFormAndTheWholeNumber) {
  const struct {
    size_t line;
    const char* text;
    const char* why;
  } cases[] = {
      {13, "1e13", "is written with an exponent; the file writes its numbers as digits"},
      {13, "1e300", "is written with an exponent"},
      {13, "4.9e-324", "is written with an exponent"},
      {11, "1e18", "is written with an exponent"},
      {16, "0.6", "is not a whole number"},
      {16, "1.5", "is not a whole number"},
      {11, "0.5", "is not a whole number"},
      {11, "-0.5", "is not a whole number"},
      {13, "4O", "is not a number written as digits with at most one decimal point (such as 2.5)"},
  };
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup, 70, 30, true, 10);
  const FileState before(*dc);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Lines file = NewDrawingFile();
    file[c.line] = c.text;
    WriteBytes(dir.Path("n.dw1"), Join(file));
    bool inch = false;
    try {
      dc->LoadFromFile(dir.File("n.dw1"), inch);
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      const String expected = FromUtf8("line " + std::to_string(c.line + 1) + " (\"" + c.text + "\") " + c.why);
      EXPECT_NE(e.Message().find(expected), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_TRUE(FileState(*dc) == before);
  }
  // A whole number written with its point is still one; a shown layer with
  // a fraction is no layer.
  Lines file = NewDrawingFile();
  file[16] = "1.0";
  WriteBytes(dir.Path("n.dw1"), Join(file));
  bool inch = false;
  ASSERT_NO_THROW(dc->LoadFromFile(dir.File("n.dw1"), inch));
  EXPECT_EQ(dc->LCObjects[0][0].ObjType, 1);
  file = NewDrawingFile();
  file[9] = " 1.5";
  WriteBytes(dir.Path("n.dw1"), Join(file));
  EXPECT_THROW(dc->LoadFromFile(dir.File("n.dw1"), inch), EDrawingFileError);
}

// Saved, opened and saved again, a drawing gives the same file. Near a
// ten-decimal text's last digit the reader's sum of digits may land on the
// neighbouring double, whose text is another; a tiny negative value writes
// as "-0.0", which reads as a zero that writes as "0.0".
// Whatever stock the reader accepts, the writer writes so that it reads
// again as accepted and as the same value: from the smallest size the ten
// decimals still show to the largest a drawing holds, in either format.
TEST(DrawFileRead, EveryAcceptedStockSavesAndOpensAgain) {
  const char* sizes[] = {"0.00000000006", "0.0000000001", "0.0001", "0.3", "0.3333333333", "1.0",
                         "40.0",          "12345.6789012345", "9999999999999.9999", "10000000000000"};
  const char* gaps[] = {"0.0", "-0.0", "0.00000000004", "5.0", "9999999999999.0"};
  TDrawSetup setup;
  TempDir dir;
  const auto check = [&](const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    WriteBytes(dir.Path("in.dw1"), bytes);
    TDrawCurve first(&setup, nullptr, 300, 100, 600, 400, false, 0);
    bool inch = false;
    ASSERT_NO_THROW(first.LoadFromFile(dir.File("in.dw1"), inch));
    ASSERT_NO_THROW(first.SaveToFile(dir.File("first.dw1")));
    TDrawCurve second(&setup, nullptr, 300, 100, 600, 400, false, 0);
    ASSERT_NO_THROW(second.LoadFromFile(dir.File("first.dw1"), inch));
    EXPECT_GT(second.WHCad.width, 0);
    EXPECT_GT(second.WHCad.height, 0);
    EXPECT_GE(second.CelniMezera, 0);
    second.SaveToFile(dir.File("second.dw1"));
    EXPECT_EQ(ReadBytes(dir.Path("second.dw1")), ReadBytes(dir.Path("first.dw1")));
  };
  for (const char* size : sizes) {
    for (const char* gap : gaps) {
      Lines file = NewDrawingFile();
      file[2] = size;
      file[3] = size;
      file[4] = "1";
      file[7] = gap;
      check(Join(file), std::string("current format, stock ") + size + ", gap " + gap);
      std::string old = ReadBytes(KESTRANE_FIXTURES "/drawing/old05beta.dw1");
      old = Replaced(Replaced(old, "ProfHeight=40\r\n", std::string("ProfHeight=") + size + "\r\n"),
                     "ProfWidth=100\r\n", std::string("ProfWidth=") + size + "\r\n");
      old = Replaced(Replaced(old, "CelniSoustruzeni=0", "CelniSoustruzeni=1"), "CelniMezera=0",
                     std::string("CelniMezera=") + gap);
      check(old, std::string("old format, stock ") + size + ", gap " + gap);
    }
  }
}

// A drawing whose stock the reader would refuse is not written: the save
// says so and the old file stays, instead of a file that never opens.
TEST(DrawFileWrite, AStockWithoutSizeIsNotSaved) {
  const struct {
    const char* what;
    Extended width, height, gap;
  } cases[] = {
      {"negative length", -500, 40, 0},
      {"zero diameter", 100, 0, 0},
      {"a length written as 0.0", 1e-11L, 40, 0},
      {"a negative face gap", 100, 40, -1e-11L},
  };
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  const String file = dir.File("d.dw1");
  dc->SaveToFile(file);
  const std::string before = ReadBytes(dir.Path("d.dw1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dc->WHCad = {c.width, c.height};
    dc->CelniMezera = c.gap;
    try {
      dc->SaveToFile(file);
      ADD_FAILURE() << "saved";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(e.Message().find(u"d.dw1"), String::npos);
    }
    EXPECT_THROW(dc->SaveToFile2(file), EDrawingFileError);
    EXPECT_EQ(ReadBytes(dir.Path("d.dw1")), before);
  }
}

TEST(DrawFileRead, SavedOpenedAndSavedAgainGivesTheSameBytes) {
  TDrawSetup setup;
  TempDir dir;
  Lines file = NewDrawingFile();
  file[12] = "679879.778550106450";
  file[13] = "-568539.736203377950";
  file[14] = "579697.510734838550";
  file[15] = "-0.00000000001";
  file[17] = "868787.168089066050";
  file[18] = "-0,00000000004";
  WriteBytes(dir.Path("in.dw1"), Join(file));
  TDrawCurve first(&setup, nullptr, 300, 100, 600, 400, false, 0);
  bool inch = false;
  first.LoadFromFile(dir.File("in.dw1"), inch);
  first.LCObjects[4][1].Radius = -1e-12L;
  first.LCObjects[4][1].Feed = 9999999999999.9999999L;
  first.SaveToFile(dir.File("first.dw1"));
  TDrawCurve second(&setup, nullptr, 300, 100, 600, 400, false, 0);
  second.LoadFromFile(dir.File("first.dw1"), inch);
  second.SaveToFile(dir.File("second.dw1"));
  EXPECT_EQ(ReadBytes(dir.Path("second.dw1")), ReadBytes(dir.Path("first.dw1")));
  const Lines written = Split(ReadBytes(dir.Path("first.dw1")));
  EXPECT_EQ(written[15], "0.0");
  // What was read back stays what it is when read once more.
  TDrawCurve third(&setup, nullptr, 300, 100, 600, 400, false, 0);
  third.LoadFromFile(dir.File("second.dw1"), inch);
  EXPECT_TRUE(FileState(third) == FileState(second));
}

TEST(DrawFileWrite, ADrawingBeyondTheLimitsIsNotSavedAndTheOldFileStays) {
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  const String file = dir.File("d.dw1");
  dc->SaveToFile(file);
  const std::string before = ReadBytes(dir.Path("d.dw1"));
  const auto refused = [&](const char* what) {
    SCOPED_TRACE(what);
    try {
      dc->SaveToFile(file);
      ADD_FAILURE() << "saved";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(e.Message().find(u"d.dw1"), String::npos);
    }
    EXPECT_EQ(ReadBytes(dir.Path("d.dw1")), before);
  };
  dc->ReferencniBod.x = 1.5e13L;
  refused("a reference point beyond the bound");
  dc->ReferencniBod.x = 0;
  dc->LCObjects[2][0].Center.y = -1e308L;
  refused("a centre beyond the bound");
  dc->LCObjects[2][0].Center.y = 0;
  dc->LCObjects[9].resize(MaxDrawingElements);
  refused("more elements than a drawing holds");
}

// At the element limit, with every value at its longest text, the file the
// writer makes is one the reader takes: saved, saved again over itself
// (which reads the old file to carry its user programs) and opened.
TEST(DrawFileWrite, ADrawingAtTheElementLimitSavesTwiceAndOpens) {
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  size_t others = 0;
  for (size_t n = 1; n < 10; ++n) others += dc->LCObjects[n].size();
  oLCObjectR longest = Line(-9999999999999.123L, 9999999999999.877L, -9999999999999.123L, 1);
  longest.Center = {-9999999999999.3217L, 9999999999999.4321L};
  longest.Radius = -9999999999999.6543L;
  longest.Feed = -9999999999999.9876L;
  longest.Speed = 9999999999999.5678L;
  longest.ThreeD = -9999999999999.1234L;
  dc->LCObjects[0].assign(MaxDrawingElements - others, longest);
  const String file = dir.File("big.dw1");
  dc->SaveToFile(file);
  EXPECT_LE(std::filesystem::file_size(dir.Path("big.dw1")), static_cast<std::uintmax_t>(MaxDrawingPartSize));
  dc->SaveToFile(file);
  TDrawCurve back(&setup, nullptr, 300, 100, 600, 400, false, 0);
  bool inch = false;
  ASSERT_NO_THROW(back.LoadFromFile(file, inch));
  EXPECT_EQ(back.LCObjects[0].size(), MaxDrawingElements - others);
  // One element more is refused by the reader as by the writer.
  std::string bytes = ReadBytes(dir.Path("big.dw1"));
  const std::string count = "\r\n" + std::to_string(MaxDrawingElements - others - 1) + ".0\r\n";
  const size_t at = bytes.find(count);
  ASSERT_NE(at, std::string::npos);
  std::string element;
  {
    const size_t from = at + count.size();
    size_t end = from;
    for (int i = 0; i < 11; ++i) end = bytes.find("\r\n", end) + 2;
    element = bytes.substr(from, end - from);
  }
  bytes.replace(at, count.size(), "\r\n" + std::to_string(MaxDrawingElements - others) + ".0\r\n" + element);
  WriteBytes(dir.Path("big.dw1"), bytes);
  try {
    back.LoadFromFile(file, inch);
    ADD_FAILURE() << "loaded";
  } catch (const EDrawingFileError& e) {
    EXPECT_NE(e.Message().find(u"more than 300000 elements"), String::npos) << ToUtf8(e.Message());
  }
}

TEST(DrawFileRead, MessagesQuoteOnlyTheStartOfALongLine) {
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  const std::string junk(1 << 20, 'x');
  const struct {
    const char* name;
    void (*edit)(Lines&, const std::string&);
  } cases[] = {
      {"number", [](Lines& l, const std::string& j) { l[13] = j; }},
      {"layer", [](Lines& l, const std::string& j) { l[9] = " 1 " + j; }},
      {"version", [](Lines& l, const std::string& j) { l[1] = j; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines file = NewDrawingFile();
    c.edit(file, junk);
    WriteBytes(dir.Path("long.dw1"), Join(file));
    bool inch = false;
    try {
      dc->LoadFromFile(dir.File("long.dw1"), inch);
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_LT(e.Message().size(), 300u);
      EXPECT_NE(e.Message().find(u"xxx..."), String::npos);
    }
  }
  // Old format: the value of a key.
  WriteBytes(dir.Path("long.dw1"), "[Common]\r\nver=05beta\r\nProfHeight=" + junk + "\r\n");
  bool inch = false;
  try {
    dc->LoadFromFile(dir.File("long.dw1"), inch);
    ADD_FAILURE() << "loaded";
  } catch (const EDrawingFileError& e) {
    EXPECT_LT(e.Message().size(), 300u);
  }
}

// A pipe or a device named as a drawing (on the command line, as a typed
// path, in the recent files, as a thumbnail) is refused at once: opening a
// pipe waited for a writer for good, and reading /dev/zero grew without end.
TEST(DrawFileRead, PipesAndDevicesAreRefusedAtOnce) {
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  const FileState before(*dc);
  const auto refused = [&](const String& file) {
    bool inch = false;
    try {
      dc->LoadFromFile(file, inch);
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(e.Message().find(u"it is not a regular file"), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_THROW(ReadDrawingFile(file), EDrawingFileError);
    EXPECT_THROW(dc->LoadFromFile2(file, inch), EDrawingFileError);
  };
  const std::string pipe = dir.Path("pipe.dw1");
  EXPECT_TRUE(ReturnsAtOnceOnAPipe(pipe, [&] { refused(FromUtf8(pipe)); }));
  // Saving over a pipe reads it first for the user programs: refused too.
  EXPECT_THROW(dc->SaveToFile(FromUtf8(pipe)), EDrawingFileError);
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(device);
    const kestrane_test::WorkTimer start;
    refused(FromUtf8(device));
    EXPECT_LT(start.Elapsed(), std::chrono::seconds(5));
  }
  EXPECT_TRUE(FileState(*dc) == before);
}

TEST(DrawFileRead, AGiantFileIsRefusedBeforeItIsRead) {
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  const FileState before(*dc);
  // Sparse: the size is there without the bytes.
  WriteBytes(dir.Path("giant.dw1"), Join(NewDrawingFile()));
  std::filesystem::resize_file(dir.Path("giant.dw1"), static_cast<std::uintmax_t>(MaxDrawingFileSize) + 1);
  bool inch = false;
  try {
    dc->LoadFromFile(dir.File("giant.dw1"), inch);
    ADD_FAILURE() << "loaded";
  } catch (const EDrawingFileError& e) {
    EXPECT_NE(e.Message().find(u"larger than " + IntToStr(MaxDrawingFileSize >> 20) + u" MB"), String::npos)
        << ToUtf8(e.Message());
  }
  EXPECT_THROW(dc->LoadFromFile2(dir.File("giant.dw1"), inch), EDrawingFileError);
  EXPECT_TRUE(FileState(*dc) == before);
}

// A number line of 60 MB is refused as soon as it is seen to be too long,
// without copies of it (it once took seconds and seven times its size).
TEST(DrawFileRead, AnEndlessNumberLineIsRefusedAtOnce) {
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  Lines file = NewDrawingFile();
  file[13] = std::string(60 << 20, '1');
  WriteBytes(dir.Path("endless.dw1"), Join(file));
  file.clear();
  bool inch = false;
  const kestrane_test::WorkTimer start;
  try {
    dc->LoadFromFile(dir.File("endless.dw1"), inch);
    ADD_FAILURE() << "loaded";
  } catch (const EDrawingFileError& e) {
    EXPECT_NE(e.Message().find(u"is too long for a number"), String::npos) << ToUtf8(e.Message());
  }
  EXPECT_LT(start.Elapsed(), std::chrono::seconds(3));
}

// ---- the old ini-style drawing ------------------------------------------

namespace {

// The old drawing of the fixture: every key of the header and of its three
// elements, as the old program wrote them.
std::string OldFixture() { return ReadBytes(KESTRANE_FIXTURES "/drawing/old05beta.dw1"); }

// The old drawing with each `what` replaced by its `with`, in turn.
std::string OldWith(std::initializer_list<std::pair<std::string, std::string>> edits) {
  std::string s = OldFixture();
  for (const auto& [what, with] : edits) s = Replaced(s, what, with);
  return s;
}

// The old drawing up to and including `through`.
std::string OldCutAfter(const std::string& through) {
  const std::string s = OldFixture();
  return s.substr(0, s.find(through) + through.size());
}

}  // namespace

TEST(DrawFileOld, ReadsAVersion05betaDrawing) {
  TDrawSetup setup;
  TDrawCurve dc(&setup, nullptr, 300, 100, 600, 400, false, 0);
  dc.Layers = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  bool inch = false;
  dc.LoadFromFile(FromUtf8(KESTRANE_FIXTURES "/drawing/old05beta.dw1"), inch);
  EXPECT_TRUE(inch);
  EXPECT_EQ(dc.WHCad.height, 40);
  EXPECT_EQ(dc.WHCad.width, 100);
  EXPECT_FALSE(dc.CelniSoustruzeni);
  EXPECT_EQ(dc.ReferencniBod, (oMyPoint{120, 28.5L}));
  EXPECT_EQ(dc.CelniMezera, 0);
  // An old file has no shown-layer list.
  EXPECT_EQ(dc.Layers, (oLayers{1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
  const oLCObject& l1 = dc.LCObjects[0];
  ASSERT_EQ(l1.size(), 3u);
  EXPECT_EQ(l1[0].StartPoint, (oMyPoint{-5, 40}));
  EXPECT_EQ(l1[1].ObjType, 1);
  EXPECT_EQ(l1[1].Center, (oMyPoint{50, -30}));
  EXPECT_EQ(l1[1].Radius, TextToFloat(u"58.3095189485"));
  EXPECT_EQ(l1[1].Feed, TextToFloat(u"0.2"));
  EXPECT_EQ(l1[1].Speed, 1500);
  EXPECT_EQ(l1[1].ThreeD, 0);
  EXPECT_EQ(l1[2].Feed, -1);
  EXPECT_EQ(l1[2].Speed, -1);
  EXPECT_EQ(l1[2].ThreeD, 1);
  for (size_t n = 1; n < 10; ++n) EXPECT_TRUE(dc.LCObjects[n].empty()) << n;
  // Keys in other letter case, blanks around them and sections the drawing
  // does not use (the old program's CAM programs) read all the same.
  TempDir dir;
  WriteBytes(dir.Path("old.dw1"), OldWith({{"ProfWidth=100", "profwidth = 100 "},
                                           {"[Layer1Object1]", "[layer1object1]"}}) +
                                      "\r\n[UserProgs]\r\ncount=0\r\n");
  TDrawCurve again(&setup, nullptr, 300, 100, 600, 400, false, 0);
  ASSERT_NO_THROW(again.LoadFromFile(dir.File("old.dw1"), inch));
  EXPECT_EQ(again.WHCad.width, 100);
  EXPECT_EQ(again.LCObjects[0][1].Center, (oMyPoint{50, -30}));
}

// Every key the header and each element need is there as a plain number.
// A file cut short, a value left empty, a key garbled, given twice or a
// section the counts leave out is refused naming the section and the key,
// never read as a default or a zero, and the drawing stays as it was.
TEST(DrawFileOld, DamageIsRefusedNamingTheSectionAndTheKey) {
  const struct {
    const char* name;
    std::string bytes;
    const char* said;
  } cases[] = {
      {"cut inside the last section", OldCutAfter("EndPointX=105\r\n"),
       "the section [Layer1Object2] (line 47) lacks the key EndPointY"},
      {"cut right after a section's header", OldCutAfter("[Layer1Object2]\r\n"),
       "the section [Layer1Object2] (line 47) lacks the key StartPointX"},
      {"cut inside the header", OldCutAfter("Inch=1\r\n"), "the section [Common] (line 1) lacks the key Layer1"},
      {"cut before the last key", OldFixture().substr(0, OldFixture().rfind("ThreeD=1")),
       "the section [Layer1Object2] (line 47) lacks the key ThreeD"},
      {"a line element without its centre", OldWith({{"CenterX=0\r\nCenterY=0\r\n", ""}}),
       "the section [Layer1Object0] (line 21) lacks the key CenterX"},
      {"a header without its face gap", OldWith({{"CelniMezera=0\r\n", ""}}),
       "the section [Common] (line 1) lacks the key CelniMezera"},
      {"a layer without its count", OldWith({{"Layer3=-1\r\n", ""}}), "the section [Common] (line 1) lacks the key Layer3"},
      {"an empty value", OldWith({{"CenterY=-30", "CenterY="}}),
       "line 41: the key CenterY of the section [Layer1Object1] is empty"},
      {"an empty count", OldWith({{"Layer2=-1", "Layer2="}}), "line 11: the key Layer2 of the section [Common] is empty"},
      {"a garbled key", OldWith({{"RefPointZ=120", "RHfPointZ=120"}}),
       "line 6: \"RHfPointZ\" is no key of the section [Common]"},
      {"a garbled count", OldWith({{"Layer9=-1", "Lsyer9=-1"}}), "line 18: \"Lsyer9\" is no key of the section [Common]"},
      {"a garbled element key", OldWith({{"Speed=1500", "Spede=1500"}}),
       "line 44: \"Spede\" is no key of the section [Layer1Object1]"},
      {"a key given twice", OldWith({{"Layer10=-1\r\n", "Layer10=-1\r\nLayer2=-1\r\n"}}),
       "line 20 gives the key Layer2 of the section [Common] again (first at line 11)"},
      {"a section given twice", OldFixture() + "[Layer1Object0]\r\nStartPointX=1\r\n",
       "line 59 gives the section [Layer1Object0] again (first at line 21)"},
      {"a count below its sections", OldWith({{"Layer1=2", "Layer1=1"}}),
       "the section [Layer1Object2] (line 47) lies beyond the 2 elements of layer 1"},
      {"a section of a layer without elements", OldWith({{"Layer4=-1", "Layer4=-1"}}) + "[Layer4Object0]\r\n",
       "the section [Layer4Object0] (line 59) lies beyond the 0 elements of layer 4"},
      {"a count beyond its sections", OldWith({{"Layer1=2", "Layer1=3"}}),
       "layer 1 holds 4 elements, but the section [Layer1Object3] of element 4 is missing"},
      {"absurd count", OldWith({{"Layer1=2", "Layer1=100000000"}}), "more than the file holds"},
      {"counts together beyond the sections", OldWith({{"Layer2=-1", "Layer2=0"}, {"Layer3=-1", "Layer3=0"}}),
       "layer 3 announces 1 elements, more than the file holds"},
      {"1.#QNAN coordinate", OldWith({{"StartPointX=-5", "StartPointX=1.#QNAN"}}), "line 22: [Layer1Object0] StartPointX=1.#QNAN"},
      {"Nan coordinate", OldWith({{"StartPointX=-5", "StartPointX=Nan"}}), "StartPointX=Nan"},
      {"an exponent", OldWith({{"StartPointX=-5", "StartPointX=1e308"}}), "StartPointX=1e308"},
      {"a blank among the digits", OldWith({{"CenterY=-30", "CenterY=-3 0"}}), "CenterY=-3 0"},
      {"a coordinate beyond the bound", OldWith({{"Radius=58.3095189485", "Radius=4900000000000000000000000000000"}}),
       "lies beyond"},
      {"element type 7", OldWith({{"ObjType=1", "ObjType=7"}}), "[Layer1Object1] holds the element type 7"},
      {"a damaged element type", OldWith({{"ObjType=1", "ObjType=1O"}}), "ObjType=1O is not a whole number"},
      {"no stock width", OldWith({{"ProfWidth=100", "ProfWidth=0"}}), "has no size"},
      {"negative stock length", OldWith({{"ProfWidth=100", "ProfWidth=-500"}}), "has no size"},
      {"a length of minus nothing", OldWith({{"ProfWidth=100", "ProfWidth=-0.00000000001"}}), "has no size"},
      {"a length too small to be written", OldWith({{"ProfWidth=100", "ProfWidth=0.00000000001"}}), "has no size"},
      {"negative face gap", OldWith({{"CelniMezera=0", "CelniMezera=-2"}}), "the face gap -2.0 lies below 0"},
      {"a damaged width", OldWith({{"ProfWidth=100", "ProfWidth=2x5"}}), "ProfWidth=2x5"},
      {"a damaged count", OldWith({{"Layer1=2", "Layer1=2x"}}), "Layer1=2x is not a whole number"},
      // Whole numbers are written in decimal digits: another spelling of a
      // sound value is damage too.
      {"a count in hexadecimal", OldWith({{"Layer2=-1", "Layer2=0x0"}}), "Layer2=0x0 is not a whole number"},
      {"a flag in hexadecimal", OldWith({{"Inch=1", "Inch=$1"}}), "Inch=$1 is not a whole number"},
      {"a flag with a fraction", OldWith({{"CelniSoustruzeni=0", "CelniSoustruzeni=0.0"}}),
       "CelniSoustruzeni=0.0 is not a whole number"},
      {"a line that is no key", OldWith({{"Inch=1\r\n", "Inch=1\r\nthis is not a key\r\n"}}),
       "line 10 (\"this is not a key\") is neither a section nor a key"},
  };
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  const FileState before(*dc);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.Path("old.dw1"), c.bytes);
    bool inch = false;
    try {
      dc->LoadFromFile(dir.File("old.dw1"), inch);
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(ToUtf8(e.Message()).find(c.said), std::string::npos) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(u"old.dw1"), String::npos);
    }
    EXPECT_TRUE(FileState(*dc) == before);
  }
}

// An old drawing that holds its header and nothing of a drawing is not
// opened as the default drawing that every missing key would make.
TEST(DrawFileOld, AHeaderWithGarbageIsNoDrawing) {
  TDrawSetup setup;
  TempDir dir;
  auto dc = NewDrawing(setup);
  const FileState before(*dc);
  const struct {
    const char* bytes;
    const char* message;
  } cases[] = {
      {"[Common]\r\nver=05beta\r\n", "it holds no drawing"},
      {"[Common]\r\nver=05beta\r\n[Other]\r\nx=1\r\n", "it holds no drawing"},
      {"[Common]\r\nver=05beta\r\nfoo=bar\r\n", "line 3: \"foo\" is no key of the section [Common]"},
      {"[Common]\r\nver=05beta\r\n\x01\x02garbage\x7f\r\n", "line 3 (\"??garbage?\") is neither a section nor a key"},
      // One key of the drawing makes no drawing of defaults.
      {"[Common]\r\nver=05beta\r\n; a comment\r\nProfWidth=80\r\n", "lacks the key ProfHeight"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    WriteBytes(dir.Path("old.dw1"), c.bytes);
    bool inch = false;
    try {
      dc->LoadFromFile(dir.File("old.dw1"), inch);
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(ToUtf8(e.Message()).find(c.message), std::string::npos) << ToUtf8(e.Message());
    }
    EXPECT_TRUE(FileState(*dc) == before);
  }
}

TEST(DrawFileImage, ReadsEitherFormatWithoutADrawingAndRefusesWhatTheFileCannotHold) {
  const TDrawingFileImage old = ReadDrawingFile(FromUtf8(KESTRANE_FIXTURES "/drawing/old05beta.dw1"));
  EXPECT_TRUE(old.Inch);
  EXPECT_EQ(old.WHCad.width, 100);
  EXPECT_EQ(old.LCObjects[0].size(), 3u);
  TempDir dir;
  WriteBytes(dir.Path("count.dw1"),
             "[Common]\r\nver=rel10UNDO\r\n50\r\n130\r\n0\r\n0\r\n0\r\n0\r\n0\r\n[RAWdata]\r\n999999999\r\n1\r\n");
  EXPECT_THROW(ReadDrawingFile(dir.File("count.dw1")), EDrawingFileError);
  EXPECT_THROW(ReadDrawingFile(dir.File("missing.dw1")), EDrawingFileError);
}

namespace {

// The four programs of a drawing as the CAM centre leaves them behind the
// drawing part.
const std::string kFourPrograms =
    "[UserProgs]\r\ncount=4\r\ncurrent=Finish\r\nProg0=Face\r\nProg1=Rough\r\nProg2=Finish\r\nProg3=Part off\r\n\r\n"
    "[PrgNo0]\r\nMacroCount=0\r\nInch=0\r\n\r\n[PrgNo0Macro0]\r\nName=Face\r\n\r\n"
    "[PrgNo1]\r\nMacroCount=0\r\nInch=0\r\n\r\n[PrgNo1Macro0]\r\nName=Rough\r\n\r\n"
    "[PrgNo2]\r\nMacroCount=0\r\nInch=0\r\n\r\n[PrgNo2Macro0]\r\nName=Finish\r\n\r\n"
    "[PrgNo3]\r\nMacroCount=0\r\nInch=0\r\n\r\n[PrgNo3Macro0]\r\nName=PartOff\r\n\r\n";

// Bytes of no text file, the same on every run.
std::string NoiseBytes(size_t n) {
  std::string bytes;
  std::uint32_t x = 2463534242u;
  while (bytes.size() < n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes += static_cast<char>(x & 0xFF);
  }
  return bytes;
}

}  // namespace

// The drawing's file still stands but no longer holds the programs the
// drawing was opened with: emptied, cut short, overwritten with other bytes
// or with another drawing. Save and Save as write the programs the drawing
// holds and say that the file no longer held them, naming both files.
TEST(DrawFileCarry, ProgramsTheOldFileNoLongerHoldsAreSavedFromTheDrawing) {
  const std::string drawingPart = Join(NewDrawingFile());
  const struct {
    const char* what;
    std::function<std::string()> spoilt;
  } cases[] = {
      {"emptied", [] { return std::string(); }},
      {"cut short in the drawing part", [&] { return drawingPart.substr(0, drawingPart.size() / 2); }},
      {"cut short where the programs begin", [&] { return drawingPart; }},
      {"random bytes", [] { return NoiseBytes(100 * 1024); }},
      {"another drawing without programs",
       [] {
         Lines other = NewDrawingFile();
         other[3] = "250.0";
         return Join(other);
       }},
  };
  for (const bool saveAs : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(saveAs ? "Save as, " : "Save, ") + c.what);
      TempDir dir;
      const String file = dir.File("d.dw1"), target = saveAs ? dir.File("e.dw1") : file;
      WriteBytes(dir.Path("d.dw1"), drawingPart + kFourPrograms);
      TDrawSetup setup;
      auto dc = NewDrawing(setup);
      bool inch = false;
      dc->LoadFromFile(file, inch);
      dc->HoldProgramsOf(file);
      const std::string spoilt = c.spoilt();
      WriteBytes(dir.Path("d.dw1"), spoilt);

      String said;
      ASSERT_NO_THROW(said = dc->SaveDocument(target, file));
      EXPECT_NE(said.find(u"\"" + file + u"\" no longer holds any CAM program"), String::npos) << ToUtf8(said);
      EXPECT_NE(said.find(u"saved to \"" + target + u"\""), String::npos) << ToUtf8(said);
      EXPECT_NE(said.find(u"held when its file was last read were saved with it"), String::npos) << ToUtf8(said);
      const std::string saved = ReadBytes(ToUtf8(target));
      EXPECT_EQ(saved, drawingPart + kFourPrograms) << "the drawing and its four programs";
      if (saveAs) {
        EXPECT_EQ(ReadBytes(dir.Path("d.dw1")), spoilt) << "the old file is left as it became";
      }
      // The file saved holds them again: the next save has nothing to say.
      EXPECT_EQ(dc->SaveDocument(target, target), u"");
      EXPECT_EQ(ReadBytes(ToUtf8(target)), saved);
    }
  }
}

// What the file holds is what the CAM centre made of the programs since:
// a program added, or every program deleted (the list stays, empty). Those
// are saved, never the programs the drawing held before; and a drawing that
// held none has nothing to say about a file that holds none.
TEST(DrawFileCarry, TheFilesOwnProgramsWinOverThoseTheDrawingHeld) {
  const std::string drawingPart = Join(NewDrawingFile());
  const std::string noneLeft = "[UserProgs]\r\ncount=0\r\ncurrent=\r\n\r\n";
  const std::string oneAdded = kFourPrograms + "[PrgNo4]\r\nMacroCount=-1\r\nInch=0\r\n\r\n";
  const struct {
    const char* what;
    std::string held, now;
  } cases[] = {
      {"every program deleted", kFourPrograms, noneLeft},
      {"a program added", kFourPrograms, oneAdded},
      {"programs added to a drawing that held none", "", kFourPrograms},
      {"none held, none there", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const String file = dir.File("d.dw1");
    WriteBytes(dir.Path("d.dw1"), drawingPart + c.held);
    TDrawSetup setup;
    auto dc = NewDrawing(setup);
    bool inch = false;
    dc->LoadFromFile(file, inch);
    dc->HoldProgramsOf(file);
    // Through the program's own writer, as the CAM centre writes.
    SaveFileAtomically(file, drawingPart + c.now);
    EXPECT_EQ(dc->SaveDocument(file, file), u"");
    EXPECT_EQ(ReadBytes(dir.Path("d.dw1")), drawingPart + c.now);
  }
}

// A path that cannot be looked up is not called missing: the loop of links
// that the old file became, a name too long, a folder on the way the user
// may not search (root searches every folder: that case runs only without
// root's rights).
TEST(DrawFileRead, APathThatCannotBeReachedIsNotCalledMissing) {
  TempDir dir;
  std::filesystem::create_symlink(dir.Path("loop2.dw1"), dir.Path("loop.dw1"));
  std::filesystem::create_symlink(dir.Path("loop.dw1"), dir.Path("loop2.dw1"));
  std::filesystem::create_directory(dir.Path("closed"));
  WriteBytes(dir.Path("closed/d.dw1"), Join(NewDrawingFile()));
  const struct {
    const char* what;
    String path;
    const char16_t* reason;  // of the reader
    bool asRootToo;
  } cases[] = {
      {"a name too long", dir.File(std::string(300, 'x') + ".dw1"), u"File name too long", true},
      {"a folder the user may not search", dir.File("closed/d.dw1"), u"Permission denied", false},
  };
  std::filesystem::permissions(dir.Path("closed"), std::filesystem::perms::none);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.asRootToo && ::geteuid() == 0) continue;
    TDrawSetup setup;
    auto dc = NewDrawing(setup);
    bool inch = false;
    try {
      dc->LoadFromFile(c.path, inch);
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_EQ(e.Message(), u"The drawing file \"" + c.path + u"\" cannot be read: " + c.reason);
    }
    EXPECT_EQ(WhyNoFile(c.path), u"cannot be reached: " + String(c.reason) + u".");
    // Saved elsewhere, the drawing says why its programs were not carried.
    const String said = dc->SaveDocument(dir.File("elsewhere.dw1"), c.path);
    EXPECT_NE(said.find(c.reason), String::npos) << ToUtf8(said);
    EXPECT_EQ(said.find(u"no longer exists"), String::npos) << ToUtf8(said);
  }
  std::filesystem::permissions(dir.Path("closed"), std::filesystem::perms::owner_all);

  // Save and Save as from a drawing whose file became a loop of links.
  WriteBytes(dir.Path("d.dw1"), Join(NewDrawingFile()) + kFourPrograms);
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  bool inch = false;
  dc->LoadFromFile(dir.File("d.dw1"), inch);
  dc->HoldProgramsOf(dir.File("d.dw1"));
  const String loop = dir.File("loop.dw1");
  for (const String& target : {dir.File("e.dw1"), loop}) {
    SCOPED_TRACE(ToUtf8(target));
    String said;
    ASSERT_NO_THROW(said = dc->SaveDocument(target, loop));
    EXPECT_NE(said.find(u"\"" + loop + u"\" is a loop of links, not a file"), String::npos) << ToUtf8(said);
    EXPECT_EQ(said.find(u"no longer exists"), String::npos) << ToUtf8(said);
    EXPECT_EQ(ReadBytes(ToUtf8(target)), Join(NewDrawingFile()) + kFourPrograms);
  }
}

// A drawing an editor saved with a UTF-8 mark in front reads as the same
// drawing, in either form; its programs are carried all the same.
TEST(DrawFileRead, AMarkOfUtf8InFrontIsNoPartOfTheDrawing) {
  TempDir dir;
  const std::string bom = "\xEF\xBB\xBF";
  WriteBytes(dir.Path("new.dw1"), bom + Join(NewDrawingFile()) + kFourPrograms);
  WriteBytes(dir.Path("old.dw1"), bom + ReadBytes(KESTRANE_FIXTURES "/drawing/old05beta.dw1"));
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 70, 30);
  bool inch = true;
  ASSERT_NO_THROW(dc->LoadFromFile(dir.File("new.dw1"), inch));
  EXPECT_FALSE(inch);
  EXPECT_EQ(dc->WHCad.width, 100);
  EXPECT_EQ(dc->WHCad.height, 40);
  EXPECT_EQ(dc->LCObjects[9].size(), 3u);
  const TDrawingFileImage old = ReadDrawingFile(dir.File("old.dw1"));
  EXPECT_TRUE(old.Inch);
  EXPECT_EQ(old.WHCad.width, 100);
  EXPECT_EQ(old.LCObjects[0].size(), 3u);
  dc->HoldProgramsOf(dir.File("new.dw1"));
  EXPECT_EQ(dc->SaveDocument(dir.File("new.dw1"), dir.File("new.dw1")), u"");
  EXPECT_EQ(ReadBytes(dir.Path("new.dw1")), Join(NewDrawingFile()) + kFourPrograms);
}

// An undo snapshot or the check point is the program's own file: a link
// planted under its name (the undo folder may be shared) is replaced, and
// neither the drawing it points to nor its programs are touched or taken.
TEST(DrawFileWrite, ASnapshotReplacesALinkPlantedUnderItsName) {
  TempDir dir;
  const std::string victim = Join(NewDrawingFile()) + kFourPrograms;
  WriteBytes(dir.Path("victim.dw1"), victim);
  std::filesystem::create_symlink(dir.Path("victim.dw1"), dir.Path("1@host-1-0.und"));
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 80, 40);
  dc->SaveToFile(dir.File("1@host-1-0.und"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir.Path("1@host-1-0.und")));
  EXPECT_EQ(ReadBytes(dir.Path("victim.dw1")), victim);
  const std::string snapshot = ReadBytes(dir.Path("1@host-1-0.und"));
  EXPECT_EQ(snapshot.find("[UserProgs]"), std::string::npos) << "nothing is carried from where the link points";
  bool inch = false;
  auto back = NewDrawing(setup);
  back->LoadFromFile(dir.File("1@host-1-0.und"), inch);
  EXPECT_EQ(back->WHCad.width, 80);
}

// A layer's count line holds its last index: -1 for an empty layer, never
// less. A count below that is refused with its own line and value, not
// passed over so that the reader stumbles on a later line for another
// reason.
TEST(DrawFileRead, ACountBelowMinusOneIsNamedWithItsLine) {
  const struct {
    const char* name;
    size_t index;  // of the line in the file, from 0
    const char* text;
    const char16_t* said;
  } cases[] = {
      {"layer 1", 11, "-5.0", u"line 12 holds -5 as the count of layer 1"},
      {"layer 1, just below", 11, "-2.0", u"line 12 holds -2 as the count of layer 1"},
      {"layer 2", 45, "-5.0", u"line 46 holds -5 as the count of layer 2"},
  };
  TDrawSetup setup;
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines file = NewDrawingFile();
    ASSERT_EQ(file[c.index], "2.0");
    file[c.index] = c.text;
    WriteBytes(dir.Path("d.dw1"), Join(file));
    try {
      ReadDrawingFile(dir.File("d.dw1"));
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(e.Message().find(c.said), String::npos) << ToUtf8(e.Message());
    }
  }
  WriteBytes(dir.Path("old.dw1"), Replaced(ReadBytes(KESTRANE_FIXTURES "/drawing/old05beta.dw1"), "Layer1=2", "Layer1=-5"));
  try {
    ReadDrawingFile(dir.File("old.dw1"));
    ADD_FAILURE() << "loaded";
  } catch (const EDrawingFileError& e) {
    EXPECT_NE(e.Message().find(u"Layer1=-5"), String::npos) << ToUtf8(e.Message());
  }
}

// A drawing is a text file like a post-processor: a line ends with CR LF
// or LF, and a file that breaks that rule is refused at the line that
// does, for what it holds, in either format.
TEST(DrawFileRead, ACrOrANulIsToldAtItsOwnLine) {
  const std::string crAlone = [] {
    std::string all;
    for (const std::string& line : NewDrawingFile()) all += line + "\r";
    return all;
  }();
  const std::string old = "[Common]\r\nver=05beta\r\nProfHeight=40\r\nProfWidth=100\r\n";
  const struct {
    const char* name;
    std::string bytes;
    const char16_t* said;
  } cases[] = {
      // Taken for a line end, the CR made "5" line 15 and blamed line 16.
      {"a CR inside a number line", Replaced(Join(NewDrawingFile()), "\r\n40.0\r\n0.0\r\n", "\r\n40.0\r5\r\n0.0\r\n"),
       u"line 14: a CR inside the line, which ends no line here: a line must end with CR LF or LF"},
      {"a NUL in a number line", Replaced(Join(NewDrawingFile()), "\r\n40.0\r\n0.0\r\n", std::string("\r\n40.0\r\n0.0\0\r\n", 14)),
       u"line 15: a NUL character, which no text file holds: the file is damaged"},
      {"lines ending in CR alone", crAlone,
       u"cannot be read: its lines end with CR alone; a line must end with CR LF or LF"},
      {"a NUL in the programs behind the drawing",
       Join(NewDrawingFile()) + std::string("[UserProgs]\r\ncount=0\0\r\n", 23), u"line 354: a NUL character"},
      {"old format, a CR inside a key", old + "Layer1=-1\rLayer2=-1\r\n", u"line 5: a CR inside the line"},
      {"old format, CR alone", "[Common]\rver=05beta\rProfWidth=100\r", u"its lines end with CR alone"},
      {"old format, a NUL", old + std::string("Inch=\0\r\n", 8), u"line 5: a NUL character"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.Path("d.dw1"), c.bytes);
    try {
      ReadDrawingFile(dir.File("d.dw1"));
      ADD_FAILURE() << "loaded";
    } catch (const EDrawingFileError& e) {
      EXPECT_NE(e.Message().find(c.said), String::npos) << ToUtf8(e.Message());
    }
  }
  // Both line ends the rule allows read alike, mixed too.
  std::string mixed = Join(NewDrawingFile());
  for (size_t at = mixed.find("\r\n"); at != std::string::npos && at < 200; at = mixed.find("\r\n", at + 1))
    mixed.erase(at, 1);
  WriteBytes(dir.Path("d.dw1"), mixed);
  EXPECT_EQ(ReadDrawingFile(dir.File("d.dw1")).LCObjects[9].size(), 3u);
  // Cut between its last CR and LF: that CR ends the file.
  std::string cut = Join(NewDrawingFile());
  ASSERT_TRUE(cut.ends_with("\r\n"));
  cut.pop_back();
  WriteBytes(dir.Path("d.dw1"), cut);
  EXPECT_EQ(ReadDrawingFile(dir.File("d.dw1")).LCObjects[9].size(), 3u);
}

namespace {

// Two programs as the CAM centre writes them: the list, then each program's
// head and its macro sections with every key up to the last parameter's.
const std::string kTwoPrograms =
    "[UserProgs]\r\ncount=2\r\ncurrent=Rough\r\nProg0=Rough\r\nProg1=Finish\r\n"
    "[PrgNo0]\r\nMacroCount=0\r\nInch=0\r\n"
    "[PrgNo0Macro0]\r\nCaption=Longitudinal roughing\r\nName=Rough\r\nPrim_Idx=0\r\nCLcount=1\r\n"
    "CL0Caption=Depth\r\nCL0Name=D\r\nCL0Value=1.5\r\nCL0IsEmpty=0\r\n"
    "CL1Caption=Feed\r\nCL1Name=F\r\nCL1Value=0.25\r\nCL1IsEmpty=0\r\n"
    "[PrgNo1]\r\nMacroCount=0\r\nInch=0\r\n"
    "[PrgNo1Macro0]\r\nCaption=Finishing\r\nName=Finish\r\nPrim_Idx=0\r\nCLcount=0\r\n"
    "CL0Caption=Feed\r\nCL0Name=F\r\nCL0Value=0.1\r\nCL0IsEmpty=0\r\n";


// A drawing read from a file that holds kTwoPrograms, as Open reads it.
std::unique_ptr<TDrawCurve> OpenedWithTwoPrograms(TDrawSetup& setup, const TempDir& dir) {
  WriteBytes(dir.Path("d.dw1"), Join(NewDrawingFile()) + kTwoPrograms);
  auto dc = NewDrawing(setup);
  bool inch = false;
  dc->LoadFromFile(dir.File("d.dw1"), inch);
  dc->HoldProgramsOf(dir.File("d.dw1"));
  return dc;
}

}  // namespace

// Another program changed the drawing's file and left its program part cut
// short or missing sections: such programs are none. Save and Save as write
// the programs the drawing holds and say that the file no longer held them,
// with what is missing.
TEST(DrawFileCarry, ProgramsCutShortByAnotherProgramCountAsNone) {
  const std::string drawing = Join(NewDrawingFile());
  const std::string all = drawing + kTwoPrograms;
  const size_t macro0 = all.find("[PrgNo0Macro0]"), prog1 = all.find("[PrgNo1]");
  const size_t lastKey = all.rfind("CL1IsEmpty=0\r\n", prog1);
  const struct {
    const char* what;
    std::string file;
    const char16_t* missing;
  } cases[] = {
      {"cut in the middle of a line of the first program", all.substr(0, macro0 + 40), u"cut short"},
      {"cut in the middle of its programs", all.substr(0, drawing.size() + kTwoPrograms.size() / 2), u""},
      {"cut at a line end before the second program", all.substr(0, prog1), u"[PrgNo1]"},
      {"cut before the last parameter of a macro", all.substr(0, lastKey), u"before its last parameter"},
      {"the list of the programs lost", drawing + kTwoPrograms.substr(kTwoPrograms.find("[PrgNo0]")),
       u"[UserProgs]"},
      {"a line of no section and no key", all + "\x01\x02 garbage\r\n", u"neither a section nor a key"},
      // Counts are written in decimal digits; "0x2" is damage, not 2.
      {"a count in hexadecimal", Replaced(all, "count=2\r\n", "count=0x2\r\n"), u"[UserProgs], holds no sound count"},
      {"a macro count in hexadecimal", Replaced(all, "MacroCount=0\r\n", "MacroCount=$0\r\n"),
       u"holds no sound MacroCount"},
  };
  for (const bool saveAs : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(saveAs ? "Save as, " : "Save, ") + c.what);
      ASSERT_GT(c.file.size(), drawing.size()) << "the cut must fall in the programs";
      TempDir dir;
      TDrawSetup setup;
      auto dc = OpenedWithTwoPrograms(setup, dir);
      WriteBytes(dir.Path("d.dw1"), c.file);
      const String file = dir.File("d.dw1"), target = saveAs ? dir.File("e.dw1") : file;
      String said;
      ASSERT_NO_THROW(said = dc->SaveDocument(target, file));
      EXPECT_NE(said.find(u"\"" + file + u"\" no longer holds any CAM program"), String::npos) << ToUtf8(said);
      EXPECT_NE(said.find(c.missing), String::npos) << ToUtf8(said);
      EXPECT_EQ(ReadBytes(ToUtf8(target)), all) << "the drawing and both its programs";
      EXPECT_EQ(dc->SaveDocument(target, target), u"") << "the file saved holds them again";
    }
  }
}

// A name beyond the list's count whose program's section is there names a
// program all the same (the CAM centre lists it): a cut in it is damage as
// in any program of the list. A name left behind with no sections of its
// own, as earlier versions left a deleted program's, names none.
TEST(DrawFileCarry, ProgramsBeyondTheCountAreCheckedAsTheOthers) {
  const std::string oneCounted = Replaced(kTwoPrograms, "count=2\r\n", "count=1\r\n");
  const std::string cutParameters = Replaced(oneCounted, "CL0Value=0.1\r\nCL0IsEmpty=0\r\n", "CL0Value=0.1\r\n");
  const std::string noMacro = oneCounted.substr(0, oneCounted.find("[PrgNo1Macro0]"));
  const std::string leftBehind = oneCounted.substr(0, oneCounted.find("[PrgNo1]"));
  const struct {
    const char* what;
    std::string blocks;
    const char16_t* damage;  // of the program "Finish"; nullptr: none told
  } cases[] = {
      {"both whole, the second beyond the count", oneCounted, nullptr},
      {"the second cut before its last parameter", cutParameters, u"its section [PrgNo1Macro0] ends before its last"},
      {"the second's macro section lost", noMacro, u"its section [PrgNo1Macro0] is missing"},
      {"a name left behind without its program", leftBehind, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TProgramDamage> found = ProgramDamages(c.blocks);
    if (!c.damage) {
      EXPECT_TRUE(found.empty()) << ToUtf8(found.empty() ? String() : found[0].Why);
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Program, u"Finish");
    EXPECT_NE(found[0].Why.find(c.damage), String::npos) << ToUtf8(found[0].Why);
  }
}

// The file was replaced from outside by another drawing with programs of
// its own: the drawing keeps its own programs (none, or its two) and says
// so. Programs the same as the drawing's, or written by this program's CAM
// centre (through the program's own writer), are the drawing's.
TEST(DrawFileCarry, AnotherDrawingsProgramsAreNotTaken) {
  const std::string drawing = Join(NewDrawingFile());
  const std::string alien =
      "[UserProgs]\r\ncount=1\r\ncurrent=Alien\r\nProg0=Alien\r\n[PrgNo0]\r\nMacroCount=0\r\nInch=0\r\n"
      "[PrgNo0Macro0]\r\nCaption=Drilling\r\nName=Alien\r\nPrim_Idx=0\r\nCLcount=-1\r\n";
  Lines other = NewDrawingFile();
  other[3] = "250.0";
  const struct {
    const char* what;
    bool heldTwo;
    std::string outside;
    bool viaOwnWriter;
    std::string saved;
    bool said;
  } cases[] = {
      {"none held, another drawing's", false, Join(other) + alien, false, drawing, true},
      {"two held, another drawing's", true, Join(other) + alien, false, drawing + kTwoPrograms, true},
      {"two held, the same programs behind another drawing", true, Join(other) + kTwoPrograms, false,
       drawing + kTwoPrograms, false},
      {"none held, the CAM centre's", false, drawing + alien, true, drawing + alien, false},
      {"two held, the CAM centre's", true, drawing + alien, true, drawing + alien, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TDrawSetup setup;
    auto dc = NewDrawing(setup);
    WriteBytes(dir.Path("d.dw1"), drawing + (c.heldTwo ? kTwoPrograms : ""));
    bool inch = false;
    dc->LoadFromFile(dir.File("d.dw1"), inch);
    dc->HoldProgramsOf(dir.File("d.dw1"));
    if (c.viaOwnWriter)
      SaveFileAtomically(dir.File("d.dw1"), c.outside);
    else
      WriteBytes(dir.Path("d.dw1"), c.outside);
    String said;
    ASSERT_NO_THROW(said = dc->SaveDocument(dir.File("d.dw1"), dir.File("d.dw1")));
    EXPECT_EQ(ReadBytes(dir.Path("d.dw1")), c.saved);
    if (c.said) {
      EXPECT_NE(said.find(u"holds CAM programs that this drawing did not read or write"), String::npos)
          << ToUtf8(said);
    } else {
      EXPECT_EQ(said, u"");
    }
  }
}

// Whether another program has changed the drawing's file since the drawing
// read or saved it: what autosave and Save ask before they write.
TEST(DrawFileCarry, AChangeByAnotherProgramIsToldFromTheProgramsOwn) {
  const std::string drawing = Join(NewDrawingFile());
  const struct {
    const char* what;
    std::function<void(const TempDir&, TDrawCurve&)> then;
    bool changed;
  } cases[] = {
      {"untouched", [](const TempDir&, TDrawCurve&) {}, false},
      {"saved by the drawing", [](const TempDir& d, TDrawCurve& dc) { dc.SaveDocument(d.File("d.dw1"), d.File("d.dw1")); },
       false},
      {"written by the CAM centre",
       [&](const TempDir& d, TDrawCurve&) { SaveFileAtomically(d.File("d.dw1"), drawing + kTwoPrograms); }, false},
      {"another drawing copied over it",
       [](const TempDir& d, TDrawCurve&) {
         Lines other = NewDrawingFile();
         other[3] = "250.0";
         WriteBytes(d.Path("d.dw1"), Join(other));
       },
       true},
      {"a program added by another instance",
       [&](const TempDir& d, TDrawCurve&) { WriteBytes(d.Path("d.dw1"), drawing + kTwoPrograms); }, true},
      // Nothing anyone made is lost by writing over the same bytes.
      {"the same bytes written again by another program",
       [&](const TempDir& d, TDrawCurve&) {
         std::filesystem::remove(d.Path("d.dw1"));
         WriteBytes(d.Path("d.dw1"), drawing);
       },
       false},
      {"touched",
       [](const TempDir& d, TDrawCurve&) {
         std::filesystem::last_write_time(d.Path("d.dw1"),
                                          std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
       },
       false},
      {"deleted", [](const TempDir& d, TDrawCurve&) { std::filesystem::remove(d.Path("d.dw1")); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TDrawSetup setup;
    auto dc = NewDrawing(setup);
    WriteBytes(dir.Path("d.dw1"), drawing);
    bool inch = false;
    dc->LoadFromFile(dir.File("d.dw1"), inch);
    dc->HoldProgramsOf(dir.File("d.dw1"));
    c.then(dir, *dc);
    EXPECT_EQ(dc->FileChangedBehindBack(dir.File("d.dw1")), c.changed);
  }
}

// A file whose status changed is compared with the bytes the drawing read
// whole: two contents of one size that a table hash gives alike are still
// two files, and the second is another program's.
TEST(DrawFileCarry, AFileRewrittenWithOtherBytesOfTheSameHashIsAnotherProgramsWork) {
  const std::string one("snapshot one....", 16);
  const std::string other("\x53\x6e\x61\x70\x73\x68\x6f\x74\x47\x60\x0a\xfc\x00\x15\xb0\x97", 16);
  ASSERT_EQ(std::hash<std::string_view>{}(one), std::hash<std::string_view>{}(other))
      << "the two contents no longer share a table hash here";
  TempDir dir;
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  WriteBytes(dir.Path("d.dw1"), one);
  dc->HoldProgramsOf(dir.File("d.dw1"));
  EXPECT_FALSE(dc->FileChangedBehindBack(dir.File("d.dw1")));
  std::filesystem::remove(dir.Path("d.dw1"));
  WriteBytes(dir.Path("d.dw1"), one);
  EXPECT_FALSE(dc->FileChangedBehindBack(dir.File("d.dw1"))) << "the same bytes written again";
  std::filesystem::remove(dir.Path("d.dw1"));
  WriteBytes(dir.Path("d.dw1"), other);
  EXPECT_TRUE(dc->FileChangedBehindBack(dir.File("d.dw1")));
}

// Save and Save as onto what is no regular file, nor a link to one, are
// refused with that reason, and the thing stays as it was: a pipe, a device
// node (only root may make one; it stands in for /dev/null), a folder, a
// link to a pipe or to /dev/null. A link to a drawing is saved through.
TEST(DrawFileWrite, ASaveOntoWhatIsNoRegularFileIsRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("pipe.dw1").c_str(), 0600), 0);
  const bool device = ::mknod(dir.Path("null.dw1").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!device) std::cout << "[  SKIPPED ] the device case: only root may make a device node\n";
  std::filesystem::create_directory(dir.Path("folder.dw1"));
  std::filesystem::create_symlink(dir.Path("pipe.dw1"), dir.Path("to-pipe.dw1"));
  std::filesystem::create_symlink("/dev/null", dir.Path("to-null.dw1"));
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  for (const char* name : {"pipe.dw1", "null.dw1", "folder.dw1", "to-pipe.dw1", "to-null.dw1"}) {
    if (std::string(name) == "null.dw1" && !device) continue;
    SCOPED_TRACE(name);
    struct stat before {};
    ASSERT_EQ(::lstat(dir.Path(name).c_str(), &before), 0);
    try {
      dc->SaveDocument(dir.File(name), dir.File("none.dw1"));
      ADD_FAILURE() << "saved";
    } catch (const EDrawingFileError& e) {
      EXPECT_EQ(e.Message(), u"\"" + dir.File(name) + u"\" is not a regular file");
    }
    struct stat after {};
    ASSERT_EQ(::lstat(dir.Path(name).c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  WriteBytes(dir.Path("real.dw1"), "old");
  std::filesystem::create_symlink(dir.Path("real.dw1"), dir.Path("to-real.dw1"));
  EXPECT_EQ(dc->SaveDocument(dir.File("to-real.dw1"), dir.File("none.dw1")), u"");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("to-real.dw1")));
  EXPECT_EQ(ReadBytes(dir.Path("real.dw1")), Join(NewDrawingFile()));
}

// Root's Save of a drawing another user owns leaves it theirs, with its
// mode, so that its owner may go on saving it. Nobody saving root's drawing
// that is open to everyone saves it, and it becomes nobody's: an
// unprivileged process may not give a file away.
TEST(DrawFileWrite, RootsSaveKeepsTheDrawingsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may hand a file to another user; this runs as root in the suite";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path("").c_str(), 0777), 0);
  const std::string path = dir.Path("d.dw1");
  TDrawSetup setup;
  auto dc = OpenedWithTwoPrograms(setup, dir);
  ASSERT_EQ(::chown(path.c_str(), kestrane_test::kNobody, kestrane_test::kNobody), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  dc->WHCad.width = 120;
  EXPECT_EQ(dc->SaveDocument(dir.File("d.dw1"), dir.File("d.dw1")), u"");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kestrane_test::kNobody);
  EXPECT_EQ(st.st_gid, kestrane_test::kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_NE(ReadBytes(path).find(kTwoPrograms), std::string::npos);

  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
  const int result = kestrane_test::RunAsNobody([&] {
    dc->WHCad.width = 130;
    if (!dc->SaveDocument(dir.File("d.dw1"), dir.File("d.dw1")).empty()) return 10;
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || now.st_uid != kestrane_test::kNobody) return 11;
    return ReadBytes(path).find(kTwoPrograms) != std::string::npos ? 0 : 12;
  });
  if (result < 0)
    std::cout << "[  SKIPPED ] the unprivileged case: the rights of root could not be given up\n";
  else
    EXPECT_EQ(result, 0);
}

// The CAM centre tells the drawing what it wrote: those programs stay the
// drawing's own after another program has rewritten the file unchanged (a
// sync tool, an editor's save), and are saved without a word.
TEST(DrawFileCarry, ProgramsTheCamCentreWroteStayTheDrawingsOwn) {
  TempDir dir;
  TDrawSetup setup;
  auto dc = OpenedWithTwoPrograms(setup, dir);
  const std::string drawing = Join(NewDrawingFile());
  const std::string oneLeft = kTwoPrograms.substr(0, kTwoPrograms.find("[PrgNo1]"));
  const std::string written = drawing + "[UserProgs]\r\ncount=1\r\ncurrent=Rough\r\nProg0=Rough\r\n" +
                              oneLeft.substr(oneLeft.find("[PrgNo0]"));
  SaveFileAtomically(dir.File("d.dw1"), written);
  dc->ProgramsWritten(dir.File("d.dw1"));
  std::filesystem::remove(dir.Path("d.dw1"));
  WriteBytes(dir.Path("d.dw1"), written);
  EXPECT_EQ(dc->SaveDocument(dir.File("d.dw1"), dir.File("d.dw1")), u"");
  EXPECT_EQ(ReadBytes(dir.Path("d.dw1")), written);
}
