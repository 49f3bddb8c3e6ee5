#pragma once
// One image in client memory with the OpenGL description of its pixels: a
// chain of up to sixteen mipmap levels (with cube faces or array layers) in
// one buffer, the editing operations the textures apply before upload, the
// conversions from and to bitmaps and pictures, and the transfers between
// the buffer and OpenGL textures or the frame buffer.
#include <memory>

#include "classlib/Graphics.h"
#include "scene3d/foundation/GLApplicationFileIO.h"
#include "scene3d/foundation/GLContext.h"
#include "scene3d/scene/GLImageUtils.h"
#include "scene3d/scene/GLTextureFormat.h"

struct TGLPixel32 {
  Byte r, g, b, a;
};
struct TGLPixel24 {
  Byte r, g, b;
};
static_assert(sizeof(TGLPixel32) == 4 && sizeof(TGLPixel24) == 3);

using TGLImageLODRange = Byte;  // 0..15
inline constexpr int GLImageLevelCount = 16;
enum TGLLODStreamingState : Byte { ssKeeping, ssLoading, ssLoaded, ssTransfered };

struct TGLImageLevelDesc {
  Integer Width = 0;
  Integer Height = 0;
  Integer Depth = 0;
  TGLUnpackPBOHandle* PBO = nullptr;  // owned; not created here
  void* MapAddress = nullptr;
  Cardinal Offset = 0;
  Cardinal StreamOffset = 0;
  Cardinal Size = 0;
  TGLLODStreamingState State = ssKeeping;
};


// The number of levels of a full chain down to 1 x 1 (x 1).
Integer MipmapLevelCount(Integer width, Integer height, Integer depth, bool halveDepth);

class TGLBaseImage : public TDataFile {
  KESTRANE_CLASS(TGLBaseImage, TDataFile)
public:
  TGLBaseImage();
  ~TGLBaseImage() override;

  virtual void* DataAddress() const { return fData; }
  void* Data() const { return DataAddress(); }

  // Uploads the image to the texture of the handle (bound by the caller
  // unless direct state access is present) and answers the texture's size.
  virtual void RegisterAsOpenGLTexture(TGLTextureHandle* AHandle, bool aMipmapGen, Cardinal aTexFormat,
                                       Integer& texWidth, Integer& texHeight, Integer& texDepth);
  // Reads a texture into the image; false when no context is available or
  // the texture's data is outdated.
  virtual bool AssignFromTexture(TGLTextureHandle* AHandle, bool CastToFormat, TGLInternalFormat intFormat,
                                 Cardinal colorFormat = 0, Cardinal dataType = 0);
  virtual void GenerateMipmap(TImageFilterFunction filter) {}
  virtual void UnMipmap();

  void Assign(const TPersistent* Source) override;

  Integer Width() const { return FLOD[0].Width; }
  Integer Height() const { return FLOD[0].Height; }
  Integer Depth() const { return FLOD[0].Depth; }
  Integer LevelCount() const { return fLevelCount; }
  Cardinal ColorFormat() const { return fColorFormat; }
  Cardinal DataType() const { return fDataType; }
  TGLInternalFormat InternalFormat() const { return fInternalFormat; }
  Integer ElementSize() const { return fElementSize; }
  bool CubeMap() const { return fCubeMap; }
  bool TextureArray() const { return fTextureArray; }

  Integer GetLevelWidth(TGLImageLODRange L) { return FLOD[L].Width; }
  Integer GetLevelHeight(TGLImageLODRange L) { return FLOD[L].Height; }
  Integer GetLevelDepth(TGLImageLODRange L) { return FLOD[L].Depth; }
  TGLUnpackPBOHandle* GetLevelPBO(TGLImageLODRange L) { return FLOD[L].PBO; }
  Cardinal GetLevelOffset(TGLImageLODRange L) { UpdateLevelsInfo(); return FLOD[L].Offset; }
  Cardinal GetLevelSizeInByte(TGLImageLODRange L) { UpdateLevelsInfo(); return FLOD[L].Size; }
  TGLLODStreamingState GetLevelStreamingState(TGLImageLODRange L) { return FLOD[L].State; }
  void SetLevelStreamingState(TGLImageLODRange L, TGLLODStreamingState s) { FLOD[L].State = s; }
  Byte* GetLevelAddress(TGLImageLODRange L);
  Byte* GetLevelFaceAddress(TGLImageLODRange L, Integer face);

