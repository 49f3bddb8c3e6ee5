#pragma once
// The scene: one root object whose children are the scene's objects, eight
// light slots, the buffers that show the scene and the scene-wide sorting and
// culling defaults. It forwards changes to its buffers, pushes time into the
// tree, loads the lights before each frame and finds the object a ray hits.
// The fog settings of a buffer live here too.
#include <functional>
#include <memory>
#include <vector>

#include "scene3d/foundation/GLColor.h"
#include "classlib/Streams.h"
#include "scene3d/scene/GLBaseSceneObject.h"
#include "scene3d/scene/GLInitializableObjectList.h"
#include "scene3d/scene/GLStageObjects.h"

class TGLStageRootObject;
class TGLStageBuffer;
class TGLLightSource;
class TGLCamera;

class TGLStage : public TGLUpdateAbleComponent {
  KESTRANE_CLASS(TGLStage, TGLUpdateAbleComponent)
public:
  static constexpr Integer MaxLightSlots = 8;

  explicit TGLStage(TComponent* AOwner);
  ~TGLStage() override;
  // Makes the root object "ObjectRoot" (it needs the scene whole).
  void AfterConstruction() override;
  void BeforeDestruction() override;

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  bool IsUpdating() const;
  void NotifyChange(TObject* Sender) override;

  TGLStageRootObject* Objects() const { return FObjects; }
  TPersistentObjectList* Lights() { return &FLights; }
  TGLLightSource* LightSlot(Integer i) const;
  Integer BufferCount() const { return FBuffers ? FBuffers->Count() : 0; }
  TGLStageBuffer* Buffers(Integer i) const;
  TGLContext* BaseContext() const { return FBaseContext; }
  TGLCamera* CurrentGLCamera() const { return FCurrentGLCamera; }
  void SetCurrentGLCamera(TGLCamera* c) { FCurrentGLCamera = c; }
  TGLStageBuffer* CurrentBuffer() const { return FCurrentBuffer; }
  void SetCurrentBuffer(TGLStageBuffer* b) { FCurrentBuffer = b; }
  Double CurrentDeltaTime() const { return FCurrentDeltaTime; }
  TGLObjectsSorting ObjectsSorting() const { return FObjectsSorting; }
  void SetObjectsSorting(TGLObjectsSorting Value);
  TGLVisibilityCulling VisibilityCulling() const { return FVisibilityCulling; }
  void SetVisibilityCulling(TGLVisibilityCulling Value);

  void AddBuffer(TGLStageBuffer* aBuffer);
  void RemoveBuffer(TGLStageBuffer* aBuffer);
  bool HasBuffer(TGLStageBuffer* aBuffer) const;
  void AddLight(TGLLightSource* aLight);
  void RemoveLight(TGLLightSource* aLight);
  void AddLights(TGLBaseSceneObject* anObj);
  void RemoveLights(TGLBaseSceneObject* anObj);
  void ShutdownAllLights();
  // Loads the shining lights into the light slots of the current context.
  void SetupLights(Integer maxLights);
  void Progress(Double deltaTime, Double newTime);
  TGLBaseSceneObject* FindSceneObject(const String& AName) const;
  virtual TGLBaseSceneObject* RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                               TVector4f* intersectPoint = nullptr,
                                               TVector4f* intersectNormal = nullptr);
  // The streamed children of the scene are those of its root object.
  std::vector<TGLBaseSceneObject*> GetChildren() const;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // A streamed child (a scene object) takes its place among the root's children.
  void SetChildOrder(TComponent* Child, Integer Order) override;

  // Objects waiting for their first set-up with a current context; the
  // next scene walk initialises them.
  TGLInitializableObjectList* InitializableObjects() const { return FInitializableObjects.get(); }

  // The scene as a component stream (classlib/ComponentStreams.h): its
  // properties and its objects. Files are written atomically.
  void SaveToStream(TStream* aStream);
  void SaveToFile(const String& fileName);
  void SaveToTextFile(const String& fileName);
  // Replaces the objects by those of the stream; buffers keep showing the
  // scene through the camera of the same name. A damaged stream is refused
  // before anything changes.
  void LoadFromStream(TStream* aStream);
  void LoadFromFile(const String& fileName);
  void LoadFromTextFile(const String& fileName);

  TGLProgressEvent OnBeforeProgress;
  TGLProgressEvent OnProgress;

private:
  void RayCastChildren(TGLBaseSceneObject* parent, const TVector4f& rayStart, const TVector4f& rayVector,
                       Single& bestDist2, TGLBaseSceneObject*& bestObject, TVector4f* intersectPoint,
                       TVector4f* intersectNormal);

  Integer FUpdateCount = 0;
  TGLStageRootObject* FObjects = nullptr;
  TGLContext* FBaseContext = nullptr;
  TPersistentObjectList FLights;
  std::unique_ptr<TPersistentObjectList> FBuffers;
  TGLCamera* FCurrentGLCamera = nullptr;
  TGLStageBuffer* FCurrentBuffer = nullptr;
  TGLObjectsSorting FObjectsSorting = osRenderBlendedLast;
  TGLVisibilityCulling FVisibilityCulling = vcNone;
  Double FCurrentDeltaTime = 0;
  std::unique_ptr<TGLInitializableObjectList> FInitializableObjects;
};

enum TFogMode : Byte { fmLinear, fmExp, fmExp2 };
enum TFogDistance : Byte { fdDefault, fdEyeRadial, fdEyePlane };

class TGLFogEnvironment : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLFogEnvironment, TGLUpdateAbleObject)
public:
  // The owner is the buffer whose context the fog is applied in.
  explicit TGLFogEnvironment(TGLStageBuffer* AOwner);
  ~TGLFogEnvironment() override;

  TGLColor* FogColor() const { return FFogColor; }
  void SetFogColor(const TGLColor* Value);
  Single FogStart() const { return FFogStart; }
  void SetFogStart(Single Value);
  Single FogEnd() const { return FFogEnd; }
  void SetFogEnd(Single Value);
  TFogMode FogMode() const { return FFogMode; }
  void SetFogMode(TFogMode Value);
  TFogDistance FogDistance() const { return FFogDistance; }
  void SetFogDistance(TFogDistance Value);

  void Assign(const TPersistent* Source) override;
  bool IsAtDefaultValues() const;
  void ApplyFog();

private:
  TGLStageBuffer* FSceneBuffer;
  TGLColor* FFogColor = nullptr;
  Single FFogStart = 10;
  Single FFogEnd = 1000;
  TFogMode FFogMode = fmLinear;
  TFogDistance FFogDistance = fdDefault;
};
