#pragma once
// Textures: the image classes a texture takes its pixels from (blank,
// picture, stored picture, picture file, cube of six pictures) with their
// registry by class name; the texture itself, which uploads its image lazily
// per rendering context and applies its parameters, environment and
// coordinate generation; and the further texture units of a material.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Graphics.h"
#include "classlib/Lists.h"
#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLContext.h"
#include "scene3d/foundation/GLCoordinates.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLGraphics.h"
#include "scene3d/scene/GLRenderContextInfo.h"
#include "scene3d/scene/GLTextureFormat.h"

KESTRANE_EXCEPTION(ETexture, Exception)

class TGLTexture;
class TGLTextureImage;

using TTextureNeededEvent = std::function<void(TObject* Sender, String& textureFileName)>;

// Told when a texture is switched on or off or changes between explicit and
// generated coordinates, which changes how its owner must be drawn. It
// stands beside the change notice (not derived from it), so an update-able
// object can offer both without two copies of the notice interface.
class IGLTextureNotifyAble {
public:
  virtual void NotifyTexMapChange(TObject* Sender) = 0;

protected:
  ~IGLTextureNotifyAble() = default;
};

// ---- Texture images ------------------------------------------------------------------

class TGLTextureImage : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLTextureImage, TGLUpdateAbleObject)
public:
  // AOwner must be a texture or nothing.
  explicit TGLTextureImage(TPersistent* AOwner);

  void NotifyChange(TObject* Sender) override;

  virtual bool UploadsItself() { return false; }
  virtual void UploadToTexture(TGLInternalFormat format) {}
  virtual TGLTextureTarget NativeTextureTarget() = 0;
  virtual Integer Height() { return 0; }
  virtual Integer Width() { return 0; }
  virtual Integer Depth() { return 0; }
  virtual String FriendlyName() const { return String(); }
  virtual String FriendlyDescription() const { return FriendlyName(); }
  // The image buffer with the pixels, owned by the image.
  virtual TGLImage* GetBitmap32() { return nullptr; }
  virtual void ReleaseBitmap32() {}
  virtual void SaveToFile(const String& fileName) {}
  virtual void LoadFromFile(const String& fileName);
  virtual void Invalidate();

  // A new 32-bit bitmap of the pixels; the caller frees it.
  TBitmap* AsBitmap();
  void AssignToBitmap(TBitmap* aBitmap);

  TGLTexture* OwnerTexture() const { return FOwnerTexture; }
  const String& ResourceName() const { return FResourceFile; }
  TTextureNeededEvent OnTextureNeeded;

protected:
  TGLTexture* FOwnerTexture;
  String FResourceFile;
};

class TGLBlankImage : public TGLTextureImage {
  KESTRANE_CLASS(TGLBlankImage, TGLTextureImage)
public:
  explicit TGLBlankImage(TPersistent* AOwner);
  ~TGLBlankImage() override;

  void Assign(const TPersistent* Source) override;
  TGLTextureTarget NativeTextureTarget() override;
  Integer Width() override { return fWidth; }
  Integer Height() override { return fHeight; }
  Integer Depth() override { return fDepth; }
  String FriendlyName() const override { return u"Blank Image"; }
  String FriendlyDescription() const override { return u"Blank Image (Width x Height x Depth)"; }
  TGLImage* GetBitmap32() override;
  void ReleaseBitmap32() override;
  // Writes "[BlankImage]" with the three sizes as text.
  void SaveToFile(const String& fileName) override;
  // Reads Width, Height and Depth from such a file; a missing Depth is 1.
  void LoadFromFile(const String& fileName) override;

