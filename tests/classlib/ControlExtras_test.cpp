// Controls beyond painting: size constraints and automatic size, alignment
// by position for graphic and windowed controls alike, the client area the
// aligned children share, the context menu (WM_CONTEXTMENU), the action
// link class, the reading order, the tab-order list, dragging and docking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/Controls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

class TBox : public TCustomControl {
  KESTRANE_CLASS(TBox, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  TRect Inner{};  // shrinks the aligned children's area when set
  void AdjustClientRect(TRect& R) override {
    R.Left += Inner.Left;
    R.Top += Inner.Top;
    R.Right -= Inner.Right;
    R.Bottom -= Inner.Bottom;
  }
};
class TMark : public TGraphicControl {
  KESTRANE_CLASS(TMark, TGraphicControl)
public:
  using TGraphicControl::TGraphicControl;
};

// A popup menu that records where it was asked to open.
class TRecordingPopup : public TPopupMenu {
  KESTRANE_CLASS(TRecordingPopup, TPopupMenu)
public:
  using TPopupMenu::TPopupMenu;
  void Popup(Integer X, Integer Y) override {
    Opened.push_back(Point(X, Y));
    Fire(OnPopup, this);
  }
  std::vector<TPoint> Opened;
};

class TOwnLink : public TControlActionLink {
  KESTRANE_CLASS(TOwnLink, TControlActionLink)
public:
  using TControlActionLink::TControlActionLink;
};
class TLinkedBox : public TBox {
  KESTRANE_CLASS(TLinkedBox, TBox)
public:
  using TBox::TBox;
  TControlActionLinkClass GetActionLinkClass() const override {
    return [](TControl* C) { return std::make_unique<TOwnLink>(C); };
  }
};

LPARAM ScreenPos(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

class ControlExtrasTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(40, 40, 400, 300);
    form->Show();
    Pump();
  }
  void TearDown() override {
    FreeObject(form);
    Pump();
  }
  template <class T>
  T* Make(TWinControl* parent, TRect r) {
    T* c = CreateObject<T>(form);
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    c->SetParent(parent);
    return c;
  }
  TForm* form = nullptr;
};

TEST_F(ControlExtrasTest, ConstraintsLimitEverySize) {
  auto* b = Make<TBox>(form, Bounds(0, 0, 100, 50));
  b->Constraints()->SetMinWidth(60);
  b->Constraints()->SetMaxHeight(40);
  EXPECT_EQ(b->Height(), 40) << "a new limit applies at once";
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {{10, 10, 60, 10}, {200, 200, 200, 40}, {70, 30, 70, 30}};
  for (const Case& c : cases) {
    b->SetBounds(0, 0, c.w, c.h);
    EXPECT_EQ(b->Width(), c.wantW) << c.w;
    EXPECT_EQ(b->Height(), c.wantH) << c.h;
  }
  // An aligned control stays within its limits too.
  b->SetAlign(alClient);
  EXPECT_EQ(b->Height(), 40);
  // A maximum below the minimum pulls the minimum down.
  b->Constraints()->SetMaxWidth(30);
  EXPECT_EQ(b->Constraints()->MinWidth(), 30);
  EXPECT_EQ(b->Width(), 30);
}

TEST_F(ControlExtrasTest, AutoSizeFitsTheChildren) {
  auto* outer = Make<TBox>(form, Bounds(10, 10, 300, 200));
  auto* a = Make<TBox>(outer, Bounds(5, 5, 50, 20));
  Make<TMark>(outer, Bounds(100, 30, 20, 60));
  outer->SetAutoSize(true);
  EXPECT_EQ(outer->BoundsRect(), Rect(10, 10, 130, 100));
  a->SetBounds(5, 5, 200, 20);
  EXPECT_EQ(outer->Width(), 205) << "a child's new size resizes the parent";
  outer->SetBounds(10, 10, 20, 20);
  EXPECT_EQ(outer->Width(), 205) << "an explicit size gives way to the content";
}

