/*
 * Draws a running match over a MatchView and turns its events into toasts, centre text and
 * particles. build hangs three drawing nodes on the view's layers; each reads the presenter and
 * the latest snapshot when it draws. Events enter through _event, which fills the feed, the flash
 * and the particle list, while update_particles ages these and drops spent particles and toasts.
 * hud_layout measures the top bar with the same numbers the HUD draws with, so both must change
 * together. _show_result builds the result panel once and hides the spectator row.
 */
#include "src/online/match_presenter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "engine/canvas/node2d.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/math_util.hpp"
#include "engine/render/font.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/popup.hpp"
#include "src/arena/sim/arena_sim.hpp"
#include "src/online/net_client.hpp"
#include "src/online/online_runner_view.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/settings.hpp"
#include "src/shell/service_lookup.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"

namespace tumblo {

using engine::Color;
using engine::Json;
using engine::Rect2;
using engine::Vec2;

namespace {

const Color WHITE(1, 1, 1, 1);
const Color INK = Color::hex("1d1442");
const Color DEEP = Color::hex("2a1a55");
const Color CREAM = Color::hex("fff1d6");
const Color GOLD = Color::hex("ffd23f");
const Color RED_TEXT = Color::hex("ff8a8a");
const Color TEAM_BLUE = Color::hex("5aa9e6");
const Color TEAM_ORANGE = Color::hex("ff9a3c");
const Color HAZARD_RED = Color::hex("ef6f6c");
const Color TOAST_CYAN = Color::hex("8feeff");
const Color TOAST_PINK = Color::hex("ffb3c0");
const Color TOAST_GREEN = Color::hex("8ef0a0");
const Color BLOCK = Color::hex("8a5a30");
const Color BLOCK_TOP = Color::hex("f0c58a");
const Color FACE_ME = Color::hex("ffb13d");
const Color FACE_OTHER = Color::hex("7a5cc8");
const Color CROSS = Color::hex("ff4d5e");
const Color PALE_VIOLET = Color::hex("c9b8f0");
// Indexed by rank in the race standings, which list at most four rows; a fifth row would need a
// fifth colour.
const Color MEDALS[4] = {Color::hex("ffd23f"), Color::hex("dfe6ef"), Color::hex("e0a070"),
                         Color::hex("9a8cc0")};
// Podium steps by position: middle, left, right.
struct Step {
  // dx is the step's middle measured from the podium's middle, h its height above the base.
  double dx, h;
  Color color;
};
constexpr double STEP_DX = 170;
// Indexed by the order of the result's rows, not by their "place" value.
const Step STEPS[3] = {{0, 170, Color::hex("ffd23f")},
                       {-STEP_DX, 120, Color::hex("dfe6ef")},
                       {STEP_DX, 90, Color::hex("e0a070")}};
// Less than STEP_DX, which leaves 170 - 150 = 20 px between neighbouring steps.
constexpr double STEP_W = 150;
// Scale of the runners standing on the podium.
constexpr double PODIUM_SCALE = 1.6;
// Space kept between the podium and the standings panel beside it.
constexpr double PODIUM_GAP = 16;
// The podium's base in a view too narrow for the standings beside it.
constexpr double STACKED_BASE = 600;
// The least podium base beside the standings: on a short view (a larger "ui_scale") the
// podium's name tags stay clear of the heading.
constexpr double PODIUM_BASE_LEAST = 570;
constexpr double RESULT_LINE_GAP = 16;     // between the standings' lines in the result panel
constexpr double RESULT_LINE_GAP_MIN = 6;  // the least, in a short panel
constexpr double RESULT_BACK_H = 68;       // the result's leave button
constexpr double RESULT_AGAIN_H = 54;      // the leader's rematch button
constexpr double RESULT_BUTTON_GAP = 12;   // between them, and under them in the panel
// The top bar: the ribbon left of the timer dial, the standings right of it, this far apart.
constexpr double RIBBON_W = 330, RACE_W = 270, CROWN_W = 300;
// The dial's radius with its shadow and without.
constexpr double DIAL_R = 50, DIAL_OUTER = 48, TOP_GAP = 10;
// The zone warning: its baseline below the top line, its sign's rise above the baseline, its
// height and the sign's width with its gap.
constexpr double WARN_BASELINE = 124, WARN_RISE = 28, WARN_H = 30, WARN_SIGN = 44;
// The toast feed's top under the ribbon.
constexpr double TOAST_TOP = 100;
// The spectator row: gap between its buttons, least room to the view's sides, and its bottom
// above the view's.
constexpr double SPECT_GAP = 14, SPECT_MARGIN = 16, SPECT_BOTTOM = 28;
constexpr int HEADS[5] = {24, 30, 36, 42, 48};
constexpr double GRAVITY = 900;
constexpr double SPRITE_SIDE = 130, SPRITE_LIFE = 0.45;
constexpr double TOAST_W = 364, TOAST_H = 40, TOAST_GAP = 6, TOAST_TEXT_X = 20;
constexpr int FLASH_SIZE = 78;
// Above the runner views (Z_LOCAL 20), the result above everything.
constexpr int Z_HUD = 30, Z_RESULT = 100;
constexpr const char* PEEL_PICTURE = "assets/ui/controls/banana.png";

// A value of the wrong type counts as absent, so callers can do arithmetic on the answer without
// checking first.
double num(const Json& o, const char* k, double fallback = 0) {
  auto it = o.find(k);
  return it != o.end() && it->is_number() ? it->get<double>() : fallback;
}

// Short or malformed rows read as the fallback: a row of two numbers asked for index 4 gives 0.
double at(const Json& row, size_t i, double fallback = 0) {
  return row.is_array() && i < row.size() && row[i].is_number() ? row[i].get<double>() : fallback;
}

// Column 4 of a runner's row is a bit field: 1 means still in the match, 2 means finished. A row
// without that column has neither bit.
int flags(const Json& row) {
  return static_cast<int>(at(row, 4));
}

// Returns a reference into `o` or to one shared empty array, so the answer must not be kept longer
// than `o` lives.
const Json& arr(const Json& o, const char* k) {
  static const Json EMPTY = Json::array();
  auto it = o.find(k);
  return it != o.end() && it->is_array() ? *it : EMPTY;
}

// Output beyond 255 bytes is cut off. The arguments go straight to snprintf, so a std::string has
// to be passed as c_str().
std::string fmt(const char* f, auto... a) {
  char buf[256];
  std::snprintf(buf, sizeof(buf), f, a...);
  return buf;
}

// Changes ASCII letters only. The bytes of multi-byte UTF-8 characters lie outside 'a' to 'z' and
// pass through intact.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Text with its baseline at `pos`, centred on x when `center`.
void text(engine::CanvasItem& c, Vec2 pos, const std::string& s, int size, const Color& col,
          bool center = false, int outline = 6, const Color& ol = INK, bool heavy = true) {
  const auto font = heavy ? V3::heavy() : V3::bold();
  if (!font) return;
  if (center) pos.x -= font->string_size(s, size).x / 2;
  c.draw_string(*font, pos, s, size, col, outline, ol);
}

// The ribbon ends and the standings start clear of the dial: narrower than designed in a
// narrow view.
double ribbon_width(double sw, double left) {
  // With left = 16, a view 1280 wide allows 564 and the ribbon takes its full 330; a view 700 wide
  // allows only 274.
  return std::min(RIBBON_W, sw / 2 - DIAL_R - TOP_GAP - left);
}
double standings_room(double sw, double right) {
  // Callers take the lesser of this and the designed width. In a view 700 wide with right = 680 it
  // is 680 - 410 = 270, which still fits the race rows but narrows the crown rows from 300.
  return right - (sw / 2 + DIAL_R + TOP_GAP);
}

// True when `a` and `b` share some area.
bool overlap(const Rect2& a, const Rect2& b) {
  // The half pixel keeps parts that only touch, or meet through rounding, from counting as
  // overlapping.
  const Rect2 o = a.intersection(b);
  return o.size.x > 0.5 && o.size.y > 0.5;
}

// True when a hazard of the snapshot is the closing zone.
bool shrinking(const Json& snap) {
  const auto it = snap.find("hz");
  if (it == snap.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [](const Json& o) {
    return o.is_object() && engine::str_of(o, "k") == "shrink";
  });
}

// `s` shortened with "…" to `max_w` in the HUD's heavy (or bold) font at `size`.
std::string fit(const std::string& s, int size, double max_w, bool heavy = true) {
  const auto font = heavy ? V3::heavy() : V3::bold();
  return font ? font->shortened(s, size, max_w) : s;
}

// Where the result's podium and standings panel go in a view of `scr`: the podium left of the
// panel, or, in a view too narrow for both side by side, the podium under the heading and the
// panel below it across the view.
struct ResultLayout {
  Vec2 podium;          // middle of the steps' base
  Rect2 panel;          // the standings panel
  double podium_right;  // where the podium's name tags must end
};
ResultLayout result_layout(Vec2 scr) {
  // Half the steps' span is 75 + 170 = 245. With the gap of 16 that makes 261, which must fit in
  // 0.29 of the width, so the two stand side by side from about 900 px up.
  const double podium_half = STEP_W / 2 + STEP_DX;
  if (0.33 * scr.x + podium_half + PODIUM_GAP <= 0.62 * scr.x)
    return {Vec2(0.33 * scr.x, std::max(scr.y - 150, PODIUM_BASE_LEAST)),
            Rect2(0.62 * scr.x, 120, 0.35 * scr.x, scr.y - 160),
            0.62 * scr.x};
  // In a view 1600 high the base is max(600, 720) = 720 and the panel runs from 760 to 1560, 40 px
  // above the bottom.
  const double base = std::max(STACKED_BASE, 0.45 * scr.y);
  return {Vec2(scr.x / 2, base), Rect2(0.04 * scr.x, base + 40, 0.92 * scr.x, scr.y - base - 80),
          scr.x};
}

// The result's scale in a view of `scr`: a landscape view too narrow for the podium beside the
// standings (and too short to stack them) shows the result laid out for the least width that
// holds both side by side, scaled down to the view.
double result_scale(Vec2 scr) {
  const double least = (STEP_W / 2 + STEP_DX + PODIUM_GAP) / (0.62 - 0.33);
  // A tall view keeps scale 1, since result_layout can stack the parts there. A width of zero
  // gives 1 as well, because _show_result divides the view's size by this scale.
  if (scr.x >= least || scr.y > scr.x || scr.x <= 0) return 1;
  // A view of 800 by 450 gives 800 / 900, about 0.89; _show_result then lays the result out at 900
  // by 506 and shrinks it to the view.
  return scr.x / least;
}

// A texture centred on `center`, `size` large, turned by `rot` and mirrored when `flip`.
void sprite(engine::CanvasItem& c, const std::shared_ptr<engine::Texture>& t, Vec2 center,
            Vec2 size, double rot = 0, bool flip = false, const Color& mod = WHITE) {
  c.draw_set_transform(center, rot, Vec2(flip ? -1 : 1, 1));
  c.draw_texture_rect(t, Rect2(size * -0.5, size), false, mod);
  // The transform stays in force for later draws on the same item, so it is put back here;
  // otherwise whatever is drawn next would be moved, turned or mirrored too.
  c.draw_set_transform(Vec2());
}

// Appends `v` to a record list, dropping the oldest entries beyond MatchPresenter::LOG_KEEP.
template <class T, class V>
void keep_last(std::vector<T>& list, V&& v) {
  list.push_back(std::forward<V>(v));
  if (list.size() > MatchPresenter::LOG_KEEP)
    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(MatchPresenter::LOG_KEEP));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rules

int MatchPresenter::burst_count(int count, bool reduced) {
  // Integer division: 22 dots become 7 and 6 become 2, while a count below 3 gives none.
  return reduced ? count / 3 : count;
}

// Returns row indices, not rows. Finished runners come first, then the larger x in column 0, and
// ties keep the snapshot's order. For x = 900, 400 (finished) and 1200 the answer is 1, 2, 0.
std::vector<int> MatchPresenter::race_order(const Json& rows) {
  std::vector<int> order(rows.is_array() ? rows.size() : 0);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&rows](int a, int b) {
    const bool fa = flags(rows[a]) & 2, fb = flags(rows[b]) & 2;
    if (fa != fb) return fa;
    return at(rows[a], 0) > at(rows[b], 0);
  });
  return order;
}

