// The ribbon's popups and tab-row buttons: a compact group's popup, the
// floating ribbon of a collapsed ribbon, the MDI buttons of a maximised
// child window and the help button.
#include <gtest/gtest.h>

#include <cstring>

#include "classlib/Forms.h"
#include "platform/Resources.h"
#include "tests/ui/ribbon/SampleTones.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/controls/AdvOfficeHint.h"
#include "ui/ribbon/AdvCompactWindow.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/styles/AdvToolBarStylers.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {

using kestrane_test::Pump;

class RibbonPopups : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    InstallCompactWindowMaker();
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(50, 50, 900, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Pager->AddAdvPage(u"Home");
    Pager->AddAdvPage(u"View");
    Pager->SetActivePageIndex(0);
    Page = Pager->AdvPages(0);
    for (int g = 0; g < 2; ++g) {
      auto* tb = CreateObject<TAdvToolBar>(Form);
      Page->AddAdvToolBar(tb);
      for (int i = 0; i < 2; ++i) {
        auto* b = CreateObject<TAdvGlowButton>(Form);
        b->SetCaption(u"Command");
        TSize sz{0, 0};
        b->CalcSizeForState(bsLarge, sz);
        b->SetBounds(0, 0, sz.cx, sz.cy);
        tb->AddToolBarControl(b);
      }
      Groups.push_back(tb);
    }
    Form->Show();
    Pump();
  }
  void TearDown() override { FreeObject(Form); }
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  TAdvPage* Page = nullptr;
  std::vector<TAdvToolBar*> Groups;
};

TEST_F(RibbonPopups, ACompactGroupDropsItsContentBelowItAndThePopupHidesWhenLeft) {
  Groups[1]->SetCompact(true);
  ASSERT_TRUE(Groups[1]->GetCompactState());
  auto* window = dynamic_cast<TCompactWindow*>(Groups[1]->CompactWindow());
  ASSERT_NE(window, nullptr) << "the ribbon's own compact window";
  EXPECT_EQ(window->AdvToolBar(), Groups[1]->SelfClone());
  TAdvGlowButton* button = Groups[1]->CompactButton();
  button->Click();
  Pump();
  ASSERT_TRUE(window->Visible());
  const TPoint below = Page->ClientToScreen(Point(Groups[1]->Left(), Groups[1]->Top() + Groups[1]->Height() + 1));
  EXPECT_EQ(window->Left(), below.X);
  EXPECT_EQ(window->Top(), below.Y);
  EXPECT_EQ(window->Width(), Groups[1]->SelfClone()->Width() + 2);
  EXPECT_EQ(window->Height(), Groups[1]->SelfClone()->Height() + 2);
  EXPECT_EQ(Groups[1]->SelfClone()->Left(), 1);
  EXPECT_EQ(window->DropDownButton(), button);

  // Losing activation starts the 1 ms hide; the tick hides it and raises
  // the button that dropped it.
  button->SetDown(true);
  window->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_TRUE(window->HideTimer()->Enabled());
  window->HideTimerTick(nullptr);
  EXPECT_FALSE(window->Visible());
  EXPECT_FALSE(button->Down());
  // A page change hides a popup that shows.
  button->Click();
  Pump();
  ASSERT_TRUE(window->Visible());
  Pager->SetActivePageIndex(1);
  EXPECT_FALSE(window->Visible());
}

// The shown popup keeps the size of the clone it holds when the clone
// changes size (its buttons measuring themselves again once on the screen
// narrow it): no bare strip beside the clone.
TEST_F(RibbonPopups, AShownPopupFollowsTheSizeOfItsClone) {
  TAdvToolBar* group = Groups[1];
  group->SetCompact(true);
  auto* window = dynamic_cast<TCompactWindow*>(group->CompactWindow());
  ASSERT_NE(window, nullptr);
  group->CompactButton()->Click();
  Pump();
  ASSERT_TRUE(window->Visible());
  TAdvCustomToolBar* clone = group->SelfClone();
  const Integer before = clone->Width();
  clone->SetBounds(clone->Left(), clone->Top(), before - 14, clone->Height());
  ASSERT_EQ(clone->Width(), before - 14);
  EXPECT_EQ(window->Width(), clone->Width() + 2);
  EXPECT_EQ(window->Height(), clone->Height() + 2);
  EXPECT_EQ(clone->Left(), 1);
  // Hidden, the popup is left alone until it is shown again.
  window->Hide();
  clone->SetBounds(clone->Left(), clone->Top(), before, clone->Height());
  EXPECT_EQ(window->Width(), before - 14 + 2);
}

