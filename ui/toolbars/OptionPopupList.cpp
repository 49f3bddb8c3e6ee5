// The checklist popup of "Add or Remove Buttons": items, window and panels.
#include "ui/toolbars/OptionPopupList.h"

#include <algorithm>

#include "classlib/ActnList.h"
#include "platform/Window.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/foundation/pictures/GDIPicture.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {

// The pen takes the fill colour too, so the outline that Rectangle draws merges with the fill.
// Brush and pen keep these settings afterwards, and later drawing must set its own.
void FillAndFrame(TCanvas* C, const TRect& R, TColor Color) {
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color);
  C->Pen()->SetColor(Color);
  C->Rectangle(R);
}

// The clear brush leaves the pixels inside the frame alone, so this can go over an already painted
// row.
void FrameIn(TCanvas* C, const TRect& R, TColor Color) {
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetColor(Color);
  C->Rectangle(R);
}

// The image an item's control shows: its action's index, else its own, in
// the toolbar's image list.
Integer ImageIndexOf(TControl* C) {
  Integer index = -1;
  if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(C)) index = b->ImageIndex();
  else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(C)) index = g->ImageIndex();
  // An action that belongs to no action list is passed over, and the control's own index stands.
  if (auto* a = dynamic_cast<TCustomAction*>(C->Action()); a && a->ActionList()) index = a->ImageIndex();
  return index;
}

// Tells ArrangeItems whether an item needs the image column. The cast turns a null or non-control
// object into false, so a plain caption item doesn't ask for one.
bool ShowsImage(TObject* O) {
  auto* c = dynamic_cast<TControl*>(O);
  if (!c) return false;
  if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(c)) return b->ImageIndex() >= 0 || !b->Glyph()->Empty();
  if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) {
    if (g->ImageIndex() >= 0 || (g->Picture() && !g->Picture()->Empty())) return true;
    auto* a = dynamic_cast<TCustomAction*>(c->Action());
    return a && a->ActionList() && a->ImageIndex() >= 0;
  }
  return false;
}

}  // namespace

// ---- Items -----------------------------------------------------------------------

void TATBMenuItem::Clear() {
  std::vector<TATBMenuItem*> items;
  // The list is emptied before the children are deleted, so it already counts zero while their
  // destructors run. Each child clears its own children in turn, which frees the whole subtree.
  items.swap(FItems);
  for (TATBMenuItem* i : items) delete i;
}

// The parent keeps ownership: the returned pointer is valid until the parent is cleared or
// destroyed, and callers must not delete it.
TATBMenuItem* TATBMenuItem::Add() {
  auto* item = new TATBMenuItem;
  item->FParentItem = this;
  FItems.push_back(item);
  return item;
}

TATBMenuItem* TATBMenuItem::GetItem(Integer Index) const {
  // Negative values have to be caught here, because the cast to size_t would turn them into huge
  // indexes.
  if (Index < 0 || Index >= GetCount()) throw Exception(u"Index out of bounds in list read access");
  return FItems[size_t(Index)];
}

// ---- Window ----------------------------------------------------------------------

TATBPopupWindow::TATBPopupWindow(TComponent* AOwner, Integer /*Dummy*/) : TCustomForm(AOwner), FOwner(AOwner) {
  FHideTimer = CreateObject<TTimer>(this);
  // The timer starts disabled. WMActivate enables it, so the hiding happens in a later timer
  // message and not inside the activation message itself.
  FHideTimer->SetInterval(1);
  FHideTimer->SetEnabled(false);
  FHideTimer->SetOnTimer([this](TObject*) { HideTimerTick(); });
  // The panel finds its window by casting Owner(), so it must be created with this window as
  // owner, not just as parent.
  FPopupPanel = CreateObject<TATBPopupPanel>(this);
  FPopupPanel->SetParent(this);
}

TATBPopupWindow::~TATBPopupWindow() = default;

// The panel goes with the window's child controls, before the destructor:
// it lets go of the items while it still exists.
void TATBPopupWindow::BeforeDestruction() {
  if (FPopupPanel) FPopupPanel->SetItems(nullptr);
  // With the pointer null, HidePopup, SetWindowSize and WMActivate skip the panel if they are
  // still called during teardown.
  FPopupPanel = nullptr;
  TCustomForm::BeforeDestruction();
}

