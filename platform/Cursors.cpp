// Cursors: the standard shapes and our own reader of ".cur" files.
#include "platform/Cursors.h"

#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

#include <fstream>
#include <map>
#include <memory>

#include "platform/internal/WindowQt.h"

namespace platform::internal {
QWidget* CursorWidget();
}

namespace {

// What a handle stands for. A non-zero standardId marks a shared standard shape, which
// DestroyCursor refuses to remove and which has no pixels to ask for.
struct CursorRecord {
  QCursor cursor;
  QImage image;  // empty for standard shapes
  POINT hotspot{{0}, {0}};
  SIZE size{32, 32};
  int standardId = 0;
};

// The map owns the records, and a handle is the key cast to a pointer, so it must never be
// dereferenced.
std::map<std::uintptr_t, std::unique_ptr<CursorRecord>>& Cursors() {
  static auto* m = new std::map<std::uintptr_t, std::unique_ptr<CursorRecord>>;  // outlives every exit step
  return *m;
}
// Starts at 1 so that no handle equals null. Numbers are not given out again after DestroyCursor,
// so an old handle finds nothing instead of another cursor.
std::uintptr_t gNextCursor = 1;
HCURSOR gCurrent = nullptr;

CursorRecord* Find(HCURSOR c) {
  auto it = Cursors().find(reinterpret_cast<std::uintptr_t>(c));
  return it == Cursors().end() ? nullptr : it->second.get();
}

HCURSOR Store(std::unique_ptr<CursorRecord> rec) {
  std::uintptr_t id = gNextCursor++;
  Cursors()[id] = std::move(rec);
  return reinterpret_cast<HCURSOR>(id);
}

// Qt::BitmapCursor serves as the answer for an unknown id; LoadCursor turns it into null.
Qt::CursorShape ShapeOf(int id) {
  switch (id) {
    case IDC_ARROW: return Qt::ArrowCursor;
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZE: case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_ICON: return Qt::ArrowCursor;
    // Qt's SizeFDiag runs from top left to bottom right, its SizeBDiag the other way.
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
    default: return Qt::BitmapCursor;
  }
}

// ---- The file format ----------------------------------------------------
[[noreturn]] void Fail(const std::string& why) { throw platform::CursorFileError("Invalid cursor file: " + why); }

// Reads little-endian numbers: the bytes 34 12 (hex) give 0x1234. Nothing here checks the range,
// so callers must test offsets against the length first. It refers to the string, which must
// outlive it.
struct Reader {
  const std::string& b;
  std::uint32_t U8(std::size_t at) const { return static_cast<unsigned char>(b[at]); }
  std::uint32_t U16(std::size_t at) const { return U8(at) | (U8(at + 1) << 8); }
  std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
};

constexpr int kMaxSide = 256;

// Decodes an uncompressed bitmap laid out as header, palette, colour rows and a one-bit mask. The
// caller has already checked that `off` and `len` lie within `bytes`; here each part is checked
// against `len` before it is read.
QImage DecodeDib(const std::string& bytes, std::size_t off, std::size_t len, int entryW, int entryH) {
  Reader r{bytes};
  if (len < 40) Fail("image header is cut short");
  std::uint32_t headerSize = r.U32(off);
  if (headerSize < 40 || headerSize > len) Fail("bad image header size");
  std::int32_t w = r.I32(off + 4);
  std::int32_t h2 = r.I32(off + 8);
  std::uint32_t planes = r.U16(off + 12);
  std::uint32_t bpp = r.U16(off + 14);
  std::uint32_t compression = r.U32(off + 16);
  std::uint32_t colorsUsed = r.U32(off + 32);
  // The stored height counts the colour rows and the mask rows together, so a 32-pixel image says
  // 64, and an odd number cannot be right.
  if (w <= 0 || w > kMaxSide || h2 <= 0 || h2 % 2 != 0 || h2 / 2 > kMaxSide) Fail("bad image size");
  int h = h2 / 2;
  if (entryW && (w != entryW || h != entryH)) Fail("image size differs from its directory entry");
  if (planes != 1) Fail("bad plane count");
  if (compression != 0) Fail("compressed images are not supported");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) Fail("unsupported colour depth");
  std::size_t paletteCount = 0;
  if (bpp <= 8) {
    // Zero means the full palette for the depth, 16 colours at 4 bits. A smaller count is allowed,
    // which is why each pixel's index is checked later.
    paletteCount = colorsUsed ? colorsUsed : (1u << bpp);
    if (paletteCount > (1u << bpp)) Fail("palette too large");
  }
  std::size_t pos = headerSize;
  if (pos + paletteCount * 4 > len) Fail("palette runs past the end");
  std::vector<QRgb> palette(paletteCount);
  for (std::size_t i = 0; i < paletteCount; ++i) {
    std::size_t p = off + pos + i * 4;
    // Palette entries are stored blue, green, red and an unused byte.
    palette[i] = qRgb(static_cast<int>(r.U8(p + 2)), static_cast<int>(r.U8(p + 1)), static_cast<int>(r.U8(p)));
  }
  pos += paletteCount * 4;
  // Rows are padded to whole 4-byte units. At width 17 and 4 bits, 68 bits take 12 bytes of
  // colour, while the mask's 17 bits take 4.
  std::size_t xorStride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  std::size_t andStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  std::size_t need = xorStride * h + andStride * h;
  if (pos + need > len) Fail("pixel data runs past the end");
  std::size_t xorAt = off + pos;
  std::size_t andAt = xorAt + xorStride * h;

