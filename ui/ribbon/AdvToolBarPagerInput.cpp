// The ribbon pager's keyboard, key tips, focus, wheel and hints, the hook in
// its form's window procedure and the thread message hook for Ctrl+F1.
#include <cstdlib>
#include <algorithm>

#include "classlib/Components.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "platform/Window.h"
#include "ui/controls/AdvOfficeHint.h"
#include "ui/controls/KeyTipKeys.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {
bool Designing(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

// What the pager puts in its form's window procedure. It reaches the pager
// through the shared state, so a pager that is gone (and could not put the
// old procedure back because another hook sat on top) is never called.
struct TFormHookProc {
  std::shared_ptr<TAdvToolBarPager::TFormHook> State;
  void operator()(TMessage& Message) const {
    // A copy: the pager may let go of the state while the message runs.
    std::shared_ptr<TAdvToolBarPager::TFormHook> s = State;
    if (s->Pager)
      s->Pager->FormWndProc(Message);
    else if (s->Saved)
      s->Saved(Message);
  }
};
}  // namespace

// ---- The form's window procedure ---------------------------------------------------

void TAdvToolBarPager::HookParentForm() {
  if (Designing(this) || FFormHook || ComponentState().Contains(csDestroying)) return;
  TCustomForm* form = ParentForm();
  if (!form) return;
  FFormHook = std::make_shared<TFormHook>();
  FFormHook->Pager = this;
  FFormHook->Saved = form->WindowProc();
  FHookedForm = form;
  form->FreeNotification(this);
  form->SetWindowProc(TFormHookProc{FFormHook});
}

void TAdvToolBarPager::UnhookParentForm() {
  if (!FFormHook) return;
  std::shared_ptr<TFormHook> hook = std::move(FFormHook);
  FFormHook.reset();
  TCustomForm* form = FHookedForm;
  FHookedForm = nullptr;
  // Put the old procedure back only while the form's procedure is still
  // ours; a hook set on top of ours keeps calling through, and ours then
  // passes straight on.
  if (form && !form->ComponentState().Contains(csDestroying)) {
    const auto* mine = form->WindowProc().target<TFormHookProc>();
    if (mine && mine->State == hook) form->SetWindowProc(hook->Saved);
    form->RemoveFreeNotification(this);
  }
  hook->Pager = nullptr;
}

void TAdvToolBarPager::FormWndProc(TMessage& Message) {
  std::shared_ptr<TFormHook> hook = FFormHook;
  if (!hook) return;
  const UINT msg = Message.Msg;
  if ((msg == CM_MOUSEWHEEL || msg == WM_MOUSEWHEEL) && FEnableWheel && FExpanded && HandleAllocated()) {
    POINT pt{0, 0};
    GetCursorPos(&pt);
    const TPoint p = ScreenToClient(Point(pt.x, pt.y));
    const HWND focus = GetFocus();
    const bool focusInside = focus && focus != Handle() && IsChild(Handle(), focus);
    if (PtInRect(ClientRect(), p) && (!FNonActiveMouseWheelOnFocus || !Focused()) && !focusInside) {
      const Integer delta = static_cast<SHORT>(HIWORD(Message.WParam));
      if (delta <= 0)
        NextActivePage();
      else
        PrevActivePage();
      Message.Result = 1;
      return;
    }
  }
  if (hook->Saved) hook->Saved(Message);
  if (hook->Pager != this) return;  // the pager let go meanwhile
  switch (msg) {
    case WM_SIZE:
    case WM_LBUTTONDOWN:
    case WM_MOVING:
      HideTabShortCutHints(true);
      break;
    case WM_SYSCOMMAND:
      if ((Message.WParam & 0xFFF0) == SC_MINIMIZE || (Message.WParam & 0xFFF0) == SC_MAXIMIZE)
        HideTabShortCutHints(true);
      break;
    case WM_ENABLE:
      // A modal window of a command took over: its key tips would stand
      // over it and stay after it.
      if (!Message.WParam) EndKeyTipMode();
      break;
    case WM_NCDESTROY:
      // The form's window is gone: the hook goes with it.
      UnhookParentForm();
      return;
    default:
      break;
  }
  if (msg == WM_WINDOWPOSCHANGED && FAutoMDIButtons) {
    // A child maximised or restored moves the frame's client: the MDI
    // buttons follow at once.
    UpdateMDIButtonsVisibility();
    Invalidate();
  }
  if (msg == WM_SIZE || msg == WM_WINDOWPOSCHANGING)
    for (Integer i = 0; i < ControlCount(); ++i)
      if (auto* ws = dynamic_cast<IWinStyle*>(Controls(i))) ws->UpdateMenuPosition();
}

