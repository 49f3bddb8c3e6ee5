// Times the NC generator on a contour of many flat arcs (radius 5000, a
// 500 mm shaft at radius 15 on a Ø32 stock, the default post's contour run
// from right to left): the check reads every arc against the stock, and its
// cost must follow the arcs' own spans, not their circles. Writes the
// listing, so that a G-code interpreter can read the same listing.
//
// The deep cut (`deep` 1): the arcs lie on one circle of radius 5000 that
// sags 6 mm over the 500 mm shaft, run from left to right on a Ø40 bar:
// the tool comes down 5 mm at Z10 and cuts 5 to 11 mm deep along it, in
// one pass (the post's depth bound raised to 12 for it). A move's check
// must cost the same whatever it cuts and however long the bar is.
//
//   arc_bench [arcs] [stock 1/0] [listing file] [deep 1/0]      (4000, 1, /tmp/arc_bench.ngc, 0)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "cam/Compilation.h"
#include "cam/PosFile.h"
#include "classlib/Lists.h"
#include "classlib/SysUtils.h"

namespace {

oITMItem FromCatalogue(const String& caption) {
  const Integer i = FindItmItem(CamData.Catalogue, caption);
  if (i < 0) {
    std::fprintf(stderr, "no catalogue item %s\n", ToUtf8(caption).c_str());
    std::exit(2);
  }
  oITMItem item;
  CopyItmItem(item, CamData.Catalogue[i]);
  return item;
}

oLCObjectR Element(oMyPoint from, oMyPoint to) {
  oLCObjectR e;
  e.Feed = -1;
  e.Speed = -1;
  e.StartPoint = from;
  e.EndPoint = to;
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const int arcs = argc > 1 ? std::atoi(argv[1]) : 4000;
  const bool stock = argc > 2 ? std::atoi(argv[2]) != 0 : true;
  const std::string file = argc > 3 ? argv[3] : "/tmp/arc_bench.ngc";
  const bool deep = argc > 4 && std::atoi(argv[4]) != 0;
  const std::filesystem::path post =
      std::filesystem::canonical("/proc/self/exe").parent_path() / "Debug" / "ISOLathe";
  CamData = TCamData();
  LoadItmFile(FromUtf8((post / "ISOLathe.itm").string()));
  ParseItmFile(CamData.Catalogue);
  LoadPostProcessorFile(FromUtf8((post / "ISOLathe.pos").string()));
  ParsePostProcessor();

  const double length = 500, step = length / arcs, radius = 5000, height = 15;
  oLCObject layer;
  if (!deep) {
    layer.push_back(Element({length + 5, 25}, {length, height}));
    for (int k = arcs - 1; k >= 0; --k) {
      const double z0 = (k + 1) * step, z1 = k * step;
      oLCObjectR e = Element({z0, height}, {z1, height});
      e.ObjType = 1;
      e.Center = {(z0 + z1) / 2, height - std::sqrt(radius * radius - step * step / 4)};
      e.Radius = radius;
      layer.push_back(e);
    }
    // Away up the stock's left face: left of it the bar goes on into the
    // spindle.
    layer.push_back(Element({0, height}, {0, 25}));
  } else {
    // Down at Z10 into the bar, along the circle's lower part to the right
    // end and away past it.
    const double from = 10, span = (length - from) / arcs, mid = (from + length) / 2;
    const double centre = height + std::sqrt(radius * radius - (length - mid) * (length - mid));
    auto at = [&](double z) { return oMyPoint{z, centre - std::sqrt(radius * radius - (z - mid) * (z - mid))}; };
    layer.push_back(Element({from, 25}, {from, height}));
    for (int k = 0; k < arcs; ++k) {
      oLCObjectR e = Element(at(from + k * span), at(k + 1 == arcs ? length : from + (k + 1) * span));
      e.ObjType = 1;
      e.Center = {mid, centre};
      e.Radius = -radius;
      layer.push_back(e);
    }
    layer.push_back(Element({length, height}, {length + 5, 25}));
    CamData.Setup.MaxDepth = 12;
  }
  oLCObjects layers;
  layers[0] = layer;
  CamData.UserProgram = {FromCatalogue(u"Program setup"), FromCatalogue(u"Tool change"),
                         FromCatalogue(deep ? u"Contour left to right" : u"Contour right to left")};
  const TDrawingMode mode(false, false, !stock ? oWHCad{} : deep ? oWHCad{length, 40} : oWHCad{length, 32});

  TStringList out;
  const auto start = std::chrono::steady_clock::now();
  const TCompileResult result =
      CompileProgram(out, layers, u"/parts/arcs.dw1", u"1", {}, oMyPoint{length + 20, 60}, mode);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.Complete) {
    std::fprintf(stderr, "not complete: %s\n", ToUtf8(result.ErrorText).c_str());
    return 1;
  }
  std::string text;
  out.AppendUtf8Lines(text, "\n");
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  std::fprintf(stderr, "%d arcs%s%s: %d lines generated in %.3f s\n", arcs, deep ? " cut deep" : "",
               stock ? "" : " (no stock)", out.Count(), seconds);
  return 0;
}
