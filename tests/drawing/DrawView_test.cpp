#include <gtest/gtest.h>

#include <cmath>

#include "DrawTestSupport.h"

using namespace drawing_test;

namespace {

void ExpectNear(Extended a, Extended b, double tol = 1e-9) {
  EXPECT_NEAR(static_cast<double>(a), static_cast<double>(b), tol);
}

}  // namespace

TEST(DrawFit, TableOfStocks) {
  // length, diameter, face turning -> margin, scale, axis row, centre column, mirror Z
  const struct {
    Extended length, diameter;
    bool face;
    Integer margin;
    Extended scale, axis, centre, mirror;
  } cases[] = {
      {100, 20, false, 20, 5.6L, 400 - 400 / 3.0L, 300, 50},
      // Too tall for the width: the height decides and the stock is centred.
      {10, 100, false, 290, 2, 400 - 400 / 3.0L, 300, 5},
      // Face turning: radius 10, length 100; the axis lies below the bitmap.
      {100, 20, true, 300, 28, 3000, 300, 0},
  };
  TDrawSetup setup;
  for (const auto& c : cases) {
    auto dc = NewDrawing(setup, c.length, c.diameter, c.face);
    SCOPED_TRACE(static_cast<double>(c.length));
    EXPECT_EQ(dc->margin, c.margin);
    ExpectNear(dc->Scale, c.scale);
    ExpectNear(dc->CenterLiney, c.axis);
    ExpectNear(dc->centerLinex, c.centre);
    ExpectNear(dc->CenterMirror, c.mirror);
    const Extended h = dc->WHCad.height;
    ExpectNear(dc->Limit, std::sqrt(2 * (h / 2) * (h / 2)) * dc->Scale);
  }
}

TEST(DrawMapping, PointToPixelAndBackInBothModes) {
  TDrawSetup setup;
  auto lon = NewDrawing(setup, 100, 20);          // m 20, S 5.6, axis 266.67
  auto face = NewDrawing(setup, 100, 20, true);   // m 300, S 28, axis 3000
  const struct {
    TDrawCurve* dc;
    oMyPoint p;
    oMousePoint pixel, mirror, celni, mirrorCelni;
  } cases[] = {
      {lon.get(), {0, 0}, {20, 267}, {20, 267}, {20, 267}, {20, 267}},
      {lon.get(), {50, 10}, {300, 211}, {300, 323}, {-260, 211}, {-260, 267}},
      {lon.get(), {-5, 20}, {-8, 155}, {-8, 379}, {48, 155}, {48, 267}},
      // Face turning: the mirror collapses onto the axis row.
      {face.get(), {5, 100}, {440, 200}, {440, 3000}, {160, 200}, {160, 3000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.p.x));
    EXPECT_EQ(c.dc->SizeToPixel(c.p), c.pixel);
    EXPECT_EQ(c.dc->SizeToPixelMirror(c.p), c.mirror);
    EXPECT_EQ(c.dc->SizeToPixelCelni(c.p), c.celni);
    EXPECT_EQ(c.dc->SizeToPixelMirrorCelni(c.p), c.mirrorCelni);
    // Back from the pixel: within half a pixel of the point.
    const oMyPoint back = c.dc->PixelToSize(c.pixel);
    EXPECT_LE(std::fabs(back.x - c.p.x), 0.5L / c.dc->Scale);
    EXPECT_LE(std::fabs(back.y - c.p.y), 0.5L / c.dc->Scale);
    EXPECT_EQ(c.dc->SizeToPixel(back), c.pixel);
  }
}

TEST(DrawMapping, PolygonPixelsAreClampedSinglePointsAreNot) {
  const struct {
    Int64 in;
    Integer out;
  } clamp[] = {{40000, 32767}, {-40000, -32767}, {-32768, -32767}, {32767, 32767}, {-5, -5},
               {INT64_MAX, 32767}};
  for (const auto& c : clamp) EXPECT_EQ(TDrawCurve::OrezCisloNaInt(c.in), c.out);

  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 20);
  const oMyPoint far{10000, -10000};
  EXPECT_EQ(dc->SizeToPixel2(far), Point(32767, 32767));
  EXPECT_EQ(dc->SizeToPixel(Point(10000, -10000)), Point(32767, 32767));
  EXPECT_EQ(dc->SizeToPixel(far).x, 56020);
  // Far beyond any Integer the single-point mapping saturates.
  EXPECT_EQ(dc->SizeToPixel(oMyPoint{1e30L, 0}).x, INT32_MAX);
}

