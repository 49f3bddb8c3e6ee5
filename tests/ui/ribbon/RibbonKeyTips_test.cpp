// The ribbon from the keyboard: Alt and F10 into key-tip mode, typed key
// tips selecting tabs and reaching the buttons, Ctrl+F1, tab hints, and the
// hook the pager keeps in its form's window procedure.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "classlib/Forms.h"
#include "platform/MessageBox.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "classlib/StdCtrls.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {

using kestrane_test::Pump;

class KeyTips : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    OldBeep = platform::SetBeepHandler([this](UINT) { ++Beeps; });
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(40, 40, 700, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    const char16_t* tips[] = {u"CC", u"CD", u"", u"H"};
    for (int i = 0; i < 4; ++i) {
      auto* page = CreateObject<TAdvPage>(Form);
      page->SetCaption(u"Page" + IntToStr(i));
      page->SetShortCutHint(tips[i]);
      Pager->AddAdvPage(page);
      Pages.push_back(page);
    }
    Pager->SetActivePageIndex(3);
    // A group with one button on the second page.
    auto* tb = CreateObject<TAdvToolBar>(Form);
    Pages[1]->AddAdvToolBar(tb);
    Button = CreateObject<TAdvGlowButton>(Form);
    Button->SetShortCutHint(u"P");
    Button->OnClick = [this](TObject*) { ++Clicks; };
    tb->AddToolBarControl(Button);
    Held.clear();
    Pager->KeyHeld = [this](Integer k) { return Held.count(k) > 0; };
    Pager->FormIsActive = [] { return true; };
  }
  void TearDown() override {
    FreeObject(Form);
    platform::SetBeepHandler(OldBeep);
  }
  void Type(WORD Key) { Pager->Perform(WM_KEYDOWN, Key, 0); }
  bool TipShown(int Page) {
    auto* w = Pages[size_t(Page)]->ShortCutHintWindow();
    return w && w->Visible();
  }
  platform::BeepHandler OldBeep;
  int Beeps = 0, Clicks = 0;
  std::set<Integer> Held;
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
  std::vector<TAdvPage*> Pages;
  TAdvGlowButton* Button = nullptr;
};

TEST_F(KeyTips, TypedTabKeyTipsNarrowDownSelectThePageAndReachItsButtons) {
  Pager->ShowTabShortCutHints();
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
  EXPECT_TRUE(TipShown(0));
  EXPECT_TRUE(TipShown(1));
  EXPECT_FALSE(TipShown(2)) << "a tab without a key tip shows no empty one";
  EXPECT_TRUE(TipShown(3));

  Type('C');  // keeps CC and CD, hides H
  EXPECT_TRUE(TipShown(0));
  EXPECT_TRUE(TipShown(1));
  EXPECT_FALSE(TipShown(3));
  EXPECT_EQ(Beeps, 0);
  Type('D');  // selects the page of CD and shows its buttons' key tips
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  EXPECT_TRUE(Pages[1]->ToolBarShortCutHintsShowing());
  EXPECT_EQ(Beeps, 0);
  // At button level the toolbar takes the typed letter and clicks.
  Button->Perform(WM_KEYDOWN, 'P', 0);
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Pages[1]->ToolBarShortCutHintsShowing());
}

// Escape steps back: from the buttons' key tips to the tabs', and then out
// of key-tip mode, letting go of the mouse, so that the next click does what
// it is aimed at instead of only ending the mode.
TEST_F(KeyTips, EscapeStepsBackToTheTabsKeyTipsAndThenOutOfKeyTipMode) {
  Form->Show();
  Pump();
  Pager->SetFocus();
  Pump();
  Pager->ShowTabShortCutHints();
  Type('C');
  Type('D');
  ASSERT_TRUE(Pages[1]->ToolBarShortCutHintsShowing());
  auto escape = [] {
    HWND focus = GetFocus();
    ASSERT_NE(focus, nullptr);
    SendMessage(focus, WM_KEYDOWN, VK_ESCAPE, 0);
  };
  escape();
  EXPECT_FALSE(Pages[1]->ToolBarShortCutHintsShowing());
  EXPECT_TRUE(Pager->TabShortCutHintShowing()) << "the first Escape goes back to the tabs' key tips";
  escape();
  EXPECT_FALSE(Pager->TabShortCutHintShowing()) << "the second Escape left the tabs' key tips up";
  EXPECT_EQ(GetCapture(), nullptr) << "key-tip mode is over but the mouse is still held";
}

