// Common controls: list views (report and icon views, selection events,
// sorting, label editing), page controls, up-down buttons, progress and
// track bars, status bars.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "classlib/ComCtrls.h"
#include "classlib/Forms.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

// Puts common controls on a shown form and compares their state with that of the Qt widgets behind
// them. Make builds and places a control, and Files fills a report list with two drawings and two
// folders that the list view tests start from. User actions are imitated on the native widget by
// mouse and key events or by setting its value, and handlers record what they hear so that order
// and number can be checked. Native widget pointers are fetched again when a view style changes.
class ComCtrlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(20, 20, 500, 400);
    form->Show();
    Pump();
  }
  void TearDown() override {
    // The form owns what Make created, so this frees the controls too.
    FreeObject(form);
    Pump();
  }
  // The form is the owner even when another parent is given, so callers never free the result. The
  // rectangle is split into position and size, as SetBounds takes no edges.
  template <class T>
  T* Make(const char* name, TRect r, TWinControl* parent = nullptr) {
    T* c = CreateObject<T>(form);
    c->SetName(FromUtf8(name));
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    c->SetParent(parent ? parent : form);
    return c;
  }
  // The file list of the program's open dialog, in report view.
  TListView* Files() {
    auto* lv = Make<TListView>("Folders", Bounds(10, 10, 460, 300));
    lv->SetViewStyle(vsReport);
    lv->SetRowSelect(true);
    lv->SetColumnClick(false);
    struct Col {
      const char16_t* caption;
      Integer width;
      TAlignment align;
    } cols[] = {{u"Název", 150, taLeftJustify}, {u"Velikost (kB)", 60, taRightJustify}, {u"Typ", 120, taLeftJustify}};
    for (const Col& c : cols) {
      TListColumn* col = lv->Columns()->Add();
      col->SetCaption(c.caption);
      col->SetWidth(c.width);
      col->SetAlignment(c.align);
    }
    struct Row {
      const char16_t* name;
      const char16_t* size;
      Integer image;  // 0: folder
    } rows[] = {{u"shaft.dw1", u"12", 1}, {u"Archive", u"", 0}, {u"bolt.dw1", u"3", 1}, {u"Backup", u"", 0}};
    // Must be paired with EndUpdate below, which ends the bulk change once all rows are in.
    lv->Items()->BeginUpdate();
    for (const Row& r : rows) {
      TListItem* it = lv->Items()->Add();
      it->SetCaption(r.name);
      // The caption fills column 0, so subitem 0 belongs to column 1 (size) and subitem 1 to
      // column 2 (type). Folders get an empty size to keep the type in its place.
      it->SubItems()->Add(r.size);
      it->SubItems()->Add(r.image ? u"Kestrane" : u"Folder");
      it->SetImageIndex(r.image);
    }
    lv->Items()->EndUpdate();
    return lv;
  }
  // Reads the list's items rather than the widget's rows, so tests that sort check the widget
  // separately.
  std::vector<std::string> Captions(TListView* lv) {
    std::vector<std::string> out;
    for (Integer i = 0; i < lv->Items()->Count(); ++i) out.push_back(ToUtf8(lv->Items()->Item(i)->Caption()));
    return out;
  }
  TForm* form = nullptr;
};

TEST_F(ComCtrlsTest, ReportViewShowsColumnsAndSubItems) {
  TListView* lv = Files();
  auto* t = qobject_cast<QTreeWidget*>(lv->NativeWidget());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->columnCount(), 3);
  EXPECT_EQ(t->headerItem()->text(1), QStringLiteral("Velikost (kB)"));
  EXPECT_EQ(t->columnWidth(0), 150);
  ASSERT_EQ(t->topLevelItemCount(), 4);
  EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral("shaft.dw1"));
  EXPECT_EQ(t->topLevelItem(0)->text(1), QStringLiteral("12"));
  // Tests one bit, as the alignment may also hold a vertical flag.
  EXPECT_TRUE(t->topLevelItem(0)->textAlignment(1) & Qt::AlignRight);
  // Changes of an item reach its row.
  lv->Items()->Item(2)->SetCaption(u"bolt2.dw1");
  lv->Items()->Item(2)->SubItems()->SetStrings(0, u"4");
  EXPECT_EQ(t->topLevelItem(2)->text(0), QStringLiteral("bolt2.dw1"));
  EXPECT_EQ(t->topLevelItem(2)->text(1), QStringLiteral("4"));
  lv->Items()->Delete(0);
  EXPECT_EQ(t->topLevelItemCount(), 3);
  // Three items remain after the deletion, so 3 is the first index past the end.
  EXPECT_THROW(lv->Items()->Item(3), EListError);
  lv->Items()->Clear();
  EXPECT_EQ(t->topLevelItemCount(), 0);
}

