#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/math/vec2.hpp"

namespace tumblo {

class WorldKit;

/// Props that dress a kit level's resting platforms and stand as landmarks, behind the pieces.
class KitDressing : public engine::Node2D {
 public:
  /// What the plan reads of one platform.
  struct Platform {
    engine::Vec2 home;  ///< Middle of its walkable top line (world px).
    double span = 0;    ///< Width (world px).
    bool moving = false;  ///< Moves.
    std::string kind;   ///< Mechanic kind, empty for a plain platform.
  };
  /// What the plan reads of the level.
  struct Level {
    std::vector<Platform> platforms;  ///< In level order.
    double finish_x = 0;              ///< The finish's x.
    std::vector<double> checkpoints;  ///< The checkpoints' x.
  };
  /// One placed prop.
  struct Prop {
    std::string name;   ///< Prop name.
    engine::Vec2 pos;   ///< Point on a walkable line.
    engine::Vec2 size;  ///< Width and height (world px, scaled).
    std::string tex;    ///< Picture path ("" in world 1).
  };
  /// A recipe entry: prop name and weight.
  using Entry = std::pair<std::string, int>;

  /// World 1's recipes by stage.
  static const std::array<std::vector<Entry>, 10> RECIPES;
  /// World 1's prop sizes (world px).
  static const std::vector<std::pair<std::string, engine::Vec2>> SIZES;

  /// Stores the level, kit and stage (clamped 1..10); answers itself.
  KitDressing& setup(Level level, std::shared_ptr<const WorldKit> kit, int level_in_world);
  /// The recipe of the kit's world at this stage.
  std::vector<Entry> recipe() const;
  /// The recipe entry picked by `r` in [0, 1].
  static std::string pick(const std::vector<Entry>& recipe, double r);
  /// Plans the props (done on entry).
  void plan();
  /// The planned props, tallest first.
  const std::vector<Prop>& props() const { return _props; }
  /// The view: camera x and half the view width (world px).
  void set_view(double cam_x, double half_width);

  /// Resolves the tier and builds on entry.
  void enter_tree() override;
  /// The per-frame step.
  void process(double dt) override;
  /// Paints into the draw list.
  void draw() override;

 private:
  bool _blocked(double x) const;
  void _add(const std::string& name, engine::Vec2 at, double scale);

  Level _level;
  std::shared_ptr<const WorldKit> _kit;
  int _stage = 1;
  std::vector<Prop> _props;
  double _time = 0;
  double _cam_x = 0;
  double _half = 1e9;
};

}  // namespace tumblo
