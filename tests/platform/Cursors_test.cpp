// Cursor files: the hot spot and image come from the file; hostile files give
// a clear error and never a crash or a huge allocation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/Cursors.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"

namespace {

// Stores the low 16 bits of v with the low byte first, as cursor files keep their numbers: 0x1234
// becomes 34 12. It overwrites in place and never grows the string, so s must already reach at +
// 1.
void Put16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::size_t at, unsigned v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// A 32 x 32 cursor with a two-colour palette: black everywhere, a white
// pixel at (hx, hy), and the left half transparent by its mask.
std::string MakeCursor(unsigned hx = 5, unsigned hy = 7, unsigned bpp = 1) {
  const unsigned w = 32, h = 32;
  const unsigned palette = bpp <= 8 ? (1u << bpp) : 0;
  // Colour rows are padded to whole 32-bit units: 4 bytes at 1 bit per pixel, 96 at 24. With the
  // 40-byte header, palette and mask, the image takes 304 or 3240 bytes.
  const unsigned xorStride = ((w * bpp + 31) / 32) * 4, andStride = 4;
  const unsigned imageSize = 40 + palette * 4 + xorStride * h + andStride * h;
  // The zero fill matters: what is not written below stays black, opaque in the mask, or zero in
  // the headers.
  std::string s(6 + 16 + imageSize, '\0');
  Put16(s, 2, 2);
  Put16(s, 4, 1);
  s[6] = static_cast<char>(w);
  s[7] = static_cast<char>(h);
  Put16(s, 10, hx);
  Put16(s, 12, hy);
  Put32(s, 14, imageSize);
  // The image starts right after the 6-byte header and the single 16-byte directory entry.
  Put32(s, 18, 22);
  std::size_t d = 22;
  Put32(s, d, 40);
  Put32(s, d + 4, w);
  // The stored height counts the colour rows and the mask rows together, so 32 is written as 64.
  Put32(s, d + 8, h * 2);
  Put16(s, d + 12, 1);
  Put16(s, d + 14, bpp);
  std::size_t pal = d + 40;
  if (palette >= 2) Put32(s, pal + 4, 0x00FFFFFF);  // index 1 is white
  std::size_t xorAt = pal + palette * 4;
  std::size_t andAt = xorAt + xorStride * h;
  // Rows are stored bottom-up.
  std::size_t row = xorAt + (h - 1 - hy) * xorStride;
  // The leftmost pixel is the highest bit: hx = 21 sets 0x04 in byte 2 of the row.
  if (bpp == 1) s[row + hx / 8] = static_cast<char>(0x80 >> (hx % 8));
  if (bpp == 24) s[row + hx * 3] = s[row + hx * 3 + 1] = s[row + hx * 3 + 2] = static_cast<char>(0xFF);
  for (unsigned y = 0; y < h; ++y) {
    // A set mask bit means transparent. Two full bytes cover columns 0 to 15, the same in every
    // row, so the bottom-up order makes no difference here.
    s[andAt + y * andStride] = static_cast<char>(0xFF);
    s[andAt + y * andStride + 1] = static_cast<char>(0xFF);
  }
  return s;
}

TEST(Cursors, HotSpotAndPixelsComeFromTheFile) {
  platform::InitializeApplication();
  // One depth goes through the palette, the other stores its colours directly.
  for (unsigned bpp : {1u, 24u}) {
    // Column 21 lies in the opaque right half, so the white pixel can be seen.
    HCURSOR c = platform::CursorFromBytes(MakeCursor(21, 9, bpp));
    ASSERT_NE(c, nullptr);
    POINT hot = platform::CursorHotspot(c);
    EXPECT_EQ(hot.x, 21);
    EXPECT_EQ(hot.y, 9);
    EXPECT_EQ(platform::CursorSize(c), (SIZE{32, 32}));
    EXPECT_EQ(platform::CursorPixel(c, 21, 9), 0xFFFFFFFFu) << "bpp " << bpp;
    EXPECT_EQ(platform::CursorPixel(c, 20, 9), 0xFF000000u);
    EXPECT_EQ(platform::CursorPixel(c, 3, 9) >> 24, 0u) << "the mask makes the left half transparent";
    EXPECT_TRUE(DestroyCursor(c));
  }
}

TEST(Cursors, LoadedFromAFileOrNothingWhenMissing) {
  platform::InitializeApplication();
  std::string dir = kestrane_test::MakeTempDir();
  std::string path = dir + "/hand 1 Open.cur";
  {
    // Binary mode keeps newline bytes untranslated, and the end of the block closes the stream, so
    // the whole file is written before it is loaded.
    std::ofstream out(path, std::ios::binary);
    out << MakeCursor(4, 6);
  }
  // Widens byte by byte, which is right only for an ASCII path.
  std::u16string upath(path.begin(), path.end());
  HCURSOR c = LoadCursorFromFile(upath);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(platform::CursorHotspot(c).y, 6);
  // A missing file gives null through one call and an exception through the other.
  EXPECT_EQ(LoadCursorFromFile(upath + u".missing"), nullptr);
  EXPECT_THROW(platform::LoadCursorFile(upath + u".missing"), platform::CursorFileError);
  // The file goes first, as a directory must be empty to be removed.
  std::remove(path.c_str());
  std::remove(dir.c_str());
}

TEST(Cursors, StandardCursorsAreSharedAndKnown) {
  platform::InitializeApplication();
  HCURSOR a = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), a);
  EXPECT_EQ(platform::StandardCursorId(LoadCursor(nullptr, IDC_HAND)), IDC_HAND);
  EXPECT_EQ(LoadCursor(nullptr, 12345), nullptr);
  EXPECT_FALSE(DestroyCursor(a)) << "standard cursors stay";
  // The previous cursor is put back below, so this test leaves no changed cursor behind.
  HCURSOR old = SetCursor(a);
  EXPECT_EQ(GetCursor(), a);
  SetCursor(old);
}

