// The visual-style bindings of the panel and check-list code.
#include "ui/controls/APXPVS.h"

#include <cstring>

#include "platform/Messages.h"
#include "ui/controls/HTMLXPVS.h"
#include "ui/foundation/style/AdvStyleIF.h"
#include "ui/foundation/style/AdvXPVS.h"

void TThemeApiBinding::BindThemeApi() {
  if (FBound) return;
  // FBound is set on the last line alone, so a failed attempt leaves the unit unbound and a later
  // call tries again from the start.
  AdvXPVS::BindThemeLibrary();
  if (!AdvXPVS::ThemeLibraryLoaded()) return;
  if (FWithPartSize) {
    FPartSize = GetProcAddress(AdvXPVS::ThemeLibrary(), "GetThemePartSize");
    if (!FPartSize) return;  // a library without it is treated as missing
  }
  FBound = true;
}

void TThemeApiBinding::UnbindThemeApi() {
  FBound = false;
  FPartSize = nullptr;
}

// Answers "GetThemePartSize" from this unit's own pointer, which stays null when the unit was made
// without it, and passes other names to the shared binding. The comparison is case-sensitive.
FARPROC TThemeApiBinding::EntryPoint(const char* Name) const {
  if (!FBound || !AdvXPVS::ThemeLibraryLoaded()) return nullptr;
  if (std::strcmp(Name, "GetThemePartSize") == 0) return FPartSize;
  return AdvXPVS::ThemeEntryPoint(Name);
}

namespace apxpvs {

TThemeApiBinding& Binding() {
  // The lambda runs once, on the first call. A bind that fails there is not repeated by later
  // calls of this function; they return the same unbound object.
  static TThemeApiBinding binding = [] {
    TThemeApiBinding b(true);
    b.BindThemeApi();
    return b;
  }();
  return binding;
}

bool UseThemedCaption(bool SawWinXPOrLater) {
  if (!SawWinXPOrLater) return false;
  using IsThemeActiveFn = BOOL (*)();
  auto isActive = reinterpret_cast<IsThemeActiveFn>(Binding().EntryPoint("IsThemeActive"));
  return isActive && isActive() != 0;
}

int QueryXPColorScheme() {
  if (!IsWinXPOrLater()) return 0;
  // Takes a library reference of its own, apart from the shared binding, and gives it back below.
  // The two function pointers must not be used after FreeLibrary.
  HMODULE library = LoadLibrary(u"uxtheme.dll");
  if (!library) return 0;
  int scheme = 0;
  using IsThemeActiveFn = BOOL (*)();
  using GetCurrentThemeNameFn = HRESULT (*)(char16_t*, int, char16_t*, int, char16_t*, int);
  auto isActive = reinterpret_cast<IsThemeActiveFn>(GetProcAddress(library, "IsThemeActive"));
  auto themeName = reinterpret_cast<GetCurrentThemeNameFn>(GetProcAddress(library, "GetCurrentThemeName"));
  if (isActive && isActive() != 0 && themeName) {
    char16_t file[256] = {}, colour[256] = {}, size[256] = {};
    // 255 is passed for buffers of 256 zeroed characters, so the last one stays a terminator.
    themeName(file, 255, colour, 255, size, 255);
    const std::u16string name(colour);
    if (name == u"NormalColor")
      scheme = 1;
    else if (name == u"HomeStead")
      scheme = 2;
    else if (name == u"Metallic")
      scheme = 3;
  }
  FreeLibrary(library);
  return scheme;
}

void TThemeNotifierWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_THEMECHANGED && OnThemeChange) OnThemeChange(this);
  TWinControl::WndProc(Message);
}

}  // namespace apxpvs

namespace htmlxpvs {

TThemeApiBinding& Binding() {
  static TThemeApiBinding binding = [] {
    TThemeApiBinding b(false);
    b.BindThemeApi();
    return b;
  }();
  return binding;
}

}  // namespace htmlxpvs
