/*
 * Turns elapsed clock time into ticks for a scene, for subscribed components and for event
 * handlers. Local time is (raw time - FOriginTime) * FTimeMultiplier, so pausing, rescaling and
 * dropping excess time are all done by moving the origin. Changes of scene, mode or enabled state
 * go through UpdateRegistration, which joins the cadencer to its tick source or takes it off. In
 * ASAP mode one shared hidden window receives a posted message, calls Progress on the listed
 * cadencers and then posts the next message.
 */
#include "scene3d/scene/GLCadencer.h"

#include <algorithm>
#include <chrono>

#include "classlib/Forms.h"
#include "platform/Window.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLCrossPlatform.h"

#include "scene3d/scene/GLStage.h"

namespace {

constexpr const char* Unit = "GLCadencer";

// While this is empty, GetRawReferenceTime falls back to SystemClock.
TCadencerClock vClock;

TComponent* SceneComponent(TGLStage* scene) { return scene; }

Double SystemWallClock() {
  using namespace std::chrono;
  // Days since 1899-12-30 times 86400: seconds since the Unix epoch plus
  // the 25569 days between the two.
  return duration<Double>(system_clock::now().time_since_epoch()).count() + 25569.0 * 86400.0;
}

Int64 CounterFrequency() {
  // Read on first use and kept from then on; a failed read is kept as 0, which SystemClock tests
  // before dividing.
  static const Int64 f = [] {
    Int64 v = 0;
    return ReadPerformanceFrequency(v) ? v : Int64(0);
  }();
  return f;
}

Double SystemClock(TGLCadencerTimeReference reference) {
  if (reference == cmPerformanceCounter) {
    const Int64 f = CounterFrequency();
    // Without a readable frequency the wall clock stands in.
    if (f <= 0) return SystemWallClock();
    Int64 c = 0;
    ReadPerformanceCounter(c);
    // A count of 25000000 at a frequency of 10000000 gives 2.5 seconds.
    return Double(c) / Double(f);
  }
  return SystemWallClock();
}

Cardinal TickMessage() {
  static const Cardinal msg = RegisterWindowMessage(u"TickGLCadencer");
  return msg;
}

}  // namespace

void SetCadencerClock(TCadencerClock clock) { vClock = std::move(clock); }

// ---- The ASAP tick stream ------------------------------------------------------------

// Posts one tick message after another to a hidden window; every pass of the
// message loop ticks each registered cadencer once. When more than 5000
// passes in a row come back within the same millisecond, it waits for a
// 1 ms timer once, so an idle scene does not keep the processor spinning.
class TASAPHandler {
public:
  TASAPHandler();
  ~TASAPHandler();
  void PostTick() { PostMessage(FWindowHandle, TickMessage(), 0, 0); }

private:
  LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  Integer FTooFastCounter = 0;
  UINT_PTR FTimer = 0;
  HWND FWindowHandle = nullptr;
  WNDPROC FProc = nullptr;
};

namespace {

// The cadencers in ASAP mode; entries of cadencers that left are nil until
// the handler packs the list. nullptr while no cadencer is registered.
std::vector<TGLCadencer*>* vASAPCadencerList = nullptr;
// One handler serves every ASAP cadencer; the first registration creates it.
TASAPHandler* vHandler = nullptr;
// True during a pass over the list. Progress pumps messages, so a tick can arrive inside a pass;
// WndProc then drops it instead of starting a nested pass.
bool vHandlerIsDispatching = false;

bool InASAPList(const TGLCadencer* c) {
  return vASAPCadencerList &&
         std::find(vASAPCadencerList->begin(), vASAPCadencerList->end(), c) != vASAPCadencerList->end();
}

// Cleans up at program exit. Both pointers are set to null, so a cadencer that unregisters later
// finds no list and does nothing.
struct UnitEnd {
  ~UnitEnd() {
    delete vHandler;
    vHandler = nullptr;
    delete vASAPCadencerList;
    vASAPCadencerList = nullptr;
  }
} vUnitEnd;

}  // namespace

