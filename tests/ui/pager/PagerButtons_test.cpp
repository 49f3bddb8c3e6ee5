// The buttons of the tab row: which exist, where they sit, their pictures,
// their clicks and menus, close buttons on tabs in both looks, the insert
// button, and buttons that go while their own event runs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classlib/ComponentStreams.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Resources.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

// The rectangle the pager answers for a button that has no place. Its left edge of -1 can be
// tested on its own.
constexpr TRect Absent{-1, -1, -1, -1};

// Compares the stored bytes, not the pixels, so the same image in another encoding counts as
// different. Two empty pictures do not match either, or a button without a picture would pass as
// correct.
bool SamePicture(const TGDIPPicture* A, const TGDIPPicture* B) {
  const TMemoryStream& X = A->Datastream();
  const TMemoryStream& Y = B->Datastream();
  return X.Size() == Y.Size() && X.Size() > 0 && std::memcmp(X.Memory(), Y.Memory(), size_t(X.Size())) == 0;
}

// The form owns the pager, and the pager owns its pages and buttons. Tests therefore free the form
// alone and must not keep those pointers beyond it.
struct ButtonsFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  std::vector<std::string> Log;
  void SetUp() override {
    Form = CreateObject<TForm>(nullptr);
    Pager = CreateObject<TAdvOfficePager>(Form);
    Pager->SetParent(Form);
    Pager->SetBounds(0, 0, 400, 200);
    // A fixed tab width makes the scrolling predictable: two tabs take 200 of the 400 pixels and
    // fit, five would need 500 and do not.
    Pager->TabSettings()->SetWidth(100);
  }
  void TearDown() override {
    FreeObject(Form);
    // Runs after the free so that messages still queued by the test are handled here and do not
    // reach the next test.
    Application->ProcessMessages();
  }
  // Captions continue from the current page count, so AddPages(2) followed by AddPages(3) gives A
  // to E without repeats.
  void AddPages(int N) {
    for (int i = 0; i < N; ++i) Pager->AddAdvPage(String(1, char16_t(u'A' + Pager->AdvPageCount())));
  }
  static TRect BoundsOf(const TControl* C) { return Rect(C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()); }
  // Sends press and release straight to the control at its own point (3, 3), without any hit
  // testing by the parent. The control must be larger than that, and may be gone from its owner's
  // fields once this returns.
  void Click(TControl* C) {
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  }
};

TEST_F(ButtonsFixture, DefaultSettingsShowOnlyBackAndForwardWhenTabsDoNotFit) {
  AddPages(2);
  EXPECT_EQ(Pager->ScrollPrevButton(), nullptr);  // everything fits: no buttons at all
  EXPECT_EQ(Pager->GetScrollButtonsRect(), Absent);
  AddPages(3);
  ASSERT_TRUE(Pager->TabScroller()->Visible());
  ASSERT_NE(Pager->ScrollPrevButton(), nullptr);
  ASSERT_NE(Pager->ScrollNextButton(), nullptr);
  // A button that is switched off may be missing or merely hidden; both are accepted.
  EXPECT_TRUE(Pager->ScrollFirstButton() == nullptr || !Pager->ScrollFirstButton()->Visible());
  EXPECT_TRUE(Pager->ScrollLastButton() == nullptr || !Pager->ScrollLastButton()->Visible());
  EXPECT_EQ(Pager->PageListButton(), nullptr);
  EXPECT_EQ(Pager->CloseButtonGlobal(), nullptr);

  const TRect Block = Pager->GetButtonBlockRect();
  const TRect SB = Pager->GetScrollButtonsRect();
  // Two buttons of 18 plus 8 for margins and gaps: 44 pixels. Back covers 2 to 20 and forward 22
  // to 40, which leaves 4 at the end.
  EXPECT_EQ(SB.Right - SB.Left, 2 * 18 + 8);
  EXPECT_EQ(SB.Left, Block.Left);
  EXPECT_EQ(SB.Bottom, Block.Bottom - 5);
  EXPECT_EQ(SB.Bottom - SB.Top, 18);
  EXPECT_EQ(Pager->GetPrevButtonRect(), Rect(SB.Left + 2, SB.Top, SB.Left + 20, SB.Bottom));
  EXPECT_EQ(Pager->GetNextButtonRect(), Rect(SB.Left + 22, SB.Top, SB.Left + 40, SB.Bottom));
  EXPECT_EQ(BoundsOf(Pager->ScrollPrevButton()), Pager->GetPrevButtonRect());
  EXPECT_EQ(BoundsOf(Pager->ScrollNextButton()), Pager->GetNextButtonRect());

  // At the start only forward can go; the pictures are the 9 x 9 chevrons.
  EXPECT_FALSE(Pager->ScrollPrevButton()->Enabled());
  EXPECT_TRUE(Pager->ScrollNextButton()->Enabled());
  TGDIPPicture* Next = Pager->ScrollNextButton()->Picture();
  // The sizes have to be fetched successfully before Width and Height are compared.
  ASSERT_TRUE(Next->GetImageSizes());
  EXPECT_EQ(Next->Width(), 9);
  EXPECT_EQ(Next->Height(), 9);
  EXPECT_TRUE(SamePicture(Next, Pager->ButtonSettings()->ScrollButtonNextPicture()));
  EXPECT_EQ(Pager->ScrollNextButton()->Hint(), u"Next");
  EXPECT_TRUE(Pager->ScrollNextButton()->RepeatClick());
}

