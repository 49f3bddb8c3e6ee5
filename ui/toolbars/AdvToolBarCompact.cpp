// Compact mode: a ribbon group that no longer fits its page becomes one large
// glow button; its controls wait in a full-size clone inside the compact
// window and come back, where they were and in their order, when it expands.
#include <algorithm>

#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarGlow.h"
#include "ui/toolbars/ToolBarModule.h"
#include "classlib/Forms.h"
#include "platform/Metrics.h"

void TAdvCustomToolBar::SetCompactCaption(const String& Value) {
  FCompactCaption = Value;
  if (FCompactBtn && FCompactBtn->Caption() != Value) FCompactBtn->SetCaption(Value);
}

Integer TAdvCustomToolBar::GetCompactWidth() {
  if (!IsRibbonPage(Parent())) return Width();
  if (!FCompactBtn || FCompactCaption.empty()) return FCompactMinWidth;
  TSize sz{0, 0};
  FCompactBtn->CalcSizeForState(bsLarge, sz);
  return std::max(FCompactMinWidth, Integer(sz.cx));
}

Integer TAdvCustomToolBar::GetExpandedWidth() const {
  if (FCompact && FSelfClone && IsRibbonPage(Parent())) return FSelfClone->Width();
  return Width();
}

void TAdvCustomToolBar::SetCompact(bool Value) {
  if (Value == FCompact || !IsRibbonPage(Parent())) return;
  if (Value) {
    SwitchCompact(true);
    FCompactMode = true;
  } else {
    FCompactMode = false;
    SwitchCompact(false);
  }
  if (auto* page = dynamic_cast<IToolBarRibbonPage*>(Parent())) {
    if (Value)
      page->CompactToolBars();
    else
      page->ExpandToolBars();
  }
}

void TAdvCustomToolBar::FillCtrlVisList() {
  FCtrlVisList.clear();
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = dynamic_cast<TControl*>(FATBControls->GetItemsEx(i));
    FCtrlVisList.push_back(c && c->Visible() ? 1 : 0);
  }
}

void TAdvCustomToolBar::MoveControlsToClone() {
  TAdvCustomToolBar* clone = FSelfClone;
  clone->SetToolBarStyler(FToolBarStyler);
  clone->FAutoPositionControls = false;
  clone->FAutoSize = false;
  // Limits its own automatic size left while empty would cut the full width.
  clone->FConstraints = TToolBarConstraints{};
  clone->SetAutoArrangeButtons(false);
  clone->SetAllowFloating(FAllowFloating);
  clone->SetCaption(FCaption);
  clone->SetCaptionFont(FCaptionFont.get());
  clone->SetCaptionHeight(FCaptionHeight);
  clone->SetCaptionPosition(FCaptionPosition);
  clone->SetCaptionAlignment(FCaptionAlignment);
  clone->SetShowRightHandle(FShowRightHandle);
  clone->SetShowClose(FShowClose);
  clone->SetShowOptionIndicator(FShowOptionIndicator);
  clone->SetEnabled(Enabled());
  clone->SetImages(FImages);
  clone->SetDisabledImages(FDisabledImages);
  clone->SetShowHint(ShowHint());
  clone->SetFont(Font());

  TDbgList order;
  order.Assign(*FATBControls);
  clone->SetBounds(clone->Left(), clone->Top(), Width(), Height());
  clone->FShowCaption = FShowCaption;
  FShowCaption = false;
  std::vector<TControl*> children;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (Controls(i) != FCompactWindow) children.push_back(Controls(i));
  for (TControl* c : children) {
    const Integer l = c->Left(), t = c->Top();
    c->SetParent(clone);
    c->SetBounds(l, t, c->Width(), c->Height());
  }
  if (clone->FATBControls->Count() == order.Count()) clone->FATBControls->Assign(order);
  clone->FillCtrlVisList();
}

