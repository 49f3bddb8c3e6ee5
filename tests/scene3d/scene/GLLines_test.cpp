// Line objects: node colours, writers, and what each mode sends to a
// recording GL.
#include <gtest/gtest.h>

#include <algorithm>

#include "scene3d/foundation/FakeGL.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLLines.h"

namespace {

using fakegl::Rec;

// The stubs append a call name and chosen arguments to the log behind fakegl::Calls(), and the
// tests count entries there by prefix. Enums appear in hex, so starting a line strip leaves
// Begin(0x3).
void GLAPIENTRY RecBegin(GLenum m) { Rec("Begin", m); }
void GLAPIENTRY RecEnd() { Rec("End"); }
void GLAPIENTRY RecV3f(GLfloat x, GLfloat y, GLfloat z) { Rec("Vertex3f", x, y, z); }
// Logged under its own name and without coordinates. The prefix Vertex3f( therefore skips these
// calls, while the shorter prefix Vertex matches both forms.
void GLAPIENTRY RecV3fv(const GLfloat*) { Rec("Vertex3fv"); }
void GLAPIENTRY RecNormal(const GLfloat*) {}
void GLAPIENTRY RecColor3fv(const GLfloat* c) { Rec("Color3fv", c[0], c[1], c[2]); }
void GLAPIENTRY RecColor4fv(const GLfloat* c) { Rec("Color4fv", c[0], c[1], c[2], c[3]); }
// Keeps the target and order but drops the range, stride and points. Three nodes used as control
// points show up as order 3.
void GLAPIENTRY RecMap1f(GLenum t, GLfloat, GLfloat, GLint, GLint order, const GLfloat*) { Rec("Map1f", t, order); }
void GLAPIENTRY RecEval(GLfloat u) { Rec("EvalCoord1f", u); }
void GLAPIENTRY RecNop() {}
void GLAPIENTRY RecTranslatef(GLfloat, GLfloat, GLfloat) {}
void GLAPIENTRY RecScalef(GLfloat s, GLfloat, GLfloat) { Rec("Scalef", s); }
void GLAPIENTRY RecStipple(GLint f, GLushort p) { Rec("LineStipple", f, p); }
void GLAPIENTRY RecLogicOp(GLenum) {}

// Puts the stubs into the fake GL table and hands the context's state cache and pipeline to rci,
// so that BuildList can run without a scene. The base SetUp has to come first because ctx is used
// here.
struct LinesFixture : fakegl::FakeGLTest {
  void SetUp() override {
    fakegl::FakeGLTest::SetUp();
    auto& g = gl();
    g.Begin_ = RecBegin;
    g.End_ = RecEnd;
    g.Vertex3f = RecV3f;
    g.Vertex3fv = RecV3fv;
    g.Normal3fv = RecNormal;
    g.Color3fv = RecColor3fv;
    g.Color4fv = RecColor4fv;
    g.Map1f = RecMap1f;
    g.EvalCoord1f = RecEval;
    g.PushMatrix = RecNop;
    g.PopMatrix = RecNop;
    g.Translatef = RecTranslatef;
    g.Scalef = RecScalef;
    g.LineStipple = RecStipple;
    g.LogicOp = RecLogicOp;
    rci.GLStates = ctx->GLStates();
    rci.PipelineTransformation = ctx->PipelineTransformation();
    owner = CreateObject<TComponent>(nullptr);
    lines = CreateObject<TGLLines>(owner);
    // Drops whatever was logged while the objects were being set up, so a test starts with an
    // empty log.
    fakegl::Calls().clear();
  }
  void TearDown() override {
    // The line object is released through its owner, and before the base class takes the context
    // down.
    FreeObject(owner);
    fakegl::FakeGLTest::TearDown();
  }
  // rfind with start position 0 can match only at the beginning, which makes this a starts-with
  // test. The text of the prefix decides how much is counted: Begin takes every primitive,
  // Begin(0x3) just line strips.
  size_t CountOf(const std::string& prefix) {
    return std::count_if(fakegl::Calls().begin(), fakegl::Calls().end(),
                         [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }
  // Clearing first makes the counts cover a single BuildList, even when a test draws several
  // times.
  void Draw() {
    fakegl::Calls().clear();
    lines->BuildList(rci);
  }
  TRenderContextInfo rci;
  TComponent* owner = nullptr;
  TGLLines* lines = nullptr;
};

// The marker aspect is set on purpose: with a single node neither the line nor its dodecahedron
// may appear.
TEST_F(LinesFixture, OneNodeDrawsNothingAtAll) {
  lines->AddNode(0, 0, 0);
  lines->SetNodesAspect(lnaDodecahedron);
  Draw();
  EXPECT_EQ(CountOf("Begin"), 0u);
  EXPECT_EQ(CountOf("Vertex"), 0u);
}

// Begin modes are GL's own values: 0x1 separate lines, 0x2 loop, 0x3 strip. With three nodes there
// are two spans, so a cubic spline at division 10 sends 2 * 10 + 1 = 21 vertices. A Bezier curve
// at division 8 sends 8 + 1 = 9 evaluator calls and no plain vertices. At division 1 the curved
// modes fall back to the three nodes themselves.
TEST_F(LinesFixture, VertexCountsOfTheModes) {
  lines->SetNodesAspect(lnaInvisible);
  lines->AddNode(0, 0, 0);
  lines->AddNode(1, 1, 0);
  lines->AddNode(2, 0, 0);
  struct Case {
    TLineSplineMode mode;
    Integer division;
    const char* begin;
    size_t vertices, evals;
  } cases[] = {
      {lsmLines, 10, "Begin(0x3)", 3, 0},        {lsmLoop, 10, "Begin(0x2)", 3, 0},
      {lsmSegments, 10, "Begin(0x1)", 3, 0},     {lsmCubicSpline, 1, "Begin(0x3)", 3, 0},
      {lsmCubicSpline, 10, "Begin(0x3)", 21, 0}, {lsmBezierSpline, 8, "Begin(0x3)", 0, 9},
      {lsmBezierSpline, 1, "Begin(0x3)", 3, 0},  {lsmNURBSCurve, 1, "Begin(0x3)", 3, 0},
  };
  for (const Case& c : cases) {
    lines->SetSplineMode(c.mode);
    lines->SetDivision(c.division);
    Draw();
    EXPECT_EQ(CountOf(c.begin), 1u) << int(c.mode) << "/" << c.division;
    EXPECT_EQ(CountOf("Vertex3f("), c.vertices) << int(c.mode) << "/" << c.division;
    EXPECT_EQ(CountOf("EvalCoord1f"), c.evals) << int(c.mode) << "/" << c.division;
  }
  // The spline passes through the nodes.
  lines->SetSplineMode(lsmCubicSpline);
  // The last table row left the division at 1, which would draw straight spans. The Bezier check
  // below relies on this 10 as well.
  lines->SetDivision(10);
  Draw();
  EXPECT_EQ(CountOf("Vertex3f(1,1,0)"), 1u);
  // Bezier sets up both evaluators over all nodes, inside the eval group.
  lines->SetSplineMode(lsmBezierSpline);
  Draw();
  // 0xD97 is GL's one-dimensional vertex map and 0xD90 its colour map. Order 3 means that all
  // three nodes serve as control points of one curve.
  EXPECT_EQ(CountOf("Map1f(0xD97,3)"), 1u);
  EXPECT_EQ(CountOf("Map1f(0xD90,3)"), 1u);
  EXPECT_EQ(CountOf("PushAttrib"), 1u);
  EXPECT_EQ(CountOf("PopAttrib"), 1u);
}

// No order or knots are given, so the curve is left out while its node markers still appear.
// Division has to be above 1 here, since at 1 a NURBS line is drawn as a plain strip.
TEST_F(LinesFixture, NURBSWithoutOrderDrawsOnlyTheMarkers) {
  lines->AddNode(0, 0, 0);
  lines->AddNode(1, 0, 0);
  lines->SetNodesAspect(lnaDodecahedron);
  lines->SetSplineMode(lsmNURBSCurve);
  lines->SetDivision(2);
  Draw();
  EXPECT_EQ(CountOf("Begin(0x3)"), 0u);
  // Two nodes times twelve faces give 24 triangle batches.
  EXPECT_EQ(CountOf("Begin(0x4)"), 24u);  // twelve faces per marker
  // At the default node size of 1 no scaling call is made; at size 2 there is one per marker.
  EXPECT_EQ(CountOf("Scalef"), 0u);
  lines->SetNodeSize(2);
  Draw();
  EXPECT_EQ(CountOf("Scalef(2)"), 2u);
}

// Out-of-range input raises no error: a division of 0 becomes 1, and a node size of -2 leaves 1.
// The remaining checks pin the defaults; 65535 has all 16 pattern bits set, which is a solid line.
TEST_F(LinesFixture, WritersKeepTheirLimits) {
  lines->SetDivision(0);
  EXPECT_EQ(lines->Division(), 1);
  lines->SetNodeSize(-2);
  EXPECT_EQ(lines->NodeSize(), 1);
  EXPECT_EQ(lines->NodesAspect(), lnaAxes);
  EXPECT_EQ(lines->LinePattern(), 65535);
  EXPECT_TRUE(Vec4fEquals(lines->NodeColor()->Color(), ColorVecBlue));
}

TEST_F(LinesFixture, NodeColourFollowsTheLineUnlessSetApart) {
  lines->AddNode(0, 0, 0);
  lines->AddNode(1, 0, 0);
  lines->AddNode(2, 0, 0);
  const TVector4f green{0, 1, 0, 1}, red{1, 0, 0, 1};
  // Giving node 1 its own colour detaches it from the line's node colour, and from then on it
  // counts as stored. Nodes 0 and 2 stay attached and turn red below.
  lines->Nodes()->Items(1)->Color()->SetColorVector(green);
  EXPECT_TRUE(lines->Nodes()->Items(1)->ColorStored());
  TGLColor c;
  c.SetColorVector(red);
  lines->SetNodeColor(&c);
  EXPECT_TRUE(Vec4fEquals(lines->Nodes()->Items(0)->Color()->Color(), red));
  EXPECT_TRUE(Vec4fEquals(lines->Nodes()->Items(1)->Color()->Color(), green));
  EXPECT_TRUE(Vec4fEquals(lines->Nodes()->Items(2)->Color()->Color(), red));
  // A new node takes the current node colour, which is then not stored.
  lines->AddNode(3, 0, 0);
  EXPECT_TRUE(Vec4fEquals(lines->Nodes()->Items(3)->Color()->Color(), red));
  EXPECT_FALSE(lines->Nodes()->Items(3)->ColorStored());
  // Node colours show on the line when asked.
  lines->SetNodesAspect(lnaInvisible);
  lines->SetOptions({loUseNodeColorForLines});
  Draw();
  // One green call belongs to node 1 and three red ones to nodes 0, 2 and 3. The markers are
  // hidden so that they add no colour calls.
  EXPECT_EQ(CountOf("Color4fv(0,1,0,1)"), 1u);
  EXPECT_EQ(CountOf("Color4fv(1,0,0,1)"), 3u);
  // The node furthest out on X, at 3, sets the X extent.
  EXPECT_TRUE(Vec4fEquals(lines->AxisAlignedDimensionsUnscaled(), TVector4f{3, 0, 0, 1}));
}

// The cache is read after BuildList returns, so these checks show which states a line leaves
// switched on for whatever is drawn next.
TEST_F(LinesFixture, LineStyleStates) {
  TGLStateCache* st = ctx->GLStates();
  lines->AddNode(0, 0, 0);
  lines->AddNode(1, 0, 0);
  lines->SetNodesAspect(lnaInvisible);
  Draw();
  EXPECT_FALSE(st->States().Contains(stLineStipple));
  EXPECT_FALSE(st->States().Contains(stBlend));
  // An opaque line colour goes through the three-component call; with alpha 0.5 the four-component
  // one is used instead.
  EXPECT_EQ(CountOf("Color3fv(1,1,1)"), 1u);
  // Half-transparent colour blends even without anti-aliasing.
  TGLColor half;
  half.SetColorVector({1, 1, 1, 0.5f});
  lines->SetLineColor(&half);
  Draw();
  EXPECT_TRUE(st->States().Contains(stBlend));
  EXPECT_EQ(st->BlendDstRGB(), bfOneMinusSrcAlpha);
  EXPECT_EQ(CountOf("Color4fv(1,1,1,0.5)"), 1u);
  lines->SetLinePattern(0xF0F0);
  Draw();
  EXPECT_TRUE(st->States().Contains(stLineStipple));
  EXPECT_EQ(st->LineStippleFactor(), 1);
  EXPECT_EQ(st->LineStipplePattern(), 0xF0F0);
  // Back to the solid pattern, which must switch stippling off again after the previous draw
  // enabled it.
  lines->SetLinePattern(65535);
  lines->SetOptions({loColorLogicXor});
  Draw();
  EXPECT_FALSE(st->States().Contains(stLineStipple));
  EXPECT_FALSE(st->States().Contains(stColorLogicOp));  // switched off again after the line
  EXPECT_EQ(st->LogicOpMode(), loXOr);
}

// GL entry points are plain functions and cannot capture anything, so the collected geometry lives
// in statics that outlast a test and must be cleared before use.
std::vector<TVector3f>& DodecaVerts() {
  static std::vector<TVector3f> v;
  return v;
}
TVector3f gDodecaNormal;
std::vector<std::pair<TVector3f, TVector3f>>& DodecaTris() {
  static std::vector<std::pair<TVector3f, TVector3f>> t;
  return t;
}
// Remembers the latest normal, as GL does, for the triangles completed after it.
void GLAPIENTRY DodecaNormal(const GLfloat* n) { gDodecaNormal = {n[0], n[1], n[2]}; }
// Each third vertex completes a triangle. The stored value is the sum of its corners, not their
// mean; dividing by three would not change the sign of the dot product it is used for.
void GLAPIENTRY DodecaVertex(const GLfloat* v) {
  DodecaVerts().push_back({v[0], v[1], v[2]});
  if (DodecaVerts().size() % 3 == 0) {
    TVector3f c{0, 0, 0};
    for (size_t k = DodecaVerts().size() - 3; k < DodecaVerts().size(); ++k) Vec3fAddInPlace(c, DodecaVerts()[k]);
    DodecaTris().push_back({c, gDodecaNormal});
  }
}

// Twelve pentagons cut into three triangles each give 36. A positive dot product means the normal
// points away from the origin, around which the solid is built.
TEST_F(LinesFixture, DodecahedronHasTwelveOutwardFaces) {
  gl().Normal3fv = DodecaNormal;
  gl().Vertex3fv = DodecaVertex;
  DodecaVerts().clear();
  DodecaTris().clear();
  DodecahedronBuildList();
  EXPECT_EQ(CountOf("Begin(0x4)"), 12u);
  ASSERT_EQ(DodecaTris().size(), 36u);
  for (auto& [centroid, normal] : DodecaTris()) {
    EXPECT_NEAR(Vec3fLength(normal), 1, 1e-5);
    EXPECT_GT(Vec3fDot(centroid, normal), 0);  // the winding faces outwards
  }
  // All corners share one distance from the origin, so they lie on a common sphere.
  for (const TVector3f& v : DodecaVerts()) EXPECT_NEAR(Vec3fLength(v), 0.5196f, 1e-4);
}

}  // namespace

// ---- A NURBS curve drawn for real ---------------------------------------------------------

#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLMemoryViewer.h"
#include "scene3d/scene/GLScreenConversions.h"
#include "scene3d/scene/GLStage.h"

namespace {

TEST(LinesDrawing, NURBSCurveThroughGLU) {
  if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
  TComponent* owner = CreateObject<TComponent>(nullptr);
  TGLStage* scene = CreateObject<TGLStage>(owner);
  TGLCamera* cam = CreateObject<TGLCamera>(owner);
  scene->Objects()->AddChild(cam);
  cam->Position()->SetPoint(0, 0, 30);
  TGLLines* lines = CreateObject<TGLLines>(owner);
  scene->Objects()->AddChild(lines);
  lines->SetNodesAspect(lnaInvisible);
  // A width of 3 leaves room for the truncation of the projected point to whole pixels.
  lines->SetLineWidth(3);
  lines->AddNode(-2, 0, 0);
  lines->AddNode(0, 2, 0);
  lines->AddNode(2, 0, 0);
  lines->SetSplineMode(lsmNURBSCurve);
  lines->SetDivision(2);
  lines->SetNURBSOrder(3);
  for (Single k : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) lines->NURBSKnots()->Add(k);
  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  mv->SetWidth(64);
  mv->SetHeight(64);
  mv->Buffer()->SetBackgroundColor(0xFF0000);
  mv->SetCamera(cam);
  mv->Render();
  // The quadratic curve peaks at (0, 1): half way to the middle control point.
  const TVector3f apex = WorldToScreen(mv->Buffer(), TVector3f{0, 1, 0});
  const TVector3f control = WorldToScreen(mv->Buffer(), TVector3f{0, 2, 0});
  // The projected Y runs the opposite way to the pixel rows, hence 64 minus Y for a viewer 64
  // high.
  const Integer x = Integer(apex.X), y = 64 - Integer(apex.Y);
  EXPECT_EQ(GetPixelColor(mv->Buffer(), x, y), TColor(0xFFFFFF));
  // The middle node keeps the blue background, which tells the curve apart from a strip drawn
  // straight through the nodes.
  EXPECT_EQ(GetPixelColor(mv->Buffer(), Integer(control.X), 64 - Integer(control.Y)), TColor(0xFF0000));
  FreeObject(owner);
}

}  // namespace
