// Menu handles and the windows that show them: items, bars, pop-up menu
// windows and their painting.
#include "platform/Menus.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <map>

#include "platform/Gdi.h"
#include "platform/Metrics.h"
#include "platform/internal/MenusInternal.h"
#include "platform/internal/MenusShared.h"
#include "platform/internal/WindowQt.h"

namespace menus {

// Menu records keyed by the number in the handle, which is not a pointer to anything. NewMenu adds
// a record and DestroyMenu erases it, so a dead handle shows as a failed look-up in Rec.
std::map<std::uintptr_t, MenuRecord>& AllMenus() {
  static auto* m = new std::map<std::uintptr_t, MenuRecord>;  // outlives every exit step
  return *m;
}
// The bar and system menu of each window that has had one. SetMenu and GetSystemMenu make the
// entry, ForgetWindowMenus erases it.
std::map<HWND, WindowMenus>& AllWindowMenus() {
  static auto* m = new std::map<HWND, WindowMenus>;  // outlives every exit step
  return *m;
}
namespace {
// Handles only count up, so the handle of a destroyed menu does not come to mean a newer one.
std::uintptr_t gNextMenu = 0x20000;
}

// The pointer stays good until this very menu is erased, since std::map does not move its records.
// LayoutPopup looks it up again after each measuring, because a message to the owner may destroy
// the menu.
MenuRecord* Rec(HMENU h) {
  if (!h) return nullptr;
  auto& m = AllMenus();
  auto it = m.find(reinterpret_cast<std::uintptr_t>(h));
  return it == m.end() ? nullptr : &it->second;
}

HMENU NewMenu(bool bar) {
  HMENU h = reinterpret_cast<HMENU>(gNextMenu++);
  AllMenus()[reinterpret_cast<std::uintptr_t>(h)].bar = bar;
  return h;
}

// Finds an item and answers the menu that holds it in owner and its index in pos; both are written
// only on success. By position it looks only in menu itself, by command it may end in a nested
// menu, so callers must go on with owner and not with menu.
bool Locate(HMENU menu, UINT item, UINT flags, HMENU& owner, int& pos) {
  MenuRecord* r = Rec(menu);
  if (!r) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= r->items.size()) return false;
    owner = menu;
    pos = static_cast<int>(item);
    return true;
  }
  // By command: the item itself first, then inside the sub-menus.
  for (std::size_t i = 0; i < r->items.size(); ++i) {
    if (!r->items[i].sub && r->items[i].id == item) {
      owner = menu;
      pos = static_cast<int>(i);
      return true;
    }
  }
  for (std::size_t i = 0; i < r->items.size(); ++i) {
    HMENU sub = r->items[i].sub;
    // Depth first: when two sub-menus hold the same command, the one in the earlier sub-menu is
    // found.
    if (sub && Locate(sub, item, flags, owner, pos)) return true;
    r = Rec(menu);  // the map may not move records, but stay safe
    if (!r) return false;
  }
  // A sub-menu item answers to its own handle as a command, as on the
  // original platform.
  for (std::size_t i = 0; i < r->items.size(); ++i) {
    // Comes last, so a plain item with the same number, here or deeper, wins over the handle.
    if (r->items[i].sub && reinterpret_cast<UINT_PTR>(r->items[i].sub) == item) {
      owner = menu;
      pos = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// One flag word for GetMenuState and the loop's WM_MENUSELECT. MF_POPUP is derived from the
// sub-menu handle.
UINT StateFlags(const MenuItem& it) {
  UINT f = it.state & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  f |= it.type & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_MENUBREAK | MFT_MENUBARBREAK | MFT_BITMAP | MFT_RIGHTJUSTIFY);
  if (it.sub) f |= MF_POPUP;
  return f;
}

void Changed(HMENU menu) {
  // A bar that shows the menu lays itself out again when DrawMenuBar asks;
  // an open pop-up window shows the change at once.
  OpenMenuChanged(menu);
}

// Made on the first call and then kept. It holds the GUI font that PaintItem also uses for all but
// the default item, so measured and painted widths agree.
HDC MeasureDC() {
  static HDC dc = [] {
    HDC d = CreateCompatibleDC(nullptr);
    SelectObject(d, GetStockObject(DEFAULT_GUI_FONT));
    return d;
  }();
  return dc;
}

SIZE TextSize(HDC dc, const std::u16string& text) {
  RECT r{0, 0, 0, 0};
  if (text.empty()) return SIZE{0, 0};
  // DT_CALCRECT draws nothing and only fits r to the text. Without DT_NOPREFIX a single & takes no
  // width, just as when the item is painted.
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// The character after the first single &, or 0 when there is none. A doubled && stands for a
// literal one and is skipped, so "Save && E&xit" gives X. Letters a to z come back in upper case,
// so the menu loop must fold the typed key the same way before it compares.
char16_t AccessKey(const std::u16string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    char16_t c = text[i + 1];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return c;
  }
  return 0;
}

// ---- Painting ------------------------------------------------------------------
namespace {
void FillSys(HDC dc, const RECT& r, int color) { FillRect(dc, &r, GetSysColorBrush(color)); }

// The old pen and brush go back into dc before the new ones are deleted, as GDI must not delete a
// selected object. The tick is three equal strokes, each one pixel lower.
void DrawCheck(HDC dc, const RECT& box, bool radio, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  if (radio) {
    HBRUSH b = CreateSolidBrush(color);
    HGDIOBJ oldBrush = SelectObject(dc, b);
    Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
    SelectObject(dc, oldBrush);
    DeleteObject(b);
  } else {
    for (int k = 0; k < 3; ++k) {
      MoveToEx(dc, cx - 4, cy - 1 + k, nullptr);
      LineTo(dc, cx - 2, cy + 1 + k);
      LineTo(dc, cx + 3, cy - 4 + k);
    }
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawArrow(HDC dc, int x, int cy, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  // Each pass draws one column. LineTo leaves out its end point, so the heights are 7, 5, 3 and 1
  // pixels: a triangle pointing right.
  for (int k = 0; k < 4; ++k) {
    MoveToEx(dc, x + k, cy - 3 + k, nullptr);
    LineTo(dc, x + k, cy + 4 - k);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}
}  // namespace

UINT OwnerDrawState(const MenuItem& it, bool selected) {
  UINT s = 0;
  if (selected) s |= ODS_SELECTED;
  // MFS_GRAYED covers more than one bit. All of them set means grey and disabled; only some, as
  // MF_DISABLED alone leaves, tells the owner disabled but not grey.
  if ((it.state & MFS_GRAYED) == MFS_GRAYED) s |= ODS_GRAYED | ODS_DISABLED;
  else if (it.state & MFS_GRAYED) s |= ODS_DISABLED;
  if (it.state & MFS_CHECKED) s |= ODS_CHECKED;
  if (it.state & MFS_DEFAULT) s |= ODS_DEFAULT;
  return s;
}

void PaintItem(HDC dc, HWND owner, HMENU menu, int pos, const RECT& rc, bool selected, bool barItem) {
  MenuRecord* r = Rec(menu);
  if (!r || pos < 0 || pos >= static_cast<int>(r->items.size())) return;
  // A copy, since the owner's WM_DRAWITEM handler may change the menu during the call.
  MenuItem it = r->items[pos];
  if (it.type & MFT_OWNERDRAW) {
    // An item with a sub-menu is named to the owner by that menu's handle instead of its id, as in
    // MeasureItem and GetMenuItemInfo.
    DRAWITEMSTRUCT dis{ODT_MENU, 0, it.sub ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(it.sub)) : it.id,
                       ODA_DRAWENTIRE, OwnerDrawState(it, selected), reinterpret_cast<HWND>(menu), dc, rc, it.data};
    int saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
    return;
  }
  if (it.type & MFT_SEPARATOR) {
    FillSys(dc, rc, barItem ? COLOR_MENUBAR : COLOR_MENU);
    // A dark line above a light one looks etched: for rc from 0 to 9, y is 3 and rows 3 and 4 are
    // filled.
    int y = (rc.top + rc.bottom) / 2 - 1;
    RECT a{rc.left + 1, y, rc.right - 1, y + 1}, b{rc.left + 1, y + 1, rc.right - 1, y + 2};
    FillSys(dc, a, COLOR_3DSHADOW);
    FillSys(dc, b, COLOR_3DHIGHLIGHT);
    return;
  }
  bool disabled = (it.state & MFS_GRAYED) != 0;
  FillSys(dc, rc, selected ? COLOR_HIGHLIGHT : (barItem ? COLOR_MENUBAR : COLOR_MENU));
  COLORREF fg = GetSysColor(disabled ? COLOR_GRAYTEXT : (selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  int saved = SaveDC(dc);
  HFONT bold = nullptr;
  if (it.state & MFS_DEFAULT) {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfWeight = 700;
    bold = CreateFontIndirectW(&lf);
    SelectObject(dc, bold);
  } else {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fg);
  std::u16string left = it.text, right;
  if (auto tab = left.find(u'\t'); tab != std::u16string::npos) {
    right = left.substr(tab + 1);
    left = left.substr(0, tab);
  }
  if (barItem) {
    RECT t = rc;
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(left.c_str()), static_cast<int>(left.size()), &t,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    if (it.state & MFS_CHECKED) {
      RECT box{rc.left, rc.top, rc.left + 20, rc.bottom};
      DrawCheck(dc, box, (it.type & MFT_RADIOCHECK) != 0, fg);
    }
    // The 20 pixels on each side are the ones MeasureItem adds: the left ones hold the check mark,
    // the right ones the arrow.
    RECT t{rc.left + 20, rc.top, rc.right - 20, rc.bottom};
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(left.c_str()), static_cast<int>(left.size()), &t,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!right.empty())
      DrawTextW(dc, reinterpret_cast<LPCWSTR>(right.c_str()), static_cast<int>(right.size()), &t,
                DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (it.sub) DrawArrow(dc, rc.right - 12, (rc.top + rc.bottom) / 2, fg);
  }
  // This also takes the bold font out of dc; only then may it be deleted.
  RestoreDC(dc, saved);
  if (bold) DeleteObject(bold);
}

// Item sizes: text items by their text, owner-drawn ones by WM_MEASUREITEM
// to the owner.
SIZE MeasureItem(HWND owner, HMENU menu, int pos, bool barItem) {
  MenuRecord* r = Rec(menu);
  if (!r) return SIZE{0, 0};
  MenuItem it = r->items[pos];
  const int height = GetSystemMetrics(SM_CYMENU) - 1;
  if (it.type & MFT_OWNERDRAW) {
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.sub ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(it.sub)) : it.id, 0,
                          static_cast<UINT>(height), it.data};
    SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
  }
  if (it.type & MFT_SEPARATOR) return SIZE{0, 9};
  std::u16string left = it.text, right;
  // A tab parts the label from the shortcut, as in PaintItem: "&Close\tAlt+F4" gives "&Close" and
  // "Alt+F4".
  if (auto tab = left.find(u'\t'); tab != std::u16string::npos) {
    right = left.substr(tab + 1);
    left = left.substr(0, tab);
  }
  SIZE l = TextSize(MeasureDC(), left), rt = TextSize(MeasureDC(), right);
  if (barItem) return SIZE{l.cx + 14, GetSystemMetrics(SM_CYMENU)};
  // A shortcut adds a gap of 24: a label of 60 and a shortcut of 40 give 20 + 60 + 24 + 40 + 20 =
  // 164.
  LONG w = 20 + l.cx + (right.empty() ? 0 : 24 + rt.cx) + 20;
  return SIZE{w, std::max<LONG>(height, l.cy + 6)};
}

// Lays out the items of a pop-up menu in columns; returns the client size.
SIZE LayoutPopup(HWND owner, HMENU menu, std::vector<RECT>& rects) {
  rects.clear();
  MenuRecord* r = Rec(menu);
  if (!r) return SIZE{0, 0};
  std::vector<SIZE> sizes;
  for (int i = 0; i < static_cast<int>(r->items.size()); ++i) {
    sizes.push_back(MeasureItem(owner, menu, i, false));
    // Measuring an owner-drawn item runs the owner's handler, which may have destroyed this menu.
    r = Rec(menu);
    if (!r) return SIZE{0, 0};
  }
  const int frame = 3;
  int x = frame, y = frame, colWidth = 0, maxBottom = frame, colStart = 0;
  // Widens the items of a finished column to its widest one, so that highlight and hit test cover
  // the whole row. The width is known only when the column ends.
  auto closeColumn = [&](int end) {
    for (int k = colStart; k < end; ++k) rects[k].right = rects[k].left + colWidth;
  };
  for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
    // A break flag starts a new column, except on the first item. Take sizes 50x20, 70x20 and,
    // with a break, 40x20: the first two end up at x 3 to 73, the third at 73 to 113 with y back
    // at 3, and the result is 116 by 46.
    if (i > 0 && (r->items[i].type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) {
      closeColumn(i);
      x += colWidth;
      y = frame;
      colWidth = 0;
      colStart = i;
    }
    rects.push_back(RECT{x, y, x + sizes[i].cx, y + sizes[i].cy});
    y += sizes[i].cy;
    colWidth = std::max<int>(colWidth, sizes[i].cx);
    maxBottom = std::max(maxBottom, y);
  }
  closeColumn(static_cast<int>(sizes.size()));
  int width = x + std::max(colWidth, 0) + frame;
  // A menu without items still gets a size, 16 by 6.
  return SIZE{std::max(width, 2 * frame + 10), maxBottom + frame};
}

// ---- The pop-up menu window --------------------------------------------------------
namespace {
LRESULT MenuWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      // Claims the erasing as done, since WM_PAINT fills the background itself.
      return 1;
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(h);
      RECT wr;
      GetWindowRect(h, &wr);
      RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
      FrameRect(dc, &all, GetSysColorBrush(COLOR_3DSHADOW));
      for (int k = 1; k < 3; ++k) {
        RECT in{all.left + k, all.top + k, all.right - k, all.bottom - k};
        FrameRect(dc, &in, GetSysColorBrush(COLOR_MENU));
      }
      ReleaseDC(h, dc);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) {
        RECT cr;
        GetClientRect(h, &cr);
        RECT inner{cr.left + 3, cr.top + 3, cr.right - 3, cr.bottom - 3};
        FillRect(dc, &inner, GetSysColorBrush(COLOR_MENU));
        PaintOpenMenu(h, dc, ps.rcPaint);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // For WM_CAPTURECHANGED, l is the window that gains the capture. The loop goes on when that
      // is another menu window; otherwise losing the capture ends it.
      MenuWindowLostMode(h, msg, reinterpret_cast<HWND>(l));
      return 0;
    default:
      return DefWindowProc(h, msg, w, l);
  }
}

// The bar of a window: a child window across its top.
LRESULT MenuBarProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (dc) PaintBar(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ClientToScreen(h, &p);
      // When the point hits an item this runs the modal loop and returns only after the menu has
      // closed. The window may be gone by then, so h is not used afterwards.
      BarPressed(h, p);
      return 0;
    }
    default:
      return DefWindowProc(h, msg, w, l);
  }
}
}  // namespace

