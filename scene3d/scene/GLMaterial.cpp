/*
 * Turns stored surface settings (face colours, depth, blending, textures) into render state calls,
 * and runs shaders whose initialisation is put off until they are first needed. Most setters end
 * in NotifyChange, which TGLMaterial passes on to its own owner. Once a material is linked to a
 * library entry, Apply and UnApply go to that entry and the local settings are bypassed until the
 * link is gone. Drawing is bracketed by Apply and UnApply, and a shader checks that the two stay
 * paired. The tables at the end expose the properties by name through the same setters, so writes
 * by name obey the same rules.
 */
#include "scene3d/scene/GLMaterial.h"

#include <GL/gl.h>

#include <algorithm>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLStageLog.h"
#include "scene3d/foundation/GLVectorGeometry.h"

namespace {

constexpr const char* cUnit = "GLMaterial";

// Shared failure path of the material and shader Assign methods. A null source is reported as
// "nil" because it has no class name to ask for.
[[noreturn]] void RaiseAssignError(const TPersistent* source, const TPersistent* dest) {
  throw EConvertError(Format(u"Cannot assign a %s to a %s",
                             {source ? source->ClassName() : String(u"nil"), dest->ClassName()}));
}

std::unique_ptr<TGLColor> MakeColor(TPersistent* owner, const TVector4f& v) {
  auto c = std::make_unique<TGLColor>(owner);
  c->Initialize(v);
  return c;
}

// The material class is registered when the unit starts.
const bool cRegistered = (RegisterGLMaterialClasses(), true);

}  // namespace

// The factory hands out a TGLMaterial under its abstract type, so callers that know only
// TGLAbstractObjectMaterial can create one.
void RegisterGLMaterialClasses() {
  RegisterObjectMaterialClass([](TPersistent* AOwner) -> TGLAbstractObjectMaterial* {
    return CreateObject<TGLMaterial>(AOwner);
  });
}

// ---- TGLFaceProperties -----------------------------------------------------------------------

TGLFaceProperties::TGLFaceProperties(TPersistent* AOwner)
    : TGLUpdateAbleObject(AOwner),
      FAmbient(MakeColor(this, ColorVecGray20)),
      FDiffuse(MakeColor(this, ColorVecGray80)),
      FSpecular(MakeColor(this, ColorVecBlack)),
      FEmission(MakeColor(this, ColorVecBlack)) {}

TGLFaceProperties::~TGLFaceProperties() = default;

// Copies the colour value only, so the face keeps its own colour object and the caller keeps v,
// which must not be null. The notification goes out even when the colour is unchanged.
void TGLFaceProperties::SetAmbient(const TGLColor* v) {
  FAmbient->SetDirectColor(v->Color());
  NotifyChange(this);
}
void TGLFaceProperties::SetDiffuse(const TGLColor* v) {
  FDiffuse->SetDirectColor(v->Color());
  NotifyChange(this);
}
void TGLFaceProperties::SetSpecular(const TGLColor* v) {
  FSpecular->SetDirectColor(v->Color());
  NotifyChange(this);
}
void TGLFaceProperties::SetEmission(const TGLColor* v) {
  FEmission->SetDirectColor(v->Color());
  NotifyChange(this);
}

void TGLFaceProperties::SetShininess(TShininess v) {
  if (v == FShininess) return;
  FShininess = v;
  NotifyChange(this);
}

// A null source or one of another class is ignored here, whereas TGLMaterial::Assign throws. The
// values are written directly so that one notification covers all five.
void TGLFaceProperties::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLFaceProperties*>(Source);
  if (!src) return;
  FAmbient->SetDirectColor(src->FAmbient->Color());
  FDiffuse->SetDirectColor(src->FDiffuse->Color());
  FSpecular->SetDirectColor(src->FSpecular->Color());
  FEmission->SetDirectColor(src->FEmission->Color());
  FShininess = src->FShininess;
  NotifyChange(this);
}

void TGLFaceProperties::Apply(TRenderContextInfo& rci, TCullFaceMode aFace) {
  rci.GLStates->SetGLMaterialColors(aFace, FEmission->Color(), FAmbient->Color(), FDiffuse->Color(),
                                    FSpecular->Color(), FShininess);
}

// Without lighting GL uses one current colour for both sides, so only the diffuse colour counts
// and aFace plays no part.
void TGLFaceProperties::ApplyNoLighting(TRenderContextInfo& rci, TCullFaceMode aFace) {
  CurrentGL()->Color4fv(FDiffuse->AsAddress());
}

// ---- TGLDepthProperties ----------------------------------------------------------------------

#define KESTRANE_NOTIFYING_WRITER(Cls, Name, Type, Field) \
  void Cls::Set##Name(Type v) {                           \
    if (v == Field) return;                               \
    Field = v;                                            \
    NotifyChange(this);                                   \
  }

