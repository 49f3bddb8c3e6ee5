// A toolbar as a form's menu bar: a menu button per top-level item, the
// item's sub-menu dropped below its button, the keyboard loop of Alt and
// F10, accelerators, and the toolbar's keys on ribbon pages and in a compact
// popup.
#include <algorithm>

#include "classlib/ActnList.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "platform/OwnerDraw.h"
#include "platform/Window.h"
#include "ui/controls/KeyTipKeys.h"
#include "ui/foundation/menus/AdvMenus.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/AdvToolBarMenuHooks.h"

namespace {
bool BeingLoaded(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

// The form of WM_SYSKEYDOWN that the class library sends back to the control itself.
constexpr UINT CN_SYSKEYDOWN_MSG = CN_BASE + WM_SYSKEYDOWN;

// The toolbar whose keyboard menu loop runs (one per program).
TAdvCustomToolBar* LoopToolBar = nullptr;

// The accelerator of a caption: the character after a single "&".
Char AcceleratorOf(const String& Caption) {
  // Stopping one short of the end means a trailing "&" gives no accelerator. In "Save && &Exit"
  // the doubled sign is skipped as a literal one and the result is E.
  for (size_t i = 0; i + 1 < Caption.size(); ++i)
    if (Caption[i] == u'&') {
      if (Caption[i + 1] == u'&') {
        ++i;
        continue;
      }
      return Caption[i + 1];
    }
  return 0;
}

// Folds the letters a to z and leaves other characters as they are, so accented accelerators match
// in their own case.
Char UpperChar(Char C) { return (C >= u'a' && C <= u'z') ? Char(C - 32) : C; }
}  // namespace

// ---- Menu button -----------------------------------------------------------------

TAdvToolBarMenuButton::TAdvToolBarMenuButton(TComponent* AOwner) : TAdvCustomToolBarButton(AOwner) {
  SetParentStyler(true);
}

bool TAdvCustomToolBarButton::CheckMenuDropdown() {
  if (BeingDesigned(this)) return false;
  // AutoPopup is asked of an attached drop-down menu; a linked menu item drops without it.
  if (((FDropDownMenu && FDropDownMenu->AutoPopup()) || FMenuItem) && FAdvToolBar)
    return FAdvToolBar->DropButtonMenu(this);
  return false;
}

void TAdvCustomToolBarButton::DoDropDown() {
  if (!IsMenuButton()) return;
  // The pressed look must be painted first, because the drop below does not return until the menu
  // has closed.
  FState = absDropDown;
  Repaint();
  CheckMenuDropdown();
}

// ---- The Menu property -----------------------------------------------------------

void TAdvCustomToolBar::FreeToolBarMenuButtons() {
  for (Integer i = FATBControls->Count() - 1; i >= 0; --i) {
    auto* b = dynamic_cast<TAdvToolBarMenuButton*>(FATBControls->GetItemsEx(i));
    // Takes the buttons SetMenu made and leaves those placed by hand in the toolbar.
    if (b && b->FToolBarCreated) {
      if (b == FHotButton) FHotButton = nullptr;
      if (b == FLastMenuButton) FLastMenuButton = nullptr;
      if (b == FMenuButton) FMenuButton = nullptr;
      FreeObject(b);
    }
  }
}

void TAdvCustomToolBar::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  // A menu bar takes no controls dropped onto it. The changed style needs a new window, and as the
  // flag is gone afterwards, later calls do not recreate it again.
  if (FControlStyle.Contains(csAcceptsControls)) {
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csMenuEvents};
    if (HandleAllocated()) RecreateWnd();
  }
  if (FMenu) {
    // The old buttons are linked to items of the old menu, so they go before FMenu changes.
    FreeToolBarMenuButtons();
    FMenu->RemoveFreeNotification(this);
  }
  FMenu = Value;
  if (!FMenu) return;
  FMenu->FreeNotification(this);
  FMenu->Handle();
  // While loading, a menu without images does not wipe out an image list the toolbar may have read
  // for itself.
  if (!BeingLoaded(this) || FMenu->Images()) SetImages(FMenu->Images());
  TMenuItem* items = FMenu->Items();
  std::vector<TAdvToolBarMenuButton*> made;
  for (Integer i = 0; i < items->Count(); ++i) {
    auto* b = CreateObject<TAdvToolBarMenuButton>(this);
    try {
      b->SetParent(this);
      b->SetShowCaption(true);
      b->AssignMenuItem(items->Items(i));
      b->FToolBarCreated = true;
      b->SetAutoSize(true);
    } catch (...) {
      FreeObject(b);
      throw;
    }
    made.push_back(b);
  }
  // Linked once more in list order, now that all stand in the toolbar.
  Integer k = 0;
  for (Integer i = 0; i < FATBControls->Count() && k < items->Count(); ++i)
    if (auto* b = dynamic_cast<TAdvToolBarMenuButton*>(FATBControls->GetItemsEx(i)); b && b->FToolBarCreated)
      b->AssignMenuItem(items->Items(k++));
}

