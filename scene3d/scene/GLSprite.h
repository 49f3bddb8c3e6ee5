/*
 * Declares a scene object whose quad is rebuilt to face the camera at drawing time, with size,
 * rotation, opacity and texture mirroring as its state.
 */
#pragma once
// A rectangle that always faces the camera.
#include "scene3d/scene/GLStageObjects.h"

class TGLSprite : public TGLStageObject {
  KESTRANE_CLASS(TGLSprite, TGLStageObject)
public:
  explicit TGLSprite(TComponent* AOwner);

  void Assign(const TPersistent* Source) override;
  TVector4f AxisAlignedDimensionsUnscaled() override;
  void BuildList(TRenderContextInfo& rci) override;

  Single Width() const { return FWidth; }
  void SetWidth(Single Value);
  Single Height() const { return FHeight; }
  void SetHeight(Single Value);
  // Degrees about the viewing axis.
  Single Rotation() const { return FRotation; }
  void SetRotation(Single Value);
  // Stored clamped to [0, 1].
  Single AlphaChannel() const { return FAlphaChannel; }
  void SetAlphaChannel(Single Value);
  bool MirrorU() const { return FMirrorU; }
  void SetMirrorU(bool Value);
  bool MirrorV() const { return FMirrorV; }
  void SetMirrorV(bool Value);
  void SetSize(Single Width, Single Height);
  void SetSquareSize(Single Size);

private:
  // Full extents in the sprite's own units; drawing and bounds use half of each. A negative value
  // is stored as given and turns the quad's corners over.
  Single FWidth = 1, FHeight = 1;
  Single FRotation = 0;
  Single FAlphaChannel = 1;
  bool FMirrorU = false, FMirrorV = false;
};
