#include "core/FileCheck.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

// This machine's name as the temporary names carry it ('/' cannot stand in
// a file name).
std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = 0;
  std::string host = name;
  for (char& c : host)
    if (c == '/') c = '_';
  return host;
}

bool ProcessHasEnded(std::string_view pid) {
  const pid_t p = static_cast<pid_t>(std::stol(std::string(pid)));
  return p > 0 && ::kill(p, 0) != 0 && errno == ESRCH;
}

constexpr std::string_view SavingMark = ".saving-";

// "name.dw1.saving-PID@HOST": the file Save as builds beside its drawing.
// The owner is `pid` on `host`.
bool ParseSaveAs(std::string_view n, std::string_view& pid, std::string_view& host) {
  const size_t at = n.rfind(SavingMark);
  if (at == std::string_view::npos || !EndsWith(n.substr(0, at), ".dw1")) return false;
  const std::string_view owner = n.substr(at + SavingMark.size());
  const size_t sign = owner.find('@');
  if (sign == std::string_view::npos || !AllDigits(owner.substr(0, sign))) return false;
  pid = owner.substr(0, sign);
  host = owner.substr(sign + 1);
  return true;
}

// The files a drawing save writes: drawings (".dw1"), the undo snapshots
// and check points ("PID@HOST-...und" and ".chp", named after their
// process) and the Save-as file of a drawing.
bool IsDrawingSaveTarget(std::string_view n) {
  std::string_view pid, host;
  if (EndsWith(n, ".dw1") || ParseSaveAs(n, pid, host)) return true;
  if (!EndsWith(n, ".und") && !EndsWith(n, ".chp")) return false;
  const size_t sign = n.find('@');
  return sign != std::string_view::npos && AllDigits(n.substr(0, sign));
}

bool TemporaryLetters(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

// ".name.tmp-XXXXXX": what the atomic save of a drawing file writes before
// its rename (six letters or digits of its own choosing).
bool IsSaveTemporary(std::string_view n) {
  constexpr std::string_view mark = ".tmp-";
  if (n.size() <= 1 + mark.size() + 6 || n[0] != '.') return false;
  const size_t at = n.size() - 6 - mark.size();
  return n.substr(at, mark.size()) == mark && TemporaryLetters(n.substr(at + mark.size())) &&
         IsDrawingSaveTarget(n.substr(1, at - 1));
}

// A Save-as file of this program whose process has ended. Only a process of
// this machine can be looked up: another machine's save into a shared
// folder may still be running, and its file stays.
bool IsOrphanedSaveAs(std::string_view n, const std::string& thisHost) {
  std::string_view pid, host;
  return ParseSaveAs(n, pid, host) && !thisHost.empty() && host == thisHost && ProcessHasEnded(pid);
}

// No process holds the lock the atomic save keeps on its temporary file
// while it writes (on a shared folder, a process of any machine). A file
// system without locks proves nothing: the file stays.
bool NoWriterHolds(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace

String SaveAsTemporaryName(const String& target) {
  return target + FromUtf8(std::string(SavingMark)) + IntToStr(static_cast<Integer>(::getpid())) + u"@" +
         FromUtf8(HostName());
}

void RemoveStaleTemporaries(const String& folder) {
  const std::string dir = folder.empty() ? std::string(".") : ToUtf8(folder);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  const std::time_t now = std::time(nullptr);
  constexpr std::time_t StaleAfter = 10 * 60;
  const std::string host = HostName();
  for (const std::string& n : names) {
    const bool temporary = IsSaveTemporary(n);
    if (!temporary && !IsOrphanedSaveAs(n, host)) continue;
    const std::string path = (dir == "/" ? std::string() : dir) + "/" + n;
    struct stat st {};
    // Only plain files: a link or a folder of that name is not ours.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (temporary && (now - st.st_mtime < StaleAfter || !NoWriterHolds(path))) continue;
    ::unlink(path.c_str());
  }
}