void TATBPopupWindow::CreateItems() {
  // Replacing the root deletes the previous tree, and item pointers kept from it become invalid.
  // The panel gets the new root at once but measures it while it is empty, so ArrangeItems must
  // run again after items are added.
  FItems = std::make_unique<TATBMenuItem>();
  FPopupPanel->SetItems(FItems.get());
}

// Takes the size the panel already has, so ArrangeItems has to come first.
void TATBPopupWindow::SetWindowSize() {
  if (!FPopupPanel) return;
  SetBounds(Left(), Top(), FPopupPanel->Width(), FPopupPanel->GetPanelHeight());
}

void TATBPopupWindow::HidePopup() {
  // The panel is reset while the window is still showing, so an open sub-list closes before its
  // parent does.
  if (FPopupPanel) FPopupPanel->ResetPopupState();
  Hide();
}

void TATBPopupWindow::HideTimerTick() {
  HidePopup();
  // Switching the timer off makes the hide happen once per deactivation. The event comes last, so
  // its handler finds the window already hidden.
  FHideTimer->SetEnabled(false);
  if (OnDeActivateHide) OnDeActivateHide(this);
}

void TATBPopupWindow::WMActivate(TMessage& Message) {
  if (LOWORD(Message.WParam) != WA_INACTIVE) {
    if (FPopupPanel && FPopupPanel->CanFocus()) FPopupPanel->SetFocus();
    auto* w = dynamic_cast<TWinControl*>(FAdvToolBar ? static_cast<TComponent*>(FAdvToolBar) : FOwner);
    // The popup's activation would make the main window's title bar look inactive. WM_NCACTIVATE
    // with 1 has it drawn as active again. Without a toolbar the root is looked up from the owner,
    // if that is a windowed control with a handle.
    if (w && w->HandleAllocated())
      if (HWND root = GetAncestor(w->Handle(), GA_ROOT)) SendMessage(root, WM_NCACTIVATE, 1, 0);
    return;
  }
  // The flag is off while a sub-list is open, since opening one takes the activation away from
  // this window.
  if (FHideOnDeActivate && Visible()) FHideTimer->SetEnabled(true);
}

void TATBPopupWindow::WMNCHitTest(TMessage& Message) {
  TCustomForm::WMNCHitTest(Message);
  // The coordinates are read as signed values, since they can be negative on a monitor left of or
  // above the primary one.
  const TPoint p = ScreenToClient(Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  // The bottom right corner acts as a sizing grip: at a width of 200, client positions from x =
  // 191 on count, and likewise for the height.
  if (p.X > Width() - 10 && p.Y > Height() - 10) Message.Result = HTBOTTOMRIGHT;
}

// ---- Panels ----------------------------------------------------------------------

TATBCustomPopupPanel::TATBCustomPopupPanel(TComponent* AOwner) : TCustomPanel(AOwner), FOwner(AOwner) {
  SetBevelOuter(bvNone);
  SetBevelWidth(1);
  SetColor(RGB(249, 248, 247));
}

void TATBCustomPopupPanel::Paint() {
  TCustomPanel::Paint();
  PaintPopupPanelFace(Canvas(), ClientRect(), Color(), FColorTo, FGradientDirection, FWindowBorderColor);
}

// Only the width and height of R shape the frame, which is drawn from 0,0, so R must start at the
// origin. When ColorTo is clNone nothing is filled and the background already on the canvas shows.
void PaintPopupPanelFace(TCanvas* C, const TRect& R, TColor Color, TColor ColorTo,
                         AdvToolBar::TGradientDirection Direction, TColor Border) {
  if (ColorTo != clNone) FillStepGradient(C, Color, ColorTo, 40, R, Direction == AdvToolBar::gdHorizontal);
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetColor(Border);
  const Integer w = R.Width(), h = R.Height();
  C->MoveTo(0, 0);
  C->LineTo(0, h);
  C->MoveTo(0, 0);
  C->LineTo(w - 1, 0);
  C->MoveTo(0, h - 1);
  C->LineTo(w - 1, h - 1);
  C->MoveTo(w - 1, h);
  // LineTo leaves out its end point, so the line runs to -1 to cover the pixel at y = 0. That
  // corner is missing from the top line, which ends at w - 2.
  C->LineTo(w - 1, -1);
}

TATBPopupPanel::TATBPopupPanel(TComponent* AOwner) : TATBCustomPopupPanel(AOwner) {}

void TATBPopupPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TATBCustomPopupPanel::Notification(AComponent, Operation);
  // Drops the pointer when the styler is destroyed, so later painting falls back to the branches
  // without a styler.
  if (Operation == opRemove && AComponent == FAdvMenuStyler) FAdvMenuStyler = nullptr;
}

