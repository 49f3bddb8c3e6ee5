// The kept fuzz findings: every file of tests/fixtures/fuzz/<target>/ is read
// through the check the fuzz binary of that target runs, so a reader fault
// the fuzzer once found stays mended without a fuzzing build (and the
// sanitize preset sees the same inputs with its checks on).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFindings = fs::path(KESTRANE_FIXTURES) / "fuzz";

std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  if (fs::is_directory(folder))
    for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

namespace fuzz {
// Test names and failure lines show a target by its name.
void PrintTo(const TTarget& target, std::ostream* out) { *out << target.name; }
}  // namespace fuzz

// A folder or a check file that names no target would be skipped silently:
// its inputs never replayed, its fuzz binary stopping at the first input.
TEST(FuzzReplay, EveryFindingsFolderAndEveryCheckNamesATarget) {
  ASSERT_TRUE(fs::is_directory(kFindings)) << kFindings;
  for (const fs::path& p : SortedEntries(kFindings)) {
    EXPECT_TRUE(fs::is_directory(p)) << p << " lies outside a target's folder";
    EXPECT_NE(fuzz::FindTarget(p.filename().string()), nullptr) << p << " names no fuzz target";
  }
  const fs::path checks = fs::path(KESTRANE_SOURCE_DIR) / "tests/fuzz/targets";
  std::vector<fs::path> files = SortedEntries(checks);
  EXPECT_EQ(files.size(), fuzz::Targets().size()) << "a check without its entry in the table, or the reverse";
  for (const fs::path& p : files)
    EXPECT_NE(fuzz::FindTarget(p.stem().string()), nullptr) << p << " is missing from the table of targets";
}

class FuzzReplay : public ::testing::TestWithParam<fuzz::TTarget> {};

TEST_P(FuzzReplay, KeptInputsKeepTheReadersPromises) {
  const fuzz::TTarget& target = GetParam();
  for (const fs::path& file : SortedEntries(kFindings / target.name)) {
    const std::string input = Bytes(file);
    try {
      target.check(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    } catch (const fuzz::BrokenPromise& e) {
      ADD_FAILURE() << file << ": broken promise: " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << file << ": an exception escaped the reader: " << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzz::Targets()),
                         [](const ::testing::TestParamInfo<fuzz::TTarget>& info) {
                           return std::string(info.param.name);
                         });
