// The settings record: defaults, the two settings files, the write and read
// round trip, and the values that come from older or damaged files.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "classlib/SysUtils.h"
#include "core/Enviroment.h"
#include "core/TextNum.h"
#include "platform/AtomicFile.h"
#include "support/TestEnvironment.h"

namespace {

String U(const std::string& s) { return FromUtf8(s); }

// Every field that differs, by name; empty when the records agree.
std::string Differences(const oEnviroment& a, const oEnviroment& b) {
  std::ostringstream out;
  auto text = [&](const char* name, const String& x, const String& y) {
    if (x != y) out << name << ": '" << ToUtf8(x) << "' vs '" << ToUtf8(y) << "'\n";
  };
  auto num = [&](const char* name, auto x, auto y) {
    if (x != y) out << name << ": " << static_cast<long double>(x) << " vs " << static_cast<long double>(y) << "\n";
  };
#define T(f) text(#f, a.f, b.f)
#define N(f) num(#f, a.f, b.f)
  T(ProgPath); T(LastModiFilePath); T(IniFileName); T(File0);
  for (int i = 0; i < 10; ++i) text(("File" + std::to_string(i + 1)).c_str(), a.Files[i], b.Files[i]);
  T(ITMFilePath); T(POSFilePath); T(PostProcessorsName); T(Language);
  N(AskWhenOverwritting); N(AutoSaveYesNo); N(AutoSaveTime);
  N(ToolW); N(ToolH); N(ToolL); N(ToolT); N(Par);
  N(Units); N(snap); N(DeliPoint);
  N(HorizStep); N(VertStep); N(HorizStepIn); N(VertStepIn); N(HorizStepmm); N(VertStepmm);
  N(ActSpindle); N(ActTail);
  N(ColorPoint); N(ColorCross); N(ColorLine); N(ColorBackground); N(ColorLeftBorder); N(ColorRightBorder);
  N(ColorCenterLine); N(ColorKnife); N(ColorPointKnife); N(ColorSpindlePen);
  N(StyleCenterLine); N(StyleKnife); N(StyleLine);
  for (int i = 0; i < 10; ++i) num(("ColorLayer" + std::to_string(i + 1)).c_str(), a.ColorLayer[i], b.ColorLayer[i]);
  T(RootFolder); T(DebugFolder); T(DrawingsFolder); T(SystemFolder); T(RecycledFolder);
  T(SaveAsProg); T(RunFileProg);
  N(simKnifeTurning); N(simStartZ); N(simStartX); N(simXADist);
  N(simdisplX); N(simdisplA); N(userefpoint); N(krok); N(ColorFirstKnife); N(ColorSecondKnife);
  N(SaveStateOnExit);
#undef T
#undef N
  return out.str();
}

class EnviromentTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = kestrane_test::MakeTempDir("kestrane-settings");
    prog_ = U(dir_ + "/bin/");
    std::filesystem::create_directories(dir_ + "/bin");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& path, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The settings of a program in bin/ with this settings file beside it.
  oEnviroment Load(const std::vector<std::string>& lines) {
    Write(dir_ + "/bin/Kestrane.ini", lines);
    oEnviroment env;
    LoadEnvironment(env, u"", prog_ + u"kestrane");
    return env;
  }
  // What a program in bin/ holds with no settings at all.
  oEnviroment Defaults() {
    oEnviroment env;
    env.ProgPath = env.RootFolder = prog_;
    env.IniFileName = prog_ + u"Kestrane.ini";
    env.SystemFolder = prog_ + u"System/";
    env.DebugFolder = prog_ + u"Debug/";
    env.DrawingsFolder = prog_ + u"Drawing/";
    env.RecycledFolder = prog_ + u"Recycled/";
    return env;
  }

  std::string dir_;
  String prog_;
};

TEST_F(EnviromentTest, WithoutFilesEveryKeyHasItsDefault) {
  oEnviroment env;
  env.Language = u"changed";
  LoadEnvironment(env, u"", prog_ + u"kestrane");
  oEnviroment expected = Defaults();
  EXPECT_EQ("", Differences(expected, env));
  // The defaults themselves, as the settings file documents them.
  EXPECT_EQ(u"English", env.Language);
  EXPECT_EQ(clBlue, env.ColorPoint);
  EXPECT_EQ(psDashDot, env.StyleCenterLine);
  EXPECT_EQ(clLime, env.ColorLayer[9]);
  EXPECT_EQ(u"program.cnc", env.SaveAsProg);
  EXPECT_EQ(u"run.sh", env.RunFileProg);
  EXPECT_EQ(-1, env.ActSpindle);
  EXPECT_EQ(104, env.simXADist);
  EXPECT_TRUE(env.SaveStateOnExit);
  EXPECT_TRUE(env.simdisplX);
}

