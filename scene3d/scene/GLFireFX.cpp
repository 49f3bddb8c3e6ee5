/*
 * Simulates glowing particles in a fixed-size pool and draws them as camera-facing hexagons. The
 * cadencer drives DoProgress, which ages, moves and emits particles through CalcFire and then
 * tells the owner of each attached effect that it changed; the explosion methods add to the same
 * pool directly. Render reads that pool without altering it, so several effects can show one fire.
 * Live particles fill the front of the pool up to FParticleCount, and the code that adds or
 * removes them keeps it so. Managers also enter a global list, which lets a loaded effect turn a
 * stored name back into a link.
 */
#include "scene3d/scene/GLFireFX.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/GLVectorLists.h"
#include "scene3d/scene/GLBaseSceneObject.h"
#include "scene3d/scene/GLCadencer.h"

namespace {

constexpr const char* Unit = "GLFireFX";

// The list is built on first use, so it is ready whatever order static objects are initialised in.
std::vector<TGLFireFXManager*>& ManagerList() {
  static std::vector<TGLFireFXManager*> list;
  return list;
}

// Uniform in [0, 1).
Single Rnd() {
  // The seed is fixed, so a run repeats the same random sequence, and all managers draw from this
  // one generator.
  static std::mt19937 gen(0x5EED);
  static std::uniform_real_distribution<Single> dist(0.0f, 1.0f);
  Single r = dist(gen);
  // Rounding to Single can make the distribution return 1 itself, which is folded to 0 to keep the
  // range half open.
  return r < 1.0f ? r : 0.0f;
}

// Values set through these names go through the ordinary setters with their side effects: setting
// a colour, for instance, empties the pool.
const auto kPublishedManager =
    TPublished<TGLFireFXManager>()
        .Object(u"FireDir", &TGLFireFXManager::FireDir, &TGLFireFXManager::SetFireDir)
        .Object(u"InitialDir", &TGLFireFXManager::InitialDir, &TGLFireFXManager::SetInitialDir)
        .Object(u"Cadencer", &TGLFireFXManager::Cadencer, &TGLFireFXManager::SetCadencer)
        .Int(u"MaxParticles", &TGLFireFXManager::MaxParticles, &TGLFireFXManager::SetMaxParticles)
        .Real(u"ParticleSize", &TGLFireFXManager::ParticleSize, &TGLFireFXManager::SetParticleSize)
        .Object(u"InnerColor", &TGLFireFXManager::InnerColor, &TGLFireFXManager::SetInnerColor)
        .Object(u"OuterColor", &TGLFireFXManager::OuterColor, &TGLFireFXManager::SetOuterColor)
        .Real(u"FireDensity", &TGLFireFXManager::FireDensity, &TGLFireFXManager::SetFireDensity)
        .Real(u"FireEvaporation", &TGLFireFXManager::FireEvaporation, &TGLFireFXManager::SetFireEvaporation)
        .Real(u"FireCrown", &TGLFireFXManager::FireCrown, &TGLFireFXManager::SetFireCrown)
        .Int(u"ParticleLife", &TGLFireFXManager::ParticleLife, &TGLFireFXManager::SetParticleLife)
        .Real(u"FireBurst", &TGLFireFXManager::FireBurst, &TGLFireFXManager::SetFireBurst)
        .Real(u"FireRadius", &TGLFireFXManager::FireRadius, &TGLFireFXManager::SetFireRadius)
        .Bool(u"Disabled", &TGLFireFXManager::Disabled, &TGLFireFXManager::SetDisabled)
        .Bool(u"Paused", &TGLFireFXManager::Paused, &TGLFireFXManager::SetPaused)
        .Real(u"ParticleInterval", &TGLFireFXManager::ParticleInterval, &TGLFireFXManager::SetParticleInterval)
        .Bool(u"UseInterval", &TGLFireFXManager::UseInterval, &TGLFireFXManager::SetUseInterval)
        .Bool(u"NoZWrite", &TGLFireFXManager::NoZWrite, &TGLFireFXManager::SetNoZWrite)
        .Object(u"Reference", &TGLFireFXManager::Reference, &TGLFireFXManager::SetReference);

const auto kPublishedEffect = TPublished<TGLBFireFX>().Object(u"Manager", &TGLBFireFX::Manager, &TGLBFireFX::SetManager);

struct UnitStart {
  UnitStart() { RegisterFireFXClass(); }
  ~UnitStart() { UnregisterXCollectionItemClass(XCollectionItemClassOf<TGLBFireFX>()); }
} vUnitStart;

}  // namespace

