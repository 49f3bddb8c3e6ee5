// The mouse on the toolbar's own parts (grip, right handle, caption option
// indicator, floating caption buttons) and the painting of the caption
// option indicator and of a floating toolbar's caption.
#include <algorithm>

#include "classlib/Forms.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarGlow.h"

namespace {
// Turns mouse input on the toolbar's own parts into drags, menus, a close and hot or pressed
// flags, and paints the caption option indicator and the floating caption from those flags. The
// mouse handlers ask the hit tests, which share their button rectangles with the painting, then
// change a flag and invalidate. The indicator also has a timer that steps a hover and a push
// value, by which the painting blends its colours; with a pager in colour tones the handlers start
// no such animation. MouseDown and MouseUp hold an alive token and stop once the toolbar is gone.
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

// The platform's point-in-rectangle test: the far edges lie outside.
bool Inside(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Uses the pen colour the caller has set. Each diagonal is drawn twice, the second stroke starting
// one pixel further right, which thickens it.
void DrawCross(TCanvas* C, Integer X, Integer Y) {
  C->MoveTo(X, Y + 7);
  C->LineTo(X + 8, Y);
  C->MoveTo(X + 1, Y + 7);
  C->LineTo(X + 7, Y);
  C->MoveTo(X, Y + 1);
  C->LineTo(X + 8, Y + 8);
  C->MoveTo(X + 1, Y + 1);
  C->LineTo(X + 7, Y + 8);
}
}  // namespace

// ---- The option indicator's animation ---------------------------------------------

TWinControl* TAdvCustomToolBar::EffectivePage() const {
  // With a compact window as parent and FSelfClone set, the page is taken from that other
  // toolbar's parent. A page that names a cloned page is replaced by that one. The result is null
  // when the parent is no ribbon page.
  const TAdvCustomToolBar* group = IsCompactWindow(Parent()) && FSelfClone ? FSelfClone : this;
  TWinControl* page = group->Parent();
  if (!IsRibbonPage(page)) return nullptr;
  if (auto* p = dynamic_cast<IToolBarRibbonPage*>(page))
    if (TWinControl* original = p->ClonedPage()) return original;
  return page;
}

// Null without a ribbon page or when the page's parent is not a pager, so callers test the result.
IToolBarPager* TAdvCustomToolBar::EffectivePager() const {
  TWinControl* page = EffectivePage();
  return page ? dynamic_cast<IToolBarPager*>(page->Parent()) : nullptr;
}

bool TAdvCustomToolBar::PagerUsesTones() const {
  IToolBarPager* pager = EffectivePager();
  return pager && pager->UsesColorTones();
}

// A timer already running is kept and only its step and phase change, so a reversal continues from
// the value reached instead of jumping. OptionTick frees the timer at the end of a run.
void TAdvCustomToolBar::StartOptionAnimation(Integer Step, TGlowState Phase) {
  if (!FOptionTimer) {
    FOptionTimer = CreateObject<TTimer>(this);
    // The glow buttons' pace; without one the steps run as fast as they can.
    FOptionTimer->SetInterval(Cardinal(std::max<Integer>(1, GlowAnimationPace())));
    FOptionTimer->SetOnTimer([this](TObject*) { OptionTick(); });
  }
  FOptionTimeInc = Step;
  FOptionGlowState = Phase;
}

// Adds the step until the value passes 0 or 100 in its direction of travel. With steps of 20, a
// hover value of -20 goes through 0 to 100 and ends at 120 on the seventh tick; leaving runs back
// from 120 to -20. A push value of 0 ends at 120 on the sixth tick.
void TAdvCustomToolBar::OptionTick() {
  auto stop = [this]() {
    TTimer* t = FOptionTimer;
    // The member is cleared before the object is freed; the painting reads a null timer as no
    // animation and shows the plain colours.
    FOptionTimer = nullptr;
    if (t) {
      t->SetEnabled(false);
      FreeObject(t);  // a timer may free itself from its own tick
    }
    FOptionGlowState = gsNone;
  };
  if (FOptionGlowState == gsPush) {
    FOptionStepPush += FOptionTimeInc;
    if ((FOptionStepPush > 100 && FOptionTimeInc > 0) || (FOptionStepPush < 0 && FOptionTimeInc < 0)) {
      stop();
      if (FOptionStepPush < 0) FCapOptIndicatorDown = false;
      Invalidate();
    } else {
      Invalidate();
    }
    return;
  }
  FOptionStepHover += FOptionTimeInc;
  if ((FOptionStepHover > 100 && FOptionTimeInc > 0) || (FOptionStepHover < 0 && FOptionTimeInc < 0)) {
    stop();
    if (FOptionStepHover < 0) FCapOptIndicatorHot = false;
    // A finished hover run clears the push value for the next press and parks the hover value one
    // step outside the range, ready for the way back.
    FOptionStepPush = 0;
    FOptionStepHover = FOptionStepHover > 100 ? 120 : -20;
  }
  Invalidate();
}

// ---- Hit tests -------------------------------------------------------------------

bool TAdvCustomToolBar::OnDragGrip(Integer X, Integer Y) const {
  if (FToolBarState == tsFloating || !DragGripPainted()) return false;
  const TRect r = Horizontal() ? Rect(0, 0, FDragGripWidth, Height()) : Rect(0, 0, Width(), FDragGripWidth);
  return Inside(r, X, Y);
}

bool TAdvCustomToolBar::OnRightHandle(Integer X, Integer Y) const {
  if (!FShowPopupIndicator || !FShowRightHandle) return false;
  const TRect r = Horizontal() ? Rect(Width() - FPopupIndicatorWidth, 0, Width(), Height())
                               : Rect(0, Height() - FPopupIndicatorWidth, Width(), Height());
  return Inside(r, X, Y);
}

// The empty rectangle means no button, and Inside is false for any point in it, so the mouse
// handlers need no further test. With the caption's right edge at 200 and a caption height of 18
// the button spans 181 to 199.
TRect TAdvCustomToolBar::GetCloseButtonRect() const {
  if (FToolBarState != tsFloating || !FShowClose) return Rect(0, 0, 0, 0);
  const TRect c = GetCaptionRect();
  return Rect(c.Right - FCaptionHeight - 1, c.Top + 1, c.Right - 1, c.Bottom - 1);
}

// Keeps 2 pixels to the close button: with that one starting at 181, this one spans 161 to 179.
// Without a close button it takes that button's place.
TRect TAdvCustomToolBar::GetOptionButtonRect() const {
  if (FToolBarState != tsFloating || !FShowOptionIndicator) return Rect(0, 0, 0, 0);
  if (FShowClose) {
    const TRect x = GetCloseButtonRect();
    return Rect(x.Left - 2 - FCaptionHeight, x.Top, x.Left - 2, x.Bottom);
  }
  const TRect c = GetCaptionRect();
  return Rect(c.Right - 1 - FCaptionHeight, c.Top + 1, c.Right - 1, c.Bottom - 1);
}

// The part of the caption that starts a drag ends at the leftmost button, which is the option
// button when both show.
bool TAdvCustomToolBar::OnFloatingCaption(Integer X, Integer Y) const {
  if (FToolBarState != tsFloating) return false;
  TRect c = GetCaptionRect();
  if (FShowOptionIndicator)
    c.Right = GetOptionButtonRect().Left;
  else if (FShowClose)
    c.Right = GetCloseButtonRect().Left;
  return Inside(c, X, Y);
}

// The mouse handlers' gate for the indicator. It is false at design time, a test the painting does
// not make.
bool TAdvCustomToolBar::CaptionOptionIndicatorShown() const {
  return FShowOptionIndicator && !FShowRightHandle && FToolBarState != tsFloating && FShowCaption &&
         !BeingDesigned(this);
}

// ---- Mouse -----------------------------------------------------------------------

void TAdvCustomToolBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The inherited call and the option click may end in the toolbar's destruction, so the token is
  // tested after them, before a member is touched.
  auto alive = AliveToken();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (!*alive) return;
  if (FDraging) return;
  if (FToolBarState == tsDocked) {
    if (Button == mbLeft && OnDragGrip(X, Y) && !FLocked) {
      BeginDrag(X, Y);
      return;
    }
    if (!BeingDesigned(this)) {
      if (OnRightHandle(X, Y)) {
        FDownPopupIndicator = true;
        Invalidate();
        OptionIndicatorClick();
        if (!*alive) return;
      }
      MDIMouseDown(X, Y);
    }
  } else if (FToolBarState == tsFloating) {
    if (Button == mbLeft && OnFloatingCaption(X, Y)) {
      if (Screen && Screen->Cursor() != crSizeAll) Screen->SetCursor(crSizeAll);
      BeginDrag(X, Y);
      return;
    }
    if (Inside(GetOptionButtonRect(), X, Y) && !FDownCustomizedBtn) {
      FDownCustomizedBtn = true;
      Invalidate();
      OptionIndicatorClick();
      if (!*alive) return;
    } else if (Inside(GetCloseButtonRect(), X, Y) && !FDownCloseBtn) {
      FDownCloseBtn = true;
      Invalidate();
    }
  }
  if (CaptionOptionIndicatorShown() && Inside(GetCaptionOptionRect(), X, Y)) {
    if (!PagerUsesTones()) StartOptionAnimation(20, gsPush);
    // Flag and repaint request come before the menu, and no member is touched after it.
    FCapOptIndicatorDown = true;
    Invalidate();
    PopupOptionMenu();
  }
}

void TAdvCustomToolBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FDraging) return;
  if (!Shift.Contains(ssLeft) && !FLocked) {
    if (OnDragGrip(X, Y)) {
      // The old cursor is saved only on entering the grip; saving it on the next move too would
      // store crSizeAll itself, and the earlier cursor would be lost.
      if (Cursor() != crSizeAll) {
        FOldCursor = Cursor();
        SetCursor(crSizeAll);
      }
    } else if (Cursor() == crSizeAll) {
      SetCursor(FOldCursor);
    }
  }
  if (BeingDesigned(this)) return;
  auto follow = [this](bool& Flag, bool Now) {
    if (Flag == Now) return;
    Flag = Now;
    Invalidate();
  };
  follow(FHotPopupIndicator, OnRightHandle(X, Y));
  MDIMouseMove(X, Y);
  // The control under the mouse, disabled ones too, for the hints of
  // disabled controls on a pager that shows them.
  if (IToolBarPager* pager = EffectivePager(); pager && pager->ShowDisabledControlsHint()) {
    TControl* under = ControlAtPos(Point(X, Y), true);
    if (under != FHintCtrl) {
      FHintCtrl = under;
      if (Application) Application->CancelHint();
    }
  }
  if (CaptionOptionIndicatorShown()) {
    const bool over = Inside(GetCaptionOptionRect(), X, Y);
    // Must come before follow, which overwrites the old hot state that this test compares with.
    if (over != FCapOptIndicatorHot && !PagerUsesTones()) StartOptionAnimation(over ? 20 : -20, gsHover);
    follow(FCapOptIndicatorHot, over);
  }
  if (FToolBarState == tsFloating) {
    follow(FHotCustomizedBtn, Inside(GetOptionButtonRect(), X, Y));
    follow(FHotCloseBtn, Inside(GetCloseButtonRect(), X, Y));
  }
}

void TAdvCustomToolBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!*alive) return;
  if (FDownPopupIndicator) {
    FDownPopupIndicator = false;
    Invalidate();
  }
  if (FCapOptIndicatorDown) {
    // The push value runs back down while the flag drops at once; the painting goes on blending as
    // long as the indicator is hot.
    if (!BeingDesigned(this) && !PagerUsesTones()) StartOptionAnimation(-20, gsPush);
    FCapOptIndicatorDown = false;
    Invalidate();
  }
  MDIMouseUp(X, Y);
  if (!*alive) return;
  if (FToolBarState == tsFloating) {
    if (FDownCustomizedBtn) {
      FDownCustomizedBtn = false;
      Invalidate();
    }
    if (FDownCloseBtn) {
      FDownCloseBtn = FHotCloseBtn = false;
      Invalidate();
      CloseFloating();
    }
  }
}

// Drops the hot and pressed marks, those of the MDI buttons included, and puts the saved cursor
// back if the grip's cursor is showing. The old flags are read before they are cleared, so a
// toolbar without marks is not repainted.
void TAdvCustomToolBar::ClearMouseParts() {
  if (Cursor() == crSizeAll) SetCursor(FOldCursor);
  const bool any = FHotPopupIndicator || FDownPopupIndicator || FCapOptIndicatorHot || FCapOptIndicatorDown ||
                   FHotCustomizedBtn || FDownCustomizedBtn || FHotCloseBtn || FDownCloseBtn;
  FHotPopupIndicator = FDownPopupIndicator = false;
  FCapOptIndicatorHot = FCapOptIndicatorDown = false;
  FHotCustomizedBtn = FDownCustomizedBtn = false;
  FHotCloseBtn = FDownCloseBtn = false;
  const bool mdi = FHotMDIClose || FDownMDIClose || FHotMDIMax || FDownMDIMax || FHotMDIMin || FDownMDIMin;
  FHotMDIClose = FDownMDIClose = FHotMDIMax = FDownMDIMax = FHotMDIMin = FDownMDIMin = false;
  if (any || mdi) Invalidate();
}

