/*
 * Manages textures whose pixels, version and dirty area live on a page, and packs small pictures
 * onto shared pages. A region holds just a rectangle and a pointer to its page, so edits made
 * through it act on that page. The atlas reserves space, writes the pixels, marks the area dirty
 * and hands back a region.
 */
#include "engine/render/texture.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace engine {

namespace {
std::atomic<uint64_t> g_next_texture_id{1};
}  // namespace

RectI RectI::merged(const RectI& o) const {
  // Skipping empty rectangles matters for dirty tracking: a cleared area sits at (0, 0) and would
  // otherwise stretch the union to the page's corner.
  if (o.empty()) return *this;
  if (empty()) return o;
  int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
  return RectI{x0, y0, x1 - x0, y1 - y0};
}

Texture::Texture() : _id(g_next_texture_id++) {}

std::shared_ptr<Texture> Texture::from_image(Image image, bool premultiplied) {
  std::shared_ptr<Texture> t(new Texture());
  t->_region = RectI{0, 0, image.width, image.height};
  t->_image = std::move(image);
  t->_premultiplied = premultiplied;
  // The whole picture starts dirty, so the first upload covers all of it.
  t->_dirty = t->_region;
  return t;
}

std::shared_ptr<Texture> Texture::render_target(int width, int height) {
  std::shared_ptr<Texture> t(new Texture());
  t->_region = RectI{0, 0, std::max(1, width), std::max(1, height)};
  t->_render_target = true;
  t->_premultiplied = true;
  return t;
}

std::shared_ptr<Texture> Texture::region_of(std::shared_ptr<Texture> page, RectI region) {
  std::shared_ptr<Texture> t(new Texture());
  // A region of a region is flattened onto the real page, so page() needs a single step. Offset
  // (10, 5) inside a region at (100, 50) becomes (110, 55).
  if (page->_page) {
    region.x += page->_region.x;
    region.y += page->_region.y;
    page = page->_page;
  }
  t->_page = std::move(page);
  t->_region = region;
  t->filter = t->_page->filter;
  return t;
}

Rect2 Texture::uv_rect() const {
  const Texture* p = page();
  // The minimum of 1 avoids dividing by zero on an empty page. On a 1024 px page, x = 256 and w =
  // 128 give 0.25 and 0.125.
  double pw = std::max(1, p->_region.w), ph = std::max(1, p->_region.h);
  return Rect2(_region.x / pw, _region.y / ph, _region.w / pw, _region.h / ph);
}

void Texture::set_image(Image image) {
  Texture* p = page();
  p->_region = RectI{0, 0, image.width, image.height};
  p->_image = std::move(image);
  p->_version++;
  p->_dirty = p->_region;
}

void Texture::mark_dirty(RectI area) {
  Texture* p = page();
  p->_dirty = p->_dirty.merged(area);
  p->_version++;
}

void Texture::resize_target(int width, int height) {
  Texture* p = page();
  p->_region = RectI{0, 0, std::max(1, width), std::max(1, height)};
  p->_version++;
}

TextureAtlas::TextureAtlas(int page_size, int padding) : _page_size(page_size), _padding(padding) {}

// Shelf packing on the newest page: entries go left to right, and a full row starts a new shelf
// below the tallest entry. With padding 2, a 30 × 20 entry takes 34 × 24, so the first lands at
// (2, 2) and the next at (36, 2).
bool TextureAtlas::reserve(int w, int h, std::shared_ptr<Texture>& page, RectI& area) {
  int pw = w + 2 * _padding, ph = h + 2 * _padding;
  if (pw > _page_size || ph > _page_size) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (_pages.empty() || attempt == 1) {
      Page p;
      p.texture = Texture::from_image(Image(_page_size, _page_size), true);
      _pages.push_back(std::move(p));
    }
    Page& pg = _pages.back();
    if (pg.cursor_x + pw > _page_size) {
      pg.shelf_y += pg.shelf_h;
      pg.shelf_h = 0;
      pg.cursor_x = 0;
    }
    // When the page has no height left, the second attempt opens a new one; earlier pages are not
    // searched again.
    if (pg.shelf_y + ph > _page_size) continue;
    area = RectI{pg.cursor_x + _padding, pg.shelf_y + _padding, w, h};
    pg.cursor_x += pw;
    pg.shelf_h = std::max(pg.shelf_h, ph);
    page = pg.texture;
    return true;
  }
  return false;
}

std::shared_ptr<Texture> TextureAtlas::add(const Image& image) {
  std::shared_ptr<Texture> page;
  RectI area;
  if (!reserve(image.width, image.height, page, area)) return nullptr;
  Image& dst = page->edit_image();
  // Pages store premultiplied pixels; edges are extruded into the padding so filtering never
  // bleeds.
  auto put = [&](int dx, int dy, const uint8_t* s) {
    if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) return;
    uint8_t* d = pixel_ptr(dst, dx, dy);
    unsigned a = s[3];
    // Adding 127 rounds to nearest: 200 at alpha 128 becomes 100.
    d[0] = static_cast<uint8_t>((s[0] * a + 127) / 255);
    d[1] = static_cast<uint8_t>((s[1] * a + 127) / 255);
    d[2] = static_cast<uint8_t>((s[2] * a + 127) / 255);
    d[3] = static_cast<uint8_t>(a);
  };
  for (int y = -_padding; y < image.height + _padding; ++y) {
    // Clamping the source coordinate repeats the nearest edge pixel throughout the padding.
    int sy = std::clamp(y, 0, image.height - 1);
    for (int x = -_padding; x < image.width + _padding; ++x) {
      int sx = std::clamp(x, 0, image.width - 1);
      put(area.x + x, area.y + y, pixel_ptr(image, sx, sy));
    }
  }
  // The dirty area includes the padding, because the extruded edges must be uploaded too.
  page->mark_dirty(
      RectI{area.x - _padding, area.y - _padding, area.w + 2 * _padding, area.h + 2 * _padding});
  return Texture::region_of(page, area);
}

}  // namespace engine
