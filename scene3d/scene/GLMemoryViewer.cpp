/*
 * Draws a scene buffer where no window is involved and moves the pixels into bitmaps, files,
 * images and textures. RenderToFile goes through RenderToBitmap, which draws on a temporary
 * context, while the snapshot, float and texture functions read what the buffer's own context
 * already holds. The viewer classes own a buffer and hand it to those functions. Changing a
 * viewer's size or buffer count drops the context, and TGLMemoryViewer makes it again at the next
 * Render.
 */
#include "scene3d/scene/GLMemoryViewer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "classlib/Dialogs.h"
#include "classlib/FileSys.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLCrossPlatform.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/GLUtils.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/scene/GLGraphics.h"
#include "scene3d/scene/GLTexture.h"

namespace {

constexpr const char* Unit = "GLStage";

// Fills fileName only when the dialog is confirmed, so a cancel leaves the caller's string as it
// was.
bool DefaultAskName(String& fileName) {
  TSaveDialog* dlg = CreateObject<TSaveDialog>(nullptr);
  dlg->SetFilter(u"Bitmap (*.bmp)|*.bmp");
  dlg->SetDefaultExt(u"bmp");
  const bool ok = dlg->Execute();
  if (ok) fileName = dlg->FileName();
  FreeObject(dlg);
  return ok;
}

// Copies a frame read from GL (rows bottom to top, RGBA) into the bitmap,
// whose rows hold blue, green, red and alpha whatever its format.
void FrameToBitmap(const std::vector<Byte>& rgba, Integer w, Integer h, TBitmap* bmp) {
  for (Integer y = 0; y < h; ++y) {
    auto* row = static_cast<Byte*>(bmp->ScanLine(y));
    // GL's row 0 is the bottom one, so rows are mirrored: with h = 4, bitmap row 0 reads source
    // row 3. The size_t cast comes first so that the offset into a large frame is not computed in
    // Integer.
    const Byte* src = &rgba[size_t(h - 1 - y) * w * 4];
    for (Integer x = 0; x < w; ++x) {
      Byte* d = row + size_t(x) * 4;
      d[0] = src[4 * x + 2];
      d[1] = src[4 * x + 1];
      d[2] = src[4 * x];
      // Alpha is forced to opaque, whatever value the scene left in the frame.
      d[3] = 255;
    }
  }
}

}  // namespace

// Either hook may be emptied: RenderToFile takes an empty function for a refusal and then saves
// nothing if it needed that answer.
std::function<bool(String& fileName)> RenderToFileAskName = DefaultAskName;
std::function<bool(const String& question)> RenderToFileConfirm = [](const String& q) { return AskYesNo(q); };

// ---- Off-screen operations ----------------------------------------------------------------------