TEST_F(ButtonsFixture, FirstAndLastButtonsLengthenTheBlock) {
  AddPages(5);
  // The rows share one pager, so the second row also checks that the first button gives its place
  // back when it is switched off.
  struct Case {
    bool First, Last;
    Integer Count;
  } Cases[] = {{true, false, 3}, {false, true, 3}, {true, true, 4}};
  for (const Case& C : Cases) {
    Pager->ButtonSettings()->SetFirstButton(C.First);
    Pager->ButtonSettings()->SetLastButton(C.Last);
    const TRect SB = Pager->GetScrollButtonsRect();
    // The extra 8 pixels do not grow with the number of buttons: three give 62, four give 80.
    EXPECT_EQ(SB.Right - SB.Left, C.Count * 18 + 8);
    const TRect First = Pager->GetFirstButtonRect(), Prev = Pager->GetPrevButtonRect();
    if (C.First) {
      // The block starts with a margin of 3 when the first button leads it, but 2 when the back
      // button does.
      EXPECT_EQ(First.Left, SB.Left + 3);
      EXPECT_EQ(Prev.Left, First.Right + 2);
      ASSERT_NE(Pager->ScrollFirstButton(), nullptr);
      EXPECT_TRUE(Pager->ScrollFirstButton()->Visible());
    } else {
      EXPECT_EQ(First, Absent);
      EXPECT_EQ(Prev.Left, SB.Left + 2);
    }
    const TRect Last = Pager->GetLastButtonRect();
    if (C.Last)
      EXPECT_EQ(Last.Left, Pager->GetNextButtonRect().Right + 2);
    else
      EXPECT_EQ(Last, Absent);
  }
}

TEST_F(ButtonsFixture, ListAndCloseButtonsFollowTheScrollButtons) {
  AddPages(5);
  TPageButtonSettings* BS = Pager->ButtonSettings();
  BS->SetPageListButton(true);
  BS->SetCloseButton(true);
  const TRect Next = Pager->GetNextButtonRect();
  const TRect List = Pager->GetPageListButtonRect();
  // The gap is 3 before the list button and 2 between list and close. With forward ending at x,
  // the list covers x + 3 to x + 21 and the close button x + 23 to x + 41.
  EXPECT_EQ(List, Rect(Next.Right + 3, Next.Top, Next.Right + 21, Next.Bottom));
  // Index -1 asks for the pager's single close button; indexes from 0 ask for the one on that tab.
  EXPECT_EQ(Pager->GetCloseButtonRect(-1), Rect(List.Right + 2, List.Top, List.Right + 20, List.Bottom));
  ASSERT_NE(Pager->PageListButton(), nullptr);
  ASSERT_NE(Pager->CloseButtonGlobal(), nullptr);
  EXPECT_EQ(BoundsOf(Pager->CloseButtonGlobal()), Pager->GetCloseButtonRect(-1));
  EXPECT_EQ(Pager->CloseButtonGlobal()->Hint(), u"Close");

  // Closed pages get their button between the scroll and the list buttons.
  BS->SetClosedListButton(true);
  EXPECT_EQ(Pager->GetClosedListButtonRect(), Absent);  // the list is empty
  ASSERT_NE(Pager->ClosedListButton(), nullptr);
  EXPECT_FALSE(Pager->ClosedListButton()->Visible()) << Pager->ClosedPageList()->Count();
  Pager->SetActivePageIndex(4);
  // Without a sender, ClosePage closes the active page, here the fifth. The page is hidden and
  // listed, not freed, so it can be opened again.
  Pager->ClosePage(nullptr);
  ASSERT_EQ(Pager->ClosedPageList()->Count(), 1);
  const TRect Closed = Pager->GetClosedListButtonRect();
  // The closed list button takes the place the page list button had, which moves the latter on by
  // 21 pixels: 18 for the button and 3 for the gap.
  EXPECT_EQ(Closed.Left, Pager->GetNextButtonRect().Right + 3);
  EXPECT_EQ(Pager->GetPageListButtonRect().Left, Closed.Right + 3);
  EXPECT_TRUE(Pager->ClosedListButton()->Visible());
  EXPECT_EQ(BoundsOf(Pager->ClosedListButton()), Closed);

  // Without scrolling the buttons start at the block's start.
  Pager->SetBounds(0, 0, 1200, 200);
  Pager->UpdateTabScroller();
  ASSERT_FALSE(Pager->TabScroller()->Visible());
  EXPECT_EQ(Pager->ScrollPrevButton(), nullptr);
  EXPECT_EQ(Pager->GetClosedListButtonRect().Left, Pager->GetButtonBlockRect().Left + 3);
}

TEST_F(ButtonsFixture, SideTabsUseUpAndDownPicturesUnlessReplaced) {
  Pager->SetBounds(0, 0, 400, 300);
  Pager->SetTabPosition(tpLeft);
  AddPages(5);
  ASSERT_TRUE(Pager->TabScroller()->Visible());
  TPageButtonSettings* BS = Pager->ButtonSettings();
  EXPECT_TRUE(SamePicture(Pager->ScrollNextButton()->Picture(), BS->ScrollButtonDownPicture()));
  EXPECT_TRUE(SamePicture(Pager->ScrollPrevButton()->Picture(), BS->ScrollButtonUpPicture()));
  // Along the column: back below the block start, forward 2 below back.
  const TRect SB = Pager->GetScrollButtonsRect();
  // The same 44 pixels as in a row, now measured down the column. The leading margin is 3 here,
  // where the row uses 2.
  EXPECT_EQ(SB.Bottom - SB.Top, 2 * 18 + 8);
  EXPECT_EQ(Pager->GetPrevButtonRect().Top, SB.Top + 3);
  EXPECT_EQ(Pager->GetNextButtonRect().Top, Pager->GetPrevButtonRect().Bottom + 2);

  TGDIPPicture Cross;
  Cross.LoadFromResourceName(HInstance, u"KSAOCLOSE");
  EXPECT_FALSE(BS->NextPictureChanged());
  // A picture set by the user wins over the built-in choice between next and down. The replacement
  // works button by button, so back keeps its up picture.
  BS->SetScrollButtonNextPicture(&Cross);
  EXPECT_TRUE(BS->NextPictureChanged());
  EXPECT_FALSE(BS->PrevPictureChanged());
  EXPECT_TRUE(SamePicture(Pager->ScrollNextButton()->Picture(), &Cross));
  EXPECT_TRUE(SamePicture(Pager->ScrollPrevButton()->Picture(), BS->ScrollButtonUpPicture()));
}

TEST_F(ButtonsFixture, ScrollClicksFireTheirEventsBeforeOrAfterScrolling) {
  AddPages(5);
  TPageButtonSettings* BS = Pager->ButtonSettings();
  BS->SetFirstButton(true);
  BS->SetLastButton(true);
  // The handler notes the position at the moment it runs, which is what tells an event fired
  // before scrolling from one fired after it.
  auto Note = [this](const char* What) {
    return [this, What](TObject*) { Log.push_back(std::string(What) + " " + std::to_string(Pager->TabScroller()->Position())); };
  };
  Pager->OnFirstClick = Note("first");
  Pager->OnLastClick = Note("last");
  Pager->OnPrevClick = Note("prev");
  Pager->OnNextClick = Note("next");
  const Integer Max = Pager->TabScroller()->Max();
  // With a Max of 1 the first step would already reach the end, and the last button's event would
  // see 1 both before and after scrolling.
  ASSERT_GE(Max, 2);
  // The path runs 0, 1, Max, Max - 1, 0. Next and prev report the position they arrive at; last
  // and first report the one they are about to leave.
  Pager->NextButtonClick(Pager->ScrollNextButton());   // after scrolling: 1
  Pager->LastButtonClick(Pager->ScrollLastButton());   // before scrolling: 1
  Pager->PrevButtonClick(Pager->ScrollPrevButton());   // after: Max - 1
  Pager->FirstButtonClick(Pager->ScrollFirstButton()); // before: Max - 1
  const std::vector<std::string> Want{"next 1", "last 1", "prev " + std::to_string(Max - 1),
                                      "first " + std::to_string(Max - 1)};
  EXPECT_EQ(Log, Want);
  EXPECT_EQ(Pager->TabScroller()->Position(), 0);
  EXPECT_FALSE(Pager->ScrollFirstButton()->Enabled());
  EXPECT_TRUE(Pager->ScrollLastButton()->Enabled());
}

