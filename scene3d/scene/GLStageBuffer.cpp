/*
 * Drives everything a viewer shows of a scene: it owns one rendering context, sets it up, draws
 * frames through the camera and times them. CreateRC builds the context from the stored settings,
 * and Render then takes each frame through DoBaseRender, PrepareRenderingMatrices and RenderScene,
 * where the scene's objects draw themselves. The FRendering flag is shared by these paths: it
 * blocks a nested Render and silences OnChange while a frame or context is in the making. Settings
 * that a running context can adopt announce a plain change, and those fixed when the context is
 * made announce a structural one. Freeze swaps live drawing for a stored picture until Melt, which
 * also runs whenever the context is destroyed.
 */
#include "scene3d/scene/GLStageBuffer.h"

#include <cmath>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLCrossPlatform.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLStageLog.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLBehaviours.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLSelection.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageObjects.h"

namespace {
constexpr const char* kUnit = "GLStage";

// Ticks per second, read once and kept for the life of the program. A failed or non-positive
// reading becomes 1000, so the divisions in Render never meet a zero frequency.
Int64 PerformanceFrequency() {
  static const Int64 frequency = [] {
    Int64 f = 0;
    if (!ReadPerformanceFrequency(f) || f <= 0) f = 1000;
    return f;
  }();
  return frequency;
}

Int64 PerformanceCounter() {
  Int64 c = 0;
  ReadPerformanceCounter(c);
  return c;
}

// Keeps a flag set until the end of a scope.
class TFlagScope {
public:
  explicit TFlagScope(bool& f) : FF(f) { FF = true; }
  // Clears the flag instead of restoring its earlier value, so two scopes on the same flag must
  // not be nested: the inner one would clear it while the outer still runs.
  ~TFlagScope() { FF = false; }

private:
  bool& FF;
};

// Deactivates a context at the end of a scope.
class TActiveScope {
public:
  explicit TActiveScope(TGLContext* c) : FC(c) { FC->Activate(); }
  // A destructor that throws ends the program, so an Exception from Deactivate is swallowed here.
  // This also lets an exception from the guarded code travel on unharmed.
  ~TActiveScope() {
    try {
      FC->Deactivate();
    } catch (const Exception&) {
    }
  }

private:
  TGLContext* FC;
};
}  // namespace

namespace {
// Initialising this constant runs the lambda during static initialisation, which is how the
// properties get registered without an explicit call.
const bool cPublished = [] {
  // The name lists of the sets and enums are positional, so they must keep the order of the values
  // they stand for. BackgroundAlpha and Layer are not registered here; Assign does copy them.
  TPublished<TGLStageBuffer>()
      .Object(u"FogEnvironment", &TGLStageBuffer::FogEnvironment, &TGLStageBuffer::SetFogEnvironment)
      .Color(u"BackgroundColor", &TGLStageBuffer::BackgroundColor, &TGLStageBuffer::SetBackgroundColor)
      .Object(u"AmbientColor", &TGLStageBuffer::AmbientColor, &TGLStageBuffer::SetAmbientColor)
      .Set(u"ContextOptions", &TGLStageBuffer::ContextOptions, &TGLStageBuffer::SetContextOptions,
           {u"roSoftwareMode", u"roDoubleBuffer", u"roStencilBuffer", u"roRenderToWindow", u"roTwoSideLighting",
            u"roStereo", u"roDestinationAlpha", u"roNoColorBuffer", u"roNoColorBufferClear", u"roNoSwapBuffers",
            u"roNoDepthBufferClear", u"roDebugContext", u"roForwardContext", u"roOpenGL_ES2_Context"})
      .Int(u"AccumBufferBits", &TGLStageBuffer::AccumBufferBits, &TGLStageBuffer::SetAccumBufferBits)
      .Bool(u"DepthTest", &TGLStageBuffer::DepthTest, &TGLStageBuffer::SetDepthTest)
      .Bool(u"FaceCulling", &TGLStageBuffer::FaceCulling, &TGLStageBuffer::SetFaceCulling)
      .Bool(u"FogEnable", &TGLStageBuffer::FogEnable, &TGLStageBuffer::SetFogEnable)
      .Bool(u"Lighting", &TGLStageBuffer::Lighting, &TGLStageBuffer::SetLighting)
      .Enum(u"AntiAliasing", &TGLStageBuffer::AntiAliasing, &TGLStageBuffer::SetAntiAliasing,
            {u"aaDefault", u"aaNone", u"aa2x", u"aa2xHQ", u"aa4x", u"aa4xHQ", u"aa6x", u"aa8x", u"aa16x", u"csa8x",
             u"csa8xHQ", u"csa16x", u"csa16xHQ"})
      .Enum(u"DepthPrecision", &TGLStageBuffer::DepthPrecision, &TGLStageBuffer::SetDepthPrecision,
            {u"dpDefault", u"dp16bits", u"dp24bits", u"dp32bits"})
      .Enum(u"ColorDepth", &TGLStageBuffer::ColorDepth, &TGLStageBuffer::SetColorDepth,
            {u"cdDefault", u"cd8bits", u"cd16bits", u"cd24bits", u"cdFloat64bits", u"cdFloat128bits"})
      .Enum(u"ShadeModel", &TGLStageBuffer::ShadeModel, &TGLStageBuffer::SetShadeModel,
            {u"smDefault", u"smSmooth", u"smFlat"});
  return true;
}();
}  // namespace

