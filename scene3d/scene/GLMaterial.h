/*
 * Declares the settings a scene object draws with, and the contracts between a material, the
 * library entry that may stand in for it and the shader such an entry may run. Drawing goes Apply,
 * geometry, UnApply, and is repeated while UnApply returns true. Changes travel the other way: a
 * library entry keeps a list of its users and tells them when something is different. These links
 * are plain pointers without ownership, so registering, unregistering and reporting destruction
 * have to stay balanced, or one side is left holding a freed object.
 */
#pragma once
// The material every visible scene object carries: face colours, depth-buffer
// behaviour, blending, fog and lighting options, face culling, polygon mode,
// a main texture, further texture units and an optional link to a named
// material of a material library, which then replaces all of its own
// settings. Also the base protocol of shaders.
#include <memory>
#include <vector>

#include "classlib/Set.h"
#include "scene3d/foundation/GLBaseClasses.h"
#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLContext.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLObjectMaterial.h"
#include "scene3d/scene/GLRenderContextInfo.h"
#include "scene3d/scene/GLTexture.h"

KESTRANE_EXCEPTION(EGLShaderException, Exception)

class TGLMaterial;
class TGLShader;

using TShininess = Integer;  // 0..128

// Owns the four colours of one face. The accessors hand out the live objects, so a caller may edit
// a colour in place but must not free it or keep it longer than the face.
class TGLFaceProperties : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLFaceProperties, TGLUpdateAbleObject)
public:
  explicit TGLFaceProperties(TPersistent* AOwner);
  ~TGLFaceProperties() override;
  void Assign(const TPersistent* Source) override;
  // The state cache's material colours of the face.
  void Apply(TRenderContextInfo& rci, TCullFaceMode aFace);
  // The current colour becomes the diffuse colour.
  void ApplyNoLighting(TRenderContextInfo& rci, TCullFaceMode aFace);

  TGLColor* Ambient() const { return FAmbient.get(); }
  void SetAmbient(const TGLColor* v);
  TGLColor* Diffuse() const { return FDiffuse.get(); }
  void SetDiffuse(const TGLColor* v);
  TGLColor* Specular() const { return FSpecular.get(); }
  void SetSpecular(const TGLColor* v);
  TGLColor* Emission() const { return FEmission.get(); }
  void SetEmission(const TGLColor* v);
  TShininess Shininess() const { return FShininess; }
  // The useful range is 0 to 128. The library file stores the value in a single byte and limits it
  // to 128 when reading it back.
  void SetShininess(TShininess v);

private:
  std::unique_ptr<TGLColor> FAmbient, FDiffuse, FSpecular, FEmission;
  TShininess FShininess = 0;
};

// Depth-buffer settings of one material. The defaults test and write depth over the full 0 to 1
// range.
class TGLDepthProperties : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLDepthProperties, TGLUpdateAbleObject)
public:
  explicit TGLDepthProperties(TPersistent* AOwner) : TGLUpdateAbleObject(AOwner) {}
  void Assign(const TPersistent* Source) override;
  void Apply(TRenderContextInfo& rci);

  bool DepthTest() const { return FDepthTest; }
  void SetDepthTest(bool v);
  bool DepthWrite() const { return FDepthWrite; }
  void SetDepthWrite(bool v);
  // Both clamp to [0, 1].
  Single ZNear() const { return FZNear; }
  void SetZNear(Single v);
  Single ZFar() const { return FZFar; }
  void SetZFar(Single v);
  TComparisonFunction DepthCompareFunction() const { return FCompareFunc; }
  void SetDepthCompareFunction(TComparisonFunction v);
  bool DepthClamp() const { return FDepthClamp; }
  void SetDepthClamp(bool v);

private:
  bool FDepthTest = true;
  bool FDepthWrite = true;
  Single FZNear = 0;
  Single FZFar = 1;
  // Less-or-equal lets a fragment at exactly the stored depth pass, so a second pass over the same
  // geometry is not rejected by the depth the first one wrote.
  TComparisonFunction FCompareFunc = cfLEqual;
  bool FDepthClamp = false;
};