void RenderToBitmap(TGLStageBuffer* buffer, TBitmap* ABitmap, Integer DPI) {
  // The flag is raised further down, so a nested call made while the scene is drawn fails here
  // instead of disturbing the outer frame.
  glassert::Check(!buffer->Rendering(), u"Already rendering", Unit, __LINE__);
  const Integer w = std::max(ABitmap->Width(), 1), h = std::max(ABitmap->Height(), 1);
  // The context current now is set aside with all its activations (a caller
  // may hold it nested) and given back as it was at the end, as is the
  // buffer's rendering flag, which keeps its viewer from drawing meanwhile.
  TGLContext* previous = CurrentGLContext();
  // The count is taken before the context is switched off, so a context held three deep is
  // activated three times by restore.
  const Integer previousCount = previous ? previous->ActivationCount() : 0;
  buffer->FRendering = true;
  auto restore = [&] {
    buffer->FRendering = false;
    for (Integer i = 0; i < previousCount; ++i) previous->Activate();
  };
  TGLContext* ctx = nullptr;
  try {
    if (previous) previous->SetActive(false);
    ctx = GLContextManager()->CreateContext();
    if (!ctx) throw EGLContext(u"Failed to create RenderingContext.");
    buffer->SetupRCOptions(ctx);
    // Options and antialiasing are set after SetupRCOptions, so what that call chose for them does
    // not carry over to the off-screen context.
    ctx->SetOptions({});
    ctx->SetColorBits(std::max(PixelFormatBitCount(ABitmap->PixelFormat()), 8));
    ctx->SetAntiAliasing(aaNone);
    ctx->CreateMemoryContext(nullptr, w, h, 1);
    ctx->Activate();
    try {
      // Needed only when the buffer has no context of its own to read the viewport back from.
      const TRectangle saved = buffer->ViewPort();
      buffer->SetupRenderingContext(ctx);
      TVector4f clear;
      WinColorToVec4f(buffer->BackgroundColor(), clear, 1);
      ctx->GLStates()->SetColorClearValue(clear);
      buffer->SetViewPort(0, 0, w, h);
      // The buffer's viewport and the GL viewport of the temporary context are separate settings,
      // and both must match the bitmap.
      ctx->GLStates()->SetViewPort({0, 0, w, h});
      buffer->ClearBuffers();
      buffer->DoBaseRender({0, 0, w, h}, DPI != 0 ? DPI : ScreenLogPixelsX(), dsPrinting, nullptr);
      // Four bytes per pixel make each row a multiple of 4 bytes, which fits GL's default pack
      // alignment, so rows follow each other without padding. A 3 x 2 frame takes 24 bytes.
      std::vector<Byte> pixels(size_t(w) * h * 4);
      ctx->GL()->Finish();
      ctx->GL()->ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      FrameToBitmap(pixels, w, h, ABitmap);
      // The buffer's own context keeps the viewport it had.
      if (TGLContext* own = buffer->RenderingContext()) {
        const TVector4i v = own->GLStates()->ViewPort();
        buffer->SetViewPort(v.X, v.Y, v.Z, v.W);
      } else {
        buffer->SetViewPort(saved.Left, saved.Top, saved.Width, saved.Height);
      }
    } catch (...) {
      // The context has to be released here, because the outer handler frees it.
      ctx->Deactivate();
      throw;
    }
    ctx->Deactivate();
  } catch (...) {
    FreeObject(ctx);
    restore();
    throw;
  }
  // The temporary context is gone before restore reactivates the previous one, and restore runs
  // before AfterRender, so a handler finds the caller's context current and the rendering flag
  // down.
  FreeObject(ctx);
  restore();
  if (buffer->AfterRender) {
    // The event needs an owner that is a component and is not being designed; a buffer with
    // another kind of owner raises none.
    auto* owner = dynamic_cast<TComponent*>(buffer->Owner());
    if (owner && !owner->ComponentState().Contains(csDesigning)) buffer->AfterRender(buffer);
  }
}

// The bitmap is rendered before a question is asked, so a cancelled dialog still costs a full
// render. A name chosen in the dialog passes the same overwrite question as one given by the
// caller.
void RenderToFile(TGLStageBuffer* buffer, const String& AFile, Integer DPI) {
  glassert::Check(!buffer->Rendering(), u"Already rendering", Unit, __LINE__);
  TBitmap* bmp = CreateObject<TBitmap>();
  try {
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(buffer->Width(), buffer->Height());
    RenderToBitmap(buffer, bmp, DPI);
    String name = AFile;
    bool save = true;
    if (name.empty()) save = RenderToFileAskName && RenderToFileAskName(name);
    if (save && FileExists(name))
      save = RenderToFileConfirm && RenderToFileConfirm(Format(u"Overwrite file %s?", {name}));
    if (save) bmp->SaveToFile(name);
  } catch (...) {
    FreeObject(bmp);
    throw;
  }
  FreeObject(bmp);
}

