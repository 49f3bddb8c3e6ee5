/*
 * Builds a rotated GDI font from a font object, centres rectangles, and converts colours between
 * packed values and separate channels. The functions keep no state and do not call one another, so
 * they need no set-up or order.
 */
#include "ui/foundation/menus/AdvMenuUtil.h"

#include "platform/Gdi.h"

EInvalidPropertyIndex::EInvalidPropertyIndex(Integer Index)
    : Exception(Format(u"Invalid property index %d.", {Index})) {}

HFONT CreateRotatedFont(const TFont* Font, Integer Angle) {
  LOGFONTW lf{};
  lf.lfHeight = Font->Height();
  lf.lfWidth = 0;
  // GDI counts the angle in tenths of a degree: 90 becomes 900.
  lf.lfEscapement = Angle * 10;
  lf.lfOrientation = 0;
  const TFontStyles st = Font->Style();
  lf.lfWeight = st.Contains(fsBold) ? 700 : 400;
  lf.lfItalic = st.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = st.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = st.Contains(fsStrikeOut) ? 1 : 0;
  // The default character set whatever the font's own: the caption may hold
  // any script.
  lf.lfCharSet = 1;
  const String& name = Font->Name();
  // The face name array holds 32 characters with its terminator, so longer names are cut to 31.
  const size_t n = name.size() < 31 ? name.size() : 31;
  for (size_t i = 0; i < n; ++i) lf.lfFaceName[i] = name[i];
  lf.lfFaceName[n] = 0;
  lf.lfQuality = 0;
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  switch (Font->Pitch()) {
    case fpVariable: lf.lfPitchAndFamily = 2; break;
    case fpFixed: lf.lfPitchAndFamily = 1; break;
    default: lf.lfPitchAndFamily = 0; break;
  }
  return CreateFontIndirectW(&lf);
}

void CenterInRect(TRect& R, Integer W, Integer H) {
  // Right and Bottom come first because Left and Top are derived from them: 0..10 with W 4 gives
  // Right 7, then Left 3.
  R.Right = (R.Left + R.Right + W) / 2;
  R.Bottom = (R.Top + R.Bottom + H) / 2;
  R.Left = R.Right - W;
  R.Top = R.Bottom - H;
}

void GetBitmapRect(const TBitmap* Bitmap, TRect& R) {
  R = Bitmap ? Rect(0, 0, Bitmap->Width(), Bitmap->Height()) : Rect(0, 0, 0, 0);
}

void SplitColor(TColor Color, Integer& R, Integer& G, Integer& B) {
  // Red is the lowest byte: 0x112233 gives R 0x33, G 0x22, B 0x11.
  const COLORREF c = ColorToRGB(Color);
  R = Integer(c & 0xFF);
  G = Integer((c >> 8) & 0xFF);
  B = Integer((c >> 16) & 0xFF);
}

TColor RGBAColor(Integer R, Integer G, Integer B, Integer A) {
  return TColor((Cardinal(A & 0xFF) << 24) | (Cardinal(B & 0xFF) << 16) | (Cardinal(G & 0xFF) << 8) | Cardinal(R & 0xFF));
}
