// The fixed platform profile.
#include "platform/Profile.h"

DWORD GetVersion() {
  // For 6.1 build 7601 this gives 0x1DB10106: 06 is the major version, 01 the minor and 0x1DB1 the
  // build.
  return static_cast<DWORD>(Win32MajorVersion) | (static_cast<DWORD>(Win32MinorVersion) << 8) |
         (static_cast<DWORD>(Win32BuildNumber) << 16);
}

bool GetVersionEx(OSVERSIONINFO* info) {
  if (!info) return false;
  info->dwMajorVersion = Win32MajorVersion;
  info->dwMinorVersion = Win32MinorVersion;
  info->dwBuildNumber = Win32BuildNumber;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  return true;
}

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
  if (enabled) *enabled = 0;
  return S_OK;
}

namespace platform {
bool ThemeLibraryAvailable() { return false; }
bool IsThemeActive() { return false; }
bool IsAppThemed() { return false; }
// Version 6.0, that is 0x00060000.
DWORD CommonControlsVersion() { return 6u << 16; }
}  // namespace platform

UINT_PTR SHAppBarMessage(UINT, void*) { return 0; }

HTHEME OpenThemeData(HWND, const char16_t*) { return nullptr; }
// The font is not touched on either path, so callers must have one of their own ready. The null
// handle OpenThemeData gives leads to E_HANDLE.
HRESULT GetThemeSysFont(HTHEME theme, int, LOGFONTW*) { return theme ? E_FAIL : E_HANDLE; }
HRESULT CloseThemeData(HTHEME theme) { return theme ? E_HANDLE : S_OK; }
bool ThemesEnabled() { return false; }