void RegisterFireFXClass() {
  // The lookup makes repeated calls harmless, as both start-up and outside callers may register
  // the class.
  if (!FindXCollectionItemClass(u"TGLBFireFX")) RegisterXCollectionItemClass(XCollectionItemClassOf<TGLBFireFX>());
}

// ---- Manager ---------------------------------------------------------------------------

TGLFireFXManager::TGLFireFXManager(TComponent* AOwner) : TGLCadenceAbleComponent(AOwner) {
  // FFireDir acts as an acceleration and FInitialDir as the velocity at birth. By default a
  // particle starts upwards at 1 unit per second and gains 0.5 units per second each second.
  FFireDir = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {0, 0.5f, 0, 0}, CsPoint);
  FInitialDir = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {0, 1, 0, 0}, CsPoint);
  FInnerColor = TGLColor::CreateInitialized(this, ColorVecYellow);
  FOuterColor = TGLColor::CreateInitialized(this, ColorVecOrange);
  ManagerList().push_back(this);
  FireInit();
}

void TGLFireFXManager::BeforeDestruction() {
  // The links are cleared directly because DeRegisterClient would erase from FClients while this
  // loop walks it.
  for (TGLBFireFX* c : FClients) c->FManager = nullptr;
  FClients.clear();
  SetCadencer(nullptr);
  SetReference(nullptr);
  auto& l = ManagerList();
  // Once off the list, a manager being destroyed can no longer be found by an effect's Loaded.
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  TGLCadenceAbleComponent::BeforeDestruction();
}

TGLFireFXManager::~TGLFireFXManager() {
  FreeObject(FInnerColor);
  FreeObject(FOuterColor);
  FreeObject(FFireDir);
  FreeObject(FInitialDir);
}

const std::vector<TGLFireFXManager*>& TGLFireFXManager::Managers() { return ManagerList(); }

void TGLFireFXManager::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    // The pointer is just dropped; going through SetCadencer would call UnSubscribe on an object
    // that is being removed.
    if (FCadencer && AComponent == static_cast<TComponent*>(FCadencer)) FCadencer = nullptr;
    if (FReference && AComponent == static_cast<TComponent*>(FReference)) FReference = nullptr;
  }
  TGLCadenceAbleComponent::Notification(AComponent, Operation);
}

void TGLFireFXManager::FireInit() {
  FIntervalDelta = 0;
  FParticleCount = 0;
  FParticles.assign(size_t(std::max(FMaxParticles, 0)), TFireParticle{});
}

// Live particles survive a resize as far as they fit: with 200 alive and a new limit of 100, the
// first 100 stay. A negative limit gives an empty pool and stops emission. Resizing may move the
// storage, so references into Particles() must not be held across it.
void TGLFireFXManager::SetMaxParticles(Integer Value) {
  if (Value == FMaxParticles) return;
  FMaxParticles = Value;
  FParticles.resize(size_t(std::max(Value, 0)));
  if (FParticleCount > Integer(FParticles.size())) FParticleCount = Integer(FParticles.size());
}

// The colour is copied into the manager's own object. A null Value leaves the colour alone but
// still empties the pool.
void TGLFireFXManager::SetInnerColor(const TGLColor* Value) {
  if (Value) FInnerColor->SetColorVector(Value->Color());
  FireInit();
}

void TGLFireFXManager::SetOuterColor(const TGLColor* Value) {
  if (Value) FOuterColor->SetColorVector(Value->Color());
  FireInit();
}

void TGLFireFXManager::SetCadencer(TGLCadencer* Value) {
  if (FCadencer == Value) return;
  if (FCadencer) FCadencer->UnSubscribe(this);
  FCadencer = Value;
  if (FCadencer) FCadencer->Subscribe(this);
}

void TGLFireFXManager::SetReference(TGLBaseSceneObject* Value) {
  if (FReference == Value) return;
  if (FReference) FReference->RemoveFreeNotification(this);
  FReference = Value;
  // The free notification is what brings a destroyed reference to Notification, so that FReference
  // does not dangle.
  if (FReference) FReference->FreeNotification(this);
}

// Sets the back link but does not detach the effect from an earlier manager; SetManager does that
// first.
void TGLFireFXManager::RegisterClient(TGLBFireFX* aClient) {
  if (!aClient) return;
  if (std::find(FClients.begin(), FClients.end(), aClient) == FClients.end()) {
    FClients.push_back(aClient);
    aClient->FManager = this;
  }
}

