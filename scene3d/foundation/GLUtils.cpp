/*
 * Collects independent helpers: rounding up to powers of two, converting half floats by their
 * bits, moving whole files through streams, a square-root table built on first use and queries of
 * the screen's capabilities. The file functions go through the stream hooks, and the reading ones
 * test for existence before opening.
 */
#include "scene3d/foundation/GLUtils.h"

#include <cmath>
#include <cstring>

#include "classlib/Streams.h"
#include "platform/Gdi.h"
#include "scene3d/foundation/GLApplicationFileIO.h"

Integer RoundUpToPowerOfTwo(Integer n) {
  // Doubling past 2^30 would overflow and never reach n.
  if (n > (1 << 30)) throw ERangeError(u"No power of two in range for " + IntToStr(n));
  Integer r = 1;
  while (r < n) r <<= 1;
  return r;
}

Single HalfFloatToSingle(Word h) {
  std::uint32_t s = (h >> 15) & 1, e = (h >> 10) & 0x1F, m = h & 0x3FF;
  std::uint32_t bits;
  if (e == 0) {
    if (m == 0) {
      bits = s << 31;
    } else {
      // Subnormal: normalise the mantissa.
      int exp = 0;
      // Each shift lowers the exponent until bit 10 holds the leading one. For m = 0x200 one shift
      // gives exp = -1 and a biased exponent of 112, which is 2^-15.
      while (!(m & 0x400)) {
        m <<= 1;
        --exp;
      }
      m &= 0x3FF;
      bits = (s << 31) | (std::uint32_t(exp + 113) << 23) | (m << 13);
    }
  } else if (e == 31) {
    bits = (s << 31) | 0x7F800000 | (m << 13);
  } else {
    // 112 is the difference of the biases, 127 - 15: 0x3C00 has e = 15, becomes 127 and reads as
    // 1.0.
    bits = (s << 31) | ((e + 112) << 23) | (m << 13);
  }
  Single x;
  std::memcpy(&x, &bits, 4);
  return x;
}

Word SingleToHalfFloat(Single x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, 4);
  std::uint32_t s = (bits >> 16) & 0x8000;
  Integer e = static_cast<Integer>((bits >> 23) & 0xFF) - 112;
  std::uint32_t m = bits & 0x7FFFFF;
  // The rounded mantissa is added, not or-ed, so a carry moves into the exponent: 0x7FFFFF rounds
  // to 0x400 and gives the next power of two. With e below 30 the carry cannot reach infinity.
  if (e > 0 && e < 30) return static_cast<Word>((s | (std::uint32_t(e) << 10)) + ((m + 0x1000) >> 13));
  if (bits == 0) return 0;
  if (e <= 0) {
    if (e < -10) return 0;  // underflow, the sign is not kept
    m = (m | 0x800000) >> (1 - e);
    if (m & 0x1000) m += 0x2000;
    return static_cast<Word>(s | (m >> 13));
  }
  if (e == 143) return static_cast<Word>(s | 0x7C00 | (m >> 13));
  // Here e is at least 30, where rounding up can leave the finite range: 65520 has e = 30 and m =
  // 0x7FF000, carries to e = 31 and becomes infinity.
  if (m & 0x1000) {
    m += 0x2000;
    if (m & 0x800000) {
      m = 0;
      ++e;
    }
  }
  if (e > 30) return static_cast<Word>(s | 0x7C00);
  return static_cast<Word>(s | (std::uint32_t(e) << 10) | (m >> 13));
}

void SaveAnsiStringToFile(const String& fileName, const std::string& data) {
  SaveFileStream(fileName, [&](TStream* stream) {
    if (!data.empty()) stream->WriteBuffer(data.data(), static_cast<Integer>(data.size()));
  });
}

std::string LoadAnsiStringFromFile(const String& fileName) {
  if (!StreamFileExists(fileName)) return std::string();
  std::unique_ptr<TStream> stream = OpenFileStream(fileName, fmGLReadShareAll);
  Int64 size = stream->Size() - stream->Position();
  std::string data(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (!data.empty()) stream->ReadBuffer(data.data(), static_cast<Integer>(data.size()));
  return data;
}

Int64 SizeOfFile(const String& fileName) {
  if (!StreamFileExists(fileName)) return 0;
  return OpenFileStream(fileName, fmGLReadShareAll)->Size();
}

const Byte* GetSqrt255Array() {
  static Byte table[256] = {};
  // Entry 255 is filled last and ends as 255, so it doubles as the mark that the table is built.
  if (table[255] != 255) {
    for (int i = 0; i < 256; ++i) {
      Single v = static_cast<Single>(std::sqrt(i * (1.0 / 255)) * 255);
      table[i] = static_cast<Byte>(std::trunc(v));
    }
  }
  return table;
}

TGLScreenDeviceCaps ReadScreenDeviceCaps() {
  TGLScreenDeviceCaps caps{};
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return caps;
  // A fresh memory context holds a monochrome bitmap; a screen-deep one
  // makes it answer for the screen.
  HBITMAP bmp = CreateBitmap(1, 1, 1, 32, nullptr);
  HGDIOBJ old = bmp ? SelectObject(dc, bmp) : nullptr;
  caps.LogPixelsX = GetDeviceCaps(dc, LOGPIXELSX);
  caps.LogPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
  caps.BitsPerPixel = GetDeviceCaps(dc, BITSPIXEL);
  caps.NumColors = GetDeviceCaps(dc, NUMCOLORS);
  // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
  // first.
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  if (bmp) DeleteObject(bmp);
  return caps;
}

Integer ScreenLogPixelsX() { return ReadScreenDeviceCaps().LogPixelsX; }
Integer ScreenBitsPerPixel() { return ReadScreenDeviceCaps().BitsPerPixel; }
