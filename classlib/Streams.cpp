/*
 * Moves bytes between callers and files, memory or strings through one small set of virtual calls.
 * The base class builds exact transfers, copying, position and size on Read, Write and Seek, so a
 * descendant supplies those three and overrides the rest where it has a quicker way. Descriptor
 * streams pass the work to POSIX calls and leave the position to the kernel, while the memory and
 * string streams keep a buffer and a position of their own and share two templates. Read and Write
 * report a shortfall by their result; ReadBuffer and WriteBuffer turn it into an exception.
 */
#include "classlib/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"

// ---- TStream ------------------------------------------------------------

void TStream::ReadBuffer(void* Buffer, Integer Count) {
  // A short transfer raises, but the bytes that did arrive stay in Buffer and the position has
  // already moved past them.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, Integer Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(u"Stream write error");
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  // Only the "copy all" form rewinds Source; with any other Count the copy begins where Source
  // stands.
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const Int64 total = Count;
  // The buffer holds at most 0xF000 (61440) bytes: a copy of 100000 runs as 61440 and then 38560.
  std::vector<char> buffer(static_cast<size_t>(std::min<Int64>(Count, 0xF000)));
  while (Count > 0) {
    Integer n = static_cast<Integer>(std::min<Int64>(Count, static_cast<Int64>(buffer.size())));
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    Count -= n;
  }
  return total;
}

Int64 TStream::Position() const { return const_cast<TStream*>(this)->Seek(0, soCurrent); }

void TStream::SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }

Int64 TStream::Size() const {
  auto* self = const_cast<TStream*>(this);
  // The size is found by seeking to the end, so the old position is noted first and restored
  // afterwards.
  Int64 pos = self->Seek(0, soCurrent);
  Int64 size = self->Seek(0, soEnd);
  self->Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(Int64 NewSize) {}

// ---- THandleStream ------------------------------------------------------

Integer THandleStream::Read(void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  Integer done = 0;
  // One read may deliver less than asked, as pipes do, so it is repeated until Count is met. An
  // interrupted call is retried; end of file or an error ends the loop with the bytes got so far.
  while (done < Count) {
    ssize_t n = ::read(FHandle, static_cast<char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Integer>(n);
  }
  return done;
}

Integer THandleStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  Integer done = 0;
  while (done < Count) {
    ssize_t n = ::write(FHandle, static_cast<const char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Integer>(n);
  }
  return done;
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  int whence = Origin == soCurrent ? SEEK_CUR : (Origin == soEnd ? SEEK_END : SEEK_SET);
  return static_cast<Int64>(::lseek(FHandle, static_cast<off_t>(Offset), whence));
}

void THandleStream::SetSize(Int64 NewSize) {
  // ftruncate leaves the file offset alone, so after shrinking below it the position is pulled
  // back to the new end.
  Int64 pos = Position();
  if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    throw EStreamError(u"Cannot change the stream's size: " + FromUtf8(std::strerror(errno)));
  if (pos > NewSize) Seek(NewSize, soBeginning);
}

// ---- TFileStream --------------------------------------------------------

TFileStream::TFileStream(const String& AFileName, Word Mode) : THandleStream(-1), FFileName(AFileName) {
  std::string path = ToUtf8(AFileName);
  // The mask drops the sharing bits: fmCreate | fmShareDenyWrite is 0xFF20 and still counts as a
  // create.
  if (Mode == fmCreate || (Mode & 0xFF00) == fmCreate) {
    FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0)
      throw EFCreateError(u"Cannot create file \"" + AFileName + u"\". " + FromUtf8(std::strerror(errno)));
    return;
  }
  int access = Mode & 0x3;
  int flags = access == fmOpenWrite ? O_WRONLY : (access == fmOpenReadWrite ? O_RDWR : O_RDONLY);
  FHandle = ::open(path.c_str(), flags | O_CLOEXEC);
  // errno is kept now because the calls below may overwrite it before the message is built.
  int err = errno;
  struct stat st {};
  // POSIX lets a folder be opened for reading, so it is refused here. The descriptor must be
  // closed by hand, since the destructor does not run when the constructor throws.
  if (FHandle >= 0 && ::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    err = EISDIR;
  }
  if (FHandle < 0) throw EFOpenError(u"Cannot open file \"" + AFileName + u"\". " + FromUtf8(std::strerror(err)));
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// ---- TMemoryStream ------------------------------------------------------

namespace {
// Reading and writing at a position inside a growable byte buffer, shared by
// the memory and the string stream.
template <class Bytes>
Integer ReadBytesAt(const Bytes& data, Int64& position, void* Buffer, Integer Count) {
  Int64 size = static_cast<Int64>(data.size());
  // A position at or past the end reads nothing and stays where it is.
  if (Count <= 0 || position < 0 || position >= size) return 0;
  Integer n = static_cast<Integer>(std::min<Int64>(Count, size - position));
  std::memcpy(Buffer, data.data() + position, static_cast<size_t>(n));
  position += n;
  return n;
}

template <class Bytes>
Integer WriteBytesAt(Bytes& data, Int64& position, const void* Buffer, Integer Count) {
  if (Count <= 0 || position < 0) return 0;
  Int64 end = position + Count;
  // Writing past the end fills the gap with zeros: 3 bytes at position 10 of a 4-byte buffer make
  // it 13 long, with 4 to 9 zero.
  if (end > static_cast<Int64>(data.size())) data.resize(static_cast<size_t>(end), '\0');
  std::memcpy(data.data() + position, Buffer, static_cast<size_t>(Count));
  position = end;
  return Count;
}
}  // namespace

Integer TMemoryStream::Read(void* Buffer, Integer Count) { return ReadBytesAt(FData, FPosition, Buffer, Count); }

Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
  return WriteBytesAt(FData, FPosition, Buffer, Count);
}

Int64 TMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  // The result is not limited to the data, so a later Write may start beyond the end and leave a
  // zeroed gap.
  Int64 base = Origin == soCurrent ? FPosition : (Origin == soEnd ? Size() : 0);
  FPosition = base + Offset;
  return FPosition;
}

