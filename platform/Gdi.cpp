// Device contexts, drawing objects and painting with the platform's pixel
// rules. Lines, rectangles, fills, pixels and blits are done pixel by pixel
// on the image (so the end pixel, dash patterns and raster operations come
// out exactly); curves, polygon interiors and text go through an aliased
// QPainter, into a separate layer when a raster operation other than copying
// is in force.
#include "platform/Gdi.h"

#include <array>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "platform/internal/GdiQt.h"
#include "platform/internal/WindowQt.h"

using gdiqt::ToColorRef;
using gdiqt::ToQRgb;

namespace {

// ---- Object records ---------------------------------------------------------
struct GdiObj : HGDIOBJ__ {
  // The OBJ_ number that SelectObject switches on, so it has to agree with the record's real type.
  // Brushes built on the stack for one fill leave it 0, since they are passed by pointer and not
  // selected.
  DWORD kind = 0;
  // Set for objects the program shares. DeleteObject answers TRUE for them without freeing
  // anything, so callers may delete whatever handle they hold.
  bool stock = false;
};

// Widths 0 and 1 both mean a one-pixel cosmetic pen, drawn by the pixel routines. Wider pens go
// through QPainter. The colour is a COLORREF and is turned into Qt's order when it is used.
struct GdiPen : GdiObj {
  UINT style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

// The style decides which fields count: the colour for solid and hatched brushes, the hatch number
// for hatched ones, the picture for patterns.
struct GdiBrush : GdiObj {
  UINT style = BS_SOLID;
  int hatch = 0;
  COLORREF color = 0;
  QImage pattern;        // BS_PATTERN
  // Set when the pattern came from a one-bit bitmap. Its black and white are then replaced by the
  // context's text and background colours at painting time, so the same brush can look different
  // in two contexts.
  bool monoPattern = false;
};

// Keeps the request as it was made, which GetObjectW hands back, beside the Qt font made from it.
// RealizeFont fills the other two fields and has to run again if the request changes.
struct GdiFont : GdiObj {
  LOGFONTW lf;
  QFont font;
  // The character height in pixels, without internal leading. MetricsOf subtracts it from the cell
  // height to find that leading.
  int emPixels = 0;
};

struct GdiBitmap : GdiObj {
  QImage image;          // Format_RGB32 or Format_ARGB32
  // 1 or 32. A one-bit bitmap is still stored with 32 bits a pixel. The 1 means that every write
  // is snapped to black or white and that blits translate its colours.
  int bitsPixel = 32;
};

// Not derived from GdiObj, so AsObj gives null for a region. DeleteObject therefore skips the
// stock and selection tests for it, which is right because a context copies a region and does not
// hold it.
struct GdiRegion : HRGN__ {
  QRegion rgn;
};

// The addresses of the objects that exist now. Every handle from a caller is looked up here before
// it is read, so a null or deleted handle makes a call fail instead of touching freed memory.
std::unordered_set<const HGDIOBJ__*>& LiveObjects() {
  static std::unordered_set<const HGDIOBJ__*> live;
  return live;
}

// Enters a finished object and returns the same pointer with its type, so creation and
// registration fit in one expression. An object that is not registered is refused by every
// function that takes a handle.
template <class T>
T* Register(T* obj) {
  LiveObjects().insert(obj);
  return obj;
}

// Compares the address only and does not read through it, which is what allows the test on a
// handle already deleted.
bool IsLive(const HGDIOBJ__* h) { return h && LiveObjects().count(h) != 0; }

// The liveness test has to come first because dynamic_cast reads the object. These casts give null
// for a handle of another type, so callers need one null test for both cases.
GdiObj* AsObj(HGDIOBJ h) { return IsLive(h) ? dynamic_cast<GdiObj*>(h) : nullptr; }
GdiPen* AsPen(HGDIOBJ h) { return IsLive(h) ? dynamic_cast<GdiPen*>(h) : nullptr; }
GdiBrush* AsBrush(HGDIOBJ h) { return IsLive(h) ? dynamic_cast<GdiBrush*>(h) : nullptr; }
GdiFont* AsFont(HGDIOBJ h) { return IsLive(h) ? dynamic_cast<GdiFont*>(h) : nullptr; }
GdiBitmap* AsBitmap(HGDIOBJ h) { return IsLive(h) ? dynamic_cast<GdiBitmap*>(h) : nullptr; }
GdiRegion* AsRegion(HGDIOBJ h) { return IsLive(h) ? dynamic_cast<GdiRegion*>(h) : nullptr; }

// ---- Fonts ------------------------------------------------------------------
std::u16string FaceOf(const WCHAR* face) {
  // Stops at the end of the array as well as at a zero, so a face name that fills the whole field
  // without a terminator is read without overrunning.
  std::u16string s;
  for (int i = 0; i < LF_FACESIZE && face[i]; ++i) s.push_back(face[i]);
  return s;
}

// Compares without regard to case, for the letters A to Z only: "TAHOMA" matches "Tahoma". The
// second name must be plain ASCII, since its bytes are widened one by one.
bool SameFace(const std::u16string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t x = a[i], y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// The fonts the program's windows name, mapped to the metric-compatible
// fonts that are installed with it.
std::u16string SubstituteFace(const std::u16string& face) {
  static const struct { const char* from; const char* to; } table[] = {
      {"Tahoma", "DejaVu Sans"},           {"Segoe UI", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"}, {"Arial", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
  };
  // A request without a face gets a definite font here, so its metrics do not depend on what Qt
  // would pick for an empty name.
  if (face.empty()) return u"Liberation Sans";
  for (const auto& e : table)
    if (SameFace(face, e.from)) {
      std::u16string r;
      for (const char* p = e.to; *p; ++p) r.push_back(static_cast<unsigned char>(*p));
      return r;
    }
  // A face outside the table is passed on as it is, and Qt looks for it among the installed fonts.
  return face;
}

QString ToQ(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

void RealizeFont(GdiFont* f) {
  // Fonts need the application object (it opens the font database).
  platform::internal::EnsureApplication();
  // Painting and measuring use the Qt font and the em size worked out here. Of the request itself,
  // DeviceText still reads the escapement.
  const LOGFONTW& lf = f->lf;
  QFont font(ToQ(SubstituteFace(FaceOf(lf.lfFaceName))));
  // Without kerning the width of a string does not depend on which letters stand side by side,
  // which keeps measured and painted runs in step.
  font.setKerning(false);
  // A weight of 0 means "do not care" and becomes normal. The clamp keeps a careless number inside
  // the range the QFont weights use.
  font.setWeight(QFont::Weight(std::clamp<int>(lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight, 100, 900)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  QFont::StyleStrategy strategy = QFont::PreferMatch;
  if (lf.lfQuality == NONANTIALIASED_QUALITY)
    strategy = QFont::StyleStrategy(strategy | QFont::NoAntialias);
  font.setStyleStrategy(strategy);
  // A positive height is the cell height (ascent + descent); the character
  // height that gives it is found from the font's own proportions.
  int em;
  LONG h = lf.lfHeight;
  // A negative height is the character height itself: -11 asks for an em of 11 pixels and needs no
  // probing.
  if (h < 0) {
    em = -h;
  } else {
    // A height of 0 takes a 16-pixel cell. The probe at 200 pixels keeps rounding small: if ascent
    // plus descent come to 232 there, the ratio is 0.862, and a 16-pixel cell gives an em of 14.
    int cell = h == 0 ? 16 : h;
    QFont probe = font;
    probe.setPixelSize(200);
    QFontMetricsF fm(probe);
    double ratio = 200.0 / std::max(1.0, fm.ascent() + fm.descent());
    em = std::max(1, int(std::lround(cell * ratio)));
  }
  // Qt refuses a pixel size of 0 or less, and the upper bound keeps an absurd request from asking
  // for giant glyphs.
  em = std::clamp(em, 1, 4000);
  font.setPixelSize(em);
  // A wanted average width becomes a stretch in percent of the natural one: 8 pixels against a
  // natural 6.4 gives 125. It is measured after the pixel size is set, since the natural width
  // depends on it. A width of 0 keeps the font's proportions.
  if (lf.lfWidth > 0) {
    QFontMetricsF fm(font);
    double avg = fm.averageCharWidth();
    if (avg > 0) font.setStretch(std::clamp(int(std::lround(lf.lfWidth * 100.0 / avg)), 1, 4000));
  }
  f->font = font;
  f->emPixels = em;
}

// ---- Device contexts --------------------------------------------------------
struct DcState {
  // This whole record is what SaveDC copies and RestoreDC puts back. The handles are borrowed:
  // selecting an object does not pass its ownership to the context.
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr;
  COLORREF textColor = 0, bkColor = 0xFFFFFF;
  int bkMode = OPAQUE, rop2 = R2_COPYPEN, polyFill = ALTERNATE, stretchMode = BLACKONWHITE;
  // The direction ArcShape sweeps in from the start ray to the end ray, which decides which part
  // of the ellipse is drawn.
  int arcDirection = AD_COUNTERCLOCKWISE;
  UINT textAlign = TA_LEFT | TA_TOP;
  // The two origins form one offset: device = logical + viewport - window. The brush origin is in
  // device pixels, while the current position is kept in logical units, so a later change of
  // origin moves where the next line starts.
  POINT viewportOrg{}, windowOrg{}, brushOrg{}, pos{};
  // Absent means no clip at all, which is different from an empty region, where nothing can be
  // painted.
  std::optional<QRegion> clip;  // device coordinates
};

// Where the pixels go: a picture owned by the caller, the bitmap selected into a memory context,
// or a foreign QPainter such as a printer page. The last has no pixels to read, so Target gives
// null for it.
enum class Surface { Image, Memory, Painter };

}  // namespace

// The surface kind says which of the fields below are in use. Contexts are made by the Create
// functions, entered in LiveDCs by InitDC and freed by DeleteDC.
struct HDC__ {
  Surface surface = Surface::Image;
  // Borrowed: the picture has to outlive the context or be replaced through RetargetImageDC.
  QImage* image = nullptr;       // Surface::Image
  QPainter* painter = nullptr;   // Surface::Painter
  // Width and height count only for painter surfaces. The others take their size from the picture
  // at each call, so a resized picture is noticed.
  int width = 0, height = 0, dpi = 96, dpiY = 96;
  // A physical size of 0 means none was given, and GetDeviceCaps then answers with the printable
  // size.
  int physicalWidth = 0, physicalHeight = 0, offsetX = 0, offsetY = 0;
  DcState s;
  std::vector<DcState> saved;
  // A clip set from outside through SetSystemClip. It stands apart from the saved state, so
  // SaveDC, RestoreDC and SelectClipRgn cannot widen painting beyond it.
  std::optional<QRegion> systemClip;
  // Kept from 0 to 23, since each pattern repeats within 24 pixels. Consecutive LineTo calls carry
  // it on; MoveToEx, a new pen and a new outline set it back to 0.
  int dashPos = 0;               // position in the pen's dash pattern
  // The painter Qt-drawn shapes of this context share while the context
  // paints on one picture (see PainterOn).
  struct HeldPainter {
    // Declared before the painter so that it is destroyed after it: a QPainter must not outlive
    // the picture it paints on.
    QImage alias;                // the picture's pixels, not owned
    QPainter painter;
    // The address and layout the painter was opened with. PainterOn compares them with the
    // picture's present ones to tell whether the painter still points at the right memory.
    const uchar* bits = nullptr;
    QSize size;
    qsizetype bytesPerLine = 0;
    QImage::Format format = QImage::Format_Invalid;
  };
  std::unique_ptr<HeldPainter> held;
  // The region painting may touch and what it was made from.
  struct VisibleCache {
    QSize size;
    std::optional<QRegion> systemClip, clip;
    QRegion visible;
    // True when the region is the full surface, which lets PaintWithQt leave out the painter's
    // clip altogether.
    bool whole = false;
  };
  std::optional<VisibleCache> visibleCache;
};

namespace {

// The contexts that exist now, used to refuse stale handles and walked by SelectedAnywhere to find
// out whether an object is in use.
std::unordered_set<HDC>& LiveDCs() {
  static std::unordered_set<HDC> live;
  return live;
}
bool IsLiveDC(HDC dc) { return dc && LiveDCs().count(dc) != 0; }

HGDIOBJ StockObject(int which);

// Set by tests: every primitive takes the plain pixel-by-pixel route (one
// painter per shape, every pixel clip-tested and combined on its own), the
// reference the fast routes are checked against.
bool gExactPaths = false;

// Has to run before the picture under the context is replaced, deselected or freed, because the
// shared painter holds a bare pointer to its pixels. Calling it without a painter does nothing.
void ReleasePainter(HDC dc) {
  if (!dc->held) return;
  if (dc->held->painter.isActive()) dc->held->painter.end();
  dc->held.reset();
}

// The painter a context's Qt-drawn shapes share, instead of opening one
// per shape. It paints on an alias of the picture's pixels, so it never
// stands in the way of another painter on the picture, and it is opened
// anew whenever the picture's pixels have moved (replaced, resized,
// detached from a copy) since it was opened. Null when no painter can be
// opened.
QPainter* PainterOn(HDC dc, QImage* img) {
  // A picture that shares its pixels with a copy gets its own first, as it
  // would when a painter of its own is opened on it.
  uchar* bits = img->bits();
  // The painter is reused only when address, size, row length and format all agree. The address
  // alone would not do, since a new picture can be given the memory of an old one.
  auto& h = dc->held;
  if (h && h->painter.isActive() && h->bits == bits && h->size == img->size() &&
      h->bytesPerLine == img->bytesPerLine() && h->format == img->format())
    return &h->painter;
  ReleasePainter(dc);
  h = std::make_unique<HDC__::HeldPainter>();
  // This QImage constructor wraps the existing memory without copying it, so whatever the painter
  // draws lands in the context's own picture.
  h->alias = QImage(bits, img->width(), img->height(), img->bytesPerLine(), img->format());
  // Resolution and pixel ratio are not part of the wrapped memory. They are copied so that the
  // painter scales fonts and coordinates as it would on the picture itself.
  h->alias.setDotsPerMeterX(img->dotsPerMeterX());
  h->alias.setDotsPerMeterY(img->dotsPerMeterY());
  h->alias.setDevicePixelRatio(img->devicePixelRatio());
  h->bits = bits;
  h->size = img->size();
  h->bytesPerLine = img->bytesPerLine();
  h->format = img->format();
  if (!h->painter.begin(&h->alias)) {
    // The record is dropped on failure, so the next call tries afresh. PaintWithQt then opens a
    // painter of its own.
    h.reset();
    return nullptr;
  }
  h->painter.setRenderHint(QPainter::Antialiasing, false);
  return &h->painter;
}

// The pixel routines address 32-bit pixels; an image of another layout is
// brought to one when a context is made on it.
void MakeDrawable(QImage* image) {
  // The picture is changed in place, so pointers to its former pixels are stale afterwards. A null
  // picture is left alone and Target later reports it as no surface.
  if (!image || image->isNull()) return;
  switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return;
    default:
      *image = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
  }
}

// The picture to draw on, or null for a painter surface, a null picture or a memory context whose
// bitmap is gone. Callers take null as "no pixels here" and fail or go through QPainter.
QImage* Target(HDC dc) {
  if (dc->surface == Surface::Image) return dc->image && !dc->image->isNull() ? dc->image : nullptr;
  if (dc->surface == Surface::Memory) {
    GdiBitmap* b = AsBitmap(dc->s.bitmap);
    return b ? &b->image : nullptr;
  }
  return nullptr;
}

// Only a memory context can be monochrome, through the bitmap selected into it. The answer may
// change with each SelectObject, so it is asked anew for every call.
bool TargetIsMono(HDC dc) {
  if (dc->surface != Surface::Memory) return false;
  GdiBitmap* b = AsBitmap(dc->s.bitmap);
  return b && b->bitsPixel == 1;
}

// A surface without pixels or painter has size (0, 0), which makes its visible region empty, so
// painting on it does nothing.
QSize SurfaceSize(HDC dc) {
  if (QImage* img = Target(dc)) return img->size();
  if (dc->surface == Surface::Painter) return QSize(dc->width, dc->height);
  return QSize(0, 0);
}

// The caller sets the surface first and, for a memory context, the bitmap afterwards. Registration
// comes last, once the default objects are in place.
void InitDC(HDC dc) {
  dc->s.pen = StockObject(BLACK_PEN);
  dc->s.brush = StockObject(WHITE_BRUSH);
  dc->s.font = StockObject(SYSTEM_FONT);
  LiveDCs().insert(dc);
}

// Offset from logical to device coordinates.
inline int Ox(HDC dc) { return dc->s.viewportOrg.x - dc->s.windowOrg.x; }
inline int Oy(HDC dc) { return dc->s.viewportOrg.y - dc->s.windowOrg.y; }

// The region painting may touch, in device coordinates.
QRegion VisibleRegion(HDC dc) {
  QSize sz = SurfaceSize(dc);
  // Kept while the surface's size and both clips stay the same (compared by
  // content, so no change of either can be missed).
  auto& c = dc->visibleCache;
  if (c && c->size == sz && c->systemClip == dc->systemClip && c->clip == dc->s.clip) return c->visible;
  // Starts from the whole surface, so a clip that reaches beyond the picture can never let a pixel
  // routine write outside it. The result is stored together with the inputs that produced it.
  QRegion r(0, 0, sz.width(), sz.height());
  if (dc->systemClip) r &= *dc->systemClip;
  if (dc->s.clip) r &= *dc->s.clip;
  c = HDC__::VisibleCache{sz, dc->systemClip, dc->s.clip, r, r == QRegion(0, 0, sz.width(), sz.height())};
  return r;
}

// Whether nothing of the surface is clipped away.
bool WholeSurfaceVisible(HDC dc) {
  // Called for its effect: it fills or refreshes the cache, so the flag read on the next line
  // exists and is up to date.
  VisibleRegion(dc);
  return dc->visibleCache->whole;
}

// Per-pixel clip test with a fast path for a plain rectangle.
struct Clipper {
  // A snapshot of the visible region: a clip changed after construction is not seen. An empty
  // region has an empty box, so every point is refused.
  QRect box;
  QRegion rgn;
  bool simple = true;
  explicit Clipper(HDC dc) {
    rgn = VisibleRegion(dc);
    box = rgn.boundingRect();
    // With one rectangle the bounding box is the region, and the slower lookup in the region can
    // be left out.
    simple = rgn.rectCount() <= 1;
  }
  bool operator()(int x, int y) const {
    if (!box.contains(x, y)) return false;
    return simple || rgn.contains(QPoint(x, y));
  }
};

// Bit by bit, the four low bits of rop2 - 1 pick which pairs of pen and picture bits give 1.
// R2_XORPEN is 7, so the code is 6: "pen 0, picture 1" and "pen 1, picture 0", an exclusive or.
// R2_COPYPEN, 13, gives 12, which is the pen alone.
inline QRgb Rop2(int rop2, QRgb p, QRgb d) {
  unsigned code = unsigned(rop2 - 1) & 15u;
  QRgb r = 0;
  if (code & 1) r |= ~p & ~d;
  if (code & 2) r |= ~p & d;
  if (code & 4) r |= p & ~d;
  if (code & 8) r |= p & d;
  // The operation can clear the alpha bits as well as the colour, so the pixel is made opaque
  // again.
  return 0xFF000000u | (r & 0xFFFFFFu);
}

// The third byte of the code is a truth table whose index is pattern * 4 + source * 2 +
// destination. SRCCOPY has 0xCC there, bits 2, 3, 6 and 7, the entries where the source bit is
// set, so the result is the source.
inline QRgb Rop3(DWORD rop, QRgb p, QRgb s, QRgb d) {
  unsigned code = (rop >> 16) & 0xFFu;
  QRgb r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!(code & (1u << i))) continue;
    QRgb term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= term;
  }
  return 0xFF000000u | (r & 0xFFFFFFu);
}

// Weighs the channels by brightness and splits at 128. Pure green comes to 255 * 59 / 100 = 150
// and turns white; pure red comes to 76 and turns black.
inline QRgb SnapMono(QRgb c) {
  int lum = (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100;
  return lum >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

// There is no range check: the point must already have passed a clip, which lies inside the
// picture. scanLine gives the picture its own pixels if it shared them with a copy.
inline QRgb* PixelAt(QImage* img, int x, int y) {
  return reinterpret_cast<QRgb*>(img->scanLine(y)) + x;
}

// Writes one pixel (device coordinates) with the context's raster operation.
inline void Plot(HDC dc, QImage* img, bool mono, const Clipper& clip, int x, int y, QRgb color, int rop2) {
  if (!clip(x, y)) return;
  QRgb* p = PixelAt(img, x, y);
  // The raster operation works on the full colours first and the result is snapped afterwards, so
  // a monochrome picture holds nothing but black and white. Copying does not read the old pixel.
  QRgb v = rop2 == R2_COPYPEN ? (0xFF000000u | color) : Rop2(rop2, color, *p);
  *p = mono ? SnapMono(v) : v;
}

// ---- Brushes ----------------------------------------------------------------
bool HatchBit(int hatch, int x, int y) {
  // The low three bits repeat the 8 by 8 cell and also work for coordinates left of the origin: -1
  // & 7 is 7, the last column, so the pattern runs on without a seam.
  int px = x & 7, py = y & 7;
  switch (hatch) {
    case HS_HORIZONTAL: return py == 7;
    case HS_VERTICAL: return px == 7;
    case HS_FDIAGONAL: return px == py;
    case HS_BDIAGONAL: return px == 7 - py;
    case HS_CROSS: return px == 7 || py == 7;
    case HS_DIAGCROSS: return px == py || px == 7 - py;
  }
  return false;
}

// The colour a brush puts on device pixel (x, y); false leaves the pixel.
bool BrushColor(HDC dc, const GdiBrush* b, int x, int y, QRgb& out) {
  if (!b || b->style == BS_NULL) return false;
  if (b->style == BS_SOLID) {
    out = ToQRgb(b->color);
    return true;
  }
  // The pattern is anchored to the brush origin in device pixels and not to the shape, so
  // neighbouring shapes filled with one brush join up.
  int bx = x - dc->s.brushOrg.x, by = y - dc->s.brushOrg.y;
  if (b->style == BS_HATCHED) {
    if (HatchBit(b->hatch, bx, by)) {
      out = ToQRgb(b->color);
      return true;
    }
    // The gaps of a hatch are painted in the background colour only in opaque mode. In transparent
    // mode false tells the caller to leave the pixel as it is.
    if (dc->s.bkMode == OPAQUE) {
      out = ToQRgb(dc->s.bkColor);
      return true;
    }
    return false;
  }
  if (b->style == BS_PATTERN && !b->pattern.isNull()) {
    int w = b->pattern.width(), h = b->pattern.height();
    // The remainder of a negative number is negative in C++, hence the second step: with a width
    // of 8, -3 gives -3, then 5, then 5.
    QRgb c = b->pattern.pixel(((bx % w) + w) % w, ((by % h) + h) % h);
    // In a one-bit pattern black stands for the context's text colour and white for its background
    // colour.
    if (b->monoPattern) c = (c & 0xFFFFFF) == 0 ? ToQRgb(dc->s.textColor) : ToQRgb(dc->s.bkColor);
    out = c;
    return true;
  }
  return false;
}

// Fills device rectangle [x0, x1) x [y0, y1) with a brush and the context's
// raster operation (or `rop2Override`).
void FillDeviceRect(HDC dc, int x0, int y0, int x1, int y1, const GdiBrush* b, int rop2) {
  QImage* img = Target(dc);
  // The right and bottom edges are excluded, so x1 equal to x0 is an empty area. Corners in the
  // wrong order fill nothing, as they are not swapped here.
  if (!b || b->style == BS_NULL || x1 <= x0 || y1 <= y0) return;
  if (!img) {
    if (dc->surface == Surface::Painter && dc->painter) {
      QPainter& p = *dc->painter;
      // The painter belongs to the caller, so its clip is put back after the fill.
      p.save();
      p.setClipRegion(VisibleRegion(dc));
      p.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), QColor::fromRgb(ToQRgb(b->color)));
      p.restore();
    }
    return;
  }
  Clipper clip(dc);
  QRect area = QRect(x0, y0, x1 - x0, y1 - y0) & clip.box;
  bool mono = TargetIsMono(dc);
  // A solid copy needs neither the old pixel nor a brush lookup, so each rectangle of the clip can
  // be filled in whole row pieces.
  if (b->style == BS_SOLID && rop2 == R2_COPYPEN && !mono) {
    // The common case, a plain copy of one colour, row by row.
    QRgb v = ToQRgb(b->color);
    for (const QRect& r : clip.rgn & area)
      for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = PixelAt(img, r.left(), y);
        std::fill(row, row + r.width(), v);
      }
    return;
  }
  // Every other case asks the brush for each pixel. A hatch in transparent mode answers false for
  // its gaps and they keep the old picture.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      QRgb c;
      if (BrushColor(dc, b, x, y, c)) Plot(dc, img, mono, clip, x, y, c, rop2);
    }
}

// ---- Pens and lines ---------------------------------------------------------
// The cosmetic dash patterns, in pixels: on, off, on, off...
const std::vector<int>& DashPattern(UINT style) {
  // The periods are 24, 6, 24 and 24 pixels. A new pattern must also divide 24, because the dash
  // position wraps there and LinePen stores the pattern as 24 flags.
  static const std::vector<int> none, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
      dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
  }
  return none;
}

// Whether the pixel at position `pos` of a pattern is drawn ("on").
bool DashOn(const std::vector<int>& pat, std::int64_t pos) {
  // Entries at even places are drawn and those at odd places are gaps. In {18, 6} position 20
  // passes the first 18, leaving 2 in the second entry, a gap. The pattern must not be empty, as
  // its period is a divisor.
  int period = 0;
  for (int v : pat) period += v;
  pos %= period;
  if (pos < 0) pos += period;
  for (size_t i = 0; i < pat.size(); ++i) {
    if (pos < pat[i]) return i % 2 == 0;
    pos -= pat[i];
  }
  return true;
}

bool IsCosmetic(const GdiPen* pen) { return pen->width <= 1; }

// Declared ahead because lines need it for wide pens. The default argument stands here and cannot
// be repeated at the definition.
void PaintWithQt(HDC dc, const QRect& deviceBounds, bool allowRop,
                 const std::function<void(QPainter&)>& draw, bool penAndBrushOnly = false);

QPen QtPen(HDC dc, const GdiPen* pen, bool forOutline) {
  // A missing or null pen gives Qt's "no pen", so shapes drawn with it show their filling alone.
  if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) return QPen(Qt::NoPen);
  QPen p(QColor::fromRgb(ToQRgb(pen->color)));
  if (IsCosmetic(pen)) {
    p.setWidth(1);
    p.setCosmetic(true);
    const auto& pat = DashPattern(pen->style);
    if (!pat.empty()) {
      // Qt counts dash lengths in pen widths. The width is 1 here, so the numbers are pixels, as
      // in the pixel routines.
      QList<qreal> dashes;
      for (int v : pat) dashes << v;
      p.setDashPattern(dashes);
    }
    // Flat ends keep a dash at its stated length; a square or round cap would eat into the gaps.
    p.setCapStyle(Qt::FlatCap);
  } else {
    p.setWidth(pen->width);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
  }
  return p;
}

