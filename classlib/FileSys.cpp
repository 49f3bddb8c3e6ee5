/*
 * Carries out file, folder and search routines through POSIX calls, converting each String path to
 * UTF-8 on the way. Failures come back as false, -1, an empty string or an error code, not as
 * exceptions raised here. Moving a file builds on renaming and falls back to copying and deleting,
 * guided by the errno the rename left. A search reads the whole folder at the start into a sorted
 * list shared through the search record; later steps only walk that list, so changes made to the
 * folder meanwhile do not show.
 */
#include "classlib/FileSys.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/AtomicFile.h"

namespace {

std::string P(const String& s) { return ToUtf8(s); }

bool StatOf(const String& path, struct stat& st) { return !path.empty() && ::stat(P(path).c_str(), &st) == 0; }

// Looks at the entry itself, so a dangling link counts as existing here, while StatOf follows the
// link and fails.
bool PathExists(const String& path) {
  struct stat st {};
  return !path.empty() && ::lstat(P(path).c_str(), &st) == 0;
}

Char LowerAscii(Char c) { return c >= u'A' && c <= u'Z' ? Char(c + 32) : c; }

// After a mismatch the last '*' takes in one more character and matching resumes behind it. With
// "a*b" and "aXbb", the '*' first takes "X", then "Xb", and the final b matches. Earlier stars
// need no retry, so one back-track point is enough.
bool Match(const Char* n, const Char* nEnd, const Char* m, const Char* mEnd) {
  // Iterative '*' matching with one back-track point.
  const Char* starM = nullptr;
  const Char* starN = nullptr;
  while (n < nEnd) {
    if (m < mEnd && *m == u'*') {
      starM = ++m;
      starN = n;
    } else if (m < mEnd && (*m == u'?' || LowerAscii(*m) == LowerAscii(*n))) {
      ++m;
      ++n;
    } else if (starM) {
      m = starM;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mEnd && *m == u'*') ++m;
  return m == mEnd;
}

}  // namespace

bool FileExists(const String& FileName) {
  struct stat st {};
  return StatOf(FileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& Directory) {
  struct stat st {};
  return StatOf(Directory, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const String& Dir) {
  if (DirectoryExists(Dir)) return true;
  String d = ExcludeTrailingPathDelimiter(Dir);
  if (d.empty()) return false;
  if (DirectoryExists(d)) return true;
  String parent = ExtractFileDir(d);
  // Parents are made first: with only /a present, /a/b/c creates /a/b and then itself. Comparing
  // parent with d stops the recursion at a path that is its own parent.
  if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
  // The second test accepts a folder that something else created in the meantime.
  return CreateDir(d) || DirectoryExists(d);
}

bool CreateDir(const String& Dir) { return !Dir.empty() && ::mkdir(P(Dir).c_str(), 0777) == 0; }

bool RemoveDir(const String& Dir) { return !Dir.empty() && ::rmdir(P(Dir).c_str()) == 0; }

bool DeleteFile(const String& FileName) {
  struct stat st {};
  // lstat sees a link as itself, so a link to a folder can be deleted and its target stays.
  if (FileName.empty() || ::lstat(P(FileName).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(P(FileName).c_str()) == 0;
}

bool RenameFile(const String& OldName, const String& NewName) {
  if (OldName.empty() || NewName.empty() || !PathExists(OldName)) return false;
  // The flag makes the kernel check and rename in one step, so a target appearing in between is
  // not overwritten.
  if (::renameat2(AT_FDCWD, P(OldName).c_str(), AT_FDCWD, P(NewName).c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check, then rename.
  if (PathExists(NewName)) return false;
  return ::rename(P(OldName).c_str(), P(NewName).c_str()) == 0;
}

bool CopyFile(const String& ExistingFileName, const String& NewFileName, bool FailIfExists) {
  struct stat st {};
  if (!StatOf(ExistingFileName, st) || S_ISDIR(st.st_mode)) return false;
  if (FailIfExists && PathExists(NewFileName)) return false;
  if (DirectoryExists(NewFileName)) return false;
  std::string bytes, error;
  // A copy is not parsed: any regular file is copied whole, whatever its size.
  if (!platform::ReadWholeFile(P(ExistingFileName), bytes, error, SIZE_MAX)) return false;
  if (!platform::WriteFileAtomically(P(NewFileName), bytes, error)) return false;
  ::chmod(P(NewFileName).c_str(), st.st_mode & 07777);
  return true;
}

bool MoveFile(const String& ExistingFileName, const String& NewFileName) {
  if (RenameFile(ExistingFileName, NewFileName)) return true;
  // EXDEV means the two names lie on different file systems, where a rename cannot work and the
  // content has to be copied.
  if (errno != EXDEV || !FileExists(ExistingFileName)) return false;
  if (!CopyFile(ExistingFileName, NewFileName, true)) return false;
  // The source goes only after the copy has succeeded; if deleting it fails, both files remain and
  // the result is false.
  return DeleteFile(ExistingFileName);
}

Int64 DiskFree(const String& Path) {
  struct statvfs sv {};
  if (Path.empty() || ::statvfs(P(Path).c_str(), &sv) != 0) return -1;
  // f_bavail leaves out blocks reserved for the superuser and counts in units of f_frsize: 1000
  // blocks of 4096 give 4096000 bytes.
  return static_cast<Int64>(sv.f_bavail) * static_cast<Int64>(sv.f_frsize);
}

Int64 FileAge(const String& FileName) {
  struct stat st {};
  if (!StatOf(FileName, st)) return -1;
  return static_cast<Int64>(st.st_mtim.tv_sec);
}

bool FileGetDateTime(const String& FileName, TDateTime& DateTime) {
  struct stat st {};
  if (!StatOf(FileName, st)) return false;
  // Local time, the way the file lists show it.
  std::time_t t = st.st_mtim.tv_sec;
  std::tm local {};
  localtime_r(&t, &local);
  Int64 localSeconds = static_cast<Int64>(t) + local.tm_gmtoff;
  // 25569 is the number of days from 1899-12-30 to 1970-01-01, so 43200 local seconds give
  // 25569.5, noon on 1970-01-01.
  DateTime = 25569.0 + (static_cast<double>(localSeconds) + st.st_mtim.tv_nsec / 1e9) / 86400.0;
  return true;
}

String GetCurrentDir() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? FromUtf8(buf) : String();
}

bool SetCurrentDir(const String& Dir) { return !Dir.empty() && ::chdir(P(Dir).c_str()) == 0; }

String ExpandFileName(const String& FileName) {
  if (FileName.empty()) return String();
  String path = FileName[0] == u'/' ? FileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + FileName;
  std::vector<String> parts;
  size_t start = 1;
  while (start <= path.size()) {
    size_t slash = path.find(u'/', start);
    if (slash == String::npos) slash = path.size();
    String part = path.substr(start, slash - start);
    // ".." drops the last part kept and does nothing at the root: "/a/./b/../c/" keeps a and c and
    // ends as "/a/c/".
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  String r;
  for (const auto& p : parts) r += u"/" + p;
  if (r.empty()) r = u"/";
  // A name that ended in '/' keeps it.
  if (path.back() == u'/' && r != u"/") r += u'/';
  return r;
}

String ProgramFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return IncludeTrailingPathDelimiter(GetCurrentDir());
  // readlink writes no terminator, which is why one byte of buf was held back.
  buf[n] = '\0';
  return ExtractFilePath(FromUtf8(buf));
}

// ---- Searching folders --------------------------------------------------

struct TSearchState {
  struct Entry {
    String Name;
    Integer Attr;
    Int64 Size;
    Int64 Time;
  };
  std::vector<Entry> Entries;
  // Index of the entry to hand out next; copies of a TSearchRec share it through FindHandle.
  size_t Next = 0;
};

bool MatchesMask(const String& Name, const String& Mask) {
  // Match would demand a dot for "*.*" and miss a name such as README.
  if (Mask == u"*.*" || Mask == u"*") return true;
  return Match(Name.data(), Name.data() + Name.size(), Mask.data(), Mask.data() + Mask.size());
}

namespace {

Integer FillNext(TSearchRec& F) {
  TSearchState* s = F.FindHandle.get();
  // A closed or exhausted search ends here and leaves the other fields of F as they were.
  if (!s || s->Next >= s->Entries.size()) return ERROR_NO_MORE_FILES;
  const auto& e = s->Entries[s->Next++];
  F.Name = e.Name;
  F.Attr = e.Attr;
  F.Size = e.Size;
  F.Time = e.Time;
  return 0;
}

}  // namespace

Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F) {
  FindClose(F);
  String folder = ExtractFilePath(Path);
  String mask = ExtractFileName(Path);
  std::string dirName = folder.empty() ? std::string(".") : P(folder);
  DIR* dir = ::opendir(dirName.c_str());
  if (!dir) return ERROR_PATH_NOT_FOUND;

  // Keeps the special kinds the caller did not ask for: Attr 0x10 gives 0x0E, so folders are
  // listed but hidden and special files are not.
  F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  auto state = std::make_shared<TSearchState>();
  while (dirent* d = ::readdir(dir)) {
    String name = FromUtf8(d->d_name);
    if (!MatchesMask(name, mask)) continue;
    std::string full = dirName + "/" + d->d_name;
    struct stat st {};
    struct stat lst {};
    if (::lstat(full.c_str(), &lst) != 0) continue;
    bool link = S_ISLNK(lst.st_mode);
    if (::stat(full.c_str(), &st) != 0) st = lst;  // a dangling link lists as itself
    Integer a = 0;
    if (S_ISDIR(st.st_mode)) a |= faDirectory;
    else if (!S_ISREG(st.st_mode)) a |= faSysFile;
    else a |= faArchive;
    if (name[0] == u'.' && name != u"." && name != u"..") a |= faHidden;
    // Read-only means that nobody has write permission, not just that the current user lacks it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) a |= faReadOnly;
    if (link) a |= faSymLink;
    if (a & F.ExcludeAttr) continue;
    state->Entries.push_back({name, a, S_ISDIR(st.st_mode) ? 0 : static_cast<Int64>(st.st_size),
                              static_cast<Int64>(st.st_mtim.tv_sec)});
  }
  ::closedir(dir);
  std::sort(state->Entries.begin(), state->Entries.end(), [](const auto& a, const auto& b) {
    auto rank = [](const String& n) { return n == u"." ? 0 : (n == u".." ? 1 : 2); };
    if (rank(a.Name) != rank(b.Name)) return rank(a.Name) < rank(b.Name);
    Integer c = CompareText(a.Name, b.Name);
    // Names that CompareText finds equal are ordered by exact comparison, which keeps the order
    // definite.
    return c != 0 ? c < 0 : a.Name < b.Name;
  });
  if (state->Entries.empty()) return ERROR_FILE_NOT_FOUND;
  F.FindHandle = std::move(state);
  return FillNext(F);
}

Integer FindNext(TSearchRec& F) { return FillNext(F); }

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }
