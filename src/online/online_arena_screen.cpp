/*
 * Runs one networked arena match on the player's side. enter_tree takes the match from its
 * parameters or the client, loads the map and either builds the layers and connects the client's
 * signals or refuses. From then on two paths meet in the snapshot playback: the signal handlers
 * feed it and process reads it, both on the same clock, to place runners, camera and background.
 * Input flows the other way, from keys and held pads through _read_input to the pacer, the client
 * and the local prediction. A stored result ends both paths: handlers and frames test result_shown
 * before they act.
 */
#include "src/online/online_arena_screen.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_event.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/style_box.hpp"
#include "engine/ui/button.hpp"
#include "src/shell/router.hpp"
#include "src/online/game_pad.hpp"
#include "src/online/match_bounds.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/online/net_client.hpp"
#include "src/online/online_runner_view.hpp"
#include "src/online/match_presenter.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/screen_router.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

using engine::Json;
using engine::Scancode;
using engine::Vec2;

namespace {

// Music of each mode.
constexpr std::array<std::pair<sim::ArenaMode, const char*>, 4> MODE_MUSIC = {
    {{sim::ArenaMode::Survival, "boss"},
     {sim::ArenaMode::Race, "race"},
     {sim::ArenaMode::TeamBall, "coop"},
     {sim::ArenaMode::CrownHold, "endless"}}};

// Keys by input field, by physical position.
struct KeyRow {
  // Must equal a field of the input object in _read_input; the same name looks up the held pad.
  const char* field;
  std::initializer_list<int> keys;
};
const KeyRow BUTTON_KEYS[] = {
    {"jump", {int(Scancode::Space), int(Scancode::W), int(Scancode::Up)}},
    {"kick", {int(Scancode::J), int(Scancode::X)}},
    {"dash", {int(Scancode::K), int(Scancode::C)}},
    {"shield", {int(Scancode::I)}},
    {"banana", {int(Scancode::L), int(Scancode::V)}},
};
const std::initializer_list<int> LEFT_KEYS = {int(Scancode::A), int(Scancode::Left)};
const std::initializer_list<int> RIGHT_KEYS = {int(Scancode::D), int(Scancode::Right)};

const engine::Color GO_GOLD = engine::Color::hex("ffd23f");
const engine::Color RECONNECT_BLUE = engine::Color::hex("3d7fd6");
constexpr Vec2 RECONNECT_SIZE{260, 54};
constexpr int RECONNECT_FONT = 18;
constexpr double RECONNECT_TOP = 18;

// Element 4 of a snapshot row holds the runner's flag bits. The cast drops any fraction, so 5 and
// 5.0 give the same bits.
int64_t flags_of(const Json& row) {
  return static_cast<int64_t>(row[4].get<double>());
}

// The background: the map's picture over its rectangle, never taking input.
class BackgroundPicture : public engine::Control {
 public:
  BackgroundPicture() : engine::Control("Background") {
    mouse_filter = engine::MouseFilter::Ignore;
  }
  std::shared_ptr<engine::Texture> texture;
  void draw() override {
    if (texture) draw_texture_rect(texture, engine::Rect2(Vec2(), size()));
  }
};

}  // namespace

OnlineArenaScreen::OnlineArenaScreen(std::optional<sim::ArenaCatalog> catalog,
                                     std::unique_ptr<OnlineMatchDrawing> drawing)
    : ScreenBase("OnlineArena"), _catalog(std::move(catalog)), _drawing(std::move(drawing)) {
  if (!_drawing) _drawing = std::make_unique<MatchPresenter>();
  // An empty playback with no runners stands in until _build replaces it, because latest(),
  // eliminated() and process dereference _play without a null test. A refused match keeps it.
  _play = std::make_unique<SnapshotPlayback>("", 0, -1);
}

OnlineArenaScreen::~OnlineArenaScreen() = default;

NetClient* OnlineArenaScreen::_net() const { return link_of<NetClient>(*this); }

