/*
 * Shows the briefing for one level or endless stage and starts the race from it. enter_tree()
 * reads the level from the route parameters once, and _build_view() then creates the whole page
 * from _level and _endless. The same builder runs again whenever rearrange() remakes the page, so
 * anything that must survive a layout change belongs in a field and not in a widget. start_run()
 * checks the level again before it leaves for the race.
 */
#include "src/ui/prerace_screen.hpp"

#include <cmath>
#include <cstdio>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "src/shell/router.hpp"
#include "src/core/progress_store.hpp"
#include "src/data/data_db.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"
#include "src/ui/components/gloss_badge.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/components/top_bar.hpp"
#include "src/ui/menu_stage.hpp"
#include "src/ui/page_frame.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Vec2;

namespace {

// The briefing's hero waits in the village square, seen from the briefing's camera.
MenuStageSettings stage_settings() {
  MenuStageSettings s;
  s.variant = "village";
  s.camera_preset = "prerace";
  return s;
}

// These two amounts only feed the reward text on this screen; nothing here pays them out.
constexpr int LEVEL_COIN_REWARD = 20;
constexpr int FIRST_CLEAR_BONUS = 25;
// Length of each half of the start button's pulse, so a full cycle lasts twice this.
constexpr double PULSE = 0.7;

// Changes ASCII letters only; the bytes of accented letters pass through untouched.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A missing key or a value that isn't an array counts as 0, so incomplete level data still gives a
// readable row.
size_t count_of(const Json& level, const char* key) {
  return level.contains(key) && level[key].is_array() ? level[key].size() : 0;
}

}  // namespace

PreraceScreen::PreraceScreen() : ScreenBase("Prerace") {}

// Only a space starts a new word, and the other ASCII letters are lowered: "SNOW-PEAK hill"
// becomes "Snow-peak Hill". A leading digit uses up the word start, so "3RD" becomes "3rd".
std::string PreraceScreen::title_case(std::string_view s) {
  std::string out(s);
  bool start = true;
  for (char& c : out) {
    if (c == ' ') {
      start = true;
      continue;
    }
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!start && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    start = false;
  }
  return out;
}

void PreraceScreen::enter_tree() {
  ScreenBase::enter_tree();
  // Entering the tree again must not build a second page on top of the first.
  if (_built) return;
  _built = true;
  engine::SceneTree& t = *tree();
  GameState* gs = GameState::get(t);
  DataDB* db = gs ? gs->data_db() : nullptr;
  if (!gs || !db) return;
  // The conditional yields a temporary Json, and binding it to a const reference keeps it alive
  // until the function ends.
  const Json& lv = params().contains("level") ? params()["level"] : Json();
  // A missing or non-integer parameter falls back to level 0, the first level.
  _level = lv.is_number_integer() ? static_cast<int>(engine::to_int(lv)) : 0;
  _endless = _level >= ENDLESS;
  // Endless indices lie outside the worlds, so world 0 stands in and world_of() isn't asked.
  const int w = _endless ? 0 : db->world_of(_level);
  if (AudioHub* a = AudioHub::get(t))
    a->play_music(_endless ? "endless" : "world" + std::to_string(w));
  build_content([this] { _build_view(); });
}

// Only a view taller than it is wide counts as portrait (1); a square one is laid out as landscape
// (0).
int PreraceScreen::arrangement_class(Vec2 view) const { return view.y > view.x ? 1 : 0; }

// _level and _endless are kept, so neither the parameters nor the music are touched again.
void PreraceScreen::rearrange() {
  remake([this] { _build_view(); });
}

