/*
 * Plays one campaign level, from its JSON blueprint to the saved result. The setup step fixes the
 * level number first, and the build step then turns the blueprint into theme, backdrop, tiles,
 * player, hazards, coins and seals. The order of that build matters, because later steps look
 * platforms up in `tiles` and read marker points from `current`. During the run, the physics tick
 * records the controls for the replay and the frame tick passes the camera to the backdrops.
 * Finishing saves the result before the run counts as over, then submits the replay if one was
 * opened.
 */
#include "src/campaign_run/campaign_race.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/weak_ref.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/router.hpp"
#include "src/campaign/campaign.hpp"
#include "src/campaign/world_theme.hpp"
#include "src/campaign_run/hazard.hpp"
#include "src/campaign_run/qev_campaign_account.hpp"
#include "src/campaign_run/scenery_row.hpp"
#include "src/campaign_run/tile.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/race/level_encounter.hpp"
#include "src/race/level_objective.hpp"
#include "src/race/level_trap.hpp"
#include "src/race/race_hud.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/settings.hpp"
#include "src/world_art/kit_backdrop.hpp"
#include "src/world_art/kit_dressing.hpp"
#include "src/world_art/kit_fx.hpp"
#include "src/world_art/world_backdrop.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

namespace {

using engine::Json;
using engine::Vec2;

// Tile kinds whose floor may not be there when the runner is put back on a checkpoint.
constexpr std::string_view RISKY_KINDS[] = {"crumble", "sink",   "aurora", "cloudstep", "orbit",
                                            "gear",    "bridge", "lift",   "jellylift", "crane"};
// Tile kinds that carry the world's primary hazard as a hazard node.
constexpr std::string_view CARRIERS[] = {"fruit", "dragonfruit", "lightning"};
// Seal stage: pads on the tile's top line instead of runes above it.
constexpr int PAD_STAGE = 6;
// In world px. It is subtracted from the tile's y, and world y grows downwards, so a rune floats
// 25 px above its tile.
constexpr double SEAL_RISE = 25.0;
// Stages that show the level file's teaching goal as the hint.
constexpr int TEACHING_STAGES = 2;
// Canvas layer of the kit's foreground strip: above the level, below the HUD.
constexpr int FOREGROUND_LAYER = 4;
// Drawing depths in the level: kit props behind the platforms, kit bursts with the stamps.
constexpr int DRESSING_Z = -1;
constexpr int KIT_FX_Z = 11;
// Replays need the default steering sensitivity.
constexpr double SENSITIVITY_TOLERANCE = 1e-3;

// The array is taken by reference so that its length is deduced. An empty kind matches neither
// list, so a plain tile counts as neither risky nor a carrier.
template <size_t N>
bool in(std::string_view k, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), k) != std::end(list);
}

// A level point in units to world px.
Vec2 unit_point(double x, double h) {
  // Level heights grow upwards while world y grows downwards, hence the subtraction: height 2 lies
  // two units above GROUND, and height 0 lies on it.
  return Vec2(x * Campaign::UNIT, Campaign::GROUND - h * Campaign::UNIT);
}

Vec2 unit_point(const Json& p) {
  return unit_point(engine::num_of(p, "x"), engine::num_of(p, "y"));
}

// Level files may write a whole number as 3 or 3.0, and both are accepted. A fraction is cut
// towards zero (3.9 gives 3), and a value that is not a number gives `def`.
int whole(const Json& v, int def) {
  if (v.is_number_integer()) return static_cast<int>(v.get<int64_t>());
  if (v.is_number_float()) return static_cast<int>(v.get<double>());
  return def;
}

// Lets callers loop without checking first: a missing key, a value that is not an array or a level
// that is not an object yields the shared empty list. The result refers into `level`, so it lasts
// only as long as that object stays unchanged.
const Json& list_of(const Json& level, const char* key) {
  static const Json EMPTY = Json::array();
  if (!level.is_object()) return EMPTY;
  auto it = level.find(key);
  return it != level.end() && it->is_array() ? *it : EMPTY;
}

}  // namespace

