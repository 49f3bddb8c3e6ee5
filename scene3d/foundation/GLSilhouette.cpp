/*
 * Finds the outline of an indexed triangle mesh as seen from a point, and can extrude it into a
 * volume. Faces go in first, with equal vertices merged and up to two faces kept per edge;
 * CreateSilhouette then tests which faces point towards the viewer and emits the edges where that
 * changes, plus the hidden faces as caps on request. ExtrudeVerticesToInfinity comes last and once
 * per silhouette, since it rewrites edge pairs into quads and appends directions to the vertex
 * list.
 */
#include "scene3d/foundation/GLSilhouette.h"

#include <memory>

// ---- TGLSilhouette -------------------------------------------------------------

void TGLSilhouette::Flush() {
  FVertices.Flush();
  FIndices.Flush();
  FCapIndices.Flush();
}

void TGLSilhouette::Clear() {
  FVertices.Clear();
  FIndices.Clear();
  FCapIndices.Clear();
}

void TGLSilhouette::AddEdgeToSilhouette(const TVector3f& v0, const TVector3f& v1, bool tightButSlow) {
  Integer i1, i0;
  if (tightButSlow) {
    i1 = FVertices.FindOrAddPoint(v1);
    i0 = FVertices.FindOrAddPoint(v0);
  } else {
    i1 = FVertices.AddPoint(v1);
    i0 = FVertices.AddPoint(v0);
  }
  FIndices.Add(i0, i1);
}

void TGLSilhouette::AddIndexedEdgeToSilhouette(Integer vi0, Integer vi1) { FIndices.Add(vi0, vi1); }

void TGLSilhouette::AddCapToSilhouette(const TVector3f& v0, const TVector3f& v1, const TVector3f& v2,
                                       bool tightButSlow) {
  Integer i2, i1, i0;
  if (tightButSlow) {
    i2 = FVertices.FindOrAddPoint(v2);
    i1 = FVertices.FindOrAddPoint(v1);
    i0 = FVertices.FindOrAddPoint(v0);
  } else {
    i2 = FVertices.AddPoint(v2);
    i1 = FVertices.AddPoint(v1);
    i0 = FVertices.AddPoint(v0);
  }
  FCapIndices.Add(i0, i1, i2);
}

void TGLSilhouette::AddIndexedCapToSilhouette(Integer vi0, Integer vi1, Integer vi2) {
  FCapIndices.Add(vi0, vi1, vi2);
}

void TGLSilhouette::ExtrudeVerticesToInfinity(const TVector3f& origin) {
  Integer n = FVertices.Count();
  FVertices.SetCount(2 * n);
  TVector4f* v = FVertices.List();
  for (Integer i = 0; i < n; ++i) {
    TVector3f d = Vec3fSub(Vec3fFromVec4f(v[i]), origin);
    // With w at 0 the entry is a direction, a point infinitely far along the ray from origin.
    // Vertex i and its far copy are n apart, which the index code below uses.
    v[n + i] = Vec4fFromVec3f(d, 0);
  }

  Integer m = FIndices.Count();
  FIndices.SetCount(2 * m);
  Integer* e = FIndices.List();
  // Pairs grow to four indices in place, so the loop runs from the end: pair k is read at 2k and
  // written at 4k, and going forward would overwrite pairs not yet read. With n = 4, edge (1, 2)
  // becomes the quad 1, 2, 6, 5.
  for (Integer k = m / 2 - 1; k >= 0; --k) {
    Integer a = e[2 * k], b = e[2 * k + 1];
    e[4 * k] = a;
    e[4 * k + 1] = b;
    e[4 * k + 2] = n + b;
    e[4 * k + 3] = n + a;
  }

  Integer c = FCapIndices.Count();
  FCapIndices.AdjustCapacityToAtLeast(2 * c);
  // Walking backwards appends the near cap with its winding reversed, while the far cap replaces
  // the original indices in order, so the two face opposite ways. With n = 3, cap (0, 1, 2) turns
  // into 3, 4, 5, 2, 1, 0.
  for (Integer j = c - 1; j >= 0; --j) {
    Integer a = FCapIndices.Get(j);
    FCapIndices.Add(a);
    FCapIndices.Put(j, n + a);
  }
}

// ---- TConnectivity ---------------------------------------------------------------

TConnectivity::TConnectivity(bool APrecomputeFaceNormal) : TBaseConnectivity(APrecomputeFaceNormal) {}

void TConnectivity::Clear() {
  FEdgeVertices.Clear();
  FEdgeFaces.Clear();
  FFaceVisible.Clear();
  FFaceVertexIndex.Clear();
  FFaceNormal.Clear();
  FVertexMemory.Clear();
  FVertices.Clear();
}

Integer TConnectivity::AddFace(const TVector3f& vertex0, const TVector3f& vertex1, const TVector3f& vertex2) {
  Integer a = FVertices.FindOrAdd(vertex0);
  Integer b = FVertices.FindOrAdd(vertex1);
  Integer c = FVertices.FindOrAdd(vertex2);
  return AddIndexedFace(a, b, c);
}

