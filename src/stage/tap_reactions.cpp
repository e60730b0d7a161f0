/*
 * Plays short tap reactions by adding offsets to an animal model that has already been posed. A
 * tap calls start, which picks the next of three reactions; then each frame prepare_face advances
 * the clock before the pose, and apply turns elapsed time into progress, envelope and strength for
 * the character's offsets and the shared smile. Offsets add to or multiply what the pose left
 * behind, so they would pile up if the pose didn't write those members afresh each frame.
 * tap_rule_for chooses the character's player from the skin id.
 */
#include "src/stage/tap_reactions.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "src/characters/hero_models.hpp"
#include "src/core/seasonal_visuals.hpp"

namespace tumblo {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double CALM_STRENGTH = 0.22;

double sq(double x) { return x * x; }

// Offset helpers: every one skips a member the model lacks.
void roll(engine::Node3D* n, double v) {
  if (n) n->rotation.z += v;
}
void pitch(engine::Node3D* n, double v) {
  if (n) n->rotation.x += v;
}
void yaw(engine::Node3D* n, double v) {
  if (n) n->rotation.y += v;
}
void lift(engine::Node3D* n, double v) {
  if (n) n->position.y += v;
}
void stretch(engine::Node3D* n, engine::Vec3 f) {
  if (n) n->scale = engine::Vec3(n->scale.x * f.x, n->scale.y * f.y, n->scale.z * f.z);
}
void ears_pitch(AnimalModel& m, double v) {
  for (auto* e : m.ears) pitch(e, v);
}
void tips_pitch(AnimalModel& m, double v) {
  // The tip of each ear's index; ears without a tip are skipped.
  for (size_t i = 0; i < m.ears.size() && i < m.ear_tips.size(); ++i) pitch(m.ear_tips[i], v);
}
void arms_pitch(AnimalModel& m, double v) {
  for (auto* a : m.arms) pitch(a, v);
}
// Arm roll written ±: + on arm 0, − on arm 1.
void arms_roll_pm(AnimalModel& m, double v) {
  roll(m.arms[0], v);
  roll(m.arms[1], -v);
}
// The squash-and-stretch hop of the bouncing reactions.
void bounce(AnimalModel& m, double q, double up, double sx, double sy_hop) {
  lift(m.rig, up);
  stretch(m.rig, {1 + sx * q, 1 - q + sy_hop, 1 + 0.25 * q});
}
// The hop of reaction progress `u`: crouch and landing weights, hop height, sideways squash and
// the stretch at the top. Answers the hop curve for the reaction's other offsets.
double hop_bounce(AnimalModel& m, double u, double k, double crouch_w, double landing_w,
                  double height, double sx, double top_stretch) {
  const double h = DizoReactions::hop(u);
  const double q =
      (crouch_w * DizoReactions::crouch(u) + landing_w * DizoReactions::landing(u)) * k;
  // With Dizo's values at full strength, u = 0.13 is the deepest crouch: q = 0.055, so height
  // scales to 0.945 and width to about 1.036. At u = 0.475 the hop peaks: q = 0, the rig is 0.14
  // up and height scales to 1.025.
  bounce(m, q, height * h * k, sx, top_stretch * h * k);
  return h;
}
// The side-to-side wobble with a breathing squash of the round heroes.
void wobble(AnimalModel& m, double u, double e, double k, double rig_roll, double head_roll,
            double squash) {
  // Three half waves lean the body to one side, the other and back, while the envelope e brings
  // the lean to zero at both ends.
  const double w = std::sin(3 * PI * u) * e * k;
  roll(m.rig, rig_roll * w);
  roll(m.head, head_roll * w);
  const double q = squash * std::sin(2 * PI * u) * e * k;
  stretch(m.rig, {1 + 0.6 * q, 1 - q, 1 + 0.25 * q});
}

}  // namespace