void TAdvCustomToolBar::CreateCompactButton() {
  FCompactBtn = CreateObject<TAdvGlowButton>(this);
  FCompactBtn->SetParent(this);
  FCompactBtn->SetFocusType(ftNone);
  FCompactBtn->SetCaption(FCompactCaption);
  FCompactBtn->SetLayout(advglowbutton::blGlyphTop);
  FCompactBtn->SetBounds(0, 0, GetCompactWidth(), Height());
  FCompactBtn->SetVisible(true);
  ApplyStylerToGlowButton(FCompactBtn, FCurrentToolBarStyler, true);
  FCompactBtn->SetDropDownButton(true);
  FCompactBtn->SetDropDownPosition(dpBottom);
  FCompactBtn->SetDropDownSplit(false);
  FCompactBtn->SetOfficeHint(FOfficeHint.get());
  FCompactBtn->SetStyle(bsCheck);
  FCompactBtn->SetShortCutHint(FCompactShortCutHint);
  FCompactBtn->SetShortCutHintPos(shpBelowBottomCenter);
  FCompactBtn->OnClick = [this](TObject* s) { ShowCompactWindow(s); };
}

void TAdvCustomToolBar::SwitchCompact(bool Value) {
  if (Value == FCompact || !IsRibbonPage(Parent()) || !FPropertiesLoaded || FCompactMode) return;
  if (Value) {
    // Without a compact window there is nowhere to hold the controls.
    if (!FCompactWindow && !CompactWindowMaker) return;
    FCompactChanging = true;
    FOldAutoPosition = FAutoPositionControls;
    FOldAutoSize = FAutoSize;
    FOldAutoArrangeButtons = FAutoArrangeButtons;
    FAutoPositionControls = false;
    FAutoSize = false;
    FAutoArrangeButtons = false;
    // The automatic size's limits would hold the compact width open.
    FConstraints = TToolBarConstraints{};
    if (!FCompactWindow) {
      FCompactWindow = CompactWindowMaker(this);
      if (!Name().empty()) FCompactWindow->SetName(Name() + u"_CompactWindow");
      if (FCompactWindow->Parent() != this) FCompactWindow->SetParent(this);
      FCompactWindow->SetVisible(false);
    }
    if (!FSelfClone) {
      FSelfClone = CreateObject<TAdvCustomToolBar>(FCompactWindow);
      if (!Name().empty()) FSelfClone->SetName(Name() + u"_SelfClone");
      FSelfClone->SetParent(FCompactWindow);
      FSelfClone->FSelfClone = this;
      if (OnDblClick) FSelfClone->OnDblClick = OnDblClick;
    }
    if (auto* w = dynamic_cast<IToolBarCompactWindow*>(FCompactWindow)) {
      w->SetToolBar(FSelfClone);
      w->SetWindowSize();
    }
    MoveControlsToClone();
    SetWidth(GetCompactWidth());
    CreateCompactButton();
    SetWidth(GetCompactWidth());
    FCompactChanging = false;
    FCompact = true;
    return;
  }

  if (FCompactWindow && FCompactWindow->Visible()) FCompactWindow->Hide();
  FCompactChanging = true;
  TDbgList order;
  if (FSelfClone) order.Assign(*FSelfClone->FATBControls);
  SetWidth(GetExpandedWidth());
  if (FSelfClone) FShowCaption = FSelfClone->FShowCaption;
  FAutoPositionControls = false;
  FAutoSize = false;
  FAutoArrangeButtons = false;
  FConstraints = TToolBarConstraints{};
  if (FCompactBtn) {
    TAdvGlowButton* b = FCompactBtn;
    FCompactBtn = nullptr;
    FreeObject(b);
  }
  if (FSelfClone) {
    while (FSelfClone->ControlCount() > 0) {
      TControl* c = FSelfClone->Controls(0);
      const Integer l = c->Left(), t = c->Top();
      c->SetParent(this);
      c->SetBounds(l, t, c->Width(), c->Height());
    }
  }
  if (FATBControls->Count() == order.Count()) FATBControls->Assign(order);
  if (FCompactWindow) {
    TAdvCustomToolBar* clone = FSelfClone;
    TWinControl* window = FCompactWindow;
    FSelfClone = nullptr;
    FCompactWindow = nullptr;
    if (clone) {
      clone->SetToolBarStyler(nullptr);
      clone->FSelfClone = nullptr;
      FreeObject(clone);
    }
    FreeObject(window);
  }
  FCompact = false;
  SetAutoPositionControls(FOldAutoPosition);
  SetAutoSize(FOldAutoSize);
  SetAutoArrangeButtons(FOldAutoArrangeButtons);
  FCompactChanging = false;
}