TEST_F(ComCtrlsTest, ColumnChangesReachTheHeader) {
  TListView* lv = Files();
  auto* t = qobject_cast<QTreeWidget*>(lv->NativeWidget());
  ASSERT_NE(t, nullptr);
  TListColumns* cols = lv->Columns();
  EXPECT_EQ(cols->Items(2)->Index(), 2);
  cols->Items(1)->SetCaption(u"Size");
  cols->Items(2)->SetWidth(80);
  EXPECT_EQ(t->headerItem()->text(1), QStringLiteral("Size"));
  EXPECT_EQ(t->columnWidth(2), 80);
  // Held across the deletion of its neighbour: the same column object must then report index 1
  // instead of 2.
  TListColumn* type = cols->Items(2);
  cols->Delete(1);
  EXPECT_EQ(cols->Count(), 2);
  EXPECT_EQ(type->Index(), 1);
  EXPECT_EQ(t->columnCount(), 2);
  EXPECT_EQ(t->headerItem()->text(1), QStringLiteral("Typ"));
  // Caught by hand because the message text is checked too; ADD_FAILURE covers the case where
  // nothing is thrown.
  try {
    cols->Items(5);
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (5)");
  }
  EXPECT_THROW(cols->Delete(2), EListError);
  cols->Clear();
  EXPECT_EQ(cols->Count(), 0);
  EXPECT_TRUE(t->isHeaderHidden());
}

TEST_F(ComCtrlsTest, SelectionEventsComeOncePerChangeInOrder) {
  TListView* lv = Files();
  std::vector<std::string> ev;
  lv->OnSelectItem = [&](TObject*, TListItem* item, bool sel) {
    ev.push_back((sel ? "+" : "-") + ToUtf8(item->Caption()));
  };
  lv->Items()->Item(0)->SetSelected(true);
  lv->Items()->Item(2)->SetSelected(true);
  // Two calls give three events, since selecting the second item first deselects the one before
  // it.
  EXPECT_EQ(ev, (std::vector<std::string>{"+shaft.dw1", "-shaft.dw1", "+bolt.dw1"}));
  EXPECT_EQ(lv->Selected(), lv->Items()->Item(2));
  EXPECT_EQ(lv->SelCount(), 1);
  auto* t = qobject_cast<QTreeWidget*>(lv->NativeWidget());
  EXPECT_TRUE(t->topLevelItem(2)->isSelected());
  // The user clicks another row.
  ev.clear();
  int clicks = 0;
  lv->OnClick = [&](TObject*) { ++clicks; };
  // The rectangle is in viewport coordinates, so the mouse events must go to the viewport and not
  // to the tree itself.
  QRect r = t->visualItemRect(t->topLevelItem(1));
  QWidget* vp = t->viewport();
  QPoint p = r.center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(vp, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &release);
  EXPECT_EQ(ev, (std::vector<std::string>{"-bolt.dw1", "+Archive"}));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(lv->GetItemAt(p.x(), p.y()), lv->Items()->Item(1));
  // Deleting the selected item leaves no selection behind.
  lv->Items()->Delete(1);
  // The deleted row, Archive, was the one selected by the click.
  EXPECT_EQ(lv->Selected(), nullptr);
}