// Must run before a bar or pop-up window is created; SetMenu and the loop's OpenLevel both call
// it, and only the first call registers.
void EnsureMenuClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.lpszClassName = MENU_WINDOW_CLASS;
  wc.style = CS_SAVEBITS | CS_DROPSHADOW;
  wc.lpfnWndProc = MakeWindowProc(MenuWindowProc);
  RegisterClass(wc);
  WNDCLASS bc;
  bc.lpszClassName = MENUBAR_WINDOW_CLASS;
  bc.lpfnWndProc = MakeWindowProc(MenuBarProc);
  RegisterClass(bc);
}

// ---- Bars ---------------------------------------------------------------------------
void LayoutBar(HWND hwnd) {
  auto& all = AllWindowMenus();
  auto it = all.find(hwnd);
  if (it == all.end()) return;
  WindowMenus& wm = it->second;
  // Cleared before the window check, so a bar without a window leaves no stale rectangles for
  // GetMenuItemRect.
  wm.barRects.clear();
  if (!IsWindow(wm.barWnd)) return;
  RECT cr;
  GetClientRect(hwnd, &cr);
  const int h = GetSystemMetrics(SM_CYMENU);
  MoveWindow(wm.barWnd, 0, 0, cr.right - cr.left, h, true);
  HMENU bar = wm.bar;
  int x = 0;
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    SIZE s = MeasureItem(hwnd, bar, i, true);
    // Measuring may run the owner's code, which can destroy the window and so drop this entry.
    // From here on the entry is therefore looked up again instead of going through wm.
    if (!all.count(hwnd)) return;
    all[hwnd].barRects.push_back(RECT{x, 0, x + s.cx, h});
    x += s.cx;
  }
  BringWindowToTop(all[hwnd].barWnd);
  InvalidateRect(all[hwnd].barWnd, nullptr, false);
}

