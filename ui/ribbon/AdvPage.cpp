// A ribbon page as the body of its tab: the list of its groups (toolbars),
// their places, the fitting of their widths to the page, the scrolling of
// groups that still do not fit, the page background and the key tips of the
// tab and of the groups.
#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "platform/Window.h"
#include "ui/ribbon/AdvCompactWindow.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {
bool Designing(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
bool Loading(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool Reading(const TComponent* C) { return C->ComponentState().Contains(csReading); }
bool IsBeingDestroyed(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }
// Each fitting step changes one group or one toolbar; a page never needs
// more steps than this, so a toolbar that does not do what it measured
// cannot keep the fitting turning.
constexpr int MaxFitSteps = 1000;
}  // namespace

// ---- The list of toolbars ----------------------------------------------------------

TAdvToolBar* TAdvPage::CreateAdvToolBar() {
  TAdvToolBar* tb = CreateObject<TAdvToolBar>(this);
  tb->SetAutoSize(false);
  tb->SetShowRightHandle(false);
  tb->SetShowCaption(true);
  tb->SetCaptionPosition(cpBottom);
  tb->SetCaptionAlignment(taCenter);
  // The width is a starting value. The height lasts only until PositionToolBars, called through
  // AddAdvToolBar, gives the toolbar the height of the page less 6.
  tb->SetBounds(tb->Left(), tb->Top(), 120, 26);
  tb->SetCaption(u"Untitled");
  AddAdvToolBar(tb);
  tb->SetParentStyler(true);
  if (!Designing(this) && !Loading(this)) tb->SetPropertiesLoaded(true);
  return tb;
}

// Returns the new index, or -1 for null, during cloning and for a toolbar already listed.
Integer TAdvPage::AddAdvToolBar(TAdvCustomToolBar* ToolBar) {
  if (!ToolBar || FCloning || IndexOfAdvToolBar(ToolBar) >= 0) return -1;
  // In the designer and while loading, the toolbar's own stored settings are kept.
  const bool runTime = !Designing(this) && !Loading(this);
  if (runTime) {
    ToolBar->SetShowRightHandle(false);
    ToolBar->SetShowCaption(true);
    ToolBar->SetCaptionPosition(cpBottom);
    ToolBar->SetCaptionAlignment(taCenter);
  }
  // Listed before it gets its parent. SetParent sends a control change that leads back into this
  // method, where the toolbar is then found and refused; in the other order it would be listed
  // twice.
  FAdvToolBars.push_back(ToolBar);
  const Integer index = AdvToolBarCount() - 1;
  if (ToolBar->Parent() != this) ToolBar->SetParent(this);
  if (runTime && !ToolBar->ToolBarStyler()) ToolBar->SetParentStyler(true);
  PositionToolBars();
  // Fitting skips a toolbar until its properties count as loaded, see Askable.
  if (runTime && !Reading(this)) {
    ToolBar->SetPropertiesLoaded(true);
    ToolBar->HookGlowButtonEvents();
  }
  return index;
}

void TAdvPage::InsertAdvToolBar(Integer Index, TAdvCustomToolBar* ToolBar) {
  if (!ToolBar || FCloning || IndexOfAdvToolBar(ToolBar) >= 0) return;
  // An index outside the list goes to the nearest end: with three toolbars, 7 becomes 3 and
  // appends, and -2 becomes 0.
  Index = std::clamp<Integer>(Index, 0, AdvToolBarCount());
  FAdvToolBars.insert(FAdvToolBars.begin() + Index, ToolBar);
  if (ToolBar->Parent() != this) ToolBar->SetParent(this);
  PositionToolBars();
}

void TAdvPage::RemoveAdvToolBar(TAdvCustomToolBar* ToolBar) {
  const Integer index = IndexOfAdvToolBar(ToolBar);
  if (FCloning || index < 0) return;
  // Erased before the parent is cleared, so the control change sent by SetParent finds nothing
  // left to remove. A toolbar that is being destroyed is left to detach itself.
  FAdvToolBars.erase(FAdvToolBars.begin() + index);
  if (ToolBar->Parent() == this && !IsBeingDestroyed(ToolBar)) ToolBar->SetParent(nullptr);
}

void TAdvPage::MoveAdvToolBar(Integer CurIndex, Integer NewIndex) {
  const Integer n = AdvToolBarCount();
  // NewIndex is the place in the finished list. Moving 0 to 2 in A B C D first leaves B C D and
  // then gives B C A D. The last index is still valid after the erase, where it means the end.
  if (FCloning || CurIndex < 0 || CurIndex >= n || NewIndex < 0 || NewIndex >= n) return;
  TAdvCustomToolBar* tb = FAdvToolBars[size_t(CurIndex)];
  FAdvToolBars.erase(FAdvToolBars.begin() + CurIndex);
  FAdvToolBars.insert(FAdvToolBars.begin() + NewIndex, tb);
  PositionToolBars();
}

Integer TAdvPage::IndexOfAdvToolBar(const TAdvCustomToolBar* ToolBar) const {
  auto it = std::find(FAdvToolBars.begin(), FAdvToolBars.end(), ToolBar);
  return it == FAdvToolBars.end() ? -1 : Integer(it - FAdvToolBars.begin());
}

TAdvCustomToolBar* TAdvPage::AdvToolBars(Integer Index) const {
  if (Index < 0 || Index >= AdvToolBarCount()) return nullptr;
  return FAdvToolBars[size_t(Index)];
}

TAdvCustomToolBar* TAdvPage::FirstToolBar(bool VisibleOnly) const {
  for (TAdvCustomToolBar* tb : FAdvToolBars)
    if (!VisibleOnly || tb->Visible()) return tb;
  return nullptr;
}

// Keeps the list in step when a toolbar gets or loses this page as its parent from elsewhere. A
// nonzero LParam means the control was inserted. During the page's own destruction the list is
// left alone.
void TAdvPage::CMControlChange(TMessage& Message) {
  TCustomControl::CMControlChange(Message);
  auto* tb = dynamic_cast<TAdvCustomToolBar*>(reinterpret_cast<TControl*>(Message.WParam));
  if (!tb || IsBeingDestroyed(this)) return;
  if (Message.LParam)
    AddAdvToolBar(tb);
  else
    RemoveAdvToolBar(tb);
}

void TAdvPage::Loaded() {
  TCustomControl::Loaded();
  // The list follows the stored children, ordered by Left.
  FAdvToolBars.clear();
  for (Integer i = 0; i < ControlCount(); ++i) {
    auto* tb = dynamic_cast<TAdvCustomToolBar*>(Controls(i));
    if (!tb) continue;
    // Goes before the first toolbar that stands further right, so equal places keep the order of
    // the children. Lefts of 3, 126 and 60 end as 3, 60, 126.
    auto at = std::find_if(FAdvToolBars.begin(), FAdvToolBars.end(),
                           [tb](TAdvCustomToolBar* o) { return o->Left() > tb->Left(); });
    FAdvToolBars.insert(at, tb);
  }
  // Placing comes first, because the fitting measures the free width from where the toolbars
  // stand.
  PositionToolBars();
  UpdateAllToolBars();
}

void TAdvPage::SetAutoPosition(bool Value) {
  if (FAutoPosition == Value) return;
  FAutoPosition = Value;
  // Switching on places the toolbars at once; when switching off, this call returns without moving
  // them.
  PositionToolBars();
}

// Calls nest. While the count is above zero the page neither places its toolbars nor paints, and
// the EndUpdate that brings it to zero does both.
void TAdvPage::BeginUpdate() {
  if (Visible()) ++FUpdateCount;
}

void TAdvPage::EndUpdate() {
  if (!Visible()) return;
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) {
    PositionToolBars();
    Invalidate();
  }
}

