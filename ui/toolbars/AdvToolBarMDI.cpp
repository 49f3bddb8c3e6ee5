// The menu bar's MDI side: a merged child menu, the list of MDI children in
// the window menu, the minimise/restore/close buttons of a maximised child,
// and the toolbar's hints.
#include <algorithm>
#include <memory>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
bool BeingLoaded(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
// The right and bottom edges lie outside, so an empty rectangle such as NoRect holds no point. A
// button that has no place therefore fails every hit test without a check of its own.
bool Inside(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }
const TRect NoRect{0, 0, 0, 0};
}  // namespace

// ---- Merging ---------------------------------------------------------------------

void TAdvCustomToolBar::MergeMenu(TMainMenu* AMenu) {
  // A merge needs both a menu to merge and a menu of the toolbar's own. If either is missing,
  // control falls to the end of the method, which undoes the present merge and forgets it.
  if (AMenu && FMenu) {
    if (AMenu == FMergedMenu || AMenu == FMenu) return;
    if (FMergedMenu) {
      // The old merge has to go first: DoMergeMenu looks for partners among the buttons SetMenu
      // made, and those taken over by the last merge no longer stand for the toolbar's own items.
      UndoMergeMenu();
      FMergedMenu->RemoveFreeNotification(this);
      FMergedMenu = nullptr;
    }
    FMergedMenu = AMenu;
    DoMergeMenu();
    // Paired with RemoveFreeNotification on both ways out of a merge, so the toolbar asks for word
    // of a menu's end just while it holds the pointer.
    FMergedMenu->FreeNotification(this);
    return;
  }
  UndoMergeMenu();
  if (FMergedMenu) FMergedMenu->RemoveFreeNotification(this);
  FMergedMenu = nullptr;
}

void TAdvCustomToolBar::UnmergeMenu(TMainMenu* AMenu) {
  // A menu that is not the merged one is ignored, so a child form may ask for its menu to be
  // unmerged after another child's has taken its place.
  if (AMenu && AMenu == FMergedMenu) MergeMenu(nullptr);
}

void TAdvCustomToolBar::DoMergeMenu() {
  TMenuItem* items = FMergedMenu->Items();
  // Buttons already taken over in this merge. If the child menu has two items of group 2 and the
  // bar has one button of that group, the first item takes the button and the second gets a new
  // one.
  std::vector<TAdvToolBarMenuButton*> taken;
  for (Integer i = 0; i < items->Count(); ++i) {
    TMenuItem* m = items->Items(i);
    TAdvToolBarMenuButton* owner = nullptr;
    // Group 0 means "no partner": such an item gets a button of its own.
    if (m->GroupIndex() != 0)
      for (Integer j = 0; j < FATBControls->Count() && !owner; ++j) {
        auto* b = dynamic_cast<TAdvToolBarMenuButton*>(FATBControls->GetItemsEx(j));
        if (b && b->FToolBarCreated && b->MenuItem() && b->MenuItem()->GroupIndex() == m->GroupIndex() &&
            std::find(taken.begin(), taken.end(), b) == taken.end())
          owner = b;
      }
    if (owner) {
      // The button now stands for the child's item and its own item has none. UndoMergeMenu does
      // not link it back but frees it by its tag; UpdateMenu then finds the item without a button
      // and builds the set anew.
      owner->AssignMenuItem(m);
      owner->SetInternalTag(1);
      taken.push_back(owner);
      continue;
    }
    auto* b = CreateObject<TAdvToolBarMenuButton>(this);
    try {
      b->SetParent(this);
      b->SetShowCaption(true);
      b->AssignMenuItem(m);
      b->SetInternalTag(1);
      b->SetAutoSize(true);
    } catch (...) {
      // A button that failed halfway must not stay in the toolbar: without its tag UndoMergeMenu
      // would pass it over.
      FreeObject(b);
      throw;
    }
  }
  // Order by group index: at each menu button's place, the smallest group
  // among the following ones (up to one of group 0) comes forward.
  auto menuButtonAt = [this](Integer i) {
    // Null for ordinary controls and for menu buttons placed by hand, so the ordering below
    // neither compares nor moves them.
    auto* b = dynamic_cast<TAdvToolBarMenuButton*>(FATBControls->GetItemsEx(i));
    return (b && (b->FToolBarCreated || b->InternalTag() == 1) && b->MenuItem()) ? b : nullptr;
  };
  // With groups 1, 2, 9 on the bar and a new button of group 5 at the end, places 0 and 1 stay; at
  // place 2 the smallest from there on is 5, which moves in front of 9 and gives 1, 2, 5, 9.
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    if (!menuButtonAt(i)) continue;
    Integer best = -1;
    for (Integer j = i; j < FATBControls->Count(); ++j) {
      TAdvToolBarMenuButton* b = menuButtonAt(j);
      if (!b) continue;
      if (b->MenuItem()->GroupIndex() == 0) break;
      // The strict comparison lets the first of several equal groups win, so they are brought
      // forward in the order they already have.
      if (best < 0 || b->MenuItem()->GroupIndex() < menuButtonAt(best)->MenuItem()->GroupIndex()) best = j;
    }
    if (best > i && menuButtonAt(best)->MenuItem()->GroupIndex() > 0) MoveToolBarControl(best, i);
  }
}

