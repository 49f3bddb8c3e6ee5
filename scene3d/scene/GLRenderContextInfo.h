#pragma once
// The record handed by reference down every render call of one scene walk:
// what is being drawn, by which buffer, from where, with which state cache
// and transformation stack, and the modes in force at the current level.
// The buffer fills it anew for every walk; each level saves and restores the
// modes it overrides, so a subtree's choice never leaks to its siblings.
#include "classlib/Set.h"
#include "scene3d/foundation/GLPersistentClasses.h"
#include "scene3d/foundation/GLVectorGeometry.h"

class TGLStage;
class TGLStageBuffer;
class TGLStateCache;
class TGLTransformation;

enum TDrawState : Byte { dsRendering, dsPicking, dsPrinting };

// How a level orders its children, and how it culls them.
enum TGLObjectsSorting : Byte {
  osInherited, osNone, osRenderFarthestFirst, osRenderBlendedLast, osRenderNearestFirst
};
enum TGLVisibilityCulling : Byte { vcInherited, vcNone, vcObjectBased, vcHierarchical };

struct TGLSize {
  Integer cx = 0;
  Integer cy = 0;
};

enum TGLMaterialLevel : Byte { mlAuto, mlFixedFunction, mlMultitexturing, mlSM3, mlSM4, mlSM5 };

enum TGLMeshPrimitive : Byte {
  mpNOPRIMITIVE, mpTRIANGLES, mpTRIANGLE_STRIP, mpTRIANGLE_FAN, mpPOINTS, mpLINES, mpLINE_LOOP, mpLINE_STRIP,
  mpLINES_ADJACENCY, mpLINE_STRIP_ADJACENCY, mpTRIANGLES_ADJACENCY, mpTRIANGLE_STRIP_ADJACENCY, mpPATCHES
};
using TGLMeshPrimitives = TSet<TGLMeshPrimitive>;
inline constexpr TGLMeshPrimitives cAllMeshPrimitives{
    mpTRIANGLES, mpTRIANGLE_STRIP, mpTRIANGLE_FAN, mpPOINTS, mpLINES, mpLINE_LOOP, mpLINE_STRIP,
    mpLINES_ADJACENCY, mpLINE_STRIP_ADJACENCY, mpTRIANGLES_ADJACENCY, mpTRIANGLE_STRIP_ADJACENCY, mpPATCHES};

struct TRenderContextClippingInfo {
  TVector4f origin{0, 0, 0, 0};             // the camera position
  TVector4f clippingDirection{0, 0, 0, 0};  // the camera direction
  Single viewPortRadius = 0;
  Single nearClippingDistance = 0;
  Single farClippingDistance = 0;
  TFrustum frustum{};
};

struct TRenderContextInfo {
  TGLStage* scene = nullptr;
  TGLStageBuffer* buffer = nullptr;
  TVector4f cameraPosition{0, 0, 0, 0};
  TVector4f cameraDirection{0, 0, 0, 0};
  TVector4f cameraUp{0, 0, 0, 0};
  TGLSize viewPortSize;
  Integer renderDPI = 0;
  TObject* materialLibrary = nullptr;
  TObject* lightmapLibrary = nullptr;
  Integer fogDisabledCounter = 0;
  TDrawState drawState = dsRendering;
  TGLObjectsSorting objectsSorting = osInherited;
  TGLVisibilityCulling visibilityCulling = vcInherited;
  TGLStateCache* GLStates = nullptr;
  TGLTransformation* PipelineTransformation = nullptr;
  TRenderContextClippingInfo rcci;
  TVector4f sceneAmbientColor{0, 0, 0, 0};
  bool bufferFaceCull = false;
  bool bufferLighting = false;
  bool bufferFog = false;
  bool bufferDepthTest = false;
  bool proxySubObject = false;
  bool ignoreMaterials = false;
  bool ignoreBlendingRequests = false;
  bool ignoreDepthRequests = false;
  bool amalgamating = false;
  TPersistentObjectList* lights = nullptr;
  TPersistentObjectList* afterRenderEffects = nullptr;
  TGLMaterialLevel currentMaterialLevel = mlAuto;
  TGLMeshPrimitives primitiveMask;
  Integer orderCounter = 0;
};
