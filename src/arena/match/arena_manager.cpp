/*
 * Builds one arena match from its config record and runs it from countdown through play to the
 * result. enter_tree() builds the map, the runners and the HUD once; after that each physics step
 * runs the match, then the runners, then the camera. In play the order is player input, timed
 * rules, obstacles, separation of runners, the kill height and the end test. Obstacles and runners
 * report back through on_runner_out() and on_runner_finish(), whose lists decide the ranking. A
 * preview builds only the scenery and never ticks.
 */
#include "src/arena/match/arena_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "engine/math/string_hash.hpp"
#include "src/shell/router.hpp"
#include "src/arena/match/arena_art.hpp"
#include "src/arena/match/arena_bot.hpp"
#include "src/arena/match/arena_obstacles.hpp"
#include "src/arena/match/arena_rules.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"

namespace tumblo::arena {

using engine::Rect2;
using engine::Vec2;

namespace {

// Sound kind of the match to the effect it plays.
struct SoundKind {
  std::string_view kind, effect;
};
constexpr SoundKind SOUNDS[] = {
    {"kick", "trap"},     {"whoosh", "ui"},   {"dash", "jump"},         {"bonk", "death1"},
    {"fall", "death0"},   {"win", "win"},     {"coin", "coin"},         {"checkpoint", "checkpoint"},
    {"boing", "jump"},    {"cannon", "boss"}, {"boom", "spike"},        {"crate", "saw"},
    {"switch", "equip"},  {"powerup", "star"}, {"jump", "jump"},        {"bubble", "land"},
};

// Effect kind to its picture.
struct FxKind {
  std::string_view kind, path;
};
constexpr FxKind FX_PICTURES[] = {{"kick", "fx/kick/kick"}, {"push", "fx/push/push"}, {"dash", "fx/dash/dash"},
                                  {"stun", "fx/stun/stun"}, {"fall", "fx/fall/fall"}, {"win", "fx/win/confetti"}};

// Shuffles with the common random source.
template <class T>
void shuffle(std::vector<T>& v) {
  auto& rng = ArenaData::rng();
  // Walks from the back and swaps each entry with one at or before it, so lists of zero or one
  // entry stay untouched.
  for (size_t i = v.size(); i > 1; --i)
    std::swap(v[i - 1], v[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(i) - 1))]);
}

std::string who(const ArenaRunner& r) { return r.is_player ? "Kamu" : r.display_name; }

}  // namespace

void RecordingHud::show_result(const std::vector<ArenaRunner*>& placements, int p) {
  result.clear();
  for (auto* r : placements) result.push_back(r->id);
  place = p;
  calls.push_back("result");
}

ArenaManager::ArenaManager(std::string name) : PhysicsWorld2D(std::move(name)) {}

ArenaManager::~ArenaManager() = default;

void ArenaManager::setup(const engine::Json& p) {
  ScreenContract::setup(p);
  arena_id = engine::str_of(p, "arena", ArenaData::current_arena_id());
  preview = engine::bool_of(p, "preview", false);
}

bool ArenaManager::handle_back() {
  // Back is taken only to pause running play; in the countdown, at the end, when already paused or
  // in a preview it is left to the caller.
  if (state == MatchState::PLAY && !paused && !preview) {
    set_paused(true);
    return true;
  }
  return false;
}

