// Off-screen rendering on the software rasteriser: the memory viewer and the
// bitmap render give the same picture as a viewer's window; files, snapshots
// and the screen/world conversions of a drawn frame.
#include <gtest/gtest.h>

#include <cmath>

#include "classlib/FileSys.h"
#include "classlib/Forms.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/GLUtils.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLMemoryViewer.h"
#include "scene3d/scene/GLPlane.h"
#include "scene3d/scene/GLQuadricObject.h"
#include "scene3d/scene/GLScreenConversions.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageViewer.h"
#include "support/TestEnvironment.h"

namespace {

// TColor holds red in the low byte and blue in the third, so this value is pure blue.
constexpr TColor kBlue = 0xFF0000;

// A sphere in front of a tilted plane, seen by a camera on the Z axis.
class OffscreenTest : public ::testing::Test {
protected:
  // Without a display the skip leaves owner null, and TearDown relies on that. Otherwise
  // everything in the scene belongs to owner. The camera stands at z = 30 and the sphere's front
  // at z = 1.5, which gives the 28.5 that the distance test expects.
  void SetUp() override {
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
    owner = CreateObject<TComponent>(nullptr);
    scene = CreateObject<TGLStage>(owner);
    cam = CreateObject<TGLCamera>(owner);
    scene->Objects()->AddChild(cam);
    cam->Position()->SetPoint(0, 0, 30);
    cam->SetNearPlaneBias(1);
    sphere = CreateObject<TGLSphere>(owner);
    scene->Objects()->AddChild(sphere);
    sphere->SetRadius(1.5f);
    plane = CreateObject<TGLPlane>(owner);
    scene->Objects()->AddChild(plane);
    plane->SetWidth(3);
    plane->SetHeight(2);
    plane->Position()->SetPoint(0, 0, -3);
    plane->Turn(30);
  }
  // The form goes first, with the viewer it owns, while the camera and stage that the viewer draws
  // still exist. Waiting messages are then handled before the scene itself is freed.
  void TearDown() override {
    if (!owner) return;
    if (form) FreeObject(form);
    Application->ProcessMessages();
    FreeObject(owner);
  }
  // Shared by the window and the memory viewer, since their pictures can match only with the same
  // background and culling.
  void Setup(TGLStageBuffer* b) {
    b->SetBackgroundColor(kBlue);
    b->SetFaceCulling(false);
  }
  static TColor Px(TBitmap* b, int x, int y) { return b->Canvas()->Pixels(x, y); }
  // Gives the largest difference found in one colour channel over all pixels, so 0 means identical
  // pictures. The loops take their size from a, so b must be at least as large. Channels are
  // compared separately: 0x000010 against 0x000012 gives 2.
  static int Diff(TBitmap* a, TBitmap* b) {
    int worst = 0;
    for (int y = 0; y < a->Height(); ++y)
      for (int x = 0; x < a->Width(); ++x) {
        TColor p = Px(a, x, y), q = Px(b, x, y);
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int((p >> (8 * k)) & 255) - int((q >> (8 * k)) & 255)));
      }
    return worst;
  }
  TComponent* owner = nullptr;
  TGLStage* scene = nullptr;
  TGLCamera* cam = nullptr;
  TGLSphere* sphere = nullptr;
  TGLPlane* plane = nullptr;
  TForm* form = nullptr;
};

