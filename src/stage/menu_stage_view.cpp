/*
 * Connects the generic menu stage to a live 3D view. The constructor copies the stage settings,
 * skin and outfit into a StageView before adding it as a child, and the apply methods forward
 * later requests to that view or its hero. Hero taps travel the other way, re-emitted as this
 * control's own signal.
 */
#include "src/stage/menu_stage_view.hpp"

namespace tumblo {

MenuStageView::MenuStageView(MenuStageSettings settings, std::string name)
    : MenuStage(std::move(settings), std::move(name)) {
  // Read back from the base class because the parameter has been moved from by now.
  const MenuStageSettings& s = this->settings();
  auto view = std::make_unique<StageView>();
  view->variant = s.variant;
  view->transparent = s.transparent;
  view->camera_preset = s.camera_preset;
  view->allow_rotate = s.allow_rotate;
  view->tap_zone = s.tap_zone;
  view->auto_wave_override = s.auto_wave_override;
  view->headroom = s.headroom;
  view->initial_hero_visible = s.initial_hero_visible;
  view->initial_skin = skin();
  view->initial_outfit = outfit();
  view->set_anchors_preset(engine::LayoutPreset::FullRect);
  _view = add_child(std::move(view));
  _view->hero_tapped.connect(this, [this] { hero_tapped.emit(); });
}

double MenuStageView::cheer_left() const {
  const HeroActor* h = _view->hero();
  return h ? h->wave_left() : 0.0;
}

engine::Rect2 MenuStageView::hero_rect() const {
  // The tap zone is in fractions of the view size: x 0.25 and width 0.5 in a view 400 wide at x 0
  // give a rectangle from 100 to 300.
  const engine::Rect2& z = _view->tap_zone;
  const engine::Vec2 s = _view->size();
  return engine::Rect2(_view->position().x + z.position.x * s.x,
                       _view->position().y + z.position.y * s.y, z.size.x * s.x, z.size.y * s.y);
}

engine::Rect2 MenuStageView::figure_rect() const {
  const engine::Rect2 box = _view->hero_box();
  // A hidden hero or an empty box yields an empty rectangle, without the view's offset.
  if (!hero_visible() || box.size.x <= 0 || box.size.y <= 0) return {};
  return engine::Rect2(_view->position() + box.position, box.size);
}

void MenuStageView::apply_skin(int skin, const engine::Json& outfit) {
  // Before the view is in the tree its first skin stands for the request.
  _view->initial_skin = skin;
  _view->initial_outfit = outfit;
  _view->show_skin(skin, outfit);
}

void MenuStageView::apply_cheer(double seconds) {
  if (HeroActor* h = _view->hero()) h->cheer(seconds);
}

bool MenuStageView::apply_tap() {
  HeroActor* h = _view->hero();
  return h && h->tap();
}

void MenuStageView::apply_hero_visible(bool v) {
  // Before the view is in the tree its first visibility stands for the request.
  _view->initial_hero_visible = v;
  _view->set_hero_visible(v);
}

}  // namespace tumblo
