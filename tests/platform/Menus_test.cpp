// Menus, the menu loop, the message queue and the window-position messages
// of the platform layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/Menus.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "platform/Window.h"
#include "platform/internal/MessageQueue.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

// Log of what the windows of the test class receive, owner and children alike. Tests clear it
// between phases, so the counts and sequences checked afterwards belong to the phase since the
// last Clear.
MessageLog gLog;
// Per-window answers laid over the default handling. A handler that returns a value ends the
// message with that answer; nullopt lets it go on to DefWindowProc, which matters for messages
// whose default handling produces others.
std::map<HWND, std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>> gHandlers;

// The message is logged before a handler sees it, so a message that a handler swallows still shows
// up in the log. The extra test of it->second covers an entry that exists but holds an empty
// function, which would throw if called.
LRESULT MenuTestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  gLog.Add(h, m, w, l);
  if (auto it = gHandlers.find(h); it != gHandlers.end() && it->second)
    if (auto r = it->second(h, m, w, l)) return *r;
  return DefWindowProc(h, m, w, l);
}

// What the menu tells its owner, in order.
const std::vector<UINT> kMenuMessages = {WM_CONTEXTMENU,    WM_ENTERMENULOOP, WM_INITMENU,   WM_INITMENUPOPUP,
                                         WM_UNINITMENUPOPUP, WM_MENUSELECT,    WM_MENUCHAR,   WM_EXITMENULOOP,
                                         WM_COMMAND,         WM_ENTERIDLE,     WM_RBUTTONDOWN, WM_RBUTTONUP};

// Fixture shared by the menu, queue and window tests: a visible owner window whose traffic is
// logged, a sample menu, and a way to act from inside the modal menu loop. Since TrackPopupMenu
// returns once the menu is gone, whatever a test does to an open menu has to run from the messages
// the loop sends, which is what Script arranges.
class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::InitializeApplication();
    // SetUp runs for each test but the window class is registered once per process: the static
    // initialiser runs for the first test and later ones reuse its result.
    static bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = MakeWindowProc(MenuTestProc);
      wc.lpszClassName = u"MenuTestWnd";
      return RegisterClass(wc);
    }();
    ASSERT_TRUE(registered);
    gLog.Clear();
    gHandlers.clear();
    // Many expected numbers below derive from this rectangle. The window is a bare pop-up with its
    // client area at its top-left corner, so client point (40, 30) is screen point (140, 130).
    owner = CreateWindowEx(0, u"MenuTestWnd", u"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    Pump();
    // The second Clear drops the messages of creating and showing the owner, so a test starts with
    // an empty log.
    gLog.Clear();
  }
  void TearDown() override {
    // A test may have destroyed the owner itself, as the one about the ways out of the loop does,
    // hence the check.
    if (IsWindow(owner)) DestroyWindow(owner);
    // Top-level menus alone belong in this list. Destroying a menu destroys its sub-menus with it,
    // so a sub-menu listed here as well would be destroyed twice.
    for (HMENU m : menus) DestroyMenu(m);
    ReleaseCapture();
    gHandlers.clear();
    Pump();
  }
  // File: &New (1), &Recent > {One (11), &Two (12)}, -, E&xit (2)
  HMENU FileMenu() {
    // Positions and commands differ: New is position 0 (command 1), Recent position 1, the
    // separator position 2 and Exit position 3 (command 2). "One" has no access key, while "Two"
    // answers to T. The sub-menu is not put in `menus`, because it goes with its parent.
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 11, u"One");
    AppendMenu(sub, MF_STRING, 12, u"&Two");
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 1, u"&New\tCtrl+N");
    AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&Recent");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, 2, u"E&xit");
    menus.push_back(m);
    return m;
  }
  // Runs `steps` one by one each time the menu loop has nothing to do;
  // when they are used up the menu is ended (a test never hangs).
  void Script(std::deque<std::function<void(HWND menuWindow)>> steps) {
    // The steps sit behind a shared pointer because the handler is stored in a std::function:
    // copies of it then share one queue, and the non-mutable lambda can still take steps off it.
    auto shared = std::make_shared<std::deque<std::function<void(HWND)>>>(std::move(steps));
    // The handler already installed is copied into `prev` before it is replaced, so a test sets
    // its own handler first and calls Script after it. Assigning gHandlers[owner] after Script
    // would throw the script away.
    gHandlers[owner] = [shared, prev = gHandlers[owner]](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_ENTERIDLE && w == static_cast<WPARAM>(MSGF_MENU)) {
        // An idle with no step left ends the menu, so a script whose steps don't close the menu
        // still lets TrackPopupMenu return, with 0 under TPM_RETURNCMD.
        if (shared->empty()) {
          EndMenu();
        } else {
          // The step is copied out and removed before it runs. It may throw or enter the menu code
          // again, and in either case it must not be found at the front of the queue a second
          // time.
          auto step = shared->front();
          shared->pop_front();
          // The loop says it is idle once until a message comes: one comes.
          PostMessage(h, WM_NULL, 0, 0);
          // For WM_ENTERIDLE with MSGF_MENU, lParam carries the handle of the menu window on show;
          // the steps use it to aim mouse input and to grab pixels.
          step(reinterpret_cast<HWND>(l));
        }
        // Menu idles stop here and don't reach `prev`. When Script is called several times in one
        // test, the newest script therefore serves the loop and the older ones below it stay
        // silent.
        return 0;
      }
      if (prev) return prev(h, m, w, l);
      return std::nullopt;
    };
  }
  HWND owner = nullptr;
  std::vector<HMENU> menus;
};

