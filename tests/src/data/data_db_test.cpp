/*
 * Checks the game's read-only catalogue: level index, level files, skins, heroes, items and
 * emotes. A DataDB built without a path reads the packaged data, while the tests for bad input
 * give it a fixture folder or a temporary one as root. Problems do not throw; they are collected
 * in load_errors in the order they occur, and lookups then answer with empty objects or default
 * values. Level files are read on demand through a small cache, and level_reads counts the file
 * reads so that hits and misses can be told apart.
 */
#include "src/data/data_db.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <type_traits>

#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "src/core/progress_store.hpp"
#include "src/level/endless_gen.hpp"
#include "tests/engine/io/temp_dir.hpp"

namespace tumblo {
namespace {

using engine::Json;

// The returned folder serves as a DataDB root, so the catalogue files are expected below its data
// subfolder.
std::string catalog_fixture(const char* name) {
  return std::string(TUMBLO_FIXTURE_DIR) + "/catalog/" + name;
}

// Every file below a folder with its content, to prove that reading wrote nothing.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const std::string& name : engine::list_dir(dir)) {
    std::string path = dir + "/" + name;
    if (engine::is_dir(path)) {
      // Keys are paths relative to the starting folder: levels/01.json found inside data becomes
      // data/levels/01.json.
      for (auto& [k, v] : snapshot(path)) out[name + "/" + k] = v;
    } else {
      // A file that cannot be read still gets an entry, so its appearance or removal shows up when
      // two snapshots are compared.
      out[name] = engine::read_file(path).value_or("<unreadable>");
    }
  }
  return out;
}

TEST(DataDBPackaged, ReadsTheCatalogueAndIndexWithoutErrors) {
  DataDB db;
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(db.load_errors().empty()) << db.load_errors().front();
  EXPECT_EQ(db.level_count(), 30);
  EXPECT_EQ(db.level_info(0)["name"], "Langkah Pertama");
  // Both ends are checked: with 30 levels the last valid index is 29, and 30 and -1 give an empty
  // object.
  EXPECT_EQ(db.level_info(30), Json::object());
  EXPECT_EQ(db.level_info(-1), Json::object());
  EXPECT_EQ(db.levels_in_world(4), (std::vector<int>{24, 25, 26, 27, 28, 29}));
  EXPECT_TRUE(db.levels_in_world(5).empty());
  // An index without a level, such as 99, falls back to world 0, so the result alone does not
  // prove that the level exists.
  EXPECT_EQ(db.world_of(13), 2);
  EXPECT_EQ(db.world_of(99), 0);
}

TEST(DataDBPackaged, SkinCatalogueMatchesHeroesRaritiesAndTheStarterSkins) {
  DataDB db;
  std::set<int64_t> ids;
  for (const Json& e : db.skins()) ids.insert(engine::int_of(e, "id"));
  for (int64_t id : ProgressStore::STARTER_SKINS) {
    EXPECT_TRUE(ids.count(id)) << id;
    EXPECT_TRUE(db.skin_can_purchase(id));
    EXPECT_EQ(engine::int_of(db.skin(id), "price"), 0) << id;  // owned from the start
  }
  // Ids 0 to 59 must be present without a gap, because the range checks below derive hero grades
  // from the id itself.
  for (int64_t id = 0; id <= 59; ++id) EXPECT_TRUE(ids.count(id)) << id;
  for (int64_t pass : {60, 61, 62}) EXPECT_FALSE(ids.count(pass)) << "account skin " << pass;
  const std::set<std::string> rarities(DataDB::RARITY_ORDER.begin(), DataDB::RARITY_ORDER.end());
  for (const Json& e : db.skins()) {
    const int64_t id = engine::int_of(e, "id");
    SCOPED_TRACE(id);
    EXPECT_FALSE(engine::str_of(e, "name").empty());
    EXPECT_TRUE(rarities.count(db.skin_rarity(id)));
    const std::string currency = db.skin_currency(id);
    EXPECT_TRUE(currency == "coin" || currency == "diamond");
    EXPECT_GE(engine::int_of(e, "price"), 0);
    auto hero = db.hero_for_skin(id);
    // Ids below 24 are the classic skins, which name no hero. From 24 on the entry's own hero
    // field must agree with the lookup by skin id, since the two could drift apart.
    if (id < 24) {
      EXPECT_FALSE(e.contains("hero"));
      EXPECT_EQ(db.skin_rarity(id), "klasik");
    } else {
      ASSERT_TRUE(hero.has_value());
      EXPECT_EQ(engine::str_of(e, "hero"), hero->id);
    }
    // Id 27 gives 1 + 3 % 6 = 4, the epic grade; id 30 starts the next hero at index 1 again.
    // Index 0 is not one of the six hero grades.
    if (id >= 24 && id <= 53) {
      // Six grades per hero, in the order common, rare, special, epic, legend, mythic.
      EXPECT_EQ(db.skin_rarity(id), DataDB::RARITY_ORDER[static_cast<size_t>(1 + (id - 24) % 6)]);
    }
    // These skins have a catalogue entry but are not for sale.
    if (id >= 54 && id <= 58) {
      EXPECT_FALSE(db.skin_can_purchase(id));
    }
    // Skins with price 0 are skipped, since no currency is spent on them. For id 26 the grade
    // offset is 2, so it costs coins; for id 27 it is 3, so it costs diamonds.
    if (db.skin_can_purchase(id) && engine::int_of(e, "price") > 0 && id >= 24) {
      // Hero grades from epic up are premium and cost diamonds.
      EXPECT_EQ(currency, (id - 24) % 6 >= 3 || id == 59 ? "diamond" : "coin");
    }
  }
  EXPECT_EQ(db.skins_for_hero("Dizo").size(), 7u);  // six grades and Santa Dizo
  EXPECT_EQ(db.classic_skins().size(), 24u);
}

