/*
 * Builds the settings page and ties its controls to the Settings service. enter_tree() makes the
 * backdrop and the shell (tabs, scroller, footer) once, and build() then refills the rows for the
 * tab held in _tab. A control writes its value to Settings, whose changed signal queues a deferred
 * build(), so what the rows show is read back from the stored state. _rebuilding mutes that signal
 * from the start of a build until the frame after it. When the view changes class, rearrange()
 * makes the shell anew and carries the scroll offset over through _restore_offset. The account tab
 * works mainly on GameState and Router, for the backup and the reset of progress.
 */
#include "src/ui/settings_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/render/svg.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/ui/account/qev_account_dialog.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/settings_row.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/page_backdrop.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_icon.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

#ifdef TUMBLO_VERSION_TEXT
constexpr std::string_view VERSION_TEXT = TUMBLO_VERSION_TEXT;
#else
constexpr std::string_view VERSION_TEXT = "";
#endif

// Drawn at 16 x 20, the size _settings_lock_icon() rasterizes it to and the size of the rectangle
// the preset cards give it, so it is shown without scaling.
constexpr std::string_view LOCK_SVG =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='20' viewBox='0 0 16 20'>"
    "<path d='M4 9 V6 A4 4 0 0 1 12 6 V9' fill='none' stroke='#737e90' stroke-width='2.4'/>"
    "<rect x='1' y='8' width='14' height='11' rx='3' fill='#737e90'/>"
    "<circle cx='8' cy='13' r='1.5' fill='#ffffff'/></svg>";

// A button look per state: fill, edge, font colour.
struct Look {
  // Name of the stylebox override. It has to be paired with the font colour key of the same state,
  // or a button would mix the fill of one state with the text of another.
  const char* state;
  const char* font_key;
  Color fill, edge, font;
};

// Mixes the colour channels in a straight line and keeps the alpha of `a`: t = 0 gives `a`, t = 1
// the colour of `b`. A channel of 0.2 mixed with white at 0.87 becomes 0.2 + 0.8 * 0.87 = 0.896.
Color lerp(const Color& a, const Color& b, double t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a);
}
// Moves the colour toward white by the share `k`; the alpha stays.
Color lightened(const Color& c, double k) {
  return lerp(c, Color(1, 1, 1, c.a), k);
}
// Scales the channels toward black: k = 0.25 leaves three quarters of each. The alpha stays.
Color darkened(const Color& c, double k) {
  return Color(c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a);
}

// Sets a box and a font colour for each state in the list; states left out keep what the theme
// gives them. Each box has radius 12 and an edge of 2, which settings_box() makes 4 at the bottom.
void apply_looks(engine::Button* b, const std::vector<Look>& looks) {
  for (const Look& l : looks) {
    b->add_theme_stylebox_override(l.state, SettingsScreen::settings_box(l.fill, l.edge, 12, 2));
    b->add_theme_color_override(l.font_key, l.font);
  }
  // An empty box for the focus state, so no theme frame is drawn over the state boxes.
  b->add_theme_stylebox_override("focus", std::make_shared<engine::StyleBoxEmpty>());
}

// The format must take exactly one double. Results longer than 63 characters are cut, not
// overflowed.
std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// Rounds instead of cutting: 1.15 * 100 is slightly below 115 in binary floating point, and a
// plain cast would show "114%" for that slider step.
std::string percent(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::lround(v * 100)));
  return buf;
}

// Changes the ASCII letters a to z only; other bytes pass through, so multi-byte UTF-8 characters
// stay whole.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

SettingsScreen::SettingsScreen() : ScreenBase("Settings") {}

// Linear search in PRESETS; an unknown id gives an empty view.
std::string_view SettingsScreen::_preset_description(std::string_view id) {
  for (const PresetRow& p : PRESETS)
    if (p.id == id) return p.description;
  return {};
}

// An unknown id falls back to the blue that _style_settings_button() uses as its pressed fill.
Color SettingsScreen::_preset_accent(std::string_view id) {
  for (const PresetRow& p : PRESETS)
    if (p.id == id) return Color::hex(p.accent);
  return Color::hex("2869c7");
}

// Makes a new box on every call, so a caller can change its own without touching another control.
// The bottom edge is 2 thicker than the other sides, which makes the box look raised: border 3
// gives 3, 3, 3 and 5.
std::shared_ptr<engine::StyleBoxFlat> SettingsScreen::settings_box(const Color& fill,
                                                                   const Color& edge, double radius,
                                                                   double border) {
  auto sb = std::make_shared<engine::StyleBoxFlat>();
  sb->bg_color = fill;
  sb->border_color = edge;
  sb->set_border_width_all(border);
  sb->border_width[static_cast<int>(engine::Side::Bottom)] = border + 2;
  sb->set_corner_radius_all(radius);
  sb->anti_aliased = true;
  sb->shadow_size = 0;
  sb->set_content_margins(14, 10, 14, 10);
  return sb;
}

// Idle and hover are light with dark text, pressed is dark with white text. The buttons in a group
// stay pressed while chosen, so "hover_pressed" must look chosen too, or the selection would seem
// to vanish under the pointer.
void SettingsScreen::_style_settings_button(engine::Button* b) {
  apply_looks(b, {{"normal", "font_color", Color::hex("f4f8ff"), Color::hex("a7c7ef"),
                   Color::hex("315378")},
                  {"hover", "font_hover_color", Color::hex("dceeff"), Color::hex("609ddd"),
                   Color::hex("244b85")},
                  {"pressed", "font_pressed_color", Color::hex("2869c7"), Color::hex("194b92"),
                   Color(1, 1, 1, 1)},
                  {"hover_pressed", "font_hover_pressed_color", Color::hex("3378d8"),
                   Color::hex("194b92"), Color(1, 1, 1, 1)},
                  {"disabled", "font_disabled_color", Color::hex("e9edf3"), Color::hex("c3cbd8"),
                   Color::hex("8791a2")}});
}

