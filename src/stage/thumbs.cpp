/*
 * Serves skin pictures from a memory map, then from PNG files, and otherwise from a render made in
 * a viewport of its own. A request that finds neither picture returns null and joins a queue; one
 * coroutine drains that queue, saving, caching and announcing the pictures it gets. Two flags keep
 * a single drain alive: one covers the wait for the deferred start, the other the run itself. With
 * drawing off, only the first two sources answer.
 */
#include "src/stage/thumbs.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/scene_tree.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "src/characters/animal_model.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "src/stage/hero_actor.hpp"
#include "src/stage/hero_scene.hpp"

namespace tumblo {

namespace {
constexpr double CAMERA_SIZE = 3.4;
constexpr engine::Vec3 CAMERA_AT{0, 1.75, 6};
constexpr engine::Vec3 CAMERA_LOOK{0, 1.4, 0};
constexpr int SETTLE_POSES = 40;
}  // namespace

Thumbs::Thumbs(bool draws, std::string folder)
    : engine::Node(std::string(NODE_NAME)), _draws(draws), _folder(std::move(folder)) {
  std::error_code ec;
  std::filesystem::create_directories(_folder, ec);
}

Thumbs::Thumbs(bool draws) : Thumbs(draws, engine::user_path(FOLDER)) {}

Thumbs::~Thumbs() = default;

std::string Thumbs::file_for(int64_t skin_id) const {
  char name[64];
  std::snprintf(name, sizeof name, "skin_%lld_v%d.png", static_cast<long long>(skin_id), VERSION);
  return (std::filesystem::path(_folder) / name).string();
}

// A missing file is not remembered, so each call for an uncached skin tries the disk again. Asking
// for an id already queued adds no second entry but can still start the drain.
std::shared_ptr<engine::Texture> Thumbs::get_thumb(int64_t skin_id) {
  if (auto it = _cache.find(skin_id); it != _cache.end()) return it->second;
  // A file of another size or shape is no picture of ours: it is rendered again and replaced.
  const engine::PictureLimits limits{MAX_FILE_BYTES, WIDTH, HEIGHT};
  if (std::optional<engine::Image> img = engine::load_png(file_for(skin_id), limits);
      img && !img->pixels.empty()) {
    auto tex = engine::Texture::from_image(std::move(*img));
    _cache[skin_id] = tex;
    return tex;
  }
  if (!_draws) return nullptr;
  if (std::find(_queue.begin(), _queue.end(), skin_id) == _queue.end()) _queue.push_back(skin_id);
  if (!_busy && !_scheduled) {
    _scheduled = true;
    call_deferred([this] {
      // Cleared before the pump starts, so that a pump that returns early, with no tree, leaves
      // the queue ready for the next request to schedule again.
      _scheduled = false;
      start(_pump());
    });
  }
  return nullptr;
}

void Thumbs::_ensure_viewport() {
  if (_viewport) return;
  _viewport = make_child<engine::SubViewport>("ThumbViewport");
  _viewport->set_size(WIDTH, HEIGHT);
  _viewport->transparent_bg = true;
  _viewport->msaa = engine::Msaa::X4;
  _viewport->update_mode = engine::UpdateMode::Disabled;
  _stage = _viewport->make_child<engine::Node3D>("Stage");
  add_hero_lights(*_stage, engine::ToneMap::Linear);
  auto* cam = _stage->make_child<engine::Camera3D>("Camera");
  cam->set_orthogonal(CAMERA_SIZE, 0.05, 100);
  cam->keep = engine::KeepAspect::Width;
  cam->set_transform(engine::Transform3D::looking_at(CAMERA_AT, CAMERA_LOOK));
  cam->make_current();
}

engine::Task Thumbs::_pump() {
  if (_busy || _queue.empty() || !tree()) co_return;
  _busy = true;
  _ensure_viewport();
  engine::SceneTree& t = *tree();
  while (!_queue.empty()) {
    const int64_t id = _queue.front();
    _queue.pop_front();
    // An id popped for rendering is no longer in the queue, so a request during its render adds it
    // again; the cache check drops that repeat.
    if (_cache.count(id)) continue;
    const int skin = int(std::clamp<int64_t>(id, -1, 1 << 20));
    AnimalModel* model = _stage->add_child(HeroActor::make_model(skin, rng));
    model->build(SeasonalVisuals::base_skin(skin), engine::Json::object());
    if (is_seasonal_skin(skin)) SeasonalVisuals::attach(model, skin);
    co_await t.next_frame();
    co_await t.next_frame();
    // Forty steps of 1/60 s run the idle pose from 0.4 to 1.05 s before the picture is taken.
    for (int k = 0; k < SETTLE_POSES; ++k) model->pose(0.4 + k / 60.0, "idle", 0, 0, 1.0 / 60);
    model->rotation.y = TURN;
    _viewport->request_render();
    co_await _viewport->rendered();
    co_await t.next_frame();
    engine::Image img = _viewport->get_image();
    model->queue_free();
    ++_renders;
    // An empty picture is neither cached nor announced, so a later request queues the skin again.
    if (!img.pixels.empty() && img.width > 0) {
      // A failed save is not reported: the picture is still served this run.
      engine::save_png(file_for(id), img);
      auto tex = engine::Texture::from_image(std::move(img));
      _cache[id] = tex;
      _ready.emit(id, tex);
    }
    co_await t.next_frame();
  }
  _busy = false;
}

}  // namespace tumblo