TEST_F(ControlExtrasTest, AlignmentOrdersEachSideByPositionForEveryKindOfControl) {
  auto* panel = Make<TBox>(form, Bounds(0, 0, 200, 200));
  // Created in one order, placed in another: the top-most goes first.
  auto* second = Make<TBox>(panel, Bounds(0, 50, 10, 20));
  auto* first = Make<TMark>(panel, Bounds(0, 10, 10, 30));
  auto* third = Make<TBox>(panel, Bounds(0, 90, 10, 10));
  panel->DisableAlign();
  for (TControl* c : std::vector<TControl*>{second, first, third}) c->SetAlign(alTop);
  panel->EnableAlign();
  EXPECT_EQ(first->BoundsRect(), Rect(0, 0, 200, 30));
  EXPECT_EQ(second->BoundsRect(), Rect(0, 30, 200, 50));
  EXPECT_EQ(third->BoundsRect(), Rect(0, 50, 200, 60));
  // Moving a control below another moves it there in the order.
  first->SetTop(45);
  EXPECT_EQ(second->Top(), 0);
  EXPECT_EQ(first->Top(), 20);
  EXPECT_EQ(third->Top(), 50);
  // Right-aligned: the right-most goes to the right edge.
  auto* r1 = Make<TMark>(panel, Bounds(100, 100, 20, 10));
  auto* r2 = Make<TBox>(panel, Bounds(150, 100, 30, 10));
  panel->DisableAlign();
  r1->SetAlign(alRight);
  r2->SetAlign(alRight);
  panel->EnableAlign();
  EXPECT_EQ(r2->Left(), 170);
  EXPECT_EQ(r1->Left(), 150);
  // The area the children share can be narrowed by the parent.
  panel->Inner = Rect(4, 6, 8, 10);
  panel->Realign();
  EXPECT_EQ(second->BoundsRect(), Rect(4, 6, 192, 26));
  EXPECT_EQ(r2->BoundsRect().Right, 192);
}

TEST_F(ControlExtrasTest, WmContextMenuOpensThePopupMenuUnlessTheEventTakesIt) {
  auto* b = Make<TBox>(form, Bounds(20, 20, 150, 100));
  auto* mark = Make<TMark>(b, Bounds(10, 10, 30, 30));
  auto* menu = CreateObject<TRecordingPopup>(form);
  auto* markMenu = CreateObject<TRecordingPopup>(form);
  b->SetPopupMenu(menu);
  TPoint origin = b->ClientOrigin();
  // A right click's point opens the menu there; the message counts as handled.
  EXPECT_EQ(SendMessage(b->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(b->Handle()),
                        ScreenPos(origin.x + 100, origin.y + 60)),
            1);
  ASSERT_EQ(menu->Opened.size(), 1u);
  EXPECT_EQ(menu->Opened[0], Point(origin.x + 100, origin.y + 60));
  EXPECT_EQ(menu->PopupComponent(), b);
  // From the keyboard (-1, -1) it opens at the control's top-left corner.
  SendMessage(b->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(b->Handle()), ScreenPos(-1, -1));
  ASSERT_EQ(menu->Opened.size(), 2u);
  EXPECT_EQ(menu->Opened[1], origin);
  // A graphic child under the point answers first with its own menu.
  mark->SetPopupMenu(markMenu);
  SendMessage(b->Handle(), WM_CONTEXTMENU, 0, ScreenPos(origin.x + 15, origin.y + 15));
  EXPECT_EQ(markMenu->Opened.size(), 1u);
  EXPECT_EQ(markMenu->PopupComponent(), mark);
  EXPECT_EQ(menu->Opened.size(), 2u);
  // OnContextPopup may take the message (client coordinates).
  TPoint seen{};
  b->OnContextPopup = [&](TObject*, TPoint P, bool& Handled) {
    seen = P;
    Handled = true;
  };
  EXPECT_EQ(SendMessage(b->Handle(), WM_CONTEXTMENU, 0, ScreenPos(origin.x + 120, origin.y + 70)), 1);
  EXPECT_EQ(seen, Point(120, 70));
  EXPECT_EQ(menu->Opened.size(), 2u);
  // A menu that does not pop up by itself, or that is gone, is not opened.
  b->OnContextPopup = nullptr;
  menu->SetAutoPopup(false);
  EXPECT_EQ(SendMessage(b->Handle(), WM_CONTEXTMENU, 0, ScreenPos(origin.x + 120, origin.y + 70)), 0);
  EXPECT_EQ(menu->Opened.size(), 2u);
  FreeObject(menu);
  EXPECT_EQ(b->PopupMenu(), nullptr);
}