// Escape closes a collapsed group's popup, whether a button of the group
// or the group itself has the keyboard there, and the compact button
// comes up again.
TEST_F(RibbonPopups, EscapeClosesACollapsedGroupsPopup) {
  TAdvToolBar* group = Groups[1];
  group->SetCompact(true);
  auto* window = dynamic_cast<TCompactWindow*>(group->CompactWindow());
  ASSERT_NE(window, nullptr);
  TAdvGlowButton* compact = group->CompactButton();
  for (bool onButton : {true, false}) {
    SCOPED_TRACE(onButton ? "a button has the keyboard" : "the group has the keyboard");
    compact->Click();
    Pump();
    ASSERT_TRUE(window->Visible());
    TAdvCustomToolBar* clone = group->SelfClone();
    TWinControl* target = clone;
    if (onButton)
      for (Integer i = 0; i < clone->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TAdvGlowButton*>(clone->Controls(i))) target = b;
    ASSERT_NE(target, nullptr);
    target->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(window->Visible());
    EXPECT_FALSE(compact->Down());
  }
}

// Buttons the page's fitting had shrunk before the group collapsed come back
// full size in the popup, which stands as high as the group did; the group's
// key tip opens the popup with its buttons' key tips, and typing one of
// those runs the button with every key tip gone.
TEST_F(RibbonPopups, ACollapsedGroupsPopupShowsItsButtonsFullSizeAndTheirKeyTips) {
  TAdvToolBar* group = Groups[1];
  std::vector<TAdvGlowButton*> buttons;
  const char16_t* tips[] = {u"A", u"B"};
  int clicks = 0;
  for (Integer i = 0; i < group->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TAdvGlowButton*>(group->Controls(i))) {
      b->SetAutoSize(true);
      b->SetButtonSizeState(bsGlyph);
      b->SetMinButtonSizeState(bsGlyph);
      b->SetMaxButtonSizeState(bsLabel);
      b->SetShortCutHint(tips[buttons.size()]);
      b->OnClick = [&](TObject*) { ++clicks; };
      buttons.push_back(b);
    }
  ASSERT_EQ(buttons.size(), 2u);
  // Bare small buttons stand in one column, as the page's fitting left them.
  group->PositionControls(true);
  ASSERT_EQ(buttons[0]->Left(), buttons[1]->Left());
  group->SetCompactShortCutHint(u"G");
  const Integer height = group->Height();
  group->SetCompact(true);
  ASSERT_TRUE(group->GetCompactState());
  auto* window = dynamic_cast<TCompactWindow*>(group->CompactWindow());
  ASSERT_NE(window, nullptr);
  // What this test shows does not depend on the activation, which on a busy
  // machine can reach the popup late and leave it deactivated and hidden.
  window->SetHideOnDeActivate(false);

  Page->ShowToolBarShortCutHints();
  TAdvGlowButton* compact = group->CompactButton();
  ASSERT_NE(compact->ShortCutHintWindow(), nullptr);
  EXPECT_TRUE(compact->ShortCutHintWindow()->Visible());
  // Typed on a button of the page: the compact button's key tip.
  Groups[0]->SetFocus();
  auto* first = dynamic_cast<TAdvGlowButton*>(Groups[0]->Controls(0));
  ASSERT_NE(first, nullptr);
  first->Perform(WM_KEYDOWN, 'G', 0);
  Pump();
  ASSERT_TRUE(window->Visible());
  EXPECT_FALSE(Page->ToolBarShortCutHintsShowing());
  EXPECT_FALSE(compact->ShortCutHintWindow()->Visible());
  for (TAdvGlowButton* b : buttons) {
    EXPECT_EQ(b->ButtonSizeState(), bsLabel) << "grown back in the popup";
    ASSERT_NE(b->ShortCutHintWindow(), nullptr);
    EXPECT_TRUE(b->ShortCutHintWindow()->Visible());
  }
  EXPECT_GE(window->Height(), height + 2) << "as high as the group stood";

  // The clone takes the keys in the popup.
  group->SelfClone()->Perform(WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(clicks, 1);
  for (TAdvGlowButton* b : buttons) EXPECT_FALSE(b->ShortCutHintWindow()->Visible());
}

// Opened by its key tip, a collapsed group's popup closes on Escape as it
// does when the mouse opened it, and the key tips step back one level each
// Escape: the page's, then the tabs', then none.
TEST_F(RibbonPopups, EscapeClosesAPopupOpenedByKeyTipsAndStepsBackOneLevelEach) {
  TAdvToolBar* group = Groups[1];
  const char16_t* tips[] = {u"A", u"B"};
  std::vector<TAdvGlowButton*> buttons;
  for (Integer i = 0; i < group->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TAdvGlowButton*>(group->Controls(i))) {
      b->SetShortCutHint(tips[buttons.size()]);
      buttons.push_back(b);
    }
  group->SetCompactShortCutHint(u"G");
  group->SetCompact(true);
  auto* window = dynamic_cast<TCompactWindow*>(group->CompactWindow());
  ASSERT_NE(window, nullptr);
  // Only Escape closes the popup here. The off-screen window system hands
  // the activation to every window it shows, the key tips' own too, and the
  // popup that loses it hides a millisecond later: whether that came before
  // a check or after depended on how busy the machine was, and it could
  // close the popup for Escape.
  window->SetHideOnDeActivate(false);
  TAdvGlowButton* compact = group->CompactButton();
  // Through the queue to the window that has the keyboard at each step.
  auto press = [](TWinControl* to, WORD key) {
    PostMessage(to->Handle(), WM_KEYDOWN, key, 0);
    PostMessage(to->Handle(), WM_KEYUP, key, LPARAM(0xC0000001));
    Pump();
  };
  Pager->SetFocus();
  Pager->ShowTabShortCutHints();
  Pager->HideTabShortCutHints(false);
  Groups[0]->SetFocus();
  Page->ShowToolBarShortCutHints();
  press(Groups[0], 'G');
  ASSERT_TRUE(window->Visible());
  ASSERT_TRUE(group->SelfClone()->CompactShortCutHintShowing());

  press(group->SelfClone(), VK_ESCAPE);
  EXPECT_FALSE(window->Visible()) << "the popup stayed open";
  EXPECT_FALSE(group->SelfClone()->CompactShortCutHintShowing());
  for (TAdvGlowButton* b : buttons) EXPECT_FALSE(b->ShortCutHintWindow()->Visible());
  EXPECT_TRUE(Page->ToolBarShortCutHintsShowing()) << "back at the page's key tips";
  ASSERT_NE(compact->ShortCutHintWindow(), nullptr);
  EXPECT_TRUE(compact->ShortCutHintWindow()->Visible());

  press(compact, VK_ESCAPE);
  EXPECT_FALSE(Page->ToolBarShortCutHintsShowing());
  EXPECT_TRUE(Pager->TabShortCutHintShowing()) << "back at the tabs' key tips";
  press(Pager, VK_ESCAPE);
  EXPECT_FALSE(Pager->KeyTipModeOn());
  EXPECT_FALSE(window->Visible());
}

// The popup opened by a key tip is activated after its buttons' key tips
// came up; the window manager raises it over them (both stand in the
// stay-on-top layer), so the activation brings the key tips back on top.
TEST_F(RibbonPopups, AKeyTipOpenedPopupsActivationPutsItsButtonsKeyTipsBackOnTop) {
  TAdvToolBar* group = Groups[1];
  std::vector<TAdvGlowButton*> buttons;
  for (Integer i = 0; i < group->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TAdvGlowButton*>(group->Controls(i))) {
      b->SetShortCutHint(buttons.empty() ? u"P" : u"CC");
      buttons.push_back(b);
    }
  group->SetCompactShortCutHint(u"GO");
  group->SetCompact(true);
  auto* window = dynamic_cast<TCompactWindow*>(group->CompactWindow());
  ASSERT_NE(window, nullptr);
  // The activations are sent by hand below; the off-screen window system's
  // own (it activates the key tips' windows as it shows them) must not hide
  // the popup meanwhile, however late they come.
  window->SetHideOnDeActivate(false);
  Groups[0]->SetFocus();
  Page->ShowToolBarShortCutHints();
  for (WORD key : {WORD('G'), WORD('O')}) {
    PostMessage(Groups[0]->Handle(), WM_KEYDOWN, key, 0);
    PostMessage(Groups[0]->Handle(), WM_KEYUP, key, LPARAM(0xC0000001));
  }
  Pump();
  ASSERT_TRUE(window->Visible());
  ASSERT_TRUE(group->SelfClone()->CompactShortCutHintShowing());
  // Covered, as the window manager's raise of the popup leaves them.
  for (TAdvGlowButton* b : buttons) {
    ASSERT_NE(b->ShortCutHintWindow(), nullptr);
    ShowWindow(b->ShortCutHintWindow()->Handle(), SW_HIDE);
  }
  window->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  for (TAdvGlowButton* b : buttons) EXPECT_TRUE(IsWindowVisible(b->ShortCutHintWindow()->Handle()));
  // Without key tips, an activation shows none.
  group->SelfClone()->HideShortCutHints();
  window->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  for (TAdvGlowButton* b : buttons) EXPECT_FALSE(b->ShortCutHintWindow()->Visible());
}

// A group of three small buttons stacked in one column, collapsed: its
// popup shows the whole group, every button and the caption band below
// them, also once the popup's messages have run.
TEST_F(RibbonPopups, ACollapsedGroupsPopupKeepsTheGroupsHeightAndCaption) {
  auto* group = CreateObject<TAdvToolBar>(Form);
  Page->AddAdvToolBar(group);
  group->SetCaption(u"Tools");
  std::vector<TAdvGlowButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    auto* b = CreateObject<TAdvGlowButton>(Form);
    b->SetCaption(u"Tool");
    b->SetAutoSize(true);
    b->SetMinButtonSizeState(bsGlyph);
    b->SetMaxButtonSizeState(bsLabel);
    b->SetButtonSizeState(bsGlyph);
    group->AddToolBarControl(b);
    buttons.push_back(b);
  }
  group->PositionControls(true);
  ASSERT_EQ(buttons[0]->Left(), buttons[2]->Left()) << "one column";
  const Integer height = group->Height();
  ASSERT_GT(buttons[2]->Top() + buttons[2]->Height(), 26 + group->CaptionHeight()) << "taller than one button";
  group->SetCompact(true);
  ASSERT_TRUE(group->GetCompactState());
  group->CompactButton()->Click();
  Pump();
  auto* window = dynamic_cast<TCompactWindow*>(group->CompactWindow());
  ASSERT_TRUE(window && window->Visible());
  TAdvCustomToolBar* clone = group->SelfClone();
  // The clone's buttons arrange and size themselves once more as they show.
  clone->PositionControls(true);
  Pump();
  EXPECT_EQ(clone->Height(), height);
  EXPECT_EQ(window->Height(), clone->Height() + 2);
  for (TAdvGlowButton* b : buttons) {
    EXPECT_EQ(b->Parent(), clone);
    EXPECT_LE(b->Top() + b->Height(), clone->Height() - clone->CaptionHeight()) << "above the caption band";
  }
}

