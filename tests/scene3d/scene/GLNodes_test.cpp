// Node lists: adding, geometry, notification, and the tessellated polygon
// drawn through the real GLU tessellator into a recording GL.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "scene3d/foundation/FakeGL.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLNodes.h"
#include "scene3d/scene/GLUEntryPoints.h"

namespace {

// An owner that counts the notices the node list sends up.
class TCountingOwner : public TGLUpdateAbleComponent {
  KESTRANE_CLASS(TCountingOwner, TGLUpdateAbleComponent)
public:
  using TGLUpdateAbleComponent::TGLUpdateAbleComponent;
  // Nothing is passed on to an inherited handler, so the count is exactly what the list itself
  // sent.
  void NotifyChange(TObject* Sender) override {
    ++Notices;
    LastSender = Sender;
  }
  int Notices = 0;
  TObject* LastSender = nullptr;
};

struct NodesFixture : ::testing::Test {
  void SetUp() override {
    owner = CreateObject<TCountingOwner>(nullptr);
    nodes = CreateObject<TGLNodes>(owner);
  }
  void TearDown() override {
    FreeObject(nodes);
    FreeObject(owner);
  }
  TCountingOwner* owner;
  TGLNodes* nodes;
};

void ExpectVec(const TVector3f& v, float x, float y, float z, float eps = 1e-5f) {
  EXPECT_NEAR(v.X, x, eps);
  EXPECT_NEAR(v.Y, y, eps);
  EXPECT_NEAR(v.Z, z, eps);
}

// W tells the adding forms apart: three loose floats make a point with W 1, a three-component
// vector gives W 0, and the four-component vector and the coordinates object bring their own W.
// Each form must send exactly one notice.
TEST_F(NodesFixture, AddFormsSetWAndNotifyOnce) {
  nodes->AddNode(1, 2, 3);
  EXPECT_EQ(owner->Notices, 1);
  EXPECT_EQ(owner->LastSender, nodes);
  nodes->AddNode(TVector3f{4, 5, 6});
  nodes->AddNode(TVector4f{7, 8, 9, 0.5f});
  TGLCoordinates3 c;
  c.SetDirectVector({1, 1, 1, 2});
  nodes->AddNode(&c);
  EXPECT_EQ(owner->Notices, 4);
  ASSERT_EQ(nodes->Count(), 4);
  EXPECT_EQ(nodes->Items(0)->AsVector().W, 1);
  EXPECT_EQ(nodes->Items(1)->AsVector().W, 0);
  EXPECT_EQ(nodes->Items(2)->AsVector().W, 0.5f);
  EXPECT_EQ(nodes->Items(3)->AsVector().W, 2);
  EXPECT_EQ(nodes->Items(0)->DisplayName(), u"1.0000; 2.0000; 3.0000");
  // A change to a node already in the list must climb through the list to the owner, which takes
  // the count from 4 to 5.
  nodes->Items(1)->SetY(-1);
  EXPECT_EQ(owner->Notices, 5);
  EXPECT_EQ(nodes->First(), nodes->Items(0));
  EXPECT_EQ(nodes->Last(), nodes->Items(3));
}

TEST_F(NodesFixture, ArcAddsSegmentsPlusOneNodesWithOneNotice) {
  // Two segments over 90 degrees put nodes at 0, 45 and 90 degrees, the middle one at cos 45 = sin
  // 45 = 0.7071. They count as one change, so the owner hears once rather than three times.
  nodes->AddXYArc(1, 1, 0, 90, 2, {0, 0, 0});
  EXPECT_EQ(owner->Notices, 1);
  ASSERT_EQ(nodes->Count(), 3);
  ExpectVec(nodes->Items(0)->AsAffineVector(), 1, 0, 0);
  ExpectVec(nodes->Items(1)->AsAffineVector(), 0.70710678f, 0.70710678f, 0);
  ExpectVec(nodes->Items(2)->AsAffineVector(), 0, 1, 0);
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(nodes->Items(i)->AsVector().W, 1);
  nodes->Clear();
  // Unequal radii and a shifted centre show which radius belongs to which axis: 90 degrees gives
  // (1 + 0, 2 + 1, 3) = (1, 3, 3) and 180 degrees gives (1 - 2, 2 + 0, 3) = (-1, 2, 3).
  nodes->AddXYArc(2, 1, 90, 180, 1, {1, 2, 3});
  ExpectVec(nodes->Items(0)->AsAffineVector(), 1, 3, 3);
  ExpectVec(nodes->Items(1)->AsAffineVector(), -1, 2, 3);
}

TEST_F(NodesFixture, GeometryOfTheList) {
  TVector3f mn, mx;
  EXPECT_EQ(nodes->First(), nullptr);
  // An empty list must answer with zero vectors rather than divide by a count of zero.
  ExpectVec(nodes->Barycenter(), 0, 0, 0);
  ExpectVec(nodes->Normal(), 0, 0, 0);
  nodes->AddNode(0, 0, 0);
  nodes->AddNode(2, 0, 0);
  nodes->AddNode(2, 4, -1);
  ExpectVec(nodes->Barycenter(), 4.0f / 3, 4.0f / 3, -1.0f / 3);
  TVector3f n = nodes->Normal();
  EXPECT_NEAR(Vec3fLength(n), 1, 1e-6);
  // The edges from the first node are (2, 0, 0) and (2, 4, -1). Their cross product (0, 2, 8) has
  // a positive Z, so nodes running counter-clockwise as seen from +Z face +Z.
  EXPECT_GT(n.Z, 0);
  nodes->GetExtents(mn, mx);
  ExpectVec(mn, 0, 0, -1);
  ExpectVec(mx, 2, 4, 0);
  owner->Notices = 0;
  // The steps build on each other: the last node (2, 4, -1) moves to (3, 5, 0), scales to (6, 5,
  // 0) and halves to (3, 2.5, 0).
  nodes->Translate({1, 1, 1});
  nodes->Scale(TVector3f{2, 1, -1});
  nodes->Scale(0.5f);
  EXPECT_EQ(owner->Notices, 3);
  ExpectVec(nodes->Items(2)->AsAffineVector(), 3, 2.5f, 0);
}

TEST_F(NodesFixture, RotationsTurnAsDocumented) {
  nodes->AddNode(0, 1, 0);
  nodes->AddNode(0, 0, 1);
  nodes->AddNode(1, 0, 0);
  // Y' = cY + sZ, Z' = cZ - sY: a positive angle takes +Y to -Z, the opposite hand to the turns
  // about Y and Z below. The turns accumulate, so each expectation starts from the previous
  // result.
  nodes->RotateAroundX(90);
  ExpectVec(nodes->Items(0)->AsAffineVector(), 0, 0, -1);
  ExpectVec(nodes->Items(1)->AsAffineVector(), 0, 1, 0);
  ExpectVec(nodes->Items(2)->AsAffineVector(), 1, 0, 0);
  nodes->RotateAroundY(90);  // X' = cX + sZ, Z' = cZ - sX
  ExpectVec(nodes->Items(0)->AsAffineVector(), -1, 0, 0);
  ExpectVec(nodes->Items(2)->AsAffineVector(), 0, 0, -1);
  nodes->RotateAroundZ(90);  // X' = cX - sY, Y' = cY + sX
  ExpectVec(nodes->Items(0)->AsAffineVector(), 0, -1, 0);
  ExpectVec(nodes->Items(1)->AsAffineVector(), -1, 0, 0);
}

TEST_F(NodesFixture, TangentVectorsSkipCoincidentNodes) {
  nodes->AddNode(0, 0, 0);
  // A single node has no neighbour to point to and yields a zero vector, whereas an index outside
  // the list raises.
  ExpectVec(nodes->Vector(0), 0, 0, 0);
  EXPECT_THROW(nodes->Vector(1), EAssertionFailed);
  EXPECT_THROW(nodes->Vector(-1), EAssertionFailed);
  nodes->AddNode(0, 0, 0);
  nodes->AddNode(1, 0, 0);
  ExpectVec(nodes->Vector(1), 1, 0, 0);  // central difference
  ExpectVec(nodes->Vector(0), 1, 0, 0);  // too short: searched forward
  nodes->AddNode(1, 0, 0);
  ExpectVec(nodes->Vector(3), 1, 0, 0);  // too short at the end: searched backward
  nodes->AddNode(1, 3, 0);
  // The step from the node before is (0, 3, 0), so the expected (0, 1, 0) shows that tangents have
  // unit length.
  ExpectVec(nodes->Vector(4), 0, 1, 0);
}

TEST_F(NodesFixture, SplineIsASnapshotOfTheNodes) {
  nodes->AddNode(0, 0, 0);
  nodes->AddNode(1, 2, 0);
  nodes->AddNode(2, 4, 1);
  TCubicSpline* s = nodes->CreateNewCubicSpline();
  // A spline still linked to the nodes would follow this change to 50, but it must go on giving 1.
  // W is not carried over: the nodes have W 1 and the spline answers 0.
  nodes->Items(1)->SetX(50);
  EXPECT_NEAR(s->SplineX(1), 1, 1e-5);
  EXPECT_NEAR(s->SplineY(2), 4, 1e-5);
  EXPECT_NEAR(s->SplineZ(2), 1, 1e-5);
  EXPECT_EQ(s->SplineW(1), 0);
  FreeObject(s);
}

TEST_F(NodesFixture, CopiesAndAssignments) {
  EXPECT_EQ(TGLNodes::CreateCopy(nullptr, owner), nullptr);
  nodes->AddNode(1, 2, 3);
  nodes->Items(0)->TagObject = owner;
  TGLNodes* copy = TGLNodes::CreateCopy(nodes, nullptr);
  ASSERT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->Items(0)->AsVector().W, 1);
  EXPECT_EQ(copy->Items(0)->TagObject, nullptr);
  EXPECT_EQ(copy->Owner(), nullptr);
  FreeObject(copy);
}

