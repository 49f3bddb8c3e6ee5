#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "cam/UserPrograms.h"
#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "CamTestFiles.h"

namespace {

// Works on a copy of a small drawing file: one line element in layer 1, then
// the programs "Rough" (one macro) and "Finish" (empty).
class UserProgramsTest : public ::testing::Test {
protected:
  static std::string ReadFixture() {
    std::ifstream in(KESTRANE_FIXTURES "/cam/shaft.dw1", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void SetUp() override {
    CamData = TCamData();
    Drawing = Files.Path("shaft.dw1");
    std::filesystem::copy_file(KESTRANE_FIXTURES "/cam/shaft.dw1", ToUtf8(Drawing));
  }

  std::vector<String> Sections() {
    TIniFile ini(Drawing);
    TStringList list;
    ini.ReadSections(&list);
    std::vector<String> out;
    for (Integer i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
  }
  String Key(const String& section, const String& key) {
    TIniFile ini(Drawing);
    return ini.ReadString(section, key, u"<missing>");
  }

  // A program of `macros` macros whose captions and first values tell them apart.
  static oITMItems Program(const String& tag, int macros) {
    oITMItems p;
    for (int i = 0; i < macros; ++i) {
      AddItmItem(p);
      oITMItem& m = p.back();
      m.Primary_Index = i;
      m.Caption = tag + u" macro " + IntToStr(i);
      m.Name = u"Roughing RUN";
      m.CL[0].Caption = u"Speed";
      m.CL[0].Name = u"S";
      m.CL[0].Value = 100 * i + 1;
    }
    return p;
  }

  TCamTempFolder Files;
  String Drawing;
};

TEST_F(UserProgramsTest, ReadsTheProgramsOfADrawingFile) {
  LoadUserProgList(Drawing);
  EXPECT_EQ(*CamData.ProgNames, std::vector<String>({u"Rough", u"Finish"}));
  EXPECT_EQ(CamData.UserProgBoxText, u"Finish");
  EXPECT_EQ(FindUserProg(u"Finish"), 1);
  EXPECT_EQ(FindUserProg(u"finish"), -1);

  LoadUserProg(0, Drawing);
  ASSERT_EQ(CamData.UserProgram.size(), 1u);
  const oITMItem& m = CamData.UserProgram[0];
  EXPECT_EQ(m.Caption, u"Rough turning");
  EXPECT_EQ(m.Name, u"Roughing RUN");
  EXPECT_EQ(m.Primary_Index, 0);
  EXPECT_EQ(m.CLine, std::vector<String>{u"#Depth@<Cut>?0.5"});
  EXPECT_EQ(m.Help, std::vector<String>({u"Turns the contour.", u"Second line"}));
  ASSERT_EQ(m.CL.size(), 2u);
  EXPECT_EQ(double(m.CL[0].Value), 0.25);     // a decimal comma reads as well
  EXPECT_EQ(double(m.CL[0].Max), 5);
  EXPECT_EQ(m.CL[0].NumberType, u"");
  EXPECT_TRUE(m.CL[0].MustBe);
  EXPECT_EQ(double(m.CL[1].Value), TextToFloat(u"0.000001"));  // as the program reads it

  LoadUserProg(1, Drawing);
  EXPECT_TRUE(CamData.UserProgram.empty());
}

TEST_F(UserProgramsTest, SavedProgramsReadBackFieldForField) {
  oITMItems p = Program(u"P", 2);
  p[0].CLine = {u"#Speed@<S>?1"};
  p[0].Help = {u"first", u"second"};
  p[0].CL.resize(4);
  p[0].CL[1] = {u"Tiny", u"T", u"0.000001", 0.000001L, -0.5L, 1e-7L, 0, false, true, u"R"};
  p[0].CL[2] = {u"Empty", u"E", u"", -9999999.0L, 0, 0, -9999999, true, false, u"N"};
  p[0].CL[3] = {u"Big", u"B", u"123456.75", 123456.75L, -1000, 1000000, 123457, false, false, u""};
  CamData.UserProgram = p;
  SaveUserProg(2, Drawing);

  EXPECT_EQ(Key(u"PrgNo2", u"MacroCount"), u"1");
  EXPECT_EQ(Key(u"PrgNo2Macro0", u"CL1Value"), u"0.000001");   // no exponent form
  EXPECT_EQ(Key(u"PrgNo2Macro1", u"Helpcount"), u"<missing>");  // empty lists write nothing
  EXPECT_EQ(Key(u"PrgNo2Macro1", u"CLinecount"), u"<missing>");

  CamData.UserProgram.clear();
  LoadUserProg(2, Drawing);
  const oITMItems& q = CamData.UserProgram;
  ASSERT_EQ(q.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(q[i].Caption, p[i].Caption);
    EXPECT_EQ(q[i].Name, p[i].Name);
    EXPECT_EQ(q[i].Primary_Index, p[i].Primary_Index);
    EXPECT_EQ(q[i].CLine, p[i].CLine);
    EXPECT_EQ(q[i].Help, p[i].Help);
    ASSERT_EQ(q[i].CL.size(), p[i].CL.size());
    for (size_t c = 0; c < p[i].CL.size(); ++c) {
      const oCLine &a = p[i].CL[c], &b = q[i].CL[c];
      SCOPED_TRACE(ToUtf8(a.Caption));
      EXPECT_EQ(b.Caption, a.Caption);
      EXPECT_EQ(b.Name, a.Name);
      EXPECT_EQ(b.ValueStr, a.ValueStr);
      EXPECT_EQ(b.NumberType, a.NumberType);
      EXPECT_NEAR(double(b.Value), double(a.Value), 1e-12);
      EXPECT_NEAR(double(b.Min), double(a.Min), 1e-12);
      EXPECT_NEAR(double(b.Max), double(a.Max), 1e-12);
      EXPECT_EQ(b.ValueLongint, a.ValueLongint);
      EXPECT_EQ(b.MustBe, a.MustBe);
      EXPECT_EQ(b.IsEmpty, a.IsEmpty);
    }
  }
  // The drawing part is untouched by the ini writes.
  TDrawSetup setup;
  TDrawCurve dc(&setup, nullptr, 10, 10, 600, 400, false, 0);
  bool inch = true;
  dc.LoadFromFile(Drawing, inch);
  EXPECT_FALSE(inch);
  ASSERT_EQ(dc.LCObjects[0].size(), 1u);
  EXPECT_EQ(double(dc.LCObjects[0][0].EndPoint.x), 100);
}

// A program records the unit its lengths were typed in, and which values a
// unit change could not convert; each parameter's unit comes back from the
// catalogue line stored with it. A program stored before has no unit.
TEST_F(UserProgramsTest, TheUnitOfTheValuesIsStoredWithTheProgram) {
  oITMItems p(1);
  p[0].Caption = u"Groove";
  p[0].Name = u"Groove";
  p[0].Primary_Index = 0;
  p[0].CLine = {u"#Groove Z@<GrZ>&YR(>-9999<9999)[length]?20", u"#Old@<Old>&YR(>0<9)?1", u"#Tool@<Tool>&YN(>1<99)?1"};
  for (const String& line : p[0].CLine) ParseCLine(p[0].CL, line);
  p[0].CL[1].Unconverted = true;
  CamData.UserProgram = p;
  CamData.UserProgramUnit = 1;
  SaveUserProg(3, Drawing);
  EXPECT_EQ(Key(u"PrgNo3", u"Inch"), u"1");
  EXPECT_EQ(Key(u"PrgNo3Macro0", u"CL0Unconverted"), u"<missing>");
  EXPECT_EQ(Key(u"PrgNo3Macro0", u"CL1Unconverted"), u"1");

  CamData = TCamData();
  LoadUserProg(3, Drawing);
  EXPECT_EQ(CamData.UserProgramUnit, 1);
  ASSERT_EQ(CamData.UserProgram.size(), 1u);
  const oCLines& cl = CamData.UserProgram[0].CL;
  ASSERT_EQ(cl.size(), 3u);
  EXPECT_EQ(cl[0].Unit, puLength);
  EXPECT_FALSE(cl[0].Unconverted);
  EXPECT_EQ(cl[1].Unit, puUnknown);
  EXPECT_TRUE(cl[1].Unconverted);
  EXPECT_EQ(cl[2].Unit, puNone);

}

// A program stored before programs recorded their unit is in the unit its
// drawing file was saved in; in a file that is no drawing (the programs of
// a drawing never saved) its unit is unknown.
TEST_F(UserProgramsTest, AProgramWithoutItsUnitIsInTheUnitOfItsDrawingFile) {
  const std::string original = Files.Read("shaft.dw1");
  const size_t programs = original.find("[UserProgs]");
  ASSERT_NE(programs, std::string::npos);
  std::string inch = original;
  const std::string unitLine = "\r\n0\r\n 1\r\n";  // the unit, then the shown layers
  ASSERT_NE(inch.find(unitLine), std::string::npos);
  inch.replace(inch.find(unitLine), unitLine.size(), "\r\n1\r\n 1\r\n");
  const struct {
    const char* name;
    std::string bytes;
    Integer unit;
  } cases[] = {
      {"millimetre drawing", original, 0},
      {"inch drawing", inch, 1},
      {"no drawing", original.substr(programs), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Files.Write("shaft.dw1", c.bytes);
    CamData = TCamData();
    LoadUserProg(0, Drawing);
    ASSERT_EQ(CamData.UserProgram.size(), 1u);
    EXPECT_EQ(CamData.UserProgramUnit, c.unit);
  }
}

// Stored in inches and read back, a program converts back to the values
// typed in millimetres: the file keeps every digit a converted value needs
// (a pitch of 1.5 once came back as 1.4999999997).
TEST_F(UserProgramsTest, AProgramStoredInInchesConvertsBackToWhatWasTyped) {
  oITMItems p(1);
  p[0].Caption = u"Thread";
  p[0].Name = u"Thread";
  p[0].Primary_Index = 0;
  const std::vector<std::string> typed = {"505", "480", "45", "103", "1", "1.5", "0.92", "0.2", "0.01", "999.99"};
  for (size_t i = 0; i < typed.size(); ++i) {
    p[0].CLine.push_back(u"#L" + IntToStr(static_cast<Integer>(i)) + u"@<L" + IntToStr(static_cast<Integer>(i)) +
                         u">&YR(>0.001<9999)[length]?" + FromUtf8(typed[i]));
    ParseCLine(p[0].CL, p[0].CLine.back());
  }
  ASSERT_EQ(p[0].CL.size(), typed.size());
  const oCLines before = p[0].CL;
  ConvertParameterUnits(p, false, true);
  CamData.UserProgram = p;
  CamData.UserProgramUnit = 1;
  SaveUserProg(3, Drawing);

  CamData = TCamData();
  LoadUserProg(3, Drawing);
  EXPECT_EQ(CamData.UserProgramUnit, 1);
  ConvertParameterUnits(CamData.UserProgram, true, false);
  ASSERT_EQ(CamData.UserProgram.size(), 1u);
  const oCLines& back = CamData.UserProgram[0].CL;
  ASSERT_EQ(back.size(), typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    SCOPED_TRACE(typed[i]);
    EXPECT_EQ(back[i].ValueStr, FromUtf8(typed[i]));
    EXPECT_EQ(back[i].Value, before[i].Value);
    EXPECT_EQ(back[i].Min, before[i].Min);
    EXPECT_EQ(back[i].Max, before[i].Max);
  }
}

TEST_F(UserProgramsTest, EmptyAndMissingPrograms) {
  CamData.UserProgram.clear();
  SaveUserProg(5, Drawing);
  EXPECT_EQ(Key(u"PrgNo5", u"MacroCount"), u"-1");
  EXPECT_EQ(Key(u"PrgNo5Macro0", u"Caption"), u"<missing>");
  CamData.UserProgram = Program(u"X", 1);
  LoadUserProg(5, Drawing);
  EXPECT_TRUE(CamData.UserProgram.empty());

  // A program without its sections is none, not one macro of defaults
  // that would compile.
  CamData.UserProgram = Program(u"X", 1);
  try {
    LoadUserProg(7, Drawing);
    ADD_FAILURE() << "no error";
  } catch (const ECamFileError& e) {
    EXPECT_EQ(e.Message(), u"Drawing file \"" + Drawing + u"\": the section [PrgNo7] is missing");
  }
  EXPECT_TRUE(CamData.UserProgram.empty());
}

TEST_F(UserProgramsTest, DeletingAProgramRenumbersTheLaterOnes) {
  CamData.ProgNames.emplace();
  for (int k = 0; k < 12; ++k) {
    CamData.ProgNames->push_back(u"Prog" + IntToStr(k));
    CamData.UserProgram = Program(u"Prog" + IntToStr(k), 1 + k % 3);
    SaveUserProg(k, Drawing);
  }
  CamData.UserProgBoxText = u"Prog3";
  SaveUserProgList(Drawing);

  DeleteUserProg(u"Prog1", Drawing);
  ASSERT_EQ(CamData.ProgNames->size(), 11u);
  EXPECT_EQ((*CamData.ProgNames)[1], u"Prog2");

  // Only the sections of programs 0 .. 10 are left, the old 1 gone.
  int progSections = 0;
  for (const String& s : Sections()) {
    if (s.rfind(u"PrgNo", 0) == 0) ++progSections;
    EXPECT_NE(s, u"PrgNo11") << "nothing stays behind under the last number";
  }
  // 12 programs of 1, 2, 3, 1, ... macros, program 1 (two macros) removed.
  EXPECT_EQ(progSections, 11 + (4 * 1 + 4 * 2 + 4 * 3) - 2);

  LoadUserProgList(Drawing);
  EXPECT_EQ(CamData.ProgNames->size(), 11u);
  EXPECT_EQ(CamData.UserProgBoxText, u"Prog3");
  for (int k = 0; k < 11; ++k) {
    const int old = k == 0 ? 0 : k + 1;
    EXPECT_EQ((*CamData.ProgNames)[k], u"Prog" + IntToStr(old));
    LoadUserProg(k, Drawing);
    ASSERT_EQ(CamData.UserProgram.size(), size_t(1 + old % 3)) << k;
    EXPECT_EQ(CamData.UserProgram.back().Caption, u"Prog" + IntToStr(old) + u" macro " + IntToStr(old % 3));
  }

  // An unknown name changes nothing.
  const std::string before = Files.Read("shaft.dw1");
  DeleteUserProg(u"prog2", Drawing);
  EXPECT_EQ(Files.Read("shaft.dw1"), before);
}

// The list as saved after a deletion holds the names left and no more:
// the last name's old key would be a name beyond the count. Down to none.
TEST_F(UserProgramsTest, DeletingAProgramLeavesNoNameBeyondTheCount) {
  LoadUserProgList(Drawing);
  struct Case {
    const char16_t* deleted;
    std::vector<String> keys;   // of the list's section, in the file's order
  };
  const Case cases[] = {
      {u"Rough", {u"count", u"current", u"Prog0"}},
      {u"Finish", {u"count", u"current"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.deleted));
    DeleteUserProg(c.deleted, Drawing);
    TIniFile ini(Drawing);
    TStringList list;
    ini.ReadSection(u"UserProgs", &list);
    std::vector<String> keys;
    for (Integer i = 0; i < list.Count(); ++i) keys.push_back(list.Strings(i));
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(ini.ReadInteger(u"UserProgs", u"count", -1), Integer(c.keys.size()) - 2);
  }
  // What stays of the file reads back without a fault.
  LoadUserProgList(Drawing);
  EXPECT_TRUE(CamData.ProgNames->empty());
}

TEST_F(UserProgramsTest, ErasingLeavesProgramsWithTheSameLeadingDigits) {
  for (int k : {1, 12}) {
    CamData.UserProgram = Program(u"P", 2);
    SaveUserProg(k, Drawing);
  }
  EraseUserProgSections(1, Drawing);
  const std::vector<String> s = Sections();
  for (const char16_t* gone : {u"PrgNo1", u"PrgNo1Macro0", u"PrgNo1Macro1"})
    EXPECT_EQ(std::count(s.begin(), s.end(), String(gone)), 0) << ToUtf8(gone);
  for (const char16_t* kept : {u"PrgNo12", u"PrgNo12Macro0", u"PrgNo12Macro1", u"PrgNo0Macro0"})
    EXPECT_EQ(std::count(s.begin(), s.end(), String(kept)), 1) << ToUtf8(kept);
}

TEST_F(UserProgramsTest, AnEmptyNameKeepsItsSlot) {
  TIniFile ini(Drawing);
  ini.WriteInteger(u"UserProgs", u"count", 3);
  ini.WriteString(u"UserProgs", u"Prog1", u"");
  ini.WriteString(u"UserProgs", u"Prog2", u"Third");
  CamData.UserProgram = Program(u"Third", 3);
  SaveUserProg(2, Drawing);

  LoadUserProgList(Drawing);
  ASSERT_EQ(CamData.ProgNames->size(), 3u);
  const Integer k = FindUserProg(u"Third");
  EXPECT_EQ(k, 2);
  LoadUserProg(k, Drawing);
  EXPECT_EQ(CamData.UserProgram.size(), 3u);

  TStringList combo;
  combo.Add(u"stale");
  FillUserProgCombo(&combo);
  ASSERT_EQ(combo.Count(), 2);
  EXPECT_EQ(combo.Strings(0), u"Rough");
  EXPECT_EQ(combo.Strings(1), u"Third");
  FillUserProgCombo(nullptr);

  // Deleting the first program moves "Third" onto number 1 with its sections.
  DeleteUserProg(u"Rough", Drawing);
  LoadUserProgList(Drawing);
  EXPECT_EQ(FindUserProg(u"Third"), 1);
  LoadUserProg(1, Drawing);
  EXPECT_EQ(CamData.UserProgram.size(), 3u);
}

// A damaged count or whole number is told with its line, and the rest of
// the program, or of the list, is kept: what the file holds is read as if
// the count had been sound.
TEST_F(UserProgramsTest, DamagedCountsAreToldWithTheirLineAndTheRestKept) {
  struct Case {
    const char16_t *section, *key, *value, *why;
    bool list;  // damage in the name list, not in program 0
  };
  const Case cases[] = {
      {u"UserProgs", u"count", u"2000000000", u"not a count in 0..10000", true},
      {u"UserProgs", u"count", u"-3", u"not a count in 0..10000", true},
      {u"UserProgs", u"count", u"many", u"not a count in 0..10000", true},
      {u"UserProgs", u"count", u"0x2", u"not a count in 0..10000", true},
      {u"UserProgs", u"count", u"$2", u"not a count in 0..10000", true},
      {u"PrgNo0", u"MacroCount", u"99999999", u"not a count in -1..9999", false},
      {u"PrgNo0", u"MacroCount", u"-2", u"not a count in -1..9999", false},
      {u"PrgNo0", u"MacroCount", u"-", u"not a count in -1..9999", false},
      {u"PrgNo0", u"MacroCount", u"", u"it holds no value", false},
      {u"PrgNo0Macro0", u"CLcount", u"", u"it holds no value", false},
      {u"PrgNo0", u"MacroCount", u"0x0", u"not a count in -1..9999", false},
      // Counts a file of this size cannot hold: each entry needs keys of its own.
      {u"PrgNo0", u"MacroCount", u"9999", u"more macros than the file has sections", false},
      {u"PrgNo0Macro0", u"CLcount", u"1e9", u"not a count in -1..9999", false},
      {u"PrgNo0Macro0", u"CLcount", u"$1", u"not a count in -1..9999", false},
      {u"PrgNo0Macro0", u"CLcount", u"9999", u"more entries than the section holds", false},
      {u"PrgNo0Macro0", u"CLinecount", u"9999", u"more entries than the section holds", false},
      {u"PrgNo0Macro0", u"Helpcount", u"40000000", u"not a count in 0..10000", false},
      {u"PrgNo0Macro0", u"Helpcount", u"500", u"more entries than the section holds", false},
      {u"PrgNo0Macro0", u"Helpcount", u"\uFF12", u"not a count in 0..10000", false},
      {u"PrgNo0Macro0", u"Prim_Idx", u"0x0", u"not a count in", false},
      {u"PrgNo0Macro0", u"Prim_Idx", u"first", u"not a count in", false},
      {u"PrgNo0Macro0", u"Prim_Idx", u"0abc", u"not a count in", false},
      // Sound numbers that are not what the file holds: fewer would drop
      // parameters, more would add lines that are not there.
      {u"PrgNo0Macro0", u"CLcount", u"0", u"it counts 1, and the file holds 2", false},
      {u"PrgNo0Macro0", u"CLcount", u"-1", u"it counts 0, and the file holds 2", false},
      {u"PrgNo0Macro0", u"Helpcount", u"5", u"it counts 5, and the file holds 2", false},
      {u"PrgNo0Macro0", u"Helpcount", u"1", u"it counts 1, and the file holds 2", false},
      {u"PrgNo0Macro0", u"CLinecount", u"3", u"it counts 3, and the file holds 1", false},
      {u"UserProgs", u"count", u"3", u"it counts 3, and the file holds 2", true},
  };
  LoadUserProgList(Drawing);
  const std::vector<String> names = *CamData.ProgNames;
  LoadUserProg(0, Drawing);
  const oITMItems whole = CamData.UserProgram;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.key) + u"=" + c.value));
    std::filesystem::remove(ToUtf8(Drawing));
    std::filesystem::copy_file(KESTRANE_FIXTURES "/cam/shaft.dw1", ToUtf8(Drawing));
    TIniFile(Drawing).WriteString(c.section, c.key, c.value);
    CamData.ProgNames = std::vector<String>{u"old"};
    CamData.UserProgram = Program(u"old", 2);
    try {
      if (c.list)
        LoadUserProgList(Drawing);
      else
        LoadUserProg(0, Drawing);
      ADD_FAILURE() << "no error";
    } catch (const ECamFileError& e) {
      const String m = e.Message();
      EXPECT_NE(m.find(u"Drawing file \"" + Drawing + u"\", line "), String::npos) << ToUtf8(m);
      EXPECT_NE(m.find(String(u"section [") + c.section + u"], key " + c.key + u"=" + ShownInput(String(c.value)) +
                       u": " + c.why),
                String::npos)
          << ToUtf8(m);
      // The line named is the key's.
      const size_t at = m.find(u", line ") + 7;
      const Integer line = StrToInt(m.substr(at, m.find(u',', at) - at));
      const std::string text = Files.Read("shaft.dw1");
      size_t from = 0;
      for (Integer k = 1; k < line; ++k) from = text.find('\n', from) + 1;
      EXPECT_EQ(text.substr(from, text.find('\n', from) - from).rfind(ToUtf8(c.key) + "=", 0), 0u);
    }
    // Kept: what the file holds, as a sound count would have read it.
    if (c.list) {
      EXPECT_EQ(*CamData.ProgNames, names);
      continue;
    }
    ASSERT_EQ(CamData.UserProgram.size(), whole.size());
    const oITMItem& m = CamData.UserProgram[0];
    EXPECT_EQ(m.Caption, whole[0].Caption);
    EXPECT_EQ(m.Primary_Index, 0);
    EXPECT_EQ(m.Help, whole[0].Help);
    EXPECT_EQ(m.CLine, whole[0].CLine);
    EXPECT_EQ(m.CL.size(), whole[0].CL.size());
    if (m.CL.size() != whole[0].CL.size()) continue;
    for (size_t n = 0; n < m.CL.size(); ++n) {
      EXPECT_EQ(m.CL[n].Name, whole[0].CL[n].Name);
      EXPECT_EQ(m.CL[n].Value, whole[0].CL[n].Value);
    }
  }
  // A no-break space in front of a sound number is damage, and shows.
  TIniFile(Drawing).WriteString(u"PrgNo0Macro0", u"Prim_Idx", u"\u00A012");
  try {
    LoadUserProg(0, Drawing);
    ADD_FAILURE() << "no error";
  } catch (const ECamFileError& e) {
    EXPECT_NE(e.Message().find(u"key Prim_Idx=<U+00A0>12: "), String::npos) << ToUtf8(e.Message());
  }
}

// Every key of a program's sections is read as strictly as the drawing's
// own lines: a flag that is not 0 or 1, a control character at the edge of
// a value or inside it, and a key given twice are each told with their line
// and damage the parameter they belong to, whatever the value reads as; the
// rest of the program is kept, and opening the drawing tells the same.
TEST_F(UserProgramsTest, EveryKeyOfAProgramIsReadAsStrictlyAsTheDrawingsOwnLines) {
  const struct {
    const char *from, *to;
    const char16_t* told;
  } cases[] = {
      {"CL0IsEmpty=0", "CL0IsEmpty=", u"line 60, section [PrgNo0Macro0], key CL0IsEmpty=: it holds no value"},
      {"CL0IsEmpty=0", "CL0IsEmpty=I", u"line 60, section [PrgNo0Macro0], key CL0IsEmpty=I: not 0 or 1"},
      {"CL0IsEmpty=0", "CL0IsEmpty=true", u"key CL0IsEmpty=true: not 0 or 1"},
      {"CL0IsEmpty=0", "CL0IsEmpty=01", u"key CL0IsEmpty=01: not 0 or 1"},
      {"CL0MustBe=1", "CL0MustBe=", u"line 59, section [PrgNo0Macro0], key CL0MustBe=: it holds no value"},
      {"CL0MustBe=1", "CL0MustBe=x", u"key CL0MustBe=x: not 0 or 1"},
      {"CL0Max=5", "CL0Max=5\x01", u"line 57 (\"CL0Max=5?\"): the control character 0x01"},
      {"CL0Value=0,25", "CL0Value=\x01" "0,25", u"line 55 (\"CL0Value=?0,25\"): the control character 0x01"},
      {"CL0Value=0,25", "CL0Value=0,25\x1b", u"line 55 (\"CL0Value=0,25?\"): the control character 0x1B"},
      {"CL0Value=0,25", "CL0Value=0\x7f,25", u"the control character 0x7F"},
      {"CL0Caption=Depth", "CL0Caption=De\x1bpth", u"line 51 (\"CL0Caption=De?pth\"): the control character 0x1B"},
      {"CL0Value=0,25", "CL0Value=0,25\r\nCL0Value=7",
       u"line 56 gives the key CL0Value of the section [PrgNo0Macro0] again (first at line 55)"},
      {"CL0Value=0,25", "CL0Value=7\r\nCL0Value=0,25", u"line 56 gives the key CL0Value of the section"},
      {"CL0IsEmpty=0", "CL0IsEmpty=0\r\ncl0isempty=1", u"line 61 gives the key cl0isempty of the section"},
  };
  const std::string fixture = ReadFixture();
  LoadUserProg(0, Drawing);
  const oITMItems whole = CamData.UserProgram;
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(whole[0].CL.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = fixture;
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    Files.Write("shaft.dw1", text);
    CamData.UserProgram = Program(u"old", 2);
    try {
      LoadUserProg(0, Drawing);
      ADD_FAILURE() << "no error";
    } catch (const ECamFileError& e) {
      EXPECT_NE(e.Message().find(u"Drawing file \"" + Drawing + u"\", line "), String::npos) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(c.told), String::npos) << ToUtf8(e.Message());
    }
    // The parameter is damaged, never its value read out of the damage;
    // the other parameter and the macro stay as the file holds them.
    // Each case on its own: one that fails leaves the others to run.
    if (CamData.UserProgram.size() != 1 || CamData.UserProgram[0].CL.size() != 2) {
      ADD_FAILURE() << "the program is not kept whole";
      continue;
    }
    const oITMItem& m = CamData.UserProgram[0];
    EXPECT_EQ(m.Caption, whole[0].Caption);
    EXPECT_TRUE(std::isnan(static_cast<double>(m.CL[0].Value)));
    EXPECT_FALSE(m.CL[0].IsEmpty);
    EXPECT_FALSE(ParameterFault(m.CL[0]).empty());
    EXPECT_EQ(m.CL[1].Name, u"T");
    EXPECT_EQ(m.CL[1].Value, whole[0].CL[1].Value);
    // Opening the drawing tells it by the program's name; the other
    // program is whole and not named.
    const std::vector<TProgramDamage> told = UserProgFaults(Drawing);
    EXPECT_EQ(told.size(), 1u);
    if (told.empty()) continue;
    EXPECT_EQ(told[0].Program, u"Rough");
    EXPECT_NE(told[0].Why.find(c.told), String::npos) << ToUtf8(told[0].Why);
  }
  // The writer's flags, and a blank around them, read as written.
  for (const char* flags : {"CL0MustBe=0\r\nCL0IsEmpty=1", "CL0MustBe= 1 \r\nCL0IsEmpty=0\t"}) {
    SCOPED_TRACE(flags);
    std::string text = fixture;
    text.replace(text.find("CL0MustBe=1\r\nCL0IsEmpty=0"), 25, flags);
    Files.Write("shaft.dw1", text);
    EXPECT_NO_THROW(LoadUserProg(0, Drawing));
    EXPECT_TRUE(UserProgFaults(Drawing).empty());
  }
}

