/*
 * Runs one level from its record to its result: it builds the pieces, steps the rules, frames the
 * camera and hands progress to the saved game. setup() reads the route parameters, enter_tree()
 * makes the fixed layers and the HUD, and ready() fills the world, after which the run waits for
 * begin(). From then on physics_process() feeds controls to the runner and tests falls,
 * checkpoints and the finish, while process() moves the camera and the particles. Pieces report
 * back through calls such as kill_player(), pickup() and stomp(). The flags playing, paused,
 * finished and exhausted gate nearly all of this, so a change to one of them affects input, clock,
 * deaths and panels together.
 */
#include "src/race/race_game.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/io/random_bytes.hpp"
#include "engine/math/math_util.hpp"
#include "src/shell/router.hpp"
#include "src/characters/animal_model.hpp"
#include "src/data/data_db.hpp"
#include "src/level/art/texture_depot.hpp"
#include "src/race/classic_art.hpp"
#include "src/race/collectible_scene.hpp"
#include "src/race/feedback.hpp"
#include "src/race/level_encounter.hpp"
#include "src/race/level_objective.hpp"
#include "src/race/level_platform.hpp"
#include "src/race/level_trap.hpp"
#include "src/race/race_hud.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/world_art/kit_fx.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

namespace {

// The stamp layer: every particle record with a shape, above the level pieces.
class StampLayer : public engine::Node2D {
 public:
  StampLayer(RaceGame* game) : Node2D("Stamps"), _game(game) { z_index = 11; }
  void draw() override {
    for (const ParticleRecord& r : _game->particles)
      if (r.shape >= 0) Feedback::draw(*this, r);
  }

 private:
  // Not owned: the layer is itself a child of this game and reads its particle list on each draw.
  RaceGame* _game;
};

// Platform accent by world.
constexpr std::string_view PALETTE[5] = {"72d65f", "ffc845", "a98bff", "ff8b5c", "ff86b6"};
// Open gate and used flags.
constexpr std::string_view LIME = "f3cb7c";
constexpr std::string_view LOCKED_GATE = "b18cf6";
constexpr std::string_view FLAG_OPEN = "ffb43c";
// Sounds a piece may ask for; any other name plays "trap".
constexpr std::string_view SOUNDS[] = {"jump", "land",   "coin",   "star",  "checkpoint",
                                       "saw",  "spike",  "trap",   "win",   "boss",
                                       "ruvu", "death0", "death1", "death2"};
constexpr const char* FALL_REASON = "Mau menjelajahi dasar jurang?";
constexpr const char* DEFAULT_HINT = "Lari ke kanan, lompat, kumpulkan koin!";
constexpr const char* GATE_LOCKED = "Gerbang terkunci. Pijak kepala Raja Troll tiga kali!";
constexpr const char* GATE_OBJECTIVE = "Buka gerbang: ";
constexpr const char* CAMPAIGN_CHECKPOINT = "Checkpoint tersimpan";
constexpr const char* CHECKPOINT_1 = "Checkpoint asli! Kali ini boleh percaya.";
constexpr const char* CHECKPOINT_2 = "Checkpoint 2! Tinggal sedikit lagi.";
constexpr const char* MISSING_LEVEL = "Data level %d tidak ditemukan.";
// Stamp caps of the list: minimal mode and otherwise.
constexpr int STAMP_CAP_MINIMAL = 8;
// Compared with the size of the whole particle list, so burst dots use up this allowance too.
constexpr int STAMP_CAP = 28;
// Starting strength of the shake after a death. process() takes off 18 per second, so 1.7 is gone
// after about 0.09 s.
constexpr double SHAKE_HIT = 1.7;
// A flag's shadow disc is squashed to this fraction of its height.
constexpr double FLAG_SHADOW_SQUASH = 0.32;

// Share of the remaining distance to cover in a step of dt, independent of frame rate: two half
// steps leave the same remainder as one full step. Rate 9 at 1/60 s gives 1 - e^-0.15, about 0.14.
// For a non-negative dt the result stays below 1, so a follower does not overshoot its target.
double ease(double rate, double dt) {
  return 1.0 - std::exp(-rate * dt);
}

// Reads a count from loosely typed JSON. Floats lose their fraction (2.9 becomes 2); null, strings
// and other types give def.
int64_t whole_of(const engine::Json& v, int64_t def) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) return static_cast<int64_t>(v.get<double>());
  return def;
}

}  // namespace

// The art is made here because _build_level(), apply_performance() and process() use it without a
// null test.
RaceGame::RaceGame(std::string name) : PhysicsWorld2D(std::move(name)) { art = std::make_unique<ClassicArt>(*this); }

RaceGame::~RaceGame() = default;

void RaceGame::setup(const engine::Json& p) {
  ScreenContract::setup(p);
  // Stands in for absent keys. It has to outlive the references that the lambda below hands out.
  const engine::Json none;
  auto at = [&](const char* k) -> const engine::Json& {
    return p.is_object() && p.contains(k) ? p[k] : none;
  };
  level_index = static_cast<int>(whole_of(at("level"), 0));
  // Indexes from 1000 up are generated stages: 1000 is stage 1, 1001 is stage 2. Daily runs count
  // their stage the same way.
  endless = level_index >= 1000;
  daily = at("daily").is_boolean() && at("daily").get<bool>();
  if (endless) {
    // The first stage without a lives parameter means a fresh endless run, which draws a new seed
    // and counts as one more run. next_stage() and a daily restart pass lives, so they keep the
    // session seed.
    if (level_index == 1000 && at("lives").is_null()) {
      if (engine::SceneTree* t = engine::SceneTree::current()) {
        if (GameState* gs = GameState::get(*t)) {
          uint32_t seed = 0;
          // Folds four bytes into 32 bits, first byte highest. If no random bytes are available
          // the seed stays 0.
          if (auto bytes = engine::random_bytes(4))
            for (unsigned char c : *bytes) seed = seed << 8 | c;
          gs->session_endless_seed = static_cast<int64_t>(seed);
          engine::Json& d = gs->data();
          d["endless_runs"] = ProgressStore::add_count(
              whole_of(ProgressStore::clamp_count(d.value("endless_runs", engine::Json(0))), 0), 1);
        }
      }
    }
    // A fresh run starts with 3 lives; later stages receive what was left. Ordinary levels ignore
    // the parameter.
    lives = static_cast<int>(whole_of(at("lives"), 3));
  }
}