TEST_F(ControlExtrasTest, ActionLinkClassReadingOrderAndTabOrder) {
  auto* list = CreateObject<TActionList>(form);
  auto* action = CreateObject<TAction>(form);
  action->SetActionList(list);
  action->SetCaption(u"Open");
  auto* linked = Make<TLinkedBox>(form, Bounds(0, 0, 10, 10));
  linked->SetAction(action);
  ASSERT_NE(linked->ActionLink(), nullptr);
  EXPECT_EQ(linked->ActionLink()->ClassName(), u"TOwnLink");
  EXPECT_EQ(linked->Caption(), u"Open");

  linked->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(linked->BiDiMode(), bdRightToLeft);
  EXPECT_FALSE(linked->ParentBiDiMode());
  EXPECT_FALSE(linked->UseRightToLeftAlignment()) << "left-to-right only";
  linked->SetParentBiDiMode(true);
  EXPECT_EQ(linked->BiDiMode(), bdLeftToRight);

  auto* a = Make<TBox>(form, Bounds(0, 0, 10, 10));
  auto* inner = Make<TBox>(a, Bounds(0, 0, 5, 5));
  auto* b = Make<TBox>(form, Bounds(0, 0, 10, 10));
  b->SetTabOrder(0);
  std::vector<TWinControl*> order;
  form->GetTabOrderList(order);
  EXPECT_EQ(order, (std::vector<TWinControl*>{b, linked, a, inner}));
}

