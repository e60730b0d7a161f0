/*
 * Builds a full-height strip, 420 px wide, at the left edge of its host, and keeps at most one
 * live drawer per host by looking it up under its node name. The column holds a title, the offline
 * text and a button that calls close. Closing emits the signal first, then fades the panel out and
 * queues it for deletion.
 */
#include "src/ui/bridges/friends_drawer_stand_in.hpp"

#include "engine/core/scene_tree.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

using engine::Color;

FriendsDrawerStandIn::FriendsDrawerStandIn(std::string start_tab)
    : engine::PanelContainer(std::string(NODE_NAME)), _tab(std::move(start_tab)) {
  set_anchor(engine::Side::Top, 0);
  set_anchor(engine::Side::Bottom, 1);
  set_anchor(engine::Side::Left, 0);
  set_anchor(engine::Side::Right, 0);
  set_offset(engine::Side::Right, 420);
  add_theme_stylebox_override(
      "panel", V3::flat(Color::hex(V3::OCEAN_DEEP), 0, Color::hex(V3::INK), 3, {24, 24, 24, 24}));
  auto* col = make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 14);
  auto title = V3::text("TEMAN", 30, Color::hex(V3::CREAM), true, Color::hex(V3::INK));
  title->set_name("Title");
  col->add_child(std::move(title));
  auto body = UIKit::label(OFFLINE_TEXT, "", 18, Color(1, 1, 1, 0.9));
  body->set_autowrap_mode(engine::AutowrapMode::Word);
  body->set_name("Body");
  col->add_child(std::move(body));
  col->add_child(V3::wide("", "Tutup", "pink", [this] { close(); }, {160, 56}));
}

FriendsDrawerStandIn* FriendsDrawerStandIn::open_on(engine::Node* host, std::string_view tab) {
  if (!host) return nullptr;
  // A drawer that is still fading out keeps its node name, so closing() rules it out and a fresh
  // one is added.
  if (auto* open = host->find_as<FriendsDrawerStandIn>(NODE_NAME); open && !open->closing()) {
    open->set_tab(std::string(tab));
    return open;
  }
  return host->add_child(std::make_unique<FriendsDrawerStandIn>(std::string(tab)));
}

void FriendsDrawerStandIn::close() {
  if (_closing) return;
  // Set before the signal goes out, so a listener that calls close again returns at once.
  _closing = true;
  closed.emit();
  if (UIKit::reduced_motion(this) || !tree()) {
    queue_free();
    return;
  }
  create_tween().tween_property(&modulate, Color(1, 1, 1, 0), SLIDE_OUT);
  // The drawer is passed as an argument, not captured: arguments are copied into the coroutine
  // frame, while captures would die with the temporary lambda at the first co_await.
  start([](FriendsDrawerStandIn* self) -> engine::Task {
    co_await self->tree()->wait(SLIDE_OUT);
    self->queue_free();
  }(this));
}

}  // namespace tumblo
