/*
 * Exercises how Campaign loads, saves, merges and unlocks, using real files in a temporary folder.
 * Building a Campaign reads the records file or its backup, finish and merge_cloud_records change
 * the records and save them, and the tests then compare memory with the text on disk. Building a
 * second Campaign on the same path stands for a restart and shows what was really saved. Write
 * failures are injected through the static IoFaults calls, which have to be armed after the setup
 * saves and cleared before the retry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "src/campaign/campaign.hpp"
#include "tests/engine/io/sparse_file.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo {
namespace {

using engine::IoFaults;
using engine::IoOp;
using engine::Json;

// A campaign whose records file lives in a fresh folder and whose catalogue folder is empty.
struct Rig {
  // Members are destroyed in reverse order, so the fault scope ends before the folder object does.
  engine::testing::TempDir dir;
  engine::ScopedIoFaults faults;
  std::string path() const { return dir.file("records.json"); }
  // Loads whatever is on disk at the moment of the call, so files must be put in place first. A
  // later call on the same rig acts as a restart.
  std::unique_ptr<Campaign> make() const {
    return std::make_unique<Campaign>(engine::Args({"--campaign-save=" + path()}), dir.path());
  }
  // ASSERT_TRUE needs a function returning void. A failure leaves put alone, and the calling test
  // carries on.
  void put(const std::string& file, const std::string& text) const {
    ASSERT_TRUE(engine::write_file(file, text));
  }
  // A valid records text of the first `n` levels, each with `stars` stars.
  static std::string records_of(int n, int stars = 2) {
    // Best time and coins differ per level, so swapped entries would show: n = 2 gives level 1 {2,
    // 11.0, 1} and level 2 {2, 12.0, 2}. The text comes from Campaign's own writer, which lets
    // tests compare files byte for byte.
    std::map<std::string, CampaignRecord> r;
    for (int i = 1; i <= n; ++i) r[Campaign::key(i)] = {stars, 10.0 + i, i};
    return Campaign::records_text(r);
  }
};

// A world has ten levels, and both parts count from 1 with two digits. For 155, (155 - 1) / 10 =
// 15 gives W16 and 154 % 10 = 4 gives L05. Levels 10 and 11 sit on either side of a world border.
TEST(CampaignKey, FormatsWorldAndLevel) {
  struct Case {
    int n;
    const char* key;
  } cases[] = {
      {1, "W01-L01"}, {10, "W01-L10"}, {11, "W02-L01"}, {155, "W16-L05"}, {300, "W30-L10"}};
  for (const Case& c : cases) EXPECT_EQ(Campaign::key(c.n), c.key) << c.n;
}

// With no records the next open level is 1, and the missing catalogue leaves the world list empty
// instead of failing.
TEST(CampaignRecords, NewPlayerStartsAtLevelOne) {
  Rig rig;
  auto c = rig.make();
  EXPECT_TRUE(c->records().empty());
  EXPECT_EQ(c->unlocked(), 1);
  EXPECT_EQ(c->active_world(), 1);
  EXPECT_FALSE(c->recovered());
  EXPECT_TRUE(c->worlds().empty());
  EXPECT_FALSE(engine::exists(rig.path())) << "loading never writes";
}

// Neither path needs to exist, because the test reads back the chosen path and saves nothing.
TEST(CampaignRecords, LastSaveArgumentWins) {
  Campaign c(engine::Args({"--campaign-save=/nowhere/a.json", "--campaign-save=/nowhere/b.json"}));
  EXPECT_EQ(c.save_path(), "/nowhere/b.json");
}

// The order of the rows matters, since each builds on the record left by the one before. Stars,
// time and coins improve independently: a slower run can still raise the coins. Coins earned are
// the whole amount plus 20 on a first clear, and after that just the gain over the stored amount,
// so 15 after 12 earns 3 and 10 after 15 earns 0.
TEST(CampaignRecords, FinishTable) {
  // Each step is applied to the same campaign in order.
  struct Step {
    // In refused rows the columns between accepted and unlocked are not compared.
    int number, stars;
    double seconds;
    int coins;
    bool accepted;
    int earned;
    double best_time;
    int rec_stars, rec_coins, unlocked;
  } steps[] = {
      {2, 3, 30, 5, false, 0, 0, 0, 0, 1},         // above unlocked
      {1, 2, 0, 5, false, 0, 0, 0, 0, 1},          // zero seconds
      {1, 2, -1, 5, false, 0, 0, 0, 0, 1},         // negative seconds
      {0, 2, 10, 5, false, 0, 0, 0, 0, 1},         // below 1
      {1, 2, 40.5, 12, true, 32, 40.5, 2, 12, 2},  // first clear: 12 + 20
      {1, 1, 50, 15, true, 3, 40.5, 2, 15, 2},     // slower, fewer stars, more coins
      {1, 3, 30, 10, true, 0, 30, 3, 15, 2},       // faster, more stars, fewer coins
      {2, 1, 20, 0, true, 20, 20, 1, 0, 3},
  };
  Rig rig;
  auto c = rig.make();
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "level " << s.number << " in " << s.seconds);
    Json r = c->finish(s.number, s.stars, s.seconds, s.coins);
    EXPECT_EQ(c->unlocked(), s.unlocked);
    // A refusal is an empty reply. The unlocked level was compared above, so refused rows also
    // prove that no progress leaked through.
    if (!s.accepted) {
      EXPECT_TRUE(r.empty());
      continue;
    }
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r["coins"], s.earned);
    EXPECT_DOUBLE_EQ(r["best_time"].get<double>(), s.best_time);
    const CampaignRecord& rec = c->records().at(Campaign::key(s.number));
    EXPECT_EQ(rec.stars, s.rec_stars);
    EXPECT_EQ(rec.coins, s.rec_coins);
    EXPECT_DOUBLE_EQ(rec.best, s.best_time);
  }
  // What is saved is what a fresh start reads.
  auto again = rig.make();
  // Level 1 ended with 3 stars and level 2 with 1, which makes 4 stars over two finished levels,
  // all in world 1.
  EXPECT_EQ(again->records(), c->records());
  EXPECT_EQ(again->unlocked(), 3);
  EXPECT_EQ(again->total_stars(), 4);
  EXPECT_EQ(again->world_done(1), 2);
  EXPECT_EQ(again->world_stars(1), 4);
}

// Level 5 is refused while level 1 is the highest open one, and a refusal must not even create the
// file.
TEST(CampaignRecords, RefusedFinishWritesNothing) {
  Rig rig;
  auto c = rig.make();
  EXPECT_TRUE(c->finish(5, 3, 10, 0).empty());
  EXPECT_FALSE(engine::exists(rig.path()));
}

// With no earlier main file to preserve, the first save puts the same text in both places. Both
// temporary files must be gone afterwards, since a leftover would mean a rename was skipped.
TEST(CampaignRecords, FirstSaveMakesMainAndBackupAlike) {
  Rig rig;
  auto c = rig.make();
  ASSERT_FALSE(c->finish(1, 3, 12.5, 4).empty());
  auto main = engine::read_file(rig.path());
  auto bak = engine::read_file(rig.path() + ".bak");
  ASSERT_TRUE(main && bak);
  EXPECT_EQ(*main, *bak);
  EXPECT_FALSE(engine::exists(rig.path() + ".tmp"));
  EXPECT_FALSE(engine::exists(rig.path() + ".bak.tmp"));
  // The next save keeps the previous main file as the backup.
  ASSERT_FALSE(c->finish(2, 3, 12.5, 4).empty());
  // The text read after the first save is compared here, so the backup lags the main file by
  // exactly one save.
  EXPECT_EQ(*engine::read_file(rig.path() + ".bak"), *main);
}

// Each text breaks a loading rule, and one bad entry rejects the whole file, not just that entry.
// Every text is tried twice, without a backup and with a good one, because the two loads must end
// differently.
TEST(CampaignRecords, BadFilesAreIgnored) {
  const std::string good =
      R"({"version":1,"records":{"W01-L01":{"stars":2,"best":9.5,"coins":3}}})";
  // An empty text marks the row whose content is built inside the loop.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"not json", "{oops"},
      {"an array", "[1,2]"},
      {"version 2", R"({"version":2,"records":{}})"},
      {"version as text", R"({"version":"1","records":{}})"},
      {"records not an object", R"({"version":1,"records":[]})"},
      {"a hole",
       R"({"version":1,"records":{"W01-L01":{"stars":2,"best":9,"coins":0},"W01-L03":{"stars":2,"best":9,"coins":0}}})"},
      {"a stray key",
       R"({"version":1,"records":{"W01-L01":{"stars":2,"best":9,"coins":0},"x":{"stars":2,"best":9,"coins":0}}})"},
      {"no W01-L01", R"({"version":1,"records":{"W01-L02":{"stars":2,"best":9,"coins":0}}})"},
      {"stars 0", R"({"version":1,"records":{"W01-L01":{"stars":0,"best":9,"coins":0}}})"},
      {"stars 4", R"({"version":1,"records":{"W01-L01":{"stars":4,"best":9,"coins":0}}})"},
      {"stars text", R"({"version":1,"records":{"W01-L01":{"stars":"2","best":9,"coins":0}}})"},
      {"best 0", R"({"version":1,"records":{"W01-L01":{"stars":2,"best":0,"coins":0}}})"},
      {"coins -1", R"({"version":1,"records":{"W01-L01":{"stars":2,"best":9,"coins":-1}}})"},
      {"coins missing", R"({"version":1,"records":{"W01-L01":{"stars":2,"best":9}}})"},
      {"entry not an object", R"({"version":1,"records":{"W01-L01":3}})"},
      {"301 entries", ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds 301 consecutive entries, from W01-L01 to W31-L01, each valid in its fields. The keys
    // are formatted by hand to avoid asking Campaign::key for a level past 300. Seven characters
    // and the terminator fit in k.
    if (c.text.empty()) {
      Json recs = Json::object();
      for (int i = 1; i <= 301; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "W%02d-L%02d", 1 + (i - 1) / 10, 1 + (i - 1) % 10);
        recs[k] = Json{{"stars", 1}, {"best", 5}, {"coins", 0}};
      }
      c.text = engine::dump_json(Json{{"version", 1}, {"records", recs}});
    }
    // Alone: the campaign starts empty.
    {
      Rig rig;
      rig.put(rig.path(), c.text);
      auto camp = rig.make();
      EXPECT_TRUE(camp->records().empty());
      // The flag means that records came from the backup, so it stays false when there was none to
      // use.
      EXPECT_FALSE(camp->recovered());
      EXPECT_EQ(*engine::read_file(rig.path()), c.text) << "the bad file stays until a save";
    }
    // With a good backup: the backup is used.
    {
      Rig rig;
      rig.put(rig.path(), c.text);
      rig.put(rig.path() + ".bak", good);
      auto camp = rig.make();
      EXPECT_EQ(camp->records().size(), 1u);
      EXPECT_TRUE(camp->recovered());
      // The good backup holds level 1 alone, which opens level 2.
      EXPECT_EQ(camp->unlocked(), 2);
    }
  }
}

// Each block has its own rig, so no file of one case can be picked up by the next.
TEST(CampaignRecords, OversizedFilesAreUnreadableAndNeverBackedUp) {
  // Sparse 40 GB files: read whole, each would exhaust memory at start or at the next save.
  {
    SCOPED_TRACE("an oversized main file falls back to the backup");
    Rig rig;
    const std::string bak = Rig::records_of(2);
    ASSERT_TRUE(engine::testing::make_sparse_file(rig.path()));
    rig.put(rig.path() + ".bak", bak);
    auto c = rig.make();
    EXPECT_TRUE(c->recovered());
    EXPECT_EQ(c->records().size(), 2u);
    // Level 3 is open because the backup supplied two records. The save must replace the huge main
    // file without first copying it over the backup, which is still the last good state.
    ASSERT_FALSE(c->finish(3, 1, 9, 0).empty());
    EXPECT_EQ(*engine::read_file(rig.path() + ".bak"), bak);
    EXPECT_EQ(*engine::read_file(rig.path()), Campaign::records_text(c->records()));
  }
  {
    SCOPED_TRACE("an oversized backup alone starts empty");
    Rig rig;
    ASSERT_TRUE(engine::testing::make_sparse_file(rig.path() + ".bak"));
    auto c = rig.make();
    EXPECT_TRUE(c->records().empty());
    // A backup that exists but can't be used doesn't count as a recovery.
    EXPECT_FALSE(c->recovered());
  }
  {
    SCOPED_TRACE("a main file grown oversized after the load is not copied to the backup");
    Rig rig;
    const std::string bak = Rig::records_of(1);
    rig.put(rig.path(), Rig::records_of(2));
    rig.put(rig.path() + ".bak", bak);
    auto c = rig.make();
    // The load succeeded, so recovered() gives no hint that the main file is unusable by the time
    // of the save. The save has to judge the file as it is then, not as it was at load.
    ASSERT_FALSE(c->recovered());
    ASSERT_TRUE(engine::testing::make_sparse_file(rig.path()));
    ASSERT_FALSE(c->finish(3, 1, 9, 0).empty());
    EXPECT_EQ(*engine::read_file(rig.path() + ".bak"), bak);
    EXPECT_EQ(*engine::read_file(rig.path()), Campaign::records_text(c->records()));
    EXPECT_EQ(c->records().size(), 3u);
  }
}

// Fractions are cut, not rounded: 2.9 stars become 2 and 7.8 coins become 7, while the time keeps
// its fraction. A version of 1.0 counts as 1.
TEST(CampaignRecords, WholePartsAreRead) {
  Rig rig;
  rig.put(rig.path(),
          R"({"version":1.0,"records":{"W01-L01":{"stars":2.9,"best":0.25,"coins":7.8}}})");
  auto c = rig.make();
  ASSERT_EQ(c->records().size(), 1u);
  // The parentheses keep the commas inside the braces from splitting the macro's arguments. The
  // fields are stars, best time and coins, in that order.
  EXPECT_EQ(c->records().at("W01-L01"), (CampaignRecord{2, 0.25, 7}));
}

// While the main file is bad, the backup is the only good copy. The first save after a recovery
// therefore writes the main file and leaves the backup as it was, and the second save goes back to
// the normal rotation.
TEST(CampaignRecords, RecoveredKeepsTheBackupUntilTheNextSave) {
  Rig rig;
  const std::string bak = Rig::records_of(2);
  rig.put(rig.path(), R"({"version":2,"records":{}})");
  rig.put(rig.path() + ".bak", bak);
  auto c = rig.make();
  ASSERT_TRUE(c->recovered());
  ASSERT_EQ(c->unlocked(), 3);
  ASSERT_FALSE(c->finish(3, 1, 9, 0).empty());
  EXPECT_FALSE(c->recovered());
  EXPECT_EQ(*engine::read_file(rig.path() + ".bak"), bak) << "the backup was left alone";
  EXPECT_EQ(*engine::read_file(rig.path()), Campaign::records_text(c->records()));
  // The next save refreshes the backup from the now valid main file.
  const std::string main = *engine::read_file(rig.path());
  ASSERT_FALSE(c->finish(4, 1, 9, 0).empty());
  EXPECT_EQ(*engine::read_file(rig.path() + ".bak"), main);
}

// A missing main file gives the save nothing to rotate. Unlike the very first save, a backup
// already exists here, and it must not be overwritten with the new text.
TEST(CampaignRecords, MainMissingLeavesTheBackupAlone) {
  Rig rig;
  const std::string bak = Rig::records_of(1);
  rig.put(rig.path() + ".bak", bak);
  auto c = rig.make();
  ASSERT_TRUE(c->recovered());
  ASSERT_FALSE(c->finish(2, 1, 9, 0).empty());
  EXPECT_EQ(*engine::read_file(rig.path() + ".bak"), bak);
}

// A save that fails at any of these steps must leave the records, the unlocked level and the main
// file as they were, so that memory never runs ahead of the disk.
TEST(CampaignRecords, FailedWritesKeepMemoryAndFiles) {
  // Each fault hits one step of a second save (a valid main file exists, so the backup is copied).
  struct Case {
    const char* what;
    IoOp op;
    // Number of matching operations let through before one fails. The backup is renamed before the
    // main file, so 0 hits the backup's rename and 1 the main file's.
    int skip;
  } cases[] = {
      {"temporary file", IoOp::Write, 0},
      {"backup copy", IoOp::Copy, 0},
      {"backup rename", IoOp::Rename, 0},
      {"main rename", IoOp::Rename, 1},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.what);
    Rig rig;
    auto c = rig.make();
    ASSERT_FALSE(c->finish(1, 2, 20, 3).empty());
    const std::string main = *engine::read_file(rig.path());
    const auto before = c->records();
    // Armed after the first finish, which has to succeed to create the main file that the second
    // save copies.
    IoFaults::fail_next(f.op, f.skip);
    EXPECT_TRUE(c->finish(2, 3, 15, 1).empty());
    IoFaults::clear();
    EXPECT_EQ(c->records(), before);
    EXPECT_EQ(c->unlocked(), 2);
    EXPECT_EQ(*engine::read_file(rig.path()), main);
    // Reads the disk again, which proves that a restart after the failure sees the old state.
    EXPECT_EQ(rig.make()->records(), before);
    // A retry writes the same change.
    Json r = c->finish(2, 3, 15, 1);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r["coins"], 21);
    EXPECT_EQ(rig.make()->unlocked(), 3);
  }
}

// Neither a nor a/b exists when the campaign is built, so the first save must create both levels
// before writing.
TEST(CampaignRecords, MissingFolderIsMadeOnTheFirstSave) {
  Rig rig;
  const std::string nested = rig.dir.file("a/b/records.json");
  Campaign c(engine::Args({"--campaign-save=" + nested}), rig.dir.path());
  ASSERT_FALSE(c.finish(1, 1, 3, 0).empty());
  EXPECT_TRUE(engine::is_file(nested));
  EXPECT_TRUE(engine::is_file(nested + ".bak"));
}

// A first save has no older file to fall back on, so a failure at any of the three operations must
// leave neither a record nor a main file.
TEST(CampaignRecords, FailedFirstSave) {
  for (IoOp op : {IoOp::Write, IoOp::Copy, IoOp::Rename}) {
    Rig rig;
    auto c = rig.make();
    IoFaults::fail_next(op);
    EXPECT_TRUE(c->finish(1, 2, 20, 3).empty());
    IoFaults::clear();
    EXPECT_TRUE(c->records().empty());
    EXPECT_FALSE(engine::exists(rig.path()));
  }
}

// Ten finished levels open level 11, the first of world 2. World 3 would need level 21, so it
// stays locked.
TEST(CampaignWorlds, UnlockDoneAndStars) {
  Rig rig;
  rig.put(rig.path(), Rig::records_of(10, 3));
  auto c = rig.make();
  EXPECT_EQ(c->unlocked(), 11);
  EXPECT_EQ(c->active_world(), 2);
  EXPECT_TRUE(c->world_unlocked(1));
  EXPECT_TRUE(c->world_unlocked(2));
  EXPECT_FALSE(c->world_unlocked(3));
  EXPECT_EQ(c->world_done(1), 10);
  EXPECT_EQ(c->world_done(2), 0);
  EXPECT_EQ(c->world_stars(1), 30);
  EXPECT_EQ(c->total_stars(), 30);
}

// One past the last record would be 301, so the unlocked level is held at 300 and the active world
// at 30. The last level can still be replayed.
TEST(CampaignWorlds, AllClearedStaysAtTheLastLevel) {
  Rig rig;
  rig.put(rig.path(), Rig::records_of(300, 1));
  auto c = rig.make();
  EXPECT_EQ(c->unlocked(), 300);
  EXPECT_EQ(c->active_world(), 30);
  EXPECT_EQ(c->total_stars(), 300);
  EXPECT_FALSE(c->finish(300, 3, 5, 0).empty());
  EXPECT_EQ(c->unlocked(), 300);
}

// Coins stay on the device and are left out of the snapshot.
TEST(CampaignCloud, SnapshotHoldsStarsAndBestOnly) {
  Rig rig;
  rig.put(
      rig.path(),
      R"({"version":1,"records":{"W01-L01":{"stars":2,"best":9.5,"coins":3},"W01-L02":{"stars":3,"best":4,"coins":0}}})");
  auto c = rig.make();
  Json snap = c->cloud_records();
  EXPECT_EQ(snap,
            Json::parse(R"({"W01-L01":{"stars":2,"best":9.5},"W01-L02":{"stars":3,"best":4.0}})"));
  // JSON comparison treats 4 and 4.0 as equal, so the number types need checks of their own: stars
  // as an integer, and the best time as a float even when the file had a plain 4.
  EXPECT_TRUE(snap["W01-L01"]["stars"].is_number_integer());
  EXPECT_TRUE(snap["W01-L02"]["best"].is_number_float());
}

// A snapshot is taken whole or not at all. In the row with a bad later entry, the first entry
// would improve level 1, yet it must not be applied. The rules are stricter than for the file:
// fractional stars are refused instead of cut, extra fields are not tolerated, and a time may not
// exceed 86400 seconds.
TEST(CampaignCloud, InvalidSnapshotsChangeNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  // Takes Json values, so a row can pass text or infinity where a number belongs.
  auto entry = [](Json stars, Json best) { return Json{{"stars", stars}, {"best", best}}; };
  Json too_long = Json::object();
  // std::min holds the key at level 300, and the added x keeps the 301st entry from replacing the
  // 300th.
  for (int i = 1; i <= 301; ++i)
    too_long[Campaign::key(std::min(i, 300)) + (i > 300 ? "x" : "")] = entry(1, 5);
  struct Case {
    const char* what;
    Json snap;
  } cases[] = {
      {"not an object", Json::array()},
      {"best above a day", Json{{"W01-L01", entry(1, 86400.5)}}},
      {"best 0", Json{{"W01-L01", entry(1, 0)}}},
      {"best infinite", Json{{"W01-L01", entry(1, inf)}}},
      {"best text", Json{{"W01-L01", entry(1, "5")}}},
      {"stars 2.5", Json{{"W01-L01", entry(2.5, 5)}}},
      {"stars 0", Json{{"W01-L01", entry(0, 5)}}},
      {"stars 4", Json{{"W01-L01", entry(4, 5)}}},
      {"a third field", Json{{"W01-L01", Json{{"stars", 1}, {"best", 5}, {"coins", 1}}}}},
      {"one field", Json{{"W01-L01", Json{{"stars", 1}}}}},
      {"W01-L02 without W01-L01", Json{{"W01-L02", entry(1, 5)}}},
      {"entry not an object", Json{{"W01-L01", 3}}},
      {"a later entry bad", Json{{"W01-L01", entry(3, 1)}, {"W01-L02", entry(1, -1)}}},
      {"301 entries", too_long},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Rig rig;
    auto c = rig.make();
    ASSERT_FALSE(c->finish(1, 1, 20, 4).empty());
    const std::string main = *engine::read_file(rig.path());
    EXPECT_FALSE(c->merge_cloud_records(k.snap));
    EXPECT_EQ(c->records().at("W01-L01"), (CampaignRecord{1, 20, 4}));
    EXPECT_EQ(*engine::read_file(rig.path()), main);
  }
}

// Stars take the higher value, times the lower, and coins stay local, each field on its own.
TEST(CampaignCloud, MergeKeepsTheBestOfBoth) {
  Rig rig;
  auto c = rig.make();
  ASSERT_FALSE(c->finish(1, 1, 20, 4).empty());
  ASSERT_FALSE(c->finish(2, 3, 10, 6).empty());
  ASSERT_FALSE(c->finish(3, 2, 10, 1).empty());
  // Longer than the local records: the new level gets coins 0 and unlocks the next one.
  Json snap = Json::parse(
      R"({"W01-L01":{"stars":3,"best":25},"W01-L02":{"stars":1,"best":86400},"W01-L03":{"stars":2,"best":10},"W01-L04":{"stars":2,"best":7.5}})");
  EXPECT_TRUE(c->merge_cloud_records(snap));
  // The stars come from the snapshot and the time from the local record, a pair that no single run
  // produced.
  EXPECT_EQ(c->records().at("W01-L01"), (CampaignRecord{3, 20, 4}));
  // The snapshot's 86400 is exactly the limit and is accepted. A time above it would have rejected
  // the whole merge.
  EXPECT_EQ(c->records().at("W01-L02"), (CampaignRecord{3, 10, 6}));
  EXPECT_EQ(c->records().at("W01-L03"), (CampaignRecord{2, 10, 1}));
  EXPECT_EQ(c->records().at("W01-L04"), (CampaignRecord{2, 7.5, 0}));
  EXPECT_EQ(c->unlocked(), 5);
  EXPECT_EQ(rig.make()->records(), c->records());
}

TEST(CampaignCloud, MergeWithoutChangeWritesNothing) {
  Rig rig;
  auto c = rig.make();
  ASSERT_FALSE(c->finish(1, 2, 20, 4).empty());
  ASSERT_FALSE(c->finish(2, 2, 20, 4).empty());
  // With the file gone, any save at all would bring it back and be noticed.
  engine::remove_file(rig.path());
  EXPECT_TRUE(c->merge_cloud_records(Json::object()));
  // One star in 30 seconds is worse than the local two in 20. The result is still true, which
  // means the snapshot was valid, not that it changed something.
  EXPECT_TRUE(c->merge_cloud_records(Json::parse(R"({"W01-L01":{"stars":1,"best":30}})")));
  EXPECT_FALSE(engine::exists(rig.path())) << "nothing changed, nothing written";
}

TEST(CampaignCloud, FailedMergeWriteKeepsMemory) {
  Rig rig;
  auto c = rig.make();
  ASSERT_FALSE(c->finish(1, 1, 20, 4).empty());
  // Lets the backup's rename pass and fails the main file's.
  IoFaults::fail_next(IoOp::Rename, 1);
  EXPECT_FALSE(c->merge_cloud_records(Json::parse(R"({"W01-L01":{"stars":3,"best":5}})")));
  IoFaults::clear();
  EXPECT_EQ(c->records().at("W01-L01"), (CampaignRecord{1, 20, 4}));
  // The same snapshot must still count as an improvement, which it would not if the failed merge
  // had stayed in memory.
  EXPECT_TRUE(c->merge_cloud_records(Json::parse(R"({"W01-L01":{"stars":3,"best":5}})")));
  EXPECT_EQ(rig.make()->records().at("W01-L01"), (CampaignRecord{3, 5, 4}));
}

// Level 2 is looked up as levels/world_01/level_02.json under the folder given to the campaign.
// The platforms are laid out again on each call, so equal results depend on the layout being
// repeatable.
TEST(CampaignLevels, FilesFromTheRootAreReLaid) {
  Rig rig;
  ASSERT_TRUE(engine::make_dirs(rig.dir.file("levels/world_01")));
  ASSERT_TRUE(engine::make_dirs(rig.dir.file("levels/world_02")));
  const std::string good = R"({"level_id":"W01-L02","world_id":1,"level_in_world":2,"random_seed":4,
    "platforms":[{"index":1,"center_x":4,"width":8,"height":0},{"index":2,"center_x":14,"width":8,"height":0}]})";
  rig.put(rig.dir.file("levels/world_01/level_02.json"), good);
  rig.put(rig.dir.file("levels/world_01/level_03.json"),
          R"({"level_id":"W01-L03","platforms":"none"})");
  rig.put(rig.dir.file("levels/world_02/level_01.json"), "not json");
  rig.put(rig.dir.file("layout_overrides.json"), "[1,2]");
  // Capturing starts before the campaign is built, so the count covers the load and both calls to
  // level(2).
  engine::LogCapture log;
  auto c = rig.make();
  const Json a = c->level(2);
  EXPECT_EQ(a["layout_version"], 2);
  EXPECT_EQ(a["layout_mode"], "full");
  EXPECT_EQ(c->level(2), a) << "nothing cached, same layout";
  EXPECT_EQ(log.lines().size(), 1u) << "one line for the bad overrides file";
  // Unusable platforms come back as read; missing or broken files are empty.
  EXPECT_EQ(c->level(3), Json::parse(R"({"level_id":"W01-L03","platforms":"none"})"));
  // Level 11 maps to world 2, level 1, which isn't JSON. Level 1 has no file, and 0 and 301 lie
  // outside the campaign.
  EXPECT_TRUE(c->level(11).empty());
  EXPECT_TRUE(c->level(1).empty());
  EXPECT_TRUE(c->level(0).empty());
  EXPECT_TRUE(c->level(301).empty());
}

// The row that isn't an object is dropped without losing its neighbour, and a colour missing from
// a row becomes an empty string.
TEST(CampaignLevels, ShortCatalogueKeepsItsRows) {
  Rig rig;
  rig.put(rig.dir.file("world_catalog_30.json"),
          R"({"worlds":[{"world_id":1,"slug":"a","name":"A","colors":{"base":"112233"}},7]})");
  auto c = rig.make();
  ASSERT_EQ(c->worlds().size(), 1u);
  EXPECT_EQ(c->worlds()[0].base, "112233");
  EXPECT_EQ(c->worlds()[0].accent, "");
}

}  // namespace
}  // namespace tumblo
