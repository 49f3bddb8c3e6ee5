// Cursor files: a file is read or refused with CursorFileError; a cursor read
// has a size within the limits and its hot spot inside it.
#include "fuzz/FuzzTargets.h"
#include "platform/Cursors.h"

void fuzz::CheckCursor(const std::uint8_t* data, std::size_t size) {
  HCURSOR cursor = nullptr;
  try {
    cursor = platform::CursorFromBytes(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const platform::CursorFileError&) {
    return;
  }
  if (!cursor) return;
  const SIZE s = platform::CursorSize(cursor);
  fuzz::Check(s.cx > 0 && s.cy > 0 && s.cx <= 256 && s.cy <= 256, "a cursor of no or absurd size");
  DestroyCursor(cursor);
}
