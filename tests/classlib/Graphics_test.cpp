// Colours, canvas, bitmaps, picture codecs and image lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "classlib/Graphics.h"
#include "platform/Gdi.h"
#include "support/TestEnvironment.h"

namespace {

// ---- Colours ------------------------------------------------------------------
TEST(Colors, NamesAndNumbersBothWays) {
  struct Case { TColor color; const char16_t* text; };
  const Case cases[] = {
      {clBlack, u"clBlack"},         {clRed, u"clRed"},
      {clMoneyGreen, u"clMoneyGreen"}, {clMedGray, u"clMedGray"},
      {clBtnFace, u"clBtnFace"},     {cl3DDkShadow, u"cl3DDkShadow"},
      {clNone, u"clNone"},           {clDefault, u"clDefault"},
      {0x123456, u"$00123456"},      {TColor(0xFF000019), u"$FF000019"},  // a system colour without a name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToString(c.color), String(c.text));
    EXPECT_EQ(StringToColor(c.text), c.color);
  }
  EXPECT_EQ(StringToColor(u"CLWHITE"), clWhite);   // names without regard to case
  EXPECT_EQ(StringToColor(u"$00FF0000"), clBlue);
  EXPECT_EQ(StringToColor(u"255"), clRed);
  EXPECT_THROW(StringToColor(u"clNotAColour"), EConvertError);
  EXPECT_THROW(StringToColor(u""), EConvertError);
  int names = 0;
  GetColorValues([&](const String& n) {
    ++names;
    Integer c;
    EXPECT_TRUE(IdentToColor(n, c));
    EXPECT_EQ(ColorToString(c), n);   // every name is the only one of its value
  });
  EXPECT_EQ(names, 52);
}

TEST(Colors, SystemColoursResolveThroughTheFixedScheme) {
  EXPECT_LT(clBtnFace, 0);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(192, 192, 192));
  EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(0, 0, 128));
  EXPECT_EQ(ColorToRGB(clInfoBk), RGB(255, 255, 225));
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
}

TEST(Fonts, SizeAndHeightAt96Dpi) {
  TFont f;
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  struct Case { int size, height; };
  for (const Case c : {Case{10, -13}, Case{8, -11}, Case{12, -16}, Case{9, -12}}) {
    f.SetSize(c.size);
    EXPECT_EQ(f.Height(), c.height) << c.size;
    EXPECT_EQ(f.Size(), c.size);
  }
  EXPECT_EQ(changes, 4);
  f.SetSize(9);  // no change, no notice
  EXPECT_EQ(changes, 4);
  f.SetStyle(TFontStyles{fsBold, fsItalic});
  LOGFONTW lf;
  GetObject(f.Handle(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfHeight, -12);
}

// ---- Canvas -------------------------------------------------------------------
std::unique_ptr<TBitmap> WhiteBitmap(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  return b;
}

TEST(Canvas, PenBrushAndThePixelRules) {
  auto bmp = WhiteBitmap(40, 30);
  TCanvas* c = bmp->Canvas();
  EXPECT_EQ(c->Pixels(0, 0), clWhite);  // a new bitmap is white
  c->Pen()->SetColor(clRed);
  c->MoveTo(2, 2);
  c->LineTo(12, 2);
  EXPECT_EQ(c->Pixels(11, 2), clRed);
  EXPECT_EQ(c->Pixels(12, 2), clWhite);
  EXPECT_EQ(c->PenPos(), Point(12, 2));
  // Changing the pen while it is selected takes effect at once.
  c->Pen()->SetColor(clBlue);
  c->LineTo(12, 10);
  EXPECT_EQ(c->Pixels(12, 9), clBlue);
  c->Brush()->SetColor(clLime);
  c->Rectangle(20, 5, 30, 15);
  EXPECT_EQ(c->Pixels(20, 5), clBlue);
  EXPECT_EQ(c->Pixels(25, 10), clLime);
  EXPECT_EQ(c->Pixels(30, 10), clWhite);
  c->FillRect(Rect(0, 20, 5, 25));
  EXPECT_EQ(c->Pixels(4, 24), clLime);
  EXPECT_EQ(c->Pixels(5, 24), clWhite);
  c->SetPixels(39, 29, clYellow);
  EXPECT_EQ(c->Pixels(39, 29), clYellow);
  EXPECT_EQ(c->ClipRect(), Rect(0, 0, 40, 30));
}

TEST(Canvas, SolidBrushFillsTheGapsOfDashedLinesClearBrushDoesNot) {
  auto bmp = WhiteBitmap(60, 10);
  TCanvas* c = bmp->Canvas();
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clRed);
  c->MoveTo(0, 2);
  c->LineTo(30, 2);
  EXPECT_EQ(c->Pixels(0, 2), clBlack);
  EXPECT_EQ(c->Pixels(3, 2), clRed);   // gap in the brush colour
  c->Brush()->SetStyle(bsClear);
  c->MoveTo(0, 5);
  c->LineTo(30, 5);
  EXPECT_EQ(c->Pixels(0, 5), clBlack);
  EXPECT_EQ(c->Pixels(3, 5), clWhite);  // gap left alone
}

