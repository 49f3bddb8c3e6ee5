/*
 * Measures and paints owner-drawn menus from a styler's colours, fonts and pictures, and
 * subclasses the windows that show them. A menu hands its items measure and draw handlers; these
 * lead to MeasureMenuItem and DrawMenuItem, which find the current styler through the item's menu.
 * DrawMenuItem lays down the side bar, icon column and background, then the item, and last
 * prepares the popup window and its frame. Measured widths below the bar carry 17 spare pixels
 * that painting, the window region and the frame take off again, so these places must change
 * together. Main menus also hook the MDI client window to build the window list.
 */
#include "ui/foundation/menus/AdvMenus.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <map>
#include <type_traits>

#include "classlib/Forms.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "platform/Menus.h"
#include "platform/Window.h"
#include "platform/GdiIcons.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"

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
  // With S 0, E 100 and D 4, offsets 0 to 3 give 0, 25, 50 and 75. Multiplying before dividing
  // keeps small differences from being lost. D must not be zero, which GradientLines checks before
  // it calls.
  return RGBAColor(S.R + (E.R - S.R) * T / D, S.G + (E.G - S.G) * T / D, S.B + (E.B - S.B) * T / D, 0);
}

// Writes the pixels X1..X2-1 of bitmap row Y (ScanLine raises past the last
// row, which ends the caller's drawing). Columns outside the bitmap are left
// alone instead of being written past the row.
void PutRow(TBitmap* Bitmap, Integer Y, Integer X1, Integer X2, TColor C) {
  // Four bytes per pixel are assumed, so the bitmap must already be pf32bit; DrawGradient and
  // DrawGradientPart set that before any row is written.
  auto* row = static_cast<std::uint8_t*>(Bitmap->ScanLine(Y));
  const TRGB c = Split(C);
  if (X1 < 0) X1 = 0;
  if (X2 > Bitmap->Width()) X2 = Bitmap->Width();
  for (Integer x = X1; x < X2; ++x) {
    // A 32-bit bitmap row stores blue first, while the packed colour has red in its lowest byte.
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
      // LineTo leaves out its end point, so the pen covers Left to Right - 1, the same pixels that
      // PutRow writes.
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
    // The number of steps comes from Full, not from Part, and an empty extent returns here before
    // it can become the divisor in Blend.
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
        // The copy runs over bytes, four to a column, and is limited to the columns inside the
        // bitmap, just as PutRow limited the first row.
        for (Integer i = x1 * 4; i < x2 * 4; ++i) row[i] = first[i];
      }
    } else {
      for (Integer x = Part.Left; x < Part.Right; ++x)
        GradientLine(nullptr, Canvas, Part, gdHorizontal, x, Blend(s, e, x - Full.Left, d));
    }
  }
}

}  // namespace

// Fills R from Color at the left or top towards ColorTo at the other end; note that ColorTo comes
// first in the parameter list. With a Bitmap the rows are written straight into its memory and
// Canvas is not touched, so it may be null. ColorTo clNone means one flat colour.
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
    // A horizontal gradient in a bitmap writes its first row before it looks at the bottom edge,
    // so an empty height must stop here.
    if (RectHeight(R) <= 0) return;
    GradientLines(Bitmap, Canvas, R, R, Direction, ColorTo, Color);
  } catch (const EInvalidGraphicOperation&) {
    // A row outside the bitmap ends the gradient; the rows written stay.
  }
}

// Paints only where Full and Clip overlap, which lets an item draw its own slice of a column as
// high as the whole menu. An item at 40..60 of a column 0..200 starts with the colour of offset 40
// of 200.
void DrawGradientPart(TBitmap* Bitmap, TCanvas* Canvas, const TRect& Full, const TRect& Clip,
                      TGradientDirection Direction, TColor ColorTo, TColor Color) {
  TRect p;
  p.Left = MaxOf(Full.Left, Clip.Left);
  p.Top = MaxOf(Full.Top, Clip.Top);
  p.Right = MinOf(Full.Right, Clip.Right);
  p.Bottom = MinOf(Full.Bottom, Clip.Bottom);
  if (RectWidth(p) <= 0 || RectHeight(p) <= 0) return;
  if (ColorTo == clNone) ColorTo = Color;
  // A flat colour has no offsets to keep, so the overlap alone goes to DrawGradient. A direction
  // that is neither vertical nor horizontal goes there too and draws nothing unless the two
  // colours are equal.
  if (ColorTo == Color || (Direction != gdVertical && Direction != gdHorizontal)) {
    DrawGradient(Bitmap, Canvas, p, Direction, ColorTo, Color);
    return;
  }
  // Every line takes its colour from its offset in the full rectangle, so the
  // part matches the whole gradient exactly (re-interpolating between the two
  // end colours of the part is off by one on some lines).
  if (Bitmap) Bitmap->SetPixelFormat(pf32bit);
  // As in DrawGradient, a row outside the bitmap ends the drawing quietly, and the rows already
  // written stay.
  try {
    GradientLines(Bitmap, Canvas, Full, p, Direction, ColorTo, Color);
  } catch (const EInvalidGraphicOperation&) {
  }
}

// Fill and frame are independent: clNone as Color leaves the inside alone and clNone as
// BorderColor leaves out the frame. The frame comes last, over the outermost pixels of the fill,
// and goes to Canvas even when the fill goes to Bitmap.
void DrawGradientBox(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo,
                     TGradientDirection Direction, TColor BorderColor, bool Fill) {
  if (Fill && Color != clNone) DrawGradient(Bitmap, Canvas, R, Direction, ColorTo, Color);
  if (BorderColor != clNone) {
    Canvas->Brush()->SetColor(BorderColor);
    Canvas->FrameRect(R);
  }
}

// Draws two gradients, one above the other, inside a single frame. MirrorColor clNone means there
// is no lower half of its own, and the whole box becomes a plain gradient box.
void DrawMirrorGradientBox(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo,
                           TColor MirrorColor, TColor MirrorColorTo, TGradientDirection Direction,
                           TColor BorderColor, bool Fill) {
  if (MirrorColor == clNone) {
    DrawGradientBox(Bitmap, Canvas, R, Color, ColorTo, Direction, BorderColor, Fill);
    return;
  }
  if (Fill && Color != clNone) {
    // Both halves share mid as an edge, so no row is missed or painted twice: a height of 21 gives
    // 10 rows above and 11 below.
    const Integer mid = R.Top + RectHeight(R) / 2;
    DrawGradient(Bitmap, Canvas, Rect(R.Left, R.Top, R.Right, mid), Direction, ColorTo, Color);
    DrawGradient(Bitmap, Canvas, Rect(R.Left, mid, R.Right, R.Bottom), Direction, MirrorColorTo, MirrorColor);
  }
  if (BorderColor != clNone) {
    Canvas->Brush()->SetColor(BorderColor);
    Canvas->FrameRect(R);
  }
}

// Draws a bar that fades at one end or at both. With a fade at one end the flat rest has ColorTo
// and the end runs to Color; with gtBoth the middle has Color and both ends run to ColorTo. In a
// vertical bar gtLeft fades the bottom and gtRight the top. R comes by value because the margins
// are taken off it.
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
    // The drawing below gives each end half of b. A GradientWidth of 20 therefore fades 20 pixels
    // at each end of a vertical bar, but 10 at each end of a horizontal one.
    if (GradientType == gtBoth) b *= 2;
  }
  const Integer extent = horz ? RectWidth(R) : RectHeight(R);
  // Turns a range along the bar into a rectangle with the bar's full thickness, so that the cases
  // below need not tell the two directions apart for their geometry.
  auto part = [&](Integer a1, Integer a2) {
    return horz ? Rect(a1, R.Top, a2, R.Bottom) : Rect(R.Left, a1, R.Right, a2);
  };
  const Integer lo = horz ? R.Left : R.Top, hi = horz ? R.Right : R.Bottom;
  // The flat rest is painted first when the fade is shorter than the bar; otherwise the fade is
  // cut to the bar's length and no flat part is left.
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
  // Margins can eat the whole bar, which leaves b at zero or below and nothing to fade.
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

// Puts gradient and picture together in the Background's own bitmap and brings them to Canvas in a
// single Draw. The bitmap has the size of Rc less the margins, so positions inside it start at 0,
// 0 and the margins only shift the final copy.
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
    // An opaque picture that is tiled or stretched hides every pixel of the gradient, so the
    // gradient is left out. A transparent picture, or one placed at a single spot, needs it around
    // and behind it.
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
        // A picture without width or height would make the tile loops step by zero and never end.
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
    // The letter A is only a filler key: "Ctrl+A" without its last two characters leaves "Ctrl".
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

// Lowers everything after the first character and then raises the letter behind the first "(", so
// "NUM (ENTER)" becomes "Num (Enter)".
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
    // The Win flag is masked off before the conversion and its word is put in front by hand:
    // Ctrl+A with the flag reads "Win+Ctrl+A".
    const String s = ShortCutToText(TShortCut(ShortCut & ~scWin));
    return (ShortCut & scWin) ? u"Win+" + s : s;
  }
  const Word key = ShortCut & 0xFF;
  // Virtual keys 0x70 to 0x87 are F1 to F24, and their names are built from the number: 0x7B -
  // 0x70 + 1 gives F12. Other keys go through their display name.
  String r = key >= 0x70 && key <= 0x87 ? u"F" + IntToStr(key - 0x70 + 1) : CapitalizeKeyName(KeyDisplayName(key));
  // Each modifier goes in front of what is already there, so the finished text reads Alt, Ctrl,
  // Shift and then the key.
  if (ShortCut & scShift) r = CapitalizeKeyName(KeyDisplayName(VK_SHIFT)) + u"+" + r;
  if (ShortCut & scCtrl) r = CapitalizeKeyName(KeyDisplayName(VK_CONTROL)) + u"+" + r;
  if (ShortCut & scAlt) r = CapitalizeKeyName(KeyDisplayName(VK_MENU)) + u"+" + r;
  return r;
}

// ---- Item queries ---------------------------------------------------------------
namespace {
// DrawText on the canvas's device context with the canvas's font, its
// colour and a clear background.
int CanvasText(TCanvas* Canvas, const String& Text, TRect* R, UINT Flags) {
  Canvas->RequireState(false, true, true);
  SetBkMode(Canvas->Handle(), TRANSPARENT);
  return DrawText(Canvas->Handle(), Text.c_str(), Integer(Text.size()), R, Flags);
}
}  // namespace

// An item with a parent asks up its chain. A menu's root item has no parent and is found through
// its owner instead; an owner that is not a menu gives null.
TMenu* GetItemMenu(TMenuItem* Item) {
  if (!Item) return nullptr;
  if (Item->Parent()) return Item->GetParentMenu();
  return dynamic_cast<TMenu*>(Item->Owner());
}

IAdvMenu* GetItemAdvMenu(TMenuItem* Item) { return GetAdvMenu(GetItemMenu(Item)); }

// The parent component of a bar item is the main menu itself, whereas a deeper item has another
// item there.
bool IsMenuBarItem(TMenuItem* Item) {
  return Item && dynamic_cast<TMainMenu*>(Item->GetParentComponent()) != nullptr;
}

