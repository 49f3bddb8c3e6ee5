/*
 * Each derived result has a flag in the FStates of its stack record: a setter raises the flags of
 * what depends on the new matrix, and a getter that finds its flag raised computes and stores the
 * result, then lowers the flag. Some getters build on others, the inverse model-view on the
 * model-view and the frustum on the view-projection. Records are copied whole between levels, so
 * cached results and flags travel with them. Loading needs a current GL context whose matrix mode
 * is GL_MODELVIEW, since LoadModelView does not select it.
 */
#include "scene3d/foundation/GLPipelineTransformation.h"

#include "scene3d/foundation/GLContext.h"
#include "scene3d/foundation/GLStageLog.h"

namespace {
constexpr Integer MaxStackDepth = 128;
const TGLPipelineTransformationStates AllStates{trsModelViewChanged, trsInvModelViewChanged, trsInvModelChanged,
                                                trsNormalModelChanged, trsViewProjChanged, trsFrustum};
}  // namespace

TGLTransformation::TGLTransformation() {
  // Top() indexes FStack directly, so one record must exist before IdentityAll writes to it.
  // Loading is still off here, so constructing the object needs no GL context.
  FStack.resize(1);
  IdentityAll();
}

void TGLTransformation::IdentityAll() {
  TTransformationRec& t = Top();
  t.FModelMatrix = IdentityHmgMatrix;
  t.FViewMatrix = IdentityHmgMatrix;
  t.FProjectionMatrix = IdentityHmgMatrix;
  t.FStates = AllStates;
  if (FLoadMatricesEnabled) {
    LoadModelView();
    LoadProjection();
  }
}

void TGLTransformation::LoadModelView() {
  TMatrix4f m = ModelViewMatrix();
  CurrentGL()->LoadMatrixf(&m.X.X);
}

void TGLTransformation::LoadProjection() {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TMatrix4f m = ProjectionMatrix();
  gl->MatrixMode(GL_PROJECTION);
  gl->LoadMatrixf(&m.X.X);
  // Back to the mode LoadModelView relies on; left at GL_PROJECTION, the next model-view load
  // would overwrite the projection.
  gl->MatrixMode(GL_MODELVIEW);
}

void TGLTransformation::Push(const TTransformationRec* AValue) {
  if (FStackPos > MaxStackDepth)
    SharedLogSession()->LogWarningFmt(u"Transformation stack overflow, more then %d values", {MaxStackDepth});
  const Integer prev = FStackPos;
  ++FStackPos;
  // Pop leaves the vector as large as it was, so a later push to the same depth reuses the record.
  if (Integer(FStack.size()) - 1 < FStackPos) FStack.resize(FStackPos + 1);
  if (AValue) {
    FStack[FStackPos] = *AValue;
    if (FLoadMatricesEnabled) {
      LoadModelView();
      LoadProjection();
    }
    if (OnPush) OnPush();
  } else {
    // The copy equals the level below, so matrices already loaded into GL still hold and no reload
    // is needed.
    FStack[FStackPos] = FStack[prev];
  }
}

void TGLTransformation::Pop() {
  if (FStackPos == 0) {
    SharedLogSession()->LogError(u"Transformation stack underflow");
    return;
  }
  --FStackPos;
  if (FLoadMatricesEnabled) {
    LoadModelView();
    LoadProjection();
  }
}

void TGLTransformation::ReplaceFromStack() {
  if (FStackPos == 0) {
    SharedLogSession()->LogError(u"Transformation stack underflow");
    return;
  }
  FStack[FStackPos] = FStack[FStackPos - 1];
  if (FLoadMatricesEnabled) {
    LoadModelView();
    LoadProjection();
  }
}

void TGLTransformation::SetModelMatrix(const TMatrix4f& AMatrix) {
  TTransformationRec& t = Top();
  t.FModelMatrix = AMatrix;
  // View-projection and frustum do not involve the model matrix, so their flags stay as they are.
  t.FStates.Include(trsModelViewChanged);
  t.FStates.Include(trsInvModelViewChanged);
  t.FStates.Include(trsInvModelChanged);
  t.FStates.Include(trsNormalModelChanged);
  if (FLoadMatricesEnabled) LoadModelView();
}

void TGLTransformation::SetViewMatrix(const TMatrix4f& AMatrix) {
  TTransformationRec& t = Top();
  t.FViewMatrix = AMatrix;
  t.FStates.Include(trsModelViewChanged);
  t.FStates.Include(trsInvModelViewChanged);
  t.FStates.Include(trsViewProjChanged);
  t.FStates.Include(trsFrustum);
  if (FLoadMatricesEnabled) LoadModelView();
}

void TGLTransformation::SetProjectionMatrix(const TMatrix4f& AMatrix) {
  TTransformationRec& t = Top();
  t.FProjectionMatrix = AMatrix;
  t.FStates.Include(trsViewProjChanged);
  t.FStates.Include(trsFrustum);
  if (FLoadMatricesEnabled) LoadProjection();
}

TMatrix4f TGLTransformation::ModelViewMatrix() {
  TTransformationRec& t = Top();
  if (t.FStates.Contains(trsModelViewChanged)) {
    Mat4fMultiplyTo(t.FModelMatrix, t.FViewMatrix, t.FModelViewMatrix);
    t.FStates.Exclude(trsModelViewChanged);
  }
  return t.FModelViewMatrix;
}

TMatrix4f TGLTransformation::InvModelViewMatrix() {
  TTransformationRec& t = Top();
  if (t.FStates.Contains(trsInvModelViewChanged)) {
    // Going through ModelViewMatrix refreshes a stale product first; the inversion then works on
    // this copy and leaves the cached model-view intact.
    t.FInvModelViewMatrix = ModelViewMatrix();
    Mat4fInvertInPlace(t.FInvModelViewMatrix);
    t.FStates.Exclude(trsInvModelViewChanged);
  }
  return t.FInvModelViewMatrix;
}

TMatrix4f TGLTransformation::InvModelMatrix() {
  TTransformationRec& t = Top();
  if (t.FStates.Contains(trsInvModelChanged)) {
    Mat4fInvertTo(t.FModelMatrix, t.FInvModelMatrix);
    t.FStates.Exclude(trsInvModelChanged);
  }
  return t.FInvModelMatrix;
}

TMatrix3f TGLTransformation::NormalModelMatrix() {
  TTransformationRec& t = Top();
  if (t.FStates.Contains(trsNormalModelChanged)) {
    TMatrix4f m = t.FModelMatrix;
    // Orthonormalizing takes scale out of the axes, so normals turned by the result keep their
    // length. It works on a copy because FModelMatrix must keep its scale.
    Mat4fOrthonormalizeInPlace(m);
    t.FNormalModelMatrix = Mat3fFromMat4f(m);
    t.FStates.Exclude(trsNormalModelChanged);
  }
  return t.FNormalModelMatrix;
}

TMatrix4f TGLTransformation::ViewProjectionMatrix() {
  TTransformationRec& t = Top();
  if (t.FStates.Contains(trsViewProjChanged)) {
    Mat4fMultiplyTo(t.FViewMatrix, t.FProjectionMatrix, t.FViewProjectionMatrix);
    t.FStates.Exclude(trsViewProjChanged);
  }
  return t.FViewProjectionMatrix;
}

TFrustum TGLTransformation::Frustum() {
  TTransformationRec& t = Top();
  if (t.FStates.Contains(trsFrustum)) {
    t.FFrustum = FrustumFromMatrix(ViewProjectionMatrix());
    t.FStates.Exclude(trsFrustum);
  }
  return t.FFrustum;
}