TEST(Canvas, XorPenModeTwiceRestores) {
  auto bmp = WhiteBitmap(30, 30);
  TCanvas* c = bmp->Canvas();
  c->Brush()->SetColor(clGreen);
  c->FillRect(Rect(0, 0, 15, 30));
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetColor(clWhite);
  c->Brush()->SetStyle(bsClear);
  for (int pass = 0; pass < 2; ++pass) {
    c->Rectangle(5, 5, 25, 25);
    c->MoveTo(0, 15);
    c->LineTo(30, 15);
    if (pass == 0) {
      EXPECT_EQ(c->Pixels(10, 5), TColor(0xFF7FFF));   // green inverted
      EXPECT_EQ(c->Pixels(20, 15), clBlack);           // white inverted
    }
  }
  EXPECT_EQ(c->Pixels(10, 5), clGreen);
  EXPECT_EQ(c->Pixels(20, 15), clWhite);
  EXPECT_EQ(c->Pixels(5, 15), clGreen);
}

TEST(Canvas, TextFloodFillCopyAndDraw) {
  auto bmp = WhiteBitmap(120, 40);
  TCanvas* c = bmp->Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetHeight(-16);
  c->Font()->SetColor(clBlack);
  TSize ext = c->TextExtent(u"Hello");
  EXPECT_EQ(c->TextWidth(u"Hello"), ext.cx);
  EXPECT_GT(ext.cx, 25);
  EXPECT_GE(ext.cy, 17);
  c->Brush()->SetColor(clYellow);
  c->TextOut(5, 5, u"Hello");
  EXPECT_EQ(c->Pixels(5, 5), clYellow);                     // the cell takes the brush
  EXPECT_EQ(c->Pixels(5 + ext.cx, 5), clWhite);
  EXPECT_EQ(c->PenPos(), Point(5 + ext.cx, 5));
  // TextRect clips to its rectangle and fills it.
  c->Brush()->SetColor(clAqua);
  c->TextRect(Rect(70, 5, 80, 30), 70, 5, u"Hello");
  EXPECT_EQ(c->Pixels(79, 29), clAqua);
  EXPECT_EQ(c->Pixels(80, 10), clWhite);

  // A red frame, filled from inside up to the frame.
  auto pic = WhiteBitmap(20, 20);
  TCanvas* p = pic->Canvas();
  p->Pen()->SetColor(clRed);
  p->Brush()->SetStyle(bsClear);
  p->Rectangle(2, 2, 18, 18);
  p->Brush()->SetColor(clBlue);
  p->FloodFill(10, 10, clRed, fsBorder);
  EXPECT_EQ(p->Pixels(10, 10), clBlue);
  EXPECT_EQ(p->Pixels(2, 10), clRed);
  EXPECT_EQ(p->Pixels(0, 0), clWhite);
  p->FloodFill(0, 0, clWhite, fsSurface);
  EXPECT_EQ(p->Pixels(19, 19), clBlue);

  // CopyRect and Draw put the picture on the canvas; a transparent bitmap
  // leaves out its transparent colour (the bottom-left pixel's).
  c->CopyRect(Rect(0, 20, 20, 40), p, Rect(0, 0, 20, 20));
  EXPECT_EQ(c->Pixels(10, 30), clBlue);
  EXPECT_EQ(c->Pixels(2, 30), clRed);
  pic->SetTransparent(true);
  EXPECT_EQ(pic->TransparentColor(), clBlue);
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(30, 20, 50, 40));
  c->Draw(30, 20, pic.get());
  EXPECT_EQ(c->Pixels(40, 30), clWhite);   // blue left out
  EXPECT_EQ(c->Pixels(32, 30), clRed);
  c->StretchDraw(Rect(60, 20, 100, 40), pic.get());
  EXPECT_EQ(c->Pixels(64, 30), clRed);     // column 2 of 20 stretched to 4 of 40
}