// The clone in a collapsed group's popup paints with the look of the page
// its group stands on: the ribbon's mirrored background, as the groups that
// stay on the page show it, not the plain gradient of a loose toolbar.
TEST_F(RibbonPopups, ACollapsedGroupsPopupPaintsWithItsPagesLook) {
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  styler->SetStyle(bsOffice2007Luna);
  Pager->SetToolBarStyler(styler);
  Groups[1]->SetCompact(true);
  Groups[1]->CompactButton()->Click();
  Pump();
  TAdvCustomToolBar* clone = Groups[1]->SelfClone();
  ASSERT_TRUE(clone && clone->Showing());
  EXPECT_EQ(clone->EffectivePage(), Page);
  EXPECT_EQ(Groups[0]->EffectivePage(), Page);
  ASSERT_EQ(clone->Height(), Groups[0]->Height());
  const QImage onPage = kestrane_test::Grab(Groups[0]->Handle());
  const QImage inPopup = kestrane_test::Grab(clone->Handle());
  // A column clear of the buttons: at the right edge, inside the frame.
  const int x = 3;
  int differ = 0;
  for (int y = 4; y < clone->Height() - clone->CaptionHeight() - 4; ++y) {
    const QRgb a = onPage.pixel(x, y), b = inPopup.pixel(x, y);
    if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 12) ++differ;
  }
  EXPECT_LE(differ, 3) << "the popup's background matches the page's groups";
}

