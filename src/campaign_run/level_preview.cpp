/*
 * Paints a level record as a minimap in one pass, back to front: sky, panorama slice, platforms,
 * marks and last the lock veil. draw first finds the height range, builds a scale from it and puts
 * the platforms and marks through that one mapping, so they line up. No layout is kept between
 * draws. A changed field shows only after a redraw is asked for, which set_level and a resize do.
 */
#include "src/campaign_run/level_preview.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/scene_tree.hpp"
#include "engine/render/texture.hpp"
#include "src/campaign/campaign.hpp"
#include "src/world_art/world_style.hpp"

namespace tumblo {

namespace {

using engine::Color;
using engine::Json;
using engine::Rect2;
using engine::Vec2;

constexpr std::string_view HAZARD = "ff5a4e";
constexpr std::string_view COIN = "ffd23f";
constexpr std::string_view TRAP = "9b6ef0";
constexpr std::string_view ENEMY = "7a2f2e";
constexpr std::string_view PURSUER = "5a1f2a";
constexpr std::string_view PENNANT = "5cbf4a";
constexpr std::string_view SPAWN = "ff9a3c";
constexpr Color CREAM{1, 0.98, 0.92, 1};
constexpr Color SHADOW{0.1, 0.06, 0.03, 0.55};
constexpr Color PANORAMA_VEIL{0, 0, 0, 0.12};
constexpr Color LOCK_VEIL{0.2, 0.16, 0.26, 0.45};

// Gives an empty array for a key that is missing or holds no array, so callers can loop without a
// test. The array is static because the result is a reference and must outlive the call.
const Json& list_of(const Json& level, const char* key) {
  static const Json EMPTY = Json::array();
  auto it = level.find(key);
  return it != level.end() && it->is_array() ? *it : EMPTY;
}

}  // namespace

LevelPreview::LevelPreview() {
  set_name("LevelPreview");
  mouse_filter = engine::MouseFilter::Ignore;
  resized.connect(this, [this] { queue_redraw(); });
}

// Anything but an object becomes an empty level, which draws the background alone. The panorama
// fields are not touched here.
void LevelPreview::set_level(Json record, int world, bool is_locked) {
  level = record.is_object() ? std::move(record) : Json::object();
  world_no = world;
  locked = is_locked;
  queue_redraw();
}

// Takes the largest part with the view's aspect ratio and slides it sideways by pos. A 1000 x 200
// picture in a 200 x 100 view gives a 400 x 200 crop, at x 300 for pos 0.5. View and picture need
// sizes above zero, which draw checks before the call.
Rect2 LevelPreview::slice(Vec2 tex_size, Vec2 view, double pos) {
  const double tw = tex_size.x, th = tex_size.y;
  Vec2 crop(th * view.x / view.y, th);
  // The picture is too narrow for a full-height crop, so its full width is taken and the crop is
  // centred vertically.
  if (crop.x > tw) crop = Vec2(tw, tw * view.y / view.x);
  const double left = (tw - crop.x) * std::clamp(pos, 0.0, 1.0);
  return Rect2(Vec2(left, (th - crop.y) / 2), crop);
}

Color LevelPreview::_accent() const {
  engine::SceneTree* t = tree() ? tree() : engine::SceneTree::current();
  const Campaign* c = t ? Campaign::get(*t) : nullptr;
  // world_no counts from 1; a number outside the list, or no campaign, gives white.
  if (!c || static_cast<int>(c->worlds().size()) < world_no || world_no < 1)
    return Color(1, 1, 1, 1);
  return Color::hex(c->worlds()[static_cast<size_t>(world_no - 1)].accent, Color(1, 1, 1, 1));
}

void LevelPreview::draw() {
  const double w = size().x, h = size().y;
  if (w <= 0 || h <= 0) return;
  const WorldStyleRow& style = WorldStyle::get_style(world_no);
  const Color top = Color::hex(style.sky[0], Color(0.55, 0.75, 0.95, 1));
  const Color bottom = Color::hex(style.sky[2], Color(0.85, 0.9, 0.95, 1));
  const std::array<Vec2, 4> box = {Vec2(0, 0), Vec2(w, 0), Vec2(w, h), Vec2(0, h)};
  const std::array<Color, 4> sky = {top, top, bottom, bottom};
  draw_polygon(box, sky);
  if (bg_tex && bg_tex->width() > 0 && bg_tex->height() > 0) {
    draw_texture_rect_region(bg_tex, Rect2(Vec2(), Vec2(w, h)),
                             slice(bg_tex->size(), Vec2(w, h), bg_pos));
    draw_rect(Rect2(Vec2(), Vec2(w, h)), PANORAMA_VEIL);
  }
  // The reference stays valid in both cases: the temporary empty object has no such key, so
  // list_of returns its static array.
  const Json& plats = level.is_object() ? list_of(level, "platforms") : list_of(Json::object(), "");
  // Past this point there is at least one platform, so lo and hi below get real values.
  if (plats.empty()) return;

  // Fit the track into the control.
  const double track = engine::num_of(level, "estimated_track_length", DEFAULT_TRACK);
  double lo = 1e9, hi = -1e9;
  for (const Json& p : plats) {
    const double ph = engine::num_of(p, "height");
    lo = std::min(lo, ph);
    hi = std::max(hi, ph);
  }
  for (const Json& c : list_of(level, "coin_spawns")) hi = std::max(hi, engine::num_of(c, "y"));
  const double hmin = lo - 1.5, hmax = hi + 2.0;
  const double sx = (w - 2 * PAD) / std::max(1.0, track);
  // Height is stretched to fill the control, but to at most 10 times the horizontal scale, which
  // limits how steep a nearly flat level looks. At 220 x 120 with track 100, all platforms at
  // height 0 and no coins, sx is 2 and sy is capped at 20 instead of 28.6.
  const double sy = std::min((h - 2 * PAD) / std::max(1.0, hmax - hmin), 10 * sx);
  // Centres the range: in that example hmin lands at y 95 and hmax at y 25, both 35 px from the
  // middle.
  const double base_y = h / 2 + (hmax - hmin) * sy / 2;
  auto map = [&](double x, double y) { return Vec2(PAD + x * sx, base_y - (y - hmin) * sy); };
  // Unit of the mark sizes, following the width within limits: 6 px at a width of 200.
  const double u = std::clamp(w * 0.03, 2.5, 8.0);
  const Color accent = _accent();

  const Color ground =
      bg_tex ? CREAM : Color::hex(style.ground, Color(0.4, 0.3, 0.2, 1)).lightened(0.15);
  for (const Json& p : plats) {
    const double width = engine::num_of(p, "width");
    const Vec2 a = map(engine::num_of(p, "center_x") - width / 2, engine::num_of(p, "height"));
    const double dw = std::max(3.0, width * sx);
    const double thick = 1.3 * u;
    const bool moving = engine::bool_of(p, "moving");
    const Color c = moving ? accent : ground;
    draw_rect(Rect2(a - Vec2(1, 1), Vec2(dw + 2, thick + 2)), SHADOW);
    draw_rect(Rect2(a, Vec2(dw, thick)), c);
    draw_rect(Rect2(a + Vec2(0, thick), Vec2(dw, 0.6 * thick)), c.darkened(0.25));
    if (moving) {
      const double half = engine::num_of(p, "motion_distance") * sx / 2;
      const Vec2 mid = a + Vec2(dw / 2, -3);
      draw_line(mid - Vec2(half, 0), mid + Vec2(half, 0), accent.with_alpha(0.7), 2);
    }
  }
  const int count = static_cast<int>(plats.size());
  // Platform numbers in the record start at 1, so index 1 is plats[0]. Zero, a number out of range
  // or a non-number gives null and the mark is skipped.
  auto platform = [&](const Json& idx) -> const Json* {
    if (!idx.is_number()) return nullptr;
    const int i = static_cast<int>(idx.get<double>());
    return i >= 1 && i <= count ? &plats[static_cast<size_t>(i - 1)] : nullptr;
  };
  for (const Json& hz : list_of(level, "hazards")) {
    const Json* p = hz.is_object() ? platform(hz.value("platform_index", Json(0))) : nullptr;
    if (!p) continue;
    const Vec2 at = map(engine::num_of(hz, "position_x"), engine::num_of(*p, "height"));
    draw_circle(at - Vec2(0, 1.2 * u), u, Color::hex(HAZARD), true, 1.0, true);
  }
  for (const Json& c : list_of(level, "coin_spawns"))
    draw_circle(map(engine::num_of(c, "x"), engine::num_of(c, "y")), 0.6 * u, Color::hex(COIN),
                true, 1.0, true);
  for (const Json& t : list_of(level, "troll_traps")) {
    if (!t.is_object()) continue;
    const double tw = engine::num_of(t, "w", 40.0), th = engine::num_of(t, "h", 30.0);
    // Traps are placed with y growing downwards, so they are turned into level units here: 36 to a
    // unit, with height 0 at y 560. The mark takes the middle of the trap's width and its lower
    // edge, so y 530 with h 30 gives height 0.
    const Vec2 at =
        map(engine::num_of(t, "x") / 36 + tw / 72, (560 - engine::num_of(t, "y") - th) / 36);
    const bool enemy = engine::str_of(t, "kind").rfind("enemy", 0) == 0;
    draw_circle(at - Vec2(0, 1.3 * u), 0.9 * u, Color::hex(enemy ? ENEMY : TRAP), true, 1.0, true);
  }
  for (const Json& e : list_of(level, "encounters")) {
    if (!e.is_object() || engine::str_of(e, "kind") != "pursuer") continue;
    const Vec2 at = map(engine::num_of(e, "trigger_x") / 36, (560 - engine::num_of(e, "y")) / 36);
    draw_circle(at, 1.4 * u, Color::hex(PURSUER), true, 1.0, true);
    draw_circle(at + Vec2(-0.5 * u, -0.2 * u), 0.3 * u, Color(1, 1, 1, 1), true, 1.0, true);
    draw_circle(at + Vec2(0.5 * u, -0.2 * u), 0.3 * u, Color(1, 1, 1, 1), true, 1.0, true);
  }
  for (const Json& idx : list_of(level, "checkpoint_platform_indices")) {
    const Json* p = platform(idx);
    if (!p) continue;
    const Vec2 at = map(engine::num_of(*p, "center_x"), engine::num_of(*p, "height"));
    draw_line(at, at - Vec2(0, 5 * u), Color(1, 1, 1, 1), 2);
    const std::array<Vec2, 3> flag = {at + Vec2(0, -5 * u), at + Vec2(3 * u, -4 * u),
                                      at + Vec2(0, -3 * u)};
    draw_colored_polygon(flag, Color::hex(PENNANT));
  }
  const Json spawn = engine::obj_of(level, "spawn");
  if (!spawn.empty())
    draw_circle(map(engine::num_of(spawn, "x"), engine::num_of(spawn, "y") + 0.6), 1.1 * u,
                Color::hex(SPAWN), true, 1.0, true);
  const Json finish = engine::obj_of(level, "finish");
  if (!finish.empty()) {
    const Vec2 at = map(engine::num_of(finish, "x"), engine::num_of(finish, "y"));
    const Vec2 top_pt = at - Vec2(0, 7 * u);
    draw_line(at, top_pt, Color(1, 1, 1, 1), 2.5);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 2; ++c)
        draw_rect(Rect2(top_pt + Vec2(c * u, r * u), Vec2(u, u)),
                  (r + c) % 2 == 0 ? Color(0, 0, 0, 1) : Color(1, 1, 1, 1));
  }
  // Drawn last to cover the marks; a level without platforms has returned above and gets no veil.
  if (locked) draw_rect(Rect2(Vec2(), Vec2(w, h)), LOCK_VEIL);
}

}  // namespace tumblo
