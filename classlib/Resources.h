#pragma once
// The class library's side of the program's resources: a read-only stream
// over a resource, and the error a missing one raises.
#include "classlib/Object.h"
#include "classlib/Streams.h"
#include "classlib/SysUtils.h"
#include "platform/Resources.h"

// "Resource %s not found"
KESTRANE_EXCEPTION(EResNotFound, Exception)

// The bytes of a resource of the module, read-only. Raises EResNotFound
// when the module has no such resource.
class TResourceStream : public TStream {
  KESTRANE_CLASS(TResourceStream, TStream)
public:
  TResourceStream(HINSTANCE Instance, const String& ResName, LPCWSTR ResType);
  TResourceStream(HINSTANCE Instance, Integer ResID, LPCWSTR ResType);
  Integer Read(void* Buffer, Integer Count) override;
  // Raises EStreamError "Can't write to a read-only resource stream".
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() const override { return FSize; }
  const void* Memory() const { return FData; }

private:
  void Initialize(HINSTANCE Instance, LPCWSTR Name, LPCWSTR ResType, const String& Shown);
  const std::uint8_t* FData = nullptr;
  Int64 FSize = 0;
  Int64 FPosition = 0;
};

// True when the module has a resource of that name and type.
bool ResourceExists(HINSTANCE Instance, const String& ResName, LPCWSTR ResType);
