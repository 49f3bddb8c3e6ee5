#pragma once
// Icons, image lists of the platform and text drawing with margins.
//
// An icon (HICON) holds a picture with transparency. Handles are distinct
// from cursor handles (both share the HICON / HCURSOR type, as on the
// original platform); DestroyIcon frees only icons made here.
#include <cstdint>
#include <vector>

#include "platform/Gdi.h"
#include "platform/WinTypes.h"

// An icon from 32-bit pixels (0xAARRGGBB, row by row, `width` x `height`).
HICON CreateIconFromPixels(int width, int height, const std::uint32_t* argb);
HICON CopyIcon(HICON icon);
bool DestroyIcon(HICON icon);
// The icon's own size ({0, 0} for a handle that is not an icon).
SIZE GetIconSize(HICON icon);
// The pixel (0xAARRGGBB) of an icon at its own size; 0 outside.
std::uint32_t IconPixel(HICON icon, int x, int y);

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
// WM_GETICON wParam: which icon of the window.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
constexpr WPARAM ICON_SMALL2 = 2;
constexpr UINT DI_COMPAT = 0x0004;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
// Draws `icon` at (x, y), scaled to cx x cy (0: the icon's own size, or the
// system icon size with DI_DEFAULTSIZE). DI_NORMAL draws the picture where
// it is opaque and leaves the rest; DI_IMAGE copies the picture (its
// transparent pixels black); DI_MASK draws the mask (white where
// transparent). `step` and `flickerFreeBrush` are accepted and ignored.
bool DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFreeBrush, UINT flags);
bool DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- Image lists ----------------------------------------------------------------
struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
// A list of icons of one size; the list owns copies of the icons it holds.
HIMAGELIST ImageList_Create(int cx, int cy);
bool ImageList_Destroy(HIMAGELIST list);
// Adds a copy of the icon, scaled to the list's size; -1 on failure.
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
int ImageList_GetImageCount(HIMAGELIST list);
bool ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// A new icon of image `index` (the caller destroys it); nullptr when out of range.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
// ILD_TRANSPARENT draws the opaque pixels only; ILD_NORMAL fills the
// transparent ones with white first (the list's background).
bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// ---- Text -------------------------------------------------------------------------
struct DRAWTEXTPARAMS {
  UINT cbSize = sizeof(DRAWTEXTPARAMS);
  // All three in average character widths of the selected font.
  int iTabLength = 0;  // tab stops (0: every 8)
  int iLeftMargin = 0;
  int iRightMargin = 0;
  UINT uiLengthDrawn = 0;  // out: characters handled
};
// DrawText with margins and a tab length; the answer is the text height as
// DrawText's. With DT_CALCRECT the rectangle comes back including the margins.
int DrawTextExW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
inline int DrawTextEx(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  return DrawTextExW(dc, text, count, rect, format, params);
}
