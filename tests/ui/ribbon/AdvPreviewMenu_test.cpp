// The application menu: its layout, keyboard and key-tip navigation, the
// styler link, and the application button's placement and colour routines.
#include <gtest/gtest.h>

#include <vector>

#include "classlib/Forms.h"
#include "platform/Messages.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/controls/KeyTipKeys.h"

namespace {

// The main window's menu: six items ("&Close" cannot be selected alone),
// a sub-menu column with one entry and two buttons.
struct MenuFixture {
  // The form owns the menu and the image list, so it must be declared before them, and freeing it
  // in the destructor frees all three.
  TForm* form = CreateObject<TForm>(nullptr);
  TAdvPreviewMenu* menu = CreateObject<TAdvPreviewMenu>(form);
  TImageList* images = CreateObject<TImageList>(form);
  std::vector<int> clicked;
  std::vector<int> buttonsClicked;

  explicit MenuFixture(bool withImages = true) {
    images->SetWidth(32);
    images->SetHeight(32);
    const char16_t* captions[] = {u"&New", u"&Open...", u"&Save", u"Save &As...", u"&Print", u"&Close"};
    // An empty tip leaves the access key in the caption to serve as the tip, so N stands for
    // "&New".
    const char16_t* tips[] = {u"", u"O", u"S", u"", u"", u"C"};
    for (int i = 0; i < 6; ++i) {
      auto* it = menu->MenuItems()->Add();
      it->SetCaption(captions[i]);
      it->SetShortCutHint(tips[i]);
      it->SetImageIndex(i);
      it->SetCanSelect(i != 5);
    }
    menu->MenuItems()->GetItem(3)->SetSeparator(true);
    menu->SetSubMenuCaption(u"Recent");
    menu->SubMenuItems()->Add()->SetTitle(u"part.dw1");
    auto* b1 = menu->Buttons()->Add();
    b1->SetCaption(u"Konec");
    b1->SetWidth(75);
    auto* b2 = menu->Buttons()->Add();
    b2->SetCaption(u"Nastavení");
    b2->SetWidth(100);
    menu->SetMenuSpacing(8);
    menu->SetSubMenuItemSpacing(4);
    if (withImages) menu->SetMenuImages(images);
    menu->OnMenuItemClick = [this](TObject*, Integer i) { clicked.push_back(i); };
    menu->OnButtonClick = [this](TObject*, Integer i) { buttonsClicked.push_back(i); };
    Integer w = 0, h = 0;
    // Measuring lays the panel out, so tests can read its rectangles and send it keys without
    // showing the menu. The size itself is not needed here.
    menu->GetMenuSize(w, h);
  }
  ~MenuFixture() { FreeObject(form); }
  TAdvPreviewMenuPanel* P() { return menu->Panel(); }
  void Key(Word k, TShiftState s = {}) { P()->KeyDown(k, s); }
};

TEST(PreviewMenuLayout, RowsColumnsAndTheButtonRow) {
  MenuFixture f;
  auto* p = f.P();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->ItemHeight(), 32 + 8) << "32-pixel images and MenuSpacing 8";
  const TRect L = p->GetLeftFrameRect(), R = p->GetRightFrameRect();
  EXPECT_EQ(L.Left, 10) << "side margin";
  EXPECT_EQ(L.Top, 16) << "top band";
  // Six rows of 40 pixels plus one pixel of border above and below make 242. The first row
  // therefore starts one pixel under the frame's top, as the row checks below expect.
  EXPECT_EQ(L.Bottom - L.Top, 6 * 40 + 2);
  EXPECT_GE(L.Right - L.Left, 100) << "item column at least 100 wide";
  EXPECT_GE(R.Right - R.Left, 110) << "sub-menu column at least 110 wide";
  EXPECT_EQ(R.Left, L.Right);
  EXPECT_EQ(p->Height(), 16 + 242 + 25 + 8);
  EXPECT_EQ(p->Width(), 2 * 10 + (L.Right - L.Left) + (R.Right - R.Left));
  // Row rectangles follow the visible items.
  EXPECT_EQ(p->GetItemRect(0).Top, L.Top + 1);
  EXPECT_EQ(p->GetItemRect(2).Top, L.Top + 1 + 2 * 40);
  f.menu->MenuItems()->GetItem(1)->SetVisible(false);
  EXPECT_EQ(p->GetItemRect(1).Left, -1) << "a hidden item has no rectangle";
  // Rows close up over the hidden item, so item 2 takes the second row. ItemAtPos returns the
  // item's index and not the row number, hence 2 for a point three pixels into that row. An index
  // past the end gets -1 like a hidden item.
  EXPECT_EQ(p->GetItemRect(2).Top, L.Top + 1 + 40);
  EXPECT_EQ(p->GetItemRect(99).Left, -1);
  EXPECT_EQ(p->ItemAtPos(L.Left + 5, L.Top + 1 + 40 + 3), 2);
  EXPECT_EQ(p->ItemAtPos(R.Left + 5, R.Top + 5), -1);
  f.menu->MenuItems()->GetItem(1)->SetVisible(true);
  // The first button of the list stands rightmost, m + 5 from the edge; the
  // second 4 + 5 pixels to its left.
  const auto& buttons = p->ButtonList();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->Left(), p->Width() - 10 - 5 - 75);
  EXPECT_EQ(buttons[0]->Top(), R.Bottom + 4);
  EXPECT_EQ(buttons[0]->Height(), 25);
  EXPECT_EQ(buttons[1]->Left(), buttons[0]->Left() - 4 - 5 - 100);
  EXPECT_LT(buttons[1]->TabOrder(), buttons[0]->TabOrder()) << "the leftmost button comes first";
}

