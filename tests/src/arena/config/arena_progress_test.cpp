/*
 * Exercises the progress record through real files in a separate folder per test: a main JSON file
 * with a .tmp and a .bak beside it. The cases rest on one save order: write .tmp, copy a good main
 * file to .bak, then rename .tmp over the main file. Loading takes the main file, then the backup,
 * then a fresh record. Results are read back from disk as well as from memory, and IoFaults makes
 * chosen steps fail. The last test takes the same path through the static ArenaData.
 */
#include "src/arena/config/arena_progress.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "src/arena/config/arena_config.hpp"
#include "tests/engine/io/sparse_file.hpp"

namespace tumblo::arena {
namespace {

using engine::IoFaults;
using engine::IoOp;
using engine::Json;

class ArenaProgressTest : public ::testing::Test {
 protected:
  // The folder is named after the running test and emptied first, since a file left by an earlier
  // run would be loaded as a record.
  void SetUp() override {
    dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/arena_progress/" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = dir + "/arena_progress_v1.json";
  }
  void put(const std::string& p, const std::string& text) { std::ofstream(p) << text; }
  // Answers null both for an unreadable file and for text that does not parse, so a comparison
  // with a number fails instead of throwing.
  Json read(const std::string& p) {
    auto t = engine::read_file(p);
    if (!t) return Json();
    return engine::parse_json(*t).value_or(Json());
  }
  std::string dir, path;
  engine::ScopedIoFaults faults;
};

// The match count tells the files apart: 7 means the main file was used, 4 the backup, 0 neither.
const std::string GOOD_4 =
    R"({"version":1,"matches":4,"wins":1,"podiums":2,"trophies":50,"best":{"block_panic":1}})";
const std::string GOOD_7 =
    R"({"version":1,"matches":7,"wins":2,"podiums":3,"trophies":80,"best":{"block_panic":1}})";

// Two of the rejected main files carry 9 matches, so accepting one would show. A wrong version or
// a best that is not an object rejects the whole file, not just that field.
TEST_F(ArenaProgressTest, LoadPicksMainThenBackupThenFresh) {
  struct Case {
    const char* what;
    const char* main;  // nullptr: no file
    const char* bak;
    int64_t matches;
    ProgressSource source;
  };
  const Case cases[] = {
      {"no files", nullptr, nullptr, 0, ProgressSource::Fresh},
      {"good main", GOOD_7.c_str(), GOOD_4.c_str(), 7, ProgressSource::Main},
      {"broken main, good bak", "{\"version\":1,", GOOD_4.c_str(), 4, ProgressSource::Backup},
      {"other version", R"({"version":2,"matches":9,"best":{}})", GOOD_4.c_str(), 4,
       ProgressSource::Backup},
      {"best not an object", R"({"version":1,"matches":9,"best":[]})", nullptr, 0,
       ProgressSource::Fresh},
      {"not an object", "[1]", "null", 0, ProgressSource::Fresh},
  };
  for (const auto& k : cases) {
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".bak");
    if (k.main) put(path, k.main);
    if (k.bak) put(path + ".bak", k.bak);
    ArenaProgressFile f(path);
    EXPECT_EQ(f.load().counter("matches"), k.matches) << k.what;
    EXPECT_EQ(f.source(), k.source) << k.what;
  }
}

// A win adds one to matches, wins and podiums; fourth place adds to matches alone. The best place
// is the lowest number, so 1 survives the later 4.
TEST_F(ArenaProgressTest, PlaceOneThenFourOnANewFile) {
  ArenaProgressFile f(path);
  ASSERT_TRUE(f.save_result("magma_madness", 1, 30));
  Json j = read(path);
  EXPECT_EQ(j, Json::parse(R"({"version":1,"matches":1,"wins":1,"podiums":1,"trophies":30,
                               "best":{"magma_madness":1}})"));
  EXPECT_FALSE(std::filesystem::exists(path + ".bak"));  // nothing to back up the first time
  ASSERT_TRUE(f.save_result("magma_madness", 4, 0));
  j = read(path);
  EXPECT_EQ(j["matches"], 2);
  EXPECT_EQ(j["wins"], 1);
  EXPECT_EQ(j["podiums"], 1);
  EXPECT_EQ(j["trophies"], 30);
  EXPECT_EQ(j["best"]["magma_madness"], 1);
  EXPECT_EQ(read(path + ".bak")["matches"], 1);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_EQ(f.progress().counter("matches"), 2);
}

// A counter of the wrong kind counts as 0 and is then added to, so matches goes from "many" to 1.
// The theme key is written back unchanged. Place 3 is a podium but no win, so wins stays 2.
TEST_F(ArenaProgressTest, UnknownKeysStayAndWrongKindsCountAsAbsent) {
  put(path, R"({"version":1,"matches":"many","wins":2,"podiums":true,"trophies":null,
               "best":{"block_panic":"first","pirate_panic":2},"theme":{"x":[1,2]}})");
  ArenaProgressFile f(path);
  ASSERT_TRUE(f.save_result("block_panic", 3, 12));
  const Json j = read(path);
  EXPECT_EQ(j["matches"], 1);
  EXPECT_EQ(j["wins"], 2);
  EXPECT_EQ(j["podiums"], 1);
  EXPECT_EQ(j["trophies"], 12);
  EXPECT_EQ(j["best"]["block_panic"], 3);
  EXPECT_EQ(j["best"]["pirate_panic"], 2);
  EXPECT_EQ(j["theme"], Json::parse(R"({"x":[1,2]})"));
}

