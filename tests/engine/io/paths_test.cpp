/*
 * Checks how the user, data and asset folders are chosen from environment variables and how paths
 * are joined. ScopedEnv sets or unsets the variables and puts the old values back at scope end, so
 * cases do not affect one another.
 */
#include "engine/io/paths.hpp"

#include <gtest/gtest.h>

#include "tests/engine/io/temp_dir.hpp"

using engine::testing::ScopedEnv;

TEST(PathsUserDir, OverrideThenXdgThenHome) {
  // An empty variable counts as unset. Only the first one is used as it stands; the others get a
  // suffix, and the slash ending "/h/" is not doubled.
  struct Case {
    std::optional<std::string> user, xdg, home;
    std::string want;
  } cases[] = {
      {"/tmp/u", "/x", "/h", "/tmp/u"},
      {std::nullopt, "/x", "/h", "/x/tumblo"},
      {"", "/x", "/h", "/x/tumblo"},
      {std::nullopt, std::nullopt, "/h", "/h/.local/share/tumblo"},
      {std::nullopt, "", "/h/", "/h/.local/share/tumblo"},
  };
  for (const auto& c : cases) {
    // All three are set or cleared each round, so the machine's own values cannot decide a case.
    ScopedEnv u("TUMBLO_USER_DIR", c.user), x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(engine::user_dir(), c.want);
  }
  ScopedEnv u("TUMBLO_USER_DIR", "/tmp/u");
  EXPECT_EQ(engine::user_path("progress.json"), "/tmp/u/progress.json");
}

TEST(PathsPackaged, EnvironmentOverridesTheBuildTrees) {
  {
    ScopedEnv d("TUMBLO_DATA_DIR", "/pkg"), a("TUMBLO_ASSET_DIR", "/gen");
    EXPECT_EQ(engine::data_path("data/skins.json"), "/pkg/data/skins.json");
    EXPECT_EQ(engine::asset_path("assets/x.png"), "/gen/assets/x.png");
  }
  ScopedEnv d("TUMBLO_DATA_DIR", std::nullopt), a("TUMBLO_ASSET_DIR", std::nullopt);
  // The fallback depends on the build, so only its presence is checked.
  EXPECT_FALSE(engine::data_dir().empty());
  EXPECT_FALSE(engine::asset_dir().empty());
}

TEST(PathsJoin, OneSeparator) {
  EXPECT_EQ(engine::join_path("a", "b"), "a/b");
  EXPECT_EQ(engine::join_path("a/", "/b"), "a/b");
  EXPECT_EQ(engine::join_path("", "b"), "b");
  EXPECT_EQ(engine::join_path("a", ""), "a");
}
