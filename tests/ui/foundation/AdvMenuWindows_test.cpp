// The menu windows of the owner-drawn menus: subclassed, clipped, moved and
// framed at their first item paint; the frame drawn again on every paint;
// open windows repainted after a styler change; the window list of an MDI
// frame; the menu animation switched off while the menus are loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Gdi.h"
#include "platform/GdiIcons.h"
#include "platform/Menus.h"
#include "platform/Metrics.h"
#include "platform/Window.h"
#include "support/WindowHarness.h"
#include "ui/foundation/menus/AdvMenus.h"

using namespace kestrane_test;

namespace {

// A TColor as the grabbed pixel reads it (0x00RRGGBB).
unsigned Px(TColor C) {
  const unsigned c = unsigned(ColorToRGB(C));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

bool SameRect(const RECT& A, const RECT& B) {
  return A.left == B.left && A.top == B.top && A.right == B.right && A.bottom == B.bottom;
}

// Windows standing in for menu windows: they record the messages their
// own procedure sees.
std::vector<UINT> gSeen;
LRESULT StandInProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  gSeen.push_back(m);
  if (m == WM_ERASEBKGND) return 0;
  if (m == WM_NCPAINT) {
    // A frame of its own over the whole window, as the system's menu
    // windows paint one.
    RECT wr;
    GetWindowRect(h, &wr);
    RECT all{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    HDC dc = GetWindowDC(h);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(h, dc);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

class MenuWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::InitializeApplication();
    static bool registered = [] {
      WNDCLASS wc;
      wc.lpfnWndProc = MakeWindowProc(StandInProc);
      wc.lpszClassName = u"MenuStandIn";
      return RegisterClass(wc);
    }();
    ASSERT_TRUE(registered);
    Menu = CreateObject<TAdvPopupMenu>(&Owner);
    One = NewItem(Menu, u"One", 0, false, true, nullptr, u"one");
    Sub = NewItem(Menu, u"Sub", 0, false, true, nullptr, u"sub");
    A = NewItem(Menu, u"A", 0, false, true, nullptr, u"a");
    Menu->Items()->Add(One);
    Menu->Items()->Add(Sub);
    Sub->Add(A);
    gSeen.clear();
  }
  void TearDown() override {
    for (HWND w : Windows)
      if (IsWindow(w)) DestroyWindow(w);
    Pump();
  }
  HWND StandIn(int X, int Y, int W, int H) {
    HWND w = CreateWindowEx(0, u"MenuStandIn", u"", WS_POPUP | WS_VISIBLE, X, Y, W, H, nullptr, nullptr, nullptr,
                            nullptr);
    Windows.push_back(w);
    Pump();
    return w;
  }
  // The item painted on a context of the window, as the menu's draw handler does.
  void Prepare(TMenuItem* Item, HWND W) {
    HDC dc = GetDC(W);
    TCanvas c;
    c.SetHandle(dc);
    PrepareMenuWindow(Item, &c);
    c.SetHandle(nullptr);
    ReleaseDC(W, dc);
  }
  static RECT WindowRect(HWND W) {
    RECT r{};
    GetWindowRect(W, &r);
    return r;
  }
  TComponent Owner{nullptr};
  TAdvPopupMenu* Menu = nullptr;
  TMenuItem *One = nullptr, *Sub = nullptr, *A = nullptr;
  std::vector<HWND> Windows;
};

TEST_F(MenuWindowTest, FirstPaintClipsMovesAndFramesTheWindowOnce) {
  TCustomAdvMenuStyler* s = Menu->GetCurrentMenuStyler();
  s->SetMenuBorderColor(0x0000C0);
  s->Background()->SetColor(0x00C000);

  // A popup's own window (level 1): 1 left, 2 up; region and frame end 17
  // pixels short of the right edge.
  HWND w1 = StandIn(50, 60, 200, 300);
  const auto oldProc = GetWindowLongPtr(w1, GWLP_WNDPROC);
  Prepare(One, w1);
  EXPECT_EQ(GetWindowLongPtr(w1, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(MenuWindowProcedure()));
  EXPECT_EQ(GetWindowLongPtr(w1, GWLP_USERDATA), oldProc);
  EXPECT_TRUE(SameRect(WindowRect(w1), RECT{49, 58, 249, 358}));
  std::vector<RECT> rgn = GetWindowRgnRects(w1);
  ASSERT_EQ(rgn.size(), 1u);
  EXPECT_TRUE(SameRect(rgn[0], RECT{1, 1, 182, 299}));
  QImage img = Grab(w1);
  EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, Px(0x0000C0));
  EXPECT_EQ(img.pixel(181, 298) & 0xFFFFFF, Px(0x0000C0));
  EXPECT_EQ(img.pixel(181, 150) & 0xFFFFFF, Px(0x0000C0));
  EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, Px(0x00C000));
  EXPECT_EQ(img.pixel(180, 297) & 0xFFFFFF, Px(0x00C000));

  // A later paint frames again but neither moves nor clips again.
  Prepare(One, w1);
  EXPECT_TRUE(SameRect(WindowRect(w1), RECT{49, 58, 249, 358}));
  EXPECT_EQ(GetWindowRgnRects(w1).size(), 1u);

  // A sub-menu (level 2) that opens to the right: 14 pixels left and 17
  // wider; its frame still ends at the region's right edge.
  HWND w2 = StandIn(300, 60, 200, 300);
  Prepare(A, w2);
  EXPECT_TRUE(SameRect(WindowRect(w2), RECT{286, 60, 503, 360}));
  rgn = GetWindowRgnRects(w2);
  ASSERT_EQ(rgn.size(), 1u);
  EXPECT_TRUE(SameRect(rgn[0], RECT{1, 1, 182, 299}));
  img = Grab(w2);
  EXPECT_EQ(img.pixel(181, 150) & 0xFFFFFF, Px(0x0000C0));
  EXPECT_EQ(img.pixel(180, 150) & 0xFFFFFF, Px(0x00C000));
}

TEST_F(MenuWindowTest, PreparedWindowsSwallowErasingAndDropTheirRegionWhenHidden) {
  HWND w = StandIn(50, 60, 120, 80);
  Prepare(One, w);
  gSeen.clear();
  EXPECT_EQ(SendMessage(w, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(std::count(gSeen.begin(), gSeen.end(), WM_ERASEBKGND), 0) << "the old procedure saw WM_ERASEBKGND";
  SendMessage(w, WM_NULL, 0, 0);
  EXPECT_EQ(std::count(gSeen.begin(), gSeen.end(), WM_NULL), 1) << "other messages reach the old procedure";

  // The frame comes back after the old procedure's non-client paint.
  SendMessage(w, WM_NCPAINT, 1, 0);
  EXPECT_EQ(PixelAt(w, 0, 40), 0u);
  EXPECT_EQ(PixelAt(w, 1, 40), Px(Menu->GetCurrentMenuStyler()->MenuBorderColor()));
  EXPECT_EQ(PixelAt(w, 2, 40), Px(Menu->GetCurrentMenuStyler()->Background()->Color()));

  ASSERT_FALSE(GetWindowRgnRects(w).empty());
  ShowWindow(w, SW_HIDE);
  EXPECT_TRUE(GetWindowRgnRects(w).empty());
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(MenuWindowProcedure()));
}

TEST_F(MenuWindowTest, WindowsThatAreNoMenuWindowsAreLeftAlone) {
  HWND w = StandIn(50, 60, 120, 80);
  const auto proc = GetWindowLongPtr(w, GWLP_WNDPROC);
  // The menu's own window.
  Menu->SetWindowHandle(w);
  Prepare(One, w);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_WNDPROC), proc);
  Menu->SetWindowHandle(nullptr);
  // A bar item of a main menu.
  auto* mm = CreateObject<TAdvMainMenu>(&Owner);
  TMenuItem* bar = NewItem(mm, u"File", 0, false, true, nullptr, u"file");
  mm->Items()->Add(bar);
  Prepare(bar, w);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_WNDPROC), proc);
  // A canvas on a bitmap has no window.
  TBitmap b;
  b.SetSize(20, 20);
  PrepareMenuWindow(One, b.Canvas());
  EXPECT_TRUE(SameRect(WindowRect(w), RECT{50, 60, 170, 140}));
  EXPECT_TRUE(GetWindowRgnRects(w).empty());
}