TEST_F(ButtonsFixture, ScrollButtonGoingInsideItsOwnClickIsFreedAfterwards) {
  AddPages(5);
  TAdvGlowButton* Next = Pager->ScrollNextButton();
  ASSERT_NE(Next, nullptr);
  // The handler removes pages until everything fits: the scroll buttons go.
  Pager->OnNextClick = [this](TObject*) {
    while (Pager->AdvPageCount() > 1) FreeObject(Pager->AdvPages(Pager->AdvPageCount() - 1));
  };
  // Taken before the click, while the pages and both scroll buttons are still among the pager's
  // components.
  const Integer Before = Pager->ComponentCount();
  // The button is still inside its own click when the handler makes it superfluous. Freeing it at
  // that moment would destroy the object whose method is running, so the pager clears its pointer
  // first and the object goes later.
  Click(Next);
  EXPECT_EQ(Pager->ScrollNextButton(), nullptr);  // forgotten at once
  EXPECT_EQ(Pager->ScrollPrevButton(), nullptr);
  // The postponed free happens while messages are processed; without this call the buttons would
  // still be found below.
  Application->ProcessMessages();
  EXPECT_LT(Pager->ComponentCount(), Before);
  // The smaller count alone proves little, since the removed pages lower it too. This loop checks
  // that no button object is left.
  for (Integer i = 0; i < Pager->ComponentCount(); ++i)
    EXPECT_EQ(dynamic_cast<TAdvGlowButton*>(Pager->Components(i)), nullptr);
}

TEST_F(ButtonsFixture, CloseButtonOnTabPlacementBySideAndEnd) {
  AddPages(2);
  Pager->ButtonSettings()->SetCloseButton(true);
  Pager->SetCloseOnTab(true);
  Pager->SetActivePageIndex(0);
  struct Case {
    TTabPosition Pos;
    bool Rotate;
    TCloseOnTabPos End;
  } Cases[] = {
      {tpTop, true, cpRight},   {tpTop, true, cpLeft},     {tpBottom, true, cpRight}, {tpLeft, true, cpRight},
      {tpLeft, true, cpLeft},   {tpRight, true, cpRight},  {tpRight, true, cpLeft},   {tpLeft, false, cpRight},
      {tpLeft, false, cpLeft},  {tpRight, false, cpRight}, {tpRight, false, cpLeft},
  };
  Pager->SetBounds(0, 0, 400, 400);
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << int(C.Pos) << " rotate " << C.Rotate << " end " << int(C.End));
    Pager->SetTabPosition(C.Pos);
    Pager->SetRotateTabLeftRight(C.Rotate);
    Pager->SetCloseOnTabPosition(C.End);
    const TRect T = Pager->GetTabRect(0);
    // The switch below needs to get just the left and top right; the other corner is overwritten
    // with left + 18 and top + 18 afterwards, which is why zeros appear there.
    TRect Want;
    const bool L = C.End == cpLeft;
    switch (C.Pos) {
      // For a tab from 0 to 100, cpRight covers 78 to 96 and cpLeft 4 to 22, so either end keeps 4
      // pixels free. Across the tab, the button stays 5 pixels from the edge that faces the page.
      case tpTop: Want = Rect(L ? T.Left + 4 : T.Right - 22, T.Bottom - 23, 0, T.Bottom - 5); break;
      case tpBottom: Want = Rect(L ? T.Left + 4 : T.Right - 22, T.Top + 5, 0, T.Top + 23); break;
      case tpLeft:
        // On rotated left tabs cpLeft means the bottom end, on rotated right tabs the top end.
        // Unrotated tabs keep left and right as they are and centre the button in the height: a
        // tab 28 high puts it 5 below the top.
        Want = C.Rotate ? Rect(T.Right - 23, L ? T.Bottom - 22 : T.Top + 4, T.Right - 5, 0)
                        : Rect(L ? T.Left + 4 : T.Right - 23, T.Top + (T.Height() - 18) / 2, 0, 0);
        break;
      case tpRight:
        // The unrotated right side has its own margins: 5 at the left end, and a left edge 21
        // before the tab's right end, which leaves 3 free.
        Want = C.Rotate ? Rect(T.Left + 5, L ? T.Top + 4 : T.Bottom - 22, T.Left + 23, 0)
                        : Rect(L ? T.Left + 5 : T.Right - 21, T.Top + (T.Height() - 18) / 2, 0, 0);
        break;
    }
    Want.Right = Want.Left + 18;
    Want.Bottom = Want.Top + 18;
    EXPECT_EQ(Pager->GetCloseButtonRect(0), Want);
    ASSERT_NE(Pager->AdvPages(0)->CloseButton(), nullptr);
    EXPECT_EQ(BoundsOf(Pager->AdvPages(0)->CloseButton()), Want);
  }
  // A tab that is not the active one shows none and answers the single button's place.
  EXPECT_EQ(Pager->GetCloseButtonRect(1), Pager->GetCloseButtonRect(-1));
  // From here on the inactive tab has a button and a place of its own instead of the shared
  // answer.
  Pager->SetShowCloseOnNonSelectedTabs(true);
  EXPECT_NE(Pager->GetCloseButtonRect(1), Pager->GetCloseButtonRect(-1));
  ASSERT_NE(Pager->AdvPages(1)->CloseButton(), nullptr);
  EXPECT_TRUE(Pager->AdvPages(1)->CloseButton()->Visible());
}

