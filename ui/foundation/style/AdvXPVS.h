#pragma once
// The visual-style binding: the theme library is loaded at module start
// under a lock, its classic entry points bound by name and the text-with-
// glow function on first use. Where the library, or any of its classic
// entry points, is missing, nothing is bound and every caller paints the
// older look; start-up goes on either way.
#include <cstdint>

#include "platform/Modules.h"
#include "platform/Profile.h"
#include "platform/WinTypes.h"

struct HTHEME__;
using HTHEME = HTHEME__*;

// Options of DrawThemeTextEx.
struct DTTOPTS {
  DWORD dwSize = sizeof(DTTOPTS);
  DWORD dwFlags = 0;
  COLORREF crText = 0;
  COLORREF crBorder = 0;
  COLORREF crShadow = 0;
  int iTextShadowType = 0;
  POINT ptShadowOffset{};
  int iBorderSize = 0;
  int iFontPropId = 0;
  int iColorPropId = 0;
  int iStateId = 0;
  BOOL fApplyOverlay = 0;
  int iGlowSize = 0;
  void* pfnDrawTextCallback = nullptr;
  LPARAM lParam = 0;
};
enum : DWORD { DTT_TEXTCOLOR = 0x1, DTT_GLOWSIZE = 0x800, DTT_COMPOSITED = 0x2000 };

namespace AdvXPVS {

constexpr int ThemeEntryPointCount = 45;
// The classic entry points in binding order.
extern const char* const ThemeEntryPointNames[ThemeEntryPointCount];

// Run at module start and shutdown; safe to call again.
void BindThemeLibrary();
void FreeThemeLibrary();

HMODULE ThemeLibrary();
bool ThemeLibraryLoaded();
int ThemeLibraryLoadCount();
// A bound classic entry point by name, nullptr when nothing is bound.
FARPROC ThemeEntryPoint(const char* Name);

// E_NOTIMPL (nothing drawn) when the library or the function is missing.
HRESULT DrawThemeTextEx(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const char16_t* pszText, int iCharCount,
                        DWORD dwFlags, RECT* pRect, const DTTOPTS* pOptions);

}  // namespace AdvXPVS
