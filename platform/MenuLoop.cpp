// The modal menu loop: pop-up menus tracked by TrackPopupMenu and menu bars
// entered by the mouse or by Alt/F10.
#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <algorithm>
#include <memory>

#include "platform/Menus.h"
#include "platform/Metrics.h"
#include "platform/internal/MenusInternal.h"
#include "platform/internal/MenusShared.h"
#include "platform/internal/MessageQueue.h"
#include "platform/internal/WindowQt.h"

namespace menus {
namespace {

struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int sel = -1;
  std::vector<RECT> rects;  // client coordinates of the menu window
};

struct LoopState {
  HWND owner = nullptr;
  UINT flags = 0;
  bool notify = true;
  bool popup = true;  // TrackPopupMenu (else a menu bar)
  HMENU top = nullptr;
  HWND barOwner = nullptr;  // the window whose bar runs the loop
  int barSel = -1;
  std::vector<Level> levels;
  bool ended = false;
  bool chosen = false;
  UINT command = 0;
  HMENU commandMenu = nullptr;
  bool mouseMoved = false;
  bool byMouse = false;  // a bar entered by a press on it (else by the keyboard)
  bool reading = false;  // the loop reads the queue (its menus are open)
};
LoopState* gLoop = nullptr;

bool IsSystemMenu(HMENU m) {
  MenuRecord* r = Rec(m);
  return r && r->system;
}

MenuItem ItemAt(HMENU menu, int pos) {
  MenuRecord* r = Rec(menu);
  if (!r || pos < 0 || pos >= static_cast<int>(r->items.size())) return MenuItem{};
  return r->items[pos];
}
int CountOf(HMENU menu) { return std::max(GetMenuItemCount(menu), 0); }
bool Selectable(const MenuItem& it) { return !(it.type & MFT_SEPARATOR); }
bool Enabled(const MenuItem& it) { return !(it.state & MFS_GRAYED); }

void SendOwner(UINT msg, WPARAM w, LPARAM l) {
  if (gLoop && IsWindow(gLoop->owner)) SendMessage(gLoop->owner, msg, w, l);
}

// The menu's filter hooks watch the selection too (MSGF_MENU), as they
// watch the loop's input: the selection moving and, with no menu, closing.
void FilterSelect(WPARAM w, LPARAM l) {
  if (!gLoop || !IsWindow(gLoop->owner)) return;
  MSG m{};
  m.hwnd = gLoop->owner;
  m.message = WM_MENUSELECT;
  m.wParam = w;
  m.lParam = l;
  CallMsgFilter(&m, MSGF_MENU);
}

void NotifySelect(HMENU menu, int pos, bool byMouse) {
  if (!gLoop || !gLoop->notify) return;
  MenuItem it = ItemAt(menu, pos);
  UINT flags = StateFlags(it) | MF_HILITE;
  if (byMouse) flags |= MF_MOUSESELECT;
  if (IsSystemMenu(menu)) flags |= MF_SYSMENU;
  UINT first = it.sub ? static_cast<UINT>(pos) : it.id;
  const WPARAM w = MAKEWPARAM(static_cast<LONG>(first & 0xFFFF), static_cast<LONG>(flags & 0xFFFF));
  FilterSelect(w, reinterpret_cast<LPARAM>(menu));
  SendOwner(WM_MENUSELECT, w, reinterpret_cast<LPARAM>(menu));
}

void InvalidateItem(const Level& lv, int pos) {
  if (pos >= 0 && pos < static_cast<int>(lv.rects.size()) && IsWindow(lv.wnd)) InvalidateRect(lv.wnd, &lv.rects[pos], false);
}

void SetBarHot(int index) {
  if (!gLoop || !gLoop->barOwner) return;
  auto& all = AllWindowMenus();
  auto it = all.find(gLoop->barOwner);
  if (it == all.end()) return;
  it->second.barHot = index;
  if (IsWindow(it->second.barWnd)) InvalidateRect(it->second.barWnd, nullptr, false);
}

QRect ScreenArea() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// Closes the levels from `from` on, deepest first.
void CloseFrom(std::size_t from) {
  while (gLoop && gLoop->levels.size() > from) {
    Level lv = gLoop->levels.back();
    gLoop->levels.pop_back();
    if (GetCapture() == lv.wnd && !gLoop->levels.empty()) SetCapture(gLoop->levels.back().wnd);
    if (IsWindow(lv.wnd)) DestroyWindow(lv.wnd);
    if (gLoop->notify) SendOwner(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(lv.menu), IsSystemMenu(lv.menu) ? 1 << 16 : 0);
  }
}

// Opens `menu` as a new level at a screen point (the sub-menu of item `pos`
// of the level before, or the first menu).
bool OpenLevel(HMENU menu, int posInParent, POINT at, UINT align, const RECT* avoid) {
  if (!gLoop || !IsMenu(menu)) return false;
  if (gLoop->notify)
    SendOwner(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(posInParent, IsSystemMenu(menu) ? 1 : 0));
  if (!gLoop || gLoop->ended || !IsMenu(menu)) return false;
  EnsureMenuClasses();
  Level lv;
  lv.menu = menu;
  SIZE size = LayoutPopup(gLoop->owner, menu, lv.rects);
  if (!gLoop || gLoop->ended) return false;
  int x = at.x, y = at.y;
  if (align & TPM_RIGHTALIGN) x -= size.cx;
  else if (align & TPM_CENTERALIGN) x -= size.cx / 2;
  if (align & TPM_BOTTOMALIGN) y -= size.cy;
  else if (align & TPM_VCENTERALIGN) y -= size.cy / 2;
  // Kept on the screen: a sub-menu that does not fit on the right opens to
  // the left of its parent, a menu that does not fit below goes up.
  QRect area = ScreenArea();
  if (x + size.cx > area.right() + 1) x = avoid ? avoid->left - size.cx + 3 : area.right() + 1 - size.cx;
  if (x < area.left()) x = area.left();
  if (y + size.cy > area.bottom() + 1) y = std::max(area.top(), area.bottom() + 1 - size.cy);
  if (y < area.top()) y = area.top();
  lv.wnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, MENU_WINDOW_CLASS, u"", WS_POPUP, x, y,
                          size.cx, size.cy, gLoop->owner, nullptr, nullptr, nullptr);
  if (!lv.wnd) return false;
  gLoop->levels.push_back(lv);
  SetWindowPos(lv.wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (gLoop && IsWindow(lv.wnd)) SetCapture(lv.wnd);
  return true;
}

void Select(std::size_t levelIndex, int pos, bool byMouse) {
  if (!gLoop || levelIndex >= gLoop->levels.size()) return;
  Level& lv = gLoop->levels[levelIndex];
  if (lv.sel == pos) return;
  int old = lv.sel;
  lv.sel = pos;
  InvalidateItem(lv, old);
  InvalidateItem(lv, pos);
  if (pos >= 0) NotifySelect(lv.menu, pos, byMouse);
}

// Opens the sub-menu of the selected item of a level.
bool OpenSubMenu(std::size_t levelIndex, bool selectFirst) {
  if (!gLoop || levelIndex >= gLoop->levels.size()) return false;
  Level lv = gLoop->levels[levelIndex];
  MenuItem it = ItemAt(lv.menu, lv.sel);
  if (!it.sub || !Enabled(it)) return false;
  CloseFrom(levelIndex + 1);
  RECT wr;
  GetWindowRect(lv.wnd, &wr);
  RECT ir = lv.rects[lv.sel];
  POINT at{wr.right - 3, wr.top + ir.top - 3};
  if (!OpenLevel(it.sub, lv.sel, at, TPM_LEFTALIGN, &wr)) return false;
  if (selectFirst && gLoop) {
    Level& nl = gLoop->levels.back();
    for (int i = 0; i < CountOf(nl.menu); ++i)
      if (Selectable(ItemAt(nl.menu, i))) {
        Select(gLoop->levels.size() - 1, i, false);
        break;
      }
  }
  return true;
}

void Choose(HMENU menu, int pos) {
  MenuItem it = ItemAt(menu, pos);
  if (!gLoop || !Enabled(it) || it.sub || !Selectable(it)) return;
  gLoop->chosen = true;
  gLoop->command = it.id;
  gLoop->commandMenu = menu;
  gLoop->ended = true;
}

// The drop-down of bar item `index`.
void DropBarItem(int index, bool selectFirst) {
  if (!gLoop || !gLoop->barOwner) return;
  HMENU bar = GetMenu(gLoop->barOwner);
  CloseFrom(0);
  gLoop->barSel = index;
  SetBarHot(index);
  MenuItem it = ItemAt(bar, index);
  NotifySelect(bar, index, !selectFirst);
  if (!it.sub || !Enabled(it)) return;
  RECT r;
  if (!GetMenuItemRect(gLoop->barOwner, bar, static_cast<UINT>(index), &r)) return;
  if (!OpenLevel(it.sub, index, POINT{r.left, r.bottom}, TPM_LEFTALIGN, nullptr)) return;
  if (selectFirst && gLoop && !gLoop->levels.empty()) {
    Level& nl = gLoop->levels.back();
    for (int i = 0; i < CountOf(nl.menu); ++i)
      if (Selectable(ItemAt(nl.menu, i))) {
        Select(0, i, false);
        break;
      }
  }
}

// Where a screen point lies: the level and item, or the bar item.
struct Hit {
  int level = -1;
  int item = -1;
  int barItem = -1;
};
Hit HitTest(POINT p) {
  Hit h;
  if (!gLoop) return h;
  for (int l = static_cast<int>(gLoop->levels.size()) - 1; l >= 0; --l) {
    Level& lv = gLoop->levels[l];
    RECT wr;
    if (!GetWindowRect(lv.wnd, &wr) || !PtInRect(wr, p)) continue;
    h.level = l;
    POINT c = p;
    ScreenToClient(lv.wnd, &c);
    for (int i = 0; i < static_cast<int>(lv.rects.size()); ++i)
      if (PtInRect(lv.rects[i], c)) h.item = i;
    return h;
  }
  if (gLoop->barOwner) {
    HMENU bar = GetMenu(gLoop->barOwner);
    h.barItem = MenuItemFromPoint(gLoop->barOwner, bar, p);
  }
  return h;
}

void MoveSelection(int step) {
  if (!gLoop || gLoop->levels.empty()) return;
  std::size_t li = gLoop->levels.size() - 1;
  Level& lv = gLoop->levels[li];
  int n = CountOf(lv.menu);
  if (n == 0) return;
  int pos = lv.sel;
  for (int k = 0; k < n; ++k) {
    pos = pos < 0 ? (step > 0 ? 0 : n - 1) : (pos + step + n) % n;
    if (Selectable(ItemAt(lv.menu, pos))) {
      Select(li, pos, false);
      return;
    }
  }
}

void MoveBar(int step) {
  if (!gLoop || !gLoop->barOwner) return;
  HMENU bar = GetMenu(gLoop->barOwner);
  int n = CountOf(bar);
  if (n == 0) return;
  int next = ((gLoop->barSel < 0 ? 0 : gLoop->barSel) + step + n) % n;
  bool dropped = !gLoop->levels.empty();
  if (dropped) DropBarItem(next, true);
  else {
    gLoop->barSel = next;
    SetBarHot(next);
    NotifySelect(bar, next, false);
  }
}

// An access key: the items of the deepest menu (or the bar) with it.
void AccessChar(char16_t ch) {
  if (!gLoop) return;
  char16_t up = (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
  bool onBar = gLoop->barOwner && gLoop->levels.empty();
  HMENU menu = onBar ? GetMenu(gLoop->barOwner) : gLoop->levels.back().menu;
  int current = onBar ? gLoop->barSel : gLoop->levels.back().sel;
  std::vector<int> matches;
  for (int i = 0; i < CountOf(menu); ++i)
    if (AccessKey(ItemAt(menu, i).text) == up && up) matches.push_back(i);
  if (matches.empty()) {
    LRESULT answer = 0;
    if (gLoop->notify && IsWindow(gLoop->owner))
      answer = SendMessage(gLoop->owner, WM_MENUCHAR, MAKEWPARAM(ch, onBar ? 0 : MF_POPUP), reinterpret_cast<LPARAM>(menu));
    if (!gLoop) return;
    int index = LOWORD(static_cast<std::uintptr_t>(answer));
    switch (HIWORD(static_cast<std::uintptr_t>(answer))) {
      case MNC_CLOSE: gLoop->ended = true; return;
      case MNC_EXECUTE: matches.push_back(index); break;
      case MNC_SELECT:
        if (onBar) DropBarItem(index, false);
        else Select(gLoop->levels.size() - 1, index, false);
        return;
      default: return;  // ignored (the original beeps)
    }
  }
  if (matches.size() > 1) {
    // Several items share the key: each press selects the next of them.
    int next = matches[0];
    for (int m : matches)
      if (m > current) {
        next = m;
        break;
      }
    if (onBar) DropBarItem(next, false);
    else Select(gLoop->levels.size() - 1, next, false);
    return;
  }
  int pos = matches[0];
  if (onBar) {
    DropBarItem(pos, true);
    return;
  }
  std::size_t li = gLoop->levels.size() - 1;
  Select(li, pos, false);
  if (ItemAt(menu, pos).sub) OpenSubMenu(li, true);
  else Choose(menu, pos);
}

void KeyDown(const MSG& m) {
  if (!gLoop) return;
  bool onBar = gLoop->barOwner && gLoop->levels.empty();
  switch (static_cast<int>(m.wParam)) {
    case VK_ESCAPE:
      if (gLoop->levels.size() > 1) {
        CloseFrom(gLoop->levels.size() - 1);
      } else if (gLoop->barOwner && !gLoop->levels.empty()) {
        CloseFrom(0);
        // Entered by the keyboard the bar stays armed for the next key; a
        // bar the mouse opened is left, so the next click goes where it is
        // made instead of only disarming the bar.
        if (gLoop && gLoop->byMouse) gLoop->ended = true;
      } else {
        gLoop->ended = true;
      }
      return;
    case VK_MENU:
    case VK_F10:
      gLoop->ended = true;
      return;
    case VK_UP:
    case VK_DOWN:
      if (onBar) DropBarItem(gLoop->barSel < 0 ? 0 : gLoop->barSel, true);
      else MoveSelection(m.wParam == VK_DOWN ? 1 : -1);
      return;
    case VK_RIGHT: {
      if (onBar) {
        MoveBar(1);
        return;
      }
      std::size_t li = gLoop->levels.size() - 1;
      if (ItemAt(gLoop->levels[li].menu, gLoop->levels[li].sel).sub) OpenSubMenu(li, true);
      else if (gLoop->barOwner) MoveBar(1);
      return;
    }
    case VK_LEFT:
      if (onBar) MoveBar(-1);
      else if (gLoop->levels.size() > 1) CloseFrom(gLoop->levels.size() - 1);
      else if (gLoop->barOwner) MoveBar(-1);
      return;
    case VK_RETURN: {
      if (onBar) {
        DropBarItem(gLoop->barSel < 0 ? 0 : gLoop->barSel, true);
        return;
      }
      std::size_t li = gLoop->levels.size() - 1;
      Level lv = gLoop->levels[li];
      if (lv.sel < 0) return;  // nothing selected: Enter does nothing
      if (ItemAt(lv.menu, lv.sel).sub) OpenSubMenu(li, true);
      else Choose(lv.menu, lv.sel);
      return;
    }
    default:
      TranslateMessage(&m);  // the characters come next: access keys
      return;
  }
}

void Mouse(const MSG& m) {
  if (!gLoop) return;
  POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
  if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ClientToScreen(m.hwnd, &p);
  if (m.message == WM_MOUSEWHEEL) return;
  Hit h = HitTest(p);
  bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN ||
              m.message == WM_NCLBUTTONDOWN || m.message == WM_NCRBUTTONDOWN || m.message == WM_LBUTTONDBLCLK ||
              m.message == WM_RBUTTONDBLCLK;
  bool up = m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP || m.message == WM_NCLBUTTONUP ||
            m.message == WM_NCRBUTTONUP;
  bool rightUp = m.message == WM_RBUTTONUP || m.message == WM_NCRBUTTONUP;
  if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
    if (h.level >= 0) {
      gLoop->mouseMoved = true;
      if (h.item < 0 || !Selectable(ItemAt(gLoop->levels[h.level].menu, h.item))) {
        // Between items of the deepest menu nothing stays selected.
        if (h.level == static_cast<int>(gLoop->levels.size()) - 1) Select(h.level, -1, true);
        return;
      }
      Select(h.level, h.item, true);
      MenuItem it = ItemAt(gLoop->levels[h.level].menu, h.item);
      std::size_t li = static_cast<std::size_t>(h.level);
      if (it.sub) {
        bool open = gLoop->levels.size() > li + 1 && gLoop->levels[li + 1].menu == it.sub;
        if (!open) OpenSubMenu(li, false);
      } else {
        CloseFrom(li + 1);
      }
    } else if (h.barItem >= 0 && h.barItem != gLoop->barSel && !gLoop->levels.empty()) {
      DropBarItem(h.barItem, false);
    }
    return;
  }
  if (down) {
    if (h.level >= 0) return;
    if (h.barItem >= 0) {
      // A press on the open bar item closes its drop-down; on another one
      // drops that.
      if (h.barItem == gLoop->barSel && !gLoop->levels.empty()) gLoop->ended = true;
      else DropBarItem(h.barItem, false);
      return;
    }
    gLoop->ended = true;  // a press outside every menu
    return;
  }
  if (up) {
    if (rightUp && !(gLoop->flags & TPM_RIGHTBUTTON) && gLoop->popup) {
      // Without TPM_RIGHTBUTTON the right button does not choose.
      return;
    }
    if (h.level < 0 || h.item < 0) return;
    Level lv = gLoop->levels[h.level];
    if (lv.sel != h.item) return;  // a release where nothing was selected
    MenuItem it = ItemAt(lv.menu, h.item);
    if (it.sub) return;
    Choose(lv.menu, h.item);
  }
}

bool IsMouse(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONUP);
}

