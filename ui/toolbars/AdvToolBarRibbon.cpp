// A toolbar as a ribbon group: the size fitting that turns runs of large
// glow buttons into columns of labelled or bare ones and back, and the key
// tips of its glow buttons and toolbar buttons.
#include <algorithm>

#include "platform/Messages.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/controls/KeyTipKeys.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarGlow.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {
// The size states compare as numbers: GlowGlyph lies below GlowLabel and that below GlowLarge, so
// a button qualifies when its smallest permitted state is under the one it has.
bool CanShrinkFrom(TControl* C, Byte S) {
  auto g = GlowButtonOf(C);
  return g && g->GlowAutoSize() && g->GlowSizeState() == S && g->GlowMinSizeState() < S;
}
bool CanGrowFrom(TControl* C, Byte S) {
  auto g = GlowButtonOf(C);
  return g && g->GlowSizeState() == S && g->GlowMaxSizeState() > S;
}
}  // namespace

bool TAdvCustomToolBar::CanFit() const {
  // Collapsed groups are left out, and so are toolbars whose controls are placed by hand;
  // ChangeButtonGroup then returns 0 and finds nothing.
  return FAutoPositionControls && FAutoSize && (IsRibbonPage(Parent()) || IsCompactWindow(Parent())) && !FCompact;
}

// Moves one group of up to three buttons one size step, or with Apply false measures what that
// would change. The result is the width difference, without a sign. Found separates a group whose
// width stays the same from no group at all, and Large is written when a group was found.
Integer TAdvCustomToolBar::ChangeButtonGroup(bool Shrink, bool& Large, bool Apply, bool& Found) {
  Found = false;
  if (!CanFit()) return 0;
  // The flags are put back to what they were, not cleared, so a call made while they are set
  // leaves the outer caller's state as it was.
  const bool savedPositioning = FInternalControlPositioning, savedUpdation = FInternalControlUpdation;
  FInternalControlPositioning = true;
  FInternalControlUpdation = true;
  BuildSequenceList(FSeqControlList.get(), true);
  TDbgList& seq = *FSeqControlList;
  auto at = [&](Integer i) { return static_cast<TControl*>(seq.GetItemsEx(i)); };
  // Shrink: a run of large buttons first, else a column of labelled ones.
  // Grow: a column of bare buttons first, else a run of labelled ones.
  const Byte runFrom = Shrink ? GlowLarge : GlowLabel;
  const Byte columnFrom = Shrink ? GlowLabel : GlowGlyph;
  auto can = [&](TControl* c, Byte s) { return Shrink ? CanShrinkFrom(c, s) : CanGrowFrom(c, s); };
  std::vector<TControl*> group;
  bool run = false;
  const bool runFirst = Shrink;
  for (int pass = 0; pass < 2 && group.empty(); ++pass) {
    // Shrinking tries runs in the first pass and columns in the second; growing does the reverse,
    // because runFirst is false there.
    const bool tryRun = (pass == 0) == runFirst;
    const Byte from = tryRun ? runFrom : columnFrom;
    // The search goes from the last control to the first. Of four large buttons in a row that may
    // shrink, the last three become labelled; the next call finds the first one without a large
    // neighbour, leaves it and turns to the labelled ones.
    for (Integer i = seq.Count() - 1; i > 0 && group.empty(); --i) {
      if (!can(at(i), from) || !can(at(i - 1), from)) continue;
      group.push_back(at(i));
      for (Integer j = i - 1; j >= 0 && group.size() < 3; --j) {
        TControl* c = at(j);
        if (!can(c, from)) break;
        // In a column the neighbours must share the left edge, so buttons of the next column are
        // not mixed in, and the group may be a single button.
        if (!tryRun && c->Left() != at(i)->Left()) break;
        group.push_back(c);
      }
      run = tryRun;
    }
  }
  Integer result = 0;
  if (!group.empty()) {
    const Byte to = Shrink ? (run ? GlowLabel : GlowGlyph) : (run ? GlowLarge : GlowLabel);
    Integer oldWidth = 0, newWidth = 0;
    for (TControl* c : group) {
      auto g = GlowButtonOf(c);
      // A run stands side by side, a column one above the other.
      const bool oldSideBySide = run && Shrink;
      const bool newSideBySide = run && !Shrink;
      // The old width has to be read before SetGlowSizeState changes it. Shrinking large buttons
      // of 40, 50 and 45 side by side to labelled ones of 60, 70 and 65 goes from a sum of 135 to
      // a maximum of 70, a result of 65.
      oldWidth = oldSideBySide ? oldWidth + c->Width() : std::max(oldWidth, c->Width());
      Integer w;
      if (Apply) {
        g->SetGlowSizeState(to);
        w = c->Width();
      } else {
        w = g->GlowWidthForState(to);
      }
      newWidth = newSideBySide ? newWidth + w : std::max(newWidth, w);
    }
    Large = run;
    Found = true;
    result = std::abs(oldWidth - newWidth);
  }
  FInternalControlPositioning = savedPositioning;
  FInternalControlUpdation = savedUpdation;
  // The controls are laid out once for the whole group, after the flags are restored, and not for
  // a mere measurement.
  if (!group.empty() && Apply) PositionControls(true);
  return result;
}

