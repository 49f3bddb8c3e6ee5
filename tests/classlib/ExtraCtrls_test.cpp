// The paint box paints through OnPaint; the scroll bar keeps its position
// within its range and tells user scrolls; the scroll box moves its
// children; the splitter resizes the control next to it within its limits.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <string>
#include <vector>

#include "classlib/ExtraCtrls.h"
#include "classlib/Forms.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

class ExtraCtrlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(30, 30, 400, 300);
    form->Show();
    Pump();
  }
  void TearDown() override {
    FreeObject(form);
    Pump();
  }
  template <class T>
  T* Make(TWinControl* parent, TRect r) {
    T* c = CreateObject<T>(form);
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    c->SetParent(parent);
    return c;
  }
  TForm* form = nullptr;
};

TEST_F(ExtraCtrlsTest, APaintBoxPaintsThroughOnPaint) {
  auto* box = Make<TPaintBox>(form, Bounds(20, 20, 50, 40));
  int paints = 0;
  box->OnPaint = [&](TObject*) {
    ++paints;
    box->Canvas()->Brush()->SetColor(clRed);
    box->Canvas()->FillRect(Rect(0, 0, 10, 10));
  };
  QImage img = Grab(form->Handle());
  EXPECT_GE(paints, 1);
  EXPECT_EQ(img.pixel(25, 25) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(img.pixel(35, 25) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ExtraCtrlsTest, AScrollBarKeepsItsPositionInRange) {
  auto* sb = Make<TScrollBar>(form, Bounds(10, 10, 200, 17));
  std::vector<std::string> ev;
  sb->OnChange = [&](TObject*) { ev.push_back("change " + std::to_string(sb->Position())); };
  sb->SetParams(50, 0, 100);
  sb->SetPageSize(20);
  EXPECT_EQ(sb->Position(), 50);
  sb->SetPosition(95);
  EXPECT_EQ(sb->Position(), 81) << "the last page starts at Max - PageSize + 1";
  sb->SetPosition(-5);
  EXPECT_EQ(sb->Position(), 0);
  EXPECT_THROW(sb->SetParams(0, 10, 5), EInvalidOperation);
  EXPECT_EQ(ev, (std::vector<std::string>{"change 50", "change 81", "change 0"}));
  // A user's scroll: OnScroll may move the position, then OnChange.
  ev.clear();
  sb->OnScroll = [&](TObject*, TScrollCode code, Integer& pos) {
    ev.push_back("scroll " + std::to_string(int(code)) + " " + std::to_string(pos));
    pos += 1;
  };
  auto* qs = qobject_cast<QScrollBar*>(sb->NativeWidget());
  ASSERT_NE(qs, nullptr);
  qs->setSingleStep(1);
  qs->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(sb->Position(), 2);
  EXPECT_EQ(ev, (std::vector<std::string>{"scroll 1 1", "change 2"}));
  sb->SetKind(sbVertical);
  EXPECT_EQ(sb->Width(), 17);
  EXPECT_EQ(qs->orientation(), Qt::Vertical);
}

TEST_F(ExtraCtrlsTest, AScrollBoxMovesItsChildren) {
  auto* box = Make<TScrollBox>(form, Bounds(10, 10, 200, 100));
  auto* a = Make<TScrollBox>(box, Bounds(10, 150, 50, 30));
  box->ScrollBy(0, -60);
  EXPECT_EQ(a->Top(), 90);
  EXPECT_EQ(box->ScrollPosition(), Point(0, 60));
  box->ScrollInView(a);
  EXPECT_EQ(a->Top() + a->Height(), box->ClientHeight());
  box->ScrollBy(0, -100);  // now above the client area
  EXPECT_EQ(a->Top(), -30);
  box->ScrollInView(a);
  EXPECT_EQ(a->Top(), 0);
}

TEST_F(ExtraCtrlsTest, ASplitterResizesTheControlBeforeIt) {
  auto* panel = Make<TScrollBox>(form, Bounds(0, 0, 300, 100));
  panel->SetBorderStyle(bsNone);
  auto* left = Make<TScrollBox>(panel, Bounds(0, 0, 100, 100));
  left->SetAlign(alLeft);
  auto* split = Make<TSplitter>(panel, Bounds(100, 0, 3, 100));
  split->SetAlign(alLeft);
  auto* rest = Make<TScrollBox>(panel, Bounds(103, 0, 10, 10));
  rest->SetAlign(alClient);
  ASSERT_EQ(split->Left(), 100);
  EXPECT_EQ(split->FindControl(), left);
  int moved = 0;
  split->OnMoved = [&](TObject*) { ++moved; };
  // Drag the bar 40 pixels to the right: the left control grows by 40.
  HWND h = panel->Handle();
  MouseDown(h, 101, 50);
  MouseMove(h, 141, 50);
  EXPECT_EQ(left->Width(), 140);
  EXPECT_EQ(split->Left(), 140);
  EXPECT_EQ(rest->Left(), 143);
  // Far to the right the rest keeps MinSize; far left the control keeps it.
  MouseMove(h, 400, 50);
  EXPECT_EQ(left->Width(), 300 - 3 - split->MinSize());
  MouseMove(h, -200, 50);
  EXPECT_EQ(left->Width(), split->MinSize());
  MouseUp(h, -200, 50);
  EXPECT_EQ(moved, 1);
}

}  // namespace