// Takes one message; true when the menu used it.
bool HandleInput(MSG& m) {
  if (IsMouse(m.message)) {
    Mouse(m);
    return true;
  }
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      KeyDown(m);
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      AccessChar(static_cast<char16_t>(m.wParam));
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return true;
    default:
      return false;
  }
}

// Everything the loop made goes; the notifications of the end follow when
// the loop ended normally.
void Finish(bool notify) {
  if (!gLoop) return;
  LoopState* st = gLoop;
  if (!notify) st->notify = false;
  CloseFrom(0);
  SetBarHot(-1);
  if (GetCapture() && (GetClassName(GetCapture()) == MENU_WINDOW_CLASS ||
                       GetClassName(GetCapture()) == MENUBAR_WINDOW_CLASS))
    ReleaseCapture();
  gLoop = nullptr;
  // While an exception travels nothing more is said to the owner.
  if (!notify) return;
  if (st->notify && IsWindow(st->owner)) {
    MSG m{};
    m.hwnd = st->owner;
    m.message = WM_MENUSELECT;
    m.wParam = MAKEWPARAM(0, 0xFFFF);
    CallMsgFilter(&m, MSGF_MENU);
    if (IsWindow(st->owner)) SendMessage(st->owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  }
  if (IsWindow(st->owner)) SendMessage(st->owner, WM_EXITMENULOOP, st->popup ? 1 : 0, 0);
}

// A message the loop took: the menu's filter hooks, then the menu itself;
// what it does not use is dispatched.
void Take(LoopState& st, MSG& m) {
  if (m.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(m.wParam));
    st.ended = true;
    return;
  }
  if (CallMsgFilter(&m, MSGF_MENU)) return;
  if (HandleInput(m)) return;
  DispatchMessage(&m);
}

