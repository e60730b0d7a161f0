/*
 * Tests how a GameState starts from, saves to and resets its progress file, mostly on real files
 * in a temporary folder. World writes the files, start() builds a game on them, and calling it
 * again acts as a restart. Failures come from armed IoFaults, which hit a chosen later file
 * operation, so they are armed after the files are prepared. Most checks compare three things: the
 * record in memory, the main file, and its neighbours such as ".bak" and the reset backup.
 */
#include "src/services/game_state.hpp"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/files.hpp"
#include "tests/engine/io/temp_dir.hpp"

using engine::Args;
using engine::FakeClock;
using engine::IoFaults;
using engine::IoOp;
using engine::Json;
using engine::testing::TempDir;
using tumblo::GameState;

namespace {

// A user folder, a fake clock at 2024-05-10 13:45:07 local time and the game's arguments.
struct World {
  TempDir dir;
  FakeClock clock;
  World() { clock.set_local_datetime({2024, 5, 10, 13, 45, 7}); }
  std::string main() const { return dir.file("progress.json"); }
  // An empty suffix names the main file itself, and ".bak" or ".pre-wallet-v4" the files beside
  // it.
  std::string at(std::string_view suffix) const { return main() + std::string(suffix); }
  std::optional<std::string> get(std::string_view suffix) const {
    return engine::read_file(at(suffix));
  }
  void put(std::string_view suffix, const std::string& text) const {
    // ASSERT leaves only this helper, not the test that called it, so a failed write is reported
    // but the test runs on.
    ASSERT_TRUE(engine::write_file(at(suffix), text));
  }
  std::unique_ptr<GameState> start() {
    return std::make_unique<GameState>(Args({"--save-path=" + main()}), clock);
  }
};

// The text of a valid current record. Music is turned off so that kept settings can be told from
// fresh ones, and the exact text lets backups be compared byte for byte.
std::string stored_v4(int64_t coins) {
  Json r = tumblo::ProgressStore::fresh_record();
  r["coins"] = coins;
  r["settings"]["music"] = false;
  return engine::dump_json(r);
}

}  // namespace

TEST(GameStateSavePath, FirstSavePathArgumentWithAValue) {
  struct Case {
    std::vector<std::string> args;
    const char* want;
  } cases[] = {
      {{}, "default"},
      {{"--save-path=/a/p.json"}, "/a/p.json"},
      {{"--headless", "--save-path=/a", "--save-path=/b"}, "/a"},
      {{"--save-path="}, "default"},
      {{"--save-path=", "--save-path=/b"}, "default"},
      {{"--save-path", "/c"}, "default"},
      {{"--save-pathx=/c"}, "default"},
      {{"save-path=/c"}, "default"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameState::save_path_from_args(Args(c.args), "default"), c.want);
  }
}

TEST(GameStateLoad, FirstStartWritesTheFileAndTheSecondLoadsItUnchanged) {
  World w;
  auto gs = w.start();
  EXPECT_TRUE(gs->load_ok());
  EXPECT_EQ(gs->store().save_path, w.main());
  auto first = w.get("");
  ASSERT_TRUE(first.has_value());
  // There was no earlier main file to keep, so the first write leaves no ".bak".
  EXPECT_FALSE(engine::exists(w.at(".bak")));
  Json rec = engine::parse_json(*first).value();
  EXPECT_EQ(rec["version"], 4);
  EXPECT_EQ(rec["settings"]["graphics_quality"], "auto");
  EXPECT_EQ(rec["settings"]["graphics_fps"], "auto");
  EXPECT_EQ(rec["settings"]["sound"], true);
  // The generated profile name lives in memory until the next save.
  EXPECT_EQ(rec["profile_name"], "");
  // A copy, so blanking the random name for the comparison does not touch the game.
  Json in_memory = gs->data();
  EXPECT_TRUE(in_memory["profile_name"].get<std::string>().starts_with("Pemain"));
  in_memory["profile_name"] = "";
  EXPECT_EQ(in_memory, rec);
  // Ends the first run before the next one opens the same file.
  gs.reset();

  auto again = w.start();
  EXPECT_TRUE(again->load_ok());
  // The same text and still no ".bak" show that a plain load does not write the file again.
  EXPECT_EQ(w.get(""), first);
  EXPECT_FALSE(engine::exists(w.at(".bak")));
  in_memory = again->data();
  in_memory["profile_name"] = "";
  EXPECT_EQ(in_memory, rec);
}

