#pragma once

#include <string>

#include "engine/io/json.hpp"
#include "src/stage/stage_view.hpp"
#include "src/ui/menu_stage.hpp"

namespace tumblo {

/// The menu stage in 3D: a live hero stage view filling the control, set up by the stage's
/// settings; taps on the hero start its reaction and are reported, drags turn it when allowed.
class MenuStageView : public MenuStage {
 public:
  /// A stage named `name` whose view is set up by `settings`.
  explicit MenuStageView(MenuStageSettings settings, std::string name = "Stage");
  /// The stage view.
  StageView* view() const { return _view; }

  bool has_hero() const override { return _view->hero() != nullptr; }
  double cheer_left() const override;
  engine::Rect2 hero_rect() const override;
  engine::Rect2 figure_rect() const override;

 protected:
  void apply_skin(int skin, const engine::Json& outfit) override;
  void apply_cheer(double seconds) override;
  bool apply_tap() override;
  void apply_hero_visible(bool v) override;
  void apply_preview(const std::string& item) override { _view->preview_polaris_item(item); }

 private:
  StageView* _view = nullptr;
};

}  // namespace tumblo
