// How a toolbar places its controls, sizes itself to them, hides the least
// recently used ones when it is too short and brings them back.
#include <algorithm>

#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarGlow.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {
bool BeingLoaded(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
bool IsSeparator(const TComponent* C) { return dynamic_cast<const TAdvToolBarSeparator*>(C) != nullptr; }
// The cast is unchecked, so the list handed in must hold nothing but controls.
TControl* At(const TDbgList* L, Integer i) { return static_cast<TControl*>(L->GetItemsEx(i)); }

// An ordinal "LabelMargin" the control publishes, else 0.
Integer LabelMarginOf(const TControl* C) {
  const TPropInfo* info = GetPropInfo(C, u"LabelMargin");
  if (!info || (info->Kind != pkInteger)) return 0;
  // StrToInt throws when the property's text is not a number. The margin then counts as 0, so one
  // odd control cannot stop the layout of the rest.
  try {
    return StrToInt(info->GetValue(C));
  } catch (const EConvertError&) {
    return 0;
  }
}
}  // namespace

// ---- Queries ---------------------------------------------------------------------

bool TAdvCustomToolBar::OnRibbonParent() const { return IsRibbonPage(Parent()) || IsCompactWindow(Parent()); }

// Start of the first control along the toolbar's length. A docked toolbar with a grip 7 wide
// starts at 9; floating, ribbon or gripless toolbars keep only the margin of 2.
Integer TAdvCustomToolBar::GripOffset() const {
  if (DragGripStyle() == dsNone || FToolBarState == tsFloating || OnRibbonParent()) return 2;
  return FDragGripWidth + 2;
}

// Offset across the toolbar's length: PositionControls uses it as Top when horizontal and as Left
// when vertical. A floating toolbar makes room for the caption whatever FShowCaption says.
Integer TAdvCustomToolBar::CaptionOffset() const {
  if (FToolBarState == tsFloating) return FCaptionHeight + 2;
  return FShowCaption && FCaptionPosition == cpTop ? FCaptionHeight + 2 : 2;
}

Integer TAdvCustomToolBar::HandleLength() const { return FShowPopupIndicator ? FPopupIndicatorWidth : 0; }

TControl* TAdvCustomToolBar::GetToolBarControls(Integer Index) const {
  if (Index < 0 || Index >= FATBControls->Count()) return nullptr;
  return At(FATBControls.get(), Index);
}

// ---- Registration ----------------------------------------------------------------

void TAdvCustomToolBar::CMControlChange(TMessage& Message) {
  TCustomControl::CMControlChange(Message);
  auto* c = reinterpret_cast<TControl*>(Message.WParam);
  // Done before the early return below, so the hint pointer is dropped even when the toolbar is
  // only reparenting the control itself.
  if (!Message.LParam && c == FHintCtrl) FHintCtrl = nullptr;
  // While FInternalControlUpdation is set the toolbar is moving one of its own controls between
  // parents, and the control must keep its place in the lists.
  if (!c || IsOptionSelectorWindow(c) || IsCompactWindow(c) || FInternalControlUpdation) return;
  if (Message.LParam)
    RegisterControl(c);
  else
    UnregisterControl(c);
}

// Moves a control to another parent without CMControlChange registering or unregistering it. The
// earlier flag value is put back, also after an exception, so a call nested in another internal
// move does not end the outer one's protection.
void TAdvCustomToolBar::ReparentKeepingRegistration(TControl* AControl, TWinControl* NewParent) {
  const bool saved = FInternalControlUpdation;
  FInternalControlUpdation = true;
  try {
    AControl->SetParent(NewParent);
  } catch (...) {
    FInternalControlUpdation = saved;
    throw;
  }
  FInternalControlUpdation = saved;
}