// The list of the programs and a program's head section are read by the
// same rules: a name holding a control character names no program, a name
// or a section given twice is told, and the programs left whole are kept.
TEST_F(UserProgramsTest, TheListAndTheHeadSectionsAreReadAsStrictly) {
  const struct {
    const char *from, *to;
    const char16_t* told;
    bool list;                     // told by the list, not by the program "Rough"
    std::vector<String> names;     // as the list reads
  } cases[] = {
      {"Prog1=Finish", "Prog1=Fi\x0cnish", u"line 38 (\"Prog1=Fi?nish\"): the control character 0x0C", true,
       {u"Rough", u""}},
      {"Prog1=Finish", "Prog1=Finish\x1b", u"the control character 0x1B", true, {u"Rough", u""}},
      {"Prog1=Finish", "Prog1=Finish\r\nProg1=Other",
       u"line 39 gives the key Prog1 of the section [UserProgs] again (first at line 38)", true, {u"Rough", u""}},
      {"[PrgNo1]", "[PrgNo0]\r\nInch=0\r\n[PrgNo1]", u"line 72 gives the section [PrgNo0] again (first at line 39)", false,
       {u"Rough", u"Finish"}},
      {"MacroCount=0", "MacroCount=0\x01", u"line 40 (\"MacroCount=0?\"): the control character 0x01", false,
       {u"Rough", u"Finish"}},
  };
  const std::string fixture = ReadFixture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = fixture;
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    Files.Write("shaft.dw1", text);
    try {
      LoadUserProgList(Drawing);
      EXPECT_FALSE(c.list) << "no error";
    } catch (const ECamFileError& e) {
      EXPECT_TRUE(c.list) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(c.told), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(*CamData.ProgNames, c.names);
    const std::vector<TProgramDamage> told = UserProgFaults(Drawing);
    EXPECT_EQ(told.size(), 1u);
    if (!told.empty()) {
      EXPECT_EQ(told[0].Program, c.list ? String() : String(u"Rough"));
      EXPECT_NE(told[0].Why.find(c.told), String::npos) << ToUtf8(told[0].Why);
    }
    // The program keeps its macro whatever its list or head says.
    try {
      LoadUserProg(0, Drawing);
      EXPECT_TRUE(c.list) << "no error";
    } catch (const ECamFileError& e) {
      EXPECT_NE(e.Message().find(c.told), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(CamData.UserProgram.size(), 1u);
    if (!CamData.UserProgram.empty()) EXPECT_EQ(CamData.UserProgram[0].CL.size(), 2u);
  }
  // A fault on every line is worded for the first lines and counted after.
  std::string text = fixture;
  std::string many = "MacroCount=0";
  for (int i = 0; i < 30; ++i) many += "\r\nX=1";
  text.replace(text.find("MacroCount=0"), 12, many);
  Files.Write("shaft.dw1", text);
  try {
    LoadUserProg(0, Drawing);
    ADD_FAILURE() << "no error";
  } catch (const ECamFileError& e) {
    const String m = e.Message();
    EXPECT_NE(m.find(u"line 61 gives the key X of the section [PrgNo0] again (first at line 41)"), String::npos);
    EXPECT_EQ(m.find(u"line 62 gives"), String::npos);
    EXPECT_NE(m.find(u"Drawing file \"" + Drawing + u"\": 9 more such lines in the section [PrgNo0]"), String::npos)
        << ToUtf8(m);
  }
  EXPECT_EQ(CamData.UserProgram.size(), 1u);
}

// A drawing file that holds UTF-8 is UTF-8: a line of it that is not (a
// stray 0xFF, a Latin-1 letter) damages the program it belongs to, told with
// its line, and every other line reads as written; "Rough Ø50" stays that.
// A save of the drawing or of another program writes the damaged line back
// as it stands, so the damage is told again, never made into other
// characters. Only a file with no UTF-8 at all is Windows-1250.
TEST_F(UserProgramsTest, ALineThatIsNoUtf8DamagesItsProgramAloneAndIsKeptAsWritten) {
  const struct {
    const char* name;
    const char *from, *to;
    const char16_t* told;          // in the fault, after "line n (" ; empty: nothing told
    bool list;                     // told by the list, not by the program
    std::vector<String> names;     // as the list reads
    String help1;                  // as program 0 reads it
  } cases[] = {
      {"a 0xFF in a help line", "Help1=Second line", "Help1=Second line\xFF", u"line 49 (\"Help1=Second line\uFFFD\"): ",
       false, {u"Rough \u00D850", u"Finish"}, u"Second line\uFFFD"},
      {"a Latin-1 letter in a help line", "Help1=Second line", "Help1=Second lin\xE9", u"line 49 (\"Help1=Second lin\uFFFD\"): ",
       false, {u"Rough \u00D850", u"Finish"}, u"Second lin\uFFFD"},
      {"a Latin-1 letter in a name", "Prog1=Finish", "Prog1=Fini\xE9h", u"line 38 (\"Prog1=Fini\uFFFDh\"): ", true,
       {u"Rough \u00D850", u"Fini\uFFFDh"}, u"Second line"},
      {"a sequence cut short in a caption", "Caption=Rough turning", "Caption=Rough turning \xC3",
       u"line 42 (\"Caption=Rough turning \uFFFD\"): ", false, {u"Rough \u00D850", u"Finish"}, u"Second line"},
  };
  std::string fixture = ReadFixture();
  fixture.replace(fixture.find("Prog0=Rough"), 11, "Prog0=Rough \xC3\x98" "50");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = fixture;
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    Files.Write("shaft.dw1", text);
    const String told = String(c.told) + u"it holds bytes that are no UTF-8 while the file is UTF-8: the line is damaged";
    try {
      LoadUserProgList(Drawing);
      EXPECT_FALSE(c.list) << "no error";
    } catch (const ECamFileError& e) {
      EXPECT_TRUE(c.list) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(told), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(*CamData.ProgNames, c.names);
    const std::vector<TProgramDamage> damaged = UserProgFaults(Drawing);
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].Program, c.list ? String() : c.names[0]);
    EXPECT_NE(damaged[0].Why.find(u"Drawing file \"" + Drawing + u"\", " + told), String::npos) << ToUtf8(damaged[0].Why);
    try {
      LoadUserProg(0, Drawing);
      EXPECT_TRUE(c.list) << "no error";
    } catch (const ECamFileError& e) {
      EXPECT_NE(e.Message().find(told), String::npos) << ToUtf8(e.Message());
    }
    ASSERT_EQ(CamData.UserProgram.size(), 1u);
    EXPECT_EQ(CamData.UserProgram[0].Help, (std::vector<String>{u"Turns the contour.", c.help1}));
    // Saved again, by the CAM centre (another program) and by the drawing:
    // the damaged line stays as written, the rest too.
    CamData.UserProgram = Program(u"Finish", 1);
    SaveUserProg(1, Drawing);
    TDrawSetup setup;
    TDrawCurve dc(&setup, nullptr, 10, 10, 600, 400, false, 0);
    bool inch = false;
    dc.LoadFromFile(Drawing, inch);
    dc.SaveToFile(Drawing);
    const std::string saved = Files.Read("shaft.dw1");
    EXPECT_NE(saved.find(std::string(c.to) + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("Prog0=Rough \xC3\x98" "50\r\n"), std::string::npos);
    EXPECT_EQ(UserProgFaults(Drawing).size(), 1u) << "told again";
  }
  // A file the earlier versions wrote holds no UTF-8: Windows-1250, whole.
  std::string old = ReadFixture();
  old.replace(old.find("Prog0=Rough"), 11, "Prog0=Rough \x9Elu\x9D");
  old.replace(old.find("Help1=Second line"), 17, "Help1=\xE8\xE1ra");
  Files.Write("shaft.dw1", old);
  LoadUserProgList(Drawing);
  EXPECT_EQ(*CamData.ProgNames, (std::vector<String>{u"Rough \u017Elu\u0165", u"Finish"}));
  LoadUserProg(0, Drawing);
  ASSERT_EQ(CamData.UserProgram.size(), 1u);
  EXPECT_EQ(CamData.UserProgram[0].Help[1], u"\u010D\u00E1ra");
  EXPECT_TRUE(UserProgFaults(Drawing).empty());
}

// A program named beyond the list's count whose section is there is a
// program all the same: the count is told, the program listed, and a
// deletion then keeps it. A name left behind beyond the count without its
// section (as earlier versions left the list on deleting) is no program.
TEST_F(UserProgramsTest, AProgramBeyondTheCountIsToldAndKept) {
  const struct {
    const char* name;
    const char *from, *to;
    const char16_t* told;  // empty: nothing told
    std::vector<String> names;
  } cases[] = {
      {"count 1 of two programs", "count=2", "count=1", u"key count=1: it counts 1, and the file holds 2",
       {u"Rough", u"Finish"}},
      {"count 0 of two programs", "count=2", "count=0", u"key count=0: it counts 0, and the file holds 2",
       {u"Rough", u"Finish"}},
      {"a name left behind without its section", "[PrgNo1]\r\nMacroCount=-1\r\n", "", nullptr, {u"Rough"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = ReadFixture();
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    if (!c.told) text.replace(text.find("count=2"), 7, "count=1");
    Files.Write("shaft.dw1", text);
    try {
      LoadUserProgList(Drawing);
      EXPECT_FALSE(c.told) << "no error";
    } catch (const ECamFileError& e) {
      ASSERT_TRUE(c.told) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(u"line 35, section [UserProgs], " + String(c.told)), String::npos)
          << ToUtf8(e.Message());
    }
    EXPECT_EQ(*CamData.ProgNames, c.names);
    const std::vector<TProgramDamage> damaged = UserProgFaults(Drawing);
    EXPECT_EQ(damaged.size(), c.told ? 1u : 0u);
    if (c.told && !damaged.empty()) {
      EXPECT_EQ(damaged[0].Program, String());
      EXPECT_NE(damaged[0].Why.find(c.told), String::npos) << ToUtf8(damaged[0].Why);
    }
    if (!c.told) continue;
    // Deleting the first keeps the second, renumbered, and its name.
    DeleteUserProg(u"Rough", Drawing);
    LoadUserProgList(Drawing);
    EXPECT_EQ(*CamData.ProgNames, std::vector<String>{u"Finish"});
    EXPECT_EQ(CamData.UserProgBoxText, u"Finish");
    EXPECT_EQ(Sections(), (std::vector<String>{u"Common", u"RAWdata", u"UserProgs", u"PrgNo0"}));
    EXPECT_TRUE(UserProgFaults(Drawing).empty());
  }
}

// A parameter's real is read as strictly as the drawing's numbers. One that
// is not a number written as digits with at most one decimal point damages
// that parameter only: the rest of the program is kept, the parameter holds
// no number (which the compilation refuses until a value is typed), and the
// error names the file's line of each such value.
TEST_F(UserProgramsTest, ADamagedValueDamagesItsParameterAndKeepsTheRest) {
  const String nines(400, u'9');
  const struct {
    const char16_t *key, *value, *why;
  } cases[] = {
      {u"CL0Value", u"2.5e1", u"is written with an exponent"},
      {u"CL0Value", u"1e400", u"is written with an exponent"},
      {u"CL0Value", u"0.5abc", u"is not a number written as digits with at most one decimal point"},
      {u"CL0Value", u"4O", u"is not a number"},
      {u"CL0Value", u"nan", u"is not a number"},
      // Non-numbers that hold a digit are no more a number than "NaN".
      {u"CL0Value", u"1.#QNAN", u"is not a number"},
      {u"CL0Min", u"-1.#IND", u"is not a number"},
      {u"CL0Max", u"inf", u"is not a number"},
      {u"CL0Value", nines.c_str(), u"not a finite number"},
      // Empty is no value of 0: a depth of 0 would compile, and a bound of
      // 0 would switch the range check off.
      {u"CL0Value", u"", u"it holds no value"},
      {u"CL0Min", u"", u"it holds no value"},
      {u"CL0Max", u"", u"it holds no value"},
      {u"CL0ValueLongint", u"", u"it holds no value"},
      {u"CL0ValueLongint", u"1.5", u"not a 32-bit integer"},
      {u"CL0ValueLongint", u"99999999999", u"not a 32-bit integer"},
  };
  LoadUserProg(0, Drawing);
  const oITMItems whole = CamData.UserProgram;
  ASSERT_FALSE(whole.empty());
  ASSERT_FALSE(whole[0].CL.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.key) + u"=" + c.value));
    std::filesystem::remove(ToUtf8(Drawing));
    std::filesystem::copy_file(KESTRANE_FIXTURES "/cam/shaft.dw1", ToUtf8(Drawing));
    TIniFile(Drawing).WriteString(u"PrgNo0Macro0", c.key, c.value);
    CamData.UserProgram = Program(u"old", 2);
    try {
      LoadUserProg(0, Drawing);
      ADD_FAILURE() << "no error";
    } catch (const ECamFileError& e) {
      const String m = e.Message();
      EXPECT_NE(m.find(u"Drawing file \"" + Drawing + u"\", line "), String::npos) << ToUtf8(m);
      EXPECT_NE(m.find(u"section [PrgNo0Macro0], key " + String(c.key) + u"=" + ShownInput(String(c.value)) + u": " +
                       c.why),
                String::npos)
          << ToUtf8(m);
      // The line named is the key's.
      const size_t at = m.find(u", line ") + 7;
      const Integer line = StrToInt(m.substr(at, m.find(u',', at) - at));
      const std::string text = Files.Read("shaft.dw1");
      size_t from = 0;
      for (Integer k = 1; k < line; ++k) from = text.find('\n', from) + 1;
      EXPECT_EQ(text.substr(from, text.find('\n', from) - from).rfind(ToUtf8(c.key) + "=", 0), 0u);
    }
    // Kept: every macro and every other parameter as the file holds them.
    ASSERT_EQ(CamData.UserProgram.size(), whole.size());
    EXPECT_EQ(CamData.UserProgram[0].Caption, whole[0].Caption);
    const oCLine& p = CamData.UserProgram[0].CL[0];
    EXPECT_TRUE(std::isnan(static_cast<double>(p.Value)));
    EXPECT_FALSE(p.IsEmpty);
    EXPECT_FALSE(ParameterFault(p).empty());
    EXPECT_EQ(p.Caption, whole[0].CL[0].Caption);
  }
  Files.Write("shaft.dw1", ReadFixture());
  // The writer's own form reads back as written.
  for (const char16_t* written : {u"25.0", u"-0.0590551181102362", u"1,5", u" 7 "}) {
    SCOPED_TRACE(ToUtf8(written));
    TIniFile(Drawing).WriteString(u"PrgNo0Macro0", u"CL0Value", written);
    EXPECT_NO_THROW(LoadUserProg(0, Drawing));
    EXPECT_FALSE(std::isnan(static_cast<double>(CamData.UserProgram[0].CL[0].Value)));
  }
}