// Derives the looks of a card from the preset's accent: the idle fill lies 87% of the way to
// white, and the chosen card takes the accent itself. The disabled fill is the idle one mixed 65%
// into grey, so a locked card keeps a trace of its colour.
void SettingsScreen::_style_preset_card(engine::Button* b, std::string_view id) {
  const Color a = _preset_accent(id);
  const Color p = lerp(a, Color(1, 1, 1, 1), 0.87);
  apply_looks(
      b, {{"normal", "font_color", p, lightened(a, 0.3), darkened(a, 0.12)},
          {"hover", "font_hover_color", lerp(a, Color(1, 1, 1, 1), 0.72), a, darkened(a, 0.15)},
          {"pressed", "font_pressed_color", a, darkened(a, 0.25), Color(1, 1, 1, 1)},
          {"hover_pressed", "font_hover_pressed_color", lightened(a, 0.1), darkened(a, 0.2),
           Color(1, 1, 1, 1)},
          {"disabled", "font_disabled_color", lerp(p, Color::hex("edf0f5"), 0.65),
           Color::hex("c4cbd8"), Color::hex("737e90")}});
}

// Gives null when the SVG cannot be rasterized; the graphics tab then shows locked cards without
// the picture.
std::shared_ptr<engine::Texture> SettingsScreen::_settings_lock_icon() {
  auto img = engine::rasterize_svg(LOCK_SVG, 16, 20);
  if (!img) return nullptr;
  return engine::Texture::from_image(*img);
}

// An available preset shows its description. For a locked one the cause is told by the words
// "Refresh rate" in the reason, so this must stay in step with the text Settings gives. With
// min_hz 90 such a card reads "Min. 90 Hz"; any other reason counts as a GPU limit.
std::string SettingsScreen::preset_second_line(const PresetRow& row, bool available,
                                               std::string_view reason) {
  if (available) return std::string(row.description);
  if (reason.find("Refresh rate") != std::string_view::npos) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Min. %d Hz", row.min_hz);
    return buf;
  }
  return "GPU terbatas";
}

// Windows does not allow colons in file names, so a time of "10:20:30" becomes ".manual-10-20-30".
std::string SettingsScreen::manual_backup_suffix(std::string t) {
  std::replace(t.begin(), t.end(), ':', '-');
  return ".manual-" + t;
}

AccountSource& SettingsScreen::_account() {
  return link_or<AccountSource>(*this, _offline_account);
}

// Without a Router the message is dropped.
void SettingsScreen::_toast(std::string_view text, std::string_view kind) {
  if (Router* r = Router::get(*tree())) r->toast(text, kind);
}

// The base goes first: it connects to the view's size signal and records the current arrangement
// class. The content is made on the first entry only; entering the tree again keeps the controls
// and their connections as they are.
void SettingsScreen::enter_tree() {
  ScreenBase::enter_tree();
  if (_built) return;
  _built = true;
  // The opening tab comes from the "tab" parameter and has to be known before _build_shell(),
  // which marks the matching button as pressed.
  const std::string p = engine::str_of(params(), "tab", "graphics");
  _tab = p;
  // Made outside build_content(), so remake() does not count it as arranged content and leaves it
  // in place under the new shell.
  auto* back = make_child<PageBackdrop>();
  back->set_anchors_preset(engine::LayoutPreset::FullRect);
  build_content([this] { _build_shell(); });
  if (Settings* s = Settings::get(*tree()))
    s->changed.connect(this, [this](const std::string&) {
      // The change may come from the handler of a button that sits in the rows, and build() frees
      // those rows. Deferring lets the handler finish first. While _rebuilding is set no further
      // build is queued.
      if (!_rebuilding) call_deferred([this] { build(); });
    });
  build();
}

// Packs two choices into one number: bit 0 for portrait, bit 1 for four preset columns. A
// landscape view with four columns answers 2, a portrait view with fewer answers 1. A square view
// counts as landscape, as it does in _build_shell().
int SettingsScreen::arrangement_class(Vec2 view) const {
  return (view.y > view.x ? 1 : 0) | (preset_columns(view.x) == 4 ? 2 : 0);
}

// Makes the shell and the rows anew for the changed view. The offset has to be read first, because
// remake() frees the old scroller; _tab is untouched, so the same tab stays open.
void SettingsScreen::rearrange() {
  _restore_offset = _scroll ? _scroll->offset() : 0.0;
  remake([this] {
    // The old buttons are freed by now. Kept in the list, they would be dangling pointers and
    // would shift the indexes that show_tab() matches against TABS.
    _tab_buttons.clear();
    _build_shell();
  });
  build();
}

