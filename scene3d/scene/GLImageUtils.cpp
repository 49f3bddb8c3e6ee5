/*
 * Converts, resamples and builds mipmap levels of images by way of a float RGBA buffer in which a
 * full channel is nominally 255. A table maps a data type to an unpacker that fills this buffer
 * and a packer that writes it out; the entry points at the end look both up and run them around an
 * optional filter step. Filtering is separable: contributor lists say which source pixels make up
 * each output, and a horizontal pass is followed by a vertical one. There is no shared mutable
 * state, and an unsupported type or format ends in an EGLImageUtils exception.
 */
#include "scene3d/scene/GLImageUtils.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <algorithm>
#include <memory>

#include "scene3d/foundation/GLUtils.h"
#include "scene3d/foundation/GLVectorGeometry.h"

namespace {

// GL enumerants of the client formats and types handled here.
enum : Cardinal {
  cRED = 6403, cGREEN = 6404, cBLUE = 6405, cALPHA = 6406, cRGB = 6407, cRGBA = 6408, cLUMINANCE = 6409,
  cLUMINANCE_ALPHA = 6410, cINTENSITY = 32841, cBGR = 32992, cBGRA = 32993, cRG = 33319, cRG_INTEGER = 33320,
  cRED_INTEGER = 36244, cGREEN_INTEGER = 36245, cBLUE_INTEGER = 36246, cALPHA_INTEGER = 36247,
  cRGB_INTEGER = 36248, cRGBA_INTEGER = 36249, cBGR_INTEGER = 36250, cBGRA_INTEGER = 36251,
  cLUMINANCE_INTEGER = 36252, cLUMINANCE_ALPHA_INTEGER = 36253
};

// Raised when a colour format does not fit the chosen data type. A data type without a converter
// takes the other path, through UnpackNone or PackNone to RaiseUnimplemented.
[[noreturn]] void RaiseInvalidDataType() { throw EGLImageUtils(u"Invalid data type"); }
[[noreturn]] void RaiseUnimplemented() { throw EGLImageUtils(u"Unimplemented type of conversion"); }

// The plain format of an integer twin; isInteger tells which it was.
Cardinal BaseFormat(Cardinal format, bool& isInteger) {
  // Set up front so that the cases only have to return. Plain and unknown formats both reach the
  // default, which clears the flag and passes the value on unchanged; refusing unknown ones is
  // left to the callers.
  isInteger = true;
  switch (format) {
    case cRED_INTEGER: return cRED;
    case cGREEN_INTEGER: return cGREEN;
    case cBLUE_INTEGER: return cBLUE;
    case cALPHA_INTEGER: return cALPHA;
    case cRGB_INTEGER: return cRGB;
    case cRGBA_INTEGER: return cRGBA;
    case cBGR_INTEGER: return cBGR;
    case cBGRA_INTEGER: return cBGRA;
    case cLUMINANCE_INTEGER: return cLUMINANCE;
    case cLUMINANCE_ALPHA_INTEGER: return cLUMINANCE_ALPHA;
    case cRG_INTEGER: return cRG;
    default: isInteger = false; return format;
  }
}

// A width below 1 means no pixels, but a height below 1 counts as one row, so 5 x 0 gives 5. The
// factors are widened before the product so that large images do not overflow Integer.
size_t PixelCount(Integer width, Integer height) {
  if (width < 1) return 0;
  return size_t(width) * size_t(height < 1 ? 1 : height);
}

// ---- Plain unpackers ------------------------------------------------------------

template <class T>
T ReadValue(const Byte*& p) {
  // Copied bytewise because the source need not be aligned for T: 16-bit values may start at an
  // odd address. The bytes are taken in the host's order.
  T v;
  std::memcpy(&v, p, sizeof(T));
  p += sizeof(T);
  return v;
}

// Conv brings one stored component to the 0 to 255 scale. Integer twins are read exactly like
// their plain formats. The format is checked before the pixel loop, so a bad one throws with dest
// untouched, even for an empty image.
template <class T, Single (*Conv)(T)>
void UnpackPlain(const void* source, TGLPixelRGBAFloat* dest, Cardinal colorFormat, Integer width, Integer height) {
  bool isInteger;
  const Cardinal f = BaseFormat(colorFormat, isInteger);
  if (f == cINTENSITY && isInteger) RaiseInvalidDataType();
  switch (f) {
    case cRED: case cGREEN: case cBLUE: case cALPHA: case cRGB: case cRGBA: case cLUMINANCE:
    case cLUMINANCE_ALPHA: case cINTENSITY: case cBGR: case cBGRA: case cRG:
      break;
    default:
      RaiseInvalidDataType();
  }
  const Byte* p = static_cast<const Byte*>(source);
  const size_t n = PixelCount(width, height);
  // Each call advances p, so the order of the assignments in the cases below is the order of the
  // components in memory. Reordering them, for instance putting r first in the BGR case, would
  // swap channels.
  auto next = [&p]() { return Conv(ReadValue<T>(p)); };
  for (size_t i = 0; i < n; ++i) {
    TGLPixelRGBAFloat& d = dest[i];
    switch (f) {
      // Colour channels absent from the format become 0 and an absent alpha becomes 255, which is
      // opaque on this scale.
      case cRED: d.r = next(); d.g = 0; d.b = 0; d.a = 255; break;
      case cGREEN: d.r = 0; d.g = next(); d.b = 0; d.a = 255; break;
      case cBLUE: d.r = 0; d.g = 0; d.b = next(); d.a = 255; break;
      case cALPHA: d.r = 0; d.g = 0; d.b = 0; d.a = next(); break;
      case cRGB: d.r = next(); d.g = next(); d.b = next(); d.a = 255; break;
      case cRGBA: d.r = next(); d.g = next(); d.b = next(); d.a = next(); break;
      // One read feeds all three channels; calling next() per channel would consume three
      // components and shift all later pixels.
      case cLUMINANCE: d.r = d.g = d.b = next(); d.a = 255; break;
      case cLUMINANCE_ALPHA: d.r = d.g = d.b = next(); d.a = next(); break;
      case cINTENSITY: d.r = d.g = d.b = d.a = next(); break;
      case cBGR: d.b = next(); d.g = next(); d.r = next(); d.a = 255; break;
      case cBGRA: d.b = next(); d.g = next(); d.r = next(); d.a = next(); break;
      case cRG: d.r = next(); d.g = next(); d.b = 0; d.a = 255; break;
    }
  }
}

Single FromUByte(uint8_t v) { return v; }
Single FromByte(int8_t v) { return v; }
// Dividing by 256 drops 16-bit values to the 8-bit scale while keeping the fraction: 32768 becomes
// 128 and 65535 becomes about 255.996, so results may slightly exceed 255.
Single FromUShort(uint16_t v) { return Single(v) / 256.0f; }
Single FromShort(int16_t v) { return Single(v) / 256.0f; }
// The divisor is 2 to the 24th, which leaves the top 8 bits as the whole part: 2147483648 becomes
// 128.
Single FromUInt(uint32_t v) { return Single(v) / 16777216.0f; }
Single FromInt(int32_t v) { return Single(v) / 16777216.0f; }
// Floats count 1.0 as full intensity, hence 255. Values outside 0 to 1 are not clamped here and
// travel through the buffer as they are.
Single FromFloat(float v) { return v * 255.0f; }
Single FromHalf(uint16_t v) { return HalfFloatToSingle(v) * 255.0f; }

// ---- Packed unpackers -------------------------------------------------------------

// The four fields of one packed value in r, g, b, a order (first, second,
// third colour field, alpha); alpha < 0 means the type carries none, and such
// a pixel is opaque like the plain types without alpha (a transparent
// default would make every 5_6_5 or 3_3_2 picture invisible once blended).
using TFieldDecoder = void (*)(uint32_t v, Single f[4]);

// F3 and F4 are the colour formats the packed type accepts in its own field order; the BGR or BGRA
// counterpart is accepted too. Decode works on the value widened to 32 bits, whatever the size of
// T.
template <class T, Cardinal F3, Cardinal F4, TFieldDecoder Decode>
void UnpackPacked(const void* source, TGLPixelRGBAFloat* dest, Cardinal colorFormat, Integer width, Integer height) {
  bool isInteger;
  const Cardinal f = BaseFormat(colorFormat, isInteger);
  // Decoders always deliver the first field in slot 0, so a BGR or BGRA source needs only slots 0
  // and 2 exchanged. Green and alpha keep their places.
  bool swap;
  if (f == F3 || f == F4) swap = false;
  else if ((F3 == cRGB && f == cBGR) || (F3 == cRGBA && f == cBGRA)) swap = true;
  else RaiseInvalidDataType();
  const Byte* p = static_cast<const Byte*>(source);
  const size_t n = PixelCount(width, height);
  for (size_t i = 0; i < n; ++i) {
    Single fl[4];
    Decode(uint32_t(ReadValue<T>(p)), fl);
    TGLPixelRGBAFloat& d = dest[i];
    d.r = swap ? fl[2] : fl[0];
    d.g = fl[1];
    d.b = swap ? fl[0] : fl[2];
    d.a = fl[3] >= 0 ? fl[3] : 255;
  }
}

// Extracts count bits starting at bit lo. Callers pass 256 divided by the number of field values
// as the scale, so a 5-bit 31 becomes 31 * 8 = 248 and not 255. The count must stay below 32, or
// the shift is undefined.
inline Single Bits(uint32_t v, int lo, int count, Single scale) {
  return Single((v >> lo) & ((1u << count) - 1)) * scale;
}

// Red sits in the top three bits here, so 0xE0 gives 7 * 32 = 224; Dec233R finds it in the lowest
// three. The -1 in the last slot is the mark for a type without alpha that UnpackPacked turns into
// 255.
void Dec332(uint32_t v, Single f[4]) { f[0] = Bits(v, 5, 3, 32); f[1] = Bits(v, 2, 3, 32); f[2] = Bits(v, 0, 2, 64); f[3] = -1; }
void Dec233R(uint32_t v, Single f[4]) { f[0] = Bits(v, 0, 3, 32); f[1] = Bits(v, 3, 3, 32); f[2] = Bits(v, 6, 2, 64); f[3] = -1; }
// Bytes in memory order: the value was read little-endian.
void Dec8888(uint32_t v, Single f[4]) { f[0] = Bits(v, 0, 8, 1); f[1] = Bits(v, 8, 8, 1); f[2] = Bits(v, 16, 8, 1); f[3] = Bits(v, 24, 8, 1); }
void Dec8888R(uint32_t v, Single f[4]) { f[0] = Bits(v, 24, 8, 1); f[1] = Bits(v, 16, 8, 1); f[2] = Bits(v, 8, 8, 1); f[3] = Bits(v, 0, 8, 1); }
void Dec4444(uint32_t v, Single f[4]) { f[0] = Bits(v, 8, 4, 16); f[1] = Bits(v, 12, 4, 16); f[2] = Bits(v, 0, 4, 16); f[3] = Bits(v, 4, 4, 16); }
void Dec4444R(uint32_t v, Single f[4]) { f[0] = Bits(v, 0, 4, 16); f[1] = Bits(v, 4, 4, 16); f[2] = Bits(v, 8, 4, 16); f[3] = Bits(v, 12, 4, 16); }
void Dec565(uint32_t v, Single f[4]) { f[0] = Bits(v, 11, 5, 8); f[1] = Bits(v, 5, 6, 4); f[2] = Bits(v, 0, 5, 8); f[3] = -1; }
void Dec565R(uint32_t v, Single f[4]) { f[0] = Bits(v, 0, 5, 8); f[1] = Bits(v, 5, 6, 4); f[2] = Bits(v, 11, 5, 8); f[3] = -1; }
void Dec5551(uint32_t v, Single f[4]) { f[0] = Bits(v, 11, 5, 8); f[1] = Bits(v, 6, 5, 8); f[2] = Bits(v, 1, 5, 8); f[3] = Bits(v, 0, 1, 128); }
void Dec1555R(uint32_t v, Single f[4]) { f[0] = Bits(v, 0, 5, 8); f[1] = Bits(v, 5, 5, 8); f[2] = Bits(v, 10, 5, 8); f[3] = Bits(v, 15, 1, 128); }
// Ten-bit fields are scaled by a quarter, which keeps their extra precision as a fraction: 1023
// becomes 255.75.
void Dec1010102(uint32_t v, Single f[4]) { f[0] = Bits(v, 22, 10, 0.25f); f[1] = Bits(v, 12, 10, 0.25f); f[2] = Bits(v, 2, 10, 0.25f); f[3] = Bits(v, 0, 2, 64); }
void Dec2101010R(uint32_t v, Single f[4]) { f[0] = Bits(v, 0, 10, 0.25f); f[1] = Bits(v, 10, 10, 0.25f); f[2] = Bits(v, 20, 10, 0.25f); f[3] = Bits(v, 30, 2, 64); }

// ---- Compressed blocks --------------------------------------------------------------

struct TBlockRGBA {
  // Plain ints, so that weighted sums such as 2 * 248 + 248 can pass 255 before they are divided.
  int r, g, b, a;
};

// Read16, Read32 and Read48 assemble little-endian values from single bytes, so block data needs
// no alignment and decodes alike on any host.
inline uint16_t Read16(const Byte* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Read32(const Byte* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
inline uint64_t Read48(const Byte* p) {
  uint64_t v = 0;
  // Runs from the last byte down so that p[0] ends up in the lowest bits, where the index of the
  // first texel is expected. The 48 bits hold sixteen 3-bit indices.
  for (int i = 5; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

TBlockRGBA Expand565(uint16_t c) {
  return {((c >> 11) & 31) * 8, ((c >> 5) & 63) * 4, (c & 31) * 8, 255};
}

// Decodes the 8-byte colour part into the four palette colours.
void DecodeColorPalette(const Byte* p, bool fourColorOnly, TBlockRGBA pal[4]) {
  // The order of the two stored colours is itself information: c0 above c1 selects two blends at
  // thirds, otherwise entry 2 is the midpoint and entry 3 is transparent. They must be compared as
  // raw 16-bit values, before expansion. Formats with separate alpha pass fourColorOnly to ignore
  // the order.
  const uint16_t c0 = Read16(p), c1 = Read16(p + 2);
  pal[0] = Expand565(c0);
  pal[1] = Expand565(c1);
  const TBlockRGBA& a = pal[0];
  const TBlockRGBA& b = pal[1];
  if (fourColorOnly || c0 > c1) {
    // Adding 1 before dividing by 3 rounds to the nearest value: ends of 248 and 0 give 497 / 3 =
    // 165 here and 249 / 3 = 83 for the next entry.
    pal[2] = {(2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255};
    pal[3] = {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255};
  } else {
    pal[2] = {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 255};
    pal[3] = {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 0};
  }
}

// Runs Block(source of the block, texel values of 16 texels) for every 4 x 4
// block and stores the texels at their image places. An image whose sides are
// not multiples of 4 still has a block for its right and bottom edges (the
// compressed data always covers whole blocks); the texels of that block that
// fall outside the image are dropped.
template <class F>
void ForEachBlock(const void* source, TGLPixelRGBAFloat* dest, Integer width, Integer height, int blockBytes,
                  F decode) {
  if (width < 1) return;
  if (height < 1) height = 1;
  const Byte* p = static_cast<const Byte*>(source);
  // Rounded up so that partial edge blocks are counted. A 5 x 3 image has 2 x 1 blocks, and of the
  // second block only texels 0, 4 and 8 fall inside the image, in column 4.
  const Integer bw = (width + 3) / 4, bh = (height + 3) / 4;
  for (Integer by = 0; by < bh; ++by)
    for (Integer bx = 0; bx < bw; ++bx) {
      TGLPixelRGBAFloat texels[16];
      decode(p, texels);
      // Advances by a whole block even when some texels are dropped, since blocks are stored back
      // to back.
      p += blockBytes;
      for (int k = 0; k < 16; ++k) {
        const Integer x = bx * 4 + (k % 4), y = by * 4 + (k / 4);
        if (x >= width || y >= height) continue;
        dest[size_t(y) * size_t(width) + size_t(x)] = texels[k];
      }
    }
}

inline TGLPixelRGBAFloat ToPixel(const TBlockRGBA& c) { return {Single(c.r), Single(c.g), Single(c.b), Single(c.a)}; }

void UnpackDXT1(const void* source, TGLPixelRGBAFloat* dest, Cardinal, Integer width, Integer height) {
  ForEachBlock(source, dest, width, height, 8, [](const Byte* p, TGLPixelRGBAFloat* t) {
    TBlockRGBA pal[4];
    DecodeColorPalette(p, false, pal);
    // The colour part is two 16-bit colours followed by 32 bits of indices, two per texel starting
    // at the lowest bits. The colour format argument is ignored by the block decoders, as the
    // block layout alone fixes the channels.
    const uint32_t idx = Read32(p + 4);
    for (int k = 0; k < 16; ++k) t[k] = ToPixel(pal[(idx >> (2 * k)) & 3]);
  });
}

void UnpackDXT3(const void* source, TGLPixelRGBAFloat* dest, Cardinal, Integer width, Integer height) {
  ForEachBlock(source, dest, width, height, 16, [](const Byte* p, TGLPixelRGBAFloat* t) {
    TBlockRGBA pal[4];
    // The first 8 bytes hold alpha, so the colour part starts at byte 8 and its indices at byte
    // 12.
    DecodeColorPalette(p + 8, true, pal);
    const uint32_t idx = Read32(p + 12);
    for (int k = 0; k < 16; ++k) {
      TBlockRGBA c = pal[(idx >> (2 * k)) & 3];
      // Each row of four texels has its own 16-bit word with four bits per texel. Texel 6 is
      // column 2 of row 1, so it takes bits 8 to 11 of the word at p + 2. Multiplying by 17 maps
      // 15 exactly to 255.
      const uint16_t row = Read16(p + 2 * (k / 4));
      c.a = ((row >> (4 * (k % 4))) & 15) * 17;
      t[k] = ToPixel(c);
    }
  });
}

void AlphaPalette(int a0, int a1, int pal[8]) {
  pal[0] = a0;
  pal[1] = a1;
  // As with the colours, the order of the ends picks the mode: a falling pair gives six blends,
  // otherwise there are four blends plus fixed 0 and 255. The added 3 and 2 are half the divisors
  // and round to nearest, so 255 and 0 give 1533 / 7 = 219 for entry 2.
  if (a1 < a0) {
    for (int i = 0; i < 6; ++i) pal[2 + i] = ((6 - i) * a0 + (1 + i) * a1 + 3) / 7;
  } else {
    for (int i = 0; i < 4; ++i) pal[2 + i] = ((4 - i) * a0 + (1 + i) * a1 + 2) / 5;
    pal[6] = 0;
    pal[7] = 255;
  }
}

void UnpackDXT5(const void* source, TGLPixelRGBAFloat* dest, Cardinal, Integer width, Integer height) {
  ForEachBlock(source, dest, width, height, 16, [](const Byte* p, TGLPixelRGBAFloat* t) {
    int apal[8];
    AlphaPalette(p[0], p[1], apal);
    // Needs 64 bits: the index of texel 15 starts at bit 45, beyond a 32-bit value.
    const uint64_t aidx = Read48(p + 2);
    TBlockRGBA pal[4];
    DecodeColorPalette(p + 8, true, pal);
    const uint32_t idx = Read32(p + 12);
    for (int k = 0; k < 16; ++k) {
      TBlockRGBA c = pal[(idx >> (2 * k)) & 3];
      // Replaces the 255 that the colour palette carries with the texel's own interpolated alpha.
      c.a = apal[(aidx >> (3 * k)) & 7];
      t[k] = ToPixel(c);
    }
  });
}

// One channel block of the one- and two-channel formats: 16 palette values.
void DecodeChannelBlock(const Byte* p, bool isSigned, int out[16]) {
  // Signed ends are sign-extended before the comparison below. Comparing the raw bytes would rank
  // -1 (255) above 1 and choose the wrong palette mode.
  const int e0 = isSigned ? int(int8_t(p[0])) : int(p[0]);
  const int e1 = isSigned ? int(int8_t(p[1])) : int(p[1]);
  int pal[8];
  pal[0] = e0;
  pal[1] = e1;
  if (e1 < e0) {
    // Unlike AlphaPalette there is no rounding term, so the division truncates toward zero: ends
    // of 10 and 0 give 60 / 7 = 8.
    for (int i = 0; i < 6; ++i) pal[2 + i] = ((6 - i) * e0 + (1 + i) * e1) / 7;
  } else {
    for (int i = 0; i < 4; ++i) pal[2 + i] = ((4 - i) * e0 + (1 + i) * e1) / 5;
    pal[6] = isSigned ? -127 : 0;
    pal[7] = isSigned ? 127 : 255;
  }
  const uint64_t idx = Read48(p + 2);
  for (int k = 0; k < 16; ++k) out[k] = pal[(idx >> (3 * k)) & 7] * (isSigned ? 2 : 1);
}

enum TChannelLayout { clLuminance, clLuminanceAlpha, clRed, clRedGreen };

template <TChannelLayout Layout, bool Signed>
void UnpackChannels(const void* source, TGLPixelRGBAFloat* dest, Cardinal, Integer width, Integer height) {
  // Two-channel layouts store a second 8-byte block after the first, hence the 16-byte step. For
  // the others c2 stays zero and is not used.
  constexpr bool two = Layout == clLuminanceAlpha || Layout == clRedGreen;
  ForEachBlock(source, dest, width, height, two ? 16 : 8, [](const Byte* p, TGLPixelRGBAFloat* t) {
    int c1[16], c2[16] = {};
    DecodeChannelBlock(p, Signed, c1);
    if (two) DecodeChannelBlock(p + 8, Signed, c2);
    const Single opaque = Signed ? 127 : 255;
    for (int k = 0; k < 16; ++k) {
      const Single v = Single(c1[k]), w = Single(c2[k]);
      switch (Layout) {
        case clLuminance: t[k] = {v, v, v, opaque}; break;
        case clLuminanceAlpha: t[k] = {v, v, v, w}; break;
        case clRed: t[k] = {v, 0, 0, opaque}; break;
        case clRedGreen: t[k] = {v, w, 0, opaque}; break;
      }
    }
  });
}

void UnpackNone(const void*, TGLPixelRGBAFloat*, Cardinal, Integer, Integer) { RaiseUnimplemented(); }

// ---- Packers -----------------------------------------------------------------

// Truncation toward zero that stays defined for values outside the integer
// range and for NaN.
inline int64_t SafeTrunc(double x) {
  // Casting NaN or an out-of-range double to an integer is undefined in C++, so these cases are
  // answered first. The limit of 9.2e18 lies just below 2 to the 63rd.
  if (std::isnan(x)) return 0;
  if (x >= 9.2e18) return INT64_MAX;
  if (x <= -9.2e18) return INT64_MIN;
  return int64_t(x);
}

template <class T>
void WriteValue(Byte*& p, T v) {
  std::memcpy(p, &v, sizeof(T));
  p += sizeof(T);
}

// Integer types: the clamped writer keeps the range of the type, the
// unclamped one (integer twins) keeps the low bytes of the truncated value.
template <class T>
struct IntWriter {
  // -127 and -32767 for the narrow signed types (both signed ends equal),
  // the full range for 32-bit integers. The 32-bit tops stop at the largest
  // value of the type instead of wrapping to 0 or to the most negative one.
  static constexpr double Lo = !std::numeric_limits<T>::is_signed ? 0.0
                               : sizeof(T) == 4 ? double(std::numeric_limits<T>::min())
                                                : double(-std::numeric_limits<T>::max());
  // Held as double because the largest 32-bit values are not exact in Single: 4294967295 would
  // round up to 4294967296 and no longer fit the type.
  static constexpr double Hi = double(std::numeric_limits<T>::max());
  static void Clamped(Byte*& p, Single x) {
    double v = double(x);
    // With uint8_t, -5 becomes 0, 300 becomes 255 and 12.9 becomes 12, as the fraction is cut and
    // not rounded. NaN fails both comparisons and is turned into 0 by SafeTrunc.
    if (v < Lo) v = Lo;
    if (v > Hi) v = Hi;
    WriteValue<T>(p, T(SafeTrunc(v)));
  }
  // Going through uint64_t makes the wrap well defined for negative values too: for uint8_t, 300
  // becomes 44 and -1 becomes 255.
  static void Unclamped(Byte*& p, Single x) { WriteValue<T>(p, T(uint64_t(SafeTrunc(x)))); }
};

struct FloatWriter {
  // Undoes the factor of FromFloat without clamping, so values beyond 0 to 1 survive. Integer
  // twins are written the same way, as Unclamped only forwards.
  static void Clamped(Byte*& p, Single x) { WriteValue<float>(p, x / 255.0f); }
  static void Unclamped(Byte*& p, Single x) { Clamped(p, x); }
};

struct HalfWriter {
  static void Clamped(Byte*& p, Single x) { WriteValue<uint16_t>(p, SingleToHalfFloat(x / 255.0f)); }
  static void Unclamped(Byte*& p, Single x) { Clamped(p, x); }
};

template <class W>
void PackPlain(const TGLPixelRGBAFloat* source, void* dest, Cardinal colorFormat, Integer width, Integer height) {
  bool isInteger;
  const Cardinal f = BaseFormat(colorFormat, isInteger);
  switch (f) {
    case cRED: case cGREEN: case cBLUE: case cALPHA: case cRGB: case cRGBA: case cLUMINANCE:
    case cLUMINANCE_ALPHA: case cBGR: case cBGRA: case cRG:
      break;
    case cINTENSITY:
      if (!isInteger) break;
      [[fallthrough]];
    default:
      RaiseInvalidDataType();
  }
  // The writer is chosen once for the whole image, since only the format decides between clamping
  // and wrapping.
  auto put = isInteger ? &W::Unclamped : &W::Clamped;
  Byte* p = static_cast<Byte*>(dest);
  const size_t n = PixelCount(width, height);
  for (size_t i = 0; i < n; ++i) {
    const TGLPixelRGBAFloat& s = source[i];
    // Luminance is the plain average of the channels, not a perceptual weighting: pure red of 255
    // gives 85.
    const Single L = (s.r + s.g + s.b) / 3.0f;
    switch (f) {
      case cRED: put(p, s.r); break;
      case cGREEN: put(p, s.g); break;
      case cBLUE: put(p, s.b); break;
      case cALPHA: put(p, s.a); break;
      case cRGB: put(p, s.r); put(p, s.g); put(p, s.b); break;
      case cRGBA: put(p, s.r); put(p, s.g); put(p, s.b); put(p, s.a); break;
      case cLUMINANCE: put(p, L); break;
      case cLUMINANCE_ALPHA: put(p, L); put(p, s.a); break;
      case cINTENSITY: put(p, L); break;
      case cBGR: put(p, s.b); put(p, s.g); put(p, s.r); break;
      case cBGRA: put(p, s.b); put(p, s.g); put(p, s.r); put(p, s.a); break;
      case cRG: put(p, s.r); put(p, s.g); break;
    }
  }
}

// Packed and compressed types are readable only; their table rows use this packer, so choosing one
// as a destination throws.
void PackNone(const TGLPixelRGBAFloat*, void*, Cardinal, Integer, Integer) { RaiseUnimplemented(); }

// One data type with its two directions. Compressed formats are keyed in the same dataType column,
// so a single lookup serves both kinds.
struct TConverterRow {
  Cardinal dataType;
  TPixelUnpacker unpacker;
  TPixelPacker packer;
};

const TConverterRow PixelConverterTable[] = {
    {5121, UnpackPlain<uint8_t, FromUByte>, PackPlain<IntWriter<uint8_t>>},
    {32818, UnpackPacked<uint8_t, cRGB, cRGB, Dec332>, PackNone},
    {33634, UnpackPacked<uint8_t, cRGB, cRGB, Dec233R>, PackNone},
    {5120, UnpackPlain<int8_t, FromByte>, PackPlain<IntWriter<int8_t>>},
    {5123, UnpackPlain<uint16_t, FromUShort>, PackPlain<IntWriter<uint16_t>>},
    {5122, UnpackPlain<int16_t, FromShort>, PackPlain<IntWriter<int16_t>>},
    {5125, UnpackPlain<uint32_t, FromUInt>, PackPlain<IntWriter<uint32_t>>},
    {5124, UnpackPlain<int32_t, FromInt>, PackPlain<IntWriter<int32_t>>},
    {5126, UnpackPlain<float, FromFloat>, PackPlain<FloatWriter>},
    {5131, UnpackPlain<uint16_t, FromHalf>, PackPlain<HalfWriter>},
    {32821, UnpackPacked<uint32_t, cRGBA, cRGBA, Dec8888>, PackNone},
    {33639, UnpackPacked<uint32_t, cRGBA, cRGBA, Dec8888R>, PackNone},
    {32819, UnpackPacked<uint16_t, cRGBA, cRGBA, Dec4444>, PackNone},
    {33637, UnpackPacked<uint16_t, cRGBA, cRGBA, Dec4444R>, PackNone},
    {33635, UnpackPacked<uint16_t, cRGB, cRGB, Dec565>, PackNone},
    {33636, UnpackPacked<uint16_t, cRGB, cRGB, Dec565R>, PackNone},
    {32820, UnpackPacked<uint16_t, cRGBA, cRGBA, Dec5551>, PackNone},
    {33638, UnpackPacked<uint16_t, cRGBA, cRGBA, Dec1555R>, PackNone},
    {32822, UnpackPacked<uint32_t, cRGBA, cRGBA, Dec1010102>, PackNone},
    {33640, UnpackPacked<uint32_t, cRGBA, cRGBA, Dec2101010R>, PackNone},
    {33776, UnpackDXT1, PackNone},
    {33777, UnpackDXT1, PackNone},
    {33778, UnpackDXT3, PackNone},
    {33779, UnpackDXT5, PackNone},
    {35916, UnpackNone, PackNone},
    {35917, UnpackNone, PackNone},
    {35918, UnpackNone, PackNone},
    {35919, UnpackNone, PackNone},
    {35952, UnpackChannels<clLuminance, false>, PackNone},
    {35953, UnpackChannels<clLuminance, true>, PackNone},
    {35954, UnpackChannels<clLuminanceAlpha, false>, PackNone},
    {35955, UnpackChannels<clLuminanceAlpha, true>, PackNone},
    {34871, UnpackNone, PackNone},
    {36283, UnpackChannels<clRed, false>, PackNone},
    {36284, UnpackChannels<clRed, true>, PackNone},
    {36285, UnpackChannels<clRedGreen, false>, PackNone},
    {36286, UnpackChannels<clRedGreen, true>, PackNone},
};
// Has to be raised together with the table when a row is added.
static_assert(sizeof(PixelConverterTable) / sizeof(PixelConverterTable[0]) == 37);

// ---- Contributors -------------------------------------------------------------------

struct TContributor {
  // The index is already folded into the source range by Mirror, so the filter passes use it
  // without a check.
  Integer pixel;
  Single weight;
};
using TContributorList = std::vector<std::vector<TContributor>>;

Integer Mirror(Integer j, Integer n) {
  // Folds an index outside 0 to n - 1 back inside; n must be at least 1. The left edge reflects
  // about pixel 0 (-1 becomes 1), while the right edge repeats the last pixel: with n = 4, 4
  // becomes 3 and 5 becomes 2. The final clamps catch images narrower than the filter, such as n =
  // 1 with j = -2.
  if (j < 0) j = -j;
  else if (j >= n) {
    j = 2 * n - j - 1;
    if (j < 0) j = 0;
  }
  if (j < 0) j = 0;
  if (j > n - 1) j = n - 1;
  return j;
}

// Contributors of m outputs over n source pixels with scale s; reducing
// selects the scaled kernel (always taken by the mipmap chain).
TContributorList Contributors(Integer m, Integer n, Single s, TImageFilterFunction filter, bool reducing) {
  TContributorList list(size_t(m < 0 ? 0 : m));
  for (Integer i = 0; i < m; ++i) {
    // Maps output i to its position in the source. Reducing 5 pixels to 3 with s = 0.5 puts the
    // centres at 0, 2 and 4, so both end pixels are kept.
    const Single center = Single(i) / s;
    auto& c = list[size_t(i)];
    if (reducing) {
      // The kernel is widened by 1 / s so that all source pixels between two outputs contribute,
      // and the weights are divided by the same factor to keep their sum near 1. With s = 0.5
      // TriangleKernel gives 0.5 at distance 0 and 0.25 at distance 1.
      const Single w = FilterWidth / s, fs = 1.0f / s;
      c.reserve(size_t(std::trunc(2 * w + 1)) + 1);
      for (Integer j = FloatFloor(center - w), last = FloatCeil(center + w); j <= last; ++j) {
        const Single weight = filter((center - Single(j)) / fs) / fs;
        if (weight == 0) continue;
        // Mirroring can list a pixel twice, as -1 and 1 both become pixel 1. The entries are not
        // merged, because the passes simply add them up.
        c.push_back({Mirror(j, n), weight});
      }
    } else {
      const Single w = FilterWidth;
      for (Integer j = FloatFloor(center - w), last = FloatCeil(center + w); j <= last; ++j) {
        const Single weight = filter(center - Single(j));
        if (weight == 0) continue;
        c.push_back({Mirror(j, n), weight});
      }
    }
  }
  return list;
}

// Horizontal pass: rows of src (sw x h) into dst (dw x h).
void FilterRows(const TGLPixelRGBAFloat* src, TGLPixelRGBAFloat* dst, Integer sw, Integer dw, Integer h,
                const TContributorList& contrib) {
  // Needs one contributor list per output column, with indices below sw, and src and dst must not
  // overlap. Sums are not clamped, so the negative lobes of a kernel like Lanczos can leave 0 to
  // 255 until the packer handles them.
  for (Integer y = 0; y < h; ++y) {
    const TGLPixelRGBAFloat* row = src + size_t(y) * size_t(sw);
    for (Integer x = 0; x < dw; ++x) {
      Single r = 0, g = 0, b = 0, a = 0;
      for (const TContributor& c : contrib[size_t(x)]) {
        const TGLPixelRGBAFloat& p = row[c.pixel];
        r += c.weight * p.r;
        g += c.weight * p.g;
        b += c.weight * p.b;
        a += c.weight * p.a;
      }
      dst[size_t(y) * size_t(dw) + size_t(x)] = {r, g, b, a};
    }
  }
}

// Vertical pass: columns of src (w x sh) into dst (w x dh).
void FilterColumns(const TGLPixelRGBAFloat* src, TGLPixelRGBAFloat* dst, Integer w, Integer dh,
                   const TContributorList& contrib) {
  // Here a contributor index names a source row, so it is multiplied by the width. The source
  // height is not needed, as Mirror has already bounded the indices.
  for (Integer x = 0; x < w; ++x)
    for (Integer y = 0; y < dh; ++y) {
      Single r = 0, g = 0, b = 0, a = 0;
      for (const TContributor& c : contrib[size_t(y)]) {
        const TGLPixelRGBAFloat& p = src[size_t(c.pixel) * size_t(w) + size_t(x)];
        r += c.weight * p.r;
        g += c.weight * p.g;
        b += c.weight * p.b;
        a += c.weight * p.a;
      }
      dst[size_t(y) * size_t(w) + size_t(x)] = {r, g, b, a};
    }
}

// Relates the distances between first and last pixels, not the sizes, so the ends line up: 4 to 7
// pixels gives 6 / 3 = 2. A single source pixel has no such distance and would divide by zero, so
// the plain ratio is used.
Single AxisScale(Integer dst, Integer src) {
  return src == 1 ? Single(dst) / Single(src) : Single(dst - 1) / Single(src - 1);
}

}  // namespace

Single TriangleKernel(Single x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

Single Lanczos3Kernel(Single x) {
  // The formula below divides by t squared, so its limit of 1 at the centre is given directly.
  // Beyond 3 the kernel is zero; in between it can be negative, about -0.135 at 1.5.
  if (x == 0) return 1;
  const Single ax = std::fabs(x);
  if (ax >= 3) return 0;
  const Single t = Single(3.14159265358979323846 * double(ax));
  return 3 * std::sin(t) * std::sin(t / 3) / (t * t);
}

// Never answers null: an unknown type gets UnpackNone, which throws when it is called.
TPixelUnpacker FindPixelUnpacker(Cardinal dataType) {
  for (const TConverterRow& r : PixelConverterTable)
    if (r.dataType == dataType) return r.unpacker;
  return UnpackNone;
}

TPixelPacker FindPixelPacker(Cardinal dataType) {
  for (const TConverterRow& r : PixelConverterTable)
    if (r.dataType == dataType) return r.packer;
  return PackNone;
}

void ConvertPixels(const void* source, void* destination, Cardinal srcColorFormat, Cardinal dstColorFormat,
                   Cardinal srcDataType, Cardinal dstDataType, Integer width, Integer height) {
  if (width < 1) return;
  if (height < 1) height = 1;
  // The source is read completely before the destination is written, so the two may share memory.
  // Unpackers and packers check the format first, so a rejected conversion leaves the destination
  // unchanged.
  std::vector<TGLPixelRGBAFloat> buf(PixelCount(width, height), TGLPixelRGBAFloat{0, 0, 0, 0});
  FindPixelUnpacker(srcDataType)(source, buf.data(), srcColorFormat, width, height);
  FindPixelPacker(dstDataType)(buf.data(), destination, dstColorFormat, width, height);
}

void ResampleImage(const void* source, void* destination, Cardinal colorFormat, Cardinal dataType,
                   TImageFilterFunction filter, Integer srcWidth, Integer srcHeight, Integer dstWidth,
                   Integer dstHeight) {
  if (srcWidth < 1 || dstWidth < 1) return;
  if (srcHeight < 1) srcHeight = 1;
  if (dstHeight < 1) dstHeight = 1;
  const TPixelUnpacker unpack = FindPixelUnpacker(dataType);
  const TPixelPacker pack = FindPixelPacker(dataType);
  std::vector<TGLPixelRGBAFloat> unpacked(PixelCount(srcWidth, srcHeight), TGLPixelRGBAFloat{0, 0, 0, 0});
  unpack(source, unpacked.data(), colorFormat, srcWidth, srcHeight);
  const Single xscale = AxisScale(dstWidth, srcWidth), yscale = AxisScale(dstHeight, srcHeight);

  // Holds the new width but still the old height, since only rows have been filtered at this
  // stage.
  std::vector<TGLPixelRGBAFloat> horizontal(PixelCount(dstWidth, srcHeight));
  {
    const TContributorList contrib = Contributors(dstWidth, srcWidth, xscale, filter, xscale < 1);
    FilterRows(unpacked.data(), horizontal.data(), srcWidth, dstWidth, srcHeight, contrib);
  }
  const TContributorList contrib = Contributors(dstHeight, srcHeight, yscale, filter, yscale < 1);
  // The unpacked source is no longer needed after the horizontal pass, so its buffer is reused for
  // the final image.
  unpacked.assign(PixelCount(dstWidth, dstHeight), TGLPixelRGBAFloat{0, 0, 0, 0});
  FilterColumns(horizontal.data(), unpacked.data(), dstWidth, dstHeight, contrib);
  pack(unpacked.data(), destination, colorFormat, dstWidth, dstHeight);
}

void BuildMipmapChain(const void* source, const TPointerArray& destinations, Cardinal colorFormat, Integer width,
                      Integer height, TImageFilterFunction filter, Cardinal dataType) {
  if (width < 1) return;
  if (height < 1) height = 1;
  // All levels lie one after another in a single buffer, with the source first. An empty
  // destination list leaves just the source, and nothing is written out.
  size_t total = PixelCount(width, height);
  {
    Integer w = width, h = height;
    for (size_t i = 0; i < destinations.size(); ++i) {
      w = HalveDimension(w);
      h = HalveDimension(h);
      total += PixelCount(w, h);
    }
  }
  std::vector<TGLPixelRGBAFloat> chain(total, TGLPixelRGBAFloat{0, 0, 0, 0});
  // Sized for the first and largest level and overwritten by each later one.
  std::vector<TGLPixelRGBAFloat> horizontal(PixelCount(width, height));
  const TPixelUnpacker unpack = FindPixelUnpacker(dataType);
  const TPixelPacker pack = FindPixelPacker(dataType);
  unpack(source, chain.data(), colorFormat, width, height);

  size_t prev = 0;
  Integer w = width, h = height;
  for (void* dest : destinations) {
    const Integer w2 = HalveDimension(w), h2 = HalveDimension(h);
    // Going from 2 pixels to 1 the end-to-end ratio is 0 / 1 = 0, by which Contributors would
    // divide. The floor of 0.25 prevents that and also limits how far the kernel is stretched.
    const Single xscale = std::max(w == 1 ? Single(w2) / Single(w) : Single(w2 - 1) / Single(w - 1), 0.25f);
    const Single yscale = std::max(h == 1 ? Single(h2) / Single(h) : Single(h2 - 1) / Single(h - 1), 0.25f);
    const TContributorList cx = Contributors(w2, w, xscale, filter, true);
    const TContributorList cy = Contributors(h2, h, yscale, filter, true);
    // Each level is filtered from the float values of the one before, not from its packed form, so
    // rounding to the data type does not build up along the chain.
    FilterRows(chain.data() + prev, horizontal.data(), w, w2, h, cx);
    // Must use w and h of the current level, before they are replaced below, because it steps over
    // that level's pixels to the start of the next.
    const size_t next = prev + PixelCount(w, h);
    FilterColumns(horizontal.data(), chain.data() + next, w2, h2, cy);
    pack(chain.data() + next, dest, colorFormat, w2, h2);
    prev = next;
    w = w2;
    h = h2;
  }
}
