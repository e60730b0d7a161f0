/*
 * Hosts the running app: it owns the layers for screens, dialogs, toasts and the full-window wipe,
 * and passes system events on to the router, the current screen and the services. On entering the
 * tree it registers with the router and then plays the intro, or skips it when headless; both ways
 * end in one request for the "boot" screen. The wipe starts closed, and fade_out and fade_in move
 * it from wherever it stands. Dialogs are all built by confirm, with alert, the name editor and
 * the quit question supplying texts and callbacks. Animations and button callbacks hold weak
 * references to dialogs and toasts, since these can be freed early.
 */
#include "src/app/app_host.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/input/action_map.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_dispatcher.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "src/app/qev_intro.hpp"
#include "src/shell/router.hpp"
#include "src/shell/social_source.hpp"
#include "src/input/gesture_router.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/game_state.hpp"
#include "src/stage/menu_stage_view.hpp"
#include "src/services/settings.hpp"
#include "src/social/friends_drawer.hpp"
#include "src/ui/components/premium_button.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_kit.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Vec2;

constexpr double TOAST_WIDTH = 360;  // least width of a toast's text
constexpr int TOAST_MARGIN = 24;     // between the toasts and the view's edges

// Open at progress 0, covered at 1: an iris closing on the centre, or a plain fade without it.
const char* WIPE_SHADER = R"(
uniform float progress;
uniform int iris;
uniform vec2 ratio;
vec4 shade(vec2 uv, vec4 color) {
  vec3 cover = vec3(0.17, 0.10, 0.20);
  float a = progress;
  if (iris != 0) {
    vec2 p = screen_position() / max(u_screen_size, vec2(1.0)) - vec2(0.5);
    p.x *= ratio.x;
    float reach = length(vec2(ratio.x, 1.0) * 0.5) * 1.04;
    float r = (1.0 - progress) * reach;
    a = progress >= 0.999 ? 1.0 : smoothstep(r - 0.012, r + 0.012, length(p));
  }
  vec4 c = vec4(cover * color.rgb, 1.0) * a * color.a;
  return c;
}
)";

// Linear search by kind. An unknown kind falls back to the first table entry, so the table must
// not be empty and its first entry has to suit any message.
const ToastStyle& toast_style(std::string_view kind) {
  for (const ToastStyle& s : TOAST_KINDS)
    if (s.kind == kind) return s;
  return TOAST_KINDS[0];
}

// Hands its argument back so that it can wrap a make_child call. The result is typed as a plain
// Control, which is why callers cast it.
engine::Control* full(engine::Control* c) {
  c->set_anchors_preset(engine::LayoutPreset::FullRect);
  return c;
}

}  // namespace

// The cast gives null when the node found under that name is of another type, so callers test the
// result before connecting.
SocialSource* SocialSource::get(const engine::SceneTree& tree) {
  return dynamic_cast<SocialSource*>(tree.root()->get_node(NODE_NAME));
}

// The shader is static and shared by all hosts, while the material belongs to one host because it
// carries that host's progress, iris and ratio. The material has to exist before _build, which
// assigns it to the fade and sets its uniforms.
AppHost::AppHost(bool headless) : engine::Control("App"), _headless(headless) {
  process_mode = engine::ProcessMode::Always;
  mouse_filter = engine::MouseFilter::Ignore;
  add_to_group(std::string(GROUP));
  set_anchors_preset(engine::LayoutPreset::FullRect);
  static auto shader = std::make_shared<engine::CanvasShader>(WIPE_SHADER);
  _wipe_mat = std::make_shared<engine::CanvasMaterial>(shader);
  _build();
}

AppHost::~AppHost() = default;

