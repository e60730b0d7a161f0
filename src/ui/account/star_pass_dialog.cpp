/*
 * Builds a dialog that shows one season of levels as columns of free and premium tiles, and sends
 * the player's claims and purchases to the account service. Replies reach the screen through
 * apply_snapshot, which keeps the JSON and the server clock and then calls render; tiles, buttons
 * and countdown are derived from that kept snapshot. Actions go from request, by way of a
 * confirmation for the two that cost Diamonds, to start_action, which writes the command to the
 * journal before retry submits it. An answered command is followed by a reload of the same season,
 * with the outcome text set last. Loads and commands share the busy flag, so a second one is
 * refused while the first is running.
 */
#include "src/ui/account/star_pass_dialog.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/task.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/account/qev_account.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/settings.hpp"
#include "src/ui/account/account_widgets.hpp"
#include "src/ui/account/hero_preview.hpp"
#include "src/ui/account/live_service_dialog.hpp"
#include "src/ui/account/star_pass_model.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/settings_screen.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;
using namespace account_ui;

namespace {

// The texts and colours below are shown as they stand; colours are hex strings without a leading
// '#', turned into Color by Color::hex.
constexpr const char* ICON = "assets/branding/icon_192.png";
constexpr const char* TEXT_LOADING = "Memuat Rodu Zada QEV…";
constexpr const char* TEXT_LOAD_FAILED = "Rodu Zada QEV belum dapat dimuat.";
constexpr const char* TEXT_NO_SEASON = "Belum ada season Rodu Zada yang diterbitkan.";
// Shown when begin_command returns false, in which case nothing was sent.
constexpr const char* TEXT_SAVE_FAILED = "Transaksi belum tersimpan.";
// Names the action by the caption of the Retry button made in _build, so the two wordings have to
// change together.
constexpr const char* TEXT_KEPT = "Hasil belum diterima. Pulihkan transaksi untuk mencoba ID yang sama.";
constexpr const char* GOLD = "ffdb77";
constexpr const char* BAR_FILL = "ffd067";
constexpr const char* TINT = "ffdc83";
// Index 0 is free and 1 is premium here, in TRACK_FILL and in the order of _tiles. The strings are
// also the keys of the two awards inside a tier, so they must match the server's JSON.
constexpr const char* TRACKS[2] = {"free", "premium"};
constexpr const char* TRACK_FILL[2] = {"285478", "785b27"};
/// Preview skin of a non-skin item.
constexpr int ITEM_PREVIEW_SKIN = 60;
/// Tile text size, and the smallest it shrinks to so a reward stays on one line.
constexpr int TILE_TEXT_SIZE = 16;
// At this floor the shrinking stops; a reward that is still too wide wraps, because tile labels
// keep the word wrap set by light().
constexpr int TILE_TEXT_MIN = 11;
/// Share of the heading's width the season picker may take, and its text size.
constexpr double PICKER_SHARE = 0.42;
constexpr int PICKER_TEXT_SIZE = 18;
/// Width a tile's text may take on one line (the column less 5 px each side).
constexpr double TILE_TEXT_ROOM = StarPassDialog::COLUMN_WIDTH - 2 * 5.0;

// Falls back to 1280 x 720 while the item has no viewport, so layout sums have a usable size.
Vec2 view_size(const engine::CanvasItem& n) {
  return n.viewport() ? n.viewport()->visible_size() : Vec2(1280, 720);
}

// Adds a button at least 48 px high to `row`, which takes ownership; the returned pointer is
// borrowed and lives as long as the row keeps the button.
engine::Button* wood(engine::Container* row, std::string_view name, std::string_view text,
                     std::string_view variation, std::function<void()> cb) {
  auto b = UIKit::button(text, variation, std::move(cb), {}, Vec2(0, 48));
  b->set_name(std::string(name));
  b->add_theme_font_size_override("font_size", 18);
  return row->add_child(std::move(b));
}

// Labels wrap by word and fill the width by default. Those that must stay on one line, such as the
// level line and the lane names, switch wrapping off after the call.
std::unique_ptr<engine::Label> light(std::string_view name, std::string_view text, int size,
                                     std::string_view variation = "CaptionLabel") {
  auto l = UIKit::label(text, variation, size, Color(1, 1, 1, 1));
  l->set_name(std::string(name));
  l->set_autowrap_mode(engine::AutowrapMode::Word);
  l->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  return l;
}

// The largest size up to TILE_TEXT_SIZE at which `reward` (a tile text's first line) fits a
// tile on one line. Text width grows with the size, so one measure gives the first guess.
int tile_text_size(const engine::Label& label, const std::string& reward) {
  // Without a font nothing can be measured, so the full size is used.
  const auto font = label.get_theme_font("font");
  if (!font) return TILE_TEXT_SIZE;
  const double room = TILE_TEXT_ROOM;
  const double full = font->string_size(reward, TILE_TEXT_SIZE).x;
  if (full <= room) return TILE_TEXT_SIZE;
  // The tile leaves 136 - 2 * 5 = 126 px. A reward 160 px wide at size 16 gives 16 * 126 / 160 =
  // 12.6, cut to 12. The upper bound is 15 because 16 has just been found too wide, and the loop
  // below corrects a guess that rounding in the font leaves slightly too wide.
  int size = std::clamp(int(TILE_TEXT_SIZE * room / full), TILE_TEXT_MIN, TILE_TEXT_SIZE - 1);
  while (size > TILE_TEXT_MIN && font->string_size(reward, size).x > room) --size;
  return size;
}

}  // namespace