// Touches and drags return true even when they hit no pad or the run is not live. A cancelled
// touch is handled as a release, so its pad does not stay held.
bool RaceGame::screen_input(const engine::InputEvent& e) {
  if (const auto* t = e.as<engine::TouchEvent>()) {
    if (t->pressed && !t->canceled)
      touch_down(t->index, t->position);
    else
      touch_up(t->index);
    return true;
  }
  if (const auto* d = e.as<engine::DragEvent>()) {
    touch_drag(d->index, d->position);
    return true;
  }
  return false;
}

void RaceGame::enter_tree() {
  PhysicsWorld2D::enter_tree();
  // Entering the tree again must not create a second set of layers, world and HUD.
  if (_built) return;
  _built = true;
  backdrop_layer = make_child<engine::CanvasLayer>("Backdrop");
  backdrop_layer->layer = -1;
  depot = backdrop_layer->make_child<TextureDepot>("Depot");
  world = make_child<engine::Node2D>("World");
  _stamps = add_child(std::make_unique<StampLayer>(this));
  world_camera = make_child<engine::Camera2D>("Camera");
  world_camera->zoom = engine::Vec2(GAMEPLAY_ZOOM, GAMEPLAY_ZOOM);
  auto* hud_layer = make_child<engine::CanvasLayer>("HudLayer");
  hud_layer->layer = 5;
  hud = hud_layer->make_child<RaceHud>("RaceHud");
  hud->game = this;
}

void RaceGame::ready() {
  PhysicsWorld2D::ready();
  world_camera->make_current();
  // Needs the world, the layers and the HUD from enter_tree(). The settings listener is connected
  // afterwards; the first apply_performance() call is made by the build itself.
  _build_level();
  if (Settings* s = tree() ? Settings::get(*tree()) : nullptr)
    s->changed.connect(this, [this](std::string) {
      apply_performance();
      if (hud) hud->layout_controls();
    });
}

void RaceGame::exit_tree() {
  if (tree())
    if (AudioHub* a = AudioHub::get(*tree())) a->set_music_paused(false);
  PhysicsWorld2D::exit_tree();
}

