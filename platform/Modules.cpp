// The run-time libraries of the fixed profile.
#include "platform/Modules.h"

#include <cstdint>
#include <vector>

#include "platform/Profile.h"

namespace {

// One row of the library table. Its position serves as its handle, so rows are retired by clearing
// live and not erased; erasing one would shift the rows after it and make their handles name other
// libraries.
struct Module {
  std::u16string key;  // upper case
  platform::ModuleExports exports;
  int loads = 0;
  bool resident = false;  // loaded from the start
  bool live = true;
};

// Upper-cases ASCII letters and adds the suffix when it is missing, so "dwmapi", "DwmApi" and
// "dwmapi.dll" all become "DWMAPI.DLL". Folders in a name are not stripped.
std::u16string Key(const std::u16string& name) {
  std::u16string k = name;
  for (char16_t& c : k)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  if (k.size() < 4 || k.compare(k.size() - 4, 4, u".DLL") != 0) k += u".DLL";
  return k;
}

// Answers of the window manager when composition is off. Each entry point
// has exactly the type its callers bind it with: a call through a pointer
// of another function type is undefined.
constexpr HRESULT kCompositionDisabled = static_cast<HRESULT>(0x80263001u);
HRESULT ExtendFrame(HWND, const MARGINS*) { return kCompositionDisabled; }
// Zero tells the caller that the message was not handled here and is still its own to process.
BOOL DefWindowProcDwm(HWND, UINT, WPARAM, LPARAM, LRESULT* result) {
  if (result) *result = 0;
  return 0;
}
HRESULT CompositionEnabled(BOOL* enabled) { return DwmIsCompositionEnabled(enabled); }
int LocaleInfoEx(const char16_t*, DWORD, char16_t*, int) { return 0; }

// Never destroyed: modules unload their libraries at shutdown, in any order.
std::vector<Module>& Modules() {
  static auto* modules = new std::vector<Module>;
  return *modules;
}

// Rebuilds the table from nothing, so load counts and registered libraries are lost and an old
// handle may name a different row afterwards. The kernel starts with one load and resident set,
// the window manager with no loads.
void Defaults() {
  auto& m = Modules();
  m.clear();
  m.push_back(Module{Key(u"kernel32"), {{"GetLocaleInfoEx", reinterpret_cast<FARPROC>(&LocaleInfoEx)}}, 1, true});
  m.push_back(Module{Key(u"dwmapi"),
                     {{"DwmIsCompositionEnabled", reinterpret_cast<FARPROC>(&CompositionEnabled)},
                      {"DwmExtendFrameIntoClientArea", reinterpret_cast<FARPROC>(&ExtendFrame)},
                      {"DwmDefWindowProc", reinterpret_cast<FARPROC>(&DefWindowProcDwm)}},
                     0,
                     false});
}

// Fills the table on first use; the lookups come through here, so none of them sees it empty.
std::vector<Module>& Table() {
  static bool ready = false;
  if (!ready) {
    Defaults();
    ready = true;
  }
  return Modules();
}

// Handles are positions in the table, never dereferenced.
HMODULE HandleOf(size_t index) { return reinterpret_cast<HMODULE>(std::uintptr_t(0x10000 + index)); }
// Subtracting 0x10000 gives the row: 0x10001 is row 1. The lower bound is tested first because the
// subtraction is unsigned and would wrap for null. The pointer holds only until the table next
// grows.
Module* Find(HMODULE h) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  auto& t = Table();
  if (v < 0x10000 || v - 0x10000 >= t.size()) return nullptr;
  Module* m = &t[v - 0x10000];
  return m->live ? m : nullptr;
}
Module* FindByName(const std::u16string& name, size_t* index = nullptr) {
  auto k = Key(name);
  auto& t = Table();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].live && t[i].key == k) {
      if (index) *index = i;
      return &t[i];
    }
  return nullptr;
}

}  // namespace

HMODULE LoadLibrary(const std::u16string& name) {
  size_t i = 0;
  Module* m = FindByName(name, &i);
  if (!m) return nullptr;
  ++m->loads;
  return HandleOf(i);
}

BOOL FreeLibrary(HMODULE module) {
  Module* m = Find(module);
  if (!m || m->loads == 0) return 0;
  // A resident library keeps its last load: at a count of 1 the call succeeds without changing
  // anything, while another library drops to 0.
  if (m->loads > 1 || !m->resident) --m->loads;
  return 1;
}

HMODULE GetModuleHandle(const std::u16string& name) {
  size_t i = 0;
  Module* m = FindByName(name, &i);
  return m && m->loads > 0 ? HandleOf(i) : nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  Module* m = Find(module);
  if (!m || !name) return nullptr;
  // Entry point names, unlike library names, must match in case.
  auto it = m->exports.find(name);
  return it == m->exports.end() ? nullptr : it->second;
}

namespace platform {

void RegisterModule(const std::u16string& name, ModuleExports exports) {
  if (Module* m = FindByName(name)) {
    // The row stays in place, so handles and load counts outlive the change of entry points.
    m->exports = std::move(exports);
    return;
  }
  Table().push_back(Module{Key(name), std::move(exports), 0, false});
}

void UnregisterModule(const std::u16string& name) {
  // A later registration of the same name gets a new row, and the old handles stay dead.
  if (Module* m = FindByName(name)) m->live = false;
}

int ModuleLoadCount(const std::u16string& name) {
  Module* m = FindByName(name);
  return m ? m->loads : 0;
}

void ResetModules() { Defaults(); }

}  // namespace platform
