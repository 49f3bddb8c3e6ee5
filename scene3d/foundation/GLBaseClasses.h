#pragma once
// Change-notifying base classes: a change walks up the owner chain one level
// at a time, each level reporting itself to the next.
#include "classlib/Components.h"
#include "classlib/Lists.h"
#include "scene3d/foundation/GLCrossPlatform.h"

// The time of one clock tick of the cadencer.
struct TProgressTimes {
  Double deltaTime;  // seconds since the previous tick
  Double newTime;    // current time in seconds
};

using TGLProgressEvent = std::function<void(TObject* Sender, Double deltaTime, Double newTime)>;

// Interfaces are found with dynamic_cast; they carry no reference count, so
// taking or dropping one never frees the object behind it.
class IGLNotifyAble {
public:
  static constexpr const char* IID = "{00079A6C-D46E-4126-86EE-F9E2951B4593}";
  virtual void NotifyChange(TObject* Sender) = 0;

protected:
  ~IGLNotifyAble() = default;
};

class IGLProgessAble {
public:
  static constexpr const char* IID = "{95E44548-B0FE-4607-98D0-CA51169AF8B5}";
  virtual void DoProgress(const TProgressTimes& progressTime) = 0;

protected:
  ~IGLProgessAble() = default;
};

// The interface of Instance, or nullptr when its class does not implement it.
template <class I>
I* GLQueryInterface(TObject* Instance) {
  return dynamic_cast<I*>(Instance);
}

// A persistent object that answers interface queries; owned and freed by
// its owner, never through an interface.
class TGLInterfacedPersistent : public TPersistent {
  KESTRANE_CLASS(TGLInterfacedPersistent, TPersistent)
};

// A sub-object that reports its changes to its owner.
class TGLUpdateAbleObject : public TGLInterfacedPersistent, public IGLNotifyAble {
  KESTRANE_CLASS(TGLUpdateAbleObject, TGLInterfacedPersistent)
public:
  explicit TGLUpdateAbleObject(TPersistent* AOwner) : FOwner(AOwner) {}

  // Does nothing while an update is open; otherwise tells an update-able
  // owner (object or component) with this object as Sender, then fires
  // OnNotifyChange.
  void NotifyChange(TObject* Sender) override;
  // A removed component's notice passed down from the owner; nothing here.
  virtual void Notification(TObject* Sender, TOperation Operation) {}

  TPersistent* GetOwner() const override { return FOwner; }
  TPersistent* Owner() const { return FOwner; }
  Integer Updating() const { return FUpdating; }
  void BeginUpdate() { ++FUpdating; }
  // The outermost EndUpdate announces the batch once. An EndUpdate without a
  // matching BeginUpdate fails an assertion and leaves the count at zero, so
  // the object is not silenced for good.
  void EndUpdate();

  TNotifyEvent OnNotifyChange;

private:
  TPersistent* FOwner;
  Integer FUpdating = 0;
};

// A component that receives the clock ticks of the cadencer.
class TGLCadenceAbleComponent : public TGLComponent, public IGLProgessAble {
  KESTRANE_CLASS(TGLCadenceAbleComponent, TGLComponent)
public:
  explicit TGLCadenceAbleComponent(TComponent* AOwner) : TGLComponent(AOwner) {}
  void DoProgress(const TProgressTimes& progressTime) override {}
};

// A component that reports changes to an update-able component owner.
class TGLUpdateAbleComponent : public TGLCadenceAbleComponent, public IGLNotifyAble {
  KESTRANE_CLASS(TGLUpdateAbleComponent, TGLCadenceAbleComponent)
public:
  explicit TGLUpdateAbleComponent(TComponent* AOwner) : TGLCadenceAbleComponent(AOwner) {}
  void NotifyChange(TObject* Sender) override;
};
