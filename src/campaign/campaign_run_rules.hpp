#pragma once

#include <array>
#include <string>
#include <vector>

namespace tumblo {

/// Stars of a campaign clear: 1, +1 with at least 60 % of the coins (always without coins), +1
/// unless the run is a retry after a game over.
int campaign_stars(int run_coins, int available_coins, bool game_over_retry);

/// What seal placement needs to know of one tile.
struct SealTile {
  double home_x = 0;  ///< Middle of the tile's top (px).
  double span = 200;  ///< Width (px).
  bool busy = false;  ///< Moves, has a mechanic kind or carries a level hazard.
};

/// Tile positions of `runes` seals: spread evenly, never on the first or last tile, stepped left
/// past busy tiles and tiles with a trap on them. `trap_centres` are the traps' centre x (px).
std::vector<int> seal_positions(const std::vector<SealTile>& tiles,
                                const std::vector<double>& trap_centres, int runes);

/// Records a campaign run's inputs for the account's verification, one frame per fixed step.
class ReplayRecorder {
 public:
  /// Most frames a trace may hold.
  static constexpr size_t MAX_FRAMES = 6000;
  /// One frame: axis (−100..100), jump held, jump pressed since the previous frame.
  struct Frame {
    int axis = 0;          ///< Steering × 100, rounded half away from zero.
    bool held = false;     ///< Jump held.
    bool pressed = false;  ///< A jump was asked for since the previous frame.
  };

  /// Starts recording (`allowed`: online, not a retry, sensitivity 1.0, a player id).
  void start(bool allowed);
  /// The run id arrived; an empty id drops the replay.
  void set_run_id(const std::string& id);
  /// A jump was asked for.
  void mark_jump() { _pending_jump = true; }
  /// One fixed step's frame. Pausing, a game over, a full trace or another sensitivity drop the
  /// replay for good.
  void record(double axis, int left_touches, int right_touches, bool held, bool paused,
              bool exhausted, double sensitivity);
  /// True while the trace may still be submitted.
  bool valid() const { return _valid; }
  /// The run id ("" until it arrives).
  const std::string& run_id() const { return _run_id; }
  /// The frames so far.
  const std::vector<Frame>& frames() const { return _frames; }
  /// {"level": level, "frames": [[axis, held, pressed], …]} as JSON text.
  std::string trace_text(int level) const;

 private:
  bool _valid = false;
  bool _pending_jump = false;
  std::string _run_id;
  std::vector<Frame> _frames;
};

}  // namespace tumblo
