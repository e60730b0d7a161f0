/*
 * Builds small widgets as detached controls handed to the caller, and runs short scale and fade
 * animations on controls that already exist. Settings and audio are looked up through the scene
 * tree at the moment they are needed, so a missing tree or service just means full motion, no
 * click and no buzz. Press feedback and the entrance animation share one tween per control, kept
 * in a helper child node: starting one ends the other, so two never write the same scale. The
 * number format and the inset conversions are plain calculations.
 */
#include "src/ui/ui_kit.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/data/data_db.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/settings.hpp"
#include "src/ui/components/currency_display.hpp"
#include "src/ui/components/gloss_badge.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;

// Holds the control's current UI animation (a plain node: containers do not lay it out).
class UiTweenHolder : public engine::Node {
 public:
  // _retween finds the holder by this name, so both must change together.
  UiTweenHolder() : engine::Node("_ui_tween") {}
  engine::TweenRef tween;
};

// Falls back to the current tree, so a null node or a control not yet added to a tree can still
// reach the settings.
Settings* settings_of(const engine::Node* n) {
  engine::SceneTree* t = n && n->tree() ? n->tree() : engine::SceneTree::current();
  return t ? Settings::get(*t) : nullptr;
}

AudioHub* audio_of(const engine::Node* n) {
  engine::SceneTree* t = n && n->tree() ? n->tree() : engine::SceneTree::current();
  return t ? AudioHub::get(*t) : nullptr;
}

}  // namespace

bool UIKit::reduced_motion(const engine::Node* anywhere) {
  Settings* s = settings_of(anywhere);
  return s && s->reduced_motion();
}

std::shared_ptr<engine::Texture> UIKit::currency_texture(std::string_view currency) {
  if (currency == "diamond") return ThemeBuilder::load_texture(DIAMOND_TEX);
  if (currency == "token") return ThemeBuilder::load_texture(TOKEN_TEX);
  return ThemeBuilder::load_texture(COIN_TEX);
}

std::unique_ptr<UiIcon> UIKit::icon(std::string_view kind, const Color& color, double side) {
  auto i = std::make_unique<UiIcon>(std::string(kind), color);
  i->set_custom_minimum_size(Vec2(side, side));
  i->mouse_filter = engine::MouseFilter::Ignore;
  return i;
}

std::unique_ptr<GlossBadge> UIKit::icon_badge(std::string_view kind, const Color& bg, double side,
                                              const Color& fg) {
  auto b = std::make_unique<GlossBadge>();
  b->color = bg;
  b->kind = std::string(kind);
  b->icon_color = fg;
  // The size is set along with the minimum, so the badge is already square before a container lays
  // it out.
  b->set_custom_minimum_size(Vec2(side, side));
  b->set_size(Vec2(side, side));
  return b;
}

std::unique_ptr<engine::Label> UIKit::label(std::string_view text, std::string_view variation,
                                            int font_size, const Color& color) {
  auto l = std::make_unique<engine::Label>(std::string(text));
  l->mouse_filter = engine::MouseFilter::Ignore;
  // An empty variation, a font size of 0 and a colour with alpha 0 all mean "not given" and leave
  // the theme's value in place.
  if (!variation.empty()) l->set_theme_type_variation(std::string(variation));
  if (font_size > 0) l->add_theme_font_size_override("font_size", font_size);
  if (color.a > 0) l->add_theme_color_override("font_color", color);
  return l;
}

std::unique_ptr<PremiumButton> UIKit::button(std::string_view text, std::string_view variation,
                                             std::function<void()> cb, std::string_view icon_kind,
                                             Vec2 min_size) {
  auto b = std::make_unique<PremiumButton>();
  if (!variation.empty()) b->set_theme_type_variation(std::string(variation));
  b->label_text = std::string(text);
  b->icon_kind = std::string(icon_kind);
  // Only the height has a floor: 200 × 40 becomes 200 × 56, while 200 × 70 stays as it is.
  b->min_size = Vec2(min_size.x, std::max(56.0, min_size.y));
  // Calling an empty std::function throws, so nothing is connected without a callback.
  if (cb) b->pressed.connect(b.get(), [cb = std::move(cb)] { cb(); });
  return b;
}

engine::Tween& UIKit::_retween(engine::Control* control) {
  auto* holder = dynamic_cast<UiTweenHolder*>(control->get_node("_ui_tween"));
  if (!holder) holder = control->make_child<UiTweenHolder>();
  // The old tween has to end before the new one starts, or both would write the control's scale in
  // the same frames.
  holder->tween.kill();
  engine::Tween& tw = control->create_tween();
  holder->tween = tw.ref();
  control->set_meta("ui_tween", true);
  return tw;
}