void TAdvCustomToolBar::UpdateMenu() {
  if (!FMenu) return;
  FMenu->Handle();
  TMenuItem* items = FMenu->Items();
  for (Integer i = 0; i < items->Count(); ++i) {
    TAdvToolBarMenuButton* found = nullptr;
    for (Integer j = 0; j < FATBControls->Count() && !found; ++j)
      if (auto* b = dynamic_cast<TAdvToolBarMenuButton*>(FATBControls->GetItemsEx(j));
          b && b->FToolBarCreated && b->MenuItem() == items->Items(i))
        found = b;
    if (!found) {
      TMainMenu* menu = FMenu;
      // SetMenu returns at once for the menu it already has, so it is cleared first to force a
      // rebuild. One item without a button is enough to rebuild them all.
      SetMenu(nullptr);
      SetMenu(menu);
      return;
    }
    found->AssignMenuItem(items->Items(i));
  }
}

// ---- Dropping a menu -------------------------------------------------------------

void TAdvCustomToolBar::RestoreButtonMenu() {
  // Without FButtonMenu there is no item to give the entries back to. That is also the case for a
  // button's own drop-down menu, which must not be freed here.
  if (!FButtonMenu || !FMenuButton || !FMenuButton->MenuItem() || !FTempMenu) return;
  TMenuItem* temp = FTempMenu->Items();
  // Taking from the end and inserting at the front keeps the order: of A, B, C first C goes home,
  // then B before it, then A.
  for (Integer i = temp->Count() - 1; i >= 0; --i) {
    TMenuItem* it = temp->Items(i);
    temp->Remove(it);
    FButtonMenu->Insert(0, it);
  }
  // Back home, the items take back the handlers they had: the temporary
  // menu's would call a freed menu at the next measure or paint. Only items
  // still in the menu are touched; a click may have freed others.
  std::vector<TBorrowedHandlers> borrowed;
  borrowed.swap(FBorrowedHandlers);
  std::function<void(TMenuItem*)> giveBack = [&](TMenuItem* it) {
    for (const TBorrowedHandlers& b : borrowed)
      if (b.Item == it) {
        if (b.Measure) it->OnMeasureItem = nullptr;
        if (b.Draw) it->OnAdvancedDrawItem = nullptr;
      }
    for (Integer i = 0; i < it->Count(); ++i) giveBack(it->Items(i));
  };
  for (Integer i = 0; i < FButtonMenu->Count(); ++i) giveBack(FButtonMenu->Items(i));
  TPopupMenu* menu = FTempMenu;
  // The fields are cleared before the menu is freed, so a second call, or one made during the
  // freeing, finds nothing to do.
  FTempMenu = nullptr;
  FMenuButton = nullptr;
  FButtonMenu = nullptr;
  FreeObject(menu);
  // The MDI children listed for this drop leave the window menu again.
  std::vector<TMenuItem*> listed;
  // This has to follow the move above: the listed items are then back under the window menu, from
  // where they can be removed and freed.
  listed.swap(FMDIChildMenuList);
  for (TMenuItem* m : listed) {
    if (TMenuItem* parent = m->Parent()) parent->Remove(m);
    FreeObject(m);
  }
}