// Keys and clicks that a focus or activation change sends ahead while a
// menu is open are the menu's: it would have taken them, had it read them
// before the change. While it opens they wait for it.
platform::internal::QueueReader ReaderOf(LoopState& st) {
  using Road = platform::internal::QueueReader::Road;
  return {[&st] { return gLoop != &st || st.ended ? Road::direct : st.reading ? Road::take : Road::wait; },
          [&st](MSG& m) { Take(st, m); }};
}

// Runs the loop over the prepared state; the command chosen or 0.
UINT RunLoop(LoopState& st) {
  platform::internal::QueueScope scope;
  st.reading = true;
  QMetaObject::Connection deactivate;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    deactivate = QObject::connect(app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState s) {
      if (gLoop && s != Qt::ApplicationActive) gLoop->ended = true;
    });
  struct Disconnect {
    QMetaObject::Connection& c;
    ~Disconnect() { QObject::disconnect(c); }
  } disconnect{deactivate};
  try {
    bool idleSent = false;
    while (!st.ended) {
      if (!IsWindow(st.owner) || (st.popup && st.levels.empty())) break;
      MSG m;
      if (!PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!idleSent && st.notify) {
          idleSent = true;
          HWND w = st.levels.empty() ? nullptr : st.levels.front().wnd;
          SendMessage(st.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(w));
          continue;
        }
        WaitMessage();
        continue;
      }
      idleSent = false;
      if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) continue;
      Take(st, m);
    }
  } catch (...) {
    Finish(false);
    throw;
  }
  UINT cmd = st.chosen ? st.command : 0;
  Finish(true);
  return cmd;
}