// Makes the parts that do not depend on the open tab and sets _tabs, _panel, _scroll, _rows and
// _footer. build() uses them, so it may run only after this.
void SettingsScreen::_build_shell() {
  _margin = make_child<engine::MarginContainer>("Margin");
  _margin->set_anchors_preset(engine::LayoutPreset::FullRect);
  _margin->mouse_filter = engine::MouseFilter::Ignore;
  // A base of 24 gives 24 plus the inset at the sides and 15 plus the inset at top and bottom (24
  // * 0.66 = 15.84, cut to 15).
  apply_safe_area(_margin, 24);
  auto* layout = _margin->make_child<engine::VBoxContainer>("Layout");
  layout->add_theme_constant_override("separation", 12);
  auto top = std::make_unique<TopBar>();
  top->title = "Pengaturan";
  top->show_wallet = false;
  layout->add_child(std::move(top));
  // Landscape: the tabs in a column beside the panel; portrait: a grid of tabs above it.
  const bool portrait = view_size().y > view_size().x;
  // The casts are needed: pointers to the two sibling container types have no common type the
  // conditional operator could choose by itself.
  engine::BoxContainer* body =
      portrait
          ? static_cast<engine::BoxContainer*>(layout->make_child<engine::VBoxContainer>("Body"))
          : static_cast<engine::BoxContainer*>(layout->make_child<engine::HBoxContainer>("Body"));
  body->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  body->add_theme_constant_override("separation", 16);
  auto* tabs = body->make_child<engine::GridContainer>("Tabs");
  tabs->columns = portrait ? 3 : 1;
  tabs->add_theme_constant_override("h_separation", 10);
  tabs->add_theme_constant_override("v_separation", 10);
  _tabs = tabs;
  _panel = body->make_child<engine::PanelContainer>("Panel");
  _panel->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _panel->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  auto* col = _panel->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 8);
  _scroll = col->make_child<SwipeScroll>("Scroll");
  _scroll->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _rows = _scroll->make_child<engine::VBoxContainer>("Rows");
  _rows->add_theme_constant_override("separation", 10);
  _rows->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  // A narrower list (a resize within the same arrangement) may have to stack rows again.
  _scroll->resized.connect(_scroll, [this] {
    // A drag of the window edge can send many resizes; one deferred fit serves all that arrive
    // before it runs.
    if (_fit_queued) return;
    _fit_queued = true;
    call_deferred([this] {
      // Cleared before the fit, so a resize caused by the fit itself can queue another one.
      _fit_queued = false;
      _fit_rows();
    });
  });
  // Added to the column, not to the scroller, so the footer stays in view while the rows move.
  _footer = col->add_child(UIKit::label("", "", 14));
  _footer->set_name("Footer");
  _style_settings_shell();

  // The shared group keeps one tab pressed at a time.
  auto group = std::make_shared<engine::ButtonGroup>();
  for (const SettingsTab& t : TABS) {
    // In portrait the width is left at 0 and the buttons expand to share the three columns; beside
    // the panel they have a fixed minimum width of 230.
    auto b =
        UIKit::button(t.label, "TabButton", {}, t.icon, portrait ? Vec2(0, 64) : Vec2(230, 70));
    if (portrait) b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    b->set_name(std::string("Tab_") + std::string(t.id));
    b->toggle_mode = true;
    b->focus_mode = engine::FocusMode::None;
    b->set_button_group(group);
    // Set silently: this only shows the state and must not act like a tap while the shell is being
    // built.
    b->set_pressed_no_signal(t.id == _tab);
    _style_settings_button(b.get());
    b->pressed.connect(b.get(), [this, id = std::string(t.id)] { show_tab(id); });
    // Appended in the order of TABS; show_tab() relies on button i belonging to TABS[i].
    _tab_buttons.push_back(_tabs->add_child(std::move(b)));
  }
  _color_tabs();
}

void SettingsScreen::_style_settings_shell() {
  _panel->add_theme_stylebox_override(
      "panel", settings_box(Color::hex("e1f1ff"), Color::hex("629bd8"), 22, 3));
  _footer->add_theme_color_override("font_color", Color::hex("365b87"));
  _footer->add_theme_font_size_override("font_size", 14);
}

// Reads the pressed state of each tab button, so it has to run after every change of that state.
// The chosen tab gets white for its dark fill, the others the soft ink colour. The label and the
// icon are coloured separately, as a button may have only one of them.
void SettingsScreen::_color_tabs() {
  for (engine::Button* b : _tab_buttons) {
    auto* pb = dynamic_cast<PremiumButton*>(b);
    const Color c = b->is_pressed() ? Color(1, 1, 1, 1) : Color::hex(ThemeBuilder::INK_SOFT);
    if (pb && pb->label()) pb->label()->add_theme_color_override("font_color", c);
    // The icon is painted in the tint (a modulate would darken its inner marks along with it).
    if (pb && pb->icon()) {
      pb->icon()->modulate = Color(1, 1, 1, 1);
      pb->icon()->set_color(c);
    }
  }
}

// Sets the pressed states itself, so it also works when called from code and not by a tap. A call
// for the tab already open takes it back to its top.
void SettingsScreen::show_tab(std::string_view id) {
  _tab = std::string(id);
  for (size_t i = 0; i < _tab_buttons.size(); ++i)
    _tab_buttons[i]->set_pressed_no_signal(TABS[i].id == id);
  _color_tabs();
  // A new tab opens at its top.
  _scroll->stop_motion();
  _scroll->set_scroll(0);
  // An explicit zero wins over an offset still waiting from a re-arrangement; build() would
  // otherwise scroll the new tab to the old tab's position.
  _restore_offset = 0.0;
  build();
}

// Frees all rows and makes those of the open tab from the current settings. Pointers to controls
// in the old rows are invalid afterwards. An id that matches no tab leaves the list empty, with
// the footer still set.
void SettingsScreen::build() {
  // A deferred call can arrive after the screen has left the tree, where the services and the next
  // frame cannot be reached.
  if (!tree()) return;
  _rebuilding = true;
  ++_builds;
  // After a re-arrangement the new scroller starts at the top: the old offset is put back.
  const double offset = _restore_offset.value_or(_scroll->offset());
  UIKit::clear(_rows);
  if (_tab == "graphics")
    _graphics_tab();
  else if (_tab == "sound")
    _sound_tab();
  else if (_tab == "controls")
    _controls_tab();
  else if (_tab == "access")
    _access_tab();
  else if (_tab == "account")
    _account_tab();
  _footer->set_text(std::string(FOOTER));
  // Has to come before the offset is put back, since stacking a row changes its height and with it
  // the length of the list.
  _fit_rows();
  // The lambda captures nothing and takes its values as parameters. Parameters are copied into the
  // coroutine's frame, while captures would live in the temporary lambda, which is gone when the
  // coroutine resumes.
  start([](SettingsScreen* self, double off) -> engine::Task {
    // Waits one frame, so the offset is applied to the list after its new rows have been laid out.
    co_await self->tree()->next_frame();
    self->_scroll->set_scroll(off, false);
    // Held until now so that a second build in the same frame still finds the wanted offset, not
    // that of a scroller not yet moved. From here on builds keep the live position.
    self->_restore_offset.reset();
    self->_rebuilding = false;
  }(this, offset));
}

