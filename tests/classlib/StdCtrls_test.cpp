// Standard controls over Qt widgets: properties into the widget and back,
// typed keys through the control's events, buttons with default and cancel,
// check and radio buttons, lists and combo boxes with owner drawing, and
// the texts language files set by property name.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "platform/GdiPlus.h"
#include "platform/OwnerDraw.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
  if (type == QEvent::MouseMove) held = Qt::LeftButton;
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : b, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void ClickWidget(QWidget* w, QPoint p) {
  SendMouse(w, QEvent::MouseButtonPress, p);
  SendMouse(w, QEvent::MouseButtonRelease, p);
}
// Types text into the focused window as a user would, one key per character.
void Type(HWND h, const QString& text) {
  for (QChar c : text) {
    int key = c.toUpper().unicode() < 0x80 ? c.toUpper().unicode() : 0;
    KeyPress(h, key, QString(c));
  }
}

class StdCtrlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 320);
    form->Show();
    Pump();
  }
  void TearDown() override {
    FreeObject(form);
    Pump();
  }
  template <class T>
  T* Make(const char* name, TRect r, TWinControl* parent = nullptr) {
    T* c = CreateObject<T>(form);
    c->SetName(FromUtf8(name));
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    c->SetParent(parent ? parent : form);
    return c;
  }
  TForm* form = nullptr;
  std::vector<std::string> trace;
};

