/*
 * Classifies virtual-key codes in two independent tests that keep no state between calls.
 */
#include "ui/controls/KeyTipKeys.h"

#include "platform/Messages.h"

Char KeyTipCharOf(WORD Key) {
  if (Key >= '0' && Key <= '9') return static_cast<Char>(Key);
  if (Key >= 'A' && Key <= 'Z') return static_cast<Char>(Key);
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return static_cast<Char>(u'0' + (Key - VK_NUMPAD0));
  return 0;
}

bool IsKeyTipModifierKey(WORD Key) {
  switch (Key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      // VK_LSHIFT to VK_RMENU run without gaps through the sided Shift, Ctrl and Alt.
      return Key >= VK_LSHIFT && Key <= VK_RMENU;
  }
}
