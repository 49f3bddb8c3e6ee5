// The option popup list: item tree, window, panels, arrangement, hot
// tracking, check toggling, sub-lists and painting.
#include "ui/toolbars/AdvToolBarPopupList.h"

#include <algorithm>

#include "classlib/ActnList.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"

// ==== Items ======================================================================

TATBMenuItem* TATBMenuItem::Add() {
  // The children sit behind unique_ptr, so the returned pointer stays valid while later calls
  // regrow the vector; it ends with Clear or with this item.
  FItems.push_back(std::make_unique<TATBMenuItem>());
  FItems.back()->FParentItem = this;
  return FItems.back().get();
}

void TATBMenuItem::Clear() { FItems.clear(); }

TATBMenuItem* TATBMenuItem::GetItem(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw Exception(u"Index out of bounds in list read access");
  return FItems[size_t(Index)].get();
}

// ==== Window =====================================================================

TATBPopupWindow::TATBPopupWindow(TComponent* AOwner, Integer) : TCustomForm(AOwner), FOwner(AOwner) {
  // The timer starts disabled and is armed by WMActivate, which moves the hiding out of the
  // activation message into a later one.
  FHideTimer = CreateObject<TTimer>(this);
  FHideTimer->SetInterval(1);
  FHideTimer->SetEnabled(false);
  FHideTimer->SetOnTimer([this](TObject*) { HideTimerTick(); });
  FPopupPanel = CreateObject<TATBPopupPanel>(this);
  FPopupPanel->SetParent(this);
  SetBorderStyle(bsNone);
  SetBorderIcons(TBorderIcons{});
  SetFormStyle(fsStayOnTop);
  SetBounds(Left(), Top(), 10, 10);
}

TATBPopupWindow::~TATBPopupWindow() = default;

// Replacing the root destroys the previous tree, so the panel has to get the new root at once. The
// new root is empty: after adding items, call ArrangeItems on the panel and then SetWindowSize.
void TATBPopupWindow::CreateItems() {
  FItems = std::make_unique<TATBMenuItem>();
  FPopupPanel->SetItems(FItems.get());
}

void TATBPopupWindow::SetWindowSize() {
  if (!FPopupPanel) return;
  SetBounds(Left(), Top(), FPopupPanel->Width(), FPopupPanel->GetPanelHeight());
}

void TATBPopupWindow::Hide() {
  // The sub-list is a window of its own and would stay on screen if the panel did not close it
  // first.
  if (FPopupPanel) FPopupPanel->ResetPopupState();
  TCustomForm::Hide();
}

// One tick per deactivation: the timer stops itself, and OnDeActivateHide comes last so that its
// handler finds the window hidden.
void TATBPopupWindow::HideTimerTick() {
  Hide();
  FHideTimer->SetEnabled(false);
  if (OnDeActivateHide) OnDeActivateHide(this);
}

void TATBPopupWindow::WMActivate(TMessage& Message) {
  TCustomForm::WMActivate(Message);
  if (LOWORD(Message.WParam) != WA_INACTIVE) {
    if (FPopupPanel && FPopupPanel->HandleAllocated()) ::SetFocus(FPopupPanel->Handle());
    // The main window keeps looking active while its popup has the focus.
    const TControl* from = FAdvToolBar ? static_cast<const TControl*>(FAdvToolBar) : dynamic_cast<TControl*>(FOwner);
    if (TCustomForm* top = from ? GetParentForm(from) : nullptr)
      if (top->HandleAllocated()) SendMessage(top->Handle(), WM_NCACTIVATE, 1, 0);
  } else if (FHideOnDeActivate && Visible()) {
    FHideTimer->SetEnabled(true);
  }
}

void TATBPopupWindow::WMNCHitTest(TMessage& Message) {
  TCustomForm::WMNCHitTest(Message);
  // The halves of LParam are signed 16-bit screen coordinates, negative on a monitor to the left
  // of or above the primary one, hence the casts to short.
  const TPoint p = ScreenToClient(TPoint{short(LOWORD(Message.LParam)), short(HIWORD(Message.LParam))});
  if (p.X > Width() - 10 && p.Y > Height() - 10) Message.Result = HTBOTTOMRIGHT;
}

// ==== Panels =====================================================================

TATBCustomPopupPanel::TATBCustomPopupPanel(TComponent* AOwner) : TCustomPanel(AOwner), FOwner(AOwner) {
  SetBevelOuter(bvNone);
  SetBevelWidth(1);
  SetColor(TColor(0xF7F8F9));
}

