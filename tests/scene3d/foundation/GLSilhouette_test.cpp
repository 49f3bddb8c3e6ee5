/*
 * Builds small meshes in TConnectivity, asks for their silhouette from a given viewer position,
 * and compares the resulting index lists, vertices and caps. A second group fills TGLSilhouette by
 * hand to check vertex sharing and extrusion. Indices are compared in exact order, because the
 * order gives each edge its direction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene3d/foundation/GLSilhouette.h"

namespace {
std::vector<int> Ints(TIntegerList* l) {
  std::vector<int> r;
  for (int i = 0; i < l->Count(); ++i) r.push_back(l->Get(i));
  return r;
}
// The viewer position and the cap flag are what the tests vary; the second vector stays zero and
// the style stays ssOmni.
TGLSilhouetteParameters From(TVector3f p, bool caps) { return {p, {0, 0, 0}, ssOmni, caps}; }
}  // namespace

TEST(GLSilhouette, SingleTriangleFrontAndBack) {
  TConnectivity con(true);
  con.AddFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  TGLSilhouette* s = nullptr;
  con.CreateSilhouette(From({0, 0, 5}, true), s, false);
  // CreateSilhouette allocates when it is given null, and the caller must free the result. The
  // owner is set up after the call because s is null before it.
  std::unique_ptr<TGLSilhouette> owned(s);
  EXPECT_EQ(s->Indices()->Count(), 0);
  EXPECT_EQ(s->CapIndices()->Count(), 0);
  con.CreateSilhouette(From({0, 0, -5}, true), s, false);
  // Seen from behind, the triangle's three open edges each give two indices, and its face gives
  // one cap of three.
  EXPECT_EQ(s->Indices()->Count(), 6);
  EXPECT_EQ(s->CapIndices()->Count(), 3);
  EXPECT_EQ(s->Vertices()->Count(), 3);  // each vertex once
  // Adding keeps what was there.
  con.CreateSilhouette(From({0, 0, -5}, false), s, true);
  EXPECT_EQ(s->Indices()->Count(), 12);
  EXPECT_EQ(s->CapIndices()->Count(), 3);
}

TEST(GLSilhouette, FoldedPairSharesOneEdge) {
  for (bool precompute : {true, false}) {
    TConnectivity con(precompute);
    con.AddFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});   // faces the viewer
    con.AddFace({1, 0, 0}, {0, 1, 0}, {1, 1, -3});  // turned away
    EXPECT_EQ(con.FaceCount(), 2);
    // Two triangles have 3 + 3 sides, and the one they share is stored once, which leaves 5.
    EXPECT_EQ(con.EdgeCount(), 5);
    TGLSilhouette* s = nullptr;
    con.CreateSilhouette(From({0, 0, 5}, false), s, false);
    std::unique_ptr<TGLSilhouette> owned(s);
    // Shared edge first, reversed because its first face is the visible one;
    // then the two open edges of the face turned away.
    EXPECT_EQ(Ints(s->Indices()), (std::vector<int>{1, 0, 1, 2, 2, 0}));
    // The silhouette numbers vertices in its own order, not the mesh's: (1, 0, 0) was the second
    // corner added but is vertex 0 here.
    EXPECT_TRUE(Vec4fEquals(s->Vertices()->Get(0), {1, 0, 0, 1}));
    EXPECT_TRUE(Vec4fEquals(s->Vertices()->Get(1), {0, 1, 0, 1}));
  }
  TConnectivity quad(false);
  quad.AddQuad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
  EXPECT_EQ(quad.FaceCount(), 2);
  EXPECT_EQ(quad.EdgeCount(), 5);
  EXPECT_EQ(quad.Vertices().Count(), 4);
}

TEST(GLSilhouette, EdgesCapsAndExtrusion) {
  TGLSilhouette s;
  s.AddEdgeToSilhouette({0, 0, 0}, {1, 0, 0}, true);
  s.AddEdgeToSilhouette({0, 0, 0}, {1, 0, 0}, true);
  EXPECT_EQ(s.Vertices()->Count(), 2);
  EXPECT_EQ(s.Indices()->Count(), 4);
  // With sharing on, the repeated edge finds both its vertices again, so the indices repeat while
  // the vertex count stays at 2.
  EXPECT_EQ(Ints(s.Indices()), (std::vector<int>{1, 0, 1, 0}));
  TGLSilhouette fast;
  fast.AddEdgeToSilhouette({0, 0, 0}, {1, 0, 0}, false);
  fast.AddEdgeToSilhouette({0, 0, 0}, {1, 0, 0}, false);
  EXPECT_EQ(fast.Vertices()->Count(), 4);

  TGLSilhouette e;
  e.Vertices()->AddPoint(1, 0, 0);
  e.Vertices()->AddPoint(0, 1, 0);
  e.AddIndexedEdgeToSilhouette(0, 1);
  e.AddIndexedCapToSilhouette(0, 1, 1);
  e.ExtrudeVerticesToInfinity({0, 0, 5});
  ASSERT_EQ(e.Vertices()->Count(), 4);
  // An extruded vertex is the direction from the origin with w = 0, a point at infinity: (1, 0, 0)
  // - (0, 0, 5) gives (1, 0, -5, 0).
  EXPECT_TRUE(Vec4fEquals(e.Vertices()->Get(2), {1, 0, -5, 0}));
  EXPECT_TRUE(Vec4fEquals(e.Vertices()->Get(3), {0, 1, -5, 0}));
  // Edge 0-1 grows into a quad. The far copies sit two places later, so 1 is followed by 3 and
  // then 2, which keeps the outline in one turning direction.
  EXPECT_EQ(Ints(e.Indices()), (std::vector<int>{0, 1, 3, 2}));
  // Far caps on the extruded vertices, then the near caps reversed.
  EXPECT_EQ(Ints(e.CapIndices()), (std::vector<int>{2, 3, 3, 1, 1, 0}));
  e.Flush();
  EXPECT_EQ(e.Vertices()->Count(), 0);
}
