// Compact mode: a ribbon group that no longer fits its page becomes one large
// glow button; its controls wait in a full-size clone inside the compact
// window and come back, where they were and in their order, when it expands.
#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/Streams.h"
#include "platform/Metrics.h"
#include "platform/Window.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarGlow.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {
bool BeingLoaded(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

}  // namespace

// The caption is stored even when there is no button yet; CreateCompactButton hands it over later.
// An equal caption is not set again on the button.
void TAdvCustomToolBar::SetCompactCaption(const String& Value) {
  FCompactCaption = Value;
  if (FCompactBtn && FCompactBtn->Caption() != Value) FCompactBtn->SetCaption(Value);
}

// Off a ribbon page this is simply the current width. On a page the minimum applies until a button
// and a caption both exist; then the larger of the minimum and the button's measured width wins.
// With a minimum of 40, a measured 52 gives 52 and a measured 31 gives 40.
Integer TAdvCustomToolBar::GetCompactWidth() {
  if (!IsRibbonPage(Parent())) return Width();
  if (!FCompactBtn || FCompactCaption.empty()) return FCompactMinWidth;
  TSize sz{0, 0};
  FCompactBtn->CalcSizeForState(bsLarge, sz);
  return std::max(FCompactMinWidth, Integer(sz.cx));
}

// Although const, this can change the clone: the first request after compacting or after a popup
// shrinks it, and later ones just read its width.
Integer TAdvCustomToolBar::GetExpandedWidth() const {
  if (!(FCompact && FSelfClone && IsRibbonPage(Parent()))) return Width();
  // The page asks how narrow the group can come back: its clone shrunk to
  // the smallest button sizes (grown again when the popup shows).
  if (!FCompactSmallest && FOldAutoPosition && FOldAutoSize) {
    // MoveControlsToClone switched both flags off in the clone, so the group's saved settings are
    // put in before it shrinks.
    FSelfClone->FAutoPositionControls = FOldAutoPosition;
    FSelfClone->FAutoSize = FOldAutoSize;
    FSelfClone->ShrinkToSmallest();
    // Cleared again when ShowCompactWindow grows the clone and when the group expands.
    FCompactSmallest = true;
  }
  return FSelfClone->Width();
}

// SwitchCompact returns at once while FCompactMode is set. The flag is therefore raised after
// compacting and dropped before expanding; in the other order neither switch would happen. In
// between, a direct SwitchCompact call cannot expand the group.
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

// Keeps one entry per item of FATBControls, in the same order, so ShowCompactWindow can compare by
// index. Visible, hidden, visible gives 1, 0, 1; an item that is no TControl counts as 0.
void TAdvCustomToolBar::FillCtrlVisList() {
  FCtrlVisList.clear();
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = dynamic_cast<TControl*>(FATBControls->GetItemsEx(i));
    FCtrlVisList.push_back(c && c->Visible() ? 1 : 0);
  }
}

// Gives the clone the toolbar's look and settings, then moves the children over with their bounds
// and order. It must run while the toolbar still has its full width, because the clone takes its
// size from it, and before the compact button exists, because that child would be moved too.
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
  clone->SetAutoOptionMenu(FAutoOptionMenu);
  clone->SetOptionMenu(FOptionMenu);
  clone->OnOptionClick = OnOptionClick;

  // The order is copied before any control moves, since changing parents disturbs the lists on
  // both sides.
  TDbgList order;
  order.Assign(*FATBControls);
  clone->SetBounds(clone->Left(), clone->Top(), Width(), Height());
  // The clone holds the caption setting while the group is compact; SwitchCompact reads it back
  // from there when expanding.
  clone->FShowCaption = FShowCaption;
  FShowCaption = false;
  // Children are collected first because SetParent takes them out of the list being counted, and
  // an index loop would skip some. The compact window stays behind: it contains the clone and
  // cannot become its child.
  std::vector<TControl*> children;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (Controls(i) != FCompactWindow) children.push_back(Controls(i));
  for (TControl* c : children) {
    // The position is read before the parent changes and set again afterwards, so the control
    // stands at the same place in the clone.
    const Integer l = c->Left(), t = c->Top();
    c->SetParent(clone);
    c->SetBounds(l, t, c->Width(), c->Height());
  }
  // The saved order is used just when the counts agree; otherwise it could name controls the clone
  // does not hold or leave out some that it does.
  if (clone->FATBControls->Count() == order.Count()) clone->FATBControls->Assign(order);
  // Records the visibility at the moment of collapsing, against which ShowCompactWindow later
  // detects changes.
  clone->FillCtrlVisList();
}