// ---- Tessellation --------------------------------------------------------

struct Prim {
  GLenum mode;
  std::vector<TVector3f> v;
};
// GL entry points are plain functions without a context argument, so the recorders keep their data
// in static storage. It outlasts a test, which is why SetUp empties it.
std::vector<Prim>& Prims() {
  static std::vector<Prim> p;
  return p;
}
std::vector<std::pair<float, float>>& TexCoords() {
  static std::vector<std::pair<float, float>> t;
  return t;
}
void GLAPIENTRY RecBegin(GLenum m) { Prims().push_back({m, {}}); }
void GLAPIENTRY RecEnd() {}
// The vertex joins the primitive opened by the latest RecBegin, so a begin must have come first.
void GLAPIENTRY RecVertex(const GLfloat* v) { Prims().back().v.push_back({v[0], v[1], v[2]}); }
void GLAPIENTRY RecNormal(const GLfloat* v) { fakegl::Rec("Normal3fv", v[0], v[1], v[2]); }
void GLAPIENTRY RecTexCoord(GLfloat s, GLfloat t) { TexCoords().push_back({s, t}); }

// The triangles of every primitive the tessellator emitted.
std::vector<std::array<TVector3f, 3>> Triangles() {
  std::vector<std::array<TVector3f, 3>> t;
  for (const Prim& p : Prims()) {
    const auto& v = p.v;
    // Strips and fans yield a triangle for each vertex from the third on, separate triangles one
    // at i = 2, 5, 8 and so on. The alternating winding of a strip is not undone; Area takes the
    // absolute value, so it does not matter there.
    for (size_t i = 2; i < v.size(); ++i) {
      if (p.mode == GL_TRIANGLES && i % 3 == 2) t.push_back({v[i - 2], v[i - 1], v[i]});
      if (p.mode == GL_TRIANGLE_FAN) t.push_back({v[0], v[i - 1], v[i]});
      if (p.mode == GL_TRIANGLE_STRIP) t.push_back({v[i - 2], v[i - 1], v[i]});
    }
  }
  return t;
}
double Area(const std::array<TVector3f, 3>& t) {
  // Half the cross product of two edges in X and Y. Z is ignored, so this suits polygons of
  // constant Z: (0,0), (2,0), (2,1) gives |2 * 1 - 2 * 0| / 2 = 1.
  return std::fabs((t[1].X - t[0].X) * (t[2].Y - t[0].Y) - (t[2].X - t[0].X) * (t[1].Y - t[0].Y)) / 2;
}

