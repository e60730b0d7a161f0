/*
 * Lays out the classic levels as JSON, drawing each one from a row of a recipe table with a random
 * generator seeded by level index and attempt, so the same inputs give the same level. build_level
 * lays a row of ground segments and hangs coins, stars, objective, encounters and traps on them,
 * most of them competing for one shrinking list of free segments. place_ahead then gives very
 * short tracks their stars and checkpoint, and complete rejects draws that lost something
 * essential. make_classic_level runs these in that order over falling trap counts and lengths,
 * rates each candidate with its extension applied, and returns the track without it. The remaining
 * functions list the levels and print JSON in a layout that reads well line by line.
 */
#include "tools/level_gen/classic_levels.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rng.hpp"
#include "engine/math/string_hash.hpp"
#include "src/level/endless_gen.hpp"
#include "src/level/level_build.hpp"
#include "src/level/trap_record.hpp"

namespace tumblo::levelgen {

using engine::Json;

namespace {

// None leaves the objective out of the level. Rune points float 70 above the ground, while Pad
// points lie on it and add a hold value of 0.5.
enum class Goal { None, Rune, Pad };

// What one classic level is made of; the layout itself is drawn from a seed per level.
struct Recipe {
  // Goes into the level itself and into the list from make_level_index, so both show the same
  // text.
  const char* name;
  const char* hint;
  // Unused slots stay empty, and build_level counts kinds up to the first empty one. Fill the list
  // from the front with at least one kind, because that count is the divisor when the kinds are
  // cycled.
  std::array<std::string_view, 6> traps;  // kinds placed in track order, cycled
  // An upper bound: make_classic_level lowers it step by step when no layout fits. The star wall
  // and the fake finish with its spikes come from their own flags and are placed on top of this
  // number.
  int trap_count;
  Goal goal;
  // The number asked for. build_level stops early when free segments run out, and complete accepts
  // a level with two or more.
  int goal_points;
  bool pursuer;
  // Each pendulum, like each geyser, uses up a free segment before the traps are drawn, so raising
  // it leaves fewer places for traps.
  int pendulums;
  int geysers;
  bool coin_switch;  // the first spike is armed by the coin before it
  bool star_wall;    // a chasing wall woken by the second star
  bool fake_finish;  // a challenge fake finish with two partner spikes
  // An upper limit, since a segment narrower than 260 gets no fleeing coin.
  int fleeing_coins;
};

// Five worlds of six levels, rising in difficulty; index 29 is the troll king's throne.
const std::array<Recipe, CLASSIC_LEVEL_COUNT> RECIPES = {{
    // 0 MOONLIT RUINS: the floor is not to be trusted.
    {"Langkah Pertama",
     "Lari ke kanan, lompati celah, kumpulkan koin!",
     {"hidden_spike", "disappearing_bridge"},
     2,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Lantai Retak",
     "Lantai yang retak tidak akan menunggumu. Terus bergerak!",
     {"disappearing_bridge", "hidden_spike", "fake_platform"},
     2,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Jembatan Bulan",
     "Jembatan di bawah bulan suka menghilang. Lompat saja!",
     {"disappearing_bridge", "fake_platform", "hidden_spike"},
     3,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Koin Umpan",
     "Tidak semua koin itu hadiah. Perhatikan kilatan merah.",
     {"hidden_spike", "bait_coin", "disappearing_bridge"},
     3,
     Goal::None,
     0,
     false,
     0,
     0,
     true,
     false,
     false,
     1},
    {"Reruntuhan Sunyi",
     "Sentuh semua rune bulan untuk membuka gerbang finis.",
     {"hidden_spike", "fake_platform", "enemy_ambush"},
     3,
     Goal::Rune,
     3,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Purnama Menipu",
     "Purnama terang, lantainya bohong. Percaya matamu sedikit saja.",
     {"disappearing_bridge", "fake_platform", "bait_coin", "enemy_ambush", "hidden_spike"},
     4,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     1},
    // 1 CLOCKWORK MADNESS: listen to the rhythm, dodge the saws.
    {"Detak Pertama",
     "Dengarkan detaknya. Gergaji bergerak sesuai jadwal.",
     {"moving_saw", "spring_trap", "hidden_spike"},
     3,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Gergaji Berirama",
     "Tunggu gergaji menjauh, lalu lari.",
     {"moving_saw", "falling_ceiling", "moving_saw"},
     4,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Pintu Jam",
     "Hijau berarti aman. Merah berarti tunggu.",
     {"timed_door", "moving_saw", "spring_trap"},
     4,
     Goal::Pad,
     2,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Pegas Gila",
     "Pegas melontarkanmu tinggi. Siap-siap mendarat!",
     {"spring_trap", "moving_block", "moving_saw", "enemy_ambush"},
     4,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Roda Gigi Raksasa",
     "Injak pelat roda gigi sampai penuh. Monster tidak suka menunggu.",
     {"moving_saw", "timed_door", "falling_ceiling", "enemy_ambush"},
     4,
     Goal::Pad,
     3,
     true,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Tengah Malam Mekanik",
     "Semua mesin menyala. Jaga ritme larimu.",
     {"timed_door", "moving_saw", "moving_block", "falling_ceiling", "spring_trap", "enemy_ambush"},
     5,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    // 2 HAUNTED CATACOMBS: not everything you see is real.
    {"Lorong Bisikan",
     "Yang terlihat belum tentu nyata. Yang tersembunyi belum tentu jahat.",
     {"reveal_platform", "fake_checkpoint", "mimic_block", "teleport_trap"},
     4,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     1},
    {"Checkpoint Palsu",
     "Bendera itu terlalu ramah. Jangan langsung percaya.",
     {"fake_checkpoint", "mimic_block", "hidden_spike", "enemy_ambush"},
     4,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Peti Mimik",
     "Kotak yang diam bisa menggigit. Injak kepalanya!",
     {"mimic_block", "enemy_ambush", "mimic_block", "fake_checkpoint"},
     5,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Bandul Hantu",
     "Tunggu bandul lewat, lalu seberangi bawahnya.",
     {"hidden_spike", "mimic_block", "teleport_trap"},
     3,
     Goal::None,
     0,
     false,
     2,
     0,
     false,
     false,
     false,
     0},
    {"Panah Pembohong",
     "Panahnya berbohong. Finis selalu di kanan.",
     {"misleading_arrow", "fake_checkpoint", "teleport_trap", "mimic_block", "enemy_ambush"},
     5,
     Goal::Rune,
     3,
     true,
     0,
     0,
     false,
     false,
     false,
     1},
    {"Makam Tersembunyi",
     "Diam sebentar\u2026 kadang pijakan rahasia muncul.",
     {"reveal_platform", "fake_checkpoint", "mimic_block", "enemy_ambush", "hidden_spike"},
     5,
     Goal::None,
     0,
     false,
     1,
     0,
     false,
     false,
     false,
     0},
    // 3 LAVA CHAOS: stay calm, everything is on fire.
    {"Kaki Gunung",
     "Panas mulai terasa. Langit-langit pun bisa jatuh.",
     {"falling_ceiling", "bait_coin", "enemy_ambush"},
     4,
     Goal::None,
     0,
     false,
     0,
     1,
     false,
     false,
     false,
     0},
    {"Semburan Pertama",
     "Semburan menyala setelah lampu berkedip. Tunggu reda.",
     {"falling_ceiling", "hidden_spike", "enemy_ambush"},
     3,
     Goal::None,
     0,
     false,
     0,
     2,
     false,
     false,
     false,
     0},
    {"Langit Runtuh",
     "Lihat ke atas sebelum lewat.",
     {"falling_ceiling", "gravity_zone", "falling_ceiling", "enemy_ambush"},
     5,
     Goal::Pad,
     2,
     false,
     0,
     1,
     false,
     false,
     false,
     0},
    {"Dinding Magma",
     "Ambil bintangnya, lalu lari sekencang mungkin!",
     {"hidden_spike", "gravity_zone", "enemy_ambush"},
     4,
     Goal::None,
     0,
     false,
     0,
     1,
     false,
     true,
     false,
     0},
    {"Sungai Bara",
     "Monster lava mengejar. Lari atau injak kepalanya.",
     {"falling_ceiling", "gravity_zone", "moving_saw", "hidden_spike"},
     5,
     Goal::None,
     0,
     true,
     0,
     2,
     false,
     false,
     false,
     0},
    {"Jantung Gunung",
     "Semuanya sedang terbakar. Tetap tenang.",
     {"chasing_wall", "falling_ceiling", "gravity_zone", "enemy_ambush", "hidden_spike"},
     5,
     Goal::None,
     0,
     false,
     0,
     1,
     false,
     false,
     false,
     0},
    // 4 THE TROLL KINGDOM: a thousand reasons to meow.
    {"Gerbang Troll",
     "Selamat datang di kerajaan troll. Semuanya bisa jadi lelucon.",
     {"reverse_control", "trap_button", "hidden_spike", "enemy_ambush"},
     5,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     1},
    {"Tombol Terlarang",
     "Jangan injak tombolnya. Serius.",
     {"trap_button", "fake_safe_zone", "trap_button", "moving_saw", "enemy_ambush"},
     5,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     false,
     0},
    {"Zona Aman (Katanya)",
     "Zona aman? Kata siapa?",
     {"fake_safe_zone", "reverse_control", "fake_platform", "misleading_arrow", "mimic_block"},
     6,
     Goal::Pad,
     3,
     false,
     1,
     0,
     false,
     false,
     false,
     1},
    {"Finis Palsu",
     "Gerbang pertama bukan yang asli.",
     {"hidden_spike", "reverse_control", "moving_saw", "enemy_ambush"},
     4,
     Goal::None,
     0,
     false,
     0,
     0,
     false,
     false,
     true,
     0},
    {"Istana Terbalik",
     "Kiri jadi kanan, kanan jadi kiri. Pelan-pelan saja.",
     {"reverse_control", "gravity_zone", "timed_door", "falling_ceiling", "trap_button",
      "enemy_ambush"},
     7,
     Goal::Rune,
     3,
     true,
     1,
     0,
     false,
     false,
     false,
     1},
    {"Singgasana Raja Troll",
     "Pijak kepala Raja Troll tiga kali untuk membuka gerbang.",
     {"trap_button", "hidden_spike", "moving_saw", "fake_platform", "enemy_ambush",
      "falling_ceiling"},
     8,
     Goal::None,
     0,
     false,
     1,
     0,
     false,
     false,
     false,
     2},
}};

// The difficulty each level is laid out for (1 "Mudah" to 4 "Sangat Sulit"), as the game rates it
// after the extension; the ratings never fall through the set. The first levels are a short
// runway before their extension. From Bandul Hantu on, the extension, the world, the room of a
// sky route and one pendulum already rate 4, so every later level keeps its whole recipe.
constexpr std::array<int, CLASSIC_LEVEL_COUNT> RATINGS = {
    1, 1, 1, 1, 2, 2,  // world 0
    2, 2, 3, 3, 3, 3,  // world 1
    3, 3, 3, 4, 4, 4,  // world 2
    4, 4, 4, 4, 4, 4,  // world 3
    4, 4, 4, 4, 4, 4,  // world 4
};
// Sky levels keep room for their routes: two on wide second and fourth segments, or (for the first
// sky level, which rises gently out of world 1) one on a wide first segment that may carry a trap.
constexpr std::array<int, 1> ONE_ROUTE_SKY_LEVELS = {13};
// The wide segments of two routes are numbers 1 and 3, so a shorter track would cut off the second
// or make it the last. At exactly five segments, 1 and 3 are wide, 2 holds the checkpoint and the
// ends are barred, so no segment is free for a trap.
constexpr int MIN_SKY_SEGMENTS = 5;
// With two segments the wide first one can carry a trap and the second holds the checkpoint. The
// stars then come from place_ahead, because build_level needs three segments for them.
constexpr int MIN_ONE_ROUTE_SEGMENTS = 2;

// Indexed by world, as are the two tables below, so a new world needs an entry in each.
constexpr std::array<std::string_view, 5> RUNE_LABELS = {"Rune Bulan", "Roda Gigi", "Lilin Arwah",
                                                         "Obsidian", "Kunci Troll"};
constexpr std::array<std::string_view, 5> PAD_LABELS = {"Batu Bulan", "Roda Gigi", "Nisan",
                                                        "Obsidian", "Mahkota"};
// World 4 uses its entry for even trap numbers only; place_trap switches the odd ones to "fly".
constexpr std::array<std::string_view, 5> ENEMY_MODES = {"ambush", "rhythm", "sleep", "shooter",
                                                         "chase"};

// Sky routes level `index` is laid out for (0 when it is no sky level).
int sky_routes(int index) {
  // The answer is used twice: build_level widens segments for this many routes, and complete
  // demands exactly as many tokens once the routes are added. Index 13 gives 1, other sky levels
  // give 2.
  if (!EndlessGen::is_sky_level(index)) return 0;
  return std::find(ONE_ROUTE_SKY_LEVELS.begin(), ONE_ROUTE_SKY_LEVELS.end(), index) !=
                 ONE_ROUTE_SKY_LEVELS.end()
             ? 1
             : 2;
}

// One stretch of ground. x is its left edge, top the y of its surface and gap the empty distance
// just before it. y grows downward, so subtracting from top moves up.
struct Seg {
  int64_t x, top, width, gap;
  bool wide;
};

// One trap of `kind` on segment `i`; `extra_coins` receives pickups that belong to it.
Json place_trap(std::string_view kind, const std::vector<Seg>& segs, size_t i, int index, int world,
                int serial, Json& extra_coins) {
  const Seg& s = segs[i];
  const int64_t mid = s.x + s.width / 2;
  // Later levels leave less time: 0.6 at index 0, 0.5 at index 20.
  const double spike_delay = snap_hundredth(0.6 - 0.005 * index);
  // Starting 32 left of the middle with a width of 64 centres the box, and a height equal to its
  // lift above top rests it on the ground. Most of the boxes below follow this pattern, so change
  // offset and size together.
  if (kind == "hidden_spike" || kind == "bait_coin") {
    Json t = trap_box(kind, mid - 32, s.top - 32, 64, 32);
    t["delay"] = spike_delay;
    return t;
  }
  if (kind == "trap_button") {
    Json t = trap_box(kind, mid - 24, s.top - 32, 48, 32);
    t["delay"] = spike_delay;
    return t;
  }
  if (kind == "fake_safe_zone") {
    Json t = trap_box(kind, mid - 40, s.top - 40, 80, 40);
    t["delay"] = spike_delay;
    return t;
  }
  if (kind == "fake_checkpoint") {
    Json t = trap_box(kind, mid - 29, s.top - 72, 58, 72);
    t["delay"] = 0.75;
    return t;
  }
  // The coin shares the platform's centre (20 + 84 / 2 = 62) and hangs 40 above its upper edge,
  // luring the player onto it.
  if (kind == "fake_platform") {
    Json t = trap_box(kind, s.x + 20, s.top - 110, 84, 20);
    t["delay"] = 0.48;
    extra_coins.push_back(Json::array({s.x + 62, s.top - 150}));
    return t;
  }
  // This one lies in the gap before the segment, not on the segment. A gap of 100 gives a width of
  // 80 with 10 clear at both ends; a gap of 70 falls back to the minimum of 60, which ends flush
  // with the segment's edge.
  if (kind == "disappearing_bridge") {
    Json t = trap_box(kind, s.x - s.gap + 10, s.top, std::max<int64_t>(60, s.gap - 20), 20);
    t["delay"] = 0.48;
    return t;
  }
  // The coin floats 54 above the platform's upper edge, over its middle.
  if (kind == "reveal_platform") {
    Json t = trap_box(kind, mid - 40, s.top - 96, 80, 16);
    t["delay"] = 0.45;
    extra_coins.push_back(Json::array({mid, s.top - 150}));
    return t;
  }
  // The target keeps the box's own y, so start and target differ along x alone.
  if (kind == "moving_block") {
    Json t = trap_box(kind, mid - 40, s.top - 120, 80, 20);
    t["speed"] = 100;
    t["target"] = Json::array({mid + 60, s.top - 120});
    return t;
  }
  if (kind == "misleading_arrow") {
    Json t = trap_box(kind, mid - 40, s.top - 110, 80, 24);
    t["direction"] = -1;
    return t;
  }
  // The zone is a column 130 wide that reaches from the ground up to 150 above it.
  if (kind == "reverse_control" || kind == "gravity_zone") {
    Json t = trap_box(kind, mid - 65, s.top - 150, 130, 150);
    t["delay"] = 0.35;
    return t;
  }
  if (kind == "teleport_trap") {
    // Reads the following segment, so i must not be the last one. build_level keeps this by never
    // putting the last segment on its free list.
    const Seg& next = segs[i + 1];
    Json t = trap_box(kind, mid - 30, s.top - 14, 60, 14);
    t["target"] = Json::array({next.x + 70, next.top});
    t["secret"] = false;
    return t;
  }
  if (kind == "spring_trap") {
    Json t = trap_box(kind, mid - 28, s.top - 24, 56, 24);
    t["delay"] = 0.25;
    return t;
  }
  // Both range and speed grow with the level: index 10 gives 40 and 1.8.
  if (kind == "moving_saw") {
    Json t = trap_box(kind, mid - 22, s.top - 46, 44, 44);
    t["range"] = 30 + index;
    t["speed"] = snap_hundredth(1.6 + 0.02 * index);
    t["delay"] = 0.3;
    return t;
  }
  // Hangs with its underside 210 above the ground. The delay shrinks from 0.85 at index 0 to 0.65
  // at index 20.
  if (kind == "falling_ceiling") {
    Json t = trap_box(kind, mid - 34, s.top - 240, 68, 30);
    t["delay"] = snap_hundredth(0.85 - 0.01 * index);
    return t;
  }
  if (kind == "enemy_ambush") {
    Json t = trap_box(kind, mid - 24, s.top - 30, 48, 30);
    std::string_view mode = ENEMY_MODES[static_cast<size_t>(world)];
    // serial is the trap's place along the track, counted from 0. In Gerbang Troll the fourth kind
    // is the ambush, so the fourth trap has serial 3 and becomes "fly".
    if (world == 4 && serial % 2 == 1) mode = "fly";
    t["mode"] = mode;
    t["range"] = 30;
    return t;
  }
  if (kind == "mimic_block") {
    Json t = trap_box(kind, mid - 24, s.top - 30, 48, 30);
    t["range"] = 28;
    return t;
  }
  // Starts 20 before the segment's left edge and reaches 16 into it, so the wall stands at the
  // beginning of the segment.
  if (kind == "chasing_wall") {
    Json t = trap_box(kind, s.x - 20, s.top - 160, 36, 160);
    t["delay"] = 0.7;
    t["range"] = 340;
    t["speed"] = 170;
    return t;
  }
  if (kind == "timed_door") {
    return trap_box(kind, mid - 12, s.top - 120, 24, 120);
  }
  // A kind without a case above turns into a plain spike. The kinds now in RECIPES all have a
  // case; a new one added to the table needs its own here, or it silently becomes this.
  Json t = trap_box("hidden_spike", mid - 32, s.top - 32, 64, 32);
  t["delay"] = spike_delay;
  return t;
}

// The level's own track of `count` ground segments (short ones when `compact`) with up to
// `trap_count` traps (the boss level keeps its fixed length); the extension adds the rest.
LevelData build_level(int index, int attempt, int count, int trap_count, bool compact) {
  const Recipe& rc = RECIPES[static_cast<size_t>(index)];
  const int world = index / 6;
  const bool boss = index == BOSS_LEVEL;
  const int routes = sky_routes(index);
  // Length, trap count and compactness stay out of the seed. Each segment takes its gap, rise and
  // width in turn, so for the same compact setting a shorter track is the beginning of a longer
  // one. Adding or moving a draw changes whatever is drawn after it.
  engine::Rng rng(
      engine::string_hash("classic:" + std::to_string(index) + ":" + std::to_string(attempt)));
  // Overrides the caller's count, which is 0 for the boss level. At index 29 this gives 8 + 9 + 2
  // = 19 segments.
  if (boss) count = 8 + index / 3 + 2;
  // The limits tighten with the index and then level off: gaps reach 150 at index 25, height
  // changes reach 48 at index 24, and long segments lose up to 60 of width from index 20 on.
  const int64_t max_gap = std::min<int64_t>(150, 100 + 2 * index);
  const int64_t max_rise = std::min<int64_t>(48, 24 + index);
  const int64_t narrow = std::min<int64_t>(3 * index, 60);

  Json platforms = Json::array();
  Json coins = Json::array();
  // Platforms are x, y, width, height, with the ground reaching down to 800. This starting ground
  // ends at 560, exactly where the loop begins to count x.
  platforms.push_back(Json::array({0, 560, 560, 240}));
  std::vector<Seg> segs;
  std::vector<int> first_coin;  // index in `coins` of each segment's first coin
  int64_t x = 560, top = 560;
  for (int i = 0; i < count; ++i) {
    int64_t gap = rng.randi_range(70, max_gap);
    int64_t rise = rng.randi_range(-max_rise, max_rise);
    // A negative rise goes up, so this lets a long jump climb 16 at most. At index 20 a gap of 140
    // with a rise of -40 becomes -16; falling away is not limited. Gaps this long first occur at
    // index 16.
    if (gap > 130) rise = std::max<int64_t>(rise, -16);
    const bool wide = routes == 2 ? (i == 1 || i == 3) : routes == 1 && i == 0;
    // At index 20 a long segment is drawn from 190 to 340 and then held to at least 200. Sky
    // plazas ignore both narrow and compact, since their routes need the room.
    int64_t width = wide      ? rng.randi_range(routes == 2 ? 440 : 500, routes == 2 ? 520 : 560)
                    : compact ? rng.randi_range(180, 240)
                              : std::max<int64_t>(200, rng.randi_range(250, 400) - narrow);
    const int64_t prev_top = top;
    x += gap;
    // The clamp stops a run of rises from drifting out of the playable band; ground tops stay
    // between 440 and 580.
    top = std::clamp<int64_t>(top + rise, 440, 580);
    platforms.push_back(Json::array({x, top, width, 800 - top}));
    // A stepping stone in the middle of the longest gaps. At a gap of 150 its width of 90 leaves
    // 30 to jump on both sides.
    if (gap > 140) platforms.push_back(Json::array({x - gap / 2 - 45, top - 6, 90, 16}));
    first_coin.push_back(static_cast<int>(coins.size()));
    // Spreads the coins evenly from 40 inside the left edge to 40 before the right. A width of 320
    // gives three coins at 40, 160 and 280; a width of 200 gives two at 40 and 160.
    const int64_t n = width < 240 ? 2 : 3;
    const int64_t step = (width - 80) / (n - 1);
    for (int64_t c = 0; c < n; ++c) coins.push_back(Json::array({x + 40 + c * step, top - 43}));
    // A bonus coin over the middle of the gap, 80 above the higher of its two edges (the smaller
    // y). It comes after the segment's own coins, so first_coin still points at the one on the
    // ground.
    if (gap >= 100 && i % 2 == 1)
      coins.push_back(Json::array({x - gap / 2, std::min(prev_top, top) - 80}));
    segs.push_back({x, top, width, gap, wide});
    x += width;
  }

  // Only the boss level has an end ground of its own; the extension appends every other level's.
  int64_t finish_x = x - 60;
  if (boss) {
    const int64_t end_gap = rng.randi_range(70, 110);
    const int64_t end_x = x + end_gap;
    platforms.push_back(Json::array({end_x, 560, 960, 240}));
    finish_x = end_x + 700;
    coins.push_back(Json::array({end_x + 60, 517}));
    coins.push_back(Json::array({end_x + 120, 517}));
  }

  const size_t n = segs.size();
  // The middle segment is taken by the checkpoint and the second star's platform, which is why the
  // free list leaves it out.
  const size_t mid_seg = n / 2;
  Json stars = Json::array();
  // The positions below read segments 1, 2 and n - 2, so three segments are the least that works.
  // Shorter tracks leave the list empty for place_ahead to fill.
  if (n >= 3) {
    const Seg& a = segs[2];
    const int64_t prev_top = segs[1].top;
    stars.push_back(Json::array({a.x - a.gap / 2, std::min(a.top, prev_top) - 100}));
    const Seg& b = segs[mid_seg];
    // A ledge 110 wide whose centre is at 30 + 55 = 85, with the star 45 above it. This must stay
    // the second star, because the star wall refers to it by position.
    platforms.push_back(Json::array({b.x + 30, b.top - 100, 110, 16}));
    stars.push_back(Json::array({b.x + 85, b.top - 145}));
    const Seg& c = segs[n - 2];
    stars.push_back(Json::array({c.x + c.width - 40, c.top - 95}));
  }

  // Segments that may carry something: not the last, not the checkpoint's, not the first but on a
  // short track, and on sky levels not the wide plazas of two routes (a lone route's may).
  std::vector<size_t> free;
  // The form i + 1 < n drops the last segment and also holds when there are no segments, where n -
  // 1 would wrap around. Eight plain segments with the checkpoint on 4 leave 1, 2, 3, 5 and 6
  // free.
  for (size_t i = routes == 1 || n <= 3 ? 0 : 1; i + 1 < n; ++i)
    if (i != mid_seg && (routes == 1 || !segs[i].wide)) free.push_back(i);
  // Hands out the free segment nearest to the wanted one and removes it, so no two takers share a
  // segment; -1 means none is left. The list stays ascending and the comparison is strict, so a
  // tie goes to the earlier one: wanting 4 with 3 and 5 free gives 3.
  auto take_segment = [&](size_t preferred) -> long {
    if (free.empty()) return -1;
    auto best = free.begin();
    for (auto it = free.begin(); it != free.end(); ++it) {
      long d = std::labs(static_cast<long>(*it) - static_cast<long>(preferred));
      long bd = std::labs(static_cast<long>(*best) - static_cast<long>(preferred));
      if (d < bd) best = it;
    }
    size_t v = *best;
    free.erase(best);
    return static_cast<long>(v);
  };

  Json objective;
  // The objective picks first, then the fake finish, pendulums, geysers and finally the traps.
  // Moving a block changes who goes without on a short track.
  if (rc.goal != Goal::None) {
    Json points = Json::array();
    // Spaces the points evenly. Twelve plain segments and three points ask for 3, 6 and 9; segment
    // 6 holds the checkpoint, so the second point moves to 5.
    for (int k = 0; k < rc.goal_points; ++k) {
      long i =
          take_segment(static_cast<size_t>((k + 1) * static_cast<int>(n) / (rc.goal_points + 1)));
      if (i < 0) break;
      const Seg& s = segs[static_cast<size_t>(i)];
      const int64_t px = s.x + s.width / 2;
      points.push_back(Json::array({px, rc.goal == Goal::Pad ? s.top : s.top - 70}));
    }
    // A point pushed to a neighbouring segment can land before an earlier pick, so the points are
    // put back in track order.
    std::sort(points.begin(), points.end(), [](const Json& a, const Json& b) {
      return a[0].get<int64_t>() < b[0].get<int64_t>();
    });
    objective = Json::object();
    objective["mode"] = rc.goal == Goal::Pad ? "pad" : "rune";
    objective["points"] = std::move(points);
    if (rc.goal == Goal::Pad) objective["hold"] = 0.5;
    objective["label"] =
        (rc.goal == Goal::Pad ? PAD_LABELS : RUNE_LABELS)[static_cast<size_t>(world)];
  }

  Json traps = Json::array();
  Json encounters = Json::array();
  Json extra_coins = Json::array();

  // Stands at the checkpoint segment without using up a free one. collect_index counts from 0, so
  // 1 is the second star, which build_level hangs over this same segment.
  if (rc.star_wall && n > 0) {
    const Seg& b = segs[mid_seg];
    Json t = trap_box("chasing_wall", b.x - 60, b.top - 160, 36, 160);
    t["delay"] = 0.7;
    t["range"] = 340;
    t["speed"] = 170;
    t["trigger"] = "star";
    t["collect_index"] = 1;
    traps.push_back(std::move(t));
  }
  if (rc.fake_finish) {
    long f = take_segment(n - 3);
    if (f >= 0) {
      const Seg& s = segs[static_cast<size_t>(f)];
      Json t = trap_box("fake_finish", s.x + s.width / 2 - 29, s.top - 72, 58, 72);
      t["delay"] = 0.55;
      t["challenge"] = true;
      traps.push_back(std::move(t));
      // Puts up to two spikes near the gate, both set off by it. With twelve plain segments the
      // gate takes 9 and the first spike 10; the second asks for 11, which is never free, and gets
      // 8, just before the gate.
      for (size_t k = 0; k < free.size() && k < 2;) {
        long p = take_segment(static_cast<size_t>(f) + 1 + k);
        if (p < 0) break;
        const Seg& q = segs[static_cast<size_t>(p)];
        Json spike = trap_box("hidden_spike", q.x + q.width / 2 - 32, q.top - 32, 64, 32);
        spike["delay"] = 0.55;
        spike["trigger"] = "fake_finish";
        traps.push_back(std::move(spike));
        ++k;
      }
    }
  }
  // The pursuer starts a third of the way along, 80 above the ground, and uses up no free segment,
  // so it may share one with a trap. Its speed grows with the level: 180 at index 10.
  if (rc.pursuer && n > 0) {
    const Seg& p = segs[n / 3];
    Json e = Json::object();
    e["kind"] = "pursuer";
    e["x"] = p.x;
    e["y"] = p.top - 80;
    e["trigger_x"] = p.x + 120;
    e["end_x"] = p.x + 900;
    e["speed"] = 160 + 2 * index;
    encounters.push_back(std::move(e));
  }
  // Twelve plain segments and two pendulums ask for segments 4 and 7. The phases 0.7 and 1.4
  // differ so that the two do not start alike.
  for (int k = 0; k < rc.pendulums; ++k) {
    long i =
        take_segment(static_cast<size_t>((k + 1) * static_cast<int>(n) / (rc.pendulums + 2) + 1));
    if (i < 0) break;
    const Seg& s = segs[static_cast<size_t>(i)];
    Json e = Json::object();
    e["kind"] = "pendulum";
    e["x"] = s.x + s.width / 2;
    e["y"] = s.top - 210;
    e["phase"] = snap_hundredth(0.7 * (k + 1));
    encounters.push_back(std::move(e));
  }
  // Two geysers on twelve plain segments ask for 4 and 8, with phases 0 and 1.1.
  for (int k = 0; k < rc.geysers; ++k) {
    long i = take_segment(static_cast<size_t>((k + 1) * static_cast<int>(n) / (rc.geysers + 1)));
    if (i < 0) break;
    const Seg& s = segs[static_cast<size_t>(i)];
    Json e = Json::object();
    e["kind"] = "geyser";
    e["x"] = s.x + s.width / 2;
    e["y"] = s.top;
    e["phase"] = snap_hundredth(1.1 * k);
    encounters.push_back(std::move(e));
  }

  // The remaining traps go on free segments drawn at random, then in track order.
  std::vector<size_t> chosen;
  for (int k = 0; k < trap_count && !free.empty(); ++k) {
    // randi_range includes its upper bound, hence size - 1. The loop condition keeps the list from
    // being empty here.
    size_t pick = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(free.size()) - 1));
    chosen.push_back(free[pick]);
    free.erase(free.begin() + static_cast<long>(pick));
  }
  // Sorting before the kinds are handed out makes the recipe's order run along the track. Three
  // traps from a recipe of two kinds come out as first, second, first.
  std::sort(chosen.begin(), chosen.end());
  bool switch_done = false;
  int kinds = 0;
  while (kinds < 6 && !rc.traps[static_cast<size_t>(kinds)].empty()) ++kinds;
  for (size_t k = 0; k < chosen.size(); ++k) {
    std::string_view kind = rc.traps[k % static_cast<size_t>(kinds)];
    Json t = place_trap(kind, segs, chosen[k], index, world, static_cast<int>(k), extra_coins);
    // Only the first spike is tied to a coin, the first one on its own segment. That coin is 40
    // inside the left edge, while the spike begins at 58 or later even on the narrowest segment of
    // 180, so the player meets the coin first.
    if (rc.coin_switch && !switch_done && kind == "hidden_spike") {
      t["trigger"] = "coin";
      t["collect_index"] = first_coin[chosen[k]];
      switch_done = true;
    }
    traps.push_back(std::move(t));
  }
  // Merges the star wall and the fake finish's group with the drawn traps by left edge. Traps with
  // equal x keep the order they were added in.
  std::stable_sort(traps.begin(), traps.end(), [](const Json& a, const Json& b) {
    return a["x"].get<int64_t>() < b["x"].get<int64_t>();
  });
  // Trap coins must go in last. collect_index and coin_meta refer to coins by position, and
  // inserting these earlier would shift them onto the wrong coins.
  for (Json& c : extra_coins) coins.push_back(std::move(c));

