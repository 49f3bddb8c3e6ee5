// Other controls docked into the pager as pages of their own.
#include <gtest/gtest.h>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

struct DockingFixture : ::testing::Test {
  TForm* Form = nullptr;
  TAdvOfficePager* Pager = nullptr;
  TPanel* Other = nullptr;  // another dock site
  void SetUp() override {
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(100, 100, 700, 400);
    Pager = CreateObject<TAdvOfficePager>(Form);
    Pager->SetParent(Form);
    Pager->SetBounds(0, 0, 500, 300);
    Pager->SetDockSite(true);
    Pager->AddAdvPage(String(u"Start"));
    Pager->SetActivePageIndex(0);
    Other = CreateObject<TPanel>(Form);
    Other->SetParent(Form);
    Other->SetBounds(520, 0, 150, 300);
    Other->SetDockSite(true);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    FreeObject(Form);
    Application->ProcessMessages();
  }
  // What the drag machinery does on a drop over the pager.
  void DockIntoPager(TControl* C) {
    ASSERT_TRUE(C->ManualDock(Pager));
    TDragDockObject Drop;
    Drop.SetControl(C);
    Pager->DockDrop(&Drop, 10, 10);
  }
};

TEST_F(DockingFixture, ADockedControlGetsAPageAndTakesItAwayAgain) {
  auto* Tool = CreateObject<TForm>(Form);
  Tool->SetCaption(u"Tool path");
  Tool->SetBounds(0, 0, 120, 80);
  Tool->SetVisible(true);
  DockIntoPager(Tool);
  ASSERT_EQ(Pager->AdvPageCount(), 2);
  TAdvOfficePage* Page = Pager->AdvPages(1);
  EXPECT_EQ(Page->Caption(), u"Tool path");
  EXPECT_EQ(Tool->Parent(), Page);
  EXPECT_EQ(Tool->HostDockSite(), Pager);
  EXPECT_EQ(Tool->Align(), alClient);
  EXPECT_EQ(Pager->ActivePage(), Page);
  EXPECT_EQ(Pager->GetDockClientPage(Tool), Page);
  const TRect T = Pager->GetTabRect(1);
  EXPECT_EQ(Pager->GetDockClientAt(T.Left + 5, T.Top + 5), Tool);
  EXPECT_EQ(Pager->GetDockClientAt(Pager->GetTabRect(0).Left + 5, T.Top + 5), nullptr);

  // Docked somewhere else: the page leaves at once and goes after the event.
  const Integer Components = Pager->ComponentCount();
  ASSERT_TRUE(Tool->ManualDock(Other));
  EXPECT_EQ(Tool->Parent(), Other);
  EXPECT_EQ(Pager->AdvPageCount(), 1);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  Application->ProcessMessages();
  EXPECT_EQ(Pager->ComponentCount(), Components - 1);
}

TEST_F(DockingFixture, AHiddenControlGetsAHiddenTabAndDoubleClickFloatsIt) {
  auto* Panel = CreateObject<TPanel>(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 320, 100, 50);
  Panel->SetVisible(false);
  DockIntoPager(Panel);
  ASSERT_EQ(Pager->AdvPageCount(), 2);
  EXPECT_FALSE(Pager->AdvPages(1)->TabVisible());
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  // Docking it again only moves its page to the end.
  Pager->AddAdvPage(String(u"Later"));
  TDragDockObject Again;
  Again.SetControl(Panel);
  Pager->DockDrop(&Again, 5, 5);
  EXPECT_EQ(Pager->AdvPageCount(), 3);
  EXPECT_EQ(Pager->GetDockClientPage(Panel), Pager->AdvPages(2));

  Panel->SetVisible(true);
  Pager->AdvPages(2)->SetTabVisible(true);
  const TRect T = Pager->GetTabRect(2);
  Pager->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(T.Left + 5, T.Top + 5));
  EXPECT_TRUE(Panel->Floating());
  EXPECT_EQ(Pager->AdvPageCount(), 2);
  Application->ProcessMessages();
}

// The pager and its docked controls go together without the pages trying to
// leave a pager that is going.
TEST_F(DockingFixture, FreeingThePagerWithDockedControls) {
  auto* Panel = CreateObject<TPanel>(Form);
  Panel->SetParent(Form);
  DockIntoPager(Panel);
  FreeObject(Pager);
  Pager = nullptr;
  Application->ProcessMessages();
  SUCCEED();
}

}  // namespace