// Tells each row the width of the scroller, so it can switch between side by side and stacked.
// Runs after every build and after resizes.
void SettingsScreen::_fit_rows() {
  if (!_scroll || !inside_tree()) return;
  // The width read below is only right once pending layout has been done.
  flush_layout();
  const double room = _scroll->size().x;
  // No usable width yet. The scroller's resized signal brings another fit when it gets one.
  if (room <= 1) return;
  bool changed = false;
  // Gaps and section titles fail the cast and are passed over. The results are joined with |=,
  // which calls fit_width() on every row; a short-circuiting || would stop at the first row that
  // changed.
  for (const auto& k : _rows->children())
    if (auto* row = dynamic_cast<SettingsRow*>(k.get())) changed |= row->fit_width(room);
  if (changed) flush_layout();
}

// The gap goes before later sections only, so the first title sits at the top of the list.
void SettingsScreen::_section(std::string_view title) {
  if (_rows->child_count() > 0) {
    auto* gap = _rows->make_child<engine::Control>("Gap");
    gap->set_custom_minimum_size(Vec2(0, 6));
    gap->mouse_filter = engine::MouseFilter::Ignore;
  }
  auto l = UIKit::label(title, "HeaderLabel", 24, Color::hex("244b85"));
  l->set_name("Section");
  _rows->add_child(std::move(l));
}

// Takes ownership of the control; a null one is passed for a row of plain text. The title also
// forms the node name, as in "Row_Musik", so changing a title changes the name the row is found
// by.
void SettingsScreen::_row(std::string_view title, std::string_view desc,
                          std::unique_ptr<engine::Control> control, bool stacked) {
  auto row = std::make_unique<SettingsRow>();
  row->setup(title, desc, std::move(control), stacked);
  row->add_theme_stylebox_override("panel",
                                   settings_box(Color(1, 1, 1, 1), Color::hex("b9d5f4"), 16, 2));
  row->set_name("Row_" + std::string(title));
  row->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  _rows->add_child(std::move(row));
}

// One button per option, with one pressed at a time. Up to four options stand in a line, more go
// into a grid of three columns: seven options make rows of 3, 3 and 1.
std::unique_ptr<engine::Control> SettingsScreen::_choice(std::vector<ChoiceOption> options,
                                                         const Json& selected,
                                                         std::function<void(const Json&)> action) {
  std::unique_ptr<engine::Container> box;
  if (options.size() > 4) {
    auto g = std::make_unique<engine::GridContainer>("Choice");
    g->columns = 3;
    g->add_theme_constant_override("h_separation", 8);
    g->add_theme_constant_override("v_separation", 8);
    box = std::move(g);
  } else {
    auto h = std::make_unique<engine::HBoxContainer>("Choice");
    h->add_theme_constant_override("separation", 8);
    box = std::move(h);
  }
  auto group = std::make_shared<engine::ButtonGroup>();
  // The callable is moved into shared storage once, so all option handlers use the same one and
  // none of them depends on this function's locals.
  auto shared_action = std::make_shared<std::function<void(const Json&)>>(std::move(action));
  for (const ChoiceOption& o : options) {
    auto b = std::make_unique<engine::Button>(o.label, "Option_" + o.label);
    b->set_theme_type_variation("TabButton");
    b->toggle_mode = true;
    b->focus_mode = engine::FocusMode::None;
    b->set_button_group(group);
    b->add_theme_font_size_override("font_size", 19);
    // Estimates the width from the label's length: "Normal" gives 12 * 6 + 44 = 116, while "Mati"
    // gives 92 and is raised to 104. The length is in bytes, so a non-ASCII letter counts more
    // than once.
    const double w = std::max(104.0, 12.0 * static_cast<double>(o.label.size()) + 44);
    b->set_custom_minimum_size(Vec2(w, 60));
    if (options.size() >= 4) b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    // The JSON types must match as well as the values: a stored number 60 does not equal the
    // string "60". Callers bring the selected value into the form of the options first; with no
    // match no button is pressed.
    b->set_pressed_no_signal(o.value == selected);
    _style_settings_button(b.get());
    UIKit::juice(b.get());
    b->pressed.connect(b.get(), [shared_action, v = o.value] { (*shared_action)(v); });
    box->add_child(std::move(b));
  }
  return box;
}

std::unique_ptr<engine::Control> SettingsScreen::_switch(bool on,
                                                         std::function<void(bool)> action) {
  auto sw = std::make_unique<engine::CheckButton>("", "Switch");
  sw->focus_mode = engine::FocusMode::None;
  // Set without a signal, or each build would play the click and store the setting again.
  sw->set_pressed_no_signal(on);
  engine::CheckButton* raw = sw.get();
  sw->toggled.connect(raw, [this, action = std::move(action)](bool state) {
    // The click and the vibration come before the action, so they still run under the settings
    // held before this change.
    if (AudioHub* a = AudioHub::get(*tree())) a->ui_click();
    if (Settings* s = Settings::get(*tree())) s->vibrate(15);
    action(state);
  });
  return sw;
}