void TATBPopupPanel::SetAdvMenuStyler(TCustomAdvMenuStyler* Value) {
  if (FAdvMenuStyler == Value) return;
  if (FAdvMenuStyler) FAdvMenuStyler->RemoveFreeNotification(this);
  FAdvMenuStyler = Value;
  // The styler may have a different owner, and the free notification is what makes its destruction
  // reach Notification.
  if (FAdvMenuStyler) FAdvMenuStyler->FreeNotification(this);
}

// The panel only borrows the item, whose owner must pass null or another item before deleting it.
void TATBPopupPanel::SetItems(TATBMenuItem* Value) {
  FItems = Value;
  if (FItems) ArrangeItems();
}

// Sets each row's BoundRect and the panel's size; hit testing and painting rely on both. Call it
// again after changing captions, items, styler or bars.
void TATBPopupPanel::ArrangeItems() {
  if (!FItems) return;
  TCanvas* c = Canvas();
  Integer w = 0;
  for (Integer i = 0; i < FItems->GetCount(); ++i) {
    TATBMenuItem* item = FItems->GetItem(i);
    w = std::max(w, c->TextWidth(item->Caption()) + 7);
    if (item->HasChildren()) w += 30;
    // The column is switched on by the first item with an image and is not switched off here, so
    // it stays for later lists on the same panel.
    if (!FShowImageBar && ShowsImage(item->Objects())) FShowImageBar = true;
  }
  if (FAdvMenuStyler && FShowIconBar) w += FAdvMenuStyler->IconBar()->Size();
  if (FShowImageBar) w += FImageBarSize;
  // The minimum of 70 applies to the whole row, bars included.
  w = std::max(w, 70);
  for (Integer k = 0; k < FItems->GetCount(); ++k) {
    // With a height of 24 and a margin of 2, rows start at 2, 28 and 54, and three items give a
    // panel height of 2 + 3 * 26 = 80.
    const Integer y = FMarginY + k * (FItemHeight + FMarginY);
    FItems->GetItem(k)->BoundRect = TRect{FMarginX, y, FMarginX + w, y + FItemHeight};
  }
  SetBounds(Left(), Top(), w + 2 * FMarginX, FMarginY + FItems->GetCount() * (FItemHeight + FMarginY));
}

Integer TATBPopupPanel::IndexOfItemAt(Integer X, Integer Y) const {
  if (!FItems) return -1;
  for (Integer i = 0; i < FItems->GetCount(); ++i) {
    const TRect& r = FItems->GetItem(i)->BoundRect;
    // Right and bottom edges are exclusive, and the margin between two rows belongs to neither, so
    // a point there gives -1.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return i;
  }
  return -1;
}

void TATBPopupPanel::InvalidateItem(Integer ItemIndex) {
  // Accepts -1 and does nothing, which lets SetHotItem pass its value on unchecked.
  if (!FItems || ItemIndex < 0 || ItemIndex >= FItems->GetCount() || !HandleAllocated()) return;
  RECT r = FItems->GetItem(ItemIndex)->BoundRect;
  InvalidateRect(Handle(), &r, true);
}

void TATBPopupPanel::SetHotItem(Integer Value) {
  if (Value == FHotItem) return;
  if (FHotItem >= 0) {
    // An open sub-list belongs to the old hot item, so it closes before the highlight moves. A
    // value of -1 just clears the highlight.
    HideItemPopup();
    const Integer old = FHotItem;
    FHotItem = -1;
    InvalidateItem(old);
  }
  FHotItem = Value;
  InvalidateItem(FHotItem);
}

void TATBPopupPanel::ToggleCheck(Integer ItemIndex) {
  if (!FItems || ItemIndex < 0 || ItemIndex >= FItems->GetCount()) return;
  TATBMenuItem* item = FItems->GetItem(ItemIndex);
  auto* c = dynamic_cast<TControl*>(item->Objects());
  if (!c) return;
  c->SetVisible(!c->Visible());
  // The mark is read back from the control and not flipped by itself, so item and control agree
  // even if they differed before.
  item->SetChecked(c->Visible());
  InvalidateItem(ItemIndex);
}

void TATBPopupPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TATBCustomPopupPanel::MouseMove(Shift, X, Y);
  const Integer i = IndexOfItemAt(X, Y);
  // In the gap between rows the index is -1 and the hot item stays, so crossing it doesn't close
  // an open sub-list. Nothing changes while the left button is held.
  if (i >= 0 && i != FHotItem && !Shift.Contains(ssLeft)) {
    SetHotItem(i);
    ShowItemPopup();
  }
}

void TATBPopupPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TATBCustomPopupPanel::MouseUp(Button, Shift, X, Y);
  const Integer i = IndexOfItemAt(X, Y);
  if (i >= 0 && FItems->GetItem(i)->AutoCheck()) ToggleCheck(i);
}

void TATBPopupPanel::CMMouseLeave(TMessage& Message) {
  TATBCustomPopupPanel::CMMouseLeave(Message);
  // When the mouse moves over into the sub-list it leaves this panel; clearing the hot item then
  // would close the sub-list.
  if (FPopupItem < 0) SetHotItem(-1);
}

void TATBPopupPanel::ShowItemPopup() {
  if (!FItems || FHotItem < 0 || FHotItem == FPopupItem) return;
  HideItemPopup();
  TATBMenuItem* hot = FItems->GetItem(FHotItem);
  if (!hot->HasChildren()) return;
  auto* window = dynamic_cast<TATBPopupWindow*>(Owner());
  // The window is created on first need and then reused for whichever item is hot, so its items,
  // styler and size are set anew each time.
  if (!FItemPopup) {
    FItemPopup = CreateObject<TATBPopupWindow>(this, 0);
    FItemPopup->SetBorderStyle(bsNone);
    FItemPopup->SetBorderIcons(TBorderIcons{});
    FItemPopup->SetFormStyle(fsStayOnTop);
    FItemPopup->SetBounds(0, 0, 10, 10);
    FItemPopup->SetAutoScroll(false);
    // The sub-list's panel takes its images from its window's toolbar, so the toolbar has to be
    // handed down.
    FItemPopup->SetAdvToolBar(window ? window->AdvToolBar() : nullptr);
    FItemPopup->OnHide = [this](TObject*) { ItemPopupHidden(); };
    FItemPopup->OnDeActivateHide = [this](TObject*) { ItemPopupDeActivated(); };
  }
  TATBPopupPanel* sub = FItemPopup->PopupPanel();
  sub->SetItems(hot);
  sub->SetShowIconBar(true);
  sub->SetAdvMenuStyler(FAdvMenuStyler);
  FPopupItem = FHotItem;
  // SetItems has already arranged the rows, but before the icon bar and styler were set; this
  // second pass adds the bar's width.
  sub->ArrangeItems();
  FItemPopup->SetWindowSize();
  // Must come before Show, which takes the activation: with the flag still on, WMActivate would
  // start the timer and hide this window.
  if (window) window->SetHideOnDeActivate(false);
  const Integer w = FItemPopup->Width(), h = FItemPopup->Height();
  TPoint p = ClientToScreen(Point(hot->BoundRect.Right + 2, hot->BoundRect.Top));
  const TRect work = Screen->WorkAreaRect();
  // With a work area ending at 1040 and a height of 200, a top of 900 moves up to 838, leaving two
  // pixels below.
  if (p.Y + h + 2 > work.Bottom) p.Y = work.Bottom - h - 2;
  // With no room on the right, the sub-list goes to the left, its right edge meeting the left edge
  // of the row.
  if (p.X + w > work.Right) p.X = ClientToScreen(Point(hot->BoundRect.Left, 0)).X - w;
  FItemPopup->SetBounds(p.X, p.Y, w, h);
  FItemPopup->Show();
}

void TATBPopupPanel::HideItemPopup() {
  // HidePopup resets the sub-list's own panel first, so deeper sub-lists close along with it.
  if (FItemPopup && FItemPopup->Visible()) FItemPopup->HidePopup();
}

void TATBPopupPanel::ResetPopupState() {
  HideItemPopup();
  FHotItem = -1;
  FPopupItem = -1;
}

