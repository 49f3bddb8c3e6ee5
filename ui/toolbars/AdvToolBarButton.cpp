// How a toolbar button sizes and paints itself and answers the mouse: the
// automatic size, the face in its state colours with the drop-down section,
// the glyph and caption, the glyph's grey shadow, hover tracking, press and
// release, and the drop-down menu.
#include <algorithm>

#include "classlib/ActnList.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Menus.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {
// The mouse handlers return early on this, so a button on a design surface neither turns hot nor
// reacts to presses.
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

// Single-line text through the platform with the canvas's font.
void DrawTextIn(TCanvas* C, const String& S, TRect& R, UINT Format) {
  // DrawText uses whatever font is selected in the device context, so the canvas has to bring its
  // state up to date before the handle is used.
  C->RequireState(false, true, true);
  ::DrawText(C->Handle(), S.c_str(), Integer(S.size()), &R, Format);
}

// DT_CALCRECT makes DrawText adjust the rectangle instead of drawing. For a single line the right
// edge moves to fit the text, so the starting 1000 by 100 is no limit on the result. Without
// DT_NOPREFIX an ampersand marks a hotkey and adds no width of its own.
TSize MeasureCaption(TCanvas* C, const String& S) {
  TRect r = Rect(0, 0, 1000, 100);
  DrawTextIn(C, S, r, DT_CALCRECT | DT_SINGLELINE);
  return TSize{r.Right - r.Left, r.Bottom - r.Top};
}
}  // namespace

// A button that may not rotate keeps the horizontal layout even when its position is a vertical
// one. Sizing, painting and the drop-down hit test all ask here, so they agree on the direction.
bool TAdvCustomToolBarButton::IsVertical() const { return !IsHorizontalAlign(FPosition) && FCanRotate; }

// The toolbar wins over the quick access toolbar. The result is null when the button sits on
// neither, and also when the bar has no list, so callers test it.
TCustomImageList* TAdvCustomToolBarButton::ToolBarImages() const {
  if (FAdvToolBar) return FAdvToolBar->Images();
  if (auto* q = dynamic_cast<IToolBarQuickAccessToolBar*>(FAdvQuickAccessToolBar)) return q->QATImages();
  return nullptr;
}

TCustomImageList* TAdvCustomToolBarButton::ToolBarDisabledImages() const {
  if (FAdvToolBar) return FAdvToolBar->DisabledImages();
  if (auto* q = dynamic_cast<IToolBarQuickAccessToolBar*>(FAdvQuickAccessToolBar)) return q->QATDisabledImages();
  return nullptr;
}

// The quick access toolbar is asked only when there is no toolbar; a toolbar without a styler
// leads straight to the button's own appearance. CurrentLook uses the result without a null test.
AdvToolBar::TButtonAppearance* TAdvCustomToolBarButton::StylerAppearance() const {
  if (FParentStyler && FAdvToolBar && FAdvToolBar->CurrentToolBarStyler())
    return FAdvToolBar->CurrentToolBarStyler()->ButtonAppearance();
  if (FParentStyler && !FAdvToolBar)
    if (auto* q = dynamic_cast<IToolBarQuickAccessToolBar*>(FAdvQuickAccessToolBar))
      if (TCustomAdvToolBarStyler* s = q->QATStyler()) return s->ButtonAppearance();
  return FAppearance.get();
}

// An action's index replaces FImageIndex, except while painting with FForceImageIndex set and
// FImageIndex not negative. With FImageIndex 3 and an action index of 7, a forced button paints
// image 3, while AdjustSize, which passes false, gets 7. That does no harm there, because only the
// list's width and height are used.
void TAdvCustomToolBarButton::ImageSource(TCustomImageList*& List, Integer& Index, bool Painting) const {
  List = ToolBarImages();
  Index = FImageIndex;
  auto* action = dynamic_cast<TCustomAction*>(Action());
  // Action lists carry no images here: the action's index reads the toolbar's list.
  if (action && action->ActionList() && !(Painting && FForceImageIndex && FImageIndex >= 0))
    Index = action->ImageIndex();
  // Callers test the list alone: it comes back non-null only together with an index of 0 or more.
  // The upper end of the index is not checked here.
  if (!List || Index < 0) {
    List = nullptr;
    Index = -1;
  }
}

// AdjustSize and DrawGlyphAndCaption both take the font from here; if they differed, the measured
// width would not fit the painted caption. Menu buttons keep their own font even under a styler.
TFont* TAdvCustomToolBarButton::CaptionFontInUse() const {
  if (FParentStyler && FAdvToolBar && FAdvToolBar->CurrentToolBarStyler() && !IsMenuButton())
    return FAdvToolBar->CurrentToolBarStyler()->ButtonAppearance()->CaptionFont();
  return Font();
}

// ---- Automatic size --------------------------------------------------------------