// A linked item's entries are moved into a temporary popup, and Popup blocks until that closes.
// They go home later, when the posted WM_MENUCLOSED reaches MenuClosed and RestoreButtonMenu, so a
// chosen entry is still in place when its command runs. False means nothing was dropped or the
// toolbar or button went away.
bool TAdvCustomToolBar::DropButtonMenu(TAdvCustomToolBarButton* Button) {
  if (!Button) return false;
  // The popup takes the mouse capture. With the flag on, WM_CAPTURECHANGED would end the keyboard
  // loop; MenuClosed sets it again.
  FCaptureChangeCancels = false;
  // Handlers run by Click and by the popup may free the toolbar or the button. The tokens are
  // asked before any member is used again.
  auto alive = AliveToken();
  auto buttonAlive = Button->AliveToken();
  // Once a menu is chosen, "menu closed" is posted on every way out, once,
  // after the menu has closed (a post before the popup would be taken inside
  // its loop and take the items out of the showing menu).
  struct PostClosed {
    TAdvCustomToolBar* T;
    std::shared_ptr<bool> Alive;
    bool Armed = false;
    ~PostClosed() {
      if (Armed && *Alive && T->HandleAllocated()) PostMessage(T->Handle(), WM_MENUCLOSED, 0, 0);
    }
  } closed{this, alive};
  if (Button->DropDownMenu()) {
    closed.Armed = true;
    FTempMenu = Button->DropDownMenu();
  } else if (TMenuItem* item = Button->MenuItem()) {
    closed.Armed = true;
    // The click lets the item's handler fill its sub-menu before the entries are taken. When the
    // bar itself moved on to an item without entries, the click is left out, since it would carry
    // out a command.
    if (!(Button->FInternalClick && item->Count() == 0)) item->Click();
    if (!*alive || !*buttonAlive) return false;
    // Entries of an earlier drop go home before FTempMenu and FButtonMenu are overwritten, as
    // those fields are the way back to them.
    RestoreButtonMenu();
    auto* temp = CreateObject<TAdvPopupMenu>(this);
    if (TMenu* parent = item->GetParentMenu()) {
      temp->SetImages(parent->Images());
      if (auto* adv = dynamic_cast<TAdvMainMenu*>(parent)) temp->SetDisabledImages(adv->DisabledImages());
    }
    FTempMenu = temp;
    // AddMDIChildItems compares the window menu with FButtonMenu, so this is set first, and the
    // call comes before the entries move so that the children move with them.
    FButtonMenu = item;
    AddMDIChildItems();
    FBorrowedHandlers.clear();
    std::function<void(TMenuItem*)> note = [&](TMenuItem* it) {
      // Notes which handlers each entry lacks before the popup is shown. RestoreButtonMenu clears
      // just these, so handlers the program set itself survive. An entry with either kind of draw
      // handler counts as having one.
      const bool measure = !it->OnMeasureItem, draw = !it->OnDrawItem && !it->OnAdvancedDrawItem;
      if (measure || draw) FBorrowedHandlers.push_back({it, measure, draw});
      for (Integer i = 0; i < it->Count(); ++i) note(it->Items(i));
    };
    for (Integer i = 0; i < item->Count(); ++i) note(item->Items(i));
    for (Integer i = item->Count() - 1; i >= 0; --i) {
      TMenuItem* sub = item->Items(i);
      item->Remove(sub);
      temp->Items()->Insert(0, sub);
    }
  } else {
    // No menu was chosen, so the guard above is not armed; the message is posted by hand to let
    // MenuClosed reset the bar's state.
    if (HandleAllocated()) PostMessage(Handle(), WM_MENUCLOSED, 0, 0);
    return false;
  }
  TPopupMenu* menu = FTempMenu;
  Integer visible = 0;
  for (Integer i = 0; i < menu->Items()->Count(); ++i)
    if (menu->Items()->Items(i)->Visible()) ++visible;
  Perform(WM_CANCELMODE, 0, 0);
  menu->SetPopupComponent(this);
  SetHotMenuIndex(-1);
  // The place must be known before the popup has a window, so its width is measured beforehand.
  const Integer width = MenuSystemItemWidth(Canvas(), menu, true);
  TPoint p;
  switch (FPosition) {
    case daLeft:
      p = Button->ClientToScreen(Point(Button->ClientWidth(), 1));
      break;
    case daRight:
      // On a bar docked at the right the menu opens to the left, its right edge meeting the
      // button's left one.
      p = Button->ClientToScreen(Point(0, 1));
      p.X -= width;
      break;
    default: {
      p = Button->ClientToScreen(Point(0, Button->ClientHeight()));
      POINT pt{};
      pt.x = p.X;
      pt.y = p.Y;
      Integer monitorHeight = Screen->Height(), monitorRight = Screen->Width();
      if (HMONITOR m = MonitorFromPoint(pt, MONITOR_DEFAULTTONULL)) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (GetMonitorInfo(m, &info)) {
          monitorHeight = info.rcMonitor.bottom - info.rcMonitor.top;
          monitorRight = info.rcMonitor.right;
        }
      }
      Integer h = 0;
      // Under a bar at the top the visible entries are measured one by one; elsewhere the system's
      // menu height times the number of entries serves as an estimate.
      if (FPosition == daTop) {
        for (Integer i = 0; i < menu->Items()->Count(); ++i) {
          TMenuItem* it = menu->Items()->Items(i);
          if (!it->Visible()) continue;
          Integer iw = 10, ih = 10;
          it->MeasureItem(Canvas(), iw, ih);
          h += ih;
        }
      } else {
        h = GetSystemMetrics(SM_CYMENU) * menu->Items()->Count();
      }
      // On a screen 1080 high, a button 22 high ending at 1050 with a menu of 200 gives 1080 <
      // 1260, so the menu moves to 1050 - 226 = 824 and ends 4 pixels above the button.
      if (monitorHeight < h + p.Y + 10) p.Y -= Button->Height() + h + 4;
      // With the right edge at 1920 and a menu 200 wide starting at 1800, 1920 < 2052 holds and
      // the menu starts at 1668 instead, leaving 52 pixels free.
      if (monitorRight < width + p.X + 52) p.X = monitorRight - width - 52;
      break;
    }
  }
  // Set before the popup, because PressMenuButton reads it while the menu's loop is running.
  FMenuDropped = true;
  if (auto* adv = dynamic_cast<TAdvPopupMenu*>(menu); adv && FCurrentToolBarStyler)
    adv->SetMenuStyler(FCurrentToolBarStyler->CurrentAdvMenuStyler());
  const bool hasItems = menu->Items()->Count() > 0;
  // In menu-bar mode the filter hook watches the popup's loop: the arrow
  // keys and the mouse move on to the neighbour menu buttons.
  struct FilterHook {
    bool Installed = false;
    ~FilterHook() {
      // The destructor covers the early returns below, so the hook does not outlive the popup when
      // the toolbar or button is freed meanwhile.
      if (Installed) StopMenuBarFilterHook();
    }
  } hook;
  if (hasItems && FMenu) {
    MenuBarToolBar = this;
    MenuBarButtonIndex = Button->Index();
    StartMenuBarFilterHook();
    hook.Installed = true;
  }
  // A menu whose entries are all hidden is not shown, but the steps after it still run and the
  // posted message still gives the entries back.
  if (hasItems && visible > 0) {
    Button->FMenuDisplayed = true;
    menu->Popup(p.X, p.Y);
    if (!*alive) return false;
    if (!*buttonAlive) return true;
    FLastMenuButton = Button;
  }
  if (hook.Installed) {
    hook.Installed = false;
    StopMenuBarFilterHook();
  }
  // Also set when nothing was shown: RestoreButtonMenu gives nothing back without a menu button.
  FMenuButton = Button;
  Button->ClearMouseState();
  // Left by Escape or for a neighbour: the bar keeps a hot button.
  if (MenuBarKeepMode && FMenuFocused) SetHotButton(Button);
  ControlUsed(Button);
  return true;
}