// The text follows every movement, but the action runs only once the slider has rested for
// SLIDER_REST. Storing at each step would send the changed signal and rebuild the rows, freeing
// the slider during the drag.
std::unique_ptr<engine::Control> SettingsScreen::_slider(double min, double max, double step,
                                                         double value,
                                                         std::function<std::string(double)> format,
                                                         std::function<void(double)> action) {
  auto row = std::make_unique<engine::HBoxContainer>("SliderRow");
  row->add_theme_constant_override("separation", 10);
  auto* slider = row->make_child<engine::HSlider>("Slider");
  slider->focus_mode = engine::FocusMode::None;
  slider->set_custom_minimum_size(Vec2(300, 40));
  slider->set_range(min, max);
  slider->set_step(step);
  // A signal here would start the rest timer and store the value without any touch.
  slider->set_value_no_signal(value);
  auto* text = row->add_child(UIKit::label(format(value), "HeaderLabel", 20));
  text->set_name("Value");
  text->set_custom_minimum_size(Vec2(70, 0));
  auto* timer = row->make_child<engine::Timer>(SLIDER_REST, true);
  timer->set_name("Rest");
  // `format` was needed for the first text above, so it may be moved away only now.
  auto fmt_fn = std::make_shared<std::function<std::string(double)>>(std::move(format));
  slider->value_changed.connect(slider, [text, timer, fmt_fn](double v) {
    text->set_text((*fmt_fn)(v));
    timer->start();
  });
  // Reads the value when the time is up, so the last position of the drag is the one stored.
  timer->timeout.connect(timer, [slider, action = std::move(action)] { action(slider->value()); });
  return row;
}

// The handlers made here keep the plain Settings pointer, so the service must outlive the rows.
void SettingsScreen::_graphics_tab() {
  Settings* s = Settings::get(*tree());
  if (!s) return;
  _section("Tampilan Lobi");
  _row("Tema Lobi", "Ubah latar dan suasana lobi.",
       _choice({{"meadow", "Klasik"}, {"ocean", "Ocean Pop"}, {"royal", "Royal Purple"}},
               std::string(s->lobby_palette()),
               [s](const Json& v) { s->set_value("lobby_palette", v); }),
       true);

  _section("Kualitas Grafis");
  const Json perf = s->performance_snapshot();
  char buf[256];
  std::snprintf(buf, sizeof buf, "Aktif: %s | Target: %d FPS | Layar: %.1f Hz",
                upper(std::string(s->effective_preset())).c_str(), s->target_fps(),
                s->refresh_rate());
  std::string desc = buf;
  // While protection is active the reason goes on a line of its own under the current figures.
  if (engine::bool_of(perf, "protected"))
    desc += "\nProteksi aktif: " + engine::str_of(perf, "reason");
  const double visible = view_size().x;
  auto grid = std::make_unique<engine::GridContainer>("PresetGrid");
  // Uses the same rule on the same width as arrangement_class(), so the grid and the recorded
  // class agree on when there are four columns.
  grid->columns = preset_columns(visible);
  grid->add_theme_constant_override("h_separation", 10);
  grid->add_theme_constant_override("v_separation", 10);
  auto group = std::make_shared<engine::ButtonGroup>();
  // The stored choice, not the preset in effect: with "auto" stored the Auto card stays marked,
  // while the text above names the preset actually running.
  const std::string stored = engine::str_of(s->s(), Settings::QUALITY, "auto");
  std::shared_ptr<engine::Texture> lock = _settings_lock_icon();
  for (const PresetRow& p : PRESETS) {
    const bool available = s->preset_available(p.id);
    const std::string reason(s->preset_lock_reason(p.id));
    const std::string second = preset_second_line(p, available, reason);
    auto b = std::make_unique<engine::Button>(std::string(p.label) + "\n" + second,
                                              "Preset_" + std::string(p.id));
    b->set_theme_type_variation("TabButton");
    b->toggle_mode = true;
    b->focus_mode = engine::FocusMode::None;
    b->set_button_group(group);
    b->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    b->set_custom_minimum_size(Vec2(0, 84));
    b->add_theme_font_size_override("font_size", 14);
    b->clip_contents = true;
    b->set_pressed_no_signal(stored == p.id);
    _style_settings_button(b.get());
    // Comes after the general styling because both set the same state keys, and the card's own
    // colours are the ones meant to remain.
    _style_preset_card(b.get(), p.id);
    b->set_disabled(!available);
    // The card has room for a short cause only; the full reason is kept here.
    b->set_meta("tooltip", available ? std::string(p.description) : reason);
    if (!available && lock) {
      auto* pic = b->make_child<engine::TextureRect>(lock, "Lock");
      pic->mouse_filter = engine::MouseFilter::Ignore;
      // Pins the lock to the middle of the right edge. On a card 300 wide and 84 high the offsets
      // give x from 272 to 288 and y from 32 to 52, which is 16 x 20 with 12 left free at the
      // right.
      pic->set_anchor(engine::Side::Left, 1);
      pic->set_anchor(engine::Side::Right, 1);
      pic->set_anchor(engine::Side::Top, 0.5);
      pic->set_anchor(engine::Side::Bottom, 0.5);
      pic->set_offset(engine::Side::Left, -28);
      pic->set_offset(engine::Side::Right, -12);
      pic->set_offset(engine::Side::Top, -10);
      pic->set_offset(engine::Side::Bottom, 10);
    }
    UIKit::juice(b.get());
    b->pressed.connect(b.get(),
                       [s, id = std::string(p.id)] { s->set_graphics(Settings::QUALITY, id); });
    grid->add_child(std::move(b));
  }
  _row("Preset Performa", desc, std::move(grid), true);

  std::vector<ChoiceOption> fps;
  const std::vector<std::string> rates = s->supported_fps();
  for (const std::string& r : rates) fps.push_back({r, r == "auto" ? "Otomatis" : r + " FPS"});
  std::string fps_sel = engine::str_of(s->s(), Settings::FPS, "auto");
  // The limit may be stored as a number; 60 becomes "60" to match the option values, which are
  // strings.
  if (const Json stored_fps = s->get_value(Settings::FPS); stored_fps.is_number())
    fps_sel = std::to_string(engine::to_int(stored_fps));
  // A stored rate that is no longer offered, such as "120" on a slower display, is shown as
  // automatic. The stored value itself is not changed.
  if (std::find(rates.begin(), rates.end(), fps_sel) == rates.end()) fps_sel = "auto";
  _row("Batas FPS", "Tidak melebihi kemampuan layar dan preset aktif.",
       _choice(std::move(fps), fps_sel,
               [s](const Json& v) { s->set_graphics(Settings::FPS, v.get<std::string>()); }),
       true);

  _build_device_panel();

  _section("Detail (menimpa preset)");
  // The views point at constants and literals; the options are copied when they are handed to
  // _choice().
  struct Detail {
    std::string_view key, title, desc;
    std::vector<ChoiceOption> options;
  };
  const Detail details[] = {
      {Settings::SHADOWS,
       "Bayangan",
       "Bayangan lembut di bawah jagoan, rumah & pohon (lobby, koleksi) dan bayangan platform di "
       "level.",
       {{"on", "Aktif"}, {"off", "Mati"}}},
      {Settings::BACKGROUND,
       "Detail Lingkungan",
       "Tinggi: rumput, bunga, kupu-kupu, rumah tambahan. Rendah: properti inti saja.",
       {{"low", "Rendah"}, {"high", "Tinggi"}}},
      {Settings::EFFECTS,
       "Efek Visual",
       "Partikel koin, bintang, ledakan kecil & cuaca di level.",
       {{"off", "Mati"}, {"normal", "Normal"}, {"rich", "Kaya"}}},
      {Settings::OUTLINE,
       "Garis Tepi Karakter",
       "Outline krem agar jagoan mudah terlihat di setiap dunia.",
       {{"on", "Aktif"}, {"off", "Mati"}}},
  };
  // Each handler gets its own copy of the key, since `details` ends with this function and a
  // reference into it would dangle.
  for (const Detail& d : details)
    _row(d.title, d.desc,
         _choice(d.options, s->graphics(d.key), [s, key = std::string(d.key)](const Json& v) {
           s->set_graphics(key, v.get<std::string>());
         }));

  _section("Daya");
  _row("Mode Hemat Baterai", "Membatasi 30 FPS, mematikan bayangan & efek, detail rendah.",
       _switch(engine::bool_of(s->s(), "battery_saver", false),
               [s](bool on) { s->set_value("battery_saver", on); }));
}

