/*
 * Holds images as one malloc'ed block, from single pictures to mipmapped volumes, cube maps and
 * arrays, and moves them between bitmaps, pixel filters and OpenGL textures. The level descriptors
 * in FLOD say where each level lies in the block; they are derived from level 0's size, the
 * element size and the cube and array flags, so they must be recomputed after one of these
 * changes. The base class keeps the block and does the texture transfers, while the derived image
 * adds conversions, mipmap building and a blank state in which sizes and formats count but pixels
 * do not. The size setters make an image blank, and turning blank off allocates the block to be
 * filled. Most pixel operations first narrow the image to a single level of 8-bit RGBA, which
 * discards other levels, faces, layers and slices.
 */
#include "scene3d/scene/GLGraphics.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/GLStageLog.h"
#include "scene3d/foundation/GLUtils.h"
#include "scene3d/foundation/GLVectorGeometry.h"

namespace {

constexpr const char* cUnit = "GLGraphics";

// The line argument is a fixed number that tells the checks of this unit apart, not a position in
// the source.
void Require(bool condition, const String& text, int line) { glassert::Check(condition, text, cUnit, line); }

// The built-in error picture: a 64 x 64 RGB checkerboard of magenta and dark
// grey, bottom row first.
const Byte* ErrorPicture() {
  static Byte data[16384];
  // The picture is drawn on the first call and kept for later ones, so callers share the array and
  // must not free it.
  static bool made = false;
  if (!made) {
    std::memset(data, 0, sizeof data);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Rows are packed without padding: pixel (x, y) starts at byte 3 * (64 * y + x).
        Byte* p = data + 3 * (y * 64 + x);
        // Squares are 8 pixels wide, and an even sum of square column and row gives magenta. Pixel
        // (9, 0) is in column 1, row 0: the sum is odd, so it is grey.
        const bool on = ((x / 8) + (y / 8)) % 2 == 0;
        p[0] = on ? 255 : 48;
        p[1] = on ? 0 : 48;
        p[2] = on ? 255 : 48;
      }
    made = true;
  }
  return data;
}

bool HasBGRA() { return CurrentGL()->EXT_bgra; }

}  // namespace

// Counts the levels of a full chain, level 0 included, by halving until the largest counted side
// is 1. An 8 x 2 picture gives 8 x 2, 4 x 1, 2 x 1 and 1 x 1, so 4. Depth takes part just when
// halveDepth is set, as the layers of an array stay the same in number at each level. Sides of 0
// give 1.
Integer MipmapLevelCount(Integer width, Integer height, Integer depth, bool halveDepth) {
  if (depth < 1) depth = 1;
  Integer n = 1;
  while (width > 1 || height > 1 || (halveDepth && depth > 1)) {
    width = HalveDimension(width);
    height = HalveDimension(height);
    if (halveDepth) depth = HalveDimension(depth);
    ++n;
  }
  return n;
}

// ---- TGLBaseImage ------------------------------------------------------------------

// The image is its own notification root: it has no owner to report to.
TGLBaseImage::TGLBaseImage()
    : TDataFile(nullptr),
      FFinishEvent(std::make_unique<TFinishTaskEvent>()),
      fColorFormat(GL_RGBA),
      fInternalFormat(tfRGBA8),
      fDataType(GL_UNSIGNED_BYTE) {}

// Each descriptor owns its PBO, which is why Assign copies the descriptors field by field and
// leaves that pointer out: two images would otherwise delete the same object.
TGLBaseImage::~TGLBaseImage() {
  FreeData();
  for (TGLImageLevelDesc& d : FLOD) {
    delete d.PBO;
    d.PBO = nullptr;
  }
}

// Resizes the block and keeps its leading bytes, so level 0, which starts at offset 0, survives
// both growing and shrinking. Added bytes are not cleared. Since realloc and free handle the
// block, a buffer handed to SetDataDirect must come from malloc or calloc.
void TGLBaseImage::ReallocData(size_t size) {
  // What realloc does with size 0 depends on the implementation, so that case is handled here and
  // leaves fData null.
  if (size == 0) {
    FreeData();
    return;
  }
  // The result goes to a local first: when realloc fails the old block still exists, and fData
  // must go on pointing to it.
  void* p = std::realloc(fData, size);
  if (!p) throw EOutOfMemory(u"Out of memory");
  fData = static_cast<Byte*>(p);
}

void TGLBaseImage::FreeData() {
  std::free(fData);
  fData = nullptr;
}

// Derives size, offset and byte count of each level from level 0. All GLImageLevelCount
// descriptors are filled, even those past fLevelCount, so a filled descriptor does not mean that
// the level has pixels.
void TGLBaseImage::UpdateLevelsInfo() {
  const bool compressed = IsCompressed();
  uint64_t offset = 0;
  for (int L = 0; L < GLImageLevelCount; ++L) {
    TGLImageLevelDesc& d = FLOD[L];
    if (L > 0) {
      const TGLImageLevelDesc& p = FLOD[L - 1];
      d.Width = HalveDimension(p.Width);
      d.Height = HalveDimension(p.Height);
      // An array keeps its layer count on smaller levels, while a volume halves its depth down to
      // 0, which counts as one layer below.
      d.Depth = fTextureArray ? p.Depth : p.Depth / 2;
    }
    // Levels lie one after another, so a level's offset is the sum of the padded sizes before it.
    d.Offset = Cardinal(offset);
    uint64_t layers = uint64_t(fTextureArray ? Depth() : d.Depth);
    if (layers == 0) layers = 1;
    uint64_t w = uint64_t(d.Width < 0 ? 0 : d.Width), h = uint64_t(d.Height < 0 ? 0 : d.Height);
    // Compressed images are counted in blocks of 4 x 4 texels, with fElementSize as the bytes of
    // one block. A 5 x 5 level takes 2 x 2 blocks.
    if (compressed) {
      w = (w + 3) / 4;
      h = (h + 3) / 4;
      if (h == 0) h = 1;
    }
    uint64_t size = w * h * layers * uint64_t(fElementSize);
    // The six faces of a cube map share one level. For a cube map array they are already counted
    // among the layers.
    if (fCubeMap && !fTextureArray) size *= 6;
    // Pads the level to a multiple of 4 bytes: a 3 x 3 level of 3-byte pixels has 27 bytes and
    // takes 28. The padding comes after the last row, not after each row.
    size = (size + 3) & ~uint64_t(3);
    // Sizes are 32-bit in the descriptors; an image beyond that cannot be
    // held, and a wrapped size would under-allocate the buffer.
    if (size > 0xFFFFFFFFull || offset + size > 0xFFFFFFFFull) throw EOutOfMemory(u"Image too large");
    d.Size = Cardinal(size);
    offset += size;
  }
}

// Gives the bytes needed for the levels in use, and refreshes the descriptors as a side effect, on
// which callers such as SetColorFormatDataType rely.
Cardinal TGLBaseImage::DataSize() {
  UpdateLevelsInfo();
  if (IsEmpty()) return 0;
  uint64_t s = 0;
  for (int L = 0; L < fLevelCount; ++L) s += FLOD[L].Size;
  return Cardinal(s);
}

Byte* TGLBaseImage::GetLevelAddress(TGLImageLODRange L) { return fData + GetLevelOffset(L); }

Byte* TGLBaseImage::GetLevelFaceAddress(TGLImageLODRange L, Integer face) {
  UpdateLevelsInfo();
  // The level's padding is at most 3 bytes, so dividing by 6 still gives the exact face size: six
  // faces of one 3-byte pixel make 18 bytes, padded to 20, and 20 / 6 is 3.
  return fData + FLOD[L].Offset + Cardinal(face) * (FLOD[L].Size / 6);
}

// The tests run in rising priority and the last match wins, so their order matters. A cube map of
// height 1 first matches ttTexture1D and then becomes ttTextureCube; the float format range at the
// end overrides the shape altogether.
TGLTextureTarget TGLBaseImage::GetTextureTarget() const {
  TGLTextureTarget t = ttTexture2D;
  if (Height() == 1) t = ttTexture1D;
  if (fCubeMap) t = ttTextureCube;
  if (IsVolume()) t = ttTexture3D;
  if (fTextureArray) {
    t = Depth() < 2 ? ttTexture1DArray : ttTexture2DArray;
    if (fCubeMap) t = ttTextureCubeArray;
  }
  if (fInternalFormat >= tfFLOAT_R16 && fInternalFormat <= tfFLOAT_RGBA32) t = ttTextureRect;
  return t;
}

