// Panels, bevels, shapes, images, radio groups and speed buttons: what they
// paint, where their client areas lie and how they click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Buttons.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

unsigned Rgb(TColor c) {
  COLORREF r = ColorToRGB(c);
  return ((r & 0xFF) << 16) | (r & 0xFF00) | ((r >> 16) & 0xFF);
}

class ExtCtrlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(30, 30, 400, 300);
    form->SetColor(clWhite);
    form->Show();
    Pump();
  }
  void TearDown() override {
    FreeObject(form);
    Pump();
  }
  template <class T>
  T* Make(TRect r, TWinControl* parent = nullptr) {
    T* c = CreateObject<T>(form);
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    c->SetParent(parent ? parent : form);
    return c;
  }
  TForm* form = nullptr;
};

TEST_F(ExtCtrlsTest, PanelsPaintTheirBevelsAndKeepChildrenInside) {
  auto* p = Make<TPanel>(Bounds(10, 10, 200, 100));
  p->SetBevelOuter(bvRaised);
  p->SetBevelInner(bvLowered);
  p->SetBevelWidth(2);
  p->SetBorderWidth(3);
  EXPECT_EQ(p->ClientRect(), Rect(7, 7, 193, 93));
  auto* child = Make<TPanel>(Bounds(0, 0, 10, 10), p);
  child->SetAlign(alClient);
  EXPECT_EQ(child->BoundsRect(), Rect(7, 7, 193, 93));
  child->SetVisible(false);
  QImage img = Grab(p->Handle()).copy();
  EXPECT_EQ(img.pixel(0, 50) & 0xFFFFFF, Rgb(clBtnHighlight));   // raised: light left edge
  EXPECT_EQ(img.pixel(199, 50) & 0xFFFFFF, Rgb(clBtnShadow));    // dark right edge
  EXPECT_EQ(img.pixel(5, 50) & 0xFFFFFF, Rgb(clBtnShadow));      // lowered inner bevel
  EXPECT_EQ(img.pixel(100, 20) & 0xFFFFFF, Rgb(clBtnFace));
  p->SetBevelOuter(bvNone);
  p->SetBevelInner(bvNone);
  p->SetBorderWidth(0);
  EXPECT_EQ(p->ClientRect(), Rect(0, 0, 200, 100));
  EXPECT_EQ(GetPropValue(p, u"Caption"), u"");
  SetPropValue(p, u"Caption", u"Náhled");
  EXPECT_EQ(p->Caption(), u"Náhled");
}

