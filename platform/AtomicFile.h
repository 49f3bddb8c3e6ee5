#pragma once
// Replacing a file's content all at once: the bytes go to a temporary file in
// the target's folder, which is flushed to disk and renamed over the target.
// Readers see either the old file or the new one, never a part.
#include <cstddef>
#include <string>

namespace platform {

// Returns false and fills `error` with a readable reason when the file could
// not be written; the old file is then left as it was and no temporary file
// remains. A symbolic link is followed, so the file it points to is replaced.
// After a successful save, temporary files of the same target left behind by
// an earlier save that crashed are removed.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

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