// Drops the smaller levels from the description alone; the block keeps its size here, and the
// override in TGLImage shrinks it.
void TGLBaseImage::UnMipmap() {
  for (int L = 1; L < GLImageLevelCount; ++L) FLOD[L].Width = FLOD[L].Height = FLOD[L].Depth = 0;
  fLevelCount = 1;
}

void TGLBaseImage::Assign(const TPersistent* Source) {
  if (!Source) return;
  // Between images the pixels are copied into a block of this object's own, so the two share
  // nothing afterwards.
  if (auto* src = dynamic_cast<const TGLBaseImage*>(Source)) {
    if (src == this) return;
    // The const is cast away because DataSize below refreshes the source's descriptors.
    auto* s = const_cast<TGLBaseImage*>(src);
    for (int L = 0; L < GLImageLevelCount; ++L) {
      FLOD[L].Width = s->FLOD[L].Width;
      FLOD[L].Height = s->FLOD[L].Height;
      FLOD[L].Depth = s->FLOD[L].Depth;
      FLOD[L].Offset = s->FLOD[L].Offset;
      FLOD[L].Size = s->FLOD[L].Size;
    }
    fLevelCount = s->fLevelCount;
    fColorFormat = s->fColorFormat;
    fInternalFormat = s->fInternalFormat;
    fDataType = s->fDataType;
    fElementSize = s->fElementSize;
    fCubeMap = s->fCubeMap;
    fTextureArray = s->fTextureArray;
    const Cardinal size = s->DataSize();
    ReallocData(size);
    if (size && s->fData) std::memcpy(fData, s->fData, size);
    return;
  }
  TDataFile::Assign(Source);
}

// ---- TGLImage: sizes and formats -------------------------------------------------------

TGLImage::TGLImage() { FBlank = false; }

// Changing a side makes the image blank, because the pixels no longer fit the description. The
// usual order is to set the sizes, then the format, then SetBlank(false), then fill the pixels.
void TGLImage::SetWidth(Integer v) {
  if (v == Width()) return;
  Require(v >= 0, u"Assertion failure", 1);
  FLOD[0].Width = v;
  FBlank = true;
}

void TGLImage::SetHeight(Integer v) {
  if (v == Height()) return;
  Require(v >= 0, u"Assertion failure", 2);
  FLOD[0].Height = v;
  FBlank = true;
}

void TGLImage::SetDepth(Integer v) {
  if (v == Depth()) return;
  Require(v >= 0, u"Assertion failure", 3);
  FLOD[0].Depth = v;
  FBlank = true;
}

void TGLImage::SetCubeMap(bool v) {
  if (v == fCubeMap) return;
  fCubeMap = v;
  FBlank = true;
}

void TGLImage::SetTextureArray(bool v) {
  if (v == fTextureArray) return;
  fTextureArray = v;
  FBlank = true;
}

void TGLImage::SetBlank(bool v) {
  // Leaving the blank state allocates room for the described levels. The bytes are not cleared, so
  // the caller has to fill them.
  if (!v && !IsEmpty()) ReallocData(DataSize());
  FBlank = v;
}

// Common end of a failed conversion: the failure is logged and the image turns into the error
// picture instead of passing the exception on.
void TGLImage::ConvertFailed() {
  SharedLogSession()->LogError(Format(u"%s: can't convert image to RGBA8 format", {ClassName()}));
  SetErrorImage();
}

// Converts the pixels of all levels in use to another layout. The internal format stays as it is,
// since just the client side description changes.
void TGLImage::SetColorFormatDataType(Cardinal AColorFormat, Cardinal ADataType) {
  // A blank image has no pixels that count, so recording the new format is enough.
  if (FBlank) {
    fColorFormat = AColorFormat;
    fDataType = ADataType;
    fElementSize = TexelSizeOfFormatAndType(AColorFormat, ADataType);
    return;
  }
  UpdateLevelsInfo();
  // The old descriptors are saved because DataSize below recomputes offsets and sizes for the new
  // element size, while the source pixels still lie at the old offsets.
  TGLImageLevelDesc old[GLImageLevelCount];
  for (int L = 0; L < GLImageLevelCount; ++L) old[L] = FLOD[L];
  fOldColorFormat = fColorFormat;
  fOldDataType = fDataType;
  fColorFormat = AColorFormat;
  fDataType = ADataType;
  fElementSize = TexelSizeOfFormatAndType(AColorFormat, ADataType);
  // An image without pixels has nothing to convert.
  if (!fData) return;
  // From here FLOD describes the new buffer and old[] the one still in fData.
  const Cardinal size = DataSize();
  Byte* fresh = static_cast<Byte*>(std::malloc(size ? size : 1));
  if (!fresh) throw EOutOfMemory(u"Out of memory");
  try {
    // The faces, layers or slices of a level lie back to back: they are
    // converted as one picture that many times higher. Every byte of the new
    // buffer is written (a volume's slices and a cube's faces included), and
    // the buffer matches the new element size.
    const Integer faces = fCubeMap && !fTextureArray ? 6 : 1;
    for (int L = fLevelCount - 1; L >= 0; --L) {
      // A flat image has depth 0 but still one layer. A cube map with 32 x 32 faces is thus
      // converted as a picture of 32 x 192.
      const Integer layers = std::max(fTextureArray ? Depth() : old[L].Depth, 1);
      ConvertPixels(fData + old[L].Offset, fresh + FLOD[L].Offset, fOldColorFormat, fColorFormat, fOldDataType,
                    fDataType, old[L].Width, old[L].Height * layers * faces);
    }
  } catch (const Exception&) {
    // The new buffer is not yet owned by the image, so it is freed here before the error picture
    // replaces the old pixels.
    std::free(fresh);
    ConvertFailed();
    return;
  }
  FreeData();
  SetDataDirect(fresh);
}

// Turns the image into one flat level of 8-bit RGBA. This loses data for good: the conversion
// reads Width() x Height() pixels from the start of the block, so of a cube map, array or volume
// the first face, layer or slice is what remains.
void TGLImage::Narrow() {
  // An image already in this form is left alone, so repeated calls cost nothing and pointers into
  // the block stay valid.
  if (fColorFormat == GL_RGBA && Depth() == 0 && fDataType == GL_UNSIGNED_BYTE && fLevelCount == 1 &&
      !fTextureArray && !fCubeMap)
    return;
  // Without pixels there is nothing to narrow (a blank image).
  if (!fData) return;
  // Shrinks the block to level 0 while the descriptors still match the old format.
  UnMipmap();
  const size_t size = size_t(std::max(Width(), 0)) * size_t(std::max(Height(), 0)) * 4;
  Byte* fresh = static_cast<Byte*>(std::malloc(size ? size : 1));
  if (!fresh) throw EOutOfMemory(u"Out of memory");
  try {
    ConvertPixels(fData, fresh, fColorFormat, GL_RGBA, fDataType, GL_UNSIGNED_BYTE, Width(), Height());
  } catch (const Exception&) {
    std::free(fresh);
    ConvertFailed();
    return;
  }
  // The description changes after the conversion has succeeded, together with the buffer, so the
  // two never disagree in between.
  fInternalFormat = tfRGBA8;
  fColorFormat = GL_RGBA;
  fDataType = GL_UNSIGNED_BYTE;
  fElementSize = 4;
  FLOD[0].Depth = 0;
  fTextureArray = false;
  fCubeMap = false;
  FreeData();
  SetDataDirect(fresh);
}

// Replaces size, format and pixels by the 64 x 64 picture, so that an image whose conversion
// failed can still be shown.
void TGLImage::SetErrorImage() {
  UnMipmap();
  FLOD[0].Width = 64;
  FLOD[0].Height = 64;
  FLOD[0].Depth = 0;
  fInternalFormat = tfRGB8;
  fColorFormat = GL_RGB;
  fDataType = GL_UNSIGNED_BYTE;
  fElementSize = 4;
  fCubeMap = false;
  fTextureArray = false;
  ReallocData(DataSize());
  std::memcpy(fData, ErrorPicture(), 16384);
}

void TGLImage::UnMipmap() {
  TGLBaseImage::UnMipmap();
  // Level 0 lies at the start of the block, so shrinking it cuts off just the smaller levels.
  if (!FBlank && !IsEmpty()) ReallocData(DataSize());
}

