// The collapsed ribbon's floating popup and the page clone it shows.
#include <algorithm>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "ui/ribbon/AdvCompactWindow.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"

// ---- Window ------------------------------------------------------------------------

TMinimizedRibbonWindow::TMinimizedRibbonWindow(TComponent* AOwner, Integer) : TCustomForm(AOwner), FOwner(AOwner) {
  // The timer stays off until WMActivate wants the popup gone. Its short interval moves the hiding
  // out of the activation message and into a later timer message.
  FHideTimer = CreateObject<TTimer>(this);
  FHideTimer->SetEnabled(false);
  FHideTimer->SetInterval(1);
  FHideTimer->SetOnTimer([this](TObject* s) { HideTimerTick(s); });
  SetBounds(0, 0, 0, 0);
}

TMinimizedRibbonWindow::~TMinimizedRibbonWindow() = default;

void TMinimizedRibbonWindow::CMVisibleChanged(TMessage& Message) {
  // A form with a parent control does not run the form's hide step.
  TCustomForm::CMVisibleChanged(Message);
  if (!Visible() && OnHide) OnHide(this);
}

TWinControl* TMinimizedRibbonWindow::Pager() const { return FAdvToolBarPager; }

void TMinimizedRibbonWindow::CreateParams(TCreateParams& Params) {
  TCustomForm::CreateParams(Params);
  // The window gets the pager as its parent, which would make it a child clipped to the pager.
  // Swapping WS_CHILD for WS_POPUP lets it reach beyond the pager's edges.
  Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
  Params.WindowClassStyle |= CS_DROPSHADOW;
}

// Takes the size from the cloned page and adds room for an edge: a page of 600 by 90 gives a
// window of 603 by 93. The page then sits at 2, 0, which leaves 2 pixels on the left, 1 on the
// right and 3 below. Without a pager or a page the bounds stay as they are.
void TMinimizedRibbonWindow::SetWindowSize() {
  if (!FAdvToolBarPager || !FAdvPage) return;
  SetBounds(Left(), Top(), FAdvPage->Width() + 3, FAdvPage->Height() + 3);
  FAdvPage->SetBounds(2, 0, FAdvPage->Width(), FAdvPage->Height());
}

void TMinimizedRibbonWindow::WMActivate(TMessage& Message) {
  TCustomForm::WMActivate(Message);
  if (!Visible()) return;
  // On activation only the first visible toolbar is tried for the focus; if it cannot take it, the
  // focus stays where it is.
  if (LOWORD(Message.WParam) != WA_INACTIVE) {
    if (FAdvPage)
      if (TAdvCustomToolBar* tb = FAdvPage->FirstToolBar(true); tb && tb->CanFocus()) tb->SetFocus();
    return;
  }
  if (!CanHideOnDeactivate() || !Visible()) return;
  // When the focus went to the pager itself the popup stays, so the pager can decide what happens
  // to it.
  const HWND focus = GetFocus();
  if (FAdvToolBarPager && FAdvToolBarPager->HandleAllocated() && focus == FAdvToolBarPager->Handle()) return;
  FHideTimer->SetEnabled(true);
}

// While the handler refuses, the timer stays on and the question comes again at the next tick.
void TMinimizedRibbonWindow::HideTimerTick(TObject*) {
  bool canHide = true;
  if (FAdvToolBarPager && FAdvToolBarPager->OnFloatingRibbonHide) FAdvToolBarPager->OnFloatingRibbonHide(this, canHide);
  if (!canHide) return;
  Hide();
  // Stopped before the window is given up, because the release is carried out later and another
  // tick could arrive in between.
  FHideTimer->SetEnabled(false);
  // Frees this window: the last thing it does.
  if (FAdvToolBarPager) FAdvToolBarPager->FreeFloatingRibbon();
}