HWND OwnerOfBar(HWND bar) {
  for (auto& [h, wm] : AllWindowMenus())
    if (wm.barWnd == bar) return h;
  return nullptr;
}

void PaintBar(HWND bar, HDC dc) {
  HWND owner = OwnerOfBar(bar);
  RECT cr;
  GetClientRect(bar, &cr);
  FillRect(dc, &cr, GetSysColorBrush(COLOR_MENUBAR));
  if (!owner) return;
  // A copy, because painting an owner-drawn item calls the owner, whose handler may lay the bar
  // out again while the loop runs.
  WindowMenus wm = AllWindowMenus()[owner];
  for (int i = 0; i < static_cast<int>(wm.barRects.size()); ++i)
    PaintItem(dc, owner, wm.bar, i, wm.barRects[i], i == wm.barHot, true);
}

}  // namespace menus

using namespace menus;

// ==== Menu handles ==========================================================================
HMENU CreateMenu() { return NewMenu(true); }
HMENU CreatePopupMenu() { return NewMenu(false); }
bool DestroyMenu(HMENU menu) {
  MenuRecord* r = Rec(menu);
  if (!r) return false;
  // The sub-menus are noted and the record is erased before going down. A sub-menu that leads back
  // to this menu then meets a failed look-up, which ends the recursion.
  std::vector<HMENU> subs;
  for (auto& it : r->items)
    if (it.sub) subs.push_back(it.sub);
  AllMenus().erase(reinterpret_cast<std::uintptr_t>(menu));
  for (HMENU s : subs) DestroyMenu(s);
  return true;
}
bool IsMenu(HMENU menu) { return Rec(menu) != nullptr; }