// Builds the full chain from level 0, replacing an existing one. Nothing happens on a blank image,
// as it has no pixels to filter.
void TGLImage::GenerateMipmap(TImageFilterFunction filter) {
  if (FBlank) return;
  UnMipmap();
  // The chain is filtered from the pixels and written back in the image's
  // own type. Compressed blocks cannot be written back, so such an image
  // keeps its single level: the upload then sends no chain instead of
  // levels of unfilled bytes.
  if (IsCompressed()) return;
  const bool volume = IsVolume();
  // The count has to be set before the block grows, because DataSize adds up fLevelCount levels. A
  // flat 16 x 16 image gets 5 levels.
  fLevelCount = MipmapLevelCount(Width(), Height(), Depth(), volume);
  ReallocData(DataSize());
  // A 1 x 1 image is its own whole chain.
  if (!fData || fLevelCount < 2) return;
  try {
    if (volume)
      FillVolumeLevels(filter);
    else
      FillPlaneLevels(filter);
  } catch (const Exception& e) {
    // A type that can be read but not written (the packed types): no chain.
    UnMipmap();
    SharedLogSession()->LogError(Format(u"%s: can't build mipmaps: %s", {ClassName(), e.Message()}));
  }
}

// Address of one face, layer or slice inside a level. It takes fElementSize as the size of one
// texel, so it does not hold for compressed images, and the descriptors must be up to date.
Byte* TGLImage::PlaneAddress(Integer L, Integer plane) {
  const TGLImageLevelDesc& d = FLOD[L];
  return fData + d.Offset + size_t(plane) * size_t(d.Width) * size_t(d.Height) * size_t(fElementSize);
}

// Each face of a cube map and each layer of an array (or the one plane of a
// plain image) gets a chain of its own, filtered from its own level 0.
void TGLImage::FillPlaneLevels(TImageFilterFunction filter) {
  UpdateLevelsInfo();
  // A cube map always has six planes whatever its depth says; otherwise a depth of 0 stands for
  // one plane.
  const Integer planes = fCubeMap && !fTextureArray ? 6 : std::max(Depth(), 1);
  for (Integer z = 0; z < planes; ++z) {
    TPointerArray dest;
    // The destinations are this same plane in the smaller levels, in falling size, so one call
    // fills the whole chain of the plane.
    for (Integer L = 1; L < fLevelCount; ++L) dest.push_back(PlaneAddress(L, z));
    BuildMipmapChain(PlaneAddress(0, z), dest, fColorFormat, Width(), Height(), filter, fDataType);
  }
}

// A volume halves its depth too: each slice of a level is the average of
// the two slices of the level before that it covers (a trailing odd slice
// is dropped, as an odd column is), reduced in width and height.
void TGLImage::FillVolumeLevels(TImageFilterFunction filter) {
  UpdateLevelsInfo();
  const TPixelUnpacker unpack = FindPixelUnpacker(fDataType);
  const TPixelPacker pack = FindPixelPacker(fDataType);
  // The levels must be made in rising order, since each one is read from the one before it.
  for (Integer L = 1; L < fLevelCount; ++L) {
    const TGLImageLevelDesc& prev = FLOD[L - 1];
    const Integer prevSlices = std::max(prev.Depth, 1), slices = std::max(FLOD[L].Depth, 1);
    const size_t pixels = size_t(prev.Width) * size_t(prev.Height);
    std::vector<TGLPixelRGBAFloat> a(pixels), b(pixels);
    // Holds the averaged slice in the image's own pixel type, as BuildMipmapChain reads its source
    // in that type.
    std::vector<Byte> mixed(pixels * size_t(fElementSize) + 4);
    for (Integer z = 0; z < slices; ++z) {
      // Slice z covers slices 2z and 2z + 1 of the level before. With 5 slices before, this level
      // has 2: slice 1 averages 2 and 3, and slice 4 is dropped. Once the depth has reached 1 both
      // indices clamp to 0.
      const Integer s0 = std::min(2 * z, prevSlices - 1), s1 = std::min(2 * z + 1, prevSlices - 1);
      const Byte* source = PlaneAddress(L - 1, s0);
      // With a single source slice there is nothing to average, and it is reduced straight from
      // the previous level.
      if (s1 != s0) {
        unpack(source, a.data(), fColorFormat, prev.Width, prev.Height);
        unpack(PlaneAddress(L - 1, s1), b.data(), fColorFormat, prev.Width, prev.Height);
        for (size_t i = 0; i < pixels; ++i)
          a[i] = {(a[i].r + b[i].r) * 0.5f, (a[i].g + b[i].g) * 0.5f, (a[i].b + b[i].b) * 0.5f,
                  (a[i].a + b[i].a) * 0.5f};
        pack(a.data(), mixed.data(), fColorFormat, prev.Width, prev.Height);
        source = mixed.data();
      }
      BuildMipmapChain(source, TPointerArray{PlaneAddress(L, z)}, fColorFormat, prev.Width, prev.Height, filter,
                       fDataType);
    }
  }
}

// Gives direct access to a row of RGBA pixels, narrowing the image first. Row 0 is the bottom one
// for images loaded from bitmaps in the default direction. The index is not checked, and the
// pointer holds until the block is next replaced or resized.
TGLPixel32* TGLImage::GetScanLine(Integer index) {
  Narrow();
  if (!fData) return nullptr;
  return reinterpret_cast<TGLPixel32*>(fData + size_t(index) * size_t(Width()) * 4);
}

// ---- Assignments ----------------------------------------------------------------------

void TGLImage::ResetPlain(Integer w, Integer h, Cardinal colorFormat, Integer elementSize) {
  // Must come before the new sizes are set, as it resizes the block according to the old
  // description.
  UnMipmap();
  FLOD[0].Width = w;
  FLOD[0].Height = h;
  FLOD[0].Depth = 0;
  fColorFormat = colorFormat;
  fInternalFormat = tfRGBA8;
  fDataType = GL_UNSIGNED_BYTE;
  fElementSize = elementSize;
  fCubeMap = false;
  fTextureArray = false;
  // Needs the fields above already set. An image with a zero side ends up without a block, so
  // callers test fData or loop over zero rows.
  ReallocData(DataSize());
  FBlank = false;
}

// Walks the bitmap rows and hands each to copyRow with its place in the image. ResetPlain must
// have run before, since the sizes and the element size come from this image.
template <class F>
void TGLImage::ForEachBitmapRow(TBitmap* bmp, F copyRow) {
  const Integer h = Height(), w = Width();
  for (Integer i = 0; i < h; ++i) {
    // Bitmaps count rows from the top and the image from the bottom, so by default the order is
    // flipped: with 4 rows, bitmap row 0 goes to image row 3. The flag reads bitmap row 3 for
    // image row 3 instead, which keeps the row numbers.
    const Integer bitmapRow = FVerticalReverseOnAssignFromBitmap ? h - 1 - i : i;
    const Byte* src = static_cast<const Byte*>(bmp->ScanLine(bitmapRow));
    Byte* dst = fData + size_t(h - 1 - i) * size_t(w) * size_t(fElementSize);
    copyRow(src, dst, w);
  }
}

// The class library's bitmaps hand out rows of 32-bit blue, green, red,
// alpha pixels whatever their format; a 24-bit bitmap's pixels are the first
// three bytes of each.
void TGLImage::AssignFromBitmap24(TBitmap* aBitmap) {
  Require(PixelFormatBitCount(aBitmap->PixelFormat()) == 24, u"Assertion failure", 10);
  // With BGRA support the bytes can stay in bitmap order and OpenGL is told so; without it red and
  // blue are swapped and an opaque alpha is added.
  if (HasBGRA()) {
    ResetPlain(aBitmap->Width(), aBitmap->Height(), GL_BGR, 3);
    ForEachBitmapRow(aBitmap, [](const Byte* s, Byte* d, Integer w) {
      for (Integer x = 0; x < w; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
      }
    });
  } else {
    Require(aBitmap->Width() % 4 == 0, u"Assertion failure", 11);
    ResetPlain(aBitmap->Width(), aBitmap->Height(), GL_RGBA, 4);
    ForEachBitmapRow(aBitmap, [](const Byte* s, Byte* d, Integer w) {
      for (Integer x = 0; x < w; ++x, s += 4, d += 4) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = 255;
      }
    });
  }
}

