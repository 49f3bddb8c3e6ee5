#include "ui/foundation/menus/AdvMenus.h"

#include <cstdint>

#include "platform/Messages.h"

using namespace AdvMenu;

namespace {

struct TRGB {
  Integer R, G, B;
};

TRGB Split(TColor C) {
  TRGB c;
  SplitColor(C, c.R, c.G, c.B);
  return c;
}

// The colour at offset T of D steps from S to E; truncating toward zero, so
// the end itself is never reached.
TColor Blend(const TRGB& S, const TRGB& E, Integer T, Integer D) {
  return RGBAColor(S.R + (E.R - S.R) * T / D, S.G + (E.G - S.G) * T / D, S.B + (E.B - S.B) * T / D, 0);
}

// Writes the pixels X1..X2-1 of bitmap row Y (ScanLine raises past the last
// row, which ends the caller's drawing). Columns outside the bitmap are left
// alone instead of being written past the row.
void PutRow(TBitmap* Bitmap, Integer Y, Integer X1, Integer X2, TColor C) {
  auto* row = static_cast<std::uint8_t*>(Bitmap->ScanLine(Y));
  const TRGB c = Split(C);
  if (X1 < 0) X1 = 0;
  if (X2 > Bitmap->Width()) X2 = Bitmap->Width();
  for (Integer x = X1; x < X2; ++x) {
    row[x * 4 + 0] = std::uint8_t(c.B);
    row[x * 4 + 1] = std::uint8_t(c.G);
    row[x * 4 + 2] = std::uint8_t(c.R);
    row[x * 4 + 3] = 0;
  }
}

// One line of a gradient in colour C: row Pos (vertical) or column Pos
// (horizontal) across R.
void GradientLine(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, TGradientDirection Direction, Integer Pos,
                  TColor C) {
  if (Direction == gdVertical) {
    if (Bitmap) {
      PutRow(Bitmap, Pos, R.Left, R.Right, C);
    } else {
      Canvas->Pen()->SetColor(C);
      Canvas->Pen()->SetWidth(1);
      Canvas->MoveTo(R.Left, Pos);
      Canvas->LineTo(R.Right, Pos);
    }
  } else {
    if (Bitmap) {
      for (Integer y = R.Top; y < R.Bottom; ++y) PutRow(Bitmap, y, Pos, Pos + 1, C);
    } else {
      Canvas->Pen()->SetColor(C);
      Canvas->Pen()->SetWidth(1);
      Canvas->MoveTo(Pos, R.Top);
      Canvas->LineTo(Pos, R.Bottom);
    }
  }
}

// Draws the lines of Part with the colours they have in a gradient over Full.
void GradientLines(TBitmap* Bitmap, TCanvas* Canvas, const TRect& Full, const TRect& Part,
                   TGradientDirection Direction, TColor ColorTo, TColor Color) {
  const TRGB s = Split(Color), e = Split(ColorTo);
  if (Direction == gdVertical) {
    const Integer d = RectHeight(Full);
    if (d <= 0) return;
    for (Integer y = Part.Top; y < Part.Bottom; ++y)
      GradientLine(Bitmap, Canvas, Part, gdVertical, y, Blend(s, e, y - Full.Top, d));
  } else if (Direction == gdHorizontal) {
    const Integer d = RectWidth(Full);
    if (d <= 0) return;
    if (Bitmap) {
      // One row is computed and the others copy it.
      for (Integer x = Part.Left; x < Part.Right; ++x)
        PutRow(Bitmap, Part.Top, x, x + 1, Blend(s, e, x - Full.Left, d));
      if (Part.Left < 0 || Part.Top < 0) return;
      const Integer x1 = MaxOf(Part.Left, 0), x2 = MinOf(Part.Right, Bitmap->Width());
      if (x2 <= x1) return;
      const auto* first = static_cast<const std::uint8_t*>(Bitmap->ScanLine(Part.Top));
      for (Integer y = Part.Top + 1; y < Part.Bottom; ++y) {
        auto* row = static_cast<std::uint8_t*>(Bitmap->ScanLine(y));
        for (Integer i = x1 * 4; i < x2 * 4; ++i) row[i] = first[i];
      }
    } else {
      for (Integer x = Part.Left; x < Part.Right; ++x)
        GradientLine(nullptr, Canvas, Part, gdHorizontal, x, Blend(s, e, x - Full.Left, d));
    }
  }
}

}  // namespace