namespace {
MenuItem ItemFromFlags(UINT flags, UINT_PTR item, const char16_t* text) {
  MenuItem it;
  if (flags & MF_POPUP) it.sub = reinterpret_cast<HMENU>(item);
  else it.id = static_cast<UINT>(item);
  if (flags & MF_SEPARATOR) it.type |= MFT_SEPARATOR;
  if (flags & MF_OWNERDRAW) it.type |= MFT_OWNERDRAW;
  if (flags & MF_MENUBREAK) it.type |= MFT_MENUBREAK;
  if (flags & MF_MENUBARBREAK) it.type |= MFT_MENUBARBREAK;
  if (flags & MF_RIGHTJUSTIFY) it.type |= MFT_RIGHTJUSTIFY;
  if (flags & MF_GRAYED) it.state |= MFS_GRAYED;
  else if (flags & MF_DISABLED) it.state |= MF_DISABLED;
  if (flags & MF_CHECKED) it.state |= MFS_CHECKED;
  if (flags & MF_DEFAULT) it.state |= MFS_DEFAULT;
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(text);  // the data in place of a text
  else if (text) it.text = text;
  return it;
}
bool InsertAt(HMENU menu, int pos, const MenuItem& it) {
  MenuRecord* r = Rec(menu);
  if (!r) return false;
  // Refuses a dead sub-menu handle, and a menu put directly into itself, which Locate would follow
  // without end.
  if (it.sub && (!Rec(it.sub) || it.sub == menu)) return false;
  if (pos < 0 || pos > static_cast<int>(r->items.size())) pos = static_cast<int>(r->items.size());
  r->items.insert(r->items.begin() + pos, it);
  Changed(menu);
  return true;
}
}  // namespace