// A cosmetic line from (x0, y0) to (x1, y1) in device coordinates, the end
// pixel left out, continuing the context's dash position: the reference
// route, pen and clip looked up for every line and every pixel placed on its
// own.
void DeviceLineExact(HDC dc, int x0, int y0, int x1, int y1, bool includeEnd) {
  GdiPen* pen = AsPen(dc->s.pen);
  if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) return;
  QImage* img = Target(dc);
  // Wide pens, and surfaces without pixels, go through QPainter. The bounds are widened by the pen
  // width because the stroke lies on both sides of the line.
  if (!img || !IsCosmetic(pen)) {
    QPen qp = QtPen(dc, pen, true);
    QRect bounds = QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)))
                       .adjusted(-pen->width, -pen->width, pen->width, pen->width);
    PaintWithQt(dc, bounds, true, [&](QPainter& p) {
      p.setPen(qp);
      // A thin line leaves out its end pixel. From (0, 0) to (10, 5) the longer side is 10, so one
      // step is (1, 0.5) and the line stops at (9, 4.5). A line of no length takes the other
      // branch, which avoids dividing by 0.
      if (IsCosmetic(pen) && !includeEnd && (x0 != x1 || y0 != y1)) {
        // Stop one pixel short, as the pixel rule says.
        double dx = x1 - x0, dy = y1 - y0, len = std::max(std::fabs(dx), std::fabs(dy));
        p.drawLine(QPointF(x0, y0), QPointF(x1 - dx / len, y1 - dy / len));
      } else {
        p.drawLine(QPoint(x0, y0), QPoint(x1, y1));
      }
    });
    return;
  }
  const auto& pat = DashPattern(pen->style);
  bool mono = TargetIsMono(dc);
  Clipper clip(dc);
  QRgb fg = ToQRgb(pen->color), bg = ToQRgb(dc->s.bkColor);
  // Bresenham in closed form: after i steps along the major axis the minor
  // axis has moved minorAt(i); ties step when the major direction is
  // positive. The closed form lets a line far outside the surface be cut to
  // the part that can show instead of being walked pixel by pixel.
  using I64 = std::int64_t;
  // Worked in 64 bits, because the difference of two int coordinates can be larger than an int.
  const I64 dx = std::llabs(I64(x1) - x0), dy = std::llabs(I64(y1) - y0);
  // On an exact diagonal x counts as the major axis. LinePen makes the same choice, so both routes
  // give the same pixels.
  const bool xMajor = dx >= dy;
  const I64 major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int smaj = xMajor ? (x0 < x1 ? 1 : -1) : (y0 < y1 ? 1 : -1);
  const int smin = xMajor ? (y0 < y1 ? 1 : -1) : (x0 < x1 ? 1 : -1);
  const I64 m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
  const I64 steps = major + (includeEnd ? 1 : 0);
  // Example with major 10 and minor 5: at step 1 twice is 10. Going in the positive direction (10
  // + 10) / 20 gives 1, in the negative one (10 + 9) / 20 gives 0. The missing 1 is what decides
  // ties by direction.
  auto minorAt = [&](I64 i) -> I64 {
    if (major == 0) return 0;
    // 2 minor i reaches 2^65 for a line across the whole coordinate range.
    const __int128 twice = __int128(2) * minor * i;
    return I64(smaj > 0 ? (twice + major) / (2 * major) : (twice + major - 1) / (2 * major));
  };
  const I64 phase = dc->dashPos;
  // Moved on before any clipping and by the full length, so a line that is partly or wholly hidden
  // leaves the dashes of the next one where they would have been.
  dc->dashPos = int((phase + steps) % 24);  // every pattern's period divides 24
  if (steps <= 0 || clip.box.isEmpty()) return;
  const I64 lo = xMajor ? clip.box.left() : clip.box.top(), hi = xMajor ? clip.box.right() : clip.box.bottom();
  const I64 lo2 = xMajor ? clip.box.top() : clip.box.left(), hi2 = xMajor ? clip.box.bottom() : clip.box.right();
  // The range of steps whose major coordinate lies in the clip box. For a line running backwards
  // the far edge of the box is met first, so the two edges change places.
  I64 first = smaj > 0 ? lo - m0 : m0 - hi, last = smaj > 0 ? hi - m0 : m0 - lo;
  first = std::max<I64>(first, 0);
  last = std::min<I64>(last, steps - 1);
  if (minor > 0) {
    // Steps whose minor coordinate can fall inside, with a margin.
    long double a = smin > 0 ? lo2 - n0 : n0 - hi2, b = smin > 0 ? hi2 - n0 : n0 - lo2;
    // Major steps per minor step, used to turn the box's minor edges into step numbers. The margin
    // may let in some steps outside the box, and the clip test in Plot refuses those.
    long double slope = (long double)major / minor;
    first = std::max<I64>(first, I64(std::floor((a - 1) * slope)) - 2);
    last = std::min<I64>(last, I64(std::ceil((b + 1) * slope)) + 2);
  } else if (n0 < lo2 || n0 > hi2) {
    return;
  }
  for (I64 i = first; i <= last; ++i) {
    I64 m = m0 + smaj * i, n = n0 + smin * minorAt(i);
    int x = int(xMajor ? m : n), y = int(xMajor ? n : m);
    // The phase is the dash position before this line. Adding the step number keeps the pattern
    // right even when the first steps were cut away.
    bool on = pat.empty() || DashOn(pat, phase + i);
    // Gaps get the background colour in opaque mode and go through the same raster operation as
    // the dashes.
    if (on) Plot(dc, img, mono, clip, x, y, fg, dc->s.rop2);
    else if (dc->s.bkMode == OPAQUE) Plot(dc, img, mono, clip, x, y, bg, dc->s.rop2);
  }
}

// The pen, surface and clip of a context, resolved once for all the lines
// of one call (an outline, a polyline) instead of once per line or pixel.
struct LinePen {
  // Made once per call and used at once. It holds the raw pixel address, the clip and the colours,
  // so the context's picture, pen and clip must not change while it is in use.
  HDC dc = nullptr;
  bool exact = true;             // not a cosmetic pen on an image: the reference route
  QImage* img = nullptr;
  uchar* bits = nullptr;
  qsizetype bpl = 0;
  bool mono = false;
  std::optional<Clipper> clip;
  QRgb fg = 0, bg = 0;
  int rop2 = R2_COPYPEN;
  bool opaque = false;
  bool dashed = false;
  // For a solid pen all flags are true, so the general loop can read them without asking whether
  // the pen is dashed.
  bool dashOn[24] = {};          // the pattern over 24 pixels (every period divides 24)
  bool none = false;             // null pen: nothing to draw

  explicit LinePen(HDC d) : dc(d) {
    GdiPen* pen = AsPen(dc->s.pen);
    if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) {
      none = true;
      return;
    }
    img = Target(dc);
    // On leaving here the exact flag is still true, and Line hands each line to DeviceLineExact,
    // which looks up the pen and clip itself.
    if (gExactPaths || !img || !IsCosmetic(pen)) return;
    exact = false;
    // bits() gives the picture its own pixels first if it shared them, so the address kept here
    // belongs to this picture alone.
    bits = img->bits();
    bpl = img->bytesPerLine();
    mono = TargetIsMono(dc);
    clip.emplace(dc);
    fg = ToQRgb(pen->color);
    bg = ToQRgb(dc->s.bkColor);
    rop2 = dc->s.rop2;
    opaque = dc->s.bkMode == OPAQUE;
    const auto& pat = DashPattern(pen->style);
    dashed = !pat.empty();
    for (int i = 0; i < 24; ++i) dashOn[i] = !dashed || DashOn(pat, i);
  }

  // The caller has already tested the clip box, so only a region of several rectangles needs
  // another look.
  void Put(int x, int y, QRgb color) const {
    if (!clip->simple && !clip->rgn.contains(QPoint(x, y))) return;
    QRgb* p = reinterpret_cast<QRgb*>(bits + qsizetype(y) * bpl) + x;
    QRgb v = rop2 == R2_COPYPEN ? (0xFF000000u | color) : Rop2(rop2, color, *p);
    *p = mono ? SnapMono(v) : v;
  }

  // The line as DeviceLineExact draws it: the same closed-form steps (kept
  // by an error term instead of a division per pixel), the same dash phase.
  void Line(int x0, int y0, int x1, int y1, bool includeEnd = false) const {
    // A null pen returns before the dash position is touched, as the exact route does too.
    if (none) return;
    if (exact) {
      DeviceLineExact(dc, x0, y0, x1, y1, includeEnd);
      return;
    }
    using I64 = std::int64_t;
    const I64 dx = std::llabs(I64(x1) - x0), dy = std::llabs(I64(y1) - y0);
    const bool xMajor = dx >= dy;
    const I64 major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int smaj = xMajor ? (x0 < x1 ? 1 : -1) : (y0 < y1 ? 1 : -1);
    const int smin = xMajor ? (y0 < y1 ? 1 : -1) : (x0 < x1 ? 1 : -1);
    const I64 m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
    const I64 steps = major + (includeEnd ? 1 : 0);
    const I64 phase = dc->dashPos;
    // The method is const, but the dash position lives in the context, so successive lines of an
    // outline still continue each other's pattern.
    dc->dashPos = int((phase + steps) % 24);
    const QRect& box = clip->box;
    if (steps <= 0 || box.isEmpty()) return;
    const I64 lo = xMajor ? box.left() : box.top(), hi = xMajor ? box.right() : box.bottom();
    const I64 lo2 = xMajor ? box.top() : box.left(), hi2 = xMajor ? box.bottom() : box.right();
    I64 first = smaj > 0 ? lo - m0 : m0 - hi, last = smaj > 0 ? hi - m0 : m0 - lo;
    // The cuts that follow are those of DeviceLineExact. They affect speed and not the pixels, but
    // both must leave the same steps in for the two routes to agree.
    first = std::max<I64>(first, 0);
    last = std::min<I64>(last, steps - 1);
    if (minor > 0) {
      long double a = smin > 0 ? lo2 - n0 : n0 - hi2, b = smin > 0 ? hi2 - n0 : n0 - lo2;
      long double slope = (long double)major / minor;
      first = std::max<I64>(first, I64(std::floor((a - 1) * slope)) - 2);
      last = std::min<I64>(last, I64(std::ceil((b + 1) * slope)) + 2);
    } else if (n0 < lo2 || n0 > hi2) {
      return;
    }
    if (first > last) return;
    // minorAt(i) = floor((2 minor i + c) / (2 major)), c = major (ties step
    // when the major direction is positive) or major - 1; kept as quotient
    // and remainder from one division at the first step.
    const I64 den = 2 * major;
    const I64 c = smaj > 0 ? major : major - 1;
    I64 q = 0, rem = 0;
    // A line of no length has no divisor. With its end included it is one pixel, so quotient and
    // remainder stay 0.
    if (major > 0) {
      // In 128 bits: 2 minor first reaches 2^65 for a line across the whole
      // coordinate range; the quotient and the remainder fit 64 bits again.
      const __int128 num = __int128(2) * minor * first + c;
      q = I64(num / den);
      rem = I64(num % den);
    }
    const I64 inc = 2 * minor;
    // The dash index for the first step that is walked, counting the steps that were cut away.
    int dash = int(((phase + first) % 24 + 24) % 24);
    if (rop2 == R2_COPYPEN && !mono && clip->simple && major > 0) {
      // The common case: plain pixels inside a clip box. The steps are
      // already cut to the box along the major axis; along the minor one
      // the coordinate is followed and tested, and the pixel's offset in the
      // picture moves with the steps.
      const qsizetype stride = bpl / qsizetype(sizeof(QRgb));
      // The pixel offsets of one step. For a mostly horizontal line going right and down these are
      // 1 and one row; for a mostly vertical one the roles change.
      const qsizetype majStep = xMajor ? smaj : smaj * stride, minStep = xMajor ? smin * stride : smin;
      I64 n = n0 + smin * q;
      const I64 m = m0 + smaj * first;
      // May lie outside the picture while the minor coordinate is still outside the box. It is
      // kept as a number and used as an address only after the test in the loop, so no pointer is
      // formed from it before that.
      qsizetype off = xMajor ? qsizetype(n) * stride + qsizetype(m) : qsizetype(m) * stride + qsizetype(n);
      QRgb* const base = reinterpret_cast<QRgb*>(bits);
      const QRgb fgv = 0xFF000000u | fg, bgv = 0xFF000000u | bg;
      // The tag's type fixes at compile time whether dashes are followed, so the solid line's loop
      // carries no dash test.
      auto walk = [&](auto dashedTag) {
        constexpr bool kDashed = decltype(dashedTag)::value;
        for (I64 i = first; i <= last; ++i) {
          if (n >= lo2 && n <= hi2) {
            if (!kDashed || dashOn[dash]) base[off] = fgv;
            else if (opaque) base[off] = bgv;
          }
          if (kDashed && ++dash == 24) dash = 0;
          off += majStep;
          rem += inc;
          // One subtraction is enough: the minor extent is at most the major one, so the remainder
          // grows by no more than the divisor in a step.
          if (rem >= den) {
            rem -= den;
            n += smin;
            off += minStep;
          }
        }
      };
      if (dashed) walk(std::true_type{});
      else walk(std::false_type{});
      return;
    }
    const int bl = box.left(), br = box.right(), bt = box.top(), bb = box.bottom();
    // Handles the rest: raster operations, monochrome pictures, clips of several rectangles and
    // single points. It computes both coordinates at each step and tests them against the box
    // before Put is called.
    for (I64 i = first; i <= last; ++i) {
      const I64 m = m0 + smaj * i, n = n0 + smin * q;
      const I64 x = xMajor ? m : n, y = xMajor ? n : m;
      if (x >= bl && x <= br && y >= bt && y <= bb) {
        if (dashOn[dash]) Put(int(x), int(y), fg);
        else if (opaque) Put(int(x), int(y), bg);
      }
      if (++dash == 24) dash = 0;
      if (major > 0) {
        rem += inc;
        if (rem >= den) {
          rem -= den;
          ++q;
        }
      }
    }
  }
};