TMenuItem* FirstVisibleItem(TMenuItem* Parent) {
  if (!Parent) return nullptr;
  for (Integer i = 0; i < Parent->Count(); ++i)
    if (Parent->Items(i)->Visible()) return Parent->Items(i);
  return nullptr;
}

bool IsFirstVisibleItem(TMenuItem* Item) {
  return Item && Item->Parent() && FirstVisibleItem(Item->Parent()) == Item;
}

// Counts the visible siblings before Item, which callers use as its position in the system's menu.
// With the first of three items hidden, the third gives 1. A hidden item or one without a parent
// gives -1.
Integer VisibleItemIndex(TMenuItem* Item) {
  if (!Item || !Item->Visible() || !Item->Parent()) return -1;
  Integer n = 0;
  for (Integer i = 0; i < Item->Parent()->Count(); ++i) {
    TMenuItem* it = Item->Parent()->Items(i);
    if (it == Item) return n;
    if (it->Visible()) ++n;
  }
  return -1;
}

// Counts the ancestors less one, because the topmost is the menu's root, which is not shown: a bar
// item gives 0 and an item in its drop-down 1. Null and the root itself give 0 as well.
Integer MenuItemLevel(TMenuItem* Item) {
  Integer level = -1;
  for (TMenuItem* p = Item ? Item->Parent() : nullptr; p; p = p->Parent()) ++level;
  return level < 0 ? 0 : level;
}

// The item's own break counts too, so the answer is true for the item that opens a second column
// and for every sibling after it. Such items do not stand beside the side bar and get no room for
// it.
bool HasColumnBreakBefore(TMenuItem* Item) {
  TMenuItem* parent = Item ? Item->Parent() : nullptr;
  if (!parent) return false;
  const Integer at = parent->IndexOf(Item);
  for (Integer i = 0; i <= at; ++i) {
    TMenuItem* it = parent->Items(i);
    if (it->Visible() && it->Break() != mbNone) return true;
  }
  return false;
}

// MeasureMenuItem and DrawMenuItem both get this answer from the menu's handlers, so an item is
// measured and painted with the same room for the side bar. Bar items and menus without a styler
// give false.
bool IsSideBarShown(TMenuItem* Item) {
  IAdvMenu* m = GetItemAdvMenu(Item);
  TCustomAdvMenuStyler* s = m ? m->GetCurrentMenuStyler() : nullptr;
  if (!s || !s->SideBar()->Visible() || IsMenuBarItem(Item)) return false;
  switch (s->SideBar()->VisibleIn()) {
    case viFirstVisible: {
      // Only the drop-down of the bar's first visible item qualifies here. In a popup menu the
      // cast gives null and the answer is false.
      auto* mm = dynamic_cast<TMainMenu*>(GetItemMenu(Item));
      return mm && Item->Parent() && Item->Parent() == FirstVisibleItem(mm->Items());
    }
    case viFirstLevel: {
      // The items placed directly in a popup menu are its first level. In a main menu the first
      // level is the drop-down, whose parent item sits in the bar.
      TComponent* pc = Item->GetParentComponent();
      if (dynamic_cast<TPopupMenu*>(pc)) return true;
      return Item->Parent() && dynamic_cast<TMainMenu*>(Item->Parent()->GetParentComponent()) != nullptr;
    }
    case viAnyLevel: return true;
  }
  return false;
}

// The separator is a backslash and the letter n as two characters, not a line feed. The result
// holds at least one part, so callers read the first without a check; a caption that ends in the
// separator gets an empty last part. Without ShowNotes the caption comes back whole.
std::vector<String> SplitMenuCaption(const String& Caption, bool ShowNotes) {
  std::vector<String> parts;
  if (!ShowNotes) return {Caption};
  size_t from = 0;
  for (;;) {
    const size_t p = Caption.find(u"\\n", from);
    if (p == String::npos) break;
    parts.push_back(Caption.substr(from, p - from));
    from = p + 2;
  }
  parts.push_back(Caption.substr(from));
  return parts;
}

// ---- Item text ------------------------------------------------------------------
namespace {

TFont* ScreenMenuFont(TFont* Fallback) { return Screen ? Screen->MenuFont() : Fallback; }

// The text colour of a disabled item.
TColor GreyText(TOwnerDrawState State) {
  // When the highlight and the grey text resolve to the same colour, grey text would vanish on a
  // selected item, so a lighter colour takes its place.
  if (State.Contains(odSelected) && ColorToRGB(clHighlight) == ColorToRGB(clGrayText)) return clBtnHighlight;
  return clGrayText;
}

// Draws Lines[0] as the title and each later line as a note beneath it. Lines must hold at least
// one entry, which SplitMenuCaption provides and a single-text caller passes itself.
void DrawGdiPlus(TCanvas* Canvas, TCustomAdvMenuStyler* S, const std::vector<String>& Lines, const TRect& R,
                 StringAlignment Align, StringAlignment LineAlign, TColor TitleColor, TFont* NotesFont,
                 TColor NotesColor) {
  TGPGraphics g(Canvas->Handle());
  g.SetTextRenderingHint(S->AntiAlias() == aaClearType ? TextRenderingHintClearTypeGridFit
                                                         : TextRenderingHintAntiAlias);
  TGPRectF lr = MakeGPRectF(Single(R.Left), Single(R.Top), Single(RectWidth(R)), Single(RectHeight(R)));
  TGPStringFormat fmt(0x1000);
  // An ampersand underlines the letter after it instead of being drawn, as DrawText does by
  // default, so captions look the same in both text modes.
  fmt.SetHotkeyPrefix(HotkeyPrefixShow);
  fmt.SetAlignment(Align);
  fmt.SetLineAlignment(LineAlign);
  // Always a regular face: the menu fonts' styles do not show here.
  TGPFont font(Canvas->Font()->Name(), Single(Canvas->Font()->Size()), TFontStyles(), UnitPoint);
  TGPSolidBrush brush(ColorToARGB(TitleColor));
  g.DrawString(Lines[0], Integer(Lines[0].size()), &font, lr, &fmt, &brush);
  if (Lines.size() < 2) return;
  TGPFont nfont(NotesFont->Name(), Single(NotesFont->Size()), TFontStyles(), UnitPoint);
  TGPSolidBrush nbrush(ColorToARGB(NotesColor));
  // The first note starts 20 below the title whatever the title font's height. The later notes
  // follow at the measured height of a sample text with an ascender and a descender.
  lr.Y += 20;
  TGPRectF box;
  g.MeasureString(u"gh", 2, &nfont, lr, &fmt, box);
  const Single lh = Single(Round(box.Height));
  for (size_t i = 1; i < Lines.size(); ++i) {
    g.DrawString(Lines[i], Integer(Lines[i].size()), &nfont, lr, &fmt, &nbrush);
    lr.Y += lh;
  }
}

}  // namespace

// DrawItemBody calls this twice for a caption: first with DT_CALCRECT, which draws nothing and may
// shrink R to the text, then to draw into the adjusted R. Font and colour are chosen from the
// item's place and state on each call, so the canvas's earlier font does not matter. Without a
// styler nothing happens and R stays as it was.
void DrawMenuItemText(TMenuItem* Item, TCanvas* Canvas, String Text, UINT Flags, TOwnerDrawState State, TRect& R) {
  IAdvMenu* menu = GetItemAdvMenu(Item);
  TCustomAdvMenuStyler* s = menu ? menu->GetCurrentMenuStyler() : nullptr;
  if (!s) return;
  // (The class library's menus have no right-to-left reading.)
  if ((Flags & DT_CALCRECT) && (Text.empty() || Text == u"&")) Text += u" ";
  Canvas->Brush()->SetStyle(bsClear);
  const bool bar = IsMenuBarItem(Item);
  const bool selected = State.Contains(odSelected);
  if (bar) {
    // The font comes before the colours because it brings its own text colour with it. The
    // selected and hover colours are then laid over that, and clNone keeps the font's colour.
    Canvas->SetFont(s->RootItem()->UseSystemFont() ? ScreenMenuFont(s->RootItem()->Font()) : s->RootItem()->Font());
    if (selected && s->RootItem()->SelectedTextColor() != clNone)
      Canvas->Font()->SetColor(s->RootItem()->SelectedTextColor());
    else if (State.Contains(odHotLight) && s->RootItem()->HoverTextColor() != clNone)
      Canvas->Font()->SetColor(s->RootItem()->HoverTextColor());
  } else if (!selected) {
    Canvas->SetFont(s->UseSystemFont() ? ScreenMenuFont(s->Font()) : s->Font());
  } else {
    Canvas->SetFont(s->SelectedItem()->UseSystemFont() ? ScreenMenuFont(s->SelectedItem()->Font())
                                                       : s->SelectedItem()->Font());
  }
  if (Item->Default()) Canvas->Font()->SetStyle(TFontStyles(Canvas->Font()->Style()).Include(fsBold));
  const bool disabled = !Item->Enabled();
  const TColor grey = GreyText(State);
  const std::vector<String> lines = SplitMenuCaption(Text, menu->GetShowNotes());
  const bool gdi = s->AntiAlias() == aaNone;

  if (lines.size() > 1) {
    // A caption with notes reports no size: R stays whole, so the vertical shift in DrawItemBody
    // comes out as zero and the title starts at the top.
    if (Flags & DT_CALCRECT) return;
    if (disabled) Canvas->Font()->SetColor(grey);
    TFont* notes = selected ? s->SelectedItem()->NotesFont() : s->NotesFont();
    if (gdi) {
      // Only DT_SINGLELINE is kept, so title and notes start at the left and top even when the
      // caller asked for centred text.
      const UINT f = Flags & DT_SINGLELINE;
      TRect t = R;
      CanvasText(Canvas, lines[0], &t, f);
      TRect n = R;
      // The notes begin one title line lower, so the height must be read while the title font is
      // still set.
      n.Top += Canvas->TextHeight(u"gh");
      Canvas->SetFont(notes);
      // Setting the notes font brought its own colour, so the grey must be applied again.
      if (disabled) Canvas->Font()->SetColor(grey);
      const Integer lh = Canvas->TextHeight(u"gh");
      for (size_t i = 1; i < lines.size(); ++i) {
        TRect t2 = n;
        CanvasText(Canvas, lines[i], &t2, f);
        n.Top += lh;
      }
    } else {
      DrawGdiPlus(Canvas, s, lines, R, StringAlignmentNear, StringAlignmentNear, Canvas->Font()->Color(), notes,
                  disabled ? grey : notes->Color());
    }
    return;
  }
  if (disabled) Canvas->Font()->SetColor(grey);
  if (gdi) {
    CanvasText(Canvas, Text, &R, Flags);
  } else if (!(Flags & DT_CALCRECT)) {
    // GDI+ text is not measured; a DT_CALCRECT call leaves R at full height. Vertical centring is
    // therefore left to the line alignment passed below.
    const StringAlignment align =
        bar ? StringAlignmentCenter : ((Flags & DT_RIGHT) ? StringAlignmentFar : StringAlignmentNear);
    DrawGdiPlus(Canvas, s, {Text}, R, align, StringAlignmentCenter, Canvas->Font()->Color(), s->NotesFont(),
                s->NotesFont()->Color());
  }
}

