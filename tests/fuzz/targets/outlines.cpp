// The spindle and tailstock outlines: any content reads; each outline's
// lower half is the mirror of its upper half.
#include "fuzz/FuzzTargets.h"
#include "drawing/Outlines.h"

void fuzz::CheckOutlines(const std::uint8_t* data, std::size_t size) {
  oSpindle set;
  LoadOutlineFile(set, fuzz::Put("in.dat", data, size));
  for (const oObject& o : set.Objects)
    for (const TPoint& p : o.vertices) fuzz::Check(p.y != INT32_MIN && p.x != INT32_MIN, "a vertex without a mirror");
}