void TAdvCustomToolBar::MenuClosed() {
  // Both are read before RestoreButtonMenu, which clears FMenuButton.
  TAdvCustomToolBarButton* last = FLastMenuButton;
  TAdvCustomToolBarButton* shown = FMenuButton;
  RestoreButtonMenu();
  if (last && Parent() && FMenu && !last->FInternalClick) {
    POINT c{};
    GetCursorPos(&c);
    const TPoint local = ScreenToClient(Point(c.x, c.y));
    if (ControlAtPos(local, false) == last) {
      // The press that closed the menu on its own button must not open it again.
      last->FMenuBeingClosed = true;
      // The posted release, just inside the button, completes the press that closed the menu.
      if (HandleAllocated())
        PostMessage(Handle(), WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(last->Left() + 1, last->Top() + 1));
    }
  }
  FMenuDropped = false;
  if (last) last->FMenuDisplayed = false;
  if (shown) shown->Invalidate();
  if (last && last != shown) last->Invalidate();
  FCaptureChangeCancels = true;
  // The closed menu has given its items back: now the neighbour's may drop.
  if (FPendingMenuPress.Pending && HandleAllocated()) {
    // Copied and cleared before posting, so one waiting press is sent once.
    const TPendingMenuPress press = FPendingMenuPress;
    FPendingMenuPress = TPendingMenuPress{};
    PostMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.At.X, press.At.Y));
    if (press.WithRelease) PostMessage(Handle(), WM_LBUTTONUP, 0, MAKELPARAM(press.At.X, press.At.Y));
  }
}

// ---- Hot button ------------------------------------------------------------------

