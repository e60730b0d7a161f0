/*
 * Holds the fixed look of the thirty worlds and turns world numbers and catalogue ids into that
 * data. A world number is brought into range and used as an index into the style rows, while
 * mechanic and hazard ids go through one shared search over their own label table. Nothing is
 * changed after the tables are built, so the lookups keep no state and need no order of calls. A
 * table with too many entries does not compile, but one with too few does and ends in blank
 * entries, so a change to the world count has to be carried through all three tables by hand.
 */
#include "src/world_art/world_style.hpp"

#include <algorithm>

namespace tumblo {

// The thirty style rows, world 1 first.
const std::array<WorldStyleRow, WorldStyle::WORLDS> WorldStyle::STYLES = {{
    {{"0d1838", "28407a", "6f8fc4"}, true, "moon", "wisp", "castle", "hills", "ruin_arch", "pillar", "fireflies", "a9c6ff", "waterfall", "3b5a5a"},  // 1
    {{"5b3a2a", "b06d3f", "f2c27c"}, false, "sun", "puffy", "city", "hills", "clocktower", "gear", "steam", "f3d4a8", "", "6b4a32"},  // 2
    {{"150f2b", "35285e", "6f5a9c"}, true, "moon", "wisp", "castle", "crypt", "crypt_gate", "candle", "wisps", "b9a2e8", "", "3a3156"},  // 3
    {{"2a0c0c", "7a2418", "e0602c"}, false, "none", "smoke", "volcano", "basalt", "volcano", "basalt", "embers", "ff9a5a", "lava", "3a1f1a"},  // 4
    {{"3f7fb8", "7fb5d8", "d8ecd0"}, false, "sun", "puffy", "mountains", "forest", "troll_castle", "pine", "leaves", "cfe6cf", "river", "3f6a42"},  // 5
    {{"6fb1e0", "f7c99b", "ffe6b0"}, false, "sun_rise", "puffy", "hills", "orchard", "treehouse", "fruit_tree", "pollen", "fff0cf", "", "7fa45c"},  // 6
    {{"49a8d8", "8fd8ef", "e8fbff"}, false, "sun", "puffy", "islands", "sea", "lighthouse", "palm", "bubbles", "d8f6ff", "sea", "e9d6a4"},  // 7
    {{"f59bc6", "ffc8de", "fff0e0"}, false, "sun", "candy", "candy_hills", "candy_hills", "lollipop", "candy", "sparkles", "ffe2f0", "syrup", "c97ba6"},  // 8
    {{"5fa8b8", "a8d8c0", "f0f6d8"}, false, "sun", "wisp", "mountains", "bamboo", "pagoda", "bamboo", "leaves", "e4f3dc", "", "397f64"},  // 9
    {{"120f30", "2c2a6e", "5a4fa8"}, true, "none", "none", "cave", "crystals", "crystal_spire", "crystal", "glints", "c9a8ff", "", "2f3270"},  // 10
    {{"7cc0f0", "b8e0ff", "fff4e0"}, false, "sun", "cloudsea", "cloud_islands", "cloudsea", "carousel", "balloon", "confetti", "ffffff", "", "f6f3ff"},  // 11
    {{"0e4f6e", "1f86a0", "5cc6c8"}, false, "rays", "none", "reef", "kelp", "coral_castle", "coral", "bubbles", "7fe0d8", "", "d9b48a"},  // 12
    {{"e7a65a", "f5cf8e", "fff0c8"}, false, "sun", "wisp", "dunes", "mesa", "dino_skeleton", "cactus", "dust", "f8dfb0", "", "c99560"},  // 13
    {{"5d7fb0", "a6c3e4", "eef4ff"}, false, "sun_pale", "puffy", "snow_peaks", "snow_hills", "snow_village", "snow_pine", "snow", "f2f7ff", "", "e8f0fb"},  // 14
    {{"1d1238", "45276b", "a0507e"}, true, "moon", "none", "city", "market", "market_gate", "lantern", "lanterns", "f0a0c8", "", "3d2650"},  // 15
    {{"f0b54a", "ffd77a", "fff3cc"}, false, "sun", "puffy", "hills", "flowers", "hive_tower", "flower", "pollen", "fff0c0", "honey", "c08e3d"},  // 16
    {{"2f3a52", "56688a", "9aa9c0"}, false, "none", "storm", "mesa", "mesa", "lightning_rod", "rock_spire", "rain", "b9c4d6", "", "7a6a5a"},  // 17
    {{"0a0a24", "232056", "4b3f8a"}, true, "planet", "none", "moonscape", "moonscape", "observatory", "antenna", "stars", "a99cff", "", "3b3866"},  // 18
    {{"2b3f3a", "557560", "a8c29a"}, false, "none", "wisp", "forest", "marsh", "giant_mushroom", "mushroom", "spores", "c8e0c0", "marsh", "4a6448"},  // 19
    {{"8cc4ef", "c6e3f8", "fff3e2"}, false, "sun", "puffy", "factory", "blocks", "toy_tower", "block", "confetti", "f3f0ff", "", "8b6bb0"},  // 20
    {{"79b6e8", "bfe0f7", "fff1d4"}, false, "sun", "puffy", "hills", "viaduct", "station", "signal", "steam", "eef6ff", "", "6a9a5a"},  // 21
    {{"8a76c8", "c8b6f0", "fff0f8"}, false, "sun", "wisp", "palace", "glass_hills", "prism_palace", "column", "glints", "fbeaff", "", "a58ccf"},  // 22
    {{"9fb8e8", "f2c6dc", "fff0e8"}, false, "sun", "wisp", "mountains", "sakura_hills", "torii", "sakura", "petals", "ffe6f0", "pond", "8fae6a"},  // 23
    {{"7d9fb2", "b8cfd8", "eef5f0"}, false, "sun_pale", "puffy", "harbor_city", "sea", "harbor_crane", "container", "steam", "e4eef0", "sea", "5f6f78"},  // 24
    {{"081a33", "143a66", "2f6a9a"}, true, "moon_big", "none", "islands", "sea", "jelly_moon", "kelp", "plankton", "7fd8ff", "sea_night", "1d3d5a"},  // 25
    {{"7fc0ea", "c5e6f5", "fff6dc"}, false, "sun", "puffy", "hills", "fields", "windmill", "windmill_small", "pollen", "f4f8e8", "", "76a46d"},  // 26
    {{"9ab8e6", "d2e2f8", "fffaf0"}, false, "sun", "cloudsea", "cloud_islands", "cloudsea", "sky_temple", "pillar_white", "sparkles", "ffffff", "", "e8e4d8"},  // 27
    {{"0b1b33", "1d3f5e", "3d7a8a"}, true, "aurora", "none", "snow_peaks", "ice", "ice_arch", "ice", "snow", "a7f6d4", "ice_sea", "cfe8f2"},  // 28
    {{"f08a5a", "f7b87a", "ffe2b0"}, false, "sun_rise", "smoke", "volcano", "jungle", "tropic_volcano", "tropical", "embers", "ffd0a0", "lava", "8a3f52"},  // 29
    {{"3a4f8a", "7f9ad8", "ffe9b8"}, false, "sun_crown", "cloudsea", "castle", "cloudsea", "crown_castle", "banner", "sparkles", "fff2d8", "", "f4ce87"},  // 30
}};

// Mechanic id to the label on the map, in catalogue order.
const std::array<WorldStyle::Label, WorldStyle::WORLDS> WorldStyle::MECHANIC_LABEL = {{
    {"crumbling_tiles", "Lantai batu runtuh"},
    {"rotating_gears", "Gear berputar"},
    {"phase_walls", "Dinding bayangan"},
    {"heat_vents", "Ventilasi panas"},
    {"troll_bridges", "Jembatan troll"},
    {"rolling_fruit", "Buah menggelinding"},
    {"bubble_lifts", "Lift gelembung"},
    {"jelly_bounce", "Trampolin jelly"},
    {"bamboo_springs", "Bambu pegas"},
    {"light_switches", "Sakelar cahaya"},
    {"rotating_clouds", "Awan berputar"},
    {"water_currents", "Arus air"},
    {"sand_sinks", "Pasir ambles"},
    {"ice_slides", "Lantai licin"},
    {"belt_conveyors", "Karpet berjalan"},
    {"sticky_honey", "Madu lengket"},
    {"lightning_marks", "Sambaran petir"},
    {"gravity_pads", "Pad gravitasi"},
    {"mushroom_bounce", "Jamur trampolin"},
    {"spring_blocks", "Balok pegas"},
    {"track_switches", "Sakelar rel"},
    {"color_gates", "Gerbang warna"},
    {"petal_gusts", "Hembusan kelopak"},
    {"swinging_cranes", "Crane berayun"},
    {"jellyfish_lifts", "Lift ubur-ubur"},
    {"windmill_gusts", "Dorongan kincir"},
    {"cloud_steps", "Awan muncul-hilang"},
    {"aurora_bridges", "Jembatan aurora"},
    {"fruit_rolls", "Buah bergulir"},
    {"finale_portals", "Portal antarsegmen"},
}};

// Hazard id to the label on the map, in catalogue order.
const std::array<WorldStyle::Label, WorldStyle::WORLDS> WorldStyle::HAZARD_LABEL = {{
    {"moon_shadows", "Bayangan rembulan"},
    {"steam_burst", "Semburan uap"},
    {"ghost_patrol", "Patroli hantu"},
    {"falling_rocks", "Batu jatuh"},
    {"log_rollers", "Gelondongan kayu"},
    {"fruit_carts", "Gerobak bergerak"},
    {"tidal_splashes", "Pasang-surut"},
    {"syrup_puddles", "Sirup lambat"},
    {"swinging_bamboo", "Bambu berayun"},
    {"crystal_shards", "Pecahan kristal"},
    {"wind_tunnels", "Terowongan angin"},
    {"urchin_bumps", "Bulu babi"},
    {"rolling_boulders", "Batu bergulir"},
    {"snowballs", "Bola salju"},
    {"lantern_swings", "Lampion berayun"},
    {"bee_drones", "Drone lebah"},
    {"wind_bursts", "Hembusan angin"},
    {"meteor_trails", "Hujan meteor"},
    {"spore_clouds", "Awan spora"},
    {"toy_hammers", "Palu mainan"},
    {"train_crossings", "Kereta melintas"},
    {"prism_lasers", "Sinar prisma"},
    {"falling_branches", "Dahan jatuh"},
    {"steam_pipes", "Pipa uap"},
    {"glow_pulses", "Gelombang cahaya"},
    {"blade_sweeps", "Baling-baling"},
    {"falling_columns", "Pilar runtuh"},
    {"ice_geysers", "Geyser es"},
    {"magma_springs", "Mata air magma"},
    {"master_gauntlet", "Master gauntlet"},
}};

namespace {
// Searches from front to back and compares whole ids by content and case, so "Ice_slides" would
// not find "ice_slides". With at most thirty short entries the scan needs no index or sorted
// order, and rows can be moved without breaking a lookup. The answer is a view of a string literal
// from the table, not of `id`, so it stays valid after the caller's id text is gone.
std::string_view find_label(const std::array<WorldStyle::Label, WorldStyle::WORLDS>& table,
                            std::string_view id) {
  // The entries are bound by reference, and the first match ends the search. For "ice_slides" in
  // the mechanic table the loop passes thirteen other keys and returns "Lantai licin" from the
  // fourteenth entry. If a key were entered twice, the later label could never be reached.
  for (const auto& [key, label] : table)
    if (key == id) return label;
  // An unknown id, the empty one included, ends here. The default view compares equal to "" but
  // its data() is null, so test it with empty() rather than handing the pointer to a function that
  // expects a C string.
  return {};
}
}  // namespace

// Hands out a reference into the static table, so no strings are copied and the row stays valid
// until the program's statics are destroyed. The rows hold std::string, which may have to be
// constructed at start-up, so static initialisers in other source files should not rely on this
// table being ready.
const WorldStyleRow& WorldStyle::get_style(int world) {
  // Clamping comes before the subtraction, which keeps the index within 0..29: world 0 becomes 1
  // and reads index 0, world 4 reads index 3, and world 31 becomes 30 and reads index 29. In the
  // other order the lowest int would overflow, and a negative result would turn into a huge index
  // once cast to size_t. A world number out of range therefore gives the first or last row, not an
  // error.
  return STYLES[static_cast<size_t>(std::clamp(world, 1, WORLDS) - 1)];
}

// Searches the mechanic table alone. The two tables share no id, so a hazard id such as
// "snowballs" comes back empty here instead of with its hazard label.
std::string_view WorldStyle::mechanic_label(std::string_view id) {
  return find_label(MECHANIC_LABEL, id);
}

// The counterpart for hazards: "snowballs" gives "Bola salju", while the mechanic id "ice_slides"
// gives an empty view.
std::string_view WorldStyle::hazard_label(std::string_view id) {
  return find_label(HAZARD_LABEL, id);
}

}  // namespace tumblo