// The fixed node name is the guard against a second copy under the same parent. The new dialog
// belongs to `parent`; callers get a borrowed pointer, or null when one was already there.
StarPassDialog* StarPassDialog::open(engine::Node& parent, QevAccount& account) {
  if (parent.get_node(NODE_NAME)) return nullptr;
  auto* d = parent.add_child(std::make_unique<StarPassDialog>(account));
  d->popup_fitted(Vec2(CONTENT_SIZE.x + 60, 800));
  return d;
}

StarPassDialog::StarPassDialog(QevAccount& account)
    : ServiceDialog(std::string(NODE_NAME), "Tumblo Rodu Zada", account,
                    PendingOperationJournal::STAR_PASS_PREFIX) {}

// May run again if the dialog is put back into a tree; _built keeps the widgets from being made
// twice and the first load from being repeated.
void StarPassDialog::enter_tree() {
  ServiceDialog::enter_tree();
  if (_built) return;
  _built = true;
  _build();
  // Has to follow _build, which creates the Retry button: a command already pending at opening
  // makes that button visible at once.
  busy_changed();
  // The current season once the dialog is in place.
  call_deferred([this] { load(""); });
}

// Seconds of the engine's tick counter, used to measure time passed since a snapshot and not as a
// date. Gives 0 outside a tree.
double StarPassDialog::_local_seconds() const {
  return tree() ? static_cast<double>(tree()->clock().ticks_usec()) / 1e6 : 0.0;
}

