/*
 * Keeps a scene's object tree, light slots and attached buffers together, and holds the fog
 * settings of a buffer. Changes reach the buffers through NotifyChange, which stays silent while
 * the scene updates, loads or is destroyed. Loading empties the tree, reads the new one,
 * reconnects cameras by name and then notifies once. For drawing, SetupLights copies the light
 * slots to the GL state and ApplyFog the fog values; ray casts walk the tree through its bounding
 * boxes.
 */
#include "scene3d/scene/GLStage.h"

#include <cstdint>
#include <utility>

#include "classlib/ComponentStreams.h"
#include "scene3d/foundation/GLApplicationFileIO.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLStageBuffer.h"
#include "scene3d/scene/GLStageObjects.h"

namespace {
constexpr const char* kUnit = "GLStage";
}

namespace {
const bool cPublished = [] {
  TPublished<TGLStage>()
      .Enum(u"ObjectsSorting", &TGLStage::ObjectsSorting, &TGLStage::SetObjectsSorting,
            {u"osInherited", u"osNone", u"osRenderFarthestFirst", u"osRenderBlendedLast", u"osRenderNearestFirst"})
      .Enum(u"VisibilityCulling", &TGLStage::VisibilityCulling, &TGLStage::SetVisibilityCulling,
            {u"vcInherited", u"vcNone", u"vcObjectBased", u"vcHierarchical"});
  TPublished<TGLFogEnvironment>()
      .Object(u"FogColor", &TGLFogEnvironment::FogColor, &TGLFogEnvironment::SetFogColor)
      .Real(u"FogStart", &TGLFogEnvironment::FogStart, &TGLFogEnvironment::SetFogStart)
      .Real(u"FogEnd", &TGLFogEnvironment::FogEnd, &TGLFogEnvironment::SetFogEnd)
      .Enum(u"FogMode", &TGLFogEnvironment::FogMode, &TGLFogEnvironment::SetFogMode, {u"fmLinear", u"fmExp", u"fmExp2"})
      .Enum(u"FogDistance", &TGLFogEnvironment::FogDistance, &TGLFogEnvironment::SetFogDistance,
            {u"fdDefault", u"fdEyeRadial", u"fdEyePlane"});
  return true;
}();
}  // namespace

// ==== TGLStage ===============================================================================

TGLStage::TGLStage(TComponent* AOwner)
    : TGLUpdateAbleComponent(AOwner), FInitializableObjects(std::make_unique<TGLInitializableObjectList>()) {
  // The slots exist from the start: AddLight fills an empty one and does not append.
  FLights.SetCount(MaxLightSlots);
}

void TGLStage::AfterConstruction() {
  TGLUpdateAbleComponent::AfterConstruction();
  // The root is made here and not in the constructor, so FObjects can be null before this call and
  // again during destruction. Methods that use the tree test for that.
  FObjects = CreateObject<TGLStageRootObject>(this);
  FObjects->SetName(u"ObjectRoot");
}

TGLStage::~TGLStage() = default;

void TGLStage::BeforeDestruction() {
  // Puts the component in its destroying state first, which makes IsUpdating true and silences
  // NotifyChange during the teardown.
  Destroying();
  // Buffers still showing the scene lose it: they must not draw a freed tree.
  while (FBuffers && FBuffers->Count() > 0) {
    // Taken from the end, and fetched before RemoveBuffer, which deletes the whole list along with
    // its last entry. That is why the loop tests FBuffers again.
    TGLStageBuffer* buffer = Buffers(FBuffers->Count() - 1);
    RemoveBuffer(buffer);
    buffer->SetCamera(nullptr);
  }
  if (FObjects) {
    // GL handles are released while the tree is still whole.
    FObjects->DestroyHandles();
    TGLStageRootObject* root = FObjects;
    // Cleared before the root is freed, so scene methods called during its destruction find no
    // tree instead of a half-destroyed one.
    FObjects = nullptr;
    FreeObject(root);
  }
  TGLUpdateAbleComponent::BeforeDestruction();
}