CampaignRace::CampaignRace() : RaceGame("CampaignRace") {
  // Campaign levels draw their own world art: the classic backdrop stays empty.
  art = std::make_unique<RaceArt>();
}

CampaignRace::~CampaignRace() = default;

// Falls back to the current tree while this screen is not in one itself, so the campaign can be
// looked up from setup too. Null when there is no tree, and callers must allow for that.
Campaign* CampaignRace::campaign() const {
  engine::SceneTree* t = tree() ? tree() : engine::SceneTree::current();
  return t ? Campaign::get(*t) : nullptr;
}

void CampaignRace::setup(const Json& p) {
  ScreenContract::setup(p);
  const Json none;
  // The contains check has to come first, because indexing a const object with an absent key is
  // undefined. `none` is declared outside the lambda so the returned reference stays valid.
  auto at = [&](const char* k) -> const Json& {
    return p.is_object() && p.contains(k) ? p[k] : none;
  };
  const Campaign* c = campaign();
  const int top = std::min(Campaign::TOTAL, c ? c->unlocked() : Campaign::TOTAL);
  // Keeps the request between 1 and the highest unlocked level: asking for 57 with 12 unlocked
  // gives 12. The inner max keeps the upper bound from dropping below the lower one, which
  // std::clamp does not allow.
  number = std::clamp(whole(at("number"), 1), 1, std::max(1, top));
  game_over_retry = at("after_game_over").is_boolean() && at("after_game_over").get<bool>();
  campaign_id = Campaign::key(number);
  level_index = 0;
  endless = false;
  daily = false;
  lives = MAX_LIVES;
}

void CampaignRace::ready() {
  // An account that was set beforehand is kept. Otherwise this screen owns the one it creates
  // through `_own_account`, and `account` merely points at it.
  if (!account) {
    QevAccount* q = tree() ? QevAccount::get(*tree()) : nullptr;
    if (q)
      _own_account = std::make_unique<QevCampaignAccount>(*q);
    else
      _own_account = std::make_unique<OfflineCampaignAccount>();
    account = _own_account.get();
  }
  RaceGame::ready();
  // Comes last because it needs the account chosen above and checks `blueprint`, which is empty
  // when the level could not be built.
  _open_replay();
}