TEST_F(EnviromentTest, EveryKeyComesBackAfterSaving) {
  std::string cfg = dir_ + "/cfg/";
  oEnviroment env = Defaults();
  env.ProgPath = U(cfg);
  env.LastModiFilePath = u"/home/u/last.dw1";
  env.File0 = u"/home/u/zero.dw1";
  for (int i = 0; i < 10; ++i) env.Files[i] = U("/home/u/drawing " + std::to_string(i + 1) + ".dw1");
  env.ITMFilePath = u"/opt/pp/ISO/ISO.itm";
  env.POSFilePath = u"/opt/pp/ISO/ISO.pos";
  env.PostProcessorsName = u"ISO";
  env.Language = u"Deutsch";
  env.AskWhenOverwritting = true;
  env.AutoSaveYesNo = true;
  env.AutoSaveTime = 25;
  env.ToolW = 31; env.ToolH = 500; env.ToolL = -4; env.ToolT = 7; env.Par = 9;
  env.Units = true;
  env.snap = 12;
  env.DeliPoint = 5;
  env.HorizStep = 0.1; env.VertStep = 1.0 / 3; env.HorizStepIn = 0.0625; env.VertStepIn = 1e-7;
  env.HorizStepmm = 2.5; env.VertStepmm = 345.678;
  env.ActSpindle = 3; env.ActTail = -1;
  env.ColorPoint = clRed; env.ColorCross = 0x00123456; env.ColorLine = clNavy; env.ColorBackground = clBlack;
  env.ColorLeftBorder = clAqua; env.ColorRightBorder = clPurple; env.ColorCenterLine = clBtnFace;
  env.ColorKnife = clTeal; env.ColorPointKnife = 0x00ABCDEF; env.ColorSpindlePen = clMaroon;
  env.StyleCenterLine = psDot; env.StyleKnife = psClear; env.StyleLine = psInsideFrame;
  for (int i = 0; i < 10; ++i) env.ColorLayer[i] = 0x00010101 * (i + 1);
  env.SystemFolder = U(dir_ + "/sys/");
  env.DebugFolder = U(dir_ + "/pp/");
  env.DrawingsFolder = U(dir_ + "/my drawings/");
  env.RecycledFolder = U(dir_ + "/bin/");
  env.SaveAsProg = u"out.nc";
  env.RunFileProg = u"send.sh";
  env.simKnifeTurning = 1.25;
  env.simStartZ = -12.5; env.simStartX = 40; env.simXADist = 99.75;
  env.simdisplX = false; env.simdisplA = true; env.userefpoint = true;
  env.krok = 17; env.ColorFirstKnife = 65280; env.ColorSecondKnife = 0;
  // Window placements and other lines of the settings file stay.
  Write(cfg + "Kestrane.ini", {"; kept", "[FMain]", "Left=5", "[General]", "Language=old"});
  ASSERT_TRUE(SaveEnvironment(env));

  // The local file names the settings folder; everything else lives there.
  oEnviroment back;
  LoadEnvironment(back, u"", prog_ + u"kestrane");
  env.RootFolder = env.ProgPath;
  EXPECT_EQ("", Differences(env, back));
  TIniFile local(prog_ + u"Kestrane.ini");
  EXPECT_EQ(U(cfg), local.ReadString(u"Folders", u"ProgPath", u""));
  EXPECT_EQ(u"", local.ReadString(u"General", u"Language", u""));
  std::string file = Read(cfg + "Kestrane.ini");
  EXPECT_NE(std::string::npos, file.find("ColorPoint=clRed\r\n"));
  EXPECT_NE(std::string::npos, file.find("ColorCross=$00123456\r\n"));
  EXPECT_NE(std::string::npos, file.find("StyleLine=5\r\n"));
  EXPECT_NE(std::string::npos, file.find("HorizStep=0.1\r\n"));
  EXPECT_NE(std::string::npos, file.find("simKnifeTurning=1.2500\r\n"));
  EXPECT_NE(std::string::npos, file.find("Units=1\r\n"));
  EXPECT_EQ(0u, file.find("; kept\r\n[FMain]\r\nLeft=5\r\n[General]\r\nLanguage=Deutsch\r\n"));
}

TEST_F(EnviromentTest, WithSaveStateOffOnlyTheTwoKeysAreWritten) {
  oEnviroment env = Defaults();
  env.SaveStateOnExit = false;
  env.Language = u"Deutsch";
  env.AutoSaveTime = 3;
  ASSERT_TRUE(SaveEnvironment(env));
  oEnviroment back;
  LoadEnvironment(back, u"", prog_ + u"kestrane");
  oEnviroment expected = Defaults();
  expected.SaveStateOnExit = false;
  EXPECT_EQ("", Differences(expected, back));
  TIniFile ini(prog_ + u"Kestrane.ini");
  TStringList sections;
  ini.ReadSections(&sections);
  EXPECT_EQ(2, sections.Count());
}

TEST_F(EnviromentTest, TheLocalFileNamesTheSettingsFolder) {
  // No trailing delimiter; the settings folder's own ProgPath is not followed.
  std::string cfg = dir_ + "/cfg";
  Write(cfg + "/Kestrane.ini", {"[Folders]", "ProgPath=" + dir_ + "/elsewhere", "[General]", "Language=Cesky"});
  oEnviroment env = Load({"[Folders]", "ProgPath=" + cfg, "[General]", "Language=Local"});
  EXPECT_EQ(U(cfg + "/"), env.ProgPath);
  EXPECT_EQ(env.ProgPath, env.RootFolder);
  EXPECT_EQ(prog_ + u"Kestrane.ini", env.IniFileName);
  EXPECT_EQ(u"Cesky", env.Language);
  EXPECT_EQ(U(cfg + "/System/"), env.SystemFolder);

  // An explicit local file whose ProgPath is the program's folder is itself
  // the settings file.
  Write(dir_ + "/other.ini", {"[Folders]", "ProgPath=" + ToUtf8(prog_), "[General]", "Language=Other"});
  oEnviroment other;
  LoadEnvironment(other, U(dir_ + "/other.ini"), prog_ + u"kestrane");
  EXPECT_EQ(u"Other", other.Language);
  EXPECT_EQ(U(dir_ + "/other.ini"), other.IniFileName);
}

TEST_F(EnviromentTest, FoldersAlwaysEndWithTheirDelimiter) {
  oEnviroment env = Load({"[Folders]", "SystemFolder=/opt/sys", "DebugFolder=/opt/pp/", "DrawingsFolder=",
                          "RecycledFolder=  /opt/bin  "});
  EXPECT_EQ(u"/opt/sys/", env.SystemFolder);
  EXPECT_EQ(u"/opt/pp/", env.DebugFolder);
  EXPECT_EQ(prog_ + u"Drawing/", env.DrawingsFolder);
  EXPECT_EQ(u"/opt/bin/", env.RecycledFolder);

  // A folder picked without its delimiter while the program ran is written
  // with one.
  env.SystemFolder = u"/data/system";
  env.ProgPath = prog_.substr(0, prog_.size() - 1);
  ASSERT_TRUE(SaveEnvironment(env));
  TIniFile ini(prog_ + u"Kestrane.ini");
  EXPECT_EQ(u"/data/system/", ini.ReadString(u"Folders", u"SystemFolder", u""));
  EXPECT_EQ(prog_, ini.ReadString(u"Folders", u"ProgPath", u""));
}