TEST_F(OffscreenTest, MemoryViewerAndBitmapMatchTheWindow) {
  Application->Initialize();
  form = CreateObject<TForm>(nullptr);
  form->SetBounds(40, 40, 200, 160);
  TGLStageViewer* viewer = CreateObject<TGLStageViewer>(form);
  viewer->SetBounds(0, 0, 80, 60);
  Setup(viewer->Buffer());
  viewer->SetParent(form);
  form->Show();
  Application->ProcessMessages();
  viewer->SetCamera(cam);
  // InvalidateRect marks the window as needing paint and UpdateWindow paints it at once, so the
  // snapshot below shows a frame drawn with the camera just set.
  InvalidateRect(viewer->Handle(), nullptr, false);
  UpdateWindow(viewer->Handle());
  TBitmap* window = viewer->CreateSnapShotBitmap();
  // An assertion that stops the test, because the pixel comparisons below depend on this size.
  ASSERT_EQ(window->Width(), 80);
  // Something other than background in the middle, background in the corner.
  EXPECT_NE(Px(window, 40, 30), kBlue);
  EXPECT_EQ(Px(window, 1, 1), kBlue);

  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  mv->SetWidth(80);
  mv->SetHeight(60);
  Setup(mv->Buffer());
  mv->SetCamera(cam);
  mv->Render();
  TBitmap* memory = CreateSnapShotBitmap(mv->Buffer());
  ASSERT_EQ(memory->Width(), 80);
  // A difference of one level per channel is accepted; anything larger means that the two paths
  // draw differently.
  EXPECT_LE(Diff(window, memory), 1);

  TBitmap* bmp = CreateObject<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(80, 60);
  int after = 0;
  viewer->AfterRender() = [&](TObject*) { ++after; };
  // The bitmap supplies the picture size. The viewer's AfterRender event fires once for this frame
  // too, as the counter shows.
  RenderToBitmap(viewer->Buffer(), bmp, 96);
  EXPECT_LE(Diff(window, bmp), 1);
  EXPECT_EQ(after, 1);
  // The viewer's own context is left as it was: the next frame is the same.
  InvalidateRect(viewer->Handle(), nullptr, false);
  UpdateWindow(viewer->Handle());
  TBitmap* again = viewer->CreateSnapShotBitmap();
  EXPECT_LE(Diff(window, again), 1);
  EXPECT_EQ(viewer->Buffer()->Width(), 80);
  // These bitmaps have no owner, so the test must free them itself.
  for (TBitmap* b : {window, memory, bmp, again}) FreeObject(b);
}

// A context its caller holds nested is current again afterwards with every
// activation it had, and the buffer counts as rendering while it draws.
TEST_F(OffscreenTest, ABitmapRenderGivesANestedContextBackWhole) {
  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  mv->SetWidth(16);
  mv->SetHeight(16);
  Setup(mv->Buffer());
  mv->SetCamera(cam);
  mv->Render();
  bool renderingSeen = false;
  // Reads the flag from inside the frame, because Rendering() is false again once RenderToBitmap
  // returns.
  mv->Buffer()->BeforeRender = [&](TObject*) { renderingSeen = mv->Buffer()->Rendering(); };
  TGLContext* own = mv->Buffer()->RenderingContext();
  ASSERT_TRUE(own);
  // Two activations give a count of 2. The bitmap render has to put this context aside and then
  // restore the context, its count and its table of GL functions; restoring one level alone would
  // make the second Deactivate below fail to balance.
  own->Activate();
  own->Activate();
  TBitmap* bmp = CreateObject<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(16, 16);
  RenderToBitmap(mv->Buffer(), bmp, 96);
  EXPECT_TRUE(renderingSeen);
  EXPECT_FALSE(mv->Buffer()->Rendering());
  EXPECT_EQ(CurrentGLContext(), own);
  EXPECT_EQ(own->ActivationCount(), 2);
  EXPECT_EQ(CurrentGL(), own->GL());
  own->Deactivate();
  // The second Deactivate matches the first Activate, and only then is no context current.
  own->Deactivate();
  EXPECT_EQ(CurrentGLContext(), nullptr);
  FreeObject(bmp);
}

TEST_F(OffscreenTest, FilesAreWrittenOnlyWhenAllowed) {
  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  mv->SetWidth(32);
  mv->SetHeight(24);
  Setup(mv->Buffer());
  mv->SetCamera(cam);
  mv->Render();
  const String dir = FromUtf8(kestrane_test::MakeTempDir());
  const String file = dir + u"/frame.bmp";
  String asked;
  int questions = 0;
  // Both questions go through global hooks, which lets the test answer without a dialog. The first
  // answer is a cancel, so the overwrite question must not be reached and the counter stays at 0.
  RenderToFileAskName = [&](String&) { return false; };  // cancelled
  RenderToFileConfirm = [&](const String& q) {
    asked = q;
    ++questions;
    return false;
  };
  RenderToFile(mv->Buffer(), u"");
  EXPECT_EQ(questions, 0);
  // The confirm hook still answers no, so the file can appear only if a new name is written
  // without asking.
  RenderToFile(mv->Buffer(), file);
  ASSERT_TRUE(FileExists(file));
  const Int64 size = SizeOfFile(file);
  // The pixels alone take 32 * 24 * 3 = 2304 bytes, and the bitmap's headers come on top.
  EXPECT_GT(size, 32 * 24 * 3);
  RenderToFile(mv->Buffer(), file, 64, 48);  // exists, answered No
  EXPECT_EQ(asked, u"Overwrite file " + file + u"?");
  EXPECT_EQ(SizeOfFile(file), size);
  // With a yes the larger frame replaces the file: 64 * 48 pixels need four times the space, so
  // the size must grow.
  RenderToFileConfirm = [](const String&) { return true; };
  RenderToFile(mv->Buffer(), file, 64, 48);
  EXPECT_GT(SizeOfFile(file), size);
  // The hook returns the chosen name through its reference parameter, and true lets the write go
  // on.
  RenderToFileAskName = [&](String& n) {
    n = dir + u"/asked.bmp";
    return true;
  };
  RenderToFile(mv->Buffer(), u"");
  EXPECT_TRUE(FileExists(dir + u"/asked.bmp"));
  // Raw floats: 16 bytes a pixel.
  SaveAsFloatToFile(mv->Buffer(), dir + u"/frame.raw");
  // The size is exactly 32 * 24 * 16 = 12288 bytes, so the raw file has no header.
  EXPECT_EQ(SizeOfFile(dir + u"/frame.raw"), 32 * 24 * 16);
  // The hooks outlive the test while their lambdas refer to its local variables, so they are reset
  // before those go.
  RenderToFileAskName = nullptr;
  RenderToFileConfirm = nullptr;
}

