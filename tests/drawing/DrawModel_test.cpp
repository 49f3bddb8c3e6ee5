#include <gtest/gtest.h>

#include <cmath>

#include "DrawTestSupport.h"

using namespace drawing_test;

namespace {

void ExpectPoint(const oMyPoint& p, Extended x, Extended y, Extended tol = 1e-12L) {
  EXPECT_NEAR(static_cast<double>(p.x), static_cast<double>(x), static_cast<double>(tol));
  EXPECT_NEAR(static_cast<double>(p.y), static_cast<double>(y), static_cast<double>(tol));
}

void ExpectLine(const oLCObjectR& e, Extended x1, Extended y1, Extended x2, Extended y2) {
  EXPECT_EQ(e.ObjType, 0);
  ExpectPoint(e.StartPoint, x1, y1);
  ExpectPoint(e.EndPoint, x2, y2);
}

// Counts the paint steps the model asks of its renderer.
struct CountingRenderer : TDrawCurveRenderer {
  int* products;
  int* copies;
  int* overlays;
  CountingRenderer(int* p, int* c, int* o) : products(p), copies(c), overlays(o) {}
  void DrawProduct(TDrawCurve&) override { ++*products; }
  void CopyBitmapToImage(TDrawCurve&) override { ++*copies; }
  void Draw(TDrawCurve&) override { ++*overlays; }
  void ResizeImage(TDrawCurve&, Integer, Integer) override {}
  void ResizeBitmaps(TDrawCurve&) override {}
};

}  // namespace

TEST(DrawSetup, Defaults) {
  TDrawSetup s;
  EXPECT_EQ(s.ColorPoint, clRed);
  EXPECT_EQ(s.ColorRightBorder, clGreen);
  EXPECT_EQ(s.ColorSecondKnife, clBlue);
  EXPECT_EQ(s.StyleCenterLine, psDashDot);
  EXPECT_EQ(s.StyleLimitUpLine, psDash);
  EXPECT_EQ(s.LayerBackgroundProduct[0], clYellow);
  EXPECT_EQ(s.LayerBackgroundProduct[9], clLime);
  EXPECT_EQ(s.SnapRange, 8);
  EXPECT_EQ(s.PointSize, 3);
  EXPECT_EQ(s.stepx, 0.5L);
  EXPECT_FALSE(s.Inch);
  EXPECT_TRUE(s.SpindleShow);
  EXPECT_TRUE(s.Spindle.Vertices.empty());
}

TEST(DrawCreate, LongitudinalDrawingHasThreeElementsInEveryLayer) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 40);
  for (const oLCObject& layer : dc->LCObjects) {
    ASSERT_EQ(layer.size(), 3u);
    ExpectLine(layer[0], -5, 40, 0, 20);
    ExpectLine(layer[1], 0, 20, 100, 20);
    ExpectLine(layer[2], 100, 20, 105, 40);
    EXPECT_EQ(layer[1].Speed, -1);
    EXPECT_EQ(layer[1].Feed, -1);
    EXPECT_EQ(layer[1].ThreeD, 0);
  }
  ExpectPoint(dc->LeftReal, 0, 20);
  ExpectPoint(dc->RightReal, 100, 20);
  ExpectPoint(dc->LeftPointReal, 0, 20);
  ExpectPoint(dc->ReferencniBod, 120, std::sqrt(800.0L));
  EXPECT_EQ(dc->Layers, (oLayers{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(dc->Layer, 1);
  EXPECT_EQ(dc->SelectedPart, -1);
  EXPECT_EQ(dc->CelniMezera, 0);
}

TEST(DrawCreate, FaceDrawingTurnsTheStock) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 30, 80, true, 20);
  EXPECT_EQ(dc->WHCad.width, 40);
  EXPECT_EQ(dc->WHCad.height, 30);
  EXPECT_EQ(dc->CelniMezera, 10);
  const oLCObject& layer = dc->LCObjects[6];
  ASSERT_EQ(layer.size(), 3u);
  // The tool comes straight down to the face's inner edge: a centre in
  // the gap leaves it room.
  ExpectLine(layer[0], 10, 35, 10, 30);
  ExpectLine(layer[1], 10, 30, 40, 30);
  ExpectLine(layer[2], 40, 30, 45, 35);
}

