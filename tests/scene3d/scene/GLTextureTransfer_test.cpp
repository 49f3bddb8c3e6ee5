// Texture pixels through the real driver (the software rasteriser, headless):
// a texture's upload, reading a texture back into an image, and reading the
// frame buffer.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <memory>
#include <vector>

#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLGraphics.h"
#include "scene3d/scene/GLTexture.h"

namespace {

// Counts the 2-D image calls (bound or, with direct state access, by name)
// and passes them on to the driver.
using TTexImage2D = decltype(&::glTexImage2D);
TTexImage2D& DriverTexImage2D() {
  static TTexImage2D f = nullptr;
  return f;
}
PFNGLTEXTUREIMAGE2DEXTPROC& DriverTextureImage2D() {
  static PFNGLTEXTUREIMAGE2DEXTPROC f = nullptr;
  return f;
}
int& TexImage2DCalls() {
  static int n = 0;
  return n;
}
void GLAPIENTRY CountingTexImage2D(GLenum t, GLint l, GLint f, GLsizei w, GLsizei h, GLint b, GLenum cf, GLenum dt,
                                   const void* px) {
  ++TexImage2DCalls();
  DriverTexImage2D()(t, l, f, w, h, b, cf, dt, px);
}
void GLAPIENTRY CountingTextureImage2D(GLuint name, GLenum t, GLint l, GLint f, GLsizei w, GLsizei h, GLint b,
                                       GLenum cf, GLenum dt, const void* px) {
  ++TexImage2DCalls();
  DriverTextureImage2D()(name, t, l, f, w, h, b, cf, dt, px);
}

class TextureTransferTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
    ctx = std::make_unique<TGLEGLContext>();
    ctx->SetOptions({rcoDoubleBuffered});
    ctx->SetColorBits(24);
    ctx->SetDepthBits(24);
    ctx->SetOutputSize(32, 16);
    ctx->CreateContext(nullptr);
    ASSERT_TRUE(ctx->IsValid());
    ctx->Activate();
    gl = CurrentGL();
  }
  void TearDown() override {
    if (!ctx) return;
    ctx->Deactivate();
    ctx->DestroyContext();
    ctx.reset();
  }
  GLint LevelParameter(Cardinal name, GLint level, GLenum parameter) {
    ctx->GLStates()->SetTextureBinding(0, ttTexture2D, name);
    GLint v = -1;
    gl->GetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &v);
    return v;
  }
  std::unique_ptr<TGLEGLContext> ctx;
  TGLExtensionsAndEntryPoints* gl = nullptr;
};

// The preview mesh's texture: a 64 x 64 blank image with nearest filters is
// created by one image call without pixels, and later frames send nothing.
TEST_F(TextureTransferTest, ABlankTextureIsCreatedOnce) {
  DriverTexImage2D() = gl->TexImage2D;
  DriverTextureImage2D() = gl->TextureImage2D;
  gl->TexImage2D = CountingTexImage2D;
  gl->TextureImage2D = CountingTextureImage2D;
  TexImage2DCalls() = 0;
  {
    TGLTexture tex(nullptr);
    tex.SetImageClassName(u"TGLBlankImage");
    static_cast<TGLBlankImage*>(tex.Image())->SetWidth(64);
    static_cast<TGLBlankImage*>(tex.Image())->SetHeight(64);
    tex.SetMagFilter(maNearest);
    tex.SetMinFilter(miNearest);
    tex.SetCompression(tcNone);
    tex.SetDisabled(false);
    TRenderContextInfo rci;
    rci.GLStates = ctx->GLStates();
    rci.PipelineTransformation = ctx->PipelineTransformation();
    for (int frame = 0; frame < 3; ++frame) {
      tex.Apply(rci);
      tex.UnApply(rci);
    }
    EXPECT_EQ(TexImage2DCalls(), 1);
    EXPECT_TRUE(tex.UploadError().empty()) << ToUtf8(tex.UploadError());
    const Cardinal name = tex.TextureHandle()->Handle();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(LevelParameter(name, 0, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(LevelParameter(name, 0, GL_TEXTURE_HEIGHT), 64);
    EXPECT_EQ(LevelParameter(name, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    EXPECT_EQ(LevelParameter(name, 1, GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(gl->GetError(), GLenum(GL_NO_ERROR));
  }
  gl->TexImage2D = DriverTexImage2D();
  gl->TextureImage2D = DriverTextureImage2D();
}

// An image uploaded and read back is the same image: one level when only
// level 0 was sent (the driver's answer for the missing level 1 must not
// count as a level), the whole chain when mipmaps were made.
TEST_F(TextureTransferTest, ASmallRGBAImageReadsBackEqual) {
  TGLImage img;
  img.SetWidth(4);
  img.SetHeight(2);
  img.SetBlank(false);
  Byte* px = static_cast<Byte*>(img.Data());
  for (int i = 0; i < 32; ++i) px[i] = Byte(7 * i + 1);
  const std::vector<Byte> sent(px, px + 32);

  for (bool mipmaps : {false, true}) {
    TGLTextureHandle handle;
    handle.AllocateHandle();
    handle.SetTarget(ttTexture2D);
    ctx->GLStates()->SetTextureBinding(0, ttTexture2D, handle.Handle());
    Integer w = 0, h = 0, d = -1;
    TGLImage upload;
    upload.Assign(&img);
    upload.RegisterAsOpenGLTexture(&handle, mipmaps, GL_RGBA8, w, h, d);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(d, 0);
    handle.NotifyDataUpdated();

    TGLImage back;
    ASSERT_TRUE(back.AssignFromTexture(&handle, false, tfRGBA8)) << mipmaps;
    EXPECT_EQ(back.LevelCount(), mipmaps ? 3 : 1);
    EXPECT_EQ(back.Width(), 4);
    EXPECT_EQ(back.Height(), 2);
    EXPECT_FALSE(back.Blank());
    const Byte* got = static_cast<const Byte*>(back.Data());
    EXPECT_EQ(std::vector<Byte>(got, got + 32), sent) << mipmaps;
    if (mipmaps) {
      EXPECT_EQ(back.GetLevelWidth(2), 1);
    }
    EXPECT_EQ(gl->GetError(), GLenum(GL_NO_ERROR));
  }
}

// The frame buffer is read at the origin of the rectangle asked for.
TEST_F(TextureTransferTest, ReadPixelsReadsTheRectangleAskedFor) {
  gl->ClearColor(0, 0, 0, 1);
  gl->Clear(GL_COLOR_BUFFER_BIT);
  gl->Enable(GL_SCISSOR_TEST);
  gl->Scissor(8, 4, 8, 4);
  gl->ClearColor(1, 0, 0, 1);
  gl->Clear(GL_COLOR_BUFFER_BIT);
  gl->Disable(GL_SCISSOR_TEST);
  gl->Finish();

  TGLImage red;
  red.ReadPixels(TRect{8, 4, 16, 8});
  ASSERT_EQ(red.Width(), 8);
  ASSERT_EQ(red.Height(), 4);
  const TGLPixel32* p = static_cast<const TGLPixel32*>(red.Data());
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(p[i].r == 255 && p[i].g == 0 && p[i].b == 0) << i;

  TGLImage black;
  black.ReadPixels(TRect{0, 0, 8, 4});
  const TGLPixel32* q = static_cast<const TGLPixel32*>(black.Data());
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(q[i].r == 0 && q[i].g == 0 && q[i].b == 0) << i;
}

}  // namespace
