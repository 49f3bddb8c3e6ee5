#pragma once
// The one platform profile the program sees everywhere: version 6.1 of the
// system, desktop composition off, visual styles not available (the theme
// library does not load), the taskbar not in auto-hide mode.
#include "platform/WinTypes.h"

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFO {
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
};
// Major version in the low byte, minor in the next, build in the high word.
DWORD GetVersion();
bool GetVersionEx(OSVERSIONINFO* info);

// The runtime's view of the same numbers.
constexpr int Win32Platform = VER_PLATFORM_WIN32_NT;
constexpr int Win32MajorVersion = 6;
constexpr int Win32MinorVersion = 1;
constexpr int Win32BuildNumber = 7601;

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
// Answers S_OK with false: composition is off.
HRESULT DwmIsCompositionEnabled(BOOL* enabled);
// The frame margins DwmExtendFrameIntoClientArea takes.
struct MARGINS {
  int cxLeftWidth = 0;
  int cxRightWidth = 0;
  int cyTopHeight = 0;
  int cyBottomHeight = 0;
};

// The visual-style entry points, answering "no theme" as the profile has
// none: OpenThemeData gives no handle, GetThemeSysFont fails (E_FAIL) and
// leaves the font alone, CloseThemeData of no handle succeeds.
struct HTHEME__;
using HTHEME = HTHEME__*;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr int TMT_CAPTIONFONT = 801;
struct LOGFONTW;
HTHEME OpenThemeData(HWND hwnd, const char16_t* classList);
HRESULT GetThemeSysFont(HTHEME theme, int fontId, LOGFONTW* font);
HRESULT CloseThemeData(HTHEME theme);
// Whether visual styles are in use (the style services' flag): never here.
bool ThemesEnabled();

namespace platform {
// The theme library is missing: nothing can be themed.
bool ThemeLibraryAvailable();
bool IsThemeActive();
bool IsAppThemed();
// The common-controls version, packed as major << 16 | minor.
DWORD CommonControlsVersion();
}  // namespace platform

// Taskbar state (ABM_GETSTATE): always 0, neither auto-hide nor on top.
constexpr UINT ABM_GETSTATE = 4;
constexpr UINT ABS_AUTOHIDE = 1;
constexpr UINT ABS_ALWAYSONTOP = 2;
// The app-bar record the state query is given; only cbSize is read here.
struct APPBARDATA {
  DWORD cbSize = 0;
  HWND hWnd = nullptr;
  UINT uCallbackMessage = 0;
  UINT uEdge = 0;
  RECT rc{};
  LPARAM lParam = 0;
};
UINT_PTR SHAppBarMessage(UINT message, void* data);
