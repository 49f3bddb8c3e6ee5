#pragma once
// A rectangle in the local XY plane: one quad, or a grid of tiles, with
// texture tiling, offsets and scope.
#include <vector>

#include "classlib/GraphicsTypes.h"
#include "scene3d/scene/GLStageObjects.h"

struct TVertexRec {
  TVector3f Position;
  TVector3f Normal;
  TVector3f Binormal;
  TVector3f Tangent;
  TVector2f TexCoord;
};

enum TPlaneStyle : Byte { psSingleQuad, psTileTexture };
using TPlaneStyles = TSet<TPlaneStyle>;

class TGLPlane : public TGLStageObject {
  KESTRANE_CLASS(TGLPlane, TGLStageObject)
public:
  explicit TGLPlane(TComponent* AOwner);

  void Assign(const TPersistent* Source) override;
  TVector4f AxisAlignedDimensionsUnscaled() override;
  bool RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector, TVector4f* intersectPoint = nullptr,
                        TVector4f* intersectNormal = nullptr) override;
  TGLSilhouette* GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) override;
  void BuildList(TRenderContextInfo& rci) override;

  // The screen rectangle of the four corners as the buffer projects them;
  // empty (all 0) without a buffer.
  TRect ScreenRect(TGLStageBuffer* aBuffer);
  // The signed distance of a point from the plane.
  Single PointDistance(const TVector4f& aPoint);

  Single Width() const { return FWidth; }
  void SetWidth(Single Value);
  Single Height() const { return FHeight; }
  void SetHeight(Single Value);
  Single XOffset() const { return FXOffset; }
  void SetXOffset(Single Value);
  Single YOffset() const { return FYOffset; }
  void SetYOffset(Single Value);
  // Values above 1 are stored as 1.
  Single XScope() const { return FXScope; }
  void SetXScope(Single Value);
  Single YScope() const { return FYScope; }
  void SetYScope(Single Value);
  Cardinal XTiles() const { return FXTiles; }
  void SetXTiles(Cardinal Value);
  Cardinal YTiles() const { return FYTiles; }
  void SetYTiles(Cardinal Value);
  TPlaneStyles Style() const { return FStyle; }
  void SetStyle(TPlaneStyles Value);

  // The cached grid: (YTiles + 1) rows of (XTiles + 1) records; empty until
  // the first subdivided draw.
  const std::vector<std::vector<TVertexRec>>& Mesh() const { return FMesh; }

private:
  template <class T>
  void Change(T& field, T value);

  Single FXOffset = 0, FYOffset = 0;
  Single FXScope = 1, FYScope = 1;
  Single FWidth = 1, FHeight = 1;
  Cardinal FXTiles = 1, FYTiles = 1;
  TPlaneStyles FStyle{psSingleQuad, psTileTexture};
  std::vector<std::vector<TVertexRec>> FMesh;
};
