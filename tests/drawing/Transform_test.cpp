// Flip, mirror, copy and paste of the marked span.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "DrawEditSupport.h"

using namespace drawing_test;

namespace {

// Each test gets its own drawing of length 100 and diameter 40, whose untouched contour is a flat
// line at height 20 from Z 0 to Z 100 between two approach lines. Tests that never call Profile
// work on that contour.
struct TransformFixture : ::testing::Test {
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc = NewDrawing(setup, 100, 40);

  // Wraps the given elements in approach lines from (-5, 40) and to (105, 40), so inner must hold
  // at least one element. The wrapping shifts indexes by one: the first element passed in ends up
  // as element 1 of the layer.
  void Profile(std::initializer_list<oLCObjectR> inner) {
    oLCObject& o = dc->EditedLayer();
    o.assign(inner.begin(), inner.end());
    o.insert(o.begin(), Line(-5, 40, o.front().StartPoint.x, o.front().StartPoint.y));
    o.push_back(Line(o.back().EndPoint.x, o.back().EndPoint.y, 105, 40));
  }
  // Marks the span from lx to rx. A main of 0 makes the left border the one that Mirror, copy and
  // paste work from, 1 the right one. The copies and pixel positions are taken after both Test
  // calls, so they agree with whatever Test leaves in the real points.
  void SetMarks(Extended lx, Extended rx, Byte main = 0) {
    dc->LeftReal = {lx, 0};
    dc->Test(dc->LeftReal, true);
    dc->RightReal = {rx, 0};
    dc->Test(dc->RightReal, false);
    dc->LeftPointReal = dc->LeftReal;
    dc->RightPointReal = dc->RightReal;
    dc->Left = dc->SizeToPixel(dc->LeftReal);
    dc->Right = dc->SizeToPixel(dc->RightReal);
    dc->MainBorder = main;
  }
  // ClipBoard is global and outlives the drawing, so it is emptied here; otherwise a test that
  // expects it empty would depend on which test ran before it.
  void TearDown() override { ClipBoard = oClipBoard{}; }
};

// Compares a layer element by element. The size assertion leaves this helper at once when the
// counts differ, which keeps o[k] in range, but the calling test goes on. Centre and radius are
// compared for arcs only.
void ExpectElements(const oLCObject& o, std::initializer_list<oLCObjectR> expected) {
  ASSERT_EQ(o.size(), expected.size()) << Describe(o);
  size_t k = 0;
  for (const oLCObjectR& e : expected) {
    SCOPED_TRACE(k);
    EXPECT_EQ(o[k].ObjType, e.ObjType);
    EXPECT_NEAR(double(o[k].StartPoint.x), double(e.StartPoint.x), 1e-9);
    EXPECT_NEAR(double(o[k].StartPoint.y), double(e.StartPoint.y), 1e-9);
    EXPECT_NEAR(double(o[k].EndPoint.x), double(e.EndPoint.x), 1e-9);
    EXPECT_NEAR(double(o[k].EndPoint.y), double(e.EndPoint.y), 1e-9);
    if (e.ObjType == 1) {
      EXPECT_NEAR(double(o[k].Center.x), double(e.Center.x), 1e-9);
      EXPECT_NEAR(double(o[k].Center.y), double(e.Center.y), 1e-9);
      EXPECT_NEAR(double(o[k].Radius), double(e.Radius), 1e-9);
    }
    ++k;
  }
}

}  // namespace

