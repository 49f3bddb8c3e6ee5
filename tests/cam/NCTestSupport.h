#pragma once
// Helpers of the NC generator tests: a post-processor from text, program
// items, layers and a generation into a plain list of lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "CamTestFiles.h"
#include "cam/CamData.h"
#include "cam/Compilation.h"
#include "classlib/Lists.h"

namespace nc_test {

// The shipped post-processor, its catalogue and definition file.
inline void LoadDefaultPost() {
  const std::string dir = KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/";
  CamData = TCamData();
  LoadItmFile(FromUtf8(dir + "ISOLathe.itm"));
  ParseItmFile(CamData.Catalogue);
  LoadPostProcessorFile(FromUtf8(dir + "ISOLathe.pos"));
  ParsePostProcessor();
}

// A copy of the catalogue's item of that caption with the named parameters
// set; a caption or a name the catalogue lacks fails the test.
inline oITMItem FromCatalogue(const String& caption,
                              const std::vector<std::pair<const char16_t*, Extended>>& values = {}) {
  const Integer i = FindItmItem(CamData.Catalogue, caption);
  EXPECT_GE(i, 0) << ToUtf8(caption);
  oITMItem item;
  if (i < 0) return item;
  CopyItmItem(item, CamData.Catalogue[i]);
  for (const auto& [name, value] : values) {
    bool found = false;
    for (oCLine& p : item.CL)
      if (p.Name == name) {
        p.Value = value;
        found = true;
      }
    EXPECT_TRUE(found) << ToUtf8(name);
  }
  return item;
}

// Loads a definition file given as text (lines joined with LF).
inline void LoadPos(const std::string& text) {
  CamData = TCamData();
  TCamTempFolder dir;
  LoadPostProcessorFile(dir.Write("t.pos", text));
  ParsePostProcessor();
}

inline oLCObjectR Line(Extended z1, Extended x1, Extended z2, Extended x2, Extended feed = -1,
                       Extended speed = -1) {
  oLCObjectR e;
  e.StartPoint = {z1, x1};
  e.EndPoint = {z2, x2};
  e.Feed = feed;
  e.Speed = speed;
  return e;
}

inline oLCObjectR Arc(Extended z1, Extended x1, Extended z2, Extended x2, Extended cz, Extended cx, Extended r) {
  oLCObjectR e = Line(z1, x1, z2, x2);
  e.ObjType = 1;
  e.Center = {cz, cx};
  e.Radius = r;
  return e;
}

struct Param {
  const char16_t* name;
  Extended value;
  bool integer = false;
  bool empty = false;
};

inline oITMItem Item(const String& macro, std::initializer_list<Param> params = {}) {
  oITMItem item;
  item.Caption = macro;
  item.Name = macro;
  for (const Param& p : params) {
    oCLine c;
    c.Caption = p.name;
    c.Name = p.name;
    c.Value = p.value;
    c.NumberType = p.integer ? u"N" : u"";
    c.IsEmpty = p.empty;
    item.CL.push_back(c);
  }
  return item;
}

// The roughing a job begins with: passes of `depth` from the stock (its
// radius, or its face's Z in face turning) along the roughing outline,
// one after the other until the level lies below the outline.
inline std::vector<oITMItem> RoughingPasses(const oLCObject& outline, double top, double depth, bool face,
                                            bool fromRight = false) {
  double lowest = top;
  for (const oLCObjectR& e : outline) lowest = std::min({lowest, double(e.StartPoint.y), double(e.EndPoint.y)});
  const int passes = static_cast<int>(std::ceil((top - lowest) / depth));
  std::vector<oITMItem> program;
  for (int k = 1; k <= passes; ++k) {
    if (face)
      program.push_back(FromCatalogue(fromRight ? u"Facing pass from the outside" : u"Facing pass",
                                      {{u"StockZ", top}, {u"Pass", k}, {u"Depth", depth}}));
    else
      program.push_back(FromCatalogue(fromRight ? u"Roughing pass from the right" : u"Roughing pass",
                                      {{u"StockD", 2 * top}, {u"Pass", k}, {u"Depth", depth}}));
  }
  return program;
}

// A contour drawn in millimetres, in a drawing of another unit: every
// length times k (an inch drawing: 1 / 25.4).
inline oLCObject Scaled(oLCObject layer, Extended k) {
  for (oLCObjectR& e : layer) {
    e.StartPoint = {e.StartPoint.x * k, e.StartPoint.y * k};
    e.EndPoint = {e.EndPoint.x * k, e.EndPoint.y * k};
    e.Center = {e.Center.x * k, e.Center.y * k};
    e.Radius *= k;
  }
  return layer;
}

// A polyline through points (u, h) in drawing terms.
inline oLCObject Polyline(const std::vector<std::pair<double, double>>& points) {
  oLCObject l;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    l.push_back(Line(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second));
  return l;
}

// Every layer holds the same contour unless given otherwise.
inline oLCObjects Layers(const oLCObject& layer1, const oLCObject& layer2 = {}) {
  oLCObjects layers;
  for (auto& l : layers) l = layer1;
  if (!layer2.empty()) layers[1] = layer2;
  return layers;
}

// A profile at height h along the whole stock (u 0..100, in drawing terms),
// its approach lines from above. The part begins at the stock's left face:
// it is approached from above, down that face, as the bar goes on into the
// spindle left of it.
inline oLCObject Flat(double h) { return {Line(0, 25, 0, h), Line(0, h, 100, h), Line(100, h, 105, 25)}; }

struct Generated {
  std::vector<String> Lines;
  TCompileResult Result;
};

inline Generated Generate(const std::vector<oITMItem>& program, const oLCObjects& layers,
                          const String& path = u"/parts/part.dw1", const String& number = u"7",
                          const TCompileFeedback& feedback = {}, const oMyPoint& reference = {100, 40},
                          const TDrawingMode& mode = {}) {
  CamData.UserProgram = program;
  TStringList out;
  Generated g;
  g.Result = CompileProgram(out, layers, path, number, feedback, reference, mode);
  for (Integer i = 0; i < out.Count(); ++i) g.Lines.push_back(out.Strings(i));
  return g;
}

inline std::vector<String> Lines(std::initializer_list<const char16_t*> lines) {
  std::vector<String> v;
  for (auto l : lines) v.push_back(l);
  return v;
}

inline std::string Listing(const std::vector<String>& lines) {
  std::string s;
  for (const String& l : lines) s += ToUtf8(l) + "\n";
  return s;
}

}  // namespace nc_test