// Called from _graphics_tab() after its check that Settings exists, and uses the pointer without a
// check of its own. The figures are read once per build and do not update while the page stands
// still.
void SettingsScreen::_build_device_panel() {
  Settings* s = Settings::get(*tree());
  _section("Performa Perangkat");
  const bool fps_on = s->fps_counter_enabled();
  auto toggle = std::make_unique<engine::Button>(fps_on ? "AKTIF" : "NONAKTIF", "FPSCounterToggle");
  toggle->focus_mode = engine::FocusMode::None;
  toggle->set_custom_minimum_size(Vec2(160, 58));
  _style_settings_button(toggle.get());
  engine::Button* t = toggle.get();
  // Asks for the state at the time of the press, not the one captured at build. The button is not
  // a toggle, so its text is what shows the state and is changed here at once.
  toggle->pressed.connect(t, [s, t] {
    const bool next = !s->fps_counter_enabled();
    t->set_text(next ? "AKTIF" : "NONAKTIF");
    s->set_fps_counter_enabled(next);
  });
  _row("Tampilkan FPS", "Menampilkan performa render aktual selama bermain.", std::move(toggle));

  const Json dev = s->device_snapshot();
  const Json perf = s->performance_snapshot();
  std::string gpu = engine::str_of(dev, "gpu");
  if (gpu.empty()) gpu = "Tidak diketahui";
  char buf[512];
  // A very long GPU name is cut at the buffer's end, which also drops the figures after it.
  std::snprintf(
      buf, sizeof buf,
      "GPU: %s\nCPU: %d core | Layar: %.1f Hz\nTarget: %d FPS | Aktual saat ini: %.0f FPS",
      gpu.c_str(), static_cast<int>(engine::int_of(dev, "cores", 0)),
      engine::num_of(dev, "refresh_rate", 60),
      static_cast<int>(engine::int_of(perf, "target_fps", 30)),
      engine::num_of(perf, "actual_fps", 0));
  std::string desc = buf;
  desc += "\nProteksi performa: ";
  desc +=
      engine::bool_of(perf, "protected") ? "Aktif - " + engine::str_of(perf, "reason") : "Siaga";
  if (!engine::bool_of(dev, "premium_candidate"))
    desc += "\nPerangkat belum lolos penyaringan awal preset premium.";
  auto run = std::make_unique<engine::Button>("UJI PERFORMA DI LOBBY", "RunDeviceBenchmark");
  run->focus_mode = engine::FocusMode::None;
  run->set_custom_minimum_size(Vec2(0, 66));
  _style_settings_button(run.get());
  // Only a refusal is reported here; an accepted request shows no message from this page.
  run->pressed.connect(run.get(), [this, s] {
    if (!s->request_lobby_benchmark()) _toast(BENCH_REFUSED, "error");
  });
  _row("Informasi Perangkat", desc, std::move(run), true);

  auto summary = UIKit::label(s->benchmark_result_text(), "", 19, Color::hex("315378"));
  summary->set_name("BenchmarkSummary");
  // Wrapping lets a long result grow downward instead of forcing the row wider.
  summary->set_autowrap_mode(engine::AutowrapMode::Word);
  _row("Hasil Benchmark",
       "Pengujian lobby: pemanasan 2 detik, pengukuran sekitar 8 detik. Hasil hanya berlaku untuk "
       "konfigurasi yang diuji.",
       std::move(summary), true);
}

