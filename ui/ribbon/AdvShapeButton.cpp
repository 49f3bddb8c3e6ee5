/*
 * Draws the ribbon's application button and opens what belongs to it, either a preview menu or a
 * frame panel inside a borderless drop-down window. A click, a key press or the key tip's
 * character starts a short timer, and its tick picks the menu or the frame from the style flags.
 * Painting goes from the parent's background through the face to the picture and the caption, with
 * colours from the button's own appearance or, in tones mode, from a second one. Mouse, latch and
 * menu flags are folded into one pressed test and one hot test which the painting reads. Changes
 * of size or colour mark the cached glyph bitmaps stale, and the next paint that needs them
 * rebuilds them.
 */
#include "ui/ribbon/AdvShapeButton.h"

#include <algorithm>

#include "classlib/ActnList.h"
#include "classlib/SysUtils.h"
#include "platform/Gdi.h"
#include "platform/Menus.h"
#include "platform/Metrics.h"
#include "platform/Window.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvToolBarForm.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/ToolBarModule.h"

namespace shapebutton {

// Moves each channel towards 255 by Percent of the distance left, so white stays white. A channel
// of 155 at 40 percent has 100 to go and becomes 195. Percent must stay within 0 to 100, or the
// result no longer fits the byte it is cast to.
TColor LightenColor(TColor Color, Integer Percent) {
  const COLORREF c = ColorToRGB(Color);
  auto up = [&](Integer v) { return static_cast<BYTE>(v + MulDiv(255 - v, Percent, 100)); };
  return TColor(RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c))));
}

// The counterpart of LightenColor: each channel loses Percent of its own value, so 200 at 40
// percent becomes 120, and black stays black.
TColor DarkenColor(TColor Color, Integer Percent) {
  const COLORREF c = ColorToRGB(Color);
  auto down = [&](Integer v) { return static_cast<BYTE>(v - MulDiv(v, Percent, 100)); };
  return TColor(RGB(down(GetRValue(c)), down(GetGValue(c)), down(GetBValue(c))));
}

// Paints the round face in layers, from the halo up to the ring, each partly covering the one
// before, so the order matters. The two unnamed colours are the mirror pair: an orb has a single
// gradient, but it takes the same leading arguments as the rectangle painter.
void DrawOrbShape(TCanvas* Canvas, const TGPRectF& R, TColor BorderColor, TColor InnerBorderColor, TColor Color,
                  TColor ColorTo, TColor, TColor) {
  if (!Canvas) return;
  TGPGraphics g(Canvas->Handle());
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  TGPSolidBrush halo(ColorToARGBAlpha(80, BorderColor));
  g.FillEllipse(&halo, R);
  // The face sits one unit inside the halo. A button 45 wide passes R with a width of 44, which
  // leaves a face 41 wide.
  const TGPRectF r2 = MakeGPRectF(R.X + 1, R.Y + 1, R.Width - 3, R.Height - 3);
  // GDI+ repeats a linear gradient outside its own box. The brush box is therefore one unit larger
  // on each side than the ellipse, so that no line of the start colour appears at the far edge.
  TGPLinearGradientBrush face(MakeGPRectF(r2.X - 1, r2.Y - 1, r2.Width + 2, r2.Height + 2),
                              ColorToARGBAlpha(220, Color), ColorToARGBAlpha(220, ColorTo), LinearGradientModeVertical);
  g.FillEllipse(&face, r2);
  // Fills an ellipse with white that has the given alpha in the centre and fades to nothing at the
  // rim. An ellipse without area is skipped, because a path gradient cannot be built on it.
  auto glow = [&](Single x, Single y, Single w, Single h, Byte alpha) {
    if (w <= 0 || h <= 0) return;
    TGPGraphicsPath path;
    path.AddEllipse(x, y, w, h);
    TGPPathGradientBrush brush(&path);
    brush.SetCenterColor(ColorToARGBAlpha(alpha, clWhite));
    const ARGB edge = ColorToARGBAlpha(0, clWhite);
    Integer count = 1;
    brush.SetSurroundColors(&edge, count);
    g.FillPath(&brush, &path);
  };
  // The large glow is three quarters of the face wide and covers its lower two thirds. The smaller
  // and weaker one below lies along the top edge.
  glow(r2.X + r2.Width / 8, r2.Y + r2.Height / 3, r2.Width - 2 * r2.Width / 8, r2.Height - r2.Height / 3, 120);
  glow(r2.X + r2.Width / 4, r2.Y, r2.Width - 2 * r2.Width / 4, r2.Height / 5, 50);
  const TGPRectF r3 = MakeGPRectF(r2.X + 2, r2.Y + 2, r2.Width - 4, r2.Height - 4);
  if (r3.Width > 0 && r3.Height > 0) {
    TGPGraphicsPath gloss;
    // GDI+ counts angles clockwise from the right, so 200 plus a sweep of 140 runs over the top of
    // the circle to 340. The curve then leads back from right to left, and filling closes the
    // crescent between the two.
    gloss.AddArc(r3, 200, 140);
    const TGPPointF pts[3] = {{r3.X + r3.Width, r3.Y + 4 + r2.Height / 3},
                              {r3.X + r3.Width / 2, r3.Y + 4 + r2.Height / 4},
                              {r3.X, r3.Y + 4 + r2.Height / 3}};
    gloss.AddCurve(pts, 3);
    TGPSolidBrush white(ColorToARGBAlpha(70, clWhite));
    g.FillPath(&white, &gloss);
  }
  // The ring comes last, so that neither the glows nor the gloss paint over it.
  TGPPen ring(ColorToARGBAlpha(100, InnerBorderColor), 1);
  g.DrawEllipse(&ring, r2);
}

// Paints a box whose top right corner alone is rounded, with one gradient in the upper half and
// another in the lower. Boxes of two units or less are refused, since the inner box loses one unit
// on every side and would be empty.
void DrawRectShape(TCanvas* Canvas, const TGPRectF& R, TColor BorderColor, TColor InnerBorderColor, TColor Color,
                   TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo, Single Radius) {
  if (!Canvas || R.Width <= 2 || R.Height <= 2) return;
  TGPGraphics g(Canvas->Handle());
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  const Single x = R.X, y = R.Y, w = R.Width, h = R.Height;
  {
    TGPGraphicsPath outline;
    outline.AddLine(x, y, x + w - Radius, y);
    // A Radius of 0 leaves the arc out, and the lines then meet in a square corner.
    if (Radius > 0) outline.AddArc(x + w - 2 * Radius, y, 2 * Radius, 2 * Radius, 270, 90);
    outline.AddLine(x + w, y + Radius, x + w, y + h);
    outline.AddLine(x + w, y + h, x, y + h);
    outline.AddLine(x, y + h, x, y);
    TGPPen pen(ColorToARGB(BorderColor), 1);
    g.DrawPath(&pen, &outline);
  }
  const TGPRectF G = MakeGPRectF(x + 1, y + 1, w - 2, h - 2);
  // Fills one half with its own gradient; the brush box is enlarged for the same reason as in the
  // orb's face.
  auto half = [&](const TGPRectF& box, TColor from, TColor to) {
    TGPLinearGradientBrush brush(MakeGPRectF(box.X - 1, box.Y - 1, box.Width + 2, box.Height + 2),
                                 ColorToARGB(from), ColorToARGB(to), LinearGradientModeVertical);
    g.FillRectangle(&brush, box);
  };
  // The halves are half a unit wider than the inner box on both sides, and the lower one is also a
  // unit taller, so that smoothing leaves no light seam at the outline.
  half(MakeGPRectF(G.X - 0.5f, G.Y, G.Width + 1, G.Height / 2), Color, ColorTo);
  half(MakeGPRectF(G.X - 0.5f, G.Y + G.Height / 2, G.Width + 1, G.Height / 2 + 1), ColorMirror, ColorMirrorTo);
  {
    TGPGraphicsPath top;
    top.AddLine(G.X, G.Y, G.X + G.Width - Radius, G.Y);
    if (Radius > 0) top.AddArc(G.X + G.Width - 2 * Radius, G.Y, 2 * Radius, 2 * Radius, 270, 90);
    TGPPen pen(ColorToARGB(InnerBorderColor), 1);
    g.DrawPath(&pen, &top);
  }
  // A one-unit highlight that starts in the inner border colour and fades to transparent after two
  // thirds of the inner height. It continues the line along the top down both sides.
  auto strip = [&](Single sx, Single sy) {
    const TGPRectF box = MakeGPRectF(sx, sy, 1, 2 * G.Height / 3);
    if (box.Height <= 0) return;
    TGPLinearGradientBrush brush(MakeGPRectF(box.X, box.Y - 1, box.Width, box.Height + 2),
                                 ColorToARGB(InnerBorderColor), ColorToARGBAlpha(0, clWhite),
                                 LinearGradientModeVertical);
    g.FillRectangle(&brush, box);
  };
  strip(G.X - 0.5f, G.Y);
  strip(G.X + G.Width, G.Y + 3);
}

