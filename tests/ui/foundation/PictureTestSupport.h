#pragma once
// Small image files built in memory for the picture and renderer tests.
#include <cstdint>
#include <string>
#include <vector>

#include "classlib/Graphics.h"
#include "classlib/Streams.h"

namespace picture_test {

using Bytes = std::vector<std::uint8_t>;

struct GifFrame {
  int delay;  // hundredths of a second
  int left, top;
};

// An animated GIF of a 4 x 4 logical screen whose frames are 1 x 1 pixels:
// each a graphic control extension followed directly by an image descriptor.
inline Bytes Gif(const std::vector<GifFrame>& frames) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0x80, 0, 0};
  b.insert(b.end(), {0, 0, 0, 255, 255, 255});  // two colours
  for (const auto& f : frames) {
    b.insert(b.end(), {0x21, 0xF9, 0x04, 0x00, std::uint8_t(f.delay & 0xFF), std::uint8_t(f.delay >> 8), 0, 0});
    b.insert(b.end(), {0x2C, std::uint8_t(f.left), 0, std::uint8_t(f.top), 0, 1, 0, 1, 0, 0});
    b.insert(b.end(), {2, 2, 0x44, 0x01, 0});
  }
  b.push_back(0x3B);
  return b;
}

inline void Load(TMemoryStream& s, const Bytes& b) {
  s.Clear();
  if (!b.empty()) s.WriteBuffer(b.data(), Integer(b.size()));
  s.SetPosition(0);
}

// A bitmap file W x H of one colour; its bottom-left pixel white (the colour
// transparent drawing leaves out).
inline Bytes BmpFile(int w, int h, TColor colour) {
  TBitmap bmp;
  bmp.SetSize(w, h);
  bmp.Canvas()->Brush()->SetColor(colour);
  bmp.Canvas()->FillRect(Rect(0, 0, w, h));
  bmp.Canvas()->SetPixels(0, h - 1, clWhite);
  TMemoryStream s;
  bmp.SaveToStream(&s);
  const auto* p = static_cast<const std::uint8_t*>(s.Memory());
  return Bytes(p, p + s.Size());
}

}  // namespace picture_test