void TATBCustomPopupPanel::Paint() {
  TCustomPanel::Paint();
  TCanvas* c = Canvas();
  const TRect R = ClientRect();
  if (FColorTo != clNone)
    FillStepGradient(c, Color(), FColorTo, 40, R, FGradientDirection == AdvToolBar::gdHorizontal);
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(FWindowBorderColor);
  const Integer W = Width(), H = Height();
  // LineTo leaves out its end pixel. With W = 100 the top and bottom lines cover 0 to 98, and the
  // right line, run on to -1, fills column 99 with both corners.
  c->MoveTo(0, 0);
  c->LineTo(0, H);
  c->MoveTo(0, 0);
  c->LineTo(W - 1, 0);
  c->MoveTo(0, H - 1);
  c->LineTo(W - 1, H - 1);
  c->MoveTo(W - 1, H);
  c->LineTo(W - 1, -1);
}

TATBPopupPanel::TATBPopupPanel(TComponent* AOwner) : TATBCustomPopupPanel(AOwner) {}

void TATBPopupPanel::SetItems(TATBMenuItem* Value) {
  FItems = Value;
  ArrangeItems();
}

namespace {
// An action's image counts when the action belongs to a list. For null both casts give null and
// the answer is false.
bool ShowsImage(TObject* O) {
  if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(O)) return b->ImageIndex() >= 0 || !b->Glyph()->Empty();
  if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(O)) {
    if (g->ImageIndex() >= 0) return true;
    if (g->Picture() && !g->Picture()->Empty()) return true;
    if (auto* a = dynamic_cast<TCustomAction*>(g->Action())) return a->ActionList() && a->ImageIndex() >= 0;
  }
  return false;
}
}  // namespace

// Measures a common width in one pass, stacks the rows in a second and fits the panel around them.
// Painting and hit testing work from the BoundRects left here, so run it again after changing
// captions, columns or the item height.
void TATBPopupPanel::ArrangeItems() {
  if (!FItems) return;
  Integer w = 0;
  TCanvas* c = Canvas();
  for (Integer k = 0; k < FItems->GetCount(); ++k) {
    TATBMenuItem* it = FItems->GetItem(k);
    w = std::max(w, c->TextWidth(it->Caption) + 7);
    if (it->HasChildren()) w += 30;
    // One item with an image opens the image column for the whole list, and it stays on for later
    // arrangements.
    if (!FShowImageBar && ShowsImage(it->Objects)) FShowImageBar = true;
  }
  if (FAdvMenuStyler && FShowIconBar) w += FAdvMenuStyler->IconBar()->Size();
  if (FShowImageBar) w += FImageBarSize;
  w = std::max<Integer>(w, 70);
  for (Integer k = 0; k < FItems->GetCount(); ++k) {
    // With a height of 24 and margins of 2 the rows start at 2, 28 and 54, and three of them make
    // the panel 80 high.
    const Integer y = FMarginY + k * (FItemHeight + FMarginY);
    FItems->GetItem(k)->BoundRect = TRect{FMarginX, y, FMarginX + w, y + FItemHeight};
  }
  SetBounds(Left(), Top(), w + 2 * FMarginX, FMarginY + FItems->GetCount() * (FItemHeight + FMarginY));
}

// PtInRect leaves out the right and bottom edges, so with the default sizes y = 26 and 27 fall
// between the first two rows and give -1.
Integer TATBPopupPanel::IndexOfItemAt(Integer X, Integer Y) const {
  if (!FItems) return -1;
  for (Integer k = 0; k < FItems->GetCount(); ++k)
    if (PtInRect(FItems->GetItem(k)->BoundRect, POINT{X, Y})) return k;
  return -1;
}

void TATBPopupPanel::InvalidateItem(Integer ItemIndex) {
  if (!FItems || ItemIndex < 0 || ItemIndex >= FItems->GetCount() || !HandleAllocated()) return;
  const TRect r = FItems->GetItem(ItemIndex)->BoundRect;
  InvalidateRect(Handle(), &r, true);
}

// Leaving the old item closes its sub-list before the highlight moves, and both rows are
// invalidated so that the old highlight goes and the new one appears.
void TATBPopupPanel::SetHotItem(Integer Value) {
  if (Value == FHotItem) return;
  if (FHotItem >= 0) {
    HideItemPopup();
    const Integer old = FHotItem;
    FHotItem = -1;
    InvalidateItem(old);
  }
  FHotItem = Value;
  InvalidateItem(Value);
}

void TATBPopupPanel::ToggleCheck(Integer ItemIndex) {
  if (!FItems || ItemIndex < 0 || ItemIndex >= FItems->GetCount()) return;
  TATBMenuItem* it = FItems->GetItem(ItemIndex);
  auto* control = dynamic_cast<TControl*>(it->Objects);
  if (!control) return;
  control->SetVisible(!control->Visible());
  // Checked is read back from the control instead of being flipped, so a stale mark corrects
  // itself on the next click.
  it->Checked = control->Visible();
  InvalidateItem(ItemIndex);
}

