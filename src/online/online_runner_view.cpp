/*
 * Turns one runner's roster data and snapshot rows into a drawn hero. The fields filled by setup
 * decide what enter_tree builds, once: an off-screen CatView and the sprite that shows its
 * texture. From then on apply stores the newest velocity and flags and starts the flash and squash
 * timers, process runs those timers down and asks for a new picture at the cadence, and draw
 * paints the flat shapes and the tag around the feet. Settings changes come in through
 * apply_graphics, which resizes the picture without rebuilding the hero. The node's position is
 * not set from the row here.
 */
#include "src/online/online_runner_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/io/json.hpp"
#include "engine/math/math_util.hpp"
#include "src/online/net_client.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/services/display_host.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/stage/cat_view.hpp"
#include "src/stage/gameplay_skin_fx.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

constexpr int DEFAULT_SKIN = 24;
const Color DISC = Color::hex("f3a34f");
constexpr double DISC_R = 30.0, DISC_UP = 36.0;
const Color POLARIS(0.43, 0.92, 1.0);
const Color NOVA_GOLD = Color::hex("ffd36c");
const Color NOVA_VIOLET = Color::hex("ab8dff");
const Color SHIELD_BLUE = Color::hex("8fd8ff");
const Color STUN_GOLD = Color::hex("ffd23f");
const Color TAG_LOCAL = Color::hex("ff9a3c");
const Color TAG_TEAM0 = Color::hex("3d7fd6");
const Color TAG_TEAM1 = Color::hex("ef7a2c");
const Color TAG_NONE(0.12, 0.08, 0.25, 0.72);
const Color TAG_FRAME = Color::hex("b9a5ff");
const Color TAG_ARROW = Color::hex("ffb13d");
// Room left and right of the tag's text, px.
constexpr double TAG_PAD = 10.0;
const Color FLASH(1.6, 1.4, 1.4, 1.0);
// The hero is about 149 world px wide whatever the render width.
constexpr double PICTURE_K_AT_192 = 1.05 * 0.74;
constexpr double PICTURE_FEET = -38.0;
// Tolerance of the render cadence, seconds.
constexpr double RENDER_SLACK = 0.0001;

std::vector<Vec2> star(Vec2 c, double r) {
  std::vector<Vec2> pts(10);
  for (int i = 0; i < 10; ++i) {
    const double a = -engine::PI / 2 + i * engine::PI / 5;
    const double rr = i % 2 == 0 ? r : 0.45 * r;
    pts[static_cast<size_t>(i)] = c + Vec2(std::cos(a) * rr, std::sin(a) * rr);
  }
  return pts;
}

// A non-object outfit gives an empty string, so a comparison with an item id simply fails.
std::string slot(const Json& outfit, const char* key) {
  return outfit.is_object() ? engine::str_of(outfit, key) : std::string();
}

}  // namespace

OnlineRunnerView::OnlineRunnerView(std::string name) : engine::Node2D(std::move(name)) {
  _tag_box.set_corner_radius_all(11);
}

OnlineRunnerView::~OnlineRunnerView() = default;

int OnlineRunnerView::roster_skin(const Json& entry) {
  // Read as 64 bits so that the range check comes before the narrowing: 3000000000 gives 24
  // instead of a wrapped id.
  const int64_t id = engine::int_of(entry, "skin", DEFAULT_SKIN);
  return id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()
             ? DEFAULT_SKIN
             : static_cast<int>(id);
}

OnlineRunnerView* OnlineRunnerView::setup(int skin_id, std::string name, bool local, bool bot,
                                          int team_no, const Json& cosmetics) {
  skin = skin_id;
  display_name = std::move(name);
  is_local = local;
  is_bot = bot;
  team = team_no;
  // Anything but an object becomes {}, so that later slot lookups have an object to work on.
  outfit = cosmetics.is_object() ? cosmetics : Json::object();
  return this;
}

Settings* OnlineRunnerView::_settings() const {
  return tree() ? Settings::get(*tree()) : nullptr;
}

