// The toolbar: creation, destruction, loading, free notifications, the parent
// rules and the styler binding.
#include "ui/toolbars/AdvToolBar.h"

#include <algorithm>

#include "classlib/Menus.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "ui/toolbars/OptionSelector.h"
#include "ui/toolbars/ToolBarGlow.h"

namespace {
// Keeps a toolbar consistent while it is created, loaded, moved between parents, restyled and
// freed. SetParent derives the state (docked, floating or fixed) from the kind of parent, settles
// the dock and styler links and then has the controls placed again. Sizes pass through SetBounds,
// which lets the dock rows correct them, applies the constraints and updates the hidden controls.
// Styling reads FCurrentToolBarStyler, which is the assigned styler or, without one, the toolbar's
// internal styler. Loaded has a fixed order: the control list is built from the children's
// positions before they are placed, and the stored position is loaded after that. Notification
// drops links to components that are freed.
bool BeingLoaded(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
// Unlike the two tests above, this one takes null and answers false.
bool BeingDestroyed(const TComponent* C) { return C && C->ComponentState().Contains(csDestroying); }
}  // namespace

TAdvCustomToolBar::TAdvCustomToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Exclude(csOpaque);
  FOwner = AOwner;
  FATBControls = std::make_unique<TDbgList>();
  FRUControls = std::make_unique<TDbgList>();
  FLUHidedControls = std::make_unique<TDbgList>();
  FSeqControlList = std::make_unique<TDbgList>();
  FCaptionFont = std::make_unique<TFont>();
  FOfficeHint = std::make_unique<TAdvHintInfo>();
  FTextAutoOptionMenu = u"Add or Remove Buttons";
  FTextOptionMenu = u"Options";
  FICompactPicture = std::make_unique<TGDIPPicture>();
  // A change inside the picture also reaches the toolbar, not just the assignment of another
  // picture.
  FICompactPicture->OnChange = [this](TObject*) { CompactPictureChanged(); };
}

void TAdvCustomToolBar::AfterConstruction() {
  TCustomControl::AfterConstruction();
  // Set before SetBounds, which applies it at once: a narrower toolbar is widened to 60 here.
  FConstraints.MinWidth = 60;
  SetBounds(Left(), Top(), Width(), 26);
  FMinLength = 60;
  // The internal styler belongs to the toolbar and is what it falls back to whenever no other
  // styler is assigned.
  FInternalToolBarStyler = CreateObject<TCustomAdvToolBarStyler>(this);
  FInternalToolBarStyler->SetName(u"InternalStyler");
  FInternalToolBarStyler->SetSubComponent(true);
  FCurrentToolBarStyler = FInternalToolBarStyler;
  FInternalToolBarStyler->AddControl(this);
  // SetParent gives this height back to a horizontal toolbar that returns from its floating window
  // to a dock.
  FSizeAtDock = Height();
  FMaxLength = FConstraints.MinWidth;
  // With minimum and maximum both at 60, the new toolbar has a fixed length until the limits are
  // set anew.
  FConstraints.MaxWidth = FConstraints.MinWidth;
  SetShowHint(true);
  SetDoubleBuffered(true);
}

void TAdvCustomToolBar::BeforeDestruction() {
  // The menu loop ends first, while the toolbar is still whole.
  if (FKeyboardHook || FInMenuLoop) EndMenuLoop();
  // A store error must not leave the destruction: the layout is lost, the
  // program is not.
  if (!BeingDesigned(this)) try {
      SavePosition();
    } catch (...) {
    }
  if (!BeingDesigned(this) && FToolBarStyler && FToolBarStyler != FInternalToolBarStyler) {
    // An assigned styler can serve other toolbars, so this one just signs off from it. The
    // internal styler is left out, as it goes with the toolbar.
    FToolBarStyler->RemoveControl(this);
    FToolBarStyler = nullptr;
  }
  // Whatever the base class still triggers finds the toolbar's own styler, not the one just left.
  FCurrentToolBarStyler = FInternalToolBarStyler;
  TCustomControl::BeforeDestruction();
  // Out of its floating window now: the empty window goes too.
  FreeFloatingWindow();
}