// ---- The real menu loop ------------------------------------------------------------
// Runs Steps, one each time the menu loop is idle, on the popup list's window.
class MenuLoopScript {
public:
  explicit MenuLoopScript(std::vector<std::function<void(HWND)>> Steps) : FSteps(std::move(Steps)) {
    FWindow = PopupList.Window();
    FOld = reinterpret_cast<WNDPROC>(GetWindowLongPtr(FWindow, GWLP_WNDPROC));
    FProc = MakeWindowProc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_ENTERIDLE && w == WPARAM(MSGF_MENU)) {
        if (FNext >= FSteps.size()) {
          EndMenu();
        } else {
          PostMessage(h, WM_NULL, 0, 0);
          FSteps[FNext++](reinterpret_cast<HWND>(l));
        }
        return 0;
      }
      return CallWindowProc(FOld, h, m, w, l);
    });
    SetWindowLongPtr(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FProc));
  }
  ~MenuLoopScript() {
    SetWindowLongPtr(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOld));
    FreeWindowProc(FProc);
  }
  size_t Ran() const { return FNext; }

private:
  std::vector<std::function<void(HWND)>> FSteps;
  size_t FNext = 0;
  HWND FWindow = nullptr;
  WNDPROC FOld = nullptr, FProc = nullptr;
};