TEST_F(RibbonPopups, ACollapsedRibbonShowsThePageInItsFloatingPopupWithTheToolBarsInside) {
  const Integer expanded = Pager->Height();
  Pager->Collaps();
  EXPECT_LT(Pager->Height(), expanded);
  EXPECT_FALSE(Page->Visible());
  Pager->ShowFloatingRibbon();
  Pump();
  ASSERT_TRUE(Pager->IsFloatingRibbonShowing());
  TMinimizedRibbonWindow* w = Pager->FloatingRibbon();
  TAdvPage* clone = Page->SelfClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(w->AdvPage(), clone);
  EXPECT_EQ(clone->Parent(), w);
  for (TAdvToolBar* g : Groups) EXPECT_EQ(g->Parent(), clone);
  EXPECT_EQ(Groups[0]->Left(), 3);
  const TPoint at = Pager->ClientToScreen(Point(Pager->GetPageRect().Left - 2, Pager->GetTabRowRect().Bottom));
  EXPECT_EQ(w->Left(), at.X);
  EXPECT_EQ(w->Top(), at.Y);
  // The toolbars' styler still comes from the pager through the popup.
  EXPECT_EQ(Groups[0]->CurrentToolBarStyler(), Pager->CurrentToolBarStyler());

  // A handler may keep it; otherwise hiding gives the toolbars back.
  bool keep = true;
  Pager->OnFloatingRibbonHide = [&](TObject*, bool& CanHide) { CanHide = !keep; };
  Pager->HideFloatingRibbon();
  EXPECT_TRUE(Pager->IsFloatingRibbonShowing());
  keep = false;
  Pager->HideFloatingRibbon();
  EXPECT_FALSE(Pager->IsFloatingRibbonShowing());
  EXPECT_EQ(Page->SelfClone(), nullptr);
  for (TAdvToolBar* g : Groups) EXPECT_EQ(g->Parent(), Page);
  EXPECT_EQ(Page->AdvToolBarCount(), 2);
  Pump();  // the popup frees itself
  Pager->Expand();
  EXPECT_EQ(Pager->Height(), expanded);
  EXPECT_TRUE(Page->Visible());
}