TEST(PreviewMenuLayout, FewItemsKeepThreeRowsAndWideButtonRowsWidenTheSubMenu) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  menu->MenuItems()->Add()->SetCaption(u"Only");
  auto* b = menu->Buttons()->Add();
  b->SetWidth(600);
  Integer w = 0, h = 0;
  menu->GetMenuSize(w, h);
  auto* p = menu->Panel();
  const Integer rowH = p->ItemHeight();
  // One item still gets the height of three rows, plus the two border pixels.
  EXPECT_EQ(p->GetLeftFrameRect().Bottom - p->GetLeftFrameRect().Top, 3 * rowH + 2);
  EXPECT_EQ(w, 2 * 10 + 600) << "the panel is as wide as the button row";
  EXPECT_EQ(p->GetRightFrameRect().Right, w - 10);
  EXPECT_EQ(h, p->Height());
  // MenuWidth and SubMenuWidth replace the measured widths.
  menu->SetMenuWidth(150);
  menu->SetSubMenuWidth(200);
  // At 600 the button row would still be wider than 150 + 200 and would stretch the sub-menu
  // column, so the button is made narrow before measuring again.
  b->SetWidth(10);
  menu->GetMenuSize(w, h);
  EXPECT_EQ(p->GetLeftFrameRect().Right - p->GetLeftFrameRect().Left, 150);
  EXPECT_EQ(p->GetRightFrameRect().Right - p->GetRightFrameRect().Left, 200);
  FreeObject(form);
}

TEST(PreviewMenuPlacement, MovedLeftByWhatPassesTheWorkArea) {
  // The shift is what sticks out on the right: 800 + 300 - 1024 = 76, so 800 becomes 724. In the
  // next case 1000 + 500 - 1280 = 220 gives 780. A menu that starts left of the area stays at -50.
  struct Case {
    Integer x, width, right, expected;
  } cases[] = {
      {100, 300, 1024, 100},  // fits
      {724, 300, 1024, 724},  // touches the edge exactly
      {800, 300, 1024, 724},  // passes by 76
      {1000, 500, 1280, 780},
      {-50, 200, 1024, -50},  // the left side is not moved
  };
  for (const auto& c : cases)
    EXPECT_EQ(shapebutton::PlaceMenuX(c.x, c.width, TRect{0, 0, c.right, 768}), c.expected) << c.x << " " << c.width;
}