TEST_F(KeyTips, OnACollapsedRibbonATabKeyTipOpensTheFloatingRibbonWithItsButtonsKeyTips) {
  Pager->Collaps();
  Pager->ShowTabShortCutHints();
  Type('C');
  Type('D');
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  ASSERT_TRUE(Pager->IsFloatingRibbonShowing());
  TAdvPage* clone = Pages[1]->SelfClone();
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->ToolBarShortCutHintsShowing());
  Button->Perform(WM_KEYDOWN, 'P', 0);
  EXPECT_EQ(Clicks, 1);
  Pager->HideFloatingRibbon();
  EXPECT_EQ(Button->Parent()->Parent(), Pages[1]);
}

TEST_F(KeyTips, ALetterMatchingNothingBeepsAndEndsTheModeWhenNoKeyTipIsLeft) {
  Pager->ShowTabShortCutHints();
  Type('X');
  EXPECT_EQ(Beeps, 1);
  // The empty key tip of the third tab shows no window, so nothing is left
  // and the mode ends instead of waiting for a key that cannot be typed.
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
  // Number-pad digits and letters of a disabled tab: the tab is not chosen.
  Pages[0]->SetTabEnabled(false);
  Pager->ShowTabShortCutHints();
  EXPECT_FALSE(TipShown(0));
  Type('C');
  Type('C');
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
}

TEST_F(KeyTips, TheApplicationButtonsKeyTipIsTypedLikeATabs) {
  auto* orb = CreateObject<TAdvShapeButton>(Form);
  orb->SetParent(Pager);
  orb->SetShortCutHint(u"L");
  int orbClicks = 0;
  orb->OnClick = [&](TObject*) { ++orbClicks; };
  Pager->ShowTabShortCutHints();
  Type('L');
  EXPECT_EQ(orbClicks, 1);
  EXPECT_EQ(Beeps, 0);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  EXPECT_EQ(Pager->ActivePageIndex(), 3) << "no tab was chosen";
}

TEST_F(KeyTips, EscapeArrowsAndKeysWithoutCharacterLeaveTheMode) {
  for (WORD key : {WORD(VK_ESCAPE), WORD(VK_RIGHT), WORD(VK_F5)}) {
    Pager->ShowTabShortCutHints();
    Type(key);
    EXPECT_FALSE(Pager->TabShortCutHintShowing()) << key;
  }
  // Shift alone types nothing and keeps the mode.
  Pager->ShowTabShortCutHints();
  Type(VK_SHIFT);
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
}

class AltKey : public KeyTips {
protected:
  void SetUp() override {
    KeyTips::SetUp();
    Form->Show();
    Application->ProcessMessages();
    // The pager's clock stands still but where a test moves it; a tick
    // comes only when a test gives one.
    Pager->TickSource = [this] { return Now; };
  }
  void PressAlt(WORD Key = VK_MENU) {
    Held.insert(Key);
    Pager->Perform(CM_DIALOGKEY, Key, 0);
  }
  // Ticks of the 50 ms timer, each 50 ms of the clock after the last.
  void Ticks(int N) {
    for (int i = 0; i < N; ++i) {
      Now += 50;
      Pager->ShortCutTimerTick(nullptr);
    }
  }
  DWORD Now = 0xFFFFF000;  // near the end of the clock's range: it runs over
};

TEST_F(AltKey, AltAloneShowsTheKeyTipsOnReleaseOrAfterBeingHeld700ms) {
  PressAlt();
  ASSERT_TRUE(Pager->ShortCutTimerRunning());
  Ticks(3);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  Held.clear();
  Ticks(1);
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
  EXPECT_FALSE(Pager->ShortCutTimerRunning());
  Pager->HideTabShortCutHints(true);

  PressAlt();
  Ticks(13);  // 650 ms
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  Ticks(1);  // 700 ms, Alt still down
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
}