void TGLStage::EndUpdate() {
  // Each call must match an earlier increase of the counter. With a count of 2 the first call only
  // lowers it to 1, and the second reaches 0 and notifies.
  glassert::Check(FUpdateCount > 0, String(), kUnit, 0);
  --FUpdateCount;
  if (FUpdateCount == 0) NotifyChange(this);
}

bool TGLStage::IsUpdating() const {
  // Loading and destroying count as updating, so a stream that sets many properties does not cause
  // a notification for each.
  return FUpdateCount > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
}

void TGLStage::NotifyChange(TObject* Sender) {
  if (IsUpdating() || !FBuffers) return;
  // Buffers are told that the scene changed, whichever object reported it.
  for (Integer i = 0; i < FBuffers->Count(); ++i) static_cast<TGLStageBuffer*>(FBuffers->Items(i))->NotifyChange(this);
}

TGLStageBuffer* TGLStage::Buffers(Integer i) const {
  return static_cast<TGLStageBuffer*>(FBuffers->Items(i));
}

TGLLightSource* TGLStage::LightSlot(Integer i) const { return static_cast<TGLLightSource*>(FLights.Items(i)); }

void TGLStage::SetObjectsSorting(TGLObjectsSorting Value) {
  // A scene has no parent to inherit from, so the inherited setting is replaced by a concrete one
  // before the comparison.
  if (Value == osInherited) Value = osRenderBlendedLast;
  if (FObjectsSorting == Value) return;
  FObjectsSorting = Value;
  NotifyChange(this);
}

void TGLStage::SetVisibilityCulling(TGLVisibilityCulling Value) {
  // Resolved to a concrete value for the same reason as the sorting order.
  if (Value == vcInherited) Value = vcNone;
  if (FVisibilityCulling == Value) return;
  FVisibilityCulling = Value;
  NotifyChange(this);
}

bool TGLStage::HasBuffer(TGLStageBuffer* aBuffer) const { return FBuffers && FBuffers->IndexOf(aBuffer) >= 0; }

void TGLStage::AddBuffer(TGLStageBuffer* aBuffer) {
  if (!FBuffers) FBuffers = std::make_unique<TPersistentObjectList>();
  // Adding a buffer twice has no effect.
  if (FBuffers->IndexOf(aBuffer) >= 0) return;
  // A buffer shows one scene at a time.
  if (aBuffer->RegisteredScene() && aBuffer->RegisteredScene() != this)
    aBuffer->RegisteredScene()->RemoveBuffer(aBuffer);
  FBuffers->Add(aBuffer);
  // Set after the former scene has let go, because its RemoveBuffer clears this registration.
  aBuffer->SetRegisteredScene(this);
  // The first buffer's context becomes the base. If it has none yet, the base stays null and is
  // looked up again when the next buffer is added.
  if (!FBaseContext) FBaseContext = static_cast<TGLStageBuffer*>(FBuffers->Items(0))->RenderingContext();
  // Later contexts share GL objects with the base, so display lists and textures made in one can
  // be used in another.
  if (FBuffers->Count() > 1 && FBaseContext && aBuffer->RenderingContext() &&
      aBuffer->RenderingContext() != FBaseContext)
    aBuffer->RenderingContext()->ShareLists(FBaseContext);
}

void TGLStage::RemoveBuffer(TGLStageBuffer* aBuffer) {
  if (!FBuffers) return;
  Integer i = FBuffers->IndexOf(aBuffer);
  if (i < 0) return;
  // Cleared only while it still points to this scene, so a registration made elsewhere survives.
  if (aBuffer->RegisteredScene() == this) aBuffer->SetRegisteredScene(nullptr);
  if (FBuffers->Count() == 1) {
    // The list is dropped instead of being left empty, so a non-null FBuffers has at least one
    // entry. Items(0) below relies on that.
    FBuffers.reset();
    FBaseContext = nullptr;
  } else {
    FBuffers->Delete(i);
    // The removed buffer may have supplied the base context, so it is taken again from the one now
    // first.
    FBaseContext = static_cast<TGLStageBuffer*>(FBuffers->Items(0))->RenderingContext();
  }
  if (FCurrentBuffer == aBuffer) FCurrentBuffer = nullptr;
}