// Creates the widgets once and keeps pointers to those that render changes later. The season area
// and the action buttons start hidden; the navigation row sits outside both, so reloading and the
// way to the missions remain usable after a failed load or when there is no season.
void StarPassDialog::_build() {
  const Vec2 view = view_size(*this);
  const Settings* settings = tree() ? Settings::get(*tree()) : nullptr;
  const bool royal = settings && settings->lobby_palette() == "royal";
  const Color deep = Color::hex(royal ? V3::ROYAL_DEEP : V3::OCEAN_DEEP);
  auto* panel = body()->make_child<engine::PanelContainer>("Panel");
  panel->add_theme_stylebox_override("panel", SettingsScreen::settings_box(deep, deep.darkened(0.3), 18, 2));
  // On a 1280 x 720 view this asks for 940 x 550; on a 400 px wide one the width drops to 360. The
  // height stays between 300 and 620, and the contents scroll inside it.
  panel->set_custom_minimum_size(
      Vec2(std::min(CONTENT_SIZE.x, view.x - 40), std::clamp(view.y - 170, 300.0, 620.0)));
  panel->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  auto* margin = panel->make_child<engine::MarginContainer>("Margin");
  margin->set_margins(14, 14, 14, 14);
  auto* scroll = margin->make_child<SwipeScroll>("Scroll");
  scroll->axis = SwipeScroll::Axis::VERTICAL;
  auto* col = scroll->make_child<engine::VBoxContainer>("Column");
  col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  col->add_theme_constant_override("separation", 12);

  auto* head = col->make_child<engine::HBoxContainer>("Heading");
  head->add_theme_constant_override("separation", 10);
  auto* icon = head->make_child<engine::TextureRect>(ThemeBuilder::load_texture(ICON), "Icon");
  icon->expand = true;
  icon->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  icon->set_custom_minimum_size(Vec2(48, 48));
  _title = head->add_child(light("SeasonTitle", "TUMBLO RODU ZADA", view.x < 500 ? 22 : 30, "HeaderLabel"));
  _title->add_theme_color_override("font_color", Color::hex(GOLD));
  _picker = head->make_child<engine::OptionButton>("SeasonPicker");
  _picker->set_custom_minimum_size(Vec2(0, 44));
  _picker->set_visible(false);
  // The season title keeps the larger share of the heading; a long season name in the picker
  // shrinks or shortens instead.
  _picker_room = (std::min(CONTENT_SIZE.x, view.x - 40) - 2 * 14) * PICKER_SHARE;
  _picker->item_selected.connect(_picker, [this](int i) {
    // An item without a string id falls back to "", which asks for the current season.
    const Json id = _picker->item_metadata(i);
    load(id.is_string() ? id.get<std::string>() : std::string());
  });
  _countdown = col->add_child(light("Countdown", "", 18));
  _status = col->add_child(light("Status", TEXT_LOADING, 18));

  _season_area = col->make_child<engine::VBoxContainer>("SeasonArea");
  _season_area->add_theme_constant_override("separation", 8);
  _season_area->set_visible(false);
  engine::BoxContainer* level =
      view.x < 500
          ? static_cast<engine::BoxContainer*>(_season_area->make_child<engine::VBoxContainer>("LevelRow"))
          : static_cast<engine::BoxContainer*>(_season_area->make_child<engine::HBoxContainer>("LevelRow"));
  level->add_theme_constant_override("separation", 10);
  _level_line = level->add_child(light("LevelLine", "", 20, "HeaderLabel"));
  _level_line->set_autowrap_mode(engine::AutowrapMode::Off);
  _level_line->size_flags_horizontal = engine::SizeFlags::FILL;
  _bar = level->make_child<engine::ProgressBar>("Bar");
  _bar->set_range(0, star_pass::MAX_LEVEL);
  // With no step the bar can stand between two whole levels, which shows the progress inside a
  // level.
  _bar->set_step(0);
  _bar->show_percentage = false;
  _bar->set_custom_minimum_size(Vec2(80, 24));
  _bar->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _bar->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
  _bar->add_theme_stylebox_override("fill", SettingsScreen::settings_box(Color::hex(BAR_FILL), Color::hex(BAR_FILL), 10, 0));
  auto* lanes_row = _season_area->make_child<engine::HBoxContainer>("Lanes");
  lanes_row->add_theme_constant_override("separation", 8);
  auto* lanes = lanes_row->make_child<engine::VBoxContainer>("LaneLabels");
  lanes->set_custom_minimum_size(Vec2(view.x < 500 ? 70 : 100, 0));
  lanes->add_theme_constant_override("separation", 0);
  // The heights must line up with the level columns, whose children are 2 px apart: 30 for the
  // number, then 2 + 108 for each tile, which makes 110 per lane. Changing a tile's height or the
  // column separation means changing these too.
  for (auto [text, h] : {std::pair{"LEVEL", 30.0}, {"FREE", 110.0}, {"PREMIUM", 110.0}}) {
    auto* l = lanes->add_child(light(std::string("Lane_") + text, text, view.x < 500 ? 14 : 18, "HeaderLabel"));
    l->set_autowrap_mode(engine::AutowrapMode::Off);
    l->set_custom_minimum_size(Vec2(0, h));
    l->set_vertical_alignment(engine::VAlign::Center);
  }
  _row_scroll = lanes_row->make_child<SwipeScroll>("Levels");
  _row_scroll->axis = SwipeScroll::Axis::HORIZONTAL;
  _row_scroll->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  // 30 + 2 * 110 = 250 px for a column, and 8 px to spare.
  _row_scroll->set_custom_minimum_size(Vec2(0, 30 + 2 * 110 + 8));
  _row = _row_scroll->make_child<engine::HBoxContainer>("Row");
  _row->add_theme_constant_override("separation", 8);

  auto* actions = col->make_child<engine::FlowContainer>("Actions");
  actions->add_theme_constant_override("h_separation", 8);
  actions->add_theme_constant_override("v_separation", 8);
  actions->set_visible(false);
  _actions = actions;
  _claim_all = wood(actions, "ClaimAll", "Klaim semua", "PrimaryButton",
                    [this] { request("claim_all", "none"); });
  _activate = wood(actions, "Activate", "Aktifkan Premium", "AccentButton",
                   [this] { request("activate", "none"); });
  _level_up = wood(actions, "LevelUp", "+1 level", "WoodButton", [this] { request("levels", "1"); });
  // Reads the snapshot at the press, so the preview follows the season then on show.
  _top_reward = wood(actions, "TopReward", "Hadiah level 100", "WoodButton", [this] {
    preview_award(star_pass::top_award(engine::arr_of(engine::obj_of(_snapshot, "season"), "tiers")));
  });
  auto* nav = col->make_child<engine::FlowContainer>("Navigation");
  nav->add_theme_constant_override("h_separation", 8);
  nav->add_theme_constant_override("v_separation", 8);
  wood(nav, "Missions", "Lihat misi", "WoodButton", [this] { open_missions(); });
  // Asks again for the last season that loaded successfully. After opening that is "", so the
  // button keeps following whichever season is current.
  wood(nav, "Reload", "Perbarui", "WoodButton", [this] { load(_requested); });
  _retry = wood(nav, "Retry", "Pulihkan transaksi", "WoodButton", [this] { retry(); });
}