TEST(ShapeButtonColours, LightenAndDarkenEnds) {
  // Three different channel values, so that a mixed-up or forgotten channel shows. 0 percent must
  // give back the same colour and 100 percent exact white or black, with no rounding left over.
  const TColor c = TColor(0x00336699);
  EXPECT_EQ(shapebutton::LightenColor(c, 0), c);
  EXPECT_EQ(shapebutton::LightenColor(c, 100), TColor(0x00FFFFFF));
  EXPECT_EQ(shapebutton::DarkenColor(c, 100), TColor(0));
  EXPECT_EQ(shapebutton::DarkenColor(c, 0), c);
  // MulDiv rounds to nearest: 0x99 = 153 -> 153 - round(76.5) = 76 or 77.
  EXPECT_EQ(shapebutton::DarkenColor(TColor(0x00000001), 50), TColor(0)) << "1 - round(0.5) = 0";
}

TEST(PreviewMenuKeyboard, ArrowsTabEnterAndEscape) {
  struct Case {
    const char* name;
    std::vector<Word> keys;
    bool shift;
    // Expected hot indexes, with -1 for none. Buttons are numbered from the right, so Tab reaches
    // button 1, the leftmost, before button 0.
    Integer itemHot, subHot, buttonHot;
  } cases[] = {
      {"down from nothing selects the first", {VK_DOWN}, false, 0, -1, -1},
      {"down twice", {VK_DOWN, VK_DOWN}, false, 1, -1, -1},
      {"up from nothing wraps to the last", {VK_UP}, false, 5, -1, -1},
      {"down wraps after the last", {VK_UP, VK_DOWN}, false, 0, -1, -1},
      {"right with no hot item selects the first", {VK_RIGHT}, false, 0, -1, -1},
      {"right from an item enters the sub-menu column", {VK_DOWN, VK_RIGHT}, false, 0, 0, -1},
      {"left comes back", {VK_DOWN, VK_RIGHT, VK_LEFT}, false, 0, -1, -1},
      {"tab from the last item goes to the leftmost button", {VK_UP, VK_TAB}, false, -1, -1, 1},
      {"tab again goes to the rightmost button", {VK_UP, VK_TAB, VK_TAB}, false, -1, -1, 0},
      {"shift-tab from the first item focuses the first button", {VK_DOWN, VK_TAB}, true, -1, -1, 0},
      {"home does nothing", {VK_HOME}, false, -1, -1, -1},
  };
  for (const auto& c : cases) {
    MenuFixture f;
    for (size_t k = 0; k < c.keys.size(); ++k) {
      const bool last = k + 1 == c.keys.size();
      // Shift goes with the last key alone; the keys before it just bring the panel to the
      // starting point.
      f.Key(c.keys[k], last && c.shift ? TShiftState{ssShift} : TShiftState{});
    }
    EXPECT_EQ(f.P()->ItemHot(), c.itemHot) << c.name;
    EXPECT_EQ(f.P()->SubItemHot(), c.subHot) << c.name;
    EXPECT_EQ(f.P()->ButtonHot(), c.buttonHot) << c.name;
  }
}

TEST(PreviewMenuKeyboard, DisabledItemsAreSkippedAndEnterClicksTheHotItem) {
  MenuFixture f;
  f.menu->MenuItems()->GetItem(1)->SetEnabled(false);
  f.menu->ShowMenu(0, 0);
  f.Key(VK_DOWN);
  f.Key(VK_DOWN);
  EXPECT_EQ(f.P()->ItemHot(), 2) << "the disabled item is passed over";
  f.Key(VK_RETURN);
  EXPECT_EQ(f.clicked, std::vector<int>{2});
  EXPECT_FALSE(f.menu->IsMenuVisible()) << "a click closes the menu";
  f.menu->ShowMenu(0, 0);
  EXPECT_EQ(f.P()->ItemHot(), -1) << "every showing starts afresh";
  f.Key(VK_ESCAPE);
  EXPECT_FALSE(f.menu->IsMenuVisible());
}