bool ArenaManager::build(uint64_t clock_ms) {
  if (built) return true;
  const std::string fault = config_fault(ArenaData::cfg());
  data = ArenaData::arena(arena_id);
  // An unknown arena id falls back to the first configured arena; the build fails only on a config
  // fault or when there is no arena at all.
  if (data.empty() && !ArenaData::arenas().empty()) data = ArenaData::arenas().front();
  if (!fault.empty() || data.empty()) {
    engine::print_line("ArenaManager: pertandingan tidak bisa dibuat (" +
                       (fault.empty() ? std::string("arena ") + arena_id : "config " + fault) +
                       ")");
    return false;
  }
  mode = data.mode;
  autopilot = ArenaData::autopilot();
  // A preview leaves the clock out, so the same arena and round give the same seed again; in a
  // match the clock makes each start differ. Neighbouring rounds lie 977 apart.
  const uint64_t seed = engine::string_hash(arena_id) +
                        977ull * static_cast<uint64_t>(std::max(0, ArenaData::session().round)) +
                        (preview ? 0 : clock_ms);
  rules_rng.seed(seed);
  if (backdrop_maker) {
    Backdrop b = backdrop_maker(*this);
    if (b.node) {
      auto* layer = make_child<engine::CanvasLayer>("BackdropLayer");
      layer->layer = -10;
      layer->add_child(std::move(b.node));
      _backdrop_follow = std::move(b.follow);
    }
  }
  world = make_child<engine::Node2D>("World");
  camera = make_child<engine::Camera2D>("Camera");
  _build_map();
  built = true;
  // A preview stops here, without music, runners or HUD. The END state also keeps touches and keys
  // from acting.
  if (preview) {
    state = MatchState::END;
    frame_camera(0, true);
    return true;
  }
  if (AudioHub* audio = tree() ? AudioHub::get(*tree()) : nullptr)
    audio->play_music(data.is_race() ? "race" : "boss");
  _spawn_runners();
  if (!hud && hud_maker) {
    auto* layer = make_child<engine::CanvasLayer>("HudLayer");
    layer->layer = 5;
    engine::Node* made = layer->add_child(hud_maker(*this));
    hud = dynamic_cast<ArenaHud*>(made);
  }
  if (!hud) {
    auto* h = make_child<RecordingHud>("ArenaHud");
    hud = h;
  }
  frame_camera(0, true);
  return true;
}

void ArenaManager::frame_camera(double dt, bool snap) {
  if (!camera) return;
  // The world is drawn in units: frame it for the visible size, whatever the interface scale.
  if (auto* vp = viewport() ? viewport() : engine::CanvasViewport::main_viewport_of(this))
    view_size = vp->visible_size();
  const ArenaRunner* watched = preview ? nullptr : spectate;
  Vec2 target;
  double zoom;
  if (data.camera) {
    const auto& c = *data.camera;
    const Vec2 size = Vec2(c.x1 - c.x0, c.y1 - c.y0) * TILE;
    // The smaller of the two ratios keeps the whole camera box visible; the larger would cut off
    // one direction.
    zoom = std::min(view_size.x / std::max(1.0, size.x), view_size.y / std::max(1.0, size.y));
    target = Vec2(c.x0 + c.x1, c.y0 + c.y1) * (TILE * 0.5);
    // A fixed camera leans only 12 % towards the watched runner: 500 px off centre moves the view
    // by 60 px.
    if (watched && watched->alive) target = target.lerp(watched->position + Vec2(0, -60), 0.12);
  } else {
    zoom = std::clamp(view_size.y / (9 * TILE), 0.5, 0.75);
    Vec2 focus = watched ? watched->position
                         : Vec2(data.spawn.x1 * TILE + 500, data.spawn.y * TILE);
    // The focus sits left of the centre to show more of the way ahead: a view 1280 wide at zoom
    // 0.5 shifts the target by about 461 px.
    target = focus + Vec2(view_size.x / zoom * 0.18, -1.2 * TILE);
    if (preview) target = Vec2(12, 6) * TILE;
  }
  camera->zoom = Vec2(zoom, zoom);
  if (snap || preview)
    camera->position = target;
  else
    camera->position += (target - camera->position) * std::min(1.0, 5.0 * dt);
  if (_backdrop_follow) _backdrop_follow(camera->position);
}

