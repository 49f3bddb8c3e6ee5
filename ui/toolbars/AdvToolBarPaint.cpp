// How a toolbar paints itself: caption band, background, bevel, drag grip,
// right handle with chevron and option arrow, corners and border, and the
// hover fade of ribbon groups.
#include <algorithm>

#include "classlib/ExtCtrls.h"
#include "platform/Gdi.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvDockPanel.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarGlow.h"

namespace {
// StartHover and the mouse handlers use this to keep the hover fade out of the form designer.
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

// GDI's LineTo leaves out the end pixel and moves the pen position there. Callers rely on both:
// the bevel code continues from the end point with a bare LineTo, and the arrows set their
// one-pixel tips separately.
void Line(TCanvas* C, Integer x1, Integer y1, Integer x2, Integer y2) {
  C->MoveTo(x1, y1);
  C->LineTo(x2, y2);
}

// The interval of the glow buttons' animation (20 ms unless switched off).
}  // namespace

// ---- Geometry --------------------------------------------------------------------

TRect TAdvCustomToolBar::GetCaptionRect() const {
  // A floating toolbar has its caption along the top whatever FShowCaption and FCaptionPosition
  // say. On a vertical toolbar cpTop means the left side and the other position the right. With a
  // client area of 200 by 60 and a caption height of 18, a bottom caption gives (0, 42, 200, 60).
  TRect r = ClientRect();
  if (FToolBarState == tsFloating) {
    r.Bottom = r.Top + FCaptionHeight;
    return r;
  }
  if (!FShowCaption) return Rect(0, 0, 0, 0);
  const Integer h = FCaptionHeight;
  if (Horizontal()) {
    if (FCaptionPosition == cpTop)
      r.Bottom = r.Top + h;
    else
      r.Top = r.Bottom - h;
  } else {
    if (FCaptionPosition == cpTop)
      r.Right = r.Left + h;
    else
      r.Left = r.Right - h;
  }
  return r;
}

// What remains of the client area once the caption is cut off on its own side. The branches must
// mirror those of GetCaptionRect, or band and background would overlap or leave a gap.
TRect TAdvCustomToolBar::GetContentRect() const {
  TRect r = ClientRect();
  const TRect c = GetCaptionRect();
  if (FToolBarState == tsFloating) {
    r.Top = c.Bottom;
  } else if (FShowCaption) {
    if (Horizontal()) {
      if (FCaptionPosition == cpBottom)
        r.Bottom = c.Top;
      else
        r.Top = c.Bottom;
    } else {
      if (FCaptionPosition == cpBottom)
        r.Right = c.Left;
      else
        r.Left = c.Right;
    }
  }
  return r;
}

// Paint chooses between the handle and the caption's option indicator by this test, and
// PaintCaptionBand and PaintBorder use it to leave the handle's space alone.
bool TAdvCustomToolBar::RightHandleShown() const {
  return FShowPopupIndicator && FShowRightHandle && FToolBarState != tsFloating && !FFullSize;
}

// A left edge of -1 means there is no indicator, which PaintCaptionBand tests for. Otherwise, with
// a right edge of 200 and a caption height of 18, the box runs from 183 to 199, before the scenic
// look takes two more pixels off the right.
TRect TAdvCustomToolBar::GetCaptionOptionRect() const {
  if (!FShowOptionIndicator || FShowRightHandle || FToolBarState == tsFloating || !FShowCaption || !Horizontal())
    return Rect(-1, -1, -1, -1);
  TRect r = GetCaptionRect();
  const Integer right = r.Right;
  r.Right = right - 1;
  r.Left = right - FCaptionHeight + 1;
  r.Top += 2;
  r.Bottom -= 1;
  if (GetScenicRibbonFlag()) r.Right -= 2;
  return r;
}

// For a horizontal toolbar of 200 by 26 with an indicator width of 14, the first step gives (186,
// 1, 201, 27). Round edges turn that into (185, 2, 199, 24), and square ones into (185, 2, 201,
// 25).
TRect TAdvCustomToolBar::GetRightHandleRect() const {
  TRect r;
  if (Horizontal())
    r = Rect(Width() - FPopupIndicatorWidth, 1, Width() + 1, Height() + 1);
  else
    r = Rect(0, Height() - FPopupIndicatorWidth, Width(), Height());
  const bool round = FCurrentToolBarStyler && FCurrentToolBarStyler->RoundEdges();
  if (round)
    r = Rect(r.Left - 1, r.Top + 1, r.Right - 2, r.Bottom - 3);
  else if (Horizontal())
    r = Rect(r.Left - 1, r.Top + 1, r.Right, r.Bottom - 2);
  else
    r = Rect(r.Left + 1, r.Top, r.Right - 1, r.Bottom - 1);
  return r;
}

// ---- Paint -----------------------------------------------------------------------