TEST(DrawCreate, InchSetupConvertsTheNewDrawing) {
  TDrawSetup setup;
  setup.Inch = true;
  auto dc = NewDrawing(setup, 100, 40);
  const Extended in = 25.4L;
  ExpectLine(dc->LCObjects[0][1], 0, 20 / in, 100 / in, 20 / in);
  ExpectLine(dc->LCObjects[9][2], 100 / in, 20 / in, 105 / in, 40 / in);
  EXPECT_EQ(dc->WHCad.width, 100 / in);
  ExpectPoint(dc->ReferencniBod, 120 / in, std::sqrt(800.0L) / in);
  ExpectPoint(dc->RightReal, 100 / in, 20 / in);
  // Grid steps and other shared options stay as they were.
  EXPECT_EQ(setup.stepx, 0.5L);
}

// Geometry, the elements' own feeds (lengths per revolution) and their 3-D
// travels per turn change unit; speeds and the default feed (-1) stay.
TEST(DrawUnits, MillimetresToInchAndBackScalesGeometryAndFeeds) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 30, 80, true, 20);
  dc->LCObjects[2][1] = Arc(10, 30, 40, 30, 25, 10, 25);
  dc->LCObjects[2][1].Speed = 1200;
  dc->LCObjects[2][1].Feed = 0.15L;
  dc->LCObjects[2][1].ThreeD = 2;
  dc->HowManyPoints = 2;
  dc->MPointsReal[0] = {10, 30};
  dc->MPointsReal[1] = {40, 30};
  dc->MPointsReal[2] = {7, 7};  // beyond HowManyPoints: not a construction point
  dc->Polomery = {25, -3, 4};
  dc->Zoom = true;
  dc->ZoomMemmory.push_back({1, 2, 3, 4});
  const TDrawCurve& c = *dc;
  const oLCObjectR before = c.LCObjects[2][1];

  dc->MMToInch();
  const oLCObjectR& e = c.LCObjects[2][1];
  EXPECT_EQ(e.Radius, 25 / 25.4L);
  ExpectPoint(e.Center, 25 / 25.4L, 10 / 25.4L);
  EXPECT_EQ(e.Speed, 1200);
  EXPECT_EQ(e.Feed, 0.15L / 25.4L);
  EXPECT_EQ(e.ThreeD, 2 / 25.4L);
  EXPECT_EQ(c.LCObjects[2][0].Feed, -1);
  EXPECT_EQ(c.CelniMezera, 10 / 25.4L);
  EXPECT_EQ(c.Polomery[1], -3 / 25.4L);
  ExpectPoint(c.MPointsReal[1], 40 / 25.4L, 30 / 25.4L);
  ExpectPoint(c.MPointsReal[2], 7, 7);
  EXPECT_EQ(c.MPoints[1], c.SizeToPixel(c.MPointsReal[1]));
  EXPECT_FALSE(c.Zoom);
  EXPECT_TRUE(c.ZoomMemmory.empty());

  dc->InchToMM();
  ExpectPoint(c.LCObjects[2][1].Center, before.Center.x, before.Center.y, 1e-15L);
  EXPECT_NEAR(static_cast<double>(c.LCObjects[2][1].Radius), 25.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(c.LCObjects[2][1].Feed), 0.15, 1e-15);
  EXPECT_NEAR(static_cast<double>(c.WHCad.width), 40.0, 1e-15);
}

