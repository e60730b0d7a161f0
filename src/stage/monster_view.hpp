#pragma once

#include <array>
#include <string_view>

#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/characters/animal_model.hpp"

namespace tumblo {

/// Off-screen picture of the winged pursuer monster, built from the model kit's primitives. The
/// owner sets the update mode, poses it and asks for each render.
class MonsterView : public engine::SubViewport {
 public:
  /// Picture width and height (px).
  static constexpr int SIZE = 160;
  /// Body colour by world index 0-4.
  static constexpr std::array<std::string_view, 5> BODY_COLORS = {"789d69", "bc855c", "a99bca",
                                                                  "df8660", "a47da9"};

  /// A view named "MonsterView".
  MonsterView() : engine::SubViewport("MonsterView") {}

  /// Builds the scene and the monster for world `biome` (clamped into 0-4).
  void setup(int biome);
  /// Bobs the rig, turns it a tenth of the way toward `facing` × 0.3 rad and beats the wings
  /// (fast while `active`) at time `t` (s).
  void pose(double t, bool active, double facing);

  /// The unbuilt model whose kit makes the pieces (null before setup).
  AnimalModel* kit = nullptr;
  /// The monster's body pivot.
  engine::Node3D* rig = nullptr;
  /// Wing pivots, the left one first.
  std::array<engine::Node3D*, 2> wings{};
  /// The view's camera.
  engine::Camera3D* camera = nullptr;
  /// World index the monster was built for.
  int world = 0;
};

}  // namespace tumblo