void TAdvCustomToolBar::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Works from back to front: band and background first, then buttons, grip and handle on top, and
// the border last because its corner pixels must replace what the earlier steps painted. During an
// update, or without a styler, nothing is drawn.
void TAdvCustomToolBar::Paint() {
  if (FUpdateCount > 0 || !FCurrentToolBarStyler) return;
  TCanvas* c = Canvas();
  if (FFirstRun) {
    // Cleared before the call, so a repaint caused by restoring controls does not start the
    // restore again.
    FFirstRun = false;
    if (FToolBarState == tsDocked && FCurrentDock) RestoreHiddenWhileRoom();
  }
  if (FToolBarState != tsFloating && FShowCaption) PaintCaptionBand(c);
  PaintBackground(c);
  if (FToolBarState == tsFloating) PaintFloatingCaption(c);
  DrawMDIButtons(c);
  PaintDragGrip(c);
  if (RightHandleShown())
    PaintRightHandle(c);
  else
    PaintCaptionOptionIndicator(c);
  PaintBorder(c);
}

// Colours of the caption band or the background after the hover rules: the
// hot colour blended in by the hover amount while the fade runs, the hot
// colour outright while hot or while key tips are active.
TColor TAdvCustomToolBar::HoverColor(TColor Normal, TColor Hot) const {
  // A hot colour of clNone means that this colour has no hover look.
  if (Hot == clNone) return Normal;
  // There is nothing to blend with when the normal colour is clNone, so the hot one is used
  // outright. Once HoverTick or StartHover drops the timer, this branch is skipped and FHot
  // decides, which is why the fade must end close to the colour that FHot selects.
  if (FTimer && !FActive) return Normal == clNone ? Hot : BlendColors(Hot, Normal, FStepHover);
  if (FHot || (FActive && Enabled() && OnRibbonParent())) return Hot;
  return Normal;
}

// Null means that the ordinary colours apply. PagerUsesTones must be true only while
// EffectivePager returns a pager, since the result is used unchecked.
TToolBarAppearance* TAdvCustomToolBar::PagerTonesLook() const {
  if (!PagerUsesTones()) return nullptr;
  return EffectivePager()->PagerToolBarAppearance();
}

// Null tells the callers to fall back on the styler's colours. A floating toolbar counts as having
// no page, so it does not take a tab group's look.
TGroupAppearance* TAdvCustomToolBar::TabGroupLook() const {
  TWinControl* page = FToolBarState == tsFloating ? nullptr : EffectivePage();
  IToolBarPager* pager = page ? EffectivePager() : nullptr;
  return pager ? pager->ActiveTabGroupAppearance(page) : nullptr;
}

void TAdvCustomToolBar::PaintCaptionBand(TCanvas* C) {
  TGroupAppearance* group = TabGroupLook();
  TCaptionAppearance* a = group ? group->CaptionAppearance() : FCurrentToolBarStyler->CaptionAppearance();
  TColor color = HoverColor(a->CaptionColor(), a->CaptionColorHot());
  TColor colorTo = HoverColor(a->CaptionColorTo(), a->CaptionColorHotTo());
  TColor border = HoverColor(a->CaptionBorderColor(), a->CaptionBorderColorHot());
  TColor text = HoverColor(a->CaptionTextColor(), a->CaptionTextColorHot());
  // Under the pager's colour tones the band is one flat colour, hot or not.
  if (TToolBarAppearance* t = PagerTonesLook()) {
    color = colorTo = t->Color()->Color();
    text = EffectivePager()->PagerToolBarCaptionTextColor();
    border = clNone;
  }
  const TRect r = GetCaptionRect();
  // Two colours give a gradient, the first alone a flat fill, and a first colour of clNone leaves
  // the band unfilled.
  if (color != clNone && colorTo != clNone) {
    FillStepGradient(C, color, colorTo, 80, r, false);
  } else if (color != clNone) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(color);
    C->Pen()->SetColor(color);
    C->Rectangle(r);
  }
  if (border != clNone) {
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(border);
    C->Rectangle(r);
  }
  if (FCaption.empty()) return;
  const bool grip = DragGripPainted();
  TRect t = r;
  // The text starts 3 pixels in, or 3 pixels after the grip when DragGripPainted says that one
  // will be drawn there later.
  const Integer start = grip ? FDragGripWidth + 3 : 3;
  const Integer handle = RightHandleShown() ? FPopupIndicatorWidth + 2 : 0;
  C->SetFont(FCurrentToolBarStyler->CaptionFont());
  C->Font()->SetColor(text);
  C->Brush()->SetStyle(bsClear);
  if (Horizontal()) {
    t.Left += start;
    t.Right -= handle;
    const TRect opt = GetCaptionOptionRect();
    // The text stops where the option indicator begins; the test skips the -1 rectangle, which
    // would otherwise squeeze the text to nothing.
    if (opt.Left >= 0) t.Right = std::min(t.Right, opt.Left);
    // DT_VCENTER has an effect only together with DT_SINGLELINE. A caption that is too long ends
    // in an ellipsis, while FCaption itself stays as it is.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    if (FCaptionAlignment == taRightJustify)
      format |= DT_RIGHT;
    else if (FCaptionAlignment == taCenter)
      format |= DT_CENTER;
    // DrawText works on the raw device context, past the canvas, so the canvas state has to be in
    // place before the call.
    C->RequireState(false, true, true);
    ::DrawText(C->Handle(), FCaption.c_str(), Integer(FCaption.size()), &t, format);
    LastCaptionRect = t;
  } else {
    t.Top += start;
    t.Bottom -= handle;
    TFont turned;
    turned.Assign(C->Font());
    // Orientation counts tenths of a degree, counterclockwise when positive. At -2700 the text
    // reads upwards on a toolbar docked left, and at -900 it reads downwards.
    turned.SetOrientation(FPosition == daLeft ? -2700 : -900);
    C->SetFont(&turned);
    const Integer w = C->TextWidth(FCaption);
    Integer y = 0;
    const bool left = FPosition == daLeft;
    // On the left the text starts at its lower end, so y is the bottom of the text there and the
    // top elsewhere. Centred between 3 and 103 with a width of 40, y is 73 on the left and the
    // text runs up to 33; on the right it starts at 33 and runs down to 73.
    switch (FCaptionAlignment) {
      case taLeftJustify:
        y = left ? t.Bottom - 2 : t.Top;
        break;
      case taRightJustify:
        y = left ? t.Top + w + 2 : t.Bottom - w - 5;
        break;
      case taCenter:
        y = left ? t.Bottom - (t.Bottom - t.Top - w) / 2 : t.Top + (t.Bottom - t.Top - w) / 2;
        break;
    }
    DrawVerticalHotkeyText(C, FCaption, Point(left ? r.Left : r.Right, y));
    LastCaptionRect = t;
  }
}