void TGLStage::AddLight(TGLLightSource* aLight) {
  if (FLights.IndexOf(aLight) >= 0) return;  // one slot per light
  for (Integer i = 0; i < FLights.Count(); ++i)
    if (!FLights.Items(i)) {
      // The lowest free slot is used and its index becomes the light's ID, which SetupLights adds
      // to GL_LIGHT0. When all slots are taken, the light is left without one.
      FLights.SetItems(i, aLight);
      aLight->SetLightID(Cardinal(i));
      return;
    }
}

void TGLStage::RemoveLight(TGLLightSource* aLight) {
  Integer i = FLights.IndexOf(aLight);
  // The slot is emptied but not deleted, so other lights keep their index and ID. With lights in
  // slots 0, 1 and 2, removing the second frees slot 1 for the next one added.
  if (i >= 0) FLights.SetItems(i, nullptr);
}

void TGLStage::AddLights(TGLBaseSceneObject* anObj) {
  // An object is handled before its children, so a parent light gets a lower free slot than the
  // lights beneath it.
  if (auto* light = dynamic_cast<TGLLightSource*>(anObj)) AddLight(light);
  for (Integer i = 0; i < anObj->Count(); ++i) AddLights(anObj->Children(i));
}

void TGLStage::RemoveLights(TGLBaseSceneObject* anObj) {
  if (auto* light = dynamic_cast<TGLLightSource*>(anObj)) RemoveLight(light);
  for (Integer i = 0; i < anObj->Count(); ++i) RemoveLights(anObj->Children(i));
}

void TGLStage::ShutdownAllLights() {
  // Walks the tree and not the slots, so lights that found no slot are switched off too. A
  // std::function is used because the lambda calls itself.
  std::function<void(TGLBaseSceneObject*)> walk = [&](TGLBaseSceneObject* obj) {
    if (auto* light = dynamic_cast<TGLLightSource*>(obj)) light->SetShining(false);
    for (Integer i = 0; i < obj->Count(); ++i) walk(obj->Children(i));
  };
  if (FObjects) walk(FObjects);
}