std::string MatchPresenter::timer_text(double left) {
  // Rounds down and stops at zero: 75.9 shows as 1:15, 9.99 as 0:09 and -1 as 0:00.
  const int s = std::max(0, static_cast<int>(std::floor(left)));
  return fmt("%d:%02d", s / 60, s % 60);
}

std::string MatchPresenter::goal_line(const sim::ArenaDef& a) {
  switch (a.mode) {
    case sim::ArenaMode::Survival:
      return "Bertahan sampai akhir";
    case sim::ArenaMode::Race:
      return "Capai finis \u2022 3 lolos";
    case sim::ArenaMode::TeamBall:
      return fmt("4 vs 4 \u2022 %d gol menang", a.score_limit);
    case sim::ArenaMode::CrownHold:
      // A hold time of zero or less reads as 25 here and in standings(), so that the text and the
      // bars name the same target.
      return fmt("Pegang mahkota %d dtk", static_cast<int>(a.crown.win_s > 0 ? a.crown.win_s : 25));
  }
  return "";
}

int MatchPresenter::head_base(const Json& entry) {
  const auto it = entry.is_object() ? entry.find("skin") : entry.end();
  if (!entry.is_object() || it == entry.end() || !it->is_number()) return 24;
  const double skin = it->get<double>();
  // Skins fall into bands of six starting at 24, clamped at both ends: 37 gives band 2 and so 36,
  // 10 gives 24 and 99 gives 48. PresenterHud::face puts the result into a picture's path, so each
  // value needs its picture.
  const int k = std::clamp(static_cast<int>(std::floor((skin - 24) / 6)), 0, 4);
  return 24 + 6 * k;
}

// An empty answer means no rating line in the result. A ranked match that was not rated gets a
// fixed text, and a player without an entry in "deltas" gets "+0 rating", as the format prints the
// sign even for zero.
std::string MatchPresenter::rating_line(const Json& result, const std::string& me) {
  if (!engine::bool_of(result, "ranked")) return "";
  if (!engine::bool_of(result, "rated")) return "Rating tidak berubah";
  int delta = 0;
  if (result.contains("deltas") && result["deltas"].is_object()) {
    auto it = result["deltas"].find(me);
    if (it != result["deltas"].end() && it->is_number()) delta = static_cast<int>(it->get<double>());
  }
  return fmt("%+d rating", delta);
}

// ---------------------------------------------------------------------------------------------
// Layers

// Finish, goals, floods, platforms, hazards, peels, ball and crown of the latest snapshot.
class PresenterStage : public engine::Node2D {
 public:
  explicit PresenterStage(MatchPresenter* p) : engine::Node2D("MatchStage"), m(p) {}
  // Borrowed and used without a null check, so the presenter must live at least as long as this
  // node may draw.
  MatchPresenter* m;

  // Later draws cover earlier ones, so the order of the steps is the layering: floods lie behind
  // the platforms, while the other hazards, the peels, the ball and the crown lie in front of
  // them.
  void draw() override {
    MatchView& s = *m->_view;
    const sim::ArenaDef& a = s.arena();
    const Json& snap = s.latest();
    // A snapshot without runner rows has nothing to place yet; the HUD uses the same test before
    // it draws its top bar.
    if (!snap.contains("p")) return;
    const double aw = a.width, ah = a.height, clock = s.clock(), blink = m->blink();
    const double time = num(snap, "time");
    const Json& hz = arr(snap, "hz");
    const Json& rec = a.record;
    if (rec.contains("finish_x")) {
      if (auto t = m->art("finish")) {
        // Keeps the picture's proportions at a width of 260: a texture of 520 by 800 is drawn 400
        // high. The max keeps a texture of zero width from dividing by zero.
        const double h = 260.0 * t->height() / std::max(1, t->width());
        draw_texture_rect(t, Rect2(a.finish_x - 130, 260, 260, h));
      } else {
        draw_rect(Rect2(a.finish_x, 0, 16, ah), WHITE.with_alpha(0.7));
      }
    }
    if (rec.contains("goals"))
      for (const sim::GoalDef& g : a.goals) {
        // The box is 110 wide and lies left of g.x when dir is negative, right of it otherwise. It
        // starts 40 above g.top and ends at g.bottom.
        const double x = g.dir < 0 ? g.x - 110 : g.x;
        const Rect2 box(x, g.top - 40, 110, g.bottom - g.top + 40);
        if (auto t = m->art(fmt("goal%d", g.team)))
          draw_texture_rect(t, box);
        else
          draw_rect(box, (g.team == 0 ? TEAM_BLUE : TEAM_ORANGE).with_alpha(0.45));
      }
    // Floods get a pass of their own because the platforms must cover them. hazard() has no branch
    // for "kill_y", so the second pass below does not draw them again.
    for (const Json& o : hz)
      if (engine::str_of(o, "k") == "kill_y") flood(num(o, "y"), aw, ah, clock);
    platforms(a, snap, time, blink);
    for (const Json& o : hz) hazard(o, aw, ah, clock, blink);
    auto peel = s.picture(PEEL_PICTURE);
    for (const Json& q : arr(snap, "peels")) {
      const Vec2 p(at(q, 0), at(q, 1));
      if (peel)
        draw_texture_rect(peel, Rect2(p.x - 20, p.y - 34, 40, 40));
      else
        draw_circle(p + Vec2(0, -14), 14, GOLD);
    }
    if (snap.contains("ball")) {
      const Vec2 b(at(snap["ball"], 0), at(snap["ball"], 1));
      const double r = a.ball.r;
      // The turn comes from x alone, at 0.02 radians per px, so the ball seems to roll without any
      // stored angle. It matches rolling without slipping at a radius of 50.
      if (auto t = m->art("ball"))
        sprite(*this, t, b, Vec2(2 * r, 2 * r), 0.02 * b.x);
      else
        draw_circle(b, r, WHITE);
    }
    if (snap.contains("crown")) {
      const Vec2 c(at(snap["crown"], 0), at(snap["crown"], 1) + 5 * std::sin(4 * clock));
      draw_circle(c, 46, Color(1, 0.85, 0.3, 0.18 + 0.1 * blink));
      if (auto t = m->art("crown")) sprite(*this, t, c, Vec2(68, 60));
    }
  }

 private:
  void flood(double y, double aw, double ah, double clock) {
    draw_rect(Rect2(-200, y, aw + 400, ah + 400 - y), Color::hex("ff5a1f").with_alpha(0.88));
    if (auto body = m->art("rise_body"))
      draw_texture_rect(body, Rect2(-200, y + 30, aw + 400, ah + 400 - y - 30));
    // The surface drifts left at 60 px per second. After 10 seconds the offset is 600 mod 400 =
    // 200, so the first tile starts at -400. The wrap shows no jump because it equals the tile's
    // width; change both together.
    if (auto top = m->art("rise"))
      for (double x = -200 - std::fmod(60 * clock, 400.0); x < aw + 200; x += 400)
        draw_texture_rect(top, Rect2(x, y - 40, 400, 80));
  }

