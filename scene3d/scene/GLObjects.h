#pragma once
// The invisible grouping cube (a nominal size for bounds and culling, a
// dotted wireframe on request, and optional compilation of its whole subtree
// into one display list) and the solid box with a size per axis.
#include <functional>
#include <memory>

#include "classlib/Set.h"
#include "classlib/Streams.h"
#include "scene3d/foundation/GLColor.h"
#include "scene3d/scene/GLStageObjects.h"

// Names of the vertex attributes fed to a current shader program.
inline constexpr const char* TangentAttributeName = "Tangent";
inline constexpr const char* BinormalAttributeName = "Binormal";

// The twelve edges of a cube of the given edge length around the origin, in
// one line strip and three segments; dotted (stippled and blended) on request.
void CubeWireframeBuildList(TRenderContextInfo& rci, Single size, bool stipple, const TVector4f& color);

using TGLVisibilityDeterminationEvent = std::function<bool(TObject* Sender, TRenderContextInfo& rci)>;

class TGLDummyCube : public TGLCameraInvariantObject {
  KESTRANE_CLASS(TGLDummyCube, TGLCameraInvariantObject)
public:
  explicit TGLDummyCube(TComponent* AOwner);
  ~TGLDummyCube() override;

  void Assign(const TPersistent* Source) override;
  TVector4f BarycenterAbsolutePosition() override;
  TVector4f AxisAlignedDimensionsUnscaled() override;
  // A dummy cube is never hit.
  bool RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector, TVector4f* intersectPoint = nullptr,
                        TVector4f* intersectNormal = nullptr) override {
    return false;
  }
  void BuildList(TRenderContextInfo& rci) override;
  void DoRender(TRenderContextInfo& rci, bool renderSelf, bool renderChildren) override;
  // Drops the amalgamated list (while amalgamating), then the object's own
  // structure change.
  void StructureChanged();

  Single CubeSize() const { return FCubeSize; }
  void SetCubeSize(Single v);
  TGLColor* EdgeColor() const { return FEdgeColor.get(); }
  void SetEdgeColor(const TGLColor* v);
  bool VisibleAtRunTime() const { return FVisibleAtRunTime; }
  void SetVisibleAtRunTime(bool v);
  bool Amalgamate() const { return FAmalgamate; }
  void SetAmalgamate(bool v);
  TGLListHandle* GroupList() const { return FGroupList.get(); }

  TGLVisibilityDeterminationEvent OnVisibilityDetermination;

private:
  Single FCubeSize = 1.0f;
  std::unique_ptr<TGLColor> FEdgeColor;
  bool FVisibleAtRunTime = false;
  bool FAmalgamate = false;
  std::unique_ptr<TGLListHandle> FGroupList;
};

enum TCubePart : Byte { cpTop, cpBottom, cpFront, cpBack, cpLeft, cpRight };
using TCubeParts = TSet<TCubePart>;
enum TNormalDirection : Byte { ndInside, ndOutside };

class TGLCube : public TGLStageObject {
  KESTRANE_CLASS(TGLCube, TGLStageObject)
public:
  explicit TGLCube(TComponent* AOwner);

  void Assign(const TPersistent* Source) override;
  TVector4f AxisAlignedDimensionsUnscaled() override;
  bool RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector, TVector4f* intersectPoint = nullptr,
                        TVector4f* intersectNormal = nullptr) override;
  TGLSilhouette* GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) override;
  void BuildList(TRenderContextInfo& rci) override;

  // Full edge lengths along X, Y, Z (index 0, 1, 2).
  Single CubeDimension(Integer index) const { return (&FCubeSize.X)[index]; }
  void SetCubeDimension(Integer index, Single v);
  Single CubeWidth() const { return FCubeSize.X; }
  void SetCubeWidth(Single v) { SetCubeDimension(0, v); }
  Single CubeHeight() const { return FCubeSize.Y; }
  void SetCubeHeight(Single v) { SetCubeDimension(1, v); }
  Single CubeDepth() const { return FCubeSize.Z; }
  void SetCubeDepth(Single v) { SetCubeDimension(2, v); }
  TCubeParts Parts() const { return FParts; }
  void SetParts(TCubeParts v);
  TNormalDirection NormalDirection() const { return FNormalDirection; }
  void SetNormalDirection(TNormalDirection v);

  // The binary property "CubeSize": width, height, depth as 32-bit floats,
  // stored only when one of them differs from 1.
  static constexpr const char16_t* CubeSizePropertyName = u"CubeSize";
  bool CubeSizeStored() const;
  void WriteData(TStream* Stream) const;
  void ReadData(TStream* Stream);

private:
  TVector3f FCubeSize{1, 1, 1};
  TCubeParts FParts{cpTop, cpBottom, cpFront, cpBack, cpLeft, cpRight};
  TNormalDirection FNormalDirection = ndOutside;
};

// Registers the dummy cube and cube classes by name (once).
void RegisterGLObjectsClasses();