TEST(PreviewMenuKeyboard, AnItemWithSubItemsButNoCanSelectIsNotClicked) {
  MenuFixture f;
  auto* it = f.menu->MenuItems()->GetItem(5);  // "&Close", CanSelect off
  // With a sub-item and CanSelect off, the item just leads to its sub-menu column. Its access key
  // opens that column and Enter does nothing more, so no click is reported and the menu stays open
  // for the next key.
  it->SubItems()->Add()->SetTitle(u"All");
  f.menu->ShowMenu(0, 0);
  EXPECT_TRUE(f.P()->DialogChar(u'c')) << "its access key makes it hot";
  EXPECT_EQ(f.P()->ItemHot(), 5);
  EXPECT_EQ(f.P()->SubMenuItem(), 5) << "its sub-items show at once";
  f.Key(VK_RETURN);
  EXPECT_TRUE(f.clicked.empty());
  EXPECT_TRUE(f.P()->DialogChar(u'p'));
  EXPECT_EQ(f.clicked, std::vector<int>{4}) << "an access key clicks a plain item";
}

TEST(PreviewMenuKeyTips, TypedCharactersMatchTips) {
  struct Case {
    const char* name;
    std::vector<Word> keys;
    std::vector<int> clicked;
    bool stillShowing;
  } cases[] = {
      {"a complete tip clicks its item", {'S'}, {2}, false},
      {"the numeric pad is not a letter", {VK_NUMPAD0}, {}, false},
      {"an access key serves as tip when there is none", {'N'}, {0}, false},
      {"a two-letter tip waits for its second letter", {'X'}, {}, true},
      {"and fires on it", {'X', 'Y'}, {3}, false},
      {"an item with sub-items and no CanSelect shows no tip", {'C'}, {}, false},
  };
  for (const auto& c : cases) {
    MenuFixture f;
    // Both changes come before the tips are shown. The added sub-item takes item 5 out of the
    // tips, so C finds nothing to match.
    f.menu->MenuItems()->GetItem(3)->SetShortCutHint(u"XY");
    f.menu->MenuItems()->GetItem(5)->SubItems()->Add()->SetTitle(u"All");
    f.menu->ShowMenu(0, 0);
    f.menu->ShowShortCutHints();
    ASSERT_TRUE(f.P()->ItemKeyTipsShowing()) << c.name;
    EXPECT_FALSE(f.menu->MenuItems()->GetItem(5)->FShortCutHintShowing) << c.name;
    // Typed characters add up to a prefix. S is the whole tip of item 2 and clicks it. X is just
    // the start of XY, so that tip stays and the others hide. A character that starts no tip, such
    // as C or the 0 from the numeric pad, ends the tips without a click.
    for (Word k : c.keys) f.Key(k);
    EXPECT_EQ(f.clicked, c.clicked) << c.name;
    EXPECT_EQ(f.P()->ItemKeyTipsShowing(), c.stillShowing) << c.name;
    if (c.stillShowing) {
      EXPECT_TRUE(f.menu->MenuItems()->GetItem(3)->FShortCutHintShowing) << "the matching prefix stays";
      EXPECT_FALSE(f.menu->MenuItems()->GetItem(2)->FShortCutHintShowing) << "the others are hidden";
    }
  }
}

TEST(PreviewMenuKeyTips, SubItemsTipOpensTheSubMenuTips) {
  MenuFixture f;
  auto* it = f.menu->MenuItems()->GetItem(0);
  // A second tip besides the item's own. Typing it opens the item's sub-menu column and shows the
  // tips there, where the item's own tip would click it. The first sub-item becomes hot, and W
  // then clicks it and closes the menu.
  it->SetShortCutSubItemsHint(u"D");
  auto* sub = it->SubItems()->Add();
  sub->SetTitle(u"Drawing");
  sub->SetShortCutHint(u"W");
  int subClicks = 0;
  sub->OnClick = [&](TObject*) { ++subClicks; };
  f.menu->ShowMenu(0, 0);
  f.menu->ShowShortCutHints();
  f.Key('D');
  EXPECT_EQ(f.P()->SubMenuItem(), 0);
  EXPECT_TRUE(f.P()->SubItemKeyTipsShowing());
  EXPECT_EQ(f.P()->SubItemHot(), 0);
  f.Key('W');
  EXPECT_EQ(subClicks, 1);
  EXPECT_FALSE(f.menu->IsMenuVisible());
}