// The help and expand/collapse buttons show the ribbon's own pictures: the
// question mark, and an arrow up while expanded, down while collapsed and a
// pin while the floating ribbon shows; the flat set outside the classic
// group style. The collapsed ribbon draws its page's tab selected while the
// floating ribbon shows that page.
TEST_F(RibbonPopups, TheHelpAndExpandButtonsShowTheRibbonsPicturesAndTheFloatingPagesTabIsSelected) {
  auto same = [](TGDIPPicture* P, const char16_t* Name) {
    TGDIPPicture expected;
    expected.LoadFromResourceName(HInstance, Name);
    const TMemoryStream& a = P->Datastream();
    const TMemoryStream& b = expected.Datastream();
    return !expected.Empty() && a.Size() == b.Size() && std::memcmp(a.Memory(), b.Memory(), size_t(a.Size())) == 0;
  };
  ASSERT_EQ(Pager->GroupStyle(), gsClassic);
  ASSERT_NE(Pager->HelpButton(), nullptr);
  EXPECT_TRUE(same(Pager->HelpButton()->Picture(), u"ATBHELP_BTN"));
  Pager->SetShowExpandCollapsButton(true);
  ASSERT_NE(Pager->ExpandCollapsButton(), nullptr);
  TGDIPPicture* arrow = Pager->ExpandCollapsButton()->Picture();
  EXPECT_TRUE(same(arrow, u"ATBECUP_BTN"));

  const Integer rowY = Pager->GetTabsRect().Top + 10;
  const TRect tab = Pager->GetTabRect(0);
  auto tabPixel = [&] { return kestrane_test::Grab(Pager->Handle()).pixel(tab.Left + 4, rowY); };
  const QRgb selected = tabPixel();
  Pager->Collaps();
  Pump();
  EXPECT_TRUE(same(arrow, u"ATBECDOWN_BTN"));
  const QRgb collapsed = tabPixel();
  EXPECT_NE(collapsed, selected) << "a collapsed ribbon shows no page";
  Pager->ShowFloatingRibbon();
  Pump();
  EXPECT_TRUE(same(arrow, u"ATBECNCH_BTN"));
  EXPECT_EQ(tabPixel(), selected) << "the page shown in the floating ribbon has its tab selected";
  Pager->HideFloatingRibbon();
  Pump();
  EXPECT_EQ(tabPixel(), collapsed);
  Pager->Expand();
  EXPECT_TRUE(same(arrow, u"ATBECUP_BTN"));
}