void CampaignRace::_build_level() {
  engine::SceneTree* t = tree();
  Campaign* camp = campaign();
  // A blueprint supplied by the caller takes precedence over the campaign's own. With neither, the
  // empty object leads to the missing-level path below.
  blueprint = blueprint_source.is_object() ? blueprint_source
                                           : (camp ? camp->level(number) : Json::object());
  // Refers into `blueprint`, so it must not be read after _missing_level, which replaces that
  // object.
  const Json& rows = list_of(blueprint, "platforms");
  if (!blueprint.is_object() || rows.empty()) {
    _missing_level();
    return;
  }
  // Without a world_id the world follows from the level number: level PER_WORLD still gives world
  // 1 and level PER_WORLD + 1 gives world 2. The clamp keeps the later catalogue lookup from going
  // below index 0.
  const int world_id =
      std::clamp(static_cast<int>(
                     engine::int_of(blueprint, "world_id", (number - 1) / Campaign::PER_WORLD + 1)),
                 1, Campaign::WORLDS);
  const int stage = static_cast<int>(engine::int_of(blueprint, "level_in_world", 1));

  // The world's theme, completed from its catalogue entry; defaults when the entry is missing.
  std::unique_ptr<WorldTheme> theme;
  const CampaignWorld* entry = nullptr;
  if (camp && static_cast<int>(camp->worlds().size()) >= world_id)
    entry = &camp->worlds()[static_cast<size_t>(world_id - 1)];
  if (entry) {
    theme = WorldTheme::load(camp->root(), *entry);
  } else {
    theme = std::make_unique<WorldTheme>();
    theme->world_number = world_id;
  }
  // The theme goes in before the scenery row, tiles, refuges and hazards, since each of them keeps
  // this pointer.
  theme_world = world->add_child(std::move(theme));

  _build_landscape(world_id, stage);

  auto row = std::make_unique<SceneryRow>();
  row->game = this;
  row->profile = theme_world;
  row->stone = theme_world->base.lerp(theme_world->accent, 0.25);
  row->style = theme_world->landmark;
  row->accent = theme_world->base.lerp(theme_world->light, 0.5);
  scenery = world->add_child(std::move(row));

  current = LevelData::object();
  // Worlds share five indices in turn, so world 7 gives (7 - 1) % 5 = 1. The music name further
  // down is built from the same value, here "world1".
  current["world"] = (world_id - 1) % 5;
  current["name"] = engine::str_of(blueprint, "name");
  current["width"] = engine::num_of(blueprint, "estimated_track_length", 100.0) * Campaign::UNIT;
  const std::string goal = engine::str_of(blueprint, "teaching_goal");
  current["hint"] = stage <= TEACHING_STAGES ? goal : theme_world->hint;
  current["fall_y"] = FALL_Y;
  const Json spawn_rec = engine::obj_of(blueprint, "spawn");
  const Vec2 spawn = spawn_rec.empty() ? unit_point(0, 0) : unit_point(spawn_rec);
  checkpoint = spawn;
  current["spawn"] = json_point(spawn.x, spawn.y);

  _build_tiles(blueprint);
  // This check must stay ahead of the finish code, which calls tiles.back() and would be undefined
  // on an empty list.
  if (tiles.empty()) {  // rows without a single usable platform
    _missing_level();
    return;
  }
  const Json finish_rec = engine::obj_of(blueprint, "finish");
  Vec2 finish = finish_rec.empty() ? tiles.back()->home : unit_point(finish_rec);
  // The blueprint decides only the finish's x. Its height is taken from the last tile, so the
  // finish stands level with that platform.
  finish.y = tiles.back()->home.y;
  current["finish"] = json_point(finish.x, finish.y);

  // Checkpoint markers, and refuge tiles under those that stand on something unreliable.
  int marker = 0;
  // The indices count platforms from 1, so entry 3 means tiles[2]. An entry that is not a number
  // becomes -1 and is skipped like one out of range, without using up a marker.
  for (const Json& idx : list_of(blueprint, "checkpoint_platform_indices")) {
    const int i = whole(idx, 0) - 1;
    if (i < 0 || i >= static_cast<int>(tiles.size())) continue;
    const Tile* tile = tiles[static_cast<size_t>(i)];
    // Puts the marker left of the tile's centre and just above its line: for a span of 200 px, 62
    // px to the left and 2 px up.
    const Vec2 q = tile->home + Vec2(-0.31 * tile->span, -2);
    current[marker == 0 ? "checkpoint" : "checkpoint2"] = json_point(q.x, q.y);
    ++marker;
    if (tile->motion > 0 || in(tile->kind, RISKY_KINDS)) {
      auto refuge = std::make_unique<Tile>();
      refuge->set_name("Refuge");
      refuge->game = this;
      refuge->theme_world = theme_world;
      refuge->span = REFUGE_SPAN;
      refuge->order = tile->order;
      // The marker sits 2 px above the tile's home, so the refuge ends up 32 px below that home.
      refuge->home = q + Vec2(0, 34);
      refuge->position = refuge->home;
      // Refuges have their own list because hazards, checkpoints and seals find platforms by their
      // position in `tiles`. Adding refuges there would break the match with the blueprint's
      // numbering.
      refuges.push_back(world->add_child(std::move(refuge)));
    }
  }

  _spawn_player();
  // Needs the finish and checkpoint points already written to `current`, as they are handed on to
  // the dressing.
  _build_kit_pieces(stage);
  _build_hazards(blueprint);

  for (const Json& rec : list_of(blueprint, "troll_traps")) {
    if (!rec.is_object()) continue;
    auto trap = std::make_unique<LevelTrap>("Trap");
    trap->configure(rec, this);
    trap_nodes.push_back(world->add_child(std::move(trap)));
  }
  for (const Json& rec : list_of(blueprint, "encounters")) {
    if (!rec.is_object()) continue;
    auto enc = std::make_unique<LevelEncounter>("Encounter");
    enc->configure(rec, this);
    encounter_nodes.push_back(world->add_child(std::move(enc)));
  }
  for (const Json& rec : list_of(blueprint, "coin_spawns")) {
    if (!rec.is_object()) continue;
    auto coin = std::make_unique<CollectibleScene>("Coin");
    coin->kind = "coin";
    // Taken before the amount is pushed, so it equals that amount's position in `amounts`. The
    // pickup method uses it to find the coin's worth.
    coin->index = static_cast<int>(amounts.size());
    coin->game = this;
    coin->position = unit_point(rec);
    const int amount = std::max(0, static_cast<int>(engine::int_of(rec, "amount", 1)));
    amounts.push_back(amount);
    // Sums what the level offers, which the star rating compares with the coins collected.
    // Negative amounts were raised to 0 above, so they cannot lower the total.
    available_coins += amount;
    world->add_child(std::move(coin));
  }
  _build_seals(blueprint);

  camera_ground_y = spawn.y;
  world_camera->position = _camera_target();
  apply_performance();
  if (AudioHub* a = t ? AudioHub::get(*t) : nullptr)
    a->play_music("world" + std::to_string(whole(current["world"], 0)));
  hud->rebuild();
  hud->countdown(_start_delay);
}

