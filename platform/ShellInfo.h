#pragma once
// What the shell tells of files, folders and drives: icons from a small set
// of our own (a system image list in two sizes), display names and type
// names, and the drive list: the root '/' and the mounted volumes.
#include <string>
#include <vector>

#include "platform/GdiIcons.h"
#include "platform/WinTypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr UINT SHGFI_LARGEICON = 0x0000;
constexpr UINT SHGFI_SMALLICON = 0x0001;
constexpr UINT SHGFI_OPENICON = 0x0002;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x0010;
constexpr UINT SHGFI_ICON = 0x0100;
constexpr UINT SHGFI_DISPLAYNAME = 0x0200;
constexpr UINT SHGFI_TYPENAME = 0x0400;
constexpr UINT SHGFI_SYSICONINDEX = 0x4000;

struct SHFILEINFO {
  HICON hIcon = nullptr;     // SHGFI_ICON: a new icon the caller destroys
  int iIcon = 0;             // the index in the system image list
  std::u16string szDisplayName;
  std::u16string szTypeName;  // empty when the shell knows no type
};

// Fills `info` for `path` as `flags` ask. With SHGFI_USEFILEATTRIBUTES the
// path need not exist: `fileAttributes` (FILE_ATTRIBUTE_DIRECTORY or not)
// and the extension decide. With SHGFI_SYSICONINDEX the answer is the
// system image list (small with SHGFI_SMALLICON, else large); otherwise
// non-zero on success. 0 when the path does not exist (and the attributes
// were not to be used) or `info` is null.
DWORD_PTR SHGetFileInfo(const std::u16string& path, DWORD fileAttributes, SHFILEINFO* info, UINT flags);

// The indices of the system image list (the same in both sizes).
enum SystemIconIndex : int {
  siiDocument, siiFolder, siiFolderOpen, siiDrive, siiRemovableDrive, siiNetworkDrive, siiCdDrive, siiProgram,
  siiDrawing, siiText, siiImage, siiCount
};
// The system image lists: 16 x 16 (small) and 32 x 32 (large); never destroyed.
HIMAGELIST SystemImageList(bool small);

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;
// The roots of the drives, each ending in '/': "/" first, then the mount
// points of the mounted volumes (real file systems and network shares, no
// kernel or memory file systems), in the order the system lists them.
std::vector<std::u16string> GetLogicalDriveList();
// The same as one buffer of zero-terminated roots ending in an extra zero.
// Answers the length needed (without the last zero); fills `buffer` only
// when `bufferLength` is larger than that.
DWORD GetLogicalDriveStrings(DWORD bufferLength, char16_t* buffer);
// The kind of the drive whose root is `root` (with or without the final '/').
UINT GetDriveType(const std::u16string& root);
