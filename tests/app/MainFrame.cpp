// The shared main window for test files that cannot include the main
// window's header (the 3-D scene headers clash with the ribbon's).
#include <gtest/gtest.h>

#include <filesystem>

#include "AppTestSupport.h"

namespace app_test {
TForm* ShownFrame() { return Frame(); }

namespace {
// Every run of this binary starts from the program's default settings and
// window placements: the settings file beside the binary would otherwise
// carry what an earlier run (or another test process) saved, and a test's
// windows would open where that one left them.
class FreshSettings : public ::testing::Environment {
public:
  void SetUp() override {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) std::filesystem::remove(self.parent_path() / "Kestrane.ini", ec);
  }
};
[[maybe_unused]] ::testing::Environment* const freshSettings =
    ::testing::AddGlobalTestEnvironment(new FreshSettings);
}  // namespace
}  // namespace app_test