TEST(DataDBLevels, CachedLevelsAreSharedReadOnlyViews) {
  // Both properties are checked at compile time: callers share ownership of a level but cannot
  // write through the reference, which would change it for all other holders.
  static_assert(std::is_same_v<LevelRef, std::shared_ptr<const LevelData>>);
  static_assert(std::is_const_v<std::remove_reference_t<decltype(*std::declval<LevelRef>())>>);
  DataDB db;
  LevelRef a = db.get_level(0);
  LevelRef b = db.get_level(0);
  // Equal addresses prove that the second call returned the cached object and not an equal copy.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(db.level_reads(), 1);
  EXPECT_TRUE(level_is_extended(*a));
  // A caller that wants to change a level works on its own copy; the shared one stays as it was.
  LevelData mine = *a;
  mine["coins"].clear();
  EXPECT_GT(level_count(*db.get_level(0), "coins"), 0);
  // After eight other levels the file is read again; the old holder keeps a valid record.
  const LevelData before = *a;
  // The cache holds eight levels, so levels 1 to 8 push out level 0. One read for level 0 plus
  // eight for these makes 9, and asking for level 0 again makes 10.
  for (int i = 1; i <= 8; ++i) db.get_level(i);
  EXPECT_EQ(db.level_reads(), 9);
  LevelRef c = db.get_level(0);
  EXPECT_EQ(db.level_reads(), 10);
  // The reference in a keeps the old object alive, so its address cannot be reused and the
  // comparison is meaningful.
  EXPECT_NE(c.get(), a.get());
  EXPECT_EQ(*a, before);
  EXPECT_EQ(*c, before);
}

TEST(DataDBLevels, RecentUseKeepsALevelCached) {
  DataDB db;
  // Levels 0 to 7 fill the cache exactly. If eviction went by load order, level 8 would push out
  // level 0; by last use it pushes out level 1.
  for (int i = 0; i < 8; ++i) db.get_level(i);
  db.get_level(0);  // 0 becomes the newest; 1 is now the oldest
  db.get_level(8);
  const int reads = db.level_reads();
  db.get_level(0);
  EXPECT_EQ(db.level_reads(), reads);
  // This read proves that level 1 was the one dropped. It has to come last, because loading it
  // evicts another level.
  db.get_level(1);
  EXPECT_EQ(db.level_reads(), reads + 1);
}

TEST(DataDBLevels, EndlessStagesAreFreshAndEqual) {
  DataDB db;
  // Index 1005 stands for endless stage 5, and the second argument is the seed. Both references
  // stay alive, so differing addresses prove that the stage was generated twice and not cached.
  LevelRef a = db.get_level(1005, 42), b = db.get_level(1005, 42);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*a, EndlessGen::generate(5, 42));
  EXPECT_NE((*db.get_level(1005, 43))["platforms"], (*a)["platforms"]);
  // Endless stages are generated and do not count as file reads.
  EXPECT_EQ(db.level_reads(), 0);
}

TEST(DataDBLevels, OutOfRangeIndexIsEmpty) {
  DataDB db;
  EXPECT_TRUE(db.get_level(30)->empty());
  EXPECT_TRUE(db.get_level(-3)->empty());
  ASSERT_FALSE(db.load_errors().empty());
  // File numbers start at 1, so index 30 asks for 31.json. The entry is still the last one
  // although -3 was requested afterwards, so a negative index adds no message.
  EXPECT_EQ(db.load_errors().back(), "File hilang: data/levels/31.json");
}