void TAdvCustomToolBar::RegisterControl(TControl* AControl) {
  if (!AControl) return;
  if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(AControl)) {
    item->FAdvToolBar = this;
    item->SetPosition(FPosition);
    if (!BeingLoaded(this) && !BeingDesigned(this)) item->AdjustSize();
  }
  if (auto* glow = dynamic_cast<TAdvCustomGlowButton*>(AControl)) {
    TWinControl* page = IsRibbonPage(Parent()) ? Parent() : nullptr;
    auto* pager = page ? dynamic_cast<IToolBarPager*>(page->Parent()) : nullptr;
    if (FCurrentToolBarStyler) {
      // Colour tones take precedence only when the pager asks for them and a tone set exists;
      // otherwise the button takes its look from the styler.
      if (pager && pager->UsesColorTones() && !IsEmptyTones(MetroTones()))
        glow->SetColorTones(MetroTones());
      else
        ApplyStylerToGlowButton(glow, FCurrentToolBarStyler, FCompact);
    }
    if (page && !BeingDesigned(this)) {
      HookGlowButton(glow);
      // The group is fitted from the buttons' real sizes.
      if (!BeingLoaded(this)) SizeGlowButtonNow(glow);
    }
  }
  // A control that is already listed is only reordered, so registering it twice does not duplicate
  // it.
  const Integer index = FATBControls->IndexOf(AControl);
  if (index < 0)
    FATBControls->Insert(IndexForPosition(-1, AControl->Left(), AControl->Top()), AControl);
  else
    ReorderByPosition(index, AControl->Left(), AControl->Top());
  // New controls join at the tail of FRUControls, the end from which UpdateHiddenControls picks,
  // so an unused newcomer is hidden before controls that ControlUsed has moved to the front.
  if (FAutoRUL && FRUControls->IndexOf(AControl) < 0) FRUControls->Add(AControl);
  // The lists keep plain pointers, so the toolbar asks to be notified when the control is
  // destroyed.
  AControl->FreeNotification(this);
  PositionControls(true);
}

void TAdvCustomToolBar::UnregisterControl(TControl* AControl) {
  if (!FATBControls || FATBControls->IndexOf(AControl) < 0) return;
  if (auto* button = dynamic_cast<TAdvCustomToolBarButton*>(AControl)) button->FAdvToolBar = nullptr;
  FATBControls->Remove(AControl);
  if (FAutoRUL) {
    FRUControls->Remove(AControl);
    FLUHidedControls->Remove(AControl);
  }
  PositionControls(true);
}

// Finds the slot for a position: the first other control that starts at or beyond it, along X or Y
// depending on orientation. With Lefts of 2, 30 and 58, an X of 40 gives slot 2. Index is the
// control being moved and is skipped; -1 stands for one not yet listed.
Integer TAdvCustomToolBar::IndexForPosition(Integer Index, Integer X, Integer Y) const {
  if (Index >= 0 && FATBControls->Count() <= 1) return Index;
  // A zero coordinate counts as not placed, which sends the control to the end.
  if (X == 0 || Y == 0) return FATBControls->Count();
  const bool horz = Horizontal();
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    if (i == Index) continue;
    TControl* c = At(FATBControls.get(), i);
    if ((horz ? c->Left() : c->Top()) >= (horz ? X : Y)) return i;
  }
  return FATBControls->Count();
}

Integer TAdvCustomToolBar::ReorderByPosition(Integer Index, Integer X, Integer Y) {
  Integer slot = IndexForPosition(Index, X, Y);
  // The slot was counted with the control still in its old place. Taking it out shifts later
  // entries down by one: moving entry 0 to just before entry 2 gives slot 2, which becomes 1.
  if (slot > Index) --slot;
  slot = std::clamp(slot, 0, FATBControls->Count() - 1);
  if (slot != Index) FATBControls->Move(Index, slot);
  return slot;
}

// SetParent sends CMControlChange, which registers the control at a place taken from its
// coordinates. The index is therefore looked up afterwards and the control moved to the end.
// Returns its final index, or -1 if it was refused or not registered.
Integer TAdvCustomToolBar::AddToolBarControl(TControl* AControl) {
  if (!AControl || FATBControls->IndexOf(AControl) >= 0 || AControl->Parent() == this) return -1;
  AControl->SetParent(this);
  const Integer index = FATBControls->IndexOf(AControl);
  if (index < 0) return -1;
  MoveToolBarControl(index, FATBControls->Count() - 1);
  return FATBControls->Count() - 1;
}

void TAdvCustomToolBar::InsertToolBarControl(Integer Index, TControl* AControl) {
  if (!AControl || FATBControls->IndexOf(AControl) >= 0 || AControl->Parent() == this) return;
  const Integer from = AddToolBarControl(AControl);
  // An Index out of range is refused by MoveToolBarControl, which leaves the control at the end.
  if (from >= 0) MoveToolBarControl(from, Index);
}

