#pragma once
// Reading files the program did not write itself. A path the user names may
// be a pipe, which would wait for a writer for good, or a device, which
// would feed bytes for ever: such a thing is refused before it is opened,
// and every whole-file read stops at its limit while it reads.
#include <string>
#include <string_view>
#include <vector>

#include "classlib/Types.h"

// True when the path names a regular file (a symbolic link is followed).
bool IsRegularFile(const String& path);

// True when something stands at the path that a save must not replace: a
// device, a pipe, a socket, a folder, or a link that leads to one of them.
// A regular file, a link to one, a link to nothing (or round in a loop) and
// a free name may take a save.
bool IsNoFileToSaveOver(const String& path);

// What a file looked like at one moment (a symbolic link followed): enough
// to tell whether anyone changed, replaced or touched it since.
struct TFileStamp {
  bool Exists = false;
  UInt64 Device = 0, Inode = 0;
  Int64 Size = 0, Modified = 0, Changed = 0;  // times in nanoseconds
  bool operator==(const TFileStamp&) const = default;
};
TFileStamp FileStampOf(const String& path);

// True when the path's links lead round in a loop and never reach a file:
// such a path exists, and is no missing file.
bool IsLinkLoop(const String& path);

// The system's reason ("Permission denied", "File name too long") when the
// path cannot be looked up for another cause than that nothing stands
// there: a folder on the way the user may not search hides a file that may
// well exist. Empty when the path is found or is plainly missing.
String LookUpFault(const String& path);

// Why a path that is not a file to open is none, as the messages say it
// after the quoted path: "is a folder, not a file.", "is a loop of links,
// not a file.", "cannot be reached: " and the system's reason (LookUpFault),
// or "does not exist.". Empty when it names something else (a file, a pipe,
// a device), which its reader refuses with words of its own.
String WhyNoFile(const String& path);

// Reads a whole regular file of at most `limit` bytes into `bytes`. False,
// with `why` a phrase for the message ("it is not a regular file", "it is
// larger than 64 MB" or the system's reason), when the path is not a regular
// file, cannot be read, or holds more than the limit; a file that grows
// while it is read is stopped at the limit as well.
bool ReadRegularFile(const String& path, Int64 limit, std::string& bytes, String& why);

// The limit of ReadRegularFile as the messages name it ("64 MB").
String FileSizeText(Int64 bytes);

// Removes what saves that were killed left in the folder, and only that:
// the atomic writer's temporary files that no writer holds and nobody has
// written for ten minutes (platform::IsLeftTemporary, the one rule the writer
// follows itself), and the Save-as files earlier versions built beside drawings
// ("name.dw1.saving-PID@HOST") whose process on this machine has ended.
// Other programs' files, and saves of other machines into a shared folder,
// are never touched.
void RemoveStaleTemporaries(const String& folder);

// One rule for the lines of every text file the program reads: a line ends
// with CR LF or LF. A CR left in a line once its end is cut off ends no
// line (a file without any LF ends its lines with CR alone), but one that
// ends the file ends its last line (its LF was cut off), and no text
// file holds a NUL. Such files are refused with the line, never guessed at.
enum class TLineFault { None, Nul, CrInside, CrAlone };
// The first break of the rule: a NUL anywhere first, then a CR. `lineNo`
// (from 1) is the line that holds it, 0 when there is none. For the bytes of
// a file, lines are cut at LF; for lines already cut, they are as read.
TLineFault FirstLineFault(std::string_view bytes, size_t& lineNo);
TLineFault FirstLineFault(const std::vector<String>& lines, size_t& lineNo);
// The fault in the messages' words: "a NUL character, which no text file
// holds: ...", "its lines end with CR alone; ...", "a CR inside the line,
// which ends no line here: ...". Empty for None.
String LineFaultText(TLineFault fault);