bool TAdvCustomToolBar::SetHotButton(TAdvCustomToolBarButton* Button) {
  // FHotButton is not set here; HotStateChanged keeps it in step with the button's own state. The
  // result tells whether there was a button to switch.
  if (Button) {
    Button->SetHot(true);
    return true;
  }
  if (!FHotButton) return false;
  FHotButton->SetHot(false);
  return true;
}

bool TAdvCustomToolBar::SetHotMenuIndex(Integer Index) {
  if (Index < 0) return SetHotButton(nullptr);
  // Counts just the menu buttons a user can reach. With File, a disabled Edit and View, index 1 is
  // View.
  Integer n = 0;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* b = dynamic_cast<TAdvToolBarMenuButton*>(FATBControls->GetItemsEx(i));
    if (!b || !b->Visible() || !b->Enabled()) continue;
    if (FToolBarState == tsDocked && IsHidden(b)) continue;
    if (n++ == Index) return SetHotButton(b);
  }
  return false;
}

void TAdvCustomToolBar::HotStateChanged(TAdvCustomToolBarButton* Button) {
  if (!Button) return;
  if (Button->Hot()) {
    if (FHotButton && FHotButton != Button) {
      TAdvCustomToolBarButton* old = FHotButton;
      // Cleared before the old button is switched off, so that its own report of the change finds
      // nothing left to undo. In this way at most one button is on record as hot.
      FHotButton = nullptr;
      old->SetHot(false);
    }
    FHotButton = Button;
  } else if (FHotButton == Button) {
    FHotButton = nullptr;
  }
}

TAdvCustomToolBarButton* TAdvCustomToolBar::FindAcceleratorButton(Char Key) const {
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* b = dynamic_cast<TAdvCustomToolBarButton*>(FATBControls->GetItemsEx(i));
    if (!b || !b->Visible() || !b->Enabled()) continue;
    // Looks at the toolbar's buttons of either kind, not just menu buttons. If two share a letter,
    // the first in toolbar order wins.
    const Char a = AcceleratorOf(b->Caption());
    if (a && UpperChar(a) == UpperChar(Key)) return b;
  }
  return nullptr;
}

// ---- The keyboard menu loop ------------------------------------------------------

void TAdvCustomToolBar::BeginMenuLoop(TAdvCustomToolBarButton* Button) {
  LoopToolBar = this;
  // With the capture, mouse presses elsewhere in the program come to the bar, and losing it is the
  // sign to leave the loop.
  SetMouseCapture(true);
  FMenuFocused = true;
  if (!FKeyboardHook) {
    // While no menu is dropped the thread's keys come to the menu bar; losing
    // the activation ends the loop.
    MenuBarKeyToolBar = this;
    StartMenuBarKeyHook();
    // Kept as the mark that this toolbar started the hook: it prevents a second start and tells
    // EndMenuLoop that there is one to stop.
    FKeyboardHook = MenuBarKeyHookHandle;
  }
  if (Button) {
    SetHotMenuIndex(Button->Index());
    Button->DoDropDown();
  } else {
    // With no button given, as for Alt alone, the first one lights up and a lost capture may end
    // the loop at once. With a button, that waits until its menu has closed.
    SetHotMenuIndex(0);
    FCaptureChangeCancels = true;
  }
}

// May be called again after the loop has ended, or from inside itself: releasing the capture can
// bring WM_CAPTURECHANGED back here, and by then the hook's handle is already cleared.
void TAdvCustomToolBar::EndMenuLoop() {
  if (FKeyboardHook) {
    // Another menu bar may have taken the hook over meanwhile; then it is not this one's to stop.
    if (MenuBarKeyToolBar == this) StopMenuBarKeyHook();
    FKeyboardHook = nullptr;
  }
  if (FMenuFocused) {
    if (MouseCapture()) SetMouseCapture(false);
    FMenuFocused = false;
  }
  if (LoopToolBar == this) LoopToolBar = nullptr;
  // This is what lets the message loop in RunMenuLoop come to its end.
  FInMenuLoop = false;
  FCaptureChangeCancels = false;
  SetHotMenuIndex(-1);
}