HWND OpenMenuWindow(size_t Index) {
  std::vector<HWND> shown;
  for (HWND w : GetTopLevelWindows())
    if (GetClassName(w) == MENU_WINDOW_CLASS && IsWindowVisible(w)) shown.push_back(w);
  return Index < shown.size() ? shown[Index] : nullptr;
}

TEST_F(MenuWindowTest, ASubMenuOpeningLeftIsMovedRightAndNarrowed) {
  A->SetCaption(u"A rather long caption for the sub-menu");
  // Where windows are moved: their rectangle before and after.
  struct Move {
    HWND Window;
    RECT Before, After;
  };
  std::vector<Move> moves;
  HHOOK hook = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [&](int, WPARAM, LPARAM l) -> LRESULT {
        auto* c = reinterpret_cast<CWPSTRUCT*>(l);
        if (c->message == WM_WINDOWPOSCHANGING && GetClassName(c->hwnd) == MENU_WINDOW_CLASS) {
          auto* wp = reinterpret_cast<WINDOWPOS*>(c->lParam);
          if (!(wp->flags & SWP_NOMOVE) || !(wp->flags & SWP_NOSIZE))
            moves.push_back({c->hwnd, WindowRect(c->hwnd), RECT{wp->x, wp->y, wp->x + wp->cx, wp->y + wp->cy}});
        }
        return 0;
      },
      nullptr, 0);
  HWND top = nullptr, sub = nullptr;
  RECT topRect{}, subRect{};
  {
    MenuLoopScript script({[&](HWND w) {
                             top = w;
                             KeyPress(w, Qt::Key_Down);
                           },
                           [&](HWND w) { KeyPress(w, Qt::Key_Down); },
                           [&](HWND w) { KeyPress(w, Qt::Key_Right); },
                           [&](HWND) {
                             sub = OpenMenuWindow(1);
                             if (sub == top) sub = OpenMenuWindow(0);
                             topRect = WindowRect(top);
                             subRect = WindowRect(sub);
                           }});
    // Near the right edge of the screen, so the sub-menu opens to the left.
    Menu->Popup(GetSystemMetrics(SM_CXSCREEN) - 150, 100);
    EXPECT_EQ(script.Ran(), 4u);
  }
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(top && sub && top != sub);
  // The top window moved 1 left and 2 up, the sub-menu 20 right and 17 narrower.
  const Move* mt = nullptr;
  const Move* ms = nullptr;
  for (const Move& m : moves) {
    if (m.Window == top && !mt) mt = &m;
    if (m.Window == sub && !ms) ms = &m;
  }
  ASSERT_TRUE(mt && ms);
  EXPECT_EQ(mt->After.left - mt->Before.left, -1);
  EXPECT_EQ(mt->After.top - mt->Before.top, -2);
  EXPECT_LT(subRect.left, topRect.left) << "the sub-menu opened to the left";
  EXPECT_EQ(ms->After.left - ms->Before.left, 20);
  EXPECT_EQ((ms->After.right - ms->After.left) - (ms->Before.right - ms->Before.left), -17);
  EXPECT_EQ(ms->After.top, ms->Before.top);
}

