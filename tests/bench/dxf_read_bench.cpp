// The DXF reader as a whole process, for timing from outside:
//   dxf_read_bench make FILE N   writes a DXF file of N entities (lines and
//                                arcs in turn, the numbers a CAD program writes)
//   dxf_read_bench read FILE     reads it and prints the entity count
#include <cstdio>
#include <cstdlib>
#include <string>

#include "classlib/TextFiles.h"
#include "drawing/DXF.h"

namespace {

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

std::string Make(long n) {
  std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1014\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  unsigned seed = 22;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 2000000) / 997.0 - 1000.0;
  };
  for (long i = 0; i < n; ++i) {
    const std::string layer = std::to_string(i % 10 + 1);
    if (i % 2 == 0) {
      s += "  0\nLINE\n  5\n" + std::to_string(100 + i) + "\n100\nAcDbEntity\n  8\n" + layer + "\n100\nAcDbLine\n";
      s += " 10\n" + Number(next()) + "\n 20\n" + Number(next()) + "\n 30\n0.0\n";
      s += " 11\n" + Number(next()) + "\n 21\n" + Number(next()) + "\n 31\n0.0\n";
    } else {
      s += "  0\nARC\n  5\n" + std::to_string(100 + i) + "\n100\nAcDbEntity\n  8\n" + layer + "\n100\nAcDbCircle\n";
      s += " 10\n" + Number(next()) + "\n 20\n" + Number(next()) + "\n 30\n0.0\n 40\n" + Number(std::abs(next()) + 1) + "\n";
      s += "100\nAcDbArc\n 50\n" + Number(std::abs(next()) / 3) + "\n 51\n" + Number(std::abs(next()) / 3) + "\n";
    }
  }
  s += "  0\nENDSEC\n  0\nEOF\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "make") {
    SaveFileAtomically(FromUtf8(argv[2]), Make(std::atol(argv[3])));
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "read") {
    oDXFFile dxf;
    ReadDxfFile(dxf, FromUtf8(argv[2]));
    std::printf("%zu\n", dxf.Objects.size());
    return 0;
  }
  std::fprintf(stderr, "usage: dxf_read_bench make FILE N | read FILE\n");
  return 2;
}
