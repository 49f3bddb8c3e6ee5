/*
 * Writes through TLogSession into temporary directories and reads the files back to check line
 * formats, level filters, message limits, buffering and rotation. Open gives each test its own
 * session, while SharedLogSession returns one common session that discards its input. A session
 * may still be writing when the file is read, so tests end it, flush it or use unbuffered mode
 * before they look.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "scene3d/foundation/GLStageLog.h"
#include "support/TestEnvironment.h"

namespace {

// Splits on CR LF and opens the file in binary so that the line ends arrive unchanged. Text after
// the last CR LF is dropped, so an unfinished line does not show up.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string all = ss.str();
  std::vector<std::string> lines;
  size_t start = 0, pos;
  while ((pos = all.find("\r\n", start)) != std::string::npos) {
    lines.push_back(all.substr(start, pos - start));
    start = pos + 2;
  }
  return lines;
}

// Owns a temporary directory and deletes it with its contents. Tests declare it before their
// sessions, so the sessions are destroyed first and the directory is still there for their last
// lines.
struct LogDir {
  std::string dir = kestrane_test::MakeTempDir("kestrane-log");
  std::string path(const char* name) const { return dir + "/" + name; }
  ~LogDir() { std::filesystem::remove_all(dir); }
};

std::unique_ptr<TLogSession> Open(const std::string& file, TLogTimeFormat format = lfNone, bool internal = false) {
  auto s = TLogSession::Init(FromUtf8(file), format, llAll, true, false, 0, false, true, internal);
  s->SetDisplayLogOnExitIfItContains({});  // no editor in tests
  // Makes a reached limit show up as Enabled() turning false, which the MessageLimits test relies
  // on.
  s->SetMessageLimitAction(mlaStopLogging);
  return s;
}

}  // namespace

TEST(GLStageLog, SharedSessionDiscardsEverything) {
  LogDir d;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // A log file created under a relative name would land in this empty directory, where the
  // is_empty check below would find it.
  ASSERT_EQ(chdir(d.dir.c_str()), 0);
  TLogSession* s = SharedLogSession();
  EXPECT_EQ(s, SharedLogSession());
  s->LogError(u"lost");
  s->LogNoticeFmt(u"%d", {3});
  s->LogEmtryLine();
  s->SetLogLevels(llAll);
  // Neither this switch nor the size limit below may bring the session to life: it stays disabled
  // and starts no check thread.
  s->SetEnabled(true);
  s->SetBuffered(true);
  s->SetLogFileMaxSize(10);
  s->LogFatalError(u"still lost");
  s->FlushBuffer();
  EXPECT_FALSE(s->Enabled());
  EXPECT_FALSE(s->SizeCheckThreadRunning());
  EXPECT_EQ(s->MessageCount(lkError), 0);
  EXPECT_TRUE(std::filesystem::is_empty(d.dir));
  // The checks since the first chdir are EXPECTs, which carry on after a failure, so a failed one
  // cannot skip this return to the old directory.
  ASSERT_EQ(chdir(old), 0);
}

TEST(GLStageLog, LinesLevelsAndFormats) {
  LogDir d;
  {
    auto s = Open(d.path("a.log"));
    s->LogError(u"broken");
    s->LogNoticeFmt(u"n=%d", {7});
    s->SetLogLevels({lkError});
    s->LogInfo(u"filtered out");
    s->LogEmtryLine();
    s->LogAdv({1, true, u"abc", static_cast<const TObject*>(nullptr)}, lkError);
    s->LogAdv({}, lkError);
    s->SetEnabled(false);
    s->LogError(u"while paused");
  }
  std::vector<std::string> l = Lines(d.path("a.log"));
  // The level change reports itself at lkInfo, which the new levels filter out,
  // like the "paused" line; nothing is written while paused.
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0], " (Er)  broken");
  EXPECT_EQ(l[1], " (M)  n=7");
  // The empty line has no level prefix and gets through even though just lkError is enabled at
  // that point.
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], " (Er)  (1; True; abc; ^(NIL));");
  // An empty argument list still writes a line, with the prefix and nothing after it.
  EXPECT_EQ(l[4], " (Er)  ");

  auto e = Open(d.path("e.log"), lfElapsed);
  e->LogWarning(u"w");
  auto t = Open(d.path("t.log"), lfTimeExact);
  t->LogWarning(u"w");
  // Ending both sessions completes their files before they are read.
  e.reset();
  t.reset();
  std::string el = Lines(d.path("e.log")).at(0);
  EXPECT_TRUE(isdigit(static_cast<unsigned char>(el[0])));
  EXPECT_NE(el.find("\t (W)  w"), std::string::npos);
  std::string tl = Lines(d.path("t.log")).at(0);
  // The clock takes columns 0 to 7, a space column 8 and the milliseconds columns 9 to 11, so "
  // ms" and the tab start at column 12.
  EXPECT_EQ(tl.substr(8, 1), " ");
  EXPECT_EQ(tl.substr(12, 4), " ms\t");
}

TEST(GLStageLog, PauseResumeAndInternalMessages) {
  LogDir d;
  {
    auto s = Open(d.path("p.log"), lfNone, true);
    s->SetEnabled(false);
    // Read while the session is still open: the pause message must be in the file by the time
    // SetEnabled returns.
    std::vector<std::string> l = Lines(d.path("p.log"));
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), " (i)  Logging session paused");
    s->SetEnabled(true);
    EXPECT_EQ(Lines(d.path("p.log")).back(), " (i)  Logging session resumed");
  }
  std::vector<std::string> l = Lines(d.path("p.log"));
  EXPECT_EQ(l.front(), " (i)  Log subsystem started in no timestamp mode.");
  EXPECT_EQ(l[1], " (i)  Logging [debug info (D), info (i), notices (M), warnings (W), errors (Er), fatal errors (!!)]");
  EXPECT_EQ(l[2], " (i)  Buffered mode: False");
  EXPECT_EQ(l.back(), " (i)  Log session shutdown");
}

TEST(GLStageLog, MessageLimits) {
  LogDir d;
  auto s = Open(d.path("m.log"));
  // Errors may reach 100 without effect; number 101 goes over the limit, stops the session and is
  // the count in the final line.
  for (int i = 0; i < 100; ++i) s->LogError(u"e");
  EXPECT_TRUE(s->Enabled());
  s->LogError(u"e");
  EXPECT_FALSE(s->Enabled());
  EXPECT_EQ(Lines(d.path("m.log")).back(), " (i)  Logging stopped due to reaching message limit (errors = 101)");
  auto f = Open(d.path("f.log"));
  // Fatal errors have a much lower limit, passed by the eleventh at the latest, while a thousand
  // notices below stop nothing.
  for (int i = 0; i < 11; ++i) f->LogFatalError(u"f");
  EXPECT_FALSE(f->Enabled());
  auto n = Open(d.path("n.log"));
  for (int i = 0; i < 1000; ++i) n->LogNotice(u"n");
  EXPECT_TRUE(n->Enabled());
}

TEST(GLStageLog, BufferedModeAndRotation) {
  LogDir d;
  {
    auto s = Open(d.path("b.log"));
    s->SetBuffered(true);
    s->LogInfo(u"later");
    // Buffered text need not be in the file until it is flushed. Switching buffering off must
    // flush too, as the next step shows.
    s->FlushBuffer();
    EXPECT_EQ(Lines(d.path("b.log")).back(), " (i)  later");
    s->LogInfo(u"on switch-off");
    s->SetBuffered(false);
    EXPECT_EQ(Lines(d.path("b.log")).back(), " (i)  on switch-off");
  }

  auto r = Open(d.path("log.txt"), lfNone, true);
  r->SetCheckFileSizePeriod(100000);
  r->SetLogFileMaxSize(10);  // the check thread rotates at once
  // Rotation happens on another thread, so this polls for up to 200 * 10 ms = 2 s and leaves as
  // soon as the name changes.
  for (int i = 0; i < 200 && r->CurrentLogFileName() == FromUtf8(d.path("log.txt")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(r->CurrentLogFileName(), FromUtf8(d.path("log_1.txt")));
  EXPECT_NE(Lines(d.path("log.txt")).back().find("Creating new log file"), std::string::npos);
  r->SetLogFileMaxSize(2000);
  EXPECT_TRUE(r->SizeCheckThreadRunning());
  r->SetLogFileMaxSize(1);
  for (int i = 0; i < 50; ++i) r->LogInfo(u"filling");
  // Checks the size in the calling thread, so the new name can be tested at once without polling.
  // The counter goes before the extension and rises from log_1 to log_2.
  r->CheckLogFileSize();
  EXPECT_EQ(r->CurrentLogFileName(), FromUtf8(d.path("log_2.txt")));
  // Zero means no size limit, and the check thread must have ended by the time the setter returns.
  r->SetLogFileMaxSize(0);
  EXPECT_FALSE(r->SizeCheckThreadRunning());
}
