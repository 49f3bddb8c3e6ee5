// Menus: shortcut texts, shortcuts through the form, checks and radio
// groups, the menu handles filled from the items, the bar of a form,
// owner-drawn items and pop-ups.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "platform/Metrics.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

TEST(ShortCutText, NamesAndParsesTheKeysMenusShow) {
  struct Case {
    TShortCut sc;
    const char16_t* text;
  } cases[] = {
      {TShortCut('N' | scCtrl), u"Ctrl+N"},
      {TShortCut('Z' | scCtrl | scShift), u"Shift+Ctrl+Z"},
      {TShortCut('S' | scCtrl | scAlt), u"Ctrl+Alt+S"},
      {TShortCut(VK_BACK | scAlt), u"Alt+BkSp"},
      {TShortCut(VK_BACK | scAlt | scShift), u"Shift+Alt+BkSp"},
      {TShortCut(VK_F5), u"F5"},
      {TShortCut(VK_F12 | scShift), u"Shift+F12"},
      {TShortCut(VK_DELETE), u"Del"},
      {TShortCut(VK_RETURN), u"Enter"},
      {TShortCut('0' | scCtrl), u"Ctrl+0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.sc), c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.sc) << ToUtf8(c.text);
  }
  EXPECT_EQ(ShortCutToText(0), u"");
  EXPECT_EQ(TextToShortCut(u"ctrl+n"), TShortCut('N' | scCtrl));
  EXPECT_EQ(TextToShortCut(u"Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut(u"Hyper+Q"), 0);
  EXPECT_EQ(StripHotkey(u"Save &As..."), u"Save As...");
  EXPECT_EQ(StripHotkey(u"Fish && &Chips"), u"Fish & Chips");
}

class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(60, 60, 400, 300);
    menu = CreateObject<TMainMenu>(form);
    menu->SetName(u"MM");
    file = Item(menu->Items(), u"File1", u"&File");
    newItem = Item(file, u"New1", u"&New", TShortCut('N' | scCtrl));
    Item(file, u"N1", u"-");
    exitItem = Item(file, u"Exit1", u"E&xit", TShortCut('X' | scCtrl));
    edit = Item(menu->Items(), u"Edit1", u"&Edit");
    cut = Item(edit, u"Cut1", u"Cu&t", TShortCut('X' | scCtrl));
    cut->SetEnabled(false);
    cut->SetVisible(false);
    undo = Item(edit, u"Undo1", u"&Undo", TShortCut(VK_BACK | scAlt));
    window = Item(menu->Items(), u"Window1", u"&Window");
    Item(window, u"Tile1", u"&Tile");
    form->SetMenu(menu);
    form->Show();
    Pump();
  }
  void TearDown() override {
    FreeObject(form);
    Pump();
  }
  TMenuItem* Item(TMenuItem* parent, const char16_t* name, const char16_t* caption, TShortCut sc = 0) {
    TMenuItem* i = NewItem(form, caption, sc, false, true, nullptr, name);
    i->OnClick = [this, i](TObject* s) {
      EXPECT_EQ(s, i);
      clicks.push_back(ToUtf8(i->Name()));
    };
    parent->Add(i);
    return i;
  }
  TForm* form = nullptr;
  TMainMenu* menu = nullptr;
  TMenuItem *file, *newItem, *exitItem, *edit, *cut, *undo, *window;
  std::vector<std::string> clicks;
};

TEST_F(MenuTest, ShortcutsRunTheEnabledItemAfterItsParents) {
  auto* e = CreateObject<TEdit>(form);
  e->SetParent(form);
  e->SetFocus();
  KeyPress(e->Handle(), Qt::Key_N, QStringLiteral("\x0e"), Qt::ControlModifier);
  EXPECT_EQ(clicks, (std::vector<std::string>{"File1", "New1"}));
  EXPECT_TRUE(e->Text().empty());  // the shortcut did not type into the edit
  // Ctrl+X: the hidden, disabled Cut does not take it from Exit.
  clicks.clear();
  KeyPress(e->Handle(), Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier);
  EXPECT_EQ(clicks, (std::vector<std::string>{"File1", "Exit1"}));
  // Alt+Backspace.
  clicks.clear();
  KeyPress(e->Handle(), Qt::Key_Backspace, QString(), Qt::AltModifier);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Edit1", "Undo1"}));
  // A disabled item does not run, and the key is left to the control.
  newItem->SetEnabled(false);
  clicks.clear();
  KeyPress(e->Handle(), Qt::Key_N, QStringLiteral("\x0e"), Qt::ControlModifier);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(menu->FindShortCut(TShortCut('N' | scCtrl)), newItem);
}

// Keys as a running program gets them: posted by the window system and taken
// by the application's loop, which offers them to the shortcuts before it
// translates them into characters.
void PostKey(HWND h, int qtKey, const QString& text, Qt::KeyboardModifiers m) {
  QWidget* w = W(GetFocus() ? GetFocus() : h);
  ASSERT_NE(w, nullptr);
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, qtKey, m, text));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, qtKey, m, text));
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