void TGLFireFXManager::DeRegisterClient(TGLBFireFX* aClient) {
  if (!aClient) return;
  aClient->FManager = nullptr;
  FClients.erase(std::remove(FClients.begin(), FClients.end(), aClient), FClients.end());
}

// Decides the space the particles live in. With a reference they are in world coordinates, and
// Render resets the model matrix to match; without one they start around the origin of whichever
// object draws them.
TVector4f TGLFireFXManager::EmissionCentre() {
  return FReference ? FReference->AbsolutePosition() : TVector4f{0, 0, 0, 1};
}

void TGLFireFXManager::DoProgress(const TProgressTimes& progressTime) {
  // The interval test also protects the division in CalcFire. The burst speeds up time whatever
  // its sign: with 1 or -1, a 0.02 s tick counts as 0.04 s.
  if (!FPaused && FParticleInterval > 0) CalcFire(progressTime.deltaTime * (1.0 + std::fabs(FFireBurst)));
  // A copy: a redraw may change the clients.
  const std::vector<TGLBFireFX*> clients = FClients;
  for (TGLBFireFX* c : clients)
    if (TGLBaseSceneObject* o = c->OwnerBaseSceneObject()) o->NotifyChange(c);
}

void TGLFireFXManager::CalcFire(Double deltaTime) {
  const Single dt = Single(deltaTime);
  const TVector4f fireDir = FFireDir->AsVector();
  // Ageing and motion; a dying particle takes the last live one's place.
  Integer i = 0;
  while (i < FParticleCount) {
    TFireParticle& p = FParticles[i];
    p.TimeToLive -= dt;
    if (p.TimeToLive <= 0) {
      --FParticleCount;
      // The index is not advanced, so the particle moved into this slot is still aged and moved in
      // the same tick.
      FParticles[i] = FParticles[FParticleCount];
      continue;
    }
    // Speed is updated before position, so the new speed already counts in this step.
    Vec4fAddScaledInPlace(p.Speed, fireDir, dt);
    Vec4fAddScaledInPlace(p.Position, p.Speed, dt);
    ++i;
  }
  // Disabling stops emission only; particles already alive burn out normally.
  if (FDisabled) return;
  // Counts elapsed intervals, not seconds. With an interval of 0.1 and ticks of 0.04 s it goes
  // 0.4, 0.8, 1.2; the third tick emits and 0.2 is carried over.
  FIntervalDelta += dt / FParticleInterval;
  if (FUseInterval && FIntervalDelta <= 1) return;
  const Single before = FIntervalDelta;
  const TVector4f centre = EmissionCentre();
  while (FParticleCount < FMaxParticles) {
    TFireParticle& p = FParticles[FParticleCount];
    const Single x = (2 * Rnd() - 1) * FFireRadius;
    const Single y = (2 * Rnd() - 1) * FFireRadius;
    // The crown shifts the point outwards before the random turn about the vertical axis below.
    // With radius 0 and crown 2, particles start on a horizontal circle of radius 2 around the
    // centre.
    const Single z = (2 * Rnd() - 1) * FFireRadius + FFireCrown;
    Single s, c;
    FloatSinCos(Single(2 * M_PI) * Rnd(), s, c);
    p.Position = {centre.X + c * x + s * z, centre.Y + y, centre.Z + c * z - s * x, centre.W};
    p.Speed = FInitialDir->AsVector();
    // Lifetimes spread over the upper half of FParticleLife: a value of 3 gives 1.5 to 3 seconds.
    p.TimeToLive = (0.5f * Rnd() + 0.5f) * FParticleLife;
    p.LifeLength = p.TimeToLive;
    p.Alpha = FFireDensity;
    ++FParticleCount;
    // With the interval in use a tick emits at most one particle; otherwise the loop refills the
    // whole pool.
    if (FUseInterval) break;
  }
  // Whole intervals are discarded even if several passed: 2.5 yields one particle and leaves 0.5.
  FIntervalDelta = before - std::trunc(before);
}

Integer TGLFireFXManager::BurstCount(Integer nbParticles) const {
  return nbParticles < 0 ? FMaxParticles : nbParticles;
}