// Where Popup puts the menu for each alignment: a left-aligned menu starts
// at the point (one pixel left, as every menu window), a centred one is
// centred 8 pixels right of it, a right-aligned one that has room on the
// left ends 17 pixels right of it. The menu closes with OnClose told.
TEST_F(MenuWindowTest, PopupPlacesTheMenuByItsAlignment) {
  const struct {
    const char* what;
    TPopupAlignment alignment;
    Integer x;
    std::function<Integer(const RECT&)> edge;
    Integer expected;
  } cases[] = {
      {"left", paLeft, 200, [](const RECT& r) { return Integer(r.left); }, 199},
      {"centre", paCenter, 300, [](const RECT& r) { return Integer(r.left + r.right) / 2; }, 308},
      {"right", paRight, 600, [](const RECT& r) { return Integer(r.right); }, 617},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Menu->SetAlignment(c.alignment);
    int closed = 0;
    Menu->OnClose = [&](TObject* Sender) {
      EXPECT_EQ(Sender, Menu);
      ++closed;
    };
    RECT shown{};
    {
      MenuLoopScript script({[&](HWND w) { shown = WindowRect(w); }});
      Menu->Popup(c.x, 100);
      EXPECT_EQ(script.Ran(), 1u);
    }
    EXPECT_NEAR(c.edge(shown), c.expected, 2) << shown.left << ".." << shown.right;
    EXPECT_EQ(closed, 1);
  }
}