Integer TAdvPage::PageIndex() const { return FAdvToolBarPager ? FAdvToolBarPager->IndexOfPage(this) : -1; }

// ---- Placing -----------------------------------------------------------------------

void TAdvPage::ListToolBarsByLeft(const TWinControl* Control, std::vector<TAdvCustomToolBar*>& List) {
  // Adds to what List already holds and skips toolbars that are in it. The order is by place on
  // the page, not by FAdvToolBars, and hidden toolbars are included only in the designer.
  if (!Control) return;
  const bool design = Designing(Control);
  for (Integer i = 0; i < Control->ControlCount(); ++i) {
    auto* tb = dynamic_cast<TAdvCustomToolBar*>(Control->Controls(i));
    if (!tb || (!tb->Visible() && !design)) continue;
    if (std::find(List.begin(), List.end(), tb) != List.end()) continue;
    auto at = std::find_if(List.begin(), List.end(), [tb](TAdvCustomToolBar* o) { return o->Left() > tb->Left(); });
    List.insert(at, tb);
  }
}

std::vector<TAdvCustomToolBar*> TAdvPage::ListToolBarsByLeft() const {
  std::vector<TAdvCustomToolBar*> list;
  ListToolBarsByLeft(this, list);
  return list;
}

// Giving a toolbar new bounds makes the page align its children, which leads back here;
// FUpdatingATBPosition ends such nested calls. ScrollToToolBar sets the same flag while it moves
// the toolbars itself.
void TAdvPage::PositionToolBars() {
  if (!FAutoPosition || FUpdatingATBPosition || Loading(this) || FUpdateCount > 0 || IsBeingDestroyed(this)) return;
  FUpdatingATBPosition = true;
  const bool design = Designing(this);
  const bool onMinimized = IsMinimizedRibbonWindow(Parent());
  // A toolbar given a new height may lay its buttons out to a new width;
  // the walk repeats until the places hold.
  for (int pass = 0; pass < 4; ++pass) {
    bool moved = false;
    // Scrolled toolbars keep their scroll offset when placed again.
    Integer x = 3 - FScrollOffset;
    // The left margin and the gaps are 3 pixels: widths of 100 and 80 start at 3 and 106. With a
    // scroll offset of 103 they start at -100 and 3.
    for (TAdvCustomToolBar* tb : FAdvToolBars) {
      // At run time a hidden or zero-width toolbar takes up no place and no gap.
      if (!design && (!tb->Visible() || tb->Width() <= 0)) continue;
      // Leaves 3 pixels above and 3 below.
      const Integer h = Height() - 6;
      if (tb->Left() != x || tb->Top() != 3 || tb->Height() != h) {
        tb->SetBounds(x, 3, tb->Width(), h);
        moved = true;
      }
      // In the popup, the button of a compacted toolbar and the toolbar's clone follow the new
      // height but keep their own widths.
      if (onMinimized && tb->CompactButton()) {
        TAdvGlowButton* b = tb->CompactButton();
        b->SetBounds(b->Left(), b->Top(), b->Width(), tb->Height());
        if (TAdvCustomToolBar* clone = tb->SelfClone())
          clone->SetBounds(clone->Left(), clone->Top(), clone->Width(), tb->Height());
      }
      // Read after SetBounds, so a width that changed with the height already counts for the next
      // toolbar.
      x += tb->Width() + 3;
    }
    // A pass that moved nothing ends the walk; the limit of four passes stops a toolbar whose size
    // never settles.
    if (!moved) break;
  }
  FUpdatingATBPosition = false;
}