void TMinimizedRibbonWindow::Paint() {
  TCustomForm::Paint();
  TCanvas* c = Canvas();
  if (!c) return;
  c->Brush()->SetColor(Color());
  c->Pen()->SetColor(Color());
  const TRect r = ClientRect();
  // Four pixels larger than the client area on each side, so the outline falls outside and the
  // area is one plain colour.
  c->Rectangle(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
}

// ---- Pager side --------------------------------------------------------------------

bool TAdvToolBarPager::IsFloatingRibbonShowing() const {
  return FMinimizedRibbonWindow && FMinimizedRibbonWindow->Visible() && !FExpanded;
}

// May be called repeatedly: the window is made once and kept until FreeFloatingRibbon, and a page
// is cloned only while the window has none. If no page was active the first time, a later call
// adds the clone.
void TAdvToolBarPager::CreateFloatingRibbon() {
  if (!FMinimizedRibbonWindow) {
    FMinimizedRibbonWindow = CreateObject<TMinimizedRibbonWindow>(this, 0);
    if (!Name().empty()) FMinimizedRibbonWindow->SetName(Name() + u"_RibbonWindow");
    FMinimizedRibbonWindow->SetBorderIcons(TBorderIcons{});
    FMinimizedRibbonWindow->SetBorderStyle(bsNone);
    FMinimizedRibbonWindow->SetFormStyle(fsStayOnTop);
    FMinimizedRibbonWindow->SetVisible(false);
    FMinimizedRibbonWindow->SetParent(this);
    FMinimizedRibbonWindow->SetBounds(0, 0, 0, 0);
    FMinimizedRibbonWindow->SetAdvToolBarPager(this);
    FMinimizedRibbonWindow->OnHide = [this](TObject*) {
      UpdateExpandCollapsPicture();
      Invalidate();  // the page's tab is no longer drawn selected
    };
    if (FCurrentToolBarStyler) FMinimizedRibbonWindow->SetColor(FCurrentToolBarStyler->PagerCaption()->BorderColor());
  }
  if (!FMinimizedRibbonWindow->AdvPage())
    if (TAdvPage* page = ActivePage()) FMinimizedRibbonWindow->SetAdvPage(page->CreateClone(FMinimizedRibbonWindow));
}

void TAdvToolBarPager::ShowFloatingRibbon() {
  if (!ActivePage()) return;
  CreateFloatingRibbon();
  TMinimizedRibbonWindow* w = FMinimizedRibbonWindow;
  // Needs the clone from CreateFloatingRibbon. The size is read back at once because the 1 by 1
  // bounds below overwrite it.
  w->SetWindowSize();
  const Integer width = w->Width(), height = w->Height();
  // The 2 pixels taken off here cancel the clone's offset inside the window: with the page area at
  // 4 the window starts at 2 and the cloned page again at 4.
  const TPoint p = ClientToScreen(Point(GetPageRect().Left - 2, GetTabRowRect().Bottom));
  // Shown tiny first, then placed and given its size: it never flashes
  // somewhere else.
  w->SetBounds(p.X, p.Y, 1, 1);
  w->Show();
  w->SetBounds(p.X, p.Y, width, height);
  UpdateExpandCollapsPicture();
  Invalidate();  // the page's tab is drawn selected while its floating ribbon shows
}

// The direct way to close the popup, without the timer. The same handler is asked as in
// HideTimerTick, but here the sender is the pager, and a refusal leaves the window showing.
void TAdvToolBarPager::HideFloatingRibbon() {
  if (!FMinimizedRibbonWindow) return;
  bool canHide = true;
  if (OnFloatingRibbonHide) OnFloatingRibbonHide(this, canHide);
  if (!canHide) return;
  FMinimizedRibbonWindow->Hide();
  FreeFloatingRibbon();
}

void TAdvToolBarPager::FreeFloatingRibbon() {
  if (!FMinimizedRibbonWindow) return;
  TMinimizedRibbonWindow* w = FMinimizedRibbonWindow;
  // Cleared first, so a nested call returns at once and IsFloatingRibbonShowing already answers
  // false while the toolbars move back.
  FMinimizedRibbonWindow = nullptr;
  // The clone lives in this window and holds the page's real toolbars. They must return to their
  // page before the window goes, or they would go with it.
  for (TAdvPage* page : FAdvPages)
    if (page->SelfClone() && page->SelfClone()->Parent() == w) page->FreeClone();
  // The handler works on the pager, and the window may outlive this call, so the link is cut now.
  w->OnHide = nullptr;
  // Freed once the messages queued before it are handled: this may run from
  // the window's own timer.
  w->SetAdvToolBarPager(nullptr);
  w->Release();
  UpdateExpandCollapsPicture();
  Invalidate();
}

// ---- Page clone --------------------------------------------------------------------

TWinControl* TAdvPage::ClonedPage() const { return FIsClone ? FSelfClone : nullptr; }

// The toolbars are moved, not copied: both pages list the same objects and only the parent
// changes, until FreeClone takes them back. FSelfClone links both ways, from the page to its clone
// and from the clone to its page.
TAdvPage* TAdvPage::CreateClone(TWinControl* Window) {
  if (!Window || !FAdvToolBarPager) return nullptr;
  FreeClone();
  // While its toolbars are away the page must not place them by its own height, so positioning is
  // switched off and the old setting kept for FreeClone.
  FOldAutoPosition = FAutoPosition;
  FAutoPosition = false;
  auto* clone = CreateObject<TAdvPage>(Window);
  clone->FIsClone = true;
  clone->FAutoPosition = false;
  clone->SetParent(Window);
  clone->FSelfClone = this;
  clone->FAdvToolBarPager = FAdvToolBarPager;
  FSelfClone = clone;
  clone->SetCaption(Caption());
  clone->SetWideCaption(WideCaption());
  clone->Font()->Assign(Font());
  clone->SetShowHint(ShowHint());
  // The popup's page shows the page's Office hint.
  clone->SetOfficeHint(OfficeHint());
  clone->FShortCutHintPos = FShortCutHintPos;
  clone->OnMouseDown = OnMouseDown;
  clone->OnMouseMove = OnMouseMove;
  clone->OnMouseUp = OnMouseUp;
  TAdvToolBarPager* p = FAdvToolBarPager;
  // The page height is what remains of the expanded ribbon: 140 with a caption of 30, tabs of 24
  // and an inset of 2 leaves 83. A hidden caption takes nothing off.
  const Integer h = p->ExpandedHeight() - (p->Caption()->Visible() ? p->Caption()->Height() : 0) -
                    p->TabSettings()->Height() - GetPageBorderInset() - 1;
  clone->SetBounds(0, 0, Width(), std::max<Integer>(h, 0));
  // Each SetParent below sends a control change to both pages. With FCloning set, AddAdvToolBar
  // and RemoveAdvToolBar ignore it; otherwise the page would erase entries from the list this loop
  // is walking.
  clone->FCloning = true;
  FCloning = true;
  clone->FAdvToolBars = FAdvToolBars;
  for (TAdvCustomToolBar* tb : FAdvToolBars) tb->SetParent(clone);
  FCloning = false;
  clone->FCloning = false;
  clone->FAutoPosition = true;
  clone->PositionToolBars();
  return clone;
}

void TAdvPage::FreeClone() {
  if (!FSelfClone) return;
  TAdvPage* clone = FSelfClone;
  FCloning = true;
  clone->FCloning = true;
  // Only toolbars still inside the clone are fetched back; one that was given another parent
  // meanwhile stays there.
  for (TAdvCustomToolBar* tb : FAdvToolBars)
    if (tb->Parent() == clone) tb->SetParent(this);
  // The clone is emptied and unlinked before it is destroyed, so it no longer refers to the
  // toolbars, the pager or this page.
  clone->FAdvToolBars.clear();
  clone->FAdvToolBarPager = nullptr;
  clone->FSelfClone = nullptr;
  FCloning = false;
  FSelfClone = nullptr;
  FreeObject(clone);
  FAutoPosition = FOldAutoPosition;
  // The page fits its toolbars again.
  SetBounds(Left(), Top(), Width() - 1, Height());
  // Width now returns the reduced value, so the page ends at its old width. Going from 600 to 599
  // makes Resize compact, and going back to 600 makes it expand.
  SetBounds(Left(), Top(), Width() + 1, Height());
  PositionToolBars();
}
