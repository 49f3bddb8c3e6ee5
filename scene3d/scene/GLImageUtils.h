#pragma once
// Pixel conversion between OpenGL (colour format, data type) pairs, and the
// filtered size changes of client-side images. Every conversion passes
// through one intermediate form: four singles per pixel on a scale where 255
// is full intensity. An unpacker per data type reads into that form, a packer
// per data type writes out of it; compressed blocks can be read, not written.
#include <vector>

#include "classlib/SysUtils.h"

KESTRANE_EXCEPTION(EGLImageUtils, Exception)

struct TGLPixelRGBAFloat {
  Single r, g, b, a;
};
static_assert(sizeof(TGLPixelRGBAFloat) == 16);

// Weight of a source pixel at a (scaled) distance.
using TImageFilterFunction = Single (*)(Single x);
Single TriangleKernel(Single x);
Single Lanczos3Kernel(Single x);
// Support half-width, in source pixels, of every kernel.
inline constexpr Single FilterWidth = 5;

using TPointerArray = std::vector<void*>;

// n div 2, never below 1.
inline Integer HalveDimension(Integer n) { return n / 2 > 1 ? n / 2 : 1; }

// Converts width x height pixels. Nothing for width < 1; height < 1 counts as 1.
// EGLImageUtils "Unimplemented type of conversion" for a data type without
// unpacker or packer, "Invalid data type" for a colour format the routine of
// that type does not handle.
void ConvertPixels(const void* source, void* destination, Cardinal srcColorFormat, Cardinal dstColorFormat,
                   Cardinal srcDataType, Cardinal dstDataType, Integer width, Integer height);

// Brings an image to a new size with the same format and type.
void ResampleImage(const void* source, void* destination, Cardinal colorFormat, Cardinal dataType,
                   TImageFilterFunction filter, Integer srcWidth, Integer srcHeight, Integer dstWidth,
                   Integer dstHeight);

// Fills levels 1.. (one destination each) from level 0, each level filtered
// from the one before.
void BuildMipmapChain(const void* source, const TPointerArray& destinations, Cardinal colorFormat, Integer width,
                      Integer height, TImageFilterFunction filter, Cardinal dataType);

// The two halves of a conversion, for callers that filter in between.
using TPixelUnpacker = void (*)(const void* source, TGLPixelRGBAFloat* dest, Cardinal colorFormat, Integer width,
                                Integer height);
using TPixelPacker = void (*)(const TGLPixelRGBAFloat* source, void* dest, Cardinal colorFormat, Integer width,
                              Integer height);
// The routines of the first table row of the type; the raising stand-ins when
// the type has none.
TPixelUnpacker FindPixelUnpacker(Cardinal dataType);
TPixelPacker FindPixelPacker(Cardinal dataType);