// One element with a value in every field, in a drawing and on the
// clipboard: both conversions treat every field alike. Lengths go to
// inches (the 3-D travel per turn among them: left in millimetres, a screw
// run would turn the C axis 25.4 times too little), the speed and the type
// stay, and a default feed stays -1; back in millimetres each is as before.
TEST(DrawUnits, EveryLengthOfAnElementConvertsAlikeInADrawingAndOnTheClipboard) {
  oLCObjectR own = Arc(2.54L, 5.08L, 7.62L, 10.16L, 12.7L, 15.24L, -17.78L);
  own.Speed = 800;
  own.Feed = 0.254L;
  own.ThreeD = -50.8L;
  oLCObjectR byDefault = own;
  byDefault.Feed = -1;
  using Field = Extended (*)(const oLCObjectR&);
  const struct {
    const char* field;
    Field get;
    bool length;
  } cases[] = {
      {"start x", [](const oLCObjectR& e) { return e.StartPoint.x; }, true},
      {"start y", [](const oLCObjectR& e) { return e.StartPoint.y; }, true},
      {"end x", [](const oLCObjectR& e) { return e.EndPoint.x; }, true},
      {"end y", [](const oLCObjectR& e) { return e.EndPoint.y; }, true},
      {"centre x", [](const oLCObjectR& e) { return e.Center.x; }, true},
      {"centre y", [](const oLCObjectR& e) { return e.Center.y; }, true},
      {"radius", [](const oLCObjectR& e) { return e.Radius; }, true},
      {"3-D travel", [](const oLCObjectR& e) { return e.ThreeD; }, true},
      {"feed", [](const oLCObjectR& e) { return e.Feed; }, true},
      {"speed", [](const oLCObjectR& e) { return e.Speed; }, false},
      {"type", [](const oLCObjectR& e) { return Extended(e.ObjType); }, false},
  };

  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 40, false, 0);
  dc->LCObjects[4][1] = own;
  dc->LCObjects[4][2] = byDefault;
  oClipBoard board;
  board.LCObject = {own, byDefault};
  board.Width = 254;
  board.Height = 50.8L;

  dc->MMToInch();
  ConvertClipBoardUnits(board, true);
  for (int k = 0; k < 2; ++k) {
    const oLCObjectR& was = k == 0 ? own : byDefault;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.field) + (k == 0 ? ", own feed" : ", default feed"));
      // The values are chosen so that only the default feed is -1.
      const bool converted = c.length && c.get(was) != -1;
      const Extended want = converted ? c.get(was) / 25.4L : c.get(was);
      EXPECT_EQ(c.get(dc->LCObjects[4][static_cast<size_t>(k + 1)]), want);
      EXPECT_EQ(c.get(board.LCObject[static_cast<size_t>(k)]), want);
    }
  }
  EXPECT_EQ(board.Width, 10);
  EXPECT_NEAR(static_cast<double>(board.Height), 2.0, 1e-15);

  dc->InchToMM();
  ConvertClipBoardUnits(board, false);
  for (int k = 0; k < 2; ++k)
    for (const auto& c : cases) {
      SCOPED_TRACE(c.field);
      const Extended was = c.get(k == 0 ? own : byDefault);
      EXPECT_NEAR(static_cast<double>(c.get(dc->LCObjects[4][static_cast<size_t>(k + 1)])), static_cast<double>(was), 1e-12);
      EXPECT_NEAR(static_cast<double>(c.get(board.LCObject[static_cast<size_t>(k)])), static_cast<double>(was), 1e-12);
    }
}

TEST(DrawUnits, NoFaceGapIsLeftAtZero) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 30, 80, true, 0);
  dc->MMToInch();
  EXPECT_EQ(dc->CelniMezera, 0);
}

TEST(DrawRounding, MyTruncAndCutExtendedRoundHalvesAwayFromZero) {
  const struct {
    Extended in, out;
  } cases[] = {{2.5L, 3}, {-2.5L, -3}, {0.4L, 0}, {1.49L, 1}, {-7.5L, -8}};
  for (const auto& c : cases) EXPECT_EQ(TDrawCurve::MyTrunc(c.in), c.out) << static_cast<double>(c.in);
  oMyPoint p{0.03125L, -0.03125L};
  TDrawCurve::CutExtended(p);
  EXPECT_NEAR(static_cast<double>(p.x), 0.0313, 1e-15);
  EXPECT_NEAR(static_cast<double>(p.y), -0.0313, 1e-15);
}