bool AppendMenu(HMENU menu, UINT flags, UINT_PTR item, const char16_t* text) {
  return InsertAt(menu, -1, ItemFromFlags(flags, item, text));
}
bool InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, const char16_t* text) {
  MenuItem it = ItemFromFlags(flags & ~MF_BYPOSITION, item, text);
  if (flags & MF_BYPOSITION) return InsertAt(menu, position == static_cast<UINT>(-1) ? -1 : static_cast<int>(position), it);
  HMENU owner;
  int pos;
  // An unknown command appends to menu. A known one may lie in a sub-menu, and then the new item
  // goes into that sub-menu, just before it.
  if (!Locate(menu, position, MF_BYCOMMAND, owner, pos)) return InsertAt(menu, -1, it);
  return InsertAt(owner, pos, it);
}
bool InsertMenuItem(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO* info) {
  if (!info || !Rec(menu)) return false;
  MenuItem it;
  HMENU owner = menu;
  int pos = -1;
  if (byPosition) pos = item == static_cast<UINT>(-1) ? -1 : static_cast<int>(item);
  else if (!Locate(menu, item, MF_BYCOMMAND, owner, pos)) owner = menu, pos = -1;
  if (!InsertAt(owner, pos, it)) return false;
  // After an append the new item is the last one, so its index is the count less one.
  int at = pos < 0 ? GetMenuItemCount(owner) - 1 : pos;
  return SetMenuItemInfo(owner, static_cast<UINT>(at), true, info);
}
// Only takes the item out: its sub-menu stays alive and its handle valid. DeleteMenu destroys the
// sub-menu too.
bool RemoveMenu(HMENU menu, UINT item, UINT flags) {
  HMENU owner;
  int pos;
  if (!Locate(menu, item, flags, owner, pos)) return false;
  auto& v = Rec(owner)->items;
  v.erase(v.begin() + pos);
  Changed(owner);
  return true;
}
bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
  HMENU owner;
  int pos;
  if (!Locate(menu, item, flags, owner, pos)) return false;
  HMENU sub = Rec(owner)->items[pos].sub;
  RemoveMenu(owner, static_cast<UINT>(pos), MF_BYPOSITION);
  if (sub) DestroyMenu(sub);
  return true;
}
int GetMenuItemCount(HMENU menu) {
  MenuRecord* r = Rec(menu);
  // The -1 tells an unknown handle from an empty menu; loops that count up to it simply do not
  // run.
  return r ? static_cast<int>(r->items.size()) : -1;
}
UINT GetMenuItemID(HMENU menu, int position) {
  MenuRecord* r = Rec(menu);
  if (!r || position < 0 || position >= static_cast<int>(r->items.size()) || r->items[position].sub)
    return static_cast<UINT>(-1);
  return r->items[position].id;
}
HMENU GetSubMenu(HMENU menu, int position) {
  MenuRecord* r = Rec(menu);
  if (!r || position < 0 || position >= static_cast<int>(r->items.size())) return nullptr;
  return r->items[position].sub;
}
bool GetMenuItemInfo(HMENU menu, UINT item, bool byPosition, MENUITEMINFO* info) {
  if (!info) return false;
  HMENU owner;
  int pos;
  if (!Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, owner, pos)) return false;
  const MenuItem& it = Rec(owner)->items[pos];
  // Only the members named in fMask are written; the others stay as the caller left them.
  // MIIM_TYPE asks for type and text together.
  UINT m = info->fMask;
  if (m & (MIIM_FTYPE | MIIM_TYPE)) info->fType = it.type;
  if (m & MIIM_STATE) info->fState = it.state;
  if (m & MIIM_ID) info->wID = it.sub ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(it.sub)) : it.id;
  if (m & MIIM_SUBMENU) info->hSubMenu = it.sub;
  if (m & MIIM_DATA) info->dwItemData = it.data;
  if (m & MIIM_BITMAP) info->hbmpItem = it.bitmap;
  if (m & (MIIM_STRING | MIIM_TYPE)) {
    info->dwTypeData = it.text;
    info->cch = static_cast<UINT>(it.text.size());
  }
  return true;
}
bool SetMenuItemInfo(HMENU menu, UINT item, bool byPosition, const MENUITEMINFO* info) {
  if (!info) return false;
  HMENU owner;
  int pos;
  if (!Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, owner, pos)) return false;
  // Checked before anything is written, so a refused call leaves the item as it was. A null
  // hSubMenu passes and turns the item into a plain one.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && (!Rec(info->hSubMenu) || info->hSubMenu == owner)) return false;
  MenuItem& it = Rec(owner)->items[pos];
  UINT m = info->fMask;
  if (m & (MIIM_FTYPE | MIIM_TYPE)) it.type = info->fType;
  if (m & MIIM_STATE) it.state = info->fState;
  if (m & MIIM_ID) it.id = info->wID;
  // The former sub-menu is only detached, not destroyed.
  if (m & MIIM_SUBMENU) it.sub = info->hSubMenu;
  if (m & MIIM_DATA) it.data = info->dwItemData;
  if (m & MIIM_BITMAP) it.bitmap = info->hbmpItem;
  if (m & (MIIM_STRING | MIIM_TYPE)) it.text = info->dwTypeData;
  Changed(owner);
  return true;
}
UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  HMENU owner;
  int pos;
  if (!Locate(menu, item, flags, owner, pos)) return static_cast<UINT>(-1);
  const MenuItem& it = Rec(owner)->items[pos];
  UINT f = StateFlags(it);
  // With a sub-menu the low byte keeps the flags and the item count goes above it: flags 0x10 and
  // 3 items give 0x310.
  if (it.sub) f = (f & 0xFF) | (static_cast<UINT>(GetMenuItemCount(it.sub)) << 8);
  return f;
}
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  HMENU owner;
  int pos;
  // The check argument carries two things: how to find the item (MF_BYPOSITION or not) and the new
  // state.
  if (!Locate(menu, item, check, owner, pos)) return static_cast<DWORD>(-1);
  MenuItem& it = Rec(owner)->items[pos];
  DWORD old = it.state & MFS_CHECKED;
  if (check & MF_CHECKED) it.state |= MFS_CHECKED;
  else it.state &= ~MFS_CHECKED;
  Changed(owner);
  return old;
}
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  HMENU owner;
  int pos;
  if (!Locate(menu, item, enable, owner, pos)) return static_cast<DWORD>(-1);
  MenuItem& it = Rec(owner)->items[pos];
  DWORD old = it.state & MFS_GRAYED;
  // Cleared first, so that MF_ENABLED, which has no bit of its own, leaves the item enabled.
  it.state &= ~MFS_GRAYED;
  if (enable & MF_GRAYED) it.state |= MFS_GRAYED;
  else if (enable & MF_DISABLED) it.state |= MF_DISABLED;
  Changed(owner);
  return old;
}
std::u16string GetMenuString(HMENU menu, UINT item, UINT flags) {
  HMENU owner;
  int pos;
  if (!Locate(menu, item, flags, owner, pos)) return {};
  return Rec(owner)->items[pos].text;
}