  Cardinal DataSize();
  bool IsEmpty() const { return Width() == 0 || Height() == 0; }
  bool IsCompressed() const { return InternalFormatIsCompressed(fInternalFormat); }
  bool IsVolume() const { return Depth() >= 1 && !fCubeMap && !fTextureArray; }
  TGLTextureTarget GetTextureTarget() const;
  void UpdateLevelsInfo();

protected:
  friend class TGLImage;
  // Reallocates the buffer to size bytes, keeping what fits; nil for 0.
  void ReallocData(size_t size);
  void FreeData();
  void SetDataDirect(Byte* p) { fData = p; }

  std::unique_ptr<TStream> FSourceStream;
  TGLImageLODRange FStreamLevel = 0;
  std::unique_ptr<TFinishTaskEvent> FFinishEvent;
  Byte* fData = nullptr;
  TGLImageLevelDesc FLOD[GLImageLevelCount];
  Integer fLevelCount = 1;
  Cardinal fColorFormat;
  TGLInternalFormat fInternalFormat;
  Cardinal fDataType;
  Integer fElementSize = 4;
  bool fCubeMap = false;
  bool fTextureArray = false;
};

class TGLImage : public TGLBaseImage {
  KESTRANE_CLASS(TGLImage, TGLBaseImage)
public:
  TGLImage();

  void Assign(const TPersistent* Source) override;
  void GenerateMipmap(TImageFilterFunction filter) override;
  void UnMipmap() override;

  void SetWidth(Integer v);
  void SetHeight(Integer v);
  void SetDepth(Integer v);
  void SetCubeMap(bool v);
  void SetTextureArray(bool v);
  bool Blank() const { return FBlank; }
  void SetBlank(bool v);
  bool VerticalReverseOnAssignFromBitmap() const { return FVerticalReverseOnAssignFromBitmap; }
  void SetVerticalReverseOnAssignFromBitmap(bool v) { FVerticalReverseOnAssignFromBitmap = v; }
  void SetColorFormatDataType(Cardinal AColorFormat, Cardinal ADataType);

  // Narrows, then the address of row index (Width * 4 bytes a row).
  TGLPixel32* GetScanLine(Integer index);

  void AssignFromBitmap24WithoutRGBSwap(TBitmap* aBitmap);
  // A new 32-bit bitmap of the pixels, top row first; nullptr for a blank
  // image. The caller owns it.
  TBitmap* Create32BitsBitmap();
  void AssignToBitmap(TBitmap* aBitmap);

  void SetAlphaFromIntensity();
  void SetAlphaTransparentForColor(TColor aColor);
  void SetAlphaTransparentForColor(const TGLPixel32& aColor);
  void SetAlphaTransparentForColor(const TGLPixel24& aColor);
  void SetAlphaToValue(Byte aValue);
  void SetAlphaToFloatValue(Single aValue);
  void InvertAlpha();
  void SqrtAlpha();
  void BrightnessCorrection(Single factor);
  void GammaCorrection(Single gamma);
  void DownSampleByFactor2();
  void GrayScaleToNormalMap(Single scale, bool wrapX = true, bool wrapY = true);
  void NormalizeNormalMap();

  void Narrow();
  bool ConvertCrossToCubeMap();
  bool ConvertToVolume(Integer col, Integer row, bool MakeArray);
  void SetErrorImage();

  void AssignFromTexture2D(Cardinal textureHandle);
  void AssignFromTexture2D(TGLTextureHandle* textureHandle);
  void ReadPixels(const TRect& area);
  void DrawPixels(Single x, Single y);

private:
  friend class TGLBaseImage;
  void AssignFromBitmap24(TBitmap* aBitmap);
  void AssignFromBitmap32(TBitmap* aBitmap);
  void AssignFromPngImage(TPngImage* aPngImage);
  // The common start of the assignments that fill a plain RGBA8-like image.
  void ResetPlain(Integer w, Integer h, Cardinal colorFormat, Integer elementSize);
  // The bitmap rows in the order they fill the image rows from the last up.
  template <class F>
  void ForEachBitmapRow(TBitmap* bmp, F copyRow);
  // Number of 8-bit RGBA pixels, 0 without a buffer.
  size_t PixelCount32();
  void ConvertFailed();
  // Level L's face, layer or slice number plane (uncompressed layout).
  Byte* PlaneAddress(Integer L, Integer plane);
  void FillPlaneLevels(TImageFilterFunction filter);
  void FillVolumeLevels(TImageFilterFunction filter);

  bool FVerticalReverseOnAssignFromBitmap = false;
  bool FBlank = false;
  Cardinal fOldColorFormat = 0;
  Cardinal fOldDataType = 0;
};