// The null test covers calls made before _build. The other buttons are not touched here: a press
// on them during a request is turned away in start_action or load.
void StarPassDialog::busy_changed() {
  if (_retry) _retry->set_visible(has_pending() && !busy());
}

// A pending command does not block loading, a running request does. The season on show stays in
// place until the new reply is in.
void StarPassDialog::load(const std::string& season_id) {
  QevAccount* acc = account();
  if (!acc || busy()) return;
  set_busy(true);
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine's frame, while captures would live in the closure, a temporary that is gone by
  // the time the request resumes.
  start([](StarPassDialog* self, QevAccount* acc, std::string owner, std::string id) -> engine::Task {
    const engine::WeakRef<StarPassDialog> ref(self);
    const ServiceReply r = co_await acc->star_pass_request(owner, id);
    // The dialog may have been closed or freed during the wait, so `self` must not be touched
    // before this test.
    if (!ref || !ref->alive()) co_return;
    self->set_busy(false);
    // On failure the old snapshot and _requested are kept, so the tiles still match the data
    // behind them and a reload asks for the season that was shown.
    if (r.status != 200) {
      self->_status->set_text(TEXT_LOAD_FAILED);
      co_return;
    }
    self->_requested = id;
    self->apply_snapshot(r.body);
  }(this, acc, owner(), season_id));
}