// Adds to the particles already alive and stops early when the pool is full. It checks neither
// FPaused nor FDisabled, and the crown plays no part.
void TGLFireFXManager::IsotropicExplosion(Single minInitialSpeed, Single maxInitialSpeed, Single lifeBoostFactor,
                                          Integer nbParticles) {
  Integer left = BurstCount(nbParticles);
  const TVector4f centre = EmissionCentre();
  while (FParticleCount < FMaxParticles && left > 0) {
    TFireParticle& p = FParticles[FParticleCount];
    TVector4f dir{Rnd() - 0.5f, Rnd() - 0.5f, Rnd() - 0.5f, 0};
    Dir4fNormalizeInPlace(dir);
    Vec4fScaleInPlace(dir, minInitialSpeed + Rnd() * (maxInitialSpeed - minInitialSpeed));
    p.Speed = dir;
    p.Position = {centre.X + (2 * Rnd() - 1) * FFireRadius, centre.Y + (2 * Rnd() - 1) * FFireRadius,
                  centre.Z + (2 * Rnd() - 1) * FFireRadius, centre.W};
    // The boost stretches the random lifetime: with a life of 3 and a factor of 2, particles last
    // 3 to 6 seconds.
    p.TimeToLive = (0.5f * Rnd() + 0.5f) * FParticleLife * lifeBoostFactor;
    p.LifeLength = p.TimeToLive;
    p.Alpha = FFireDensity;
    ++FParticleCount;
    --left;
  }
}

void TGLFireFXManager::RingExplosion(Single minInitialSpeed, Single maxInitialSpeed, Single lifeBoostFactor,
                                     const TVector3f& ringVectorX, const TVector3f& ringVectorY,
                                     Integer nbParticles) {
  Integer left = BurstCount(nbParticles);
  const TVector4f centre = EmissionCentre();
  while (FParticleCount < FMaxParticles && left > 0) {
    TFireParticle& p = FParticles[FParticleCount];
    const Single a = Rnd() - 0.5f, b = Rnd() - 0.5f;
    const Single len = std::sqrt(a * a + b * b);
    // Divides by the length of (a, b) to get a point on the unit circle spanned by the two
    // vectors. With X = (1,0,0), Y = (0,0,1), a = 0.3 and b = 0.4, the direction is (0.6, 0, 0.8).
    // Longer ring vectors raise the speed in proportion.
    TVector4f d{(ringVectorX.X * a + ringVectorY.X * b) / len, (ringVectorX.Y * a + ringVectorY.Y * b) / len,
                (ringVectorX.Z * a + ringVectorY.Z * b) / len, 1};
    Vec4fScaleInPlace(d, minInitialSpeed + Rnd() * (maxInitialSpeed - minInitialSpeed));
    p.Speed = d;
    p.Position = {centre.X + (2 * Rnd() - 1) * FFireRadius, centre.Y + (2 * Rnd() - 1) * FFireRadius,
                  centre.Z + (2 * Rnd() - 1) * FFireRadius, centre.W};
    p.TimeToLive = (0.5f * Rnd() + 0.5f) * FParticleLife * lifeBoostFactor;
    p.LifeLength = p.TimeToLive;
    p.Alpha = FFireDensity;
    ++FParticleCount;
    --left;
  }
}

// ---- Effect ----------------------------------------------------------------------------

void TGLBFireFX::BeforeDestruction() {
  // Leaves the manager's client list, which would otherwise keep a pointer to a destroyed effect.
  SetManager(nullptr);
  TGLObjectPostEffect::BeforeDestruction();
}

// FManager is not assigned here: DeRegisterClient clears it and RegisterClient sets it, keeping
// both ends of the link in step.
void TGLBFireFX::SetManager(TGLFireFXManager* Value) {
  if (FManager == Value) return;
  if (FManager) FManager->DeRegisterClient(this);
  if (Value) Value->RegisterClient(this);
}

void TGLBFireFX::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLBFireFX*>(Source)) SetManager(src->FManager);
  TGLObjectPostEffect::Assign(Source);
}

void TGLBFireFX::WriteToFiler(TVirtualWriter* writer) {
  // The version comes first, then the inherited data, then the manager's name; ReadFromFiler
  // depends on this order.
  writer->WriteInteger(1);
  TGLObjectPostEffect::WriteToFiler(writer);
  writer->WriteString(FManager ? FManager->Name() : String());
}

void TGLBFireFX::ReadFromFiler(TVirtualReader* reader) {
  const Integer archiveVersion = reader->ReadInteger();
  glassert::Check(archiveVersion >= 0 && archiveVersion <= 1, String(), Unit, 728);
  // A version 0 stream has no inherited part, so the name follows directly.
  if (archiveVersion == 1) TGLObjectPostEffect::ReadFromFiler(reader);
  // The name is only kept for now, since the manager may not exist until loading is finished.
  FManagerName = reader->ReadString();
  SetManager(nullptr);
}

