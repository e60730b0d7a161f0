/*
 * Builds a modal reward popup in code, animates it in and out, and draws the turning rays behind
 * its lines. show_reward builds the whole content before adding the popup to the host, because
 * entering the tree already uses the panel and the rays. Entering plays the sound, vibration,
 * opening tween and confetti once. The button leads to close(), which fades the popup out, emits
 * the signal and queues the popup for deletion. Reduced motion skips both tweens and the confetti
 * and holds the rays still.
 */
#include "src/ui/components/reward_popup.hpp"

#include <cmath>
#include <numbers>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/canvas/cpu_particles2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/settings.hpp"
#include "src/ui/components/gloss_badge.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

RewardRays::RewardRays() : engine::Control("Rays") {
  mouse_filter = engine::MouseFilter::Ignore;
}

// Time advances and a redraw is requested only while the rays turn, so closing leaves them at
// their last angle instead of jumping back to the start.
void RewardRays::process(double dt) {
  if (!turning || reduced) return;
  time += dt;
  queue_redraw();
}

void RewardRays::draw() {
  const Vec2 c = size() * 0.5;
  const double t = reduced ? 0.0 : time;
  for (int i = 0; i < 12; ++i) {
    // Twelve rays stand 2π/12 = 0.52 rad apart and each is 0.24 rad wide, which leaves gaps
    // between them. At 0.35 rad per second a full turn takes about 18 seconds.
    const double a = t * 0.35 + 2 * std::numbers::pi * i / 12;
    const Vec2 p1 = c + Vec2(std::cos(a - 0.12), std::sin(a - 0.12)) * 150;
    const Vec2 p2 = c + Vec2(std::cos(a + 0.12), std::sin(a + 0.12)) * 150;
    const Vec2 tri[3] = {c, p1, p2};
    draw_colored_polygon(tri, Color(1.0, 0.86, 0.4, 0.16), true);
  }
  draw_circle(c, 52, Color(1.0, 0.95, 0.75, 0.55), true, 1, true);
}

RewardPopup::RewardPopup() : engine::Control("RewardPopup") {
  set_anchors_preset(engine::LayoutPreset::FullRect);
  // The popup itself takes the pointer over its whole area, since the dimmer and the centring
  // container ignore it; controls behind the popup get no presses.
  mouse_filter = engine::MouseFilter::Stop;
  process_mode = engine::ProcessMode::Always;
}

RewardPopup* RewardPopup::show_reward(engine::Node* host, std::string_view title, const Json& lines,
                                      std::string_view message, std::string_view button_text) {
  // A null host gives a null result, so callers must check before connecting to `closed`.
  // Otherwise the host owns the popup, and the returned pointer is valid only until the popup is
  // freed.
  if (!host) return nullptr;
  auto p = std::make_unique<RewardPopup>();
  p->_build(title, lines, message, button_text);
  return host->add_child(std::move(p));
}

void RewardPopup::_build(std::string_view title, const Json& lines, std::string_view message,
                         std::string_view button_text) {
  auto* dim = make_child<engine::ColorRect>(Color(0.1, 0.06, 0.03, 0.55), "Dim");
  dim->set_anchors_preset(engine::LayoutPreset::FullRect);
  dim->mouse_filter = engine::MouseFilter::Ignore;
  auto* center = make_child<engine::CenterContainer>("Center");
  center->set_anchors_preset(engine::LayoutPreset::FullRect);
  center->mouse_filter = engine::MouseFilter::Ignore;
  _panel = center->make_child<engine::PanelContainer>("Panel");
  _panel->set_custom_minimum_size(Vec2(520, 0));
  auto* col = _panel->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 12);
  col->alignment = engine::BoxAlignment::Center;
  auto t = UIKit::label(title, "TitleLabel", 42);
  t->set_name("Title");
  t->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(t));
  // The lines are placed inside the rays control, so the rays are drawn behind them and both share
  // one centre.
  _rays = col->make_child<RewardRays>();
  _rays->set_custom_minimum_size(Vec2(0, 120));
  auto* over = _rays->make_child<engine::CenterContainer>("LinesCenter");
  over->set_anchors_preset(engine::LayoutPreset::FullRect);
  over->mouse_filter = engine::MouseFilter::Ignore;
  _lines = over->make_child<engine::HBoxContainer>("Lines");
  _lines->add_theme_constant_override("separation", 22);
  _lines->mouse_filter = engine::MouseFilter::Ignore;
  if (lines.is_array()) {
    for (const Json& l : lines) {
      // A line is an array of a kind and a value, such as ["coin", 250]. Entries of another shape
      // are skipped without stopping the rest, and elements after the second are ignored.
      if (!l.is_array() || l.size() < 2 || !l[0].is_string()) continue;
      const std::string kind = l[0].get<std::string>();
      if (kind == "coin" || kind == "diamond" || kind == "token") {
        // A value that is not a number shows as 0, and a fraction is cut off: 12.9 becomes 12.
        const int64_t amount = l[1].is_number() ? static_cast<int64_t>(l[1].get<double>()) : 0;
        _lines->add_child(UIKit::price_row(kind, amount, 30));
      } else {
        auto* item = _lines->make_child<engine::HBoxContainer>("Line");
        item->add_theme_constant_override("separation", 6);
        item->mouse_filter = engine::MouseFilter::Ignore;
        auto badge = UIKit::icon_badge(kind, Color::hex("b48cf0"), 44);
        badge->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
        item->add_child(std::move(badge));
        // For other kinds a string is shown as it is and anything else as its JSON text, so the
        // number 3 reads "3".
        const std::string text = l[1].is_string() ? l[1].get<std::string>() : l[1].dump();
        auto v = UIKit::label(text, "HeaderLabel", 24);
        v->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
        item->add_child(std::move(v));
      }
    }
  }
  if (!message.empty()) {
    auto m = UIKit::label(message, {}, 18);
    m->set_name("Message");
    m->set_horizontal_alignment(engine::HAlign::Center);
    m->set_autowrap_mode(engine::AutowrapMode::Word);
    m->set_custom_minimum_size(Vec2(460, 0));
    col->add_child(std::move(m));
  }
  auto b = UIKit::button(
      button_text, "PrimaryButton", [this] { close(); }, {}, Vec2(240, 70));
  b->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  _button = col->add_child(std::move(b));
}