TEST(DrawZoom, ZoomInOnTheMarkedSpanAndItsLimits) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 20);
  dc->LeftReal = {20, 10};
  dc->RightReal = {48, 12};
  dc->Zoom = true;
  dc->SetScaleZoom(true);
  // m0 20, S (600 - 40) / 28 = 20; the left marked point lands on column 20.
  ExpectNear(dc->Scale, 20);
  EXPECT_EQ(dc->margin, 20 - 400);
  ExpectNear(dc->CenterLiney, 11 * 20 + 200);
  EXPECT_EQ(dc->Left.x, 20);
  ASSERT_EQ(dc->ZoomMemmory.size(), 1u);
  EXPECT_EQ(dc->ZoomMemmory[0], (oZoomMemmory{12, 10, 20, 48}));
  // The same span again records nothing new.
  dc->SetScaleZoom(true);
  EXPECT_EQ(dc->ZoomMemmory.size(), 1u);

  // Same Z, different heights: the height range fills H - 30 rows and the
  // marked Z sits on the middle column.
  dc->LeftReal = {30, 10};
  dc->RightReal = {30, 13.7L};
  dc->SetScaleZoom(true);
  ExpectNear(dc->Scale, 370 / 3.7L);
  EXPECT_EQ(dc->SizeToPixel(dc->LeftReal).x, 300);

  // A span that would need 10000 pixels per millimetre changes nothing; so
  // does a span without width and height.
  const Extended scale = dc->Scale;
  const size_t entries = dc->ZoomMemmory.size();
  for (auto span : {std::pair<oMyPoint, oMyPoint>{{30, 10}, {30.05L, 10}},
                    std::pair<oMyPoint, oMyPoint>{{30, 10}, {30, 10}}}) {
    dc->LeftReal = span.first;
    dc->RightReal = span.second;
    dc->SetScaleZoom(true);
    EXPECT_EQ(dc->Scale, scale);
    EXPECT_EQ(dc->ZoomMemmory.size(), entries);
  }
}

TEST(DrawZoom, InchLimitIsTenThousandPixelsPerMillimetre) {
  // A scale counts pixels per inch here: the limit is 254000 of them. A
  // zoom of a few hundred pixels per inch (once refused) is an ordinary one.
  TDrawSetup setup;
  setup.Inch = true;
  auto dc = NewDrawing(setup, 100, 20);
  dc->LeftReal = {1, 0.3L};
  dc->RightReal = {2.4L, 0.3L};  // S = 400
  dc->SetScaleZoom(true);
  ExpectNear(dc->Scale, 400);
  dc->LeftReal = {1, 0.3L};
  dc->RightReal = {1.0025L, 0.3L};  // S = 224000, below the limit
  dc->SetScaleZoom(true);
  ExpectNear(dc->Scale, 560 / 0.0025L, 1e-6);
  dc->LeftReal = {1, 0.3L};
  dc->RightReal = {1.002L, 0.3L};  // S = 280000, beyond it
  dc->SetScaleZoom(true);
  ExpectNear(dc->Scale, 560 / 0.0025L, 1e-6);
  EXPECT_EQ(dc->ZoomMemmory.size(), 2u);

  // The same spans in millimetres: 400 is fine, 224000 is refused.
  setup.Inch = false;
  auto mm = NewDrawing(setup, 100, 20);
  mm->LeftReal = {1, 0.3L};
  mm->RightReal = {2.4L, 0.3L};
  mm->SetScaleZoom(true);
  ExpectNear(mm->Scale, 400);
  mm->RightReal = {1.0025L, 0.3L};
  mm->SetScaleZoom(true);
  ExpectNear(mm->Scale, 400);
}

TEST(DrawZoom, PendingConstructionWidensTheViewExceptByCentres) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 20);
  dc->LeftReal = {20, 10};
  dc->RightReal = {48, 10};
  dc->drawtest = true;
  dc->DrawWhich = 2;
  dc->HowManyPoints = 4;
  dc->MPointsReal[0] = {20, 10};
  dc->MPointsReal[1] = {48, 10};
  dc->MPointsReal[2] = {34, -500};  // the centre: not part of the view
  dc->MPointsReal[3] = {34, 12};
  dc->SetScaleZoom(false);
  ExpectNear(dc->Scale, 20);
  ExpectNear(dc->CenterLiney, 11 * 20 + 200);
  EXPECT_TRUE(dc->ZoomMemmory.empty());
  EXPECT_EQ(dc->MPoints[3], dc->SizeToPixel(dc->MPointsReal[3]));
}

TEST(DrawZoom, ZoomOutStepsAndTheHistory) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 20);
  const Extended fit = dc->Scale;
  for (int k = 0; k < 12; ++k) dc->SetScaleZoomMinus(true);
  // Eleven steps of 1/1.2 from the fitted view; the twelfth does nothing.
  ExpectNear(dc->Scale, fit / std::pow(1.2L, 11));
  EXPECT_EQ(dc->ZoomMemmory.size(), 11u);
  EXPECT_TRUE(dc->zoomminus);
  EXPECT_EQ(dc->margin, Round((600 - dc->Scale * 100) / 2));
  // A zoom in walks back one zoom-out step.
  dc->SetScaleZoom(true);
  ExpectNear(dc->Scale, fit / std::pow(1.2L, 10));
  EXPECT_EQ(dc->ZoomMemmory.size(), 10u);
}