TAdvCustomToolBar::~TAdvCustomToolBar() { UnhookMDIFrame(); }

// Bounds are corrected by the dock rows first, then limited, then passed to the base class.
// FAllowBoundChange marks bounds that come from the rows themselves, which must not be sent back
// to them.
void TAdvCustomToolBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // A dock panel keeps its rows in order: bounds that do not come from the
  // rows go through them first.
  if (FToolBarState == tsDocked && FCurrentDock && !FAllowBoundChange && Parent() == FCurrentDock &&
      (ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height()))
    if (auto* dock = dynamic_cast<IToolBarDockPanel*>(FCurrentDock))
      dock->CorrectToolBarBounds(this, ALeft, ATop, AWidth, AHeight);
  // The size limits hold whoever sets the size.
  if (FConstraints.MaxWidth > 0) AWidth = std::min(AWidth, FConstraints.MaxWidth);
  // A limit of 0 means none. The minimum comes after the maximum and so wins a conflict: with a
  // maximum of 50 and a minimum of 60 the width is 60.
  if (FConstraints.MinWidth > 0) AWidth = std::max(AWidth, FConstraints.MinWidth);
  if (FConstraints.MaxHeight > 0) AHeight = std::min(AHeight, FConstraints.MaxHeight);
  if (FConstraints.MinHeight > 0) AHeight = std::max(AHeight, FConstraints.MinHeight);
  // The old length must be read before the base call. It is compared with the limited size, so a
  // request the limits undo does not update the hidden controls.
  const Integer oldLength = Horizontal() ? Width() : Height();
  const Integer oldWidth = Width(), oldHeight = Height();
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A docked toolbar that got shorter or longer hides or brings back controls
  // (the update itself sizes nothing, so this does not come round again).
  if (!BeingLoaded(this) && (Horizontal() ? Width() : Height()) != oldLength) UpdateHiddenControls();
  // A collapsed group's button fills the group's height: made while the
  // page had no height (the ribbon hidden in a narrow window), it would
  // keep none once the page is shown again.
  if (FCompact && FCompactBtn && Height() != oldHeight && IsRibbonPage(Parent()))
    FCompactBtn->SetBounds(FCompactBtn->Left(), FCompactBtn->Top(), FCompactBtn->Width(), Height());
  // The shown popup of a collapsed group keeps the size of the clone it
  // holds: the clone's buttons may still measure themselves again once on
  // the screen, and a wider popup would show a bare strip beside it.
  if ((Width() != oldWidth || Height() != oldHeight) && IsCompactWindow(Parent()) && Parent()->Visible())
    if (auto* window = dynamic_cast<IToolBarCompactWindow*>(Parent())) {
      // The size comes first so that the region is renewed for the new size.
      window->SetWindowSize();
      window->UpdateWindowRegion();
    }
}

// ---- Styler binding --------------------------------------------------------------

IToolBarStylerSource* TAdvCustomToolBar::ParentStylerSource(bool& DockSource) const {
  // The source found here is a ribbon pager, reached directly from the page's parent or through
  // the minimized ribbon window, so the flag is false on each path.
  DockSource = false;
  TWinControl* p = Parent();
  if (!IsRibbonPage(p) || !p->Parent()) return nullptr;
  TWinControl* pp = p->Parent();
  if (IsRibbonPager(pp)) return dynamic_cast<IToolBarStylerSource*>(pp);
  if (IsMinimizedRibbonWindow(pp))
    if (auto* m = dynamic_cast<IToolBarMinimizedRibbon*>(pp))
      return dynamic_cast<IToolBarStylerSource*>(m->Pager());
  return nullptr;
}

