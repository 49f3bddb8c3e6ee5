#include "platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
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

// The temporary files of `name` ("." name ".tmp-" and six characters) in
// `folder`, except `keep`: what a save that crashed before its rename left.
void RemoveLeftTemporaries(const std::string& folder, const std::string& name, const std::string& keep) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = "." + name + ".tmp-";
  const std::string keepName = keep.substr(keep.rfind('/') + 1);
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(dir)) {
    const std::string n = e->d_name;
    if (n.size() == prefix.size() + 6 && n.compare(0, prefix.size(), prefix) == 0 && n != keepName)
      stale.push_back(n);
  }
  ::closedir(dir);
  for (const std::string& n : stale) {
    const std::string p = (folder == "/" ? std::string() : folder) + "/" + n;
    struct stat st {};
    // Only plain files: a link or folder of that name is not ours.
    if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(p.c_str());
  }
}

}  // namespace

unsigned long AtomicWritesSoFar() { return WritesSoFar.load(); }

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  if (path.empty()) {
    error = "no file name given";
    return false;
  }
  std::string target = path;
  struct stat st {};
  bool exists = false;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) target = resolved;
  }
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = "a folder of that name exists";
      return false;
    }
    exists = true;
    // A file the user may not write is not replaced behind its back.
    if (::access(target.c_str(), W_OK) != 0) {
      error = Reason(errno);
      return false;
    }
  }

  std::string::size_type slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = (folder == "/" ? std::string() : folder) + "/." + name + ".tmp-XXXXXX";

  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = Reason(errno);
    return false;
  }
  // Held until the file is closed, so a sweep of left temporaries, in this
  // or another process, knows that a writer is still at work.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  // The new file gets the old file's permissions, or the usual ones for a new file.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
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
  RemoveLeftTemporaries(folder, name, temp);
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