// Picks one of two backdrops. A world without a kit gets a single WorldBackdrop, while a world
// with one gets a KitBackdrop behind the level and a second one on its own layer in front.
// `landscape` points to the rear one in both cases. Without settings the effects are on.
void CampaignRace::_build_landscape(int world_id, int stage) {
  engine::SceneTree* t = tree();
  WorldBackdrop::clear_cache();
  kit = WorldKit::for_world(world_id);
  Settings* st = t ? Settings::get(*t) : nullptr;
  const bool fx = !st || st->effects_level() > 0;
  if (!kit) {
    auto land = std::make_unique<WorldBackdrop>();
    land->setup(world_id);
    land->set_fx_enabled(fx);
    _world_land = backdrop_layer->add_child(std::move(land));
    landscape = _world_land;
    return;
  }
  auto land = std::make_unique<KitBackdrop>();
  land->setup(kit, stage);
  land->fx_enabled = fx;
  land->set_size(view_size);
  _kit_land = backdrop_layer->add_child(std::move(land));
  landscape = _kit_land;
  auto* front = make_child<engine::CanvasLayer>("KitForeground");
  front->layer = FOREGROUND_LAYER;
  auto strip = std::make_unique<KitBackdrop>();
  strip->setup(kit, stage, true);
  strip->fx_enabled = fx;
  strip->set_size(view_size);
  kit_foreground = front->add_child(std::move(strip));
}

// Relies on the landscape step having set `kit`, and does nothing for a world without one. Tiles
// are described by their home positions, not by where a moving one happens to be.
void CampaignRace::_build_kit_pieces(int stage) {
  if (!kit) return;
  KitDressing::Level level;
  for (const Tile* tile : tiles)
    level.platforms.push_back({tile->home, tile->span, tile->motion > 0, tile->kind});
  if (level_has_point(current, "finish")) level.finish_x = level_point(current, "finish").x;
  for (const char* key : {"checkpoint", "checkpoint2"})
    if (level_has_point(current, key)) level.checkpoints.push_back(level_point(current, key).x);
  auto props = std::make_unique<KitDressing>();
  props->setup(std::move(level), kit, stage);
  props->z_index = DRESSING_Z;
  dressing = world->add_child(std::move(props));
  auto fx = std::make_unique<KitFx>();
  fx->setup(kit);
  fx->z_index = KIT_FX_Z;
  kit_fx = world->add_child(std::move(fx));
}

