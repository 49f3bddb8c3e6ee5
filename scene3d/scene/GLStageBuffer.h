#pragma once
// The drawing surface of a viewer: it owns the rendering context, carries the
// frame-level settings (background, ambient light, fog, depth test, face
// culling, lighting, shade model, context options and pixel-format wishes)
// and draws one frame: activate, set the fixed state, clear, camera matrices,
// lights and fog, the scene walk, swap, frame statistics.
#include <functional>
#include <vector>

#include "classlib/Controls.h"
#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLContext.h"
#include "scene3d/scene/GLRenderContextInfo.h"

class TGLStage;
class TGLCamera;
class TGLBaseSceneObject;
class TGLFogEnvironment;
class TGLBaseSelectTechnique;

enum TContextOption : Byte {
  roSoftwareMode, roDoubleBuffer, roStencilBuffer, roRenderToWindow, roTwoSideLighting, roStereo,
  roDestinationAlpha, roNoColorBuffer, roNoColorBufferClear, roNoSwapBuffers, roNoDepthBufferClear,
  roDebugContext, roForwardContext, roOpenGL_ES2_Context
};
using TContextOptions = TSet<TContextOption>;
inline constexpr TContextOptions cDefaultContextOptions{roDoubleBuffer, roRenderToWindow, roDebugContext};

enum TGLDepthPrecision : Byte { dpDefault, dp16bits, dp24bits, dp32bits };
enum TGLColorDepth : Byte { cdDefault, cd8bits, cd16bits, cd24bits, cdFloat64bits, cdFloat128bits };
enum TGLShadeModel : Byte { smDefault, smSmooth, smFlat };

enum TLimitType : Byte {
  limClipPlanes, limEvalOrder, limLights, limListNesting, limModelViewStack, limNameStack, limPixelMapTable,
  limProjectionStack, limTextureSize, limTextureStack, limViewportDims, limAccumAlphaBits, limAccumBlueBits,
  limAccumGreenBits, limAccumRedBits, limAlphaBits, limAuxBuffers, limBlueBits, limGreenBits, limRedBits,
  limIndexBits, limStereo, limDoubleBuffer, limSubpixelBits, limDepthBits, limStencilBits, limNbTextureUnits
};

using TDirectRenderEvent = std::function<void(TObject* Sender, TRenderContextInfo& rci)>;

