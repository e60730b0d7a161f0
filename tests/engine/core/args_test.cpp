/*
 * Pins down how command-line arguments are read: what counts as a switch, what carries a value,
 * and what repeated names return. A table runs through the lookups first; the second test covers
 * the step from main()'s array to the stored list, then defaults and repeated values.
 */
#include "engine/core/args.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Args, ReadsSwitchesAndValuesTable) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
    // True for either form of the argument, while has_switch needs the bare form without "=". A
    // missing value is nullopt, which differs from the empty string that "--save-path=" gives.
    bool has;
    bool has_switch;
    std::optional<std::string> first;
    std::optional<std::string> last;
  };
  // Values split at the first "=", so "--save-path=a=b" yields "a=b". A name must match in full,
  // and a single dash or none is not recognised. In "--demo=1 --demo" the bare form adds a switch
  // but does not replace the value "1".
  const Case cases[] = {
      {{"--headless"}, "headless", true, true, std::nullopt, std::nullopt},
      {{"--headless"}, "--headless", true, true, std::nullopt, std::nullopt},
      {{"--save-path=/tmp/p.json"}, "save-path", true, false, "/tmp/p.json", "/tmp/p.json"},
      {{"--save-path="}, "save-path", true, false, "", ""},
      {{"--save-path=a", "--save-path=b"}, "save-path", true, false, "a", "b"},
      {{"--save-path=a=b"}, "save-path", true, false, "a=b", "a=b"},
      {{"--save-pathx=a"}, "save-path", false, false, std::nullopt, std::nullopt},
      {{"save-path=a"}, "save-path", false, false, std::nullopt, std::nullopt},
      {{"-x"}, "x", false, false, std::nullopt, std::nullopt},
      {{"--fake-notch=12.5", "--smoke"}, "smoke", true, true, std::nullopt, std::nullopt},
      {{"--demo=1", "--demo"}, "demo", true, true, "1", "1"},
      {{}, "headless", false, false, std::nullopt, std::nullopt},
      {{"--"}, "", false, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    Args a(c.args);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(a.has(c.name), c.has);
    EXPECT_EQ(a.has_switch(c.name), c.has_switch);
    EXPECT_EQ(a.value(c.name), c.first);
    EXPECT_EQ(a.last_value(c.name), c.last);
    // The raw list is kept unchanged, including entries that no lookup recognises.
    EXPECT_EQ(a.all(), c.args);
  }
}

TEST(Args, FromMainSkipsProgramAndHonoursSeparator) {
  const char* plain[] = {"tumblo", "--headless", "--save-path=x"};
  Args a = Args::from_main(3, plain);
  EXPECT_EQ(a.all(), (std::vector<std::string>{"--headless", "--save-path=x"}));
  const char* sep[] = {"tumblo", "--verbose", "--", "--save-path=y"};
  Args b = Args::from_main(4, sep);
  // Once a "--" is present, what stands before it is dropped, here "--verbose". Without one,
  // everything after the program name is kept.
  EXPECT_EQ(b.all(), (std::vector<std::string>{"--save-path=y"}));
  EXPECT_EQ(b.value_or("save-path", "d"), "y");
  EXPECT_EQ(b.value_or("missing", "d"), "d");
  Args c(std::vector<std::string>{"--arena-save=a", "--x", "--arena-save=b"});
  EXPECT_EQ(c.values("arena-save"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace engine