void TGLStage::SetupLights(Integer maxLights) {
  TGLContext* ctx = SafeCurrentGLContext();
  TGLStateCache* states = ctx->GLStates();
  TGLTransformation* t = ctx->PipelineTransformation();
  TGLExtensionsAndEntryPoints* gl = ctx->GL();
  // Limited to both the caller's maximum and the slots that exist.
  Integer n = std::min<Integer>(maxLights, FLights.Count());
  for (Integer i = 0; i < n; ++i) {
    auto* light = static_cast<TGLLightSource*>(FLights.Items(i));
    if (!light) {
      // An emptied slot must be switched off explicitly, or GL would go on using the light last
      // set there.
      states->SetLightEnabling(i, false);
      continue;
    }
    Integer id = Integer(light->LightID());
    states->SetLightEnabling(id, light->Shining());
    if (!light->Shining()) continue;
    const bool positional = light->LightStyle() == lsSpot || light->LightStyle() == lsOmni;
    // GL transforms a light's position by the model-view matrix in force at the call, so each
    // branch sets the model matrix before passing the vector.
    if (states->FixedFunctionPipeLight()) {
      light->RebuildMatrix();
      if (positional) {
        // The position is given in the parent's frame, so the parent's matrix applies, or the
        // identity for a light without one.
        t->SetModelMatrix(light->Parent() ? light->Parent()->AbsoluteMatrix() : IdentityHmgMatrix);
        gl->Lightfv(GL_LIGHT0 + id, GL_POSITION, light->Position()->AsAddress());
      } else {
        // A directional light passes its direction in place of a position, expressed in the
        // light's own frame.
        t->SetModelMatrix(light->AbsoluteMatrix());
        gl->Lightfv(GL_LIGHT0 + id, GL_POSITION, light->SpotDirection()->AsAddress());
      }
      // A cutoff of 180 means GL lights evenly in all directions, so a spot direction would have
      // no effect.
      if ((light->LightStyle() == lsSpot || light->LightStyle() == lsParallelSpot) && light->SpotCutOff() != 180)
        gl->Lightfv(GL_LIGHT0 + id, GL_SPOT_DIRECTION, light->SpotDirection()->AsAddress());
    }
    TVector4f pos = light->AbsolutePosition();
    // W follows GL's convention: 1 marks a point in space, 0 a direction at infinity.
    pos.W = positional ? 1 : 0;
    states->SetLightPosition(id, pos);
    states->SetLightSpotDirection(id, light->SpotDirection()->AsAffineVector());
    states->SetLightAmbient(id, light->Ambient()->Color());
    states->SetLightDiffuse(id, light->Diffuse()->Color());
    states->SetLightSpecular(id, light->Specular()->Color());
    states->SetConstantAtten(id, light->ConstAttenuation());
    states->SetLinearAtten(id, light->LinearAttenuation());
    states->SetQuadAtten(id, light->QuadraticAttenuation());
    states->SetSpotExponent(id, light->SpotExponent());
    states->SetSpotCutoff(id, light->SpotCutOff());
  }
  Integer maxSlots = Integer(states->MaxLights());
  // Switches off the slots not visited above, which may still be lit from earlier drawing. With n
  // = 8 and 16 supported lights these are 8 to 15.
  for (Integer i = n; i < maxSlots; ++i) states->SetLightEnabling(i, false);
  // The loop may leave a light's matrix behind; later drawing starts from the identity.
  t->SetModelMatrix(IdentityHmgMatrix);
}

void TGLStage::Progress(Double deltaTime, Double newTime) {
  // Stored first, so the event handlers and the objects' progress see the current step.
  FCurrentDeltaTime = deltaTime;
  FireSceneEvent(OnBeforeProgress, this, deltaTime, newTime);
  if (FObjects) FObjects->DoProgress(TProgressTimes{deltaTime, newTime});
  FireSceneEvent(OnProgress, this, deltaTime, newTime);
}

TGLBaseSceneObject* TGLStage::FindSceneObject(const String& AName) const {
  return FObjects ? FObjects->FindChild(AName, false) : nullptr;
}

std::vector<TGLBaseSceneObject*> TGLStage::GetChildren() const {
  return FObjects ? FObjects->GetChildren() : std::vector<TGLBaseSceneObject*>();
}

void TGLStage::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  if (FObjects) FObjects->GetChildren(Proc, Root);
}

void TGLStage::SetChildOrder(TComponent* Child, Integer Order) {
  auto* obj = dynamic_cast<TGLBaseSceneObject*>(Child);
  // A child that is not a scene object fails the assertion. Objects deeper in the tree pass it but
  // are not moved, since their order belongs to their own parent.
  glassert::Check(obj != nullptr, String(), kUnit, 0);
  if (FObjects && obj->Parent() == FObjects) obj->SetIndex(Order);
}

// ---- Streaming ----------------------------------------------------------------------------------

void TGLStage::SaveToStream(TStream* aStream) { WriteComponent(aStream, this); }

void TGLStage::SaveToFile(const String& fileName) {
  SaveFileStream(fileName, [this](TStream* s) { SaveToStream(s); });
}

void TGLStage::SaveToTextFile(const String& fileName) {
  TMemoryStream binary;
  SaveToStream(&binary);
  // Writing leaves the position at the end; the conversion must start reading at the first byte.
  binary.SetPosition(0);
  SaveFileStream(fileName, [&binary](TStream* s) { ObjectBinaryToText(&binary, s); });
}

