/*
 * Moves the runner in fixed steps and shows it at a separate, limited picture rate.
 * physics_process turns the input fields, jump buffer and floor contact into a velocity, moves the
 * body and measures the shadow gap; process runs the display timers, footsteps and the delayed
 * death signal, then poses the hero view. The two halves meet in shared fields such as _squash,
 * _launch, _tumble and _dying. die and celebrate freeze the body, and reset_at brings it back. The
 * view, sprite and effects exist only after ready, so display code checks for them.
 */
#include "src/race/ruvu_player.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "src/stage/gameplay_skin_fx.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

namespace {

// Body: capsule radius 14, height 42, centred 23 px above the feet; layer 2, mask 1.
constexpr double CAPSULE_RADIUS = 14.0;
constexpr double CAPSULE_HEIGHT = 42.0;
constexpr double CAPSULE_CENTRE = -23.0;
constexpr uint32_t RUNNER_LAYER = 2;
constexpr uint32_t WORLD_MASK = 1;
constexpr double SNAP_LENGTH = 8.0;
constexpr int DRAW_ORDER = 10;

// Squash returns toward 0 at this rate (per second).
constexpr double SQUASH_RELAX = 6.0;
// Voice pitches: death, finish, surprise.
constexpr double DEATH_PITCH = 0.78;
constexpr double CELEBRATE_PITCH = 1.0;
constexpr double SURPRISE_PITCH = 1.25;
// Reference width of the hero picture and its size on screen.
constexpr double SPRITE_SCALE_AT_192 = 0.46;
constexpr double SPRITE_FEET_OFFSET = -33.0;
// The squash handed to the model during the launch look.
constexpr double LAUNCH_SQUASH = 0.55;

// Takes the strongest alpha among eight neighbours of the texel and paints the rim colour wherever
// the hero itself is not opaque. The diagonals use 0.7, about 1/√2, so all eight samples lie
// roughly on one circle. The width counts texels of the hero picture: 1.6 texels at a sprite scale
// of 0.46 are about 0.74 px.
constexpr const char* OUTLINE_SHADER = R"(
uniform vec4 line_color;
uniform float width;
vec4 shade(vec2 uv, vec4 color) {
  vec4 c = sample_texture(uv);
  vec2 d = width / vec2(textureSize(u_texture, 0));
  float a = sample_texture(uv + vec2(d.x, 0.0)).a;
  a = max(a, sample_texture(uv - vec2(d.x, 0.0)).a);
  a = max(a, sample_texture(uv + vec2(0.0, d.y)).a);
  a = max(a, sample_texture(uv - vec2(0.0, d.y)).a);
  a = max(a, sample_texture(uv + 0.7 * d).a);
  a = max(a, sample_texture(uv - 0.7 * d).a);
  a = max(a, sample_texture(uv + 0.7 * vec2(d.x, -d.y)).a);
  a = max(a, sample_texture(uv + 0.7 * vec2(-d.x, d.y)).a);
  vec4 rim = vec4(line_color.rgb, 1.0) * (line_color.a * a);
  // Premultiplied: the hero over its rim.
  return (c + rim * (1.0 - c.a)) * color;
}
)";

}  // namespace

RuvuPlayer::RuvuPlayer(std::string name) : CharacterBody2D(std::move(name)) {
  collision_layer = RUNNER_LAYER;
  collision_mask = WORLD_MASK;
  floor_snap_length = SNAP_LENGTH;
  z_index = DRAW_ORDER;
  add_shape(engine::Shape2D::capsule(CAPSULE_RADIUS, CAPSULE_HEIGHT), {0, CAPSULE_CENTRE});
}

RuvuPlayer::~RuvuPlayer() = default;

std::shared_ptr<engine::CanvasMaterial> RuvuPlayer::_outline_material() {
  // Built on the first call and then shared, so changing a uniform here changes the outline of
  // every runner that uses it.
  static const std::shared_ptr<engine::CanvasMaterial> material = [] {
    auto m = std::make_shared<engine::CanvasMaterial>(
        std::make_shared<engine::CanvasShader>(OUTLINE_SHADER));
    m->set_uniform("line_color", engine::Color(1.0, 0.98, 0.94, 0.92));
    m->set_uniform("width", 1.6f);
    return m;
  }();
  return material;
}