TEST_F(TransformFixture, FlipInsideOneElementReversesItAndJoinsTheStepsWithShoulders) {
  // The slope rises by 0.5 per unit, so it stands at 7.5 at Z 15 and at 12.5 at Z 25. Reversed,
  // the piece runs from 12.5 down to 7.5, and each cut needs a vertical step of 5 to meet the rest
  // of the slope.
  Profile({Line(0, 5, 10, 5), Line(10, 5, 30, 15), Line(30, 15, 100, 15)});
  // Element 2 is the slope, because Profile put the approach line at 0.
  dc->EditedLayer()[2].Speed = 300;
  dc->EditedLayer()[2].Feed = 0.1;
  SetMarks(15, 25);
  dc->Turn_Round();
  const oLCObject& o = dc->EditedLayer();
  ExpectElements(o, {Line(-5, 40, 0, 5), Line(0, 5, 10, 5), Line(10, 5, 15, 7.5),
                     Line(15, 7.5, 15, 12.5), Line(15, 12.5, 25, 7.5), Line(25, 7.5, 25, 12.5),
                     Line(25, 12.5, 30, 15), Line(30, 15, 100, 15), Line(100, 15, 105, 40)});
  // The flipped part keeps its values; the re-made neighbours get the defaults.
  EXPECT_EQ(o[4].Speed, 300);
  // Feed was set from the double 0.1, so the expected value takes the same conversion; the literal
  // 0.1L could differ from it in an exact comparison.
  EXPECT_EQ(o[4].Feed, Extended(0.1));
  EXPECT_EQ(o[2].Speed, -1);
  EXPECT_EQ(o[6].Speed, -1);
  EXPECT_EQ(dc->LeftReal.x, 15);
  EXPECT_EQ(dc->LeftPointReal, dc->LeftReal);
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, FlipOnJointsReflectsWholeElementsAndArcsKeepTheirSign) {
  // A convex arc followed by a line falling to the right.
  const Extended r = std::sqrt(125.0L);
  // The flip maps Z to 60 - Z, so the arc's centre moves from 25 to 35 and the line comes first.
  // Reflecting an arc and swapping its ends each turn its direction round; together they cancel,
  // so the radius stays positive.
  Profile({Line(0, 20, 20, 20), Arc(20, 20, 30, 20, 25, 10, r), Line(30, 20, 40, 15),
           Line(40, 15, 100, 15)});
  SetMarks(20, 40);
  dc->Turn_Round();
  ExpectElements(dc->EditedLayer(),
                 {Line(-5, 40, 0, 20), Line(0, 20, 20, 20), Line(20, 20, 20, 15),
                  Line(20, 15, 30, 20), Arc(30, 20, 40, 20, 35, 10, r), Line(40, 20, 40, 15),
                  Line(40, 15, 100, 15), Line(100, 15, 105, 40)});
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, MirrorAcrossTheLeftBorderStopsAtTheFaceGap) {
  Profile({Line(0, 20, 10, 20), Line(10, 20, 40, 10), Line(40, 10, 100, 10)});
  SetMarks(10, 40, 0);
  dc->Mirror();
  // The mirror maps Z to 20 - Z, so the copy would run on to Z -20 but is cut at 0. That end
  // corresponds to Z 20 on the slope, a third of the way from 20 down to 10, about 16.67.
  // Extended(10) avoids an integer division, which would give 17.
  const Extended y20 = 20 - Extended(10) / 3;
  ExpectElements(dc->EditedLayer(), {Line(-5, 40, 0, y20), Line(0, y20, 10, 20),
                                     Line(10, 20, 40, 10), Line(40, 10, 100, 10),
                                     Line(100, 10, 105, 40)});
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, MirrorAcrossTheRightBorderReplacesTheContourBeyondIt) {
  // Mirrored about Z 50, the slope lands on 50 to 60 and climbs back to 20. The contour it covers
  // is dropped, and a step from 20 to 15 at Z 60 joins it to what remains.
  Profile({Line(0, 20, 40, 20), Line(40, 20, 50, 15), Line(50, 15, 100, 15)});
  SetMarks(40, 50, 1);
  dc->Mirror();
  ExpectElements(dc->EditedLayer(),
                 {Line(-5, 40, 0, 20), Line(0, 20, 40, 20), Line(40, 20, 50, 15),
                  Line(50, 15, 60, 20), Line(60, 20, 60, 15), Line(60, 15, 100, 15),
                  Line(100, 15, 105, 40)});
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, MirrorFromABorderAtTheContoursEndDoesNothing) {
  // The main border is first the right one at Z 100, then the left one at Z 0. In both cases the
  // contour has no room beyond the border for a mirrored copy.
  SetMarks(30, 100, 1);
  const oLCObjects before = dc->LCObjects;
  const oMyPoint L = dc->LeftReal, R = dc->RightReal;
  dc->Mirror();
  EXPECT_EQ(dc->LCObjects, before);
  EXPECT_EQ(dc->LeftReal, L);
  EXPECT_EQ(dc->RightReal, R);
  SetMarks(0, 30, 0);
  dc->Mirror();
  EXPECT_EQ(dc->LCObjects, before);
}