void StarPassDialog::apply_snapshot(Json snapshot) {
  _snapshot = std::move(snapshot);
  // Pairs the server's time, sent in milliseconds (5000 becomes 5.0), with the local tick reading
  // at arrival, so the countdown does not depend on the device's date. It must be set before
  // render, which already works out the time left.
  _clock = {static_cast<double>(whole_of(_snapshot, "server_time")) / 1000.0, _local_seconds()};
  render();
}

// Redraws everything from _snapshot and may be called again at any time after _build. It replaces
// the status text, so a message meant to stay must be set after it.
void StarPassDialog::render() {
  const Json season = _snapshot.value("season", Json());
  const Json history = engine::arr_of(_snapshot, "history");
  const std::string shown_id = season.is_object() ? engine::str_of(season, "id") : std::string();
  _picker->clear();
  for (const Json& h : history) {
    if (!h.is_object()) continue;
    _picker->add_item(engine::str_of(h, "title"));
    _picker->set_item_metadata(_picker->item_count() - 1, engine::str_of(h, "id"));
    if (engine::str_of(h, "id") == shown_id) _picker->select(_picker->item_count() - 1);
  }
  // A single season leaves nothing to choose, so the picker is hidden.
  _picker->set_visible(_picker->item_count() > 1);
  // Goes back to the full size first, so a caption shrunk for a long name does not stay small for
  // a short one. On a 1280 px wide view the room is (940 - 28) * 0.42, about 383 px.
  _picker->add_theme_font_size_override("font_size", PICKER_TEXT_SIZE);
  fit_caption(_picker, _picker_room);
  if (!season.is_object()) {
    _season_area->set_visible(false);
    _actions->set_visible(false);
    // Zero marks that no season is on show and stops update_countdown from writing to the line
    // just cleared.
    _end = 0;
    _countdown->set_text("");
    _status->set_text(TEXT_NO_SEASON);
    return;
  }
  _season_area->set_visible(true);
  _actions->set_visible(true);
  _title->set_text(engine::str_of(season, "title"));
  _end = static_cast<double>(iso_to_unix(engine::str_of(season, "ends_at")));
  const Json player = engine::obj_of(_snapshot, "player");
  _status->set_text(star_pass::status_line(player));
  _level_line->set_text(star_pass::level_line(player));
  const int level = static_cast<int>(std::clamp<int64_t>(whole_of(player, "level"), 0, 100));
  const double value = star_pass::bar_value(player, engine::arr_of(season, "tiers"));
  const Settings* s = tree() ? Settings::get(*tree()) : nullptr;
  const bool reduced = s && s->reduced_motion();
  // A move still running would go on writing its old target over the value set below.
  _bar_move.kill();
  // The bar glides only when the level rises above one already shown: 3 to 4 moves over BAR_MOVE
  // seconds, while 4 to 4 is set directly. A _shown_level of 0 covers the first render, where a
  // glide from the empty bar would look like a gain. Reduced motion also sets the value directly.
  if (_shown_level != 0 && _shown_level < level && !reduced) {
    engine::Tween& tw = create_tween();
    tw.tween_property<double>([bar = _bar] { return bar->value(); },
                              [bar = _bar](double v) { bar->set_value(v); }, value, BAR_MOVE)
        .set_trans(engine::Trans::Cubic)
        .set_ease(engine::Ease::Out);
    _bar_move = tw.ref();
  } else {
    _bar->set_value(value);
  }
  _shown_level = level;
  // Read before the columns may be replaced, so a reload after a claim leaves the player at the
  // same levels.
  const double keep = _row_scroll->offset();
  _build_columns(season, player);
  // The scroll limit depends on the width of the columns just built, so the layout has to be
  // settled before max_offset is read. The clamp then catches an offset kept from a longer season.
  flush_layout();
  double want = keep;
  if (!_scrolled_once) {
    _scrolled_once = true;
    want = star_pass::first_scroll(level);
  }
  _row_scroll->set_scroll(std::clamp(want, 0.0, _row_scroll->motion().max_offset()));
  update_countdown();
}

