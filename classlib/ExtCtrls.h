#pragma once
// The timer component.
#include "classlib/Components.h"
#include "classlib/Controls.h"

// Calls OnTimer every Interval milliseconds while Enabled, Interval > 0 and
// OnTimer is set. Freeing the timer (or its owner) inside OnTimer is safe.
class TTimer : public TComponent {
  KESTRANE_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent* AOwner) : TComponent(AOwner) {}
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal Value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value);

protected:
  virtual void Timer();

private:
  void UpdateTimer();
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TNotifyEvent FOnTimer;
  UINT_PTR FId = 0;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
