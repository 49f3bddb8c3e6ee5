// The menu-bar hooks.
#include "ui/toolbars/AdvToolBarMenuHooks.h"

#include "classlib/Menus.h"
#include "platform/Menus.h"
#include "platform/Messages.h"

// Drives menu-bar mode through two hooks on the current thread. The filter hook sees the messages
// of a dropped popup's modal loop, tracks the highlighted item and turns arrow keys and mouse
// moves into a press of another menu button. The key hook redirects keyboard messages to the bar
// while no filter hook is installed. Both work on shared globals: the toolbars and the button
// index are read and cleared here, so the caller has to set them.
void StartMenuBarFilterHook() {
  MenuBarKeepMode = false;
  POINT p;
  GetCursorPos(&p);
  // Windows also sends mouse moves when a window appears under a resting cursor; those compare
  // equal to this position in the filter hook and switch nothing.
  MenuBarMousePos = TPoint{p.x, p.y};
  if (!MenuBarFilterHookHandle)
    MenuBarFilterHookHandle = SetWindowsHookEx(WH_MSGFILTER, MenuBarFilterHook, nullptr, GetCurrentThreadId());
}

void StopMenuBarFilterHook() {
  if (MenuBarFilterHookHandle) UnhookWindowsHookEx(MenuBarFilterHookHandle);
  MenuBarFilterHookHandle = nullptr;
  MenuBarItem = nullptr;
  MenuBarToolBar = nullptr;
  MenuBarButtonIndex = -1;
  MenuBarFirstKeySent = false;
}

TControl* NextMenuBarButton(bool Forward) {
  if (!MenuBarToolBar) return nullptr;
  const Integer n = MenuBarToolBar->ToolBarControlCount();
  if (n == 0) return nullptr;
  const Integer start = MenuBarButtonIndex;
  for (Integer k = 1; k <= n; ++k) {
    // With 4 controls and start 2, forward tries 3, 0 and 1, then ends at 2. Without a start,
    // forward begins at 0 and backward at 3. Adding n before the second remainder turns a j of -1
    // into 3.
    Integer j = (start < 0 ? (Forward ? -1 : n) : start) + (Forward ? k : -k);
    j = ((j % n) + n) % n;
    if (j == start) return nullptr;  // a full cycle
    TControl* c = MenuBarToolBar->GetToolBarControls(j);
    if (dynamic_cast<TAdvCustomToolBarButton*>(c) && c->Visible() && c->Enabled()) return c;
  }
  return nullptr;
}

namespace {
// Unset calls go to the toolbar's own menu-bar mode.
TPopupMenu* TempMenu() {
  if (!MenuBarToolBar) return nullptr;
  return MenuBarCalls.TempMenu ? MenuBarCalls.TempMenu(MenuBarToolBar) : MenuBarToolBar->ActiveMenu();
}
void EndMenuLoop(TAdvCustomToolBar* T) {
  if (!T) return;
  if (MenuBarCalls.EndMenuLoop)
    MenuBarCalls.EndMenuLoop(T);
  else
    T->EndMenuLoop();
}
}  // namespace