void TAdvToolBarPager::WndProc(TMessage& Message) {
  if (Message.Msg == WM_DESTROY && !Designing(this)) UnhookParentForm();
  if (Message.Msg == ToolBarMessages().WM_TBPSETIGNOREALT) {
    FIgnoreALT = Message.WParam != 0;
    return;
  }
  TCustomControl::WndProc(Message);
}

void TAdvToolBarPager::CreateWnd() {
  TCustomControl::CreateWnd();
  if (!Designing(this)) HookParentForm();
}

// ---- The thread's message hook (Ctrl+F1, Alt and F10) ------------------------------

namespace {
HHOOK gMessageHook = nullptr;
HHOOK gKeyboardHook = nullptr;
TAdvToolBarPager* gHookPager = nullptr;
WPARAM gLastKey = 0;

// While a page shows its groups' key tips, the typed keys belong to them
// whichever control has the focus (a group whose buttons are all disabled
// has nothing to take it); a key taken here goes no further.
LRESULT KeyboardHook(int Code, WPARAM WParam, LPARAM LParam) {
  const bool down = (static_cast<std::uint32_t>(LParam) & 0x80000000u) == 0;
  if (Code == HC_ACTION && gHookPager && down) gHookPager->ShortCutKeyDown(WORD(WParam));
  if (Code == HC_ACTION && gHookPager && down && gHookPager->TypeToolBarKeyTipKey(WORD(WParam))) return 1;
  return CallNextHookEx(gKeyboardHook, Code, WParam, LParam);
}

LRESULT GetMessageHook(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code >= 0 && gHookPager && LParam) {
    MSG* m = reinterpret_cast<MSG*>(LParam);
    // A key tip typed ahead went to the window that had the focus before
    // the tabs' key tips took it: it belongs to them.
    if (m->message == WM_KEYDOWN && gHookPager->TakesTabKeyTip(WORD(m->wParam), m->hwnd)) m->hwnd = gHookPager->Handle();
    if (m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN) {
      // Auto-repeat sends the same key again: it counts once.
      if (m->wParam != gLastKey) {
        gLastKey = m->wParam;
        gHookPager->HookKeyDown(WORD(m->wParam), m->hwnd);
      }
    } else if (m->message == WM_KEYUP || m->message == WM_SYSKEYUP) {
      gLastKey = 0;
      if (m->wParam == VK_MENU || m->wParam == VK_F10) gHookPager->HookKeyUp(WORD(m->wParam));
    }
  }
  return CallNextHookEx(gMessageHook, Code, WParam, LParam);
}
}  // namespace

TAdvToolBarPager* TAdvToolBarPager::MessageHookPager() { return gHookPager; }

void TAdvToolBarPager::InstallMessageHook() {
  if (Designing(this) || gMessageHook) return;
  gMessageHook = SetWindowsHookEx(WH_GETMESSAGE, GetMessageHook, nullptr, 0);
  if (!gMessageHook) return;
  gHookPager = this;
  gKeyboardHook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHook, nullptr, 0);
}

void TAdvToolBarPager::RemoveMessageHook() {
  if (gHookPager != this) return;
  UnhookWindowsHookEx(gMessageHook);
  gMessageHook = nullptr;
  if (gKeyboardHook) UnhookWindowsHookEx(gKeyboardHook);
  gKeyboardHook = nullptr;
  gHookPager = nullptr;
  gLastKey = 0;
}

bool TAdvToolBarPager::TypeToolBarKeyTipKey(WORD Key) {
  if (Designing(this)) return false;
  for (TAdvPage* page : FAdvPages)
    for (TAdvPage* shown : {page, page->SelfClone()})
      if (shown && shown->ToolBarShortCutHintsShowing()) return TypeToolBarKeyTip(shown, Key);
  return false;
}

void TAdvToolBarPager::ShortCutKeyDown(WORD Key) {
  if (Designing(this) || IsKeyTipModifierKey(Key) || Key == VK_F10) return;
  if (KeyHeld(VK_CONTROL) && KeyTipModeOn()) EndKeyTipMode();
}

