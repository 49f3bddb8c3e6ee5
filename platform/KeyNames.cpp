// Scan codes and key names of the English (US) layout.
#include "platform/KeyNames.h"

#include <string>

#include "platform/Messages.h"

namespace {

// Translates between virtual keys, scan codes, characters and readable key names by linear search
// of fixed tables for the US layout. Both public functions read the main table, which has one row
// per scan code, so a search by scan code finds at most one row. A second table serves only the
// lookup from virtual key to scan code, for keys that have no row of their own. Nothing is
// modified after initialisation, and a failed lookup gives 0.
struct KeyEntry {
  UINT vk;
  UINT scan;
  // Null for keys that exist only with the extended bit, such as the Windows keys, so it must be
  // tested before use.
  const char16_t* name;          // name of the plain key
  const char16_t* extendedName;  // name with the extended bit (nullptr: the same)
};

// The keys of the layout, one per scan code where the virtual keys share it
// (the navigation keys live on the number pad's scan codes, told apart by
// the extended bit).
const KeyEntry kKeys[] = {
    {VK_ESCAPE, 0x01, u"Esc", nullptr},
    {'1', 0x02, u"1", nullptr}, {'2', 0x03, u"2", nullptr}, {'3', 0x04, u"3", nullptr}, {'4', 0x05, u"4", nullptr},
    {'5', 0x06, u"5", nullptr}, {'6', 0x07, u"6", nullptr}, {'7', 0x08, u"7", nullptr}, {'8', 0x09, u"8", nullptr},
    {'9', 0x0A, u"9", nullptr}, {'0', 0x0B, u"0", nullptr},
    {0xBD, 0x0C, u"-", nullptr}, {0xBB, 0x0D, u"=", nullptr},
    {VK_BACK, 0x0E, u"Backspace", nullptr}, {VK_TAB, 0x0F, u"Tab", nullptr},
    {'Q', 0x10, u"Q", nullptr}, {'W', 0x11, u"W", nullptr}, {'E', 0x12, u"E", nullptr}, {'R', 0x13, u"R", nullptr},
    {'T', 0x14, u"T", nullptr}, {'Y', 0x15, u"Y", nullptr}, {'U', 0x16, u"U", nullptr}, {'I', 0x17, u"I", nullptr},
    {'O', 0x18, u"O", nullptr}, {'P', 0x19, u"P", nullptr}, {0xDB, 0x1A, u"[", nullptr}, {0xDD, 0x1B, u"]", nullptr},
    {VK_RETURN, 0x1C, u"Enter", u"Num Enter"},
    {VK_CONTROL, 0x1D, u"Ctrl", u"Right Ctrl"},
    {'A', 0x1E, u"A", nullptr}, {'S', 0x1F, u"S", nullptr}, {'D', 0x20, u"D", nullptr}, {'F', 0x21, u"F", nullptr},
    {'G', 0x22, u"G", nullptr}, {'H', 0x23, u"H", nullptr}, {'J', 0x24, u"J", nullptr}, {'K', 0x25, u"K", nullptr},
    {'L', 0x26, u"L", nullptr}, {0xBA, 0x27, u";", nullptr}, {0xDE, 0x28, u"'", nullptr}, {0xC0, 0x29, u"`", nullptr},
    {VK_SHIFT, 0x2A, u"Shift", nullptr}, {0xDC, 0x2B, u"\\", nullptr},
    {'Z', 0x2C, u"Z", nullptr}, {'X', 0x2D, u"X", nullptr}, {'C', 0x2E, u"C", nullptr}, {'V', 0x2F, u"V", nullptr},
    {'B', 0x30, u"B", nullptr}, {'N', 0x31, u"N", nullptr}, {'M', 0x32, u"M", nullptr}, {0xBC, 0x33, u",", nullptr},
    {0xBE, 0x34, u".", nullptr}, {0xBF, 0x35, u"/", u"Num /"},
    {VK_RSHIFT, 0x36, u"Right Shift", nullptr},
    {VK_MULTIPLY, 0x37, u"Num *", u"Prnt Scrn"},
    {VK_MENU, 0x38, u"Alt", u"Right Alt"},
    {VK_SPACE, 0x39, u"Space", nullptr}, {VK_CAPITAL, 0x3A, u"Caps Lock", nullptr},
    {VK_F1, 0x3B, u"F1", nullptr}, {VK_F2, 0x3C, u"F2", nullptr}, {VK_F3, 0x3D, u"F3", nullptr},
    {VK_F4, 0x3E, u"F4", nullptr}, {VK_F5, 0x3F, u"F5", nullptr}, {VK_F6, 0x40, u"F6", nullptr},
    {VK_F7, 0x41, u"F7", nullptr}, {VK_F8, 0x42, u"F8", nullptr}, {VK_F9, 0x43, u"F9", nullptr},
    {VK_F10, 0x44, u"F10", nullptr},
    {VK_PAUSE, 0x45, u"Pause", u"Num Lock"},
    {VK_SCROLL, 0x46, u"Scroll Lock", u"Break"},
    {VK_HOME, 0x47, u"Num 7", u"Home"}, {VK_UP, 0x48, u"Num 8", u"Up"}, {VK_PRIOR, 0x49, u"Num 9", u"Page Up"},
    {VK_SUBTRACT, 0x4A, u"Num -", nullptr},
    {VK_LEFT, 0x4B, u"Num 4", u"Left"}, {VK_CLEAR, 0x4C, u"Num 5", nullptr}, {VK_RIGHT, 0x4D, u"Num 6", u"Right"},
    {VK_ADD, 0x4E, u"Num +", nullptr},
    {VK_END, 0x4F, u"Num 1", u"End"}, {VK_DOWN, 0x50, u"Num 2", u"Down"}, {VK_NEXT, 0x51, u"Num 3", u"Page Down"},
    {VK_INSERT, 0x52, u"Num 0", u"Insert"}, {VK_DELETE, 0x53, u"Num Del", u"Delete"},
    {VK_F11, 0x57, u"F11", nullptr}, {VK_F12, 0x58, u"F12", nullptr},
    {VK_LWIN, 0x5B, nullptr, u"Left Windows"}, {VK_RWIN, 0x5C, nullptr, u"Right Windows"},
    {VK_APPS, 0x5D, nullptr, u"Application"},
};

// Virtual keys that share a scan code with a key above.
struct Alias {
  UINT vk, scan;
};
// Since the reverse lookup never reads these rows, a round trip can change the key: VK_NUMPAD7
// gives 0x47, and 0x47 gives VK_HOME.
const Alias kAliases[] = {
    {VK_LSHIFT, 0x2A}, {VK_LCONTROL, 0x1D}, {VK_RCONTROL, 0x1D}, {VK_LMENU, 0x38}, {VK_RMENU, 0x38},
    {VK_NUMPAD7, 0x47}, {VK_NUMPAD8, 0x48}, {VK_NUMPAD9, 0x49}, {VK_NUMPAD4, 0x4B}, {VK_NUMPAD5, 0x4C},
    {VK_NUMPAD6, 0x4D}, {VK_NUMPAD1, 0x4F}, {VK_NUMPAD2, 0x50}, {VK_NUMPAD3, 0x51}, {VK_NUMPAD0, 0x52},
    {VK_DECIMAL, 0x53}, {VK_DIVIDE, 0x35}, {VK_NUMLOCK, 0x45}, {VK_SNAPSHOT, 0x37},
};

}  // namespace

