// Icons, image lists of the platform and text drawing with margins.
#include "platform/GdiIcons.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "platform/Metrics.h"
#include "platform/internal/GdiQt.h"

// Keeps icons as 32-bit images with alpha, groups them into fixed-size image lists, and draws
// both, along with text that has margins and tab stops. Handles are plain pointers entered in two
// process-wide registries, and functions taking an icon or list handle look it up there before
// using it. Drawing a list entry goes through the icon drawing code, which either hands the
// picture to a painter or builds it from raster operations on the device context. Text drawing is
// separate: it adjusts the rectangle and string, then leaves layout to DrawTextW.
struct HIMAGELIST__ {
  int cx = 16, cy = 16;
  std::vector<HICON> icons;
};

namespace {

struct IconRecord {
  QImage image;  // ARGB32
};

std::unordered_set<const void*>& LiveIcons() {
  static auto* s = new std::unordered_set<const void*>;  // outlives every exit step
  return *s;
}
// Membership is tested by address before the cast, so an unregistered handle gives null without
// its memory being read.
IconRecord* AsIcon(HICON h) {
  return h && LiveIcons().count(h) ? reinterpret_cast<IconRecord*>(h) : nullptr;
}
HICON Register(IconRecord* r) {
  LiveIcons().insert(r);
  return reinterpret_cast<HICON>(r);
}
HICON IconFromImage(const QImage& img) {
  auto* r = new IconRecord;
  r->image = img.convertToFormat(QImage::Format_ARGB32);
  return Register(r);
}

std::unordered_set<const void*>& LiveLists() {
  static auto* s = new std::unordered_set<const void*>;
  return *s;
}
HIMAGELIST AsList(HIMAGELIST l) { return l && LiveLists().count(l) ? l : nullptr; }

// Draws an image with transparency through the context's own operations, so
// that its clipping and origin hold: the mask (white where transparent)
// ANDed, then the picture (black where transparent) ORed.
void DrawWithMask(HDC dc, int x, int y, const QImage& img, UINT flags) {
  const int w = img.width(), h = img.height();
  QImage mask(w, h, QImage::Format_RGB32), pic(w, h, QImage::Format_RGB32);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      QRgb p = img.pixel(i, j);
      // Raster operations cannot blend, so alpha is cut to on or off: 127 counts as transparent,
      // 128 as opaque.
      bool opaque = qAlpha(p) >= 128;
      mask.setPixel(i, j, opaque ? 0xFF000000u : 0xFFFFFFFFu);
      pic.setPixel(i, j, opaque ? (p | 0xFF000000u) : 0xFF000000u);
    }
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  // The old bitmap must go back into the memory context before DeleteObject, which refuses a
  // bitmap that is still selected.
  auto blit = [&](const QImage& src, DWORD rop) {
    HBITMAP bm = gdiqt::CreateBitmapFromImage(src);
    HGDIOBJ old = SelectObject(mem, bm);
    BitBlt(dc, x, y, w, h, mem, 0, 0, rop);
    SelectObject(mem, old);
    DeleteObject(bm);
  };
  COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
  COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
  if ((flags & DI_NORMAL) == DI_NORMAL) {
    // Order matters: ANDing the mask blackens the opaque pixels and keeps the rest, then ORing
    // adds the picture. An opaque 0x123456 over 0xFFFFFF goes to 0, then to 0x123456; a
    // transparent pixel is ANDed with white and ORed with black, so it stays 0xFFFFFF.
    blit(mask, SRCAND);
    blit(pic, SRCPAINT);
  } else if (flags & DI_MASK) {
    blit(mask, SRCCOPY);
  } else if (flags & DI_IMAGE) {
    blit(pic, SRCCOPY);
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBk);
  DeleteDC(mem);
}

}  // namespace

HICON CreateIconFromPixels(int width, int height, const std::uint32_t* argb) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !argb) return nullptr;
  QImage img(width, height, QImage::Format_ARGB32);
  // The source rows are packed without gaps: at width 16, row 2 is read from elements 32 to 47.
  for (int y = 0; y < height; ++y)
    std::copy(argb + std::size_t(y) * std::size_t(width), argb + std::size_t(y + 1) * std::size_t(width),
              reinterpret_cast<std::uint32_t*>(img.scanLine(y)));
  return IconFromImage(img);
}

HICON CopyIcon(HICON icon) {
  IconRecord* r = AsIcon(icon);
  return r ? IconFromImage(r->image) : nullptr;
}

bool DestroyIcon(HICON icon) {
  IconRecord* r = AsIcon(icon);
  if (!r) return false;
  LiveIcons().erase(r);
  delete r;
  return true;
}

SIZE GetIconSize(HICON icon) {
  IconRecord* r = AsIcon(icon);
  return r ? SIZE{r->image.width(), r->image.height()} : SIZE{0, 0};
}

std::uint32_t IconPixel(HICON icon, int x, int y) {
  IconRecord* r = AsIcon(icon);
  // Outside the image the answer is 0, the same value as a fully transparent black pixel.
  if (!r || x < 0 || y < 0 || x >= r->image.width() || y >= r->image.height()) return 0;
  return r->image.pixel(x, y);
}

