// The printing renderer on a bitmap: label sizes, the scale mode's sizes,
// the full section it draws and the arc walk's step.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Print.h"
#include "classlib/Graphics.h"

namespace {

oLCObjectR Line(double x1, double y1, double x2, double y2) {
  oLCObjectR e;
  e.StartPoint = {x1, y1};
  e.EndPoint = {x2, y2};
  return e;
}

// Approach, one profile line at height 20 from Z 0 to 100, approach away.
oLCObject Bar() { return {Line(-10, 30, 0, 20), Line(0, 20, 100, 20), Line(100, 20, 110, 30)}; }

TEST(TPrintTest, LabelSizeFollowsTheScaleWithinEightToTwelve) {
  struct Case {
    double q;
    int size;
  } cases[] = {{1, 10}, {0.5, 8}, {2, 12}, {0.1, 8}, {10, 12}};
  for (const Case& c : cases) EXPECT_EQ(TPrint::LabelSize(c.q), c.size) << c.q;
}

TEST(TPrintTest, ScaleModeReturnsThePictureSizeAndDrawsTheFullSection) {
  TBitmap bmp;
  bmp.SetSize(600, 300);
  for (bool face : {false, true}) {
    TPrint p(bmp.Canvas(), Bar(), false, 100, 40, face, 1);
    Extended Wmm = 999, Hmm = 999;
    // 25.4 pixels per inch: one pixel per millimetre.
    p.PrintFromScale(Wmm, Hmm, 2, 25.4, 25.4, 15, 5, false, false, false, u"aa");
    EXPECT_NEAR(double(Wmm), 2 * 15 + 2 * 100, 1e-9);
    EXPECT_NEAR(double(Hmm), 2 * 5 + 2 * (face ? 20 : 40), 1e-9);
    if (!face) {
      // Z 0..100 at 2:1 from column 15; the top at row 5, the mirror at 85.
      EXPECT_EQ(bmp.Canvas()->Pixels(115, 5), clBlack);
      EXPECT_EQ(bmp.Canvas()->Pixels(115, 85), clBlack);
      EXPECT_EQ(bmp.Canvas()->Pixels(115, 45), clWhite);
    } else {
      // Face turning: half scale, the profile right of the centre column
      // and its mirror image left of it.
      EXPECT_EQ(p.margin, 115);
      EXPECT_EQ(p.SizeToPixel({100, 20}).x, 215);
      EXPECT_EQ(p.SizeToPixelCelni({100, 20}).x, 15);
    }
  }
}

TEST(TPrintTest, FittingTakesTheWidthUnlessThePictureWouldBeTooTall) {
  TBitmap bmp;
  bmp.SetSize(220, 120);
  struct Case {
    double Hmm;
    double scale;
    int margin;  // column of Z 0
  } cases[] = {
      {100, 1.7, 15},  // 40 mm of diameter at 1.7 fit into 100 mm
      {50, 1.0, 50},   // they would not into 50: the height decides, centred
  };
  for (const Case& c : cases) {
    TPrint p(bmp.Canvas(), Bar(), false, 100, 40, false, 1);
    p.PrintFromXY(200, c.Hmm, 25.4, 25.4, 15, 5, false, false, false, u"aa");
    EXPECT_NEAR(double(p.Scalex), c.scale, 1e-9) << c.Hmm;
    EXPECT_EQ(p.margin, c.margin) << c.Hmm;
    EXPECT_EQ(p.CenterLiney, Round(c.Hmm / 2)) << c.Hmm;
  }
}

TEST(TPrintTest, AnInchDrawingIsDrawnInMillimetres) {
  TBitmap bmp;
  bmp.SetSize(10, 10);
  TPrint p(bmp.Canvas(), Bar(), true, 4, 2, false, 1);
  EXPECT_NEAR(double(p.WHCAD.width), 101.6, 1e-9);
  EXPECT_NEAR(double(p.LCObject[1].EndPoint.x), 2540, 1e-9);
  Extended y = 0;
  p.SetHeight(y);
  EXPECT_NEAR(double(y), 508, 1e-9);
}

TEST(TPrintTest, TheArcWalkTakesOneMillimetreOrATenthRadianAStep) {
  TBitmap bmp;
  bmp.SetSize(400, 400);
  struct Case {
    double r;
    int steps;  // a quarter circle: (pi/2) / step angle, plus the stop
  } cases[] = {{5, 16}, {50, 79}};
  for (const Case& c : cases) {
    TPrint p(bmp.Canvas(), Bar(), false, 100, 40, false, 1);
    Extended W = 0, H = 0;
    p.PrintFromScale(W, H, 1, 25.4, 25.4, 15, 5, false, false, false, u"aa");
    // A quarter of the upper circle from its top down to its right end,
    // walked backward (positive radius) from the end.
    const Integer n = p.DrawCurve({0, c.r}, {c.r, 0}, {0, 0}, c.r, false);
    EXPECT_NEAR(n, c.steps, 1) << c.r;
  }
}

}  // namespace
