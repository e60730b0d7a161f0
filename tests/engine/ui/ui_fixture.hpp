/*
 * Sets up a scene tree with a sized, themed GUI viewport and builds the input events that UI tests
 * feed to it. The event builders are static and touch no fixture state; click() is the one helper
 * that sends events itself. Time comes from the tree's fake clock, so tests advance it by hand.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/render/font.hpp"
#include "engine/ui/gui_viewport.hpp"

namespace engine::test {

// The font is loaded on the first call and shared afterwards; without TUMBLO_DATA_DIR the path
// starts at the working directory.
inline std::shared_ptr<Font> body_font() {
  static std::shared_ptr<Font> f = [] {
    const char* d = std::getenv("TUMBLO_DATA_DIR");
    return Font::load(std::string(d ? d : ".") + "/assets/fonts/Nunito-Regular.ttf");
  }();
  return f;
}

// A tree with a GUI viewport of 400 × 300 units and a theme with the body font.
struct UiFixture {
  SceneTree tree;
  GuiViewport* vp;
  UiFixture() {
    tree.use_fake_clock();
    vp = tree.root()->make_child<GuiViewport>("gui");
    vp->set_size(Vec2(400, 300));
    auto theme = std::make_shared<Theme>();
    theme->default_font = body_font();
    theme->default_font_size = 20;
    vp->set_theme(theme);
  }
  static InputEvent press(Vec2 p, bool down = true) {
    MouseButtonEvent e;
    e.button = MouseButton::Left;
    e.pressed = down;
    e.position = p;
    e.button_mask = down ? mouse_button_bit(MouseButton::Left) : 0;
    return InputEvent(e);
  }
  static InputEvent motion(Vec2 p, Vec2 rel = {}, unsigned mask = 0) {
    MouseMotionEvent e;
    e.position = p;
    e.relative = rel;
    e.button_mask = mask;
    return InputEvent(e);
  }
  static InputEvent key(Keycode k, bool ctrl = false, bool echo = false) {
    KeyEvent e;
    e.keycode = k;
    e.pressed = true;
    e.echo = echo;
    e.mods.ctrl = ctrl;
    return InputEvent(e);
  }
  static InputEvent text(const std::string& s) { return InputEvent(TextInputEvent{s}); }
  // Both events go out before the results are joined; with the calls written inside the ||, a
  // handled press would skip the release.
  bool click(Vec2 p) {
    bool a = vp->gui_input_event(press(p, true));
    bool b = vp->gui_input_event(press(p, false));
    return a || b;
  }
};

}  // namespace engine::test
