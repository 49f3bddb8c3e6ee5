// Sphere and superellipsoid: writers, hit tests, silhouettes, and the
// strips and fans they send to a recording GL.
#include <gtest/gtest.h>

#include <cmath>

#include "scene3d/foundation/FakeGL.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLQuadricObject.h"

namespace {

struct Vx {
  TVector3f p, n;
  float s, t;
};
struct Prim {
  GLenum mode;
  std::vector<Vx> v;
};
std::vector<Prim>& Prims() {
  static std::vector<Prim> p;
  return p;
}
// GL treats the normal and texture coordinates as current state. These hold the values last sent,
// and RecV3f stamps them on each vertex, so drawing code must send them before the vertex they
// belong to.
TVector3f gN{0, 0, 0};
float gS = 0, gT = 0;
void GLAPIENTRY RecBegin(GLenum m) { Prims().push_back({m, {}}); }
void GLAPIENTRY RecEnd() {}
void GLAPIENTRY RecNormal(const GLfloat* n) { gN = {n[0], n[1], n[2]}; }
void GLAPIENTRY RecTex(GLfloat s, GLfloat t) { gS = s, gT = t; }
void GLAPIENTRY RecV3f(GLfloat x, GLfloat y, GLfloat z) { Prims().back().v.push_back({{x, y, z}, gN, gS, gT}); }
void GLAPIENTRY RecV3fv(const GLfloat* v) { RecV3f(v[0], v[1], v[2]); }
// Only X is logged, so an even scale by the default radius appears as the text "Scalef(0.5)" that
// the sphere test searches for.
void GLAPIENTRY RecScalef(GLfloat x, GLfloat, GLfloat) { fakegl::Rec("Scalef", x); }
void GLAPIENTRY RecNop() {}

struct QuadricFixture : fakegl::FakeGLTest {
  void SetUp() override {
    fakegl::FakeGLTest::SetUp();
    auto& g = gl();
    g.Begin_ = RecBegin;
    g.End_ = RecEnd;
    g.Normal3fv = RecNormal;
    g.TexCoord2f = RecTex;
    g.Vertex3f = RecV3f;
    g.Vertex3fv = RecV3fv;
    g.Scalef = RecScalef;
    g.PushMatrix = RecNop;
    g.PopMatrix = RecNop;
    CurrentMultitextureCoordinator()->MapTexCoordToMain();
    Prims().clear();
    // Drawing is handed the test context's own state objects, which lets a test read the resulting
    // state back from ctx.
    rci.GLStates = ctx->GLStates();
    rci.PipelineTransformation = ctx->PipelineTransformation();
    owner = CreateObject<TComponent>(nullptr);
  }
  void TearDown() override {
    FreeObject(owner);
    fakegl::FakeGLTest::TearDown();
  }
  TRenderContextInfo rci;
  TComponent* owner = nullptr;
};

bool Near(const TVector3f& a, const TVector3f& b, float eps = 1e-5f) { return Vec3fDistance(a, b) < eps; }

TEST_F(QuadricFixture, DefaultSphereIsSixteenStripsFromTheNorthPole) {
  TGLSphere* s = CreateObject<TGLSphere>(owner);
  EXPECT_EQ(s->Radius(), 0.5f);
  EXPECT_EQ(s->Slices(), 16);
  EXPECT_EQ(s->NormalDirection(), ndOutside);
  s->BuildList(rci);
  ASSERT_EQ(Prims().size(), 16u);
  for (auto& p : Prims()) {
    EXPECT_EQ(p.mode, GLenum(GL_TRIANGLE_STRIP));
    // One strip covers one stack. Sixteen slices have 17 longitudes, the last closing the circle
    // on the first, and two vertices at each make 34.
    EXPECT_EQ(p.v.size(), 34u);
  }
  const Vx& first = Prims()[0].v[0];
  EXPECT_TRUE(Near(first.p, {0, 1, 0}));  // the unit sphere, scaled by the radius
  EXPECT_EQ(first.s, 0);
  EXPECT_EQ(first.t, 1);
  EXPECT_TRUE(Near(Prims()[15].v.back().p, {0, -1, 0}));
  EXPECT_NE(std::find(fakegl::Calls().begin(), fakegl::Calls().end(), "Scalef(0.5)"), fakegl::Calls().end());
  // The attribute group is pushed and popped around the drawing.
  EXPECT_EQ(std::count_if(fakegl::Calls().begin(), fakegl::Calls().end(),
                          [](auto& c) { return c.rfind("PushAttrib", 0) == 0; }),
            1);
}

TEST_F(QuadricFixture, CapsOnlyWhereTheSphereIsCutOff) {
  TGLSphere* s = CreateObject<TGLSphere>(owner);
  s->SetTopCap(ctCenter);
  s->SetBottomCap(ctFlat);
  s->BuildList(rci);
  EXPECT_EQ(Prims().size(), 16u);  // Top 90 and Bottom -90: no caps at all
  Prims().clear();
  s->SetBottom(0);
  s->BuildList(rci);
  // Bottom at 0 cuts the sphere at the equator, so the bottom cap joins the 16 bands as the last
  // primitive. Top is still at 90, so its cap stays out. The fan's 18 vertices are the centre, 16
  // rim points and the first rim point again.
  ASSERT_EQ(Prims().size(), 17u);
  const Prim& cap = Prims().back();
  EXPECT_EQ(cap.mode, GLenum(GL_TRIANGLE_FAN));
  EXPECT_EQ(cap.v.size(), 18u);
  for (const Vx& v : cap.v) {
    EXPECT_NEAR(v.p.Y, 0, 1e-6);
    EXPECT_TRUE(Near(v.n, {0, -1, 0}));
  }
  Prims().clear();
  s->SetNormalDirection(ndInside);
  s->BuildList(rci);
  for (const Vx& v : Prims().back().v) EXPECT_TRUE(Near(v.n, {0, 1, 0}));
  // Inside normals point to the centre in the bands.
  const Vx& band = Prims()[0].v[3];
  // On the unit sphere both vectors have length 1, so a dot product of -1 means that the normal is
  // exactly opposite to the position.
  EXPECT_NEAR(Vec3fDot(band.n, band.p), -1, 1e-5);
  EXPECT_EQ(ctx->GLStates()->FrontFace(), fwCounterClockWise);
}

TEST_F(QuadricFixture, SectorKeepsTheFullTextureAndStartStopStayOrdered) {
  TGLSphere* s = CreateObject<TGLSphere>(owner);
  s->SetStop(180);
  s->SetStart(90);
  s->BuildList(rci);
  const Prim& strip = Prims()[4];
  // The texture is stretched over the sector: s runs from 0 to 1 across these 90 degrees, not from
  // 0.25 to 0.5 as the same longitudes would on a full turn.
  EXPECT_EQ(strip.v.front().s, 0);
  EXPECT_EQ(strip.v.back().s, 1);
  // Longitude 90 is +X, 180 is -Z.
  EXPECT_GT(strip.v.front().p.X, 0);
  EXPECT_NEAR(strip.v.back().p.X, 0, 1e-6);
  EXPECT_LT(strip.v.back().p.Z, 0);
  // A start past Stop (200 > 180) or a stop before Start (45 < 90) raises and leaves the old value
  // in place. Too few slices are handled differently: 0 is raised to 1 without an error.
  EXPECT_THROW(s->SetStart(200), EAssertionFailed);
  EXPECT_EQ(s->Start(), 90);
  EXPECT_THROW(s->SetStop(45), EAssertionFailed);
  EXPECT_EQ(s->Stop(), 180);
  s->SetSlices(0);
  EXPECT_EQ(s->Slices(), 1);
}

TEST_F(QuadricFixture, RaysHitTheFullSphere) {
  TGLSphere* s = CreateObject<TGLSphere>(owner);
  s->SetRadius(2);
  s->SetStart(0);
  s->SetStop(90);  // drawn as a quarter, hit as the whole
  TVector4f p, n;
  // The ray enters at -X, longitude 270, which lies outside the drawn quarter from 0 to 90.
  ASSERT_TRUE(s->RayCastIntersect({-10, 0, 0, 1}, {1, 0, 0, 0}, &p, &n));
  EXPECT_NEAR(p.X, -2, 1e-5);
  EXPECT_NEAR(Vec4fLength3(p), 2, 1e-5);
  // The normal is the vector from the centre to the hit point, as long as the radius, so callers
  // must not expect unit length.
  EXPECT_NEAR(n.X, -2, 1e-5);
  EXPECT_FALSE(s->RayCastIntersect({-10, 3, 0, 1}, {1, 0, 0, 0}));
  EXPECT_TRUE(Vec4fEquals(s->AxisAlignedDimensionsUnscaled(), TVector4f{2, 2, 2, 0}));
}

TEST_F(QuadricFixture, SilhouetteIsACircleOfTheLargerDivision) {
  TGLSphere* s = CreateObject<TGLSphere>(owner);
  s->SetStacks(8);
  TGLSilhouetteParameters sp{};
  sp.SeenFrom = {0, 0, 10};
  TGLSilhouette* a = s->GenerateSilhouette(sp);
  // The larger of 16 slices and 8 stacks gives 16 points. They form a closed loop of 16 edges with
  // two indices each, hence 32.
  EXPECT_EQ(a->Vertices()->Count(), 16);
  EXPECT_EQ(a->Indices()->Count(), 32);
  EXPECT_EQ(a->CapIndices()->Count(), 0);
  EXPECT_NEAR(Vec4fLength3(a->Vertices()->List()[3]), 0.5f, 1e-5);
  sp.CappingRequired = true;
  TGLSilhouette* b = s->GenerateSilhouette(sp);
  // Capping adds the centre as a 17th vertex and joins it to each edge: 16 triangles of three
  // indices make 48.
  EXPECT_EQ(b->Vertices()->Count(), 17);
  EXPECT_EQ(b->CapIndices()->Count(), 48);
  FreeObject(a);
  FreeObject(b);
}

TEST_F(QuadricFixture, SuperellipsoidLeavesItsExponentsAsSet) {
  TGLSuperellipsoid* e = CreateObject<TGLSuperellipsoid>(owner);
  e->SetxyCurve(2);
  e->SetzCurve(2);
  e->BuildList(rci);
  // This copies the recording, so it survives the Clear below and can be compared with the second
  // drawing. Exponents altered while drawing would move the points the second time.
  auto first = Prims();
  EXPECT_EQ(e->xyCurve(), 2);
  EXPECT_EQ(e->zCurve(), 2);
  Prims().clear();
  e->BuildList(rci);
  ASSERT_EQ(Prims().size(), first.size());
  for (size_t i = 0; i < first.size(); ++i)
    for (size_t k = 0; k < first[i].v.size(); ++k) EXPECT_TRUE(Vec3fEquals(first[i].v[k].p, Prims()[i].v[k].p));
  // Squared terms: the point at latitude 45, longitude 45 lies at
  // (c^2 s^2, s^2, c^2 c^2) scaled by the radius (c = s = 0.7071).
  bool found = false;
  for (auto& p : first)
    for (auto& v : p.v)
      if (std::fabs(v.p.Y - 0.25f) < 1e-4 && std::fabs(v.p.X - v.p.Z) < 1e-4 && v.p.X > 0) {
        // With radius 0.5, Y is 0.5 * 0.5 = 0.25, which picks the latitude, and X is 0.5 * 0.5 *
        // 0.5 = 0.125.
        EXPECT_NEAR(v.p.X, 0.125f, 1e-4);
        found = true;
      }
  // The expectation inside the loop runs only for a matching vertex, so a drawing without one must
  // fail here.
  EXPECT_TRUE(found);
}

TEST_F(QuadricFixture, SuperellipsoidWithUnitExponentsIsTheSphere) {
  TGLSuperellipsoid* e = CreateObject<TGLSuperellipsoid>(owner);
  TGLSphere* s = CreateObject<TGLSphere>(owner);
  e->SetRadius(2);
  s->SetRadius(2);
  // The exponents are left at their defaults, so this also fixes those defaults at 1. The
  // superellipsoid's vertices already contain the radius: its pole is at (0, 2, 0) where the
  // sphere sends (0, 1, 0).
  e->BuildList(rci);
  auto ell = Prims();
  Prims().clear();
  s->BuildList(rci);
  ASSERT_EQ(ell.size(), Prims().size());
  for (size_t i = 0; i < ell.size(); ++i)
    for (size_t k = 0; k < ell[i].v.size(); ++k) {
      TVector3f sp = Prims()[i].v[k].p;
      Vec3fScaleInPlace(sp, 2);  // the sphere scales with a matrix
      EXPECT_TRUE(Near(ell[i].v[k].p, sp, 1e-5f)) << i << "/" << k;
    }
}

}  // namespace