  void SetWidth(Integer v);
  void SetHeight(Integer v);
  void SetDepth(Integer v);
  bool CubeMap() const { return fCubeMap; }
  void SetCubeMap(bool v);
  bool TextureArray() const { return fArray; }
  void SetTextureArray(bool v);
  Cardinal ColorFormat() const { return fColorFormat; }
  void SetColorFormat(Cardinal v) { fColorFormat = v; }

private:
  std::unique_ptr<TGLImage> fBitmap;
  Integer fWidth = 256, fHeight = 256, fDepth = 0;
  Cardinal fColorFormat = 6408;
  bool fCubeMap = false;
  bool fArray = false;
};

class TGLPictureImage : public TGLTextureImage {
  KESTRANE_CLASS(TGLPictureImage, TGLTextureImage)
public:
  explicit TGLPictureImage(TPersistent* AOwner) : TGLTextureImage(AOwner) {}
  ~TGLPictureImage() override;

  void Assign(const TPersistent* Source) override;
  TGLTextureTarget NativeTextureTarget() override { return ttTexture2D; }
  Integer Width() override;
  Integer Height() override;
  TGLImage* GetBitmap32() override;
  void ReleaseBitmap32() override;

  // Made on first access; its changes invalidate the image.
  TPicture* Picture();
  void SetPicture(TPicture* aPicture);
  void BeginUpdate();
  void EndUpdate();

protected:
  void PictureChanged(TObject* Sender) { Invalidate(); }
  // The change event of the picture (restored by the guard that removed it).
  void Disconnect();
  void Reconnect();
  std::unique_ptr<TGLImage> FBitmap;
  std::unique_ptr<TPicture> FGLPicture;
  Integer FUpdateCounter = 0;
};

class TGLPersistentImage : public TGLPictureImage {
  KESTRANE_CLASS(TGLPersistentImage, TGLPictureImage)
public:
  explicit TGLPersistentImage(TPersistent* AOwner) : TGLPictureImage(AOwner) {}
  String FriendlyName() const override { return u"Persistent Image"; }
  String FriendlyDescription() const override {
    return u"Image data is stored in its original format with other form resources,ie. in the DFM at design-time, "
           u"and embedded in the EXE at run-time.";
  }
  void SaveToFile(const String& fileName) override;
  // ETexture "Could not open file: %s" when nothing could be read.
  void LoadFromFile(const String& fileName) override;
};

class TGLPicFileImage : public TGLPictureImage {
  KESTRANE_CLASS(TGLPicFileImage, TGLPictureImage)
public:
  explicit TGLPicFileImage(TPersistent* AOwner) : TGLPictureImage(AOwner) {}
  void Assign(const TPersistent* Source) override;
  Integer Width() override { return FWidth; }
  Integer Height() override { return FHeight; }
  String FriendlyName() const override { return u"PicFile Image"; }
  String FriendlyDescription() const override { return u"Image data is retrieved from a file."; }
  TGLImage* GetBitmap32() override;
  void SaveToFile(const String& fileName) override;
  void LoadFromFile(const String& fileName) override;
  void Invalidate() override;

  const String& PictureFileName() const { return FPictureFileName; }
  void SetPictureFileName(const String& v);

private:
  String FPictureFileName;
  bool FAlreadyWarnedAboutMissingFile = false;
  Integer FWidth = 0, FHeight = 0;
};

class TGLCubeMapImage : public TGLTextureImage {
  KESTRANE_CLASS(TGLCubeMapImage, TGLTextureImage)
public:
  explicit TGLCubeMapImage(TPersistent* AOwner);
  ~TGLCubeMapImage() override;

  void Assign(const TPersistent* Source) override;
  TGLTextureTarget NativeTextureTarget() override { return ttTextureCube; }
  Integer Width() override { return FPicture[0]->Width(); }
  Integer Height() override { return FPicture[0]->Height(); }
  String FriendlyName() const override { return u"CubeMap Image"; }
  String FriendlyDescription() const override { return u"Image data is contain 6 pictures of cubemap faces."; }
  TGLImage* GetBitmap32() override;
  void ReleaseBitmap32() override;
  // Version 256 (16 bits), then six BMP files in face order.
  void SaveToFile(const String& fileName) override;
  void LoadFromFile(const String& fileName) override;