// Assigns _bar, _info and _actions afresh on each run, so pointers to widgets of an earlier layout
// must not be held across a remake.
void PreraceScreen::_build_view() {
  engine::SceneTree& t = *tree();
  GameState* gs = GameState::get(t);
  DataDB* db = gs ? gs->data_db() : nullptr;
  if (!gs || !db) return;
  const int w = _endless ? 0 : db->world_of(_level);
  const bool portrait = arrangement_class(view_size()) == 1;
  auto* layout = add_page_frame(*this);
  auto top = std::make_unique<TopBar>();
  top->title = "Persiapan";
  // Shared by the texts below, so each one has to be used before the next snprintf overwrites it.
  // Longer text is cut at 255 bytes.
  char buf[256];
  if (_endless) {
    top->subtitle = "Mode Tanpa Batas";
  } else {
    // Worlds count from 0 and are shown from 1, so index 2 reads "Dunia 3". The clamp keeps the
    // name lookup within the first five entries.
    std::snprintf(buf, sizeof buf, "Dunia %d • %s", w + 1,
                  title_case(DataDB::WORLDS[static_cast<size_t>(std::clamp(w, 0, 4))]).c_str());
    top->subtitle = buf;
  }
  _bar = layout->add_child(std::move(top));
  // The casts give both branches the common base type, so the rest of the method fills the body
  // without caring whether it stacks or sits side by side.
  engine::BoxContainer* body =
      portrait
          ? static_cast<engine::BoxContainer*>(layout->make_child<engine::VBoxContainer>("Body"))
          : static_cast<engine::BoxContainer*>(layout->make_child<engine::HBoxContainer>("Body"));
  body->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  body->add_theme_constant_override("separation", 18);

  // Left: the picture, the titles, the hint, the hero.
  auto* left = body->make_child<engine::VBoxContainer>("Left");
  left->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  left->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  left->add_theme_constant_override("separation", 4);
  std::snprintf(buf, sizeof buf, "assets/world_previews/world_%d.png", w);
  auto* art = left->make_child<engine::TextureRect>(ThemeBuilder::load_texture(buf), "Art");
  art->expand = true;
  art->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  art->set_custom_minimum_size(Vec2(0, portrait ? 200 : 150));
  // Endless stages also depend on the session's seed, so the briefing must pass it to describe the
  // stage of this session.
  const LevelRef level =
      _endless ? db->get_level(_level, gs->session_endless_seed) : db->get_level(_level);
  // If no level is found, an empty object takes its place and the lookups below return their
  // defaults.
  const Json& rec = level ? *level : Json::object();
  // Both formats take one int. Index 0 reads "LEVEL 1", and index 1000 reads "STAGE 1".
  std::snprintf(buf, sizeof buf, _endless ? "STAGE %d" : "LEVEL %d",
                _endless ? _level - 999 : _level + 1);
  auto lab = UIKit::label(buf, "CaptionLabel", 18);
  lab->set_name("LevelLabel");
  left->add_child(std::move(lab));
  auto name =
      UIKit::label(_endless ? "Tanpa Batas" : engine::str_of(rec, "name"), "HeaderLabel", 32);
  name->set_name("NameLabel");
  left->add_child(std::move(name));
  auto hint = UIKit::label(engine::str_of(rec, "hint", DEFAULT_HINT), "", 17);
  hint->set_name("HintLabel");
  hint->set_autowrap_mode(engine::AutowrapMode::Word);
  Settings* st = Settings::get(t);
  // The hint shows unless the setting turns it off; absent settings count as on.
  hint->set_visible(!st || engine::bool_of(st->s(), "show_hints", true));
  left->add_child(std::move(hint));
  auto* stage = left->add_child(make_menu_stage(&t, stage_settings()));
  stage->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  stage->set_custom_minimum_size(Vec2(0, 160));
  const HeroRecord hero = gs->active_hero();
  std::string skin_name = engine::str_of(db->skin(gs->active_skin()), "name");
  // A skin named just like the hero's id would print the same word twice, so the hero's label
  // replaces it.
  if (skin_name == hero.id) skin_name = hero.label;
  auto hl = UIKit::label(upper(hero.id) + " • " + skin_name, "HeaderLabel", 20);
  hl->set_name("HeroLabel");
  hl->set_horizontal_alignment(engine::HAlign::Center);
  left->add_child(std::move(hl));

  // Right: the rows and the buttons.
  auto* right = body->make_child<engine::VBoxContainer>("Right");
  right->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  right->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  right->add_theme_constant_override("separation", 12);
  _info = right->make_child<engine::VBoxContainer>("Info");
  _info->add_theme_constant_override("separation", 10);
  _info->size_flags_vertical = engine::SizeFlags::EXPAND_FILL;
  if (_endless) {
    _row("flag", "6cc24a", "Objective",
         "Capai finis tiap stage. Nyawa: 3, +1 setiap stage selesai.");
    _row("heart", "ff7b6b", "Kesulitan", "Naik setiap stage (generator asli endless_gen).");
    // The amount grows by 3 per stage: index 1004 is stage 5 and shows 20 + 15 = 35.
    std::snprintf(buf, sizeof buf, "+%d Koin. Rekor kamu: stage %lld.", 20 + 3 * (_level - 999),
                  static_cast<long long>(engine::int_of(gs->data(), "endless_best", 0)));
    _row("chest", "f2b33d", "Hadiah per stage", buf);
  } else {
    _row("flag", "6cc24a", "Objective", DataDB::objective_text(rec));
    const DifficultyInfo d = db->difficulty(_level);
    // Level width is turned into metres at 32 units each and truncated, so the default 3000 shows
    // as 93 m.
    std::snprintf(buf, sizeof buf, "%zu jebakan • %zu bahaya/musuh • panjang %d m%s",
                  count_of(rec, "traps"), count_of(rec, "encounters"),
                  static_cast<int>(engine::num_of(rec, "width", 3000) / 32),
                  engine::bool_of(rec, "boss") ? " • BOS!" : "");
    _row("heart", "ff7b6b", "Kesulitan: " + d.label, buf);
    std::string reward = "+" + std::to_string(LEVEL_COIN_REWARD) + " coin setiap tamat";
    // No stars means the level hasn't been finished yet, and only then is the first-clear bonus
    // mentioned.
    if (gs->stars_for(_level) <= 0) {
      std::snprintf(buf, sizeof buf,
                    ", hingga +%d Koin (tamat pertama, batas bonus harian %lld Koin)",
                    FIRST_CLEAR_BONUS, static_cast<long long>(ProgressStore::LEVEL_TOKEN_CAP * 5));
      reward += buf;
    }
    std::snprintf(buf, sizeof buf, ". Koin di level: %zu, keping bonus +10 coin: %zu.",
                  count_of(rec, "coins"), count_of(rec, "tokens"));
    reward += buf;
    _row("chest", "f2b33d", "Hadiah", reward);
    const double best = gs->best_time(_level);
    // A negative best time marks a level without a record.
    if (best < 0) {
      _row("trophy", "4fa8de", "Rekor", "Belum pernah tamat.");
    } else {
      // Fractions of a second are dropped, so 83.9 shows as 01:23.
      const int s = static_cast<int>(best);
      std::snprintf(buf, sizeof buf, "Bintang %d/3 • waktu terbaik %02d:%02d",
                    gs->stars_for(_level), s / 60, s % 60);
      _row("trophy", "4fa8de", "Rekor", buf);
    }
  }
  _actions = right->make_child<engine::VBoxContainer>("Actions");
  _actions->add_theme_constant_override("separation", 10);
  auto change = UIKit::button(
      "Ganti Karakter", "WoodButton",
      [this] {
        if (Router* r = Router::get(*tree())) r->go("collection", Json{{"pick_for", _level}});
      },
      "cat", Vec2(0, 62));
  change->set_name("ChangeHero");
  _actions->add_child(std::move(change));
  auto start = UIKit::button(
      "MULAI BALAP", "PrimaryButton", [this] { start_run(); }, "play", Vec2(0, 92));
  start->set_name("StartButton");
  engine::Button* sb = _actions->add_child(std::move(start));
  // With reduced motion the button keeps its plain colour. Otherwise the tween writes through a
  // pointer into the button's own field, so it is created on that button and must not outlive it.
  if (!UIKit::reduced_motion(this)) {
    auto& tw = sb->create_tween();
    tw.set_loops(0);
    tw.tween_property(&sb->self_modulate, Color(1.08, 1.08, 1.08, 1), PULSE);
    tw.tween_property(&sb->self_modulate, Color(1, 1, 1, 1), PULSE);
  }
}

