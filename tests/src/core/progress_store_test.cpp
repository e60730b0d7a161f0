/*
 * Checks how the progress store loads, converts, validates and saves its JSON record, working on
 * real files in a temporary folder. A typical test writes a main file and perhaps a ".bak" or
 * ".pre-wallet-v4" sibling, builds a store over that path, calls load_progress, then compares the
 * record, the flags and the file bytes. Loading has to come before the checks on stored content,
 * because a new store holds only the defaults. Failure tests arm a one-shot I/O fault just before
 * the call under test, and the order test records the I/O steps instead. Large tables drive the
 * load, migration and failure cases, and each row gets its own folder so that no file carries
 * over.
 */
#include "src/core/progress_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/sha256.hpp"
#include "tests/engine/io/temp_dir.hpp"

using engine::IoFaults;
using engine::IoOp;
using engine::Json;
using engine::testing::TempDir;
using tumblo::ProgressStore;

namespace {

// Stands in for the clock in each store made by Folder::store, so the streak cases do not depend
// on the real date. Relative to it 2024-05-09 is yesterday and 2024-05-08 is already too old;
// changing it means changing those dates too.
constexpr const char* TODAY = "2024-05-10";

// A user folder with a progress file path and its siblings.
struct Folder {
  TempDir dir;
  std::string main() const { return dir.file("progress.json"); }
  // An empty suffix gives the main file itself, which is why put("") and get("") address
  // progress.json while ".bak" addresses its sibling.
  std::string at(std::string_view suffix) const { return main() + std::string(suffix); }
  // A failed ASSERT here returns only from this helper. The calling test is marked as failed but
  // runs on.
  void put(std::string_view suffix, const std::string& text) const {
    ASSERT_TRUE(engine::write_file(at(suffix), text));
  }
  // An absent file reads as an empty optional, which differs from a present but empty file.
  // Comparisons with an optional can therefore also prove that a file was not created.
  std::optional<std::string> get(std::string_view suffix) const {
    return engine::read_file(at(suffix));
  }
  // Each call builds an independent store over the same path, so a second one acts like a restart
  // of the game: it knows only what reached the files.
  ProgressStore store() const {
    return ProgressStore(main(), [] { return std::string(TODAY); });
  }
  // Temporary files of some write still in the folder.
  std::vector<std::string> temps() const {
    // Matching ".tmp" anywhere in the name catches the temporaries of the main file as well as
    // those of ".bak" and the other copies. Folders with such a name would be listed too.
    std::vector<std::string> out;
    for (const std::string& name : engine::list_dir(dir.path()))
      if (name.find(".tmp") != std::string::npos) out.push_back(name);
    return out;
  }
};

// A valid version-4 record with `changes` applied (a null value removes the key).
std::string v4(const Json& changes = Json::object()) {
  // The fresh record's settings are swapped for an empty object, so a load has to fill them in.
  // Each change then replaces a whole top-level value; nested objects are not merged.
  Json r = ProgressStore::fresh_record();
  r.erase("settings");
  r["settings"] = Json::object();
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    // Null already means "remove", so an explicit null needs the "=" prefix. {"wallet_schema",
    // nullptr} drops the key, while {"=profile_name", 0} stores profile_name as null and ignores
    // the 0. Keys must not be empty, since front() needs a character.
    if (it.value().is_null() && it.key().front() != '=') {
      r.erase(it.key());
    } else if (it.key().front() == '=') {
      r[it.key().substr(1)] = nullptr;  // "=key": store an explicit null
    } else {
      r[it.key()] = it.value();
    }
  }
  return engine::dump_json(r);
}

// A fixture that cannot be read makes value() throw, which fails the test at once instead of
// letting it run on empty text.
std::string fixture(const char* name) {
  return engine::read_file(std::string(TUMBLO_FIXTURE_DIR) + "/progress/" + name).value();
}

}  // namespace

// The path is never read, because nothing here calls load_progress: these are the values the
// constructor alone puts in place.
TEST(ProgressStoreFresh, DefaultsMatchTheRecordTable) {
  ProgressStore store("/x/progress.json");
  const Json& d = store.data;
  // The exact counts make an added or dropped key show up here even when no other line names it.
  EXPECT_EQ(d.size(), 52u);
  EXPECT_EQ(d["version"], 4);
  EXPECT_EQ(d["wallet_schema"], "koin-diamond-v1");
  EXPECT_EQ(d["coins"], 100);
  EXPECT_EQ(d["owned"], Json::array({0, 1, 17, 24}));
  EXPECT_EQ(d["skin"], 24);
  // The type matters as well as the value: playtime starts as a floating-point number, unlike the
  // counters, which are held as integers.
  EXPECT_TRUE(d["playtime"].is_number_float());
  EXPECT_EQ(d["outfit"].size(), 8u);
  EXPECT_EQ(d["outfit"]["jump_fx"], "none");
  EXPECT_EQ(d["settings"], ProgressStore::SETTINGS);
  EXPECT_EQ(ProgressStore::SETTINGS.size(), 19u);
  EXPECT_EQ(d["emotes_owned"].size(), 7u);
  EXPECT_EQ(d["times_v122"], true);
  EXPECT_FALSE(d.contains("wallet_migration"));
  // One expectation covers three flags: a new store may save, has converted nothing and has no
  // backup to protect.
  EXPECT_FALSE(store.save_blocked || store.migrated || store.preserve_backup());
  EXPECT_EQ(store.wallet_defaults(), d);
}

TEST(ProgressStorePath, DefaultIsInTheUserFolder) {
  // The variable must be set before PATH() and the default constructor run, since both are
  // expected to give a path inside that folder.
  engine::testing::ScopedEnv env("TUMBLO_USER_DIR", "/tmp/tumblo-user");
  EXPECT_EQ(ProgressStore::PATH(), "/tmp/tumblo-user/progress.json");
  EXPECT_EQ(ProgressStore().save_path, "/tmp/tumblo-user/progress.json");
}

