// A comparison with the G-code interpreter that cannot run must show in the
// test's result: skipped with the reason, or failed where it is required.
#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Interpreter.h"

namespace {

// Sets an environment variable for a scope (unset when value is null).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(Interpreter, AMissingInterpreterIsNeverAQuietPass) {
  const std::filesystem::path empty = std::filesystem::path(::testing::TempDir()) / "no-interpreter-here";
  std::filesystem::create_directories(empty);
  ScopedEnv path("PATH", empty.c_str());
  const struct {
    const char* required;
    testing::TestPartResult::Type said;
  } cases[] = {
      {nullptr, testing::TestPartResult::kSkip},
      {"0", testing::TestPartResult::kSkip},
      {"", testing::TestPartResult::kSkip},
      {"1", testing::TestPartResult::kNonFatalFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.required ? c.required : "(unset)");
    ScopedEnv required(interpreter::RequiredVariable, c.required);
    // Each helper a test may call first, as the tests call them.
    const std::function<void()> calls[] = {
        [] { EXPECT_TRUE(interpreter::Program().empty()); },
        [] {
          const interpreter::Result r = interpreter::Run({u"G00 X1 Z1", u"M30"}, {0, 0});
          EXPECT_FALSE(r.ok);
        },
        [] {
          interpreter::ExpectTheSameCut({u"G00 X1 Z1", u"M30"}, machining::Program(),
                                        machining::Stock(machining::Door(false), 0, 10, 5, 0.01), {0, 0}, false, 3e-4);
        },
    };
    for (const auto& call : calls) {
      testing::TestPartResultArray said;
      {
        testing::ScopedFakeTestPartResultReporter catcher(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &said);
        call();
      }
      ASSERT_GE(said.size(), 1);
      EXPECT_EQ(said.GetTestPartResult(0).type(), c.said);
      EXPECT_NE(std::string(said.GetTestPartResult(0).message()).find("rs274"), std::string::npos)
          << said.GetTestPartResult(0).message();
    }
  }
}

}  // namespace
