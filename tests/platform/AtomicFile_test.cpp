// The atomic writer's rule for what a save left behind, and its record of
// the files it wrote.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void MakeOld(const std::string& path) { fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1)); }

}  // namespace

// Saving "notes.txt" removes only its own temporaries that a killed save
// left: another instance's save still at work (locked, or too young to have
// taken its lock) keeps its file, and so does every other program's file,
// however like ours its name.
TEST(AtomicFile, ASaveRemovesOnlyItsOwnLeftTemporaries) {
  const std::string dir = kestrane_test::MakeTempDir();
  const struct {
    const char* name;
    bool old, locked, removed;
  } files[] = {
      {".notes.txt.kestrane-AbC123", true, false, true},    // a save killed before its rename
      {".notes.txt.kestrane-XyZ789", false, false, false},  // just made by another instance
      {".notes.txt.kestrane-H0lD12", true, true, false},    // another instance still writing
      {".notes.txt.tmp-backup", true, false, false},        // another tool's
      {".notes.txt.tmp-AbC123", true, false, false},
      {".notes.txt.kestrane-Ab.123", true, false, false},
      {".other.txt.kestrane-AbC123", true, false, false},   // another file's: left to its own save
      {"notes.txt.kestrane-AbC123", true, false, false},
  };
  int held = -1;
  for (const auto& f : files) {
    const std::string path = dir + "/" + f.name;
    Put(path, "half");
    if (f.old) MakeOld(path);
    if (f.locked) {
      held = ::open(path.c_str(), O_RDONLY);
      ASSERT_GE(held, 0);
      ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }
  }
  fs::create_directory(dir + "/.notes.txt.kestrane-F0ld3r");
  MakeOld(dir + "/.notes.txt.kestrane-F0ld3r");

  std::string error;
  ASSERT_TRUE(platform::WriteFileAtomically(dir + "/notes.txt", "new", error)) << error;
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir + "/" + f.name), !f.removed) << f.name;
  EXPECT_TRUE(fs::is_directory(dir + "/.notes.txt.kestrane-F0ld3r"));

  // The save's own temporary file is gone: what is there is the saved file,
  // the folder and what stayed.
  size_t kept = 2;
  for (const auto& f : files) kept += f.removed ? 0 : 1;
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())), kept);
  ::close(held);
  // Once its writer has let go, the stalled one is a leftover as well.
  ASSERT_TRUE(platform::WriteFileAtomically(dir + "/notes.txt", "newer", error)) << error;
  EXPECT_FALSE(fs::exists(dir + "/.notes.txt.kestrane-H0lD12"));
  fs::remove_all(dir);
}

TEST(AtomicFile, TheTemporaryNameFormIsOneRule) {
  const struct {
    const char* entry;
    const char* target;  // nullptr: not a temporary of the writer
  } cases[] = {
      {".a.dw1.kestrane-AbC123", "a.dw1"},
      {".x.kestrane-000000", "x"},
      {"..kestrane-AbC123", nullptr},  // no target's name
      {".kestrane-AbC123", nullptr},
      {".a.dw1.kestrane-AbC12", nullptr},
      {".a.dw1.kestrane-AbC12_", nullptr},
      {"a.dw1.kestrane-AbC123", nullptr},
      {".a.dw1.tmp-AbC123", nullptr},
      {".a.dw1.Kestrane-AbC123", nullptr},
  };
  for (const auto& c : cases) {
    std::string target = "unchanged";
    EXPECT_EQ(platform::IsTemporaryName(c.entry, &target), c.target != nullptr) << c.entry;
    if (c.target) {
      EXPECT_EQ(target, c.target) << c.entry;
    }
  }
}