void AppHost::_build() {
  if (_built) return;
  _built = true;
  _screen_host = static_cast<engine::Control*>(full(make_child<engine::Control>("ScreenHost")));
  _screen_host->mouse_filter = engine::MouseFilter::Ignore;
  // The host itself runs in Always mode; this switches the screens below it back to pausable, so a
  // paused tree stops them but not the wipe.
  _screen_host->process_mode = engine::ProcessMode::Pausable;
  _dialogs = static_cast<engine::Control*>(full(make_child<engine::Control>("Dialogs")));
  _dialogs->mouse_filter = engine::MouseFilter::Ignore;
  _toast_margin = make_child<engine::MarginContainer>("ToastArea");
  _toast_margin->set_anchors_preset(engine::LayoutPreset::TopWide);
  _toast_margin->set_margins(TOAST_MARGIN, TOAST_MARGIN, TOAST_MARGIN, 0);
  _toast_margin->mouse_filter = engine::MouseFilter::Ignore;
  _toasts = _toast_margin->make_child<engine::VBoxContainer>("Toasts");
  _toasts->add_theme_constant_override("separation", 10);
  _toasts->mouse_filter = engine::MouseFilter::Ignore;
  _fade = make_child<engine::ColorRect>(Color(1, 1, 1, 1), "Fade");
  full(_fade);
  _fade->material = _wipe_mat;
  // The wipe begins fully closed and takes the pointer, so no screen can be seen or pressed until
  // the first fade_in has finished.
  _fade->mouse_filter = engine::MouseFilter::Stop;
  _wipe_mat->set_uniform("iris", 1);
  // A starting value only; enter_tree replaces it with the real proportions through _update_ratio.
  _wipe_mat->set_uniform("ratio", Vec2(16.0 / 9.0, 1.0));
  set_wipe(1.0);
}

bool AppHost::_reduced() const {
  return UIKit::reduced_motion(this);
}

// Keeps the value as well as sending it to the shader, because the next fade starts from _wipe.
// Values up to 0.0005 count as open and hide the rectangle, so a tiny remainder does not keep a
// full-window shader drawing.
void AppHost::set_wipe(double v) {
  _wipe = v;
  _wipe_mat->set_uniform("progress", static_cast<float>(v));
  if (_fade) _fade->set_visible(v > 0.0005);
}

void AppHost::enter_tree() {
  engine::Control::enter_tree();
  engine::CanvasViewport* vp = viewport();
  auto* gui = dynamic_cast<engine::GuiViewport*>(vp);
  // The built theme is only a default: one already set on the host or on the viewport is kept.
  if (!theme && gui && !gui->theme) gui->set_theme(ThemeBuilder::build());
  _fade->set_color(Color(1, 1, 1, 1));
  set_wipe(_wipe);
  // Must come before _start_intro, which in a headless run asks the router for "boot" at once.
  if (Router* r = Router::get(*tree())) r->register_app(*this);
  _update_ratio();
  if (vp) _resize_conn = vp->size_changed.connect(this, [this] { _update_ratio(); });
  if (SocialSource* net = SocialSource::get(*tree()))
    _social_conn =
        net->social_changed().connect(this, [this, net] { on_social_changed(net->social()); });
  _start_intro();
}

// Drops the connections made in enter_tree, so that entering the tree again does not leave two
// handlers for one signal.
void AppHost::exit_tree() {
  _resize_conn.disconnect();
  _social_conn.disconnect();
  engine::Control::exit_tree();
}

// Width over height, for example 1280 by 720 gives about 1.78, which keeps the iris round. The
// lower bound of 1 on the height avoids a division by zero before the view has a size.
void AppHost::_update_ratio() {
  Vec2 s = viewport() ? viewport()->size() : size();
  _wipe_mat->set_uniform("ratio", Vec2(s.x / std::max(1.0, s.y), 1.0));
}

// --- wipe ---