// A failed write or rename must leave the main file and the record in memory as they were, with no
// .tmp behind. A failed backup copy does not stop the save: the answer is true and matches becomes
// 8.
TEST_F(ArenaProgressTest, FailedStepsChangeNeitherFileNorRecord) {
  struct Case {
    const char* what;
    IoOp op;
    bool answer;
    int64_t main_matches;  // after the save
    bool tmp_left;
  };
  const Case cases[] = {
      {"short write of .tmp", IoOp::Write, false, 7, false},
      {"failed rename", IoOp::Rename, false, 7, false},
      {"failed copy to .bak", IoOp::Copy, true, 8, false},
  };
  for (const auto& k : cases) {
    std::filesystem::remove(path + ".bak");
    put(path, GOOD_7);
    ArenaProgressFile f(path);
    f.load();
    IoFaults::clear();
    // Armed after load(), so the fault meets a step of the save.
    IoFaults::fail_next(k.op);
    EXPECT_EQ(f.save_result("block_panic", 2, 20), k.answer) << k.what;
    EXPECT_EQ(read(path)["matches"], k.main_matches) << k.what;
    EXPECT_EQ(std::filesystem::exists(path + ".tmp"), k.tmp_left) << k.what;
    EXPECT_EQ(f.progress().counter("matches"), k.answer ? 8 : 7) << k.what;
    ArenaProgressFile again(path);
    EXPECT_EQ(again.load().counter("matches"), k.main_matches) << k.what;
  }
}

// The folder at .tmp holds an entry, so a plain remove() cannot clear it away either. The save
// answers false, and neither file nor memory counts the match.
TEST_F(ArenaProgressTest, UnopenableTmpAnswersFalse) {
  put(path, GOOD_7);
  std::filesystem::create_directories(path + ".tmp/x");  // a folder cannot be written as a file
  ArenaProgressFile f(path);
  EXPECT_FALSE(f.save_result("block_panic", 1, 30));
  EXPECT_EQ(read(path)["matches"], 7);
  EXPECT_EQ(f.progress().counter("matches"), 7);
}

TEST_F(ArenaProgressTest, RecordFromBackupKeepsTheBackup) {
  put(path, "{broken");
  put(path + ".bak", GOOD_4);
  ArenaProgressFile f(path);
  EXPECT_EQ(f.load().counter("matches"), 4);
  // The rename fails: the only good record must still be in ".bak".
  IoFaults::fail_next(IoOp::Rename);
  // Had the broken main file been copied to .bak before the rename, GOOD_4 would be lost here.
  EXPECT_FALSE(f.save_result("block_panic", 5, 0));
  EXPECT_EQ(read(path + ".bak")["matches"], 4);
  EXPECT_EQ(ArenaProgressFile(path).load().counter("matches"), 4);
  // A good save writes the main file from the backup record and leaves ".bak" as it was.
  ASSERT_TRUE(f.save_result("block_panic", 5, 0));
  // 4 + 1: the failed attempt before it was not counted.
  EXPECT_EQ(read(path)["matches"], 5);
  EXPECT_EQ(read(path + ".bak")["matches"], 4);
  // From now on the main file is good again and is backed up as usual.
  ASSERT_TRUE(f.save_result("block_panic", 5, 0));
  // The main file held 5 before this save, so the backup gets 5 while the main file moves on to 6.
  EXPECT_EQ(read(path + ".bak")["matches"], 5);
}