// ---- Measuring ------------------------------------------------------------------
void MeasureMenuItem(TMenuItem* Item, TCanvas* Canvas, Integer& W, Integer& H, bool SideBarShown) {
  // W and H come in with suggested values. Below the bar W is rebuilt from the icon column, text,
  // shortcut and side bar, while H starts from the incoming value. A menu without a styler leaves
  // both alone, and a hidden item gets zero for both.
  IAdvMenu* menu = GetItemAdvMenu(Item);
  TCustomAdvMenuStyler* s = menu ? menu->GetCurrentMenuStyler() : nullptr;
  if (!s) return;
  if (!Item->Visible()) {
    W = 0;
    H = 0;
    return;
  }
  const bool bar = IsMenuBarItem(Item);
  if (bar) {
    NONCLIENTMETRICS ncm;
    ncm.cbSize = 504;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0)) {
      W = ncm.iMenuWidth;
      H = ncm.iMenuHeight;
    }
  }
  if (Item->IsLine()) {
    // The height is the line's thickness plus two pixels; DrawMenuSeparator centres the line in
    // it.
    H = s->Separator()->Width() + 2;
    W = -2;
    return;
  }
  if (!bar) W = s->IconBar()->Size();
  TCustomImageList* images = Item->GetImageList();
  if (images && (Item->ImageIndex() >= 0 || !bar)) {
    // In the bar a picture takes width of its own. Below the bar it sits in the icon column, whose
    // width is already counted, so only its height matters.
    if (bar) W = images->Width();
    else H = MaxOf(H, images->Height());
  } else if (Item->HasBitmap()) {
    if (bar) W = Item->Bitmap()->Width();
    else H = MaxOf(H, Item->Bitmap()->Height());
  } else {
    // The 7 cancels the 7 added after the text is measured: a bar item with a text 40 wide and no
    // picture comes to -7 + 40 + 7 = 40, and with a picture 16 wide to 63.
    if (bar) W = -7;
    else H -= 3;
  }
  if (!bar) {
    W += 15;
    H += 2;
  }
  const bool notes = menu->GetShowNotes();
  const std::vector<String> lines = SplitMenuCaption(Item->Caption(), notes);
  String text = lines[0];
  // The shortcut shares the title's row, so the two are measured as one string.
  if (Item->ShortCut()) text += MenuShortCutText(Item->ShortCut(), menu->GetIntlKeybShortCuts());
  if (bar) {
    // Only fonts set in the styler are put on the canvas; when they follow the system, the text is
    // measured with the font the canvas came with.
    if (!s->RootItem()->UseSystemFont()) Canvas->SetFont(s->RootItem()->Font());
  } else if (!s->UseSystemFont()) {
    Canvas->SetFont(s->Font());
  } else if (!s->SelectedItem()->UseSystemFont()) {
    Canvas->SetFont(s->SelectedItem()->Font());
  }
  // Bold text is wider, and DrawMenuItemText draws default items bold, so they must be measured
  // bold too.
  if (Item->Default()) Canvas->Font()->SetStyle(TFontStyles(Canvas->Font()->Style()).Include(fsBold));
  TRect tr = Rect(0, 0, 0, 0);
  CanvasText(Canvas, text, &tr, DT_CALCRECT | DT_SINGLELINE);
  W += RectWidth(tr) + 7;
  Integer th = RectHeight(tr) + 6;
  if (!bar) {
    if (Item->ShortCut() & scWin) W += Canvas->TextWidth(u"Win+");
    // DrawMenuItem makes the same column test before it moves an item aside for the side bar. If
    // the two tests differed, the text would lose room or leave a gap.
    if (SideBarShown && !HasColumnBreakBefore(Item)) W += s->SideBar()->Size() + s->SideBar()->SplitterWidth();
    // Rounds up to an even height: 19 becomes 20 and 20 stays 20.
    H = ((H + 1) / 2) * 2;
    // These are the spare pixels at the right that the draw handlers take off again and that the
    // window region hides.
    W += 17;
    if (lines.size() > 1) {
      Canvas->SetFont(s->NotesFont());
      const Integer lh = Canvas->TextHeight(u"gh");
      Integer widest = 0;
      for (const String& l : lines) widest = MaxOf(widest, Canvas->TextWidth(l));
      // Each note adds one line of the notes font, so two notes at 13 pixels add 26. The width is
      // then raised to the widest line plus the icon column, the text's 8-pixel indent and the 17
      // spare pixels.
      th += lh * Integer(lines.size() - 1);
      if (widest > 0) W = MaxOf(W, widest + 17 + s->IconBar()->Size() + 8);
    }
  }
  H = MaxOf(H, th);
}

// ---- Item painting --------------------------------------------------------------
TRect MenuItemsBounds(TMenuItem* Item, HWND Window) {
  // Joins the rectangles of the items that share Item's parent. Positions the system gives no
  // rectangle for are skipped, and when none can be read the result stays all zero, which
  // DrawMenuItem takes as "not in a menu window".
  TRect u = Rect(0, 0, 0, 0);
  bool any = false;
  TMenuItem* parent = Item ? Item->Parent() : nullptr;
  if (!parent) return u;
  HMENU menu = parent->Handle();
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i <= n; ++i) {
    TRect r;
    if (!GetMenuItemRect(Window, menu, UINT(i), &r)) continue;
    // The first rectangle replaces the zero start value; joined with it, the bounds would stretch
    // to the screen's origin.
    if (!any) {
      u = r;
      any = true;
    } else {
      u.Left = MinOf(u.Left, r.Left);
      u.Top = MinOf(u.Top, r.Top);
      u.Right = MaxOf(u.Right, r.Right);
      u.Bottom = MaxOf(u.Bottom, r.Bottom);
    }
  }
  return u;
}

// The line begins right of the icon column and is centred on the middle row. An odd thickness puts
// its extra pixel below: thickness 3 around row 10 covers rows 9 to 11.
void DrawMenuSeparator(TCustomAdvMenuStyler* S, TCanvas* Canvas, TRect R) {
  R.Left += S->IconBar()->Size();
  const Integer m = R.Top + RectHeight(R) / 2, w = S->Separator()->Width();
  DrawGradientLine(nullptr, Canvas, Rect(R.Left, m - w / 2, R.Right, m + (w + 1) / 2), S->Separator()->Color(),
                   S->Separator()->ColorTo(), S->Separator()->GradientDirection(), S->Separator()->GradientType(),
                   S->Separator()->GradientWidth(), S->Separator()->Margin());
}