void TGLStage::LoadFromStream(TStream* aStream) {
  // Buffers find their camera again by name once the new tree stands.
  std::vector<std::pair<TGLStageBuffer*, String>> cameras;
  // Names are copied as strings because the old cameras are deleted before the new tree is built.
  // Afterwards a buffer gets a camera only if the name leads to a TGLCamera in the new tree.
  for (Integer i = 0; i < BufferCount(); ++i) {
    TGLStageBuffer* buffer = Buffers(i);
    if (buffer->Camera()) cameras.emplace_back(buffer, buffer->Camera()->Name());
  }
  TReadComponentOptions options;
  // While reading, references resolve among the components of the scene's
  // owner, which also owns the objects made.
  options.Owner = Owner() ? Owner() : this;
  options.LookupRoot = options.Owner;
  options.BeforeBuild = [this] {
    // Runs before the children are deleted, while their light objects can still be reached.
    ShutdownAllLights();
    if (FObjects) FObjects->DeleteChildren();
  };
  // The old tree goes before the new one is made, so no reference may count
  // on one of its objects.
  options.Replaced = [this](TComponent* c) {
    auto* o = dynamic_cast<TGLBaseSceneObject*>(c);
    // The root itself survives loading, as only its children are deleted, so references to it stay
    // valid. Anything beneath it counts as replaced.
    if (!o || o == FObjects) return false;
    for (TGLBaseSceneObject* p = o->Parent(); p; p = p->Parent())
      if (p == FObjects) return true;
    return false;
  };
  ReadComponent(aStream, this, options);
  for (auto& [buffer, name] : cameras)
    if (auto* camera = dynamic_cast<TGLCamera*>(FindSceneObject(name))) buffer->SetCamera(camera);
  // Changes were held back while loading: the buffers show the new tree now.
  NotifyChange(this);
}

namespace {

// A stream written as a resource starts with a header: 0xFF, the resource
// type (a word), the name up to a zero byte, flags (a word) and the size of
// the data (32 bits). Bounded like every other reader.
void SkipResourceHeader(TStream* s) {
  Int64 start = s->Position();
  Byte first = 0;
  if (s->Read(&first, 1) != 1 || first != 0xFF) {
    // Without the marker byte the data is a plain component stream, so the byte just read is given
    // back.
    s->SetPosition(start);
    return;
  }
  Byte type[2];
  s->ReadBuffer(type, 2);
  Byte c = 1;
  Integer n = 0;
  do {
    s->ReadBuffer(&c, 1);
    // Allows 255 characters and the closing zero, so a damaged header cannot make the loop run
    // through the whole stream.
    if (++n > 256) throw EReadError(u"Invalid resource header");
  } while (c != 0);
  Byte flags[2];
  s->ReadBuffer(flags, 2);
  Byte size[4];
  s->ReadBuffer(size, 4);
  // Assembled byte by byte, lowest first, so the result does not depend on the machine's byte
  // order: 10 02 00 00 in hex gives 0x210, or 528.
  std::uint32_t bytes = std::uint32_t(size[0]) | std::uint32_t(size[1]) << 8 | std::uint32_t(size[2]) << 16 |
                        std::uint32_t(size[3]) << 24;
  // A size larger than what remains means a cut or damaged stream, and it is refused before any
  // component is read.
  if (Int64(bytes) > s->Size() - s->Position()) throw EReadError(u"Invalid resource header");
}

}  // namespace

void TGLStage::LoadFromFile(const String& fileName) {
  std::unique_ptr<TStream> stream = OpenFileStream(fileName, fmGLReadShareAll);
  SkipResourceHeader(stream.get());
  LoadFromStream(stream.get());
}

