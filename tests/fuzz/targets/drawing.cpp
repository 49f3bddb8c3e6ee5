// The drawing file in both formats: a failed load leaves the drawing as it
// was; an accepted drawing saves, reads back and saves again to the same
// bytes (values keep the ten decimals the file format has), and what it
// read back then is what it reads back again.
#include "fuzz/FuzzTargets.h"
#include "classlib/TextFiles.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"

namespace {

struct TState {
  oLCObjects Objects;
  oWHCad Stock;
  Extended Gap;
  oMyPoint Reference;
  bool Face;
  oLayers Layers;
  explicit TState(const TDrawCurve& dc)
      : Objects(dc.LCObjects), Stock(dc.WHCad), Gap(dc.CelniMezera), Reference(dc.ReferencniBod),
        Face(dc.CelniSoustruzeni), Layers(dc.Layers) {}
  bool operator==(const TState& o) const {
    return Objects == o.Objects && Stock.width == o.Stock.width && Stock.height == o.Stock.height &&
           Gap == o.Gap && Reference == o.Reference && Face == o.Face && Layers == o.Layers;
  }
};

}  // namespace

void fuzz::CheckDrawing(const std::uint8_t* data, std::size_t size) {
  static TDrawSetup setup;
  const String file = fuzz::Put("in.dw1", data, size);
  TDrawCurve dc(&setup, nullptr, 100, 40, 600, 400, false, 0);
  dc.Layers = {2, 5, 0, 0, 0, 0, 0, 0, 0, 0};
  const TState before(dc);
  bool inch = false;
  try {
    dc.LoadFromFile(file, inch);
  } catch (const Exception&) {
    fuzz::Check(TState(dc) == before, "a failed load changed the drawing");
    return;
  }
  const String first = fuzz::Path("first.dw1");
  const String second = fuzz::Path("second.dw1");
  dc.SaveToFile2(first);
  TDrawCurve back(&setup, nullptr, 100, 40, 600, 400, false, 0);
  bool inchBack = false;
  back.LoadFromFile(first, inchBack);
  back.SaveToFile2(second);
  fuzz::Check(LoadFileBytes(first) == LoadFileBytes(second), "a saved drawing saved again differs");
  TDrawCurve again(&setup, nullptr, 100, 40, 600, 400, false, 0);
  again.LoadFromFile(second, inchBack);
  fuzz::Check(TState(again) == TState(back), "a saved drawing read back different");
}
