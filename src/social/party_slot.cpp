/*
 * Shows one party member on a small 3D podium above a name card, and turns into an invitation when
 * the place is free. Controls are built on first entry into the tree; a member set earlier is just
 * stored and then shown through the same path as a live change. That path runs from set_member to
 * _apply, which compares the new member with the previous one to decide whether the hero is
 * rebuilt and whether the arrival is animated. Geometry is kept apart in _layout, which follows
 * the size of the slot.
 */
#include "src/social/party_slot.hpp"

#include <array>
#include <cstdio>
#include <memory>

#include "engine/core/scene_tree.hpp"
#include "engine/core/tween.hpp"
#include "src/ui/design_tokens.hpp"
#include "src/ui/menu_stage.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

constexpr std::string_view GOLD = "ffc93c";
constexpr std::string_view GREEN = "7cf06a";
constexpr std::string_view LILAC = "d9ccff";
constexpr double INVITE_AT = 0.42;  // centre of the invitation button, share of the podium area
constexpr double CARD_GAP = 6;
// Must equal the prefix that status_line puts before "Siap", because _apply finds and cuts exactly
// this text.
constexpr std::string_view CHECK = "✓ ";

// A transparent podium under the party camera; the hero turns by drag, waves only when greeted
// and stays hidden until a member fills the slot.
MenuStageSettings stage_settings() {
  MenuStageSettings s;
  s.variant = "podium_v3";
  s.transparent = true;
  s.camera_preset = "party";
  s.allow_rotate = true;
  s.tap_zone = engine::Rect2(0.15, 0.05, 0.7, 0.85);
  s.auto_wave_override = 0;
  s.initial_hero_visible = false;
  return s;
}

// The ready mark, drawn because the caption fonts have no "✓".
class CheckMark : public engine::Control {
 public:
  CheckMark() : Control("Check") {
    // The mark takes no mouse input, so it does not cover the card button beneath it.
    mouse_filter = engine::MouseFilter::Ignore;
    set_custom_minimum_size(Vec2(13, 12));
    size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  }
  void draw() override {
    // Three points in the 13 by 12 box of the minimum size: down to the low corner at (5, 10),
    // then up to the right. Keep them inside that box when changing either.
    const std::array<Vec2, 3> pts = {Vec2(1, 6), Vec2(5, 10), Vec2(12, 2)};
    draw_polyline(pts, Color::hex(GREEN), 2.5, true);
  }
};

// The leader gets a thicker gold border, others a faint white one. A free slot's card is more
// see-through (0.5 against 0.86).
std::shared_ptr<engine::StyleBoxFlat> card_box(bool leader, bool filled) {
  const Color border = leader ? Color::hex(GOLD) : Color(1, 1, 1, 0.28);
  return V3::flat(Color(0.1, 0.06, 0.25, filled ? 0.86 : 0.5), 16, border, leader ? 3 : 2,
                  {10, 4, 10, 4});
}

}  // namespace

PartySlot::PartySlot(int i) : engine::Control("Slot" + std::to_string(i)), index(i) {
  mouse_filter = engine::MouseFilter::Pass;
}

// The first match wins: a lost connection hides the leader and ready states, and a leader is never
// shown as ready or not. A connected, ready demo member of level 12 gives "✓ Siap  •  Lv 12  •
// demo"; a level of 0 or less is left out.
std::string PartySlot::status_line(const PartyMember& m) {
  std::string s = !m.connected ? "Terputus"
                  : m.leader   ? "Ketua"
                  : m.ready    ? "✓ Siap"
                               : "Belum Siap";
  if (m.level > 0) s += std::string(SEP) + "Lv " + std::to_string(m.level);
  if (m.demo) s += std::string(SEP) + "demo";
  return s;
}

// The connection plays no part here, so a disconnected leader has the text "Terputus" in gold.
Color PartySlot::status_color(const PartyMember& m) {
  return Color::hex(m.leader ? GOLD : m.ready ? GREEN : LILAC);
}