void TAdvCustomToolBar::CreateCompactButton() {
  FCompactBtn = CreateObject<TAdvGlowButton>(this);
  FCompactBtn->SetParent(this);
  FCompactBtn->SetFocusType(ftNone);
  FCompactBtn->SetCaption(FCompactCaption);
  FCompactBtn->SetLayout(advglowbutton::blGlyphTop);
  // The caption is already set and can be measured here, but the picture is not; SwitchCompact
  // measures again once the button is complete.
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
  FCompactBtn->SetWideCaption(FWideCompactCaption);
  FCompactBtn->SetPicture(FICompactPicture.get());
  // A compact picture takes precedence; the image list serves when that picture is empty and the
  // index is not negative.
  if (FICompactPicture->Empty() && FImages && FCompactImageIndex >= 0) ApplyCompactImage();
  ApplyCompactAppearance();
  FCompactBtn->OnClick = [this](TObject* Sender) { ShowCompactWindow(Sender); };
}

// Compacting saves the automatic settings, makes the window and clone, moves the controls, then
// narrows the toolbar and adds the button. Expanding takes the width and order from the clone,
// brings the controls back and frees the button, clone and window. Nothing happens off a ribbon
// page, before the properties are loaded or while FCompactMode is set.
void TAdvCustomToolBar::SwitchCompact(bool Value) {
  if (Value == FCompact || !IsRibbonPage(Parent()) || !FPropertiesLoaded || FCompactMode) return;
  if (Value) {
    // Without a compact window there is nowhere to hold the controls.
    if (!FCompactWindow && !CompactWindowMaker) return;
    // Keeps UpdateControlsVisibility from acting while the controls are between two parents.
    FCompactChanging = true;
    // These copies are more than a backup: while compact, the toolbar's own flags are off, and the
    // other methods consult the copies to learn how the group is meant to behave.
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
      if (auto* form = dynamic_cast<TCustomForm*>(FCompactWindow)) {
        form->OnCloseQuery = FOnCompactCloseQuery;
        if (TCustomForm* owner = GetParentForm(this)) form->Font()->Assign(owner->Font());
      }
    }
    if (!FSelfClone) {
      FSelfClone = CreateObject<TAdvCustomToolBar>(FCompactWindow);
      if (!Name().empty()) FSelfClone->SetName(Name() + u"_SelfClone");
      FSelfClone->SetParent(FCompactWindow);
      // In the clone this field points back to the toolbar, which is how CompactWindowHidden finds
      // the owner from inside the popup.
      FSelfClone->FSelfClone = this;
      if (OnDblClick) FSelfClone->OnDblClick = OnDblClick;
      if (OnKeyPress) FSelfClone->OnKeyPress = OnKeyPress;
      if (OnKeyDown) FSelfClone->OnKeyDown = OnKeyDown;
      if (OnKeyUp) FSelfClone->OnKeyUp = OnKeyUp;
    }
    if (auto* w = dynamic_cast<IToolBarCompactWindow*>(FCompactWindow)) {
      w->SetToolBar(FSelfClone);
      w->SetWindowSize();
    }
    MoveControlsToClone();
    // There is no button yet, so this gives the minimum width; the second call, after the button
    // is made, widens the toolbar if the caption needs it.
    SetWidth(GetCompactWidth());
    CreateCompactButton();
    SetWidth(GetCompactWidth());
    FCompactChanging = false;
    // Set last, so methods that test FCompact find the window, clone and button complete.
    FCompact = true;
    return;
  }

  if (FCompactWindow && FCompactWindow->Visible()) FCompactWindow->Hide();
  FCompactChanging = true;
  TDbgList order;
  if (FSelfClone) order.Assign(*FSelfClone->FATBControls);
  // Must come while FCompact is still true and the clone still holds the controls, or
  // GetExpandedWidth would return the compact width. With both automatic settings on, this is the
  // clone's smallest width.
  SetWidth(GetExpandedWidth());
  if (FSelfClone) FShowCaption = FSelfClone->FShowCaption;
  FAutoPositionControls = false;
  FAutoSize = false;
  FAutoArrangeButtons = false;
  FConstraints = TToolBarConstraints{};
  if (FCompactBtn) {
    // The field is cleared before the object is freed, so code that runs during the destruction
    // finds no button instead of a dying one.
    TAdvGlowButton* b = FCompactBtn;
    FCompactBtn = nullptr;
    FreeObject(b);
  }
  if (FSelfClone) {
    // Index 0 is taken each time because SetParent shortens the clone's list; the loop ends when
    // it is empty.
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
    // Both fields are cleared first, then the clone is freed before the window, which is its owner
    // and parent.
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
  FCompactSmallest = false;
  // The settings return after the controls, their order and the width are back, so automatic
  // layout does not start on a half-filled group.
  SetAutoPositionControls(FOldAutoPosition);
  SetAutoSize(FOldAutoSize);
  SetAutoArrangeButtons(FOldAutoArrangeButtons);
  FCompactChanging = false;
}