  void platforms(const sim::ArenaDef& a, const Json& snap, double time, double blink) {
    const Json& pl = arr(snap, "pl");
    const Json& defs = arr(a.record, "platforms");
    MatchView& s = *m->_view;
    for (size_t i = 0; i < a.platforms.size(); ++i) {
      const sim::PlatformDef& d = a.platforms[i];
      double x = d.x, y = d.y;
      int bits = 0;
      // Snapshot rows match the arena's platforms by index and hold x, y and a bit field. A
      // platform beyond the end of "pl" stays at its designed place with no bits set.
      if (i < pl.size()) {
        x = at(pl[i], 0, d.x);
        y = at(pl[i], 1, d.y);
        bits = static_cast<int>(at(pl[i], 2));
      }
      // Bit 1 leaves the platform out. Bit 2 shakes and reddens it; the shake moves just the drawn
      // copy, by up to 2 px sideways and 1 px up or down.
      if (bits & 1) continue;
      const bool touched = bits & 2;
      const double body = std::max(26.0, d.h);
      if (touched) {
        x += m->_rng.randf_range(-2, 2);
        y += m->_rng.randf_range(-1, 1);
      }
      // The picture reaches 6 px above the platform's surface and 4 px below its body. The plain
      // blocks drawn without a picture keep to the body itself.
      const Rect2 box(x, y - 6, d.w, body + 10);
      // One arm is a temporary, so the expression yields a copy, which the reference keeps alive
      // until the end of the loop body.
      const Json& rec = i < defs.size() && defs[i].is_object() ? defs[i] : Json::object();
      std::string path = engine::str_of(rec, "asset_path");
      // The warning picture is optional; without one the usual picture stays and only the tint
      // shows the touch.
      if (touched && !engine::str_of(rec, "asset_warn_path").empty())
        path = engine::str_of(rec, "asset_warn_path");
      std::shared_ptr<engine::Texture> t = path.empty() ? nullptr : s.picture("assets/" + path);
      if (t) {
        const double pulse = 0.75 + 0.25 * blink;
        draw_texture_rect(t, box, false, touched ? Color(1, pulse, pulse, 1) : WHITE);
      } else {
        draw_rect(Rect2(x, y, d.w, body), BLOCK);
        draw_rect(Rect2(x, y, d.w, 10), BLOCK_TOP);
      }
      // remove_at may be unset. With 30 and a snapshot time of 27, 3 seconds are left and the
      // outline blinks; it starts below four seconds and stops once the time has passed.
      if (d.remove_at) {
        const double left = *d.remove_at - time;
        if (left >= 0 && left < 4)
          draw_rect(box, Color(1, 0.3, 0.2, 0.25 + 0.3 * blink), false, 4);
      }
    }
  }

  // Chooses the drawing by the text in "k"; a kind without a branch draws nothing. Fields the
  // entry lacks read as 0 through num.
  void hazard(const Json& o, double aw, double ah, double clock, double blink) {
    const std::string k = engine::str_of(o, "k"), art = engine::str_of(o, "art");
    const double x = num(o, "x"), y = num(o, "y");
    if (k == "rect") {
      // Art names other than "car" and "geyser" become "sweep", and only that picture is mirrored
      // for a negative dir.
      const std::string key = art == "car" ? "car" : art == "geyser" ? "geyser" : "sweep";
      const Rect2 box(x, y, num(o, "w"), num(o, "h"));
      if (auto t = m->art(key))
        sprite(*this, t, box.center(), box.size, 0, key == "sweep" && num(o, "dir") < 0);
      else
        draw_rect(box, HAZARD_RED);
    } else if (k == "circle") {
      const double r = num(o, "r");
      // Having "px" is what marks a hazard hung from a point: it adds the rod and its hub, and
      // lets the "swing" picture turn with the rod.
      const bool pivot = o.contains("px");
      const Vec2 c(x, y), pv(num(o, "px"), num(o, "py"));
      if (pivot) {
        draw_line(pv, c, Color::hex("6b4a2a"), 12);
        draw_circle(pv, 12, Color::hex("4a3220"));
      }
      std::shared_ptr<engine::Texture> t;
      // Just these four names are looked up. With another name, or when the picture cannot be had,
      // a plain disc of the hazard's radius is drawn.
      if (art == "swing" || art == "drop" || art == "bee" || art == "ghost") t = m->art(art);
      if (t) {
        double rot = 0;
        Vec2 p = c;
        // With y growing downwards, a weight hanging straight below its pivot has an angle of PI /
        // 2, so the subtraction leaves the picture unturned there.
        if (art == "swing" && pivot) rot = std::atan2(c.y - pv.y, c.x - pv.x) - engine::PI / 2;
        if (art == "drop") rot = 3 * clock;
        if (art == "bee" || art == "ghost") p.y += 4 * std::sin(8 * clock);
        sprite(*this, t, p, Vec2(2.5 * r, 2.5 * r), rot);
      } else {
        draw_circle(c, r, HAZARD_RED.with_alpha(0.9));
      }
    } else if (k == "warn_rect") {
      draw_rect(Rect2(x, y, num(o, "w"), num(o, "h")), Color(1, 0.8, 0.2, 0.22 + 0.35 * blink));
    } else if (k == "warn_circle") {
      const double r = num(o, "r"), alpha = 0.5 + 0.5 * blink;
      if (auto t = m->art("warn"))
        draw_texture_rect(t, Rect2(x - r, y - r / 2, 2 * r, r), false, WHITE.with_alpha(alpha));
      else
        draw_circle(Vec2(x, y), r, Color(1, 0.85, 0.2, alpha), false, 6);
    } else if (k == "warn_band") {
      const double y0 = num(o, "y0"), y1 = num(o, "y1");
      // A dir of zero, or none at all, counts as -1. The arrow stands 40 px inside the left edge
      // pointing right for 1, and inside the right edge pointing left for -1.
      const int dir = num(o, "dir") > 0 ? 1 : -1;
      draw_rect(Rect2(-200, y0, aw + 400, y1 - y0), Color(1, 0.85, 0.2, 0.1 + 0.2 * blink));
      const Color arrow(1, 0.85, 0.2, 0.6 + 0.4 * blink);
      const double ax = dir > 0 ? 40 : aw - 40;
      // Keeps the arrow's head inside the band: a band 120 high allows 40, cut to 30 below, while
      // one 40 high would allow 0 and gets the least, 4.
      const double mid = (y0 + y1) / 2, half = std::max(4.0, (y1 - y0) / 2 - 20);
      const Vec2 tip(ax + dir * 25.0, mid);
      const Vec2 tail(ax - dir * 25.0, mid);
      draw_line(tail, tip, arrow, 12);
      const Vec2 head[3] = {tip + Vec2(dir * 20.0, 0), Vec2(tip.x, mid - std::min(half, 30.0)),
                            Vec2(tip.x, mid + std::min(half, 30.0))};
      draw_colored_polygon(head, arrow);
    } else if (k == "kill_x") {
      // The tint covers 1600 px to the left of x. The picture starts 380 before x and is 420 wide,
      // so it reaches 40 px past the edge.
      draw_rect(Rect2(x - 1600, -200, 1600, ah + 400), Color::hex("3aa0ff").with_alpha(0.55));
      if (auto t = m->art("chase")) draw_texture_rect(t, Rect2(x - 380, 0.25 * ah, 420, 0.8 * ah));
    } else if (k == "shrink") {
      const double x0 = num(o, "x0"), x1 = num(o, "x1");
      const Color zone(0.6, 0.2, 1.0, 0.38 + 0.12 * blink);
      // The zone is what lies outside x0 to x1. In an arena 1000 wide with x0 = 200 and x1 = 800,
      // one rectangle covers -400 to 200 and the other 800 to 1400.
      draw_rect(Rect2(-400, -400, x0 + 400, ah + 800), zone);
      draw_rect(Rect2(x1, -400, aw + 400 - x1, ah + 800), zone);
      const Color line(0.9, 0.7, 1.0, 1);
      draw_line(Vec2(x0, -400), Vec2(x0, ah + 400), line, 6);
      draw_line(Vec2(x1, -400), Vec2(x1, ah + 400), line, 6);
    } else if (k == "spring") {
      if (auto t = m->art("spring"))
        draw_texture_rect(t, Rect2(x, y - 46, num(o, "w"), 52));
      else
        draw_rect(Rect2(x, y - 5, num(o, "w"), 10), Color::hex("8ef0a0"));
    } else if (k == "wind") {
      const int dir = num(o, "dir") < 0 ? -1 : 1;
      for (int i = 0; i < 6; ++i) {
        // The streaks are computed from the clock, with no stored positions: 600 px per second,
        // each starting 271 px after the one before. The max keeps fmod from a divisor of zero.
        const double sx = std::fmod(600.0 * dir * clock + 271.0 * i, std::max(1.0, aw));
        // fmod keeps the sign of its first operand, so wind to the left gives negative values. At
        // a width of 1000, -600 becomes 400.
        const double x0 = sx < 0 ? sx + aw : sx, yy = 160 + 110.0 * i;
        draw_line(Vec2(x0, yy), Vec2(x0 + 120.0 * dir, yy), WHITE.with_alpha(0.5), 4);
      }
    }
  }
};

// The particles in world px.
class PresenterEffects : public engine::Node2D {
 public:
  explicit PresenterEffects(MatchPresenter* p) : engine::Node2D("MatchEffects"), m(p) {}
  MatchPresenter* m;
  void draw() override {
    for (const MatchPresenter::Particle& q : m->particles()) {
      // Runs from 1 at birth to 0 at the end of life. It fades dots and sprites alike, and also
      // shrinks the dots' radius.
      const double a = std::max(0.0, 1 - q.age / q.life);
      if (q.sprite) {
        // A sprite grows while it fades, from 0.6 to 1.2 of its side: 78 px to 156 px.
        const double side = SPRITE_SIDE * (0.6 + 0.6 * q.age / q.life);
        draw_texture_rect(q.sprite, Rect2(q.at - Vec2(side, side) / 2, Vec2(side, side)), false,
                          WHITE.with_alpha(a));
      } else {
        draw_circle(q.at, q.radius * a, q.color.with_alpha(a));
      }
    }
  }
};

