/*
 * Screens incoming match snapshots and turns the buffered ones into positions to show. Data enters
 * through intake, which checks, trims and stamps a snapshot before it joins the queue; everything
 * else works on queued entries and relies on those checks. Other runners are blended between two
 * entries by interp, while the own runner is moved by predict and corrected by later intakes.
 * InputPacer shares no state with the playback and only decides on which frames input leaves.
 */
#include "src/online/snapshot_playback.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tumblo {

using engine::Json;

namespace {

// A number the screen can turn into a position, a flag word or a tick without overflow.
bool sane_number(const Json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && std::abs(d) <= SnapshotPlayback::MAX_NUMBER;
}

// A row may be longer than `min_size`, but its extra entries must be sane numbers too: with a
// minimum of 5, six numbers pass and five numbers plus a text fail.
bool number_row(const Json& row, size_t min_size) {
  if (!row.is_array() || row.size() < min_size) return false;
  return std::all_of(row.begin(), row.end(), sane_number);
}

bool rows_of_numbers(const Json& list, size_t min_size) {
  if (!list.is_array()) return false;
  return std::all_of(list.begin(), list.end(),
                     [min_size](const Json& r) { return number_row(r, min_size); });
}

// `key` absent, or present and accepted by `ok`.
template <class F>
bool optional_field(const Json& snap, const char* key, F ok) {
  auto it = snap.find(key);
  return it == snap.end() || ok(*it);
}

// Cuts the list under `key` to its first `most` entries.
void cut_list(engine::Json& snap, const char* key, size_t most) {
  // A missing key or a value of the wrong kind is left alone here; judging it is the job of
  // valid_snapshot, which runs afterwards.
  auto it = snap.find(key);
  if (it == snap.end() || !it->is_array() || it->size() <= most) return;
  it->erase(it->begin() + static_cast<std::ptrdiff_t>(most), it->end());
}

// The last step lands exactly on `to` instead of swinging around it: with a step of 70 toward 520,
// 400 becomes 470 and 470 becomes 520.
double move_toward(double from, double to, double step) {
  if (std::abs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}

}  // namespace

bool valid_snapshot(const Json& snap) {
  if (!snap.is_object()) return false;
  if (!snap.contains("tick") || !sane_number(snap["tick"])) return false;
  if (!snap.contains("p") || !rows_of_numbers(snap["p"], 5)) return false;
  return optional_field(snap, "pl", [](const Json& v) { return rows_of_numbers(v, 3); }) &&
         optional_field(snap, "hz",
                        [](const Json& v) {
                          return v.is_array() && std::all_of(v.begin(), v.end(), [](const Json& o) {
                                   return o.is_object() && o.contains("k") && o["k"].is_string();
                                 });
                        }) &&
         optional_field(snap, "peels", [](const Json& v) { return rows_of_numbers(v, 2); }) &&
         optional_field(snap, "ball", [](const Json& v) { return number_row(v, 2); }) &&
         optional_field(snap, "score", [](const Json& v) { return number_row(v, 2); }) &&
         optional_field(snap, "crown", [](const Json& v) { return number_row(v, 3); }) &&
         optional_field(snap, "ev", [](const Json& v) {
           return v.is_array() &&
                  std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_object(); });
         });
}

SnapshotLimits SnapshotLimits::for_arena(const sim::ArenaDef& arena) {
  SnapshotLimits l;
  l.platforms = arena.platforms.size();
  l.hazards = 1 + arena.hazards.size() * static_cast<size_t>(sim::MAX_GHOSTS);
  return l;
}

SnapshotPlayback::SnapshotPlayback(std::string mid, size_t runners, int local_idx,
                                   SnapshotLimits limits)
    : _mid(std::move(mid)), _runners(runners), _local(local_idx), _limits(limits) {}

