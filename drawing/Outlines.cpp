#include "drawing/Outlines.h"

#include <algorithm>

#include "classlib/FileSys.h"
#include "classlib/Lists.h"
#include "classlib/TextFiles.h"
#include "core/TextNum.h"

namespace {

// Clamped symmetrically: the lower half is the upper one mirrored, and the
// mirror of the smallest integer does not exist.
Integer ToVertex(double v) {
  return static_cast<Integer>(std::clamp<Int64>(Round(v), -INT32_MAX, INT32_MAX));
}

// A point line reads 'x|y' or 'x,y'.
TPoint ParsePoint(const String& line) {
  const String s = ReplaceChar(line, u",", u"|");
  return Point(ToVertex(TextToFloat(TextBeforeFirstBar(s))), ToVertex(TextToFloat(SecondBarField(s))));
}

// The file holds the upper half from the axis and back; the lower half is
// its mirror image without doubling the two points on the axis.
void Mirror(oObject& o) {
  const size_t n = o.vertices.size();
  if (n == 1) {
    o.vertices.clear();
  } else if (n >= 3) {
    for (size_t k = n - 2; k >= 1; --k) {
      const TPoint p = o.vertices[k];
      o.vertices.push_back(Point(p.x, -p.y));
    }
  }
}

}  // namespace

void LoadOutlineFile(oSpindle& set, const String& path) {
  if (!FileExists(path)) return;
  TTextReader reader(path);
  std::vector<oObject> outlines;
  bool inBlock = false;
  bool expectName = false;
  while (!reader.Eof()) {
    const String line = reader.ReadLn();
    if (line.empty() || line[0] == u';') continue;
    if (inBlock && expectName) {
      outlines.back().Name = TextAfterFirstSpace(line);
      expectName = false;
      continue;
    }
    if (SameText(line, u"EndDriver")) inBlock = false;
    // A marker inside an open block reads as a point without digits first.
    if (inBlock) outlines.back().vertices.push_back(ParsePoint(line));
    if (SameText(line, u"BeginDriver")) {
      outlines.emplace_back();
      inBlock = true;
      expectName = true;
    }
  }
  if (outlines.size() > MaxOutlines) outlines.resize(MaxOutlines);
  for (oObject& o : outlines) Mirror(o);
  set.Objects = std::move(outlines);
}

void ListOutlineNames(const oSpindle& set, TStrings* list) {
  if (!list) return;
  list->BeginUpdate();
  list->Clear();
  for (const oObject& o : set.Objects) list->Add(o.Name);
  list->EndUpdate();
}

void SelectOutline(oSpindle& set, Integer index) {
  if (index == -1) {
    ClearSelectedOutline(set);
    return;
  }
  if (index < 0 || static_cast<size_t>(index) >= set.Objects.size()) return;
  const oObject& o = set.Objects[static_cast<size_t>(index)];
  set.Name = o.Name;
  set.Count = o.count;
  set.Vertices = o.vertices;
}

void ClearSelectedOutline(oSpindle& set) {
  set.Name.clear();
  set.Count = 0;
  set.Vertices.clear();
}