void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) NewSize = 0;
  FData.resize(static_cast<size_t>(NewSize), '\0');
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  // Source is read from its start whatever its position, and this stream's old content is
  // replaced.
  Stream->SetPosition(0);
  Int64 n = Stream->Size();
  SetSize(n);
  if (n > 0) Stream->ReadBuffer(FData.data(), static_cast<Integer>(n));
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TMemoryStream::SaveToStream(TStream* Stream) const {
  // Writes the whole content regardless of FPosition, at the target's current position.
  if (!FData.empty()) Stream->WriteBuffer(FData.data(), static_cast<Integer>(FData.size()));
}

void TMemoryStream::SaveToFile(const String& FileName) const {
  std::string error;
  if (!platform::WriteFileAtomically(ToUtf8(FileName), std::string(FData.begin(), FData.end()), error))
    throw EFCreateError(u"Cannot create file \"" + FileName + u"\". " + FromUtf8(error));
}

// ---- TStringStream ------------------------------------------------------

Integer TStringStream::Read(void* Buffer, Integer Count) { return ReadBytesAt(FData, FPosition, Buffer, Count); }

Integer TStringStream::Write(const void* Buffer, Integer Count) {
  return WriteBytesAt(FData, FPosition, Buffer, Count);
}

Int64 TStringStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  Int64 base = Origin == soCurrent ? FPosition : (Origin == soEnd ? Size() : 0);
  // A string stream keeps its position inside the data.
  FPosition = std::clamp<Int64>(base + Offset, 0, Size());
  return FPosition;
}

void TStringStream::SetSize(Int64 NewSize) {
  FData.resize(static_cast<size_t>(std::max<Int64>(NewSize, 0)), '\0');
  if (FPosition > Size()) FPosition = Size();
}

String TStringStream::ReadString(Integer Count) {
  // Count is in bytes, not characters: a sequence cut by it decodes to U+FFFD.
  std::string bytes(static_cast<size_t>(std::max<Int64>(0, std::min<Int64>(Count, Size() - FPosition))), '\0');
  if (!bytes.empty()) Read(bytes.data(), static_cast<Integer>(bytes.size()));
  return FromUtf8(bytes);
}

void TStringStream::WriteString(const String& AString) {
  std::string bytes = ToUtf8(AString);
  Write(bytes.data(), static_cast<Integer>(bytes.size()));
}