void TAdvCustomToolBar::HideCompactWindow() {
  if (FCompactWindow && FCompactWindow->Visible()) FCompactWindow->Hide();
}

void TAdvCustomToolBar::RefreshCompactButton() {
  if (FCompactBtn) ApplyStylerToGlowButton(FCompactBtn, FCurrentToolBarStyler, true);
}

void TAdvCustomToolBar::ShowCompactWindow(TObject* Sender) {
  if (!FCompact || !FCompactWindow || !FSelfClone) return;
  TPoint pt = Point(Left(), Top() + Height() + 1);
  if (Parent()) pt = Parent()->ClientToScreen(pt);
  RECT work = platform::WorkAreaRect();
  if (HMONITOR m = MonitorFromPoint(POINT{pt.X, pt.Y}, MONITOR_DEFAULTTONEAREST)) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfo(m, &info)) work = info.rcWork;
  }
  auto* window = dynamic_cast<IToolBarCompactWindow*>(FCompactWindow);
  if (window) window->SetDropDownButton(dynamic_cast<TAdvGlowButton*>(static_cast<TComponent*>(Sender)));
  if (window) window->SetWindowSize();
  const Integer w = FCompactWindow->Width(), h = FCompactWindow->Height();
  if (pt.X < work.right && pt.X + w > work.right) pt.X = work.right - w;
  // A minimised ribbon's popup must not hide while this one opens.
  TWinControl* page = Parent();
  auto* minimized = page && IsMinimizedRibbonWindow(page->Parent())
                        ? dynamic_cast<IToolBarMinimizedRibbon*>(page->Parent())
                        : nullptr;
  const bool savedHide = minimized ? minimized->HideOnDeActivate() : true;
  if (minimized) minimized->SetHideOnDeActivate(false);
  FCompactWindow->SetBounds(pt.X, pt.Y, 1, 1);
  FCompactWindow->Show();
  FCompactWindow->SetBounds(pt.X, pt.Y, w, h);
  if (window) window->UpdateWindowRegion();
  if (minimized) minimized->SetHideOnDeActivate(savedHide);
}

void TAdvCustomToolBar::PostCompactWindowHide() {
  if (HandleAllocated()) PostMessage(Handle(), ToolBarMessages().WM_TBCOMPACTWINHIDE, 0, 0);
}

void TAdvCustomToolBar::CompactWindowHidden() {
  if (ComponentState().Contains(csDesigning)) return;
  TAdvCustomToolBar* owner = this;
  // The clone inside the popup reports for the compact toolbar it belongs to.
  if (IsCompactWindow(Parent()) && FSelfClone) owner = FSelfClone;
  TWinControl* page = owner->Parent();
  if (!IsRibbonPage(page) || !page->Parent()) return;
  TWinControl* pagerWin = page->Parent();
  if (IsMinimizedRibbonWindow(pagerWin))
    if (auto* m = dynamic_cast<IToolBarMinimizedRibbon*>(pagerWin)) pagerWin = m->Pager();
  if (auto* pager = dynamic_cast<IToolBarPager*>(pagerWin)) pager->CompactButtonDropped(owner->FCompactBtn);
}

bool TAdvCustomToolBar::HasDroppedDownButton() const {
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(Controls(i)); g && g->DroppedDown()) return true;
  return false;
}