// A cosmetic line from (x0, y0) to (x1, y1) in device coordinates, the end
// pixel left out, continuing the context's dash position.
void DeviceLine(HDC dc, int x0, int y0, int x1, int y1, bool includeEnd = false) {
  // Resolves pen and clip for a single line. Callers that draw several lines keep one LinePen
  // instead.
  LinePen(dc).Line(x0, y0, x1, y1, includeEnd);
}

// ---- QPainter path ----------------------------------------------------------
// Runs `draw` in device coordinates (translated to logical by the caller's
// own transform). Copying goes straight onto the image; any other raster
// operation (or a monochrome target) paints into a layer first, whose
// covered pixels are then combined with the image.
//
// `penAndBrushOnly` says that `draw` sets the pen and brush it uses and
// changes nothing else of the painter (no transform, clip, font or brush
// origin), so a shared painter without a clip needs no saving and restoring
// around it.
void PaintWithQt(HDC dc, const QRect& deviceBounds, bool allowRop,
                 const std::function<void(QPainter&)>& draw, bool penAndBrushOnly) {
  QRegion visible = VisibleRegion(dc);
  if (dc->surface == Surface::Painter) {
    if (!dc->painter) return;
    QPainter& p = *dc->painter;
    // A foreign painter has no pixels to combine with, so the drawing goes straight to it whatever
    // the raster operation. Its clip and settings are restored for the caller.
    p.save();
    p.setClipRegion(visible);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    p.restore();
    return;
  }
  QImage* img = Target(dc);
  if (!img || visible.isEmpty()) return;
  bool mono = TargetIsMono(dc);
  // A caller that passes false for allowRop gets plain copying whatever the context's mode is.
  int rop2 = allowRop ? dc->s.rop2 : R2_COPYPEN;
  if (rop2 == R2_COPYPEN && !mono) {
    if (!gExactPaths) {
      if (QPainter* held = PainterOn(dc, img)) {
        const bool clipped = !WholeSurfaceVisible(dc);
        // A pen and brush left behind do no harm, because each drawing sets its own. Any clip,
        // transform or font would leak into the next shape, so those take the save and restore
        // below.
        if (penAndBrushOnly && !clipped) {
          draw(*held);
          return;
        }
        held->save();
        if (clipped) held->setClipRegion(visible);
        draw(*held);
        held->restore();
        return;
      }
    }
    // The route for exact mode, or when the shared painter could not be opened: a painter made for
    // this one shape.
    QPainter p(img);
    p.setClipRegion(visible);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    return;
  }
  QRect area = visible.boundingRect();
  // Two pixels of margin allow for strokes and rounding at the edge. Invalid bounds keep the whole
  // visible area, which costs time but loses nothing.
  if (deviceBounds.isValid()) area &= deviceBounds.adjusted(-2, -2, 2, 2);
  if (area.isEmpty()) return;
  QImage layer(area.size(), QImage::Format_ARGB32);
  // The layer starts fully transparent, so after the drawing the alpha channel tells which pixels
  // the shape covered.
  layer.fill(0);
  {
    QPainter p(&layer);
    // Moves the layer's corner to the area's corner, so the drawing code can go on using device
    // coordinates.
    p.translate(-area.left(), -area.top());
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
  }
  Clipper clip(dc);
  for (int y = 0; y < area.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    for (int x = 0; x < area.width(); ++x) {
      // A pixel counts as covered from half opacity on. The covered colour then goes through Plot,
      // which applies clip, raster operation and monochrome snapping.
      if (qAlpha(src[x]) < 128) continue;
      Plot(dc, img, mono, clip, area.left() + x, area.top() + y, src[x] & 0xFFFFFFu, rop2);
    }
  }
}

QBrush QtBrush(HDC dc, const GdiBrush* b) {
  if (!b || b->style == BS_NULL) return QBrush(Qt::NoBrush);
  if (b->style == BS_SOLID) return QBrush(QColor::fromRgb(ToQRgb(b->color)));
  // Hatches and patterns: one period as a texture, aligned to the brush origin.
  QImage tile(8, 8, QImage::Format_ARGB32);
  // A hatch repeats every 8 pixels, so an 8 by 8 tile holds it all. A pattern brush needs a tile
  // of its own size.
  if (b->style == BS_PATTERN && !b->pattern.isNull()) tile = QImage(b->pattern.size(), QImage::Format_ARGB32);
  tile.fill(0);
  for (int y = 0; y < tile.height(); ++y)
    for (int x = 0; x < tile.width(); ++x) {
      // BrushColor subtracts the brush origin, so adding it here reads the tile from the pattern's
      // own (0, 0).
      QRgb c;
      // Pixels for which the brush answers false stay transparent in the tile, so the gaps of a
      // hatch let the picture show through.
      if (BrushColor(dc, b, x + dc->s.brushOrg.x, y + dc->s.brushOrg.y, c)) tile.setPixel(x, y, 0xFF000000u | c);
    }
  return QBrush(tile);
}

// Logical point to device.
inline QPoint Dev(HDC dc, int x, int y) { return QPoint(x + Ox(dc), y + Oy(dc)); }

// Corners may come in any order. The right and bottom edges are excluded, so (2, 2) to (5, 5) is a
// box 3 pixels wide and high.
QRect DevBox(HDC dc, int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRect(Dev(dc, l, t), QSize(r - l, b - t));
}

// A closed outline through device points with the cosmetic pen.
template <class Points>
void DeviceOutline(HDC dc, const Points& pts) {
  if (pts.size() < 2) return;
  // Each outline begins its dash pattern at its first point, so the same shape looks the same
  // whatever was drawn before.
  dc->dashPos = 0;
  const LinePen pen(dc);
  for (size_t i = 0; i < size_t(pts.size()); ++i) {
    const QPoint& a = pts[i];
    // The remainder leads the last point back to the first. Each side leaves out its end pixel,
    // which the next side draws as its start, so a corner is drawn once. With an exclusive-or
    // operation a second drawing would erase it.
    const QPoint& b = pts[(i + 1) % pts.size()];
    pen.Line(a.x(), a.y(), b.x(), b.y());
  }
}

double AngleOf(const QPointF& c, double x, double y) {
  // Degrees counter-clockwise on the screen (rows grow downwards).
  return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / M_PI;
}

enum class ArcKind { Arc, Pie, Chord };

BOOL ArcShape(HDC dc, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (!IsLiveDC(dc)) return FALSE;
  QRect box = DevBox(dc, l, t, r, b);
  // Qt strokes along the rectangle's edge, so it is made one pixel smaller to put the last row and
  // column inside the excluded right and bottom edges.
  QRectF qbox(box.left(), box.top(), box.width() - 1, box.height() - 1);
  QPointF c = qbox.center();
  QPoint s = Dev(dc, xs, ys), e = Dev(dc, xe, ye);
  double a0 = AngleOf(c, s.x(), s.y()), a1 = AngleOf(c, e.x(), e.y());
  // Brings the sweep into the wanted direction. From 170 to -170 degrees the difference is -340:
  // counter-clockwise it becomes 20, clockwise it stays -340.
  double span = a1 - a0;
  if (dc->s.arcDirection == AD_COUNTERCLOCKWISE) {
    while (span <= 0) span += 360;
  } else {
    while (span >= 0) span -= 360;
  }
  // Equal start and end points mean the full ellipse. The loops give this already, and the line
  // states it for points that coincide exactly.
  if (s == e) span = dc->s.arcDirection == AD_COUNTERCLOCKWISE ? 360 : -360;
  GdiPen* pen = AsPen(dc->s.pen);
  GdiBrush* brush = AsBrush(dc->s.brush);
  QPen qp = QtPen(dc, pen, true);
  QBrush qb = kind == ArcKind::Arc ? QBrush(Qt::NoBrush) : QtBrush(dc, brush);
  // Qt takes angles in sixteenths of a degree: 90 degrees is 1440.
  int a16 = int(std::lround(a0 * 16)), s16 = int(std::lround(span * 16));
  PaintWithQt(dc, box, true, [&](QPainter& p) {
    // The tile has its own origin, so the painter's is set to 0. As that changes more than pen and
    // brush, the call does not claim penAndBrushOnly and the shared painter is restored
    // afterwards.
    p.setBrushOrigin(0, 0);
    p.setPen(qp);
    p.setBrush(qb);
    if (kind == ArcKind::Arc) p.drawArc(qbox, a16, s16);
    else if (kind == ArcKind::Pie) p.drawPie(qbox, a16, s16);
    else p.drawChord(qbox, a16, s16);
  });
  return TRUE;
}

// ---- Text -------------------------------------------------------------------
GdiFont* CurrentFont(HDC dc) {
  // A font handle that is no longer live gives way to the system font. The result is null only
  // once the stock objects have been freed at exit.
  GdiFont* f = AsFont(dc->s.font);
  return f ? f : AsFont(StockObject(SYSTEM_FONT));
}

// A negative count means text ended by a zero, which is then counted here. Otherwise the count is
// trusted and the text may hold zeros. A null pointer gives an empty string.
QString TextOf(LPCWSTR text, int count) {
  if (!text) return QString();
  if (count < 0) {
    count = 0;
    while (text[count]) ++count;
  }
  return QString::fromUtf16(text, count);
}

struct Metrics {
  int ascent, descent, height, internalLeading, externalLeading, aveCharWidth, maxCharWidth;
};

Metrics MetricsOf(const GdiFont* f) {
  QFontMetricsF fm(f->font);
  Metrics m{};
  // Rounds up to whole pixels, but a tiny excess from floating point does not add a row: 12.004
  // stays 12, while 12.3 becomes 13.
  m.ascent = int(std::ceil(fm.ascent() - 0.01));
  m.descent = int(std::ceil(fm.descent() - 0.01));
  m.height = m.ascent + m.descent;
  // The part of the cell above the character height. A font whose em is larger than its cell would
  // give a negative number, so it stops at 0.
  m.internalLeading = std::max(0, m.height - f->emPixels);
  m.externalLeading = std::max(0, int(std::lround(fm.leading())));
  m.aveCharWidth = int(std::lround(QFontMetricsF(f->font).horizontalAdvance(QLatin1Char('x'))));
  m.maxCharWidth = int(std::ceil(fm.maxWidth()));
  return m;
}

// The whole string is measured and rounded once. Adding up rounded single widths could differ by
// several pixels.
int TextWidth(const GdiFont* f, const QString& s) {
  return int(std::lround(QFontMetricsF(f->font).horizontalAdvance(s)));
}

// Draws one run of text with its cell's top-left corner at device (x, y);
// `underlineAt` marks the index of a prefix-underlined character (or -1).
void DeviceText(HDC dc, int x, int y, const QString& s, const QRect* clipTo, int underlineAt = -1) {
  GdiFont* f = CurrentFont(dc);
  Metrics m = MetricsOf(f);
  int w = TextWidth(f, s);
  // The escapement is in tenths of a degree counter-clockwise and Qt turns clockwise for positive
  // angles, so 900 becomes -90.
  double angle = -f->lf.lfEscapement / 10.0;
  // An upright background is filled by the pixel routine, as a plain copy whatever the raster
  // operation. A turned one is no longer a device rectangle and is filled by the painter below.
  if (dc->s.bkMode == OPAQUE && angle == 0) {
    GdiBrush bk;
    bk.color = dc->s.bkColor;
    // The cell is cut to the clipping rectangle here because the fill knows only the context's own
    // clip. The +1 below turns Qt's inclusive right and bottom into excluded edges.
    QRect cell(x, y, w, m.height);
    if (clipTo) cell &= *clipTo;
    FillDeviceRect(dc, cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1, &bk, R2_COPYPEN);
  }
  QColor color = QColor::fromRgb(ToQRgb(dc->s.textColor));
  // The square around the start point that holds the text at any angle: no part of the cell is
  // farther away than its width plus its height.
  QRect bounds(x - w - m.height, y - w - m.height, 2 * (w + m.height), 2 * (w + m.height));
  PaintWithQt(dc, bounds, true, [&](QPainter& p) {
    // Intersected, so the context's own clip set by PaintWithQt still holds.
    if (clipTo) p.setClipRect(*clipTo, Qt::IntersectClip);
    p.translate(x, y);
    if (angle != 0) p.rotate(angle);
    if (dc->s.bkMode == OPAQUE && angle != 0)
      p.fillRect(QRect(0, 0, w, m.height), QColor::fromRgb(ToQRgb(dc->s.bkColor)));
    p.setFont(f->font);
    p.setPen(color);
    // Qt places text by its baseline, while the cell's top is at 0 after the move, hence the
    // ascent.
    p.drawText(QPointF(0, m.ascent), s);
    if (underlineAt >= 0 && underlineAt < s.size()) {
      QFontMetricsF fm(f->font);
      // The underline runs from the end of the text before the character to the end of the text
      // with it, so it lies where the painted glyph does. It is at least one pixel wide and one
      // below the baseline.
      double ux0 = fm.horizontalAdvance(s.left(underlineAt));
      double ux1 = fm.horizontalAdvance(s.left(underlineAt + 1));
      int uy = m.ascent + std::max(1, int(std::lround(fm.underlinePos())));
      p.fillRect(QRectF(std::round(ux0), uy, std::max(1.0, std::round(ux1) - std::round(ux0)), 1), color);
    }
  });
}

// ---- Stock objects ----------------------------------------------------------
// The stock objects and the default bitmap of memory contexts are freed at
// exit, so that a leak check sees nothing; after that they are gone (null).
bool gStockFreed = false;
// Owns the shared objects. Registering them builds the live set before the table itself is
// finished, so at exit the table is destroyed first and can still take its entries out of the set.
struct StockTable {
  std::vector<GdiObj*> v;
  ~StockTable() {
    for (GdiObj*& o : v) {
      if (!o) continue;
      LiveObjects().erase(o);
      delete o;
      o = nullptr;
    }
    // From here on StockObject, DefaultMemoryBitmap and GetSysColorBrush answer null and do not
    // touch their destroyed tables.
    gStockFreed = true;
  }
};

HGDIOBJ StockObject(int which) {
  if (gStockFreed) return nullptr;
  static StockTable stock{[] {
    // Indexed directly by the stock number. Numbers with no entry stay null, so asking for an
    // unsupported object gives null.
    std::vector<GdiObj*> v(20, nullptr);
    auto brush = [](COLORREF c, UINT style) {
      auto* b = Register(new GdiBrush);
      b->kind = OBJ_BRUSH;
      b->stock = true;
      b->color = c;
      b->style = style;
      return b;
    };
    auto pen = [](COLORREF c, UINT style) {
      auto* p = Register(new GdiPen);
      p->kind = OBJ_PEN;
      p->stock = true;
      p->color = c;
      p->style = style;
      return p;
    };
    v[WHITE_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
    v[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), BS_SOLID);
    v[GRAY_BRUSH] = brush(RGB(128, 128, 128), BS_SOLID);
    v[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), BS_SOLID);
    v[BLACK_BRUSH] = brush(RGB(0, 0, 0), BS_SOLID);
    v[NULL_BRUSH] = brush(0, BS_NULL);
    v[DC_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
    v[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
    v[BLACK_PEN] = pen(0, PS_SOLID);
    v[NULL_PEN] = pen(0, PS_NULL);
    v[DC_PEN] = pen(0, PS_SOLID);
    auto font = [](const char16_t* face, int height, int weight) {
      auto* f = Register(new GdiFont);
      f->kind = OBJ_FONT;
      f->stock = true;
      f->lf.lfHeight = height;
      f->lf.lfWeight = weight;
      for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->lf.lfFaceName[i] = face[i];
      RealizeFont(f);
      return f;
    };
    // 16 is a cell height, while the -11 below is a character height: RealizeFont probes the
    // proportions for the first and takes the second as it is.
    v[SYSTEM_FONT] = font(u"MS Sans Serif", 16, FW_BOLD);
    v[DEFAULT_GUI_FONT] = font(u"MS Sans Serif", -11, FW_NORMAL);
    return v;
  }()};
  if (which < 0 || which >= int(stock.v.size())) return nullptr;
  return stock.v[which];
}

// What a new memory context draws on until a bitmap is selected: one black monochrome pixel. All
// contexts share it, so SelectObject exempts it from the rule of one context per bitmap.
GdiBitmap* DefaultMemoryBitmap() {
  if (gStockFreed) return nullptr;
  static StockTable b{[] {
    auto* bm = Register(new GdiBitmap);
    bm->kind = OBJ_BITMAP;
    bm->stock = true;
    bm->bitsPixel = 1;
    bm->image = QImage(1, 1, QImage::Format_RGB32);
    bm->image.fill(0xFF000000u);
    return std::vector<GdiObj*>{bm};
  }()};
  return b.v.empty() ? nullptr : static_cast<GdiBitmap*>(b.v[0]);
}

// Looks at the state in force in each context, not at saved states. An object that is only in a
// saved state can thus be deleted, and RestoreDC replaces it with a default.
bool SelectedAnywhere(HGDIOBJ obj, HDC except = nullptr) {
  for (HDC dc : LiveDCs()) {
    if (dc == except) continue;
    if (dc->s.pen == obj || dc->s.brush == obj || dc->s.font == obj || dc->s.bitmap == obj) return true;
  }
  return false;
}

int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRgb SysRgb(int index) { return ToQRgb(GetSysColor(index)); }

// Fills a device rectangle given by inclusive corners, as QRect has them, through a brush on the
// stack that needs no registration.
void FillDevice(HDC dc, const QRect& r, QRgb color) {
  GdiBrush b;
  b.color = ToColorRef(color);
  FillDeviceRect(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1, &b, R2_COPYPEN);
}

}  // namespace

// ============================================================================
// System colours
COLORREF GetSysColor(int index) {
  static const COLORREF table[31] = {
      RGB(192, 192, 192),  // scroll bar
      RGB(0, 128, 128),    // desktop
      RGB(0, 0, 128),      // active caption
      RGB(128, 128, 128),  // inactive caption
      RGB(192, 192, 192),  // menu
      RGB(255, 255, 255),  // window
      RGB(0, 0, 0),        // window frame
      RGB(0, 0, 0),        // menu text
      RGB(0, 0, 0),        // window text
      RGB(255, 255, 255),  // caption text
      RGB(192, 192, 192),  // active border
      RGB(192, 192, 192),  // inactive border
      RGB(128, 128, 128),  // application workspace
      RGB(0, 0, 128),      // highlight
      RGB(255, 255, 255),  // highlight text
      RGB(192, 192, 192),  // button face
      RGB(128, 128, 128),  // button shadow
      RGB(128, 128, 128),  // grey text
      RGB(0, 0, 0),        // button text
      RGB(192, 192, 192),  // inactive caption text
      RGB(255, 255, 255),  // button highlight
      RGB(0, 0, 0),        // 3-D dark shadow
      RGB(192, 192, 192),  // 3-D light
      RGB(0, 0, 0),        // info text
      RGB(255, 255, 225),  // info background
      RGB(0, 0, 0),        // (unused)
      RGB(0, 0, 128),      // hot light
      RGB(16, 132, 208),   // gradient active caption
      RGB(181, 181, 181),  // gradient inactive caption
      RGB(0, 0, 128),      // menu highlight
      RGB(192, 192, 192),  // menu bar
  };
  // A number outside the table answers 0, which is also black, so the result alone does not tell
  // an error from a black entry.
  if (index < 0 || index > COLOR_ENDCOLORS) return 0;
  return table[index];
}