void DrawGradient(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, TGradientDirection Direction, TColor ColorTo,
                  TColor Color) {
  if (ColorTo == clNone) ColorTo = Color;
  if (Bitmap) Bitmap->SetPixelFormat(pf32bit);
  try {
    if (ColorTo == Color) {
      if (Bitmap) {
        for (Integer y = R.Top; y < R.Bottom; ++y) PutRow(Bitmap, y, R.Left, R.Right, Color);
      } else {
        Canvas->Brush()->SetColor(Color);
        Canvas->FillRect(R);
      }
      return;
    }
    if (RectHeight(R) <= 0) return;
    GradientLines(Bitmap, Canvas, R, R, Direction, ColorTo, Color);
  } catch (const EInvalidGraphicOperation&) {
    // A row outside the bitmap ends the gradient; the rows written stay.
  }
}

void DrawGradientPart(TBitmap* Bitmap, TCanvas* Canvas, const TRect& Full, const TRect& Clip,
                      TGradientDirection Direction, TColor ColorTo, TColor Color) {
  TRect p;
  p.Left = MaxOf(Full.Left, Clip.Left);
  p.Top = MaxOf(Full.Top, Clip.Top);
  p.Right = MinOf(Full.Right, Clip.Right);
  p.Bottom = MinOf(Full.Bottom, Clip.Bottom);
  if (RectWidth(p) <= 0 || RectHeight(p) <= 0) return;
  if (ColorTo == clNone) ColorTo = Color;
  if (ColorTo == Color || (Direction != gdVertical && Direction != gdHorizontal)) {
    DrawGradient(Bitmap, Canvas, p, Direction, ColorTo, Color);
    return;
  }
  // Every line takes its colour from its offset in the full rectangle, so the
  // part matches the whole gradient exactly (re-interpolating between the two
  // end colours of the part is off by one on some lines).
  if (Bitmap) Bitmap->SetPixelFormat(pf32bit);
  try {
    GradientLines(Bitmap, Canvas, Full, p, Direction, ColorTo, Color);
  } catch (const EInvalidGraphicOperation&) {
  }
}

void DrawGradientBox(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo,
                     TGradientDirection Direction, TColor BorderColor, bool Fill) {
  if (Fill && Color != clNone) DrawGradient(Bitmap, Canvas, R, Direction, ColorTo, Color);
  if (BorderColor != clNone) {
    Canvas->Brush()->SetColor(BorderColor);
    Canvas->FrameRect(R);
  }
}

void DrawMirrorGradientBox(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo,
                           TColor MirrorColor, TColor MirrorColorTo, TGradientDirection Direction,
                           TColor BorderColor, bool Fill) {
  if (MirrorColor == clNone) {
    DrawGradientBox(Bitmap, Canvas, R, Color, ColorTo, Direction, BorderColor, Fill);
    return;
  }
  if (Fill && Color != clNone) {
    const Integer mid = R.Top + RectHeight(R) / 2;
    DrawGradient(Bitmap, Canvas, Rect(R.Left, R.Top, R.Right, mid), Direction, ColorTo, Color);
    DrawGradient(Bitmap, Canvas, Rect(R.Left, mid, R.Right, R.Bottom), Direction, MirrorColorTo, MirrorColor);
  }
  if (BorderColor != clNone) {
    Canvas->Brush()->SetColor(BorderColor);
    Canvas->FrameRect(R);
  }
}

void DrawGradientLine(TBitmap* Bitmap, TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo,
                      TGradientDirection Direction, TGradientType GradientType, Integer GradientWidth,
                      Integer Margin) {
  const TColor c = Color;
  const TColor t = ColorTo == clNone ? Color : ColorTo;
  Integer b = GradientWidth;
  const bool horz = Direction == gdHorizontal;
  if (horz) {
    R.Left += Margin;
    R.Right -= Margin;
  } else {
    R.Top += Margin;
    R.Bottom -= Margin;
    if (GradientType == gtBoth) b *= 2;
  }
  const Integer extent = horz ? RectWidth(R) : RectHeight(R);
  auto part = [&](Integer a1, Integer a2) {
    return horz ? Rect(a1, R.Top, a2, R.Bottom) : Rect(R.Left, a1, R.Right, a2);
  };
  const Integer lo = horz ? R.Left : R.Top, hi = horz ? R.Right : R.Bottom;
  if (b < extent) {
    switch (GradientType) {
      case gtLeft:
        DrawGradient(Bitmap, Canvas, horz ? part(lo + b, hi) : part(lo, hi - b), Direction, t, t);
        break;
      case gtRight:
        DrawGradient(Bitmap, Canvas, horz ? part(lo, hi - b) : part(lo + b, hi), Direction, t, t);
        break;
      case gtBoth: DrawGradient(Bitmap, Canvas, part(lo + b / 2, hi - b / 2), Direction, c, c); break;
    }
  } else {
    b = extent;
  }
  if (b <= 0) return;
  switch (GradientType) {
    case gtLeft:
      if (horz) DrawGradient(Bitmap, Canvas, part(lo, lo + b), Direction, t, c);
      else DrawGradient(Bitmap, Canvas, part(hi - b, hi), Direction, c, t);
      break;
    case gtRight:
      if (horz) DrawGradient(Bitmap, Canvas, part(hi - b, hi), Direction, c, t);
      else DrawGradient(Bitmap, Canvas, part(lo, lo + b), Direction, t, c);
      break;
    case gtBoth:
      DrawGradient(Bitmap, Canvas, part(lo, lo + b / 2), Direction, c, t);
      DrawGradient(Bitmap, Canvas, part(hi - b / 2, hi), Direction, t, c);
      break;
  }
}