// The colours are settled in layers, each overriding the one before: styler, full-size dock
// colours, tab group, hover, and the pager's tones. Only then is the face filled, followed by the
// picture and the bevel. Moving a layer changes which look wins.
void TAdvCustomToolBar::PaintBackground(TCanvas* C) {
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  TRect r = GetContentRect();
  r.Right += 1;
  r.Bottom += 1;
  const bool ribbon = OnRibbonParent();
  TVistaGradientBackground* normal = s->Color();
  TVistaGradientBackground* hot = s->ColorHot();
  TColor color = ribbon ? normal->Mirror()->Color() : normal->Color();
  TColor colorTo = ribbon ? normal->Mirror()->ColorTo() : normal->ColorTo();
  TColor mirror = normal->Mirror()->ColorMirror();
  TColor mirrorTo = normal->Mirror()->ColorMirrorTo();
  const TColor hotColor = ribbon ? hot->Mirror()->Color() : hot->Color();
  const TColor hotColorTo = ribbon ? hot->Mirror()->ColorTo() : hot->ColorTo();
  Integer steps = normal->Steps();
  bool horizontalBands = normal->Direction() == AdvToolBar::gdHorizontal;
  // A vertical toolbar turns the gradient by a quarter so that it keeps running the same way
  // relative to the bar, unless the styler comes from the parent.
  if (!Horizontal() && !FParentStyler) horizontalBands = !horizontalBands;
  if (FFullSize) {
    steps = 256;
    color = s->DockColor()->Color();
    colorTo = FToolBarState == tsFloating ? color : s->DockColor()->ColorTo();
    horizontalBands = s->DockColor()->Direction() == AdvToolBar::gdHorizontal;
  }
  // A page in a tab group takes the group's toolbar colours.
  TColor groupHotColor = hotColor, groupHotColorTo = hotColorTo;
  Integer hotSteps = hot->Steps();
  if (TGroupAppearance* group = TabGroupLook()) {
    TToolBarAppearance* t = group->ToolBarAppearance();
    color = t->Color()->Color();
    colorTo = t->Color()->ColorTo();
    steps = t->Color()->Steps();
    horizontalBands = t->Color()->Direction() == AdvToolBar::gdHorizontal;
    groupHotColor = t->ColorHot()->Color();
    groupHotColorTo = t->ColorHot()->ColorTo();
    hotSteps = t->ColorHot()->Steps();
  }
  if (groupHotColor != clNone) {
    // Only the running fade borrows the hot step count; a steady hot face keeps the count chosen
    // above.
    if (FTimer && !FActive) steps = hotSteps;
    color = HoverColor(color, groupHotColor);
    colorTo = HoverColor(colorTo, groupHotColorTo);
    mirror = HoverColor(mirror, hot->Mirror()->ColorMirror());
    mirrorTo = HoverColor(mirrorTo, hot->Mirror()->ColorMirrorTo());
  }
  // Under the pager's colour tones a docked toolbar is flat, without mirror.
  if (TToolBarAppearance* t = PagerTonesLook(); t && FToolBarState != tsFloating) {
    color = t->Color()->Color();
    colorTo = t->Color()->ColorTo();
    mirror = mirrorTo = clNone;
  }
  // A transparent styler suppresses the fill and the picture, but the bevel below is still drawn.
  if (!s->Transparent()) {
    if (colorTo == clNone) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(color);
      C->Pen()->SetColor(color);
      C->Rectangle(r);
    } else if (ribbon && EffectivePage() && !TabGroupLook()) {
      // With the caption at the bottom the band shrinks as the toolbar sits lower on its page: Top
      // 4 gives 18, and from Top 22 on it is 0.
      const Integer band = FCaptionPosition == cpBottom ? std::max(0, 22 - Top()) : 0;
      LastMirrorBand = band;
      DrawMirrorGradientFrame(C, r, band, color, colorTo, mirror, mirrorTo, clNone, BackgroundCornerRadius());
    } else if (FToolBarState == tsFloating && FFloatingRows > 1) {
      // Each floating row gets a gradient of its own, as if it were a docked bar, and the last one
      // is cut at the bottom. FSizeAtDock must be above zero here, or y would not advance.
      for (Integer y = r.Top; y < r.Bottom; y += FSizeAtDock)
        FillStepGradient(C, color, colorTo, steps, Rect(r.Left, y, r.Right, std::min(r.Bottom, y + FSizeAtDock)),
                         horizontalBands);
    } else {
      FillStepGradient(C, color, colorTo, steps, r, horizontalBands);
    }
    TBitmap* pic = s->BackGround();
    // The emptiness test also protects the tiling loops, which step by the picture's size and
    // would not advance with a size of zero.
    if (pic && !pic->Empty()) {
      switch (s->BackGroundDisplay()) {
        case bdTile:
          for (Integer y = 0; y < Height() - 1; y += pic->Height())
            for (Integer x = 0; x < Width() - 1; x += pic->Width()) C->Draw(x, y, pic);
          break;
        case bdCenter:
          // Centring and tiling are measured over the whole client area, caption included, while
          // stretching stays inside the content rectangle.
          C->Draw((Width() - pic->Width()) / 2, (Height() - pic->Height()) / 2, pic);
          break;
        case bdStretch:
          C->StretchDraw(Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2), pic);
          break;
      }
    }
  }
  if (s->UseBevel() && FToolBarState != tsFloating) {
    const TColor shadow = clBtnShadow, white = TColor(0xFFFFFF);
    const Integer W = Width(), H = Height();
    // Lowered means dark at the top and left and white at the bottom and right; raised swaps the
    // two, and bvSpace is drawn like raised.
    if (s->Bevel() == bvLowered) {
      C->Pen()->SetColor(shadow);
      Line(C, 1, H, 1, 1);
      C->LineTo(W, 1);
      C->Pen()->SetColor(white);
      Line(C, W - 1, 1, W - 1, H - 1);
      C->LineTo(1, H - 1);
    } else if (s->Bevel() == bvRaised || s->Bevel() == bvSpace) {
      C->Pen()->SetColor(white);
      Line(C, 0, H, 0, 0);
      C->LineTo(W, 0);
      C->Pen()->SetColor(shadow);
      Line(C, W - 1, 0, W - 1, H - 1);
      C->LineTo(0, H - 1);
    }
  }
}