void UIKit::juice(engine::BaseButton* button, bool sound) {
  if (!button) return;
  // A second set of handlers would click and buzz twice per press. The first call therefore
  // decides, and a later one changes nothing, not even `sound`.
  if (const engine::Json* j = button->meta("juiced"); j && j->is_boolean() && j->get<bool>())
    return;
  button->set_meta("juiced", true);
  // The handlers hold a weak handle and check it on each signal, so they neither keep the button
  // alive nor touch one that is gone.
  auto w = engine::weak(button);
  button->resized.connect(button, [w] {
    if (auto* b = w.get()) b->pivot_offset = b->size() * 0.5;
  });
  button->button_down.connect(button, [w] {
    engine::BaseButton* b = w.get();
    if (!b || b->disabled()) return;
    // Scaling works around the pivot. It is centred again here because a button that got its size
    // before juice was called may not have sent `resized` since.
    b->pivot_offset = b->size() * 0.5;
    _retween(b)
        .tween_property(&b->scale, Vec2(0.95, 0.93), 0.09)
        .set_trans(engine::Trans::Quad)
        .set_ease(engine::Ease::Out);
  });
  button->pressed.connect(button, [w, sound] {
    engine::BaseButton* b = w.get();
    if (!b) return;
    if (sound)
      if (AudioHub* a = audio_of(b)) a->ui_click();
    if (Settings* s = settings_of(b)) s->vibrate(18);
  });
  // Unlike button_down, this does not check disabled(): a button disabled while held down must
  // still return to scale 1. Reduced motion goes there directly, otherwise the scale first
  // overshoots to 1.03 × 1.04.
  button->button_up.connect(button, [w] {
    engine::BaseButton* b = w.get();
    if (!b) return;
    engine::Tween& tw = _retween(b);
    if (reduced_motion(b)) {
      tw.tween_property(&b->scale, Vec2(1, 1), 0.06);
      return;
    }
    tw.tween_property(&b->scale, Vec2(1.03, 1.04), 0.08)
        .set_trans(engine::Trans::Quad)
        .set_ease(engine::Ease::Out);
    tw.tween_property(&b->scale, Vec2(1, 1), 0.09)
        .set_trans(engine::Trans::Sine)
        .set_ease(engine::Ease::InOut);
  });
}

std::unique_ptr<CurrencyDisplay> UIKit::currency_pill(std::string_view currency) {
  auto p = std::make_unique<CurrencyDisplay>();
  p->currency = std::string(currency);
  return p;
}

std::string UIKit::fmt(int64_t n) {
  // For the most negative value, adding 1 before negating avoids signed overflow; the 1 is added
  // back as unsigned.
  const bool neg = n < 0;
  // The magnitude as unsigned: also right for the most negative value.
  uint64_t mag = neg ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
  std::string digits = std::to_string(mag);
  std::string out;
  // Moves groups of three from the end of `digits` to the front of `out`: 1234567 gives ".567",
  // then ".234.567", and the remaining "1" goes in front. Stopping at three digits keeps 999 free
  // of a leading dot.
  while (digits.size() > 3) {
    out = "." + digits.substr(digits.size() - 3) + out;
    digits.resize(digits.size() - 3);
  }
  out = digits + out;
  return neg ? "-" + out : out;
}

std::unique_ptr<engine::HBoxContainer> UIKit::price_row(std::string_view currency, int64_t amount,
                                                        int font_size) {
  auto row = std::make_unique<engine::HBoxContainer>("PriceRow");
  row->alignment = engine::BoxAlignment::Center;
  row->add_theme_constant_override("separation", 4);
  row->mouse_filter = engine::MouseFilter::Ignore;
  auto pic = std::make_unique<engine::TextureRect>(currency_texture(currency), "Currency");
  pic->expand = true;
  // `expand` is a plain field, so the minimum size has to be recomputed by hand after it changes.
  pic->update_minimum_size();
  pic->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  pic->set_custom_minimum_size(Vec2(font_size + 6, font_size + 6));
  pic->mouse_filter = engine::MouseFilter::Ignore;
  pic->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  row->add_child(std::move(pic));
  auto l = label(fmt(amount), "HeaderLabel", font_size);
  l->set_name("Amount");
  l->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  row->add_child(std::move(l));
  return row;
}

