// The macro catalogue: a parse that fails leaves no items and no breaks.
#include "fuzz/FuzzTargets.h"
#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"

void fuzz::CheckItm(const std::uint8_t* data, std::size_t size) {
  CamData = TCamData();
  LoadItmFile(fuzz::Put("in.itm", data, size));
  oITMItems items(2);
  try {
    ParseItmFile(items);
  } catch (const ECamFileError&) {
    fuzz::Check(items.empty() && CamData.Breaks.empty(), "a failed parse left items behind");
  }
}
