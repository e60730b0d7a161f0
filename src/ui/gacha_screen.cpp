/*
 * Runs the daily spin page: a prize wheel, a spin button, the odds and the session's latest
 * prizes. A press draws the prize first; a coroutine then turns the wheel to that result,
 * celebrates it and refreshes the texts. One spinning flag guards the whole run: it blocks a
 * second press, holds back navigation and postpones a rebuild of the page. A rebuild replaces the
 * widgets and their pointers, while the flag and the prize list live on in the screen. Sizes are
 * fitted after each build and again when the body is resized.
 */
#include "src/ui/gacha_screen.hpp"

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/account/qev_account.hpp"
#include "src/shell/router.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/data/spin_rewards.hpp"
#include "src/input/swipe_scroll.hpp"
#include "src/services/audio_hub.hpp"
#include "src/ui/account/live_service_dialog.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/reward_popup.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/page_frame.hpp"
#include "src/ui/spin_confetti.hpp"
#include "src/ui/spin_wheel.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

constexpr double TURN_SECONDS = 4.4;
constexpr int TURN_EXTRA = 6;
constexpr double TURN_SECONDS_REDUCED = 1.4;
constexpr int TURN_EXTRA_REDUCED = 2;
// The note is renewed every 30th frame instead of each one; at 60 frames a second that is twice a
// second, enough for a countdown in whole seconds.
constexpr int NOTE_EVERY_FRAMES = 30;
constexpr double WHEEL_MIN = 360;  // least side of the wheel
constexpr double BODY_GAP = 18;    // between the wheel and the side column
constexpr double ODDS_GAP = 18;    // between two columns of odds

}  // namespace

GachaScreen::GachaScreen() : ScreenBase("Gacha") {}

AccountSource& GachaScreen::_account() {
  return link_or<AccountSource>(*this, _offline_account);
}

double GachaScreen::share(int i) {
  return 100.0 * SpinRewards::WEIGHTS[static_cast<size_t>(i)] / SpinRewards::total_weight();
}

std::string GachaScreen::odds_name(int i) {
  const std::string cat = SpinRewards::category(i);
  if (cat == "costume") return "Kostum acak";
  if (cat == "skin") return "Skin acak (bobot rarity)";
  // Any category other than costume and skin is taken as coins and named by the wheel's own label.
  return SpinWheel::segment_label(i) + " coin";
}

std::string GachaScreen::note_text(bool ready, int64_t now, int64_t last) {
  if (ready) return "Dapatkan 1 spin gratis setiap 24 jam.";
  // The clamp keeps the countdown at zero once the waiting time has passed. The remainder is then
  // split into hours, minutes and seconds: 3725 seconds left reads 01:02:05.
  const int64_t left = std::max<int64_t>(0, SPIN_EVERY - (now - last));
  char buf[64];
  std::snprintf(buf, sizeof buf, "Spin gratis lagi dalam %02lld:%02lld:%02lld",
                static_cast<long long>(left / 3600), static_cast<long long>(left % 3600 / 60),
                static_cast<long long>(left % 60));
  return buf;
}

void GachaScreen::enter_tree() {
  ScreenBase::enter_tree();
  // Entering the tree again must not build a second page.
  if (_built) return;
  _built = true;
  engine::SceneTree& t = *tree();
  if (AudioHub* a = AudioHub::get(t)) a->play_music("menu");
  // A draw function set before entry is kept. The default asks GameState, and without one it
  // answers a failed result, which spin_pressed() reports like any other failure.
  if (!draw_prize)
    draw_prize = [this] {
      GameState* gs = GameState::get(*tree());
      return gs ? gs->spin() : Json{{"ok", false}};
    };
  build_content([this] { _build_view(); });
}

// Class 1 is upright and 0 is everything else; a square view counts as 0.
int GachaScreen::arrangement_class(Vec2 view) const { return view.y > view.x ? 1 : 0; }

void GachaScreen::rearrange() {
  // The turning wheel carries the running spin: the page is re-made once it has stopped.
  if (_spinning) {
    // _turn() reads this flag after the wheel has stopped, so several view changes during one spin
    // end in a single rebuild.
    _rearrange_after_spin = true;
    return;
  }
  // Read before the rebuild, because _build_view() makes a new wheel and points _wheel at it. The
  // -1 stands for no lit segment.
  const double rotation = _wheel ? _wheel->wheel_rotation() : 0.0;
  const int lit = _wheel ? _wheel->highlight() : -1;
  remake([this] { _build_view(); });
  if (!_wheel) return;
  _wheel->set_wheel_rotation(rotation);
  if (lit >= 0) _wheel->set_highlight(lit);
}