void TGLImage::AssignFromBitmap32(TBitmap* aBitmap) {
  Require(PixelFormatBitCount(aBitmap->PixelFormat()) == 32, u"Assertion failure", 12);
  // Decides between a plain row copy and a red and blue swap. In both cases the bitmap's own alpha
  // is kept.
  const bool bgra = HasBGRA();
  if (!bgra) Require(aBitmap->Width() % 4 == 0, u"Assertion failure", 13);
  ResetPlain(aBitmap->Width(), aBitmap->Height(), bgra ? GL_BGRA : GL_RGBA, 4);
  ForEachBitmapRow(aBitmap, [bgra](const Byte* s, Byte* d, Integer w) {
    if (bgra) {
      std::memcpy(d, s, size_t(w) * 4);
      return;
    }
    for (Integer x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  });
}

// Labels the bytes as RGBA but copies them in bitmap order, so the bitmap's blue ends up in the
// red place and its red in the blue place. Alpha becomes 255.
void TGLImage::AssignFromBitmap24WithoutRGBSwap(TBitmap* aBitmap) {
  Require(PixelFormatBitCount(aBitmap->PixelFormat()) == 24, u"Assertion failure", 14);
  Require(aBitmap->Width() % 4 == 0, u"Assertion failure", 15);
  ResetPlain(aBitmap->Width(), aBitmap->Height(), GL_RGBA, 4);
  ForEachBitmapRow(aBitmap, [](const Byte* s, Byte* d, Integer w) {
    for (Integer x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
    }
  });
}

void TGLImage::AssignFromPngImage(TPngImage* aPngImage) {
  TBitmap* bmp = aPngImage->Bitmap();
  // A PNG without a bitmap becomes an empty 0 x 0 image: the loop then has no rows and never
  // touches bmp.
  const Integer w = bmp ? bmp->Width() : 0, h = bmp ? bmp->Height() : 0;
  ResetPlain(w, h, GL_RGBA, 4);
  for (Integer i = 0; i < h; ++i) {
    // The rows are always flipped here; FVerticalReverseOnAssignFromBitmap is not consulted.
    const Byte* s = static_cast<const Byte*>(bmp->ScanLine(h - 1 - i));
    Byte* d = fData + size_t(i) * size_t(w) * 4;
    for (Integer x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  }
}

// Picks the copy method by the type of the source. The special types are tested before the general
// TGraphic, which is drawn onto a temporary bitmap, and what matches none of them goes to the base
// class.
void TGLImage::Assign(const TPersistent* Source) {
  if (!Source) return;
  if (auto* src = dynamic_cast<const TGLBaseImage*>(Source)) {
    if (src == this) return;
    auto* img = dynamic_cast<const TGLImage*>(src);
    FBlank = img ? img->FBlank : false;
    // A blank source passes on its description alone, and the old pixels are freed so that they
    // cannot be taken for pixels of the new size.
    if (FBlank) {
      for (int L = 0; L < GLImageLevelCount; ++L) {
        FLOD[L].Width = src->FLOD[L].Width;
        FLOD[L].Height = src->FLOD[L].Height;
        FLOD[L].Depth = src->FLOD[L].Depth;
        FLOD[L].Offset = src->FLOD[L].Offset;
        FLOD[L].Size = src->FLOD[L].Size;
      }
      fLevelCount = src->fLevelCount;
      fCubeMap = src->fCubeMap;
      fTextureArray = src->fTextureArray;
      fColorFormat = src->fColorFormat;
      fInternalFormat = src->fInternalFormat;
      fDataType = src->fDataType;
      fElementSize = src->fElementSize;
      FreeData();
    } else {
      TGLBaseImage::Assign(Source);
    }
    return;
  }
  if (auto* png = dynamic_cast<const TPngImage*>(Source)) {
    AssignFromPngImage(const_cast<TPngImage*>(png));
    return;
  }
  if (auto* bmp = dynamic_cast<const TBitmap*>(Source)) {
    auto* b = const_cast<TBitmap*>(bmp);
    const Integer bits = PixelFormatBitCount(b->PixelFormat());
    // Direct copying needs one of the two known pixel sizes, and without BGRA support a width
    // divisible by 4, as the called methods require it. Other bitmaps go on to the tests below.
    if ((bits == 24 || bits == 32) && (b->Width() % 4 == 0 || HasBGRA())) {
      if (bits == 24)
        AssignFromBitmap24(b);
      else
        AssignFromBitmap32(b);
      return;
    }
  }
  if (auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    auto* g = const_cast<TGraphic*>(graphic);
    std::unique_ptr<TBitmap> tmp(CreateObject<TBitmap>());
    tmp->SetPixelFormat(pf24bit);
    const Integer w = g->Width(), h = g->Height();
    // The width is raised to the next multiple of 4 to satisfy AssignFromBitmap24, and the picture
    // is stretched to fill it: a width of 5 becomes 5 / 4 * 4 + 4 = 8. The height stays.
    if (w % 4 != 0) {
      tmp->SetSize((w / 4) * 4 + 4, h);
      tmp->Canvas()->StretchDraw(TRect{0, 0, tmp->Width(), h}, g);
    } else {
      tmp->SetSize(w, h);
      tmp->Canvas()->Draw(0, 0, g);
    }
    AssignFromBitmap24(tmp.get());
    return;
  }
  TGLBaseImage::Assign(Source);
}

// Makes a new bitmap that the caller owns, or returns null for a blank image. The image itself is
// narrowed on the way, so its other levels and faces are lost.
TBitmap* TGLImage::Create32BitsBitmap() {
  if (FBlank) return nullptr;
  Narrow();
  auto* bmp = CreateObject<TBitmap>();
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(Width(), Height());
  const Integer w = Width(), h = Height();
  for (Integer i = 0; i < h && fData; ++i) {
    // Undoes the default row flip of loading: the image's last row becomes the bitmap's top row.
    const Byte* s = fData + size_t(h - 1 - i) * size_t(w) * 4;
    Byte* d = static_cast<Byte*>(bmp->ScanLine(i));
    for (Integer x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  }
  return bmp;
}

void TGLImage::AssignToBitmap(TBitmap* aBitmap) {
  Narrow();
  aBitmap->SetPixelFormat(pf32bit);
  aBitmap->SetSize(Width(), Height());
  const Integer w = Width(), h = Height();
  for (Integer a = 0; a < h && fData; ++a) {
    const Byte* s = fData + size_t(a) * size_t(w) * 4;
    // Mirrors the row choice of ForEachBitmapRow, so an image loaded and written back with the
    // same flag keeps its orientation.
    Byte* d = static_cast<Byte*>(aBitmap->ScanLine(FVerticalReverseOnAssignFromBitmap ? a : h - 1 - a));
    for (Integer x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  }
}

// ---- Pixel operations ----------------------------------------------------------------------

size_t TGLImage::PixelCount32() {
  if (!fData) return 0;
  Narrow();
  if (!fData) return 0;
  return DataSize() / 4;
}

void TGLImage::SetAlphaFromIntensity() {
  const size_t n = PixelCount32();
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  // Plain average of the three colours, rounded down: 10, 20 and 31 give 61 / 3 = 20.
  for (size_t i = 0; i < n; ++i) p[i].a = Byte((p[i].r + p[i].g + p[i].b) / 3);
}

void TGLImage::SetAlphaTransparentForColor(TColor aColor) {
  SetAlphaTransparentForColor(TGLPixel24{ColorRedByte(aColor), ColorGreenByte(aColor), ColorBlueByte(aColor)});
}

void TGLImage::SetAlphaTransparentForColor(const TGLPixel32& aColor) {
  SetAlphaTransparentForColor(TGLPixel24{aColor.r, aColor.g, aColor.b});
}

void TGLImage::SetAlphaTransparentForColor(const TGLPixel24& aColor) {
  // The match is exact, without tolerance. Alpha is overwritten for all pixels, so earlier
  // transparency is lost: 0 where the colour matches, 255 elsewhere.
  const size_t n = PixelCount32();
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  for (size_t i = 0; i < n; ++i)
    p[i].a = (p[i].r == aColor.r && p[i].g == aColor.g && p[i].b == aColor.b) ? 0 : 255;
}

void TGLImage::SetAlphaToValue(Byte aValue) {
  const size_t n = PixelCount32();
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  for (size_t i = 0; i < n; ++i) p[i].a = aValue;
}

// Expects a value from 0 to 1, as nothing is clamped before the cast to a byte. The product is
// cut, not rounded: 0.5 gives 127.5 and so 127.
void TGLImage::SetAlphaToFloatValue(Single aValue) { SetAlphaToValue(Byte(Trunc(Extended(aValue) * 255))); }

void TGLImage::InvertAlpha() {
  const size_t n = PixelCount32();
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  for (size_t i = 0; i < n; ++i) p[i].a = Byte(255 - p[i].a);
}

void TGLImage::SqrtAlpha() {
  const Byte* S = GetSqrt255Array();
  const size_t n = PixelCount32();
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  // The colour average indexes the table, and as the average of three bytes it stays within 0 to
  // 255. The earlier alpha plays no part.
  for (size_t i = 0; i < n; ++i) p[i].a = S[(p[i].r + p[i].g + p[i].b) / 3];
}

void TGLImage::BrightnessCorrection(Single factor) {
  Require(factor >= 0, u"Assertion failure", 20);
  const size_t n = PixelCount32();
  if (!n) return;
  // Each possible byte is worked out once and then looked up, so the floating-point work does not
  // grow with the image. Alpha is not changed.
  Byte T[256];
  for (int i = 0; i < 256; ++i) {
    // With a factor of 1.5, 100 becomes 150, while 200 would become 300 and is held at 255.
    const Int64 v = Round(Extended(factor) * i);
    T[i] = v >= 256 ? 255 : Byte(v);
  }
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  for (size_t i = 0; i < n; ++i) {
    p[i].r = T[p[i].r];
    p[i].g = T[p[i].g];
    p[i].b = T[p[i].b];
  }
}

void TGLImage::GammaCorrection(Single gamma) {
  Require(gamma > 0, u"Assertion failure", 21);
  const size_t n = PixelCount32();
  if (!n) return;
  // A gamma above 1 brightens the middle tones: with 2 the exponent is 0.5 and 64 becomes 128,
  // while 0 and 255 stay. Below 0.1 the exponent is held at 10.
  const Single e = gamma < 0.1f ? 10.0f : 1.0f / gamma;
  Byte T[256];
  for (int i = 0; i < 256; ++i) T[i] = Byte(Round(255 * Extended(FloatPower(Single(i) / 255.0f, e))));
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  for (size_t i = 0; i < n; ++i) {
    p[i].r = T[p[i].r];
    p[i].g = T[p[i].g];
    p[i].b = T[p[i].b];
  }
}

// Halves both sides in place by averaging 2 x 2 squares. An odd last column or row is dropped: 5 x
// 4 becomes 2 x 2.
void TGLImage::DownSampleByFactor2() {
  if (Width() < 2 || Height() < 2) return;
  Narrow();
  if (!fData) return;
  // The sizes are read after Narrow, which can replace the picture.
  const Integer w = Width(), w2 = Width() / 2, h2 = Height() / 2;
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  for (Integer y = 0; y < h2; ++y)
    for (Integer x = 0; x < w2; ++x) {
      // Writing into the same buffer works because a result lands at or before the first pixel of
      // its square, and the squares still to come lie behind it. The four pixels are copied out
      // before the write.
      const TGLPixel32 a = p[(2 * y) * w + 2 * x], b = p[(2 * y) * w + 2 * x + 1];
      const TGLPixel32 c = p[(2 * y + 1) * w + 2 * x], d = p[(2 * y + 1) * w + 2 * x + 1];
      p[y * w2 + x] = {Byte((a.r + b.r + c.r + d.r) >> 2), Byte((a.g + b.g + c.g + d.g) >> 2),
                       Byte((a.b + b.b + c.b + d.b) >> 2), Byte((a.a + b.a + c.a + d.a) >> 2)};
    }
  FLOD[0].Width = w2;
  FLOD[0].Height = h2;
  ReallocData(DataSize());
}

// Reads the green channel as a height and turns its slopes into normals stored as colours. The
// wrap flags let the neighbours run over the edge to the opposite side.
void TGLImage::GrayScaleToNormalMap(Single scale, bool wrapX, bool wrapY) {
  if (!fData) return;
  Narrow();
  if (!fData) return;
  const Integer w = Width(), h = Height();
  // The result is collected apart from the source, because neighbouring pixels still need the
  // original heights.
  std::vector<TGLPixel32> result(DataSize() / 4);
  const auto* src = reinterpret_cast<const TGLPixel32*>(fData);
  auto G = [&](Integer x, Integer y) { return Single(src[size_t(y) * size_t(w) + size_t(x)].g); };
  for (Integer y = 0; y < h; ++y) {
    Integer prev, next;
    if (wrapY) {
      // The mask wraps correctly only when the height is a power of two: with 8 rows, row -1
      // becomes 7 and row 8 becomes 0. The same holds for the width below.
      prev = (y - 1) & (h - 1);
      next = (y + 1) & (h - 1);
    } else {
      // Without wrapping, an edge row takes itself as the missing neighbour, so the slope there
      // comes from one side.
      prev = y > 0 ? y - 1 : y;
      next = y < h - 1 ? y + 1 : y;
    }
    for (Integer x = 0; x < w; ++x) {
      Single dx;
      if (wrapX)
        dx = scale * (G((x - 1) & (w - 1), y) - G((x + 1) & (w - 1), y));
      else if (w == 1)
        dx = 0;
      else if (x == 0)
        dx = scale * (G(0, y) - G(1, y));
      else if (x == w - 1)
        dx = scale * (G(x - 1, y) - G(x, y));
      else
        dx = scale * (G(x - 1, y) - G(x + 1, y));
      const Single dy = scale * (G(x, prev) - G(x, next));
      // The vector (dx, dy, 1) is scaled to length 127, and 128 is then added so that negative
      // parts fit a byte. Flat ground gives 128, 128, 255.
      const Single n = 127.0f * FloatInvSqrt(dx * dx + dy * dy + 1);
      TGLPixel32& r = result[size_t(y) * size_t(w) + size_t(x)];
      r.r = Byte(Round(Extended(FloatClamp(dx * n, -128, 127)) + 128));
      r.g = Byte(Round(Extended(FloatClamp(dy * n, -128, 127)) + 128));
      r.b = Byte(Round(Extended(FloatClamp(n, -128, 127)) + 128));
      r.a = 255;
    }
  }
  std::memcpy(fData, result.data(), result.size() * 4);
}

void TGLImage::NormalizeNormalMap() {
  if (IsEmpty() || FBlank) return;
  const size_t n = PixelCount32();
  auto* p = reinterpret_cast<TGLPixel32*>(fData);
  // This is 1 / 128 and brings the stored bytes back to about -1 to 1 around the centre of 128.
  const Single k = 0.0078125f;
  for (size_t i = 0; i < n; ++i) {
    const Single x = (Single(p[i].r) - 128) * k, y = (Single(p[i].g) - 128) * k, z = (Single(p[i].b) - 128) * k;
    const Single l = 1.0f / std::sqrt(x * x + y * y + z * z);
    // Stores the unit vector in the same centred form: (128, 128, 192) is read as (0, 0, 0.5),
    // lengthened to (0, 0, 1) and written as (128, 128, 255).
    p[i].r = Byte(Round(Extended(FloatClamp(x * l, -1, 1)) * 127 + 128));
    p[i].g = Byte(Round(Extended(FloatClamp(y * l, -1, 1)) * 127 + 128));
    p[i].b = Byte(Round(Extended(FloatClamp(z * l, -1, 1)) * 127 + 128));
  }
}

// ---- Layout operations -------------------------------------------------------------------

bool TGLImage::ConvertToVolume(Integer col, Integer row, bool MakeArray) {
  if (fCubeMap) return false;
  if (Depth() > 0 && !fTextureArray && MakeArray) {
    fTextureArray = true;
    return true;
  }
  if (fTextureArray && !MakeArray) {
    fTextureArray = false;
    return true;
  }
  if (col * row < 1) return MakeArray;
  const bool compressed = IsCompressed();
  // Compressed images are cut in whole blocks of 4 x 4 texels, so tile sizes are counted in blocks
  // until the result is stored.
  const Integer ew = compressed ? (Width() + 3) / 4 : Width();
  const Integer eh = compressed ? (Height() + 3) / 4 : Height();
  // A remainder is left out: 10 columns cut in 3 give tiles 3 wide, and the last column is not
  // used.
  const Integer tw = ew / col, th = eh / row;
  if (tw == 0 || th == 0) return false;
  UnMipmap();
  const size_t es = size_t(fElementSize);
  Byte* fresh = static_cast<Byte*>(std::malloc(size_t(col) * size_t(row) * size_t(tw) * size_t(th) * es));
  if (!fresh) throw EOutOfMemory(u"Out of memory");
  Byte* d = fresh;
  // Tiles are taken left to right and then row by row from the start of the block, which fixes the
  // slice numbers. A 256 x 128 picture with col 4 and row 2 gives 8 slices of 64 x 64.
  for (Integer ty = 0; ty < row; ++ty)
    for (Integer tx = 0; tx < col; ++tx)
      for (Integer line = 0; line < th; ++line) {
        if (fData)
          std::memcpy(d, fData + ((size_t(ty) * size_t(th) + size_t(line)) * size_t(ew) + size_t(tx) * size_t(tw)) * es,
                      size_t(tw) * es);
        d += size_t(tw) * es;
      }
  FLOD[0].Width = compressed ? tw * 4 : tw;
  FLOD[0].Height = compressed ? th * 4 : th;
  FLOD[0].Depth = col * row;
  fTextureArray = MakeArray;
  FreeData();
  SetDataDirect(fresh);
  return true;
}

// Unfolds a picture of an upright cross, three tiles wide and four high, into the six faces of a
// cube map. Other shapes return false with the image unchanged.
bool TGLImage::ConvertCrossToCubeMap() {
  if (fCubeMap || fTextureArray || Depth() > 0 || Width() / 3 != Height() / 4 || Width() % 3 != 0 ||
      Height() % 4 != 0)
    return false;
  // The old chain was filtered across tile borders, so it is dropped and built anew for each face
  // at the end.
  const bool hadMipmaps = fLevelCount > 1;
  UnMipmap();
  const bool compressed = IsCompressed();
  const Integer ew = compressed ? (Width() + 3) / 4 : Width();
  const Integer eh = compressed ? (Height() + 3) / 4 : Height();
  const Integer a = eh / 4;
  const Integer edge = compressed ? (eh / 4) * 4 : Height() / 4;
  const size_t es = size_t(fElementSize);
  Byte* old = fData;
  // Room for all twelve tiles of the cross, of which the six faces fill half.
  Byte* fresh = static_cast<Byte*>(std::calloc(size_t(ew) * size_t(eh) * es + 4, 1));
  if (!fresh) throw EOutOfMemory(u"Out of memory");
  Byte* d = fresh;
  auto at = [&](Integer x, Integer y) { return old + (size_t(y) * size_t(ew) + size_t(x)) * es; };
  // Copies one tile with its rows in reverse order and moves d on, so the order of the calls below
  // is the order of the faces in the block.
  auto tileDown = [&](Integer c0, Integer r0) {
    for (Integer y = r0 + a - 1; y >= r0; --y) {
      if (old) std::memcpy(d, at(c0, y), size_t(a) * es);
      d += size_t(a) * es;
    }
  };
  // The faces follow the OpenGL order of +X, -X, +Y, -Y, +Z and -Z, matching the upload loop. With
  // tiles of 64 the first one starts at pixel (128, 128).
  tileDown(2 * a, 2 * a);
  tileDown(0, 2 * a);
  tileDown(a, 3 * a);
  tileDown(a, a);
  tileDown(a, 2 * a);
  // The last face keeps its row order and has its columns reversed instead, which turns it by half
  // a turn against the other five.
  for (Integer y = 0; y < a; ++y)
    for (Integer x = 2 * a - 1; x >= a; --x) {
      if (old) std::memcpy(d, at(x, y), es);
      d += es;
    }
  FLOD[0].Width = edge;
  FLOD[0].Height = edge;
  FLOD[0].Depth = 0;
  fCubeMap = true;
  FreeData();
  SetDataDirect(fresh);
  if (hadMipmaps) GenerateMipmap(TriangleKernel);
  return true;
}

// ---- Transfers with OpenGL ------------------------------------------------------------------

namespace {

// Byte offset of block (x, y, z) in the interleaved order of the VTC
// compression: slices in full groups of four are interleaved block by block,
// the trailing slices follow in plain order.
size_t VTCBlockOffset(Integer x, Integer y, Integer z, Integer bw, Integer bh, Integer D, Integer elementSize) {
  const Integer G = D & ~3;
  size_t index;
  if (z < G)
    index = ((size_t(z / 4) * size_t(bh) + size_t(y)) * size_t(bw) * 4) + size_t(x) * 4 + size_t(z % 4);
  else
    index = size_t(bw) * size_t(bh) * size_t(G) + (size_t(z - G) * size_t(bh) + size_t(y)) * size_t(bw) + size_t(x);
  return index * size_t(elementSize);
}

// Copies every block of one level between plain and VTC order.
void ReorderVTC(const Byte* src, Byte* dst, Integer w, Integer h, Integer d, Integer elementSize, bool toVTC) {
  const Integer bw = (w + 3) / 4, bh = (h + 3) / 4;
  for (Integer z = 0; z < d; ++z)
    for (Integer y = 0; y < bh; ++y)
      for (Integer x = 0; x < bw; ++x) {
        const size_t plain = ((size_t(z) * size_t(bh) + size_t(y)) * size_t(bw) + size_t(x)) * size_t(elementSize);
        const size_t vtc = VTCBlockOffset(x, y, z, bw, bh, d, elementSize);
        if (toVTC)
          std::memcpy(dst + vtc, src + plain, size_t(elementSize));
        else
          std::memcpy(dst + plain, src + vtc, size_t(elementSize));
      }
}

}  // namespace

void TGLBaseImage::RegisterAsOpenGLTexture(TGLTextureHandle* AHandle, bool aMipmapGen, Cardinal aTexFormat,
                                           Integer& texWidth, Integer& texHeight, Integer& texDepth) {
  // A handle without a shape is skipped, and the three output sizes are then left as the caller
  // had them.
  if (AHandle->Target() == ttNoShape) return;
  UpdateLevelsInfo();
  auto* img = dynamic_cast<TGLImage*>(this);
  bool blank = img ? img->FBlank : false;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  Integer w = Width(), h = Height(), d = Depth();
  // Without support for other sizes, each side is rounded up to a power of two. A depth of 0 stays
  // 0, since it marks a flat texture.
  if (!gl->ARB_texture_non_power_of_two) {
    w = RoundUpToPowerOfTwo(w);
    h = RoundUpToPowerOfTwo(h);
    if (d > 0) d = RoundUpToPowerOfTwo(d);
  }
  const Integer maxSize = Integer(SafeCurrentGLContext()->GLStates()->MaxTextureSize());
  if (maxSize > 0) {
    w = std::min(w, maxSize);
    h = std::min(h, maxSize);
  }
  // The caller learns the size really used for level 0, which can differ from the image's own.
  texWidth = w;
  texHeight = h;
  texDepth = d;
  Integer levels = fLevelCount;
  const bool compressed = IsCompressed();
  std::vector<Byte> resampled;
  // A cube map is resampled face by face, the faces back to back.
  const Integer faces = fCubeMap && !fTextureArray ? 6 : 1;
  const size_t faceBytes = size_t(w) * size_t(h) * size_t(fElementSize);
  if (w != Width() || h != Height() || d != Depth()) {
    // Resampling works on flat, uncompressed pixels. In the other cases the texture gets storage
    // of the adjusted size without contents.
    if (d > 0 || compressed || blank || !fData) {
      blank = true;
    } else {
      try {
        resampled.resize(faceBytes * size_t(faces) + 4);
        for (Integer f = 0; f < faces; ++f)
          ResampleImage(faces == 6 ? GetLevelFaceAddress(0, f) : fData, resampled.data() + size_t(f) * faceBytes,
                        fColorFormat, fDataType, Lanczos3Kernel, Width(), Height(), w, h);
        // The smaller levels of the image belong to the old size, so the upload starts again from
        // the resampled level alone.
        levels = 1;
      } catch (const Exception&) {
        resampled.clear();
        blank = true;
      }
    }
  }
  if (img) img->FBlank = blank;
  // With direct state access the calls name the texture; without it they act on the bound one, and
  // nothing here binds it, so the caller must have done that.
  const Cardinal name = AHandle->Handle();
  const Cardinal glTarget = DecodeTextureTarget(AHandle->Target());
  const bool dsa = gl->EXT_direct_state_access;
  std::unique_ptr<TGLImage> chain;
  bool clientChain = false;
  // An image that brings its own levels keeps them; a chain is made just for one that has a single
  // level.
  if (aMipmapGen && TargetAllowsMipmaps(glTarget) && levels == 1) {
    clientChain = !gl->SGIS_generate_mipmap;
    if (gl->SGIS_generate_mipmap) {
      if (dsa)
        gl->TextureParameterf(name, glTarget, GL_GENERATE_MIPMAP_SGIS, 1.0f);
      else
        gl->TexParameteri(glTarget, GL_GENERATE_MIPMAP_SGIS, 1);
    } else if (!resampled.empty()) {
      // The smaller levels are filtered from the resampled pixels, so each
      // level is the whole picture reduced, not a corner of level 0; the
      // image itself keeps its size and its single level.
      chain = std::make_unique<TGLImage>();
      // The setters leave this image blank, so the format is recorded without a conversion, and
      // SetBlank(false) then allocates. The pixels must be in place before GenerateMipmap filters
      // them.
      chain->SetWidth(w);
      chain->SetHeight(h);
      chain->SetCubeMap(faces == 6);
      chain->SetColorFormatDataType(fColorFormat, fDataType);
      chain->SetBlank(false);
      // The slot can include the padding of the level, hence the smaller of the two sizes in the
      // copy.
      const size_t slot = chain->GetLevelSizeInByte(0) / Cardinal(faces);
      for (Integer f = 0; f < faces; ++f)
        std::memcpy(chain->fData + size_t(f) * slot, resampled.data() + size_t(f) * faceBytes,
                    std::min(slot, faceBytes));
      chain->GenerateMipmap(TriangleKernel);
      levels = chain->fLevelCount;
    } else {
      GenerateMipmap(TriangleKernel);
      levels = fLevelCount;
    }
  }
  // A client chain that could not be made (compressed or packed pixels, a
  // blank image) leaves level 0 alone; the highest level says so, or the
  // texture would wait for levels that never come and draw nothing.
  if (gl->SGIS_texture_lod && (levels > 1 || clientChain)) {
    if (dsa)
      gl->TextureParameterf(name, glTarget, GL_TEXTURE_MAX_LEVEL_SGIS, Single(levels - 1));
    else
      gl->TexParameteri(glTarget, GL_TEXTURE_MAX_LEVEL_SGIS, levels - 1);
  }
  // Building a chain may have changed the level count and moved the block, so the sizes used below
  // are refreshed first.
  UpdateLevelsInfo();

  // Chooses the source of a level: the separate chain, then the resampled pixels, then the image's
  // own block. A null result makes OpenGL reserve the storage and leave its contents undefined.
  // Resampled pixels have just one level, so L is not used for them.
  auto pixels = [&](Integer L, Integer face = -1) -> const void* {
    if (chain)
      return face < 0 ? chain->GetLevelAddress(TGLImageLODRange(L))
                      : chain->GetLevelFaceAddress(TGLImageLODRange(L), face);
    if (!resampled.empty()) return resampled.data() + size_t(face < 0 ? 0 : face) * faceBytes;
    if (blank || !fData) return nullptr;
    return face < 0 ? GetLevelAddress(TGLImageLODRange(L)) : GetLevelFaceAddress(TGLImageLODRange(L), face);
  };
  const Cardinal fmt = fColorFormat, type = fDataType;
  const GLint ifmt = GLint(aTexFormat);
  // This and the two lambdas below choose among four entry points, by compressed or plain pixels
  // and by bound or named texture. The byte size matters to the compressed calls alone.
  auto call1D = [&](Cardinal target, Integer L, Integer cw, const void* px, Cardinal size) {
    if (!compressed && !dsa) gl->TexImage1D(target, L, ifmt, cw, 0, fmt, type, px);
    else if (!dsa) gl->CompressedTexImage1D(target, L, aTexFormat, cw, 0, GLsizei(size), px);
    else if (!compressed) gl->TextureImage1D(name, target, L, ifmt, cw, 0, fmt, type, px);
    else gl->CompressedTextureImage1D(name, target, L, aTexFormat, cw, 0, GLsizei(size), px);
  };
  auto call2D = [&](Cardinal target, Integer L, Integer cw, Integer ch, const void* px, Cardinal size) {
    if (!compressed && !dsa) gl->TexImage2D(target, L, ifmt, cw, ch, 0, fmt, type, px);
    else if (!dsa) gl->CompressedTexImage2D(target, L, aTexFormat, cw, ch, 0, GLsizei(size), px);
    else if (!compressed) gl->TextureImage2D(name, target, L, ifmt, cw, ch, 0, fmt, type, px);
    else gl->CompressedTextureImage2D(name, target, L, aTexFormat, cw, ch, 0, GLsizei(size), px);
  };
  auto call3D = [&](Cardinal target, Integer L, Integer cw, Integer ch, Integer cd, const void* px, Cardinal size) {
    if (!compressed && !dsa) gl->TexImage3D(target, L, ifmt, cw, ch, cd, 0, fmt, type, px);
    else if (!dsa) gl->CompressedTexImage3D(target, L, aTexFormat, cw, ch, cd, 0, GLsizei(size), px);
    else if (!compressed) gl->TextureImage3D(name, target, L, ifmt, cw, ch, cd, 0, fmt, type, px);
    else gl->CompressedTextureImage3D(name, target, L, aTexFormat, cw, ch, cd, 0, GLsizei(size), px);
  };

  // In the cases below w, h and d are halved in step with L, so they always describe the level
  // being sent.
  switch (AHandle->Target()) {
    case ttTexture1D:
      for (Integer L = 0; L < levels; ++L, w = HalveDimension(w)) call1D(glTarget, L, w, pixels(L), FLOD[L].Size);
      break;
    case ttTexture2D:
      for (Integer L = 0; L < levels; ++L, w = HalveDimension(w), h = HalveDimension(h))
        call2D(glTarget, L, w, h, pixels(L), FLOD[L].Size);
      break;
    case ttTextureRect:
      call2D(glTarget, 0, w, h, pixels(0), FLOD[0].Size);
      break;
    case ttTexture3D: {
      std::vector<Byte> work;
      const bool vtc = gl->NV_texture_compression_vtc && compressed;
      for (Integer L = 0; L < levels; ++L) {
        const void* px = pixels(L);
        if (vtc) {
          // The buffer is sized once for level 0, the largest, and reused for the smaller levels.
          if (L == 0 && px) work.assign(FLOD[0].Size, 0);
          if (px) {
            ReorderVTC(static_cast<const Byte*>(px), work.data(), w, h, std::max(d, 1), fElementSize, true);
            px = work.data();
          }
        }
        call3D(glTarget, L, w, h, d, px, FLOD[L].Size);
        w = HalveDimension(w);
        h = HalveDimension(h);
        d = HalveDimension(d);
      }
      break;
    }
    case ttTexture1DArray:
      // The height of a 1D array is its number of layers, so it is not halved.
      for (Integer L = 0; L < levels; ++L, w = HalveDimension(w)) call2D(glTarget, L, w, h, pixels(L), FLOD[L].Size);
      break;
    case ttTexture2DArray:
    case ttTextureCubeArray:
      // The depth is the number of layers and stays the same on each level.
      for (Integer L = 0; L < levels; ++L, w = HalveDimension(w), h = HalveDimension(h))
        call3D(glTarget, L, w, h, d, pixels(L), FLOD[L].Size);
      break;
    case ttTextureCube:
      // The six face targets are consecutive constants, so the face number can be added to the
      // first.
      for (Integer L = 0; L < levels; ++L, w = HalveDimension(w), h = HalveDimension(h))
        for (Integer face = 0; face < 6; ++face)
          call2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + Cardinal(face), L, w, h, pixels(L, face), FLOD[L].Size / 6);
      break;
    default:
      break;
  }
}

// Reads a texture back into this image, level by level. Returns false, with the image unchanged,
// when there is no context or the texture still waits for its data.
bool TGLBaseImage::AssignFromTexture(TGLTextureHandle* AHandle, bool CastToFormat, TGLInternalFormat intFormat,
                                     Cardinal colorFormat, Cardinal dataType) {
  TGLContext* context = CurrentGLContext();
  // The current context is preferred, and the handle's own one serves when none is current.
  if (!context) context = AHandle->RenderingContext();
  if (!context) return false;
  context->Activate();
  if (AHandle->IsDataNeedUpdate()) {
    context->Deactivate();
    return false;
  }
  try {
    TGLExtensionsAndEntryPoints* gl = CurrentGL();
    const Cardinal glTarget = DecodeTextureTarget(AHandle->Target());
    context->GLStates()->SetTextureBinding(0, AHandle->Target(), AHandle->Handle());
    // Serves both as the number of the level being asked about and as the count of levels found,
    // so it has to start at 0.
    fLevelCount = 0;
    GLint maxLevelValue = 0;
    gl->GetTexParameteriv(glTarget, GL_TEXTURE_MAX_LEVEL, &maxLevelValue);
    Cardinal maxLevel = Cardinal(maxLevelValue);
    Integer faces = 1;
    Cardinal levelTarget = glTarget;
    if (glTarget == GL_TEXTURE_CUBE_MAP) {
      fCubeMap = true;
      faces = 6;
      // Level sizes of a cube map can be asked only for a single face, and the first one stands
      // for all six.
      levelTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X;
    } else {
      fCubeMap = false;
    }
    fTextureArray = glTarget == GL_TEXTURE_1D_ARRAY || glTarget == GL_TEXTURE_2D_ARRAY ||
                    glTarget == GL_TEXTURE_CUBE_MAP_ARRAY;
    do {
      // A level without an image has width 0. Its internal format is no
      // sign: drivers answer the format of the missing level as they please.
      GLint levelWidth = 0, internal = 0;
      gl->GetTexLevelParameteriv(levelTarget, fLevelCount, GL_TEXTURE_WIDTH, &levelWidth);
      if (levelWidth <= 0) break;
      gl->GetTexLevelParameteriv(levelTarget, fLevelCount, GL_TEXTURE_INTERNAL_FORMAT, &internal);
      if (fLevelCount == 0) {
        GLint v = 0;
        gl->GetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_WIDTH, &v);
        FLOD[0].Width = v;
        gl->GetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_HEIGHT, &v);
        FLOD[0].Height = v;
        FLOD[0].Depth = 0;
        if (glTarget == GL_TEXTURE_3D || glTarget == GL_TEXTURE_2D_ARRAY || glTarget == GL_TEXTURE_CUBE_MAP_ARRAY) {
          gl->GetTexLevelParameteriv(levelTarget, 0, GL_TEXTURE_DEPTH, &v);
          FLOD[0].Depth = v;
        }
        // With CastToFormat set the format is taken from the texture, otherwise the caller's
        // intFormat is used. The client format and type follow from it unless the caller gives
        // nonzero ones.
        fInternalFormat = CastToFormat ? InternalFormatFromGL(Cardinal(internal)) : intFormat;
        ClientFormatAndTypeOf(fInternalFormat, fColorFormat, fDataType);
        if (colorFormat) fColorFormat = colorFormat;
        if (dataType) fDataType = dataType;
        // The texture's limit can lie far above the levels its size allows, 1000 being the OpenGL
        // default, so it is cut to the length of a full chain.
        const Cardinal count = Cardinal(MipmapLevelCount(Width(), Height(), Depth(), glTarget == GL_TEXTURE_3D));
        if (maxLevel > count) maxLevel = count;
        if (fInternalFormat >= tfFLOAT_R16 && fInternalFormat <= tfFLOAT_RGBA32) maxLevel = 1;
      }
      ++fLevelCount;
    } while (Cardinal(fLevelCount) != maxLevel && fLevelCount < GLImageLevelCount);

    if (fLevelCount > 0) {
      // The element size has to be known before the offsets are derived, and the block has to
      // exist before OpenGL writes into it.
      fElementSize = TexelSizeOfFormatAndType(fColorFormat, fDataType);
      UpdateLevelsInfo();
      ReallocData(DataSize());
      const bool vtc = gl->NV_texture_compression_vtc && IsCompressed() && Depth() >= 2 && !fTextureArray;
      std::vector<Byte> work;
      Integer w = Width(), h = Height(), d = Depth();
      for (Integer face = 0; face < faces; ++face)
        for (Integer L = 0; L < fLevelCount; ++L) {
          const Cardinal target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + Cardinal(face) : glTarget;
          Byte* address = faces == 6 ? GetLevelFaceAddress(TGLImageLODRange(L), face) : GetLevelAddress(TGLImageLODRange(L));
          if (vtc) {
            // Compressed volumes arrive in interleaved order, so they are read into a buffer as
            // large as level 0 and then put into plain order.
            if (work.empty()) work.assign(FLOD[0].Size, 0);
            gl->GetCompressedTexImage(target, L, work.data());
            ReorderVTC(work.data(), address, w, h, d, fElementSize, false);
            w = HalveDimension(w);
            h = HalveDimension(h);
            d = HalveDimension(d);
          } else if (IsCompressed()) {
            gl->GetCompressedTexImage(target, L, address);
          } else {
            gl->GetTexImage(target, L, fColorFormat, fDataType, address);
          }
        }
    }
    if (auto* img = dynamic_cast<TGLImage*>(this)) {
      // A texture without a single level leaves a blank image with one described level and no
      // block.
      img->FBlank = fLevelCount == 0;
      if (fLevelCount == 0) {
        UnMipmap();
        FreeData();
      }
    }
    gl->CheckError();
  } catch (...) {
    // The context was activated above, so it must be released on failure as well before the
    // exception goes on.
    context->Deactivate();
    throw;
  }
  context->Deactivate();
  return true;
}

// Reads level 0 of a 2D texture as 8-bit RGBA, using the context that is current. It borrows the
// active texture unit and puts the earlier binding back, also after an exception.
void TGLImage::AssignFromTexture2D(Cardinal textureHandle) {
  TGLStateCache* states = SafeCurrentGLContext()->GLStates();
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  const Integer unit = states->ActiveTexture();
  const Cardinal remembered = states->TextureBinding(unit, ttTexture2D);
  states->SetTextureBinding(unit, ttTexture2D, textureHandle);
  try {
    GLint w = 0, h = 0;
    gl->GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    gl->GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    ResetPlain(w, h, GL_RGBA, 4);
    // A texture without an image reports a size of 0, which leaves no block to read into.
    if (fData) gl->GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, fData);
    FBlank = false;
  } catch (...) {
    states->SetTextureBinding(unit, ttTexture2D, remembered);
    throw;
  }
  states->SetTextureBinding(unit, ttTexture2D, remembered);
}

