/*
 * Declares a scene object that takes part in the tree like others but answers the geometry queries
 * with empty results. Property reads are plain field access; writes go through setters that report
 * the change, apart from the light number, which is stored without any notice. A new light shines,
 * is white in its diffuse part and has neither a cone nor attenuation.
 */
#pragma once
// One OpenGL light: its kind, colours, attenuation and spot cone. It draws
// nothing; the scene gives it a light number when it joins the tree and loads
// it into that light slot before each frame.
#include "scene3d/foundation/GLColor.h"
#include "scene3d/scene/GLBaseSceneObject.h"

// The published names in the source file follow this order, so a new style has to be added in both
// places.
enum TLightStyle : Byte { lsSpot, lsOmni, lsParallel, lsParallelSpot };

class TGLLightSource : public TGLBaseSceneObject {
  KESTRANE_CLASS(TGLLightSource, TGLBaseSceneObject)
public:
  explicit TGLLightSource(TComponent* AOwner);
  ~TGLLightSource() override;

  Cardinal LightID() const { return FLightID; }
  void SetLightID(Cardinal v) { FLightID = v; }
  TGLCoordinates3* SpotDirection() const { return FSpotDirection; }
  void SetSpotDirection(const TGLCoordinates3* AVector);
  Single SpotExponent() const { return FSpotExponent; }
  void SetSpotExponent(Single AValue);
  Single SpotCutOff() const { return FSpotCutOff; }
  // Taken only within [0, 90] or exactly 180 (no cone).
  void SetSpotCutOff(Single AValue);
  Single ConstAttenuation() const { return FConstAttenuation; }
  void SetConstAttenuation(Single AValue);
  Single LinearAttenuation() const { return FLinearAttenuation; }
  void SetLinearAttenuation(Single AValue);
  Single QuadraticAttenuation() const { return FQuadraticAttenuation; }
  void SetQuadraticAttenuation(Single AValue);
  bool Shining() const { return FShining; }
  void SetShining(bool AValue);
  TGLColor* Ambient() const { return FAmbient; }
  void SetAmbient(const TGLColor* AValue);
  TGLColor* Diffuse() const { return FDiffuse; }
  void SetDiffuse(const TGLColor* AValue);
  TGLColor* Specular() const { return FSpecular; }
  void SetSpecular(const TGLColor* AValue);
  TLightStyle LightStyle() const { return FLightStyle; }
  void SetLightStyle(TLightStyle AValue);
  // True when the attenuation factors differ from the neutral 1, 0, 0 and the style is not
  // lsParallel.
  bool Attenuated() const;

  void CoordinateChanged(TGLCustomCoordinates* Sender) override;
  // There is no geometry to compile, so the handle is 0.
  Cardinal GetHandle(TRenderContextInfo&) override { return 0; }
  // A ray never hits a light; the two output vectors are left untouched.
  bool RayCastIntersect(const TVector4f&, const TVector4f&, TVector4f* = nullptr, TVector4f* = nullptr) override {
    return false;
  }
  // Callers have to accept null here, meaning no silhouette.
  TGLSilhouette* GenerateSilhouette(const TGLSilhouetteParameters&) override { return nullptr; }
  void DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) override;

private:
  Cardinal FLightID = 0;
  TGLCoordinates3* FSpotDirection = nullptr;
  Single FSpotExponent = 0;
  // 180 switches the cone off in OpenGL, so the default lsSpot style shines in all directions
  // until a cut-off of at most 90 is set.
  Single FSpotCutOff = 180;
  // OpenGL divides the intensity by constant + linear * d + quadratic * d * d, so 1, 0, 0 leaves
  // it unchanged at any distance.
  Single FConstAttenuation = 1;
  Single FLinearAttenuation = 0;
  Single FQuadraticAttenuation = 0;
  bool FShining = true;
  TGLColor* FAmbient = nullptr;
  TGLColor* FDiffuse = nullptr;
  TGLColor* FSpecular = nullptr;
  TLightStyle FLightStyle = lsSpot;
};
