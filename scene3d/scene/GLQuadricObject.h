#pragma once
// Curved objects tessellated in immediate mode: the sphere (or a zone and
// sector of one) with optional caps, and the superellipsoid, the same
// parametrisation with its sine and cosine terms raised to two exponents.
#include <cstdint>

#include "scene3d/scene/GLObjects.h"

enum TNormalSmoothing : Byte { nsFlat, nsSmooth, nsNone };
enum TCapType : Byte { ctNone, ctCenter, ctFlat };
using TAngleLimit1 = std::int8_t;  // -90 .. 90
using TAngleLimit2 = Word;   // 0 .. 360

class TGLQuadricObject : public TGLStageObject {
  KESTRANE_CLASS(TGLQuadricObject, TGLStageObject)
public:
  using TGLStageObject::TGLStageObject;
  void Assign(const TPersistent* Source) override;

  // Stored and copied; neither object below consults it when drawing.
  TNormalSmoothing Normals() const { return FNormals; }
  void SetNormals(TNormalSmoothing Value);
  TNormalDirection NormalDirection() const { return FNormalDirection; }
  void SetNormalDirection(TNormalDirection Value);

private:
  TNormalSmoothing FNormals = nsSmooth;
  TNormalDirection FNormalDirection = ndOutside;
};

// The geometry both objects share: size, divisions, zone, sector and caps.
class TGLSphereBase : public TGLQuadricObject {
  KESTRANE_CLASS(TGLSphereBase, TGLQuadricObject)
public:
  using TGLQuadricObject::TGLQuadricObject;

  // Radius, slices, stacks, bottom, top, start and stop from an object of
  // the same class (not the caps), then the quadric's part.
  void Assign(const TPersistent* Source) override;
  TVector4f AxisAlignedDimensionsUnscaled() override;
  // Against the full sphere, whatever part of it is drawn.
  bool RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector, TVector4f* intersectPoint = nullptr,
                        TVector4f* intersectNormal = nullptr) override;
  TGLSilhouette* GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) override;

  Single Radius() const { return FRadius; }
  void SetRadius(Single Value);
  // At least 1.
  Integer Slices() const { return FSlices; }
  void SetSlices(Integer Value);
  Integer Stacks() const { return FStacks; }
  void SetStacks(Integer Value);
  TAngleLimit1 Top() const { return FTop; }
  void SetTop(Integer Value);
  TAngleLimit1 Bottom() const { return FBottom; }
  void SetBottom(Integer Value);
  // Start <= Stop: a value that breaks the order fails an assertion and is
  // not stored.
  TAngleLimit2 Start() const { return FStart; }
  void SetStart(Integer Value);
  TAngleLimit2 Stop() const { return FStop; }
  void SetStop(Integer Value);
  TCapType TopCap() const { return FTopCap; }
  void SetTopCap(TCapType Value);
  TCapType BottomCap() const { return FBottomCap; }
  void SetBottomCap(TCapType Value);

protected:
  Single FRadius = 0.5f;
  Integer FSlices = 16;
  Integer FStacks = 16;
  TAngleLimit1 FTop = 90;
  TAngleLimit1 FBottom = -90;
  TAngleLimit2 FStart = 0;
  TAngleLimit2 FStop = 360;
  TCapType FTopCap = ctNone;
  TCapType FBottomCap = ctNone;
};

class TGLSphere : public TGLSphereBase {
  KESTRANE_CLASS(TGLSphere, TGLSphereBase)
public:
  using TGLSphereBase::TGLSphereBase;
  void BuildList(TRenderContextInfo& rci) override;
};

class TGLSuperellipsoid : public TGLSphereBase {
  KESTRANE_CLASS(TGLSuperellipsoid, TGLSphereBase)
public:
  using TGLSphereBase::TGLSphereBase;
  void BuildList(TRenderContextInfo& rci) override;

  // The published exponents stay as set; a build works with nudged copies
  // (an even integer part moves them off the integer by 1e-6).
  Single xyCurve() const { return FxyCurve; }
  void SetxyCurve(Single Value);
  Single zCurve() const { return FzCurve; }
  void SetzCurve(Single Value);

private:
  Single FxyCurve = 1.0f;
  Single FzCurve = 1.0f;
};

void RegisterQuadricClasses();