Integer TAdvCustomToolBar::ShrinkButtonGroup(bool& LargeGroup, bool Apply) {
  bool found = false;
  return ChangeButtonGroup(true, LargeGroup, Apply, found);
}

Integer TAdvCustomToolBar::ShrinkButtonGroupWidth(bool& LargeGroup) { return ShrinkButtonGroup(LargeGroup, false); }

Integer TAdvCustomToolBar::GrowButtonGroup(Byte& Kind, bool Apply) {
  bool run = false, found = false;
  const Integer r = ChangeButtonGroup(false, run, Apply, found);
  // 2 stands for labelled buttons that become large, 1 for bare ones that get labels; with nothing
  // found Kind keeps its value.
  if (found) Kind = run ? 2 : 1;
  return r;
}

Integer TAdvCustomToolBar::GrowButtonGroupWidth(Byte& Kind) { return GrowButtonGroup(Kind, false); }

void TAdvCustomToolBar::ShrinkToSmallest() {
  bool large = false;
  // A turn that finds a group takes its buttons one state down, so the loop runs out of groups; it
  // also ends at a step that leaves the width unchanged.
  while (ShrinkButtonGroup(large, true) > 0) {
  }
}

void TAdvCustomToolBar::GrowToLargest() {
  Byte kind = 0;
  while (GrowButtonGroup(kind, true) > 0) {
  }
}

// ---- Key tips --------------------------------------------------------------------

namespace {
// Depth-first through a windowed control: the enabled, visible and showing
// glow buttons inside it.
template <class F>
bool WalkGlowButtons(TWinControl* W, F&& Visit) {
  for (Integer i = 0; i < W->ControlCount(); ++i) {
    TControl* c = W->Controls(i);
    // A hidden or disabled container is skipped with everything inside it. Visit returning true
    // ends the whole walk, not just the current level.
    if (!c->Enabled() || !c->Visible() || !c->Showing()) continue;
    if (IsGlowButton(c)) {
      if (Visit(c)) return true;
    } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (WalkGlowButtons(w, Visit)) return true;
    }
  }
  return false;
}

bool SameUpper(const String& A, const String& B) { return UpperCase(A) == UpperCase(B); }

// A toolbar button with a key tip of its own (menu buttons have theirs
// through the menu bar).
TAdvCustomToolBarButton* KeyTipButton(TControl* C) {
  auto* b = dynamic_cast<TAdvCustomToolBarButton*>(C);
  return b && !b->IsMenuButton() && !b->ShortCutHint().empty() ? b : nullptr;
}
}  // namespace

void TAdvCustomToolBar::ShowShortCutHints() {
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    if (!c->Enabled() || !c->Visible()) continue;
    if (auto g = GlowButtonOf(c))
      g->ShowGlowKeyTip();
    else if (TAdvCustomToolBarButton* b = KeyTipButton(c))
      b->ShowShortCutHint();
    else if (auto* w = dynamic_cast<TWinControl*>(c))
      WalkGlowButtons(w, [](TControl* b) {
        if (auto g = GlowButtonOf(b)) g->ShowGlowKeyTip();
        return false;
      });
  }
}

void TAdvCustomToolBar::HideShortCutHints() {
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    // Enabled and Visible are not tested for the toolbar's own controls, so the tip of a button
    // that was disabled while it showed goes too.
    if (auto g = GlowButtonOf(c))
      g->HideGlowKeyTip();
    else if (TAdvCustomToolBarButton* b = KeyTipButton(c))
      b->HideShortCutHint();
    else if (auto* w = dynamic_cast<TWinControl*>(c))
      WalkGlowButtons(w, [](TControl* b) {
        if (auto g = GlowButtonOf(b)) g->HideGlowKeyTip();
        return false;
      });
  }
  FCompactShortCutHintShowing = false;
}