// Each generated setter returns early on an equal value, so repeating a write causes no
// notification.
KESTRANE_NOTIFYING_WRITER(TGLDepthProperties, DepthTest, bool, FDepthTest)
KESTRANE_NOTIFYING_WRITER(TGLDepthProperties, DepthWrite, bool, FDepthWrite)
KESTRANE_NOTIFYING_WRITER(TGLDepthProperties, DepthCompareFunction, TComparisonFunction, FCompareFunc)
KESTRANE_NOTIFYING_WRITER(TGLDepthProperties, DepthClamp, bool, FDepthClamp)

void TGLDepthProperties::SetZNear(Single v) {
  // Window depth runs from 0 to 1. Nothing orders ZNear against ZFar, and GL accepts a reversed
  // range.
  v = FloatClamp(v, 0, 1);
  if (v == FZNear) return;
  FZNear = v;
  NotifyChange(this);
}

void TGLDepthProperties::SetZFar(Single v) {
  // Clamping comes before the comparison: with FZFar at 1, writing 3 becomes 1, counts as no
  // change and sends no notification.
  v = FloatClamp(v, 0, 1);
  if (v == FZFar) return;
  FZFar = v;
  NotifyChange(this);
}

void TGLDepthProperties::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLDepthProperties*>(Source);
  if (!src) return;
  FDepthTest = src->FDepthTest;
  FDepthWrite = src->FDepthWrite;
  FZNear = src->FZNear;
  FZFar = src->FZFar;
  FCompareFunc = src->FCompareFunc;
  FDepthClamp = src->FDepthClamp;
  NotifyChange(this);
}

void TGLDepthProperties::Apply(TRenderContextInfo& rci) {
  TGLStateCache* st = rci.GLStates;
  // The material and the render context must both ask for the test, so a context that has switched
  // it off wins over the material.
  if (FDepthTest && rci.bufferDepthTest)
    st->Enable(stDepthTest);
  else
    st->Disable(stDepthTest);
  // While the depth test is disabled GL writes no depth at all, whatever this mask says.
  st->SetDepthWriteMask(FDepthWrite);
  st->SetDepthFunc(FCompareFunc);
  st->SetDepthRange(FZNear, FZFar);
  // The clamp state may only be touched where the extension is present; elsewhere the property is
  // stored without effect.
  if (CurrentGL()->ARB_depth_clamp) {
    if (FDepthClamp)
      st->Enable(stDepthClamp);
    else
      st->Disable(stDepthClamp);
  }
}

// ---- TGLBlendingParameters -------------------------------------------------------------------

KESTRANE_NOTIFYING_WRITER(TGLBlendingParameters, UseAlphaFunc, bool, FUseAlphaFunc)
KESTRANE_NOTIFYING_WRITER(TGLBlendingParameters, AlphaFunctType, TComparisonFunction, FAlphaFuncType)
KESTRANE_NOTIFYING_WRITER(TGLBlendingParameters, AlphaFuncRef, Single, FAlphaFuncRef)
KESTRANE_NOTIFYING_WRITER(TGLBlendingParameters, UseBlendFunc, bool, FUseBlendFunc)
#undef KESTRANE_NOTIFYING_WRITER

void TGLBlendingParameters::SetBlendFuncSFactor(TBlendFunction v) {
  if (v != FBlendFuncSFactor) {
    FBlendFuncSFactor = v;
    // While the factors are not separate, the alpha factor mirrors the colour factor: setting
    // bfOne here stores bfOne in both.
    if (!FSeparateBlendFunc) FAlphaBlendFuncSFactor = v;
  }
  NotifyChange(this);
}

void TGLBlendingParameters::SetBlendFuncDFactor(TBlendFunction v) {
  if (v != FBlendFuncDFactor) {
    FBlendFuncDFactor = v;
    if (!FSeparateBlendFunc) FAlphaBlendFuncDFactor = v;
  }
  NotifyChange(this);
}

void TGLBlendingParameters::SetAlphaBlendFuncSFactor(TBlendFunction v) {
  // In joint mode the alpha factor belongs to the colour setter, so a write here is dropped
  // without a notification. SeparateBlendFunc has to be switched on first.
  if (!FSeparateBlendFunc) return;
  if (v != FAlphaBlendFuncSFactor) FAlphaBlendFuncSFactor = v;
  NotifyChange(this);
}

void TGLBlendingParameters::SetAlphaBlendFuncDFactor(TBlendFunction v) {
  if (!FSeparateBlendFunc) return;
  if (v != FAlphaBlendFuncDFactor) FAlphaBlendFuncDFactor = v;
  NotifyChange(this);
}