void TAdvToolBarPager::HookKeyDown(WORD Key, HWND Target) {
  const bool ctrl = KeyHeld(VK_CONTROL), shift = KeyHeld(VK_SHIFT), alt = KeyHeld(VK_MENU);
  if (Key == VK_F1 && ctrl && !shift && !alt) {
    if (FExpanded)
      Collaps();
    else
      Expand();
    return;
  }
  // Alt and F10 reach the key-tip detection; any other key spoils "Alt alone".
  if (Key == VK_MENU || Key == VK_F10) {
    TCustomForm* form = ParentForm();
    // The key counts where it was typed: a busy program may read it after
    // the focus has moved on (Alt+F4 typed in another window that the window
    // manager has closed meanwhile is no Alt for this form). With no window
    // focused (the last drawing window closed) the key goes to the active
    // window: the form's own keys still reach the key tips.
    HWND focus = Target && IsWindow(Target) ? Target : GetFocus();
    if (form && form->HandleAllocated() && focus && (focus == form->Handle() || IsChild(form->Handle(), focus)))
      Perform(CM_DIALOGKEY, Key, 0);
  } else if (!IsKeyTipModifierKey(Key) || Key == VK_CONTROL || Key == VK_SHIFT) {
    FOnlyALT = false;
  }
}

// Alt or F10 let go decides "alone" there and then, in turn with the keys
// typed after it: a busy program reads Alt's release and the letter typed
// next in one go, and a letter read before the timer's next tick would spoil
// "Alt alone", losing the key tips and the letter meant for them.
void TAdvToolBarPager::HookKeyUp(WORD Key) {
  if ((Key == VK_MENU || Key == VK_F10) && ShortCutTimerRunning()) ShortCutTimerTick(nullptr);
}

bool TAdvToolBarPager::TakesTabKeyTip(WORD Key, HWND Target) {
  if (!FTabShortCutHintShowing || !HandleAllocated() || !Target || Target == Handle() || !KeyTipCharOf(Key)) return false;
  TCustomForm* form = ParentForm();
  return form && form->HandleAllocated() && (Target == form->Handle() || IsChild(form->Handle(), Target));
}

// ---- Key tips: entering the mode ---------------------------------------------------

bool TAdvToolBarPager::ShortCutTimerRunning() const { return FShortCutTimer && FShortCutTimer->Enabled(); }

void TAdvToolBarPager::CMDialogKey(TMessage& Message) {
  const WPARAM key = Message.WParam;
  if (!TabStop() || FIgnoreALT || !ActivePage() || (key != VK_MENU && key != VK_F10)) {
    FOnlyALT = false;
    TCustomControl::CMDialogKey(Message);
    return;
  }
  if (!FTabShortCutHintShowing && CanFocus()) {
    FFocusCtrlH = GetFocus();
    Message.Result = 1;
    FALTDown = true;
    FOnlyALT = true;
    FShortCutStart = TickSource ? TickSource() : GetTickCount();
    if (!FShortCutTimer) {
      FShortCutTimer = CreateObject<TTimer>(this);
      FShortCutTimer->SetEnabled(false);
      FShortCutTimer->SetInterval(50);
      FShortCutTimer->SetOnTimer([this](TObject* s) { ShortCutTimerTick(s); });
    }
    FShortCutTimer->SetEnabled(true);
    TCustomControl::CMDialogKey(Message);
    return;
  }
  if (FTabShortCutHintShowing && !FALTDown) {
    // Alt or F10 again leaves key-tip mode.
    HideTabShortCutHints(false);
    Message.Result = 1;
    return;
  }
  TCustomControl::CMDialogKey(Message);
}

void TAdvToolBarPager::CMDialogChar(TMessage& Message) {
  FOnlyALT = false;
  if (KeyHeld(VK_MENU)) {
    const Char typed = Char(Message.WParam);
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      TAdvPage* page = FAdvPages[size_t(i)];
      if (!page->TabVisible() || !CanFocus()) continue;
      if (IsAccel(typed, page->Caption())) {
        Message.Result = 1;
        SetActivePageIndex(i);
        return;
      }
    }
  }
  TCustomControl::CMDialogChar(Message);
}

