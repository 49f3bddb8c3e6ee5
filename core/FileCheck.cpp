#include "core/FileCheck.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "classlib/FileSys.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "platform/AtomicFile.h"

bool IsRegularFile(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsNoFileToSaveOver(const String& path) {
  const std::string p = ToUtf8(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return false;  // a free name
  if (S_ISREG(st.st_mode)) return false;
  if (!S_ISLNK(st.st_mode)) return true;
  // A link: to a regular file, to nothing or round in a loop (which leads
  // nowhere either) may take the save; the writer replaces the link itself
  // where it leads to no file.
  if (::stat(p.c_str(), &st) == 0) return !S_ISREG(st.st_mode);
  return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

TFileStamp FileStampOf(const String& path) {
  TFileStamp s;
  struct stat st {};
  if (::stat(ToUtf8(path).c_str(), &st) != 0) return s;
  s.Exists = true;
  s.Device = static_cast<UInt64>(st.st_dev);
  s.Inode = static_cast<UInt64>(st.st_ino);
  s.Size = static_cast<Int64>(st.st_size);
  s.Modified = static_cast<Int64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  s.Changed = static_cast<Int64>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
  return s;
}

String FileSizeText(Int64 bytes) {
  return FromUtf8(platform::FileSizeText(bytes < 0 ? 0 : static_cast<unsigned long long>(bytes)));
}

bool IsLinkLoop(const String& path) {
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) != 0 && errno == ELOOP;
}

String LookUpFault(const String& path) {
  struct stat st {};
  if (::stat(ToUtf8(path).c_str(), &st) == 0 || errno == ENOENT || errno == ENOTDIR) return String();
  return FromUtf8(std::strerror(errno));
}

String WhyNoFile(const String& path) {
  if (DirectoryExists(path)) return MessageOr(62, u"is a folder, not a file.");
  if (IsLinkLoop(path)) return MessageOr(269, u"is a loop of links, not a file.");
  if (const String fault = LookUpFault(path); !fault.empty())
    return FormatMessageOr(453, u"cannot be reached: %s.", {fault});
  if (!FileExists(path)) return MessageOr(61, u"does not exist.");
  return String();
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

// "name.dw1.saving-PID@HOST": the file Save as built beside its drawing in
// earlier versions. The owner is `pid` on `host`.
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

// A Save-as file of this program whose process has ended. Only a process of
// this machine can be looked up: another machine's save into a shared
// folder may still be running, and its file stays.
bool IsOrphanedSaveAs(std::string_view n, const std::string& thisHost) {
  std::string_view pid, host;
  return ParseSaveAs(n, pid, host) && !thisHost.empty() && host == thisHost && ProcessHasEnded(pid);
}

}  // namespace

void RemoveStaleTemporaries(const String& folder) {
  const std::string dir = folder.empty() ? std::string(".") : ToUtf8(folder);
  // The atomic writer's own leftovers, by its one rule.
  platform::RemoveLeftTemporaries(dir);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  const std::string host = HostName();
  while (const dirent* e = ::readdir(d))
    if (IsOrphanedSaveAs(e->d_name, host)) names.emplace_back(e->d_name);
  ::closedir(d);
  for (const std::string& n : names) {
    const std::string path = (dir == "/" ? std::string() : dir) + "/" + n;
    struct stat st {};
    // Only plain files: a link or a folder of that name is not ours.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
}

namespace {

// The line (from 1) that holds the byte at `at`: one more than the LFs before it.
size_t LineOfByte(std::string_view bytes, size_t at) {
  return static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

}  // namespace

TLineFault FirstLineFault(std::string_view bytes, size_t& lineNo) {
  lineNo = 0;
  if (const void* nul = std::memchr(bytes.data(), 0, bytes.size())) {
    lineNo = LineOfByte(bytes, static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()));
    return TLineFault::Nul;
  }
  for (size_t at = bytes.find('\r'); at != std::string_view::npos; at = bytes.find('\r', at + 1)) {
    if (at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;
    // The last byte: a file cut between its last CR and LF, whose CR ends
    // the file (the lines are split so).
    if (at + 1 == bytes.size()) break;
    lineNo = LineOfByte(bytes, at);
    // One line only, as the lines cut at LF see it: no LF, or one at the end.
    const size_t lf = bytes.find('\n');
    const bool oneLine = lf == std::string_view::npos || lf + 1 == bytes.size();
    return oneLine ? TLineFault::CrAlone : TLineFault::CrInside;
  }
  return TLineFault::None;
}

TLineFault FirstLineFault(const std::vector<String>& lines, size_t& lineNo) {
  // One pass over the characters (every line of every post and drawing comes
  // here); a NUL anywhere is told before a CR, as the byte reader tells it.
  lineNo = 0;
  size_t crLine = 0;
  for (size_t n = 0; n < lines.size(); ++n)
    for (const char16_t c : lines[n]) {
      if (c > u'\r') continue;
      if (c == u'\0') {
        lineNo = n + 1;
        return TLineFault::Nul;
      }
      if (c == u'\r' && crLine == 0) crLine = n + 1;
    }
  if (crLine == 0) return TLineFault::None;
  lineNo = crLine;
  return lines.size() == 1 ? TLineFault::CrAlone : TLineFault::CrInside;
}

String LineFaultText(TLineFault fault) {
  switch (fault) {
    case TLineFault::None:
      return String();
    case TLineFault::Nul:
      return MessageOr(904, u"a NUL character, which no text file holds: the file is damaged");
    case TLineFault::CrAlone:
      return MessageOr(905, u"its lines end with CR alone; a line must end with CR LF or LF");
    case TLineFault::CrInside:
      return MessageOr(906, u"a CR inside the line, which ends no line here: a line must end with CR LF or LF");
  }
  return String();
}