void TAdvCustomToolBarButton::AdjustSize() {
  if (!Parent() || !FAutoSize) return;
  // A one-pixel bitmap supplies a canvas to measure on, so the size can be worked out outside
  // painting.
  TBitmap scratch;
  scratch.SetSize(1, 1);
  TCanvas* c = scratch.Canvas();
  c->SetFont(CaptionFontInUse());
  Integer TW = 0;
  if (FShowCaption) TW = MeasureCaption(c, Caption()).cx;
  // The line height comes from a fixed sample, not from the caption, so the button's height does
  // not change with its text and counts even when the caption is hidden.
  const Integer GH = c->TextHeight(u"gh");
  Integer IW = 0, IH = 0;
  TCustomImageList* list = nullptr;
  Integer index = -1;
  ImageSource(list, index, false);
  if (list) {
    IW = list->Width();
    IH = list->Height();
  } else {
    // The largest of the state bitmaps counts, so the button need not change size when it turns
    // hot or pressed.
    for (TBitmap* g : {FGlyph.get(), FGlyphHot.get(), FGlyphDown.get(), FGlyphChecked.get(), FGlyphDisabled.get()})
      if (!g->Empty()) {
        IW = std::max(IW, g->Width());
        IH = std::max(IH, g->Height());
      }
    const bool noGlyphs = FGlyph->Empty() && FGlyphHot->Empty() && FGlyphDown->Empty() && FGlyphChecked->Empty();
    if (noGlyphs && FPicture->Graphic() && !FPicture->Graphic()->Empty()) {
      IW = FPicture->Graphic()->Width();
      IH = FPicture->Graphic()->Height();
    }
  }
  const bool vertical = IsVertical();
  // From here on IW is the image's extent along the bar and IH the extent across it. A 16 by 24
  // image on a vertical button counts as 24 along and 16 across.
  if (vertical) std::swap(IW, IH);
  const Integer O = FOffSet;
  // L is the length along the bar and C the size across it, whichever way the button runs.
  Integer L = 0, C = 0;
  // Image and caption stand one after the other, with spacing only if both are there. With image
  // 16, spacing 4, caption 40 and offset 2, L is 60 + 4 = 64, or 68 for a horizontal button on a
  // quick access toolbar. A text height of 13 gives C = 16 + 4 = 20.
  if (FGlyphPosition == gpLeft || FGlyphPosition == gpRight) {
    if (IW > 0 && TW > 0)
      L = IW + FSpacing + TW;
    else
      L = IW > 0 ? IW : std::max(TW, 0);
    L += (!vertical && FAdvQuickAccessToolBar) ? 4 * O : 2 * O;
    C = std::max(IH, GH) + 2 * O;
  } else {
    L = std::max(IW, TW) + 2 * O;
    C = IH + FSpacing + GH + 2 * O;
  }
  // Anything shorter than 16 becomes 15, so a button with neither image nor caption can still be
  // seen and hit. The drop-down section is added afterwards: with a section of 12 such a button is
  // 27 long.
  if (L < 16) L = 15;
  if (FDropDownButton) L += FDropDownSectWidth;
  if (!vertical) {
    // The present height stays unless the bar places its controls itself, floats, or is a quick
    // access toolbar.
    Integer w = L, h = Height();
    if (FAdvToolBar) {
      const TToolBarState st = FAdvToolBar->GetToolBarState();
      if (st == tsFloating) {
        if (FCanRotate) C = std::max(C, FAdvToolBar->SizeAtDock() - 4);
      } else if (!(!FCanRotate && !FAdvToolBar->Horizontal())) {
        // The button fills the bar's height less 4 and less the bar's caption if shown: a bar 26
        // high without caption gives at least 22. A button that cannot rotate skips this on a
        // vertical bar, where the bar's height is its length.
        C = std::max(C, FAdvToolBar->Height() - 4 - (FAdvToolBar->ShowCaption() ? FAdvToolBar->CaptionHeight() : 0));
      }
      if (FAdvToolBar->AutoPositionControls() || st == tsFloating) h = C;
    } else if (FAdvQuickAccessToolBar) {
      h = C;
    }
    SetBounds(Left(), Top(), w, h);
  } else {
    Integer w = Width();
    // Turned, the size across the bar becomes the width and L the height. A button without a
    // toolbar takes the computed width too.
    if (!FAdvToolBar || FAdvToolBar->AutoPositionControls() || FAdvToolBar->GetToolBarState() == tsFloating) w = C;
    SetBounds(Left(), Top(), w, L);
  }
}

// ---- Painting --------------------------------------------------------------------

void TAdvCustomToolBarButton::Paint() {
  // Painting brings FState into line with Enabled. DrawGlyphAndCaption picks the etched caption by
  // FState alone, so this has to come before the face is drawn. Disabling also ends a press in
  // progress, so a later release does not click.
  if (!Enabled()) {
    FState = absDisabled;
    FDragging = false;
  } else if (FState == absDisabled) {
    // A button enabled again returns to the held-down state only if it belongs to a group and is
    // down.
    FState = FDown && FGroupIndex != 0 ? absExclusive : absUp;
  }
  // MouseUp leaves a check button in absUp even when it has just been switched on. FDown is what
  // counts, and the down state is restored from it here, since CurrentLook shows a check button as
  // checked only in absDown.
  if (FDown && FStyle == tasCheck) FState = absDown;
  TAdvCustomToolBarControl::Paint();
  DrawButtonFace(Canvas());
}

