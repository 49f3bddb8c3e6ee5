// The teapot's tables and what it asks of the evaluators, on a recording GL.
#include <gtest/gtest.h>

#include <algorithm>

#include "scene3d/foundation/FakeGL.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLTeapot.h"

namespace {

// The control points are copied, so a test can still read a net after the buffer it was sent from
// has gone or been reused.
struct Map2Call {
  GLenum target;
  std::vector<float> points;
};
std::vector<Map2Call>& Maps() {
  static std::vector<Map2Call> m;
  return m;
}
void GLAPIENTRY RecMapGrid2f(GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2) {
  fakegl::Rec("MapGrid2f", un, u1, u2, vn, v1, v2);
}
// The copy takes ustride * uorder * vorder floats, which spans the whole net when the points are
// packed with u running fastest: a stride of 3 with orders 4 and 4 gives 48. Ranges and the v
// stride are not recorded.
void GLAPIENTRY RecMap2f(GLenum target, GLfloat, GLfloat, GLint ustride, GLint uorder, GLfloat, GLfloat, GLint,
                         GLint vorder, const GLfloat* pts) {
  Maps().push_back({target, std::vector<float>(pts, pts + ustride * uorder * vorder)});
}
void GLAPIENTRY RecEvalMesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) {
  fakegl::Rec("EvalMesh2", mode, i1, i2, j1, j2);
}

