/*
 * Builds two kinds of card button, one for an item described by JSON and one for a world given by
 * index. Each setup() reads its data once, adds the child controls and installs style boxes
 * through the shared helpers, so a change in ownership, price or stars needs a new card. After
 * setup an item card still reacts to two things: selection, which swaps its skin, and a thumbnail
 * arriving later through ThumbSource, which replaces the picture.
 */
#include "src/ui/components/item_card.hpp"

#include <cctype>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "src/data/data_db.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/components/rounded_clip.hpp"
#include "src/ui/components/thumb_source.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Json;
using engine::Vec2;

// Colours are matched to rarities by position, so both DataDB arrays must keep the same order; an
// unknown rarity gets the light blue fallback.
Color rarity_color(std::string_view rarity) {
  for (size_t i = 0; i < DataDB::RARITY_ORDER.size(); ++i)
    if (DataDB::RARITY_ORDER[i] == rarity) return Color::hex(DataDB::RARITY_COLOR[i]);
  return Color::hex("8fd3f4");
}

// Multiplies the box's colour channel by channel on a clone, so other users of the passed box keep
// their look. A box that is neither textured nor flat comes back as a plain copy.
std::shared_ptr<engine::StyleBox> tinted(std::shared_ptr<engine::StyleBox> sb, const Color& t) {
  auto copy = sb->clone();
  if (auto* tex = dynamic_cast<engine::StyleBoxTexture*>(copy.get())) {
    tex->modulate = Color(tex->modulate.r * t.r, tex->modulate.g * t.g, tex->modulate.b * t.b,
                          tex->modulate.a * t.a);
  } else if (auto* flat = dynamic_cast<engine::StyleBoxFlat*>(copy.get())) {
    flat->bg_color = Color(flat->bg_color.r * t.r, flat->bg_color.g * t.g, flat->bg_color.b * t.b,
                           flat->bg_color.a * t.a);
  }
  return copy;
}

void set_skins(engine::Control* c, const std::shared_ptr<engine::StyleBox>& normal,
               const std::shared_ptr<engine::StyleBox>& hover,
               const std::shared_ptr<engine::StyleBox>& pressed) {
  c->add_theme_stylebox_override("normal", normal);
  c->add_theme_stylebox_override("hover", hover);
  c->add_theme_stylebox_override("pressed", pressed);
  c->add_theme_stylebox_override("hover_pressed", pressed);
  c->add_theme_stylebox_override("disabled", normal);
  // An empty focus box keeps a focus frame from being drawn over the card.
  c->add_theme_stylebox_override("focus", std::make_shared<engine::StyleBoxEmpty>());
}

}  // namespace

// The cast also yields null when the node under that name is of another type, so callers have to
// check the result.
ThumbSource* ThumbSource::get(const engine::SceneTree& tree) {
  return dynamic_cast<ThumbSource*>(tree.root()->get_node(NODE_NAME));
}

// Only whitespace starts a new word; other non-letters end the pending capital. "sky-high ROAD"
// becomes "Sky-high Road", and "3d" keeps its small d.
std::string title_case(std::string_view s) {
  std::string out(s);
  bool start = true;
  for (char& ch : out) {
    // The character tests of <cctype> need a value in unsigned char range; a negative char would
    // be undefined behaviour.
    const unsigned char u = static_cast<unsigned char>(ch);
    if (std::isalpha(u)) {
      ch = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
      start = false;
    } else {
      start = std::isspace(u) != 0;
    }
  }
  return out;
}

std::unique_ptr<engine::PanelContainer> make_tag(std::string_view text, const Color& color) {
  auto p = std::make_unique<engine::PanelContainer>();
  p->set_name("Tag");
  p->mouse_filter = engine::MouseFilter::Ignore;
  auto sb = ThemeBuilder::box(color, 10);
  sb->set_content_margins(10, 1, 10, 1);
  p->add_theme_stylebox_override("panel", sb);
  p->add_child(UIKit::label(text, "BadgeLabel", 14));
  return p;
}