void TAdvCustomToolBar::MoveToolBarControl(Integer FromIndex, Integer ToIndex) {
  const Integer n = FATBControls->Count();
  if (FromIndex < 0 || FromIndex >= n || ToIndex < 0 || ToIndex >= n || FromIndex == ToIndex) return;
  TControl* c = At(FATBControls.get(), FromIndex);
  FRUControls->Remove(c);
  FLUHidedControls->Remove(c);
  FATBControls->Move(FromIndex, ToIndex);
  PositionControls(true);
  // Must follow PositionControls, because hiding is decided from where the last shown control now
  // ends.
  UpdateHiddenControls();
}

void TAdvCustomToolBar::EnableAllControls(bool Value) {
  if (BeingDesigned(this)) return;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    TControl* c = At(FATBControls.get(), i);
    if (c->Visible() && !IsSeparator(c)) c->SetEnabled(Value);
  }
}

void TAdvCustomToolBar::MoveUpInRUList(TControl* AControl) {
  ControlUsed(AControl);
  UpdateHiddenControls();
}

void TAdvCustomToolBar::AdjustButtonSizes(bool MenuButtonsOnly) {
  for (Integer i = 0; i < FATBControls->Count(); ++i)
    if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(FATBControls->GetItemsEx(i)))
      if (!MenuButtonsOnly || b->IsMenuButton()) b->AdjustSize();
}

// Reacts to a control whose bounds changed: lays the toolbar out again, rechecks what fits, and
// lets the dock rearrange its rows when the toolbar may not change its bounds freely.
void TAdvCustomToolBar::ControlBoundsChanged(TControl* AControl) {
  const Integer index = FATBControls->IndexOf(AControl);
  if (index < 0) return;
  const bool quiet = BeingDesigned(this) || BeingLoaded(this);
  // Only while designing or loading does a control's position decide its order; at run time the
  // order stays and the position follows from it.
  if (quiet) ReorderByPosition(index, AControl->Left(), AControl->Top());
  const bool dockedInPanel = FToolBarState == tsDocked && FCurrentDock;
  // Makes AutoSizeToControls clear FAllowBoundChange while it sets the new bounds. It has to be
  // reset below, or later unrelated layouts would run in the same mode.
  if (!quiet && dockedInPanel) FDoCheckBoundChange = true;
  PositionControls(true);
  UpdateHiddenControls();
  FDoCheckBoundChange = false;
  if (!quiet && dockedInPanel && !FAllowBoundChange)
    if (auto* dock = dynamic_cast<IToolBarDockPanel*>(FCurrentDock)) dock->ArrangeChangedRows();
}

// ---- Positioning -----------------------------------------------------------------

