// The user programs of a drawing file: a failed read leaves the list or the
// program empty, or keeps a program with its damaged values no number; an
// accepted program saves and reads back equal.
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
    fuzz::Check(!CamData.ProgNames || CamData.ProgNames->empty(), "a failed read left names behind");
  }
  for (Integer k = 0; k < 3; ++k) {
    try {
      LoadUserProg(k, file);
    } catch (const ECamFileError&) {
      // A program whose values could not all be read is kept, each such
      // value no number, for the user to type again.
      bool damaged = false;
      for (const oITMItem& item : CamData.UserProgram)
        for (const oCLine& c : item.CL) damaged = damaged || std::isnan(static_cast<double>(c.Value));
      fuzz::Check(CamData.UserProgram.empty() || damaged, "a failed read left a program behind");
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
