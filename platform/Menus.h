#pragma once
// Menus of the platform stand-in: menu handles with items, states,
// sub-menus and owner-draw data; menu bars across the top of a window; pop-up
// menus shown in top-level windows of the class "#32768", which are windows
// like every other (subclassing, regions, GetWindowDC, WM_NCPAINT, painting
// through GDI and GDI+); and the modal menu loop of TrackPopupMenu and of a
// menu bar.
//
// The menu loop reads the message queue (MessageQueue.h) until the menu
// closes. It sends its owner, in this order: WM_ENTERMENULOOP (wParam: true
// for a pop-up menu), WM_INITMENU (the top menu), WM_INITMENUPOPUP (menu,
// MAKELPARAM(position, is-system-menu)) and WM_MEASUREITEM for each
// owner-drawn item before a menu shows; WM_MENUSELECT as the selection moves
// (MAKEWPARAM(command or position of a sub-menu item, MF_ flags), menu),
// WM_DRAWITEM for owner-drawn items as they paint, WM_MENUCHAR for a key
// that no item's access key matches, WM_ENTERIDLE (MSGF_MENU, menu window)
// when the queue is empty; on closing WM_UNINITMENUPOPUP for each open menu,
// deepest first, WM_MENUSELECT with MAKEWPARAM(0, 0xFFFF) and no menu,
// WM_EXITMENULOOP; then WM_COMMAND (or WM_SYSCOMMAND for the system menu) is
// posted for the item chosen, unless TPM_RETURNCMD returns it instead.
// TPM_NONOTIFY leaves out WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT,
// WM_MENUCHAR, WM_ENTERIDLE and the command.
// Each message the loop takes first goes through CallMsgFilter(MSGF_MENU), and
// so does every WM_MENUSELECT it sends (the closing one included), just
// before it is sent.
// The menu window holds the capture while the loop runs (it sees a press
// anywhere on the screen). Sub-menus open as the mouse rests on their item
// and with Right/Enter or their access key; a press outside every menu, Esc
// on the first menu, EndMenu, WM_CANCELMODE, the owner window going away,
// the application losing activation and WM_QUIT end the loop (a WM_QUIT is
// posted again). An exception out of a handler ends the loop too: the menu
// windows and the capture are gone before it travels on.
#include <string>

#include "platform/OwnerDraw.h"
#include "platform/Window.h"


// ---- Item flags (AppendMenu, InsertMenu, GetMenuState, WM_MENUSELECT) ------
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;

// ---- MENUITEMINFO ------------------------------------------------------------
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_BITMAP = 0x0004;
constexpr UINT MFT_MENUBARBREAK = 0x0020;
constexpr UINT MFT_MENUBREAK = 0x0040;
constexpr UINT MFT_OWNERDRAW = 0x0100;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFT_RIGHTJUSTIFY = 0x4000;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_HILITE = 0x0080;
constexpr UINT MFS_DEFAULT = 0x1000;

// The text travels as a string of ours: GetMenuItemInfo fills `dwTypeData`
// (and `cch` with its length) when MIIM_STRING or MIIM_TYPE is asked.
struct MENUITEMINFO {
  UINT cbSize = sizeof(MENUITEMINFO);
  UINT fMask = 0;
  UINT fType = 0;
  UINT fState = 0;
  UINT wID = 0;
  HMENU hSubMenu = nullptr;
  void* hbmpChecked = nullptr;
  void* hbmpUnchecked = nullptr;
  ULONG_PTR dwItemData = 0;
  std::u16string dwTypeData;
  UINT cch = 0;
  void* hbmpItem = nullptr;
};

// ---- Owner-drawn items ---------------------------------------------------------
// The records of WM_MEASUREITEM / WM_DRAWITEM are shared with list boxes and
// combo boxes (platform/OwnerDraw.h). For a menu item: CtlType ODT_MENU,
// itemID the command, itemData the item's data; when drawing, hwndItem is the
// menu handle, hDC a context on the menu window (GDI and GDI+ draw on it) and
// rcItem the item in that window's client coordinates.

// ---- TrackPopupMenu, WM_MENUCHAR ------------------------------------------------
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_NOANIMATION = 0x4000;
struct TPMPARAMS {
  UINT cbSize = sizeof(TPMPARAMS);
  RECT rcExclude{};
};
constexpr LRESULT MNC_IGNORE = 0;
constexpr LRESULT MNC_CLOSE = 1;
constexpr LRESULT MNC_EXECUTE = 2;
constexpr LRESULT MNC_SELECT = 3;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_NOACTIVATE = 3;
// The class of pop-up menu windows and of the menu bar of a window.
inline const std::u16string MENU_WINDOW_CLASS = u"#32768";
inline const std::u16string MENUBAR_WINDOW_CLASS = u"KestraneMenuBar";

// ---- Menu handles ------------------------------------------------------------------
HMENU CreateMenu();        // a menu bar
HMENU CreatePopupMenu();   // a drop-down or pop-up menu
// Frees the menu and its sub-menus; false for no menu.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);
// `item` is a command, or with MF_POPUP a sub-menu handle; `text` may be null
// (separators, owner-drawn items without text).
bool AppendMenu(HMENU menu, UINT flags, UINT_PTR item, const char16_t* text);
bool InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, const char16_t* text);
bool InsertMenuItem(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO* info);
// Takes the item out; RemoveMenu keeps its sub-menu, DeleteMenu frees it.
bool RemoveMenu(HMENU menu, UINT item, UINT flags);
bool DeleteMenu(HMENU menu, UINT item, UINT flags);
// -1 for no menu.
int GetMenuItemCount(HMENU menu);
// The command at a position; -1 (as UINT) for a sub-menu item or no item.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// By command the search goes into sub-menus, as the original does.
bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO* info);
bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO* info);
// The MF_ flags of the item (for a sub-menu item the item count in the high
// byte); -1 (as UINT) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The old check or enable state; -1 (as DWORD) when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable);
// A copy of the text ("&" marks kept).
std::u16string GetMenuString(HMENU menu, UINT item, UINT flags);

// ---- Window menus ---------------------------------------------------------------------
// The window's system menu (restore, move, size, minimise, maximise, close;
// commands SC_...), made on first use. With `revert` the menu goes back to
// its default and nullptr is returned.
HMENU GetSystemMenu(HWND hwnd, bool revert);
// The menu bar of a top-level window: a bar of SM_CYMENU pixels across the
// top of the window, painted by the window layer (owner-drawn bar items
// through WM_MEASUREITEM/WM_DRAWITEM to the window). nullptr removes it.
bool SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// The window of the bar (nullptr: none).
HWND GetMenuBarWindow(HWND hwnd);
// Lays out and repaints the bar after its items changed.
bool DrawMenuBar(HWND hwnd);

// ---- Geometry -------------------------------------------------------------------------
// The screen rectangle of the item at `position`: in the bar of `hwnd`, or in
// the shown window of a pop-up menu (`hwnd` may then be null). False when
// the menu is not shown.
bool GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect);
// The position of the item under a screen point, -1 for none.
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screenPoint);

// ---- The menu loop -----------------------------------------------------------------------
// Shows the menu at (x, y) (screen) aligned by the TPM_ flags and runs the
// menu loop until it closes. With TPM_RETURNCMD the command chosen (0 for
// none); otherwise true when it ran. False (0) for no menu, no owner window,
// or while another menu loop runs.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
// Ends the menu loop that runs (false when none does).
bool EndMenu();
// True while a menu loop runs.
bool InMenuLoop();