void OnlineArenaScreen::setup(const Json& p) {
  ScreenBase::setup(p);
}

std::string OnlineArenaScreen::background_path(const std::string& id) const {
  // Only a listed map id names a file: the id comes from the server.
  if (!_catalog || !_catalog->listed(id)) return "";
  return std::string(BACKGROUND_DIR) + id + ".jpg";
}

// Gives "" as well while there is no catalogue, which is the case before enter_tree when none was
// passed in.
std::string OnlineArenaScreen::card_path(const std::string& id) const {
  if (!_catalog || !_catalog->listed(id)) return "";
  return std::string(CARD_DIR) + id + ".jpg";
}

std::shared_ptr<engine::Texture> OnlineArenaScreen::picture(const std::string& rel) {
  auto it = _pictures.find(rel);
  if (it != _pictures.end()) return it->second;
  std::shared_ptr<engine::Texture> tex;
  if (auto img = engine::load_picture(engine::asset_path(rel)))
    tex = engine::Texture::from_image(*img);
  // Stored even when null, so a caller asking every frame for a missing picture does not go back
  // to the disk each time.
  _pictures.emplace(rel, tex);
  return tex;
}

void OnlineArenaScreen::enter_tree() {
  ScreenBase::enter_tree();
  // A second entry into the tree keeps what the first one made: no duplicate layers, views or
  // signal connections.
  if (_built) return;
  _built = true;
  if (!_catalog) _catalog = sim::ArenaCatalog::packaged();
  const Json& given = params();
  // Given parameters win over the client's last match. With neither, the match stays an empty
  // object, its id is "" and the default map is used.
  if (given.contains("match") && given["match"].is_object()) {
    _match_info = bounded_match(given["match"]);
  } else if (NetClient* net = _net()) {
    _match_info = net->last_match().is_object() ? bounded_match(net->last_match()) : Json::object();
  }
  _mid = engine::str_of(_match_info, "match_id");
  std::string map_id = engine::str_of(_match_info, "map_id");
  // Falls back just when the field is absent. A map_id that is present but unknown stays as it is,
  // so the match is refused rather than played on the wrong map.
  if (!_match_info.contains("map_id")) map_id = DEFAULT_MAP;
  _arena = _catalog->load_arena(map_id);
  _playable = !_arena.empty();
  if (!_playable) {
    _refuse();
    return;
  }
  _build();
}

void OnlineArenaScreen::_refuse() {
  // The screen needs the map's size, mode and cap every frame: a map the game lacks cannot be
  // played. Nothing is sent; the party screen takes over.
  _drawing->_toast(TEXT_UNKNOWN_MAP);
  if (tree())
    if (Router* r = Router::get(*tree())) r->toast(TEXT_UNKNOWN_MAP, "error");
  // process tests _playable too, so a frame that still arrives has no effect.
  set_processing(false);
  if (tree())
    if (ScreenRouter* r = ScreenRouter::get(*tree())) r->return_to(PARTY_SCREEN);
}