// The section is the strip at the button's far end: the bottom when vertical, else the right.
// FaceRect returns the rest. A horizontal button 80 wide with a section of 12 has its face from 0
// to 68 and the section from 68 to 80.
TRect TAdvCustomToolBarButton::DropSection() const {
  const TRect R = ClientRect();
  if (IsVertical()) return Rect(R.Left, R.Bottom - FDropDownSectWidth, R.Right, R.Bottom);
  return Rect(R.Right - FDropDownSectWidth, R.Top, R.Right, R.Bottom);
}

TRect TAdvCustomToolBarButton::FaceRect() const {
  TRect F = ClientRect();
  if (FDropDownButton) {
    if (IsVertical())
      F.Bottom -= FDropDownSectWidth;
    else
      F.Right -= FDropDownSectWidth;
  }
  return F;
}

// The order of the tests decides: disabled beats everything, then an open menu, checked, pressed
// and hot. The disabled and normal faces take their fill from the button's own appearance, while
// the checked, pressed and hot ones take it from the styler's.
TAdvCustomToolBarButton::TLook TAdvCustomToolBarButton::CurrentLook() const {
  AdvToolBar::TButtonAppearance* A = FAppearance.get();
  AdvToolBar::TButtonAppearance* S = StylerAppearance();
  const bool hot = FHot || FPropHot;
  TLook k;
  if (!Enabled() || FState == absDisabled) {
    k.Kind = lkDisabled;
    k.Color = FTransparent ? clNone : A->Color();
    k.ColorTo = FTransparent ? clNone : A->ColorTo();
    k.DropColor = k.Color;
    k.DropColorTo = k.ColorTo;
    k.Border = FTransparent ? clNone : A->BorderColor();
    k.Text = A->CaptionTextColor();
    k.Direction = A->GradientDirection();
    k.Glyph = FGlyphDisabled.get();
  } else if (FState == absDropDown) {
    // Only the kind is set. DrawButtonFace returns on it before it reaches the glyph and caption.
    k.Kind = lkDropping;
  } else if ((FState == absExclusive && !hot && !FMouseDownInControl) || (FStyle == tasCheck && FState == absDown)) {
    // A group button that is down looks checked only while the mouse is away; under the mouse it
    // falls through to the pressed look. A check button that is down stays checked in both cases.
    k.Kind = lkChecked;
    k.Color = k.DropColor = S->ColorChecked();
    k.ColorTo = k.DropColorTo = S->ColorCheckedTo();
    k.Border = S->BorderCheckedColor();
    k.Text = S->CaptionTextColorChecked();
    k.Direction = S->GradientDirectionChecked();
    k.Glyph = FGlyphChecked.get();
  } else if (FState == absDown || (hot && FState == absExclusive) || FMouseDownInControl) {
    k.Kind = lkPressed;
    k.Color = S->ColorDown();
    k.ColorTo = S->ColorDownTo();
    // The section takes the hot colours while the face takes the pressed ones, which keeps the two
    // parts apart during a press.
    k.DropColor = S->ColorHot();
    k.DropColorTo = S->ColorHotTo();
    k.Border = S->BorderDownColor();
    k.Text = S->CaptionTextColorDown();
    k.Direction = S->GradientDirectionDown();
    k.Glyph = FGlyphDown.get();
  } else if (hot) {
    k.Kind = lkHot;
    k.Color = k.DropColor = S->ColorHot();
    k.ColorTo = k.DropColorTo = S->ColorHotTo();
    k.Border = S->BorderHotColor();
    k.Text = S->CaptionTextColorHot();
    k.Direction = S->GradientDirectionHot();
    k.Glyph = FGlyphHot.get();
  } else {
    k.Kind = lkNormal;
    // A transparent button gets clNone, which DrawButtonFace reads as paint nothing, so what lies
    // behind shows through.
    k.Color = k.DropColor = FTransparent ? clNone : A->Color();
    k.ColorTo = k.DropColorTo = FTransparent ? clNone : A->ColorTo();
    k.Border = FTransparent ? clNone : A->BorderColor();
    k.Text = S->CaptionTextColor();
    k.Direction = A->GradientDirection();
    k.Glyph = FGlyph.get();
  }
  return k;
}