void TAdvCustomToolBar::SetToolBarStyler(TCustomAdvToolBarStyler* Value) {
  // Null is let through on purpose: SetParentStyler and Notification pass it to run the search for
  // a parent's styler again.
  if (Value && Value == FToolBarStyler) return;
  if (FToolBarStyler && FToolBarStyler != FInternalToolBarStyler) {
    // Signing off comes before the search, which may choose the same styler again and then
    // register the toolbar afresh.
    FToolBarStyler->RemoveControl(this);
  }
  FToolBarStyler = Value;
  // The last dock is asked, not the current one, so a floating toolbar keeps the styler of the
  // panel it came from. With FParentStyler set, that styler replaces Value, and a ribbon pager's
  // styler found below replaces both.
  if (FParentStyler && FLastDock)
    if (auto* dock = dynamic_cast<IToolBarStylerSource*>(FLastDock)) {
      TCustomAdvToolBarStyler* s = dock->CurrentToolBarStyler();
      if (s && !BeingDestroyed(s)) FToolBarStyler = s;
    }
  bool dockSource = false;
  if (FParentStyler)
    if (IToolBarStylerSource* pager = ParentStylerSource(dockSource)) {
      // If the pager's current styler is missing or being destroyed, its internal one is tried;
      // failing that too, the choice made above stands.
      TCustomAdvToolBarStyler* s = pager->CurrentToolBarStyler();
      if (s && !BeingDestroyed(s))
        FToolBarStyler = s;
      else if ((s = pager->InternalToolBarStyler()) && !BeingDestroyed(s))
        FToolBarStyler = s;
    }
  if (FToolBarStyler) {
    FCurrentToolBarStyler = FToolBarStyler;
    // Registering brings the styler's change broadcasts to this toolbar, and the free notification
    // tells it when the styler goes.
    FToolBarStyler->AddControl(this);
    FToolBarStyler->FreeNotification(this);
  } else {
    FCurrentToolBarStyler = FInternalToolBarStyler;
  }
  // Without a parent the buttons are neither measured nor restyled.
  if (Parent()) {
    AdjustButtonSizes(false);
    ApplyStylerToControls();
  }
}

void TAdvCustomToolBar::SetParentStyler(bool Value) {
  // True runs the search again even when it is already set, which SetParent uses after a change of
  // dock. False when already false does nothing, so a styler assigned by hand stays.
  if (Value || Value != FParentStyler) {
    FParentStyler = Value;
    SetToolBarStyler(nullptr);
  }
}

void TAdvCustomToolBar::StylerChanged(Integer Kind) {
  if (!FCurrentToolBarStyler) return;
  // The colour and the repaint at the end apply to each kind of change. Between them, 2 and 7
  // restyle the controls, 5 places them again and 6 measures the buttons.
  SetColor(FCurrentToolBarStyler->Color()->Color());
  switch (Kind) {
    case 2:
    case 7:
      ApplyStylerToControls();
      RefreshCompactButton();
      break;
    case 5:
      PositionControls(true);
      UpdateHiddenControls();
      break;
    case 6:
      if (!BeingLoaded(this)) AdjustButtonSizes(true);
      break;
    default:
      break;
  }
  InvalidateContainers();
  Invalidate();
}

void TAdvCustomToolBar::ApplyStylerToControls() {
  if (!FCurrentToolBarStyler) return;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    // A control handled here as a glow button is finished; the others get the style below if both
    // they and the styler support it and the style is not tsCustom.
    if (ApplyStylerToGlowButton(c, FCurrentToolBarStyler, FCompact)) continue;
    auto* styleSource = dynamic_cast<IKSStyle*>(static_cast<TComponent*>(FCurrentToolBarStyler));
    if (styleSource && FCurrentToolBarStyler->VUZStyle() != tsCustom)
      if (auto* target = dynamic_cast<IKSStyle*>(c)) target->SetComponentStyle(FCurrentToolBarStyler->VUZStyle());
  }
}

void TAdvCustomToolBar::InvalidateContainers() {
  for (Integer i = 0; i < ControlCount(); ++i)
    if (IsToolBarContainer(Controls(i))) Controls(i)->Invalidate();
}

TDragGripStyle TAdvCustomToolBar::DragGripStyle() const {
  // The grip style is kept in the styler, not in the toolbar; dsDots applies when there is no
  // styler.
  return FCurrentToolBarStyler ? FCurrentToolBarStyler->DragGripStyle() : dsDots;
}

void TAdvCustomToolBar::SetDragGripStyle(TDragGripStyle Value) {
  // Every control of the styler follows: the writer broadcasts.
  if (FCurrentToolBarStyler) FCurrentToolBarStyler->SetDragGripStyle(Value);
}

// ---- Parent rules ----------------------------------------------------------------