// The order matters: the own index comes before the playback and the views that need it, the
// layers before the drawing half's build, and the reconnect button before the first _on_state.
void OnlineArenaScreen::_build() {
  const Json roster = _match_info.contains("roster") && _match_info["roster"].is_array()
                          ? _match_info["roster"]
                          : Json::array();
  NetClient* net = _net();
  const std::string me = net ? net->account_id() : "";
  // With the ids "a", "me", "b" the own index becomes 1. An empty account id is skipped, or it
  // would match a roster entry without an id. Without a match the index stays -1: nothing is
  // predicted and the camera follows other runners.
  for (size_t i = 0; i < roster.size(); ++i)
    if (roster[i].is_object() && !me.empty() && engine::str_of(roster[i], "id") == me)
      _local_idx = static_cast<int>(i);
  _play = std::make_unique<SnapshotPlayback>(_mid, roster.size(), _local_idx,
                                             SnapshotLimits::for_arena(_arena));

  if (tree()) {
    if (AudioHub* audio = AudioHub::get(*tree())) {
      // Kept for a mode that has no row in MODE_MUSIC.
      const char* music = "race";
      for (const auto& [mode, name] : MODE_MUSIC)
        if (mode == _arena.mode) music = name;
      audio->play_music(music);
    }
  }

  auto bg = std::make_unique<BackgroundPicture>();
  const std::string bg_path = background_path(_arena.id);
  if (!bg_path.empty()) _bg_tex = picture(bg_path);
  bg->texture = _bg_tex;
  _bg = add_child(std::move(bg));

  _world = make_child<engine::Node2D>("World");
  _stage = _world->make_child<engine::Node2D>("Stage");
  const bool teams = _arena.mode == sim::ArenaMode::TeamBall;
  for (size_t i = 0; i < roster.size(); ++i) {
    // An entry that is not an object still gets a view, because views, roster entries and snapshot
    // rows share one index.
    const Json& e = roster[i].is_object() ? roster[i] : Json::object();
    // The first half of the roster is team 0, the rest team 1, and -1 means no teams. Four entries
    // split 2 and 2; five split 2 and 3, since 5 / 2 is 2.
    const int team = teams ? (i < roster.size() / 2 ? 0 : 1) : -1;
    const Json outfit =
        e.contains("outfit") && e["outfit"].is_object() ? e["outfit"] : Json::object();
    // Set up before it enters the tree: entering builds the hero of its skin and outfit.
    auto view = std::make_unique<OnlineRunnerView>("Runner" + std::to_string(i));
    view->setup(OnlineRunnerView::roster_skin(e), engine::str_of(e, "name"),
                static_cast<int>(i) == _local_idx, engine::bool_of(e, "bot"), team, outfit);
    // No position is known before the first snapshot.
    view->set_visible(false);
    _views.push_back(_world->add_child(std::move(view)));
  }
  _effects = _world->make_child<engine::Node2D>("Effects");

  _hud = make_child<engine::Control>("Hud");
  _hud->set_anchors_preset(engine::LayoutPreset::FullRect);
  _hud->mouse_filter = engine::MouseFilter::Ignore;
  _pad_layer = make_child<engine::Control>("Pads");
  _pad_layer->set_anchors_preset(engine::LayoutPreset::FullRect);
  _pad_layer->mouse_filter = engine::MouseFilter::Ignore;
  for (const PadDef& d : PADS) {
    const std::string name = d.name;
    // These pads are then missing from _pads, so process skips their layout and _read_input starts
    // no cooldown for them. Their keys still set the input fields.
    if (teams && (name == "shield" || name == "banana")) continue;
    auto* pad = _pad_layer->make_child<GamePad>("Pad_" + name);
    pad->setup(name, d.caption, d.cooldown);
    // The pads only record their state here; _read_input samples it once a frame. The name is
    // captured by value because the loop's string is gone when the signal fires.
    pad->down.connect(this, [this, name] { _held[name] = true; });
    pad->up.connect(this, [this, name] { _held[name] = false; });
    _pads[name] = pad;
  }
  _drawing->build(*this);

  if (net) {
    // Snapshots and results stop with the screen's exit; the rest end with the screen.
    net->snapshot.connect(this, [this](const Json& s) {
      if (_listening) _on_snap(s);
    });
    net->match_result.connect(this, [this](const Json& r) {
      if (_listening) _on_result(r);
    });
    // A receipt takes the same path as a live result. Whichever comes first is shown, and
    // _on_result drops the other.
    net->match_receipt_received.connect(this, [this](const Json& r) { _on_result(r); });
    net->match_cancelled.connect(this, [this](const std::string& m) { _on_cancelled(m); });
    net->state_changed.connect(this, [this](const std::string& s) { _on_state(s); });
    _listening = true;
  }

  auto* button = make_child<engine::Button>(TEXT_RECONNECT, "Reconnect");
  auto box = std::make_shared<engine::StyleBoxFlat>();
  box->bg_color = RECONNECT_BLUE;
  box->set_corner_radius_all(14);
  button->add_theme_stylebox_override("normal", box);
  button->add_theme_stylebox_override("hover", box);
  button->add_theme_stylebox_override("pressed", box);
  button->add_theme_color_override("font_color", engine::Color(1, 1, 1, 1));
  button->add_theme_font_size_override("font_size", RECONNECT_FONT);
  button->set_custom_minimum_size(RECONNECT_SIZE);
  // The client is looked up at each press instead of being captured, so a press without one does
  // nothing.
  button->pressed.connect(this, [this] {
    if (NetClient* n = _net()) n->connect_to();
  });
  // Must be set before the call below, since _on_state returns at once while it is null.
  _reconnect = button;
  _on_state(net ? net->state() : "offline");
  _drawing->_flash_center(TEXT_READY, engine::Color(1, 1, 1, 1));
}