// Makes all widgets of the page for the current orientation and stores the pointers the other
// methods use. refresh() must come after the button, note and history exist, and _fit_side() after
// refresh(), since the texts it fills in affect the sizes measured.
void GachaScreen::_build_view() {
  const bool portrait = arrangement_class(view_size()) == 1;
  auto* layout = add_page_frame(*this);
  auto top = std::make_unique<TopBar>();
  top->title = "Spin Harian";
  top->show_wallet = !portrait;  // the title and three pills do not fit a phone held upright
  layout->add_child(std::move(top));
  engine::BoxContainer* body =
      portrait
          ? static_cast<engine::BoxContainer*>(layout->make_child<engine::VBoxContainer>("Body"))
          : static_cast<engine::BoxContainer*>(layout->make_child<engine::HBoxContainer>("Body"));
  body->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  body->add_theme_constant_override("separation", BODY_GAP);
  _body = body;
  auto* wheel_col = body->make_child<engine::VBoxContainer>("WheelColumn");
  wheel_col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  wheel_col->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _wheel = wheel_col->add_child(std::make_unique<SpinWheel>());
  _wheel->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  _wheel->set_custom_minimum_size(Vec2(WHEEL_MIN, WHEEL_MIN));
  _confetti = _wheel->add_child(std::make_unique<SpinConfetti>());
  // Keeps the confetti's origin at the middle of the wheel's width, 30 units below its top,
  // whatever size the layout gives it.
  _wheel->resized.connect(_wheel,
                          [this] { _confetti->set_position(Vec2(_wheel->size().x * 0.5, 30)); });
  _wheel->tick.connect(this, [this] {
    if (!_spinning) return;
    // The generator is static so that its sequence runs on from tick to tick; a fresh one seeded
    // with 7 would give every tick the same pitch.
    static thread_local std::mt19937 rng(7);
    std::uniform_real_distribution<double> pitch(1.2, 1.4);
    if (AudioHub* a = AudioHub::get(*tree())) a->sfx("ui", pitch(rng));
  });
  // The column beside the wheel (under it, held upright) scrolls when the view is too short for
  // it; _fit_side() sizes it to what it needs and leaves the wheel the rest.
  auto* scroll = body->make_child<SwipeScroll>("SideScroll");
  scroll->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  scroll->size_flags_vertical =
      portrait ? engine::SizeFlags::FILL : engine::SizeFlags::EXPAND_FILL;
  _side_scroll = scroll;
  auto* side = scroll->make_child<engine::VBoxContainer>("Side");
  _side = side;
  side->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  side->add_theme_constant_override("separation", 10);
  auto* box = side->make_child<engine::VBoxContainer>("SpinBox");
  box->add_theme_constant_override("separation", 8);
  auto spin = UIKit::button(
      "SPIN GRATIS!", "PrimaryButton", [this] { spin_pressed(); }, "wheel", Vec2(0, 92));
  spin->set_name("SpinButton");
  _button = box->add_child(std::move(spin));
  _note = box->add_child(UIKit::label("", "CaptionLabel", 16));
  _note->set_name("Note");
  _note->set_horizontal_alignment(engine::HAlign::Center);
  _note->set_autowrap_mode(engine::AutowrapMode::Word);
  // Upright, both buttons go straight into the vertical SpinBox. Otherwise they share a row,
  // remembered in _more so that _fit_side() can stack them later; a null _more means there is no
  // row to stack.
  engine::BoxContainer* row =
      portrait ? static_cast<engine::BoxContainer*>(box)
               : static_cast<engine::BoxContainer*>(box->make_child<engine::HBoxContainer>("More"));
  row->add_theme_constant_override("separation", 8);
  _more = portrait ? nullptr : row;
  auto ad = UIKit::button(
      "Spin Iklan (belum ada)", "WoodButton",
      [this] {
        if (Router* r = Router::get(*tree()); r && r->app())
          r->app()->alert(
              "Belum tersedia",
              "Spin berhadiah iklan membutuhkan SDK iklan resmi (AdMob/LevelPlay). Di build ini "
              "tidak ada iklan dan tidak ada spin iklan palsu.");
      },
      "play", Vec2(0, 60));
  ad->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  row->add_child(std::move(ad));
  auto qev = UIKit::button(
      "Gacha QEV", "AccentButton",
      [this] {
        // Without a wallet server the button only explains that a login is needed, and the live
        // dialog stays closed.
        if (!_account().wallet_server_available()) {
          if (Router* r = Router::get(*tree()); r && r->app())
            r->app()->alert("Gacha QEV", "Masuk ke akun QEV untuk melihat undian online.");
          return;
        }
        if (QevAccount* acc = QevAccount::get(*tree()))
          LiveServiceDialog::open(*this, *acc, live::GACHA);
      },
      {}, Vec2(0, 60));
  qev->set_name("GachaQev");
  qev->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  row->add_child(std::move(qev));
  // Odds from the same weights the draw uses.
  auto* odds_panel = side->make_child<engine::PanelContainer>("OddsPanel");
  odds_panel->set_theme_type_variation("CardPanel");
  _odds = odds_panel->make_child<engine::VBoxContainer>("Odds");
  _odds->add_theme_constant_override("separation", 3);
  _odds->add_child(UIKit::label("Peluang (dari data game)", "HeaderLabel", 20));
  // Two columns of odds where the side column is wide enough (_fit_side).
  _odds_grid = _odds->make_child<engine::GridContainer>("OddsGrid");
  _odds_grid->columns = 1;
  _odds_grid->add_theme_constant_override("h_separation", ODDS_GAP);
  _odds_grid->add_theme_constant_override("v_separation", 3);
  // One row per wheel segment. Swatch, name and share all use the same index, so a row matches its
  // segment on the wheel.
  for (int i = 0; i < SpinWheel::SEGMENTS; ++i) {
    auto* r = _odds_grid->make_child<engine::HBoxContainer>("Odds_" + std::to_string(i));
    r->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    r->add_theme_constant_override("separation", 8);
    auto* sw = r->make_child<engine::ColorRect>(
        Color::hex(SpinWheel::SEG_COLORS[static_cast<size_t>(i)]), "Swatch");
    sw->set_custom_minimum_size(Vec2(18, 18));
    sw->size_flags_vertical = engine::SizeFlags::SHRINK_CENTER;
    auto n = UIKit::label(odds_name(i), "", 17);
    n->set_name("Name");
    n->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
    r->add_child(std::move(n));
    char buf[16];
    // Rounded to one decimal, so the shares shown may not add up to exactly 100.
    std::snprintf(buf, sizeof buf, "%.1f%%", share(i));
    auto s = UIKit::label(buf, "HeaderLabel", 18);
    s->set_name("Share");
    r->add_child(std::move(s));
  }
  // The shares per kind, wrapped where the column is narrow.
  std::string disc = SpinRewards::disclosure();
  for (size_t p; (p = disc.find("   •   ")) != std::string::npos;) disc.replace(p, 7, "  •  ");
  auto d = UIKit::label(disc, "CaptionLabel", 16);
  d->set_name("Disclosure");
  d->set_autowrap_mode(engine::AutowrapMode::Word);
  _odds->add_child(std::move(d));
  auto* hist_panel = side->make_child<engine::PanelContainer>("HistoryPanel");
  hist_panel->set_theme_type_variation("CardPanel");
  _history = hist_panel->make_child<engine::VBoxContainer>("History");
  refresh();
  // Fitting changes minimum sizes and flushes the layout, so it is deferred instead of run inside
  // the resize signal. The flag merges several resizes into one fit and is cleared first, so that
  // a resize caused by the fit can queue another.
  body->resized.connect(body, [this] {
    if (_fit_queued) return;
    _fit_queued = true;
    call_deferred([this] {
      _fit_queued = false;
      _fit_side();
    });
  });
  _fit_side();
}