engine::Future<void> AppHost::fade_out() {
  // The future is resolved by the tween's last step, once the view is covered. The tween starts at
  // the current _wipe, so a fade begun halfway through another goes on without a jump, though it
  // still takes the full time.
  engine::Completion<void> done;
  engine::Future<void> f = done.future();
  // Input is blocked from the first moment of covering; fade_in gives it back only at its end, so
  // nothing can be pressed during the change of screens.
  _fade->mouse_filter = engine::MouseFilter::Stop;
  const bool reduced = _reduced();
  _wipe_mat->set_uniform("iris", reduced ? 0 : 1);
  _wipe_tween.kill();
  engine::Tween& tw = create_tween();
  tw.tween_method<double>([this](const double& v) { set_wipe(v); }, _wipe, 1.0,
                          reduced ? FADE_OUT_TIME_REDUCED : FADE_OUT_TIME)
      .set_trans(engine::Trans::Cubic)
      .set_ease(engine::Ease::In);
  // The completion is captured by copy because the tween runs long after this function has
  // returned.
  tw.tween_callback([done]() mutable { done.resolve(); });
  _wipe_tween = tw.ref();
  return f;
}

engine::Future<void> AppHost::fade_in() {
  // The mirror of fade_out, with one difference: the iris uniform is left alone, so the view opens
  // in the shape last set for closing.
  engine::Completion<void> done;
  engine::Future<void> f = done.future();
  _wipe_tween.kill();
  engine::Tween& tw = create_tween();
  tw.tween_method<double>([this](const double& v) { set_wipe(v); }, _wipe, 0.0,
                          _reduced() ? FADE_IN_TIME_REDUCED : FADE_IN_TIME)
      .set_trans(engine::Trans::Cubic)
      .set_ease(engine::Ease::Out);
  tw.tween_callback([this, done]() mutable {
    _fade->mouse_filter = engine::MouseFilter::Ignore;
    done.resolve();
  });
  _wipe_tween = tw.ref();
  return f;
}

// --- intro ---

void AppHost::_start_intro() {
  // The two flags form a one-way sequence: intro running, then boot started. Entering the tree a
  // second time therefore never replays the intro or boots again.
  if (_intro_active || _boot_started) return;
  Router* router = Router::get(*tree());
  if (_headless) {
    _boot_started = true;
    if (router) router->go("boot");
    return;
  }
  _intro_active = true;
  // A full-window control drawn above all of the host's content, toasts and wipe included.
  auto* layer = make_child<engine::Control>("StartupOverlay");
  layer->set_anchors_preset(engine::LayoutPreset::FullRect);
  layer->z_index = INTRO_LAYER;
  layer->mouse_filter = engine::MouseFilter::Stop;
  layer->process_mode = engine::ProcessMode::Always;
  _intro_layer = engine::WeakRef<engine::Control>(layer);
  auto* intro = layer->make_child<QevIntro>();
  // Deferred, so end_intro runs after the intro has finished emitting and not in the middle of it;
  // end_intro gives up the layer that the intro lives in.
  intro->finished.connect(
      this, [this] { end_intro("finished"); }, engine::CONNECT_DEFERRED);
  // Ends the intro should "finished" never come. Whichever of the two signals arrives first wins,
  // and the guard in end_intro drops the other. As a child of the layer the timer goes away with
  // it.
  auto* dog = layer->make_child<engine::Timer>(INTRO_WATCHDOG, true);
  dog->set_name("Watchdog");
  dog->process_mode = engine::ProcessMode::Always;
  dog->timeout.connect(this, [this] { end_intro("timeout"); });
  dog->start();
}

// Both flags change before the router is called, so a late second signal returns at the guard. The
// layer is queued rather than freed on the spot, because the call may come from the timer inside
// it.
void AppHost::end_intro(std::string_view reason) {
  if (!_intro_active || _boot_started) return;
  _intro_active = false;
  _boot_started = true;
  if (engine::Control* layer = _intro_layer.get()) layer->queue_free();
  _intro_layer.reset();
  engine::print_line(std::string(STARTUP_LINE) + std::string(reason));
  if (Router* r = Router::get(*tree())) r->go("boot");
}

// --- notifications ---

void AppHost::on_back_requested() {
  if (_intro_active) return;
  if (Router* r = Router::get(*tree())) r->back();
}