void TAdvCustomToolBar::PositionControls(bool UpdateSize) {
  // Layout is put off while loading or inside an update block; whoever ends that state has to ask
  // for it again.
  if (BeingLoaded(this) || FUpdateCount > 0 || !FATBControls) return;
  if (FToolBarState == tsFixed && !FAutoPositionControls) return;
  // Marks the moves below as the toolbar's own. Both the floating and the docked path clear it
  // through EndControlPositioning.
  FInternalControlPositioning = true;
  const bool design = BeingDesigned(this);
  // Parks a control 2 pixels beyond the toolbar's edge instead of changing Visible, so that
  // property still tells whether the control is wanted at all.
  auto outOfView = [&](TControl* c, bool horz) {
    if (horz)
      c->SetTop(Height() + 2);
    else
      c->SetLeft(Width() + 2);
  };
  const Integer n = FATBControls->Count();
  if (FToolBarState == tsFloating) {
    // With several rows the wrapping depends on Width, so the size has to be settled before
    // placing. With a single row it is the reverse: the width follows from the placed controls,
    // and sizing comes last.
    if (FFloatingRows != 1 && UpdateSize) {
      FInternalControlPositioning = false;
      AutoSizeToControls();
      FInternalControlPositioning = true;
    }
    Integer x = 2, y = FCaptionHeight + 2;
    for (Integer i = 0; i < n; ++i) {
      TControl* c = At(FATBControls.get(), i);
      if (!c->Visible()) {
        c->SetTop(Height() + 2);
        continue;
      }
      // Wraps when the rest of the row, less the margin of 2, is too short. At width 100 and x 62
      // there are 36 left, so a control 40 wide starts the next row, FSizeAtDock lower.
      if (FFloatingRows != 1 && Width() - x - 2 < c->Width()) {
        x = 2;
        y += FSizeAtDock;
      }
      c->SetBounds(x, y, c->Width(), c->Height());
      x += c->Width();
    }
    EndControlPositioning();
    if (FFloatingRows == 1 && UpdateSize) AutoSizeToControls();
    return;
  }
  if (Horizontal() && OnRibbonParent()) {
    Integer x = GripOffset();
    const Integer y0 = CaptionOffset();
    Integer columnX = x, columnWidth = 0, nextY = y0, inColumn = 0;
    for (Integer i = 0; i < n; ++i) {
      TControl* c = At(FATBControls.get(), i);
      if (!c->Visible() && !design) {
        outOfView(c, true);
        continue;
      }
      // Small glow buttons stack in columns of up to three; other controls take a column of their
      // own at full height.
      if (IsSmallGlowButton(c)) {
        if (inColumn == 0) {
          columnX = x;
          columnWidth = 0;
        }
        c->SetBounds(columnX, nextY, c->Width(), c->Height());
        // Keeps x at the right edge of the widest button in the column. Widths of 40, 60 and 50
        // move x on by 40, 20 and 0, so the next column starts 60 further.
        if (c->Width() > columnWidth) {
          x += c->Width() - columnWidth;
          columnWidth = c->Width();
        }
        if (++inColumn == 3) {
          inColumn = 0;
          nextY = y0;
        } else {
          nextY += c->Height();
        }
      } else {
        // Leaves space to the left of the control for the label margin it publishes.
        if (!IsGlowButton(c)) x += LabelMarginOf(c);
        c->SetBounds(x, y0, c->Width(), c->Height());
        x += c->Width();
        // A full-height control closes the current column even if it held fewer than three
        // buttons, so the next small button starts again at the top.
        inColumn = 0;
        nextY = y0;
      }
    }
  } else if (Horizontal()) {
    Integer x = GripOffset();
    const Integer y0 = CaptionOffset();
    for (Integer i = 0; i < n; ++i) {
      TControl* c = At(FATBControls.get(), i);
      const bool hidden = IsHidden(c);
      if (c->Visible() && !hidden) {
        c->SetBounds(x, y0, c->Width(), c->Height());
        x += c->Width();
      } else if ((hidden && c->Parent() == this) || (!c->Visible() && !design)) {
        // A hidden but Visible control that sits in another parent is left alone, because its
        // coordinates there have nothing to do with this toolbar.
        outOfView(c, true);
      }
    }
  } else {
    Integer y = GripOffset();
    const Integer x0 = CaptionOffset();
    for (Integer i = 0; i < n; ++i) {
      TControl* c = At(FATBControls.get(), i);
      const bool hidden = IsHidden(c);
      if (c->Visible() && !hidden) {
        c->SetBounds(x0, y, c->Width(), c->Height());
        y += c->Height();
      } else if ((hidden && c->Parent() == this) || (!c->Visible() && !design)) {
        outOfView(c, false);
      }
    }
  }
  EndControlPositioning();
  // UpdateHiddenControls passes false here: it fits the controls to the present length, and
  // resizing at that point would undo the length it worked with.
  if (UpdateSize) AutoSizeToControls();
}

// Closes a layout pass by recording each control's size in list order, for ResizedSincePlacement
// to compare with.
void TAdvCustomToolBar::EndControlPositioning() {
  FPlacedBounds.clear();
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    TControl* c = At(FATBControls.get(), i);
    // Only the size matters, so the rectangle starts at 0,0 and its Right and Bottom are the width
    // and height.
    FPlacedBounds.push_back(Rect(0, 0, c->Width(), c->Height()));
  }
  FInternalControlPositioning = false;
}

// Returns the first control whose size no longer matches the last layout, or null. The loop stops
// at the shorter of the two lists, since controls may have been added or removed since then.
TControl* TAdvCustomToolBar::ResizedSincePlacement() const {
  if (!FATBControls) return nullptr;
  const Integer n = FATBControls->Count();
  for (Integer i = 0; i < n && i < Integer(FPlacedBounds.size()); ++i) {
    TControl* c = At(FATBControls.get(), i);
    const TRect& r = FPlacedBounds[size_t(i)];
    if (c->Width() != r.Right || c->Height() != r.Bottom) return c;
  }
  return nullptr;
}

// ---- Automatic size --------------------------------------------------------------