void TGLBlendingParameters::SetSeparateBlendFunc(bool v) {
  if (v != FSeparateBlendFunc) {
    FSeparateBlendFunc = v;
    // Leaving separate mode pulls the alpha factors back to the colour factors, which restores the
    // mirror rule. Entering it changes no factor.
    if (!v) {
      FAlphaBlendFuncSFactor = FBlendFuncSFactor;
      FAlphaBlendFuncDFactor = FBlendFuncDFactor;
    }
  }
  NotifyChange(this);
}

void TGLBlendingParameters::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLBlendingParameters*>(Source);
  if (!src) return;
  // The fields are copied directly because the alpha setters would drop their values whenever this
  // object was still in joint mode.
  FUseAlphaFunc = src->FUseAlphaFunc;
  FUseBlendFunc = src->FUseBlendFunc;
  FSeparateBlendFunc = src->FSeparateBlendFunc;
  FAlphaFuncType = src->FAlphaFuncType;
  FAlphaFuncRef = src->FAlphaFuncRef;
  FBlendFuncSFactor = src->FBlendFuncSFactor;
  FBlendFuncDFactor = src->FBlendFuncDFactor;
  FAlphaBlendFuncSFactor = src->FAlphaBlendFuncSFactor;
  FAlphaBlendFuncDFactor = src->FAlphaBlendFuncDFactor;
  NotifyChange(this);
}

void TGLBlendingParameters::Apply(TRenderContextInfo& rci) {
  TGLStateCache* st = rci.GLStates;
  // The alpha test and blending are switched independently, and whichever is unused is disabled
  // explicitly so that the state of the previously drawn material does not carry over.
  if (FUseAlphaFunc) {
    st->Enable(stAlphaTest);
    st->SetGLAlphaFunction(FAlphaFuncType, FAlphaFuncRef);
  } else {
    st->Disable(stAlphaTest);
  }
  if (FUseBlendFunc) {
    st->Enable(stBlend);
    if (FSeparateBlendFunc)
      st->SetBlendFuncSeparate(FBlendFuncSFactor, FBlendFuncDFactor, FAlphaBlendFuncSFactor, FAlphaBlendFuncDFactor);
    else
      st->SetBlendFunc(FBlendFuncSFactor, FBlendFuncDFactor);
  } else {
    st->Disable(stBlend);
  }
}

// ---- TGLMaterial ---------------------------------------------------------------------------------

TGLMaterial::TGLMaterial(TPersistent* AOwner)
    : TGLAbstractObjectMaterial(AOwner),
      FFrontProperties(std::make_unique<TGLFaceProperties>(this)),
      FDepthProperties(std::make_unique<TGLDepthProperties>(this)),
      FBlendingParams(std::make_unique<TGLBlendingParameters>(this)) {}

// The library entry holds a pointer to this material as a user, so it must be told before the
// object goes away.
TGLMaterial::~TGLMaterial() {
  if (currentLibMaterial) currentLibMaterial->UnregisterUser(this);
  currentLibMaterial = nullptr;
  FTextureEx.reset();
  FTexture.reset();
}

// Creates the back face with default colours on first request, so even a read can allocate. The
// material owns the result, and the pointer dies when Assign copies from a source that has no back
// face.
TGLFaceProperties* TGLMaterial::BackProperties() {
  if (!FBackProperties) FBackProperties = std::make_unique<TGLFaceProperties>(this);
  return FBackProperties.get();
}

TGLTexture* TGLMaterial::Texture() {
  if (!FTexture) FTexture = std::make_unique<TGLTexture>(this);
  return FTexture.get();
}

// A null value deletes the texture, which invalidates pointers obtained earlier from Texture().
// Otherwise the content is copied into this material's own object.
void TGLMaterial::SetTexture(const TGLTexture* v) {
  if (!v) {
    FTexture.reset();
    return;
  }
  Texture()->Assign(v);
}

TGLTextureEx* TGLMaterial::TextureEx() {
  if (!FTextureEx) FTextureEx = std::make_unique<TGLTextureEx>(this);
  return FTextureEx.get();
}

void TGLMaterial::SetTextureEx(const TGLTextureEx* v) {
  // The test keeps a null write from creating a TextureEx where there was none.
  if (v || FTextureEx) TextureEx()->Assign(v);
}

void TGLMaterial::SetBlendingMode(TBlendingMode v) {
  if (v == FBlendingMode) return;
  FBlendingMode = v;
  NotifyChange(this);
}

void TGLMaterial::SetMaterialOptions(TMaterialOptions v) {
  if (v == FMaterialOptions) return;
  FMaterialOptions = v;
  NotifyChange(this);
}