// Near the screen's edges the alignment's shift depends on the room left:
// a left-aligned menu moves 17 pixels right only when its first item (W,
// measured with 17 more) leaves less than W + 34 pixels to the right edge;
// a right-aligned one moves 17 pixels right only when W + 17 pixels are
// left of the point.
TEST_F(MenuWindowTest, NearTheScreensEdgesTheAlignmentShiftFollowsTheRoomLeft) {
  auto popupAt = [&](TPopupAlignment Alignment, Integer X) {
    Menu->SetAlignment(Alignment);
    RECT shown{};
    MenuLoopScript script({[&](HWND w) { shown = WindowRect(w); }});
    Menu->Popup(X, 100);
    EXPECT_EQ(script.Ran(), 1u);
    return shown;
  };
  popupAt(paLeft, 100);  // the items have their handlers from here on
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_MENU;
  mis.itemID = One->Command();
  mis.itemWidth = 10;
  mis.itemHeight = 10;
  SendMessage(PopupList.Window(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  const Integer W = Integer(mis.itemWidth) + 17;
  const Integer D = GetSystemMetrics(SM_CXSCREEN);
  const RECT far = popupAt(paLeft, 100);
  // The shifted menu must still fit, or the window system moves it itself.
  ASSERT_LE(far.right - far.left, W + 10) << "W " << W;
  const struct {
    const char* what;
    TPopupAlignment alignment;
    Integer x;
    bool right;  // the edge compared: the right one of a right-aligned menu
    Integer expected;
  } cases[] = {
      {"left, room to the right", paLeft, D - W - 40, false, D - W - 40 - 1},
      {"left, near the right edge", paLeft, D - W - 30, false, D - W - 30 + 17 - 1},
      {"right, room to the left", paRight, W + 20, true, W + 20 + 17},
      {"right, near the left edge", paRight, W + 10, true, W + 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT r = popupAt(c.alignment, c.x);
    EXPECT_NEAR(c.right ? r.right : r.left, c.expected, 2) << r.left << ".." << r.right << " W " << W;
  }
}

// A menu without items is left to the plain popup menu: it runs its loop
// (ended here at once) and tells nobody it closed.
TEST_F(MenuWindowTest, AnEmptyMenuSkipsOnClose) {
  auto* empty = CreateObject<TAdvPopupMenu>(&Owner);
  int closed = 0;
  empty->OnClose = [&](TObject*) { ++closed; };
  for (TPopupAlignment a : {paLeft, paRight, paCenter}) {
    empty->SetAlignment(a);
    MenuLoopScript script({});
    empty->Popup(100, 100);
  }
  EXPECT_EQ(closed, 0);
  // The same menu with an item tells it.
  empty->Items()->Add(NewItem(empty, u"Now", 0, false, true, nullptr, u"now"));
  {
    MenuLoopScript script({});
    empty->Popup(100, 100);
  }
  EXPECT_EQ(closed, 1);
}

TEST_F(MenuWindowTest, AStylerChangeRepaintsTheOpenMenu) {
  One->SetChecked(true);
  // A styler the menu took (its own internal one serves no menu).
  auto* s = CreateObject<TAdvMenuStyler>(&Owner);
  Menu->SetMenuStyler(s);
  // How many pixels of the checked item show colour C.
  auto count = [&](HWND w, TColor C) {
    RECT r{};
    if (!GetMenuItemRect(nullptr, Menu->Items()->Handle(), 0, &r)) return -1;
    POINT tl{r.left, r.top};
    ScreenToClient(w, &tl);
    const QImage img = Grab(w);
    int n = 0;
    for (int y = tl.y; y < tl.y + (r.bottom - r.top); ++y)
      for (int x = tl.x; x < tl.x + (r.right - r.left); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == Px(C)) ++n;
    return n;
  };
  int before = 0, after = 0;
  {
    MenuLoopScript script({[&](HWND w) {
      before = count(w, 0x3060A0);
      // The check box's colour refreshes the menu it serves.
      s->IconBar()->SetCheckColor(0, 0x3060A0);
      after = count(w, 0x3060A0);
    }});
    Menu->Popup(100, 100);
    EXPECT_EQ(script.Ran(), 1u);
  }
  EXPECT_EQ(before, 0);
  EXPECT_GT(after, 40) << "the open window shows the new check box colour";
}

// ---- MDI frames ------------------------------------------------------------------------
class MDIMenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    // MDI children need the frame as the application's main form.
    Application->CreateForm(Frame);
    ASSERT_EQ(Application->MainForm(), Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(10, 10, 500, 400);
    Menu = CreateObject<TAdvMainMenu>(Frame);
    Window = NewItem(Menu, u"&Window", 0, false, true, nullptr, u"window");
    Window->Add(NewItem(Menu, u"Cascade", 0, false, true, nullptr, u"cascade"));
    Menu->Items()->Add(NewItem(Menu, u"&File", 0, false, true, nullptr, u"file"));
    Menu->Items()->Add(Window);
    Frame->SetMenu(Menu);
    Frame->SetWindowMenu(Window);
    Frame->Show();
    Pump();
  }
  void TearDown() override {
    for (TForm* c : Children) FreeObject(c);
    FreeObject(Frame);
    Pump();
  }
  TForm* Child(const String& Caption) {
    auto* c = CreateObject<TForm>(Application);
    Children.push_back(c);
    c->SetFormStyle(fsMDIChild);
    c->SetCaption(Caption);
    c->Show();
    Pump();
    return c;
  }
  std::vector<String> Captions() const {
    std::vector<String> r;
    for (Integer i = 0; i < Window->Count(); ++i) r.push_back(Window->Items(i)->Caption());
    return r;
  }
  TForm* Frame = nullptr;
  std::vector<TForm*> Children;
  TAdvMainMenu* Menu = nullptr;
  TMenuItem* Window = nullptr;
};

TEST_F(MDIMenuTest, TheMenuBuildsTheWindowListOfTheFrame) {
  Menu->Refresh();
  ASSERT_EQ(Menu->HookedMDIClient(), Frame->ClientHandle());
  TForm* b = Child(u"B");
  TForm* a = Child(u"A");
  EXPECT_EQ(SendMessage(Frame->ClientHandle(), WM_MDIREFRESHMENU, 0, 0), reinterpret_cast<LRESULT>(Menu->Handle()));
  EXPECT_EQ(Captions(), (std::vector<String>{u"Cascade", u"-", u"1 A", u"2 B"}));
  TCustomForm* active = Frame->ActiveMDIChild();
  ASSERT_TRUE(active);
  for (Integer i = 2; i < 4; ++i) {
    TMenuItem* it = Window->Items(i);
    EXPECT_EQ(it->Checked(), it->Tag() == reinterpret_cast<NativeInt>(active->Handle())) << i;
    EXPECT_TRUE(it->RadioItem());
    EXPECT_EQ(it->GroupIndex(), 205);
  }
  // Again: the items are replaced, one marker stays.
  SendMessage(Frame->ClientHandle(), WM_MDIREFRESHMENU, 0, 0);
  EXPECT_EQ(Captions(), (std::vector<String>{u"Cascade", u"-", u"1 A", u"2 B"}));
  // Clicking an item activates its child.
  TMenuItem* other = Window->Items(2)->Tag() == reinterpret_cast<NativeInt>(active->Handle()) ? Window->Items(3)
                                                                                               : Window->Items(2);
  other->Click();
  Pump();
  ASSERT_TRUE(Frame->ActiveMDIChild());
  EXPECT_EQ(reinterpret_cast<NativeInt>(Frame->ActiveMDIChild()->Handle()), other->Tag());
  (void)a;
  (void)b;
}

TEST_F(MDIMenuTest, TheActiveChildsIconSitsLeftOfTheFirstBarItem) {
  TForm* c = Child(u"A");
  std::vector<std::uint32_t> red(16 * 16, 0xFFFF0000u);
  HICON icon = CreateIconFromPixels(16, 16, red.data());
  const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(c->Handle(), GWLP_WNDPROC));
  WNDPROC spy = MakeWindowProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_GETICON && w == ICON_SMALL2) return reinterpret_cast<LRESULT>(icon);
    return CallWindowProc(old, h, m, w, l);
  });
  SetWindowLongPtr(c->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(spy));
  TCustomAdvMenuStyler* s = Menu->GetCurrentMenuStyler();
  s->RootItem()->SetColor(0x00A000);
  s->RootItem()->SetColorTo(clNone);
  HWND bar = Menu->BarWindow();
  ASSERT_TRUE(bar);
  TMenuItem* first = Menu->Items()->Items(0);
  // A first item that starts at x = 4 leaves no room for the icon.
  const unsigned before = PixelAt(bar, 2 + 8, 10);
  Menu->DrawMDIChildIcon(first, Rect(4, 0, 40, 19));
  EXPECT_EQ(PixelAt(bar, 2 + 8, 10), before);
  Menu->DrawMDIChildIcon(first, Rect(30, 0, 60, 19));
  EXPECT_EQ(PixelAt(bar, 30 - 16 + 8, 2 + 8), 0xFF0000u) << "the icon";
  EXPECT_EQ(PixelAt(bar, 5, 1), Px(0x00A000)) << "the bar left of it";
  // Not for another item.
  Menu->DrawMDIChildIcon(Menu->Items()->Items(1), Rect(80, 0, 120, 19));
  EXPECT_NE(PixelAt(bar, 80 - 16 + 8, 2 + 8), 0xFF0000u);
  SetWindowLongPtr(c->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  FreeWindowProc(spy);
  DestroyIcon(icon);
}

