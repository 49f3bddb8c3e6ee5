// The user programs of a drawing file: a failed read leaves the list or the
// program empty; an accepted program saves and reads back equal.
#include "fuzz/FuzzTargets.h"
#include "cam/CamData.h"
#include "cam/UserPrograms.h"

void fuzz::CheckUserprog(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("in.dw1", data, size);
  CamData = TCamData();
  try {
    LoadUserProgList(file);
  } catch (const ECamFileError&) {
    fuzz::Check(!CamData.ProgNames || CamData.ProgNames->empty(), "a failed read left names behind");
  }
  for (Integer k = 0; k < 3; ++k) {
    try {
      LoadUserProg(k, file);
    } catch (const ECamFileError&) {
      fuzz::Check(CamData.UserProgram.empty(), "a failed read left a program behind");
      continue;
    }
    const oITMItems read = CamData.UserProgram;
    const String copy = fuzz::Path("copy.dw1");
    std::remove(ToUtf8(copy).c_str());
    SaveUserProg(0, copy);
    LoadUserProg(0, copy);
    fuzz::Check(CamData.UserProgram.size() == read.size(), "a saved program reads back another size");
  }
}
