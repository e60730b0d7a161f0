#pragma once

#include "engine/io/json.hpp"
#include "engine/math/rng.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/characters/animal_model.hpp"

namespace tumblo {

/// Off-screen picture of one posed hero for a 2D runner. The owner poses `cat` and asks for each
/// render; the view never renders on its own (apart from the first frame after `setup`).
class CatView : public engine::SubViewport {
 public:
  /// Target height over width.
  static constexpr double HEADROOM = 1.25;
  /// Default pixel width.
  static constexpr int DEFAULT_RESOLUTION = 256;
  /// Orthographic width of the camera (units), kept fixed when the aspect changes.
  static constexpr double CAMERA_SIZE = 3.25;

  /// A view named "CatView".
  CatView() : engine::SubViewport("CatView") {}

  /// Height of a target `width` pixels wide (rounded, halves up).
  static int height_for(int width);

  /// Builds the scene and the model of skin `id` wearing `clothes`, sized `resolution` wide, and
  /// requests the first render. Call once, after the view is in the runner.
  void setup(int id, const engine::Json& clothes = engine::Json::object(),
             int resolution = DEFAULT_RESOLUTION);

  /// Blink and glance source handed to the model (its own seeded one when null); set before setup.
  engine::Rng* rng = nullptr;
  /// The hero model (null before setup); owners pose it directly.
  AnimalModel* cat = nullptr;
  /// Node holding the environment, the lights, the model and the camera.
  engine::Node3D* stage = nullptr;
  /// The view's camera.
  engine::Camera3D* camera = nullptr;

  /// Dizo's hero class is allowed (not "--cp4-niko", not legacy, baked meshes on).
  static bool approved_dizo_enabled();
  /// Momo's hero class is allowed (not "--cp7-momo", not legacy, baked meshes on).
  static bool approved_momo_enabled();
  /// Pao's hero class is allowed (not "--cp8-pao", not legacy, baked meshes on).
  static bool approved_pao_enabled();
  /// Kiko's hero class is allowed (not "--cp9-kiko", not legacy, baked meshes on).
  static bool approved_kiko_enabled();
  /// Boba's hero class is allowed (not "--cp10-boba", not legacy, baked meshes on).
  static bool approved_boba_enabled();
};

}  // namespace tumblo
