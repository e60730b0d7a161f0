/*
 * Builds a small off-screen 3D scene with one hero, its lights and a fixed orthographic camera,
 * for use as a picture in a 2D runner. After setup has requested the first frame, the owner poses
 * the model and requests each further one.
 */
#include "src/stage/cat_view.hpp"

#include <cmath>
#include <numbers>

#include "src/characters/hero_models.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "src/stage/hero_scene.hpp"

namespace tumblo {

namespace {
constexpr engine::Vec3 CAMERA_AT{0, 1.65, 6};
constexpr engine::Vec3 CAMERA_LOOK{0, 1.3, 0};
}  // namespace

// A width of 256 gives 320; a width of 2 gives 2.5, which rounds up to 3.
int CatView::height_for(int width) { return int(std::floor(width * HEADROOM + 0.5)); }

void CatView::setup(int id, const engine::Json& clothes, int resolution) {
  // A resolution of zero or less still gives a target of at least one pixel.
  const int w = std::max(1, resolution);
  set_size(w, height_for(w));
  transparent_bg = true;
  update_mode = engine::UpdateMode::Disabled;
  request_render();
  msaa = engine::Msaa::X2;

  stage = make_child<engine::Node3D>("Stage");
  add_hero_lights(*stage, engine::ToneMap::Linear);

  std::unique_ptr<AnimalModel> model = make_model(id, rng);
  cat = stage->add_child(std::move(model));
  // A seasonal skin is built as its base skin first; its extras are attached to the finished model
  // afterwards.
  cat->build(SeasonalVisuals::base_skin(id), clothes);
  if (is_seasonal_skin(id)) SeasonalVisuals::attach(cat, id);

  camera = stage->make_child<engine::Camera3D>("Camera");
  camera->set_orthogonal(CAMERA_SIZE, 0.05, 100);
  camera->keep = engine::KeepAspect::Width;
  engine::Transform3D t = engine::Transform3D::looking_at(CAMERA_AT, CAMERA_LOOK);
  // Moves the camera along its own up axis by half the extra height, 3.25 * 0.25 * 0.5 = 0.406.
  // The bottom edge thus stays where a square view would have it, and all the added room is above
  // the head. It must follow CAMERA_SIZE and HEADROOM.
  t.origin = t.origin + t.basis.column(1) * (CAMERA_SIZE * (HEADROOM - 1) * 0.5);
  camera->set_transform(t);
  camera->make_current();
}

// The tumblo:: prefix picks the free function; without it each of these methods would call itself.
bool CatView::approved_dizo_enabled() { return tumblo::approved_dizo_enabled(); }
bool CatView::approved_momo_enabled() { return tumblo::approved_momo_enabled(); }
bool CatView::approved_pao_enabled() { return tumblo::approved_pao_enabled(); }
bool CatView::approved_kiko_enabled() { return tumblo::approved_kiko_enabled(); }
bool CatView::approved_boba_enabled() { return tumblo::approved_boba_enabled(); }

}  // namespace tumblo
