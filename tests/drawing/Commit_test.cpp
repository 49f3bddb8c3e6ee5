// Committing constructions into the edited layer.
#include <gtest/gtest.h>

#include "DrawEditSupport.h"

using namespace drawing_test;

namespace {

struct CommitFixture : ::testing::Test {
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc = NewDrawing(setup, 100, 40);

  void Profile(std::initializer_list<oLCObjectR> inner) {
    oLCObject& o = dc->EditedLayer();
    o.assign(inner.begin(), inner.end());
    o.insert(o.begin(), Line(-5, 40, o.front().StartPoint.x, o.front().StartPoint.y));
    o.push_back(Line(o.back().EndPoint.x, o.back().EndPoint.y, 105, 40));
  }
  void SetMarks(oMyPoint l, oMyPoint r) {
    dc->LeftReal = dc->LeftPointReal = l;
    dc->RightReal = dc->RightPointReal = r;
    dc->Left = dc->SizeToPixel(l);
    dc->Right = dc->SizeToPixel(r);
  }
};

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
    ++k;
  }
}

}  // namespace

TEST_F(CommitFixture, SpanInsideOneElementComesBackAsTwoRemaindersAroundTheConstruction) {
  dc->EditedLayer()[1].Speed = 800;
  dc->EditedLayer()[1].ThreeD = 2;
  MarkSpan(*dc, 20, 70);
  StartTool(*dc, 1);
  Confirm(*dc);
  const oLCObject& o = dc->EditedLayer();
  ExpectElements(o, {Line(-5, 40, 0, 20), Line(0, 20, 20, 20), Line(20, 20, 70, 20),
                     Line(70, 20, 100, 20), Line(100, 20, 105, 40)});
  for (size_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(o[k].Speed, -1);
    EXPECT_EQ(o[k].Feed, -1);
    EXPECT_EQ(o[k].ThreeD, 0);
  }
  EXPECT_EQ(dc->LeftReal, (oMyPoint{20, 20}));
  EXPECT_EQ(dc->RightReal, (oMyPoint{70, 20}));
  EXPECT_EQ(dc->Left, dc->SizeToPixel(dc->LeftReal));
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(CommitFixture, SpanOnJointsBringsTheNeighboursBackWholeWithDefaultValues) {
  Profile({Line(0, 20, 30, 20), Line(30, 20, 60, 10), Line(60, 10, 100, 10)});
  dc->EditedLayer()[1].Feed = 0.2;
  dc->EditedLayer()[3].Speed = 1200;
  SetMarks({30, 20}, {60, 10});
  StartTool(*dc, 2);
  Confirm(*dc);
  const oLCObject& o = dc->EditedLayer();
  ExpectElements(o, {Line(-5, 40, 0, 20), Line(0, 20, 30, 20), Arc(30, 20, 60, 10, 0, 0, 0),
                     Line(60, 10, 100, 10), Line(100, 10, 105, 40)});
  EXPECT_EQ(o[1].Feed, -1);
  EXPECT_EQ(o[3].Speed, -1);
  EXPECT_EQ(o[2].Center, dc->MPointsReal[2]);
  EXPECT_EQ(o[2].Radius, dc->Polomery[0]);
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(CommitFixture, EveryToolCommitsItsElementsAndKeepsTheContourWhole) {
  struct Case {
    Integer tool;
    size_t lines, arcs;
  } cases[] = {{1, 1, 0}, {2, 0, 1}, {3, 2, 1}, {4, 0, 2}, {5, 0, 3}, {6, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    auto d = NewDrawing(setup, 100, 40);
    MarkSpan(*d, 20, 80);
    StartTool(*d, c.tool);
    const oMyPoint L = d->LeftReal, R = d->RightReal;
    Confirm(*d);
    const oLCObject& o = d->EditedLayer();
    ASSERT_EQ(o.size(), 4 + c.lines + c.arcs) << Describe(o);
    size_t lines = 0, arcs = 0;
    for (size_t k = 2; k + 2 < o.size(); ++k) (o[k].ObjType == 0 ? lines : arcs)++;
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(arcs, c.arcs);
    EXPECT_TRUE(ContourInvariants(*d)) << Describe(o);
    EXPECT_EQ(d->LeftReal.x, L.x);
    EXPECT_EQ(d->RightReal.x, R.x);
  }
}

TEST_F(CommitFixture, AConstructionEndDraggedOffTheContourIsJoinedByAShoulder) {
  MarkSpan(*dc, 20, 70);
  StartTool(*dc, 1);
  DragPoint(*dc, 0, 20, 25);
  Confirm(*dc);
  ExpectElements(dc->EditedLayer(),
                 {Line(-5, 40, 0, 20), Line(0, 20, 20, 20), Line(20, 20, 20, 25),
                  Line(20, 25, 70, 20), Line(70, 20, 100, 20), Line(100, 20, 105, 40)});
  // The marked point keeps its Z and sits on the contour again.
  EXPECT_EQ(dc->LeftReal, (oMyPoint{20, 20}));
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(CommitFixture, SpanAtTheContourEndsCutsTheApproachMoves) {
  MarkSpan(*dc, 0, 100);
  StartTool(*dc, 1);
  DragPoint(*dc, 0, 0, 15);
  DragPoint(*dc, 1, 100, 10);
  Confirm(*dc);
  ExpectElements(dc->EditedLayer(),
                 {Line(-5, 40, 0, 15), Line(0, 15, 100, 10), Line(100, 10, 105, 40)});
  EXPECT_TRUE(ContourInvariants(*dc));
}

TEST_F(CommitFixture, ACommitThatCannotBeMadeLeavesTheDrawingAsItWas) {
  MarkSpan(*dc, 20, 70);
  StartTool(*dc, 2);
  dc->MPointsReal[2].y = NAN;  // a centre no construction could have left
  const oLCObjects layers = dc->LCObjects;
  const oMyPoint L = dc->LeftReal, R = dc->RightReal;
  EXPECT_THROW(dc->SetUpArray(), EStop);
  EXPECT_EQ(dc->LCObjects, layers);
  EXPECT_EQ(dc->LeftReal, L);
  EXPECT_EQ(dc->RightReal, R);
}
