#pragma once
// The desktop's clipboard, for the pictures the program copies.
#include "platform/Gdi.h"

namespace platform {

// Puts a copy of the bitmap's picture on the clipboard in place of what was
// there; the caller keeps the bitmap. False when there is no picture.
bool SetClipboardBitmap(HBITMAP bitmap);
// A new bitmap with the clipboard's picture (the caller frees it with
// DeleteObject), or null when the clipboard holds none.
HBITMAP GetClipboardBitmap();
bool ClipboardHasBitmap();

}  // namespace platform