// The brushes are made once from the fixed colour table and shared. They are marked stock, so a
// caller that deletes one does no harm.
HBRUSH GetSysColorBrush(int index) {
  // Stock objects like the others: freed at exit with them.
  if (gStockFreed) return nullptr;
  static StockTable brushes{[] {
    std::vector<GdiObj*> v;
    for (int i = 0; i <= COLOR_ENDCOLORS; ++i) {
      auto* b = Register(new GdiBrush);
      b->kind = OBJ_BRUSH;
      b->stock = true;
      b->color = GetSysColor(i);
      v.push_back(b);
    }
    return v;
  }()};
  if (index < 0 || index > COLOR_ENDCOLORS) return nullptr;
  return static_cast<GdiBrush*>(brushes.v[index]);
}

// Truncates the name to the buffer and always ends it with a zero. A null face is treated like an
// empty one and gives the default font's name.
void GetSubstituteFontName(LPCWSTR face, WCHAR* out, int size) {
  if (!out || size <= 0) return;
  std::u16string f = face ? SubstituteFace(FaceOf(face)) : SubstituteFace(u"");
  int n = std::min<int>(int(f.size()), size - 1);
  for (int i = 0; i < n; ++i) out[i] = f[i];
  out[n] = 0;
}

// ============================================================================
// Objects
HPEN CreatePen(int style, int width, COLORREF color) {
  auto* p = Register(new GdiPen);
  p->kind = OBJ_PEN;
  // Keeps the style bits alone, so the tests on the style elsewhere are not upset by cap or join
  // flags. An unknown style becomes solid.
  p->style = UINT(style) & PS_STYLE_MASK;
  if (p->style > PS_INSIDEFRAME) p->style = PS_SOLID;
  // A negative width becomes 0, which draws one pixel like 1.
  p->width = std::max(0, width);
  // Dashed styles exist only for thin pens; a wide one draws solid.
  if (p->width > 1 && p->style >= PS_DASH && p->style <= PS_DASHDOTDOT) p->style = PS_SOLID;
  p->color = color & 0xFFFFFF;
  return p;
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  // Only the x part of the width is used. CreatePen applies its usual rules to the style and the
  // width.
  return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* b = Register(new GdiBrush);
  b->kind = OBJ_BRUSH;
  b->style = BS_SOLID;
  b->color = color & 0xFFFFFF;
  return b;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // An unknown hatch fails here, so HatchBit meets only the numbers it handles.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = Register(new GdiBrush);
  b->kind = OBJ_BRUSH;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color & 0xFFFFFF;
  return b;
}

// The hatch field means different things by style: a hatch number, or the handle of the bitmap for
// a pattern. Any style not tested here makes a solid brush.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  if (lb->lbStyle == BS_NULL) {
    auto* b = Register(new GdiBrush);
    b->kind = OBJ_BRUSH;
    b->style = BS_NULL;
    return b;
  }
  if (lb->lbStyle == BS_HATCHED) return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
  if (lb->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
  return CreateSolidBrush(lb->lbColor);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GdiBitmap* bm = AsBitmap(bitmap);
  if (!bm || bm->image.isNull()) return nullptr;
  auto* b = Register(new GdiBrush);
  b->kind = OBJ_BRUSH;
  b->style = BS_PATTERN;
  // The brush takes its own copy of the pixels, so the caller may draw on the bitmap or delete it
  // afterwards without changing the brush.
  b->pattern = bm->image.copy();
  b->monoPattern = bm->bitsPixel == 1;
  return b;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  auto* f = Register(new GdiFont);
  f->kind = OBJ_FONT;
  f->lf = *lf;
  // Ends the name in our copy, whatever the caller passed, so the later readers of the field find
  // a terminator.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  RealizeFont(f);
  return f;
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Any nonzero flag becomes 1. A plain cast to a byte would turn a value such as 256 into 0.
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strikeOut != 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // Copies at most LF_FACESIZE - 1 characters, which leaves room for the terminator. A null face
  // copies nothing.
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

HGDIOBJ GetStockObject(int which) { return StockObject(which); }

// Fails for a dead handle and for an object still selected in some context, so a context's current
// handles stay valid. Callers must select the old object back before deleting theirs.
BOOL DeleteObject(HGDIOBJ obj) {
  if (!IsLive(obj)) return FALSE;
  if (GdiObj* o = AsObj(obj)) {
    if (o->stock) return TRUE;  // stock objects stay
    if (SelectedAnywhere(obj)) return FALSE;
  }
  // Taken out of the live set before it is freed, so the set never holds an address whose memory
  // is gone.
  LiveObjects().erase(obj);
  delete obj;
  return TRUE;
}

BOOL DeleteObject(HRGN rgn) { return DeleteObject(static_cast<HGDIOBJ>(rgn)); }

// Without a buffer the answer is the size needed. The types are tried in turn, and a handle that
// is none of them, such as a region, gives 0.
int GetObjectW(HGDIOBJ obj, int size, void* buffer) {
  if (GdiPen* p = AsPen(obj)) {
    if (!buffer) return sizeof(LOGPEN);
    if (size < int(sizeof(LOGPEN))) return 0;
    LOGPEN lp;
    lp.lopnStyle = p->style;
    lp.lopnWidth.x = p->width;
    lp.lopnColor = p->color;
    // The record is built locally and copied as bytes, so the caller's buffer needs no particular
    // alignment.
    std::memcpy(buffer, &lp, sizeof lp);
    return sizeof lp;
  }
  if (GdiBrush* b = AsBrush(obj)) {
    if (!buffer) return sizeof(LOGBRUSH);
    if (size < int(sizeof(LOGBRUSH))) return 0;
    LOGBRUSH lb;
    lb.lbStyle = b->style;
    lb.lbColor = b->color;
    lb.lbHatch = std::uintptr_t(b->hatch);
    std::memcpy(buffer, &lb, sizeof lb);
    return sizeof lb;
  }
  if (GdiFont* f = AsFont(obj)) {
    if (!buffer) return sizeof(LOGFONTW);
    // A font record may be cut to the buffer's size, unlike the others, which need room for the
    // whole record.
    int n = std::min<int>(size, sizeof(LOGFONTW));
    std::memcpy(buffer, &f->lf, size_t(n));
    return n;
  }
  if (GdiBitmap* bm = AsBitmap(obj)) {
    if (!buffer) return sizeof(BITMAP);
    if (size < int(sizeof(BITMAP))) return 0;
    BITMAP info;
    info.bmWidth = bm->image.width();
    info.bmHeight = bm->image.height();
    info.bmBitsPixel = WORD(bm->bitsPixel);
    // One-bit rows are padded to 16 bits: a width of 17 needs 2 words, 4 bytes. These are the
    // sizes CreateBitmap expects, not the layout in memory here.
    info.bmWidthBytes = bm->bitsPixel == 1 ? ((info.bmWidth + 15) / 16) * 2 : info.bmWidth * 4;
    std::memcpy(buffer, &info, sizeof info);
    return sizeof info;
  }
  return 0;
}

// Regions carry no kind field, so they are recognised by their type.
DWORD GetObjectType(HGDIOBJ obj) {
  if (GdiObj* o = AsObj(obj)) return o->kind;
  if (AsRegion(obj)) return OBJ_REGION;
  return 0;
}

BOOL UnrealizeObject(HGDIOBJ obj) { return IsLive(obj) ? TRUE : FALSE; }

// ============================================================================
// Bitmaps
namespace {
// The product is taken in 64 bits and limited to 2^28 pixels, which is 1 GB at 4 bytes each. Null
// means a bad size or no memory, and callers pass that on.
GdiBitmap* NewBitmap(int width, int height, int bitsPixel) {
  // Sizes are bounded so that a bad request fails instead of exhausting memory.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
      std::int64_t(width) * height > (std::int64_t(1) << 28))
    return nullptr;
  auto* b = new GdiBitmap;
  b->kind = OBJ_BITMAP;
  // Any depth other than 1 is stored with 32 bits a pixel, so callers that need the given depth
  // must keep it themselves, as CreateBitmap does.
  b->bitsPixel = bitsPixel == 1 ? 1 : 32;
  b->image = QImage(width, height, QImage::Format_RGB32);
  if (b->image.isNull()) {
    delete b;
    return nullptr;
  }
  b->image.fill(b->bitsPixel == 1 ? 0xFF000000u : 0xFF000000u);
  return Register(b);
}
}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  GdiBitmap* b = NewBitmap(width, height, int(bitsPerPixel));
  // Without initial bits the bitmap stays black. A failed creation returns null through the same
  // line.
  if (!b || !bits) return b;
  const BYTE* src = static_cast<const BYTE*>(bits);
  if (b->bitsPixel == 1) {
    // Rows begin on 16-bit boundaries: a width of 17 takes 4 bytes a row.
    int stride = ((width + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The highest bit of a byte is the leftmost pixel: pixel 0 is found by shifting 7 places,
        // pixel 7 by none.
        bool on = (src[y * stride + x / 8] >> (7 - x % 8)) & 1;
        *PixelAt(&b->image, x, y) = on ? 0xFFFFFFFFu : 0xFF000000u;
      }
  } else if (bitsPerPixel == 32) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Bytes come as blue, green, red; the fourth is ignored. The offset is computed as size_t
        // so that large pictures do not overflow an int.
        const BYTE* p = src + (size_t(y) * width + x) * 4;
        *PixelAt(&b->image, x, y) = qRgb(p[2], p[1], p[0]);
      }
  } else if (bitsPerPixel == 24) {
    // Rows of 24-bit pixels are padded to an even number of bytes: 3 pixels take 9 bytes, padded
    // to 10.
    int stride = ((width * 3 + 1) / 2) * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const BYTE* p = src + size_t(y) * stride + x * 3;
        *PixelAt(&b->image, x, y) = qRgb(p[2], p[1], p[0]);
      }
  }
  return b;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  int bits = 32;
  // A bitmap made to suit a monochrome memory context is monochrome too. A dead or null context
  // gives 32 bits.
  if (IsLiveDC(dc) && TargetIsMono(dc)) bits = 1;
  // A zero size gives the platform's 1x1 monochrome bitmap.
  if (width == 0 || height == 0) return NewBitmap(1, 1, 1);
  return NewBitmap(width, height, bits);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset) {
  // Cleared first, so the caller finds null there whenever the call fails.
  if (bits) *bits = nullptr;
  if (!info) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The pixels are handed out as they are stored: 32 bits, blue first.
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) return nullptr;
  GdiBitmap* b = NewBitmap(h.biWidth, std::abs(h.biHeight), 32);
  if (!b) return nullptr;
  b->image.fill(0xFF000000u);
  // The pointer leads straight into the bitmap's own pixels, so what the caller writes shows at
  // once. It belongs to the bitmap and ends with it.
  if (bits) *bits = b->image.bits();
  return b;
}

BOOL GetBitmapSize(HBITMAP bitmap, SIZE* size) {
  GdiBitmap* b = AsBitmap(bitmap);
  if (!b || !size) return FALSE;
  size->cx = b->image.width();
  size->cy = b->image.height();
  return TRUE;
}

// ============================================================================
// Device contexts
HDC CreateCompatibleDC(HDC) {
  // The argument only serves the signature and is not read. The new context starts on the shared
  // one-pixel bitmap, so a bitmap has to be selected before drawing is of use.
  HDC dc = new HDC__;
  dc->surface = Surface::Memory;
  InitDC(dc);
  dc->s.bitmap = DefaultMemoryBitmap();
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (!IsLiveDC(dc)) return FALSE;
  // The painter is ended while the picture it points into certainly still exists. The selected
  // objects are not freed: they belong to whoever made them.
  ReleasePainter(dc);
  LiveDCs().erase(dc);
  delete dc;
  return TRUE;
}

// Answers the object that was selected before, which callers keep and select back. Null means that
// nothing changed.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  if (!IsLiveDC(dc) || !IsLive(obj)) return nullptr;
  if (GdiRegion* r = AsRegion(obj)) {
    // Selecting a region sets the clip; the answer is the region's kind.
    return reinterpret_cast<HGDIOBJ>(std::intptr_t(SelectClipRgn(dc, r)));
  }
  GdiObj* o = AsObj(obj);
  if (!o) return nullptr;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case OBJ_PEN:
      old = dc->s.pen;
      dc->s.pen = obj;
      // A new pen starts its dash pattern from the beginning.
      dc->dashPos = 0;
      break;
    case OBJ_BRUSH:
      old = dc->s.brush;
      dc->s.brush = obj;
      break;
    case OBJ_FONT:
      old = dc->s.font;
      dc->s.font = obj;
      break;
    case OBJ_BITMAP:
      // Image and painter contexts have a fixed surface, so a bitmap cannot be put under them.
      if (dc->surface != Surface::Memory) return nullptr;
      // A bitmap lives in one memory context at a time.
      if (obj != DefaultMemoryBitmap() && SelectedAnywhere(obj, dc)) return nullptr;
      old = dc->s.bitmap;
      dc->s.bitmap = obj;
      // Once deselected, the old bitmap may be deleted by its owner at any time, so the shared
      // painter must let go of its pixels now. Selecting the same bitmap again keeps the painter.
      if (old != obj) ReleasePainter(dc);
      break;
    default:
      return nullptr;
  }
  return old;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  if (!IsLiveDC(dc)) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return dc->s.font;
    case OBJ_BITMAP: return dc->s.bitmap;
  }
  return nullptr;
}

// The answer is the depth of the stack after saving, counted from 1, and can be passed to
// RestoreDC as it is. 0 means failure.
int SaveDC(HDC dc) {
  if (!IsLiveDC(dc)) return 0;
  dc->saved.push_back(dc->s);
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  if (!IsLiveDC(dc)) return FALSE;
  int n = int(dc->saved.size());
  // Negative levels count from the top: with 3 states saved, -1 means 3 and -3 means 1.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  // Copied out before the stack is cut, because the next line drops this level together with all
  // levels above it.
  DcState st = dc->saved[size_t(level - 1)];
  dc->saved.resize(size_t(level - 1));
  // Objects deleted meanwhile give way to the defaults.
  if (!IsLive(st.pen)) st.pen = StockObject(BLACK_PEN);
  if (!IsLive(st.brush)) st.brush = StockObject(WHITE_BRUSH);
  if (!IsLive(st.font)) st.font = StockObject(SYSTEM_FONT);
  if (dc->surface == Surface::Memory &&
      (!IsLive(st.bitmap) || (st.bitmap != dc->s.bitmap && SelectedAnywhere(st.bitmap, dc))))
    st.bitmap = DefaultMemoryBitmap();
  // A different bitmap means different pixels under the shared painter. The bitmap was replaced by
  // the default one above if it was deleted or has since been selected elsewhere.
  if (st.bitmap != dc->s.bitmap) ReleasePainter(dc);
  dc->s = std::move(st);
  dc->dashPos = 0;
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!IsLiveDC(dc)) return 0;
  QSize sz = SurfaceSize(dc);
  switch (index) {
    case LOGPIXELSX: return dc->dpi;
    case LOGPIXELSY: return dc->dpiY;
    case HORZRES: return sz.width();
    case VERTRES: return sz.height();
    // The whole sheet where it is known, as on a printer. Otherwise the drawing surface is taken
    // as the whole.
    case PHYSICALWIDTH: return dc->physicalWidth > 0 ? dc->physicalWidth : sz.width();
    case PHYSICALHEIGHT: return dc->physicalHeight > 0 ? dc->physicalHeight : sz.height();
    // Millimetres from pixels: 1920 pixels at 96 dots an inch are 20 inches, 508 mm.
    case HORZSIZE: return int(std::lround(sz.width() * 25.4 / dc->dpi));
    case VERTSIZE: return int(std::lround(sz.height() * 25.4 / dc->dpiY));
    case BITSPIXEL: return TargetIsMono(dc) ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case TECHNOLOGY: return dc->surface == Surface::Painter ? DT_RASPRINTER : DT_RASDISPLAY;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800;  // bitblt, bitmap 64k, stretchblt
    case PHYSICALOFFSETX: return dc->offsetX;
    case PHYSICALOFFSETY: return dc->offsetY;
  }
  return 0;
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
  // 0 is black, a valid colour, so failure is told by CLR_INVALID. The setters that follow
  // likewise answer the previous value, or a value that cannot be one.
  if (!IsLiveDC(dc)) return CLR_INVALID;
  COLORREF old = dc->s.textColor;
  // The top byte of a COLORREF is dropped, so two equal colours also compare equal.
  dc->s.textColor = c & 0xFFFFFF;
  return old;
}
COLORREF GetTextColor(HDC dc) { return IsLiveDC(dc) ? dc->s.textColor : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF c) {
  if (!IsLiveDC(dc)) return CLR_INVALID;
  COLORREF old = dc->s.bkColor;
  dc->s.bkColor = c & 0xFFFFFF;
  return old;
}
COLORREF GetBkColor(HDC dc) { return IsLiveDC(dc) ? dc->s.bkColor : CLR_INVALID; }
int SetBkMode(HDC dc, int mode) {
  // An unknown mode is refused and the old one kept. 0 is neither of the modes, so it can stand
  // for failure.
  if (!IsLiveDC(dc) || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = dc->s.bkMode;
  dc->s.bkMode = mode;
  return old;
}
int GetBkMode(HDC dc) { return IsLiveDC(dc) ? dc->s.bkMode : 0; }
int SetROP2(HDC dc, int rop2) {
  // The range test matters to Rop2, which takes the low bits of rop2 - 1 as its table and would
  // turn a stray number into some other operation.
  if (!IsLiveDC(dc) || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  int old = dc->s.rop2;
  dc->s.rop2 = rop2;
  return old;
}
int GetROP2(HDC dc) { return IsLiveDC(dc) ? dc->s.rop2 : 0; }
int SetPolyFillMode(HDC dc, int mode) {
  if (!IsLiveDC(dc) || (mode != ALTERNATE && mode != WINDING)) return 0;
  int old = dc->s.polyFill;
  dc->s.polyFill = mode;
  return old;
}
int GetPolyFillMode(HDC dc) { return IsLiveDC(dc) ? dc->s.polyFill : 0; }
UINT SetTextAlign(HDC dc, UINT align) {
  // 0 is the ordinary left and top alignment, so failure needs another value, with all bits set.
  if (!IsLiveDC(dc)) return 0xFFFFFFFFu;
  UINT old = dc->s.textAlign;
  dc->s.textAlign = align;
  return old;
}
UINT GetTextAlign(HDC dc) { return IsLiveDC(dc) ? dc->s.textAlign : 0xFFFFFFFFu; }
int SetStretchBltMode(HDC dc, int mode) {
  if (!IsLiveDC(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = dc->s.stretchMode;
  dc->s.stretchMode = mode;
  return old;
}
int GetStretchBltMode(HDC dc) { return IsLiveDC(dc) ? dc->s.stretchMode : 0; }
// The origin is in device pixels and is not moved by the viewport or window origin. BrushColor
// subtracts it from the pixel's position.
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  if (!IsLiveDC(dc)) return FALSE;
  if (old) *old = dc->s.brushOrg;
  dc->s.brushOrg = Point(x, y);
  return TRUE;
}
int SetArcDirection(HDC dc, int direction) {
  if (!IsLiveDC(dc) || (direction != AD_CLOCKWISE && direction != AD_COUNTERCLOCKWISE)) return 0;
  int old = dc->s.arcDirection;
  dc->s.arcDirection = direction;
  return old;
}
int GetArcDirection(HDC dc) { return IsLiveDC(dc) ? dc->s.arcDirection : 0; }

// Replaces the viewport origin, which shifts everything drawn later. With viewport x 10 and window
// x 4 the logical x 0 falls on device x 6. Pixels already drawn and the clip, kept in device
// units, stay where they are.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  if (!IsLiveDC(dc)) return FALSE;
  if (old) *old = dc->s.viewportOrg;
  dc->s.viewportOrg = Point(x, y);
  return TRUE;
}
BOOL GetViewportOrgEx(HDC dc, POINT* org) {
  if (!IsLiveDC(dc) || !org) return FALSE;
  *org = dc->s.viewportOrg;
  return TRUE;
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  if (!IsLiveDC(dc)) return FALSE;
  if (old) *old = dc->s.viewportOrg;
  dc->s.viewportOrg.x += dx;
  dc->s.viewportOrg.y += dy;
  return TRUE;
}
// The window origin counts against the viewport: raising it by 5 moves later drawing 5 pixels to
// the left or up.
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  if (!IsLiveDC(dc)) return FALSE;
  if (old) *old = dc->s.windowOrg;
  dc->s.windowOrg = Point(x, y);
  return TRUE;
}
BOOL GetWindowOrgEx(HDC dc, POINT* org) {
  if (!IsLiveDC(dc) || !org) return FALSE;
  *org = dc->s.windowOrg;
  return TRUE;
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
  if (!IsLiveDC(dc)) return FALSE;
  if (old) *old = dc->s.windowOrg;
  dc->s.windowOrg.x += dx;
  dc->s.windowOrg.y += dy;
  return TRUE;
}
// Converts the points in place. There is no scale, so the offset is added once to each. No points
// at all is a success, even with a null pointer.
BOOL LPtoDP(HDC dc, POINT* pts, int count) {
  if (!IsLiveDC(dc) || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    pts[i].x += Ox(dc);
    pts[i].y += Oy(dc);
  }
  return TRUE;
}
BOOL DPtoLP(HDC dc, POINT* pts, int count) {
  if (!IsLiveDC(dc) || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    pts[i].x -= Ox(dc);
    pts[i].y -= Oy(dc);
  }
  return TRUE;
}

// ============================================================================
// Lines and shapes
BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  // Moving starts a new figure, so the dashes begin again at the position set here. Nothing is
  // drawn.
  if (!IsLiveDC(dc)) return FALSE;
  if (old) *old = dc->s.pos;
  dc->s.pos = Point(x, y);
  dc->dashPos = 0;
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* pos) {
  if (!IsLiveDC(dc) || !pos) return FALSE;
  *pos = dc->s.pos;
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (!IsLiveDC(dc)) return FALSE;
  // The stored position is logical and converted only now, so origins changed since MoveToEx apply
  // to both ends.
  QPoint a = Dev(dc, dc->s.pos.x, dc->s.pos.y), b = Dev(dc, x, y);
  DeviceLine(dc, a.x(), a.y(), b.x(), b.y());
  // The end pixel was left out, and the next LineTo starts on it. The position moves on even when
  // the pen draws nothing.
  dc->s.pos = Point(x, y);
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* pts, int count) {
  if (!IsLiveDC(dc) || !pts || count < 2) return FALSE;
  // The pattern starts once and runs through the joints, as every segment continues the context's
  // dash position. The current position is neither used nor changed.
  dc->dashPos = 0;
  const LinePen pen(dc);
  // Each segment leaves out its end and the next one draws it, so joints are drawn once and the
  // very last point of the line stays blank.
  for (int i = 1; i < count; ++i) {
    QPoint a = Dev(dc, pts[i - 1].x, pts[i - 1].y), b = Dev(dc, pts[i].x, pts[i].y);
    pen.Line(a.x(), a.y(), b.x(), b.y());
  }
  return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* pts, int count) {
  if (!IsLiveDC(dc) || !pts || count < 1) return FALSE;
  // Goes through LineTo, so it starts at the current position, leaves that at the last point and
  // carries on a dash pattern already begun.
  for (int i = 0; i < count; ++i) LineTo(dc, pts[i].x, pts[i].y);
  return TRUE;
}