bool DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT flags) {
  IconRecord* r = AsIcon(icon);
  if (!r || !dc) return false;
  // A size of zero or less means the system icon size with DI_DEFAULTSIZE, otherwise the icon's
  // own size; each axis is decided separately.
  if (cx <= 0) cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : r->image.width();
  if (cy <= 0) cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : r->image.height();
  // With neither the mask nor the image bit set, nothing would be painted, so both are assumed.
  if ((flags & DI_NORMAL) == 0) flags |= DI_NORMAL;
  QImage img = (cx == r->image.width() && cy == r->image.height())
                   ? r->image
                   : r->image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (QPainter* p = gdiqt::PainterOfDC(dc)) {
    // A printer page: the painter blends the picture itself.
    POINT at{x, y};
    // The painter is given device coordinates, so the position and the clip box, both logical, are
    // converted first.
    LPtoDP(dc, &at, 1);
    RECT clip{};
    int kind = GetClipBox(dc, &clip);
    p->save();
    if (kind != ERROR) {
      POINT c[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
      LPtoDP(dc, c, 2);
      p->setClipRect(QRect(c[0].x, c[0].y, c[1].x - c[0].x, c[1].y - c[0].y));
    }
    p->drawImage(QPoint(at.x, at.y), img);
    p->restore();
    return true;
  }
  DrawWithMask(dc, x, y, img, flags);
  return true;
}

bool DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }

// ---- Image lists ----------------------------------------------------------------------
HIMAGELIST ImageList_Create(int cx, int cy) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new HIMAGELIST__;
  l->cx = cx;
  l->cy = cy;
  LiveLists().insert(l);
  return l;
}

bool ImageList_Destroy(HIMAGELIST list) {
  HIMAGELIST l = AsList(list);
  if (!l) return false;
  // The list owns its icons, because ImageList_AddIcon stores copies, so they end with it.
  for (HICON i : l->icons) DestroyIcon(i);
  LiveLists().erase(l);
  delete l;
  return true;
}

int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
  HIMAGELIST l = AsList(list);
  IconRecord* r = AsIcon(icon);
  if (!l || !r) return -1;
  QImage img = r->image.size() == QSize(l->cx, l->cy)
                   ? r->image
                   : r->image.scaled(l->cx, l->cy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // Stores a new icon at the list's size; the caller still owns the one passed in.
  l->icons.push_back(IconFromImage(img));
  return static_cast<int>(l->icons.size()) - 1;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  HIMAGELIST l = AsList(list);
  return l ? static_cast<int>(l->icons.size()) : 0;
}

bool ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  HIMAGELIST l = AsList(list);
  if (!l || !cx || !cy) return false;
  *cx = l->cx;
  *cy = l->cy;
  return true;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  HIMAGELIST l = AsList(list);
  if (!l || index < 0 || index >= static_cast<int>(l->icons.size())) return nullptr;
  // The caller receives its own copy, to be released with DestroyIcon; it stays valid after the
  // list is destroyed.
  return CopyIcon(l->icons[std::size_t(index)]);
}

bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  HIMAGELIST l = AsList(list);
  if (!l || index < 0 || index >= static_cast<int>(l->icons.size())) return false;
  // Without ILD_TRANSPARENT the whole cell is painted white first, so transparent pixels show
  // white instead of the old background.
  if (!(style & ILD_TRANSPARENT)) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT r = Rect(x, y, x + l->cx, y + l->cy);
    FillRect(dc, &r, white);
    DeleteObject(white);
  }
  return DrawIconEx(dc, x, y, l->icons[std::size_t(index)], l->cx, l->cy, 0, nullptr, DI_NORMAL);
}

// ---- Text ----------------------------------------------------------------------------------
int DrawTextExW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params) {
  if (!text || !rect) return 0;
  if (count < 0) {
    count = 0;
    while (text[count]) ++count;
  }
  if (!params) return DrawTextW(dc, text, count, rect, format);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Margins are counted in average character widths; the minimum of 1 keeps them from vanishing if
  // the metrics report 0.
  int avg = std::max<int>(1, tm.tmAveCharWidth);
  int left = params->iLeftMargin * avg, right = params->iRightMargin * avg;
  std::u16string s(text, text + count);
  if ((format & DT_EXPANDTABS) && params->iTabLength > 0) {
    // Tabs become spaces up to the next stop, counted in characters.
    std::u16string out;
    const std::size_t stop = static_cast<std::size_t>(params->iTabLength);
    std::size_t column = 0;
    for (char16_t c : s) {
      if (c == u'\n' || c == u'\r') column = 0;
      if (c != u'\t') {
        out += c;
        if (c != u'\n' && c != u'\r') ++column;
        continue;
      }
      // A tab always advances by at least one space: with stops every 8, column 3 gets 5 spaces
      // and column 8 gets 8.
      std::size_t n = stop - column % stop;
      out.append(n, u' ');
      column += n;
    }
    s = out;
  }
  RECT r = *rect;
  r.left += left;
  r.right -= right;
  int height = DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, format);
  // When measuring, the margins are added back so the caller gets the outer rectangle. With
  // 6-pixel margins, 0..100 is measured as 6..94; if the text ends at 46, the result is 0..52.
  if (format & DT_CALCRECT) {
    r.left -= left;
    r.right += right;
    *rect = r;
  }
  // Reports the caller's character count, not the length after tabs were expanded.
  params->uiLengthDrawn = static_cast<UINT>(count);
  return height;
}