// The fog and the ambient colour are created with this buffer as owner and live as long as it
// does. The setters copy into them and never swap the pointers, so the rendering code uses both
// without null checks.
TGLStageBuffer::TGLStageBuffer(TPersistent* AOwner) : TGLUpdateAbleObject(AOwner) {
  FFogEnvironment = CreateObject<TGLFogEnvironment>(this);
  FAmbientColor = TGLColor::CreateInitialized(this, ColorVecGray20);
  ResetPerformanceMonitor();
}

// DestroyRC returns at once when there is no context, so the selector and the link to the scene
// are released here again for a buffer that never had one or has already lost it.
TGLStageBuffer::~TGLStageBuffer() {
  Melt();
  DestroyRC();
  FreeAndNil(FSelector);
  if (FScene) FScene->RemoveBuffer(this);
  FreeObject(FAmbientColor);
  FreeObject(FFogEnvironment);
}

// ---- Context ----------------------------------------------------------------------------------

void TGLStageBuffer::CreateRC(void* AWindowHandle, bool memoryContext, Integer BufferCount) {
  // Any earlier context goes first, so calling this again is how changed structural settings take
  // effect. The flag is raised only afterwards and stays up until the new context is complete,
  // which keeps Render out.
  DestroyRC();
  TFlagScope rendering(FRendering);
  TGLContext* ctx = GLContextManager()->CreateContext();
  if (!ctx) throw EGLContext(u"Failed to create RenderingContext.");
  // Stored before the options are set, because SetupRCOptions fires OnPrepareGLContext and a
  // handler may reach the context through this buffer.
  FRenderingContext = ctx;
  try {
    // Must come before the context is created, since the bit depths, the layer and the
    // anti-aliasing are requests for that creation.
    SetupRCOptions(ctx);
    if (FCamera && FCamera->Scene()) FCamera->Scene()->AddBuffer(this);
    // A memory context takes its size from the viewport, so the viewport has to be set before this
    // call. A window context gets only the handle.
    if (memoryContext)
      ctx->CreateMemoryContext(AWindowHandle, FViewPort.Width, FViewPort.Height, BufferCount);
    else
      ctx->CreateContext(AWindowHandle);
  } catch (...) {
    // Undoes the steps above in reverse: the scene lets go of the buffer, then the pointer is
    // cleared before the context is freed, so nothing can reach a dead context. The caller still
    // gets the original exception.
    if (FScene) FScene->RemoveBuffer(this);
    FRenderingContext = nullptr;
    FreeObject(ctx);
    throw;
  }
  // From here on OpenGL calls need a current context. The scope releases it on every way out,
  // including the version failure below.
  TActiveScope active(ctx);
  if (!ctx->GL()->VERSION_1_1) {
    SharedLogSession()->LogFatalError(u"Need at least OpenGL version 1.1");
    Abort();
  }
  ctx->GLStates()->SetViewPort({FViewPort.Left, FViewPort.Top, FViewPort.Width, FViewPort.Height});
  SetupRenderingContext(ctx);
  TVector4f clear;
  // This first clear colour is opaque. Render sets it again before each clear, then with
  // FBackgroundAlpha.
  WinColorToVec4f(FBackgroundColor, clear, 1);
  ctx->GLStates()->SetColorClearValue(clear);
}

// Harmless when there is no context. The pointer is cleared before the scene is told and the
// context freed, so code called back on the way finds a buffer without a context.
void TGLStageBuffer::DestroyRC() {
  if (!FRenderingContext) return;
  Melt();
  FreeAndNil(FSelector);
  TGLContext* ctx = FRenderingContext;
  FRenderingContext = nullptr;
  if (FScene) FScene->RemoveBuffer(this);
  FreeObject(ctx);
}

TGLContextAcceleration TGLStageBuffer::Acceleration() const {
  return FRenderingContext ? FRenderingContext->Acceleration() : chaUnknown;
}

