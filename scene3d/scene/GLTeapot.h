#pragma once
// The classic teapot of bicubic Bezier patches, evaluated by OpenGL's
// two-dimensional evaluators with texture coordinates and automatic normals.
// A test and demonstration object.
#include "scene3d/scene/GLStageObjects.h"

class TGLTeapot : public TGLStageObject {
  KESTRANE_CLASS(TGLTeapot, TGLStageObject)
public:
  explicit TGLTeapot(TComponent* AOwner);

  TVector4f AxisAlignedDimensionsUnscaled() override { return {0.55f, 0.25f, 0.35f, 0}; }
  // The placement (scale 0.15, the table's Z turned into Y) is applied to
  // the model matrix before the teapot and its children draw.
  void DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) override;
  void BuildList(TRenderContextInfo& rci) override;

  // Evaluation steps per patch side; raised to 2 when smaller at drawing time.
  Cardinal Grid() const { return FGrid; }
  void SetGrid(Cardinal Value) { FGrid = Value; }

private:
  Cardinal FGrid = 5;
};

// The teapot's tables: ten patches of 16 control-point indices, 127 control
// points (X, Y, Z with Z up), and the placement matrix.
namespace teapot {
extern const Integer PatchData[10][16];
extern const Single ControlPoints[127][3];
extern const TMatrix4f Placement;
}  // namespace teapot

void RegisterTeapotClass();