engine::Rect2 RuvuPlayer::runner_box() const {
  engine::Vec2 p = global_position();
  // A position of (100, 500) gives a box from x 87 to 113 and y 458 to 500.
  return engine::Rect2(p.x - BOX_WIDTH / 2, p.y - BOX_HEIGHT, BOX_WIDTH, BOX_HEIGHT);
}

void RuvuPlayer::speak(double pitch) {
  // Without a voice the cool-down does not start. die and celebrate clear it first so that their
  // sound is not swallowed; surprise stays silent while it runs.
  if (!voice || _voice_cd > 0) return;
  _voice_cd = VOICE_COOLDOWN;
  voice(pitch);
}

void RuvuPlayer::request_jump() {
  if (frozen || _dying) return;
  // Only opens the buffer; the jump itself is taken in physics_process, once coyote time is
  // available too.
  _jump_buffer = BUFFER_TIME;
}

// Stops the runner at once, but died is emitted later by process, after DEATH_DELAY. A second call
// while dying is ignored, so one death counts once and keeps its first reason.
void RuvuPlayer::die(const std::string& reason) {
  if (_dying || _celebrating) return;
  _dying = true;
  _tumble = false;
  ++death_count;
  _voice_cd = 0;
  speak(DEATH_PITCH);
  frozen = true;
  _death_time = 0;
  _death_reason = reason;
  velocity = engine::Vec2();
  queue_redraw();
}

void RuvuPlayer::celebrate() {
  if (_dying) return;
  _celebrating = true;
  frozen = true;
  _voice_cd = 0;
  speak(CELEBRATE_PITCH);
  velocity = engine::Vec2();
  queue_redraw();
}

void RuvuPlayer::surprise() {
  _surprise_time = SURPRISE_TIME;
  speak(SURPRISE_PITCH);
  queue_redraw();
}

// Clears motion, input, death and finish state together; a leftover _dying or frozen would hold
// the runner still. death_count survives because it decides the anger below. With _was_on_floor
// false, the first floor contact runs the landing code, while the zeroed _air_time keeps landed
// silent if there was no fall.
void RuvuPlayer::reset_at(engine::Vec2 point) {
  set_global_position(point);
  reset_interpolation();
  velocity = engine::Vec2();
  axis = 0;
  jump_held = false;
  frozen = false;
  reverse_controls = false;
  gravity_scale = 1.0;
  _dying = false;
  _death_time = 0;
  _death_emitted = false;
  _celebrating = false;
  _coyote = 0;
  _jump_buffer = 0;
  _squash = 0;
  _was_on_floor = false;
  _surprise_time = 0;
  _air_time = 0;
  _anger_time = death_count >= 3 ? ANGER_TIME : 0;
  modulate.a = 1;
  show();
  if (_sprite) _sprite->modulate.a = 1;
  queue_redraw();
}

