#pragma once
// The transformation stack of a rendering context: levels of model, view and
// projection matrices with the matrices derived from them, each recomputed
// only when read after one of its sources changed. While loading is enabled,
// every change of a base matrix goes straight to the fixed-function GL
// matrices, so the scene graph never touches the GL matrix stack itself.
#include <functional>
#include <vector>

#include "classlib/Object.h"
#include "classlib/Set.h"
#include "scene3d/foundation/GLVectorGeometry.h"

enum TGLPipelineTransformationState : Byte {
  trsModelViewChanged,
  trsInvModelViewChanged,
  trsInvModelChanged,
  trsNormalModelChanged,
  trsViewProjChanged,
  trsFrustum
};
using TGLPipelineTransformationStates = TSet<TGLPipelineTransformationState>;

struct TTransformationRec {
  TGLPipelineTransformationStates FStates;
  TMatrix4f FModelMatrix;
  TMatrix4f FViewMatrix;
  TMatrix4f FProjectionMatrix;
  TMatrix4f FInvModelMatrix;
  TMatrix3f FNormalModelMatrix;
  TMatrix4f FModelViewMatrix;
  TMatrix4f FInvModelViewMatrix;
  TMatrix4f FViewProjectionMatrix;
  TFrustum FFrustum;
};
using PTransformationRec = TTransformationRec*;

using TOnMatricesPush = std::function<void()>;

class TGLTransformation : public TObject {
  KESTRANE_CLASS(TGLTransformation, TObject)
public:
  TGLTransformation();

  void IdentityAll();
  void Push(const TTransformationRec* AValue = nullptr);
  void Pop();
  void ReplaceFromStack();
  TTransformationRec StackTop() const { return FStack[FStackPos]; }
  Integer StackPos() const { return FStackPos; }

  TMatrix4f ModelMatrix() const { return FStack[FStackPos].FModelMatrix; }
  void SetModelMatrix(const TMatrix4f& AMatrix);
  TMatrix4f ViewMatrix() const { return FStack[FStackPos].FViewMatrix; }
  void SetViewMatrix(const TMatrix4f& AMatrix);
  TMatrix4f ProjectionMatrix() const { return FStack[FStackPos].FProjectionMatrix; }
  void SetProjectionMatrix(const TMatrix4f& AMatrix);

  TMatrix4f InvModelMatrix();
  TMatrix4f ModelViewMatrix();
  TMatrix3f NormalModelMatrix();
  TMatrix4f InvModelViewMatrix();
  TMatrix4f ViewProjectionMatrix();
  TFrustum Frustum();

  bool LoadMatricesEnabled() const { return FLoadMatricesEnabled; }
  void SetLoadMatricesEnabled(bool v) { FLoadMatricesEnabled = v; }
  TOnMatricesPush OnPush;

private:
  void LoadModelView();
  void LoadProjection();
  TTransformationRec& Top() { return FStack[FStackPos]; }

  Integer FStackPos = 0;
  std::vector<TTransformationRec> FStack;
  bool FLoadMatricesEnabled = false;
};