class TGLStageBuffer : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLStageBuffer, TGLUpdateAbleObject)
public:
  explicit TGLStageBuffer(TPersistent* AOwner);
  ~TGLStageBuffer() override;

  // Makes the rendering context on the device (for a window: its handle);
  // a context made by the platform for this buffer's settings.
  void CreateRC(void* AWindowHandle, bool memoryContext, Integer BufferCount = 1);
  void DestroyRC();
  bool RCInstantiated() const { return FRenderingContext != nullptr; }
  TGLContextAcceleration Acceleration() const;
  TGLContext* RenderingContext() const { return FRenderingContext; }

  Integer Width() const { return FViewPort.Width; }
  Integer Height() const { return FViewPort.Height; }
  const TRectangle& ViewPort() const { return FViewPort; }
  void Resize(Integer newLeft, Integer newTop, Integer newWidth, Integer newHeight);
  void SetViewPort(Integer X, Integer Y, Integer W, Integer H);

  void Render() { Render(nullptr); }
  void Render(TGLBaseSceneObject* baseObject);
  void RenderScene(TGLStage* aScene, Integer viewPortSizeX, Integer viewPortSizeY, TDrawState drawState,
                   TGLBaseSceneObject* baseObject);
  void ClearBuffers();
  void Freeze();
  void Melt();
  bool Freezed() const { return FFreezed; }
  // The selection technique of picking, made on first use; owned.
  TGLBaseSelectTechnique* Selector();
  bool HasSelector() const { return FSelector != nullptr; }
  bool Rendering() const { return FRendering; }

  void PushViewMatrix(const TMatrix4f& newMatrix);
  void PopViewMatrix();
  void PushProjectionMatrix(const TMatrix4f& newMatrix);
  void PopProjectionMatrix();
  TMatrix4f ProjectionMatrix() const;
  TMatrix4f ViewMatrix() const;
  TMatrix4f ModelMatrix() const;
  const TMatrix4f& BaseProjectionMatrix() const { return FBaseProjectionMatrix; }
  const TVector4f& CameraAbsolutePosition() const { return FCameraAbsolutePosition; }

  void ResetPerformanceMonitor();
  Single FramesPerSecond() const { return FFramesPerSecond; }
  Single LastFrameTime() const { return FLastFrameTime; }
  Integer FrameCount() const { return FFrameCount; }
  Integer RenderDPI() const { return FRenderDPI; }
  // One integer query of the active context.
  Integer GetLimit(TLimitType Which) const;
  Integer LimitOf(TLimitType Which) const { return GetLimit(Which); }
  void ShowInfo(bool Modal);
  // The procedure that shows the information window of a buffer.
  static std::function<void(TGLStageBuffer* Buffer, bool Modal)>& InfoFormProc();

  void NotifyChange(TObject* Sender) override { DoChange(); }
  // A mouse move over the viewer while it is being designed; nothing to do
  // at run time.
  void NotifyMouseMove(TShiftState Shift, Integer X, Integer Y) {}

  // ---- Settings ----------------------------------------------------------------
  TGLCamera* Camera() const { return FCamera; }
  // The scene this buffer is registered with (it leaves it when it goes,
  // even after its camera has left that scene); kept by the scene.
  TGLStage* RegisteredScene() const { return FScene; }
  void SetRegisteredScene(TGLStage* Value) { FScene = Value; }
  void SetCamera(TGLCamera* ACamera);
  TGLFogEnvironment* FogEnvironment() const { return FFogEnvironment; }
  void SetFogEnvironment(const TGLFogEnvironment* Value);
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value);
  Single BackgroundAlpha() const { return FBackgroundAlpha; }
  void SetBackgroundAlpha(Single Value);
  TGLColor* AmbientColor() const { return FAmbientColor; }
  void SetAmbientColor(const TGLColor* Value);
  TContextOptions ContextOptions() const { return FContextOptions; }
  void SetContextOptions(TContextOptions Value);
  Integer AccumBufferBits() const { return FAccumBufferBits; }
  void SetAccumBufferBits(Integer Value);
  bool DepthTest() const { return FDepthTest; }
  void SetDepthTest(bool Value);
  bool FaceCulling() const { return FFaceCulling; }
  void SetFaceCulling(bool Value);
  bool FogEnable() const { return FFogEnable; }
  void SetFogEnable(bool Value);
  bool Lighting() const { return FLighting; }
  void SetLighting(bool Value);
  TGLAntiAliasing AntiAliasing() const { return FAntiAliasing; }
  void SetAntiAliasing(TGLAntiAliasing Value);
  TGLDepthPrecision DepthPrecision() const { return FDepthPrecision; }
  void SetDepthPrecision(TGLDepthPrecision Value);
  TGLColorDepth ColorDepth() const { return FColorDepth; }
  void SetColorDepth(TGLColorDepth Value);
  TGLShadeModel ShadeModel() const { return FShadeModel; }
  void SetShadeModel(TGLShadeModel Value);
  TGLContextLayer Layer() const { return FLayer; }
  void SetLayer(TGLContextLayer Value);
  // Copies every setting of another buffer (the viewer's Buffer writer).
  void Assign(const TPersistent* Source) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnStructuralChange;
  TNotifyEvent OnPrepareGLContext;
  TNotifyEvent BeforeRender;
  TNotifyEvent ViewerBeforeRender;
  TNotifyEvent PostRender;
  TNotifyEvent AfterRender;
  TDirectRenderEvent InitiateRendering;
  TDirectRenderEvent WrapUpRendering;

  // The steps of a frame, also used by off-screen rendering and the screen
  // conversions with a context of their own current.
  void SetupRCOptions(TGLContext* context);
  void SetupRenderingContext(TGLContext* context);
  void PrepareRenderingMatrices(const TRectangle& aViewport, Integer resolution);
  void DoBaseRender(const TRectangle& aViewport, Integer resolution, TDrawState drawState,
                    TGLBaseSceneObject* baseObject);

protected:
  void DoChange();
  void DoStructuralChange();

private:
  friend void RenderToBitmap(TGLStageBuffer* buffer, TBitmap* ABitmap, Integer DPI);
  // True while the owner is a component in design mode (no user events then).
  bool OwnerDesigning() const;

  bool FRendering = false;
  TGLContext* FRenderingContext = nullptr;
  TPersistentObjectList FAfterRenderEffects;
  std::vector<TMatrix4f> FViewMatrixStack;
  std::vector<TMatrix4f> FProjectionMatrixStack;
  TMatrix4f FBaseProjectionMatrix = IdentityHmgMatrix;
  TVector4f FCameraAbsolutePosition{0, 0, 0, 1};
  TRectangle FViewPort{0, 0, 1, 1};
  TGLBaseSelectTechnique* FSelector = nullptr;
  bool FFaceCulling = true;
  bool FFogEnable = false;
  bool FLighting = true;
  bool FDepthTest = true;
  TColor FBackgroundColor = -16777201;
  Single FBackgroundAlpha = 1;
  TGLColor* FAmbientColor = nullptr;
  TGLAntiAliasing FAntiAliasing = aaDefault;
  TGLDepthPrecision FDepthPrecision = dpDefault;
  TGLColorDepth FColorDepth = cdDefault;
  TContextOptions FContextOptions = cDefaultContextOptions;
  TGLShadeModel FShadeModel = smDefault;
  Integer FRenderDPI = 96;
  TGLFogEnvironment* FFogEnvironment = nullptr;
  Integer FAccumBufferBits = 0;
  TGLContextLayer FLayer = clMainPlane;
  TGLCamera* FCamera = nullptr;
  TGLStage* FScene = nullptr;
  std::vector<Byte> FFreezeBuffer;
  bool FFreezed = false;
  TRectangle FFreezedViewPort{0, 0, 0, 0};
  Integer FFrameCount = 0;
  Single FFramesPerSecond = 0;
  Int64 FFirstPerfCounter = 0;
  Single FLastFrameTime = 0;
};