// ---- The compact button and its popup --------------------------------------------

void TAdvCustomToolBar::SetCompactPicture(const TGDIPPicture* Value) { FICompactPicture->Assign(Value); }

// While the group is not compact there is no button to update; CreateCompactButton picks up the
// picture later.
void TAdvCustomToolBar::CompactPictureChanged() {
  if (FCompact && FCompactBtn) FCompactBtn->SetPicture(FICompactPicture.get());
  Invalidate();
}

void TAdvCustomToolBar::SetWideCompactCaption(const String& Value) {
  FWideCompactCaption = Value;
  if (FCompactBtn) FCompactBtn->SetWideCaption(Value);
}

// An existing window's form gets the new handler at once; otherwise SwitchCompact assigns it when
// it makes the window.
void TAdvCustomToolBar::SetOnCompactCloseQuery(TCompactCloseQueryEvent Value) {
  FOnCompactCloseQuery = std::move(Value);
  if (FCompact)
    if (auto* form = dynamic_cast<TCustomForm*>(FCompactWindow)) form->OnCloseQuery = FOnCompactCloseQuery;
}

void TAdvCustomToolBar::ApplyCompactImage() {
  if (!FCompactBtn || !FImages || FCompactImageIndex < 0) return;
  if (dynamic_cast<TImageList*>(FImages)) {
    FCompactBtn->SetImages(FImages);
    FCompactBtn->SetImageIndex(FCompactImageIndex);
    // An empty picture is assigned so that an earlier one does not stay in place of the list
    // image.
    TGDIPPicture none;
    FCompactBtn->SetPicture(&none);
    return;
  }
  // Another kind of image list: the image becomes the button's picture.
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(FImages->Width(), FImages->Height());
  // White serves as the transparent colour, so the area the image leaves unpainted does not show
  // on the button.
  bmp.Canvas()->Brush()->SetColor(clWhite);
  bmp.Canvas()->FillRect(TRect{0, 0, bmp.Width(), bmp.Height()});
  bmp.SetTransparentColor(clWhite);
  bmp.SetTransparent(true);
  if (!Enabled() && FDisabledImages)
    FDisabledImages->Draw(bmp.Canvas(), 0, 0, FCompactImageIndex, false);
  else
    FImages->Draw(bmp.Canvas(), 0, 0, FCompactImageIndex, Enabled());
  TMemoryStream stream;
  bmp.SaveToStream(&stream);
  // Saving leaves the stream at its end; loading has to start from the beginning.
  stream.SetPosition(0);
  TGDIPPicture picture;
  picture.LoadFromStream(&stream);
  FCompactBtn->SetPicture(&picture);
  FCompactBtn->SetImageIndex(-1);
}

