/*
 * Rounds the corners of everything inside the frame with a shader instead of a drawn shape. Each
 * frame, process() makes all canvas items below use the parent's material and passes the frame's
 * rectangle and radius to the shader, which fades out pixels beyond the rounded edge.
 */
#include "src/ui/components/rounded_clip.hpp"

#include "engine/canvas/canvas_viewport.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {

namespace {

// Multiplies the children's colours by the coverage of the rounded rectangle (screen px).
const char* MASK_SHADER = R"(
uniform vec4 u_rect;
uniform float u_radius;
vec4 shade(vec2 uv, vec4 color) {
  vec4 c = sample_texture(uv) * color;
  vec2 half_size = u_rect.zw * 0.5;
  vec2 q = abs(screen_position() - (u_rect.xy + half_size)) - (half_size - vec2(u_radius));
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - u_radius;
  return c * clamp(0.5 - d, 0.0, 1.0);
}
)";

// Every level needs the flag, because an item takes the material of its direct parent. Running
// this each frame also covers children added later.
void inherit_mask(engine::Node* n) {
  for (const auto& ch : n->children()) {
    if (auto* ci = dynamic_cast<engine::CanvasItem*>(ch.get())) ci->use_parent_material = true;
    inherit_mask(ch.get());
  }
}

}  // namespace

RoundedClip::RoundedClip() : engine::PanelContainer() {
  set_name("RoundedClip");
  mouse_filter = engine::MouseFilter::Pass;
  clip_contents = true;
  // All clips share one shader, but each has its own material because the rectangle and radius
  // differ.
  static auto shader = std::make_shared<engine::CanvasShader>(MASK_SHADER);
  _mask = std::make_shared<engine::CanvasMaterial>(shader);
  material = _mask;
}

void RoundedClip::set_radius(int r) {
  radius = r;
  _apply();
}

void RoundedClip::enter_tree() {
  engine::PanelContainer::enter_tree();
  _apply();
}

void RoundedClip::_apply() {
  auto sb = ThemeBuilder::box(engine::Color(1, 1, 1, 1), radius);
  sb->corner_detail = 10;
  sb->set_content_margins(0, 0, 0, 0);
  add_theme_stylebox_override("panel", sb);
}

void RoundedClip::process(double) {
  inherit_mask(this);
  const engine::Rect2 r = global_rect();
  // The shader compares screen pixels, so canvas units are scaled first: radius 18 at a content
  // scale of 1.5 becomes 27. Color only serves to carry the four rectangle values.
  double k = 1.0;
  if (auto* vp = viewport()) k = vp->content_scale();
  _mask->set_uniform("u_rect",
                     engine::Color(r.position.x * k, r.position.y * k, r.size.x * k, r.size.y * k));
  _mask->set_uniform("u_radius", static_cast<float>(radius * k));
}

}  // namespace tumblo