void TAdvCustomToolBar::LeaveDock() {
  if (FCurrentDock)
    if (auto* dock = dynamic_cast<IToolBarDockPanel*>(FCurrentDock)) dock->RemoveToolBar(this);
  // FLastDock stays set, because the styler search still uses it after the toolbar has left.
  FCurrentDock = nullptr;
}

void TAdvCustomToolBar::SetParent(TWinControl* AParent) {
  if (!BeingDesigned(this) && !BeingLoaded(this)) HideOptionWindow();
  if (AParent == Parent()) return;
  TWinControl* oldParent = Parent();
  TCustomControl::SetParent(AParent);
  // Kept so that the state can go back if the dock panel refuses the toolbar.
  FOldState = FToolBarState;
  bool docked = false, undocked = false;
  if (IsDockPanel(AParent)) {
    if (AParent != FCurrentDock) {
      // The old panel lets go first, so the toolbar is never in the rows of two panels.
      LeaveDock();
      if (IsFloatingWindow(oldParent) && Horizontal()) {
        // The height limits must go before SetHeight, as SetBounds would otherwise press the
        // docked height into them.
        FConstraints.MinHeight = 0;
        FConstraints.MaxHeight = 0;
        SetHeight(FSizeAtDock);
      }
      // Set before AddToolBar, so the toolbar already counts as docked while the panel finds it a
      // row.
      FToolBarState = tsDocked;
      auto* dock = dynamic_cast<IToolBarDockPanel*>(AParent);
      if (dock && !dock->AddToolBar(this)) {
        FToolBarState = FOldState;
      } else {
        FCurrentDock = AParent;
        FLastDock = AParent;
        // The dock may be freed with its form while the toolbar lives on
        // (floating, or owned elsewhere): the links must hear of it.
        AParent->FreeNotification(this);
        // Has to follow the new FLastDock, since the search reads the styler from there.
        SetParentStyler(FParentStyler);
        docked = true;
      }
    }
  } else if (IsFloatingWindow(AParent)) {
    FToolBarState = tsFloating;
    LeaveDock();
    if (!Horizontal()) {
      // A floating toolbar lies horizontally, so a vertical one is turned here and made higher by
      // its caption.
      FPosition = daTop;
      SetHeight(Height() + FCaptionHeight);
    }
    undocked = true;
  } else {
    const bool ribbon =
        IsRibbonPage(AParent) && (IsRibbonPager(AParent->Parent()) || IsMinimizedRibbonWindow(AParent->Parent()));
    // Outside docks, floating windows and ribbons the toolbar stops following a parent's styler.
    if (!ribbon) SetParentStyler(false);
    FToolBarState = tsFixed;
    LeaveDock();
  }
  // Whichever road leads out of the floating window (a drag, closing it, or a
  // dock or parent set from code), the empty window goes with it.
  if (FToolBarState != tsFloating) ReleaseFloatingWindow();
  // Runs on each path, as the state that governs the layout may have changed. The events come
  // after it, so their handlers see the controls placed.
  PositionControls(true);
  if (!BeingLoaded(this)) {
    if (docked && OnDocked)
      OnDocked(this, AParent);
    else if (undocked && OnUnDocked)
      OnUnDocked(this);
  }
  // In the designer the toolbar takes the panel's styler even if the panel was already its current
  // dock.
  if (BeingDesigned(this) && IsDockPanel(AParent))
    if (auto* dock = dynamic_cast<IToolBarStylerSource*>(AParent)) SetToolBarStyler(dock->CurrentToolBarStyler());
}

// ---- Properties ------------------------------------------------------------------

void TAdvCustomToolBar::SetCaption(const String& Value) {
  FCaption = Value;
  SetText(Value);
  Invalidate();
}

void TAdvCustomToolBar::SetCaptionFont(const TFont* Value) {
  FCaptionFont->Assign(Value);
  Invalidate();
}

void TAdvCustomToolBar::SetCaptionHeight(Integer Value) {
  if (FCaptionHeight == Value) return;
  FCaptionHeight = Value;
  // While the caption is hidden the new height is just stored; SetShowCaption places the controls
  // when it appears.
  if (FShowCaption) {
    PositionControls(true);
    Invalidate();
  }
}