TEST(DrawZoom, ZoomOutAfterZoomInsWalksBackToTheFit) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 20);
  const Extended fit = dc->Scale;
  dc->LeftReal = {10, 10};
  dc->RightReal = {80, 10};
  dc->SetScaleZoom(true);
  const Extended first = dc->Scale;
  const Integer firstMargin = dc->margin;
  dc->LeftReal = {20, 10};
  dc->RightReal = {30, 10};
  dc->SetScaleZoom(true);
  ASSERT_EQ(dc->ZoomMemmory.size(), 2u);

  dc->SetScaleZoomMinus(true);
  ExpectNear(dc->Scale, first);
  EXPECT_EQ(dc->margin, firstMargin);
  dc->SetScaleZoomMinus(true);
  ExpectNear(dc->Scale, fit);
  EXPECT_TRUE(dc->ZoomMemmory.empty());
  EXPECT_FALSE(dc->Zoom);
  dc->SetScaleZoomMinus(true);
  ExpectNear(dc->Scale, fit / 1.2L);
  EXPECT_TRUE(dc->zoomminus);
}

TEST(DrawPan, MovesTheViewOrRefuses) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 20);  // contour from column 20 to 580
  const Extended axis = dc->CenterLiney;
  dc->MPicture = {100, 100};
  dc->movepicture(130, 90);
  EXPECT_EQ(dc->margin, 50);
  ExpectNear(dc->CenterLiney, axis - 10);
  ExpectNear(dc->centerLinex, 330);
  EXPECT_EQ(dc->Left, dc->SizeToPixel(dc->LeftReal));
  EXPECT_EQ(dc->Knife[1], dc->SizeToPixel(dc->LCObjects[0].back().EndPoint));

  const Integer margin = dc->margin;
  const struct {
    Integer x, y;
  } refused[] = {
      {100, 100 - 300},  // the axis would leave the top edge
      {100 + 549, 100},  // the contour start would reach the right edge
      {100 - 610, 100},  // the contour end would leave the left edge
  };
  for (const auto& r : refused) {
    dc->movepicture(r.x, r.y);
    EXPECT_EQ(dc->margin, margin);
  }
  dc->movepicture(100 + 548, 100);
  EXPECT_EQ(dc->margin, margin + 548);
}

TEST(DrawStep, SnapsToTheGrid) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 20);
  dc->Scale = 100;
  dc->margin = 0;
  dc->CenterLiney = 1000;
  const struct {
    Extended step;
    Integer xIn;
    Extended xReal;
    Integer xOut;
  } cases[] = {
      {0.5L, 120, 1.0L, 100},
      {0.5L, 125, 1.5L, 150},  // a tie goes to the upper grid line
      {0.5L, 140, 1.5L, 150},
      {0.5L, -120, -1.0L, -100},
      {0.25L, 113, 1.25L, 125},
      {0, 123, 1.23L, 123},  // no grid: the pointer stays
  };
  for (const auto& c : cases) {
    setup.stepx = c.step;
    setup.stepy = c.step;
    Integer x = c.xIn, y = 1000 - c.xIn;
    Extended xr = 0, yr = 0;
    dc->Step(x, y, xr, yr);
    SCOPED_TRACE(c.xIn);
    ExpectNear(xr, c.xReal, 1e-12);
    ExpectNear(yr, c.xReal, 1e-12);
    EXPECT_EQ(x, c.xOut);
    EXPECT_EQ(y, 1000 - c.xOut);
  }
}

TEST(DrawOutlinePixels, SpindleAtZeroTailstockAtTheStockEnd) {
  TDrawSetup setup;
  setup.Spindle.Vertices = {Point(0, 0), Point(-10, 30), Point(0, -30)};
  setup.Tailstock.Vertices = {Point(0, 0), Point(20, 5)};
  auto dc = NewDrawing(setup, 100, 20);  // m 20, S 5.6, axis 266.67
  ASSERT_EQ(dc->SpindleInt.size(), 3u);
  EXPECT_EQ(dc->SpindleInt[1], Point(-36, 99));
  ASSERT_EQ(dc->TailStockInt.size(), 2u);
  EXPECT_EQ(dc->TailStockInt[0], Point(20 + 560, 267));
  EXPECT_EQ(dc->TailStockInt[1], Point(132 + 560, 239));

  // Face turning turns the outlines; the tailstock sits at the stock's far end.
  auto face = NewDrawing(setup, 100, 20, true);  // m 300, S 28, axis 3000, h 100
  EXPECT_EQ(face->SpindleInt[1], Point(300 - 30 * 28, 3000 + 10 * 28));
  EXPECT_EQ(face->TailStockInt[1], Point(300 - 5 * 28, 3000 - 120 * 28));

  // In inches the millimetre outlines are divided by 25.4.
  setup.Inch = true;
  auto inch = NewDrawing(setup, 100, 20);
  EXPECT_EQ(inch->SpindleInt[1], inch->SizeToPixel2(oMyPoint{-10 / 25.4L, 30 / 25.4L}));
}
