#pragma once
// The desktop-composition binding: the window manager's library is loaded
// on first use and each entry point looked up once; a missing library or
// entry point gives a fixed "not available" answer instead.
#include "platform/Profile.h"
#include "platform/WinTypes.h"

namespace AdvDWM {

// False (not handled) when unavailable.
BOOL DwmDefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
// E_NOTIMPL when unavailable.
HRESULT DwmExtendFrameIntoClientArea(HWND hwnd, const MARGINS* pMarInset);
// E_NOTIMPL when unavailable; the flag is then left as it was.
HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled);
// True only on version 6 systems and later with composition on.
bool IsCompositionActive();

// Loads the library when it is not loaded yet (a failed load is tried again
// on the next call); unloads it at module shutdown.
void LoadDwmLibrary();
void FreeDwmLibrary();
bool DwmLibraryLoaded();

}  // namespace AdvDWM
