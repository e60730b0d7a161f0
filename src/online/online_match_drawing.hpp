#pragma once

#include <string>

#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo {

class MatchView;

/// The visible half of the online match screen: the stage and effects layers in world space,
/// the HUD, the match events' presentation, the spectator controls and the result panel. The
/// screen calls it; it only shows what the screen holds from the server, read through the
/// screen's MatchView.
class OnlineMatchDrawing {
 public:
  virtual ~OnlineMatchDrawing() = default;
  /// Builds the HUD and spectator controls of `view`, whose layers exist by now.
  virtual void build(MatchView& view) = 0;
  /// Presents one event of a snapshot's `ev` list.
  virtual void _event(const engine::Json& ev) = 0;
  /// Flashes `text` in `color` at the centre of the screen, fading after `hold` s (0 stays).
  virtual void _flash_center(const std::string& text, const engine::Color& color,
                             double hold = 0.7) = 0;
  /// Shows a short message with an edge of `color`.
  virtual void _toast(const std::string& text,
                      const engine::Color& color = engine::Color(1, 1, 1, 1)) = 0;
  /// A burst of `count` dots at `world` (world px) in `color`, plus the map picture `key`'s
  /// sprite when `key` is not empty.
  virtual void _burst(engine::Vec2 world, const engine::Color& color, int count,
                      const std::string& key = "") = 0;
  /// Replaces the match with the result panel of `result`.
  virtual void _show_result(const engine::Json& result) = 0;
  /// Advances the particles by `delta` seconds.
  virtual void update_particles(double delta) = 0;
  /// Shows or hides the spectator controls.
  virtual void set_spectator_visible(bool on) = 0;
  /// True while the spectator controls show.
  virtual bool spectator_visible() const = 0;
  /// Redraws the stage layer.
  virtual void redraw_stage() = 0;
  /// Redraws the effects layer.
  virtual void redraw_effects() = 0;
  /// Redraws the HUD.
  virtual void redraw_hud() = 0;
};

}  // namespace tumblo
