// The quick access toolbar in the ribbon's caption: buttons that do not fit
// move to the overflow popup and come back, the toolbar keeps to its
// rectangle, and the application icon's double click closes the window
// through its close query.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "support/WindowHarness.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/OptionSelector.h"

namespace {

class QuickAccess : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Pager->AddAdvPage(u"Home");
    QAT = CreateObject<TAdvQuickAccessToolBar>(Form);
    QAT->SetParent(Pager);
    for (int i = 0; i < 3; ++i) {
      auto* b = CreateObject<TAdvToolBarButton>(Form);
      b->SetAutoSize(false);
      b->SetBounds(i * 20, 0, 20, 20);
      QAT->AddToolBarControl(b);
      Buttons.push_back(b);
    }
  }
  void TearDown() override { FreeObject(Form); }
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvQuickAccessToolBar* QAT = nullptr;
  std::vector<TControl*> Buttons;
};

TEST_F(QuickAccess, TheToolBarSitsInItsCaptionRectangleWithItsButtonsSideBySide) {
  EXPECT_EQ(Pager->QuickAccessToolBar(), QAT);
  const TRect q = Pager->GetQATRect();
  EXPECT_EQ(QAT->Left(), q.Left);
  EXPECT_EQ(QAT->Top(), q.Top);
  EXPECT_EQ(QAT->Height(), Pager->Caption()->Height() - 2);
  EXPECT_EQ(QAT->Width(), std::max(60, std::min(QAT->GetNeededWidth(), q.Width())));
  EXPECT_TRUE(QAT->HiddenControls().empty());
  const TRect r = QAT->GetButtonsRect();
  Integer x = r.Left;
  for (TControl* b : Buttons) {
    EXPECT_EQ(b->Left(), x);
    EXPECT_EQ(b->Top(), r.Top + (r.Height() - 20) / 2);
    x += 20;
  }
  // Only a ribbon pager may hold it.
  auto* panel = CreateObject<TCustomControl>(Form);
  EXPECT_THROW(QAT->SetParent(panel), Exception);
  EXPECT_EQ(QAT->Parent(), Pager);
}

TEST_F(QuickAccess, ButtonsThatDoNotFitOverflowInOrderAndComeBackOneByOne) {
  // Narrowing the window a pixel at a time: the hidden buttons are always
  // the rightmost ones, in left-to-right order, and the scroll button shows
  // exactly while something is hidden.
  size_t lastHidden = 0;
  bool sawAllHidden = false;
  for (Integer w = 800; w >= 150; --w) {
    Form->SetWidth(w);
    const auto& hidden = QAT->HiddenControls();
    ASSERT_GE(hidden.size(), lastHidden) << w;
    lastHidden = hidden.size();
    for (size_t i = 0; i < hidden.size(); ++i) EXPECT_EQ(hidden[i], Buttons[3 - hidden.size() + i]) << w;
    EXPECT_EQ(QAT->ScrollButton() && QAT->ScrollButton()->Visible(), !hidden.empty()) << w;
    EXPECT_GE(QAT->Width(), 60);
    const TRect q = Pager->GetQATRect();
    if (q.Width() >= 60) {
      EXPECT_LE(QAT->Width(), q.Width()) << w;
    }
    for (TControl* b : QAT->ShownControls()) EXPECT_LE(b->Left() + b->Width(), QAT->GetButtonsRect().Right) << w;
    sawAllHidden = sawAllHidden || hidden.size() == 3;
  }
  EXPECT_TRUE(sawAllHidden);
  // The overflow popup holds the hidden ones.
  QAT->PrepareOverflowWindow();
  ASSERT_NE(QAT->OverflowWindowPanel(), nullptr);
  EXPECT_EQ(QAT->OverflowWindowPanel()->ControlListCount(), 3);
  EXPECT_EQ(Buttons[0]->Parent(), QAT->OverflowWindowPanel());
  // Widening: they come back, from the left, as soon as each fits.
  for (Integer w = 150; w <= 800; ++w) {
    Form->SetWidth(w);
    const auto& hidden = QAT->HiddenControls();
    ASSERT_LE(hidden.size(), lastHidden) << w;
    lastHidden = hidden.size();
    for (size_t i = 0; i < hidden.size(); ++i) EXPECT_EQ(hidden[i], Buttons[3 - hidden.size() + i]) << w;
  }
  EXPECT_TRUE(QAT->HiddenControls().empty());
  for (TControl* b : Buttons) EXPECT_EQ(b->Parent(), QAT);
  EXPECT_FALSE(QAT->ScrollButton()->Visible());
  EXPECT_EQ(QAT->ShownControls(), Buttons);
}

