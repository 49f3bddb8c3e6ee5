#pragma once
// Reading the screen of the X server named by DISPLAY, kept apart from the
// window system's own headers, whose names clash with the class library's.
namespace xscreen {

// A connection to the server, or nullptr.
void* Open();
void Close(void* connection);
// The colour shown at a point of the screen, as 0xRRGGBB; ~0 when unreadable.
unsigned long Pixel(void* connection, int x, int y);

}  // namespace xscreen
