#pragma once
// A growable array of fixed 48-byte vertex records laid out as OpenGL's
// interleaved texture-colour-normal-position element, and the mesh object
// that draws all of them as one primitive with one interleaved-array call.
#include <memory>

#include "scene3d/foundation/GLBaseClasses.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/GLVectorGeometry.h"
#include "scene3d/scene/GLStageObjects.h"

// The vertex record, handed to OpenGL as GL_T2F_C4F_N3F_V3F.
struct TVertexData {
  TTexPoint textCoord;
  TVector4f color;
  TVector3f normal;
  TVector3f coord;
};
static_assert(sizeof(TVertexData) == 48, "TVertexData must be 48 bytes");
static_assert(offsetof(TVertexData, color) == 8 && offsetof(TVertexData, normal) == 24 &&
              offsetof(TVertexData, coord) == 36);

class TVertexList : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TVertexList, TGLUpdateAbleObject)
public:
  explicit TVertexList(TPersistent* AOwner);
  ~TVertexList() override;

  void Assign(const TPersistent* Source) override;

  void AddVertex(const TVertexData& vertexData);
  void AddVertex3(const TVertexData& vd1, const TVertexData& vd2, const TVertexData& vd3);
  void AddVertex(const TVector3f& aVertex, const TVector3f& aNormal, const TVector4f& aColor,
                 const TTexPoint& aTexPoint);
  void AddVertex(const TVector3f& vertex, const TVector3f& normal, const TVector4f& color);
  void AddVertex(const TVector3f& vertex, const TVector3f& normal);
  void DuplicateVertex(Integer index);
  void Clear();

  Integer Count() const { return FCount; }
  Integer Capacity() const { return FCapacity; }
  void SetCapacity(Integer v);
  Integer Growth() const { return FGrowth; }
  void SetGrowth(Integer v) { FGrowth = v < 16 ? 16 : v; }

  // Whole records; the index is checked.
  TVertexData Vertices(Integer index) const;
  void SetVertices(Integer index, const TVertexData& v);
  // Single components; callers keep the index in range.
  const TVector3f& VertexCoord(Integer i) const { return FValues[i].coord; }
  void SetVertexCoord(Integer i, const TVector3f& v);
  const TVector3f& VertexNormal(Integer i) const { return FValues[i].normal; }
  void SetVertexNormal(Integer i, const TVector3f& v);
  const TTexPoint& VertexTexCoord(Integer i) const { return FValues[i].textCoord; }
  void SetVertexTexCoord(Integer i, const TTexPoint& v);
  const TVector4f& VertexColor(Integer i) const { return FValues[i].color; }
  void SetVertexColor(Integer i, const TVector4f& v);

  TVertexData* FirstEntry() const { return FValues; }
  Single* FirstTexPoint() const { return FValues ? &FValues[0].textCoord.S : nullptr; }
  Single* FirstColor() const { return FValues ? &FValues[0].color.X : nullptr; }
  Single* FirstNormal() const { return FValues ? &FValues[0].normal.X : nullptr; }
  Single* FirstVertex() const { return FValues ? &FValues[0].coord.X : nullptr; }
  // Direct access for the owner's in-place edits (no notification).
  TVertexData* Values() const { return FValues; }

  TVector3f SumVertexCoords() const;
  void GetExtents(TVector3f& min, TVector3f& max) const;
  // Scales every normal to unit length (a zero normal stays zero); positions
  // are left as they are.
  void NormalizeNormals();
  void Translate(const TVector3f& v);
  // A new list (the caller owns it) with positions between this list's and list2's.
  TVertexList* CreateInterpolatedCoords(const TVertexList* list2, Single lerpFactor) const;
  void DefineOpenGLArrays();

  bool Locked() const { return FLockedOldValues != nullptr; }
  void SetLocked(bool v);
  void EnterLockSection();
  void LeaveLockSection();

private:
  void Grow();
  void Changed() { NotifyChange(this); }

  TVertexData* FValues = nullptr;
  Integer FCount = 0;
  Integer FCapacity = 0;
  Integer FGrowth = 256;
  TVertexData* FLockedOldValues = nullptr;
};

enum TMeshMode : Byte { mmTriangleStrip, mmTriangleFan, mmTriangles, mmQuadStrip, mmQuads, mmPolygon };
enum TVertexMode : Byte { vmV, vmVN, vmVNC, vmVNCT, vmVNT, vmVT };

class TGLMesh : public TGLStageObject {
  KESTRANE_CLASS(TGLMesh, TGLStageObject)
public:
  explicit TGLMesh(TComponent* AOwner);
  ~TGLMesh() override;

  void Assign(const TPersistent* Source) override;
  TVector4f AxisAlignedDimensionsUnscaled() override;
  void BuildList(TRenderContextInfo& rci) override;
  // Normals from the face winding; a fan or a quad strip fails an assertion.
  void CalcNormals(TFaceWinding Frontface);
  // Forgets the cached half-extents, then the object's own structure change.
  void StructureChanged();

  TMeshMode Mode() const { return FMode; }
  void SetMode(TMeshMode v);
  TVertexMode VertexMode() const { return FVertexMode; }
  void SetVertexMode(TVertexMode v);
  TVertexList* Vertices() const { return FVertices.get(); }
  void SetVertices(const TVertexList* v);

private:
  std::unique_ptr<TVertexList> FVertices;
  TMeshMode FMode = mmTriangleStrip;
  TVertexMode FVertexMode = vmVNCT;
  TVector4f FAxisAlignedDimensionsCache{-1, 0, 0, 0};
};

// Registers the mesh class by name (once).
void RegisterGLMeshClasses();