  Json coin_meta = Json::object();
  // Walks back from the last segment but one, so coins flee late in the level. The width limit of
  // 260 rules out compact segments, which are at most 240 wide.
  for (int k = 0, placed = 0; placed < rc.fleeing_coins && k + 2 < static_cast<int>(n); ++k) {
    size_t i = n - 2 - static_cast<size_t>(k);
    if (i == 0 || segs[i].width < 260) continue;
    Json m = Json::object();
    m["flee"] = true;
    m["distance"] = 60;
    // The key is the coin's position in the coins list written as text, since JSON object keys are
    // strings.
    coin_meta[std::to_string(first_coin[i])] = std::move(m);
    ++placed;
  }

  LevelData level = Json::object();
  level["id"] = index + 1;
  level["world"] = world;
  level["name"] = rc.name;
  level["hint"] = rc.hint;
  // On the boss level this is exactly the right edge of the end ground: 700 + 260 = 960.
  level["width"] = finish_x + 260;
  level["spawn"] = Json::array({100, 560});
  level["finish"] = Json::array({finish_x, 560});
  // Without segments there is no checkpoint entry at all, which is what tells place_ahead to find
  // one.
  if (n > 0) {
    const Seg& cp = segs[mid_seg];
    level["checkpoint"] = Json::array({cp.x + cp.width / 2, cp.top});
  }
  level["platforms"] = std::move(platforms);
  level["coins"] = std::move(coins);
  if (!coin_meta.empty()) level["coin_meta"] = std::move(coin_meta);
  level["stars"] = std::move(stars);
  level["tokens"] = Json::array();
  level["traps"] = std::move(traps);
  level["encounters"] = std::move(encounters);
  if (!objective.is_null()) level["objective"] = std::move(objective);
  if (boss) level["boss"] = true;
  return level;
}

// Breaks up two things only: the outermost object, one key per line, and lists whose first element
// is a list or object, one element per line. Everything else is printed compactly, so a trap or
// platform stays on a single line and a change to it shows as one changed line.
void format_into(const Json& v, int depth, std::string& out) {
  const std::string pad(static_cast<size_t>(depth + 1) * 2, ' ');
  const std::string close(static_cast<size_t>(depth) * 2, ' ');
  if (v.is_object() && depth == 0) {
    out += "{\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
      // Wrapping the key in Json makes dump_json quote and escape it like other strings.
      out += pad + engine::dump_json(Json(it.key())) + ": ";
      format_into(it.value(), depth + 1, out);
      out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += close + "}";
    return;
  }
  if (v.is_array() && !v.empty() && (v[0].is_array() || v[0].is_object())) {
    out += "[\n";
    for (size_t i = 0; i < v.size(); ++i) {
      out += pad + engine::dump_json(v[i]);
      out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += close + "]";
    return;
  }
  out += engine::dump_json(v);
}

// A level whose own track is too short for its stars and its first checkpoint gets them on the
// extension's first segments, where the run goes on.
void place_ahead(LevelData& level, int index) {
  // build_level supplies both from three segments up, so the work below is for tracks of two
  // segments or fewer.
  if (level_count(level, "stars") >= 3 && level_has_point(level, "checkpoint")) return;
  double old_end = 0;
  for (const engine::Rect2& g : level_grounds(level))
    old_end = std::max<double>(old_end, g.position.x + g.size.x);
  // Extends a copy just to learn where its ground will lie; the stars and checkpoint go into the
  // short level. They fit only if the later extension lays the same ground, so extend must not
  // depend on them for it.
  const LevelData extended = EndlessGen::extend(level, index);
  std::vector<engine::Rect2> ahead;
  for (const engine::Rect2& g : level_grounds(extended))
    if (g.position.x >= old_end) ahead.push_back(g);
  std::sort(ahead.begin(), ahead.end(), [](const engine::Rect2& a, const engine::Rect2& b) {
    return a.position.x < b.position.x;
  });
  // With too little ground the level stays without its stars, and complete then turns it down.
  if (ahead.size() < 4) return;
  // The rectangles hold floating-point values, while level positions are written as whole numbers
  // like those of build_level.
  auto whole = [](double v) { return static_cast<int64_t>(std::trunc(v)); };
  // With exactly four grounds b and c are the same one. Their stars still stand apart, one over
  // its middle and one 40 before its right end.
  const engine::Rect2 &before = ahead[0], &a = ahead[1], &b = ahead[2],
                      &c = ahead[ahead.size() - 2];
  Json stars = Json::array();
  const double gap = a.position.x - (before.position.x + before.size.x);
  // The same placement as build_level's first star: over the middle of the gap, 100 above the
  // higher edge.
  stars.push_back(Json::array(
      {whole(a.position.x - gap / 2), whole(std::min(a.position.y, before.position.y) - 100)}));
  stars.push_back(Json::array({whole(b.position.x + b.size.x / 2), whole(b.position.y - 110)}));
  stars.push_back(Json::array({whole(c.position.x + c.size.x - 40), whole(c.position.y - 95)}));
  if (level_count(level, "stars") < 3) level["stars"] = std::move(stars);
  // The checkpoint on the first of those segments whose respawn box no trap touches.
  for (size_t i = 0; i + 1 < ahead.size() && !level_has_point(level, "checkpoint"); ++i) {
    const engine::Vec2 at(whole(ahead[i].position.x + ahead[i].size.x / 2), ahead[i].position.y);
    // A box 26 wide and 42 tall standing on the point, enlarged by a margin of 20, so that a
    // returning player does not appear on or right beside a trap.
    const engine::Rect2 respawn = engine::Rect2(at.x - 13, at.y - 42, 26, 42).grow(20);
    bool clear = true;
    for (const Json& t : extended["traps"])
      clear = clear && !TrapRecord::from_json(t).rect().intersects(respawn);
    if (clear) level["checkpoint"] = Json::array({whole(at.x), whole(at.y)});
  }
}

// A drawn layout that keeps what its recipe needs: its sky routes, two objective points.
bool complete(const LevelData& level, int index) {
  const Recipe& rc = RECIPES[static_cast<size_t>(index)];
  // build_level writes an objective for every goal but None, so the lookup finds one here. The
  // point list may be short when segments ran out.
  if (rc.goal != Goal::None && level["objective"]["points"].size() < 2) return false;
  if (level_count(level, "stars") != 3) return false;
  // Adds the routes to a separate result just to count their tokens. build_level leaves the token
  // list empty, so the count shows how many routes found room.
  return !EndlessGen::is_sky_level(index) ||
         level_count(EndlessGen::add_sky_routes(level, index), "tokens") == sky_routes(index);
}

}  // namespace

LevelData make_classic_level(int index) {
  const Recipe& rc = RECIPES[static_cast<size_t>(index)];
  // The boss level skips the search and the rating: one draw with attempt 0 and all its traps. The
  // length of 0 passed here is replaced inside build_level.
  if (index == BOSS_LEVEL) return build_level(index, 0, 0, rc.trap_count, false);
  const bool sky = EndlessGen::is_sky_level(index);
  // Later levels may run longer, and sky levels get three more segments for their routes: index 13
  // starts at 8 + 4 + 3 = 15.
  const int longest = 8 + index / 3 + (sky ? 3 : 0);
  // Other levels may shrink to nothing but the starting ground, since place_ahead can put their
  // stars and checkpoint on the extension.
  const int shortest = !sky                     ? 0
                       : sky_routes(index) == 2 ? MIN_SKY_SEGMENTS
                                                : MIN_ONE_ROUTE_SEGMENTS;
  const int rating = RATINGS[static_cast<size_t>(index)];
  // As many of the recipe's traps as any length allows, then the longest track (of long segments
  // before short ones) that keeps the rating; sky levels are drawn again until their routes find
  // room. A level no layout keeps at its rating gets its first complete one.
  LevelData fallback;
  // The outermost loop changes last, so a trap is given up only after both segment styles and all
  // lengths have failed. Index 0 tries two traps on 8 down to 0 long segments, then on 8 down to 0
  // compact ones, and only then one trap.
  for (int traps = rc.trap_count; traps >= 0; --traps)
    for (const bool compact : {false, true})
      for (int count = longest; count >= shortest; --count)
        for (int attempt = 0; attempt < (sky ? 64 : 1); ++attempt) {
          LevelData level = build_level(index, attempt, count, traps, compact);
          place_ahead(level, index);
          // Every trap asked for has its segment.
          if (level_count(level, "traps") < traps || !complete(level, index)) continue;
          // The search starts with the most traps and the longest track, so the first complete
          // level found is also the fullest. It is kept in case none meets the rating.
          if (fallback.is_null()) fallback = level;
          // Rated with the extension, because that is how the level is played, but returned
          // without it. A lower rating passes too; only a higher one moves the search on.
          if (level_difficulty_stars(level_difficulty_score(EndlessGen::extend(level, index))) <=
              rating)
            return level;
          break;  // the first complete draw of a length stands for it
        }
  // Null if no draw was complete.
  return fallback;
}

// An entry's place in the list is the level's index, and the world is derived from it as in
// build_level, so index 13 belongs to world 2.
Json make_level_index() {
  Json index = Json::array();
  for (int i = 0; i < CLASSIC_LEVEL_COUNT; ++i) {
    Json e = Json::object();
    e["world"] = i / 6;
    e["name"] = RECIPES[static_cast<size_t>(i)].name;
    index.push_back(std::move(e));
  }
  return index;
}

// The closing newline makes the result a complete text file. A list from make_level_index prints
// one level per line, indented by two spaces.
std::string format_data_json(const Json& v) {
  std::string out;
  format_into(v, 0, out);
  out += "\n";
  return out;
}

}  // namespace tumblo::levelgen