void OnlineArenaScreen::exit_tree() {
  _listening = false;
  ScreenBase::exit_tree();
}

bool OnlineArenaScreen::handle_back() {
  return !result_shown();
}

bool OnlineArenaScreen::screen_input(const engine::InputEvent& e) {
  // A finger lifted away from its pad still releases it.
  if (const auto* t = e.as<engine::TouchEvent>())
    if (!t->pressed)
      for (auto& [name, pad] : _pads) pad->release_touch(t->index);
  return false;
}

// The pads reach 222 + 56 = 278 from the left and 366 + 40 = 406 from the right, so with the gap
// they need 700 px. A width of 1280 gives 1, a width of 560 gives 0.8, and a negative width gives
// 0.
double OnlineArenaScreen::pad_scale(double width) {
  // The widest reach of the left corner's pads and of the right corner's, and a gap between.
  double left = 0, right = 0;
  for (const PadDef& d : PADS) {
    double& reach = d.right_corner ? right : left;
    reach = std::max(reach, d.side + d.size / 2);
  }
  return std::clamp(width / (left + right + PAD_GAP), 0.0, 1.0);
}

GamePad* OnlineArenaScreen::pad(const std::string& name) const {
  auto it = _pads.find(name);
  return it == _pads.end() ? nullptr : it->second;
}

// An ability not used yet has no entry and counts as ready.
double OnlineArenaScreen::local_cooldown(const std::string& name) const {
  auto it = _cooldowns.find(name);
  return it == _cooldowns.end() ? 0.0 : it->second;
}

void OnlineArenaScreen::set_pad_held(const std::string& name, bool held) {
  _held[name] = held;
}

void OnlineArenaScreen::leave() {
  if (tree())
    if (ScreenRouter* r = ScreenRouter::get(*tree())) r->return_to(PARTY_SCREEN);
}

void OnlineArenaScreen::rematch() {
  if (tree())
    if (ScreenRouter* r = ScreenRouter::get(*tree()))
      r->go(PARTY_SCREEN, Json{{"rematch_mid", _mid}}, false);
}

void OnlineArenaScreen::_on_snap(const Json& s) {
  // Read before intake, which is what starts the playback; afterwards the first snapshot could not
  // be told from later ones.
  const bool first = !_play->started();
  // A snapshot the playback turns down has no effect at all: no flash, no events, no shake.
  if (!_play->intake(s, _clock)) return;
  if (first) {
    _drawing->_flash_center(TEXT_GO, GO_GOLD);
    if (tree())
      if (AudioHub* audio = AudioHub::get(*tree())) audio->ui_click();
  }
  const Json& snap = _play->latest();
  if (snap.contains("ev"))
    for (const Json& ev : snap["ev"]) _drawing->_event(ev);
  if (_play->stun_started()) _shake = STUN_SHAKE_S;
}