UINT MapVirtualKey(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_VSC:
      for (const KeyEntry& k : kKeys)
        if (k.vk == code) return k.scan;
      for (const Alias& a : kAliases)
        if (a.vk == code) return a.scan;
      return 0;
    // The code is compared whole and carries no extended bit here, so 0x1D gives VK_CONTROL for
    // either Ctrl key.
    case MAPVK_VSC_TO_VK:
      for (const KeyEntry& k : kKeys)
        if (k.scan == code) return k.vk;
      return 0;
    case MAPVK_VK_TO_CHAR:
      // Digit and letter virtual keys equal their character codes, so the code is its own answer;
      // letters come out in upper case.
      if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return code;
      // Punctuation takes its character from a name exactly one unit long: 0xBA gives ';'. The
      // null test has to come before the indexing because the Windows and Application rows have no
      // plain name.
      for (const KeyEntry& k : kKeys)
        if (k.vk == code && k.name && k.name[0] && !k.name[1] && k.vk >= 0xBA) return k.name[0];
      // The name "Space" is longer than one character, so the search above can't supply this one.
      if (code == VK_SPACE) return u' ';
      return 0;
    default:
      return 0;
  }
}

// Returns the number of char16_t units written, without the terminator. An unknown key leaves an
// empty string and returns 0.
int GetKeyNameText(LONG lParam, char16_t* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = u'\0';
  // Bits 16 to 23 hold the scan code and bit 24 the extended flag: 0x01480000 gives scan 0x48 with
  // the flag set, hence "Up", while 0x00480000 gives "Num 8".
  const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
  const bool extended = (static_cast<UINT>(lParam) >> 24) & 1;
  const char16_t* name = nullptr;
  for (const KeyEntry& k : kKeys)
    if (k.scan == scan) {
      // An extended key without a separate name falls back to the plain one, which may itself be
      // null.
      name = extended && k.extendedName ? k.extendedName : k.name;
      break;
    }
  if (!name) return 0;
  std::u16string s(name);
  // One unit is reserved for the terminator, so a longer name is cut: with size 4, "Home" becomes
  // "Hom" and 3 is returned; with size 1 only the terminator fits.
  int n = static_cast<int>(std::min<std::size_t>(s.size(), static_cast<std::size_t>(size - 1)));
  std::copy(s.begin(), s.begin() + n, buffer);
  buffer[n] = u'\0';
  return n;
}
