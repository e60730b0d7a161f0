#pragma once

#include <memory>
#include <string>

#include "engine/io/json.hpp"
#include "src/ui/ui_kit.hpp"

namespace engine {
class Control;
class Node2D;
class Texture;
}  // namespace engine

namespace tumblo {

namespace sim {
struct ArenaDef;
}

/// What the drawing half of the online match reads from the screen that plays it, and the few
/// things it asks of it: the match as the server sent it, the layers to draw in, pictures, the
/// camera's shake and spectating, and leaving to the party screen.
class MatchView {
 public:
  /// The screen the match leads back to.
  static constexpr const char* PARTY_SCREEN = "arena_party";

  virtual ~MatchView() = default;

  /// The match as given, its roster cut to the match size.
  virtual const engine::Json& match_info() const = 0;
  /// The match id ("" when absent).
  virtual const std::string& mid() const = 0;
  /// The map.
  virtual const sim::ArenaDef& arena() const = 0;
  /// Index of the own roster entry, -1 none.
  virtual int local_idx() const = 0;
  /// The newest accepted snapshot (empty before the first).
  virtual const engine::Json& latest() const = 0;
  /// True once the result shows.
  virtual bool result_shown() const = 0;
  /// Screen clock, seconds.
  virtual double clock() const = 0;
  /// The runner the camera follows when the own runner does not, -1 none.
  virtual int spectate() const = 0;
  /// The safe-area insets of the view (units).
  virtual SafeInsets safe_margins() const = 0;

  /// The path of the map's card picture, "" when the id is not a listed map.
  virtual std::string card_path(const std::string& id) const = 0;
  /// The picture at asset path `rel`, loaded once (misses cached too); null when missing.
  virtual std::shared_ptr<engine::Texture> picture(const std::string& rel) = 0;

  /// The stage layer in world space, under the runner views.
  virtual engine::Node2D* stage_layer() const = 0;
  /// The effects layer in world space, over the runner views.
  virtual engine::Node2D* effects_layer() const = 0;
  /// The HUD layer in screen space.
  virtual engine::Control* hud_layer() const = 0;
  /// The control filling the view: the spectator row and the result panel go under it.
  virtual engine::Control& view_control() = 0;

  /// Shakes the camera for `seconds`.
  virtual void shake(double seconds) = 0;
  /// Moves the next runner into the camera.
  virtual void spectate_next() = 0;
  /// Leaves to the party screen.
  virtual void leave() = 0;
  /// Leaves to the party screen asking for a rematch of this match.
  virtual void rematch() = 0;
};

}  // namespace tumblo
