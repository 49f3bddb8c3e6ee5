/*
 * Exercises the file functions against real files in a scratch folder, and the path functions on
 * plain strings. Test files are mostly made and checked through the standard library, so a fault
 * in the tested calls can't hide itself. The fixture creates the folder before each of its tests
 * and deletes it with its contents afterwards. Steps within a test build on each other: a file
 * renamed or removed by one check is missing for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "classlib/FileSys.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class FileSysTest : public ::testing::Test {
protected:
  void SetUp() override { dir = kestrane_test::MakeTempDir(); }
  void TearDown() override { fs::remove_all(dir); }
  // Gives the library's String form for the calls under test; Put and the std::filesystem calls
  // use the narrow dir directly.
  String Path(const std::string& name) const { return FromUtf8(dir + "/" + name); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  // Keeps names in the order the search returns them, so comparisons with the result check order
  // too. Any nonzero code ends the loop, so an empty list doesn't tell no match from a missing
  // folder; the test checks those codes separately.
  std::vector<std::string> Find(const std::string& mask, Integer attr) const {
    std::vector<std::string> names;
    TSearchRec r;
    Integer rc = FindFirst(Path(mask), attr, r);
    while (rc == 0) {
      names.push_back(ToUtf8(r.Name));
      rc = FindNext(r);
    }
    FindClose(r);
    return names;
  }
  std::string dir;
};

}  // namespace

TEST_F(FileSysTest, FindFirstMatchesMasksAndAttributes) {
  Put("a.dw1", "12345");
  Put("B.DW1", "");
  Put("b.txt", "");
  Put("ab.dw1x", "");
  Put(".hidden.dw1", "");
  Put("noext", "");
  fs::create_directory(dir + "/sub.dw1");
  // Read-only for the attribute check below; the "*.*" case with attr 0 still expects b.txt.
  chmod((dir + "/b.txt").c_str(), 0444);

  using V = std::vector<std::string>;
  // The attribute adds to the ordinary files instead of filtering them: faDirectory yields sub.dw1
  // as well as both files. A mask must cover the whole name, so "*.dw1" skips ab.dw1x, yet "*.*"
  // also finds noext, which has no dot.
  struct Case {
    const char* mask;
    Integer attr;
    V names;
  } cases[] = {
      {"*.dw1", 0, {"a.dw1", "B.DW1"}},  // masks ignore case; files come in name order
      {"*.dw1", faDirectory, {"a.dw1", "B.DW1", "sub.dw1"}},
      {"*.dw1", faHidden, {".hidden.dw1", "a.dw1", "B.DW1"}},
      {"?.dw1", 0, {"a.dw1", "B.DW1"}},
      {"a*", 0, {"a.dw1", "ab.dw1x"}},
      {"*.*", 0, {"a.dw1", "ab.dw1x", "B.DW1", "b.txt", "noext"}},
      {"*", faAnyFile, {".", "..", ".hidden.dw1", "a.dw1", "ab.dw1x", "B.DW1", "b.txt", "noext", "sub.dw1"}},
      {"*.dwg", faAnyFile, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.mask, c.attr), c.names) << c.mask << " " << c.attr;

  TSearchRec r;
  ASSERT_EQ(FindFirst(Path("a.dw1"), faAnyFile, r), 0);
  EXPECT_EQ(r.Size, 5);
  EXPECT_EQ(r.Attr & faDirectory, 0);
  // Running out after a match has its own code, distinct from a first search that finds nothing.
  EXPECT_EQ(FindNext(r), ERROR_NO_MORE_FILES);
  FindClose(r);
  ASSERT_EQ(FindFirst(Path("b.txt"), faAnyFile, r), 0);
  EXPECT_NE(r.Attr & faReadOnly, 0);
  ASSERT_EQ(FindFirst(Path("sub.dw1"), faDirectory, r), 0);
  EXPECT_NE(r.Attr & faDirectory, 0);
  EXPECT_EQ(FindFirst(Path("*.dwg"), faAnyFile, r), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirst(Path("missing/*"), faAnyFile, r), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSysTest, RenameMoveAndCopyNeverOverwriteUnasked) {
  Put("one", "1");
  Put("two", "2");
  EXPECT_FALSE(RenameFile(Path("one"), Path("two")));
  EXPECT_FALSE(MoveFile(Path("one"), Path("two")));
  // Succeeds only if both refused calls above left "one" in place.
  EXPECT_TRUE(RenameFile(Path("one"), Path("three")));
  EXPECT_FALSE(FileExists(Path("one")));
  EXPECT_TRUE(MoveFile(Path("three"), Path("one")));
  EXPECT_FALSE(RenameFile(Path("missing"), Path("x")));

  // With true an existing target makes the copy fail; the read below proves its content stayed
  // "2".
  EXPECT_FALSE(CopyFile(Path("one"), Path("two"), true));
  std::ifstream two(dir + "/two");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(two), {}), "2");
  EXPECT_TRUE(CopyFile(Path("one"), Path("two"), false));
  std::ifstream two2(dir + "/two");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(two2), {}), "1");
  EXPECT_FALSE(CopyFile(Path("missing"), Path("x"), false));
  EXPECT_TRUE(FileExists(Path("one")));
}

TEST_F(FileSysTest, FoldersAndFileQueries) {
  EXPECT_TRUE(ForceDirectories(Path("a/b/c/")));
  EXPECT_TRUE(DirectoryExists(Path("a/b/c")));
  EXPECT_FALSE(FileExists(Path("a/b")));  // a folder is not a file
  EXPECT_FALSE(ForceDirectories(String()));
  Put("f", "x");
  EXPECT_FALSE(ForceDirectories(Path("f/g")));
  EXPECT_FALSE(DeleteFile(Path("a")));  // not a folder
  EXPECT_FALSE(RemoveDir(Path("a")));   // not empty
  EXPECT_TRUE(RemoveDir(Path("a/b/c")));
  EXPECT_TRUE(DeleteFile(Path("f")));
  EXPECT_FALSE(FileExists(Path("f")));

  Put("aged", "x");
  // 48 hours is 172800 seconds; the tolerance of 5 covers the time between the clock readings.
  fs::last_write_time(dir + "/aged", fs::file_time_type::clock::now() - std::chrono::hours(48));
  Int64 age = FileAge(Path("aged"));
  Int64 now = static_cast<Int64>(time(nullptr));
  EXPECT_NEAR(static_cast<double>(now - age), 48 * 3600.0, 5.0);
  EXPECT_EQ(FileAge(Path("missing")), -1);
  TDateTime dt = 0;
  EXPECT_TRUE(FileGetDateTime(Path("aged"), dt));
  EXPECT_GT(dt, 40000.0);  // after the year 2009
  EXPECT_FALSE(FileGetDateTime(Path("missing"), dt));

  EXPECT_GT(DiskFree(FromUtf8(dir)), 0);
  EXPECT_EQ(DiskFree(Path("missing")), -1);

  String folder = ProgramFolder();
  // Must stop the test here, because back() on an empty string is undefined.
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_TRUE(DirectoryExists(folder));
}

TEST(FileSysPaths, ExpandFileNameResolvesDots) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"/a/b/../c", u"/a/c"},
      {u"/a/./b//c", u"/a/b/c"},
      {u"/../x", u"/x"},
      {u"/a/b/", u"/a/b/"},
      {u"/", u"/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandFileName(c.in), c.out) << ToUtf8(c.in);
  EXPECT_EQ(ExpandFileName(u"rel/x"), IncludeTrailingPathDelimiter(GetCurrentDir()) + u"rel/x");
  EXPECT_TRUE(MatchesMask(u"Part.DW1", u"*.dw1"));
  EXPECT_FALSE(MatchesMask(u"part.dw", u"*.dw1"));
  EXPECT_TRUE(MatchesMask(u"aXbXc", u"a*b*c"));
  // Each ? stands for one character, so "a?" can't cover the three of "abc".
  EXPECT_FALSE(MatchesMask(u"abc", u"a?"));
}