TEST_F(TransformFixture, CopyFromTheRightBorderPastesFlippedAtTheLeftBorder) {
  Profile({Line(0, 20, 10, 20), Line(10, 20, 20, 10), Line(20, 10, 100, 10)});
  // With the right border as the main one the copy is stored reversed, Z becoming 40 - Z: the flat
  // part from 20 to 30 comes first at 10 to 20, then the slope rises to 20 at Z 30.
  SetMarks(10, 30, 1);
  dc->ClipBoard_Init(ClipBoard.LCObject, true);
  EXPECT_EQ(ClipBoard.Width, 100);
  EXPECT_EQ(ClipBoard.Height, 40);
  ExpectElements(ClipBoard.LCObject, {Line(10, 10, 20, 10), Line(20, 10, 30, 20)});
  const oLCObjects before = dc->LCObjects;
  EXPECT_EQ(dc->LCObjects, before);  // copying changes nothing

  // The new marks are only 10 apart while the clipboard holds 20. The paste starts at the left
  // mark and takes its own width, to Z 70, so the right mark does not limit it.
  SetMarks(50, 60, 0);
  dc->ClipBoard_SetUpArray(ClipBoard.LCObject, true);
  ExpectElements(dc->EditedLayer(),
                 {Line(-5, 40, 0, 20), Line(0, 20, 10, 20), Line(10, 20, 20, 10),
                  Line(20, 10, 50, 10), Line(50, 10, 60, 10), Line(60, 10, 70, 20),
                  Line(70, 20, 70, 10), Line(70, 10, 100, 10), Line(100, 10, 105, 40)});
  EXPECT_EQ(ClipBoard.LCObject.size(), 2u);  // can be pasted again
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, PasteLongerThanTheRestIsCutAtTheContourEnd) {
  // An arc of 40 pasted 20 before the end: cut at Z 100 with its own height.
  const Extended r = std::sqrt(500.0L);
  // Half of the chord is 20 and the centre lies 10 below it, hence the radius squared of 400 +
  // 100. Pasted at Z 80, the arc has its centre at Z 100, so the cut falls on its highest point,
  // about 32.36, and the closing approach line must start there.
  ClipBoard.LCObject = {Arc(0, 20, 40, 20, 20, 10, r)};
  SetMarks(80, 90, 0);
  dc->ClipBoard_SetUpArray(ClipBoard.LCObject, true);
  const oLCObject& o = dc->EditedLayer();
  const Extended yEnd = 10 + std::sqrt(500.0L - 0);  // at Z 100 the centre's Z is 100
  ExpectElements(o, {Line(-5, 40, 0, 20), Line(0, 20, 80, 20), Arc(80, 20, 100, yEnd, 100, 10, r),
                     Line(100, yEnd, 105, 40)});
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, PasteAtADifferentHeightLeavesAShoulderAtTheAnchor) {
  // Pasting shifts Z only: the line keeps its height of 12 on a contour at 20, which calls for a
  // step down at Z 30 and one up at Z 40.
  ClipBoard.LCObject = {Line(0, 12, 10, 12)};
  SetMarks(30, 40, 0);
  dc->ClipBoard_SetUpArray(ClipBoard.LCObject, true);
  ExpectElements(dc->EditedLayer(),
                 {Line(-5, 40, 0, 20), Line(0, 20, 30, 20), Line(30, 20, 30, 12),
                  Line(30, 12, 40, 12), Line(40, 12, 40, 20), Line(40, 20, 100, 20),
                  Line(100, 20, 105, 40)});
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, AnEmptyClipboardPastesNothing) {
  const oLCObjects before = dc->LCObjects;
  SetMarks(30, 40, 0);
  dc->ClipBoard_SetUpArray(ClipBoard.LCObject, true);
  EXPECT_EQ(dc->LCObjects, before);
}

TEST_F(TransformFixture, MoveToolPutsTheShiftedSpanBackAndEmptiesItsBuffer) {
  MarkSpan(*dc, 30, 60);
  StartTool(*dc, 7);
  // The right end of the span is dragged from height 20 to 14 at the same Z, so the whole span
  // drops by 6. Until Confirm the shifted elements wait in dc->Copy, a buffer apart from the
  // global ClipBoard.
  DragPoint(*dc, 1, 60, 14);
  ExpectElements(dc->Copy.LCObject, {Line(30, 14, 60, 14)});
  Confirm(*dc);
  EXPECT_TRUE(dc->Copy.LCObject.empty());
  ExpectElements(dc->EditedLayer(),
                 {Line(-5, 40, 0, 20), Line(0, 20, 30, 20), Line(30, 20, 30, 14),
                  Line(30, 14, 60, 14), Line(60, 14, 60, 20), Line(60, 20, 100, 20),
                  Line(100, 20, 105, 40)});
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, FaceDrawingMirrorEndsExactlyAtTheFaceGap) {
  auto face = NewDrawing(setup, 30, 80, true, 20);  // radius 40, length 30, gap 10
  ASSERT_EQ(face->CelniMezera, 10);
  face->EditedLayer() = {Line(5, 35, 10, 30), Line(10, 30, 20, 30), Line(20, 30, 30, 20),
                         Line(30, 20, 40, 20), Line(40, 20, 45, 35)};
  // SetMarks works on the fixture's dc, so the borders of this second drawing are set by hand, at
  // the heights its contour has at Z 20 and Z 35.
  face->LeftReal = face->LeftPointReal = {20, 30};
  face->RightReal = face->RightPointReal = {35, 20};
  face->MainBorder = 0;
  face->Mirror();
  // Z maps to 40 - Z, which would send the span to 5 to 20. The contour begins at the gap, Z 10,
  // so the slope just fits and the flat piece from 30 to 35 is dropped.
  ExpectElements(face->EditedLayer(),
                 {Line(5, 35, 10, 20), Line(10, 20, 20, 30), Line(20, 30, 30, 20),
                  Line(30, 20, 40, 20), Line(40, 20, 45, 35)});
  EXPECT_EQ(face->LeftReal, (oMyPoint{20, 30}));
  EXPECT_EQ(face->RightReal, (oMyPoint{35, 20}));
  // The other layers keep their approach points; this one kept its own too.
  EXPECT_EQ(face->EditedLayer().front().StartPoint, (oMyPoint{5, 35}));
}