namespace {
// Takes points in device coordinates. A null brush means no filling, and the outline is drawn
// separately by OutlinePolygons.
void FillPolygons(HDC dc, const std::vector<QPolygon>& polys, const GdiBrush* brush) {
  if (!brush || brush->style == BS_NULL) return;
  if (polys.size() == 1 && !gExactPaths) {
    // One polygon goes to the painter as it is, without a path around it.
    const QPolygon& poly = polys.front();
    const Qt::FillRule rule = dc->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    QBrush qb = QtBrush(dc, brush);
    PaintWithQt(
        dc, poly.boundingRect(), true,
        [&](QPainter& p) {
          p.setPen(Qt::NoPen);
          p.setBrush(qb);
          p.drawPolygon(poly, rule);
        },
        true);
    return;
  }
  QPainterPath path;
  path.setFillRule(dc->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  // All polygons go into one path, because the fill rule has to see them together: with ALTERNATE
  // a polygon inside another cuts a hole.
  for (const auto& p : polys) path.addPolygon(p), path.closeSubpath();
  QBrush qb = QtBrush(dc, brush);
  PaintWithQt(dc, path.boundingRect().toAlignedRect(), true, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(qb);
    p.drawPath(path);
  });
}

void OutlinePolygons(HDC dc, const std::vector<QPolygon>& polys) {
  GdiPen* pen = AsPen(dc->s.pen);
  if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) return;
  for (const auto& poly : polys) {
    // Thin pens on a picture use the pixel routines, which give the exact dashes and end pixels.
    // Wide pens and painter surfaces need Qt's stroker.
    if (IsCosmetic(pen) && Target(dc)) {
      DeviceOutline(dc, poly);
    } else {
      QPen qp = QtPen(dc, pen, true);
      PaintWithQt(dc, poly.boundingRect().adjusted(-pen->width, -pen->width, pen->width, pen->width), true,
                  [&](QPainter& p) {
                    p.setPen(qp);
                    p.setBrush(Qt::NoBrush);
                    p.drawPolygon(poly);
                  });
    }
  }
}
}  // namespace

BOOL PolyPolygon(HDC dc, const POINT* pts, const int* counts, int polygons) {
  if (!IsLiveDC(dc) || !pts || !counts || polygons <= 0) return FALSE;
  std::vector<QPolygon> polys;
  // Runs through the one array in which the points of all polygons lie one after another.
  int k = 0;
  for (int i = 0; i < polygons; ++i) {
    // Tested before anything is painted, so a bad count leaves the picture untouched.
    if (counts[i] < 2) return FALSE;
    QPolygon poly;
    for (int j = 0; j < counts[i]; ++j, ++k) poly << Dev(dc, pts[k].x, pts[k].y);
    polys.push_back(poly);
  }
  // The filling goes first, so the outline covers its edge.
  FillPolygons(dc, polys, AsBrush(dc->s.brush));
  OutlinePolygons(dc, polys);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int count) { return PolyPolygon(dc, pts, &count, 1); }

BOOL Rectangle(HDC dc, int l, int t, int r, int b) {
  if (!IsLiveDC(dc)) return FALSE;
  QRect box = DevBox(dc, l, t, r, b);
  int x0 = box.left(), y0 = box.top(), x1 = x0 + box.width(), y1 = y0 + box.height();  // right/bottom excluded
  GdiPen* pen = AsPen(dc->s.pen);
  GdiBrush* brush = AsBrush(dc->s.brush);
  bool nullPen = !pen || (pen->style & PS_STYLE_MASK) == PS_NULL;
  // A box from 0 to 10 fills pixels 0 to 8 here, since the excluded edge moves to 9.
  if (nullPen) {
    // Without a pen the filled area is one pixel smaller each way.
    FillDeviceRect(dc, x0, y0, x1 - 1, y1 - 1, brush, dc->s.rop2);
    return TRUE;
  }
  if (x1 - x0 < 1 || y1 - y0 < 1) return TRUE;
  int w = IsCosmetic(pen) ? 1 : pen->width;
  if (IsCosmetic(pen) && Target(dc)) {
    // The inside alone is filled and the border left to the outline. Under an exclusive-or
    // operation a border both filled and drawn would come out wrong.
    FillDeviceRect(dc, x0 + 1, y0 + 1, x1 - 1, y1 - 1, brush, dc->s.rop2);
    // The corners are the last pixels inside the box, given clockwise, so the dash pattern runs
    // round from the top left.
    const QPoint corners[] = {QPoint(x0, y0), QPoint(x1 - 1, y0), QPoint(x1 - 1, y1 - 1), QPoint(x0, y1 - 1)};
    DeviceOutline(dc, std::span<const QPoint>(corners));
    return TRUE;
  }
  // A wide pen is centred on the outline; an inside-frame pen stays within.
  QRect outline(x0, y0, x1 - x0 - 1, y1 - y0 - 1);
  // Moves the centre line inwards by half the pen: 5 pixels wide moves 2 on each side, 4 pixels
  // wide moves 2 at the left and top and 1 at the right and bottom.
  if ((pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME && w > 1) outline.adjust(w / 2, w / 2, -(w - 1) / 2, -(w - 1) / 2);
  FillDeviceRect(dc, x0 + 1, y0 + 1, x1 - 1, y1 - 1, brush, dc->s.rop2);
  QPen qp = QtPen(dc, pen, true);
  // Wide pens have round joins by default, which would round off the corners of the rectangle.
  qp.setJoinStyle(Qt::MiterJoin);
  PaintWithQt(dc, box.adjusted(-w, -w, w, w), true, [&](QPainter& p) {
    p.setPen(qp);
    p.setBrush(Qt::NoBrush);
    p.drawRect(outline);
  });
  return TRUE;
}

BOOL RoundRect(HDC dc, int l, int t, int r, int b, int width, int height) {
  if (!IsLiveDC(dc)) return FALSE;
  QRect box = DevBox(dc, l, t, r, b);
  // One pixel smaller than the box for the same reason as in ArcShape. The width and height given
  // are full axes of the corner ellipse, while Qt wants radii, hence the halves below.
  QRectF qbox(box.left(), box.top(), box.width() - 1, box.height() - 1);
  QPen qp = QtPen(dc, AsPen(dc->s.pen), true);
  QBrush qb = QtBrush(dc, AsBrush(dc->s.brush));
  PaintWithQt(dc, box, true, [&](QPainter& p) {
    p.setPen(qp);
    p.setBrush(qb);
    p.drawRoundedRect(qbox, width / 2.0, height / 2.0);
  });
  return TRUE;
}

// Filling and outline are drawn in one call by Qt, unlike Rectangle, where the pixel routines do
// both for thin pens.
BOOL Ellipse(HDC dc, int l, int t, int r, int b) {
  if (!IsLiveDC(dc)) return FALSE;
  QRect box = DevBox(dc, l, t, r, b);
  GdiPen* pen = AsPen(dc->s.pen);
  // Without a pen the interior alone is one pixel smaller, as with rectangles.
  QRectF qbox(box.left(), box.top(), box.width() - 1, box.height() - 1);
  QPen qp = QtPen(dc, pen, true);
  QBrush qb = QtBrush(dc, AsBrush(dc->s.brush));
  PaintWithQt(dc, box, true, [&](QPainter& p) {
    p.setPen(qp);
    p.setBrush(qb);
    p.drawEllipse(qbox);
  });
  return TRUE;
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, ArcKind::Arc, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, ArcKind::Pie, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(dc, ArcKind::Chord, l, t, r, b, xs, ys, xe, ye);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!IsLiveDC(dc) || !rect) return 0;
  GdiBrush* b = AsBrush(brush);
  if (!b) return 0;
  // The corners are converted but not put in order, so a rectangle with right less than left
  // paints nothing and still answers 1. The context's raster operation and selected brush play no
  // part.
  QPoint a = Dev(dc, rect->left, rect->top), e = Dev(dc, rect->right, rect->bottom);
  FillDeviceRect(dc, a.x(), a.y(), e.x(), e.y(), b, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!IsLiveDC(dc) || !rect) return 0;
  GdiBrush* b = AsBrush(brush);
  if (!b) return 0;
  QPoint a = Dev(dc, rect->left, rect->top), e = Dev(dc, rect->right, rect->bottom);
  if (e.x() <= a.x() || e.y() <= a.y()) return 1;
  // Four strips one pixel thick. They overlap at the corners, which does not show because all are
  // plain copies with the same brush.
  FillDeviceRect(dc, a.x(), a.y(), e.x(), a.y() + 1, b, R2_COPYPEN);
  FillDeviceRect(dc, a.x(), e.y() - 1, e.x(), e.y(), b, R2_COPYPEN);
  FillDeviceRect(dc, a.x(), a.y(), a.x() + 1, e.y(), b, R2_COPYPEN);
  FillDeviceRect(dc, e.x() - 1, a.y(), e.x(), e.y(), b, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  if (!IsLiveDC(dc) || !rect) return FALSE;
  // DSTINVERT turns every bit of the colour, so a second call with the same rectangle brings the
  // picture back.
  return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  if (!IsLiveDC(dc) || !rect) return FALSE;
  QImage* img = Target(dc);
  if (!img) return FALSE;
  QPoint a = Dev(dc, rect->left, rect->top), e = Dev(dc, rect->right, rect->bottom);
  if (e.x() <= a.x() || e.y() <= a.y()) return TRUE;
  Clipper clip(dc);
  bool mono = TargetIsMono(dc);
  // Every other pixel of the border, inverted; each pixel once, so that a
  // second call restores the picture.
  auto dot = [&](int x, int y) {
    // The pattern follows device coordinates, so it does not depend on where the rectangle starts.
    // An exclusive or with white inverts the pixel.
    if (((x + y) & 1) == 0) Plot(dc, img, mono, clip, x, y, 0xFFFFFF, R2_XORPEN);
  };
  // Only the part that can show is walked.
  const int xs = std::max(a.x(), clip.box.left()), xe = std::min(e.x() - 1, clip.box.right());
  // The side columns leave out the first and last row, which the horizontal edges have covered. A
  // corner inverted twice would disappear.
  const int ys = std::max(a.y() + 1, clip.box.top()), ye = std::min(e.y() - 2, clip.box.bottom());
  for (int x = xs; x <= xe; ++x) {
    dot(x, a.y());
    // In a rectangle one row high the top and bottom edges are the same pixels and must be
    // inverted once. The test for the columns below serves the same purpose.
    if (e.y() - 1 > a.y()) dot(x, e.y() - 1);
  }
  for (int y = ys; y <= ye; ++y) {
    dot(a.x(), y);
    if (e.x() - 1 > a.x()) dot(e.x() - 1, y);
  }
  return TRUE;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  if (!IsLiveDC(dc) || !rect) return FALSE;
  // Works on a copy, so the caller's rectangle changes only when BF_ADJUST asks for it.
  RECT r = *rect;
  // Colours of the outer and inner rings: top-left, bottom-right.
  struct Ring { int tl, br; bool on; };
  Ring rings[2] = {{0, 0, false}, {0, 0, false}};
  if (edge & BDR_RAISEDOUTER) rings[0] = {COLOR_3DLIGHT, COLOR_3DDKSHADOW, true};
  else if (edge & BDR_SUNKENOUTER) rings[0] = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, true};
  if (edge & BDR_RAISEDINNER) rings[1] = {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, true};
  else if (edge & BDR_SUNKENINNER) rings[1] = {COLOR_3DDKSHADOW, COLOR_3DLIGHT, true};
  // The three styles are applied in turn, each replacing the colours chosen before, so BF_MONO
  // wins over BF_FLAT and BF_FLAT over BF_SOFT.
  if (flags & BF_SOFT) {
    if (edge & BDR_RAISEDOUTER) rings[0] = {COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, true};
    if (edge & BDR_RAISEDINNER) rings[1] = {COLOR_3DLIGHT, COLOR_BTNSHADOW, true};
  }
  if (flags & BF_FLAT) {
    if (rings[0].on) rings[0] = {COLOR_BTNSHADOW, COLOR_BTNSHADOW, true};
    if (rings[1].on) rings[1] = {COLOR_BTNFACE, COLOR_BTNFACE, true};
  }
  if (flags & BF_MONO) {
    if (rings[0].on) rings[0] = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, true};
    if (rings[1].on) rings[1] = {COLOR_WINDOW, COLOR_WINDOW, true};
  }
  auto fill = [&](int l, int t, int rr, int b, int color) {
    QPoint a = Dev(dc, l, t), e = Dev(dc, rr, b);
    if (e.x() > a.x() && e.y() > a.y()) FillDevice(dc, QRect(a, e - QPoint(1, 1)), SysRgb(color));
  };
  // The outer ring is drawn first and each ring shrinks the rectangle for the next. A full raised
  // edge takes 2 pixels from every side: 20 by 20 leaves 16 by 16.
  for (const Ring& ring : rings) {
    if (!ring.on) continue;
    // A rectangle used up by the outer ring has no room for the inner one.
    if (r.right <= r.left || r.bottom <= r.top) break;
    if (flags & BF_TOP) fill(r.left, r.top, r.right, r.top + 1, ring.tl);
    if (flags & BF_LEFT) fill(r.left, r.top, r.left + 1, r.bottom, ring.tl);
    // Bottom and right come after top and left, so the corners they share take the bottom-right
    // colour.
    if (flags & BF_BOTTOM) fill(r.left, r.bottom - 1, r.right, r.bottom, ring.br);
    if (flags & BF_RIGHT) fill(r.right - 1, r.top, r.right, r.bottom, ring.br);
    // Only a side that was asked for shrinks the rectangle, so with a missing border the middle
    // reaches the edge there.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if (flags & BF_MIDDLE) fill(r.left, r.top, r.right, r.bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (!IsLiveDC(dc) || !rect) return FALSE;
  RECT r = *rect;
  auto fill = [&](const RECT& rr, int color) {
    QPoint a = Dev(dc, rr.left, rr.top), e = Dev(dc, rr.right, rr.bottom);
    if (e.x() > a.x() && e.y() > a.y()) FillDevice(dc, QRect(a, e - QPoint(1, 1)), SysRgb(color));
  };
  bool inactive = state & DFCS_INACTIVE;
  // The glyph of a disabled control uses the shadow colour, the others the button text colour.
  int glyphColor = inactive ? COLOR_BTNSHADOW : COLOR_BTNTEXT;
  if (type == DFC_BUTTON) {
    UINT kind = state & 0xFF;
    if (kind == DFCS_BUTTONPUSH) {
      // A checked push button looks pressed in as well.
      bool pushed = state & (DFCS_PUSHED | DFCS_CHECKED);
      DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST |
                                                               ((state & DFCS_FLAT) ? UINT(BF_FLAT) : 0u));
      if (state & DFCS_ADJUSTRECT) *rect = r;
      return TRUE;
    }
    // Check boxes and radio buttons: a square of the smaller side.
    int side = std::min(r.right - r.left, r.bottom - r.top);
    RECT box{{r.left}, {r.top + (r.bottom - r.top - side) / 2}, {r.left + side}, {0}};
    // The square is at the left and centred vertically: in a rectangle 13 wide and 21 high the
    // side is 13 and the box starts 4 pixels down.
    box.bottom = box.top + side;
    bool pushed = state & DFCS_PUSHED;
    if (kind == DFCS_BUTTONRADIO) {
      HBRUSH face = GetSysColorBrush(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW);
      // The caller's brush and pen are remembered here and selected back at the end, so the
      // context leaves as it came.
      HGDIOBJ oldBrush = SelectObject(dc, face);
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left, box.top, box.right, box.bottom);
      HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      SelectObject(dc, shadow);
      // In the default counter-clockwise direction this runs from the upper right over the top and
      // left to the lower left, the shaded half. The second arc draws the other half in the light
      // colour.
      Arc(dc, box.left, box.top, box.right, box.bottom, box.right, box.top, box.left, box.bottom);
      HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      SelectObject(dc, light);
      Arc(dc, box.left, box.top, box.right, box.bottom, box.left, box.bottom, box.right, box.top);
      if (state & DFCS_CHECKED) {
        // The dot is a third of the side, at least 2 pixels: a side of 13 gives 4. The extra 1 in
        // the ellipse's corners makes up for the pixel that shapes without a pen lose.
        int d = std::max(2, side / 3);
        int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        SelectObject(dc, GetStockObject(NULL_PEN));
        HBRUSH dot = CreateSolidBrush(GetSysColor(glyphColor));
        SelectObject(dc, dot);
        Ellipse(dc, cx - d / 2, cy - d / 2, cx - d / 2 + d + 1, cy - d / 2 + d + 1);
        // Another brush goes in first, because DeleteObject refuses a brush that is still
        // selected.
        SelectObject(dc, face);
        DeleteObject(dot);
      }
      // The old pen and brush return before the two pens are deleted, for the same reason.
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(shadow);
      DeleteObject(light);
      return TRUE;
    }
    // Check box.
    if (state & DFCS_FLAT) {
      fill(box, COLOR_BTNSHADOW);
      RECT in = box;
      InflateRect(in, -1, -1);
      fill(in, pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW);
    } else {
      RECT in = box;
      DrawEdge(dc, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      fill(in, pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW);
    }
    if (state & DFCS_CHECKED) {
      // A tick of three-pixel-high strokes in the middle of the box.
      int s = side, ox = box.left + s / 2 - 4, oy = box.top + s / 2 - 3;
      QImage* img = Target(dc);
      if (img) {
        Clipper clip(dc);
        QRgb c = SysRgb(glyphColor);
        // The upper edge of the tick in each of its 7 columns: down from 2 to 4 and then up to 0.
        // Every column is three pixels high.
        static const int ys[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int i = 0; i < 7; ++i)
          for (int k = 0; k < 3; ++k) {
            QPoint p = Dev(dc, ox + i, oy + ys[i] + k);
            Plot(dc, img, TargetIsMono(dc), clip, p.x(), p.y(), c, R2_COPYPEN);
          }
      }
    }
    return TRUE;
  }
  if (type == DFC_CAPTION || type == DFC_SCROLL) {
    bool pushed = state & DFCS_PUSHED;
    RECT in = r;
    DrawEdge(dc, &in, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST |
                                                              ((state & DFCS_FLAT) ? UINT(BF_FLAT) : 0u));
    QImage* img = Target(dc);
    if (!img) return TRUE;
    Clipper clip(dc);
    QRgb c = SysRgb(glyphColor);
    int w = in.right - in.left, h = in.bottom - in.top;
    // The glyph of a pressed button moves one pixel right and down along with the sunken face.
    int cx = in.left + w / 2 + (pushed ? 1 : 0), cy = in.top + h / 2 + (pushed ? 1 : 0);
    // The glyph size follows the smaller inner side: 14 by 12 gives 12 / 2 - 1 = 5. The clamp
    // keeps a glyph visible in tiny buttons and bounds the loops in huge ones.
    int s = std::clamp(std::min(w, h) / 2 - 1, 2, 512);
    auto px = [&](int x, int y) {
      QPoint p = Dev(dc, x, y);
      Plot(dc, img, TargetIsMono(dc), clip, p.x(), p.y(), c, R2_COPYPEN);
    };
    UINT kind = state & 0xFF;
    if (type == DFC_CAPTION) {
      if (kind == DFCS_CAPTIONCLOSE) {
        // Two diagonals, each drawn two pixels wide so that the cross does not look thin.
        for (int i = -s / 2; i <= s / 2; ++i) {
          px(cx + i, cy + i), px(cx + i + 1, cy + i);
          px(cx + i, cy - i), px(cx + i + 1, cy - i);
        }
      } else if (kind == DFCS_CAPTIONMIN) {
        for (int i = -s / 2; i <= s / 2; ++i) px(cx + i, cy + s / 2), px(cx + i, cy + s / 2 - 1);
      } else if (kind == DFCS_CAPTIONMAX || kind == DFCS_CAPTIONRESTORE) {
        // A window outline whose top edge is two pixels thick, like a title bar.
        int l = cx - s / 2, t = cy - s / 2, rr = cx + s / 2, b = cy + s / 2;
        for (int x = l; x <= rr; ++x) px(x, t), px(x, t + 1), px(x, b);
        for (int y = t; y <= b; ++y) px(l, y), px(rr, y);
      } else if (kind == DFCS_CAPTIONHELP) {
        for (int y = cy - s / 2; y <= cy + s / 4; ++y) px(cx, y);
        px(cx, cy + s / 2);
      }
    } else {
      // Scroll arrows: a filled triangle pointing the way.
      int n = std::max(1, s / 2);
      // Row i of the triangle has 2i + 1 pixels, starting from the tip: a size of 5 gives n = 2,
      // with rows of 1 and 3. The direction decides which way the rows are laid.
      for (int i = 0; i < n; ++i)
        for (int k = -i; k <= i; ++k) {
          switch (kind) {
            case DFCS_SCROLLUP: px(cx + k, cy - n / 2 + i); break;
            case DFCS_SCROLLDOWN:
            case DFCS_SCROLLCOMBOBOX: px(cx + k, cy + n / 2 - i); break;
            case DFCS_SCROLLLEFT: px(cx - n / 2 + i, cy + k); break;
            case DFCS_SCROLLRIGHT: px(cx + n / 2 - i, cy + k); break;
          }
        }
    }
    return TRUE;
  }
  return FALSE;
}