void RuvuPlayer::physics_process(double dt) {
  if (frozen || _dying) {
    velocity = engine::Vec2();
    return;
  }
  // This is the contact found by the previous move_and_slide, so the landing is handled one step
  // after the touch.
  bool on_floor = is_on_floor();
  if (on_floor) {
    _coyote = COYOTE_TIME;
    if (!_was_on_floor) {
      if (_tumble) {
        _tumble = false;
        _recover_time = RECOVERY_TIME;
      }
      // A peak fall of 500 px/s gives 1.05; from 800 px/s on the squash stays at 1.35.
      _squash = std::clamp(0.55 + _peak_fall / 1000.0, 0.55, 1.35);
      _peak_fall = 0;
      if (_air_time > LANDED_AIR_TIME) landed.emit();
    }
    _air_time = 0;
  } else {
    _air_time += dt;
    _peak_fall = std::max(_peak_fall, velocity.y);
    if (_air_time > TUMBLE_AIR_TIME && velocity.y > TUMBLE_FALL_SPEED) _tumble = true;
    _coyote = std::max(0.0, _coyote - dt);
  }
  _jump_buffer = std::max(0.0, _jump_buffer - dt);

  double input = reverse_controls ? -axis : axis;
  double accel = std::abs(input) > 0.01 ? DRIVE_ACCEL : STOP_ACCEL;
  double target = input * SPEED * surface_speed + surface_drift;
  // With neutral factors and dt = 1/60, driving changes the speed by 40 px/s per step, so a
  // standing start reaches 320 in eight steps.
  double rate = surface_grip * accel * std::clamp(sensitivity, 0.7, 1.3) * dt;
  velocity.x = engine::move_toward(velocity.x, target, rate);
  if (std::abs(input) > 0.05) _facing = input > 0 ? 1 : -1;

  if (!on_floor) velocity.y = std::min(velocity.y + GRAVITY * gravity_scale * dt, FALL_CAP);

  // Both windows must be open. They are closed together when the jump is taken, so one request
  // cannot jump again in the air.
  if (_jump_buffer > 0 && _coyote > 0) {
    velocity.y = JUMP_SPEED;
    _jump_buffer = 0;
    _coyote = 0;
    _squash = -0.7;
    _launch = LAUNCH_TIME;
    jumped.emit();
  }
  // Runs after the jump, so a buffered jump whose button is already released is shortened from its
  // first step. The braking ends at JUMP_CUT and leaves slower rises alone.
  if (!jump_held && velocity.y < JUMP_CUT)
    velocity.y = engine::move_toward(velocity.y, JUMP_CUT, GRAVITY * JUMP_CUT_FACTOR * dt);

  _was_on_floor = on_floor;
  move_and_slide(dt);
  measure_ground();
  if (global_position().y > DEPTH_LIMIT) die(FALL_REASON);
}

void RuvuPlayer::measure_ground() {
  if (!render_shadow || !_sprite) return;
  if (is_on_floor()) {
    _ground_gap = 0;
  } else if (space()) {
    engine::Vec2 p = global_position();
    // The ray starts at the runner's own feet, so its body is excluded.
    std::array<engine::PhysicsBody2D*, 1> self{this};
    engine::RayHit h =
        space()->intersect_ray(p, p + engine::Vec2(0, SHADOW_REACH), collision_mask, self);
    _ground_gap = h.hit ? h.position.y - p.y : -1;
  } else {
    _ground_gap = -1;
  }
  queue_redraw();
}

void RuvuPlayer::process(double dt) {
  _time += dt;
  _squash = engine::move_toward(_squash, 0.0, SQUASH_RELAX * dt);
  _surprise_time = std::max(0.0, _surprise_time - dt);
  _anger_time = std::max(0.0, _anger_time - dt);
  _launch = std::max(0.0, _launch - dt);
  _recover_time = std::max(0.0, _recover_time - dt);
  _voice_cd = std::max(0.0, _voice_cd - dt);

  if (step_sound && !frozen && is_on_floor() && std::abs(velocity.x) > FOOTSTEP_SPEED) {
    _step_t -= dt;
    if (_step_t <= 0) {
      step_sound();
      _step_t = FOOTSTEP_INTERVAL;
    }
  } else {
    // Any break in running, such as a jump, rearms the short delay, so the next run is heard
    // almost at once.
    _step_t = FIRST_STEP_DELAY;
  }

  if (_dying) {
    _death_time += dt;
    if (_death_time >= DEATH_DELAY && !_death_emitted) {
      // Set before the emit: a listener may call reset_at, which clears the flag, and setting it
      // afterwards would silence the next death.
      _death_emitted = true;
      died.emit(_death_reason);
    }
  }

  if (!_view) return;
  std::string state = pose_state();
  _visual_clock += dt;
  double period = 1.0 / std::max(1, visual_fps);
  // The small tolerance keeps rounding from skipping a frame that arrives just on time. At 30
  // poses per second, two frames of 0.02 s reach 0.04, trigger a pose and carry about 0.0067 s
  // over.
  if (_visual_clock >= period - 0.0001) {
    double squash = _launch > 0 ? LAUNCH_SQUASH : _squash;
    if (_view->cat) _view->cat->pose(_time, state, squash, _facing, _visual_clock);
    _view->request_render();
    _visual_clock = std::fmod(_visual_clock, period);
    if (_fx && _fx->visible()) _fx->animate(_time, state == "run", state == "jump", _facing);
  }
  // The picture reaches zero alpha after 0.5 s, so at DEATH_DELAY it is still at 0.28.
  if (_sprite) _sprite->modulate.a = _dying ? std::max(0.0, 1.0 - 2.0 * _death_time) : 1.0;
}

