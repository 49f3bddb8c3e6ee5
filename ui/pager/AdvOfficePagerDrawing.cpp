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
  FGlowState = gsNone;
  FStepPush = 0;
}

void TAdvOfficePage::TimerTick() {
  if (!FAdvOfficePager) {
    StopFade();  // the page left its pager while fading
    return;
  }
  switch (FGlowState) {
    case gsPush:
      FStepPush += FTimeInc;
      if ((FTimeInc > 0 && FStepPush > 100) || (FTimeInc < 0 && FStepPush < 0)) {
        StopFade();
        return;
      }
      FAdvOfficePager->InvalidateTab(-1);
      break;
    case gsHover:
      FStepHover += FTimeInc;
      if (FTimeInc > 0 && FStepHover > 100) {
        FStepPush = 0;
        FStepHover = 120;
        POINT Cursor{};
        GetCursorPos(&Cursor);
        const TPoint P = FAdvOfficePager->ScreenToClient(Point(Cursor.x, Cursor.y));
        const TRect T = FAdvOfficePager->GetTabRect(this);
        if (!(P.X >= T.Left && P.X < T.Right && P.Y >= T.Top && P.Y < T.Bottom)) {
          FTimeInc = -20;
          FAdvOfficePager->FHotPageIndex = -1;
        }
        return;
      }
      if (FTimeInc < 0 && FStepHover < 0) {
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

void TAdvOfficePager::StartFade(TAdvOfficePage* Page, Integer Inc, TGlowState State) {
  if (!Page->FTimer && IsGlowEnabled()) {
    Page->FTimer = std::make_unique<TTimer>(nullptr);
    Page->FTimer->SetInterval(50);
    Page->FTimer->SetOnTimer([Page](TObject*) { Page->TimerTick(); });
  }
  Page->FTimeInc = Inc;
  Page->FGlowState = State;
  if (Page->FTimer) Page->FTimer->SetEnabled(true);
}

void TAdvOfficePage::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Invalidate();
  RepaintPager();
}

// ---- Mouse -----------------------------------------------------------------------------

bool TAdvOfficePager::InTabRow(Integer X, Integer Y) {
  const TRect R = GetTabRowRect();
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

void TAdvOfficePager::LeaveHotTab() {
  if (FHotPageIndex < 0) return;
  if (OnTabMouseLeave && !Designing()) OnTabMouseLeave(this, FHotPageIndex);
  if (FHotPageIndex < AdvPageCount()) StartFade(AdvPages(FHotPageIndex), -20, gsHover);
  FHotPageIndex = -1;
  InvalidateTab(-1);
}

void TAdvOfficePager::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (Designing()) return;
  const bool OnInsert = PtOnInsertButton(X, Y);
  if (!InTabRow(X, Y)) {
    if (FInsertButtonHot) {
      FInsertButtonHot = false;
      InvalidateInsertButton();
    }
    return;
  }
  const Integer Tab = IndexOfTabAt(X, Y);
  if (Tab < 0 && OnInsert) {
    if (!FInsertButtonHot) {
      FInsertButtonHot = true;
      InvalidateInsertButton();
    }
  } else if (FInsertButtonHot) {
    FInsertButtonHot = false;
    InvalidateInsertButton();
  }
  if (Tab != FHintPageIndex && Tab >= 0 && !OnInsert) {
    FHintPageIndex = Tab;
    Application->CancelHint();
  }
  if (Tab != FHotPageIndex) {
    if (FDownPageIndex >= 0) {
      FDownPageIndex = -1;
      InvalidateTab(-1);
    }
    LeaveHotTab();
    if (Tab >= 0) {
      if (OnTabMouseEnter) OnTabMouseEnter(this, Tab);
      TAdvOfficePage* Page = AdvPages(Tab);
      if (Page->TabEnabled()) {
        FHotPageIndex = FOldHotPageIndex = Tab;
        StartFade(Page, 20, gsHover);
        Invalidate();
      }
    }
  }
  if (Tab < 0 && !OnInsert) {
    FHintPageIndex = -1;
    Application->CancelHint();
  }
}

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
  const bool WasActive = Tab == FActivePageIndex;
  if (Button != mbMiddle && Tab != FActivePageIndex && Page->TabEnabled()) {
    SwitchActivePage(Tab);
    if (!Designing() && IndexOfPage(Page) >= 0) StartFade(Page, 20, gsPush);
    Invalidate();
  } else {
    FDownPageIndex = Tab;
    InvalidateTab(-1);
  }
  // A second press on the active tab starts reordering.
  if (Button == mbLeft && WasActive && Page->TabEnabled() && FTabReorder && !Page->Locked() &&
      (Designing() || !FAllowTabUndock))
    BeginDrag(false, 4);
}

void TAdvOfficePager::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TCustomControl::DragOver(Source, X, Y, State, Accept);
  if (FTabReorder && Source == this) Accept = IndexOfTabAt(X, Y) >= 0;
}

