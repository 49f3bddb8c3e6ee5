#pragma once
// Runs a listing through a real G-code interpreter, when one is installed
// (`rs274`, the standalone interpreter of a common machine controller), and
// reads back the moves it would make from its canonical output: the check
// that a listing means to the control what the material model reads in it.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelParts.h"

namespace interpreter {

// Set (to anything but "0") where the interpreter is part of the machine's
// setup, as in CI: there a missing interpreter fails the test that needed it.
inline constexpr const char* RequiredVariable = "KESTRANE_REQUIRE_INTERPRETER";

// The interpreter's program, or empty when none is installed. A check that
// asks for it and finds none never passes quietly: the running test is
// marked skipped with the reason (its other checks still run), or fails
// where the interpreter is required.
inline std::string Program() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / "rs274";
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  const char* required = std::getenv(RequiredVariable);
  if (required && *required && std::string(required) != "0")
    ADD_FAILURE() << "no G-code interpreter (rs274) on the PATH, and " << RequiredVariable
                  << " requires one: this test's comparison with it did not run";
  else
    // The skip is recorded in a function of its own, which it returns from.
    [] { GTEST_SKIP() << "no G-code interpreter (rs274) on the PATH: this test's comparison with it did not run"; }();
  return {};
}

struct Result {
  bool ok = false;        // read to its end without an error
  std::string error;      // what the interpreter said when it stopped
  std::vector<machining::Move> moves;   // canonical moves, X a radius, in the listing's unit
  // Of each move, where the A axis stands at its end: the A word's number
  // as written (the interpreter takes it for no diameter).
  std::vector<double> a;
};

// A listing line's words outside its comments, as spaced.
inline std::string WordsOutsideComments(const String& line) {
  std::string words;
  int depth = 0;
  for (char c : ToUtf8(line)) {
    if (c == '(') ++depth;
    else if (c == ')') depth = std::max(0, depth - 1);
    else if (depth == 0) words += c;
  }
  return words;
}

// The numbers between the parentheses of a canonical call.
inline std::vector<double> Arguments(const std::string& line) {
  std::vector<double> v;
  const size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return v;
  std::stringstream s(line.substr(open + 1, close - open - 1));
  std::string item;
  while (std::getline(s, item, ',')) v.push_back(std::atof(item.c_str()));
  return v;
}

// The moves the interpreter makes of the listing, from `start` (where the
// tool stands before it, in the listing's unit). The interpreter itself
// begins at its origin: a rapid move to the start, written in the mode the
// listing has set by then, goes in front of the listing's first move and is
// left out of the result.
inline Result Run(const std::vector<String>& given, machining::ZX start) {
  Result r;
  std::vector<String> lines;
  bool diameters = false, placed = false;
  for (const String& l16 : given) {
    const std::string words = WordsOutsideComments(l16);
    if (!placed && (words.find('X') != std::string::npos || words.find('Z') != std::string::npos)) {
      std::ostringstream move;
      move.precision(12);
      move << "G00 X" << (diameters ? 2 * start.x : start.x) << " Z" << start.z;
      lines.push_back(FromUtf8(move.str()));
      placed = true;
    }
    if (words.find("G07") != std::string::npos || words.find("G7 ") != std::string::npos) diameters = true;
    if (words.find("G08") != std::string::npos || words.find("G8 ") != std::string::npos) diameters = false;
    lines.push_back(l16);
  }
  const std::string program = Program();
  if (program.empty()) {
    r.error = "no interpreter";
    return r;
  }
  // A folder of its own for each run: the interpreter keeps its tool table
  // in a file under HOME that each run truncates and maps, so runs side by
  // side sharing one HOME kill each other (a bus error).
  char folder[] = "/tmp/kestrane-interpreter-XXXXXX";
  if (!::mkdtemp(folder)) {
    r.error = "no temporary folder";
    return r;
  }
  const std::string name = std::string(folder) + "/listing.ngc";
  {
    std::ofstream out(name, std::ios::binary);
    for (const String& l : lines) out << ToUtf8(l) << "\n";
  }
  const std::string command = "cd '" + std::string(folder) + "' && HOME='" + folder + "' '" + program + "' -g '" +
                              name + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string text;
  if (pipe) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int status = ::pclose(pipe);
    r.ok = status == 0;
  }
  std::error_code gone;
  std::filesystem::remove_all(folder, gone);

  machining::ZX cur = start;
  bool ended = false, skipped = !placed;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) {
    const bool rapid = line.find("STRAIGHT_TRAVERSE(") != std::string::npos;
    const bool feed = line.find("STRAIGHT_FEED(") != std::string::npos;
    const bool arc = line.find("ARC_FEED(") != std::string::npos;
    if (line.find("PROGRAM_END()") != std::string::npos) ended = true;
    if (!rapid && !feed && !arc) {
      // Anything but a numbered canonical call is the interpreter speaking.
      if (line.find("N") == std::string::npos && line != "executing" && !line.empty()) r.error += line + "\n";
      continue;
    }
    const std::vector<double> a = Arguments(line);
    if (!skipped) {
      skipped = true;
      continue;
    }
    machining::Move m;
    m.from = cur;
    m.line = line;
    double axisA = 0;
    if (arc && a.size() >= 5) {
      // In the ZX plane: end Z, end X, centre Z, centre X, turns (positive
      // counter-clockwise, as G03), the axis's end along Y, then A.
      m.to = {a[0], a[1]};
      m.motion = a[4] > 0 ? 3 : 2;
      m.r = std::hypot(cur.z - a[2], cur.x - a[3]);
      axisA = a.size() > 6 ? a[6] : 0;
    } else if (a.size() >= 3) {
      // X, Y, Z, then A.
      m.to = {a[2], a[0]};
      m.motion = rapid ? 0 : 1;
      axisA = a.size() > 3 ? a[3] : 0;
    } else {
      continue;
    }
    r.moves.push_back(m);
    r.a.push_back(axisA);
    cur = m.to;
  }
  r.ok = r.ok && ended;
  if (!r.ok && r.error.empty()) r.error = "the interpreter did not reach the program's end";
  return r;
}