void TAdvCustomToolBar::SetCaptionPosition(TCaptionPosition Value) {
  if (FCaptionPosition == Value) return;
  FCaptionPosition = Value;
  if (FShowCaption) {
    PositionControls(true);
    Invalidate();
  }
}

void TAdvCustomToolBar::SetCaptionAlignment(TAlignment Value) {
  if (FCaptionAlignment == Value) return;
  FCaptionAlignment = Value;
  Invalidate();
}

void TAdvCustomToolBar::SetShowCaption(bool Value) {
  if (FShowCaption == Value) return;
  FShowCaption = Value;
  PositionControls(true);
  Invalidate();
}

void TAdvCustomToolBar::SetAntiAlias(TAntiAlias Value) {
  if (FAntiAlias == Value) return;
  FAntiAlias = Value;
  Invalidate();
}

void TAdvCustomToolBar::SetShowRightHandle(bool Value) {
  if (FShowRightHandle == Value) return;
  FShowRightHandle = Value;
  // The end of the toolbar takes 14 pixels with the handle and 4 without. The controls are
  // therefore placed again, and the dock packs its rows because the toolbar's length may have
  // changed.
  FPopupIndicatorWidth = Value ? 14 : 4;
  if (Visible()) {
    PositionControls(true);
    if (FToolBarState == tsDocked && FCurrentDock)
      if (auto* dock = dynamic_cast<IToolBarDockPanel*>(FCurrentDock)) dock->ArrangeToolBars();
    Invalidate();
  }
}

void TAdvCustomToolBar::SetShowOptionIndicator(bool Value) {
  if (FShowOptionIndicator == Value) return;
  FShowOptionIndicator = Value;
  Invalidate();
}

void TAdvCustomToolBar::SetShowPopupIndicator(bool Value) {
  if (FShowPopupIndicator == Value) return;
  FShowPopupIndicator = Value;
  Invalidate();
}

void TAdvCustomToolBar::SetAllowFloating(bool Value) {
  // While the toolbar floats, a request to forbid floating is overridden, and SetLocked below
  // likewise keeps it unlocked.
  FAllowFloating = FToolBarState == tsFloating ? true : Value;
}

void TAdvCustomToolBar::SetLocked(bool Value) { FLocked = FToolBarState == tsFloating ? false : Value; }

void TAdvCustomToolBar::SetAutoArrangeButtons(bool Value) {
  if (FAutoArrangeButtons == Value) return;
  FAutoArrangeButtons = Value;
  // Switching the arranging off copies the present order of the controls into FRUControls,
  // provided that list is kept automatically.
  if (!Value && !BeingLoaded(this) && FAutoRUL) FRUControls->Assign(*FATBControls);
}

void TAdvCustomToolBar::SetAutoPositionControls(bool Value) {
  if (FAutoPositionControls == Value) return;
  // A docked or floating toolbar needs its controls placed automatically, so switching that off is
  // ignored there. SetAutoSize has the same rule.
  if (!Value && (FToolBarState != tsFixed || IsDockPanel(Parent()))) return;
  FAutoPositionControls = Value;
  if (Value)
    PositionControls(true);
  else
    SetAutoSize(false);
}

void TAdvCustomToolBar::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  if (!Value && (FToolBarState != tsFixed || IsDockPanel(Parent()))) return;
  FAutoSize = Value;
  // Limits left over from automatic sizing would go on cutting sizes set by hand.
  if (!Value) FConstraints = TToolBarConstraints{};
  PositionControls(true);
}

void TAdvCustomToolBar::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The link to the old list ends here; Notification clears FImages if the new one is freed.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  // Each AdjustSize can make the toolbar realign. The flag stops AlignControls from reacting to
  // every item, and one placement afterwards covers them together.
  FInternalControlPositioning = true;
  for (Integer i = 0; i < FATBControls->Count(); ++i)
    if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(FATBControls->GetItemsEx(i))) item->AdjustSize();
  FInternalControlPositioning = false;
  PositionControls(true);
  Invalidate();
}

