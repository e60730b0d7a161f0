#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/io/json.hpp"
#include "engine/math/vec2.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/arena/sim/arena_def.hpp"

namespace tumblo {

/// True when every field of `snap` the match screen reads has the expected kind: `tick` a
/// number, every number of the rows below finite and within MAX_NUMBER, `p` and `pl` arrays of
/// number rows (runner rows at least x, y, vx, vy, flags; platform rows x, y, flags), `hz` objects
/// with a text `k`, `peels` rows of two numbers, `ball` and `score` two numbers, `crown` three
/// numbers, `ev` objects. Absent optional keys are fine.
bool valid_snapshot(const engine::Json& snap);

/// The most of each list of one snapshot the screen keeps, presents and draws; the rest of a
/// longer list is cut off at intake.
struct SnapshotLimits {
  /// Events of one snapshot (a step of eight runners makes a handful).
  size_t events = 64;
  /// Hazard objects (`hz`).
  size_t hazards = 2049;
  /// Banana peels: eight runners, each with at most two on the ground (a peel lies 9 s, the
  /// throw's cooldown is 7 s).
  size_t peels = 2 * protocol::MATCH_SIZE;
  /// Platform rows (`pl`).
  size_t platforms = 256;
  /// The limits of a match on `arena`: its own platforms, and per hazard the most objects one
  /// hazard makes (a chaser's ghosts), plus the shrinking bounds.
  static SnapshotLimits for_arena(const sim::ArenaDef& arena);
};

/// The server's snapshots of one match as the screen plays them: intake (match, roster size, tick
/// order, field kinds, list lengths cut to the limits), a buffer of arrival times, the others
/// shown INTERP_DELAY in the past and the own runner predicted between snapshots.
class SnapshotPlayback {
 public:
  /// How far behind the screen clock the other runners are shown, seconds.
  static constexpr double INTERP_DELAY = 0.08;
  /// Snapshots kept (one second at 30 Hz).
  static constexpr size_t CAPACITY = 30;
  /// Distance beyond which the own runner jumps to the server position, world px.
  static constexpr double CORRECTION_PX = 160.0;
  /// Prediction acceleration, px/s².
  static constexpr double PRED_ACCEL = 4200.0;
  /// Horizontal pull-back toward the server, per second.
  static constexpr double PULL_X = 8.0;
  /// Vertical follow of the server, per second.
  static constexpr double FOLLOW_Y = 18.0;
  /// Runner speed, px/s.
  static constexpr double SPEED = 520.0;
  /// Largest magnitude of a row number or tick a snapshot may carry (beyond it a conversion to a
  /// position or a flag word would overflow).
  static constexpr double MAX_NUMBER = 1e9;
  /// Flag bits of a runner row.
  static constexpr int FLAG_ALIVE = 1, FLAG_FINISHED = 2, FLAG_STUNNED = 16;

  /// One buffered snapshot and the screen clock when it arrived.
  struct Entry {
    double at = 0.0;  ///< Arrival on the screen clock, seconds.
    engine::Json s;   ///< The snapshot as received.
  };

  /// Playback of match `mid` with `runners` roster entries; `local_idx` is the own runner (-1).
  SnapshotPlayback(std::string mid, size_t runners, int local_idx, SnapshotLimits limits = {});

  /// Takes `snap` arriving at screen time `now` (moved in; lists longer than the limits cut);
  /// false when it is dropped (other match, wrong row count, not newer, malformed fields).
  bool intake(engine::Json snap, double now);
  /// True once a snapshot was accepted.
  bool started() const { return !_snaps.empty(); }
  /// The newest accepted snapshot (empty object before the first).
  const engine::Json& latest() const { return _snaps.empty() ? _none : _snaps.back().s; }
  /// The buffered snapshots, oldest first.
  const std::deque<Entry>& snaps() const { return _snaps; }
  /// True when the last accepted snapshot newly stunned the own runner (a shake starts).
  bool stun_started() const { return _stun_started; }
  /// The own runner is out: a snapshot was accepted and its alive bit is 0.
  bool eliminated() const;

  /// Position of runner `i` in the newest snapshot.
  engine::Vec2 row_pos(size_t i) const;
  /// Runner `i` as shown at screen time `now` (INTERP_DELAY behind, held past the newest; the
  /// newest when no buffered snapshot is that old).
  engine::Vec2 interp(size_t i, double now) const;
  /// Advances the own prediction by `delta` seconds with input axis `ax`.
  void predict(double delta, double ax);
  /// Predicted own position; (0, 0) before the first snapshot.
  engine::Vec2 pred() const { return _pred; }
  /// Predicted own velocity.
  engine::Vec2 pred_v() const { return _pred_v; }

 private:
  std::string _mid;
  size_t _runners;
  int _local;
  SnapshotLimits _limits;
  std::deque<Entry> _snaps;
  engine::Json _none = engine::Json::object();
  engine::Vec2 _pred{0, 0};
  engine::Vec2 _pred_v{0, 0};
  bool _prev_stun = false;
  bool _stun_started = false;
};

/// The input send rate: at most one input frame per rendered frame and per simulation step.
class InputPacer {
 public:
  /// Simulation step, seconds.
  static constexpr double DT = 1.0 / 30.0;
  /// Adds a frame of `delta` seconds; true when an input frame leaves now. An eliminated player
  /// sends nothing and gathers no time.
  bool frame(double delta, bool eliminated);

 private:
  double _acc = 0.0;
};

}  // namespace tumblo