struct TessFixture : fakegl::FakeGLTest {
  void SetUp() override {
    fakegl::FakeGLTest::SetUp();
    gl().Begin_ = RecBegin;
    gl().End_ = RecEnd;
    gl().Vertex3fv = RecVertex;
    gl().Normal3fv = RecNormal;
    gl().TexCoord2f = RecTexCoord;
    Prims().clear();
    TexCoords().clear();
    CurrentMultitextureCoordinator()->MapTexCoordToMain();
    owner = CreateObject<TCountingOwner>(nullptr);
    nodes = CreateObject<TGLNodes>(owner);
  }
  void TearDown() override {
    FreeObject(nodes);
    FreeObject(owner);
    fakegl::FakeGLTest::TearDown();
  }
  TCountingOwner* owner = nullptr;
  TGLNodes* nodes = nullptr;
};

TEST_F(TessFixture, ConcavePolygonIsCoveredExactlyOnce) {
  // An L shape of area 3 with a reflex corner at (1, 1).
  const float pts[][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  for (auto& p : pts) nodes->AddNode(p[0], p[1], 0);
  const TVector3f up{0, 0, 1};
  nodes->RenderTesselatedPolygon(true, &up);
  auto tris = Triangles();
  // Six corners with no added vertices make 6 - 2 = 4 triangles.
  ASSERT_EQ(tris.size(), 4u);
  double total = 0;
  for (auto& t : tris) {
    total += Area(t);
    // No triangle reaches into the notch (1..2, 1..2).
    const float cx = (t[0].X + t[1].X + t[2].X) / 3, cy = (t[0].Y + t[1].Y + t[2].Y) / 3;
    EXPECT_FALSE(cx > 1 && cy > 1) << cx << "," << cy;
  }
  // The L is 2 x 1 plus 1 x 1 = 3. An overlap would raise the sum and a gap would lower it.
  EXPECT_NEAR(total, 3.0, 1e-6);
  // Texture coordinates are the vertices' X and Y, one per vertex.
  size_t vertices = 0;
  for (auto& p : Prims()) vertices += p.v.size();
  EXPECT_EQ(TexCoords().size(), vertices);
  EXPECT_NE(std::find(fakegl::Calls().begin(), fakegl::Calls().end(), "Normal3fv(0,0,1)"), fakegl::Calls().end());
}

TEST_F(TessFixture, FewerThanThreeNodesDrawNothing) {
  nodes->AddNode(0, 0, 0);
  nodes->AddNode(1, 0, 0);
  nodes->RenderTesselatedPolygon(false);
  EXPECT_TRUE(Prims().empty());
}

TEST_F(TessFixture, SplineOutlineIsSampledAndReversible) {
  nodes->AddXYArc(1, 1, 0, 360, 4, {0, 0, 0});  // five nodes, first = last
  nodes->RenderTesselatedPolygon(false, nullptr, 8);
  double total = 0;
  for (auto& t : Triangles()) total += Area(t);
  // The spline through the square's corners bulges out to a near circle.
  EXPECT_GT(total, 2.0);
  EXPECT_LT(total, 3.3);
  // Triangles() reads everything recorded so far, so the first drawing must go before the reversed
  // one is measured.
  Prims().clear();
  nodes->RenderTesselatedPolygon(false, nullptr, 8, true);
  double reversed = 0;
  for (auto& t : Triangles()) reversed += Area(t);
  EXPECT_NEAR(reversed, total, 1e-4);
}

// A heptagram crosses itself fourteen times: twice as many new vertices as
// nodes. Every vertex the tessellator hands back must still be a node or
// an intersection of two edges, i.e. none of them was overwritten or moved.
TEST_F(TessFixture, ManyIntersectionsKeepEveryCombinedVertexIntact) {
  const int n = 7, k = 3;
  std::vector<TVector3f> star;
  for (int i = 0; i < n; ++i) {
    // The steps of three visit the points 0, 3, 6, 2, 5, 1, 4; as 3 and 7 share no factor, each
    // point is used once.
    double a = 2 * M_PI * (i * k % n) / n;
    star.push_back({float(std::cos(a)), float(std::sin(a)), 0});
    nodes->AddNode(star.back());
  }
  nodes->RenderTesselatedPolygon(false);
  auto onEdge = [&](const TVector3f& p) {
    int hits = 0;
    for (int i = 0; i < n; ++i) {
      const TVector3f& a = star[i];
      const TVector3f& b = star[(i + 1) % n];
      double cross = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
      double len = std::hypot(b.X - a.X, b.Y - a.Y);
      double dot = (p.X - a.X) * (b.X - a.X) + (p.Y - a.Y) * (b.Y - a.Y);
      // The cross product over the length is the distance from the edge's line, and a dot product
      // between 0 and the squared length keeps p between the two ends. Two hits mean that p lies
      // where edges cross.
      if (std::fabs(cross) / len < 1e-4 && dot >= -1e-4 && dot <= len * len + 1e-4) ++hits;
    }
    return hits;
  };
  size_t combined = 0, total = 0;
  for (const Prim& p : Prims())
    for (const TVector3f& v : p.v) {
      ++total;
      bool isNode = false;
      for (auto& s : star) isNode |= Vec3fDistance(s, v) < 1e-5f;
      if (!isNode) {
        ++combined;
        EXPECT_GE(onEdge(v), 2) << v.X << "," << v.Y;
      }
    }
  EXPECT_GT(total, 0u);
  // Without this, a drawing that held no combined vertex would pass the loop above untested.
  EXPECT_GT(combined, 0u);
}

}  // namespace

namespace {

TEST_F(TessFixture, TessellatorErrorsBecomeAssertionFailuresAfterCleanUp) {
  const float inf = std::numeric_limits<float>::infinity();
  nodes->AddNode(0, 0, 0);
  // An infinite coordinate is beyond the range the tessellator accepts. The search with rfind from
  // position 0 below matches only at the start of the message, so the error number has to come
  // first.
  nodes->AddNode(inf, 0, 0);
  nodes->AddNode(0, 1, 0);
  try {
    nodes->RenderTesselatedPolygon(false);
    FAIL() << "no error";
  } catch (const EAssertionFailed& e) {
    // The GLU error number, ": " and its text.
    EXPECT_EQ(e.Message().rfind(IntToStr(GLU_TESS_COORD_TOO_LARGE) + u": ", 0), 0u) << ToUtf8(e.Message());
  }
}

}  // namespace