struct TeapotFixture : fakegl::FakeGLTest {
  void SetUp() override {
    fakegl::FakeGLTest::SetUp();
    gl().MapGrid2f = RecMapGrid2f;
    gl().Map2f = RecMap2f;
    gl().EvalMesh2 = RecEvalMesh2;
    // The list is a function static that outlives each test, so nets of an earlier test would be
    // counted here without this.
    Maps().clear();
    rci.GLStates = ctx->GLStates();
    rci.PipelineTransformation = ctx->PipelineTransformation();
    pot = CreateObject<TGLTeapot>(nullptr);
  }
  void TearDown() override {
    FreeObject(pot);
    fakegl::FakeGLTest::TearDown();
  }
  // rfind with position 0 tests for a prefix only. "EvalMesh2" therefore counts the meshes
  // whatever their arguments, and "Enable(0xD80)" does not match "Disable(0xD80)".
  size_t CountOf(const std::string& prefix) {
    return std::count_if(fakegl::Calls().begin(), fakegl::Calls().end(),
                         [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }
  TRenderContextInfo rci;
  TGLTeapot* pot = nullptr;
};

TEST(TeapotData, TellingRowsAndRanges) {
  using namespace teapot;
  auto row = [](int i) { return TVector3f{ControlPoints[i][0], ControlPoints[i][1], ControlPoints[i][2]}; };
  const struct {
    int i;
    TVector3f v;
  } rows[] = {{0, {0.2f, 0, 2.7f}},      {4, {1.3375f, 0, 2.53125f}}, {12, {1.5f, 0, 2.4f}},
              {24, {2.0f, 0, 0.9f}},     {96, {0, 0, 3.15f}},        {101, {0, 0, 2.85f}},
              {102, {1.4f, 0, 2.4f}},    {118, {0, 0, 0}},           {126, {0.84f, -1.5f, 0.075f}}};
  for (auto& r : rows) EXPECT_TRUE(Vec3fEquals(row(r.i), r.v)) << r.i;
  // The bounds start inverted, so the first row replaces them. The exact float comparisons below
  // hold because min and max pick table values and compute nothing.
  Single lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (auto& p : ControlPoints)
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  EXPECT_EQ(lo[0], -3.0f);
  EXPECT_EQ(hi[0], 3.525f);
  EXPECT_EQ(lo[1], -2.0f);
  EXPECT_EQ(hi[1], 0.15f);
  EXPECT_EQ(lo[2], 0.0f);
  EXPECT_EQ(hi[2], 3.15f);
  for (auto& patch : PatchData)
    for (Integer idx : patch) {
      EXPECT_GE(idx, 0);
      EXPECT_LT(idx, 127);
    }
}

TEST_F(TeapotFixture, EvaluatesThirtyTwoMeshesOnTheGrid) {
  pot->BuildList(rci);
  // 0x1B02 is GL_FILL, and 0 to 5 in both directions is the grid a new teapot has. 32 meshes
  // against 10 grids means the mirrored nets of a patch share one grid.
  EXPECT_EQ(CountOf("EvalMesh2(0x1B02,0,5,0,5)"), 32u);
  EXPECT_EQ(CountOf("MapGrid2f(5,0,1,5,0,1)"), 10u);
  // Texture nets once per patch, vertex nets once per mesh.
  EXPECT_EQ(std::count_if(Maps().begin(), Maps().end(), [](auto& m) { return m.target == GL_MAP2_TEXTURE_COORD_2; }),
            10);
  EXPECT_EQ(std::count_if(Maps().begin(), Maps().end(), [](auto& m) { return m.target == GL_MAP2_VERTEX_3; }), 32);
  // The winding is turned and turned back.
  EXPECT_EQ(CountOf("FrontFace(0x900)"), 1u);
  EXPECT_EQ(CountOf("FrontFace(0x901)"), 1u);
  EXPECT_EQ(ctx->GLStates()->FrontFace(), fwCounterClockWise);
  EXPECT_EQ(CountOf("Enable(0xD80)"), 1u);   // auto normals
  EXPECT_EQ(CountOf("Disable(0xD80)"), 1u);
}

TEST_F(TeapotFixture, MirroredNetsNegateTheRightAxes) {
  pot->BuildList(rci);
  // Patch 0: P, Q (Y negated, columns reversed), R (X negated, reversed), S (X and Y negated).
  std::vector<const Map2Call*> nets;
  for (auto& m : Maps())
    if (m.target == GL_MAP2_VERTEX_3) nets.push_back(&m);
  // The test ends here if nets are lacking, as the lines below index up to nets[3].
  ASSERT_GE(nets.size(), 4u);
  const Single* p102 = teapot::ControlPoints[102];
  const Single* p105 = teapot::ControlPoints[105];
  EXPECT_EQ(nets[0]->points[0], p102[0]);
  // A net with reversed columns starts at the other end of its first row, at point 105 instead of
  // 102. Mirroring one axis flips the winding and the reversal restores it; mirroring two axes is
  // a half turn, so the fourth net starts at 102 again.
  EXPECT_EQ(nets[1]->points[0], p105[0]);
  EXPECT_EQ(nets[1]->points[1], -p105[1]);
  EXPECT_EQ(nets[2]->points[0], -p105[0]);
  EXPECT_EQ(nets[2]->points[1], p105[1]);
  EXPECT_EQ(nets[3]->points[0], -p102[0]);
  EXPECT_EQ(nets[3]->points[1], -p102[1]);
  EXPECT_EQ(nets[3]->points[2], p102[2]);
}

TEST_F(TeapotFixture, TooFineAGridIsRaisedToTwoAndKept) {
  for (Cardinal g : {0u, 1u}) {
    // Without clearing, the second pass would count 64 meshes.
    fakegl::Calls().clear();
    pot->SetGrid(g);
    pot->BuildList(rci);
    EXPECT_EQ(pot->Grid(), 2u);
    EXPECT_EQ(CountOf("EvalMesh2(0x1B02,0,2,0,2)"), 32u);
  }
}

TEST_F(TeapotFixture, PlacementAppliesBeforeTheModelMatrixAndStays) {
  EXPECT_TRUE(Vec4fEquals(pot->AxisAlignedDimensionsUnscaled(), TVector4f{0.55f, 0.25f, 0.35f, 0}));
  rci.ignoreMaterials = true;
  rci.amalgamating = true;
  const TMatrix4f model = Mat4fFromTranslation(TVector3f{1, 2, 3});
  rci.PipelineTransformation->SetModelMatrix(model);
  pot->DoRender(rci, true, false);
  // The matrix is read after DoRender has returned, so the placement must still be in it. For the
  // point (1, 0, 2) the scale of 0.15 gives X 0.15 and height 0.3, the placement shifts Z by
  // 0.0375, and the model translation adds (1, 2, 3).
  const TMatrix4f m = rci.PipelineTransformation->ModelMatrix();
  // A point of the table at (1, 0, 0) with Z up lands at 0.15 along X; the
  // table's Z becomes the object's Y.
  const TVector4f p = Vec4fTransform(TVector4f{1, 0, 2, 1}, m);
  EXPECT_NEAR(p.X, 1 + 0.15f, 1e-6);
  EXPECT_NEAR(p.Y, 2 + 0.3f, 1e-6);
  EXPECT_NEAR(p.Z, 3 + 0.0375f, 1e-6);
  EXPECT_EQ(CountOf("EvalMesh2"), 32u);
}

}  // namespace
