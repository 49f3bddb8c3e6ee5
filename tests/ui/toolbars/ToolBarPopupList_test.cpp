// The option popup list: item layout, hit tests, hot tracking, check items
// that show and hide toolbar controls, and sub-lists.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/AdvToolBarPopupList.h"

namespace {

// Drives a popup menu list from its item tree to the windows on screen. Tests fill a root item,
// have the panel arrange it, then read rectangles, hit tests and visibility. Only the check-item
// test uses a bare panel with a root of its own, and OpenPanel passes made-up mouse events to the
// handlers it inherits. Layout has to come before hits and clicks, because points are compared
// with the arranged rectangles.
class OpenPanel : public TATBPopupPanel {
public:
  using TATBPopupPanel::TATBPopupPanel;
  void Move(TShiftState S, Integer X, Integer Y) { MouseMove(S, X, Y); }
  void Up(Integer X, Integer Y) { MouseUp(mbLeft, TShiftState{}, X, Y); }
};

class ToolBarPopupListTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 600, 300);
    Window = CreateObject<TATBPopupWindow>(Form, 0);
    Window->CreateItems();
  }
  void TearDown() override {
    // Window goes first: Form is its owner, so freeing Form first would leave this pointer
    // dangling.
    FreeObject(Window);
    FreeObject(Form);
  }
  TWinControl* Form = nullptr;
  TATBPopupWindow* Window = nullptr;
};

TEST_F(ToolBarPopupListTest, ItemsAreLaidOutBelowEachOtherWithinTheMargins) {
  TATBMenuItem* root = Window->Items();
  root->Add()->Caption = u"a";
  root->Add()->Caption = u"b";
  TATBPopupPanel* p = Window->PopupPanel();
  p->ArrangeItems();
  EXPECT_EQ(p->Width(), 74);
  EXPECT_EQ(p->Height(), 54);
  Window->SetWindowSize();
  EXPECT_EQ(Window->Width(), 74);
  EXPECT_EQ(Window->Height(), 54);
  // The item's right edge 72 plus a margin of 2 gives the panel width 74, and its bottom 52 plus 2
  // gives the height 54.
  EXPECT_EQ(root->GetItem(1)->BoundRect, (TRect{2, 28, 72, 52}));
  struct Hit {
    int X, Y, Index;
  } hits[] = {{1, 1, -1}, {5, 5, 0}, {5, 27, -1}, {5, 28, 1}, {71, 51, 1}, {72, 51, -1}};
  // The right edge is exclusive: x 71 still hits the second item, x 72 does not. At y 27 the point
  // lies in the gap above it.
  for (const Hit& h : hits) EXPECT_EQ(p->IndexOfItemAt(h.X, h.Y), h.Index) << h.X << "," << h.Y;
  // Items with children: 30 more per such item.
  const String caption(40, u'W');
  root->Clear();
  for (int i = 0; i < 2; ++i) {
    TATBMenuItem* it = root->Add();
    it->Caption = caption;
    it->Add()->Caption = u"x";
  }
  p->ArrangeItems();
  const Integer t = p->Canvas()->TextWidth(caption);
  // A text 300 wide gives 367 for the items and 371 with both margins; 70 is the floor for narrow
  // text.
  EXPECT_EQ(p->Width(), std::max<Integer>(t + 67, 70) + 4);
  EXPECT_THROW(root->GetItem(2), Exception);
}

TEST_F(ToolBarPopupListTest, CheckItemsShowAndHideTheirControls) {
  auto* t = CreateObject<TAdvToolBar>(Form);
  t->SetParent(Form);
  auto* b = CreateObject<TAdvToolBarButton>(Form);
  t->AddToolBarControl(b);
  auto* panel = CreateObject<OpenPanel>(Form);
  panel->SetParent(Form);
  TATBMenuItem root;
  TATBMenuItem* it = root.Add();
  it->AutoCheck = true;
  it->Checked = true;
  it->Objects = b;
  panel->SetItems(&root);
  const TRect r = it->BoundRect;
  // The release alone toggles the item, with no mouse-down before it.
  panel->Up(r.Left + 5, r.Top + 5);
  EXPECT_FALSE(b->Visible());
  EXPECT_FALSE(it->Checked);
  panel->Up(r.Left + 5, r.Top + 5);
  EXPECT_TRUE(b->Visible());
  EXPECT_TRUE(it->Checked);
  // Moving with the left button held does not change the hot item.
  panel->Move(TShiftState{ssLeft}, r.Left + 5, r.Top + 5);
  EXPECT_EQ(panel->HotItem(), -1);
  // The same point without the button gives 0, so the -1 came from the held button and not from a
  // miss.
  panel->Move(TShiftState{}, r.Left + 5, r.Top + 5);
  EXPECT_EQ(panel->HotItem(), 0);
}

TEST_F(ToolBarPopupListTest, AnItemWithChildrenOpensASubListBesideIt) {
  TATBMenuItem* root = Window->Items();
  root->Add()->Caption = u"plain";
  TATBMenuItem* parent = root->Add();
  parent->Caption = u"more";
  parent->Add()->Caption = u"inner";
  TATBPopupPanel* p = Window->PopupPanel();
  p->ArrangeItems();
  Window->SetWindowSize();
  Window->SetBounds(100, 100, Window->Width(), Window->Height());
  Window->Show();
  p->SetHotItem(0);
  p->ShowItemPopup();
  EXPECT_EQ(p->ItemPopup(), nullptr);  // no children, no sub-list
  p->SetHotItem(1);
  p->ShowItemPopup();
  ASSERT_NE(p->ItemPopup(), nullptr);
  EXPECT_TRUE(p->ItemPopup()->Visible());
  EXPECT_EQ(p->PopupItem(), 1);
  EXPECT_FALSE(Window->HideOnDeActivate());
  EXPECT_EQ(p->ItemPopup()->Left(), p->ClientToScreen(TPoint{parent->BoundRect.Right + 2, 0}).X);
  Window->Hide();
  // The sub-list is hidden, not freed, so its pointer can still be used after the parent window
  // hides.
  EXPECT_FALSE(p->ItemPopup()->Visible());
  EXPECT_EQ(p->HotItem(), -1);
  EXPECT_EQ(p->PopupItem(), -1);
  EXPECT_TRUE(Window->HideOnDeActivate());
}

}  // namespace
