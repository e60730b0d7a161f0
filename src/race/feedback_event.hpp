#pragma once

namespace tumblo {

/// Moments of a run that get a feedback stamp.
enum class FeedbackEvent { JUMP, LAND, COIN, STAR, HIT, CHECKPOINT, CLEAR, STOMP };

}  // namespace tumblo
