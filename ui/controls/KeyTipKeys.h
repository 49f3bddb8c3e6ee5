#pragma once
// The character a key press types into a key tip: digits and letters from
// the main keys, digits from the number pad; modifier keys and every other
// key type nothing (0), so Shift or Ctrl alone never cancel the tips.
#include "classlib/Types.h"
#include "platform/Messages.h"

inline Char KeyTipCharOf(WORD Key) {
  if (Key >= '0' && Key <= '9') return Char(Key);
  if (Key >= 'A' && Key <= 'Z') return Char(Key);
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return Char(u'0' + (Key - VK_NUMPAD0));
  return 0;
}