// Creates the level's contents in dependency order: record, art, platforms, runner, objective,
// traps, encounters, pickups, then camera and HUD. The world node owns the pieces; the member
// lists keep plain pointers to them.
void RaceGame::_build_level() {
  engine::SceneTree* t = tree();
  DataDB* db = t ? DataDB::get(*t) : nullptr;
  GameState* gs = t ? GameState::get(*t) : nullptr;
  // A non-empty level_source takes precedence over the database. The session seed goes along with
  // the index, so that generated stages can depend on it.
  LevelRef ref =
      level_source.is_object() && !level_source.empty()
          ? std::make_shared<const LevelData>(level_source)
          : (db ? db->get_level(level_index, gs ? gs->session_endless_seed : 0) : nullptr);
  if (!ref || !ref->is_object() || ref->empty()) {
    char text[96];
    std::snprintf(text, sizeof text, MISSING_LEVEL, level_index + 1);
    if (Router* r = Router::get(*t)) {
      r->toast(text, "error");
    }
    // Leaving is put off until the current call has unwound, since this runs inside ready(). The
    // weak reference covers the case where the screen is gone by then.
    t->call_deferred([w = engine::WeakRef<RaceGame>(this)] {
      if (RaceGame* g = w.get()) g->exit_to_menu();
    });
    // With player still null, process() and physics_process() return at once, and draw() stops at
    // the empty record.
    return;
  }
  current = *ref;
  const std::string number = std::to_string(level_index + 1);
  // A level counts as replayed when the saved stars hold its 1-based number: index 4 looks for key
  // "5". The flag decides which coins appear and how pickup() books them.
  replay_run = !endless && gs && gs->data().contains("stars") && gs->data()["stars"].is_object() &&
               gs->data()["stars"].contains(number);
  // Clamped because it indexes the five colours of PALETTE.
  int w = std::clamp(level_world(current), 0, 4);
  // Levels without a boss start as defeated, so the finish test and the gate need no separate case
  // for them.
  boss_defeated = !level_is_boss(current);
  // The spawn point doubles as the first respawn point until a flag replaces it.
  checkpoint = level_point(current, "spawn", engine::Vec2(100, GROUND_Y));
  art->build(current, w, *world, *backdrop_layer);

  for (const engine::Rect2& r : level_platforms(current)) {
    if (r.size.x <= 0 || r.size.y <= 0) {
      engine::print_line("RaceGame: platform dilewati (ukuran tidak positif)");
      continue;
    }
    auto plat = std::make_unique<LevelPlatform>("Platform");
    plat->position = r.position;
    plat->size = r.size;
    plat->accent = engine::Color::hex(PALETTE[w]);
    plat->biome = w;
    _platforms.push_back(world->add_child(std::move(plat)));
  }
  _spawn_player();

  if (current.contains("objective") && current["objective"].is_object()) {
    auto obj = std::make_unique<LevelObjective>("Objective");
    obj->game = this;
    obj->data = current["objective"];
    objective = world->add_child(std::move(obj));
  }
  if (current.contains("traps") && current["traps"].is_array()) {
    for (const engine::Json& rec : current["traps"]) {
      if (!rec.is_object()) continue;
      auto trap = std::make_unique<LevelTrap>("Trap");
      trap->configure(rec, this);
      trap_nodes.push_back(world->add_child(std::move(trap)));
    }
  }
  if (current.contains("encounters") && current["encounters"].is_array()) {
    for (const engine::Json& rec : current["encounters"]) {
      if (!rec.is_object()) continue;
      auto enc = std::make_unique<LevelEncounter>("Encounter");
      enc->configure(rec, this);
      encounter_nodes.push_back(world->add_child(std::move(enc)));
    }
  }
  if (!boss_defeated) {
    engine::Vec2 f = level_point(current, "finish");
    auto boss = std::make_unique<LevelTrap>("Boss");
    // The boss is an ordinary trap made from a record built on the spot, 220 px left of the
    // finish: a finish at x 3000 puts it at 2780. Being in trap_nodes, it takes part in resets and
    // pickup notices like the others.
    boss->configure({{"kind", "boss"}, {"x", f.x - 220}, {"y", 450}, {"w", 90}, {"h", 90}}, this);
    trap_nodes.push_back(world->add_child(std::move(boss)));
  }

  const engine::Json* picked = nullptr;
  const engine::Json* token_picked = nullptr;
  if (gs) {
    const engine::Json& d = gs->data();
    if (d.contains("picked") && d["picked"].is_object()) picked = &d["picked"];
    if (d.contains("token_picked") && d["token_picked"].is_object())
      token_picked = &d["token_picked"];
  }
  std::vector<engine::Vec2> coins = level_points(current, "coins");
  for (int i = 0; i < static_cast<int>(coins.size()); ++i) {
    // Coins collected earlier are left out until the level has been finished once; a replay shows
    // the full set. Index i stays the position in the level's list even when some are skipped,
    // because the saved keys are built from it.
    if (!endless && !replay_run && picked && picked->contains(pickup_key(level_index, i))) continue;
    auto c = std::make_unique<CollectibleScene>("Coin");
    c->kind = "coin";
    c->index = i;
    c->game = this;
    c->info = level_coin_meta(current, i);
    c->position = coins[i];
    _collectibles.push_back(world->add_child(std::move(c)));
  }
  std::vector<engine::Vec2> star_points = level_points(current, "stars");
  for (int i = 0; i < static_cast<int>(star_points.size()); ++i) {
    auto c = std::make_unique<CollectibleScene>("Star");
    c->kind = "star";
    c->index = i;
    c->game = this;
    c->position = star_points[i];
    _collectibles.push_back(world->add_child(std::move(c)));
  }
  std::vector<engine::Vec2> token_points = level_points(current, "tokens");
  for (int i = 0; i < static_cast<int>(token_points.size()); ++i) {
    // Unlike coins, a token that has been picked stays away on replays too.
    if (token_picked && token_picked->contains(pickup_key(level_index, i))) continue;
    auto tk = std::make_unique<TokenPickup>("Token");
    tk->game = this;
    tk->index = i;
    tk->position = token_points[i];
    _tokens.push_back(world->add_child(std::move(tk)));
  }

  // Places the camera straight on its target, so the run does not open with a glide from the
  // world's origin.
  camera_ground_y = checkpoint.y;
  world_camera->position = _camera_target();
  // Has to follow the platforms and the runner, as it pushes shadow and render settings into them.
  apply_performance();
  if (AudioHub* a = AudioHub::get(*t))
    a->play_music(endless ? "endless" : "world" + std::to_string(w));
  hud->rebuild();
  hud->countdown(_start_delay);
}

void RaceGame::_spawn_player() {
  engine::SceneTree* t = tree();
  GameState* gs = t ? GameState::get(*t) : nullptr;
  Settings* st = t ? Settings::get(*t) : nullptr;
  AudioHub* audio = t ? AudioHub::get(*t) : nullptr;
  auto p = std::make_unique<RuvuPlayer>();
  if (gs) {
    p->skin_id = static_cast<int>(gs->active_skin());
    if (gs->data().contains("outfit")) p->outfit = gs->data()["outfit"];
  }
  voice_species = std::string(AnimalModel::species_for_skin(p->skin_id));
  if (st) p->render_size = st->player_render_size();
  if (audio) p->step_sound = [audio] { audio->step(); };
  p->voice = [this, audio](double pitch) {
    voices.push_back(voice_species);
    if (audio) audio->voice(voice_species, pitch);
  };
  p->position = checkpoint;
  player = world->add_child(std::move(p));
  player->reset_interpolation();
  // kill_player() starts a death; the decision between respawn and game over waits until the
  // runner emits died.
  player->died.connect(this, [this](std::string reason) { _respawn(reason); });
  player->landed.connect(this, [this] {
    sound("land");
    _feedback(player->global_position(), FeedbackEvent::LAND);
  });
  player->jumped.connect(this,
                         [this] { _feedback(player->global_position(), FeedbackEvent::JUMP); });
}

// Turns the settings into the levels the effects use. Reduced motion overrides the effects
// setting: setting 2 gives effects_level 0 and feedback_level -1, while without it both are 2. It
// runs at build time and again on each settings change, so it has to be repeatable.
void RaceGame::apply_performance() {
  engine::SceneTree* t = tree();
  Settings* st = t ? Settings::get(*t) : nullptr;
  bool motion = st ? !st->reduced_motion() : true;
  int fx = st ? st->effects_level() : 1;
  effects_level = motion ? fx : 0;
  feedback_level = motion && fx > 0 ? fx : -1;
  if (effects_level == 0) particles.clear();
  // The hero picture refreshes at the lower of two rates: a 60 fps target with a 30 fps hero
  // setting gives 30.
  if (player && st)
    player->apply_render_profile(st->player_render_size(),
                                 std::min(st->target_fps(), st->player_render_fps()),
                                 st->outline_on(), st->shadows_on(), effects_level > 0);
  bool shadows = st ? st->shadows_on() : true;
  for (LevelPlatform* p : _platforms) p->set_visual_shadow(shadows);
  bool tex = st ? st->quality_tier() >= 1 : true;
  // The switch is static and shared by the platforms, so they are redrawn when it flips and not on
  // other settings changes.
  if (tex != LevelPlatform::textured) {
    LevelPlatform::textured = tex;
    for (LevelPlatform* p : _platforms) p->queue_redraw();
  }
  art->apply_performance(effects_level, st ? st->detail_high() : true, st ? st->quality_tier() : 1,
                         !motion);
}