TEST(GameStateLoad, StartUpOutcomes) {
  struct Case {
    const char* name;
    std::function<void(World&)> prepare;
    bool load_ok, blocked;
    int64_t coins;
  };
  // In these rows load_ok and save_blocked are opposites. 100 coins mean a fresh record in memory,
  // and the last row has 100 + 10 × 5 = 150, converted in memory although its save failed.
  const Case cases[] = {
      {"valid main", [](World& w) { w.put("", stored_v4(70)); }, true, false, 70},
      {"main unreadable, .bak valid: written at once",
       [](World& w) {
         w.put("", "{\"version\":4,");
         w.put(".bak", stored_v4(80));
       },
       true, false, 80},
      {"nothing readable", [](World& w) { w.put("", "[]"); }, false, true, 100},
      {"invalid record", [](World& w) { w.put("", "{\"version\":4,\"coins\":-5}"); }, false, true,
       100},
      {"start-up write fails", [](World&) { IoFaults::fail_next(IoOp::Write); }, false, true, 100},
      {"start-up write of a migrated record fails",
       [](World& w) {
         w.put("", R"({"version":3,"coins":100,"diamonds":0,"tokens":10})");
         IoFaults::fail_next(IoOp::Rename, 1);  // the .pre-wallet-v4 copy passes, the save not
       },
       false, true, 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    // Placed before prepare, because some rows arm a fault there that must only go off inside
    // start().
    engine::ScopedIoFaults guard;
    c.prepare(w);
    auto gs = w.start();
    EXPECT_EQ(gs->load_ok(), c.load_ok);
    EXPECT_EQ(gs->store().save_blocked, c.blocked);
    EXPECT_EQ(gs->data()["coins"], c.coins);
    if (c.load_ok) {
      // Read back from the main file, so the row that starts from ".bak" also proves that the good
      // record has replaced the unreadable one.
      EXPECT_EQ(engine::parse_json(w.get("").value()).value()["coins"], c.coins);
    }
  }
}

TEST(GameStateLoad, LegacyRecordIsConvertedAndWrittenAtOnce) {
  World w;
  const std::string legacy = R"({"version":3,"coins":100,"diamonds":0,"tokens":10})";
  w.put("", legacy);
  auto gs = w.start();
  ASSERT_TRUE(gs->load_ok());
  EXPECT_FALSE(gs->store().migrated);
  Json rec = engine::parse_json(w.get("").value()).value();
  // Each of the 10 old tokens becomes 5 coins, so 100 + 50 = 150, and the tokens field is gone.
  EXPECT_EQ(rec["coins"], 150);
  EXPECT_FALSE(rec.contains("tokens"));
  // The original text is kept twice: as the previous main file, and as the copy made before the
  // conversion.
  EXPECT_EQ(w.get(".bak"), legacy);
  EXPECT_EQ(w.get(".pre-wallet-v4"), legacy);
}

TEST(GameStateSave, FailurePrintsTheConsoleLine) {
  World w;
  w.put("", "[]");
  auto gs = w.start();
  // Capturing starts after start(), so the line found below comes from this save.
  engine::LogCapture log;
  EXPECT_FALSE(gs->save());
  EXPECT_TRUE(log.has_line("GameState: gagal menyimpan progres ke " + w.main()));
  // A refused save must leave the unreadable file as it was, since it may be the only trace of the
  // old progress.
  EXPECT_EQ(w.get(""), "[]");
  // Emptied so that the good run, its start-up included, is judged on its own and must print
  // nothing.
  log.clear();

  World ok;
  auto good = ok.start();
  EXPECT_TRUE(good->save());
  EXPECT_TRUE(log.lines().empty());
}

TEST(GameStateReset, BacksUpThenStartsFreshKeepingSettings) {
  World w;
  const std::string old = stored_v4(900);
  w.put("", old);
  auto gs = w.start();
  // Changed in memory only. The backup is the file as stored, without this value, while the fresh
  // record takes its settings from memory and so keeps it.
  gs->data()["settings"]["ui_scale"] = 1.2;
  const std::string path = gs->reset_progress_with_backup();
  EXPECT_EQ(path, w.main() + ".reset-backup-2024-05-10T13-45-07");
  EXPECT_EQ(engine::read_file(path), old);
  EXPECT_EQ(gs->data()["coins"], 100);
  EXPECT_EQ(gs->data()["settings"]["music"], false);
  EXPECT_EQ(gs->data()["settings"]["ui_scale"], 1.2);
  // The fresh record is written by an ordinary save, which moves the previous main file to ".bak".
  EXPECT_EQ(w.get(".bak"), old);
  Json now = engine::parse_json(w.get("").value()).value();
  EXPECT_EQ(now["coins"], 100);
  EXPECT_EQ(now["settings"]["ui_scale"], 1.2);

  // A second reset within the same second keeps the first backup.
  const std::string second = gs->reset_progress_with_backup();
  EXPECT_EQ(second, path + "-2");
  EXPECT_EQ(engine::read_file(path), old);
}

TEST(GameStateReset, EndsTheBlockedState) {
  World w;
  w.put("", "[]");
  auto gs = w.start();
  ASSERT_TRUE(gs->store().save_blocked);
  ASSERT_FALSE(gs->load_ok());
  const std::string path = gs->reset_progress_with_backup();
  // The backup copies the file as it is, so even a file that could not be read is kept.
  EXPECT_EQ(engine::read_file(path), "[]");
  EXPECT_FALSE(gs->store().save_blocked);
  EXPECT_TRUE(gs->load_ok());  // the quit dialog no longer says saving fails
  EXPECT_EQ(gs->data()["settings"]["graphics_quality"], "auto");
  EXPECT_EQ(engine::parse_json(w.get("").value()).value()["version"], 4);
  EXPECT_TRUE(gs->save());
}

TEST(GameStateReset, WithoutAMainFileNothingIsCopied) {
  World w;
  // A leftover conversion copy without a main file is not taken for a first start: the load fails.
  w.put(".pre-wallet-v4", "{}");
  auto gs = w.start();
  ASSERT_FALSE(gs->load_ok());
  const std::string path = gs->reset_progress_with_backup();
  // An empty path means that the reset was refused. Here it went through, so a name comes back
  // although there was no file to copy to it.
  EXPECT_FALSE(path.empty());
  EXPECT_FALSE(engine::exists(path));
  EXPECT_TRUE(engine::is_file(w.main()));
  EXPECT_TRUE(gs->load_ok());
}

// When the old progress cannot be copied, the reset is refused and nothing changes.
TEST(GameStateReset, RefusedWhenTheBackupCopyFails) {
  struct Case {
    const char* name;
    std::function<void(const World&)> arm;
  } cases[] = {
      {"copy fault", [](const World&) { IoFaults::fail_next(IoOp::Copy); }},
      {"rename fault", [](const World&) { IoFaults::fail_next(IoOp::Rename); }},
      {"fsync of the copy fails", [](const World&) { IoFaults::fail_next(IoOp::Sync); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    engine::ScopedIoFaults guard;
    const std::string old = stored_v4(900);
    w.put("", old);
    auto gs = w.start();
    gs->data()["coins"] = 901;  // unsaved in-memory change survives too
    // A reset that goes through may swap the store, so the address shows that the refused one left
    // it in place.
    const tumblo::ProgressStore* before = &gs->store();
    // Armed after start(), whose own file operations could otherwise use up the fault.
    c.arm(w);
    EXPECT_EQ(gs->reset_progress_with_backup(), "");
    EXPECT_EQ(&gs->store(), before);
    EXPECT_EQ(gs->data()["coins"], 901);
    EXPECT_EQ(w.get(""), old);
    EXPECT_FALSE(engine::exists(w.at(".bak")));
    // Neither a half-made backup nor a ".bak" is left, so the folder looks as it did before the
    // reset.
    EXPECT_FALSE(engine::exists(w.at(".reset-backup-2024-05-10T13-45-07")));
  }
}

TEST(GameStateService, IsFoundUnderTheRootAndReadsTheTreeClock) {
  World w;
  FakeClock tree_clock;
  tree_clock.set_local_datetime({2025, 1, 2, 3, 4, 5});
  engine::SceneTree tree(tree_clock);
  // Null until a GameState hangs under the root, so callers have to check.
  EXPECT_EQ(GameState::get(tree), nullptr);
  w.put("", stored_v4(5));
  auto* gs = tree.root()->add_child(w.start());
  EXPECT_EQ(GameState::get(tree), gs);
  EXPECT_EQ(gs->name(), "GameState");
  // The game was built with World's clock of 2024, but the name carries the tree's date: once in a
  // tree, it reads that clock.
  EXPECT_EQ(gs->reset_progress_with_backup(), w.main() + ".reset-backup-2025-01-02T03-04-05");
}

// A fresh record that cannot be saved would bring the old progress back at the next start after
// the player saw "Progres direset": the reset is refused and the old record stays.
TEST(GameStateReset, RefusedWhenTheFreshRecordCannotBeSaved) {
  struct Case {
    const char* name;
    std::function<void()> arm;  // the backup copy itself succeeds
  } cases[] = {
      {"write of the fresh record fails", [] { IoFaults::fail_next(IoOp::Write); }},
      // Syncs: the backup copy (0), its folder (1), then the fresh record (2).
      {"fsync of the fresh record fails", [] { IoFaults::fail_next(IoOp::Sync, 2); }},
      // Renames: the backup copy (0), the ".bak" link (1), then the fresh record (2).
      {"rename of the fresh record fails", [] { IoFaults::fail_next(IoOp::Rename, 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    engine::ScopedIoFaults guard;
    const std::string old = stored_v4(900);
    w.put("", old);
    auto gs = w.start();
    gs->data()["coins"] = 901;  // unsaved in-memory change survives too
    const tumblo::ProgressStore* before = &gs->store();
    // Listeners must not hear of a reset that did not happen, so both signals are counted from
    // before the fault is armed.
    int announced = 0;
    gs->wallet_changed.connect([&] { ++announced; });
    gs->profile_changed.connect([&] { ++announced; });
    engine::LogCapture log;
    c.arm();
    EXPECT_EQ(gs->reset_progress_with_backup(), "");
    EXPECT_EQ(&gs->store(), before);
    EXPECT_EQ(gs->data()["coins"], 901);
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(log.has_line("GameState: gagal menyimpan progres ke " + w.main()));
    EXPECT_EQ(w.get(""), old);
    // No fault is left waiting, so the operation counts in the table still match what the reset
    // does. If a step is added to it, the counts have to follow.
    EXPECT_FALSE(IoFaults::armed(IoOp::Write) || IoFaults::armed(IoOp::Sync) ||
                 IoFaults::armed(IoOp::Rename));
    // After a restart the record is the one the player still sees.
    gs.reset();
    auto again = w.start();
    // 900 is the stored value. The 901 was never saved, and a fresh record would show 100.
    EXPECT_EQ(again->data()["coins"], 900);
  }
}

// The reset's backup and its fresh record both reach the disk before their names change.
TEST(GameStateReset, BackupAndFreshRecordAreSyncedInOrder) {
  using engine::IoStep;
  World w;
  w.put("", stored_v4(900));
  auto gs = w.start();
  // Tracing starts after start(), so only the reset's own steps are listed.
  engine::ScopedIoTrace trace;
  const std::string backup = gs->reset_progress_with_backup();
  ASSERT_FALSE(backup.empty());
  std::string steps;
  for (const engine::IoEvent& e : trace.take()) {
    // Indexed by the value of IoStep, so the names must stand in the order of that enum.
    const char* names[] = {"open ", "write ", "sync ", "close ", "rename ", "syncdir ", "link "};
    steps += names[static_cast<int>(e.step)];
    if (e.step == IoStep::Rename)
      steps += e.to == backup ? "=backup " : e.to == w.main() ? "=main " : "=bak ";
  }
  // In both halves the data is synced before the rename that gives it its name, and the folder
  // after it. The ".bak" is made from a link, so the main name keeps pointing at the old record
  // until the last rename replaces it.
  EXPECT_EQ(steps,
            "open write sync close rename =backup syncdir "                     // the reset backup
            "open write sync close link rename =bak "  // save: .bak is the previous main file
            "rename =main syncdir ");
}

// A deeper-than-allowed main file beside a good ".bak": the game starts from the ".bak" record.
TEST(GameStateLoad, DeeplyNestedMainFileStartsFromBak) {
  World w;
  w.put("",
        engine::read_file(std::string(TUMBLO_FIXTURE_DIR) + "/progress/deep_nesting.json").value());
  w.put(".bak", stored_v4(4321));
  auto gs = w.start();
  EXPECT_TRUE(gs->load_ok());
  EXPECT_EQ(gs->data()["coins"], 4321);
  EXPECT_EQ(engine::parse_json(w.get("").value()).value()["coins"], 4321);
  // The start-up write must not move the unreadable main file over the ".bak", which would destroy
  // the only good record.
  EXPECT_EQ(w.get(".bak"), stored_v4(4321));
}

// Counters near the signed limit (a hand-edited or corrupted file) never overflow into negative
// values that the next save would write (the sanitizer build checks the additions).
TEST(GameStateLoad, HugeCountersStayInRangeThroughPlay) {
  World w;
  w.put(
      "",
      engine::read_file(std::string(TUMBLO_FIXTURE_DIR) + "/progress/huge_counters.json").value());
  auto gs = w.start();
  ASSERT_TRUE(gs->load_ok());
  const int64_t max = tumblo::ProgressStore::MAX_COUNT;
  gs->register_death(0);
  // Index 1000 is an endless run and raises only the total, so both kinds of death are tried at
  // the limit.
  gs->register_death(1000);
  gs->complete_level(0, 3, 20.0, 0);
  gs->complete_level(6, 3, 20.0, 0);
  gs->complete_endless_stage(4);
  EXPECT_EQ(gs->data()["deaths"], max);
  EXPECT_EQ(gs->data()["level_stats"]["1"]["deaths"], max);
  EXPECT_EQ(gs->data()["xp"], max);
  // The stars are summed when asked for, so the sum needs the limit as well as the stored values.
  EXPECT_EQ(gs->total_stars(), max);
  // The level is worked out from the experience, so a positive result shows that this calculation
  // stays in range at the limit too.
  EXPECT_GT(gs->player_level(), 0);
  // Values that sit exactly on the limit still pass the checks made by a save.
  ASSERT_TRUE(gs->save());
  const Json saved = engine::parse_json(w.get("").value()).value();
  EXPECT_EQ(saved["xp"], max);
  EXPECT_EQ(saved["completed"], max);
  EXPECT_EQ(saved["login_streak"], max);
}