void TAdvCustomToolBar::Click() {
  // A release on the toolbar's own parts is no click of the toolbar.
  if (FSupressClick) {
    FSupressClick = false;
    return;
  }
  TCustomControl::Click();
}

// ---- Option pictures -------------------------------------------------------------

void TAdvCustomToolBar::SetOptionPicture(const TGDIPPicture* Value) {
  // Created on the first set; until then the pointer is null, which the painting takes as no
  // picture.
  if (!FOptionPicture) FOptionPicture = std::make_unique<TGDIPPicture>();
  FOptionPicture->Assign(Value);
  Invalidate();
}

void TAdvCustomToolBar::SetOptionDisabledPicture(const TGDIPPicture* Value) {
  if (!FOptionDisabledPicture) FOptionDisabledPicture = std::make_unique<TGDIPPicture>();
  FOptionDisabledPicture->Assign(Value);
  Invalidate();
}

void TAdvCustomToolBar::SetParentOptionPicture(bool Value) {
  if (FParentOptionPicture == Value) return;
  FParentOptionPicture = Value;
  Invalidate();
}

// ---- Painting --------------------------------------------------------------------

void TAdvCustomToolBar::PaintCaptionOptionIndicator(TCanvas* C) {
  if (!FShowOptionIndicator || FShowRightHandle || FToolBarState == tsFloating || !FShowCaption || !Horizontal())
    return;
  const TRect r = GetCaptionOptionRect();
  const bool push = FOptionTimer && FOptionGlowState == gsPush;
  const bool fade = FOptionTimer && FOptionGlowState == gsHover;
  // A pager in colour tones lends its flat glow-button colours: only the
  // face and the border, no gradient and no fading.
  IToolBarPager* tonesPager = PagerUsesTones() ? EffectivePager() : nullptr;
  const TGlowButtonAppearance* tones = tonesPager ? tonesPager->PagerGlowButtonAppearance() : nullptr;
  if (tones && (FCapOptIndicatorDown || FCapOptIndicatorHot)) {
    const bool down = FCapOptIndicatorDown;
    DrawVistaGradient(C, r, down ? tones->ColorDown() : tones->ColorHot(), clNone, clNone, clNone,
                      down ? tones->BorderColorDown() : tones->BorderColorHot(), tones->GradientHot(),
                      tones->GradientMirrorHot(), u"", Font(), Enabled(), false, FAntiAlias, true);
  } else if (!tones && FCurrentToolBarStyler && (FCapOptIndicatorDown || FCapOptIndicatorHot || fade)) {
    TGlowButtonAppearance* a = FCurrentToolBarStyler->GlowButtonAppearance();
    TCaptionAppearance* cap = FCurrentToolBarStyler->CaptionAppearance();
    // A blend that keeps clNone: a colour that is not painted stays unpainted.
    auto blend = [](TColor A, TColor B, Integer P) { return (A == clNone || B == clNone) ? A : BlendColors(A, B, P); };
    TColor c[5];
    TGDIPGradient g = a->GradientHot(), gm = a->GradientMirrorHot();
    // The second half covers a release with the mouse still on the indicator: the pressed flag is
    // already cleared, but the push run is not over.
    if (FCapOptIndicatorDown || (FCapOptIndicatorHot && push)) {
      const TColor down[5] = {a->ColorDown(), a->ColorDownTo(), a->ColorMirrorDown(), a->ColorMirrorDownTo(),
                              a->BorderColorDown()};
      const TColor hot[5] = {a->ColorHot(), a->ColorHotTo(), a->ColorMirrorHot(), a->ColorMirrorHotTo(),
                             a->BorderColorHot()};
      for (int i = 0; i < 5; ++i) c[i] = push ? blend(down[i], hot[i], FOptionStepPush) : down[i];
      g = a->GradientDown();
      gm = a->GradientMirrorDown();
    } else {
      // A caption without an end colour fades towards its start colour; with clNone here the blend
      // would leave the hot colour unchanged.
      const TColor captionTo = cap->CaptionColorTo() != clNone ? cap->CaptionColorTo() : cap->CaptionColor();
      const TColor hot[5] = {a->ColorHot(), a->ColorHotTo(), a->ColorMirrorHot(), a->ColorMirrorHotTo(),
                             a->BorderColorHot()};
      const TColor towards[5] = {cap->CaptionColor(), captionTo, cap->CaptionColor(), cap->CaptionColor(),
                                 a->BorderColor()};
      // The hot flag drops as soon as the mouse leaves, so fade is what keeps the face painted
      // until the hover run ends.
      for (int i = 0; i < 5; ++i) c[i] = fade ? blend(hot[i], towards[i], FOptionStepHover) : hot[i];
    }
    DrawVistaGradient(C, r, c[0], c[1], c[2], c[3], c[4], g, gm, u"", Font(), Enabled(), false, FAntiAlias, true);
  }
  TGDIPPicture* picture = FOptionPicture.get();
  TGDIPPicture* disabled = FOptionDisabledPicture.get();
  // The pager's pictures replace the toolbar's own even when they are null; the indicator then
  // shows no picture.
  if (IToolBarPager* pager = FParentOptionPicture ? EffectivePager() : nullptr) {
    picture = pager->PagerOptionPicture(false);
    disabled = pager->PagerOptionPicture(true);
  }
  if (!Enabled() && disabled && !disabled->Empty()) picture = disabled;
  if (!picture || picture->Empty()) return;
  // A picture 10 wide in a width of 16 gets an offset of 3; for one 20 wide the -2 becomes 0, so
  // it overhangs on the right only. The height works alike.
  const Integer x = std::max(0, (r.Width() - picture->Width()) / 2);
  const Integer y = std::max(0, (r.Height() - picture->Height()) / 2);
  picture->Draw(C, Rect(r.Left + x, r.Top + y, r.Left + x + picture->Width(), r.Top + y + picture->Height()));
}