void TGLMaterial::SetFaceCulling(TFaceCulling v) {
  if (v == FFaceCulling) return;
  FFaceCulling = v;
  NotifyChange(this);
}

void TGLMaterial::SetPolygonMode(TPolygonMode v) {
  if (v == FPolygonMode) return;
  FPolygonMode = v;
  NotifyChange(this);
}

// Looks up the stored name again in the new library. If the name is not found there, or the
// library is null, the link is dropped but the name is kept for a later library.
void TGLMaterial::SetMaterialLibrary(TGLAbstractMaterialLibrary* v) {
  FMaterialLibrary = v;
  SetLibMaterialName(FLibMaterialName);
}

// Keeps the user lists of the entries in step with the link: the old entry forgets this material
// before the new one learns of it. The notification comes last so that listeners already see the
// new link, and it is the texture kind because another entry may bring other textures.
void TGLMaterial::Relink(TGLAbstractLibMaterial* material) {
  if (material == currentLibMaterial) return;
  if (currentLibMaterial) currentLibMaterial->UnregisterUser(this);
  currentLibMaterial = material;
  if (currentLibMaterial) currentLibMaterial->RegisterUser(this);
  NotifyTexMapChange(this);
}

void TGLMaterial::SetLibMaterialName(const String& v) {
  TGLAbstractLibMaterial* found = FMaterialLibrary ? FMaterialLibrary->FindMaterial(v) : nullptr;
  if (found) {
    // Follow the chain of names inside the library; a chain of 16 or more
    // steps is taken for a cycle.
    TGLAbstractLibMaterial* step = found;
    // Counts the entries visited. If A names B and B names a material that does not exist, the
    // loop ends with steps at 2; if A and B name each other, step never becomes null and the loop
    // stops at 16.
    int steps = 0;
    while (step && steps < 16) {
      TGLMaterial* m = step->LibMaterial();
      step = m ? FMaterialLibrary->FindMaterial(m->FLibMaterialName) : nullptr;
      ++steps;
    }
    if (steps >= 16) {
      SharedLogSession()->LogError(u"Cyclic reference detected in material \"" + v + u"\"");
      // Returns before anything is stored, so the previous name and link stay in force.
      return;
    }
  }
  // The name is stored even when nothing was found, so that it can be resolved once a library
  // containing it is set.
  FLibMaterialName = v;
  Relink(found);
}

// Links to the given entry without a search or a cycle check, so the caller must make sure that
// material belongs to library. A null material clears both name and link.
void TGLMaterial::QuickAssignMaterial(TGLAbstractMaterialLibrary* library, TGLAbstractLibMaterial* material) {
  FMaterialLibrary = library;
  FLibMaterialName = material ? material->Name() : String();
  Relink(material);
}

// Drops the link without calling UnregisterUser, since the entry itself is going away. The library
// and name are cleared too, after which Apply uses the local settings again. Calls about other
// entries are ignored.
void TGLMaterial::LibMaterialDestroyed(TGLAbstractLibMaterial* material) {
  if (material != currentLibMaterial) return;
  currentLibMaterial = nullptr;
  FMaterialLibrary = nullptr;
  FLibMaterialName.clear();
  NotifyTexMapChange(this);
}

// Resolves one level only: the result may itself be linked to another entry. Falls back to this
// material when there is no entry or the entry has no material of its own.
TGLMaterial* TGLMaterial::GetActualPrimaryMaterial() {
  if (currentLibMaterial)
    if (TGLMaterial* m = currentLibMaterial->LibMaterial()) return m;
  return this;
}

// The sender is replaced by this material, so the owner sees the material as the source and not
// the part that changed. An owner without the interface is skipped.
void TGLMaterial::NotifyChange(TObject* Sender) {
  if (auto* n = dynamic_cast<IGLNotifyAble*>(Owner())) n->NotifyChange(this);
}

// Owners that tell texture changes apart get the specific call, and the rest get an ordinary
// change.
void TGLMaterial::NotifyTexMapChange(TObject* Sender) {
  if (auto* n = dynamic_cast<IGLTextureNotifyAble*>(Owner()))
    n->NotifyTexMapChange(this);
  else
    NotifyChange(this);
}