// The first match wins, so death and the finish hide everything else. In the air, "jump" lasts
// until the fall exceeds 90 px/s; on the floor, recovery shows only below 200 px/s.
std::string RuvuPlayer::pose_state() const {
  bool on_floor = is_on_floor();
  if (_dying) return "death";
  if (_celebrating) return "win";
  if (_surprise_time > 0) return "surprise";
  if (_tumble && !on_floor) return "tumble";
  if (!on_floor && !frozen) return velocity.y > 90 ? "fall" : "jump";
  if (_recover_time > 0 && std::abs(velocity.x) < 200) return "recover";
  if (std::abs(velocity.x) > 20) return "run";
  if (_anger_time > 0) return "angry";
  return "idle";
}

void RuvuPlayer::ready() {
  CharacterBody2D::ready();
  // A repeated ready must not add a second view, sprite and effects node.
  if (_built) return;
  _built = true;
  std::unique_ptr<CatView> view = view_factory ? view_factory() : std::make_unique<CatView>();
  _view = add_child(std::move(view));
  _view->setup(skin_id, outfit, render_size);
  _view->msaa = engine::Msaa::Off;
  _sprite = make_child<engine::Sprite2D>("HeroSprite");
  _sprite->set_texture(_view->texture());
  layout_sprite();
  _sprite->material = _outline_material();
  _fx = make_child<CosmeticFX>();
  _fx->outfit = outfit;
  // The premium skin effect follows every settings change.
  GameplaySkinFX::sync_view(_view, skin_id, true);
  if (tree())
    if (Settings* st = Settings::get(*tree()))
      st->changed.connect(this,
                          [this](std::string) { GameplaySkinFX::sync_view(_view, skin_id, true); });
}

void RuvuPlayer::layout_sprite() {
  if (!_sprite || !_view) return;
  // Cancels the render size: 192 px gives a scale of 0.46 and 384 px gives 0.23, both about 88 px
  // wide on screen.
  double k = SPRITE_SCALE_AT_192 * 192.0 / std::max(1, render_size);
  engine::Vec2 size(_view->width(), _view->height());
  _sprite->scale = engine::Vec2(k, k);
  // A view taller than wide is raised by half its extra height, so 192 × 256 moves up by another
  // 14.72 px.
  _sprite->position = engine::Vec2(0, SPRITE_FEET_OFFSET - (size.y - size.x) / 2 * k);
  _sprite->queue_redraw();
}

void RuvuPlayer::apply_render_profile(int pixels, int cadence, bool outline, bool shadows,
                                      bool effects) {
  visual_fps = cadence;
  if (shadows != render_shadow) {
    render_shadow = shadows;
    queue_redraw();
  }
  // Before ready, only the cadence and the shadow switch take effect.
  if (!_view) return;
  if (pixels != render_size) {
    render_size = pixels;
    _view->set_size(pixels, CatView::height_for(pixels));
    layout_sprite();
  }
  if ((_sprite->material != nullptr) != outline)
    _sprite->material = outline ? _outline_material() : nullptr;
  _fx->set_visible(effects);
}

void RuvuPlayer::draw() {
  if (!render_shadow || _ground_gap < 0) return;
  // The shadow shrinks and fades with height: full at gap 0, half at 180 px, and a quarter from
  // 270 px on.
  double k = std::clamp(1.0 - _ground_gap / SHADOW_REACH, 0.25, 1.0);
  engine::Vec2 c(0, _ground_gap - 1);
  auto ellipse = [&](double rx, double ry, engine::Color col) {
    std::array<engine::Vec2, 20> pts;
    for (int i = 0; i < 20; ++i) {
      double a = i * engine::TAU / 20;
      pts[i] = c + engine::Vec2(std::cos(a) * rx, std::sin(a) * ry);
    }
    draw_colored_polygon(pts, col);
  };
  ellipse(30 * k, 7 * k, engine::Color(0, 0.02, 0.08, 0.3 * k));
  ellipse(20 * k, 4.6 * k, engine::Color(0, 0.02, 0.08, 0.38 * k));
}

}  // namespace tumblo