// PaintCaptionBand asks this too, so the room left for the grip and the grip itself cannot
// disagree.
bool TAdvCustomToolBar::DragGripPainted() const {
  return FToolBarState != tsFloating && !OnRibbonParent() && !FHideDragGrip && DragGripStyle() != dsNone;
}

void TAdvCustomToolBar::PaintDragGrip(TCanvas* C) {
  if (!DragGripPainted()) return;
  const bool horz = Horizontal();
  // The grip is a strip at the left end of a horizontal toolbar and along the top of a vertical
  // one.
  const TRect g = horz ? Rect(1, 1, FDragGripWidth, Height()) : Rect(1, 1, Width(), FDragGripWidth);
  TBitmap* image = FCurrentToolBarStyler->DragGripImage();
  // A styler's image replaces the drawn grip altogether, whatever the grip style.
  if (image && !image->Empty()) {
    C->StretchDraw(g, image);
    return;
  }
  const Integer L = g.Left, T = g.Top, R = g.Right, B = g.Bottom;
  // A two-pixel white square goes down first and a dark one overlaps it one pixel up and to the
  // left, so the white shows as a highlight at the lower right.
  auto dot = [&](Integer x, Integer y) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(TColor(0xFFFFFF));
    C->FillRect(Rect(x + 1, y + 1, x + 3, y + 3));
    C->Brush()->SetColor(clBtnShadow);
    C->FillRect(Rect(x, y, x + 2, y + 2));
  };
  switch (DragGripStyle()) {
    case dsDots: {
      // One dot per 4 pixels, with 8 kept free in total. At a height of 26 that is 18 / 4 = 4
      // dots, with tops at 5, 9, 13 and 17.
      const Integer n = ((horz ? B : R) - 8) / 4;
      for (Integer k = 0; k < n; ++k) {
        if (horz)
          dot(L + 3, T + 4 + 4 * k);
        else
          dot(L + 4 + 4 * k, T + 3);
      }
      break;
    }
    case dsSingleLine:
      if (horz)
        DrawGripLine(C, Point(L + 4, B - 4), Point(L + 4, T + 3), true, true);
      else
        DrawGripLine(C, Point(L + 3, T + 4), Point(R - 5, T + 4), true, false);
      break;
    case dsDoubleLine:
      if (horz) {
        DrawGripLine(C, Point(L + 2, B - 4), Point(L + 2, T + 3), true, true);
        DrawGripLine(C, Point(L + 5, B - 4), Point(L + 5, T + 3), true, true);
      } else {
        DrawGripLine(C, Point(L + 3, T + 2), Point(R - 5, T + 2), true, false);
        DrawGripLine(C, Point(L + 3, T + 5), Point(R - 5, T + 5), true, false);
      }
      break;
    case dsFlatDots: {
      C->Pen()->SetColor(TColor(0xA5A5A5));
      // The same 8 pixels stay free, but the short strokes repeat every 2 pixels: a height of 26
      // gives 9 of them, each 3 pixels long.
      const Integer n = ((horz ? B : R) - 8) / 2;
      for (Integer i = 0; i < n; ++i) {
        if (horz)
          Line(C, L + 2, T + 4 + 2 * i, L + 5, T + 4 + 2 * i);
        else
          Line(C, L + 4 + 2 * i, T + 2, L + 4 + 2 * i, T + 5);
      }
      break;
    }
    case dsNone:
      break;
  }
}