void Deliver(const LoopState& st, UINT cmd) {
  if (!cmd || !IsWindow(st.owner)) return;
  if (IsSystemMenu(st.commandMenu)) {
    POINT p;
    GetCursorPos(&p);
    PostMessage(st.owner, WM_SYSCOMMAND, cmd, MAKELPARAM(p.x, p.y));
  } else {
    PostMessage(st.owner, WM_COMMAND, MAKEWPARAM(static_cast<LONG>(cmd & 0xFFFF), 0), 0);
  }
}

// The menu bar of `hwnd` (its top-level window): entered on item `item` (-1:
// the first, nothing dropped) by key or by mouse.
void RunBar(HWND barOwner, int item, bool byMouse) {
  HMENU bar = GetMenu(barOwner);
  if (!bar || gLoop) return;
  LoopState st;
  st.owner = barOwner;
  st.barOwner = barOwner;
  st.popup = false;
  st.top = bar;
  st.notify = true;
  st.byMouse = byMouse;
  const platform::internal::QueueReader reader = ReaderOf(st);
  platform::internal::ReaderScope reading(reader);
  gLoop = &st;
  SendMessage(barOwner, WM_ENTERMENULOOP, 0, 0);
  if (gLoop) SendMessage(barOwner, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  if (!gLoop || !IsWindow(barOwner)) {
    gLoop = nullptr;
    return;
  }
  HWND barWnd = GetMenuBarWindow(barOwner);
  if (barWnd) SetCapture(barWnd);
  if (item < 0) {
    st.barSel = 0;
    SetBarHot(0);
    NotifySelect(bar, 0, false);
  } else {
    DropBarItem(item, !byMouse);
  }
  UINT cmd = RunLoop(st);
  Deliver(st, cmd);
}

}  // namespace