void SettingsScreen::_sound_tab() {
  Settings* s = Settings::get(*tree());
  if (!s) return;
  const Json& st = s->s();
  // Small makers of handlers that write one key. The key is held as a bare pointer, so pass string
  // literals, which live as long as the program.
  auto store = [s](const char* key) { return [s, key](double v) { s->set_value(key, v); }; };
  auto flag = [s](const char* key) { return [s, key](bool v) { s->set_value(key, v); }; };
  _section("Volume");
  _row("Volume Utama", "",
       _slider(0, 1, 0.05, engine::num_of(st, "master_volume", 0.85), percent,
               store("master_volume")));
  _row("Musik", "Musik lobby & tiap dunia.",
       _switch(engine::bool_of(st, "music", true), flag("music")));
  _row("Volume Musik", "",
       _slider(0, 1, 0.05, engine::num_of(st, "music_volume", 0.65), percent,
               store("music_volume")));
  _row("Suara Efek", "Koin, lompat, jebakan, tombol, dan suara hewan.",
       _switch(engine::bool_of(st, "sound", true), flag("sound")));
  _row("Volume Suara Efek", "",
       _slider(0, 1, 0.05, engine::num_of(st, "sfx_volume", 0.85), percent, [this, s](double v) {
         // Stored first, so the sample coin sound is played with the new volume.
         s->set_value("sfx_volume", v);
         if (AudioHub* a = AudioHub::get(*tree())) a->sfx("coin");
       }));
  _row("Volume Suara Hewan", "",
       _slider(0, 1, 0.05, engine::num_of(st, "voice_volume", 0.9), percent, [this, s](double v) {
         // The same order as above: store, then let the animal be heard.
         s->set_value("voice_volume", v);
         // Used when there is no GameState or the active hero names no species.
         std::string species = "cat";
         if (GameState* gs = GameState::get(*tree()); gs && !gs->active_hero().species.empty())
           species = gs->active_hero().species;
         if (AudioHub* a = AudioHub::get(*tree())) a->voice(species);
       }));
  _row("Bisukan Semua", "", _switch(engine::bool_of(st, "mute", false), flag("mute")));
}

void SettingsScreen::_controls_tab() {
  Settings* s = Settings::get(*tree());
  if (!s) return;
  const Json& st = s->s();
  auto store = [s](const char* key) { return [s, key](double v) { s->set_value(key, v); }; };
  _section("Kontrol Sentuh");
  _row("Ukuran Tombol", "Ukuran tombol kiri/kanan/lompat saat balapan.",
       _slider(0.75, 1.5, 0.05, engine::num_of(st, "button_size", 1.0), percent,
               store("button_size")));
  // The value is a distance, not a share: steps of 2 from 8 to 80, shown as "24 px".
  _row("Jarak dari Tepi Layar", "Geser tombol menjauh dari tepi (berguna untuk casing / notch).",
       _slider(
           8, 80, 2, engine::num_of(st, "control_margin", 24),
           [](double v) { return std::to_string(std::lround(v)) + " px"; },
           store("control_margin")));
  // A factor shown with two decimals, so 1.0 reads "1.00x".
  _row("Sensitivitas Gerak", "Seberapa cepat jagoan mencapai kecepatan penuh.",
       _slider(
           0.6, 1.6, 0.05, engine::num_of(st, "sensitivity", 1.0),
           [](double v) { return fmt("%.2fx", v); }, store("sensitivity")));
  _row("Tukar Posisi Tombol", "Tombol lompat di kiri, arah di kanan (pemain kidal).",
       _switch(engine::bool_of(st, "swap_controls", false),
               [s](bool v) { s->set_value("swap_controls", v); }));
  _section("Getaran");
  std::string desc = "Saat terkena jebakan & menekan tombol. Hanya di perangkat yang mendukung.";
  if (!s->device().mobile) desc += " (PC: tidak ada motor getar)";
  // _row() takes a single control, so the test button and the switch are put in one box.
  auto row = std::make_unique<engine::HBoxContainer>("VibrationRow");
  row->add_theme_constant_override("separation", 12);
  row->add_child(UIKit::button(
      "Coba", "WoodButton", [s] { s->vibrate(120); }, {}, Vec2(110, 56)));
  row->add_child(_switch(engine::bool_of(st, "vibration", true),
                         [s](bool v) { s->set_value("vibration", v); }));
  _row("Getaran (Haptic)", desc, std::move(row));
}

void SettingsScreen::_access_tab() {
  Settings* s = Settings::get(*tree());
  if (!s) return;
  const Json& st = s->s();
  auto flag = [s](const char* key) { return [s, key](bool v) { s->set_value(key, v); }; };
  _section("Kenyamanan");
  // The stored key has the opposite sense: "motion" is true when animations run, the switch is on
  // when they are reduced. Both the reading and the writing are therefore negated; negating only
  // one would flip the setting on each rebuild.
  _row("Kurangi Gerakan", "Mematikan guncangan layar, animasi berulang, dan memperpendek transisi.",
       _switch(!engine::bool_of(st, "motion", true), [s](bool v) { s->set_value("motion", !v); }));
  _row("Guncangan Kamera",
       "Guncangan ringan saat terkena rintangan. Otomatis mati bila Kurangi Gerakan aktif.",
       _switch(engine::bool_of(st, "camera_shake", true), flag("camera_shake")));
  // Brought to one decimal to equal the option strings: 1.1 becomes "1.1". The handler turns the
  // chosen string back into a number before storing it.
  const std::string scale = fmt("%.1f", engine::num_of(st, "ui_scale", 1.0));
  _row("Ukuran Antarmuka", "Memperbesar seluruh UI & teks.",
       _choice({{"1.0", "Normal"}, {"1.1", "Besar"}, {"1.2", "Ekstra"}}, scale,
               [s](const Json& v) { s->set_value("ui_scale", std::stod(v.get<std::string>())); }));
  _row("Kontras Tinggi HUD", "Panel HUD balapan lebih pekat agar angka mudah dibaca.",
       _switch(engine::bool_of(st, "high_contrast", false), flag("high_contrast")));
  _row("Petunjuk Level", "Tampilkan petunjuk singkat dari data level di awal balapan.",
       _switch(engine::bool_of(st, "show_hints", true), flag("show_hints")));
}

