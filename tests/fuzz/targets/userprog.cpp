// The user programs of a drawing file: a damaged count or value is told and
// what the file holds is kept, each damaged value no number; whatever was
// read, told or not, saves and reads back as many macros.
#include "fuzz/FuzzTargets.h"
#include "cam/CamData.h"
#include "cam/UserPrograms.h"

#include <cmath>

void fuzz::CheckUserprog(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("in.dw1", data, size);
  CamData = TCamData();
  try {
    LoadUserProgList(file);
  } catch (const ECamFileError&) {
    // Told with its line; the names the list holds are kept.
    fuzz::Check(CamData.ProgNames.has_value(), "a failed read left no name list");
  }
  for (Integer k = 0; k < 3; ++k) {
    try {
      LoadUserProg(k, file);
    } catch (const ECamFileError&) {
      // Told; what could be read is kept for the user to mend.
    }
    const oITMItems read = CamData.UserProgram;
    const String copy = fuzz::Path("copy.dw1");
    std::remove(ToUtf8(copy).c_str());
    SaveUserProg(0, copy);
    try {
      LoadUserProg(0, copy);
    } catch (const ECamFileError&) {
      // A damaged value is written as no number and told again.
    }
    fuzz::Check(CamData.UserProgram.size() == read.size(), "a saved program reads back another size");
  }
}