// Text drawn by platform calls on the canvas's context comes out in the
// canvas's font, colour and background mode, however the tools were set
// before the context was asked for; layout measured there uses that font.
TEST(Canvas, PlatformTextOnTheHandleUsesTheCanvasState) {
  auto bmp = WhiteBitmap(160, 40);
  TCanvas* c = bmp->Canvas();
  c->Font()->SetName(u"Arial");
  c->Font()->SetHeight(-10);
  c->Handle();  // the small font is selected now
  TFont big;
  big.SetName(u"Arial");
  big.SetHeight(-24);
  big.SetColor(clRed);
  c->Font()->Assign(&big);
  c->Brush()->SetStyle(bsClear);
  const std::u16string text = u"MMMM";
  RECT calc{0, 0, 0, 0};
  DrawTextW(c->Handle(), reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.right, c->TextWidth(text));
  EXPECT_GE(calc.bottom, 24);
  RECT r{0, 0, 160, 40};
  DrawTextW(c->Handle(), reinterpret_cast<LPCWSTR>(text.c_str()), int(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
  bool red = false;
  for (int x = 0; x < 160 && !red; ++x)
    for (int y = 0; y < 40 && !red; ++y) red = c->Pixels(x, y) == clRed;
  EXPECT_TRUE(red);
  // The clear brush leaves the cell behind the text as it was.
  EXPECT_EQ(c->Pixels(calc.right - 1, 1), clWhite);

  // A solid brush asked for after the context was taken paints the cell.
  c->Brush()->SetColor(clYellow);
  c->Brush()->SetStyle(bsSolid);
  RECT below{0, 0, 160, 40};
  DrawTextW(c->Handle(), u"i", 1, &below, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(c->Pixels(0, 1), clYellow);
  // What is set on the context by hand stays until a tool changes.
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 255));
  EXPECT_EQ(GetBkMode(c->Handle()), TRANSPARENT);
  EXPECT_EQ(GetTextColor(c->Handle()), RGB(0, 0, 255));
  c->Font()->SetColor(clLime);
  EXPECT_EQ(GetTextColor(c->Handle()), COLORREF(ColorToRGB(clLime)));
}

TEST(Canvas, DrawingWithoutAContextIsAnError) {
  TCanvas c;
  EXPECT_THROW(c.LineTo(1, 1), EInvalidOperation);
}

// ---- Bitmaps ------------------------------------------------------------------
TEST(Bitmaps, SizeScanLineAndPixelFormat) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  b.SetSize(4, 3);
  b.Canvas()->SetPixels(1, 1, clRed);
  b.SetSize(6, 5);  // grows: the old picture stays, the new area is white
  EXPECT_EQ(b.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(b.Canvas()->Pixels(5, 4), clWhite);
  // ScanLine: 32 bits a pixel, blue first.
  auto* row = static_cast<std::uint8_t*>(b.ScanLine(1));
  EXPECT_EQ(row[4 + 2], 255);
  EXPECT_EQ(row[4 + 0], 0);
  row[3 * 4 + 0] = 255;  // pixel 3 blue
  row[3 * 4 + 1] = 0;
  row[3 * 4 + 2] = 0;
  EXPECT_EQ(b.Canvas()->Pixels(3, 1), clBlue);
  EXPECT_THROW(b.ScanLine(5), EInvalidGraphicOperation);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);
  // Monochrome: every pixel black or white.
  b.Canvas()->SetPixels(0, 0, clSilver);
  b.SetPixelFormat(pf1bit);
  EXPECT_TRUE(b.Monochrome());
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clWhite);
  EXPECT_EQ(b.Canvas()->Pixels(1, 1), clBlack);
  EXPECT_THROW(b.SetSize(100000, 100000), EOutOfMemory);
}

