// A benchmark, not a test: with KESTRANE_NC_BENCH set to a file, generates
// the two-tool listing of a long contour into it (the element count from
// KESTRANE_NC_BENCH_ELEMENTS, 10,000 by default; OCI step 0.02 mm), to time
// the generator from outside, against a G-code interpreter reading the same
// listing. Skipped without the variable.
#include <cstdlib>
#include <fstream>

#include "NCTestSupport.h"

using namespace nc_test;

namespace {

// A zigzag of quarter circles and slopes, 0.25 mm of Z per element.
oLCObject Zigzag(int elements) {
  oLCObject layer;
  const Extended d = 0.25L;
  for (int k = 0; k < elements; ++k) {
    const Extended z = k * d;
    if (k % 2 == 0)
      layer.push_back(Line(z, 10, z + d, 10 + d));
    else
      layer.push_back(Arc(z, 10 + d, z + d, 10, z, 10, d));
  }
  return layer;
}

const std::string kPost =
    "Number Y\nLetter N\nSequence_N 10 10\nDefOCI 0.02\nBeginVar\nEndZ>4.5\nEndX>4.5\nEndA>4.5\nFeed>2.3\nEnd\n"
    "BeginMacro\nStartCode\n%\nG18 G90 G95 G21\nM03 S800\nG00 X30 Z-1\nEnd\n"
    "BeginMacro\nEndCode\nG00 X30\nM30\n%\nEnd\n"
    "BeginMacro\nPair OCI RUN\n<OCI>\nG01 X<EndX>*<2> Z<EndZ> A<EndA>*<2> F<Feed>\nEnd\n";

Generated GenerateZigzag(int elements) {
  LoadPos(kPost);
  return Generate({Item(u"Pair OCI RUN", {{u"LayerX", 1, true}, {u"LayerA", 1, true}, {u"ToolDiferenc", 0.5},
                                          {u"Feed", 0.1}, {u"Speed", 800}})},
                  Layers(Zigzag(elements)));
}

TEST(NCBench, OciListingOfALongContour) {
  const char* file = std::getenv("KESTRANE_NC_BENCH");
  if (!file) GTEST_SKIP() << "a benchmark: set KESTRANE_NC_BENCH to the listing's file";
  const char* n = std::getenv("KESTRANE_NC_BENCH_ELEMENTS");
  const Generated g = GenerateZigzag(n ? std::atoi(n) : 10000);
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  std::ofstream(file) << Listing(g.Lines);
}

}  // namespace