TEST(AdvMainMenuBar, TheLastBarItemPaintsTheEmptyBarRightOfIt) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(20, 20, 400, 200);
  auto* mm = CreateObject<TAdvMainMenu>(form);
  // A main menu gives its items the drawing handlers at the end of an update.
  mm->BeginUpdate();
  for (const char16_t* c : {u"&File", u"&Edit"}) {
    TMenuItem* it = NewItem(mm, c, 0, false, true, nullptr, u"");
    it->Add(NewItem(mm, u"Item", 0, false, true, nullptr, u""));
    mm->Items()->Add(it);
  }
  mm->EndUpdate();
  TRootItem* root = mm->GetCurrentMenuStyler()->RootItem();
  root->SetColor(0x30A060);
  root->SetColorTo(clNone);
  form->SetMenu(mm);
  form->Show();
  Pump();
  HWND bar = mm->BarWindow();
  ASSERT_TRUE(bar);
  RECT br;
  GetClientRect(bar, &br);
  ASSERT_GT(br.right, 300);
  EXPECT_TRUE(IsLastBarItemInRow(mm->Items()->Items(1)));
  EXPECT_FALSE(IsLastBarItemInRow(mm->Items()->Items(0)));
  EXPECT_FALSE(IsLastBarItemInRow(mm->Items()->Items(0)->Items(0))) << "a drop-down item";
  EXPECT_EQ(MenuOwnerWindow(mm), form->Handle());
  const QImage img = Grab(bar);
  EXPECT_EQ(img.pixel(br.right - 3, 2) & 0xFFFFFF, Px(0x30A060)) << "the empty bar right of the last item";
  EXPECT_EQ(img.pixel(1, 2) & 0xFFFFFF, Px(0x30A060));

  // A gradient across the bar runs on from one item into the next.
  root->SetColorTo(0xA03000);
  root->SetGradientDirection(AdvMenu::gdHorizontal);
  InvalidateRect(bar, nullptr, false);
  RECT first{};
  ASSERT_TRUE(GetMenuItemRect(form->Handle(), mm->Handle(), 0, &first));
  POINT edge{first.right, first.top};
  ScreenToClient(bar, &edge);
  const QImage g = Grab(bar);
  auto red = [&](int x) { return int((g.pixel(x, 2) >> 16) & 0xFF); };
  EXPECT_EQ(red(0), 0x60);
  EXPECT_LE(std::abs(red(edge.x) - red(edge.x - 1)), 1) << "no step where the items meet";
  EXPECT_LT(red(br.right - 3), 0x30) << "the far end is near the end colour";
  FreeObject(form);
  Pump();
}

