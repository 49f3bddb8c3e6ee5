#pragma once
// Replacing a file's content all at once: the bytes go to a temporary file in
// the target's folder, which is flushed to disk and renamed over the target.
// Readers see either the old file or the new one, never a part.
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// What the writer makes of a symbolic link standing at the path.
enum class TLinkAtTarget : unsigned char {
  // The file the user chose: a link to a regular file is followed, so the
  // user's link stays and the file behind it is replaced; a link to
  // anything else (a device, a pipe, nothing) is replaced itself.
  FollowToFile,
  // A file the program keeps for itself (an undo snapshot), maybe in a
  // folder others may write to: a link planted there is replaced itself,
  // never followed, so it cannot redirect the write.
  ReplaceLink,
  // As ReplaceLink, for a file no one but its owner may read (an undo
  // snapshot holds the user's drawing): the new file is the process's own
  // and mode 0600, whatever stood at the name.
  ReplaceLinkPrivate,
};

// Returns false and fills `error` with a readable reason when the file could
// not be written; the old file is then left as it was and no temporary file
// remains. A symbolic link is treated as `links` says. A device node, a pipe
// or a socket standing at the name is refused ("it is not a regular file").
// The new file takes the replaced regular file's permissions without its
// setuid and setgid bits (the bytes are new: what the old program was allowed no
// longer applies), and its owner and group where the process may set them
// (root's save leaves a user's file the user's). Where no regular file
// stood (nothing, or a link to a device, a pipe or nothing), it gets what a
// new file of the user's gets: 0666 less the umask.
// After a successful save, temporary files of the same target left behind by
// an earlier save that crashed are removed (RemoveLeftTemporaries).
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error,
                         TLinkAtTarget links = TLinkAtTarget::FollowToFile);

// True when this process wrote the file at `path` last (WriteFileAtomically)
// and nobody has changed, replaced or touched it since: the same file, of
// the same size, with the same times of its last modification and change, and, while that
// change is so recent that another within the same tick of the file
// system's clock would not show (FileChangedLately), the same bytes.
bool IsAsThisProcessLeftIt(const std::string& path);
// Whether `bytes` are, byte for byte, what this process last wrote at
// `path`, while that write is recent enough for a change within its tick
// to go unseen in the status (false once it is older, or for a file this
// process did not write). No digest stands in for the bytes: two contents
// of the same size may share one.
bool HoldsWrittenBytes(const std::string& path, std::string_view bytes);

// The real time in nanoseconds, as the readers that trust a file's status
// ask it to tell a file changed a moment ago; tests move it on.
extern std::function<long long()> FileStatusClock;
// A write stamps a file with the file system's clock, which runs in ticks
// (of a few milliseconds, or of seconds on some file systems): a file whose
// last change (modified or changed time, nanoseconds) lies within this long
// before `now` (FileStatusClock, asked before the status was taken) may
// change again unseen in its status, so its bytes must be compared.
constexpr long long kFileTickBound = 3'000'000'000LL;
bool FileChangedLately(long long modified, long long changed, long long now);

// The one rule for what a save left behind. The writer's temporary file for
// "name" is ".name.kestrane-" and six letters or digits; for a name too long
// for that to fit the folder, only as much of the name's start as fits
// stands in it. While it writes it holds a lock on that file. True when
// `entry` has that form; `target`, when given, gets the name (or the start of
// the name) of the file it was to replace.
bool IsTemporaryName(std::string_view entry, std::string* target = nullptr);

// How long a temporary file must have lain untouched before it counts as
// left behind: a writer on a slow shared folder may still be at work.
constexpr std::time_t kLeftTemporaryAge = 10 * 60;

// True when the entry of `folder` is a temporary file a save left behind: a
// plain file of the writer's name form, unchanged for kLeftTemporaryAge
// before `now`, and locked by no writer of this or another process. A file
// of another program, however alike its name, and a save still under way in
// another instance are never taken for one.
bool IsLeftTemporary(const std::string& folder, const std::string& entry, std::time_t now);

// Removes the left temporary files (IsLeftTemporary) of `folder`; when
// `target` is given, only those of the file of that name.
void RemoveLeftTemporaries(const std::string& folder, const std::string& target = std::string());

// How many files this process has replaced so far. A reader that keeps a
// file's content in memory compares it (with the file's status) to know
// whether a write it could not otherwise see may have happened.
unsigned long AtomicWritesSoFar();

// The most bytes a whole-file read takes unless its caller names a limit of
// its own: far more than any settings, language, post-processor or toolbar
// file holds, far less than would stall the program.
constexpr size_t MostFileBytes = size_t(64) << 20;

// Reads a whole regular file of at most `most` bytes. False, with a reason
// ("it is not a regular file", "it is larger than 64 MB" or the system's), for
// a folder, for a pipe or device (refused before it is opened, so a pipe never
// waits for its writer), for a file that cannot be read and for one that
// holds, or grows while it is read to, more than `most` bytes.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, size_t most = MostFileBytes);

// A size as the reasons name it: "64 MB" for whole megabytes, else "n bytes".
std::string FileSizeText(unsigned long long bytes);

// Reads an open file to its end, but never more than `most` bytes: straight
// into `bytes`, sized by `sizeHint` (the file's length as its status gave it;
// a file that grows meanwhile is read on). False with the system's error
// number in `err` when a read fails; the descriptor stays open either way.
bool ReadOpenFile(int fd, size_t sizeHint, size_t most, std::string& bytes, int& err);

}  // namespace platform