// Also works without a GameState: the rows are still made, with the player name and the save path
// left blank.
void SettingsScreen::_account_tab() {
  GameState* gs = GameState::get(*tree());
  _section("QEV Account");
  auto pill = std::make_unique<engine::PanelContainer>("StatusPill");
  auto pill_box = std::make_shared<engine::StyleBoxFlat>();
  pill_box->bg_color = Color::hex("a89a86");
  pill_box->set_corner_radius_all(12);
  pill_box->set_content_margins(12, 4, 12, 4);
  pill->add_theme_stylebox_override("panel", pill_box);
  pill->add_child(UIKit::label("OFFLINE", "BadgeLabel", 16));
  _row("Status Akun", _account().status_text(), std::move(pill));
  _row("QEV Account", "Masuk, Guest, pemulihan sesi dan logout.",
       UIKit::button(
           "Akun", "WoodButton", [this] { _open_qev_account_dialog(); }, "user", Vec2(150, 56)));
  _section("Data Perangkat");
  _row("Nama Pemain", gs ? gs->profile_name() : std::string(),
       UIKit::button(
           "Ubah", "",
           [this] {
             // The dialog belongs to the app object behind the Router; without either the button
             // does nothing.
             if (Router* r = Router::get(*tree()); r && r->app()) r->app()->edit_profile_name();
           },
           {}, Vec2(110, 56)));
  std::string where;
  if (gs) {
    // With an error code the path lookup does not throw. If it fails, the path is shown as it is
    // stored.
    std::error_code ec;
    const auto abs = std::filesystem::absolute(gs->store().save_path, ec);
    std::filesystem::path shown = ec ? std::filesystem::path(gs->store().save_path) : abs;
    where = shown.make_preferred().string();
  }
  where += "\nCadangan otomatis: .bak (setiap simpan) dan .pre-wallet-v4 (sebelum migrasi).";
  // The returned path is not needed here, since manual_backup() shows its own messages.
  auto backup = UIKit::button(
      "Cadangkan", "WoodButton", [this] { (void)manual_backup(); }, {}, Vec2(150, 56));
  backup->set_name("BackupButton");
  _row("Lokasi Simpanan", where, std::move(backup));
  // The second question is opened from the accept handler of the first, so reset_confirmed() runs
  // only after both have been accepted. Cancelling either one leaves the progress alone.
  auto reset = UIKit::button(
      "Reset", "DangerButton",
      [this] {
        Router* r = Router::get(*tree());
        if (!r) return;
        r->confirm(
            "Reset progres?", "Semua bintang, level, saldo dan koleksi akan kembali ke awal.",
            "Lanjut",
            [this, r] {
              r->confirm(
                  "Yakin 100%?",
                  "Langkah ini tidak bisa dibatalkan dari dalam game (cadangan tetap "
                  "dibuat).",
                  "Ya, Reset", [this] { reset_confirmed(); }, "Batal", "DangerButton");
            },
            "Batal", "DangerButton");
      },
      {}, Vec2(130, 56));
  reset->set_name("ResetButton");
  _row("Reset Progres",
       "Menghapus progres, saldo & koleksi. Cadangan dibuat lebih dulu. Butuh konfirmasi 2 kali.",
       std::move(reset));
  _section("Tentang");
  std::string version(VERSION_TEXT);
  if (version.empty()) version = "?";
  // Text only, hence no control.
  _row("Tumblo",
       "Versi " + version + " • Mesin: Tumblo Engine " + version +
           " • Font: Lilita One & Nunito (SIL OFL) • Mesin buatan sendiri untuk Tumblo, tanpa "
           "lisensi pihak ketiga",
       nullptr);
}

// Opens nothing when the screen is outside the tree or no QevAccount is found.
void SettingsScreen::_open_qev_account_dialog() {
  QevAccount* account = tree() ? QevAccount::get(*tree()) : nullptr;
  if (!account) return;
  QevAccountDialog::open(*this, *account);
}

// Saves, then copies the save file beside itself under a name with the local time. Gives the path
// of the copy, or an empty string when there is no GameState or the copy failed.
std::string SettingsScreen::manual_backup() {
  GameState* gs = GameState::get(*tree());
  if (!gs) return {};
  // Saving first puts the current progress into the copy. A failed save does not stop the backup:
  // the file already on disk is copied and the message says so.
  const bool saved = gs->save();
  const std::string src = gs->store().save_path;
  // Only the time text has its colons replaced, so a drive letter in the path stays intact.
  // "save.json" at "10:20:30" gives "save.json.manual-10-20-30".
  const std::string dst = src + manual_backup_suffix(tree()->clock().local_datetime_text());
  std::error_code ec;
  // Overwriting lets a second backup with the same time text succeed. The error code overload
  // reports a failed copy through `ec` instead of throwing.
  std::filesystem::copy_file(src, dst, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Gagal membuat cadangan (kode %d).", ec.value());
    _toast(buf, "error");
    return {};
  }
  const std::string name = std::filesystem::path(dst).filename().string();
  if (!saved)
    _toast(std::string(BACKUP_STALE) + name, "error");
  else
    _toast("Cadangan dibuat: " + name, "ok");
  return dst;
}

// The last step after both confirmations; it asks nothing more, so call it only once the player
// has agreed.
void SettingsScreen::reset_confirmed() {
  GameState* gs = GameState::get(*tree());
  if (!gs) return;
  const std::string backup = gs->reset_progress_with_backup();
  // An empty path is taken as a refused reset and reported as an error. Otherwise the message
  // names the backup, so the player can find it.
  if (backup.empty()) {
    _toast(RESET_REFUSED, "error");
    return;
  }
  _toast("Progres direset. Cadangan: " + std::filesystem::path(backup).filename().string(), "gold");
}

}  // namespace tumblo