// Works in two passes: the first makes the columns if their number has changed, the second gives
// each tile its award, key, text and state. Tiers beyond MAX_LEVEL get no column.
void StarPassDialog::_build_columns(const Json& season, const Json& player) {
  const Json tiers = engine::arr_of(season, "tiers");
  const std::set<std::string> claimed = star_pass::claimed_keys(engine::arr_of(_snapshot, "claims"));
  const bool open = engine::bool_of(season, "claims_open");
  const int count = std::min<int>(static_cast<int>(tiers.size()), star_pass::MAX_LEVEL);
  // The columns stay while the season keeps its length; only their tiles change.
  if (_tiles.size() != static_cast<size_t>(2 * count)) {
    // The pointers are gathered first because freeing a node changes the list being walked.
    std::vector<engine::Node*> old;
    for (const auto& c : _row->children()) old.push_back(c.get());
    for (engine::Node* c : old) c->free_now();
    // The old entries point at the buttons and labels just freed, so all of them are replaced
    // before anything reads _tiles again.
    _tiles.assign(static_cast<size_t>(2 * count), TileView{});
    // Four boxes, normal and disabled for both tracks, are shared by all columns instead of being
    // made per tile.
    std::shared_ptr<engine::StyleBox> boxes[2][2];
    for (int k = 0; k < 2; ++k) {
      const Color fill = Color::hex(TRACK_FILL[k]);
      boxes[k][0] = SettingsScreen::settings_box(fill, fill.lightened(0.25), 12, 2);
      boxes[k][1] = SettingsScreen::settings_box(fill.darkened(0.35), fill.darkened(0.1), 12, 2);
    }
    for (int i = 1; i <= count; ++i) {
      auto* column = _row->make_child<engine::VBoxContainer>("Level_" + std::to_string(i));
      column->set_custom_minimum_size(Vec2(COLUMN_WIDTH, 0));
      column->add_theme_constant_override("separation", 2);
      auto* number = column->add_child(light("Number", std::to_string(i), 20, "HeaderLabel"));
      number->set_autowrap_mode(engine::AutowrapMode::Off);
      number->set_horizontal_alignment(engine::HAlign::Center);
      number->set_custom_minimum_size(Vec2(0, 30));
      for (int k = 0; k < 2; ++k) {
        auto* b = column->make_child<engine::Button>("", k == 0 ? "Free" : "Premium");
        b->set_custom_minimum_size(Vec2(COLUMN_WIDTH, 108));
        for (const char* state : {"normal", "hover", "pressed", "focus"})
          b->add_theme_stylebox_override(state, boxes[k][0]);
        b->add_theme_stylebox_override("disabled", boxes[k][1]);
        auto* text = b->add_child(light("Text", "", TILE_TEXT_SIZE));
        text->set_anchors_preset(engine::LayoutPreset::FullRect);
        text->set_horizontal_alignment(engine::HAlign::Center);
        text->set_vertical_alignment(engine::VAlign::Center);
        // The label covers the whole button; ignoring the mouse lets presses reach the button
        // underneath.
        text->mouse_filter = engine::MouseFilter::Ignore;
        // Two entries per level, free first: level 3 premium is 2 * (3 - 1) + 1 = 5.
        const size_t at = static_cast<size_t>(2 * (i - 1) + k);
        _tiles[at].button = b;
        _tiles[at].text = text;
        // Captures the index and not the award, since the button outlives many renders: the press
        // looks up what the tile holds at that moment, claiming if it is eligible and previewing
        // otherwise.
        b->pressed.connect(b, [this, at] {
          const TileView& t = _tiles[at];
          if (t.eligible)
            request("claim", t.key);
          else
            preview_award(t.award);
        });
      }
    }
  }
  // Many tiles share a reward line: each is measured once.
  std::unordered_map<std::string, int> text_sizes;
  for (int i = 1; i <= count; ++i) {
    const Json* t = star_pass::tier(tiers, i);
    for (int k = 0; k < 2; ++k) {
      TileView& view = _tiles[static_cast<size_t>(2 * (i - 1) + k)];
      // A level without a tier gets an empty award, whose preview does nothing, so the column is
      // still drawn.
      view.award = t ? engine::obj_of(*t, TRACKS[k]) : Json::object();
      const star_pass::Tile tile = star_pass::Tile::of(view.award, TRACKS[k], i, player, claimed, open);
      view.key = tile.key;
      view.eligible = tile.eligible;
      // Unchanged text needs no new measuring, which spares most of the work when a reload alters
      // few tiles.
      if (view.text->text() != tile.text) {
        // Only the first line decides the size. Without a line break, find returns npos and substr
        // takes the whole text.
        const std::string reward = tile.text.substr(0, tile.text.find('\n'));
        auto size = text_sizes.find(reward);
        if (size == text_sizes.end())
          size = text_sizes.emplace(reward, tile_text_size(*view.text, reward)).first;
        if (view.text->get_theme_font_size("font_size") != size->second)
          view.text->add_theme_font_size_override("font_size", size->second);
        view.text->set_text(tile.text);
      }
      view.button->set_disabled(tile.disabled);
    }
  }
  _apply_actions();
}