// Draws the face for the current state, then up to two marks: a chevron for controls without room
// and an arrow for the options.
void TAdvCustomToolBar::PaintRightHandle(TCanvas* C) {
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  AdvToolBar::TButtonAppearance* a = s->ButtonAppearance();
  const TRect r = GetRightHandleRect();
  TColor from, to, border;
  // Pressed is tested before hot, because both flags can be set while the mouse is down on the
  // handle.
  if (FDownPopupIndicator) {
    from = s->RightHandleColorDown();
    to = s->RightHandleColorDownTo();
    border = a->BorderDownColor();
  } else if (FHotPopupIndicator) {
    from = s->RightHandleColorHot();
    to = s->RightHandleColorHotTo();
    border = a->BorderHotColor();
  } else {
    from = s->RightHandleColor();
    to = s->RightHandleColorTo();
    border = a->BorderColor();
  }
  TBitmap* image = s->RightHandleImage();
  // An image stands for the complete handle, so neither the chevron nor the arrow is drawn over
  // it.
  if (image && !image->Empty()) {
    C->StretchDraw(r, image);
    return;
  }
  const bool horz = Horizontal();
  // The first 3 pixels towards the controls stay unfilled, and the square border further down
  // keeps the same gap.
  const TRect fill = horz ? Rect(r.Left + 3, r.Top, r.Right, r.Bottom) : Rect(r.Left, r.Top + 3, r.Right, r.Bottom);
  if (from != clNone && to != clNone) {
    FillStepGradient(C, from, to, 16, fill, !horz);
  } else if (from != clNone) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(from);
    C->Pen()->SetColor(from);
    C->Rectangle(fill);
  }
  const Integer L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
  // The chevron appears when controls are hidden, and also when GrowableLength reports that there
  // is still length to gain.
  const bool chevron = GrowableLength() > 0 || FLUHidedControls->Count() > 0;
  // With round edges each mark is drawn twice, in black and then in white one pixel further right
  // and down, for an engraved look. This branch returns before the square border and the plain
  // black marks.
  if (s->RoundEdges()) {
    const TColor black = clBlack, white = TColor(0xFFFFFF);
    if (chevron) {
      C->Pen()->SetColor(black);
      if (horz) {
        Line(C, R - 6, T + 5, R - 6, T + 8);
        Line(C, R - 6, T + 6, R - 4, T + 6);
        Line(C, R - 10, T + 5, R - 10, T + 8);
        Line(C, R - 10, T + 6, R - 8, T + 6);
        C->Pen()->SetColor(white);
        Line(C, R - 5, T + 7, R - 5, T + 9);
        Line(C, R - 5, T + 7, R - 3, T + 7);
        Line(C, R - 9, T + 7, R - 9, T + 9);
        Line(C, R - 9, T + 7, R - 7, T + 7);
      } else {
        Line(C, L + 5, T + 5, L + 8, T + 5);
        Line(C, L + 6, T + 5, L + 6, T + 7);
        Line(C, L + 5, T + 9, L + 8, T + 9);
        Line(C, L + 6, T + 9, L + 6, T + 11);
        C->Pen()->SetColor(white);
        Line(C, L + 7, T + 6, L + 9, T + 6);
        Line(C, L + 7, T + 6, L + 7, T + 8);
        Line(C, L + 7, T + 10, L + 9, T + 10);
        Line(C, L + 7, T + 10, L + 7, T + 12);
      }
    }
    if (FShowOptionIndicator) {
      C->Pen()->SetColor(black);
      if (horz) {
        // A bar with an arrow below it: lines of 5 and 3 pixels and a single pixel narrow to a
        // tip. On a vertical toolbar the same figure lies on its side and points right.
        Line(C, R - 9, B - 11, R - 4, B - 11);
        Line(C, R - 9, B - 8, R - 4, B - 8);
        Line(C, R - 8, B - 7, R - 5, B - 7);
        C->SetPixels(R - 7, B - 6, black);
        C->Pen()->SetColor(white);
        Line(C, R - 8, B - 10, R - 3, B - 10);
        Line(C, R - 5, B - 7, R - 3, B - 7);
        Line(C, R - 6, B - 6, R - 4, B - 6);
        C->SetPixels(R - 6, B - 5, white);
      } else {
        Line(C, R - 9, T + 5, R - 9, T + 10);
        Line(C, R - 6, T + 5, R - 6, T + 10);
        Line(C, R - 5, T + 6, R - 5, T + 9);
        C->SetPixels(R - 4, T + 7, black);
        C->Pen()->SetColor(white);
        Line(C, R - 8, T + 6, R - 8, T + 11);
        Line(C, R - 5, T + 9, R - 5, T + 11);
        Line(C, R - 4, T + 8, R - 2, T + 8);
        C->SetPixels(R - 4, T + 9, white);
      }
    }
    return;
  }
  if (border != clNone) {
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(border);
    if (horz)
      C->Rectangle(L + 3, T, R - 1, B - 1);
    else
      C->Rectangle(L, T + 3, R, B);
  }
  C->Pen()->SetColor(clBlack);
  if (chevron) {
    if (horz) {
      // Two arrowheads 2 pixels apart, pointing right on a horizontal toolbar and down on a
      // vertical one.
      Line(C, L + 8, T + 3, L + 11, T + 6);
      Line(C, L + 11, T + 6, L + 7, T + 10);
      Line(C, L + 6, T + 3, L + 9, T + 6);
      Line(C, L + 9, T + 6, L + 5, T + 10);
    } else {
      Line(C, L + 3, T + 6, L + 5, T + 8);
      Line(C, L + 5, T + 8, L + 8, T + 5);
      Line(C, L + 3, T + 8, L + 5, T + 10);
      Line(C, L + 5, T + 10, L + 8, T + 7);
    }
  }
  if (FShowOptionIndicator) {
    if (horz) {
      Line(C, R - 9, B - 9, R - 4, B - 9);
      Line(C, R - 9, B - 7, R - 4, B - 7);
      Line(C, R - 8, B - 6, R - 5, B - 6);
      C->SetPixels(R - 7, B - 5, clBlack);
    } else {
      Line(C, R - 9, T + 6, R - 9, T + 11);
      Line(C, R - 6, T + 6, R - 6, T + 11);
      Line(C, R - 5, T + 7, R - 5, T + 10);
      C->SetPixels(R - 4, T + 8, clBlack);
    }
  }
}

