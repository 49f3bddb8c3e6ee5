/*
 * Gives the drawing tests a 32-bit bitmap to paint on and a tolerant way to compare its pixels. A
 * test draws through the surface's device context, reads single pixels back and passes them to
 * Near, which compares them channel by channel. The surface owns its context and bitmap, so
 * drawing objects built on it must go first.
 */
#pragma once
// A small white surface behind a memory device context, and pixel helpers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Gdi.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"

namespace gdip_test {

struct Rgb {
  int r, g, b;
};

inline Rgb Split(COLORREF c) { return Rgb{int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))}; }

// True when every channel lies within `tol` of the expected one.
inline ::testing::AssertionResult Near(COLORREF got, COLORREF want, int tol) {
  Rgb a = Split(got), b = Split(want);
  if (std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol)
    return ::testing::AssertionSuccess();
  char buf[96];
  // A COLORREF keeps red in its lowest byte, so pure red is printed as 0000FF.
  std::snprintf(buf, sizeof buf, "pixel %06X, expected %06X within %d", unsigned(got), unsigned(want), tol);
  return ::testing::AssertionFailure() << buf;
}

class Surface {
public:
  Surface(int w, int h, COLORREF background = RGB(255, 255, 255)) : FW(w), FH(h) {
    FDC = CreateCompatibleDC(nullptr);
    FBitmap = CreateBitmap(w, h, 1, 32, nullptr);
    FOld = SelectObject(FDC, FBitmap);
    RECT r = Rect(0, 0, w, h);
    HBRUSH b = CreateSolidBrush(background);
    FillRect(FDC, &r, b);
    DeleteObject(b);
  }
  ~Surface() {
    // GDI does not delete a bitmap that is still selected, so the old one goes back first.
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  HDC DC() const { return FDC; }
  COLORREF Px(int x, int y) const { return GetPixel(FDC, x, y); }

private:
  int FW, FH;
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

}  // namespace gdip_test