bool TAdvCustomToolBar::RunMenuLoop(TAdvCustomToolBarButton* Button) {
  if (FInMenuLoop) {
    // One loop at a time: a call during the loop presses the given button instead of starting a
    // second one.
    if (!Button) return false;
    PressMenuButton(Button, false);
    return true;
  }
  auto alive = AliveToken();
  FMenuResult = false;
  try {
    BeginMenuLoop(Button);
    if (FMenu && *alive) {
      // Set after BeginMenuLoop returns, so when a button was given its first menu has already
      // been shown and closed by now.
      FInMenuLoop = true;
      while (*alive && FInMenuLoop && !Application->Terminated()) Application->HandleMessage();
    }
  } catch (...) {
    if (*alive) EndMenuLoop();
    throw;
  }
  if (!*alive) return false;
  EndMenuLoop();
  return FMenuResult;
}

// Works by posted mouse messages rather than a direct call, so the new menu opens from the message
// queue and not from inside the old menu's loop.
void TAdvCustomToolBar::PressMenuButton(TAdvCustomToolBarButton* Button, bool ByMouse) {
  if (!Button) return;
  FCaptureChangeCancels = false;
  const TPoint p = Point(Button->Left(), Button->Top());
  // Forgetting the last button keeps MenuClosed from taking this change for a second press on the
  // button whose menu closes.
  FLastMenuButton = nullptr;
  // Tells DropButtonMenu not to click an item without entries, and MenuClosed not to post its own
  // release.
  Button->FInternalClick = true;
  if (!HandleAllocated()) return;
  // The press on the neighbour. While a menu of this bar is dropped it
  // closes that menu first and presses once the menu has given its items
  // back: a press during the menu's loop would only end the loop, and the
  // new menu must not open before the old one is restored.
  auto press = [&](const TPoint& At, bool WithRelease) {
    if (FMenuDropped && ::InMenuLoop()) {
      FPendingMenuPress = TPendingMenuPress{true, At, WithRelease};
      ::EndMenu();
      return;
    }
    PostMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(At.X, At.Y));
    if (WithRelease) PostMessage(Handle(), WM_LBUTTONUP, 0, MAKELPARAM(At.X, At.Y));
  };
  if (ByMouse) {
    POINT c{};
    GetCursorPos(&c);
    // A button without visible entries has no menu to take over the mouse, so its press is
    // completed with a release.
    press(ScreenToClient(Point(c.x, c.y)), Button->VisibleMenuItemCount() == 0);
    return;
  }
  if (Button->MenuItem() && Button->MenuItem()->Count() > 0) {
    press(p, false);
    return;
  }
  // A press beside the button closes the open menu; the timer then opens
  // the loop again on that button.
  const TPoint q = Horizontal() ? Point(p.X, p.Y - 1) : Point(p.X - 1, p.Y);
  // For a button at (40, 2) on a horizontal bar the press goes to (40, 1), one pixel above it.
  PostMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(q.X, q.Y));
  PostMessage(Handle(), WM_LBUTTONUP, 0, MAKELPARAM(q.X, q.Y));
  FNextMenuHotButton = Button;
  Button->FInternalClick = false;
  if (!FMenuItemTimer) {
    FMenuItemTimer = CreateObject<TTimer>(this);
    FMenuItemTimer->SetInterval(1);
    FMenuItemTimer->SetOnTimer([this](TObject*) { MenuItemTimerTick(); });
  }
  FMenuItemTimer->SetEnabled(true);
}

void TAdvCustomToolBar::MenuItemTimerTick() {
  // Stopped first, because RunMenuLoop handles messages and the timer could tick again inside it.
  FMenuItemTimer->SetEnabled(false);
  if (TAdvCustomToolBarButton* next = FNextMenuHotButton) {
    FNextMenuHotButton = nullptr;
    RunMenuLoop(nullptr);
    SetHotButton(next);
  }
}

// ---- Short cuts ------------------------------------------------------------------

bool TAdvCustomToolBar::IsShortCut(TMessage& Message, bool ConsiderButtons) {
  if (FMenu && FMenu->IsShortCut(Message)) return true;
  if (!ConsiderButtons) return false;
  const TShortCut sc = ShortCut(Word(Message.WParam), KeyDataToShiftState(Message.LParam));
  std::function<bool(TWinControl*)> walk = [&](TWinControl* W) {
    for (Integer i = 0; i < W->ControlCount(); ++i) {
      TControl* c = W->Controls(i);
      if (dynamic_cast<TAdvCustomGlowButton*>(c) || dynamic_cast<TAdvCustomToolBarButton*>(c)) {
        auto* a = dynamic_cast<TCustomAction*>(c->Action());
        // Zero stands for "no short cut" on both sides; without the test, a key that gives none
        // would run the first action that has none.
        if (a && a->ShortCut() == sc && sc != 0) {
          if (a->OnExecute)
            a->OnExecute(a);
          else
            c->Click();
          return true;
        }
      } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
        if (walk(w)) return true;
      }
    }
    return false;
  };
  // The toolbar's own list comes first; other windowed controls in it, such as panels, are
  // searched through all their levels by the walk above.
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    if (dynamic_cast<TAdvCustomGlowButton*>(c) || dynamic_cast<TAdvCustomToolBarButton*>(c)) {
      auto* a = dynamic_cast<TCustomAction*>(c->Action());
      if (a && sc != 0 && a->ShortCut() == sc) {
        if (a->OnExecute)
          a->OnExecute(a);
        else
          c->Click();
        return true;
      }
    } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (walk(w)) return true;
    }
  }
  return false;
}