TEST_F(ComCtrlsTest, SortingByTheCompareEventPutsFoldersFirst) {
  TListView* lv = Files();
  // Without a sort type the order changes only when a sort is asked for.
  lv->SetSortType(stNone);
  EXPECT_TRUE(lv->AlphaSort());  // by caption without a compare event
  EXPECT_EQ(Captions(lv), (std::vector<std::string>{"Archive", "Backup", "bolt.dw1", "shaft.dw1"}));
  lv->OnCompare = [](TObject*, TListItem* a, TListItem* b, Integer, Integer& c) {
    // Image index 0 marks a folder. Names are compared only when both items are of the same kind.
    bool fa = a->ImageIndex() == 0, fb = b->ImageIndex() == 0;
    if (fa != fb) c = fa ? -1 : 1;
    else c = a->Caption() < b->Caption() ? -1 : a->Caption() > b->Caption() ? 1 : 0;  // case-sensitive
  };
  lv->Items()->Item(2)->SetCaption(u"Zeta.dw1");
  // No compare function is passed, so OnCompare decides the order.
  lv->CustomSort(nullptr, 0);
  // Capital Z has a lower character code than small s, so the case-sensitive comparison puts
  // Zeta.dw1 before shaft.dw1.
  EXPECT_EQ(Captions(lv), (std::vector<std::string>{"Archive", "Backup", "Zeta.dw1", "shaft.dw1"}));
  auto* t = qobject_cast<QTreeWidget*>(lv->NativeWidget());
  EXPECT_EQ(t->topLevelItem(2)->text(0), QStringLiteral("Zeta.dw1"));
  // With a sort type the list keeps itself sorted as items come.
  lv->SetSortType(stText);
  TListItem* a = lv->Items()->Add();
  // Set before the caption, so that a comparison made when the caption arrives already sees a
  // folder. No sort call follows.
  a->SetImageIndex(0);
  a->SetCaption(u"Axle");
  EXPECT_EQ(Captions(lv), (std::vector<std::string>{"Archive", "Axle", "Backup", "Zeta.dw1", "shaft.dw1"}));
}

TEST_F(ComCtrlsTest, LabelEditingAsksBeforeAndAfter) {
  TListView* lv = Files();
  TListItem* item = lv->Items()->Item(0);
  bool allow = false;
  std::vector<std::string> ev;
  // Reads allow at the time of the call, so the test can switch from refusing to permitting
  // without a new handler.
  lv->OnEditing = [&](TObject*, TListItem* i, bool& a) {
    ev.push_back("editing " + ToUtf8(i->Caption()));
    a = allow;
  };
  lv->OnEdited = [&](TObject*, TListItem*, String& s) {
    ev.push_back("edited " + ToUtf8(s));
    s = s + u".bak";
  };
  EXPECT_FALSE(item->EditCaption());
  EXPECT_FALSE(lv->IsEditing());
  allow = true;
  ASSERT_TRUE(item->EditCaption());
  EXPECT_TRUE(lv->IsEditing());
  auto* editor = lv->NativeWidget()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("renamed"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(editor, &enter);
  // Qt's standard item delegates commit an edit ended with Enter through the event queue, so the
  // result is there only after pumping.
  Pump();
  // The refused attempt leaves just its question; the permitted one adds a question and the edited
  // notice.
  EXPECT_EQ(ev, (std::vector<std::string>{"editing shaft.dw1", "editing shaft.dw1", "edited renamed"}));
  // OnEdited gets the text by reference, and what it leaves there becomes the caption: "renamed"
  // turns into "renamed.bak".
  EXPECT_EQ(item->Caption(), u"renamed.bak");
  auto* t = qobject_cast<QTreeWidget*>(lv->NativeWidget());
  EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral("renamed.bak"));
  // A read-only view edits nothing and does not ask.
  ev.clear();
  lv->SetReadOnly(true);
  EXPECT_FALSE(item->EditCaption());
  EXPECT_TRUE(ev.empty());
}

TEST_F(ComCtrlsTest, IconViewKeepsItemsAndSelection) {
  TListView* lv = Files();
  lv->Items()->Item(3)->SetSelected(true);
  lv->SetViewStyle(vsIcon);
  // The icon view is backed by a QListWidget in place of the report view's QTreeWidget, so an
  // earlier widget pointer must not be used after the style changes.
  auto* l = qobject_cast<QListWidget*>(lv->NativeWidget());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->viewMode(), QListView::IconMode);
  EXPECT_EQ(l->count(), 4);
  EXPECT_TRUE(l->item(3)->isSelected());
  lv->SetViewStyle(vsList);
  l = qobject_cast<QListWidget*>(lv->NativeWidget());
  EXPECT_EQ(l->viewMode(), QListView::ListMode);
  EXPECT_EQ(l->item(0)->text(), QStringLiteral("shaft.dw1"));
  // Language files rename items by index, through their captions.
  lv->Items()->Item(0)->SetCaption(u"Dokumenty");
  EXPECT_EQ(l->item(0)->text(), QStringLiteral("Dokumenty"));
}