// ---- Menu handles ------------------------------------------------------------------
TEST_F(MenuTest, HandlesKeepItemsStatesAndSubMenus) {
  HMENU m = FileMenu();
  HMENU sub = GetSubMenu(m, 1);
  ASSERT_TRUE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 1u);
  EXPECT_EQ(GetMenuItemID(m, 1), static_cast<UINT>(-1));  // a sub-menu item
  EXPECT_EQ(GetSubMenu(m, 0), nullptr);
  // By command the search reaches into sub-menus.
  EXPECT_EQ(CheckMenuItem(m, 12, MF_BYCOMMAND | MF_CHECKED), 0u);
  // Item 12 was checked through the parent `m`; reading the mark back from `sub` by position shows
  // that the change landed on the sub-menu's own item.
  EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
  // EnableMenuItem answers the state before the change: 0 means that Exit was enabled.
  // CheckMenuItem above follows the same rule.
  EXPECT_EQ(EnableMenuItem(m, 2, MF_BYCOMMAND | MF_GRAYED), 0u);
  EXPECT_EQ(GetMenuState(m, 2, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  // For a sub-menu item the result is packed: flags in the low byte, the number of items in the
  // high one. Recent with its two entries gives 0x0210, that is MF_POPUP (0x10) plus 2 << 8.
  EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & 0xFF, MF_POPUP);
  EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) >> 8, 2u);  // a sub-menu item counts its items
  EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION), MF_SEPARATOR);

  MENUITEMINFO info;
  info.fMask = MIIM_STRING | MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_DATA;
  ASSERT_TRUE(GetMenuItemInfo(m, 0, true, &info));
  EXPECT_EQ(info.dwTypeData, u"&New\tCtrl+N");
  // The length counts the raw text, with the ampersand and the tab: "&New" is 4, the tab 1 and
  // "Ctrl+N" 6, which makes 11.
  EXPECT_EQ(info.cch, 11u);
  EXPECT_EQ(info.wID, 1u);
  EXPECT_EQ(info.hSubMenu, nullptr);
  MENUITEMINFO set;
  set.fMask = MIIM_FTYPE | MIIM_DATA;
  set.fType = MFT_OWNERDRAW;
  set.dwItemData = 0xBEEF;
  // The item is addressed here by its command (1) and read back by its position (0), so both ways
  // must reach the same item. The mask limits the write to the type and the data.
  ASSERT_TRUE(SetMenuItemInfo(m, 1, false, &set));
  ASSERT_TRUE(GetMenuItemInfo(m, 0, true, &info));
  EXPECT_EQ(info.fType, MFT_OWNERDRAW);
  EXPECT_EQ(info.dwItemData, 0xBEEFu);

  // DeleteMenu frees a sub-menu, RemoveMenu keeps it.
  HMENU keep = CreatePopupMenu();
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(keep), u"Keep");
  // "Keep" was appended behind the four existing items, so it is at position 4. With it removed
  // and Recent deleted below, three items remain.
  EXPECT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(keep));
  DestroyMenu(keep);
  EXPECT_TRUE(DeleteMenu(m, 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(m), 3);

  // Bad handles and positions.
  HMENU gone = CreatePopupMenu();
  // The handle value is kept after its menu is destroyed, to check that the functions recognise a
  // dead handle and answer with their failure value: -1 for a count, false for an append, 0 for
  // tracking.
  DestroyMenu(gone);
  EXPECT_EQ(GetMenuItemCount(gone), -1);
  EXPECT_FALSE(AppendMenu(gone, MF_STRING, 5, u"x"));
  EXPECT_EQ(GetMenuState(m, 99, MF_BYPOSITION), static_cast<UINT>(-1));
  EXPECT_EQ(CheckMenuItem(m, 999, MF_BYCOMMAND), static_cast<DWORD>(-1));
  EXPECT_FALSE(GetMenuItemInfo(m, 0, true, nullptr));
  // A menu inside itself would form a cycle, and a search by command, which descends into
  // sub-menus, could then run without end. The append has to be refused.
  EXPECT_FALSE(AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(m), u"self"));
  EXPECT_EQ(TrackPopupMenu(gone, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);
}

TEST_F(MenuTest, SystemMenuFollowsTheWindowState) {
  HMENU sys = GetSystemMenu(owner, false);
  ASSERT_TRUE(IsMenu(sys));
  // Asking again gives the same handle, so changes a program makes to its system menu last between
  // calls.
  EXPECT_EQ(GetSystemMenu(owner, false), sys);
  EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & MF_DEFAULT, MF_DEFAULT);
  // The owner is neither maximised nor minimised, so there is nothing to restore: Restore is
  // grayed while Maximize is available.
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // With `true` the call resets the menu: it returns null, and the handle handed out before stops
  // being valid.
  EXPECT_EQ(GetSystemMenu(owner, true), nullptr);
  EXPECT_FALSE(IsMenu(sys));
}

// ---- The pop-up menu loop -------------------------------------------------------------
TEST_F(MenuTest, RightClickOpensAPopupThatAClickOutsideCloses) {
  HMENU m = FileMenu();
  HWND shown = nullptr;
  BOOL result = -1;
  // This must be installed before Script, which keeps it as `prev` and passes WM_CONTEXTMENU on to
  // it. The whole menu loop then runs inside this handler, and `result` is set when the loop has
  // ended.
  gHandlers[owner] = [&](HWND h, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_CONTEXTMENU) {
      result = TrackPopupMenu(m, TPM_RIGHTBUTTON, GET_X_LPARAM(l), GET_Y_LPARAM(l), 0, h, nullptr);
      return 0;
    }
    return std::nullopt;
  };
  Script({[&](HWND menuWindow) {
    shown = menuWindow;
    EXPECT_EQ(GetCapture(), menuWindow);
    EXPECT_TRUE(IsWindowVisible(menuWindow));
    EXPECT_EQ(GetClassName(menuWindow), MENU_WINDOW_CLASS);
    RECT wr;
    GetWindowRect(menuWindow, &wr);
    // WM_CONTEXTMENU carries screen coordinates. The click at client (40, 30) of an owner placed
    // at (100, 100) therefore opens the menu at (140, 130).
    EXPECT_EQ(wr.left, 100 + 40);  // at the click
    EXPECT_EQ(wr.top, 100 + 30);
    // A press on the owner far right of the menu, outside it.
    MouseDown(owner, 290, 190);
    MouseUp(owner, 290, 190);
  }});
  MouseDown(owner, 40, 30, Qt::RightButton);
  MouseUp(owner, 40, 30, Qt::RightButton);
  Pump();
  // Without TPM_RETURNCMD the result tells whether the menu was shown, not what was chosen, so it
  // is 1 although the click outside chose nothing.
  EXPECT_EQ(result, 1);
  // One WM_ENTERIDLE is expected: the single step closes the menu, so the loop does not become
  // idle again. The last WM_MENUSELECT comes after the pop-up is taken down and before the loop
  // reports its end.
  EXPECT_EQ(gLog.Only(kMenuMessages, owner),
            (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU, WM_ENTERMENULOOP, WM_INITMENU,
                               WM_INITMENUPOPUP, WM_ENTERIDLE, WM_UNINITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP}));
  const auto* closing = gLog.Last(WM_MENUSELECT, owner);
  // High word 0xFFFF together with a null menu handle is the form of WM_MENUSELECT that says the
  // menu has closed, not that an item was selected.
  EXPECT_EQ(HIWORD(closing->w), 0xFFFF);
  EXPECT_EQ(closing->l, 0);
  // wParam tells the kinds of loop apart: 1 for a pop-up menu, 0 for a loop started from a menu
  // bar, as the Alt test checks.
  EXPECT_EQ(gLog.Last(WM_ENTERMENULOOP, owner)->w, 1u);
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(InMenuLoop());
  // The click that closed the menu went nowhere else.
  EXPECT_EQ(gLog.Count(WM_LBUTTONDOWN, owner), 0);
}

