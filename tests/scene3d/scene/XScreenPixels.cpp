/*
 * Reads single screen pixels over an X connection that the caller opens, passes to each read and
 * closes.
 */
#include "XScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xscreen {

void* Open() { return XOpenDisplay(nullptr); }

void Close(void* connection) {
  if (connection) XCloseDisplay(static_cast<Display*>(connection));
}

unsigned long Pixel(void* connection, int x, int y) {
  auto* d = static_cast<Display*>(connection);
  XImage* shot = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!shot) return ~0ul;
  // Keeping only 24 bits means no colour can equal the ~0 failure value.
  unsigned long p = XGetPixel(shot, 0, 0) & 0xFFFFFF;
  XDestroyImage(shot);
  return p;
}

}  // namespace xscreen