void TGLImage::AssignFromTexture2D(TGLTextureHandle* textureHandle) {
  if (textureHandle && textureHandle->Handle() != 0) {
    TGLContext* previous = CurrentGLContext();
    TGLContext* own = textureHandle->RenderingContext();
    // The texture name has meaning in the handle's own context, so that one is made current for
    // the read and the earlier one is restored afterwards, on failure too.
    const bool swap = previous != own;
    if (swap) {
      if (previous) previous->Deactivate();
      own->Activate();
    }
    try {
      AssignFromTexture2D(textureHandle->Handle());
    } catch (...) {
      if (swap) {
        own->Deactivate();
        if (previous) previous->Activate();
      }
      throw;
    }
    if (swap) {
      own->Deactivate();
      if (previous) previous->Activate();
    }
    return;
  }
  // A null handle or a texture not yet created gives an empty image.
  ResetPlain(0, 0, GL_RGBA, 4);
}

void TGLImage::ReadPixels(const TRect& area) {
  // The width is cut to a multiple of 4 and to 16 bits: an area 103 wide is read as 100.
  const Integer w = ((area.Right - area.Left) & ~3) & 0xFFFF;
  const Integer h = area.Bottom - area.Top;
  ResetPlain(w, h < 0 ? 0 : h, GL_RGBA, 4);
  // OpenGL counts from the lower left corner, so Top is taken as the lowest row and the result is
  // stored bottom row first.
  if (fData) CurrentGL()->ReadPixels(area.Left, area.Top, w, Height(), GL_RGBA, GL_UNSIGNED_BYTE, fData);
}

void TGLImage::DrawPixels(Single x, Single y) {
  if (FBlank || IsEmpty() || !fData) return;
  TGLContext* ctx = SafeCurrentGLContext();
  // The raster position and pixel drawing calls below do not exist in forward-compatible contexts.
  Require(!ctx->GLStates()->ForwardContext(), u"Assertion failure", 30);
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->RasterPos2f(x, y);
  // Sends level 0, which begins at the start of the block, in whatever format the image has,
  // without narrowing it.
  gl->DrawPixels(Width(), Height(), fColorFormat, fDataType, fData);
}