void TGLStage::LoadFromTextFile(const String& fileName) {
  std::unique_ptr<TStream> text = OpenFileStream(fileName, fmGLReadShareAll);
  TMemoryStream binary;
  ObjectTextToBinary(text.get(), &binary);
  // Rewound for the reader, which starts at the current position.
  binary.SetPosition(0);
  LoadFromStream(&binary);
}

TGLBaseSceneObject* TGLStage::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector,
                                               TVector4f* intersectPoint, TVector4f* intersectNormal) {
  // A squared distance, so hits 1e10 units away or farther are not reported. Without a hit, the
  // result is nullptr and the output vectors stay untouched.
  Single best = 1e20f;
  TGLBaseSceneObject* bestObject = nullptr;
  if (FObjects) RayCastChildren(FObjects, rayStart, rayVector, best, bestObject, intersectPoint, intersectNormal);
  return bestObject;
}

void TGLStage::RayCastChildren(TGLBaseSceneObject* parent, const TVector4f& rayStart, const TVector4f& rayVector,
                               Single& bestDist2, TGLBaseSceneObject*& bestObject, TVector4f* intersectPoint,
                               TVector4f* intersectNormal) {
  for (Integer i = 0; i < parent->Count(); ++i) {
    TGLBaseSceneObject* child = parent->Children(i);
    // Skips the object together with everything below it, since the recursion is at the end of the
    // loop body.
    if (!child->Visible()) continue;
    TAABB box = child->AxisAlignedBoundingBoxAbsolute(true);
    Single tNear = 0, tFar = 0;
    if (!RayCastAABBIntersect(rayStart, rayVector, box, tNear, tFar)) continue;
    // A box entered beyond the best hit cannot hold a nearer one: with a best distance of 5, a box
    // at 6 is skipped because 36 exceeds 25. Comparing the ray parameter with a distance needs
    // rayVector to have unit length. A start inside the box is still examined.
    if (tNear * tNear > bestDist2 && !PointInAABB(rayStart, box)) continue;
    TVector4f p, n;
    if (child->RayCastIntersect(rayStart, rayVector, &p, &n)) {
      Single d2 = Vec4fDistanceSq3(rayStart, p);
      // The strict comparison keeps the first object found when two hits are equally far.
      if (d2 < bestDist2) {
        bestDist2 = d2;
        bestObject = child;
        if (intersectPoint) *intersectPoint = p;
        if (intersectNormal) *intersectNormal = n;
      }
    }
    // Children are tested even when the object itself is missed, because they can extend beyond
    // its shape.
    RayCastChildren(child, rayStart, rayVector, bestDist2, bestObject, intersectPoint, intersectNormal);
  }
}

// ==== TGLFogEnvironment ======================================================================

namespace {
// The driver's own fog-distance mode, read the first time it is needed.
GLint& DriverFogDistanceMode() {
  // A negative value means not yet queried. The one variable serves all fog environments, and the
  // reference lets ApplyFog have GL write straight into it.
  static GLint mode = -1;
  return mode;
}
}  // namespace

TGLFogEnvironment::TGLFogEnvironment(TGLStageBuffer* AOwner) : TGLUpdateAbleObject(AOwner), FSceneBuffer(AOwner) {
  FFogColor = TGLColor::CreateInitialized(this, ColorVecBlack);
}

TGLFogEnvironment::~TGLFogEnvironment() { FreeObject(FFogColor); }

void TGLFogEnvironment::SetFogColor(const TGLColor* Value) {
  if (!Value) return;
  // The colour is copied into the object made in the constructor, so the caller keeps its own.
  FFogColor->Assign(Value);
  NotifyChange(this);
}

void TGLFogEnvironment::SetFogStart(Single Value) {
  if (FFogStart == Value) return;
  FFogStart = Value;
  NotifyChange(this);
}

void TGLFogEnvironment::SetFogEnd(Single Value) {
  if (FFogEnd == Value) return;
  FFogEnd = Value;
  NotifyChange(this);
}