// Measures the side column at its plainest, then decides in turn on stacked buttons, the column's
// width, one or two columns of odds and, upright, its height. Each step relies on sizes settled by
// the one before, hence the repeated flush_layout().
void GachaScreen::_fit_side() {
  if (!_body || !_side || !inside_tree()) return;
  const bool portrait = arrangement_class(view_size()) == 1;
  // Undoes the previous fit; an old minimum size or a second odds column would otherwise distort
  // the new measurement.
  _side_scroll->set_custom_minimum_size(Vec2());
  _odds_grid->columns = 1;
  _odds_grid->update_minimum_size();
  flush_layout();
  const Vec2 room = _body->size();
  if (!portrait) {
    // Beside the wheel: as wide as the column needs, the wheel keeping its least side; the two
    // buttons under spin go one above the other when they do not fit side by side.
    const double avail = room.x - BODY_GAP - WHEEL_MIN;
    // With a body 1000 wide, 1000 - 18 - 360 leaves 622 for the column; one that needs 700 gets
    // its buttons stacked.
    if (_more && _side->combined_minimum_size().x > avail) {
      auto* stacked = _side->find_as<engine::VBoxContainer>("SpinBox")
                          ->make_child<engine::VBoxContainer>("MoreStacked");
      stacked->add_theme_constant_override("separation", 8);
      while (_more->child_count() > 0) _more->get_child(0)->reparent(stacked);
      // The row is destroyed only after both buttons have moved out, as it would take them with
      // it. The null pointer keeps later fits from stacking again; the buttons stay stacked until
      // the page is rebuilt.
      _more->parent()->remove_child(_more).reset();
      _more = nullptr;
    }
    const double need = _side->combined_minimum_size().x;
    // The column asks for what it needs, up to the space available; the inner maximum avoids a
    // negative size when the body is narrower than the wheel's least side and the gap.
    _side_scroll->set_custom_minimum_size(Vec2(std::min(need, std::max(0.0, avail)), 0));
    flush_layout();
  }
  // Two columns of odds when both fit the column's width.
  const double row = _odds_grid->combined_minimum_size().x;
  // `row` is the width of the single-column grid. At 200 two columns need 418, which fits a grid
  // 420 wide. The extra 0.5 absorbs fractions of a unit in the layout.
  if (2 * row + ODDS_GAP <= _odds_grid->size().x + 0.5) {
    _odds_grid->columns = 2;
    _odds_grid->update_minimum_size();
    _odds_grid->queue_sort();
    flush_layout();
  }
  if (portrait) {
    // Under the wheel: as tall as the column needs, the wheel keeping its least side.
    const double avail = room.y - BODY_GAP - WHEEL_MIN;
    // Measured after the column count is settled, because two columns of odds make the side column
    // shorter.
    const double need = _side->combined_minimum_size().y;
    _side_scroll->set_custom_minimum_size(Vec2(0, std::min(need, std::max(0.0, avail))));
    flush_layout();
  }
}