// How long Alt has been held is the clock's time since it went down, not
// the count of the timer's ticks: a busy machine brings them late, or
// several at once, and neither lengthens nor shortens the 700 ms.
TEST_F(AltKey, AltHeldIsTimedByTheClockNotByTheTimersTicks) {
  struct Case {
    const char* what;
    std::vector<DWORD> ticksAt;  // ms after the press, Alt still down
    bool shown;
  } cases[] = {
      {"one late tick at 700 ms", {700}, true},
      {"two late ticks, at 300 and 900 ms", {300, 900}, true},
      {"twenty ticks in the first 100 ms", std::vector<DWORD>(20, 100), false},
      {"ticks up to 699 ms", {200, 400, 600, 699}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DWORD pressed = Now;
    PressAlt();
    ASSERT_TRUE(Pager->ShortCutTimerRunning());
    for (DWORD at : c.ticksAt) {
      Now = pressed + at;
      Pager->ShortCutTimerTick(nullptr);
    }
    EXPECT_EQ(Pager->TabShortCutHintShowing(), c.shown);
    EXPECT_EQ(Pager->ShortCutTimerRunning(), !c.shown);
    // Let go of Alt and start over.
    Held.clear();
    Pager->ShortCutTimerTick(nullptr);
    Pager->HideTabShortCutHints(true);
    Now += 1000;
  }
}

TEST_F(AltKey, F10ShowsOnlyOnReleaseAndAltWithALetterNever) {
  PressAlt(VK_F10);
  Ticks(30);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  Held.clear();
  Ticks(1);
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
  Pager->HideTabShortCutHints(true);

  PressAlt();
  Pager->Perform(CM_DIALOGCHAR, 'Q', 0);  // Alt used as a modifier
  Held.clear();
  Ticks(2);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  EXPECT_FALSE(Pager->ShortCutTimerRunning());

  // With the ignore flag on, Alt does nothing here.
  Pager->SetIgnoreALT(true);
  PressAlt();
  EXPECT_FALSE(Pager->ShortCutTimerRunning());
}

// A busy program reads Alt pressed, Alt let go and the letters typed next in
// one go, with no tick of the timer between them, and the letters still go
// to the window that had the focus: the release itself brings the key tips,
// and the letters typed ahead reach them.
TEST_F(AltKey, KeyTipsTypedAheadOfTheTimerAfterAltReachTheirPage) {
  PostMessage(Form->Handle(), WM_SYSKEYDOWN, VK_MENU, 0);
  PostMessage(Form->Handle(), WM_SYSKEYUP, VK_MENU, LPARAM(0xC0000001));
  for (WORD k : {WORD('C'), WORD('D')}) {
    PostMessage(Form->Handle(), WM_KEYDOWN, k, 0);
    PostMessage(Form->Handle(), WM_KEYUP, k, LPARAM(0xC0000001));
  }
  kestrane_test::Pump();
  EXPECT_EQ(Pager->ActivePageIndex(), 1) << "CD chose no page";
  EXPECT_TRUE(Pages[1]->ToolBarShortCutHintsShowing());
}

// The keys come through the window system to whatever has the focus. A
// group whose only button is disabled takes the focus itself when its page
// is chosen; the key tips typed then still reach the enabled buttons of the
// other groups.
TEST_F(AltKey, TypedKeyTipsRunTheirButtonWhenAGroupWithNothingEnabledHasTheFocus) {
  auto* first = CreateObject<TAdvToolBar>(Form);
  Pages[1]->AddAdvToolBar(first);
  Pages[1]->MoveToolBar(Pages[1]->IndexOfToolBar(first), 0);
  auto* disabled = CreateObject<TAdvGlowButton>(Form);
  disabled->SetShortCutHint(u"C");
  disabled->SetEnabled(false);
  first->AddToolBarControl(disabled);
  ASSERT_EQ(Pages[1]->FirstToolBar(true), first);
  Pager->SetFocus();
  Pager->ShowTabShortCutHints();
  Type('C');
  Type('D');
  ASSERT_TRUE(Pages[1]->ToolBarShortCutHintsShowing());
  EXPECT_EQ(GetFocus(), first->Handle()) << "the group with nothing enabled holds the focus";
  kestrane_test::KeyPress(Form->Handle(), Qt::Key_P, QStringLiteral("p"));
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Pages[1]->ToolBarShortCutHintsShowing());

  // A disabled button's key tip runs nothing and ends the mode.
  Pager->ShowTabShortCutHints();
  Type('C');
  Type('D');
  kestrane_test::KeyPress(Form->Handle(), Qt::Key_C, QStringLiteral("c"));
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Pages[1]->ToolBarShortCutHintsShowing());
}