void TATBPopupPanel::HideItemPopup() {
  if (FItemPopup && FItemPopup->Visible()) FItemPopup->Hide();
}

void TATBPopupPanel::ResetPopupState() {
  HideItemPopup();
  FHotItem = -1;
  FPopupItem = -1;
}

void TATBPopupPanel::ItemPopupHidden() {
  // With the sub-list gone this window may again hide on losing activation, and clearing
  // FPopupItem lets the same item open its sub-list once more.
  if (auto* w = dynamic_cast<TATBPopupWindow*>(Parent())) w->SetHideOnDeActivate(true);
  FPopupItem = -1;
}

void TATBPopupPanel::ItemPopupDeActivated() {
  // The whole chain closes and tells its owner.
  if (auto* w = dynamic_cast<TATBPopupWindow*>(Parent())) {
    // If this window is a sub-list too, its OnDeActivateHide leads to ItemPopupDeActivated of the
    // panel above, and so the closing climbs level by level.
    w->Hide();
    if (w->OnDeActivateHide) w->OnDeActivateHide(w);
  }
}

void TATBPopupPanel::ShowItemPopup() {
  if (!FItems || FHotItem < 0 || FHotItem >= FItems->GetCount() || FHotItem == FPopupItem) return;
  HideItemPopup();
  TATBMenuItem* hot = FItems->GetItem(FHotItem);
  if (!hot->HasChildren()) return;
  auto* window = dynamic_cast<TATBPopupWindow*>(Parent());
  if (!FItemPopup) {
    FItemPopup = CreateObject<TATBPopupWindow>(this, 0);
    FItemPopup->SetVisible(false);
    if (window) FItemPopup->SetAdvToolBar(window->AdvToolBar());
    FItemPopup->OnHide = [this](TObject*) { ItemPopupHidden(); };
    FItemPopup->OnDeActivateHide = [this](TObject*) { ItemPopupDeActivated(); };
  }
  TATBPopupPanel* panel = FItemPopup->PopupPanel();
  panel->SetItems(hot);
  panel->SetShowIconBar(true);
  panel->SetAdvMenuStyler(FAdvMenuStyler);
  FPopupItem = FHotItem;
  // SetItems arranged the rows before the icon bar and the styler were handed over, so a second
  // pass takes the icon column into the width.
  panel->ArrangeItems();
  FItemPopup->SetWindowSize();
  // This has to come before Show, which deactivates the window and would otherwise arm its hide
  // timer.
  if (window) window->SetHideOnDeActivate(false);
  TPoint p = ClientToScreen(TPoint{hot->BoundRect.Right + 2, hot->BoundRect.Top});
  RECT work{0, 0, 0, 0};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // If the query fails the rectangle stays zero and the position is kept. With a work area ending
  // at 1040, a sub-list 80 high wanted at 1000 moves up to 958; one too wide for the right side
  // opens left of the item.
  if (work.Right > work.Left) {
    if (p.Y + FItemPopup->Height() + 2 > work.Bottom) p.Y = work.Bottom - FItemPopup->Height() - 2;
    if (p.X + FItemPopup->Width() > work.Right)
      p.X = ClientToScreen(TPoint{hot->BoundRect.Left, 0}).X - FItemPopup->Width();
  }
  FItemPopup->SetBounds(p.X, p.Y, FItemPopup->Width(), FItemPopup->Height());
  FItemPopup->Show();
}

void TATBPopupPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TATBCustomPopupPanel::MouseMove(Shift, X, Y);
  const Integer i = IndexOfItemAt(X, Y);
  // The gap between two rows gives -1 and changes nothing, so an open sub-list stays up while the
  // pointer crosses it.
  if (i >= 0 && i != FHotItem && !Shift.Contains(ssLeft)) {
    SetHotItem(i);
    ShowItemPopup();
  }
}

void TATBPopupPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TATBCustomPopupPanel::MouseUp(Button, Shift, X, Y);
  const Integer i = IndexOfItemAt(X, Y);
  if (i >= 0 && FItems->GetItem(i)->AutoCheck) ToggleCheck(i);
}

void TATBPopupPanel::CMMouseLeave(TMessage& Message) {
  TATBCustomPopupPanel::CMMouseLeave(Message);
  // While a sub-list is open its item stays highlighted, although the pointer has left for the
  // other window.
  if (FPopupItem < 0) SetHotItem(-1);
}