// Leaves an ended run, resumes a paused one and otherwise asks for a pause. pause_game() ignores
// the request while the run has not begun, so back does nothing during the countdown.
bool RaceGame::handle_back() {
  if (finished || exhausted) {
    exit_to_menu();
  } else if (paused) {
    resume_game();
  } else {
    pause_game();
  }
  return true;
}

void RaceGame::on_app_paused() {
  // Fingers lifted while the app is in the background may not report a release, so held pads are
  // dropped first.
  touch.clear();
  if (playing && !paused && !finished && !exhausted) pause_game();
}

void RaceGame::begin() {
  playing = true;
  sound("ruvu");
  engine::SceneTree* t = tree();
  Settings* st = t ? Settings::get(*t) : nullptr;
  bool hints = true;
  if (st) {
    engine::Json v = st->get_value("show_hints", true);
    // A stored value that is not a boolean counts as hints on.
    hints = !v.is_boolean() || v.get<bool>();
  }
  if (hints && !_hint_shown) {
    _hint_shown = true;
    std::string hint = current.contains("hint") && current["hint"].is_string()
                           ? current["hint"].get<std::string>()
                           : DEFAULT_HINT;
    toast(hint, 5.0);
  }
}

// The controls callback, when set, replaces keyboard and gamepad input; touch pads are added on
// top of either. Both direction pads held give -1 + 1 = 0, and a right key plus the right pad give
// 2, clamped to 1. A touch sets no jump_pressed here because touch_down() and touch_drag() request
// the jump themselves.
RunControls RaceGame::_poll_controls() {
  RunControls c;
  if (controls) {
    c = controls();
  } else if (input) {
    c.axis = input->axis("left", "right");
    c.jump_held = input->is_action_pressed("jump");
    c.jump_pressed = input->is_action_just_pressed("jump");
  }
  for (const auto& [id, pad] : touch) {
    if (pad == "left") c.axis -= 1;
    if (pad == "right") c.axis += 1;
    if (pad == "jump") c.jump_held = true;
  }
  c.axis = std::clamp(c.axis, -1.0, 1.0);
  return c;
}

void RaceGame::physics_process(double dt) {
  // The clock and the playtime stand still behind the game-over panel as behind the others.
  if (!playing || paused || !player || finished || exhausted) return;
  engine::SceneTree* t = tree();
  GameState* gs = t ? GameState::get(*t) : nullptr;
  Settings* st = t ? Settings::get(*t) : nullptr;
  elapsed += dt;
  // Runs with a campaign_id leave the playtime of the saved game untouched.
  if (campaign_id.empty() && gs) {
    engine::Json& d = gs->data();
    double pt =
        d.contains("playtime") && d["playtime"].is_number() ? d["playtime"].get<double>() : 0.0;
    d["playtime"] = pt + dt;
  }
  autosave_clock += dt;
  if (autosave_clock > AUTOSAVE_TIME) {
    autosave_clock = 0;
    _save();
  }
  // Queued controls replace polling for a single step and are then cleared.
  RunControls c = _next_controls ? *_next_controls : _poll_controls();
  _next_controls.reset();
  if (c.jump_pressed) _request_player_jump();
  player->axis = c.axis;
  player->sensitivity = st ? st->sensitivity() : 1.0;
  player->jump_held = c.jump_held;
  // Zone effects are cleared and found again on each step, so they end on the step in which the
  // runner leaves the rectangle.
  player->reverse_controls = false;
  player->gravity_scale = 1.0;
  engine::Rect2 box = player->runner_box();
  for (RacePiece* n : trap_nodes) {
    std::string kind = n->piece_kind();
    if (kind != "reverse_control" && kind != "gravity_zone") continue;
    if (!n->piece_rect().intersects(box)) continue;
    if (kind == "reverse_control")
      player->reverse_controls = true;
    else
      player->gravity_scale = 0.5;
  }
  // y grows downward. A runner that stays below the line for several steps loses one life, as
  // kill_player() ignores a frozen runner.
  if (player->global_position().y > level_fall_y(current)) kill_player(FALL_REASON);
  _toast_cool = std::max(0.0, _toast_cool - dt);
  _check_checkpoints();
  _check_finish();
}

// Makes a flag the respawn point when the runner comes within REACH. Runs with a campaign_id also
// accept passing it at a height: for a flag at (1000, 520), a runner at (1020, 300) counts, since
// it is 20 px off sideways and above y 546.
void RaceGame::_check_checkpoints() {
  const char* keys[2] = {"checkpoint", "checkpoint2"};
  for (int i = 0; i < 2; ++i) {
    if (!level_has_point(current, keys[i])) continue;
    if (i == 0 ? checkpoint_used : checkpoint2_used) continue;
    engine::Vec2 q = level_point(current, keys[i]);
    engine::Vec2 p = player->global_position();
    bool near = !player->frozen && p.distance_to(q) < REACH;
    bool crossed = !campaign_id.empty() && std::abs(p.x - q.x) < 32 && p.y < q.y + 26;
    if (!near && !crossed) continue;
    checkpoint = q;
    // Set for the second flag too: walking back to a skipped first flag must not move the respawn
    // point backwards.
    checkpoint_used = true;
    if (i == 1) checkpoint2_used = true;
    toast(!campaign_id.empty() ? CAMPAIGN_CHECKPOINT : i == 0 ? CHECKPOINT_1 : CHECKPOINT_2);
    _feedback(q - engine::Vec2(8, 66), FeedbackEvent::CHECKPOINT);
    sound("checkpoint");
    _save();
  }
}

