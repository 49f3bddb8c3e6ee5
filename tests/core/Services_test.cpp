/*
 * Runs ShellOpen and GetFileVersionNumbers against the real system. The shell tests write a small
 * script into a fresh temporary folder, start it through ShellOpen and compare the line it leaves
 * in out.txt with the arguments passed. WaitForFile polls for that line, so the tests hold whether
 * or not the call returns before the script ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "classlib/SysUtils.h"
#include "core/TextNum.h"
#include "platform/Shell.h"
#include "platform/Version.h"
#include "support/TestEnvironment.h"

namespace {

// Tries up to 500 times with 10 ms pauses, about five seconds, then returns an empty text, so a
// script that never ran fails the comparison instead of hanging the test.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path);
    std::string text;
    // The shell's redirection creates out.txt before printf fills it, so an empty file means try
    // again.
    if (in && std::getline(in, text) && !text.empty()) return text;
    usleep(10000);
  }
  return std::string();
}

TEST(ShellOpen, HandsOverLongTextsWhole) {
  // Folder, file and parameters all well beyond 80 characters: nothing is cut
  // or written past a buffer.
  std::string base = kestrane_test::MakeTempDir("kestrane-shellopen");
  std::string folder = base + "/" + std::string(90, 'f');
  std::filesystem::create_directories(folder);
  std::string out = folder + "/out.txt";
  {
    std::ofstream script(folder + "/run.bat");
    script << "printf '%s|%s\\n' \"$1\" \"$2\" > '" << out << "'\n";
  }
  std::string longParam = std::string(120, 'p') + ".cnc";
  ShellOpen(FromUtf8("run.bat"), FromUtf8(longParam + " second"), FromUtf8(folder), platform::SW_SHOWNORMAL);
  EXPECT_EQ(longParam + "|second", WaitForFile(out));
  std::filesystem::remove_all(base);
}

TEST(ShellOpen, TextsEndAtANulAndFailuresAreIgnored) {
  std::string base = kestrane_test::MakeTempDir("kestrane-shellopen");
  std::string out = base + "/out.txt";
  {
    std::ofstream script(base + "/run.sh");
    script << "printf '%s|%s\\n' \"$1\" \"$2\" > '" << out << "'\n";
  }
  String params = u"first";
  // Appended on its own because a NUL inside the literal would end it there. The script must then
  // get no second argument.
  params += u'\0';
  params += u" hidden";
  ShellOpen(FromUtf8(base + "/run.sh"), params, FromUtf8(base), platform::SW_HIDE);
  EXPECT_EQ("first|", WaitForFile(out));
  // A missing file, or nothing at all, is not an error for the caller.
  EXPECT_NO_THROW(ShellOpen(FromUtf8(base + "/missing.bat"), u"", u"", platform::SW_SHOWNORMAL));
  EXPECT_NO_THROW(ShellOpen(u"", u"", u"", 0));
  std::filesystem::remove_all(base);
}

TEST(GetFileVersionNumbers, OwnProgramAndOtherFiles) {
  Word major = 9, minor = 9, release = 9, build = 9;
  GetFileVersionNumbers(FromUtf8(platform::ExecutablePath()), major, minor, release, build);
  platform::FileVersion own = platform::ProgramVersion();
  EXPECT_EQ(own.major, major);
  EXPECT_EQ(own.minor, minor);
  EXPECT_EQ(own.release, release);
  EXPECT_EQ(own.build, build);

  for (const char* other : {"/bin/sh", "/no/such/file", ""}) {
    // Starting from 9 shows that the call itself writes the zeros.
    major = minor = release = build = 9;
    GetFileVersionNumbers(FromUtf8(other), major, minor, release, build);
    EXPECT_EQ(0, major + minor + release + build) << other;
  }
}

}  // namespace