Integer TConnectivity::AddQuad(const TVector3f& vertex0, const TVector3f& vertex1, const TVector3f& vertex2,
                               const TVector3f& vertex3) {
  Integer a = FVertices.FindOrAdd(vertex0);
  Integer b = FVertices.FindOrAdd(vertex1);
  Integer c = FVertices.FindOrAdd(vertex2);
  Integer d = FVertices.FindOrAdd(vertex3);
  Integer first = AddIndexedFace(a, b, c);
  AddIndexedFace(c, d, a);
  return first;
}

Integer TConnectivity::AddIndexedFace(Integer vi0, Integer vi1, Integer vi2) {
  FFaceVertexIndex.Add(vi0, vi1, vi2);
  if (FPrecomputeFaceNormal)
    FFaceNormal.Add(Vec3fTriangleNormal(FVertices.Get(vi0), FVertices.Get(vi1), FVertices.Get(vi2)));
  // The face number also indexes FFaceVertexIndex in threes and, when normals are precomputed,
  // FFaceNormal, so these lists must grow together.
  Integer faceID = FFaceVisible.Add(0);
  AddIndexedEdge(vi0, vi1, faceID);
  AddIndexedEdge(vi1, vi2, faceID);
  AddIndexedEdge(vi2, vi0, faceID);
  return faceID;
}

Integer TConnectivity::AddIndexedEdge(Integer vi0, Integer vi1, Integer faceID) {
  Integer* ev = FEdgeVertices.List();
  Integer edges = FEdgeVertices.Count() / 2;
  for (Integer k = 0; k < edges; ++k) {
    Integer a = ev[2 * k], b = ev[2 * k + 1];
    // Neighbours with consistent winding run along a shared edge in opposite directions, hence
    // both orders match. The stored direction stays that of the first face, which CreateSilhouette
    // needs to orient the edge.
    if ((a == vi0 && b == vi1) || (a == vi1 && b == vi0)) {
      FEdgeFaces.Put(2 * k + 1, faceID);
      return 2 * k + 1;
    }
  }
  FEdgeVertices.Add(vi0, vi1);
  FEdgeFaces.Add(faceID, -1);
  return edges;
}

Integer TConnectivity::SilhouetteVertexIndex(const TGLSilhouetteParameters&, TGLSilhouette* silhouette,
                                             Integer index) {
  if (index >= FVertexMemory.Count()) {
    Integer old = FVertexMemory.Count();
    FVertexMemory.SetCount(index + 1);
    // New slots need -1, meaning not copied yet, since 0 is a valid silhouette index.
    for (Integer i = old; i <= index; ++i) FVertexMemory.Put(i, -1);
  }
  Integer r = FVertexMemory.Get(index);
  if (r == -1) {
    r = silhouette->Vertices()->AddPoint(FVertices.Get(index));
    FVertexMemory.Put(index, r);
  }
  return r;
}

void TConnectivity::CreateSilhouette(const TGLSilhouetteParameters& parameters, TGLSilhouette*& silhouette,
                                     bool addToSilhouette) {
  if (!silhouette)
    silhouette = new TGLSilhouette;
  else if (!addToSilhouette)
    silhouette->Flush();
  // Silhouette indices from an earlier run do not apply here, so the map starts empty even when
  // adding to an existing silhouette.
  FVertexMemory.Flush();

  Integer faces = FFaceVisible.Count();
  for (Integer f = 0; f < faces; ++f) {
    Integer v0 = FFaceVertexIndex.Get(3 * f), v1 = FFaceVertexIndex.Get(3 * f + 1),
            v2 = FFaceVertexIndex.Get(3 * f + 2);
    TVector3f n = FPrecomputeFaceNormal
                      ? FFaceNormal.Get(f)
                      : Vec3fTriangleNormal(FVertices.Get(v0), FVertices.Get(v1), FVertices.Get(v2));
    bool visible = Vec3fPointProject(parameters.SeenFrom, FVertices.Get(v0), n) >= 0;
    FFaceVisible.Put(f, visible ? 1 : 0);
    if (!visible && parameters.CappingRequired) {
      Integer s2 = SilhouetteVertexIndex(parameters, silhouette, v2);
      Integer s1 = SilhouetteVertexIndex(parameters, silhouette, v1);
      Integer s0 = SilhouetteVertexIndex(parameters, silhouette, v0);
      silhouette->AddIndexedCapToSilhouette(s0, s1, s2);
    }
  }

  Integer edges = FEdgeVertices.Count() / 2;
  for (Integer e = 0; e < edges; ++e) {
    Integer f0 = FEdgeFaces.Get(2 * e), f1 = FEdgeFaces.Get(2 * e + 1);
    bool vis0 = FFaceVisible.Get(f0) != 0;
    if (f1 != -1 && vis0 == (FFaceVisible.Get(f1) != 0)) continue;
    // An open edge counts when its face is turned away, so the outline closes around the hidden
    // faces.
    if (vis0 && f1 == -1) continue;
    Integer s0 = SilhouetteVertexIndex(parameters, silhouette, FEdgeVertices.Get(2 * e));
    Integer s1 = SilhouetteVertexIndex(parameters, silhouette, FEdgeVertices.Get(2 * e + 1));
    // Edges come out in the winding of the hidden face: in stored order when that is the first
    // face, reversed when it is the second.
    if (vis0)
      silhouette->AddIndexedEdgeToSilhouette(s1, s0);
    else
      silhouette->AddIndexedEdgeToSilhouette(s0, s1);
  }
}