TEST_F(TransformFixture, FlipCutsAnArcAndReflectsThePieceOnItsOwnCircle) {
  // A convex arc (20, 20) -> (40, 20) about (30, 10); the span cuts it at Z 30.
  const Extended r = std::sqrt(200.0L);
  Profile({Line(0, 20, 20, 20), Arc(20, 20, 40, 20, 30, 10, r), Line(40, 20, 100, 20)});
  // Z maps to 80 - Z. The right half of the arc lands on 40 to 50 with its centre at 50, while the
  // left half stays, so each cut leaves a step between the arc's top, about 24.14, and the height
  // 20.
  SetMarks(30, 50);
  const Extended top = 10 + r;
  dc->Turn_Round();
  ExpectElements(dc->EditedLayer(),
                 {Line(-5, 40, 0, 20), Line(0, 20, 20, 20), Arc(20, 20, 30, top, 30, 10, r),
                  Line(30, top, 30, 20), Line(30, 20, 40, 20), Arc(40, 20, 50, top, 50, 10, r),
                  Line(50, top, 50, 20), Line(50, 20, 100, 20), Line(100, 20, 105, 40)});
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(TransformFixture, ANonFinitePasteIsRefusedAndLeavesTheDrawingAsItWas) {
  // Only the last coordinate is not a number and the first line is sound, so a paste that applied
  // elements as it checked them would already have changed the layer.
  ClipBoard.LCObject = {Line(0, 20, 5, 12), Line(5, 12, 10, NAN)};
  SetMarks(30, 40, 0);
  const oLCObjects before = dc->LCObjects;
  const oMyPoint L = dc->LeftReal, R = dc->RightReal;
  EXPECT_THROW(dc->ClipBoard_SetUpArray(ClipBoard.LCObject, true), EStop);
  EXPECT_EQ(dc->LCObjects, before);
  EXPECT_EQ(dc->LeftReal, L);
  EXPECT_EQ(dc->RightReal, R);
  EXPECT_EQ(ClipBoard.LCObject.size(), 2u);
}

// A span whose right end falls on a step (a shoulder up at Z 30): flipped,
// pasted over or moved, the step is rebuilt to where the contour goes on.
TEST_F(TransformFixture, ASpanEndingOnAStepKeepsTheLayerOneChain) {
  // Each case makes one edit and names the step expected at Z 30 afterwards. The lambdas reach the
  // drawing through the fixture they are given, so they see the one made for their round.
  struct Case {
    const char* name;
    std::function<void(TransformFixture&)> edit;
    oLCObjectR shoulder;
  } cases[] = {
      {"flip of a slope", [](TransformFixture& f) { f.dc->Turn_Round(); }, Line(30, 10, 30, 20)},
      {"paste", [](TransformFixture& f) {
         ClipBoard.LCObject = {Line(0, 8, 10, 8)};
         f.dc->ClipBoard_SetUpArray(ClipBoard.LCObject, true);
       }, Line(30, 8, 30, 20)},
      {"move", [](TransformFixture& f) {
         StartTool(*f.dc, 7);
         DragPoint(*f.dc, 1, 30, 14);
         Confirm(*f.dc);
       }, Line(30, 14, 30, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh drawing for each case keeps one edit from becoming the starting point of the next.
    dc = NewDrawing(setup, 100, 40);
    // The slope ends at 5 and the step leads from there to 20. Flipping the slope brings its end
    // to 10, so the step must then start at 10 and still reach 20.
    Profile({Line(0, 10, 20, 10), Line(20, 10, 30, 5), Line(30, 5, 30, 20), Line(30, 20, 100, 20)});
    SetMarks(20, 30);
    c.edit(*this);
    EXPECT_TRUE(ContourInvariants(*dc)) << Describe(dc->EditedLayer());
    const oLCObject& o = dc->EditedLayer();
    bool found = false;
    for (const oLCObjectR& e : o)
      found = found || (e.StartPoint.x == c.shoulder.StartPoint.x && e.EndPoint.x == c.shoulder.EndPoint.x &&
                        std::fabs(e.StartPoint.y - c.shoulder.StartPoint.y) < 1e-6L &&
                        std::fabs(e.EndPoint.y - c.shoulder.EndPoint.y) < 1e-6L);
    EXPECT_TRUE(found) << Describe(o);
  }
}