// Emptying the blueprint also keeps _open_replay from starting a replay. Leaving is deferred
// because this runs in the middle of building the screen, and the weak reference covers the case
// that the screen is gone by then.
void CampaignRace::_missing_level() {
  blueprint = Json::object();
  if (Router* r = tree() ? Router::get(*tree()) : nullptr) r->toast(MISSING_LEVEL, "error");
  call_deferred([w = engine::WeakRef<CampaignRace>(this)] {
    if (CampaignRace* g = w.get()) g->exit_to_menu();
  });
}

void CampaignRace::_build_tiles(const Json& level) {
  const std::string mechanic = [&] {
    const Campaign* c = campaign();
    const int w = static_cast<int>(engine::int_of(level, "world_id", 1));
    return c && w >= 1 && w <= static_cast<int>(c->worlds().size())
               ? c->worlds()[static_cast<size_t>(w - 1)].primary_mechanic
               : std::string();
  }();
  // Platform index → the kind of the last level hazard on it.
  std::map<int, std::string> signature;
  for (const Json& h : list_of(level, "hazards"))
    if (h.is_object())
      signature[whole(h.value("platform_index", Json(0)), 0)] = engine::str_of(h, "kind");
  int row_no = 0;
  for (const Json& rec : list_of(level, "platforms")) {
    // Counts before the type check, so a skipped row still uses up its number and the rows after
    // it keep their default index.
    ++row_no;
    if (!rec.is_object()) continue;
    auto tile = std::make_unique<Tile>();
    tile->game = this;
    tile->theme_world = theme_world;
    tile->home = unit_point(engine::num_of(rec, "center_x"), engine::num_of(rec, "height"));
    tile->position = tile->home;
    // The default is divided by UNIT and multiplied back, which gives a 200 px platform. The lower
    // limit of 1 keeps a zero or negative width from reaching the tile.
    tile->span =
        std::max(1.0, engine::num_of(rec, "width", 200.0 / Campaign::UNIT) * Campaign::UNIT);
    const int index = static_cast<int>(engine::int_of(rec, "index", row_no));
    tile->order = index - 1;
    const bool moving = engine::bool_of(rec, "moving");
    tile->motion =
        moving ? engine::num_of(rec, "motion_distance") * Campaign::UNIT * MOTION_SCALE : 0;
    auto sig = signature.find(index);
    // Only a tile whose last listed hazard is the world's primary mechanic takes on the theme's
    // special surface. The other tiles keep their default kind, even if they carry a different
    // hazard.
    if (!mechanic.empty() && sig != signature.end() && sig->second == mechanic)
      tile->kind = theme_world->surface;
    tiles.push_back(world->add_child(std::move(tile)));
  }
}