void TAdvCustomToolBar::AutoSizeToControls() {
  const bool design = BeingDesigned(this);
  const Integer n = FATBControls->Count();
  if (FToolBarState == tsFloating) {
    // Limits worked out for the docked state must not hold back the floating size.
    FConstraints = TToolBarConstraints{};
    if (FFloatingRows == 1) {
      Integer right = 0;
      for (Integer i = 0; i < n; ++i) {
        TControl* c = At(FATBControls.get(), i);
        // Controls stand in a single row in list order, so the last visible one leaves the row's
        // right edge here.
        if (c->Visible()) right = c->Left() + c->Width();
      }
      SetBounds(Left(), Top(), std::max(FMinLength, right + 2), FSizeAtDock + FCaptionHeight);
    } else {
      Integer h = 0, w = 0;
      FloatingSize(h, w);
      SetBounds(Left(), Top(), w, h);
    }
    // A visible floating window fits itself to the toolbar.
    if (Parent() && Parent()->Visible())
      if (auto* window = dynamic_cast<IToolBarFloatingWindow*>(Parent())) window->SetWindowSize();
    return;
  }
  const bool horz = Horizontal();
  auto lengthOf = [&](const TControl* c) { return horz ? c->Width() : c->Height(); };
  auto endOf = [&](const TControl* c) { return horz ? c->Left() + c->Width() : c->Top() + c->Height(); };
  // Three measures follow: S is the length up to the last shown control, M the length with all
  // visible controls including those hidden for lack of room, and T the thickness across.
  Integer S = FMinLength;
  if (n > 0) {
    Integer last = -1;
    for (Integer i = n - 1; i >= 0; --i) {
      TControl* c = At(FATBControls.get(), i);
      if (!IsHidden(c) && (c->Visible() || design)) {
        last = i;
        break;
      }
    }
    if (last < 0) {
      S = 15;
    } else if (horz && OnRibbonParent()) {
      // The last column: up to three stacked small glow buttons.
      S = endOf(At(FATBControls.get(), last));
      // A button higher in the last column may be wider than the last one, so up to two more are
      // checked. Stepping back into the previous column does no harm, as its edges lie further
      // left.
      if (IsSmallGlowButton(At(FATBControls.get(), last)))
        for (Integer i = last - 1, k = 1; i >= 0 && k < 3; --i) {
          TControl* c = At(FATBControls.get(), i);
          if (!c->Visible() && !design) continue;
          if (!IsSmallGlowButton(c)) break;
          S = std::max(S, endOf(c));
          ++k;
        }
    } else {
      S = endOf(At(FATBControls.get(), last));
    }
    S += HandleLength();
  }
  Integer M = GripOffset();
  // The thickness never starts below 26. Separators do not count towards it, and other controls
  // add 4 for margins, so a control 30 high gives 34.
  Integer T = 26;
  bool anyVisible = false;
  for (Integer i = 0; i < n; ++i) {
    TControl* c = At(FATBControls.get(), i);
    if (!c->Visible()) continue;
    anyVisible = true;
    M += lengthOf(c);
    if (!IsSeparator(c)) T = std::max(T, (horz ? c->Height() : c->Width()) + 4);
  }
  M += HandleLength();
  // Ribbon controls stack in columns, so the sum of their widths would be too long and S is used.
  // Elsewhere M is kept at least as large as S.
  M = horz && OnRibbonParent() ? S : std::max(M, S);
  if (FShowCaption) T += FCaptionHeight;
  // The clone in a collapsed group's popup stands as high as the group did
  // on its page: its small buttons keep their stacked rows and the caption
  // band stays below them. Measured by the single buttons it would shrink.
  if (horz && IsCompactWindow(Parent()) && FSelfClone && FSelfClone->FCompact && IsRibbonPage(FSelfClone->Parent()))
    T = std::max(T, FSelfClone->Height());
  // A toolbar with nothing to show gives up its length entirely, so its neighbours can close up.
  if (!Visible() || (IsRibbonPage(Parent()) && !anyVisible && FHideOnEmpty && !design)) S = M = 0;
  FMaxLength = M;
  if (horz) {
    if (FFullSize || !FAutoSize) return;
    FConstraints.MinHeight = 0;
    FConstraints.MaxHeight = 0;
    // A toolbar whose content is shorter than FMinLength may be as short as its content.
    FConstraints.MinWidth = std::min(FMinLength, S);
    Integer w = Width();
    if (FDoCheckBoundChange && FConstraints.MaxWidth != M && M < w && w != S) w = S;
    FConstraints.MaxWidth = M;
    const bool saved = FAllowBoundChange;
    // A change started by ControlBoundsChanged in a dock runs with this off, which leaves the row
    // arrangement to the dock. The old value returns right after SetBounds.
    FAllowBoundChange = !FDoCheckBoundChange;
    // A width between S and M is kept, so a docked toolbar holds the length it was given. With S
    // 120 and M 200, 150 stays, while 90 and 230 both become 120.
    if (w < S || (w > S && w > M)) w = S;
    SetBounds(Left(), Top(), w, T);
    FAllowBoundChange = saved;
  } else {
    if (FFullSize) return;
    if (FAutoSize) {
      // The vertical case mirrors the one above: height is the length and T becomes the width.
      FConstraints.MinWidth = 0;
      FConstraints.MaxWidth = 0;
      FConstraints.MinHeight = std::min(FMinLength, S);
      FConstraints.MaxHeight = M;
      Integer h = Height();
      if (h < S || (h > S && h > M)) h = S;
      SetBounds(Left(), Top(), T, h);
    }
  }
}