TEST_F(EnviromentTest, WindowsPathsAreConvertedOrFallBack) {
  oEnviroment env = Load({"[Folders]", "ProgPath=D:\\Cfg", "SystemFolder=X:\\Sys", "DebugFolder=pp\\iso",
                          "DrawingsFolder=\\\\server\\share\\drawings", "SaveAsProg=out\\prog.cnc",
                          "RunFileProg=C:\\tools\\run.bat",
                          "[Files]", "File1=C:\\drawings\\shaft.dw1", "File2=/home/u/disc.dw1",
                          "File3=parts\\disc.dw1", "[Debug]", "POSFilePath=C:\\pp\\ISO.pos"});
  EXPECT_EQ(prog_, env.ProgPath);
  EXPECT_EQ(prog_ + u"System/", env.SystemFolder);
  EXPECT_EQ(u"pp/iso/", env.DebugFolder);
  EXPECT_EQ(prog_ + u"Drawing/", env.DrawingsFolder);
  EXPECT_EQ(u"out/prog.cnc", env.SaveAsProg);
  EXPECT_EQ(u"run.sh", env.RunFileProg);
  EXPECT_EQ(u"", env.Files[0]);
  EXPECT_EQ(u"/home/u/disc.dw1", env.Files[1]);
  EXPECT_EQ(u"parts/disc.dw1", env.Files[2]);
  EXPECT_EQ(u"", env.POSFilePath);
}

// Values out of range are held to what their dialogs offer, so that no
// setting can overflow the arithmetic that uses it.
TEST_F(EnviromentTest, MalformedValuesFallBackToTheirDefaults) {
  struct Case {
    std::string section, line;
    std::function<bool(const oEnviroment&)> check;
  };
  const std::vector<Case> cases = {
      {"Editor", "ColorPoint=$xyz", [](auto& e) { return e.ColorPoint == clBlue; }},
      {"Editor", "ColorPoint=clNoSuchColour", [](auto& e) { return e.ColorPoint == clBlue; }},
      {"Editor", "ColorPoint=clred", [](auto& e) { return e.ColorPoint == clRed; }},
      {"Editor", "ColorPoint=$0000FF00", [](auto& e) { return e.ColorPoint == clLime; }},
      {"Editor", "ColorPoint=$", [](auto& e) { return e.ColorPoint == clBlue; }},
      {"Editor", "ColorLayer3=$0080FF00", [](auto& e) { return e.ColorLayer[2] == 0x0080FF00; }},
      {"Editor", "ColorLayer3=purple", [](auto& e) { return e.ColorLayer[2] == clGreen; }},
      {"Editor", "HorizStep=abc", [](auto& e) { return e.HorizStep == 0.5L; }},
      // A comma is no decimal point: "0,25" is no quarter, "1,000" no 1.
      {"Editor", "HorizStep=0,25", [](auto& e) { return e.HorizStep == 0.5L; }},
      {"Editor", "HorizStep=1,000", [](auto& e) { return e.HorizStep == 0.5L; }},
      {"Editor", "VertStep=+2.5", [](auto& e) { return e.VertStep == 0.5L; }},
      {"Editor", "VertStep=2.5", [](auto& e) { return e.VertStep == 2.5L; }},
      {"Editor", "HorizStep=1,2,3", [](auto& e) { return e.HorizStep == 0.5L; }},
      {"Editor", "VertStepIn=nan", [](auto& e) { return e.VertStepIn == 0.03125L; }},
      {"Editor", "VertStepIn=1e999", [](auto& e) { return e.VertStepIn == 0.03125L; }},
      {"Editor", "DeliPoint=abc", [](auto& e) { return e.DeliPoint == 3; }},
      {"Editor", "snap=300", [](auto& e) { return e.snap == 0; }},
      {"Editor", "snap=-4", [](auto& e) { return e.snap == 0; }},
      {"Editor", "DeliPoint=2000000000", [](auto& e) { return e.DeliPoint == 3; }},
      {"Editor", "DeliPoint=-2147483648", [](auto& e) { return e.DeliPoint == 3; }},
      {"Editor", "DeliPoint=4", [](auto& e) { return e.DeliPoint == 4; }},
      {"Editor", "ActSpindle=-9", [](auto& e) { return e.ActSpindle == -1 && !e.ActSpindleFault.empty(); }},
      {"Editor", "ActTail=70000", [](auto& e) { return e.ActTail == -1 && !e.ActTailFault.empty(); }},
      {"Simulation", "krok=77", [](auto& e) { return e.krok == 10; }},
      {"Simulation", "krok=0", [](auto& e) { return e.krok == 10; }},
      {"Editor", "StyleLine=3", [](auto& e) { return e.StyleLine == psDashDotDot; }},
      {"Editor", "StyleLine=9", [](auto& e) { return e.StyleLine == psSolid; }},
      {"Editor", "StyleCenterLine=258", [](auto& e) { return e.StyleCenterLine == psDashDot; }},
      {"Editor", "StyleCenterLine=x", [](auto& e) { return e.StyleCenterLine == psDashDot; }},
      {"Editor", "ActSpindle=2", [](auto& e) { return e.ActSpindle == 2; }},
      {"Editor", "Units=abc", [](auto& e) { return !e.Units; }},
      {"Editor", "Units=2", [](auto& e) { return !e.Units; }},
      {"ToolPanel", "ToolW=abc", [](auto& e) { return e.ToolW == 29; }},
      {"General", "AutoSaveTime=10 min", [](auto& e) { return e.AutoSaveTime == 10; }},
      {"General", "Language=../../etc", [](auto& e) { return e.Language == u"English"; }},
      {"General", "Language=", [](auto& e) { return e.Language == u"English"; }},
      {"General", "Language=Cesky", [](auto& e) { return e.Language == u"Cesky"; }},
      {"Simulation", "simKnifeTurning=2,5", [](auto& e) { return e.simKnifeTurning == 0; }},
      {"Simulation", "simStartX=12,5", [](auto& e) { return e.simStartX == 0; }},
      {"Simulation", "simStartX=-12.5", [](auto& e) { return e.simStartX == -12.5L; }},
      {"Simulation", "simKnifeTurning= -1.25 ", [](auto& e) { return e.simKnifeTurning == -1.25L; }},
      // Read as written or not at all: "1x5" is no 15, "1O" no 1.
      {"Simulation", "simKnifeTurning=1x5", [](auto& e) { return e.simKnifeTurning == 0; }},
      {"Simulation", "simKnifeTurning=1O", [](auto& e) { return e.simKnifeTurning == 0; }},
      {"Simulation", "simKnifeTurning=1e5", [](auto& e) { return e.simKnifeTurning == 0; }},
      {"Simulation", "simKnifeTurning=" + std::string(400, '9'), [](auto& e) { return e.simKnifeTurning == 0; }},
      {"Simulation", "simXADist=far", [](auto& e) { return e.simXADist == 104; }},
      {"Simulation", "krok=fast", [](auto& e) { return e.krok == 10; }},
  };
  for (const Case& c : cases) {
    oEnviroment env = Load({"[" + c.section + "]", c.line});
    EXPECT_TRUE(c.check(env)) << c.line;
  }
}

