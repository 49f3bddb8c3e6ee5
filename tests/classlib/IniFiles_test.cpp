#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "platform/AtomicFile.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = kestrane_test::MakeTempDir();
    path = dir + "/test.ini";
  }
  void TearDown() override { fs::remove_all(dir); }
  void Put(const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
  std::string Get() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  String Name() const { return FromUtf8(path); }
  std::vector<String> Lines(TStrings& l) const {
    std::vector<String> r;
    for (Integer i = 0; i < l.Count(); ++i) r.push_back(l.Strings(i));
    return r;
  }
  std::string dir, path;
};

}  // namespace

TEST_F(IniFileTest, ReadsIgnoreCaseTrimAndFallBackToDefaults) {
  Put("; settings\r\n"
      "[Window]\r\n"
      "  Left = 10  \r\n"
      "left=99\r\n"        // a second key of that name: the first one counts
      "Caption= Main window \r\n"
      "junk line\r\n"
      "Empty=\r\n"
      "Hex=$1F\r\n"
      "CHex=0x10\r\n"
      "Bad=12abc\r\n"
      "Flag=2\r\n"
      "Ratio=2.5\r\n"
      "\r\n"
      "[ window ]\r\n"
      "Top=7\n");
  TIniFile ini(Name());
  EXPECT_EQ(ini.ReadInteger(u"WINDOW", u"LEFT", 0), 10);
  EXPECT_EQ(ini.ReadString(u"window", u"caption", u"x"), u"Main window");
  EXPECT_EQ(ini.ReadString(u"Window", u"Empty", u"def"), u"");  // present but empty
  EXPECT_EQ(ini.ReadString(u"Window", u"Missing", u"def"), u"def");
  EXPECT_EQ(ini.ReadString(u"Other", u"Left", u"def"), u"def");
  EXPECT_EQ(ini.ReadString(u"Window", u"junk line", u"def"), u"def");
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger(u"Window", u"CHex", 0), 16);
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Bad", -1), -1);
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Caption", -1), -1);
  EXPECT_TRUE(ini.ReadBool(u"Window", u"Flag", false));
  EXPECT_TRUE(ini.ReadBool(u"Window", u"Missing", true));
  EXPECT_FALSE(ini.ReadBool(u"Window", u"Empty", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"Window", u"Ratio", 0), 2.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat(u"Window", u"Caption", 1.5), 1.5);
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Top", 0), 7);  // a later section of the same name

  TStringList l;
  ini.ReadSection(u"window", &l);
  EXPECT_EQ(Lines(l), (std::vector<String>{u"Left", u"Caption", u"Empty", u"Hex", u"CHex", u"Bad", u"Flag",
                                           u"Ratio", u"Top"}));
  ini.ReadSections(&l);
  EXPECT_EQ(Lines(l), (std::vector<String>{u"Window"}));
  ini.ReadSectionValues(u"Window", &l);
  EXPECT_EQ(l.Strings(0), u"Left=10");
  EXPECT_EQ(l.Strings(1), u"Caption=Main window");
  EXPECT_TRUE(ini.SectionExists(u"WINDOW"));
  EXPECT_FALSE(ini.SectionExists(u"Other"));
  EXPECT_TRUE(ini.ValueExists(u"Window", u"ratio"));
  EXPECT_FALSE(ini.ValueExists(u"Window", u"junk line"));
}

// A float key that holds no number gives the default, never a number read
// out of the damage; one beyond the range of doubles is no number either.
TEST_F(IniFileTest, AFloatKeyIsReadStrictly) {
  struct Case {
    const char* text;
    double value;  // 7.5: the default
  } cases[] = {{"2.5", 2.5},     {" -0.125 ", -0.125}, {"+3", 3},    {"1E-5", 1e-5},  {"1.5e300", 1.5e300},
               {"1e999", 7.5},   {"-1e400", 7.5},      {"12abc", 7.5}, {"1.2.3", 7.5}, {"", 7.5},
               {" ", 7.5},       {"nan", 7.5},         {"inf", 7.5}, {"0x10", 7.5},  {"+-1", 7.5},
               {"1,5", 7.5},     {"1 0", 7.5}};
  std::string text = "[F]\r\n";
  for (size_t i = 0; i < std::size(cases); ++i) text += "k" + std::to_string(i) + "=" + cases[i].text + "\r\n";
  Put(text);
  TIniFile ini(Name());
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ini.ReadFloat(u"F", u"k" + IntToStr(Integer(i)), 7.5), cases[i].value) << cases[i].text;
}

TEST_F(IniFileTest, MissingOrUnreadableFilesGiveDefaults) {
  TIniFile missing(FromUtf8(dir + "/none.ini"));
  EXPECT_EQ(missing.ReadString(u"A", u"b", u"d"), u"d");
  EXPECT_EQ(missing.ReadInteger(u"A", u"b", 4), 4);
  TStringList l;
  missing.ReadSections(&l);
  EXPECT_EQ(l.Count(), 0);
  EXPECT_FALSE(fs::exists(dir + "/none.ini"));  // reading creates nothing

  TIniFile folder(FromUtf8(dir));  // a folder cannot be read
  EXPECT_EQ(folder.ReadString(u"A", u"b", u"d"), u"d");
}

