// The post-processor definition: a parse that fails leaves the tables empty
// and the setup at its defaults.
#include "fuzz/FuzzTargets.h"
#include "cam/CamData.h"
#include "cam/PosFile.h"

void fuzz::CheckPost(const std::uint8_t* data, std::size_t size) {
  CamData = TCamData();
  LoadPostProcessorFile(fuzz::Put("in.pos", data, size));
  try {
    ParsePostProcessor();
  } catch (const ECamFileError&) {
    fuzz::Check(CamData.Variables.empty() && CamData.Macros.empty(), "a failed parse left tables behind");
  }
}