// Every key is read as the writer writes it, within what the preferences
// take: anything else is told with the key, what it holds and the default
// used instead, as a grid step is; missing or empty, a key takes its default
// without a word. A chuck or tailstock choice that cannot be read is no
// choice of none: it is held as a fault, and the file keeps its text until
// the user chooses again.
TEST_F(EnviromentTest, EveryValueThatIsNotAsWrittenIsTold) {
  const struct {
    const char *section, *line, *used;  // what the answer says is used; null: nothing told
  } cases[] = {
      {"Editor", "snap=300", "0"},
      {"Editor", "snap=2x", "0"},
      {"Editor", "DeliPoint=9", "3"},
      {"Editor", "DeliPoint=4.0", "3"},
      {"Editor", "DeliPoint=4", nullptr},
      {"Simulation", "krok=0", "10"},
      {"Simulation", "krok=$1F", "10"},
      {"General", "AutoSaveTime=10 min", "10"},
      {"General", "AutoSaveTime=-5", nullptr},  // no saving, as the preferences take it
      {"ToolPanel", "ToolW=abc", "29"},
      {"ToolPanel", "Par=0x2", "2"},
      {"Simulation", "ColorFirstKnife=red", "255"},
      {"Editor", "Units=2", "0"},
      {"Editor", "Units=true", "0"},
      {"Editor", "Units=1", nullptr},
      {"Common", "SaveStateOnExit=yes", "1"},
      {"General", "AutoSaveYesNo=", nullptr},
      {"Simulation", "simdisplX=I", "1"},
      {"Editor", "ColorPoint=clNoSuchColour", "clBlue"},
      {"Editor", "ColorLayer3=purple", "clGreen"},
      {"Editor", "ColorPoint=clred", nullptr},
      {"Editor", "StyleLine=9", "6"},
      {"Editor", "StyleCenterLine=x", "2"},
      {"Editor", "StyleKnife=0", nullptr},
      {"Simulation", "simXADist=far", "104.0"},
      {"Simulation", "simStartZ=1x5", "0.0"},
      // Reals are read as the writer writes them: no decimal comma, no
      // thousands, no '+'.
      {"Simulation", "simStartZ=-12,5", "0.0"},
      {"Simulation", "simStartX=12,5", "0.0"},
      {"Simulation", "simXADist=+104", "104.0"},
      {"Simulation", "simKnifeTurning=2,5", "0.0"},
      {"Editor", "HorizStep=1,000", "0.5"},
      {"Simulation", "simStartZ=-12.5", nullptr},
      {"Simulation", "simKnifeTurning=1O", "0.0"},
      {"General", "Language=../../etc", "English"},
      {"Editor", "HorizStep=nan", "0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Write(dir_ + "/bin/Kestrane.ini", {std::string("[") + c.section + "]", c.line});
    oEnviroment env;
    const std::vector<TSettingsFault> faults = LoadEnvironment(env, u"", prog_ + u"kestrane");
    EXPECT_EQ(faults.size(), c.used ? 1u : 0u);
    if (!c.used || faults.size() != 1) continue;
    EXPECT_TRUE(faults[0].Corrected);
    EXPECT_EQ(faults[0].File, prog_ + u"Kestrane.ini");
    const std::string why = ToUtf8(faults[0].Why);
    EXPECT_EQ(why.find(c.line), 0u) << why;
    EXPECT_NE(why.find(std::string("; ") + c.used + " is used instead"), std::string::npos) << why;
    // Written back as used: the next start reads it without a word.
    ASSERT_TRUE(SaveEnvironment(env));
    oEnviroment again;
    EXPECT_TRUE(LoadEnvironment(again, u"", prog_ + u"kestrane").empty());
    EXPECT_EQ(Differences(env, again), "");
  }

  for (const char* line : {"ActSpindle=2x", "ActSpindle=-3", "ActSpindle=", "ActSpindle=1", "ActSpindle=057",
                           "ActTail=-3", "ActTail=70000", "ActTail=-1"}) {
    SCOPED_TRACE(line);
    const std::string text(line);
    const bool spindle = text.rfind("ActSpindle", 0) == 0;
    const std::string value = text.substr(text.find('=') + 1);
    const bool sound = value.empty() || value == "1" || value == "-1" || value == "057";
    Write(dir_ + "/bin/Kestrane.ini", {"[Editor]", line});
    oEnviroment env;
    EXPECT_TRUE(LoadEnvironment(env, u"", prog_ + u"kestrane").empty());
    const String& fault = spindle ? env.ActSpindleFault : env.ActTailFault;
    EXPECT_EQ(fault.empty(), sound) << ToUtf8(fault);
    EXPECT_EQ(spindle ? env.ActSpindle : env.ActTail, value == "1" ? 1 : value == "057" ? 57 : -1);
    // A number read is kept as the file writes it, key and value, with the
    // file it was read from: a number the outline file does not hold is
    // told in these words.
    EXPECT_EQ(spindle ? env.ActSpindleAsWritten : env.ActTailAsWritten,
              sound && !value.empty() ? U(line) : String());
    EXPECT_EQ(env.SettingsFile, prog_ + u"Kestrane.ini");
    if (sound) continue;
    EXPECT_NE(fault.find(u"\"" + prog_ + u"Kestrane.ini\" holds " + U(line) + u", which is no outline number"),
              String::npos)
        << ToUtf8(fault);
    // The way to the preferences: the Tools menu's items do nothing.
    EXPECT_NE(fault.find(u"choose one in the application button's Preferences (Editor Preferences page)"),
              String::npos)
        << ToUtf8(fault);
    // Saved before the user chooses, the file keeps what it held: the next
    // start finds the same fault, not a choice of none.
    ASSERT_TRUE(SaveEnvironment(env));
    EXPECT_NE(Read(dir_ + "/bin/Kestrane.ini").find(text + "\r\n"), std::string::npos);
    oEnviroment again;
    LoadEnvironment(again, u"", prog_ + u"kestrane");
    EXPECT_EQ(spindle ? again.ActSpindleFault : again.ActTailFault, fault);
  }
}

// A key given twice, in its section or in a second section of that name,
// is two values of which the file cannot say which holds: neither is read,
// the key takes its default, and each line that gives it again is told
// with its line and the first. A second section of one name is told; its
// other keys are read as the first's.
TEST_F(EnviromentTest, AKeyOrASectionGivenTwiceIsToldAndReadAsNeither) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> told;  // the start of each fault, in order
    std::function<bool(const oEnviroment&)> check;
  } cases[] = {
      {"a key twice", {"[Editor]", "snap=3", "DeliPoint=4", "snap=4"},
       {"line 4 gives the key snap of the section [Editor] a second time (first at line 2); neither is read, the "
        "key takes its default"},
       [](auto& e) { return e.snap == 0 && e.DeliPoint == 4; }},
      {"a key twice in other letter case", {"[Simulation]", "krok=5", "KROK=5"},
       {"line 3 gives the key KROK of the section [Simulation] a second time (first at line 2)"},
       [](auto& e) { return e.krok == 10; }},
      {"a key three times is told once", {"[Editor]", "snap=3", "snap=4", "snap=5"},
       {"line 3 gives the key snap"}, [](auto& e) { return e.snap == 0; }},
      {"a second section",
       {"[Editor]", "snap=3", "[Common]", "SaveStateOnExit=1", "[editor]", "SNAP=4", "DeliPoint=4"},
       {"line 5 gives the section [editor] a second time (first at line 1); its keys are read as the first's",
        "line 6 gives the key SNAP of the section [editor] a second time (first at line 2)"},
       [](auto& e) { return e.snap == 0 && e.DeliPoint == 4; }},
      {"one key in two sections", {"[Editor]", "snap=3", "[Common]", "snap=4"}, {},
       [](auto& e) { return e.snap == 3; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(dir_ + "/bin/Kestrane.ini", c.lines);
    oEnviroment env;
    const std::vector<TSettingsFault> faults = LoadEnvironment(env, u"", prog_ + u"kestrane");
    EXPECT_TRUE(c.check(env));
    ASSERT_EQ(faults.size(), c.told.size());
    for (size_t i = 0; i < faults.size(); ++i) {
      EXPECT_EQ(faults[i].File, prog_ + u"Kestrane.ini");
      EXPECT_TRUE(faults[i].Corrected);
      EXPECT_EQ(ToUtf8(faults[i].Why).rfind(c.told[i], 0), 0u) << ToUtf8(faults[i].Why);
    }
  }
  // A file of many such lines is told by its first few and a count.
  std::vector<std::string> many = {"[Editor]"};
  for (int i = 0; i < 30; ++i) many.push_back("snap" + std::to_string(i) + "=1"), many.push_back(many.back());
  Write(dir_ + "/bin/Kestrane.ini", many);
  oEnviroment env;
  const std::vector<TSettingsFault> faults = LoadEnvironment(env, u"", prog_ + u"kestrane");
  ASSERT_EQ(faults.size(), 11u);
  EXPECT_EQ(faults.back().Why, u"20 more lines give a section or a key a second time");
}

// A save leaves a key the file gave more than once given once: a key the
// save writes holds the value in use, and every other line of it stays as
// a comment, as does every line of one the save does not write (its value
// in use was its default); a second section's lines join the first. The
// next start tells nothing, reads what was in use, and nothing the user
// wrote is lost.
TEST_F(EnviromentTest, ASaveLeavesAKeyGivenTwiceOnceAndTheNextStartQuiet) {
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::function<void(oEnviroment&)> change;  // what the user changes before the save
    std::function<bool(const oEnviroment&)> check;
    std::vector<std::string> kept;  // lines the saved file holds
  } cases[] = {
      {"a key twice", {"[Editor]", "snap=3", "DeliPoint=4", "snap=4"}, nullptr,
       [](auto& e) { return e.snap == 0 && e.DeliPoint == 4; },
       {"snap=0", "; not read, its key given more than once: snap=4", "DeliPoint=4"}},
      {"a key twice, changed in the preferences", {"[Editor]", "snap=3", "snap=4"}, [](auto& e) { e.snap = 2; },
       [](auto& e) { return e.snap == 2; }, {"snap=2", "; not read, its key given more than once: snap=4"}},
      {"a key three times in other letter cases", {"[Simulation]", "krok=5", "KROK=6", "Krok=7"}, nullptr,
       [](auto& e) { return e.krok == 10; },
       {"krok=10", "; not read, its key given more than once: KROK=6",
        "; not read, its key given more than once: Krok=7"}},
      {"a key of no setting twice", {"[Editor]", "Mine=1", "Mine=2"}, nullptr, [](auto&) { return true; },
       {"; not read, its key given more than once: Mine=1", "; not read, its key given more than once: Mine=2"}},
      {"a second section",
       {"[Editor]", "snap=3", "", "[Common]", "SaveStateOnExit=1", "[editor]", "SNAP=4", "DeliPoint=4", "Mine=1"},
       nullptr, [](auto& e) { return e.snap == 0 && e.DeliPoint == 4; },
       {"[Editor]\r\nsnap=0\r\n; not read, its key given more than once: SNAP=4\r\nDeliPoint=4\r\nMine=1\r\n",
        "[Common]\r\nSaveStateOnExit=1"}},
      {"a key twice, the state not saved", {"[Common]", "SaveStateOnExit=0", "[Editor]", "DeliPoint=4", "DeliPoint=5"},
       nullptr, [](auto& e) { return e.DeliPoint == 3 && !e.SaveStateOnExit; },
       {"; not read, its key given more than once: DeliPoint=4", "; not read, its key given more than once: DeliPoint=5"}},
  };
  const std::string file = dir_ + "/bin/Kestrane.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(file, c.lines);
    oEnviroment env;
    ASSERT_FALSE(LoadEnvironment(env, u"", prog_ + u"kestrane").empty()) << "the first start tells it";
    if (c.change) c.change(env);
    ASSERT_TRUE(SaveEnvironment(env));
    const std::string saved = Read(file);
    for (const std::string& line : c.kept) EXPECT_NE(saved.find(line), std::string::npos) << line << "\n" << saved;
    oEnviroment again;
    const std::vector<TSettingsFault> faults = LoadEnvironment(again, u"", prog_ + u"kestrane");
    for (const TSettingsFault& f : faults) ADD_FAILURE() << "told again: " << ToUtf8(f.Why) << "\n" << saved;
    EXPECT_TRUE(c.check(again)) << saved;
    EXPECT_EQ("", Differences(env, again));
  }
  // The file beside the program that names another settings folder is
  // written the same way.
  const std::string cfg = dir_ + "/cfg/";
  Write(file, {"[Folders]", "ProgPath=" + cfg, "[Mine]", "k=1", "k=2"});
  Write(cfg + "Kestrane.ini", {"[Editor]", "DeliPoint=4"});
  oEnviroment env;
  ASSERT_EQ(LoadEnvironment(env, u"", prog_ + u"kestrane").size(), 1u);
  ASSERT_TRUE(SaveEnvironment(env));
  const std::string local = Read(file);
  EXPECT_NE(local.find("ProgPath=" + cfg + "\r\n"), std::string::npos) << local;
  EXPECT_NE(local.find("; not read, its key given more than once: k=2"), std::string::npos) << local;
  oEnviroment again;
  for (const TSettingsFault& f : LoadEnvironment(again, u"", prog_ + u"kestrane"))
    ADD_FAILURE() << "told again: " << ToUtf8(f.Why) << "\n" << local;
  EXPECT_EQ(again.DeliPoint, 4);
}