void TGLBFireFX::Loaded() {
  TGLObjectPostEffect::Loaded();
  if (!FManagerName.empty()) {
    // The first manager with that name in creation order wins. Without a match the effect stays
    // unlinked, and the name is forgotten either way.
    for (TGLFireFXManager* m : TGLFireFXManager::Managers())
      if (m->Name() == FManagerName) {
        SetManager(m);
        break;
      }
    FManagerName.clear();
  }
}

void TGLBFireFX::Render(TRenderContextInfo& rci) {
  if (!FManager) return;
  TGLTransformation* t = rci.PipelineTransformation;
  TGLStateCache* st = rci.GLStates;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  t->Push();
  // Restores the matrix stack on every way out, including the early return below.
  struct Pop {
    TGLTransformation* t;
    ~Pop() { t->Pop(); }
  } pop{t};
  if (FManager->Reference()) t->SetModelMatrix(IdentityHmgMatrix);

  st->SetCurrentProgram(0);
  st->Disable(stCullFace);
  st->SetActiveTextureEnabled(ttTexture2D, false);
  st->Disable(stLighting);
  // Additive blending: overlapping glows brighten each other.
  st->SetBlendFunc(bfSrcAlpha, bfOne);
  st->Enable(stBlend);
  st->Disable(stAlphaTest);
  st->Enable(stDepthTest);
  st->SetDepthFunc(cfLEqual);
  // With depth writes off, glows do not hide one another, while the depth test still lets nearer
  // solid objects cover them.
  st->SetDepthWriteMask(!FManager->NoZWrite());

  const Integer n = FManager->ParticleCount();
  if (n <= 1) return;
  const std::vector<TFireParticle>& particles = FManager->Particles();
  // Farthest from the camera first.
  TSingleList keys;
  TList order;
  for (Integer i = 0; i < n; ++i) {
    keys.Add(Vec4fDot3(rci.cameraDirection, particles[i].Position));
    // The list holds pointers into the pool, so the pool must not be resized before drawing ends.
    order.Add(const_cast<TFireParticle*>(&particles[i]));
  }
  QuickSortSingleList(0, n - 1, &keys, &order);

  const TMatrix4f view = t->ViewMatrix();
  const Single size = FManager->ParticleSize();
  // R and U are the camera's right and up axes read from the view matrix and scaled to the
  // particle size; building the shape from them turns it towards the viewer.
  const TVector3f R{view.X.X * size, view.Y.X * size, view.Z.X * size};
  const TVector3f U{view.X.Y * size, view.Y.Y * size, view.Z.Y * size};
  const Single e = FManager->FireEvaporation();
  const TVector4f inner = FManager->InnerColor()->Color();
  const TVector4f outer = FManager->OuterColor()->Color();
  auto rim = [&](Single r, Single u) {
    gl->Vertex3f(r * R.X + u * U.X, r * R.Y + u * U.Y, r * R.Z + u * U.Z);
  };
  TVector4f last{0, 0, 0, 0};
  for (Integer k = n - 1; k >= 0; --k) {
    const TFireParticle& p = *static_cast<const TFireParticle*>(order.Items(k));
    const TVector3f delta{p.Position.X - last.X, p.Position.Y - last.Y, p.Position.Z - last.Z};
    last = p.Position;
    // Translations accumulate, so each step moves only by the difference from the previous
    // particle. For X positions 5 and then 7 the moves are 5 and 2.
    t->SetModelMatrix(Mat4fMultiply(Mat4fFromTranslation(delta), t->ModelMatrix()));
    // Opacity falls linearly with the remaining time and starts lower for longer lives. At density
    // 1 and a life of 2 it begins at 0.5 and is 0.25 halfway through.
    gl->Color4f(inner.X, inner.Y, inner.Z, p.Alpha * p.TimeToLive / (p.LifeLength * p.LifeLength));
    gl->Begin_(GL_TRIANGLE_FAN);
    gl->Vertex3f(0, 0, 0);
    // Zero alpha at the rim makes the glow fade out from the centre.
    gl->Color4f(outer.X, outer.Y, outer.Z, 0);
    rim(-1, 0);
    // The evaporation value sets the height of the hexagon; the default 0.86 makes it nearly
    // regular.
    rim(-0.5f, e);
    rim(0.5f, e);
    rim(1, 0);
    rim(0.5f, -e);
    rim(-0.5f, -e);
    // Repeats the first rim point to close the fan.
    rim(-1, 0);
    gl->End_();
  }
}
