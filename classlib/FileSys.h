#pragma once
// File-system routines. Paths use '/' and compare exactly; masks match
// without regard to ASCII case.
#include <memory>

#include "classlib/SysUtils.h"

using TDateTime = double;  // days since 1899-12-30, the fraction is the time of day

bool FileExists(const String& FileName);        // false for folders
bool DirectoryExists(const String& Directory);
bool ForceDirectories(const String& Dir);       // creates every missing level
bool CreateDir(const String& Dir);
bool RemoveDir(const String& Dir);              // only an empty folder
bool DeleteFile(const String& FileName);        // not a folder
// Renames or moves a file or folder; fails when the new name exists.
bool RenameFile(const String& OldName, const String& NewName);
// Copies a file's content and permissions (atomically at the target).
bool CopyFile(const String& ExistingFileName, const String& NewFileName, bool FailIfExists);
// Moves a file, also to another file system; fails when the target exists.
bool MoveFile(const String& ExistingFileName, const String& NewFileName);

// Free bytes for the user on the file system holding Path; -1 when unknown.
Int64 DiskFree(const String& Path);
// Last-write time in seconds since 1970-01-01 UTC; -1 when the file is missing.
Int64 FileAge(const String& FileName);
// Last-write time as local date and time; false when the file is missing.
bool FileGetDateTime(const String& FileName, TDateTime& DateTime);

String GetCurrentDir();
bool SetCurrentDir(const String& Dir);
// The absolute form of a path, with "." and ".." resolved (links are not).
String ExpandFileName(const String& FileName);
// The folder of the running executable, with a trailing '/'.
String ProgramFolder();

// ---- Searching folders --------------------------------------------------

constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02;    // names starting with '.'
constexpr Integer faSysFile = 0x04;   // anything that is neither a file nor a folder
constexpr Integer faVolumeID = 0x08;
constexpr Integer faDirectory = 0x10;
constexpr Integer faArchive = 0x20;
constexpr Integer faSymLink = 0x40;
constexpr Integer faAnyFile = 0x3F;

// Codes FindFirst and FindNext return besides 0.
constexpr Integer ERROR_FILE_NOT_FOUND = 2;
constexpr Integer ERROR_PATH_NOT_FOUND = 3;
constexpr Integer ERROR_NO_MORE_FILES = 18;

struct TSearchState;

struct TSearchRec {
  Int64 Time = 0;      // last write, seconds since 1970-01-01 UTC
  Int64 Size = 0;
  Integer Attr = 0;
  String Name;         // the entry's name without its folder
  Integer ExcludeAttr = 0;
  std::shared_ptr<TSearchState> FindHandle;
};

// Lists the entries of the folder of Path whose names match the mask of Path
// ('*' any run, '?' one character; "*.*" matches every name). Hidden entries,
// folders and special files are listed only when Attr asks for them; plain
// files and read-only files always. "." and ".." come first, like on the
// system the program came from, when folders are asked for. Entries come in
// name order. Returns 0 and fills F, or an error code.
Integer FindFirst(const String& Path, Integer Attr, TSearchRec& F);
Integer FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);

// True when Name matches Mask as FindFirst matches it.
bool MatchesMask(const String& Name, const String& Mask);
