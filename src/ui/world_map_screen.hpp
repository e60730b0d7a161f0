#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/ui/screen_base.hpp"

namespace tumblo {

class TopBar;

/// The layer of the classic world map that holds the level nodes and draws the cobbled path
/// between their centres.
class PathLayer : public engine::Control {
 public:
  /// Repeat of the stone picture, px.
  static constexpr double TEXTURE_REPEAT = 64;
  /// Spacing of the stones along a leg, px.
  static constexpr double STONE_STEP = 18;
  /// The stone picture.
  static constexpr std::string_view COBBLE = "assets/textures/detail_cobble.png";
  /// One stone: centre, horizontal radius and whether the leg's far level is unlocked.
  struct Stone {
    engine::Vec2 center;  ///< px in the layer.
    double rx;            ///< 9 on even stones, 7.5 on odd ones.
    bool unlocked;        ///< Tinted warm (true) or grey.
  };
  /// A layer named "PathLayer".
  PathLayer();
  /// Node centres in order and whether each level is unlocked.
  void set_path(std::vector<engine::Vec2> centers, std::vector<bool> unlocked);
  /// The stones between consecutive centres.
  static std::vector<Stone> stones(const std::vector<engine::Vec2>& centers,
                                   const std::vector<bool>& unlocked);
  /// Node centre k of n for a layer of `size`.
  static engine::Vec2 node_center(int k, int n, engine::Vec2 size);
  /// The centres of n nodes of side `side` in a layer of `size`: the wave of node_center, or,
  /// where the layer is too narrow for the wave to keep the nodes apart, a zigzag between the
  /// wave's crests and troughs.
  static std::vector<engine::Vec2> node_centers(int n, engine::Vec2 size, double side);
  /// The stones of the path set last.
  const std::vector<Stone>& drawn() const { return _stones; }

  void draw() override;

 private:
  std::vector<engine::Vec2> _centers;
  std::vector<bool> _unlocked;
  std::vector<Stone> _stones;
  std::shared_ptr<engine::Texture> _cobble;
  bool _cobble_tried = false;
};

/// The classic level select ("world_map"): the world cards, the world's picture, name and
/// tagline, its levels as medals on a winding cobbled path, and the selected level's details with
/// the button to its briefing.
class WorldMapScreen : public ScreenBase {
 public:
  /// Side of a level node, px.
  static constexpr double NODE = 84;
  /// The detail line of a world without levels.
  static constexpr std::string_view NO_LEVELS = "Dunia ini belum punya level.";

  /// A world map named "WorldMap".
  WorldMapScreen();
  /// Shows world `w`; when picking (or the selection is elsewhere) selects its last unlocked level.
  void show_world(int w, bool pick);
  /// A world card's press.
  void world_pressed(int w);
  /// A level node's press.
  void level_pressed(int i);
  /// Lays the nodes out on the path.
  void layout_nodes();

  /// The world shown.
  int world() const { return _world; }
  /// The selected level (−1: none).
  int selected() const { return _selected; }
  /// The level nodes, in order.
  const std::vector<engine::Button*>& nodes() const { return _nodes; }
  /// The level indexes of the nodes.
  const std::vector<int>& node_levels() const { return _levels; }
  /// The path layer.
  PathLayer* path_layer() const { return _path; }
  /// The detail column.
  engine::VBoxContainer* detail() const { return _detail; }
  /// The header.
  TopBar* top_bar() const { return _bar; }

  void enter_tree() override;
  /// Portrait (2), narrow landscape (1) or wide landscape (0).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Re-makes the page for the view, keeping the world and the selected level.
  void rearrange() override;

 private:
  void _build_view();
  void _build_cards();
  void _build_nodes();
  void _fill_detail();
  std::unique_ptr<engine::Button> _make_node(int i);
  int _world = 0;
  int _selected = -1;
  std::vector<engine::Button*> _nodes;
  std::vector<int> _levels;
  engine::HBoxContainer* _cards = nullptr;
  engine::TextureRect* _art = nullptr;
  engine::Label* _title = nullptr;
  engine::Label* _desc = nullptr;
  PathLayer* _path = nullptr;
  engine::VBoxContainer* _detail = nullptr;
  TopBar* _bar = nullptr;
  bool _built = false;
};

}  // namespace tumblo