TEST(PreviewMenuKeyTips, KeyMapping) {
  struct Case {
    WORD key;
    // 0 stands for a key that gives no tip character. Digits and letters have their character
    // codes as key codes and map to themselves, while the numeric pad gives the same digits as the
    // main keys.
    Char expected;
  } cases[] = {{'0', u'0'}, {'9', u'9'}, {'A', u'A'}, {'Z', u'Z'}, {VK_NUMPAD0, u'0'}, {VK_NUMPAD0 + 9, u'9'},
               {VK_SHIFT, 0},  {VK_F10, 0},  {VK_SPACE, 0}};
  for (const auto& c : cases) EXPECT_EQ(KeyTipCharOf(c.key), c.expected) << c.key;
}

TEST(PreviewMenuStyler, AStylerOfAnotherOwnerLeavesNoDanglingLink) {
  TForm* form = CreateObject<TForm>(nullptr);
  TForm* other = CreateObject<TForm>(nullptr);
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  // The styler belongs to another form and so goes before the menu that points at it. The menu has
  // to drop the link and return to its internal styler, or CurrentStyler would hand out a freed
  // object.
  auto* styler = CreateObject<TAdvCustomPreviewMenuStyler>(other);
  // Differs from the default clWhite, so the check after freeing can tell which styler is in use.
  styler->LeftFrameColor = clRed;
  menu->SetStyler(styler);
  EXPECT_EQ(menu->CurrentStyler(), styler);
  FreeObject(other);
  EXPECT_EQ(menu->Styler(), nullptr);
  EXPECT_EQ(menu->CurrentStyler(), menu->InternalStyler());
  EXPECT_EQ(menu->CurrentStyler()->LeftFrameColor, clWhite) << "back to the defaults";
  menu->SetStyler(nullptr);
  EXPECT_EQ(menu->CurrentStyler(), menu->InternalStyler());
  FreeObject(form);
}

TEST(PreviewMenuItems, DefaultsAndMenuQueries) {
  MenuFixture f;
  auto* it = f.menu->MenuItems()->GetItem(0);
  EXPECT_EQ(it->SubMenuItemSpacing(), 4);
  it->SetSubMenuItemHeight(-3);
  EXPECT_EQ(it->SubMenuItemHeight(), 0) << "negative heights are ignored";
  EXPECT_EQ(f.menu->Version(), u"6.0.0.2");
  // The button height 25 plus 8, the same two numbers that the layout test adds below the frames.
  EXPECT_EQ(f.menu->GetButtonFrameHeight(), 33);
  EXPECT_FALSE(f.menu->IsMenuVisible());
  f.menu->ShowMenu(40, 50);
  EXPECT_TRUE(f.menu->IsMenuVisible());
  EXPECT_TRUE(f.menu->MenuShowing());
  f.menu->HideMenu();
  EXPECT_FALSE(f.menu->MenuShowing());
}

}  // namespace