// While the wheel turns, shows a toast and answers true; otherwise does nothing and answers false.
bool GachaScreen::handle_back() {
  if (!_spinning) return false;
  if (Router* r = Router::get(*tree())) r->toast(WAIT_TOAST, "info");
  return true;
}

void GachaScreen::refresh() {
  GameState* gs = GameState::get(*tree());
  if (!gs) return;
  const bool ready = gs->free_spin_ready();
  // Only a running spin disables the button. Before the free spin is ready it can still be
  // pressed, and spin_pressed() then explains the wait.
  _button->set_disabled(_spinning);
  if (auto* pb = dynamic_cast<PremiumButton*>(_button))
    pb->set_label(ready ? "SPIN GRATIS!" : "TUNGGU SPIN GRATIS");
  _note->set_text(note_text(ready, tree()->clock().unix_time_int(),
                            engine::int_of(gs->data(), "last_free_spin", 0)));
  // The history is rebuilt from _recent each time, newest prize first, so it also fills the empty
  // list of a rebuilt page.
  UIKit::clear(_history);
  _history->add_child(UIKit::label("Hasil terakhir", "HeaderLabel", 20));
  if (_recent.empty()) {
    auto e = UIKit::label("Belum ada spin di sesi ini.", "CaptionLabel", 15);
    e->set_name("Empty");
    _history->add_child(std::move(e));
  }
  for (const std::string& m : _recent) {
    auto l = UIKit::label("• " + m, "", 17);
    l->set_name("Prize");
    l->set_autowrap_mode(engine::AutowrapMode::Word);
    _history->add_child(std::move(l));
  }
  auto total =
      UIKit::label("Total spin: " + std::to_string(engine::int_of(gs->data(), "spin_count", 0)),
                   "CaptionLabel", 15);
  total->set_name("Total");
  _history->add_child(std::move(total));
}

void GachaScreen::process(double dt) {
  (void)dt;
  // The frame counter stands still during a spin, because the first test ends the condition.
  if (_spinning || ++_frames % NOTE_EVERY_FRAMES != 0) return;
  if (GameState* gs = GameState::get(*tree()))
    _note->set_text(note_text(gs->free_spin_ready(), tree()->clock().unix_time_int(),
                              engine::int_of(gs->data(), "last_free_spin", 0)));
}