// Sets both the enabled and the disabled state, so it undoes what update_countdown switched off
// for a season that had ended. A missing end time (0) counts as over.
void StarPassDialog::_apply_actions() {
  const Json season = _snapshot.value("season", Json());
  if (!season.is_object()) return;
  const bool over = _end <= 0 || star_pass::ended(_end, _clock.now(_local_seconds()));
  const star_pass::Actions a = star_pass::Actions::of(season, engine::obj_of(_snapshot, "player"),
                                                      engine::arr_of(_snapshot, "claims"), over);
  _claim_all->set_disabled(!a.claim_all);
  _activate->set_disabled(!a.activate);
  _level_up->set_disabled(!a.level_up);
  // The button is held by its base type; the new caption is set only if it really is a
  // PremiumButton.
  if (auto* p = dynamic_cast<PremiumButton*>(_level_up)) p->set_label(a.level_up_label);
}

// Runs on every processed frame. Once the end has passed it shuts off the two purchases without
// waiting for a reload; the claim button is left as the last render set it.
void StarPassDialog::update_countdown() {
  if (_end == 0) return;
  const double now = _clock.now(_local_seconds());
  _countdown->set_text(star_pass::countdown(_end, now));
  if (star_pass::ended(_end, now)) {
    _activate->set_disabled(true);
    _level_up->set_disabled(true);
  }
}

void StarPassDialog::process(double dt) {
  ServiceDialog::process(dt);
  update_countdown();
}

// Prices come from the kept snapshot. The confirmations call start_action directly, because coming
// back through request would open the same window again.
void StarPassDialog::request(const std::string& action, const std::string& selection) {
  const Json season = engine::obj_of(_snapshot, "season");
  if (action == "activate") {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s · %lld Diamond. Bonus hingga 10 level untuk season ini.",
                  engine::str_of(season, "title").c_str(),
                  static_cast<long long>(whole_of(season, "premium_diamonds")));
    open_confirmation(*this, "Confirmation", "Aktifkan Premium", buf, "Aktifkan",
                      [this] { start_action("activate", "none"); });
    return;
  }
  if (action == "levels") {
    const std::string text = "Tambah satu level dengan " +
                             std::to_string(whole_of(season, "level_diamonds")) + " Diamond QEV?";
    open_confirmation(*this, "Confirmation", "Tambah level", text, "Tambah",
                      [this] { start_action("levels", "1"); });
    return;
  }
  start_action(action, selection);
}

void StarPassDialog::start_action(const std::string& action, const std::string& selection) {
  // begin_command would refuse these two cases as well; leaving early keeps the save error for a
  // failed id or a failed write.
  if (busy() || has_pending()) return;
  const std::string season = engine::str_of(engine::obj_of(_snapshot, "season"), "id");
  // The command carries the id of the season on show, so an action on a season picked from the
  // history goes to that one.
  if (!begin_command({{"action", action}, {"season", season}, {"selection", selection}})) {
    _status->set_text(TEXT_SAVE_FAILED);
    return;
  }
  // First sending and recovery share one path: both submit the command that is now in the journal.
  retry();
}