int OnlineRunnerView::_wanted_px() const {
  const Settings* st = _settings();
  if (!st) return REMOTE_PX;
  if (is_local) return st->player_render_size();
  return st->quality_tier() == 0 ? REMOTE_PX_LOW : REMOTE_PX;
}

int OnlineRunnerView::_wanted_cadence() const {
  const Settings* st = _settings();
  // Kept at 1 or more because process divides by the cadence.
  return st ? std::max(1, st->runner_render_fps(is_local, true)) : 30;
}

void OnlineRunnerView::enter_tree() {
  engine::Node2D::enter_tree();
  // Entering the tree again must not build a second hero or connect to the settings twice. The
  // mark is set before the display check, so a view that first entered without a display keeps its
  // disc.
  if (_made) return;
  _made = true;
  z_index = is_local ? Z_LOCAL : Z_OTHER;
  Settings* st = _settings();
  // Without a display (or without the settings that size a render) the disc stands in.
  if (!st || dynamic_cast<const HeadlessDisplay*>(&st->display())) return;
  _px = _wanted_px();
  _cadence = _wanted_cadence();
  // The hero wears the roster's outfit, except that the own runner takes the outfit of GameState
  // when the client does not use account cosmetics. Without a GameState the roster's outfit stays.
  _worn = outfit;
  if (is_local) {
    const NetClient* net = NetClient::get(*tree());
    if (!(net && net->uses_account_cosmetics()))
      if (const GameState* gs = GameState::get(*tree())) {
        const Json& o = gs->data().contains("outfit") ? gs->data()["outfit"] : Json();
        _worn = o.is_object() ? o : Json::object();
      }
  }
  _view = make_child<CatView>();
  _view->setup(skin, _worn, _px);
  GameplaySkinFX::sync_view(_view, skin, is_local);
  _view->msaa = engine::Msaa::Off;
  ++_renders;
  _sprite = make_child<engine::Sprite2D>("HeroPicture");
  _sprite->set_texture(_view->texture());
  // The size at build time stays the reference for later resizes, so rounding does not pile up
  // over several settings changes.
  _base_px = _px;
  _base_size = Vec2(_view->width(), _view->height());
  _layout_picture();
  st->changed.connect(this, [this](std::string) { apply_graphics(); });
  // The size still matches at this point, so this first call mainly puts the outline material on
  // the new sprite.
  apply_graphics();
}

void OnlineRunnerView::_layout_picture() {
  if (!_sprite || !_view) return;
  // The scale is inverse to the render width, so a sharper picture does not make a bigger hero:
  // 0.777 at 192 px, about 0.995 at 150 px and about 1.166 at 128 px.
  const double k = PICTURE_K_AT_192 * 192.0 / std::max(1, _px);
  _sprite->scale = Vec2(k, k);
  // A view taller than wide is raised by half its extra height, scaled. At 150 by 200 px that is
  // 25 * 0.995, which puts y at about -62.9 instead of -38.
  _sprite->position = Vec2(0, PICTURE_FEET - (_view->height() - _view->width()) / 2.0 * k);
  _sprite->queue_redraw();
}

void OnlineRunnerView::apply_graphics() {
  if (_view) GameplaySkinFX::sync_view(_view, skin, is_local);
  Settings* st = _settings();
  if (!st || !_view || !_sprite || _base_px <= 0) return;
  // Must be set before _layout_picture runs below, as that takes its scale from _px.
  _px = _wanted_px();
  const int cadence = _wanted_cadence();
  if (cadence != _cadence) {
    _cadence = cadence;
    // Time gathered under the old rate is dropped, so the next timed render comes one full new
    // period later.
    _render_clock = 0;
  }
  // Both sides scale by the same factor from the build size. From 150 to 128 px the factor is
  // about 0.853, so a height of 200 becomes 171.
  const double f = static_cast<double>(_px) / _base_px;
  const int w = std::max(1, static_cast<int>(std::lround(_base_size.x * f)));
  const int h = std::max(1, static_cast<int>(std::lround(_base_size.y * f)));
  if (w != _view->width() || h != _view->height()) {
    _view->set_size(w, h);
    _layout_picture();
    // Asked for at once, so that the resized picture does not wait for the cadence clock.
    _view->request_render();
    ++_renders;
  }
  _sprite->material = st->outline_on() ? RuvuPlayer::_outline_material() : nullptr;
}