TEST_F(ButtonsFixture, ChromeLookReplacesEveryGlowCloseButtonByADrawnOne) {
  AddPages(3);
  Pager->ButtonSettings()->SetCloseButton(true);
  Pager->SetCloseOnTab(true);
  Pager->SetShowCloseOnNonSelectedTabs(true);
  // The glow buttons must exist before the switch; otherwise the zero counted below would prove
  // nothing.
  for (Integer i = 0; i < 3; ++i) ASSERT_NE(Pager->AdvPages(i)->CloseButton(), nullptr);
  Pager->ButtonSettings()->SetCloseButtonLook(cblChrome);
  // Replaced buttons may be freed only when messages are processed, so the components are counted
  // after this.
  Application->ProcessMessages();
  Integer Glow = 0, Drawn = 0;
  for (Integer i = 0; i < Pager->ComponentCount(); ++i) {
    // The single close button made before CloseOnTab stays, at width 0.
    Glow += dynamic_cast<TAdvGlowButton*>(Pager->Components(i)) != nullptr &&
            Pager->Components(i) != Pager->CloseButtonGlobal();
    Drawn += dynamic_cast<TAdvPagerButton*>(Pager->Components(i)) != nullptr;
  }
  EXPECT_EQ(Glow, 0);
  EXPECT_EQ(Drawn, 3);
  ASSERT_NE(Pager->CloseButtonGlobal(), nullptr);
  EXPECT_EQ(Pager->CloseButtonGlobal()->Width(), 0);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(Pager->AdvPages(i)->CloseButton(), nullptr);
    ASSERT_NE(Pager->AdvPages(i)->CloseButtonChrome(), nullptr);
    EXPECT_EQ(BoundsOf(Pager->AdvPages(i)->CloseButtonChrome()), Pager->GetCloseButtonRect(i));
  }
  // The drawn button closes its own page, not the active one.
  Pager->SetActivePageIndex(0);
  TAdvPagerButton* B = Pager->AdvPages(2)->CloseButtonChrome();
  // The mouse is made to enter first, as it would before a real click.
  B->Perform(CM_MOUSEENTER, 0, 0);
  Click(B);
  EXPECT_FALSE(Pager->AdvPages(2)->TabVisible());
  EXPECT_TRUE(Pager->AdvPages(0)->TabVisible());
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
}