void TAdvPage::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Remembered before the base class changes the width, since Resize compares the two to tell
  // narrower from wider. A move or a pure height change leaves the old value alone.
  if (AWidth != Width()) FOldWidth = Width();
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  PositionToolBars();
}

void TAdvPage::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  PositionToolBars();
}

void TAdvPage::Resize() {
  // Every width change, with or without a window: narrower compacts,
  // wider expands, and the scrolling starts over.
  TCustomControl::Resize();
  if (IsBeingDestroyed(this)) return;
  if (Width() < FOldWidth)
    CompactToolBars();
  else if (Width() > FOldWidth)
    ExpandToolBars();
  // From here the width counts as handled: another Resize at the same width neither compacts nor
  // expands.
  FOldWidth = Width();
  ResetToolBarScroll();
}

// ---- Fitting -----------------------------------------------------------------------

Integer TAdvPage::GetPageBorderInset() const { return FAdvToolBarPager ? FAdvToolBarPager->GetPageBorderInset() : 0; }

// Measures from the right edge of the rightmost toolbar and keeps 2 pixels back; a negative result
// is the overflow. In a page of 600, a last toolbar at 500 with a width of 120 gives -22. The
// toolbars must have been placed first. An empty page is free over its full width.
Integer TAdvPage::FreeWidth() const {
  const std::vector<TAdvCustomToolBar*> list = ListToolBarsByLeft();
  if (list.empty()) return Width();
  const TAdvCustomToolBar* last = list.back();
  return Width() - (last->Left() + last->Width()) - 2;
}

namespace {
// The best candidate found so far for one fitting step. Gain is the number of pixels the group
// would give or take. Level ranks the kinds of change, and level 1 is preferred in both
// directions.
struct TStep {
  TAdvCustomToolBar* ToolBar = nullptr;
  Integer Gain = 0;
  Byte Level = 0;
};

// Tells whether a toolbar's groups may be resized: it must be visible, not yet compacted and
// loaded. NeedWidth also leaves out toolbars without a width, as CompactToolBars and
// ExpandToolBars ask for.
bool Askable(TAdvCustomToolBar* T, bool NeedWidth) {
  return T->Visible() && !T->GetCompactState() && T->PropertiesLoaded() && (!NeedWidth || T->Width() > 0);
}

bool Restorable(TAdvCustomToolBar* T, bool NeedWidth) {
  return T->Visible() && (!NeedWidth || T->Width() > 0) && T->GetCompactState() && T->CanAutoCompact();
}

// Only measures; the change itself is made by ShrinkButtonGroup. The large flag becomes level 1,
// so large groups shrink before others.
Integer ShrinkGain(TAdvCustomToolBar* T, Byte& Level) {
  bool large = false;
  const Integer g = T->ShrinkButtonGroupWidth(large);
  Level = large ? 1 : 0;
  return g;
}

// The measuring counterpart for growing. The kind is taken over as the level, and the callers
// prefer 1 to 2.
Integer GrowGain(TAdvCustomToolBar* T, Byte& Level) {
  Byte kind = 0;
  const Integer g = T->GrowButtonGroupWidth(kind);
  Level = kind;
  return g;
}
}  // namespace

// Fits in both directions: with room left it restores toolbars or grows groups, otherwise it
// shrinks groups and then compacts whole toolbars. Each step makes one change, places the toolbars
// again and measures anew. FFitting keeps the three fitting methods from running inside one
// another.
void TAdvPage::UpdateAllToolBars() {
  if (Designing(this) || FFitting) return;
  if (FAdvToolBarPager && !FAdvToolBarPager->AutoCompactToolBars()) return;
  FFitting = true;
  for (int step = 0; step < MaxFitSteps; ++step) {
    const std::vector<TAdvCustomToolBar*> list = ListToolBarsByLeft();
    if (list.empty()) break;
    const Integer free = FreeWidth();
    if (free > 0) {
      // While a toolbar compacted by the fitting exists, only the leftmost
      // one may come back, and no group grows.
      auto compact = std::find_if(list.begin(), list.end(), [](auto* t) { return Restorable(t, false); });
      if (compact != list.end()) {
        TAdvCustomToolBar* t = *compact;
        // The room needed is the difference between the two widths plus the border: 200 expanded,
        // 50 compact and an inset of 2 need 152 free pixels.
        const Integer need = t->GetExpandedWidth() - t->GetCompactWidth() + GetPageBorderInset();
        if (need > free) break;
        t->SwitchCompact(false);
        // A toolbar that stayed compact would be found again in the next step, so the fitting ends
        // here.
        if (t->GetCompactState()) break;
        PositionToolBars();
        continue;
      }
      TStep chosen;
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!Askable(*it, false)) continue;
        Byte level = 0;
        const Integer g = GrowGain(*it, level);
        // Groups that would use up all the room are left out before the choice. With 50 free and
        // gains of 60, 40 and 30 of one kind, 40 is taken.
        if (g <= 0 || g >= free) continue;
        if (!chosen.ToolBar || (g > chosen.Gain && level == chosen.Level) || (level == 1 && chosen.Level == 2))
          chosen = {*it, g, level};
      }
      if (!chosen.ToolBar) break;
      Byte kind = 0;
      const Integer added = chosen.ToolBar->GrowButtonGroup(kind, true);
      PositionToolBars();
      if (added <= 0 || free - added <= 0) break;
      continue;
    }
    // The overflow in pixels; it is 0 when the toolbars just fill the page.
    const Integer need = -free;
    TStep chosen;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (!Askable(*it, false)) continue;
      Byte level = 0;
      const Integer g = ShrinkGain(*it, level);
      if (g <= 0) continue;
      // Level 1 beats level 0. Within a level, a candidate replaces the chosen one when its gain
      // is smaller or when the chosen one does not cover the need. With a need of 30 and gains of
      // 20, 50 and 40 from the right, 50 replaces 20 because 20 is too little, and 40 then
      // replaces 50.
      if (!chosen.ToolBar || (level == chosen.Level && (g < chosen.Gain || chosen.Gain < need)) ||
          (level == 1 && chosen.Level == 0))
        chosen = {*it, g, level};
    }
    if (chosen.ToolBar) {
      bool large = false;
      const Integer gained = chosen.ToolBar->ShrinkButtonGroup(large, true);
      PositionToolBars();
      if (gained <= 0) break;
      // Also when the overflow is cured: room left over may be refilled.
      continue;
    }
    // A page that is exactly full may shrink groups, but no toolbar is compacted for it.
    if (need <= 0) break;
    // No group can shrink any more, so the rightmost toolbar that is still open is compacted.
    // Restoring starts from the left.
    auto victim = std::find_if(list.rbegin(), list.rend(), [](auto* t) { return Askable(t, false); });
    if (victim == list.rend()) break;
    (*victim)->SwitchCompact(true);
    if (!(*victim)->GetCompactState()) break;
    PositionToolBars();
  }
  // The loop is left by break only, so this line is reached. A return inside it would leave the
  // flag set and block later fitting.
  FFitting = false;
  UpdateToolBarScroller();
}

