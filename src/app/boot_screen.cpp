/*
 * Draws the loading screen and walks through the start-up steps one frame at a time. The
 * constructor builds the widgets, the first entry into the tree starts the music and the picture's
 * animation, and a coroutine then does the work. Each step shows its note, gives up a frame,
 * checks that the player has not left, and only then runs its work and raises the step count.
 * Problems with data or saves produce a toast and do not stop the sequence.
 */
#include "src/app/boot_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "src/app/model_warmup.hpp"
#include "src/shell/router.hpp"
#include "src/data/data_db.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/ui/page_backdrop.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

using engine::Vec2;

// Building here rather than on entering the tree means bar(), note() and family() are non-null as
// soon as the screen exists.
BootScreen::BootScreen() : ScreenBase("Boot") {
  _build();
}

void BootScreen::_build() {
  auto* back = make_child<PageBackdrop>();
  back->set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* center = make_child<engine::CenterContainer>("Center");
  center->set_anchors_preset(engine::LayoutPreset::FullRect);
  center->mouse_filter = engine::MouseFilter::Ignore;
  auto* col = center->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 16);
  col->alignment = engine::BoxAlignment::Center;
  auto title = UIKit::label("Tumblo", "TitleLabel", 96);
  title->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(title));
  _family = col->make_child<engine::TextureRect>(ThemeBuilder::load_texture(FAMILY_PATH), "Family");
  _family->expand = true;
  // Assigning the expand field does not itself recompute the minimum size, hence the explicit
  // call.
  _family->update_minimum_size();
  _family->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  _family->set_custom_minimum_size(Vec2(560, 227));
  _family->mouse_filter = engine::MouseFilter::Ignore;
  auto* card = col->make_child<engine::PanelContainer>("LoadCard");
  card->set_theme_type_variation("SoftPanel");
  auto* inner = card->make_child<engine::VBoxContainer>("Inner");
  inner->add_theme_constant_override("separation", 10);
  _bar = inner->make_child<engine::ProgressBar>("Bar");
  _bar->set_range(0, 1);
  _bar->set_step(0);
  _bar->set_value(0);
  _bar->set_custom_minimum_size(Vec2(520, 30));
  _note = inner->add_child(UIKit::label("", "HeaderLabel", 24));
  _note->set_name("Note");
  _note->set_horizontal_alignment(engine::HAlign::Center);
}

void BootScreen::enter_tree() {
  ScreenBase::enter_tree();
  // Entering the tree again must not start a second run of the steps or replay the animation.
  if (_started) return;
  _started = true;
  if (AudioHub* a = AudioHub::get(*tree())) a->play_music("menu");
  if (!UIKit::reduced_motion(this)) {
    _family->scale = Vec2(0.94, 0.94);
    // The pivot follows each resize so the picture grows from its centre; at 560 × 227 it is (280,
    // 113.5).
    _family->resized.connect(_family, [f = _family] { f->pivot_offset = f->size() * 0.5; });
    _family->create_tween()
        .tween_property(&_family->scale, Vec2(1, 1), 0.8)
        .set_trans(engine::Trans::Back)
        .set_ease(engine::Ease::Out);
  }
  // Deferred so that the first step starts after tree entry has finished, not in the middle of it.
  call_deferred([this] { start(_run()); });
}

// The bar moves over 0.2 s from the value it holds at the call, which may still be short of the
// previous step's target.
void BootScreen::_show_step(const BootStep& step) {
  _note->set_text(std::string(step.note));
  _bar->create_tween().tween_method<double>([b = _bar](const double& v) { b->set_value(v); },
                                            _bar->value(), step.bar, 0.2);
}

// Every co_await is followed by a left() check, because the screen can be left while the coroutine
// is suspended. Without a router, left() is false and toasts are dropped, so all five steps still
// run but the screen stays up.
engine::Task BootScreen::_run() {
  engine::SceneTree& t = *tree();
  Router* router = Router::get(t);
  auto toast = [router](std::string_view text) {
    if (router) router->toast(text, "error");
  };
  // A back press switches to the lobby at once; the steps after it never run.
  auto left = [this, router] { return router && router->leaving(this); };
  // Shown before the frame is given up, so the note is visible while the step's work holds up the
  // next frame.
  _show_step(STEPS[0]);
  co_await t.next_frame();
  if (left()) co_return;
  // Only the first load error fits in the toast; the rest are not shown here.
  if (DataDB* db = DataDB::get(t); db && !db->load_errors().empty())
    toast(std::string(DATA_WARNING) + db->load_errors().front());
  _steps_done = 1;

  _show_step(STEPS[1]);
  co_await t.next_frame();
  if (left()) co_return;
  GameState* gs = GameState::get(t);
  if (gs && !gs->load_ok()) toast(SAVE_WARNING);
  _steps_done = 2;

  _show_step(STEPS[2]);
  co_await t.next_frame();
  if (left()) co_return;
  warm_hero_models(gs);
  _steps_done = 3;

  _show_step(STEPS[3]);
  co_await t.next_frame();
  if (left()) co_return;
  // The result is dropped on purpose: the lobby is opened below whatever preload answers.
  if (router) (void)router->preload("lobby");
  _steps_done = 4;

  _show_step(STEPS[4]);
  co_await t.next_frame();
  if (left()) co_return;
  _steps_done = 5;
  // Longer than the bar's 0.2 s tween, so the bar gets to 1.0 before the switch. The count is
  // already 5 during this wait, so 5 does not mean the lobby is showing.
  co_await t.wait(0.25);
  if (left()) co_return;
  if (router) router->replace("lobby");
}

}  // namespace tumblo
