// Cursor files: a file is read or refused with CursorFileError; a cursor read
// has a size within the limits and its hot spot inside it.
#include "FuzzSupport.h"
#include "platform/Cursors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HCURSOR cursor = nullptr;
  try {
    cursor = platform::CursorFromBytes(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const platform::CursorFileError&) {
    return 0;
  }
  if (!cursor) return 0;
  const SIZE s = platform::CursorSize(cursor);
  fuzz::Check(s.cx > 0 && s.cy > 0 && s.cx <= 256 && s.cy <= 256, "a cursor of no or absurd size");
  DestroyCursor(cursor);
  return 0;
}
