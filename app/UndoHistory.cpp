/*
 * Keeps a drawing's undo steps as numbered snapshot files, with one checkpoint file beside them.
 * UMin to UMax is the range of saved steps and UCurrent the one the history stands at; a negative
 * UMax means none is saved. SaveNextStep writes a snapshot and advances, while undo and redo move
 * UCurrent and load through LoadUndoFile. File names begin with the process id and host, by which
 * the clearing functions choose what to delete.
 */
#include "app/UndoHistory.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "classlib/FileSys.h"
#include "core/Language.h"
#include "drawing/DrawCurve.h"

namespace {

String EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return String();
  return IncludeTrailingPathDelimiter(FromUtf8(v));
}

bool WritableFolder(const String& folder) {
  if (!DirectoryExists(folder) && !ForceDirectories(folder)) return false;
  return access(ToUtf8(folder).c_str(), W_OK) == 0;
}

std::atomic<int> NextSerial{1};

}  // namespace

String UndoFolder(const String& SystemFolder) {
  String own = IncludeTrailingPathDelimiter(SystemFolder) + u"Undos/";
  if (WritableFolder(own)) return own;
  String cache = EnvFolder("XDG_CACHE_HOME");
  if (cache.empty()) {
    String home = EnvFolder("HOME");
    if (!home.empty()) cache = home + u".cache/";
  }
  if (cache.empty()) return own;
  String user = cache + u"kestrane/Undos/";
  ForceDirectories(user);
  return user;
}

namespace {

// "@<host>-": the part of a prefix after the process id.
String HostPart() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return u"@-";
  String host = FromUtf8(name);
  // A name that could not be part of a file name is kept out of it.
  for (Char& c : host)
    if (c == u'/') c = u'_';
  return u"@" + host + u"-";
}

// Signal 0 is not delivered, it only tests that the process exists; EPERM means it exists but may
// not be signalled by this user.
bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The undo files in Folder whose name passes Take.
void DeleteUndoFiles(const String& Folder, const std::function<bool(const String&)>& Take) {
  TSearchRec f;
  // Names are gathered first and deleted after FindClose, so the folder is not changed while it is
  // being listed.
  std::vector<String> names;
  if (FindFirst(Folder + u"*.*", faReadOnly | faArchive, f) == 0) {
    do {
      const String& n = f.Name;
      bool undoFile = n.size() > 4 && (n.compare(n.size() - 4, 4, u".und") == 0 ||
                                       n.compare(n.size() - 4, 4, u".chp") == 0);
      if (undoFile && Take(n)) names.push_back(n);
    } while (FindNext(f) == 0);
    FindClose(f);
  }
  for (const String& n : names) DeleteFile(Folder + n);
}

}  // namespace

String ProcessUndoPrefix() { return IntToStr(static_cast<Integer>(getpid())) + HostPart(); }

// Process 812 on host pc gets 812@pc-1- and then 812@pc-2-, which keeps the files of two histories
// in one process apart.
String NewUndoPrefix() { return ProcessUndoPrefix() + IntToStr(NextSerial++) + u"-"; }

void ClearOwnUndos(const String& Folder) {
  const String own = ProcessUndoPrefix();
  DeleteUndoFiles(Folder, [&](const String& n) { return n.size() > own.size() && n.compare(0, own.size(), own) == 0; });
}

void ClearStaleUndos(const String& Folder) {
  const String host = HostPart();
  const pid_t self = getpid();
  DeleteUndoFiles(Folder, [&](const String& n) {
    // Stopping at nine digits keeps std::stol and a 32-bit pid from overflowing; a longer number
    // fails the host comparison, as a digit stands where the @ must be.
    size_t digits = 0;
    while (digits < n.size() && digits < 9 && n[digits] >= u'0' && n[digits] <= u'9') ++digits;
    if (digits == 0 || n.compare(digits, host.size(), host) != 0 || n.size() <= digits + host.size()) return false;
    const pid_t pid = static_cast<pid_t>(std::stol(ToUtf8(n.substr(0, digits))));
    // A file with this process's own id counts as stale too, since an earlier process may have had
    // the same number. Call this before the process saves its first step, or that step is deleted
    // as well.
    return pid == self || (pid > 0 && !ProcessRuns(pid));
  });
}

TUndoHistory::TUndoHistory(String Folder, String Prefix)
    : FFolder(std::move(Folder)), FPrefix(std::move(Prefix)) {}

String TUndoHistory::SnapshotPath(Integer n) const { return FFolder + FPrefix + IntToStr(n) + u".und"; }

String TUndoHistory::CheckPointPath() const { return FFolder + FPrefix + u"CheckPoint.chp"; }

void TUndoHistory::Refresh() {
  if (OnRefresh) OnRefresh();
}