TEST_F(MenuTest, TheLoopOffersKeysToShortcutsOnceAndBeforeTheyType) {
  Item(window, u"Cascade1", u"&Cascade", ShortCut('C', TShiftState{ssCtrl, ssAlt}));
  auto* e = CreateObject<TEdit>(form);
  e->SetParent(form);
  e->SetFocus();
  Pump();
  int offered = 0;
  form->OnShortCut = [&](TMessage&, bool&) { ++offered; };
  struct Case {
    int key;
    QString text;
    Qt::KeyboardModifiers mods;
    std::vector<std::string> clicks;
    std::u16string typed;
  } cases[] = {
      // Ctrl+Alt: an ordinary key message whose key data still says Alt.
      {Qt::Key_C, QStringLiteral("c"), Qt::ControlModifier | Qt::AltModifier, {"Window1", "Cascade1"}, u""},
      {Qt::Key_Backspace, QString(), Qt::AltModifier, {"Edit1", "Undo1"}, u""},
      {Qt::Key_N, QStringLiteral("\x0e"), Qt::ControlModifier, {"File1", "New1"}, u""},
      // No shortcut: offered once, then typed.
      {Qt::Key_A, QStringLiteral("a"), Qt::NoModifier, {}, u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " key " + std::to_string(c.key));
    clicks.clear();
    offered = 0;
    e->SetText(u"");
    PostKey(e->Handle(), c.key, c.text, c.mods);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(e->Text(), c.typed);
    EXPECT_EQ(offered, 1) << "each key is offered to the shortcuts once";
  }
}

TEST_F(MenuTest, ChecksRadioGroupsAndAutoCheck) {
  TMenuItem* a = Item(window, u"A", u"A");
  TMenuItem* b = Item(window, u"B", u"B");
  TMenuItem* c = Item(window, u"C", u"C");
  for (TMenuItem* i : {a, b, c}) i->SetRadioItem(true);
  c->SetGroupIndex(1);
  a->SetChecked(true);
  c->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(c->Checked());  // another group
  TMenuItem* grid = Item(window, u"Grid", u"&Grid");
  grid->SetAutoCheck(true);
  grid->Click();
  EXPECT_TRUE(grid->Checked());
  grid->Click();
  EXPECT_FALSE(grid->Checked());
  grid->SetEnabled(false);
  clicks.clear();
  grid->Click();
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(window->Find(u"grid"), grid);
  EXPECT_EQ(grid->MenuIndex(), 4);
  grid->SetMenuIndex(0);
  EXPECT_EQ(window->Items(0), grid);
  EXPECT_THROW(window->Items(99), EMenuError);
  window->Delete(0);
  EXPECT_EQ(window->Count(), 4);
}

