#pragma once
// Keyboard layout queries of the profile's English (US) layout: scan codes
// of virtual keys and the names of keys.
#include "platform/WinTypes.h"

constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;
// MAPVK_VK_TO_VSC: the scan code of a virtual key; MAPVK_VSC_TO_VK: the
// virtual key of a scan code; MAPVK_VK_TO_CHAR: the unshifted character of
// a key (upper-case letters). 0 when there is none.
UINT MapVirtualKey(UINT code, UINT mapType);
// The name of the key whose scan code is in bits 16-23 of `lParam`, bit 24
// telling an extended key ("Num 7" or "Home", "Enter" or "Num Enter").
// Writes at most `size` - 1 characters and a terminating zero; answers the
// number written (0: unknown key or no room).
int GetKeyNameText(LONG lParam, char16_t* buffer, int size);