// The pager and its pages carry Office hints of their own: given by copy,
// shown by the Office hint in its own layout, and a collapsed ribbon's
// popup shows its page with the page's hint.
TEST_F(RibbonPopups, ThePagerAndItsPagesShowTheirOwnOfficeHints) {
  auto* hint = CreateObject<TAdvOfficeHint>(Form);
  TAdvHintInfo given;
  given.SetTitle(u"Home");
  given.Notes()->SetText(u"Files and printing");
  Page->SetOfficeHint(&given);
  given.SetTitle(u"Changed afterwards");
  Pager->OfficeHint()->SetTitle(u"Ribbon");
  auto shown = [&](TControl* C, String& Title, String& Notes) {
    String hintStr;
    bool canShow = true;
    THintInfo info;
    info.HintControl = C;
    hint->AppShowHint(hintStr, canShow, info);
    Title = hint->HintInfo()->Title();
    Notes = Trim(hint->HintInfo()->Notes()->Text());
    return canShow && hint->OfficeLayout();
  };
  String title, notes;
  EXPECT_TRUE(shown(Pager, title, notes));
  EXPECT_EQ(title, u"Ribbon");
  EXPECT_TRUE(shown(Page, title, notes));
  EXPECT_EQ(title, u"Home") << "a copy, not the given object";
  EXPECT_EQ(notes, u"Files and printing");

  Pager->Collaps();
  Pager->ShowFloatingRibbon();
  Pump();
  TAdvPage* clone = Page->SelfClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(shown(clone, title, notes));
  EXPECT_EQ(title, u"Home");
  EXPECT_EQ(notes, u"Files and printing");
  Pager->HideFloatingRibbon();
  Pager->Expand();
}

TEST_F(RibbonPopups, ThePagerFreedWhileItsFloatingRibbonShowsTearsDownCleanly) {
  Pager->Collaps();
  Pager->ShowFloatingRibbon();
  Pump();
  TAdvToolBar* g = Groups[0];
  TMinimizedRibbonWindow* w = Pager->FloatingRibbon();
  ASSERT_EQ(g->Parent(), Page->SelfClone());
  ASSERT_EQ(Page->SelfClone()->Parent(), w);
  // The toolbars go back to their page before the popup goes; the page,
  // owned by the pager, then takes them with it (the sanitizer build checks
  // that nothing is touched twice).
  FreeObject(Pager);
  Pump();
  Form->SetBounds(50, 50, 700, 300);
  Pump();
}

TEST_F(RibbonPopups, TheHelpButtonSitsAtTheEndOfTheTabRowWithItsHint) {
  ASSERT_NE(Pager->HelpButton(), nullptr);
  EXPECT_EQ(Pager->HelpButton()->BoundsRect(), Pager->GetHelpButtonRect());
  Pager->Hints()->SetHelpBtnHint(u"Help");
  EXPECT_EQ(Pager->HelpButton()->Hint(), u"Help");
  int clicked = 0;
  Pager->OnHelpClick = [&](TObject*) { ++clicked; };
  Pager->HelpButton()->Click();
  EXPECT_EQ(clicked, 1);
  Pager->SetShowHelpButton(false);
  EXPECT_EQ(Pager->HelpButton(), nullptr);
  // The expand/collapse button toggles the ribbon on release.
  Pager->SetShowExpandCollapsButton(true);
  ASSERT_NE(Pager->ExpandCollapsButton(), nullptr);
  Pager->ExpandCollapsMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
  EXPECT_FALSE(Pager->Expanded());
  Pager->ExpandCollapsMouseUp(nullptr, mbLeft, TShiftState{}, 0, 0);
  EXPECT_TRUE(Pager->Expanded());
}

TEST(RibbonMDIButtons, AMaximisedChildShowsTheButtonsAndRestoringOrClosingItTakesThemAway) {
  Application->Initialize();
  struct TFrame : TForm {
    explicit TFrame(TComponent* o) : TForm(o) {}
    void CreateComponents() override {
      SetFormStyle(fsMDIForm);
      SetBounds(0, 0, 800, 500);
    }
  };
  TFrame* frame = nullptr;
  Application->CreateForm(frame);
  auto* pager = CreateObject<TAdvToolBarPager>(frame);
  pager->SetParent(frame);
  pager->AddAdvPage(u"Home");
  pager->Hints()->SetMDICloseBtnHint(u"Close");
  pager->SetAutoMDIButtons(true);
  frame->Show();
  Pump();
  EXPECT_FALSE(pager->MDIButtonsVisible());
  struct TChild : TForm {
    explicit TChild(TComponent* o) : TForm(o) {}
    void CreateComponents() override { SetFormStyle(fsMDIChild); }
  };
  auto* child = CreateObject<TChild>(Application);
  Pump();
  child->SetWindowState(wsMaximized);
  Pump();
  ASSERT_TRUE(pager->MDIButtonsVisible()) << "the frame's move/size message brought them";
  ASSERT_NE(pager->MDICloseButton(), nullptr);
  EXPECT_TRUE(pager->MDICloseButton()->Visible());
  EXPECT_EQ(pager->MDICloseButton()->Hint(), u"Close");
  const TRect r = pager->GetMDIButtonsRect();
  EXPECT_EQ(pager->MDIMinButton()->Left(), r.Left);
  EXPECT_LT(pager->GetTabsRect().Right, r.Left);
  // Restore: the child is normal again and the buttons go.
  pager->MDIMaxButton()->Click();
  Pump();
  EXPECT_EQ(child->WindowState(), wsNormal);
  EXPECT_FALSE(pager->MDIButtonsVisible());
  EXPECT_FALSE(pager->MDICloseButton()->Visible());
  // Maximised again and closed from the ribbon.
  child->SetWindowState(wsMaximized);
  Pump();
  ASSERT_TRUE(pager->MDIButtonsVisible());
  child->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
  pager->MDICloseButton()->Click();
  Pump();
  EXPECT_EQ(frame->MDIChildCount(), 0);
  pager->Invalidate();
  Pump();
  EXPECT_FALSE(pager->MDIButtonsVisible());
  FreeObject(frame);
  Pump();
}

