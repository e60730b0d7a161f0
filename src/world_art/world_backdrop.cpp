#include "src/world_art/world_backdrop.hpp"

#include <algorithm>

#include "engine/core/scene_tree.hpp"
#include "engine/render/texture.hpp"
#include "src/campaign/campaign.hpp"

namespace tumblo {

WorldBackdrop::WorldBackdrop() {
  mouse_filter = engine::MouseFilter::Ignore;
  clip_contents = true;
  set_anchors_preset(engine::LayoutPreset::FullRect);
}

WorldBackdrop& WorldBackdrop::setup(int world) {
  _world_no = std::clamp(world, 1, 30);
  _style = &WorldStyle::get_style(_world_no);
  return *this;
}

void WorldBackdrop::set_camera(engine::Vec2 c) { _cam = c; }

void WorldBackdrop::set_fx_enabled(bool on) { _fx_enabled = on; }

void WorldBackdrop::enter_tree() {
  if (!_style) setup(_world_no);
  // The world's catalogue colours, when the campaign service knows the world.
  if (const Campaign* campaign = Campaign::get(*tree())) {
    const auto& worlds = campaign->worlds();
    if (static_cast<int>(worlds.size()) >= _world_no) {
      const CampaignWorld& w = worlds[static_cast<size_t>(_world_no - 1)];
      if (!w.base.empty()) _base = engine::Color::hex(w.base, _base);
      if (!w.accent.empty()) _accent = engine::Color::hex(w.accent, _accent);
      if (!w.light.empty()) _light = engine::Color::hex(w.light, _light);
    }
  }
  queue_redraw();
}

void WorldBackdrop::draw() {
  if (!layers_enabled) return;
  draw_rect(engine::Rect2(engine::Vec2(), size()), _base);
}

engine::Future<std::shared_ptr<engine::Texture>> WorldBackdrop::bake_preview(engine::Control&, int,
                                                                              engine::Vec2,
                                                                              double) {
  return engine::Future<std::shared_ptr<engine::Texture>>::resolved(nullptr);
}

void WorldBackdrop::clear_cache() {}

}  // namespace tumblo
