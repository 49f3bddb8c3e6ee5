// Key tips of the tabs: what a key types, which tabs get a tip, matching,
// the beep, and the hook on the form that hides them.
#include <gtest/gtest.h>

#include <string>

#include "classlib/Forms.h"
#include "platform/MessageBox.h"
#include "ui/controls/KeyTipKeys.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

TEST(KeyTipKeysTest, DigitsLettersAndNumberPad) {
  struct Case {
    WORD Key;
    Char Expected;
  } Cases[] = {
      {'0', u'0'}, {'9', u'9'}, {'A', u'A'}, {'Z', u'Z'}, {VK_NUMPAD0, u'0'}, {VK_NUMPAD0 + 1, u'1'},
      {VK_NUMPAD9, u'9'}, {VK_SHIFT, 0}, {VK_CONTROL, 0}, {VK_MENU, 0}, {VK_DIVIDE, 0}, {VK_ESCAPE, 0},
  };
  for (const Case& C : Cases) EXPECT_EQ(KeyTipCharOf(C.Key), C.Expected) << C.Key;
}

struct KeyTipFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  int Beeps = 0;
  platform::BeepHandler OldBeep;

  void SetUp() override {
    OldBeep = platform::SetBeepHandler([this](UINT) { ++Beeps; });
    Form = CreateObject<TForm>(nullptr);
    Pager = CreateObject<TAdvOfficePager>(Form);
    Pager->SetParent(Form);
    Pager->SetShowShortCutHints(true);
    const char16_t* Tips[] = {u"A", u"AB", u"1", u"C"};
    for (const char16_t* T : Tips) {
      Pager->AddAdvPage(String(u"Page ") + T);
      Pager->AdvPages(Pager->AdvPageCount() - 1)->SetShortCutHint(T);
    }
    Pager->SetActivePageIndex(3);
  }
  void TearDown() override {
    FreeObject(Form);
    platform::SetBeepHandler(OldBeep);
  }
  void Key(WORD K) { Pager->Perform(WM_KEYDOWN, K, 0); }
};

TEST_F(KeyTipFixture, ACompleteTipActivatesItsTabAtOnce) {
  Pager->ShowTabShortCutHints();
  Key('A');
  EXPECT_EQ(Pager->ActivePageIndex(), 0);  // "A" is complete although "AB" continues it
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  EXPECT_EQ(Beeps, 0);
}

TEST_F(KeyTipFixture, TheNumberPadTypesDigits) {
  Pager->ShowTabShortCutHints();
  Key(VK_NUMPAD0 + 1);
  EXPECT_EQ(Pager->ActivePageIndex(), 2);
  EXPECT_EQ(Beeps, 0);
}

TEST_F(KeyTipFixture, ModifierKeysTypeNothing) {
  Pager->ShowTabShortCutHints();
  Key(VK_SHIFT);
  Key(VK_CONTROL);
  EXPECT_TRUE(Pager->TabShortCutHintShowing());
  EXPECT_TRUE(Pager->AdvPages(0)->ShortCutHintShowing());
  EXPECT_EQ(Pager->TabShortCutChars(), u"");
  EXPECT_EQ(Beeps, 0);
}

TEST_F(KeyTipFixture, AMismatchBeepsAndEndsTheTips) {
  Pager->ShowTabShortCutHints();
  Key('Q');
  EXPECT_EQ(Beeps, 1);
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
}

TEST_F(KeyTipFixture, HiddenAndDisabledTabsGetNoTip) {
  Pager->AdvPages(2)->SetTabEnabled(false);  // tip "1"
  Pager->AdvPages(0)->SetTabVisible(false);  // tip "A"
  Pager->ShowTabShortCutHints();
  EXPECT_FALSE(Pager->AdvPages(0)->ShortCutHintShowing());
  EXPECT_FALSE(Pager->AdvPages(2)->ShortCutHintShowing());
  EXPECT_TRUE(Pager->AdvPages(1)->ShortCutHintShowing());
  Key('1');
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
  EXPECT_EQ(Beeps, 1);
  Pager->ShowTabShortCutHints();
  Key('A');  // only "AB" is left: a prefix, no activation
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
  Key('B');
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
}

TEST_F(KeyTipFixture, AcceleratorsSkipHiddenTabs) {
  Pager->AdvPages(0)->SetCaption(u"&Macros");
  Pager->AdvPages(1)->SetCaption(u"&Main");
  Pager->AdvPages(0)->SetTabVisible(false);
  Form->Show();
  TMessage M{};
  M.Msg = CM_DIALOGCHAR;
  M.WParam = 'M';
  Pager->WindowProc()(M);
  if (Pager->CanFocus()) {
    EXPECT_EQ(M.Result, 1);
    EXPECT_EQ(Pager->ActivePageIndex(), 1);
  }
}

TEST_F(KeyTipFixture, TheHookedFormGetsItsProcedureBackAfterAReparent) {
  int Seen = 0;
  Form->SetWindowProc([&, Own = Form->WindowProc()](TMessage& M) {
    ++Seen;
    Own(M);
  });
  Pager->ShowTabShortCutHints();
  EXPECT_EQ(Pager->HookedForm(), Form);
  TForm* Other = CreateObject<TForm>(nullptr);
  Pager->SetParent(Other);
  Pager->HideTabShortCutHints();
  EXPECT_EQ(Pager->HookedForm(), nullptr);
  // The first form answers through its own procedure again, not the pager's.
  Seen = 0;
  TMessage M{};
  M.Msg = WM_SIZE;
  Form->WindowProc()(M);
  EXPECT_EQ(Seen, 1);
  Pager->ShowTabShortCutHints();
  EXPECT_EQ(Pager->HookedForm(), Other);
  TMessage Size{};
  Size.Msg = WM_SIZE;
  Other->WindowProc()(Size);  // sizing the form hides the tips
  EXPECT_FALSE(Pager->TabShortCutHintShowing());
  EXPECT_EQ(Pager->HookedForm(), nullptr);
  Pager->SetParent(Form);
  FreeObject(Other);
}

