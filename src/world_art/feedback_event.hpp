#pragma once

namespace tumblo {

/// Moments of a run that get feedback stamps (the values are shared with the kit effects).
enum class FeedbackEvent {
  JUMP = 0,
  LAND = 1,
  COIN = 2,
  STAR = 3,
  CHECKPOINT = 4,
  HIT = 5,
  CLEAR = 6
};

}  // namespace tumblo