// Handles two separate things: it repaints the corner pixels so that the toolbar looks rounded,
// then draws the frame or the parting line. The corners come first and do not depend on the border
// colour, so they are done even when that is clNone.
void TAdvCustomToolBar::PaintBorder(TCanvas* C) {
  TCustomAdvToolBarStyler* s = FCurrentToolBarStyler;
  TGroupAppearance* group = TabGroupLook();
  TColor border = group ? HoverColor(group->ToolBarAppearance()->BorderColor(),
                                     group->ToolBarAppearance()->BorderColorHot())
                        : HoverColor(s->BorderColor(), s->BorderColorHot());
  if (TToolBarAppearance* t = PagerTonesLook(); t && FToolBarState != tsFloating) border = t->BorderColor();
  // Rounded corners: three pixels each, in the colour behind the toolbar.
  if (s->RoundEdges() && s->Bevel() == bvNone && Parent()) {
    const Integer W = Width(), H = Height(), X = Left(), Y = Top();
    // The fallback colour wherever no painted background can be read.
    const TColor plain = IsCompactWindow(Parent()) ? Color() : Parent()->Color();
    // Docked, the corners take the panel's own painted background at the
    // matching points, so a gradient panel shows through them.
    TBitmap* image = nullptr;
    if (FToolBarState == tsDocked && IsDockPanel(Parent()))
      if (auto* dock = dynamic_cast<TAdvDockPanel*>(Parent())) image = dock->GetDockImage();
    // On a ribbon page they take the page's painted pixels, so the page's
    // gradient shows through them.
    auto* page = IsRibbonPage(Parent()) ? dynamic_cast<TCustomControl*>(Parent()) : nullptr;
    // Takes a point in the parent's coordinates. A page is read from its live canvas, where a
    // pixel that cannot be read, for instance one outside the clipping region, comes back as -1
    // and is replaced by the plain colour. A point outside the dock image gets the plain colour
    // too.
    auto behind = [&](Integer px, Integer py) {
      if (page && page->HandleAllocated() && px >= 0 && py >= 0 && px < page->Width() && py < page->Height()) {
        const TColor c = page->Canvas()->Pixels(px, py);
        return c == TColor(-1) ? plain : c;
      }
      if (!image || px < 0 || py < 0 || px >= image->Width() || py >= image->Height()) return plain;
      return image->Canvas()->Pixels(px, py);
    };
    // Each corner: the corner pixel and its neighbours along the two edges,
    // with the panel points they take their colours from.
    auto corner = [&](Integer x, Integer y, Integer dx, Integer dy, TPoint a, TPoint b, TPoint c) {
      C->SetPixels(x, y, behind(a.X, a.Y));
      C->SetPixels(x + dx, y, behind(b.X, b.Y));
      C->SetPixels(x, y + dy, behind(c.X, c.Y));
    };
    // The signs of dx and dy point inwards. Here the pixels (0, 0), (1, 0) and (0, 1) are set; at
    // the bottom left dy is -1, so the third pixel lies above the corner.
    corner(0, 0, 1, 1, Point(X - 1, Y - 1), Point(X + 1, Y - 1), Point(X - 1, Y));
    corner(0, H - 1, 1, -1, Point(X - 1, Y + H), Point(X - 1, Y + H), Point(X - 1, Y + H));
    // A right handle occupies this end of the bar, so the right corners are left alone while it is
    // shown.
    if (!RightHandleShown() && FToolBarState != tsFloating && !FFullSize) {
      // A page's canvas also shows the toolbar, so the samples are taken beyond its right edge.
      // The dock image is a separate bitmap, and the points used with it may lie in columns that
      // the toolbar covers.
      if (page) {
        corner(W - 1, 0, -1, 1, Point(X + W + 1, Y), Point(X + W + 1, Y), Point(X + W + 1, Y));
        corner(W - 1, H - 1, -1, -1, Point(X + W + 1, Y + H), Point(X + W + 1, Y + H), Point(X + W + 1, Y + H));
      } else {
        corner(W - 1, 0, -1, 1, Point(X + W - 1, Y), Point(X + W - 2, Y), Point(X + W - 1, Y));
        corner(W - 1, H - 1, -1, -1, Point(X + W - 1, Y + H), Point(X + W - 2, Y + H), Point(X + W - 1, Y + H));
      }
    }
  }
  if (border == clNone || FToolBarState == tsFloating) return;
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetColor(border);
  TRect r = GetContentRect();
  r.Right += 1;
  r.Bottom += 1;
  // On a pager's page in the scenic look, or with colour tones, the groups
  // are parted by a line at the right edge instead of a frame. (The glass
  // variant needs desktop composition, which is off here.)
  const bool tones = PagerUsesTones();
  // The rectangle was widened by one pixel, so with the content reaching the client's right edge
  // the line at r.Right - 2 falls in the last visible column.
  if ((GetScenicRibbonFlag() || tones) && EffectivePage() && IsRibbonPager(EffectivePage()->Parent())) {
    if (!tones) {
      C->Pen()->SetWidth(3);
      C->Pen()->SetColor(TColor(RGB(236, 241, 250)));
      Line(C, r.Right - 3, r.Top + 5, r.Right - 3, r.Bottom - 5);
      C->Pen()->SetWidth(1);
      C->Pen()->SetColor(border);
      Line(C, r.Right - 3, r.Top + 6, r.Right - 3, r.Bottom - 6);
    } else {
      Line(C, r.Right - 2, r.Top, r.Right - 2, r.Bottom);
    }
    return;
  }
  // The square frame follows the content rectangle and leaves the caption out, while the rounded
  // one goes around the whole toolbar. A bevel forces the square frame even with round edges.
  if (!s->RoundEdges() || s->UseBevel())
    C->Rectangle(r);
  else
    C->RoundRect(0, 0, Width() - 1, Height() - 1, 6, 6);
}