// Paints a tab with both top corners rounded, filled in three bands and lit from below. The mirror
// colours are not used. GlowColor brings its own alpha, so an alpha of 0, as passed for a pressed
// button, makes the centre of the glow transparent.
void DrawScenicRectShape(TCanvas* Canvas, const TGPRectF& R, TColor BorderColor, TColor InnerBorderColor,
                         TColor Color, TColor ColorTo, TColor, TColor, Cardinal GlowColor) {
  if (!Canvas || R.Width <= 2 || R.Height <= 2) return;
  TGPGraphics g(Canvas->Handle());
  g.SetSmoothingMode(SmoothingModeHighSpeed);
  const Single x = R.X, y = R.Y, w = R.Width, h = R.Height;
  // Arcs in a box of 6 by 6 give corners with a radius of 3. The path is built twice, once one
  // unit inside for the fill and inner border and once at full size for the outer border.
  auto tabPath = [](TGPGraphicsPath& p, Single px, Single py, Single pw, Single ph) {
    p.AddArc(px, py, 6, 6, 180, 90);
    p.AddArc(px + pw - 6, py, 6, 6, 270, 90);
    p.AddLine(px + pw, py + 3, px + pw, py + ph);
    p.AddLine(px + pw, py + ph, px, py + ph);
    p.CloseFigure();
  };
  TGPGraphicsPath inset;
  tabPath(inset, x + 1, y + 1, w - 2, h - 2);
  // The bands below are plain rectangles. Without this clip they would paint over the rounded
  // corners.
  g.SetClip(&inset);
  auto band = [&](const TGPRectF& box, TColor from, TColor to) {
    if (box.Height <= 0) return;
    TGPLinearGradientBrush brush(MakeGPRectF(box.X, box.Y - 1, box.Width, box.Height + 2), ColorToARGB(from),
                                 ColorToARGB(to), LinearGradientModeVertical);
    g.FillRectangle(&brush, box);
  };
  // For a height of 23 the first band is Round(7.67) + 1 = 9 units high, so it reaches past the
  // start of the second band at 7.67. The second is painted over that overlap in ColorTo, the
  // colour in which the first ends, so the joint does not show.
  band(MakeGPRectF(x + 1, y + 1, w - 2, Single(Round(h / 3)) + 1), Color, ColorTo);
  band(MakeGPRectF(x + 1, y + h / 3, w - 2, h / 3), ColorTo, ColorTo);
  band(MakeGPRectF(x + 1, y + h - h / 3, w - 2, h / 3), ColorTo, Color);
  // The clip has to go before the borders are drawn, or the outer half of their lines would be cut
  // off.
  g.ResetClip();
  TGPPen inner(ColorToARGB(InnerBorderColor), 1);
  g.DrawPath(&inner, &inset);
  TGPGraphicsPath outer;
  tabPath(outer, x, y, w, h);
  TGPPen border(ColorToARGB(BorderColor), 1);
  g.DrawPath(&border, &outer);
  TGPGraphicsPath glow;
  // The ellipse starts at half height and reaches well below the tab, and its bright centre lies 3
  // units under the lower edge. What remains visible is the upper part of a light that seems to
  // come from below.
  glow.AddEllipse(x + 4, y + h / 2, w - 6, h);
  TGPPathGradientBrush brush(&glow);
  brush.SetCenterPoint(MakeGPPointF(x + (w - 8) / 2, y + h + 3));
  brush.SetCenterColor(GlowColor);
  const ARGB edge = ColorToARGBAlpha(0, InnerBorderColor);
  Integer count = 1;
  brush.SetSurroundColors(&edge, count);
  g.FillRectangle(&brush, x + 4, y + h / 2, w - 4, h);
}

// Draws the caption or, with Draw false, just measures it. The box comes back both in Bounds and
// as the result, and DrawButton uses the measuring call to stack picture and text. Text has
// precedence over WideText. An empty text, a missing font or the lack of both canvas and graphics
// gives an empty box.
TRect DrawShapeButtonText(TCanvas* Canvas, TGPGraphics* Graphics, TAlignment Alignment, TRect& Bounds,
                          TAntiAlias AntiAlias, bool Draw, bool Enabled, TFont* Font, const String& WideText,
                          const String& Text, const TRect& LayoutRect, Integer VerticalAlignment,
                          bool SingleLine) {
  Bounds = TRect{0, 0, 0, 0};
  const String& text = Text.empty() ? WideText : Text;
  if (text.empty() || (!Canvas && !Graphics) || !Font) return Bounds;
  const TColor colour = Enabled ? Font->Color() : TColor(0x00808080);
  // Plain GDI serves text without smoothing when there is a canvas. Every other case goes through
  // GDI+ further down.
  if (AntiAlias == aaNone && Canvas) {
    Canvas->Font()->Assign(Font);
    Canvas->Font()->SetColor(colour);
    if (!Draw) {
      RECT r{LayoutRect.Left, LayoutRect.Top, LayoutRect.Left + 2, LayoutRect.Top + 2};
      DrawText(Canvas->Handle(), reinterpret_cast<LPCWSTR>(text.c_str()), Integer(text.size()), &r,
               DT_CALCRECT | DT_WORDBREAK);
      Bounds = TRect{r.left, r.top, r.right, r.bottom};
    } else {
      RECT r{LayoutRect.Left, LayoutRect.Top, LayoutRect.Right, LayoutRect.Bottom};
      UINT flags = DT_SINGLELINE | DT_VCENTER;
      if (Alignment == taRightJustify) flags |= DT_RIGHT;
      else if (Alignment == taCenter) flags |= DT_CENTER;
      // Transparent mode keeps the letters from being set on a solid box over the painted face.
      // The old mode is put back so that later drawing on the canvas is not affected.
      const Integer oldMode = SetBkMode(Canvas->Handle(), TRANSPARENT);
      DrawText(Canvas->Handle(), reinterpret_cast<LPCWSTR>(text.c_str()), Integer(text.size()), &r, flags);
      SetBkMode(Canvas->Handle(), oldMode);
      Bounds = TRect{r.left, r.top, r.right, r.bottom};
    }
    return Bounds;
  }
  // A graphics object is made here only when the caller brings none, and it is freed on return.
  // One passed in stays the caller's.
  std::unique_ptr<TGPGraphics> own;
  TGPGraphics* g = Graphics;
  if (!g) {
    own = std::make_unique<TGPGraphics>(Canvas->Handle());
    g = own.get();
  }
  std::unique_ptr<TGPFont> font(g->MakeFont(Font));
  g->SetTextRenderingHint(AntiAlias == aaClearType ? TextRenderingHintClearTypeGridFit : TextRenderingHintAntiAlias);
  // An ampersand in the caption underlines the next letter instead of being drawn. Trimming is
  // off, so text that is too long is not shortened with dots.
  TGPStringFormat format;
  format.SetHotkeyPrefix(HotkeyPrefixShow);
  format.SetTrimming(StringTrimmingNone);
  if (SingleLine) format.SetFormatFlags(StringFormatFlagsNoWrap);
  const TGPRectF layout = MakeGPRectF(Single(LayoutRect.Left), Single(LayoutRect.Top),
                                      Single(LayoutRect.Right - LayoutRect.Left),
                                      Single(LayoutRect.Bottom - LayoutRect.Top));
  TGPRectF box{};
  // Measuring uses near alignment in both directions, so the box starts at the layout's corner
  // whatever alignment the button has. The callers need just its height.
  if (!Draw) {
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentNear);
  } else {
    format.SetAlignment(Alignment == taLeftJustify    ? StringAlignmentNear
                        : Alignment == taRightJustify ? StringAlignmentFar
                                                      : StringAlignmentCenter);
    // VerticalAlignment is 0 for top and 2 for bottom; any other value centres. DrawButton passes
    // 1 without a stacked picture and 0 with one.
    format.SetLineAlignment(VerticalAlignment == 0   ? StringAlignmentNear
                            : VerticalAlignment == 2 ? StringAlignmentFar
                                                     : StringAlignmentCenter);
  }
  g->MeasureString(text, Integer(text.size()), font.get(), layout, &format, box);
  if (Draw) {
    TGPSolidBrush brush(ColorToARGB(colour));
    g->DrawString(text, Integer(text.size()), font.get(), layout, &format, &brush);
  }
  // Both edges are rounded, not the width: a box at 1.4 with a width of 2.4 ends at 3.8 and gives
  // 1 to 4.
  Bounds = TRect{Integer(Round(box.X)), Integer(Round(box.Y)), Integer(Round(box.X + box.Width)),
                 Integer(Round(box.Y + box.Height))};
  return Bounds;
}

void DrawPictureTransparent(TGPGraphics* Graphics, const TPoint& P, TGDIPPicture* Picture) {
  try {
    DrawPictureAt(Graphics, P.X, P.Y, Picture, 0, 0);
  } catch (const Exception&) {
    // A raise here would leave the paint half done and come back with the
    // next paint; the picture is simply not drawn.
  }
}

// Moves the menu left just far enough for its right edge to meet the work area's. With X 900, a
// width of 300 and a right edge at 1000 the result is 700. Only the right edge is tested, and a
// menu that fits keeps its X.
Integer PlaceMenuX(Integer X, Integer MenuWidth, const TRect& WorkArea) {
  if (X + MenuWidth > WorkArea.Right) return X - (X + MenuWidth - WorkArea.Right);
  return X;
}

}  // namespace shapebutton

using shapebutton::DrawOrbShape;
using shapebutton::DrawRectShape;
using shapebutton::DrawScenicRectShape;
using shapebutton::DrawShapeButtonText;
using shapebutton::LightenColor;
using shapebutton::PlaceMenuX;

namespace {

// A null pointer and an empty picture count alike as not set, which lets the callers fall through
// to another picture.
bool PictureSet(const TGDIPPicture* P) { return P && !P->Empty(); }

// The picture's size, learned from its bytes when not known yet.
TSize PictureSize(TGDIPPicture* P) {
  // A size of 0 by 0 stands for no picture. InitializeStyle tests for this before it sizes the
  // button to its picture.
  if (!PictureSet(P)) return {0, 0};
  if (P->Width() <= 0 || P->Height() <= 0) P->GetImageSizes();
  return {P->Width(), P->Height()};
}

}  // namespace

// ---- Appearance -------------------------------------------------------------------------------------

void TAdvShapeButtonAppearance::AssignColors(const TPersistent* Source) {
  // A source of another class is ignored without an error. The fields are copied directly and not
  // through their setters, so the button is told once, at the end, instead of once per colour.
  auto* s = dynamic_cast<const TAdvShapeButtonAppearance*>(Source);
  if (!s) return;
#define KS_COPY(Type, Name, Default) F##Name = s->F##Name;
  KS_SHAPE_COLOURS(KS_COPY)
#undef KS_COPY
  FColor = s->FColor;
  Changed();
}

