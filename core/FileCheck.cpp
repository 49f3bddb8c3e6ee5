#include "core/FileCheck.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "classlib/SysUtils.h"
#include "platform/AtomicFile.h"

namespace {

String SystemReason(int err) { return FromUtf8(std::strerror(err)); }

}  // namespace

bool IsRegularFile(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

String FileSizeText(Int64 bytes) {
  if (bytes >= (Int64(1) << 20) && bytes % (Int64(1) << 20) == 0) return IntToStr(bytes >> 20) + u" MB";
  return IntToStr(bytes) + u" bytes";
}

bool ReadRegularFile(const String& path, Int64 limit, std::string& bytes, String& why) {
  bytes.clear();
  const std::string name = ToUtf8(path);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    why = SystemReason(errno);
    return false;
  }
  // Told before the file is opened: opening a pipe waits for its writer,
  // and opening some devices does something.
  if (!S_ISREG(st.st_mode)) {
    why = u"it is not a regular file";
    return false;
  }
  if (st.st_size > limit) {
    why = u"it is larger than " + FileSizeText(limit);
    return false;
  }
  // Opened without waiting, in case the name was given to a pipe since.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = SystemReason(errno);
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = u"it is not a regular file";
    return false;
  }
  // One byte beyond the limit tells a file that grew past it.
  const size_t most = static_cast<size_t>(limit) + 1;
  int err = 0;
  const bool read = platform::ReadOpenFile(fd, st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536, most,
                                           bytes, err);
  ::close(fd);
  if (!read) {
    why = SystemReason(err);
    return false;
  }
  if (bytes.size() > static_cast<size_t>(limit)) {
    bytes.clear();
    why = u"it is larger than " + FileSizeText(limit);
    return false;
  }
  return true;
}

namespace {

bool AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// ".name.tmp-XXXXXX": what the atomic save writes before its rename.
bool IsSaveTemporary(std::string_view n) {
  constexpr std::string_view mark = ".tmp-";
  return n.size() > 1 + mark.size() + 6 && n[0] == '.' &&
         n.substr(n.size() - 6 - mark.size(), mark.size()) == mark;
}

// "name.saving-PID": the file Save as builds beside its target; the PID of
// the process that builds it, when that process has ended.
bool IsOrphanedSaveAs(std::string_view n) {
  constexpr std::string_view mark = ".saving-";
  const size_t at = n.rfind(mark);
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view pid = n.substr(at + mark.size());
  if (!AllDigits(pid)) return false;
  const pid_t p = static_cast<pid_t>(std::stol(std::string(pid)));
  return p > 0 && ::kill(p, 0) != 0 && errno == ESRCH;
}

}  // namespace

void RemoveStaleTemporaries(const String& folder) {
  const std::string dir = folder.empty() ? std::string(".") : ToUtf8(folder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  const std::time_t now = std::time(nullptr);
  constexpr std::time_t StaleAfter = 10 * 60;
  for (const std::string& n : names) {
    const bool temporary = IsSaveTemporary(n);
    if (!temporary && !IsOrphanedSaveAs(n)) continue;
    const std::string path = (dir == "/" ? std::string() : dir) + "/" + n;
    struct stat st {};
    // Only plain files: a link or a folder of that name is not ours.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (temporary && now - st.st_mtime < StaleAfter) continue;
    ::unlink(path.c_str());
  }
}