TEST_F(OffscreenTest, MemoryViewerLimitsAndContextLife) {
  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  EXPECT_EQ(mv->Width(), 256);
  EXPECT_EQ(mv->BufferCount(), 1);
  // The buffer count is held within 1 to 4: 7 becomes 4 and 0 becomes 1. A width of 0 likewise
  // becomes 1.
  mv->SetBufferCount(7);
  EXPECT_EQ(mv->BufferCount(), 4);
  mv->SetBufferCount(0);
  EXPECT_EQ(mv->BufferCount(), 1);
  mv->SetWidth(0);
  EXPECT_EQ(mv->Width(), 1);
  mv->SetWidth(16);
  mv->SetHeight(16);
  mv->SetCamera(cam);
  mv->Render();
  EXPECT_TRUE(mv->Buffer()->RCInstantiated());
  mv->SetHeight(20);  // a new size needs a new context
  EXPECT_FALSE(mv->Buffer()->RCInstantiated());
  // Rendering after the size change creates the context again, now with the new height.
  mv->Render();
  EXPECT_EQ(mv->Buffer()->Height(), 20);
  // The viewer must drop its reference when the camera is freed, or its next frame would use a
  // dead object. The fixture's own pointer is cleared by hand.
  FreeObject(cam);
  cam = nullptr;
  EXPECT_EQ(mv->Camera(), nullptr);
}

TEST_F(OffscreenTest, ScreenAndWorldConversionsOfADrawnFrame) {
  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  mv->SetWidth(64);
  mv->SetHeight(48);
  Setup(mv->Buffer());
  TGLStageBuffer* b = mv->Buffer();
  // Without a camera: neutral answers.
  EXPECT_TRUE(Vec3fEquals(OrthoScreenToWorld(b, 3, 4), TVector3f{0, 0, 0}));
  mv->SetCamera(cam);
  // No context yet: neutral answers too.
  EXPECT_TRUE(Vec3fEquals(WorldToScreen(b, TVector3f{1, 2, 3}), TVector3f{1, 2, 3}));
  EXPECT_EQ(GetPixelDepth(b, 1, 1), 0);
  mv->Render();
  // A round trip: a pixel with a depth halfway through the range goes to world space and must come
  // back to the same place. A mistake in just one of the two directions would show.
  const TVector3f w = ScreenToWorld(b, TVector3f{20, 30, 0.5f});
  const TVector3f back = WorldToScreen(b, w);
  EXPECT_NEAR(back.X, 20, 1e-2);
  EXPECT_NEAR(back.Y, 30, 1e-2);
  EXPECT_NEAR(back.Z, 0.5f, 1e-4);
  // Depth 0 lies on the near plane and depth 1 on the far plane, which is the near distance plus
  // the depth of view.
  EXPECT_NEAR(PixelDepthToDistance(b, 0), cam->NearPlane(), 1e-4);
  EXPECT_NEAR(PixelDepthToDistance(b, 1), cam->NearPlane() + cam->DepthOfView(), 1e-2);
  // Pixel (32, 24) is the middle of the 64 by 48 view, so its orthogonal world point is the camera
  // position itself.
  const TVector3f centre = OrthoScreenToWorld(b, 32, 24);
  EXPECT_TRUE(Vec3fEquals(centre, Vec3fFromVec4f(cam->AbsolutePosition())));
  TVector4f hit;
  EXPECT_FALSE(ScreenVectorIntersectWithPlaneXZ(b, {32, 24, 0, 1}, 0, hit));  // the ray runs along the plane
  // The same central ray runs from z = 30 along the axis and meets the plane z = 0 at the origin.
  EXPECT_TRUE(ScreenVectorIntersectWithPlaneXY(b, {32, 24, 0, 1}, 0, hit));
  EXPECT_NEAR(hit.X, 0, 1e-3);
  EXPECT_NEAR(hit.Z, 0, 1e-3);
  // The sphere's front is 28.5 away along the view axis; the background
  // is at the far plane.
  EXPECT_NEAR(PixelToDistance(b, 32, 24), 28.5, 0.1);
  // No object covers this corner, so the depth is still the cleared value and can be compared
  // exactly.
  EXPECT_EQ(GetPixelDepth(b, 1, 1), 1.0f);
  EXPECT_EQ(GetPixelColor(b, 1, 1), kBlue);
  EXPECT_NE(GetPixelColor(b, 32, 24), kBlue);
  // The same sphere point as the distance above, now in world space: 30 - 28.5 = 1.5. The
  // tolerance leaves room for the limited precision of the depth buffer.
  const TVector3f front = PixelRayToWorld(b, 32, 24);
  EXPECT_NEAR(front.Z, 1.5, 0.1);
  // The plane's screen rectangle brackets the picture's middle.
  const TRect r = plane->ScreenRect(b);
  EXPECT_LT(r.Left, 32);
  EXPECT_GT(r.Right, 32);
  // Top is the smaller value, so the rectangle counts its rows downwards.
  EXPECT_LT(r.Top, r.Bottom);
}

}  // namespace