TEST_F(MenuTest, KeyboardWalksIntoASubMenuAndChoosesByEnter) {
  HMENU m = FileMenu();
  HMENU sub = GetSubMenu(m, 1);
  // Traced through the menu: Down selects New, Down selects Recent, Right opens the sub-menu on
  // One, Down moves to Two, and Enter returns its command, 12. A step runs at the next idle, when
  // the loop has dealt with the key before it.
  Script({[&](HWND) { KeyPress(owner, Qt::Key_Down); },
          [&](HWND) { KeyPress(owner, Qt::Key_Down); },
          [&](HWND) { KeyPress(owner, Qt::Key_Right); },
          [&](HWND) {
            RECT r;
            EXPECT_TRUE(GetMenuItemRect(nullptr, sub, 0, &r));  // shown now
            KeyPress(owner, Qt::Key_Down);
          },
          [&](HWND) { KeyPress(owner, Qt::Key_Return); }});
  BOOL cmd = TrackPopupMenuEx(m, TPM_RETURNCMD, 150, 150, owner, nullptr);
  EXPECT_EQ(cmd, 12);
  std::vector<UINT> order;
  std::vector<std::pair<WORD, LPARAM>> selections;
  for (auto& e : gLog.entries) {
    // The idles are left out because they follow the number of script steps and would only clutter
    // the order being checked.
    if (e.hwnd != owner || e.msg == WM_ENTERIDLE) continue;
    if (std::find(kMenuMessages.begin(), kMenuMessages.end(), e.msg) == kMenuMessages.end()) continue;
    order.push_back(e.msg);
    if (e.msg == WM_MENUSELECT) selections.push_back({LOWORD(e.w), e.l});
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUSELECT,
                                      WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUSELECT, WM_UNINITMENUPOPUP,
                                      WM_UNINITMENUPOPUP, WM_MENUSELECT, WM_EXITMENULOOP}));
  LPARAM top = reinterpret_cast<LPARAM>(m), inner = reinterpret_cast<LPARAM>(sub);
  // New (command 1), Recent (position 1: a sub-menu), One, Two, closed.
  EXPECT_EQ(selections, (std::vector<std::pair<WORD, LPARAM>>{{1, top}, {1, top}, {11, inner}, {12, inner}, {0, 0}}));
  // The sub-menu item carries MF_POPUP.
  int seen = 0;
  // `seen` grows on WM_MENUSELECT entries alone, since the && stops at other messages. The second
  // of them is the selection of Recent.
  for (auto& e : gLog.entries)
    if (e.msg == WM_MENUSELECT && ++seen == 2) { EXPECT_TRUE(HIWORD(e.w) & MF_POPUP); }
  // The sub-menu closes before its parent.
  std::vector<WPARAM> uninit;
  for (auto& e : gLog.entries)
    if (e.msg == WM_UNINITMENUPOPUP) uninit.push_back(e.w);
  EXPECT_EQ(uninit, (std::vector<WPARAM>{reinterpret_cast<WPARAM>(sub), reinterpret_cast<WPARAM>(m)}));
  Pump();
  EXPECT_EQ(gLog.Count(WM_COMMAND, owner), 0);  // TPM_RETURNCMD returned it instead
}