// ---- Hidden controls -------------------------------------------------------------

// The group of the control at Index runs to the nearest separator on either
// side, shown or hidden: a group whose separator went with it must find that
// separator again to bring it back. Answers whether another control of the
// group is shown, and gives the group's separator before it (else the one
// after it).
bool TAdvCustomToolBar::GroupHasShownControl(Integer Index, TControl*& Separator) const {
  bool otherShown = false;
  TControl* before = nullptr;
  TControl* after = nullptr;
  for (Integer i = Index - 1; i >= 0; --i) {
    TControl* c = At(FATBControls.get(), i);
    if (IsSeparator(c)) {
      before = c;
      break;
    }
    // The scan goes on after a shown control is found, because the separator still has to be
    // reached.
    if (!IsHidden(c) && c->Visible()) otherShown = true;
  }
  for (Integer i = Index + 1; i < FATBControls->Count(); ++i) {
    TControl* c = At(FATBControls.get(), i);
    if (IsSeparator(c)) {
      after = c;
      break;
    }
    if (!IsHidden(c) && c->Visible()) otherShown = true;
  }
  Separator = before ? before : after;
  return otherShown;
}

void TAdvCustomToolBar::UpdateHiddenControls() {
  // Only docked toolbars hide controls. FUpdatingControls is set while a control is being
  // reparented and stops this method from re-entering halfway through its own changes.
  if (FToolBarState != tsDocked || FUpdateCount >= 1 || FUpdatingControls) return;
  if (FFullSize) {
    RestoreAllHiddenControls();
    return;
  }
  const bool horz = Horizontal();
  const Integer length = horz ? Width() : Height();
  auto lengthOf = [&](const TControl* c) { return horz ? c->Width() : c->Height(); };
  auto endOf = [&](const TControl* c) { return horz ? c->Left() + c->Width() : c->Top() + c->Height(); };
  const Integer n = FATBControls->Count();
  // Takes a control off the hidden list and back into the toolbar. Both flags are up during
  // SetParent, so the move neither registers the control again nor starts another round of hiding.
  auto comeBack = [&](TControl* c) {
    if (c->Parent() != this) {
      FInternalControlUpdation = true;
      FUpdatingControls = true;
      c->SetParent(this);
      FInternalControlUpdation = false;
      FUpdatingControls = false;
    }
    FLUHidedControls->Remove(c);
  };
  auto groupOf = [this](Integer index, TControl*& separator) { return GroupHasShownControl(index, separator); };
  // Step 2: the last shown control follows a hidden separator before it.
  for (Integer i = n - 1; i >= 0; --i) {
    TControl* c = At(FATBControls.get(), i);
    if (IsHidden(c) || !c->Visible() || IsSeparator(c)) continue;
    for (Integer j = i - 1; j >= 0; --j)
      if (IsSeparator(At(FATBControls.get(), j))) {
        if (IsHidden(At(FATBControls.get(), j))) FLUHidedControls->Add(c);
        // Only the nearest separator before the control decides, since that one opens its group.
        break;
      }
    break;
  }
  TControl* E = nullptr;
  for (Integer i = n - 1; i >= 0 && !E; --i) {
    TControl* c = At(FATBControls.get(), i);
    if (!IsHidden(c) && c->Visible()) E = c;
  }
  if (!E) {
    if (FLUHidedControls->Count() > 0) {
      // With nothing shown there is no end to measure from, so the free room is the whole length
      // less the popup indicator and the grip.
      Integer F = length - FPopupIndicatorWidth;
      if (DragGripStyle() != dsNone && !OnRibbonParent()) F -= FDragGripWidth;
      while (F > 0 && FLUHidedControls->Count() > 0) {
        TControl* c = At(FLUHidedControls.get(), FLUHidedControls->Count() - 1);
        // Stops at the first control that does not fit instead of trying smaller ones, so controls
        // return in the reverse of the order they were hidden.
        if (lengthOf(c) > F) break;
        comeBack(c);
        F -= lengthOf(c);
      }
    }
  } else if (endOf(E) >= length - FPopupIndicatorWidth) {
    // X is the length still to be freed. If the last control ends at 205, the indicator takes 12
    // and the toolbar is 200 long, X is 17; hiding one control 20 wide brings it to -3 and ends
    // the loop.
    Integer X = endOf(E) + FPopupIndicatorWidth - length;
    while (X > 0) {
      TControl* candidate = nullptr;
      // The tail of FRUControls holds the control used longest ago. Separators are passed over, as
      // they go only together with their group.
      for (Integer i = FRUControls->Count() - 1; i >= 0; --i) {
        TControl* c = At(FRUControls.get(), i);
        if (!IsHidden(c) && !IsSeparator(c) && c->Visible()) {
          candidate = c;
          break;
        }
      }
      if (!candidate) break;
      FLUHidedControls->Add(candidate);
      X -= lengthOf(candidate);
      TControl* separator = nullptr;
      const Integer index = FATBControls->IndexOf(candidate);
      // When the candidate was the last one shown in its group, the separator goes too. The
      // groupOf call must come before the separator tests, because it fills in that pointer.
      if (index >= 0 && !groupOf(index, separator) && separator && !IsHidden(separator)) {
        FLUHidedControls->Add(separator);
        X -= lengthOf(separator);
      }
    }
  } else if (FLUHidedControls->Count() > 0) {
    // Free room after the last shown control. It is counted down by hand in the loop, since
    // positions are not updated until the final PositionControls.
    Integer F = length - FPopupIndicatorWidth - endOf(E);
    while (F > 0) {
      TControl* c = nullptr;
      for (Integer i = FLUHidedControls->Count() - 1; i >= 0; --i)
        if (!IsSeparator(At(FLUHidedControls.get(), i))) {
          c = At(FLUHidedControls.get(), i);
          break;
        }
      if (!c || F < lengthOf(c)) break;
      TControl* separator = nullptr;
      const Integer index = FATBControls->IndexOf(c);
      const bool otherShown = index >= 0 && groupOf(index, separator);
      if (!otherShown && separator && IsHidden(separator)) {
        // The separator and the first control of its group come back together or not at all, so no
        // separator is left standing alone.
        if (F < lengthOf(c) + lengthOf(separator)) break;
        comeBack(separator);
        comeBack(c);
        F -= lengthOf(c) + lengthOf(separator);
      } else {
        comeBack(c);
        F -= lengthOf(c);
      }
    }
  }
  PositionControls(false);
}

