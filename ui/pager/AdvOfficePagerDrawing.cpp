// How the Office pager and its pages paint: the tab row, each tab in its
// state, tab captions, the page background joined to its tab, and the fades.
#include "classlib/ExtCtrls.h"
#include "ui/pager/AdvOfficePager.h"
#include "ui/pager/AdvOfficePagerPainting.h"
#include "ui/ribbon/RibbonPainting.h"

namespace OP = AdvOfficePager;

// ---- Fades -----------------------------------------------------------------------------

bool TAdvOfficePage::FadeRunning() const { return FTimer && FTimer->Enabled(); }

void TAdvOfficePage::StopFade() {
  // The timer is only stopped here: this may run inside its own tick.
  if (FTimer) FTimer->SetEnabled(false);
  // FStepHover is left alone, because TimerTick gives it its end value before it stops a hover
  // fade.
  FGlowState = gsNone;
  FStepPush = 0;
}

// Advances the running fade by FTimeInc. FStepHover and FStepPush hold the progress that DrawTab
// passes to BlendColors; this method only counts and asks for repaints.
void TAdvOfficePage::TimerTick() {
  if (!FAdvOfficePager) {
    StopFade();  // the page left its pager while fading
    return;
  }
  switch (FGlowState) {
    case gsPush:
      FStepPush += FTimeInc;
      // From 0 in steps of 20 the push fade shows 20 up to 100, and the sixth tick reaches 120 and
      // stops it.
      if ((FTimeInc > 0 && FStepPush > 100) || (FTimeInc < 0 && FStepPush < 0)) {
        StopFade();
        return;
      }
      FAdvOfficePager->InvalidateTab(-1);
      break;
    case gsHover:
      FStepHover += FTimeInc;
      // Once fully hot, the step is held at 120 and the timer keeps running to watch the cursor.
      // MouseMove returns early outside the tab row without leaving the hot tab, so this check is
      // what notices that the pointer has gone.
      if (FTimeInc > 0 && FStepHover > 100) {
        FStepPush = 0;
        FStepHover = 120;
        POINT Cursor{};
        GetCursorPos(&Cursor);
        const TPoint P = FAdvOfficePager->ScreenToClient(Point(Cursor.x, Cursor.y));
        const TRect T = FAdvOfficePager->GetTabRect(this);
        if (!(P.X >= T.Left && P.X < T.Right && P.Y >= T.Top && P.Y < T.Bottom)) {
          // Reversing the increment turns the same timer into the fade-out: the next ticks give
          // 100, 80 and so on down to 0.
          FTimeInc = -20;
          FAdvOfficePager->FHotPageIndex = -1;
        }
        return;
      }
      if (FTimeInc < 0 && FStepHover < 0) {
        // The end value of -20 makes the first tick of the next fade-in land on 0. The fade is
        // stopped before the repaint, so that DrawTab finds FadeRunning false and uses the resting
        // colours.
        FStepHover = -20;
        StopFade();
        FAdvOfficePager->InvalidateTab(-1);
        return;
      }
      FAdvOfficePager->InvalidateTab(-1);
      break;
    case gsNone: break;
  }
}

// Starts or redirects a page's fade. The step is not reset, so a tab left at step 60 fades back
// from 60 and does not jump. Without a timer the increment and state are stored, but FadeRunning
// stays false and DrawTab uses unblended colours.
void TAdvOfficePager::StartFade(TAdvOfficePage* Page, Integer Inc, TGlowState State) {
  if (!Page->FTimer && IsGlowEnabled()) {
    Page->FTimer = std::make_unique<TTimer>(nullptr);
    Page->FTimer->SetInterval(50);
    // The lambda keeps a bare page pointer. That holds because the page owns the timer, so the
    // timer does not outlive it.
    Page->FTimer->SetOnTimer([Page](TObject*) { Page->TimerTick(); });
  }
  Page->FTimeInc = Inc;
  Page->FGlowState = State;
  if (Page->FTimer) Page->FTimer->SetEnabled(true);
}

void TAdvOfficePage::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // Both the page and its pager are repainted, since the check box is drawn on the tab, which
  // belongs to the pager.
  Invalidate();
  RepaintPager();
}

// ---- Mouse -----------------------------------------------------------------------------

bool TAdvOfficePager::InTabRow(Integer X, Integer Y) {
  const TRect R = GetTabRowRect();
  // Left and top edges count as inside, right and bottom edges do not, so adjoining areas never
  // both claim a point.
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Ends the hot state of the current tab: event first, then the fade-out, then the index. The order
// matters because both the handler and the fade need the old index.
void TAdvOfficePager::LeaveHotTab() {
  if (FHotPageIndex < 0) return;
  if (OnTabMouseLeave && !Designing()) OnTabMouseLeave(this, FHotPageIndex);
  // The index is checked again because the handler above may have removed pages.
  if (FHotPageIndex < AdvPageCount()) StartFade(AdvPages(FHotPageIndex), -20, gsHover);
  FHotPageIndex = -1;
  InvalidateTab(-1);
}

// Tracks the hot tab, the hot insert button and the hint. A change of tab runs in a fixed order:
// the pressed look is dropped, the old tab is left, and only then is the new one entered.
void TAdvOfficePager::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (Designing()) return;
  const bool OnInsert = PtOnInsertButton(X, Y);
  // Outside the row only the insert button is reset here. The hot tab is released by its own timer
  // tick, which checks the cursor.
  if (!InTabRow(X, Y)) {
    if (FInsertButtonHot) {
      FInsertButtonHot = false;
      InvalidateInsertButton();
    }
    return;
  }
  const Integer Tab = IndexOfTabAt(X, Y);
  // A tab takes precedence over the insert button where both claim the point.
  if (Tab < 0 && OnInsert) {
    if (!FInsertButtonHot) {
      FInsertButtonHot = true;
      InvalidateInsertButton();
    }
  } else if (FInsertButtonHot) {
    FInsertButtonHot = false;
    InvalidateInsertButton();
  }
  // The old hint is cancelled on reaching another tab, so that it does not stay up with the
  // previous tab's text.
  if (Tab != FHintPageIndex && Tab >= 0 && !OnInsert) {
    FHintPageIndex = Tab;
    Application->CancelHint();
  }
  if (Tab != FHotPageIndex) {
    // Moving to a different tab drops the pressed look, as the press no longer belongs to the tab
    // under the cursor.
    if (FDownPageIndex >= 0) {
      FDownPageIndex = -1;
      InvalidateTab(-1);
    }
    LeaveHotTab();
    if (Tab >= 0) {
      if (OnTabMouseEnter) OnTabMouseEnter(this, Tab);
      TAdvOfficePage* Page = AdvPages(Tab);
      // A disabled tab still raises the enter event but never becomes hot, so it has no hover
      // colours and no fade.
      if (Page->TabEnabled()) {
        FHotPageIndex = FOldHotPageIndex = Tab;
        StartFade(Page, 20, gsHover);
        Invalidate();
      }
    }
  }
  if (Tab < 0 && !OnInsert) {
    // Forgetting the hint tab in a gap of the row makes a return to the same tab count as a new
    // one.
    FHintPageIndex = -1;
    Application->CancelHint();
  }
}