void CampaignRace::_build_hazards(const Json& level) {
  const Campaign* c = campaign();
  const int w = static_cast<int>(engine::int_of(level, "world_id", 1));
  const std::string mechanic = c && w >= 1 && w <= static_cast<int>(c->worlds().size())
                                   ? c->worlds()[static_cast<size_t>(w - 1)].primary_mechanic
                                   : std::string();
  const double seed = engine::num_of(level, "random_seed");
  for (const Json& h : list_of(level, "hazards")) {
    if (!h.is_object()) continue;
    const int index = whole(h.value("platform_index", Json(0)), 0);
    // Platform numbers start at 1, and number 1 is looked up as tiles[0]. This relies on the
    // blueprint listing its platforms in index order. A missing number reads as 0 and is skipped.
    if (index < 1 || index > static_cast<int>(tiles.size())) continue;
    Tile* tile = tiles[static_cast<size_t>(index - 1)];
    const std::string kind = engine::str_of(h, "kind");
    const bool primary = !mechanic.empty() && kind == mechanic;
    // A primary hazard is normally expressed by the tile's own surface, which the tile step has
    // set. Only the carrier kinds also need a separate node.
    if (primary && !in(tile->kind, CARRIERS)) continue;
    auto hz = std::make_unique<Hazard>();
    hz->game = this;
    hz->profile = theme_world;
    // Spreads the hazards over their cycle in the same way on each attempt. Seed 1234 on platform
    // 3 gives 1.234 + 1.11 = 2.344, so the phase is 0.344. fmod keeps the sign of its input, so a
    // negative result is shifted up by 1.
    double phase = std::fmod(seed * 0.001 + index * 0.37, 1.0);
    if (phase < 0) phase += 1.0;
    hz->phase = phase;
    // The hazard becomes a child of the tile, so its world x is turned into an offset from the
    // tile's home. It then travels with a moving platform.
    hz->position = Vec2(engine::num_of(h, "position_x") * Campaign::UNIT - tile->home.x, 0);
    if (primary) {
      const bool bolt = tile->kind == "lightning";
      hz->pattern = bolt ? "pulse" : "roll";
      hz->emblem = bolt ? "bolt" : "fruit";
    } else {
      hz->pattern = theme_world->obstacle;
      hz->emblem = theme_world->emblem;
    }
    // Checked last so that spikes override both the primary look and the theme's obstacle.
    if (kind == "spikes") {
      hz->pattern = "spike";
      hz->emblem = "spike";
    }
    hazards.push_back(tile->add_child(std::move(hz)));
  }
}

void CampaignRace::_build_seals(const Json& level) {
  const int runes =
      static_cast<int>(engine::int_of(engine::obj_of(level, "goal"), "runes_required"));
  if (runes <= 0) return;
  std::set<int> carrying;
  for (const Json& h : list_of(level, "hazards"))
    if (h.is_object()) carrying.insert(whole(h.value("platform_index", Json(0)), 0));
  std::vector<SealTile> seal_tiles;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Tile* t = tiles[i];
    // The flag is set for a tile that moves, has a special surface or carries a hazard. `carrying`
    // holds numbers counted from 1, hence the + 1.
    seal_tiles.push_back(
        SealTile{t->home.x, t->span,
                 t->motion > 0 || !t->kind.empty() || carrying.count(static_cast<int>(i) + 1) > 0});
  }
  std::vector<double> centres;
  for (const Json& rec : list_of(level, "troll_traps"))
    if (rec.is_object())
      centres.push_back(engine::num_of(rec, "x") + engine::num_of(rec, "w", 40.0) / 2);
  // Trap records give a left edge and a width, so a trap at x 300 with the default width of 40 has
  // its centre at 320.
  const int stage = static_cast<int>(engine::int_of(level, "level_in_world", 1));
  const bool pads = stage == PAD_STAGE;
  Json points = Json::array();
  for (int p : seal_positions(seal_tiles, centres, runes)) {
    const Vec2 at = tiles[static_cast<size_t>(p)]->home - Vec2(0, pads ? 0 : SEAL_RISE);
    points.push_back(json_point(at.x, at.y));
  }
  if (points.empty()) return;
  auto obj = std::make_unique<LevelObjective>("Objective");
  obj->game = this;
  obj->data = Json{{"mode", pads ? "pad" : "rune"},
                   {"points", std::move(points)},
                   {"hold", pads ? 0.12 : 0.01},
                   {"label", "Segel"}};
  objective = world->add_child(std::move(obj));
}