void TAdvShapeButtonAppearance::SetColor(TColor Value) {
  // Only the button's own appearance derives the others from its colour: the
  // tones appearance would otherwise be freed by the derivation it runs.
  if (FOwner && FOwner->FAppearance.get() == this) FOwner->UpdateButtonColor(Value);
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

// Marks the cached glyph bitmaps stale, since they are painted in these colours, and asks for a
// repaint. An appearance may have no owner, like the set of defaults that InitializeColors builds,
// and then nothing happens.
void TAdvShapeButtonAppearance::Changed() {
  if (!FOwner) return;
  FOwner->FMenuShapeInvalid = true;
  FOwner->Invalidate();
}

// ---- Frame window -----------------------------------------------------------------------------------

TFrameWindow::TFrameWindow(TComponent* AOwner, Integer) : TCustomForm(AOwner), FOwner(AOwner) {
  SetBorderStyle(bsNone);
  SetBorderIcons(TBorderIcons{});
  SetFormStyle(fsStayOnTop);
  SetDoubleBuffered(true);
  Font()->SetName(u"Tahoma");
}

// Cuts the window to its shape: square corners in the scenic style, slightly rounded ones
// otherwise. It needs a window handle, so ShowFrame calls it after showing the window, and it has
// to run again after each change of size.
void TFrameWindow::UpdateRegion() {
  if (!HandleAllocated() || Width() <= 10) return;
  // A round-rectangle region leaves out its right and bottom edge, hence the extra 1 on both.
  HRGN rgn = GetScenicRibbonFlag() ? CreateRectRgn(0, 0, ClientWidth(), ClientHeight())
                                   : CreateRoundRectRgn(0, 0, ClientWidth() + 1, ClientHeight() + 1, 4, 4);
  // From here on the system owns the region, so it must not be deleted or used again.
  SetWindowRgn(Handle(), rgn, true);
}

// Escape closes the drop-down, whether it arrives as a key or as a dialog character. These cases
// end before the inherited handling, while the activation work at the end needs that handling done
// first.
void TFrameWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
      // A mouse click reaches the controls in the window without activating the window itself.
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_GETDLGCODE:
      // Claims arrows, Tab and all other keys, so that dialog navigation does not take them away.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_KEYDOWN:
      if (Message.WParam == VK_ESCAPE) {
        Hide();
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (Message.WParam == VK_ESCAPE) {
        Hide();
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TCustomForm::WndProc(Message);
  if (Message.Msg == WM_ACTIVATE && !ComponentState().Contains(csDestroying)) {
    // The main window keeps its active caption while the drop-down shows.
    if (auto* c = dynamic_cast<TControl*>(FOwner))
      if (auto* form = GetParentForm(c))
        if (form->HandleAllocated()) SendMessage(form->Handle(), WM_NCACTIVATE, 1, 0);
    UpdateRegion();
  }
}

// Draws the upper edge so that the button seems to flow into the window: a strip 3 high that
// starts under the button and fades over nine tenths of the window's width, then a line from the
// button's right edge onwards. The line leaves the part under the button open. An owner that is
// not a shape button gives a white strip from the left edge.
void TFrameWindow::Paint() {
  TCustomForm::Paint();
  auto* button = dynamic_cast<TAdvCustomShapeButton*>(FOwner);
  const TColor from = button ? button->Appearance()->Color() : clWhite;
  const Integer left = button ? button->Left() : 0;
  {
    TGPGraphics g(Canvas()->Handle());
    const Single w = Single(Width()) * 0.9f;
    if (w > 0) {
      TGPLinearGradientBrush brush(MakeGPRectF(Single(left) - 1, 0, w + 2, 3), ColorToARGB(from),
                                   ColorToARGBAlpha(0, from), LinearGradientModeHorizontal);
      g.FillRectangle(&brush, Single(left), 0, w, 3);
    }
  }
  Canvas()->Pen()->SetColor(clActiveBorder);
  const Integer right = button ? button->Left() + button->Width() : 0;
  Canvas()->MoveTo(right, 0);
  Canvas()->LineTo(Width(), 0);
}

// ---- The button -------------------------------------------------------------------------------------

TAdvCustomShapeButton::TAdvCustomShapeButton(TComponent* AOwner)
    : TCustomControl(AOwner),
      FOfficeHint(std::make_unique<TAdvHintInfo>()),
      FIPictureDown(std::make_unique<TGDIPPicture>()),
      FIPictureDisabled(std::make_unique<TGDIPPicture>()),
      FIPicture(std::make_unique<TGDIPPicture>()),
      FIPictureHot(std::make_unique<TGDIPPicture>()),
      FAppearance(std::make_unique<TAdvShapeButtonAppearance>(this)) {
  // Glass needs desktop composition, which this platform never has.
  FIsAeroVista = false;
  SetBounds(0, 0, 23, 22);
  SetDoubleBuffered(true);
  SetParentFont(true);
  Font()->SetName(u"Tahoma");
  SetShowHint(false);
  FIPicture->OnChange = [this](TObject*) { Invalidate(); };
  FIPictureDisabled->OnChange = [this](TObject*) { Invalidate(); };
  // Both timers are owned by the button and start switched off. The first delays the opening by
  // 100 ms after RequestMenu.
  FShowMenuTimer = CreateObject<TTimer>(this);
  FShowMenuTimer->SetEnabled(false);
  FShowMenuTimer->SetInterval(100);
  FShowMenuTimer->SetOnTimer([this](TObject*) {
    // The timer stops before the menu opens, so one request gives one tick even if opening takes
    // longer than the interval.
    FShowMenuTimer->SetEnabled(false);
    ShowMenu();
  });
  // Runs while the button is hot and checks the real cursor position. It catches the case where
  // the cursor is gone but no leave message came; the hot flag is then cleared directly, without
  // firing OnMouseLeave.
  FUnHotTimer = CreateObject<TTimer>(this);
  FUnHotTimer->SetEnabled(false);
  FUnHotTimer->SetInterval(1);
  FUnHotTimer->SetOnTimer([this](TObject*) {
    POINT p{};
    GetCursorPos(&p);
    const TPoint c = ScreenToClient(TPoint{p.x, p.y});
    if (c.X < 0 || c.Y < 0 || c.X >= ClientWidth() || c.Y >= ClientHeight()) {
      FUnHotTimer->SetEnabled(false);
      FMouseInControl = false;
      if (Enabled()) Invalidate();
    }
  });
}

// The order matters. The window is hidden while the button is still whole, then the frame is taken
// out of it, because a child would be destroyed along with the window, which the button owns.
TAdvCustomShapeButton::~TAdvCustomShapeButton() {
  if (FMenuFrame && FMenuFrame->Visible()) HideFrame();
  // The frame belongs to the form, not to the drop-down that goes with us.
  if (FFrame && FMenuFrame && FFrame->Parent() == FMenuFrame) FFrame->SetParent(nullptr);
  HideShortCutHint();
  // Takes back the handlers set by HookMenu. They capture this button, and the menu can outlive
  // it.
  SetAdvPreviewMenu(nullptr);
}

// Frees the old menu from this button's handlers before it takes the new one. The free
// notification makes sure that Notification clears the pointer if the menu is destroyed first. The
// button never deletes the menu.
void TAdvCustomShapeButton::SetAdvPreviewMenu(TAdvPreviewMenu* Value) {
  if (Value == FAdvPreviewMenu) return;
  if (FAdvPreviewMenu) {
    FAdvPreviewMenu->OnDrawButtonFrameTop = nullptr;
    FAdvPreviewMenu->OnPreviewHide = nullptr;
    FAdvPreviewMenu->RemoveFreeNotification(this);
  }
  FAdvPreviewMenu = Value;
  if (FAdvPreviewMenu) {
    FAdvPreviewMenu->FreeNotification(this);
    HookMenu();
  }
}

// May be called repeatedly, since it just puts the same two handlers in place again. MenuPosition
// relies on that.
void TAdvCustomShapeButton::HookMenu() {
  if (!FAdvPreviewMenu) return;
  FAdvPreviewMenu->OnPreviewHide = [this](TObject*) { PreviewMenuHidden(); };
  FAdvPreviewMenu->OnDrawButtonFrameTop = [this](TObject* Sender, TCanvas* C, const TRect& R) {
    DrawButtonFrameTop(Sender, C, R);
  };
}

// Clears each pointer whose object is being destroyed. The rest of the code takes null to mean
// that the object is absent, so a new component pointer of this kind needs a line here and a call
// to FreeNotification.
void TAdvCustomShapeButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FAdvPreviewMenu) FAdvPreviewMenu = nullptr;
  if (AComponent == FFrame) FFrame = nullptr;
  if (AComponent == FMenuFrame) FMenuFrame = nullptr;
  if (AComponent == FShortCutHint) FShortCutHint = nullptr;
}

// Copies the colours into the button's own appearance; the object passed in is not kept.
void TAdvCustomShapeButton::SetAppearance(const TAdvShapeButtonAppearance* Value) {
  FAppearance->AssignColors(Value);
  Invalidate();
}

void TAdvCustomShapeButton::SetLayout(TShapeButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TAdvCustomShapeButton::SetAntiAlias(TAntiAlias Value) {
  if (FAntiAlias == Value) return;
  FAntiAlias = Value;
  Invalidate();
}

void TAdvCustomShapeButton::SetTextAlignment(TAlignment Value) {
  if (FTextAlignment == Value) return;
  FTextAlignment = Value;
  Invalidate();
}

void TAdvCustomShapeButton::SetTextOffset(Word Value) {
  if (FTextOffset == Value) return;
  FTextOffset = Value;
  Invalidate();
}

void TAdvCustomShapeButton::SetPicture(const TGDIPPicture* Value) {
  FIPicture->Assign(Value);
  Invalidate();
}

void TAdvCustomShapeButton::SetPictureDisabled(const TGDIPPicture* Value) {
  FIPictureDisabled->Assign(Value);
  Invalidate();
}

// Switching on derives the whole colour set at once from the current main colour. Switching off
// leaves the derived colours as they are.
void TAdvCustomShapeButton::SetUseGlobalColor(bool Value) {
  if (FUseGlobalColor == Value) return;
  FUseGlobalColor = Value;
  if (Value) UpdateButtonColor(FAppearance->Color());
}

// A frame stays hidden until ShowFrame moves it into the drop-down window. The old frame is made
// visible again when the property is cleared, but not when another frame takes its place.
void TAdvCustomShapeButton::SetFrame(TWinControl* Value) {
  if (FFrame == Value) return;
  if (FFrame) {
    FFrame->RemoveFreeNotification(this);
    if (!Value) FFrame->SetVisible(true);
  }
  FFrame = Value;
  if (FFrame) {
    FFrame->FreeNotification(this);
    FFrame->SetVisible(false);
  }
}

// The glyph bitmaps are as tall as the button allows, so a new size makes them stale.
void TAdvCustomShapeButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  FMenuShapeInvalid = true;
}

// Both parts of the test are needed. The tones appearance stays allocated after LeaveTones, and
// UpdateButtonColor can free it while tones are on.
TAdvShapeButtonAppearance* TAdvCustomShapeButton::UsedAppearance() const {
  return (FItones && FMetroAppearance) ? FMetroAppearance.get() : FAppearance.get();
}

// Everything that makes the button look pressed: a press with the cursor still inside, a latched
// state, or a menu that is open or about to open. FMenuBeingShown covers the wait for the timer,
// when the mouse is already up and the menu is not there yet.
bool TAdvCustomShapeButton::IsDown() const {
  return (FMouseDownInControl && FMouseInControl) || FDown || FState == absDown || FMenuBeingShown ||
         (FAdvPreviewMenu && FAdvPreviewMenu->IsMenuVisible());
}

// Keyboard focus counts as hot, so a user without a mouse sees where the focus is.
bool TAdvCustomShapeButton::IsHot() const { return FMouseInControl || Focused(); }

// Tries disabled, pressed, hot and normal in that order. A state whose picture is not set falls
// through, so a disabled button without a picture for it can still show the normal one. The result
// is null when none fits.
TGDIPPicture* TAdvCustomShapeButton::CurrentPicture() const {
  if (!Enabled() && PictureSet(FIPictureDisabled.get())) return FIPictureDisabled.get();
  if (IsDown() && PictureSet(FIPictureDown.get())) return FIPictureDown.get();
  if (IsHot() && PictureSet(FIPictureHot.get())) return FIPictureHot.get();
  return PictureSet(FIPicture.get()) ? FIPicture.get() : nullptr;
}

