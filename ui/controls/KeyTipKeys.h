#pragma once
// The character a key stands for while key tips show: digits and letters as
// they are, the numeric pad's digits as digits; modifiers play no part, and
// any other key stands for nothing (0).
#include "classlib/Types.h"
#include "platform/Messages.h"

inline Char KeyTipCharOf(WORD Key) {
  if (Key >= '0' && Key <= '9') return static_cast<Char>(Key);
  if (Key >= 'A' && Key <= 'Z') return static_cast<Char>(Key);
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9) return static_cast<Char>('0' + (Key - VK_NUMPAD0));
  return 0;
}