TEST_F(MenuTest, TheBarAndItsMenusShowTheItems) {
  EXPECT_EQ(file->GetParentComponent(), menu);
  EXPECT_EQ(newItem->GetParentComponent(), file);
  HWND fh = form->Handle();
  HMENU bar = GetMenu(fh);
  ASSERT_EQ(bar, menu->Handle());
  ASSERT_NE(menu->BarWindow(), nullptr);
  EXPECT_EQ(menu->WindowHandle(), fh);
  ASSERT_EQ(GetMenuItemCount(bar), 3);
  EXPECT_EQ(GetMenuString(bar, 0, MF_BYPOSITION), u"&File");
  EXPECT_EQ(GetSubMenu(bar, 0), file->Handle());
  EXPECT_EQ(menu->BarHeight(), GetSystemMetrics(SM_CYMENU));
  // The bar takes the top of the client area.
  auto* top = CreateObject<TEdit>(form);
  top->SetParent(form);
  top->SetAlign(alTop);
  EXPECT_EQ(top->Top(), menu->BarHeight());

  // A sub-menu opening is its item's click, then its handle shows the items.
  HMENU fileMenu = file->Handle();
  clicks.clear();
  SendMessage(fh, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(fileMenu), 0);
  EXPECT_EQ(clicks, (std::vector<std::string>{"File1"}));
  ASSERT_EQ(GetMenuItemCount(fileMenu), 3);
  EXPECT_EQ(GetMenuString(fileMenu, 0, MF_BYPOSITION), u"&New\tCtrl+N");
  EXPECT_EQ(GetMenuState(fileMenu, 1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(menu->FindItem(newItem->Command(), fkCommand), newItem);
  EXPECT_EQ(menu->FindItem(reinterpret_cast<UINT_PTR>(fileMenu), fkHandle), file);
  // The Edit menu leaves out its hidden item; checks and enabling show.
  undo->SetChecked(true);
  undo->SetEnabled(false);
  HMENU editMenu = edit->Handle();
  SendMessage(fh, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(editMenu), 1);
  ASSERT_EQ(GetMenuItemCount(editMenu), 1);
  EXPECT_EQ(GetMenuString(editMenu, 0, MF_BYPOSITION), u"&Undo\tAlt+BkSp");
  EXPECT_EQ(GetMenuState(editMenu, 0, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED), MF_CHECKED | MF_GRAYED);

  // What the opening click adds shows at once.
  window->OnClick = [&](TObject*) {
    while (window->Count() > 1) window->Delete(1);
    window->Add(NewLine(form));
    window->Add(NewItem(form, u"C:/drawings/shaft.kdr", 0, true, true, nullptr, u"Wokno_0"));
  };
  HMENU winMenu = window->Handle();
  SendMessage(fh, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(winMenu), 2);
  ASSERT_EQ(GetMenuItemCount(winMenu), 3);
  EXPECT_EQ(GetMenuString(winMenu, 2, MF_BYPOSITION), u"C:/drawings/shaft.kdr");
  EXPECT_EQ(GetMenuState(winMenu, 2, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);

  // Through the menu loop: Alt+F drops File, Up wraps to Exit, Enter
  // chooses it; the command reaches the item.
  clicks.clear();
  QTimer::singleShot(30, [this] {
    KeyPress(form->Handle(), Qt::Key_Up);
    KeyPress(form->Handle(), Qt::Key_Return);
  });
  KeyPress(fh, Qt::Key_F, QStringLiteral("f"), Qt::AltModifier);
  Pump();
  EXPECT_EQ(clicks, (std::vector<std::string>{"File1", "Exit1"}));
  EXPECT_FALSE(InMenuLoop());

  // A new top-level item reaches the bar.
  Item(menu->Items(), u"Help1", u"&Help");
  Pump();
  EXPECT_EQ(GetMenuItemCount(bar), 4);
}

// A child's menu merged into the bar: its items replace those of their group
// or go after the last lower group, their commands reach them, and undoing
// the merge (or freeing the child's menu) brings the bar back.
TEST_F(MenuTest, AMergedMenuShowsInTheBarByGroup) {
  file->SetGroupIndex(0);
  edit->SetGroupIndex(1);
  window->SetGroupIndex(9);
  auto* child = CreateObject<TMainMenu>(form);
  TMenuItem* childEdit = NewItem(form, u"&Edit2", 0, false, true, nullptr, u"ChildEdit");
  childEdit->SetGroupIndex(1);
  TMenuItem* shape = NewItem(form, u"&Shape", 0, false, true, nullptr, u"Shape");
  shape->SetGroupIndex(5);
  TMenuItem* sub = NewItem(form, u"&Rotate", 0, false, true, nullptr, u"Rotate");
  int rotated = 0;
  sub->OnClick = [&](TObject*) { ++rotated; };
  shape->Add(sub);
  child->Items()->Add(shape);  // out of group order on purpose
  child->Items()->Add(childEdit);
  HMENU bar = menu->Handle();
  auto captions = [&] {
    std::vector<String> c;
    for (int i = 0; i < GetMenuItemCount(bar); ++i) c.push_back(GetMenuString(bar, UINT(i), MF_BYPOSITION));
    return c;
  };
  menu->Merge(child);
  EXPECT_EQ(captions(), (std::vector<String>{u"&File", u"&Edit2", u"&Shape", u"&Window"}));
  EXPECT_EQ(menu->FindItem(sub->Command(), fkCommand), sub);
  EXPECT_TRUE(menu->DispatchCommand(sub->Command()));
  EXPECT_EQ(rotated, 1);
  menu->Unmerge(child);
  EXPECT_EQ(captions(), (std::vector<String>{u"&File", u"&Edit", u"&Window"}));
  EXPECT_EQ(menu->FindItem(sub->Command(), fkCommand), nullptr);
  menu->Merge(child);
  FreeObject(child);
  EXPECT_EQ(menu->Merged(), nullptr);
  EXPECT_EQ(captions(), (std::vector<String>{u"&File", u"&Edit", u"&Window"}));
  menu->Merge(menu);  // a menu cannot take in itself
  EXPECT_EQ(menu->Merged(), nullptr);
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndPaintedByTheirEvents) {
  menu->SetOwnerDraw(true);
  struct Draw {
    std::string name;
    TRect rect;
    bool selected;
  };
  std::vector<Draw> draws;
  for (TMenuItem* i : {newItem, exitItem}) {
    i->OnMeasureItem = [](TObject*, TCanvas* c, Integer& w, Integer& h) {
      ASSERT_NE(c, nullptr);
      w = c->TextWidth(u"New") + 130;
      h = 20;
    };
    i->OnAdvancedDrawItem = [&draws, i](TObject* s, TCanvas* c, TRect r, TOwnerDrawState st) {
      draws.push_back({ToUtf8(static_cast<TMenuItem*>(s)->Name()), r, st.Contains(odSelected)});
      c->Brush()->SetColor(i->Enabled() ? clYellow : clGray);
      c->FillRect(r);
    };
  }
  exitItem->SetEnabled(false);
  HWND fh = form->Handle();
  HMENU fileMenu = file->Handle();
  SendMessage(fh, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(fileMenu), 0);
  EXPECT_EQ(GetMenuState(fileMenu, 0, MF_BYPOSITION) & MF_OWNERDRAW, MF_OWNERDRAW);
  EXPECT_EQ(GetMenuState(fileMenu, 2, MF_BYPOSITION) & (MF_OWNERDRAW | MF_GRAYED), MF_OWNERDRAW | MF_GRAYED);
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, newItem->Command(), 10, 10, 0};
  EXPECT_EQ(SendMessage(fh, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis)), 1);
  EXPECT_EQ(mis.itemHeight, 20u);
  EXPECT_GT(mis.itemWidth, 130u);

  TBitmap bmp;
  bmp.SetSize(200, 40);
  HDC dc = bmp.Canvas()->Handle();
  DRAWITEMSTRUCT dis{ODT_MENU, 0, newItem->Command(), ODA_DRAWENTIRE, ODS_SELECTED, reinterpret_cast<HWND>(fileMenu),
                     dc, Rect(0, 0, 150, 20), 0};
  EXPECT_EQ(SendMessage(fh, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis)), 1);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].name, "New1");
  EXPECT_EQ(draws[0].rect, Rect(0, 0, 150, 20));
  EXPECT_TRUE(draws[0].selected);
  EXPECT_EQ(bmp.Canvas()->Pixels(5, 5), clYellow);
  // Choosing the owner-drawn item clicks it.
  clicks.clear();
  SendMessage(fh, WM_COMMAND, newItem->Command(), 0);
  EXPECT_EQ(clicks, (std::vector<std::string>{"New1"}));
}

