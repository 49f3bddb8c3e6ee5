#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "classlib/TextFiles.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class TextFilesTest : public ::testing::Test {
protected:
  void SetUp() override { dir = kestrane_test::MakeTempDir(); }
  void TearDown() override { fs::remove_all(dir); }
  String Path(const char* name) const { return FromUtf8(dir + "/" + name); }
  void Put(const char* name, const std::string& bytes) const {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string Get(const char* name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Names in the folder, to see that no temporary file is left behind.
  size_t EntryCount() const {
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++n;
    return n;
  }
  std::string dir;
};

// Lets writes beyond `bytes` fail with EFBIG for as long as it lives; works
// for root too, which permission bits do not stop.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = FOld;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

private:
  rlimit FOld {};
  void (*FOldHandler)(int);
};

}  // namespace

TEST_F(TextFilesTest, ReadingAcceptsCrLfAndLfAndGivesEmptyLinesPastTheEnd) {
  Put("mixed.txt", "one\r\ntwo\nthree");
  TextFile f;
  AssignFile(f, Path("mixed.txt"));
  Reset(f);
  String s;
  std::vector<String> lines;
  while (!Eof(f)) {
    ReadLn(f, s);
    lines.push_back(s);
  }
  EXPECT_EQ(lines, (std::vector<String>{u"one", u"two", u"three"}));
  ReadLn(f, s);
  EXPECT_EQ(s, u"");
  EXPECT_TRUE(Eof(f));
  CloseFile(f);

  struct Case {
    std::string bytes;
    std::vector<String> lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {u""}},
      {"a\r\n\r\n", {u"a", u""}},
      {"\xEF\xBB\xBFmark\r\n", {u"mark"}},          // a byte-order mark is dropped
      {"\x8A\xE8" "ep\r\n", {u"Ščep"}},              // not UTF-8: Windows-1250
      {"\xC5\xA0\xC4\x8D" "ep\n", {u"Ščep"}},        // UTF-8
      {"\xEF\xBB\xBF", {}},                          // a mark and nothing else
      {"\n\nz", {u"", u"", u"z"}},
      {"a\rb\r\r\nc\r", {u"a\rb\r", u"c"}},            // a CR ends no line: only the one before LF goes,
      {"a\r\nb\r", {u"a", u"b"}},                     // and one that ends the file (its LF cut off)
      {"a\r\n\xE8\r", {u"a", u"\u010D"}},              // so decoded as well
      {std::string("t\0u\x7F\n", 5), {String(u"t\0u\x7F", 4)}},   // control characters are kept as read
      {"ascii\r\n\xE8\n", {u"ascii", u"č"}},         // one byte beyond ASCII decodes the whole file
      {"0123456789abcdefghij\r\nklmnopq\r\nrs", {u"0123456789abcdefghij", u"klmnopq", u"rs"}},
      {"0123456789abcdefghi\xC3\xA9", {u"0123456789abcdefghié"}},   // beyond ASCII at the end of a long line
      {"\xC3\x98" "50\r\n\xE9t\xE9\r\nok", {u"Ø50", u"\uFFFDt\uFFFD", u"ok"}},  // UTF-8 with a damaged line
  };
  for (const auto& c : cases) {
    Put("case.txt", c.bytes);
    TTextReader r(Path("case.txt"));
    std::vector<String> got;
    while (!r.Eof()) got.push_back(r.ReadLn());
    EXPECT_EQ(got, c.lines) << c.bytes;
    EXPECT_EQ(DecodeTextLines(c.bytes), SplitTextLines(DecodeText(c.bytes))) << c.bytes;
  }

  // The damaged lines of a file that holds UTF-8, for the readers that
  // tell them; none in a file of ASCII or of Windows-1250.
  std::vector<size_t> damaged = {7};
  EXPECT_EQ(DecodeTextLines("\xEF\xBB\xBF\xC3\x98\r\n\xE9\r\nok\n\xFF", &damaged).size(), 4u);
  EXPECT_EQ(damaged, (std::vector<size_t>{2, 4}));
  DecodeTextLines("ascii\r\n", &damaged);
  EXPECT_TRUE(damaged.empty());
  damaged = {7};
  DecodeTextLines("\xE9\r\n", &damaged);
  EXPECT_TRUE(damaged.empty());

  EXPECT_THROW(TTextReader(Path("missing.txt")), EInOutError);
  TextFile g;
  AssignFile(g, Path("missing.txt"));
  EXPECT_THROW(Reset(g), EInOutError);
  EXPECT_THROW(ReadLn(g, s), EInOutError);  // not open
}