// Marks a control as just used: it moves to the front of FRUControls, so it will be the last to be
// hidden, and returns from the hidden list together with its group's separator if needed.
void TAdvCustomToolBar::ControlUsed(TControl* AControl) {
  if (FATBControls->IndexOf(AControl) < 0) return;
  if (FAutoArrangeButtons) {
    FRUControls->Remove(AControl);
    FRUControls->Insert(0, AControl);
    if (IsHidden(AControl) && !IsSeparator(AControl)) {
      TControl* separator = nullptr;
      const bool otherShown = GroupHasShownControl(FATBControls->IndexOf(AControl), separator);
      if (!otherShown && separator && IsHidden(separator)) {
        if (!BeingDesigned(this) && !BeingLoaded(this) && separator->Parent() != this) {
          FInternalControlUpdation = true;
          separator->SetParent(this);
          FInternalControlUpdation = false;
        }
        FLUHidedControls->Remove(separator);
      }
    }
    FLUHidedControls->Remove(AControl);
    if (AControl->Parent() != this) {
      FInternalControlUpdation = true;
      FUpdatingControls = true;
      AControl->SetParent(this);
      FInternalControlUpdation = false;
      FUpdatingControls = false;
    }
  }
  HideOptionWindow();
  // The control was brought back without checking for room. This call pushes out the least
  // recently used ones if the toolbar is now too long.
  UpdateHiddenControls();
}