// Alpha test and blend factors, set one by one. The library file carries such values only for a
// material whose mode is bmCustom.
class TGLBlendingParameters : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLBlendingParameters, TGLUpdateAbleObject)
public:
  explicit TGLBlendingParameters(TPersistent* AOwner) : TGLUpdateAbleObject(AOwner) {}
  void Assign(const TPersistent* Source) override;
  void Apply(TRenderContextInfo& rci);

  bool UseAlphaFunc() const { return FUseAlphaFunc; }
  void SetUseAlphaFunc(bool v);
  TComparisonFunction AlphaFunctType() const { return FAlphaFuncType; }
  void SetAlphaFunctType(TComparisonFunction v);
  Single AlphaFuncRef() const { return FAlphaFuncRef; }
  void SetAlphaFuncRef(Single v);
  bool UseBlendFunc() const { return FUseBlendFunc; }
  void SetUseBlendFunc(bool v);
  bool SeparateBlendFunc() const { return FSeparateBlendFunc; }
  void SetSeparateBlendFunc(bool v);
  TBlendFunction BlendFuncSFactor() const { return FBlendFuncSFactor; }
  void SetBlendFuncSFactor(TBlendFunction v);
  TBlendFunction BlendFuncDFactor() const { return FBlendFuncDFactor; }
  void SetBlendFuncDFactor(TBlendFunction v);
  TBlendFunction AlphaBlendFuncSFactor() const { return FAlphaBlendFuncSFactor; }
  void SetAlphaBlendFuncSFactor(TBlendFunction v);
  TBlendFunction AlphaBlendFuncDFactor() const { return FAlphaBlendFuncDFactor; }
  void SetAlphaBlendFuncDFactor(TBlendFunction v);

private:
  bool FUseAlphaFunc = false;
  bool FUseBlendFunc = true;
  bool FSeparateBlendFunc = false;
  TComparisonFunction FAlphaFuncType = cfGreater;
  // Together with cfGreater this passes any alpha above 0, so once the alpha test is switched on
  // with its defaults only fully transparent fragments are dropped.
  Single FAlphaFuncRef = 0;
  // The usual transparency mix: a source alpha of 0.25 gives 0.25 of the new colour plus 0.75 of
  // what is already in the buffer.
  TBlendFunction FBlendFuncSFactor = bfSrcAlpha;
  TBlendFunction FBlendFuncDFactor = bfOneMinusSrcAlpha;
  // The alpha factors start equal to the colour factors, so the two sets differ only after one of
  // them has been changed.
  TBlendFunction FAlphaBlendFuncSFactor = bfSrcAlpha;
  TBlendFunction FAlphaBlendFuncDFactor = bfOneMinusSrcAlpha;
};

// A named material of a material library, as a material sees it: it draws
// in the material's place and knows the materials that use it.
class TGLAbstractLibMaterial : public TCollectionItem {
  KESTRANE_CLASS(TGLAbstractLibMaterial, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  virtual const String& Name() const = 0;
  virtual void Apply(TRenderContextInfo& rci) = 0;
  // True means the material is still in use for another pass: the caller draws the geometry again
  // and calls UnApply again, without a new Apply in between.
  virtual bool UnApply(TRenderContextInfo& rci) = 0;
  virtual bool Blended() = 0;
  // The material's own settings, when it has one (for link chains).
  virtual TGLMaterial* LibMaterial() { return nullptr; }
  virtual bool HasSecondaryTexture() { return false; }
  // The user is a plain TObject because scene materials and other library materials both register
  // here. The list does not own its users; one that goes away first has to unregister itself.
  virtual void RegisterUser(TObject* user) = 0;
  virtual void UnregisterUser(TObject* user) = 0;
  // The materials and objects that use it redraw.
  virtual void NotifyUsers() {}
  // The shader it ran is gone.
  virtual void ShaderDestroyed(TGLShader* shader) {}
};

class TGLAbstractMaterialLibrary : public TGLCadenceAbleComponent {
  KESTRANE_CLASS(TGLAbstractMaterialLibrary, TGLCadenceAbleComponent)
public:
  using TGLCadenceAbleComponent::TGLCadenceAbleComponent;
  // The material of that name, or nullptr.
  virtual TGLAbstractLibMaterial* FindMaterial(const String& name) = 0;
};

// The library file stores these by position and its reader accepts 0 to 6. Reordering them would
// change the meaning of existing files, and an added value needs the reader's count raised as
// well.
enum TBlendingMode : Byte {
  bmOpaque, bmTransparency, bmAdditive, bmAlphaTest50, bmAlphaTest100, bmModulate, bmCustom
};
// In the library file moIgnoreFog is bit value 1 and moNoLighting is bit value 2, so a material
// with both is stored as 3.
enum TMaterialOption : Byte { moIgnoreFog, moNoLighting };
using TMaterialOptions = TSet<TMaterialOption>;
// Stored by position in the library file, which accepts 0 to 2.
enum TFaceCulling : Byte { fcBufferDefault, fcCull, fcNoCull };

// Holds its own settings and, beside them, an optional link to a library material. The link
// pointer decides which of the two is in force; the parts behind unique_ptr belong to the
// material, while the library and the linked entry do not.
class TGLMaterial : public TGLAbstractObjectMaterial, public IGLTextureNotifyAble {
  KESTRANE_CLASS(TGLMaterial, TGLAbstractObjectMaterial)
public:
  explicit TGLMaterial(TPersistent* AOwner);
  ~TGLMaterial() override;