// A grid step the preferences would refuse snaps every point wrongly (a
// negative one to the wrong side, a huge one onto the axis): it is read as
// its default, the answer says which key held what, and the next save
// writes the default back.
TEST_F(EnviromentTest, GridStepsAreHeldToWhatThePreferencesTake) {
  struct Case {
    const char* line;
    Extended oEnviroment::*step;
    Extended expected;
    bool corrected;
  };
  const Case cases[] = {
      {"HorizStep=1e308", &oEnviroment::HorizStep, 0.5, true},
      {"VertStep=-3", &oEnviroment::VertStep, 0.5, true},
      {"HorizStepIn=-0.015625", &oEnviroment::HorizStepIn, 0.03125, true},
      {"VertStepIn=1000.5", &oEnviroment::VertStepIn, 0.03125, true},
      {"HorizStepmm=-1e-9", &oEnviroment::HorizStepmm, 0.5, true},
      {"VertStepmm=5000", &oEnviroment::VertStepmm, 0.5, true},
      {"HorizStep=0", &oEnviroment::HorizStep, 0, false},  // the mouse moves freely
      {"VertStep=1000", &oEnviroment::VertStep, 1000, false},
      // No number to be read is told like one out of range.
      {"HorizStep=nan", &oEnviroment::HorizStep, 0.5, true},
      {"VertStep=inf", &oEnviroment::VertStep, 0.5, true},
      {"HorizStepIn=1e400", &oEnviroment::HorizStepIn, 0.03125, true},
      {"VertStepIn=1e-320", &oEnviroment::VertStepIn, 0.03125, true},
      {"HorizStepmm=abc", &oEnviroment::HorizStepmm, 0.5, true},
      {"VertStepmm=", &oEnviroment::VertStepmm, 0.5, false},  // empty: the default without a word
      {"VertStepmm=0.1", &oEnviroment::VertStepmm, 0.1, false},
  };
  const std::string digits = "VertStep=" + std::string(400, '9');
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({digits.c_str(), &oEnviroment::VertStep, 0.5, true});
  for (const auto& c : all) {
    SCOPED_TRACE(std::string(c.line).substr(0, 40));
    Write(dir_ + "/bin/Kestrane.ini", {"[Editor]", c.line});
    oEnviroment env;
    const std::vector<TSettingsFault> faults = LoadEnvironment(env, u"", prog_ + u"kestrane");
    EXPECT_EQ(env.*c.step, c.expected);
    ASSERT_EQ(faults.size(), c.corrected ? 1u : 0u);
    if (!c.corrected) continue;
    EXPECT_TRUE(faults[0].Corrected);
    EXPECT_EQ(faults[0].File, prog_ + u"Kestrane.ini");
    EXPECT_TRUE(faults[0].KeptAs.empty());
    const std::string why = ToUtf8(faults[0].Why);
    EXPECT_EQ(why.find(std::string(c.line).substr(0, 30)), 0u) << why;
    EXPECT_NE(why.find(ToUtf8(FloatToText(250, c.expected)) + " is used"), std::string::npos) << why;
    // Written back as corrected: the next start reads it without a word.
    ASSERT_TRUE(SaveEnvironment(env));
    oEnviroment again;
    EXPECT_TRUE(LoadEnvironment(again, u"", prog_ + u"kestrane").empty());
    EXPECT_EQ(again.*c.step, c.expected);
  }
}