void RewardPopup::enter_tree() {
  engine::Control::enter_tree();
  // Entering the tree a second time must not replay the sound, vibration and opening animation.
  if (_opened) return;
  _opened = true;
  engine::SceneTree& t = *tree();
  if (AudioHub* a = AudioHub::get(t)) a->sfx("win");
  Settings* s = Settings::get(t);
  if (s) s->vibrate(60);
  // Without a Settings service motion is not reduced, and the effects level below falls back to 1.
  const bool reduced = s && s->reduced_motion();
  // Set before the early return, because the rays read this flag in both process and draw.
  _rays->reduced = reduced;
  if (reduced) return;
  // 260 is half of the panel's 520 minimum width, so the panel grows from its horizontal middle
  // rather than from its left edge.
  _panel->pivot_offset = Vec2(260, 180);
  _panel->scale = Vec2(0.8, 0.8);
  modulate.a = 0;
  engine::Tween& tw = create_tween();
  // Scale and fade run side by side; without this the fade would wait until the panel had finished
  // growing.
  tw.set_parallel(true);
  tw.tween_property(&_panel->scale, Vec2(1, 1), 0.32)
      .set_trans(engine::Trans::Back)
      .set_ease(engine::Ease::Out);
  tw.tween_property(&modulate.a, 1.0, 0.18);
  const int level = s ? s->effects_level() : 1;
  // Level 0 shows no confetti, level 1 shows 60 pieces and higher levels show 100.
  if (level > 0) {
    auto* confetti = make_child<engine::CPUParticles2D>("Confetti");
    const Vec2 vs = viewport() ? viewport()->visible_size() : size();
    confetti->position = Vec2(vs.x / 2, vs.y * 0.22);
    confetti->amount = level > 1 ? 100 : 60;
    confetti->lifetime = 1.8;
    confetti->one_shot = true;
    confetti->explosiveness = 0.9;
    confetti->direction = Vec2(0, 1);
    confetti->spread = 70;
    confetti->initial_velocity_min = 120;
    confetti->initial_velocity_max = 320;
    confetti->gravity = Vec2(0, 520);
    confetti->angular_velocity_min = -300;
    confetti->angular_velocity_max = 300;
    confetti->particle_size = 6;
    // The scale multiplies particle_size, so dividing by 6 gives pieces of 4 to 8 units.
    confetti->scale_amount_min = 4.0 / 6;
    confetti->scale_amount_max = 8.0 / 6;
    confetti->round_particles = false;
    confetti->emission_shape = engine::CPUParticles2D::EmissionShape::Rectangle;
    confetti->emission_rect_extents = Vec2(240, 8);
    engine::Gradient ramp(Color::hex("ffc93c"), Color::hex("a8e07a"));
    ramp.add_point(0.33, Color::hex("ff6fae"));
    ramp.add_point(0.66, Color::hex("8fd3f4"));
    confetti->color_ramp = ramp;
    confetti->color_ramp_mode = engine::CPUParticles2D::RampMode::Random;
    confetti->set_emitting(true);
  }
}

void RewardPopup::close() {
  // A second press during the fade would otherwise start another tween and emit `closed` twice.
  if (_closing) return;
  _closing = true;
  _rays->turning = false;
  Settings* s = tree() ? Settings::get(*tree()) : nullptr;
  // With reduced motion `closed` is emitted inside this call, so a handler runs before close()
  // returns; otherwise it runs when the fade has ended.
  if (s && s->reduced_motion()) {
    closed.emit();
    queue_free();
    return;
  }
  engine::Tween& tw = create_tween();
  tw.set_parallel(true);
  tw.tween_property(&_panel->scale, Vec2(0.9, 0.9), 0.16)
      .set_trans(engine::Trans::Quad)
      .set_ease(engine::Ease::In);
  tw.tween_property(&modulate.a, 0.0, 0.18);
  // chain() makes the callback wait for both parallel tweens, so it runs after the longer one,
  // 0.18 seconds. The signal comes before queue_free so that handlers can still use the popup.
  tw.chain().tween_callback([this] {
    closed.emit();
    queue_free();
  });
}

}  // namespace tumblo
