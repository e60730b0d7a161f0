#pragma once

#include <set>
#include <string>

#include "engine/io/image.hpp"
#include "tests/tools/hero_mesh_gen/baked_reader.hpp"

namespace hero_test {

/// What a preview shows of a file.
struct PreviewOptions {
  int width = 512;              ///< Picture width in pixels.
  int height = 640;             ///< Picture height in pixels.
  double yaw = 0.0;             ///< Camera turn about the model's y axis (0: from the front).
  bool cull = true;             ///< Back faces culled (clockwise fronts).
  bool cat_ears = false;        ///< Ears on the cat's fixed pivots instead of the anchors.
  std::set<std::string> parts;  ///< Parts drawn.
  const engine::Image* atlas = nullptr;  ///< Eye atlas for lens parts.
  int frame_left = 0;                    ///< Atlas frame on the -x lens.
  int frame_right = 0;                   ///< Atlas frame on the +x lens.
  engine::Vec3 target = {0, 1.3, 0};     ///< Point the camera looks at.
  double distance = 5.4;                 ///< Camera distance from the target.
};

/// Software render of the parts at rest: perspective camera on the model, vertex colours lit
/// by one sun, lenses textured with the atlas under a 0.42 alpha scissor, transparent background.
engine::Image render_preview(const DecodedFile& f, const PreviewOptions& o);

/// Where a model-frame point lands in the preview picture (pixels).
engine::Vec2 preview_point(const PreviewOptions& o, engine::Vec3 p);

}  // namespace hero_test