TEST(DrawElements, WritersSetDefaultsAndRefuseValuesThatAreNoNumbers) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  oLCObject& layer = dc->EditedLayer();
  layer[1] = Arc(0, 20, 100, 20, 50, 0, 53.85L);
  layer[1].Feed = 0.3L;
  dc->SetLinePoints(0, 20, 100, 25, 1);
  // A line keeps the old centre and radius but is a line now.
  EXPECT_EQ(layer[1].ObjType, 0);
  EXPECT_EQ(layer[1].Radius, 53.85L);
  EXPECT_EQ(layer[1].Feed, -1);

  const oLCObjectR kept = layer[1];
  const Extended nan = std::nanl("");
  const Extended inf = HUGE_VALL;
  EXPECT_THROW(dc->SetLinePoints(0, nan, 100, 25, 1), EStop);
  EXPECT_THROW(dc->SetLinePoints(0, 20, inf, 25, 1), EStop);
  EXPECT_THROW(dc->SetCurvePoints(0, 20, 100, 20, 50, 0, nan, 1), EStop);
  EXPECT_THROW(dc->SetCurvePoints(0, 20, 100, 20, -inf, 0, 50, 1), EStop);
  EXPECT_EQ(layer[1], kept);
  try {
    dc->SetLinePoints(0, nan, 1, 1, 1);
  } catch (const EStop& e) {
    EXPECT_EQ(e.Message(), u"Vyjimka EStop");
  }
  EXPECT_THROW(dc->SetLinePoints(0, 0, 1, 1, 3), EListError);
  EXPECT_THROW(dc->SetLinePoints(0, 0, 1, 1, -1), EListError);
  for (Byte bad : {0, 11}) {
    dc->Layer = bad;
    EXPECT_THROW(dc->AddToLCObjects(), EListError);
  }
}

TEST(DrawElements, HeightsOfLinesAndArcs) {
  EXPECT_EQ(TDrawCurve::GetYLine(0, 10, 10, 20, 5), 15);
  // Only the sign of the radius counts: upper or lower part of the circle.
  EXPECT_EQ(TDrawCurve::GetYCurve(0, 0, 10, 0, 5, 0, 5, 1), 5);
  EXPECT_EQ(TDrawCurve::GetYCurve(0, 0, 10, 0, 5, 0, 5, -1), -5);
  Extended rad = 0;
  TDrawCurve::SpocitejPolomer({0, 0}, {10, 0}, {5, -3}, rad);
  EXPECT_NEAR(static_cast<double>(rad), std::sqrt(34.0), 1e-15);
  TDrawCurve::SpocitejPolomer({0, 0}, {10, 0}, {5, 3}, rad);
  EXPECT_LT(rad, 0);
  rad = 7;  // a centre at the chord's middle height keeps the sign
  TDrawCurve::SpocitejPolomer({0, 0}, {10, 0}, {5, 0}, rad);
  EXPECT_EQ(rad, 5);
  rad = 0;
  TDrawCurve::SpocitejPolomer({0, 0}, {10, 0}, {5, 0}, rad);
  EXPECT_EQ(rad, -5);
}

TEST(DrawElements, TestFindsTheContourHeight) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  // A shoulder at Z 50 and a face at Z 0 that starts the profile.
  dc->EditedLayer() = {Line(-5, 40, 0, 10), Line(0, 10, 0, 20), Line(0, 20, 50, 20),
                       Line(50, 20, 50, 10), Line(50, 10, 100, 10), Line(100, 10, 105, 40)};
  const struct {
    Extended x;
    bool first;
    Extended y;
  } cases[] = {
      {25, true, 20},  {75, false, 10},
      // Where elements meet, the ascending scan takes the left one...
      {50, true, 20},
      // ...the descending scan the right one.
      {50, false, 10},
      // A vertical element has no height of its own: its neighbour answers.
      {0, true, 20},
  };
  for (const auto& c : cases) {
    oMyPoint p{c.x, -1};
    dc->Test(p, c.first);
    EXPECT_EQ(p.y, c.y) << static_cast<double>(c.x) << " " << c.first;
  }
  oMyPoint outside{150, -1};
  dc->Test(outside, true);
  EXPECT_EQ(outside.y, -1);
}