TEST(AdvMainMenuBar, ADropDownsTopFrameOpensWhereItMeetsItsBarItem) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(20, 20, 400, 300);
  auto* mm = CreateObject<TAdvMainMenu>(form);
  auto* styler = CreateObject<TAdvMenuStyler>(form);
  styler->SetMenuBorderColor(0x0000C0);
  styler->Background()->SetColor(0x00C000);
  styler->Background()->SetColorTo(clNone);
  mm->SetMenuStyler(styler);
  TMenuItem* file = NewItem(mm, u"&File", 0, false, true, nullptr, u"file");
  file->Add(NewItem(mm, u"Open a drawing", 0, false, true, nullptr, u"open"));
  TMenuItem* edit = NewItem(mm, u"&Edit", 0, false, true, nullptr, u"edit");
  edit->Add(NewItem(mm, u"Cut the selection", 0, false, true, nullptr, u"cut"));
  mm->BeginUpdate();
  mm->Items()->Add(file);
  mm->Items()->Add(edit);
  mm->EndUpdate();
  form->SetMenu(mm);
  form->Show();
  Pump();
  HWND bar = mm->BarWindow();
  ASSERT_TRUE(bar);
  RECT item{};
  ASSERT_TRUE(GetMenuItemRect(form->Handle(), mm->Handle(), 1, &item));
  // The loop of the bar tells the form when it is idle.
  const HWND fw = form->Handle();
  const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(fw, GWLP_WNDPROC));
  unsigned onLine = 0, pastLine = 0, side = 0;
  int dx = 0, dy = 0;
  bool ran = false;
  WNDPROC spy = MakeWindowProc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_ENTERIDLE && !ran) {
      ran = true;
      const HWND mw = reinterpret_cast<HWND>(l);
      RECT wr;
      GetWindowRect(mw, &wr);
      dx = wr.left - item.left;
      dy = wr.top - item.bottom;
      const QImage img = Grab(mw);
      onLine = img.pixel((item.left + item.right) / 2 - wr.left, 1) & 0xFFFFFF;
      pastLine = img.pixel(item.right - wr.left + 4, 1) & 0xFFFFFF;
      side = img.pixel(1, 20) & 0xFFFFFF;
      EndMenu();
      return 0;
    }
    return CallWindowProc(old, h, m, w, l);
  });
  SetWindowLongPtr(fw, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(spy));
  POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ScreenToClient(bar, &at);
  MouseDown(bar, at.x, at.y);
  MouseUp(bar, at.x, at.y);
  Pump();
  SetWindowLongPtr(fw, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  FreeWindowProc(spy);
  ASSERT_TRUE(ran) << "the drop-down did not open";
  EXPECT_EQ(dx, -1) << "moved 1 left";
  EXPECT_EQ(dy, -2) << "moved 2 up";
  EXPECT_EQ(onLine, Px(0x00C000)) << "open toward the bar item";
  EXPECT_EQ(pastLine, Px(0x0000C0)) << "the frame past the bar item";
  EXPECT_EQ(side, Px(0x0000C0));
  FreeObject(form);
  Pump();
}

