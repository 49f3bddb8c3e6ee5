// The mini-HTML of hints, captions and panels (language files and settings
// carry it): any markup measures, paints and hit-tests without a fault, and
// the canvas's font, pen and brush come back as they were.
#include "classlib/Graphics.h"
#include "fuzz/FuzzTargets.h"
#include "ui/foundation/html/MiniHtml.h"

void fuzz::CheckHtml(const std::uint8_t* data, std::size_t size) {
  const String markup = FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  TBitmap bitmap;
  bitmap.SetSize(200, 80);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Font()->SetName(u"Tahoma");
  canvas->Font()->SetHeight(-11);
  canvas->Font()->SetColor(clMaroon);
  canvas->Brush()->SetColor(clYellow);
  canvas->Pen()->SetColor(clTeal);
  const struct {
    bool hitTest, measure, selected;
  } passes[] = {{false, true, false}, {false, false, false}, {false, false, true}, {true, false, false}};
  for (const auto& pass : passes) {
    String anchor, plain, title;
    Integer xSize = 0, ySize = 0, links = 0, mouseLink = 0;
    TRect hover{};
    DrawHtmlText(canvas, markup, Rect(0, 0, 200, 80), nullptr, 20, 8, 0, 0, 1, pass.hitTest, pass.measure, false,
                 pass.selected, true, true, true, 1.0, clBlue, clRed, clGreen, clGray, anchor, plain, title, xSize,
                 ySize, links, mouseLink, hover, nullptr, nullptr, 0);
    fuzz::Check(xSize >= 0 && ySize >= 0 && links >= 0, "a negative size or link count");
    fuzz::Check(canvas->Font()->Color() == clMaroon && canvas->Font()->Height() == -11 &&
                    canvas->Font()->Style() == TFontStyles() && canvas->Font()->Orientation() == 0,
                "the canvas font did not come back");
    fuzz::Check(canvas->Brush()->Color() == clYellow && canvas->Brush()->Style() == bsSolid,
                "the canvas brush did not come back");
    fuzz::Check(canvas->Pen()->Color() == clTeal, "the canvas pen did not come back");
  }
}