void TAdvCustomToolBar::RestoreAllHiddenControls() {
  for (Integer i = 0; i < FLUHidedControls->Count(); ++i) {
    TControl* c = At(FLUHidedControls.get(), i);
    if (c->Parent() != this && !BeingDesigned(this) && !BeingLoaded(this)) {
      FInternalControlUpdation = true;
      FUpdatingControls = true;
      c->SetParent(this);
      FInternalControlUpdation = false;
      FUpdatingControls = false;
    }
  }
  // Cleared only after the loop, so the indexes stay valid while the controls are being
  // reparented.
  FLUHidedControls->Clear();
}

// Repeats UpdateHiddenControls until nothing more fits, measuring afresh from the new positions
// each time. It measures Left and Width, so it expects a horizontal toolbar.
void TAdvCustomToolBar::RestoreHiddenWhileRoom() {
  for (;;) {
    TControl* E = nullptr;
    for (Integer i = FATBControls->Count() - 1; i >= 0 && !E; --i) {
      TControl* c = At(FATBControls.get(), i);
      if (c->Visible() && !IsHidden(c)) E = c;
    }
    const Integer F = Width() - FPopupIndicatorWidth - (E ? E->Left() + E->Width() : 0);
    TControl* next = nullptr;
    for (Integer i = FLUHidedControls->Count() - 1; i >= 0 && !next; --i)
      if (!IsSeparator(At(FLUHidedControls.get(), i))) next = At(FLUHidedControls.get(), i);
    if (F <= 0 || !next || F < next->Width()) return;
    const Integer before = FLUHidedControls->Count();
    UpdateHiddenControls();
    // Without this check the loop could run forever, for example when a control would fit but not
    // together with its separator, or when the toolbar is not docked and UpdateHiddenControls
    // returns at once.
    if (FLUHidedControls->Count() == before) return;
  }
}

// ---- Showing and visibility ------------------------------------------------------

void TAdvCustomToolBar::CMShowingChanged(TMessage& Message) {
  TCustomControl::CMShowingChanged(Message);
  if (FFirstShowing && Showing()) {
    // Cleared whatever the parent is, so the extra layout can happen only at the first showing.
    FFirstShowing = false;
    if (IsRibbonPage(Parent())) PositionControls(true);
  }
}

// The dock hears of an appearing toolbar before the inherited handling and of a disappearing one
// after it; the told flag keeps it from being notified twice.
void TAdvCustomToolBar::CMVisibleChanged(TMessage& Message) {
  auto* dock = dynamic_cast<IToolBarDockPanel*>(FCurrentDock);
  const bool dockedInPanel = FToolBarState == tsDocked && dock && !BeingDesigned(this);
  bool told = false;
  if (dockedInPanel && Visible()) {
    dock->ToolBarVisibilityChanged(this);
    told = true;
  }
  TCustomControl::CMVisibleChanged(Message);
  if (dockedInPanel && !told) dock->ToolBarVisibilityChanged(this);
  if (FToolBarState != tsFloating && IsRibbonPage(Parent()))
    if (auto* page = dynamic_cast<IToolBarRibbonPage*>(Parent())) {
      // The ribbon page places its toolbars first, then compacts them if this one now takes up
      // room or expands them if it has freed some.
      page->PositionToolBars();
      if (Visible())
        page->CompactToolBars();
      else
        page->ExpandToolBars();
    }
}

void TAdvCustomToolBar::Update() {
  TCustomControl::Update();
  if (FToolBarState == tsDocked && FCurrentDock && !BeingDesigned(this)) {
    // Rearranging the rows can change this toolbar's length, so it comes before deciding which
    // controls fit.
    if (auto* dock = dynamic_cast<IToolBarDockPanel*>(FCurrentDock)) dock->ArrangeChangedRows();
    UpdateHiddenControls();
  }
  PositionControls(true);
}

void TAdvCustomToolBar::Dock(TWinControl* NewDockSite) {
  // Docking again at the current site does nothing; otherwise the change of parent does all the
  // work.
  if (!NewDockSite || NewDockSite == FCurrentDock) return;
  SetParent(NewDockSite);
}

void TAdvCustomToolBar::UpdateImagesShade() {
  if (!FImages) return;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    // A button passes both casts when it derives from both types, and is then resized before its
    // glyph shade is rebuilt.
    if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(FATBControls->GetItemsEx(i))) item->AdjustSize();
    if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(FATBControls->GetItemsEx(i))) b->BuildGlyphShade();
  }
}