TEST_F(MDIMenuTest, APlainMainMenuGetsNoList) {
  auto* plain = CreateObject<TMainMenu>(Frame);
  plain->Items()->Add(NewItem(plain, u"&Window", 0, false, true, nullptr, u"pw"));
  Menu->Refresh();
  Frame->SetMenu(plain);
  Frame->SetWindowMenu(plain->Items()->Items(0));
  Child(u"A");
  EXPECT_EQ(SendMessage(Frame->ClientHandle(), WM_MDIREFRESHMENU, 0, 0), 0);
  EXPECT_EQ(plain->Items()->Items(0)->Count(), 0);
  Frame->SetMenu(Menu);
}

TEST_F(MDIMenuTest, FreeingTheMenuGivesTheClientItsProcedureBack) {
  const auto proc = GetWindowLongPtr(Frame->ClientHandle(), GWLP_WNDPROC);
  Menu->Refresh();
  EXPECT_NE(GetWindowLongPtr(Frame->ClientHandle(), GWLP_WNDPROC), proc);
  Frame->SetMenu(nullptr);
  FreeObject(Menu);
  EXPECT_EQ(GetWindowLongPtr(Frame->ClientHandle(), GWLP_WNDPROC), proc);
  EXPECT_EQ(GetWindowLongPtr(Frame->ClientHandle(), GWLP_USERDATA), 0);
}

TEST(MenuAnimation, OffWhileTheMenusAreLoadedAndGivenBackAsItWas) {
  BOOL on = 1;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETMENUANIMATION, 0, &on, 0));
  EXPECT_EQ(on, 0) << "the menu unit switched the animation off at start";
  // The end gives back what the start found; the start saves what it finds.
  RestoreMenuAnimation();
  SystemParametersInfo(SPI_GETMENUANIMATION, 0, &on, 0);
  EXPECT_EQ(on, 1);
  DisableMenuAnimation();
  SystemParametersInfo(SPI_GETMENUANIMATION, 0, &on, 0);
  EXPECT_EQ(on, 0);
}

}  // namespace