void RenderToFile(TGLStageBuffer* buffer, const String& AFile, Integer bmpWidth, Integer bmpHeight) {
  glassert::Check(!buffer->Rendering(), u"Already rendering", Unit, __LINE__);
  TBitmap* bmp = CreateObject<TBitmap>();
  try {
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(bmpWidth, bmpHeight);
    // The resolution grows with the picture: a buffer 800 wide saved at 1600 on a 96 DPI screen
    // gives 1600 * 96 / 800 = 192. The max avoids a division by zero, and a quotient that rounds
    // down to 0 makes RenderToBitmap use the screen's DPI.
    RenderToBitmap(buffer, bmp, bmpWidth * ScreenLogPixelsX() / std::max(buffer->Width(), 1));
    String name = AFile;
    bool save = true;
    if (name.empty()) save = RenderToFileAskName && RenderToFileAskName(name);
    if (save && FileExists(name))
      save = RenderToFileConfirm && RenderToFileConfirm(Format(u"Overwrite file %s?", {name}));
    if (save) bmp->SaveToFile(name);
  } catch (...) {
    FreeObject(bmp);
    throw;
  }
  FreeObject(bmp);
}

// Renders nothing itself, so the scene must have been drawn before. Without a camera, a scene or a
// context the image still comes back with the buffer's size, but no pixels are read into it.
TGLImage* CreateSnapShot(TGLStageBuffer* buffer) {
  auto* image = CreateObject<TGLImage>();
  image->SetWidth(buffer->Width());
  image->SetHeight(buffer->Height());
  TGLCamera* cam = buffer->Camera();
  if (cam && cam->Scene() && buffer->RenderingContext()) {
    TGLContext* ctx = buffer->RenderingContext();
    ctx->Activate();
    try {
      TRect r{};
      r.Right = buffer->Width();
      r.Bottom = buffer->Height();
      image->ReadPixels(r);
    } catch (...) {
      ctx->Deactivate();
      FreeObject(image);
      throw;
    }
    ctx->Deactivate();
  }
  return image;
}

// The intermediate image is freed on both ways out, so the caller has only the bitmap to free.
TBitmap* CreateSnapShotBitmap(TGLStageBuffer* buffer) {
  TGLImage* image = CreateSnapShot(buffer);
  TBitmap* bmp = nullptr;
  try {
    bmp = image->Create32BitsBitmap();
  } catch (...) {
    FreeObject(image);
    throw;
  }
  FreeObject(image);
  return bmp;
}

void SaveAsFloatToFile(TGLStageBuffer* buffer, const String& aFilename) {
  TGLCamera* cam = buffer->Camera();
  TGLContext* ctx = buffer->RenderingContext();
  // With nothing to read from, it returns before the file is touched.
  if (!cam || !cam->Scene() || !ctx) return;
  const Integer w = buffer->Width(), h = buffer->Height();
  // Sixteen bytes hold four channels of 4-byte floats, so 2 x 2 pixels take 64 bytes. The string
  // is only a byte buffer here.
  std::string data(size_t(w) * h * 16, '\0');
  ctx->Activate();
  try {
    ctx->GL()->ReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, data.data());
    ctx->GL()->CheckError();
  } catch (...) {
    ctx->Deactivate();
    throw;
  }
  ctx->Deactivate();
  SaveAnsiStringToFile(aFilename, data);
}

void CopyToTexture(TGLStageBuffer* buffer, TGLTexture* aTexture) {
  CopyToTexture(buffer, aTexture, 0, 0, buffer->Width(), buffer->Height(), 0, 0, 0);
}