// ============================================================================
// Pixels and fills
COLORREF GetPixel(HDC dc, int x, int y) {
  if (!IsLiveDC(dc)) return CLR_INVALID;
  QImage* img = Target(dc);
  if (!img) return CLR_INVALID;
  QPoint p = Dev(dc, x, y);
  // A point that is clipped away answers CLR_INVALID even if the picture has a pixel there. The
  // test also keeps the read below inside the picture.
  if (!Clipper(dc)(p.x(), p.y())) return CLR_INVALID;
  return ToColorRef(*PixelAt(img, p.x(), p.y()));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  if (!IsLiveDC(dc)) return CLR_INVALID;
  QImage* img = Target(dc);
  if (!img) return CLR_INVALID;
  QPoint p = Dev(dc, x, y);
  Clipper clip(dc);
  if (!clip(p.x(), p.y())) return CLR_INVALID;
  Plot(dc, img, TargetIsMono(dc), clip, p.x(), p.y(), ToQRgb(color) & 0xFFFFFFu, R2_COPYPEN);
  // Read back from the picture, so the caller learns the colour really stored. On a monochrome
  // bitmap that is black or white.
  return ToColorRef(*PixelAt(img, p.x(), p.y()));
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type) {
  if (!IsLiveDC(dc)) return FALSE;
  QImage* img = Target(dc);
  if (!img) return FALSE;
  GdiBrush* brush = AsBrush(dc->s.brush);
  QPoint start = Dev(dc, x, y);
  Clipper clip(dc);
  if (!clip(start.x(), start.y())) return FALSE;
  // Alpha is left out of the comparison, as two pixels of the same colour may differ in it.
  const QRgb key = ToQRgb(color) & 0xFFFFFFu;
  // One test for both kinds: a surface fill spreads over pixels of the given colour, a border fill
  // over everything that is not of that colour.
  auto inside = [&](int px, int py) {
    QRgb c = *PixelAt(img, px, py) & 0xFFFFFFu;
    return type == FLOODFILLSURFACE ? c == key : c != key;
  };
  if (!inside(start.x(), start.y())) return FALSE;
  // Scan-line fill over a visited map (a hatched brush may leave pixels
  // that still look unfilled); bounded by the clip box, no recursion.
  QRect box = clip.box;
  // One byte for each pixel of the clip box, addressed relative to its corner by idx. Callers of
  // idx must stay within the box.
  std::vector<uint8_t> seen(size_t(box.width()) * size_t(box.height()), 0);
  auto idx = [&](int px, int py) { return size_t(py - box.top()) * size_t(box.width()) + size_t(px - box.left()); };
  std::vector<QPoint> stack{start};
  std::vector<QPoint> spans;  // (x0, x1) per row stored as pairs
  std::vector<int> spanRows;
  while (!stack.empty()) {
    QPoint p = stack.back();
    stack.pop_back();
    int py = p.y();
    // A point may have been reached from another row since it was put on the stack, so it is
    // tested again when it is taken off.
    if (seen[idx(p.x(), py)] || !clip(p.x(), py) || !inside(p.x(), py)) continue;
    int x0 = p.x(), x1 = p.x();
    while (x0 - 1 >= box.left() && !seen[idx(x0 - 1, py)] && clip(x0 - 1, py) && inside(x0 - 1, py)) --x0;
    while (x1 + 1 <= box.right() && !seen[idx(x1 + 1, py)] && clip(x1 + 1, py) && inside(x1 + 1, py)) ++x1;
    // Marked at once, before the rows above and below are searched, so the fill cannot come back
    // to this span.
    for (int px = x0; px <= x1; ++px) seen[idx(px, py)] = 1;
    spans.emplace_back(x0, x1);
    spanRows.push_back(py);
    for (int ny : {py - 1, py + 1}) {
      if (ny < box.top() || ny > box.bottom()) continue;
      bool run = false;
      for (int px = x0; px <= x1; ++px) {
        bool ok = !seen[idx(px, ny)] && clip(px, ny) && inside(px, ny);
        // One point is enough for each connected run, since the whole run is found from it. In a
        // row where pixels 2 to 5 and 8 to 9 qualify, only 2 and 8 are pushed.
        if (ok && !run) stack.emplace_back(px, ny);
        run = ok;
      }
    }
  }
  bool mono = TargetIsMono(dc);
  // Painting waits until the search is over: new colours in the picture would change what the test
  // sees. Without a live brush nothing is painted.
  for (size_t i = 0; i < spans.size(); ++i)
    for (int px = spans[i].x(); px <= spans[i].y(); ++px) {
      QRgb c;
      if (BrushColor(dc, brush, px, spanRows[i], c)) Plot(dc, img, mono, clip, px, spanRows[i], c, R2_COPYPEN);
    }
  return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF color) { return ExtFloodFill(dc, x, y, color, FLOODFILLBORDER); }

