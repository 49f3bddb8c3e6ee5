// Rendering through EGL on the software rasteriser, headless: no display,
// no GPU. Each test makes its own context.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"

// EGL's context handle shares its name with the context exception class.
#define EGLContext TEGLHandle
#include <EGL/egl.h>
#undef EGLContext

namespace {

class EGLContextTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
  }
  std::unique_ptr<TGLEGLContext> Make(Integer w = 64, Integer h = 64, TGLRCOptions options = {rcoDoubleBuffered}) {
    auto c = std::make_unique<TGLEGLContext>();
    c->SetOptions(options);
    c->SetColorBits(24);
    c->SetDepthBits(24);
    c->SetOutputSize(w, h);
    return c;
  }
};

struct Rgba {
  int r, g, b, a;
};
Rgba At(const TGLFrame& f, int x, int y) {
  const Byte* p = f.PixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}

TEST_F(EGLContextTest, CreatesAnExact8888CompatibilityContext) {
  auto c = Make();
  c->SetAcceleration(chaHardware);
  c->CreateContext(nullptr);
  ASSERT_TRUE(c->IsValid());
  EXPECT_EQ(c->RedBits(), 8);
  EXPECT_EQ(c->GreenBits(), 8);
  EXPECT_EQ(c->BlueBits(), 8);
  EXPECT_EQ(c->AlphaBitsChosen(), 8);
  EXPECT_GE(c->DepthBitsChosen(), 24);
  EXPECT_EQ(c->Acceleration(), chaSoftware);  // the rasteriser is software
  c->Activate();
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  EXPECT_TRUE(gl->VERSION_2_1);
  if (gl->VERSION_3_2) {
    GLint mask = 0;
    gl->GetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_TRUE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);
  }
  EXPECT_FALSE(c->GLStates()->ForwardContext());
  EXPECT_TRUE(c->PipelineTransformation()->LoadMatricesEnabled());
  c->Deactivate();
}

// The driver answers a lookup for any name; what it does not offer stays
// the stub.
TEST_F(EGLContextTest, EntryPointsComeOnlyFromWhatTheContextReports) {
  auto c = Make();
  c->CreateContext(nullptr);
  c->Activate();
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  EXPECT_NE(reinterpret_cast<void*>(eglGetProcAddress("glGenPathsNV")), nullptr);
  EXPECT_FALSE(gl->NV_path_rendering);
  EXPECT_THROW(gl->GenPathsNV(1), EAbort);
  GLuint buffer = 0;
  gl->GenBuffers(1, &buffer);
  EXPECT_NE(buffer, 0u);
  gl->DeleteBuffers(1, &buffer);
  c->Deactivate();
}