// The index is stored in any case, but reaches the button just when compact, on a page, and
// neither loading nor designing. With a picture set, an index of 3 becomes -1 on the button, so
// the picture keeps its place.
void TAdvCustomToolBar::SetCompactImageIndex(Integer Value) {
  FCompactImageIndex = Value;
  if (FCompact && FCompactBtn && IsRibbonPage(Parent()) && !BeingLoaded(this) && !BeingDesigned(this)) {
    if (!FICompactPicture->Empty() || !FImages || Value < 0)
      FCompactBtn->SetImageIndex(Value < 0 ? Value : -1);
    else
      ApplyCompactImage();
  }
  Invalidate();
}

// The order matters: the styler's look replaces the whole appearance, then the pager's base colour
// goes on top and the gradient and mirror colours listed here are cleared. Reversed, the tones
// would be lost.
void TAdvCustomToolBar::ApplyCompactAppearance() {
  if (!FCompactBtn || !FCurrentToolBarStyler) return;
  FCompactBtn->SetAppearance(FCurrentToolBarStyler->CompactGlowButtonAppearance());
  IToolBarPager* pager = PagerOfPage(Parent());
  if (!pager || !pager->UsesColorTones()) return;
  const TGlowButtonAppearance* tones = pager->PagerGlowButtonAppearance();
  if (!tones) return;
  TGlowButtonAppearance* a = FCompactBtn->Appearance();
  a->SetColor(tones->Color());
  a->SetColorTo(clNone);
  a->SetColorMirror(clNone);
  a->SetColorMirrorTo(clNone);
  a->SetColorCheckedTo(clNone);
  a->SetColorMirrorChecked(clNone);
  a->SetColorMirrorCheckedTo(clNone);
}

void TAdvCustomToolBar::RefreshCompactButton() {
  // The pager's tones stay on top of the styler's new compact look.
  if (FCompactBtn) ApplyCompactAppearance();
}