void TATBPopupPanel::ItemPopupHidden() {
  // Undoes what ShowItemPopup switched off, so this window again closes when it loses the
  // activation.
  if (auto* window = dynamic_cast<TATBPopupWindow*>(Owner())) window->SetHideOnDeActivate(true);
  FPopupItem = -1;
}

// Runs after the sub-list has hidden itself on losing the activation. Hiding this window and
// raising its event passes the closing on, level by level, up to the outermost popup.
void TATBPopupPanel::ItemPopupDeActivated() {
  auto* window = dynamic_cast<TATBPopupWindow*>(Owner());
  if (!window) return;
  window->HidePopup();
  if (window->OnDeActivateHide) window->OnDeActivateHide(window);
}

// ---- Painting the list -----------------------------------------------------------

void TATBPopupPanel::Paint() {
  TATBCustomPopupPanel::Paint();
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  InflateRect(r, -FMarginX, -FMarginY);
  // The strip starts with no width and grows by the columns in use, so its right edge matches the
  // columns PaintItem lays out.
  TRect bar{r.Left, r.Top, r.Left, r.Bottom};
  auto paintBar = [&](TColor From, TColor To) {
    if (From != clNone && To != clNone)
      FillStepGradient(c, From, To, 40, bar, true);
    else
      FillAndFrame(c, bar, From);
  };
  if (FAdvMenuStyler && FShowIconBar) {
    TIconBar* icon = FAdvMenuStyler->IconBar();
    bar.Right += icon->Size();
    // Both columns share one strip here, so a gradient runs across them without a seam.
    if (FShowImageBar) bar.Right += FImageBarSize;
    paintBar(icon->GetColor(0), icon->GetColor(1));
    FImageBarColor = icon->ColorTo();
  } else if (FAdvMenuStyler && FShowImageBar) {
    FImageBarColor = FAdvMenuStyler->IconBar()->Color();
    FImageBarColorTo = FAdvMenuStyler->IconBar()->ColorTo();
    bar.Right += FImageBarSize;
    paintBar(FImageBarColor, FImageBarColorTo);
  }
  if (!FItems) return;
  for (Integer i = 0; i < FItems->GetCount(); ++i) PaintItem(c, i);
}

void TATBPopupPanel::PaintItem(TCanvas* C, Integer Index) {
  TATBMenuItem* item = FItems->GetItem(Index);
  const TRect r = item->BoundRect;
  // t is what remains for the caption; its left edge moves right past each column. With r.Left at
  // 2, an icon bar of 24 and an image bar of 20, the check column spans 2 to 26, the image 26 to
  // 46, and the text starts at 50.
  TRect t = r;
  const bool hot = Index == FHotItem;
  if (hot && FAdvMenuStyler) {
    TSelectedItem* sel = FAdvMenuStyler->SelectedItem();
    if (sel->Color() == clNone || sel->ColorTo() == clNone)
      FillAndFrame(C, r, sel->Color());
    else
      FillStepGradient(C, sel->Color(), sel->ColorTo(), 40, r, sel->GradientDirection() == AdvMenu::gdHorizontal);
    if (sel->BorderColor() != clNone) FrameIn(C, r, sel->BorderColor());
  }
  if (FShowIconBar && FAdvMenuStyler) {
    const TRect col{r.Left, r.Top, r.Left + FAdvMenuStyler->IconBar()->Size(), r.Bottom};
    t.Left = col.Right;
    // A check item keeps the icon column for its mark, checked or not; its image can only appear
    // in the image column.
    if (item->AutoCheck())
      PaintCheck(C, item, hot, TRect{col.Left + 1, col.Top + 1, col.Right - 2, col.Bottom - 1});
    else if (!FShowImageBar)
      PaintImage(C, item, col);
  }
  if (FShowImageBar) {
    const Integer left = (FShowIconBar && FAdvMenuStyler) ? t.Left : r.Left;
    const TRect col{left, r.Top, left + FImageBarSize, r.Bottom};
    PaintImage(C, item, col);
    t.Left = col.Right;
  }
  C->Brush()->SetStyle(bsClear);
  if (FAdvMenuStyler) C->Font()->Assign(FAdvMenuStyler->Font());
  RECT tr{t.Left + 4, t.Top, t.Right, t.Bottom};
  const String caption = item->Caption();
  // DT_VCENTER works only together with DT_SINGLELINE. As DT_NOPREFIX is not given, an ampersand
  // in the caption underlines the next character instead of being shown.
  DrawText(C->Handle(), reinterpret_cast<LPCWSTR>(caption.c_str()), static_cast<int>(caption.size()), &tr,
           DT_SINGLELINE | DT_VCENTER);
  if (item->HasChildren() && FAdvMenuStyler) {
    TBitmap* arrow = FAdvMenuStyler->Glyphs()->SubMenu();
    const Integer m = (r.Top + r.Bottom - 5) / 2;
    TRect a{r.Right - 8, m, r.Right - 5, m + 6};
    CenterRectOfSize(a, arrow->Width(), arrow->Height());
    if (!arrow->Empty()) C->Draw(a.Left, a.Top, arrow);
  }
}

