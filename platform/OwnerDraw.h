#pragma once
// Owner-drawn items (menus, list boxes, combo boxes): the records of
// WM_MEASUREITEM / WM_DRAWITEM (and of the CN_ notifications the class
// library reflects them as), and the list box messages that answer for
// item geometry.
#include <cstdint>

#include "platform/WinTypes.h"

using ULONG_PTR = std::uintptr_t;

constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_INACTIVE = 0x0080;
constexpr UINT ODS_NOACCEL = 0x0100;
// WM_MEASUREITEM, lParam: the item's height (and width) to fill in.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
// WM_DRAWITEM, lParam: hDC is a context both GDI and GDI+ draw on, rcItem
// the item in the client coordinates of the window that shows it.
struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};

// ---- List box messages ------------------------------------------------------
constexpr LRESULT LB_ERR = -1;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SETTOPINDEX = 0x0197;
// wParam: the item; lParam: RECT* that gets its rectangle (client
// coordinates). LB_ERR for an item that does not exist.
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
// lParam: a client point (x low word, y high word). The answer's low word
// is the nearest item, its high word 1 when the point lies outside every
// item (below the last one or outside the client area).
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