TEST_F(ButtonsFixture, DrawnCloseButtonPaintsItsStates) {
  AddPages(1);
  auto* B = CreateObject<TAdvPagerButton>(Pager);
  B->SetParent(Pager);
  B->SetBounds(0, 0, 18, 18);
  // Each picture starts from a white ground, because the button in its normal state leaves the
  // area around the cross unpainted, and the pixel checks below rely on seeing that white.
  auto Paint = [B](TBitmap& Bmp) {
    Bmp.SetSize(18, 18);
    Bmp.Canvas()->Brush()->SetColor(clWhite);
    Bmp.Canvas()->FillRect(Rect(0, 0, 18, 18));
    B->PaintOn(Bmp.Canvas());
  };
  TBitmap Normal, Hot, Down;
  Paint(Normal);
  B->Perform(CM_MOUSEENTER, 0, 0);
  Paint(Hot);
  B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  Paint(Down);
  B->Perform(WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
  // Between the arms of the cross, left of centre: white, then the hot and the pressed circle.
  EXPECT_EQ(Normal.Canvas()->Pixels(4, 9), clWhite);
  // TColor keeps red in the low byte, so this is a red of 0xC0 with green and blue at 0x35; the
  // pressed colour below is a much darker red.
  EXPECT_EQ(Hot.Canvas()->Pixels(4, 9), TColor(0x003535C0));
  EXPECT_EQ(Down.Canvas()->Pixels(4, 9), TColor(0x00201E43));
  // The cross's centre is light grey over white normally and lighter over the circle.
  const TColor Centre = Normal.Canvas()->Pixels(9, 8);
  EXPECT_NE(Centre, clWhite);
  // Equal red and green are taken as the sign of a grey. The exact shade is left open, since the
  // cross is blended with the white under it.
  EXPECT_EQ(GetRValue(Centre), GetGValue(Centre));
}

TEST_F(ButtonsFixture, InsertButtonAddsANumberedActivePage) {
  Pager->ButtonSettings()->SetShowInsertButton(true);
  TAdvOfficePage* Inserted = nullptr;
  Pager->OnInsertPage = [&](TObject*, TAdvOfficePage* Page) { Inserted = Page; };
  // An empty pager: the button stands at the start of the layout area.
  const TRect Layout = Pager->GetTabLayoutRect();
  // The button is 24 wide and keeps 5 pixels above and 8 below. With a tab present the same
  // margins apply to that tab.
  EXPECT_EQ(Pager->GetInsertButtonRect(), Rect(Layout.Left, Layout.Top + 5, Layout.Left + 24, Layout.Bottom - 8));
  Pager->InsertNewPage();
  ASSERT_EQ(Pager->AdvPageCount(), 1);
  // The number in the caption is the page count before the insertion, so the first page gets 0 and
  // the next one 1.
  EXPECT_EQ(Pager->AdvPages(0)->Caption(), u"AdvOfficePage0");
  EXPECT_EQ(Inserted, Pager->AdvPages(0));
  EXPECT_EQ(Pager->ActivePageIndex(), 0);

  // Behind the last tab; a press and release on it inserts another page.
  const TRect T = Pager->GetTabRect(0);
  const TRect R = Pager->GetInsertButtonRect();
  EXPECT_EQ(R, Rect(T.Right, T.Top + 5, T.Right + 24, T.Bottom - 8));
  const LPARAM At = MAKELPARAM(R.Left + 3, R.Top + 3);
  // The move comes first because it makes the button hot; press and release then use the same
  // point. The page is inserted by the release, not by the press.
  Pager->Perform(WM_MOUSEMOVE, 0, At);
  EXPECT_TRUE(Pager->InsertButtonHot());
  Pager->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At);
  EXPECT_TRUE(Pager->InsertButtonDown());
  Pager->Perform(WM_LBUTTONUP, 0, At);
  EXPECT_FALSE(Pager->InsertButtonDown());
  ASSERT_EQ(Pager->AdvPageCount(), 2);
  EXPECT_EQ(Pager->AdvPages(1)->Caption(), u"AdvOfficePage1");
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  // A release elsewhere inserts nothing.
  const TRect R2 = Pager->GetInsertButtonRect();
  Pager->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(R2.Left + 3, R2.Top + 3));
  // The point lies far from the button, so the press is given up and the page count stays at 2.
  Pager->Perform(WM_LBUTTONUP, 0, MAKELPARAM(390, 150));
  EXPECT_EQ(Pager->AdvPageCount(), 2);
}

TEST_F(ButtonsFixture, InsertButtonPlacesOnEachSide) {
  Pager->SetBounds(0, 0, 400, 400);
  AddPages(1);
  Pager->ButtonSettings()->SetShowInsertButton(true);
  // Along the tabs the button takes 24 pixels behind the last one. Across them it keeps 8 pixels
  // free on the side facing the page and 5 on the outer side, which is why the two margins swap
  // between top and bottom.
  struct Case {
    TTabPosition Pos;
    bool Rotate;
  } Cases[] = {{tpTop, true}, {tpBottom, true}, {tpLeft, true}, {tpLeft, false}, {tpRight, true}, {tpRight, false}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << int(C.Pos) << " rotate " << C.Rotate);
    Pager->SetTabPosition(C.Pos);
    Pager->SetRotateTabLeftRight(C.Rotate);
    const TRect T = Pager->GetTabRect(0);
    TRect Want;
    switch (C.Pos) {
      case tpTop: Want = Rect(T.Right, T.Top + 5, T.Right + 24, T.Bottom - 8); break;
      case tpBottom: Want = Rect(T.Right, T.Top + 8, T.Right + 24, T.Bottom - 5); break;
      case tpLeft:
        // Rotated tabs let the button span the tab's width less 5 and 8. Unrotated tabs can be
        // much wider, so the button is held to 19 pixels, from 27 to 8 before the edge that faces
        // the page.
        Want = C.Rotate ? Rect(T.Left + 5, T.Bottom, T.Right - 8, T.Bottom + 24)
                        : Rect(T.Right - 27, T.Bottom, T.Right - 8, T.Bottom + 24);
        break;
      case tpRight:
        Want = C.Rotate ? Rect(T.Left + 8, T.Bottom, T.Right - 5, T.Bottom + 24)
                        : Rect(T.Left + 8, T.Bottom, T.Left + 27, T.Bottom + 24);
        break;
    }
    EXPECT_EQ(Pager->GetInsertButtonRect(), Want);
  }
}