// ---- What Menus.cpp asks of the loop ----------------------------------------------
void PaintOpenMenu(HWND wnd, HDC dc, const RECT& update) {
  if (!gLoop) return;
  for (const Level& lv : gLoop->levels) {
    if (lv.wnd != wnd) continue;
    for (int i = 0; i < static_cast<int>(lv.rects.size()); ++i) {
      RECT x;
      if (!IntersectRect(x, lv.rects[i], update)) continue;
      PaintItem(dc, gLoop->owner, lv.menu, i, lv.rects[i], i == lv.sel, false);
      if (!gLoop) return;
    }
    return;
  }
}
void MenuWindowLostMode(HWND wnd, UINT msg, HWND newCapture) {
  if (!gLoop) return;
  if (msg == WM_CANCELMODE) {
    gLoop->ended = true;
    return;
  }
  // The capture moving between the loop's own windows is part of the loop.
  if (newCapture && (GetClassName(newCapture) == MENU_WINDOW_CLASS || GetClassName(newCapture) == MENUBAR_WINDOW_CLASS))
    return;
  for (const Level& lv : gLoop->levels)
    if (lv.wnd == wnd) {
      gLoop->ended = true;
      return;
    }
}
void BarPressed(HWND bar, POINT screen) {
  HWND owner = OwnerOfBar(bar);
  if (!owner || gLoop) return;
  int item = MenuItemFromPoint(owner, GetMenu(owner), screen);
  if (item < 0) return;
  RunBar(owner, item, true);
}
bool OpenItemRect(HMENU menu, int pos, HWND& wnd, RECT& rect) {
  if (!gLoop) return false;
  for (const Level& lv : gLoop->levels)
    if (lv.menu == menu) {
      if (pos < 0 || pos >= static_cast<int>(lv.rects.size())) return false;
      wnd = lv.wnd;
      rect = lv.rects[pos];
      return true;
    }
  return false;
}
void OpenMenuChanged(HMENU menu) {
  if (!gLoop) return;
  for (const Level& lv : gLoop->levels)
    if (lv.menu == menu && IsWindow(lv.wnd)) InvalidateRect(lv.wnd, nullptr, false);
}

}  // namespace menus