TASAPHandler::TASAPHandler() {
  WNDCLASS wc;
  wc.lpfnWndProc = nullptr;
  wc.lpszClassName = u"GLStageUtilWindow";
  // The window class is registered once with a plain default procedure; each handler then puts its
  // own procedure on its window, because that one is bound to the handler object.
  if (!GetClassInfo(wc.lpszClassName, wc)) {
    static WNDPROC def = MakeWindowProc(
        [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); });
    wc.lpfnWndProc = def;
    RegisterClass(wc);
  }
  FProc = MakeWindowProc([this](HWND h, UINT m, WPARAM w, LPARAM l) { return WndProc(h, m, w, l); });
  FWindowHandle = CreateWindowEx(0, u"GLStageUtilWindow", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (FWindowHandle) SetWindowLongPtr(FWindowHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FProc));
  PostTick();
}

TASAPHandler::~TASAPHandler() {
  if (FTimer) KillTimer(FWindowHandle, FTimer);
  if (FWindowHandle) DestroyWindow(FWindowHandle);
  // Freed last, because DestroyWindow still sends messages through this procedure.
  FreeWindowProc(FProc);
}

LRESULT TASAPHandler::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The timer serves for a single wait: it is stopped here, and its message then goes on to run a
  // pass as a tick message would.
  if (msg == WM_TIMER) {
    KillTimer(FWindowHandle, FTimer);
    FTimer = 0;
  }
  // A message time equal to the current tick count means the message was handled in the same
  // millisecond it was posted in. One slower message starts the count again.
  if (msg == WM_TIMER || GetMessageTime() != DWORD(GetTickCount())) {
    FTooFastCounter = 0;
  } else if (++FTooFastCounter > 5000) {
    if (FTimer == 0) FTimer = SetTimer(FWindowHandle, 1, 1);
    FTooFastCounter = 0;
  }
  // While the timer is pending, ticks are swallowed without a new one being posted, so it is the
  // timer message that resumes the stream.
  if (FTimer != 0 || vHandlerIsDispatching) return 0;
  if (msg != TickMessage() && msg != WM_TIMER) return DefWindowProc(hwnd, msg, wParam, lParam);
  vHandlerIsDispatching = true;
  // Resets the flag on each way out, early returns included; left set, it would block every later
  // tick.
  struct Clear {
    ~Clear() { vHandlerIsDispatching = false; }
  } clear;
  if (!vASAPCadencerList) return 0;
  // The walk goes by index from the end. Cadencers that leave during it only null their slot, and
  // those that join are appended behind the walk and wait for the next pass.
  for (size_t i = vASAPCadencerList->size(); i-- > 0;) {
    if (!vASAPCadencerList || i >= vASAPCadencerList->size()) break;
    TGLCadencer* c = (*vASAPCadencerList)[i];
    // A busy cadencer is already inside Progress further up the call stack.
    if (!c || c->Mode() != cmASAP || !c->Enabled() || c->IsBusy()) continue;
    if (Application && Application->Terminated()) {
      // Disabling takes the cadencer off the list, so the tick stream runs dry once the
      // application ends.
      c->SetEnabled(false);
      continue;
    }
    // An exception must not escape into the window procedure's caller. The cadencer that raised it
    // is disabled, so the error is not repeated on each tick, and the walk goes on with the
    // others.
    try {
      c->Progress();
    } catch (...) {
      if (Application) Application->HandleException(c);
      c->SetEnabled(false);
    }
  }
  if (!vASAPCadencerList) return 0;
  // Empty slots are packed only after the walk, when no index into the list is in use.
  vASAPCadencerList->erase(std::remove(vASAPCadencerList->begin(), vASAPCadencerList->end(), nullptr),
                           vASAPCadencerList->end());
  if (!vASAPCadencerList->empty()) {
    // The next tick is posted after the pass, so slow ticks do not pile up in the message queue.
    PostTick();
  } else {
    // The stream stops here. The handler object stays (its window procedure
    // is running); the next registration starts the stream again.
    delete vASAPCadencerList;
    vASAPCadencerList = nullptr;
  }
  return 0;
}

Cardinal GLCadencerTickMessage() { return TickMessage(); }
bool GLCadencerASAPActive() { return vASAPCadencerList != nullptr; }