void TAdvCustomToolBar::FireKeyTip(TControl* Button) {
  auto g = GlowButtonOf(Button);
  TAdvCustomToolBarButton* toolButton = g ? nullptr : KeyTipButton(Button);
  if (!g && !toolButton) return;
  const bool compactButton = Button == FCompactBtn;
  // The page this toolbar stands on, or for the clone in a compact popup the
  // page of the group it belongs to.
  TWinControl* pageControl = IsRibbonPage(Parent())                                  ? Parent()
                             : IsCompactWindow(Parent()) && FSelfClone ? FSelfClone->Parent()
                                                                       : nullptr;
  auto* page = IsRibbonPage(pageControl) ? dynamic_cast<IToolBarRibbonPage*>(pageControl) : nullptr;
  IToolBarPager* pager = PagerOfPage(pageControl);
  IToolBarMinimizedRibbon* ribbon = nullptr;
  bool ribbonHides = false;
  // The minimized ribbon's window is kept from hiding on deactivation while the collapsed group's
  // button is clicked, and its former setting is put back at the end.
  if (compactButton && pageControl && IsMinimizedRibbonWindow(pageControl->Parent()))
    if ((ribbon = dynamic_cast<IToolBarMinimizedRibbon*>(pageControl->Parent()))) {
      ribbonHides = ribbon->HideOnDeActivate();
      ribbon->SetHideOnDeActivate(false);
    }
  // A command runs with the key tips gone: it may open a window of its own
  // and keep it open until it returns.
  if (!compactButton) {
    if (page && page->ToolBarShortCutHintsShowing()) page->HideToolBarShortCutHints();
    if (FCompactShortCutHintShowing) HideShortCutHints();
  }
  // A click can destroy this toolbar, so the token is taken before it and tested before a member,
  // the page or the pager is touched again.
  auto alive = AliveToken();
  if (g)
    g->GlowKeyClick();
  else
    toolButton->KeyClick();
  if (!*alive) return;
  if (!compactButton && pager && pager->IsFloatingRibbonShowing()) pager->HideFloatingRibbon();
  if (FCompact && FSelfClone && IsRibbonPage(Parent())) {
    // The group's popup opened: its buttons show their key tips there.
    FSelfClone->ShowShortCutHints();
    FSelfClone->FCompactShortCutHintShowing = true;
    if (FCompactWindow && FCompactWindow->Visible() && FSelfClone->CanFocus()) FSelfClone->SetFocus();
  } else if (pager) {
    pager->RestoreFocusedControl();
  }
  if (ribbon) ribbon->SetHideOnDeActivate(ribbonHides);
}

// Returns true once a button has fired. Otherwise Partial has grown by the number of tips that
// still begin with Chars; it is added to, not reset, so a caller can sum over several toolbars.
// Typing A against AB, AC and F adds 2 and hides F. Chars must not be empty, as it would match a
// glow button without a tip.
bool TAdvCustomToolBar::HandleShortCutChars(const String& Chars, Integer& Partial) {
  const Integer n = Integer(Chars.size());
  // A key tip that still starts with what was typed stays; others go.
  auto narrow = [&](TToolBarGlow g) {
    const String tip = g->GlowKeyTip();
    if (!tip.empty() && SameUpper(Copy(tip, 1, n), Chars))
      ++Partial;
    else
      g->HideGlowKeyTip();
  };
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    if (auto g = GlowButtonOf(c)) {
      if (!SameUpper(g->GlowKeyTip(), Chars)) {
        narrow(g);
        continue;
      }
      // A match that cannot be clicked is passed over, so a later control with the same tip can
      // still fire.
      if (!c->Visible() || !c->Enabled()) continue;
      FireKeyTip(c);
      return true;
    }
    if (TAdvCustomToolBarButton* b = KeyTipButton(c)) {
      if (!SameUpper(b->ShortCutHint(), Chars)) {
        if (SameUpper(Copy(b->ShortCutHint(), 1, n), Chars))
          ++Partial;
        else
          b->HideShortCutHint();
        continue;
      }
      if (!c->Visible() || !c->Enabled()) continue;
      FireKeyTip(c);
      return true;
    }
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      const bool fired = WalkGlowButtons(w, [&](TControl* b) {
        auto g = GlowButtonOf(b);
        if (!g) return false;
        if (SameUpper(g->GlowKeyTip(), Chars)) {
          FireKeyTip(b);
          return true;
        }
        narrow(g);
        return false;
      });
      if (fired) return true;
    }
  }
  return false;
}