namespace {

// Paints the whole bar at once, so SR spans the full height of the menu, not one item. Each layer
// goes over the one before: background, picture, caption, border and splitter. A picture colour of
// clNone switches the picture off.
void DrawSideBarParts(TCustomAdvMenuStyler* S, TCanvas* Canvas, const TRect& SR) {
  TSideBar* sb = S->SideBar();
  DrawMenuBackground(Canvas, SR, sb->Background(), true);
  TGraphic* img = sb->Image()->Image()->Graphic();
  if (sb->Image()->Color() != clNone && img && !img->Empty()) DrawMenuBackground(Canvas, SR, sb->Image(), true);
  // Caption, turned along the bar.
  if (!sb->Caption().empty()) {
    Canvas->SetFont(sb->Font());
    const bool down = sb->Direction() == dUpToDown;
    HFONT rf = CreateRotatedFont(sb->Font(), down ? -90 : 90);
    // The extent is that of the unturned text: cx is the caption's length along the bar and cy its
    // thickness across it.
    const TSize ext = Canvas->TextExtent(sb->Caption());
    Canvas->RequireState(false, false, true);
    HDC dc = Canvas->Handle();
    HGDIOBJ old = SelectObject(dc, rf);
    const Integer cx = ext.cx, cy = ext.cy;
    // Halves are rounded to the even number in the default rounding mode: 10 free pixels give 4.5
    // and so 4, and 8 give 3.5 and so 4 as well.
    Integer x = SR.Left + Integer(std::nearbyint((sb->Size() - cy) / 2.0 - 0.5));
    Integer y;
    const TAlignment al = sb->Alignment();
    if (al == taCenter) {
      // Here y is the caption's lower end. A bar 200 high with a caption 80 long gives 140, so the
      // text covers 60 to 140.
      y = Integer(std::nearbyint((RectHeight(SR) + cx) / 2.0 - 0.5));
    } else if ((al == taRightJustify && !down) || (al == taLeftJustify && down)) {
      // Both combinations put the caption at the top: its lower end lies one text length below
      // OffsetY.
      y = sb->OffsetY() + cx;
    } else {
      y = RectHeight(SR) - sb->OffsetY();
      // A caption at the bottom moves up by the height of a picture that sits in a bottom corner,
      // so the two do not overlap.
      TGraphic* pic = sb->Image()->Image()->Graphic();
      if (pic && (sb->Image()->Position() == bpBottomLeft || sb->Image()->Position() == bpBottomRight))
        y -= pic->Height();
    }
    if (down) {
      // Text turned downward starts at its upper end and extends to the left of its origin, so the
      // origin moves up by the length and right by the thickness.
      y -= cx;
      x += cy + 1;
    }
    SetBkMode(dc, TRANSPARENT);
    const TRect clip = Rect(SR.Left, SR.Top, SR.Right, SR.Bottom + 1);
    const Integer d = sb->Depth();
    auto out = [&](Integer X, Integer Y, TColor C) {
      SetTextColor(dc, ColorToRGB(C));
      ExtTextOutW(dc, X, Y, ETO_CLIPPED, &clip, sb->Caption().c_str(), UINT(sb->Caption().size()), nullptr);
    };
    // Highlight and shadow are copies of the caption moved by Depth in opposite directions. They
    // come first so that the caption itself lies on top.
    if (sb->HighlightColor() != clNone) out(x - d, y + d, sb->HighlightColor());
    if (sb->ShadowColor() != clNone) out(x + d, y - d, sb->ShadowColor());
    out(x, y, sb->Font()->Color());
    // The old font goes back first, because a GDI font must not be deleted while it is selected
    // into a device context.
    SelectObject(dc, old);
    DeleteObject(rf);
    SetBkMode(dc, OPAQUE);
  }
  if (sb->BorderColor() != clNone) {
    // The border leaves out the splitter strip, which lies on the side facing the items: right of
    // a left bar and left of a right one.
    TRect b = SR;
    if (sb->Position() == spLeft) b.Right -= sb->SplitterWidth();
    else b.Left += sb->SplitterWidth();
    Canvas->Brush()->SetColor(sb->BorderColor());
    Canvas->FrameRect(b);
  }
  if (sb->SplitterColor() != clNone) {
    TRect sp = SR;
    if (sb->Position() == spLeft) sp.Left = sp.Right - sb->SplitterWidth();
    else sp.Right = sp.Left + sb->SplitterWidth();
    DrawGradientLine(nullptr, Canvas, sp, sb->SplitterColor(), sb->SplitterColorTo(), gdVertical,
                     sb->SplitterGradientType(), sb->SplitterGradientWidth(), sb->SplitterMargin());
  }
}

// Draws a monochrome-style glyph with its black taking colour C.
void DrawGlyph(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Glyph, TColor C) {
  if (!Glyph || Glyph->Empty()) return;
  // Every pixel that is not the transparent colour becomes C, whatever its own colour, so shades
  // in a glyph are lost.
  const TColor see = Glyph->TransparentColor();
  for (Integer y = 0; y < Glyph->Height(); ++y)
    for (Integer x = 0; x < Glyph->Width(); ++x)
      if (Glyph->Canvas()->Pixels(x, y) != see) Canvas->SetPixels(X + x, Y + y, C);
}

// The bar's gradient behind a bar item in its normal state: one gradient
// over the whole width of the window, so the items join up, and the last
// item of a row paints the empty bar right of it too. False when the
// window that shows the bar does not exist (nothing is painted then).
bool DrawBarBackground(TMenuItem* Item, TCanvas* Canvas, const TRect& R, TRootItem* Root) {
  TMenu* m = GetItemMenu(Item);
  const HWND w = MenuOwnerWindow(m);
  if (!IsWindow(w)) return false;
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  // The corners go through screen coordinates because the owner window and the window behind the
  // canvas may differ; taking off the origin below brings them into R's coordinates.
  POINT tl{cr.left, cr.top}, br{cr.right, cr.bottom};
  ClientToScreen(w, &tl);
  ClientToScreen(w, &br);
  // The client area in the coordinates R is given in: those of the window
  // the canvas draws on (the bar is a window of its own here), else the
  // owner's window coordinates.
  const HWND cw = WindowFromDC(Canvas->Handle());
  POINT origin{wr.left, wr.top};
  if (IsWindow(cw)) {
    origin = POINT{0, 0};
    ClientToScreen(cw, &origin);
  }
  // The gradient spans the client width but keeps R's top and bottom. DrawGradientPart takes each
  // column's colour from this span, which is what makes neighbouring items join.
  TRect g = Rect(tl.x - origin.x, R.Top, br.x - origin.x, R.Bottom);
  if (!IsLastBarItemInRow(Item)) {
    g.Right += 100;
    DrawGradientPart(nullptr, Canvas, g, R, Root->GradientDirection(), Root->ColorTo(), Root->Color());
    return true;
  }
  // The last item's slice runs on to the end of the bar. Its right edge is taken from g before g
  // is widened below, since the widening is meant for the colours only.
  TRect c = R;
  c.Right = g.Right;
  auto* ownerForm = dynamic_cast<TCustomForm*>(m->Owner());
  TCustomForm* f = ownerForm;
  if (f && f->FormStyle() == fsMDIForm) f = f->ActiveMDIChild();
  if (f && f->FormStyle() == fsMDIChild && f->HandleAllocated()) {
    // A maximised child's buttons sit at the right end of the bar.
    BOOL maximised = 0;
    // The MDI client answers with its active child and writes through the last argument whether
    // that child is maximised.
    SendMessage(GetParent(f->Handle()), WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
    if (maximised) {
      Integer n = 0;
      for (TBorderIcon b : {biMinimize, biMaximize, biSystemMenu})
        if (f->BorderIcons().Contains(b)) ++n;
      // One button width is kept free for each border icon the child has: three buttons of 19
      // pixels shorten the slice by 57.
      c.Right -= GetSystemMetrics(SM_CXMENUSIZE) * n;
    }
  }
  const HWND ownWindow = ownerForm && ownerForm->HandleAllocated() ? ownerForm->Handle() : nullptr;
  if (IsWindow(cw) && (!ownerForm || cw != ownWindow)) {
    RECT cc;
    GetClientRect(cw, &cc);
    // Moves the slice's end by the difference between the two widths: if the window drawn on is
    // 780 wide and the span 800, the slice ends 20 pixels earlier.
    c.Right = c.Right + (cc.right - cc.left) - RectWidth(g);
    g.Right = MaxOf(g.Right, g.Left + (cc.right - cc.left) + 50);
  } else {
    g.Right += 100;
  }
  DrawGradientPart(nullptr, Canvas, g, c, Root->GradientDirection(), Root->ColorTo(), Root->Color());
  return true;
}

// The disabled image list of an advanced menu (nullptr for any other menu).
TCustomImageList* MenuDisabledImages(TMenu* Menu) {
  if (auto* p = dynamic_cast<TAdvPopupMenu*>(Menu)) return p->DisabledImages();
  if (auto* m = dynamic_cast<TAdvMainMenu*>(Menu)) return m->DisabledImages();
  return nullptr;
}

// Paints the highlight, the picture or check mark, the submenu arrow, the caption and the
// shortcut, in that order, over the background that DrawMenuItem laid down. R comes by value and
// is narrowed as the parts take up room.
void DrawItemBody(TMenuItem* Item, TCustomAdvMenuStyler* S, IAdvMenu* Menu, TCanvas* Canvas, TRect R,
                  TOwnerDrawState State) {
  const bool bar = IsMenuBarItem(Item);
  const bool selected = State.Contains(odSelected), disabled = State.Contains(odDisabled);
  TRootItem* root = S->RootItem();
  if (bar) {
    if (selected || State.Contains(odHotLight)) {
      // The first two colours are the gradient's start and end, the last two those of the lower
      // half. A third colour of clNone means one plain gradient over the full height.
      TColor c[4];
      for (int i = 0; i < 4; ++i) c[i] = selected ? root->GetSelectedColor(i) : root->GetHoverColor(i);
      const AdvMenu::TGradientDirection dir =
          selected ? root->SelectedGradientDirection() : root->HoverGradientDirection();
      const TColor border = selected ? root->SelectedBorderColor() : root->HoverBorderColor();
      if (c[2] == clNone) DrawGradientBox(nullptr, Canvas, R, c[0], c[1], dir, border, true);
      else DrawMirrorGradientBox(nullptr, Canvas, R, c[0], c[1], c[2], c[3], dir, border, true);
      // A selected bar item with a drop-down has its bottom border drawn over in the menu's
      // background colour, so that the item runs into the menu below it.
      if (selected && Item->Count() > 0) {
        Canvas->Pen()->SetColor(S->Background()->Color());
        Canvas->MoveTo(R.Left, R.Bottom - 1);
        Canvas->LineTo(R.Right - 1, R.Bottom - 1);
      }
    } else if (root->Color() != clNone) {
      // When the bar's window does not exist the item is given up entirely, its text included.
      if (!DrawBarBackground(Item, Canvas, R, root)) return;
    }
  } else if (selected) {
    TSelectedItem* si = S->SelectedItem();
    DrawMirrorGradientBox(nullptr, Canvas, R, si->Color(), si->ColorTo(), si->ColorMirror(), si->ColorMirrorTo(),
                          si->GradientDirection(), si->BorderColor(), true);
  }
  // Finds the square for the picture: the icon column by the item's height less a pixel above and
  // below, cut to the shorter side. A column of 24 and a height of 22 give a 20 x 20 square
  // starting 2 pixels in.
  TRect ir = Rect(R.Left, R.Top + 1, R.Left + S->IconBar()->Size(), R.Bottom - 1);
  const Integer side = MinOf(RectWidth(ir), RectHeight(ir));
  CenterInRect(ir, side, side);
  TCustomImageList* images = Item->GetImageList();
  const Integer index = Item->ImageIndex();
  const bool hasImage = images && index >= 0 && index < images->Count();
  auto* action = dynamic_cast<TCustomAction*>(Item->Action());
  TCustomImageList* actionImages = action && action->ActionList() ? action->ActionList()->Images() : nullptr;
  const bool hasActionImage =
      actionImages && action->ImageIndex() != -1 && action->ImageIndex() < actionImages->Count();
  const bool hasBitmap = Item->HasBitmap() && !hasImage;
  // The check glyph appears only where no picture is. A checked item with a picture shows its
  // state by the coloured square behind the picture instead.
  const bool drawCheck = Item->Checked() && !bar && !hasImage && !hasBitmap;
  // A disabled item takes its picture from the menu's disabled list, in full
  // colour, when the menu has one; else its own list greys it. An action's
  // picture stays greyed either way: the action's list is the one it was
  // drawn for, and a disabled command must not look live.
  TCustomImageList* disabledImages = MenuDisabledImages(GetItemMenu(Item));
  // A disabled list that has no picture at this index counts as no list, so the item falls back to
  // greying its own.
  if (!Item->Enabled() && disabledImages && !(index >= 0 && index < disabledImages->Count()))
    disabledImages = nullptr;
  TCustomImageList* list = hasActionImage ? actionImages : images;
  bool listEnabled = Item->Enabled();
  if (!Item->Enabled() && disabledImages) {
    list = disabledImages;
    listEnabled = !hasActionImage;
  }
  TRect gr = ir;
  if (hasImage || hasActionImage || hasBitmap || drawCheck) {
    // Fills the square behind a picture or glyph, with the selected item's colours when selected
    // and the icon bar's otherwise. A disabled item gets only the border, because Fill is then
    // false.
    auto checkBack = [&](bool Radio) {
      const bool sel = selected;
      TColor c, ct, b;
      AdvMenu::TGradientDirection d;
      if (Radio) {
        c = sel ? S->SelectedItem()->RadioColor() : S->IconBar()->RadioColor();
        ct = sel ? S->SelectedItem()->RadioColorTo() : S->IconBar()->RadioColorTo();
        d = sel ? S->SelectedItem()->RadioGradientDirection() : S->IconBar()->RadioGradientDirection();
        b = sel ? S->SelectedItem()->RadioBorder() : S->IconBar()->RadioBorder();
      } else {
        c = sel ? S->SelectedItem()->CheckColor() : S->IconBar()->CheckColor();
        ct = sel ? S->SelectedItem()->CheckColorTo() : S->IconBar()->CheckColorTo();
        d = sel ? S->SelectedItem()->CheckGradientDirection() : S->IconBar()->CheckGradientDirection();
        b = sel ? S->SelectedItem()->CheckBorder() : S->IconBar()->CheckBorder();
      }
      DrawGradientBox(nullptr, Canvas, ir, c, ct, d, b, !disabled);
    };
    if (Item->Checked()) checkBack(false);
    if (hasImage || hasActionImage) {
      gr = ir;
      CenterInRect(gr, list->Width(), list->Height());
      // The bar has no icon column: the picture goes 6 pixels in from the item's left edge and
      // keeps only its vertical centring.
      if (bar) gr = Rect(R.Left + 6, gr.Top, R.Left + 6 + RectWidth(gr), gr.Bottom);
      // The index was checked against the item's own list, but the list chosen above may be
      // another and shorter one, so it is checked again.
      if (index >= 0 && index < list->Count()) list->Draw(Canvas, gr.Left, gr.Top, index, listEnabled);
    } else if (hasBitmap) {
      if (bar) gr = Rect(R.Left + 6, gr.Top, R.Left + 6 + RectWidth(gr), gr.Bottom);
      TBitmap* b = Item->Bitmap();
      CenterInRect(gr, b->Width(), b->Height());
      b->SetTransparentMode(tmAuto);
      b->SetTransparent(true);
      Canvas->Draw(gr.Left, gr.Top, b);
    } else {
      TBitmap* g = Item->RadioItem() ? S->Glyphs()->Radio() : S->Glyphs()->Check();
      CenterInRect(gr, g->Width(), g->Height());
      checkBack(Item->RadioItem());
      if (selected) {
        Canvas->Brush()->SetColor(S->SelectedItem()->BorderColor());
        Canvas->FrameRect(R);
      }
      DrawGlyph(Canvas, gr.Left, gr.Top, g, clBtnText);
    }
  }
  if (!bar && Item->Count() > 0) {
    const Integer y = (R.Top + R.Bottom - 5) / 2;
    TRect box = Rect(R.Right - 8, y, R.Right - 5, y + 6);
    TBitmap* g = S->Glyphs()->SubMenu();
    // CenterInRect replaces the box's size with the glyph's, so only the box's centre near the
    // right edge matters.
    CenterInRect(box, g->Width(), g->Height());
    DrawGlyph(Canvas, box.Left, box.Top, g, clBlack);
  }
  // The caption starts 8 pixels right of the icon column. In the bar it moves over only when a
  // picture was drawn, by that picture's width.
  if (!bar) R.Left += S->IconBar()->Size() + 8;
  else if (hasImage || hasActionImage || hasBitmap) R.Left += RectWidth(gr);
  const UINT f = (bar ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_EXPANDTABS;
  // The untouched rectangle is kept because the measuring call may shrink R. Half the spare height
  // then centres the text: an item 22 high with a text 14 high moves it down by 4.
  const TRect t = R;
  DrawMenuItemText(Item, Canvas, Item->Caption(), f | DT_CALCRECT | DT_NOCLIP, State, R);
  const Integer dy = (RectHeight(t) - RectHeight(R)) / 2;
  R.Top += dy;
  R.Bottom += dy;
  if (bar) {
    // Bar captions are centred by DT_CENTER, which needs the item's full width back; in the
    // measured width the text would stay at the left.
    R.Left = t.Left;
    R.Right = t.Right;
  }
  DrawMenuItemText(Item, Canvas, Item->Caption(), f, State, R);
  if (!bar && Item->ShortCut()) {
    // The shortcut uses the caption's rows but ends 10 pixels before the item's right edge, which
    // leaves room for the submenu arrow.
    R.Right = t.Right - 10;
    DrawMenuItemText(Item, Canvas, MenuShortCutText(Item->ShortCut(), Menu->GetIntlKeybShortCuts()), DT_RIGHT,
                     State, R);
  }
}

}  // namespace

// Each item paints its own slice of the icon column and the background, so a single item can be
// repainted without its neighbours. The side bar is the exception: the first visible item paints
// all of it. R0 must already be without the 17 spare pixels.
void DrawMenuItem(TMenuItem* Item, TCanvas* Canvas, const TRect& R0, bool SideBarShown, TOwnerDrawState State) {
  IAdvMenu* menu = GetItemAdvMenu(Item);
  TCustomAdvMenuStyler* s = menu ? menu->GetCurrentMenuStyler() : nullptr;
  if (!s) return;
  const bool showSide = SideBarShown && !HasColumnBreakBefore(Item);
  TRect r = R0;
  // A left side bar pushes the item to the right by this width. For a right one the left edge is
  // put back and the right edge is drawn in by the same amount.
  const Integer sideW = s->SideBar()->Size() + s->SideBar()->SplitterWidth();
  if (showSide) {
    r.Left += sideW;
    if (s->SideBar()->Position() == spRight) {
      r.Left -= sideW;
      r.Right -= sideW;
    }
  }
  if (!IsMenuBarItem(Item)) {
    TRect mr = MenuItemsBounds(Item, WindowFromDC(Canvas->Handle()));
    if (RectWidth(mr) <= 0 || RectHeight(mr) <= 0) {
      // Off any menu window (a preview or a test canvas) the item's own
      // rectangle stands for the menu.
      mr = R0;
      // The next step takes 17 off the width, so they are added here to leave the item's own width
      // unchanged.
      mr.Right += 17;
    }
    // The bounds are in screen coordinates. Only their size is kept, moved to 0, 0 to match the
    // canvas of the menu window.
    mr = Rect(0, 0, RectWidth(mr) - 17, RectHeight(mr));
    // The side bar covers all rows of the menu, so painting it once is enough.
    if (showSide && IsFirstVisibleItem(Item)) {
      TRect sr = mr;
      if (s->SideBar()->Position() == spLeft) sr.Right = sr.Left + sideW;
      else sr.Left = sr.Right - sideW;
      DrawSideBarParts(s, Canvas, sr);
    }
    TIconBar* ib = s->IconBar();
    // The column is given the height of the whole menu while painting is limited to r, so the
    // slices of successive items form one gradient.
    const TRect ir = Rect(r.Left, mr.Top, r.Left + ib->Size(), mr.Bottom);
    DrawGradientPart(nullptr, Canvas, ir, r, ib->GradientDirection(), ib->ColorTo(), ib->Color());
    if (ib->SeparatorColor() != clNone) {
      Canvas->Pen()->SetColor(ib->SeparatorColor());
      Canvas->MoveTo(ir.Right - 1, MaxOf(ir.Top, r.Top));
      Canvas->LineTo(ir.Right - 1, MinOf(ir.Bottom, r.Bottom));
    }
    TBackground* bg = s->Background();
    TRect b = r;
    b.Left = ir.Right;
    const TRect br = Rect(ir.Right, mr.Top, r.Right, mr.Bottom);
    // With margins, the gradient and the picture fill only the inner rectangle, so the slice is
    // first covered with the flat background colour.
    if (bg->MarginX() > 0 || bg->MarginY() > 0) {
      Canvas->Brush()->SetColor(bg->Color());
      Canvas->FillRect(b);
      b = Rect(b.Left + bg->MarginX(), b.Top + bg->MarginY(), b.Right - bg->MarginX(), b.Bottom - bg->MarginY());
    }
    DrawGradientPart(nullptr, Canvas, br, b, bg->GradientDirection(), bg->ColorTo(), bg->Color());
    TGraphic* pic = bg->Image()->Graphic();
    if (pic && !pic->Empty()) {
      TBitmap* cache = s->BackgroundBitmap();
      // The picture is composed once for a menu size and kept in the styler's bitmap, from which
      // each item copies its slice. Here only a change of size builds it again, so submenus of
      // different sizes that share a styler take turns in it.
      if (cache->Width() != RectWidth(mr) || cache->Height() != RectHeight(mr)) {
        cache->SetSize(RectWidth(mr), RectHeight(mr));
        DrawMenuBackground(cache->Canvas(), mr, bg, false);
      }
      Canvas->SetCopyMode(SRCCOPY);
      // The cache uses the menu's own coordinates, so source and target are the same rectangle.
      Canvas->CopyRect(b, cache->Canvas(), b);
    }
  }
  if (Item->IsLine()) DrawMenuSeparator(s, Canvas, r);
  else DrawItemBody(Item, s, menu, Canvas, r, State);
  // The frame is drawn after the item so that it lies over the item's edges.
  PrepareMenuWindow(Item, Canvas);
}

// ---- Menu windows ---------------------------------------------------------------
namespace {

// What a prepared menu window's frame is painted from; kept per window so
// that a non-client paint between item paints draws the same frame again.
struct TMenuFrame {
  // Level is 1 for the first popup window of a menu, whether it drops from the bar or is a popup
  // menu, and higher for submenus.
  Integer Level = 1;
  bool OpensRight = true;
  TColor Border = clNone, Inner = clNone;
  bool BarLine = false;
  // The columns between which the top border is opened towards the bar item, counted from the
  // window's left edge. They matter only when BarLine is set.
  Integer LineLeft = 0, LineRight = 0;
};
// PrepareMenuWindow adds or replaces a window's entry on each item paint, and the window procedure
// removes it at WM_DESTROY.
std::map<HWND, TMenuFrame>& MenuFrames() {
  static std::map<HWND, TMenuFrame> frames;
  return frames;
}

void FrameIn(HDC DC, const RECT& R, TColor C) {
  if (C == clNone) return;
  HBRUSH b = CreateSolidBrush(ColorToRGB(C));
  FrameRect(DC, &R, b);
  DeleteObject(b);
}

void PaintMenuFrame(HWND W, const TMenuFrame& F) {
  RECT wr;
  if (!GetWindowRect(W, &wr)) return;
  // The window's own device context starts at the window's corner and reaches the non-client
  // border, which a client context would not.
  HDC dc = GetWindowDC(W);
  if (!dc) return;
  // PrepareMenuWindow cuts a window of width 200 at column 182. At level 1 the frame ends at 199 -
  // 17 = 182. A submenu opening right was widened to 217, and 216 - 34 gives 182; one opening left
  // was narrowed to 183, and 183 - 1 gives 182 with nothing more to take off.
  RECT br{1, 1, wr.right - wr.left - 1, wr.bottom - wr.top - 1};
  // Every variant ends at the right edge of the window's region.
  if (F.Level < 2) br.right -= 17;
  else if (F.OpensRight) br.right -= 34;
  FrameIn(dc, br, F.Border);
  // A line in the inner colour goes over the top border between the bar item's edges, so drop-down
  // and bar item look joined.
  if (F.BarLine && F.Inner != clNone) {
    HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(F.Inner));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, F.LineLeft + 1, 1, nullptr);
    LineTo(dc, F.LineRight - 1, 1);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  RECT in{br.left + 1, br.top + 1, br.right - 1, br.bottom - 1};
  FrameIn(dc, in, F.Inner);
  ReleaseDC(W, dc);
}

LRESULT MenuWindowProc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
  // The items paint the whole inside; erasing first would only flicker.
  if (Msg == WM_ERASEBKGND) return 1;
  // PrepareMenuWindow stored the replaced procedure in the window's user data, and messages not
  // answered here are passed on to it.
  const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(H, GWLP_USERDATA));
  // A window that is being hidden, closed or destroyed gets its full shape back before the old
  // procedure sees the message.
  if ((Msg == WM_SHOWWINDOW && (W & 0xFF) == 0) || Msg == WM_CLOSE || Msg == WM_DESTROY)
    SetWindowRgn(H, nullptr, true);
  const LRESULT r = CallWindowProc(old, H, Msg, W, L);
  // The old procedure has painted its own border by now, so the menu's frame goes over it.
  if (Msg == WM_NCPAINT) {
    auto it = MenuFrames().find(H);
    if (it != MenuFrames().end()) PaintMenuFrame(H, it->second);
  } else if (Msg == WM_DESTROY) {
    // The system may give the same handle value to a later window, which must not inherit this
    // frame.
    MenuFrames().erase(H);
  }
  return r;
}