void ArenaManager::_build_map() {
  for (const auto& p : data.platforms) {
    if (p.crumble) {
      // A crumbling platform becomes one falling tile per column, so the "crumble" rule can drop
      // parts of it. With a width of 1 the piece must be "small", since column 0 would otherwise
      // count as a left corner.
      for (int i = 0; i < p.w; ++i) {
        engine::Json rec = {{"x", p.x + i}, {"y", p.y}, {"mat", p.mat}, {"trigger", "rule"},
                            {"respawn", -1}};
        rec["piece"] = p.w == 1 ? "small" : i == 0 ? "corner_left" : i == p.w - 1 ? "corner_right" : "center";
        auto tile = std::make_unique<FallingTile>("FallingTile");
        tile->setup(rec, this);
        falling.push_back(static_cast<FallingTile*>(add_obstacle(std::move(tile))));
      }
      continue;
    }
    auto* art = world->make_child<PlatformArt>("Platform");
    art->setup(p);
  }
  for (const auto& g : data.falling) {
    const int n = static_cast<int>(engine::int_of(g, "n"));
    const bool hit = engine::str_of(g, "trigger", "step") == "hit";
    for (int i = 0; i < n; ++i) {
      engine::Json rec = g;
      rec["x"] = engine::num_of(g, "x") + i;
      // Tiles that fall on a hit form one joined platform and get corner pieces; the others are
      // drawn as single pieces from the record.
      if (hit) rec["piece"] = i == 0 ? "corner_left" : i == n - 1 ? "corner_right" : "center";
      else rec["piece"] = engine::str_of(g, "piece", "small");
      auto tile = std::make_unique<FallingTile>("FallingTile");
      tile->setup(rec, this);
      falling.push_back(static_cast<FallingTile*>(add_obstacle(std::move(tile))));
    }
  }
  for (const auto& rec : data.obstacles) {
    auto o = ArenaObstacles::create(rec, this);
    if (!o) continue;
    const std::string type = engine::str_of(rec, "type");
    // Launch points are noted for the bots before the obstacle is moved away, as `o` is empty
    // afterwards.
    if (type == "steam_vent") launchers.push_back(o->position);
    if (type == "bounce_jelly") launchers.push_back(o->position + Vec2(64, -36));
    add_obstacle(std::move(o));
  }
  for (const auto& p : data.props) {
    auto* prop = world->make_child<ArenaPicture>("Prop");
    prop->setup("props/" + p.img, Vec2(p.x, p.y) * TILE, Vec2(TILE, TILE) * p.s);
    prop->z_index = p.img.rfind("background", 0) == 0 ? -5 : 11;
    if (p.img.rfind("foreground", 0) == 0) prop->modulate.a = 0.92;
  }
  if (data.rules.contains("lava")) {
    auto l = std::make_unique<Lava>("Lava");
    l->setup(data.rules["lava"], this);
    lava = static_cast<Lava*>(add_obstacle(std::move(l)));
  }
  // Rules run only in play, so the first wall comes 1.6 s after the countdown ends, whatever the
  // interval.
  wall_clock = 1.6;
}

// The world node owns the obstacle; the list holds only a reference, which is why its readers test
// for null before use.
ObstacleBase* ArenaManager::add_obstacle(std::unique_ptr<ObstacleBase> o) {
  ObstacleBase* raw = world->add_child(std::move(o));
  obstacles.emplace_back(raw);
  return raw;
}

void ArenaManager::_spawn_runners() {
  auto& s = ArenaData::session();
  // A match opened without a session starts one of its own with this arena and the player's
  // current look, or a default look without a game state.
  if (s.roster.empty()) {
    PlayerLook look;
    if (GameState* gs = tree() ? GameState::get(*tree()) : nullptr)
      look = {gs->active_skin(), gs->active_hero().id};
    ArenaData::new_session({arena_id}, "normal", look);
  }
  const auto& roster = ArenaData::session().roster;
  const int n = static_cast<int>(roster.size());
  std::vector<int> slots(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) slots[static_cast<size_t>(i)] = i;
  shuffle(slots);
  for (int i = 0; i < n; ++i) {
    const auto& e = roster[static_cast<size_t>(i)];
    auto r = std::make_unique<ArenaRunner>("Runner_" + e.id);
    r->setup(e, this);
    const double slot = slots[static_cast<size_t>(i)];
    // Spreads the shuffled slots evenly over the spawn line: four runners between tiles 1 and 4
    // stand at 1, 2, 3 and 4. The lower bound of 1 avoids dividing by zero for a single runner.
    const Vec2 at((data.spawn.x0 + (data.spawn.x1 - data.spawn.x0) * slot / std::max(1, n - 1)) * TILE,
                  data.spawn.y * TILE - 4);
    r->position = at;
    r->checkpoint = at;
    r->facing = 1;
    // On autopilot the player's runner gets a bot too. It still counts as the player for camera
    // and place, but input from keys and pads is ignored.
    if (e.bot || autopilot)
      r->bot = std::make_unique<ArenaBot>(r.get(), ArenaData::bot_profile(ArenaData::session().difficulty));
    ArenaRunner* raw = world->add_child(std::move(r));
    runners.push_back(raw);
    if (!e.bot && !player) player = raw;
  }
  spectate = player;
}

void ArenaManager::enter_tree() {
  PhysicsWorld2D::enter_tree();
  if (built) return;
  const uint64_t ms = tree() ? static_cast<uint64_t>(tree()->clock().ticks_msec()) : 0;
  // A failed build shows the notice and only asks to leave; process() goes back once the router is
  // free.
  if (!build(ms) && tree()) {
    if (Router* r = Router::get(*tree())) r->toast(NO_MATCH_TOAST, "error");
    _leave = true;
  }
}

