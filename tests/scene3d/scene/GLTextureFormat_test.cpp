/*
 * Checks the tables that tie the internal texture formats and targets to their OpenGL values, and
 * the questions asked of them. The table tests need no context: they walk rows of expected values,
 * go from format to enum and back, and expect EAssertionFailed for values that have no entry. The
 * last test runs on the fake context, because availability is answered from the extension and
 * version flags of the current entry points.
 */
#include <gtest/gtest.h>

#include "scene3d/scene/GLTextureFormat.h"
#include "tests/scene3d/foundation/FakeGL.h"

namespace {

// For the S3TC and 3DC formats the size is that of a 4 x 4 block, not of one texel: 8 bytes for
// DXT1, 16 for DXT5. The others are per texel, such as two 32-bit channels making 8 for tfRG32UI.
TEST(TextureFormatTest, TexelSizes) {
  struct Case {
    TGLInternalFormat format;
    Integer bytes;
  } cases[] = {{tfRGBA8, 4},          {tfRGB8, 3},
               {tfRGB5, 2},           {tfRGBA4, 2},
               {tfLUMINANCE8_ALPHA8, 2}, {tfINTENSITY8, 1},
               {tfRGBA_FLOAT16, 8},   {tfRGBA_FLOAT32, 16},
               {tfCOMPRESSED_RGB_S3TC_DXT1, 8}, {tfCOMPRESSED_RGBA_S3TC_DXT5, 16},
               {tfR3_G3_B2, 1},       {tfCOMPRESSED_LUMINANCE_ALPHA_3DC, 16},
               {tfRG32UI, 8},         {tfLUMINANCE_ALPHA16I, 4},
               {tfRGB10_A2, 4},       {tfRGBA16_SNORM, 8}};
  for (const Case& c : cases) EXPECT_EQ(TexelSizeOfInternalFormat(c.format), c.bytes) << int(c.format);
}

TEST(TextureFormatTest, TableRowsAndLookups) {
  struct Case {
    TGLInternalFormat format;
    Cardinal glEnum;
  } cases[] = {{tfALPHA8, 0x803C},       {tfLUMINANCE8, 0x8040}, {tfLUMINANCE8_ALPHA8, 0x8045},
               {tfINTENSITY8, 0x804B},   {tfRGB5, 0x8050},       {tfRGB8, 0x8051},
               {tfRGBA4, 0x8056},        {tfRGBA8, 0x8058},      {tfCOMPRESSED_RGB_S3TC_DXT1, 0x83F0},
               {tfRGBA_FLOAT32, 0x8814}, {tfRGBA_FLOAT16, 0x881A}, {tfDEPTH24_STENCIL8, 0x88F0},
               {tfR32F, 0x822E},         {tfRGBA16_SNORM, 0x8F9B}, {tfR16G16B16, 0x8054},
               {tfR16G16B16A16, 0x805B}};
  for (const Case& c : cases) {
    EXPECT_EQ(GLInternalFormatOf(c.format), c.glEnum) << int(c.format);
    EXPECT_EQ(InternalFormatFromGL(c.glEnum), c.format) << int(c.format);
  }
  // GL_RGBA is an unsized format and has no row, so the reverse lookup raises instead of falling
  // back to a default.
  EXPECT_THROW(InternalFormatFromGL(GL_RGBA), EAssertionFailed);
  Cardinal format = 0, type = 0;
  ClientFormatAndTypeOf(tfRGB5_A1, format, type);
  EXPECT_EQ(format, Cardinal(GL_RGBA));
  EXPECT_EQ(type, Cardinal(GL_UNSIGNED_SHORT_5_5_5_1));
  // This format counts as depth and as float at once; the two questions do not exclude each other.
  EXPECT_TRUE(InternalFormatIsDepth(tfDEPTH32F_STENCIL8));
  EXPECT_TRUE(InternalFormatIsFloat(tfDEPTH32F_STENCIL8));
  EXPECT_FALSE(InternalFormatIsFloat(tfRGBA8));
  EXPECT_TRUE(InternalFormatIsCompressed(tfCOMPRESSED_SIGNED_RG_RGTC2));
  EXPECT_FALSE(InternalFormatIsCompressed(tfRGBA8));
  EXPECT_EQ(DefaultInternalFormat, tfRGBA8);
  EXPECT_EQ(DefaultTextureCompression, tcNone);
}

TEST(TextureFormatTest, GenericCompressedFormats) {
  EXPECT_EQ(GenericCompressedFormatOf(tfRGB5), Cardinal(GL_COMPRESSED_RGB));
  EXPECT_EQ(GenericCompressedFormatOf(tfRGBA8), Cardinal(GL_COMPRESSED_RGBA));
  EXPECT_EQ(GenericCompressedFormatOf(tfINTENSITY8), Cardinal(GL_COMPRESSED_INTENSITY));
  // An alpha-only format has no generic compressed counterpart here, and that raises rather than
  // returning zero.
  EXPECT_THROW(GenericCompressedFormatOf(tfALPHA4), EAssertionFailed);
}

TEST(TextureFormatTest, TargetsTranslateBothWays) {
  for (int t = ttTexture1D; t < TextureTargetCount; ++t) {
    // The buffer target would break the round trip, since EncodeTextureTarget refuses
    // GL_TEXTURE_BUFFER, as checked below. The loop starts at ttTexture1D because ttNoShape has no
    // enum either.
    if (t == ttTextureBuffer) continue;
    EXPECT_EQ(EncodeTextureTarget(DecodeTextureTarget(TGLTextureTarget(t))), TGLTextureTarget(t));
  }
  EXPECT_EQ(DecodeTextureTarget(ttTextureCube), Cardinal(GL_TEXTURE_CUBE_MAP));
  EXPECT_THROW(DecodeTextureTarget(ttNoShape), EAssertionFailed);
  EXPECT_THROW(EncodeTextureTarget(GL_TEXTURE_BUFFER), EAssertionFailed);
  // A single cube face is no texture target of its own, although IsGLTargetSupported does accept
  // face enums.
  EXPECT_THROW(EncodeTextureTarget(GL_TEXTURE_CUBE_MAP_POSITIVE_X), EAssertionFailed);
  EXPECT_TRUE(TargetAllowsMipmaps(GL_TEXTURE_2D));
  EXPECT_FALSE(TargetAllowsMipmaps(GL_TEXTURE_RECTANGLE));
}

class TextureSupportTest : public fakegl::FakeGLTest {};

TEST_F(TextureSupportTest, AnswersFromTheContextFlags) {
  // A context that reports OpenGL 1.1 only.
  EXPECT_TRUE(IsInternalFormatAvailable(tfRGBA8));
  EXPECT_FALSE(IsInternalFormatAvailable(tfRGBA_FLOAT16));
  EXPECT_FALSE(IsInternalFormatAvailable(tfRGBA8_SNORM));
  EXPECT_TRUE(IsGLTargetSupported(GL_TEXTURE_2D));
  EXPECT_FALSE(IsGLTargetSupported(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y));
  // The negative answers above must be taken before these flags are set. The three are set
  // together, so the answers below show their joint effect and not which flag each one reads.
  gl().ARB_texture_cube_map = true;
  gl().ATI_texture_float = true;
  gl().VERSION_3_1 = true;
  EXPECT_TRUE(IsGLTargetSupported(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y));
  EXPECT_TRUE(IsTextureTargetSupported(ttTextureCube));
  EXPECT_TRUE(IsInternalFormatAvailable(tfLUMINANCE_ALPHA_FLOAT16));
  EXPECT_TRUE(IsInternalFormatAvailable(tfRGBA8_SNORM));
  // An enum that is no target raises; false is kept for real targets the context lacks.
  EXPECT_THROW(IsGLTargetSupported(GL_RGBA), EAssertionFailed);
}

}  // namespace