bool EmptyRect(const RECT& R) { return R.right - R.left == 0 && R.bottom - R.top == 0; }

}  // namespace

WNDPROC MenuWindowProcedure() {
  // The procedure is made once and shared. PrepareMenuWindow compares against this one pointer to
  // tell whether a window is already set up.
  static WNDPROC proc = MakeWindowProc(MenuWindowProc);
  return proc;
}

// The top items of a popup menu have item level 0, while those in a bar's drop-down have 1. The
// extra one for popup menus makes the first window level 1 in both cases.
Integer MenuWindowLevel(TMenuItem* Item) {
  return MenuItemLevel(Item) + (dynamic_cast<TPopupMenu*>(GetItemMenu(Item)) ? 1 : 0);
}

bool SubMenuOpensRight(TMenuItem* Item, HWND) {
  if (!Item || IsMenuBarItem(Item)) return true;
  TMenuItem* parent = Item->Parent();
  if (!parent || !parent->HandleAllocated()) return true;
  // The system finds the window that shows the menu itself.
  RECT r{};
  bool got = GetMenuItemRect(nullptr, parent->Handle(), 0, &r) && !EmptyRect(r);
  for (Integer i = 0; !got && i < Item->MenuIndex(); ++i)
    got = GetMenuItemRect(nullptr, parent->Handle(), 0, &r) && !EmptyRect(r);
  if (!got) return true;
  if (!parent->Visible()) return false;
  RECT pr{};
  if (TMenuItem* gp = parent->Parent(); gp && gp->HandleAllocated())
    GetMenuItemRect(nullptr, gp->Handle(), UINT(MaxOf(VisibleItemIndex(parent), 0)), &pr);
  // The submenu's left edge is compared with that of the item it opened from: 250 against 100
  // means it opened right. With equal left edges the one reaching further right decides.
  return r.left > pr.left || (r.left == pr.left && r.right > pr.right);
}

