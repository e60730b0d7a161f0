#pragma once

#include <string>

#include "engine/render/text_paragraph.hpp"
#include "engine/ui/control.hpp"

namespace engine {

/// A one-line text field: typed text (text input events), caret keys, Backspace/Delete, Ctrl+A
/// selects all, Enter submits; a maximum length in characters, placeholder text and masked input
/// for passwords; the text sits at the left, the centre or the right of the field. Theme (type
/// "LineEdit"): style boxes "normal", "focus", "read_only"; colours
/// "font_color", "font_placeholder_color", "caret_color", "selection_color"; font, font_size.
class LineEdit : public Control {
 public:
  /// An empty field.
  explicit LineEdit(std::string name = "LineEdit");

  /// Replaces the text (cut to max_length); the caret goes to the end. Emits nothing.
  void set_text(std::string t);
  /// The text (UTF-8).
  const std::string& text() const { return _text; }
  /// Shown while the text is empty.
  void set_placeholder(std::string p);
  /// The placeholder.
  const std::string& placeholder() const { return _placeholder; }
  /// Largest number of characters (0: unlimited); longer text is cut.
  void set_max_length(int n);
  /// The maximum length.
  int max_length() const { return _max_length; }
  /// Shows every character as secret_character.
  void set_secret(bool on);
  /// True for masked input.
  bool secret() const { return _secret; }
  /// The masking character.
  std::string secret_character = "•";
  /// Places the text (and the placeholder) in the field; Fill counts as Left.
  void set_horizontal_alignment(HAlign a);
  /// The text's placement.
  HAlign horizontal_alignment() const { return _align; }
  /// Accepts typing.
  bool editable = true;
  /// Selects the whole text when focus arrives.
  bool select_all_on_focus = false;

  /// Selects everything.
  void select_all();
  /// Clears the selection.
  void deselect();
  /// True when some text is selected.
  bool has_selection() const { return _sel_from != _sel_to; }
  /// The selected text.
  std::string selected_text() const;
  /// Caret position in characters.
  int caret_column() const { return _caret; }
  /// Moves the caret (clamped).
  void set_caret_column(int c);
  /// Inserts text at the caret, replacing the selection (as typing does; emits text_changed).
  void insert_text_at_caret(const std::string& s);

  /// Emitted after the user changed the text.
  Signal<const std::string&> text_changed;
  /// Emitted when Enter is pressed.
  Signal<const std::string&> text_submitted;
  /// Emitted when typing was refused because the text is at max_length.
  Signal<const std::string&> text_change_rejected;

  Vec2 get_minimum_size() const override;
  void draw() override;
  void gui_input(const InputEvent& e) override;
  /// A sideways drag is the field's own (its caret and text); an up-and-down one and the wheel
  /// go to a scroll area around it.
  PointerClaims pointer_claims() const override { return {true, false, false}; }
  void focus_changed(bool focused) override;
  /// The field clips what it draws: text longer than the field stays inside it.
  bool clips_own_drawing() const override { return true; }
  std::vector<std::string_view> theme_types() const override { return {"LineEdit"}; }

 private:
  std::string _shown() const;
  double _text_x(const Rect2& content, double text_width) const;
  void _delete_selection();
  void _changed();
  std::string _text;
  std::u32string _cps;
  std::string _placeholder;
  int _max_length = 0;
  bool _secret = false;
  HAlign _align = HAlign::Left;
  int _caret = 0;
  int _sel_from = 0, _sel_to = 0;
  double _scroll_x = 0;  // px the text is moved left so that the caret of a focused field shows
  mutable TextParagraph _para;
};

}  // namespace engine