using namespace menus;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  if (!IsMenu(menu) || !IsWindow(owner) || gLoop) return 0;
  LoopState st;
  st.owner = owner;
  st.flags = flags;
  st.notify = !(flags & TPM_NONOTIFY);
  st.popup = true;
  st.top = menu;
  const platform::internal::QueueReader reader = ReaderOf(st);
  platform::internal::ReaderScope reading(reader);
  gLoop = &st;
  try {
    SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
    if (gLoop && st.notify) SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    if (!gLoop || !IsWindow(owner) || st.ended) {
      if (gLoop) Finish(true);
      return 0;
    }
    // INITMENUPOPUP comes with the opening of the level.
    POINT at{x, y};
    const RECT* avoid = params ? &params->rcExclude : nullptr;
    if (!OpenLevel(menu, 0, at, flags, avoid)) {
      if (gLoop) Finish(true);
      return 0;
    }
  } catch (...) {
    if (gLoop) Finish(false);
    throw;
  }
  UINT cmd = RunLoop(st);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
  if (st.notify) Deliver(st, cmd);
  return 1;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

bool EndMenu() {
  if (!gLoop) return false;
  gLoop->ended = true;
  // Wakes a loop that waits for input.
  PostMessage(nullptr, WM_NULL, 0, 0);
  return true;
}
bool InMenuLoop() { return gLoop != nullptr; }

namespace platform::internal {
bool EnterMenuBarByKey(HWND hwnd, char16_t key) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (!top || !GetMenu(top) || gLoop) return false;
  int item = -1;
  if (key) {
    HMENU bar = GetMenu(top);
    char16_t up = (key >= u'a' && key <= u'z') ? static_cast<char16_t>(key - 32) : key;
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
      if (AccessKey(ItemAt(bar, i).text) == up) {
        item = i;
        break;
      }
    if (item < 0) return false;
  }
  RunBar(top, item, false);
  return true;
}
}  // namespace platform::internal