// A new reading order of a container reaches every child that follows its
// parent, down the whole tree; a child with its own order keeps it.
TEST_F(ControlExtrasTest, AReadingOrderReachesTheChildrenThatFollowTheirParent) {
  auto* outer = Make<TBox>(form, Bounds(0, 0, 40, 40));
  auto* follower = Make<TBox>(outer, Bounds(0, 0, 10, 10));
  auto* grandchild = Make<TBox>(follower, Bounds(0, 0, 5, 5));
  auto* own = Make<TBox>(outer, Bounds(10, 0, 10, 10));
  own->SetBiDiMode(bdRightToLeftReadingOnly);
  outer->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(follower->BiDiMode(), bdRightToLeft);
  EXPECT_TRUE(follower->ParentBiDiMode());
  EXPECT_EQ(grandchild->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(own->BiDiMode(), bdRightToLeftReadingOnly);
  own->SetParentBiDiMode(true);
  EXPECT_EQ(own->BiDiMode(), bdRightToLeft);
}

TEST_F(ControlExtrasTest, ADragMovesOverTargetsAndDropsOnTheOneThatAccepts) {
  auto* src = Make<TBox>(form, Bounds(10, 10, 60, 40));
  auto* dst = Make<TBox>(form, Bounds(200, 10, 80, 80));
  auto* refuse = Make<TBox>(form, Bounds(200, 150, 80, 80));
  std::vector<std::string> ev;
  dst->OnDragOver = [&](TObject*, TObject* source, Integer x, Integer y, TDragState st, bool& accept) {
    accept = source == src;
    ev.push_back(st == dsDragEnter ? "enter" : st == dsDragMove ? "move" : "leave");
  };
  dst->OnDragDrop = [&](TObject*, TObject* source, Integer x, Integer y) {
    ev.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
  };
  refuse->OnDragDrop = [&](TObject*, TObject*, Integer, Integer) { ev.push_back("wrong drop"); };
  src->OnStartDrag = [&](TObject*, TDragObject*&) { ev.push_back("start"); };
  src->OnEndDrag = [&](TObject*, TObject* target, Integer, Integer) {
    ev.push_back(target == dst ? "end on target" : target ? "end elsewhere" : "end nowhere");
  };
  auto moveTo = [&](TControl* c, int x, int y, UINT msg = WM_MOUSEMOVE) {
    TPoint p = c->ClientToScreen(Point(x, y));
    HWND cap = GetCapture();
    POINT cp{p.x, p.y};
    ScreenToClient(cap, &cp);
    SendMessage(cap, msg, 0, MAKELPARAM(cp.x, cp.y));
  };
  SetCursorPos(src->ClientOrigin().x + 5, src->ClientOrigin().y + 5);
  src->BeginDrag(false);
  EXPECT_TRUE(src->Dragging());
  ASSERT_NE(GetCapture(), nullptr);
  moveTo(src, 7, 6);  // within the threshold: not started yet
  EXPECT_TRUE(ev.empty());
  moveTo(dst, 10, 10);
  moveTo(dst, 12, 14);
  moveTo(refuse, 5, 5);
  moveTo(dst, 20, 30);
  moveTo(dst, 20, 30, WM_LBUTTONUP);
  EXPECT_FALSE(src->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(ev, (std::vector<std::string>{"start", "enter", "move", "leave", "enter", "move", "drop 20,30",
                                          "end on target"}));

  // Esc cancels: no drop, the end is told without a target.
  ev.clear();
  src->BeginDrag(true);
  moveTo(dst, 10, 10);
  SendMessage(GetCapture(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(src->Dragging());
  EXPECT_EQ(ev, (std::vector<std::string>{"start", "enter", "end nowhere"}));
}

TEST_F(ControlExtrasTest, DockingMovesAControlIntoADockSiteAndOutToAFloatingWindow) {
  auto* site = Make<TBox>(form, Bounds(200, 10, 150, 150));
  auto* panel = Make<TBox>(form, Bounds(10, 10, 60, 40));
  EXPECT_TRUE(panel->ManualDock(site, nullptr, alClient));
  EXPECT_EQ(panel->Parent(), site);
  EXPECT_EQ(panel->HostDockSite(), site);
  EXPECT_EQ(site->DockClientCount(), 1);
  EXPECT_EQ(panel->BoundsRect(), Rect(0, 0, 150, 150));
  // The site may refuse to let it go.
  bool allow = false;
  site->OnUnDock = [&](TObject*, TControl* Client, TWinControl* Target, bool& Allow) { Allow = allow; };
  EXPECT_FALSE(panel->ManualDock(nullptr));
  EXPECT_EQ(panel->Parent(), site);
  allow = true;
  panel->SetAlign(alNone);
  panel->SetBounds(0, 0, 60, 40);
  EXPECT_TRUE(panel->ManualDock(nullptr));
  EXPECT_TRUE(panel->Floating());
  EXPECT_EQ(panel->HostDockSite(), nullptr);
  EXPECT_EQ(site->DockClientCount(), 0);
  auto* host = dynamic_cast<TCustomForm*>(panel->Parent());
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->Visible());
  EXPECT_EQ(host->ClientWidth(), 60);
  host->SetBounds(0, 0, host->Width(), host->Height());  // out of the site's way

  // A dock drag dropped on a dock site docks the control there.
  site->SetDockSite(true);
  std::vector<std::string> ev;
  site->OnDockDrop = [&](TObject*, TDragObject* Source, Integer, Integer) {
    ev.push_back(Source->Control() == panel ? "docked" : "other");
  };
  panel->SetDragKind(dkDock);
  panel->OnEndDock = [&](TObject*, TObject* Target, Integer, Integer) { ev.push_back(Target == site ? "end" : "?"); };
  panel->BeginDrag(true);
  TPoint p = site->ClientToScreen(Point(30, 30));
  POINT cp{p.x, p.y};
  ScreenToClient(GetCapture(), &cp);
  SendMessage(GetCapture(), WM_MOUSEMOVE, 0, MAKELPARAM(cp.x, cp.y));
  SendMessage(GetCapture(), WM_LBUTTONUP, 0, MAKELPARAM(cp.x, cp.y));
  Pump();
  EXPECT_EQ(panel->Parent(), site);
  EXPECT_FALSE(panel->Floating());
  EXPECT_EQ(ev, (std::vector<std::string>{"docked", "end"}));
}

}  // namespace