// The rename is the step that makes a save count. Until then load() answers 7, even beside a
// complete .tmp that holds 8, because .tmp is not taken as a record. A half-written .bak does no
// harm while the main file is good.
TEST_F(ArenaProgressTest, AStopAfterEachStepLeavesAValidRecord) {
  // The disk as a crash leaves it after each step of a save of GOOD_7 + 1.
  const std::string next =
      R"({"version":1,"matches":8,"wins":2,"podiums":4,"trophies":100,"best":{"block_panic":1}})";
  struct Case {
    const char* what;
    const char* main;
    const char* tmp;
    const char* bak;
    int64_t matches;
  };
  const Case cases[] = {
      {"during the .tmp write", GOOD_7.c_str(), "{\"version\":1,\"mat", nullptr, 7},
      {"after the .tmp write", GOOD_7.c_str(), next.c_str(), nullptr, 7},
      {"during the copy", GOOD_7.c_str(), next.c_str(), "{\"vers", 7},
      {"after the copy", GOOD_7.c_str(), next.c_str(), GOOD_7.c_str(), 7},
      {"after the rename", next.c_str(), nullptr, GOOD_7.c_str(), 8},
  };
  for (const auto& k : cases) {
    for (const char* ext : {"", ".tmp", ".bak"}) std::filesystem::remove(path + ext);
    put(path, k.main);
    if (k.tmp) put(path + ".tmp", k.tmp);
    if (k.bak) put(path + ".bak", k.bak);
    EXPECT_EQ(ArenaProgressFile(path).load().counter("matches"), k.matches) << k.what;
  }
}

// A main file that cannot be read is not copied over the backup, whatever the backup holds. A good
// main file does replace an oversized backup, as the last row shows.
TEST_F(ArenaProgressTest, OversizedFilesAreUnreadableAndNeverBackedUp) {
  // Sparse 40 GB files: read whole, each would exhaust memory, and a broken main file copied to
  // ".bak" would leave no good copy.
  enum class File { None, Good4, Good7, Huge };
  struct Case {
    const char* what;
    File main, bak;
    int64_t matches;
    ProgressSource source;
    File bak_after;  // ".bak" after one save
  };
  const Case cases[] = {
      {"oversized main, good bak", File::Huge, File::Good4, 4, ProgressSource::Backup, File::Good4},
      {"oversized main alone", File::Huge, File::None, 0, ProgressSource::Fresh, File::None},
      {"oversized main and bak", File::Huge, File::Huge, 0, ProgressSource::Fresh, File::Huge},
      {"good main, oversized bak", File::Good7, File::Huge, 7, ProgressSource::Main, File::Good7},
  };
  auto make = [this](const std::string& p, File f) {
    if (f == File::Huge) return engine::testing::make_sparse_file(p);
    if (f != File::None) put(p, f == File::Good4 ? GOOD_4 : GOOD_7);
    return true;
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (const char* ext : {"", ".tmp", ".bak"}) std::filesystem::remove(path + ext);
    ASSERT_TRUE(make(path, k.main));
    ASSERT_TRUE(make(path + ".bak", k.bak));
    ArenaProgressFile f(path);
    EXPECT_EQ(f.load().counter("matches"), k.matches);
    EXPECT_EQ(f.source(), k.source);
    ASSERT_TRUE(f.save_result("block_panic", 4, 0));
    // The save replaces an oversized main file; with no readable record it starts from 0, so
    // matches becomes 1.
    EXPECT_EQ(read(path)["matches"], k.matches + 1);
    const std::string bak = path + ".bak";
    switch (k.bak_after) {
      case File::None:
        EXPECT_FALSE(std::filesystem::exists(bak));
        break;
      case File::Huge:
        // Compared by size, since a file this large is not to be read whole.
        EXPECT_EQ(std::filesystem::file_size(bak), uint64_t(engine::testing::HUGE_FILE_BYTES));
        break;
      case File::Good4:
        EXPECT_EQ(read(bak)["matches"], 4);
        break;
      case File::Good7:
        EXPECT_EQ(read(bak)["matches"], 7);
        break;
    }
  }
}