TEST_F(TextFilesTest, WritingIsUtf8WithCrLfAndAllOrNothing) {
  TextFile f;
  AssignFile(f, Path("out.txt"));
  Rewrite(f);
  WriteLn(f, u"Řez");
  Write(f, u"a");
  WriteLn(f, u"b");
  WriteLn(f);
  EXPECT_FALSE(fs::exists(dir + "/out.txt"));  // nothing before the close
  CloseFile(f);
  EXPECT_EQ(Get("out.txt"), "\xC5\x98" "ez\r\nab\r\n\r\n");

  // A writer dropped without closing (an exception on the way) leaves the old file.
  {
    TTextWriter w(Path("out.txt"));
    w.WriteLn(u"half");
  }
  EXPECT_EQ(Get("out.txt"), "\xC5\x98" "ez\r\nab\r\n\r\n");

  Put("log.txt", "first");
  AssignFile(f, Path("log.txt"));
  Append(f);
  WriteLn(f, u"second");
  CloseFile(f);
  EXPECT_EQ(Get("log.txt"), "first\r\nsecond\r\n");

  AssignFile(f, Path("no/such/folder.txt"));
  EXPECT_THROW(Rewrite(f), EInOutError);
}

TEST_F(TextFilesTest, AtomicSaveReplacesTheFileAndKeepsItsPermissions) {
  Put("keep.txt", "old");
  chmod((dir + "/keep.txt").c_str(), 0640);
  SaveFileAtomically(Path("keep.txt"), "new content");
  EXPECT_EQ(Get("keep.txt"), "new content");
  struct stat st {};
  stat((dir + "/keep.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(), 1u);

  // Through a symbolic link the file it points to is replaced, the link stays.
  fs::create_symlink(dir + "/keep.txt", dir + "/link.txt");
  SaveFileAtomically(Path("link.txt"), "via link");
  EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
  EXPECT_EQ(Get("keep.txt"), "via link");
}

// No user may replace a file of the kernel's: the save fails and says so,
// for root as well. Only for other users do the permission bits of a file
// of ours stop the save too.
TEST_F(TextFilesTest, AFileTheUserMayNotWriteIsNotReplaced) {
  const std::string before = [] {
    std::ifstream in("/proc/version", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  ASSERT_FALSE(before.empty());
  EXPECT_THROW(SaveFileAtomically(u"/proc/version", "new"), EInOutError);
  std::ifstream in("/proc/version", std::ios::binary);
  std::stringstream after;
  after << in.rdbuf();
  EXPECT_EQ(after.str(), before);

  if (geteuid() == 0) return;  // permission bits do not stop root
  Put("locked.txt", "keep");
  chmod((dir + "/locked.txt").c_str(), 0444);
  EXPECT_THROW(SaveFileAtomically(Path("locked.txt"), "new"), EInOutError);
  EXPECT_EQ(Get("locked.txt"), "keep");
  EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(TextFilesTest, FailedAtomicSaveLeavesTheOldFileAndNoTemporaryFile) {
  Put("doc.txt", "precious");
  {
    FileSizeLimit limit(4);
    try {
      SaveFileAtomically(Path("doc.txt"), std::string(100, 'x'));
      FAIL() << "no exception";
    } catch (const EInOutError& e) {
      EXPECT_NE(e.Message().find(Path("doc.txt")), String::npos) << ToUtf8(e.Message());
    }
  }
  EXPECT_EQ(Get("doc.txt"), "precious");
  EXPECT_EQ(EntryCount(), 1u);

  // A folder where the file's folder should be, and a folder in the file's place.
  Put("plain", "x");
  EXPECT_THROW(SaveFileAtomically(Path("plain/doc.txt"), "y"), EInOutError);
  fs::create_directory(dir + "/sub");
  EXPECT_THROW(SaveFileAtomically(Path("sub"), "y"), EInOutError);
  EXPECT_TRUE(fs::is_directory(dir + "/sub"));

  TextFile f;
  AssignFile(f, Path("doc.txt"));
  Rewrite(f);
  WriteLn(f, String(50, u'y'));
  {
    FileSizeLimit limit(4);
    EXPECT_THROW(CloseFile(f), EInOutError);
  }
  EXPECT_EQ(Get("doc.txt"), "precious");
}