void TGLFogEnvironment::SetFogMode(TFogMode Value) {
  if (FFogMode == Value) return;
  FFogMode = Value;
  NotifyChange(this);
}

void TGLFogEnvironment::SetFogDistance(TFogDistance Value) {
  if (FFogDistance == Value) return;
  FFogDistance = Value;
  NotifyChange(this);
}

void TGLFogEnvironment::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLFogEnvironment*>(Source)) {
    FFogColor->SetDirectColor(src->FFogColor->Color());
    FFogStart = src->FFogStart;
    FFogEnd = src->FFogEnd;
    FFogMode = src->FFogMode;
    FFogDistance = src->FFogDistance;
    // One notification covers all the fields copied above.
    NotifyChange(this);
    return;
  }
  TGLUpdateAbleObject::Assign(Source);
}

bool TGLFogEnvironment::IsAtDefaultValues() const {
  return Vec4fEquals(FFogColor->Color(), ColorVecBlack) && FFogStart == 10 && FFogEnd == 1000 &&
         FFogMode == fmLinear && FFogDistance == fdDefault;
}

void TGLFogEnvironment::ApplyFog() {
  TGLContext* ctx = FSceneBuffer ? FSceneBuffer->RenderingContext() : nullptr;
  if (!ctx) return;
  // The context is released at the end only if it was activated here, so a call made in the middle
  // of rendering leaves it active.
  const bool activate = !ctx->Active();
  if (activate) ctx->Activate();
  struct TDeactivate {
    TGLContext* c;
    bool on;
    ~TDeactivate() {
      if (on) c->Deactivate();
    }
  } deactivate{ctx, activate};
  TGLExtensionsAndEntryPoints* gl = ctx->GL();
  switch (FFogMode) {
    case fmLinear:
      gl->Fogi(GL_FOG_MODE, GL_LINEAR);
      break;
    case fmExp:
      gl->Fogi(GL_FOG_MODE, GL_EXP);
      // The exponential modes take their density from the alpha of the fog colour; an alpha of 0.5
      // gives density 0.5. Linear fog uses the start and end distances set below instead.
      gl->Fogf(GL_FOG_DENSITY, FFogColor->Alpha());
      break;
    case fmExp2:
      gl->Fogi(GL_FOG_MODE, GL_EXP2);
      gl->Fogf(GL_FOG_DENSITY, FFogColor->Alpha());
      break;
  }
  gl->Fogfv(GL_FOG_COLOR, FFogColor->AsAddress());
  gl->Fogf(GL_FOG_START, FFogStart);
  gl->Fogf(GL_FOG_END, FFogEnd);
  // The distance mode belongs to an NVIDIA extension, and setting it without that extension would
  // raise a GL error.
  if (gl->NV_fog_distance) {
    switch (FFogDistance) {
      case fdEyeRadial:
        gl->Fogi(GL_FOG_DISTANCE_MODE_NV, GL_EYE_RADIAL_NV);
        break;
      case fdEyePlane:
        gl->Fogi(GL_FOG_DISTANCE_MODE_NV, GL_EYE_PLANE_ABSOLUTE_NV);
        break;
      case fdDefault:
        // The first use only reads the mode and leaves it as it is; later uses write the stored
        // value back, undoing a radial or plane setting.
        if (DriverFogDistanceMode() < 0)
          gl->GetIntegerv(GL_FOG_DISTANCE_MODE_NV, &DriverFogDistanceMode());
        else
          gl->Fogi(GL_FOG_DISTANCE_MODE_NV, DriverFogDistanceMode());
        break;
    }
  }
}

// The scene's classes can be made by name as soon as the scene unit is in.
extern const bool GLStageClassesRegistered = [] {
  // Runs during static initialization. The extern keyword gives the constant external linkage,
  // which a const at namespace level lacks by default, so another unit can refer to it.
  RegisterSceneObjectClasses();
  return true;
}();
