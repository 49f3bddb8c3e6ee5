/*
 * Draws a textured quad turned towards the camera and makes the sprite class available by name.
 * The setters store a value and call NotifyChange; BuildList later reads the fields together with
 * the current model-view matrix and works out the corners afresh.
 */
#include "scene3d/scene/GLSprite.h"

#include <cmath>

#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"

namespace {
// Registered with getter and setter pairs, so a value set by name is clamped and announced like
// one set from code.
const auto kPublished = TPublished<TGLSprite>()
                            .Real(u"Width", &TGLSprite::Width, &TGLSprite::SetWidth)
                            .Real(u"Height", &TGLSprite::Height, &TGLSprite::SetHeight)
                            .Real(u"Rotation", &TGLSprite::Rotation, &TGLSprite::SetRotation)
                            .Real(u"AlphaChannel", &TGLSprite::AlphaChannel, &TGLSprite::SetAlphaChannel)
                            .Bool(u"MirrorU", &TGLSprite::MirrorU, &TGLSprite::SetMirrorU)
                            .Bool(u"MirrorV", &TGLSprite::MirrorV, &TGLSprite::SetMirrorV);
}  // namespace

TGLSprite::TGLSprite(TComponent* AOwner) : TGLStageObject(AOwner) {
  // The corners follow from the view at the moment of drawing. A recorded copy would keep facing
  // the earlier camera direction, so this style must stay set.
  FObjectStyle.Include(osDirectDraw);
  FObjectStyle.Include(osNoVisibilityCulling);
}

void TGLSprite::SetWidth(Single Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  NotifyChange(this);
}

void TGLSprite::SetHeight(Single Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  NotifyChange(this);
}

void TGLSprite::SetRotation(Single Value) {
  if (FRotation == Value) return;
  FRotation = Value;
  NotifyChange(this);
}

void TGLSprite::SetAlphaChannel(Single Value) {
  if (FAlphaChannel == Value) return;
  FAlphaChannel = FloatClamp(Value, 0, 1);
  NotifyChange(this);
}

void TGLSprite::SetMirrorU(bool Value) {
  FMirrorU = Value;
  NotifyChange(this);
}

void TGLSprite::SetMirrorV(bool Value) {
  FMirrorV = Value;
  NotifyChange(this);
}

void TGLSprite::SetSize(Single Width, Single Height) {
  FWidth = Width;
  FHeight = Height;
  NotifyChange(this);
}

void TGLSprite::SetSquareSize(Single Size) { SetSize(Size, Size); }

void TGLSprite::Assign(const TPersistent* Source) {
  if (auto* s = dynamic_cast<const TGLSprite*>(Source)) {
    // The fields are written directly, without a notification for each.
    FWidth = s->FWidth;
    FHeight = s->FHeight;
    FRotation = s->FRotation;
    FAlphaChannel = s->FAlphaChannel;
  }
  TGLStageObject::Assign(Source);
}

TVector4f TGLSprite::AxisAlignedDimensionsUnscaled() {
  // Half extents; the sign of a size does not matter. The depth reuses the half width because the
  // quad can turn to any side: width 2 and height 4 give 1, 2, 1.
  return {std::fabs(FWidth) * 0.5f, std::fabs(FHeight) * 0.5f, std::fabs(FWidth) * 0.5f, 0};
}

void TGLSprite::BuildList(TRenderContextInfo& rci) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
  if (FAlphaChannel != 1) rci.GLStates->SetGLMaterialAlphaChannel(GL_FRONT, FAlphaChannel);
  // The camera's right and up axes seen in the sprite's frame.
  const TMatrix4f m = rci.PipelineTransformation->ModelViewMatrix();
  TVector3f r{m.X.X, m.Y.X, m.Z.X};
  TVector3f u{m.X.Y, m.Y.Y, m.Z.Y};
  // Normalizing removes the scale held in the matrix before the half size is applied, so width 2
  // gives r a length of 1.
  Vec3fNormalizeInPlace(r);
  Vec3fScaleInPlace(r, FWidth * 0.5f);
  Vec3fNormalizeInPlace(u);
  Vec3fScaleInPlace(u, FHeight * 0.5f);
  // Mirroring swaps the two texture coordinates and leaves the corners alone, so the winding of
  // the quad does not change.
  const Single uRight = FMirrorU ? 0.0f : 1.0f, uLeft = 1 - uRight;
  const Single vTop = FMirrorV ? 0.0f : 1.0f, vBottom = 1 - vTop;
  if (FRotation != 0) {
    gl->PushMatrix();
    // The third column is the viewing axis in the sprite's frame, so the quad spins without
    // turning away from the camera.
    gl->Rotatef(FRotation, m.X.Z, m.Y.Z, m.Z.Z);
  }
  gl->Begin_(GL_QUADS);
  // The corners run top right, top left, bottom left, bottom right: counter-clockwise to the
  // viewer when both sizes are positive.
  xgl->TexCoord2f(uRight, vTop);
  gl->Vertex3f(r.X + u.X, r.Y + u.Y, r.Z + u.Z);
  xgl->TexCoord2f(uLeft, vTop);
  gl->Vertex3f(-r.X + u.X, -r.Y + u.Y, -r.Z + u.Z);
  xgl->TexCoord2f(uLeft, vBottom);
  gl->Vertex3f(-r.X - u.X, -r.Y - u.Y, -r.Z - u.Z);
  xgl->TexCoord2f(uRight, vBottom);
  gl->Vertex3f(r.X - u.X, r.Y - u.Y, r.Z - u.Z);
  gl->End_();
  if (FRotation != 0) gl->PopMatrix();
}

namespace {
// The class can be made by name from a window stream.
const bool kRegistered = [] {
  // The lookup keeps the class from being registered twice.
  if (!GetClass(u"TGLSprite")) RegisterClass<TGLSprite>();
  return true;
}();
}  // namespace