void TAdvCustomToolBarButton::DrawButtonFace(TCanvas* Canvas) {
  const TLook k = CurrentLook();
  const TRect R = ClientRect();
  const TRect F = FaceRect();
  auto fill = [&](const TRect& area, TColor from, TColor to) {
    // No first colour means no fill at all; no second colour means a plain fill. The pen takes the
    // fill's colour because Rectangle also draws an outline.
    if (from == clNone) return;
    if (to != clNone) {
      FillStepGradient(Canvas, from, to, 40, area, k.Direction == AdvToolBar::gdHorizontal);
    } else {
      Canvas->Brush()->SetStyle(bsSolid);
      Canvas->Brush()->SetColor(from);
      Canvas->Pen()->SetColor(from);
      Canvas->Rectangle(area);
    }
  };
  if (k.Color != clNone) {
    // The section's colours go over the whole button first and the face is laid on top, so only
    // the section keeps them. The other way round the face would be covered.
    if (FDropDownButton) fill(R, k.DropColor, k.DropColorTo);
    fill(F, k.Color, k.ColorTo);
  }
  if (k.Border != clNone) {
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Pen()->SetColor(k.Border);
    // A split button gets two boxes, one round the whole and one round the face, whose far edge
    // serves as the dividing line.
    if (FDropDownButton && FDropDownSplit) Canvas->Rectangle(R);
    if (!FDropDownButton || FDropDownSplit)
      Canvas->Rectangle(F);
    else
      Canvas->Rectangle(F.Left, F.Top, R.Right, F.Bottom);
  }
  // While the menu is open the outline has a left, top and right side but no bottom, because
  // MouseDown pops the menu up right below the button. The right side is drawn at R.Right - 1, as
  // the rectangle's right edge lies outside it.
  if (FMenuSel && FDropDownSplit) {
    Canvas->Pen()->SetColor(TColor(0x800000));
    Canvas->MoveTo(R.Left, R.Bottom);
    Canvas->LineTo(R.Left, R.Top);
    Canvas->LineTo(R.Right - 1, R.Top);
    Canvas->LineTo(R.Right - 1, R.Bottom);
  }
  if (FDropDownButton) {
    const TRect D = DropSection();
    if (IsVertical()) {
      // The arrow is centred as a shape 3 wide and 5 high, and as 5 by 3 when it points down. For
      // a horizontal section 12 wide from x 68 and 22 high, x is 68 + 3 = 71 and y is 9 + 1 = 10.
      const Integer x = D.Left + (D.Width() - 3) / 2 + (FPosition == daLeft ? 2 : 1);
      const Integer y = D.Top + (D.Height() - 5) / 2;
      DrawSmallArrow(Canvas, Point(x, y), clBlack, FPosition == daLeft ? sadRight : sadLeft);
    } else {
      const Integer x = D.Left + (D.Width() - 5) / 2;
      const Integer y = D.Top + (D.Height() - 3) / 2 + 1;
      DrawSmallArrow(Canvas, Point(x, y), clBlack, sadDown);
    }
  }
  if (k.Kind == lkDropping) return;
  TBitmap* glyph = k.Glyph;
  // A state without a bitmap of its own falls back to the normal glyph.
  if ((!glyph || glyph->Empty()) && !FGlyph->Empty()) glyph = FGlyph.get();
  DrawGlyphAndCaption(Canvas, F, glyph, k.Text);
}