double DizoReactions::hop(double u) {
  // Peaks at u = 0.475 and reaches zero at both limits, so the rig leaves and meets the ground
  // without a jump.
  return u >= 0.2 && u < 0.75 ? sq(std::sin(PI * (u - 0.2) / 0.55)) : 0.0;
}
// The dip ends at u = 0.26, shortly after the hop begins at 0.2, so the crouch blends into the
// take-off.
double DizoReactions::crouch(double u) { return std::sin(PI * std::min(1.0, u / 0.26)); }
double DizoReactions::landing(double u) {
  return std::sin(PI * std::clamp((u - 0.68) / 0.32, 0.0, 1.0));
}
double DizoReactions::smoothstep(double a, double b, double x) {
  // a and b must differ, as their distance is the divisor. For example, 0.19 between 0.08 and 0.3
  // gives 0.5.
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

bool DizoReactions::start() {
  // A tap during a reaction is refused and doesn't use up a turn; the order stays 0, 1, 2, 0.
  if (active) return false;
  index = next_index;
  next_index = (index + 1) % 3;
  elapsed = 0;
  active = true;
  return true;
}

void DizoReactions::prepare_face(AnimalModel& model, double dt) {
  if (!active) return;
  // The clock stops at the duration but active stays set, because apply still has to play the
  // final frame and end the reaction there.
  elapsed = std::min(elapsed + dt, DURATIONS[size_t(index)]);
  if (index == 0 && elapsed >= 0.13 && elapsed <= 0.25) {
    // The max only raises the timers, so a longer value already set by the model is kept.
    model._blink_t = std::max(model._blink_t, 0.055);
    model._next_blink = std::max(model._next_blink, 1.2);
  }
}

void KikoReactions::prepare_face(AnimalModel& model, double dt) {
  if (!active) return;
  // This override replaces the shared version completely, so it has to advance the clock itself.
  elapsed = std::min(elapsed + dt, DURATIONS[size_t(index)]);
  auto* kiko = dynamic_cast<KikoModel*>(&model);
  // The wink rises from 0.08 to 0.18 s, holds until 0.27 s and is gone by 0.43 s, well before the
  // reaction ends at 0.64 s. A model of another type still plays the reaction, just without the
  // wink.
  if (kiko)
    kiko->tap_wink = index == 0 ? smoothstep(0.08, 0.18, elapsed) *
                                      (1 - smoothstep(0.27, 0.43, elapsed))
                                : 0.0;
  if (index == 0) {
    // Holding the blink at zero keeps an ordinary blink from covering the wink.
    model._blink_t = 0;
    model._next_blink = std::max(model._next_blink, 1.0);
  }
}

void DizoReactions::apply(AnimalModel& model, bool calm) {
  if (!active) return;
  const double u = std::clamp(elapsed / DURATIONS[size_t(index)], 0.0, 1.0);
  // The envelope is 0 at both ends and 1 halfway, so offsets scaled by it enter and leave
  // smoothly: 0.36 s into the 0.72 s reaction gives u = 0.5 and e = 1.
  const double e = sq(std::sin(PI * u));
  const double k = calm ? CALM_STRENGTH : 1.0;
  offsets(model, u, e, k);
  _finish_expression(model, u, k);
}

void DizoReactions::offsets(AnimalModel& m, double u, double e, double k) {
  switch (index) {
    case 0:
      roll(m.head, -0.13 * e * k);
      ears_pitch(m, 0.13 * std::sin(2.5 * PI * u) * e * k);
      break;
    case 1: {
      const double h = hop_bounce(m, u, k, 0.055, 0.045, 0.14, 0.65, 0.025);
      // Subtracting 0.15 from u makes the tail trail behind the body. The sine isn't zero at u =
      // 0, but e is, so nothing jumps.
      roll(m.tail, 0.18 * std::sin(2 * PI * (u - 0.15)) * e * k);
      pitch(m.head, -0.04 * h * k);
      break;
    }
    default:
      roll(m.head, 0.14 * e * k);
      pitch(m.head, 0.045 * e * k);
      roll(m.arms[0], -0.25 * e * k);
      pitch(m.arms[0], -0.16 * e * k);
      roll(m.tail, 0.16 * std::sin(2 * PI * u) * e * k);
      pitch(m.tail, -0.08 * e * k);
      break;
  }
}

void MomoReactions::offsets(AnimalModel& m, double u, double e, double k) {
  switch (index) {
    case 0:
      roll(m.head, -0.085 * e * k);
      ears_pitch(m, 0.13 * e * k);
      tips_pitch(m, 0.15 * std::sin(2 * PI * u - 0.4) * e * k);
      break;
    case 1: {
      const double h = hop_bounce(m, u, k, 0.05, 0.04, 0.16, 0.55, 0.018);
      pitch(m.head, -0.035 * h * k);
      ears_pitch(m, 0.17 * std::sin(2 * PI * (u - 0.18)) * e * k);
      tips_pitch(m, 0.22 * std::sin(2 * PI * (u - 0.28)) * e * k);
      break;
    }
    default:
      roll(m.head, 0.12 * e * k);
      pitch(m.head, 0.035 * e * k);
      // Only ear 0 and its tip bend, which makes the pose lopsided; models without ears or tips
      // skip it.
      if (!m.ears.empty()) pitch(m.ears[0], 0.24 * e * k);
      if (!m.ears.empty() && !m.ear_tips.empty()) pitch(m.ear_tips[0], 0.22 * e * k);
      arms_pitch(m, -1.05 * e * k);
      arms_roll_pm(m, 0.48 * e * k);
      break;
  }
}

void PaoReactions::offsets(AnimalModel& m, double u, double e, double k) {
  switch (index) {
    case 0:
      roll(m.head, -0.065 * e * k);
      pitch(m.head, 0.025 * e * k);
      ears_pitch(m, 0.04 * std::sin(2 * PI * (u - 0.1)) * e * k);
      break;
    case 1:
      // The head rolls against the body at half the amount, which softens its lean.
      wobble(m, u, e, k, 0.09, -0.045, 0.035);
      roll(m.arms[0], -0.12 * e * k);
      roll(m.arms[1], 0.12 * e * k);
      break;
    default:
      roll(m.head, 0.1 * e * k);
      pitch(m.head, 0.04 * e * k);
      arms_pitch(m, -2.05 * e * k);
      arms_roll_pm(m, 0.1 * e * k);
      break;
  }
}

void KikoReactions::offsets(AnimalModel& m, double u, double e, double k) {
  switch (index) {
    case 0:
      roll(m.head, -0.085 * e * k);
      yaw(m.head, 0.035 * e * k);
      break;
    case 1:
      // The extra sine narrows the turn around the middle of the reaction, while the shifted tail
      // and ear waves follow at their own delays.
      yaw(m.rig, 0.14 * std::sin(PI * u) * e * k);
      roll(m.tail, 0.32 * std::sin(2 * PI * (u - 0.16)) * e * k);
      pitch(m.tail, -0.08 * std::sin(2 * PI * (u - 0.2)) * e * k);
      ears_pitch(m, 0.075 * std::sin(2 * PI * (u - 0.1)) * e * k);
      break;
    default: {
      hop_bounce(m, u, k, 0.045, 0.04, 0.13, 0.6, 0.018);
      roll(m.tail, 0.16 * std::sin(2 * PI * (u - 0.15)) * e * k);
      ears_pitch(m, 0.08 * std::sin(2 * PI * (u - 0.18)) * e * k);
      break;
    }
  }
}

void BobaReactions::offsets(AnimalModel& m, double u, double e, double k) {
  switch (index) {
    case 0:
      roll(m.head, -0.065 * e * k);
      pitch(m.head, 0.02 * e * k);
      ears_pitch(m, 0.065 * std::sin(2 * PI * (u - 0.1)) * e * k);
      break;
    case 1:
      wobble(m, u, e, k, 0.075, -0.035, 0.032);
      break;
    default: {
      // The hug uses its own curve instead of e so that the arms can hold: they close by u = 0.42,
      // stay until 0.7 and open by 1. At u = 0.5 and full strength, they are pitched by -1.55 rad
      // and the rig is raised by 0.065.
      const double hug = smoothstep(0.12, 0.42, u) * (1 - smoothstep(0.7, 1, u));
      const double b = sq(std::sin(PI * std::clamp((u - 0.15) / 0.7, 0.0, 1.0)));
      const double a = 0.025 * std::sin(PI * std::min(1.0, u / 0.28)) * k;
      lift(m.rig, 0.065 * b * k);
      stretch(m.rig, {1 + 0.5 * a, 1 - a, 1 + 0.2 * a});
      pitch(m.head, -0.025 * b * k);
      arms_pitch(m, -1.55 * hug * k);
      arms_roll_pm(m, 0.36 * hug * k);
      break;
    }
  }
}

void DizoReactions::_finish_expression(AnimalModel& m, double u, double k) {
  const double smile = smoothstep(0.08, 0.3, u) * (1 - smoothstep(0.66, 0.92, u));
  pitch(m.head, -0.031 * smile * k);
  // Brows, eyes and mouth ignore k, so a calm reaction keeps its full expression while the head
  // and body move less.
  for (size_t i = 0; i < m.brow_pivots.size() && i < 2; ++i)
    lift(m.brow_pivots[i], (i == 0 ? 0.016 : 0.01) * smile);
  if (m.atlas_eye_materials.empty()) {
    for (size_t i = 0; i < m.eyes.size(); ++i) {
      // Only an eye that is open and not showing its happy arc is squashed, by at most 5.5
      // percent.
      const bool open = i < m.eyeballs.size() && m.eyeballs[i] && m.eyeballs[i]->visible;
      const bool arc = i < m.happy_arcs.size() && m.happy_arcs[i] && m.happy_arcs[i]->visible;
      if (open && !arc && m.eyes[i]) m.eyes[i]->scale.y *= 1 - 0.055 * smile;
    }
  }
  // The smile opens through "grin" to "wide" and closes the same way. At u = 1 it is 0, so the
  // last frame asks for the base mouth again.
  const std::string want = smile > 0.72 ? "wide" : smile > 0.23 ? "grin" : m.base_mouth;
  // Nodes are switched only when the mouth changes, and a model that lacks the wanted mouth keeps
  // its current one.
  if (want != m._mouth_now && m.mouth(want)) {
    for (auto& [key, node] : m.mouths)
      if (node) node->visible = key == want;
    m._mouth_now = want;
  }
  // Ends the reaction last, after the final frame has been applied with the envelope and smile
  // back at zero.
  if (elapsed >= DURATIONS[size_t(index)]) active = false;
}

TapRule tap_rule_for(int id) {
  // Tested before the base skin lookup, so the ranges below can't decide this id. For the others,
  // base 44 gets Kiko's player, while base 24, like any base outside 30 to 53, falls through to
  // Dizo's.
  if (id == RumiModel::RUMI_ID) return {std::make_unique<KikoReactions>(), "kiko_tap"};
  const int b = SeasonalVisuals::base_skin(id);
  if (b >= 48 && b <= 53) return {std::make_unique<BobaReactions>(), "boba_tap"};
  if (b >= 42 && b <= 47) return {std::make_unique<KikoReactions>(), "kiko_tap"};
  if (b >= 36 && b <= 41) return {std::make_unique<PaoReactions>(), "pao_tap"};
  if (b >= 30 && b <= 35) return {std::make_unique<MomoReactions>(), "momo_tap"};
  return {std::make_unique<DizoReactions>(), "dizo_tap"};
}

}  // namespace tumblo