TEST_F(IniFileTest, WritesKeepForeignLinesAndPlaceNewKeysAndSections) {
  Put("; head comment\r\n"
      "[General]\r\n"
      "Name = old\r\n"
      "; about size\r\n"
      "Size=1\r\n"
      "\r\n"
      "[Other]\r\n"
      "x=1\r\n");
  TIniFile ini(Name());
  ini.WriteString(u"general", u"NAME", u"new");     // replaced in place, spelling kept
  ini.WriteInteger(u"General", u"Count", 3);        // after the section's last key
  ini.WriteBool(u"New", u"On", true);               // a new section at the end
  ini.WriteFloat(u"New", u"Scale", 0.25);
  ini.WriteBool(u"New", u"Off", false);
  EXPECT_EQ(Get(),
            "; head comment\r\n"
            "[General]\r\n"
            "Name=new\r\n"
            "; about size\r\n"
            "Size=1\r\n"
            "Count=3\r\n"
            "\r\n"
            "[Other]\r\n"
            "x=1\r\n"
            "[New]\r\n"
            "On=1\r\n"
            "Scale=0.25\r\n"
            "Off=0\r\n");

  ini.DeleteKey(u"GENERAL", u"size");
  ini.EraseSection(u"other");
  EXPECT_EQ(Get(),
            "; head comment\r\n"
            "[General]\r\n"
            "Name=new\r\n"
            "; about size\r\n"
            "Count=3\r\n"
            "\r\n"
            "[New]\r\n"
            "On=1\r\n"
            "Scale=0.25\r\n"
            "Off=0\r\n");

  // A line break in a value would make lines of its own on the next read.
  ini.WriteString(u"New", u"Text", u"two\r\nlines");
  EXPECT_EQ(ini.ReadString(u"New", u"Text", u""), u"two lines");
  EXPECT_EQ(ini.ReadString(u"New", u"lines", u"none"), u"none");
}

TEST_F(IniFileTest, WritesGoThroughAtOnceAndAreSeenByOtherObjects) {
  TIniFile a(Name());
  TIniFile b(Name());
  EXPECT_EQ(b.ReadString(u"S", u"k", u"none"), u"none");
  a.WriteString(u"S", u"k", u"Žluť");
  EXPECT_EQ(b.ReadString(u"S", u"k", u"none"), u"Žluť");  // b sees a's change
  b.WriteString(u"S", u"j", u"2");
  a.WriteString(u"S", u"l", u"3");                            // and a keeps b's
  EXPECT_EQ(Get(), "[S]\r\nk=\xC5\xBDlu\xC5\xA5\r\nj=2\r\nl=3\r\n");
}

// Reads are answered from memory; a change by another program (here: a
// plain rewrite in place, as an editor does) is still seen.
TEST_F(IniFileTest, AChangeByAnotherProgramIsSeen) {
  Put("[S]\r\nk=1\r\n");
  TIniFile ini(Name());
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"1");
  Put("[S]\r\nk=22\r\n");
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"22");
  fs::remove(path);
  EXPECT_EQ(ini.ReadString(u"S", u"k", u"gone"), u"gone");
}

// A rewrite to the same size at once, with the file's modified time put
// back as a copy that keeps times does, is seen all the same: where the file
// system's clock is coarse the whole status can stay as it was within one of
// its ticks, so a file changed a moment ago is read again on every look.
TEST_F(IniFileTest, ASameSizeRewriteAtOnceIsSeen) {
  Put("[S]\r\nk=1\r\n");
  TIniFile ini(Name());
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"1");
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  Put("[S]\r\nk=2\r\n");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"2");
}

// Duplicate sections, keys added in the middle of the file and at its end,
// deletions: every read after every change answers as the file reads.
TEST_F(IniFileTest, ReadsFollowEveryKindOfChange) {
  Put("[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n[a]\r\na=shadowed\r\nc=3\r\n");
  TIniFile ini(Name());
  TStringList keys, sections;
  ini.ReadSection(u"a", &keys);
  EXPECT_EQ(Lines(keys), (std::vector<String>{u"a", u"c"}));
  ini.ReadSections(&sections);
  EXPECT_EQ(Lines(sections), (std::vector<String>{u"A", u"B"}));
  EXPECT_EQ(ini.ReadString(u"A", u"c", u""), u"3");      // from the second [a]
  ini.WriteString(u"A", u"c", u"4");                      // replaced where it stands
  ini.WriteString(u"A", u"d", u"5");                      // after the first [A]'s last key
  ini.WriteString(u"B", u"e", u"6");
  ini.WriteString(u"C", u"f", u"7");
  ini.WriteString(u"C", u"g", u"8");
  EXPECT_EQ(Get(), "[A]\r\na=1\r\nd=5\r\n\r\n[B]\r\nb=2\r\ne=6\r\n[a]\r\na=shadowed\r\nc=4\r\n[C]\r\nf=7\r\ng=8\r\n");
  EXPECT_EQ(ini.ReadString(u"a", u"D", u""), u"5");
  EXPECT_EQ(ini.ReadString(u"b", u"E", u""), u"6");
  EXPECT_EQ(ini.ReadString(u"c", u"g", u""), u"8");
  ini.DeleteKey(u"A", u"a");
  EXPECT_EQ(ini.ReadString(u"A", u"a", u"none"), u"none");  // every [a] lost it
  ini.EraseSection(u"b");
  EXPECT_EQ(ini.ReadString(u"B", u"b", u"none"), u"none");
  EXPECT_EQ(ini.ReadString(u"C", u"f", u""), u"7");
}