// ---- Copies into textures ----------------------------------------------------------

#include "scene3d/scene/GLMaterial.h"
#include "scene3d/scene/GLTexture.h"

namespace {

// The centre pixel of a texture level as the driver holds it (0x00BBGGRR).
TColor TexelAt(TGLContext* ctx, TGLTexture* tex, GLenum target, GLenum bindTarget, Integer size) {
  // Makes the context current for the read and releases it at the end, so callers need not hold
  // it. The size must be the real width and height of the level, because GetTexImage writes the
  // whole level into px.
  ctx->Activate();
  std::vector<Byte> px(size_t(size) * size * 4);
  ctx->GL()->BindTexture(bindTarget, tex->TextureHandle()->Handle());
  ctx->GL()->GetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // Row size / 2, column size / 2, four bytes a pixel: for size 32 that is (16 * 32 + 16) * 4 =
  // 2112.
  const Byte* p = &px[(size_t(size / 2) * size + size / 2) * 4];
  // The bind above bypassed the state cache. Its records for unit 0 are cleared, or a later bind
  // of the texture it still remembers could be skipped. Both kinds are cleared because bindTarget
  // may be either.
  ctx->GLStates()->ClearTextureBinding(0, ttTexture2D);
  ctx->GLStates()->ClearTextureBinding(0, ttTextureCube);
  ctx->Deactivate();
  return TColor(p[0] | (p[1] << 8) | (p[2] << 16));
}

// Adds an unlit ball, so its pixels have exactly the given diffuse colour and can be compared
// without a tolerance.
TGLSphere* Ball(TComponent* owner, TGLStage* scene, Single x, Single z, Single radius, Single r, Single g, Single b) {
  TGLSphere* s = CreateObject<TGLSphere>(owner);
  scene->Objects()->AddChild(s);
  s->SetRadius(radius);
  s->Position()->SetPoint(x, 0, z);
  auto* m = static_cast<TGLMaterial*>(s->Material());
  m->FrontProperties()->Diffuse()->SetColor(r, g, b);
  m->SetMaterialOptions({moNoLighting});
  return s;
}

TEST_F(OffscreenTest, CopiesTurnTheTextureIntoABlankImageOfTheFrame) {
  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  mv->SetWidth(32);
  mv->SetHeight(32);
  Setup(mv->Buffer());
  // The larger sphere surely covers the centre pixel, the one that TexelAt reads.
  sphere->SetRadius(3);
  auto* m = static_cast<TGLMaterial*>(sphere->Material());
  m->FrontProperties()->Diffuse()->SetColor(1, 0, 0);
  m->SetMaterialOptions({moNoLighting});
  mv->SetCamera(cam);
  mv->Render();
  TGLMaterial* holder = CreateObject<TGLMaterial>(nullptr);
  TGLTexture* tex = holder->Texture();
  // Starts with another image class, so that finding a TGLBlankImage afterwards proves that the
  // copy replaced it.
  tex->SetImageClassName(u"TGLPersistentImage");
  mv->CopyToTexture(tex);
  auto* blank = dynamic_cast<TGLBlankImage*>(tex->Image());
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->Width(), 32);
  EXPECT_EQ(blank->Height(), 32);
  EXPECT_EQ(TexelAt(mv->Buffer()->RenderingContext(), tex, GL_TEXTURE_2D, GL_TEXTURE_2D, 32), TColor(0x0000FF));
  // The first copy from a colour buffer uploads the pixels whole.
  TGLMaterial* holder2 = CreateObject<TGLMaterial>(nullptr);
  TGLTexture* tex2 = holder2->Texture();
  tex2->SetImageClassName(u"TGLBlankImage");
  // The blank image gets the size of the frame before its first copy, since TexelAt reads back a
  // 32 by 32 level.
  static_cast<TGLBlankImage*>(tex2->Image())->SetWidth(32);
  static_cast<TGLBlankImage*>(tex2->Image())->SetHeight(32);
  tex2->SetMinFilter(miLinear);
  mv->CopyToTextureMRT(tex2, 0);
  EXPECT_EQ(TexelAt(mv->Buffer()->RenderingContext(), tex2, GL_TEXTURE_2D, GL_TEXTURE_2D, 32), TColor(0x0000FF));
  // A new colour tells the second copy from the first: green can be there only if the existing
  // texture was overwritten.
  m->FrontProperties()->Diffuse()->SetColor(0, 1, 0);
  mv->Render();
  mv->CopyToTextureMRT(tex2, 0);  // now with a name: copied in place
  EXPECT_EQ(TexelAt(mv->Buffer()->RenderingContext(), tex2, GL_TEXTURE_2D, GL_TEXTURE_2D, 32), TColor(0x00FF00));
  // Deleting textures needs a current context, so it is activated around the release of the two
  // materials that own them.
  mv->Buffer()->RenderingContext()->Activate();
  FreeObject(holder);
  FreeObject(holder2);
  mv->Buffer()->RenderingContext()->Deactivate();
}

