#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/io/image.hpp"
#include "engine/math/rect2.hpp"
#include "engine/math/vec2.hpp"

namespace engine {

/// Pointer to the four bytes of pixel (x, y) (no bounds check).
inline uint8_t* pixel_ptr(Image& img, int x, int y) {
  return &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
}
/// Pointer to the four bytes of pixel (x, y) (no bounds check).
inline const uint8_t* pixel_ptr(const Image& img, int x, int y) {
  return &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
}
/// True when the picture holds no pixel.
inline bool image_empty(const Image& img) {
  return img.width <= 0 || img.height <= 0 || img.pixels.empty();
}

/// An integer pixel rectangle.
struct RectI {
  int x = 0;  ///< Left (px).
  int y = 0;  ///< Top (px).
  int w = 0;  ///< Width (px).
  int h = 0;  ///< Height (px).
  /// True when the rectangle has no area.
  bool empty() const { return w <= 0 || h <= 0; }
  /// Smallest rectangle holding both (an empty one is ignored).
  RectI merged(const RectI& o) const;
  bool operator==(const RectI&) const = default;
};

/// A picture the canvas can draw. Device independent: a render device uploads it on first use and
/// again when its version changes. An atlas texture is a region of a shared page texture.
class Texture {
 public:
  /// A texture holding a copy of `image`; `premultiplied` says the pixels already carry
  /// premultiplied alpha.
  static std::shared_ptr<Texture> from_image(Image image, bool premultiplied = false);
  /// A texture whose pixels are rendered by the GPU (a render target of `width` × `height` px).
  static std::shared_ptr<Texture> render_target(int width, int height);
  /// A region of another texture (no pixels copied).
  static std::shared_ptr<Texture> region_of(std::shared_ptr<Texture> page, RectI region);

  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Width (px).
  int width() const { return _region.w; }
  /// Height (px).
  int height() const { return _region.h; }
  /// Size (px).
  Vec2 size() const { return Vec2(_region.w, _region.h); }
  /// Unique id of this texture object.
  uint64_t id() const { return _id; }
  /// The texture that owns the pixel storage (this one unless it is a region).
  Texture* page() { return _page ? _page.get() : this; }
  /// The texture that owns the pixel storage (this one unless it is a region).
  const Texture* page() const { return _page ? _page.get() : this; }
  /// Shared pointer to the storage texture (null when this texture is its own page).
  const std::shared_ptr<Texture>& page_ptr() const { return _page; }
  /// Where this texture lies on its page (px).
  RectI region() const { return _region; }
  /// UV rectangle of this texture on its page (0…1).
  Rect2 uv_rect() const;
  /// True for a GPU render target.
  bool is_render_target() const { return page()->_render_target; }
  /// True when the page pixels carry premultiplied alpha.
  bool premultiplied() const { return page()->_premultiplied; }
  /// Linear filtering (true) or nearest.
  bool filter = true;

  /// CPU pixels of the page (empty for render targets until read back).
  const Image& image() const { return page()->_image; }
  /// Replaces the whole picture (a page only); bumps the version.
  void set_image(Image image);
  /// Writable page pixels: call mark_dirty after writing.
  Image& edit_image() { return page()->_image; }
  /// Records that a page area changed so the device uploads it.
  void mark_dirty(RectI area);
  /// Changes the size of a render target (its contents are lost).
  void resize_target(int width, int height);
  /// Counter bumped on every change of the pixels.
  uint64_t version() const { return page()->_version; }
  /// Changed page area since the device last took it (empty when all is uploaded).
  RectI dirty() const { return page()->_dirty; }
  /// Called by a device after uploading: clears the dirty area.
  void clear_dirty() { page()->_dirty = RectI{}; }

 protected:
  Texture();

 private:
  uint64_t _id;
  std::shared_ptr<Texture> _page;
  RectI _region;
  Image _image;
  bool _premultiplied = false;
  bool _render_target = false;
  uint64_t _version = 1;
  RectI _dirty;
};

/// Packs small pictures onto shared page textures (shelf packing) so draws with them batch
/// together.
class TextureAtlas {
 public:
  /// An atlas with square pages of `page_size` px and `padding` px between entries.
  explicit TextureAtlas(int page_size = 1024, int padding = 2);

  /// Copies `image` onto a page and answers the region texture; null when it does not fit a page.
  std::shared_ptr<Texture> add(const Image& image);
  /// Reserves an empty `w` × `h` area on a page (px); the page and area are answered.
  bool reserve(int w, int h, std::shared_ptr<Texture>& page, RectI& area);
  /// Number of pages in use.
  size_t page_count() const { return _pages.size(); }
  /// Page `i`.
  const std::shared_ptr<Texture>& page(size_t i) const { return _pages[i].texture; }
  /// Page size (px).
  int page_size() const { return _page_size; }

 private:
  struct Page {
    std::shared_ptr<Texture> texture;
    int shelf_y = 0, shelf_h = 0, cursor_x = 0;
  };
  int _page_size;
  int _padding;
  std::vector<Page> _pages;
};

}  // namespace engine