// ---- Painting ---------------------------------------------------------------------------------------

void TAdvCustomShapeButton::Paint() {
  // FState follows Enabled at paint time. Up is restored only from the disabled state, so a
  // pressed or latched state survives.
  if (!Enabled()) FState = absDisabled;
  else if (FState == absDisabled) FState = absUp;
  TWinControl* parent = Parent();
  HDC dc = Canvas()->Handle();
  if (parent && dc) {
    // The parent's face behind the button, so that it looks transparent.
    if (!PaintParentBackground(this, dc, TRect{0, 0, Width(), Height()})) return;
    // The parent has just painted on the same device context, so the canvas must select its own
    // pen, brush and font afresh.
    Canvas()->Refresh();
  } else {
    Canvas()->Brush()->SetColor(clBtnFace);
    Canvas()->FillRect(TRect{0, 0, Width(), Height()});
  }
  DrawButton(Canvas());
}

// Paints the face and the menu glyph in R, without picture or caption. Tones mode is a flat fill
// with a glyph drawn straight onto the canvas. The classic mode picks six colours for the state,
// leaves the face to the painter for the shape and adds a glyph from the cached bitmaps.
void TAdvCustomShapeButton::DrawShape(TCanvas* C, const TGPRectF& R) {
  if (!C) return;
  auto* a = FMetroAppearance && FItones ? FMetroAppearance.get() : FAppearance.get();
  const bool disabled = !Enabled();
  if (FItones && FMetroAppearance) {
    // The menu window alone does not make the tones face look pressed.
    const bool down = (FMouseDownInControl && FMouseInControl) || FState == absDown || FMenuBeingShown;
    // clNone means no fill. At rest a metro button therefore shows the parent's background behind
    // its glyph, while an Office 2013 button is filled with its own colour.
    TColor fill = clNone, glyph = a->MenuShapeColor();
    if (disabled) {
      glyph = TColor(0x00808080);
    } else if (down) {
      fill = a->ColorDown();
      glyph = a->MenuShapeColorDown();
    } else if (IsHot()) {
      fill = a->ColorHot();
      glyph = a->MenuShapeColorHot();
    } else if (FOffice2013) {
      fill = a->Color();
    }
    if (fill != clNone) {
      C->Brush()->SetColor(fill);
      C->FillRect(TRect{Integer(R.X), Integer(R.Y), Integer(R.X + R.Width), Integer(R.Y + R.Height)});
    }
    if (a->ShowMenuShape())
      DrawMetroMenuGlyph(C, TRect{Integer(R.X), Integer(R.Y), Integer(R.X + R.Width), Integer(R.Y + R.Height)},
                         glyph);
    return;
  }
  TColor b = a->BorderColor(), ib = a->InnerBorderColor(), c = a->Color(), ct = a->ColorTo(), cm = a->ColorMirror(),
         cmt = a->ColorMirrorTo();
  // The strength of the light from below, used by the scenic painter alone: 60 at rest or
  // disabled, 110 when hot and 0 when pressed.
  Byte glowAlpha = 60;
  if (disabled) {
    b = a->BorderColorDisabled();
    ib = a->InnerBorderColorDisabled();
    c = a->ColorDisabled();
    ct = a->ColorDisabledTo();
    cm = a->ColorDisabledMirror();
    cmt = a->ColorDisabledMirrorTo();
  } else if (IsDown()) {
    b = a->BorderColorDown();
    ib = a->InnerBorderColorDown();
    c = a->ColorDown();
    ct = a->ColorDownTo();
    cm = a->ColorDownMirror();
    cmt = a->ColorDownMirrorTo();
    glowAlpha = 0;
  } else if (IsHot()) {
    b = a->BorderColorHot();
    ib = a->InnerBorderColorHot();
    c = a->ColorHot();
    ct = a->ColorHotTo();
    cm = a->ColorHotMirror();
    cmt = a->ColorHotMirrorTo();
    glowAlpha = 110;
  }
  switch (a->Shape()) {
    // A custom shape has no face of its own, so the picture is what gives the button its form.
    case shapebutton::bsCustom:
      break;
    case shapebutton::bsRectangle:
      if (GetScenicRibbonFlag() && GetGlassFlag())
        DrawScenicRectShape(C, R, b, ib, c, ct, cm, cmt, ColorToARGBAlpha(glowAlpha, clWhite));
      else
        DrawRectShape(C, R, b, ib, c, ct, cm, cmt);
      break;
    case shapebutton::bsOrb:
      DrawOrbShape(C, R, b, ib, c, ct, cm, cmt);
      break;
  }
  if (!a->ShowMenuShape()) return;
  // The bitmaps are made on first need and after a change of size or colour, not with every setter
  // call.
  if (FMenuShapeInvalid || !FMenuShape) UpdateMenuShapes();
  TBitmap* glyph = disabled ? FMenuShapeDisabled.get()
                   : IsDown() ? FMenuShapeDown.get()
                   : IsHot()  ? FMenuShapeHot.get()
                              : FMenuShape.get();
  // The glyph bitmap is 30 wide and is centred: a button 55 wide passes a width of 54, which puts
  // the bitmap 12 from the left.
  if (glyph)
    DrawGraphicTransparent(nullptr, C, Point(Integer(R.X) + (Integer(R.Width) - 30) / 2, Integer(R.Y) - 1), glyph,
                           true);
}

// Builds the four glyph bitmaps, one per state, each filled with that state's face colour and
// marked transparent. They use the button's own appearance even in tones mode, because DrawShape
// returns there before it gets to them.
void TAdvCustomShapeButton::UpdateMenuShapes() {
  FMenuShapeInvalid = false;
  auto* a = FAppearance.get();
  // At least one row, so that a button without height does not ask for an empty bitmap.
  const Integer h = std::max(1, Height() - 1);
  auto make = [&](std::unique_ptr<TBitmap>& bmp, TColor face, TColor glyph) {
    if (!bmp) bmp = std::make_unique<TBitmap>();
    bmp->SetSize(30, h);
    // clNone is a marker and not a paintable colour, so white takes its place.
    bmp->Canvas()->Brush()->SetColor(face == clNone ? clWhite : face);
    bmp->Canvas()->FillRect(TRect{0, 0, 30, h});
    bmp->SetTransparent(true);
    DrawMenuGlyph(bmp->Canvas(), MakeGPRectF(1, 1, 30, Single(h)), glyph);
  };
  make(FMenuShape, a->Color(), a->MenuShapeColor());
  make(FMenuShapeDisabled, a->ColorDisabled(), a->MenuShapeColorDisabled());
  make(FMenuShapeHot, a->ColorHot(), a->MenuShapeColorHot());
  make(FMenuShapeDown, a->ColorDown(), a->MenuShapeColorDown());
}

// Paints the face first, then the picture, then the caption. With a picture on top or below, the
// caption is measured first, so that both can be centred together as one block.
void TAdvCustomShapeButton::DrawButton(TCanvas* C) {
  if (!C) return;
  auto* a = FUseGlobalColor ? FAppearance.get() : UsedAppearance();
  DrawShape(C, MakeGPRectF(0, 0, Single(Width() - 1), Single(Height() - 1)));
  TRect captionRect{0, 0, ClientWidth(), ClientHeight()};
  Integer vertical = 1;
  if (TGDIPPicture* pic = CurrentPicture()) {
    const TSize ps = PictureSize(pic);
    Integer x = (Width() - ps.cx) / 2, y = (Height() - ps.cy) / 2;
    if (FLayout != plPictureCenter) {
      TRect tb{};
      DrawShapeButtonText(C, nullptr, taLeftJustify, tb, FAntiAlias, false, Enabled(), Font(), u"", Caption(),
                          TRect{0, 0, 1000, 500}, 0);
      const Integer th = tb.Bottom - tb.Top;
      // With a height of 45, a picture 20 high and text 11 high, 14 pixels are free and the block
      // starts at 7. With the picture on top it lies at 7 and the caption's box starts at 25. In
      // the other order the text starts at 7 and the picture at 18. The margin never falls below
      // 2.
      if (FLayout == plPictureOnTop) {
        y = std::max(2, (Height() - ps.cy - th) / 2);
        captionRect = TRect{0, ps.cy + y - 2, ClientWidth(), ClientHeight()};
      } else {
        const Integer t = std::max(2, (Height() - ps.cy - th) / 2);
        captionRect = TRect{0, t, ClientWidth(), t + th - 1};
        y = t + th;
      }
      // The caption box already has its place, so the text goes to its top and is not centred
      // again.
      vertical = 0;
    }
    if (a->ShowPicture()) C->Draw(x, y, pic);
  }
  // The offset moves left-aligned text to the right, and for the other alignments it takes space
  // off the right side. Centred text thus moves left by half the offset.
  if (FTextAlignment == taLeftJustify) captionRect.Left += FTextOffset;
  else captionRect.Right -= FTextOffset;
  // Caption and menu glyph exclude each other, as both would take the middle of the button.
  if (!a->ShowMenuShape() && !Caption().empty()) {
    TRect bounds{};
    DrawShapeButtonText(C, nullptr, FTextAlignment, bounds, FAntiAlias, true, Enabled(), Font(), u"", Caption(),
                        captionRect, vertical);
  }
}

// Draws the picture and the caption without a face, both centred whatever the layout and text
// alignment are. WndProc uses it for the two messages that ask for the button's image.
void TAdvCustomShapeButton::DrawButtonImage(TCanvas* C) {
  if (!C) return;
  auto* a = UsedAppearance();
  TRect captionRect{0, 0, ClientWidth(), ClientHeight()};
  if (TGDIPPicture* pic = CurrentPicture()) {
    const TSize ps = PictureSize(pic);
    if (a->ShowPicture()) C->Draw((Width() - ps.cx) / 2, (Height() - ps.cy) / 2, pic);
  }
  if (!Caption().empty()) {
    TRect bounds{};
    DrawShapeButtonText(C, nullptr, taCenter, bounds, FAntiAlias, true, Enabled(), Font(), u"", Caption(),
                        captionRect, 1);
  }
}