void DrawMenuBackground(TCanvas* Canvas, const TRect& Rc, TBackground* Background, bool PaintGradient) {
  const TRect r = Rect(Rc.Left + Background->MarginX(), Rc.Top + Background->MarginY(),
                       Rc.Right - Background->MarginX(), Rc.Bottom - Background->MarginY());
  // A rectangle eaten by its margins has nothing to show.
  if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return;
  TBitmap* bmp = Background->Bitmap();
  bmp->SetSize(RectWidth(r), RectHeight(r));
  const Integer w = bmp->Width(), h = bmp->Height();
  TGraphic* pic = Background->Image()->Graphic();
  const bool hasPic = pic && !pic->Empty();
  const TBackgroundPosition pos = Background->Position();
  if (PaintGradient) {
    const bool covers = hasPic && (pos == bpTiled || pos == bpStretched) && !pic->Transparent();
    if (!covers)
      DrawGradient(nullptr, bmp->Canvas(), Rect(0, 0, w, h), Background->GradientDirection(), Background->ColorTo(),
                   Background->Color());
  }
  if (hasPic) {
    TCanvas* c = bmp->Canvas();
    switch (pos) {
      case bpTiled: {
        const Integer pw = pic->Width(), ph = pic->Height();
        if (pw >= 1 && ph >= 1)
          for (Integer y = 0; y < h; y += ph)
            for (Integer x = 0; x < w; x += pw) c->Draw(x, y, pic);
        break;
      }
      case bpStretched: c->StretchDraw(Rect(0, 0, w, h), pic); break;
      case bpXY: c->Draw(Background->OffsetX(), Background->OffsetY(), pic); break;
      default: {
        Integer x = 0, y = 0;
        Background->CalcPicturePosition(Rect(0, 0, w, h), x, y);
        c->Draw(x, y, pic);
        break;
      }
    }
  }
  Canvas->Draw(r.Left, r.Top, bmp);
}

// ---- Shortcut texts ------------------------------------------------------------
String KeyDisplayName(Word Key) {
  // The modifiers have no key text of their own; their word in a shortcut
  // text is what the user reads for them.
  auto modifier = [](TShortCut Flag) {
    const String s = ShortCutToText(TShortCut(Flag | 'A'));
    return s.size() > 2 ? s.substr(0, s.size() - 2) : String();
  };
  switch (Key) {
    case VK_SHIFT: return modifier(scShift);
    case VK_CONTROL: return modifier(scCtrl);
    case VK_MENU: return modifier(scAlt);
    default: return ShortCutToText(TShortCut(Key & 0xFF));
  }
}

String CapitalizeKeyName(const String& Name) {
  if (Name.empty()) return Name;
  String r = Name.substr(0, 1) + LowerCase(Name.substr(1));
  const size_t p = r.find(u'(');
  // A "(" at the very end has nothing after it to raise.
  if (p != String::npos && p + 1 < r.size()) r[p + 1] = UpperCase(r.substr(p + 1, 1))[0];
  return r;
}

String MenuShortCutText(TShortCut ShortCut, bool International) {
  if (!International) {
    const String s = ShortCutToText(TShortCut(ShortCut & ~scWin));
    return (ShortCut & scWin) ? u"Win+" + s : s;
  }
  const Word key = ShortCut & 0xFF;
  String r = key >= 0x70 && key <= 0x87 ? u"F" + IntToStr(key - 0x70 + 1) : CapitalizeKeyName(KeyDisplayName(key));
  if (ShortCut & scShift) r = CapitalizeKeyName(KeyDisplayName(VK_SHIFT)) + u"+" + r;
  if (ShortCut & scCtrl) r = CapitalizeKeyName(KeyDisplayName(VK_CONTROL)) + u"+" + r;
  if (ShortCut & scAlt) r = CapitalizeKeyName(KeyDisplayName(VK_MENU)) + u"+" + r;
  return r;
}
