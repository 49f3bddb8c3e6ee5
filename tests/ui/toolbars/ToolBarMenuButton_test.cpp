// The menu button's look in and out of menu-bar mode, and the button draw
// position's assignment.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "classlib/Menus.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/OptionSelector.h"

namespace {

// Opens up the protected look and state, so the tests can set a combination directly without mouse
// input or a real drop-down.
class OpenMenuButton : public TAdvToolBarMenuButton {
public:
  using TAdvToolBarMenuButton::TAdvToolBarMenuButton;
  TLook Look() const { return CurrentLook(); }
  void SetHotForTest(bool Value) { FHot = Value; }
  void SetStateForTest(TAdvButtonState Value) { FState = Value; }
};

class ToolBarMenuButtonTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 400, 200);
    ToolBar = CreateObject<TAdvToolBar>(Form);
    ToolBar->SetParent(Form);
    Button = CreateObject<OpenMenuButton>(Form);
    ToolBar->AddToolBarControl(Button);
    Styler = ToolBar->CurrentToolBarStyler();
    // A colour of the test's own, so that a look taken from the styler's button appearance can be
    // told from one taken from the root item.
    Styler->ButtonAppearance()->SetColorHot(TColor(0x111111));
    Root = Styler->CurrentAdvMenuStyler()->RootItem();
    Menu = CreateObject<TMainMenu>(Form);
  }
  void TearDown() override {
    FreeObject(Form);
  }
  TWinControl* Form = nullptr;
  TAdvToolBar* ToolBar = nullptr;
  OpenMenuButton* Button = nullptr;
  TCustomAdvToolBarStyler* Styler = nullptr;
  TRootItem* Root = nullptr;
  TMainMenu* Menu = nullptr;
  // An empty menu puts the toolbar into menu-bar mode without adding buttons.
  void MenuBarMode() { ToolBar->SetMenu(Menu); }
};

TEST_F(ToolBarMenuButtonTest, HotTakesTheRootItemOnlyInMenuBarMode) {
  // True before a menu is attached: the switch in looks below comes from the toolbar's mode, not
  // from the button's kind.
  EXPECT_TRUE(Button->IsMenuButton());
  EXPECT_TRUE(Button->ParentStyler());
  Button->SetHotForTest(true);
  EXPECT_EQ(Button->Look().Color, TColor(0x111111));  // the styler's button colours
  MenuBarMode();
  EXPECT_EQ(Button->Look().Color, Root->GetHoverColor(0));
  EXPECT_EQ(Button->Look().Text, Root->HoverTextColor());
  // Without ParentStyler its own appearance is used throughout.
  Button->SetParentStyler(false);
  // Still in menu-bar mode and still hot, yet the button's own colour wins over the root item's.
  Button->Appearance()->SetColorHot(TColor(0x222222));
  EXPECT_EQ(Button->Look().Color, TColor(0x222222));
}

TEST_F(ToolBarMenuButtonTest, AnOpenMenuAndADroppedButtonHaveTheirOwnLooks) {
  MenuBarMode();
  // The exclusive state is the one that takes the root item's selected colours, border included.
  Button->SetStateForTest(absExclusive);
  EXPECT_EQ(Button->Look().Color, Root->GetSelectedColor(0));
  EXPECT_EQ(Button->Look().Border, Root->SelectedBorderColor());
  Button->SetStateForTest(absDropDown);
  // Dropped but not hot, the button shows its own checked colour even in menu-bar mode; once it is
  // hot as well, the root item's selected colour takes over.
  EXPECT_EQ(Button->Look().Color, Button->Appearance()->ColorChecked());
  Button->SetHotForTest(true);
  EXPECT_EQ(Button->Look().Color, Root->GetSelectedColor(0));
}

// The option popup's entries look like the toolbar's buttons, or in
// menu-bar mode like the bar's items.
TEST_F(ToolBarMenuButtonTest, TheOptionPopupTakesTheBarItemColoursInMenuBarMode) {
  // All six values differ, so a colour that ends up in the wrong panel property is noticed. Index
  // 0 is the start of a gradient and index 1 its end, the panel's "To" colour.
  Root->SetHoverColor(0, TColor(0x0000A0));
  Root->SetHoverColor(1, TColor(0x0000B0));
  Root->SetSelectedColor(0, TColor(0x00C000));
  Root->SetSelectedColor(1, TColor(0x00D000));
  Root->SetHoverTextColor(TColor(0x300000));
  Root->SetSelectedTextColor(TColor(0x400000));
  ToolBar->UpdateOptionWindow();
  // The pointer is kept across the second UpdateOptionWindow, so that call has to recolour this
  // panel rather than put another in its place.
  auto* panel = dynamic_cast<TControlSelectorPanel*>(ToolBar->OptionWindowPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->ItemColorHot(), TColor(0x111111));
  MenuBarMode();
  // The panel takes its colours during this call, so it is repeated after the switch to menu-bar
  // mode.
  ToolBar->UpdateOptionWindow();
  EXPECT_EQ(panel->ItemColorHot(), TColor(0x0000A0));
  EXPECT_EQ(panel->ItemColorHotTo(), TColor(0x0000B0));
  EXPECT_EQ(panel->ItemColorDown(), TColor(0x00C000));
  EXPECT_EQ(panel->ItemColorDownTo(), TColor(0x00D000));
  EXPECT_EQ(panel->ItemTextColor(), Root->Font()->Color());
  EXPECT_EQ(panel->ItemTextColorHot(), TColor(0x300000));
  EXPECT_EQ(panel->ItemTextColorDown(), TColor(0x400000));
}

TEST_F(ToolBarMenuButtonTest, ADrawPositionIgnoresOtherClasses) {
  TAdvToolBarButtonDrawPosition a, b;
  int changes = 0;
  // The handler sits on the target, so changes counted here are those of a: none from Assign, one
  // from the direct SetTextX(5).
  a.OnChange = [&](TObject*) { ++changes; };
  b.SetEnabled(true);
  b.SetTextX(4);
  a.Assign(&b);
  EXPECT_TRUE(a.Enabled());
  EXPECT_EQ(a.TextX(), 4);
  EXPECT_EQ(changes, 0) << "a copy raises no change";
  a.SetTextX(5);
  EXPECT_EQ(changes, 1);
  // An object of an unrelated class is passed over without an exception, and TextX keeps the 5 set
  // just before.
  TPersistence other(nullptr);
  EXPECT_NO_THROW(a.Assign(&other));
  EXPECT_EQ(a.TextX(), 5);
}

}  // namespace