void PartySlot::enter_tree() {
  engine::Control::enter_tree();
  // A slot that leaves the tree and comes back keeps its controls and its member; building again
  // would double the children.
  if (_built) return;
  _built = true;
  _build();
  // The stored member is copied and the slot reset to free, so that set_member sees an arrival and
  // builds the hero. The copy is needed because _member is cleared before it is passed on.
  const PartyMember keep = _member;
  const bool filled = _filled;
  _member = {};
  _filled = false;
  if (filled) set_member(keep);
  else _apply(false, {});
}

// Runs once, inside the tree, since the stage is made from tree(). Children added later lie over
// earlier ones, which puts the invitation and the crown over the stage.
void PartySlot::_build() {
  _podium = make_child<engine::Control>("Podium");
  _podium->mouse_filter = engine::MouseFilter::Ignore;
  _stage = _podium->add_child(make_menu_stage(tree(), stage_settings()));
  _stage->set_anchors_preset(engine::LayoutPreset::FullRect);
  _invite = _podium->add_child(DS::round_button(
      "plus", Color::hex("8a5cf0"), [this] { invite_pressed.emit(index); }, INVITE_SIDE));
  _invite->set_name("Invite");
  UIKit::juice(_invite);
  _crown = _podium->add_child(std::make_unique<UiIcon>("crown", Color::hex(GOLD)));
  _crown->set_name("Crown");
  _crown->mouse_filter = engine::MouseFilter::Ignore;
  _crown->set_size(Vec2(CROWN_SIDE, CROWN_SIDE));
  _card = make_child<engine::Button>(std::string(), "Card");
  _card->focus_mode = engine::FocusMode::None;
  // The whole card acts as a second invitation button while the slot is free. The handler looks at
  // _filled at press time, so it needs no reconnecting when members come and go.
  _card->pressed.connect(this, [this] {
    if (!_filled) invite_pressed.emit(index);
  });
  auto* col = _card->make_child<engine::VBoxContainer>("Text");
  col->set_anchors_preset(engine::LayoutPreset::FullRect);
  col->set_offset(engine::Side::Left, 10);
  col->set_offset(engine::Side::Right, -10);
  col->alignment = engine::BoxAlignment::Center;
  col->add_theme_constant_override("separation", 0);
  col->mouse_filter = engine::MouseFilter::Ignore;
  _name = col->add_child(V3::text("", 19, Color(1, 1, 1, 1), true, Color::hex(V3::INK)));
  _name->set_name("Name");
  _name->set_ellipsis(true);
  _name->set_horizontal_alignment(engine::HAlign::Center);
  _name->set_custom_minimum_size(Vec2(20, 0));
  auto* line = col->make_child<engine::HBoxContainer>("StatusRow");
  line->alignment = engine::BoxAlignment::Center;
  line->mouse_filter = engine::MouseFilter::Ignore;
  line->add_theme_constant_override("separation", 4);
  _check = line->add_child(std::make_unique<CheckMark>());
  _status = line->add_child(V3::text("", 14, Color::hex(LILAC), false));
  _status->set_name("Status");
  // The slot may have been given its size before the controls existed, and _layout did nothing
  // then.
  _layout();
}

void PartySlot::size_changed() {
  engine::Control::size_changed();
  _layout();
}

void PartySlot::_layout() {
  // A size change can arrive before _build has made the controls.
  if (!_podium) return;
  const Vec2 s = size();
  // Never negative, even when the slot is lower than its card. A slot of 200 by 300 leaves 300 -
  // 62 - 6 = 232 for the podium, and the invitation's top is at 232 * 0.42 - 33, about 64.
  const double area_h = std::max(0.0, s.y - CARD_HEIGHT - CARD_GAP);
  _podium->set_position(Vec2(0, 0));
  _podium->set_size(Vec2(s.x, area_h));
  _invite->set_position(Vec2((s.x - INVITE_SIDE) / 2, area_h * INVITE_AT - INVITE_SIDE / 2));
  _invite->set_size(Vec2(INVITE_SIDE, INVITE_SIDE));
  _crown->set_position(Vec2((s.x - CROWN_SIDE) / 2, 2));
  _card->set_position(Vec2(0, s.y - CARD_HEIGHT));
  _card->set_size(Vec2(s.x, CARD_HEIGHT));
  // The entry animation scales the stage around this point, a little below the middle of the
  // podium area, so the hero grows in place and not from the corner.
  _stage->pivot_offset = Vec2(s.x / 2, area_h * 0.62);
}