// ============================================================================
// Blits
namespace {
bool RopUsesSource(DWORD rop) {
  // The source matters when some pair of table entries that differ only in the source bit are
  // unequal. 0xCC gives 0x33 against 0, so it is used; 0xF0, the pattern alone, gives 0x30 on both
  // sides.
  unsigned code = (rop >> 16) & 0xFF;
  return ((code >> 2) & 0x33) != (code & 0x33);
}

// The source pixel as the destination sees it: a monochrome source paints
// 0 in the destination's text colour and 1 in its background colour; a
// colour source onto a monochrome destination gives 1 where it has the
// source's background colour.
struct SourceReader {
  // Set up once per blit. The colours are stored without alpha, so they can be compared with
  // masked pixels directly.
  HDC src;
  QImage* img;
  bool srcMono, dstMono;
  QRgb text, bk, srcBk;
  QRgb At(int x, int y) const {
    QRgb c = *PixelAt(img, x, y) & 0xFFFFFFu;
    if (srcMono && !dstMono) return (c & 0xFFFFFFu) == 0 ? text : bk;
    // Here 1 is written as white and 0 as black, the two values a monochrome bitmap holds.
    if (!srcMono && dstMono) return c == srcBk ? 0xFFFFFFu : 0;
    return c;
  }
};

// Copies n pixels, opaque as every copied pixel is (never overlapping: a
// copy within one picture reads from a copy of it).
void CopyOpaque(QRgb* __restrict d, const QRgb* __restrict s, int n) {
  // __restrict lets the compiler copy several pixels at a time. It is a promise by the caller that
  // the two rows do not overlap.
  for (int j = 0; j < n; ++j) d[j] = 0xFF000000u | s[j];
}

// One row of a blit: destination pixels [0, n) of row `d`, each with its
// source pixel (or none) and pattern colour.
template <class Op>
void BltRow(QRgb* d, int n, const int* col, const QRgb* srow, const SourceReader& reader, int sy, bool useSrc,
            bool plain, const std::function<QRgb(int)>* patAt, QRgb pat, bool mono, Op op) {
  // The operation comes in as a template parameter, so each raster operation gets its own loop
  // with the arithmetic in place and no call per pixel.
  for (int k = 0; k < n; ++k) {
    QRgb sv = 0;
    if (useSrc) {
      const int sx = col[k];
      // A column outside the source leaves the destination pixel as it was. It is not painted
      // black.
      if (sx < 0) continue;
      sv = plain ? (srow[sx] & 0xFFFFFFu) : reader.At(sx, sy);
    }
    const QRgb pv = patAt ? (*patAt)(k) : pat;
    // Operations such as "not source" set the upper bits too, so the result is masked and made
    // opaque before it is stored.
    const QRgb v = 0xFF000000u | (op(pv, sv, d[k] & 0xFFFFFFu) & 0xFFFFFFu);
    d[k] = mono ? SnapMono(v) : v;
  }
}

// A blit by whole rows, with the same pixels as the pixel-by-pixel route
// below: the source column of every destination column worked out once,
// the brush and the raster operation resolved once, the clip taken as its
// rectangles, and a plain copy of one size as a copy of row pieces.
void BltRows(HDC dst, QImage* dimg, const SourceReader& reader, bool useSrc, QPoint s0, DWORD rop,
             const GdiBrush* brush, bool mono, const Clipper& clip, const QRect& area, int dx0, int dy0, int w,
             int h, int ws, int hs) {
  if (area.isEmpty()) return;
  const int adw = std::abs(w), adh = std::abs(h);
  const int sw = useSrc ? reader.img->width() : 0, sh = useSrc ? reader.img->height() : 0;
  // When both sides are colour or both are monochrome the source pixel is taken as it is.
  // Otherwise SourceReader has to translate each one.
  const bool plain = useSrc && reader.srcMono == reader.dstMono;  // no colour translation
  // Source column per destination column of the area (-1: outside the source).
  std::vector<int> col;
  bool oneToOne = false;
  if (useSrc) {
    col.resize(size_t(area.width()));
    for (int px = area.left(); px <= area.right(); ++px) {
      int ix = px - dx0;
      if (w < 0) ix = adw - 1 - ix;
      // Takes the source pixel under the middle of each destination pixel. Shrinking 4 to 2 picks
      // columns 1 and 3; stretching 2 to 4 gives 0, 0, 1, 1. The product is in 64 bits.
      int sx = s0.x() + int((std::int64_t(2 * ix + 1) * ws) / (2 * std::int64_t(adw)));
      // A negative source width reads leftwards, beginning with the pixel just before the start
      // point.
      if (ws < 0) sx -= 1;
      col[size_t(px - area.left())] = sx >= 0 && sx < sw ? sx : -1;
    }
    // Equal and positive widths mean that the source columns follow one another, so a row can be
    // copied in pieces.
    oneToOne = w == ws && w > 0;
  }
  const unsigned code = (rop >> 16) & 0xFFu;
  // The same idea as in RopUsesSource, for the pattern bit: the two halves of the table differ
  // only if the pattern matters. 0xCC has the same halves and the brush is not looked at.
  const bool usesPattern = ((code >> 4) & 0x0Fu) != (code & 0x0Fu);
  QRgb patSolid = 0;
  bool patVaries = false;
  // Without a usable brush the pattern counts as 0, black.
  if (usesPattern && brush && brush->style != BS_NULL) {
    if (brush->style == BS_SOLID) patSolid = ToQRgb(brush->color) & 0xFFFFFFu;
    else patVaries = true;
  }
  // Plain copies with no translation and no snapping leave the per-pixel operation out altogether.
  const bool copy = code == 0xCC && plain && !mono;
  const QRegion rects = clip.simple ? QRegion(area) : (clip.rgn & area);
  for (const QRect& r : rects) {
    // The column table starts at the left of the area, so each clip rectangle needs its own place
    // in it.
    const int off = r.left() - area.left();
    for (int py = r.top(); py <= r.bottom(); ++py) {
      int sy = 0;
      const QRgb* srow = nullptr;
      if (useSrc) {
        int iy = py - dy0;
        if (h < 0) iy = adh - 1 - iy;
        sy = s0.y() + int((std::int64_t(2 * iy + 1) * hs) / (2 * std::int64_t(adh)));
        if (hs < 0) sy -= 1;
        // Rows that fall outside the source leave the destination row unchanged, as with columns.
        if (sy < 0 || sy >= sh) continue;
        srow = reinterpret_cast<const QRgb*>(reader.img->constScanLine(sy));
      }
      QRgb* d = reinterpret_cast<QRgb*>(dimg->scanLine(py)) + r.left();
      const int n = r.width();
      const int* c = useSrc ? col.data() + off : nullptr;
      if (copy) {
        if (oneToOne) {
          // Whole source row pieces: the columns follow each other.
          int k = 0;
          while (k < n) {
            // Columns outside the source are stepped over. The inner loop then finds the end of
            // the piece that lies inside, which is copied in one go.
            if (c[k] < 0) {
              ++k;
              continue;
            }
            int e = k;
            while (e < n && c[e] >= 0) ++e;
            CopyOpaque(d + k, srow + c[k], e - k);
            k = e;
          }
        } else {
          for (int k = 0; k < n; ++k)
            if (c[k] >= 0) d[k] = 0xFF000000u | srow[c[k]];
        }
        continue;
      }
      // Stays empty for solid brushes. A hatch or pattern is asked for its colour at each pixel in
      // device coordinates, where its origin is anchored.
      std::function<QRgb(int)> patFn;
      if (patVaries)
        patFn = [&](int k) {
          QRgb v = 0;
          BrushColor(dst, brush, r.left() + k, py, v);
          return v & 0xFFFFFFu;
        };
      const std::function<QRgb(int)>* pa = patVaries ? &patFn : nullptr;
      // Everything but the operation is the same for all cases below, so the lambda passes it on
      // once.
      auto run = [&](auto op) { BltRow(d, n, c, srow, reader, sy, useSrc, plain, pa, patSolid, mono, op); };
      switch (code) {
        // Reached for copies that need colour translation or a monochrome result; the others were
        // done above.
        case 0xCC: run([](QRgb, QRgb s, QRgb) { return s; }); break;
        case 0xEE: run([](QRgb, QRgb s, QRgb d) { return s | d; }); break;
        case 0x88: run([](QRgb, QRgb s, QRgb d) { return s & d; }); break;
        case 0x66: run([](QRgb, QRgb s, QRgb d) { return s ^ d; }); break;
        case 0x44: run([](QRgb, QRgb s, QRgb d) { return s & ~d; }); break;
        case 0x33: run([](QRgb, QRgb s, QRgb) { return ~s; }); break;
        case 0x11: run([](QRgb, QRgb s, QRgb d) { return ~(s | d); }); break;
        case 0xC0: run([](QRgb p, QRgb s, QRgb) { return p & s; }); break;
        case 0xBB: run([](QRgb, QRgb s, QRgb d) { return ~s | d; }); break;
        case 0xF0: run([](QRgb p, QRgb, QRgb) { return p; }); break;
        case 0x5A: run([](QRgb p, QRgb, QRgb d) { return p ^ d; }); break;
        case 0x55: run([](QRgb, QRgb, QRgb d) { return ~d; }); break;
        case 0x00: run([](QRgb, QRgb, QRgb) { return QRgb(0); }); break;
        case 0xFF: run([](QRgb, QRgb, QRgb) { return ~QRgb(0); }); break;
        case 0xB8: run([](QRgb p, QRgb s, QRgb d) { return ((p ^ d) & s) ^ p; }); break;
        // The rarer codes go through the general truth table. The cases above must give the same
        // pixels as Rop3 for their code and only save time.
        default: run([rop](QRgb p, QRgb s, QRgb d) { return Rop3(rop, p, s, d); }); break;
      }
    }
  }
}

BOOL StretchBltImpl(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop,
                    std::optional<QRgb> transparent = std::nullopt) {
  if (!IsLiveDC(dst)) return FALSE;
  // A transparent copy reads the source whatever the code says. Without a source use the source
  // context may be null, as PatBlt passes it.
  bool useSrc = RopUsesSource(rop) || transparent;
  if (useSrc && !IsLiveDC(src)) return FALSE;
  QImage* dimg = Target(dst);
  QPoint d0 = Dev(dst, x, y);
  if (!dimg) {
    // Painter surfaces (a printer page) take copies of the source only.
    if (dst->surface != Surface::Painter || !dst->painter) return FALSE;
    if (!useSrc) {
      GdiBrush* b = AsBrush(dst->s.brush);
      // These two codes mean plain white or black and do not ask for the selected brush.
      if (rop == WHITENESS || rop == BLACKNESS) {
        GdiBrush solid;
        solid.color = rop == WHITENESS ? 0xFFFFFF : 0;
        FillDeviceRect(dst, d0.x(), d0.y(), d0.x() + w, d0.y() + h, &solid, R2_COPYPEN);
      } else {
        FillDeviceRect(dst, d0.x(), d0.y(), d0.x() + w, d0.y() + h, b, R2_COPYPEN);
      }
      return TRUE;
    }
    QImage* simg = Target(src);
    if (!simg) return FALSE;
    QPoint s0 = Dev(src, xs, ys);
    // Copying the part first lets the painter scale it to the page rectangle. Areas outside the
    // source come out as empty pixels, as QImage::copy has it.
    QImage part = simg->copy(s0.x(), s0.y(), ws, hs);
    QPainter& p = *dst->painter;
    p.save();
    p.setClipRegion(VisibleRegion(dst));
    p.drawImage(QRect(d0.x(), d0.y(), w, h), part);
    p.restore();
    return TRUE;
  }
  // An empty destination is a success, and the scaling below may then divide by the size.
  if (w == 0 || h == 0) return TRUE;
  QImage srcCopy;
  SourceReader reader{src, nullptr, false, false, 0, 0, 0};
  QPoint s0;
  if (useSrc) {
    QImage* simg = Target(src);
    if (!simg) return FALSE;
    s0 = Dev(src, xs, ys);
    // Found by comparing the pictures, so two contexts on one picture are noticed too. Any overlap
    // would otherwise read pixels already overwritten.
    if (simg == dimg) {  // overlapping copies read the picture as it was
      srcCopy = simg->copy();
      simg = &srcCopy;
    }
    reader.img = simg;
    reader.srcMono = TargetIsMono(src);
    reader.dstMono = TargetIsMono(dst);
    // Translation uses the destination's text and background colours for a monochrome source, and
    // the source's own background colour for the way to monochrome.
    reader.text = ToQRgb(dst->s.textColor) & 0xFFFFFFu;
    reader.bk = ToQRgb(dst->s.bkColor) & 0xFFFFFFu;
    reader.srcBk = ToQRgb(src->s.bkColor) & 0xFFFFFFu;
  }
  GdiBrush* brush = AsBrush(dst->s.brush);
  bool mono = TargetIsMono(dst);
  Clipper clip(dst);
  // Negative extents mirror the picture.
  int adw = std::abs(w), adh = std::abs(h);
  // A negative width extends to the left and includes the start point: -5 at x 10 covers pixels 6
  // to 10.
  int dx0 = w < 0 ? d0.x() + w + 1 : d0.x(), dy0 = h < 0 ? d0.y() + h + 1 : d0.y();
  QRect area = QRect(dx0, dy0, adw, adh) & clip.box;
  int sw = useSrc ? reader.img->width() : 0, sh = useSrc ? reader.img->height() : 0;
  // Transparent copies have to look at every source pixel, so they use the loop below, as exact
  // mode does. Both routes must give the same picture.
  if (!gExactPaths && !transparent) {
    BltRows(dst, dimg, reader, useSrc, s0, rop, brush, mono, clip, area, dx0, dy0, w, h, ws, hs);
    return TRUE;
  }
  for (int py = area.top(); py <= area.bottom(); ++py) {
    int iy = py - dy0;
    // Counts from the far end for a negative extent, which is what mirrors the picture.
    if (h < 0) iy = adh - 1 - iy;
    int sy = 0;
    if (useSrc) {
      sy = s0.y() + int((std::int64_t(2 * iy + 1) * hs) / (2 * std::int64_t(adh)));
      if (hs < 0) sy -= 1;
      if (sy < 0 || sy >= sh) continue;
    }
    for (int px = area.left(); px <= area.right(); ++px) {
      if (!clip(px, py)) continue;
      int ix = px - dx0;
      if (w < 0) ix = adw - 1 - ix;
      QRgb s = 0;
      if (useSrc) {
        int sx = s0.x() + int((std::int64_t(2 * ix + 1) * ws) / (2 * std::int64_t(adw)));
        if (ws < 0) sx -= 1;
        if (sx < 0 || sx >= sw) continue;
        s = reader.At(sx, sy);
        // Compared after the translation by SourceReader, so the key has to be a colour as the
        // destination sees it.
        if (transparent && s == *transparent) continue;
      }
      QRgb pat = 0;
      // The result may be ignored: if the brush leaves the pixel alone the pattern stays 0.
      BrushColor(dst, brush, px, py, pat);
      QRgb* d = PixelAt(dimg, px, py);
      QRgb v = transparent ? (0xFF000000u | s) : Rop3(rop, pat & 0xFFFFFFu, s, *d & 0xFFFFFFu);
      *d = mono ? SnapMono(v) : v;
    }
  }
  return TRUE;
}
}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  // The source extent equals the destination's, so each pixel maps to one pixel without scaling.
  return StretchBltImpl(dst, x, y, w, h, src, xs, ys, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  return StretchBltImpl(dst, x, y, w, h, src, xs, ys, ws, hs, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  // With no source context, a code that needs a source makes the call fail instead of reading from
  // nowhere.
  return StretchBltImpl(dc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, UINT transparent) {
  // The key colour is brought into Qt's channel order without alpha, the form in which the source
  // pixels are compared.
  return StretchBltImpl(dst, x, y, w, h, src, xs, ys, ws, hs, SRCCOPY, ToQRgb(transparent) & 0xFFFFFFu);
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (!IsLiveDC(dc) || !bits || !info) return 0;
  const BITMAPINFOHEADER& bh = info->bmiHeader;
  int bw = bh.biWidth, bhh = std::abs(bh.biHeight), bpp = bh.biBitCount;
  if (bw <= 0 || bhh <= 0 || bw > 32767 || bhh > 32767) return 0;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  if (bh.biCompression != BI_RGB) return 0;
  // Rows of a device-independent bitmap are padded to 4 bytes: 5 pixels of 24 bits are 120 bits,
  // which takes 16 bytes.
  int stride = ((bw * bpp + 31) / 32) * 4;
  const BYTE* src = static_cast<const BYTE*>(bits);
  const RGBQUAD* table = info->bmiColors;
  // The pixels are first unpacked into an ordinary bitmap, so that scaling, clipping and raster
  // operations are left to StretchBlt.
  HDC mem = CreateCompatibleDC(nullptr);
  GdiBitmap* bm = NewBitmap(bw, bhh, 32);
  if (!bm) {
    DeleteDC(mem);
    return 0;
  }
  for (int row = 0; row < bhh; ++row) {
    int yImg = bh.biHeight > 0 ? bhh - 1 - row : row;
    const BYTE* line = src + size_t(row) * stride;
    for (int px = 0; px < bw; ++px) {
      QRgb c = 0;
      if (bpp == 32 || bpp == 24) {
        const BYTE* p = line + px * (bpp / 8);
        c = qRgb(p[2], p[1], p[0]);
      } else {
        // Below 8 bits several pixels share a byte with the leftmost in the high bits, so even
        // pixels of a 4-bit row are shifted down by 4. The number found is an index into the
        // colour table.
        int index = bpp == 8 ? line[px] : bpp == 4 ? (line[px / 2] >> (px % 2 ? 0 : 4)) & 15
                                                   : (line[px / 8] >> (7 - px % 8)) & 1;
        const RGBQUAD& q = table[index];
        c = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      *PixelAt(&bm->image, px, yImg) = c;
    }
  }
  HGDIOBJ old = SelectObject(mem, bm);
  // Source rectangles count rows from the bottom for bottom-up bitmaps.
  int srcTop = bh.biHeight > 0 ? bhh - ys - hs : ys;
  BOOL ok = StretchBlt(dc, x, y, w, h, mem, xs, srcTop, ws, hs, rop);
  // The bitmap leaves the context before both are deleted. Still selected, it would be refused by
  // DeleteObject.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bm);
  return ok ? hs : 0;
}

// ============================================================================
// Text
namespace {
QPoint AlignedTextOrigin(HDC dc, int x, int y, const QString& s, int& advance) {
  GdiFont* f = CurrentFont(dc);
  Metrics m = MetricsOf(f);
  int w = TextWidth(f, s);
  advance = w;
  UINT a = dc->s.textAlign;
  // In this mode the text starts at the context's current position and the coordinates passed in
  // are ignored. ExtTextOutW moves the position on afterwards.
  if (a & TA_UPDATECP) {
    x = dc->s.pos.x;
    y = dc->s.pos.y;
  }
  int hx = 0, hy = 0;
  // TA_CENTER contains the bit of TA_RIGHT, so the full value is tested first. TA_BASELINE and
  // TA_BOTTOM below overlap in the same way.
  if ((a & TA_CENTER) == TA_CENTER) hx = -w / 2;
  else if (a & TA_RIGHT) hx = -w;
  if ((a & TA_BASELINE) == TA_BASELINE) hy = -m.ascent;
  else if (a & TA_BOTTOM) hy = -m.height;
  // The answer is the top-left corner of the text cell in device pixels, which is what DeviceText
  // expects.
  return Dev(dc, x, y) + QPoint(hx, hy);
}
}  // namespace

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // A negative count becomes 0, so this call draws nothing for it. It does not look for a
  // terminator.
  return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(std::max(0, count)), nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx) {
  if (!IsLiveDC(dc)) return FALSE;
  QString s = TextOf(text, int(count));
  QRect clipRect;
  if (rect) {
    QPoint a = Dev(dc, rect->left, rect->top), e = Dev(dc, rect->right, rect->bottom);
    // QRect takes an inclusive lower corner, so the excluded one is moved back by a pixel.
    clipRect = QRect(a, e - QPoint(1, 1));
    if (options & ETO_OPAQUE) {
      GdiBrush bk;
      bk.color = dc->s.bkColor;
      // Done before the test for empty text: a call with no text and ETO_OPAQUE is a common way to
      // fill a rectangle with the background colour.
      FillDeviceRect(dc, a.x(), a.y(), e.x(), e.y(), &bk, R2_COPYPEN);
    }
  }
  if (s.isEmpty()) return TRUE;
  int advance = 0;
  QPoint o = AlignedTextOrigin(dc, x, y, s, advance);
  const QRect* clip = (rect && (options & ETO_CLIPPED)) ? &clipRect : nullptr;
  if (dx) {
    // Explicit advances: one character at a time.
    int cx = o.x();
    for (qsizetype i = 0; i < s.size(); ++i) {
      DeviceText(dc, cx, o.y(), s.mid(i, 1), clip);
      // The caller's distance, not the glyph's width, sets where the next character starts. The
      // array must have an entry for each character.
      cx += dx[i];
    }
    advance = cx - o.x();
  } else {
    DeviceText(dc, o.x(), o.y(), s, clip);
  }
  // There is no scale between logical and device units, so the advance in pixels can be added to
  // the logical position directly. The vertical position stays.
  if (dc->s.textAlign & TA_UPDATECP) dc->s.pos.x += advance;
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  // Unlike TextOf, a negative count is refused here and does not mean text ended by a zero.
  if (!IsLiveDC(dc) || !size || count < 0) return FALSE;
  GdiFont* f = CurrentFont(dc);
  // The same functions measure here and in DeviceText, so a measured text fills the same width
  // when it is painted.
  size->cx = TextWidth(f, TextOf(text, count));
  size->cy = MetricsOf(f).height;
  return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
  if (!IsLiveDC(dc) || !tm) return FALSE;
  GdiFont* f = CurrentFont(dc);
  Metrics m = MetricsOf(f);
  *tm = TEXTMETRICW{};
  tm->tmHeight = m.height;
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  tm->tmInternalLeading = m.internalLeading;
  tm->tmExternalLeading = m.externalLeading;
  tm->tmAveCharWidth = m.aveCharWidth;
  tm->tmMaxCharWidth = m.maxCharWidth;
  // A request with weight 0 was realised as normal, so normal is what is reported.
  tm->tmWeight = f->lf.lfWeight == 0 ? FW_NORMAL : f->lf.lfWeight;
  tm->tmItalic = f->lf.lfItalic;
  tm->tmUnderlined = f->lf.lfUnderline;
  tm->tmStruckOut = f->lf.lfStrikeOut;
  // The default character set is a request and not a property of a font, so a definite one is
  // reported for it.
  tm->tmCharSet = f->lf.lfCharSet == DEFAULT_CHARSET ? BYTE(ANSI_CHARSET) : f->lf.lfCharSet;
  // The pitch bit is set for variable-pitch fonts, as the platform has it.
  bool fixed = QFontMetricsF(f->font).horizontalAdvance(QLatin1Char('i')) ==
               QFontMetricsF(f->font).horizontalAdvance(QLatin1Char('W'));
  tm->tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                              (fixed ? FF_MODERN : FF_SWISS));
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = dc->dpi;
  return TRUE;
}

int GetTextFaceW(HDC dc, int size, WCHAR* face) {
  if (!IsLiveDC(dc)) return 0;
  GdiFont* f = CurrentFont(dc);
  // The name that was asked for, not the font substituted for it, so a program finds the face it
  // chose.
  std::u16string name = FaceOf(f->lf.lfFaceName);
  // Without a buffer the answer counts the terminator. With one it is the number of characters
  // copied, without it.
  if (!face) return int(name.size()) + 1;
  int n = std::min<int>(int(name.size()), size - 1);
  for (int i = 0; i < n; ++i) face[i] = name[size_t(i)];
  // Ends the text even when the name was cut, provided there is room for at least one character.
  if (size > 0) face[std::max(0, n)] = 0;
  return n;
}

// DrawText -----------------------------------------------------------------
namespace {
struct TextLine {
  QString text;
  int underline = -1;  // index of the prefixed character
};

// Removes '&' prefixes: "&&" is one '&', "&x" underlines x.
TextLine StripPrefix(const QString& s, bool keepUnderline) {
  // "Save &As" gives the text "Save As" with the underline at 5, the index in the stripped text.
  // The first prefix alone sets it, and a single "&" at the end simply vanishes.
  TextLine line;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('&')) {
      if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
        line.text += QLatin1Char('&');
        ++i;
        continue;
      }
      if (i + 1 < s.size() && keepUnderline && line.underline < 0) line.underline = int(line.text.size());
      continue;
    }
    line.text += s[i];
  }
  return line;
}

QString ExpandTabs(const QString& s, const GdiFont* f) {
  if (!s.contains(QLatin1Char('\t'))) return s;
  // Tab stops every eight average characters, filled with spaces of the font.
  QFontMetricsF fm(f->font);
  // Both widths are held at 1 or more, as they are used as divisors.
  double space = std::max(1.0, fm.horizontalAdvance(QLatin1Char(' ')));
  double stop = 8 * std::max(1.0, fm.averageCharWidth());
  QString out;
  for (QChar ch : s) {
    if (ch != QLatin1Char('\t')) {
      out += ch;
      continue;
    }
    double w = fm.horizontalAdvance(out);
    // The next stop beyond the text so far: at width 30 with stops every 48 pixels it is 48. With
    // blanks 3 pixels wide, 6 of them fill the gap. A tab gives at least one blank, so words never
    // run together.
    double next = (std::floor(w / stop) + 1) * stop;
    int n = std::max(1, int(std::lround((next - w) / space)));
    out += QString(n, QLatin1Char(' '));
  }
  return out;
}

// Breaks one paragraph into lines no wider than `width` at blanks; a word
// wider than the line stays whole on a line of its own.
std::vector<QString> WordBreak(const QString& para, const GdiFont* f, int width) {
  // Collects words together with the blanks after them. A line is closed when the next word,
  // measured without its own trailing blanks, would no longer fit.
  std::vector<QString> lines;
  QFontMetricsF fm(f->font);
  QString cur;
  qsizetype i = 0, n = para.size();
  while (i < n) {
    qsizetype j = i;
    while (j < n && para[j] != QLatin1Char(' ')) ++j;
    QString word = para.mid(i, j - i);
    qsizetype k = j;
    while (k < n && para[k] == QLatin1Char(' ')) ++k;
    QString candidate = cur.isEmpty() ? word : cur + word;
    // A word is moved to a new line only if there is something before it, so a word that is too
    // wide still makes progress and the loop cannot stall.
    if (!cur.isEmpty() && std::lround(fm.horizontalAdvance(candidate)) > width) {
      // Trailing blanks of a broken line are dropped.
      while (cur.endsWith(QLatin1Char(' '))) cur.chop(1);
      lines.push_back(cur);
      cur = word;
    } else {
      cur = candidate;
    }
    cur += para.mid(j, k - j);
    i = k;
  }
  while (cur.endsWith(QLatin1Char(' '))) cur.chop(1);
  // Added even when empty, so an empty paragraph still takes up one line.
  lines.push_back(cur);
  return lines;
}

QString EndEllipsis(const QString& s, const GdiFont* f, int width) {
  QFontMetricsF fm(f->font);
  // Widths are rounded as in TextWidth, so a text painted at exactly its measured width is not
  // shortened.
  if (std::lround(fm.horizontalAdvance(s)) <= width) return s;
  const QString dots = QStringLiteral("...");
  // Takes one character more away each time until the rest fits with the dots. If not even one
  // character fits, the dots stand alone, though they may be wider than the space.
  for (qsizetype n = s.size() - 1; n > 0; --n) {
    QString t = s.left(n) + dots;
    if (std::lround(fm.horizontalAdvance(t)) <= width) return t;
  }
  return dots;
}