// The one-way version for a page that became narrower: it stops as soon as the overflow is gone
// and does not refill the room left over.
void TAdvPage::CompactToolBars() {
  if (Designing(this) || FFitting) return;
  if (FAdvToolBarPager && !FAdvToolBarPager->AutoCompactToolBars()) return;
  FFitting = true;
  for (int step = 0; step < MaxFitSteps; ++step) {
    const std::vector<TAdvCustomToolBar*> list = ListToolBarsByLeft();
    if (list.empty()) break;
    const Integer free = FreeWidth();
    // No pixel left counts as overflow.
    if (free > 0) break;
    const Integer need = -free;
    TStep chosen;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (!Askable(*it, true)) continue;
      Byte level = 0;
      const Integer g = ShrinkGain(*it, level);
      if (g <= 0) continue;
      // Here the smallest gain within a level wins, whatever the need is: of 20, 50 and 40 the 20
      // goes first, and further steps follow if that is not enough. On equal gains the rightmost
      // stays chosen.
      if (!chosen.ToolBar || (g < chosen.Gain && level == chosen.Level) || (level == 1 && chosen.Level == 0))
        chosen = {*it, g, level};
    }
    if (chosen.ToolBar) {
      bool large = false;
      const Integer gained = chosen.ToolBar->ShrinkButtonGroup(large, true);
      PositionToolBars();
      // Ends when the toolbar gave nothing or gave enough: a need of 22 with 30 gained is covered.
      if (gained <= 0 || need - gained <= 0) break;
      continue;
    }
    if (need <= 0) break;
    auto victim = std::find_if(list.rbegin(), list.rend(), [](auto* t) { return Askable(t, true); });
    if (victim == list.rend()) break;
    (*victim)->SwitchCompact(true);
    if (!(*victim)->GetCompactState()) break;
    PositionToolBars();
  }
  FFitting = false;
  UpdateToolBarScroller();
}

// The one-way version for a page that became wider. Compacted toolbars come back first, from the
// left, and groups grow only when none is waiting. If the next one does not fit, the fitting ends,
// even if another toolbar would.
void TAdvPage::ExpandToolBars() {
  if (Designing(this) || FFitting) return;
  if (FAdvToolBarPager && !FAdvToolBarPager->AutoCompactToolBars()) return;
  FFitting = true;
  for (int step = 0; step < MaxFitSteps; ++step) {
    const std::vector<TAdvCustomToolBar*> list = ListToolBarsByLeft();
    if (list.empty()) break;
    const Integer free = FreeWidth();
    if (free <= 0) break;
    auto compact = std::find_if(list.begin(), list.end(), [](auto* t) { return Restorable(t, true); });
    if (compact != list.end()) {
      TAdvCustomToolBar* t = *compact;
      const Integer need = t->GetExpandedWidth() - t->GetCompactWidth() + GetPageBorderInset();
      if (need > free) break;
      t->SwitchCompact(false);
      if (t->GetCompactState()) break;
      PositionToolBars();
      continue;
    }
    // The best group from the left, grown only when it fits.
    TStep chosen;
    for (TAdvCustomToolBar* t : list) {
      if (!Askable(t, true)) continue;
      Byte level = 0;
      const Integer g = GrowGain(t, level);
      if (g <= 0) continue;
      if (!chosen.ToolBar || (g > chosen.Gain && level == chosen.Level) || (level == 1 && chosen.Level == 2))
        chosen = {t, g, level};
    }
    // The best group is chosen first and only then compared with the room. With 50 free and gains
    // of 60 and 30 of one kind, nothing grows, whereas UpdateAllToolBars would take the 30.
    if (!chosen.ToolBar || chosen.Gain >= free) break;
    Byte kind = 0;
    const Integer added = chosen.ToolBar->GrowButtonGroup(kind, true);
    PositionToolBars();
    if (added <= 0 || free - added <= 0) break;
  }
  FFitting = false;
  UpdateToolBarScroller();
}