void CopyToTexture(TGLStageBuffer* buffer, TGLTexture* aTexture, Integer xSrc, Integer ySrc, Integer AWidth,
                   Integer AHeight, Integer xDest, Integer yDest, Cardinal glCubeFace) {
  TGLContext* ctx = buffer->RenderingContext();
  if (!ctx) return;
  ctx->Activate();
  // The destructor releases the context on each way out, exceptions from the image and GL calls
  // included.
  struct Deactivate {
    TGLContext* c;
    ~Deactivate() { c->Deactivate(); }
  } deactivate{ctx};
  // The image is replaced only when it is not a blank one yet, and its properties are set only
  // where they differ, so repeated copies of one size leave it alone.
  if (!dynamic_cast<TGLBlankImage*>(aTexture->Image())) aTexture->SetImageClassName(u"TGLBlankImage");
  auto* blank = static_cast<TGLBlankImage*>(aTexture->Image());
  if (blank->Width() != AWidth) blank->SetWidth(AWidth);
  if (blank->Height() != AHeight) blank->SetHeight(AHeight);
  if (blank->Depth() != 0) blank->SetDepth(0);
  if (blank->CubeMap() != (glCubeFace != 0)) blank->SetCubeMap(glCubeFace != 0);
  const TGLTextureTarget target = blank->NativeTextureTarget();
  TGLStateCache* st = ctx->GLStates();
  const Cardinal handle = aTexture->Handle();
  st->SetActiveTexture(0);
  st->SetTextureBinding(0, target, handle);
  // CopyTexSubImage2D writes into storage the texture already has and allocates none. A cube map
  // is bound as a whole, but the copy must name a single face, so glCubeFace takes the place of
  // the bound target.
  ctx->GL()->CopyTexSubImage2D(glCubeFace != 0 ? glCubeFace : DecodeTextureTarget(target), 0, xDest, yDest, xSrc,
                               ySrc, AWidth, AHeight);
}

// ---- TGLNonVisualViewer ----------------------------------------------------------------------------

namespace {
const auto kPublishedNonVisual =
    TPublished<TGLNonVisualViewer>()
        .Object(u"Camera", &TGLNonVisualViewer::Camera, &TGLNonVisualViewer::SetCamera)
        .Int(u"Width", &TGLNonVisualViewer::Width, &TGLNonVisualViewer::SetWidth)
        .Int(u"Height", &TGLNonVisualViewer::Height, &TGLNonVisualViewer::SetHeight);
const auto kPublishedMemory =
    TPublished<TGLMemoryViewer>().Int(u"BufferCount", &TGLMemoryViewer::BufferCount, &TGLMemoryViewer::SetBufferCount);
}  // namespace

TGLNonVisualViewer::TGLNonVisualViewer(TComponent* AOwner) : TComponent(AOwner) {
  FBuffer = CreateObject<TGLStageBuffer>(this);
  // The buffer's events end in virtual methods, so a descendant reacts by overriding them. The
  // lambdas capture this, and the destructor frees the buffer that holds them.
  FBuffer->OnChange = [this](TObject*) { DoOnChange(); };
  FBuffer->OnStructuralChange = [this](TObject*) { DoBufferStructuralChange(); };
  FBuffer->OnPrepareGLContext = [this](TObject*) { DoBufferPrepareGLContext(); };
}

TGLNonVisualViewer::~TGLNonVisualViewer() { FreeObject(FBuffer); }

void TGLNonVisualViewer::Notification(TComponent* AComponent, TOperation Operation) {
  // A camera can be destroyed before the viewer; letting go of it here keeps the buffer from
  // holding a dangling pointer. SetCamera asked for this notification.
  if (Operation == opRemove && FBuffer && AComponent && AComponent == static_cast<TComponent*>(FBuffer->Camera()))
    SetCamera(nullptr);
  TComponent::Notification(AComponent, Operation);
}

void TGLNonVisualViewer::SetCamera(TGLCamera* Value) {
  if (TGLCamera* old = FBuffer->Camera()) old->RemoveFreeNotification(this);
  FBuffer->SetCamera(Value);
  if (Value) Value->FreeNotification(this);
}

void TGLNonVisualViewer::CopyToTexture(TGLTexture* aTexture) {
  ::CopyToTexture(FBuffer, aTexture, 0, 0, FWidth, FHeight, 0, 0, 0);
}

void TGLNonVisualViewer::CopyToTexture(TGLTexture* aTexture, Integer xSrc, Integer ySrc, Integer AWidth,
                                       Integer AHeight, Integer xDest, Integer yDest) {
  ::CopyToTexture(FBuffer, aTexture, xSrc, ySrc, AWidth, AHeight, xDest, yDest, 0);
}

