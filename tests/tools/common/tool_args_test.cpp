/*
 * Pins down how the tools read numbers from the command line. The seconds option falls back to the
 * caller's default when absent, and otherwise takes a value above 0 and up to 86400 or logs one
 * error. The plain number reader accepts a text only when all of it is one finite number.
 */
#include "tools/common/tool_args.hpp"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"

namespace tumblo::tools {
namespace {

TEST(ToolArgsSeconds, OnlyFiniteSecondsInRangeAreTaken) {
  // A huge value once turned into an undefined frame count: no frame was played.
  struct Case {
    const char* arg;  // nullptr: no --seconds
    // An empty value means the option is refused, which must also log exactly one error.
    std::optional<double> want;
  } cases[] = {
      {nullptr, 600.0},
      {"--seconds=2.5", 2.5},
      {"--seconds=86400", 86400.0},
      {"--seconds=1e1", 10.0},
      {"--seconds=1e9", std::nullopt},
      {"--seconds=86400.5", std::nullopt},
      {"--seconds=1e999", std::nullopt},
      {"--seconds=inf", std::nullopt},
      {"--seconds=nan", std::nullopt},
      {"--seconds=0", std::nullopt},
      {"--seconds=-3", std::nullopt},
      {"--seconds=", std::nullopt},
      {"--seconds=ten", std::nullopt},
      {"--seconds=5s", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg ? c.arg : "absent");
    // A fresh capture per case keeps one case's error out of the next case's count.
    engine::LogCapture log;
    const engine::Args args = c.arg ? engine::Args({c.arg}) : engine::Args();
    EXPECT_EQ(seconds_option(args, "sandbox", 600), c.want);
    if (c.want) {
      EXPECT_TRUE(log.errors().empty());
    } else {
      ASSERT_EQ(log.errors().size(), 1u);
      EXPECT_EQ(log.errors()[0], "sandbox: " + std::string(c.arg) +
                                     " is not a number of seconds above 0 and at most 86400");
    }
  }
}

TEST(ToolArgsNumber, WholeTextMustBeOneFiniteNumber) {
  EXPECT_EQ(finite_number("-0.25"), -0.25);
  EXPECT_EQ(finite_number("3"), 3.0);
  // Reading just a leading number would take "1 2" as 1 and "4,5" as 4. The text "1e400" is well
  // formed but too large for a double.
  for (const char* bad : {"", " ", "1 2", "0x", "infinity", "-inf", "NaN", "1e400", "4,5"})
    EXPECT_FALSE(finite_number(bad)) << bad;
}

}  // namespace
}  // namespace tumblo::tools
