#pragma once
// The basic types of the platform stand-in: integer aliases, handles and the
// point, size and rectangle records shared by windows and drawing.
//
// A rectangle answers to both spellings of its fields (r.left and r.Left are
// the same storage) so that code written against the platform calls and code
// written against the class library's TRect use one type.
#include <algorithm>
#include <cstdint>

using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using SHORT = std::int16_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;

// Handles are opaque pointers to distinct record types, so that a window
// handle cannot be passed where a device context is expected.
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HRGN__;
using HRGN = HRGN__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HICON = HCURSOR;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HHOOK__;
using HHOOK = HHOOK__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;

struct POINT {
  union { LONG x; LONG X; };
  union { LONG y; LONG Y; };
};
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

struct SIZE {
  LONG cx;
  LONG cy;
};
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }

struct RECT {
  union { LONG left; LONG Left; };
  union { LONG top; LONG Top; };
  union { LONG right; LONG Right; };
  union { LONG bottom; LONG Bottom; };
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  POINT TopLeft() const { return POINT{{left}, {top}}; }
  POINT BottomRight() const { return POINT{{right}, {bottom}}; }
};
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The class library's names for the same records.
using TPoint = POINT;
using TRect = RECT;
using TSize = SIZE;

inline TPoint Point(LONG x, LONG y) { return TPoint{{x}, {y}}; }
inline TRect Rect(LONG l, LONG t, LONG r, LONG b) { return TRect{{l}, {t}, {r}, {b}}; }
inline TRect Bounds(LONG l, LONG t, LONG w, LONG h) { return Rect(l, t, l + w, t + h); }

// Rectangle routines with the platform's rules: the right and bottom edges
// lie outside, an empty rectangle has no area.
inline bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool PtInRect(const RECT& r, const POINT& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline void SetRect(RECT& r, LONG l, LONG t, LONG rr, LONG b) { r = Rect(l, t, rr, b); }
inline void SetRectEmpty(RECT& r) { r = Rect(0, 0, 0, 0); }
inline void OffsetRect(RECT& r, LONG dx, LONG dy) { r = Rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy); }
inline void InflateRect(RECT& r, LONG dx, LONG dy) { r = Rect(r.left - dx, r.top - dy, r.right + dx, r.bottom + dy); }
inline bool EqualRect(const RECT& a, const RECT& b) { return a == b; }
// Both return false and leave an empty rectangle when there is nothing.
inline bool IntersectRect(RECT& dst, const RECT& a, const RECT& b) {
  RECT r = Rect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  if (IsRectEmpty(r)) {
    SetRectEmpty(dst);
    return false;
  }
  dst = r;
  return true;
}
inline bool UnionRect(RECT& dst, const RECT& a, const RECT& b) {
  if (IsRectEmpty(a)) dst = b;
  else if (IsRectEmpty(b)) dst = a;
  else dst = Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
  if (IsRectEmpty(dst)) {
    SetRectEmpty(dst);
    return false;
  }
  return true;
}

// Packing of two 16-bit halves into message parameters.
inline WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(LONG lo, LONG hi) {
  return static_cast<LPARAM>(static_cast<std::int32_t>((static_cast<std::uint32_t>(hi) << 16) |
                                                       (static_cast<std::uint32_t>(lo) & 0xFFFF)));
}
inline WPARAM MAKEWPARAM(LONG lo, LONG hi) {
  return static_cast<WPARAM>((static_cast<std::uint32_t>(hi) << 16) | (static_cast<std::uint32_t>(lo) & 0xFFFF));
}
inline LONG MAKELONG(LONG lo, LONG hi) { return static_cast<LONG>(MAKELPARAM(lo, hi)); }
// number * numerator / denominator with a 64-bit product, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit.
inline int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long p = static_cast<long long>(number) * numerator;
  long long d = denominator;
  bool negative = (p < 0) != (d < 0);
  unsigned long long ap = p < 0 ? static_cast<unsigned long long>(-p) : static_cast<unsigned long long>(p);
  unsigned long long ad = d < 0 ? static_cast<unsigned long long>(-d) : static_cast<unsigned long long>(d);
  unsigned long long q = (ap + ad / 2) / ad;
  if (q > 0x7FFFFFFFull) return -1;
  return negative ? -static_cast<int>(q) : static_cast<int>(q);
}
// Signed coordinates out of a mouse message's lParam.
inline int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp))); }
inline int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp))); }
