// How long a full redraw of a drawing takes, against plain Qt drawing the
// same polygons and lines from the same vertex lists in the same process.
//
// Built with the release preset and run by hand (not a test):
//   cmake --preset release && cmake --build --preset release --target draw_bench
//   build/release/bin/draw_bench [redraws]
//
// The drawing: 2,000 elements in the edited layer and 500 in a second shown
// layer, in a 1920 x 1080 view, redrawn at fit and zoomed in on a 6 mm span;
// and the same drawing with every sixth arc (166 of them) replaced by a
// fillet under two pixels across.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Graphics.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawRender.h"
#include "platform/Gdi.h"

namespace {

constexpr Integer kWidth = 1920, kHeight = 1080;
constexpr Extended kLength = 200, kDiameter = 80;

oLCObjectR Element(Extended x1, Extended y1, Extended x2, Extended y2) {
  oLCObjectR e;
  e.StartPoint = {x1, y1};
  e.EndPoint = {x2, y2};
  e.ObjType = 0;
  e.Speed = -1;
  e.Feed = -1;
  return e;
}

// A wavy profile of `count` elements between the two approach moves: lines
// and shallow convex arcs by turns, the radius of the part swinging between
// `low` and `high`. With `fillets`, every `fillets`-th arc is a fillet of
// 0.1 to 0.25 mm (under two pixels at fit).
oLCObject Profile(int count, Extended low, Extended high, int fillets) {
  oLCObject o;
  const int inner = count - 2;
  const Extended dz = kLength / inner;
  Extended z = 0, r = low;
  o.push_back(Element(-2, high + 5, 0, r));
  int arcs = 0;
  for (int i = 0; i < inner; ++i) {
    const Extended nz = i + 1 == inner ? kLength : z + dz;
    if (i % 2 == 0) {
      const Extended nr = low + (high - low) * (0.5 + 0.5 * std::sin(nz / 9.0));
      o.push_back(Element(z, r, nz, nr));
      r = nr;
    } else {
      ++arcs;
      oLCObjectR e = Element(z, r, nz, r);
      e.ObjType = 1;
      Extended k = dz * 3;  // centre below the chord: a shallow bump
      if (fillets > 0 && arcs % fillets == 0) k = 0.05 + 0.01 * (arcs % 17);
      e.Center = {(z + nz) / 2, r - k};
      e.Radius = std::sqrt((nz - z) * (nz - z) / 4 + k * k);
      o.push_back(e);
    }
    z = nz;
  }
  o.push_back(Element(kLength, r, kLength + 2, high + 5));
  return o;
}

struct Scene {
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc;

  explicit Scene(int fillets) {
    setup.ColorBackground = clWhite;
    setup.ColorLine = clBlack;
    setup.StyleLine = psSolid;
    setup.StyleCenterLine = psDashDot;
    setup.StyleLimitLine = psDash;
    setup.StyleLimitUpLine = psDot;
    dc = std::make_unique<TDrawCurve>(&setup, nullptr, kLength, kDiameter, kWidth, kHeight, false, 0);
    dc->LCObjects[0] = Profile(2000, 18, 34, fillets);
    dc->LCObjects[1] = Profile(500, 20, 37, 0);
    dc->Layers = {};
    dc->Layers[0] = 1;
    dc->Layers[1] = 2;
    dc->Layer = 1;
    dc->SetScale();
    dc->init();
  }
  void Fit() {
    dc->Zoom = false;
    dc->ZoomMemmory.clear();
    dc->SetScale();
  }
  void ZoomIn() {
    dc->Zoom = true;
    dc->LeftReal = {97, 24};
    dc->RightReal = {103, 30};
    dc->SetScaleZoom(true);
  }
  void Redraw() {
    dc->DrawProduct();
    dc->CopyBitmapToImage();
    dc->Draw();
  }
};

// The polygons of the shown layers as the renderer builds them, for plain Qt.
struct QtScene {
  struct Layer {
    QColor pen, brush;
    std::vector<QPolygon> polygons;
  };
  std::vector<Layer> layers;  // painted in this order
  QImage bitmap, picture;

