/*
 * Scores a clear, places seals and records a run's inputs as a trace. The two free functions keep
 * no state. The recorder needs start first, then one record per step; the run id may arrive midway
 * without touching the frames.
 */
#include "src/campaign/campaign_run_rules.hpp"

#include <algorithm>
#include <cmath>

#include "engine/io/json.hpp"

namespace tumblo {

int campaign_stars(int run_coins, int available_coins, bool game_over_retry) {
  // Rounds up, so 7 available coins need 5 (4.2 rounded up); with 0 available the need is 0 and
  // the star is given.
  const int need = static_cast<int>(std::ceil(0.6 * available_coins));
  return 1 + (run_coins >= need ? 1 : 0) + (game_over_retry ? 0 : 1);
}

std::vector<int> seal_positions(const std::vector<SealTile>& tiles,
                                const std::vector<double>& trap_centres, int runes) {
  std::vector<int> out;
  const int n = static_cast<int>(tiles.size());
  if (runes <= 0 || n < 3) return out;
  auto trapped = [&](int p) {
    const SealTile& t = tiles[static_cast<size_t>(p)];
    for (double c : trap_centres)
      if (std::fabs(c - t.home_x) <= t.span / 2 + 40) return true;
    return false;
  };
  for (int i = 0; i < runes; ++i) {
    // With 10 tiles and 3 runes, 2.5, 5 and 7.5 round to 3, 5 and 8, giving positions 2, 4 and 7.
    int p = static_cast<int>(std::round(static_cast<double>(i + 1) * n / (runes + 1))) - 1;
    // The walk left stops at position 1 whatever that tile holds, and repeated positions are kept.
    p = std::clamp(p, 1, n - 2);
    while (p > 1 && (tiles[static_cast<size_t>(p)].busy || trapped(p))) --p;
    out.push_back(p);
  }
  return out;
}

void ReplayRecorder::start(bool allowed) {
  _valid = allowed;
  _pending_jump = false;
  _run_id.clear();
  _frames.clear();
}

void ReplayRecorder::set_run_id(const std::string& id) {
  _run_id = id;
  if (id.empty()) _valid = false;
}

void ReplayRecorder::record(double axis, int left_touches, int right_touches, bool held,
                            bool paused, bool exhausted, double sensitivity) {
  if (!_valid) return;
  // A full trace is dropped, not cut short: the call after 6000 frames clears _valid, and only
  // start can set it again.
  if (paused || exhausted || _frames.size() >= MAX_FRAMES || std::fabs(sensitivity - 1.0) > 1e-3) {
    _valid = false;
    return;
  }
  const double a = std::clamp(axis - left_touches + right_touches, -1.0, 1.0);
  _frames.push_back(Frame{static_cast<int>(std::round(a * 100)), held, _pending_jump});
  // The mark is used up here, so one jump request shows in one frame.
  _pending_jump = false;
}

std::string ReplayRecorder::trace_text(int level) const {
  engine::Json frames = engine::Json::array();
  for (const Frame& f : _frames) frames.push_back(engine::Json::array({f.axis, f.held, f.pressed}));
  return engine::dump_json(engine::Json{{"level", level}, {"frames", std::move(frames)}});
}

}  // namespace tumblo