void OnlineRunnerView::apply(const Json& row) {
  // A row too short to hold the flags is dropped whole and the previous state stays. The first two
  // values are not read here.
  if (!row.is_array() || row.size() < 5) return;
  vel = Vec2(row[2].get<double>(), row[3].get<double>());
  flags = static_cast<int>(row[4].get<double>());
  // Zero counts as facing right, and a row without a numeric facing keeps the last one.
  if (row.size() > 5 && row[5].is_number()) facing = row[5].get<double>() < 0 ? -1 : 1;
  const bool stunned = (flags & FLAG_STUNNED) != 0;
  // Starts on the row where the stun bit first appears; a bit that stays set does not restart the
  // flash.
  if (stunned && !_prev_stun) _hit_flash = HIT_FLASH_S;
  _prev_stun = stunned;
  const bool air = std::abs(vel.y) > AIR_VY;
  // The squash starts when the vertical speed was above 40 px/s in the previous row and is 40 or
  // less in this one.
  if (_prev_air && !air) _squash = SQUASH_S;
  _prev_air = air;
  // Flags 1 or 17 show the runner, while 5 (alive and respawning) or 0 hides it.
  set_visible((flags & FLAG_ALIVE) != 0 && (flags & FLAG_RESPAWNING) == 0);
}

// The tests run by priority: cheering beats a stun, a stun beats the air and the air beats
// running. Positive y points down, so a vy of 120 is "fall" and -300 is "jump", but so is a slow
// drop of 60, as falling starts above 90.
std::string OnlineRunnerView::pose() const {
  if (won) return "win";
  if (flags & FLAG_STUNNED) return "tumble";
  if (std::abs(vel.y) > AIR_VY) return vel.y > 90 ? "fall" : "jump";
  if (std::abs(vel.x) > 30) return "run";
  return "idle";
}

std::string OnlineRunnerView::tag_text() const {
  if (is_local) return TEXT_YOU;
  if (is_bot || (flags & FLAG_BOT)) return display_name + TEXT_BOT;
  return display_name;
}

std::string OnlineRunnerView::shown_tag_text() const {
  const auto font = ThemeBuilder::body_font();
  if (!font || tag_max_width <= 0) return tag_text();
  // The padding on both sides comes off first: a limit of 200 px leaves 180 px for the text.
  return font->shortened(tag_text(), TAG_SIZE, tag_max_width - 2 * TAG_PAD);
}

engine::Rect2 OnlineRunnerView::tag_rect() const {
  const auto font = ThemeBuilder::body_font();
  if (!font) return engine::Rect2();
  const double w = font->string_size(shown_tag_text(), TAG_SIZE).x;
  // Centred on the feet's x and reaching from 174 to 142 px above them, so 8 px remain below the
  // baseline. Text 100 px wide gives a box from -60 to 60.
  return engine::Rect2(-w / 2 - TAG_PAD, -TAG_BASELINE - 24, w + 2 * TAG_PAD, 32);
}

// The own runner's colour wins over its team's; a team other than 0 or 1 gets the dark neutral
// box.
Color OnlineRunnerView::tag_color() const {
  if (is_local) return TAG_LOCAL;
  if (team == 0) return TAG_TEAM0;
  if (team == 1) return TAG_TEAM1;
  return TAG_NONE;
}