// Parts are copied into this material's own objects; the library is shared by pointer. A part
// missing in the source is removed here, so a later read recreates it with defaults.
void TGLMaterial::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLMaterial*>(Source);
  if (!src) RaiseAssignError(Source, this);
  if (src == this) return;
  if (src->FBackProperties)
    BackProperties()->Assign(src->FBackProperties.get());
  else
    FBackProperties.reset();
  FFrontProperties->Assign(src->FFrontProperties.get());
  FPolygonMode = src->FPolygonMode;
  FBlendingMode = src->FBlendingMode;
  FBlendingParams->Assign(src->FBlendingParams.get());
  FMaterialOptions = src->FMaterialOptions;
  if (src->FTexture)
    Texture()->Assign(src->FTexture.get());
  else
    FTexture.reset();
  FFaceCulling = src->FFaceCulling;
  // The library must be in place before the name is set, because SetLibMaterialName searches it
  // and registers this material with the entry it finds.
  FMaterialLibrary = src->FMaterialLibrary;
  SetLibMaterialName(src->FLibMaterialName);
  // Reading TextureEx creates it on the source if needed, hence the const_cast. Afterwards both
  // materials own one, even if neither did before.
  TextureEx()->Assign(const_cast<TGLMaterial*>(src)->TextureEx());
  FDepthProperties->Assign(src->FDepthProperties.get());
  NotifyChange(this);
}

// An enabled texture on unit 0 of TextureEx takes that unit, and the main texture must then stay
// off it.
bool TGLMaterial::MainTextureOnUnit0() const {
  if (!FTextureEx) return true;
  return !FTextureEx->IsTextureEnabled(0);
}

void TGLMaterial::Apply(TRenderContextInfo& rci) {
  if (currentLibMaterial) {
    currentLibMaterial->Apply(rci);
    return;
  }
  TGLStateCache* st = rci.GLStates;
  // With colour material on, GL would let the current vertex colour overwrite the material colours
  // sent below.
  st->Disable(stColorMaterial);
  st->SetPolygonMode(FPolygonMode);
  // Polygon edges drawn as lines obey the stipple, so a pattern left by an earlier object would
  // break them up.
  if (FPolygonMode == pmLines) st->Disable(stLineStipple);
  if (FMaterialOptions.Contains(moNoLighting) || !rci.bufferLighting) {
    st->Disable(stLighting);
    FFrontProperties->ApplyNoLighting(rci, cmFront);
  } else {
    st->Enable(stLighting);
    FFrontProperties->Apply(rci, cmFront);
  }
  // With fcCull the back faces are not drawn, so their colours need not be sent. The other two
  // cases send them, creating default back properties if there are none.
  switch (FFaceCulling) {
    case fcBufferDefault:
      if (rci.bufferFaceCull)
        st->Enable(stCullFace);
      else
        st->Disable(stCullFace);
      BackProperties()->Apply(rci, cmBack);
      break;
    case fcCull:
      st->Enable(stCullFace);
      break;
    case fcNoCull:
      st->Disable(stCullFace);
      BackProperties()->Apply(rci, cmBack);
      break;
  }
  // When the context ignores blending requests, its current blend and alpha test state survives,
  // and even bmOpaque changes nothing.
  if (!rci.ignoreBlendingRequests) {
    switch (FBlendingMode) {
      case bmOpaque:
        st->Disable(stBlend);
        st->Disable(stAlphaTest);
        break;
      case bmTransparency:
        st->Enable(stBlend);
        st->Enable(stAlphaTest);
        st->SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha);
        // Discards fully transparent fragments, so they leave no depth behind: alpha 0 is dropped,
        // alpha 0.01 is blended.
        st->SetGLAlphaFunction(cfGreater, 0);
        break;
      case bmAdditive:
        st->Enable(stBlend);
        st->Enable(stAlphaTest);
        // Adds the source, weighted by its alpha, to what is there: 0.4 at alpha 0.5 over 0.3
        // gives 0.2 + 0.3 = 0.5.
        st->SetBlendFunc(bfSrcAlpha, bfOne);
        st->SetGLAlphaFunction(cfGreater, 0);
        break;
      case bmAlphaTest50:
        st->Disable(stBlend);
        st->Enable(stAlphaTest);
        // A hard cut-out without blending: alpha 0.5 is kept and drawn opaque, 0.49 is discarded.
        st->SetGLAlphaFunction(cfGEqual, 0.5f);
        break;
      case bmAlphaTest100:
        st->Disable(stBlend);
        st->Enable(stAlphaTest);
        st->SetGLAlphaFunction(cfGEqual, 1.0f);
        break;
      case bmModulate:
        st->Enable(stBlend);
        st->Enable(stAlphaTest);
        // The product of both colours: 0.5 drawn over 0.6 gives 0.3.
        st->SetBlendFunc(bfDstColor, bfZero);
        st->SetGLAlphaFunction(cfGreater, 0);
        break;
      case bmCustom:
        FBlendingParams->Apply(rci);
        break;
    }
  }
  if (FMaterialOptions.Contains(moIgnoreFog) || !rci.bufferFog)
    st->Disable(stFog);
  else
    st->Enable(stFog);
  // At most one of the two texture sets is applied. The main texture goes first if unit 0 is free;
  // otherwise TextureEx is used, provided it has entries.
  if (FTextureEx) {
    if (FTexture && MainTextureOnUnit0())
      FTexture->Apply(rci);
    else if (FTextureEx->Count() > 0)
      FTextureEx->Apply(rci);
  } else if (FTexture) {
    FTexture->Apply(rci);
  }
  if (!rci.ignoreDepthRequests) FDepthProperties->Apply(rci);
}