TEST_F(ExtCtrlsTest, BevelsAndShapesPaintWhereTheyStand) {
  auto* b = Make<TBevel>(Bounds(10, 10, 60, 40));
  auto* s = Make<TShape>(Bounds(100, 10, 60, 40));
  s->SetShape(stEllipse);
  s->Brush()->SetColor(clRed);
  s->Pen()->SetColor(clBlue);
  auto* sq = Make<TShape>(Bounds(200, 10, 80, 40));
  sq->SetShape(stSquare);
  sq->Brush()->SetColor(clLime);
  QImage img = Grab(form->Handle()).copy();
  EXPECT_EQ(img.pixel(10, 30) & 0xFFFFFF, Rgb(clBtnShadow));     // lowered box: dark left
  EXPECT_EQ(img.pixel(69, 30) & 0xFFFFFF, Rgb(clBtnHighlight));  // light right
  EXPECT_EQ(img.pixel(130, 30) & 0xFFFFFF, 0xFF0000u);           // inside the ellipse
  EXPECT_EQ(img.pixel(101, 11) & 0xFFFFFF, 0xFFFFFFu);           // outside it, in the corner
  EXPECT_EQ(img.pixel(100, 30) & 0xFFFFFF, 0x0000FFu);           // its pen
  // A square is centred in a wider control.
  EXPECT_EQ(img.pixel(205, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(240, 30) & 0xFFFFFF, 0x00FF00u);
  b->SetShape(bsSpacer);
  img = Grab(form->Handle()).copy();
  EXPECT_EQ(img.pixel(10, 30) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ExtCtrlsTest, ImagesDrawTheirPictureAndOfferACanvas) {
  auto* im = Make<TImage>(Bounds(10, 10, 100, 80));
  // Drawing on an empty image makes a bitmap of the control's size.
  TCanvas* c = im->Canvas();
  EXPECT_EQ(im->Picture()->Width(), 100);
  c->Brush()->SetColor(clBlue);
  c->FillRect(Rect(0, 0, 100, 80));
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(0, 0, 10, 10));
  QImage img = Grab(form->Handle()).copy();
  EXPECT_EQ(img.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(50, 50) & 0xFFFFFF, 0x0000FFu);
  // Stretched, the 10-pixel corner covers a fifth of the width.
  TBitmap small;
  small.SetSize(10, 8);
  small.Canvas()->Brush()->SetColor(clLime);
  small.Canvas()->FillRect(Rect(0, 0, 10, 8));
  small.Canvas()->Brush()->SetColor(clRed);
  small.Canvas()->FillRect(Rect(0, 0, 5, 4));
  im->Picture()->SetBitmap(&small);
  im->SetStretch(true);
  EXPECT_EQ(im->DestRect(), Rect(0, 0, 100, 80));
  img = Grab(form->Handle()).copy();
  EXPECT_EQ(img.pixel(10 + 45, 10 + 35) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(10 + 55, 10 + 45) & 0xFFFFFF, 0x00FF00u);
  im->SetStretch(false);
  im->SetCenter(true);
  EXPECT_EQ(im->DestRect(), Rect(45, 36, 55, 44));
  im->SetAutoSize(true);
  EXPECT_EQ(im->Width(), 10);
  EXPECT_EQ(im->Height(), 8);
}

TEST_F(ExtCtrlsTest, RadioGroupsKeepOneItemChecked) {
  auto* g = Make<TRadioGroup>(Bounds(10, 10, 200, 120));
  g->SetCaption(u"Units");
  int clicks = 0;
  g->OnClick = [&](TObject*) { ++clicks; };
  SetPropValue(g, u"Items.Text", u"mm\r\ninch\r\n");
  ASSERT_EQ(g->Items()->Count(), 2);
  EXPECT_EQ(g->Buttons(1)->Caption(), u"inch");
  EXPECT_EQ(g->ItemIndex(), -1);
  g->SetItemIndex(1);
  EXPECT_TRUE(g->Buttons(1)->Checked());
  EXPECT_EQ(clicks, 1);
  g->Buttons(0)->SetChecked(true);  // as a click of the user
  EXPECT_EQ(g->ItemIndex(), 0);
  EXPECT_FALSE(g->Buttons(1)->Checked());
  EXPECT_EQ(clicks, 2);
  g->SetItemIndex(7);
  EXPECT_EQ(g->ItemIndex(), -1);
  g->Items()->Add(u"µm");
  EXPECT_EQ(g->Buttons(2)->Caption(), u"µm");
  // The buttons stay inside the frame, one below the other.
  EXPECT_GE(g->Buttons(0)->Top(), g->ClientRect().Top);
  EXPECT_GT(g->Buttons(1)->Top(), g->Buttons(0)->Top());
  g->Items()->Clear();
  EXPECT_THROW(g->Buttons(0), EListError);
}

TEST_F(ExtCtrlsTest, SpeedButtonsClickAndStayDownInTheirGroup) {
  auto* icons = Make<TSpeedButton>(Bounds(10, 10, 30, 25));
  auto* list = Make<TSpeedButton>(Bounds(45, 10, 30, 25));
  auto* up = Make<TSpeedButton>(Bounds(80, 10, 30, 25));
  icons->SetGroupIndex(1);
  list->SetGroupIndex(1);
  icons->SetDown(true);
  std::vector<std::string> clicks;
  icons->OnClick = [&](TObject*) { clicks.push_back("icons"); };
  list->OnClick = [&](TObject*) { clicks.push_back("list"); };
  up->OnClick = [&](TObject*) { clicks.push_back("up"); };
  HWND h = form->Handle();
  Click(h, 55, 20);
  EXPECT_TRUE(list->Down());
  EXPECT_FALSE(icons->Down());
  // The down button of a group without AllowAllUp stays down; it still clicks.
  Click(h, 55, 20);
  EXPECT_TRUE(list->Down());
  Click(h, 90, 20);
  EXPECT_FALSE(up->Down());  // no group: never stays down
  // Released outside: no click.
  MouseDown(h, 90, 20);
  MouseMove(h, 200, 200);
  MouseUp(h, 200, 200);
  EXPECT_EQ(clicks, (std::vector<std::string>{"list", "list", "up"}));
  // Disabled buttons do not click; AllowAllUp lets the down one rise.
  up->SetEnabled(false);
  Click(h, 90, 20);
  list->SetAllowAllUp(true);
  Click(h, 55, 20);
  EXPECT_FALSE(list->Down());
  EXPECT_FALSE(icons->Down());
  EXPECT_EQ(clicks.size(), 4u);
  // Click from code (the view button clicked again) runs OnClick only.
  icons->Click();
  EXPECT_EQ(clicks.back(), "icons");
  // The caption's accelerator clicks it.
  up->SetEnabled(true);
  up->SetCaption(u"&Up");
  KeyPress(h, Qt::Key_U, QStringLiteral("u"), Qt::AltModifier);
  EXPECT_EQ(clicks.back(), "up");
}

}  // namespace