// ---- TGLCadencer ------------------------------------------------------------------------

namespace {
// The names in each Enum list stand in the order of the enum's values.
const auto kPublished =
    TPublished<TGLCadencer>()
        .Object(u"Scene", &TGLCadencer::Scene, &TGLCadencer::SetScene)
        .Real(u"TimeMultiplier", &TGLCadencer::TimeMultiplier, &TGLCadencer::SetTimeMultiplier)
        .Real(u"MaxDeltaTime", &TGLCadencer::MaxDeltaTime, &TGLCadencer::SetMaxDeltaTime)
        .Real(u"MinDeltaTime", &TGLCadencer::MinDeltaTime, &TGLCadencer::SetMinDeltaTime)
        .Real(u"FixedDeltaTime", &TGLCadencer::FixedDeltaTime, &TGLCadencer::SetFixedDeltaTime)
        .Enum(u"Mode", &TGLCadencer::Mode, &TGLCadencer::SetMode, {u"cmManual", u"cmASAP", u"cmApplicationIdle"})
        .Enum(u"TimeReference", &TGLCadencer::TimeReference, &TGLCadencer::SetTimeReference,
              {u"cmRTC", u"cmPerformanceCounter", u"cmExternal"})
        .Int(u"SleepLength", &TGLCadencer::SleepLength, &TGLCadencer::SetSleepLength)
        .Bool(u"Enabled", &TGLCadencer::Enabled, &TGLCadencer::SetEnabled);
}  // namespace

TGLCadencer::TGLCadencer(TComponent* AOwner) : TComponent(AOwner) {}

// The origin and downTime start equal, so enabling the clock shifts the origin only by the time
// spent in between and local time begins near 0. No scene is set yet, so nothing is registered
// here; ticks can start once SetScene supplies one.
void TGLCadencer::AfterConstruction() {
  TComponent::AfterConstruction();
  FTimeReference = cmPerformanceCounter;
  downTime = GetRawReferenceTime();
  FOriginTime = downTime;
  FTimeMultiplier = 1;
  FSleepLength = -1;
  SetMode(cmASAP);
  SetEnabled(true);
  FConstructed = true;
}

void TGLCadencer::BeforeDestruction() {
  // Fails when the cadencer is destroyed from within a tick it is handing out. Destruction while
  // Progress is still pumping messages passes, since FProgressing is raised only after that.
  glassert::Check(FProgressing == 0, String(), Unit, 621);
  Unregister(FMode);
  for (TGLCadenceAbleComponent* c : FSubscribedCadenceableComponents) c->RemoveFreeNotification(this);
  FSubscribedCadenceableComponents.clear();
  if (TComponent* s = SceneComponent(FScene)) s->RemoveFreeNotification(this);
  FScene = nullptr;
  TComponent::BeforeDestruction();
}

TGLCadencer::~TGLCadencer() = default;

void TGLCadencer::Subscribe(TGLCadenceAbleComponent* aComponent) {
  if (!aComponent) return;
  auto& l = FSubscribedCadenceableComponents;
  // A second subscription is ignored, so a component gets each step once.
  if (std::find(l.begin(), l.end(), aComponent) != l.end()) return;
  l.push_back(aComponent);
  aComponent->FreeNotification(this);
}

void TGLCadencer::UnSubscribe(TGLCadenceAbleComponent* aComponent) {
  auto& l = FSubscribedCadenceableComponents;
  auto it = std::find(l.begin(), l.end(), aComponent);
  if (it == l.end()) return;
  l.erase(it);
  aComponent->RemoveFreeNotification(this);
}

void TGLCadencer::Notification(TComponent* AComponent, TOperation Operation) {
  // The component is being destroyed, so its pointer is dropped wherever it is held.
  if (Operation == opRemove) {
    if (AComponent && AComponent == SceneComponent(FScene)) FScene = nullptr;
    auto& l = FSubscribedCadenceableComponents;
    l.erase(std::remove(l.begin(), l.end(), static_cast<TComponent*>(AComponent)), l.end());
  }
  TComponent::Notification(AComponent, Operation);
}