// The old state is taken before it is overwritten, because _apply needs both sides of the change.
// Before the controls exist the member is just kept for enter_tree.
void PartySlot::set_member(const PartyMember& m) {
  const bool was = _filled;
  const PartyMember before = _member;
  _member = m;
  _filled = !m.empty();
  if (_built) _apply(was, before);
}

void PartySlot::_apply(bool was_filled, const PartyMember& before) {
  _invite->set_visible(!_filled);
  _crown->set_visible(_filled && _member.leader);
  // Each button state gets the same box, so hovering or pressing does not bring back the theme's
  // own look.
  for (const char* st : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"})
    _card->add_theme_stylebox_override(st, card_box(_filled && _member.leader, _filled));
  // The hero is hidden, not removed. The next arrival has was_filled false and so rebuilds it,
  // even for the same skin.
  if (!_filled) {
    _name->set_text("Undang Teman");
    _status_line = "Slot " + std::to_string(index + 1) + " kosong";
    _status->set_text(_status_line);
    _check->set_visible(false);
    _status->add_theme_color_override("font_color", Color::hex(LILAC));
    _stage->set_hero_visible(false);
    return;
  }
  _name->set_text(_member.name.empty() ? "?" : _member.name);
  _status_line = status_line(_member);
  // True when the line starts with the mark; rfind from position 0 tests the start alone.
  const bool mark = _status_line.rfind(CHECK, 0) == 0;
  _check->set_visible(mark);
  // The drawn mark replaces the character, so the label gets the rest: "✓ Siap" shows as "Siap".
  // size() counts bytes, which cuts the multi-byte character whole. _status_line keeps the full
  // text for status().
  _status->set_text(mark ? _status_line.substr(CHECK.size()) : _status_line);
  _status->add_theme_color_override("font_color", status_color(_member));
  // Changes of name, level or readiness leave the hero alone. It is rebuilt for an arrival, for a
  // skin other than the stage's, for a changed outfit, or when the stage has none yet.
  if (_stage->has_hero()) {
    if (!was_filled || _stage->skin() != _member.skin || _member.outfit != before.outfit)
      _rebuild_hero();
  } else {
    _rebuild_hero();
  }
  _stage->set_hero_visible(true);
  // An arrival while the slot is hidden gets no animation, and showing the slot later does not
  // make up for it.
  if (!was_filled && is_visible_in_tree()) _entry();
}

void PartySlot::_rebuild_hero() {
  ++_rebuilds;
  _stage->show_skin(_member.skin, _member.outfit);
}

void PartySlot::cheer(double seconds) {
  if (!_filled) return;
  _stage->cheer(seconds);
}

void PartySlot::_entry() {
  ++_entries;
  cheer(ENTRY_CHEER);
  // With reduced motion the hero still cheers but does not grow, and the stage keeps its scale.
  if (UIKit::reduced_motion(this)) return;
  // The start scale is set at once, then the stage grows past full size to 1.08 and settles at 1.
  // The last step must end at 1, or the hero would stay at the wrong size.
  _stage->scale = Vec2(0.2, 0.2);
  engine::Tween& tw = UIKit::_retween(_stage);
  tw.tween_property(&_stage->scale, Vec2(1.08, 1.08), 0.22)
      .set_trans(engine::Trans::Back)
      .set_ease(engine::Ease::Out);
  tw.tween_property(&_stage->scale, Vec2(1, 1), 0.12).set_trans(engine::Trans::Sine);
}

}  // namespace tumblo