TEST_F(ButtonsFixture, PageListMenuListsVisibleTabsAndActivates) {
  AddPages(3);
  // Hiding the middle page makes menu positions and page indexes differ: item 1 stands for page 2.
  // An item must therefore remember its page and not rely on its position.
  Pager->AdvPages(1)->SetTabVisible(false);
  Pager->ButtonSettings()->SetPageListButton(true);
  auto* Menu = CreateObject<TPopupMenu>(Form);
  Pager->SetPageListMenu(Menu);
  TPoint At{-1, -1};
  Pager->OnPageListClick = [&](TObject*, Integer X, Integer Y) { At = Point(X, Y); };
  Pager->SetActivePageIndex(2);
  ASSERT_NE(Pager->PageListButton(), nullptr);
  Pager->PageListButtonClick(Pager->PageListButton());
  ASSERT_EQ(Menu->Items()->Count(), 2);
  EXPECT_EQ(Menu->Items()->Items(0)->Caption(), u"A");
  EXPECT_EQ(Menu->Items()->Items(1)->Caption(), u"C");
  EXPECT_FALSE(Menu->Items()->Items(0)->Checked());
  EXPECT_TRUE(Menu->Items()->Items(1)->Checked());
  EXPECT_TRUE(Menu->Items()->Items(1)->RadioItem());
  const TRect R = Pager->GetPageListButtonRect();
  // The handler gets screen coordinates, the lower left corner of the button, so a menu shown
  // there hangs directly below it.
  EXPECT_EQ(At, Pager->ClientToScreen(Point(R.Left, R.Bottom)));
  Menu->Items()->Items(0)->Click();
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  // A menu freed elsewhere is forgotten.
  FreeObject(Menu);
  EXPECT_EQ(Pager->PageListMenu(), nullptr);
}

TEST_F(ButtonsFixture, ClosedPagesMenuReopensAPage) {
  AddPages(3);
  Pager->ButtonSettings()->SetClosedListButton(true);
  Pager->SetActivePageIndex(1);
  Pager->ClosePage(nullptr);
  // The active page is chosen again before the second close, because ClosePage(nullptr) acts on
  // whichever page is active at that time.
  Pager->SetActivePageIndex(2);
  Pager->ClosePage(nullptr);
  ASSERT_EQ(Pager->ClosedPageList()->Count(), 2);
  ASSERT_NE(Pager->ClosedListButton(), nullptr);
  EXPECT_TRUE(Pager->ClosedListButton()->Visible());
  EXPECT_EQ(Pager->ClosedListButton()->Hint(), u"Closed Pages");
  bool Asked = false;
  Pager->OnClosedListClick = [&](TObject*, Integer, Integer) { Asked = true; };
  Pager->ClosedListButtonClick(Pager->ClosedListButton());
  EXPECT_TRUE(Asked);
  // No menu was assigned, so the pager builds one of its own, with the closed pages in the order
  // B, C.
  TPopupMenu* Menu = Pager->InternalClosedListMenu();
  ASSERT_NE(Menu, nullptr);
  ASSERT_EQ(Menu->Items()->Count(), 2);
  EXPECT_EQ(Menu->Items()->Items(0)->Caption(), u"B");
  EXPECT_EQ(Menu->Items()->Items(1)->Caption(), u"C");
  // Opening C takes it off the closed list and leaves B there, which OpenAllClosedPages then
  // brings back.
  Menu->Items()->Items(1)->Click();
  EXPECT_TRUE(Pager->AdvPages(2)->TabVisible());
  EXPECT_EQ(Pager->ClosedPageList()->Count(), 1);
  Pager->OpenAllClosedPages();
  EXPECT_FALSE(Pager->ClosedListButton()->Visible());  // nothing left to list
}

TEST_F(ButtonsFixture, SettingsCopyAndRefuseOtherObjects) {
  TPageButtonSettings A, B;
  A.SetFirstButton(true);
  A.SetCloseButtonLook(cblChrome);
  A.SetButtonSize(22);
  A.InsertButtonHint = u"New";
  A.ClosedListButtonHint = u"Gone";
  TGDIPPicture Cross;
  Cross.LoadFromResourceName(HInstance, u"KSAOCLOSE");
  A.SetScrollButtonFirstPicture(&Cross);
  EXPECT_TRUE(A.FirstPictureChanged());
  Integer Changes = 0;
  B.OnChange = [&](TObject*) { ++Changes; };
  B.Assign(&A);
  EXPECT_TRUE(B.FirstButton());
  EXPECT_EQ(B.CloseButtonLook(), cblChrome);
  EXPECT_EQ(B.ButtonSize(), 22);
  EXPECT_EQ(B.InsertButtonHint, u"New");
  EXPECT_EQ(B.ClosedListButtonHint, u"Gone");
  EXPECT_TRUE(SamePicture(B.ScrollButtonFirstPicture(), &Cross));
  // The exact number is left open, as the copy may report several times on its way; what counts is
  // that the owner hears of it.
  EXPECT_GT(Changes, 0);
  TPagerTabSettings Other;
  // An object of another class raises instead of being skipped without a word.
  EXPECT_THROW(B.Assign(&Other), Exception);
}