void ArenaManager::process(double dt) {
  PhysicsWorld2D::process(dt);
  if (!_leave || !tree()) return;
  Router* r = Router::get(*tree());
  // The request stays set while the router is busy, so it is tried again on the next frame.
  if (!r || r->busy()) return;
  _leave = false;
  r->back();
}

void ArenaManager::ready() {
  PhysicsWorld2D::ready();
  if (camera) {
    camera->make_current();
    frame_camera(0, true);
  }
}

void ArenaManager::exit_tree() {
  // The time scale belongs to the tree and would outlast the match, so leaving while sped up has
  // to restore it.
  _reset_clock_speed();
  PhysicsWorld2D::exit_tree();
}

void ArenaManager::physics_process(double dt) { tick(dt); }

void ArenaManager::tick(double dt) {
  if (!built || preview || paused) return;
  // The match goes first, so runners step with this tick's input and separation push, and the
  // camera then follows their new positions.
  match_tick(dt);
  for (ArenaRunner* r : runners) r->fixed_step(dt);
  frame_camera(dt);
}

void ArenaManager::match_tick(double dt) {
  if (!built || preview || paused) return;
  switch (state) {
    case MatchState::COUNTDOWN:
      countdown -= dt;
      if (hud) hud->countdown_tick(countdown);
      if (countdown <= 0) {
        state = MatchState::PLAY;
        if (hud) hud->go();
        sound("star");
      }
      break;
    case MatchState::PLAY: {
      elapsed += dt;
      read_player_input();
      _run_rules(dt);
      // Steps through a copy, because an obstacle may add others while it runs and growing the
      // live list would break the loop. One added during the pass gets its first step on the next
      // tick.
      const auto pass = obstacles;
      for (const auto& ref : pass) {
        ObstacleBase* o = ref.get();
        if (!o || o->gone()) continue;
        o->step(dt);
        for (ArenaRunner* r : runners)
          if (r->alive && !r->finished) o->affect(*r);
      }
      // Gone obstacles are dropped only after the pass; the step and the affect calls above
      // already skip them.
      std::erase_if(obstacles, [](const auto& ref) { return !ref.get() || ref.get()->gone(); });
      _separate();
      for (ArenaRunner* r : runners)
        if (r->alive && !r->finished && r->position.y > data.kill_y * TILE) r->eliminate(FALL_REASON);
      // Tested last, so falls and finishes of this very tick already count.
      _end_test();
      break;
    }
    case MatchState::END: {
      const auto pass = obstacles;
      for (const auto& ref : pass)
        if (ObstacleBase* o = ref.get(); o && !o->gone()) o->step(dt * 0.5);
      std::erase_if(obstacles, [](const auto& ref) { return !ref.get() || ref.get()->gone(); });
      break;
    }
  }
}