TEST_F(MenuTest, PopupMenusBlockUntilClosedAndClickTheChosenItem) {
  auto* pm = CreateObject<TPopupMenu>(form);
  TMenuItem* del = Item(pm->Items(), u"Del", u"&Delete");
  TMenuItem* sub = Item(pm->Items(), u"More", u"&More");
  Item(sub, u"Deep", u"D&eep");
  std::vector<std::string> order;
  pm->OnPopup = [&](TObject*) {
    order.push_back("popup");
    del->SetEnabled(false);
  };
  bool wasShowing = false;
  UINT delState = 0;
  HWND captured = nullptr;
  std::u16string captureClass;
  QTimer::singleShot(30, [&] {
    wasShowing = pm->Showing();
    delState = GetMenuState(pm->Handle(), 0, MF_BYPOSITION);
    captured = GetCapture();
    captureClass = GetClassName(captured);
    order.push_back("shown");
    // Down (Delete), Down (More), Right (opens More: its click), Enter (Deep).
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Return}) KeyPress(form->Handle(), key);
  });
  clicks.clear();
  pm->Popup(100, 100);
  order.push_back("returned");
  EXPECT_TRUE(wasShowing);
  EXPECT_FALSE(pm->Showing());
  EXPECT_EQ(delState & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(captureClass, MENU_WINDOW_CLASS);
  EXPECT_FALSE(IsWindow(captured));  // the menu window is gone
  EXPECT_EQ(order, (std::vector<std::string>{"popup", "shown", "returned"}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"More"}));
  Pump();  // the command posted by the menu
  EXPECT_EQ(clicks, (std::vector<std::string>{"More", "Deep"}));
  EXPECT_EQ(pm->WindowHandle(), PopupList.Window());

  auto* target = CreateObject<TEdit>(form);
  pm->SetPopupComponent(target);
  FreeObject(target);
  EXPECT_EQ(pm->PopupComponent(), nullptr);
  // Freeing the menu while it shows ends it safely.
  QTimer::singleShot(30, [&] { FreeObject(pm); });
  pm->Popup(100, 100);
  EXPECT_FALSE(InMenuLoop());
  EXPECT_EQ(GetCapture(), nullptr);
  Pump();
}

}  // namespace