void TUndoHistory::SaveNextStep() {
  if (!Drawing) return;
  Refresh();
  Integer min = UMin, max = UMax, cur = UCurrent;
  if (max < 0) {
    min = max = cur = 0;
  } else {
    ++max;
    ++cur;
  }
  // The snapshot is written before the counters move, so a failed write
  // leaves the history as it was.
  Drawing->SaveOwnFile(SnapshotPath(cur));
  if (max != cur) {
    // Saving after an undo drops the steps that could be redone: from UMin 0, UMax 5 and UCurrent
    // 2, max is 6 and cur 3, so snapshot 3 is written anew, 4 and 5 are deleted and UMax becomes
    // 3.
    for (Integer n = cur + 1; n < max; ++n)
      if (FileExists(SnapshotPath(n))) DeleteFile(SnapshotPath(n));
    max = cur;
    UBRedo = false;
  }
  UMin = min;
  UMax = max;
  UCurrent = cur;
  if (UCurrent > 0) UBUndo = true;
  Refresh();
}

bool TUndoHistory::UndoLoadBefore() {
  if (!CanUndo()) return false;
  // The position moves even when the load fails, so a further undo goes on to the step before the
  // lost one.
  --UCurrent;
  bool loaded = LoadUndoFile(SnapshotPath(UCurrent));
  if (UCurrent == UMin) UBUndo = false;
  UBRedo = true;
  Refresh();
  return loaded;
}

bool TUndoHistory::UndoLoadAfter() {
  if (!CanRedo()) return false;
  ++UCurrent;
  bool loaded = LoadUndoFile(SnapshotPath(UCurrent));
  if (UCurrent == UMax) UBRedo = false;
  UBUndo = true;
  Refresh();
  return loaded;
}

void TUndoHistory::SaveCheckPoint() {
  if (!Drawing) return;
  Drawing->SaveOwnFile(CheckPointPath());
  UBLoadCheck = true;
  Refresh();
}

// None saved is nothing lost.
bool TUndoHistory::CanLoadCheckPoint() const { return UBLoadCheck || FileExists(CheckPointPath()); }

bool TUndoHistory::LoadCheckPoint() {
  if (!CanLoadCheckPoint()) return false;
  bool loaded = LoadUndoFile(CheckPointPath());
  Refresh();
  return loaded;
}

bool TUndoHistory::LoadUndoFile(const String& FileName) {
  if (!Drawing) return false;
  TDrawCurve& dc = *Drawing;
  // Held across the load and put back after the unit conversion, so these four points stay as they
  // were whatever the file holds.
  oMyPoint left = dc.LeftReal, right = dc.RightReal;
  oMyPoint leftPoint = dc.LeftPointReal, rightPoint = dc.RightPointReal;
  bool inch = false;
  if (!dc.LoadOwnFile(FileName, inch)) {
    if (OnLost)
      OnLost(FormatMessageOr(900,
                             u"That step of the undo history is lost: its copy %s was changed, replaced or removed "
                             u"since the program wrote it, and the program loads no such file. The drawing stays "
                             u"as it is.",
                             {FileName}));
    return false;
  }
  // Without SettingInch the file's own unit stands in for the setting, and neither conversion
  // runs.
  bool settingInch = SettingInch ? SettingInch() : inch;
  if (inch && !settingInch) dc.InchToMM();
  if (!inch && settingInch) dc.MMToInch();
  dc.LeftReal = left;
  dc.RightReal = right;
  dc.LeftPointReal = leftPoint;
  dc.RightPointReal = rightPoint;
  if (OnLoaded) OnLoaded();
  return true;
}

void TUndoHistory::RemoveAllUndoSaves() {
  if (UMax < 0) {
    if (!FileExists(CheckPointPath())) return;
    DeleteFile(CheckPointPath());
  } else {
    for (Integer n = UMin; n <= UMax; ++n)
      if (FileExists(SnapshotPath(n))) DeleteFile(SnapshotPath(n));
    if (FileExists(CheckPointPath())) DeleteFile(CheckPointPath());
  }
  // A negative UMax sends SaveNextStep down its first-save branch, which writes the present
  // drawing as step 0.
  UMin = UMax = UCurrent = -1;
  UBUndo = UBRedo = false;
  UBSaveCheck = true;
  UBLoadCheck = false;
  SaveNextStep();
}

// Unlike RemoveAllUndoSaves, leaves the counters and flags as they were and saves no new first
// step. With UMin and UMax at -1 the loop starts at 0, already past its end, and deletes no
// snapshot.
void TUndoHistory::DeleteFiles() {
  for (Integer n = UMin < 0 ? 0 : UMin; n <= UMax; ++n)
    if (FileExists(SnapshotPath(n))) DeleteFile(SnapshotPath(n));
  if (FileExists(CheckPointPath())) DeleteFile(CheckPointPath());
}
