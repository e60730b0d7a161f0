#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/text_paragraph.hpp"
#include "engine/ui/control.hpp"

namespace engine {

class BaseButton;

/// Toggle buttons of which at most one is pressed: pressing one releases the others.
class ButtonGroup {
 public:
  /// Lets a press on the pressed button release it (the group may end with none pressed).
  bool allow_unpress = false;
  /// The pressed member, or null.
  BaseButton* pressed_button() const;
  /// The members in joining order.
  const std::vector<BaseButton*>& buttons() const { return _buttons; }
  /// Emitted with the member that was pressed.
  Signal<BaseButton*> pressed;

 private:
  friend class BaseButton;
  std::vector<BaseButton*> _buttons;
};

/// Look of a button at a moment.
enum class ButtonDrawMode { Normal, Pressed, Hover, Disabled, HoverPressed };

/// A clickable control: press and release inside activates it (or press, with ActionMode::Press);
/// toggle mode flips `button_pressed`; a group makes toggles exclusive. Space or Enter activates
/// a focused button.
class BaseButton : public Control {
 public:
  /// When a click activates.
  enum class ActionMode { Press, Release };

  /// A button named `name`.
  explicit BaseButton(std::string name = "BaseButton");
  ~BaseButton() override;

  /// Enables or disables; a disabled button ignores input and shows its disabled look.
  void set_disabled(bool d);
  /// True when disabled.
  bool disabled() const { return _disabled; }
  /// Makes clicks flip the pressed state.
  bool toggle_mode = false;
  /// When a click activates.
  ActionMode action_mode = ActionMode::Release;
  /// Sets the pressed state of a toggle (emits toggled when it changes; releases group mates).
  void set_pressed(bool p);
  /// Sets the pressed state without emitting anything.
  void set_pressed_no_signal(bool p);
  /// The toggle state.
  bool is_pressed() const { return _pressed; }
  /// Joins a group (null leaves it).
  void set_button_group(std::shared_ptr<ButtonGroup> g);
  /// The group.
  const std::shared_ptr<ButtonGroup>& button_group() const { return _group; }
  /// The current look.
  ButtonDrawMode draw_mode() const;
  /// True while the pointer holds the button down.
  bool is_held() const { return _held; }

  /// Emitted when activated.
  Signal<> pressed;
  /// Emitted when the toggle state changes, with the new state.
  Signal<bool> toggled;
  /// Emitted when the pointer presses it.
  Signal<> button_down;
  /// Emitted when the pointer lets go.
  Signal<> button_up;

  void gui_input(const InputEvent& e) override;
  void mouse_hover_changed(bool inside) override;

 private:
  void _activate();
  bool _disabled = false;
  bool _pressed = false;
  bool _held = false;
  std::shared_ptr<ButtonGroup> _group;
};

/// A button with a caption and an optional icon, drawn with the theme's per-state style boxes
/// ("normal", "hover", "pressed", "hover_pressed", "disabled", "focus") and font colours
/// ("font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color",
/// "font_disabled_color", "font_focus_color"); constants "h_separation", "icon_max_width",
/// "outline_size" and colour "font_outline_color".
class Button : public BaseButton {
 public:
  /// A button with `text`.
  explicit Button(std::string text = {}, std::string name = "Button");
  /// Sets the caption.
  void set_text(std::string t);
  /// The caption.
  const std::string& text() const { return _text; }
  /// Sets the icon.
  void set_icon(std::shared_ptr<Texture> t);
  /// The icon.
  const std::shared_ptr<Texture>& icon() const { return _icon; }
  /// Draw no style box (only text and icon).
  bool flat = false;
  /// Caption alignment.
  HAlign alignment = HAlign::Center;
  /// Icon scaled to fit the button's height instead of its size.
  bool expand_icon = false;
  /// Modulate of the icon.
  Color icon_modulate{1, 1, 1, 1};

  /// The style box of the current look.
  std::shared_ptr<StyleBox> current_style() const;
  /// The font colour of the current look.
  Color current_font_color() const;
  /// Where the caption is drawn (local px), for tests.
  Rect2 text_rect() const { return _text_rect; }

  Vec2 get_minimum_size() const override;
  void draw() override;
  std::vector<std::string_view> theme_types() const override { return {"Button"}; }

 protected:
  /// Width kept free at the right for a subclass's indicator (px).
  virtual double right_reserve() const { return 0; }
  /// Draws a subclass's indicator inside `content`.
  virtual void draw_indicator(const Rect2& content) { (void)content; }

 private:
  void _sync() const;
  Vec2 _icon_size(double avail_h) const;
  std::string _text;
  std::shared_ptr<Texture> _icon;
  mutable TextParagraph _para;
  Rect2 _text_rect;
};

/// A toggle with a switch picture: icons "checked", "unchecked", "checked_disabled",
/// "unchecked_disabled" drawn at the right.
class CheckButton : public Button {
 public:
  /// A switch with a caption.
  explicit CheckButton(std::string text = {}, std::string name = "CheckButton");
  std::vector<std::string_view> theme_types() const override { return {"CheckButton", "Button"}; }
  Vec2 get_minimum_size() const override;

 protected:
  double right_reserve() const override;
  void draw_indicator(const Rect2& content) override;

 private:
  std::shared_ptr<Texture> _current_icon() const;
};

}  // namespace engine