// The menu of an MDI child is shown by the frame, two parents up: child, MDI client, frame. A
// child without a window gives null, and any other menu uses its own window.
HWND MenuOwnerWindow(TMenu* Menu) {
  if (!Menu) return nullptr;
  if (auto* f = dynamic_cast<TCustomForm*>(Menu->Owner()); f && f->FormStyle() == fsMDIChild) {
    if (!f->HandleAllocated()) return nullptr;
    HWND client = GetParent(f->Handle());
    return client ? GetParent(client) : nullptr;
  }
  return Menu->WindowHandle();
}

// An item ends its row in two cases: the next item lies on another row, or the item is the last
// owner-drawn entry of the window's bar.
bool IsLastBarItemInRow(TMenuItem* Item) {
  if (!IsMenuBarItem(Item)) return false;
  TMenu* m = GetItemMenu(Item);
  TMenuItem* root = Item->Parent();
  if (!m || !root) return false;
  const HWND owner = MenuOwnerWindow(m);
  const Integer index = Item->MenuIndex();
  if (index < root->Count() - 1 && dynamic_cast<TWinControl*>(m->Owner()) && root->HandleAllocated()) {
    // A next item on another row means the bar wrapped after this one.
    const Integer pos = VisibleItemIndex(Item);
    RECT a{}, b{};
    if (pos >= 0 && GetMenuItemRect(owner, root->Handle(), UINT(pos), &a) &&
        GetMenuItemRect(owner, root->Handle(), UINT(pos + 1), &b) && a.top != b.top && b.right - b.left != 0)
      return true;
  }
  HMENU bar = GetMenu(owner);
  if (!bar) return false;
  // The search runs from the end because the system may append entries of its own, such as the
  // buttons of a maximised MDI child. These are not owner-drawn and are passed over; the first
  // owner-drawn entry met decides, matched by command or by submenu handle.
  for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i) {
    MENUITEMINFO mi;
    mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
    if (!GetMenuItemInfo(bar, UINT(i), true, &mi)) continue;
    if (mi.fType != MFT_OWNERDRAW) continue;
    return mi.wID == Item->Command() || (mi.hSubMenu && Item->HandleAllocated() && mi.hSubMenu == Item->Handle());
  }
  return false;
}