// The preview menu calls this while it paints its top frame, which overlaps the button. The part
// of the button hidden by the menu is painted again on the menu, so that the button seems to lie
// on top. R is in the menu's coordinates.
void TAdvCustomShapeButton::DrawButtonFrameTop(TObject*, TCanvas* C, const TRect& R) {
  if (!C) return;
  auto* a = UsedAppearance();
  const bool scenic = GetScenicRibbonFlag();
  const Integer topFrame = FAdvPreviewMenu ? FAdvPreviewMenu->FTopFrameHeight : 16;
  // Undoes the placement from MenuPosition. With a button 45 high and a top frame of 16, the menu
  // opens 31 below the button's top, and the orb is drawn at -31. The 3 and FPreviewMenuOffSet
  // undo the shift to the left in the same way: a menu pushed 200 left has an offset of -200 and
  // moves the orb right by 203.
  if (a->Shape() == shapebutton::bsOrb && !scenic)
    DrawShape(C, MakeGPRectF(Single(R.Left - FPreviewMenuOffSet + 3), Single(R.Top + topFrame - Height() - 2),
                             Single(Width() - 1), Single(Height() - 1)));
  if (!a->ShowPicture()) return;
  TGDIPPicture* pic = nullptr;
  if (!Enabled() && PictureSet(FIPictureDisabled.get())) pic = FIPictureDisabled.get();
  else if ((FMouseDownInControl || (FAdvPreviewMenu && FAdvPreviewMenu->IsMenuVisible())) &&
           PictureSet(FIPictureDown.get()))
    pic = FIPictureDown.get();
  else if (FMouseInControl && PictureSet(FIPictureHot.get())) pic = FIPictureHot.get();
  else if (PictureSet(FIPicture.get())) pic = FIPicture.get();
  TRect captionRect = R;
  if (pic) {
    const TSize ps = PictureSize(pic);
    // In the scenic style the menu is not set 3 to the left, so that correction applies to the
    // other style alone.
    Integer x = (Width() - ps.cx) / 2 + (scenic ? R.Left : R.Left - FPreviewMenuOffSet + 3);
    Integer y = 0;
    TRect tb{};
    if (FLayout != plPictureCenter)
      DrawShapeButtonText(C, nullptr, taLeftJustify, tb, FAntiAlias, false, Enabled(), Font(), u"", Caption(),
                          TRect{0, 0, 1000, 500}, 0);
    const Integer t = tb.Bottom - tb.Top;
    if (scenic) {
      if (FLayout == plPictureCenter) y = R.Top + (Height() - ps.cy) / 2 + 2;
      else if (FLayout == plPictureOnTop) {
        y = R.Top + 3;
        captionRect = TRect{R.Left, R.Top + ps.cy + 1, R.Right, R.Bottom - 2};
      } else {
        captionRect = TRect{R.Left, R.Top + 3, R.Right, R.Top + 3 + t};
        y = R.Top + 3 + t;
      }
    } else {
      // Half of the height that picture and text leave free, used as the margin above the pair.
      const Integer g = (Height() - ps.cy - t) / 2;
      if (FLayout == plPictureCenter) y = R.Top + topFrame + (Height() - ps.cy) / 2 - Height() - 2;
      else if (FLayout == plPictureOnTop) {
        y = R.Top + topFrame + g - Height() - 5;
        captionRect = TRect{R.Left, y + ps.cy + 1, R.Right, R.Bottom};
      } else {
        const Integer cy = R.Top + topFrame + g - Height() - 2;
        captionRect = TRect{R.Left, cy, R.Right, cy + t};
        y = cy + t;
      }
    }
    // The picture can be larger than the top frame. The clip keeps it inside R and off its last
    // row, and restoring the saved state lifts the clip again.
    const int saved = SaveDC(C->Handle());
    IntersectClipRect(C->Handle(), R.Left, R.Top, R.Right, R.Bottom - 1);
    C->Draw(x, y, pic);
    RestoreDC(C->Handle(), saved);
    // RestoreDC has changed the selected objects behind the canvas's back, so the canvas has to
    // select its own anew.
    C->Refresh();
  }
  if (!Caption().empty() && !GetGlassFlag() && !a->ShowMenuShape()) {
    TRect bounds{};
    // The box is as wide as the button and not as the menu, so the caption is centred where the
    // button shows it.
    const TRect r{captionRect.Left, captionRect.Top + 1, captionRect.Left + ClientWidth(), captionRect.Bottom + 1};
    DrawShapeButtonText(C, nullptr, taCenter, bounds, aaClearType, true, Enabled(), Font(), u"", Caption(), r, 0);
  }
}

// ---- Opening ----------------------------------------------------------------------------------------

void TAdvCustomShapeButton::RequestMenu(bool Hints) {
  // Asks for the menu without opening it: the timer's tick calls ShowMenu later, when the click
  // has been dealt with. FMenuBeingShown keeps the button looking pressed until then.
  FCanShowMenu = true;
  FDoShowMenuHint = Hints;
  // Switching off and on again restarts the interval, so a second request within the 100 ms leads
  // to one opening, not two.
  FShowMenuTimer->SetEnabled(false);
  FShowMenuTimer->SetEnabled(true);
  FMenuBeingShown = true;
  Invalidate();
}

// Starts the opening for the mouse and for the keyboard. WndProc sets FInternalClick for Return
// and Space, and such a click skips the inherited Click. The flag is cleared here, so it holds for
// one call.
void TAdvCustomShapeButton::Click() {
  const bool fromKeyboard = FInternalClick;
  if (!fromKeyboard) TCustomControl::Click();
  FInternalClick = false;
  if ((!FAdvPreviewMenu && !FFrame) || !Enabled() || ComponentState().Contains(csDestroying) ||
      ComponentState().Contains(csDesigning))
    return;
  // When the button's own key tip is showing and the click came from the mouse, the menu is asked
  // to show its key tips as well.
  const bool tipShowing = FShortCutHint && FShortCutHint->Visible();
  RequestMenu(tipShowing && !fromKeyboard);
}

// Finds the menu's screen position and keeps it inside the work area of the button's monitor. It
// needs a preview menu, which both callers check first.
void TAdvCustomShapeButton::MenuPosition(Integer& X, Integer& Y) {
  const bool scenic = GetScenicRibbonFlag();
  // The scenic menu starts 3 above the button's top and so covers it. Otherwise the menu starts
  // lower and just its top frame overlaps the button: 45 - 16 + 2 gives 31.
  TPoint p = scenic ? TPoint{0, -3} : TPoint{0, Height() - FAdvPreviewMenu->FTopFrameHeight + 2};
  p = ClientToScreen(p);
  if (!scenic) p.X -= 3;
  Integer w = 0, h = 0;
  FAdvPreviewMenu->GetMenuSize(w, h);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // The primary screen's size stands in when the monitor cannot be queried.
  TRect work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfo(MonitorFromPoint(POINT{p.X, p.Y}, MONITOR_DEFAULTTONEAREST), &info))
    work = TRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  X = PlaceMenuX(p.X, w, work);
  Y = p.Y;
  // Zero, or negative by the distance the menu was pushed left. DrawButtonFrameTop needs it to
  // draw the button in its true place.
  FPreviewMenuOffSet = X - p.X;
  if (FPreviewMenuOffSet != 0) HookMenu();
}

// Runs on the timer's tick and uses up the request, so a tick without a new request does nothing.
// FMenuBeingShown ends as false on each way through the branches below, or the button would stay
// pressed.
void TAdvCustomShapeButton::ShowMenu() {
  if (!FCanShowMenu || ComponentState().Contains(csDestroying) || ComponentState().Contains(csDesigning)) return;
  FCanShowMenu = false;
  const bool hints = ((FShortCutHint && FShortCutHint->Visible()) && !FInternalClick) || FDoShowMenuHint;
  FDoShowMenuHint = false;
  // The frame is used in the scenic glass style and in Office 2013 tones. In other styles the
  // preview menu opens even if a frame is set, and without a menu nothing opens.
  const bool useFrame = FFrame && ((GetScenicRibbonFlag() && GetGlassFlag()) || FOffice2013);
  if (FAdvPreviewMenu && !useFrame) {
    FPreviewMenuOffSet = 0;
    Integer x = 0, y = 0;
    MenuPosition(x, y);
    if (GetScenicRibbonFlag()) {
      auto* a = UsedAppearance();
      // The scenic menu lies over the button, so it gets the pressed colours, the picture and the
      // caption.
      FAdvPreviewMenu->SetMenuButtonAppearance(a->BorderColorDown(), a->InnerBorderColorDown(), a->ColorDown(),
                                               a->ColorDownTo(), a->ColorDownMirror(), a->ColorDownMirrorTo(),
                                               a->MenuShapeColorDown(), a->ShowMenuShape(), FIPictureDown.get(),
                                               Caption(), Font());
    }
    FAdvPreviewMenu->ShowMenu(x, y);
    if (hints) FAdvPreviewMenu->ShowShortCutHints();
    // From here on IsDown depends on whether the menu is really visible.
    FMenuBeingShown = false;
    Invalidate();
  } else if (useFrame) {
    ShowFrame();
  } else {
    FMenuBeingShown = false;
    Invalidate();
  }
}

// Runs when the preview menu closes, by whatever route, and releases the button.
void TAdvCustomShapeButton::PreviewMenuHidden() {
  FState = absUp;
  Invalidate();
}

// Visits the frame's direct children that support the style interface. Other controls and deeper
// levels are passed over, and without a frame there is nothing to do.
void TAdvCustomShapeButton::ForFrameControls(const std::function<void(IWinStyle*)>& Do) {
  if (!FFrame) return;
  for (Integer i = 0; i < FFrame->ControlCount(); ++i)
    if (auto* ws = SupportsInterface<IWinStyle>(FFrame->Controls(i))) Do(ws);
}

// Works as a toggle: a visible window is hidden, a hidden one is placed and shown. The window is
// created on first use and kept for later openings.
void TAdvCustomShapeButton::ShowFrame() {
  if (!FFrame) return;
  if (!FMenuFrame) {
    FMenuFrame = CreateObject<TFrameWindow>(this, 0);
    FMenuFrame->FreeNotification(this);
    FMenuFrame->OnHide = [this](TObject*) { MenuFrameHidden(); };
  }
  if (FMenuFrame->Visible()) {
    FMenuFrame->SetVisible(false);
    FMenuBeingShown = false;
    ForFrameControls([](IWinStyle* ws) { ws->HideShortCutHints(); });
    DoHideMenuFrame();
  } else {
    const bool hints = FDoShowMenuHint;
    // The window hangs from the button's lower edge, one pixel up so that no gap shows, and is as
    // wide as the button's parent.
    const TPoint p = ClientToScreen(TPoint{0, Height()});
    const Integer w = Parent() ? Parent()->Width() : 200;
    FMenuFrame->SetBounds(p.X, p.Y - 1, w, GetFrameHeight());
    FMenuFrame->SetVisible(true);
    FMenuFrame->UpdateRegion();
    // The window's own paint puts a strip 3 high along the top, and the frame starts below it. In
    // tones mode the frame covers the whole client area.
    const Integer top = FItones ? 0 : 3;
    FFrame->SetParent(FMenuFrame);
    FFrame->SetVisible(true);
    FFrame->SetBounds(0, top, FMenuFrame->ClientWidth(), FMenuFrame->ClientHeight() - top);
    if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent())) pager->SetMenuFrameShown(true);
    if (hints) ForFrameControls([](IWinStyle* ws) { ws->ShowShortCutHints(); });
    DoShowMenuFrame();
    FMenuBeingShown = false;
  }
  // Puts the keyboard focus on the frame's first control if it can take it, so that keys work in
  // the panel at once.
  if (FMenuFrame && FMenuFrame->Visible() && FFrame->ControlCount() > 0)
    if (auto* first = dynamic_cast<TWinControl*>(FFrame->Controls(0)))
      if (first->Visible() && first->CanFocus()) first->SetFocus();
  Invalidate();
}