// Timer, map ribbon, standings, shrink warning, toast feed and centre text, in screen px.
class PresenterHud : public engine::Control {
 public:
  explicit PresenterHud(MatchPresenter* p) : engine::Control("MatchHud"), m(p) {
    // The HUD spans the whole view, so without this it would take the mouse from the controls
    // beneath it.
    mouse_filter = engine::MouseFilter::Ignore;
  }
  MatchPresenter* m;

  void draw() override {
    MatchView& s = *m->_view;
    const SafeInsets in = s.safe_margins();
    const Vec2 scr = size();
    const double top = 12 + in.top, left = 16 + in.left, right = scr.x - 20 - in.right;
    const Json& snap = s.latest();
    const MatchPresenter::HudLayout at = m->hud_layout();
    if (snap.contains("p") && !s.result_shown()) {
      timer(s, Vec2(scr.x / 2, top + 48));
      ribbon(s, left, top, at.ribbon.size.x);
      standings(s, snap, top, right, scr.x, standings_room(scr.x, right));
      // The layout gives the top of the warning's rectangle while shrink_warning wants the text's
      // baseline, so the rise that hud_layout took off is added back.
      if (at.warning.size.x > 0)
        shrink_warning(Vec2(scr.x / 2, at.warning.position.y + WARN_RISE));
    }
    // Outside the test above, so the feed also shows before the first snapshot; hud_layout gives
    // it a position in that case too. center() needs no test here, because flash_alpha is 0 once
    // the result is shown.
    toasts(at.feed.position.x, at.feed.position.y);
    center(scr);
  }

  // A face disc: shadow, ring, cream disc and the hero head; darkened and crossed when out.
  void face(Vec2 c, double r, const Color& ring, const Json& entry, bool out) {
    draw_circle(c + Vec2(0, 3), r + 4, Color(0, 0, 0, 0.3));
    draw_circle(c, r + 3, ring);
    draw_circle(c, r, CREAM);
    const int base = MatchPresenter::head_base(entry);
    if (auto t = m->_view->picture(fmt("assets/startup/mascot_%d.png", base)))
      draw_texture_rect(t, Rect2(c - Vec2(r, r), Vec2(2 * r, 2 * r)), false,
                        out ? Color(0.35, 0.35, 0.4, 1) : WHITE);
    else if (out)
      draw_circle(c, r, Color(0.35, 0.35, 0.4, 0.7));
    if (out) {
      draw_line(c + Vec2(-r, -r) * 0.8, c + Vec2(r, r) * 0.8, CROSS, 4);
      draw_line(c + Vec2(r, -r) * 0.8, c + Vec2(-r, r) * 0.8, CROSS, 4);
    }
  }

 private:
  const Json& roster() const { return arr(m->_view->match_info(), "roster"); }
  // A snapshot may hold more rows than the roster. The shared empty object then stands for the
  // runner, which head_base reads as 24 and name() as "?".
  const Json& entry(size_t i) const {
    static const Json NONE = Json::object();
    return i < roster().size() ? roster()[i] : NONE;
  }
  std::string name(size_t i) const {
    if (static_cast<int>(i) == m->_view->local_idx()) return OnlineRunnerView::TEXT_YOU;
    const std::string n = engine::str_of(entry(i), "name");
    return n.empty() ? "?" : n;
  }

  // A tick mark centred near `c`.
  void tick(Vec2 c) {
    const Vec2 pts[3] = {c + Vec2(-7, 0), c + Vec2(-2, 6), c + Vec2(8, -7)};
    draw_polyline(pts, INK, 7, true);
    draw_polyline(pts, Color::hex("8ef0a0"), 3.5, true);
  }

  // "⚠ ZONA MENYEMPIT" centred on `c`'s x, the sign drawn as a triangle (no glyph in the font).
  void shrink_warning(Vec2 c) {
    const std::string label = MatchPresenter::TEXT_SHRINK;
    const auto font = V3::heavy();
    if (!font) return;
    const Color col(1, 0.85, 0.3, 0.6 + 0.4 * m->blink());
    // The sign and its gap add up to 34 + 10 = 44, which is WARN_SIGN in hud_layout. Text size 30
    // is used there as well; if either differs, the measured rectangle no longer matches what is
    // drawn.
    const double w = font->string_size(label, 30).x, sign = 34, gap = 10;
    const double x0 = c.x - (w + sign + gap) / 2;
    const Vec2 tri[3] = {Vec2(x0 + sign / 2, c.y - 28), Vec2(x0 + sign, c.y + 2), Vec2(x0, c.y + 2)};
    const Vec2 rim[4] = {tri[0], tri[1], tri[2], tri[0]};
    draw_colored_polygon(tri, col);
    draw_polyline(rim, INK, 4, true);
    draw_rect(Rect2(x0 + sign / 2 - 2, c.y - 18, 4, 11), INK);
    draw_rect(Rect2(x0 + sign / 2 - 2, c.y - 5, 4, 4), INK);
    text(*this, Vec2(x0 + sign + gap, c.y), label, 30, col);
  }

  void timer(MatchView& s, Vec2 c) {
    // An arena without a time limit is shown as if it had 90 seconds. The snapshot's time counts
    // up, so what is left is the limit minus that time, never below zero.
    const double cap = s.arena().cap_s > 0 ? s.arena().cap_s : 90;
    const double left = std::max(0.0, cap - num(s.latest(), "time"));
    const bool low = left < 10;
    draw_circle(c + Vec2(0, 4), 50, Color(0, 0, 0, 0.3));
    draw_circle(c, 48, DEEP);
    draw_circle(c, 41, Color(1, 1, 1, 0.12), false, 8);
    // The part of the ring still lit. With 30 of 90 seconds left it is a third of the circle,
    // drawn from the top, which is the angle -PI / 2.
    const double share = std::clamp(left / cap, 0.0, 1.0);
    if (share > 0)
      draw_arc(c, 41, -engine::PI / 2, -engine::PI / 2 + engine::TAU * share, 64,
               low ? Color::hex("ff5a5a") : GOLD, 8, true);
    int size = 30;
    // In the last ten seconds the digits swing between sizes 26 and 34.
    if (low) size = static_cast<int>(std::lround(30 * (1 + 0.12 * std::sin(12 * s.clock()))));
    text(*this, c + Vec2(0, size * 0.36), MatchPresenter::timer_text(left), size,
         low ? RED_TEXT : WHITE, true);
  }

  void ribbon(MatchView& s, double l, double t, double w) {
    // Text starts 90 px in, past the disc, and stops before the 22 px notch at the right end: a
    // ribbon of 330 leaves 218. In a narrower ribbon fit shortens the text.
    const double h = 84, text_w = w - 90 - 22;
    const Vec2 pts[5] = {{l, t}, {l + w, t}, {l + w - 22, t + h / 2}, {l + w, t + h}, {l, t + h}};
    draw_colored_polygon(pts, DEEP.with_alpha(0.92));
    const Vec2 edge[6] = {pts[0], pts[1], pts[2], pts[3], pts[4], pts[0]};
    draw_polyline(edge, GOLD, 3, true);
    const Vec2 dc(l + 44, t + h / 2);
    draw_circle(dc, 36, GOLD);
    const std::string card = s.card_path(s.arena().id);
    auto tex = card.empty() ? nullptr : s.picture(card);
    if (tex) {
      // Takes a square as high as the card, starting a quarter of the way across. On a card of 400
      // by 200 that is x from 100 to 300, its middle.
      const double side = tex->height();
      draw_texture_rect_region(tex, Rect2(dc - Vec2(26, 26), Vec2(52, 52)),
                               Rect2(tex->width() / 4.0, 0, side, side));
    } else {
      // The violet card with the id as text.
      draw_rect(Rect2(dc - Vec2(26, 26), Vec2(52, 52)), Color::hex("6a4bc4"));
      text(*this, dc + Vec2(0, 4), s.arena().id.substr(0, 8), 10, WHITE, true, 2);
    }
    text(*this, Vec2(l + 90, t + 36), fit(upper(s.arena().title), 22, text_w), 22, CREAM);
    text(*this, Vec2(l + 90, t + 64), fit(MatchPresenter::goal_line(s.arena()), 15, text_w), 15,
         GOLD, false, 4);
  }

  void panel(const Rect2& r) {
    draw_style_box(*V3::flat(DEEP.with_alpha(0.88), 16, GOLD, 3), r);
  }

