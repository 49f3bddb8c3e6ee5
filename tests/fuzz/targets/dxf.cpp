// The DXF reader: a failed read leaves both lists empty; an accepted file
// gives finite values within the reader's limits, which write and read back
// to the same objects.
#include <cmath>

#include "fuzz/FuzzTargets.h"
#include "drawing/DXF.h"

void fuzz::CheckDxf(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("in.dxf", data, size);
  oDXFFile dxf;
  dxf.Objects.resize(2);
  dxf.KeptObjects.resize(2);
  try {
    ReadDxfFile(dxf, file);
  } catch (const EDXFFileError&) {
    fuzz::Check(dxf.Objects.empty() && dxf.KeptObjects.empty(), "a failed read left objects behind");
    return;
  }
  fuzz::Check(dxf.KeptObjects.empty(), "the working list was not emptied");
  fuzz::Check(dxf.Objects.size() <= MaxDxfEntities, "more entities than the limit");
  for (const oDXFObject& o : dxf.Objects)
    for (Extended v : {o.StartX, o.StartY, o.StartZ, o.EndX, o.EndY, o.EndZ, o.CenterX, o.CenterY, o.CenterZ,
                       o.Radius, o.StartAngle, o.EndAngle})
      fuzz::Check(std::isfinite(static_cast<double>(v)) && std::fabs(v) <= MaxDxfMagnitude, "a value out of range");
  const String copy = fuzz::Path("copy.dxf");
  WriteDxfFile(dxf.Objects, copy);
  oDXFFile back;
  ReadDxfFile(back, copy);
  fuzz::Check(back.Objects.size() == dxf.Objects.size(), "a written file reads back another count");
  for (size_t i = 0; i < back.Objects.size(); ++i)
    fuzz::Check(back.Objects[i].Typ == dxf.Objects[i].Typ && back.Objects[i].Layer == dxf.Objects[i].Layer,
                "a written entity reads back another type or layer");
}
