// Starting run files with a parameter, and what the shell refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Shell.h"
#include "support/TestEnvironment.h"
#include "support/VirtualX.h"

namespace fs = std::filesystem;

namespace {

// The file's text once the started script has written it (in one write: a
// file with something in it is whole), or what there is after the bound.
std::string WaitForFile(const fs::path& p) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kestrane_test::kEventBoundMs);
  std::error_code ec;
  // The existence test comes first because file_size answers a missing file with a huge non-zero
  // value, which the size test alone would take for written text.
  while (!(fs::exists(p, ec) && fs::file_size(p, ec) > 0) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Both scripts get the same two parameters, one quoted with a space inside, and write what they
// received and their working folder into a file that the test reads back.
TEST(Shell, RunFilesStartWithTheirParameterInTheirFolder) {
  fs::path dir = kestrane_test::MakeTempDir("shell");
  struct Case {
    const char* name;
    bool executable;
  } cases[] = {{"send.bat", false}, {"send.sh", true}};
  for (const Case& c : cases) {
    fs::path script = dir / c.name;
    // The output name is relative, so the file appears in dir only when the script was started
    // there; the bars show where each parameter ends.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s|%s' \"$1\" \"$2\" \"$(pwd)\" > \"out-" << c.name << "\"\n";
    // send.bat stays without the execute bit and has to start all the same.
    if (c.executable) fs::permissions(script, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_TRUE(platform::ShellExecuteOpen(script.string(), "\"C:/drawings/my part.cnc\" COM1", dir.string(),
                                           platform::SW_SHOWNORMAL));
    // canonical resolves symbolic links in the temporary path, so the expected folder is its real
    // location.
    EXPECT_EQ(WaitForFile(dir / (std::string("out-") + c.name)),
              "C:/drawings/my part.cnc|COM1|" + fs::canonical(dir).string())
        << c.name;
  }
  // A file given relative to the folder.
  ASSERT_TRUE(platform::ShellExecuteOpen("send.bat", "x", dir.string(), platform::SW_SHOWNORMAL));
}

TEST(Shell, RefusesWhatItCannotOrMustNotOpen) {
  EXPECT_FALSE(platform::ShellExecuteOpen("", "", "", platform::SW_SHOW));
  EXPECT_FALSE(platform::ShellExecuteOpen("/no/such/file.sh", "", "", platform::SW_SHOW));
  EXPECT_FALSE(platform::ShellExecuteOpen("ftp://example.org/file", "", "", platform::SW_SHOW));
  EXPECT_FALSE(platform::ShellExecuteOpen("javascript://alert(1)", "", "", platform::SW_SHOW));
  // The two spaces before d give no empty parameter, whereas a bare pair of quotes below counts as
  // one empty parameter.
  EXPECT_EQ(platform::SplitCommandLine("a \"b c\"  d"), (std::vector<std::string>{"a", "b c", "d"}));
  EXPECT_EQ(platform::SplitCommandLine("\"\""), (std::vector<std::string>{""}));
}

TEST(Shell, WebAddressesAreHttpHttpsAndMailOnly) {
  // The scheme is compared without case, and mailto needs no slashes.
  for (const char* yes : {"http://example.org", "https://x", "mailto:a@b", "HTTPS://X", "Mailto:a"})
    EXPECT_TRUE(platform::IsWebAddress(yes)) << yes;
  for (const char* no : {"", "http:/x", "ftp://x", "file:///etc/passwd", "javascript://x", "notes.txt", " http://x"})
    EXPECT_FALSE(platform::IsWebAddress(no)) << no;
}

}  // namespace
