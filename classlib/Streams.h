#pragma once
// Byte streams: files, memory and strings.
#include <string>
#include <vector>

#include "classlib/Object.h"

enum TSeekOrigin : Byte { soBeginning, soCurrent, soEnd };
// The older names of the origins.
constexpr TSeekOrigin soFromBeginning = soBeginning;
constexpr TSeekOrigin soFromCurrent = soCurrent;
constexpr TSeekOrigin soFromEnd = soEnd;

// File modes of TFileStream: one access mode or'ed with one sharing mode.
// Sharing modes are accepted and not enforced.
constexpr Word fmCreate = 0xFF00;
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
  KESTRANE_CLASS(TStream, TObject)
public:
  // Transfer up to Count bytes; the result is the number transferred.
  virtual Integer Read(void* Buffer, Integer Count) = 0;
  virtual Integer Write(const void* Buffer, Integer Count) = 0;
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;

  // Transfer exactly Count bytes or raise EReadError "Stream read error" /
  // EWriteError "Stream write error".
  void ReadBuffer(void* Buffer, Integer Count);
  void WriteBuffer(const void* Buffer, Integer Count);
  // Copies Count bytes from Source's position; Count 0 copies all of Source
  // from its start. Returns the number of bytes copied.
  Int64 CopyFrom(TStream* Source, Int64 Count);

  Int64 Position() const;
  void SetPosition(Int64 Pos);
  virtual Int64 Size() const;
  virtual void SetSize(Int64 NewSize);
};

// A stream over an open POSIX file descriptor, which it does not close.
class THandleStream : public TStream {
  KESTRANE_CLASS(THandleStream, TStream)
public:
  explicit THandleStream(int AHandle) : FHandle(AHandle) {}
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;
  int Handle() const { return FHandle; }

protected:
  int FHandle;
};

// A file opened by name. Raises EFOpenError / EFCreateError naming the file
// when it cannot be opened or created (a folder cannot be opened).
class TFileStream : public THandleStream {
  KESTRANE_CLASS(TFileStream, THandleStream)
public:
  TFileStream(const String& AFileName, Word Mode);
  ~TFileStream() override;
  const String& FileName() const { return FFileName; }

private:
  String FFileName;
};

// A stream in memory; Memory() stays valid until the size changes.
class TMemoryStream : public TStream {
  KESTRANE_CLASS(TMemoryStream, TStream)
public:
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() const override { return static_cast<Int64>(FData.size()); }
  void SetSize(Int64 NewSize) override;
  void Clear();
  void* Memory() { return FData.data(); }
  const void* Memory() const { return FData.data(); }
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);   // raises EFOpenError
  void SaveToStream(TStream* Stream) const;
  void SaveToFile(const String& FileName) const;  // atomic; raises EFCreateError

private:
  std::vector<char> FData;
  Int64 FPosition = 0;
};

// A stream over a byte string. A String given to it is stored as UTF-8.
class TStringStream : public TStream {
  KESTRANE_CLASS(TStringStream, TStream)
public:
  TStringStream() = default;
  explicit TStringStream(const String& AString) : FData(ToUtf8(AString)) {}
  explicit TStringStream(const std::string& Bytes) : FData(Bytes) {}
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() const override { return static_cast<Int64>(FData.size()); }
  void SetSize(Int64 NewSize) override;
  // Reads up to Count bytes from the position as text (UTF-8).
  String ReadString(Integer Count);
  // Writes the text as UTF-8 at the position.
  void WriteString(const String& AString);
  // The whole content decoded as text, and the raw bytes.
  String DataString() const { return DecodeText(FData); }
  const std::string& Bytes() const { return FData; }

private:
  std::string FData;
  Int64 FPosition = 0;
};