void TAdvOfficePager::DragDrop(TObject* Source, Integer X, Integer Y) {
  TCustomControl::DragDrop(Source, X, Y);
  const Integer Target = IndexOfTabAt(X, Y);
  if (FActivePageIndex >= 0 && FActivePageIndex < AdvPageCount() && Target >= 0 && Target != FActivePageIndex) {
    MoveAdvPage(FActivePageIndex, Target);
    Invalidate();
    if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
  }
}

void TAdvOfficePager::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (FDownPageIndex >= 0) {
    FDownPageIndex = -1;
    InvalidateTab(-1);
  }
  if (FInsertButtonDown) {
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
    Page->SetChecked(!Page->Checked());
    if (OnTabCheckBoxClick) OnTabCheckBoxClick(this, Tab);
    InvalidateTab(Tab);
  }
}

// ---- Painting --------------------------------------------------------------------------

void TAdvOfficePager::Paint() { PaintOn(Canvas()); }

void TAdvOfficePager::PaintOn(TCanvas* C) { PaintTabRow(C); }

void TAdvOfficePager::PaintTabRow(TCanvas* C) {
  const TRect R = ClientRect();
  const OP::TTabAppearance* A = TabAppearanceOf(nullptr);
  if (!FTransparent) {
    const OP::TGradientBackground* Bk = A->BackGround();
    if (Bk->Color() != clNone && Bk->ColorTo() != clNone) {
      FillStepGradient(C, Bk->Color(), Bk->ColorTo(), Bk->Steps(), R, Bk->Direction() == OP::gdHorizontal);
    } else if (Bk->Color() != clNone) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(Bk->Color());
      C->Pen()->SetColor(Bk->Color());
      C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
    }
  }
  for (Integer i = 0; i < AdvPageCount(); ++i) DrawTab(C, i);
  // The active tab lies over its neighbours.
  if (FActivePageIndex >= 0 && FActivePageIndex < AdvPageCount()) DrawTab(C, FActivePageIndex);
  PaintInsertButton(C);
  DrawButtonAreaBorder(C);
}

void TAdvOfficePager::DrawTab(TCanvas* C, Integer PageIndex) {
  if (PageIndex < 0 || PageIndex >= AdvPageCount() || FTabSettings->Height() < 1) return;
  const TRect T = GetTabRect(PageIndex);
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
  auto BlendToRow = [&]() {
    Color = BlendColors(A->ColorHot(), Bk->Color(), Step);
    ColorTo = BlendColors(A->ColorHotTo(), Bk->ColorTo() != clNone ? Bk->ColorTo() : Bk->Color(), Step);
    ColorMirror = BlendColors(A->ColorMirrorHot(), Bk->Color(), Step);
    ColorMirrorTo = BlendColors(A->ColorMirrorHotTo(), Bk->Color(), Step);
    if (A->BorderColorHot() != clNone) Border = BlendColors(A->BorderColorHot(), Bk->Color(), Step);
  };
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

  if (!Designing() && IsGlowEnabled() && FBrGlowTimer && Page->Glow() && Page->GlowColor() != clNone)
    Border = BlendColors(Page->GlowColor(), Border, FGlowStep);

  if (Body) {
    const Integer L = T.Left, Tp = T.Top, R = T.Right, B = T.Bottom;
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
    if ((P == tpLeft || P == tpRight) && !FRotateTabLeftRight) {
      P = tpTop;
      Rotated = false;
    }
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
      if (A->ShadowColor() != clNone && GetShowShadow() && FTabPosition == tpTop) {
        C->Pen()->SetColor(A->ShadowColor());
        C->MoveTo(R, Tp + 3);
        C->LineTo(R, B - 4);
        C->Pen()->SetColor(BlendColors(A->ShadowColor(), Bk->Color(), 40));
        C->MoveTo(R + 1, Tp + 4);
        C->LineTo(R + 1, B - 4);
      }
      if (GetShow3D() && Highlight != clNone && Color != clNone && FTabPosition == tpTop &&
          (!ProgressShown || !FShowNonSelectedTabs || Active)) {
        C->Pen()->SetColor(BlendColors(Color, Border, 80));
        C->MoveTo(L + 3, Tp + 1);
        C->LineTo(R - 3, Tp + 1);
        C->Pen()->SetColor(Highlight);
        C->MoveTo(L + 1, Tp + 3);
        C->LineTo(L + 1, B - 5);
        C->MoveTo(R - 2, Tp + 3);
        C->LineTo(R - 2, B - 5);
      }
    }
  }
  Page->FTxtColor = Text;
  DrawTabContent(C, PageIndex, T);
}