// A procedure another component put on top of the pager's while the tips
// showed stays in place when they hide; messages through it still reach the
// form's own procedure, also after the pager is gone.
TEST_F(KeyTipFixture, AProcedureSetOnTopOfThePagersIsKept) {
  int Own = 0, OnTop = 0;
  Form->SetWindowProc([&, Prev = Form->WindowProc()](TMessage& M) {
    ++Own;
    Prev(M);
  });
  Pager->ShowTabShortCutHints();
  Form->SetWindowProc([&, Below = Form->WindowProc()](TMessage& M) {
    ++OnTop;
    Below(M);
  });
  Pager->HideTabShortCutHints();
  TMessage M{};
  M.Msg = WM_NULL;
  Form->WindowProc()(M);
  EXPECT_EQ(OnTop, 1) << "the later procedure is still the form's";
  EXPECT_EQ(Own, 1);
  FreeObject(Pager);
  Pager = nullptr;
  const int onTop = OnTop, own = Own;
  Form->WindowProc()(M);
  EXPECT_EQ(OnTop, onTop + 1);
  EXPECT_EQ(Own, own + 1);
}

// The form's own procedure runs first and may free the pager (closing a
// page frame, say): the hook must not touch the pager after that.
TEST_F(KeyTipFixture, APagerFreedByTheFormsOwnProcedureIsLeftAlone) {
  int Own = 0;
  Form->SetWindowProc([&, Prev = Form->WindowProc()](TMessage& M) {
    if (M.Msg == WM_SIZE) ++Own;
    if (M.Msg == WM_SIZE && Pager) {
      TAdvOfficePager* P = Pager;
      Pager = nullptr;
      FreeObject(P);
    }
    Prev(M);
  });
  Pager->ShowTabShortCutHints();
  ASSERT_NE(Pager->HookedForm(), nullptr);
  Form->Perform(WM_SIZE, 0, 0);
  EXPECT_EQ(Pager, nullptr);
  EXPECT_EQ(Own, 1);
  Form->Perform(WM_SIZE, 0, 0);
  EXPECT_EQ(Own, 2) << "the form keeps its own procedure";
}

TEST_F(KeyTipFixture, ArrowsStepThroughTheTabs) {
  Key(VK_RIGHT);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(Pager->ActivePageIndex(), 3);
}

// Each tip is a window of its own above its tab; windows go as tips go, so
// showing and hiding again and again leaves nothing behind.
TEST_F(KeyTipFixture, TipWindowsSitOnTheirTabsAndDoNotPileUp) {
  Pager->ShowTabShortCutHints();
  ASSERT_EQ(Pager->ShortCutHintWindowCount(), 4);
  TAdvOfficePage* Page = Pager->AdvPages(1);
  TShortCutHintWindow* W = Page->ShortCutHintWindow();
  ASSERT_NE(W, nullptr);
  EXPECT_TRUE(W->Visible());
  EXPECT_EQ(W->Caption(), u"AB");
  const TRect T = Pager->GetTabRect(1);
  const TPoint S = Pager->ClientToScreen(Point(T.Left, T.Top));
  EXPECT_EQ(W->Left(), S.X + (T.Width() - W->Width()) / 2);  // centred over the tab's top edge
  EXPECT_EQ(W->Top(), S.Y - W->Height() / 2);
  Page->HideShortCutHint();
  Page->SetShortCutHintPos(shpBottom);
  Page->ShowShortCutHint();
  EXPECT_EQ(Page->ShortCutHintWindow()->Top(), S.Y + T.Height() - Page->ShortCutHintWindow()->Height() / 2);

  // Typing "A" narrows to A and AB: the others' windows go at once.
  Pager->HideTabShortCutHints();
  EXPECT_EQ(Pager->ShortCutHintWindowCount(), 0);
  Pager->ShowTabShortCutHints();
  Key(VK_SHIFT);
  EXPECT_EQ(Pager->ShortCutHintWindowCount(), 4);
  for (int i = 0; i < 20; ++i) {
    Pager->HideTabShortCutHints();
    Pager->ShowTabShortCutHints();
  }
  EXPECT_EQ(Pager->ShortCutHintWindowCount(), 4);
  const Integer Components = Pager->ComponentCount();
  Pager->HideTabShortCutHints();
  EXPECT_EQ(Pager->ComponentCount(), Components - 4);
  // A page that leaves the pager takes no window with it.
  Pager->ShowTabShortCutHints();
  TAdvOfficePage* Leaving = Pager->AdvPages(2);
  ASSERT_NE(Leaving->ShortCutHintWindow(), nullptr);
  Pager->RemoveAdvPage(Leaving);
  EXPECT_EQ(Leaving->ShortCutHintWindow(), nullptr);
  EXPECT_FALSE(Leaving->ShortCutHintShowing());
  EXPECT_LE(Pager->ShortCutHintWindowCount(), 3);
}

}  // namespace
