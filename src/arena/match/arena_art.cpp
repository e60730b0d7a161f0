/*
 * Loads arena pictures through one process-wide cache and draws them for a few node types. Drawing
 * goes through ArenaArt::draw, which asks tex for the texture and falls back to a magenta box, so
 * a missing picture shows up on screen instead of stopping the match. Picture nodes keep only a
 * path and a size and look the texture up again on each draw. Effect pictures add an age that
 * drives scale and fade, and platforms pair a collision box with tiles picked by column.
 */
#include "src/arena/match/arena_art.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/log.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"

namespace tumblo::arena {

using engine::Rect2;
using engine::Vec2;

namespace {
struct Cache {
  std::map<std::string, std::shared_ptr<engine::Texture>> textures;
  std::set<std::string> missing;
};
Cache& cache() {
  static Cache c;
  return c;
}
const engine::Color MAGENTA(1, 0, 1, 1);
}  // namespace

std::shared_ptr<engine::Texture> ArenaArt::tex(const std::string& path) {
  auto& c = cache();
  if (auto it = c.textures.find(path); it != c.textures.end()) return it->second;
  // A failed path is remembered as well, so later draws neither read the disk nor log again until
  // clear() runs.
  if (c.missing.count(path)) return nullptr;
  auto img = engine::load_png(engine::asset_path(std::string(FOLDER) + path + ".png"));
  if (!img) {
    c.missing.insert(path);
    engine::print_line("ArenaArt: gambar tidak ada: " + path);
    return nullptr;
  }
  auto t = engine::Texture::from_image(std::move(*img));
  c.textures[path] = t;
  return t;
}

void ArenaArt::draw(engine::CanvasItem& item, const std::string& path, const Rect2& rect) {
  if (auto t = tex(path))
    item.draw_texture_rect(t, rect);
  else
    item.draw_rect(rect, MAGENTA);
}

void ArenaArt::clear() {
  cache().textures.clear();
  cache().missing.clear();
}

void ArenaPicture::setup(std::string pic, Vec2 at, Vec2 drawn) {
  path = std::move(pic);
  position = at;
  size = drawn;
}

void ArenaPicture::draw() { ArenaArt::draw(*this, path, Rect2(size * -0.5, size)); }

void FxPicture::process(double dt) {
  ArenaPicture::process(dt);
  age += dt;
  const double grow = std::clamp(age / 0.18, 0.0, 1.0);
  // Overshooting ease: grow 0 gives 0 (scale 0.5), grow 0.5 gives about 1.09 (scale 1.15) and grow
  // 1 gives 1 (scale 1.1).
  const double back = 1 + 2.70158 * std::pow(grow - 1, 3) + 1.70158 * std::pow(grow - 1, 2);
  const double k = 0.5 + 0.6 * back;
  scale = Vec2(flip ? -k : k, k);
  modulate.a = std::clamp(1.0 - (age - 0.15) / 0.45, 0.0, 1.0);
  if (age >= 0.6) queue_free();
  queue_redraw();
}

void FxPicture::draw() { ArenaPicture::draw(); }

void PlatformArt::setup(const ArenaPlatform& p) {
  def = p;
  const double w = p.w * TILE, h = 70 + (p.rows - 1) * TILE;
  position = Vec2(p.x, p.y) * TILE;
  collision_layer = 1;
  collision_mask = 0;
  // The shape is placed by its centre, so the half-size offset keeps the node's position at the
  // top left corner of the box.
  add_shape(engine::Shape2D::rectangle(Vec2(w, h)), Vec2(w / 2, h / 2));
}

std::string PlatformArt::piece(int i) const {
  // Width 1 has to be tested first, because its only column is both the left and the right end.
  if (def.w == 1) return "small";
  if (i == 0) return "corner_left";
  if (i == def.w - 1) return "corner_right";
  return "center";
}

void PlatformArt::draw() {
  for (int i = 0; i < def.w; ++i) {
    const std::string base = "tiles/" + def.mat + "/";
    ArenaArt::draw(*this, base + piece(i), Rect2(i * TILE, -ART_UP, TILE, TILE));
    for (int r = 1; r < def.rows; ++r)
      ArenaArt::draw(*this, base + "edge", Rect2(i * TILE, -ART_UP + r * TILE, TILE, TILE));
  }
}

}  // namespace tumblo::arena