// Width and height set one after the other make the picture: the first side
// is kept while the other is still 0.
TEST(Bitmaps, WidthThenHeightMakeThePicture) {
  TBitmap b;
  b.SetWidth(8);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Height(), 0);
  b.SetHeight(6);
  EXPECT_FALSE(b.Empty());
  EXPECT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Height(), 6);
  b.Canvas()->SetPixels(7, 5, clRed);
  EXPECT_EQ(b.Canvas()->Pixels(7, 5), clRed);
  b.SetWidth(0);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Height(), 6) << "the other side is kept";
  b.SetWidth(3);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 6);
  TBitmap copy;
  b.SetSize(0, 4);
  copy.Assign(&b);
  EXPECT_EQ(copy.Height(), 4);
  EXPECT_TRUE(copy.Empty());
}

// A small picture of a few colours for the round trips.
void Paint(TBitmap& b, TPixelFormat pf) {
  b.SetPixelFormat(pf);
  b.SetSize(7, 5);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, 7, 5));
  if (pf == pf1bit) {
    c->SetPixels(0, 0, clBlack);
    c->SetPixels(6, 4, clBlack);
    return;
  }
  c->SetPixels(0, 0, clRed);
  c->SetPixels(6, 4, clBlue);
  c->SetPixels(3, 2, clBlack);
  c->SetPixels(1, 3, clLime);
}

TEST(BmpFiles, RoundTripsKeepPixelsAndFormat) {
  for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
    TBitmap a;
    Paint(a, pf);
    TMemoryStream s;
    a.SaveToStream(&s);
    s.SetPosition(0);
    TBitmap b;
    b.LoadFromStream(&s);
    EXPECT_EQ(b.PixelFormat(), pf) << int(pf);
    ASSERT_EQ(b.Width(), 7);
    ASSERT_EQ(b.Height(), 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        EXPECT_EQ(b.Canvas()->Pixels(x, y), a.Canvas()->Pixels(x, y)) << int(pf) << " at " << x << "," << y;
  }
}

TEST(BmpFiles, FileRoundTripAndBottomUpOrder) {
  std::string dir = kestrane_test::MakeTempDir();
  String path = FromUtf8(dir + "/a.bmp");
  TBitmap a;
  Paint(a, pf24bit);
  a.SaveToFile(path);
  // The first stored row is the bottom one: pixel (6, 4) comes first.
  std::ifstream in(dir + "/a.bmp", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 54u + 6 * 3 + 3);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(std::uint8_t(bytes[54 + 6 * 3]), 255);  // blue byte of the blue pixel
  TBitmap b;
  b.LoadFromFile(path);
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
  std::filesystem::remove_all(dir);
}

// A BMP file header and info header for a w x h picture of bpp bits.
std::string BmpHeader(int w, int h, int bpp, unsigned compression = 0, unsigned colors = 0, unsigned offBits = 54,
                      unsigned hdr = 40) {
  std::string d = "BM";
  auto p32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back(char((v >> (8 * i)) & 0xFF)); };
  auto p16 = [&](std::uint32_t v) { for (int i = 0; i < 2; ++i) d.push_back(char((v >> (8 * i)) & 0xFF)); };
  p32(0);
  p32(0);
  p32(offBits);
  p32(hdr);
  p32(std::uint32_t(w));
  p32(std::uint32_t(h));
  p16(1);
  p16(std::uint32_t(bpp));
  p32(compression);
  p32(0);
  p32(0);
  p32(0);
  p32(colors);
  p32(0);
  return d;
}