// The objective is tested before the boss, so with both pending the runner is told about the
// objective. Comparing _toast_cool with 0 is exact because the countdown in physics_process() is
// clamped there; it keeps the message from repeating on each step at the gate.
void RaceGame::_check_finish() {
  if (finished || !level_has_point(current, "finish") || player->frozen) return;
  engine::Vec2 f = level_point(current, "finish");
  if (player->global_position().distance_to(f) >= REACH) return;
  if (objective && !objective->is_open()) {
    if (_toast_cool == 0) {
      toast(GATE_OBJECTIVE + objective->status(), 3.0);
      _toast_cool = TOAST_COOL;
    }
  } else if (boss_defeated) {
    complete_level();
  } else if (_toast_cool == 0) {
    toast(GATE_LOCKED, 3.2);
    _toast_cool = TOAST_COOL;
  }
}

// Takes one life and starts the death. The guard makes a second hit during the same death free, so
// several pieces may call this in one step. Lives stop at 0, and _respawn() reads that value later
// to end the run.
void RaceGame::kill_player(const std::string& reason) {
  if (!player || player->frozen || !playing || paused || finished || exhausted) return;
  engine::SceneTree* t = tree();
  GameState* gs = t ? GameState::get(*t) : nullptr;
  Settings* st = t ? Settings::get(*t) : nullptr;
  if (trace_deaths) {
    engine::print_line("DEATH " + campaign_id + " x=" +
                       std::to_string(std::lround(player->global_position().x)) + " " + reason);
  }
  // What the runner touches as it dies is taken first: the death freezes it before the frame's
  // touch tests, and the last death ends the run.
  const engine::Vec2 at = player->global_position();
  for (CollectibleScene* c : collectibles())
    if (!c->collected && c->touched_by(at)) c->take();
  lives = std::max(0, lives - 1);
  run_deaths += 1;
  if (campaign_id.empty() && gs) gs->register_death(level_index);
  toast(reason, 3.2);
  // Cycles through three sounds: the first death plays death1, the second death2 and the third
  // death0.
  sound("death" + std::to_string(run_deaths % 3));
  if (feedback_level >= 0 && st && st->camera_shake_on()) shake = SHAKE_HIT;
  if (st) st->vibrate(65);
  _feedback(player->global_position() + engine::Vec2(15, -26), FeedbackEvent::HIT);
  player->die(reason);
  hud->refresh();
}

// Runs when the death is over. With no lives left the run becomes exhausted and the panel opens;
// otherwise the runner returns to the checkpoint. Traps and encounters start over, while pickups,
// used flags and the clock carry on.
void RaceGame::_respawn(const std::string& reason) {
  (void)reason;
  if (!playing || !player) return;
  if (lives <= 0) {
    exhausted = true;
    touch.clear();
    _save();
    if (tree())
      if (AudioHub* a = AudioHub::get(*tree())) a->play_music("death");
    hud->show_game_over();
    return;
  }
  player->reset_at(checkpoint);
  camera_ground_y = checkpoint.y;
  world_camera->position = _camera_target();
  for (RacePiece* n : trap_nodes) n->reset();
  for (RacePiece* n : encounter_nodes) n->reset();
  // Comes after the resets so that the zero stands: a boss beaten before this death stays beaten.
  if (boss_defeated)
    for (RacePiece* n : trap_nodes)
      if (n->piece_kind() == "boss") n->set_hp(0);
}

// Any kind other than "star" is booked as a coin.
void RaceGame::pickup(const std::string& kind, int index, engine::Vec2 point) {
  engine::SceneTree* t = tree();
  GameState* gs = t ? GameState::get(*t) : nullptr;
  if (kind == "star") {
    stars += 1;
    _feedback(point, FeedbackEvent::STAR);
    _float_text(point - engine::Vec2(0, 30), "★ BINTANG!", engine::Color::hex("b47116"));
    hud->refresh();
  } else {
    if (gs) {
      if (!endless && replay_run) {
        // Replay coins are held back as a set of indexes, so a repeated index counts once.
        // complete_level() passes on their number when the level is won.
        replay_coins.insert(index);
      } else if (endless) {
        gs->store().credit_run_coins(1);
      } else {
        // The store takes the 1-based level number with the coin's own index: level index 4, coin
        // 7 becomes (5, 7).
        gs->store().collect_coin(level_index + 1, index);
      }
      gs->store().quest_add("coin", 1);
      gs->wallet_changed.emit();
    }
    _feedback(point, FeedbackEvent::COIN);
    hud->refresh();
  }
  // Traps hear of each pickup, since some react to a particular coin or star being taken.
  for (RacePiece* n : trap_nodes) n->on_collect(kind, index);
  sound(kind == "star" ? "star" : "coin");
}

void RaceGame::pickup_token(int index, engine::Vec2 point) {
  // The token frees itself after its fade: forget it now.
  std::erase_if(_tokens, [index](TokenPickup* tk) { return tk->index == index; });
  ++tokens_taken;
  engine::SceneTree* t = tree();
  if (GameState* gs = t ? GameState::get(*t) : nullptr) {
    engine::Json& d = gs->data();
    if (!d.contains("token_picked") || !d["token_picked"].is_object())
      d["token_picked"] = engine::Json::object();
    // This key is what _build_level() looks up to leave the token out next time.
    d["token_picked"][pickup_key(level_index, index)] = true;
    gs->store().credit_run_coins(BONUS_COIN);
    gs->wallet_changed.emit();
  }
  burst(point, engine::Color::hex("ffd369"), 14);
  _float_text(point - engine::Vec2(0, 24), "+" + std::to_string(BONUS_COIN) + " COIN!",
              engine::Color::hex("f59a00"));
  sound("star");
}