void TGLCadencer::Loaded() {
  TComponent::Loaded();
  // While loading, UpdateRegistration returns at once and the setters only store their values; the
  // registration is made up for here.
  UpdateRegistration();
}

Double TGLCadencer::GetRawReferenceTime() {
  switch (FTimeReference) {
    case cmRTC:
    case cmPerformanceCounter:
      return vClock ? vClock(FTimeReference) : SystemClock(FTimeReference);
    case cmExternal:
      return FCurrentTime;
  }
  glassert::Fail(String(), Unit, 925);
}

Double TGLCadencer::GetCurrentTime() {
  // With a raw time of 110, an origin of 100 and a multiplier of 2, the current time is 20.
  FCurrentTime = (GetRawReferenceTime() - FOriginTime) * FTimeMultiplier;
  return FCurrentTime;
}

void TGLCadencer::SetCurrentTime(Double Value) {
  // lastTime moves along with the current time, so the part not yet handed out is kept: with a
  // current time of 10 and a lastTime of 8, setting 100 makes lastTime 98.
  lastTime = Value - (FCurrentTime - lastTime);
  FOriginTime = FCurrentTime - Value + FOriginTime;
  FCurrentTime = Value;
}

void TGLCadencer::Reset() {
  lastTime = 0;
  // downTime is set too, so that a clock reset while disabled still begins at 0 when it is enabled
  // later.
  downTime = GetRawReferenceTime();
  FOriginTime = downTime;
}

void TGLCadencer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  // The origin moves by the length of the pause: stopped at raw time 100 and started at 130, it
  // moves by 30 and the pause does not count as elapsed time.
  if (!Designing()) {
    if (FEnabled)
      FOriginTime += GetRawReferenceTime() - downTime;
    else
      downTime = GetRawReferenceTime();
  }
  UpdateRegistration();
}

void TGLCadencer::SetScene(TGLStage* Value) {
  if (FScene == Value) return;
  if (TComponent* s = SceneComponent(FScene)) s->RemoveFreeNotification(this);
  FScene = Value;
  if (TComponent* s = SceneComponent(FScene)) s->FreeNotification(this);
  UpdateRegistration();
}

void TGLCadencer::SetMode(TGLCadencerMode Value) {
  if (FMode == Value) return;
  // The old mode has to be left before FMode changes, because UpdateRegistration only knows the
  // new one.
  if (FMode != cmManual) Unregister(FMode);
  FMode = Value;
  UpdateRegistration();
}

void TGLCadencer::SetTimeMultiplier(Double Value) {
  if (Value == FTimeMultiplier) return;
  // Zero is stored as a pause. The multiplier in force is remembered, since the way back needs it
  // to rescale the origin.
  if (Value == 0) {
    lastMultiplier = FTimeMultiplier;
    SetEnabled(false);
  } else {
    const Double now = GetRawReferenceTime();
    if (FTimeMultiplier == 0) {
      // Enabling comes first: it moves the origin past the pause, and the rescaling then starts
      // from that moved origin.
      SetEnabled(true);
      FOriginTime = now - (now - FOriginTime) * lastMultiplier / Value;
    } else {
      // The origin is placed so that the current time does not jump. At raw time 110 with origin
      // 100, going from 1 to 2 gives 110 - 10 * 1 / 2 = 105, and (110 - 105) * 2 is 10 as before.
      FOriginTime = now - (now - FOriginTime) * FTimeMultiplier / Value;
    }
  }
  FTimeMultiplier = Value;
}

void TGLCadencer::UpdateRegistration() {
  if (ComponentState().Contains(csLoading)) return;
  if (FMode == cmManual || FMode > cmApplicationIdle || Designing() || !FScene || !FEnabled)
    Unregister(FMode);
  else
    Register();
}

void TGLCadencer::Register() {
  if (FMode == cmASAP) {
    if (!vASAPCadencerList) vASAPCadencerList = new std::vector<TGLCadencer*>();
    // Vacated slots stay in the list until a pass packs them, so a list of size 1 has just been
    // created. Only then is no tick under way and a new one needed.
    if (!InASAPList(this)) {
      vASAPCadencerList->push_back(this);
      if (!vHandler)
        vHandler = new TASAPHandler();  // posts the first tick
      else if (vASAPCadencerList->size() == 1)
        vHandler->PostTick();  // the stream had stopped
    }
  } else if (FMode == cmApplicationIdle) {
    // The idle event holds one handler, so registering replaces the one that was there.
    if (Application)
      Application->OnIdle = [this](TObject*, bool& Done) {
        Progress();
        Done = false;
      };
  }
}

