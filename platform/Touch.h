#pragma once
// Touch input of windows: a window registered for touch receives WM_TOUCH
// with the number of touch points in the low word of wParam and a handle to
// their records in lParam; it reads them with GetTouchInputInfo and closes
// the handle. The host's touch events (Qt's) arrive this way; tests hand
// records in with SendTouchInput. Mouse messages the host made from a touch
// or a pen say so in their extra information.
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

// Where a mouse message came from: the extra information of the last mouse
// message the window system made. A message made from a touch or a pen press
// carries MI_WP_SIGNATURE in the bits of SIGNATURE_MASK, and a touch also has
// MI_TOUCH_FLAG; a real mouse leaves it 0.
constexpr LPARAM MI_WP_SIGNATURE = 0xFF515700;
constexpr LPARAM SIGNATURE_MASK = 0xFFFFFF00;
constexpr LPARAM MI_TOUCH_FLAG = 0x80;
LPARAM GetMessageExtraInfo();
// Sets it, returning the value before.
LPARAM SetMessageExtraInfo(LPARAM Value);
inline bool IsTouchOrPenMessage(LPARAM ExtraInfo) { return (ExtraInfo & SIGNATURE_MASK) == MI_WP_SIGNATURE; }

namespace platform {

struct HTOUCHINPUT__;
using HTOUCHINPUT = HTOUCHINPUT__*;

constexpr DWORD TOUCHEVENTF_MOVE = 0x0001;
constexpr DWORD TOUCHEVENTF_DOWN = 0x0002;
constexpr DWORD TOUCHEVENTF_UP = 0x0004;
constexpr DWORD TOUCHEVENTF_PRIMARY = 0x0010;
constexpr DWORD TOUCHINPUTMASKF_CONTACTAREA = 0x0004;

// One touch point, in the 40-byte layout of the window system's record:
// screen coordinates and contact size in hundredths of a pixel.
struct TOUCHINPUT {
  LONG x = 0;
  LONG y = 0;
  std::uint32_t hSource = 0;
  DWORD dwID = 0;
  DWORD dwFlags = 0;
  DWORD dwMask = 0;
  DWORD dwTime = 0;
  std::uint32_t dwExtraInfo = 0;
  DWORD cxContact = 0;
  DWORD cyContact = 0;
};
static_assert(sizeof(TOUCHINPUT) == 40);

bool RegisterTouchWindow(HWND hwnd, DWORD flags);
bool UnregisterTouchWindow(HWND hwnd);
bool IsTouchWindow(HWND hwnd);
// Copies up to count records of the handle; false for an unknown or closed
// handle, a count above the records held, or a record size other than 40.
bool GetTouchInputInfo(HTOUCHINPUT input, UINT count, TOUCHINPUT* inputs, int cbSize);
bool CloseTouchInputHandle(HTOUCHINPUT input);
// Physical and logical points are the same here (96 dots per inch, no scaling).
bool PhysicalToLogicalPoint(HWND hwnd, POINT* point);

// Sends WM_TOUCH with these records to a window registered for touch; the
// handle is closed afterwards if the window did not close it. Returns the
// message result; nothing is sent (and 0 returned) to other windows or for
// an empty list.
LRESULT SendTouchInput(HWND hwnd, const std::vector<TOUCHINPUT>& inputs);

}  // namespace platform
