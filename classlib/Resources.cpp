/*
 * Serves resource bytes as a read-only stream straight from the locked resource memory, with no
 * copy made. Both constructors go through Initialize, which finds the resource or throws, and Read
 * and Seek then share one position. The bitmap loader tests for the resource first, so a missing
 * name returns quietly there instead of raising.
 */
#include "classlib/Resources.h"

#include <algorithm>
#include <cstring>

#include "classlib/Graphics.h"

TResourceStream::TResourceStream(HINSTANCE Instance, const String& ResName, LPCWSTR ResType) {
  Initialize(Instance, ResName.c_str(), ResType, ResName);
}

TResourceStream::TResourceStream(HINSTANCE Instance, Integer ResID, LPCWSTR ResType) {
  Initialize(Instance, MAKEINTRESOURCE(ResID), ResType, IntToStr(ResID));
}

void TResourceStream::Initialize(HINSTANCE Instance, LPCWSTR Name, LPCWSTR ResType, const String& Shown) {
  HRSRC res = FindResource(Instance, Name, ResType);
  if (!res) throw EResNotFound(Format(u"Resource %s not found", {Shown}));
  FData = static_cast<const std::uint8_t*>(LockResource(LoadResource(Instance, res)));
  FSize = SizeofResource(Instance, res);
}

Integer TResourceStream::Read(void* Buffer, Integer Count) {
  // A position past the end, which Seek permits, reads 0 bytes. With FSize 10, FPosition 8 and
  // Count 5, n becomes 2.
  if (Count <= 0 || FPosition >= FSize) return 0;
  Int64 n = std::min<Int64>(Count, FSize - FPosition);
  std::memcpy(Buffer, FData + FPosition, std::size_t(n));
  FPosition += n;
  return Integer(n);
}

Integer TResourceStream::Write(const void*, Integer) {
  throw EStreamError(u"Can't write to a read-only resource stream");
}

Int64 TResourceStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  Int64 base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : FSize;
  // The lower bound alone is clamped: on 10 bytes, Seek(-20, soEnd) lands on 0 and Seek(5, soEnd)
  // on 15.
  FPosition = std::max<Int64>(0, base + Offset);
  return FPosition;
}

bool ResourceExists(HINSTANCE Instance, const String& ResName, LPCWSTR ResType) {
  return FindResource(Instance, ResName.c_str(), ResType) != nullptr;
}

// A missing resource leaves the bitmap as it was (the menu glyphs then stay
// empty, as they do where the original finds no resource).
void TBitmap::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
  if (!ResourceExists(Instance, ResName, RT_RCDATA)) return;
  TResourceStream stream(Instance, ResName, RT_RCDATA);
  LoadFromStream(&stream);
}