// Handles a press in this order: insert button, click events, page switch, then a possible drag.
// The events come before the switch and are raised for disabled tabs as well.
void TAdvOfficePager::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  FDownPageIndex = -1;
  if (!InTabRow(X, Y)) return;
  const Integer Tab = IndexOfTabAt(X, Y);
  if (Tab < 0) {
    const bool OnInsert = Button == mbLeft && PtOnInsertButton(X, Y);
    if (OnInsert != FInsertButtonDown) {
      FInsertButtonDown = OnInsert;
      InvalidateInsertButton();
    }
    return;
  }
  if (Button == mbLeft && OnTabClick) OnTabClick(this, Tab);
  if (Button == mbRight && OnTabRightClick) OnTabRightClick(this, Tab);
  if (Tab >= AdvPageCount()) return;  // the handler may have removed pages
  TAdvOfficePage* Page = AdvPages(Tab);
  // Taken before the switch below, so the press that activates a tab does not also start a drag.
  const bool WasActive = Tab == FActivePageIndex;
  // The middle button and disabled tabs never switch pages; they go to the other branch, which
  // marks the tab as pressed.
  if (Button != mbMiddle && Tab != FActivePageIndex && Page->TabEnabled()) {
    SwitchActivePage(Tab);
    // The page is looked up again after the switch, so no fade starts on a page that has left this
    // pager.
    if (!Designing() && IndexOfPage(Page) >= 0) StartFade(Page, 20, gsPush);
    Invalidate();
  } else {
    FDownPageIndex = Tab;
    InvalidateTab(-1);
  }
  // A second press on the active tab starts reordering, or dragging the page out.
  if (Button != mbLeft || !WasActive || !Page->TabEnabled() || Page->Locked()) return;
  // Where tabs may not leave the pager, and in the designer, the class library's drag is used, and
  // it works through DragOver, DragDrop and DoEndDrag. Otherwise RunPageDrag handles both
  // reordering and undocking in its own loop.
  if (FTabReorder && (Designing() || !FAllowTabUndock)) {
    BeginDrag(false, 4);
    if (!Designing()) CreateReorderArrow();
  } else if (FAllowTabUndock && !Designing()) {
    const TPoint S = ClientToScreen(Point(X, Y));
    // The drag loop dispatches messages and may end with this pager destroyed, so the token is
    // taken before it starts.
    const auto Alive = AliveToken();
    if (FClonedOfPager) {
      // A floating window's pager: the drag runs in the pager the page came
      // from, so that the page can dock back there.
      TAdvOfficePager* Home = FClonedOfPager;
      // Home can run one drag at a time. Its drag state is shared by the pagers of the windows
      // floated from it.
      if (Home->PageDragging()) return;
      // Marking the page as floating first makes PageDragMove go straight to moving the window,
      // without testing for the distance from the tab row.
      Page->FFloating = true;
      Home->FFloatingWindow = GetParentForm(this);
      Home->RunPageDrag(Page, S);
    } else if (!FDraging) {
      RunPageDrag(Page, S);
    }
    // The loop took the release: the tab is no longer pressed. This pager
    // (a floating one) may have lost its page; it is still alive until its
    // window's release is handled.
    if (*Alive && FDownPageIndex >= 0) {
      FDownPageIndex = -1;
      InvalidateTab(-1);
    }
  }
}

// Finishes a press. The insert button acts only if the release is still over it, so a user can
// cancel by moving away before letting go.
void TAdvOfficePager::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!Designing()) HideArrow();
  if (FDownPageIndex >= 0) {
    FDownPageIndex = -1;
    InvalidateTab(-1);
  }
  if (FInsertButtonDown) {
    // The pressed state is cleared before InsertNewPage runs, so a repaint during the insertion
    // shows the button released.
    FInsertButtonDown = false;
    InvalidateInsertButton();
    if (PtOnInsertButton(X, Y)) {
      InsertNewPage();
      return;
    }
  }
  if (!InTabRow(X, Y)) return;
  const Integer Tab = IndexOfTabAt(X, Y);
  if (Tab >= 0 && IsOnTabCheckBox(Tab, X, Y)) {
    TAdvOfficePage* Page = AdvPages(Tab);
    // The state changes before the event, so the handler reads the new value.
    Page->SetChecked(!Page->Checked());
    if (OnTabCheckBoxClick) OnTabCheckBoxClick(this, Tab);
    InvalidateTab(Tab);
  }
}

// ---- Painting --------------------------------------------------------------------------

void TAdvOfficePager::Paint() { PaintOn(Canvas()); }

// Takes the canvas as a parameter, so the same painting can go to a surface other than the
// control's own.
void TAdvOfficePager::PaintOn(TCanvas* C) { PaintTabRow(C); }

// Paints in layers: row background, tabs, active tab, insert button, border. The button area's
// background is saved between the first two and serves the tabs while they are drawn.
void TAdvOfficePager::PaintTabRow(TCanvas* C) {
  const TRect R = ClientRect();
  // A null page asks for the appearance of the pager as a whole, which also supplies the row
  // background that DrawTab blends toward.
  const OP::TTabAppearance* A = TabAppearanceOf(nullptr);
  if (!FTransparent) {
    const OP::TGradientBackground* Bk = A->BackGround();
    // A gradient needs both colours. With only the first one set the row is filled plainly, and
    // without the first one nothing is filled.
    if (Bk->Color() != clNone && Bk->ColorTo() != clNone) {
      FillStepGradient(C, Bk->Color(), Bk->ColorTo(), Bk->Steps(), R, Bk->Direction() == OP::gdHorizontal);
    } else if (Bk->Color() != clNone) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(Bk->Color());
      C->Pen()->SetColor(Bk->Color());
      C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
    }
  }
  // The background under the button block, so that no tab paints under the buttons.
  const TPageButtonSettings* BS = FButtonSettings.get();
  // True when at least one button or the scroller takes up the block: the closed-page button
  // counts only if pages are listed, and the close button only if it is not on the tabs.
  const bool Block = FTabScroller->Visible() || BS->PageListButton() ||
                     (BS->ClosedListButton() && FClosedPageList->Count() > 0) || (BS->CloseButton() && !FCloseOnTab);
  FButtonsBkg.reset();
  if (Block) {
    const TRect B = GetButtonBlockRect();
    if (B.Right > B.Left && B.Bottom > B.Top) {
      FButtonsBkg = std::make_unique<TBitmap>();
      FButtonsBkg->SetSize(B.Right - B.Left, B.Bottom - B.Top);
      // The copy must be made after the background is painted and before the first tab, or it
      // would contain parts of tabs.
      FButtonsBkg->Canvas()->CopyRect(Rect(0, 0, B.Right - B.Left, B.Bottom - B.Top), C, B);
      FButtonsBkgRect = B;
    }
  }
  for (Integer i = 0; i < AdvPageCount(); ++i) DrawTab(C, i);
  // The active tab lies over its neighbours.
  if (FActivePageIndex >= 0 && FActivePageIndex < AdvPageCount()) DrawTab(C, FActivePageIndex);
  // The saved background is valid for this paint alone. A later paint may have another size or
  // other colours.
  FButtonsBkg.reset();
  PaintInsertButton(C);
  DrawButtonAreaBorder(C);
}

