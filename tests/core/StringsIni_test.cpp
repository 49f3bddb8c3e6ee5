/*
 * Checks how a string list is kept in an INI section as a count key and numbered keys, such as
 * Filecount=4 with File0 to File3. The fixture gives each test its own temporary folder; the tests
 * save lists and load them back, or write the file's text by hand to feed the loader odd input.
 * Loading replaces what the list held before, which the stale entries added beforehand bring out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "classlib/Lists.h"
#include "classlib/SysUtils.h"
#include "core/TextNum.h"
#include "support/TestEnvironment.h"
#include "support/WorkTimer.h"

namespace {

class StringsIni : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = kestrane_test::MakeTempDir("kestrane-stringsini");
    FPath = FDir + "/list.ini";
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
  // statement, so the text is written out before the loader opens the file.
  void WriteFile(const std::string& text) { std::ofstream(FPath, std::ios::binary) << text; }
  std::string ReadFile() const {
    std::ifstream in(FPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<String> Lines(const TStrings& list) const {
    std::vector<String> out;
    for (Integer i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
  }
  String Path() const { return FromUtf8(FPath); }

  std::string FDir, FPath;
};

TEST_F(StringsIni, SavedListReadsBackInOrder) {
  TStringList list;
  for (const char16_t* s : {u"/home/a/one.dw1", u"second line", u"x=y", u"3"}) list.Add(s);
  SaveStringsToIni(&list, u"Recent", u"File", Path());

  TStringList back;
  back.Add(u"stale");
  LoadStringsFromIni(&back, u"Recent", u"File", Path());
  EXPECT_EQ(Lines(list), Lines(back));
  EXPECT_NE(std::string::npos, ReadFile().find("Filecount=4"));
  EXPECT_NE(std::string::npos, ReadFile().find("File3=3"));

  // Another section and prefix in the same file stay apart.
  TStringList other;
  other.Add(u"alpha");
  SaveStringsToIni(&other, u"Recent", u"Dir", Path());
  LoadStringsFromIni(&back, u"Recent", u"Dir", Path());
  EXPECT_EQ(std::vector<String>{u"alpha"}, Lines(back));
  // Saving the Dir keys must not have removed the File keys.
  LoadStringsFromIni(&back, u"Recent", u"File", Path());
  EXPECT_EQ(4, back.Count());
}

TEST_F(StringsIni, EmptyOrMissingListLeavesTheFileAlone) {
  const std::string before = "[Recent]\r\nFilecount=1\r\nFile0=kept\r\n";
  WriteFile(before);
  TStringList empty;
  SaveStringsToIni(&empty, u"Recent", u"File", Path());
  SaveStringsToIni(nullptr, u"Recent", u"File", Path());
  EXPECT_EQ(before, ReadFile());

  std::filesystem::remove(FPath);
  SaveStringsToIni(&empty, u"Recent", u"File", Path());
  EXPECT_FALSE(std::filesystem::exists(FPath));
  EXPECT_NO_THROW(LoadStringsFromIni(nullptr, u"Recent", u"File", Path()));
}

TEST_F(StringsIni, LoadSkipsEmptyAndMissingValues) {
  // A count of 5 covers File0 to File4: File1 is empty and File2 missing, so both are skipped,
  // File4 loses its outer blanks, and File9 lies past the count. The lower-case filecount still
  // matches.
  WriteFile("[Recent]\r\nfilecount=5\r\nFile0=a\r\nFile1=\r\nFile3=d\r\nFile4=  e  \r\nFile9=beyond\r\n");
  TStringList list;
  LoadStringsFromIni(&list, u"Recent", u"File", Path());
  EXPECT_EQ((std::vector<String>{u"a", u"d", u"e"}), Lines(list));

  // No file, no section or no count: an empty list.
  list.Add(u"stale");
  LoadStringsFromIni(&list, u"Other", u"File", Path());
  EXPECT_EQ(0, list.Count());
  list.Add(u"stale");
  LoadStringsFromIni(&list, u"Recent", u"File", FromUtf8(FDir + "/missing.ini"));
  EXPECT_EQ(0, list.Count());
  WriteFile("[Recent]\r\nFilecount=-3\r\nFile0=a\r\n");
  LoadStringsFromIni(&list, u"Recent", u"File", Path());
  EXPECT_EQ(0, list.Count());
}

TEST_F(StringsIni, DamagedCountReadsOnlyThePresentKeys) {
  // The count is the largest 32-bit integer, so looking up every index in turn could take far too
  // long. Values come in index order 0, 1, 2, 10, not in file order, and File01 and Filex do not
  // pass as numbered keys.
  WriteFile("[Recent]\r\nFilecount=2147483647\r\nFile2=c\r\nFILE0=a\r\nFile10=k\r\nFile01=no\r\nFilex=no\r\n"
            "File1=b\r\n");
  TStringList list;
  const kestrane_test::WorkTimer start;
  LoadStringsFromIni(&list, u"Recent", u"File", Path());
  EXPECT_LT(start.Elapsed(), std::chrono::seconds(5));
  EXPECT_EQ((std::vector<String>{u"a", u"b", u"c", u"k"}), Lines(list));
}

}  // namespace
