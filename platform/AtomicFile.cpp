#include "platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

namespace {

std::string Reason(int err) { return std::strerror(err); }

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::atomic<unsigned long> WritesSoFar{0};

// What each file this process replaced looked like right after: enough to
// tell whether anyone changed it since.
struct TWrittenFile {
  dev_t Device;
  ino_t Inode;
  off_t Size;
  struct timespec Modified, Changed;
  // The bytes written, kept while a change within the same tick of the file
  // system's clock could not show in the status (see HoldsWrittenBytes);
  // WrittenAt is FileStatusClock at the write.
  std::optional<std::string> Bytes;
  long long WrittenAt;
};

long long Nanoseconds(const struct timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }
constexpr size_t kMostWrittenKept = 4096;
std::mutex WrittenMutex;
std::map<std::string, TWrittenFile> Written;

// The file a path names, as the writer replaces it: a link to a regular
// file is followed, so the user's link stays and the file behind it is
// saved. A link to anything else (a device, a pipe, a folder, nothing) is
// replaced itself: renaming over what it points to would replace a device
// node or a pipe of the system with our file.
std::string FollowedPath(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    struct stat target {};
    if (::realpath(path.c_str(), resolved) && ::stat(resolved, &target) == 0 && S_ISREG(target.st_mode))
      return resolved;
  }
  return path;
}

// The modification time is compared too: a touch that sets it shows even
// where the change time stays within the tick of the write.
bool SameAsWritten(const struct stat& st, const TWrittenFile& w) {
  return st.st_dev == w.Device && st.st_ino == w.Inode && st.st_size == w.Size &&
         st.st_mtim.tv_sec == w.Modified.tv_sec && st.st_mtim.tv_nsec == w.Modified.tv_nsec &&
         st.st_ctim.tv_sec == w.Changed.tv_sec && st.st_ctim.tv_nsec == w.Changed.tv_nsec;
}

// What comes between the target's name and the six characters mkstemp
// picks. A word of this program's own: a file another tool keeps beside the
// target (".notes.txt.tmp-backup") never reads as one of ours.
constexpr std::string_view kTemporaryMark = ".kestrane-";
constexpr size_t kTemporaryLetters = 6;

bool TemporaryLetter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// No process holds the lock the writer keeps on its temporary file while it
// writes (on a shared folder, a process of any machine). A file that cannot
// be opened, or a file system without locks, proves nothing: it stays.
bool NoWriterHolds(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return (folder == "/" ? std::string() : folder) + "/" + name;
}

// The longest name an entry of the folder may have.
size_t LongestName(const std::string& folder) {
  const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return most > 0 ? static_cast<size_t>(most) : size_t(NAME_MAX);
}

// The part of the target's name its temporary file carries: the whole name
// where the temporary's name still fits the folder, else as much of its
// start as fits, cut before a character, not inside one. A drawing whose
// name is near the longest a name may be is saved in place all the same.
std::string TemporaryStem(const std::string& name, size_t longest) {
  const size_t room = longest > 1 + kTemporaryMark.size() + kTemporaryLetters
                          ? longest - 1 - kTemporaryMark.size() - kTemporaryLetters
                          : 1;
  if (name.size() <= room) return name;
  size_t cut = room;
  while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

}  // namespace

unsigned long AtomicWritesSoFar() { return WritesSoFar.load(); }

std::function<long long()> FileStatusClock = [] {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
};

bool FileChangedLately(long long modified, long long changed, long long now) {
  return modified >= now - kFileTickBound || changed >= now - kFileTickBound;
}

bool IsAsThisProcessLeftIt(const std::string& path) {
  const std::string target = FollowedPath(path);
  // The clock is asked before the status is taken: whatever changes the
  // file after that is stamped later still.
  const long long now = FileStatusClock();
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  {
    std::lock_guard<std::mutex> lock(WrittenMutex);
    const auto w = Written.find(target);
    if (w == Written.end() || !SameAsWritten(st, w->second)) return false;
    if (!FileChangedLately(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim), now)) return true;
  }
  // Written a moment ago: a file of the same size put in its place within
  // the same tick shows only in its bytes, which are compared whole.
  std::string bytes, error;
  return ReadWholeFile(target, bytes, error) && HoldsWrittenBytes(target, bytes);
}

bool HoldsWrittenBytes(const std::string& path, std::string_view bytes) {
  const std::string target = FollowedPath(path);
  std::lock_guard<std::mutex> lock(WrittenMutex);
  const auto w = Written.find(target);
  return w != Written.end() && w->second.Bytes && *w->second.Bytes == bytes;
}

bool IsTemporaryName(std::string_view entry, std::string* target) {
  const size_t tail = kTemporaryMark.size() + kTemporaryLetters;
  // A dot, at least one character of the target's name, the mark, six letters.
  if (entry.size() < 2 + tail || entry[0] != '.') return false;
  const size_t mark = entry.size() - tail;
  if (entry.substr(mark, kTemporaryMark.size()) != kTemporaryMark) return false;
  for (char c : entry.substr(mark + kTemporaryMark.size()))
    if (!TemporaryLetter(c)) return false;
  if (target) *target = std::string(entry.substr(1, mark - 1));
  return true;
}