// A linked entry's answer is passed through, so an entry can ask for more passes; the local
// settings need one pass and give false.
bool TGLMaterial::UnApply(TRenderContextInfo& rci) {
  if (currentLibMaterial) return currentLibMaterial->UnApply(rci);
  if (FTexture && FTexture->Enabled() && MainTextureOnUnit0())
    FTexture->UnApply(rci);
  else if (FTextureEx)
    FTextureEx->UnApply(rci);
  return false;
}

// The alpha test modes do not count as blended because Apply switches blending off for them.
bool TGLMaterial::Blended() const {
  if (currentLibMaterial) return currentLibMaterial->Blended();
  return FBlendingMode == bmTransparency || FBlendingMode == bmAdditive || FBlendingMode == bmModulate;
}

void TGLMaterial::PrepareBuildList() {
  if (FTexture && FTexture->Enabled()) FTexture->PrepareBuildList();
}

void TGLMaterial::DestroyHandles() {
  if (FTexture) FTexture->DestroyHandles();
}

void TGLMaterial::Loaded() {
  if (FTextureEx) FTextureEx->Loaded();
}

// ---- TGLShader ------------------------------------------------------------------------------------

TGLShader::TGLShader(TComponent* AOwner)
    : TGLUpdateAbleComponent(AOwner), FVirtualHandle(std::make_unique<TGLVirtualHandle>()) {
  // The handle stands for no GL object. The values 1 and 0 only mark it as allocated or released,
  // and its use is to track whether ShaderInitialize is due.
  FVirtualHandle->OnAllocate = [](TGLContextHandle*, Cardinal& h) { h = 1; };
  FVirtualHandle->OnDestroy = [](TGLContextHandle*, Cardinal& h) { h = 0; };
}

TGLShader::~TGLShader() {
  FVirtualHandle.reset();
  // An exception leaving a destructor would end the program, so failures of the clean-up are
  // swallowed.
  try {
    ShaderFinalize();
  } catch (...) {
  }
  std::vector<TGLAbstractLibMaterial*> users;
  // The list is emptied before the entries are told, so an entry that calls UnRegisterUser in
  // response cannot disturb the loop.
  users.swap(FLibMatUsers);
  for (TGLAbstractLibMaterial* m : users) m->ShaderDestroyed(this);
}

// Marks the data as outdated, so the next Apply while enabled runs ShaderInitialize again.
void TGLShader::FinalizeShader() {
  FVirtualHandle->NotifyChangesOfData();
  ShaderFinalize();
}

void TGLShader::NotifyChange(TObject* Sender) {
  if (FUpdateCount != 0) return;
  // Walking backwards by index means that a user removing itself during the call does not shift
  // those still to be visited.
  for (size_t i = FLibMatUsers.size(); i-- > 0;) FLibMatUsers[i]->NotifyUsers();
  FinalizeShader();
}

// Only the outermost call notifies: with FUpdateCount at 2, the first call brings it to 1 silently
// and the second to 0 with one notification. Surplus calls are ignored, so the count never goes
// negative.
void TGLShader::EndUpdate() {
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) NotifyChange(this);
}

// A library material is held once however often it registers, so it is notified once per change.
void TGLShader::RegisterUser(TGLAbstractLibMaterial* libMaterial) {
  if (std::find(FLibMatUsers.begin(), FLibMatUsers.end(), libMaterial) == FLibMatUsers.end())
    FLibMatUsers.push_back(libMaterial);
}

void TGLShader::UnRegisterUser(TGLAbstractLibMaterial* libMaterial) {
  FLibMatUsers.erase(std::remove(FLibMatUsers.begin(), FLibMatUsers.end(), libMaterial), FLibMatUsers.end());
}

void TGLShader::SetEnabled(bool v) {
  // UnApply looks at FEnabled to decide whether to undo the shader, so switching between Apply and
  // UnApply would leave its state set.
  glassert::Check(!FShaderActive, u"Shader is active.", cUnit, 1);
  if (v == FEnabled) return;
  FEnabled = v;
  NotifyChange(this);
}

void TGLShader::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TGLShader*>(Source);
  if (!src) RaiseAssignError(Source, this);
  FShaderStyle = src->FShaderStyle;
  FFailedInitAction = src->FFailedInitAction;
  // Goes through the setter, so assigning to a shader that is currently applied trips the check
  // there.
  SetEnabled(src->FEnabled);
}