TEST(DrawElements, InitPutsTheBorderPointsOnTheNewEditedLayer) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  dc->LCObjects[3] = {Line(-5, 40, 0, 12), Line(0, 12, 100, 16), Line(100, 16, 105, 40)};
  dc->LeftReal = {25, 20};
  dc->RightReal = {75, 20};
  dc->Layer = 4;
  dc->init();
  ExpectPoint(dc->LeftReal, 25, 13);
  ExpectPoint(dc->RightPointReal, 75, 15);
  EXPECT_EQ(dc->Left, dc->SizeToPixel(dc->LeftReal));
}

TEST(DrawSort, NormalisesALayer) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  struct Case {
    const char* name;
    oLCObject in, out;
  };
  const oLCObjectR a0 = Line(-5, 40, 0, 20), a1 = Line(0, 20, 30, 20), a2 = Line(30, 20, 30, 10),
                   a3 = Line(30, 10, 100, 10), a4 = Line(100, 10, 105, 40);
  const oLCObjectR rev = Line(60, 15, 40, 15);
  const oLCObjectR revToZero = Line(10, 30, 0, 30);
  const oLCObjectR fromEnd = Line(100, 5, 90, 5);
  const Case cases[] = {
      {"ordered stays", {a0, a1, a2, a3, a4}, {a0, a1, a2, a3, a4}},
      {"by start Z", {a0, a3, a4, a1}, {a0, a1, a3, a4}},
      // An element appended behind the contour lands before the shoulder at
      // Z 30 without the shoulder changing places with its neighbour.
      {"shoulder keeps its order", {a0, a2, a3, a4, a1}, {a0, a1, a2, a3, a4}},
      {"right-to-left element stays", {a0, a3, rev, a1}, {a0, a1, rev, a3}},
      {"reversed element ending at 0 goes first", {a1, revToZero, a3}, {revToZero, a1, a3}},
      {"reversed element from the stock end goes last", {a0, fromEnd, a1, a3}, {a0, a1, a3, fromEnd}},
  };
  for (const Case& c : cases) {
    dc->EditedLayer() = c.in;
    dc->Sort();
    EXPECT_EQ(dc->EditedLayer(), c.out) << c.name;
  }
}

TEST(DrawResize, LongitudinalWidthGrowsShrinksOrStays) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 40);
  dc->SelectedPart = 1;
  dc->MainBorder = 1;
  dc->ZmenVelikost(120, 40, 0);
  for (const oLCObject& layer : dc->LCObjects) {
    ASSERT_EQ(layer.size(), 4u);
    ExpectLine(layer[1], 0, 20, 100, 20);
    ExpectLine(layer[2], 100, 20, 120, 20);
    ExpectLine(layer[3], 120, 20, 125, 25);
  }
  EXPECT_EQ(dc->WHCad.width, 120);
  ExpectPoint(dc->ReferencniBod, 140, std::sqrt(800.0L));
  ExpectPoint(dc->RightReal, 120, 20);
  EXPECT_EQ(dc->SelectedPart, -1);
  EXPECT_EQ(dc->MainBorder, 0);

  // Shrinking cuts the element that holds the new end at its height there.
  dc->LCObjects[4] = {Line(-5, 40, 0, 10), Line(0, 10, 80, 20), Line(80, 20, 120, 20),
                      Line(120, 20, 125, 25)};
  dc->ZmenVelikost(40, 40, 0);
  ASSERT_EQ(dc->LCObjects[4].size(), 3u);
  ExpectLine(dc->LCObjects[4][1], 0, 10, 40, 15);
  ExpectLine(dc->LCObjects[4][2], 40, 15, 45, 20);
  ExpectLine(dc->LCObjects[0][1], 0, 20, 40, 20);

  // A width equal to four decimals leaves the contours but stores the stock.
  const oLCObjects before = dc->LCObjects;
  dc->SelectedPart = 2;
  dc->ZmenVelikost(40.00001, 30, 0);
  EXPECT_EQ(dc->LCObjects, before);
  EXPECT_EQ(dc->WHCad.width, static_cast<Extended>(40.00001));
  EXPECT_EQ(dc->WHCad.height, 30);
  ExpectPoint(dc->ReferencniBod, static_cast<Extended>(40.00001) + 20, std::sqrt(450.0L));
  EXPECT_EQ(dc->SelectedPart, -1);
}