TEST_F(OffscreenTest, CubeMapFacesLookAlongTheAxes) {
  // The fixture's sphere would enclose the camera at the origin and hide the balls, so both of its
  // objects go before the camera moves.
  FreeObject(sphere);
  FreeObject(plane);
  cam->Position()->SetPoint(0, 0, 0);
  Ball(owner, scene, 10, 0, 2, 1, 0, 0);   // +X red
  Ball(owner, scene, 0, -10, 2, 0, 1, 0);  // -Z green
  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  // The requirements are then broken one at a time: first a view that is not square, next a
  // missing camera, last a null texture. Each is put right before the next call, so the failure
  // has a single cause.
  mv->SetWidth(32);
  mv->SetHeight(16);
  Setup(mv->Buffer());
  TGLMaterial* holder = CreateObject<TGLMaterial>(nullptr);
  TGLTexture* cube = holder->Texture();
  EXPECT_THROW(mv->RenderCubeMapTextures(cube), EAssertionFailed);  // not square
  mv->SetHeight(32);
  EXPECT_THROW(mv->RenderCubeMapTextures(cube), EAssertionFailed);  // no camera
  mv->SetCamera(cam);
  EXPECT_THROW(mv->RenderCubeMapTextures(nullptr), EAssertionFailed);
  mv->RenderCubeMapTextures(cube, 0.1f, 100);
  // The hook that steers the camera during the six views must be gone, or later ordinary frames
  // would still use it.
  EXPECT_FALSE(bool(cam->DeferredApply));
  auto* blank = dynamic_cast<TGLBlankImage*>(cube->Image());
  ASSERT_NE(blank, nullptr);
  EXPECT_TRUE(blank->CubeMap());
  TGLContext* ctx = mv->Buffer()->RenderingContext();
  // OpenGL numbers the faces +X, -X, +Y, -Y, +Z, -Z, so the red ball belongs at index 0 and the
  // green one at index 5. The other four faces show the background.
  const TColor expected[6] = {0x0000FF, kBlue, kBlue, kBlue, kBlue, 0x00FF00};
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(TexelAt(ctx, cube, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, GL_TEXTURE_CUBE_MAP, 32), expected[face])
        << face;
  ctx->Activate();
  FreeObject(holder);
  ctx->Deactivate();
}

}  // namespace
