#pragma once
// Byte streams as the platform's component interfaces hand them around:
// a reference-counted stream with read, write, seek and size, and the
// movable global memory a stream can be made on.
#include <cstdint>

#include "platform/Profile.h"
#include "platform/WinTypes.h"

using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;

constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT S_FALSE = 1;

enum : DWORD { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };

// Read answers S_OK when all bytes came, S_FALSE when fewer did.
struct IStream {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
  virtual HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) = 0;
  virtual HRESULT SetSize(ULONGLONG size) = 0;
  // The stream's length in bytes.
  virtual HRESULT GetSize(ULONGLONG* size) = 0;

protected:
  virtual ~IStream() = default;
};

// Movable global memory: a block the holder locks to reach its bytes.
struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;
enum : UINT { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GHND = 0x0042 };

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
std::size_t GlobalSize(HGLOBAL mem);
// Null when freed, else the block again (it was locked or unknown).
HGLOBAL GlobalFree(HGLOBAL mem);

// A stream over a global block (null: a new empty one). The block grows as
// the stream is written; with deleteOnRelease the last Release frees it.
HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* mem);