bool IsLeftTemporary(const std::string& folder, const std::string& entry, std::time_t now) {
  if (!IsTemporaryName(entry)) return false;
  const std::string path = InFolder(folder, entry);
  struct stat st {};
  // Only plain files: a link or a folder of that name is not ours.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Between mkstemp and the lock a writer's file is young and not yet held;
  // a save that has not touched its file for this long is no save at work.
  if (now - st.st_mtime < kLeftTemporaryAge) return false;
  return NoWriterHolds(path);
}

void RemoveLeftTemporaries(const std::string& folder, const std::string& target) {
  const std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  // A long name's temporaries carry only its start.
  const std::string stem = target.empty() ? target : TemporaryStem(target, LongestName(dir));
  while (const dirent* e = ::readdir(d)) {
    std::string of;
    if (IsTemporaryName(e->d_name, &of) && (target.empty() || of == stem)) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  const std::time_t now = std::time(nullptr);
  for (const std::string& n : names)
    if (IsLeftTemporary(dir, n, now)) ::unlink(InFolder(dir, n).c_str());
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error,
                         TLinkAtTarget links) {
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  const bool follow = links == TLinkAtTarget::FollowToFile;
  const std::string target = follow ? FollowedPath(path) : path;
  struct stat st {};
  bool exists = false;
  // A device node, a pipe or a socket standing at the name is no file of
  // anyone's to replace: renaming over /dev/null would put a file in the
  // system's place. (A link to one is another matter: the link is what
  // stands there, and it is replaced, never what it points to.)
  if (::lstat(target.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    error = "it is not a regular file";
    return false;
  }
  // A link that is not followed is no file to take permissions from, and
  // nor is what a replaced link points to: a device's 0666 or its owner
  // root are no file's of the user's.
  if ((follow ? ::stat(target.c_str(), &st) : ::lstat(target.c_str(), &st)) == 0 && !S_ISLNK(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      error = "a folder of that name exists";
      return false;
    }
    exists = S_ISREG(st.st_mode);
  }
  // A file the user may not write is not replaced behind its back.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    error = Reason(errno);
    return false;
  }

  std::string::size_type slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp =
      InFolder(folder, "." + TemporaryStem(name, LongestName(folder)) + std::string(kTemporaryMark) + "XXXXXX");

  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  // Held until the file is closed, so a sweep of left temporaries, in this
  // or another process, knows that a writer is still at work.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  // The new file gets the old file's permissions, or the usual ones for a
  // new file; never setuid or setgid: those were given to the old bytes.
  mode_t mode;
  if (links == TLinkAtTarget::ReplaceLinkPrivate) {
    mode = S_IRUSR | S_IWUSR;
  } else if (exists) {
    mode = st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID);
    // The file stays its owner's: root saving a user's drawing must not
    // take it from them. A process that may not give the file away keeps
    // at least the group where it may; where it may set neither, the new
    // file is its own, as any file it creates.
    struct stat mine {};
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  (void)::fchmod(fd, mode);  // a file system without modes is fine
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // Asked before the status is taken, as the check asks it.
  const long long at = FileStatusClock();
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = Reason(err);
    return false;
  }
  ++WritesSoFar;
  {
    struct stat now {};
    std::lock_guard<std::mutex> lock(WrittenMutex);
    // Bounded: a long session writes thousands of undo snapshots. A file
    // forgotten here is only never taken for this process's own.
    if (Written.size() >= kMostWrittenKept) Written.clear();
    // Bytes are kept only while they can tell a change: those of files
    // written longer than a tick ago go.
    for (auto& [name, w] : Written)
      if (w.Bytes && w.WrittenAt < at - kFileTickBound) w.Bytes.reset();
    if (::stat(target.c_str(), &now) == 0)
      Written[target] = TWrittenFile{now.st_dev, now.st_ino, now.st_size, now.st_mtim, now.st_ctim, bytes, at};
    else
      Written.erase(target);
  }
  RemoveLeftTemporaries(folder, name);
  // Make the rename itself durable; failing here does not undo the save.
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string FileSizeText(unsigned long long bytes) {
  if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, size_t most) {
  bytes.clear();
  const std::string tooLarge = "it is larger than " + FileSizeText(most);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = Reason(errno);
    return false;
  }
  // Told before the file is opened: opening a pipe waits for its writer, a
  // device may feed bytes for ever, and opening some devices does something.
  if (S_ISDIR(st.st_mode)) {
    error = Reason(EISDIR);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "it is not a regular file";
    return false;
  }
  if (static_cast<unsigned long long>(st.st_size) > most) {
    error = tooLarge;
    return false;
  }
  // Opened without waiting, in case the name was given to a pipe since.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "it is not a regular file";
    return false;
  }
  // One more byte than the file's length shows its end; one beyond the
  // limit tells a file that grew past it.
  int err = 0;
  const size_t hint = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536;
  const bool ok = ReadOpenFile(fd, hint, most == SIZE_MAX ? most : most + 1, bytes, err);
  ::close(fd);
  if (!ok) {
    error = Reason(err);
    return false;
  }
  if (bytes.size() > most) {
    bytes.clear();
    error = tooLarge;
    return false;
  }
  return true;
}

bool ReadOpenFile(int fd, size_t sizeHint, size_t most, std::string& bytes, int& err) {
  size_t have = 0;
  bytes.resize(std::min(most, std::max<size_t>(sizeHint, 1)));
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() >= most) break;
      bytes.resize(bytes.size() > most / 2 ? most : bytes.size() * 2);
    }
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  return true;
}

}  // namespace platform