// Finds the compacted toolbar whose button has the window Wnd. A button without a window handle
// cannot match and is passed over.
TAdvGlowButton* TAdvPage::FindCompactButton(HWND Wnd) const {
  if (Designing(this)) return nullptr;
  for (TAdvCustomToolBar* tb : FAdvToolBars)
    if (tb->GetCompactState() && tb->CompactButton() && tb->CompactButton()->HandleAllocated() &&
        tb->CompactButton()->Handle() == Wnd)
      return tb->CompactButton();
  return nullptr;
}

void TAdvPage::HideCompactWindows() {
  if (!Visible() || Designing(this) || Loading(this)) return;
  for (TAdvCustomToolBar* tb : FAdvToolBars) tb->HideCompactWindow();
}

void TAdvPage::ApplyColorTonesToToolBars() {
  for (TAdvCustomToolBar* tb : FAdvToolBars) tb->ApplyPagerColorTones();
}

void TAdvPage::RefreshCompactButtons() {
  for (TAdvCustomToolBar* tb : FAdvToolBars) tb->RefreshCompactButton();
}

void TAdvPage::InvalidateToolBars() {
  if (!Visible()) return;
  for (TAdvCustomToolBar* tb : FAdvToolBars) tb->Invalidate();
}

// ---- Scrolling ---------------------------------------------------------------------

Integer TAdvPage::VisibleToolBarCount() const {
  return Integer(std::count_if(FAdvToolBars.begin(), FAdvToolBars.end(), [](auto* t) { return t->Visible(); }));
}

bool TAdvPage::AllToolBarsCompact() const {
  // Hidden toolbars do not count against it, so a page without visible toolbars answers true.
  return std::all_of(FAdvToolBars.begin(), FAdvToolBars.end(),
                     [](auto* t) { return !t->Visible() || t->GetCompactState(); });
}

// Counts the whole toolbars that fit side by side from Index onwards, or from Index back to the
// left. Only widths are used, so scrolling does not change the result. In a page of 200 with
// toolbars of 60 the right edges fall at 63, 126, 189 and 252, so 3 fit. The result is 0 for an
// index out of range or when the first one is too wide.
Integer TAdvPage::CountFittingToolBars(Integer Index, bool Forward) const {
  const std::vector<TAdvCustomToolBar*> list = ListToolBarsByLeft();
  const Integer n = Integer(list.size());
  if (Index < 0 || Index >= n) return 0;
  Integer x = 3, count = 0;
  for (Integer i = Index; Forward ? i < n : i >= 0; i += Forward ? 1 : -1) {
    const TAdvCustomToolBar* t = list[size_t(i)];
    if (!t->Visible()) continue;
    x += t->Width();
    if (x >= Width()) break;
    x += 3;
    ++count;
  }
  return count;
}

TAdvPageScrollButton* TAdvPage::MakeScrollButton(bool Left) {
  auto* b = CreateObject<TAdvPageScrollButton>(this);
  b->SetParent(this);
  b->SetAlign(Left ? alLeft : alRight);
  b->SetWidth(12);
  b->SetButtonPosition(Left ? bpLeft : bpRight);
  b->SetScrollArrow(Left ? saLeft : saRight);
  b->OnClick = [this, Left](TObject* s) {
    if (Left)
      ScrollLeftClick(s);
    else
      ScrollRightClick(s);
  };
  return b;
}

void TAdvPage::UpdateToolBarScroller() {
  if (Designing(this) || IsBeingDestroyed(this)) return;
  Integer max = 0;
  const Integer visible = VisibleToolBarCount();
  // Scrolling is the last resort: it starts only when the visible toolbars are all compacted and
  // still do not fit.
  if (std::max<Integer>(1, CountFittingToolBars(0, true)) < visible && AllToolBarsCompact()) {
    Integer index = 0, sum = 0;
    for (Integer k = 0; k < AdvToolBarCount(); ++k) {
      // Counts how many scroll steps lead to the end. Seven toolbars with room for 3 give groups
      // of 3, 3 and 1, so the maximum is 2. At least one toolbar is counted per step, or a toolbar
      // wider than the page would stop the count from advancing.
      const Integer n = std::max<Integer>(1, CountFittingToolBars(index, true));
      sum += n;
      if (sum >= visible) break;
      ++max;
      index += n;
    }
  }
  FToolBarScroller->SetMax(max);
  // A smaller maximum pulls the position back with it.
  if (FToolBarScroller->Position() > max) FToolBarScroller->SetPosition(max);

  TCustomAdvToolBarStyler* styler = FAdvToolBarPager ? FAdvToolBarPager->CurrentToolBarStyler() : nullptr;
  // A button is made the first time it is wanted and afterwards only hidden. Because b is a
  // reference, the new button is stored in the page's field. It is brought to the front because
  // toolbars slide beneath it.
  auto show = [&](TAdvPageScrollButton*& b, bool want, bool left) {
    if (want) {
      if (!b) b = MakeScrollButton(left);
      if (styler) b->SetAppearance(styler->CompactGlowButtonAppearance());
      b->SetVisible(true);
      b->BringToFront();
    } else if (b) {
      b->SetVisible(false);
    }
  };
  show(FLeftScrollBtn, FToolBarScroller->CanGoBack(), true);
  show(FRightScrollBtn, FToolBarScroller->CanGoForward(), false);
}