  // The standings of the mode, right-aligned on `right`, at most `room` wide where they can
  // narrow.
  void standings(MatchView& s, const Json& snap, double top, double right, double sw,
                 double room) {
    const Json& rows = arr(snap, "p");
    const int me = s.local_idx();
    switch (s.arena().mode) {
      case sim::ArenaMode::Survival: {
        int alive = 0;
        for (const Json& r : rows) alive += flags(r) & 1;
        // Adding 3 rounds the division up: 10 runners need 13 / 4 = 3 lines, so the panel is 44 +
        // 138 = 182 high. hud_layout repeats this sum for its standings rectangle.
        const int cols = 4, lines = static_cast<int>((rows.size() + 3) / 4);
        const double w = 20 + cols * 46.0, h = 44 + lines * 46.0;
        panel(Rect2(right - w, top, w, h));
        text(*this, Vec2(right - w / 2, top + 30), fmt("TERSISA %d", alive), 20, WHITE, true);
        for (size_t i = 0; i < rows.size(); ++i) {
          const Vec2 c(right - w + 33 + 46.0 * (i % 4), top + 64 + 46.0 * (i / 4));
          face(c, 18, static_cast<int>(i) == me ? FACE_ME : FACE_OTHER, entry(i),
               !(flags(rows[i]) & 1));
        }
        break;
      }
      case sim::ArenaMode::Race: {
        const std::vector<int> order = MatchPresenter::race_order(rows);
        const size_t n = std::min<size_t>(4, order.size());
        const double w = std::min(RACE_W, room);
        for (size_t k = 0; k < n; ++k) {
          const size_t i = static_cast<size_t>(order[k]);
          // Rows are 42 high and start 46 apart; hud_layout relies on this when it takes the block
          // as rows * 46 - 4.
          const Rect2 row(right - w, top + k * 46.0, w, 42);
          draw_style_box(*V3::flat(static_cast<int>(i) == me ? Color::hex("9a5a1e").with_alpha(0.92)
                                                              : DEEP.with_alpha(0.85),
                                   12),
                         row);
          const Vec2 mc(row.position.x + 22, row.position.y + 21);
          draw_circle(mc, 14, MEDALS[k]);
          text(*this, mc + Vec2(0, 7), std::to_string(k + 1), 18, INK, true, 0);
          face(mc + Vec2(38, 0), 16, static_cast<int>(i) == me ? FACE_ME : FACE_OTHER, entry(i),
               false);
          const Vec2 at(row.position.x + 104, row.position.y + 28);
          const bool done = flags(rows[i]) & 2;
          // A long name is shortened; a finished runner's keeps room for the tick.
          const std::string shown = fit(name(i), 18, w - 104 - (done ? 36 : 12));
          text(*this, at, shown, 18, WHITE, false, 4);
          if (done) {
            // The tick after a finished runner's name, drawn (the font has no such glyph).
            const auto font = V3::heavy();
            const double tw = font ? font->string_size(shown, 18).x : 0;
            tick(at + Vec2(tw + 14, -7));
          }
        }
        break;
      }
      case sim::ArenaMode::TeamBall: {
        const Json& sc = arr(snap, "score");
        // With the gold rim of 3 px this covers 226 by 58 from top + 101, which is the score
        // rectangle in hud_layout. Moving the box means moving that one too.
        const Rect2 box(sw / 2 - 110, top + 104, 220, 52);
        draw_rect(box.grow(3), GOLD);
        draw_rect(Rect2(box.position, Vec2(110, 52)), Color::hex("2f7be0"));
        draw_rect(Rect2(box.position + Vec2(110, 0), Vec2(110, 52)), Color::hex("ef7a2c"));
        text(*this, Vec2(box.position.x + 50, box.position.y + 38),
             std::to_string(static_cast<int>(at(sc, 0))), 32, WHITE, true);
        text(*this, Vec2(box.position.x + 170, box.position.y + 38),
             std::to_string(static_cast<int>(at(sc, 1))), 32, WHITE, true);
        text(*this, Vec2(sw / 2, box.position.y + 34), "VS", 18, GOLD, true);
        break;
      }
      case sim::ArenaMode::CrownHold: {
        // Sorts indices by column 6, the figure that the bars below measure against the win time.
        // Runners with equal figures keep the snapshot's order.
        std::vector<int> order(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&rows](int a, int b) { return at(rows[a], 6) > at(rows[b], 6); });
        const double win = s.arena().crown.win_s > 0 ? s.arena().crown.win_s : 25;
        // The bar starts 50 px in and keeps 16 px free at the end: a row of 300 leaves room for
        // the full 170, one of 210 only for 144.
        const double w = std::min(CROWN_W, room), bar_w = std::min(170.0, w - 50 - 16);
        for (size_t k = 0; k < std::min<size_t>(3, order.size()); ++k) {
          const size_t i = static_cast<size_t>(order[k]);
          const Rect2 row(right - w, top + k * 48.0, w, 44);
          draw_style_box(*V3::flat(static_cast<int>(i) == me ? Color::hex("9a5a1e").with_alpha(0.92)
                                                              : DEEP.with_alpha(0.85),
                                   12),
                         row);
          const Vec2 fc(row.position.x + 24, row.position.y + 22);
          face(fc, 17, k == 0 ? GOLD : FACE_OTHER, entry(i), false);
          text(*this, Vec2(row.position.x + 50, row.position.y + 19), fit(name(i), 15, w - 62), 15,
               WHITE, false, 3);
          const Rect2 bar(row.position.x + 50, row.position.y + 26, bar_w, 10);
          draw_rect(bar, Color(0, 0, 0, 0.4));
          const double share = std::clamp(at(rows[i], 6) / win, 0.0, 1.0);
          draw_rect(Rect2(bar.position, Vec2(bar_w * share, 10)), GOLD);
        }
        break;
      }
    }
  }

  void toasts(double x, double y) {
    const auto font = V3::heavy();
    for (const MatchPresenter::Toast& t : m->feed()) {
      double a = 1;
      if (t.age < MatchPresenter::TOAST_IN) a = t.age / MatchPresenter::TOAST_IN;
      // Negative until the fade-in and the hold are over, then the time spent fading out. The
      // alpha reaches 0 at the same age at which update_particles removes the toast.
      const double out = t.age - MatchPresenter::TOAST_IN - MatchPresenter::TOAST_HOLD;
      if (out > 0) a = std::max(0.0, 1 - out / MatchPresenter::TOAST_OUT);
      draw_style_box(*V3::flat(DEEP.with_alpha(0.9 * a), 10), Rect2(x, y, TOAST_W, TOAST_H));
      draw_rect(Rect2(x, y, 8, TOAST_H), t.color.with_alpha(a));
      if (font)
        draw_string(*font, Vec2(x + TOAST_TEXT_X, y + 27),
                    font->shortened(t.text, 19, TOAST_W - 2 * TOAST_TEXT_X), 19,
                    WHITE.with_alpha(a), 4, INK.with_alpha(a));
      // hud_layout multiplies this same step by the number of toasts to get the feed's height.
      y += TOAST_H + TOAST_GAP;
    }
  }

  void center(Vec2 scr) {
    const double a = m->flash_alpha();
    if (m->_flash_text.empty() || a <= 0) return;
    const auto font = V3::heavy();
    if (!font) return;
    // Pops from 1.4 to 1 with a slight overshoot.
    const double t = std::clamp(m->_flash_age / MatchPresenter::FLASH_POP, 0.0, 1.0);
    const double c1 = 1.70158, c3 = c1 + 1, u = t - 1;
    // Starts at 0 for u = -1 and ends at 1 for u = 0, rising a little above 1 on the way. The
    // scale therefore falls from 1.4, dips just under 1 and settles there.
    const double ease = 1 + c3 * u * u * u + c1 * u * u;
    const double scale = 1.4 - 0.4 * ease;
    const Vec2 sz = font->string_size(m->_flash_text, FLASH_SIZE);
    const Vec2 c(scr.x / 2, scr.y / 2);
    draw_set_transform(c, 0, Vec2(scale, scale));
    draw_string(*font, Vec2(-sz.x / 2 + 4, FLASH_SIZE * 0.36 + 6), m->_flash_text, FLASH_SIZE,
                Color(0, 0, 0, 0.35 * a), 18, Color(0, 0, 0, 0.35 * a));
    draw_string(*font, Vec2(-sz.x / 2, FLASH_SIZE * 0.36), m->_flash_text, FLASH_SIZE,
                m->_flash_color.with_alpha(a), 18, INK.with_alpha(a));
    draw_set_transform(Vec2());
  }
};

// The veil, heading, podium steps and standings panel of the result.
class PresenterResult : public engine::Control {
 public:
  explicit PresenterResult(MatchPresenter* p) : engine::Control("ResultPanel"), m(p) {}
  MatchPresenter* m;
  std::string heading, rank;
  // One text line of the standings. Its size also serves as its height when the lines are stacked.
  struct Line {
    std::string text;
    int size;
    Color color;
    bool heavy;
  };
  std::vector<Line> lines;
  // Between the standings' lines: less in a panel too short for them and the buttons below.
  double line_gap = RESULT_LINE_GAP;
  std::vector<Vec2> step_tops;

  void draw() override {
    const Vec2 scr = size();
    draw_rect(Rect2(Vec2(), scr), Color(0.06, 0.03, 0.16, 0.82));
    // Laid out from the panel's own size, not the view's. _show_result places the podium runners
    // and buttons with the same function, so that size has to be the one used there.
    const ResultLayout at = result_layout(scr);
    text(*this, Vec2(scr.x / 2, 56), fit(heading, 34, scr.x - 32), 34, CREAM, true);
    if (!rank.empty())
      text(*this, Vec2(scr.x / 2, 92), fit(rank, 22, scr.x - 32), 22, Color::hex("ffd35a"), true);
    const double cx = at.podium.x, base = at.podium.y;
    // One step is drawn for each recorded podium place. _show_result records at most three, which
    // keeps k inside STEPS.
    for (size_t k = 0; k < m->podium_steps().size(); ++k) {
      const Step& st = STEPS[k];
      const Rect2 r(cx + st.dx - STEP_W / 2, base - st.h, STEP_W, st.h);
      draw_rect(r.grow(3), INK);
      draw_rect(r, st.color);
      draw_rect(Rect2(r.position, Vec2(STEP_W, 14)), st.color.lightened(0.35));
      text(*this, Vec2(r.center().x, r.position.y + 64), fmt("#%zu", k + 1), 40,
           Color::hex("5a3608"), true, 0);
    }
    const Rect2& panel = at.panel;
    draw_style_box(*V3::flat(DEEP.with_alpha(0.95), 18, GOLD, 4), panel);
    double y = panel.position.y + 40;
    for (const Line& l : lines) {
      text(*this, Vec2(panel.position.x + 24, y), fit(l.text, l.size, panel.size.x - 48, l.heavy),
           l.size, l.color, false, 4, INK, l.heavy);
      // _show_result walks the lines with the same start and step to find where its buttons begin,
      // so a change here would let text and buttons collide.
      y += l.size + line_gap;
    }
  }
};