// A frame window with a maximised drawing: the ribbon shows its MDI, help
// and expand/collapse buttons.
class RibbonSmallButtons : public ::testing::Test {
protected:
  struct TFrame : TForm {
    explicit TFrame(TComponent* o) : TForm(o) {}
    void CreateComponents() override {
      SetFormStyle(fsMDIForm);
      SetBounds(0, 0, 800, 500);
    }
  };
  struct TChild : TForm {
    explicit TChild(TComponent* o) : TForm(o) {}
    void CreateComponents() override { SetFormStyle(fsMDIChild); }
  };
  void SetUp() override {
    Application->Initialize();
    Application->CreateForm(Frame);
    Pager = CreateObject<TAdvToolBarPager>(Frame);
    Pager->SetName(u"Ribbon");  // the styler tells named controls only
    Pager->SetParent(Frame);
    Pager->AddAdvPage(u"Home");
    Pager->SetAutoMDIButtons(true);
    Pager->SetShowExpandCollapsButton(true);
    Frame->Show();
    Pump();
    Child = CreateObject<TChild>(Application);
    Pump();
    Child->SetWindowState(wsMaximized);
    Pump();
  }
  void TearDown() override {
    Application->CancelHint();
    FreeObject(Child);
    Pump();
    FreeObject(Frame);
    Pump();
  }
  std::vector<TAdvGlowButton*> SmallButtons() const {
    return {Pager->HelpButton(), Pager->ExpandCollapsButton(), Pager->MDIMinButton(), Pager->MDIMaxButton(),
            Pager->MDICloseButton()};
  }
  TFrame* Frame = nullptr;
  TChild* Child = nullptr;
  TAdvToolBarPager* Pager = nullptr;
};

// A change of the styler the user set restyles the help, expand/collapse
// and MDI buttons alike: in the styler's glow look, or in the tones look
// the pager's own flat colours for all of them.
TEST_F(RibbonSmallButtons, AStylerChangeGivesTheHelpExpandAndMDIButtonsOneLook) {
  ASSERT_TRUE(Pager->MDIButtonsVisible());
  for (TAdvGlowButton* b : SmallButtons()) ASSERT_NE(b, nullptr);
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Frame);
  styler->SetName(u"Styler");
  Pager->SetToolBarStyler(styler);
  const TColor picked = TColor(0x00123456);
  for (bool tones : {false, true}) {
    SCOPED_TRACE(tones ? "tones look" : "styler's look");
    if (tones) Pager->SetColorTones(kestrane_test::SampleTones());
    ASSERT_EQ(Pager->UsesColorTones(), tones);
    // The change reaches the pager as the styler's broadcast.
    styler->GlowButtonAppearance()->SetColorHot(tones ? TColor(0x00654321) : picked);
    const TGlowButtonAppearance* look = Pager->CurrentGlowButtonAppearance();
    ASSERT_EQ(look->ColorHot() == picked, !tones);
    for (TAdvGlowButton* b : SmallButtons()) {
      EXPECT_EQ(b->Appearance()->ColorHot(), look->ColorHot()) << b->Hint().size();
      EXPECT_EQ(b->Appearance()->ColorDown(), look->ColorDown());
    }
  }
}

