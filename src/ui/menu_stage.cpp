/*
 * Keeps what was asked of the hero stage in this base class and passes each request on to an
 * apply_ hook that the drawing subclass implements. The request is stored before the hook runs, so
 * a getter read inside a hook gives the new value. make_menu_stage() picks the subclass.
 */
#include "src/ui/menu_stage.hpp"

#include "engine/core/scene_tree.hpp"
#include "src/shell/router.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/headless_menu_stage.hpp"

namespace tumblo {

MenuStage::MenuStage(MenuStageSettings settings, std::string name)
    : engine::Control(std::move(name)), _settings(std::move(settings)) {
  mouse_filter = engine::MouseFilter::Pass;
  _hero_visible = _settings.initial_hero_visible;
  // No hook runs here, since the subclass part is not constructed yet; enter_tree() applies this
  // skin later.
  if (_settings.initial_skin >= 0) {
    _skin = _settings.initial_skin;
    _outfit =
        _settings.initial_outfit.is_object() ? _settings.initial_outfit : engine::Json::object();
    _skin_given = true;
  }
}

void MenuStage::enter_tree() {
  engine::Control::enter_tree();
  if (_entered) return;
  _entered = true;
  // Reads the equipped skin unless the settings or an earlier show_skin() gave one; without a
  // GameState, skin 24 and an empty outfit stay.
  if (!_skin_given)
    if (const GameState* gs = tree() ? GameState::get(*tree()) : nullptr) {
      _skin = int(gs->active_skin());
      _outfit = engine::obj_of(gs->data(), "outfit");
    }
  _skin_given = true;
  // The drawn hero is built as the children enter, after this, with what is asked for now.
  apply_skin(_skin, _outfit);
}

void MenuStage::show_skin(int skin, const engine::Json& outfit) {
  _skin = skin;
  _outfit = outfit.is_object() ? outfit : engine::Json::object();
  _skin_given = true;
  apply_skin(_skin, _outfit);
}

void MenuStage::cheer(double seconds) {
  ++_cheers;
  apply_cheer(seconds);
}

bool MenuStage::tap() {
  return _hero_visible && apply_tap();
}

void MenuStage::set_hero_visible(bool v) {
  _hero_visible = v;
  apply_hero_visible(v);
}

void MenuStage::preview_item(const std::string& item) {
  _previewed = item;
  apply_preview(item);
}

std::unique_ptr<MenuStage> make_menu_stage(const engine::SceneTree* tree,
                                           const MenuStageSettings& settings,
                                           const std::string& name) {
  // A missing tree, router or maker, or a maker returning null, falls through to the headless
  // stage.
  if (tree)
    if (Router* r = Router::get(*tree))
      if (auto* maker = dynamic_cast<MenuStageMaker*>(r->app()))
        if (auto stage = maker->make_menu_stage(settings, name)) return stage;
  return std::make_unique<HeadlessMenuStage>(settings, name);
}

}  // namespace tumblo