// ---------------------------------------------------------------------------------------------

MatchPresenter::MatchPresenter() = default;
MatchPresenter::~MatchPresenter() = default;

// Draws nothing and may be asked at any time. A part that is not shown keeps its default
// rectangle, which overlap() does not count. Every figure here mirrors one in PresenterHud.
MatchPresenter::HudLayout MatchPresenter::hud_layout() const {
  HudLayout out;
  if (!_view) return out;
  const SafeInsets in = _view->safe_margins();
  const Vec2 scr = _view->view_control().size();
  const double top = 12 + in.top, left = 16 + in.left, right = scr.x - 20 - in.right;
  const Json& snap = _view->latest();
  const sim::ArenaDef& a = _view->arena();
  const bool shown = snap.contains("p") && !_view->result_shown();
  if (shown) {
    out.dial = Rect2(scr.x / 2 - DIAL_OUTER, top + 48 - DIAL_OUTER, 2 * DIAL_OUTER, 2 * DIAL_OUTER);
    out.ribbon = Rect2(left, top, ribbon_width(scr.x, left), 84);
    const size_t n = arr(snap, "p").size();
    const double room = standings_room(scr.x, right);
    switch (a.mode) {
      case sim::ArenaMode::Survival: {
        const double w = 20 + 4 * 46.0, h = 44 + static_cast<double>((n + 3) / 4) * 46;
        out.standings = Rect2(right - w, top, w, h);
        break;
      }
      case sim::ArenaMode::Race:
        // Without rows the height would come out as -4, so the rectangle is left at its default.
        if (n > 0) {
          const double w = std::min(RACE_W, room);
          const double rows = static_cast<double>(std::min<size_t>(4, n));
          out.standings = Rect2(right - w, top, w, rows * 46 - 4);
        }
        break;
      case sim::ArenaMode::CrownHold:
        if (n > 0) {
          const double w = std::min(CROWN_W, room);
          const double rows = static_cast<double>(std::min<size_t>(3, n));
          out.standings = Rect2(right - w, top, w, rows * 48 - 4);
        }
        break;
      case sim::ArenaMode::TeamBall:
        out.score = Rect2(scr.x / 2 - 113, top + 101, 226, 58);
        break;
    }
    if (shrinking(snap)) {
      // Under the dial; lower where the score box or the standings reach under it.
      const auto font = V3::heavy();
      const double w = (font ? font->string_size(TEXT_SHRINK, 30).x : 0) + WARN_SIGN;
      out.warning = Rect2(scr.x / 2 - w / 2, top + WARN_BASELINE - WARN_RISE, w, WARN_H);
      // Each part that is hit pushes the warning below itself. With top = 12 the warning starts at
      // 108, where the dial ends, and stays; in a team match the score box spans 113 to 171 and
      // moves it to 181.
      for (const Rect2& r : {out.dial, out.score, out.standings})
        if (overlap(out.warning, r)) out.warning.position.y = r.end().y + TOP_GAP;
    }
  }
  // The feed starts under the ribbon, or lower where it would reach a part of the top bar.
  double feed_top = TOAST_TOP + in.top;
  // In a narrow view the standings reach over the feed's column too. Each push may bring the
  // column under another part, so it is checked until it rests.
  for (int pass = 0; pass < 4; ++pass) {
    // Tested at the full height of the view, so the feed does not jump as toasts come and go. In a
    // view 700 wide without insets the column spans 16 to 390 and meets the dial, which ends at
    // 108, so the feed starts at 118 instead of 100.
    const Rect2 column(left, feed_top, TOAST_W + TOP_GAP, scr.y);
    const double before = feed_top;
    for (const Rect2& r : {out.dial, out.score, out.warning, out.standings})
      if (overlap(column, r)) feed_top = std::max(feed_top, r.end().y + TOP_GAP);
    if (feed_top == before) break;
  }
  // The last toast has no gap under it: three toasts take 3 * 46 - 6 = 132. An empty feed has no
  // size but still a valid position.
  const double n = static_cast<double>(_feed.size());
  out.feed = Rect2(left, feed_top, n > 0 ? TOAST_W : 0,
                   n > 0 ? n * (TOAST_H + TOAST_GAP) - TOAST_GAP : 0);
  return out;
}

// The panel is laid out in the result's own px, so its position and size are both multiplied by
// the result's scale to give view px. Before there is a result the rectangle is a default one.
Rect2 MatchPresenter::standings_panel() const {
  if (!_result || !_view) return Rect2();
  const double k = _result->scale.x;
  const Rect2 r = result_layout(_result->size()).panel;
  return Rect2(r.position * k, r.size * k);
}

// A wave between 0 and 1, about twice a second. The parts that blink take it from here, which
// keeps them in step; without a view it stays at 0.5.
double MatchPresenter::blink() const {
  return 0.5 + 0.5 * std::sin(12 * (_view ? _view->clock() : 0.0));
}

engine::SceneTree* MatchPresenter::_tree() const {
  return _view ? _view->view_control().tree() : nullptr;
}

bool MatchPresenter::_reduced() const {
  const Settings* st = _tree() ? Settings::get(*_tree()) : nullptr;
  return st && st->reduced_motion();
}

// Looks a key up in the arena's "art" table. Null is a normal answer for an absent or refused
// path, and the drawing code then uses a plain shape or leaves the picture out.
std::shared_ptr<engine::Texture> MatchPresenter::art(const std::string& key) const {
  if (!_view) return nullptr;
  // One arm is a temporary, so this is a copy of the table that the reference keeps alive until
  // the function returns.
  const Json& table = _view->arena().record.contains("art") ? _view->arena().record["art"]
                                                              : Json::object();
  if (!table.is_object()) return nullptr;
  const std::string rel = engine::str_of(table, key.c_str());
  // Map files name pictures under the asset folder; nothing may climb out of it.
  if (rel.empty() || rel.find("..") != std::string::npos || rel.front() == '/') return nullptr;
  return _view->picture("assets/" + rel);
}

// Keeps a pointer to the view, which therefore has to outlive the presenter's use of it. The nodes
// belong to the view's layers; the presenter only holds pointers to them.
void MatchPresenter::build(MatchView& view) {
  _view = &view;
  _stage = view.stage_layer()->make_child<PresenterStage>(this);
  _fx = view.effects_layer()->make_child<PresenterEffects>(this);
  _hud = view.hud_layer()->make_child<PresenterHud>(this);
  _hud->set_anchors_preset(engine::LayoutPreset::FullRect);
  _hud->z_index = Z_HUD;
  // Has to come before the connections below, which are made with _spect_row and act on the
  // buttons created here.
  _make_spectator_row();
  if (NetClient* net = link_in<NetClient>(_tree())) {
    net->action_completed.connect(_spect_row, [this](const std::string& req) {
      if (req != REQ_SPECTATOR || !_item) return;
      // Set once and not cleared here: use_item returns early from now on, and a later error can
      // no longer enable the button.
      _item_used = true;
      _item->set_disabled(true);
      if (auto* cap = _item->get_node_as<engine::Label>("Row/Caption")) cap->set_text(TEXT_USED);
      if (_items) _items->set_disabled(true);
    });
    net->error.connect(_spect_row, [this](const std::string& req, const std::string&) {
      // A refusal enables the button that use_item disabled, so the spectator can try again.
      // Errors of other requests, or after a success, change nothing.
      if (req != REQ_SPECTATOR || !_item || _item_used) return;
      _item->set_disabled(false);
      _toast(TEXT_ITEM_REFUSED, TOAST_PINK);
    });
  }
}

void MatchPresenter::_make_spectator_row() {
  MatchView& s = *_view;
  // A row of the spectator's buttons that wraps onto a second line in a narrow view.
  auto* row = s.view_control().make_child<engine::FlowContainer>("SpectatorRow");
  row->alignment = engine::BoxAlignment::Center;
  row->add_theme_constant_override("h_separation", SPECT_GAP);
  row->add_theme_constant_override("v_separation", SPECT_GAP);
  // Hidden until set_spectator_visible shows it; redraw_hud gives it a size and place only while
  // it is on.
  row->set_visible(false);
  row->z_index = Z_HUD;
  _spect_row = row;
  _next = row->add_child(V3::wide("", TEXT_NEXT, "blue", [this] { _view->spectate_next(); },
                                  Vec2(210, 52), 17));
  // Only a match marked "chaos" gets the item list and its button. Elsewhere _items and _item stay
  // unset, which is why their users test them first.
  if (engine::bool_of(s.match_info(), "chaos")) {
    auto list = std::make_unique<engine::OptionButton>("SpectatorItems");
    for (size_t i = 0; i < sim::ArenaSim::SPECTATOR_ITEMS.size(); ++i) {
      list->add_item(std::string(sim::ArenaSim::SPECTATOR_ITEMS[i].name));
      // The list shows the item's name but stores its key, which is what use_item sends.
      list->set_item_metadata(static_cast<int>(i),
                              Json(std::string(sim::ArenaSim::SPECTATOR_ITEMS[i].key)));
    }
    list->select(0);
    list->set_custom_minimum_size(Vec2(180, 52));
    _items = row->add_child(std::move(list));
    _item = row->add_child(V3::wide("", TEXT_USE, "purple", [this] { use_item(); },
                                    Vec2(195, 52), 17));
  }
}