  // Faces +X, -X, +Y, -Y, +Z, -Z.
  TPicture* Picture(Integer face) { return FPicture[face].get(); }
  void SetPicture(Integer face, TPicture* value) { FPicture[face]->Assign(value); }
  void BeginUpdate();
  void EndUpdate();

private:
  std::unique_ptr<TGLImage> FImage;
  Integer FUpdateCounter = 0;
  std::unique_ptr<TPicture> FPicture[6];
};

// ---- Registries ----------------------------------------------------------------------------

struct TGLTextureImageClassEntry {
  String className;
  std::function<TGLTextureImage*(TPersistent* AOwner)> create;
};
using TGLTextureImageClass = const TGLTextureImageClassEntry*;

template <class T>
void RegisterTextureImageClass();
void RegisterTextureImageClass(const String& className, std::function<TGLTextureImage*(TPersistent*)> create);
// Exact, case-sensitive name; nullptr when none matches.
TGLTextureImageClass FindTextureImageClass(const String& className);
const std::vector<TGLTextureImageClassEntry>& TextureImageClasses();

// A picture class: what makes an empty graphic of one format.
struct TGLPictureClass {
  String className;
  TGraphicFactory create;
  explicit operator bool() const { return bool(create); }
};
// The extension (with its dot) is stored in lower case.
void AddGraphicExtension(const String& extension, const TGLPictureClass& pictureClass);
// A new graphic with the file's pixels, or nullptr; the caller owns it.
TGraphic* OpenGraphicFile(const String& fileName);
// From the class library's picture formats; a leading "." and letter case
// are ignored. Empty for an unknown or empty extension.
TGLPictureClass PictureClassOfExtension(const String& extension);
// One "extension=description" line per picture format.
void ListPictureFormats(TStrings* list);

template <class T>
void RegisterTextureImageClass() {
  RegisterTextureImageClass(T::StaticClassLink()->Name, [](TPersistent* o) -> TGLTextureImage* { return new T(o); });
}

// ---- Texture ---------------------------------------------------------------------------------

enum TGLTextureMode : Byte { tmDecal, tmModulate, tmBlend, tmReplace, tmAdd };
enum TGLTextureWrap : Byte { twBoth, twNone, twVertical, twHorizontal, twSeparate };
enum TGLSeparateTextureWrap : Byte {
  twRepeat, twClampToEdge, twClampToBorder, twMirrorRepeat, twMirrorClampToEdge, twMirrorClampToBorder
};
enum TGLMinFilter : Byte {
  miNearest, miLinear, miNearestMipmapNearest, miLinearMipmapNearest, miNearestMipmapLinear, miLinearMipmapLinear
};
enum TGLMagFilter : Byte { maNearest, maLinear };
enum TGLTextureImageAlpha : Byte {
  tiaDefault, tiaAlphaFromIntensity, tiaSuperBlackTransparent, tiaLuminance, tiaLuminanceSqrt, tiaOpaque,
  tiaTopLeftPointColorTransparent, tiaInverseLuminance, tiaInverseLuminanceSqrt, tiaBottomRightPointColorTransparent
};
enum TGLTextureMappingMode : Byte {
  tmmUser, tmmObjectLinear, tmmEyeLinear, tmmSphere, tmmCubeMapReflection, tmmCubeMapNormal, tmmCubeMapLight0,
  tmmCubeMapCamera
};
enum TGLTextureFormat : Byte {
  tfDefault, tfRGB, tfRGBA, tfRGB16, tfRGBA16, tfAlpha, tfLuminance, tfLuminanceAlpha, tfIntensity, tfNormalMap,
  tfRGBAFloat16, tfRGBAFloat32, tfExtended
};
using TGLInternalCompression = TGLTextureCompression;
enum TGLTextureFilteringQuality : Byte { tfIsotropic, tfAnisotropic };
enum TGLTextureCompareMode : Byte { tcmNone, tcmCompareRtoTexture };
enum TGLDepthTextureMode : Byte { dtmLuminance, dtmIntensity, dtmAlpha };

