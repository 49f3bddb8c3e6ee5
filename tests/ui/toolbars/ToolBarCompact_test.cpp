// Compact mode of a ribbon group: the width of the compact button, and that
// expanding again gives every control back where it was and in its order.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/Streams.h"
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
  TControl* DropDownButton = nullptr;
  int Regions = 0;
  void SetToolBar(TAdvCustomToolBar* T) override { ToolBar = T; }
  void SetWindowSize() override {
    if (ToolBar) SetBounds(Left(), Top(), ToolBar->Width(), ToolBar->Height());
  }
  void SetDropDownButton(TAdvGlowButton* B) override { DropDownButton = B; }
  std::function<void()> OnRegion;
  void UpdateWindowRegion() override {
    ++Regions;
    if (OnRegion) OnRegion();
  }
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

TEST_F(CompactTest, TheCompactButtonDropsTheWindowBelowTheToolBarInsideTheWorkArea) {
  Button();
  Button();
  Form->SetVisible(true);
  ToolBar->SwitchCompact(true);
  ASSERT_TRUE(ToolBar->IsCompact());
  auto* window = dynamic_cast<TCompactWindow*>(ToolBar->CompactWindow());
  ToolBar->CompactButton()->Click();
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->DropDownButton, ToolBar->CompactButton());
  EXPECT_EQ(window->Regions, 1);
  const TPoint below = Page->ClientToScreen(Point(ToolBar->Left(), ToolBar->Top() + ToolBar->Height() + 1));
  EXPECT_EQ(window->Left(), below.X);
  EXPECT_EQ(window->Top(), below.Y);
  EXPECT_EQ(window->Width(), ToolBar->SelfClone()->Width());
  ToolBar->HideCompactWindow();
  EXPECT_FALSE(window->Visible());

  // Near the right edge of the work area it moves left to end there.
  const TRect work = Screen->WorkAreaRect();
  Form->SetBounds(work.Right - 20 - ToolBar->Left(), 0, 800, 200);
  ToolBar->ShowCompactWindow(ToolBar->CompactButton());
  EXPECT_EQ(window->Left() + window->Width(), work.Right);
  ToolBar->HideCompactWindow();

  // Once hidden, the pager learns which compact button dropped last.
  ToolBar->CompactWindowHidden();
  EXPECT_EQ(Pager->LastDropped, ToolBar->CompactButton());
  EXPECT_EQ(Pager->HotRestored, 1);
  // So does the clone, for the toolbar it stands in for.
  ToolBar->SelfClone()->CompactWindowHidden();
  EXPECT_EQ(Pager->HotRestored, 2);
}

TEST_F(CompactTest, StylerChangesReachTheCloneAndTheCompactButton) {
  Button();
  TCustomAdvToolBarStyler* styler = Pager->CurrentToolBarStyler();
  styler->SetName(u"PagerStyler");
  ToolBar->SetToolBarStyler(nullptr);  // takes the pager's
  ASSERT_EQ(ToolBar->CurrentToolBarStyler(), styler);
  ToolBar->SwitchCompact(true);
  ASSERT_TRUE(ToolBar->IsCompact());
  EXPECT_EQ(ToolBar->CompactModeToolBar(), static_cast<IAdvStylerToolBar*>(ToolBar->SelfClone()));
  EXPECT_EQ(ToolBar->SelfClone()->CompactModeToolBar(), nullptr);
  styler->CompactGlowButtonAppearance()->SetColor(TColor(0x123456));
  EXPECT_EQ(ToolBar->CompactButton()->Appearance()->Color(), TColor(0x123456));
  styler->Color()->SetColor(TColor(0x0A0B0C));
  EXPECT_EQ(ToolBar->SelfClone()->Color(), TColor(0x0A0B0C));
  ToolBar->SwitchCompact(false);
  EXPECT_EQ(ToolBar->CompactModeToolBar(), nullptr);
}