TEST_F(EnviromentTest, PenStylesTranslateToListPositionsAndBack) {
  const std::vector<std::pair<Integer, TPenStyle>> table = {
      {0, psClear}, {1, psDash}, {2, psDashDot}, {3, psDashDotDot}, {4, psDot}, {5, psInsideFrame}, {6, psSolid}};
  for (auto [index, style] : table) {
    EXPECT_EQ(style, PenStyleFromListIndex(index)) << index;
    EXPECT_EQ(index, ListIndexFromPenStyle(style)) << index;
  }
  for (Integer other : {-1, 7, 9, 255}) EXPECT_EQ(psSolid, PenStyleFromListIndex(other)) << other;

  oEnviroment env = Load({"[Editor]", "StyleLine=9"});
  ASSERT_TRUE(SaveEnvironment(env));
  EXPECT_EQ(u"6", TIniFile(prog_ + u"Kestrane.ini").ReadString(u"Editor", u"StyleLine", u""));
}

TEST_F(EnviromentTest, AnUnwritableProgramFolderKeepsItsSettingsInTheUserFolder) {
  // A program folder that cannot be written to (here: one that is not
  // there) hands the settings to the user's configuration folder, while the
  // folders of shipped data stay beside the program.
  std::string config = dir_ + "/config";
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(U(config + "/kestrane/"), UserSettingsFolder());
  EXPECT_EQ(U(config + "/kestrane/Kestraneu.ini"), UserPlacementFile());
  EXPECT_EQ(prog_, LocalSettingsFolder(prog_));

  String program = U(dir_ + "/readonly/kestrane");
  oEnviroment env;
  LoadEnvironment(env, u"", program);
  EXPECT_EQ(U(config + "/kestrane/"), env.ProgPath);
  EXPECT_EQ(U(config + "/kestrane/Kestrane.ini"), env.IniFileName);
  EXPECT_EQ(U(dir_ + "/readonly/System/"), env.SystemFolder);
  env.Language = u"Deutsch";
  ASSERT_TRUE(SaveEnvironment(env));
  oEnviroment back;
  LoadEnvironment(back, u"", program);
  EXPECT_EQ(u"Deutsch", back.Language);
  EXPECT_EQ(U(dir_ + "/readonly/System/"), back.SystemFolder);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/readonly"));

  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST_F(EnviromentTest, ARecordWithoutSettingsFolderSavesBesideItsLocalFile) {
  oEnviroment env;
  env.IniFileName = prog_ + u"Kestrane.ini";
  env.Language = u"Deutsch";
  ASSERT_TRUE(SaveEnvironment(env));
  TIniFile ini(prog_ + u"Kestrane.ini");
  EXPECT_EQ(prog_, ini.ReadString(u"Folders", u"ProgPath", u""));
  EXPECT_EQ(u"Deutsch", ini.ReadString(u"General", u"Language", u""));
}

// The folder and the settings share one file here: they reach it in one write,
// and what an earlier save left behind in a crash goes with it.
TEST_F(EnviromentTest, SettingsBesideTheLocalFileAreOneWrite) {
  oEnviroment env = Defaults();
  env.IniFileName = prog_ + u"Kestrane.ini";
  env.ProgPath = prog_;
  Write(dir_ + "/bin/.Kestrane.ini.kestrane-AbC123", {"half a file"});
  std::filesystem::last_write_time(dir_ + "/bin/.Kestrane.ini.kestrane-AbC123",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const unsigned long before = platform::AtomicWritesSoFar();
  ASSERT_TRUE(SaveEnvironment(env));
  EXPECT_EQ(platform::AtomicWritesSoFar() - before, 1u);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/bin/.Kestrane.ini.kestrane-AbC123"));
  TIniFile ini(prog_ + u"Kestrane.ini");
  EXPECT_EQ(prog_, ini.ReadString(u"Folders", u"ProgPath", u""));
  EXPECT_EQ(env.Language, ini.ReadString(u"General", u"Language", u"?"));
}

TEST_F(EnviromentTest, AFailedSaveSaysSo) {
  // The settings folder is a file: nothing can be written below it.
  Write(dir_ + "/blocker", {"x"});
  oEnviroment env = Defaults();
  env.ProgPath = U(dir_ + "/blocker/cfg/");
  String why;
  EXPECT_FALSE(SaveEnvironment(env, &why));
  EXPECT_NE(why.find(U(dir_ + "/blocker/cfg/Kestrane.ini")), String::npos) << ToUtf8(why);

  // A folder in the settings file's place, for root as well.
  env = Defaults();
  std::filesystem::remove(dir_ + "/bin/Kestrane.ini");
  std::filesystem::create_directories(dir_ + "/bin/Kestrane.ini");
  why.clear();
  EXPECT_FALSE(SaveEnvironment(env, &why));
  EXPECT_NE(why.find(u"Kestrane.ini"), String::npos) << ToUtf8(why);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/bin/Kestrane.ini"));
}

// A settings folder that cannot be made is said with the reason it cannot:
// on a read-only file system that, not that the folder is not there (what
// the write into it would find). The file system is mounted read-only in a
// namespace of a child process of its own; where the system allows no such
// namespace, there is nothing to try.
TEST_F(EnviromentTest, ASaveOnAReadOnlyFileSystemSaysSo) {
  const std::string ro = dir_ + "/ro";
  std::filesystem::create_directories(ro);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    std::string out = "no namespace";
    if ((::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("none", ro.c_str(), "tmpfs", MS_RDONLY, nullptr) == 0) {
      oEnviroment env = Defaults();
      env.ProgPath = U(ro + "/cfg/");
      String why;
      out = SaveEnvironment(env, &why) ? "saved" : "why: " + ToUtf8(why);
    }
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out == "no namespace") GTEST_SKIP() << "no mount namespace to make a read-only file system in";
  EXPECT_EQ(out, "why: Unable to write to \"" + ro + "/cfg/Kestrane.ini\": " + std::strerror(EROFS));
}

// A damaged settings file is told of once: it is kept aside under a name of
// its own, its keys take their defaults and a clean file takes its place, so
// the next start finds nothing to tell. Sound text with odd lines is no
// damage.
TEST_F(EnviromentTest, ADamagedSettingsFileIsKeptAsideAndReplacedByACleanOne) {
  const std::string file = dir_ + "/bin/Kestrane.ini";
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;  // nullptr: sound
  } cases[] = {
      {"binary junk", std::string("[Editor]\r\nDeliPoint=4\r\n\0\x01\x02\xFF\xFE", 28), "not text"},
      {"no section and no key", "lorem ipsum\r\ndolor sit amet\r\n", "no section and no setting"},
      {"a comment and an odd line", "; mine\r\n[Editor]\r\nDeliPoint=4\r\nodd line\r\n", nullptr},
      {"empty", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ + "/bin");
    std::filesystem::create_directories(dir_ + "/bin");
    std::ofstream(file, std::ios::binary) << c.bytes;
    oEnviroment env;
    std::vector<TSettingsFault> faults = LoadEnvironment(env, u"", prog_ + u"kestrane");
    if (!c.why) {
      EXPECT_TRUE(faults.empty());
      EXPECT_FALSE(std::filesystem::exists(file + ".damaged"));
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].File, U(file));
    EXPECT_NE(faults[0].Why.find(U(c.why)), String::npos) << ToUtf8(faults[0].Why);
    EXPECT_EQ(faults[0].KeptAs, U(file + ".damaged"));
    EXPECT_EQ(Read(file + ".damaged"), c.bytes) << "kept as it was";
    EXPECT_EQ(Differences(env, Defaults()), "") << "every key at its default";
    // The clean file in its place loads without a word, to the same settings.
    EXPECT_NE(Read(file).find("DeliPoint=3"), std::string::npos);
    oEnviroment again;
    EXPECT_TRUE(LoadEnvironment(again, u"", prog_ + u"kestrane").empty());
    EXPECT_EQ(Differences(again, env), "");
  }
  // An earlier damaged file is never replaced: the next one takes the next name.
  std::ofstream(file + ".damaged", std::ios::binary) << "lorem ipsum";
  std::ofstream(file, std::ios::binary) << std::string("\x01\x02", 2);
  oEnviroment env;
  std::vector<TSettingsFault> faults = LoadEnvironment(env, u"", prog_ + u"kestrane");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].KeptAs, U(file + ".damaged-2"));
  EXPECT_EQ(Read(file + ".damaged").substr(0, 8), "lorem ip");

  // Not a file: a pipe by that name is never waited for and stays; the
  // settings are the defaults and nothing is written over it.
  std::filesystem::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  faults = LoadEnvironment(env, u"", prog_ + u"kestrane");
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].Why.find(u"not a regular file"), String::npos) << ToUtf8(faults[0].Why);
  EXPECT_TRUE(faults[0].KeptAs.empty());
  EXPECT_TRUE(std::filesystem::is_fifo(file));
  EXPECT_FALSE(SaveEnvironment(env));
  EXPECT_TRUE(std::filesystem::is_fifo(file));
}

}  // namespace

