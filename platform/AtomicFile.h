#pragma once
// Replacing a file's content all at once: the bytes go to a temporary file in
// the target's folder, which is flushed to disk and renamed over the target.
// Readers see either the old file or the new one, never a part.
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

// Reads a whole file; false (and a reason) when it cannot be read or is a folder.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Reads an open file to its end, but never more than `most` bytes: straight
// into `bytes`, sized by `sizeHint` (the file's length as its status gave it;
// a file that grows meanwhile is read on). False with the system's error
// number in `err` when a read fails; the descriptor stays open either way.
bool ReadOpenFile(int fd, size_t sizeHint, size_t most, std::string& bytes, int& err);

}  // namespace platform
