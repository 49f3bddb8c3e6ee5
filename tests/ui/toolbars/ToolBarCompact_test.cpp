// Compact mode of a ribbon group: the width of the compact button, and that
// expanding again gives every control back where it was and in its order.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"

using namespace tbstandins;

namespace {

// The compact window as the toolbar needs it: a hidden window that takes the
// clone.
class TCompactWindow : public TCustomControl, public IToolBarCompactWindow {
  KESTRANE_CLASS(TCompactWindow, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  TAdvCustomToolBar* ToolBar = nullptr;
  void SetToolBar(TAdvCustomToolBar* T) override { ToolBar = T; }
  void SetWindowSize() override {}
};

TWinControl* MakeWindow(TAdvCustomToolBar* Owner) {
  auto* w = CreateObject<TCompactWindow>(Owner);
  w->SetParent(Owner);
  return w;
}

class CompactTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    CompactWindowMaker = MakeWindow;
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 200);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Page = CreateObject<TAdvPage>(Form);
    Page->SetParent(Pager);
    ToolBar = CreateObject<TAdvToolBar>(Form);
    ToolBar->SetName(u"Clip");
    ToolBar->SetParent(Page);
    ToolBar->SetShowRightHandle(false);
    ToolBar->SetPropertiesLoaded(true);
  }
  void TearDown() override {
    FreeObject(Form);
    CompactWindowMaker = nullptr;
  }
  TAdvToolBarButton* Button() {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetBounds(0, 0, 25, 25);
    ToolBar->AddToolBarControl(b);
    return b;
  }
  TWinControl* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvPage* Page = nullptr;
  TAdvToolBar* ToolBar = nullptr;
};

TEST_F(CompactTest, AnEmptyCaptionGivesExactlyTheMinimumWidthAndTheControlsMoveIntoTheClone) {
  auto* a = Button();
  auto* b = Button();
  ToolBar->SwitchCompact(true);
  ASSERT_TRUE(ToolBar->IsCompact());
  EXPECT_EQ(ToolBar->GetCompactWidth(), 45);
  EXPECT_EQ(ToolBar->Width(), 45);
  ASSERT_NE(ToolBar->CompactButton(), nullptr);
  EXPECT_EQ(ToolBar->CompactButton()->Left(), 0);
  EXPECT_EQ(ToolBar->CompactButton()->Width(), 45);
  TAdvCustomToolBar* clone = ToolBar->SelfClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->SelfClone(), ToolBar);
  EXPECT_EQ(clone->Name(), u"Clip_SelfClone");
  EXPECT_EQ(ToolBar->CompactWindow()->Name(), u"Clip_CompactWindow");
  EXPECT_EQ(a->Parent(), clone);
  EXPECT_EQ(b->Parent(), clone);
  EXPECT_EQ(clone->CtrlVisList(), (std::vector<Byte>{1, 1}));
  // With a caption the button's large size counts, never less than the minimum.
  ToolBar->SetCompactCaption(u"Clip ...");
  EXPECT_EQ(ToolBar->CompactButton()->Caption(), u"Clip ...");
  EXPECT_GE(ToolBar->GetCompactWidth(), 45);
}

TEST_F(CompactTest, LeavingCompactModeRestoresPositionsAndOrder) {
  auto* a = Button();
  auto* b = Button();
  auto* c = Button();
  ToolBar->SwitchCompact(true);
  TAdvCustomToolBar* clone = ToolBar->SelfClone();
  // Rearranged while in the popup: c first, then a, then b.
  clone->MoveToolBarControl(2, 0);
  const Integer full = clone->Width();
  ToolBar->SwitchCompact(false);
  EXPECT_FALSE(ToolBar->IsCompact());
  EXPECT_EQ(ToolBar->SelfClone(), nullptr);
  EXPECT_EQ(ToolBar->CompactButton(), nullptr);
  EXPECT_EQ(ToolBar->CompactWindow(), nullptr);
  ASSERT_EQ(ToolBar->ToolBarControlCount(), 3);
  EXPECT_EQ(ToolBar->GetToolBarControls(0), c);
  EXPECT_EQ(ToolBar->GetToolBarControls(1), a);
  EXPECT_EQ(ToolBar->GetToolBarControls(2), b);
  for (TControl* x : {static_cast<TControl*>(a), static_cast<TControl*>(b), static_cast<TControl*>(c)}) {
    EXPECT_EQ(x->Parent(), ToolBar);
    EXPECT_EQ(x->Top(), 2);
  }
  EXPECT_EQ(c->Left(), 2);
  EXPECT_EQ(a->Left(), 27);
  EXPECT_EQ(b->Left(), 52);
  EXPECT_GE(ToolBar->Width(), full);
}

TEST_F(CompactTest, OnlyALoadedToolBarOnARibbonPageTurnsCompact) {
  Button();
  ToolBar->SetPropertiesLoaded(false);
  ToolBar->SwitchCompact(true);
  EXPECT_FALSE(ToolBar->IsCompact());
  ToolBar->SetPropertiesLoaded(true);
  ToolBar->SetParent(Form);
  ToolBar->SwitchCompact(true);
  EXPECT_FALSE(ToolBar->IsCompact());
  EXPECT_EQ(ToolBar->GetCompactWidth(), ToolBar->Width());
}

TEST_F(CompactTest, AForcedCompactToolBarIsLeftAloneByThePageFitting) {
  Button();
  ToolBar->SetCompact(true);
  EXPECT_TRUE(ToolBar->Compact());
  EXPECT_FALSE(ToolBar->CanAutoCompact());
  ToolBar->SwitchCompact(false);  // what the page's fitting would do
  EXPECT_TRUE(ToolBar->IsCompact());
  ToolBar->SetCompact(false);
  EXPECT_FALSE(ToolBar->IsCompact());
  EXPECT_TRUE(ToolBar->CanAutoCompact());
  EXPECT_EQ(Page->Compacted, 1);
  EXPECT_EQ(Page->Expanded, 1);
}

}  // namespace