namespace {

TEST(PreviewMenuPaging, ScrollerBounds) {
  TMenuItemScroller s;
  EXPECT_FALSE(s.Visible());
  s.SetMax(3);
  EXPECT_TRUE(s.CanGoForward());
  s.SetMin(5);
  EXPECT_EQ(s.Min(), 0) << "a Min above Max is ignored";
  s.SetMax(-1);
  EXPECT_EQ(s.Max(), 3) << "a Max below Min is ignored";
  // Min and Max are checked against each other, but Position is taken as given: 9 is stored with
  // Max at 3. Callers must keep it in range, as ScrollSubMenu does by cutting its step to the
  // pages that are left.
  s.SetPosition(9);
  EXPECT_EQ(s.Position(), 9) << "Position is not checked";
  EXPECT_TRUE(s.CanGoBack());
}

// Rows of 30 pixels in the sub-menu column of the six-item menu.
struct PagedMenu : MenuFixture {
  // How many 30-pixel rows fit below the caption, without and with paging. Paging takes 10 pixels
  // more: with 100 pixels left, (100 - 7) / 30 = 3 rows, but (100 - 17) / 30 = 2.
  Integer rowsFit = 0, rowsPaged = 0;
  explicit PagedMenu(Integer SubItems) {
    menu->SetSubMenuItemHeight(30);
    menu->SubMenuItems()->Clear();
    for (Integer i = 0; i < SubItems; ++i) menu->SubMenuItems()->Add()->SetTitle(u"File " + IntToStr(i));
    Integer w = 0, h = 0;
    // Measured again because the base constructor laid the panel out with its own entry and row
    // height; the frame read below must belong to the new list.
    menu->GetMenuSize(w, h);
    const TRect R = P()->GetRightFrameRect();
    rowsFit = (R.Bottom - R.Top - P()->SubMenuCaptionHeight() - 7) / 30;
    rowsPaged = (R.Bottom - R.Top - P()->SubMenuCaptionHeight() - 17) / 30;
  }
};

TEST(PreviewMenuPaging, PagesOnlyWhenTheListDoesNotFit) {
  // A throwaway menu with one entry tells how many rows fit, so the test follows the real caption
  // height instead of a fixed number.
  const Integer fit = PagedMenu(1).rowsFit;
  ASSERT_GT(fit, 2);
  {
    PagedMenu f(fit);
    EXPECT_FALSE(f.P()->SubMenuScroller().Visible()) << "a list that fits has no strips";
    EXPECT_EQ(f.P()->GetScrollDownRect().Left, -1);
    EXPECT_EQ(f.P()->GetSubItemRect(fit - 1).Left, f.P()->GetRightFrameRect().Left + 2);
  }
  {
    PagedMenu f(fit + 1);
    const Integer rows = f.rowsPaged, n = fit + 1;
    EXPECT_TRUE(f.P()->SubMenuScroller().Visible());
    EXPECT_EQ(f.P()->SubMenuVisibleItemCount(), rows);
    // Pages are numbered from 0, so Max is the page count, rounded up, less one. With 7 entries
    // and 5 rows a page, 7 / 5 - 1 + 1 = 1, so two pages. With 10 entries, 2 - 1 + 0 = 1 as well.
    EXPECT_EQ(f.P()->SubMenuScroller().Max(), n / rows - 1 + (n % rows ? 1 : 0));
    EXPECT_NE(f.P()->GetScrollDownRect().Left, -1) << "the down strip shows";
    EXPECT_EQ(f.P()->GetScrollUpRect().Left, -1) << "no up strip on the first page";
  }
}

TEST(PreviewMenuPaging, ForwardStopsAtTheLastRowAndBackAtTheFirst) {
  const Integer fit = PagedMenu(1).rowsFit;
  PagedMenu f(2 * fit);
  auto* p = f.P();
  const Integer rows = f.rowsPaged, n = 2 * fit;
  const Integer pages = p->SubMenuScroller().Max() + 1;
  EXPECT_EQ(p->ScrollSubMenu(-1), 0) << "nothing before the first page";
  // ScrollSubMenu returns how many pages it really moved, as a positive number in either
  // direction. A step of 100 is cut to what is left, and 0 means there was nowhere to go.
  EXPECT_EQ(p->ScrollSubMenu(100), pages - 1) << "cut to the pages that are left";
  EXPECT_LE(p->TopSubMenuItem(), n - 1);
  EXPECT_GT(p->TopSubMenuItem() + rows, n - 1) << "the last page shows the last row";
  EXPECT_NE(p->GetScrollUpRect().Left, -1);
  EXPECT_EQ(p->GetSubItemRect(0).Left, -1) << "rows of earlier pages have no rectangle";
  EXPECT_EQ(p->ScrollSubMenu(1), 0) << "nothing after the last page";
  // Ends because the return value becomes 0 on the first page.
  while (p->ScrollSubMenu(-1) > 0) {
  }
  EXPECT_EQ(p->TopSubMenuItem(), 0);
  EXPECT_EQ(p->SubMenuScroller().Position(), 0);
  // Keyboard selection pages to the chosen row.
  f.Key(VK_DOWN);
  f.Key(VK_RIGHT);
  // Right makes row 0 hot, and rows + 1 steps down from there end on the second page. With 5 rows
  // a page that is row 6, and 6 / 5 = 1.
  for (Integer k = 0; k < rows + 1; ++k) f.Key(VK_DOWN);
  EXPECT_EQ(p->SubMenuScroller().Position(), 1) << "moving past the page turns it";
  EXPECT_NE(p->GetSubItemRect(p->SubItemHot()).Left, -1) << "the selected row is shown";
}

}  // namespace

