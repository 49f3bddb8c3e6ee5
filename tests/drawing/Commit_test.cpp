// Committing constructions into the edited layer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

namespace {

// A step of a profile: a vertical element at Z z from height from to height to.
struct Step {
  Extended z, from, to;
};

// The coordinate window's steps when the user types the two border Z values
// and presses Enter: the marked points take the Z and sit on the contour.
void TypeBorders(TDrawCurve& dc, Extended a, Extended b) {
  dc.MainBorder = 0;
  dc.LeftReal.x = a;
  dc.RightReal.x = b;
  dc.SelectedPart = -1;
  dc.Test(dc.LeftReal, true);
  dc.Test(dc.RightReal, false);
  dc.Left = dc.SizeToPixel(dc.LeftReal);
  dc.Right = dc.SizeToPixel(dc.RightReal);
  dc.LeftPointReal = dc.LeftReal;
  dc.RightPointReal = dc.RightReal;
}

// The same for the heights of a line's or an arc's ends (and an arc's
// radius), typed into the tool's panel.
void TypeEnds(TDrawCurve& dc, Extended yl, Extended yr, Extended r = 0) {
  oMousePointsReal& P = dc.MPointsReal;
  P[0].y = yl;
  P[1].y = yr;
  if (dc.DrawWhich == 2) {
    P[2] = TDrawCurve::Center_TwoPointsAndRadius(P[0], P[1], r, r >= 0);
    ASSERT_FALSE(TDrawCurve::CenterErrorBorder(P[0], P[1], P[2], r)) << "an arc the window refuses";
    dc.Polomery[0] = r;
    P[3] = TDrawCurve::CenterOfCurve(P[0], P[1], P[2], r);
  }
  for (int k = 0; k < dc.HowManyPoints; ++k) dc.MPoints[k] = dc.SizeToPixel(P[k]);
  dc.LeftPointReal = P[0];
  dc.RightPointReal = P[1];
}

bool HasStep(const oLCObject& o, const Step& s) {
  for (const oLCObjectR& e : o)
    if (e.ObjType == 0 && std::fabs(e.StartPoint.x - s.z) < 1e-9L && std::fabs(e.EndPoint.x - s.z) < 1e-9L &&
        std::fabs(e.StartPoint.y - s.from) < 1e-9L && std::fabs(e.EndPoint.y - s.to) < 1e-9L)
      return true;
  return false;
}

}  // namespace