void TAdvCustomToolBar::PaintFloatingCaption(TCanvas* C) {
  if (FToolBarState != tsFloating || !FCurrentToolBarStyler) return;
  TCaptionAppearance* a = FCurrentToolBarStyler->CaptionAppearance();
  const TRect r = GetCaptionRect();
  if (a->CaptionColor() != clNone && a->CaptionColorTo() != clNone) {
    FillStepGradient(C, a->CaptionColor(), a->CaptionColorTo(), 80, r, false);
  } else if (a->CaptionColor() != clNone || a->CaptionColorTo() != clNone) {
    // With just one colour set, that one fills the caption, and the pen takes it too so that no
    // outline shows.
    const TColor c = a->CaptionColor() != clNone ? a->CaptionColor() : a->CaptionColorTo();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(c);
    C->Pen()->SetColor(c);
    C->Rectangle(r);
  }
  if (a->CaptionBorderColor() != clNone) {
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(a->CaptionBorderColor());
    C->Rectangle(r);
  }
  if (!FCaption.empty()) {
    C->SetFont(FParentStyler ? FCurrentToolBarStyler->CaptionFont() : FCaptionFont.get());
    C->Font()->SetColor(a->CaptionTextColor());
    C->Brush()->SetStyle(bsClear);
    Integer end = r.Right;
    if (FShowOptionIndicator)
      end = GetOptionButtonRect().Left;
    else if (FShowClose)
      end = GetCloseButtonRect().Left;
    RECT t{r.Left + 3, r.Top, end, r.Bottom};
    // ::DrawText works on the raw handle, past the canvas, so the canvas is asked for its state
    // first.
    C->RequireState(false, true, true);
    ::DrawText(C->Handle(), FCaption.c_str(), Integer(FCaption.size()), &t, DT_SINGLELINE | DT_VCENTER);
  }
  TRootItem* root = FCurrentToolBarStyler->CurrentAdvMenuStyler()
                        ? FCurrentToolBarStyler->CurrentAdvMenuStyler()->RootItem()
                        : nullptr;
  // Pressed: the root item's colour, white glyph; hot: its hover colour,
  // black glyph; otherwise the caption colour, white glyph.
  auto face = [&](const TRect& B, bool Down, bool Hot) {
    TColor glyph = clWhite;
    if (Down && root) {
      C->Pen()->SetColor(clBlack);
      C->Brush()->SetColor(root->Color());
    } else if (Hot && root) {
      C->Pen()->SetColor(clBlack);
      C->Brush()->SetColor(root->HoverColor());
      glyph = clBlack;
    } else {
      C->Pen()->SetColor(a->CaptionColor());
      C->Brush()->SetColor(a->CaptionColor());
    }
    // The border and the caption text leave the brush at bsClear, and the face needs a solid one
    // to be filled.
    C->Brush()->SetStyle(bsSolid);
    C->Rectangle(B);
    return glyph;
  };
  if (FShowClose) {
    const TRect b = GetCloseButtonRect();
    // face uses the pen for the button's outline; as the argument it runs first, and only then
    // does the pen get the glyph colour.
    C->Pen()->SetColor(face(b, FDownCloseBtn, FHotCloseBtn));
    DrawCross(C, b.Left + 4, b.Top + 4);
  }
  if (FShowOptionIndicator) {
    const TRect b = GetOptionButtonRect();
    C->Pen()->SetColor(face(b, FDownCustomizedBtn, FHotCustomizedBtn));
    for (Integer i = 0; i < 4; ++i) {
      // Each row loses a pixel at both ends. LineTo leaves out its end point, so the rows are 7,
      // 5, 3 and 1 pixels wide, a triangle pointing down.
      C->MoveTo(b.Left + 5 + i, b.Bottom - 10 + i);
      C->LineTo(b.Left + 12 - i, b.Bottom - 10 + i);
    }
  }
}