  QImage img(w, h, QImage::Format_ARGB32);
  // A 32-bit image whose alpha bytes are all zero is taken to have no alpha, and the mask decides.
  // Using those zeros as they are would make the whole cursor invisible.
  bool anyAlpha = false;
  if (bpp == 32) {
    for (int y = 0; y < h && !anyAlpha; ++y)
      for (int x = 0; x < w; ++x)
        if (r.U8(xorAt + (h - 1 - y) * xorStride + x * 4 + 3)) {
          anyAlpha = true;
          break;
        }
  }
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom first, so the top row of the image is the last one in the data.
    std::size_t row = xorAt + static_cast<std::size_t>(h - 1 - y) * xorStride;
    std::size_t arow = andAt + static_cast<std::size_t>(h - 1 - y) * andStride;
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      QRgb c;
      switch (bpp) {
        case 1: {
          // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
          std::size_t i = (r.U8(row + x / 8) >> (7 - x % 8)) & 1;
          if (i >= palette.size()) Fail("colour index outside the palette");
          c = palette[i];
          break;
        }
        case 4: {
          // The left pixel of each pair is in the high four bits, so x = 5 is the low half of byte
          // 2.
          std::size_t i = (r.U8(row + x / 2) >> ((x % 2) ? 0 : 4)) & 0xF;
          if (i >= palette.size()) Fail("colour index outside the palette");
          c = palette[i];
          break;
        }
        case 8: {
          std::size_t i = r.U8(row + x);
          if (i >= palette.size()) Fail("colour index outside the palette");
          c = palette[i];
          break;
        }
        case 24:
          c = qRgb(static_cast<int>(r.U8(row + x * 3 + 2)), static_cast<int>(r.U8(row + x * 3 + 1)),
                   static_cast<int>(r.U8(row + x * 3)));
          break;
        default:
          c = qRgba(static_cast<int>(r.U8(row + x * 4 + 2)), static_cast<int>(r.U8(row + x * 4 + 1)),
                    static_cast<int>(r.U8(row + x * 4)), anyAlpha ? static_cast<int>(r.U8(row + x * 4 + 3)) : 255);
          break;
      }
      bool transparent = (r.U8(arow + x / 8) >> (7 - x % 8)) & 1;
      // A set mask bit makes the pixel fully transparent whatever its colour. With real alpha the
      // mask is ignored.
      if (!anyAlpha && transparent) c = qRgba(0, 0, 0, 0);
      line[x] = c;
    }
  }
  return img;
}