// ---- Keyboard --------------------------------------------------------------------

bool TypeToolBarKeyTip(TWinControl* Page, Word Key) {
  // The result tells whether the key was used up: false when no key tips are showing or for a
  // modifier, true even when the characters match no tip.
  auto* pageIf = IsRibbonPage(Page) ? dynamic_cast<IToolBarRibbonPage*>(Page) : nullptr;
  if (!pageIf || !pageIf->ToolBarShortCutHintsShowing()) return false;
  // Modifier keys type nothing and leave key-tip mode as it is; other keys
  // without a key-tip character end it.
  if (IsKeyTipModifierKey(Key)) return false;
  auto* pager = dynamic_cast<IToolBarPager*>(Page->Parent());
  const Char ch = KeyTipCharOf(Key);
  if (!ch) {
    pageIf->HideToolBarShortCutHints();
    if (Key == VK_ESCAPE && pager) {
      // Back at the tabs' key tips the pager takes the keyboard, so that
      // the next Escape reaches it and ends key-tip mode (left here, the
      // tips would stay up holding the mouse, and swallow the next click).
      if (IsRibbonPager(Page->Parent()) && Page->Parent()->CanFocus()) {
        pager->SetChangeByKeyPress(true);
        Page->Parent()->SetFocus();
      }
      pager->ShowTabShortCutHints();
    }
  } else {
    pageIf->ShortCutChars() += ch;
    // A fired button may have hidden the floating ribbon, and with it the
    // page clone the key tips stood on.
    auto pageAlive = Page->AliveToken();
    if (pageIf->HandleToolBarShortCutChars(pageIf->ShortCutChars()) && *pageAlive) pageIf->HideToolBarShortCutHints();
  }
  return true;
}

namespace {
// Tab order decides, and the stable sort keeps controls with equal TabOrder in the order of
// Controls. Hint windows, containers and controls that cannot take the focus are left out.
std::vector<TWinControl*> FocusOrder(const TAdvCustomToolBar* T) {
  std::vector<TWinControl*> order;
  for (Integer i = 0; i < T->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(T->Controls(i)))
      if (!dynamic_cast<THintWindow*>(w) && !IsToolBarContainer(w) && w->CanFocus()) order.push_back(w);
  std::stable_sort(order.begin(), order.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  return order;
}
}  // namespace

void TAdvCustomToolBar::ToolBarKeyDown(TObject* Sender, Word& Key, TShiftState) {
  TWinControl* page = IsRibbonPage(Parent()) ? Parent() : nullptr;
  auto* pageIf = dynamic_cast<IToolBarRibbonPage*>(page);
  auto* pager = page ? dynamic_cast<IToolBarPager*>(page->Parent()) : nullptr;
  if (pageIf && pageIf->ToolBarShortCutHintsShowing()) {
    TypeToolBarKeyTip(page, Key);
    return;
  }
  // Escape closes the popup of a collapsed group whose button has the focus
  // there, as it closes every Office popup.
  if (Key == VK_ESCAPE && FCompact) HideCompactWindow();
  if (Key == VK_ESCAPE && pager && pager->IsFloatingRibbonShowing()) pager->HideFloatingRibbon();
  if ((Key == VK_ESCAPE || Key == VK_UP) && pager && IsRibbonPager(page->Parent())) {
    pager->SetChangeByKeyPress(true);
    if (page->Parent()->CanFocus()) page->Parent()->SetFocus();
    return;
  }
  if (Key != VK_LEFT && Key != VK_RIGHT) return;
  const std::vector<TWinControl*> order = FocusOrder(this);
  // A sender that is not in the order, such as a control inside a container, gives end(), and then
  // no arrow key moves the focus.
  auto it = std::find(order.begin(), order.end(), dynamic_cast<TWinControl*>(static_cast<TComponent*>(Sender)));
  const bool left = Key == VK_LEFT;
  const bool atEdge = it != order.end() && (left ? it == order.begin() : it + 1 == order.end());
  // At the edge the focus passes to the neighbouring toolbar and wraps round: with A, B and C from
  // left to right, the right arrow on the last control of C goes to the first of A. Without a
  // ribbon page it stops at the edge.
  if (atEdge && pageIf) {
    const std::vector<TAdvCustomToolBar*> bars = pageIf->ListToolBarsByLeft();
    auto self = std::find(bars.begin(), bars.end(), this);
    if (self == bars.end() || bars.empty()) return;
    TAdvCustomToolBar* next;
    if (left)
      next = self == bars.begin() ? bars.back() : *(self - 1);
    else
      next = self + 1 == bars.end() ? bars.front() : *(self + 1);
    const std::vector<TWinControl*> nextOrder = FocusOrder(next);
    if (!nextOrder.empty()) (left ? nextOrder.back() : nextOrder.front())->SetFocus();
    return;
  }
  if (it == order.end()) return;
  if (left && it != order.begin())
    (*(it - 1))->SetFocus();
  else if (!left && it + 1 != order.end())
    (*(it + 1))->SetFocus();
}

// ---- Glow buttons on a ribbon page -----------------------------------------------

void TAdvCustomToolBar::HookGlowButtonEvents() {
  if (ComponentState().Contains(csDesigning) || !IsRibbonPage(Parent())) return;
  for (Integer i = 0; i < FATBControls->Count(); ++i)
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(FATBControls->GetItemsEx(i))) HookGlowButton(g);
}