void TAdvCustomToolBarButton::DrawGlyphAndCaption(TCanvas* Canvas, const TRect& R, TBitmap* Glyph, TColor TextColor) {
  Canvas->SetFont(CaptionFontInUse());
  const String caption = Caption();
  Integer TW = 0, TH = Height();
  if (FShowCaption) {
    const TSize s = MeasureCaption(Canvas, caption);
    TW = s.cx;
    TH = s.cy;
  }
  // Without a caption there is no gap either, so the image is centred alone: in a face 80 wide a
  // 16 pixel image goes to x 32.
  const Integer Sp = TW > 0 && TH > 0 ? FSpacing : 0;

  // The source: image list, else the state bitmap, else the picture.
  TCustomImageList* list = nullptr;
  Integer index = -1;
  ImageSource(list, index, true);
  // The same index is used in both lists, so they must hold their images in the same order. The
  // flag makes the list draw the image as an enabled one later, because it already has its
  // disabled look.
  bool disabledList = false;
  if (list && !Enabled() && ToolBarDisabledImages()) {
    list = ToolBarDisabledImages();
    disabledList = true;
  }
  TGraphic* picture = nullptr;
  // An empty bitmap is turned into null, so the later tests of Glyph also mean that there is
  // something to draw. The picture comes last, and a disabled button without a disabled picture
  // uses the normal one.
  if (!list && (!Glyph || Glyph->Empty())) {
    Glyph = nullptr;
    TPicture* p = !Enabled() && FPictureDisabled->Graphic() && !FPictureDisabled->Graphic()->Empty()
                      ? FPictureDisabled.get()
                      : FPicture.get();
    if (p->Graphic() && !p->Graphic()->Empty()) picture = p->Graphic();
  }
  Integer IW = 0, IH = 0;
  if (list) {
    IW = list->Width();
    IH = list->Height();
  } else if (Glyph) {
    IW = Glyph->Width();
    IH = Glyph->Height();
  } else if (picture) {
    IW = picture->Width();
    IH = picture->Height();
  }

  const Integer W = R.Width(), H = R.Height(), BH = Height();
  const bool vertical = IsVertical();
  Integer X = 0, Y = 0;
  TRect T = R;
  TPoint P{0, 0};  // origin of a turned caption
  UINT format = DT_SINGLELINE;
  if (!vertical) {
    switch (FGlyphPosition) {
      case gpLeft:
        // Image, gap and caption are centred as one block. In a face 80 wide with image 16, gap 4
        // and caption 40, the block starts at 10 and the text at 30. For gpRight the order is
        // mirrored: text from 10 to 50, image at 54.
        X = (W - TW - IW - Sp) / 2;
        Y = (BH - IH) / 2;
        T = Rect(X + IW + Sp, R.Top, R.Right, R.Bottom);
        format |= DT_LEFT | DT_VCENTER;
        break;
      case gpTop:
        X = (W - IW) / 2;
        Y = (BH - TH - IH - Sp) / 2;
        T = Rect(R.Left, Y + IH + Sp, R.Right, R.Bottom);
        format |= DT_CENTER | DT_TOP;
        break;
      case gpRight:
        X = (W - IW) - (W - TW - IW - Sp) / 2;
        Y = (BH - IH) / 2;
        T = Rect((W - TW - IW - Sp) / 2, R.Top, X - Sp, R.Bottom);
        format |= DT_RIGHT | DT_VCENTER;
        break;
      case gpBottom:
        X = (W - IW) / 2;
        Y = (BH - IH) - (BH - TH - IH - Sp) / 2;
        T = Rect(R.Left, Y - Sp - TH, R.Right, Y);
        format |= DT_CENTER | DT_VCENTER;
        break;
    }
    // In a button of fixed size the block can be wider than the face. The image then moves to 1,
    // the caption moves by the same amount and its end is cut with an ellipsis. In a face 48 wide
    // X is -6 and the text starts at 14; after a shift of 7 they stand at 1 and 21.
    if (!FAutoSize && X < 0) {
      T.Left += -X + 1;
      X = 1;
      format |= DT_END_ELLIPSIS;
    }
  } else {
    // The horizontal layout turned a quarter turn clockwise: the caption runs
    // downward, its top towards the right.
    switch (FGlyphPosition) {
      case gpLeft:
        X = (W - IW) / 2;
        Y = (H - TW - IH - Sp) / 2;
        // A caption turned clockwise extends to the left of its origin, so P.X is the right edge
        // of the text. With a width of 22 and a text height of 13 it is 22 - 4 = 18, and the text
        // covers 5 to 18.
        P = Point(R.Right - (W - TH) / 2, Y + IH + Sp);
        break;
      case gpTop: {
        X = (W - IW) - (W - IW - Sp - TH) / 2;
        Y = (H - IH) / 2;
        // What was above the caption is now to its right, so the caption is centred in the column
        // left of the image.
        const Integer column = X - Sp - R.Left;
        P = Point(R.Left + column - (column - TH) / 2, R.Top + (H - TW) / 2);
        break;
      }
      case gpRight:
        X = (W - IW) / 2;
        Y = (H - IH) - (H - TW - IH - Sp) / 2;
        P = Point(R.Right - (W - TH) / 2, R.Top + (H - TW - IH - Sp) / 2);
        break;
      case gpBottom: {
        X = (W - TH - IW - Sp) / 2;
        Y = (H - IH) / 2;
        const Integer column = R.Right - (X + IW + Sp);
        P = Point(R.Right - (column - TH) / 2, R.Top + (H - TW) / 2);
        break;
      }
    }
    // The fixed-size shift again, this time along the vertical axis. DrawVerticalHotkeyText gets
    // no ellipsis flag.
    if (!FAutoSize && Y < 0) {
      P.Y += -Y + 1;
      Y = 1;
    }
  }
  // Fixed positions replace the whole computed layout, so this comes after it, and LastImagePos
  // then holds the place really used.
  if (FDrawPosition->Enabled()) {
    X = FDrawPosition->ImageX();
    Y = FDrawPosition->ImageY();
  }
  LastImagePos = Point(X, Y);

  // Shadow beneath a hot image.
  const bool hot = FHot || FPropHot;
  if (FShaded && hot && FMouseInControl && Enabled() && FState == absUp && !FMouseDownInControl) {
    const bool fromGlyph = list == nullptr;
    // The shade is kept between paints. Here it is rebuilt only when the button has switched
    // between the image list and its own graphic.
    if (FShadedForGlyph != fromGlyph) BuildGlyphShade();
    if (!FGlyphShade->Empty()) {
      // The shadow is drawn before the image, so the image covers all but the part that sticks out
      // by 2 pixels to the right and below.
      FGlyphShade->SetTransparent(true);
      Canvas->Draw(X + 2, Y + 2, FGlyphShade.get());
    }
  }
  if (list) {
    list->Draw(Canvas, X, Y, index, Enabled() || disabledList);
  } else if (Glyph) {
    Glyph->SetTransparent(true);
    Canvas->Draw(X, Y, Glyph);
  } else if (picture) {
    picture->SetTransparent(true);
    Canvas->Draw(X, Y, picture);
  }

  if (caption.empty() || !FShowCaption) return;
  Canvas->Font()->SetColor(TextColor);
  Canvas->Brush()->SetStyle(bsClear);
  if (vertical) {
    // The font is copied before it is turned. Orientation counts in tenths of a degree, so -900 is
    // a quarter turn clockwise and 900 one the other way.
    TFont turned;
    turned.Assign(Canvas->Font());
    turned.SetOrientation(FRotateDirection == rdNormal ? -900 : 900);
    Canvas->SetFont(&turned);
    if (!FAutoSize && P.Y < 0) P.Y = 1;
    if (FDrawPosition->Enabled()) P = Point(FDrawPosition->TextX(), FDrawPosition->TextY());
    // Reading upward, the caption starts at the bottom-left of its box.
    if (FRotateDirection == rdReverse) P = Point(P.X - TH, P.Y + TW - 2);
    // The etched look is a light copy one pixel to the lower right of a dark one. The dark copy
    // goes last so that it lies on top.
    if (FState == absDisabled) {
      Canvas->Font()->SetColor(clBtnHighlight);
      DrawVerticalHotkeyText(Canvas, caption, P);
      Canvas->Font()->SetColor(clBtnShadow);
      DrawVerticalHotkeyText(Canvas, caption, Point(P.X - 1, P.Y - 1));
    } else {
      DrawVerticalHotkeyText(Canvas, caption, P);
    }
    return;
  }
  // This is reached with the image on the right, when the image still fits but the caption does
  // not. In a face 48 wide with image 16, gap 4 and caption 40, the image stands at 38 and the
  // text would start at -6.
  if (!FAutoSize && T.Left < 0) {
    T.Left = 1;
    format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  }
  if (FDrawPosition->Enabled()) {
    // The text box runs from the given point to the button's far corner, and longer text is cut
    // with an ellipsis.
    T = Rect(FDrawPosition->TextX(), FDrawPosition->TextY(), Width(), Height());
    format = DT_SINGLELINE | DT_END_ELLIPSIS | DT_LEFT | DT_TOP;
  }
  if (FState == absDisabled) {
    TRect hl = T;
    hl.Left += 1;
    hl.Top += 1;
    hl.Right += 1;
    hl.Bottom += 1;
    Canvas->Font()->SetColor(clBtnHighlight);
    DrawTextIn(Canvas, caption, hl, format);
    Canvas->Font()->SetColor(clBtnShadow);
    DrawTextIn(Canvas, caption, T, format);
  } else {
    DrawTextIn(Canvas, caption, T, format);
  }
}