std::unique_ptr<engine::PanelContainer> UIKit::rarity_badge(std::string_view rarity) {
  Color col = Color::hex("bebebe");
  std::string text;
  for (size_t i = 0; i < DataDB::RARITY_ORDER.size(); ++i) {
    if (DataDB::RARITY_ORDER[i] == rarity) {
      col = Color::hex(DataDB::RARITY_COLOR[i]);
      text = std::string(DataDB::RARITY_LABEL[i]);
    }
  }
  // A rarity not in the table keeps the grey and shows its own name in capitals, so "abc" reads
  // "ABC". The cast to unsigned char is needed because toupper is undefined for negative char
  // values.
  if (text.empty()) {
    text = std::string(rarity);
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  auto p = std::make_unique<engine::PanelContainer>();
  p->set_name("RarityBadge");
  p->mouse_filter = engine::MouseFilter::Ignore;
  auto sb = ThemeBuilder::box(col, 10, col.darkened(0.3), 2);
  sb->set_content_margins(8, 1, 8, 1);
  p->add_theme_stylebox_override("panel", sb);
  p->add_child(label(text, "BadgeLabel", 14));
  return p;
}

std::unique_ptr<engine::HBoxContainer> UIKit::stars_row(int count, int total, double side,
                                                        const Color& empty) {
  auto row = std::make_unique<engine::HBoxContainer>("Stars");
  row->add_theme_constant_override("separation", 2);
  row->mouse_filter = engine::MouseFilter::Ignore;
  // A count of 2 out of 3 gives two gold stars and one empty; a count below 0 gives none gold, one
  // above `total` all.
  for (int i = 0; i < total; ++i)
    row->add_child(icon("star", i < count ? Color::hex("ffc93c") : empty, side));
  return row;
}

SafeInsets UIKit::safe_insets(const engine::CanvasViewport* viewport) {
  if (!viewport) return {};
  const engine::Insets in = viewport->safe_area_insets();
  return SafeInsets{in.left, in.right, in.top, in.bottom};
}

// The first matching argument decides. "--fake-notch=40" gives left 40, right 20, top 0, bottom
// 10. A value that is empty, not finite or followed by other text, such as "40px", counts as 0 and
// still returns insets, so nullopt means only that the argument is absent.
std::optional<SafeInsets> UIKit::fake_notch(const engine::Args& args) {
  for (const std::string& a : args.all()) {
    if (!a.starts_with(FAKE_NOTCH_ARG)) continue;
    const std::string rest = a.substr(FAKE_NOTCH_ARG.size());
    char* end = nullptr;
    double n = std::strtod(rest.c_str(), &end);
    if (rest.empty() || end != rest.c_str() + rest.size() || !std::isfinite(n)) n = 0;
    return SafeInsets{n, 0.5 * n, 0, 0.25 * n};
  }
  return std::nullopt;
}

SafeInsets UIKit::insets_from_display(Vec2 visible, Vec2 window, Vec2 safe_pos, Vec2 safe_end) {
  // Without a window size the scale would divide by zero, and a safe area without width describes
  // nothing to avoid, so both give zero insets.
  if (window.x <= 0 || window.y <= 0 || safe_end.x - safe_pos.x <= 0) return {};
  // With 1280 visible units over a 2560 px window the scale is 0.5: a safe area from x = 100 to
  // 2500 gives left 50 and right 30. A safe area reaching past the right or bottom edge gives 0
  // there.
  const double sx = visible.x / window.x, sy = visible.y / window.y;
  return SafeInsets{safe_pos.x * sx, std::max(0.0, (window.x - safe_end.x) * sx), safe_pos.y * sy,
                    std::max(0.0, (window.y - safe_end.y) * sy)};
}

std::unique_ptr<engine::Control> UIKit::spacer(bool expand_h) {
  auto s = std::make_unique<engine::Control>("Spacer");
  s->mouse_filter = engine::MouseFilter::Ignore;
  if (expand_h)
    s->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  else
    s->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  return s;
}

void UIKit::clear(engine::Node* node) {
  if (!node) return;
  auto held = std::make_shared<std::vector<std::unique_ptr<engine::Node>>>();
  while (node->child_count() > 0) held->push_back(node->remove_child(node->get_child(-1)));
  engine::SceneTree* t = node->tree() ? node->tree() : engine::SceneTree::current();
  // Waiting keeps a child alive while its own signal handler is what called clear. Without a tree
  // nothing can be deferred, and the children are freed when this function returns.
  if (t) t->call_deferred([held] { held->clear(); });
}

void UIKit::stagger_in(const std::vector<engine::Node*>& controls, double step) {
  // Returns before any control is hidden, so with reduced motion they simply stay as they are.
  if (controls.empty() || reduced_motion(controls.front())) return;
  int i = 0;
  for (engine::Node* n : controls) {
    auto* c = dynamic_cast<engine::Control*>(n);
    if (!c) continue;
    // The start state is set at once, not when the delay ends, so later controls do not show
    // before their turn.
    c->modulate.a = 0;
    c->pivot_offset = c->size() * 0.5;
    c->scale = Vec2(0.92, 0.92);
    engine::Tween& tw = _retween(c);
    // Fade and growth run side by side; one after the other, their delays would add up.
    tw.set_parallel(true);
    tw.tween_property(&c->modulate.a, 1.0, 0.22).set_delay(i * step);
    tw.tween_property(&c->scale, Vec2(1, 1), 0.3)
        .set_trans(engine::Trans::Back)
        .set_ease(engine::Ease::Out)
        .set_delay(i * step);
    // Only real controls count, so skipped nodes leave no gap. With step 0.04 the third control
    // starts at 0.08.
    ++i;
  }
}

}  // namespace tumblo