// Paints one tab: choose the colours for its state, paint the body and its edges, then the check
// box, badge and content, and last put back the button background. The state tests are ordered,
// and later ones override earlier ones: focus replaces the state colours, and the glow then
// changes the border.
void TAdvOfficePager::DrawTab(TCanvas* C, Integer PageIndex) {
  if (PageIndex < 0 || PageIndex >= AdvPageCount() || FTabSettings->Height() < 1) return;
  const TRect T = GetTabRect(PageIndex);
  // A left edge of -1 marks a tab without a rectangle, and there is nothing to paint for it.
  if (T.Left == -1) return;
  TAdvOfficePage* Page = AdvPages(PageIndex);
  const OP::TTabAppearance* A = TabAppearanceOf(Page);
  const OP::TGradientBackground* Bk = TabAppearanceOf(nullptr)->BackGround();
  TColor Color = clNone, ColorTo = clNone, ColorMirror = clNone, ColorMirrorTo = clNone, Border = clNone,
         Text = clNone, Highlight = A->HighLightColor();
  TGDIPGradient Gradient = ggRadial, GradientMirror = ggRadial;
  bool Body = true;
  const bool Active = PageIndex == FActivePageIndex, Hot = PageIndex == FHotPageIndex;
  const bool Fading = Page->FadeRunning() && Page->GlowState() == gsHover;
  const Integer Step = Page->StepHover();
  // Used when resting tabs have no body of their own: the hot colours then fade into the row
  // background instead of the normal tab colours. If the row has no second colour, its first one
  // stands in for it.
  auto BlendToRow = [&]() {
    Color = BlendColors(A->ColorHot(), Bk->Color(), Step);
    ColorTo = BlendColors(A->ColorHotTo(), Bk->ColorTo() != clNone ? Bk->ColorTo() : Bk->Color(), Step);
    ColorMirror = BlendColors(A->ColorMirrorHot(), Bk->Color(), Step);
    ColorMirrorTo = BlendColors(A->ColorMirrorHotTo(), Bk->Color(), Step);
    if (A->BorderColorHot() != clNone) Border = BlendColors(A->BorderColorHot(), Bk->Color(), Step);
  };
  // The disabled colours apply only where resting tabs are shown with a body. Otherwise a disabled
  // tab passes through this branch too and usually ends as a caption in the disabled text colour.
  if (Page->TabEnabled() || !FShowNonSelectedTabs) {
    if (Active) {
      Color = A->ColorSelected();
      ColorTo = A->ColorSelectedTo();
      ColorMirror = A->ColorMirrorSelected();
      ColorMirrorTo = A->ColorMirrorSelectedTo();
      Border = A->BorderColorSelected();
      Gradient = A->GradientSelected();
      GradientMirror = A->GradientMirrorSelected();
      Text = A->TextColorSelected();
      if (Hot) {
        Border = A->BorderColorSelectedHot();
        Highlight = A->HighLightColorSelectedHot();
        // The push fade shows only while the active tab is also hot, which is the usual case just
        // after a click.
        if (Page->FadeRunning() && Page->GlowState() == gsPush) {
          Color = BlendColors(Color, A->ColorHot(), Page->StepPush());
          ColorTo = BlendColors(ColorTo, A->ColorHotTo(), Page->StepPush());
          ColorMirror = BlendColors(ColorMirror, A->ColorMirrorHot(), Page->StepPush());
          ColorMirrorTo = BlendColors(ColorMirrorTo, A->ColorMirrorHotTo(), Page->StepPush());
          Border = BlendColors(Border, A->BorderColorHot(), Page->StepPush());
        } else if (Fading) {
          Border = BlendColors(A->BorderColorSelectedHot(), A->BorderColorSelected(), Step);
        }
      }
      // Comes after the hot colours, so the pressed border and highlight win over them.
      if (PageIndex == FDownPageIndex && !Designing()) {
        Border = A->BorderColorDown();
        Highlight = A->HighLightColorDown();
      }
    } else if (Hot) {
      Color = A->ColorHot();
      ColorTo = A->ColorHotTo();
      ColorMirror = A->ColorMirrorHot();
      ColorMirrorTo = A->ColorMirrorHotTo();
      Border = A->BorderColorHot();
      Gradient = A->GradientHot();
      GradientMirror = A->GradientMirrorHot();
      Text = A->TextColorHot();
      Highlight = A->HighLightColorHot();
      if (Page->FadeRunning() && Page->GlowState() == gsHover) {
        // A fading tab blends toward what it will look like at rest: the normal colours if resting
        // tabs have a body, or the bare row if they do not.
        if (FShowNonSelectedTabs) {
          Color = BlendColors(A->ColorHot(), A->Color(), Step);
          ColorTo = BlendColors(A->ColorHotTo(), A->ColorTo(), Step);
          ColorMirror = BlendColors(A->ColorMirrorHot(), A->ColorMirror(), Step);
          ColorMirrorTo = BlendColors(A->ColorMirrorHotTo(), A->ColorMirrorTo(), Step);
          Border = BlendColors(A->BorderColorHot(), A->BorderColor(), Step);
        } else {
          BlendToRow();
        }
      }
    } else if (FShowNonSelectedTabs) {
      Color = A->Color();
      ColorTo = A->ColorTo();
      ColorMirror = A->ColorMirror();
      ColorMirrorTo = A->ColorMirrorTo();
      Border = A->BorderColor();
      Gradient = A->Gradient();
      GradientMirror = A->GradientMirror();
      Text = A->TextColor();
    } else {
      Text = Page->TabEnabled() ? A->TextColor() : A->TextColorDisabled();
      Gradient = A->GradientHot();
      GradientMirror = A->GradientMirrorHot();
      // A resting tab in this mode is only a caption on the row. While its fade-out runs it still
      // needs a body, or the hover colours would vanish at once.
      Body = false;
      if (Fading) {
        BlendToRow();
        Body = true;
      }
    }
  } else {
    Color = A->ColorDisabled();
    ColorTo = A->ColorDisabledTo();
    ColorMirror = A->ColorMirrorDisabled();
    ColorMirrorTo = A->ColorMirrorDisabledTo();
    Border = A->BorderColorDisabled();
    Gradient = A->GradientDisabled();
    GradientMirror = A->GradientMirrorDisabled();
    Text = A->TextColorDisabled();
  }
  // Keyboard focus shows the active tab in the hot colours. It replaces all four body colours, so
  // a push blend worked out above is lost while the pager has focus.
  if (Focused() && Active) {
    Color = A->ColorHot();
    ColorTo = A->ColorHotTo();
    ColorMirror = A->ColorMirrorHot();
    ColorMirrorTo = A->ColorMirrorHotTo();
    Gradient = A->GradientHot();
    GradientMirror = A->GradientMirrorHot();
    Border = A->BorderColorSelectedHot();
    Text = A->TextColorHot();
    Highlight = A->HighLightColorSelected();
  }

  // FGlowStep is shared by the whole pager, so the glowing tabs pulse together. The blend comes
  // after the focus colours, so it works on the final border.
  if (!Designing() && IsGlowEnabled() && FBrGlowTimer && Page->Glow() && Page->GlowColor() != clNone)
    Border = BlendColors(Page->GlowColor(), Border, FGlowStep);

  if (Body) {
    const Integer L = T.Left, Tp = T.Top, R = T.Right, B = T.Bottom;
    // The corner pixels are read before the body is painted over them. They are put back further
    // down to make round corners show whatever lies behind the tab.
    TColor C0 = Color, C1 = Color, C2 = Color, C3 = Color;
    switch (FTabPosition) {
      case tpTop: C0 = C->Pixels(L, Tp); C1 = C->Pixels(R - 1, Tp); break;
      case tpBottom:
        C0 = C->Pixels(L, B - 2); C1 = C->Pixels(R - 1, B - 1); C2 = C->Pixels(L, Tp); C3 = C->Pixels(R - 1, Tp);
        break;
      case tpLeft: C0 = C->Pixels(L, Tp); C1 = C->Pixels(L, B - 1); break;
      case tpRight:
        C0 = C->Pixels(R, Tp); C1 = C->Pixels(R, B - 1); C2 = C->Pixels(R - 1, Tp); C3 = C->Pixels(R - 1, B - 1);
        break;
    }
    TTabPosition P = FTabPosition;
    bool Rotated = true;
    // Side tabs with upright captions are painted like top tabs, so the gradient runs from top to
    // bottom.
    if ((P == tpLeft || P == tpRight) && !FRotateTabLeftRight) {
      P = tpTop;
      Rotated = false;
    }
    // Flat shapes get a rectangular gradient and then the corner, highlight and shadow lines
    // below. Other shapes are painted by DrawShapedTab alone and skip those lines, which assume
    // straight edges.
    if (IsFlatTabShape()) {
      OP::DrawPagerVistaGradient(C, T, Color, ColorTo, ColorMirror, ColorMirrorTo, Border, Gradient, GradientMirror,
                                 FTabRoundEdges, Rotated, Page->Progress(), false, FMultiLine, P);
    } else {
      TRect S = T;  // the page covers the last pixels on its side
      switch (FTabPosition) {
        case tpTop: S.Bottom -= 3; break;
        case tpBottom: S.Top += 2; break;
        case tpLeft: S.Right -= 3; break;
        case tpRight: S.Left += 2; break;
      }
      OP::DrawShapedTab(C, S, Color, ColorTo, ColorMirror, ColorMirrorTo, Border, Gradient, GradientMirror,
                        FTabSettings->Shape(), FTabSettings->Rounding(), FRotateTabLeftRight, FTabPosition,
                        Page->Progress());
    }
    if (IsFlatTabShape()) {
      // Each rounded corner consists of three pixels, the corner itself and its neighbour in each
      // direction, reset to the saved background colour.
      if (FTabRoundEdges) {
        switch (FTabPosition) {
          case tpTop:
            C->SetPixels(L, Tp, C0); C->SetPixels(L + 1, Tp, C0); C->SetPixels(L, Tp + 1, C0);
            C->SetPixels(R - 1, Tp, C1); C->SetPixels(R - 2, Tp, C1); C->SetPixels(R - 1, Tp + 1, C1);
            break;
          case tpBottom:
            C->SetPixels(L, B - 2, C0); C->SetPixels(L + 1, B - 1, C0); C->SetPixels(L, B - 1, C0);
            C->SetPixels(R - 1, B - 1, C1); C->SetPixels(R - 2, B - 1, C1); C->SetPixels(R - 1, B - 2, C1);
            break;
          case tpLeft:
            C->SetPixels(L, Tp, C0); C->SetPixels(L + 1, Tp, C0); C->SetPixels(L, Tp + 1, C0);
            C->SetPixels(L, B - 1, C1); C->SetPixels(L + 1, B - 1, C1); C->SetPixels(L, B - 2, C1);
            break;
          case tpRight:
            C->SetPixels(R, Tp, C0); C->SetPixels(R - 1, Tp, C0); C->SetPixels(R, Tp + 1, C0);
            C->SetPixels(R, B - 1, C1); C->SetPixels(R - 1, B - 1, C1); C->SetPixels(R, B - 2, C1);
            C->SetPixels(R - 1, Tp, C2); C->SetPixels(R - 1, B - 1, C3);
            break;
        }
      }
      const bool ProgressShown = Page->Progress()->Visible();
      // The inner line is left out when a progress bar is shown, as it would run across the bar,
      // and when the body has no colour.
      if (GetShow3D() && !ProgressShown && Color != clNone) {
        C->Pen()->SetColor(BlendColors(clWhite, Color, (Focused() && Active) || Fading ? 20 : 50));
        switch (FTabPosition) {
          case tpTop: C->MoveTo(L + 3, Tp + 3); C->LineTo(R - 3, Tp + 3); break;
          case tpBottom: C->MoveTo(L + 3, B - 3); C->LineTo(R - 3, B - 3); break;
          case tpLeft:
            if (Rotated) { C->MoveTo(L + 3, Tp + 3); C->LineTo(L + 3, B - 3); }
            else { C->MoveTo(L + 3, Tp + 3); C->LineTo(R - 5, Tp + 3); }
            break;
          case tpRight:
            if (Rotated) { C->MoveTo(R - 3, Tp + 3); C->LineTo(R - 3, B - 3); }
            else { C->MoveTo(L + 5, Tp + 3); C->LineTo(R - 3, Tp + 3); }
            break;
        }
      }
      auto Line = [C](Integer X1, Integer Y1, Integer X2, Integer Y2) {
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
      };
      // The shadow is two lines just outside the body, a full one and a softer one. T.Right is
      // exclusive, so a tab ending at 90 has them at x 90 and 91. Glass is excluded.
      if (A->ShadowColor() != clNone && !UsesGlass() && GetShowShadow()) {
        const TColor Soft = BlendColors(A->ShadowColor(), Bk->Color(), 40);
        C->Pen()->SetColor(A->ShadowColor());
        switch (FTabPosition) {
          case tpTop:
            Line(R, Tp + 3, R, B - 4);
            C->Pen()->SetColor(Soft);
            Line(R + 1, Tp + 4, R + 1, B - 4);
            break;
          case tpBottom:
            Line(R, Tp + 4, R, B - 2);
            C->Pen()->SetColor(Soft);
            Line(R + 1, Tp + 4, R + 1, B - 3);
            break;
          case tpLeft:
            // A rotated left tab has its shadow above it, at one and two pixels over the top edge;
            // an upright one has it below.
            if (Rotated) {
              Line(L + 3, Tp - 1, R, Tp - 1);
              C->Pen()->SetColor(Soft);
              Line(L + 4, Tp - 2, R, Tp - 2);
            } else {
              Line(L + 3, B, R, B);
              C->Pen()->SetColor(Soft);
              Line(L + 4, B + 1, R, B + 1);
            }
            break;
          case tpRight:
            Line(L + 3, B, R - 3, B);
            C->Pen()->SetColor(Soft);
            Line(L + 4, B + 1, R - 4, B + 1);
            break;
        }
      }
      // Progress suppresses the highlight only on inactive tabs of a pager that shows resting tabs
      // with a body.
      if (GetShow3D() && Highlight != clNone && Color != clNone &&
          (!ProgressShown || !FShowNonSelectedTabs || Active)) {
        // First a line just inside the outer border, in a mix of body and border colour; then the
        // pen changes to the highlight colour for the two adjoining sides.
        C->Pen()->SetColor(BlendColors(Color, Border, 80));
        switch (FTabPosition) {
          case tpTop: Line(L + 3, Tp + 1, R - 3, Tp + 1); break;
          case tpBottom: Line(L + 3, B - 2, R - 3, B - 2); break;
          case tpLeft: Line(L + 1, Tp + 3, L + 1, B - 3); break;
          case tpRight: Line(R - 2, Tp + 3, R - 2, B - 3); break;
        }
        C->Pen()->SetColor(Highlight);
        switch (FTabPosition) {
          case tpTop:
            // The side lines stop 5 pixels short of the page, so the highlight does not run into
            // the place where tab and page join.
            Line(L + 1, Tp + 3, L + 1, B - 5);
            Line(R - 2, Tp + 3, R - 2, B - 5);
            break;
          case tpBottom:
            Line(L + 1, B - 3, L + 1, Tp + 5);
            Line(R - 2, B - 3, R - 2, Tp + 5);
            break;
          case tpLeft:
            Line(L + 3, Tp + 1, R - 5, Tp + 1);
            Line(L + 3, B - 2, R - 5, B - 2);
            break;
          case tpRight:
            Line(L + 5, Tp + 1, R - 3, Tp + 1);
            Line(L + 5, B - 2, R - 3, B - 2);
            break;
        }
      }
    }
  }
  // Check box and badge, on every tab with a rectangle.
  if (Page->ShowCheckBox()) {
    const TRect CB = GetTabCheckBoxRect(PageIndex);
    // A left edge of -1 means that the tab has no room or place for a box.
    if (CB.Left != -1) {
      RECT W{CB.Left, CB.Top, CB.Right, CB.Bottom};
      UINT State = DFCS_BUTTONCHECK;
      if (Page->Checked()) State |= DFCS_CHECKED;
      if (Page->Checked() && !Page->Enabled()) State |= DFCS_INACTIVE;
      DrawFrameControl(C->Handle(), &W, DFC_BUTTON, State);
    }
  }
  if (!Page->Badge().empty()) DrawBadge(C, Page, T);
  // Passes the chosen colour on to DrawTabContent, which has no parameter for it. It must be set
  // before either branch below.
  Page->FTxtColor = Text;
  // A handler replaces the image and caption only. The body, the check box and the badge are
  // already painted at this point.
  if (OnDrawTab)
    OnDrawTab(this, PageIndex, T);
  else
    DrawTabContent(C, PageIndex, T);
  if (FButtonsBkg) {
    const TRect& B = FButtonsBkgRect;
    // The part of the tab that lies under the buttons is covered again with the saved background.
    // A tab from 180 to 260 and a block from 240 give a strip from 240 to 260, taken from x 0 to
    // 20 of the bitmap.
    const TRect O = Rect(std::max(T.Left, B.Left), std::max(T.Top, B.Top), std::min(T.Right, B.Right),
                         std::min(T.Bottom, B.Bottom));
    if (O.Right > O.Left && O.Bottom > O.Top)
      C->CopyRect(O, FButtonsBkg->Canvas(),
                  Rect(O.Left - B.Left, O.Top - B.Top, O.Right - B.Left, O.Bottom - B.Top));
  }
}