QImage DecodePng(const std::string& bytes, std::size_t off, std::size_t len) {
  QByteArray data(bytes.data() + off, static_cast<qsizetype>(len));
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "png");
  reader.setAllocationLimit(4);  // megabytes; a cursor is far smaller
  QSize s = reader.size();
  // The size comes from the header, so an oversized picture is refused before its pixels are
  // decoded.
  if (!s.isValid() || s.width() > kMaxSide || s.height() > kMaxSide) Fail("bad PNG image size");
  QImage img = reader.read();
  if (img.isNull()) Fail("the PNG image cannot be decoded");
  return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// ---- Public calls ----------------------------------------------------------------
HCURSOR LoadCursor(HINSTANCE, int id) {
  // Each id is stored once and the same handle is given out again. This holds because
  // DestroyCursor refuses standard cursors; otherwise the cache would keep dead handles.
  static std::map<int, HCURSOR> standard;
  auto it = standard.find(id);
  if (it != standard.end()) return it->second;
  if (ShapeOf(id) == Qt::BitmapCursor) return nullptr;
  auto rec = std::make_unique<CursorRecord>();
  rec->cursor = QCursor(ShapeOf(id));
  rec->standardId = id;
  HCURSOR h = Store(std::move(rec));
  standard[id] = h;
  return h;
}

// For callers that need no reason: a file that cannot be read or decoded gives null, where
// LoadCursorFile throws.
HCURSOR LoadCursorFromFile(const std::u16string& path) {
  try {
    return platform::LoadCursorFile(path);
  } catch (const platform::CursorFileError&) {
    return nullptr;
  }
}

bool DestroyCursor(HCURSOR cursor) {
  CursorRecord* r = Find(cursor);
  if (!r || r->standardId) return false;
  // The override is taken back while the record still exists, and neither current handle is left
  // naming a destroyed cursor.
  if (platform::ApplicationCursor() == cursor) platform::SetApplicationCursor(nullptr);
  if (gCurrent == cursor) gCurrent = nullptr;
  Cursors().erase(reinterpret_cast<std::uintptr_t>(cursor));
  return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = gCurrent;
  gCurrent = cursor;
  // A null or unknown handle hides the pointer over the widget. The handle is remembered even when
  // there is no widget to show it.
  if (QWidget* w = platform::internal::CursorWidget()) {
    if (const QCursor* c = platform::internal::QtCursorOf(cursor)) w->setCursor(*c);
    else w->setCursor(Qt::BlankCursor);
  }
  return old;
}
HCURSOR GetCursor() { return gCurrent; }