void TAdvCustomShapeButton::HideFrame() {
  if (!FMenuFrame) return;
  FMenuFrame->SetVisible(false);
  DoHideMenuFrame();
}

// Bound to the window's OnHide, so that the key tips and the pager's state are reset however the
// window was closed, Escape included.
void TAdvCustomShapeButton::MenuFrameHidden() {
  ForFrameControls([](IWinStyle* ws) { ws->HideShortCutHints(); });
  if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent())) pager->SetMenuFrameShown(false);
  Invalidate();
}

// The height that reaches from below the button to the bottom of the form. In tones mode a form
// 600 high with the button at 3 and 24 high leaves 572. Otherwise the window borders are taken off
// too: with frame metrics of 4 and a sizeable form the same button leaves 561. Without a form
// around the pager it falls back to the parent's height, or to 200.
Integer TAdvCustomShapeButton::GetFrameHeight() const {
  auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent());
  if (!pager || !pager->Parent()) return Parent() ? Parent()->Height() : 200;
  auto* form = dynamic_cast<TCustomForm*>(pager->Parent());
  const Integer formHeight = pager->Parent()->Height();
  if (FItones) return formHeight - Top() - Height() - 1;
  const Integer a = (form && form->BorderStyle() == bsSizeable) ? GetSystemMetrics(SM_CYFRAME) : 0;
  if (FIsAeroVista)
    return formHeight - (GetSystemMetrics(SM_CYCAPTION) + a + Height() + 2 * GetSystemMetrics(SM_CXFRAME));
  return formHeight - (2 * GetSystemMetrics(SM_CXFRAME) + a + Height() + Top());
}

// Keeps an open drop-down in line with the button when the form is moved or resized. It repeats
// the placement from ShowFrame, so a change to one must be made in the other. The region is set
// last because it depends on the new size.
void TAdvCustomShapeButton::UpdateFramePosition() {
  if (!FMenuFrame || !FMenuFrame->Visible()) return;
  const TPoint p = ClientToScreen(TPoint{0, Height()});
  auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent());
  FMenuFrame->SetBounds(p.X, p.Y - 1, pager ? pager->Width() : 200, GetFrameHeight());
  if (FFrame) {
    const Integer top = FItones ? 0 : 3;
    FFrame->SetBounds(0, top, FMenuFrame->ClientWidth(), FMenuFrame->ClientHeight() - top);
  }
  FMenuFrame->UpdateRegion();
}

// ---- Looks ------------------------------------------------------------------------------------------

Integer TAdvCustomShapeButton::GetCaptionOffset() const {
  auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent());
  if (!pager) return 0;
  if (!GetScenicRibbonFlag()) return 6;
  // In the scenic style the button sits beside the tabs, below the caption: a tab height of 26
  // gives 27, and the callers add 3 more. Without a visible caption it moves up to the top.
  return pager->Caption()->Visible() ? pager->TabSettings()->Height() + 1 : 0;
}

// Sets shape and bounds from the global style flag: a flat tab of 55 by 24 in the scenic style,
// otherwise an orb. The scenic tab shows the menu glyph unless glass is on.
void TAdvCustomShapeButton::InitializeStyle() {
  auto* a = FAppearance.get();
  if (GetScenicRibbonFlag()) {
    a->SetShape(shapebutton::bsRectangle);
    a->SetShowMenuShape(!GetGlassFlag());
    SetBounds(0, GetCaptionOffset() + 3, 55, 24);
  } else {
    // Only the rectangle is turned back into an orb, so a custom shape set by the application
    // survives. Such a shape takes its picture's size, or 45 by 45 while there is no picture to
    // measure.
    if (a->Shape() == shapebutton::bsRectangle) a->SetShape(shapebutton::bsOrb);
    a->SetShowMenuShape(false);
    const TSize ps = PictureSize(FIPicture.get());
    if (a->Shape() == shapebutton::bsCustom && ps.cx >= 1 && ps.cy >= 1)
      SetBounds(5, 6, ps.cx, ps.cy);
    else
      SetBounds(5, 6, 45, 45);
  }
  Invalidate();
}

void TAdvCustomShapeButton::InitializeColors() {
  auto* a = FAppearance.get();
  const bool scenic = GetScenicRibbonFlag();
  if (!scenic) {
    // The same white goes into the border colour of all four states, through a list of setter
    // pointers.
    for (auto set : {&TAdvShapeButtonAppearance::SetBorderColor, &TAdvShapeButtonAppearance::SetBorderColorHot,
                     &TAdvShapeButtonAppearance::SetBorderColorDown,
                     &TAdvShapeButtonAppearance::SetBorderColorDisabled})
      (a->*set)(clWhite);
    a->SetInnerBorderColor(TColor(0x00808080));
    a->SetInnerBorderColorHot(TColor(0x00808080));
    a->SetInnerBorderColorDown(TColor(0x00808080));
    a->SetColorTo(TColor(0x00EFE9E4));
    a->SetColor(TColor(0x00C5A998));
    a->SetColorHot(TColor(0x00DBDBDB));
    a->SetColorHotTo(TColor(0x00DBDBDB));
    a->SetColorDown(TColor(0x00A3A3A3));
    a->SetColorDownTo(TColor(0x00A3A3A3));
    a->SetColorDisabled(TColor(0x00808080));
    a->SetColorDisabledTo(TColor(0x00808080));
  } else {
    // Every colour back to the appearance's defaults, then the glass tab's own.
    TAdvShapeButtonAppearance defaults(nullptr);
    const bool keepGlyphColours = GetGlassFlag();
    // The glyph colours are read before the defaults overwrite everything, and written back below
    // when glass is on. Without glass the default glyph colours stay.
    const TColor m = a->MenuShapeColor(), mh = a->MenuShapeColorHot(), md = a->MenuShapeColorDown(),
                 mdis = a->MenuShapeColorDisabled();
    const bool global = FUseGlobalColor;
    FUseGlobalColor = false;
    a->AssignColors(&defaults);
    FUseGlobalColor = global;
    if (keepGlyphColours) {
      a->SetMenuShapeColor(m);
      a->SetMenuShapeColorHot(mh);
      a->SetMenuShapeColorDown(md);
      a->SetMenuShapeColorDisabled(mdis);
      a->SetBorderColor(TColor(0x00A1481F));
      a->SetBorderColorDown(TColor(0x00A1481F));
      a->SetInnerBorderColor(TColor(0x00E58744));
      a->SetInnerBorderColorHot(TColor(0x00F3A155));
      a->SetInnerBorderColorDown(TColor(0x00E58744));
      a->SetColorTo(TColor(0x00B26028));
      a->SetColor(TColor(0x00DA7D3E));
      a->SetColorHot(TColor(0x00DD7E43));
      a->SetColorHotTo(TColor(0x00BC6732));
      a->SetColorDown(TColor(0x00DA7D3E));
      a->SetColorDownTo(TColor(0x00B26028));
    }
    // The controls in the frame get the button's control colour, not one from its appearance.
    const TColor own = Color();
    ForFrameControls([own](IWinStyle* ws) { ws->SetWinColor(own); });
  }
  Invalidate();
}

// Passes a style change on to the menu and to the frame's controls. The bounds set here replace
// those from InitializeStyle, so AWin7 decides the size and position in the end, for a custom
// shape too.
void TAdvCustomShapeButton::ChangeStyle(bool AWin7, Integer AStyle) {
  InitializeStyle();
  if (AWin7)
    SetBounds(0, GetCaptionOffset() + 3, 55, 24);
  else
    SetBounds(5, 6, 45, 45);
  Invalidate();
  if (FAdvPreviewMenu) FAdvPreviewMenu->ChangeStyle(AWin7, AStyle);
  ForFrameControls([=](IWinStyle* ws) { ws->ChangeStyle(AWin7, AStyle); });
}

// Moves whatever is open along with the button. UpdateFramePosition checks for itself whether its
// window shows; the preview menu is moved here and keeps its size.
void TAdvCustomShapeButton::UpdateMenuPosition() {
  UpdateFramePosition();
  if (!FAdvPreviewMenu || !FAdvPreviewMenu->IsMenuVisible()) return;
  Integer x = 0, y = 0;
  MenuPosition(x, y);
  auto* w = FAdvPreviewMenu->PreviewMenuWindow();
  w->SetBounds(x, y, w->Width(), w->Height());
}

void TAdvCustomShapeButton::HideMenu() { HideFrame(); }

void TAdvCustomShapeButton::SetAeroVista(bool Value) {
  // Glass is never switched on in the designer, but switching it off is allowed there.
  if (Value == FIsAeroVista || (Value && ComponentState().Contains(csDesigning))) return;
  FIsAeroVista = Value;
  // Double buffering and glass exclude each other here, so one follows the opposite of the other.
  SetDoubleBuffered(!Value);
  Invalidate();
}

// Switches to the tones look and remembers the glass setting for the way back. The setting is
// saved on the first entry only: a second call, as when one tones style follows the other, would
// save the false written here.
void TAdvCustomShapeButton::EnterTones() {
  if (!FItones) {
    FItones = true;
    FOldAeroVista = FIsAeroVista;
    SetAeroVista(false);
    SetDoubleBuffered(true);
  }
  // Made outside the test above, because UpdateButtonColor may have freed it while tones were on.
  if (!FMetroAppearance) FMetroAppearance = std::make_unique<TAdvShapeButtonAppearance>(this);
}

// Goes back to the classic look. The style and colours are set again even if tones were off. The
// tones appearance stays allocated, but UsedAppearance ignores it once FItones is false.
void TAdvCustomShapeButton::LeaveTones() {
  FOffice2013 = false;
  if (FItones) {
    FItones = false;
    SetAeroVista(FOldAeroVista);
  }
  InitializeStyle();
  InitializeColors();
}

// All tones styles use the same tab of 55 by 24, set 3 below the pager's caption: a caption 30
// high puts it at 33, a hidden one at 3.
void TAdvCustomShapeButton::TonesBounds() {
  Integer h = 0;
  if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent()))
    if (pager->Caption()->Visible()) h = pager->Caption()->Height();
  SetBounds(0, h + 3, 55, 24);
}

