#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <vector>

#include "scene3d/scene/GLImageUtils.h"

namespace {

template <class D, class S>
std::vector<D> Convert(const std::vector<S>& src, Cardinal sf, Cardinal st, Cardinal df, Cardinal dt, int dstValues,
                       Integer w = 1, Integer h = 1) {
  std::vector<D> dst(size_t(dstValues), D(0x55));
  ConvertPixels(src.data(), dst.data(), sf, df, st, dt, w, h);
  return dst;
}

TEST(PixelConversionTest, PlainFormatsAndTypes) {
  using B = std::vector<Byte>;
  EXPECT_EQ((Convert<Byte>(B{10, 20, 30}, GL_BGR, GL_UNSIGNED_BYTE, GL_RGBA, GL_UNSIGNED_BYTE, 4)),
            (B{30, 20, 10, 255}));
  EXPECT_EQ((Convert<Byte>(std::vector<float>{1.0f, 0.5f, 0, 1}, GL_RGBA, GL_FLOAT, GL_RGBA, GL_UNSIGNED_BYTE, 4)),
            (B{255, 127, 0, 255}));
  EXPECT_EQ((Convert<Byte>(std::vector<uint16_t>{65535, 0, 256, 512}, GL_RGBA, GL_UNSIGNED_SHORT, GL_RGBA,
                           GL_UNSIGNED_BYTE, 4)),
            (B{255, 0, 1, 2}));
  // The integer packers do not rescale: 8-bit white stays 255.
  EXPECT_EQ((Convert<uint16_t>(B{255, 255, 255, 255}, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA, GL_UNSIGNED_SHORT, 4)),
            (std::vector<uint16_t>{255, 255, 255, 255}));
  EXPECT_EQ((Convert<Byte>(B{90}, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_RGBA, GL_UNSIGNED_BYTE, 4)),
            (B{90, 90, 90, 255}));
  EXPECT_EQ((Convert<Byte>(B{30, 60, 90, 7}, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1)), B{60});
  // Alpha-only sources leave colour at zero; BGRA packing swaps back.
  EXPECT_EQ((Convert<Byte>(B{200}, GL_ALPHA, GL_UNSIGNED_BYTE, GL_BGRA, GL_UNSIGNED_BYTE, 4)), (B{0, 0, 0, 200}));
  // Signed bytes are clamped to -127..127.
  EXPECT_EQ((Convert<int8_t>(B{255, 0, 1}, GL_RGB, GL_UNSIGNED_BYTE, GL_RGB, GL_BYTE, 3)),
            (std::vector<int8_t>{127, 0, 1}));
  // Float output divides by 255 again.
  EXPECT_EQ((Convert<float>(B{255, 0}, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, GL_RG, GL_FLOAT, 2)),
            (std::vector<float>{1.0f, 1.0f}));
}

// Every colour format read from unsigned bytes (values 10, 20, 30, 40 in
// memory order), written as RGBA bytes; the integer twins read the same.
TEST(PixelConversionTest, ColourFormatTable) {
  struct Row {
    Cardinal format, twin;
    int values;
    Byte r, g, b, a;
  } rows[] = {
      {GL_RED, GL_RED_INTEGER, 1, 10, 0, 0, 255},
      {GL_GREEN, GL_GREEN_INTEGER, 1, 0, 10, 0, 255},
      {GL_BLUE, GL_BLUE_INTEGER, 1, 0, 0, 10, 255},
      {GL_ALPHA, GL_ALPHA_INTEGER, 1, 0, 0, 0, 10},
      {GL_RGB, GL_RGB_INTEGER, 3, 10, 20, 30, 255},
      {GL_RGBA, GL_RGBA_INTEGER, 4, 10, 20, 30, 40},
      {GL_LUMINANCE, GL_LUMINANCE_INTEGER_EXT, 1, 10, 10, 10, 255},
      {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA_INTEGER_EXT, 2, 10, 10, 10, 20},
      {GL_INTENSITY, 0, 1, 10, 10, 10, 10},
      {GL_BGR, GL_BGR_INTEGER, 3, 30, 20, 10, 255},
      {GL_BGRA, GL_BGRA_INTEGER, 4, 30, 20, 10, 40},
      {GL_RG, GL_RG_INTEGER, 2, 10, 20, 0, 255},
  };
  const std::vector<Byte> src{10, 20, 30, 40};
  for (const Row& row : rows) {
    const std::vector<Byte> expected{row.r, row.g, row.b, row.a};
    EXPECT_EQ((Convert<Byte>(src, row.format, GL_UNSIGNED_BYTE, GL_RGBA, GL_UNSIGNED_BYTE, 4)), expected)
        << row.format;
    if (row.twin) {
      EXPECT_EQ((Convert<Byte>(src, row.twin, GL_UNSIGNED_BYTE, GL_RGBA, GL_UNSIGNED_BYTE, 4)), expected)
          << row.twin;
    }
    // Two pixels: the second starts right after the values of the first.
    std::vector<Byte> two(src.begin(), src.begin() + row.values);
    two.insert(two.end(), src.begin(), src.begin() + row.values);
    const auto out = Convert<Byte>(two, row.format, GL_UNSIGNED_BYTE, GL_RGBA, GL_UNSIGNED_BYTE, 8, 2, 1);
    EXPECT_EQ((std::vector<Byte>(out.begin() + 4, out.end())), expected) << row.format;
  }
}

// The scale of each plain type on the way in: a value of each type, read as
// GL_RED and written as an unsigned byte.
TEST(PixelConversionTest, PlainTypeScales) {
  auto red = [](const void* value, Cardinal type) {
    Byte out[4] = {};
    ConvertPixels(value, out, GL_RED, GL_RGBA, type, GL_UNSIGNED_BYTE, 1, 1);
    return int(out[0]);
  };
  const uint8_t ub = 200;
  const int8_t sb = 100;
  const uint16_t us = 200 * 256 + 255;  // v / 256 = 200.99
  const int16_t ss = 100 * 256;
  const uint32_t ui = 200u * 16777216u;
  const int32_t si = 100 * 16777216;
  const float f = 0.5f;        // 127.5
  const uint16_t half = 0x3800;  // 0.5
  EXPECT_EQ(red(&ub, GL_UNSIGNED_BYTE), 200);
  EXPECT_EQ(red(&sb, GL_BYTE), 100);
  EXPECT_EQ(red(&us, GL_UNSIGNED_SHORT), 200);
  EXPECT_EQ(red(&ss, GL_SHORT), 100);
  EXPECT_EQ(red(&ui, GL_UNSIGNED_INT), 200);
  EXPECT_EQ(red(&si, GL_INT), 100);
  EXPECT_EQ(red(&f, GL_FLOAT), 127);
  EXPECT_EQ(red(&half, GL_HALF_FLOAT), 127);
  // Negative sources clamp to 0 in an unsigned byte.
  const int8_t negative = -5;
  EXPECT_EQ(red(&negative, GL_BYTE), 0);
}

// Every packed type: which bits go to which channel, and alpha 255 where the
// type carries none.
TEST(PixelConversionTest, PackedTypeTable) {
  struct Row {
    Cardinal type, format;
    uint32_t value;
    int bytes;
    Byte r, g, b, a;
  } rows[] = {
      {GL_UNSIGNED_BYTE_3_3_2, GL_RGB, 0xE0, 1, 224, 0, 0, 255},
      {GL_UNSIGNED_BYTE_2_3_3_REV, GL_RGB, 0x07, 1, 224, 0, 0, 255},
      {GL_UNSIGNED_SHORT_5_6_5, GL_RGB, 0x07E0, 2, 0, 252, 0, 255},
      {GL_UNSIGNED_SHORT_5_6_5_REV, GL_BGR, 0x001F, 2, 0, 0, 248, 255},
      {GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA, 0x1234, 2, 32, 16, 64, 48},
      {GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RGBA, 0x1234, 2, 64, 48, 32, 16},
      {GL_UNSIGNED_SHORT_5_5_5_1, GL_RGBA, 0xF801, 2, 248, 0, 0, 128},
      {GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_BGRA, 0x001F, 2, 0, 0, 248, 0},
      {GL_UNSIGNED_INT_8_8_8_8, GL_BGRA, 0x44332211, 4, 0x33, 0x22, 0x11, 0x44},
      {GL_UNSIGNED_INT_8_8_8_8_REV, GL_RGBA, 0x44332211, 4, 0x44, 0x33, 0x22, 0x11},
      {GL_UNSIGNED_INT_10_10_10_2, GL_RGBA, 0xFFC00002u, 4, 255, 0, 0, 128},
      {GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGBA, 0x400003FFu, 4, 255, 0, 0, 64},
  };
  for (const Row& row : rows) {
    Byte src[4];
    std::memcpy(src, &row.value, 4);  // little-endian, as the client stores it
    Byte out[4] = {};
    ConvertPixels(src, out, row.format, GL_RGBA, row.type, GL_UNSIGNED_BYTE, 1, 1);
    EXPECT_EQ((std::vector<Byte>(out, out + 4)), (std::vector<Byte>{row.r, row.g, row.b, row.a})) << row.type;
    // Two pixels advance by the size of the type.
    Byte two[8];
    std::memcpy(two, src, size_t(row.bytes));
    std::memcpy(two + row.bytes, src, size_t(row.bytes));
    Byte pair[8] = {};
    ConvertPixels(two, pair, row.format, GL_RGBA, row.type, GL_UNSIGNED_BYTE, 2, 1);
    EXPECT_EQ(std::memcmp(pair, pair + 4, 4), 0) << row.type;
    // Packed types are read only: writing them is refused.
    EXPECT_THROW(ConvertPixels(out, two, GL_RGBA, row.format, GL_UNSIGNED_BYTE, row.type, 1, 1), EGLImageUtils);
  }
}

TEST(PixelConversionTest, IntegerFormatsWriteUnclampedLowBytes) {
  // 300 in a float source is 300*255 on the intermediate scale; the integer
  // twin keeps its low byte where the plain format clamps to 255.
  std::vector<float> src{300.0f / 255.0f};
  EXPECT_EQ((Convert<Byte>(src, GL_RED, GL_FLOAT, GL_RED, GL_UNSIGNED_BYTE, 1)), std::vector<Byte>{255});
  EXPECT_EQ((Convert<Byte>(src, GL_RED, GL_FLOAT, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1)),
            std::vector<Byte>{Byte(300 & 0xFF)});
}

TEST(PixelConversionTest, WideIntegerDestinationsSaturateInsteadOfWrapping) {
  std::vector<float> huge{1e30f, -1e30f};
  auto u = Convert<uint32_t>(huge, GL_LUMINANCE_ALPHA, GL_FLOAT, GL_RG, GL_UNSIGNED_INT, 2);
  EXPECT_EQ(u[0], 4294967295u);
  EXPECT_EQ(u[1], 4294967295u);  // green of a luminance pixel
  auto i = Convert<int32_t>(huge, GL_RG, GL_FLOAT, GL_RG, GL_INT, 2);
  EXPECT_EQ(i[0], 2147483647);
  EXPECT_EQ(i[1], -2147483647 - 1);
}

TEST(PixelConversionTest, PackedTypes) {
  using B = std::vector<Byte>;
  EXPECT_EQ((Convert<Byte>(std::vector<uint16_t>{0xFFFF}, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGBA, GL_UNSIGNED_BYTE,
                           4)),
            (B{248, 252, 248, 255}));
  // Red in the top bits of 5_6_5 goes to blue for BGR.
  EXPECT_EQ((Convert<Byte>(std::vector<uint16_t>{0xF800}, GL_BGR, GL_UNSIGNED_SHORT_5_6_5, GL_RGBA, GL_UNSIGNED_BYTE,
                           4)),
            (B{0, 0, 248, 255}));
  EXPECT_EQ((Convert<Byte>(std::vector<uint32_t>{0x44332211}, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, GL_RGBA,
                           GL_UNSIGNED_BYTE, 4)),
            (B{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ((Convert<Byte>(std::vector<uint32_t>{0x44332211}, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RGBA,
                           GL_UNSIGNED_BYTE, 4)),
            (B{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ((Convert<Byte>(std::vector<uint16_t>{0x8001}, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RGBA,
                           GL_UNSIGNED_BYTE, 4)),
            (B{8, 0, 0, 128}));
  EXPECT_EQ((Convert<Byte>(std::vector<uint32_t>{0xFFFFFFFFu}, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, GL_RGBA,
                           GL_UNSIGNED_BYTE, 4)),
            (B{255, 255, 255, 192}));
  EXPECT_EQ((Convert<Byte>(B{0xFF}, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, GL_RGBA, GL_UNSIGNED_BYTE, 4)),
            (B{224, 224, 192, 255}));
  // Every packed type without an alpha field gives opaque pixels.
  EXPECT_EQ((Convert<Byte>(B{0x00}, GL_BGR, GL_UNSIGNED_BYTE_2_3_3_REV, GL_RGBA, GL_UNSIGNED_BYTE, 4)),
            (B{0, 0, 0, 255}));
  EXPECT_EQ((Convert<Byte>(std::vector<uint16_t>{0x001F}, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV, GL_RGBA,
                           GL_UNSIGNED_BYTE, 4)),
            (B{248, 0, 0, 255}));
}

TEST(PixelConversionTest, ErrorsNameTheirCause) {
  Byte src[4] = {}, dst[16] = {};
  auto message = [&](Cardinal sf, Cardinal st, Cardinal df, Cardinal dt) {
    try {
      ConvertPixels(src, dst, sf, df, st, dt, 1, 1);
    } catch (const EGLImageUtils& e) {
      return e.Message();
    }
    return String(u"no error");
  };
  EXPECT_EQ(message(GL_RGB, GL_UNSIGNED_BYTE, GL_RGB, GL_UNSIGNED_BYTE_3_3_2), u"Unimplemented type of conversion");
  EXPECT_EQ(message(GL_LUMINANCE, GL_UNSIGNED_SHORT_5_6_5, GL_RGBA, GL_UNSIGNED_BYTE), u"Invalid data type");
  EXPECT_EQ(message(GL_RGBA, 0x1234, GL_RGBA, GL_UNSIGNED_BYTE), u"Unimplemented type of conversion");
  EXPECT_EQ(message(GL_RGBA, GL_UNSIGNED_BYTE, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE), u"Invalid data type");
  EXPECT_EQ(message(GL_RGBA, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE),
            u"Unimplemented type of conversion");
  // Nothing at all for a width below 1.
  EXPECT_NO_THROW(ConvertPixels(src, dst, GL_RGBA, GL_RGBA, 0x1234, GL_UNSIGNED_BYTE, 0, 1));
}

TEST(PixelConversionTest, S3TCBlocks) {
  // c0 = c1 (white): the three-colour rule, colour 3 transparent. Indices:
  // texel 0 -> 0, texel 1 -> 3, texel 2 -> 2, the rest 0.
  const Byte dxt1[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0 | (3 << 2) | (2 << 4), 0, 0, 0};
  std::vector<Byte> out(4 * 4 * 4, 0x55);
  ConvertPixels(dxt1, out.data(), GL_RGBA, GL_RGBA, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_UNSIGNED_BYTE, 4, 4);
  EXPECT_EQ(out[3], 255);   // texel 0 opaque
  EXPECT_EQ(out[7], 0);     // texel 1: colour 3, transparent
  EXPECT_EQ(out[11], 255);  // texel 2: colour 2 opaque
  EXPECT_EQ(out[0], 248);

  // A 2 x 2 image is the top-left corner of one block: texels 0, 1 of the
  // first block row (texel 1 the transparent colour 3) and texels 4, 5.
  std::vector<Byte> small(2 * 2 * 4, 0x55);
  ConvertPixels(dxt1, small.data(), GL_RGBA, GL_RGBA, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_UNSIGNED_BYTE, 2, 2);
  EXPECT_EQ(small, (std::vector<Byte>{248, 252, 248, 255, 248, 252, 248, 0, 248, 252, 248, 255, 248, 252, 248, 255}));

  // 6 x 5: two block columns, two block rows; the edge blocks give their
  // first columns and rows and nothing is written past the image.
  Byte four[4 * 8] = {};
  const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // red, green, blue, white
  for (int b = 0; b < 4; ++b) {
    four[b * 8] = four[b * 8 + 2] = Byte(colours[b] & 0xFF);
    four[b * 8 + 1] = four[b * 8 + 3] = Byte(colours[b] >> 8);
  }
  std::vector<Byte> edges(6 * 5 * 4 + 4, 0x55);
  ConvertPixels(four, edges.data(), GL_RGBA, GL_RGBA, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_UNSIGNED_BYTE, 6, 5);
  auto pixel = [&](int x, int y) { return std::vector<Byte>(&edges[(y * 6 + x) * 4], &edges[(y * 6 + x) * 4 + 3]); };
  EXPECT_EQ(pixel(0, 0), (std::vector<Byte>{248, 0, 0}));
  EXPECT_EQ(pixel(5, 0), (std::vector<Byte>{0, 252, 0}));
  EXPECT_EQ(pixel(0, 4), (std::vector<Byte>{0, 0, 248}));
  EXPECT_EQ(pixel(5, 4), (std::vector<Byte>{248, 252, 248}));
  EXPECT_EQ((std::vector<Byte>(edges.end() - 4, edges.end())), (std::vector<Byte>(4, 0x55)));

  // DXT5: alpha palette a0 = 255, a1 = 0 (a1 < a0: eight-value ramp);
  // texel 0 index 1 -> 0, texel 1 index 2 -> (6*255 + 0 + 3) div 7 = 219.
  Byte dxt5[16] = {255, 0, 1 | (2 << 3), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ConvertPixels(dxt5, out.data(), GL_RGBA, GL_RGBA, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_UNSIGNED_BYTE, 4, 4);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(out[7], 219);
  EXPECT_EQ(out[11], 255);

  // DXT3: explicit 4-bit alpha times 17.
  Byte dxt3[16] = {0x2F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ConvertPixels(dxt3, out.data(), GL_RGBA, GL_RGBA, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_UNSIGNED_BYTE, 4, 4);
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[7], 34);
}

TEST(PixelConversionTest, ChannelBlocks) {
  // Endpoints 200, 100 (e1 < e0): index 2 -> (6*200 + 100) div 7 = 185.
  const Byte latc1[8] = {200, 100, 1 | (2 << 3), 0, 0, 0, 0, 0};
  std::vector<Byte> out(64, 0x55);
  ConvertPixels(latc1, out.data(), GL_RGBA, GL_RGBA, GL_COMPRESSED_LUMINANCE_LATC1_EXT, GL_UNSIGNED_BYTE, 4, 4);
  EXPECT_EQ((std::vector<Byte>(out.begin(), out.begin() + 12)),
            (std::vector<Byte>{100, 100, 100, 255, 185, 185, 185, 255, 200, 200, 200, 255}));
  // RGTC1: red only.
  ConvertPixels(latc1, out.data(), GL_RGBA, GL_RGBA, GL_COMPRESSED_RED_RGTC1, GL_UNSIGNED_BYTE, 4, 4);
  EXPECT_EQ((std::vector<Byte>(out.begin(), out.begin() + 4)), (std::vector<Byte>{100, 0, 0, 255}));
  // Signed: values doubled, opaque alpha 127; e0 = e1 selects the 6-value
  // ramp whose index 7 is 127 (254 after doubling, clamped to 255 by the
  // unsigned-byte packer only when above).
  const Byte signedBlock[8] = {10, 10, 7, 0, 0, 0, 0, 0};
  ConvertPixels(signedBlock, out.data(), GL_RGBA, GL_RGBA, GL_COMPRESSED_SIGNED_RED_RGTC1, GL_UNSIGNED_BYTE, 4, 4);
  EXPECT_EQ((std::vector<Byte>(out.begin(), out.begin() + 8)), (std::vector<Byte>{254, 0, 0, 127, 20, 0, 0, 127}));
}

TEST(ResampleTest, Kernels) {
  EXPECT_FLOAT_EQ(TriangleKernel(0.25f), 0.75f);
  EXPECT_EQ(TriangleKernel(1.0f), 0.0f);
  EXPECT_EQ(Lanczos3Kernel(0), 1.0f);
  EXPECT_NEAR(Lanczos3Kernel(1), 0.0f, 1e-6);
  EXPECT_NEAR(Lanczos3Kernel(-2), 0.0f, 1e-6);
  EXPECT_EQ(Lanczos3Kernel(3), 0.0f);
  EXPECT_EQ(Lanczos3Kernel(-7.5f), 0.0f);
  EXPECT_GT(Lanczos3Kernel(0.5f), 0.5f);
}

TEST(ResampleTest, ReducingMirrorsAndSumsUnnormalisedWeights) {
  // 4 -> 2 with the triangle kernel: output 0 takes 1/9, 2/9, 3/9, 2/9, 1/9
  // of pixels 2, 1, 0, 1, 2; output 1 is centred on pixel 3.
  const std::vector<float> src{0.0f, 9.0f / 255, 18.0f / 255, 27.0f / 255};
  std::vector<float> dst(2);
  ResampleImage(src.data(), dst.data(), GL_RED, GL_FLOAT, TriangleKernel, 4, 1, 2, 1);
  EXPECT_NEAR(dst[0] * 255, (1 * 18 + 2 * 9 + 3 * 0 + 2 * 9 + 1 * 18) / 9.0, 1e-4);
  // Around pixel 3: candidates 1..5 mirror to 1, 2, 3, 3, 2.
  EXPECT_NEAR(dst[1] * 255, (1 * 9 + 2 * 18 + 3 * 27 + 2 * 27 + 1 * 18) / 9.0, 1e-4);
}

TEST(ResampleTest, OnePixelAndEnlarging) {
  const Byte one[4] = {10, 20, 30, 40};
  Byte out[4] = {};
  ResampleImage(one, out, GL_RGBA, GL_UNSIGNED_BYTE, TriangleKernel, 1, 1, 1, 1);
  EXPECT_EQ((std::vector<Byte>(out, out + 4)), (std::vector<Byte>{10, 20, 30, 40}));

  // Enlarging a constant row keeps it constant under the triangle kernel.
  std::vector<Byte> row(100, 77), wide(128, 0);
  ResampleImage(row.data(), wide.data(), GL_LUMINANCE, GL_UNSIGNED_BYTE, TriangleKernel, 100, 1, 128, 1);
  for (Byte b : wide) ASSERT_NEAR(b, 77, 1);

  // Nothing happens for a zero width; a type without packer raises after
  // filtering and leaves the destination as it was.
  ResampleImage(one, out, GL_RGBA, GL_UNSIGNED_BYTE, TriangleKernel, 0, 1, 1, 1);
  uint16_t packed = 0xFFFF, target = 0x1234;
  EXPECT_THROW(ResampleImage(&packed, &target, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, TriangleKernel, 1, 1, 1, 1),
               EGLImageUtils);
  EXPECT_EQ(target, 0x1234);
}

TEST(ResampleTest, MipmapChain) {
  // 64 x 1: the height stays 1 and every level of a constant row is the
  // constant times the (unnormalised) sum of the weights.
  std::vector<Byte> level0(4 * 4 * 4, 100);
  std::vector<Byte> l1(2 * 2 * 4, 0), l2(4, 0);
  BuildMipmapChain(level0.data(), {l1.data(), l2.data()}, GL_RGBA, 4, 4, TriangleKernel, GL_UNSIGNED_BYTE);
  // 4 -> 2: scale 1/3, weights sum to 1.
  for (Byte b : l1) EXPECT_NEAR(b, 100, 1);
  // 2 -> 1: scale floored at 0.25, weights 1/4, 1/2 (mirrored -> 1/4..) sum
  // over candidates -3..3 of tri(j/4)/4 = 1.
  EXPECT_EQ(l2[0], 100);

  std::vector<Byte> strip(64, 50), s1(32, 0);
  BuildMipmapChain(strip.data(), {s1.data()}, GL_LUMINANCE, 64, 1, TriangleKernel, GL_UNSIGNED_BYTE);
  for (Byte b : s1) EXPECT_NEAR(b, 50, 2);
  EXPECT_EQ(HalveDimension(1), 1);
  EXPECT_EQ(HalveDimension(3), 1);
  EXPECT_EQ(HalveDimension(64), 32);
}

}  // namespace