ItemCard::ItemCard() : engine::Button({}, "ItemCard") {}

// Takes the whole description at once and returns the card for chaining. It adds children without
// removing earlier ones, so it is meant to run once per card. Data that is not an object is
// treated as empty, which gives a star icon and a locked tag.
ItemCard* ItemCard::setup(const Json& data) {
  _item = data.is_object() ? data : Json::object();
  focus_mode = engine::FocusMode::None;
  set_custom_minimum_size(Vec2(168, 230));
  size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  clip_contents = false;
  const std::string rarity = engine::str_of(_item, "rarity", "");
  // An explicit colour wins over the rarity's; with neither, the accent is that of "common".
  // Picture disc and icon shades are derived from it.
  _accent = _item.contains("color") && _item["color"].is_string()
                ? Color::hex(_item["color"].get<std::string>())
                : rarity_color(rarity.empty() ? "common" : rarity);

  auto* col = make_child<engine::VBoxContainer>("Column");
  col->set_anchors_preset(engine::LayoutPreset::FullRect);
  col->set_offset(engine::Side::Left, 10);
  col->set_offset(engine::Side::Top, 8);
  col->set_offset(engine::Side::Right, -10);
  col->set_offset(engine::Side::Bottom, -12);
  col->add_theme_constant_override("separation", 4);
  col->mouse_filter = engine::MouseFilter::Ignore;

  auto* area = col->make_child<engine::PanelContainer>("PictureArea");
  area->set_custom_minimum_size(Vec2(0, 92));
  area->mouse_filter = engine::MouseFilter::Ignore;
  auto disc = ThemeBuilder::box(_accent.lightened(0.55), 18, _accent.lightened(0.2), 2);
  disc->set_content_margins(4, 4, 4, 4);
  area->add_theme_stylebox_override("panel", disc);
  const bool has_skin = _item.contains("skin_id") && _item["skin_id"].is_number();
  const std::string portrait = engine::str_of(_item, "portrait", "");
  if (has_skin || !portrait.empty()) {
    std::shared_ptr<engine::Texture> tex;
    bool thumb = false;
    ThumbSource* thumbs = tree() ? ThumbSource::get(*tree()) : nullptr;
    // A card is often set up before it is added to a parent, when tree() is null, so the current
    // scene tree serves as the second way to the thumbnails.
    if (!thumbs)
      if (engine::SceneTree* t = engine::SceneTree::current()) thumbs = ThumbSource::get(*t);
    if (has_skin && thumbs) {
      tex = thumbs->get_thumb(engine::int_of(_item, "skin_id", 0));
      thumb = tex != nullptr;
      // Connected even when a texture was returned, so a later one for the same skin also reaches
      // the card. Until then the portrait, if given, fills in.
      thumbs->thumb_ready().connect(
          this, [this](int64_t id, std::shared_ptr<engine::Texture> t) { on_thumb_ready(id, t); });
    }
    if (!tex && !portrait.empty()) tex = ThemeBuilder::load_texture(portrait);
    _picture = area->make_child<engine::TextureRect>(tex, "Picture");
    _picture->expand = true;
    _picture->update_minimum_size();
    _picture->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
    _picture->mouse_filter = engine::MouseFilter::Ignore;
    // The tint colours the portrait only; a thumbnail is shown in its own colours.
    if (!thumb && _item.contains("tint") && _item["tint"].is_string())
      _picture->self_modulate = Color::hex(_item["tint"].get<std::string>());
  } else {
    auto* center = area->make_child<engine::CenterContainer>("IconCenter");
    center->mouse_filter = engine::MouseFilter::Ignore;
    _icon = center->add_child(
        UIKit::icon(engine::str_of(_item, "icon", "star"), _accent.darkened(0.35), 60));
  }
  if (!rarity.empty()) {
    auto badge = UIKit::rarity_badge(rarity);
    badge->top_level = false;
    engine::PanelContainer* b = add_child(std::move(badge));
    // Works out to (6, 0): 4 px left of and 8 px above the column's corner at (10, 8).
    b->set_position(Vec2(10 - 4, 8 - 8));
  }
  auto name = UIKit::label(engine::str_of(_item, "name", ""), "HeaderLabel", 17);
  name->set_name("Name");
  name->set_horizontal_alignment(engine::HAlign::Center);
  name->set_vertical_alignment(engine::VAlign::Center);
  name->set_autowrap_mode(engine::AutowrapMode::Word);
  name->set_max_lines_visible(2);
  // Two lines' height is reserved even for a short name, so the status rows of neighbouring cards
  // line up.
  name->set_custom_minimum_size(Vec2(120, 44));
  col->add_child(std::move(name));

  auto* status = col->make_child<engine::VBoxContainer>("Status");
  status->alignment = engine::BoxAlignment::Center;
  status->mouse_filter = engine::MouseFilter::Ignore;
  status->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  // The first match decides: equipped, owned, priced, then locked. A missing price reads as -1 and
  // so counts as locked, while 0 is a real price. An item marked unbuyable is locked whatever its
  // price.
  const int64_t price = engine::int_of(_item, "price", -1);
  if (engine::bool_of(_item, "equipped", false)) {
    _status = "DIPAKAI";
    status->add_child(make_tag(_status, Color::hex("6cc24a")));
  } else if (engine::bool_of(_item, "owned", false)) {
    _status = "DIMILIKI";
    status->add_child(make_tag(_status, Color::hex("8fd3f4").darkened(0.15)));
  } else if (price >= 0 && !engine::bool_of(_item, "unbuyable", false)) {
    _status = UIKit::fmt(price);
    auto row = UIKit::price_row(engine::str_of(_item, "currency", "coin"), price, 18);
    // Without an "affordable" entry the price is shown as payable.
    if (!engine::bool_of(_item, "affordable", true)) {
      status->add_theme_constant_override("separation", 0);  // 4 px closer than normal
      if (auto* amount = row->find_as<engine::Label>("Amount"))
        amount->add_theme_color_override("font_color", Color::hex("d9473b"));
      status->add_child(std::move(row));
      auto lack = UIKit::label("Saldo kurang", "CaptionLabel", 14, Color::hex("d9473b"));
      lack->set_horizontal_alignment(engine::HAlign::Center);
      status->add_child(std::move(lack));
    } else {
      status->add_child(std::move(row));
    }
  } else {
    _status = engine::str_of(_item, "lock_text", "TERKUNCI");
    status->add_child(make_tag(_status, Color::hex("a39985")));
  }
  _style();
  UIKit::juice(this);
  return this;
}