// Applies to a button in a ribbon pager; anywhere else the message has no effect. While the tones
// are empty, the current look is kept.
void TAdvCustomShapeButton::ApplyMetroTones(bool On) {
  if (!dynamic_cast<TAdvToolBarPager*>(Parent())) return;
  if (!On) {
    LeaveTones();
    return;
  }
  FOffice2013 = false;
  const TColorTones& t = MetroTones();
  if (IsEmptyTones(t)) return;
  EnterTones();
  auto* m = FMetroAppearance.get();
  m->SetShape(shapebutton::bsRectangle);
  // A metro button shows the menu glyph and no picture, which also means no caption, since
  // DrawButton leaves it out when the glyph is on.
  m->SetShowMenuShape(true);
  m->SetColor(t.Background.BrushColor);
  m->SetColorMirror(t.Background.BrushColor);
  // Tones are flat. The fill reads just the main colour of each state, so the gradient ends are
  // set to clNone.
  m->SetColorTo(clNone);
  m->SetColorMirrorTo(clNone);
  m->SetBorderColor(clNone);
  m->SetColorHot(t.Hover.BrushColor);
  m->SetColorHotMirror(t.Hover.BrushColor);
  m->SetColorHotTo(clNone);
  m->SetColorHotMirrorTo(clNone);
  m->SetBorderColorHot(t.Hover.BorderColor);
  m->SetMenuShapeColor(t.Selected.TextColor);
  m->SetMenuShapeColorDown(t.Selected.TextColor);
  m->SetMenuShapeColorHot(t.Hover.TextColor);
  m->SetColorDown(t.Selected.BrushColor);
  m->SetColorDownMirror(t.Selected.BrushColor);
  m->SetColorDownTo(clNone);
  m->SetColorDownMirrorTo(clNone);
  m->SetBorderColorDown(t.Selected.BorderColor);
  m->SetShowPicture(false);
  TonesBounds();
}

// Like the metro tones, but the button shows its caption instead of the glyph and is filled at
// rest. FOffice2013 also makes ShowMenu prefer the frame to the preview menu.
void TAdvCustomShapeButton::ApplyOffice2013Tones(bool On) {
  if (!dynamic_cast<TAdvToolBarPager*>(Parent())) return;
  if (!On) {
    LeaveTones();
    return;
  }
  FOffice2013 = true;
  const TColorTones& t = Office2013Tones();
  if (IsEmptyTones(t)) return;
  EnterTones();
  auto* m = FMetroAppearance.get();
  m->SetShape(shapebutton::bsRectangle);
  m->SetShowMenuShape(false);
  m->SetColor(t.Background.BrushColor);
  m->SetColorMirror(t.Background.BrushColor);
  m->SetColorTo(clNone);
  m->SetColorMirrorTo(clNone);
  m->SetBorderColor(clNone);
  m->SetColorHot(t.Hover.BrushColor);
  m->SetColorHotMirror(t.Hover.BrushColor);
  m->SetColorHotTo(clNone);
  m->SetColorHotMirrorTo(clNone);
  m->SetBorderColorHot(t.Hover.BorderColor);
  m->SetMenuShapeColor(t.Selected.TextColor);
  m->SetMenuShapeColorDown(t.Selected.TextColor);
  m->SetMenuShapeColorHot(t.Hover.TextColor);
  m->SetColorDown(t.Selected.BrushColor);
  m->SetColorDownMirror(t.Selected.BrushColor);
  m->SetColorDownTo(t.Selected.BrushColor);
  m->SetColorDownMirrorTo(t.Selected.BrushColor);
  m->SetBorderColorDown(t.Selected.BorderColor);
  m->SetShowPicture(false);
  auto* a = FAppearance.get();
  a->SetColorDown(t.Selected.BrushColor);
  a->SetColorDownTo(t.Selected.BrushColor);
  a->SetColorDownMirror(t.Selected.BrushColor);
  a->SetColorDownMirrorTo(t.Selected.BrushColor);
  a->SetBorderColorDown(t.Selected.BrushColor);
  // Needed on this appearance as well: with UseGlobalColor on, DrawButton reads it instead of the
  // tones, and a glyph left on there would suppress the caption.
  a->SetShowMenuShape(false);
  // The caption lies on the background tone, so it takes the text colour that goes with it.
  Font()->SetColor(t.Background.TextColor);
  TonesBounds();
}

// Derives the colours of the normal, hot and pressed states from one colour, and does nothing
// unless UseGlobalColor is on. For a grey of 100 the border becomes 60, the inner border 162, the
// face 147 and the hot face 158. The disabled colours are not touched.
void TAdvCustomShapeButton::UpdateButtonColor(TColor AColor) {
  if (!FUseGlobalColor) return;
  // The setters called below may lead back here, and the flag stops that. It is one flag for all
  // buttons, which is enough because controls are used from a single thread.
  static bool busy = false;
  if (busy) return;
  busy = true;
  // Without the tones appearance, UsedAppearance falls back to the colours derived here.
  FMetroAppearance.reset();
  auto* a = FAppearance.get();
  a->SetShape(shapebutton::bsRectangle);
  a->SetBorderColor(shapebutton::DarkenColor(AColor, 40));
  a->SetInnerBorderColor(LightenColor(AColor, 40));
  // Written to the field directly, since SetColor would start a new derivation.
  a->FColor = LightenColor(AColor, 30);
  a->SetColorTo(LightenColor(AColor, 10));
  a->SetColorMirror(AColor);
  a->SetColorMirrorTo(AColor);
  // The hot and pressed colours build on the normal ones just set, so these lines must stay after
  // them.
  a->SetBorderColorHot(LightenColor(a->BorderColor(), 10));
  a->SetInnerBorderColorHot(LightenColor(a->InnerBorderColor(), 10));
  a->SetColorHot(LightenColor(a->Color(), 10));
  a->SetColorHotTo(LightenColor(a->ColorTo(), 10));
  a->SetColorHotMirror(LightenColor(a->ColorMirror(), 10));
  a->SetColorHotMirrorTo(LightenColor(a->ColorMirrorTo(), 10));
  a->SetBorderColorDown(a->BorderColor());
  a->SetInnerBorderColorDown(a->InnerBorderColor());
  a->SetColorDown(a->Color());
  a->SetColorDownTo(a->ColorTo());
  a->SetColorDownMirror(a->ColorMirror());
  a->SetColorDownMirrorTo(a->ColorMirrorTo());
  busy = false;
  // The frame's controls get the colour as it was given, not a lightened one.
  ForFrameControls([AColor](IWinStyle* ws) { ws->SetWinColor(AColor); });
  Invalidate();
}

// ---- Action link --------------------------------------------------------------------------------------

namespace {
// Null when the client is another kind of control; the link tests below treat that as not linked.
TAdvCustomShapeButton* ShapeOf(TControl* C) { return dynamic_cast<TAdvCustomShapeButton*>(C); }
}  // namespace

// The link holds while button and action agree. Once the button's state is set apart from the
// action's, later changes of the action no longer overwrite it.
bool TAdvShapeButtonActionLink::IsCheckedLinked() {
  auto* a = dynamic_cast<TCustomAction*>(FAction);
  auto* b = ShapeOf(FClient);
  return TActionLink::IsCheckedLinked() && a && b && b->Down() == a->Checked();
}

bool TAdvShapeButtonActionLink::IsGroupIndexLinked() {
  auto* a = dynamic_cast<TCustomAction*>(FAction);
  auto* b = ShapeOf(FClient);
  return TActionLink::IsGroupIndexLinked() && a && b && b->GroupIndex() == a->GroupIndex();
}

void TAdvShapeButtonActionLink::SetChecked(bool Value) {
  // The test also proves that the client is a shape button, so the pointer needs no check of its
  // own.
  if (IsCheckedLinked()) ShapeOf(FClient)->SetDown(Value);
}

void TAdvShapeButtonActionLink::SetGroupIndex(Integer Value) {
  if (IsGroupIndexLinked()) ShapeOf(FClient)->SetGroupIndex(Value);
}

// Hands back a factory, not an object, so that the control can create its link when an action is
// assigned.
TControl::TControlActionLinkClass TAdvCustomShapeButton::GetActionLinkClass() const {
  return [](TControl* Client) -> std::unique_ptr<TControlActionLink> {
    return std::make_unique<TAdvShapeButtonActionLink>(Client);
  };
}

// With CheckDefaults set, a group index already given to the button is kept, and just a 0 is
// replaced by the action's.
void TAdvCustomShapeButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TCustomControl::ActionChange(Sender, CheckDefaults);
  if (auto* a = dynamic_cast<TCustomAction*>(Sender))
    if (!CheckDefaults || FGroupIndex == 0) SetGroupIndex(a->GroupIndex());
}

// ---- Grouping ---------------------------------------------------------------------------------------

void TAdvCustomShapeButton::SetDown(bool Value) {
  // During loading the group index and style may not have been read yet, so the value is put aside
  // and Loaded applies it.
  if (ComponentState().Contains(csLoading)) {
    FInitialDown = Value;
    return;
  }
  // A plain button outside any group cannot latch, so a request to go down is turned into up.
  if (FGroupIndex == 0 && FStyle == tasButton) Value = false;
  // A check button outside any group switches freely, with no other button to tell.
  if (FStyle == tasCheck && FGroupIndex == 0) {
    FDown = Value;
    FState = Value ? absDown : absUp;
    Invalidate();
    return;
  }
  if (Value == FDown) return;
  if (FDown && !FAllowAllUp) return;  // the last one of a group stays down
  FDown = Value;
  if (Value) {
    if (FState == absUp) Invalidate();
    FState = absExclusive;
    // Tells the siblings after this button is down. They read its Down state from the message and
    // lift themselves.
    NotifyGroup();
  } else {
    FState = absUp;
  }
  Invalidate();
}

// The new group is told at once, so that its members can compare states and take over this
// button's AllowAllUp.
void TAdvCustomShapeButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  NotifyGroup();
}

void TAdvCustomShapeButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  NotifyGroup();
}

void TAdvCustomShapeButton::SetStyle(TAdvToolButtonStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

// Broadcasts to the parent's controls, so a group reaches as far as one parent. Index 0 means no
// group. The message comes back to this button as well, and WndProc ignores it there.
void TAdvCustomShapeButton::NotifyGroup() {
  if (FGroupIndex == 0 || !Parent()) return;
  TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(this), 0};
  Parent()->Broadcast(m);
}

// The inherited call ends the loading state and must come first, or SetDown would merely store the
// value again.
void TAdvCustomShapeButton::Loaded() {
  TCustomControl::Loaded();
  if (FInitialDown != FDown) SetDown(FInitialDown);
}