TEST_F(CompactTest, TheCompactPictureAndImageGoToTheCompactButton) {
  Button();
  auto* images = CreateObject<TImageList>(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  TBitmap strip;
  strip.SetSize(32, 16);
  images->Add(&strip, nullptr);
  ToolBar->SetImages(images);
  ToolBar->SetCompactImageIndex(1);
  ToolBar->SwitchCompact(true);
  ASSERT_NE(ToolBar->CompactButton(), nullptr);
  EXPECT_EQ(ToolBar->CompactButton()->Images(), images);
  EXPECT_EQ(ToolBar->CompactButton()->ImageIndex(), 1);
  ToolBar->SetCompactImageIndex(-1);
  EXPECT_EQ(ToolBar->CompactButton()->ImageIndex(), -1);
  ToolBar->SetCompactImageIndex(0);
  EXPECT_EQ(ToolBar->CompactButton()->ImageIndex(), 0);
  // A picture wins over the image list.
  TBitmap face;
  face.SetSize(8, 8);
  face.Canvas()->Brush()->SetColor(clRed);
  face.Canvas()->FillRect(TRect{0, 0, 8, 8});
  TMemoryStream stream;
  face.SaveToStream(&stream);
  stream.SetPosition(0);
  TGDIPPicture picture;
  picture.LoadFromStream(&stream);
  ToolBar->SetCompactPicture(&picture);
  EXPECT_FALSE(ToolBar->CompactButton()->Picture()->Empty());
  ToolBar->SetCompactImageIndex(0);
  EXPECT_EQ(ToolBar->CompactButton()->ImageIndex(), -1);
}

TEST_F(CompactTest, TheCloneShrinksForTheExpandedWidthAndGrowsBackInThePopup) {
  auto* a = CreateObject<TFakeGlow>(Form);
  a->Init(GlowLarge, 22, 60, 40);
  ToolBar->AddToolBarControl(a);
  auto* b = CreateObject<TFakeGlow>(Form);
  b->Init(GlowLarge, 24, 70, 40);
  ToolBar->AddToolBarControl(b);
  auto* c = CreateObject<TFakeGlow>(Form);
  c->Init(GlowLarge, 20, 50, 40);
  ToolBar->AddToolBarControl(c);
  const Integer full = ToolBar->Width();
  ToolBar->SwitchCompact(true);
  ASSERT_TRUE(ToolBar->IsCompact());
  EXPECT_FALSE(ToolBar->CompactSmallest());
  // Smallest: one column of bare buttons, 24 wide.
  const Integer smallest = ToolBar->GetExpandedWidth();
  EXPECT_TRUE(ToolBar->CompactSmallest());
  EXPECT_LT(smallest, full);
  EXPECT_EQ(a->GlowSizeState(), GlowGlyph);
  EXPECT_EQ(ToolBar->GetExpandedWidth(), smallest);  // only once
  // Hiding a control of the smallest clone lets the page fit again.
  ToolBar->UpdateControlsVisibility();
  // The popup shows the clone at full size again.
  ToolBar->ShowCompactWindow(ToolBar->CompactButton());
  EXPECT_FALSE(ToolBar->CompactSmallest());
  EXPECT_EQ(a->GlowSizeState(), GlowLarge);
  EXPECT_EQ(ToolBar->SelfClone()->Width(), full);
  ToolBar->HideCompactWindow();
  // Expanding from the smallest: the controls come back small.
  ToolBar->GetExpandedWidth();
  ToolBar->SwitchCompact(false);
  EXPECT_EQ(a->Parent(), ToolBar);
  EXPECT_EQ(a->GlowSizeState(), GlowGlyph);
}

// The floating popup of a collapsed ribbon, as far as the toolbar sees it:
// its hide-on-deactivation flag, and what that flag was while the compact
// popup was being put up (the compact window reports its region then).
class TMinimizedRibbonWindow : public TCustomControl, public IToolBarMinimizedRibbon {
  KESTRANE_CLASS(TMinimizedRibbonWindow, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  TWinControl* PagerControl = nullptr;
  bool Hides = true;
  TWinControl* Pager() const override { return PagerControl; }
  bool HideOnDeActivate() const override { return Hides; }
  void SetHideOnDeActivate(bool Value) override { Hides = Value; }
};

// While a group's popup opens from a collapsed ribbon's popup, that popup must
// not hide on losing the activation to it; afterwards it hides as it did
// before, whether the popup was opened by the mouse or by its key tip.
TEST_F(CompactTest, ACollapsedRibbonKeepsItsHideOnDeactivationFlagAroundTheGroupsPopup) {
  auto* ribbon = CreateObject<TMinimizedRibbonWindow>(Form);
  ribbon->SetParent(Form);
  ribbon->SetBounds(0, 0, 800, 150);
  ribbon->PagerControl = Pager;
  Page->SetParent(ribbon);
  Button();
  Form->SetVisible(true);
  ToolBar->SetCompactShortCutHint(u"ZC");
  ToolBar->SwitchCompact(true);
  ASSERT_TRUE(ToolBar->IsCompact());
  auto* window = dynamic_cast<TCompactWindow*>(ToolBar->CompactWindow());
  ASSERT_NE(window, nullptr);
  std::vector<bool> whileOpening;
  window->OnRegion = [&] { whileOpening.push_back(ribbon->Hides); };

  for (bool before : {true, false}) {
    SCOPED_TRACE(before ? "hiding on deactivation" : "kept open");
    whileOpening.clear();
    ribbon->Hides = before;
    ToolBar->ShowCompactWindow(ToolBar->CompactButton());
    ASSERT_EQ(whileOpening.size(), 1u);
    EXPECT_FALSE(whileOpening[0]);
    EXPECT_EQ(ribbon->Hides, before);
    ToolBar->HideCompactWindow();

    whileOpening.clear();
    Integer partial = 0;
    EXPECT_TRUE(ToolBar->HandleShortCutChars(u"ZC", partial));
    EXPECT_TRUE(window->Visible());
    ASSERT_EQ(whileOpening.size(), 1u);
    EXPECT_FALSE(whileOpening[0]);
    EXPECT_EQ(ribbon->Hides, before);
    ToolBar->HideCompactWindow();
  }
  Page->SetParent(Pager);
}

}  // namespace
