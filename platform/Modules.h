#pragma once
// Libraries bound at run time. The fixed profile offers the kernel (always
// loaded, with the locale function of version 6 systems) and the desktop
// window manager (composition off); the visual-style library is missing.
// Names compare without regard to ASCII case. Tests may make libraries
// appear, change their entry points or vanish, to play other systems.
#include <map>
#include <string>

#include "platform/WinTypes.h"

using FARPROC = void (*)();

// Null when the library is not available; every successful load counts.
HMODULE LoadLibrary(const std::u16string& name);
BOOL FreeLibrary(HMODULE module);
// A library that is loaded already (the kernel always is), else null.
HMODULE GetModuleHandle(const std::u16string& name);
// Null for a missing module or entry point.
FARPROC GetProcAddress(HMODULE module, const char* name);

namespace platform {
using ModuleExports = std::map<std::string, FARPROC>;
// Makes a library loadable with these entry points (replacing any before).
void RegisterModule(const std::u16string& name, ModuleExports exports);
// The library can no longer be loaded; handles to it find nothing.
void UnregisterModule(const std::u16string& name);
// Loads not yet freed.
int ModuleLoadCount(const std::u16string& name);
// Back to the profile's own libraries.
void ResetModules();
}  // namespace platform
