#pragma once
// The message hooks of menu-bar toolbars. The filter hook watches the modal
// loop of a dropped menu-bar popup (first item highlighted at once, arrow
// keys and the mouse move to the next menu button, the item under the
// highlight remembered, menu mode ended when the popup closes for good). The
// key hook sends the thread's keys to the bar while it has the keyboard
// without a dropped popup (after Alt or F10). One toolbar is in menu mode at
// a time.
#include <functional>

#include "platform/Window.h"
#include "ui/toolbars/AdvToolBar.h"

class TMenuItem;
class TPopupMenu;

// Unit-wide state of the hooks.
inline HHOOK MenuBarFilterHookHandle = nullptr;
inline TAdvCustomToolBar* MenuBarToolBar = nullptr;
inline Integer MenuBarButtonIndex = -1;
inline TMenuItem* MenuBarItem = nullptr;
inline TPoint MenuBarMousePos{0, 0};
inline bool MenuBarKeepMode = false;
inline bool MenuBarFirstKeySent = false;
inline HHOOK MenuBarKeyHookHandle = nullptr;
inline TAdvCustomToolBar* MenuBarKeyToolBar = nullptr;

// What the hook asks of the toolbar in menu mode. Unset EndMenuLoop,
// PressMenuButton and TempMenu go to the toolbar's own EndMenuLoop,
// PressMenuButton and ActiveMenu; the other unset ones are skipped.
struct TMenuBarToolBarCalls {
  std::function<void(TAdvCustomToolBar*)> EndMenuLoop;
  // Closes the dropped popup and drops the given button's.
  std::function<void(TAdvCustomToolBar*, TAdvCustomToolBarButton*, bool ByMouse)> PressMenuButton;
  // The popup being shown.
  std::function<TPopupMenu*(TAdvCustomToolBar*)> TempMenu;
  std::function<void(TAdvCustomToolBar*)> SetMenuResult;
  std::function<void(TAdvCustomToolBar*, bool)> SetCaptureChangeCancels;
};
inline TMenuBarToolBarCalls MenuBarCalls;

void StartMenuBarFilterHook();
void StopMenuBarFilterHook();
// The next visible, enabled toolbar button from MenuBarButtonIndex on,
// cyclically; nullptr without a toolbar or when none but the start.
TControl* NextMenuBarButton(bool Forward);
LRESULT MenuBarFilterHook(int Code, WPARAM WParam, LPARAM LParam);
// Installs MenuBarKeyHook (once) for MenuBarKeyToolBar; the stop removes it
// and forgets the toolbar.
void StartMenuBarKeyHook();
void StopMenuBarKeyHook();
LRESULT MenuBarKeyHook(int Code, WPARAM WParam, LPARAM LParam);