void ItemCard::set_selected(bool on) {
  _selected = on;
  _style();
}

// Selection overrides the ownership look; otherwise an unowned card is dimmed slightly. One box
// serves normal, hover and pressed, so those states do not change the background.
void ItemCard::_style() {
  std::shared_ptr<engine::StyleBox> skin;
  if (_selected) {
    skin = ThemeBuilder::btn_tex("tabon");
  } else {
    skin = ThemeBuilder::card_tex();
    if (!engine::bool_of(_item, "owned", false)) skin = tinted(skin, Color(0.94, 0.91, 0.86));
  }
  set_skins(this, skin, skin, skin);
  queue_redraw();
}

// The signal carries thumbnails of any skin, so each card filters by its own id. Resetting the
// modulate to white removes a tint meant for the portrait, which would otherwise discolour the
// thumbnail.
void ItemCard::on_thumb_ready(int64_t skin_id, const std::shared_ptr<engine::Texture>& tex) {
  if (!_picture || !tex || !_item.contains("skin_id") ||
      engine::int_of(_item, "skin_id", -1) != skin_id)
    return;
  _picture->set_texture(tex);
  _picture->self_modulate = Color(1, 1, 1, 1);
}

WorldCard::WorldCard() : engine::Button({}, "WorldCard") {}

