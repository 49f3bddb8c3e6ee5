#pragma once
// What the menu handles (Menus.cpp) and the menu loop (MenuLoop.cpp) share.
#include <map>
#include <string>
#include <vector>

#include "platform/Menus.h"

namespace menus {

struct MenuItem {
  UINT type = 0;
  UINT state = 0;
  UINT id = 0;
  HMENU sub = nullptr;
  ULONG_PTR data = 0;
  std::u16string text;
  void* bitmap = nullptr;
};
struct MenuRecord {
  std::vector<MenuItem> items;
  bool bar = false;
  HWND system = nullptr;  // the window whose system menu this is
};
struct WindowMenus {
  HMENU bar = nullptr;
  HWND barWnd = nullptr;
  std::vector<RECT> barRects;  // in the bar window
  int barHot = -1;
  HMENU system = nullptr;
};

std::map<std::uintptr_t, MenuRecord>& AllMenus();
std::map<HWND, WindowMenus>& AllWindowMenus();
MenuRecord* Rec(HMENU h);
bool Locate(HMENU menu, UINT item, UINT flags, HMENU& owner, int& pos);
UINT StateFlags(const MenuItem& it);
char16_t AccessKey(const std::u16string& text);
void EnsureMenuClasses();
SIZE LayoutPopup(HWND owner, HMENU menu, std::vector<RECT>& rects);
void PaintItem(HDC dc, HWND owner, HMENU menu, int pos, const RECT& rc, bool selected, bool barItem);
void LayoutBar(HWND hwnd);
void PaintBar(HWND bar, HDC dc);
HWND OwnerOfBar(HWND bar);

// Defined by the menu loop.
void PaintOpenMenu(HWND menuWindow, HDC dc, const RECT& update);
void MenuWindowLostMode(HWND menuWindow, UINT msg, HWND newCapture);
void BarPressed(HWND bar, POINT screen);
bool OpenItemRect(HMENU menu, int pos, HWND& wnd, RECT& rect);
void OpenMenuChanged(HMENU menu);

}  // namespace menus