void TAdvCustomToolBar::UndoMergeMenu() {
  // Backwards, so that a button leaving the list does not shift those still to be visited.
  for (Integer i = FATBControls->Count() - 1; i >= 0; --i) {
    auto* b = dynamic_cast<TAdvToolBarMenuButton*>(FATBControls->GetItemsEx(i));
    if (b && b->InternalTag() == 1) {
      // These three fields may point at the button about to be freed; menu and mouse code would
      // otherwise follow them afterwards.
      if (b == FHotButton) FHotButton = nullptr;
      if (b == FLastMenuButton) FLastMenuButton = nullptr;
      if (b == FMenuButton) FMenuButton = nullptr;
      FreeObject(b);
    }
  }
  UpdateMenu();
}

// ---- MDI children in the window menu ---------------------------------------------

TCustomForm* TAdvCustomToolBar::GetParentFormOf() const {
  // The docks come before the parent, so a toolbar without a current dock still finds the form it
  // was last docked on. The walk includes its starting control and ends at the nearest form.
  const TControl* start = FCurrentDock ? FCurrentDock : FLastDock ? FLastDock : Parent();
  for (const TControl* c = start; c; c = c->Parent())
    if (auto* f = dynamic_cast<const TCustomForm*>(c)) return const_cast<TCustomForm*>(f);
  return nullptr;
}

void TAdvCustomToolBar::AddMDIChildMenu(TCustomForm* ChildForm, const String& Caption) {
  TCustomForm* form = GetParentFormOf();
  if (!form || !form->WindowMenu() || !FMenu || !ChildForm) return;
  // An empty caption takes the form's title as it is now; later changes of the title are not
  // followed. Nothing stops a form from being listed twice.
  FMDIChildMenuSL.emplace_back(Caption.empty() ? ChildForm->Caption() : Caption, ChildForm);
  ChildForm->FreeNotification(this);
}

void TAdvCustomToolBar::RemoveMDIChildMenu(TCustomForm* ChildForm, const String& Caption) {
  if (!ChildForm) return;
  // Form and caption must both match, whatever the case of the letters. A caller that added the
  // child under a caption of its own has to pass the same one here, and one call removes one
  // entry.
  const String text = UpperCase(Caption.empty() ? ChildForm->Caption() : Caption);
  for (auto it = FMDIChildMenuSL.begin(); it != FMDIChildMenuSL.end(); ++it)
    if (it->second == ChildForm && UpperCase(it->first) == text) {
      FMDIChildMenuSL.erase(it);
      return;
    }
}

// This empties the list that the next drop is built from. Items already in a dropped menu stay
// there until RestoreButtonMenu takes them out.
void TAdvCustomToolBar::RemoveAllMDIChildMenu() { FMDIChildMenuSL.clear(); }