void RaceGame::stomp(engine::Vec2 point) {
  engine::SceneTree* t = tree();
  if (GameState* gs = t ? GameState::get(*t) : nullptr) {
    gs->store().quest_add("stomp", 1);
    gs->store().credit_run_coins(STOMP_COIN);
    engine::Json& d = gs->data();
    d["stomps"] = ProgressStore::add_count(
        whole_of(ProgressStore::clamp_count(d.value("stomps", engine::Json(0))), 0), 1);
    gs->wallet_changed.emit();
    // Campaign runs skip every other progress save: keep the paid coins safe at once.
    if (!campaign_id.empty()) gs->save();
  }
  _float_text(point - engine::Vec2(0, 30), "MANTAP! +5 COIN", engine::Color::hex("ff9a3c"));
}

void RaceGame::complete_level() {
  if (!playing || paused || exhausted || finished) return;
  // Both flags change before the result is booked, so a second call returns at the guard and the
  // clock stops.
  finished = true;
  playing = false;
  player->celebrate();
  engine::SceneTree* t = tree();
  GameState* gs = t ? GameState::get(*t) : nullptr;
  if (gs) {
    // Daily is tested before endless because a daily stage also has an index from 1000 up.
    if (daily) {
      last_result = gs->complete_daily_challenge(level_index - 1000 + 1);
    } else if (endless) {
      last_result = gs->complete_endless_stage(level_index - 1000 + 1);
      // A cleared endless stage earns one life, up to MAX_LIVES; next_stage() carries the total
      // forward.
      lives = std::min(MAX_LIVES, lives + 1);
    } else {
      last_result = gs->complete_level(level_index, stars, elapsed,
                                       static_cast<int64_t>(replay_coins.size()));
    }
  }
  sound("win");
  if (AudioHub* a = t ? AudioHub::get(*t) : nullptr) a->play_music("victory");
  _feedback(player->global_position() - engine::Vec2(0, 66), FeedbackEvent::CLEAR);
  hud->show_result(last_result);
}

// Halts the runner in two ways: frozen makes the rules here skip it, and switching off both
// process callbacks stops its own motion. resume_game() has to undo all three. Held pads are
// dropped so that no direction is still pressed on return.
void RaceGame::pause_game() {
  if (!playing || paused || exhausted || finished) return;
  paused = true;
  if (player) {
    player->frozen = true;
    player->set_processing(false);
    player->set_physics_processing(false);
  }
  touch.clear();
  if (tree())
    if (AudioHub* a = AudioHub::get(*tree())) a->set_music_paused(true);
  hud->show_pause();
}

void RaceGame::resume_game() {
  if (!playing || exhausted || finished) return;
  paused = false;
  if (player) {
    player->frozen = false;
    player->set_processing(true);
    player->set_physics_processing(true);
  }
  if (tree())
    if (AudioHub* a = AudioHub::get(*tree())) a->set_music_paused(false);
  hud->hide_panels();
}

void RaceGame::_save() {
  if (!campaign_id.empty() || !tree()) return;
  if (GameState* gs = GameState::get(*tree())) gs->save();
}

void RaceGame::restart() {
  // Saved before the route changes, because replace() puts a new run screen in this one's place.
  _save();
  Router* r = tree() ? Router::get(*tree()) : nullptr;
  if (!r) return;
  if (daily) {
    r->replace("race", {{"level", level_index}, {"lives", 3}, {"daily", true}});
  } else if (endless) {
    // Without lives in the parameters, setup() treats this as a fresh run with a new seed and 3
    // lives.
    r->replace("race", {{"level", 1000}});
  } else {
    r->replace("race", {{"level", level_index}});
  }
}

void RaceGame::next_stage() {
  Router* r = tree() ? Router::get(*tree()) : nullptr;
  if (!r) return;
  if (daily) {
    exit_to_menu();
  } else if (endless) {
    // Passing lives keeps the run going: setup() then leaves the seed alone.
    r->replace("race", {{"level", level_index + 1}, {"lives", lives}});
  } else {
    DataDB* db = DataDB::get(*tree());
    GameState* gs = GameState::get(*tree());
    int next = level_index + 1;
    // The next index must exist and be unlocked; with 40 levels, finishing index 39 returns to the
    // menu.
    if (db && gs && next < db->level_count() && gs->is_unlocked(next)) {
      r->go("prerace", {{"level", next}});
    } else {
      exit_to_menu();
    }
  }
}

void RaceGame::exit_to_menu() {
  _save();
  Router* r = tree() ? Router::get(*tree()) : nullptr;
  if (!r) return;
  if (endless || daily) {
    r->stack().clear();
    r->replace("modes", {{"tab", "modes"}});
  } else {
    r->stack().clear();
    // The history is rebuilt as just the lobby, so going back from the world map leads there and
    // not into the finished run.
    r->stack().push_back(RouteEntry{"lobby", engine::Json::object()});
    r->replace("world_map", {{"level", level_index}});
  }
}

void RaceGame::_request_player_jump() {
  if (player) player->request_jump();
  // Follows the request, whether or not the runner can leave the ground.
  sound("jump");
}

void RaceGame::touch_down(int pointer, engine::Vec2 point) {
  if (!is_live()) return;
  std::string pad = hud->control_at(point);
  if (pad.empty()) return;
  touch[pointer] = pad;
  if (pad == "jump") {
    _request_player_jump();
    if (tree())
      if (Settings* st = Settings::get(*tree())) st->vibrate(12);
  }
}