  explicit QtScene(Scene& s) : bitmap(kWidth, kHeight, QImage::Format_RGB32), picture(bitmap) {
    TDrawCurve& dc = *s.dc;
    for (int k : {1, 0}) {
      const Integer n = dc.Layers[k];
      const TColor fill = s.setup.LayerBackgroundProduct[n - 1];
      Layer layer;
      layer.brush = QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill));
      const TColor pen = n == dc.Layer ? s.setup.ColorLine : TDrawRender::DarkerLayerColor(fill);
      layer.pen = QColor(GetRValue(pen), GetGValue(pen), GetBValue(pen));
      const oLCObject& o = dc.LayerObjects(n);
      for (size_t i = 1; i + 1 < o.size(); ++i) {
        const oLCObjectR& e = o[i];
        oPoleSouradnic ps;
        const oMousePoint a = dc.SizeToPixel(e.StartPoint), b = dc.SizeToPixel(e.EndPoint);
        const oMousePoint ma = dc.SizeToPixelMirror(e.StartPoint), mb = dc.SizeToPixelMirror(e.EndPoint);
        if (e.ObjType == 1) {
          const oMousePoint c = dc.SizeToPixel(e.Center), mc = dc.SizeToPixelMirror(e.Center);
          TDrawRender::DrawCurveToBitmap(a.x, a.y, b.x, b.y, c.x, c.y, e.Radius, false, ps);
          TDrawRender::DrawCurveToBitmap(ma.x, ma.y, mb.x, mb.y, mc.x, mc.y, e.Radius, true, ps);
        } else {
          TDrawRender::DrawLineToBitmap(a.x, a.y, b.x, b.y, ps);
          TDrawRender::DrawLineToBitmap(mb.x, mb.y, ma.x, ma.y, ps);
        }
        QPolygon poly;
        poly.reserve(qsizetype(ps.size()));
        for (const TPoint& p : ps) poly << QPoint(p.x, p.y);
        layer.polygons.push_back(std::move(poly));
      }
      layers.push_back(std::move(layer));
    }
  }

  // Background, sections, the four long lines, the copy, the overlay lines.
  void Redraw() {
    {
      QPainter p(&bitmap);
      p.fillRect(bitmap.rect(), Qt::white);
      for (const Layer& l : layers) {
        p.setPen(QPen(l.pen, 0));
        p.setBrush(l.brush);
        for (const QPolygon& poly : l.polygons) p.drawPolygon(poly);
      }
      p.setPen(QPen(Qt::red, 0, Qt::DashDotLine));
      p.drawLine(kWidth / 2, 0, kWidth / 2, kHeight);
      p.drawLine(0, 700, kWidth, 700);
      p.setPen(QPen(Qt::blue, 0, Qt::DotLine));
      p.drawLine(0, 300, kWidth, 300);
      p.drawLine(0, 400, kWidth, 400);
    }
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, bitmap);
    p.setPen(QPen(Qt::darkYellow, 0));
    p.drawLine(10, 10, 60, 200);
    p.drawLine(1800, 200, 1900, 10);
    p.drawLine(40, 0, 40, kHeight);
    p.drawLine(1880, 0, 1880, kHeight);
    p.setBrush(Qt::white);
    p.drawRect(57, 197, 6, 6);
    p.drawRect(1797, 197, 6, 6);
  }
};

// Processor time of the process per redraw: on a busy machine it moves far
// less than the wall clock, which also counts the time the process waits.
double MillisecondsPerRedraw(int redraws, const std::function<void()>& redraw) {
  redraw();  // warm up: bitmaps, pens, painters
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  };
  const double start = now();
  for (int i = 0; i < redraws; ++i) redraw();
  return (now() - start) / redraws;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int redraws = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  InstallDrawRender();

  Scene plain(0), fillets(6);
  std::printf("%d redraws of %d x %d, processor ms per redraw\n", redraws, kWidth, kHeight);
  std::printf("%-34s %10s %10s %8s\n", "view", "Kestrane", "plain Qt", "ratio");
  for (int zoomed = 0; zoomed < 2; ++zoomed) {
    if (zoomed) plain.ZoomIn();
    else plain.Fit();
    QtScene qt(plain);
    const double ours = MillisecondsPerRedraw(redraws, [&] { plain.Redraw(); });
    const double theirs = MillisecondsPerRedraw(redraws, [&] { qt.Redraw(); });
    std::printf("%-34s %10.2f %10.2f %8.2f\n", zoomed ? "zoomed in (6 mm span)" : "fit", ours, theirs,
                ours / theirs);
  }
  plain.Fit();
  const double product = MillisecondsPerRedraw(redraws, [&] { plain.dc->DrawProduct(); });
  const double copy = MillisecondsPerRedraw(redraws, [&] { plain.dc->CopyBitmapToImage(); });
  const double overlay = MillisecondsPerRedraw(redraws, [&] { plain.dc->Draw(); });
  std::printf("%-34s background %.2f, copy %.2f, overlay %.2f\n", "fit, by step", product, copy, overlay);
  fillets.Fit();
  const double base = MillisecondsPerRedraw(redraws, [&] { plain.Redraw(); });
  const double small = MillisecondsPerRedraw(redraws, [&] { fillets.Redraw(); });
  std::printf("%-34s %10.2f %10s %8.2f  (against %.2f without)\n", "fit, fillets under two pixels", small, "",
              small / base, base);
  return 0;
}