// A replay is recorded only on a first attempt with the wallet server available, the default
// sensitivity and a known user. Otherwise it is started as invalid, and the run goes on without a
// trace.
void CampaignRace::_open_replay() {
  if (blueprint.empty() || !account) return;
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  const double sens = st ? st->sensitivity() : 1.0;
  const bool allowed = !game_over_retry && account->wallet_server_available() &&
                       std::abs(sens - 1.0) < SENSITIVITY_TOLERANCE;
  const std::string uid = allowed ? account->public_uid() : "";
  if (uid.empty()) {
    replay.start(false);
    return;
  }
  replay.start(true);
  // Remembered so that the trace is later submitted under the same user that opened the run.
  replay_owner = uid;
  // The run id arrives through the callback. While it is still empty, finishing the level submits
  // nothing. The weak reference allows for an answer that comes after the screen has gone.
  account->begin_campaign_replay(uid, number,
                                 [w = engine::WeakRef<CampaignRace>(this)](const std::string& id) {
                                   if (CampaignRace* g = w.get()) g->replay.set_run_id(id);
                                 });
}

void CampaignRace::physics_process(double dt) {
  // The controls are sampled once per tick. The same sample goes into the trace and into
  // `_next_controls`, which is held for the base step and cleared right after it. Paused and
  // exhausted ticks are recorded too, with their flags.
  if (!finished && replay.valid()) {
    const RunControls c = _poll_controls();
    _next_controls = c;
    Settings* st = tree() ? Settings::get(*tree()) : nullptr;
    replay.record(c.axis, 0, 0, c.jump_held, paused, exhausted, st ? st->sensitivity() : 1.0);
  }
  // Back to neutral values on each tick, so that what a tile's surface set on the previous one
  // does not linger after the player has left it.
  if (player) {
    player->surface_speed = 1;
    player->surface_grip = 1;
    player->surface_drift = 0;
  }
  RaceGame::physics_process(dt);
  _next_controls.reset();
  if (!playing || paused || exhausted || !player) return;
  // Runs down only during active play, because the return above skips it. Pausing therefore does
  // not use up the grace time.
  respawn_grace = std::max(0.0, respawn_grace - dt);
  for (Tile* t : tiles)
    if (!t->kind.empty()) t->apply_surface(*player);
}

void CampaignRace::process(double dt) {
  RaceGame::process(dt);
  if (!world_camera) return;
  const Vec2 cam = world_camera->position;
  if (_world_land) {
    _world_land->set_size(view_size);
    _world_land->set_camera(cam);
  }
  const double width = engine::num_of(current, "width");
  // Both pointers are null in a world without a kit, and the loop then does nothing.
  for (KitBackdrop* b : {_kit_land, kit_foreground}) {
    if (!b) continue;
    b->set_size(view_size);
    b->level_width = width;
    b->set_zoom(world_camera->zoom.x);
    b->set_camera(cam);
  }
  // The second value is half the visible width in world px: a view of 1280 at zoom 2 gives 320.
  // The lower limit of 0.1 avoids dividing by a zoom of zero.
  if (dressing) dressing->set_view(cam.x, view_size.x / (2 * std::max(0.1, world_camera->zoom.x)));
}

void CampaignRace::pickup(const std::string& kind, int index, Vec2 point) {
  if (kind != "coin" || index < 0 || index >= static_cast<int>(amounts.size())) return;
  run_coins += amounts[static_cast<size_t>(index)];
  _feedback(point, FeedbackEvent::COIN);
  sound("coin");
  hud->refresh();
}

void CampaignRace::kill_player(const std::string& reason) {
  // Shortly after a respawn, deaths are ignored while the player is above the fall line. A larger
  // y is further down, so falling out of the level still counts during the grace time.
  if (respawn_grace > 0 && player && player->global_position().y <= level_fall_y(current)) return;
  RaceGame::kill_player(reason);
}

void CampaignRace::_respawn(const std::string& reason) {
  // Platforms and refuges are restored before the base class respawns the player, so the floor is
  // back in place by then. The grace time starts afterwards.
  for (Tile* t : tiles) t->reset();
  for (Tile* t : refuges) t->reset();
  RaceGame::_respawn(reason);
  respawn_grace = RESPAWN_GRACE;
}