// The listing passes the interpreter, and what its moves leave of `stock`
// is what the material model's reading (`model`) leaves: no rapid move of
// the interpreter's runs through material, and the heights agree within
// `tol` (the interpreter prints four decimals) wherever no move ends
// closer than that. Without an interpreter it compares nothing, and says so
// (Program).
inline void ExpectTheSameCut(const std::vector<String>& lines, const machining::Program& model,
                             const machining::Stock& stock, machining::ZX start, bool face, double tol) {
  if (Program().empty()) return;
  const Result r = Run(lines, start);
  ASSERT_TRUE(r.ok) << "the interpreter refuses the listing: " << r.error;
  machining::Stock ours = stock, theirs = stock;
  for (const machining::Move& m : model.moves) ours.Apply(m);
  std::vector<double> ends;
  int wrong = 0;
  for (const machining::Move& m : r.moves) {
    const double v = theirs.Apply(m);
    if (m.motion == 0 && v > tol && ++wrong <= 3)
      ADD_FAILURE() << "the interpreter's rapid move runs " << v << " through material: " << m.line;
    ends.push_back(face ? m.to.x : m.to.z);
  }
  for (const machining::Move& m : model.moves) ends.push_back(face ? m.to.x : m.to.z);
  std::sort(ends.begin(), ends.end());
  const std::vector<double>& u = ours.Positions();
  for (size_t k = 0; k < u.size(); ++k) {
    const auto near = std::lower_bound(ends.begin(), ends.end(), u[k] - 2 * tol);
    if (near != ends.end() && *near <= u[k] + 2 * tol) continue;
    const double a = ours.Top(k), b = theirs.Top(k);
    if (a == b) continue;
    // On a steep flank the printed digits of Z move the height by the
    // flank's slope: the heights agree within tol across the flank.
    double slope = 0;
    for (size_t j : {k - 1, k + 1})
      if (k > 0 && j < u.size() && u[j] != u[k] && std::isfinite(ours.Top(j)) && std::isfinite(a))
        slope = std::max(slope, std::fabs(ours.Top(j) - a) / std::fabs(u[j] - u[k]));
    if (std::fabs(a - b) > tol * (1 + slope) && ++wrong <= 6)
      ADD_FAILURE() << "at " << u[k] << " the interpreter leaves " << b << ", the model " << a;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace interpreter