void TATBPopupPanel::Paint() {
  TATBCustomPopupPanel::Paint();
  TCanvas* c = Canvas();
  const TRect R{FMarginX, FMarginY, Width() - FMarginX, Height() - FMarginY};
  TRect B{R.Left, R.Top, R.Left, R.Bottom};
  auto paintBar = [&](TColor from, TColor to) {
    if (from != clNone && to != clNone) {
      FillStepGradient(c, from, to, 40, B, true);
    } else {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(from);
      c->Pen()->SetColor(from);
      c->Rectangle(B);
    }
  };
  if (FAdvMenuStyler && FShowIconBar) {
    TIconBar* bar = FAdvMenuStyler->IconBar();
    B.Right += bar->Size() + (FShowImageBar ? FImageBarSize : 0);
    paintBar(bar->GetColor(0), bar->GetColor(1));
    FImageBarColor = bar->GetColor(1);
  } else if (FAdvMenuStyler && FShowImageBar) {
    FImageBarColor = FAdvMenuStyler->IconBar()->GetColor(0);
    FImageBarColorTo = FAdvMenuStyler->IconBar()->GetColor(1);
    B.Right += FImageBarSize;
    paintBar(FImageBarColor, FImageBarColorTo);
  }
  if (FItems)
    for (Integer k = 0; k < FItems->GetCount(); ++k) PaintItem(c, k);
}

// T is the space left for the caption: each column shown moves its left edge, by the same widths
// ArrangeItems added. The highlight covers the whole row and so is painted first.
void TATBPopupPanel::PaintItem(TCanvas* C, Integer Index) {
  TATBMenuItem* it = FItems->GetItem(Index);
  const TRect r = it->BoundRect;
  TRect T = r;
  const bool hot = Index == FHotItem;
  TSelectedItem* sel = FAdvMenuStyler ? FAdvMenuStyler->SelectedItem() : nullptr;
  if (hot && sel) {
    const TColor from = sel->GetColor(0), to = sel->GetColor(1);
    if (from == clNone || to == clNone) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(from);
      C->Pen()->SetColor(from);
      if (from != clNone) C->Rectangle(r);
    } else {
      FillStepGradient(C, from, to, 40, r, sel->GradientDirection() == AdvMenu::gdHorizontal);
    }
    if (sel->BorderColor() != clNone) {
      C->Brush()->SetStyle(bsClear);
      C->Pen()->SetColor(sel->BorderColor());
      C->Rectangle(r);
    }
  }
  if (FShowIconBar && FAdvMenuStyler) {
    TIconBar* bar = FAdvMenuStyler->IconBar();
    const TRect col{r.Left, r.Top, r.Left + bar->Size(), r.Bottom};
    T.Left = col.Right;
    if (it->AutoCheck && it->Checked && it->Enabled) {
      const TRect Q{col.Left + 1, col.Top + 1, col.Right - 2, col.Bottom - 1};
      const TColor from = hot && sel ? sel->GetCheckColor(0) : bar->GetCheckColor(0);
      const TColor to = hot && sel ? sel->GetCheckColor(1) : bar->GetCheckColor(1);
      if (to != clNone) {
        FillStepGradient(C, from, to, 16, Q, true);
      } else if (from != clNone) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(from);
        C->Pen()->SetColor(from);
        C->Rectangle(Q);
      }
      const TColor frame = hot && sel ? sel->BorderColor() : bar->CheckBorder();
      if (frame != clNone) {
        C->Brush()->SetStyle(bsClear);
        C->Pen()->SetColor(frame);
        C->Rectangle(Q);
      }
      TBitmap* check = FAdvMenuStyler->Glyphs()->Check();
      if (check && !check->Empty())
        C->Draw(Q.Left + (Q.Width() - check->Width()) / 2, Q.Top + (Q.Height() - check->Height()) / 2, check);
    }
  }
  if (FShowImageBar) T.Left += FImageBarSize;
  C->Brush()->SetStyle(bsClear);
  const Integer th = C->TextHeight(it->Caption);
  C->TextOut(T.Left + 4, T.Top + (T.Height() - th) / 2, it->Caption);
  if (it->HasChildren() && FAdvMenuStyler) {
    // For a row from 2 to 26, m is 11, and the box from 11 to 17 is centred on the row's middle,
    // 14.
    const Integer m = (r.Top + r.Bottom - 5) / 2;
    TRect a{r.Right - 8, m, r.Right - 5, m + 6};
    TBitmap* glyph = FAdvMenuStyler->Glyphs()->SubMenu();
    if (glyph && !glyph->Empty()) {
      CenterRectOfSize(a, glyph->Width(), glyph->Height());
      C->Draw(a.Left, a.Top, glyph);
    }
  }
}
