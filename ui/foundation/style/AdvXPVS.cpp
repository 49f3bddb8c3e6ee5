// The visual-style binding.
#include "ui/foundation/style/AdvXPVS.h"

#include <cstring>
#include <mutex>

namespace AdvXPVS {

const char* const ThemeEntryPointNames[ThemeEntryPointCount] = {
    "OpenThemeData", "CloseThemeData", "DrawThemeBackground", "DrawThemeText", "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent", "GetThemeTextExtent", "GetThemeTextMetrics", "GetThemeBackgroundRegion",
    "HitTestThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent", "GetThemeColor", "GetThemeMetric", "GetThemeString", "GetThemeBool",
    "GetThemeInt", "GetThemeEnumValue", "GetThemePosition", "GetThemeFont", "GetThemeRect", "GetThemeMargins",
    "GetThemeIntList", "SetWindowTheme", "GetThemeFilename", "GetThemeSysColor", "GetThemeSysColorBrush",
    "GetThemeSysBool", "GetThemeSysSize", "GetThemeSysFont", "GetThemeSysString", "GetThemeSysInt",
    "IsThemeActive", "IsAppThemed", "GetWindowTheme", "EnableThemeDialogTexture", "IsThemeDialogTextureEnabled",
    "GetThemeAppProperties", "SetThemeAppProperties", "GetCurrentThemeName", "GetThemeDocumentationProperty",
    "DrawThemeParentBackground", "EnableTheming"};

namespace {

using DrawThemeTextExFn = HRESULT (*)(HTHEME, HDC, int, int, const char16_t*, int, DWORD, RECT*, const DTTOPTS*);

HMODULE gLibrary = nullptr;
bool gLoaded = false;
int gLoadCount = 0;
FARPROC gEntryPoints[ThemeEntryPointCount] = {};
DrawThemeTextExFn gDrawThemeTextEx = nullptr;

// A function-local static exists from its first use on, so the lock is ready when gLife's
// constructor calls BindThemeLibrary during static initialisation, whatever the order of the other
// globals.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

struct ModuleLife {
  ModuleLife() { BindThemeLibrary(); }
  ~ModuleLife() {
    while (gLoadCount > 0) FreeThemeLibrary();
  }
} gLife;

}  // namespace

void BindThemeLibrary() {
  if (gLoaded) return;
  std::lock_guard<std::mutex> guard(Lock());
  gLibrary = LoadLibrary(u"UXTHEME.DLL");
  if (!gLibrary) return;
  // The count and the flag are set before the entry points are known, so the failure path in the
  // loop has to take both back.
  ++gLoadCount;
  gLoaded = true;
  for (int i = 0; i < ThemeEntryPointCount; ++i) {
    // One missing name out of the 45 undoes the whole binding, so the table is either full or
    // empty once this function returns.
    gEntryPoints[i] = GetProcAddress(gLibrary, ThemeEntryPointNames[i]);
    if (!gEntryPoints[i]) {
      // A library without its classic functions is no theme library: leave
      // it unbound, as if it had not loaded.
      for (FARPROC& p : gEntryPoints) p = nullptr;
      FreeLibrary(gLibrary);
      gLibrary = nullptr;
      gLoaded = false;
      --gLoadCount;
      return;
    }
  }
}

void FreeThemeLibrary() {
  std::lock_guard<std::mutex> guard(Lock());
  if (gLoadCount > 0) --gLoadCount;
  if (gLoaded) {
    FreeLibrary(gLibrary);
    gLoaded = false;
    gLibrary = nullptr;
    // Cached addresses point into the library being released, so this one and the table are
    // cleared with it; a later DrawThemeTextEx then finds no library and returns E_NOTIMPL.
    gDrawThemeTextEx = nullptr;
    for (FARPROC& p : gEntryPoints) p = nullptr;
  }
}

HMODULE ThemeLibrary() { return gLibrary; }
bool ThemeLibraryLoaded() { return gLoaded; }
int ThemeLibraryLoadCount() { return gLoadCount; }

FARPROC ThemeEntryPoint(const char* Name) {
  if (!Name) return nullptr;
  // The index in the name list is also the index in the address table, so the two must keep the
  // same order. Names are compared with case, and an unknown name gives the same nullptr as an
  // unbound library.
  for (int i = 0; i < ThemeEntryPointCount; ++i)
    if (std::strcmp(ThemeEntryPointNames[i], Name) == 0) return gEntryPoints[i];
  return nullptr;
}

HRESULT DrawThemeTextEx(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const char16_t* pszText, int iCharCount,
                        DWORD dwFlags, RECT* pRect, const DTTOPTS* pOptions) {
  // The address is looked up on the first call and kept. A failed lookup is not remembered, so the
  // next call tries again.
  if (!gDrawThemeTextEx) {
    if (!gLibrary) return E_NOTIMPL;
    gDrawThemeTextEx = reinterpret_cast<DrawThemeTextExFn>(GetProcAddress(gLibrary, "DrawThemeTextEx"));
    if (!gDrawThemeTextEx) return E_NOTIMPL;
  }
  return gDrawThemeTextEx(hTheme, hdc, iPartId, iStateId, pszText, iCharCount, dwFlags, pRect, pOptions);
}

}  // namespace AdvXPVS
