#pragma once
// A particle fire: a manager component owns a pool of particles, emits them
// around a point at a steady rate or in bursts and moves and ages them on
// every cadencer tick; an effect item on any scene object draws the
// manager's particles after the object as soft additive glows facing the
// camera.
#include <vector>

#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLCoordinates.h"
#include "scene3d/scene/GLBehaviours.h"

class TGLCadencer;
class TGLBaseSceneObject;
class TGLBFireFX;

// 44 bytes, as kept in the pool.
struct TFireParticle {
  TVector4f Position;
  TVector4f Speed;
  Single Alpha;
  Single TimeToLive;  // seconds left
  Single LifeLength;  // seconds at birth
};
static_assert(sizeof(TFireParticle) == 44);

class TGLFireFXManager : public TGLCadenceAbleComponent {
  KESTRANE_CLASS(TGLFireFXManager, TGLCadenceAbleComponent)
public:
  explicit TGLFireFXManager(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TGLFireFXManager() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Empties the pool and makes room for MaxParticles.
  void FireInit();
  void DoProgress(const TProgressTimes& progressTime) override;
  // Bursts; a negative count means as many as the pool holds.
  void IsotropicExplosion(Single minInitialSpeed, Single maxInitialSpeed, Single lifeBoostFactor,
                          Integer nbParticles = -1);
  void RingExplosion(Single minInitialSpeed, Single maxInitialSpeed, Single lifeBoostFactor,
                     const TVector3f& ringVectorX, const TVector3f& ringVectorY, Integer nbParticles = -1);

  TGLCoordinates3* FireDir() const { return FFireDir; }
  void SetFireDir(const TGLCoordinates3* Value) { FFireDir->Assign(Value); }
  TGLCoordinates3* InitialDir() const { return FInitialDir; }
  void SetInitialDir(const TGLCoordinates3* Value) { FInitialDir->Assign(Value); }
  TGLCadencer* Cadencer() const { return FCadencer; }
  void SetCadencer(TGLCadencer* Value);
  Integer MaxParticles() const { return FMaxParticles; }
  void SetMaxParticles(Integer Value);
  Integer ParticleCount() const { return FParticleCount; }
  Single ParticleSize() const { return FParticleSize; }
  void SetParticleSize(Single Value) { FParticleSize = Value; }
  TGLColor* InnerColor() const { return FInnerColor; }
  // Takes the colour and empties the pool.
  void SetInnerColor(const TGLColor* Value);
  TGLColor* OuterColor() const { return FOuterColor; }
  void SetOuterColor(const TGLColor* Value);
  Single FireDensity() const { return FFireDensity; }
  void SetFireDensity(Single Value) { FFireDensity = Value; }
  Single FireEvaporation() const { return FFireEvaporation; }
  void SetFireEvaporation(Single Value) { FFireEvaporation = Value; }
  Single FireCrown() const { return FFireCrown; }
  void SetFireCrown(Single Value) { FFireCrown = Value; }
  Integer ParticleLife() const { return FParticleLife; }
  void SetParticleLife(Integer Value) { FParticleLife = Value; }
  Single FireBurst() const { return FFireBurst; }
  void SetFireBurst(Single Value) { FFireBurst = Value; }
  Single FireRadius() const { return FFireRadius; }
  void SetFireRadius(Single Value) { FFireRadius = Value; }
  bool Disabled() const { return FDisabled; }
  void SetDisabled(bool Value) { FDisabled = Value; }
  bool Paused() const { return FPaused; }
  void SetPaused(bool Value) { FPaused = Value; }
  Single ParticleInterval() const { return FParticleInterval; }
  void SetParticleInterval(Single Value) { FParticleInterval = Value; }
  bool UseInterval() const { return FUseInterval; }
  void SetUseInterval(bool Value) { FUseInterval = Value; }
  bool NoZWrite() const { return FNoZWrite; }
  void SetNoZWrite(bool Value) { FNoZWrite = Value; }
  TGLBaseSceneObject* Reference() const { return FReference; }
  void SetReference(TGLBaseSceneObject* Value);

  // The pool (live particles first).
  const std::vector<TFireParticle>& Particles() const { return FParticles; }
  std::vector<TFireParticle>& Particles() { return FParticles; }
  Integer ClientCount() const { return Integer(FClients.size()); }

  // Every manager that exists, in creation order.
  static const std::vector<TGLFireFXManager*>& Managers();

private:
  friend class TGLBFireFX;
  void RegisterClient(TGLBFireFX* aClient);
  void DeRegisterClient(TGLBFireFX* aClient);
  void CalcFire(Double deltaTime);
  TVector4f EmissionCentre();
  Integer BurstCount(Integer nbParticles) const;

  std::vector<TGLBFireFX*> FClients;
  std::vector<TFireParticle> FParticles;
  TGLCoordinates3* FFireDir = nullptr;
  TGLCoordinates3* FInitialDir = nullptr;
  TGLCadencer* FCadencer = nullptr;
  Integer FMaxParticles = 256;
  Integer FParticleLife = 3;
  Single FParticleSize = 1;
  Single FFireDensity = 1;
  Single FFireEvaporation = 0.86f;
  Single FFireCrown = 0;
  Single FParticleInterval = 0.1f;
  Single FIntervalDelta = 0;
  Integer FParticleCount = 0;
  TGLColor* FInnerColor = nullptr;
  TGLColor* FOuterColor = nullptr;
  Single FFireBurst = 0;
  Single FFireRadius = 1;
  bool FDisabled = false;
  bool FPaused = false;
  bool FUseInterval = true;
  TGLBaseSceneObject* FReference = nullptr;
  bool FNoZWrite = true;
};

class TGLBFireFX : public TGLObjectPostEffect {
  KESTRANE_XCOLLECTION_ITEM(TGLBFireFX, TGLObjectPostEffect)
public:
  using TGLObjectPostEffect::TGLObjectPostEffect;
  void BeforeDestruction() override;
  static String FriendlyName() { return u"FireFX"; }
  static String FriendlyDescription() { return u"Fire FX"; }

  void Assign(const TPersistent* Source) override;
  void WriteToFiler(TVirtualWriter* writer) override;
  void ReadFromFiler(TVirtualReader* reader) override;
  // Finds the manager named in the stream among the managers that exist.
  void Loaded() override;
  void Render(TRenderContextInfo& rci) override;

  TGLFireFXManager* Manager() const { return FManager; }
  void SetManager(TGLFireFXManager* Value);

private:
  friend class TGLFireFXManager;
  TGLFireFXManager* FManager = nullptr;
  String FManagerName;
};

// Registers the effect class with the extensible-collection registry (done
// at start-up as well).
void RegisterFireFXClass();