namespace platform {

HCURSOR LoadCursorFile(const std::u16string& path) {
  std::string p = QString::fromStdU16String(path).toStdString();
  // No cursor file comes near this; a larger one is not a cursor.
  std::string bytes, error;
  if (!ReadWholeFile(p, bytes, error, 4 * 1024 * 1024)) {
    // This depends on the wording of ReadWholeFile's reason; if that changes, an oversized file is
    // reported as one that cannot be opened.
    if (error.starts_with("it is larger than")) throw CursorFileError("Invalid cursor file: " + p + " is too large");
    throw CursorFileError("Cannot open cursor file " + p + ": " + error);
  }
  return CursorFromBytes(bytes);
}

// Checks the 6-byte header and the directory of 16-byte entries, picks one image, decodes it as
// PNG or bitmap by its first bytes, and stores it as a new cursor. Throws CursorFileError on a
// malformed file.
HCURSOR CursorFromBytes(const std::string& bytes) {
  Reader r{bytes};
  if (bytes.size() < 6) Fail("the header is cut short");
  if (r.U16(0) != 0 || r.U16(2) != 2) Fail("not a cursor (wrong signature)");
  std::size_t count = r.U16(4);
  if (count == 0) Fail("it holds no image");
  if (6 + count * 16 > bytes.size()) Fail("the image directory runs past the end");
  // The largest image up to 64 pixels, else the first.
  std::size_t best = 0;
  int bestSide = -1;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t e = 6 + i * 16;
    // A width byte of 0 means 256. Widths 32, 48 and 0 therefore pick the 48; of equal widths the
    // first is kept.
    int w = r.U8(e) ? static_cast<int>(r.U8(e)) : 256;
    if (w <= 64 && w > bestSide) {
      bestSide = w;
      best = i;
    }
  }
  std::size_t e = 6 + best * 16;
  int ew = r.U8(e) ? static_cast<int>(r.U8(e)) : 256;
  int eh = r.U8(e + 1) ? static_cast<int>(r.U8(e + 1)) : 256;
  // In a cursor's directory entry these two fields hold the hot spot, counted from the top left.
  std::uint32_t hx = r.U16(e + 4);
  std::uint32_t hy = r.U16(e + 6);
  std::uint32_t len = r.U32(e + 8);
  std::uint32_t off = r.U32(e + 12);
  // The offset is tested before it is subtracted from the size, as the unsigned difference would
  // otherwise wrap and let any length pass.
  if (off < 6 + count * 16 || off > bytes.size() || len > bytes.size() - off || len == 0)
    Fail("image data lies outside the file");
  QImage img;
  if (len >= 8 && bytes.compare(off, 8, "\x89PNG\r\n\x1a\n") == 0) img = DecodePng(bytes, off, len);
  else img = DecodeDib(bytes, off, len, ew, eh);
  // Compared with the decoded image, because a PNG's size is not checked against its directory
  // entry.
  if (hx >= static_cast<std::uint32_t>(img.width()) || hy >= static_cast<std::uint32_t>(img.height()))
    Fail("the hot spot lies outside the image");
  auto rec = std::make_unique<CursorRecord>();
  rec->image = img;
  rec->hotspot = Point(static_cast<LONG>(hx), static_cast<LONG>(hy));
  rec->size = SIZE{img.width(), img.height()};
  // QPixmap needs the GUI application to exist; the QImage decoding above does not.
  internal::EnsureApplication();
  rec->cursor = QCursor(QPixmap::fromImage(img), static_cast<int>(hx), static_cast<int>(hy));
  return Store(std::move(rec));
}

POINT CursorHotspot(HCURSOR cursor) {
  CursorRecord* r = Find(cursor);
  if (!r) return Point(0, 0);
  if (r->standardId) {
    QPoint p = r->cursor.hotSpot();
    return Point(p.x(), p.y());
  }
  return r->hotspot;
}
SIZE CursorSize(HCURSOR cursor) {
  CursorRecord* r = Find(cursor);
  return r ? r->size : SIZE{0, 0};
}
int StandardCursorId(HCURSOR cursor) {
  CursorRecord* r = Find(cursor);
  return r ? r->standardId : 0;
}
// Answers 0 for an unknown handle, a standard shape or a point outside the image, the same value
// as a masked-out pixel.
std::uint32_t CursorPixel(HCURSOR cursor, int x, int y) {
  CursorRecord* r = Find(cursor);
  if (!r || r->image.isNull() || !r->image.valid(x, y)) return 0;
  return r->image.pixel(x, y);
}

namespace {
HCURSOR gApplicationCursor = nullptr;
}
// Keeps at most one entry of its own on Qt's stack of override cursors: the first cursor pushes
// it, later ones replace it, null pops it. Pushing each time would need as many restores. An
// unknown handle changes nothing.
void SetApplicationCursor(HCURSOR cursor) {
  internal::EnsureApplication();
  const QCursor* c = cursor ? internal::QtCursorOf(cursor) : nullptr;
  if (cursor && !c) return;
  if (!c) {
    if (gApplicationCursor) QGuiApplication::restoreOverrideCursor();
    gApplicationCursor = nullptr;
    return;
  }
  if (gApplicationCursor) QGuiApplication::changeOverrideCursor(*c);
  else QGuiApplication::setOverrideCursor(*c);
  gApplicationCursor = cursor;
}
HCURSOR ApplicationCursor() { return gApplicationCursor; }

namespace internal {
// The pointer leads into the stored record, so it is good only until DestroyCursor removes that
// cursor.
const QCursor* QtCursorOf(HCURSOR cursor) {
  CursorRecord* r = Find(cursor);
  return r ? &r->cursor : nullptr;
}
}  // namespace internal

}  // namespace platform
