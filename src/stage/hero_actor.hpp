#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/rng.hpp"
#include "engine/scene3d/node_3d.hpp"
#include "src/characters/animal_model.hpp"
#include "src/stage/tap_reactions.hpp"

namespace tumblo {

class PremiumFX;

/// The hero of a stage: builds the model of a skin, poses it at a capped cadence (idle, waves,
/// tap reactions, hops), eases its turn toward the drag target and carries the premium effect.
class HeroActor : public engine::Node3D {
 public:
  /// Premium effect grade of each graphics preset (an unlisted preset counts 0).
  static constexpr std::array<std::pair<std::string_view, int>, 7> PREMIUM_GRADES = {
      {{"low", 0},
       {"medium", 1},
       {"high", 2},
       {"ultra", 3},
       {"ultra_plus", 4},
       {"extreme", 5},
       {"extreme_plus", 6}}};
  /// Name of the premium effect node under the actor.
  static constexpr std::string_view PREMIUM_NAME = "PremiumSkinFX";
  /// Limit of the turn either way (rad).
  static constexpr double YAW_LIMIT = 2.6;
  /// Length of the plain hop (s).
  static constexpr double HOP_TIME = 0.5;
  /// Height of the plain hop (m).
  static constexpr double HOP_HEIGHT = 0.35;
  /// Length of an automatic wave (s).
  static constexpr double WAVE_TIME = 1.4;
  /// Time before the first automatic wave (s).
  static constexpr double FIRST_WAVE = 7.0;
  /// Vibration of a tap (ms).
  static constexpr int TAP_BUZZ_MS = 25;

  /// An actor named "HeroActor"; waves and voice pitches draw on `rng` (its own when null).
  explicit HeroActor(engine::Rng* rng = nullptr);
  ~HeroActor() override;

  /// A new, unbuilt model of the class for skin `id` (the class rule of the hero models).
  static std::unique_ptr<AnimalModel> make_model(int id, engine::Rng* rng = nullptr);

  int skin_id = 24;       ///< Skin shown.
  bool auto_wave = true;  ///< Waves on its own now and then.
  double pose_fps = 60;   ///< Own cap on poses per second.
  /// Blink and glance source of the models (their own when null).
  engine::Rng* model_rng = nullptr;

  AnimalModel* cat = nullptr;                ///< The model (null before the first build).
  std::unique_ptr<DizoReactions> reactions;  ///< Tap-reaction player of the skin.
  std::string tap_state = "dizo_tap";        ///< Pose state of the skin's tap reactions.

  /// Stores the skin and a copy of the outfit without building (before entering the tree).
  void preset(int id, const engine::Json& outfit);
  /// Replaces the model by one of skin `id` wearing `outfit`.
  void set_skin(int id, const engine::Json& outfit = engine::Json::object());
  /// Starts a tap reaction (or a hop); true when something started, which also plays the
  /// species' voice and a short buzz.
  bool tap();
  /// Waves for `seconds` (the time left is set, not added).
  void cheer(double seconds = 1.6);
  /// Adds to the turn target, clamped to ±YAW_LIMIT.
  void add_yaw(double delta_rad);
  /// True when the model plays tap reactions (heroes, Rumi, sculpted classic faces).
  bool supports_reactions() const;
  /// Refreshes the premium effect from Settings (rebuilt only when its signature changed).
  void refresh_premium();
  /// Premium refresh with everything given.
  void refresh_premium(std::string_view preset, bool motion);

  /// The outfit shown (a copy).
  const engine::Json& outfit() const { return _outfit; }
  /// Current turn (rad).
  double yaw() const { return _yaw; }
  /// Turn target (rad).
  double yaw_target() const { return _yaw_target; }
  /// Animation clock handed to the pose (s).
  double clock() const { return _clock; }
  /// Time not yet posed (s).
  double accumulator() const { return _acc; }
  /// Time until the next automatic wave (s).
  double wave_countdown() const { return _wave_countdown; }
  /// Wave time left (s).
  double wave_left() const { return _wave_left; }
  /// Hop time left (s).
  double hop_left() const { return _hop_left; }
  /// Poses made so far.
  int pose_count() const { return _poses; }
  /// State of the last pose.
  const std::string& last_state() const { return _last_state; }
  /// The premium effect node, or null.
  PremiumFX* premium() const { return _premium; }
  /// Signature of the premium effect ("" without one).
  const std::string& premium_signature() const { return _signature; }

  /// Poses per second in force (pose_fps, capped by the local runner's render rate).
  double cadence() const;
  /// Advances the actor by `dt` seconds of frame time (the per-frame step).
  void step(double dt);

  void enter_tree() override;
  void process(double dt) override;

 private:
  engine::Rng& rng() { return _rng_in ? *_rng_in : _rng_own; }
  void _pose(double step, bool calm);

  engine::Rng* _rng_in = nullptr;
  engine::Rng _rng_own{0x5eed};
  engine::Json _outfit = engine::Json::object();
  double _yaw = 0, _yaw_target = 0;
  double _clock = 0, _acc = 0;
  double _wave_countdown = FIRST_WAVE, _wave_left = 0, _hop_left = 0;
  int _poses = 0;
  std::string _last_state;
  PremiumFX* _premium = nullptr;
  std::string _signature;
  bool _connected = false;
  std::vector<std::unique_ptr<engine::Node>> _retired;  // old models awaiting the next frame
};

}  // namespace tumblo
