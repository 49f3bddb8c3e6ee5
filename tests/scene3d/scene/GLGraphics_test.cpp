/*
 * Checks the image class in two halves. The first works in client memory alone: pixels are written
 * through Data(), one operation runs, and the result is read back byte by byte. The second half
 * runs on a recording GL, where replaced entry points note the target, level, size and first byte
 * of each upload, so that a whole upload can be compared as a short list. Those lists are static
 * and shared, so they must be emptied before the call a test wants to look at.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLGraphics.h"
#include "tests/scene3d/foundation/FakeGL.h"

namespace {

std::unique_ptr<TGLImage> RGBAImage(Integer w, Integer h) {
  auto img = std::make_unique<TGLImage>();
  img->SetWidth(w);
  img->SetHeight(h);
  // The buffer comes into being only here, after the size is known; until then Data() is null.
  img->SetBlank(false);
  return img;
}

// The cast takes four bytes for each pixel, so it fits images in a byte format with four
// components and no others.
TGLPixel32* Pixels(TGLImage& img) { return static_cast<TGLPixel32*>(img.Data()); }

std::unique_ptr<TBitmap> Bitmap(TPixelFormat pf, Integer w, Integer h) {
  std::unique_ptr<TBitmap> b(CreateObject<TBitmap>());
  b->SetPixelFormat(pf);
  b->SetSize(w, h);
  for (Integer y = 0; y < h; ++y) {
    Byte* row = static_cast<Byte*>(b->ScanLine(y));
    for (Integer x = 0; x < w; ++x) {
      // Blue tells the row and green the column, so a later check can see where a pixel came from:
      // column 1 of row 0 is blue 10, green 1, red 200.
      row[4 * x + 0] = Byte(10 + y);  // blue
      row[4 * x + 1] = Byte(x);       // green
      row[4 * x + 2] = 200;           // red
      row[4 * x + 3] = 255;
    }
  }
  return b;
}

TEST(ImageBufferTest, SizesBlankStateAndLayout) {
  TGLImage img;
  EXPECT_TRUE(img.IsEmpty());
  EXPECT_FALSE(img.Blank());
  EXPECT_EQ(img.Data(), nullptr);
  EXPECT_EQ(img.DataSize(), 0u);

  img.SetWidth(64);
  img.SetHeight(64);
  EXPECT_TRUE(img.Blank());
  // 64 x 64 x 4 = 16384. The size follows from the dimensions and the format alone, so it is known
  // while there is still no buffer.
  EXPECT_EQ(img.DataSize(), 16384u);
  EXPECT_EQ(img.Data(), nullptr);
  img.SetBlank(false);
  EXPECT_NE(img.Data(), nullptr);
  EXPECT_THROW(img.SetWidth(-1), EAssertionFailed);

  // Each level halves the width, from 32 at level 1 down to 1 at level 6.
  for (int L = 1; L <= 6; ++L) EXPECT_EQ(img.GetLevelWidth(TGLImageLODRange(L)), 64 >> L);

  TGLImage rgb;
  rgb.SetWidth(3);
  rgb.SetHeight(3);
  rgb.SetColorFormatDataType(GL_RGB, GL_UNSIGNED_BYTE);
  EXPECT_EQ(rgb.ElementSize(), 3);
  // 3 x 3 x 3 makes 27 bytes, which is rounded up to the next multiple of 4.
  EXPECT_EQ(rgb.GetLevelSizeInByte(0), 28u);

  TGLImage cube;
  cube.SetWidth(16);
  cube.SetHeight(16);
  cube.SetCubeMap(true);
  cube.SetBlank(false);
  // A face has 16 x 16 x 4 = 1024 bytes and there are six of them. The faces lie one after
  // another, so face 3 starts 3 x 1024 = 3072 bytes into the level.
  EXPECT_EQ(cube.GetLevelSizeInByte(0), 6144u);
  EXPECT_EQ(cube.GetLevelFaceAddress(0, 3) - cube.GetLevelAddress(0), 3072);
}

TEST(ImageBufferTest, MipmapLevelCounts) {
  // The largest size decides how often it can be halved: 64 gives 7 levels, also beside a side of
  // 1; 8 gives 4; a depth of 16 gives 5. A depth of 0 does not count against the others.
  EXPECT_EQ(MipmapLevelCount(64, 64, 0, false), 7);
  EXPECT_EQ(MipmapLevelCount(64, 1, 0, false), 7);
  EXPECT_EQ(MipmapLevelCount(8, 8, 6, false), 4);
  EXPECT_EQ(MipmapLevelCount(1, 1, 16, true), 5);
  EXPECT_EQ(MipmapLevelCount(1, 1, 0, true), 1);
}

TEST(ImageBufferTest, TextureTargets) {
  struct Case {
    Integer h, d;
    bool cube, array;
    TGLTextureTarget target;
  } cases[] = {{4, 0, false, false, ttTexture2D},      {1, 0, false, false, ttTexture1D},
               {4, 4, false, false, ttTexture3D},      {4, 0, true, false, ttTextureCube},
               {4, 1, false, true, ttTexture1DArray},  {4, 3, false, true, ttTexture2DArray},
               {4, 3, true, true, ttTextureCubeArray}};
  // The flags outweigh the sizes: a depth of 4 without a flag means a volume, while a depth of 3
  // with the array flag means layers, or layers of cube maps when both flags are set. Height 1
  // makes the plain texture one-dimensional.
  for (const Case& c : cases) {
    TGLImage img;
    img.SetWidth(4);
    img.SetHeight(c.h);
    img.SetDepth(c.d);
    img.SetCubeMap(c.cube);
    img.SetTextureArray(c.array);
    EXPECT_EQ(img.GetTextureTarget(), c.target) << c.h << " " << c.d;
  }
}

TEST(ImageBufferTest, BitmapRowsAndChannels) {
  // The top bitmap row lands in the last image row, red and blue swapped.
  auto bmp = Bitmap(pf32bit, 4, 2);
  TGLImage img;
  img.Assign(bmp.get());
  ASSERT_EQ(img.Width(), 4);
  EXPECT_EQ(img.ColorFormat(), Cardinal(GL_RGBA));
  const TGLPixel32* p = Pixels(img);
  // Rows of four pixels, so 4 + 1 is column 1 of the second image row.
  EXPECT_EQ(p[4 + 1].r, 200);
  EXPECT_EQ(p[4 + 1].g, 1);
  EXPECT_EQ(p[4 + 1].b, 10);  // bitmap row 0
  EXPECT_EQ(p[0].b, 11);      // bitmap row 1

  TGLImage reversed;
  reversed.SetVerticalReverseOnAssignFromBitmap(true);
  reversed.Assign(bmp.get());
  // With the reversal on, the rows keep their order and bitmap row 0, with blue 10, comes first.
  EXPECT_EQ(Pixels(reversed)[0].b, 10);

  // Back to a bitmap: the same rows and channels as the original.
  std::unique_ptr<TBitmap> back(img.Create32BitsBitmap());
  const Byte* row0 = static_cast<const Byte*>(back->ScanLine(0));
  EXPECT_EQ(row0[4 * 1 + 0], 10);
  EXPECT_EQ(row0[4 * 1 + 1], 1);
  EXPECT_EQ(row0[4 * 1 + 2], 200);

  // 24-bit: alpha becomes opaque. A width that is not a multiple of 4 is
  // stretched by Assign, refused by the direct conversion.
  auto odd = Bitmap(pf24bit, 6, 2);
  TGLImage stretched;
  stretched.Assign(odd.get());
  EXPECT_EQ(stretched.Width(), 8);
  EXPECT_EQ(Pixels(stretched)[0].a, 255);
  TGLImage direct;
  EXPECT_THROW(direct.AssignFromBitmap24WithoutRGBSwap(odd.get()), EAssertionFailed);
  auto even = Bitmap(pf24bit, 4, 1);
  direct.AssignFromBitmap24WithoutRGBSwap(even.get());
  EXPECT_EQ(Pixels(direct)[0].r, 10);  // blue stays first
  EXPECT_EQ(Pixels(direct)[0].b, 200);
}

TEST(ImageBufferTest, AlphaAndColourOperations) {
  auto img = RGBAImage(2, 2);
  TGLPixel32* p = Pixels(*img);
  p[0] = {10, 20, 30, 77};
  p[1] = {10, 20, 30, 77};
  p[2] = {90, 60, 30, 77};
  p[3] = {255, 255, 255, 77};
  // Every pixel with this red, green and blue gets alpha 0 and all others get 255, so the old
  // alpha of 77 is gone everywhere.
  img->SetAlphaTransparentForColor(p[0]);
  EXPECT_EQ(p[0].a, 0);
  EXPECT_EQ(p[1].a, 0);
  EXPECT_EQ(p[2].a, 255);
  img->SetAlphaFromIntensity();
  // The mean of the three channels: (90 + 60 + 30) / 3 = 60. Inverting it gives 255 - 60 = 195.
  EXPECT_EQ(p[2].a, 60);
  img->InvertAlpha();
  EXPECT_EQ(p[2].a, 195);
  img->SetAlphaToFloatValue(0.5f);
  // 0.5 x 255 = 127.5, and the fraction is cut off.
  EXPECT_EQ(p[3].a, 127);
  img->SetAlphaTransparentForColor(TColor(0xFFFFFF));
  EXPECT_EQ(p[3].a, 0);

  // A gamma of 1 must change nothing, which shows that the correction itself brings no rounding
  // loss.
  img->GammaCorrection(1);
  EXPECT_EQ(p[2].r, 90);
  EXPECT_EQ(p[2].g, 60);
  img->BrightnessCorrection(2);
  // 90 x 2 = 180 fits, while 255 x 2 is held at 255 instead of wrapping round.
  EXPECT_EQ(p[2].r, 180);
  EXPECT_EQ(p[3].r, 255);
  img->GammaCorrection(0.05f);  // exponent 10
  // Full brightness is 1 as a fraction and stays 1 under any exponent. The red of p[0] is 20 by
  // now, and (20 / 255) to the tenth power rounds to 0.
  EXPECT_EQ(p[3].r, 255);
  EXPECT_EQ(p[0].r, 0);
  // Both writers refuse values outside their range: a gamma of 0 cannot be inverted into an
  // exponent, and brightness may not be negative.
  EXPECT_THROW(img->GammaCorrection(0), EAssertionFailed);
  EXPECT_THROW(img->BrightnessCorrection(-1), EAssertionFailed);

  // Nothing happens on an image without pixels.
  TGLImage blank;
  blank.SetWidth(4);
  blank.SetHeight(4);
  // The size is set but there is no buffer, so the call has to return without touching memory and
  // without making a buffer.
  blank.SetAlphaToValue(3);
  EXPECT_EQ(blank.Data(), nullptr);
}

TEST(ImageBufferTest, DownSampleAndNormalMaps) {
  auto img = RGBAImage(5, 3);
  TGLPixel32* p = Pixels(*img);
  for (int i = 0; i < 15; ++i) p[i] = {Byte(i * 4), 100, 100, 255};
  // Halving 5 x 3 gives 2 x 1, so the last column and the last row take no part. The first new
  // pixel averages pixels 0, 1, 5 and 6 of the old picture.
  img->DownSampleByFactor2();
  EXPECT_EQ(img->Width(), 2);
  EXPECT_EQ(img->Height(), 1);
  // (0 + 4 + 20 + 24) / 4
  EXPECT_EQ(Pixels(*img)[0].r, 12);

  auto flat = RGBAImage(4, 4);
  // The same height everywhere has no slope, so each normal points straight out of the surface: 0
  // is stored as 128 and 1 as 255.
  for (int i = 0; i < 16; ++i) Pixels(*flat)[i] = {0, 80, 0, 0};
  flat->GrayScaleToNormalMap(1, false, false);
  for (int i = 0; i < 16; ++i) {
    const TGLPixel32 q = Pixels(*flat)[i];
    EXPECT_TRUE(q.r == 128 && q.g == 128 && q.b == 255 && q.a == 255) << i;
  }
}

TEST(ImageBufferTest, VolumeAndCrossLayouts) {
  auto img = RGBAImage(8, 8);
  // Every pixel carries its own column in red and its row in green, so its place before the
  // conversion can be read off afterwards.
  for (int i = 0; i < 64; ++i) Pixels(*img)[i] = {Byte(i % 8), Byte(i / 8), 0, 0};
  // Two columns and two rows of tiles turn the 8 x 8 picture into four layers of 4 x 4, counted
  // row by row. A layer takes 16 pixels, so layer 1 starts at p[16] and layer 2 at p[32].
  ASSERT_TRUE(img->ConvertToVolume(2, 2, true));
  EXPECT_EQ(img->Width(), 4);
  EXPECT_EQ(img->Depth(), 4);
  EXPECT_TRUE(img->TextureArray());
  const TGLPixel32* p = Pixels(*img);
  EXPECT_EQ(p[16].r, 4);   // layer 1: columns 4..7 of rows 0..3
  EXPECT_EQ(p[16].g, 0);
  EXPECT_EQ(p[32].g, 4);   // layer 2: rows 4..7
  // The last pixel of the last layer comes from column 7, the right edge of the picture.
  EXPECT_EQ(p[63].r, 7);

  // A cross of three tiles across and four down, each 4 x 4.
  auto cross = RGBAImage(12, 16);
  for (int i = 0; i < 12 * 16; ++i) Pixels(*cross)[i] = {Byte(i % 12), Byte(i / 12), 0, 0};
  ASSERT_TRUE(cross->ConvertCrossToCubeMap());
  EXPECT_EQ(cross->Width(), 4);
  EXPECT_TRUE(cross->CubeMap());
  // Face 0 starts at the highest row of its tile: column 8, row 11.
  EXPECT_EQ(Pixels(*cross)[0].r, 8);
  EXPECT_EQ(Pixels(*cross)[0].g, 11);
  // Face 5 walks its rows upwards and each row from right to left.
  EXPECT_EQ(Pixels(*cross)[5 * 16].r, 7);
  EXPECT_EQ(Pixels(*cross)[5 * 16].g, 0);
  // With 15 rows the height does not split into four tiles of the size that the width gives, so
  // the method answers false.
  auto bad = RGBAImage(12, 15);
  EXPECT_FALSE(bad->ConvertCrossToCubeMap());
}

TEST(ImageBufferTest, FormatChangesAndFailedConversions) {
  auto img = RGBAImage(2, 1);
  Pixels(*img)[0] = {1, 2, 3, 4};
  img->SetColorFormatDataType(GL_BGRA, GL_UNSIGNED_BYTE);
  const Byte* b = static_cast<const Byte*>(img->Data());
  // The bytes are really moved, not just relabelled: red 1 and blue 3 change places, green and
  // alpha stay.
  EXPECT_EQ((std::vector<Byte>(b, b + 4)), (std::vector<Byte>{3, 2, 1, 4}));
  // Narrow brings the image back to RGBA bytes, so the pixel has its first order again.
  img->Narrow();
  EXPECT_EQ(img->ColorFormat(), Cardinal(GL_RGBA));
  EXPECT_EQ(Pixels(*img)[0].r, 1);

  // A conversion the converter cannot do turns the image into the error
  // image instead of leaving it half-converted.
  auto bad = RGBAImage(2, 2);
  bad->SetColorFormatDataType(GL_RGB, GL_UNSIGNED_BYTE_3_3_2);
  EXPECT_EQ(bad->Width(), 64);
  EXPECT_EQ(bad->ColorFormat(), Cardinal(GL_RGB));
  EXPECT_EQ(bad->DataSize(), 16384u);

  // Every face of a cube map and every slice of a volume is converted, and
  // the buffer grows with the element size.
  auto cube = RGBAImage(2, 2);
  cube->SetCubeMap(true);
  // The cube flag asks for six faces instead of one, so the buffer is requested again before the
  // faces are filled.
  cube->SetBlank(false);
  for (Integer f = 0; f < 6; ++f)
    for (int i = 0; i < 4; ++i) reinterpret_cast<TGLPixel32*>(cube->GetLevelFaceAddress(0, f))[i] = {Byte(f), 0, 9, 7};
  cube->SetColorFormatDataType(GL_BGRA, GL_UNSIGNED_BYTE);
  for (Integer f = 0; f < 6; ++f) {
    // Byte 12 is where the last of the four pixels starts; a conversion that stopped early within
    // a face would show here.
    const Byte* last = cube->GetLevelFaceAddress(0, f) + 12;
    EXPECT_EQ((std::vector<Byte>(last, last + 4)), (std::vector<Byte>{9, 0, Byte(f), 7})) << f;
  }
  TGLImage volume;
  volume.SetWidth(2);
  volume.SetHeight(2);
  volume.SetDepth(3);
  volume.SetColorFormatDataType(GL_RGB, GL_UNSIGNED_BYTE);
  volume.SetBlank(false);
  // 2 x 2 x 3 pixels of 3 bytes make 36. Afterwards the 12 pixels take 4 bytes each, 48 in all,
  // and the alpha that RGB does not have is filled in as 255.
  std::memset(volume.Data(), 50, 36);
  volume.SetColorFormatDataType(GL_RGBA, GL_UNSIGNED_BYTE);
  EXPECT_EQ(volume.DataSize(), 48u);
  const TGLPixel32* slices = Pixels(volume);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(slices[i].r == 50 && slices[i].b == 50 && slices[i].a == 255) << i;

  TGLImage copy;
  copy.Assign(bad.get());
  EXPECT_EQ(copy.Width(), 64);
  // The copied image holds the same bytes as its source, the error picture.
  EXPECT_EQ(std::memcmp(copy.Data(), bad->Data(), 16384), 0);
}

TEST(ImageBufferTest, MipmapsInClientMemory) {
  auto img = RGBAImage(4, 4);
  for (int i = 0; i < 16; ++i) Pixels(*img)[i] = {100, 100, 100, 100};
  img->GenerateMipmap(TriangleKernel);
  EXPECT_EQ(img->LevelCount(), 3);
  // The levels are 4 x 4, 2 x 2 and 1 x 1 pixels of 4 bytes. A constant picture must stay constant
  // under any filter, so only rounding by 1 is allowed below.
  EXPECT_EQ(img->DataSize(), 64u + 16u + 4u);
  const TGLPixel32* last = reinterpret_cast<const TGLPixel32*>(img->GetLevelAddress(2));
  EXPECT_NEAR(last->r, 100, 1);
  // Drops the smaller levels and gives back their memory; level 0 stays.
  img->UnMipmap();
  EXPECT_EQ(img->LevelCount(), 1);
  EXPECT_EQ(img->DataSize(), 64u);
}

// Every face of a cube map, layer of an array and slice of a volume gets its
// smaller levels filtered from its own pixels; no level is left unfilled.
TEST(ImageBufferTest, MipmapsOfEveryFaceLayerAndSlice) {
  auto cube = RGBAImage(4, 4);
  cube->SetCubeMap(true);
  cube->SetBlank(false);
  // The faces hold 10, 30, 50 up to 110. They are 20 apart and the tolerance is 1, so one pixel
  // from a neighbouring face in the filter would be noticed.
  for (Integer f = 0; f < 6; ++f) std::memset(cube->GetLevelFaceAddress(0, f), 10 + 20 * f, 64);
  cube->GenerateMipmap(TriangleKernel);
  ASSERT_EQ(cube->LevelCount(), 3);
  for (Integer f = 0; f < 6; ++f)
    for (TGLImageLODRange L = 1; L < 3; ++L) {
      const Byte* face = cube->GetLevelFaceAddress(L, f);
      const Integer bytes = 4 * cube->GetLevelWidth(L) * cube->GetLevelHeight(L);
      for (Integer i = 0; i < bytes; ++i) ASSERT_NEAR(face[i], 10 + 20 * f, 1) << "face " << f << " level " << int(L);
    }

  // Three layers of 3 x 3 RGB (27 bytes each, not a multiple of 4).
  TGLImage layers;
  layers.SetWidth(3);
  layers.SetHeight(3);
  layers.SetDepth(3);
  layers.SetTextureArray(true);
  layers.SetColorFormatDataType(GL_RGB, GL_UNSIGNED_BYTE);
  layers.SetBlank(false);
  // Layers follow each other without a gap, so layer z starts at byte 27 x z although 27 is no
  // multiple of 4.
  for (Integer z = 0; z < 3; ++z) std::memset(layers.GetLevelAddress(0) + 27 * z, 50 * (z + 1), 27);
  layers.GenerateMipmap(TriangleKernel);
  // 3 x 3 shrinks to 1 x 1, but an array keeps its three layers at every level. Level 1 is
  // therefore three pixels of 3 bytes, with layer z at byte 3 x z.
  ASSERT_EQ(layers.LevelCount(), 2);
  const Byte* level1 = layers.GetLevelAddress(1);
  for (Integer z = 0; z < 3; ++z)
    for (Integer c = 0; c < 3; ++c) EXPECT_NEAR(level1[3 * z + c], 50 * (z + 1), 1) << z;

  // A 2 x 2 x 4 volume with slices 0, 40, 80, 120: level 1 (1 x 1 x 2)
  // averages slices 0 and 1, then 2 and 3; level 2 (1 x 1 x 1) all four.
  TGLImage volume;
  volume.SetWidth(2);
  volume.SetHeight(2);
  volume.SetDepth(4);
  volume.SetBlank(false);
  for (Integer z = 0; z < 4; ++z) std::memset(volume.GetLevelAddress(0) + 16 * z, 40 * z, 16);
  volume.GenerateMipmap(TriangleKernel);
  ASSERT_EQ(volume.LevelCount(), 3);
  // A volume, unlike an array, is halved in depth as well: 4 slices become 2.
  EXPECT_EQ(volume.GetLevelDepth(1), 2);
  const Byte* v1 = volume.GetLevelAddress(1);
  EXPECT_NEAR(v1[0], 20, 1);
  // Level 1 has one pixel of 4 bytes for each slice, so the second slice starts at byte 4: (80 +
  // 120) / 2 = 100.
  EXPECT_NEAR(v1[4], 100, 1);
  EXPECT_NEAR(volume.GetLevelAddress(2)[3], 60, 1);

  // A packed type can be read but not written back: no chain.
  TGLImage packed;
  packed.SetWidth(4);
  packed.SetHeight(4);
  packed.SetColorFormatDataType(GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
  packed.SetBlank(false);
  packed.GenerateMipmap(TriangleKernel);
  EXPECT_EQ(packed.LevelCount(), 1);
  // Level 0 is still there as it was: 16 pixels of 2 bytes.
  EXPECT_EQ(packed.DataSize(), 32u);
}

// ---- Upload ----------------------------------------------------------------------

std::vector<std::string>& Uploads() {
  static std::vector<std::string> u;
  return u;
}
// The first byte of each upload, or -1 for one without pixels. SetUp leaves this list alone, so a
// test that reads it must clear it first.
std::vector<int>& FirstBytes() {
  static std::vector<int> v;
  return v;
}
void GLAPIENTRY TexImage2D(GLenum t, GLint l, GLint f, GLsizei w, GLsizei h, GLint b, GLenum cf, GLenum dt,
                           const void* px) {
  fakegl::Rec("TexImage2D", t, l, f, w, h, b, cf, dt);
  // The pixels belong to the caller and may be gone after the call, so the byte is copied now.
  FirstBytes().push_back(px ? *static_cast<const Byte*>(px) : -1);
  Uploads().push_back(std::to_string(t) + ":" + std::to_string(l) + ":" + std::to_string(w) + "x" +
                      std::to_string(h) + (px ? "" : ":nil"));
}
void GLAPIENTRY TexParameteri(GLenum t, GLenum p, GLint v) { fakegl::Rec("TexParameteri", t, p, v); }

class UploadTest : public fakegl::FakeGLTest {
protected:
  void SetUp() override {
    FakeGLTest::SetUp();
    gl().TexImage2D = TexImage2D;
    gl().TexParameteri = TexParameteri;
    Uploads().clear();
    // The fake GL gives this number when asked for an integer, such as the largest texture size.
    // 4096 is large enough not to limit the uploads of most tests here.
    fakegl::IntegerAnswer() = 4096;
    handle = std::make_unique<TGLTextureHandle>();
    handle->AllocateHandle();
    handle->SetTarget(ttTexture2D);
    // Making the handle may leave calls behind; they are removed so that a test sees only its own.
    fakegl::Calls().clear();
  }
  void TearDown() override {
    // The handle is released while the context is still there, before the base class takes it
    // down.
    handle.reset();
    FakeGLTest::TearDown();
  }
  std::unique_ptr<TGLTextureHandle> handle;
  // Starting values that no texture size can have, so it shows whether the upload wrote them.
  Integer tw = -1, th = -1, td = -1;
};

TEST_F(UploadTest, BlankImageMakesOneEmptyTexture) {
  gl().ARB_texture_non_power_of_two = true;
  TGLImage img;
  img.SetWidth(64);
  img.SetHeight(64);
  img.RegisterAsOpenGLTexture(handle.get(), false, GL_RGBA8, tw, th, td);
  // 3553 is GL_TEXTURE_2D in decimal. A null pointer makes GL reserve the storage without filling
  // it.
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:0:64x64:nil"}));
  EXPECT_EQ(tw, 64);
  EXPECT_EQ(th, 64);
  EXPECT_EQ(td, 0);
}

TEST_F(UploadTest, ResamplesToPowersOfTwoAndTheSizeLimit) {
  auto img = RGBAImage(100, 60);
  // The extension for other sizes is not switched on, so each side goes to a power of two: 100 to
  // 128 and 60 to 64. Only the uploaded picture is resampled; the image keeps its own size and
  // pixels.
  img->RegisterAsOpenGLTexture(handle.get(), false, GL_RGBA8, tw, th, td);
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:0:128x64"}));
  EXPECT_EQ(img->Width(), 100);
  EXPECT_FALSE(img->Blank());

}

TEST_F(UploadTest, LimitsToTheMaximumTextureSize) {
  gl().ARB_texture_non_power_of_two = true;
  fakegl::IntegerAnswer() = 1024;
  auto wide = RGBAImage(2048, 512);
  wide->RegisterAsOpenGLTexture(handle.get(), false, GL_RGBA8, tw, th, td);
  // Only the side above the limit is cut: 2048 becomes 1024 while 512 stays. The size really used
  // comes back to the caller through tw.
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:0:1024x512"}));
  EXPECT_EQ(tw, 1024);
}

TEST_F(UploadTest, ClientMipmapsWithoutDriverGeneration) {
  gl().ARB_texture_non_power_of_two = true;
  gl().SGIS_texture_lod = true;
  auto img = RGBAImage(64, 64);
  img->RegisterAsOpenGLTexture(handle.get(), true, GL_RGBA8, tw, th, td);
  ASSERT_EQ(Uploads().size(), 7u);
  EXPECT_EQ(Uploads()[6], "3553:6:1x1");
  // The target is again the 2-D texture and 0x813D is GL_TEXTURE_MAX_LEVEL. GL has to know that
  // level 6 is the last one, or it would look for levels that were never sent.
  EXPECT_NE(std::find(fakegl::Calls().begin(), fakegl::Calls().end(), "TexParameteri(0xDE1,0x813D,6)"),
            fakegl::Calls().end());

  // Pixels that cannot be filtered (a packed type) get no chain: level 0
  // alone, and the highest level says so.
  Uploads().clear();
  fakegl::Calls().clear();
  TGLImage packed;
  packed.SetWidth(4);
  packed.SetHeight(4);
  packed.SetColorFormatDataType(GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
  packed.SetBlank(false);
  packed.RegisterAsOpenGLTexture(handle.get(), true, GL_RGB8, tw, th, td);
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:0:4x4"}));
  EXPECT_NE(std::find(fakegl::Calls().begin(), fakegl::Calls().end(), "TexParameteri(0xDE1,0x813D,0)"),
            fakegl::Calls().end());

  // With driver generation only level 0 is sent.
  Uploads().clear();
  // From here on the driver is said to build the smaller levels itself, so the image must not send
  // its own as well.
  gl().SGIS_generate_mipmap = true;
  auto other = RGBAImage(64, 64);
  other->RegisterAsOpenGLTexture(handle.get(), true, GL_RGBA8, tw, th, td);
  EXPECT_EQ(Uploads().size(), 1u);
}

TEST_F(UploadTest, ResampledImagesGetTheirMipmapsFromTheResampledPicture) {
  gl().SGIS_texture_lod = true;
  auto img = RGBAImage(100, 60);
  // Left half black, right half 200: the smallest level is a mix of both,
  // not the black corner of level 0.
  for (Integer y = 0; y < 60; ++y)
    for (Integer x = 0; x < 100; ++x) Pixels(*img)[y * 100 + x] = {Byte(x < 50 ? 0 : 200), 0, 0, 255};
  FirstBytes().clear();
  img->RegisterAsOpenGLTexture(handle.get(), true, GL_RGBA8, tw, th, td);
  // 128 halves seven times down to 1, which makes eight levels.
  ASSERT_EQ(Uploads().size(), 8u);
  EXPECT_EQ(Uploads()[0], "3553:0:128x64");
  EXPECT_EQ(Uploads()[7], "3553:7:1x1");
  EXPECT_EQ(FirstBytes()[0], 0);
  // The mean of both halves is about 100. A level filtered from too small a part of the picture
  // would be near 0 or 200.
  EXPECT_GT(FirstBytes()[7], 50);
  EXPECT_LT(FirstBytes()[7], 150);
  // The chain was built for the upload only; the image itself still has one level and its old
  // size.
  EXPECT_EQ(img->LevelCount(), 1);
  EXPECT_EQ(img->Width(), 100);
}

// Without non-power-of-two support each face of a cube map is resampled
// from its own pixels (and its mipmaps filtered from those).
TEST_F(UploadTest, ResampledCubeMapsKeepTheirFaces) {
  gl().SGIS_texture_lod = true;
  TGLTextureHandle cube;
  cube.AllocateHandle();
  cube.SetTarget(ttTextureCube);
  auto img = RGBAImage(3, 3);
  img->SetCubeMap(true);
  img->SetBlank(false);
  // A face of 3 x 3 pixels has 36 bytes. The six values run from 10 to 210 in steps of 40, far
  // more than the tolerance of 2.
  for (Integer f = 0; f < 6; ++f) std::memset(img->GetLevelFaceAddress(0, f), 10 + 40 * f, 36);
  for (bool mipmaps : {false, true}) {
    Uploads().clear();
    FirstBytes().clear();
    img->RegisterAsOpenGLTexture(&cube, mipmaps, GL_RGBA8, tw, th, td);
    // Each face grows from 3 x 3 to 4 x 4, which has three levels, so six faces give 18 uploads.
    ASSERT_EQ(Uploads().size(), mipmaps ? 18u : 6u);
    EXPECT_EQ(Uploads()[0], "34069:0:4x4");
    // Uploads go level by level with all six faces in each, so i % 6 is the face at any level.
    for (size_t i = 0; i < Uploads().size(); ++i) EXPECT_NEAR(FirstBytes()[i], 10 + 40 * int(i % 6), 2) << i;
  }
}

TEST_F(UploadTest, CubeMapFacesInOrderAndNoShapeDoesNothing) {
  gl().ARB_texture_non_power_of_two = true;
  gl().SGIS_texture_lod = true;
  TGLTextureHandle cube;
  cube.AllocateHandle();
  cube.SetTarget(ttTextureCube);
  auto img = RGBAImage(2, 2);
  img->SetCubeMap(true);
  img->SetBlank(false);
  // The chain is built by hand first. The upload then sends both levels although it is asked for
  // no mipmaps, which gives 2 x 6 uploads.
  img->GenerateMipmap(TriangleKernel);
  ASSERT_EQ(img->LevelCount(), 2);
  img->RegisterAsOpenGLTexture(&cube, false, GL_RGBA8, tw, th, td);
  ASSERT_EQ(Uploads().size(), 12u);
  EXPECT_EQ(Uploads()[0], "34069:0:2x2");
  // 34069 is the target of the first cube face and 34074 that of the sixth, so the faces go out in
  // GL's own order, and level 1 starts with the first face again.
  EXPECT_EQ(Uploads()[5], "34074:0:2x2");
  EXPECT_EQ(Uploads()[6], "34069:1:1x1");

  TGLTextureHandle none;
  tw = -7;
  img->RegisterAsOpenGLTexture(&none, false, GL_RGBA8, tw, th, td);
  // A handle without a target ends the call before the sizes are written, so the marker of -7
  // survives.
  EXPECT_EQ(tw, -7);
}

// Notes where and how much is read but writes no pixels, so the buffer keeps what it had.
void GLAPIENTRY ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void*) {
  fakegl::Rec("ReadPixels", x, y, w, h, f, t);
}
// The internal format of each level the fake texture has; the length of the list is the number of
// levels.
std::vector<GLint>& LevelFormats() {
  static std::vector<GLint> v;
  return v;
}
// Levels beyond the defined ones answer as a real driver does: width and
// height 0, and an internal format that is not 1.
void GLAPIENTRY GetTexLevelParameteriv(GLenum, GLint level, GLenum p, GLint* v) {
  // A level exists while its index lies within the list. Its size comes from shifting 4 and 2 to
  // the right: 4 x 2, then 2 x 1.
  const bool defined = size_t(level) < LevelFormats().size();
  if (p == GL_TEXTURE_INTERNAL_FORMAT)
    *v = defined ? LevelFormats()[size_t(level)] : GL_RGBA;
  else if (!defined)
    *v = 0;
  else
    *v = (p == GL_TEXTURE_WIDTH ? 4 : 2) >> level;
}
// Every query gets 1000, far above the levels that exist. The reader cannot rely on this number
// and has to find the end from the levels themselves.
void GLAPIENTRY GetTexParameteriv(GLenum, GLenum, GLint* v) { *v = 1000; }
void GLAPIENTRY GetTexImage(GLenum t, GLint l, GLenum f, GLenum ty, void* px) {
  fakegl::Rec("GetTexImage", t, l, f, ty);
  // Writes exactly the bytes of the level, 4 x 2 x 4 = 32 or 2 x 1 x 4 = 8; more would run over
  // the room kept for it.
  std::memset(px, 7, l == 0 ? 32 : 8);  // 4 x 2, then 2 x 1 RGBA pixels
}

TEST_F(UploadTest, ReadBackFromTheFrameBufferAndFromTextures) {
  gl().ReadPixels = ReadPixels;
  TGLImage img;
  // The rectangle is 112 - 10 = 102 wide, which is cut down to 100, a multiple of 4; its height of
  // 25 - 5 = 20 is kept.
  img.ReadPixels(TRect{10, 5, 112, 25});
  EXPECT_EQ(img.Width(), 100);
  EXPECT_EQ(img.Height(), 20);
  // The block is read at the rectangle's own origin.
  EXPECT_EQ(fakegl::Calls().back(), "ReadPixels(10,5,100,20,0x1908,0x1401)");

  gl().GetTexLevelParameteriv = GetTexLevelParameteriv;
  gl().GetTexParameteriv = GetTexParameteriv;
  gl().GetTexImage = GetTexImage;
  LevelFormats() = {GL_RGBA8};
  handle->NotifyDataUpdated();  // as after its upload
  TGLImage back;
  ASSERT_TRUE(back.AssignFromTexture(handle.get(), true, tfRGB8));
  EXPECT_EQ(back.LevelCount(), 1);
  EXPECT_EQ(back.Width(), 4);
  EXPECT_EQ(back.Height(), 2);
  // The texture's own format wins over the tfRGB8 that was passed in, because the call asked for
  // the current format.
  EXPECT_EQ(back.InternalFormat(), tfRGBA8);
  EXPECT_FALSE(back.Blank());
  // Index 7 is the last of the 4 x 2 pixels, so the whole level has arrived.
  EXPECT_EQ(Pixels(back)[7].a, 7);
  EXPECT_TRUE(ctx->Active());  // the caller's activation is kept

  // Two levels defined: both are read.
  LevelFormats() = {GL_RGBA8, GL_RGBA8};
  // The image is used again while it still holds the result of the earlier read, so the new read
  // must replace the level count as well.
  ASSERT_TRUE(back.AssignFromTexture(handle.get(), false, tfRGBA8));
  EXPECT_EQ(back.LevelCount(), 2);
  // A level-1 format of 1 (a one-component texture) is still a level.
  LevelFormats() = {1, 1};
  ASSERT_TRUE(back.AssignFromTexture(handle.get(), false, tfRGBA8));
  EXPECT_EQ(back.LevelCount(), 2);

  // No level at all: the image is blank and has no buffer.
  LevelFormats().clear();
  // The call still reports success: a texture without levels is read as an empty image, and the
  // buffer of the read before is gone.
  ASSERT_TRUE(back.AssignFromTexture(handle.get(), false, tfRGBA8));
  EXPECT_TRUE(back.Blank());
  EXPECT_EQ(back.Data(), nullptr);

  // A texture whose data changed since its last update is not read.
  handle->NotifyChangesOfData();
  EXPECT_FALSE(back.AssignFromTexture(handle.get(), false, tfRGBA8));
}

}  // namespace
