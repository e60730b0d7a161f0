#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/scene3d/node_3d.hpp"

namespace tumblo {

class CatView;

/// Puts the premium orbit effect on the model of an off-screen runner view: a richer one for the
/// local player, one still ring for the other runners.
class GameplaySkinFX {
 public:
  /// Name of the effect node under the model.
  static constexpr std::string_view EFFECT_NAME = "GameplayPremiumFX";
  /// Metadata key of the effect's signature.
  static constexpr std::string_view SIGNATURE_META = "fx_signature";
  /// Grade of each graphics preset (an unlisted preset counts 0).
  static constexpr std::array<std::pair<std::string_view, int>, 7> GRADES = {{{"low", 0},
                                                                              {"medium", 1},
                                                                              {"high", 2},
                                                                              {"ultra", 3},
                                                                              {"ultra_plus", 4},
                                                                              {"extreme", 5},
                                                                              {"extreme_plus", 6}}};
  /// Highest grade of the local runner's effect.
  static constexpr int LOCAL_CAP = 4;

  /// Grade of `preset` (0 when unlisted).
  static int grade_for(std::string_view preset);
  /// Applies the effect to `view`'s model with the effective preset and the motion setting of
  /// Settings; nothing without a view or model.
  static void sync_view(CatView* view, int id, bool local);
  /// Applies the effect to `model` with everything given; nothing without a model.
  static void sync_model(engine::Node3D* model, int id, bool local, std::string_view preset,
                         bool motion);
};

}  // namespace tumblo