TEST_F(QuickAccess, AButtonFreedWhileItWaitsInTheOverflowPopupLeavesTheToolBar) {
  Form->SetWidth(150);
  ASSERT_FALSE(QAT->HiddenControls().empty());
  QAT->PrepareOverflowWindow();
  TControl* gone = QAT->HiddenControls().back();
  ASSERT_EQ(gone->Parent(), QAT->OverflowWindowPanel());
  FreeObject(gone);
  for (TControl* c : QAT->HiddenControls()) EXPECT_NE(c, gone);
  EXPECT_EQ(size_t(QAT->OverflowWindowPanel()->ControlListCount()), QAT->HiddenControls().size());
  Form->SetWidth(800);  // the layout runs over what is left
  EXPECT_TRUE(QAT->HiddenControls().empty());
  EXPECT_EQ(QAT->ShownControls().size(), 2u);
}

TEST_F(QuickAccess, BelowTheRibbonTheToolBarTakesAFullWidthRowUnderThePage) {
  const Integer h = Pager->Height();
  Pager->SetShowQATBelow(true);
  EXPECT_TRUE(QAT->FullSize());
  EXPECT_EQ(Pager->Height(), h + Pager->GetQATRowHeight());
  const TRect q = Pager->GetQATRect();
  EXPECT_EQ(QAT->Top(), q.Top);
  EXPECT_EQ(QAT->Width(), q.Width());
  TAdvPage* page = Pager->AdvPages(0);
  EXPECT_LE(page->Top() + page->Height(), QAT->Top());
  // Collapsed, the row stays below the tabs instead of lying over them, and
  // expanding gives the page its height back.
  Pager->Collaps();
  EXPECT_EQ(Pager->Height(), Pager->GetPageRect().Top + Pager->GetQATRowHeight());
  EXPECT_GE(QAT->Top(), Pager->GetTabRowRect().Bottom);
  Pager->Expand();
  EXPECT_EQ(Pager->Height(), h + Pager->GetQATRowHeight());
  EXPECT_LE(page->Top() + page->Height(), QAT->Top());
  Pager->SetShowQATBelow(false);
  EXPECT_FALSE(QAT->FullSize());
  EXPECT_EQ(Pager->Height(), h);
}

TEST_F(QuickAccess, ARibbonHiddenDownToItsCaptionHidesTheToolBarUntilItComesBack) {
  Pager->SetHideState(true);
  EXPECT_FALSE(QAT->Visible());
  Pager->SetHideState(false);
  EXPECT_TRUE(QAT->Visible());
  // One hidden by the program stays hidden.
  QAT->SetVisible(false);
  Pager->SetHideState(true);
  Pager->SetHideState(false);
  EXPECT_FALSE(QAT->Visible());
}

TEST_F(QuickAccess, ASecondIconClickWithin300msClosesTheFormThroughItsCloseQuery) {
  DWORD now = 5000;
  QAT->TickSource = [&] { return now; };
  int asked = 0;
  Form->OnCloseQuery = [&](TObject*, bool& CanClose) {
    ++asked;
    CanClose = false;  // a modified drawing the user keeps open
  };
  QAT->AppButtonClick(nullptr);
  EXPECT_EQ(asked, 0);
  now += 400;  // too late for a double click: a first click again
  QAT->AppButtonClick(nullptr);
  EXPECT_EQ(asked, 0);
  now += 200;
  QAT->AppButtonClick(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Application->Terminated());
}

TEST(QuickAccessAlone, ImagesOfAnotherHeightResizeTheToolBar) {
  Application->Initialize();
  auto* owner = CreateObject<TComponent>(nullptr);
  auto* qat = CreateObject<TAdvQuickAccessToolBar>(owner);
  auto* small = CreateObject<TImageList>(owner);
  small->SetHeight(16);
  auto* big = CreateObject<TImageList>(owner);
  big->SetHeight(24);
  const Integer h = qat->Height();
  qat->SetImages(small);
  EXPECT_EQ(qat->Height(), h);  // the first list does not resize
  qat->SetImages(big);
  EXPECT_EQ(qat->Height(), h + 8);
  qat->SetImages(nullptr);
  EXPECT_EQ(qat->Height(), h + 8 - 24);
  // A freed list is let go.
  qat->SetImages(small);
  FreeObject(small);
  EXPECT_EQ(qat->Images(), nullptr);
  FreeObject(owner);
}