// Assigning replaces the earlier handlers, so hooking a button twice does not double them. They
// capture this, so the toolbar has to outlive them.
void TAdvCustomToolBar::HookGlowButton(TAdvCustomGlowButton* Button) {
  Button->FOnInternalKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
    ToolBarKeyDown(Sender, Key, Shift);
  };
  Button->FOnSetButtonSize = [this](TObject* Sender, Integer&, Integer& H) {
    LargeButtonHeight(static_cast<TControl*>(static_cast<TComponent*>(Sender)), H);
  };
  Button->FOnGetShortCutHintPos = [this](TObject* Sender, TButtonSizeState, TShortCutHintPos& P) {
    ShortCutHintPosition(static_cast<TControl*>(static_cast<TComponent*>(Sender)), P);
  };
}

void TAdvCustomToolBar::LargeButtonHeight(TControl* Button, Integer& Height) {
  // A toolbar 90 high with a caption of 18 gives a large button a height of 67. While the group is
  // collapsed, FOldAutoPosition can answer for FAutoPositionControls.
  auto* g = dynamic_cast<TAdvCustomGlowButton*>(Button);
  if (g && g->ButtonSizeState() == bsLarge && (FAutoPositionControls || (FCompact && FOldAutoPosition)))
    Height = this->Height() - FCaptionHeight - 5;
}

void TAdvCustomToolBar::ShortCutHintPosition(TControl* Control, TShortCutHintPos& Position) {
  if (Position != shpAuto || !Control) return;
  // With a height of 90 and a caption of 18, a control of 57 or more counts as filling the
  // toolbar.
  if (Control->Height() >= Height() - FCaptionHeight - 15) {
    Position = shpBottom;
    return;
  }
  auto inRow = [&](Integer r) {
    // A row of 0 is unused, and a control belongs to a row when its top is within 4 pixels of it;
    // whatever fits neither of the first two gets shpBottomLeft.
    return FButtonRows[r] > 0 && std::abs(Control->Top() - FButtonRows[r]) <= 4;
  };
  const bool threeRows = FButtonRows[2] > 0;
  if (inRow(0))
    Position = threeRows ? shpTopLeft : shpAboveTopLeft;
  else if (inRow(1))
    Position = threeRows ? shpLeft : shpBelowBottomLeft;
  else
    Position = shpBottomLeft;
}

void TAdvCustomToolBar::ApplyPagerColorTones() {
  TWinControl* page = IsRibbonPage(Parent()) ? Parent() : nullptr;
  auto* pager = page ? dynamic_cast<IToolBarPager*>(page->Parent()) : nullptr;
  if (!pager || !pager->UsesColorTones() || IsEmptyTones(MetroTones())) return;
  const TColorTones tones = MetroTones();
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) {
      // A collapsed toolbar does not recolour its own glow buttons, but those in containers are
      // reached either way, one level deep.
      if (!FCompact) g->SetColorTones(tones);
    } else if (IsToolBarContainer(c)) {
      auto* w = static_cast<TWinControl*>(c);
      for (Integer j = 0; j < w->ControlCount(); ++j)
        if (auto* inner = dynamic_cast<TAdvGlowButton*>(w->Controls(j))) inner->SetColorTones(tones);
    }
  }
}