// Keys the writer always writes that the file no longer holds damage the
// parameters that lack them, each told with the line of its section, and
// the rest is kept as the file holds it. A key taken out damages its
// parameter alone. The drawing cut to three quarters, inside the first
// program's CL0MustBe: "Cut" is no longer known to be mandatory and the
// second parameter lost every key, so both are damaged and told; the second
// program lost its section and is none, not one blank macro.
TEST_F(UserProgramsTest, AProgramLackingKeysIsDamagedWhereItLacksThem) {
  const std::string whole = ReadFixture();
  LoadUserProg(0, Drawing);
  const oITMItems sound = CamData.UserProgram;
  ASSERT_EQ(sound.size(), 1u);
  ASSERT_EQ(sound[0].CL.size(), 2u);
  const auto without = [&](const char* key) {
    std::string text = whole;
    const size_t at = text.find(std::string("\r\n") + key + "=");
    EXPECT_NE(at, std::string::npos) << key;
    if (at != std::string::npos) text.erase(at, text.find("\r\n", at + 2) - at);
    return text;
  };
  const std::string frame = "Drawing file \"" + ToUtf8(Drawing) + "\", line 41, section [PrgNo0Macro0]: the key ";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> told;  // the message whole, or with `cut` the parts it holds
    bool cut;  // the file cut short: the second parameter and program lost too
  } cases[] = {
      {"no CL0Value", without("CL0Value"), {frame + "CL0Value is missing"}, false},
      {"no CL0Max", without("CL0Max"), {frame + "CL0Max is missing"}, false},
      {"no CL0ValueLongint", without("CL0ValueLongint"), {frame + "CL0ValueLongint is missing"}, false},
      {"no CL0MustBe", without("CL0MustBe"), {frame + "CL0MustBe is missing"}, false},
      {"no CL0IsEmpty", without("CL0IsEmpty"), {frame + "CL0IsEmpty is missing"}, false},
      {"cut to three quarters", whole.substr(0, whole.size() * 3 / 4),
       {"section [PrgNo0Macro0]: the key CL0MustBe is missing", "section [PrgNo0Macro0]: the key CL1Value is missing"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files.Write("shaft.dw1", c.text);
    CamData.UserProgram = Program(u"old", 2);
    try {
      LoadUserProg(0, Drawing);
      ADD_FAILURE() << "no error";
    } catch (const ECamFileError& e) {
      const std::string m = ToUtf8(e.Message());
      if (!c.cut) {
        EXPECT_EQ(m, c.told.front());
      }
      for (const std::string& part : c.told) EXPECT_NE(m.find(part), std::string::npos) << m;
    }
    ASSERT_EQ(CamData.UserProgram.size(), sound.size());
    const oITMItem& m = CamData.UserProgram[0];
    EXPECT_EQ(m.Caption, sound[0].Caption);
    ASSERT_EQ(m.CL.size(), sound[0].CL.size());
    EXPECT_EQ(m.CL[0].Name, u"Cut");
    EXPECT_FALSE(ParameterFault(m.CL[0]).empty());
    if (c.cut) {
      EXPECT_FALSE(ParameterFault(m.CL[1]).empty());
      CamData.UserProgram = Program(u"old", 1);
      EXPECT_THROW(LoadUserProg(1, Drawing), ECamFileError);
      EXPECT_TRUE(CamData.UserProgram.empty());
    } else {
      EXPECT_TRUE(std::isnan(static_cast<double>(m.CL[0].Value)));
      EXPECT_EQ(double(m.CL[1].Value), double(sound[0].CL[1].Value));
    }
  }
}

// A damaged count or value is told in the language's words: the frame that
// names the file, section and key, and each reason.
TEST_F(UserProgramsTest, ADamagedKeyIsToldInTheLanguagesWords) {
  const TMessagesFileKept kept;
  const String translated = Files.Write("messages.msg",
                                        "[Messages]\n"
                                        "Message738=keine 32-Bit-Ganzzahl\n"
                                        "Message739=mehr Makros als Abschnitte\n"
                                        "Message878=Zeichnung \"%s\", Zeile %d, Abschnitt [%s], Schlüssel %s=%s: %s\n"
                                        "Message797=keine Anzahl in %d..%d\n"
                                        "Message798=keine endliche Zahl\n"
                                        "Message799=mehr Einträge, als der Abschnitt hält\n");
  const struct {
    const char16_t *section, *key, *value;
    bool list;
    const char16_t* line;               // of the key in the file
    const char16_t *english, *german;   // the reason, after "key=value: "
  } cases[] = {
      {u"UserProgs", u"count", u"many", true, u"35", u"count=many: not a count in 0..10000", u"count=many: keine Anzahl in 0..10000"},
      {u"PrgNo0Macro0", u"Helpcount", u"500", false, u"47", u"Helpcount=500: more entries than the section holds",
       u"Helpcount=500: mehr Einträge, als der Abschnitt hält"},
      {u"PrgNo0Macro0", u"CL0ValueLongint", u"99999999999", false, u"58", u"CL0ValueLongint=99999999999: not a 32-bit integer",
       u"CL0ValueLongint=99999999999: keine 32-Bit-Ganzzahl"},
      {u"PrgNo0", u"MacroCount", u"9999", false, u"40", u"MacroCount=9999: more macros than the file has sections",
       u"MacroCount=9999: mehr Makros als Abschnitte"},
  };
  for (bool german : {false, true}) {
    SetMessagesFile(german ? translated : String());
    for (const auto& c : cases) {
      SCOPED_TRACE(ToUtf8(String(c.key) + (german ? u", translated" : u"")));
      std::filesystem::remove(ToUtf8(Drawing));
      std::filesystem::copy_file(KESTRANE_FIXTURES "/cam/shaft.dw1", ToUtf8(Drawing));
      TIniFile(Drawing).WriteString(c.section, c.key, c.value);
      try {
        if (c.list)
          LoadUserProgList(Drawing);
        else
          LoadUserProg(0, Drawing);
        ADD_FAILURE() << "no error";
      } catch (const ECamFileError& e) {
        const String frame = german ? u"Zeichnung \"" + Drawing + u"\", Zeile " + c.line + u", Abschnitt [" +
                                          c.section + u"], Schlüssel "
                                    : u"Drawing file \"" + Drawing + u"\", line " + c.line + u", section [" +
                                          c.section + u"], key ";
        EXPECT_EQ(ToUtf8(e.Message()), ToUtf8(frame + (german ? c.german : c.english)));
      }
    }
  }
}

TEST_F(UserProgramsTest, RenamingSectionsKeepsTheirKeys) {
  RenameIniSection(u"PrgNo0Macro0", u"Moved", Drawing);
  EXPECT_EQ(Key(u"Moved", u"Caption"), u"Rough turning");
  EXPECT_EQ(Key(u"PrgNo0Macro0", u"Caption"), u"<missing>");

  // Section names compare without regard to case, here as everywhere.
  TIniFile(Drawing).WriteString(u"prgno9", u"MacroCount", u"0");
  RenameIniSection(u"PrgNo9", u"PrgNo8", Drawing);
  EXPECT_EQ(Key(u"PrgNo8", u"MacroCount"), u"0");

  RenameIniSection(u"A", u"B", Files.Path("missing.dw1"));
  EXPECT_FALSE(std::filesystem::exists(ToUtf8(Files.Path("missing.dw1"))));
}

TEST_F(UserProgramsTest, ProgramsSurviveADrawingSave) {
  LoadUserProgList(Drawing);
  CamData.ProgNames->push_back(u"Third");
  CamData.UserProgram = Program(u"Third", 2);
  SaveUserProg(2, Drawing);
  SaveUserProgList(Drawing);

  TDrawSetup setup;
  TDrawCurve dc(&setup, nullptr, 10, 10, 600, 400, false, 0);
  bool inch = false;
  dc.LoadFromFile(Drawing, inch);
  dc.SaveToFile(Drawing);
  dc.SaveToFile(Drawing);

  CamData = TCamData();
  LoadUserProgList(Drawing);
  EXPECT_EQ(*CamData.ProgNames, std::vector<String>({u"Rough", u"Finish", u"Third"}));
  LoadUserProg(0, Drawing);
  ASSERT_EQ(CamData.UserProgram.size(), 1u);
  EXPECT_EQ(CamData.UserProgram[0].Help.size(), 2u);
  LoadUserProg(2, Drawing);
  ASSERT_EQ(CamData.UserProgram.size(), 2u);
  EXPECT_EQ(CamData.UserProgram[1].Caption, u"Third macro 1");

  // And a program added after the save lands in the file the next save carries.
  CamData.ProgNames->push_back(u"Fourth");
  CamData.UserProgram = Program(u"Fourth", 1);
  SaveUserProg(3, Drawing);
  SaveUserProgList(Drawing);
  dc.SaveToFile(Drawing);
  LoadUserProgList(Drawing);
  EXPECT_EQ(CamData.ProgNames->size(), 4u);
  LoadUserProg(3, Drawing);
  ASSERT_EQ(CamData.UserProgram.size(), 1u);
  EXPECT_EQ(CamData.UserProgram[0].Caption, u"Fourth macro 0");
}

}  // namespace