// Turns the buffer's settings into requests on a context that has not been created yet. The
// structural setters all change values read here, which is why a new context is needed for them.
void TGLStageBuffer::SetupRCOptions(TGLContext* context) {
  context->SetAcceleration(FContextOptions.Contains(roSoftwareMode) ? chaSoftware : chaHardware);
  TGLRCOptions options;
  if (FContextOptions.Contains(roDoubleBuffer)) options.Include(rcoDoubleBuffered);
  if (FContextOptions.Contains(roStereo)) options.Include(rcoStereo);
  if (FContextOptions.Contains(roDebugContext)) options.Include(rcoDebug);
  if (FContextOptions.Contains(roOpenGL_ES2_Context)) options.Include(rcoOGL_ES);
  context->SetOptions(options);
  Integer colorBits = 24;
  // This option overrides FColorDepth: with cdFloat128bits also chosen, the request is still 0
  // colour bits. Without it, cdDefault and cd24bits both end at 24.
  if (FContextOptions.Contains(roNoColorBuffer)) {
    colorBits = 0;
  } else {
    switch (FColorDepth) {
      case cd8bits: colorBits = 8; break;
      case cd16bits: colorBits = 16; break;
      case cdFloat64bits: colorBits = 64; break;
      case cdFloat128bits: colorBits = 128; break;
      default: colorBits = 24; break;
    }
  }
  context->SetColorBits(colorBits);
  Integer depthBits = 24;
  // dpDefault and dp24bits share the default branch, so both ask for 24 bits.
  switch (FDepthPrecision) {
    case dp16bits: depthBits = 16; break;
    case dp32bits: depthBits = 32; break;
    default: depthBits = 24; break;
  }
  context->SetDepthBits(depthBits);
  context->SetStencilBits(FContextOptions.Contains(roStencilBuffer) ? 8 : 0);
  context->SetAlphaBits(FContextOptions.Contains(roDestinationAlpha) ? 8 : 0);
  context->SetAccumBits(FAccumBufferBits);
  context->SetAuxBuffers(0);
  context->SetAntiAliasing(FAntiAliasing);
  context->SetLayer(FLayer);
  context->GLStates()->SetForwardContext(FContextOptions.Contains(roForwardContext));
  // Fired last so that a handler sees the finished requests and can still change them before
  // CreateRC creates the context.
  FireSceneEvent(OnPrepareGLContext, this);
}

// Runs once in CreateRC and again at the start of each live frame, so changes to lighting,
// culling, fog, depth test, shade model or ambient colour show in the next frame without a new
// context.
void TGLStageBuffer::SetupRenderingContext(TGLContext* context) {
  if (!context) return;
  TGLExtensionsAndEntryPoints* gl = context->GL();
  TGLStateCache* states = context->GLStates();
  const bool forward = FContextOptions.Contains(roForwardContext);
  // The light model, the perspective hint and the shade model belong to the fixed-function
  // pipeline, which a forward context does not have.
  if (!forward) {
    gl->LightModelfv(GL_LIGHT_MODEL_AMBIENT, FAmbientColor->AsAddress());
    gl->LightModeli(GL_LIGHT_MODEL_TWO_SIDE, FContextOptions.Contains(roTwoSideLighting) ? 1 : 0);
    gl->Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    switch (FShadeModel) {
      case smDefault:
      case smSmooth: gl->ShadeModel(GL_SMOOTH); break;
      case smFlat: gl->ShadeModel(GL_FLAT); break;
      default: glassert::Fail(u"Error: Unknown type!", kUnit, 0);
    }
  }
  // Rescales normals to unit length after transformation; without it, scaled objects would be lit
  // too brightly or too darkly.
  states->Enable(stNormalize);
  auto perform = [states](TGLState s, bool on) {
    if (on)
      states->PerformEnable(s);
    else
      states->PerformDisable(s);
  };
  perform(stDepthTest, FDepthTest);
  perform(stCullFace, FFaceCulling);
  perform(stLighting, FLighting);
  perform(stFog, FFogEnable);
  // With clamping off, geometry beyond the near and far planes is clipped. The state exists only
  // with the extension, hence the test.
  if (gl->ARB_depth_clamp) states->Disable(stDepthClamp);
  if (!forward) {
    GLint blueBits = 0;
    gl->GetIntegerv(GL_BLUE_BITS, &blueBits);
    // Dithering helps only where colours are coarse: a 5-6-5 buffer reports 5 blue bits and gets
    // it, one with 8 bits per channel does not.
    perform(stDither, blueBits < 8);
  }
  states->ResetAllGLTextureMatrix();
}

// ---- Viewport ---------------------------------------------------------------------------------

void TGLStageBuffer::Resize(Integer newLeft, Integer newTop, Integer newWidth, Integer newHeight) {
  // Width and height are kept at 1 or more, so a window shrunk to 0 by 0 gives a 1 by 1 viewport
  // and a ratio of width to height stays defined. The size is stored even without a context, for
  // CreateRC to use later.
  FViewPort = {newLeft, newTop, std::max<Integer>(newWidth, 1), std::max<Integer>(newHeight, 1)};
  if (!FRenderingContext) return;
  TActiveScope active(FRenderingContext);
  FRenderingContext->GLStates()->SetViewPort({FViewPort.Left, FViewPort.Top, FViewPort.Width, FViewPort.Height});
}

