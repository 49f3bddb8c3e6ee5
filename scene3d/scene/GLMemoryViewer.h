#pragma once
// Drawing a scene buffer somewhere other than a window: into a bitmap or a
// picture file (on a temporary off-screen context), out as an image or raw
// floats, and the scene buffers without a window: the abstract non-visual
// viewer and the memory viewer that draws into an off-screen surface.
#include "classlib/Graphics.h"
#include "scene3d/scene/GLStageBuffer.h"

class TGLCamera;
class TGLImage;
class TGLTexture;

// ---- Off-screen operations of a scene buffer ----------------------------------------------

// Renders the buffer's scene into the bitmap at its size; DPI 0 means the
// screen's. Fails "Already rendering" while a frame is drawn.
void RenderToBitmap(TGLStageBuffer* buffer, TBitmap* ABitmap, Integer DPI = 0);
// A 24-bit bitmap of the viewport's size saved to AFile. An empty name asks
// for one (nothing is saved when the dialog is cancelled); an existing file
// is replaced only when the overwrite question is answered Yes.
void RenderToFile(TGLStageBuffer* buffer, const String& AFile, Integer DPI = 0);
void RenderToFile(TGLStageBuffer* buffer, const String& AFile, Integer bmpWidth, Integer bmpHeight);
// The buffer's pixels as a new image (caller owns it); as a 32-bit bitmap.
TGLImage* CreateSnapShot(TGLStageBuffer* buffer);
TBitmap* CreateSnapShotBitmap(TGLStageBuffer* buffer);
// Width x Height RGBA single floats, rows bottom to top, no header.
void SaveAsFloatToFile(TGLStageBuffer* buffer, const String& aFilename);

// Copies the buffer's picture into the texture, whose image becomes a blank
// image of the copied size (a cube map for a cube face). Only with a context.
void CopyToTexture(TGLStageBuffer* buffer, TGLTexture* aTexture);
void CopyToTexture(TGLStageBuffer* buffer, TGLTexture* aTexture, Integer xSrc, Integer ySrc, Integer AWidth,
                   Integer AHeight, Integer xDest, Integer yDest, Cardinal glCubeFace = 0);

// The file name asked for by RenderToFile with an empty name (false:
// cancelled) and the overwrite question; replaceable so that a caller (a
// test) answers them.
extern std::function<bool(String& fileName)> RenderToFileAskName;
extern std::function<bool(const String& question)> RenderToFileConfirm;

// ---- Viewers without a window ----------------------------------------------------------------

class TGLNonVisualViewer : public TComponent {
  KESTRANE_CLASS(TGLNonVisualViewer, TComponent)
public:
  explicit TGLNonVisualViewer(TComponent* AOwner);
  ~TGLNonVisualViewer() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void Render(TGLBaseSceneObject* baseObject = nullptr) = 0;
  virtual void CopyToTexture(TGLTexture* aTexture);
  void CopyToTexture(TGLTexture* aTexture, Integer xSrc, Integer ySrc, Integer AWidth, Integer AHeight,
                     Integer xDest, Integer yDest);
  // From colour buffer BufferIndex (0: front-left, 1 to 3: auxiliary ones);
  // a texture without a name yet gets the pixels uploaded whole.
  virtual void CopyToTextureMRT(TGLTexture* aTexture, Integer BufferIndex);
  void CopyToTextureMRT(TGLTexture* aTexture, Integer xSrc, Integer ySrc, Integer AWidth, Integer AHeight,
                        Integer xDest, Integer yDest, Integer BufferIndex);
  // The six faces seen from the camera's place into a cube-map texture; the
  // viewer must be square. zFar <= 0: the camera's depth of view; zNear <= 0:
  // a thousandth of zFar.
  void RenderCubeMapTextures(TGLTexture* cubeMapTexture, Single zNear = 0, Single zFar = 0);

  TGLStageBuffer* Buffer() const { return FBuffer; }
  // The buffer cannot take another buffer's settings this way: the class
  // library's assignment error.
  void SetBuffer(const TGLStageBuffer* Value) { FBuffer->TGLUpdateAbleObject::Assign(Value); }
  TGLCamera* Camera() const { return FBuffer->Camera(); }
  void SetCamera(TGLCamera* Value);
  // At least 1; a change destroys the buffer's context.
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);

  TNotifyEvent& BeforeRender() { return FBuffer->BeforeRender; }
  TNotifyEvent& PostRender() { return FBuffer->PostRender; }
  TNotifyEvent& AfterRender() { return FBuffer->AfterRender; }

protected:
  virtual void DoOnChange() {}
  virtual void DoBufferStructuralChange() { FBuffer->DestroyRC(); }
  virtual void DoBufferPrepareGLContext() {}

  TGLStageBuffer* FBuffer = nullptr;
  Integer FWidth = 256;
  Integer FHeight = 256;

private:
  void SetupCubeMapCamera();
  Integer FCubeMapRotIdx = 0;
  Single FCubeMapZNear = 0;
  Single FCubeMapZFar = 0;
  TVector3f FCubeMapTranslation{0, 0, 0};
};

class TGLMemoryViewer : public TGLNonVisualViewer {
  KESTRANE_CLASS(TGLMemoryViewer, TGLNonVisualViewer)
public:
  explicit TGLMemoryViewer(TComponent* AOwner);

  // Makes the off-screen context when there is none.
  void InstantiateRenderingContext();
  void Render(TGLBaseSceneObject* baseObject = nullptr) override;

  // Colour buffers of the surface, kept between 1 and 4; a change destroys
  // the context.
  Integer BufferCount() const { return FBufferCount; }
  void SetBufferCount(Integer Value);

private:
  Integer FBufferCount = 1;
};