void OnlineRunnerView::process(double delta) {
  // The timers run before the visibility check below, so a flash or squash also runs out while the
  // runner is hidden.
  _anim += delta;
  _hit_flash = std::max(0.0, _hit_flash - delta);
  _squash = std::max(0.0, _squash - delta);
  queue_redraw();
  if (!_view || !visible()) return;
  _render_clock += delta;
  const double period = 1.0 / _cadence;
  // Summed frame times can end a hair short of the period, for example two frames of 1/60 s at 30
  // renders per second. Without the slack such a render would slip by a whole frame.
  if (_render_clock < period - RENDER_SLACK) return;
  // The squash is handed over negated and doubled, from -0.5 at landing back to 0. The last
  // argument is the time gathered on the render clock, so it must be passed before the clock is
  // reduced below.
  if (_view->cat) _view->cat->pose(_anim, pose(), -2 * _squash, facing, _render_clock);
  _view->request_render();
  ++_renders;
  // A clock within the tolerance of a whole period counts as that period; a plain fmod would
  // keep it whole and render again on the next frame.
  _render_clock =
      std::max(0.0, _render_clock - period * std::floor((_render_clock + RENDER_SLACK) / period));
  // The tint swaps every 0.05 s of animation time. It is reached only on frames that render, so a
  // low cadence can skip some swaps.
  const bool blink = _hit_flash > 0 && static_cast<int64_t>(std::floor(20 * _anim)) % 2 == 0;
  _sprite->self_modulate = blink ? FLASH : Color(1, 1, 1, 1);
}

void OnlineRunnerView::draw() {
  if (slot(outfit, "trail") == "polaris" && std::abs(vel.x) > 35)
    for (int i = 0; i < 5; ++i)
      draw_colored_polygon(
          star(Vec2(-facing * (20 + 11 * i), -15 + 5 * std::sin(14 * _anim + i)), 7 - i),
          POLARIS.with_alpha(1 - 0.16 * i));
  if (won && slot(outfit, "victory_animation") == "supernova")
    for (int i = 0; i < 8; ++i) {
      // Eight stars 45 degrees apart circle a point 65 px above the feet at 2.5 radians per
      // second, in alternating colours.
      const double a = 2.5 * _anim + i * engine::TAU / 8;
      draw_colored_polygon(star(Vec2(58 * std::cos(a), -65 + 57 * std::sin(a)), 9),
                           i % 2 == 0 ? NOVA_GOLD : NOVA_VIOLET);
    }
  // In the air the shadow gets narrower, from 26 to 18 px to either side, and about half as dark.
  const bool ground = std::abs(vel.y) < AIR_VY;
  std::vector<Vec2> shadow(16);
  for (int i = 0; i < 16; ++i) {
    const double a = i * engine::TAU / 16;
    shadow[static_cast<size_t>(i)] = Vec2(std::cos(a) * (ground ? 26 : 18), std::sin(a) * 5);
  }
  draw_colored_polygon(shadow, Color(0, 0, 0, ground ? 0.25 : 0.12));
  if (!_view) draw_circle(Vec2(0, -DISC_UP), DISC_R, DISC);
  if (flags & FLAG_SHIELDED) {
    draw_circle(Vec2(0, -50), 54, SHIELD_BLUE.with_alpha(0.16));
    draw_arc(Vec2(0, -50), 56, 0, engine::TAU, 48, SHIELD_BLUE.with_alpha(0.9), 4, true);
  }
  if (flags & FLAG_STUNNED)
    for (int k = 0; k < 3; ++k) {
      const double a = 6 * _anim + k * engine::TAU / 3;
      draw_colored_polygon(star(Vec2(26 * std::cos(a), -136 + 6 * std::sin(a)), 7), STUN_GOLD);
    }
  const auto font = ThemeBuilder::body_font();
  if (!font) return;
  const engine::Rect2 box = tag_rect();
  _tag_box.bg_color = tag_color();
  const bool frame = slot(outfit, "profile_frame") == "starlight";
  // The box is a member reused by later draws, so the width is set back to 0 when there is no
  // frame.
  _tag_box.set_border_width_all(frame ? 2 : 0);
  _tag_box.border_color = TAG_FRAME;
  draw_style_box(_tag_box, box);
  draw_string(*font, Vec2(box.position.x + TAG_PAD, -TAG_BASELINE), shown_tag_text(), TAG_SIZE,
              Color(1, 1, 1, 1));
  if (is_local)
    draw_colored_polygon(
        std::vector<Vec2>{Vec2(-8, -TAG_BASELINE + 12), Vec2(8, -TAG_BASELINE + 12),
                          Vec2(0, -TAG_BASELINE + 22)},
        TAG_ARROW);
}

}  // namespace tumblo