TEST_F(MenuTest, AccessKeysEscapeAndMenuChar) {
  // One row per key sequence. A row passes when TrackPopupMenu returns `expected` and the loop was
  // entered and left exactly once.
  struct Case {
    const char* name;
    // In the third row R opens Recent, Left returns to the File menu, and X finds E&xit there,
    // command 2. Were the sub-menu still open, X would match nothing in it.
    std::vector<std::pair<int, QString>> keys;
    // The low word is an item position and the high word the action: MAKELONG(0, MNC_EXECUTE) runs
    // position 0, New, hence the expected command 1. Zero also marks the rows in which the owner
    // must not be asked, as the WM_MENUCHAR count below relies on.
    LRESULT menuChar;  // answer to WM_MENUCHAR
    BOOL expected;
  } cases[] = {
      {"access keys through the sub-menu", {{Qt::Key_R, "r"}, {Qt::Key_T, "t"}}, 0, 12},
      {"escape closes the sub-menu, then the menu", {{Qt::Key_R, "r"}, {Qt::Key_Escape, ""}, {Qt::Key_Escape, ""}}, 0, 0},
      {"left closes the sub-menu", {{Qt::Key_R, "r"}, {Qt::Key_Left, ""}, {Qt::Key_X, "x"}}, 0, 2},
      {"an unknown key the owner executes", {{Qt::Key_Q, "q"}}, MAKELONG(0, MNC_EXECUTE), 1},
      {"an unknown key the owner closes on", {{Qt::Key_Q, "q"}}, MAKELONG(0, MNC_CLOSE), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLog.Clear();
    // Assigning afresh drops the previous row's handler and script, so scripts don't pile up from
    // row to row.
    gHandlers[owner] = [&c](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (msg == WM_MENUCHAR) return c.menuChar;
      return std::nullopt;
    };
    std::deque<std::function<void(HWND)>> steps;
    // `k` is captured by value because the step runs later, inside the menu loop, when this for
    // loop has moved on.
    for (auto& k : c.keys) steps.push_back([this, k](HWND) { KeyPress(owner, k.first, k.second); });
    Script(steps);
    HMENU m = FileMenu();
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), c.expected);
    EXPECT_EQ(gLog.Count(WM_ENTERMENULOOP, owner), 1);
    EXPECT_EQ(gLog.Count(WM_EXITMENULOOP, owner), 1);
    EXPECT_EQ(gLog.Count(WM_MENUCHAR, owner), c.menuChar ? 1 : 0);
    EXPECT_FALSE(InMenuLoop());
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(MenuTest, AChosenItemIsPostedAsACommandAndNoNotifyKeepsQuiet) {
  HMENU m = FileMenu();
  Script({[&](HWND w) {
            // The mouse rests on New, then the button goes down and up on it.
            RECT r;
            // A null window selects the pop-up form of the call, and the rectangle is in screen
            // coordinates. The mouse helpers take client coordinates of the window they are given,
            // hence the ScreenToClient below.
            ASSERT_TRUE(GetMenuItemRect(nullptr, m, 0, &r));
            POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ScreenToClient(w, &c);
            MouseMove(w, c.x, c.y);
            EXPECT_EQ(MenuItemFromPoint(nullptr, m, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), 0);
          },
          [&](HWND w) {
            RECT r;
            GetMenuItemRect(nullptr, m, 0, &r);
            POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ScreenToClient(w, &c);
            MouseDown(w, c.x, c.y);
            MouseUp(w, c.x, c.y);
          }});
  // This 1 means success and merely equals New's command number, as TPM_RETURNCMD is not set. The
  // proof that New was chosen is the wParam of the posted WM_COMMAND.
  EXPECT_EQ(TrackPopupMenu(m, 0, 150, 150, 0, owner, nullptr), 1);
  EXPECT_EQ(gLog.Count(WM_COMMAND, owner), 0);  // posted, not sent
  Pump();
  ASSERT_EQ(gLog.Count(WM_COMMAND, owner), 1);
  EXPECT_EQ(gLog.Last(WM_COMMAND, owner)->w, 1u);

  // TPM_NONOTIFY: no initialisation, selection or command messages.
  gLog.Clear();
  HWND shown = nullptr;
  // Script can't drive this menu: its steps hang on WM_ENTERIDLE, which TPM_NONOTIFY holds back
  // too. A timer that fires inside the menu loop presses the keys instead, and kills itself first
  // so that it doesn't fire again.
  SetTimer(owner, 7, 10, [&](HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(owner, 7);
    // No idle message hands over the menu's window here, so it is found as the holder of the mouse
    // capture.
    shown = GetCapture();
    KeyPress(owner, Qt::Key_Down);
    KeyPress(owner, Qt::Key_Return);
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_NONOTIFY, 150, 150, 0, owner, nullptr), 1);
  Pump();
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(gLog.Only(kMenuMessages, owner), (std::vector<UINT>{WM_ENTERMENULOOP, WM_EXITMENULOOP}));
}

TEST_F(MenuTest, EveryWayOutEndsTheLoopWithoutAGrab) {
  HMENU m = FileMenu();
  // A handler that raises inside the loop.
  Script({[&](HWND) { throw std::runtime_error("handler failed"); }});
  // The exception must pass from the owner's window procedure out through the loop to the caller,
  // and the loop has to clean up on the way: the checks below look for a running loop, a held
  // capture and a menu window left behind.
  EXPECT_THROW(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), std::runtime_error);
  EXPECT_FALSE(InMenuLoop());
  EXPECT_EQ(GetCapture(), nullptr);
  for (HWND w : GetTopLevelWindows()) { EXPECT_NE(GetClassName(w), MENU_WINDOW_CLASS); }

  // WM_CANCELMODE to the menu window, and another window taking the capture.
  Script({[&](HWND w) { SendMessage(w, WM_CANCELMODE, 0, 0); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  Script({[&](HWND) { SetCapture(owner); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  // The menu ends because it lost the capture. It must not release the capture on its way out, as
  // that now belongs to the owner.
  EXPECT_EQ(GetCapture(), owner);
  ReleaseCapture();

  // The owner going away.
  Script({[&](HWND) { DestroyWindow(owner); }});
  // This case comes last since the others need a living owner. The loop has to notice that the
  // window is gone and return 0.
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  EXPECT_FALSE(InMenuLoop());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(EndMenu());  // no loop runs
}

TEST_F(MenuTest, NestedTrackingIsRefused) {
  HMENU m = FileMenu();
  BOOL inner = -1;
  // `inner` starts at -1, so the 0 checked below shows that the nested call was made and refused,
  // not that the step was skipped. The outer menu carries on and is ended by the next idle, when
  // the script is empty.
  Script({[&](HWND) { inner = TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  EXPECT_EQ(inner, 0);
}

// ---- Owner-drawn items ---------------------------------------------------------------------
TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnWithGdiPlus) {
  HMENU m = CreatePopupMenu();
  menus.push_back(m);
  // With MF_OWNERDRAW the text argument is no string: the pointer value itself becomes the item's
  // data and comes back as itemData, 0x1234, in WM_MEASUREITEM.
  AppendMenu(m, MF_OWNERDRAW, 41, reinterpret_cast<const char16_t*>(std::uintptr_t{0x1234}));
  AppendMenu(m, MF_STRING, 42, u"Plain");
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  gHandlers[owner] = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      // The structure is copied before the size is filled in, so `measured` holds what the menu
      // passed to the owner.
      measured.push_back(*mis);
      mis->itemWidth = 90;
      mis->itemHeight = 30;
      return 1;
    }
    if (msg == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      drawn.push_back(*dis);
      GpGraphics* g = nullptr;
      EXPECT_EQ(GdipCreateFromHDC(dis->hDC, &g), Ok);
      if (!g) return 1;
      GpSolidFill* brush = nullptr;
      // Selected: blue, else red; a green bar across the middle.
      GdipCreateSolidFill((dis->itemState & ODS_SELECTED) ? 0xFF0000FF : 0xFFFF0000, &brush);
      const RECT& r = dis->rcItem;
      GdipFillRectangle(g, reinterpret_cast<GpBrush*>(brush), static_cast<REAL>(r.left), static_cast<REAL>(r.top),
                        static_cast<REAL>(r.right - r.left), static_cast<REAL>(r.bottom - r.top));
      GdipDeleteBrush(reinterpret_cast<GpBrush*>(brush));
      GpPen* pen = nullptr;
      GdipCreatePen1(0xFF00FF00, 4, UnitPixel, &pen);
      // With the item 30 high, this is 15 rows below its top. The bar runs from 10 pixels inside
      // the left edge to 10 inside the right, so the probe at (45, 15) hits green and the one at
      // (3, 3) hits the fill.
      REAL mid = static_cast<REAL>((r.top + r.bottom) / 2);
      GdipDrawLine(g, pen, static_cast<REAL>(r.left + 10), mid, static_cast<REAL>(r.right - 10), mid);
      GdipDeletePen(pen);
      GdipDeleteGraphics(g);
      return 1;
    }
    return std::nullopt;
  };
  unsigned before = 0, mid = 0, after = 0, plain = 0;
  RECT item{};
  Script({[&](HWND w) {
            ASSERT_TRUE(GetMenuItemRect(nullptr, m, 0, &item));
            POINT tl{item.left, item.top};
            ScreenToClient(w, &tl);
            QImage shot = Grab(w);
            before = shot.pixel(tl.x + 3, tl.y + 3) & 0xFFFFFF;
            mid = shot.pixel(tl.x + 45, tl.y + 15) & 0xFFFFFF;
            // 31 + 2 is 33 rows below the top of the first item, which is 30 high, so this pixel
            // must not show the first item's red.
            plain = shot.pixel(tl.x + 2, tl.y + 31 + 2) & 0xFFFFFF;  // the plain item below
            // Moving onto the item selects it. The new colour is read in the next step, because
            // the loop needs a turn to take the move and draw the item again.
            MouseMove(w, tl.x + 45, tl.y + 5);
          },
          [&](HWND w) {
            POINT tl{item.left, item.top};
            ScreenToClient(w, &tl);
            after = Grab(w).pixel(tl.x + 3, tl.y + 3) & 0xFFFFFF;
          }});
  TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr);
  // The size is asked for once per showing, although the item is drawn more than once.
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].CtlType, ODT_MENU);
  EXPECT_EQ(measured[0].itemID, 41u);
  EXPECT_EQ(measured[0].itemData, 0x1234u);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0].CtlType, ODT_MENU);
  EXPECT_EQ(drawn[0].itemID, 41u);
  // For menus hwndItem holds the menu handle, not a window, which is why `m` is cast for the
  // comparison.
  EXPECT_EQ(drawn[0].hwndItem, reinterpret_cast<HWND>(m));
  EXPECT_EQ(drawn[0].rcItem.right - drawn[0].rcItem.left, 90);
  EXPECT_EQ(drawn[0].rcItem.bottom - drawn[0].rcItem.top, 30);
  EXPECT_EQ(before, 0xFF0000u);
  EXPECT_EQ(mid, 0x00FF00u);
  EXPECT_EQ(after, 0x0000FFu);  // drawn again selected
  EXPECT_NE(plain, 0xFF0000u);
  EXPECT_TRUE(drawn.back().itemState & ODS_SELECTED);
}

// ---- Menu bars ---------------------------------------------------------------------------
TEST_F(MenuTest, AltEntersTheMenuBarAndTheKeyboardChoosesAnItem) {
  HMENU bar = CreateMenu();
  menus.push_back(bar);
  HMENU file = FileMenu();
  // FileMenu has put its menu in `menus`, but here it becomes a sub-menu of the bar and is
  // destroyed with it. Left in the list, it would be destroyed a second time in TearDown.
  menus.pop_back();
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, 21, u"&Undo");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
  ASSERT_TRUE(SetMenu(owner, bar));
  EXPECT_EQ(GetMenu(owner), bar);
  HWND barWnd = GetMenuBarWindow(owner);
  ASSERT_NE(barWnd, nullptr);
  RECT b0, b1;
  ASSERT_TRUE(GetMenuItemRect(owner, bar, 0, &b0));
  ASSERT_TRUE(GetMenuItemRect(owner, bar, 1, &b1));
  // Item rectangles of a bar are in screen coordinates: the bar starts at the owner's top-left
  // corner, (100, 100), and its items follow one another without a gap.
  EXPECT_EQ(b0.top, 100);
  EXPECT_EQ(b0.left, 100);
  EXPECT_EQ(b1.left, b0.right);
  EXPECT_EQ(b0.bottom - b0.top, GetSystemMetrics(SM_CYMENU));
  EXPECT_FALSE(GetMenuItemRect(owner, bar, 5, &b0));

  // Alt alone, then Right (Edit), Down (drops it), Enter.
  Script({[&](HWND) { KeyPress(owner, Qt::Key_Right); },
          [&](HWND) { KeyPress(owner, Qt::Key_Down); },
          [&](HWND) { KeyPress(owner, Qt::Key_Return); }});
  // Pressing and releasing Alt with no key between is what starts the keyboard mode of the bar.
  // The script is in place beforehand, because the loop runs as soon as the message is handled.
  KeyEvent(owner, true, Qt::Key_Alt, {}, Qt::AltModifier);
  KeyEvent(owner, false, Qt::Key_Alt, {}, Qt::NoModifier);
  Pump();
  const auto* sc = gLog.Last(WM_SYSCOMMAND, owner);
  ASSERT_NE(sc, nullptr);
  // The low four bits of a WM_SYSCOMMAND wParam are for the system's own use and must be masked
  // off before comparing. lParam is 0 for Alt alone and the typed character for Alt with a key,
  // 'f' further down.
  EXPECT_EQ(sc->w & 0xFFF0, SC_KEYMENU);
  EXPECT_EQ(sc->l, 0);
  EXPECT_EQ(gLog.Last(WM_ENTERMENULOOP, owner)->w, 0u);  // a bar, not a pop-up
  EXPECT_EQ(gLog.Last(WM_INITMENU, owner)->w, reinterpret_cast<WPARAM>(bar));
  ASSERT_EQ(gLog.Count(WM_COMMAND, owner), 1);
  EXPECT_EQ(gLog.Last(WM_COMMAND, owner)->w, 21u);

  // Alt+F drops the File menu at once; Esc twice leaves.
  gLog.Clear();
  Script({[&](HWND) {
            RECT r;
            EXPECT_TRUE(GetMenuItemRect(nullptr, file, 0, &r));
            EXPECT_EQ(r.top, b1.bottom + 3);  // below the bar
            KeyPress(owner, Qt::Key_Escape);
          },
          [&](HWND) { KeyPress(owner, Qt::Key_Escape); }});
  KeyPress(owner, Qt::Key_F, "f", Qt::AltModifier);
  Pump();
  EXPECT_EQ(gLog.Last(WM_SYSCOMMAND, owner)->l, 'f');
  EXPECT_EQ(gLog.Count(WM_EXITMENULOOP, owner), 1);
  EXPECT_EQ(gLog.Count(WM_COMMAND, owner), 0);

  // Dropped by a press on the bar, one Escape leaves: the bar is not left
  // armed to swallow the next click.
  gLog.Clear();
  bool stillArmed = false;
  // The second step is a probe: it runs only if the loop becomes idle again after the Escape, that
  // is, if the bar is still waiting for input.
  Script({[&](HWND) { KeyPress(owner, Qt::Key_Escape); }, [&](HWND) { stillArmed = true; }});
  RECT bw;
  GetWindowRect(barWnd, &bw);
  // The item rectangle is in screen coordinates, so the bar window's origin is subtracted from the
  // middle of File to get the point inside that window.
  MouseDown(barWnd, (b0.left + b0.right) / 2 - bw.left, (b0.top + b0.bottom) / 2 - bw.top);
  MouseUp(barWnd, (b0.left + b0.right) / 2 - bw.left, (b0.top + b0.bottom) / 2 - bw.top);
  Pump();
  EXPECT_EQ(gLog.Count(WM_ENTERMENULOOP, owner), 1);
  EXPECT_EQ(gLog.Count(WM_EXITMENULOOP, owner), 1);
  EXPECT_FALSE(stillArmed);
  EXPECT_FALSE(InMenuLoop());

  // Taken off the window, the bar is left for TearDown to destroy through `menus`; a window
  // destroys the menu still attached to it along with itself.
  ASSERT_TRUE(SetMenu(owner, nullptr));
  EXPECT_EQ(GetMenuBarWindow(owner), nullptr);
}