// The last drawing window closed takes the focus with it: no window has the
// focus, and Alt still reaches the ribbon's key tips.
TEST_F(AltKey, AltReachesTheKeyTipsWhenNoWindowHasTheFocus) {
  auto* edit = CreateObject<TEdit>(Form);
  edit->SetParent(Form);
  edit->SetFocus();
  ASSERT_EQ(GetFocus(), edit->Handle());
  FreeObject(edit);
  ASSERT_EQ(GetFocus(), nullptr);
  // Alt is down while it is pressed: the key-tip timer's ticks, however many
  // a busy machine lets through while the message is handled, wait for it.
  Held.insert(VK_MENU);
  PostMessage(Form->Handle(), WM_SYSKEYDOWN, VK_MENU, 0);
  kestrane_test::Pump();
  EXPECT_TRUE(Pager->ShortCutTimerRunning()) << "Alt did not reach the ribbon";
  Held.clear();
  PostMessage(Form->Handle(), WM_SYSKEYUP, VK_MENU, LPARAM(0xC0000001));
  kestrane_test::Pump();
  EXPECT_TRUE(Pager->TabShortCutHintShowing()) << "Alt let go brought no key tips";
}

// Alt typed in another window counts there even when it is read after the
// focus has come back to the form (a busy program reads Alt+F4 after the
// window manager has closed the window it was typed in): no key tips here.
TEST_F(AltKey, AltTypedInAnotherWindowStartsNoKeyTipsHere) {
  auto* other = CreateObject<TForm>(nullptr);
  other->SetBounds(100, 100, 200, 100);
  auto* edit = CreateObject<TEdit>(Form);
  edit->SetParent(Form);
  edit->SetFocus();
  ASSERT_EQ(GetFocus(), edit->Handle());
  PostMessage(other->Handle(), WM_SYSKEYDOWN, VK_MENU, 0);
  kestrane_test::Pump();
  EXPECT_FALSE(Pager->ShortCutTimerRunning());
  PostMessage(other->Handle(), WM_SYSKEYUP, VK_MENU, LPARAM(0xC0000001));
  kestrane_test::Pump();
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  FreeObject(other);
}