void OnlineArenaScreen::_on_result(const Json& r) {
  if (!r.is_object() || result_shown()) return;
  // The empty id is ruled out separately, or a result without an id would match a match without
  // one.
  if (engine::str_of(r, "mid") != _mid || _mid.empty()) return;
  // Stored before _on_state runs, because result_shown reads it: the reconnect button then hides
  // and no further result is requested.
  _result = bounded_result(r);
  if (NetClient* net = _net()) _on_state(net->state());
  _drawing->set_spectator_visible(false);
  _pad_layer->set_visible(false);
  _drawing->_show_result(_result);
}

void OnlineArenaScreen::_on_cancelled(const std::string& m) {
  // Once the result shows, a cancellation no longer takes the player away from the panel.
  if (m != _mid || result_shown()) return;
  leave();
}

// "online" hides the button, "connecting" shows it disabled, and other states show it ready to
// press. After the result it stays hidden in every state.
void OnlineArenaScreen::_on_state(const std::string& state) {
  if (!_reconnect) return;
  _reconnect->set_visible(state != "online" && !result_shown());
  _reconnect->set_disabled(state == "connecting");
  // Online at set-up or back after a drop: the match may already have ended.
  if (state == "online" && !result_shown())
    if (NetClient* net = _net()) net->request_last_result();
}

bool OnlineArenaScreen::_key(std::initializer_list<int> scancodes) const {
  // No key counts as pressed until use_input has supplied an input.
  if (!_input) return false;
  return std::any_of(scancodes.begin(), scancodes.end(), [this](int sc) {
    return _input->is_physical_key_pressed(static_cast<Scancode>(sc));
  });
}

void OnlineArenaScreen::_read_input(bool out) {
  Json in = {{"ax", 0},       {"jump", false},   {"kick", false},
             {"dash", false}, {"shield", false}, {"banana", false}};
  // An eliminated player's frame is neutral but has all its fields, since process may still send
  // it.
  if (out) {
    _input_now = std::move(in);
    return;
  }
  auto held = [this](const char* name) {
    auto it = _held.find(name);
    return it != _held.end() && it->second;
  };
  // Left and right together cancel to 0, while a pad and a key for the same side count once.
  int ax = 0;
  if (held("left") || _key(LEFT_KEYS)) ax -= 1;
  if (held("right") || _key(RIGHT_KEYS)) ax += 1;
  in["ax"] = ax;
  for (const KeyRow& row : BUTTON_KEYS) in[row.field] = held(row.field) || _key(row.keys);
  // Starts the local timers behind the pads' display without masking the input: kick held with 1 s
  // left is still sent as true. If it is still held when the 2.5 s run out, the timer starts
  // again.
  for (const auto& [name, total] : AB)
    if (in[name].get<bool>() && local_cooldown(name) <= 0 && _pads.count(name))
      _cooldowns[name] = total;
  _input_now = std::move(in);
}

engine::Rect2 OnlineArenaScreen::background_rect() const {
  const Vec2 scr = size();
  double w = BG_OVERFLOW * scr.x;
  // At the drawn height the picture keeps its proportions if that makes it wide enough; a narrower
  // one is stretched to 1.12 screen widths. On a 1280 x 720 view a 2:1 picture is 1612.8 wide, and
  // no picture gives 1433.6.
  if (_bg_tex && _bg_tex->height() > 0)
    w = std::max(BG_OVERFLOW * scr.x,
                 scr.y * static_cast<double>(_bg_tex->width()) / _bg_tex->height() * BG_OVERFLOW);
  const double h = BG_OVERFLOW * scr.y;
  // The camera's horizontal travel, at least 1 so that an arena no wider than the view does not
  // divide by zero.
  const double span = std::max(1.0, _arena.width * _zoom - scr.x);
  // At the left end x is 0; at the right end it is scr.x - w, which puts the picture's right edge
  // on the screen's. The background takes 0.3 of the shake and so seems further away than the
  // world.
  const double x = -(w - scr.x) * std::clamp(_cam.x / span, 0.0, 1.0) + 0.3 * _shake_off.x;
  // Of the 12% extra height, 6% lies above the screen and 6% below.
  const double y = -0.06 * scr.y + 0.3 * _shake_off.y;
  return engine::Rect2(x, y, w, h);
}