// Drops the finger's old pad before testing the new point, so sliding off a pad releases it.
// Sliding onto jump asks for one jump; moving about within the jump pad asks for no more.
void RaceGame::touch_drag(int pointer, engine::Vec2 point) {
  if (!is_live()) return;
  std::string previous;
  if (auto it = touch.find(pointer); it != touch.end()) {
    previous = it->second;
    touch.erase(it);
  }
  std::string pad = hud->control_at(point);
  if (pad.empty()) return;
  touch[pointer] = pad;
  if (pad == "jump" && previous != "jump") {
    _request_player_jump();
    if (tree())
      if (Settings* st = Settings::get(*tree())) st->vibrate(12);
  }
}

// Has no is_live() test, so a finger lifted during a pause is still forgotten.
void RaceGame::touch_up(int pointer) {
  touch.erase(pointer);
}

// Computes the camera centre in world pixels that puts the runner at the ANCHOR_X and ANCHOR_Y
// fractions of the view. At zoom 2 a 1280 px view has half = 320, so in a 2000 px level x stays
// within 320 to 1680.
engine::Vec2 RaceGame::_camera_target() const {
  double z = world_camera ? world_camera->zoom.x : GAMEPLAY_ZOOM;
  engine::Vec2 p = player ? player->global_position() : checkpoint;
  double half = view_size.x / (2 * z);
  double x = p.x + (0.5 - ANCHOR_X) * view_size.x / z;
  // The inner max keeps the bounds in order for a level narrower than the view, which then sits at
  // its left edge.
  x = std::clamp(x, half, std::max(half, level_width(current) - half));
  // Height follows the last ground level until the runner is more than 100 px above it: with
  // ground at 520, a runner at 300 gives 400. A runner falling into a pit does not pull the camera
  // down.
  double y = std::min(camera_ground_y, p.y + 100) + (0.5 - ANCHOR_Y) * view_size.y / z;
  return engine::Vec2(x, y);
}

int RaceGame::_free_room() const {
  engine::SceneTree* t = tree();
  Settings* st = t ? Settings::get(*t) : nullptr;
  int budget = st ? st->particle_budget(effects_level) : (effects_level == 0 ? 8 : 96);
  // Floored at 0, because a lowered setting can leave more particles alive than the new budget
  // allows.
  return std::max(0, budget - static_cast<int>(particles.size()));
}

void RaceGame::burst(engine::Vec2 point, engine::Color color, int amount) {
  if (effects_level == 0) return;
  if (effects_level == 1) amount = (amount + 1) / 2;
  // Trimmed before the angles are computed, so a shortened burst still forms a full ring. At
  // effects level 1 a request for 14 becomes 7; with no room the loop, and its division by amount,
  // is skipped.
  amount = std::min(amount, _free_room());
  for (int i = 0; i < amount; ++i) {
    double a = i * engine::TAU / amount;
    ParticleRecord r;
    r.p = point;
    r.v = engine::Vec2(95 * std::cos(a), 95 * std::sin(a) - 90);
    r.life = 0.65;
    r.color = color;
    particles.push_back(r);
  }
}

void RaceGame::_feedback(engine::Vec2 point, FeedbackEvent event) {
  int cap = feedback_level <= 0 ? STAMP_CAP_MINIMAL : STAMP_CAP;
  // The tighter of two limits applies: with a budget of 96 and 20 particles alive, 76 are free but
  // the stamp cap leaves 28 - 20 = 8.
  int room = std::min(_free_room(), std::max(0, cap - static_cast<int>(particles.size())));
  feedback_log.push_back(event);
  if (kit_fx) kit_fx->emit(point, event);
  engine::SceneTree* t = tree();
  Settings* st = t ? Settings::get(*t) : nullptr;
  bool motion = st ? !st->reduced_motion() : true;
  Feedback::emit(particles, point, event, feedback_level, room, motion);
  if (_stamps) _stamps->queue_redraw();
}

void RaceGame::_float_text(engine::Vec2 p, std::string text, engine::Color color) {
  // The HUD gets the text first, since the next line moves the string away.
  if (hud) hud->float_text(p, text, color);
  floats.push_back(FloatText{p, std::move(text), color});
}

void RaceGame::sound(const std::string& name) {
  bool known = std::find(std::begin(SOUNDS), std::end(SOUNDS), name) != std::end(SOUNDS);
  std::string played = known ? name : "trap";
  // Records the name after the fallback, even when there is no tree to play it in.
  sounds.push_back(played);
  if (tree())
    if (AudioHub* a = AudioHub::get(*tree())) a->sfx(played);
}

void RaceGame::toast(const std::string& message, double duration) {
  if (hud) hud->toast(message, duration);
}