TEST_F(ComCtrlsTest, PageControlsShowOnePageAndAskBeforeChanging) {
  auto* pc = Make<TPageControl>("Pager", Bounds(10, 10, 400, 300));
  TTabSheet* pages[3];
  const char16_t* names[] = {u"Macros", u"CNC program", u"Simulation"};
  for (int i = 0; i < 3; ++i) {
    pages[i] = CreateObject<TTabSheet>(form);
    pages[i]->SetName(u"TabSheet" + IntToStr(i + 1));
    pages[i]->SetCaption(names[i]);
    // Joining the page control adds the tab. The first page to join becomes the active one, and
    // later ones stay hidden.
    pages[i]->SetPageControl(pc);
  }
  auto* bar = qobject_cast<QTabBar*>(pc->NativeWidget());
  ASSERT_EQ(bar->count(), 3);
  EXPECT_EQ(bar->tabText(1), QStringLiteral("CNC program"));
  EXPECT_EQ(pc->ActivePage(), pages[0]);
  EXPECT_TRUE(pages[0]->Visible());
  EXPECT_FALSE(pages[1]->Visible());
  EXPECT_EQ(pages[1]->BoundsRect(), pc->DisplayRect());
  EXPECT_GT(pc->DisplayRect().Top, 10);

  std::vector<std::string> ev;
  bool allow = false;
  pc->OnChanging = [&](TObject*, bool& a) {
    ev.push_back("changing");
    a = allow;
  };
  // Reads the index inside the handler, which shows that the page has already changed when
  // OnChange comes.
  pc->OnChange = [&](TObject*) { ev.push_back("change " + std::to_string(pc->ActivePageIndex())); };
  bar->setCurrentIndex(2);  // the user clicks the third tab
  EXPECT_EQ(pc->ActivePage(), pages[0]);
  // The tab bar has moved by itself before the question is asked, so a refusal must also move it
  // back.
  EXPECT_EQ(bar->currentIndex(), 0);
  allow = true;
  bar->setCurrentIndex(2);
  EXPECT_EQ(pc->ActivePage(), pages[2]);
  EXPECT_TRUE(pages[2]->Visible());
  EXPECT_FALSE(pages[0]->Visible());
  EXPECT_EQ(ev, (std::vector<std::string>{"changing", "changing", "change 2"}));
  // Setting the page from code fires nothing.
  ev.clear();
  pc->SetActivePageIndex(1);
  EXPECT_TRUE(ev.empty());
  EXPECT_EQ(bar->currentIndex(), 1);
  // Captions from a language file; hidden tabs; a freed page.
  SetPropValue(pages[0], u"Caption", u"Makra");
  EXPECT_EQ(bar->tabText(0), QStringLiteral("Makra"));
  pages[1]->SetTabVisible(false);
  EXPECT_EQ(bar->count(), 2);
  // The hidden page was the active one, so another has to take over.
  EXPECT_NE(pc->ActivePage(), pages[1]);
  FreeObject(pages[2]);
  // The count of pages still includes the page with the hidden tab, while the bar shows only the
  // one visible tab.
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(bar->count(), 1);
}

TEST_F(ComCtrlsTest, UpDownStepsItsEditWithinTheRange) {
  auto* e = Make<TEdit>("Edit1", Bounds(10, 10, 80, 22));
  // The position given here does not last: SetAssociate moves the button to the right edge of the
  // edit.
  auto* ud = Make<TUpDown>("UpDown1", Bounds(0, 0, 17, 22));
  ud->SetMin(10);
  ud->SetMax(1000);
  ud->SetIncrement(10);
  ud->SetPosition(100);
  ud->SetAssociate(e);
  EXPECT_EQ(e->Text(), u"100");
  EXPECT_EQ(ud->Left(), e->Left() + e->Width());
  // The button's width is taken out of the edit, so the pair together keeps the edit's original
  // 80.
  EXPECT_EQ(e->Width() + ud->Width(), 80);
  std::vector<TUDBtnType> clicks;
  ud->OnClick = [&](TObject*, TUDBtnType b) { clicks.push_back(b); };
  ud->ClickButton(btNext);
  EXPECT_EQ(e->Text(), u"110");
  // A typed value is where the next step starts.
  e->SetText(u"990");
  ud->ClickButton(btNext);
  // The step starts from the typed 990, giving 1000; from the previous position of 110 it would
  // have given 120.
  EXPECT_EQ(ud->Position(), 1000);
  EXPECT_EQ(e->Text(), u"1,000");  // thousands separated, as the control shows them
  ud->ClickButton(btNext);
  EXPECT_EQ(ud->Position(), 1000);  // stops at the end
  ud->SetThousands(false);
  EXPECT_EQ(e->Text(), u"1000");
  e->SetText(u"abc");  // not a number: the last position stays
  ud->ClickButton(btPrev);
  // The text is not a number, so the step starts from the last position: 1000 - 10 = 990.
  EXPECT_EQ(e->Text(), u"990");
  ud->SetWrap(true);
  ud->SetPosition(10);
  ud->ClickButton(btPrev);
  // With wrapping on, a step down from the minimum of 10 lands on the maximum.
  EXPECT_EQ(ud->Position(), 1000);
  // A press on the upper half steps up.
  Click(ud->Handle(), 5, 3);
  // The position was 1000, so the step up wraps round to the minimum.
  EXPECT_EQ(ud->Position(), 10);
  // Five ClickButton calls and one mouse press. The call made at the upper end counts as well,
  // although the position did not move.
  EXPECT_EQ(clicks.size(), 6u);
  EXPECT_EQ(clicks.back(), btNext);
  bool allow = false;
  ud->OnChanging = [&](TObject*, bool& a) { a = allow; };
  ud->ClickButton(btNext);
  // A refusal in OnChanging keeps the old position.
  EXPECT_EQ(ud->Position(), 10);
}