void OnlineArenaScreen::spectate_next() {
  const Json& snap = _play->latest();
  if (!snap.contains("p")) return;
  // From the row after the spectated one (the first row when none), the current one last.
  const size_t n = snap["p"].size();
  // With four rows and row 2 spectated, the order tried is 3, 0, 1, 2. If nobody is alive the
  // choice stays as it was, and with no rows the loop never reaches the modulo.
  const size_t start = _spectate < 0 ? 0 : static_cast<size_t>(_spectate) + 1;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (start + k) % n;
    if (flags_of(snap["p"][i]) & SnapshotPlayback::FLAG_ALIVE) {
      _spectate = static_cast<int>(i);
      return;
    }
  }
}

// Needs an accepted snapshot, as it reads the rows unguarded, and views already placed for this
// frame, as it may follow one.
void OnlineArenaScreen::_update_camera(double delta) {
  const Vec2 scr = size();
  const double aw = _arena.width, ah = _arena.height;
  // Fits the arena's full height plus the headroom, so the camera scrolls only sideways. An arena
  // 1270 high on a 720 px view gives 720 / 1440 = 0.5.
  _zoom = scr.y / (ah + TOP_PAD);
  Vec2 focus(aw / 2, ah / 2);
  const Json& snap = _play->latest();
  const Json& rows = snap["p"];
  bool own = false;
  if (_local_idx >= 0) {
    const int64_t f = flags_of(rows[static_cast<size_t>(_local_idx)]);
    // A runner that has finished is still alive but no longer holds the camera.
    own = (f & SnapshotPlayback::FLAG_ALIVE) && !(f & SnapshotPlayback::FLAG_FINISHED);
  }
  if (own) {
    focus = _play->pred();
    // Clearing the choice makes the next spell of spectating start from a fresh pick.
    _spectate = -1;
  } else {
    // The spectated runner is kept while alive, so the camera does not jump whenever the lead
    // changes.
    const bool lost =
        _spectate < 0 || static_cast<size_t>(_spectate) >= rows.size() ||
        !(flags_of(rows[static_cast<size_t>(_spectate)]) & SnapshotPlayback::FLAG_ALIVE);
    if (lost) {
      _spectate = -1;
      double best = 0;
      for (size_t i = 0; i < rows.size(); ++i) {
        if (!(flags_of(rows[i]) & SnapshotPlayback::FLAG_ALIVE)) continue;
        const double x = rows[i][0].get<double>();
        // The first living runner is taken whatever its x, so best's starting 0 does not shut out
        // negative positions. After that the largest x wins, and a tie keeps the lower index.
        if (_spectate < 0 || x > best) {
          _spectate = static_cast<int>(i);
          best = x;
        }
      }
    }
    // Follows the view's smoothed position rather than the raw row. With nobody to follow, the
    // focus stays at the arena's centre.
    if (_spectate >= 0) focus = _views[static_cast<size_t>(_spectate)]->position;
  }
  double cx;
  if (aw * _zoom <= scr.x) {
    // Centres a narrow arena with a negative offset: 800 px in a 1280 px view gives -240. It needs
    // its own branch because the clamp below requires an upper bound of at least 0.
    cx = (aw * _zoom - scr.x) / 2;
  } else {
    // Keeps the view inside the arena. With 2000 px of arena and a 1280 px view, a focus at 300 px
    // gives 0, at 1000 gives 360 and at 1900 gives 720.
    cx = std::clamp(focus.x * _zoom - scr.x / 2, 0.0, aw * _zoom - scr.x);
  }
  const Vec2 target(cx, -TOP_PAD * _zoom);
  // The first frame jumps to the target instead of gliding in from the origin.
  if (!_cam_set) {
    _cam = target;
    _cam_set = true;
  } else {
    // Covers a share of the remaining distance: 0.096 for a 0.016 s frame. The cap at 1 stops a
    // frame longer than 1/6 s from overshooting.
    _cam = _cam + (target - _cam) * std::min(1.0, CAMERA_RATE * delta);
  }
  _shake = std::max(0.0, _shake - delta);
  const Settings* st = tree() ? Settings::get(*tree()) : nullptr;
  const bool reduced = st && st->reduced_motion();
  _shake_off = Vec2();
  // The amplitude fades with the time left: up to 4.9 px per axis at 0.35 s, 1.4 px at 0.1 s.
  // Under reduced motion the timer still runs down but the offset stays zero.
  if (_shake > 0 && !reduced)
    _shake_off =
        Vec2(_shake_rng.randf_range(-1, 1), _shake_rng.randf_range(-1, 1)) * (SHAKE_PX * _shake);
  // A world point p therefore lands on the screen at p * _zoom - _cam + _shake_off.
  _world->position = Vec2() - _cam + _shake_off;
  _world->scale = Vec2(_zoom, _zoom);
}

