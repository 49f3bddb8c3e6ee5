// The key-tip character table: which keys type which key-tip character.
#include <gtest/gtest.h>

#include "platform/Messages.h"
#include "ui/controls/KeyTipKeys.h"

namespace {

// Checks two functions on virtual key codes: KeyTipCharOf, which gives a character or 0 for none,
// and IsKeyTipModifierKey. The first is run over a table whose rows sit at both ends of the letter
// and digit ranges and just outside them, the second over two lists of keys.
struct KeyCase {
  WORD Key;
  Char Expected;
  const char* What;
};

// Letter and digit keys have the codes of their characters, numpad keys do not: VK_NUMPAD1 is
// 0x61, the code of 'a', and VK_F1 is 0x70, that of 'p'. Passing the code through would be wrong
// for both.
TEST(KeyTipKeysTest, LettersDigitsAndNumpadDigitsGiveTheirCharacterEverythingElseNone) {
  const KeyCase cases[] = {
      {'A', u'A', "first letter"},
      {'P', u'P', "letter P"},
      {'Z', u'Z', "last letter"},
      {'0', u'0', "digit 0"},
      {'9', u'9', "digit 9"},
      {VK_NUMPAD0, u'0', "numpad 0"},
      {VK_NUMPAD1, u'1', "numpad 1 is a digit, not the letter of its code"},
      {VK_NUMPAD9, u'9', "numpad 9"},
      {VK_F1, 0, "F1 shares its code with 'p' but is no character"},
      {VK_F12, 0, "F12"},
      {VK_SHIFT, 0, "Shift"},
      {VK_CONTROL, 0, "Ctrl"},
      {VK_MENU, 0, "Alt"},
      {VK_LSHIFT, 0, "left Shift"},
      {VK_ESCAPE, 0, "Escape"},
      {VK_SPACE, 0, "space"},
      {VK_RETURN, 0, "Enter"},
      {VK_MULTIPLY, 0, "numpad *"},
      {VK_DECIMAL, 0, "numpad ."},
      {'@', 0, "just below 'A'"},
      {'[', 0, "just above 'Z'"},
      {'/', 0, "just below '0'"},
      {':', 0, "just above '9'"},
      {0, 0, "no key"},
      {0xFFFF, 0, "out of range"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyTipCharOf(c.Key), c.Expected) << c.What;
  }
}

TEST(KeyTipKeysTest, ModifierKeysAreRecognisedSoKeyTipModeCanIgnoreThem) {
  for (WORD k : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN, VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                 VK_LMENU, VK_RMENU})
    EXPECT_TRUE(IsKeyTipModifierKey(k)) << k;
  // Caps Lock counts as an ordinary key here, unlike Shift.
  for (WORD k : {WORD('A'), WORD('1'), WORD(VK_NUMPAD1), WORD(VK_F1), WORD(VK_ESCAPE), WORD(VK_CAPITAL),
                 WORD(VK_TAB)})
    EXPECT_FALSE(IsKeyTipModifierKey(k)) << k;
}

}  // namespace