#include "ui/ribbon/AdvPreviewMenuStylers.h"

namespace {

TEST(PreviewMenuOfficeStyler, PresetsAndLookChanges) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* s = CreateObject<TAdvPreviewMenuOfficeStyler>(form);
  EXPECT_EQ(s->RightFrameColor, TColor(0x00EEEAE9)) << "no preset is applied at construction";
  s->SetStyle(psOffice2003Blue);
  EXPECT_EQ(s->ButtonAppearance()->Color(), TColor(0x00EEDBC8));
  EXPECT_EQ(s->ButtonAppearance()->BorderColorDown(), TColor(0x0045667B));
  EXPECT_EQ(s->MenuItemAppearance()->ColorHot(), TColor(0x00C2EEFF));
  EXPECT_EQ(s->MenuItemAppearance()->BorderColorHot(), TColor(0x00385D3F));
  EXPECT_EQ(s->FrameAppearance()->BorderColor(), TColor(0x00385D3F));
  EXPECT_EQ(s->FrameAppearance()->ColorMirrorTo(), TColor(0x00F6F6F6));
  EXPECT_EQ(s->RightFrameColor, TColor(0x00FDE9DB));
  EXPECT_EQ(s->LeftFrameColor, clWhite);
  // The same value again applies the preset again.
  s->RightFrameColor = clRed;
  s->SetStyle(psOffice2003Blue);
  EXPECT_EQ(s->RightFrameColor, TColor(0x00FDE9DB));
  // Custom changes no colour; it only rounds the buttons.
  s->RoundedButtons = false;
  s->RightFrameColor = clRed;
  s->SetStyle(psCustom);
  EXPECT_EQ(s->RightFrameColor, clRed);
  EXPECT_TRUE(s->RoundedButtons);
  // The flat looks square the buttons.
  s->SetStyle(psOffice2013Gray);
  EXPECT_FALSE(s->RoundedButtons);
  EXPECT_EQ(s->RightFrameColor, TColor(0x00DEDEDE));
  // Component styles map onto menu styles; custom leaves the style alone.
  s->SetComponentStyle(tsWindows7);
  EXPECT_EQ(s->Style(), psWindows7);
  s->SetComponentStyle(tsCustom);
  EXPECT_EQ(s->Style(), psWindows7);
  s->SetComponentStyle(tsOffice2003Olive);
  EXPECT_EQ(s->Style(), psOffice2003Olive);
  // The ribbon's look change reaches it through the menu.
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  menu->SetStyler(s);
  // The same number 3 means different styles depending on the first argument: psWindows7 with
  // true, psOffice2007Luna with false.
  menu->ChangeStyle(true, 3);
  EXPECT_EQ(s->Style(), psWindows7);
  menu->ChangeStyle(false, 3);
  EXPECT_EQ(s->Style(), psOffice2007Luna);
  FreeObject(form);
}

}  // namespace

#include "support/WindowHarness.h"