// A link planted at the settings file's name (the program folder may be
// shared) is replaced by the settings when the program closes: the file it
// points to is neither written nor copied into the settings. As root, and
// as nobody with a link that another user planted to a file nobody may
// write.
TEST_F(EnviromentTest, ALinkPlantedAtTheSettingsFileIsReplaced) {
  const std::string victim = dir_ + "/victim.ini", settings = dir_ + "/bin/Kestrane.ini";
  const std::vector<std::string> secret = {"[Secret]", "Key=the victim's own"};
  auto plant = [&] {
    std::filesystem::remove(settings);
    Write(victim, secret);
    std::filesystem::create_symlink(victim, settings);
  };
  auto startAndClose = [&] {
    oEnviroment env;
    LoadEnvironment(env, u"", prog_ + u"kestrane");
    env.AutoSaveTime = 7;
    return SaveEnvironment(env);
  };
  auto untouched = [&] {
    return !std::filesystem::is_symlink(settings) && Read(victim) == "[Secret]\r\nKey=the victim's own\r\n" &&
           Read(settings).find("victim") == std::string::npos &&
           Read(settings).find("AutoSaveTime=7") != std::string::npos;
  };
  plant();
  ASSERT_TRUE(startAndClose());
  EXPECT_TRUE(untouched()) << Read(settings);

  ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir_ + "/bin").c_str(), 0777), 0);
  plant();
  ASSERT_EQ(::chmod(victim.c_str(), 0666), 0);
  const int result = kestrane_test::RunAsNobody([&] { return !startAndClose() ? 10 : untouched() ? 0 : 11; });
  if (result < 0)
    std::cout << "[  SKIPPED ] the unprivileged case: the process is not root or could not give its rights up\n";
  else
    EXPECT_EQ(result, 0);
}