class TGLTextureExItem;

class TGLTexture : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLTexture, TGLUpdateAbleObject)
public:
  explicit TGLTexture(TPersistent* AOwner);
  ~TGLTexture() override;

  void Assign(const TPersistent* Source) override;
  void NotifyChange(TObject* Sender) override;

  // The texture name in the current context, uploading first when the
  // image or the parameters changed.
  virtual Cardinal Handle();
  void Apply(TRenderContextInfo& rci);
  void UnApply(TRenderContextInfo& rci);
  void ApplyAsTexture2(TRenderContextInfo& rci, const TMatrix4f* textureMatrix = nullptr) {
    ApplyAsTextureN(2, rci, textureMatrix);
  }
  void UnApplyAsTexture2(TRenderContextInfo& rci, bool reloadIdentityTextureMatrix) {
    UnApplyAsTextureN(2, rci, reloadIdentityTextureMatrix);
  }
  void ApplyAsTextureN(Integer n, TRenderContextInfo& rci, const TMatrix4f* textureMatrix = nullptr);
  void UnApplyAsTextureN(Integer n, TRenderContextInfo& rci, bool reloadIdentityTextureMatrix);
  void PrepareBuildList() { Handle(); }
  void ApplyMappingMode();
  void UnApplyMappingMode();
  void NotifyImageChange();
  void NotifyParamsChange();
  void DestroyHandles();
  Cardinal AllocateHandle();
  bool IsHandleAllocated() { return FTextureHandle->Handle() != 0; }
  Integer TextureImageRequiredMemory();
  Cardinal OpenGLTextureFormat();
  bool IsFloatType() const { return InternalFormatIsFloat(FTextureFormat); }

  String ImageClassName() const { return FImage->ClassName(); }
  void SetImageClassName(const String& v);
  TGLTextureImage* Image() const { return FImage.get(); }
  void SetImage(TGLTextureImage* AValue);
  TGLTextureImageAlpha ImageAlpha() const { return FImageAlpha; }
  void SetImageAlpha(TGLTextureImageAlpha v);
  Single ImageBrightness() const { return FImageBrightness; }
  void SetImageBrightness(Single v);
  Single ImageGamma() const { return FImageGamma; }
  void SetImageGamma(Single v);
  TGLMagFilter MagFilter() const { return FMagFilter; }
  void SetMagFilter(TGLMagFilter v);
  TGLMinFilter MinFilter() const { return FMinFilter; }
  void SetMinFilter(TGLMinFilter v);
  TGLTextureMode TextureMode() const { return FTextureMode; }
  void SetTextureMode(TGLTextureMode v);
  TGLTextureWrap TextureWrap() const { return FTextureWrap; }
  void SetTextureWrap(TGLTextureWrap v);
  TGLSeparateTextureWrap TextureWrapS() const { return FTextureWrapS; }
  void SetTextureWrapS(TGLSeparateTextureWrap v);
  TGLSeparateTextureWrap TextureWrapT() const { return FTextureWrapT; }
  void SetTextureWrapT(TGLSeparateTextureWrap v);
  TGLSeparateTextureWrap TextureWrapR() const { return FTextureWrapR; }
  void SetTextureWrapR(TGLSeparateTextureWrap v);
  TGLTextureFormat TextureFormat() const;
  void SetTextureFormat(TGLTextureFormat v);
  TGLInternalFormat TextureFormatEx() const { return FTextureFormat; }
  void SetTextureFormatEx(TGLInternalFormat v);
  bool TextureFormatExStored() const { return TextureFormat() == tfExtended; }
  TGLInternalCompression Compression() const { return FCompression; }
  void SetCompression(TGLInternalCompression v);
  TGLTextureFilteringQuality FilteringQuality() const { return FFilteringQuality; }
  void SetFilteringQuality(TGLTextureFilteringQuality v);
  TGLTextureMappingMode MappingMode() const { return FMappingMode; }
  void SetMappingMode(TGLTextureMappingMode v);
  TGLCoordinates4* MappingSCoordinates();
  void SetMappingSCoordinates(TGLCoordinates4* v) { MappingSCoordinates()->Assign(v); }
  TGLCoordinates4* MappingTCoordinates();
  void SetMappingTCoordinates(TGLCoordinates4* v) { MappingTCoordinates()->Assign(v); }
  TGLCoordinates4* MappingRCoordinates();
  void SetMappingRCoordinates(TGLCoordinates4* v) { MappingRCoordinates()->Assign(v); }
  TGLCoordinates4* MappingQCoordinates();
  void SetMappingQCoordinates(TGLCoordinates4* v) { MappingQCoordinates()->Assign(v); }
  TGLColor* EnvColor() const { return FEnvColor.get(); }
  void SetEnvColor(const TGLColor* v);
  TGLColor* BorderColor() const { return FBorderColor.get(); }
  void SetBorderColor(const TGLColor* v);
  bool Disabled() const { return FDisabled; }
  void SetDisabled(bool v);
  bool Enabled() const { return !FDisabled; }
  void SetEnabled(bool v) { SetDisabled(!v); }
  Single NormalMapScale() const { return FNormalMapScale; }
  void SetNormalMapScale(Single v) { FNormalMapScale = v; }
  TGLTextureCompareMode TextureCompareMode() const { return fTextureCompareMode; }
  void SetTextureCompareMode(TGLTextureCompareMode v);
  TComparisonFunction TextureCompareFunc() const { return fTextureCompareFunc; }
  void SetTextureCompareFunc(TComparisonFunction v);
  TGLDepthTextureMode DepthTextureMode() const { return fDepthTextureMode; }
  void SetDepthTextureMode(TGLDepthTextureMode v);
  bool KeepImageAfterTransfer() const { return FKeepImageAfterTransfer; }
  void SetKeepImageAfterTransfer(bool v) { FKeepImageAfterTransfer = v; }

  TGLTextureHandle* TextureHandle() const { return FTextureHandle.get(); }
  Integer TexWidth() const { return FTexWidth; }
  Integer TexHeight() const { return FTexHeight; }
  Integer TexDepth() const { return FTexDepth; }
  // Why the last upload showed the error picture instead of the image; empty
  // when the image itself was uploaded. Also written to the shared log.
  const String& UploadError() const { return FUploadError; }
  TTextureNeededEvent OnTextureNeeded;