TEST_F(StdCtrlsTest, EditTextGoesBothWaysAndKeysPassTheControlFirst) {
  auto* e = Make<TEdit>("Edit1", Bounds(10, 10, 150, 22));
  e->SetText(u"Prog1");
  auto* le = qobject_cast<QLineEdit*>(e->NativeWidget());
  ASSERT_NE(le, nullptr);
  EXPECT_EQ(le->text(), QStringLiteral("Prog1"));

  e->OnKeyPress = [&](TObject*, Char& k) {
    trace.push_back(std::string("press ") + static_cast<char>(k));
    if (k == u'x') k = 0;              // refused
    if (k == u',') k = u'.';           // replaced
  };
  e->OnChange = [&](TObject*) { trace.push_back("change " + ToUtf8(e->Text())); };
  e->SetText(String());
  trace.clear();
  e->SetFocus();
  EXPECT_TRUE(e->Focused());
  EXPECT_TRUE(le->hasFocus());
  Type(e->Handle(), QStringLiteral("1x,5"));
  EXPECT_EQ(e->Text(), u"1.5");
  EXPECT_EQ(trace, (std::vector<std::string>{"press 1", "change 1", "press x", "press ,", "change 1.", "press 5",
                                             "change 1.5"}));
  EXPECT_TRUE(e->Modified());

  // Editing keys the control lets through reach the widget.
  KeyPress(e->Handle(), Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(e->Text(), u"1.");

  // Non-ASCII, empty and very long texts.
  e->SetText(u"Průměr ∅ 40");
  EXPECT_EQ(le->text(), QString::fromUtf8("Průměr ∅ 40"));
  Type(e->Handle(), QString::fromUtf8("ž"));
  EXPECT_EQ(e->Text(), u"Průměr ∅ 40ž");
  e->SetText(String(100000, u'9'));
  EXPECT_EQ(e->Text().size(), 100000u);
  e->SetMaxLength(4);
  e->SetText(u"123456");
  EXPECT_EQ(e->Text(), u"1234");
  e->SetText(String());
  EXPECT_TRUE(le->text().isEmpty());

  // Selection.
  e->SetMaxLength(0);
  e->SetText(u"abcdef");
  e->SetSelStart(1);
  e->SetSelLength(3);
  EXPECT_EQ(e->SelText(), u"bcd");
  EXPECT_EQ(le->selectedText(), QStringLiteral("bcd"));
  e->SetSelText(u"X");
  EXPECT_EQ(e->Text(), u"aXef");
}

TEST_F(StdCtrlsTest, AClickIntoAnotherEditMovesTheFocusWithExitAndEnter) {
  auto* a = Make<TEdit>("Edit1", Bounds(10, 10, 100, 22));
  auto* b = Make<TEdit>("Edit2", Bounds(10, 40, 100, 22));
  a->OnExit = [&](TObject*) { trace.push_back("exit a"); };
  b->OnEnter = [&](TObject*) { trace.push_back("enter b"); };
  b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { trace.push_back("down b"); };
  a->SetFocus();
  trace.clear();
  QWidget* w = b->NativeWidget();
  w->setFocus(Qt::MouseFocusReason);  // what a press does to a widget that takes focus
  ClickWidget(w, QPoint(5, 5));
  EXPECT_TRUE(b->Focused());
  EXPECT_EQ(form->ActiveControl(), b);
  EXPECT_EQ(trace, (std::vector<std::string>{"exit a", "enter b", "down b"}));
}

TEST_F(StdCtrlsTest, TheTextOutlivesTheWindow) {
  auto* e = CreateObject<TEdit>(form);
  e->SetText(u"before");       // no window yet
  e->SetParent(form);
  EXPECT_EQ(qobject_cast<QLineEdit*>(e->NativeWidget())->text(), QStringLiteral("before"));
  e->RecreateWnd();
  EXPECT_EQ(qobject_cast<QLineEdit*>(e->NativeWidget())->text(), QStringLiteral("before"));
}

TEST_F(StdCtrlsTest, MemoLinesAreItsTextSplit) {
  auto* m = Make<TMemo>("HintMemo", Bounds(10, 10, 200, 100));
  m->Lines()->Add(u"first");
  m->Lines()->Add(u"second");
  EXPECT_EQ(m->Text(), u"first\r\nsecond");
  EXPECT_EQ(qobject_cast<QPlainTextEdit*>(m->NativeWidget())->toPlainText(), QStringLiteral("first\nsecond"));
  m->Lines()->Insert(1, u"middle");
  m->Lines()->Delete(0);
  EXPECT_EQ(m->Lines()->Count(), 2);
  EXPECT_EQ(m->Lines()->Strings(0), u"middle");
  EXPECT_THROW(m->Lines()->Strings(5), EStringListError);
  m->Lines()->SetText(u"a\nb\n");
  EXPECT_EQ(m->Lines()->Count(), 2);
  m->Lines()->Clear();
  EXPECT_EQ(m->Lines()->Count(), 0);
  // Return makes a new line in a memo rather than closing the dialog.
  m->SetFocus();
  Type(m->Handle(), QStringLiteral("x"));
  KeyPress(m->Handle(), Qt::Key_Return, QStringLiteral("\r"));
  Type(m->Handle(), QStringLiteral("y"));
  EXPECT_EQ(m->Lines()->Count(), 2);
}

TEST_F(StdCtrlsTest, DefaultAndCancelButtonsAnswerReturnAndEscape) {
  auto* edit = Make<TEdit>("ProgNoEdt", Bounds(10, 10, 100, 22));
  auto* ok = Make<TButton>("OkBtn", Bounds(10, 50, 75, 25));
  auto* cancel = Make<TButton>("CancelBtn", Bounds(100, 50, 75, 25));
  auto* other = Make<TButton>("Other", Bounds(200, 50, 75, 25));
  ok->SetCaption(u"&OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  ok->OnClick = [&](TObject*) { trace.push_back("ok"); };
  cancel->OnClick = [&](TObject*) { trace.push_back("cancel"); };
  other->OnClick = [&](TObject*) { trace.push_back("other"); };
  EXPECT_EQ(qobject_cast<QPushButton*>(ok->NativeWidget())->text(), QStringLiteral("&OK"));

  struct Case {
    TWinControl* focus;
    int key;
    const char* text;
    std::vector<std::string> clicks;
    TModalResult result;
  } cases[] = {
      {edit, Qt::Key_Return, "\r", {"ok"}, mrOk},
      {edit, Qt::Key_Escape, "\x1b", {"cancel"}, mrCancel},
      // A focused button takes Return for itself.
      {other, Qt::Key_Return, "\r", {"other"}, mrNone},
      {other, Qt::Key_Escape, "\x1b", {"cancel"}, mrCancel},
  };
  for (const Case& c : cases) {
    trace.clear();
    form->SetModalResult(mrNone);
    c.focus->SetFocus();
    KeyPress(c.focus->Handle(), c.key, QString::fromLatin1(c.text));
    EXPECT_EQ(trace, c.clicks) << c.text;
    EXPECT_EQ(form->ModalResult(), c.result);
  }

  // Space on a focused button clicks it once; so does a mouse click.
  trace.clear();
  other->SetFocus();
  KeyPress(other->Handle(), Qt::Key_Space, QStringLiteral(" "));
  ClickWidget(other->NativeWidget(), QPoint(10, 10));
  EXPECT_EQ(trace, (std::vector<std::string>{"other", "other"}));

  // The accelerator of a caption clicks its button.
  trace.clear();
  edit->SetFocus();
  KeyPress(edit->Handle(), Qt::Key_O, QStringLiteral("o"), Qt::AltModifier);
  EXPECT_EQ(trace, (std::vector<std::string>{"ok"}));

  // Tab walks the tab order.
  edit->SetFocus();
  KeyPress(edit->Handle(), Qt::Key_Tab, QStringLiteral("\t"));
  EXPECT_TRUE(ok->Focused());
  KeyPress(ok->Handle(), Qt::Key_Tab, QStringLiteral("\t"));
  EXPECT_TRUE(cancel->Focused());
  // A disabled control is skipped.
  other->SetEnabled(false);
  KeyPress(cancel->Handle(), Qt::Key_Tab, QStringLiteral("\t"));
  EXPECT_TRUE(edit->Focused());
}

TEST_F(StdCtrlsTest, AModalDialogEndsWithItsDefaultOrCancelButton) {
  struct Case {
    int key;
    const char* text;
    TModalResult result;
  } cases[] = {{Qt::Key_Return, "\r", mrOk}, {Qt::Key_Escape, "\x1b", mrCancel}};
  for (const Case& c : cases) {
    auto* dlg = CreateObject<TForm>(nullptr);
    dlg->SetBounds(100, 100, 300, 150);
    dlg->SetBorderStyle(bsDialog);
    auto* e = CreateObject<TEdit>(dlg);
    e->SetBounds(10, 10, 100, 22);
    e->SetParent(dlg);
    auto* ok = CreateObject<TButton>(dlg);
    ok->SetBounds(10, 50, 75, 25);
    ok->SetParent(dlg);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = CreateObject<TButton>(dlg);
    cancel->SetBounds(100, 50, 75, 25);
    cancel->SetParent(dlg);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    dlg->SetActiveControl(e);
    // The user types a value and presses the key once the dialog shows.
    QTimer::singleShot(50, [&] {
      Type(e->Handle(), QStringLiteral("42"));
      KeyPress(e->Handle(), c.key, QString::fromLatin1(c.text));
    });
    EXPECT_EQ(dlg->ShowModal(), c.result) << c.text;
    EXPECT_EQ(e->Text(), u"42");
    EXPECT_FALSE(dlg->Visible());
    FreeObject(dlg);
    Pump();
  }
}

TEST_F(StdCtrlsTest, ChecksAndRadiosClickOncePerChange) {
  auto* cb = Make<TCheckBox>("CheckBox1", Bounds(10, 10, 120, 20));
  int clicks = 0;
  cb->OnClick = [&](TObject*) { ++clicks; };
  cb->SetChecked(true);
  cb->SetChecked(true);  // no change, no click
  EXPECT_EQ(clicks, 1);
  auto* qcb = qobject_cast<QCheckBox*>(cb->NativeWidget());
  EXPECT_TRUE(qcb->isChecked());
  ClickWidget(qcb, QPoint(6, 8));
  EXPECT_FALSE(cb->Checked());
  EXPECT_EQ(clicks, 2);
  cb->SetAllowGrayed(true);
  cb->SetState(cbGrayed);
  EXPECT_EQ(qcb->checkState(), Qt::PartiallyChecked);

  auto* group = Make<TGroupBox>("GroupBox1", Bounds(10, 40, 200, 120));
  group->SetCaption(u"  Units  ");
  EXPECT_GT(group->ClientRect().Top, 0);
  auto* r1 = Make<TRadioButton>("mm", Bounds(8, 20, 80, 20), group);
  auto* r2 = Make<TRadioButton>("inch", Bounds(8, 44, 80, 20), group);
  auto* outside = Make<TRadioButton>("other", Bounds(250, 40, 80, 20));
  std::vector<std::string> radios;
  r1->OnClick = [&](TObject*) { radios.push_back("mm"); };
  r2->OnClick = [&](TObject*) { radios.push_back("inch"); };
  outside->SetChecked(true);
  r1->SetChecked(true);
  ClickWidget(r2->NativeWidget(), QPoint(6, 8));
  EXPECT_TRUE(r2->Checked());
  EXPECT_FALSE(r1->Checked());
  EXPECT_TRUE(outside->Checked());  // another parent, another group
  ClickWidget(r2->NativeWidget(), QPoint(6, 8));  // already checked: nothing
  EXPECT_TRUE(r2->Checked());
  EXPECT_EQ(radios, (std::vector<std::string>{"mm", "inch"}));
  // Accelerators: a check box toggles, a radio button checks.
  cb->SetCaption(u"&Fit to page");
  r1->SetCaption(u"&Metric");
  bool wasChecked = cb->Checked();
  KeyPress(form->Handle(), Qt::Key_F, QStringLiteral("f"), Qt::AltModifier);
  EXPECT_NE(cb->Checked(), wasChecked);
  EXPECT_TRUE(cb->Focused());
  KeyPress(form->Handle(), Qt::Key_M, QStringLiteral("m"), Qt::AltModifier);
  EXPECT_TRUE(r1->Checked());
  EXPECT_FALSE(r2->Checked());
}

// A box's items tell it of each line added as an insertion at its index,
// whichever way the line comes through the list it hands out (a text given
// up, a named one, with an object, inserted): a box told of anything else rebuilds every item, and
// a list of thousands filled line by line would take minutes.
TEST(ItemStringsTest, EveryLineAddedIsToldAsAnInsertionAtItsIndex) {
  std::vector<std::pair<Integer, Integer>> told;
  TItemStrings items([&told](Integer kind, Integer index) { told.emplace_back(kind, index); });
  // As a box hands its items out.
  TStrings& lines = items;
  const String named = u"named";
  lines.Add(String(u"given up"));
  lines.Add(named);
  lines.AddObject(u"with an object", nullptr);
  lines.Insert(1, u"inserted");
  lines.Append(u"appended");
  using P = std::pair<Integer, Integer>;
  EXPECT_EQ(told, (std::vector<P>{{TItemStrings::icInsert, 0}, {TItemStrings::icInsert, 1}, {TItemStrings::icInsert, 2},
                                  {TItemStrings::icInsert, 1}, {TItemStrings::icInsert, 4}}));
  EXPECT_EQ(items.Strings(0), u"given up");
  EXPECT_EQ(items.Strings(1), u"inserted");
  EXPECT_EQ(items.Strings(4), u"appended");
}

TEST_F(StdCtrlsTest, ListBoxKeepsItsSelectionThroughItemChanges) {
  auto* lb = Make<TListBox>("ListBox2", Bounds(10, 10, 150, 120));
  for (const char16_t* s : {u"Facing", u"Roughing", u"Finishing", u"Threading"}) lb->Items()->Add(s);
  auto* lw = qobject_cast<QListWidget*>(lb->NativeWidget());
  ASSERT_EQ(lw->count(), 4);
  lb->SetItemIndex(2);
  EXPECT_EQ(lw->currentRow(), 2);
  lb->Items()->Insert(0, u"Start");
  EXPECT_EQ(lb->ItemIndex(), 3);
  EXPECT_EQ(lw->item(3)->text(), QStringLiteral("Finishing"));
  lb->Items()->Delete(3);
  EXPECT_EQ(lb->ItemIndex(), -1);
  lb->SetItemIndex(9);
  EXPECT_EQ(lb->ItemIndex(), -1);
  EXPECT_THROW(lb->Selected(7), EListError);

  // A click selects, then OnMouseDown and OnClick see the new index.
  std::vector<std::string> seen;
  lb->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
    seen.push_back("down " + std::to_string(lb->ItemAtPos(Point(x, y), true)) + " " +
                   std::to_string(lb->ItemIndex()));
  };
  lb->OnClick = [&](TObject*) { seen.push_back("click " + std::to_string(lb->ItemIndex())); };
  lb->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { seen.push_back("up"); };
  TRect r1 = lb->ItemRect(1);
  ClickWidget(lw->viewport(), QPoint(r1.Left + 5, r1.Top + 3));
  EXPECT_EQ(lb->ItemIndex(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 1 1", "click 1", "up"}));
  // A press on the selected item changes nothing and does not click.
  seen.clear();
  ClickWidget(lw->viewport(), QPoint(r1.Left + 5, r1.Top + 3));
  EXPECT_EQ(seen, (std::vector<std::string>{"down 1 1", "up"}));
  // Keys move the selection and click.
  seen.clear();
  lb->SetFocus();
  KeyPress(lb->Handle(), Qt::Key_Down);
  EXPECT_EQ(lb->ItemIndex(), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"click 2"}));
  lb->Items()->Clear();
  EXPECT_EQ(lw->count(), 0);
  EXPECT_EQ(lb->ItemIndex(), -1);
}

TEST_F(StdCtrlsTest, OwnerDrawnListGetsItemRectanglesAndStates) {
  auto* lb = Make<TListBox>("m", Bounds(10, 10, 160, 120));
  lb->SetStyle(lbOwnerDrawFixed);
  lb->SetItemHeight(18);
  for (const char16_t* s : {u"N10 G0", u"N20 G1", u"N30 M30"}) lb->Items()->Add(s);
  struct Call {
    Integer index;
    TRect rect;
    bool selected;
  };
  std::vector<Call> calls;
  lb->OnDrawItem = [&](TWinControl* c, Integer i, TRect r, TOwnerDrawState st) {
    EXPECT_EQ(c, lb);
    calls.push_back({i, r, st.Contains(odSelected)});
    lb->Canvas()->Brush()->SetColor(i == 1 ? clRed : clWhite);
    lb->Canvas()->FillRect(r);
  };
  lb->SetItemIndex(1);
  Grab(form->Handle());
  ASSERT_GE(calls.size(), 3u);
  auto* lw = qobject_cast<QListWidget*>(lb->NativeWidget());
  for (const Call& c : calls) {
    EXPECT_EQ(c.rect.Top, c.index * 18) << c.index;
    EXPECT_EQ(c.rect.Height(), 18);
    EXPECT_EQ(c.rect.Width(), lw->viewport()->width());
    EXPECT_EQ(c.selected, c.index == 1);
  }
  // What the event painted is what shows.
  QImage img = lw->viewport()->grab().toImage();
  EXPECT_EQ(img.pixel(20, 18 + 9) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(20, 9) & 0xFFFFFF, 0xFFFFFFu);

  // Variable heights come from OnMeasureItem.
  lb->OnMeasureItem = [](TWinControl*, Integer i, Integer& h) { h = 10 + 10 * i; };
  lb->SetStyle(lbOwnerDrawVariable);
  EXPECT_EQ(lb->ItemRect(2).Top, 10 + 20);
  EXPECT_EQ(lb->ItemRect(2).Height(), 30);
}

// A list box clips an item wider than itself at its edge, as the system's
// list does: a separator drawn as a row of dashes runs to the edge instead
// of ending in an ellipsis.
TEST_F(StdCtrlsTest, AnItemWiderThanTheListIsClippedNotElided) {
  auto* lb = Make<TListBox>("ListBox1", Bounds(10, 10, 120, 80));
  lb->Items()->Add(u"Tool change");
  lb->Items()->Add(String(52, u'\u2014'));
  // More items than it shows: with its scroll bar the list elided them.
  for (int i = 0; i < 20; ++i) lb->Items()->Add(u"Roughing pass");
  Grab(form->Handle());
  auto* lw = qobject_cast<QListWidget*>(lb->NativeWidget());
  ASSERT_NE(lw, nullptr);
  const QImage img = lw->viewport()->grab().toImage();
  const TRect r = lb->ItemRect(1);
  auto dark = [&img](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
  // The dashes' row: the one of the item with the most dark pixels.
  int row = -1, most = 0;
  for (int y = r.Top; y < r.Bottom && y < img.height(); ++y) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += dark(x, y);
    if (n > most) most = n, row = y;
  }
  ASSERT_GE(row, 0);
  // Its last pixels before the edge are dashes, not the gap before an
  // ellipsis sitting on the baseline.
  int tail = 0;
  for (int x = img.width() - 12; x < img.width() - 2; ++x) tail += dark(x, row);
  EXPECT_GE(tail, 8) << "row " << row << " of a list " << img.width() << " wide";
}

// A list whose items are measured by its last one scrolls sideways over the
// width it is given: a first item wider than the list and the last shows
// its end once scrolled there; with no width given it does not scroll.
TEST_F(StdCtrlsTest, AListScrollsSidewaysOverTheWidthItIsGiven) {
  auto* lb = Make<TListBox>("ListBox1", Bounds(10, 10, 120, 80));
  lb->Items()->Add(String(40, u'x') + u"WWWWW");
  lb->Items()->Add(u"M30");
  Grab(form->Handle());
  auto* lw = qobject_cast<QListWidget*>(lb->NativeWidget());
  ASSERT_NE(lw, nullptr);
  EXPECT_EQ(lw->horizontalScrollBar()->maximum(), 0);
  lb->SetScrollWidth(400);
  EXPECT_EQ(lb->ScrollWidth(), 400);
  Grab(form->Handle());
  ASSERT_GT(lw->horizontalScrollBar()->maximum(), 0) << "no way to the item's end";
  lw->horizontalScrollBar()->setValue(lw->horizontalScrollBar()->maximum());
  Grab(form->Handle());
  const QImage img = lw->viewport()->grab().toImage();
  const TRect r = lb->ItemRect(0);
  int dark = 0;
  for (int y = std::max(r.Top, 0); y < r.Bottom && y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 128;
  EXPECT_GT(dark, 20) << "the item's end is not drawn where the list scrolled to";
  lb->SetScrollWidth(0);
  Grab(form->Handle());
  EXPECT_EQ(lw->horizontalScrollBar()->maximum(), 0);
}

// A list box class of its own draws and measures through the virtual
// DrawItem / MeasureItem, reached by the reflected CN_DRAWITEM /
// CN_MEASUREITEM, whose records a class may change first (a shifted item
// rectangle); the list answers its geometry through its messages.
class TShiftedList : public TListBox {
  KESTRANE_CLASS(TShiftedList, TListBox)
public:
  using TListBox::TListBox;
  void CNDrawItem(TMessage& M) override {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
    States.push_back(dis->itemState);
    dis->rcItem.left += 20;  // leave a column at the left, as a check list does
    TListBox::CNDrawItem(M);
  }
  std::vector<UINT> States;

protected:
  void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override {
    Canvas()->Brush()->SetColor(Index == 0 ? clBlue : clLime);
    Canvas()->FillRect(Rect);
    if (Index != 2) return;
    // GDI+ draws on the item's context as well.
    GpGraphics* g = nullptr;
    if (GdipCreateFromHDC(Canvas()->Handle(), &g) != Ok) return;
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFFFF00FF, &brush);
    GdipFillRectangle(g, brush, REAL(Rect.Left), REAL(Rect.Top), REAL(Rect.Width()), REAL(Rect.Height()));
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(g);
  }
  void MeasureItem(Integer Index, Integer& Height) override { Height = 12 + 8 * Index; }
};

TEST_F(StdCtrlsTest, OwnerDrawnListBoxesDrawThroughTheirVirtualMembers) {
  auto* lb = Make<TShiftedList>("c", Bounds(10, 10, 160, 120));
  lb->SetStyle(lbOwnerDrawVariable);
  for (const char16_t* s : {u"Roughing", u"Finishing", u"Threading"}) lb->Items()->Add(s);
  lb->SetItemIndex(1);
  Grab(form->Handle());
  auto* lw = qobject_cast<QListWidget*>(lb->NativeWidget());
  QImage img = lw->viewport()->grab().toImage();
  // Item 0 is 12 high, item 1 20, item 2 28; each filled right of the column.
  EXPECT_EQ(img.pixel(30, 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(img.pixel(30, 12 + 10) & 0xFFFFFF, 0x00FF00u);
  EXPECT_NE(img.pixel(10, 5) & 0xFFFFFF, 0x0000FFu) << "the column is left alone";
  EXPECT_EQ(img.pixel(30, 32 + 14) & 0xFFFFFF, 0xFF00FFu) << "GDI+ on the item's context";
  EXPECT_NE(img.pixel(10, 32 + 14) & 0xFFFFFF, 0xFF00FFu);
  ASSERT_FALSE(lb->States.empty());
  EXPECT_NE(std::find_if(lb->States.begin(), lb->States.end(), [](UINT s) { return (s & ODS_SELECTED) != 0; }),
            lb->States.end());

  // Geometry messages.
  HWND h = lb->Handle();
  EXPECT_EQ(SendMessage(h, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(h, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(h, LB_GETTOPINDEX, 0, 0), 0);
  RECT r{};
  EXPECT_EQ(SendMessage(h, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(SendMessage(h, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)), LB_ERR);
  EXPECT_EQ(SendMessage(h, LB_GETITEMRECT, 0, 0), LB_ERR);
  struct Case {
    int x, y;
    WORD item, outside;
  } cases[] = {{5, 5, 0, 0}, {5, 25, 1, 0}, {5, 40, 2, 0}, {5, 100, 2, 1}};
  for (const Case& c : cases) {
    LRESULT v = SendMessage(h, LB_ITEMFROMPOINT, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(LOWORD(static_cast<DWORD>(v)), c.item) << c.y;
    EXPECT_EQ(HIWORD(static_cast<DWORD>(v)), c.outside) << c.y;
  }
}

TEST_F(StdCtrlsTest, ComboBoxesFireOnUserChangesOnly) {
  auto* post = Make<TComboBox>("PostCombo", Bounds(10, 10, 150, 22));
  post->SetStyle(csDropDownList);
  post->SetSorted(true);
  for (const char16_t* s : {u"Turn ISO", u"Fanuc like", u"Heidenhain like"}) post->Items()->Add(s);
  EXPECT_EQ(post->Items()->Strings(0), u"Fanuc like");
  std::vector<std::string> events;
  post->OnChange = [&](TObject*) { events.push_back("change " + ToUtf8(post->Text())); };
  post->OnClick = [&](TObject*) { events.push_back("click"); };
  post->SetItemIndex(2);
  EXPECT_EQ(post->Text(), u"Turn ISO");
  EXPECT_TRUE(events.empty());
  auto* qc = qobject_cast<QComboBox*>(post->NativeWidget());
  EXPECT_EQ(qc->currentIndex(), 2);
  // A list-only box takes only texts of its items.
  post->SetText(u"nothing like it");
  EXPECT_EQ(post->Text(), u"Turn ISO");
  // The user picks an item: click, then change.
  emit qc->activated(1);
  EXPECT_EQ(events, (std::vector<std::string>{"click", "change Heidenhain like"}));
  // With OnSelect assigned it takes the place of OnChange.
  events.clear();
  post->OnSelect = [&](TObject*) { events.push_back("select"); };
  emit qc->activated(0);
  EXPECT_EQ(events, (std::vector<std::string>{"click", "select"}));

  auto* prog = Make<TComboBox>("UserProgCombo", Bounds(10, 40, 150, 22));
  prog->SetText(u"Prog1");
  prog->Items()->Add(u"Prog1");
  prog->Items()->Add(u"Shaft");
  EXPECT_EQ(qobject_cast<QComboBox*>(prog->NativeWidget())->currentText(), QStringLiteral("Prog1"));
  std::vector<std::string> typed;
  prog->OnChange = [&](TObject*) { typed.push_back(ToUtf8(prog->Text())); };
  prog->SetFocus();
  KeyPress(prog->Handle(), Qt::Key_End);
  Type(prog->Handle(), QStringLiteral("2"));
  EXPECT_EQ(prog->Text(), u"Prog12");
  EXPECT_EQ(typed, (std::vector<std::string>{"Prog12"}));
  EXPECT_EQ(prog->ItemIndex(), -1);
  prog->Items()->Clear();
  EXPECT_EQ(prog->Text(), u"Prog12");  // an editable box keeps its text
}

// The keys typed while a combo box's list is dropped are the list's, as the
// user sees them: Down moves the highlight in the list, Return picks the
// highlighted item and closes the list without pressing the dialog's
// default button.
TEST_F(StdCtrlsTest, ADroppedListTakesTheArrowsAndReturn) {
  auto* units = Make<TComboBox>("ComboBox2", Bounds(10, 10, 150, 22));
  units->SetStyle(csDropDownList);
  units->Items()->Add(u"Metric (mm)");
  units->Items()->Add(u"Imperial (inch)");
  units->SetItemIndex(0);
  auto* ok = Make<TButton>("OK", Bounds(10, 60, 80, 24));
  ok->SetDefault(true);
  int okClicks = 0;
  ok->OnClick = [&](TObject*) { ++okClicks; };
  std::vector<std::string> changes;
  units->OnChange = [&](TObject*) { changes.push_back(ToUtf8(units->Text())); };
  units->SetFocus();
  Pump();
  auto* qc = qobject_cast<QComboBox*>(units->NativeWidget());
  units->SetDroppedDown(true);
  Pump();
  ASSERT_TRUE(units->DroppedDown());
  // Qt hands the keys to the open list; they travel through the control's
  // window as every typed key does.
  QWidget* list = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget() : nullptr;
  ASSERT_NE(list, nullptr);
  for (int key : {Qt::Key_Down, Qt::Key_Return}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    if (units->DroppedDown()) QApplication::sendEvent(list, &release);
    Pump();
  }
  EXPECT_FALSE(units->DroppedDown());
  EXPECT_EQ(units->ItemIndex(), 1);
  EXPECT_EQ(qc->currentIndex(), 1);
  EXPECT_EQ(changes, (std::vector<std::string>{"Imperial (inch)"}));
  EXPECT_EQ(okClicks, 0);
  // With the list closed, Return is the dialog's again.
  KeyPress(units->Handle(), Qt::Key_Return);
  Pump();
  EXPECT_EQ(okClicks, 1);

  // Escape closes a dropped list and leaves the dialog's Cancel alone.
  auto* cancel = Make<TButton>("Cancel", Bounds(100, 60, 80, 24));
  cancel->SetCancel(true);
  int cancelClicks = 0;
  cancel->OnClick = [&](TObject*) { ++cancelClicks; };
  units->SetFocus();
  units->SetDroppedDown(true);
  Pump();
  ASSERT_TRUE(units->DroppedDown());
  list = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget() : nullptr;
  ASSERT_NE(list, nullptr);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(list, &escape);
  Pump();
  EXPECT_FALSE(units->DroppedDown());
  EXPECT_EQ(cancelClicks, 0);
  EXPECT_EQ(units->ItemIndex(), 1);
}

TEST_F(StdCtrlsTest, OwnerDrawnComboPaintsItsShownItemAsEditPart) {
  auto* cb = Make<TComboBox>("ColorCombo", Bounds(10, 10, 150, 24));
  cb->SetStyle(csOwnerDrawFixed);
  cb->Items()->Add(u"a");
  cb->Items()->Add(u"b");
  cb->SetItemIndex(1);
  std::vector<std::pair<Integer, bool>> calls;
  cb->OnDrawItem = [&](TWinControl*, Integer i, TRect r, TOwnerDrawState st) {
    calls.push_back({i, st.Contains(odComboBoxEdit)});
    cb->Canvas()->Brush()->SetColor(clLime);
    cb->Canvas()->FillRect(r);
  };
  QImage img = cb->NativeWidget()->grab().toImage();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], std::make_pair(Integer(1), true));
  EXPECT_EQ(img.pixel(20, 12) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(StdCtrlsTest, LabelsSizeToTheirCaptionAndFocusTheirControl) {
  auto* l = Make<TLabel>("Label1", Bounds(10, 10, 10, 10));
  l->SetCaption(u"Prog &NO:");
  EXPECT_GT(l->Width(), 30);
  EXPECT_GT(l->Height(), 8);
  Integer w = l->Width();
  l->SetCaption(u"Prog &NO: and more");
  EXPECT_GT(l->Width(), w);
  l->SetCaption(String());
  EXPECT_GT(l->Height(), 0);  // an empty caption keeps a line's height

  auto* e = Make<TEdit>("ProgNoEdt", Bounds(100, 10, 60, 22));
  auto* b = Make<TButton>("B", Bounds(100, 40, 60, 22));
  l->SetCaption(u"Prog &NO:");
  l->SetFocusControl(e);
  b->SetFocus();
  KeyPress(b->Handle(), Qt::Key_N, QStringLiteral("n"), Qt::AltModifier);
  EXPECT_TRUE(e->Focused());
  FreeObject(e);
  EXPECT_EQ(l->FocusControl(), nullptr);
}

TEST_F(StdCtrlsTest, LanguageFilesSetTextsByPropertyName) {
  auto* l = Make<TLabel>("NameLbl", Bounds(0, 0, 10, 10));
  auto* b = Make<TButton>("CompileButton", Bounds(0, 20, 80, 24));
  auto* g = Make<TGroupBox>("GroupBox1", Bounds(0, 50, 100, 60));
  auto* c = Make<TComboBox>("UserProgCombo", Bounds(0, 120, 100, 22));
  auto* lb = Make<TListBox>("ListBox1", Bounds(0, 150, 100, 60));
  auto* m = Make<TMemo>("HintMemo", Bounds(120, 0, 100, 60));
  SetPropValue(l, u"Caption", u"Název");
  SetPropValue(b, u"Caption", u"Co&mpile");
  SetPropValue(g, u"Caption", u"  Tools  ");
  SetPropValue(c, u"Items.Text", u"one\r\ntwo\r\n");
  SetPropValue(lb, u"Items.Text", u"x\r\ny\r\nz\r\n");
  SetPropValue(m, u"Lines.Text", u"help\r\n");
  SetPropValue(b, u"Hint", u" Compile ");
  EXPECT_EQ(l->Caption(), u"Název");
  EXPECT_EQ(qobject_cast<QPushButton*>(b->NativeWidget())->text(), QStringLiteral("Co&mpile"));
  EXPECT_EQ(c->Items()->Count(), 2);
  EXPECT_EQ(qobject_cast<QComboBox*>(c->NativeWidget())->count(), 2);
  EXPECT_EQ(qobject_cast<QListWidget*>(lb->NativeWidget())->count(), 3);
  EXPECT_EQ(m->Text(), u"help");
  EXPECT_EQ(b->Hint(), u" Compile ");
  EXPECT_EQ(GetPropValue(g, u"Caption"), u"  Tools  ");
  EXPECT_EQ(l->ClassName(), u"TLabel");
  EXPECT_EQ(c->ClassName(), u"TComboBox");
}

TEST_F(StdCtrlsTest, ListBoxesDragItemsToEachOther) {
  auto* src = Make<TListBox>("ListBox1", Bounds(10, 10, 120, 120));
  auto* dst = Make<TListBox>("ListBox2", Bounds(200, 10, 120, 120));
  src->Items()->SetText(u"Facing\r\nGrooving\r\n");
  src->SetDragMode(dmAutomatic);
  std::vector<std::string> ev;
  dst->OnDragOver = [&](TObject* s, TObject* source, Integer, Integer, TDragState st, bool& accept) {
    accept = source == src;
    if (st == dsDragEnter) ev.push_back("enter");
  };
  dst->OnDragDrop = [&](TObject*, TObject* source, Integer x, Integer y) {
    ev.push_back("drop at " + std::to_string(dst->ItemAtPos(Point(x, y), false)));
    dst->Items()->Add(static_cast<TListBox*>(source)->Items()->Strings(src->ItemIndex()));
  };
  src->OnEndDrag = [&](TObject*, TObject* target, Integer, Integer) {
    ev.push_back(target == dst ? "end on target" : "end nowhere");
  };
  auto* sv = qobject_cast<QListWidget*>(src->NativeWidget())->viewport();
  QWidget* dv = qobject_cast<QListWidget*>(dst->NativeWidget())->viewport();
  TRect r = src->ItemRect(1);
  QPoint start(r.Left + 5, r.Top + 3);
  SendMouse(sv, QEvent::MouseButtonPress, start);
  EXPECT_EQ(src->ItemIndex(), 1);
  // The drag follows the mouse, whose moves stay with the pressed widget.
  QPoint over = sv->mapFromGlobal(dv->mapToGlobal(QPoint(20, 40)));
  SendMouse(sv, QEvent::MouseMove, start + QPoint(10, 0));
  EXPECT_TRUE(src->Dragging());
  SendMouse(sv, QEvent::MouseMove, over);
  SendMouse(sv, QEvent::MouseButtonRelease, over);
  EXPECT_FALSE(src->Dragging());
  EXPECT_EQ(ev, (std::vector<std::string>{"enter", "drop at 0", "end on target"}));
  EXPECT_EQ(dst->Items()->Text(), u"Grooving\r\n");
}

}  // namespace

// A window that waits for a modal one (its controls disabled) still shows
// what its check and radio buttons say: their captions stay readable.
TEST_F(StdCtrlsTest, TheCaptionsOfCheckAndRadioButtonsStayReadableWhileTheirWindowWaits) {
  auto* check = Make<TCheckBox>("CheckBox1", Bounds(10, 10, 200, 20));
  check->SetCaption(u"Dimensions");
  check->SetChecked(true);
  auto* radio = Make<TRadioButton>("RadioButton1", Bounds(10, 40, 200, 20));
  radio->SetCaption(u"Current page");
  Pump();
  // The caption's darkest pixel right of the box against the widget's own
  // background there.
  auto contrast = [](QWidget* w) {
    const QImage img = w->grab().toImage();
    const QColor back = img.pixelColor(img.width() - 2, img.height() / 2);
    int most = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 24; x < img.width() - 4; ++x) {
        const QColor c = img.pixelColor(x, y);
        most = std::max(most, std::abs(qGray(c.rgb()) - qGray(back.rgb())));
      }
    return most;
  };
  for (TButtonControl* b : std::initializer_list<TButtonControl*>{check, radio})
    EXPECT_GT(contrast(b->NativeWidget()), 80) << ToUtf8(b->Name()) << " enabled";
  EnableWindow(form->Handle(), false);
  Pump();
  for (TButtonControl* b : std::initializer_list<TButtonControl*>{check, radio})
    EXPECT_GT(contrast(b->NativeWidget()), 60) << ToUtf8(b->Name()) << " while its window waits";
  EnableWindow(form->Handle(), true);
}