void TAdvCustomToolBar::AddMDIChildItems() {
  TCustomForm* form = GetParentFormOf();
  if (!form || !form->WindowMenu() || !FButtonMenu) return;
  bool within = false;
  // Climbs from the window menu to its ancestors, so the children are listed both when the window
  // menu itself is dropped and when it is a sub-menu somewhere below the dropped item.
  for (TMenuItem* m = form->WindowMenu(); m && !within; m = m->Parent()) within = m == FButtonMenu;
  if (!within) return;
  TCustomForm* active = form->ActiveMDIChild();
  for (size_t i = 0; i < FMDIChildMenuSL.size(); ++i) {
    auto* item = CreateObject<TMenuItem>(this);
    item->SetCaption(FMDIChildMenuSL[i].first);
    item->SetTag(Integer(i));
    item->SetRadioItem(true);
    item->SetChecked(FMDIChildMenuSL[i].second == active);
    // The child is looked up again on the click: the list may have changed
    // (or the child gone) since the menu was built.
    item->OnClick = [this, child = FMDIChildMenuSL[i].second](TObject*) {
      const bool listed = std::any_of(FMDIChildMenuSL.begin(), FMDIChildMenuSL.end(),
                                      [child](const auto& e) { return e.second == child; });
      if (!listed || !GetParentFormOf()) return;
      if (child->CanFocus()) child->SetFocus();
    };
    // The item goes into the real window menu, which DropButtonMenu moves into the popup
    // afterwards. The second list records it so that RestoreButtonMenu can remove and free it
    // again.
    form->WindowMenu()->Add(item);
    FMDIChildMenuList.push_back(item);
  }
}

// ---- Full size -------------------------------------------------------------------

void TAdvCustomToolBar::SetFullSize(bool Value) {
  if (FFullSize == Value) return;
  FFullSize = Value;
  // The new value is kept even when the toolbar is not docked, but there is no row to rearrange
  // then.
  if (FToolBarState != tsDocked || !FCurrentDock) return;
  // Null when the dock does not offer this interface; the toolbar then just places its own
  // controls.
  auto* dock = dynamic_cast<IToolBarDockPanel*>(FCurrentDock);
  if (Value) {
    SetParentStyler(true);
    if (dock) dock->ToolBarFullSizeChanged(this);
    UpdateHiddenControls();
  }
  if (dock) dock->ArrangeToolBars();
  PositionControls(true);
}

// ---- MDI buttons -----------------------------------------------------------------

namespace {
// One toolbar of the program shows a maximised MDI child's buttons for its
// form: the form's window procedure runs through this hook, which repaints
// the toolbar whenever the form's frame changes (a child maximised or
// restored) and passes every message on.
struct TMDIFrameHook {
  // Null once the toolbar has let go. The hook may still sit in a chain of window procedures then,
  // and goes on as a plain pass-through.
  TAdvCustomToolBar* ToolBar = nullptr;
  TCustomForm* Form = nullptr;
  // Tells whether Form still exists, so that the pointer is not followed after the form is gone.
  std::shared_ptr<bool> FormAlive;
  TWndMethod Saved;
};
std::shared_ptr<TMDIFrameHook> gMDIFrameHook;

// A named type rather than a lambda, because target<TMDIFrameProc>() has to recognise the hook
// inside a form's window procedure.
struct TMDIFrameProc {
  std::shared_ptr<TMDIFrameHook> State;
  void operator()(TMessage& Message) const {
    // A copy: the toolbar may let go of the hook while the message runs.
    std::shared_ptr<TMDIFrameHook> s = State;
    // Invalidate marks the toolbar for a later paint, so it may come before the saved procedure:
    // the drawing reads the child's state when the paint runs.
    if (Message.Msg == WM_WINDOWPOSCHANGED && s->ToolBar) s->ToolBar->Invalidate();
    if (s->Saved) s->Saved(Message);
  }
};
}  // namespace

// Does nothing unless this toolbar holds the program's hook, so it may be called at any time.
void TAdvCustomToolBar::UnhookMDIFrame() {
  if (!gMDIFrameHook || gMDIFrameHook->ToolBar != this) return;
  std::shared_ptr<TMDIFrameHook> hook = std::move(gMDIFrameHook);
  gMDIFrameHook.reset();
  hook->ToolBar = nullptr;
  // The old procedure goes back only while the form's is still this hook;
  // one set on top of it keeps calling through, and the hook then passes on.
  if (hook->Form && hook->FormAlive && *hook->FormAlive && !hook->Form->ComponentState().Contains(csDestroying)) {
    // Comparing the state and not just the type makes sure that this very hook is taken off, not
    // another one of the same kind.
    const auto* mine = hook->Form->WindowProc().target<TMDIFrameProc>();
    if (mine && mine->State == hook) hook->Form->SetWindowProc(hook->Saved);
  }
}

