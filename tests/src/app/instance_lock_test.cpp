#include "src/app/instance_lock.hpp"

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
  EXPECT_EQ(lock.unavailable(), std::vector<std::string>{dir.file("plain/user/tumblo.lock")});
}

}  // namespace
}  // namespace tumblo