// ---- The message queue ---------------------------------------------------------------------
TEST_F(MenuTest, PeekAndGetMessageReadTheQueueWithFilters) {
  HWND other = CreateWindowEx(0, u"MenuTestWnd", u"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessage(owner, WM_USER + 1, 1, 0);
  PostMessage(other, WM_USER + 2, 2, 0);
  PostMessage(owner, WM_USER + 3, 3, 0);
  MSG msg{};
  // Only messages of `other`; looking does not take.
  ASSERT_TRUE(PeekMessage(&msg, other, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  ASSERT_TRUE(PeekMessage(&msg, other, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  EXPECT_FALSE(PeekMessage(&msg, other, 0, 0, PM_REMOVE));
  // A range filter.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(gLog.Count(WM_USER + 3), 0);  // taken, not dispatched
  EXPECT_EQ(DispatchMessage(&msg), 0);
  EXPECT_EQ(gLog.Count(WM_USER + 3), 1);
  // What is left reaches its window when no loop reads the queue.
  Pump();
  EXPECT_EQ(gLog.Count(WM_USER + 1), 1);
  // PM_REMOVE took this message out and the test did not dispatch it, so its window must not hear
  // of it.
  EXPECT_EQ(gLog.Count(WM_USER + 2), 0);

  // A key press taken from the queue types its characters through
  // TranslateMessage; the hooks see the key as it is taken.
  int hooked = 0;
  HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, [&](int, WPARAM, LPARAM) -> LRESULT { return ++hooked, 0; }, nullptr, 0);
  PostMessage(nullptr, WM_NULL, 0, 0);  // so that the peek below finds the key among others
  {
    // Keys come into the queue while a loop reads it: the window system
    // delivers this one while the loop waits.
    QTimer::singleShot(10, [this] { KeyPress(owner, Qt::Key_A, "a"); });
    std::vector<UINT> got;
    // The round limit keeps the test from spinning forever if WM_CHAR doesn't come. An empty peek
    // is followed by WaitMessage, which sleeps until something arrives, the timer's key press
    // included.
    for (int i = 0; i < 200 && std::find(got.begin(), got.end(), WM_CHAR) == got.end(); ++i) {
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        WaitMessage();
        continue;
      }
      got.push_back(msg.message);
      if (msg.message == WM_KEYDOWN) {
        // The hook has run once by the time the peek hands over the key press, and the key's
        // release has not been taken yet.
        EXPECT_EQ(hooked, 1);
        EXPECT_TRUE(TranslateMessage(&msg));
      }
      if (msg.message == WM_CHAR) { EXPECT_EQ(msg.wParam, u'a'); }
      DispatchMessage(&msg);
    }
    EXPECT_NE(std::find(got.begin(), got.end(), WM_CHAR), got.end());
  }
  UnhookWindowsHookEx(hook);
  // GetMessage answers false for WM_QUIT.
  PostMessage(owner, WM_USER + 4, 0, 0);
  // The exit code, 3, travels in the wParam of WM_QUIT. The message posted just before it is still
  // delivered first.
  PostQuitMessage(3);
  ASSERT_TRUE(GetMessage(&msg, owner, WM_USER + 4, WM_USER + 4));
  EXPECT_EQ(msg.message, WM_USER + 4);
  EXPECT_FALSE(GetMessage(&msg, owner, WM_USER + 4, WM_USER + 4));  // WM_QUIT passes every filter
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  DestroyWindow(other);
}

// ---- Window position, non-client and redraw -----------------------------------------------
TEST_F(MenuTest, ResizingKeepsTheMinMaxLimitsAndSendsPositionMessagesInOrder) {
  // Holds the last WM_WINDOWPOSCHANGED structure, copied because the pointer in lParam is good
  // only while the message is handled.
  WINDOWPOS changed{};
  gHandlers[owner] = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_GETMINMAXINFO) {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
      EXPECT_NE(mmi, nullptr);
      mmi->ptMinTrackSize = POINT{150, 100};
      mmi->ptMaxTrackSize = POINT{300, 200};
      return 0;
    }
    if (msg == WM_WINDOWPOSCHANGING) {
      auto* wp = reinterpret_cast<WINDOWPOS*>(l);
      EXPECT_NE(wp, nullptr);
      // This changes the request before it is carried out, so moves below end at x = 40 whatever x
      // was asked for. With SWP_NOMOVE the position is not in play and is left alone.
      if (wp && !(wp->flags & SWP_NOMOVE)) wp->x = 40;  // a handler moves the window
      return 0;
    }
    // The message is noted but not answered: DefWindowProc must still get it, since that is where
    // WM_MOVE and WM_SIZE come from.
    if (msg == WM_WINDOWPOSCHANGED) {
      EXPECT_NE(l, 0);
      if (l) changed = *reinterpret_cast<WINDOWPOS*>(l);
    }
    if (msg == WM_NCCALCSIZE) { EXPECT_NE(l, 0); }
    return std::nullopt;
  };
  const std::vector<UINT> pos = {WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED,
                                 WM_MOVE,          WM_SIZE};
  struct Case {
    int x, y, cx, cy;
    UINT flags;
    RECT expected;
    std::vector<UINT> order;
  } cases[] = {
      {10, 20, 500, 50, 0, {40, 20, 340, 120}, pos},
      {0, 0, 20, 400, SWP_NOMOVE, {40, 20, 190, 220},
       {WM_GETMINMAXINFO, WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}},
      {70, 80, 0, 0, SWP_NOSIZE, {40, 80, 190, 280}, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
  };
  // The rows build on each other. First 500x50 is held to 300x100 and x = 10 becomes 40. Then
  // 20x400 is held to 150x200 in the same place. Last, the window moves to (40, 80) keeping
  // 150x200, with no WM_GETMINMAXINFO since no size is set.
  for (const Case& c : cases) {
    gLog.Clear();
    SetWindowPos(owner, nullptr, c.x, c.y, c.cx, c.cy, c.flags | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT wr;
    GetWindowRect(owner, &wr);
    EXPECT_EQ(wr.left, c.expected.left);
    EXPECT_EQ(wr.top, c.expected.top);
    EXPECT_EQ(wr.right, c.expected.right);
    EXPECT_EQ(wr.bottom, c.expected.bottom);
    EXPECT_EQ(gLog.Only(pos, owner), c.order);
    // WM_WINDOWPOSCHANGED reports the real size even when none was asked for: the third row passes
    // 0 with SWP_NOSIZE and 150 is expected.
    EXPECT_EQ(changed.cx, c.expected.right - c.expected.left);
    const auto* size = gLog.Last(WM_SIZE, owner);
    // The move-only row sends no WM_SIZE, so there is no entry to compare.
    if (size) { EXPECT_EQ(size->l, MAKELPARAM(c.expected.right - c.expected.left, c.expected.bottom - c.expected.top)); }
  }
  // Nothing changes: nothing is said but the question.
  gLog.Clear();
  SetWindowPos(owner, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(gLog.Only(pos, owner), (std::vector<UINT>{WM_WINDOWPOSCHANGING}));
}

TEST_F(MenuTest, RedrawOffHoldsBackPaintUntilItIsOnAgain) {
  HWND child = CreateWindowEx(0, u"MenuTestWnd", u"c", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, owner, nullptr, nullptr, nullptr);
  Pump();
  gLog.Clear();
  SendMessage(owner, WM_SETREDRAW, 0, 0);
  InvalidateRect(owner, nullptr, true);
  InvalidateRect(child, nullptr, true);
  UpdateWindow(owner);
  Pump();
  // Grab has the window rendered into an image, which would bring out a paint that was merely
  // waiting. With redraw off, even this must produce no WM_PAINT, for the owner or the child.
  Grab(owner);
  EXPECT_EQ(gLog.Count(WM_PAINT), 0);
  SendMessage(owner, WM_SETREDRAW, 1, 0);
  Pump();
  Grab(owner);
  // The order shows that the single paint of the owner follows the second WM_SETREDRAW, the one
  // that turns drawing on again.
  EXPECT_EQ(gLog.Only({WM_SETREDRAW, WM_PAINT}, owner), (std::vector<UINT>{WM_SETREDRAW, WM_SETREDRAW, WM_PAINT}));
  EXPECT_GE(gLog.Count(WM_PAINT, child), 1);

  // A move without redraw keeps the image: no paint follows.
  gLog.Clear();
  SetWindowPos(child, nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  Pump();
  Grab(owner);
  EXPECT_EQ(gLog.Count(WM_PAINT, child), 0);
}

TEST_F(MenuTest, ContextMenuComesFromTheMouseAndTheKeyboard) {
  HWND child = CreateWindowEx(0, u"MenuTestWnd", u"c", WS_CHILD | WS_VISIBLE, 20, 10, 50, 50, owner, nullptr, nullptr, nullptr);
  Pump();
  SetFocus(child);
  gLog.Clear();
  Click(child, 5, 6, Qt::RightButton);
  KeyPress(child, Qt::Key_Menu);
  KeyPress(child, Qt::Key_F10, {}, Qt::ShiftModifier);
  std::vector<LPARAM> at;
  for (auto& e : gLog.entries)
    if (e.msg == WM_CONTEXTMENU && e.hwnd == owner) {
      EXPECT_EQ(e.w, reinterpret_cast<WPARAM>(child));  // passed up from the child
      at.push_back(e.l);
    }
  // The click at (5, 6) in a child at (20, 10) of an owner at (100, 100) gives screen point (125,
  // 116). The menu key and Shift+F10 have no mouse position, which lParam -1 says.
  EXPECT_EQ(at, (std::vector<LPARAM>{MAKELPARAM(100 + 20 + 5, 100 + 10 + 6), -1, -1}));
  // MapWindowPoints answers the offset it added.
  POINT p{1, 2};
  EXPECT_EQ(MapWindowPoints(child, owner, &p, 1), MAKELONG(20, 10));
  EXPECT_EQ(p.x, 21);
  EXPECT_EQ(p.y, 12);
  EXPECT_TRUE(MessageBeep(0));
}

}  // namespace

namespace {
TEST_F(MenuTest, AMaximisedMdiChildHasNoTitleBarOfItsOwn) {
  HWND client = CreateWindowEx(0, MDICLIENT_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, owner, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(WS_EX_MDICHILD, u"MenuTestWnd", u"doc", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, 10, 10,
                              120, 90, client, nullptr, nullptr, nullptr);
  Pump();
  SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
  Pump();
  // Starting from -1 shows that WM_MDIGETACTIVE really writes the flag, as 0 and 1 are both valid
  // answers.
  BOOL maximized = -1;
  EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)), reinterpret_cast<LRESULT>(child));
  EXPECT_EQ(maximized, 0);
  RECT cr;
  GetClientRect(child, &cr);
  // The client height falls short of the window's 90 because the caption and frame take their
  // share; once maximised, the child's client area equals the MDI client's 300x200.
  EXPECT_LT(cr.bottom, 90);  // a restored child has its title bar
  SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
  Pump();
  EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)), reinterpret_cast<LRESULT>(child));
  EXPECT_EQ(maximized, 1);
  GetClientRect(child, &cr);
  EXPECT_EQ(cr.right, 300);  // the whole client area, no frame or caption
  EXPECT_EQ(cr.bottom, 200);
  SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
  Pump();
  EXPECT_EQ(SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)), reinterpret_cast<LRESULT>(child));
  EXPECT_EQ(maximized, 0);
  GetClientRect(child, &cr);
  EXPECT_LT(cr.bottom, 90);
  DestroyWindow(client);
}
}  // namespace