TEST(DataDBBadInput, FixtureFoldersGiveTheirErrorsAndWriteNothing) {
  struct Case {
    const char* folder;
    std::vector<std::string> errors;
    int level_count;
    size_t skins;
  };
  // The messages are compared as a whole list, so their order matters: level index, skins, then
  // the level count. A missing index is reported twice, once as a missing file and once as a count
  // of 0.
  const Case cases[] = {
      {"index29", {"level_index.json berisi 29 level (diharapkan 30)"}, 29, 2},
      {"skins_object",
       {"File hilang: data/level_index.json", "JSON rusak: data/skins.json",
        "level_index.json berisi 0 level (diharapkan 30)"},
       0,
       0},
      {"no_such_folder",
       {"File hilang: data/level_index.json", "File hilang: data/skins.json",
        "level_index.json berisi 0 level (diharapkan 30)"},
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string root = catalog_fixture(c.folder);
    // Taken before the DataDB exists, so that a write during construction would show as a
    // difference.
    auto before = snapshot(root);
    DataDB db(root);
    EXPECT_EQ(db.load_errors(), c.errors);
    EXPECT_EQ(db.level_count(), c.level_count);
    EXPECT_EQ(db.skins().size(), c.skins);
    EXPECT_EQ(snapshot(root), before);
  }
}

// Level files do not depend on a complete index: level 0 loads, and the single error from
// construction remains the only one.
TEST(DataDBBadInput, LevelsStillWorkWithAShortIndex) {
  DataDB db(catalog_fixture("index29"));
  LevelRef l = db.get_level(0);
  EXPECT_EQ((*l)["name"], "Mini");
  EXPECT_TRUE(level_is_extended(*l));
  EXPECT_EQ(db.load_errors().size(), 1u);
}

// Without a usable skin list each lookup gives an empty object, and an unknown skin is neither for
// sale nor labelled as a shop skin.
TEST(DataDBBadInput, ObjectCatalogueKnowsNoSkin) {
  DataDB db(catalog_fixture("skins_object"));
  EXPECT_EQ(db.skin(0), Json::object());
  EXPECT_EQ(db.skin(24), Json::object());
  EXPECT_FALSE(db.skin_can_purchase(0));
  EXPECT_EQ(db.skin_acquisition_label(0), "Belum tersedia");
}

// Packaged files over the game's size bound or nested deeper than the JSON limit are broken files.
TEST(DataDBBadInput, OversizedAndDeeplyNestedCataloguesAreBroken) {
  // value() throws if the fixture is missing, which fails the test at once.
  const std::string shop = engine::read_file(catalog_fixture("shop") + "/data/skins.json").value();
  struct Case {
    const char* name;
    std::string skins;
    bool broken;
  };
  // Trailing spaces are valid JSON, so the padded cases differ in size alone: exactly
  // MAX_GAME_FILE_BYTES is accepted and one byte more is not. The nested case has matching
  // brackets, so only its depth can cause the refusal.
  const Case cases[] = {
      {"the shop catalogue", shop, false},
      {"padded to 16 MiB", shop + std::string(engine::MAX_GAME_FILE_BYTES - shop.size(), ' '),
       false},
      {"one byte more", shop + std::string(engine::MAX_GAME_FILE_BYTES - shop.size() + 1, ' '),
       true},
      {"deeply nested", "[" + std::string(5000, '[') + std::string(5000, ']') + "]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::testing::TempDir root;
    ASSERT_TRUE(engine::make_dirs(root.file("data")));
    ASSERT_TRUE(engine::write_file(root.file("data/skins.json"), c.skins));
    DataDB db(root.path());
    const auto& errors = db.load_errors();
    // The temporary root has no level index, so other errors are expected as well. Only the
    // message about the skins file is searched for.
    const bool broken =
        std::find(errors.begin(), errors.end(), "JSON rusak: data/skins.json") != errors.end();
    EXPECT_EQ(broken, c.broken);
  }
}

TEST(DataDBBadInput, BrokenLevelFilesAnswerEmptyAndComplainEachTime) {
  const std::string root = catalog_fixture("broken_levels");
  auto before = snapshot(root);
  DataDB db(root);
  // Construction does not open the level files, so their faults appear only when a level is
  // requested.
  EXPECT_TRUE(db.load_errors().empty());
  EXPECT_TRUE(db.get_level(0)->empty());
  EXPECT_TRUE(db.get_level(0)->empty());
  EXPECT_TRUE(db.get_level(1)->empty());
  EXPECT_TRUE(db.get_level(2)->empty());  // an empty object is no level either
  EXPECT_TRUE(db.get_level(3)->empty());
  // Level 0 was asked for twice and appears twice, which shows that a failed read is not
  // remembered as a cached empty level.
  EXPECT_EQ(db.load_errors(),
            (std::vector<std::string>{
                "JSON rusak: data/levels/01.json", "JSON rusak: data/levels/01.json",
                "JSON rusak: data/levels/02.json", "JSON rusak: data/levels/03.json",
                "File hilang: data/levels/04.json"}));
  EXPECT_EQ(db.difficulty(0).label, "?");
  EXPECT_EQ(snapshot(root), before);
}

TEST(DataDBSkins, AcquisitionKindsAndDuplicates) {
  DataDB db(catalog_fixture("star_pass"));
  EXPECT_TRUE(db.load_errors().empty());
  EXPECT_EQ(db.skins().size(), 5u);  // the non-object and id-less entries are left out
  // star_pass is no kind of ours: not for sale, labelled "Belum tersedia".
  EXPECT_FALSE(db.skin_can_purchase(60));
  EXPECT_EQ(db.skin_acquisition_label(60), "Belum tersedia");
  EXPECT_EQ(SkinAcquisition::kind(db.skin(60)), "unavailable");
  EXPECT_FALSE(SkinAcquisition::daily_spin_allowed(db.skin(60)));
  // A later entry with the same id wins the lookup; the list keeps both.
  EXPECT_EQ(db.skin(5)["name"], "Pengganti");
  EXPECT_EQ(db.skin_currency(5), "diamond");
  EXPECT_EQ(db.skin_rarity(5), "epic");
  EXPECT_TRUE(db.skin_can_purchase(5));  // no acquisition: a shop skin
  EXPECT_EQ(db.skin_acquisition_label(5), "Shop");
  // Only a missing acquisition means a shop skin; a value of the wrong type does not.
  EXPECT_FALSE(db.skin_can_purchase(7));  // an acquisition that is no text
  EXPECT_EQ(db.skin_acquisition_label(54), "Eksklusif Event");
  // Unknown ids get the lowest-risk defaults for display, klasik and coin, while the entry itself
  // is empty.
  EXPECT_EQ(db.skin_rarity(999), "klasik");
  EXPECT_EQ(db.skin_currency(999), "coin");
  EXPECT_EQ(db.skin(999), Json::object());
  // An empty object is the answer for an unknown skin, so it counts as unavailable even though it
  // too has no acquisition field.
  EXPECT_EQ(SkinAcquisition::kind(Json::object()), "unavailable");
  EXPECT_EQ(SkinAcquisition::label(Json::parse(R"({"acquisition":"membership"})")),
            "Eksklusif Membership");
}

TEST(DataDBDifficulty, ScoresStarsAndLabels) {
  DataDB db(catalog_fixture("difficulty"));
  struct Case {
    int index;
    double score;
    int stars;
    const char* label;
  };
  // The step from three to four stars lies between 13.8 and 14.8. The last score is about -0.91,
  // so scores are not cut off at zero, yet the rating is still one star.
  const Case cases[] = {
      {0, 9.8, 3, "Sulit"},
      {1, 13.8, 3, "Sulit"},
      {2, 14.8, 4, "Sangat Sulit"},
      {3, -200.0 / 220.0, 1, "Mudah"},
  };
  for (const Case& c : cases) {
    DifficultyInfo d = db.difficulty(c.index);
    SCOPED_TRACE(c.index);
    EXPECT_NEAR(d.score, c.score, 1e-9);
    EXPECT_EQ(d.stars, c.stars);
    EXPECT_EQ(d.label, c.label);
  }
  EXPECT_EQ(db.difficulty(7).label, "?");
}

TEST(DataDBDifficulty, PackagedWorldsRiseInDifficulty) {
  DataDB db;
  // Scores can be negative, so the start value lies far below them and the first world passes.
  double prev = -1e9;
  for (int w = 0; w < 5; ++w) {
    double sum = 0;
    for (int i : db.levels_in_world(w)) sum += db.difficulty(i).score;
    // Only the totals per world must rise; a single level may score lower than the one before it.
    EXPECT_GT(sum, prev) << "world " << w;
    prev = sum;
  }
}

// The packaged classic levels as the game rates them (after their extension): never falling, from
// "Mudah" at the start to "Sangat Sulit" from Bandul Hantu on.
TEST(DataDBDifficulty, PackagedClassicRatingsRiseThroughTheSet) {
  DataDB db;
  constexpr const char* M = "Mudah";
  constexpr const char* S = "Sedang";
  constexpr const char* H = "Sulit";
  constexpr const char* X = "Sangat Sulit";
  const std::array<const char*, 30> want = {
      M, M, M, M, S, S,  // 1-6
      S, S, H, H, H, H,  // 7-12
      H, H, H, X, X, X,  // 13-18
      X, X, X, X, X, X,  // 19-24
      X, X, X, X, X, X,  // 25-30
  };
  int previous = 0;
  for (int i = 0; i < 30; ++i) {
    const DifficultyInfo d = db.difficulty(i);
    EXPECT_EQ(d.label, want[static_cast<size_t>(i)])
        << "level " << i + 1 << " " << db.level_info(i)["name"] << " scores " << d.score;
    // Equal ratings are allowed, because several levels in a row share a label.
    EXPECT_GE(d.stars, previous) << "level " << i + 1 << " rates below the level before";
    previous = d.stars;
  }
  EXPECT_EQ(db.level_info(0)["name"], "Langkah Pertama");
}

TEST(DataDBObjectiveText, Sentences) {
  DataDB db(catalog_fixture("difficulty"));
  // A level without an objective and one with an empty objective give the same default sentence.
  // The counts in the other sentences, 2 plates and 3 runes, vary with the level.
  EXPECT_EQ(DataDB::objective_text(Json::object()), "Capai garis finis.");
  EXPECT_EQ(DataDB::objective_text(Json::parse(R"({"objective": {}})")), "Capai garis finis.");
  EXPECT_EQ(DataDB::objective_text(*db.get_level(2)),
            "Tahan 2 pelat batu bulan sampai penuh, lalu capai gerbang finis.");
  EXPECT_EQ(DataDB::objective_text(*db.get_level(4)),
            "Sentuh 3 rune bulan untuk membuka gerbang finis.");
}

TEST(DataDBHeroes, LookupsBySkinAndId) {
  DataDB db;
  struct Case {
    int64_t skin;
    const char* hero;
  };
  // Skin 60 has a hero although the packaged catalogue has no such skin, so the lookup does not
  // depend on the skin list. Classic ids such as 5 and unknown ones such as 200 have no hero.
  const Case cases[] = {{24, "Dizo"}, {29, "Dizo"}, {54, "Dizo"}, {57, "Kiko"},
                        {60, "Dizo"}, {35, "Momo"}, {53, "Boba"}, {59, "Rumi"},
                        {5, ""},      {23, ""},     {200, ""}};
  for (const Case& c : cases) {
    auto h = db.hero_for_skin(c.skin);
    EXPECT_EQ(h ? h->id : std::string(), c.hero) << c.skin;
  }
  // An unknown hero id falls back to Dizo, so callers get a usable hero.
  EXPECT_EQ(DataDB::hero_by_id("Klasik").id, "Dizo");
  EXPECT_EQ(DataDB::hero_by_id("Pao").species, "panda");
  EXPECT_EQ(DataDB::hero_by_id("Rumi").to_json()["portrait"], "assets/startup/mascot_59.png");
}

TEST(DataDBCatalog, SlotsItemsAndEmotes) {
  // 0 means free and -1 means that the slot has no such item, so an unknown pair cannot pass for a
  // free one.
  EXPECT_EQ(DataDB::item_price("hat", "none"), 0);
  EXPECT_EQ(DataDB::item_price("hat", "wings"), -1);
  EXPECT_EQ(DataDB::item_price("wings", "phoenix"), 150);
  EXPECT_EQ(DataDB::item_name("hat", "tophat"), "tophat");
  EXPECT_EQ(DataDB::item_name("jump_fx", "stars"), "Star Pop");
  EXPECT_EQ(DataDB::slot_label("jump_fx"), "EFEK LOMPAT");
  // An unknown slot has no items, and its label is its id in capitals.
  EXPECT_EQ(DataDB::slot_label("tail"), "TAIL");
  EXPECT_TRUE(DataDB::items_for_slot("tail").empty());
  EXPECT_EQ(DataDB::items_for_slot("hat").front().id, "none");
  EXPECT_EQ(Catalog::ownable_count(), 35);
  EXPECT_EQ(DataDB::emotes().size(), 12u);
  EXPECT_EQ(DataDB::emote_sounds().size(), 8u);
  EXPECT_EQ(DataDB::emote_info("crown").diamonds, 40);
  EXPECT_TRUE(DataDB::is_sound_id("ruvu"));
  EXPECT_EQ(DataDB::rarity_label("legend"), "LEGENDA");
}

}  // namespace
}  // namespace tumblo
