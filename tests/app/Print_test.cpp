// The printing renderer on a bitmap: label sizes, the scale mode's sizes,
// the full section it draws and the arc walk's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Print.h"
#include "classlib/Graphics.h"
#include "classlib/SysUtils.h"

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

// A stepped shaft whose vertices stand a few millimetres apart (Z 26 and
// 30, 44, 47 and 50, the middle of its length, where the vertical centre
// line runs), with an arc for a radius label.
oLCObject SteppedShaft() {
  oLCObjectR arc = Line(44, 20, 47, 17);
  arc.ObjType = 1;
  arc.Center = {44, 17};
  arc.Radius = 3;
  return {Line(-10, 30, 0, 10), Line(0, 10, 26, 10),   Line(26, 8.5, 30, 8.5), Line(30, 20, 44, 20), arc,
          Line(47, 17, 50, 17), Line(50, 15, 100, 15), Line(100, 15, 120, 35)};
}

// Labels that would overlap are set apart, each in its own place, and no
// line (the red centre lines) runs through one: on the printer's page at
// 1:1 and in a small preview.
TEST(TPrintTest, LabelsStandApartAndNoLineCrossesThem) {
  struct Case {
    const char* what;
    double pomer, dpi, scale;
  } cases[] = {{"printed at 1:1", 1, 300, 1}, {"a small preview", 0.3, 96, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap bmp;
    TPrint p(bmp.Canvas(), SteppedShaft(), false, 100, 40, false, c.pomer);
    Extended Wmm = 0, Hmm = 0;
    p.MeasureFromScale(Wmm, Hmm, c.scale, c.dpi, c.dpi, 15 * c.pomer, 5 * c.pomer, true);
    bmp.SetSize(Integer(Round(TPrint::mmToPixel(Wmm, c.dpi))) + 1, Integer(Round(TPrint::mmToPixel(Hmm, c.dpi))) + 1);
    p.PrintFromScale(Wmm, Hmm, c.scale, c.dpi, c.dpi, 15 * c.pomer, 5 * c.pomer, true, true, true, u"aa");
    const std::vector<TPrint::TLabelPlace> labels = p.LabelPlaces();
    ASSERT_EQ(labels.size(), 8u) << "seven vertices and one radius";
    TCanvas& px = *bmp.Canvas();
    const auto red = [](TColor t) {
      const unsigned v = unsigned(t);
      return (v & 0xFF) > 160 && ((v >> 8) & 0xFF) < 100 && ((v >> 16) & 0xFF) < 100;
    };
    for (size_t i = 0; i < labels.size(); ++i) {
      const TPrint::TLabelPlace& l = labels[i];
      SCOPED_TRACE(ToUtf8(l.Text));
      int ink = 0, crossed = 0;
      for (LONG y = std::max<LONG>(l.Box.top, 0); y < std::min<LONG>(l.Box.bottom, bmp.Height()); ++y)
        for (LONG x = std::max<LONG>(l.Box.left, 0); x < std::min<LONG>(l.Box.right, bmp.Width()); ++x) {
          const TColor t = px.Pixels(x, y);
          crossed += red(t);
          ink += t != clWhite && !red(t);
        }
      EXPECT_GT(ink, 0) << "the label is written in its place";
      EXPECT_EQ(crossed, 0) << "a centre line runs through the label";
      for (size_t k = 0; k < i; ++k) {
        TRect both;
        if (labels[k].Up == l.Up)
          EXPECT_FALSE(IntersectRect(both, labels[k].Box, l.Box)) << "it overlaps " << ToUtf8(labels[k].Text);
      }
    }
    // The centre line is still drawn where no label stands: across the
    // part, at the middle of its length.
    int redOnAxis = 0;
    for (Integer y = 0; y < bmp.Height(); ++y) redOnAxis += red(px.Pixels(p.CenterLineX, y));
    EXPECT_GT(redOnAxis, 0);
  }
}

}  // namespace