// Runs after each item paint. The procedure, region and position are set only on a window's first
// paint, while the frame data is renewed and the frame drawn every time. Bar items, the menu's own
// window and canvases without a window are left alone.
void PrepareMenuWindow(TMenuItem* Item, TCanvas* Canvas) {
  if (!Item || !Canvas) return;
  const HWND w = WindowFromDC(Canvas->Handle());
  IAdvMenu* menu = GetItemAdvMenu(Item);
  if (!menu || !IsWindow(w)) return;
  TMenu* m = menu->GetMenuObject();
  TCustomAdvMenuStyler* s = menu->GetCurrentMenuStyler();
  if (!m || !s || w == m->WindowHandle() || IsMenuBarItem(Item)) return;
  RECT wr;
  GetWindowRect(w, &wr);
  const Integer level = MenuWindowLevel(Item);
  const auto proc = reinterpret_cast<LONG_PTR>(MenuWindowProcedure());
  bool opensRight = level < 2 || SubMenuOpensRight(Item, w);
  if (GetWindowLongPtr(w, GWLP_WNDPROC) != proc) {
    // The old procedure must be stored before the new one is installed, since MenuWindowProc reads
    // it for nearly every message it gets.
    SetWindowLongPtr(w, GWLP_USERDATA, GetWindowLongPtr(w, GWLP_WNDPROC));
    SetWindowLongPtr(w, GWLP_WNDPROC, proc);
    const int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // Cuts a pixel at the left, top and bottom and 18 at the right, the 17 spare ones among them:
    // a window 200 wide shows columns 1 to 181. The system owns the region from here on, so it is
    // not deleted.
    SetWindowRgn(w, CreateRectRgn(1, 1, width - 18, height - 1), true);
    if (level == 1) {
      SetWindowPos(w, nullptr, wr.left - 1, wr.top - 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      // Toward the parent item: the 17 pixels the region cut from the
      // parent's right side are taken back on this side.
      wr.left += opensRight ? -17 : 17;
      // The right edge in wr has not moved, so changing the left edge changes the width too: 200
      // becomes 217 when opening right and 183 when opening left. PaintMenuFrame counts on these
      // widths.
      SetWindowPos(w, nullptr, wr.left + 3, wr.top, wr.right - wr.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The window has moved, and the bar item's edges below are measured from its new left edge.
    GetWindowRect(w, &wr);
  }
  TMenuFrame f;
  f.Level = level;
  f.OpensRight = opensRight;
  f.Border = s->MenuBorderColor();
  f.Inner = s->Background()->Color();
  TMenuItem* parent = Item->Parent();
  if (level == 1 && IsMenuBarItem(parent)) {
    // The top frame opens where the drop-down meets its bar item.
    Integer pos = parent->MenuIndex();
    // Hidden items have no place in the system's bar, so they are taken off the index: index 3
    // with one hidden item before it gives position 2.
    for (Integer i = 0; i <= parent->MenuIndex(); ++i)
      if (!parent->Parent()->Items(i)->Visible()) --pos;
    // The bar may belong to another window than the menu's owner, so the popup's parent is tried
    // first and the owner only when that parent has no menu.
    HWND barOwner = GetParent(w);
    if (!GetMenu(barOwner)) barOwner = MenuOwnerWindow(m);
    RECT ir{};
    if (pos >= 0 && GetMenuItemRect(barOwner, m->Handle(), UINT(pos), &ir)) {
      f.BarLine = true;
      f.LineLeft = ir.left - wr.left;
      f.LineRight = ir.right - wr.left;
    }
  }
  MenuFrames()[w] = f;
  PaintMenuFrame(w, f);
}

// A menu owned by an MDI child finds the client as the child's parent, while one owned by the
// frame asks the frame for it. A menu being destroyed, or one with any other owner, gives null.
HWND MDIClientOfMenu(IAdvMenu* Menu) {
  auto* mm = Menu ? dynamic_cast<TMainMenu*>(Menu->GetMenuObject()) : nullptr;
  if (!mm || mm->ComponentState().Contains(csDestroying)) return nullptr;
  auto* f = dynamic_cast<TCustomForm*>(mm->Owner());
  if (!f) return nullptr;
  if (f->FormStyle() == fsMDIChild) return f->HandleAllocated() ? GetParent(f->Handle()) : nullptr;
  if (f->FormStyle() == fsMDIForm) return f->ClientHandle();
  return nullptr;
}

TCustomForm* FindFormByHandle(HWND Handle) {
  if (!Screen) return nullptr;
  for (Integer i = 0; i < Screen->FormCount(); ++i)
    if (TCustomForm* f = Screen->Forms(i); f && f->Handle() == Handle) return f;
  return nullptr;
}

namespace {
BOOL gSavedMenuAnimation = 0;
Integer gMenuUnitUsers = 0;

// The menu unit's start and end: the animation setting is the system's,
// so it is given back as it was found.
struct TMenuUnit {
  TMenuUnit() {
    // The object below is built at program start and destroyed at its end, so menu animation stays
    // off in between. The count lets only the first user switch it off and only the last one
    // restore it.
    if (gMenuUnitUsers++ == 0) DisableMenuAnimation();
  }
  ~TMenuUnit() {
    if (--gMenuUnitUsers == 0) RestoreMenuAnimation();
  }
} gMenuUnit;
}  // namespace

void DisableMenuAnimation() {
  // The old setting must be read before it is switched off. A second call without a restore in
  // between would save the switched-off state, which the count in TMenuUnit prevents for its own
  // calls.
  SystemParametersInfo(SPI_GETMENUANIMATION, 0, &gSavedMenuAnimation, 0);
  SystemParametersInfo(SPI_SETMENUANIMATION, 0, nullptr, SPIF_SENDCHANGE);
}

void RestoreMenuAnimation() {
  // This setting takes its value in the pointer argument itself, not through an address, hence the
  // cast.
  SystemParametersInfo(SPI_SETMENUANIMATION, 0,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(gSavedMenuAnimation & 0xFF)),
                       SPIF_SENDCHANGE);
}

// Either flag makes the item handles be rebuilt. A main menu then tries to hook the MDI client,
// which may not have existed at an earlier update; the hook returns at once if it is already in
// place. The repaint comes last, so it shows the rebuilt items.
void UpdateAdvMenu(IAdvMenu* Menu, bool UpdateItems1, bool UpdateItems2) {
  if (!Menu || !Menu->GetMenuObject()) return;
  if (UpdateItems1 || UpdateItems2) Menu->UpdateItems();
  // (The class library has no visual styles of its own, so none is active.)
  if (auto* mm = dynamic_cast<TAdvMainMenu*>(Menu->GetMenuObject())) mm->HookMDIClient();
  Menu->RefreshMenu();
}

// ---- The advanced menus ---------------------------------------------------------
template <class Base>
TAdvMenuBase<Base>::TAdvMenuBase(TComponent* AOwner) : Base(AOwner) {
  // No styler is made here, because a base constructor cannot reach the derived class's
  // NewInternalStyler. The derived constructors call CreateInternalStyler themselves.
  this->SetOwnerDraw(true);
}

template <class Base>
TAdvMenuBase<Base>::~TAdvMenuBase() {
  // The styler that serves this menu forgets it before the menu goes.
  if (FCurrentMenuStyler && FCurrentMenuStyler->Menu() == this) {
    if (FCurrentMenuStyler->Font()) FCurrentMenuStyler->Font()->OnChange = nullptr;
    FCurrentMenuStyler->SetMenu(nullptr);
  }
  if (FMenuStyler && FMenuStyler != FInternalMenuStyler) FMenuStyler->RemoveFreeNotification(this);
  // The pointers are cleared before the internal styler is freed, so a removal notice sent during
  // the freeing matches none of them.
  FMenuStyler = nullptr;
  FCurrentMenuStyler = nullptr;
  if (FInternalMenuStyler) {
    TCustomAdvMenuStyler* s = FInternalMenuStyler;
    FInternalMenuStyler = nullptr;
    FreeObject(s);
  }
}

template <class Base>
void TAdvMenuBase<Base>::CreateInternalStyler() {
  // Null in FMenuStyler means that no outside styler is assigned. FCurrentMenuStyler is the one
  // that painting uses, and it points to the internal styler then.
  FMenuStyler = nullptr;
  FInternalMenuStyler = NewInternalStyler();
  FInternalMenuStyler->SetName(u"InternalMenuStyler");
  FInternalMenuStyler->SetSubComponent(true);
  FCurrentMenuStyler = FInternalMenuStyler;
}

template <class Base>
void TAdvMenuBase<Base>::SetMenuStyler(TCustomAdvMenuStyler* Value) {
  if (Value && Value == FMenuStyler) return;
  // With no outside styler the internal one already serves, so setting null again changes nothing.
  if (!Value && !FMenuStyler && FInternalMenuStyler) return;
  // The styler left behind must not keep serving this menu: once the two
  // no longer watch each other, freeing the menu would leave it dangling.
  if (FCurrentMenuStyler && FCurrentMenuStyler->Menu() == this) {
    FollowStylerFont(FCurrentMenuStyler, false);
    FCurrentMenuStyler->SetMenu(nullptr);
  }
  if (FMenuStyler && FMenuStyler != FInternalMenuStyler) FMenuStyler->RemoveFreeNotification(this);
  if (Value) {
    // An internal styler that is still being loaded is not freed here; Loaded frees it once it is
    // no longer the current one.
    if (FInternalMenuStyler && !FInternalMenuStyler->ComponentState().Contains(csLoading)) {
      TCustomAdvMenuStyler* s = FInternalMenuStyler;
      FInternalMenuStyler = nullptr;
      FreeObject(s);
    }
    FMenuStyler = Value;
    FCurrentMenuStyler = Value;
    // Asks the styler to announce its own destruction, which Notification answers by falling back
    // to an internal one.
    Value->FreeNotification(this);
  } else {
    CreateInternalStyler();
  }
  FCurrentMenuStyler->SetMenu(this);
  FollowStylerFont(FCurrentMenuStyler, true);
}

template <class Base>
void TAdvMenuBase<Base>::Loaded() {
  Base::Loaded();
  this->SetOwnerDraw(true);
  // SetMenuItemHandlers does nothing while the menu is loading, so items read from a form get
  // their handlers only here, after the base class has finished loading.
  SetMenuItemHandlers(nullptr);
  if (FInternalMenuStyler && FInternalMenuStyler != FCurrentMenuStyler) {
    TCustomAdvMenuStyler* s = FInternalMenuStyler;
    FInternalMenuStyler = nullptr;
    FreeObject(s);
  }
}

template <class Base>
void TAdvMenuBase<Base>::SetDisabledImages(TImageList* Value) {
  // The watch moves from the old list to the new one. When the watched list is freed, Notification
  // clears the pointer and disabled items go back to their own pictures.
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
}

template <class Base>
void TAdvMenuBase<Base>::Notification(TComponent* AComponent, TOperation Operation) {
  Base::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (this->ComponentState().Contains(csDestroying)) {
    // Going away with the styler (an owner freeing both): the menu's
    // destructor must not reach the styler freed first.
    if (AComponent == FMenuStyler || AComponent == FCurrentMenuStyler) {
      if (AComponent != FInternalMenuStyler) FMenuStyler = nullptr;
      FCurrentMenuStyler = nullptr;
    }
    return;
  }
  // An outside styler is going away while the menu lives on, so a fresh internal one takes over
  // and painting keeps a styler. The internal styler is owned by the menu and does not come this
  // way.
  if (AComponent == FMenuStyler && AComponent->Owner() != this) {
    FMenuStyler = nullptr;
    FCurrentMenuStyler = nullptr;
    CreateInternalStyler();
    FCurrentMenuStyler->SetMenu(this);
  }
  if (AComponent == FDisabledImages) FDisabledImages = nullptr;
}

template <class Base>
void TAdvMenuBase<Base>::BeginUpdate() {
  // Calls may be nested. Only the EndUpdate that brings the count to zero hands out handlers,
  // redraws the bar and clears the flag.
  FMenuUpdating = true;
  ++FUpdateRef;
}

template <class Base>
void TAdvMenuBase<Base>::EndUpdate() {
  // A surplus EndUpdate cannot push the count below zero, though it runs the closing work again.
  if (FUpdateRef > 0) --FUpdateRef;
  if (FUpdateRef == 0) {
    SetMenuItemHandlers(nullptr);
    if (auto* mm = dynamic_cast<TMainMenu*>(static_cast<TMenu*>(this)); mm && mm->WindowHandle())
      DrawMenuBar(mm->WindowHandle());
    // Cleared last, because MenuChanged looks at the flag to decide between giving handlers and
    // repainting.
    FMenuUpdating = false;
  }
}

template <class Base>
void TAdvMenuBase<Base>::SetMenuItemHandlers(TMenuItem* Item) {
  if (this->ComponentState().Contains(csLoading)) return;
  std::function<void(TMenuItem*)> give = [&](TMenuItem* it) {
    // Handlers that an item already has are kept, so an application's own measuring or drawing
    // wins. The walk covers all levels below the item, and a null Item stands for the whole menu.
    if (!it->OnMeasureItem)
      it->OnMeasureItem = [this](TObject* S, TCanvas* C, Integer& W, Integer& H) { ExpandItemWidth(S, C, W, H); };
    if (!it->OnDrawItem && !it->OnAdvancedDrawItem)
      it->OnAdvancedDrawItem = [this](TObject* S, TCanvas* C, TRect R, TOwnerDrawState St) {
        AdvancedDrawItem(S, C, R, St);
      };
    for (Integer i = 0; i < it->Count(); ++i) give(it->Items(i));
  };
  if (Item) {
    give(Item);
  } else {
    for (Integer i = 0; i < this->Items()->Count(); ++i) give(this->Items()->Items(i));
  }
}

template <class Base>
void TAdvMenuBase<Base>::MenuChanged(TMenuItem* Source) {
  // A change of the root concerns the whole menu, which SetMenuItemHandlers expects as null.
  TMenuItem* item = Source == this->Items() ? nullptr : Source;
  // The two menus take opposite rules: a popup menu gives a changed item its
  // handlers at once and only repaints during an update; a main menu gives
  // them during an update (and at its end or at Loaded) and otherwise only
  // repaints its bar.
  const bool handlersNow = std::is_base_of_v<TMainMenu, Base> ? FMenuUpdating : !FMenuUpdating;
  if (handlersNow)
    SetMenuItemHandlers(item);
  else
    UpdateAdvMenu(this, false, false);
  Base::MenuChanged(Source);
}

template <class Base>
void TAdvMenuBase<Base>::ExpandItemWidth(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height) {
  auto* it = dynamic_cast<TMenuItem*>(Sender);
  if (it) MeasureMenuItem(it, ACanvas, Width, Height, IsSideBarShown(it));
}

template <class Base>
void TAdvMenuBase<Base>::AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State) {
  auto* it = dynamic_cast<TMenuItem*>(Sender);
  if (!it) return;
  // Takes off the spare pixels that MeasureMenuItem added at the right, which the window's region
  // hides.
  ARect.Right -= 17;
  DrawMenuItem(it, ACanvas, ARect, IsSideBarShown(it), State);
}

template <class Base>
void TAdvMenuBase<Base>::UpdateItems() {
  // Handles are rebuilt so that the system asks for the item sizes again.
  if (this->Items()->HandleAllocated()) this->Items()->RebuildHandle(true);
}

template <class Base>
void TAdvMenuBase<Base>::RefreshMenu() {
  // The owner is the window that open popup windows have as their parent: the bar's window for a
  // main menu, PopupList's window for a popup menu that is showing. Without one there is nothing
  // more to repaint.
  HWND owner = nullptr;
  if (auto* mm = dynamic_cast<TMainMenu*>(static_cast<TMenu*>(this))) {
    if (mm->WindowHandle()) DrawMenuBar(mm->WindowHandle());
    owner = mm->WindowHandle();
  } else if (auto* pm = dynamic_cast<TPopupMenu*>(static_cast<TMenu*>(this)); pm && pm->Showing()) {
    owner = PopupList.Window();
  }
  if (!owner) return;
  // The open menu windows of this menu paint again with the new look.
  for (HWND w : GetTopLevelWindows())
    if (GetClassName(w) == MENU_WINDOW_CLASS && IsWindowVisible(w) && GetParent(w) == owner)
      InvalidateRect(w, nullptr, false);
}

// The member functions are defined only in this source file, so both forms must be instantiated
// here for other units to link.
template class TAdvMenuBase<TPopupMenu>;
template class TAdvMenuBase<TMainMenu>;

TAdvPopupMenu::TAdvPopupMenu(TComponent* AOwner) : TAdvMenuBase<TPopupMenu>(AOwner) { CreateInternalStyler(); }

TCustomAdvMenuStyler* TAdvPopupMenu::NewInternalStyler() { return CreateObject<TCustomAdvMenuStyler>(this); }

// Shifts X to make up for the 17 pixels cut from the right of the menu window, then shows the menu
// and calls OnClose once it is gone. An empty menu skips all of this, since there is no first item
// to measure.
void TAdvPopupMenu::Popup(Integer X, Integer Y) {
  if (Items()->Count() == 0) {
    TPopupMenu::Popup(X, Y);
    return;
  }
  SetMenuItemHandlers(nullptr);
  // Asks for the first item's size the way the system would, because the menu's width is not known
  // before it opens. The other items are not asked, so a wider one is not taken into account.
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  mis.itemID = Items()->Items(0)->Command();
  mis.itemWidth = 10;
  mis.itemHeight = 10;
  SendMessage(PopupList.Window(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  const Integer w = Integer(mis.itemWidth) + 17;
  const Integer d = GetSystemMetrics(SM_CXSCREEN);
  switch (Alignment()) {
    case paRight:
      // The visible part would end 17 pixels before X, so the menu moves right by that much,
      // unless too little room is left of X: with w 167 the shift applies from X 184 on.
      if (X - 17 - w >= 0) X += 17;
      break;
    case paLeft:
      // A left-aligned menu moves only when it comes close to the right edge of the screen: with a
      // screen 1000 wide and w 167, from X 799 on.
      if (d <= w + X + 34) X += 17;
      break;
    case paCenter: X += 8; break;
  }
  if (X > d - 1) X = d - 1;
  // A click handler may free the menu while it is open. The local copy of the shared flag stays
  // valid then, and it is asked before any member is touched again.
  auto alive = FAlive;
  TPopupMenu::Popup(X, Y);
  if (*alive && OnClose) OnClose(this);
}

void TAdvPopupMenu::PopupAtCursor() {
  POINT p{};
  GetCursorPos(&p);
  Popup(TPoint{p.x, p.y});
}

TAdvMainMenu::TAdvMainMenu(TComponent* AOwner) : TAdvMenuBase<TMainMenu>(AOwner) {
  CreateInternalStyler();
}

TAdvMainMenu::~TAdvMainMenu() {
  *FFontAlive = false;
  UnhookMDIClient();
}

void TAdvMainMenu::Loaded() {
  TAdvMenuBase<TMainMenu>::Loaded();
  // Hiding and showing the first item makes the bar be built again.
  if (Items()->Count() > 0) {
    TMenuItem* first = Items()->Items(0);
    const bool visible = first->Visible();
    first->SetVisible(!visible);
    first->SetVisible(visible);
  }
  UpdateAdvMenu(this, false, false);
}

void TAdvMainMenu::FollowStylerFont(TCustomAdvMenuStyler* Styler, bool On) {
  // A font has a single OnChange slot, so of several menus sharing a styler the one that followed
  // it last is told of changes.
  if (!Styler || !Styler->Font()) return;
  if (On)
    // A styler shared with a later menu may keep the handler past this menu.
    Styler->Font()->OnChange = [this, alive = FFontAlive](TObject*) {
      if (*alive) UpdateAdvMenu(this, false, false);
    };
  else
    Styler->Font()->OnChange = nullptr;
}

namespace {
LRESULT MDIClientWindowProc(HWND H, UINT Msg, WPARAM W, LPARAM L);

WNDPROC MDIClientProcedure() {
  static WNDPROC proc = MakeWindowProc(MDIClientWindowProc);
  return proc;
}

// The frame's window list, built by its advanced main menu: a marker item,
// then one radio item per MDI child in the order of their captions.
LRESULT RefreshWindowList(HWND Client) {
  // Gives 0 when the frame, its window menu or an advanced main menu is lacking, and otherwise the
  // menu's handle as the answer to WM_MDIREFRESHMENU.
  TCustomForm* f = FindFormByHandle(GetParent(Client));
  if (!f || f->FormStyle() != fsMDIForm || !f->Menu() || !f->WindowMenu()) return 0;
  auto* m = dynamic_cast<TAdvMainMenu*>(f->Menu());
  if (!m) return 0;
  TMenuItem* wm = f->WindowMenu();
  // During the update new items get their handlers as they are added, and AdvancedDrawItem paints
  // nothing, so a half-built list does not show.
  m->BeginUpdate();
  TMenuItem* marker = m->FindItem(WindowListMarkerShortCut, fkShortCut);
  if (marker && marker->Caption() == u"-") {
    // Everything after the marker is the list of the last refresh. It is deleted from the end so
    // that the remaining indexes stay valid, and the marker itself stays for the next refresh.
    for (Integer i = wm->Count() - 1; i > marker->MenuIndex(); --i) wm->Delete(i);
  } else {
    marker = CreateObject<TMenuItem>(m);
    marker->SetCaption(u"-");
    marker->SetShortCut(WindowListMarkerShortCut);
    marker->SetVisible(f->MDIChildCount() > 0);
    wm->Add(marker);
  }
  struct TEntry {
    String Caption;
    HWND Handle;
  };
  std::vector<TEntry> children;
  for (Integer i = 0; i < f->MDIChildCount(); ++i) {
    TCustomForm* c = f->MDIChildren(i);
    if (c && !c->ComponentState().Contains(csDestroying)) children.push_back({c->Caption(), c->Handle()});
  }
  // A sorted list that keeps duplicates: equal captions stay in child order.
  std::stable_sort(children.begin(), children.end(),
                   [](const TEntry& a, const TEntry& b) { return CompareText(a.Caption, b.Caption) < 0; });
  TCustomForm* active = f->ActiveMDIChild();
  const HWND activeHandle = active && active->HandleAllocated() ? active->Handle() : nullptr;
  for (size_t j = 0; j < children.size(); ++j) {
    auto* it = CreateObject<TMenuItem>(m);
    it->SetCaption(IntToStr(Integer(j + 1)) + u" " + children[j].Caption);
    // The tag carries the child's window handle, which WindowListItemClick later sends to the MDI
    // client.
    it->SetTag(reinterpret_cast<NativeInt>(children[j].Handle));
    it->OnClick = [m](TObject* Sender) { m->WindowListItemClick(Sender); };
    it->SetRadioItem(true);
    // Radio items with the same group index under one parent exclude each other, so only the
    // active child's item shows as checked.
    it->SetGroupIndex(205);
    wm->Add(it);
    if (activeHandle && activeHandle == children[j].Handle) it->SetChecked(true);
  }
  m->EndUpdate();
  return reinterpret_cast<LRESULT>(m->Handle());
}

LRESULT MDIClientWindowProc(HWND H, UINT Msg, WPARAM W, LPARAM L) {
  // This message is answered here and does not reach the client's own procedure; all others go on
  // to the procedure kept in the window's user data.
  if (Msg == WM_MDIREFRESHMENU) return RefreshWindowList(H);
  return CallWindowProc(reinterpret_cast<WNDPROC>(GetWindowLongPtr(H, GWLP_USERDATA)), H, Msg, W, L);
}
}  // namespace

void TAdvMainMenu::HookMDIClient() {
  const HWND c = MDIClientOfMenu(this);
  if (!c || !IsWindow(c)) return;
  const auto proc = reinterpret_cast<LONG_PTR>(MDIClientProcedure());
  // The window is already hooked, perhaps by another menu of the same frame. Hooking it again
  // would store the hook as its own predecessor, and it would then call itself without end.
  if (GetWindowLongPtr(c, GWLP_WNDPROC) == proc) return;
  // A hook on an earlier client window is taken off first, because the two fields can remember
  // only one window.
  UnhookMDIClient();
  FOldWndHandle = c;
  FOldWndProcPtr = reinterpret_cast<WNDPROC>(GetWindowLongPtr(c, GWLP_WNDPROC));
  // The old procedure is stored before the new one is installed, since the hook reads it from the
  // first message on.
  SetWindowLongPtr(c, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(FOldWndProcPtr));
  SetWindowLongPtr(c, GWLP_WNDPROC, proc);
}

void TAdvMainMenu::UnhookMDIClient() {
  if (FOldWndHandle && IsWindow(FOldWndHandle)) {
    // The procedure goes back before the user data is cleared; in the other order a message in
    // between would find no procedure to pass on to. A window that no longer exists is only
    // forgotten.
    SetWindowLongPtr(FOldWndHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldWndProcPtr));
    SetWindowLongPtr(FOldWndHandle, GWLP_USERDATA, 0);
  }
  FOldWndHandle = nullptr;
  FOldWndProcPtr = nullptr;
}

void TAdvMainMenu::WindowListItemClick(TObject* Sender) {
  auto* it = dynamic_cast<TMenuItem*>(Sender);
  // A tag of zero means the item carries no window handle and so does not stand for a child.
  if (!it || it->Tag() == 0) return;
  const HWND client = MDIClientOfMenu(this);
  if (!client) return;
  // The client returns zero when it has handled the activation, and the clicked item is then
  // marked as the active child.
  if (SendMessage(client, WM_MDIACTIVATE, static_cast<WPARAM>(it->Tag()), 0) == 0) it->SetChecked(true);
}

void TAdvMainMenu::DrawMDIChildIcon(TMenuItem* Item, const TRect& R) {
  // The icon goes into the gap left of the first bar item, so any other item, or a first item that
  // starts within 5 pixels of the edge, draws none.
  if (!Item || !IsMenuBarItem(Item) || Item->MenuIndex() != 0 || R.Left < 5) return;
  auto* f = dynamic_cast<TCustomForm*>(Owner());
  if (!f || f->FormStyle() != fsMDIForm) return;
  TCustomForm* child = f->ActiveMDIChild();
  if (!child || !child->HandleAllocated()) return;
  const HWND ch = child->Handle();
  // The small icon first, then the others the window answers with.
  HICON icon = reinterpret_cast<HICON>(SendMessage(ch, WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = reinterpret_cast<HICON>(SendMessage(ch, WM_GETICON, ICON_SMALL2, 0));
  if (!icon) icon = reinterpret_cast<HICON>(SendMessage(ch, WM_GETICON, ICON_BIG, 0));
  if (!icon) return;
  // The icon belongs to the child window, so a copy is drawn instead, and every way out from here
  // on destroys that copy.
  HICON copy = CopyIcon(icon);
  if (!copy) return;
  const TRect ir = Rect(4, R.Top, R.Left, R.Bottom);
  if (ir.Right < GetSystemMetrics(SM_CXSMICON) || !f->HandleAllocated()) {
    DestroyIcon(copy);
    return;
  }
  // The bar is a window of its own here: the icon goes where the bar shows.
  const HWND target = BarWindow() ? BarWindow() : f->Handle();
  HDC dc = GetWindowDC(target);
  try {
    TCanvas c;
    c.SetHandle(dc);
    TRootItem* root = FCurrentMenuStyler->RootItem();
    // The gap lies at the left end, where a horizontal gradient still has its start colour, so it
    // is filled with that one colour. A vertical gradient is the same in every column and is drawn
    // as usual.
    if (root->GradientDirection() == gdHorizontal)
      DrawGradientPart(nullptr, &c, ir, ir, gdHorizontal, root->Color(), root->Color());
    else
      DrawGradientPart(nullptr, &c, ir, ir, gdVertical, root->ColorTo(), root->Color());
    // The canvas lets go of the device context before the raw drawing, so it no longer holds the
    // context when that is released below.
    c.SetHandle(nullptr);
    DrawIconEx(dc, ir.Right - 16, ir.Top + 2, copy, 16, 16, 0, nullptr, DI_NORMAL);
  } catch (...) {
    ReleaseDC(target, dc);
    DestroyIcon(copy);
    throw;
  }
  ReleaseDC(target, dc);
  DestroyIcon(copy);
}

TCustomAdvMenuStyler* TAdvMainMenu::NewInternalStyler() { return CreateObject<TAdvMenuStyler>(this); }

void TAdvMainMenu::AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State) {
  // Between BeginUpdate and EndUpdate the items are being changed, so nothing is painted; the last
  // EndUpdate redraws the bar.
  if (FUpdateRef > 0) return;
  auto* it = dynamic_cast<TMenuItem*>(Sender);
  if (!it) return;
  // MeasureMenuItem gives bar items no spare pixels, so only items below the bar are narrowed.
  if (!IsMenuBarItem(it)) ARect.Right -= 17;
  DrawMDIChildIcon(it, ARect);
  DrawMenuItem(it, ACanvas, ARect, IsSideBarShown(it), State);
}