void MatchPresenter::use_item() {
  if (!_view || !_item || _item_used || _item->disabled()) return;
  const int target = _view->spectate();
  const Json& roster = arr(_view->match_info(), "roster");
  // The watched index must lie inside the roster, since the request names the runner by the id
  // found there.
  if (target < 0 || static_cast<size_t>(target) >= roster.size()) return;
  // selected() may be negative when nothing is chosen, so it is raised to the first item. If the
  // metadata is not text, the request below uses "gust".
  const Json key = _items ? _items->item_metadata(std::max(0, _items->selected())) : Json();
  // Blocks a second press while the request is on its way. The reply decides: a success leaves the
  // button disabled, an error enables it.
  _item->set_disabled(true);
  if (NetClient* net = link_in<NetClient>(_tree()))
    net->spectator_item(_view->mid(), engine::str_of(roster[target], "id"),
                        key.is_string() ? key.get<std::string>() : "gust");
}

// Finds a runner's index by id, or -1. The same index is used for the snapshot's "p" rows and
// compared with local_idx(), so roster and rows must share one order.
int MatchPresenter::_row_of(const std::string& id) const {
  const Json& roster = arr(_view->match_info(), "roster");
  for (size_t i = 0; i < roster.size(); ++i)
    if (roster[i].is_object() && engine::str_of(roster[i], "id") == id) return static_cast<int>(i);
  return -1;
}

std::string MatchPresenter::_name_of(const std::string& id) const {
  const int i = _row_of(id);
  if (i < 0) return "?";
  if (i == _view->local_idx()) return OnlineRunnerView::TEXT_YOU;
  const std::string n = engine::str_of(arr(_view->match_info(), "roster")[i], "name");
  return n.empty() ? "?" : n;
}

// A point 40 px above the runner's position. An index without a row gives the world's origin,
// which is why callers test has_row before they burst there.
Vec2 MatchPresenter::_runner_point(int row) const {
  const Json& rows = arr(_view->latest(), "p");
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return Vec2();
  return Vec2(at(rows[row], 0), at(rows[row], 1) - 40);
}

void MatchPresenter::_event(const Json& ev) {
  // Recorded before any check, so the log also holds events that arrive without a view or are not
  // objects.
  keep_last(_events, ev);
  if (!_view || !ev.is_object()) return;
  const std::string e = engine::str_of(ev, "e"), id = engine::str_of(ev, "id");
  const int row = _row_of(id);
  const bool mine = row >= 0 && row == _view->local_idx();
  // Being in the roster is not enough: the latest snapshot may have fewer rows, and then there is
  // no position for a burst.
  const bool has_row = row >= 0 && static_cast<size_t>(row) < arr(_view->latest(), "p").size();
  const Json& snap = _view->latest();
  if (e == "spectator_gust") {
    _toast("Semburan penonton!", TOAST_CYAN);
  } else if (e == "spectator_item") {
    // Stays as the text when the event names a key that is not in SPECTATOR_ITEMS.
    std::string item = "Item";
    for (const auto& it : sim::ArenaSim::SPECTATOR_ITEMS)
      if (it.key == engine::str_of(ev, "item")) item = std::string(it.name);
    _toast(item + " dari penonton!", TOAST_CYAN);
    if (has_row) _burst(_runner_point(row), GOLD, 22, "impact");
  } else if (e == "elim") {
    _toast(_name_of(id) + " tersingkir!", TOAST_PINK);
    if (has_row) {
      const Json& entry = arr(_view->match_info(), "roster")[row];
      const Json& outfit = entry.contains("outfit") ? entry["outfit"] : Json::object();
      // This effect replaces the usual red burst with two. Only the first names a picture, so a
      // single "impact" sprite appears.
      if (outfit.is_object() && engine::str_of(outfit, "elimination_effect") == "starfall") {
        _burst(_runner_point(row), Color::hex("b9a5ff"), 34, "impact");
        _burst(_runner_point(row), Color::hex("ffd36c"), 16);
      } else {
        _burst(_runner_point(row), Color::hex("ff5a7a"), 26, "impact");
      }
    }
    if (mine) {
      _view->shake(0.6);
      _flash_center("TERSINGKIR", RED_TEXT, 1.4);
    }
  } else if (e == "finish") {
    const int place = static_cast<int>(engine::int_of(ev, "place"));
    _toast(fmt("%s finis #%d!", _name_of(id).c_str(), place), TOAST_GREEN);
    if (mine) _flash_center(fmt("FINIS #%d!", place), TOAST_GREEN, 1.4);
  } else if (e == "goal") {
    const int team = static_cast<int>(engine::int_of(ev, "team"));
    _toast(std::string("GOL untuk ") + (team == 0 ? "BIRU" : "ORANYE") + "!",
           team == 0 ? TEAM_BLUE : TEAM_ORANGE);
    _flash_center("GOL!", GOLD, 1.0);
    if (snap.contains("ball"))
      _burst(Vec2(at(snap["ball"], 0), at(snap["ball"], 1)), GOLD, 40, "impact");
  } else if (e == "crown") {
    _toast(_name_of(id) + " merebut mahkota!", GOLD);
    if (snap.contains("crown"))
      _burst(Vec2(at(snap["crown"], 0), at(snap["crown"], 1)), GOLD, 22, "impact");
  } else if (e == "kick") {
    if (has_row) {
      // Column 5 is the facing: negative puts the puff 40 px to the left of the runner, anything
      // else, or no value, to the right.
      const double face = at(arr(snap, "p")[row], 5, 1) < 0 ? -1 : 1;
      _burst(_runner_point(row) + Vec2(40 * face, 0), WHITE, 6);
    }
  }
}

// A new text replaces the one on show, and setting the age to zero plays its pop again.
void MatchPresenter::_flash_center(const std::string& text, const Color& color, double hold) {
  keep_last(_flash_log, text);
  _flash_text = text;
  _flash_color = color;
  _flash_age = 0;
  _flash_hold = hold;
  if (_hud) _hud->queue_redraw();
}

double MatchPresenter::flash_alpha() const {
  if (_flash_text.empty()) return 0;
  if (_view && _view->result_shown()) return 0;
  // A hold of zero or less keeps the text at full strength until another replaces it or the result
  // is shown.
  if (_flash_hold <= 0) return 1;
  const double out = _flash_age - _flash_hold;
  return out <= 0 ? 1 : std::max(0.0, 1 - out / FLASH_FADE);
}

void MatchPresenter::_toast(const std::string& text, const Color& color) {
  keep_last(_toast_log, text);
  _feed.push_back({text, color, 0});
  // The oldest toasts go first, so the feed keeps its order with the newest at the bottom.
  if (_feed.size() > MAX_TOASTS)
    _feed.erase(_feed.begin(), _feed.end() - static_cast<std::ptrdiff_t>(MAX_TOASTS));
  if (_hud) _hud->queue_redraw();
}

void MatchPresenter::_burst(Vec2 world, const Color& color, int count, const std::string& key) {
  // Beyond MAX_PARTICLES a burst makes no more dots: bursts the server's events ask for
  // never pile up beyond what a frame can draw.
  const int n = burst_count(count, _reduced());
  // Logs the count after reduced motion is applied but before the particle limit, so it can be
  // higher than the number of dots made.
  keep_last(_bursts, Burst{world, color, n, key});
  for (int i = 0; i < n && _particles.size() < MAX_PARTICLES; ++i) {
    const double a = _rng.randf_range(0, engine::TAU);
    Particle p;
    p.at = world;
    // A random direction with a speed of 180 to 520 px per second; update_particles then bends the
    // path down.
    p.v = Vec2(std::cos(a), std::sin(a)) * _rng.randf_range(180, 520);
    p.life = _rng.randf_range(0.5, 0.9);
    p.radius = _rng.randf_range(5, 11);
    p.color = color;
    _particles.push_back(std::move(p));
  }
  // The picture comes on top of the dots and ignores reduced motion, but it is dropped when the
  // dots have already filled the list.
  if (!key.empty() && _particles.size() < MAX_PARTICLES)
    if (auto t = art(key)) {
      Particle p;
      p.at = world;
      p.life = SPRITE_LIFE;
      p.sprite = std::move(t);
      _particles.push_back(std::move(p));
    }
}

// Ages the toasts and the centre text as well as the particles, so it has to run even when there
// are no particles. `delta` is in seconds.
void MatchPresenter::update_particles(double delta) {
  for (Particle& p : _particles) {
    p.age += delta;
    // Sprites age but stay where they burst; the movement below is for dots.
    if (p.sprite) continue;
    p.at = p.at + p.v * delta;
    p.v = p.v + Vec2(0, GRAVITY) * delta;
  }
  // Removal follows the ageing, so a particle whose life ran out in this call is gone before the
  // next draw.
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.life; });
  for (Toast& t : _feed) t.age += delta;
  std::erase_if(_feed, [](const Toast& t) { return t.age >= TOAST_IN + TOAST_HOLD + TOAST_OUT; });
  _flash_age += delta;
  if (_hud) _hud->queue_redraw();
}

void MatchPresenter::set_spectator_visible(bool on) {
  // The result wins: once it is shown, a request to show the row leaves it hidden.
  _spect_on = on && !(_view && _view->result_shown());
  if (_spect_row) _spect_row->set_visible(_spect_on);
}

bool MatchPresenter::spectator_visible() const {
  return _spect_on;
}

void MatchPresenter::redraw_stage() {
  if (_stage) _stage->queue_redraw();
}

void MatchPresenter::redraw_effects() {
  if (_fx) _fx->queue_redraw();
}

