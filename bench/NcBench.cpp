// Times the NC generator on a long contour: the default post-processor's
// two-tool runs (X leading, then A leading) over two layers of N elements
// each. Writes the listing to a file, so that a G-code interpreter can read
// the same listing and the two whole processes can be timed side by side,
// and prints the generator's own time and the listing's size.
//
//   nc_bench [elements] [listing file]      (10000, /tmp/nc_bench.ngc)
#include <algorithm>
#include <chrono>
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

// A line of the approach, from a point above the stock.
oLCObjectR Approach(oMyPoint from, oMyPoint to) {
  oLCObjectR e;
  e.Feed = -1;
  e.Speed = -1;
  e.StartPoint = from;
  e.EndPoint = to;
  return e;
}

// A zigzag of slopes and quarter circles, 0.25 mm of Z per element, from
// Z = 0 to the right end, as a drawing holds a longitudinal profile: its
// approach lines come from above the stock (radius `clear`) at either end,
// the left one down the stock's left face (left of it the bar goes on into
// the spindle).
oLCObject Zigzag(int elements, Extended radius, Extended clear) {
  oLCObject layer;
  layer.reserve(elements + 2);
  const Extended d = 0.25L;
  layer.push_back(Approach({0, clear}, {0, radius}));
  for (int k = 0; k < elements; ++k) {
    const Extended z = k * d;
    oLCObjectR e;
    e.Feed = -1;
    e.Speed = -1;
    if (k % 2 == 0) {
      e.StartPoint = {z, radius};
      e.EndPoint = {z + d, radius + d};
    } else {
      e.StartPoint = {z, radius + d};
      e.EndPoint = {z + d, radius};
      e.ObjType = 1;
      e.Center = {z, radius};
      e.Radius = d;
    }
    layer.push_back(e);
  }
  layer.push_back(Approach(layer.back().EndPoint, {elements * d + 5, clear}));
  return layer;
}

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

}  // namespace

int main(int argc, char** argv) {
  const int elements = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string file = argc > 2 ? argv[2] : "/tmp/nc_bench.ngc";
  const std::filesystem::path post =
      std::filesystem::canonical("/proc/self/exe").parent_path() / "Debug" / "ISOLathe";

  CamData = TCamData();
  LoadItmFile(FromUtf8((post / "ISOLathe.itm").string()));
  ParseItmFile(CamData.Catalogue);
  LoadPostProcessorFile(FromUtf8((post / "ISOLathe.pos").string()));
  ParsePostProcessor();

  oLCObjects layers;
  layers[0] = Zigzag(elements, 10, 25);
  layers[1] = Zigzag(elements, 12, 25);
  CamData.UserProgram = {FromCatalogue(u"Program setup"), FromCatalogue(u"Tool change"),
                         FromCatalogue(u"Two tools, X leading"), FromCatalogue(u"Two tools, A leading")};
  const Extended length = elements * 0.25L;
  // A bar close to the part: no feed takes more than the post's depth of cut.
  const TDrawingMode mode(false, false, oWHCad{length + 10, 28});

  TStringList out;
  const auto start = std::chrono::steady_clock::now();
  const TCompileResult result =
      CompileProgram(out, layers, u"/parts/bench.dw1", u"1", {}, oMyPoint{length + 20, 60}, mode);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.Complete) {
    std::fprintf(stderr, "not complete: %s\n", ToUtf8(result.ErrorText).c_str());
    return 1;
  }
  // Written in one pass through one buffer, as a saved listing is (with LF:
  // the interpreter it is compared with reads either).
  std::string text;
  out.AppendUtf8Lines(text, "\n");
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  std::fprintf(stderr, "%d elements: %d lines generated in %.3f s\n", elements, out.Count(), seconds);
  return 0;
}
