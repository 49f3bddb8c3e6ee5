// Menus: shortcut texts, shortcuts through the form, checks and radio
// groups, the Qt menus built from the items, owner-drawn items and pop-ups.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidgetAction>

#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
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
  QMenuBar* bar = menu->NativeBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 3);
  EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("&File"));
  EXPECT_GT(menu->BarHeight(), 0);
  // The bar takes the top of the client area.
  auto* top = CreateObject<TEdit>(form);
  top->SetParent(form);
  top->SetAlign(alTop);
  EXPECT_EQ(top->Top(), menu->BarHeight());

  QMenu* fileMenu = bar->actions()[0]->menu();
  ASSERT_NE(fileMenu, nullptr);
  QList<QAction*> acts = fileMenu->actions();
  ASSERT_EQ(acts.size(), 3);
  EXPECT_EQ(acts[0]->text(), QStringLiteral("&New\tCtrl+N"));
  EXPECT_TRUE(acts[1]->isSeparator());
  // The Edit menu leaves out its hidden item; checks and enabling show.
  undo->SetChecked(true);
  undo->SetEnabled(false);
  QMenu* editMenu = bar->actions()[1]->menu();
  emit editMenu->aboutToShow();
  acts = editMenu->actions();
  ASSERT_EQ(acts.size(), 1);
  EXPECT_EQ(acts[0]->text(), QStringLiteral("&Undo\tAlt+BkSp"));
  EXPECT_TRUE(acts[0]->isChecked());
  EXPECT_FALSE(acts[0]->isEnabled());

  // Opening a menu is its item's click, and what that adds shows at once.
  QMenu* winMenu = bar->actions()[2]->menu();
  window->OnClick = [&](TObject*) {
    while (window->Count() > 1) window->Delete(1);
    window->Add(NewLine(form));
    window->Add(NewItem(form, u"C:/drawings/shaft.kdr", 0, true, true, nullptr, u"Wokno_0"));
  };
  emit winMenu->aboutToShow();
  acts = winMenu->actions();
  ASSERT_EQ(acts.size(), 3);
  EXPECT_EQ(acts[2]->text(), QStringLiteral("C:/drawings/shaft.kdr"));
  EXPECT_TRUE(acts[2]->isChecked());
  // Choosing an item clicks it.
  clicks.clear();
  emit fileMenu->aboutToShow();
  fileMenu->actions()[2]->trigger();
  EXPECT_EQ(clicks, (std::vector<std::string>{"File1", "Exit1"}));

  // A new top-level item reaches the bar.
  Item(menu->Items(), u"Help1", u"&Help");
  Pump();
  EXPECT_EQ(bar->actions().size(), 4);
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
  QMenu* fileMenu = menu->NativeBar()->actions()[0]->menu();
  emit fileMenu->aboutToShow();
  auto* wa = dynamic_cast<QWidgetAction*>(fileMenu->actions()[0]);
  ASSERT_NE(wa, nullptr);
  QWidget* w = wa->defaultWidget();
  EXPECT_EQ(w->sizeHint().height(), 20);
  EXPECT_GT(w->sizeHint().width(), 130);
  w->resize(w->sizeHint());
  QImage img = w->grab().toImage();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].name, "New1");
  EXPECT_EQ(draws[0].rect, Rect(0, 0, w->width(), 20));
  EXPECT_FALSE(draws[0].selected);
  EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0xFFFF00u);
  // A disabled owner-drawn item is drawn too (greyed by its event) and its action is off.
  auto* exitWa = dynamic_cast<QWidgetAction*>(fileMenu->actions()[2]);
  ASSERT_NE(exitWa, nullptr);
  EXPECT_FALSE(exitWa->isEnabled());
  // Choosing the owner-drawn item clicks it.
  clicks.clear();
  wa->trigger();
  EXPECT_EQ(clicks, (std::vector<std::string>{"New1"}));
}

TEST_F(MenuTest, PopupMenusOpenAfterOnPopupAndClickTheirItems) {
  auto* pm = CreateObject<TPopupMenu>(form);
  TMenuItem* del = Item(pm->Items(), u"Del", u"&Delete");
  TMenuItem* sub = Item(pm->Items(), u"More", u"&More");
  Item(sub, u"Deep", u"D&eep");
  std::vector<std::string> order;
  pm->OnPopup = [&](TObject*) {
    order.push_back("popup");
    del->SetEnabled(false);
  };
  pm->Popup(100, 100);
  QMenu* m = pm->NativeMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"popup"}));
  EXPECT_FALSE(m->actions()[0]->isEnabled());
  ASSERT_NE(m->actions()[1]->menu(), nullptr);
  QMenu* deep = m->actions()[1]->menu();
  clicks.clear();
  emit deep->aboutToShow();
  deep->actions()[0]->trigger();
  EXPECT_EQ(clicks, (std::vector<std::string>{"More", "Deep"}));
  m->hide();
  auto* target = CreateObject<TEdit>(form);
  pm->SetPopupComponent(target);
  FreeObject(target);
  EXPECT_EQ(pm->PopupComponent(), nullptr);
  // Freeing the menu while it shows is safe.
  FreeObject(pm);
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
    ASSERT_NE(menu->NativeBar(), nullptr);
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