void TATBPopupPanel::PaintCheck(TCanvas* C, TATBMenuItem* Item, bool Hot, const TRect& Q) {
  // An unchecked or disabled item leaves its column empty, without even a background.
  if (!Item->Checked() || !Item->Enabled() || !FAdvMenuStyler) return;
  TColor from, to, border;
  if (Hot) {
    TSelectedItem* sel = FAdvMenuStyler->SelectedItem();
    from = sel->GetCheckColor(0);
    to = sel->GetCheckColor(1);
    border = sel->BorderColor();
  } else {
    TIconBar* icon = FAdvMenuStyler->IconBar();
    from = icon->GetCheckColor(0);
    to = icon->GetCheckColor(1);
    border = icon->CheckBorder();
  }
  if (to != clNone)
    FillStepGradient(C, from, to, 16, Q, true);
  else if (from != clNone)
    FillAndFrame(C, Q, from);
  if (border != clNone) {
    // FrameRect draws with the brush, not the pen, so the border colour goes there.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(border);
    C->FrameRect(Q);
  }
  TBitmap* check = FAdvMenuStyler->Glyphs()->Check();
  if (check->Empty()) return;
  TBitmap mark;
  // Transparency is set on a copy, which leaves the styler's shared glyph unchanged.
  mark.Assign(check);
  mark.SetTransparent(true);
  C->Draw(Q.Left + (Q.Width() - mark.Width()) / 2, Q.Top + (Q.Height() - mark.Height()) / 2, &mark);
}

void TATBPopupPanel::PaintImage(TCanvas* C, TATBMenuItem* Item, const TRect& K) {
  auto* control = dynamic_cast<TControl*>(Item->Objects());
  if (!control) return;
  auto* window = dynamic_cast<TATBPopupWindow*>(Owner());
  TCustomImageList* images = window && window->AdvToolBar() ? window->AdvToolBar()->Images() : nullptr;
  const Integer index = ImageIndexOf(control);
  // Centres a graphic that fits and otherwise stretches it to fill K, whatever its proportions. In
  // a column 20 wide and 24 high, a 16 by 16 picture lands 2 from the left and 4 from the top.
  auto drawGraphic = [&](TGraphic* G) {
    if (G->Width() <= K.Width() && G->Height() <= K.Height())
      C->Draw(K.Left + (K.Width() - G->Width()) / 2, K.Top + (K.Height() - G->Height()) / 2, G);
    else
      C->StretchDraw(K, G);
  };
  // The toolbar's image list comes first. With no list or an index outside it, the control's own
  // glyph or picture is tried below.
  if (index >= 0 && images && index < images->Count()) {
    if (images->Width() <= K.Width() && images->Height() <= K.Height()) {
      images->Draw(C, K.Left + (K.Width() - images->Width()) / 2, K.Top + (K.Height() - images->Height()) / 2, index);
    } else {
      // An image too large for the column is drawn at full size into a temporary bitmap, which can
      // then be stretched down.
      TBitmap bmp;
      if (dynamic_cast<TAdvCustomToolBarButton*>(control)) bmp.SetPixelFormat(pf32bit);
      bmp.SetSize(images->Width(), images->Height());
      bmp.SetTransparent(true);
      images->Draw(bmp.Canvas(), 0, 0, index);
      C->StretchDraw(K, &bmp);
    }
    return;
  }
  if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(control); b && !b->Glyph()->Empty()) {
    drawGraphic(b->Glyph());
  } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(control); g && g->Picture() && !g->Picture()->Empty()) {
    drawGraphic(g->Picture());
  }
}