void TAdvCustomToolBar::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
  for (Integer i = 0; i < FATBControls->Count(); ++i)
    if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(FATBControls->GetItemsEx(i))) item->AdjustSize();
  Invalidate();
}

// ---- Updating --------------------------------------------------------------------

void TAdvCustomToolBar::BeginUpdate() {
  // A hidden toolbar is not counted here or in EndUpdate, so its visibility must not change
  // between the two calls.
  if (!Visible()) return;
  ++FUpdateCount;
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

void TAdvCustomToolBar::EndUpdate() {
  if (!Visible()) return;
  if (FUpdateCount > 0) --FUpdateCount;
  // Nested updates end with the outermost call: after two BeginUpdate calls the first EndUpdate
  // returns here.
  if (FUpdateCount != 0) return;
  if (HandleAllocated()) {
    SendMessage(Handle(), WM_SETREDRAW, 1, 0);
    // Changes made while redrawing was off were not painted, so the whole window is marked for
    // painting.
    InvalidateRect(Handle(), nullptr, FALSE);
  }
  PositionControls(true);
  UpdateHiddenControls();
}

// ---- Loading and notifications ---------------------------------------------------

void TAdvCustomToolBar::Loaded() {
  TCustomControl::Loaded();
  // Comes first, since the following steps walk this list.
  BuildControlList();
  // Glow buttons that joined while loading were not measured then; the
  // group is placed from their real sizes.
  if (IsRibbonPage(Parent()) && !BeingDesigned(this))
    for (Integer i = 0; i < FATBControls->Count(); ++i)
      SizeGlowButtonNow(static_cast<TControl*>(FATBControls->GetItemsEx(i)));
  PositionControls(true);
  // Follows the placement because it sorts by the positions the controls have now.
  BuildSequenceList(FSeqControlList.get(), true);
  ApplyStylerToControls();
  FPropertiesLoaded = true;
  LoadPosition();
  CustomizerLoaded();
  if (IsRibbonPage(Parent()) && IsRibbonPager(Parent()->Parent())) {
    // The page and its pager are in place now, so the pager's styler can be found, and the rows
    // below are collected from the final positions.
    SetParentStyler(FParentStyler);
    if (!BeingDesigned(this)) CollectButtonRows();
  }
  if (BeingDesigned(this) && !FParentStyler && FToolBarStyler == FInternalToolBarStyler) SetToolBarStyler(nullptr);
}

void TAdvCustomToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A dock panel that goes leaves no link behind.
  if (AComponent == FCurrentDock) FCurrentDock = nullptr;
  // Both dock links can name the same panel, so each is cleared by its own test.
  if (AComponent == FLastDock) FLastDock = nullptr;
  if (AComponent == FFloatingWindow) FFloatingWindow = nullptr;
  // A child form freed without leaving the window menu's list leaves it now.
  std::erase_if(FMDIChildMenuSL, [AComponent](const auto& e) { return e.second == AComponent; });
  // During the toolbar's own destruction nothing is repainted, no styler is searched for and no
  // menu is undone; dropping the links is enough.
  if (BeingDestroyed(this)) {
    if (AComponent == FToolBarStyler) {
      FToolBarStyler = nullptr;
      FCurrentToolBarStyler = FInternalToolBarStyler;
    }
    return;
  }
  if (AComponent == FImages) {
    FImages = nullptr;
    Invalidate();
  }
  if (AComponent == FDisabledImages) {
    FDisabledImages = nullptr;
    Invalidate();
  }
  if (AComponent == FToolBarStyler) {
    // The styler is on its way out: it must not be taken again.
    FToolBarStyler = nullptr;
    FCurrentToolBarStyler = FInternalToolBarStyler;
    // With the field already cleared, this does not sign off from the dying styler, and the search
    // skips stylers being destroyed.
    SetToolBarStyler(nullptr);
  }
  if (AComponent == FInternalToolBarStyler) {
    FInternalToolBarStyler = nullptr;
    // After this there may be no styler at all, which is why StylerChanged and
    // ApplyStylerToControls test for null.
    if (FCurrentToolBarStyler == AComponent) FCurrentToolBarStyler = nullptr;
  }
  if (AComponent == FOptionWindow) {
    FOptionWindow = nullptr;
    FOptionWindowPanel = nullptr;
  }
  if (AComponent == FOptionMenu) FOptionMenu = nullptr;
  if (AComponent == FMergedMenu) {
    // The merge is undone while FMergedMenu is still set, and the menu buttons below are likewise
    // freed before FMenu is cleared.
    UndoMergeMenu();
    FMergedMenu = nullptr;
  }
  if (AComponent == FMenu) {
    FreeToolBarMenuButtons();
    FMenu = nullptr;
  }
  // The control lists hold plain pointers that are used unchecked, so a freed control must leave
  // them.
  if (auto* c = dynamic_cast<TControl*>(AComponent)) UnregisterControl(c);
}

void TAdvCustomToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  // The toolbar's own placement moves children too; without this test each move would be taken for
  // a change from outside.
  if (FInternalControlPositioning) return;
  // The class library realigns without naming the control that moved: a
  // listed control whose size changed since it was placed is that control.
  if (!AControl && !BeingLoaded(this)) AControl = ResizedSincePlacement();
  if (AControl) ControlBoundsChanged(AControl);
}

void TAdvCustomToolBar::Resize() {
  TCustomControl::Resize();
  if (BeingDesigned(this) && IsRibbonPage(Parent()) && FAutoPositionControls) PositionControls(false);
}


void TAdvCustomToolBar::CMFocusChanged(TMessage& Message) {
  TCustomControl::CMFocusChanged(Message);
  // When the focus lands on the toolbar itself, it is passed to the first child in tab order that
  // can take it, except in a compact window or a minimized ribbon.
  if (reinterpret_cast<TControl*>(Message.LParam) == this && ControlCount() > 0) {
    TWinControl* first = FirstFocusableControl(true);
    TWinControl* pp = Parent() ? Parent()->Parent() : nullptr;
    if (first && first->CanFocus() && !IsCompactWindow(Parent()) && pp && !IsMinimizedRibbonWindow(pp))
      first->SetFocus();
  }
  if (FActive) {
    FActive = false;
    Invalidate();
  }
}

// ---- Control lists ---------------------------------------------------------------

void TAdvCustomToolBar::BuildControlList() {
  std::vector<TControl*> items;
  for (Integer i = 0; i < ControlCount(); ++i) items.push_back(Controls(i));
  const bool ribbon = IsRibbonPage(Parent());
  const bool horz = Horizontal();
  // On a ribbon page controls are listed column by column: 4, 2 then 4, 24 then 60, 2. Elsewhere
  // one coordinate decides, and the stable sort keeps the child order for equal positions.
  std::stable_sort(items.begin(), items.end(), [&](TControl* a, TControl* b) {
    if (ribbon) {
      if (a->Left() != b->Left()) return a->Left() < b->Left();
      return a->Top() < b->Top();
    }
    return horz ? a->Left() < b->Left() : a->Top() < b->Top();
  });
  FATBControls->Clear();
  for (TControl* c : items) FATBControls->Add(c);
  if (FAutoRUL) FRUControls->Assign(*FATBControls);
}

void TAdvCustomToolBar::BuildSequenceList(TDbgList* List, bool VisibleOnly) {
  // Unlike BuildControlList, this breaks ties by the second coordinate and can leave out hidden
  // controls. It reads the children directly, not FATBControls.
  if (!List) return;
  std::vector<TControl*> items;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (!VisibleOnly || Controls(i)->Visible()) items.push_back(Controls(i));
  const bool horz = Horizontal();
  std::stable_sort(items.begin(), items.end(), [&](TControl* a, TControl* b) {
    if (horz) {
      if (a->Left() != b->Left()) return a->Left() < b->Left();
      return a->Top() < b->Top();
    }
    if (a->Top() != b->Top()) return a->Top() < b->Top();
    return a->Left() < b->Left();
  });
  List->Clear();
  for (TControl* c : items) List->Add(c);
}