namespace {
// A form freed before its main menu leaves the menu without a form; a menu
// freed before its form leaves the form without a menu.
TEST(MainMenuLifetime, FormAndMenuMayGoInEitherOrder) {
  Application->Initialize();
  for (int order = 0; order < 2; ++order) {
    auto* owner = CreateObject<TComponent>(nullptr);
    auto* form = CreateObject<TForm>(nullptr);
    auto* menu = CreateObject<TMainMenu>(owner);
    menu->Items()->Add(NewItem(owner, u"&File", 0, false, true, nullptr, u"File1"));
    form->SetMenu(menu);
    form->Show();
    kestrane_test::Pump();
    ASSERT_NE(menu->BarWindow(), nullptr);
    if (order == 0) {
      FreeObject(form);
      EXPECT_EQ(menu->Form(), nullptr);
      kestrane_test::Pump();
      FreeObject(owner);
    } else {
      FreeObject(owner);
      EXPECT_EQ(form->Menu(), nullptr);
      FreeObject(form);
    }
    kestrane_test::Pump();
  }
}
}  // namespace

namespace {
// Items of a menu with an image list show their images in the menu window:
// the image's colour in the item's left column, greyed for a disabled
// item; items without an image stay the platform's own.
TEST(MenuImages, ItemsShowTheirImagesInTheMenuWindow) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(50, 50, 300, 200);
  form->Show();
  auto* list = CreateObject<TImageList>(form);
  list->SetWidth(16);
  list->SetHeight(16);
  TBitmap strip;
  strip.SetSize(16, 16);
  strip.Canvas()->Brush()->SetColor(0x0000FF);  // red
  strip.Canvas()->FillRect(Rect(0, 0, 16, 16));
  list->Add(&strip, nullptr);
  auto* pm = CreateObject<TPopupMenu>(form);
  pm->SetImages(list);
  TMenuItem* withImage = NewItem(pm, u"Open", TShortCut('O' | scCtrl), false, true, nullptr, u"open");
  withImage->SetImageIndex(0);
  TMenuItem* greyed = NewItem(pm, u"Greyed", 0, false, false, nullptr, u"greyed");
  greyed->SetImageIndex(0);
  TMenuItem* plain = NewItem(pm, u"Plain", 0, false, true, nullptr, u"plain");
  TMenuItem* outOfRange = NewItem(pm, u"Missing", 0, false, true, nullptr, u"missing");
  outOfRange->SetImageIndex(5);
  for (TMenuItem* it : {withImage, greyed, plain, outOfRange}) pm->Items()->Add(it);
  EXPECT_TRUE(withImage->HasOwnerDraw());
  EXPECT_FALSE(plain->HasOwnerDraw());
  EXPECT_FALSE(outOfRange->HasOwnerDraw());

  // Red pixels in each item's rectangle, and whether the caption shows.
  int redIn[4] = {-1, -1, -1, -1};
  int textIn[4] = {-1, -1, -1, -1};
  QTimer::singleShot(30, [&] {
    HWND w = GetCapture();
    const QImage img = Grab(w);
    for (int i = 0; i < 4; ++i) {
      RECT r{};
      if (!GetMenuItemRect(nullptr, pm->Handle(), UINT(i), &r)) continue;
      POINT tl{r.left, r.top};
      ScreenToClient(w, &tl);
      int red = 0, dark = 0;
      for (int y = tl.y; y < tl.y + (r.bottom - r.top); ++y)
        for (int x = tl.x; x < tl.x + (r.right - r.left); ++x) {
          const QRgb p = img.pixel(x, y);
          if ((p & 0xFFFFFF) == 0xFF0000) ++red;
          if (x > tl.x + 24 && qGray(p) < 140) ++dark;
        }
      redIn[i] = red;
      textIn[i] = dark;
    }
    EndMenu();
  });
  pm->Popup(100, 100);
  EXPECT_EQ(redIn[0], 16 * 16) << "the whole image";
  EXPECT_EQ(redIn[1], 0) << "a disabled item's image is greyed";
  EXPECT_EQ(redIn[2], 0);
  EXPECT_EQ(redIn[3], 0);
  EXPECT_GT(textIn[0], 10) << "the caption beside the image";
  EXPECT_GT(textIn[2], 10);
  FreeObject(form);
  Pump();
}
}  // namespace