void ArenaManager::_run_rules(double dt) {
  const auto& rules = data.rules;
  if (auto it = rules.find("walls"); it != rules.end()) {
    wall_clock -= dt;
    if (wall_clock <= 0) {
      const double k = std::clamp(elapsed / std::max(1e-9, data.time), 0.0, 1.0);
      // Walls come faster as time runs out: an interval of 5 s is 4.3 s at half time and 3.6 s at
      // the end.
      wall_clock = engine::num_of(*it, "interval") * engine::lerp(1.0, 0.72, k);
      ++wall_count;
      engine::Json rec = *it;
      // Odd walls start at x_min and move right, even ones start at x_max and move left.
      const double dir = wall_count % 2 == 1 ? 1 : -1;
      rec["dir"] = dir;
      rec["speed"] = engine::lerp(engine::num_of(*it, "speed_start"), engine::num_of(*it, "speed_end"), k);
      const auto& patterns = (*it)["patterns"];
      rec["pattern"] = patterns[static_cast<size_t>(
          rules_rng.randi_range(0, static_cast<int64_t>(patterns.size()) - 1))];
      rec["x"] = dir > 0 ? engine::num_of(*it, "x_min") : engine::num_of(*it, "x_max");
      auto w = std::make_unique<PushWall>("PushWall");
      w->setup(rec, this);
      add_obstacle(std::move(w));
      sound("whoosh");
    }
  }
  if (auto it = rules.find("crumble"); it != rules.end() && elapsed > engine::num_of(*it, "start")) {
    crumble_clock -= dt;
    if (crumble_clock <= 0) {
      crumble_clock = engine::num_of(*it, "interval");
      std::vector<FallingTile*> idle;
      for (auto* f : falling)
        if (f->trigger == "rule" && f->state == FallingTile::State::IDLE) idle.push_back(f);
      if (!idle.empty()) {
        FallingTile* pick = idle[static_cast<size_t>(
            rules_rng.randi_range(0, static_cast<int64_t>(idle.size()) - 1))];
        const Vec2 at = pick->position;
        // One random tile takes its idle neighbours with it: those in the same row less than 320
        // px away.
        for (auto* f : idle)
          if (std::abs(f->position.y - at.y) < 1 && std::abs(f->position.x - at.x) < 320) f->set_trigger();
      }
    }
  }
  if (auto it = rules.find("decay"); it != rules.end() && elapsed > engine::num_of(*it, "start")) {
    decay_clock -= dt;
    if (decay_clock <= 0) {
      decay_clock = engine::lerp(engine::num_of(*it, "interval"), engine::num_of(*it, "interval_end"),
                                 std::clamp(elapsed / std::max(1.0, data.time), 0.0, 1.0));
      std::vector<FallingTile*> idle;
      for (auto* f : falling)
        if (f->state == FallingTile::State::IDLE) idle.push_back(f);
      const int64_t count = std::min<int64_t>(engine::int_of(*it, "count", 1),
                                              static_cast<int64_t>(idle.size()));
      // A partial shuffle: each round draws from the entries not yet taken and swaps the pick to
      // the front, so no tile is triggered twice. The cap above keeps the draw valid when fewer
      // idle tiles are left than the count asks for.
      for (int64_t c = 0; c < count; ++c) {
        const auto j = static_cast<size_t>(
            rules_rng.randi_range(c, static_cast<int64_t>(idle.size()) - 1));
        std::swap(idle[static_cast<size_t>(c)], idle[j]);
        idle[static_cast<size_t>(c)]->set_trigger();
      }
    }
  }
  if (auto it = rules.find("geysers"); it != rules.end() && elapsed > engine::num_of(*it, "start", 0)) {
    geyser_clock -= dt;
    if (geyser_clock <= 0) {
      // Geysers draw from the shared source, so the match seed does not fix their times and places
      // as it does for walls and crumbling tiles.
      auto& rng = ArenaData::rng();
      geyser_clock = engine::num_of(*it, "interval") * rng.randf_range(0.8, 1.2);
      engine::Json rec = *it;
      rec["x"] = rng.randf_range(engine::num_of(*it, "x0"), engine::num_of(*it, "x1"));
      rec["y"] = 9;
      auto g = std::make_unique<Geyser>("Geyser");
      g->setup(rec, this);
      add_obstacle(std::move(g));
      sound("bubble");
    }
  }
}

void ArenaManager::_separate() {
  for (size_t i = 0; i < runners.size(); ++i)
    for (size_t j = i + 1; j < runners.size(); ++j) {
      ArenaRunner* a = runners[i];
      ArenaRunner* b = runners[j];
      if (!a->alive || a->finished || !b->alive || b->finished) continue;
      const Vec2 d = b->position - a->position;
      if (std::abs(d.x) >= 50 || std::abs(d.y) >= 80) continue;
      // Two runners at exactly the same x have no side to go to; the index parity picks one so
      // that they still part.
      const double s = d.x != 0 ? engine::sign(d.x) : (i % 2 == 0 ? 1.0 : -1.0);
      // The push grows with the overlap and changes speed, not position: 20 px apart gives (50 -
      // 20) * 4 = 120 px/s to each, in opposite directions.
      const double push = s * (50 - std::abs(d.x)) * 4;
      a->velocity.x -= push;
      b->velocity.x += push;
    }
}

int ArenaManager::active_count() const {
  int n = 0;
  for (auto* r : runners) n += r->alive && !r->finished;
  return n;
}

void ArenaManager::_end_test() {
  const int active = active_count();
  if (mode == "race") {
    // A race ends with enough finishers, with nobody left running or at the time limit; survival
    // ends as soon as one runner or none is left.
    if (static_cast<int>(finish_order.size()) >= data.qualify || active == 0 || elapsed >= data.time)
      finish_match();
  } else if (active <= 1 || elapsed >= data.time) {
    finish_match();
  }
}

