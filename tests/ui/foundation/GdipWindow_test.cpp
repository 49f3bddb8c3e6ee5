// A control painting through the anti-aliased surface on its own canvas:
// the shapes land on the same pixels as the canvas's own drawing, at the
// control's place on its parent.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "platform/Window.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"

namespace {

class Painted : public TGraphicControl {
public:
  using TGraphicControl::TGraphicControl;

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect(Rect(10, 0, 20, 10));
    TGPGraphics g(Canvas()->Handle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPSolidBrush red(ColorToARGB(clRed));
    g.FillRectangle(&red, -0.5f, -0.5f, 10, 10);
  }
};

}  // namespace

TEST(GdipWindow, GraphicControlPaintsAtItsPlace) {
  Application->Initialize();
  TForm* form = CreateObject<TForm>(nullptr);
  form->SetBounds(10, 10, 200, 150);
  form->SetColor(clWhite);
  Painted* c = CreateObject<Painted>(form);
  c->SetParent(form);
  c->SetBounds(30, 20, 40, 30);
  form->Show();
  for (int i = 0; i < 5; ++i) platform::ProcessMessages(false);
  UpdateWindow(form->Handle());

  HDC dc = GetDC(form->Handle());
  EXPECT_EQ(GetPixel(dc, 30, 20), COLORREF(clRed));
  EXPECT_EQ(GetPixel(dc, 39, 29), COLORREF(clRed));
  EXPECT_EQ(GetPixel(dc, 40, 25), COLORREF(clBlue));
  EXPECT_EQ(GetPixel(dc, 29, 25), COLORREF(clWhite));
  EXPECT_EQ(GetPixel(dc, 35, 30), COLORREF(clWhite));
  ReleaseDC(form->Handle(), dc);
  FreeObject(form);
}
