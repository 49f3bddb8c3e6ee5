#pragma once
// Small stateless helpers shared by the owner-drawn menu painters and the
// menu styler: a rotated font for the side-bar caption, rectangle measures,
// colour splitting and composing, and the error of the indexed accessors.
#include "classlib/Graphics.h"
#include "classlib/SysUtils.h"

// Raised by an indexed colour accessor given an index it does not serve.
class EInvalidPropertyIndex : public Exception {
public:
  explicit EInvalidPropertyIndex(Integer Index);
  String ClassName() const override { return u"EInvalidPropertyIndex"; }
};

// A new font handle like Font, turned by Angle degrees; the caller deletes
// it. 0 when the system refuses the font.
HFONT CreateRotatedFont(const TFont* Font, Integer Angle);
inline Integer RectWidth(const TRect& R) { return R.Right - R.Left; }
inline Integer RectHeight(const TRect& R) { return R.Bottom - R.Top; }
// Makes R a W x H rectangle centred in it; an odd pixel goes right and down.
void CenterInRect(TRect& R, Integer W, Integer H);
// (0, 0, width, height) of the bitmap, or all zero for none.
void GetBitmapRect(const TBitmap* Bitmap, TRect& R);
// The red, green and blue of a colour after a system colour is resolved.
void SplitColor(TColor Color, Integer& R, Integer& G, Integer& B);
// A * 2^24 + B * 2^16 + G * 2^8 + R, each taken by its low byte.
TColor RGBAColor(Integer R, Integer G, Integer B, Integer A);
inline Integer MinOf(Integer A, Integer B) { return A < B ? A : B; }
inline Integer MaxOf(Integer A, Integer B) { return A > B ? A : B; }