// Brings the clone to full size, lays it out again if visibility changed, and places the window
// under the toolbar. Sizes must be final before the window is measured, and the position depends
// on that measurement.
void TAdvCustomToolBar::ShowCompactWindow(TObject* Sender) {
  if (!FCompact || !FCompactWindow || !FSelfClone) return;
  TAdvCustomToolBar* clone = FSelfClone;
  const bool onPage = IsRibbonPage(Parent());
  // The popup shows the group at its full size: grown back from its
  // smallest, and from the sizes the page's fitting gave its buttons before
  // the group collapsed.
  if (FOldAutoPosition && FOldAutoSize && onPage) {
    // The saved flags are lent to the clone before growing. Clearing FCompactSmallest makes
    // GetExpandedWidth shrink it again on the next request.
    clone->BuildSequenceList(clone->FSeqControlList.get(), true);
    clone->FAutoPositionControls = FOldAutoPosition;
    clone->FAutoSize = FOldAutoSize;
    clone->GrowToLargest();
    FCompactSmallest = false;
  }
  if (FOldAutoPosition && onPage) {
    // A changed item count already means a difference, and also keeps the loop from reading past
    // the recorded list. Recorded 1, 1, 0 with the third control now visible also differs.
    bool differs = Integer(clone->FCtrlVisList.size()) != clone->FATBControls->Count();
    for (Integer i = 0; !differs && i < clone->FATBControls->Count(); ++i) {
      auto* c = static_cast<TControl*>(clone->FATBControls->GetItemsEx(i));
      differs = (clone->FCtrlVisList[size_t(i)] != 0) != c->Visible();
    }
    if (differs) {
      clone->FillCtrlVisList();
      // Positioning is forced on for this one layout, then the clone's former flags return.
      const bool savedPosition = clone->FAutoPositionControls, savedSize = clone->FAutoSize;
      clone->FAutoPositionControls = true;
      clone->FAutoSize = FOldAutoSize;
      clone->PositionControls(true);
      clone->FAutoPositionControls = savedPosition;
      clone->FAutoSize = savedSize;
    }
  }
  // One pixel below the toolbar: Top 4 and Height 90 give y = 95 in the parent, converted to
  // screen coordinates.
  TPoint p = Parent() ? Parent()->ClientToScreen(Point(Left(), Top() + Height() + 1)) : Point(Left(), Top());
  TRect work = Screen->WorkAreaRect();
  POINT pt{};
  pt.x = p.X;
  pt.y = p.Y;
  // For a point on no monitor the result is null, and the work area read from Screen stays in use.
  if (HMONITOR m = MonitorFromPoint(pt, MONITOR_DEFAULTTONULL)) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfo(m, &info)) work = info.rcWork;
  }
  auto* window = dynamic_cast<IToolBarCompactWindow*>(FCompactWindow);
  if (auto* form = dynamic_cast<TCustomForm*>(FCompactWindow))
    if (TCustomForm* owner = GetParentForm(this)) form->Font()->Assign(owner->Font());
  if (window) window->SetDropDownButton(dynamic_cast<TAdvGlowButton*>(Sender));
  const bool savedSize = clone->FAutoSize;
  clone->FAutoSize = true;
  clone->AutoSizeToControls();
  clone->FAutoSize = savedSize;
  // Stacked small buttons keep the rows they have on the page: the popup is
  // as high as the group stood on the page.
  if (onPage && clone->Height() < Height()) clone->SetBounds(clone->Left(), clone->Top(), clone->Width(), Height());
  if (window) window->SetWindowSize();
  const Integer w = FCompactWindow->Width(), h = FCompactWindow->Height();
  // Pushes the popup left when it would cross the right edge: x = 1800 with width 300 and an edge
  // at 1920 becomes 1620.
  if (p.X < work.Right && p.X + w > work.Right) p.X = work.Right - w;
  // A minimised ribbon's popup must not close while the compact popup opens.
  IToolBarMinimizedRibbon* ribbon = nullptr;
  bool ribbonHides = false;
  if (Parent() && IsMinimizedRibbonWindow(Parent()->Parent()))
    if ((ribbon = dynamic_cast<IToolBarMinimizedRibbon*>(Parent()->Parent()))) {
      ribbonHides = ribbon->HideOnDeActivate();
      ribbon->SetHideOnDeActivate(false);
    }
  // The window appears at one pixel and then gets its real size, which is why w and h were read
  // beforehand.
  FCompactWindow->SetBounds(p.X, p.Y, 1, 1);
  if (auto* form = dynamic_cast<TCustomForm*>(FCompactWindow))
    form->Show();
  else
    FCompactWindow->SetVisible(true);
  FCompactWindow->SetBounds(p.X, p.Y, w, h);
  if (window) window->UpdateWindowRegion();
  if (ribbon) ribbon->SetHideOnDeActivate(ribbonHides);
}

void TAdvCustomToolBar::HideCompactWindow() {
  if (FCompact && FCompactWindow && FCompactWindow->Visible()) FCompactWindow->SetVisible(false);
}

// Posted, not sent, so WndProc handles it after the current message is finished. The handle test
// avoids creating a window just for this.
void TAdvCustomToolBar::PostCompactWindowHide() {
  if (HandleAllocated()) PostMessage(Handle(), ToolBarMessages().WM_TBCOMPACTWINHIDE, 0, 0);
}