// A drawing whose stock had no size (made before sizes were checked: a
// length of -500 draws the part backwards from the axis) is repaired by
// giving it a sound stock: every layer gets the contour of a new drawing of
// that stock, not a line grown from the bad old end.
TEST(DrawResize, ASoundStockRepairsTheContourOfAStockWithoutSize) {
  const struct {
    const char* name;
    bool face;
    Extended w, h, gap;    // the stock the drawing was made with
    double nw, nh, ncel;   // the stock given to it
    oLCObject expected;
  } cases[] = {
      {"negative length", false, -500, 50, 0, 500, 50, 0,
       {Line(-5, 50, 0, 25), Line(0, 25, 500, 25), Line(500, 25, 505, 50)}},
      {"zero diameter", false, 100, 0, 0, 100, 40, 0,
       {Line(-5, 40, 0, 20), Line(0, 20, 100, 20), Line(100, 20, 105, 40)}},
      {"face turning, negative length", true, -30, 80, 20, 30, 80, 20,
       {Line(10, 35, 10, 30), Line(10, 30, 40, 30), Line(40, 30, 45, 35)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDrawSetup setup;
    auto dc = NewDrawing(setup, c.w, c.h, c.face, c.gap);
    dc->Layer = 3;
    dc->ZmenVelikost(c.nw, c.nh, c.ncel);
    for (const oLCObject& layer : dc->LCObjects) EXPECT_EQ(layer, c.expected);
    EXPECT_EQ(dc->Layer, 3) << "the edited layer stays";
    ExpectPoint(dc->LeftReal, c.expected[1].StartPoint.x, c.expected[1].StartPoint.y);
    ExpectPoint(dc->RightReal, c.expected[1].EndPoint.x, c.expected[1].EndPoint.y);
  }
}

TEST(DrawResize, InchDrawingPlacesTheReferencePointInInches) {
  TDrawSetup setup;
  setup.Inch = true;
  auto dc = NewDrawing(setup, 100, 40);
  dc->ZmenVelikost(5, 2, 0);
  EXPECT_EQ(dc->ReferencniBod.x, 5 + 0.787401575L);
}

TEST(DrawResize, ShrinkWithoutAnElementAtTheNewEndLeavesTheLayer) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 40);
  // Layer 2 holds a contour that stops short of the new width's Z.
  dc->LCObjects[1] = {Line(-5, 40, 70, 20), Line(70, 20, 80, 20), Line(80, 20, 85, 40)};
  const oLCObject kept = dc->LCObjects[1];
  dc->ZmenVelikost(50, 40, 0);
  EXPECT_EQ(dc->LCObjects[1], kept);
  EXPECT_EQ(dc->LCObjects[0].size(), 3u);
}

TEST(DrawResize, ValuesThatAreNoNumbersChangeNothing) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 100, 40);
  const FileState before(*dc);
  EXPECT_THROW(dc->ZmenVelikost(std::nan(""), 40, 0), EStop);
  EXPECT_THROW(dc->ZmenVelikost(100, HUGE_VAL, 0), EStop);
  EXPECT_TRUE(FileState(*dc) == before);
}