TEST(QuickAccessArrowButton, TheNormalStatePaintsOnlyTheGlyph) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  auto* b = CreateObject<TAdvVistaButton>(form);
  b->SetParent(form);
  b->SetScrollArrow(saBottom);
  form->HandleNeeded();
  ShowWindow(form->Handle(), SW_SHOW);
  b->Repaint();
  kestrane_test::Pump();
  EXPECT_FALSE(b->LastPaintedFace());
  b->SetDown(true);
  b->Repaint();
  kestrane_test::Pump();
  EXPECT_TRUE(b->LastPaintedFace());
  FreeObject(form);
}

}  // namespace

TEST_F(QuickAccess, TheOverflowPopupShowsOnlyTheHiddenButtonsAndLetsOneBeTakenAway) {
  Form->SetWidth(150);
  ASSERT_EQ(QAT->HiddenControls().size(), 3u);
  QAT->PrepareOverflowWindow();
  TControlSelectorPanel* panel = QAT->OverflowWindowPanel();
  ASSERT_NE(panel, nullptr);
  // The docked toolbar's entries are not offered here.
  EXPECT_TRUE(IsRectEmpty(panel->AddAndRemoveBtn()->BRect));
  EXPECT_TRUE(IsRectEmpty(panel->OptionsBtn()->BRect));
  for (Integer i = 0; i < panel->ControlListCount(); ++i) EXPECT_EQ(panel->ControlListItem(i), Buttons[size_t(i)]);
  EXPECT_EQ(QAT->OverflowWindow()->Height(), panel->Height());
  // A button put elsewhere leaves the popup and the hidden list.
  TControl* moved = Buttons[1];
  moved->SetParent(Form);
  EXPECT_EQ(panel->ControlListCount(), 2);
  EXPECT_EQ(QAT->HiddenControls(), (std::vector<TControl*>{Buttons[0], Buttons[2]}));
  Form->SetWidth(800);
  EXPECT_TRUE(QAT->HiddenControls().empty());
  EXPECT_EQ(QAT->ShownControls(), (std::vector<TControl*>{Buttons[0], Buttons[2]}));
}

namespace {

// Tones given to the ribbon reach its quick access toolbar.
TEST_F(QuickAccess, RibbonTonesColourTheToolBar) {
  TColorTones tones;
  tones.Background = {TColor(0x00F0F0F0), TColor(0x00D0D0D0), TColor(0x00303030)};
  tones.Selected = {TColor(0x00B05A2B), TColor(0x00904010), TColor(0x00FFFFFF)};
  tones.Hover = {TColor(0x00F5E2D5), TColor(0x00E0C0A0), TColor(0x00000000)};
  Pager->SetColorTones(tones);
  EXPECT_EQ(QAT->Color(), tones.Background.BrushColor);
  Pager->LeaveTonesLook();
}

// A glow button that counts its paints.
class CountingGlowButton : public TAdvGlowButton {
public:
  using TAdvGlowButton::TAdvGlowButton;
  void Paint() override {
    ++Paints;
    TAdvGlowButton::Paint();
  }
  int Paints = 0;
};

// Shown again, the toolbar paints its glow buttons at once instead of
// leaving them blank until the next paint round; a hidden glow button is
// left alone.
TEST_F(QuickAccess, ShownAgainTheToolBarPaintsItsGlowButtonsAtOnce) {
  auto* shown = CreateObject<CountingGlowButton>(Form);
  auto* hidden = CreateObject<CountingGlowButton>(Form);
  for (CountingGlowButton* b : {shown, hidden}) {
    b->SetBounds(0, 0, 20, 20);
    b->SetParent(QAT);
  }
  hidden->SetVisible(false);
  Form->Show();
  kestrane_test::Pump();
  QAT->SetVisible(false);
  kestrane_test::Pump();
  shown->Paints = hidden->Paints = 0;
  QAT->SetVisible(true);
  EXPECT_GT(shown->Paints, 0) << "painted before any message is handled";
  EXPECT_EQ(hidden->Paints, 0);
  // Only the first alignment after showing paints at once.
  kestrane_test::Pump();
  shown->Paints = 0;
  QAT->SetBounds(QAT->Left(), QAT->Top(), QAT->Width(), QAT->Height() + 1);
  EXPECT_EQ(shown->Paints, 0);
}

}  // namespace
