/*
 * Shows one hero in a 3D scene and keeps it alive with idle poses, waves, taps, turning and a
 * premium effect. process feeds frame time to step, which saves it up and calls _pose at a limited
 * rate. Outside calls such as cheer, add_yaw and tap mostly set timers and targets that the next
 * pose uses. set_skin swaps the model, while the premium effect hangs on the actor itself and is
 * brought up to date separately.
 */
#include "src/stage/hero_actor.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/scene_tree.hpp"
#include "src/characters/hero_models.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/settings.hpp"
#include "src/stage/hero_scene.hpp"
#include "src/stage/premium_fx.hpp"

namespace tumblo {

namespace {
// Tolerance in seconds that keeps rounding errors from delaying a pose by a whole frame.
constexpr double CADENCE_SLACK = 0.0001;
constexpr double CALM_CLOCK = 0.4;
constexpr double TURN_RATE = 8;
constexpr double WAVE_MIN = 9, WAVE_MAX = 14;
constexpr double VOICE_PITCH_MIN = 1.0, VOICE_PITCH_MAX = 1.2;

int premium_grade(std::string_view preset) {
  for (const auto& [name, grade] : HeroActor::PREMIUM_GRADES)
    if (name == preset) return grade;
  return 0;
}
}  // namespace

HeroActor::HeroActor(engine::Rng* rng) : engine::Node3D("HeroActor"), _rng_in(rng) {}
HeroActor::~HeroActor() = default;

std::unique_ptr<AnimalModel> HeroActor::make_model(int id, engine::Rng* rng) {
  return tumblo::make_model(id, rng);
}

// Just stores the choice; enter_tree builds the model from it if there is none yet.
void HeroActor::preset(int id, const engine::Json& outfit) {
  skin_id = id;
  _outfit = outfit;
}

void HeroActor::set_skin(int id, const engine::Json& outfit) {
  skin_id = id;
  _outfit = outfit;  // a deep copy
  if (cat) {
    // Detached now, destroyed at the next frame step.
    if (std::unique_ptr<engine::Node> old = remove_child(cat)) _retired.push_back(std::move(old));
    cat = nullptr;
  }
  cat = add_child(make_model(id, model_rng));
  cat->build(SeasonalVisuals::base_skin(id), _outfit);
  if (is_seasonal_skin(id)) SeasonalVisuals::attach(cat, id);
  // The reaction player and the state name belong to the skin, so they are replaced together with
  // the model.
  TapRule rule = tap_rule_for(id);
  reactions = std::move(rule.player);
  tap_state = std::string(rule.state);
  // Poses the new model at once, so it is not seen in its unposed shape while step waits for a
  // full interval.
  cat->pose(0.5, "idle", 0, 0, 1.0 / 60);
  refresh_premium();
}

// Seasonal skins are judged by their base skin. A hero for which this is false answers a tap with
// a hop instead.
bool HeroActor::supports_reactions() const {
  if (!cat) return false;
  if (skin_id == RumiModel::RUMI_ID) return true;
  const int b = SeasonalVisuals::base_skin(skin_id);
  return (b >= 24 && b <= 53) || cat->legacy_face != nullptr;
}

bool HeroActor::tap() {
  if (!reactions || !cat) return false;
  bool started = false;
  if (supports_reactions()) {
    // start may refuse, and then the tap has no voice and no vibration and answers false.
    started = reactions->start();
  } else {
    _hop_left = HOP_TIME;
    started = true;
  }
  if (!started) return false;
  const double pitch = rng().randf_range(VOICE_PITCH_MIN, VOICE_PITCH_MAX);
  if (engine::SceneTree* t = tree()) {
    if (AudioHub* audio = AudioHub::get(*t)) audio->voice(cat->species, pitch);
    if (Settings* s = Settings::get(*t)) s->vibrate(TAP_BUZZ_MS);
  }
  return true;
}

// Sets the remaining time and does not add to it, so a shorter cheer can cut a longer one.
void HeroActor::cheer(double seconds) { _wave_left = seconds; }

void HeroActor::add_yaw(double delta_rad) {
  // Moves just the target, within the limit on both sides; _pose turns the model towards it.
  _yaw_target = std::clamp(_yaw_target + delta_rad, -YAW_LIMIT, YAW_LIMIT);
}

double HeroActor::cadence() const {
  double fps = pose_fps;
  if (const engine::SceneTree* t = tree())
    if (const Settings* s = Settings::get(*t)) fps = std::min(fps, double(s->player_render_fps()));
  // The lower of the actor's own rate and the player's setting applies. The floor of 1 keeps the
  // interval in step finite.
  return std::max(1.0, fps);
}

void HeroActor::enter_tree() {
  // Connected once, however often the actor enters the tree. If there are no Settings yet, the
  // next entry tries again.
  if (!_connected && tree()) {
    if (Settings* s = Settings::get(*tree())) {
      s->changed.connect(this, [this](const std::string&) { refresh_premium(); });
      _connected = true;
    }
  }
  // An actor that returns with its model keeps it, but the settings may have changed meanwhile, so
  // the effect is checked.
  if (!cat)
    set_skin(skin_id, _outfit);
  else
    refresh_premium();
}

void HeroActor::process(double dt) {
  _retired.clear();
  step(dt);
}

void HeroActor::step(double dt) {
  // Time spent hidden is not saved up, so the hero does not jump ahead when shown again.
  if (!cat || !is_visible_in_tree()) return;
  _acc += dt;
  const double interval = 1.0 / cadence();
  if (_acc < interval - CADENCE_SLACK) return;
  // Whole intervals are posed; the remainder waits (a hair short of an interval counts whole).
  double rest = std::fmod(_acc, interval);
  // At 30 poses a second, three frames of 0.016 s give 0.048: 0.0333 is posed and 0.0147 waits. A
  // sum just short of the interval passes the test above, but fmod returns nearly all of it;
  // without this line the step would be about zero.
  if (rest >= interval - CADENCE_SLACK) rest = 0;
  const double step = _acc - rest;
  _acc = rest;
  bool calm = false;
  if (const engine::SceneTree* t = tree())
    if (const Settings* s = Settings::get(*t)) calm = s->reduced_motion();
  _pose(step, calm);
}

void HeroActor::_pose(double step, bool calm) {
  // Reduced motion slows the pose clock to 0.4 of real time; the timers below still run at full
  // speed.
  _clock += calm ? CALM_CLOCK * step : step;
  // Closes a share of the gap to the target, about 13 percent for a step of 1/60 s. The cap at 1
  // prevents overshoot on steps longer than 1/8 s.
  _yaw += (_yaw_target - _yaw) * std::min(1.0, step * TURN_RATE);
  // The countdown stands still under reduced motion, but a wave asked for through cheer still
  // plays.
  if (auto_wave && !calm) {
    _wave_countdown -= step;
    if (_wave_countdown <= 0) {
      _wave_countdown = rng().randf_range(WAVE_MIN, WAVE_MAX);
      _wave_left = WAVE_TIME;
    }
  }
  _wave_left = std::max(0.0, _wave_left - step);
  // Read once, so that the face preparation, the pose and the final apply agree within this step.
  const bool reacting = reactions && reactions->active;
  if (reacting) reactions->prepare_face(*cat, step);
  // A tap reaction comes before a wave, and a wave before idling.
  _last_state = reacting ? tap_state : _wave_left > 0 ? "win" : "idle";
  const std::string mood = cat->mood;
  // The happy mood is lent for this one pose and then given back, so the model's own mood survives
  // the reaction.
  if (reacting) cat->mood = "happy";
  cat->pose(_clock, _last_state, 0, 0, step);
  if (reacting) cat->mood = mood;
  ++_poses;
  cat->rotation.y = _yaw;
  if (_hop_left > 0) {
    _hop_left = std::max(0.0, _hop_left - step);
    // The time left runs from HOP_TIME to 0, so the angle goes from pi to 0 and the height rises
    // from the ground to HOP_HEIGHT at half time and back.
    cat->position.y = HOP_HEIGHT * std::sin(_hop_left / HOP_TIME * std::numbers::pi);
  } else {
    cat->position.y = 0;
  }
  // Comes after the pose and the position, so that neither overwrites what the reaction sets.
  if (reacting) reactions->apply(*cat, calm);
}

void HeroActor::refresh_premium() {
  const engine::SceneTree* t = tree();
  if (!t) return;
  std::string preset;
  bool motion = true;
  if (const Settings* s = Settings::get(*t)) {
    preset = std::string(s->effective_preset());
    motion = !s->reduced_motion();
  }
  refresh_premium(preset, motion);
}

void HeroActor::refresh_premium(std::string_view preset, bool motion) {
  // A skin without a theme drops the effect and its signature, so a later themed skin starts
  // afresh.
  if (!PremiumFX::theme_for(skin_id)) {
    if (_premium) _premium->free_now();
    _premium = nullptr;
    _signature.clear();
    return;
  }
  const int grade = premium_grade(preset);
  const std::string sig =
      std::to_string(skin_id) + ":" + std::to_string(grade) + ":" + (motion ? "true" : "false");
  // Settings report every change here, whatever it concerns; an equal signature means nothing
  // relevant to the effect has changed.
  if (_premium && sig == _signature) return;
  if (!_premium) _premium = make_child<PremiumFX>(std::string(PREMIUM_NAME));
  _premium->configure(skin_id, grade, motion);
  _signature = sig;
}

}  // namespace tumblo