TEST(BmpFiles, HostileFilesRaiseAndLeaveTheBitmap) {
  std::string tiny = BmpHeader(2, 2, 24) + std::string(16, '\0');  // valid, for comparison
  struct Case { const char* what; std::string bytes; };
  const Case cases[] = {
      {"empty", ""},
      {"signature only", "BM"},
      {"not a bitmap", "GIF89a" + std::string(60, '\0')},
      {"huge width", BmpHeader(100000, 2, 24) + std::string(64, '\0')},
      {"huge area", BmpHeader(30000, 30000, 24) + std::string(64, '\0')},
      {"zero width", BmpHeader(0, 2, 24) + std::string(64, '\0')},
      {"negative width", BmpHeader(-2, 2, 24) + std::string(64, '\0')},
      {"bad bit count", BmpHeader(2, 2, 7) + std::string(64, '\0')},
      {"palette too long", BmpHeader(2, 2, 8, 0, 1000) + std::string(64, '\0')},
      {"palette past the end", BmpHeader(2, 2, 8, 0, 256) + std::string(40, '\0')},
      {"pixels past the end", BmpHeader(64, 64, 24) + std::string(100, '\0')},
      {"data offset past the end", BmpHeader(2, 2, 24, 0, 0, 5000) + std::string(16, '\0')},
      {"header size unknown", BmpHeader(2, 2, 24, 0, 0, 54, 5) + std::string(16, '\0')},
      {"run-length with wrong depth", BmpHeader(2, 2, 24, 1) + std::string(16, '\0')},
      {"run-length cut short", BmpHeader(4, 4, 8, 1, 2, 62) + std::string(8, '\0') + std::string("\x00\x02\x05", 3),
      },
      {"unknown compression", BmpHeader(2, 2, 24, 9) + std::string(16, '\0')},
  };
  for (const Case& c : cases) {
    TBitmap b;
    Paint(b, pf24bit);
    TMemoryStream s;
    if (!c.bytes.empty()) s.WriteBuffer(c.bytes.data(), Integer(c.bytes.size()));
    s.SetPosition(0);
    EXPECT_THROW(b.LoadFromStream(&s), EInvalidGraphic) << c.what;
    EXPECT_EQ(b.Width(), 7) << c.what;  // left as it was
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed) << c.what;
  }
  TBitmap ok;
  TMemoryStream s;
  s.WriteBuffer(tiny.data(), Integer(tiny.size()));
  s.SetPosition(0);
  ok.LoadFromStream(&s);
  EXPECT_EQ(ok.Width(), 2);
  EXPECT_EQ(ok.Canvas()->Pixels(0, 0), clBlack);
}

TEST(BmpFiles, RunLengthAndBitFieldsDecode) {
  // 4x2, 8 bits, run-length: bottom row two red then two blue, top row a
  // literal run of blue, red, blue, red.
  std::string pal;
  auto rgbq = [&](int r, int g, int b) { pal += char(b), pal += char(g), pal += char(r), pal += '\0'; };
  rgbq(255, 0, 0);
  rgbq(0, 0, 255);
  std::string data = std::string("\x02\x00\x02\x01\x00\x00", 6) + std::string("\x00\x04\x01\x00\x01\x00\x00\x01", 8);
  std::string file = BmpHeader(4, 2, 8, 1, 2, 54 + 8) + pal + data;
  TMemoryStream s;
  s.WriteBuffer(file.data(), Integer(file.size()));
  s.SetPosition(0);
  TBitmap b;
  b.LoadFromStream(&s);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
  EXPECT_EQ(b.Canvas()->Pixels(0, 1), clRed);
  EXPECT_EQ(b.Canvas()->Pixels(3, 1), clBlue);
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clBlue);
  EXPECT_EQ(b.Canvas()->Pixels(1, 0), clRed);
}

// ---- Pictures -----------------------------------------------------------------
std::string StreamBytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

TEST(Pictures, JpegPngAndIconRoundTrips) {
  TBitmap src;
  src.SetSize(16, 16);
  src.Canvas()->Brush()->SetColor(clRed);
  src.Canvas()->FillRect(Rect(0, 0, 8, 16));
  src.Canvas()->Brush()->SetColor(clBlue);
  src.Canvas()->FillRect(Rect(8, 0, 16, 16));

  TPngImage png;
  png.Assign(&src);
  TMemoryStream ps;
  png.SaveToStream(&ps);
  EXPECT_EQ(StreamBytes(ps).substr(1, 3), "PNG");
  ps.SetPosition(0);
  TPicture pp;
  pp.LoadFromStream(&ps);
  ASSERT_EQ(pp.Graphic()->ClassName(), u"TPngImage");
  TBitmap back;
  back.Assign(pp.Graphic());
  EXPECT_EQ(back.Canvas()->Pixels(2, 2), clRed);     // lossless
  EXPECT_EQ(back.Canvas()->Pixels(13, 13), clBlue);

  TJPEGImage jpg;
  jpg.Assign(&src);
  jpg.SetCompressionQuality(95);
  TMemoryStream js;
  jpg.SaveToStream(&js);
  EXPECT_EQ(StreamBytes(js).substr(0, 2), "\xFF\xD8");
  js.SetPosition(0);
  TPicture jp;
  jp.LoadFromStream(&js);
  ASSERT_EQ(jp.Graphic()->ClassName(), u"TJPEGImage");
  EXPECT_EQ(jp.Width(), 16);
  TBitmap jb;
  jb.Assign(jp.Graphic());
  COLORREF c = ColorToRGB(jb.Canvas()->Pixels(2, 2));
  EXPECT_GT(GetRValue(c), 200);  // lossy, but still red
  EXPECT_LT(GetBValue(c), 60);
  c = ColorToRGB(jb.Canvas()->Pixels(13, 13));
  EXPECT_GT(GetBValue(c), 200);

  TIcon ico;
  ico.Assign(&src);
  TMemoryStream is;
  ico.SaveToStream(&is);
  is.SetPosition(0);
  TPicture ip;
  ip.LoadFromStream(&is);
  ASSERT_EQ(ip.Graphic()->ClassName(), u"TIcon");
  EXPECT_EQ(ip.Width(), 16);
}

