#pragma once
// The backplot of a listing against the moves the G-code interpreter makes
// of it (see Interpreter.h): tool X's path, move by move, ends and arc
// centres, wherever the listing's lines carry sequence numbers line by line.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Interpreter.h"
#include "cam/Backplot.h"
#include "classlib/Lists.h"

namespace backplot_check {

// The sequence number a line begins with ("N130 G01 ..."), or -1.
inline long SequenceNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i >= text.size() || (text[i] != 'N' && text[i] != 'n')) return -1;
  const size_t digits = i + 1;
  size_t j = digits;
  while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
  return j > digits ? std::atol(text.c_str() + digits) : -1;
}

// The sequence number the interpreter prints beside a canonical call
// ("   12 N130   STRAIGHT_FEED(...)"), or -1 ("N.....").
inline long CanonicalSequence(const std::string& canon) {
  size_t i = 0;
  while (i < canon.size() && canon[i] == ' ') ++i;
  while (i < canon.size() && std::isdigit(static_cast<unsigned char>(canon[i]))) ++i;
  return SequenceNumber(canon.substr(i));
}

struct Step {
  double z0, x0, z1, x1;
  bool arc = false;
  double cz = 0, cx = 0;
};

// Tool X's path as the backplot draws `lines` (the interpreter's result `r`
// of the same lines, told of the diameter mode when `diameters`) matches the
// interpreter's moves from `start` within `tol` (the listing's unit; the
// interpreter prints four decimals). The moves are compared line by line
// where the listing numbers its lines; a canned cycle the two expand into different moves is compared
// by where it begins and ends and how far it reaches.
inline void ExpectTheSamePaths(const std::vector<String>& lines, const interpreter::Result& r, machining::ZX start,
                               bool face, bool diameters, bool inch, double tol) {
  ASSERT_TRUE(r.ok) << "the interpreter refuses the listing: " << r.error;
  TStringList program;
  for (const String& l : lines) program.Add(l);
  TSimulationInputs in;
  in.UseRefPoint = true;
  in.ReferencePoint = face ? oMyPoint{start.x, start.z} : oMyPoint{start.z, start.x};
  in.XADistance = 0;
  in.Turning = machining::Door(face);
  in.Inch = inch;
  in.AssumeDiameters = diameters;
  TBackplot bp;
  SimulateProgram(bp, program, in);
  const oLCObject& path = bp.Paths[0];
  ASSERT_EQ(bp.Paths[1].size(), path.size());

  // The line of each of the backplot's elements: the reader makes them one
  // move each, in order.
  machining::Program read;
  machining::ListingReader reader(start, machining::Door(face));
  if (diameters) reader.AssumeDiameters();
  for (size_t i = 0; i < lines.size(); ++i) reader.Read(lines[i], i, read);
  ASSERT_EQ(read.moves.size(), path.size());

  // Sequence numbers name the lines when every line that moves has one.
  std::map<long, size_t> lineOf;
  for (size_t i = 0; i < lines.size(); ++i)
    if (const long n = SequenceNumber(ToUtf8(lines[i])); n >= 0) lineOf[n] = i;
  bool numbered = !lineOf.empty();
  for (const machining::Move& m : read.moves) numbered = numbered && SequenceNumber(ToUtf8(lines[m.index])) >= 0;
  for (const machining::Move& m : r.moves) numbered = numbered && lineOf.count(CanonicalSequence(m.line)) != 0;

  std::map<size_t, std::vector<Step>> ours, theirs;
  for (size_t k = 0; k < path.size(); ++k) {
    const oLCObjectR& e = path[k];
    Step s{double(e.StartPoint.x), double(e.StartPoint.y), double(e.EndPoint.x), double(e.EndPoint.y)};
    s.arc = e.ObjType == 1;
    s.cz = double(e.Center.x);
    s.cx = double(e.Center.y);
    ours[numbered ? read.moves[k].index : 0].push_back(s);
  }
  for (const machining::Move& m : r.moves) {
    Step s{m.from.z, m.from.x, m.to.z, m.to.x};
    if (m.motion >= 2) {
      const std::vector<double> a = interpreter::Arguments(m.line);
      s.arc = a.size() >= 4;
      if (s.arc) {
        s.cz = a[2];
        s.cx = a[3];
      }
    }
    theirs[numbered ? lineOf[CanonicalSequence(m.line)] : 0].push_back(s);
  }

  int wrong = 0;
  auto near = [&](double a, double b, double t) { return std::fabs(a - b) <= t; };
  auto report = [&](size_t line, const std::string& what) {
    if (++wrong <= 6) ADD_FAILURE() << what << " in the line \"" << ToUtf8(lines[line]) << "\"";
  };
  std::vector<size_t> keys;
  for (const auto& [line, steps] : ours) keys.push_back(line);
  for (const auto& [line, steps] : theirs)
    if (!ours.count(line)) keys.push_back(line);
  for (size_t line : keys) {
    const std::vector<Step>& a = ours[line];
    const std::vector<Step>& b = theirs[line];
    if (a.empty() || b.empty()) {
      report(line, "the backplot draws " + std::to_string(a.size()) + " moves, the interpreter makes " +
                       std::to_string(b.size()));
      continue;
    }
    if (a.size() == b.size()) {
      for (size_t k = 0; k < a.size(); ++k) {
        std::ostringstream at;
        at << "move " << k << ": the backplot to Z" << a[k].z1 << " X" << a[k].x1 << (a[k].arc ? " (arc)" : "")
           << ", the interpreter to Z" << b[k].z1 << " X" << b[k].x1 << (b[k].arc ? " (arc)" : "");
        if (!near(a[k].z1, b[k].z1, tol) || !near(a[k].x1, b[k].x1, tol) || a[k].arc != b[k].arc)
          report(line, at.str());
        else if (a[k].arc && (!near(a[k].cz, b[k].cz, 2 * tol) || !near(a[k].cx, b[k].cx, 2 * tol)))
          report(line, at.str() + ": centres Z" + std::to_string(a[k].cz) + " X" + std::to_string(a[k].cx) +
                           " and Z" + std::to_string(b[k].cz) + " X" + std::to_string(b[k].cx));
      }
      continue;
    }
    // A cycle: the same start and end, and the same reach along both axes.
    auto box = [](const std::vector<Step>& v) {
      std::vector<double> e{v[0].z0, v[0].z0, v[0].x0, v[0].x0};
      for (const Step& s : v) {
        e[0] = std::min(e[0], s.z1);
        e[1] = std::max(e[1], s.z1);
        e[2] = std::min(e[2], s.x1);
        e[3] = std::max(e[3], s.x1);
      }
      return e;
    };
    const std::vector<double> ba = box(a), bb = box(b);
    bool same = near(a.front().z0, b.front().z0, tol) && near(a.front().x0, b.front().x0, tol) &&
                near(a.back().z1, b.back().z1, tol) && near(a.back().x1, b.back().x1, tol);
    for (size_t k = 0; k < 4; ++k) same = same && near(ba[k], bb[k], tol);
    if (!same) report(line, "the cycle's moves reach elsewhere");
  }
  EXPECT_EQ(wrong, 0);
}

// The same, running the interpreter on the lines (a G07 put in front for a
// control that reads diameters without one). The interpreter's own tool
// table gives each tool a length the machine's does not: a G49 after each
// G43 line leaves its moves the tool tip's, as the listing writes them.
// Skips when no interpreter is installed.
inline void ExpectTheSamePaths(const std::vector<String>& lines, machining::ZX start, bool face, bool diameters,
                               bool inch, double tol) {
  if (interpreter::Program().empty()) return;
  std::vector<String> told;
  for (const String& l : lines) {
    told.push_back(l);
    if (told.size() == 1 && diameters) {
      if (l == u"%")
        told.push_back(u"G07");
      else
        told.insert(told.begin(), u"G07");
    }
    if (l.find(u"G43") != String::npos) told.push_back(u"G49");
  }
  ExpectTheSamePaths(lines, interpreter::Run(told, start), start, face, diameters, inch, tol);
}

}  // namespace backplot_check
