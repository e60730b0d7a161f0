#pragma once

// Helpers of the social screen tests: typing into fields, finding controls under a node and
// stepping a roulette on a fixed step.
#include <string>
#include <vector>

#include "engine/input/input_event.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/line_edit.hpp"
#include "src/online/net_client.hpp"
#include "src/social/friends_drawer.hpp"
#include "src/social/map_roulette.hpp"
#include "src/social/party_screen.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace tumblo::test {

inline PartyScreen* party_screen(ScreenRig& r) {
  return dynamic_cast<PartyScreen*>(r.router().current());
}

// Taps the field, selects what it holds (Ctrl+A) and types `text` over it as the keyboard would.
inline void type_into(ScreenRig& r, engine::LineEdit* f, const std::string& text) {
  ASSERT_NE(f, nullptr);
  r.tap(f);
  engine::KeyEvent k;
  k.keycode = engine::Keycode::A;
  k.pressed = true;
  k.mods.ctrl = true;
  r.dispatcher.dispatch(k);
  k.pressed = false;
  r.dispatcher.dispatch(k);
  r.dispatcher.dispatch(engine::TextInputEvent{text});
  r.frames(1.0 / 60);
}

// The drawer's control `name` (null when missing).
template <class T = engine::Control>
T* in_drawer(PartyScreen* s, std::string_view name) {
  FriendsDrawer* d = s ? s->drawer() : nullptr;
  return d ? d->find_as<T>(name) : nullptr;
}

// The text of a label `name` under `n`.
inline std::string label_text(engine::Node* n, std::string_view name) {
  auto* l = n ? n->find_as<engine::Label>(name) : nullptr;
  return l ? l->text() : "<none>";
}

// Every text in the host's toast column.
inline std::vector<std::string> toast_texts(ScreenRig& r) {
  std::vector<std::string> out;
  std::vector<engine::Node*> stack = {r.host->toasts()};
  while (!stack.empty()) {
    engine::Node* n = stack.back();
    stack.pop_back();
    if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->text());
    for (const auto& c : n->children()) stack.push_back(c.get());
  }
  return out;
}

// Feeds one server message to the game's Net as if it came over the wire.
inline void feed(ScreenRig& r, const engine::Json& m) {
  NetClient::get(r.tree)->handle_packet(engine::dump_json(m));
}

}  // namespace tumblo::test