// The MDI and help buttons show their hints in the Office hint's own
// layout, titled with their text, like every other control of the ribbon.
TEST_F(RibbonSmallButtons, TheMDIAndHelpButtonsShowOfficeHints) {
  auto* hint = CreateObject<TAdvOfficeHint>(Frame);
  Pager->Hints()->SetMDIMinimizeBtnHint(u"Minimize");
  const struct {
    TAdvGlowButton* button;
    const char16_t* text;
  } cases[] = {{Pager->MDIMinButton(), u"Minimize"},
               {Pager->MDIMaxButton(), u"Maximize"},
               {Pager->MDICloseButton(), u"Close"},
               {Pager->HelpButton(), u"Help"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    ASSERT_NE(c.button, nullptr);
    String hintStr = c.button->Hint();
    EXPECT_EQ(hintStr, c.text);
    bool canShow = true;
    THintInfo info;
    info.HintControl = c.button;
    info.HintStr = hintStr;
    hint->AppShowHint(hintStr, canShow, info);
    EXPECT_TRUE(canShow);
    EXPECT_TRUE(hint->OfficeLayout());
    EXPECT_EQ(hint->HintInfo()->Title(), c.text);
  }
  // A new text reaches the hint's title as well.
  Pager->Hints()->SetMDICloseBtnHint(u"Close drawing");
  EXPECT_EQ(Pager->MDICloseButton()->OfficeHint()->Title(), u"Close drawing");
}

}  // namespace

namespace {

// A scroll button's outer corners show its parent, by its place in a row;
// a transparent one shows the parent everywhere until it is hot.
TEST(PageScrollButtonCorners, OuterCornersAndTransparencyShowTheParent) {
  Application->Initialize();
  TForm* form = CreateObject<TForm>(nullptr);
  form->SetBounds(0, 0, 200, 100);
  form->SetColor(clLime);
  struct Case {
    TButtonPosition pos;
    bool leftCut, rightCut;
  } cases[] = {{bpStandalone, true, true}, {bpLeft, true, false}, {bpMiddle, false, false}, {bpRight, false, true}};
  for (const Case& c : cases) {
    auto* b = CreateObject<TAdvPageScrollButton>(form);
    b->SetParent(form);
    b->SetBounds(10, 10, 23, 22);
    b->SetButtonPosition(c.pos);
    TGlowButtonAppearance look;
    look.SetColor(clBlue);
    look.SetColorTo(clBlue);
    look.SetColorMirror(clBlue);
    look.SetColorMirrorTo(clBlue);
    look.SetBorderColor(clNavy);
    b->SetAppearance(&look);
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(23, 22);
    b->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), 0);
    auto lime = [&](Integer x, Integer y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)) == ColorToRGB(clLime); };
    EXPECT_EQ(lime(0, 0), c.leftCut) << int(c.pos);
    EXPECT_EQ(lime(0, 21), c.leftCut) << int(c.pos);
    EXPECT_EQ(lime(22, 0), c.rightCut) << int(c.pos);
    EXPECT_EQ(lime(22, 21), c.rightCut) << int(c.pos);
    EXPECT_FALSE(lime(11, 5)) << "the face";
    b->SetTransparent(true);
    b->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), 0);
    EXPECT_TRUE(lime(11, 5)) << "transparent and not hot";
    FreeObject(b);
  }
  FreeObject(form);
}


// A collapsed group's button on a ribbon in colour tones is flat in the
// pager's own glow colour, whether it collapsed before or after the tones
// came, and takes the styler's look back when the tones go.
TEST_F(RibbonPopups, ACompactGroupsButtonTakesThePagersTonesAndGivesThemBack) {
  Groups[0]->SetCompact(true);
  TAdvGlowButton* before = Groups[0]->CompactButton();
  ASSERT_NE(before, nullptr);
  const TColor stylerColorTo = before->Appearance()->ColorTo();
  TColorTones tones = kestrane_test::SampleTones();
  tones.Background.BrushColor = TColor(0x00F0E0D0);
  Pager->SetColorTones(tones);
  Groups[1]->SetCompact(true);
  for (TAdvToolBar* g : Groups) {
    TGlowButtonAppearance* a = g->CompactButton()->Appearance();
    EXPECT_EQ(a->Color(), TColor(0x00F0E0D0));
    EXPECT_EQ(a->ColorTo(), clNone);
    EXPECT_EQ(a->ColorMirror(), clNone);
    EXPECT_EQ(a->ColorMirrorTo(), clNone);
  }
  Pager->LeaveTonesLook();
  EXPECT_EQ(Groups[0]->CompactButton()->Appearance()->ColorTo(), stylerColorTo);
}

}  // namespace