TEST(Cursors, HostileFilesGiveAClearError) {
  platform::InitializeApplication();
  const std::string good = MakeCursor();
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each call damages a fresh copy of the good file in one field, so a rejection can be traced to
  // that field.
  auto with16 = [&](std::size_t at, unsigned v) {
    std::string s = good;
    Put16(s, at, v);
    return s;
  };
  auto with32 = [&](std::size_t at, unsigned v) {
    std::string s = good;
    Put32(s, at, v);
    return s;
  };
  const std::size_t dib = 22;
  // Values are chosen against the good file: 0xFFFFFFF0 is -16 when read as signed, 63 rows cannot
  // split evenly into picture and mask, and hot spot 40 lies beyond a width of 32.
  Case cases[] = {
      {"empty", ""},
      {"header cut short", good.substr(0, 5)},
      {"an icon, not a cursor", with16(2, 1)},
      {"no images", with16(4, 0)},
      {"directory past the end", with16(4, 4000)},
      {"image offset past the end", with32(18, 0x7FFFFFF0)},
      {"image offset inside the directory", with32(18, 8)},
      {"image length past the end", with32(14, 0xFFFFFFFF)},
      {"image length zero", with32(14, 0)},
      {"image cut short", good.substr(0, good.size() - 10)},
      {"header size too small", with32(dib, 12)},
      {"header size past the image", with32(dib, 100000)},
      {"zero width", with32(dib + 4, 0)},
      {"negative width", with32(dib + 4, 0xFFFFFFF0)},
      {"huge height", with32(dib + 8, 0x40000000)},
      {"odd height", with32(dib + 8, 63)},
      {"size differs from entry", with32(dib + 4, 16)},
      {"two planes", with16(dib + 12, 2)},
      {"unknown depth", with16(dib + 14, 3)},
      {"compressed", with32(dib + 16, 1)},
      {"palette larger than the depth allows", with32(dib + 32, 1000)},
      {"hot spot outside", with16(10, 40)},
      {"broken PNG", [&] {
         std::string s = good;
         // Swaps the first eight header bytes for a PNG signature, keeping the length; what
         // follows is still the old bitmap data.
         s.replace(dib, 8, std::string("\x89PNG\r\n\x1a\n", 8));
         return s;
       }()},
  };
  for (auto& c : cases) {
    try {
      platform::CursorFromBytes(c.bytes);
      // Records the failure without stopping, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const platform::CursorFileError& e) {
      EXPECT_NE(std::string(e.what()).find("Invalid cursor file"), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
