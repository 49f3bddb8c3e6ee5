#pragma once
// Mouse cursors: the standard shapes and cursors read from ".cur" files.
#include <stdexcept>
#include <string>

#include "platform/WinTypes.h"

constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
constexpr int IDC_SIZE = 32640;
constexpr int IDC_ICON = 32641;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
constexpr int IDC_APPSTARTING = 32650;
constexpr int IDC_HELP = 32651;

// A standard cursor by its IDC_ number (the instance is ignored); nullptr for
// an unknown number. Standard cursors are shared and never destroyed.
HCURSOR LoadCursor(HINSTANCE instance, int id);
// A cursor from a ".cur" file; nullptr when the file is missing or not a
// valid cursor file (platform::LoadCursorFile tells why).
HCURSOR LoadCursorFromFile(const std::u16string& path);
bool DestroyCursor(HCURSOR cursor);
// Makes `cursor` the shape shown over the window under the mouse (or the
// capturing window); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

namespace platform {

// A cursor file that cannot be read: the message says why.
class CursorFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads a cursor file (icon directory of type 2 with DIB or PNG images; the
// largest image up to 64 pixels is used). Every count, offset and size is
// checked against the file before use. Throws CursorFileError.
HCURSOR LoadCursorFile(const std::u16string& path);
HCURSOR CursorFromBytes(const std::string& bytes);

// The hot spot and the size of a cursor ((0, 0) for nullptr).
POINT CursorHotspot(HCURSOR cursor);
SIZE CursorSize(HCURSOR cursor);
// The IDC_ number of a standard cursor, 0 for a cursor read from a file.
int StandardCursorId(HCURSOR cursor);
// The colour of a pixel of the cursor image as 0xAARRGGBB (0 outside).
std::uint32_t CursorPixel(HCURSOR cursor, int x, int y);

// One cursor over every window of the program until it is removed with
// nullptr (the class library's application-wide screen cursor).
void SetApplicationCursor(HCURSOR cursor);
HCURSOR ApplicationCursor();

}  // namespace platform