void TGLNonVisualViewer::CopyToTextureMRT(TGLTexture* aTexture, Integer BufferIndex) {
  CopyToTextureMRT(aTexture, 0, 0, FWidth, FHeight, 0, 0, BufferIndex);
}

void TGLNonVisualViewer::CopyToTextureMRT(TGLTexture* aTexture, Integer xSrc, Integer ySrc, Integer AWidth,
                                          Integer AHeight, Integer xDest, Integer yDest, Integer BufferIndex) {
  TGLContext* ctx = FBuffer->RenderingContext();
  if (!ctx) return;
  ctx->Activate();
  struct Deactivate {
    TGLContext* c;
    ~Deactivate() { c->Deactivate(); }
  } deactivate{ctx};
  TGLExtensionsAndEntryPoints* gl = ctx->GL();
  TGLStateCache* st = ctx->GLStates();
  const TGLTextureTarget nativeTarget = aTexture->Image()->NativeTextureTarget();
  Cardinal target = DecodeTextureTarget(nativeTarget);
  TGLTextureHandle* h = aTexture->TextureHandle();
  // Index 0 stands both for the first face and for no cube-map pass running, so that case takes
  // the same branches as a plain texture.
  const bool cubeFace = nativeTarget == ttTextureCube && FCubeMapRotIdx != 0;
  Cardinal name;
  bool upload;
  // Float textures are copied inside GL, because the byte upload below would reduce their values
  // to 8 bits.
  if (aTexture->IsFloatType()) {
    name = aTexture->Handle();
    upload = false;
  } else if (cubeFace) {
    name = aTexture->Handle();
    upload = true;
  } else if (h && h->Handle() != 0) {
    name = aTexture->Handle();
    upload = false;
  } else {
    // No name yet: one is made and the pixels are uploaded whole.
    name = h ? h->AllocateHandle() : aTexture->Handle();
    upload = true;
  }
  static const GLenum buffers[4] = {GL_FRONT_LEFT, GL_AUX0, GL_AUX1, GL_AUX2};
  // An index out of range is pulled to the nearest end: 7 reads GL_AUX2 and -1 reads
  // GL_FRONT_LEFT.
  gl->ReadBuffer(buffers[std::clamp(BufferIndex, 0, 3)]);
  st->SetActiveTexture(0);
  st->SetTextureBinding(0, nativeTarget, name);
  if (nativeTarget == ttTextureCube) target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + FCubeMapRotIdx;
  if (!upload) {
    gl->CopyTexSubImage2D(target, 0, xDest, yDest, xSrc, ySrc, AWidth, AHeight);
  } else {
    std::vector<Byte> pixels(size_t(AWidth) * AHeight * 4);
    gl->ReadPixels(0, 0, AWidth, AHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const bool mipmaps = aTexture->MinFilter() >= miNearestMipmapNearest;
    // The SGIS parameter must be set before TexImage2D, since it builds the levels as level 0
    // arrives; GenerateMipmap must come after, since it works from the uploaded level.
    const bool sgis = mipmaps && gl->SGIS_generate_mipmap && target == GL_TEXTURE_2D;
    if (sgis) gl->TexParameteri(target, GL_GENERATE_MIPMAP_SGIS, 1);
    gl->TexImage2D(target, 0, GLint(aTexture->OpenGLTextureFormat()), AWidth, AHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixels.data());
    if (mipmaps && !sgis) gl->GenerateMipmap(target);
  }
  gl->ClearError();
}

void TGLNonVisualViewer::RenderCubeMapTextures(TGLTexture* cubeMapTexture, Single zNear, Single zFar) {
  glassert::Check(FWidth == FHeight, u"Memory Viewer must render to a square!", Unit, __LINE__);
  TGLCamera* cam = Camera();
  glassert::Check(cam != nullptr, u"Camera not specified", Unit, __LINE__);
  glassert::Check(cubeMapTexture != nullptr, u"Texture not specified", Unit, __LINE__);
  if (zFar <= 0) zFar = cam->DepthOfView();
  // Derived from zFar, so zFar must have its default by now: with zFar = 1000 the near plane lies
  // at 1.
  if (zNear <= 0) zNear = zFar * 0.001f;
  FCubeMapZFar = zFar;
  FCubeMapZNear = zNear;
  FCubeMapTranslation = Vec3fNegated(Vec3fFromVec4f(cam->AbsolutePosition()));
  TNotifyEvent saved = cam->DeferredApply;
  // While the faces are drawn, this hook sets the matrices in place of the camera's previous one,
  // which is put back on both ways out.
  cam->DeferredApply = [this](TObject*) { SetupCubeMapCamera(); };
  try {
    // The counter is a member because SetupCubeMapCamera and CopyToTextureMRT read it to find the
    // current face. It goes back to 0 afterwards.
    for (FCubeMapRotIdx = 0; FCubeMapRotIdx < 6; ++FCubeMapRotIdx) {
      Render(nullptr);
      ::CopyToTexture(FBuffer, cubeMapTexture, 0, 0, FWidth, FHeight, 0, 0,
                      GL_TEXTURE_CUBE_MAP_POSITIVE_X + FCubeMapRotIdx);
    }
  } catch (...) {
    cam->DeferredApply = saved;
    FCubeMapRotIdx = 0;
    throw;
  }
  cam->DeferredApply = saved;
  FCubeMapRotIdx = 0;
}

// Each matrix turns its face's axis to -Z, GL's viewing direction, in the order +X, -X, +Y, -Y,
// +Z, -Z. For face 0 the world vector (1, 0, 0) picks the first row, (0, 0, -1). World up becomes
// (0, -1, 0) there, because cube-map faces are stored upside down compared with ordinary GL
// pictures.
void TGLNonVisualViewer::SetupCubeMapCamera() {
  // The view from the camera's place along each face's axis.
  static const TMatrix4f rotations[6] = {
      {{0, 0, -1, 0}, {0, -1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}},
      {{0, 0, 1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}},
      {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}},
      {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}},
      {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}},
      {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
  };
  TGLTransformation* t = CurrentGLContext()->PipelineTransformation();
  // A 90 degree view with aspect 1 covers exactly one cube face, so the six pictures meet at their
  // edges.
  t->SetProjectionMatrix(Mat4fPerspective(90, 1, FCubeMapZNear, FCubeMapZFar));
  // Row vectors: the camera's place is taken away first, then the face turns.
  t->SetViewMatrix(Mat4fMultiply(Mat4fFromTranslation(FCubeMapTranslation), rotations[FCubeMapRotIdx]));
}

