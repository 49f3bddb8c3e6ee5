#pragma once
// The clock of a scene: measures time from a chosen source and hands it out
// in ticks (a time step and the current time) to its scene and to the
// components subscribed to it. Ticks come from the application (manual), from
// a stream of posted messages that keeps ticking as fast as the message loop
// allows (ASAP), or from the application's idle event.
#include <functional>
#include <vector>

#include "scene3d/foundation/GLBaseClasses.h"

class TGLStage;

enum TGLCadencerMode : Byte { cmManual, cmASAP, cmApplicationIdle };
enum TGLCadencerTimeReference : Byte { cmRTC, cmPerformanceCounter, cmExternal };

// The raw clock of the wall-clock and counter references, in seconds.
// Replaceable so that a caller (a test) drives time itself; nullptr restores
// the system clocks.
using TCadencerClock = std::function<Double(TGLCadencerTimeReference)>;
void SetCadencerClock(TCadencerClock clock);

class TGLCadencer : public TComponent {
  KESTRANE_CLASS(TGLCadencer, TComponent)
public:
  explicit TGLCadencer(TComponent* AOwner);
  void AfterConstruction() override;
  void BeforeDestruction() override;
  ~TGLCadencer() override;

  void Subscribe(TGLCadenceAbleComponent* aComponent);
  void UnSubscribe(TGLCadenceAbleComponent* aComponent);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  // Hands out the time elapsed since the last tick, in one step or in fixed
  // steps. Does nothing while the scene is inside its own tick.
  void Progress();
  // The current time from the reference, scaled by the multiplier.
  Double GetCurrentTime();
  bool IsBusy() const { return FProgressing != 0; }
  // Time starts again at 0.
  void Reset();

  Double CurrentTime() const { return FCurrentTime; }
  void SetCurrentTime(Double Value);
  TGLStage* Scene() const { return FScene; }
  void SetScene(TGLStage* Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TGLCadencerMode Mode() const { return FMode; }
  void SetMode(TGLCadencerMode Value);
  TGLCadencerTimeReference TimeReference() const { return FTimeReference; }
  // Stores the value; the origin is not adjusted.
  void SetTimeReference(TGLCadencerTimeReference Value) { FTimeReference = Value; }
  Double TimeMultiplier() const { return FTimeMultiplier; }
  // 0 pauses the clock; any other value keeps the current time continuous.
  void SetTimeMultiplier(Double Value);
  Double MaxDeltaTime() const { return FMaxDeltaTime; }
  void SetMaxDeltaTime(Double Value) { FMaxDeltaTime = Value; }
  Double MinDeltaTime() const { return FMinDeltaTime; }
  void SetMinDeltaTime(Double Value) { FMinDeltaTime = Value; }
  Double FixedDeltaTime() const { return FFixedDeltaTime; }
  void SetFixedDeltaTime(Double Value) { FFixedDeltaTime = Value; }
  Integer SleepLength() const { return FSleepLength; }
  void SetSleepLength(Integer Value) { FSleepLength = Value; }
  // The time of the last tick handed out.
  Double LastTime() const { return lastTime; }
  Integer SubscriberCount() const { return Integer(FSubscribedCadenceableComponents.size()); }

  // Fired for every step (the time after the step), and once per Progress
  // call (the time before the steps).
  TGLProgressEvent OnProgress;
  TGLProgressEvent OnTotalProgress;

private:
  friend class TASAPHandler;
  Double GetRawReferenceTime();
  void UpdateRegistration();
  void Register();
  void Unregister(TGLCadencerMode mode);
  bool Designing() const { return ComponentState().Contains(csDesigning); }

  std::vector<TGLCadenceAbleComponent*> FSubscribedCadenceableComponents;
  TGLStage* FScene = nullptr;
  Double FTimeMultiplier = 1;
  Double lastTime = 0;
  Double downTime = 0;
  Double lastMultiplier = 1;
  bool FEnabled = false;
  Integer FSleepLength = -1;
  TGLCadencerMode FMode = cmManual;
  TGLCadencerTimeReference FTimeReference = cmPerformanceCounter;
  Double FCurrentTime = 0;
  Double FOriginTime = 0;
  Double FMaxDeltaTime = 0;
  Double FMinDeltaTime = 0;
  Double FFixedDeltaTime = 0;
  Integer FProgressing = 0;
  bool FConstructed = false;
};

// The message number of the ASAP ticks ("TickGLCadencer").
Cardinal GLCadencerTickMessage();
// True while ASAP cadencers are registered (the tick stream runs).
bool GLCadencerASAPActive();