void TAdvCustomToolBar::CollectButtonRows() {
  if (!IsRibbonPage(Parent())) return;
  TWinControl* pp = Parent()->Parent();
  if (!IsRibbonPager(pp) && !IsMinimizedRibbonWindow(pp)) return;
  // -100 marks a free slot.
  for (auto& r : FButtonRows) r = -100;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    // Hidden controls and those placed above the top edge do not form a row.
    if (!c->Visible() || c->Top() < 0) continue;
    bool near = false;
    // Tops up to 4 pixels apart count as one row: 2, 5, 24 and 46 give 2, 24 and 46. A new row
    // that finds no free slot is dropped.
    for (Integer r : FButtonRows)
      if (r != -100 && std::abs(r - c->Top()) <= 4) near = true;
    if (near) continue;
    for (auto& r : FButtonRows)
      if (r == -100) {
        r = c->Top();
        break;
      }
  }
  // Puts neighbouring rows in order from the top, so 24, 2 becomes 2, 24. A free slot fails the
  // test for more than 0 and stays where it is.
  if (FButtonRows[1] < FButtonRows[0] && FButtonRows[1] > 0) std::swap(FButtonRows[0], FButtonRows[1]);
  if (FButtonRows[2] < FButtonRows[1] && FButtonRows[2] > 0 && FButtonRows[1] > 0)
    std::swap(FButtonRows[1], FButtonRows[2]);
}

Integer TAdvCustomToolBar::GetToolBarIndex() const {
  if (!IsRibbonPage(Parent())) return -1;
  auto* page = dynamic_cast<IToolBarRibbonPage*>(Parent());
  return page ? page->IndexOfToolBar(this) : -1;
}

void TAdvCustomToolBar::SetToolBarIndex(Integer Value) {
  if (!IsRibbonPage(Parent())) return;
  auto* page = dynamic_cast<IToolBarRibbonPage*>(Parent());
  if (!page) return;
  // With four toolbars 9 becomes 3 and -2 becomes 0. The inner max keeps the upper bound from
  // falling below 0 on an empty page, which std::clamp does not allow.
  Value = std::clamp(Value, 0, std::max(0, page->ToolBarCount() - 1));
  const Integer current = page->IndexOfToolBar(this);
  if (current >= 0 && current != Value) {
    page->MoveToolBar(current, Value);
    page->PositionToolBars();
  }
  // Read again because the move may have changed it; the tab order then follows the position on
  // the page.
  const Integer index = page->IndexOfToolBar(this);
  if (index >= 0) SetTabOrder(index);
}

namespace {
bool Focusable(TControl* c, bool CanFocusOnly) {
  auto* w = dynamic_cast<TWinControl*>(c);
  // Controls without a window cannot hold the focus. Hint windows, compact windows and nested
  // toolbars are passed over although they have one.
  if (!w || dynamic_cast<THintWindow*>(w) || IsCompactWindow(w) || dynamic_cast<TAdvCustomToolBar*>(w)) return false;
  return !CanFocusOnly || w->CanFocus();
}
}  // namespace

TWinControl* TAdvCustomToolBar::FirstFocusableControl(bool CanFocusOnly) const {
  std::vector<TWinControl*> order;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Controls(i))) order.push_back(w);
  // Children come in creation or stacking order, not tab order, so they are sorted first; equal
  // tab orders keep their sequence.
  std::stable_sort(order.begin(), order.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TWinControl* w : order)
    if (Focusable(w, CanFocusOnly)) return w;
  return nullptr;
}

TWinControl* TAdvCustomToolBar::LastFocusableControl(bool CanFocusOnly) const {
  std::vector<TWinControl*> order;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Controls(i))) order.push_back(w);
  std::stable_sort(order.begin(), order.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  // Same order as in FirstFocusableControl, walked from the end.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (Focusable(*it, CanFocusOnly)) return *it;
  return nullptr;
}

Integer TAdvCustomToolBar::ShrinkableLength() const {
  // The room left down to the minimum along the toolbar's direction: a width of 200 with a minimum
  // of 60 gives 140.
  return Horizontal() ? Width() - FConstraints.MinWidth : Height() - FConstraints.MinHeight;
}

Integer TAdvCustomToolBar::GrowableLength() const {
  // The counterpart up to the maximum: a width of 200 with a maximum of 260 gives 60, and a
  // toolbar already at its maximum gives 0.
  return Horizontal() ? FConstraints.MaxWidth - Width() : FConstraints.MaxHeight - Height();
}
