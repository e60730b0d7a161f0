/*
 * Turns a line of text into a textured quad that is cached between calls. add_draw_items calls
 * rebuild, which compares a signature of the inputs with the last one and, when it differs, shapes
 * the text, copies glyph coverage from the font's pages into one image and makes a new mesh and
 * material. Without a font or text there is no mesh, and no item is added.
 */
#include "engine/scene3d/label_3d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/font.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene3d/material.hpp"
#include "engine/scene3d/mesh.hpp"

namespace engine {

Vec2 Label3D::text_size() const { return font ? font->string_size(text, font_size) : Vec2(); }

void Label3D::rebuild() const {
  char sig[160];
  std::snprintf(sig, sizeof sig, "%p|%d|%.9g|%.6g,%.6g,%.6g,%.6g|", static_cast<const void*>(font.get()), font_size,
                pixel_size, modulate.r, modulate.g, modulate.b, modulate.a);
  // The separators keep the signature from ever being empty, so the first call cannot match the
  // empty initial value.
  std::string signature = sig + text;
  if (signature == _signature) return;
  _signature = signature;
  _mesh.reset();
  _material.reset();
  if (!font || text.empty()) return;
  int ascent = static_cast<int>(std::ceil(font->ascent(font_size)));
  int h = std::max(1, static_cast<int>(std::ceil(font->height(font_size))));
  // The two extra columns, with the pen starting at 1, leave a pixel of margin on each side.
  int w = std::max(1, static_cast<int>(std::ceil(font->string_size(text, font_size).x)) + 2);
  // White everywhere, so filtering at the glyph edges never pulls in black.
  auto img = std::make_shared<Image>(w, h, Color(1, 1, 1, 0));
  double pen = 1.0;
  for (const ShapedGlyph& sg : font->shape(text, font_size)) {
    const Font* f = sg.font ? sg.font : font.get();
    const GlyphImage& gi = f->glyph(sg.index, font_size);
    if (gi.page) {
      const Image& page = gi.page->image();
      int ox = static_cast<int>(std::lround(pen + sg.x_offset)) + gi.left;
      // Image rows grow downward from the top of the line: an ascent of 30 and gi.top of 22 with
      // no offset put the glyph's first row at 8.
      int oy = ascent - gi.top - static_cast<int>(std::lround(sg.y_offset));
      for (int y = 0; y < gi.region.h; ++y) {
        for (int x = 0; x < gi.region.w; ++x) {
          // Atlas glyphs are premultiplied white: alpha is the coverage.
          uint8_t cov = page.get_rgba8(gi.region.x + x, gi.region.y + y)[3];
          auto dst = img->get_rgba8(ox + x, oy + y);
          // Keeps the larger coverage where glyph boxes overlap, so a later glyph's empty pixels
          // do not erase an earlier one.
          if (cov > dst[3]) img->set_rgba8(ox + x, oy + y, {255, 255, 255, cov});
        }
      }
    }
    pen += sg.advance;
  }
  MeshArrays quad;
  // With w 102, h 40 and pixel_size 0.005 the quad reaches 0.255 to each side and 0.1 up and down.
  double hw = w * pixel_size * 0.5, hh = h * pixel_size * 0.5;
  quad.positions = {{-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {-hw, -hh, 0}};
  quad.normals.assign(4, Vec3(0, 0, 1));
  quad.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  quad.indices = {0, 1, 2, 0, 2, 3};  // clockwise seen from +z
  _mesh = std::make_shared<ArrayMesh>();
  _mesh->add_surface(std::move(quad));
  _material = std::make_shared<Material>();
  _material->albedo = modulate;
  _material->albedo_texture = img;
  _material->unshaded = true;
  _material->transparency = Transparency::Alpha;
  // Written depth would let the quad's clear pixels hide things drawn later behind them.
  _material->depth_write = false;
  _material->cull = CullMode::Disabled;
  _material->texture_repeat = false;
  _material->filter = TextureFilter::LinearMipmap;
}

void Label3D::add_draw_items(const Transform3D& global, std::vector<DrawItem>& out) const {
  rebuild();
  if (!_mesh) return;
  DrawItem d;
  d.mesh = _mesh.get();
  d.own_mesh = _mesh;
  d.own_material = _material;
  d.material_override = _material;
  d.transform = global;
  d.billboard = billboard;
  out.push_back(std::move(d));
}

}  // namespace engine