TEST_F(IniFileTest, ASaveRemovesTemporaryFilesACrashLeft) {
  Put("[S]\r\nk=1\r\n");
  const std::string left = dir + "/.test.ini.kestrane-x1Y2z3";
  const std::string other = dir + "/.other.ini.kestrane-x1Y2z3";
  std::ofstream(left) << "half";
  std::ofstream(other) << "half";
  // Left by a crash an hour ago: a younger one may be another save at work.
  for (const std::string& f : {left, other})
    fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(1));
  TIniFile ini(Name());
  ini.WriteString(u"S", u"k", u"2");
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(other));  // another file's save may still be under way
}

TEST_F(IniFileTest, Windows1250FilesAreReadAndRewrittenAsUtf8) {
  Put("[Jazyk]\r\nN\xE1zev=\x8A" "koda\r\n");
  TIniFile ini(Name());
  EXPECT_EQ(ini.ReadString(u"Jazyk", u"Název", u""), u"Škoda");
  ini.WriteString(u"Jazyk", u"Dal", u"1");
  EXPECT_EQ(Get(), "[Jazyk]\r\nN\xC3\xA1zev=\xC5\xA0koda\r\nDal=1\r\n");
}

// A file that is there but cannot be read is neither taken for an empty
// one nor replaced by the few keys written to it. No user can read a pipe
// (it is never waited for) or a file larger than any read takes; only for
// users other than root do the permission bits stop reading as well.
TEST_F(IniFileTest, AnUnreadableFileIsNeverWrittenOver) {
  const auto unreadable = [&](const char* what, const std::function<void()>& make, const std::function<void()>& check) {
    SCOPED_TRACE(what);
    fs::remove(path);
    make();
    TIniFile ini(Name());
    EXPECT_EQ(ini.ReadString(u"A", u"b", u"def"), u"def");
    EXPECT_THROW(ini.WriteString(u"A", u"c", u"2"), EIniFileException);
    check();
  };
  unreadable(
      "a pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
      [&] { EXPECT_TRUE(fs::is_fifo(path)); });
  const auto large = static_cast<std::uintmax_t>(platform::MostFileBytes) + 1;
  unreadable(
      "a file larger than any read takes",
      [&] {
        Put("[A]\r\nb=1\r\n");
        fs::resize_file(path, large);  // sparse: costs no disk space
      },
      [&] {
        EXPECT_EQ(fs::file_size(path), large);
        EXPECT_EQ(Get().substr(0, 10), "[A]\r\nb=1\r\n");
      });
  if (geteuid() != 0)
    unreadable(
        "a file without read permission",
        [&] {
          Put("[A]\r\nb=1\r\n");
          fs::permissions(path, fs::perms::owner_write);  // write-only: cannot be read
        },
        [&] {
          fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
          EXPECT_EQ(Get(), "[A]\r\nb=1\r\n");
        });
}

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheOldFile) {
  // The ini file's folder is a regular file: nothing can be written there.
  Put("x");
  TIniFile bad(FromUtf8(path + "/sub.ini"));
  try {
    bad.WriteString(u"A", u"b", u"c");
    FAIL() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_NE(e.Message().find(FromUtf8(path + "/sub.ini")), String::npos) << ToUtf8(e.Message());
  }

  // A folder in the file's place is neither read nor replaced.
  fs::create_directory(dir + "/folder.ini");
  TIniFile folder(FromUtf8(dir + "/folder.ini"));
  EXPECT_THROW(folder.WriteString(u"A", u"b", u"c"), EIniFileException);
  EXPECT_TRUE(fs::is_directory(dir + "/folder.ini"));
  fs::remove(dir + "/folder.ini");

  Put("[A]\r\nb=old\r\n");
  TIniFile ini(Name());
  {
    // Writes beyond a few bytes fail, for root as well.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = old;
    l.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &l);
    EXPECT_THROW(ini.WriteString(u"A", u"b", u"a much longer new value"), EIniFileException);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
  }
  EXPECT_EQ(Get(), "[A]\r\nb=old\r\n");
  EXPECT_EQ(ini.ReadString(u"A", u"b", u""), u"old");  // the object does not claim the lost write
  size_t entries = 0;
  for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 1u);
}