void TAdvCustomToolBar::SetAutoMDIButtons(bool Value) {
  if (Value == FAutoMDIButtons || (Value && IsRibbonPager(Parent()))) return;
  FAutoMDIButtons = Value;
  // While designing or loading, the property just stores its value; no form is looked for and no
  // window procedure changes.
  if (BeingDesigned(this) || BeingLoaded(this)) return;
  // The buttons need a whole-row menu bar on a form.
  TCustomForm* form = Value && FFullSize && FMenu ? GetParentFormOf() : nullptr;
  if (form) {
    const auto* mine = form->WindowProc().target<TMDIFrameProc>();
    if (!mine) {
      // There is one slot for the hook, so a toolbar that holds it for another form has to give
      // that form's procedure back first.
      if (gMDIFrameHook && gMDIFrameHook->ToolBar) gMDIFrameHook->ToolBar->UnhookMDIFrame();
      auto hook = std::make_shared<TMDIFrameHook>();
      hook->ToolBar = this;
      hook->Form = form;
      hook->FormAlive = form->AliveToken();
      // Read before SetWindowProc below; afterwards the form's procedure would be the hook itself,
      // and passing a message on would never end.
      hook->Saved = form->WindowProc();
      gMDIFrameHook = hook;
      form->SetWindowProc(TMDIFrameProc{hook});
    }
  } else {
    UnhookMDIFrame();
    // Without a full-size row, a menu or a form the property falls back to false, so outside
    // loading those must be in place before it is turned on.
    FAutoMDIButtons = false;
  }
  Invalidate();
}

TCustomForm* TAdvCustomToolBar::ActiveMaximisedMDIChild() const {
  TCustomForm* form = GetParentFormOf();
  TCustomForm* child = form ? form->ActiveMDIChild() : nullptr;
  // Despite its name, this asks for a system menu icon, not for the maximised state.
  // DrawMDIButtons and MDIMouseUp test the window state themselves.
  return child && child->BorderIcons().Contains(biSystemMenu) ? child : nullptr;
}

TRect TAdvCustomToolBar::MDIButtonPlace(Integer Step) const {
  // The buttons are 18 pixels wide, 3 from the end and 1 apart, counted from the end: step 0 is
  // close, 1 restore, 2 minimise. On a bar 400 wide and 26 high without an indicator, close spans
  // 379 to 397, restore 360 to 378 and minimise 341 to 359, with their top at 4.
  const Integer end = 21 + ((FShowOptionIndicator && !FFullSize) ? FPopupIndicatorWidth : 0);
  TRect r;
  if (Horizontal()) {
    // A bar lower than 22 pixels would centre the button closer to the edge, so 2 is the least
    // margin.
    const Integer top = std::max(2, (Height() - 18) / 2);
    r = Rect(Width() - end, top, Width() - end + 18, top + 18);
    for (Integer i = 0; i < Step; ++i) r = Rect(r.Left - 19, r.Top, r.Left - 1, r.Bottom);
  } else {
    const Integer left = std::max(2, (Width() - 18) / 2);
    r = Rect(left, Height() - end, left + 18, Height() - end + 18);
    for (Integer i = 0; i < Step; ++i) r = Rect(r.Left, r.Top - 19, r.Right, r.Top - 1);
  }
  return r;
}

TRect TAdvCustomToolBar::MDICloseButtonRect() const { return ActiveMaximisedMDIChild() ? MDIButtonPlace(0) : NoRect; }

TRect TAdvCustomToolBar::MDIMaxButtonRect() const {
  return ActiveMaximisedMDIChild() && FToolBarState != tsFloating ? MDIButtonPlace(1) : NoRect;
}

TRect TAdvCustomToolBar::MDIMinButtonRect() const {
  return ActiveMaximisedMDIChild() && FToolBarState != tsFloating ? MDIButtonPlace(2) : NoRect;
}

