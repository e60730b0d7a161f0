#include "src/app/instance_lock.hpp"

#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo {
namespace {

using engine::testing::ScopedEnv;
using engine::testing::TempDir;

TEST(InstanceLock, OneGamePerProgressFileAndPerUserFolder) {
  TempDir dir;
  const std::string user_a = dir.file("user_a"), user_b = dir.file("user_b");
  std::optional<InstanceLock> first;
  {
    ScopedEnv env("TUMBLO_USER_DIR", user_a);
    first.emplace(InstanceLock::acquire(engine::Args({"--save-path=" + dir.file("a.json")})));
    ASSERT_FALSE(first->busy());
    EXPECT_TRUE(first->unavailable().empty());
    EXPECT_TRUE(engine::is_file(user_a + "/tumblo.lock"));
    EXPECT_TRUE(engine::is_file(dir.file("a.json.lock")));
  }
  struct Case {
    const char* what;
    std::string user, save;
    bool busy;
  } cases[] = {
      {"same file, same folder", user_a, dir.file("a.json"), true},
      {"own file, same folder", user_a, dir.file("b.json"), true},
      {"same file, own folder", user_b, dir.file("a.json"), true},
      {"own file, own folder", user_b, dir.file("b.json"), false},
      {"the default file of the same folder", user_a, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv env("TUMBLO_USER_DIR", c.user);
    std::vector<std::string> args;
    if (!c.save.empty()) args.push_back("--save-path=" + c.save);
    const InstanceLock second = InstanceLock::acquire(engine::Args(args));
    EXPECT_EQ(second.busy(), c.busy);
  }
  // Records named into the first game's folder meet the locks it holds beside its own records.
  for (const std::string& arg : {"--campaign-save=" + user_a + "/campaign_horizons_v1.json",
                                 "--arena-save=" + user_a + "/arena_progress_v1.json"}) {
    SCOPED_TRACE(arg);
    ScopedEnv env("TUMBLO_USER_DIR", user_b);
    EXPECT_TRUE(
        InstanceLock::acquire(engine::Args({"--save-path=" + dir.file("b.json"), arg})).busy());
  }
  // A refused game let go of the lock it had taken: the file stays free for its own game.
  {
    ScopedEnv env("TUMBLO_USER_DIR", user_b);
    const InstanceLock again =
        InstanceLock::acquire(engine::Args({"--save-path=" + dir.file("b.json")}));
    EXPECT_FALSE(again.busy());
  }
  // Once the first game ends, its folder is free.
  first.reset();
  ScopedEnv env("TUMBLO_USER_DIR", user_a);
  EXPECT_FALSE(InstanceLock::acquire(engine::Args({"--save-path=" + dir.file("c.json")})).busy());
}

TEST(InstanceLock, ASavePathNamingTheFolderLockTakesItOnce) {
  TempDir dir;
  ScopedEnv env("TUMBLO_USER_DIR", dir.file("user"));
  // Its lock beside the progress file is the user folder's lock file itself.
  const InstanceLock lock =
      InstanceLock::acquire(engine::Args({"--save-path=" + dir.file("user/tumblo")}));
  EXPECT_FALSE(lock.busy());
  EXPECT_TRUE(lock.unavailable().empty());
}

TEST(InstanceLock, FoldersWithoutLockFilesAreReportedNotRefused) {
  TempDir dir;
  ASSERT_TRUE(engine::write_file(dir.file("plain"), "x"));
  // Below a plain file no folder and no lock file can be made.
  ScopedEnv env("TUMBLO_USER_DIR", dir.file("plain/user"));
  const InstanceLock lock =
      InstanceLock::acquire(engine::Args({"--save-path=" + dir.file("a.json")}));
  EXPECT_FALSE(lock.busy());
  // Nor can the locks beside the records the game keeps there.
  EXPECT_EQ(lock.unavailable(),
            (std::vector<std::string>{dir.file("plain/user/tumblo.lock"),
                                      dir.file("plain/user/campaign_horizons_v1.json.lock"),
                                      dir.file("plain/user/arena_progress_v1.json.lock")}));
}

// Campaign records and arena progress named outside the user folder are locked too, each by its
// real path: a link to the file, a linked folder or the other game's default file all meet it.
TEST(InstanceLock, EveryWrittenFileByItsRealPath) {
  TempDir dir;
  ASSERT_TRUE(engine::make_dirs(dir.file("saves")));
  ASSERT_EQ(::symlink(dir.file("saves").c_str(), dir.file("linked").c_str()), 0);
  ASSERT_TRUE(engine::write_file(dir.file("saves/campaign.json"), "{}"));
  ASSERT_EQ(
      ::symlink(dir.file("saves/campaign.json").c_str(), dir.file("campaign_link.json").c_str()),
      0);
  const std::string user_a = dir.file("user_a"), user_b = dir.file("user_b");
  std::optional<InstanceLock> first;
  {
    ScopedEnv env("TUMBLO_USER_DIR", user_a);
    first.emplace(InstanceLock::acquire(engine::Args(
        {"--save-path=" + dir.file("a.json"), "--campaign-save=" + dir.file("saves/campaign.json"),
         "--arena-save=" + dir.file("saves/arena.json")})));
    ASSERT_FALSE(first->busy());
    EXPECT_TRUE(first->unavailable().empty());
    EXPECT_TRUE(engine::is_file(dir.file("saves/campaign.json.lock")));
    EXPECT_TRUE(engine::is_file(dir.file("saves/arena.json.lock")));
  }
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool busy;
  } cases[] = {
      {"the same campaign file", {"--campaign-save=" + dir.file("saves/campaign.json")}, true},
      {"a link to the campaign file", {"--campaign-save=" + dir.file("campaign_link.json")}, true},
      {"the campaign file through a linked folder",
       {"--campaign-save=" + dir.file("linked/campaign.json")},
       true},
      {"the campaign file by a winding name",
       {"--campaign-save=" + dir.file("saves/../saves/./campaign.json")},
       true},
      {"the same arena file", {"--arena-save=" + dir.file("linked/arena.json")}, true},
      {"the last of two names wins",
       {"--arena-save=" + dir.file("saves/arena.json"),
        "--arena-save=" + dir.file("own_arena.json")},
       false},
      {"the first game's own progress file as campaign records",
       {"--campaign-save=" + dir.file("a.json")},
       true},
      {"the first game's progress file as arena progress",
       {"--arena-save=" + dir.file("a.json")},
       true},
      {"files of its own", {"--campaign-save=" + dir.file("own_campaign.json")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv env("TUMBLO_USER_DIR", user_b);
    std::vector<std::string> args = c.args;
    args.push_back("--save-path=" + dir.file("b.json"));
    const InstanceLock second = InstanceLock::acquire(engine::Args(args));
    EXPECT_EQ(second.busy(), c.busy);
  }
  // A game naming one file for all of its records takes its lock once.
  first.reset();
  ScopedEnv env("TUMBLO_USER_DIR", user_a);
  const std::string all = dir.file("all.json");
  const InstanceLock one = InstanceLock::acquire(
      engine::Args({"--save-path=" + all, "--campaign-save=" + all, "--arena-save=" + all}));
  EXPECT_FALSE(one.busy());
  EXPECT_TRUE(one.unavailable().empty());
}

}  // namespace
}  // namespace tumblo