// ---- Hover fade ------------------------------------------------------------------

void TAdvCustomToolBar::StartHover(Integer Step) {
  // Step gives the direction as well as the speed: positive fades in, negative fades out.
  // FStepHover is not reset, so a mouse that returns during a fade-out reverses it from the level
  // reached.
  if (!OnRibbonParent() || BeingDesigned(this)) return;
  FTimeInc = Step;
  FGlowState = gsHover;
  // The fade keeps the glow buttons' pace; without one it ends at once.
  const Integer interval = GlowAnimationPace();
  if (interval <= 0) {
    if (FTimer) {
      // The field is cleared before the timer is freed, so nothing reached from the freeing still
      // finds the old pointer.
      TTimer* t = FTimer;
      FTimer = nullptr;
      FreeObject(t);
    }
    // The same end values that HoverTick arrives at in steps of 20: 120 is the first above 100,
    // and -20 the first below 0. The next fade therefore starts from the same level with or
    // without animation.
    FStepHover = Step > 0 ? 120 : -20;
    if (FStepHover < 0) FGlowState = gsNone;
    InvalidateTransparentControls();
    return;
  }
  // A running timer is kept and only its interval is renewed, so a change of direction does not
  // restart the fade.
  if (!FTimer) {
    FTimer = CreateObject<TTimer>(this);
    FTimer->SetOnTimer([this](TObject*) { HoverTick(); });
  }
  FTimer->SetInterval(Cardinal(interval));
  Invalidate();
}