// A link planted at a settings name (the program folder's file, or the file
// of the settings folder it names) is not read either: the settings start
// from their defaults, the file it points to stays as it is, and the answer
// names the link, so that the user hears nothing was lost. Also for a user
// without rights over the file the link points to.
TEST_F(EnviromentTest, ALinkPlantedAtTheSettingsFileIsNotRead) {
  const std::string victim = dir_ + "/victim.ini", local = dir_ + "/bin/Kestrane.ini",
                    shared = dir_ + "/shared/Kestrane.ini";
  const std::vector<std::string> theirs = {"[General]", "AutoSaveTime=3", "Language=Theirs",
                                           "[Folders]", "ProgPath=" + dir_ + "/theirs/"};
  const std::string theirBytes = "[General]\r\nAutoSaveTime=3\r\nLanguage=Theirs\r\n[Folders]\r\nProgPath=" + dir_ +
                                 "/theirs/\r\n";
  struct Case {
    const char* what;
    std::string link;
    std::vector<std::string> localLines;  // the local file, when the link is elsewhere
  } cases[] = {
      {"the program folder's file", local, {}},
      {"the settings folder's file", shared, {"[Folders]", "ProgPath=" + dir_ + "/shared/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(local);
    std::filesystem::remove_all(dir_ + "/shared");
    std::filesystem::create_directories(dir_ + "/shared");
    if (!c.localLines.empty()) Write(local, c.localLines);
    Write(victim, theirs);
    std::filesystem::create_symlink(victim, c.link);
    const auto load = [&](oEnviroment& env) { return LoadEnvironment(env, u"", prog_ + u"kestrane"); };
    const auto check = [&](const oEnviroment& env, const std::vector<TSettingsFault>& faults) {
      oEnviroment expected = Defaults();
      if (!c.localLines.empty()) {
        expected = oEnviroment{};
        expected.ProgPath = expected.RootFolder = U(dir_ + "/shared/");
        expected.IniFileName = prog_ + u"Kestrane.ini";
        for (auto [f, n] : {std::pair{&oEnviroment::SystemFolder, "System/"}, {&oEnviroment::DebugFolder, "Debug/"},
                            {&oEnviroment::DrawingsFolder, "Drawing/"}, {&oEnviroment::RecycledFolder, "Recycled/"}})
          expected.*f = U(dir_ + "/shared/" + n);
      }
      return Differences(env, expected) + (faults.size() == 1 && faults[0].Link && faults[0].File == U(c.link)
                                               ? ""
                                               : "the link is not reported") +
             (Read(victim) == theirBytes && std::filesystem::is_symlink(c.link) ? "" : "the linked file changed");
    };
    oEnviroment env;
    const std::vector<TSettingsFault> faults = load(env);
    EXPECT_EQ(check(env, faults), "");

    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((dir_ + "/bin").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
    const int result = kestrane_test::RunAsNobody([&] {
      oEnviroment e;
      const std::vector<TSettingsFault> f = load(e);
      return check(e, f).empty() ? 0 : 11;
    });
    if (result < 0)
      std::cout << "[  SKIPPED ] the unprivileged case: the process is not root or could not give its rights up\n";
    else
      EXPECT_EQ(result, 0);
    std::filesystem::remove(c.link);
  }
}