// The shade is made from the toolbar's image if the index lies in its list, else from the normal
// glyph. With neither, the old shade and its flag stay as they are.
void TAdvCustomToolBarButton::BuildGlyphShade() {
  TBitmap source;
  TCustomImageList* images = ToolBarImages();
  if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
    source.SetSize(images->Width(), images->Height());
    // The bitmap is filled with one colour first, so the transparent parts of the image show it
    // and can be told from the drawing.
    source.Canvas()->Brush()->SetColor(TColor(0xFF00FF));
    source.Canvas()->FillRect(Rect(0, 0, source.Width(), source.Height()));
    images->Draw(source.Canvas(), 0, 0, FImageIndex, true);
    FShadedForGlyph = false;
  } else if (!FGlyph->Empty()) {
    source.Assign(FGlyph.get());
    FShadedForGlyph = true;
  } else {
    return;
  }
  // A grey silhouette on the key colour.
  const Integer w = source.Width(), h = source.Height();
  // The bottom-left pixel gives the transparent colour, so a glyph needs background there. Both
  // sides of the later comparison go through ColorToRGB, so that system colours compare by their
  // real value.
  const TColor key = TColor(ColorToRGB(source.Canvas()->Pixels(0, h - 1)));
  TBitmap shade;
  shade.SetSize(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      shade.Canvas()->SetPixels(x, y, TColor(ColorToRGB(source.Canvas()->Pixels(x, y))) == key ? key : TColor(0x808080));
  FGlyphShade->Assign(&shade);
}

// ---- Mouse -----------------------------------------------------------------------

void TAdvCustomToolBarButton::CMMouseEnter(TMessage& Message) {
  TAdvCustomToolBarControl::CMMouseEnter(Message);
  if (BeingDesigned(this)) return;
  // An event handler may destroy the button. The token is kept in a local so that it can still be
  // read afterwards.
  auto alive = AliveToken();
  FMouseInControl = true;
  if (Enabled()) {
    if (FAdvToolBar || FAdvQuickAccessToolBar) SetHot(true);
    FHot = true;
    Invalidate();
  }
  // Besides waiting for the leave message, the button polls the cursor from here on, so the hover
  // also ends if that message does not come.
  UnHotTimer()->SetEnabled(true);
  if (*alive && OnMouseEnter) OnMouseEnter(this);
}

