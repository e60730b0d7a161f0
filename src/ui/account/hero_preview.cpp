#include "src/ui/account/hero_preview.hpp"

#include "engine/core/scene_tree.hpp"
#include "src/app/router.hpp"
#include "src/ui/bridges/portrait_stage.hpp"

namespace tumblo {
namespace {

/// The preview without a 3D maker: the hero's portrait on the 2D stage.
class PortraitHeroPreview : public HeroPreview {
 public:
  PortraitHeroPreview() {
    _stage = make_child<PortraitStage>();
    _stage->set_anchors_preset(engine::LayoutPreset::FullRect);
  }

 protected:
  void apply_skin(int skin, const engine::Json& outfit) override { _stage->show_skin(skin, outfit); }
  void apply_cheer() override {
    if (StageHero* h = _stage->hero()) h->cheer();
  }
  void apply_preview(const std::string&) override {}

 private:
  PortraitStage* _stage = nullptr;
};

}  // namespace

void HeroPreview::show_skin(int skin, const engine::Json& outfit) {
  _skin = skin;
  _outfit = outfit.is_object() ? outfit : engine::Json::object();
  apply_skin(_skin, _outfit);
}

void HeroPreview::cheer() {
  ++_cheers;
  apply_cheer();
}

void HeroPreview::preview_item(const std::string& item) {
  _previewed = item;
  apply_preview(item);
}

std::unique_ptr<HeroPreview> make_hero_preview(const engine::SceneTree* tree, engine::Vec2 min_size,
                                               int skin, const engine::Json& outfit) {
  std::unique_ptr<HeroPreview> p;
  if (tree)
    if (Router* r = Router::get(*tree))
      if (auto* maker = dynamic_cast<HeroPreviewMaker*>(r->app())) p = maker->make_hero_preview(skin, outfit);
  if (!p) p = std::make_unique<PortraitHeroPreview>();
  p->set_custom_minimum_size(min_size);
  p->show_skin(skin, outfit);
  return p;
}

}  // namespace tumblo