// The host must already be in the tree. The handler keeps `this` and a reference to `input`, so
// both have to live as long as the dispatcher can call it. Cancel goes to the host; any other
// unhandled event is offered to the current screen, whose answer is returned.
void AppHost::attach_input(engine::InputDispatcher& dispatcher, engine::Input& input) {
  if (Router* r = Router::get(*tree())) r->input = &input;
  dispatcher.add_unhandled([this, &input](const engine::InputEvent& e) {
    if (input.event_is_action_pressed(e, engine::ActionMap::CANCEL_ACTION))
      return on_unhandled_input(e);
    Router* r = tree() ? Router::get(*tree()) : nullptr;
    ScreenContract* sc = r ? r->current_contract() : nullptr;
    return sc && sc->screen_input(e);
  });
}

bool AppHost::on_unhandled_input(const engine::InputEvent&) {
  // The cancel action reaches here only when no control used it.
  if (!_intro_active)
    if (Router* r = Router::get(*tree())) r->back();
  // Also true during the intro: the cancel press is used up there without moving the router.
  return true;
}

// Saving comes last, so whatever the screen and the listeners of app_paused change in the game
// state while handling the pause is part of the save.
void AppHost::on_app_paused() {
  if (!tree()) return;
  if (engine::Control* layer = _intro_layer.get())
    if (auto* intro = layer->find_as<QevIntro>("QevIntro")) intro->stop_cue();
  if (GestureRouter* g = GestureRouter::get(*tree())) g->reset();
  if (Router* r = Router::get(*tree()))
    if (ScreenContract* sc = r->current_contract(); sc && sc->has_on_app_paused())
      sc->on_app_paused();
  app_paused.emit();
  if (GameState* gs = GameState::get(*tree())) gs->save();
}

void AppHost::on_close_requested() {
  if (!tree()) return;
  if (GameState* gs = GameState::get(*tree())) gs->save();
  if (AudioHub* a = AudioHub::get(*tree())) a->shutdown();
}

// Shows at most one toast per update, for the first unseen notice, with friend requests ahead of
// party invites. If only friend 7 was seen and the update lists friends 7 and 9 and party 3,
// friend 9 gets the toast and all three count as seen.
void AppHost::on_social_changed(const engine::Json& social) {
  struct Notice {
    std::string key, text;
  };
  std::vector<Notice> notices;
  // A missing or wrongly typed list becomes an empty array, so the loops below need no checks of
  // their own.
  auto list = [&social](const char* k) -> engine::Json {
    if (social.is_object() && social.contains(k) && social[k].is_array()) return social[k];
    return engine::Json::array();
  };
  // Values that are not strings are written as JSON text, so an id of 42 gives "42"; a missing
  // field gives an empty string.
  auto text_of = [](const engine::Json& card, const char* k) {
    if (!card.is_object() || !card.contains(k)) return std::string();
    const engine::Json& v = card[k];
    return v.is_string() ? v.get<std::string>() : v.dump();
  };
  // The "friend:" and "party:" beginnings keep a friend and a party with equal ids apart in the
  // seen set.
  for (const engine::Json& r : list("incoming"))
    notices.push_back(
        {"friend:" + text_of(r, "id"), "Permintaan teman dari " + text_of(r, "name")});
  for (const engine::Json& inv : list("invites"))
    notices.push_back(
        {"party:" + text_of(inv, "party_id"), "Undangan party dari " + text_of(inv, "name")});
  for (const Notice& n : notices) {
    if (!_seen_social.count(n.key)) {
      toast(n.text, "info");
      break;
    }
  }
  // Replaced, not added to: a request that disappears and later returns is announced again.
  _seen_social.clear();
  for (const Notice& n : notices) _seen_social.insert(n.key);
}

// --- toasts ---