// Sends whatever command the journal holds, with the operation id it was given when written, so a
// repeat after a lost reply is the same transaction and not a new one.
void StarPassDialog::retry() {
  submit_to_account(
      [](QevAccount& a, const std::string& who, const Json& command) {
        // The season argument stays empty because the command already names its season.
        return a.star_pass_request(who, "", command);
      },
      [this](const PendingOperationJournal::SubmitResult& r) {
        // The base cleared busy before this callback, and the answer may have settled the pending
        // command, so the Retry button is brought up to date here.
        busy_changed();
        using O = PendingOperationJournal::Outcome;
        if (r.outcome == O::Kept) {
          _status->set_text(TEXT_KEPT);
          return;
        }
        if (r.outcome == O::Refused) {
          _status->set_text(star_pass::outcome_text(Json::object()));
          return;
        }
        if (r.outcome != O::Answered) return;
        // Reload the season shown, then show the outcome over it.
        QevAccount* a = account();
        if (!a) return;
        // Taken again for the reload, so no new action can start between the answer and the fresh
        // snapshot. The command's reply is copied into the coroutine, since `r` is a reference
        // passed for this callback.
        set_busy(true);
        start([](StarPassDialog* self, QevAccount* acc, std::string owner, std::string id,
                 Json result) -> engine::Task {
          const engine::WeakRef<StarPassDialog> ref(self);
          const ServiceReply reply = co_await acc->star_pass_request(owner, id);
          if (!ref || !ref->alive()) co_return;
          self->set_busy(false);
          if (reply.status == 200) self->apply_snapshot(reply.body);
          // Comes after apply_snapshot, whose render would overwrite it with the ordinary status
          // line. It is shown even if the reload failed, because the command itself was answered.
          self->_status->set_text(star_pass::outcome_text(result));
          const Settings* s = self->tree() ? Settings::get(*self->tree()) : nullptr;
          if (engine::str_of(result, "outcome") == "claimed" && !(s && s->reduced_motion())) {
            // The line jumps to the tint and fades back to white, which leaves the label's own
            // colour unchanged at the end.
            self->_status->modulate = Color::hex(TINT);
            self->create_tween().tween_property(&self->_status->modulate, Color(1, 1, 1, 1),
                                                CLAIM_TINT);
          }
        }(this, a, owner(), _requested, r.reply.body));
      });
}

// Opens one preview at a time: an award without an item, or a preview already open, makes the call
// do nothing.
void StarPassDialog::preview_award(const Json& award) {
  const std::string item = engine::str_of(award, "item");
  if (item.empty() || get_node("RewardPreview")) return;
  auto* w = add_child(std::make_unique<AccountDialog>("RewardPreview", star_pass::award_text(award)));
  const Vec2 v = view_size(*this);
  const int64_t skin = skin_of_item(item);
  auto p = make_hero_preview(tree(), Vec2(std::min(480.0, v.x - 60), std::min(300.0, v.y * 0.5)),
                             skin >= 0 ? static_cast<int>(skin) : ITEM_PREVIEW_SKIN);
  HeroPreview* shown = w->body()->add_child(std::move(p));
  if (skin < 0) shown->preview_item(item);
  w->popup_fitted(Vec2(540, 0));
}

void StarPassDialog::open_missions() {
  // The account and the parent are read before close(), and only these two locals are used after
  // it, so nothing relies on this dialog still being in the tree.
  QevAccount* acc = account();
  engine::Node* host = parent();
  if (!acc || !host) return;
  // This dialog goes first, so the live dialog is the parent's only open dialog.
  close();
  LiveServiceDialog::open(*host, *acc, live::MISSIONS);
}

}  // namespace tumblo
