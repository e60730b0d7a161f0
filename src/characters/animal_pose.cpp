// pose: the state table, the motion hooks and the springs that drive the node tree.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "src/characters/animal_model.hpp"

namespace tumblo {

namespace {

constexpr double PI = std::numbers::pi;
// Longest time a spring may advance in one integration step, in seconds. It sits just above 1/60,
// so an ordinary 60 Hz frame needs one step, while the longest dt that pose passes, 0.05, is split
// into three.
constexpr double SUBSTEP = 0.0167;

// The two early returns keep the result in 0 to 1 and also keep the division away from a zero
// width: with a equal to b, x meets one of them first.
double smoothstep(double a, double b, double x) {
  if (x <= a) return 0;
  if (x >= b) return 1;
  const double u = (x - a) / (b - a);
  return u * u * (3 - 2 * u);
}
double lerp(double a, double b, double w) {
  return a + (b - a) * w;
}
// std::fmod keeps the sign of x, so a negative remainder is lifted by m to land in [0, m). For
// example, −1 with m = 6 gives 5.
double fmod_pos(double x, double m) {
  const double r = std::fmod(x, m);
  return r < 0 ? r + m : r;
}
// Into [−π, π).
double wrap_pi(double a) {
  // The shift by π before the remainder and back after it centres the range on zero. 3π/2 becomes
  // 5π/2, then π/2, then −π/2; exactly π comes out as −π.
  return fmod_pos(a + PI, 2 * PI) - PI;
}

// Keys into _springs, indexed by limb with the −x limb first. Ready-made strings spare _sp's
// string parameter a temporary on each call. Two joints given the same key would share one spring
// and disturb each other.
const std::array<std::string, 2> ARM_X = {"a0x", "a1x"}, ARM_Z = {"a0z", "a1z"},
                                 FOOT_X = {"f0x", "f1x"}, FOOT_Y = {"f0y", "f1y"},
                                 FOOT_Z = {"f0z", "f1z"};

// Channel names of ears and tips, made once per index.
const std::string& indexed(std::vector<std::string>& names, const char* prefix, size_t k) {
  while (names.size() <= k) names.push_back(prefix + std::to_string(names.size()));
  // The reference holds only until the same vector grows again, so use it at once. Each vector
  // must be used with a single prefix, since names already stored are not rebuilt.
  return names[k];
}

}  // namespace

// Damped spring integrated in equal substeps. The velocity is updated first and the new velocity
// then moves the value, which stays steadier with stiff springs than using the old velocity. Call
// it once per channel and frame, because each call advances the channel by dt.
double AnimalModel::_sp(const std::string& channel, double target, double dt, double k, double d) {
  // A new channel starts on its target at rest, so the first pose appears in place instead of
  // swinging in from zero. For an existing channel try_emplace changes nothing.
  auto [it, fresh] = _springs.try_emplace(channel, Spring{target, 0});
  Spring& s = it->second;
  const int n = std::max(1, static_cast<int>(std::ceil(dt / SUBSTEP)));
  const double h = dt / n;
  for (int i = 0; i < n; ++i) {
    s.velocity += ((target - s.value) * k - s.velocity * d) * h;
    s.value += s.velocity * h;
  }
  return s.value;
}

// The map has no fixed iteration order, so the sort is what makes two listings comparable.
std::vector<std::pair<std::string, double>> AnimalModel::spring_values() const {
  std::vector<std::pair<std::string, double>> out;
  out.reserve(_springs.size());
  for (const auto& [name, s] : _springs) out.emplace_back(name, s.value);
  std::sort(out.begin(), out.end());
  return out;
}

// A lookup only: it never creates a channel, so a later first _sp call still starts on its own
// target.
double AnimalModel::_spv(const std::string& channel) const {
  auto it = _springs.find(channel);
  return it == _springs.end() ? 0.0 : it->second.velocity;
}

double AnimalModel::_spin(double s, double dt) {
  static const std::string CHANNEL = "spin";
  // Beyond half a turn the target is taken over directly, wrapped, so a steadily growing spin does
  // not trail behind. Storing the wrapped angle also means that when the spin ends, the spring
  // turns back at most half a turn instead of unwinding every turn made. A target of 7 is stored
  // as about 0.72.
  if (std::abs(s) > PI) {
    const double angle = wrap_pi(s);
    auto [it, fresh] = _springs.try_emplace(CHANNEL, Spring{angle, 0});
    // The speed is measured from the last angle so that the spring carries the momentum on when it
    // takes over. Where the wrapped angle jumps from near π to near −π, the difference is almost a
    // full turn: at 60 Hz that reads as hundreds of radians per second, so values above 40 are
    // dropped to 0.
    double v = (angle - it->second.value) / std::max(dt, 0.001);
    if (std::abs(v) > 40) v = 0;
    it->second = Spring{angle, v};
    return angle;
  }
  // Overshoot can carry the value past half a turn. Shifting it by a full turn shows the same yaw,
  // for example 3.3 becomes about −2.98, and keeps the stored angle in range.
  if (auto it = _springs.find(CHANNEL);
      it != _springs.end() && (it->second.value < -PI || it->second.value > PI))
    it->second.value = wrap_pi(it->second.value);
  return _sp(CHANNEL, s, dt, 60, 10);
}

// Base layer of the pose. It writes only the fields a state moves and relies on g arriving with
// its defaults. Limb 0 is on the −x side, so opposite signs in a0z and a1z mirror the arms. The
// later hooks overwrite or scale these values.
void AnimalModel::_pose_state(PoseTargets& g, std::string_view state, double t) const {
  const double p = 15 * t, b = std::sin(2.4 * t);
  if (state == "run") {
    const double sp = std::sin(p), cp = std::cos(p);
    g.y = 0.13 * std::abs(sp);
    g.lean = 0.2;
    g.roll = 0.07 * sp;
    g.sx = 1 + 0.04 * std::abs(cp);
    g.sy = 1 - 0.04 * std::abs(cp);
    g.hz = -0.06 * sp;
    g.hx = 0.05 * std::sin(2 * p) - 0.05;
    // Each arm swings against the foot on its own side. A foot lifts only during its half of the
    // sine, so the two are never raised together, while the body's absolute sine rises twice per
    // cycle, once for each step.
    g.a0x = 0.95 * sp;
    g.a1x = -0.95 * sp;
    g.a0z = -0.18;
    g.a1z = 0.18;
    g.f0x = -0.95 * sp;
    g.f1x = 0.95 * sp;
    g.f0y = 0.14 * std::max(0.0, sp);
    g.f1y = 0.14 * std::max(0.0, -sp);
    g.tz = 0.35 * std::sin(p / 2) + 0.2;
    g.tx = -0.3;
    g.ex = 0.45;
  } else if (state == "jump") {
    g.sx = 0.9;
    g.sy = 1.12;
    g.lean = -0.06;
    g.y = 0.05;
    g.a0z = -1.25;
    g.a1z = 1.25;
    g.a0x = -0.3;
    g.a1x = -0.3;
    g.f0x = -0.55;
    g.f1x = 0.35;
    g.f0y = 0.1;
    g.f1y = 0.04;
    g.hx = -0.12;
    g.tz = -0.4;
    g.ex = 0.55;
  } else if (state == "fall" || state == "surprise") {
    const double w = std::sin(13 * t);
    g.sx = 0.97;
    g.sy = 1.05;
    // Here the wobble has the same sign on both arms, so one opens while the other closes: at w =
    // 1 they stand at −1.40 and 0.70. In "win" the signs are mirrored and both arms open together.
    g.a0z = -1.05 - 0.35 * w;
    g.a1z = 1.05 - 0.35 * w;
    g.a0x = 0.4 * w;
    g.a1x = -0.4 * w;
    g.f0x = 0.6 * w;
    g.f1x = -0.6 * w;
    g.hz = 0.07 * std::sin(9 * t);
    g.hx = 0.1;
    g.tz = 0.4 * std::sin(10 * t);
    g.ex = -0.35;
  } else if (state == "win") {
    g.y = 0.25 * std::abs(std::sin(6 * t));
    g.roll = 0.1 * std::sin(6 * t);
    g.a0z = -1.6 - 0.3 * std::sin(12 * t);
    g.a1z = 1.6 + 0.3 * std::sin(12 * t);
    g.sx = 1 + 0.06 * std::abs(std::cos(6 * t));
    g.sy = 1 - 0.06 * std::abs(std::cos(6 * t));
    g.hz = 0.12 * std::sin(6 * t);
    g.tz = 0.5 * std::sin(12 * t);
    g.ex = -0.2;
  } else if (state == "death") {
    g.roll = 0.25 * std::sin(22 * t);
    g.sx = 1.17;
    g.sy = 0.78;
    g.hz = 0.2 * std::sin(17 * t);
    g.hx = 0.28;
    g.spin = 5 * t;
    g.a0z = -1.1 + 0.4 * std::sin(11 * t);
    g.a1z = 1.1 - 0.4 * std::sin(11 * t);
    g.tz = 0.7 * std::sin(8 * t);
  } else if (state == "tumble") {
    const double w = std::sin(16 * t);
    g.roll = 0.55 * std::sin(7 * t);
    g.lean = -0.2;
    g.sx = 0.95;
    g.sy = 1.06;
    g.a0z = -2.2 - 0.5 * w;
    g.a1z = 2.2 + 0.5 * w;
    g.a0x = 0.6 * w;
    g.a1x = -0.6 * w;
    g.f0x = 0.9 * w;
    g.f1x = -0.9 * w;
    g.hz = 0.15 * std::sin(12 * t);
    g.tz = 0.8 * w;
    g.ex = -0.4;
  } else if (state == "recover") {
    g.sx = 1.1;
    g.sy = 0.9;
    g.hz = 0.22 * std::sin(18 * t);
    g.roll = 0.08 * std::sin(9 * t);
    g.a0z = -0.5;
    g.a1z = 0.5;
    g.ex = -0.3;
    g.tz = 0.4 * std::sin(9 * t);
  } else if (state == "angry") {
    // Clipping the sine at zero gives a stamp: foot 0 lifts for half of each cycle and stays down
    // for the other half, with the squash following the same beat.
    const double m = std::max(0.0, std::sin(14 * t));
    g.hx = 0.16;
    g.lean = 0.1;
    g.sx = 1.04 + 0.03 * m;
    g.sy = 0.96 - 0.03 * m;
    g.roll = 0.03 * std::sin(28 * t);
    g.f0y = 0.12 * m;
    g.f0x = -0.3 * m;
    g.a0z = -0.35;
    g.a1z = 0.35;
    g.a0x = 0.45;
    g.a1x = 0.45;
    g.ex = 0.65;
    g.tz = 0.7 * std::sin(20 * t);
    g.hz = 0.05 * std::sin(14 * t);
  } else {
    // "idle" and every unlisted state name end up here. The hero and species hooks test for "idle"
    // itself, so an unknown name gets this breathing without their gestures.
    g.y = 0.035 * b;
    g.sx = 1 + 0.022 * b;
    g.sy = 1 - 0.022 * b;
    g.roll = 0.045 * std::sin(1.25 * t);
    g.hz = 0.09 * std::sin(1.1 * t) + 0.025 * std::sin(2.9 * t);
    // The slow second sine gates the head turn: below 0.3 the head faces forward, above 0.9 the
    // full swing shows, so the animal looks around only now and then.
    g.hy = 0.25 * std::sin(0.55 * t) * smoothstep(0.3, 0.9, std::abs(std::sin(0.27 * t)));
    g.hx = 0.03 * std::sin(1.6 * t);
    g.a0x = 0.06 * std::sin(2 * t);
    g.a1x = 0.06 * std::sin(2 * t + 1);
    g.a0z = -0.06 - 0.03 * b;
    g.a1z = 0.06 + 0.03 * b;
    g.tz = 0.35 * std::sin(2.3 * t);
    g.tx = 0.15 * std::sin(1.7 * t);
  }
}

void AnimalModel::_hero_motion(PoseTargets& g, std::string_view state, double t) const {
  const std::string h = hero();
  if (h.empty()) return;
  if (state == "idle") {
    // A six-second cycle shifted by the skin id, so that different heroes do not gesture in step.
    // The gesture fades in from 3.8 to 4.1 and out from 5.2 to 5.6. Skin 30 at t = 1 gives 22 mod
    // 6 = 4, hence act of about 0.74.
    const double cyc = fmod_pos(t + 0.7 * skin_id, 6);
    const double act = smoothstep(3.8, 4.1, cyc) * (1 - smoothstep(5.2, 5.6, cyc));
    if (act <= 0) return;
    if (h == "Dizo") {
      // lerp starts from the base pose, so the arm leaves it gradually. Fields assigned as a
      // product with act drop their base value as soon as act is above 0; the springs in pose
      // smooth that small step.
      g.a1z = lerp(g.a1z, 2.5, act);
      g.a1x = 0.3 * std::sin(18 * t) * act;
      g.hz = lerp(g.hz, -0.2, act);
      g.roll -= 0.06 * act;
    } else if (h == "Momo") {
      g.y += 0.26 * std::abs(std::sin(11 * t)) * act;
      g.sy -= 0.08 * std::abs(std::cos(11 * t)) * act;
      g.ex = 0.4 * std::sin(22 * t) * act;
    } else if (h == "Pao") {
      g.sx += (0.08 + 0.05 * std::sin(16 * t)) * act;
      g.sy -= 0.06 * act;
      g.a0x = g.a1x = -1.3 * act;
      g.hx = 0.12 * act;
    } else if (h == "Kiko") {
      g.tz = 0.9 * std::sin(9 * t) * act;
      g.roll = 0.14 * act;
      g.hz = 0.24 * act;
      g.a1z = 0.5 * act;
    } else if (h == "Boba") {
      g.a0z = lerp(g.a0z, -2.7, act);
      g.a1z = lerp(g.a1z, 2.7, act);
      g.sy += 0.08 * act;
      g.sx -= 0.04 * act;
      g.hx = -0.2 * act;
    }
  } else if (state == "win") {
    if (h == "Dizo") {
      g.a1z = 2.7;
      g.a0z = -0.5;
      g.hz = -0.25;
    } else if (h == "Momo") {
      g.spin = 7 * t;
    } else if (h == "Pao") {
      g.a0x = -1.3 + 0.4 * std::sin(20 * t);
      g.a1x = -1.3 - 0.4 * std::sin(20 * t);
      g.a0z = 0.2;
      g.a1z = -0.2;
    } else if (h == "Kiko") {
      g.lean = 0.4 * std::abs(std::sin(3 * t));
      g.a1z = 1.0;
    } else if (h == "Boba") {
      g.a0z = -1.9;
      g.a1z = 1.9;
      g.a0x = -0.6;
      g.a1x = -0.6;
      g.sx += 0.06;
    }
  } else if (state == "run") {
    if (h == "Kiko") g.tz = 0.55 * std::sin(14 * t);
    if (h == "Boba") g.roll *= 1.6;
    if (h == "Momo") g.ex = 0.7;
  }
}

// Runs after _hero_motion and adjusts what is already in g. The "run" changes apply to heroes too,
// the "win" dances only to skins without a hero. On a baked model _v126_motion then rewrites most
// running fields, so of the run changes here only the ear value lasts that far.
void AnimalModel::_species_motion(PoseTargets& g, std::string_view state, double t) const {
  const std::string& sp = species;
  if (state == "run") {
    if (sp == "duck" || sp == "penguin") {
      // Base roll and extra term share the same phase, so the waddle peaks at 2.2 × 0.07 + 0.08 =
      // 0.234 instead of 0.07.
      g.roll = 2.2 * g.roll + 0.08 * std::sin(15 * t);
      g.y *= 0.6;
    } else if (sp == "bunny") {
      g.y *= 1.6;
      g.ex = 0.2 + 0.25 * std::sin(15 * t);
    } else if (sp == "frog") {
      g.y *= 1.5;
      g.sy -= 0.03;
    } else if (sp == "bear" || sp == "panda") {
      g.sx += 0.03;
      g.roll *= 1.4;
    } else if (sp == "fox") {
      g.lean += 0.08;
      g.tz = 0.6 * std::sin(7.5 * t);
    } else if (sp == "koala") {
      g.y *= 0.8;
      g.hz += 0.06 * std::sin(7.5 * t);
    }
    return;
  }
  const bool has_hero = !hero().empty();
  if (state == "win" && !has_hero) {
    if (sp == "bunny") {
      g.y = 0.4 * std::abs(std::sin(9 * t));
      g.ex = 0.5 * std::sin(18 * t);
    } else if (sp == "panda") {
      g.a0x = -1 + 0.4 * std::sin(12 * t);
      g.a1x = -1 - 0.4 * std::sin(12 * t);
      g.a0z = 0.2;
      g.a1z = -0.2;
      g.roll = 0.15 * std::sin(3 * t);
    } else if (sp == "duck" || sp == "penguin") {
      g.a0z = -1.2 - 0.8 * std::abs(std::sin(16 * t));
      g.a1z = 1.2 + 0.8 * std::abs(std::sin(16 * t));
      g.roll = 0.12 * std::sin(8 * t);
    } else if (sp == "frog") {
      g.y = 0.5 * std::abs(std::sin(5 * t));
      g.sx = std::sin(5 * t) < 0.2 ? 1.12 : 0.94;
      // The two scales add up to 2, so widening flattens: 1.12 goes with 0.88, and 0.94 with 1.06.
      g.sy = 2 - g.sx;
    } else if (sp == "koala") {
      g.spin = 0.6 * std::sin(2 * t);
      g.a0z = -2;
      g.a1z = 2;
    } else if (sp == "fox") {
      g.lean = 0.3 * std::abs(std::sin(3 * t));
      g.tz = std::sin(10 * t);
    } else if (sp == "bear") {
      g.a0z = -2.6;
      g.a1z = 2.6;
      g.sy += 0.05;
    } else if (sp == "cat") {
      g.spin = 6 * t;
    }
    return;
  }
  if (state != "idle") return;
  if (has_hero) {
    const double hc = fmod_pos(t + 0.7 * skin_id, 6);
    // Keeps species gestures out of the hero's own. It uses the same six-second cycle as
    // _hero_motion, with margins around its 3.8 to 5.6 window; change both together.
    if (hc > 3.5 && hc < 5.8) return;
  }
  // The factor 0.9 makes this cycle last 7 / 0.9, about 7.8 seconds, with the gesture taking about
  // 2 of them. The length differs from the hero cycle, so the two drift against each other.
  const double cyc = fmod_pos(0.9 * t + 1.3 * skin_id, 7);
  const double act = smoothstep(0.5, 0.8, cyc) * (1 - smoothstep(2.0, 2.3, cyc));
  // Set before the early return, so the lids stay half closed between gestures as well.
  if (sp == "koala") g.sleepy = true;
  if (act <= 0) return;
  if (sp == "cat") {
    g.tz = 0.8 * std::sin(6 * t) * act;
    g.hz += 0.18 * act;
  } else if (sp == "bunny") {
    g.y += 0.18 * std::abs(std::sin(12 * t)) * act;
    g.ex = 0.5 * std::sin(25 * t) * act;
  } else if (sp == "fox") {
    g.tz = std::sin(7 * t) * act;
    g.hx = (0.2 + 0.05 * std::sin(20 * t)) * act;
    g.lean = 0.12 * act;
  } else if (sp == "panda") {
    g.roll = 0.12 * std::sin(3 * t) * act;
    g.a0x = (-0.9 + 0.3 * std::sin(10 * t)) * act;
    g.a1x = (-0.9 - 0.3 * std::sin(10 * t)) * act;
  } else if (sp == "duck") {
    g.roll = 0.16 * std::sin(8 * t) * act;
    g.hx = 0.12 * std::sin(16 * t) * act;
  } else if (sp == "penguin") {
    g.a0z = lerp(g.a0z, -0.9 - 0.5 * std::sin(20 * t), act);
    g.a1z = lerp(g.a1z, 0.9 + 0.5 * std::sin(20 * t), act);
  } else if (sp == "frog") {
    g.sy -= 0.1 * act;
    g.sx += 0.06 * act;
    g.y += 0.22 * std::abs(std::sin(6 * t)) * act;
  } else if (sp == "koala") {
    g.hx = 0.25 * act * (0.5 + 0.5 * std::sin(1.5 * t));
    g.roll = 0.05 * std::sin(1.2 * t) * act;
  } else if (sp == "bear") {
    g.a0z = lerp(g.a0z, -2.6, act);
    g.a1z = lerp(g.a1z, 2.6, act);
    g.sy += 0.06 * act;
    g.hx = -0.15 * act;
  }
}

// Replaces the base values with motion for baked models, which can also slide their feet in depth.
// Fields not assigned here keep what the earlier hooks left, such as the body scale in "jump".
void AnimalModel::_v126_motion(PoseTargets& g, std::string_view state, double t) const {
  const double p = 15 * t, sn = std::sin(p), cs = std::cos(p);
  if (state == "run") {
    // The sixth power narrows the squash to the moment of contact: at half swing it is only 1/64.
    // The body is lowest and flattest where the sine peaks and highest, at 0.12, where it crosses
    // zero.
    const double contact = std::pow(std::abs(sn), 6);
    g.y = 0.12 * (1 - std::abs(sn));
    g.sx = 1 + 0.05 * contact;
    g.sy = 1 - 0.07 * contact;
    g.roll = 0.06 * sn;
    g.lean = 0.22;
    g.hz = -0.5 * g.roll;
    g.hx = -0.04 - 0.05 * (1 - std::abs(sn));
    g.a0x = 0.9 * sn;
    g.a1x = -0.9 * sn;
    g.a0z = -0.22 - 0.12 * std::abs(sn);
    g.a1z = 0.22 + 0.12 * std::abs(sn);
    // Depth follows the sine and height the positive part of its cosine, so a foot is lifted while
    // it travels forward and stays down while it travels back. The pitch switches sign between
    // those two phases.
    g.f0z = 0.11 * sn;
    g.f1z = -0.11 * sn;
    g.f0y = 0.16 * std::max(0.0, cs);
    g.f1y = 0.16 * std::max(0.0, -cs);
    g.f0x = -0.5 * std::max(0.0, cs) + 0.22 * std::max(0.0, -cs);
    g.f1x = -0.5 * std::max(0.0, -cs) + 0.22 * std::max(0.0, cs);
    g.tz = 0.45 * std::sin(p / 2 - 0.6) + 0.15;
  } else if (state == "jump") {
    g.f0y = 0.14;
    g.f1y = 0.05;
    g.f0x = -0.35;
    g.f1x = 0.25;
    g.f0z = 0.06;
    g.f1z = -0.05;
    g.a0x = -0.5;
    g.a1x = -0.5;
  } else if (state == "win" && hero() == "Dizo") {
    const double h = std::abs(std::sin(6 * t));
    g.y = 0.28 * h;
    // At the bottom of the hop sy is 0.96 and sx 1.04; at the top they are 1.05 and 0.95.
    g.sy = 1 + 0.05 * h - 0.04 * (1 - h);
    g.sx = 2 - g.sy;
    g.f0y = g.f1y = 0.08 * h;
    g.a1z = 2.05 + 0.22 * std::sin(12 * t);
    g.a1x = -0.45;
    g.a0z = -0.45;
  }
  // Must stay last: the hero branches scale values set above, for instance Pao's running height of
  // at most 0.12 becomes 0.066.
  _v126_hero_motion(g, state, t);
}

void AnimalModel::_v126_hero_motion(PoseTargets& g, std::string_view state, double t) const {
  const std::string h = hero();
  // Dizo's baked win pose is already done in _v126_motion, so he needs nothing here.
  if (h.empty() || h == "Dizo") return;
  const double p = 15 * t, sn = std::sin(p);
  if (state == "run") {
    if (h == "Momo") {
      // Half the stride frequency, and one value for both feet, turns the run into two-footed
      // hops.
      const double hh = std::abs(std::sin(p / 2));
      g.y = 0.3 * hh;
      g.sy = 1 + 0.06 * hh - 0.08 * (1 - hh);
      g.sx = 2 - g.sy;
      g.f0x = 0.2 - 0.6 * hh;
      g.f1x = g.f0x - 0.1;
      g.f0y = g.f1y = 0.12 * hh;
      g.lean = 0.16;
      g.ex = -0.25;
    } else if (h == "Pao") {
      g.roll = 0.16 * sn;
      g.y *= 0.55;
      g.lean = 0.08;
      g.sx = 1 + 0.07 * std::abs(sn);
      g.sy = 1 - 0.07 * std::abs(sn);
      g.f0x *= 0.55;
      g.f1x *= 0.55;
      g.a0x *= 0.5;
      g.a1x *= 0.5;
      g.a0z = -0.45;
      g.a1z = 0.45;
      g.hz = -0.1 * sn;
    } else if (h == "Kiko") {
      g.lean = 0.34;
      g.y *= 1.1;
      g.tz = 0.25 * std::sin(p / 2) - 0.35;
      g.tx = -0.55;
      g.hx = -0.12;
      g.ex = 0.35;
    } else if (h == "Boba") {
      const double c = std::pow(std::abs(sn), 4);
      g.sx = 1 + 0.09 * c;
      g.sy = 1 - 0.11 * c;
      g.y *= 0.8;
      g.roll = 0.1 * sn + 0.03 * std::sin(2.3 * t);
      g.lean = 0.14;
    }
  } else if (state == "jump") {
    if (h == "Momo") {
      g.f0x = -0.8;
      g.f1x = -0.7;
      g.f0y = 0.1;
      g.f1y = 0.1;
      g.a0z = -1.6;
      g.a1z = 1.6;
      g.ex = -0.5;
    } else if (h == "Pao") {
      g.sx = 1.08;
      g.sy = 0.98;
      g.a0z = -1.0;
      g.a1z = 1.0;
    } else if (h == "Kiko") {
      g.lean = 0.25;
      g.tx = -0.8;
      g.tz = -0.6;
    } else if (h == "Boba") {
      g.a0z = -1.5;
      g.a1z = 1.5;
      g.sy = 1.04;
    }
  } else if (state == "fall" || state == "surprise") {
    if (h == "Pao") g.roll = 0.18 * std::sin(9 * t);
    if (h == "Boba") {
      g.a0z = -2.3;
      g.a1z = 2.3;
    }
  } else if (state == "win") {
    if (h == "Momo") {
      const double n = 0.8 * t, hh = std::abs(std::sin(5 * t));
      g.y = 0.42 * hh;
      g.sy = 1 + 0.08 * hh;
      g.sx = 2 - g.sy;
      // Spins in bursts: one turn per 1.25 seconds, made in the first 55 % of it, then a rest.
      // Adding whole turns keeps the angle continuous across periods. At t = 1.5, n is 1.2 and the
      // angle about 1.3 turns.
      g.spin = (std::floor(n) + smoothstep(0, 0.55, n - std::floor(n))) * 2 * PI;
      g.a0z = -2.3;
      g.a1z = 2.3;
      g.a0x = -0.2;
      g.a1x = -0.2;
      g.ex = 0.4 * std::sin(9 * t);
    } else if (h == "Pao") {
      const double d = std::sin(14 * t);
      g.a0x = -1.15 + 0.35 * d;
      g.a1x = -1.15 - 0.35 * d;
      g.a0z = 0.25;
      g.a1z = -0.25;
      g.sx = 1 + 0.06 * std::abs(d);
      g.sy = 1 - 0.05 * std::abs(d);
      g.roll = 0.14 * std::sin(3 * t);
      g.y = 0.1 * std::abs(std::sin(3 * t));
      g.hx = -0.1;
      g.spin = 0;
    } else if (h == "Kiko") {
      g.lean = -0.12;
      g.roll = 0.12;
      g.hz = 0.22;
      g.y = 0.14 * std::abs(std::sin(4.5 * t));
      g.a1z = 2.2;
      g.a1x = -0.6;
      g.a0z = -0.35;
      g.a0x = 0.35;
      g.tz = 1.1 * std::sin(9 * t);
      g.tx = -0.3;
      g.spin = 0;
    } else if (h == "Boba") {
      const double s = std::sin(5 * t);
      g.roll = 0.2 * s;
      g.y = 0.12 * std::abs(s);
      g.hz = -0.15 * s;
      g.a0z = -2.4 + 0.5 * std::max(0.0, s);
      g.a1z = 2.4 + 0.5 * std::min(0.0, s);
      g.f0y = 0.1 * std::max(0.0, s);
      g.f1y = 0.1 * std::max(0.0, -s);
      g.spin = 0;
    }
  } else if (state == "idle") {
    if (h == "Pao") {
      g.sleepy = true;
      g.hz *= 1.4;
    }
    if (h == "Boba") g.roll *= 1.5;
    if (h == "Momo") g.ex += 0.08 * std::sin(3.1 * t);
  }
}

// Builds the targets in layers, damps them, then feeds the springs that move the nodes. The order
// of hooks matters, since a later one overrides an earlier one. Without a rig, before the build,
// it does nothing.
void AnimalModel::pose(double t, std::string_view state, double squash, double facing,
                       double delta) {
  if (!rig) return;
  // The lower bound keeps time moving when delta is zero; the upper one stops a long stall from
  // throwing the springs far in one frame.
  const double dt = std::clamp(delta, 0.001, 0.05);
  // The exponential makes the smoothing independent of frame rate: two half-length frames cover
  // the same share as one full one. At 60 Hz it closes about 15 % of the gap per frame.
  turn = lerp(turn, facing, 1 - std::exp(-10 * dt));
  PoseTargets g;
  _pose_state(g, state, t);
  _hero_motion(g, state, t);
  _species_motion(g, state, t);
  const bool baked = v126 != nullptr;
  if (baked) _v126_motion(g, state, t);
  // Applied after every hook so that none can bypass it. The scales shrink towards 1 rather than
  // 0: 1.12 becomes 1.036. Arms, feet, ears and lean keep their full motion.
  if (calm) {
    for (double* v : {&g.y, &g.roll, &g.hz, &g.hx, &g.hy, &g.tz, &g.tx, &g.spin}) *v *= 0.3;
    g.sx = lerp(1, g.sx, 0.3);
    g.sy = lerp(1, g.sy, 0.3);
  }

  static const std::string Y = "y", LEAN = "lean", ROLL = "roll", SQ = "sq", SX = "sx", SY = "sy",
                           HZ = "hz", HX = "hx", HY = "hy", TZ = "tz", TX = "tx";
  rig->position.y = _sp(Y, g.y, dt, 260, 20);
  rig->rotation.y = 0.75 * turn - 0.18 + _spin(g.spin, dt);
  rig->rotation.x = _sp(LEAN, g.lean, dt, 170, 15);
  rig->rotation.z = _sp(ROLL, g.roll, dt, 170, 15);
  const double q = _sp(SQ, squash, dt, 520, 34);
  // Squash is added on top of the sprung scales: q = 0.5 widens x by 0.1, lowers y by 0.11 and
  // sets depth to 1.05.
  rig->scale = {_sp(SX, g.sx, dt, 300, 12) + 0.2 * q, _sp(SY, g.sy, dt, 300, 12) - 0.22 * q,
                1 + 0.1 * q};
  if (head) {
    head->rotation.z = _sp(HZ, g.hz, dt, 120, 11);
    head->rotation.x = _sp(HX, g.hx, dt, 120, 11);
    head->rotation.y = _sp(HY, g.hy, dt, 60, 9);
  }
  // Read after the head and height springs have stepped, so ears and tail react to this frame's
  // speed. Without a head the channel does not exist and the result is 0.
  const double hv = _spv(HZ);
  const double vy = baked ? _spv(Y) : 0.0;
  if (tail) {
    // Uses the roll just written to the rig, so this must follow it. The tail leans against the
    // body: a roll of 0.1 adds −0.15.
    tail->rotation.z = _sp(TZ, g.tz - 1.5 * rig->rotation.z, dt, 70, 6);
    tail->rotation.x = _sp(TX, g.tx + 0.09 * vy, dt, 70, 6);
  }
  // Rest positions are taken once, before the first offset is added. Taking them again later would
  // include the current offset and make the feet drift, so any placement of the feet must be
  // finished before the first pose.
  if (!_foot_rest) {
    for (int i = 0; i < 2; ++i) {
      _foot_base[i] = feet[i] ? feet[i]->position.y : 0;
      _foot_base_z[i] = feet[i] ? feet[i]->position.z : 0;
    }
    _foot_rest = true;
  }
  const double ax[2] = {g.a0x, g.a1x}, az[2] = {g.a0z, g.a1z}, fx[2] = {g.f0x, g.f1x},
               fy[2] = {g.f0y, g.f1y}, fz[2] = {g.f0z, g.f1z};
  for (int i = 0; i < 2; ++i) {
    if (arms[i]) {
      arms[i]->rotation.x = _sp(ARM_X[i], ax[i], dt, 220, 16);
      arms[i]->rotation.z = _sp(ARM_Z[i], az[i], dt, 220, 16);
    }
    if (feet[i]) {
      feet[i]->rotation.x = _sp(FOOT_X[i], fx[i], dt, 260, 18);
      feet[i]->position.y = _foot_base[i] + _sp(FOOT_Y[i], fy[i], dt, 300, 20);
      if (baked) feet[i]->position.z = _foot_base_z[i] + _sp(FOOT_Z[i], fz[i], dt, 300, 20);
    }
  }
  static std::vector<std::string> ex_names, etx_names, etz_names;
  const bool idle = state == "idle";
  for (size_t k = 0; k < ears.size(); ++k) {
    // Only the top of the sine passes, so an ear twitches for under a second in each 4.8-second
    // cycle, by at most 0.15 × 2.2 = 0.33 before halving. The offset per index separates the ears.
    const double flick = idle ? std::max(0.0, std::sin(1.3 * t + 2.1 * k) - 0.85) * 2.2 : 0.0;
    ears[k]->rotation.x =
        _sp(indexed(ex_names, "ex", k), g.ex + 0.5 * flick - 0.05 * hv - 0.1 * vy, dt, 90, 7);
  }
  for (size_t k = 0; k < ear_tips.size(); ++k) {
    // Needs the loop above to have stepped the ears first: a tip trails behind the velocity of its
    // own ear.
    const double lag = 0.05 * _spv(indexed(ex_names, "ex", k)) + 0.16 * vy;
    double droop = (k == 0 && idle) ? 0.42 : 0.12;
    if (state == "run")
      droop = -0.35 + 0.12 * std::sin(15 * t + k);
    else if (state == "jump")
      droop = -0.55;
    else if (state == "fall" || state == "surprise" || state == "tumble")
      droop = 0.6;
    else if (state == "win")
      droop = 0.45 * std::sin(12 * t + 1.7 * k);
    ear_tips[k]->rotation.x = _sp(indexed(etx_names, "etx", k), droop - lag, dt, 45, 4);
    const double side = k == 0 ? 1.0 : -1.0;
    ear_tips[k]->rotation.z =
        _sp(indexed(etz_names, "etz", k), side * (0.1 + 0.04 * hv), dt, 40, 4);
  }
  // The face gets the damped targets and the clamped time step. _v126_face follows, so where both
  // touch the same eye its choice stands.
  _update_face(t, state, dt, g);
  if (baked) _v126_face(state);
  if (wing_pivots.size() == 2) {
    double flap = 0.16 * std::sin(3.8 * t);
    if (state == "jump" || state == "fall" || state == "surprise")
      flap = 0.38 * std::sin(14 * t);
    else if (state == "run")
      flap = 0.24 * std::sin(9 * t);
    else if (state == "win")
      flap = 0.3 * std::sin(6 * t);
    else if (state == "death")
      flap = 0;
    if (calm) flap *= 0.3;
    // Mirrored angles around a half-open rest of 0.22, written without springs, so a change of
    // state shows at once. Calm mode has to damp the flap separately because it is not part of the
    // targets.
    wing_pivots[0]->rotation = {0, -(0.22 + flap), -0.55 * flap};
    wing_pivots[1]->rotation = {0, 0.22 + flap, 0.55 * flap};
  }
  if (fx_node) {
    fx_node->rotation.y = 0.9 * t;
    // Overwrites the height instead of adding to it, so a height given to this node earlier does
    // not survive the first pose.
    fx_node->position.y = 0.05 * std::sin(2.2 * t);
  }
}

}  // namespace tumblo