// ==== Window menus ============================================================================
HMENU GetSystemMenu(HWND hwnd, bool revert) {
  if (!IsWindow(hwnd)) return nullptr;
  WindowMenus& wm = AllWindowMenus()[hwnd];
  // Reverting destroys the window's system menu with all changes made to it and answers null; the
  // next plain call builds a new one.
  if (revert) {
    if (wm.system) DestroyMenu(wm.system);
    wm.system = nullptr;
    return nullptr;
  }
  // The menu may have been destroyed through its handle, so a stored handle alone is not enough.
  if (!wm.system || !IsMenu(wm.system)) {
    HMENU m = CreatePopupMenu();
    // This mark makes the menu loop post its choices as WM_SYSCOMMAND instead of WM_COMMAND.
    Rec(m)->system = hwnd;
    AppendMenu(m, MF_STRING, SC_RESTORE, u"&Restore");
    AppendMenu(m, MF_STRING, SC_MOVE, u"&Move");
    AppendMenu(m, MF_STRING, SC_SIZE, u"&Size");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING | MF_DEFAULT, SC_CLOSE, u"&Close\tAlt+F4");
    wm.system = m;
  }
  // The state follows the window's as the menu is asked for.
  bool zoomed = IsZoomed(hwnd), iconic = IsIconic(hwnd);
  // Besides Close, a maximised window keeps Restore and Minimize, a minimised one Restore and
  // Maximize, and a normal one everything but Restore.
  EnableMenuItem(wm.system, SC_RESTORE, (zoomed || iconic) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(wm.system, SC_MAXIMIZE, zoomed ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(wm.system, SC_MINIMIZE, iconic ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(wm.system, SC_MOVE, zoomed || iconic ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(wm.system, SC_SIZE, zoomed || iconic ? MF_GRAYED : MF_ENABLED);
  return wm.system;
}

bool SetMenu(HWND hwnd, HMENU menu) {
  if (!IsWindow(hwnd) || (menu && !IsMenu(menu))) return false;
  if (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) return false;
  EnsureMenuClasses();
  WindowMenus& wm = AllWindowMenus()[hwnd];
  // Only the handle is stored. A menu that is replaced here is not destroyed; that is left to the
  // caller.
  wm.bar = menu;
  wm.barHot = -1;
  if (!menu) {
    if (wm.barWnd) DestroyWindow(wm.barWnd);
    // Destroying the bar window can run other code that changes the map, so the entry is looked up
    // again.
    AllWindowMenus()[hwnd].barWnd = nullptr;
    AllWindowMenus()[hwnd].barRects.clear();
    return true;
  }
  // A bar window that exists is kept and only laid out for the new menu, so the resize filter is
  // added once for each bar window.
  if (!IsWindow(wm.barWnd)) {
    HWND bar = CreateWindowEx(0, MENUBAR_WINDOW_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                              GetSystemMetrics(SM_CYMENU), hwnd, nullptr, nullptr, nullptr);
    AllWindowMenus()[hwnd].barWnd = bar;
    // The bar follows the width of its window.
    if (QWidget* host = platform::internal::WidgetOf(hwnd)) {
      struct Follow : QObject {
        HWND owner;
        explicit Follow(HWND h) : owner(h) {}
        bool eventFilter(QObject*, QEvent* e) override {
          if (e->type() == QEvent::Resize) LayoutBar(owner);
          return false;
        }
      };
      auto* f = new Follow(hwnd);
      // The host deletes the filter with itself. If the bar goes earlier the filter stays, and
      // LayoutBar returns early as there is no bar window.
      f->setParent(host);
      host->installEventFilter(f);
    }
  }
  LayoutBar(hwnd);
  return true;
}
HMENU GetMenu(HWND hwnd) {
  auto& all = AllWindowMenus();
  auto it = all.find(hwnd);
  // DestroyMenu does not touch the windows that show the menu, so a dead handle is turned into
  // null here.
  return it == all.end() || !IsMenu(it->second.bar) ? nullptr : it->second.bar;
}
HWND GetMenuBarWindow(HWND hwnd) {
  auto& all = AllWindowMenus();
  auto it = all.find(hwnd);
  return it == all.end() || !IsWindow(it->second.barWnd) ? nullptr : it->second.barWnd;
}
bool DrawMenuBar(HWND hwnd) {
  if (!GetMenuBarWindow(hwnd)) return false;
  LayoutBar(hwnd);
  return true;
}

bool GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect) {
  if (!rect || !IsMenu(menu)) return false;
  RECT local;
  HWND wnd = nullptr;
  // The rectangles of a bar are kept with its window, those of an open pop-up by the menu loop. A
  // menu that is not on the screen has none, and the call fails.
  if (hwnd && GetMenu(hwnd) == menu) {
    WindowMenus& wm = AllWindowMenus()[hwnd];
    if (position >= wm.barRects.size()) return false;
    local = wm.barRects[position];
    wnd = wm.barWnd;
  } else if (!OpenItemRect(menu, static_cast<int>(position), wnd, local)) {
    return false;
  }
  POINT tl{local.left, local.top}, br{local.right, local.bottom};
  // The stored rectangles are relative to the window that shows the item: 40 to 90 in a bar whose
  // left edge is at 200 on the screen becomes 240 to 290.
  ClientToScreen(wnd, &tl);
  ClientToScreen(wnd, &br);
  *rect = RECT{tl.x, tl.y, br.x, br.y};
  return true;
}
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT pt) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    RECT r;
    if (GetMenuItemRect(hwnd, menu, static_cast<UINT>(i), &r) && PtInRect(r, pt)) return i;
  }
  return -1;
}

namespace platform::internal {
void ForgetWindowMenus(HWND hwnd) {
  auto& all = AllWindowMenus();
  auto it = all.find(hwnd);
  if (it == all.end()) return;
  // Read before the entry is erased. Only the system menu is destroyed, as GetSystemMenu made it;
  // the bar's menu came from the caller and stays alive.
  HMENU sys = it->second.system;
  all.erase(it);
  if (sys) DestroyMenu(sys);
}
}  // namespace platform::internal