// Draws a 14 by 14 disc that sticks out 6 pixels to the right of the tab and 2 above it, then
// centres the text in the same square.
void TAdvOfficePager::DrawBadge(TCanvas* C, TAdvOfficePage* Page, const TRect& T) {
  {
    // The inner block ends the GDI+ object before GDI text is drawn to the same device, because
    // the two should not be mixed while the graphics object is alive.
    TGPGraphics G(C->Handle());
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPSolidBrush Brush(ColorToARGB(Page->BadgeColor()));
    G.FillEllipse(&Brush, T.Right - 8, T.Top - 2, 14, 14);
  }
  TFont Saved;
  // The canvas font is shared with the rest of the painting, so it is copied here and restored at
  // the end.
  Saved.Assign(C->Font());
  C->Font()->SetSize(8);
  C->Font()->SetColor(Page->BadgeTextColor());
  C->Brush()->SetStyle(bsClear);
  // DrawText works on the device handle directly and bypasses the canvas, so the canvas has to
  // bring its font and brush settings into effect first.
  C->RequireState(false, true, true);
  RECT Box{T.Right - 8, T.Top - 2, T.Right + 6, T.Top + 12};
  const String& Text = Page->Badge();
  // The cast relies on wide characters being 16 bits, as they are on Windows. The length is
  // passed, so no terminating zero is needed.
  DrawText(C->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &Box,
           DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  C->Font()->Assign(&Saved);
}

// Lays out and draws a tab's image and caption. CR starts as the tab and shrinks as margins, close
// button, check box and image take their share; the caption gets what remains. TR receives the
// rectangle the caption really filled, and pictures are then placed against it.
void TAdvOfficePager::DrawTabContent(TCanvas* C, Integer PageIndex, const TRect& T0) {
  if (PageIndex < 0 || PageIndex >= AdvPageCount()) return;
  TAdvOfficePage* Page = AdvPages(PageIndex);
  TFont Font;
  Font.Assign(TabAppearanceOf(Page)->Font());
  Font.SetColor(Page->FTxtColor);
  C->Font()->Assign(&Font);
  // Glass always uses the plain antialias mode, whatever the pager's setting is.
  const TAntiAlias AA = UsesGlass() ? aaAntiAlias : FAntiAlias;
  const Integer Gap = 2;
  const TPagerTabSettings* TS = FTabSettings.get();
  // Captions are cut short only on fixed-width tabs without word wrap.
  const bool Shorten = TS->Width() >= 1 && !TS->WordWrap();
  const bool Rot = FRotateTabLeftRight;
  const TAdvTabShape Shape = TS->Shape();
  TRect T = T0;
  // Sloped tabs lose room at the start of the caption. On a rotated left tab the caption starts at
  // the bottom, so the bottom edge moves.
  if (!IsFlatTabShape()) {
    if (FTabPosition == tpTop || FTabPosition == tpBottom)
      T.Left += GetLeftRampMargin();
    else if (FTabPosition == tpLeft && Rot)
      T.Bottom -= GetLeftRampMargin();
    else if (FTabPosition == tpRight && Rot && (Shape == tsLeftRamp || Shape == tsLeftRightRamp))
      T.Top += GetLeftRampMargin();
  }
  // A value of -1 marks a rectangle that was not laid out; tests against it further down fall back
  // to positions taken from CR.
  TRect CloseR{-1, -1, -1, -1}, ImgR{-1, -1, -1, -1}, TxtR{-1, -1, -1, -1};
  if (TS->Width() > 0) LayoutTabContent(PageIndex, CloseR, ImgR, TxtR);
  const bool CentredFixed = TS->Width() > 0 && TS->Alignment() == taCenter;
  const bool NotCentre = TS->Alignment() != taCenter;
  const bool Close = FButtonSettings->CloseButton() && FCloseOnTab && Page->ShowClose();
  // The button plus 4 pixels of space: a 16 pixel button reserves 20.
  const Integer BS = FButtonSettings->ButtonSize(), CS = BS + 4;
  const bool Active = PageIndex == FActivePageIndex;
  const bool AtLeft = FCloseOnTabPosition == cpLeft, AtRight = !AtLeft;
  // Room is taken at the far end for a close button on the right, except on fixed-width centred
  // tabs, which go by the layout rectangles.
  const bool RightRule = Close && AtRight && (TS->Width() < 1 || NotCentre);

  // The content rectangle: margins, the close button's room, the check box.
  TRect CR = T;
  // Sign is 1 where the caption starts at a left or top edge and -1 where it starts at the bottom.
  // If only the active tab shows a button, the inactive ones still shift by half its room: 10
  // pixels for a 16 pixel button.
  auto CloseRoom = [&](Integer& Edge, Integer Sign) {
    if (FShowCloseOnNonSelectedTabs) {
      if (Close && AtLeft && NotCentre) Edge += Sign * CS;
    } else if (!Active && Close) {
      Edge += Sign * (CS / 2);
    } else if (Active && Close && AtLeft && NotCentre) {
      Edge += Sign * CS;
    }
  };
  switch (FTabPosition) {
    case tpTop:
    case tpBottom:
      CR.Left += TS->LeftMargin();
      CloseRoom(CR.Left, 1);
      if (Page->ShowCheckBox()) CR.Left += 20;
      break;
    case tpLeft:
      // Rotated captions on left tabs read upward, so margin, button room and check box are all
      // taken from the bottom edge.
      if (Rot) {
        CR.Bottom -= TS->LeftMargin();
        CloseRoom(CR.Bottom, -1);
        if (Page->ShowCheckBox()) CR.Bottom -= 25;
      } else {
        CR.Left += TS->LeftMargin();
        // With upright side captions a button on the right narrows the right edge and one on the
        // left moves the start, so CloseRoom, which changes a single edge, does not fit.
        if (FShowCloseOnNonSelectedTabs) {
          if (RightRule) CR.Right -= CS;
        } else if (Active && Close) {
          if (AtLeft && NotCentre)
            CR.Left += CS;
          else if (RightRule)
            CR.Right -= CS;
        }
        if (Page->ShowCheckBox()) CR.Left += 20;
      }
      break;
    case tpRight:
      if (Rot) {
        CR.Top += TS->LeftMargin();
        CloseRoom(CR.Top, 1);
        if (Page->ShowCheckBox()) CR.Top += 20;
      } else {
        CR.Left += TS->LeftMargin() + 3;
        if (!FShowCloseOnNonSelectedTabs) {
          if (Active && Close) {
            if (AtLeft && NotCentre)
              CR.Left += BS + 5;
            else if (RightRule)
              CR.Right -= CS;
          }
        } else if (Close && AtRight && (TS->Width() == 0 || NotCentre)) {
          CR.Right -= CS;
        }
        if (Page->ShowCheckBox()) CR.Left += 20;
      }
      break;
  }

  // The image: the page's picture, else an image of the pager's lists.
  TGDIPPicture* Pic = Page->Picture();
  // The disabled picture is used only if one was set; otherwise the normal picture remains.
  if (!Page->Enabled() && !Page->DisabledPicture()->Empty()) Pic = Page->DisabledPicture();
  const bool HasPic = !Pic->Empty() && Pic->GetImageSizes();
  TCustomImageList* List = nullptr;
  bool ListEnabled = true;
  // A usable page picture has precedence over the image lists, and a negative index means no
  // image.
  if (!HasPic && (FImages || FDisabledImages) && Page->ImageIndex() >= 0) {
    // An enabled page on a disabled tab uses the normal list drawn as disabled. A disabled page
    // prefers the disabled list, drawn as it is, and falls back to the normal list drawn as
    // disabled. List can stay null here, which means no image.
    if (Page->Enabled()) {
      List = FImages;
      ListEnabled = Page->TabEnabled();
    } else if (FDisabledImages) {
      List = FDisabledImages;
    } else {
      List = FImages;
      ListEnabled = false;
    }
  }
  const Integer W = HasPic ? Pic->Width() : (List ? List->Width() : 0);
  const Integer H = HasPic ? Pic->Height() : (List ? List->Height() : 0);
  const bool HasImage = HasPic || List;
  const TImagePosition IP = TS->ImagePosition();
  Integer X = 0, Y = 0;
  // These centre the image on the tab itself, not on the shrunken content rectangle. A 16 pixel
  // image in a 26 pixel high tab starts 5 pixels down.
  const Integer AcrossY = T.Top + (T.Height() - H) / 2, AlongX = T.Left + (T.Width() - W) / 2;
  const Integer AcrossX = T.Left + (T.Width() - W) / 2, AlongY = T.Top + (T.Height() - H) / 2;
  // Each case sets the image position and removes the image's room from CR, so that the caption
  // does not run over it. On centred fixed-width tabs the position comes from LayoutTabContent
  // where it supplied one.
  if (HasImage) {
    switch (FTabPosition) {
      case tpTop:
      case tpBottom:
        switch (IP) {
          case ipLeft:
            X = CentredFixed && ImgR.Left != -1 ? ImgR.Left : (HasPic ? CR.Left + 2 : CR.Left);
            CR.Left += W + Gap;
            Y = AcrossY;
            break;
          case ipTop:
            X = AlongX;
            Y = CR.Top + TS->StartMargin();
            CR.Top += H;
            break;
          case ipRight:
            X = CentredFixed && ImgR.Left != -1 ? ImgR.Left : CR.Right - W - TS->RightMargin();
            CR.Right = X - Gap;
            if ((Active || FShowCloseOnNonSelectedTabs) && RightRule) X -= BS;
            if ((Active || FShowCloseOnNonSelectedTabs) && RightRule && Page->ShowCheckBox()) X -= 25;
            Y = AcrossY;
            break;
          case ipBottom:
            X = AlongX;
            Y = CR.Bottom - H - TS->StartMargin();
            CR.Bottom -= H;
            break;
        }
        break;
      case tpLeft:
        if (Rot) {
          switch (IP) {
            case ipLeft:
              X = AcrossX;
              // The caption of a rotated left tab begins at the bottom, so an image before the
              // text sits at the lower end.
              Y = CentredFixed && ImgR.Top != -1 ? ImgR.Top : CR.Bottom - H;
              CR.Bottom = Y - Gap;
              break;
            // Turned with the text, the side above the caption is the left of the tab, and the
            // side below it is the right.
            case ipTop: Y = AlongY; X = CR.Left; CR.Left += W; break;
            case ipRight:
              X = AcrossX;
              Y = CentredFixed && ImgR.Top != -1 ? ImgR.Top : CR.Top + TS->RightMargin();
              CR.Top = Y + Gap;
              break;
            case ipBottom: Y = AlongY; X = CR.Right - W; CR.Right -= W; break;
          }
        } else {
          switch (IP) {
            case ipLeft:
              X = CentredFixed && ImgR.Left != -1 ? ImgR.Left : (HasPic ? CR.Left : CR.Left + 2);
              CR.Left += W + Gap;
              Y = AcrossY;
              break;
            case ipTop: X = AlongX; Y = CR.Top; CR.Top += H; break;
            case ipRight:
              X = CentredFixed && ImgR.Left != -1 ? ImgR.Left : CR.Right - W - TS->RightMargin();
              CR.Right = X - Gap;
              Y = AcrossY;
              break;
            case ipBottom:
              X = AlongX;
              if (HasPic) {
                Y = CR.Bottom - H;
                CR.Bottom -= H;
              } else {
                // Splits the free height evenly around text and image. With a height of 60, a text
                // line of 16 and an image of 16, half the rest is 14, so the image starts 30
                // pixels above the bottom.
                Y = CR.Bottom - H - (CR.Height() - C->TextHeight(u"gh") - H) / 2;
                CR.Bottom -= H + 4;
              }
              break;
          }
        }
        break;
      case tpRight:
        if (Rot) {
          switch (IP) {
            case ipLeft:
              // On rotated right tabs the text runs downward, so the order is the reverse of the
              // left tabs: the image before the text is at the top, and the one above it is on the
              // right.
              X = AcrossX;
              Y = CentredFixed && ImgR.Top != -1 ? ImgR.Top : CR.Top;
              CR.Top += H + Gap;
              break;
            case ipTop: Y = AlongY; X = CR.Right - W; CR.Right -= W; break;
            case ipRight:
              X = AcrossX;
              Y = CentredFixed && ImgR.Top != -1 ? ImgR.Top : CR.Bottom - H - TS->RightMargin();
              CR.Bottom = Y - Gap;
              break;
            case ipBottom: Y = AlongY; X = CR.Left; CR.Left += W; break;
          }
        } else {
          switch (IP) {
            case ipLeft:
              X = CentredFixed && ImgR.Left != -1 ? ImgR.Left : CR.Left;
              CR.Left += W + Gap;
              Y = AcrossY;
              break;
            case ipTop: X = AlongX; Y = CR.Top; CR.Top += H; break;
            case ipRight:
              X = (!HasPic && CentredFixed && ImgR.Left != -1) ? ImgR.Left : CR.Right - W;
              CR.Right = X - Gap;
              Y = AcrossY;
              break;
            case ipBottom: X = AlongX; Y = CR.Bottom - H; CR.Bottom -= H; break;
          }
        }
        break;
    }
    // List images are drawn now, at the position just found. Page pictures wait, because their
    // place may depend on the size of the caption.
    if (List) List->Draw(C, X, Y, Page->ImageIndex(), ListEnabled);
  }

  // The caption.
  C->Brush()->SetStyle(bsClear);
  const String& Caption = Page->Caption().empty() ? Page->WideCaption() : Page->Caption();
  // Stays all zero if no caption is drawn in the last branch below, and the picture placement then
  // starts from that empty rectangle.
  TRect TR = Rect(0, 0, 0, 0);
  const bool Side = FTabPosition == tpLeft || FTabPosition == tpRight;
  const bool Centred = IP == ipTop || IP == ipBottom;
  // There are three ways to draw the caption: upright on side tabs, through DrawTabText in the
  // tab's own direction, and with a rotated GDI font. The second also takes rotated right tabs
  // that are antialiased and have no fixed width.
  if (Side && !Rot) {
    TRect Box = CR;
    TAlignment Align = taLeftJustify;
    // Alignment has an effect only on tabs of fixed width. Others start at the left, or are
    // centred when the image is above or below the text.
    if (TS->Width() != 0) {
      if (TS->Alignment() == taRightJustify) {
        Align = taRightJustify;
        Box.Right -= 3;
      } else if (TS->Alignment() == taCenter) {
        Align = taCenter;
      }
    } else if (Centred) {
      Align = taCenter;
      if (FTabPosition == tpLeft) {
        // Gives the margin back, as centring within the narrowed rectangle would push the text to
        // the right of the tab's middle.
        Box.Left -= TS->LeftMargin();
        Box.Right -= 3;
      }
    }
    OP::DrawTabText(C, Align, Box, Page->Caption(), Page->WideCaption(), &Font, Page->TabEnabled(), true, AA, tpTop,
                    Shorten, TS->WordWrap(), TR);
  } else if (!Side || (FTabPosition == tpRight && AA != aaNone && TS->Width() < 1)) {
    TRect Box = CR;
    TAlignment Align = taLeftJustify;
    if (TS->Width() != 0) {
      Align = TS->Alignment();
      if (Align == taRightJustify && (Shape == tsRightRamp || Shape == tsLeftRightRamp))
        Box.Right -= GetRightRampMargin();
    } else if (Centred) {
      Align = taCenter;
    } else {
      Box.Right += 10;
    }
    // Fixed-width tabs must keep the caption clear of the button themselves. The test covers only
    // tabs that show a button now.
    if (FCloseOnTab && TS->Width() != 0 && (Active || FShowCloseOnNonSelectedTabs) && Page->ShowClose() && AtRight)
      Box.Right -= BS + 4;
    OP::DrawTabText(C, Align, Box, Page->Caption(), Page->WideCaption(), &Font, Page->TabEnabled(), true, AA,
                    FTabPosition, Shorten, TS->WordWrap(), TR);
  } else if (!Caption.empty()) {
    // Rotated GDI text: reading downward on right tabs, upward on left tabs.
    TFont Rotated;
    Rotated.Assign(&Font);
    // Font orientation is in tenths of a degree, counted counterclockwise. -900 turns the text to
    // read downward, and -2700 equals 90 degrees counterclockwise, which reads upward.
    Rotated.SetOrientation(FTabPosition == tpRight ? -900 : -2700);
    C->Font()->Assign(&Rotated);
    const String Text = OP::ShortenText(Caption, CR, false, nullptr, C, nullptr, true, FTabPosition, false);
    // The sample has a letter that rises and one that descends, so the height is the same for all
    // captions and they line up from tab to tab.
    const Integer TH = C->TextHeight(u"gh");
    const Integer TW = C->TextWidth(Text);
    const bool UseTxtR = TS->Width() != 0 && (TS->Alignment() == taRightJustify || TS->Alignment() == taCenter) &&
                         TxtR.Top != -1;
    if (FTabPosition == tpRight) {
      // Text turned downward extends to the left of its anchor, so TX is the right edge of the
      // line. With a width of 26 and a text height of 16, TX lies 5 pixels inside the right edge.
      const Integer TX = CR.Right - (CR.Width() - TH) / 2, TY = UseTxtR ? TxtR.Top : CR.Top;
      C->TextOut(TX, TY, Text);
      TR = Rect(TX - TH, TY, TX, TY + TW);
    } else {
      // Text turned upward extends to the right and up from its anchor, so the anchor is the lower
      // left corner and the filled rectangle ends at TY.
      const Integer TX = CR.Left + (CR.Width() - TH) / 2, TY = UseTxtR ? TxtR.Bottom : CR.Bottom;
      C->TextOut(TX, TY, Text);
      TR = Rect(TX, TY - TW, TX + TH, TY);
    }
    // The canvas gets the unrotated font back, or later text on the same canvas would be turned as
    // well.
    C->Font()->Assign(&Font);
  }

  // A picture goes after the caption, moved next to it where the caption decides.
  if (HasPic) {
    switch (FTabPosition) {
      case tpTop:
      case tpBottom:
        // The lower limit of 4 keeps the picture inside the tab. With the caption at 18, a height
        // of 16 and the gap of 2, the result would be 0, so 4 is used.
        if (IP == ipTop) Y = std::max(TR.Top - H - Gap, 4);
        if (IP == ipBottom) Y = std::min(TR.Bottom + Gap, CR.Bottom);
        break;
      case tpLeft:
        if (Rot) {
          // On rotated tabs, above and below the text are horizontal directions, so X is adjusted
          // and Y keeps its earlier value.
          if (IP == ipTop) X = std::max(TR.Left - W - Gap, 4);
          if (IP == ipBottom) X = std::max(TR.Right + Gap, 4);
        } else {
          if (IP == ipTop) Y = std::max(TR.Top - H - Gap, 4);
          // The picture follows the end of the drawn text instead of the right edge of the tab, so
          // a short caption keeps its picture close.
          if (IP == ipRight) X = TR.Right + 4;
          if (IP == ipBottom) Y = std::max(TR.Bottom + Gap, 4);
        }
        break;
      case tpRight:
        if (Rot) {
          if (IP == ipTop) X = std::max(TR.Right + Gap, 4);
          if (IP == ipBottom) X = std::max(TR.Left - W - Gap, 4);
        } else {
          if (IP == ipTop) Y = std::max(TR.Top - H - Gap, 4);
          if (IP == ipRight) X = TR.Right + 4;
          if (IP == ipBottom) Y = std::max(TR.Bottom + Gap, 4);
        }
        break;
    }
    Pic->Draw(C, Rect(X, Y, X + W, Y + H));
  }
}

// ---- The page's own face ---------------------------------------------------------------

void TAdvOfficePage::Paint() {
  TAdvOfficePager* P = FAdvOfficePager;
  // The colours come from the pager's styler, so a page without a pager, or a pager without a
  // styler, paints nothing.
  if (!P || !P->CurrentStyler()) return;
  TCanvas* C = Canvas();
  const OP::TVistaBackground* A = P->PageAppearanceOf(this);
  const bool Tones = P->ColorTonesMode();
  // Colour tones mode always has square corners, whatever the styler says.
  const bool Round = P->CurrentStyler()->RoundEdges() && !Tones;
  const TRect R = ClientRect();
  OP::DrawPagerVistaGradient(C, Rect(0, 0, Width(), Height()), A->Color(), A->ColorTo(), A->ColorMirror(),
                             A->ColorMirrorTo(), A->BorderColor(), A->Gradient(), A->GradientMirror(), Round, true,
                             nullptr, false, false, P->TabPosition());
  if (A->BorderColor() != clNone && P->GetShow3D()) {
    C->Pen()->SetColor(BlendColors(clWhite, A->BorderColor(), P->CurrentStyler()->BlendFactor()));
    // The inner lines start one pixel later on a rounded page, to stay clear of the curve.
    const Integer K = Round ? 3 : 2;
    auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
      C->MoveTo(X1, Y1);
      C->LineTo(X2, Y2);
    };
    // Lines go along three sides. The side toward the tab row has none, because it would cut the
    // page off from its active tab.
    switch (P->TabPosition()) {
      case tpTop:
        Line(R.Left + 1, R.Top + K, R.Left + 1, R.Bottom - 2);
        Line(R.Right - 2, R.Top + K, R.Right - 2, R.Bottom - 2);
        Line(R.Left + 3, R.Bottom - 2, R.Right - 2, R.Bottom - 2);
        break;
      case tpBottom:
        Line(R.Left + 1, R.Top + 2, R.Left + 1, R.Bottom - K);
        Line(R.Right - 2, R.Top + 2, R.Right - 2, R.Bottom - K);
        Line(R.Left + 3, R.Top + 1, R.Right - 2, R.Top + 1);
        break;
      case tpLeft:
        Line(R.Left + K, R.Top + 1, R.Right - 2, R.Top + 1);
        Line(R.Left + K, R.Bottom - 2, R.Right - 2, R.Bottom - 2);
        Line(R.Right - 2, R.Top + 3, R.Right - 2, R.Bottom - 2);
        break;
      case tpRight:
        Line(R.Left + 2, R.Top + 1, R.Right - K, R.Top + 1);
        Line(R.Left + 2, R.Bottom - 2, R.Right - K, R.Bottom - 2);
        Line(R.Left + 1, R.Top + 3, R.Left + 1, R.Bottom - 2);
        break;
    }
  }
  // The border under the active tab takes the page colour: tab and page are one shape.
  if (P->ActivePage() == this && P->TabSettings()->Height() > 0 && P->TabPosition() == tpTop) {
    TRect T = P->GetTabRect(this);
    if (T.Left != -1) {
      // The tab rectangle is in the pager's coordinates and the canvas is in the page's, so the
      // margin is subtracted. A tab from 12 to 92 with a margin of 2 becomes 10 to 90.
      T.Left -= P->PageMargin();
      T.Right = std::min(T.Right - P->PageMargin(), P->GetButtonBlockRect().Left);
      C->Pen()->SetColor(A->Color());
      // Plain square tabs leave one pixel of border at each end, where their side borders come
      // down to the page. Other tabs are opened over their full width.
      const bool Full = P->FTabRoundEdges || Tones || P->TabSettings()->Shape() != tsRectangle;
      C->MoveTo(Full ? T.Left : T.Left + 1, 0);
      C->LineTo(Full ? T.Right : T.Right - 1, 0);
    }
  }
}