// Every malformed, legacy or odd file the load meets, each as real files in a fresh folder.
TEST(ProgressStoreLoad, TableOfStoredFiles) {
  // 777 differs from the default of 100 coins, so the coin count alone tells whether the backup or
  // the defaults ended up in the record.
  const std::string valid_bak = v4({{"coins", 777}});
  struct Case {
    const char* name;
    // An empty optional means the file is not created, while "" creates an empty one. "main empty"
    // and "main missing" are separate cases for that reason.
    std::optional<std::string> main, bak, pre;
    // blocked expects save_blocked, and from_bak expects preserve_backup(). In this table migrated
    // goes together with from_bak, because taking the record from the backup also sets that flag.
    bool blocked, migrated, from_bak;
    // May be null when the flags and the untouched files say enough.
    std::function<void(const Json&)> check;
  };
  // The rows separate two kinds of bad main file. One that is missing, unparsable or not an object
  // lets a valid ".bak" take over. One that parses as a record but holds a refused value, such as
  // coins -5 or version 4 with tokens, blocks saving even beside a valid ".bak", and the record
  // stays at the defaults. Smaller oddities, such as 250.0 coins or a missing outfit slot, are
  // repaired without blocking.
  const Case cases[] = {
      {"no files",
       {},
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         EXPECT_EQ(d["coins"], 100);
         EXPECT_EQ(d["settings"]["graphics_quality"], "auto");
         EXPECT_EQ(d["settings"]["graphics_effects"], "");
       }},
      {"main [] beside a valid .bak",
       "[]",
       valid_bak,
       {},
       false,
       true,
       true,
       [](const Json& d) { EXPECT_EQ(d["coins"], 777); }},
      {"main truncated beside a valid .bak",
       v4().substr(0, 40),
       valid_bak,
       {},
       false,
       true,
       true,
       [](const Json& d) { EXPECT_EQ(d["coins"], 777); }},
      {"main empty beside a valid .bak", "", valid_bak, {}, false, true, true, nullptr},
      {"main missing, .bak valid", {}, valid_bak, {}, false, true, true, nullptr},
      {"main a JSON number", "42", {}, {}, true, false, false, nullptr},
      {"main [] and no .bak",
       "[]",
       {},
       {},
       true,
       false,
       false,
       [](const Json& d) { EXPECT_EQ(d["coins"], 100); }},
      {"both truncated", "{\"version\":", "{", {}, true, false, false, nullptr},
      {"only a .pre-wallet-v4 copy", {}, {}, "{}", true, false, false, nullptr},
      {"coins -5 even with a valid .bak",
       v4({{"coins", -5}}),
       valid_bak,
       {},
       true,
       false,
       false,
       [](const Json& d) { EXPECT_EQ(d["coins"], 100); }},
      {"coins 12.5", v4({{"coins", 12.5}}), {}, {}, true, false, false, nullptr},
      {"coins one above 10^12",
       v4({{"coins", 1'000'000'000'001LL}}),
       {},
       {},
       true,
       false,
       false,
       nullptr},
      {"diamonds as text", v4({{"diamonds", "5"}}), {}, {}, true, false, false, nullptr},
      {"stars as an array", v4({{"stars", Json::array()}}), {}, {}, true, false, false, nullptr},
      {"intro_seen as 1", v4({{"intro_seen", 1}}), {}, {}, true, false, false, nullptr},
      {"profile_name null", v4({{"=profile_name", 0}}), {}, {}, true, false, false, nullptr},
      {"settings as an array",
       v4({{"settings", Json::array()}}),
       {},
       {},
       true,
       false,
       false,
       nullptr},
      {"playtime as text", v4({{"playtime", "1"}}), {}, {}, true, false, false, nullptr},
      {"owned with text", v4({{"owned", {24, "3"}}}), {}, {}, true, false, false, nullptr},
      {"owned negative", v4({{"owned", {-1}}}), {}, {}, true, false, false, nullptr},
      {"owned fractional", v4({{"owned", {2.5}}}), {}, {}, true, false, false, nullptr},
      {"version 4 with tokens", v4({{"tokens", 0}}), valid_bak, {}, true, false, false, nullptr},
      {"version 4 without schema",
       v4({{"wallet_schema", nullptr}}),
       {},
       {},
       true,
       false,
       false,
       nullptr},
      {"version 1", v4({{"version", 1}}), {}, {}, true, false, false, nullptr},
      {"version 5", v4({{"version", 5}}), {}, {}, true, false, false, nullptr},
      {"version as text", v4({{"version", "4"}}), {}, {}, true, false, false, nullptr},
      {"coins 250.0 loads whole",
       v4({{"coins", 250.0}, {"skin", 30.0}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         // The numeric comparison would accept 250.0 as well, so the type checks are what prove
         // that whole floats were turned into integers.
         EXPECT_EQ(d["coins"], 250);
         EXPECT_TRUE(d["coins"].is_number_integer());
         EXPECT_TRUE(d["skin"].is_number_integer());
         EXPECT_TRUE(d["version"].is_number_integer());
       }},
      {"owned deduplicated, starters appended",
       v4({{"owned", {24, 24.0, 3}}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         // The stored order is kept: 24 stays, 24.0 counts as the same item and is dropped, 3
         // stays. Then the missing starters 0, 1 and 17 are appended, while 24 is already there.
         EXPECT_EQ(d["owned"], Json::array({24, 3, 0, 1, 17}));
       }},
      {"unlocked 0 becomes 1",
       v4({{"unlocked", 0}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) { EXPECT_EQ(d["unlocked"], 1); }},
      {"login streak from yesterday's gift",
       v4({{"login_streak", nullptr}, {"gift_day", "2024-05-09"}, {"gift_streak", 4}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         // With login_streak absent, the streak is derived from the last gift. A gift from
         // yesterday or today passes on its gift_streak, here 4, and lifts the best streak to
         // match. A gift from 2024-05-08 leaves a gap of a day, so the lapsed case below expects
         // 0.
         EXPECT_EQ(d["login_streak"], 4);
         EXPECT_EQ(d["best_login_streak"], 4);
       }},
      {"login streak from today's gift keeps a longer best",
       v4({{"login_streak", nullptr},
           {"gift_day", TODAY},
           {"gift_streak", 2.0},
           {"best_login_streak", 9}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         // The whole float 2.0 becomes 2. The best streak is the larger of the stored 9 and the
         // derived 2, so deriving a streak must not lower it.
         EXPECT_EQ(d["login_streak"], 2);
         EXPECT_EQ(d["best_login_streak"], 9);
       }},
      {"login streak lapsed",
       v4({{"login_streak", nullptr}, {"gift_day", "2024-05-08"}, {"gift_streak", 4}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) { EXPECT_EQ(d["login_streak"], 0); }},
      {"stored login streak kept",
       v4({{"login_streak", 3}, {"gift_day", "2024-05-09"}, {"gift_streak", 6}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) { EXPECT_EQ(d["login_streak"], 3); }},
      {"settings completed and normalised",
       v4({{"settings",
            {{"performance", "battery"}, {"sound", false}, {"graphics_shadows", "x"}}}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         // Three rules meet here. Stored values such as sound survive, missing ones such as
         // music_volume take their default, and "battery" sets quality "low" and "30" frames. The
         // unknown shadow value "x" falls back to an empty string.
         const Json& s = d["settings"];
         EXPECT_EQ(s["sound"], false);
         EXPECT_EQ(s["music_volume"], 0.65);
         EXPECT_EQ(s["graphics_quality"], "low");
         EXPECT_EQ(s["graphics_fps"], "30");
         EXPECT_EQ(s["graphics_shadows"], "");
         // These two keys are left out when the file lacks them. The full record below shows that
         // a stored lobby_palette is kept.
         EXPECT_FALSE(s.contains("lobby_palette"));
         EXPECT_FALSE(s.contains("show_fps"));
         // This is six more keys than a fresh record's 19 settings, so a loaded settings object
         // must not be expected to equal SETTINGS.
         EXPECT_EQ(s.size(), 25u);
       }},
      {"outfit slots filled",
       v4({{"outfit", {{"hat", "crown"}}}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         // The outfit is completed slot by slot: the stored hat stays, and the other seven slots
         // are filled in.
         EXPECT_EQ(d["outfit"]["hat"], "crown");
         EXPECT_EQ(d["outfit"]["wings"], "none");
         EXPECT_EQ(d["outfit"].size(), 8u);
       }},
      {"unknown keys carried",
       v4({{"future_key", {{"a", 1}}}, {"wallet_migration", "note"}}),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         // Keys the store does not know pass through unchanged. wallet_migration is not checked
         // for shape either, so plain text survives where a conversion would write an object.
         EXPECT_EQ(d["future_key"], (Json{{"a", 1}}));
         EXPECT_EQ(d["wallet_migration"], "note");
       }},
      {"a full realistic record",
       fixture("v4_full.json"),
       {},
       {},
       false,
       false,
       false,
       [](const Json& d) {
         EXPECT_EQ(d["coins"], 48210);
         EXPECT_EQ(d["owned"].size(), 60u);
         EXPECT_EQ(d["settings"]["graphics_quality"], "high");
         EXPECT_EQ(d["settings"]["lobby_palette"], "royal");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is made inside the loop, so a backup or copy from one row cannot rescue the next.
    Folder f;
    if (c.main) f.put("", *c.main);
    if (c.bak) f.put(".bak", *c.bak);
    if (c.pre) f.put(".pre-wallet-v4", *c.pre);
    ProgressStore store = f.store();
    store.load_progress();
    EXPECT_EQ(store.save_blocked, c.blocked);
    EXPECT_EQ(store.migrated, c.migrated);
    EXPECT_EQ(store.preserve_backup(), c.from_bak);
    if (c.check) c.check(store.data);
    if (c.blocked) {
      // Nothing valid is ever overwritten by defaults: a blocked store never writes.
      EXPECT_FALSE(store.save_progress());
      // Comparing optionals also covers files that were absent. With only a ".pre-wallet-v4" copy
      // present, the refused save must not create a main file.
      EXPECT_EQ(f.get(""), c.main);
      EXPECT_EQ(f.get(".bak"), c.bak);
      EXPECT_TRUE(f.temps().empty());
    }
  }
}

TEST(ProgressStoreLoad, MainFileThatIsAFolderFallsBackToBak) {
  Folder f;
  // Creating the inner folder also turns progress.json itself into a non-empty folder, so the path
  // exists but cannot be read as a file.
  engine::make_dirs(f.main() + "/inner");
  f.put(".bak", v4({{"coins", 9}}));
  ProgressStore store = f.store();
  store.load_progress();
  EXPECT_FALSE(store.save_blocked);
  EXPECT_EQ(store.data["coins"], 9);
  // The rename over a non-empty folder fails even for root: the save reports it.
  EXPECT_FALSE(store.save_progress());
  EXPECT_TRUE(engine::is_dir(f.main() + "/inner"));
}

// Follows one old record through its whole life: conversion on load, first save, reload and second
// save.
TEST(ProgressStoreMigration, Version3TokensBecomeCoinsWithAVerifiedCopy) {
  Folder f;
  const std::string legacy = fixture("v3_tokens.json");
  f.put("", legacy);
  ProgressStore store = f.store();
  store.load_progress();
  ASSERT_FALSE(store.save_blocked);
  EXPECT_TRUE(store.migrated);
  const Json& d = store.data;
  // The 10 tokens are exchanged at a rate of 5, which adds 50 coins to the 100 that the file held.
  EXPECT_EQ(d["coins"], 150);
  EXPECT_FALSE(d.contains("tokens"));
  EXPECT_EQ(d["version"], 4);
  EXPECT_EQ(d["wallet_schema"], "koin-diamond-v1");
  EXPECT_EQ(d["wallet_migration"],
            (Json{{"from_schema", 3}, {"legacy_tokens", 10}, {"koin_added", 50}, {"rate", 5}}));
  EXPECT_EQ(d["schema_history"], Json::array({"v3->v4 wallet"}));
  EXPECT_EQ(d["login_streak"], 4);
  EXPECT_EQ(d["owned"], Json::array({0, 1, 17, 24, 3}));
  // The copy already exists after the load, before any save, and matches the old file byte for
  // byte. The conversion depends on it: the next table shows that a load which cannot make this
  // copy blocks.
  EXPECT_EQ(f.get(".pre-wallet-v4"), legacy);
  EXPECT_TRUE(f.temps().empty());

  ASSERT_TRUE(store.save_progress());
  EXPECT_EQ(f.get(".bak"), legacy);  // the pre-conversion file, until the next save
  // A second store proves that the conversion runs once. If the saved file were converted again,
  // the coins or the single history entry would change.
  ProgressStore again = f.store();
  again.load_progress();
  EXPECT_FALSE(again.migrated);
  EXPECT_FALSE(again.save_blocked);
  EXPECT_EQ(again.data["coins"], 150);
  EXPECT_EQ(again.data["schema_history"].size(), 1u);
  ASSERT_TRUE(again.save_progress());
  // The second save moves the converted record into ".bak", so from then on the old bytes are no
  // longer found there.
  EXPECT_NE(f.get(".bak"), legacy);
}

TEST(ProgressStoreMigration, TableOfLegacyCases) {
  // Converts to 10 + 4 * 5 = 30 coins. The record below has no tokens, so its 40 coins stay as
  // they are.
  const std::string v2 = R"({"version":2,"coins":10,"diamonds":1,"tokens":4})";
  const std::string v3tx = R"({"version":3,"coins":40,"diamonds":0,"wallet_transactions":{}})";
  // A null note marks a row that must not convert. Such rows expect 100 coins, the default,
  // because a blocked load does not keep the legacy balance.
  struct Case {
    const char* name;
    std::string main;
    std::optional<std::string> pre;
    std::function<void()> arm;
    bool blocked;
    const char* note;
    int64_t coins;
  };
  // A copy left by an interrupted run is accepted only if its bytes equal the main file; any other
  // content blocks, since replacing it could lose an older record. The overflow row is chosen to
  // miss by one: 999,999,999,951 + 10 * 5 = 1,000,000,000,001, just above the limit of 10^12.
  const Case cases[] = {
      {"version 2 with tokens", v2, {}, nullptr, false, "v2->v4 wallet", 30},
      {"version 3 transactions without tokens", v3tx, {}, nullptr, false, "v3->v4 wallet", 40},
      {"interrupted conversion reuses an identical copy", v2, v2, nullptr, false, "v2->v4 wallet",
       30},
      {"a different pre-migration copy blocks", v2, std::string("{\"other\":1}"), nullptr, true,
       nullptr, 100},
      {"the copy fails", v2, {}, [] { IoFaults::fail_next(IoOp::Copy); }, true, nullptr, 100},
      {"the copy's rename fails",
       v2,
       {},
       [] { IoFaults::fail_next(IoOp::Rename); },
       true,
       nullptr,
       100},
      {"version 2 without tokens",
       R"({"version":2,"coins":10,"diamonds":1})",
       {},
       nullptr,
       true,
       nullptr,
       100},
      {"version 3 with tokens and transactions",
       R"({"version":3,"coins":1,"diamonds":0,"tokens":1,"wallet_transactions":{}})",
       {},
       nullptr,
       true,
       nullptr,
       100},
      {"version 3 overflow",
       R"({"version":3,"coins":999999999951,"diamonds":0,"tokens":10})",
       {},
       nullptr,
       true,
       nullptr,
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    engine::ScopedIoFaults guard;
    f.put("", c.main);
    if (c.pre) f.put(".pre-wallet-v4", *c.pre);
    // Armed only after the files are in place, so the fault is left for the store's own copy and
    // not spent on the setup.
    if (c.arm) c.arm();
    ProgressStore store = f.store();
    store.load_progress();
    EXPECT_EQ(store.save_blocked, c.blocked);
    EXPECT_EQ(store.data["coins"], c.coins);
    // On success the copy holds the legacy bytes. When blocked, an earlier copy must be unchanged
    // and a failed attempt must leave none behind.
    if (c.note) {
      EXPECT_TRUE(store.migrated);
      EXPECT_EQ(store.data["schema_history"], Json::array({c.note}));
      EXPECT_EQ(f.get(".pre-wallet-v4"), c.main);
    } else {
      EXPECT_EQ(f.get(".pre-wallet-v4"), c.pre);
    }
    // Loading does not rewrite the main file, even after a successful conversion. The new form
    // reaches the disk only through save_progress.
    EXPECT_EQ(f.get(""), c.main);
  }
}

TEST(ProgressStoreSave, FirstAndLaterSavesKeepAByteExactBak) {
  Folder f;
  ProgressStore store = f.store();
  store.load_progress();
  ASSERT_TRUE(store.save_progress());
  // With no earlier main file there is nothing to keep, so the first save must not produce a
  // ".bak".
  EXPECT_FALSE(engine::exists(f.at(".bak")));
  EXPECT_TRUE(f.temps().empty());
  const std::string first = f.get("").value();
  auto parsed = engine::parse_json(first);
  ASSERT_TRUE(parsed.has_value());
  // Comparing the parsed file with the whole record shows that the save neither drops nor alters a
  // key.
  EXPECT_EQ(*parsed, store.data);

  store.data["coins"] = 5;
  ASSERT_TRUE(store.save_progress());
  EXPECT_EQ(f.get(".bak"), first);
  EXPECT_TRUE(f.temps().empty());
  EXPECT_EQ(engine::parse_json(f.get("").value()).value()["coins"], 5);
}

// Also shows that a store can save its defaults without a load before it. Both missing folder
// levels have to be created.
TEST(ProgressStoreSave, CreatesAMissingUserFolder) {
  TempDir dir;
  ProgressStore store(dir.file("a/b/progress.json"));
  ASSERT_TRUE(store.save_progress());
  EXPECT_TRUE(engine::is_file(dir.file("a/b/progress.json")));
}

// The main file is broken here, so the usual step of turning it into ".bak" would replace the only
// valid record with "[]". preserve_backup() suppresses that step for one successful save.
TEST(ProgressStoreSave, RecordFromBakLeavesBakUntilTheSecondSave) {
  Folder f;
  const std::string bak = v4({{"coins", 321}});
  f.put("", "[]");
  f.put(".bak", bak);
  ProgressStore store = f.store();
  store.load_progress();
  ASSERT_TRUE(store.preserve_backup());
  ASSERT_TRUE(store.save_progress());
  EXPECT_EQ(f.get(".bak"), bak);
  // The flags clear once a valid main file exists. The second save may then replace the backup,
  // because what moves there is now a good record.
  EXPECT_FALSE(store.preserve_backup());
  EXPECT_FALSE(store.migrated);
  const std::string main_now = f.get("").value();
  ASSERT_TRUE(store.save_progress());
  EXPECT_EQ(f.get(".bak"), main_now);
}

TEST(ProgressStoreSave, RefusesInvalidRecordsWithoutTouchingFiles) {
  struct Case {
    const char* name;
    // Alters the store after a clean load, which shows that save_progress checks the record again
    // and does not rely on the checks made while loading.
    std::function<void(ProgressStore&)> spoil;
  } cases[] = {
      {"blocked", [](ProgressStore& s) { s.save_blocked = true; }},
      {"version 3", [](ProgressStore& s) { s.data["version"] = 3; }},
      {"version text", [](ProgressStore& s) { s.data["version"] = "4"; }},
      {"other wallet schema", [](ProgressStore& s) { s.data["wallet_schema"] = "koin-v2"; }},
      {"tokens key", [](ProgressStore& s) { s.data["tokens"] = 0; }},
      {"negative coins", [](ProgressStore& s) { s.data["coins"] = -1; }},
      {"fractional coins", [](ProgressStore& s) { s.data["coins"] = 12.5; }},
      {"coins above 10^12", [](ProgressStore& s) { s.data["coins"] = 1'000'000'000'001LL; }},
      {"diamonds missing", [](ProgressStore& s) { s.data.erase("diamonds"); }},
      {"diamonds null", [](ProgressStore& s) { s.data["diamonds"] = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.put("", v4({{"coins", 50}}));
    f.put(".bak", v4({{"coins", 40}}));
    ProgressStore store = f.store();
    store.load_progress();
    c.spoil(store);
    EXPECT_FALSE(store.save_progress());
    // Building the text again gives the same bytes, so this compares exact file content and not
    // just the coins.
    EXPECT_EQ(f.get(""), v4({{"coins", 50}}));
    EXPECT_EQ(f.get(".bak"), v4({{"coins", 40}}));
    EXPECT_TRUE(f.temps().empty());
  }
}

// Writes, copies and renames that fail: the main file always keeps its last valid state.
TEST(ProgressStoreSave, FailuresLeaveTheMainFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const Folder&)> arm;
    bool recovers;  // a later save without the fault succeeds
  };
  // The second argument of fail_next is the number of matching calls to let through first. Rename
  // with 1 spares the ".bak" rename and hits the one onto the main file. A Copy fault fails the
  // backup step outright, while a Link fault only makes the save fall back to copying.
  const Case cases[] = {
      {"write fault", [](const Folder&) { IoFaults::fail_next(IoOp::Write); }, true},
      {"fsync of the new record fails", [](const Folder&) { IoFaults::fail_next(IoOp::Sync); },
       true},
      {"link to .bak fails", [](const Folder&) { IoFaults::fail_next(IoOp::Copy); }, true},
      {"rename of the .bak link fails", [](const Folder&) { IoFaults::fail_next(IoOp::Rename); },
       true},
      {"final rename fails", [](const Folder&) { IoFaults::fail_next(IoOp::Rename, 1); }, true},
      // Without hard links the previous main file is copied to ".bak" instead.
      {"no hard links: copy to .bak fails",
       [](const Folder&) {
         // Two faults are needed: the first forces the copying path, the second breaks it.
         IoFaults::fail_next(IoOp::Link);
         IoFaults::fail_next(IoOp::Copy);
       },
       true},
      {"no hard links: fsync of the .bak copy fails",
       [](const Folder&) {
         // On this path the first sync belongs to the new record, so skipping one reaches the sync
         // of the ".bak" copy.
         IoFaults::fail_next(IoOp::Link);
         IoFaults::fail_next(IoOp::Sync, 1);
       },
       true},
      {"no hard links: rename of the .bak copy fails",
       [](const Folder&) {
         IoFaults::fail_next(IoOp::Link);
         IoFaults::fail_next(IoOp::Rename);
       },
       true},
      {"no hard links: folder fsync after the .bak rename fails",
       [](const Folder&) {
         // Skips the syncs of the new record and of the copy, and hits the folder sync that
         // follows the ".bak" rename. The save has to stop there, before the rename onto the main
         // file.
         IoFaults::fail_next(IoOp::Link);
         IoFaults::fail_next(IoOp::Sync, 2);
       },
       true},
      {".bak is a non-empty folder",
       [](const Folder& f) { engine::make_dirs(f.at(".bak") + "/x"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    engine::ScopedIoFaults guard;
    const std::string before = v4({{"coins", 50}});
    f.put("", before);
    ProgressStore store = f.store();
    store.load_progress();
    // Makes the record in memory differ from the file, so a main file changed by a failed save
    // cannot go unnoticed.
    store.data["coins"] = 60;
    // Comes after the setup and the load, since their own I/O could use up the fault or shift its
    // count.
    c.arm(f);
    EXPECT_FALSE(store.save_progress());
    EXPECT_EQ(f.get(""), before);
    EXPECT_TRUE(f.temps().empty());
    // A fault still armed would mean that the save failed before reaching the intended step, and
    // the row would pass for the wrong reason.
    EXPECT_FALSE(IoFaults::armed(IoOp::Write) || IoFaults::armed(IoOp::Copy) ||
                 IoFaults::armed(IoOp::Rename) || IoFaults::armed(IoOp::Sync) ||
                 IoFaults::armed(IoOp::Link));
    if (c.recovers) {
      // The same store object is used again, so a failed save must leave no state in it that
      // blocks a retry. The row with a folder at ".bak" is left out because that obstacle remains.
      EXPECT_TRUE(store.save_progress());
      EXPECT_EQ(engine::parse_json(f.get("").value()).value()["coins"], 60);
      EXPECT_EQ(f.get(".bak"), before);
    }
  }
}

// ".bak" is the very file the previous save wrote, not a copy of it, and after the save it no
// longer shares anything with the main file.
TEST(ProgressStoreSave, BakIsThePreviousMainFileItself) {
  Folder f;
  f.put("", v4({{"coins", 50}}));
  ProgressStore store = f.store();
  store.load_progress();
  // Returns the inode number and the count of hard links. The lambda returns a value, so it uses
  // EXPECT, as a fatal ASSERT works only in functions returning void; the zeroed struct keeps the
  // result defined if stat fails.
  auto inode = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return std::pair(st.st_ino, st.st_nlink);
  };
  // Two rounds cover different starts: first there is no ".bak" and the test wrote the main file,
  // then a ".bak" has to be replaced and the store wrote the main file.
  for (int coins : {60, 70}) {
    const auto before = inode(f.main());
    const std::optional<std::string> old = f.get("");
    store.data["coins"] = coins;
    ASSERT_TRUE(store.save_progress());
    // An equal inode proves that ".bak" is the old file under another name; a copy would have a
    // new one.
    EXPECT_EQ(inode(f.at(".bak")).first, before.first);
    // During the save the old file briefly has two names. The final rename takes the main name
    // away from it, so each file must end with a single link.
    EXPECT_EQ(inode(f.at(".bak")).second, 1u);
    EXPECT_EQ(inode(f.main()).second, 1u);
    EXPECT_NE(inode(f.main()).first, before.first);
    EXPECT_EQ(f.get(".bak"), old);
    EXPECT_EQ(engine::parse_json(f.get("").value()).value()["coins"], coins);
    EXPECT_TRUE(f.temps().empty());
  }
}

// The last step, the folder fsync after the rename, fails: the save reports the failure, yet each
// name holds a whole record (the new one as main, the previous one as ".bak"), and the next save
// goes through.
TEST(ProgressStoreSave, FailedFinalFolderSyncLeavesWholeRecords) {
  Folder f;
  engine::ScopedIoFaults guard;
  const std::string before = v4({{"coins", 50}});
  f.put("", before);
  ProgressStore store = f.store();
  store.load_progress();
  store.data["coins"] = 60;
  // With hard links a save syncs twice: first the new record, then the folder. Skipping one hits
  // the folder sync, when both renames have already happened.
  IoFaults::fail_next(IoOp::Sync, 1);
  // A false result therefore does not prove that the old record is still the main one; the reload
  // below finds 60 coins.
  EXPECT_FALSE(store.save_progress());
  EXPECT_FALSE(IoFaults::armed(IoOp::Sync));
  EXPECT_EQ(f.get(".bak"), before);
  EXPECT_TRUE(f.temps().empty());
  ProgressStore reloaded = f.store();
  reloaded.load_progress();
  EXPECT_FALSE(reloaded.save_blocked);
  EXPECT_EQ(reloaded.data["coins"], 60);
  store.data["coins"] = 70;
  EXPECT_TRUE(store.save_progress());
  // The save that reported failure still counts as the previous state, so its 60 coins move to
  // ".bak" and not the original 50.
  EXPECT_EQ(engine::parse_json(f.get(".bak").value()).value()["coins"], 60);
  EXPECT_EQ(engine::parse_json(f.get("").value()).value()["coins"], 70);
}

// A parent that is a plain file cannot become a folder, and the save must fail without replacing
// or emptying it.
TEST(ProgressStoreSave, ParentPathThatIsAFileFails) {
  TempDir dir;
  engine::write_file(dir.file("plain"), "x");
  ProgressStore store(dir.file("plain/progress.json"));
  EXPECT_FALSE(store.save_progress());
  EXPECT_EQ(engine::read_file(dir.file("plain")), "x");
}

TEST(ProgressStoreCopy, VerifiedCopyAndItsFailures) {
  Folder f;
  engine::ScopedIoFaults guard;
  // The explicit length keeps the NUL byte: 7 characters of JSON, the NUL and 4 letters make 12.
  // Without it the string would end after 7 bytes, and the test would miss a copy that stops at a
  // NUL.
  const std::string bytes("{\"a\":1}\0tail", 12);
  f.put("", bytes);
  ProgressStore store = f.store();
  ASSERT_TRUE(store._wallet_copy_atomic(f.main(), f.at(".copy")));
  EXPECT_EQ(f.get(".copy"), bytes);
  EXPECT_TRUE(f.temps().empty());
  EXPECT_EQ(engine::sha256_file_hex(f.at(".copy")), engine::sha256_hex(bytes));

  // Each failure has its own target name, so the existence checks cannot be confused by a file
  // from an earlier step.
  EXPECT_FALSE(store._wallet_copy_atomic(f.at(".missing"), f.at(".c2")));
  IoFaults::fail_next(IoOp::Copy);
  EXPECT_FALSE(store._wallet_copy_atomic(f.main(), f.at(".c3")));
  EXPECT_FALSE(engine::exists(f.at(".c3")));
  IoFaults::fail_next(IoOp::Rename);
  EXPECT_FALSE(store._wallet_copy_atomic(f.main(), f.at(".c4")));
  EXPECT_FALSE(engine::exists(f.at(".c4")));
  // A file cannot be renamed over a non-empty folder, so the copy must fail and leave the folder's
  // content alone.
  engine::make_dirs(f.at(".c5") + "/x");
  EXPECT_FALSE(store._wallet_copy_atomic(f.main(), f.at(".c5")));
  EXPECT_TRUE(engine::is_dir(f.at(".c5") + "/x"));
  // The first sync of a copy is that of its temporary file, before the rename, so the target name
  // must never appear.
  IoFaults::fail_next(IoOp::Sync);
  EXPECT_FALSE(store._wallet_copy_atomic(f.main(), f.at(".c6")));
  EXPECT_FALSE(engine::exists(f.at(".c6")));
  EXPECT_TRUE(f.temps().empty());
}

TEST(ProgressStoreDates, ShiftDateText) {
  struct Case {
    const char* date;
    int days;
    // An empty result marks a date that is not valid. 2024-02-30 has the right form but is no
    // calendar day, and it is refused instead of being rolled over into March. The rows for 2024
    // and 2023 differ only in the leap day.
    const char* want;
  } cases[] = {{"2024-03-01", -1, "2024-02-29"},
               {"2023-03-01", -1, "2023-02-28"},
               {"2024-01-01", -1, "2023-12-31"},
               {"2024-12-31", 1, "2025-01-01"},
               {"2024-02-30", -1, ""},
               {"garbage", -1, ""},
               {"", -1, ""}};
  for (const auto& c : cases) EXPECT_EQ(tumblo::shift_date_text(c.date, c.days), c.want) << c.date;
}

// Files that a hostile or broken device leaves: each is a broken file, so ".bak" gets its chance.
TEST(ProgressStoreLoad, HostileMainFilesFallBackToBak) {
  const std::string valid_bak = v4({{"coins", 777}});
  // A valid record padded with spaces to `size` bytes.
  auto padded = [](size_t size) {
    std::string text = v4({{"coins", 5}});
    text.append(size - text.size(), ' ');
    return text;
  };
  struct Case {
    const char* name;
    std::function<void(const Folder&)> make_main;
    bool from_bak;
    int64_t coins;
  };
  // The two padded rows fix the limit as inclusive: a file of exactly MAX_FILE_BYTES is read and
  // gives 5 coins, while one byte more sends the load to the backup with 777.
  const Case cases[] = {
      {"one extra key holding 60,000 nested arrays",
       [](const Folder& f) { f.put("", fixture("deep_nesting.json")); }, true, 777},
      {"valid record one byte over 16 MiB",
       [&](const Folder& f) { f.put("", padded(ProgressStore::MAX_FILE_BYTES + 1)); }, true, 777},
      {"valid record of exactly 16 MiB is still read",
       [&](const Folder& f) { f.put("", padded(ProgressStore::MAX_FILE_BYTES)); }, false, 5},
      {"3 GB file",
       [](const Folder& f) {
         const int fd = ::open(f.main().c_str(), O_WRONLY | O_CREAT, 0644);
         ASSERT_GE(fd, 0);
         // The LL suffix is needed because 3 << 30 is 3,221,225,472, which does not fit in a
         // 32-bit int.
         ASSERT_EQ(::ftruncate(fd, 3LL << 30), 0);  // sparse: no disk space is used
         ::close(fd);
       },
       true, 777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    c.make_main(f);
    f.put(".bak", valid_bak);
    ProgressStore store = f.store();
    store.load_progress();
    EXPECT_FALSE(store.save_blocked);
    EXPECT_EQ(store.preserve_backup(), c.from_bak);
    EXPECT_EQ(store.data["coins"], c.coins);
    // The file at the exact limit loads normally, so the recovery checks below do not apply to it.
    if (!c.from_bak) continue;
    EXPECT_TRUE(store.migrated);
    ASSERT_TRUE(store.save_progress());
    // One save repairs the main file from the recovered record and leaves the good backup as it
    // was.
    EXPECT_EQ(engine::parse_json(f.get("").value()).value()["coins"], 777);
    EXPECT_EQ(f.get(".bak"), valid_bak);
  }
  // Without a ".bak" the broken main file blocks saving: it is never overwritten by defaults.
  Folder f;
  const std::string deep = fixture("deep_nesting.json");
  f.put("", deep);
  ProgressStore store = f.store();
  store.load_progress();
  EXPECT_TRUE(store.save_blocked);
  EXPECT_FALSE(store.save_progress());
  EXPECT_EQ(f.get(""), deep);
}

TEST(ProgressStoreLoad, HugeCountersAreHeldToTheCountRange) {
  Folder f;
  f.put("", fixture("huge_counters.json"));
  ProgressStore store = f.store();
  store.load_progress();
  ASSERT_FALSE(store.save_blocked);
  // A reference, not a copy: the checks after the rule calls below read the changed record through
  // it.
  const Json& d = store.data;
  const int64_t max = ProgressStore::MAX_COUNT;
  EXPECT_EQ(d["xp"], max);
  EXPECT_EQ(d["completed"], max);
  EXPECT_EQ(d["quests_done"], max);
  EXPECT_EQ(d["login_streak"], max);
  EXPECT_EQ(d["best_login_streak"], max);
  EXPECT_EQ(d["gift_streak"], 0);
  EXPECT_EQ(d["stomps"], max);
  EXPECT_EQ(d["endless_runs"], max);
  // The range also applies inside nested objects, entry by entry: too large becomes the maximum,
  // negative becomes 0, and an ordinary 2 is left alone.
  EXPECT_EQ(d["stars"], (Json{{"1", max}, {"2", max}, {"3", 0}, {"4", 2}}));
  EXPECT_EQ(d["quest_progress"], (Json{{"clear", max}, {"coin", 0}}));
  for (std::string_view key : ProgressStore::COUNTER_KEYS) {
    EXPECT_TRUE(d[std::string(key)].is_number_integer()) << key;
  }

  // Every rule that adds to a counter saturates (the sanitizer build checks for overflow).
  store.complete(1, 3, 12.0);
  store.complete(5, 3, 12.0);
  // Adding the largest 64-bit value to a counter already at its maximum would overflow a plain
  // signed addition, which is undefined behaviour in C++. The smallest value below tests the other
  // end, where the count stops at 0.
  store.add_xp(std::numeric_limits<int64_t>::max());
  store.quest_add("clear", std::numeric_limits<int64_t>::max());
  store.quest_add("coin", std::numeric_limits<int64_t>::min());
  EXPECT_EQ(store.claim_quest("clear"), 15);
  EXPECT_EQ(store.claim_gift()["coins"], 60);
  EXPECT_EQ(store.level_tokens_left(), 35);  // a negative stored count pays no extra bonus
  EXPECT_EQ(d["xp"], max);
  EXPECT_EQ(d["completed"], max);
  EXPECT_EQ(d["quests_done"], max);
  EXPECT_EQ(d["login_streak"], max);
  EXPECT_EQ(d["quest_progress"]["clear"], max);
  EXPECT_EQ(d["quest_progress"]["coin"], 0);
  EXPECT_EQ(d["level_stats"]["1"]["clears"], max);
  // Two levels already hold the maximum, so the sum has to saturate as well as the single entries.
  EXPECT_EQ(store.total_stars(), max);
  EXPECT_EQ(store.player_level(), 91288);
  EXPECT_GE(store.xp_progress(), 0.0);

  // The saved record keeps the held values: nothing negative is ever written.
  Json saved = engine::parse_json(f.get("").value()).value();
  EXPECT_EQ(saved["xp"], max);
  EXPECT_EQ(saved["stars"]["1"], max);
}

TEST(ProgressStoreLoad, LongProfileNamesAreCutToTheNameLimit) {
  // A 100,000-character name cost seconds in the lobby on every way into a run: its name label
  // ellipsizes by dropping one glyph at a time and measuring the whole line again.
  auto repeat = [](std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
  };
  // An overlong name is shortened and does not block the load, whereas a null name does.
  // "Pemain-Tumblo-123" has 17 characters and loses its last. Twenty "é" take 40 bytes in UTF-8
  // and must keep 16 characters, or 32 bytes; a cut at 16 bytes would leave only 8.
  struct Case {
    const char* what;
    std::string stored, loaded;
  } cases[] = {
      {"100,000 letters", std::string(100000, 'a'), std::string(16, 'a')},
      {"just over", "Pemain-Tumblo-123", "Pemain-Tumblo-12"},
      {"at the limit", "Pemain-Tumblo-12", "Pemain-Tumblo-12"},
      {"characters, not bytes", repeat("é", 20), repeat("é", 16)},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.put("", v4({{"profile_name", c.stored}}));
    ProgressStore store = f.store();
    store.load_progress();
    ASSERT_FALSE(store.save_blocked);
    EXPECT_EQ(store.data["profile_name"], c.loaded);
  }
}

TEST(ProgressStoreCounters, AddCountSaturatesBothWays) {
  const int64_t max = ProgressStore::MAX_COUNT;
  const int64_t big = std::numeric_limits<int64_t>::max();
  const int64_t small = std::numeric_limits<int64_t>::min();
  // The first number is held to the range before the second is added, so -5 and 7 give 7 and not
  // 2. The second may be negative: 0 and -1 stay at 0, and the two 64-bit extremes together also
  // end at 0.
  struct Case {
    int64_t a, b, want;
  } cases[] = {{1, 2, 3},       {max, 1, max}, {big, big, max},   {small, small, 0},
               {big, small, 0}, {0, -1, 0},    {max - 1, 1, max}, {-5, 7, 7}};
  for (const auto& c : cases) EXPECT_EQ(ProgressStore::add_count(c.a, c.b), c.want) << c.a << c.b;
  // A value that is not a number passes through unchanged. Fractions are cut and not rounded, so
  // 41.9 gives 41.
  EXPECT_EQ(ProgressStore::clamp_count(Json("x")), Json("x"));
  EXPECT_EQ(ProgressStore::clamp_count(Json(-0.5)), 0);
  EXPECT_EQ(ProgressStore::clamp_count(Json(41.9)), 41);
}

// Every step that writes reaches the disk before the name that points at it changes: the new
// record is fsynced before its rename, ".bak" is a second name of the previous main file (whose
// data was fsynced when it was saved), and one folder fsync after the last rename makes both
// names durable. Without hard links ".bak" is a fsynced copy, its rename flushed on its own.
TEST(ProgressStoreSave, SyncsFileThenFolderInOrder) {
  using engine::IoEvent;
  using engine::IoStep;
  Folder f;
  f.put("", v4({{"coins", 50}}));
  ProgressStore store = f.store();
  store.load_progress();
  // Tracing starts after the load, so the list holds the steps of the save alone.
  engine::ScopedIoTrace trace;
  ASSERT_TRUE(store.save_progress());
  const std::vector<IoEvent> events = trace.take();
  // A fatal check, because the lines below index into the list.
  ASSERT_EQ(events.size(), 8u);
  // Temporary names vary from one save to the next, so they are taken from the trace. Only their
  // prefix is fixed, which keeps them in the same folder as their target, where a rename can
  // replace the file in one step.
  const std::string tmp = events[0].path;
  const std::string bak_tmp = events[4].to;
  EXPECT_TRUE(tmp.starts_with(f.main() + ".tmp."));
  EXPECT_TRUE(bak_tmp.starts_with(f.at(".bak") + ".tmp."));
  const std::string dir = f.dir.path();
  EXPECT_EQ(events, (std::vector<IoEvent>{
                        {IoStep::Open, tmp, ""},
                        {IoStep::Write, tmp, ""},
                        {IoStep::SyncFile, tmp, ""},
                        {IoStep::Close, tmp, ""},
                        {IoStep::Link, f.main(), bak_tmp},
                        {IoStep::Rename, bak_tmp, f.at(".bak")},
                        {IoStep::Rename, tmp, f.main()},
                        {IoStep::SyncDir, dir, ""},
                    }));

  engine::ScopedIoFaults guard;
  // The refused link leaves no event. The 12 steps are four for the new record, six for the copy
  // up to its folder sync, and two for the final rename and sync. The backup is thus durable
  // before the main name changes.
  IoFaults::fail_next(IoOp::Link);
  ASSERT_TRUE(store.save_progress());
  const std::vector<IoEvent> copied = trace.take();
  ASSERT_EQ(copied.size(), 12u);
  const std::string tmp2 = copied[0].path;
  const std::string copy_tmp = copied[4].path;
  EXPECT_TRUE(copy_tmp.starts_with(f.at(".bak") + ".tmp."));
  EXPECT_EQ(copied, (std::vector<IoEvent>{
                        {IoStep::Open, tmp2, ""},
                        {IoStep::Write, tmp2, ""},
                        {IoStep::SyncFile, tmp2, ""},
                        {IoStep::Close, tmp2, ""},
                        {IoStep::Open, copy_tmp, ""},
                        {IoStep::Write, copy_tmp, ""},
                        {IoStep::SyncFile, copy_tmp, ""},
                        {IoStep::Close, copy_tmp, ""},
                        {IoStep::Rename, copy_tmp, f.at(".bak")},
                        {IoStep::SyncDir, dir, ""},
                        {IoStep::Rename, tmp2, f.main()},
                        {IoStep::SyncDir, dir, ""},
                    }));

  // The pre-migration copy of a legacy record is made the same way.
  Folder legacy;
  legacy.put("", fixture("v3_tokens.json"));
  ProgressStore migrating = legacy.store();
  // Discards what was recorded so far, leaving the load's own steps.
  trace.take();
  migrating.load_progress();
  const std::vector<IoEvent> copy = trace.take();
  // Six steps are the entire output of a converting load: the copy is written, synced, closed and
  // renamed, then the folder is synced. None of them touches the main file.
  ASSERT_EQ(copy.size(), 6u);
  EXPECT_EQ(copy[2].step, IoStep::SyncFile);
  EXPECT_EQ(copy[4], (IoEvent{IoStep::Rename, copy[0].path, legacy.at(".pre-wallet-v4")}));
  EXPECT_EQ(copy[5], (IoEvent{IoStep::SyncDir, legacy.dir.path(), ""}));
}

// Temporary names are never shared: leftovers of an older build, or of another writer, neither
// block a save nor get used by it.
TEST(ProgressStoreSave, StaleTemporaryFilesDoNotBlockTheSave) {
  Folder f;
  f.put("", v4({{"coins", 50}}));
  // Non-empty folders are the hardest leftovers, as they can be neither opened for writing nor
  // replaced by a rename. A save that used these fixed names would fail.
  engine::make_dirs(f.at(".tmp") + "/x");
  engine::make_dirs(f.at(".bak.tmp") + "/x");
  ProgressStore store = f.store();
  store.load_progress();
  store.data["coins"] = 60;
  ASSERT_TRUE(store.save_progress());
  EXPECT_EQ(engine::parse_json(f.get("").value()).value()["coins"], 60);
  EXPECT_EQ(f.get(".bak"), v4({{"coins", 50}}));
  // The folders must survive, so the save may not clean up names it did not create. temps() is of
  // no use in this test because it would list both of them.
  EXPECT_TRUE(engine::is_dir(f.at(".tmp") + "/x"));
  EXPECT_TRUE(engine::is_dir(f.at(".bak.tmp") + "/x"));
}