// Counters are held between 0 and MAX_COUNT when read and when added to, while a best place is
// held to INT64_MAX. The trophies value is 7 below INT64_MAX and still reads as MAX_COUNT, so that
// limit lies lower than INT64_MAX.
TEST_F(ArenaProgressTest, CountersAtTheTopStayThere) {
  // Beyond the signed range a counter read back negative; a plain addition overflowed.
  put(path,
      R"({"version":1,"matches":9223372036854775807,"wins":18446744073709551615,)"
      R"("podiums":-4,"trophies":9223372036854775800,"best":{"block_panic":18446744073709551615}})");
  ArenaProgressFile f(path);
  const ArenaProgress& loaded = f.load();
  EXPECT_EQ(loaded.counter("matches"), ArenaProgress::MAX_COUNT);
  EXPECT_EQ(loaded.counter("wins"), ArenaProgress::MAX_COUNT);
  EXPECT_EQ(loaded.counter("podiums"), 0);
  EXPECT_EQ(loaded.counter("trophies"), ArenaProgress::MAX_COUNT);
  EXPECT_EQ(loaded.best("block_panic"), INT64_MAX);
  ASSERT_TRUE(f.save_result("block_panic", 1, INT64_MAX));
  const Json j = read(path);
  EXPECT_EQ(j["matches"], ArenaProgress::MAX_COUNT);
  EXPECT_EQ(j["wins"], ArenaProgress::MAX_COUNT);
  EXPECT_EQ(j["podiums"], 1);
  EXPECT_EQ(j["trophies"], ArenaProgress::MAX_COUNT);
  EXPECT_EQ(j["best"]["block_panic"], 1);
  // A record set in memory (not loaded) is held by counter() and the additions alike.
  ArenaProgress p;
  p.record["matches"] = Json(UINT64_MAX);
  EXPECT_EQ(p.counter("matches"), ArenaProgress::MAX_COUNT);
  // The count is limited before the addition: -3 + 2 becomes 0 + 2 = 2. The sum is limited as
  // well: 5 - 9 is -4 and gives 0.
  struct Case {
    int64_t count, add, sum;
  } cases[] = {
      {0, 1, 1},
      {ArenaProgress::MAX_COUNT, 1, ArenaProgress::MAX_COUNT},
      {ArenaProgress::MAX_COUNT, INT64_MAX, ArenaProgress::MAX_COUNT},
      {INT64_MAX, 1, ArenaProgress::MAX_COUNT},
      {5, -9, 0},
      {0, INT64_MIN, 0},
      {-3, 2, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArenaProgress::add_count(c.count, c.add), c.sum) << c.count << " + " << c.add;
}

// Of two --arena-save arguments the last names the file, and the first file is not created. Place
// 2 takes the second entry of trophies, 20.
TEST_F(ArenaProgressTest, DataServiceTakesTheLastSaveArgument) {
  ArenaConfig c;
  c.loaded = true;
  c.trophies = {30, 20, 12};
  ArenaData::set_config(c);
  const std::string first = dir + "/first.json", last = dir + "/last.json";
  ArenaData::set_user_args(engine::Args({"--arena-save=" + first, "--arena-save=" + last}));
  ArenaData::load_progress();
  EXPECT_EQ(ArenaData::progress_file().path(), last);
  ASSERT_TRUE(ArenaData::save_result("pirate_panic", 2));
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(read(last)["trophies"], 20);
  EXPECT_EQ(ArenaData::progress().best("pirate_panic"), 2);
  EXPECT_FALSE(ArenaData::autopilot());
  ArenaData::set_user_args(engine::Args({"--arena-autopilot"}));
  EXPECT_TRUE(ArenaData::autopilot());
  // The path stays set once an argument named it.
  ArenaData::load_progress();
  EXPECT_EQ(ArenaData::progress_file().path(), last);
  // ArenaData is static and outlives the test, so the autopilot argument would otherwise reach
  // later tests in the same process.
  ArenaData::set_user_args({});
}

}  // namespace
}  // namespace tumblo::arena