TEST(DrawResize, FaceGapShrinksAndGrows) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 30, 80, true, 20);  // radius 40, length 30, gap 10
  dc->ZmenVelikost(30, 80, 10);                   // gap 5
  EXPECT_EQ(dc->CelniMezera, 5);
  const oLCObject& layer = dc->LCObjects[0];
  ASSERT_EQ(layer.size(), 4u);
  ExpectLine(layer[0], 0, 35, 5, 30);
  ExpectLine(layer[1], 5, 30, 10, 30);
  ExpectLine(layer[2], 10, 30, 40, 30);
  ExpectLine(layer[3], 40, 30, 45, 35);
  EXPECT_EQ(dc->WHCad.width, 40);
  ExpectPoint(dc->LeftReal, 5, 30);

  // Growing the gap cuts the profile at the new gap. The arc that holds it
  // keeps its circle and stays a concave (lower) arc.
  dc->LCObjects[1] = {Line(0, 35, 5, 30), Arc(5, 30, 15, 30, 10, 35, -std::sqrt(50.0L)),
                      Line(15, 30, 40, 30), Line(40, 30, 45, 35)};
  dc->ZmenVelikost(30, 80, 16);  // gap 8
  const oLCObject& cut = dc->LCObjects[1];
  ASSERT_EQ(cut.size(), 4u);
  const Extended py = 35 - std::sqrt(50.0L - 4);
  ExpectLine(cut[0], 3, 35, 8, py);
  EXPECT_EQ(cut[1].ObjType, 1);
  ExpectPoint(cut[1].StartPoint, 8, py);
  ExpectPoint(cut[1].Center, 10, 35);
  EXPECT_LT(cut[1].Radius, 0);
  EXPECT_NEAR(static_cast<double>(std::fabs(cut[1].Radius)), std::sqrt(50.0), 1e-15);
  const Extended yAtStart = TDrawCurve::GetYCurve(cut[1].StartPoint.x, cut[1].StartPoint.y, 15, 30,
                                                  10, 35, 8, cut[1].Radius);
  EXPECT_NEAR(static_cast<double>(yAtStart), static_cast<double>(py), 1e-15);
  ExpectLine(dc->LCObjects[0][0], 3, 35, 8, 30);
  ExpectLine(dc->LCObjects[0][1], 8, 30, 10, 30);
}

TEST(DrawResize, FaceGapBeyondEveryElementLeavesTheLayer) {
  TDrawSetup setup;
  auto dc = NewDrawing(setup, 30, 80, true, 20);
  dc->LCObjects[5] = {Line(5, 35, 10, 30), Line(10, 30, 20, 30), Line(20, 30, 25, 35)};
  const oLCObject kept = dc->LCObjects[5];
  dc->ZmenVelikost(30, 80, 60);  // gap 30, radius 40 stays
  EXPECT_EQ(dc->LCObjects[5], kept);
  EXPECT_EQ(dc->LCObjects[0].size(), 3u);
  ExpectLine(dc->LCObjects[0][0], 25, 35, 30, 30);
}

TEST(DrawRenderer, PaintStepsReachTheRendererWhenOneExists) {
  int products = 0, copies = 0, overlays = 0;
  DrawCurveRendererFactory = [&](TDrawCurve&) {
    return std::make_unique<CountingRenderer>(&products, &copies, &overlays);
  };
  TDrawSetup setup;
  auto dc = NewDrawing(setup);
  DrawCurveRendererFactory = nullptr;
  EXPECT_EQ(products, 1);
  dc->ZmenVelikost(90, 40, 0);
  EXPECT_EQ(products, 2);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(overlays, 1);

  // Without a renderer a drawing still works.
  auto plain = NewDrawing(setup);
  EXPECT_EQ(plain->Renderer, nullptr);
  EXPECT_NO_THROW(plain->ZmenVelikost(90, 40, 0));
}