// Scrolls by whole groups of toolbars and returns the steps allowed by the scroller's range,
// negative for the left. At position 1 with a minimum of 0, a Delta of -3 gives -1.
Integer TAdvPage::ScrollToolBars(Integer Delta) {
  if (Delta == 0) return 0;
  TATBTabScroller* s = FToolBarScroller.get();
  const Integer visible = VisibleToolBarCount();
  if (Delta < 0) {
    const Integer d = std::min(-Delta, s->Position() - s->Min());
    if (s->CanGoBack() && FLeftATBIndex > 0) {
      // The position is set before the toolbars move, because ScrollToToolBar ends by updating the
      // scroll buttons from it.
      s->SetPosition(s->Position() - d);
      Integer index = FLeftATBIndex;
      // Going back, a step is as many toolbars as fit when counted leftwards from the one before
      // index: from 6 with room for 3, the new start is 3.
      for (Integer k = 0; k < d && index > 0; ++k) index -= std::max<Integer>(1, CountFittingToolBars(index - 1, false));
      ScrollToToolBar(std::max<Integer>(0, index));
    }
    if (FLeftScrollBtn) FLeftScrollBtn->Invalidate();
    if (FRightScrollBtn) FRightScrollBtn->Invalidate();
    return -d;
  }
  const Integer d = std::min(Delta, s->Max() - s->Position());
  if (s->CanGoForward()) {
    s->SetPosition(s->Position() + d);
    Integer index = FLeftATBIndex;
    // Going forward, a step skips the toolbars that fit from index on, so the first one that did
    // not fit becomes the new start.
    for (Integer k = 0; k < d && index < visible; ++k) index += std::max<Integer>(1, CountFittingToolBars(index, true));
    ScrollToToolBar(std::min(index, visible - 1));
  }
  if (FLeftScrollBtn) FLeftScrollBtn->Invalidate();
  if (FRightScrollBtn) FRightScrollBtn->Invalidate();
  return d;
}

void TAdvPage::ScrollLeftClick(TObject*) { ScrollToolBars(-1); }
void TAdvPage::ScrollRightClick(TObject*) { ScrollToolBars(1); }

// Index counts the visible toolbars from the left. FLeftATBIndex is the toolbar that stands at the
// left margin now, and comparing the two gives the direction.
void TAdvPage::ScrollToToolBar(Integer Index) {
  if (Index < 0 || Index >= VisibleToolBarCount() || FUpdatingATBPosition) return;
  const std::vector<TAdvCustomToolBar*> list = ListToolBarsByLeft();
  if (list.empty()) return;
  // Keeps PositionToolBars from putting the toolbars back while they are being moved.
  FUpdatingATBPosition = true;
  const Integer m = 3;
  // Moves the toolbars and the offset together, so a later PositionToolBars arrives at the same
  // places. Moving by -103 raises the offset by 103.
  auto moveAll = [&](Integer by) {
    for (TAdvCustomToolBar* t : list) t->SetBounds(t->Left() + by, t->Top(), t->Width(), t->Height());
    FScrollOffset -= by;
  };
  if (Index > FLeftATBIndex) {
    // Near the end a window that starts earlier shows more toolbars.
    for (Integer k = 0; k < Integer(list.size()) && Index > 0; ++k) {
      if (CountFittingToolBars(Index - 1, true) > CountFittingToolBars(Index, true))
        --Index;
      else
        break;
    }
    if (Index > FLeftATBIndex) {
      const TAdvCustomToolBar* last = list.back();
      const TAdvCustomToolBar* target = list[size_t(Index)];
      // Moves 5 pixels at a time and shortens the last step. A target at 12 goes to 7 and then by
      // 4 to the margin at 3.
      for (bool done = false; !done;) {
        Integer s = 5;
        // The last toolbar reached the right edge: no further.
        if (last->Left() + last->Width() + m - s <= Width() - m) {
          s = last->Left() + last->Width() - (Width() - m);
          done = true;
        }
        // The target reached the left margin. The step is measured from
        // where the target stands, not from where it would stand after
        // this step, so the target ends exactly at the margin.
        if (target->Left() - s <= m) {
          s = target->Left() - m;
          done = true;
        }
        moveAll(-s);
      }
    }
  } else if (Index < FLeftATBIndex) {
    const TAdvCustomToolBar* first = list.front();
    const TAdvCustomToolBar* target = list[size_t(Index)];
    for (bool done = false; !done;) {
      Integer s = 5;
      // The first toolbar must not go beyond the left margin, or a gap would open before it.
      if (first->Left() + s >= m) {
        s = m - first->Left();
        done = true;
      }
      // The target never stands left of the first toolbar, so when both are close its remaining
      // distance is the shorter one and replaces the other.
      if (target->Left() + s >= m) {
        s = m - target->Left();
        done = true;
      }
      moveAll(s);
    }
  }
  FUpdatingATBPosition = false;
  FLeftATBIndex = Index;
  // Called after the index and the flag are set, so the buttons reflect the finished scroll.
  UpdateToolBarScroller();
}

void TAdvPage::ResetToolBarScroll() {
  FLeftATBIndex = 0;
  FScrollOffset = 0;
  // The range stays empty until UpdateToolBarScroller below counts the steps for the current
  // width.
  FToolBarScroller->SetPosition(0);
  FToolBarScroller->SetMin(0);
  FToolBarScroller->SetMax(0);
  // The index and the places go together: back to the start.
  PositionToolBars();
  UpdateToolBarScroller();
}

// ---- Painting and mouse ------------------------------------------------------------