WorldCard* WorldCard::setup(int w, bool selected) {
  world = w;
  focus_mode = engine::FocusMode::None;
  set_custom_minimum_size(Vec2(0, 108));
  size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  // As with item cards, setup may run outside the tree. If no GameState is found, the world counts
  // as locked.
  engine::SceneTree* t = tree() ? tree() : engine::SceneTree::current();
  GameState* gs = t ? GameState::get(*t) : nullptr;
  _unlocked = gs && gs->world_unlocked(w);
  // The clamped index keeps the colour, name and picture lookups within the tables. The index is
  // zero-based, so world 0 is labelled "DUNIA 1".
  const int wi = std::clamp(w, 0, static_cast<int>(DataDB::WORLDS.size()) - 1);
  const Color accent = Color::hex(DataDB::WORLD_COLORS[wi]);
  auto card = ThemeBuilder::card_tex();
  auto normal = selected ? tinted(card, accent.lightened(0.45)) : card->clone();
  const Color base = selected ? accent.lightened(0.45) : Color(1, 1, 1, 1);
  // Pressed is tinted from the plain card with the selection colour already multiplied in:
  // unselected, the factors are 0.94, 0.92 and 0.88, a slightly darker, warmer card.
  auto pressed = tinted(card, Color(base.r * 0.94, base.g * 0.92, base.b * 0.88, base.a));
  set_skins(this, normal, normal->clone(), pressed);

  auto* row = make_child<engine::HBoxContainer>("Row");
  row->set_anchors_preset(engine::LayoutPreset::FullRect);
  row->set_offset(engine::Side::Left, 10);
  row->set_offset(engine::Side::Top, 10);
  row->set_offset(engine::Side::Right, -10);
  row->set_offset(engine::Side::Bottom, -16);
  row->add_theme_constant_override("separation", 10);
  row->mouse_filter = engine::MouseFilter::Ignore;
  auto* clip = row->make_child<RoundedClip>();
  clip->radius = 12;
  clip->set_custom_minimum_size(Vec2(78, 0));
  char path[64];
  std::snprintf(path, sizeof path, "assets/world_previews/world_%d.png", wi);
  _preview = clip->make_child<engine::TextureRect>(ThemeBuilder::load_texture(path), "Preview");
  _preview->expand = true;
  _preview->update_minimum_size();
  // Covering fills the whole frame and crops the overflow instead of leaving bars.
  _preview->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCovered;
  _preview->mouse_filter = engine::MouseFilter::Ignore;
  if (!_unlocked) _preview->self_modulate = Color(0.55, 0.55, 0.6, 1);
  auto* col = row->make_child<engine::VBoxContainer>("Texts");
  col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  col->alignment = engine::BoxAlignment::Center;
  // The lines sit 2 px closer than the boxes' normal 4.
  col->add_theme_constant_override("separation", 2);
  col->mouse_filter = engine::MouseFilter::Ignore;
  col->add_child(UIKit::label("DUNIA " + std::to_string(w + 1), "CaptionLabel", 15));
  auto name = UIKit::label(title_case(DataDB::WORLDS[wi]), "HeaderLabel", 17);
  name->set_autowrap_mode(engine::AutowrapMode::Word);
  // A wrapping label needs a minimum width, or it could be squeezed to a very narrow column.
  name->set_custom_minimum_size(Vec2(60, 0));
  col->add_child(std::move(name));
  auto* line = col->make_child<engine::HBoxContainer>("StarsLine");
  line->mouse_filter = engine::MouseFilter::Ignore;
  line->add_theme_constant_override("separation", 6);
  if (_unlocked) {
    line->add_child(UIKit::icon("star", Color::hex("d9921a"), 18));
    _stars_text = std::to_string(gs ? gs->world_stars(w) : 0) + "/18";
  } else {
    line->add_child(UIKit::icon("lock", Color::hex("7a6450"), 18));
    _stars_text = "Terkunci";
  }
  line->add_child(UIKit::label(_stars_text, "CaptionLabel", 15));
  UIKit::juice(this);
  return this;
}

}  // namespace tumblo
