#pragma once
// The seam between the drawing interface and Qt, for the .cpp files of
// platform/ and classlib/ only: device contexts over images and other paint
// devices, and the Qt objects behind drawing handles.
#include <QFont>
#include <QImage>
#include <QRegion>

#include "platform/Gdi.h"

class QPainter;
class QPaintDevice;

namespace gdiqt {

// A device context that paints onto `image`, which must outlive it. Images
// of other formats than RGB32, ARGB32 and ARGB32_Premultiplied are converted
// in place first. Free the context with DeleteDC.
HDC CreateImageDC(QImage* image);
// The image a context paints on: the image of CreateImageDC, or the bitmap
// selected into a memory context; null for other surfaces.
QImage* ImageOfDC(HDC dc);
// Lets a context paint onto an image that has been replaced (a window's
// backing image after a resize). The clip and selected objects stay.
void RetargetImageDC(HDC dc, QImage* image);

// The geometry a painter-backed context reports (GetDeviceCaps): the
// printable area in device pixels (HORZRES/VERTRES), the resolution, and the
// whole sheet with the offset of the printable area (zero: the same as the
// printable area).
struct PainterSurface {
  int width = 0, height = 0;
  int dpiX = 96, dpiY = 96;
  int physicalWidth = 0, physicalHeight = 0;
  int offsetX = 0, offsetY = 0;
};

// A device context over any paint device through a painter the caller keeps
// active (a printer page). Pixel reads, flood fills and raster operations
// other than copying are not available there.
HDC CreatePainterDC(QPainter* painter, const PainterSurface& surface);
// The painter of a context made by CreatePainterDC (null for other contexts).
QPainter* PainterOfDC(HDC dc);

// The region (device coordinates) outside of which nothing of the context is
// painted, whatever its own clip region says: a window's update region.
// An empty optional removes it.
void SetSystemClip(HDC dc, const QRegion* region);

// The Qt objects behind handles.
QFont FontOf(HFONT font);            // the realized font (substituted family, pixel size)
QImage* ImageOfBitmap(HBITMAP bitmap);
int BitsPixelOf(HBITMAP bitmap);     // 1 or 32
// A bitmap over a copy of `image` (converted to 32 bits); monochrome when
// `monochrome` is set (pixels snapped to black and white).
HBITMAP CreateBitmapFromImage(const QImage& image, bool monochrome = false);
// Changes the monochrome flag of a bitmap (snapping its pixels when set).
void SetBitmapMonochrome(HBITMAP bitmap, bool monochrome);
QRegion RegionOf(HRGN region);

// Lines, outlines, blits and Qt-drawn shapes have fast routes (whole rows,
// pen and clip resolved once per call, one painter per context) that give
// the same pixels as the plain pixel-by-pixel routes. Tests switch the
// plain routes on to compare the two; the program never does.
void SetExactPaths(bool exact);

// Colour conversion between COLORREF (0x00BBGGRR) and QRgb (0xAARRGGBB).
inline QRgb ToQRgb(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF ToColorRef(QRgb q) {
  return ((q >> 16) & 0xFFu) | (q & 0xFF00u) | ((q & 0xFFu) << 16);
}

}  // namespace gdiqt
