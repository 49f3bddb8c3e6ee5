// The timer component.
#include "classlib/ExtCtrls.h"

#include "classlib/Forms.h"

TTimer::~TTimer() {
  *FAlive = false;
  if (FId) KillTimer(nullptr, FId);
}

void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}
void TTimer::SetInterval(Cardinal Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}
void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (FId) KillTimer(nullptr, FId);
  FId = 0;
  if (!FEnabled || FInterval == 0 || !FOnTimer) return;
  auto alive = FAlive;
  FId = SetTimer(nullptr, 0, FInterval, [this, alive](HWND, UINT, UINT_PTR, DWORD) {
    if (!*alive) return;
    try {
      Timer();
    } catch (...) {
      if (Application) Application->HandleException(*alive ? this : nullptr);
    }
  });
}

void TTimer::Timer() {
  // A copy: the handler may replace itself or free the timer.
  TNotifyEvent handler = FOnTimer;
  if (handler) handler(this);
}