int CampaignRace::finish_stars() const {
  return campaign_stars(run_coins, available_coins, game_over_retry);
}

void CampaignRace::complete_level() {
  if (!playing || finished || paused || exhausted) return;
  const int earned = finish_stars();
  Campaign* camp = campaign();
  const Json result = camp ? camp->finish(number, earned, elapsed, run_coins) : Json::object();
  // Nothing about the run has changed yet at this point. If saving yields no result, the level
  // stays in play and can be completed again, and the cooldown keeps repeated attempts from
  // stacking up messages.
  if (!result.is_object() || result.empty()) {
    if (_toast_cool == 0) {
      toast(SAVE_FAILED, 3.2);
      _toast_cool = TOAST_COOL;
    }
    return;
  }
  stars = earned;
  finished = true;
  playing = false;
  if (player) player->celebrate();
  hud->refresh();
  sound("win");
  if (AudioHub* a = tree() ? AudioHub::get(*tree()) : nullptr) a->play_music("victory");
  if (player) _feedback(player->global_position() - Vec2(0, 66), FeedbackEvent::CLEAR);
  last_result = result;
  hud->show_result(last_result);
  if (replay.valid() && !replay.run_id().empty() && account) {
    // Connected once, and before submitting, so that an outcome reported straight away is not
    // missed.
    if (!_replay_connected) {
      _replay_connected = true;
      account->campaign_replay_finished.connect(
          this, [this](std::string id, std::string outcome) { _on_replay_finished(id, outcome); });
    }
    account->submit_campaign_replay(replay_owner, replay.run_id(), replay.trace_text(number));
    toast(VERIFYING, 3.2);
  }
}

void CampaignRace::_on_replay_finished(const std::string& run_id, const std::string& outcome) {
  // Outcomes of other runs are ignored and leave the connection in place. The matching one ends
  // it, and both "settled" and "replayed" count as verified.
  if (run_id != replay.run_id()) return;
  account->campaign_replay_finished.disconnect_receiver(this);
  toast(outcome == "settled" || outcome == "replayed" ? VERIFIED : NOT_VERIFIED, 3.2);
}

// Once a run has followed a game over, the flag is passed on with each further restart. Those runs
// record no replay, and the flag also goes into their star rating.
void CampaignRace::restart() {
  Router* r = tree() ? Router::get(*tree()) : nullptr;
  if (!r) return;
  r->replace("campaign_race",
             {{"number", number}, {"after_game_over", exhausted || game_over_retry}});
}

void CampaignRace::exit_to_menu() {
  Router* r = tree() ? Router::get(*tree()) : nullptr;
  if (!r) return;
  // Leaves only the lobby on the stack, so going back from the map leads there and not into the
  // finished race.
  r->stack().clear();
  r->stack().push_back(RouteEntry{"lobby", Json::object()});
  r->replace("campaign_map", {{"world", 1 + (number - 1) / Campaign::PER_WORLD}, {"selected", 0}});
}

void CampaignRace::next_stage() {
  Router* r = tree() ? Router::get(*tree()) : nullptr;
  if (!r) return;
  // After the last level there is no next one: the number stays at TOTAL, the map opens on the
  // last world and 0 leaves the selection empty.
  const int m = std::min(number + 1, Campaign::TOTAL);
  r->stack().clear();
  r->stack().push_back(RouteEntry{"lobby", Json::object()});
  r->replace("campaign_map", {{"world", 1 + (m - 1) / Campaign::PER_WORLD},
                              {"selected", number < Campaign::TOTAL ? m : 0}});
}

void CampaignRace::_request_player_jump() {
  // The jump is marked in the replay before the base class acts on it.
  replay.mark_jump();
  RaceGame::_request_player_jump();
}

}  // namespace tumblo