namespace {
// Input for a field of the menu's owner waits in the queue as the focus or
// the activation moves: keys typed behind the click that opens the menu (the
// menu takes the focus from the field as it opens, or once it reads the
// queue), or a click that comes while it is open before the menu's window
// loses the activation. The menu takes them, as it would have had it read
// them before the change (its filter hooks see them); the field hears none
// of them.
TEST_F(MenuTest, InputQueuedForAWindowLosingTheFocusDuringAMenuIsTheMenus) {
  // Each row queues input for the field, before or during the menu, and names the command the menu
  // must return and the input its filter hook must see. In the first two rows Down selects New and
  // Enter chooses it, giving command 1; in the third the click falls outside the menu and closes
  // it with 0.
  struct Case {
    const char* name;
    std::function<void(HWND field)> before;  // queued before the menu opens
    bool leavesAsItOpens;  // the field loses the focus as the menu opens
    std::function<void(HWND field, HWND otherTop)> during;
    UINT command;
    std::vector<std::pair<UINT, WPARAM>> filtered;
  };
  auto keys = [](HWND field) {
    KeyPress(field, Qt::Key_Down);
    KeyPress(field, Qt::Key_Return);
  };
  auto none = [](HWND) {};
  const std::vector<Case> cases{
      {"keys typed behind the click that opens the menu", keys, false, nullptr, 1,
       {{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}}},
      {"the same, the focus leaving the field while the menu opens", keys, true, nullptr, 1,
       {{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}}},
      {"a click on the field, then the owner loses the activation", none, false,
       [](HWND field, HWND otherTop) {
         MouseDown(field, 5, 5);
         QApplication::setActiveWindow(W(otherTop));
       },
       0, {{WM_LBUTTONDOWN, MK_LBUTTON}}},
  };
  // Static so that the hook below, which captures nothing, can reach it. It outlives a row and is
  // therefore cleared before each one.
  static std::vector<std::pair<UINT, WPARAM>> filtered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND field = CreateWindowEx(0, u"MenuTestWnd", u"field", WS_CHILD | WS_VISIBLE, 0, 0, 80, 30, owner, nullptr,
                                nullptr, nullptr);
    HWND otherTop = CreateWindowEx(0, u"MenuTestWnd", u"other", WS_POPUP | WS_VISIBLE, 500, 100, 80, 60, nullptr,
                                   nullptr, nullptr, nullptr);
    Pump();
    QApplication::setActiveWindow(W(owner));
    SetFocus(field);
    Pump();
    // The rest of the row means nothing unless the field holds the focus to lose, so this is a
    // hard condition.
    ASSERT_EQ(GetFocus(), field);
    filtered.clear();
    HHOOK hook = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
          auto* msg = reinterpret_cast<MSG*>(l);
          if (code == MSGF_MENU && (msg->message == WM_KEYDOWN || msg->message == WM_LBUTTONDOWN))
            filtered.push_back({msg->message, msg->wParam});
          // The hook only records. Passing the call on leaves it to the next hook whether the
          // message is withheld from the menu.
          return CallNextHookEx(nullptr, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    gLog.Clear();
    if (c.leavesAsItOpens)
      gHandlers[owner] = [field](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // WM_INITMENUPOPUP arrives while the menu is being opened, which makes it the moment to
        // send the field its focus loss. The handler then lets the message go on as usual.
        if (m == WM_INITMENUPOPUP) {
          QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
          QApplication::sendEvent(W(field), &out);
        }
        return std::nullopt;
      };
    // Both branches install a script on top of the handler above. The empty one has no steps but
    // still ends the menu at its first idle, so a row whose keys fail to close it does not hang.
    if (c.during) Script({[&](HWND) { c.during(field, otherTop); }});
    else Script({});
    {
      // While this scope lives, the input made by `before` is queued instead of going to the field
      // at once. The scope is closed before TrackPopupMenu, which then finds the keys waiting.
      platform::internal::QueueScope busy;
      c.before(field);
    }
    EXPECT_EQ(TrackPopupMenu(FileMenu(), TPM_RETURNCMD, 150, 150, 0, owner, nullptr), c.command);
    UnhookWindowsHookEx(hook);
    Pump();
    EXPECT_EQ(filtered, c.filtered);
    // The field hears that it lost the focus, once, and gets none of the input that was aimed at
    // it.
    EXPECT_EQ(gLog.Only({WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_KILLFOCUS}, field),
              (std::vector<UINT>{WM_KILLFOCUS}));
    // The press in the third row has no release of its own; this one supplies it, so that the
    // button isn't held down in what follows.
    MouseUp(field, 5, 5);
    gHandlers.clear();
    DestroyWindow(otherTop);
    DestroyWindow(field);
    Pump();
  }
}

TEST_F(MenuTest, TheProgramLosingTheActivationTellsEveryWindowAndEndsAMenu) {
  // What the window system says when the program loses and regains the
  // activation (off screen nothing else ever takes it).
  auto* app = static_cast<QGuiApplication*>(QCoreApplication::instance());
  auto tell = [app](Qt::ApplicationState st) { emit app->applicationStateChanged(st); };
  // Only a change of state is passed on to the windows, so the test first makes sure that the
  // program counts as active.
  tell(Qt::ApplicationActive);
  HWND hidden = CreateWindowEx(0, u"MenuTestWnd", u"hidden", WS_POPUP, 400, 100, 50, 50, nullptr, nullptr, nullptr, nullptr);
  gLog.Clear();
  tell(Qt::ApplicationInactive);
  ASSERT_NE(gLog.Last(WM_ACTIVATEAPP, hidden), nullptr);  // hidden windows hear of it too
  EXPECT_EQ(gLog.Last(WM_ACTIVATEAPP, hidden)->w, 0u);
  ASSERT_NE(gLog.Last(WM_ACTIVATEAPP, owner), nullptr);
  EXPECT_EQ(gLog.Last(WM_ACTIVATEAPP, owner)->w, 0u);
  tell(Qt::ApplicationInactive);
  EXPECT_EQ(gLog.Count(WM_ACTIVATEAPP, owner), 1);  // only changes count
  tell(Qt::ApplicationActive);
  EXPECT_EQ(gLog.Last(WM_ACTIVATEAPP, owner)->w, 1u);

  // A menu loop ends when the program loses the activation.
  HMENU m = FileMenu();
  Script({[&](HWND) { tell(Qt::ApplicationInactive); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 150, 150, 0, owner, nullptr), 0);
  EXPECT_FALSE(InMenuLoop());
  EXPECT_EQ(gLog.Count(WM_EXITMENULOOP, owner), 1);
  // The program is put back in the active state, since the state belongs to the process and
  // outlasts this test.
  tell(Qt::ApplicationActive);
  DestroyWindow(hidden);
}
}  // namespace

namespace {
TEST_F(MenuTest, ProgramMadeClicksArriveLikeInputAtTheCursor) {
  HWND child = CreateWindowEx(0, u"MenuTestWnd", u"c", WS_CHILD | WS_VISIBLE, 20, 10, 50, 50, owner, nullptr, nullptr, nullptr);
  Pump();
  gLog.Clear();
  // Screen point (127, 118) lies in the child, whose corner is at (120, 110), so the click must
  // report (7, 8).
  SetCursorPos(100 + 20 + 7, 100 + 10 + 8);
  mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
  EXPECT_EQ(gLog.Count(WM_LBUTTONDOWN, child), 0);  // delivered later, as input is
  Pump();
  EXPECT_EQ(gLog.Only({WM_LBUTTONDOWN, WM_LBUTTONUP}, child), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(gLog.Last(WM_LBUTTONDOWN, child)->l, MAKELPARAM(7, 8));
  // A move by an offset, then a right click: the capture takes it wherever it is.
  gLog.Clear();
  // The cursor is still over the child after the small move. With the capture set, the owner gets
  // the input instead, in its own client coordinates.
  SetCapture(owner);
  mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_RIGHTDOWN | MOUSEEVENTF_RIGHTUP, 3, 2, 0, 0);
  Pump();
  ReleaseCapture();
  EXPECT_EQ(gLog.Only({WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}, owner),
            (std::vector<UINT>{WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}));
  // The offset (3, 2) takes the cursor from (127, 118) to (130, 120), which is (30, 20) in an
  // owner at (100, 100).
  EXPECT_EQ(gLog.Last(WM_RBUTTONDOWN, owner)->l, MAKELPARAM(20 + 10, 10 + 10));
}
}  // namespace

namespace {
TEST_F(MenuTest, AMoveOrSizeByTheWindowSystemIsBracketedByEnterAndExit) {
  // The owner has no caption of its own, so the hit test makes one: the top 20 rows, screen y 100
  // to 119, count as caption and the rest as client area. A press at client y 5 starts on it, one
  // at y 60 does not.
  gHandlers[owner] = [](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg != WM_NCHITTEST) return std::nullopt;
    return GET_Y_LPARAM(l) < 100 + 20 ? HTCAPTION : HTCLIENT;
  };
  const std::vector<UINT> order = {WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE};
  // The caption dragged: the move starts once the mouse has gone a few
  // pixels with the button held. Off screen the window system moves
  // nothing: the pair comes at once.
  MouseDown(owner, 50, 5);
  MouseMove(owner, 51, 5);
  EXPECT_EQ(gLog.Count(WM_ENTERSIZEMOVE, owner), 0) << "a pixel is no drag";
  // The drag starts once the mouse has gone the toolkit's own drag distance from the press, so the
  // test asks for that distance instead of fixing a number.
  MouseMove(owner, 50 + QApplication::startDragDistance(), 6);
  MouseUp(owner, 50 + QApplication::startDragDistance(), 6);
  EXPECT_EQ(gLog.Only(order, owner), (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  // A click on the caption, without a move, leaves the window system no
  // move to wait in (it would take the next keys); neither does a move
  // after the release, nor a press whose release came before it was taken.
  gLog.Clear();
  Click(owner, 50, 5);
  MouseMove(owner, 90, 8);
  EXPECT_EQ(gLog.Count(WM_NCLBUTTONDOWN, owner), 1);
  EXPECT_EQ(gLog.Count(WM_ENTERSIZEMOVE, owner), 0);
  gLog.Clear();
  // A caption press arriving as a message while no button is down: the point (150, 105) is client
  // (50, 5). The later drag begins in the client area, and its 40 pixels must not be taken for a
  // continuation of this press.
  PostMessage(owner, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(150, 105));
  Pump();
  MouseDown(owner, 10, 60);
  MouseMove(owner, 50, 60);
  MouseUp(owner, 50, 60);
  EXPECT_EQ(gLog.Count(WM_ENTERSIZEMOVE, owner), 0);
  gLog.Clear();
  // The edge or corner being sized travels in the low bits of the command, so the code handling
  // SC_SIZE has to mask them before it compares.
  SendMessage(owner, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, 0);
  EXPECT_EQ(gLog.Only(order, owner), (std::vector<UINT>{WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
  // A click in the client area starts nothing.
  gLog.Clear();
  Click(owner, 50, 60);
  EXPECT_EQ(gLog.Count(WM_ENTERSIZEMOVE, owner), 0);
}
}  // namespace