void MatchPresenter::redraw_hud() {
  if (!_hud || !_view) return;
  _hud->queue_redraw();
  if (_spect_row && _spect_on) {
    const Vec2 scr = _view->view_control().size();
    // As wide as its buttons side by side, or the view inside its margins where that is less;
    // its bottom stays 28 above the view's.
    double natural = 0;
    int shown = 0;
    for (const auto& k : _spect_row->children())
      if (auto* c = engine::as_control(k.get()); c && c->visible()) {
        natural += c->combined_minimum_size().x;
        ++shown;
      }
    // The three designed widths of 210, 180 and 195 with two gaps make 613. A view 500 wide allows
    // only 468, so the row wraps.
    natural += SPECT_GAP * std::max(0, shown - 1);
    const double w = std::min(natural, scr.x - 2 * SPECT_MARGIN);
    // The width has to be set first: it decides how the buttons wrap, and only then does the
    // minimum height count the right number of lines. The second call applies that height.
    _spect_row->set_size(Vec2(w, 0));
    const double h = _spect_row->combined_minimum_size().y;
    _spect_row->set_size(Vec2(w, h));
    _spect_row->set_position(Vec2((scr.x - w) / 2, scr.y - SPECT_BOTTOM - h));
  }
}

void MatchPresenter::_show_result(const Json& result) {
  // Only the first result is used, because _result stays set afterwards.
  if (!_view || _result) return;
  MatchView& s = *_view;
  NetClient* net = link_in<NetClient>(_tree());
  // Empty without a client. The tests on `me` below then match no row, so none is marked as the
  // player's own.
  const std::string me = net ? net->account_id() : "";
  const Json& rows = arr(result, "results");
  const Json& names = arr(result, "names");
  // Looks the id up in the result's own "names", not in the roster, and also tells whether it was
  // a bot. An unknown id gives "?" and false.
  auto name_of = [&names](const std::string& id) -> std::pair<std::string, bool> {
    for (const Json& n : names)
      if (n.is_object() && engine::str_of(n, "id") == id) {
        const std::string nm = engine::str_of(n, "name");
        return {nm.empty() ? "?" : nm, engine::bool_of(n, "bot")};
      }
    return {"?", false};
  };
  // Stays 0 when the player is not among the results; then no rank is shown and the music is that
  // of a place beyond third.
  int place = 0;
  for (const Json& r : rows)
    if (r.is_object() && !me.empty() && engine::str_of(r, "id") == me)
      place = static_cast<int>(engine::int_of(r, "place"));
  if (engine::SceneTree* tree = _tree())
    if (AudioHub* audio = AudioHub::get(*tree))
      audio->play_music(place >= 1 && place <= 3 ? "victory" : "death");

  auto panel = std::make_unique<PresenterResult>(this);
  // The panel's ownership moves to the view near the end; this pointer stays good, as the object
  // itself does not move.
  PresenterResult* p = panel.get();
  p->set_anchors_preset(engine::LayoutPreset::FullRect);
  p->heading = "HASIL  \u2022  " + upper(s.arena().title);
  if (place > 0) p->rank = fmt("Kamu peringkat #%d", place);
  if (s.arena().mode == sim::ArenaMode::TeamBall) {
    const Json& sc = arr(result, "score");
    p->rank += fmt("   \u2022   BIRU %d - %d ORANYE", static_cast<int>(at(sc, 0)),
                   static_cast<int>(at(sc, 1)));
  }
  // Taken after the score has been added to the rank. The lines added below repeat what the panel
  // shows, in the same order.
  _result_lines = {p->heading, p->rank};
  for (const Json& r : rows) {
    if (!r.is_object()) continue;
    const std::string id = engine::str_of(r, "id");
    const auto [nm, bot] = name_of(id);
    const bool mine_row = !me.empty() && id == me;
    const std::string line = fmt("#%d  %s%s", static_cast<int>(engine::int_of(r, "place")),
                                 (mine_row ? std::string(OnlineRunnerView::TEXT_YOU) : nm).c_str(),
                                 bot ? "  (AI)" : "");
    p->lines.push_back({line, 20, mine_row ? GOLD : WHITE, mine_row});
    _result_lines.push_back(line);
  }
  const std::string rating = rating_line(result, me);
  if (!rating.empty()) {
    p->lines.push_back({rating, 16, GOLD, true});
    _result_lines.push_back(rating);
  }
  const std::string dur =
      fmt("Durasi %.0f dtk \u2022 Hasil dihitung server", num(result, "duration"));
  p->lines.push_back({dur, 14, PALE_VIOLET, false});
  _result_lines.push_back(dur);

  // Podium: the first three rows, on the middle, left and right steps; in the result's own
  // size, which is the view's unless it is scaled down to it.
  const double k = result_scale(s.view_control().size());
  // Everything below is placed in this size and shrunk as a whole by the panel's scale, so view px
  // must not be mixed in.
  const Vec2 scr = s.view_control().size() / k;
  const ResultLayout at = result_layout(scr);
  const Json& roster = arr(s.match_info(), "roster");
  size_t step = 0;
  for (const Json& r : rows) {
    if (step >= 3) break;
    if (!r.is_object()) continue;
    const std::string id = engine::str_of(r, "id");
    // The number of entries also tells PresenterResult::draw how many steps to draw.
    _podium.push_back(static_cast<int>(engine::int_of(r, "place")));
    const int ri = _row_of(id);
    const Json& entry = ri >= 0 ? roster[ri] : Json::object();
    const Json outfit = entry.contains("outfit") && entry["outfit"].is_object() ? entry["outfit"]
                                                                                : Json::object();
    auto podium = std::make_unique<OnlineRunnerView>("Podium" + std::to_string(step));
    podium->won = step == 0;
    podium->setup(OnlineRunnerView::roster_skin(entry), name_of(id).first, !me.empty() && id == me,
                  false, -1, outfit);
    auto* v = p->add_child(std::move(podium));
    v->scale = Vec2(PODIUM_SCALE, PODIUM_SCALE);
    // The second and third tags stand about level, two steps' spacing apart, and the first's a
    // tag's height above them: tags no wider than that spacing keep apart, and each keeps
    // inside the view and clear of the standings.
    const double x = at.podium.x + STEPS[step].dx, gap = PODIUM_GAP / 2;
    // In a view 1280 wide the first runner stands at x = 422.4; the three limits are 162, 414.4
    // and 363.2, so the tag may reach 162 to each side.
    const double half = std::min({STEP_DX - gap, x - gap, at.podium_right - gap - x});
    // The tag is drawn inside the enlarged runner, so its width is divided by that scale: 324 /
    // 1.6 = 202.5. At least 1 remains even where no room is left.
    v->tag_max_width = std::max(1.0, 2 * half / PODIUM_SCALE);
    v->position = at.podium + Vec2(STEPS[step].dx, -STEPS[step].h);
    ++step;
  }

  auto* col = p->make_child<engine::VBoxContainer>("ResultButtons");
  col->add_theme_constant_override("separation", RESULT_BUTTON_GAP);
  const bool again = net && net->is_leader();
  // The leader's two buttons take 68 + 12 + 54 + 12 = 146 px, a single one 80.
  const double buttons =
      RESULT_BACK_H + (again ? RESULT_BUTTON_GAP + RESULT_AGAIN_H : 0) + RESULT_BUTTON_GAP;
  double text_h = 0;
  for (const PresenterResult::Line& l : p->lines) text_h += l.size;
  if (!p->lines.empty()) {
    // What is left for the gaps. A panel 560 high with eight rows of 20, the duration line of 14
    // and one button has 560 - 40 - 174 - 80 = 266, or about 29 for each of nine lines, so the
    // designed 16 applies.
    const double room = at.panel.size.y - 40 - text_h - buttons;
    p->line_gap = std::clamp(room / static_cast<double>(p->lines.size()), RESULT_LINE_GAP_MIN,
                             RESULT_LINE_GAP);
  }
  // Repeats the walk of PresenterResult::draw to end just below the last line, where the buttons
  // start.
  double y = at.panel.position.y + 40;
  for (const PresenterResult::Line& l : p->lines) y += l.size + p->line_gap;
  // The buttons keep to the panel: narrower than designed in a narrow one.
  const double col_w = at.panel.size.x - 48;
  col->set_position(Vec2(at.panel.position.x + 24, y));
  col->set_size(Vec2(col_w, 140));
  _back = col->add_child(V3::wide("play", TEXT_BACK, "gold", [this] { _view->leave(); },
                                  Vec2(std::min(330.0, col_w), RESULT_BACK_H), 22,
                                  Color::hex("5a3608")));
  // Keeps the button at its own width on the left instead of stretching it across the column.
  _back->size_flags_horizontal = engine::SizeFlags::SHRINK_BEGIN;
  if (again) {
    _again = col->add_child(V3::wide("play", TEXT_AGAIN, "purple", [this] { _view->rematch(); },
                                     Vec2(std::min(250.0, col_w), RESULT_AGAIN_H), 20));
    _again->size_flags_horizontal = engine::SizeFlags::SHRINK_BEGIN;
  }
  p->z_index = Z_RESULT;
  if (k < 1) {
    // Anchored to all sides, the panel would take the view's size. A scaled result needs the
    // larger layout size, so it is pinned to the corner and shrunk from there.
    p->set_anchors_preset(engine::LayoutPreset::TopLeft);
    p->scale = Vec2(k, k);
  }
  _result = s.view_control().add_child(std::move(panel));
  // draw() lays the panel out from this size, so it must be the `scr` by which the runners and
  // buttons were placed.
  _result->set_size(scr);
  if (_spect_row) _spect_row->set_visible(false);
  _spect_on = false;
}

}  // namespace tumblo
