// Global memory blocks and the stream over them.
#include "platform/ComStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

// An address from GlobalLock points into this vector, so a stream's Write or SetSize that makes it
// reallocate leaves that address dangling.
struct HGLOBAL__ {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

namespace {
std::unordered_set<HGLOBAL>& LiveBlocks() {
  static std::unordered_set<HGLOBAL> live;
  return live;
}
// Looks the pointer up by value without reading through it, so a freed or foreign handle can be
// tested before use.
bool IsLive(HGLOBAL m) { return m && LiveBlocks().count(m) != 0; }

// Reads and writes share one position. The block may be freed by its holder while the stream still
// stands, so each call that touches the bytes checks it first.
class HGlobalStream final : public IStream {
public:
  HGlobalStream(HGLOBAL mem, bool owns) : FMem(mem), FOwns(owns) {}
  ULONG AddRef() override { return ++FRefs; }
  ULONG Release() override {
    ULONG r = --FRefs;
    if (r == 0) {
      if (FOwns) GlobalFree(FMem);
      delete this;
    }
    return r;
  }
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && count) return E_INVALIDARG;
    if (!IsLive(FMem)) return E_FAIL;
    auto& b = FMem->bytes;
    // Seek or a shrinking SetSize can leave the position past the end, where the unsigned
    // subtraction would wrap. With 10 bytes, position 8 and count 5, 2 bytes are read and S_FALSE
    // is returned.
    ULONGLONG avail = FPos < b.size() ? b.size() - FPos : 0;
    ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(avail, count));
    if (n) std::memcpy(buffer, b.data() + FPos, n);
    FPos += n;
    if (read) *read = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && count) return E_INVALIDARG;
    if (!IsLive(FMem)) return E_FAIL;
    auto& b = FMem->bytes;
    try {
      // A gap before the position is filled with zeros: 4 bytes, position 6 and count 2 give 8
      // bytes, with bytes 4 and 5 zero.
      if (FPos + count > b.size()) b.resize(FPos + count);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (count) std::memcpy(b.data() + FPos, buffer, count);
    FPos += count;
    if (written) *written = count;
    return S_OK;
  }
  HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override {
    if (!IsLive(FMem)) return E_FAIL;
    // An unknown origin gives -1, which is refused below. A target past the end is allowed; the
    // block grows only when something is written there.
    LONGLONG base = origin == STREAM_SEEK_SET ? 0
                    : origin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(FPos)
                    : origin == STREAM_SEEK_END ? static_cast<LONGLONG>(FMem->bytes.size())
                                                : -1;
    if (base < 0 || base + move < 0) return E_INVALIDARG;
    FPos = static_cast<ULONGLONG>(base + move);
    if (newPosition) *newPosition = FPos;
    return S_OK;
  }
  HRESULT SetSize(ULONGLONG size) override {
    if (!IsLive(FMem)) return E_FAIL;
    try {
      FMem->bytes.resize(size);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  HRESULT GetSize(ULONGLONG* size) override {
    if (!size) return E_INVALIDARG;
    if (!IsLive(FMem)) return E_FAIL;
    *size = FMem->bytes.size();
    return S_OK;
  }
  HGLOBAL Mem() const { return FMem; }

private:
  HGLOBAL FMem;
  bool FOwns;
  ULONG FRefs = 1;
  ULONGLONG FPos = 0;
};
}  // namespace

// The flags are ignored: the block is zero-filled whatever they ask, and its bytes are reached
// through GlobalLock.
HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  HGLOBAL m = new (std::nothrow) HGLOBAL__;
  if (!m) return nullptr;
  try {
    m->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    delete m;
    return nullptr;
  }
  LiveBlocks().insert(m);
  return m;
}

void* GlobalLock(HGLOBAL mem) {
  if (!IsLive(mem)) return nullptr;
  ++mem->locks;
  // A block of no bytes still answers a usable address.
  if (mem->bytes.empty()) mem->bytes.reserve(1);
  return mem->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  if (!IsLive(mem) || mem->locks == 0) return 0;
  // After two locks the first unlock answers 1 and the second 0, the same 0 as for a block that
  // was not locked.
  return --mem->locks > 0 ? 1 : 0;
}

std::size_t GlobalSize(HGLOBAL mem) { return IsLive(mem) ? mem->bytes.size() : 0; }

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  if (!IsLive(mem)) return mem;
  LiveBlocks().erase(mem);
  delete mem;
  return nullptr;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (!mem) {
    // If deleteOnRelease is false, the caller must fetch this block with GetHGlobalFromStream and
    // free it.
    mem = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!mem) return E_OUTOFMEMORY;
  } else if (!IsLive(mem)) {
    return E_INVALIDARG;
  }
  *stream = new HGlobalStream(mem, deleteOnRelease != 0);
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* mem) {
  if (!mem) return E_INVALIDARG;
  *mem = nullptr;
  auto* s = dynamic_cast<HGlobalStream*>(stream);
  if (!s) return E_INVALIDARG;
  *mem = s->Mem();
  return S_OK;
}