void ArenaManager::on_runner_out(ArenaRunner& r, const std::string& reason) {
  fx("fall", r.position + Vec2(0, -40));
  if (mode == "race") {
    // In a race going out costs only the way back to the checkpoint: the runner stays alive and
    // does not enter out_order.
    r.respawn_at(r.checkpoint);
    if (r.is_player) {
      if (hud) hud->banner(reason + " Kembali ke checkpoint.", true);
      sound("fall");
    }
    return;
  }
  r.alive = false;
  r.set_visible(false);
  out_order.push_back(&r);
  sound("fall");
  if (hud) hud->banner(who(r) + " keluar!", r.is_player);
  // Runs after `alive` is cleared, so the runner that just went out cannot be chosen again while
  // others remain.
  if (r.is_player || &r == spectate) _choose_spectate();
}

void ArenaManager::on_runner_finish(ArenaRunner& r) {
  // A runner counts once, even if it touches the finish on several ticks.
  if (r.finished || !r.alive) return;
  r.finished = true;
  // Added before the banner, which reads the list's size as the runner's place.
  finish_order.push_back(&r);
  fx("win", r.position + Vec2(0, -80));
  if (hud)
    hud->banner(who(r) + " finis ke-" + std::to_string(finish_order.size()) + "!", r.is_player);
  if (r.is_player) {
    sound("win");
    _choose_spectate();
  }
}

void ArenaManager::_choose_spectate() {
  ArenaRunner* best = nullptr;
  // Watches the active runner furthest to the right; with nobody active the view returns to the
  // player.
  for (auto* r : runners)
    if (r->alive && !r->finished && (!best || r->position.x > best->position.x)) best = r;
  spectate = best ? best : player;
  if (hud && player) hud->set_spectating(!player->alive || player->finished);
}

std::vector<ArenaRunner*> ArenaManager::ranking() const {
  std::vector<ArenaRunner*> out;
  if (mode == "race") {
    out = finish_order;
    std::vector<ArenaRunner*> rest;
    for (auto* r : runners)
      if (std::find(out.begin(), out.end(), r) == out.end()) rest.push_back(r);
    // Runners that did not finish follow the finishers, furthest along first; equal positions keep
    // their spawn order.
    std::stable_sort(rest.begin(), rest.end(),
                     [](auto* a, auto* b) { return a->position.x > b->position.x; });
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }
  for (auto* r : runners)
    if (r->alive) out.push_back(r);
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) {
    // Among survivors more kicks rank first, and on a tie the one standing higher, as a smaller y
    // is higher up.
    if (a->kicks != b->kicks) return a->kicks > b->kicks;
    return a->position.y < b->position.y;
  });
  // Added in reverse, so the last runner to go out ranks just behind the survivors and the first
  // one comes last.
  out.insert(out.end(), out_order.rbegin(), out_order.rend());
  return out;
}

void ArenaManager::finish_match() {
  // A second call must not record the round or save the result again.
  if (_finishing) return;
  _finishing = true;
  state = MatchState::END;
  _reset_clock_speed();
  placements = ranking();
  std::vector<std::string> ids;
  for (auto* r : placements) ids.push_back(r->id);
  ArenaData::record_round(ids);
  // Places count from 1; 0 means that no player took part, and then nothing is saved.
  int place = 0;
  for (size_t i = 0; i < placements.size(); ++i)
    if (placements[i] == player) place = static_cast<int>(i) + 1;
  if (!autopilot && place > 0) save_answer = ArenaData::save_result(arena_id, place);
  if (AudioHub* audio = tree() ? AudioHub::get(*tree()) : nullptr)
    audio->play_music(place >= 1 && place <= 3 ? "victory" : "death");
  if (hud) hud->show_result(placements, place);
}

bool ArenaManager::perform(std::string_view action) {
  // A player steered by a bot takes no commands, or pads and bot would fight over the same runner.
  if (!player || player->bot) return false;
  Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  if (action == "jump") {
    // A jump is only requested here and reported as done whether or not the runner leaves the
    // ground; abilities report whether they were really used.
    player->press_jump();
    if (st) st->vibrate(JUMP_VIBRATION_MS);
    return true;
  }
  const bool used = player->abilities.use(action);
  if (used && st) st->vibrate(ABILITY_VIBRATION_MS);
  return used;
}

