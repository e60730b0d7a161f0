/*
 * Shows a live 3D hero inside a 2D control and turns pointer input into taps and turns. Entering
 * the tree builds the viewport and stage once from the settings fields; after that, size and
 * quality changes refit the camera through size_changed. Input passes from gui_input to press,
 * move and release steps that share one tracked pointer, so a second finger can't disturb a
 * gesture. A cosmetic preview is a child drawn over the picture that frees itself, and the view's
 * pointer to it is cleared as it leaves the tree.
 */
#include "src/stage/stage_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/style_box.hpp"
#include "engine/scene3d/render_scene.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/shell/app_host_api.hpp"
#include "src/services/game_state.hpp"
#include "src/services/settings.hpp"

namespace tumblo {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180;
constexpr std::array<std::string_view, 4> PREVIEW_ITEMS = {
    "profile_frame:starlight", "trail:polaris", "victory_animation:supernova",
    "elimination_effect:starfall"};
constexpr double SPARKLE_LEN = 14, SPARKLE_WIDTH = 2;

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

// --- preview ---

PolarisPreview::PolarisPreview(std::string item)
    : engine::Control("PolarisPreview"), _item(std::move(item)) {
  // Presses pass through the overlay, so the hero can still be tapped and turned during a preview.
  mouse_filter = engine::MouseFilter::Ignore;
  set_anchors_preset(engine::LayoutPreset::FullRect);
  modulate.a = 0;
}

// Ramps up, holds, then ramps down: 0.21 s gives 0.5, 1 s gives 1, and 2.145 s gives 0.5 again.
// The max keeps a frame that overshoots the end from going negative.
double PolarisPreview::opacity() const {
  if (_t < FADE_IN) return _t / FADE_IN;
  if (_t < FADE_IN + HOLD) return 1;
  return std::max(0.0, 1 - (_t - FADE_IN - HOLD) / FADE_OUT);
}

engine::Color PolarisPreview::colour() const {
  return engine::Color::hex(starts_with(_item, "profile_frame:") ? "b39aff" : "ffd875");
}

engine::Vec2 PolarisPreview::sparkle_at(int i) const {
  const engine::Vec2 c(size().x * 0.5, size().y * 0.52);
  const double hw = size().x * 0.24, hh = size().y * 0.30;
  const double a = i * 30 * DEG;
  // Trail sparkles form a wavy row along the lower edge instead of a ring. On a 400 px wide
  // control hw is 96, so the steps are 16 px and the row runs from x = 112 to 288.
  if (starts_with(_item, "trail:")) return {c.x + (i - 5.5) * hw / 6, c.y + hh + 9 * std::sin(a)};
  return {c.x + hw * std::cos(a), c.y + hh * std::sin(a)};
}

void PolarisPreview::draw() {
  const engine::Vec2 c(size().x * 0.5, size().y * 0.52);
  const double hw = size().x * 0.24, hh = size().y * 0.30;
  const engine::Color col = colour();
  if (starts_with(_item, "profile_frame:")) {
    engine::StyleBoxFlat frame;
    frame.draw_center = false;
    frame.set_corner_radius_all(16);
    frame.set_border_width_all(3);
    frame.border_color = col;
    draw_style_box(frame, engine::Rect2(c.x - hw, c.y - hh, 2 * hw, 2 * hh));
  }
  const engine::Color spark = starts_with(_item, "trail:") ? engine::Color::hex("7cf4fc") : col;
  for (int i = 0; i < 12; ++i) {
    const engine::Vec2 p = sparkle_at(i);
    const double h = SPARKLE_LEN / 2;
    draw_line(p - engine::Vec2(h, 0), p + engine::Vec2(h, 0), spark, SPARKLE_WIDTH, true);
    draw_line(p - engine::Vec2(0, h), p + engine::Vec2(0, h), spark, SPARKLE_WIDTH, true);
  }
}

void PolarisPreview::process(double dt) {
  _t += dt;
  modulate.a = opacity();
  if (_t >= FADE_IN + HOLD + FADE_OUT) queue_free();
}

// --- view ---

StageView::StageView() {
  set_name("StageView");
  stretch = true;
  mouse_filter = engine::MouseFilter::Stop;
}

StageView::~StageView() = default;

// Keeps the horizontal extent seen at aspect 0.65 by widening the vertical angle on narrower
// controls: aspect 0.5 gives about 39.6 degrees. From 0.65 upwards the result stays at 31; below
// roughly 0.435 it stops at 45 and the sides get narrower.
double StageView::party_fov(double aspect) {
  if (aspect <= 0) return 31;
  const double fov = 2 * std::atan(std::tan(15.5 * DEG) * 0.65 / aspect) / DEG;
  return std::clamp(fov, 31.0, 45.0);
}

void StageView::enter_tree() {
  SubViewportContainer::enter_tree();
  // Entering the tree again keeps the first viewport and stage, and the signals below aren't
  // connected twice.
  if (_viewport) return;
  _viewport = make_child<engine::SubViewport>("StageViewport");
  _viewport->update_mode = engine::UpdateMode::WhenVisible;
  _viewport->transparent_bg = transparent;

  std::unique_ptr<HeroStage> stage = HeroStage::create(rng);
  stage->camera_preset = camera_preset;
  stage->props->set_variant(variant);
  int skin = initial_skin;
  engine::Json outfit = initial_outfit;
  // A negative skin discards initial_outfit too: skin and outfit both come from the game state, or
  // are skin 24 with an empty outfit when there is none.
  if (skin < 0) {
    skin = 24;
    outfit = engine::Json::object();
    if (const GameState* gs = tree() ? GameState::get(*tree()) : nullptr) {
      skin = int(gs->active_skin());
      outfit = engine::obj_of(gs->data(), "outfit");
    }
  }
  stage->hero->preset(skin, outfit);
  stage->hero->auto_wave = auto_wave_override < 0 ? variant == "village" : auto_wave_override == 1;
  stage->hero->visible = initial_hero_visible;
  _stage = _viewport->add_child(std::move(stage));
  if (transparent) {
    engine::Environment env = _stage->env_node->environment;
    env.background = engine::Color(0, 0, 0, 0);
    _stage->env_node->environment = env;
  }
  apply_quality();
  fit_party_camera();
  fit_headroom();
  if (engine::SceneTree* t = tree()) {
    if (Settings* s = Settings::get(*t))
      s->changed.connect(this, [this](const std::string&) { apply_quality(); });
    if (auto* host = dynamic_cast<AppHostApi*>(t->first_node_in_group(AppHostApi::GROUP)))
      host->app_paused.connect(this, [this] { drop_pointer(); });
  }
  // A release may not arrive while the view is hidden or the app is paused. A pointer left tracked
  // would make _press refuse every later press.
  visibility_changed.connect(this, [this] { drop_pointer(); });
}

void StageView::apply_quality() {
  if (!_viewport) return;
  const Settings* s = tree() ? Settings::get(*tree()) : nullptr;
  stretch_shrink = s && s->quality_tier() == 0 ? 2 : 1;
  const Msaa m = s ? s->msaa_3d() : Msaa::X2;
  _viewport->msaa = m == Msaa::X4 ? engine::Msaa::X4 : m == Msaa::X2 ? engine::Msaa::X2 : engine::Msaa::Off;
  // The shrink factor and the size handling belong together, so the container is refreshed here;
  // this also refits the camera.
  size_changed();
}

void StageView::size_changed() {
  SubViewportContainer::size_changed();
  fit_party_camera();
  // Runs after the party fit, so with headroom above 0 the angle set here is the one that stays.
  fit_headroom();
}

void StageView::fit_headroom() {
  if (!_stage || !_stage->camera || headroom <= 0) return;
  // The placement's picture spans [-t, t] (tangents at distance 1) over the lower 1 - h of the
  // height; the whole height spans [-t, t (1 + h) / (1 - h)], widths unchanged.
  const double h = std::clamp(headroom, 0.0, 0.5);
  // Starts from the preset's angle, not the camera's current one, so repeated calls don't add up.
  // With a 40 degree preset and h = 0.2, t is 0.455, the angle about 48.9 degrees and the offset
  // 0.091: the picture then spans -0.364 to 0.546, and its lower edge is the preset's own.
  const double t = std::tan(HeroStage::preset_for(camera_preset).fov * DEG / 2) / (1 - h);
  _stage->camera->fov = 2 * std::atan(t) / DEG;
  _stage->camera->frustum_offset = engine::Vec2(0, t * h);
}

void StageView::fit_party_camera() {
  if (!_stage || !_stage->camera || camera_preset != "party") return;
  if (size().x <= 0 || size().y <= 0) return;
  _stage->camera->fov = party_fov(size().x / size().y);
}

void StageView::show_skin(int skin, const engine::Json& outfit) {
  if (_stage) _stage->show_hero(skin, outfit);
}

void StageView::set_hero_visible(bool v) {
  if (!v) drop_pointer();
  if (_stage) _stage->set_hero_visible(v);
}

void StageView::preview_polaris_item(const std::string& item) {
  if (std::find(PREVIEW_ITEMS.begin(), PREVIEW_ITEMS.end(), item) == PREVIEW_ITEMS.end()) return;
  // The old preview goes at once, so two never overlap.
  if (_preview) _preview->free_now();
  _preview = make_child<PolarisPreview>(item);
  _preview->set_size(size());
  _preview->tree_exiting.connect(this, [this, p = _preview] {
    // The comparison keeps an older preview that is leaving from clearing the pointer to a newer
    // one.
    if (_preview == p) _preview = nullptr;
  });
  if (starts_with(item, "victory_animation:") && hero()) hero()->cheer();
}

namespace {

// Calls `f` with every vertex of every shown mesh under `n`, in world space.
template <class F>
void each_shown_vertex(const engine::Node* n, const F& f) {
  // A hidden 3D node ends the walk for its whole subtree, even if its children are marked visible.
  if (const auto* n3 = dynamic_cast<const engine::Node3D*>(n); n3 && !n3->visible) return;
  if (const auto* m = dynamic_cast<const engine::MeshInstance3D*>(n); m && m->mesh) {
    const engine::Transform3D t = m->global_transform();
    for (int i = 0; i < m->mesh->surface_count(); ++i)
      for (const engine::Vec3& p : m->mesh->surface_arrays(i).positions) f(t.xform(p));
  }
  for (const auto& c : n->children()) each_shown_vertex(c.get(), f);
}

}  // namespace

engine::Rect2 StageView::hero_box() const {
  if (!_hero_shown() || !_stage->camera || size().x <= 0 || size().y <= 0) return {};
  const engine::CameraParams cam = _stage->camera->params();
  // The box starts inside out, so if no vertex lands in the picture it stays inverted and the
  // result is empty. Every call walks all shown vertices, which makes it costly on detailed
  // meshes.
  engine::Vec2 lo(1e300, 1e300), hi(-1e300, -1e300);
  each_shown_vertex(hero(), [&](const engine::Vec3& w) {
    const std::optional<engine::Vec2> p = cam.picture_point(w, size());
    if (!p) return;
    lo = engine::Vec2(std::min(lo.x, p->x), std::min(lo.y, p->y));
    hi = engine::Vec2(std::max(hi.x, p->x), std::max(hi.y, p->y));
  });
  if (hi.x < lo.x || hi.y < lo.y) return {};
  return engine::Rect2(lo, hi - lo);
}

bool StageView::_hero_shown() const {
  const HeroActor* h = hero();
  return h && h->cat && h->visible;
}

// Scales the zone's fractions to the current size, edges included: the default zone on a 400 x 600
// control covers x 144 to 256 and y 132 to 528.
bool StageView::_in_zone(engine::Vec2 p) const {
  const double x0 = tap_zone.position.x * size().x, y0 = tap_zone.position.y * size().y;
  const double x1 = x0 + tap_zone.size.x * size().x, y1 = y0 + tap_zone.size.y * size().y;
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

void StageView::_press(int pointer, engine::Vec2 at) {
  // The first pointer down inside the zone owns the gesture until it is released or dropped.
  // Refused presses aren't accepted as handled here.
  if (_pointer || !_in_zone(at)) return;
  _pointer = pointer;
  _press_at = at;
  _dragged = false;
  accept_event();
}

void StageView::_release(int pointer, engine::Vec2 at) {
  if (!_pointer || *_pointer != pointer) return;
  _pointer.reset();
  accept_event();
  // A tap needs a press that never became a drag, a release inside the zone and a hero that agrees
  // to react; only then is the signal emitted.
  if (!_dragged && _in_zone(at) && hero() && hero()->tap()) hero_tapped.emit();
}

void StageView::_move(int pointer, engine::Vec2 at, engine::Vec2 relative) {
  if (!_pointer || *_pointer != pointer) return;
  // Distance is measured from the press point, and the flag stays set even if the pointer comes
  // back, so a drag can't end as a tap. Turning uses each event's own movement: 100 px adds 1.2
  // rad.
  if ((at - _press_at).length() > DRAG_THRESHOLD) _dragged = true;
  if (_dragged && allow_rotate && hero()) hero()->add_yaw(relative.x * YAW_PER_PX);
  accept_event();
}

void StageView::gui_input(const engine::InputEvent& e) {
  // Releases are ignored as well while no hero is shown, which is why set_hero_visible drops the
  // pointer when hiding.
  if (!_hero_shown()) return;
  if (const auto* t = e.as<engine::TouchEvent>()) {
    if (t->canceled) {
      if (_pointer && *_pointer == t->index) _pointer.reset();
      return;
    }
    if (t->pressed)
      _press(t->index, t->position);
    else
      _release(t->index, t->position);
  } else if (const auto* d = e.as<engine::DragEvent>()) {
    _move(d->index, d->position, d->relative);
  } else if (const auto* b = e.as<engine::MouseButtonEvent>()) {
    // Emulated mouse events are skipped because the touch branches already handle the finger;
    // otherwise one touch could act twice.
    if (e.emulated || b->button != engine::MouseButton::Left) return;
    if (b->pressed)
      _press(MOUSE, b->position);
    else
      _release(MOUSE, b->position);
  } else if (const auto* m = e.as<engine::MouseMotionEvent>()) {
    if (!e.emulated) _move(MOUSE, m->position, m->relative);
  }
}

}  // namespace tumblo
