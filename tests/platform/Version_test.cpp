/*
 * Checks that the running executable's file version matches the program version while other or
 * missing files give zeros, that command lines split into parameters with quotes respected, and
 * that a script without the execute bit still starts through the shell layer, its output file
 * proving that it ran.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>

#include "platform/Shell.h"
#include "platform/Version.h"

TEST(Version, OwnExecutableHasTheBuildVersionOthersZero) {
  auto own = platform::FileVersionOf(platform::ExecutablePath());
  auto prog = platform::ProgramVersion();
  EXPECT_EQ(own.major, prog.major);
  EXPECT_EQ(own.build, prog.build);
  auto other = platform::FileVersionOf("/bin/sh");
  EXPECT_EQ(other.major, 0);
  EXPECT_EQ(other.build, 0);
  EXPECT_EQ(platform::FileVersionOf("/no/such/file").minor, 0);
}

TEST(Shell, CommandLineSplitting) {
  using V = std::vector<std::string>;
  EXPECT_EQ(platform::SplitCommandLine(""), V{});
  EXPECT_EQ(platform::SplitCommandLine("a  b"), (V{"a", "b"}));
  EXPECT_EQ(platform::SplitCommandLine("\"/x y/p.cnc\" -v"), (V{"/x y/p.cnc", "-v"}));
}

TEST(Shell, RunFileWithoutExecuteBitRunsThroughSh) {
  char dir[] = "/tmp/kestrane-shellXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string script = std::string(dir) + "/run.bat";
  std::string out = std::string(dir) + "/out.txt";
  // A file made by fopen gets no execute bit, so the script cannot be started directly as a
  // program.
  FILE* f = fopen(script.c_str(), "w");
  fprintf(f, "echo \"$1\" > '%s'\n", out.c_str());
  fclose(f);
  EXPECT_TRUE(platform::ShellExecuteOpen(script, "program.cnc", dir, platform::SW_SHOWNORMAL));
  std::string got;
  // Looks every 10 ms for at most 200 rounds, about two seconds, and stops at the first line read.
  for (int i = 0; i < 200 && got.empty(); ++i) {
    usleep(10000);
    if (FILE* r = fopen(out.c_str(), "r")) {
      char line[64] = {};
      if (fgets(line, sizeof line, r)) got = line;
      fclose(r);
    }
  }
  EXPECT_EQ(got, "program.cnc\n");
  EXPECT_FALSE(platform::ShellExecuteOpen(std::string(dir) + "/missing.bat", "", dir, 1));
  EXPECT_FALSE(platform::ShellExecuteOpen("ftp://example.org/x", "", "", 1));
}