QString PathEllipsis(const QString& s, const GdiFont* f, int width) {
  QFontMetricsF fm(f->font);
  if (std::lround(fm.horizontalAdvance(s)) <= width) return s;
  // Either kind of slash may come last. The tail keeps its separator: a long path turns into its
  // beginning, three dots and then the slash with the file name.
  qsizetype cut = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
  // Without a folder part to shorten, the text is cut at the end.
  if (cut <= 0) return EndEllipsis(s, f, width);
  QString tail = s.mid(cut);
  for (qsizetype n = cut - 1; n > 0; --n) {
    QString t = s.left(n) + QStringLiteral("...") + tail;
    if (std::lround(fm.horizontalAdvance(t)) <= width) return t;
  }
  // The file name is kept whole even where it does not fit. The clip of the drawing then cuts it.
  return QStringLiteral("...") + tail;
}
}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  if (!IsLiveDC(dc) || !rect) return 0;
  GdiFont* f = CurrentFont(dc);
  Metrics m = MetricsOf(f);
  // The outer leading is added to every line if asked for, the last one included, so it also
  // counts in the height returned.
  int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
  QString all = TextOf(text, count);
  bool single = format & DT_SINGLELINE;
  bool prefix = !(format & DT_NOPREFIX);
  // Hidden prefixes are still removed from the text. Only the underline is left out.
  bool showUnderline = !(format & DT_HIDEPREFIX);
  int width = rect->right - rect->left;
  if (all.isEmpty()) {
    // No text has no height: a measured rectangle collapses.
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = rect->top;
    }
    return 0;
  }

  // Split into paragraphs, then lines.
  std::vector<QString> paras;
  if (single) {
    QString s = all;
    // The pair is replaced first, so that it gives one blank and not two. The split into
    // paragraphs below takes the same care.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    paras.push_back(s);
  } else {
    QString s = all;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& p : s.split(QLatin1Char('\n'))) paras.push_back(p);
    // A line break at the very end closes the last line and does not open another empty one.
    if (paras.size() > 1 && paras.back().isEmpty()) paras.pop_back();
  }
  std::vector<TextLine> lines;
  for (QString p : paras) {
    // Tabs are widened before the prefixes are removed, so the underline index found next already
    // counts the added blanks.
    if (format & DT_EXPANDTABS) p = ExpandTabs(p, f);
    TextLine stripped = prefix ? StripPrefix(p, showUnderline) : TextLine{p, -1};
    if ((format & DT_WORDBREAK) && !single) {
      int consumed = 0;
      for (const QString& l : WordBreak(stripped.text, f, width)) {
        TextLine tl{l, -1};
        // Finds where this line sits in the stripped paragraph, to move the underline to an index
        // within the line. The search starts after the previous line, so a repeated word is not
        // matched twice.
        int at = int(stripped.text.indexOf(l, consumed));
        if (stripped.underline >= 0 && at >= 0 && stripped.underline >= at && stripped.underline < at + l.size())
          tl.underline = stripped.underline - at;
        if (at >= 0) consumed = at + int(l.size());
        lines.push_back(tl);
      }
    } else {
      lines.push_back(stripped);
    }
  }
  for (TextLine& l : lines) {
    if (format & DT_PATH_ELLIPSIS) {
      QString t = PathEllipsis(l.text, f, width);
      // Any change to a path moves characters about, so the underline is dropped.
      if (t != l.text) l.underline = -1;
      l.text = t;
    } else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) {
      QString t = EndEllipsis(l.text, f, width);
      // The kept part is unchanged at the front, so the underline is lost only if its character
      // now lies under the three dots.
      if (t != l.text && l.underline >= t.size() - 3) l.underline = -1;
      l.text = t;
    }
  }
  int maxWidth = 0;
  // Measured after the ellipses are applied, so a measured rectangle fits the text as it will
  // appear.
  for (const TextLine& l : lines) maxWidth = std::max(maxWidth, TextWidth(f, l.text));
  int total = int(lines.size()) * lineHeight;

  if (format & DT_CALCRECT) {
    if (!(format & DT_WORDBREAK) || single || maxWidth > width) rect->right = rect->left + maxWidth;
    else if (!lines.empty()) rect->right = rect->left + maxWidth;
    rect->bottom = rect->top + total;
    return total;
  }

  int y = rect->top;
  // Vertical placement applies to a single line only. The height may exceed the rectangle, and
  // then the line starts above its top.
  if (single && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;
  QPoint a = Dev(dc, rect->left, rect->top), e = Dev(dc, rect->right, rect->bottom);
  QRect clipRect(a, e - QPoint(1, 1));
  // Without DT_NOCLIP the text is cut to the rectangle. DeviceText intersects that with the clip
  // of the context.
  const QRect* clip = (format & DT_NOCLIP) ? nullptr : &clipRect;
  int ly = y;
  for (const TextLine& l : lines) {
    int w = TextWidth(f, l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    QPoint o = Dev(dc, x, ly);
    DeviceText(dc, o.x(), o.y(), l.text, clip, l.underline);
    ly += lineHeight;
  }
  // For a line that was moved down, the answer is the distance from the rectangle's top to the
  // bottom of the text.
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return (y - rect->top) + total;
  return total;
}

// ============================================================================
// Regions
namespace {
// Qt's region shares its data until one side changes, so the new object can take it by value and
// later changes do not reach the original.
GdiRegion* NewRegion(const QRegion& r) {
  auto* g = new GdiRegion;
  g->rgn = r;
  return Register(g);
}

// Accepts corners in either order and excludes the right and bottom edges. Zero width or height
// gives an empty region.
QRegion RectRegion(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  if (r == l || b == t) return QRegion();
  return QRegion(l, t, r - l, b - t);
}

// A region from a polygon. Qt makes no region of a polygon more than
// 100000 pixels high (it answers an empty one) and loses its edge tables
// when it refuses: such a polygon is given the empty region here, before
// Qt is asked.
QRegion PolygonRegion(const QPolygon& polygon, Qt::FillRule rule = Qt::OddEvenFill) {
  constexpr int kMostHeight = 100000;
  const QRect bounds = polygon.boundingRect();
  // The difference is taken in 64 bits, since bounds far apart could overflow an int.
  if (qint64(bounds.bottom()) - bounds.top() > kMostHeight) return QRegion();
  return QRegion(polygon, rule);
}

// A region from a filled shape drawn aliased into a mask, so that it matches
// what the same shape paints.
QRegion ShapeRegion(const QRect& box, const QPainterPath& path) {
  if (box.isEmpty()) return QRegion();
  // The mask takes 4 bytes a pixel, so 2^24 pixels are 64 MB. Beyond that the region comes from
  // the outline and its edge pixels may differ slightly from what is painted.
  if (qint64(box.width()) * box.height() > (qint64(1) << 24))  // too large for a mask
    return PolygonRegion(path.toFillPolygon().toPolygon());
  QImage mask(box.size(), QImage::Format_ARGB32);
  mask.fill(0);
  {
    QPainter p(&mask);
    // The mask begins at the box's corner. The corner is added back when the rectangles are
    // collected below.
    p.translate(-box.left(), -box.top());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(path);
  }
  QRegion r;
  for (int y = 0; y < mask.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    int x = 0;
    // Each pass skips the uncovered pixels and then collects one run of covered ones as a
    // rectangle one row high. The region joins them up.
    while (x < mask.width()) {
      while (x < mask.width() && qAlpha(row[x]) < 128) ++x;
      int x0 = x;
      while (x < mask.width() && qAlpha(row[x]) >= 128) ++x;
      if (x > x0) r += QRect(box.left() + x0, box.top() + y, x - x0, 1);
    }
  }
  return r;
}
}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(RectRegion(l, t, r, b)); }
HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  // The mask has the full box, but the path below is one pixel smaller, the same reduction the
  // painting functions make.
  QRect box(l, t, r - l, b - t);
  QPainterPath path;
  path.addRoundedRect(QRectF(l, t, r - l - 1, b - t - 1), w / 2.0, h / 2.0);
  return NewRegion(ShapeRegion(box, path));
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  QRect box(l, t, r - l, b - t);
  QPainterPath path;
  path.addEllipse(QRectF(l, t, r - l - 1, b - t - 1));
  return NewRegion(ShapeRegion(box, path));
}
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
  // Too few points give an empty region and not null, so the caller still gets an object to
  // delete.
  if (!pts || count < 3) return NewRegion(QRegion());
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(pts[i].x, pts[i].y);
  return NewRegion(PolygonRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  GdiRegion* d = AsRegion(dst);
  GdiRegion* ra = AsRegion(a);
  GdiRegion* rb = AsRegion(b);
  // The second source may be missing only for a copy. The destination must already exist as a
  // region, since its content is replaced.
  if (!d || !ra || (mode != RGN_COPY && !rb)) return ERROR;
  switch (mode) {
    // The result is worked out before it is assigned, so the destination may be one of the
    // sources.
    case RGN_AND: d->rgn = ra->rgn & rb->rgn; break;
    case RGN_OR: d->rgn = ra->rgn | rb->rgn; break;
    case RGN_XOR: d->rgn = ra->rgn ^ rb->rgn; break;
    case RGN_DIFF: d->rgn = ra->rgn - rb->rgn; break;
    case RGN_COPY: d->rgn = ra->rgn; break;
    default: return ERROR;
  }
  return RegionKind(d->rgn);
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  GdiRegion* g = AsRegion(rgn);
  if (!g) return FALSE;
  g->rgn = RectRegion(l, t, r, b);
  return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  GdiRegion* g = AsRegion(rgn);
  if (!g) return ERROR;
  g->rgn.translate(dx, dy);
  return RegionKind(g->rgn);
}

int GetRgnBox(HRGN rgn, RECT* box) {
  GdiRegion* g = AsRegion(rgn);
  if (!g || !box) return ERROR;
  QRect r = g->rgn.boundingRect();
  // An empty region is reported as all zeros. Otherwise Qt's inclusive right and bottom are turned
  // into excluded edges.
  if (g->rgn.isEmpty()) *box = Rect(0, 0, 0, 0);
  else *box = Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
  return RegionKind(g->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  GdiRegion* g = AsRegion(rgn);
  return g && g->rgn.contains(QPoint(x, y));
}

// True if at least one pixel is shared. An empty rectangle becomes an empty region and shares
// none.
BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  GdiRegion* g = AsRegion(rgn);
  if (!g || !rc) return FALSE;
  return g->rgn.intersects(RectRegion(rc->left, rc->top, rc->right, rc->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b) {
  GdiRegion* ra = AsRegion(a);
  GdiRegion* rb = AsRegion(b);
  return ra && rb && ra->rgn == rb->rgn;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  GdiRegion* g = AsRegion(rgn);
  GdiBrush* b = AsBrush(brush);
  if (!IsLiveDC(dc) || !g || !b) return FALSE;
  // The region is in logical units and is moved to device units here. A clip region, by contrast,
  // is taken in device units as it is.
  QRegion dev = g->rgn.translated(Ox(dc), Oy(dc));
  // A region is a set of rectangles that do not overlap, so each pixel is painted once.
  for (const QRect& r : dev) FillDeviceRect(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1, b, R2_COPYPEN);
  return TRUE;
}

// The liveness test has to stand first, since the context's brush is read to build the call.
BOOL PaintRgn(HDC dc, HRGN rgn) { return IsLiveDC(dc) && FillRgn(dc, rgn, dc->s.brush); }

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int width, int height) {
  GdiRegion* g = AsRegion(rgn);
  GdiBrush* b = AsBrush(brush);
  if (!IsLiveDC(dc) || !g || !b || width < 1 || height < 1) return FALSE;
  // The frame is the region less the region shrunk by width x height.
  QRegion inner = g->rgn;
  // Keeps the pixels whose neighbours up to the width on the left and right are all in the region;
  // the next loop does the same up and down. What is removed is a band as thick as the frame.
  for (int dx = -width; dx <= width; ++dx) inner &= g->rgn.translated(dx, 0);
  for (int dy = -height; dy <= height; ++dy) inner &= g->rgn.translated(0, dy);
  QRegion frame = (g->rgn - inner).translated(Ox(dc), Oy(dc));
  for (const QRect& r : frame) FillDeviceRect(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1, b, R2_COPYPEN);
  return TRUE;
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
  GdiRegion* g = AsRegion(rgn);
  if (!IsLiveDC(dc) || !g) return FALSE;
  QRegion dev = g->rgn.translated(Ox(dc), Oy(dc));
  // An exclusive or with white inverts a pixel, so painting the same region again restores it.
  GdiBrush white;
  white.color = 0xFFFFFF;
  for (const QRect& r : dev) FillDeviceRect(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1, &white, R2_XORPEN);
  return TRUE;
}

// Replaces the clip; a null region removes it.
int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  if (!IsLiveDC(dc)) return ERROR;
  GdiRegion* g = AsRegion(rgn);
  if (!g) {
    // No region can only mean "remove the clip", and that makes sense for replacing alone. A
    // handle that is no longer live is treated the same way.
    if (mode != RGN_COPY) return ERROR;
    dc->s.clip.reset();
    return SIMPLEREGION;
  }
  QSize sz = SurfaceSize(dc);
  // Without a clip the whole surface stands in for it, so combining starts from what was visible.
  QRegion current = dc->s.clip ? *dc->s.clip : QRegion(0, 0, sz.width(), sz.height());
  switch (mode) {
    // The region is copied, so the caller may change or delete it afterwards. It is read in device
    // units: the origins do not move it.
    case RGN_COPY: dc->s.clip = g->rgn; break;
    case RGN_AND: dc->s.clip = current & g->rgn; break;
    case RGN_OR: dc->s.clip = current | g->rgn; break;
    case RGN_XOR: dc->s.clip = current ^ g->rgn; break;
    case RGN_DIFF: dc->s.clip = current - g->rgn; break;
    default: return ERROR;
  }
  return RegionKind(*dc->s.clip);
}

int IntersectClipRect(HDC dc, int l, int t, int r, int b) {
  if (!IsLiveDC(dc)) return ERROR;
  QSize sz = SurfaceSize(dc);
  QRegion current = dc->s.clip ? *dc->s.clip : QRegion(0, 0, sz.width(), sz.height());
  // Unlike the region calls, the rectangle is in logical units and follows the origins in force
  // now. The clip that results stays fixed in device units.
  QPoint a = Dev(dc, l, t), e = Dev(dc, r, b);
  dc->s.clip = current & RectRegion(a.x(), a.y(), e.x(), e.y());
  return RegionKind(*dc->s.clip);
}

int ExcludeClipRect(HDC dc, int l, int t, int r, int b) {
  if (!IsLiveDC(dc)) return ERROR;
  QSize sz = SurfaceSize(dc);
  QRegion current = dc->s.clip ? *dc->s.clip : QRegion(0, 0, sz.width(), sz.height());
  QPoint a = Dev(dc, l, t), e = Dev(dc, r, b);
  // Clipping can only shrink here. Taking away the whole area leaves an empty clip, which blocks
  // all painting and is not the same as having none.
  dc->s.clip = current - RectRegion(a.x(), a.y(), e.x(), e.y());
  return RegionKind(*dc->s.clip);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  if (!IsLiveDC(dc)) return ERROR;
  // Without a clip there is nothing to move, and the surface as a whole counts as a simple region.
  if (!dc->s.clip) return SIMPLEREGION;
  dc->s.clip->translate(dx, dy);
  return RegionKind(*dc->s.clip);
}

int GetClipRgn(HDC dc, HRGN rgn) {
  GdiRegion* g = AsRegion(rgn);
  if (!IsLiveDC(dc) || !g) return -1;
  // 0 says that no clip is set and leaves the caller's region untouched; 1 says that it now holds
  // a copy, in device units.
  if (!dc->s.clip) return 0;
  g->rgn = *dc->s.clip;
  return 1;
}

int GetClipBox(HDC dc, RECT* rect) {
  if (!IsLiveDC(dc) || !rect) return ERROR;
  // Includes the system clip and the surface's bounds, unlike GetClipRgn. The box is turned back
  // into logical units below.
  QRegion v = VisibleRegion(dc);
  QRect r = v.boundingRect();
  if (v.isEmpty()) *rect = Rect(0, 0, 0, 0);
  else *rect = Rect(r.left() - Ox(dc), r.top() - Oy(dc), r.right() + 1 - Ox(dc), r.bottom() + 1 - Oy(dc));
  return RegionKind(v);
}

BOOL PtVisible(HDC dc, int x, int y) {
  if (!IsLiveDC(dc)) return FALSE;
  QPoint p = Dev(dc, x, y);
  // Asks the same region painting uses, so a point outside the surface is not visible either.
  return VisibleRegion(dc).contains(p);
}

BOOL RectVisible(HDC dc, const RECT* rc) {
  if (!IsLiveDC(dc) || !rc) return FALSE;
  QPoint a = Dev(dc, rc->left, rc->top), e = Dev(dc, rc->right, rc->bottom);
  return VisibleRegion(dc).intersects(RectRegion(a.x(), a.y(), e.x(), e.y()));
}

// ============================================================================
// The Qt seam
namespace gdiqt {

HDC CreateImageDC(QImage* image) {
  HDC dc = new HDC__;
  dc->surface = Surface::Image;
  // May convert the caller's picture to another format in place. The context keeps the pointer, so
  // the picture has to live until the context is deleted or retargeted.
  MakeDrawable(image);
  dc->image = image;
  InitDC(dc);
  return dc;
}

// Null for a dead context and for a painter surface. The picture stays the property of the context
// or its owner.
QImage* ImageOfDC(HDC dc) { return IsLiveDC(dc) ? Target(dc) : nullptr; }

void RetargetImageDC(HDC dc, QImage* image) {
  if (!IsLiveDC(dc) || dc->surface != Surface::Image) return;
  MakeDrawable(image);
  // The shared painter still points at the old picture, which the caller may free as soon as this
  // returns. The rest of the state, clip and origins included, carries over.
  ReleasePainter(dc);
  dc->image = image;
}

// The painter is borrowed and has to stay active while the context is in use. Sizes and resolution
// are fixed here, as a painter has no pixels to take them from.
HDC CreatePainterDC(QPainter* painter, const PainterSurface& surface) {
  HDC dc = new HDC__;
  dc->surface = Surface::Painter;
  dc->painter = painter;
  dc->width = surface.width;
  dc->height = surface.height;
  dc->dpi = surface.dpiX > 0 ? surface.dpiX : 96;
  // A missing vertical resolution follows the horizontal one, which itself falls back to 96.
  dc->dpiY = surface.dpiY > 0 ? surface.dpiY : dc->dpi;
  dc->physicalWidth = surface.physicalWidth;
  dc->physicalHeight = surface.physicalHeight;
  dc->offsetX = surface.offsetX;
  dc->offsetY = surface.offsetY;
  InitDC(dc);
  return dc;
}

QPainter* PainterOfDC(HDC dc) {
  return IsLiveDC(dc) && dc->surface == Surface::Painter ? dc->painter : nullptr;
}

void SetSystemClip(HDC dc, const QRegion* region) {
  if (!IsLiveDC(dc)) return;
  // The region is copied, in device units. The cached visible region needs no reset, since it
  // compares its inputs by content.
  if (region) dc->systemClip = *region;
  else dc->systemClip.reset();
}

QFont FontOf(HFONT font) {
  GdiFont* f = AsFont(font);
  // A missing or deleted font gives the system font, so callers get a usable QFont. This must not
  // be called after the stock objects are freed.
  if (!f) f = AsFont(StockObject(SYSTEM_FONT));
  return f->font;
}

// Direct access to the bitmap's pixels, without a copy. The pointer ends with the bitmap, and
// anything written to a monochrome one has to be black or white already.
QImage* ImageOfBitmap(HBITMAP bitmap) {
  GdiBitmap* b = AsBitmap(bitmap);
  return b ? &b->image : nullptr;
}

int BitsPixelOf(HBITMAP bitmap) {
  GdiBitmap* b = AsBitmap(bitmap);
  return b ? b->bitsPixel : 0;
}

HBITMAP CreateBitmapFromImage(const QImage& image, bool monochrome) {
  if (image.isNull()) return nullptr;
  // NewBitmap is used for its size limits and registration. Its blank picture is then replaced by
  // the converted one.
  GdiBitmap* b = NewBitmap(image.width(), image.height(), monochrome ? 1 : 32);
  if (!b) return nullptr;
  // Alpha is kept for colour pictures that have it. A monochrome bitmap has no use for it, and
  // SetBitmapMonochrome works on the format without.
  QImage::Format fmt = image.hasAlphaChannel() && !monochrome ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  b->image = image.convertToFormat(fmt);
  if (monochrome) SetBitmapMonochrome(b, true);
  return b;
}

void SetBitmapMonochrome(HBITMAP bitmap, bool monochrome) {
  GdiBitmap* b = AsBitmap(bitmap);
  if (!b) return;
  b->bitsPixel = monochrome ? 1 : 32;
  // Turning monochrome on rewrites every pixel to black or white, and turning it off afterwards
  // does not bring the colours back.
  if (monochrome) {
    if (b->image.format() != QImage::Format_RGB32) b->image = b->image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b->image.height(); ++y)
      for (int x = 0; x < b->image.width(); ++x) *PixelAt(&b->image, x, y) = SnapMono(*PixelAt(&b->image, x, y));
  }
}

// A copy of the region, or an empty one for a dead handle, so the two cases look alike to the
// caller.
QRegion RegionOf(HRGN region) {
  GdiRegion* g = AsRegion(region);
  return g ? g->rgn : QRegion();
}

// Applies to all contexts from the next call on. Drawing the same scene with both settings and
// comparing the pictures checks the fast routes against the reference.
void SetExactPaths(bool exact) { gExactPaths = exact; }

}  // namespace gdiqt

