/*
 * Builds the styled controls shared by dialogs and shrinks captions that are too wide. The add
 * functions create a control inside a column and return a plain pointer to it, while the status
 * label is handed over for the caller to place. Caption fitting measures the real button after
 * each change, so it belongs after text and style are set.
 */
#include "src/ui/account/account_widgets.hpp"

#include <utility>
#include <vector>

#include "src/ui/settings_screen.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo::account_ui {

using engine::Color;
using engine::Vec2;

namespace {

/// Smallest caption size fit_caption lowers a caption to, and the mark of a shortened caption.
constexpr int MIN_CAPTION_SIZE = 12;
constexpr const char* ELLIPSIS = "…";

}  // namespace

std::string stripped(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Text made of white space alone ends here; the search from the back below can then rely on
  // finding a character.
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::unique_ptr<engine::Label> status_label(std::string_view name, std::string_view text,
                                            int size) {
  auto l = UIKit::label(text, "", size, Color::hex("315378"));
  l->set_name(std::string(name));
  l->set_autowrap_mode(engine::AutowrapMode::Word);
  l->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  return l;
}

engine::LineEdit* add_field(engine::BoxContainer* column, std::string_view name,
                            std::string_view placeholder, bool secret) {
  auto* f = column->make_child<engine::LineEdit>(std::string(name));
  f->set_placeholder(std::string(placeholder));
  f->set_secret(secret);
  f->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  f->set_custom_minimum_size(Vec2(0, CONTROL_HEIGHT));
  return f;
}

engine::Button* add_button(engine::BoxContainer* column, std::string_view name,
                           std::string_view text, std::function<void()> cb) {
  auto* b = column->make_child<engine::Button>(std::string(text), std::string(name));
  SettingsScreen::_style_settings_button(b);
  b->set_custom_minimum_size(Vec2(0, CONTROL_HEIGHT));
  b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  UIKit::juice(b);
  b->pressed.connect(b, std::move(cb));
  return b;
}

engine::CheckButton* add_check(engine::BoxContainer* column, std::string_view name,
                               std::string_view text) {
  auto* b = column->make_child<engine::CheckButton>(std::string(text), std::string(name));
  b->set_custom_minimum_size(Vec2(0, 40));
  b->add_theme_color_override("font_color", Color::hex("315378"));
  return b;
}

void fit_caption(engine::Button* b, double max_width) {
  if (!b) return;
  // Each pass sets one size less and measures again: from 15 it tries 14, 13 and 12, stopping at
  // the first that fits. The size is not raised again if a shorter text is set later.
  for (int px = b->get_theme_font_size("font_size"); px > MIN_CAPTION_SIZE &&
                                                     b->get_minimum_size().x > max_width;
       --px)
    b->add_theme_font_size_override("font_size", px - 1);
  if (b->get_minimum_size().x <= max_width || b->text().empty()) return;
  // The longest start of the caption that fits with the ellipsis, cut between characters.
  const std::string full = b->text();
  std::vector<size_t> cuts;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so no cut is allowed before them. For
  // "aé" (61 C3 A9) the one cut is 1.
  for (size_t i = 1; i < full.size(); ++i)
    if ((static_cast<unsigned char>(full[i]) & 0xC0) != 0x80) cuts.push_back(i);
  auto shortened = [&full](size_t cut) {
    std::string s = full.substr(0, cut);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
    return s + ELLIPSIS;
  };
  // Binary search, relying on longer starts being wider. Rounding mid up matters: with lo = 3 and
  // hi = 4 it tests 4, whereas rounding down would test 3 forever.
  size_t lo = 0, hi = cuts.size();  // the first `lo` cuts fit
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    b->set_text(shortened(cuts[mid - 1]));
    if (b->get_minimum_size().x <= max_width)
      lo = mid;
    else
      hi = mid - 1;
  }
  // The last caption probed may have been too wide, so the best one is set again. When not even
  // one character fits, the ellipsis stands alone.
  b->set_text(lo > 0 ? shortened(cuts[lo - 1]) : std::string(ELLIPSIS));
}

void fit_captions(engine::Node& root, double max_width) {
  // Goes through the whole subtree, including children of buttons; `root` itself is not fitted.
  for (const auto& c : root.children()) {
    if (auto* b = dynamic_cast<engine::Button*>(c.get())) fit_caption(b, max_width);
    fit_captions(*c, max_width);
  }
}

}  // namespace tumblo::account_ui
