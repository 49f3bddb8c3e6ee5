#pragma once
// Silhouettes of triangle meshes seen from a point, and the connectivity
// structure that records which faces share which edge.
#include "scene3d/foundation/GLVectorLists.h"

enum TGLSilhouetteStyle : Byte { ssOmni, ssParallel };

struct TGLSilhouetteParameters {
  TVector3f SeenFrom;
  TVector3f LightDirection;
  TGLSilhouetteStyle Style;
  bool CappingRequired;
};

class TGLSilhouette : public TObject {
  KESTRANE_CLASS(TGLSilhouette, TObject)
public:
  TGLSilhouette() = default;

  TVectorList* Vertices() { return &FVertices; }
  TIntegerList* Indices() { return &FIndices; }
  TIntegerList* CapIndices() { return &FCapIndices; }
  // Writing a list copies the given one into the owned list.
  void SetVertices(const TVectorList* Value) { FVertices.Assign(Value); }
  void SetIndices(const TIntegerList* Value) { FIndices.Assign(Value); }
  void SetCapIndices(const TIntegerList* Value) { FCapIndices.Assign(Value); }
  const TGLSilhouetteParameters& Parameters() const { return FParameters; }
  void SetParameters(const TGLSilhouetteParameters& Value) { FParameters = Value; }

  void Flush();
  void Clear();
  // With tightButSlow shared vertices are looked up; else always appended.
  void AddEdgeToSilhouette(const TVector3f& v0, const TVector3f& v1, bool tightButSlow);
  void AddIndexedEdgeToSilhouette(Integer vi0, Integer vi1);
  void AddCapToSilhouette(const TVector3f& v0, const TVector3f& v1, const TVector3f& v2, bool tightButSlow);
  void AddIndexedCapToSilhouette(Integer vi0, Integer vi1, Integer vi2);
  // Turns the silhouette into the sides and caps of a shadow volume cast
  // away from origin.
  void ExtrudeVerticesToInfinity(const TVector3f& origin);

private:
  TVectorList FVertices;
  TIntegerList FIndices;
  TIntegerList FCapIndices;
  TGLSilhouetteParameters FParameters{};
};

class TBaseConnectivity : public TObject {
  KESTRANE_CLASS(TBaseConnectivity, TObject)
public:
  explicit TBaseConnectivity(bool APrecomputeFaceNormal) : FPrecomputeFaceNormal(APrecomputeFaceNormal) {}
  Integer EdgeCount() const { return GetEdgeCount(); }
  Integer FaceCount() const { return GetFaceCount(); }
  // silhouette may be nullptr: a new one is made and handed back (the
  // caller frees it).
  virtual void CreateSilhouette(const TGLSilhouetteParameters& parameters, TGLSilhouette*& silhouette,
                                bool addToSilhouette) {}

protected:
  virtual Integer GetEdgeCount() const { return 0; }
  virtual Integer GetFaceCount() const { return 0; }
  bool FPrecomputeFaceNormal;
};

class TConnectivity : public TBaseConnectivity {
  KESTRANE_CLASS(TConnectivity, TBaseConnectivity)
public:
  explicit TConnectivity(bool APrecomputeFaceNormal);
  virtual void Clear();

  Integer AddFace(const TVector3f& vertex0, const TVector3f& vertex1, const TVector3f& vertex2);
  Integer AddQuad(const TVector3f& vertex0, const TVector3f& vertex1, const TVector3f& vertex2,
                  const TVector3f& vertex3);
  Integer AddIndexedFace(Integer vi0, Integer vi1, Integer vi2);
  Integer AddIndexedEdge(Integer vi0, Integer vi1, Integer faceID);
  void CreateSilhouette(const TGLSilhouetteParameters& parameters, TGLSilhouette*& silhouette,
                        bool addToSilhouette) override;

  const TAffineVectorList& Vertices() const { return FVertices; }
  const TByteList& FaceVisible() const { return FFaceVisible; }

protected:
  Integer GetEdgeCount() const override { return FEdgeVertices.Count() / 2; }
  Integer GetFaceCount() const override { return FFaceVisible.Count(); }
  Integer SilhouetteVertexIndex(const TGLSilhouetteParameters& parameters, TGLSilhouette* silhouette,
                                Integer index);

private:
  TIntegerList FEdgeVertices;
  TIntegerList FEdgeFaces;
  TByteList FFaceVisible;
  TIntegerList FFaceVertexIndex;
  TAffineVectorList FFaceNormal;
  TIntegerList FVertexMemory;
  TAffineVectorList FVertices;
};