void TAdvToolBarPager::ShortCutTimerTick(TObject*) {
  if (!FShortCutTimer) return;
  if (!FOnlyALT) {
    FShortCutTimer->SetEnabled(false);
    return;
  }
  const bool alt = KeyHeld(VK_MENU), f10 = KeyHeld(VK_F10);
  bool show = false;
  if (!alt && !f10) {
    FShortCutTimer->SetEnabled(false);
    FOnlyALT = false;
    FALTDown = false;
    show = true;
  } else {
    // Held for 700 ms by the clock: the ticks only look, and a busy machine
    // may bring them late or few.
    const DWORD now = TickSource ? TickSource() : GetTickCount();
    if (now - FShortCutStart < 700 || !alt) return;
    FShortCutTimer->SetEnabled(false);
    FOnlyALT = false;
    show = true;
  }
  if (!show || !(FormIsActive ? FormIsActive() : false)) return;
  if (HandleAllocated() && !Focused() && CanFocus()) SetFocus();
  ShowTabShortCutHints();
  if (TAdvPage* page = ActivePage(); page && page->ToolBarShortCutHintsShowing()) page->HideToolBarShortCutHints();
}

namespace {
TControl* FindShapeButton(const TWinControl* Pager) {
  for (Integer i = 0; i < Pager->ControlCount(); ++i)
    if (Pager->Controls(i)->InheritsFrom(u"TAdvShapeButton")) return Pager->Controls(i);
  return nullptr;
}
}  // namespace

void TAdvToolBarPager::ShowTabShortCutHints() {
  if (!FTabShortCutHintShowing && HandleAllocated()) SetMouseCapture(true);
  for (TAdvPage* page : FAdvPages) page->ShowShortCutHint();
  if (FQuickAccessToolBar) FQuickAccessToolBar->ShowShortCutHints();
  FTabShortCutHintShowing = true;
  FTabShortCutChars.clear();
  if (TControl* app = FindShapeButton(this)) app->Perform(CM_HINTSHOW, 1, 1);
}

void TAdvToolBarPager::HideTabShortCutHints(bool WithToolBars) {
  if (HandleAllocated() && MouseCapture()) SetMouseCapture(false);
  for (TAdvPage* page : FAdvPages) {
    page->HideShortCutHint();
    if (WithToolBars && page->ToolBarShortCutHintsShowing()) page->HideToolBarShortCutHints();
  }
  if (FQuickAccessToolBar) FQuickAccessToolBar->HideShortCutHints();
  if (TControl* app = FindShapeButton(this)) {
    if (FTabShortCutHintShowing) app->Perform(CM_HINTSHOW, 1, 0);
    if (WithToolBars) app->Perform(ToolBarMessages().WM_TBSHOWSHORTCUTHINT, 0, 0);
  }
  FTabShortCutHintShowing = false;
}

namespace {
// Whether a page (or its clone on the floating ribbon) or the popup of one
// of its collapsed groups shows its buttons' key tips; with Hide they go.
bool ToolBarKeyTipsUp(const std::vector<TAdvPage*>& Pages, bool Hide) {
  bool up = false;
  for (TAdvPage* page : Pages)
    for (TAdvPage* shown : {page, page->SelfClone()}) {
      if (!shown) continue;
      if (shown->ToolBarShortCutHintsShowing()) {
        up = true;
        if (Hide) shown->HideToolBarShortCutHints();
      }
      for (Integer i = 0; i < shown->AdvToolBarCount(); ++i) {
        TAdvCustomToolBar* tb = shown->AdvToolBars(i);
        if (!tb->Compact() || !tb->SelfClone() || !tb->SelfClone()->CompactShortCutHintShowing()) continue;
        up = true;
        if (Hide) tb->SelfClone()->HideShortCutHints();
      }
      if (up && !Hide) return true;
    }
  return up;
}
}  // namespace

bool TAdvToolBarPager::KeyTipModeOn() const { return FTabShortCutHintShowing || ToolBarKeyTipsUp(FAdvPages, false); }

void TAdvToolBarPager::EndKeyTipMode() {
  HideTabShortCutHints(true);
  FOnlyALT = false;
  ToolBarKeyTipsUp(FAdvPages, true);
}

// ---- Keyboard ----------------------------------------------------------------------

void TAdvToolBarPager::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TAdvToolBarPager::PrevActivePage() {
  for (Integer i = FActivePageIndex - 1; i >= 0; --i) {
    TAdvPage* p = FAdvPages[size_t(i)];
    if (p->TabEnabled() && p->TabVisible()) {
      SetActivePageIndex(i);
      return;
    }
  }
}

