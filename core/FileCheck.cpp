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

bool IsRegularFile(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

String FileSizeText(Int64 bytes) {
  return FromUtf8(platform::FileSizeText(bytes < 0 ? 0 : static_cast<unsigned long long>(bytes)));
}

bool ReadRegularFile(const String& path, Int64 limit, std::string& bytes, String& why) {
  // The one bounded read every file of the program takes.
  std::string error;
  const size_t most = limit < 0 ? 0 : static_cast<size_t>(limit);
  if (platform::ReadWholeFile(ToUtf8(path), bytes, error, most)) return true;
  why = FromUtf8(error);
  return false;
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