TEST_F(ButtonsFixture, SingleCloseButtonFollowsTheActivePage) {
  AddPages(2);
  Pager->ButtonSettings()->SetCloseButton(true);
  ASSERT_NE(Pager->CloseButtonGlobal(), nullptr);
  EXPECT_TRUE(Pager->CloseButtonGlobal()->Enabled());
  Pager->AdvPages(0)->SetShowClose(false);
  // Going to the other page and back makes the pager take up the changed ShowClose of page 0.
  Pager->SetActivePageIndex(1);
  Pager->SetActivePageIndex(0);
  EXPECT_FALSE(Pager->IsCloseEnabled());
  // Switching the close button off inside its own click is safe.
  Pager->SetActivePageIndex(1);
  EXPECT_TRUE(Pager->CloseButtonGlobal()->Enabled());
  // The handler removes the very button whose click is running. It leaves the bool parameter
  // alone, so the page is still closed afterwards.
  Pager->OnClosePage = [this](TObject*, Integer, bool&) { Pager->ButtonSettings()->SetCloseButton(false); };
  TAdvGlowButton* B = Pager->CloseButtonGlobal();
  B->Perform(CM_MOUSEENTER, 0, 0);
  Click(B);
  // The pager forgets the button at once; the object itself can be released when the messages are
  // processed below.
  EXPECT_EQ(Pager->CloseButtonGlobal(), nullptr);
  EXPECT_FALSE(Pager->AdvPages(1)->TabVisible());
  Application->ProcessMessages();
}

}  // namespace

namespace {

TEST_F(ButtonsFixture, ReplacedScrollPictureFlagsAreStoredWithThePager) {
  TGDIPPicture Cross;
  Cross.LoadFromResourceName(HInstance, u"KSAOCLOSE");
  Pager->ButtonSettings()->SetScrollButtonPrevPicture(&Cross);
  Pager->SetName(u"Pager1");
  TMemoryStream Binary, Text;
  WriteComponent(&Binary, Pager);
  // Writing leaves the stream at its end, so it must be rewound before it is converted, and again
  // before it is read back further down.
  Binary.SetPosition(0);
  ObjectBinaryToText(&Binary, &Text);
  // The text stream is not a terminated string, so its size has to be given.
  const std::string S(static_cast<const char*>(Text.Memory()), size_t(Text.Size()));
  EXPECT_NE(S.find("NextPictureChanged = (False)"), std::string::npos) << S;
  EXPECT_NE(S.find("PrevPictureChanged = (True)"), std::string::npos);
  // Reading them back sets the flags.
  auto* Other = CreateObject<TAdvOfficePager>(Form);
  Binary.SetPosition(0);
  ReadComponent(&Binary, Other);
  EXPECT_TRUE(Other->ButtonSettings()->PrevPictureChanged());
  EXPECT_FALSE(Other->ButtonSettings()->NextPictureChanged());
}

}  // namespace

namespace {

TEST_F(ButtonsFixture, ButtonAreaBorderAndInsertButtonArePainted) {
  AddPages(5);
  ASSERT_TRUE(Pager->TabScroller()->Visible());
  // Each call paints into a new bitmap, so a picture from before a settings change can be compared
  // with one from after it.
  auto Paint = [this]() {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(Pager->Width(), Pager->Height());
    Pager->PaintTabRow(B->Canvas());
    return B;
  };
  const TRect Block = Pager->GetButtonBlockRect();
  const TColor Border = Pager->CurrentStyler()->PageAppearance()->BorderColor();
  // Half way down the left edge the pixel belongs to the border alone, away from the block's
  // corners.
  const Integer MidY = (Block.Top + Block.Bottom) / 2;
  EXPECT_EQ(Paint()->Canvas()->Pixels(Block.Left, MidY), Border);
  Pager->TabSettings()->SetButtonBorder(false);
  EXPECT_NE(Paint()->Canvas()->Pixels(Block.Left, MidY), Border);

  // The insert button's plus sign stands out of the row background.
  Pager->ButtonSettings()->SetShowInsertButton(true);
  const TRect R = Pager->GetInsertButtonRect();
  ASSERT_NE(R.Left, -1);
  // One pixel past the middle falls on the plus sign: for a width of 24 that is 13 from the left.
  // The place is taken while the button is shown, because it has none once it is switched off.
  const Integer CX = R.Left + (R.Right - R.Left) / 2 + 1, CY = R.Top + (R.Bottom - R.Top) / 2 + 1;
  auto With = Paint();
  // The same pixel is compared with and without the button, so the check needs no knowledge of the
  // colours used.
  Pager->ButtonSettings()->SetShowInsertButton(false);
  auto Without = Paint();
  EXPECT_NE(With->Canvas()->Pixels(CX, CY), Without->Canvas()->Pixels(CX, CY));
}

}  // namespace