void TAdvToolBarPager::NextActivePage() {
  for (Integer i = FActivePageIndex + 1; i < AdvPageCount(); ++i) {
    TAdvPage* p = FAdvPages[size_t(i)];
    if (p->TabEnabled() && p->TabVisible()) {
      SetActivePageIndex(i);
      return;
    }
  }
}

void TAdvToolBarPager::WMKeyDown(TMessage& Message) {
  auto alive = AliveToken();
  const WORD key = WORD(Message.WParam);
  switch (key) {
    case VK_ESCAPE: {
      HideTabShortCutHints(false);
      if (Parent()) {
        TWinControl* prev = Parent()->FindNextControl(this, false, false, false);
        if (prev && prev != this && prev->CanFocus()) prev->SetFocus();
      }
      break;
    }
    case VK_LEFT:
    case VK_RIGHT:
      HideTabShortCutHints(false);
      SelectNextPage(key == VK_RIGHT);
      break;
    case VK_DOWN:
      if (TAdvPage* page = ActivePage(); page && Focused()) {
        TAdvCustomToolBar* first = page->FirstToolBar(true);
        if (first && first->CanFocus()) {
          first->SetFocus();
          HideTabShortCutHints(false);
        }
      }
      break;
    case VK_F1:
      if (OnHintHelpF1) {
        TCustomForm* form = Application->MainForm();
        if (!form) form = Screen ? Screen->ActiveForm() : nullptr;
        if (form)
          for (Integer i = 0; i < form->ComponentCount(); ++i) {
            auto* hint = dynamic_cast<TAdvOfficeHint*>(form->Components(i));
            if (!hint) continue;
            if (TControl* hc = hint->HintControl()) OnHintHelpF1(this, hc);
            break;
          }
      }
      break;
    default:
      if (FTabShortCutHintShowing && !IsKeyTipModifierKey(key)) {
        const Char ch = KeyTipCharOf(key);
        if (!ch) {
          // A key without a key-tip character ends the mode.
          HideTabShortCutHints(false);
        } else {
          FTabShortCutChars += ch;
          const String typed = FTabShortCutChars;
          bool matched = false;
          Integer remaining = 0;
          for (Integer i = 0; i < AdvPageCount(); ++i) {
            TAdvPage* page = FAdvPages[size_t(i)];
            const String tip = UpperCase(page->ShortCutHint());
            if (!tip.empty() && tip == typed) {
              HideTabShortCutHints(false);
              matched = true;
              if (page->TabEnabled() && page->TabVisible()) {
                SetActivePageIndex(i);
                if (!*alive) return;
                // A collapsed ribbon shows the page in its floating popup
                // and the key tips there.
                TAdvPage* shown = page;
                if (!FExpanded) {
                  if (!IsFloatingRibbonShowing()) ShowFloatingRibbon();
                  shown = page->SelfClone();
                }
                if (shown) {
                  if (TAdvCustomToolBar* first = shown->FirstToolBar(true); first && first->CanFocus()) first->SetFocus();
                  shown->ShowToolBarShortCutHints();
                }
              }
              break;
            }
            if (!tip.empty() && tip.compare(0, typed.size(), typed) == 0)
              matched = true;
            else
              page->HideShortCutHint();
            if (page->ShortCutHintWindow() && page->ShortCutHintWindow()->Visible()) ++remaining;
          }
          if (!matched && FQuickAccessToolBar && FTabShortCutHintShowing) {
            if (FQuickAccessToolBar->HandleShortCutChars(typed, remaining)) {
              HideTabShortCutHints(false);
              matched = true;
            } else if (remaining > 0) {
              matched = true;
            }
          }
          if (!*alive) return;
          if (matched)
            for (Integer i = 0; i < ControlCount(); ++i)
              if (auto* ws = dynamic_cast<IWinStyle*>(Controls(i))) ws->HideMenu();
          if (TControl* app = FindShapeButton(this); app && FTabShortCutHintShowing && IsPublishedProp(app, u"ShortCutHint")) {
            const String tip = UpperCase(GetPropValue(app, u"ShortCutHint"));
            if (!tip.empty()) {
              if (tip == typed) {
                matched = true;
                // The tabs' key tips go; the button's own stays while it
                // drops its menu, which then shows its items' key tips.
                for (TAdvPage* page : FAdvPages) page->HideShortCutHint();
                if (FQuickAccessToolBar) FQuickAccessToolBar->HideShortCutHints();
                if (app->Enabled()) {
                  app->Invalidate();
                  app->Click();
                  if (!*alive) return;
                }
                HideTabShortCutHints(false);
              } else if (tip.compare(0, typed.size(), typed) == 0) {
                matched = true;
                ++remaining;
              } else {
                app->Perform(CM_HINTSHOW, 1, 0);
              }
            }
          }
          if (FTabShortCutHintShowing && remaining == 0) HideTabShortCutHints(false);
          if (!matched) MessageBeep(0);
        }
      }
      break;
  }
  if (!*alive) return;
  TCustomControl::WMKeyDown(Message);
}