void RaceGame::process(double dt) {
  if (!player) return;
  // The pads and the camera framing follow the visible area (window resize, rotation).
  if (engine::CanvasViewport* vp = viewport()) {
    engine::Vec2 vs = vp->visible_size();
    // The pads are laid out again only on a real size change, and an empty viewport size is
    // ignored.
    if (vs.x > 0 && vs.y > 0 && vs != view_size) {
      view_size = vs;
      hud->layout_controls();
    }
  }
  if (input && is_live() && input->is_action_just_pressed("pause")) pause_game();
  engine::SceneTree* t = tree();
  Settings* st = t ? Settings::get(*t) : nullptr;
  // The hero model's calm switch follows reduced motion (the whole process shares it).
  AnimalModel::calm = st && st->reduced_motion();
  if (playing && !paused) {
    // The ground height is updated while the runner stands, so ordinary jumps do not make the
    // camera bob.
    if (player->is_on_floor())
      camera_ground_y += (player->global_position().y - camera_ground_y) * ease(9, dt);
    double speed = std::clamp(std::abs(player->velocity.x) / RuvuPlayer::SPEED, 0.0, 1.0);
    // The view widens with speed, from zoom 2.0 at rest to 1.78 at full speed.
    double want = 2.0 - 0.22 * speed;
    double z = world_camera->zoom.x + (want - world_camera->zoom.x) * ease(2.5, dt);
    world_camera->zoom = engine::Vec2(z, z);
    world_camera->position = world_camera->position.lerp(_camera_target(), ease(6, dt));
    shake = std::max(0.0, shake - 18 * dt);
    bool shake_on = st ? st->camera_shake_on() : true;
    world_camera->offset.y = shake_on ? std::sin(75 * elapsed) * shake / GAMEPLAY_ZOOM : 0;
    hud->tick(dt);
  }
  art->follow(view_size,
              std::max(0.0, world_camera->position.x - view_size.x / (2 * GAMEPLAY_ZOOM)), paused);
  // Outside the playing test above, so the effects of a win or a last death still play out behind
  // their panel.
  if (!paused) {
    // Walks backwards so that erasing an entry does not skip its neighbour.
    for (size_t i = particles.size(); i-- > 0;) {
      ParticleRecord& r = particles[i];
      r.p += r.v * dt;
      r.v.y += r.gravity * dt;
      r.life -= dt;
      if (r.life <= 0) particles.erase(particles.begin() + static_cast<std::ptrdiff_t>(i));
    }
    _stamps->queue_redraw();
  }
  queue_redraw();
}

void RaceGame::draw() {
  if (current.empty() || !level_has_point(current, "finish")) return;
  using engine::Color;
  using engine::Vec2;
  Vec2 f = level_point(current, "finish");
  const char* keys[2] = {"checkpoint", "checkpoint2"};
  if (kit) {
    engine::SceneTree* t = tree();
    Settings* st = t ? Settings::get(*t) : nullptr;
    const bool motion = st ? !st->reduced_motion() : true;
    // Mirrors the rule in _check_finish(): boss beaten and objective, if there is one, open.
    const bool open = boss_defeated && (!objective || objective->is_open());
    kit->draw_finish(canvas(), f, open, elapsed, motion);
    for (int i = 0; i < 2; ++i) {
      if (!level_has_point(current, keys[i])) continue;
      const bool used = i == 0 ? checkpoint_used : checkpoint2_used;
      kit->draw_checkpoint(canvas(), level_point(current, keys[i]), used, elapsed, motion);
    }
  } else {
    _draw_classic_gate(f);
  }
  for (const ParticleRecord& r : particles) {
    if (r.shape >= 0) continue;
    Color c = r.color;
    // Full strength until the last half second, then a linear fade: 0.25 s left gives half alpha.
    c.a = std::clamp(2 * r.life, 0.0, 1.0);
    draw_circle(r.p, 3, c);
  }
}

void RaceGame::_draw_classic_gate(engine::Vec2 f) {
  using engine::Color;
  using engine::Vec2;
  const char* keys[2] = {"checkpoint", "checkpoint2"};
  Color lime = Color::hex(LIME);
  Color gate = boss_defeated ? lime : Color::hex(LOCKED_GATE);
  // With y pointing down, the sweep from PI to TAU is the upper half circle. Its ends lie 43 px
  // above the point at x ±45, where the two posts begin.
  draw_arc(f - Vec2(0, 43), 45, engine::PI, engine::TAU, 25, gate, 5);
  draw_line(f + Vec2(-45, -43), f + Vec2(-45, 0), lime, 5);
  draw_line(f + Vec2(45, -43), f + Vec2(45, 0), lime, 5);
  Color glow = lime;
  glow.a = 0.1;
  draw_circle(f - Vec2(0, 33), 29, glow);
  engine::SceneTree* t = tree();
  Settings* st = t ? Settings::get(*t) : nullptr;
  const bool motion = st ? !st->reduced_motion() : true;
  for (int i = 0; i < 2; ++i) {
    if (!level_has_point(current, keys[i])) continue;
    Vec2 q = level_point(current, keys[i]);
    bool used = i == 0 ? checkpoint_used : checkpoint2_used;
    Color c = used ? lime : Color::hex(FLAG_OPEN);
    if (!used && motion) {
      // u swings between 0 and 1, so the halo's radius runs from 34 to 42 px and its alpha from
      // 0.1 to 0.18.
      const double u = 0.5 + 0.5 * std::sin(4 * elapsed);
      draw_circle(q - Vec2(0, 40), 34 + 8 * u, c.with_alpha(0.1 + 0.08 * u));
    }
    // The shadow: a disc squashed to a third of its height.
    draw_set_transform(q - Vec2(0, 2), 0, Vec2(1, FLAG_SHADOW_SQUASH));
    draw_circle(Vec2(), 26, Color::hex("3b3f6b").with_alpha(0.35));
    // Back to the plain transform; the pole and the pennant below use world coordinates and would
    // otherwise be shifted and squashed.
    draw_set_transform(Vec2());
    draw_line(q, q - Vec2(0, 78), Color::hex("fffaf0"), 5);
    draw_circle(q - Vec2(0, 80), 5, Color::hex("ffd84a"));
    const double wv = motion ? 4 * std::sin(6 * elapsed) : 0.0;
    // The last point repeats the first: the outline needs it to close, while the fill takes the
    // first five. The pole edge stays fixed, the middle points move by half the wave and the tip
    // by all of it, up to 4 px.
    const std::array<Vec2, 6> pennant = {q + Vec2(0, -76), q + Vec2(24, -74 + wv / 2),
                                         q + Vec2(48, -66 + wv), q + Vec2(24, -58 + wv / 2),
                                         q + Vec2(0, -50),  q + Vec2(0, -76)};
    draw_colored_polygon(std::span(pennant).first(5), c);
    draw_polyline(pennant, Color(c.r * 0.7, c.g * 0.7, c.b * 0.7, c.a), 2);
  }
}

}  // namespace tumblo
