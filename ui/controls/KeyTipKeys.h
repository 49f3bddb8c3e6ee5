#pragma once
// The one mapping from a pressed key to the character a key tip is matched
// against. Key tips name their keys with letters and digits; the handlers get
// virtual-key codes, which are not characters (F1 is 0x70, the code of 'p';
// numpad 1 is 0x61, the code of 'a'). Every key-tip handler goes through here.
#include "classlib/Types.h"
#include "platform/WinTypes.h"

// 'A'..'Z' for the letter keys, '0'..'9' for the digit keys of the main block
// and of the number pad; 0 for every other key (no key tip matches it).
Char KeyTipCharOf(WORD Key);

// Shift, Ctrl, Alt and the Windows keys, on either side: key-tip mode lets
// them pass without a character and without ending.
bool IsKeyTipModifierKey(WORD Key);