void TGLNonVisualViewer::SetWidth(Integer Value) {
  // Zero and negative sizes become 1. Setting the same value again also drops the context, as
  // nothing is compared.
  FWidth = Value < 1 ? 1 : Value;
  DoBufferStructuralChange();
}

void TGLNonVisualViewer::SetHeight(Integer Value) {
  FHeight = Value < 1 ? 1 : Value;
  DoBufferStructuralChange();
}

// ---- TGLMemoryViewer ---------------------------------------------------------------------------------

TGLMemoryViewer::TGLMemoryViewer(TComponent* AOwner) : TGLNonVisualViewer(AOwner) {}

void TGLMemoryViewer::InstantiateRenderingContext() {
  // An existing context is kept as it is, which is why the size and buffer count setters destroy
  // it first.
  if (FBuffer->RenderingContext()) return;
  FBuffer->SetViewPort(0, 0, FWidth, FHeight);
  FBuffer->CreateRC(nullptr, true, FBufferCount);
}

void TGLMemoryViewer::Render(TGLBaseSceneObject* baseObject) {
  InstantiateRenderingContext();
  FBuffer->Render(baseObject);
}

void TGLMemoryViewer::SetBufferCount(Integer Value) {
  // The limit of 4 matches the four read buffers CopyToTextureMRT can choose from; 0 becomes 1 and
  // 9 becomes 4.
  FBufferCount = std::clamp(Value, 1, 4);
  DoBufferStructuralChange();
}