void OnlineArenaScreen::process(double delta) {
  if (!_playable) return;
  _clock += delta;
  for (auto& [name, left] : _cooldowns) {
    left = std::max(0.0, left - delta);
    if (GamePad* p = pad(name)) p->set_cooldown(left);
  }
  _drawing->update_particles(delta);
  // After the result just the clock, cooldowns, particles and effects go on; no input is read or
  // sent.
  if (result_shown()) {
    _drawing->redraw_effects();
    return;
  }
  // Pads and reconnect button sit in the safe area; the background follows the camera.
  const SafeInsets in = safe_margins();
  const Vec2 scr = size();
  const double k = pad_scale(scr.x - in.left - in.right);
  for (const PadDef& d : PADS) {
    GamePad* p = pad(d.name);
    if (!p) continue;
    // Pads are placed by their centre. At scale 1 on a 1280 x 720 view without insets, "jump" is
    // centred at 1166, 616 and its top left corner is 1096, 546.
    const double cx = d.right_corner ? scr.x - (k * d.side + in.right) : k * d.side + in.left;
    p->set_position(Vec2(cx - k * d.size / 2, scr.y - k * (d.up + d.size / 2)));
    p->set_size(Vec2(k * d.size, k * d.size));
  }
  _reconnect->set_position(Vec2((scr.x - _reconnect->size().x) / 2, RECONNECT_TOP + in.top));

  const bool out = _play->eliminated();
  NetClient* net = _net();
  _drawing->set_spectator_visible(out && net && net->is_online());
  _pad_layer->set_visible(!out);
  _read_input(out);
  // Input is sampled every frame, but the pacer decides which frames send it.
  if (_pacer.frame(delta, out)) {
    ++_sent;
    if (net) net->send_input(_mid, _input_now);
  }
  // Input already goes out before the first snapshot, but there are no rows to draw from yet.
  if (!_play->started()) return;
  // Runs before the views are placed, so the own runner responds to this frame's input.
  if (_local_idx >= 0 && !out) _play->predict(delta, _input_now["ax"].get<double>());
  const Json& rows = _play->latest()["p"];
  // Bounded by both lists, as a snapshot may hold fewer rows than the roster has views.
  for (size_t i = 0; i < _views.size() && i < rows.size(); ++i) {
    _views[i]->apply(rows[i]);
    _views[i]->position =
        static_cast<int>(i) == _local_idx ? _play->pred() : _play->interp(i, _clock);
  }
  _update_camera(delta);
  // Comes after the camera, whose position and shake decide the rectangle.
  if (_bg) {
    const engine::Rect2 r = background_rect();
    _bg->set_position(r.position);
    _bg->set_size(r.size);
  }
  _drawing->redraw_stage();
  _drawing->redraw_effects();
  _drawing->redraw_hud();
}

}  // namespace tumblo