// Save as removes a never-saved drawing's placeholder only when the program
// made it and nobody touched it since; this is how it knows.
TEST(AtomicFile, AFileIsKnownAsThisProcessLeftItUntilAnyoneChangesIt) {
  const std::string dir = kestrane_test::MakeTempDir();
  const std::string file = dir + "/p.dw1";
  std::string error;
  EXPECT_FALSE(platform::IsAsThisProcessLeftIt(file));  // none there
  Put(file, "[UserProgs]\r\n");
  EXPECT_FALSE(platform::IsAsThisProcessLeftIt(file));  // another program's
  ASSERT_TRUE(platform::WriteFileAtomically(file, "[UserProgs]\r\n", error)) << error;
  EXPECT_TRUE(platform::IsAsThisProcessLeftIt(file));

  // Every change below comes within the tick of the file system's clock in
  // which the file was written, as the check's clock tells it: however
  // long the machine takes between the write and the look, the change
  // time may show nothing, and the check must see the change all the same.
  struct ClockGuard {
    std::function<long long()> saved = platform::FileStatusClock;
    ~ClockGuard() { platform::FileStatusClock = saved; }
  } guard;
  long long written = 0;
  platform::FileStatusClock = [&] { return written; };
  const struct {
    const char* what;
    void (*change)(const std::string&);
  } changes[] = {
      {"rewritten in place, same size", [](const std::string& f) { Put(f, "[UserProgX]\r\n"); }},
      {"replaced by another file", [](const std::string& f) {
         Put(f + ".new", "[UserProgs]\r\n");
         fs::rename(f + ".new", f);
       }},
      // As `touch -d` does: the bytes stay, the modification time moves.
      {"only touched", [](const std::string& f) { fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(1)); }},
      {"removed", [](const std::string& f) { fs::remove(f); }},
  };
  for (const auto& c : changes) {
    written = guard.saved();
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[UserProgs]\r\n", error)) << error;
    ASSERT_TRUE(platform::IsAsThisProcessLeftIt(file)) << c.what;
    c.change(file);
    EXPECT_FALSE(platform::IsAsThisProcessLeftIt(file)) << c.what;
  }
  fs::remove_all(dir);
}

// Two contents of the same size that a table hash gives alike: what is
// kept of a file written a moment ago tells them apart, since the bytes
// themselves are compared. Once the write lies a tick of the check's clock
// behind a later write, nothing of its bytes is kept.
TEST(AtomicFile, TheBytesWrittenAMomentAgoAreComparedWhole) {
  const std::string one("snapshot one....", 16);
  const std::string other("\x53\x6e\x61\x70\x73\x68\x6f\x74\x47\x60\x0a\xfc\x00\x15\xb0\x97", 16);
  ASSERT_EQ(std::hash<std::string_view>{}(one), std::hash<std::string_view>{}(other))
      << "the two contents no longer share a table hash here";
  struct ClockGuard {
    std::function<long long()> saved = platform::FileStatusClock;
    ~ClockGuard() { platform::FileStatusClock = saved; }
  } guard;
  long long now = guard.saved();
  platform::FileStatusClock = [&] { return now; };
  const std::string dir = kestrane_test::MakeTempDir("atomic-bytes");
  std::string error;
  ASSERT_TRUE(platform::WriteFileAtomically(dir + "/1.und", one, error)) << error;
  EXPECT_TRUE(platform::HoldsWrittenBytes(dir + "/1.und", one));
  EXPECT_FALSE(platform::HoldsWrittenBytes(dir + "/1.und", other));
  EXPECT_FALSE(platform::HoldsWrittenBytes(dir + "/1.und", one.substr(1)));
  EXPECT_FALSE(platform::HoldsWrittenBytes(dir + "/2.und", one)) << "a file not written";

  now += platform::kFileTickBound / 2;
  ASSERT_TRUE(platform::WriteFileAtomically(dir + "/2.und", other, error)) << error;
  EXPECT_TRUE(platform::HoldsWrittenBytes(dir + "/1.und", one)) << "within the tick of the first write";
  now += platform::kFileTickBound;
  ASSERT_TRUE(platform::WriteFileAtomically(dir + "/3.und", one, error)) << error;
  EXPECT_FALSE(platform::HoldsWrittenBytes(dir + "/1.und", one)) << "kept beyond its tick";
  EXPECT_TRUE(platform::HoldsWrittenBytes(dir + "/3.und", one));
  fs::remove_all(dir);
}

