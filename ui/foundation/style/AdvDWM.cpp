// The desktop-composition binding.
#include "ui/foundation/style/AdvDWM.h"

#include "platform/Modules.h"

namespace AdvDWM {
namespace {

using DefWindowProcFn = BOOL (*)(HWND, UINT, WPARAM, LPARAM, LRESULT*);
using ExtendFrameFn = HRESULT (*)(HWND, const MARGINS*);
using CompositionEnabledFn = HRESULT (*)(BOOL*);

// The three pointers below point into this library and are valid only while it stays loaded.
HMODULE gLibrary = nullptr;
DefWindowProcFn gDefWindowProc = nullptr;
ExtendFrameFn gExtendFrame = nullptr;
CompositionEnabledFn gCompositionEnabled = nullptr;

// Returns the cached entry point, or loads the library and looks the name up. A failed lookup
// leaves the cache null, so the next call tries again.
template <class Fn>
Fn Bind(Fn& cache, const char* name) {
  if (cache) return cache;
  LoadDwmLibrary();
  if (!gLibrary) return nullptr;
  cache = reinterpret_cast<Fn>(GetProcAddress(gLibrary, name));
  return cache;
}

// The destructor of the static gLife unloads the library at module shutdown.
struct ModuleLife {
  ~ModuleLife() { FreeDwmLibrary(); }
} gLife;

}  // namespace

void LoadDwmLibrary() {
  if (!gLibrary) gLibrary = LoadLibrary(u"DWMAPI.DLL");
}

// The pointers are cleared with the handle; otherwise Bind would return addresses into an unloaded
// library. A later call simply loads and binds again.
void FreeDwmLibrary() {
  if (gLibrary) FreeLibrary(gLibrary);
  gLibrary = nullptr;
  gDefWindowProc = nullptr;
  gExtendFrame = nullptr;
  gCompositionEnabled = nullptr;
}

bool DwmLibraryLoaded() { return gLibrary != nullptr; }

BOOL DwmDefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) {
  DefWindowProcFn fn = Bind(gDefWindowProc, "DwmDefWindowProc");
  return fn ? fn(hwnd, msg, wParam, lParam, plResult) : 0;
}

HRESULT DwmExtendFrameIntoClientArea(HWND hwnd, const MARGINS* pMarInset) {
  ExtendFrameFn fn = Bind(gExtendFrame, "DwmExtendFrameIntoClientArea");
  return fn ? fn(hwnd, pMarInset) : E_NOTIMPL;
}

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled) {
  CompositionEnabledFn fn = Bind(gCompositionEnabled, "DwmIsCompositionEnabled");
  return fn ? fn(pfEnabled) : E_NOTIMPL;
}

bool IsCompositionActive() {
  OSVERSIONINFO info;
  if (!GetVersionEx(&info) || info.dwMajorVersion < 6) return false;
  BOOL enabled = 0;
  // E_NOTIMPL from a missing library or entry point ends here too, so it counts as composition
  // off.
  if (DwmIsCompositionEnabled(&enabled) != S_OK) return false;
  return enabled != 0;
}

}  // namespace AdvDWM