void TAdvPage::Paint() {
  // Nothing is drawn between BeginUpdate and EndUpdate; EndUpdate invalidates the page afterwards.
  if (!FAdvToolBarPager || FUpdateCount > 0) return;
  TCustomAdvToolBarStyler* styler = FAdvToolBarPager->CurrentToolBarStyler();
  if (!styler) return;
  TVistaBackground* pa = FAdvToolBarPager->CurrentPageAppearance();
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  const bool scenic = GetScenicRibbonFlag();
  const bool active = FAdvToolBarPager->ActivePage() == this;
  const Integer group = FAdvToolBarPager->TabGroupIndexOfPage(FAdvToolBarPager->IndexOfPage(this));
  if (active && group >= 0 && FAdvToolBarPager->GroupStyle() == gsClassic) {
    // The active page of a classic tab group takes the group's colours.
    TVistaPageBackground* gp = FAdvToolBarPager->TabGroupAppearance(group)->PageAppearance();
    DrawVistaGradient(c, r, gp->Color(), gp->ColorTo(), gp->ColorMirror(), gp->ColorMirrorTo(), gp->BorderColor(),
                      gp->Gradient(), gp->GradientMirror(), String(), nullptr, true, false, aaClearType,
                      !scenic && styler->RoundEdges());
    // From here the group's appearance stands in for the page's, so the shadow, the highlights and
    // the foot of the tab match it.
    pa = gp;
  } else if (FAdvToolBarPager->UsesColorTones()) {
    // Flat: no frame, only the border colour down both sides.
    DrawMirrorGradientFrame(c, r, 22, pa->Color(), pa->ColorTo(), pa->ColorMirror(), pa->ColorMirrorTo(), clNone, 0);
    c->Pen()->SetColor(pa->BorderColor());
    c->MoveTo(r.Right - 1, r.Top);
    // LineTo leaves out its end point, so ending at Bottom still paints the last row.
    c->LineTo(r.Right - 1, r.Bottom);
    c->MoveTo(r.Left, r.Top);
    c->LineTo(r.Left, r.Bottom);
  } else {
    DrawMirrorGradientFrame(c, r, 22, pa->Color(), pa->ColorTo(), pa->ColorMirror(), pa->ColorMirrorTo(),
                            pa->BorderColor(), scenic ? 0 : 3);
  }
  if (active && group >= 0 && FAdvToolBarPager->GroupStyle() == gsWindows8) {
    // The active page of a Windows 8 tab group: a line in the group's border colour.
    c->Pen()->SetColor(FAdvToolBarPager->TabGroupAppearance(group)->BorderColor());
    c->MoveTo(r.Left, 0);
    c->LineTo(r.Right, 0);
  }
  if (FAdvToolBarPager->UsesColorTones()) {
    // No shadow or highlight lines in the flat look.
  } else if (pa->ShadowColor() != clNone) {
    c->Pen()->SetColor(pa->ShadowColor());
    c->MoveTo(r.Left + 2, r.Bottom - 1);
    c->LineTo(r.Right - 2, r.Bottom - 1);
  }
  if (!scenic && !FAdvToolBarPager->UsesColorTones() && pa->HighLightColor() != clNone) {
    c->Pen()->SetColor(pa->HighLightColor());
    c->MoveTo(r.Left + 1, r.Top + 10);
    c->LineTo(r.Left + 1, r.Bottom - 2);
    c->MoveTo(r.Right - 2, r.Top + 10);
    c->LineTo(r.Right - 2, r.Bottom - 2);
    c->MoveTo(r.Left + 3, r.Bottom - 2);
    c->LineTo(r.Right - 2, r.Bottom - 2);
  }
  // The branding picture at the right end, when the toolbars leave room.
  if (TGDIPPicture* brand = FAdvToolBarPager->BrandingPicture(); brand && !brand->Empty()) {
    // The sizes are read only when they are not known yet; the placing below needs them.
    if (brand->Width() <= 0 || brand->Height() <= 0) brand->GetImageSizes();
    // The space above the picture is also used on its right. In a page of 600 by 90, a picture of
    // 100 by 50 gets y 20 and x 480, and is drawn only if the last toolbar ends before 480.
    const Integer y = (r.Bottom - brand->Height()) / 2, x = r.Right - brand->Width() - y;
    Integer toolbarsRight = 0;
    if (!FAdvToolBars.empty()) toolbarsRight = FAdvToolBars.back()->Left() + FAdvToolBars.back()->Width();
    if (toolbarsRight < x) c->Draw(x, y, brand);
  }
  // The active tab opens into the page: its foot is drawn in the page colour.
  if (FAdvToolBarPager->ActivePage() == this) {
    TRect tab = FAdvToolBarPager->GetTabRect(FAdvToolBarPager->IndexOfPage(this));
    if (tab.Right > 0 && tab.Height() > 0) {
      // GetTabRect is in the pager's coordinates; the shift turns them into the page's. A tab from
      // 50 to 110 with a shift of 4 gives a line from 47 to 105, one pixel inside the tab on each
      // side.
      const Integer shift = GetPageBorderInset() + FAdvToolBarPager->PageLeftMargin();
      c->Pen()->SetColor(pa->Color());
      c->MoveTo(tab.Left - shift + 1, 0);
      c->LineTo(tab.Right - shift - 1, 0);
    }
    // Rounded corners: three pixels at each corner show the ribbon behind.
    if (styler->RoundEdges() && !FAdvToolBarPager->UsesColorTones() && !scenic) {
      const Integer w = r.Right, h = r.Bottom;
      const TPoint corners[] = {Point(0, 0), Point(1, 0), Point(0, 1), Point(w - 1, 0), Point(w - 2, 0),
                                Point(w - 1, 1), Point(0, h - 1), Point(1, h - 1), Point(0, h - 2),
                                Point(w - 1, h - 1), Point(w - 2, h - 1), Point(w - 1, h - 2)};
      // The ribbon is painted once off screen; only the corner pixels are taken.
      TBitmap behind;
      behind.SetPixelFormat(pf24bit);
      // As large as the page, so a corner has the same coordinates in both pictures.
      behind.SetSize(w, h);
      // If the ribbon cannot be painted, the corners stay as drawn. This leaves Paint altogether,
      // so drawing added after the corners would be skipped too.
      if (!PaintParentBackground(this, behind.Canvas()->Handle(), Rect(0, 0, w, h))) return;
      for (const TPoint& p : corners) c->SetPixels(p.X, p.Y, behind.Canvas()->Pixels(p.X, p.Y));
    }
  }
}