// ---- Pulsing glow ----------------------------------------------------------------------

void TAdvOfficePage::SetGlow(bool Value) {
  if (FGlow == Value) return;
  FGlow = Value;
  if (FAdvOfficePager) {
    // The change may start the first glow or end the last one, so the pager decides again whether
    // its timer is needed.
    FAdvOfficePager->UpdateGlowTimer();
    FAdvOfficePager->Invalidate();
  }
}

// True as soon as one visible, enabled page glows in a real colour; UpdateGlowTimer runs its timer
// only then.
bool TAdvOfficePager::HasGlowingTab() const {
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    const TAdvOfficePage* P = AdvPages(i);
    if (P->TabVisible() && P->Enabled() && P->Glow() && P->GlowColor() != clNone) return true;
  }
  return false;
}

// Has to be called when something that affects the glow changes. It is harmless to call it again:
// a running timer keeps its step and direction, so the pulse does not jump.
void TAdvOfficePager::UpdateGlowTimer() {
  if (Designing() || !IsGlowEnabled() || !HasGlowingTab()) {
    // The timer is only disabled and is kept for the next glow.
    if (FBrGlowTimer) FBrGlowTimer->SetEnabled(false);
    return;
  }
  if (!FBrGlowTimer) {
    FBrGlowTimer = std::make_unique<TTimer>(nullptr);
    FBrGlowTimer->SetEnabled(false);
    FBrGlowTimer->SetInterval(70);
    FBrGlowTimer->SetOnTimer([this](TObject*) { GlowTimerTick(); });
  }
  if (!FBrGlowTimer->Enabled()) {
    // Each new start begins at the same point of the pulse, counting upward.
    FGlowInc = 20;
    FGlowStep = 0;
    FBrGlowTimer->SetEnabled(true);
  }
}

void TAdvOfficePager::GlowTimerTick() {
  if (Designing()) return;
  FGlowStep += FGlowInc;
  // The direction turns one step past each limit: 140 is still allowed, 160 turns it, and on the
  // way down 0 passes and -20 turns it again. Testing the direction too prevents a second turn
  // while the value is still outside.
  if ((FGlowStep > 140 && FGlowInc > 0) || (FGlowStep < 0 && FGlowInc < 0)) FGlowInc = -FGlowInc;
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    const TAdvOfficePage* P = AdvPages(i);
    // Only tabs that can show the pulse are repainted. When resting tabs have no body, those are
    // the active and the hot tab, since the glow colours the border of the body.
    if (P->TabVisible() && P->Enabled() && P->Glow() && P->GlowColor() != clNone &&
        (i == FActivePageIndex || i == FHotPageIndex || FShowNonSelectedTabs))
      InvalidateTab(i);
  }
}