// A shortcut (a key with Ctrl) runs its command with key-tip mode over, at
// whichever level the mode stood, and so does a modal window a command opens:
// no key tip stays over the window or after it, and the mouse is free.
TEST_F(AltKey, AShortcutOrAModalWindowEndsKeyTipModeAtEveryLevel) {
  ASSERT_EQ(TAdvToolBarPager::MessageHookPager(), Pager);
  Pager->SetFocus();
  Pump();
  struct Level {
    const char* what;
    std::vector<WORD> typed;  // after the tabs' key tips show
  } levels[] = {
      {"the tabs' key tips", {}},
      {"a page's key tips", {'C', 'D'}},
      {"back at the tabs' key tips after Escape", {'C', 'D', VK_ESCAPE}},
  };
  auto anyTipShown = [&] {
    for (int i = 0; i < 4; ++i)
      if (TipShown(i)) return true;
    auto* w = Button->ShortCutHintWindow();
    return w && w->Visible();
  };
  for (const Level& l : levels)
    for (bool modal : {false, true}) {
      SCOPED_TRACE(std::string(l.what) + (modal ? ", a modal window" : ", Ctrl+P"));
      Held.clear();
      Pager->SetActivePageIndex(3);
      Pager->SetFocus();
      Pager->ShowTabShortCutHints();
      // Through the queue, as the window system delivers them.
      for (WORD k : l.typed) {
        PostMessage(Pager->Handle(), WM_KEYDOWN, k, 0);
        PostMessage(Pager->Handle(), WM_KEYUP, k, LPARAM(0xC0000001));
        Pump();
      }
      ASSERT_TRUE(Pager->KeyTipModeOn());
      ASSERT_TRUE(anyTipShown());
      if (modal) {
        EnableWindow(Form->Handle(), false);
        EnableWindow(Form->Handle(), true);
      } else {
        Held = {VK_CONTROL};
        // The button's key tip is P: Ctrl+P must not type it.
        PostMessage(Form->Handle(), WM_KEYDOWN, 'P', 0);
        PostMessage(Form->Handle(), WM_KEYUP, 'P', LPARAM(0xC0000001));
        Pump();
      }
      EXPECT_FALSE(Pager->KeyTipModeOn());
      EXPECT_FALSE(anyTipShown());
      EXPECT_EQ(GetCapture(), nullptr) << "the mouse is still held";
      EXPECT_EQ(Clicks, 0) << "Ctrl+P is no key tip";
    }
  // Alt still held from entering the mode is no shortcut: the letters typed
  // with it reach the key tips.
  Held = {VK_MENU};
  Pager->ShowTabShortCutHints();
  PostMessage(Pager->Handle(), WM_KEYDOWN, 'C', 0);
  PostMessage(Pager->Handle(), WM_KEYDOWN, 'D', 0);
  Pump();
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  EXPECT_TRUE(Pages[1]->ToolBarShortCutHintsShowing());
  Pager->EndKeyTipMode();
}

TEST_F(AltKey, CtrlF1CollapsesAndExpandsOncePerPress) {
  ASSERT_EQ(TAdvToolBarPager::MessageHookPager(), Pager);
  Held = {VK_CONTROL};
  // Through the thread's message hook: the repeated key-down of a held key
  // counts once.
  PostMessage(Form->Handle(), WM_KEYDOWN, VK_F1, 0);
  PostMessage(Form->Handle(), WM_KEYDOWN, VK_F1, 0);
  kestrane_test::Pump();
  EXPECT_FALSE(Pager->Expanded());
  PostMessage(Form->Handle(), WM_KEYUP, VK_F1, 0);
  PostMessage(Form->Handle(), WM_KEYDOWN, VK_F1, 0);
  kestrane_test::Pump();
  EXPECT_TRUE(Pager->Expanded());
  // F1 with Shift too is not the shortcut.
  Held = {VK_CONTROL, VK_SHIFT};
  Pager->HookKeyDown(VK_F1);
  EXPECT_TRUE(Pager->Expanded());
}

TEST_F(KeyTips, AHoveredTabGlowsInAndOutAndAPressFlashes) {
  TAdvPage* page = Pages[1];
  const TRect r = Pager->GetTabRect(1);
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(r.Left + 2, r.Top + 2));
  EXPECT_EQ(Pager->HotPageIndex(), 1);
  ASSERT_TRUE(page->GlowTimerRunning());
  EXPECT_EQ(page->GlowState(), gsHover);
  int ticks = 0;
  while (page->StepHover() <= 100 && ticks < 20) {
    page->TabGlowTimer(nullptr);
    ++ticks;
  }
  EXPECT_EQ(ticks, 6);  // 20 per tick past 100
  EXPECT_EQ(page->StepHover(), 120);
  // The cursor is not on the tab: full glow turns into the fade-out.
  ticks = 0;
  while (page->GlowTimerRunning() && ticks < 20) {
    page->TabGlowTimer(nullptr);
    ++ticks;
  }
  EXPECT_FALSE(page->GlowTimerRunning());
  EXPECT_EQ(page->GlowState(), gsNone);
  EXPECT_EQ(Pager->HotPageIndex(), -1);

  // A press on an inactive tab flashes it.
  const TRect r0 = Pager->GetTabRect(0);
  Pager->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r0.Left + 2, r0.Top + 2));
  Pager->Perform(WM_LBUTTONUP, 0, MAKELPARAM(r0.Left + 2, r0.Top + 2));
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  EXPECT_EQ(Pages[0]->GlowState(), gsPush);
  for (int i = 0; i < 10 && Pages[0]->GlowTimerRunning(); ++i) Pages[0]->TabGlowTimer(nullptr);
  EXPECT_FALSE(Pages[0]->GlowTimerRunning());
  EXPECT_EQ(Pages[0]->StepPush(), 0);
}