void TGLCadencer::Unregister(TGLCadencerMode mode) {
  if (mode == cmASAP) {
    // The slot is nulled, not erased, because a pass may be walking the list by index.
    if (vASAPCadencerList)
      std::replace(vASAPCadencerList->begin(), vASAPCadencerList->end(), this, static_cast<TGLCadencer*>(nullptr));
  } else if (mode == cmApplicationIdle) {
    if (Application) Application->OnIdle = nullptr;
  }
}

void TGLCadencer::Progress() {
  // No tick starts inside the scene's handling of a tick.
  if (FProgressing < 0) return;
  // A negative sleep length means no sleep at all, while 0 still calls Sleep.
  if (FEnabled) {
    if (FSleepLength >= 0) Sleep(Cardinal(FSleepLength));
    if (FMode == cmASAP) {
      // Messages are handled before time is measured, so the tick reflects their effects.
      // InASAPList only compares addresses, which is why it can be asked even if this object is
      // gone.
      if (Application) Application->ProcessMessages();
      // It may have been disabled or freed meanwhile.
      if (!InASAPList(this)) return;
    }
  }
  // FProgressing is positive inside Progress and negative while the scene handles its tick. Leave
  // undoes the count on every exit, exceptions included.
  ++FProgressing;
  struct Leave {
    Integer& p;
    ~Leave() { --p; }
  } leave{FProgressing};
  if (!FEnabled) return;

  Double newTime = GetCurrentTime();
  Double deltaTime = newTime - lastTime;
  // lastTime is left alone here, so a delta that is too short adds to the next call's delta.
  if (deltaTime < FMinDeltaTime || deltaTime < FFixedDeltaTime) return;
  // With a maximum of 0.1, a delta of 0.5 and a multiplier of 2, the origin moves by 0.2, which
  // takes 0.4 off the current time and leaves a delta of 0.1.
  if (FMaxDeltaTime > 0 && deltaTime > FMaxDeltaTime) {
    // The excess is dropped from the clock for good.
    FOriginTime += (deltaTime - FMaxDeltaTime) / FTimeMultiplier;
    deltaTime = FMaxDeltaTime;
    newTime = lastTime + deltaTime;
  }
  Double totalTime = deltaTime;
  const Double startTime = lastTime;
  // With fixed steps of 0.02 a delta of 0.05 gives two steps. lastTime then advances by 0.04 only,
  // and the remaining 0.01 counts towards the next call.
  const Double step = FFixedDeltaTime > 0 ? FFixedDeltaTime : deltaTime;
  while (totalTime >= step) {
    lastTime += step;
    if (FScene && step != 0) {
      // The sign is flipped for the scene's call alone; subscribers and event handlers run with it
      // positive again.
      FProgressing = -FProgressing;
      struct Back {
        Integer& p;
        ~Back() { p = -p; }
      } back{FProgressing};
      FScene->Progress(step, lastTime);
    }
    const TProgressTimes times{step, lastTime};
    // A component may unsubscribe while handling the tick.
    for (size_t i = 0; i < FSubscribedCadenceableComponents.size(); ++i)
      FSubscribedCadenceableComponents[i]->DoProgress(times);
    if (OnProgress && !Designing()) OnProgress(this, step, newTime);
    // A delta of 0 runs the loop once with a zero step, skipping the scene, and must stop here
    // because subtracting 0 would never end the loop.
    if (step <= 0) break;
    totalTime -= step;
  }
  if (OnTotalProgress && !Designing()) OnTotalProgress(this, deltaTime, startTime);
}

namespace {
// The class can be made by name from a window stream.
const bool kCadencerRegistered = [] {
  if (!GetClass(u"TGLCadencer")) RegisterClass<TGLCadencer>();
  return true;
}();
}  // namespace