void ArenaManager::touch_down(int index, Vec2 p) {
  if (preview || !player || state != MatchState::PLAY || paused || !hud) return;
  auto pad = hud->control_at(p);
  if (!pad) return;
  // The finger keeps its pad until it is lifted, so read_player_input() sees holding, while
  // perform() fires just once per press.
  touches[index] = *pad;
  perform(*pad);
}

void ArenaManager::touch_drag(int index, Vec2 p) {
  if (preview || !player || state != MatchState::PLAY || paused || !hud) return;
  auto pad = hud->control_at(p);
  auto it = touches.find(index);
  // Only a finger on a direction pad, or on none yet, may slide. Moving from "left" to "right"
  // turns the runner, leaving the pads stops it, and passing over "kick" keeps the direction
  // without kicking.
  const bool moving = it == touches.end() || it->second == "left" || it->second == "right";
  if (pad && (*pad == "left" || *pad == "right") && moving)
    touches[index] = *pad;
  else if (!pad && it != touches.end() && (it->second == "left" || it->second == "right"))
    touches.erase(it);
}

void ArenaManager::touch_up(int index) { touches.erase(index); }

bool ArenaManager::screen_input(const engine::InputEvent& e) {
  if (preview || !player) return false;
  // Touches arrive in viewport pixels; the HUD's pads lie in units.
  const engine::CanvasViewport* vp = engine::CanvasViewport::main_viewport_of(this);
  // With a content scale of 2, a touch at pixel 600 lies at unit 300. Without the division the
  // pads would be missed on scaled screens.
  const double scale = vp ? vp->content_scale() : 1.0;
  if (const auto* t = e.as<engine::TouchEvent>()) {
    // A cancelled touch counts as lifted, otherwise its pad would stay held.
    if (t->pressed && !t->canceled)
      touch_down(t->index, t->position / scale);
    else
      touch_up(t->index);
    return true;
  }
  if (const auto* d = e.as<engine::DragEvent>()) {
    touch_drag(d->index, d->position / scale);
    return true;
  }
  // Repeats of a held key are skipped, so one press gives one action; holding is read from the
  // input actions instead.
  if (const auto* k = e.as<engine::KeyEvent>(); k && k->pressed && !k->echo) {
    key_pressed(k->scancode);
    return true;
  }
  return false;
}

void ArenaManager::key_pressed(engine::Scancode key) {
  using engine::Scancode;
  if (preview || !player || state != MatchState::PLAY || paused) return;
  switch (key) {
    case Scancode::Space: case Scancode::W: case Scancode::Up: perform("jump"); break;
    case Scancode::J: case Scancode::X: perform("kick"); break;
    case Scancode::K: case Scancode::C: perform("dash"); break;
    case Scancode::L: case Scancode::V: perform("banana"); break;
    case Scancode::P: case Scancode::Escape: set_paused(true); break;
    default: break;
  }
}

void ArenaManager::read_player_input() {
  if (!player || player->bot) return;
  double axis = input ? input->axis("left", "right") : 0.0;
  bool jump = input && input->is_action_pressed("jump");
  for (const auto& [index, pad] : touches) {
    // Fingers on both directions cancel out. A key and a pad for the same side add up to 2, hence
    // the clamp below.
    axis += pad == "left" ? -1 : pad == "right" ? 1 : 0;
    jump = jump || pad == "jump";
  }
  player->input_axis = std::clamp(axis, -1.0, 1.0);
  player->jump_held = jump;
}

void ArenaManager::set_paused(bool on) {
  paused = on;
  // Held pads are forgotten both on pausing and on resuming, so the runner does not run on by
  // itself. A finger still down can take up a direction again by dragging.
  touches.clear();
  if (hud) hud->set_paused(on);
}

void ArenaManager::on_app_paused() {
  // Cleared in any state, since the lifting of a finger may not arrive while the app is in the
  // background.
  touches.clear();
  if (state == MatchState::PLAY && !paused && !preview && built) set_paused(true);
}

void ArenaManager::skip_spectate() {
  if (tree()) tree()->set_time_scale(SPECTATE_SPEED);
}

void ArenaManager::_reset_clock_speed() {
  if (tree()) tree()->set_time_scale(1.0);
}

double ArenaManager::lava_level() const {
  // Without lava the level is infinitely far down, so a test for being below it does not hold for
  // any real position.
  return lava ? lava->level : std::numeric_limits<double>::infinity();
}