void TAdvToolBarPager::KeyUp(Word& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  FALTDown = Shift.Contains(ssAlt);
}

// ---- Focus -------------------------------------------------------------------------

void TAdvToolBarPager::WMSetFocus(TMessage& Message) {
  TCustomControl::WMSetFocus(Message);
  Invalidate();
}

void TAdvToolBarPager::WMKillFocus(TMessage& Message) {
  TCustomControl::WMKillFocus(Message);
  Invalidate();
}

void TAdvToolBarPager::CMFocusChanged(TMessage& Message) {
  TCustomControl::CMFocusChanged(Message);
  bool focused = Focused();
  if (!focused && HandleAllocated()) {
    HWND w = GetFocus();
    for (int i = 0; i < 50 && w; ++i, w = ::GetParent(w))
      if (w == Handle()) {
        focused = true;
        break;
      }
  }
  if (!focused) {
    HideTabShortCutHints(false);
    if (TAdvPage* page = ActivePage(); page && page->ToolBarShortCutHintsShowing()) page->HideToolBarShortCutHints();
  }
  Invalidate();
}

// ---- Hover and hints ---------------------------------------------------------------

void TAdvToolBarPager::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (Designing(this)) return;
  if (FCaptionClickXY.X != -1 && (std::abs(X - FCaptionClickXY.X) > 2 || std::abs(Y - FCaptionClickXY.Y) >= 3)) {
    FCaptionClickXY = Point(-1, -1);
    TCustomForm* form = ParentForm();
    if (form && form->WindowState() == wsMaximized) form->SetWindowState(wsNormal);
  }
  if (FHotPageIndex >= AdvPageCount()) FHotPageIndex = -1;
  if (!PtInRect(GetTabRowRect(), Point(X, Y)) && FHotPageIndex < 0) return;
  const Integer i = TabIndexAt(X, Y);
  if (i >= 0 && i != FHotPageIndex) {
    if (FDownPageIndex >= 0) FDownPageIndex = -1;
    if (FHotPageIndex >= 0 && FHotPageIndex < AdvPageCount())
      FAdvPages[size_t(FHotPageIndex)]->StartGlow(-20, gsHover);  // the old one fades out
    FHotPageIndex = -1;
    if (FAdvPages[size_t(i)]->TabEnabled()) {
      FHotPageIndex = FOldHotPageIndex = i;
      FAdvPages[size_t(i)]->StartGlow(20, gsHover);
    }
    if (FHintPageIndex != i) {
      FHintPageIndex = i;
      Application->CancelHint();
    }
    Invalidate();
  } else if (i < 0) {
    if (FHotPageIndex >= 0 || FDownPageIndex >= 0) {
      if (FHotPageIndex >= 0) FAdvPages[size_t(FHotPageIndex)]->StartGlow(-20, gsHover);
      FDownPageIndex = -1;
      FHotPageIndex = -1;
      Invalidate();
    }
    if (FHintPageIndex >= 0) {
      FHintPageIndex = -1;
      Application->CancelHint();
    }
  }
}

void TAdvToolBarPager::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  FHintPageIndex = -1;
  if (Designing(this)) return;
  // Leaving for a child that lies over the tabs keeps the hot tab.
  POINT cursor{0, 0};
  if (HandleAllocated() && GetCursorPos(&cursor)) {
    const TPoint c = ScreenToClient(Point(cursor.x, cursor.y));
    TRect tabs = GetTabsRect();
    tabs.Bottom -= 4;
    if (PtInRect(tabs, c)) return;
  }
  if (FHotPageIndex >= AdvPageCount()) FHotPageIndex = -1;
  if (FHotPageIndex >= 0) {
    // The active tab loses its hot look at once; another fades out.
    if (FHotPageIndex != FActivePageIndex) FAdvPages[size_t(FHotPageIndex)]->StartGlow(-20, gsHover);
    FHotPageIndex = -1;
    Invalidate();
  }
}