void TAdvPage::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // ShowToolBarShortCutHints captures the mouse, so a click outside the page arrives here as well
  // and ends the key tips.
  if (FToolBarShortCutShowing) HideToolBarShortCutHints();
}

// ---- Key tips ----------------------------------------------------------------------

void TAdvPage::ShowShortCutHint() {
  if (!FAdvToolBarPager || !FTabEnabled || !FTabVisible) return;
  // A tab without a key tip shows none: an empty label could never be typed
  // and would keep the key-tip mode from ending.
  if (FShortCutHint.empty()) return;
  // The window is kept until HideShortCutHint, so showing again only updates its text and place. A
  // new one is hidden first, so it does not appear before it has been placed.
  if (!FShortCutHintWnd) {
    FShortCutHintWnd = FAdvToolBarPager->CreateShortCutHintWindow();
    FShortCutHintWnd->SetVisible(false);
  }
  FShortCutHintWnd->SetCaption(FShortCutHint);
  // The text is measured on a bitmap with the label's font; 6 pixels of width and 4 of height are
  // added around it.
  TBitmap probe;
  probe.Canvas()->SetFont(FShortCutHintWnd->Font());
  const TSize ext = probe.Canvas()->TextExtent(FShortCutHint);
  FShortCutHintWnd->SetBounds(FShortCutHintWnd->Left(), FShortCutHintWnd->Top(), ext.cx + 6, ext.cy + 4);
  TCustomAdvToolBarStyler* styler = FAdvToolBarPager->CurrentToolBarStyler();
  FShortCutHintWnd->SetColor(clWhite);
  if (styler) FShortCutHintWnd->SetColorTo(styler->GlowButtonAppearance()->Color());
  const TRect r = FAdvToolBarPager->GetTabRect(FAdvToolBarPager->IndexOfPage(this));
  const TPoint p = FAdvToolBarPager->ClientToScreen(Point(r.Left, r.Top));
  const Integer w = FShortCutHintWnd->Width(), h = FShortCutHintWnd->Height();
  Integer l = FShortCutHintWnd->Left(), t = FShortCutHintWnd->Top();
  // The label is centred on the chosen edge of the tab, half of it outside. For a tab at 100, 50
  // with a width of 60 and a label of 20 by 16, shpTop gives 120, 42. Another value keeps the
  // current place.
  switch (FShortCutHintPos) {
    case shpLeft: l = p.X - w / 2; t = p.Y + (r.Height() - h) / 2; break;
    case shpTop: l = p.X + (r.Width() - w) / 2; t = p.Y - h / 2; break;
    case shpRight: l = p.X + r.Width() - w / 2; t = p.Y + (r.Height() - h) / 2; break;
    case shpBottom: l = p.X + (r.Width() - w) / 2; t = p.Y + r.Height() - h / 2; break;
    default: break;
  }
  FShortCutHintWnd->SetBounds(l, t, w, h);
  FShortCutHintWnd->SetVisible(true);
}

void TAdvPage::HideShortCutHint() {
  if (!FShortCutHintWnd || !FAdvToolBarPager) return;
  TShortCutHintWindow* w = FShortCutHintWnd;
  // The field is cleared before the window is handed back to the pager that created it, so the
  // page no longer points to it.
  FShortCutHintWnd = nullptr;
  w->SetVisible(false);
  FAdvToolBarPager->FreeShortCutHintWindow(w);
}

void TAdvPage::ShowToolBarShortCutHints() {
  // Captured only when the hints were not showing yet, so a repeated call does not take the mouse
  // again.
  if (!FToolBarShortCutShowing && HandleAllocated()) SetMouseCapture(true);
  for (TAdvCustomToolBar* tb : FAdvToolBars)
    if (tb->Visible() && tb->Enabled()) tb->ShowShortCutHints();
  FToolBarShortCutShowing = true;
  FShortCutChars.clear();
}

void TAdvPage::HideToolBarShortCutHints() {
  if (HandleAllocated() && MouseCapture()) SetMouseCapture(false);
  // Disabled toolbars are included, unlike when showing, because one may have been disabled while
  // its hints were up.
  for (TAdvCustomToolBar* tb : FAdvToolBars)
    if (tb->Visible()) tb->HideShortCutHints();
  FToolBarShortCutShowing = false;
  FShortCutChars.clear();
}

// Returns true once a toolbar has handled the characters. False with a nonzero partial means that
// more characters may still complete a key tip, so the hints stay.
bool TAdvPage::HandleToolBarShortCutChars(const String& Chars) {
  Integer partial = 0;
  // Goes through the children and not the list: while the popup holds the toolbars, they answer
  // through the clone and not through this page as well.
  for (Integer i = 0; i < ControlCount(); ++i) {
    auto* tb = dynamic_cast<TAdvCustomToolBar*>(Controls(i));
    if (!tb || !tb->Visible()) continue;
    if (tb->HandleShortCutChars(Chars, partial)) return true;
  }
  // No toolbar knows a key tip that starts this way, so the input ends with a beep.
  if (partial == 0) {
    FToolBarShortCutShowing = false;
    MessageBeep(0);
  }
  return false;
}
