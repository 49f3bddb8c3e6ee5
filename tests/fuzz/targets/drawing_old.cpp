// The old ini-style drawing read directly: a failed load leaves the drawing
// as it was; an accepted one saves in today's format and reads back equal.
#include "fuzz/FuzzTargets.h"
#include "classlib/TextFiles.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"

void fuzz::CheckDrawingOld(const std::uint8_t* data, std::size_t size) {
  static TDrawSetup setup;
  const String file = fuzz::Put("old.dw1", data, size);
  TDrawCurve dc(&setup, nullptr, 100, 40, 600, 400, false, 0);
  const oLCObjects before = dc.LCObjects;
  bool inch = false;
  try {
    dc.LoadFromFile2(file, inch);
  } catch (const Exception&) {
    fuzz::Check(dc.LCObjects == before, "a failed load changed the drawing");
    return;
  }
  const String first = fuzz::Path("first.dw1");
  const String second = fuzz::Path("second.dw1");
  dc.SaveToFile2(first);
  TDrawCurve back(&setup, nullptr, 100, 40, 600, 400, false, 0);
  back.LoadFromFile(first, inch);
  back.SaveToFile2(second);
  fuzz::Check(LoadFileBytes(first) == LoadFileBytes(second), "a saved drawing saved again differs");
}