void AppHost::toast(std::string_view text, std::string_view kind) {
  // At most three toasts are up at once. The oldest are freed immediately because the loop waits
  // for the child count to fall.
  if (text.empty()) return;
  while (_toasts->child_count() >= 3) _toasts->get_child(0)->free_now();
  const ToastStyle& st = toast_style(kind);
  Color col = Color::hex(st.color);
  col.a = 0.94;
  auto* panel = _toasts->make_child<engine::PanelContainer>("Toast");
  panel->mouse_filter = engine::MouseFilter::Ignore;
  panel->size_flags_horizontal = engine::SizeFlags::SHRINK_CENTER;
  panel->process_mode = engine::ProcessMode::Always;
  auto sb = ThemeBuilder::box(col, 22, Color(1, 1, 1, 0.5), 2, -1, 6);
  sb->set_content_margin(engine::Side::Left, 22);
  sb->set_content_margin(engine::Side::Right, 22);
  panel->add_theme_stylebox_override("panel", sb);
  auto* l = panel->add_child(UIKit::label(text, {}, 20, Color(1, 1, 1, 1)));
  l->set_horizontal_alignment(engine::HAlign::Center);
  // One line as wide as the text needs, at least TOAST_WIDTH, never wider than the view: it wraps
  // only where the view is narrower than the line.
  const double line = l->get_minimum_size().x;
  const engine::CanvasViewport* vp = viewport();
  const double room = (vp ? vp->visible_size().x : size().x) - 2 * TOAST_MARGIN;
  const double sides = sb->minimum_size().x;
  // Wrapping is switched on only after the text has been measured as a single line above.
  l->set_autowrap_mode(engine::AutowrapMode::Word);
  // With a view 1280 wide, sides of 44 and a line of 500.2, the room is 1232 - 44 = 1188 and the
  // text gets 502. In a view 400 wide the limit is 308, so the same text wraps. The outer maximum
  // keeps a tiny view from giving a negative width.
  l->set_custom_minimum_size(
      Vec2(std::max(0.0, std::min(std::max(TOAST_WIDTH, std::ceil(line) + 1), room - sides)), 0));
  panel->set_meta("kind", std::string(st.kind));
  panel->set_meta("hold", st.hold);
  panel->modulate.a = 0;
  // The tween belongs to the panel, not the host. A hold of 2 seconds makes a toast last 2.45 in
  // all, counting both fades.
  engine::Tween& tw = panel->create_tween();
  tw.tween_property(&panel->modulate.a, 1.0, 0.15);
  tw.tween_interval(st.hold);
  tw.tween_property(&panel->modulate.a, 0.0, 0.3);
  tw.tween_callback([w = engine::weak(panel)] {
    if (auto* p = w.get()) p->queue_free();
  });
}

// --- dialogs ---

engine::Control* AppHost::_dialog_panel(engine::Node* layer) const {
  return layer ? layer->find_as<engine::Control>("Panel") : nullptr;
}

// Accepts null, since callers pass the content of a weak reference. The "closing" mark makes a
// second call during the 0.16 second fade do nothing.
void AppHost::_close_dialog(engine::Control* layer) {
  if (!layer || layer->has_meta("closing")) return;
  layer->set_meta("closing", true);
  if (_reduced()) {
    layer->queue_free();
    return;
  }
  engine::Control* panel = _dialog_panel(layer);
  engine::Tween& tw = layer->create_tween();
  tw.set_parallel(true);
  tw.tween_property(&layer->modulate.a, 0.0, 0.16)
      .set_trans(engine::Trans::Quad)
      .set_ease(engine::Ease::In);
  if (panel)
    tw.tween_property(&panel->scale, Vec2(0.92, 0.92), 0.16)
        .set_trans(engine::Trans::Quad)
        .set_ease(engine::Ease::In);
  // The two animations above run in parallel; chain makes the release wait until they are done.
  tw.chain().tween_callback([w = engine::weak(layer)] {
    if (auto* l = w.get()) l->queue_free();
  });
}