ObstacleBase* ArenaManager::find_obstacle(std::string_view id) const {
  for (const auto& ref : obstacles)
    if (ObstacleBase* o = ref.get(); o && !o->gone() && engine::str_of(o->cfg, "id") == id && !id.empty())
      return o;
  return nullptr;
}

Rect2 ArenaManager::danger_in(const Rect2& probe, bool include_floor) const {
  for (const auto& ref : obstacles) {
    ObstacleBase* o = ref.get();
    if (!o || o->gone() || (!include_floor && o->is_floor_tile())) continue;
    const Rect2 d = o->danger_rect();
    // Returns the first danger in list order, not the nearest. An empty rectangle means none, so
    // callers test its size.
    if (d.size.x > 0 && d.size.y > 0 && d.intersects(probe)) return d;
  }
  return {};
}

bool ArenaManager::ground_below(Vec2 p, double depth) {
  return space().intersect_ray(p, p + Vec2(0, depth), ArenaRunner::WORLD_LAYER).hit;
}

bool ArenaManager::wall_ahead(Vec2 p, double axis) {
  if (axis == 0) return false;
  const double dx = engine::sign(axis) * 80;
  // Two rays, near the feet and 40 px up, so a low step blocks as well as a wall.
  for (double up : {-40.0, -14.0})
    if (space().intersect_ray(p + Vec2(0, up), p + Vec2(dx, up), ArenaRunner::WORLD_LAYER).hit) return true;
  return false;
}

bool ArenaManager::landing_reachable(Vec2 p, double axis) {
  // Drops rays 128 to 384 px ahead in steps of 64, each from 230 px above the feet to 470 below. A
  // hit counts only less than 420 px down, so deeper ground is no landing.
  for (int k = 2; k <= 6; ++k) {
    const Vec2 from = p + Vec2(axis * k * 64, -230);
    const auto hit = space().intersect_ray(from, from + Vec2(0, 700), ArenaRunner::WORLD_LAYER);
    if (hit.hit && hit.position.y > p.y - 250 && hit.position.y < p.y + 420) return true;
  }
  return false;
}

std::optional<Vec2> ArenaManager::nearest_launcher(Vec2 p) const {
  std::optional<Vec2> best;
  for (const Vec2& l : launchers)
    if (std::abs(l.y - p.y) <= 260 && (!best || (l - p).length() < (*best - p).length())) best = l;
  return best;
}

bool ArenaManager::dash_into(Vec2 p, double radius) const {
  for (auto* r : runners)
    if (r->alive && r->abilities.dash_left > 0 && (r->position - p).length() < radius) return true;
  return false;
}

void ArenaManager::ball_impact(Vec2 p) {
  for (auto* f : falling)
    if (f->trigger == "hit" && f->state == FallingTile::State::IDLE &&
        std::abs(f->position.x + 64 - p.x) <= 0.9 * TILE)
      f->set_trigger();
  for (auto* b : breakables)
    if ((b->position - p).length() < 150) b->smash();
  sound("boom");
}

void ArenaManager::fx(std::string_view kind, Vec2 p, bool flip) {
  if (preview) return;
  // The event is recorded even when the kind has no picture or there is no world to show it in.
  events.push_back({"fx", std::string(kind), p});
  std::string_view pic;
  for (const auto& e : FX_PICTURES)
    if (e.kind == kind) pic = e.path;
  if (pic.empty() || !world) return;
  auto* f = world->make_child<FxPicture>("Fx");
  f->setup(std::string(pic), p, Vec2(TILE, TILE));
  f->flip = flip;
  f->z_index = 20;
}

void ArenaManager::sound(std::string_view kind) {
  if (preview) return;
  // Recorded before the audio lookup, so the event list is complete also without a tree or an
  // audio hub.
  events.push_back({"sound", std::string(kind), {}});
  AudioHub* audio = tree() ? AudioHub::get(*tree()) : nullptr;
  if (!audio) return;
  // Kinds not in the table play this default.
  std::string_view effect = "ui";
  for (const auto& s : SOUNDS)
    if (s.kind == kind) effect = s.effect;
  audio->sfx(effect, ArenaData::rng().randf_range(0.92, 1.1));
}

void ArenaManager::toast(const std::string& text) {
  events.push_back({"toast", text, {}});
  if (hud) hud->banner(text, true);
}

}  // namespace tumblo::arena