// A save through a link writes the regular file behind it and keeps the
// link; a link to anything else (here a pipe, standing in for a device node)
// is replaced by the file, and what it pointed to is left alone.
TEST(AtomicFile, ALinkIsFollowedOnlyToARegularFile) {
  const std::string dir = testing::TempDir() + "atomic-links-" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;

  Put(dir + "/real.txt", "old");
  fs::create_symlink(dir + "/real.txt", dir + "/link.txt");
  ASSERT_TRUE(platform::WriteFileAtomically(dir + "/link.txt", "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
  std::ifstream real(dir + "/real.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(real), {}), "new");

  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  fs::create_symlink(dir + "/pipe", dir + "/bad.txt");
  ASSERT_TRUE(platform::WriteFileAtomically(dir + "/bad.txt", "saved", error)) << error;
  EXPECT_TRUE(fs::is_fifo(dir + "/pipe")) << "the pipe behind the link was replaced";
  EXPECT_FALSE(fs::is_symlink(dir + "/bad.txt"));
  std::ifstream bad(dir + "/bad.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "saved");
  fs::remove_all(dir);
}

// A file the program keeps for itself, in a folder others may write to (the
// undo folder of a shared program folder): a link planted under its name is
// replaced by the file, and what the link points to is left alone, a file
// of the user's as much as a pipe or nothing.
TEST(AtomicFile, ALinkIsReplacedItselfWhereTheTargetIsTheProgramsOwn) {
  const std::string dir = kestrane_test::MakeTempDir("atomic-own");
  std::string error;
  Put(dir + "/victim.txt", "the user's");
  ASSERT_EQ(::chmod((dir + "/victim.txt").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  for (const char* pointsTo : {"victim.txt", "pipe", "nothing"}) {
    SCOPED_TRACE(pointsTo);
    const std::string own = dir + "/1@host-1-0.und";
    fs::remove(own);
    fs::create_symlink(dir + "/" + pointsTo, own);
    ASSERT_TRUE(platform::WriteFileAtomically(own, "snapshot", error, platform::TLinkAtTarget::ReplaceLink)) << error;
    EXPECT_FALSE(fs::is_symlink(own));
    std::ifstream in(own, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "snapshot");
  }
  std::ifstream victim(dir + "/victim.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "the user's");
  EXPECT_TRUE(fs::is_fifo(dir + "/pipe"));
  EXPECT_FALSE(fs::exists(dir + "/nothing"));
  fs::remove_all(dir);
}

// A replaced file keeps its permissions but for setuid and setgid: they
// were given to the bytes that are gone. Through a link the user chose, the
// same holds for the file behind it.
TEST(AtomicFile, AReplacedFileKeepsItsModeWithoutSetuidAndSetgid) {
  const std::string dir = kestrane_test::MakeTempDir("atomic-mode");
  std::string error;
  const struct {
    mode_t before, after;
  } cases[] = {{06755, 0755}, {04700, 0700}, {02640, 0640}, {01644, 01644}, {0604, 0604}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    for (const bool throughLink : {false, true}) {
      const std::string file = dir + "/run.sh", link = dir + "/link.sh";
      fs::remove(file);
      fs::remove(link);
      Put(file, "old");
      ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      if ((st.st_mode & 07777) != c.before) continue;  // a file system that keeps no such bits
      if (throughLink) fs::create_symlink(file, link);
      ASSERT_TRUE(platform::WriteFileAtomically(throughLink ? link : file, "new", error)) << error;
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.after) << (throughLink ? "through a link" : "");
    }
  }
  fs::remove_all(dir);
}

namespace {

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A device node or a pipe standing under the name is nobody's file to
// replace: renaming over it would put a file where the system keeps a
// device (root's Save as onto /dev/null). The write is refused, with the
// reason, and the node stays; whichever way links are treated. A node made
// with mknod stands in for /dev/null, which only root may make.
TEST(AtomicFile, ADeviceOrAPipeUnderTheNameIsRefused) {
  const std::string dir = kestrane_test::MakeTempDir("atomic-nodes");
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  const bool device = ::mknod((dir + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!device) std::cout << "[  SKIPPED ] the device case: only root may make a device node\n";
  for (const char* name : {"pipe", "null"}) {
    if (std::string(name) == "null" && !device) continue;
    for (const auto links : {platform::TLinkAtTarget::FollowToFile, platform::TLinkAtTarget::ReplaceLink}) {
      SCOPED_TRACE(name);
      std::string error;
      EXPECT_FALSE(platform::WriteFileAtomically(dir + "/" + name, "807 bytes of a drawing", error, links));
      EXPECT_EQ(error, "it is not a regular file");
      struct stat st {};
      ASSERT_EQ(::lstat((dir + "/" + name).c_str(), &st), 0);
      EXPECT_TRUE(std::string(name) == "pipe" ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode)) << "the node was replaced";
    }
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_FALSE(platform::IsTemporaryName(e.path().filename().string())) << "a temporary file is left";
  fs::remove_all(dir);
}

// Root saving a file of another user's leaves it theirs: the new file gets
// the old one's owner and group, in place or behind a link, and its mode.
// An unprivileged user may not give a file away: saving a file of another
// user's that it may write still succeeds, and the file is then its own.
TEST(AtomicFile, AReplacedFileKeepsItsOwnerAndGroupWhereTheProcessMaySetThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may hand a file to another user; this runs as root in the suite";
  const std::string dir = kestrane_test::MakeTempDir("atomic-owner");
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const std::string file = dir + "/shaft.dw1", link = dir + "/link.dw1";
  for (const bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "through a link" : "in place");
    fs::remove(file);
    fs::remove(link);
    Put(file, "the user's");
    ASSERT_EQ(::chown(file.c_str(), kestrane_test::kNobody, kestrane_test::kNobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    if (throughLink) fs::create_symlink(file, link);
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(throughLink ? link : file, "root's save", error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kestrane_test::kNobody);
    EXPECT_EQ(st.st_gid, kestrane_test::kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(Content(file), "root's save");
  }

  // As nobody: root's file, open to everyone, in a folder open to everyone.
  fs::remove(link);
  Put(file, "root's");
  ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  const int result = kestrane_test::RunAsNobody([&] {
    std::string error;
    if (!platform::WriteFileAtomically(file, "nobody's save", error)) return 10;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_uid != kestrane_test::kNobody) return 11;
    return Content(file) == "nobody's save" ? 0 : 12;
  });
  if (result < 0)
    std::cout << "[  SKIPPED ] the unprivileged case: the rights of root could not be given up\n";
  else
    EXPECT_EQ(result, 0);
  fs::remove_all(dir);
}

// Where no regular file stood the new file is one of the user's like any
// other: 0666 less the umask. A link to a device or a pipe is replaced by
// the file, and what it points to gives it neither its mode nor its owner.
TEST(AtomicFile, ANewFileGetsTheUsersModeWhateverALinkPointedTo) {
  const std::string dir = kestrane_test::MakeTempDir("atomic-newmode");
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((dir + "/pipe").c_str(), 0666), 0);
  const struct {
    const char* what;
    const char* pointsTo;  // nullptr: nothing stands at the name
  } cases[] = {
      {"nothing", nullptr},
      {"a link to a device open to all", "/dev/null"},
      {"a link to a pipe open to all", "pipe"},
      {"a link to nothing", "missing"},
  };
  const mode_t saved = ::umask(022);
  for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
    ::umask(mask);
    for (const auto links : {platform::TLinkAtTarget::FollowToFile, platform::TLinkAtTarget::ReplaceLink}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", umask " + std::to_string(mask));
        const std::string file = dir + "/listing.ngc";
        fs::remove(file);
        if (c.pointsTo) fs::create_symlink(c.pointsTo[0] == '/' ? c.pointsTo : dir + "/" + c.pointsTo, file);
        std::string error;
        ASSERT_TRUE(platform::WriteFileAtomically(file, "G0 X0\r\n", error, links)) << error;
        struct stat st {};
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(Content(file), "G0 X0\r\n");
      }
    }
  }
  ::umask(saved);
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  EXPECT_TRUE(fs::is_fifo(dir + "/pipe"));
  fs::remove_all(dir);
}

// A name near the longest a name may be is saved in place as any other: its
// temporary file carries as much of the name as fits, and a later save
// clears what a killed save of it left, and only that.
TEST(AtomicFile, ANameOfAnyLengthIsSavedInPlace) {
  const std::string dir = kestrane_test::MakeTempDir("atomic-long");
  const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  ASSERT_GE(longest, 255);
  std::string wide = "a";  // then two bytes a letter: a cut must not fall inside one
  while (wide.size() + 2 <= 255) wide += "\xC4\x8D";
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"short", "a.dw1"},
      {"one byte below where the temporary no longer fits", std::string(234, 'a') + ".dw1"},
      {"where it no longer fits", std::string(235, 'b') + ".dw1"},
      {"a middling long one", std::string(246, 'c') + ".dw1"},
      {"the longest", std::string(251, 'd') + ".dw1"},
      {"the longest in two-byte letters", wide},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir + "/" + c.name;
    // The writer's name form, cut by this test's own reckoning: the name,
    // the mark and six letters within 255 bytes, never half a letter.
    std::string stem = c.name.substr(0, std::min<size_t>(c.name.size(), 255 - 17));
    while ((static_cast<unsigned char>(c.name[stem.size()]) & 0xC0) == 0x80) stem.pop_back();
    const std::string left = dir + "/." + stem + ".kestrane-AbC123";
    const std::string others = dir + "/.other.dw1.kestrane-AbC123";
    for (const std::string& f : {left, others}) {
      Put(f, "half");
      MakeOld(f);
    }
    std::string error;
    ASSERT_TRUE(platform::WriteFileAtomically(file, "saved", error)) << error;
    ASSERT_TRUE(platform::WriteFileAtomically(file, "saved again", error)) << error;
    EXPECT_EQ(Content(file), "saved again");
    EXPECT_TRUE(platform::IsAsThisProcessLeftIt(file));
    EXPECT_FALSE(fs::exists(left)) << "a killed save's temporary stays";
    EXPECT_TRUE(fs::exists(others));
    std::string target;
    EXPECT_TRUE(platform::IsTemporaryName("." + stem + ".kestrane-AbC123", &target));
    EXPECT_EQ(target, stem);
    // Nothing else is left: the file and the other target's leftover.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove(file);
    fs::remove(others);
  }
  fs::remove_all(dir);
}