// Stores the rectangle as given and announces the change. Unlike Resize, it neither raises sizes
// to 1 nor touches the context.
void TGLStageBuffer::SetViewPort(Integer X, Integer Y, Integer W, Integer H) {
  FViewPort = {X, Y, W, H};
  NotifyChange(this);
}

// ---- Rendering --------------------------------------------------------------------------------

bool TGLStageBuffer::OwnerDesigning() const {
  auto* c = dynamic_cast<TComponent*>(Owner());
  return c && c->ComponentState().Contains(csDesigning);
}

// Works on the current context, so the caller must have activated one and set the clear colour.
void TGLStageBuffer::ClearBuffers() {
  TGLContext* ctx = CurrentGLContext();
  TGLStateCache* states = ctx->GLStates();
  GLbitfield bits = 0;
  if (!FContextOptions.Contains(roNoDepthBufferClear)) {
    // OpenGL's clear obeys the write masks. If the last object drawn had switched depth writing
    // off, the depth buffer would keep its old contents without this line; the colour mask below
    // is opened for the same reason.
    states->SetDepthWriteMask(true);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (!FContextOptions.Contains(roNoColorBuffer) && !FContextOptions.Contains(roNoColorBufferClear)) {
    states->SetColorMask(cAllColorComponents);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (FContextOptions.Contains(roStencilBuffer)) bits |= GL_STENCIL_BUFFER_BIT;
  ctx->GL()->Clear(bits);
}

void TGLStageBuffer::Render(TGLBaseSceneObject* baseObject) {
  // A Render called from an event handler during a frame ends here, which prevents endless
  // recursion.
  if (FRendering || !FRenderingContext) return;
  TGLContext* ctx = FRenderingContext;
  // A frozen buffer only repaints its stored picture: no camera, lights, scene events or frame
  // statistics are involved.
  if (FFreezed && !FFreezeBuffer.empty()) {
    TFlagScope rendering(FRendering);
    TActiveScope active(ctx);
    TGLExtensionsAndEntryPoints* gl = ctx->GL();
    TVector4f clear;
    WinColorToVec4f(FBackgroundColor, clear, FBackgroundAlpha);
    ctx->GLStates()->SetColorClearValue(clear);
    ClearBuffers();
    // With both matrices at identity, the raster position (-1, -1) is the lower left corner of the
    // viewport, where DrawPixels starts.
    gl->MatrixMode(GL_PROJECTION);
    gl->LoadIdentity();
    gl->MatrixMode(GL_MODELVIEW);
    gl->LoadIdentity();
    gl->RasterPos2f(-1, -1);
    // Uses the size at the time of freezing, since that is the row length of the stored pixels.
    // The current viewport may have been resized since and would shear the picture.
    gl->DrawPixels(FFreezedViewPort.Width, FFreezedViewPort.Height, GL_RGBA, GL_UNSIGNED_BYTE,
                   FFreezeBuffer.data());
    if (!FContextOptions.Contains(roNoSwapBuffers)) ctx->SwapBuffers();
    return;
  }
  const Int64 t0 = PerformanceCounter();
  if (FCamera && FCamera->Scene()) {
    FCamera->AbsoluteMatrixAsAddress();
    // SetCamera only detaches the buffer from its old scene. The link to the new camera's scene is
    // made here, or in CreateRC.
    FCamera->Scene()->AddBuffer(this);
  }
  {
    // The inner block ends both scopes before AfterRender, so that handler runs with the context
    // already released by this method.
    TFlagScope rendering(FRendering);
    TActiveScope active(ctx);
    // The first frame after ResetPerformanceMonitor starts the clock for the average rate.
    if (FFrameCount == 0) FFirstPerfCounter = PerformanceCounter();
    FRenderDPI = 96;
    TGLExtensionsAndEntryPoints* gl = ctx->GL();
    gl->ClearError();
    SetupRenderingContext(ctx);
    TVector4f clear;
    WinColorToVec4f(FBackgroundColor, clear, FBackgroundAlpha);
    ctx->GLStates()->SetColorClearValue(clear);
    ClearBuffers();
    gl->CheckError();
    DoBaseRender(FViewPort, FRenderDPI, dsRendering, baseObject);
    if (!FContextOptions.Contains(roNoSwapBuffers)) ctx->SwapBuffers();
    ++FFrameCount;
    const Int64 t1 = PerformanceCounter();
    const Int64 frequency = PerformanceFrequency();
    // Counts from the entry of the method, so activating the context and swapping the buffers are
    // included in the frame time.
    FLastFrameTime = Single(Double(t1 - t0) / frequency);
    // An average since the last reset, not the rate of this frame: 120 frames over 20,000,000
    // ticks at 10,000,000 ticks per second give 60. If no tick has passed, the old value stays and
    // a division by zero is avoided.
    if (t1 - FFirstPerfCounter > 0)
      FFramesPerSecond = Single(Double(Int64(FFrameCount) * frequency) / Double(t1 - FFirstPerfCounter));
    gl->CheckError();
  }
  if (AfterRender && !OwnerDesigning()) {
    // The flag is raised again for the handler, so a Render from inside it returns at once and
    // DoChange stays silent.
    TFlagScope rendering(FRendering);
    FireSceneEvent(AfterRender, this);
  }
}

void TGLStageBuffer::DoBaseRender(const TRectangle& aViewport, Integer resolution, TDrawState drawState,
                                  TGLBaseSceneObject* baseObject) {
  TGLContext* ctx = CurrentGLContext();
  const bool forward = ctx->GLStates()->ForwardContext();
  // Has to come first: RenderScene later reads the frustum from the pipeline and the camera
  // position stored by this call.
  PrepareRenderingMatrices(aViewport, resolution);
  if (!forward) {
    TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
    xgl->MapTexCoordToNull();
    xgl->MapTexCoordToMain();
  }
  // This event also fires while designing but not for printing, whereas BeforeRender and
  // PostRender depend only on the design state.
  if (drawState != dsPrinting) FireSceneEvent(ViewerBeforeRender, this);
  if (!OwnerDesigning()) FireSceneEvent(BeforeRender, this);
  if (FCamera && FCamera->Scene()) {
    TGLStage* scene = FCamera->Scene();
    scene->SetupLights(Integer(ctx->GLStates()->MaxLights()));
    if (!forward) {
      if (FFogEnable) {
        ctx->GLStates()->Enable(stFog);
        FFogEnvironment->ApplyFog();
      } else {
        ctx->GLStates()->Disable(stFog);
      }
    }
    RenderScene(scene, aViewport.Width, aViewport.Height, drawState, baseObject);
  }
  if (!OwnerDesigning()) FireSceneEvent(PostRender, this);
  // Each matrix pushed during the frame must be popped by the time PostRender returns. A leftover
  // entry would mean that a changed matrix leaked out of the code that set it.
  glassert::Check(FViewMatrixStack.empty(), u"Unbalance Push/PopViewMatrix.", kUnit, 0);
  glassert::Check(FProjectionMatrixStack.empty(), u"Unbalance Push/PopProjectionMatrix.", kUnit, 0);
}

void TGLStageBuffer::PrepareRenderingMatrices(const TRectangle& aViewport, Integer resolution) {
  TGLTransformation* t = CurrentGLContext()->PipelineTransformation();
  t->IdentityAll();
  // Taken right after the reset and before the camera acts, so it does not contain the camera's
  // perspective.
  FBaseProjectionMatrix = t->ProjectionMatrix();
  if (FCamera) {
    if (FCamera->Scene()) FCamera->Scene()->SetCurrentGLCamera(FCamera);
    // The projection is built first and the view after it. Without a camera, both stay at
    // identity.
    FCamera->ApplyPerspective(aViewport, aViewport.Width, aViewport.Height, resolution);
    FCamera->Apply();
    FCameraAbsolutePosition = FCamera->AbsolutePosition();
  }
}

void TGLStageBuffer::RenderScene(TGLStage* aScene, Integer viewPortSizeX, Integer viewPortSizeY,
                                 TDrawState drawState, TGLBaseSceneObject* baseObject) {
  TGLContext* ctx = CurrentGLContext();
  // Objects add effects to this list through rci while they are drawn, so entries from the
  // previous frame must go first.
  FAfterRenderEffects.Clear();
  aScene->SetCurrentBuffer(this);
  TRenderContextInfo rci;
  rci.scene = aScene;
  rci.buffer = this;
  rci.cameraPosition = FCameraAbsolutePosition;
  if (FCamera) {
    rci.cameraDirection = Dir4fNormalized(FCamera->LastDirection());
    // A zero W marks a direction, which a translation leaves unchanged.
    rci.cameraDirection.W = 0;
    TVector4f up = FCamera->AbsoluteUp();
    // The double cross product keeps only the part of up at right angles to the view direction.
    // With direction (0, 0, -1) and up (0, 1, 1), the first product is (1, 0, 0) and the second
    // (0, 1, 0).
    rci.cameraUp = Dir4fNormalized(Dir4fCross(Dir4fCross(rci.cameraDirection, up), rci.cameraDirection));
    rci.rcci.viewPortRadius = FCamera->ViewPortRadius();
    rci.rcci.nearClippingDistance = FCamera->NearPlane();
    // DepthOfView is measured from the near plane, not from the eye: near plane 1 and depth 100
    // put the far plane at 101.
    rci.rcci.farClippingDistance = FCamera->NearPlane() + FCamera->DepthOfView();
  }
  rci.viewPortSize = {viewPortSizeX, viewPortSizeY};
  rci.renderDPI = FRenderDPI;
  rci.drawState = drawState;
  rci.objectsSorting = aScene->ObjectsSorting();
  rci.visibilityCulling = aScene->VisibilityCulling();
  rci.GLStates = ctx->GLStates();
  rci.PipelineTransformation = ctx->PipelineTransformation();
  rci.rcci.origin = rci.cameraPosition;
  rci.rcci.clippingDirection = rci.cameraDirection;
  rci.rcci.frustum = rci.PipelineTransformation->Frustum();
  rci.sceneAmbientColor = FAmbientColor->Color();
  rci.bufferFaceCull = FFaceCulling;
  rci.bufferLighting = FLighting;
  rci.bufferFog = FFogEnable;
  rci.bufferDepthTest = FDepthTest;
  // Picking needs no surface appearance, and a buffer without colours cannot show any. The same
  // flag switches colour writing off below.
  rci.ignoreMaterials = FContextOptions.Contains(roNoColorBuffer) || drawState == dsPicking;
  rci.amalgamating = drawState == dsPicking;
  rci.afterRenderEffects = &FAfterRenderEffects;
  rci.currentMaterialLevel = mlAuto;
  rci.primitiveMask = cAllMeshPrimitives;
  rci.GLStates->SetGLColorWriting(!rci.ignoreMaterials);
  if (InitiateRendering) {
    // The call goes through a copy, so a handler that reassigns the event while running does not
    // disturb its own call. WrapUpRendering is treated alike.
    TDirectRenderEvent handler = InitiateRendering;
    handler(this, rci);
  }
  // Objects that waited for a current context are set up now, once.
  aScene->InitializableObjects()->InitializeAll(aScene, rci);
  if (ctx->IsPraparationNeed()) ctx->PrepareHandlesData();
  // A given base object is drawn in place of the root, which limits the frame to what that object
  // renders.
  if (baseObject)
    baseObject->Render(rci);
  else
    aScene->Objects()->Render(rci);
  // Colour writing may have been off for the objects; it is back on for the effects and for
  // whatever draws next.
  rci.GLStates->SetGLColorWriting(true);
  // The count is read on each turn, so an effect that an earlier one adds is still rendered in
  // this frame.
  for (Integer i = 0; i < FAfterRenderEffects.Count(); ++i)
    if (auto* e = dynamic_cast<TGLObjectEffect*>(FAfterRenderEffects.Items(i))) e->Render(rci);
  if (WrapUpRendering) {
    TDirectRenderEvent handler = WrapUpRendering;
    handler(this, rci);
  }
}

void TGLStageBuffer::Freeze() {
  if (FFreezed || !FRenderingContext) return;
  // Draws a fresh live frame to capture. The flag is set only afterwards, and a second Freeze
  // returns above without replacing the picture.
  Render();
  FFreezed = true;
  TActiveScope active(FRenderingContext);
  // Four bytes per pixel: 800 by 600 takes 1,920,000 bytes. The cast comes first so that the
  // product is computed in size_t, and four-byte pixels leave no padding under OpenGL's default
  // row alignment.
  FFreezeBuffer.assign(size_t(Width()) * Height() * 4, 0);
  FRenderingContext->GL()->ReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, FFreezeBuffer.data());
  FFreezedViewPort = FViewPort;
}

// Gives the pixel memory back as well, as clear alone would keep the capacity. The next Render
// draws the scene again.
void TGLStageBuffer::Melt() {
  if (!FFreezed) return;
  FFreezeBuffer.clear();
  FFreezeBuffer.shrink_to_fit();
  FFreezed = false;
}

// Created on first use and owned by the buffer. DestroyRC frees it, so callers should ask again
// after a context change and not keep the pointer.
TGLBaseSelectTechnique* TGLStageBuffer::Selector() {
  if (!FSelector) FSelector = CreateSelectTechnique();
  return FSelector;
}

// ---- Matrices ---------------------------------------------------------------------------------

void TGLStageBuffer::PushViewMatrix(const TMatrix4f& newMatrix) {
  TGLTransformation* t = FRenderingContext->PipelineTransformation();
  FViewMatrixStack.push_back(t->ViewMatrix());
  t->SetViewMatrix(newMatrix);
}

void TGLStageBuffer::PopViewMatrix() {
  glassert::Check(!FViewMatrixStack.empty(), u"Unbalanced PopViewMatrix", kUnit, 0);
  FRenderingContext->PipelineTransformation()->SetViewMatrix(FViewMatrixStack.back());
  FViewMatrixStack.pop_back();
}

void TGLStageBuffer::PushProjectionMatrix(const TMatrix4f& newMatrix) {
  TGLTransformation* t = FRenderingContext->PipelineTransformation();
  FProjectionMatrixStack.push_back(t->ProjectionMatrix());
  t->SetProjectionMatrix(newMatrix);
}

// Restores the matrix saved by the latest push. The view and projection stacks are separate, so
// their pushes and pops may interleave.
void TGLStageBuffer::PopProjectionMatrix() {
  glassert::Check(!FProjectionMatrixStack.empty(), u"Unbalanced PopProjectionMatrix", kUnit, 0);
  FRenderingContext->PipelineTransformation()->SetProjectionMatrix(FProjectionMatrixStack.back());
  FProjectionMatrixStack.pop_back();
}

TMatrix4f TGLStageBuffer::ProjectionMatrix() const {
  return FRenderingContext->PipelineTransformation()->ProjectionMatrix();
}
TMatrix4f TGLStageBuffer::ViewMatrix() const { return FRenderingContext->PipelineTransformation()->ViewMatrix(); }
TMatrix4f TGLStageBuffer::ModelMatrix() const { return FRenderingContext->PipelineTransformation()->ModelMatrix(); }

// ---- Statistics and queries -------------------------------------------------------------------

void TGLStageBuffer::ResetPerformanceMonitor() {
  FFramesPerSecond = 0;
  FFrameCount = 0;
  FFirstPerfCounter = 0;
}

// Asks the current context, which need not be this buffer's own, so one must be active.
Integer TGLStageBuffer::GetLimit(TLimitType Which) const {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // Indexed directly by Which, so the entries have to follow the order of TLimitType. Any value
  // without an entry must be handled before the lookup.
  static const GLenum queries[] = {GL_MAX_CLIP_PLANES, GL_MAX_EVAL_ORDER, GL_MAX_LIGHTS, GL_MAX_LIST_NESTING,
                                   GL_MAX_MODELVIEW_STACK_DEPTH, GL_MAX_NAME_STACK_DEPTH, GL_MAX_PIXEL_MAP_TABLE,
                                   GL_MAX_PROJECTION_STACK_DEPTH, GL_MAX_TEXTURE_SIZE, GL_MAX_TEXTURE_STACK_DEPTH,
                                   GL_MAX_VIEWPORT_DIMS, GL_ACCUM_ALPHA_BITS, GL_ACCUM_BLUE_BITS,
                                   GL_ACCUM_GREEN_BITS, GL_ACCUM_RED_BITS, GL_ALPHA_BITS, GL_AUX_BUFFERS,
                                   GL_BLUE_BITS, GL_GREEN_BITS, GL_RED_BITS, GL_INDEX_BITS, GL_STEREO,
                                   GL_DOUBLEBUFFER, GL_SUBPIXEL_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
  // OpenGL returns a width and a height here; the larger one is reported, so 16384 by 8192 gives
  // 16384.
  if (Which == limViewportDims) {
    GLdouble dims[2] = {0, 0};
    gl->GetDoublev(GL_MAX_VIEWPORT_DIMS, dims);
    return Integer(std::nearbyint(std::max(dims[0], dims[1])));
  }
  if (Which == limNbTextureUnits) {
    // Without multitexturing there is exactly one texture unit, and the query for their number
    // would not be valid.
    if (!gl->ARB_multitexture) return 1;
    GLint v = 0;
    gl->GetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
    return v;
  }
  GLint v = 0;
  gl->GetIntegerv(queries[Which], &v);
  return v;
}

// A static inside the function is built on first use, so other code can install its form through
// the reference even during static initialisation.
std::function<void(TGLStageBuffer*, bool)>& TGLStageBuffer::InfoFormProc() {
  static std::function<void(TGLStageBuffer*, bool)> proc;
  return proc;
}

void TGLStageBuffer::ShowInfo(bool Modal) {
  if (!FRenderingContext) return;
  // Keeps the context active while the form procedure runs, so that it can call GetLimit.
  TActiveScope active(FRenderingContext);
  if (InfoFormProc())
    InfoFormProc()(this, Modal);
  else
    ShowInfoMessage(u"InfoForm not available.");
}

// ---- Settings ---------------------------------------------------------------------------------

void TGLStageBuffer::DoChange() {
  // Changes made while a frame is drawn are not reported, so a handler that redraws on change is
  // not triggered by the drawing itself.
  if (!FRendering) FireSceneEvent(OnChange, this);
}

void TGLStageBuffer::DoStructuralChange() {
  auto* c = dynamic_cast<TComponent*>(Owner());
  // While the owner is still loading, half-read settings would each report a structural change, so
  // the event is held back. An owner that is not a component never holds it back.
  if (!c || !c->ComponentState().Contains(csLoading)) FireSceneEvent(OnStructuralChange, this);
}

void TGLStageBuffer::SetCamera(TGLCamera* ACamera) {
  if (FCamera == ACamera) return;
  if (FCamera) {
    // The old scene lets go of the buffer before the camera is dropped.
    if (FScene) FScene->RemoveBuffer(this);
    FCamera = nullptr;
  }
  // A camera that belongs to no scene is treated like null and leaves the buffer without a camera.
  if (ACamera && ACamera->Scene()) {
    FCamera = ACamera;
    FCamera->TransformationChanged();
  }
  NotifyChange(this);
}

void TGLStageBuffer::SetFogEnvironment(const TGLFogEnvironment* Value) {
  // Copies the values; the caller keeps ownership of Value.
  FFogEnvironment->Assign(Value);
  NotifyChange(this);
}

void TGLStageBuffer::SetBackgroundColor(TColor Value) {
  // Setting an equal value is not a change and notifies nobody. The simple setters below follow
  // the same rule.
  if (FBackgroundColor == Value) return;
  FBackgroundColor = Value;
  NotifyChange(this);
}

void TGLStageBuffer::SetBackgroundAlpha(Single Value) {
  if (FBackgroundAlpha == Value) return;
  FBackgroundAlpha = Value;
  NotifyChange(this);
}

void TGLStageBuffer::SetAmbientColor(const TGLColor* Value) { FAmbientColor->Assign(Value); }

void TGLStageBuffer::SetContextOptions(TContextOptions Value) {
  if (FContextOptions == Value) return;
  FContextOptions = Value;
  // Some options, such as the buffer clears and swaps, are read in each frame, but others only
  // shape context creation, so any difference counts as structural.
  DoStructuralChange();
}

void TGLStageBuffer::SetAccumBufferBits(Integer Value) {
  if (FAccumBufferBits == Value) return;
  FAccumBufferBits = Value;
  DoStructuralChange();
}

void TGLStageBuffer::SetDepthTest(bool Value) {
  if (FDepthTest == Value) return;
  FDepthTest = Value;
  NotifyChange(this);
}

void TGLStageBuffer::SetFaceCulling(bool Value) {
  if (FFaceCulling == Value) return;
  FFaceCulling = Value;
  NotifyChange(this);
}

void TGLStageBuffer::SetFogEnable(bool Value) {
  if (FFogEnable == Value) return;
  FFogEnable = Value;
  NotifyChange(this);
}

void TGLStageBuffer::SetLighting(bool Value) {
  if (FLighting == Value) return;
  FLighting = Value;
  NotifyChange(this);
}

void TGLStageBuffer::SetAntiAliasing(TGLAntiAliasing Value) {
  if (FAntiAliasing == Value) return;
  FAntiAliasing = Value;
  DoStructuralChange();
}

void TGLStageBuffer::SetDepthPrecision(TGLDepthPrecision Value) {
  if (FDepthPrecision == Value) return;
  FDepthPrecision = Value;
  DoStructuralChange();
}

void TGLStageBuffer::SetColorDepth(TGLColorDepth Value) {
  if (FColorDepth == Value) return;
  FColorDepth = Value;
  DoStructuralChange();
}

void TGLStageBuffer::SetShadeModel(TGLShadeModel Value) {
  if (FShadeModel == Value) return;
  FShadeModel = Value;
  NotifyChange(this);
}

void TGLStageBuffer::SetLayer(TGLContextLayer Value) {
  if (FLayer == Value) return;
  FLayer = Value;
  DoStructuralChange();
}

void TGLStageBuffer::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLStageBuffer*>(Source);
  // A null or foreign source also ends up here and is left to the base class.
  if (!src) {
    TGLUpdateAbleObject::Assign(Source);
    return;
  }
  FFogEnvironment->Assign(src->FFogEnvironment);
  // Going through the setters reports only what really differs. Several structural settings may
  // differ, so OnStructuralChange can fire more than once in a single Assign. The camera,
  // viewport, context and events are not copied.
  SetBackgroundColor(src->FBackgroundColor);
  SetBackgroundAlpha(src->FBackgroundAlpha);
  FAmbientColor->Assign(src->FAmbientColor);
  SetContextOptions(src->FContextOptions);
  SetAccumBufferBits(src->FAccumBufferBits);
  SetDepthTest(src->FDepthTest);
  SetFaceCulling(src->FFaceCulling);
  SetFogEnable(src->FFogEnable);
  SetLighting(src->FLighting);
  SetAntiAliasing(src->FAntiAliasing);
  SetDepthPrecision(src->FDepthPrecision);
  SetColorDepth(src->FColorDepth);
  SetShadeModel(src->FShadeModel);
  SetLayer(src->FLayer);
}
