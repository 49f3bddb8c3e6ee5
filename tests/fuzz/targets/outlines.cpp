// The spindle and tailstock outlines: any content reads or is told; an
// outline read is closed, within the bounds, and its lower half mirrors its
// upper half; one left out has no vertex and says why.
#include "fuzz/FuzzTargets.h"
#include "drawing/Outlines.h"

#include <cstdlib>

void fuzz::CheckOutlines(const std::uint8_t* data, std::size_t size) {
  oSpindle set;
  const std::vector<String> faults = LoadOutlineFile(set, fuzz::Put("in.dat", data, size));
  fuzz::Check(set.Objects.size() <= MaxOutlines, "more outlines than the list holds");
  for (const oObject& o : set.Objects) {
    fuzz::Check(o.Fault.empty() || o.vertices.empty(), "an outline left out with vertices");
    fuzz::Check(!o.Fault.empty() || o.vertices.size() >= 4, "an outline read without a shape");
    fuzz::Check(o.vertices.size() <= 2 * MaxOutlinePoints, "an outline beyond its bound");
    fuzz::Check(o.Fault.empty() || !faults.empty(), "an outline left out without a word");
    const size_t n = o.vertices.size();
    for (size_t k = 0; k < n; ++k) {
      const TPoint p = o.vertices[k];
      fuzz::Check(std::abs(p.x) <= MaxOutlineCoordinate && std::abs(p.y) <= MaxOutlineCoordinate,
                  "a vertex beyond the bound");
      if (k > 0) fuzz::Check(p.y == -o.vertices[n - k].y, "a lower half that is no mirror");
    }
  }
  fuzz::Check(!set.Objects.empty() || !faults.empty(), "a file without an outline, without a word");
  // A choice the file does not hold is never another outline.
  SelectOutline(set, 0);
  SelectOutline(set, static_cast<Integer>(set.Objects.size()));
  fuzz::Check(set.Vertices.empty() && set.Name.empty() && !set.Fault.empty(), "a choice beyond the list read as one");
}