TEST_F(EGLContextTest, DrawsALitTriangleStripFromADisplayList) {
  auto c = Make();
  c->CreateContext(nullptr);
  TGLFrame frame;
  c->OnFramePresented = [&](const TGLFrame& f) { frame = f; };
  c->Activate();
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLStateCache* cache = c->GLStates();
  cache->SetViewPort({0, 0, 64, 64});
  cache->SetColorClearValue({0, 0, 0.5f, 1});
  gl->Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  c->PipelineTransformation()->IdentityAll();

  TGLListHandle list;
  ASSERT_NE(list.AllocateHandle(), 0u);
  list.NewList(GL_COMPILE);
  cache->Enable(stLighting);
  cache->SetLightEnabling(0, true);
  cache->SetGLMaterialColors(cmFront, {0, 0, 0, 1}, {0.2f, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, 0);
  cache->SetGLMaterialColors(cmBack, {0, 0, 0, 1}, {0.2f, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, 0);
  // Left half faces the light; the top right quarter faces away from it.
  gl->Begin_(GL_TRIANGLE_STRIP);
  gl->Normal3f(0, 0, 1);
  gl->Vertex2f(-1, -1);
  gl->Vertex2f(0, -1);
  gl->Vertex2f(-1, 1);
  gl->Vertex2f(0, 1);
  gl->End_();
  gl->Begin_(GL_TRIANGLE_STRIP);
  gl->Normal3f(0, 0, -1);
  gl->Vertex2f(0, 0);
  gl->Vertex2f(1, 0);
  gl->Vertex2f(0, 1);
  gl->Vertex2f(1, 1);
  gl->End_();
  list.EndList();
  EXPECT_TRUE(cache->ListStates(list.Handle()).Contains(sttEnable));
  EXPECT_TRUE(cache->ListStates(list.Handle()).Contains(sttLighting));
  list.CallList();
  // The list's state changes were undone after it ran, as the cache assumes.
  EXPECT_EQ(gl->IsEnabled(GL_LIGHTING), GL_FALSE);
  EXPECT_FALSE(cache->States().Contains(stLighting));
  gl->CheckError();
  c->SwapBuffers();
  c->Deactivate();

  ASSERT_EQ(frame.Width, 64);
  ASSERT_EQ(frame.Height, 64);
  Rgba lit = At(frame, 16, 32), away = At(frame, 48, 16), clear = At(frame, 48, 48);
  EXPECT_GE(lit.r, 250);
  EXPECT_EQ(lit.g, 0);
  EXPECT_EQ(lit.b, 0);
  EXPECT_GE(away.r, 5);  // ambient light only
  EXPECT_LE(away.r, 20);
  EXPECT_EQ(away.b, 0);
  EXPECT_EQ(clear.r, 0);
  EXPECT_NEAR(clear.b, 128, 1);
  EXPECT_EQ(clear.a, 255);
}

TEST_F(EGLContextTest, SharedContextsShareDisplayLists) {
  auto a = Make(8, 8);
  a->CreateContext(nullptr);
  auto b = Make(8, 8);
  b->ShareLists(a.get());
  b->CreateContext(nullptr);
  ASSERT_EQ(a->SharedContexts().size(), 2u);

  TGLListHandle list;
  a->Activate();
  Cardinal name = list.AllocateHandle();
  list.NewList(GL_COMPILE);
  CurrentGL()->ClearColor(1, 0, 0, 1);
  list.EndList();
  a->Deactivate();

  TGLFrame frame;
  b->OnFramePresented = [&](const TGLFrame& f) { frame = f; };
  b->Activate();
  EXPECT_EQ(list.AllocateHandle(), name);
  list.CallList();
  CurrentGL()->Clear(GL_COLOR_BUFFER_BIT);
  b->SwapBuffers();
  b->Deactivate();
  EXPECT_EQ(At(frame, 4, 4).r, 255);
}

// Two contexts that both exist share once the later one is made again with
// its partner, which it may while it holds no names of its own; one that
// holds names stays apart.
TEST_F(EGLContextTest, ExistingContextsShareWhileTheyHoldNoNames) {
  auto a = Make(8, 8);
  a->CreateContext(nullptr);
  auto b = Make(8, 8);
  b->CreateContext(nullptr);
  b->Activate();
  b->GLStates()->SetColorClearValue({0, 1, 0, 1});  // state set before sharing
  b->Deactivate();
  b->ShareLists(a.get());
  ASSERT_EQ(a->SharedContexts().size(), 2u);
  ASSERT_EQ(b->SharedContexts().size(), 2u);

  TGLListHandle list;
  a->Activate();
  const Cardinal name = list.AllocateHandle();
  list.NewList(GL_COMPILE);
  CurrentGL()->ClearColor(1, 0, 0, 1);
  list.EndList();
  a->Deactivate();
  TGLFrame frame;
  b->OnFramePresented = [&](const TGLFrame& f) { frame = f; };
  b->Activate();
  EXPECT_EQ(list.AllocateHandle(), name);
  list.CallList();
  CurrentGL()->Clear(GL_COLOR_BUFFER_BIT);
  b->SwapBuffers();
  // The state cache starts afresh with the new context: a clear colour set
  // now reaches it.
  b->GLStates()->SetColorClearValue({0, 1, 0, 1});
  CurrentGL()->Clear(GL_COLOR_BUFFER_BIT);
  TGLFrame green;
  b->ReadFrame(green);
  b->Deactivate();
  EXPECT_EQ(At(frame, 4, 4).r, 255);
  EXPECT_EQ(At(green, 4, 4).g, 255);
  EXPECT_EQ(At(green, 4, 4).r, 0);

  // A context that holds a name of its own is not made again.
  auto c = Make(8, 8);
  c->CreateContext(nullptr);
  TGLListHandle own;
  c->Activate();
  own.AllocateHandle();
  c->Deactivate();
  c->ShareLists(a.get());
  EXPECT_EQ(c->SharedContexts().size(), 1u);
  c->Activate();
  own.DestroyHandle();
  c->Deactivate();
}

// A context that waits to share with a partner outlives that partner: it is
// then made on its own.
TEST_F(EGLContextTest, AWaitingContextOutlivesItsPartner) {
  auto partner = Make(8, 8);
  partner->CreateContext(nullptr);
  auto waiting = Make(8, 8);
  waiting->ShareLists(partner.get());
  partner.reset();
  waiting->CreateContext(nullptr);
  ASSERT_TRUE(waiting->IsValid());
  EXPECT_EQ(waiting->SharedContexts().size(), 1u);
}

// The software renderer, when asked for, comes from Mesa's software device
// wherever the driver names one; other contexts stay on the process's
// display, and contexts of two displays do not share.
TEST_F(EGLContextTest, TheSoftwareRendererIsTakenFromTheSoftwareDevice) {
  auto soft = Make(8, 8);
  soft->SetAcceleration(chaSoftware);
  soft->CreateContext(nullptr);
  ASSERT_TRUE(soft->IsValid());
  EXPECT_EQ(soft->Acceleration(), chaSoftware);
  if (GLEGLSoftwareDisplay()) {
    EXPECT_EQ(soft->Display(), GLEGLSoftwareDisplay());
  }
  soft->Activate();
  const std::string renderer = reinterpret_cast<const char*>(CurrentGL()->GetString(GL_RENDERER));
  soft->Deactivate();
  EXPECT_TRUE(renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos)
      << renderer;

  auto plain = Make(8, 8);
  plain->CreateContext(nullptr);
  EXPECT_EQ(plain->Display(), GLEGLDisplay());
  if (soft->Display() != plain->Display()) {
    auto other = Make(8, 8);
    other->SetAcceleration(chaSoftware);
    other->ShareLists(plain.get());
    other->CreateContext(nullptr);
    EXPECT_EQ(other->SharedContexts().size(), 1u);
  }
}

// There are no overlay or underlay planes: a context asked for one is made
// on the main plane and says so.
TEST_F(EGLContextTest, AContextIsOnTheMainPlaneWhateverLayerWasAsked) {
  for (TGLContextLayer layer : {clUnderlay2, clUnderlay1, clMainPlane, clOverlay1, clOverlay2}) {
    SCOPED_TRACE(int(layer));
    auto c = Make(8, 8);
    c->SetLayer(layer);
    c->CreateContext(nullptr);
    ASSERT_TRUE(c->IsValid());
    EXPECT_EQ(c->Layer(), clMainPlane);
  }
}

TEST_F(EGLContextTest, WindowOutputFollowsItsSize) {
  auto c = Make(16, 16);
  c->CreateContext(nullptr);
  c->SetOutputSize(40, 20);
  TGLFrame frame;
  c->OnFramePresented = [&](const TGLFrame& f) { frame = f; };
  c->Activate();
  c->GLStates()->SetColorClearValue({0, 1, 0, 1});
  CurrentGL()->Clear(GL_COLOR_BUFFER_BIT);
  c->SwapBuffers();
  c->Deactivate();
  EXPECT_EQ(frame.Width, 40);
  EXPECT_EQ(frame.Height, 20);
  EXPECT_EQ(At(frame, 39, 19).g, 255);
}

TEST_F(EGLContextTest, AntiAliasingIsLoweredToWhatTheDriverOffers) {
  auto c = Make(8, 8);
  c->SetAntiAliasing(aa16x);
  c->CreateContext(nullptr);
  EXPECT_EQ(c->RedBits(), 8);  // colour depth is kept, samples are given up
  EXPECT_NE(c->AntiAliasing(), aa16x);
  c->Activate();
  GLint samples = -1;
  CurrentGL()->GetIntegerv(GL_SAMPLES, &samples);
  c->Deactivate();
  if (c->AntiAliasing() == aaNone)
    EXPECT_EQ(samples, 0);
  else
    EXPECT_GT(samples, 1);
}

TEST_F(EGLContextTest, MemoryContexts) {
  auto c = std::make_unique<TGLEGLContext>();
  EXPECT_THROW(c->CreateMemoryContext(nullptr, 32, 32, 5), EPBuffer);
  EXPECT_FALSE(c->IsValid());
  c->CreateMemoryContext(nullptr, 32, 16, 1);
  EXPECT_EQ(c->Width(), 32);
  EXPECT_EQ(c->Height(), 16);
  c->Activate();
  TGLFrame frame;
  c->ReadFrame(frame);
  c->Deactivate();
  EXPECT_EQ(frame.Pixels.size(), 32u * 16u * 4u);
}

// A memory context of up to four buffers draws into all of them at once.
TEST_F(EGLContextTest, MemoryContextsOfUpToFourBuffers) {
  auto ctx = Make(4, 4);
  ctx->CreateMemoryContext(nullptr, 4, 4, 4);
  ctx->Activate();
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  GLint buffers[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) gl->GetIntegerv(GL_DRAW_BUFFER0 + i, &buffers[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buffers[i], GLint(GL_COLOR_ATTACHMENT0 + i)) << i;
  // A clear reaches every buffer; the read-back comes from the first.
  gl->ClearColor(0, 1, 0, 1);
  gl->Clear(GL_COLOR_BUFFER_BIT);
  for (int i = 0; i < 4; ++i) {
    Byte px[4] = {0, 0, 0, 0};
    gl->ReadBuffer(GL_COLOR_ATTACHMENT0 + i);
    gl->ReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[1], 255) << i;
    EXPECT_EQ(px[0], 0) << i;
  }
  ctx->Deactivate();
  ctx->DestroyContext();
  auto five = Make(4, 4);
  EXPECT_THROW(five->CreateMemoryContext(nullptr, 4, 4, 5), EPBuffer);
  EXPECT_FALSE(five->IsValid());
}

// A buffer object made from data holds that data, and nothing stays bound.
TEST_F(EGLContextTest, BufferObjectsFromData) {
  auto ctx = Make(4, 4);
  ctx->CreateMemoryContext(nullptr, 4, 4, 1);
  ctx->Activate();
  const Byte data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  auto pbo = TGLBufferObjectHandle::CreateFromData<TGLUnpackPBOHandle>(data, 16, GL_STATIC_DRAW);
  EXPECT_NE(pbo->Handle(), 0u);
  EXPECT_EQ(pbo->BufferSize(), 16);
  EXPECT_EQ(ctx->GLStates()->PixelUnpackBufferBinding(), 0u);
  pbo->Bind();
  auto* mapped = static_cast<const Byte*>(pbo->MapBuffer(GL_READ_ONLY));
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::memcmp(mapped, data, 16), 0);
  EXPECT_TRUE(pbo->UnmapBuffer());
  pbo->UnBind();
  pbo.reset();
  ctx->Deactivate();
}

TEST(FinishTaskEvent, ManualResetStartingUnsignalled) {
  TFinishTaskEvent e;
  EXPECT_FALSE(e.Signaled());
  EXPECT_EQ(e.WaitFor(0), TFinishTaskEvent::wrTimeout);
  std::thread t([&e] { e.SetEvent(); });
  EXPECT_EQ(e.WaitFor(-1), TFinishTaskEvent::wrSignaled);
  t.join();
  EXPECT_EQ(e.WaitFor(0), TFinishTaskEvent::wrSignaled);  // stays set until reset
  e.ResetEvent();
  EXPECT_EQ(e.WaitFor(1), TFinishTaskEvent::wrTimeout);
}

// With the debug option the driver reports errors through the callback as
// they happen; a bad call must reach it and rendering go on.
TEST_F(EGLContextTest, DebugContextReportsErrorsThroughTheDriver) {
  auto c = Make(8, 8, {rcoDoubleBuffered, rcoDebug});
  c->CreateContext(nullptr);
  c->Activate();
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  if (gl->ARB_debug_output) {
    EXPECT_TRUE(gl->Debug());
    EXPECT_EQ(gl->IsEnabled(GL_DEBUG_OUTPUT_SYNCHRONOUS), GL_TRUE);
  } else {
    EXPECT_FALSE(gl->Debug());
  }
  gl->Enable(0xFFFF);  // an enum no driver knows
  gl->CheckError();
  EXPECT_EQ(gl->GetError(), GLenum(GL_NO_ERROR));
  c->Deactivate();
}

TEST(EGLContextClassTest, NewContextsAreEGLContexts) {
  std::unique_ptr<TGLContext> c(GLContextManager()->CreateContext());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(dynamic_cast<TGLEGLContext*>(c.get()), nullptr);
  EXPECT_EQ(c->Manager(), GLContextManager());
}

TEST(EGLContextAttribsTest, EachAttributeIsGivenOnce) {
  TEGLAttribList a = TGLEGLContext::BuildContextAttribs({rcoDebug}, true);
  std::vector<Integer> d = a.Data();
  ASSERT_EQ(d.size() % 2, 1u);
  for (size_t i = 0; i + 1 < d.size(); i += 2)
    for (size_t j = i + 2; j + 1 < d.size(); j += 2) EXPECT_NE(d[i], d[j]);
  EXPECT_EQ(a.Value(EGL_CONTEXT_OPENGL_PROFILE_MASK), EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT);
  EXPECT_EQ(a.Value(EGL_CONTEXT_OPENGL_DEBUG), EGL_TRUE);
  TEGLAttribList compat = TGLEGLContext::BuildContextAttribs({}, false);
  EXPECT_EQ(compat.Value(EGL_CONTEXT_OPENGL_PROFILE_MASK), EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT);
  EXPECT_FALSE(compat.Has(EGL_CONTEXT_OPENGL_DEBUG));
  EXPECT_EQ(d.back(), EGL_NONE);
}

TEST_F(EGLContextTest, ForwardContextGetsACoreProfileWithoutMatrixLoading) {
  auto c = Make(8, 8);
  c->GLStates()->SetForwardContext(true);
  c->CreateContext(nullptr);
  EXPECT_TRUE(c->GLStates()->ForwardContext());
  EXPECT_FALSE(c->PipelineTransformation()->LoadMatricesEnabled());
  c->Activate();
  GLint mask = 0;
  CurrentGL()->GetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
  EXPECT_TRUE(mask & GL_CONTEXT_CORE_PROFILE_BIT);
  c->Deactivate();
}

}  // namespace
