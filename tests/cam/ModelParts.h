#pragma once
// The tests read listings through the generator's own material model.
#include <ostream>
#include <string>
#include <vector>

#include "cam/ModelParts.h"

namespace machining {

// A refusal as a failed expectation shows it.
inline void PrintTo(Refusal r, std::ostream* os) {
  static const char* const names[] = {"unreadable", "elsewhere", "compensation", "spindle stopped", "no speed", "no feed"};
  *os << names[static_cast<int>(r)];
}
inline void PrintTo(const RefusedLine& r, std::ostream* os) {
  *os << "line " << r.index << " \"" << r.line << "\" (";
  PrintTo(r.reason, os);
  *os << ")";
}

}  // namespace machining

namespace nc_test {

// The lines of a listing that move against the spindle's state, as the
// reader leaves it line by line: a C word (the spindle as an axis) while the
// spindle turns, and a feed per revolution while it stands, which moves
// nothing. Lines the reader refuses are left out.
struct SpindleFaults {
  std::vector<std::string> cWhileTurning, feedWithSpindleStopped;
};

inline SpindleFaults ReadSpindleFaults(const std::vector<String>& lines, machining::ZX start, bool face = false) {
  SpindleFaults faults;
  machining::ListingReader reader(start, machining::Door(face));
  machining::Program p;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t first = p.moves.size(), refused = p.refused.size();
    reader.Read(lines[i], i, p);
    if (p.refused.size() != refused) continue;
    const std::string line = ToUtf8(lines[i]);
    // Outside the comments every letter begins a word.
    bool c = false;
    int comment = 0;
    for (const char ch : line) {
      if (ch == ';') break;
      if (ch == '(') ++comment;
      else if (ch == ')') --comment;
      else if (comment == 0 && (ch == 'C' || ch == 'c')) c = true;
    }
    if (c && reader.SpindleTurns()) faults.cWhileTurning.push_back(line);
    bool feeds = false;
    for (size_t k = first; k < p.moves.size(); ++k) feeds = feeds || (p.moves[k].motion != 0 && !p.moves[k].perMinute);
    if (feeds && !reader.SpindleTurns()) faults.feedWithSpindleStopped.push_back(line);
  }
  return faults;
}

}  // namespace nc_test