void TAdvOfficePager::DrawTabContent(TCanvas* C, Integer PageIndex, const TRect& T) {
  TAdvOfficePage* Page = AdvPages(PageIndex);
  TFont Font;
  Font.Assign(TabAppearanceOf(Page)->Font());
  Font.SetColor(Page->FTxtColor);
  TRect CR = T;
  const bool Across = FTabPosition == tpTop || FTabPosition == tpBottom;
  const bool Shorten = FTabSettings->Width() >= 1 && !FTabSettings->WordWrap();
  if (Across || FRotateTabLeftRight) CR.Left += FTabSettings->LeftMargin();
  if (Page->ShowCheckBox()) CR.Left += 20;
  if (FTabSettings->Width() == 0) CR.Right += 10;
  const TAlignment Align = FTabSettings->Width() != 0 ? FTabSettings->Alignment() : taLeftJustify;
  TRect TR = Rect(0, 0, 0, 0);
  OP::DrawTabText(C, Align, CR, Page->Caption(), Page->WideCaption(), &Font, Page->TabEnabled(), true, FAntiAlias,
                  Across ? FTabPosition : tpTop, Shorten, FTabSettings->WordWrap(), TR);
}

// ---- The page's own face ---------------------------------------------------------------

void TAdvOfficePage::Paint() {
  TAdvOfficePager* P = FAdvOfficePager;
  if (!P || !P->CurrentStyler()) return;
  TCanvas* C = Canvas();
  const OP::TVistaBackground* A = P->PageAppearanceOf(this);
  const bool Tones = P->ColorTonesMode();
  const bool Round = P->CurrentStyler()->RoundEdges() && !Tones;
  const TRect R = ClientRect();
  OP::DrawPagerVistaGradient(C, Rect(0, 0, Width(), Height()), A->Color(), A->ColorTo(), A->ColorMirror(),
                             A->ColorMirrorTo(), A->BorderColor(), A->Gradient(), A->GradientMirror(), Round, true,
                             nullptr, false, false, P->TabPosition());
  if (A->BorderColor() != clNone && P->GetShow3D()) {
    C->Pen()->SetColor(BlendColors(clWhite, A->BorderColor(), P->CurrentStyler()->BlendFactor()));
    const Integer K = Round ? 3 : 2;
    auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
      C->MoveTo(X1, Y1);
      C->LineTo(X2, Y2);
    };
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
      T.Left -= P->PageMargin();
      T.Right = std::min(T.Right - P->PageMargin(), P->GetButtonBlockRect().Left);
      C->Pen()->SetColor(A->Color());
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
    FAdvOfficePager->UpdateGlowTimer();
    FAdvOfficePager->Invalidate();
  }
}

bool TAdvOfficePager::HasGlowingTab() const {
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    const TAdvOfficePage* P = AdvPages(i);
    if (P->TabVisible() && P->Enabled() && P->Glow() && P->GlowColor() != clNone) return true;
  }
  return false;
}

void TAdvOfficePager::UpdateGlowTimer() {
  if (Designing() || !IsGlowEnabled() || !HasGlowingTab()) {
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
    FGlowInc = 20;
    FGlowStep = 0;
    FBrGlowTimer->SetEnabled(true);
  }
}

void TAdvOfficePager::GlowTimerTick() {
  if (Designing()) return;
  FGlowStep += FGlowInc;
  if ((FGlowStep > 140 && FGlowInc > 0) || (FGlowStep < 0 && FGlowInc < 0)) FGlowInc = -FGlowInc;
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    const TAdvOfficePage* P = AdvPages(i);
    if (P->TabVisible() && P->Enabled() && P->Glow() && P->GlowColor() != clNone &&
        (i == FActivePageIndex || i == FHotPageIndex || FShowNonSelectedTabs))
      InvalidateTab(i);
  }
}
