#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "src/characters/animal_model.hpp"

namespace tumblo {

/// Dizo's tap reactions and the shared player: three reactions played in turn, one per tap. Each
/// rendered frame of a reaction calls `prepare_face` before the model's pose and `apply` after it.
class DizoReactions {
 public:
  /// Length of reactions 0, 1 and 2 (s).
  static constexpr std::array<double, 3> DURATIONS = {0.64, 0.72, 0.7};
  /// Dizo's reaction names.
  static constexpr std::array<std::string_view, 3> NAMES = {"happy_blink", "playful_bounce",
                                                            "shy_cute"};
  virtual ~DizoReactions() = default;

  bool active = false;  ///< A reaction is playing.
  int index = -1;       ///< Reaction playing (0-2), -1 before the first.
  double elapsed = 0;   ///< Seconds since the reaction started (at most its duration).
  int next_index = 0;   ///< Reaction the next start plays.

  /// Starts the next reaction; false (nothing changed) while one is playing.
  virtual bool start();
  /// Advances the clock by `dt` (capped at the duration) and sets the face timers.
  virtual void prepare_face(AnimalModel& model, double dt);
  /// Adds the reaction's offsets on top of the pose and the expression finish; ends the reaction
  /// once its duration is reached. `calm` scales the body offsets to 0.22.
  void apply(AnimalModel& model, bool calm = false);
  /// Name of reaction `i` of this player.
  virtual std::string_view name(int i) const { return NAMES[size_t(i)]; }

  /// sin²(π (u − 0.2) / 0.55) on 0.2 ≤ u < 0.75, else 0.
  static double hop(double u);
  /// The dip at the start: sin(π min(1, u / 0.26)).
  static double crouch(double u);
  /// The dip at the end: sin(π clamp((u − 0.68) / 0.32, 0, 1)).
  static double landing(double u);
  /// Hermite step from a to b.
  static double smoothstep(double a, double b, double x);

 protected:
  /// The player's offsets for reaction `index` at progress `u`, envelope `e` and strength `k`.
  virtual void offsets(AnimalModel& m, double u, double e, double k);
  /// Smile, brows, eye squash and mouth; clears `active` at the end.
  void _finish_expression(AnimalModel& m, double u, double k);
};

/// Momo's reactions.
class MomoReactions : public DizoReactions {
 public:
  /// Momo's reaction names.
  static constexpr std::array<std::string_view, 3> MOMO_NAMES = {"sweet_blink", "bunny_hop",
                                                                 "shy_bunny"};
  std::string_view name(int i) const override { return MOMO_NAMES[size_t(i)]; }

 protected:
  void offsets(AnimalModel& m, double u, double e, double k) override;
};

/// Pao's reactions.
class PaoReactions : public DizoReactions {
 public:
  /// Pao's reaction names.
  static constexpr std::array<std::string_view, 3> PAO_NAMES = {"cozy_blink", "happy_wobble",
                                                                "bashful_panda"};
  std::string_view name(int i) const override { return PAO_NAMES[size_t(i)]; }

 protected:
  void offsets(AnimalModel& m, double u, double e, double k) override;
};

/// Kiko's reactions: a wink instead of the blink.
class KikoReactions : public DizoReactions {
 public:
  /// Kiko's reaction names.
  static constexpr std::array<std::string_view, 3> KIKO_NAMES = {"playful_wink", "fox_tail_sway",
                                                                 "happy_little_hop"};
  std::string_view name(int i) const override { return KIKO_NAMES[size_t(i)]; }
  /// Sets the model's tap wink (reaction 0) and holds its blinks.
  void prepare_face(AnimalModel& model, double dt) override;

 protected:
  void offsets(AnimalModel& m, double u, double e, double k) override;
};

/// Boba's reactions.
class BobaReactions : public DizoReactions {
 public:
  /// Boba's reaction names.
  static constexpr std::array<std::string_view, 3> BOBA_NAMES = {"teddy_blink", "cuddly_wobble",
                                                                 "happy_bear_hug"};
  std::string_view name(int i) const override { return BOBA_NAMES[size_t(i)]; }

 protected:
  void offsets(AnimalModel& m, double u, double e, double k) override;
};

/// The reaction player and tap pose state of a skin.
struct TapRule {
  std::unique_ptr<DizoReactions> player;  ///< A new player for the skin.
  std::string_view state;                 ///< Its tap pose state.
};
/// The player and tap state of skin `id` (Rumi by its raw id, the rest by base skin).
TapRule tap_rule_for(int id);

}  // namespace tumblo