namespace {

TEST(PreviewMenuMouse, PressReleaseHoverAndTheButtonArea) {
  MenuFixture f;
  auto* split = f.menu->MenuItems()->GetItem(0);  // "&New": CanSelect with sub-items, a split item
  split->SubItems()->Add()->SetTitle(u"Part");
  auto* p = f.P();
  f.menu->ShowMenu(0, 0);
  auto mid = [&](const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; };

  // Releasing on the drop-down part of a split item clicks nothing.
  const TRect drop = p->GetItemDropDownRect(0);
  p->MouseDown(mbLeft, {ssLeft}, drop.Left + 3, mid(drop).Y);
  p->MouseUp(mbLeft, {}, drop.Left + 3, mid(drop).Y);
  EXPECT_TRUE(f.clicked.empty());
  EXPECT_TRUE(f.menu->IsMenuVisible());

  // Hovering switches the sub-menu column only after the pointer rests.
  p->MouseMove({}, mid(p->GetItemRect(1)).X, mid(p->GetItemRect(1)).Y);
  p->MouseMove({}, mid(p->GetItemRect(0)).X - 30, mid(p->GetItemRect(0)).Y);
  EXPECT_EQ(p->ItemHot(), 0);
  EXPECT_EQ(p->SubMenuItem(), -1) << "not at once";
  kestrane_test::PumpFor(kestrane_test::kEventWaitMs, [&] { return p->SubMenuItem() == 0; });
  EXPECT_EQ(p->SubMenuItem(), 0) << "after the pause";
  p->MouseMove({}, mid(p->GetItemRect(2)).X, mid(p->GetItemRect(2)).Y);
  // These 100 milliseconds must stay shorter than the hover pause, or the column would have left
  // item 0 by the next check.
  kestrane_test::PumpFor(100);
  EXPECT_EQ(p->SubMenuItem(), 0) << "moving on before the pause keeps the column";

  // Pressing one item and releasing on another clicks the one dragged over.
  p->MouseDown(mbLeft, {ssLeft}, mid(p->GetItemRect(2)).X, mid(p->GetItemRect(2)).Y);
  p->MouseMove({ssLeft}, mid(p->GetItemRect(4)).X, mid(p->GetItemRect(4)).Y);
  // The release decides: the item under the pointer at that moment, 4, is clicked, not item 2
  // where the press began.
  p->MouseUp(mbLeft, {}, mid(p->GetItemRect(4)).X, mid(p->GetItemRect(4)).Y);
  EXPECT_EQ(f.clicked, std::vector<int>{4});
  EXPECT_FALSE(f.menu->IsMenuVisible());

  // A press on the application button's area of the top frame closes.
  f.menu->ShowMenu(0, 0);
  // Y = 10 lies in the 16-pixel top band, above both columns, so the press hits no item and
  // clicked still holds just the earlier 4.
  p->MouseDown(mbLeft, {ssLeft}, 20, 10);
  EXPECT_FALSE(f.menu->IsMenuVisible());
  EXPECT_EQ(f.clicked, std::vector<int>{4});
}

TEST(PreviewMenuButtons, AButtonClosesTheMenuAndReportsItsIndex) {
  MenuFixture f;
  int entryClicks = 0;
  f.menu->Buttons()->GetItem(1)->OnClick = [&](TObject*, TButtonCollectionItem*) { ++entryClicks; };
  f.menu->ShowMenu(0, 0);
  // A button's place in ButtonList matches its entry in Buttons, so button 1 calls the handler of
  // entry 1 as well as the menu's OnButtonClick with index 1.
  f.P()->ButtonList()[1]->Click();
  EXPECT_FALSE(f.menu->IsMenuVisible());
  EXPECT_EQ(entryClicks, 1);
  EXPECT_EQ(f.buttonsClicked, std::vector<int>{1});
}

}  // namespace

namespace {

TEST(PreviewMenuLifetime, TheWindowOutlivesAFreedMenuSafely) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  menu->MenuItems()->Add()->SetCaption(u"&New");
  menu->ShowMenu(0, 0);
  auto* panel = menu->Panel();
  // Panel and window are not freed with the menu, so both pointers stay usable after
  // FreeObject(menu) and until the form goes. The panel's link to the menu must be cleared,
  // because keys and repaints can still reach the panel.
  auto* window = menu->PreviewMenuWindow();
  FreeObject(menu);
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(panel->AdvPreviewMenu(), nullptr);
  Word key = VK_DOWN;
  panel->KeyDown(key, {});  // nothing to do without a menu, and no crash
  panel->Invalidate();
  kestrane_test::Pump();
  FreeObject(form);
}

}  // namespace