TEST_F(ComCtrlsTest, ProgressAndTrackBarsStayInRange) {
  auto* pb = Make<TProgressBar>("PB", Bounds(10, 10, 200, 16));
  pb->SetMin(0);
  pb->SetMax(12);
  pb->SetStep(1);
  for (int i = 0; i < 5; ++i) pb->StepIt();
  EXPECT_EQ(pb->Position(), 5);
  auto* qp = qobject_cast<QProgressBar*>(pb->NativeWidget());
  EXPECT_EQ(qp->value(), 5);
  EXPECT_EQ(qp->maximum(), 12);
  pb->StepBy(100);
  // 5 + 100 is past the maximum, so the bar stops at 12; likewise -3 below becomes 0.
  EXPECT_EQ(pb->Position(), 12);
  pb->SetPosition(-3);
  EXPECT_EQ(pb->Position(), 0);

  auto* tb = Make<TTrackBar>("Speed", Bounds(10, 40, 200, 30));
  tb->SetMin(1);
  tb->SetMax(100);
  int changes = 0;
  tb->OnChange = [&](TObject*) { ++changes; };
  tb->SetPosition(50);
  tb->SetPosition(50);
  tb->SetPosition(500);
  EXPECT_EQ(tb->Position(), 100);
  auto* s = qobject_cast<QSlider*>(tb->NativeWidget());
  EXPECT_EQ(s->value(), 100);
  s->setValue(20);  // the user drags
  EXPECT_EQ(tb->Position(), 20);
  // The changes are to 50, to 100 (cut down from 500) and to 20 by the slider. Setting 50 a second
  // time fires nothing. Unlike the page control, setting the position from code does fire the
  // event.
  EXPECT_EQ(changes, 3);
}

TEST_F(ComCtrlsTest, StatusBarsLayOutTheirPanels) {
  auto* sb = Make<TStatusBar>("StatusBar1", Bounds(0, 0, 300, 20));
  EXPECT_EQ(sb->Align(), alBottom);
  // The bar was made at the top of the form; its bottom alignment moves it to the lower edge of
  // the client area.
  EXPECT_EQ(sb->Top() + sb->Height(), form->ClientHeight());
  TStatusPanel* a = sb->Panels()->Add();
  a->SetWidth(110);
  TStatusPanel* b = sb->Panels()->Add();
  b->SetWidth(120);
  b->SetText(u"Ready");
  EXPECT_EQ(sb->PanelRect(0).Left, 0);
  // The first panel's width of 110 plus a gap of 2.
  EXPECT_EQ(sb->PanelRect(1).Left, 112);
  // Its own width of 120 is not used.
  EXPECT_EQ(sb->PanelRect(1).Right, sb->Width());  // the last takes the rest
  EXPECT_EQ(b->Index(), 1);
  EXPECT_THROW(sb->Panels()->Items(2), EListError);
  QImage img = Grab(form->Handle()).copy();
  // Some text is drawn inside the second panel.
  bool dark = false;
  // The search starts just right of the panel's edge at 112 and stays a few rows clear of the top
  // and bottom, so that borders are not taken for text. A grey value under 100 counts as dark.
  for (int x = 115; x < 160 && !dark; ++x)
    for (int y = sb->Top() + 4; y < sb->Top() + sb->Height() - 3; ++y)
      if (qGray(img.pixel(x, y)) < 100) dark = true;
  EXPECT_TRUE(dark);
}

}  // namespace