void GachaScreen::spin_pressed() {
  if (_spinning) return;
  GameState* gs = GameState::get(*tree());
  Router* r = Router::get(*tree());
  if (!gs) return;
  if (!gs->free_spin_ready()) {
    if (r && r->app())
      r->app()->alert("Spin belum tersedia", "Tunggu kesempatan spin gratis berikutnya.");
    return;
  }
  // Set before the draw, so that from here until _turn() clears it no second press gets through
  // and no rebuild replaces the wheel.
  _spinning = true;
  _button->set_disabled(true);
  // The prize is settled here, before anything moves; the wheel only shows it.
  Json result = draw_prize();
  if (!engine::bool_of(result, "ok")) {
    // No turn follows a failed draw, so the lock must be released here or the button would stay
    // disabled.
    _spinning = false;
    _button->set_disabled(false);
    std::string msg = engine::str_of(result, "message");
    if (r) r->toast(msg.empty() ? "Spin gagal." : msg, "error");
    return;
  }
  start(_turn(std::move(result)));
}

// Takes the result by value: the coroutine goes on after spin_pressed() has returned, and a
// reference to its local variable would dangle.
engine::Task GachaScreen::_turn(Json result) {
  const bool reduced = UIKit::reduced_motion(this);
  const double seconds = reduced ? TURN_SECONDS_REDUCED : TURN_SECONDS;
  const int index = static_cast<int>(engine::int_of(result, "index", 0));
  std::mt19937 rng(static_cast<uint32_t>(tree()->clock().ticks_usec()));
  // The random offset varies where the wheel stops from spin to spin; the prize is already fixed
  // by `index`.
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  const double end =
      _wheel->target_rotation(index, reduced ? TURN_EXTRA_REDUCED : TURN_EXTRA, jitter(rng));
  _wheel->create_tween()
      .tween_method<double>([w = _wheel](const double& v) { w->set_wheel_rotation(v); },
                            _wheel->wheel_rotation(), end, seconds)
      .set_trans(engine::Trans::Quart)
      .set_ease(engine::Ease::Out);
  co_await tree()->wait(seconds);
  // The wait and the tween run separately, so the final angle is set outright in case the tween's
  // last step has not been applied yet.
  _wheel->set_wheel_rotation(end);
  _wheel->set_highlight(index);
  _celebrate(result);
  // Cleared before refresh(), which would otherwise leave the button disabled, and before
  // rearrange(), which would only postpone itself again.
  _spinning = false;
  refresh();
  if (_rearrange_after_spin) {
    _rearrange_after_spin = false;
    rearrange();
  }
}

void GachaScreen::_celebrate(const Json& result) {
  Settings* st = Settings::get(*tree());
  const int fx = st ? st->effects_level() : 0;
  if (fx > 0 && !UIKit::reduced_motion(this)) {
    // Level 1 gives 60 pieces and higher levels 110; level 0, or no Settings, gives none.
    _confetti->amount = fx == 1 ? 60 : 110;
    _confetti->restart(static_cast<uint64_t>(tree()->clock().ticks_usec()));
  }
  std::string msg = engine::str_of(result, "message");
  if (msg.empty()) msg = "Hadiah!";
  // Stored before the popup, so the prize appears in the history even when there is no dialog
  // layer and the method returns early.
  _recent.push_front(msg);
  while (_recent.size() > RECENT) _recent.pop_back();
  const std::string kind = engine::str_of(result, "kind");
  const bool item = kind == "skin" || kind == "costume";
  Json lines = Json::array();
  std::string title = "SELAMAT!";
  if (kind == "skin") {
    title = "SKIN BARU!";
    lines.push_back(Json::array({"cat", "Skin"}));
  } else if (kind == "costume") {
    title = "KOSTUM BARU!";
    lines.push_back(Json::array({"shirt", "Kostum"}));
  } else {
    lines.push_back(Json::array({"coin", engine::int_of(result, "amount")}));
  }
  Router* r = Router::get(*tree());
  engine::Node* layer = r && r->app() ? r->app()->dialogs() : nullptr;
  if (!layer) return;
  RewardPopup* p = RewardPopup::show_reward(layer, title, lines,
                                            msg + "\nHadiah sudah masuk ke inventory/saldo kamu.",
                                            item ? "Lihat Koleksi" : "Mantap!");
  // Closing the popup of a skin or costume leads to the collection; after coins the player stays
  // on this page. The router is looked up at closing time instead of being kept from now.
  if (item && p)
    p->closed.connect(this, [this] {
      if (Router* rr = Router::get(*tree())) rr->go("collection");
    });
}

}  // namespace tumblo
