#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"

namespace tumblo::account_ui {

/// Least height of the account dialogs' buttons and fields (px).
inline constexpr double CONTROL_HEIGHT = 48;

/// `text` without white space at both ends.
std::string stripped(const std::string& text);
/// A word-wrapped status label named `name` that fills the width.
std::unique_ptr<engine::Label> status_label(std::string_view name, std::string_view text,
                                            int size = 17);
/// A field named `name` with a placeholder, masked when `secret`, added to `column`.
engine::LineEdit* add_field(engine::BoxContainer* column, std::string_view name,
                            std::string_view placeholder, bool secret);
/// A button in the settings look named `name`, added to `column`, calling `cb` when pressed.
engine::Button* add_button(engine::BoxContainer* column, std::string_view name,
                           std::string_view text, std::function<void()> cb);
/// A check box named `name`, added to `column`.
engine::CheckButton* add_check(engine::BoxContainer* column, std::string_view name,
                               std::string_view text);

/// Lowers the caption's font size (down to 12 px) until the button is at most `max_width` wide;
/// a caption still too wide at 12 px is cut short with an ellipsis.
void fit_caption(engine::Button* button, double max_width);

/// fit_caption on every button below `root` (option buttons included).
void fit_captions(engine::Node& root, double max_width);

}  // namespace tumblo::account_ui
