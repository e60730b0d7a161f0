#pragma once

#include <string>
#include <string_view>

#include "engine/core/node.hpp"

namespace tumblo {

class HeroView;

/// The premium skin effect on a runner's hero view. This stand-in keeps one marker node named
/// EFFECT_NAME under the view with the last skin and local flag; the real effect replaces it.
class GameplaySkinFX {
 public:
  /// Name of the effect node under the view.
  static constexpr std::string_view EFFECT_NAME = "GameplayPremiumFX";

  /// The marker node: the skin and local flag of the last sync and how many syncs it saw.
  class Marker : public engine::Node {
   public:
    /// A marker named EFFECT_NAME.
    Marker() : engine::Node(std::string(EFFECT_NAME)) {}
    int skin_id = 0;     ///< Skin of the last sync.
    bool local = false;  ///< The last sync was for the local runner.
    int syncs = 0;       ///< Syncs so far.
  };

  /// Brings the view's effect in line with the skin and the settings (nothing without a view).
  static void sync_view(HeroView* view, int skin_id, bool local);
  /// The view's marker, or null.
  static Marker* marker(const HeroView* view);
};

}  // namespace tumblo