void TGLShader::Apply(TRenderContextInfo& rci, TObject* Sender) {
  glassert::Check(!FShaderActive, u"Unbalanced shader application.", cUnit, 2);
  // Initialisation waits for an enabled Apply and repeats after FinalizeShader. The data is marked
  // as current only once ShaderInitialize returns, so an exception leaves it due again.
  if (FEnabled && FVirtualHandle->IsDataNeedUpdate()) {
    FVirtualHandle->AllocateHandle();
    ShaderInitialize(rci, Sender);
    FVirtualHandle->NotifyDataUpdated();
  }
  // FEnabled is read again because ShaderInitialize may have switched the shader off, which is
  // still allowed while FShaderActive is false.
  if (FEnabled) ShaderApply(rci, Sender);
  // Set for a disabled shader too, so callers can pair Apply and UnApply without asking whether it
  // is enabled.
  FShaderActive = true;
}

// True means that another pass is wanted: the shader stays active, and the caller draws again and
// calls once more. A two-pass shader answers true, then false, and only the false ends the
// bracket.
bool TGLShader::UnApply(TRenderContextInfo& rci) {
  glassert::Check(FShaderActive, u"Unbalanced shader application.", cUnit, 3);
  if (FEnabled && ShaderUnApply(rci)) return true;
  FShaderActive = false;
  return false;
}

String TGLShader::NotSupportedMessage() {
  const String name = Name().empty() ? ClassName() : Name();
  return u"Your hardware/driver doesn't support shader \"" + name + u"\"!";
}

// FFailedInitAction decides whether the caller regains control. The silent and handled choices
// return normally, the handled one throwing and catching on the spot; the other two raise choices
// let the exception out. Only fiaReRaiseException uses the given message, falling back to the
// standard text when it is empty.
void TGLShader::ReportFailedInitialization(const String& message) {
  switch (FFailedInitAction) {
    case fiaSilentDisable:
      break;
    case fiaRaiseStandardException:
      throw EGLShaderException(NotSupportedMessage());
    case fiaRaiseHandledException:
      try {
        throw EGLShaderException(NotSupportedMessage());
      } catch (const EGLShaderException&) {
      }
      break;
    case fiaReRaiseException:
      throw EGLShaderException(message.empty() ? NotSupportedMessage() : message);
    default:
      glassert::Fail(u"Error: Unknown type!", cUnit, 4);
  }
}