TEST_F(KeyTips, ATabShowsItsHintOrItsCutCaption) {
  Pager->SetShowTabHint(true);
  Pages[0]->SetTabHint(u"Start here");
  const TRect r = Pager->GetTabRect(0);
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(r.Left + 2, r.Top + 2));
  THintInfo info;
  info.HintStr = u"old";
  Pager->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintStr, u"Start here");
  // Without a tab hint and with the whole caption shown, the hint stays.
  const TRect r1 = Pager->GetTabRect(1);
  Pager->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(r1.Left + 2, r1.Top + 2));
  info.HintStr = u"old";
  Pager->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintStr, u"old");
  // Tab hints off: no hint.
  Pager->SetShowTabHint(false);
  Pager->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintStr, u"");
}

TEST_F(AltKey, TheWheelOverTheRibbonTurnsThePagesButNotWhenCollapsedOrAnEditHasTheFocus) {
  Pager->SetActivePageIndex(1);
  const TPoint over = Pager->ClientToScreen(Point(200, 40));
  SetCursorPos(over.X, over.Y);
  auto wheel = [&](int delta) { return Form->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(delta))), 0); };
  EXPECT_EQ(wheel(-120), 1);  // towards the user: the next page
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
  EXPECT_EQ(wheel(120), 1);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  // Off the ribbon the wheel is the form's.
  const TPoint below = Form->ClientToScreen(Point(200, Pager->Height() + 30));
  SetCursorPos(below.X, below.Y);
  wheel(-120);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  SetCursorPos(over.X, over.Y);
  // A focused edit box on a group keeps the wheel.
  auto* edit = CreateObject<TEdit>(Form);
  edit->SetParent(Pages[1]->AdvToolBars(0));
  edit->SetFocus();
  Pump();
  wheel(-120);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  Pager->SetFocus();
  Pump();
  // Collapsed: nothing.
  Pager->Collaps();
  wheel(-120);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
}

// ---- The form's window procedure ------------------------------------------------

TEST(PagerFormHook, EachPagerKeepsItsOwnSavedProcedureAndPutsItBackWhenItGoes) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  int original = 0;
  const TWndMethod base = form->WindowProc();
  form->SetWindowProc([&, base](TMessage& M) {
    if (M.Msg == WM_USER + 7) ++original;
    base(M);
  });
  auto* first = CreateObject<TAdvToolBarPager>(form);
  first->SetParent(form);
  ASSERT_TRUE(first->FormHooked());
  // Another component hooks the same form on top of the first pager.
  auto* second = CreateObject<TAdvToolBarPager>(form);
  second->SetParent(form);
  ASSERT_TRUE(second->FormHooked());
  form->Perform(WM_USER + 7, 0, 0);
  EXPECT_EQ(original, 1) << "each message reaches the original procedure once";

  // The first pager goes while the second's hook sits on top: messages
  // still pass through once, and never into the freed pager.
  FreeObject(first);
  form->Perform(WM_USER + 7, 0, 0);
  EXPECT_EQ(original, 2);
  form->Perform(WM_SIZE, 0, 0);

  // The second pager is on top: it puts its saved procedure back.
  FreeObject(second);
  form->Perform(WM_USER + 7, 0, 0);
  EXPECT_EQ(original, 3);
  FreeObject(form);
}

TEST(PagerFormHook, APagerFreedWhileItsFormLivesLeavesTheFormWorking) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(0, 0, 500, 300);
  auto* pager = CreateObject<TAdvToolBarPager>(form);
  pager->SetParent(form);
  pager->AddAdvPage(u"Home");
  form->Show();
  Application->ProcessMessages();
  FreeObject(pager);
  // Wheel, size and destruction messages go through without the pager.
  form->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  form->SetBounds(0, 0, 520, 320);
  Application->ProcessMessages();
  EXPECT_EQ(TAdvToolBarPager::MessageHookPager(), nullptr);
  FreeObject(form);
}

}  // namespace