void TAdvToolBarPager::CMHintShow(TMessage& Message) {
  auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
  TCustomControl::CMHintShow(Message);
  if (!info) return;
  if (!FShowTabHint) {
    info->HintStr.clear();
    return;
  }
  if (FHintPageIndex < 0 || FHintPageIndex >= AdvPageCount()) return;
  TAdvPage* page = FAdvPages[size_t(FHintPageIndex)];
  if (!page->TabHint().empty()) {
    info->HintStr = page->TabHint();
    return;
  }
  // A tab whose caption was cut to fit shows the whole caption as its hint.
  if (page->TabClientWidth() < page->TabRealClientWidth()) info->HintStr = page->Caption();
}

// ---- After a compact popup ---------------------------------------------------------

void TAdvToolBarPager::CompactButtonDropped(TControl* CompactButton) {
  FLastDroppedCompactBtn = CompactButton;
  RestoreHotButtonUnderCursor();
}

void TAdvToolBarPager::RestoreHotButtonUnderCursor() {
  TAdvPage* page = ActivePage();
  if (Designing(this) || !page || FChangeByKeyPress) {
    FChangeByKeyPress = false;
    FLastDroppedCompactBtn = nullptr;
    return;
  }
  FChangeByKeyPress = false;
  POINT pt{0, 0};
  GetCursorPos(&pt);
  const HWND under = WindowFromPoint(pt);
  if (!under) return;
  TAdvGlowButton* b = page->FindCompactButton(under);
  if (!b || b == FLastDroppedCompactBtn) return;
  if (b->CanFocus()) b->SetFocus();
  b->Repaint();
  b->Perform(CM_MOUSEENTER, 0, 0);
}

// ---- Tab glow ----------------------------------------------------------------------

void TAdvPage::StartGlow(Integer Inc, TGlowState State) {
  // No glow without an interval, at design time or in the tones look.
  if (GlowAnimationInterval <= 0 || Designing(this) || !FAdvToolBarPager || FAdvToolBarPager->UsesColorTones()) return;
  if (!FTimer) {
    FTimer = CreateObject<TTimer>(this);
    FTimer->SetOnTimer([this](TObject* s) { TabGlowTimer(s); });
  }
  FTimer->SetInterval(Cardinal(GlowAnimationInterval));
  FTimer->SetEnabled(true);
  FTimeInc = Inc;
  FGlowState = State;
}

void TAdvPage::StopGlow() {
  if (FTimer) {
    TTimer* t = FTimer;
    FTimer = nullptr;
    t->SetEnabled(false);
    FreeObject(t);
  }
  FGlowState = gsNone;
}

void TAdvPage::TabGlowTimer(TObject*) {
  TAdvToolBarPager* pager = FAdvToolBarPager;
  switch (FGlowState) {
    case gsNone:
      return;
    case gsPush:
      FStepPush += FTimeInc;
      if ((FTimeInc > 0 && FStepPush > 100) || (FTimeInc < 0 && FStepPush < 0)) {
        StopGlow();
        FStepPush = 0;
      }
      break;
    case gsHover: {
      FStepHover += FTimeInc;
      if (FTimeInc > 0 && FStepHover > 100) {
        FStepHover = 120;
        FStepPush = 0;
        // Full glow: the timer keeps polling the cursor and fades out once
        // it has left the tab.
        bool inside = false;
        if (pager && pager->HandleAllocated()) {
          POINT pt{0, 0};
          GetCursorPos(&pt);
          const TPoint p = pager->ScreenToClient(Point(pt.x, pt.y));
          inside = PtInRect(pager->GetTabRect(PageIndex()), p);
        }
        if (!inside) {
          FTimeInc = -20;
          if (pager && pager->FHotPageIndex == PageIndex()) pager->FHotPageIndex = -1;
        }
      } else if (FTimeInc < 0 && FStepHover < 0) {
        FStepHover = -20;
        FStepPush = 0;
        StopGlow();
      }
      break;
    }
  }
  if (pager) pager->Invalidate();
}