TEST(Pictures, GifReadsAndRefusesToWrite) {
  // A 1x1 picture: global table red, black; the pixel has index 0.
  const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                               0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                               0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  TMemoryStream s;
  s.WriteBuffer(gif, sizeof gif);
  s.SetPosition(0);
  TPicture p;
  p.LoadFromStream(&s);
  ASSERT_EQ(p.Graphic()->ClassName(), u"TGIFImage");
  TBitmap b;
  b.Assign(p.Graphic());
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clRed);
  TMemoryStream out;
  EXPECT_THROW(p.SaveToStream(&out), EInvalidGraphicOperation);
}

TEST(Pictures, FilesByExtensionAndTheRegistry) {
  std::string dir = kestrane_test::MakeTempDir();
  TBitmap src;
  Paint(src, pf24bit);
  TPicture pic;
  pic.SetGraphic(&src);
  String bmpPath = FromUtf8(dir + "/p.bmp");
  pic.SaveToFile(bmpPath);
  TPngImage png;
  png.Assign(&src);
  String pngPath = FromUtf8(dir + "/p.PNG");
  png.SaveToFile(pngPath);

  TPicture a;
  a.LoadFromFile(bmpPath);
  EXPECT_EQ(a.Graphic()->ClassName(), u"TBitmap");
  EXPECT_EQ(a.Bitmap()->Canvas()->Pixels(0, 0), clRed);
  a.LoadFromFile(pngPath);  // extensions compare without regard to case
  EXPECT_EQ(a.Graphic()->ClassName(), u"TPngImage");
  EXPECT_EQ(a.Width(), 7);
  // Asking a PNG picture for its bitmap gives an empty one in its place.
  EXPECT_TRUE(a.Bitmap()->Empty());
  EXPECT_THROW(a.LoadFromFile(FromUtf8(dir + "/p.xyz")), EInvalidGraphic);
  EXPECT_THROW(a.LoadFromFile(FromUtf8(dir + "/missing.bmp")), EFOpenError);

  String filter = TPicture::GraphicFilter();
  EXPECT_NE(filter.find(u"*.bmp"), String::npos);
  EXPECT_NE(filter.find(u"*.jpg"), String::npos);
  EXPECT_EQ(TPicture::GraphicExtension(u"TPngImage"), u"png");
  // A format registered under a new extension is used for it.
  TPicture::RegisterFileFormat(u"dib", u"Device-independent bitmaps", u"TBitmap",
                               [] { return static_cast<TGraphic*>(new TBitmap); });
  std::filesystem::copy_file(dir + "/p.bmp", dir + "/p.dib");
  a.LoadFromFile(FromUtf8(dir + "/p.dib"));
  EXPECT_EQ(a.Graphic()->ClassName(), u"TBitmap");
  TPicture::RegisterFileFormat(u"dib", u"", u"none", [] { return static_cast<TGraphic*>(new TBitmap); });
  TPicture::UnregisterGraphicClass(u"none");
  EXPECT_THROW(a.LoadFromFile(FromUtf8(dir + "/p.dib")), EInvalidGraphic);
  std::filesystem::remove_all(dir);
}