// ---- Key tip ----------------------------------------------------------------------------------------

void TAdvCustomShapeButton::ShowShortCutHint() {
  if (!Parent()) return;
  if (!FShortCutHint) {
    FShortCutHint = CreateObject<TShortCutHintWindow>(this);
    FShortCutHint->FreeNotification(this);
    FShortCutHint->SetVisible(false);
    FShortCutHint->SetColor(clWhite);
    // The tip's second gradient colour comes from the pager's styler if there is one; otherwise it
    // is a light grey.
    TColor to = TColor(0x00C0C0C0);
    if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent()))
      if (pager->ToolBarStyler()) to = pager->ToolBarStyler()->GlowButtonAppearance()->Color();
    FShortCutHint->SetColorTo(to);
  }
  FShortCutHint->SetCaption(FShortCutHintText);
  // The text is measured on a bitmap's canvas with the tip's font, so the tip needs no painting
  // first. The margins are 6 across and 4 down in total.
  TBitmap probe;
  probe.Canvas()->SetFont(FShortCutHint->Font());
  const TSize ext = probe.Canvas()->TextExtent(FShortCutHintText);
  FShortCutHint->SetBounds(FShortCutHint->Left(), FShortCutHint->Top(), ext.cx + 6, ext.cy + 4);
  const TPoint o = ClientToScreen(Point(0, 0));
  const Integer w = FShortCutHint->Width(), h = FShortCutHint->Height();
  Integer l = FShortCutHint->Left(), t = FShortCutHint->Top();
  // The tip straddles the chosen edge, half on the button and half outside. With shpBottom, a tip
  // 15 wide on a button 55 wide starts 20 from its left, and its middle lies on the lower edge. An
  // unlisted position leaves the tip where it was.
  switch (FShortCutHintPos) {
    case shpLeft: l = o.X - w / 2; t = o.Y + (Height() - h) / 2; break;
    case shpTop: l = o.X + (Width() - w) / 2; t = o.Y - h / 2; break;
    case shpRight: l = o.X + Width() - w / 2; t = o.Y + (Height() - h) / 2; break;
    case shpBottom: l = o.X + (Width() - w) / 2; t = o.Y + Height() - h / 2; break;
    case shpCenter: l = o.X + (Width() - w) / 2; t = o.Y + (Height() - h) / 2; break;
    default: break;
  }
  FShortCutHint->SetBounds(l, t, w, h);
  FShortCutHint->SetVisible(true);
  // Puts the tip above menus and other topmost windows without activating it, so focus and
  // keyboard input stay where they are.
  SetWindowPos(FShortCutHint->Handle(), HWND_TOPMOST, l, t, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  FShortCutHint->Invalidate();
}

void TAdvCustomShapeButton::HideShortCutHint() {
  if (!FShortCutHint) return;
  FShortCutHint->SetVisible(false);
  FreeObject(FShortCutHint);
  FShortCutHint = nullptr;
}

// ---- Input ------------------------------------------------------------------------------------------

void TAdvCustomShapeButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || ComponentState().Contains(csDesigning)) return;
  FMouseDownInControl = true;
  FMouseInControl = true;
  FState = absDown;
  Invalidate();
}

void TAdvCustomShapeButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Read before the flag is cleared. A release whose press began elsewhere, or was cancelled by a
  // double click, then toggles nothing.
  const bool wasPressed = FMouseDownInControl;
  FMouseDownInControl = false;
  const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  if (Button == mbLeft && wasPressed) {
    // In a group, a release inside toggles the button under the rules of SetDown. A release
    // outside gives a latched button its latched state back, since MouseDown had replaced it.
    if (FGroupIndex != 0) {
      if (inside) SetDown(!FDown);
      else if (FDown) FState = absExclusive;
    } else {
      // A check button with an action is not toggled here, so that the state comes from the action
      // and is not switched twice.
      if (FStyle == tasCheck && inside && !Action()) SetDown(!FDown);
    }
  }
  // The pressed state stays while the button is latched or its menu is open or pending; otherwise
  // the release ends it.
  if (!FDown && !FMenuBeingShown && !(FAdvPreviewMenu && FAdvPreviewMenu->IsMenuVisible())) FState = absUp;
  Invalidate();
  RefreshMouseTracking();
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TAdvCustomShapeButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Asks for the cursor's target only while the button is neither hot nor pressed, which is when
  // an enter message may have been missed.
  if (!FMouseDownInControl && !FMouseInControl) RefreshMouseTracking();
}

void TAdvCustomShapeButton::RefreshMouseTracking() {
  if (ComponentState().Contains(csDesigning)) return;
  // The hot look follows the cursor also when the mouse's enter and leave
  // were lost to a menu or a drag.
  POINT p{0, 0};
  if (!GetCursorPos(&p)) return;
  // Looks for the control that really lies under the cursor, so a button covered by another window
  // does not turn hot.
  const bool over = FindDragTarget(Point(p.x, p.y), true) == this;
  // Sent as messages and not set as flags, so that the timer, the pager and the events follow as
  // with a real enter or leave.
  if (over && !FMouseInControl) Perform(CM_MOUSEENTER, 0, 0);
  else if (!over && FMouseInControl) Perform(CM_MOUSELEAVE, 0, 0);
}

// Works in two stages. The switch takes messages that must be seen, or stopped, before the
// inherited handling. The chain after it reacts to messages once the base class has dealt with
// them; some of these have numbers fixed at run time and could not be case labels.
void TAdvCustomShapeButton::WndProc(TMessage& Message) {
  const auto& msgs = ToolBarMessages();
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      if (!ComponentState().Contains(csDesigning)) {
        FMouseInControl = true;
        if (Enabled()) {
          Invalidate();
          if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent())) pager->ShapeButtonRefreshed();
        }
        // Starts the cursor check that clears the hot look if no leave message follows.
        FUnHotTimer->SetEnabled(true);
        Fire(OnMouseEnter, this);
      }
      break;
    case CM_MOUSELEAVE:
      FUnHotTimer->SetEnabled(false);
      FMouseInControl = false;
      if (Enabled()) {
        Invalidate();
        if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Parent())) pager->ShapeButtonRefreshed();
      }
      Fire(OnMouseLeave, this);
      break;
    case WM_KEYDOWN:
      // Return and Space open the menu as a click does. FInternalClick must be set before Click,
      // which reads it, and the message ends here so that the base class does not act on the key
      // too.
      if (Message.WParam == VK_RETURN || Message.WParam == VK_SPACE) {
        FState = absDown;
        FInternalClick = true;
        Click();
        return;
      }
      break;
    case CM_DIALOGCHAR: {
      // Alt with the key tip's character opens the menu.
      const bool alt = KeyDataToShiftState(Message.LParam).Contains(ssAlt) || GetKeyState(VK_MENU) < 0;
      const String key = UpperCase(String(1, static_cast<Char>(Message.WParam)));
      // Just key tips of a single character are answered here, without regard to case. Longer
      // ones, a disabled button or one with nothing to open fall through to the inherited
      // handling.
      if (alt && !FShortCutHintText.empty() && key == UpperCase(FShortCutHintText.substr(0, 1)) &&
          FShortCutHintText.size() == 1 && Enabled() && (FAdvPreviewMenu || FFrame)) {
        RequestMenu(dynamic_cast<TAdvToolBarPager*>(Parent()) != nullptr);
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_HINTSHOW:
      // A WParam of 1 marks this as a key tip command and not an ordinary hint: an LParam of 0
      // hides the tip and 1 shows it.
      if (Message.WParam == 1) {
        if (Message.LParam == 0) HideShortCutHint();
        else if (Message.LParam == 1) ShowShortCutHint();
        Message.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONDBLCLK:
      // The second press withdraws an opening that is still waiting, since ShowMenu returns when
      // this flag is false. It also forgets the press, so that the release does not toggle.
      FCanShowMenu = false;
      FMouseDownInControl = false;
      break;
    case CM_BUTTONPRESSED: {
      // Any button of the group may send this (glow and toolbar buttons
      // too): its state is read through the group's interface only.
      IGroupButton* sender = GroupButtonOf(Message.LParam);
      if (Integer(Message.WParam) == FGroupIndex && FGroupIndex != 0 && sender &&
          sender != static_cast<IGroupButton*>(this)) {
        // Another button of the group went down, so this one comes up. The fields are written
        // directly because SetDown would refuse to release a button while AllowAllUp is false.
        if (sender->Down() && FDown) {
          FDown = false;
          FState = absUp;
          if (auto* a = dynamic_cast<TCustomAction*>(Action())) a->SetChecked(false);
          Invalidate();
        }
        // Taking over the sender's setting keeps the whole group under one rule.
        FAllowAllUp = sender->AllowAllUp();
      }
      return;
    }
    default:
      break;
  }
  TCustomControl::WndProc(Message);
  if (Message.Msg == msgs.WM_TBSETAEROVISTA) SetAeroVista(Message.WParam != 0);
  else if (Message.Msg == msgs.WM_TBSETMETRO) ApplyMetroTones(Message.WParam != 0);
  else if (Message.Msg == msgs.WM_TBSETOFFICE2013) ApplyOffice2013Tones(Message.WParam != 0);
  else if (Message.Msg == msgs.WM_TBSHOWSHORTCUTHINT && Message.WParam == 0)
    ForFrameControls([](IWinStyle* ws) { ws->HideShortCutHints(); });
  else if (Message.Msg == WM_SETTEXT || Message.Msg == CM_ENABLEDCHANGED || Message.Msg == CM_FOCUSCHANGED)
    Invalidate();
  else if (Message.Msg == SBDrawImageMessage())
    DrawButtonImage(Canvas());
  else if (Message.Msg == WM_SHAPEBUTTONDRAWSHAPE) {
    // Paints the face and then the image on top of it, without the parent's background that Paint
    // would put behind them.
    DrawShape(Canvas(), MakeGPRectF(0, 0, Single(Width() - 1), Single(Height() - 1)));
    DrawButtonImage(Canvas());
  }
}

UINT TAdvCustomShapeButton::SBDrawImageMessage() {
  // Registered once and kept. The system returns the same number for the same name, so senders
  // elsewhere can look it up by the string.
  static const UINT message = RegisterWindowMessage(u"SBDRAWIMAGE");
  return message;
}

// ---- Published properties ----------------------------------------------------------------------
// The ribbon looks the application button's key tip up by name.
namespace {
using TSB = TAdvCustomShapeButton;
const auto shapeButtonProps = TPublished<TAdvCustomShapeButton>()
                                  .Str(u"ShortCutHint", &TSB::ShortCutHint, &TSB::SetShortCutHint);
}  // namespace