void TAdvCustomToolBar::DrawMDIButtons(TCanvas* C) {
  TCustomForm* child = ActiveMaximisedMDIChild();
  // Painting decides whether the buttons are there, and the mouse methods read the flag: a press
  // counts after the buttons' state has been through a paint.
  FMDIButtonsVisible = FAutoMDIButtons && child && child->WindowState() == wsMaximized && FToolBarState != tsFloating;
  if (!FMDIButtonsVisible || !FCurrentToolBarStyler) return;
  AdvToolBar::TButtonAppearance* a = FCurrentToolBarStyler->ButtonAppearance();
  const bool canMax = child->BorderIcons().Contains(biMaximize), canMin = child->BorderIcons().Contains(biMinimize);
  // Pressed wins over hot, and a button that is neither gets no background. A clNone colour
  // switches its part off: a gradient needs both colours, a plain fill the first, and the frame
  // its own.
  auto face = [&](const TRect& R, bool Down, bool Hot) {
    TColor from = clNone, to = clNone, border = clNone;
    bool horizontal = true;
    if (Down) {
      from = a->ColorDown();
      to = a->ColorDownTo();
      border = a->BorderDownColor();
      horizontal = a->GradientDirectionDown() == AdvToolBar::gdHorizontal;
    } else if (Hot) {
      from = a->ColorHot();
      to = a->ColorHotTo();
      border = a->BorderHotColor();
      horizontal = a->GradientDirectionHot() == AdvToolBar::gdHorizontal;
    } else {
      return;
    }
    if (from != clNone && to != clNone) {
      FillStepGradient(C, from, to, 40, R, horizontal);
    } else if (from != clNone) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(from);
      C->FillRect(R);
    }
    if (border != clNone) {
      // A clear brush makes Rectangle draw the outline alone; a solid one would cover the gradient
      // just painted.
      C->Brush()->SetStyle(bsClear);
      C->Pen()->SetColor(border);
      C->Rectangle(R);
    }
  };
  const TColor gray = RGB(128, 128, 128);
  // Close.
  TRect r = MDICloseButtonRect();
  face(r, FDownMDIClose, FHotMDIClose);
  // Centres the 8 pixel glyph in the 18 pixel button, 5 from the left and top.
  Integer x = r.Left + (r.Width() - 8) / 2, y = r.Top + (r.Height() - 8) / 2;
  C->Pen()->SetColor(clBlack);
  // Each diagonal of the cross is two strokes a pixel apart, for thickness. LineTo leaves out its
  // end point, so the ends given lie one step further.
  C->MoveTo(x, y + 7);
  C->LineTo(x + 8, y);
  C->MoveTo(x + 1, y + 7);
  C->LineTo(x + 7, y);
  C->MoveTo(x, y + 1);
  C->LineTo(x + 8, y + 8);
  C->MoveTo(x + 1, y + 1);
  C->LineTo(x + 7, y + 8);
  // Restore.
  r = MDIMaxButtonRect();
  face(r, FDownMDIMax, FHotMDIMax);
  x = r.Left + (r.Width() - 8) / 2;
  y = r.Top + (r.Height() - 8) / 2;
  C->Pen()->SetColor(canMax ? clBlack : gray);
  if (Horizontal()) {
    C->MoveTo(x + 2, y);
    C->LineTo(x + 8, y);
    C->MoveTo(x + 2, y + 1);
    C->LineTo(x + 8, y + 1);
    C->MoveTo(x + 8, y);
    C->LineTo(x + 8, y + 6);
    C->MoveTo(x, y + 3);
    C->LineTo(x + 7, y + 3);
    C->MoveTo(x, y + 4);
    C->LineTo(x + 7, y + 4);
    C->MoveTo(x, y + 4);
    C->LineTo(x, y + 8);
    C->LineTo(x + 6, y + 8);
    C->LineTo(x + 6, y + 4);
  } else {
    // The same two overlapping windows turned a quarter clockwise, with their thick title edges on
    // the right; hence the coordinates count from the button's right edge.
    const Integer rr = r.Right;
    C->MoveTo(rr - 5, y + 2);
    C->LineTo(rr - 5, y + 8);
    C->MoveTo(rr - 6, y + 2);
    C->LineTo(rr - 6, y + 8);
    C->MoveTo(rr - 5, y + 8);
    C->LineTo(rr - 11, y + 8);
    C->MoveTo(rr - 8, y);
    C->LineTo(rr - 8, y + 7);
    C->MoveTo(rr - 9, y);
    C->LineTo(rr - 9, y + 7);
    C->MoveTo(rr - 9, y);
    C->LineTo(rr - 13, y);
    C->LineTo(rr - 13, y + 6);
    C->LineTo(rr - 9, y + 6);
  }
  // Minimise.
  r = MDIMinButtonRect();
  face(r, FDownMDIMin, FHotMDIMin);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(canMin ? clBlack : gray);
  if (Horizontal()) {
    const Integer bx = r.Left + (r.Width() - 6) / 2;
    C->FillRect(Rect(bx, r.Bottom - 6, bx + 6, r.Bottom - 4));
  } else {
    const Integer by = r.Top + (r.Height() - 6) / 2;
    C->FillRect(Rect(r.Left + 5, by, r.Left + 7, by + 6));
  }
}