  void Assign(const TPersistent* Source) override;
  // Also the way a linked library material reports a change: its NotifyUsers calls this with
  // itself as the sender.
  void NotifyChange(TObject* Sender) override;
  // Reached from the library material's NotifyUsersOfTexMapChange, which picks this call over
  // NotifyChange when the user is a TGLMaterial.
  void NotifyTexMapChange(TObject* Sender) override;
  void Apply(TRenderContextInfo& rci) override;
  // False: one pass, unless a linked library material asks for more.
  bool UnApply(TRenderContextInfo& rci) override;
  bool Blended() const override;
  void Loaded() override;
  void DestroyHandles() override;
  void PrepareBuildList();

  bool MaterialIsLinkedToLib() const { return currentLibMaterial != nullptr; }
  TGLAbstractLibMaterial* GetLibMaterial() const { return currentLibMaterial; }
  TGLMaterial* GetActualPrimaryMaterial();
  // Goes through Texture(), which makes a texture when there is none. Use HasTexture on the
  // material where a mere question must not create one.
  TGLTexture* GetActualPrimaryTexture() { return GetActualPrimaryMaterial()->Texture(); }
  bool HasSecondaryTexture() const { return currentLibMaterial && currentLibMaterial->HasSecondaryTexture(); }
  void QuickAssignMaterial(TGLAbstractMaterialLibrary* library, TGLAbstractLibMaterial* material);

  TGLFaceProperties* BackProperties();
  void SetBackProperties(const TGLFaceProperties* v) { BackProperties()->Assign(v); NotifyChange(this); }
  // Tests the pointer alone, so asking does not go through BackProperties(). HasTexture and
  // HasTextureEx work the same way.
  bool HasBackProperties() const { return bool(FBackProperties); }
  TGLFaceProperties* FrontProperties() const { return FFrontProperties.get(); }
  // The values are copied into the existing object, so pointers obtained earlier from
  // FrontProperties() stay valid; the explicit NotifyChange then announces the change.
  void SetFrontProperties(const TGLFaceProperties* v) { FFrontProperties->Assign(v); NotifyChange(this); }
  TGLDepthProperties* DepthProperties() const { return FDepthProperties.get(); }
  void SetDepthProperties(const TGLDepthProperties* v) { FDepthProperties->Assign(v); NotifyChange(this); }
  TBlendingMode BlendingMode() const { return FBlendingMode; }
  void SetBlendingMode(TBlendingMode v);
  TGLBlendingParameters* BlendingParams() const { return FBlendingParams.get(); }
  void SetBlendingParams(const TGLBlendingParameters* v) { FBlendingParams->Assign(v); NotifyChange(this); }
  TMaterialOptions MaterialOptions() const { return FMaterialOptions; }
  void SetMaterialOptions(TMaterialOptions v);
  // Made on first read.
  TGLTexture* Texture();
  bool HasTexture() const { return bool(FTexture); }
  // Nothing given frees the texture.
  void SetTexture(const TGLTexture* v);
  TFaceCulling FaceCulling() const { return FFaceCulling; }
  void SetFaceCulling(TFaceCulling v);
  TGLAbstractMaterialLibrary* MaterialLibrary() const { return FMaterialLibrary; }
  void SetMaterialLibrary(TGLAbstractMaterialLibrary* v);
  const String& LibMaterialName() const { return FLibMaterialName; }
  void SetLibMaterialName(const String& v);
  TGLTextureEx* TextureEx();
  bool HasTextureEx() const { return bool(FTextureEx); }
  void SetTextureEx(const TGLTextureEx* v);
  TPolygonMode PolygonMode() const { return FPolygonMode; }
  void SetPolygonMode(TPolygonMode v);