void TAdvCustomToolBar::CompactWindowHidden() {
  if (BeingDesigned(this)) return;
  // The clone inside the popup speaks for the compact toolbar it belongs to.
  TAdvCustomToolBar* owner = IsCompactWindow(Parent()) && FSelfClone ? FSelfClone : this;
  if (IToolBarPager* pager = PagerOfPage(owner->Parent())) pager->CompactButtonDropped(owner->FCompactBtn);
}

// Acts when the clone stands at its smallest size and no switch is running. The WM_SIZE makes the
// page handle its size again although it has not changed.
void TAdvCustomToolBar::UpdateControlsVisibility() {
  if (FInternalControlPositioning || !FCompact || !FSelfClone || BeingLoaded(this) || BeingDesigned(this)) return;
  if (!FOldAutoPosition || !FOldAutoSize || !IsRibbonPage(Parent())) return;
  if (FCompactChanging || FSelfClone->FCompactChanging || !FCompactSmallest) return;
  FSelfClone->BuildSequenceList(FSelfClone->FSeqControlList.get(), true);
  FSelfClone->FAutoPositionControls = FOldAutoPosition;
  FSelfClone->FAutoSize = FOldAutoSize;
  Parent()->Perform(WM_SIZE, 0, 0);
}

// Each listed control is tested itself before its children are walked, since walk looks at
// children alone. The first dropped-down button ends the search.
bool TAdvCustomToolBar::HasDroppedDownButton() const {
  std::function<bool(TWinControl*)> walk = [&](TWinControl* W) {
    for (Integer i = 0; i < W->ControlCount(); ++i) {
      auto* w = dynamic_cast<TWinControl*>(W->Controls(i));
      if (!w) continue;
      if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(w); g && g->DroppedDown()) return true;
      if (walk(w)) return true;
    }
    return false;
  };
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(FATBControls->GetItemsEx(i));
    if (!w) continue;
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(w); g && g->DroppedDown()) return true;
    if (walk(w)) return true;
  }
  return false;
}

void TAdvCustomToolBar::WndProc(TMessage& Message) {
  if (MenuBarMessage(Message)) return;
  // The test against 0 keeps WM_NULL from matching if the message id is 0.
  if (Message.Msg == ToolBarMessages().WM_TBCOMPACTWINHIDE && Message.Msg != 0) {
    // After a compact popup the form's menu bar is laid out again. Re-aligning
    // does that without the one-pixel resize, which could drop a maximised
    // window's state here.
    if (TCustomForm* form = GetParentForm(this); form && form->Menu()) form->Realign();
    return;
  }
  // The timer is stopped while the handle still exists; the message then goes on to the inherited
  // handler.
  if (Message.Msg == WM_DESTROY && FTimerID) {
    KillTimer(Handle(), FTimerID);
    FTimerID = 0;
  }
  if (Message.Msg == WM_TIMER && FTimerID && Message.WParam == FTimerID) {
    TCustomControl::WndProc(Message);
    FloatingTimerTick();
    return;
  }
  // FSupressClick has to be decided before the inherited WndProc handles the release, because the
  // click arises there.
  if (Message.Msg == WM_LBUTTONUP) {
    // A release on the grip, the right handle or a floating caption part is
    // not the toolbar's click.
    const Integer x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
    auto in = [&](const TRect& R) { return x >= R.Left && x < R.Right && y >= R.Top && y < R.Bottom; };
    if (FToolBarState == tsDocked)
      FSupressClick = OnDragGrip(x, y) || OnRightHandle(x, y) ||
                      (FAutoMDIButtons && (in(MDICloseButtonRect()) || in(MDIMaxButtonRect()) || in(MDIMinButtonRect())));
    else if (FToolBarState == tsFloating)
      FSupressClick = OnFloatingCaption(x, y) || in(GetOptionButtonRect()) || in(GetCloseButtonRect());
  }
  TCustomControl::WndProc(Message);
}