// An empty cancel_text leaves out the cancel button, and on_ok may be empty. The returned layer
// lets a caller add controls to the "Column" box, as edit_profile_name does.
engine::Node* AppHost::confirm(std::string_view title, std::string_view body,
                               std::string_view ok_text, std::function<void()> on_ok,
                               std::string_view cancel_text, std::string_view ok_variation) {
  auto* layer =
      static_cast<engine::Control*>(full(_dialogs->make_child<engine::Control>("Dialog")));
  // The layer takes every press that misses the panel, while the dim and the centring box ignore
  // the pointer. This makes the dialog modal, and a press outside does not close it.
  layer->mouse_filter = engine::MouseFilter::Stop;
  layer->process_mode = engine::ProcessMode::Always;
  full(layer->make_child<engine::ColorRect>(Color(0.12, 0.07, 0.03, 0.55), "Dim"))->mouse_filter =
      engine::MouseFilter::Ignore;
  const SafeInsets in = UIKit::safe_insets(viewport());
  auto* center = layer->make_child<engine::CenterContainer>("Center");
  full(center);
  center->set_offset(engine::Side::Left, in.left);
  center->set_offset(engine::Side::Top, in.top);
  center->set_offset(engine::Side::Right, -in.right);
  center->set_offset(engine::Side::Bottom, -in.bottom);
  center->mouse_filter = engine::MouseFilter::Ignore;
  const double vw = viewport() ? viewport()->visible_size().x : size().x;
  // Leaves 48 units free beside the panel, within fixed limits: without insets a view 1280 wide
  // gives 560, one of 360 gives 312, and anything under 348 gives 300.
  const double panel_w = std::clamp(vw - in.left - in.right - 48, 300.0, 560.0);
  auto* panel = center->make_child<engine::PanelContainer>("Panel");
  panel->set_custom_minimum_size(Vec2(panel_w, 0));
  // The size is known only after layout, so the pivot is reset on each resize; scaling then grows
  // and shrinks the panel around its middle.
  panel->resized.connect(panel, [panel] { panel->pivot_offset = panel->size() * 0.5; });
  auto* col = panel->make_child<engine::VBoxContainer>("Column");
  col->add_theme_constant_override("separation", 14);
  auto t = UIKit::label(title, "HeaderLabel", 32);
  t->set_name("Title");
  t->set_horizontal_alignment(engine::HAlign::Center);
  col->add_child(std::move(t));
  auto b = UIKit::label(body);
  b->set_name("Body");
  b->set_horizontal_alignment(engine::HAlign::Center);
  b->set_autowrap_mode(engine::AutowrapMode::Word);
  b->set_custom_minimum_size(Vec2(panel_w - 56, 0));
  col->add_child(std::move(b));
  auto* row = col->make_child<engine::HBoxContainer>("Buttons");
  row->alignment = engine::BoxAlignment::Center;
  row->add_theme_constant_override("separation", 16);
  auto lw = engine::weak(layer);
  if (!cancel_text.empty()) {
    auto cancel = UIKit::button(
        cancel_text, {}, [this, lw] { _close_dialog(lw.get()); }, {}, Vec2(180, 64));
    cancel->set_name("Cancel");
    row->add_child(std::move(cancel));
  }
  auto ok = UIKit::button(ok_text, ok_variation, {}, {}, Vec2(220, 64));
  ok->set_name("Ok");
  PremiumButton* okp = row->add_child(std::move(ok));
  // Connected after creation because the handler needs the button itself. Disabling it first stops
  // a second press during the fade from running on_ok twice. The layer still exists while on_ok
  // runs, as closing only queues or animates its removal, so the callback can read the dialog's
  // fields.
  okp->pressed.connect(okp, [this, lw, okp, on_ok = std::move(on_ok)] {
    okp->set_disabled(true);
    _close_dialog(lw.get());
    if (on_ok) on_ok();
  });
  if (!_reduced()) {
    panel->scale = Vec2(0.9, 0.9);
    layer->modulate.a = 0;
    engine::Tween& tw = layer->create_tween();
    tw.set_parallel(true);
    tw.tween_property(&layer->modulate.a, 1.0, 0.14);
    tw.tween_property(&panel->scale, Vec2(1, 1), 0.26)
        .set_trans(engine::Trans::Back)
        .set_ease(engine::Ease::Out);
  }
  return layer;
}