void TAdvCustomToolBar::MDIMouseDown(Integer X, Integer Y) {
  if (!FAutoMDIButtons || !FMDIButtonsVisible) return;
  TCustomForm* child = ActiveMaximisedMDIChild();
  if (!child) return;
  // A press is merely noted here and MDIMouseUp acts on it. Close needs no icon test, as the child
  // was found by its system menu icon; the other two ignore the press when the child lacks theirs.
  if (Inside(MDICloseButtonRect(), X, Y))
    FDownMDIClose = true;
  else if (Inside(MDIMaxButtonRect(), X, Y) && child->BorderIcons().Contains(biMaximize))
    FDownMDIMax = true;
  else if (Inside(MDIMinButtonRect(), X, Y) && child->BorderIcons().Contains(biMinimize))
    FDownMDIMin = true;
  else
    return;
  Invalidate();
}

void TAdvCustomToolBar::MDIMouseMove(Integer X, Integer Y) {
  if (!FAutoMDIButtons) return;
  // Repaints on a change alone, so moving about within one button costs no painting.
  auto follow = [this](bool& Flag, bool Now) {
    if (Flag == Now) return;
    Flag = Now;
    Invalidate();
  };
  // When the child goes away the three places become NoRect, and the next move clears whatever was
  // hot.
  follow(FHotMDIClose, Inside(MDICloseButtonRect(), X, Y));
  follow(FHotMDIMax, Inside(MDIMaxButtonRect(), X, Y));
  follow(FHotMDIMin, Inside(MDIMinButtonRect(), X, Y));
}

void TAdvCustomToolBar::MDIMouseUp(Integer X, Integer Y) {
  if (!FAutoMDIButtons || BeingDesigned(this)) return;
  TCustomForm* child = ActiveMaximisedMDIChild();
  // Asked again on release, because the child may have been closed, restored or replaced since the
  // press.
  const bool act = child && child->WindowState() == wsMaximized && FMDIButtonsVisible && FToolBarState != tsFloating;
  if (FDownMDIClose) {
    const bool over = Inside(MDICloseButtonRect(), X, Y);
    // The flags are reset before the child is told to close, so whatever runs during Close finds
    // no button still pressed. A press dragged off the button is dropped.
    FDownMDIClose = FHotMDIClose = false;
    Invalidate();
    if (act && over) child->Close();
  } else if (FDownMDIMax) {
    FDownMDIMax = false;
    Invalidate();
    if (act && child->BorderIcons().Contains(biMaximize)) child->SetWindowState(wsNormal);
  } else if (FDownMDIMin) {
    FDownMDIMin = false;
    Invalidate();
    if (act && child->BorderIcons().Contains(biMinimize)) child->SetWindowState(wsMinimized);
  }
}

// ---- Hints -----------------------------------------------------------------------

void TAdvCustomToolBar::CMHintShow(TMessage& Message) {
  // The inherited handler goes first and fills in the usual hint; what follows replaces it where a
  // more specific one applies.
  TCustomControl::CMHintShow(Message);
  auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
  if (!info) return;
  const TPoint p = info->CursorPos;
  auto offer = [&](const TRect& R, const String& Text) {
    if (!ShowHint() || Text.empty() || !Inside(R, p.X, p.Y)) return;
    info->HintStr = Text;
    // Ties the hint to the button's area, so that it ends when the mouse leaves the button and not
    // the whole toolbar.
    info->CursorRect = R;
  };
  if (FToolBarState == tsFloating) {
    if (FShowClose) offer(GetCloseButtonRect(), FHintCloseButton);
    if (FShowOptionIndicator) offer(GetOptionButtonRect(), FHintOptionButton);
  } else if (FShowOptionIndicator) {
    offer(RightHandleShown() ? GetRightHandleRect() : GetCaptionOptionRect(), FHintOptionButton);
  }
  // Disabled controls of a ribbon group show their own hint when the pager
  // asks for it.
  if (BeingDesigned(this)) return;
  IToolBarPager* pager = EffectivePager();
  if (!pager || !pager->ShowDisabledControlsHint()) return;
  // A hint other than the toolbar's own, such as the option button's set above, is left alone.
  if (!info->HintStr.empty() && info->HintStr != Hint()) return;
  if (FHintCtrl && !FHintCtrl->Enabled() && FHintCtrl->ShowHint()) {
    info->HintStr = FHintCtrl->Hint();
    info->HintControl = FHintCtrl;
  }
}