void TAdvCustomToolBar::CMMouseEnter(TMessage& Message) {
  TCustomControl::CMMouseEnter(Message);
  if (!OnRibbonParent() || BeingDesigned(this)) return;
  // Set before StartHover, because without animation the fade is over at once and the repaint goes
  // by FHot alone.
  FHot = true;
  StartHover(20);
}

void TAdvCustomToolBar::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  // Comes before the ribbon test, since the parts under the mouse must be cleared on any toolbar,
  // not just on those that fade.
  ClearMouseParts();
  if (!OnRibbonParent() || BeingDesigned(this)) return;
  FHot = false;
  StartHover(-20);
}

// One step of the fade. From -20 the level goes 0, 20, and so on up to 120, where it ends after
// seven ticks; the way back down to -20 takes seven as well.
void TAdvCustomToolBar::HoverTick() {
  FStepHover += FTimeInc;
  // Besides running out of range, the fade stops early when the styler is gone or has no hot
  // colour. The null test must stay ahead of the ColorHot call.
  const bool ended = (FStepHover > 100 && FTimeInc > 0) || (FStepHover < 0 && FTimeInc < 0) ||
                     !FCurrentToolBarStyler || FCurrentToolBarStyler->ColorHot()->Color() == clNone;
  if (ended) {
    TTimer* t = FTimer;
    // With the field empty, the repaint below no longer blends, and the next StartHover creates a
    // fresh timer.
    FTimer = nullptr;
    t->SetEnabled(false);
    FreeObject(t);  // a timer may free itself from its own tick
    // The glow state is reset only after fading out; after fading in the toolbar stays in its
    // hover state.
    if (FStepHover < 0) FGlowState = gsNone;
    Invalidate();
    return;
  }
  InvalidateTransparentControls();
  // The controls inside containers paint over the fading face: they follow
  // it at once.
  if (FStepHover > 0)
    for (Integer i = 0; i < ControlCount(); ++i)
      if (auto* box = dynamic_cast<TWinControl*>(Controls(i)); box && IsToolBarContainer(box))
        for (Integer j = 0; j < box->ControlCount(); ++j) box->Controls(j)->Repaint();
}

// Child controls that let the toolbar's face show through have to be repainted along with it, or
// they would keep the previous shade behind them.
void TAdvCustomToolBar::InvalidateTransparentControls() {
  Invalidate();
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Pos counts from 1, so a result above 0 means that the text occurs in the class name. For the
    // last test it is enough that the control publishes a Transparent property; its value is not
    // looked at.
    if (IsToolBarContainer(c) || IsGlowButton(c) || Pos(u"AdvOffice", c->ClassName()) > 0 ||
        IsPublishedProp(c, u"Transparent"))
      c->Invalidate();
    // Containers are searched one level deep, and only their glow buttons are invalidated.
    if (auto* box = dynamic_cast<TWinControl*>(c); box && IsToolBarContainer(box))
      for (Integer j = 0; j < box->ControlCount(); ++j)
        if (IsGlowButton(box->Controls(j))) box->Controls(j)->Invalidate();
  }
}