// The leave message and the timer both end the hover here, and running it twice does no harm. The
// timer field is read directly because UnHotTimer() would create a timer just to stop it.
void TAdvCustomToolBarButton::LeaveHover() {
  if (FUnHotTimer) FUnHotTimer->SetEnabled(false);
  FMouseInControl = false;
  FHot = false;
  // In the menu bar's keyboard loop the hot button stays hot.
  if (!(FAdvToolBar && FAdvToolBar->InMenuLoop() && FAdvToolBar->MenuFocused())) SetHot(false);
  if (Enabled()) Invalidate();
}

void TAdvCustomToolBarButton::CMMouseLeave(TMessage& Message) {
  TAdvCustomToolBarControl::CMMouseLeave(Message);
  if (BeingDesigned(this)) return;
  auto alive = AliveToken();
  LeaveHover();
  if (*alive && OnMouseLeave) OnMouseLeave(this);
}

TTimer* TAdvCustomToolBarButton::UnHotTimer() {
  if (!FUnHotTimer) {
    FUnHotTimer = CreateObject<TTimer>(this);
    FUnHotTimer->SetEnabled(false);
    FUnHotTimer->SetInterval(1);
    FUnHotTimer->SetOnTimer([this](TObject*) { UnHotTimerTick(); });
  }
  return FUnHotTimer;
}

void TAdvCustomToolBarButton::UnHotTimerTick() {
  POINT p{};
  GetCursorPos(&p);
  const TPoint local = ScreenToClient(Point(p.x, p.y));
  const TRect r = ClientRect();
  const bool inside = local.X >= r.Left && local.X < r.Right && local.Y >= r.Top && local.Y < r.Bottom;
  if (inside) {
    // With the cursor inside, the hover normally goes on. The exception is a menu button with a
    // drop-down section whose menu is open: it gives up its hover so that the menu's look remains.
    if (!(IsMenuButton() && FDropDownButton && FMenuSel && (FDropDownMenu || FMenuItem))) return;
  }
  LeaveHover();
}

// The parent is asked which control lies under the cursor, so a button covered by another control
// counts as left. The answer goes through the ordinary enter and leave messages and so takes the
// same path as real mouse movement. Buttons that are not flat are skipped.
void TAdvCustomToolBarButton::SyncHoverWithCursor() {
  if (!Enabled() || !FFlat || !Parent()) return;
  POINT p{};
  GetCursorPos(&p);
  const TPoint local = Parent()->ScreenToClient(Point(p.x, p.y));
  TControl* under = Parent()->ControlAtPos(local, false);
  Perform(under == this ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

// The hit zone is a fixed strip at the far end: in a button 80 wide, X from 67 to 79 counts.
bool TAdvCustomToolBarButton::InDropDownPart(Integer X, Integer Y) const {
  return IsVertical() ? Y > Height() - 14 : X > Width() - 14;
}

void TAdvCustomToolBarButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TAdvCustomToolBarControl::MouseDown(Button, Shift, X, Y);
  if (!*alive || Button != mbLeft || !Enabled() || BeingDesigned(this)) return;
  // Set for each left press that gets this far. The branches that open a menu clear it themselves,
  // since the menu may take the release; otherwise MouseUp does.
  FMouseDownInControl = true;
  const bool dropPart = InDropDownPart(X, Y);
  if (IsMenuButton() && !FDropDownButton && (FDropDownMenu || FMenuItem)) {
    // A menu-bar button drops its menu, unless the press is the one that
    // closed that menu.
    Repaint();
    const bool dropped = FAdvToolBar && FAdvToolBar->MenuDropped();
    if ((!dropped && !FMenuBeingClosed && !FMenuDisplayed) || FInternalClick) {
      // The flag that forces the menu open is dropped before the call, except for a menu item
      // without children, for which it stays set until DoDropDown returns.
      if (!(FMenuItem && FMenuItem->Count() == 0)) FInternalClick = false;
      DoDropDown();
      if (!*alive) return;
      FInternalClick = false;
    } else if (FMenuBeingClosed) {
      // The press that closed the menu only uses up this mark, so the next press opens the menu
      // again.
      FMenuBeingClosed = false;
    }
    FMouseDownInControl = false;
    return;
  }
  // A press on a plain button, or on the face of a split one, starts a click. On a button with an
  // unsplit section a press anywhere opens the menu. A group button that is already down keeps its
  // look.
  if (!FDropDownButton || (FDropDownSplit && !dropPart)) {
    if (!FDown || FStyle == tasCheck) {
      FState = absDown;
      Repaint();
    }
    // MouseUp clicks only if this is set, so the menu branch below, which leaves it alone, does
    // not end in a click.
    FDragging = true;
    return;
  }
  FState = absUp;
  FMouseDownInControl = false;
  FMouseInControl = false;
  FireDropDown();
  if (!*alive) return;
  if (FDropDownMenu) {
    if (FStyle == tasButton) FDown = false;
    FHot = false;
    // Popup returns once the menu has closed, so the open-menu outline lasts exactly as long as
    // the menu. The button may be gone by then, hence the test before the flag is cleared.
    FMenuSel = true;
    Repaint();
    const TPoint p = ClientToScreen(Point(0, Height()));
    FDropDownMenu->Popup(p.X, p.Y);
    if (!*alive) return;
    FMenuSel = false;
    Repaint();
  }
}

void TAdvCustomToolBarButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TAdvCustomToolBarControl::MouseMove(Shift, X, Y);
  if (!*alive || BeingDesigned(this)) return;
  if (FDragging) {
    TAdvButtonState st;
    const TRect r = ClientRect();
    const bool inside = X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom;
    // A button that is already down keeps its look during the drag. Any other follows the cursor,
    // rising when it leaves, which shows that a release there will not click.
    if (FDown && FStyle == tasCheck)
      st = absDown;
    else if (FDown)
      st = absExclusive;
    else
      st = inside ? absDown : absUp;
    if (st != FState) {
      FState = st;
      Invalidate();
    }
  } else if (!FMouseInControl) {
    // MouseUp clears the hover marks, so movement can arrive while the button believes the mouse
    // is away. The true state is then looked up.
    SyncHoverWithCursor();
  }
}

void TAdvCustomToolBarButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TAdvCustomToolBarControl::MouseUp(Button, Shift, X, Y);
  if (!*alive || BeingDesigned(this)) return;
  FMouseDownInControl = false;
  Invalidate();
  if (!FDragging) return;
  FDragging = false;
  const TRect r = ClientRect();
  // The bottom edge counts as inside.
  const bool inside = X >= r.Left && X < r.Right && Y >= r.Top && Y <= r.Bottom;
  if (FGroupIndex != 0) {
    if (inside) {
      // Setting FDown goes through SetDown for group buttons; a release outside only puts the
      // held-down look back.
      SetDown(!FDown);
      if (FDown) Repaint();
    } else if (FDown) {
      FState = absExclusive;
    }
    Invalidate();
  } else {
    FState = absUp;
    FMouseInControl = false;
    FHot = false;
    if (inside && FStyle == tasCheck) {
      SetDown(!FDown);
      // The lasting state of a check button is FDown; Paint derives the down look from it again.
      FState = absUp;
    }
    if (inside) Invalidate();
  }
  if (inside) {
    // The click comes after all state is settled, because its handler may repaint, disable or
    // destroy the button.
    Click();
    if (!*alive) return;
  }
  // The hover marks were cleared above, so a cursor still over the button has to make it hot
  // again.
  SyncHoverWithCursor();
}

// ---- Key tip ---------------------------------------------------------------------------------------

void TAdvCustomToolBarButton::ShowShortCutHint() {
  if (FShortCutHintText.empty()) return;
  if (!FShortCutHint) {
    // The window is created at the first show and reused afterwards; its colours are set only at
    // this point.
    FShortCutHint = CreateObject<TShortCutHintWindow>(this);
    FShortCutHint->SetVisible(false);
    FShortCutHint->SetColor(clWhite);
    // The face the glow buttons' key tips have beside it.
    TCustomAdvToolBarStyler* styler = FAdvToolBar ? FAdvToolBar->CurrentToolBarStyler() : nullptr;
    FShortCutHint->SetColorTo(styler ? styler->GlowButtonAppearance()->Color() : FAppearance->Color());
  }
  TShortCutHintPos pos = shpAuto;
  // The toolbar may choose the side. If it leaves the position at automatic, the tip goes below
  // the button.
  if (FAdvToolBar) FAdvToolBar->ShortCutHintPosition(this, pos);
  if (pos == shpAuto) pos = shpBottom;
  ShowShortCutHintWindow(FShortCutHint, FShortCutHintText, this, pos);
}

void TAdvCustomToolBarButton::HideShortCutHint() {
  if (FShortCutHint) FShortCutHint->SetVisible(false);
}

// The keyboard counterpart of a release inside the button: group and check buttons toggle first,
// so the click handler already sees the new state.
void TAdvCustomToolBarButton::KeyClick() {
  if (FGroupIndex != 0 || FStyle == tasCheck) SetDown(!FDown);
  Invalidate();
  Click();
}

// ---- Published properties ----------------------------------------------------------------------
// The form's Office hint finds a control's title and notes by this name:
// toolbar buttons and toolbars show their hints through it as glow buttons do.
namespace {
// The string is the key for the lookup, so it must stay the same for buttons and toolbars even if
// the member is renamed.
const auto toolBarButtonProps =
    TPublished<TAdvCustomToolBarButton>().Object(u"OfficeHint", &TAdvCustomToolBarButton::OfficeHint);
const auto toolBarProps = TPublished<TAdvCustomToolBar>().Object(u"OfficeHint", &TAdvCustomToolBar::OfficeHint);
}  // namespace