protected:
  virtual void UploadImage(Cardinal target);
  virtual void ApplyTextureParameters(Cardinal target);

private:
  friend class TGLTextureImage;
  // The GL format of the next upload; with applyHint the compression hint
  // is set as well.
  Cardinal DecideTextureFormat(bool applyHint);
  TGLTextureImage* MakeImage(TGLTextureImageClass cls);
  void WireImage(TGLTextureImage* img);
  // Uploads the built-in error picture in place of the image and logs why.
  void ShowErrorImage(const String& reason);
  void TexMapChanged();
  bool ForwardContext() const;
  TGLCoordinates4* Plane(std::unique_ptr<TGLCoordinates4>& plane, const TVector4f& def);
  void LoadCubeMapMatrix(TRenderContextInfo& rci);

  std::unique_ptr<TGLTextureHandle> FTextureHandle;
  std::unique_ptr<TGLVirtualHandle> FSamplerHandle;
  TGLInternalFormat FTextureFormat = tfRGBA8;
  TGLTextureMode FTextureMode = tmDecal;
  TGLTextureWrap FTextureWrap = twBoth;
  TGLMinFilter FMinFilter = miLinearMipmapLinear;
  TGLMagFilter FMagFilter = maLinear;
  bool FDisabled = true;
  std::unique_ptr<TGLTextureImage> FImage;
  TGLTextureImageAlpha FImageAlpha = tiaDefault;
  Single FImageBrightness = 1.0f;
  Single FImageGamma = 1.0f;
  TGLTextureMappingMode FMappingMode = tmmUser;
  std::unique_ptr<TGLCoordinates4> FMapSCoordinates, FMapTCoordinates, FMapRCoordinates, FMapQCoordinates;
  TGLInternalCompression FCompression = tcDefault;
  Integer FRequiredMemorySize = -1;
  TGLTextureFilteringQuality FFilteringQuality = tfIsotropic;
  Integer FTexWidth = 0, FTexHeight = 0, FTexDepth = 0;
  std::unique_ptr<TGLColor> FEnvColor, FBorderColor;
  Single FNormalMapScale = 0.125f;
  TGLSeparateTextureWrap FTextureWrapS = twRepeat, FTextureWrapT = twRepeat, FTextureWrapR = twRepeat;
  TGLTextureCompareMode fTextureCompareMode = tcmNone;
  TComparisonFunction fTextureCompareFunc = cfLEqual;
  TGLDepthTextureMode fDepthTextureMode = dtmLuminance;
  bool FKeepImageAfterTransfer = false;
  // Why the error picture stands in for the image (until the image changes);
  // empty while the image itself is uploaded.
  String FUploadError;
};

