#pragma once
// The visual-style binding of the panel code: a bound flag of its own over
// the one shared binding of the theme library, the themed-caption test, the
// colour-scheme query of the panel styler, and the hidden window that hears
// of theme changes. Without the library (the fixed profile) nothing is bound
// and every caller paints its classic look; nothing here stops the program.
#include "classlib/Controls.h"
#include "platform/Modules.h"

// One unit's view of the theme library. The classic entry points come from
// the shared binding; a unit may ask for "GetThemePartSize" besides. A
// library that lacks an entry point the unit wants leaves the unit unbound.
class TThemeApiBinding {
public:
  explicit TThemeApiBinding(bool WithPartSize) : FWithPartSize(WithPartSize) {}
  // Binds once; a second call while bound does nothing.
  void BindThemeApi();
  // Clears the unit's flag; the shared library stays for the other units.
  void UnbindThemeApi();
  bool Bound() const { return FBound; }
  // The entry point of that name, nullptr when unbound or not in the list.
  FARPROC EntryPoint(const char* Name) const;
  int EntryPointCount() const { return FWithPartSize ? 46 : 45; }

private:
  bool FWithPartSize;
  bool FBound = false;
  FARPROC FPartSize = nullptr;
};

namespace apxpvs {

// The panel unit's binding (all 46 entry points), bound on first use.
TThemeApiBinding& Binding();

// True when the panel saw Windows 5.1 or later when it was made and the
// bound theme library says a theme is active.
bool UseThemedCaption(bool SawWinXPOrLater);

// The Windows XP colour scheme: 1 "NormalColor", 2 "HomeStead",
// 3 "Metallic", 0 for anything else or when themes are off.
int QueryXPColorScheme();

class TThemeNotifierWindow : public TWinControl {
  KESTRANE_CLASS(TThemeNotifierWindow, TWinControl)
public:
  using TWinControl::TWinControl;
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnThemeChange;
};

}  // namespace apxpvs