LRESULT MenuBarFilterHook(int Code, WPARAM WParam, LPARAM LParam) {
  auto* msg = reinterpret_cast<MSG*>(LParam);
  // The other hooks go first, and a message they claim is left alone. Past the test below the
  // result is 0, so the popup still gets the message.
  const LRESULT result = CallNextHookEx(MenuBarFilterHookHandle, Code, WParam, LParam);
  if (result != 0 || Code != MSGF_MENU || !msg) return result;
  if (!MenuBarFirstKeySent) {
    // Highlights the popup's first item.
    MenuBarFirstKeySent = true;
    PostMessage(msg->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  }
  TControl* target = nullptr;
  bool byMouse = false;
  switch (msg->message) {
    case WM_KEYDOWN:
      if (msg->wParam == VK_RETURN) {
        if (MenuBarToolBar && MenuBarCalls.SetMenuResult) MenuBarCalls.SetMenuResult(MenuBarToolBar);
      } else if (msg->wParam == VK_ESCAPE) {
        MenuBarKeepMode = true;
      } else if (MenuBarItem) {
        // Right on an item with children opens its sub-menu and Left inside a sub-menu closes it,
        // so Right needs a childless item and Left an item directly in the dropped popup.
        if (msg->wParam == VK_RIGHT && MenuBarItem->Count() == 0)
          target = NextMenuBarButton(true);
        else if (msg->wParam == VK_LEFT && TempMenu() &&
                 MenuBarItem->GetParentComponent() == static_cast<TComponent*>(TempMenu()))
          target = NextMenuBarButton(false);
      }
      break;
    case WM_SYSKEYDOWN:
      if (msg->wParam == VK_MENU) EndMenuLoop(MenuBarToolBar);
      return result;
    case WM_MENUSELECT: {
      const WORD flags = HIWORD(msg->wParam);
      if (flags == 0xFFFF && msg->lParam == 0) {
        // The popup closed for good.
        if (!MenuBarKeepMode) EndMenuLoop(MenuBarToolBar);
        return result;
      }
      // A fresh highlight ends the protection that Escape or a button switch gave to the old
      // popup's closing.
      MenuBarKeepMode = false;
      if (TPopupMenu* menu = TempMenu()) {
        TMenuItem* item = nullptr;
        // For an item with a sub-menu the low word is a position, not a command id, so the item is
        // looked up by its sub-menu's handle.
        if (flags & MF_POPUP)
          item = menu->FindItem(UINT_PTR(GetSubMenu(reinterpret_cast<HMENU>(msg->lParam), LOWORD(msg->wParam))),
                                fkHandle);
        else
          item = menu->FindItem(LOWORD(msg->wParam), fkCommand);
        MenuBarItem = item;
      }
      return result;
    }
    case WM_MOUSEMOVE: {
      POINT p;
      GetCursorPos(&p);
      if (p.x != MenuBarMousePos.X || p.y != MenuBarMousePos.Y) {
        target = FindDragTarget(TPoint{p.x, p.y}, false);
        byMouse = true;
        MenuBarMousePos = TPoint{p.x, p.y};
      }
      break;
    }
    default:
      break;
  }
  auto* button = dynamic_cast<TAdvCustomToolBarButton*>(target);
  if (button && button->IsMenuButton() && button->Index() != MenuBarButtonIndex && button->Parent() &&
      button->Parent()->HandleAllocated() && MenuBarToolBar) {
    // Set before the press, since the closing message of the old popup would otherwise end menu
    // mode.
    MenuBarKeepMode = true;
    if (MenuBarCalls.SetCaptureChangeCancels) MenuBarCalls.SetCaptureChangeCancels(MenuBarToolBar, false);
    if (MenuBarCalls.PressMenuButton)
      MenuBarCalls.PressMenuButton(MenuBarToolBar, button, byMouse);
    else
      MenuBarToolBar->PressMenuButton(button, byMouse);
  }
  return result;
}

void StartMenuBarKeyHook() {
  if (!MenuBarKeyHookHandle)
    MenuBarKeyHookHandle = SetWindowsHookEx(WH_GETMESSAGE, MenuBarKeyHook, nullptr, GetCurrentThreadId());
}

void StopMenuBarKeyHook() {
  if (MenuBarKeyHookHandle) UnhookWindowsHookEx(MenuBarKeyHookHandle);
  MenuBarKeyHookHandle = nullptr;
  MenuBarKeyToolBar = nullptr;
}

LRESULT MenuBarKeyHook(int Code, WPARAM WParam, LPARAM LParam) {
  // Kept locally because the calls below can clear the global before the chain is called.
  const HHOOK self = MenuBarKeyHookHandle;
  auto* msg = reinterpret_cast<MSG*>(LParam);
  TAdvCustomToolBar* t = MenuBarKeyToolBar;
  if (Code == HC_ACTION && msg && t && t->HandleAllocated()) {
    const UINT m = msg->message;
    if (m == CM_DEACTIVATE || (m == WM_ACTIVATEAPP && msg->wParam == 0)) {
      // The application lost the activation.
      t->EndMenuLoop();
    } else if (m == WM_COMMAND) {
      StopMenuBarKeyHook();
    } else if (!MenuBarFilterHookHandle && (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN ||
                                            m == WM_SYSKEYUP || m == WM_SYSCHAR)) {
      // A get-message hook may change the message, so the key is dispatched to the bar instead of
      // the window it was meant for.
      msg->hwnd = t->Handle();
    }
  }
  return CallNextHookEx(self, Code, WParam, LParam);
}