// Checks run from cheap to costly, and the snapshot is stored only after the last one, so a
// dropped snapshot leaves the buffer, the prediction and the stun state as they were.
bool SnapshotPlayback::intake(Json snap, double now) {
  if (!snap.is_object() || !snap.contains("mid") || !snap["mid"].is_string() ||
      snap["mid"].get<std::string>() != _mid)
    return false;
  // One row per roster entry is what lets the other methods use a runner's index on any buffered
  // snapshot.
  if (!snap.contains("p") || !snap["p"].is_array() || snap["p"].size() != _runners) return false;
  // Kept for a second and read every frame: no list longer than a match can make.
  cut_list(snap, "ev", _limits.events);
  // Cutting comes before validation, so the checks walk at most the limit in these lists, and a
  // bad entry beyond the limit does not cost the whole snapshot.
  cut_list(snap, "hz", _limits.hazards);
  cut_list(snap, "peels", _limits.peels);
  cut_list(snap, "pl", _limits.platforms);
  if (!valid_snapshot(snap)) return false;
  // Ticks must strictly rise: after tick 40, both a repeated 40 and a late 39 are dropped.
  if (started() && !(snap["tick"].get<double>() > latest()["tick"].get<double>())) return false;
  _snaps.push_back({now, std::move(snap)});
  if (_snaps.size() > CAPACITY) _snaps.pop_front();
  // Cleared for every accepted snapshot, so the flag marks only the change from not stunned to
  // stunned and a long stun reports its start once.
  _stun_started = false;
  if (_local >= 0 && static_cast<size_t>(_local) < _runners) {
    const Json& row = latest()["p"][static_cast<size_t>(_local)];
    const engine::Vec2 server{row[0].get<float>(), row[1].get<float>()};
    // A prediction at exactly (0, 0) counts as not placed yet and takes the server position
    // whatever the distance.
    const bool unset = _pred.x == 0.0f && _pred.y == 0.0f;
    if (unset || (_pred - server).length() > CORRECTION_PX) _pred = server;
    // The velocity is taken from the server each time, even when the predicted position is close
    // enough to be kept.
    _pred_v = {row[2].get<float>(), row[3].get<float>()};
    // The cast to an integer is in range because validation has bounded the number by MAX_NUMBER.
    const bool stunned = (static_cast<int64_t>(row[4].get<double>()) & FLAG_STUNNED) != 0;
    _stun_started = stunned && !_prev_stun;
    _prev_stun = stunned;
  }
  return true;
}

bool SnapshotPlayback::eliminated() const {
  if (_local < 0 || !started()) return false;
  const Json& row = latest()["p"][static_cast<size_t>(_local)];
  return (static_cast<int64_t>(row[4].get<double>()) & FLAG_ALIVE) == 0;
}

engine::Vec2 SnapshotPlayback::row_pos(size_t i) const {
  if (!started() || i >= latest()["p"].size()) return {0, 0};
  const Json& row = latest()["p"][i];
  return {row[0].get<float>(), row[1].get<float>()};
}

// Walks from the newest pair backwards to the first pair whose older entry is not later than the
// target. With arrivals at 1.00 and 1.04 and `now` at 1.10, the target is 1.02 and f is 0.5,
// halfway between the two rows.
engine::Vec2 SnapshotPlayback::interp(size_t i, double now) const {
  // Besides having no pair to blend, this keeps the unsigned `size() - 1` below from wrapping on
  // an empty buffer.
  if (_snaps.size() < 2) return row_pos(i);
  const double target = now - INTERP_DELAY;
  for (size_t k = _snaps.size() - 1; k >= 1; --k) {
    const Entry& a = _snaps[k - 1];
    const Entry& b = _snaps[k];
    if (a.at <= target) {
      // The floor of 0.001 avoids a division by zero when two snapshots arrive at the same clock
      // value; the clamp holds the newest position once the target has passed it.
      const double f = std::clamp((target - a.at) / std::max(0.001, b.at - a.at), 0.0, 1.0);
      const Json& ra = a.s["p"][i];
      const Json& rb = b.s["p"][i];
      const double ax = ra[0].get<double>(), ay = ra[1].get<double>();
      return {static_cast<float>(ax + (rb[0].get<double>() - ax) * f),
              static_cast<float>(ay + (rb[1].get<double>() - ay) * f)};
    }
  }
  // No buffered snapshot is old enough: the newest one.
  return row_pos(i);
}

// Input steers only the horizontal velocity; height merely follows the server. At 1/60 s a frame
// changes the velocity by at most 70 px/s, then closes about 13% of the horizontal gap and 30% of
// the vertical one.
void SnapshotPlayback::predict(double delta, double ax) {
  if (_local < 0 || !started() || eliminated()) return;
  const engine::Vec2 server = row_pos(static_cast<size_t>(_local));
  _pred_v.x = static_cast<float>(move_toward(_pred_v.x, ax * SPEED, PRED_ACCEL * delta));
  double x = _pred.x + _pred_v.x * delta;
  double y = _pred.y;
  // Capping the share at 1 makes a long frame land on the server position instead of overshooting
  // it.
  y += (server.y - y) * std::min(1.0, FOLLOW_Y * delta);
  x += (server.x - x) * std::min(1.0, PULL_X * delta);
  _pred = {static_cast<float>(x), static_cast<float>(y)};
}

bool InputPacer::frame(double delta, bool eliminated) {
  if (eliminated) {
    _acc = 0.0;
    return false;
  }
  _acc += delta;
  if (_acc < DT) return false;
  // The remainder is dropped, not carried over, so a long frame never causes a burst: with frames
  // of 0.02 s, input leaves on every second frame.
  _acc = 0.0;
  return true;
}

}  // namespace tumblo