  // The library material is going away: the link is dropped.
  void LibMaterialDestroyed(TGLAbstractLibMaterial* material);

private:
  void Relink(TGLAbstractLibMaterial* material);
  // True when the main texture draws on unit 0 (no further unit claims it).
  bool MainTextureOnUnit0() const;

  std::unique_ptr<TGLFaceProperties> FFrontProperties;
  std::unique_ptr<TGLFaceProperties> FBackProperties;
  std::unique_ptr<TGLDepthProperties> FDepthProperties;
  TBlendingMode FBlendingMode = bmOpaque;
  std::unique_ptr<TGLBlendingParameters> FBlendingParams;
  std::unique_ptr<TGLTexture> FTexture;
  std::unique_ptr<TGLTextureEx> FTextureEx;
  // Not owned. Library and name are kept apart from the resolved entry in currentLibMaterial,
  // which may be null while a name is set.
  TGLAbstractMaterialLibrary* FMaterialLibrary = nullptr;
  String FLibMaterialName;
  TMaterialOptions FMaterialOptions;
  TFaceCulling FFaceCulling = fcBufferDefault;
  TPolygonMode FPolygonMode = pmFill;
  // Not owned. Null means the material's own settings apply. The library entry calls
  // LibMaterialDestroyed before it goes, which is what keeps this pointer from outliving its
  // target.
  TGLAbstractLibMaterial* currentLibMaterial = nullptr;
};

// The style fixes the place in TGLLibMaterial's drawing: ssHighLevel is applied before the
// material's own settings, ssLowLevel after them, and ssReplace instead of them.
enum TGLShaderStyle : Byte { ssHighLevel, ssLowLevel, ssReplace };
enum TGLShaderFailedInitAction : Byte {
  fiaSilentDisable, fiaRaiseStandardException, fiaRaiseHandledException, fiaReRaiseException
};

// A shader run by the library materials that register with it. Apply and UnApply are the calls
// made from outside; derived shaders supply the virtual Shader... hooks.
class TGLShader : public TGLUpdateAbleComponent {
  KESTRANE_CLASS(TGLShader, TGLUpdateAbleComponent)
public:
  explicit TGLShader(TComponent* AOwner);
  ~TGLShader() override;

  void NotifyChange(TObject* Sender) override;
  void Assign(const TPersistent* Source) override;
  void Apply(TRenderContextInfo& rci, TObject* Sender);
  // True asks for another pass.
  bool UnApply(TRenderContextInfo& rci);
  // Calls nest by counting, so each BeginUpdate needs its EndUpdate, on error paths too, or the
  // count never returns to zero.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void RegisterUser(TGLAbstractLibMaterial* libMaterial);
  void UnRegisterUser(TGLAbstractLibMaterial* libMaterial);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  TGLShaderStyle ShaderStyle() const { return FShaderStyle; }
  void SetShaderStyle(TGLShaderStyle v) { FShaderStyle = v; }
  TGLShaderFailedInitAction FailedInitAction() const { return FFailedInitAction; }
  void SetFailedInitAction(TGLShaderFailedInitAction v) { FFailedInitAction = v; }
  bool ShaderActive() const { return FShaderActive; }

  virtual void ShaderApply(TRenderContextInfo& rci, TObject* Sender) {}
  virtual bool ShaderUnApply(TRenderContextInfo& rci) { return true; }
  virtual void ReportFailedInitialization(const String& message);
  virtual String NotSupportedMessage();
  virtual bool ShaderSupported() { return true; }
  // An empty hook, as are ShaderApply and ShaderFinalize: a derived shader overrides just those
  // for which it has work.
  virtual void ShaderInitialize(TRenderContextInfo& rci, TObject* Sender) {}
  virtual void ShaderFinalize() {}

private:
  void FinalizeShader();
  bool FEnabled = true;
  // Plain pointers to registered library materials. TGLLibMaterial::SetShader adds and removes
  // itself here, and its BeforeDestruction does so by setting a null shader.
  std::vector<TGLAbstractLibMaterial*> FLibMatUsers;
  std::unique_ptr<TGLVirtualHandle> FVirtualHandle;
  TGLShaderStyle FShaderStyle = ssLowLevel;
  Integer FUpdateCount = 0;
  bool FShaderActive = false;
  TGLShaderFailedInitAction FFailedInitAction = fiaRaiseStandardException;
};

// Makes every scene object's material a TGLMaterial (done once when this
// unit starts; callable again without harm).
void RegisterGLMaterialClasses();