TEST(Pictures, HostileJpegAndPngFilesRaise) {
  TBitmap src;
  Paint(src, pf24bit);
  TJPEGImage jpg;
  jpg.Assign(&src);
  TMemoryStream js;
  jpg.SaveToStream(&js);
  std::string goodJpeg = StreamBytes(js);
  TPngImage png;
  png.Assign(&src);
  TMemoryStream ps;
  png.SaveToStream(&ps);
  std::string goodPng = StreamBytes(ps);

  // A baseline frame header claiming 60000 x 60000 pixels.
  std::string hugeJpeg = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\xEA\x60\xEA\x60\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 21) +
                         std::string(32, '\0');
  // A PNG whose header chunk claims 100000 x 100000 pixels.
  std::string hugePng = goodPng;
  hugePng[16] = 0, hugePng[17] = 1, hugePng[18] = char(0x86), hugePng[19] = char(0xA0);
  hugePng[20] = 0, hugePng[21] = 1, hugePng[22] = char(0x86), hugePng[23] = char(0xA0);

  struct Case { const char* what; std::string bytes; bool jpeg; };
  const Case cases[] = {
      {"jpeg cut in half", goodJpeg.substr(0, goodJpeg.size() / 2), true},
      {"jpeg header only", goodJpeg.substr(0, 4), true},
      {"jpeg garbage after the start", std::string("\xFF\xD8\xFF", 3) + std::string(200, '\x5A'), true},
      {"jpeg huge frame", hugeJpeg, true},
      {"empty jpeg", "", true},
      {"png cut in half", goodPng.substr(0, goodPng.size() / 2), false},
      {"png signature only", goodPng.substr(0, 8), false},
      {"png huge header", hugePng, false},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    if (!c.bytes.empty()) s.WriteBuffer(c.bytes.data(), Integer(c.bytes.size()));
    s.SetPosition(0);
    std::unique_ptr<TGraphic> g(c.jpeg ? static_cast<TGraphic*>(new TJPEGImage) : new TPngImage);
    EXPECT_THROW(g->LoadFromStream(&s), EInvalidGraphic) << c.what;
  }
  // Unknown data given to a picture.
  TMemoryStream s;
  s.WriteBuffer("hello world", 11);
  s.SetPosition(0);
  TPicture p;
  EXPECT_THROW(p.LoadFromStream(&s), EInvalidGraphic);
}

// ---- Image lists --------------------------------------------------------------
TEST(ImageLists, AddMaskedAndDraw) {
  TImageList* list = CreateObject<TImageList>(nullptr);
  list->SetWidth(8);
  list->SetHeight(8);
  // A strip of two cells on fuchsia: a red square in the first, a blue
  // one in the second.
  TBitmap strip;
  strip.SetSize(16, 8);
  TCanvas* c = strip.Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(Rect(0, 0, 16, 8));
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(2, 2, 6, 6));
  c->Brush()->SetColor(clBlue);
  c->FillRect(Rect(10, 2, 14, 6));
  EXPECT_EQ(list->AddMasked(&strip, clFuchsia), 0);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->AddMasked(&strip, clDefault), 2);  // the bottom-left pixel names the mask colour
  EXPECT_EQ(list->Count(), 4);

  auto target = WhiteBitmap(20, 10);
  target->Canvas()->Brush()->SetColor(clLime);
  target->Canvas()->FillRect(Rect(0, 0, 20, 10));
  list->Draw(target->Canvas(), 0, 0, 0);
  list->Draw(target->Canvas(), 10, 0, 3);
  list->Draw(target->Canvas(), 10, 0, 99);  // out of range: nothing
  TCanvas* t = target->Canvas();
  EXPECT_EQ(t->Pixels(3, 3), clRed);
  EXPECT_EQ(t->Pixels(0, 0), clLime);   // transparent
  EXPECT_EQ(t->Pixels(13, 3), clBlue);
  EXPECT_EQ(t->Pixels(10, 0), clLime);
  // Disabled: the shape in the shadow colour, nothing of its own colour.
  auto grey = WhiteBitmap(10, 10);
  list->Draw(grey->Canvas(), 0, 0, 0, false);
  EXPECT_EQ(grey->Canvas()->Pixels(3, 3), TColor(ColorToRGB(clBtnShadow)));
  EXPECT_EQ(grey->Canvas()->Pixels(0, 0), clWhite);

  list->Delete(0);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_THROW(list->Delete(7), EInvalidOperation);
  list->SetWidth(16);  // another size empties the list
  EXPECT_EQ(list->Count(), 0);
  FreeObject(list);
}

}  // namespace