// Needs _info to be set, so _build_view() creates that column before the first row.
void PreraceScreen::_row(std::string_view icon, std::string_view color, const std::string& title,
                         const std::string& body) {
  auto* row = _info->make_child<engine::HBoxContainer>("Row");
  row->add_theme_constant_override("separation", 12);
  auto* badge = row->add_child(UIKit::icon_badge(icon, Color::hex(color), 44));
  // Keeps the badge level with the title when the wrapped body text makes the row taller.
  badge->size_flags_vertical = engine::SizeFlags::SHRINK_BEGIN;
  auto* col = row->make_child<engine::VBoxContainer>("Text");
  col->size_flags_horizontal = engine::SizeFlags::EXPAND_FILL;
  col->add_theme_constant_override("separation", 0);
  auto t = UIKit::label(title, "HeaderLabel", 20);
  t->set_name("Title");
  col->add_child(std::move(t));
  auto b = UIKit::label(body, "", 17);
  b->set_name("Body");
  b->set_autowrap_mode(engine::AutowrapMode::Word);
  col->add_child(std::move(b));
}

// Endless stages skip the range and unlock checks. For other levels the range is tested first, so
// is_unlocked() sees only valid indices; without a database the count is 0 and each of them is
// refused with the toast.
void PreraceScreen::start_run() {
  Router* r = Router::get(*tree());
  GameState* gs = GameState::get(*tree());
  if (!r || !gs) return;
  const int count = gs->data_db() ? gs->data_db()->level_count() : 0;
  if (!_endless && (_level < 0 || _level >= count || !gs->is_unlocked(_level))) {
    r->toast(LOCKED, "error");
    return;
  }
  r->go("race", Json{{"level", _level}});
}

}  // namespace tumblo