namespace {

// A braced list has no type of its own, so a macro lets several Enum calls share the same names.
#define KESTRANE_COMPARISONS \
  { u"cfNever", u"cfAlways", u"cfLess", u"cfLEqual", u"cfEqual", u"cfGreater", u"cfNotEqual", u"cfGEqual" }
#define KESTRANE_BLEND_FUNCTIONS                                                                               \
  {                                                                                                            \
    u"bfZero", u"bfOne", u"bfSrcColor", u"bfOneMinusSrcColor", u"bfDstColor", u"bfOneMinusDstColor",        \
        u"bfSrcAlpha", u"bfOneMinusSrcAlpha", u"bfDstAlpha", u"bfOneMinusDstAlpha", u"bfConstantColor",     \
        u"bfOneMinusConstantColor", u"bfConstantAlpha", u"bfOneMinusConstantAlpha", u"bfSrcAlphaSat"         \
  }

const auto publishedFace = TPublished<TGLFaceProperties>()
                               .Object(u"Ambient", &TGLFaceProperties::Ambient, &TGLFaceProperties::SetAmbient)
                               .Object(u"Diffuse", &TGLFaceProperties::Diffuse, &TGLFaceProperties::SetDiffuse)
                               .Object(u"Emission", &TGLFaceProperties::Emission, &TGLFaceProperties::SetEmission)
                               .Int(u"Shininess", &TGLFaceProperties::Shininess, &TGLFaceProperties::SetShininess)
                               .Object(u"Specular", &TGLFaceProperties::Specular, &TGLFaceProperties::SetSpecular);

// Writes by name pass through SetZNear and SetZFar, so they are clamped to 0 to 1 as well.
const auto publishedDepth =
    TPublished<TGLDepthProperties>()
        .Real(u"ZNear", &TGLDepthProperties::ZNear, &TGLDepthProperties::SetZNear)
        .Real(u"ZFar", &TGLDepthProperties::ZFar, &TGLDepthProperties::SetZFar)
        .Enum(u"DepthCompareFunction", &TGLDepthProperties::DepthCompareFunction,
              &TGLDepthProperties::SetDepthCompareFunction, KESTRANE_COMPARISONS)
        .Bool(u"DepthTest", &TGLDepthProperties::DepthTest, &TGLDepthProperties::SetDepthTest)
        .Bool(u"DepthWrite", &TGLDepthProperties::DepthWrite, &TGLDepthProperties::SetDepthWrite)
        .Bool(u"DepthClamp", &TGLDepthProperties::DepthClamp, &TGLDepthProperties::SetDepthClamp);

using TBP = TGLBlendingParameters;
// SeparateBlendFunc stands before the alpha factors because their setters drop values while it is
// off; keep that order when adding entries.
const auto publishedBlending =
    TPublished<TBP>()
        .Bool(u"UseAlphaFunc", &TBP::UseAlphaFunc, &TBP::SetUseAlphaFunc)
        .Enum(u"AlphaFunctType", &TBP::AlphaFunctType, &TBP::SetAlphaFunctType, KESTRANE_COMPARISONS)
        .Real(u"AlphaFuncRef", &TBP::AlphaFuncRef, &TBP::SetAlphaFuncRef)
        .Bool(u"UseBlendFunc", &TBP::UseBlendFunc, &TBP::SetUseBlendFunc)
        .Bool(u"SeparateBlendFunc", &TBP::SeparateBlendFunc, &TBP::SetSeparateBlendFunc)
        .Enum(u"BlendFuncSFactor", &TBP::BlendFuncSFactor, &TBP::SetBlendFuncSFactor, KESTRANE_BLEND_FUNCTIONS)
        .Enum(u"BlendFuncDFactor", &TBP::BlendFuncDFactor, &TBP::SetBlendFuncDFactor, KESTRANE_BLEND_FUNCTIONS)
        .Enum(u"AlphaBlendFuncSFactor", &TBP::AlphaBlendFuncSFactor, &TBP::SetAlphaBlendFuncSFactor,
              KESTRANE_BLEND_FUNCTIONS)
        .Enum(u"AlphaBlendFuncDFactor", &TBP::AlphaBlendFuncDFactor, &TBP::SetAlphaBlendFuncDFactor,
              KESTRANE_BLEND_FUNCTIONS);

// Parts made on first read are reached through the non-constant readers.
TGLMaterial& Mutable(const TGLMaterial& m) { return const_cast<TGLMaterial&>(m); }

// MaterialLibrary and LibMaterialName may be written in either order, since each setter looks the
// name up again with what is known by then.
const auto publishedMaterial =
    TPublished<TGLMaterial>()
        .Object(u"BackProperties", [](const TGLMaterial& m) { return Mutable(m).BackProperties(); },
                &TGLMaterial::SetBackProperties)
        .Object(u"FrontProperties", &TGLMaterial::FrontProperties, &TGLMaterial::SetFrontProperties)
        .Object(u"DepthProperties", &TGLMaterial::DepthProperties, &TGLMaterial::SetDepthProperties)
        .Enum(u"BlendingMode", &TGLMaterial::BlendingMode, &TGLMaterial::SetBlendingMode,
              {u"bmOpaque", u"bmTransparency", u"bmAdditive", u"bmAlphaTest50", u"bmAlphaTest100", u"bmModulate",
               u"bmCustom"})
        .Object(u"BlendingParams", &TGLMaterial::BlendingParams, &TGLMaterial::SetBlendingParams)
        .Set(u"MaterialOptions", &TGLMaterial::MaterialOptions, &TGLMaterial::SetMaterialOptions,
             {u"moIgnoreFog", u"moNoLighting"})
        .Object(u"Texture", [](const TGLMaterial& m) { return Mutable(m).Texture(); }, &TGLMaterial::SetTexture)
        .Enum(u"FaceCulling", &TGLMaterial::FaceCulling, &TGLMaterial::SetFaceCulling,
              {u"fcBufferDefault", u"fcCull", u"fcNoCull"})
        .Object(u"MaterialLibrary", &TGLMaterial::MaterialLibrary, &TGLMaterial::SetMaterialLibrary)
        .Str(u"LibMaterialName", &TGLMaterial::LibMaterialName, &TGLMaterial::SetLibMaterialName)
        .Object(u"TextureEx", [](const TGLMaterial& m) { return Mutable(m).TextureEx(); }, &TGLMaterial::SetTextureEx)
        .Enum(u"PolygonMode", &TGLMaterial::PolygonMode, &TGLMaterial::SetPolygonMode,
              {u"pmFill", u"pmLines", u"pmPoints"});

// A write by name is still subject to the check in SetEnabled that the shader is not active.
const auto publishedShader = TPublished<TGLShader>().Bool(u"Enabled", &TGLShader::Enabled, &TGLShader::SetEnabled);

#undef KESTRANE_COMPARISONS
#undef KESTRANE_BLEND_FUNCTIONS

}  // namespace