// ---- Messages --------------------------------------------------------------------

bool TAdvCustomToolBar::MenuBarMessage(TMessage& Message) {
  // True means the message is dealt with and its result set; false lets the caller go on with it.
  const UINT msg = Message.Msg;
  if (msg == WM_MENUCLOSED) {
    MenuClosed();
    return true;
  }
  if (msg == WM_SYSCOMMAND) {
    const Char key = Char(Message.LParam & 0xFFFF);
    // The low four bits of the command belong to the system and are masked off. Space and "-" stay
    // with Windows, which opens the window's and the MDI child's system menu for them. Key 0 is
    // Alt or F10 alone.
    if (!FInMenuLoop && Enabled() && Showing() && FMenu && (Message.WParam & 0xFFF0) == SC_KEYMENU && key != u' ' &&
        key != u'-' && !GetCapture()) {
      TAdvCustomToolBarButton* b = key ? FindAcceleratorButton(key) : nullptr;
      if (key == 0 || b) {
        RunMenuLoop(b);
        Message.Result = 1;
        return true;
      }
    }
    return false;
  }
  if (msg == CN_SYSKEYDOWN_MSG) {
    TCustomControl::WndProc(Message);
    if (Message.WParam == VK_MENU) EndMenuLoop();
    return true;
  }
  if (msg == CN_CHAR) {
    // The data is passed on unchanged, as CM_DIALOGCHAR reads the Alt bit from it.
    if (FInMenuLoop && !BeingDesigned(this) && Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) {
      Message.Result = 1;
      return true;
    }
    return false;
  }
  if (msg == WM_CAPTURECHANGED) {
    TCustomControl::WndProc(Message);
    // The flag is off while the bar opens a menu itself, so just a capture lost for another reason
    // ends the loop.
    if (FInMenuLoop && FCaptureChangeCancels) EndMenuLoop();
    return true;
  }
  if (msg == WM_GETDLGCODE) {
    // Without this answer the form would use the arrow keys to move the focus between controls.
    Message.Result = (FInMenuLoop || IsRibbonPage(Parent()) || IsCompactWindow(Parent())) ? DLGC_WANTARROWS : 0;
    return true;
  }
  if (msg == CM_DIALOGCHAR) {
    // Bit 29 of the key data says that Alt was down; the key state serves when a message comes
    // without it.
    const bool alt = (Message.LParam & 0x20000000) != 0 || GetKeyState(VK_MENU) < 0;
    if (Enabled() && Showing() && alt) {
      if (TAdvCustomToolBarButton* b = FindAcceleratorButton(Char(Message.WParam))) {
        if (b->IsMenuButton() && (b->DropDownMenu() || b->MenuItem()))
          b->DoDropDown();
        else
          b->Click();
        Message.Result = 1;
        return true;
      }
    }
    return false;
  }
  if (msg != WM_KEYDOWN) return false;
  const Word key = Word(Message.WParam);
  if (FInMenuLoop) {
    const Integer count = FATBControls->Count();
    const Integer hot = FHotButton ? FHotButton->Index() : -1;
    switch (key) {
      case VK_RETURN:
      case VK_DOWN:
        if (FHotButton) FHotButton->DoDropDown();
        if (key == VK_DOWN) return true;
        break;
      case VK_ESCAPE:
        EndMenuLoop();
        break;
      case VK_LEFT: {
        Integer i = hot - 1;
        // With five controls, Left from 0 gives -1 and wraps to 4. With none hot, the index is -1
        // and Left also lands on the last.
        if (i < 0 || i >= count) i = count - 1;
        SetHotMenuIndex(i);
        break;
      }
      case VK_RIGHT: {
        Integer i = hot + 1;
        if (i >= count) i = 0;
        SetHotMenuIndex(i);
        break;
      }
      default:
        break;
    }
    return false;
  }
  if (IsRibbonPage(Parent())) {
    auto* page = dynamic_cast<IToolBarRibbonPage*>(Parent());
    // Any key reaching the toolbar on a ribbon page ends the page's key tips.
    if (page && page->ToolBarShortCutHintsShowing()) page->HideToolBarShortCutHints();
    TWinControl* holder = Parent()->Parent();
    if (IsMinimizedRibbonWindow(holder)) {
      auto* ribbon = dynamic_cast<IToolBarMinimizedRibbon*>(holder);
      auto* pager = ribbon ? dynamic_cast<IToolBarPager*>(ribbon->Pager()) : nullptr;
      if (key == VK_ESCAPE) {
        if (pager && pager->IsFloatingRibbonShowing()) pager->HideFloatingRibbon();
      } else if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
        if (TWinControl* first = FirstFocusableControl(true); first && first->CanFocus()) first->SetFocus();
      }
    }
    return false;
  }
  // In a compact popup the toolbar reaches its ribbon page through FSelfClone, whose parent is
  // that page; key tips, popup and focus are all handled from there.
  if (IsCompactWindow(Parent()) && FSelfClone && IsRibbonPage(FSelfClone->Parent())) {
    TWinControl* pageControl = FSelfClone->Parent();
    auto* page = dynamic_cast<IToolBarRibbonPage*>(pageControl);
    auto* pager = IsRibbonPager(pageControl->Parent()) ? dynamic_cast<IToolBarPager*>(pageControl->Parent()) : nullptr;
    if (FCompactShortCutHintShowing) {
      const Char c = KeyTipCharOf(key);
      if (!c) {
        HideShortCutHints();
        if (key == VK_ESCAPE && pager) {
          // Back one level: the popup closes, as Escape closes it when the
          // mouse opened it, and the page's key tips show again.
          FSelfClone->HideCompactWindow();
          if (FSelfClone->FCompactBtn && FSelfClone->FCompactBtn->Visible() && FSelfClone->FCompactBtn->CanFocus())
            FSelfClone->FCompactBtn->SetFocus();
          if (page) page->ShowToolBarShortCutHints();
          TCustomControl::WndProc(Message);
          return true;
        }
      } else if (page) {
        // The typed characters gather on the page, so a tip of two characters is matched after the
        // second key. Once they are handled, the popup's own tips go.
        page->ShortCutChars() += String(1, c);
        Integer partial = 0;
        if (HandleShortCutChars(page->ShortCutChars(), partial)) HideShortCutHints();
      }
    }
    // Escape closes the popup, as it closes every Office popup.
    if (key == VK_ESCAPE) FSelfClone->HideCompactWindow();
    // Escape and Up hand the focus back to the pager, while the other arrows move it into the
    // toolbar's controls.
    if ((key == VK_ESCAPE || key == VK_UP) && pager) {
      pager->SetChangeByKeyPress(true);
      if (auto* w = dynamic_cast<TWinControl*>(pageControl->Parent()); w && w->CanFocus()) w->SetFocus();
    } else if (key == VK_LEFT || key == VK_RIGHT || key == VK_DOWN) {
      if (TWinControl* first = FirstFocusableControl(true); first && first->CanFocus()) first->SetFocus();
    }
  }
  return false;
}

Integer MenuSystemItemWidth(TCanvas* Canvas, TPopupMenu* Menu, bool WithShortCuts) {
  TMenuItem* widest = nullptr;
  Integer most = -1;
  for (Integer i = 0; i < Menu->Items()->Count(); ++i) {
    TMenuItem* it = Menu->Items()->Items(i);
    Integer w = Canvas->TextWidth(it->Caption());
    if (WithShortCuts) w += Canvas->TextWidth(ShortCutToText(it->ShortCut()));
    // The text width merely picks the entry to ask about. Starting from -1 lets even an entry with
    // empty text be chosen, so 0 is returned for a menu without entries alone.
    if (w > most) {
      most = w;
      widest = it;
    }
  }
  if (!widest) return 0;
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = ODT_MENU;
  mi.itemID = widest->Command();
  mi.itemWidth = 10;
  mi.itemHeight = 10;
  // The class library's popup window measures the entry by its command, as it would for a real
  // menu, with the entry's own handlers taking part. If nobody answers, the width stays at the 10
  // set above.
  SendMessage(PopupList.Window(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
  return Integer(mi.itemWidth);
}