std::unique_ptr<MenuStage> AppHost::make_menu_stage(const MenuStageSettings& settings,
                                                    const std::string& name) {
  return std::make_unique<MenuStageView>(settings, name);
}

engine::Node* AppHost::alert(std::string_view title, std::string_view body) {
  return confirm(title, body, "OK", nullptr, "", "PrimaryButton");
}

engine::Node* AppHost::open_friends_drawer(engine::Node* screen, std::string_view tab) {
  return FriendsDrawer::open_on(screen, tab);
}

bool AppHost::close_friends_drawer(engine::Node* screen) {
  if (!screen) return false;
  for (const auto& c : screen->children())
    if (auto* d = dynamic_cast<FriendsDrawer*>(c.get()); d && !d->is_queued_for_deletion()) {
      d->close();
      return true;
    }
  return false;
}

void AppHost::edit_profile_name() {
  GameState* gs = tree() ? GameState::get(*tree()) : nullptr;
  auto field = std::make_unique<engine::LineEdit>("NameField");
  field->set_max_length(static_cast<int>(GameState::PROFILE_NAME_MAX));
  field->set_custom_minimum_size(Vec2(0, 56));
  field->set_placeholder("Nama pemain");
  field->set_horizontal_alignment(engine::HAlign::Center);
  if (gs) field->set_text(gs->profile_name());
  // Taken before the field is moved into the dialog; ownership changes but the object stays the
  // same, so the callback can still find it.
  auto fw = engine::weak(field.get());
  engine::Node* layer = confirm(
      "Nama Pemain", "Nama tampil di profil (3–16 huruf).", "Simpan",
      [this, fw] {
        // Looked up again at the time of the press instead of being captured, as the dialog may
        // stay open for long. The dialog is already closing by then, hence the outcome appears as
        // a toast.
        GameState* g = tree() ? GameState::get(*tree()) : nullptr;
        const std::string text = fw ? fw->text() : std::string();
        if (g && g->set_profile_name(text))
          toast("Nama disimpan!", "ok");
        else
          toast("Nama minimal 3 huruf.", "error");
      },
      "Batal", "PrimaryButton");
  auto* col = layer->find_as<engine::VBoxContainer>("Column");
  engine::LineEdit* f = col->add_child(std::move(field));
  // Title is child 0 and Body child 1, so index 2 puts the field between the text and the buttons.
  col->move_child(f, 2);
  f->focus_mode = engine::FocusMode::All;
  f->grab_focus();
  f->select_all();
}

// Frees the newest dialog at once, without animation and without running on_ok. False means there
// was none, so a caller can let the request do something else.
bool AppHost::close_top_dialog() {
  if (_dialogs->child_count() == 0) return false;
  _dialogs->get_child(-1)->free_now();
  return true;
}

void AppHost::confirm_quit() {
  GameState* gs = tree() ? GameState::get(*tree()) : nullptr;
  // Tell the player the truth about the progress: save now and word the body on the result.
  const bool saved = gs && gs->load_ok() && gs->save();
  confirm(
      "Keluar dari game?", saved ? QUIT_SAVED_BODY : QUIT_UNSAVED_BODY, "Keluar",
      [this] {
        // Saves once more, since the first save was made before the question appeared.
        if (GameState* g = GameState::get(*tree())) g->save();
        if (AudioHub* a = AudioHub::get(*tree())) a->shutdown();
        // Made on the host because the dialog is being released and would take its tween along. An
        // on_quit callback, when set, replaces the tree's own quit.
        engine::Tween& tw = create_tween();
        tw.tween_interval(QUIT_DELAY);
        tw.tween_callback([this] {
          if (on_quit)
            on_quit();
          else if (tree())
            tree()->quit(0);
        });
      },
      "Main lagi", "DangerButton");
}

}  // namespace tumblo