// ---- Further texture units -----------------------------------------------------------------

class TGLTextureEx;

class TGLTextureExItem : public TCollectionItem, public IGLTextureNotifyAble {
  KESTRANE_CLASS(TGLTextureExItem, TCollectionItem)
public:
  explicit TGLTextureExItem(TCollection* ACollection);
  ~TGLTextureExItem() override;

  void Assign(const TPersistent* Source) override;
  void NotifyChange(TObject* Sender);
  void NotifyTexMapChange(TObject* Sender) override;
  void Apply(TRenderContextInfo& rci);
  void UnApply(TRenderContextInfo& rci);
  String DisplayName() const override;

  TGLTexture* Texture() const { return FTexture.get(); }
  void SetTexture(const TGLTexture* v);
  Integer TextureIndex() const { return FTextureIndex; }
  void SetTextureIndex(Integer v);
  TGLCoordinates3* TextureOffset() const { return FTextureOffset.get(); }
  void SetTextureOffset(const TGLCoordinates3* v);
  TGLCoordinates3* TextureScale() const { return FTextureScale.get(); }
  void SetTextureScale(const TGLCoordinates3* v);
  bool TextureMatrixIsIdentity() const { return FTextureMatrixIsIdentity; }
  const TMatrix4f& TextureMatrix() const { return FTextureMatrix; }
  void CalculateTextureMatrix();

private:
  TGLTextureEx* Owner() const;
  std::unique_ptr<TGLTexture> FTexture;
  Integer FTextureIndex;
  std::unique_ptr<TGLCoordinates3> FTextureOffset, FTextureScale;
  bool FTextureMatrixIsIdentity = false;
  TMatrix4f FTextureMatrix = IdentityHmgMatrix;
  bool FApplied = false;
};

class TGLTextureEx : public TCollection {
  KESTRANE_CLASS(TGLTextureEx, TCollection)
public:
  explicit TGLTextureEx(TGLUpdateAbleObject* AOwner);

  TPersistent* GetOwner() const override { return FOwner; }
  void NotifyChange(TObject* Sender);
  void Apply(TRenderContextInfo& rci);
  void UnApply(TRenderContextInfo& rci);
  TGLTextureExItem* Add();
  TGLTextureExItem* Items(Integer index) const;
  void SetItems(Integer index, const TGLTextureExItem* value);
  void Loaded();
  bool IsTextureEnabled(Integer index) const;

private:
  TGLUpdateAbleObject* FOwner;
};

// Registers the image classes (once); called by every texture's constructor
// so that class names resolve without a start-up hook.
void RegisterGLTextureClasses();