// A construction whose end falls on a step of the layer (a shoulder), at
// either end, on any layer: the step is rebuilt from the construction's end
// to where the contour goes on, so the layer stays one chain.
TEST_F(CommitFixture, AConstructionEndingOnAStepKeepsTheLayerOneChain) {
  const std::initializer_list<oLCObjectR> up = {Line(0, 10, 30, 10), Line(30, 10, 30, 20), Line(30, 20, 100, 20)};
  const std::initializer_list<oLCObjectR> down = {Line(0, 20, 30, 20), Line(30, 20, 30, 10), Line(30, 10, 100, 10)};
  const std::initializer_list<oLCObjectR> upToArc = {Line(0, 10, 30, 10), Line(30, 10, 30, 20),
                                                     Arc(30, 20, 70, 20, 50, 0, std::sqrt(Extended(800))),
                                                     Line(70, 20, 100, 20)};
  const std::initializer_list<oLCObjectR> twoSteps = {Line(0, 10, 30, 10), Line(30, 10, 30, 20), Line(30, 20, 60, 20),
                                                      Line(60, 20, 60, 15), Line(60, 15, 100, 15)};
  struct Case {
    const char* name;
    std::initializer_list<oLCObjectR> profile;
    Byte layer;
    Extended a, b;  // the borders typed
    Integer tool;
    Extended yl, yr, r;  // the construction's end heights typed, an arc's radius
    std::vector<Step> steps;
  } cases[] = {
      {"line ending on a step up", up, 1, 26, 30, 1, 8.5, 8.5, 0, {{26, 10, 8.5}, {30, 8.5, 20}}},
      {"line ending on a step down", down, 2, 10, 30, 1, 25, 25, 0, {{10, 20, 25}, {30, 25, 10}}},
      {"line starting on a step up", up, 3, 30, 60, 1, 8.5, 8.5, 0, {{30, 10, 8.5}, {60, 8.5, 20}}},
      {"line starting on a step down", down, 1, 30, 60, 1, 25, 25, 0, {{30, 20, 25}, {60, 25, 10}}},
      {"line between two steps", twoSteps, 7, 30, 60, 1, 25, 25, 0, {{30, 10, 25}, {60, 25, 15}}},
      {"line ending on a step before an arc", upToArc, 10, 26, 30, 1, 8.5, 8.5, 0, {{26, 10, 8.5}, {30, 8.5, 20}}},
      {"chamfer ending on a step", up, 4, 20, 30, 1, 10, 15, 0, {{30, 15, 20}}},
      {"chamfer starting on a step", down, 6, 30, 40, 1, 15, 10, 0, {{30, 20, 15}}},
      {"rounding ending on a step", up, 5, 20, 30, 2, 10, 15, 12, {{30, 15, 20}}},
      {"rounding starting on a step", down, 9, 30, 45, 2, 15, 10, 20, {{30, 20, 15}}},
      {"rounding ending on a step before an arc", upToArc, 8, 20, 30, 2, 10, 15, 12, {{30, 15, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = NewDrawing(setup, 100, 40);
    d->Layer = c.layer;
    oLCObject& o = d->EditedLayer();
    o.assign(c.profile.begin(), c.profile.end());
    o.insert(o.begin(), Line(-5, 40, o.front().StartPoint.x, o.front().StartPoint.y));
    o.push_back(Line(o.back().EndPoint.x, o.back().EndPoint.y, 105, 40));
    const oLCObjects before = d->LCObjects;
    TypeBorders(*d, c.a, c.b);
    StartTool(*d, c.tool);
    ASSERT_NO_FATAL_FAILURE(TypeEnds(*d, c.yl, c.yr, c.r));
    Confirm(*d);
    EXPECT_TRUE(ContourInvariants(*d)) << Describe(d->EditedLayer());
    for (const Step& s : c.steps)
      EXPECT_TRUE(HasStep(d->EditedLayer(), s))
          << "no step at Z " << double(s.z) << " from " << double(s.from) << " to " << double(s.to) << "\n"
          << Describe(d->EditedLayer());
    for (size_t n = 0; n < 10; ++n) {
      if (n + 1 != c.layer) EXPECT_EQ(d->LCObjects[n], before[n]) << "layer " << n + 1 << " changed";
    }
  }
}

// The three lines of a new drawing typed one after the other: the third
// ends on the step the second left, which stays.
TEST_F(CommitFixture, ALineEndingOnTheStepOfTheLineBeforeKeepsIt) {
  auto d = NewDrawing(setup, 100, 45);
  const struct {
    Extended a, b, y;
  } lines[] = {{0, 100, 20}, {0, 30, 10}, {26, 30, 8.5}};
  for (const auto& l : lines) {
    TypeBorders(*d, l.a, l.b);
    StartTool(*d, 1);
    TypeEnds(*d, l.y, l.y);
    Confirm(*d);
  }
  ExpectElements(d->EditedLayer(), {Line(-5, 45, 0, 10), Line(0, 10, 26, 10), Line(26, 10, 26, 8.5),
                                    Line(26, 8.5, 30, 8.5), Line(30, 8.5, 30, 20), Line(30, 20, 100, 20),
                                    Line(100, 20, 105, 45)});
  EXPECT_TRUE(ContourInvariants(*d));
}

// A construction ending on a step whose mark stands on the step's foot or
// part way up: the shoulder from the construction's end and the rest of the
// step are one vertical, whichever way each runs (against each other they
// would leave a fin of no width), and none where the construction ends at
// the step's far end.
TEST_F(CommitFixture, AShoulderThatRunsOnAlongTheStepIsOneVertical) {
  struct Vertical {
    Extended from, to;
  };
  const std::initializer_list<oLCObjectR> up = {Line(0, 10, 30, 10), Line(30, 10, 30, 20), Line(30, 20, 100, 20)};
  const std::initializer_list<oLCObjectR> down = {Line(0, 20, 30, 20), Line(30, 20, 30, 10), Line(30, 10, 100, 10)};
  const struct Case {
    const char* name;
    std::initializer_list<oLCObjectR> profile;
    Extended mark;  // the right mark's height on the step at Z 30
    Extended end;   // the line's height
    std::vector<Vertical> verticals;  // at Z 30, in the layer's order
  } cases[] = {
      {"below a step up, marked part way", up, 15, 8.5, {{8.5, 20}}},
      {"inside a step up, marked below", up, 15, 12, {{12, 20}}},
      {"below a step up, marked at its foot", up, 10, 8.5, {{8.5, 20}}},
      {"above a step down, marked part way", down, 15, 25, {{25, 10}}},
      {"above a step down, marked at its top", down, 20, 25, {{25, 10}}},
      {"inside a step down, marked below", down, 12, 17, {{17, 10}}},
      {"below a step down, marked part way", down, 15, 8.5, {{8.5, 10}}},
      {"inside a step up, marked above", up, 15, 17, {{17, 20}}},
      {"above a step up, marked at its foot", up, 10, 25, {{25, 20}}},
      {"at a step up's top, marked part way", up, 15, 20, {}},
      {"at a step down's foot, marked part way", down, 15, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Profile(c.profile);
    TypeBorders(*dc, 20, 30);
    SetMarks(dc->LeftReal, {30, c.mark});
    StartTool(*dc, 1);
    ASSERT_NO_FATAL_FAILURE(TypeEnds(*dc, c.end, c.end));
    Confirm(*dc);
    EXPECT_TRUE(ContourInvariants(*dc)) << Describe(dc->EditedLayer());
    std::vector<Vertical> at30;
    for (const oLCObjectR& e : dc->EditedLayer())
      if (e.ObjType == 0 && e.StartPoint.x == 30 && e.EndPoint.x == 30) at30.push_back({e.StartPoint.y, e.EndPoint.y});
    ASSERT_EQ(at30.size(), c.verticals.size()) << Describe(dc->EditedLayer());
    for (size_t k = 0; k < at30.size(); ++k) {
      EXPECT_EQ(at30[k].from, c.verticals[k].from) << k << "\n" << Describe(dc->EditedLayer());
      EXPECT_EQ(at30[k].to, c.verticals[k].to) << k;
    }
  }
}
