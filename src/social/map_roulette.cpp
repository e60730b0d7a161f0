/*
 * Plays the map draw as one timeline kept in _phase: spin, reveal, count, done. Entering the tree
 * builds the strip from the inputs once; after that step() moves the state and requests a redraw,
 * and a child layer calls back into _paint to turn that state into shapes. Painting changes
 * nothing but the two texture caches, so timing belongs in step(). The inputs must be set before
 * entry and then left alone: the strip is built from them there, while map_id, roster and local_id
 * are read again as the timeline runs.
 */
#include "src/social/map_roulette.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "engine/input/input_event.hpp"
#include "engine/math/string_hash.hpp"
#include "src/arena/protocol/arena_protocol.hpp"
#include "src/arena/sim/arena_def.hpp"
#include "src/services/audio_hub.hpp"
#include "src/services/settings.hpp"
#include "src/social/party_rules.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/ui/ui_kit.hpp"
#include "src/ui/bold_kit/bold_kit.hpp"
#include "src/ui/bold_kit/animated_backdrop.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

namespace {

constexpr double PI = 3.14159265358979323846;
// Slack for comparing summed frame times with a phase length: the sum may land a hair under 4.4,
// which would otherwise cost one more frame.
constexpr double EPS = 1e-6;
// Fraction of the view height on which the cards, rays, pointers, count and confetti burst are
// centred.
constexpr double CENTRE_Y = 0.44;
constexpr double BANNER_DROP = 0.55;
// Seconds the chosen card and the map title take to grow; sharing the value makes both finish
// together.
constexpr double GROW_TIME = 0.35;
// Pixels between roster head centres. A resting head with its ring is 2 * (30 + 4) = 68 wide,
// which leaves a gap of 24.
constexpr double HEAD_STEP = 92;
constexpr std::array<std::string_view, 6> CONFETTI_COLS = {"ffe14a", "ff6fae", "5ac8ff",
                                                           "7cf0b4", "c7a6ff", "ffffff"};
constexpr std::string_view VEIL = "1a0b3d";
constexpr std::string_view GOLD = "ffc93c";
constexpr std::string_view GOLD_DEEP = "c98a16";
constexpr std::string_view BROWN = "6b3e12";
constexpr std::string_view VIOLET = "6a4bc4";
constexpr std::string_view PINK = "ff4f9a";
constexpr std::string_view LOCAL_RING = "ff9a3c";
constexpr std::string_view BOT_RING = "8c7fb0";
constexpr int OUTLINE = 6;
constexpr size_t NAME_CUT = 10;  // characters under a roster head before the cut

// Works byte by byte, so in the default C locale only ASCII letters change and multi-byte UTF-8
// characters pass through whole. The cast to unsigned char is required, because toupper is
// undefined for negative values other than EOF.
std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Ease-out that overshoots before settling: 0 at t = 0, about 1.088 at t = 0.5, and exactly 1 at t
// = 1. Callers clamp t to 0..1, as the cubic runs away outside that range.
double back_out(double t) {
  constexpr double c1 = 1.70158, c3 = c1 + 1;
  const double u = t - 1;
  return 1 + c3 * u * u * u + c1 * u * u;
}

// Centred text in the heavy font with the dark violet outline; `y` is the line's middle.
void text(engine::Control& c, std::string_view s, Vec2 at, int size, const Color& col) {
  const auto font = V3::heavy();
  if (!font || s.empty()) return;
  const Vec2 sz = font->string_size(s, size);
  // Puts the baseline where ascent and descent balance around at.y. With ascent 20 and descent 6
  // it lies 7 below the middle, so the line spans 13 px either way.
  const double base = at.y + (font->ascent(size) - font->descent(size)) / 2;
  c.draw_string(*font, Vec2(at.x - sz.x / 2, base), s, size, col, OUTLINE,
                Color::hex(V3::INK).with_alpha(col.a));
}

std::vector<Vec2> rect_pts(double x, double y, double w, double h) {
  return {Vec2(x, y), Vec2(x + w, y), Vec2(x + w, y + h), Vec2(x, y + h)};
}

}  // namespace

// Draws the roulette above its backdrop.
class MapRoulette::Layer : public engine::Control {
 public:
  // Ignores the mouse so that pointer events reach the roulette underneath, which stops them. The
  // owner reference stays valid because the layer is the owner's child.
  explicit Layer(MapRoulette& owner) : engine::Control("Drawing"), _owner(owner) {
    mouse_filter = engine::MouseFilter::Ignore;
  }
  void draw() override { _owner._paint(*this); }

 private:
  MapRoulette& _owner;
};

MapRoulette::MapRoulette() : engine::Control("MapRoulette") {
  mouse_filter = engine::MouseFilter::Stop;
}

MapRoulette::~MapRoulette() = default;

void MapRoulette::enter_tree() {
  engine::Control::enter_tree();
  // A second entry must not run the setup again: it would add another backdrop and layer and
  // append the strip a second time.
  if (_started) return;
  _started = true;
  set_anchors_preset(engine::LayoutPreset::FullRect);
  auto* bg = make_child<V3Backdrop>("royal");
  bg->set_name("Backdrop");
  bg->set_anchors_preset(engine::LayoutPreset::FullRect);
  // Added after the backdrop so that it draws over it. The tree owns the layer; _layer is a plain
  // pointer used to request redraws.
  _layer = add_child(std::make_unique<Layer>(*this));
  _layer->set_anchors_preset(engine::LayoutPreset::FullRect);
  _start();
}

void MapRoulette::_start() {
  const sim::ArenaCatalog cat =
      arena_dir.empty() ? sim::ArenaCatalog::packaged() : sim::ArenaCatalog(arena_dir);
  for (const sim::ArenaIndexEntry& e : cat.index()) _index[e.id] = {e.title, e.mode};
  // The server picks its pool among the maps both sides carry, and a match seats MATCH_SIZE
  // runners: anything longer is cut rather than spun or drawn every frame.
  const size_t most_maps = cat.index().size();
  std::vector<std::string> ids;
  if (pool.is_array())
    for (const engine::Json& v : pool) {
      // The cap counts accepted ids, so entries that are not strings are skipped without using up
      // a place.
      if (ids.size() >= most_maps) break;
      if (v.is_string()) ids.push_back(v.get<std::string>());
    }
  // The roster input itself is normalised here, so the size check, the erase and later painting
  // all work on an array.
  if (!roster.is_array()) roster = engine::Json::array();
  if (roster.size() > protocol::MATCH_SIZE)
    roster.erase(roster.begin() + static_cast<std::ptrdiff_t>(protocol::MATCH_SIZE), roster.end());
  for (int r = 0; r < REPEATS; ++r) _sequence.insert(_sequence.end(), ids.begin(), ids.end());
  const auto at = std::find(ids.begin(), ids.end(), map_id);
  const int pos = at == ids.end() ? 0 : static_cast<int>(at - ids.begin());
  // Stops in the fifth of the six copies, so four full copies pass first and one more remains to
  // fill the right side. With 5 maps and the chosen one at position 2, the target is 4 * 5 + 2 =
  // 22, or 6600 px. The 4 must stay below REPEATS or the target leaves the strip. An empty pool
  // gives target 0 and no cards, while the timeline still runs.
  _target = 4 * static_cast<int>(ids.size()) + pos;
  _reduced = UIKit::reduced_motion(this);
  // Reduced motion skips the spin: the strip stands at its target at once and the timeline begins
  // with the reveal.
  if (_reduced) {
    _offset = target_offset();
    _start_reveal();
  }
}

// Starts 200 px above the resting place and dips past it before settling: halfway through the drop
// the offset is about +17.5 px.
double MapRoulette::banner_offset() const {
  return -200 * (1 - back_out(std::clamp(_t / BANNER_DROP, 0.0, 1.0)));
}

// Uses find rather than operator[], which would insert an empty entry for an unknown id and make
// card_path treat it as listed.
std::string MapRoulette::title_of(const std::string& id) const {
  auto it = _index.find(id);
  return it != _index.end() && !it->second.first.empty() ? it->second.first : id;
}

std::string MapRoulette::mode_of(const std::string& id) const {
  auto it = _index.find(id);
  return it != _index.end() ? it->second.second : std::string();
}

std::string MapRoulette::card_path(const std::string& id) const {
  // Only ids of the catalogue's index name a file; anything else from the wire stays text.
  if (!_index.count(id)) return {};
  return std::string(CARDS_DIR) + id + ".jpg";
}

// Stores the result even when it is null, so an id without a picture is not looked up again on
// every frame. _paint_card fills the face with a plain colour in that case.
std::shared_ptr<engine::Texture> MapRoulette::_card_tex(const std::string& id) {
  auto it = _cards.find(id);
  if (it != _cards.end()) return it->second;
  const std::string path = card_path(id);
  auto tex = path.empty() ? nullptr : ThemeBuilder::load_texture(path);
  _cards.emplace(id, tex);
  return tex;
}

std::shared_ptr<engine::Texture> MapRoulette::_head_tex(int skin) {
  auto it = _heads.find(skin);
  if (it != _heads.end()) return it->second;
  // Large enough for any 32-bit int: 22 characters before the number, up to 11 for it, 4 for the
  // extension and the terminator make 38.
  char buf[48];
  std::snprintf(buf, sizeof buf, "assets/startup/mascot_%d.png", skin);
  auto tex = ThemeBuilder::load_texture(buf);
  _heads.emplace(skin, tex);
  return tex;
}

// The counter advances even when there is no tree or audio hub, so clicks() follows the timeline
// and not the sound.
void MapRoulette::_click() {
  ++_clicks;
  if (AudioHub* a = tree() ? AudioHub::get(*tree()) : nullptr) a->ui_click();
}

// Runs once, either at the end of the spin or straight from _start under reduced motion. Resetting
// _reveal_t restarts the growth of the card, title and rays.
void MapRoulette::_start_reveal() {
  _phase = "reveal";
  _reveal_t = 0;
  if (Settings* s = tree() ? Settings::get(*tree()) : nullptr) s->vibrate(30);
  const Vec2 view = size();
  const Vec2 c(view.x / 2, view.y * CENTRE_Y);
  const int n = _reduced ? CONFETTI_REDUCED : CONFETTI;
  for (int i = 0; i < n; ++i) {
    Piece p;
    p.pos = c + Vec2(_rng.randf_range(-60, 60), _rng.randf_range(-30, 30));
    // Screen y grows downwards, so angles from -PI to 0 throw the pieces upwards or sideways;
    // gravity in step() brings them back.
    const double a = _rng.randf_range(-PI, 0), v = _rng.randf_range(260, 760);
    p.vel = Vec2(std::cos(a) * v, std::sin(a) * v);
    p.angle = _rng.randf_range(0, 2 * PI);
    p.spin = _rng.randf_range(-9, 9);
    p.size = Vec2(_rng.randf_range(7, 13), _rng.randf_range(4, 8));
    p.life = _rng.randf_range(1.6, 2.6);
    // Cycles through the six colours, so 120 pieces hold 20 of each and 30 hold 5 of each.
    p.color = Color::hex(CONFETTI_COLS[static_cast<size_t>(i) % CONFETTI_COLS.size()]);
    _confetti.push_back(p);
  }
}

void MapRoulette::step(double dt) {
  if (!_started) return;
  _t += dt;
  // Decays before the tick test below, so a card that arrives in this step is drawn with the full
  // bump; it then fades within 0.25 s.
  _bump = std::max(0.0, _bump - 4 * dt);
  _rays += dt * (_phase == "spin" ? 0.35 : 0.8);
  bool stop = false;
  if (_phase == "spin") {
    const double k = std::clamp(_t / SPIN_TIME, 0.0, 1.0);
    // Ease-out: fast at first, then a long crawl. At half the spin time 1 - 0.5^4.2 is about
    // 0.946, so a 6600 px target is already at about 6240 px.
    _offset = target_offset() * (1 - std::pow(1 - k, 4.2));
    // Index of the card nearest the centre; it changes when the midpoint between two cards passes.
    // A step that crosses several cards still gives one click, and the initial -1 makes the first
    // spinning step click too.
    const int tick = static_cast<int>(std::lround(_offset / SPACING));
    if (tick != _last_tick) {
      _last_tick = tick;
      _bump = 1;
      _click();
    }
    if (_t >= SPIN_TIME - EPS) {
      // Sets the exact target, since the test above may pass slightly before the easing reaches 1.
      _offset = target_offset();
      _start_reveal();
    }
  } else if (_phase == "reveal") {
    _reveal_t += dt;
    if (_reveal_t >= REVEAL_TIME - EPS) {
      _phase = "count";
      _count = 3;
      _count_t = 0;
      _click();
    }
  } else if (_phase == "count") {
    // _reveal_t keeps running through the count and afterwards, because the chosen card and the
    // title are still sized from it.
    _reveal_t += dt;
    _count_t += dt;
    if (_count_t >= COUNT_STEP - EPS) {
      _count_t = 0;
      --_count;
      if (_count <= 0) {
        _count = 0;
        // The state is final before the signal goes out, so listeners see "done" and a count of 0.
        // The "done" branch never emits, which keeps finished to a single emission.
        _phase = "done";
        finished.emit(map_id);
        stop = true;
      } else {
        _click();
      }
    }
  } else {
    _reveal_t += dt;
  }
  if (!stop) {
    const double floor = size().y + 40;
    for (Piece& p : _confetti) {
      p.pos += p.vel * dt;
      p.vel.y += 520 * dt;
      p.vel.x *= 0.99;
      p.angle += p.spin * dt;
      p.life -= dt;
    }
    // The limit lies 40 px below the view, so pieces are removed out of sight unless their life
    // runs out first.
    std::erase_if(_confetti, [floor](const Piece& p) { return p.life <= 0 || p.pos.y > floor; });
  }
  if (_layer) _layer->queue_redraw();
}

void MapRoulette::gui_input(const engine::InputEvent& e) {
  (void)e;
  accept_event();
}

// Draw order is stacking order: veil, rays, cards, banner, reveal text, count, roster, confetti.
// Coordinates come from the roulette's own size, which fits because the layer fills it.
void MapRoulette::_paint(engine::Control& c) {
  const Vec2 view = size();
  const Vec2 C(view.x / 2, view.y * CENTRE_Y);
  c.draw_rect(engine::Rect2(Vec2(0, 0), view), Color::hex(VEIL).with_alpha(0.45));
  _paint_rays(c, C);
  _paint_cards(c, C);
  _paint_banner(c);
  if (_phase != "spin") _paint_reveal(c, C);
  if (_phase == "count") _paint_count(c, C);
  _paint_roster(c);
  for (const Piece& p : _confetti) {
    // Moves the origin to the piece's centre, so the rectangle drawn from minus half its size
    // spins about its middle. The reset after the loop keeps the last rotation from leaking into
    // later drawing.
    c.draw_set_transform(p.pos, p.angle);
    c.draw_rect(engine::Rect2(-p.size * 0.5, p.size), p.color);
  }
  c.draw_set_transform(Vec2(0, 0));
}

void MapRoulette::_paint_rays(engine::Control& c, Vec2 C) {
  const bool spin = _phase == "spin";
  // During the spin the rays keep their base size; the reveal then widens them to 1.6 times over
  // 0.4 s.
  const double grow = spin ? 1.0 : 1.0 + 0.6 * std::clamp(_reveal_t / 0.4, 0.0, 1.0);
  const double len = 0.9 * size().y * grow;
  const Color gold = Color::hex(GOLD).with_alpha(spin ? 0.07 : 0.14);
  for (int i = 0; i < 16; ++i) {
    // Sixteen wedges stand 22.5 degrees apart, each about 9 degrees wide, so gaps remain between
    // them.
    const double a = _rays + i * 2 * PI / 16;
    const std::array<Vec2, 3> tri = {
        C, C + Vec2(std::cos(a - 0.08), std::sin(a - 0.08)) * len,
        C + Vec2(std::cos(a + 0.08), std::sin(a + 0.08)) * len};
    c.draw_colored_polygon(tri, gold, true);
  }
  c.draw_circle(C, 220 * grow, Color::hex(GOLD).with_alpha(spin ? 0.06 : 0.1), true, 1, true);
}

void MapRoulette::_paint_cards(engine::Control& c, Vec2 C) {
  // Cards further out than this are left undrawn. The extra SPACING and the share above half the
  // width allow for _paint_card pulling side cards inwards.
  const double reach = 0.75 * size().x + SPACING;
  std::vector<std::pair<double, int>> order;
  for (int i = 0; i < static_cast<int>(_sequence.size()); ++i) {
    const double dx = i * SPACING - _offset;
    if (std::abs(dx) <= reach) order.emplace_back(std::abs(dx), i);
  }
  // Farthest first, so the centre card is painted last and covers its neighbours; cards are 330 px
  // wide but only 300 px apart.
  std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
  const bool after = _phase != "spin";
  for (const auto& [adx, i] : order) {
    const double dx = i * SPACING - _offset;
    _paint_card(c, i, C, after && i == _target, std::min(adx / SPACING, 2.5), dx);
  }
  // _paint_card leaves its own transform set, so it must be cleared before the pointers are drawn
  // in view coordinates.
  c.draw_set_transform(Vec2(0, 0));
  // Pointers above and below the centre card.
  const double bob = 4 * std::sin(9 * _t);
  const double reach_y = CARD.y * 0.62 + 22;
  const Color g = Color::hex(GOLD), ink = Color::hex(V3::INK);
  for (int side : {-1, 1}) {
    // Multiplying the bob by side mirrors it, so both pointers move away from the card and back
    // together, with tips about 142 to 150 px from the centre.
    const double tip = C.y + side * (reach_y - 4) + side * bob;
    const double base = tip + side * 26;
    const std::array<Vec2, 3> t = {Vec2(C.x, tip), Vec2(C.x - 20, base), Vec2(C.x + 20, base)};
    c.draw_colored_polygon(t, g, true);
    const std::array<Vec2, 4> o = {t[0], t[1], t[2], t[0]};
    c.draw_polyline(o, ink, 3, true);
  }
}

// Here d is the distance from the centre in cards, capped at 2.5 by the caller, and dx is the
// signed distance in pixels. Everything after the transform is drawn around the card's own centre.
void MapRoulette::_paint_card(engine::Control& c, int index, Vec2 C, bool chosen, double d,
                              double dx) {
  const double dc = std::min(d, 2.0);
  // The centre card gets 1.12, its neighbours 0.87, and cards two or more places away 0.62.
  double scale = 1.12 - 0.25 * dc;
  if (d < 0.5) scale += 0.08 * _bump;
  // Growth starts from the same 1.12 a centred card has in the spin, so the base size carries
  // over, and rises to 1.34 with a slight pulse.
  if (chosen)
    scale = 1.12 + 0.22 * std::min(_reveal_t / GROW_TIME, 1.0) + 0.03 * std::sin(6 * _t);
  // Pulls side cards inwards and lowers them into an arc: a neighbour at 300 px is drawn at 264 px
  // and 18 px lower.
  const Vec2 pos = C + Vec2(dx * (1 - 0.12 * dc), std::abs(dx) * 0.06);
  const double tilt = std::clamp(dx / SPACING, -2.0, 2.0) * 0.07;
  // Full brightness up to 0.4 cards from the centre, 0.73 at one card and 0.55 from 1.4 on. Once
  // the spin ends, cards other than the chosen one are dimmed further.
  double bright = 1 - 0.45 * std::clamp(d - 0.4, 0.0, 1.0);
  if (_phase != "spin" && !chosen) bright *= 0.45;
  c.draw_set_transform(pos, tilt, Vec2(scale, scale));
  const double w = CARD.x, h = CARD.y;
  const engine::Rect2 face(-w / 2, -h / 2, w, h);
  c.draw_rect(engine::Rect2(face.position + Vec2(6, 10), face.size), Color(0, 0, 0, 0.35));
  if (chosen) {
    const double g = 14 + 4 * std::sin(8 * _t);
    c.draw_rect(engine::Rect2(face.position - Vec2(g, g), face.size + Vec2(2 * g, 2 * g)),
                Color::hex(GOLD).with_alpha(0.35));
  }
  // The factor's alpha of 1 darkens the frame without making it translucent.
  const Color frame = chosen ? Color::hex(GOLD) : Color::hex(GOLD_DEEP) * Color(bright, bright,
                                                                                  bright, 1);
  c.draw_rect(engine::Rect2(face.position - Vec2(7, 7), face.size + Vec2(14, 14)), frame);
  c.draw_rect(engine::Rect2(face.position - Vec2(2, 2), face.size + Vec2(4, 4)),
              Color::hex(BROWN));
  const std::string& id = _sequence[static_cast<size_t>(index)];
  const Color tint(bright, bright, bright, 1);
  if (auto tex = _card_tex(id))
    c.draw_texture_rect(tex, face, false, tint);
  else
    c.draw_rect(face, Color::hex(VIOLET) * tint);
  c.draw_rect(engine::Rect2(-w / 2, h / 2 - BAND, w, BAND), Color(0.06, 0.03, 0.16, 0.72));
  text(c, upper(title_of(id)), Vec2(0, h / 2 - BAND / 2), 22,
       Color(bright, bright, bright, 1));
}

void MapRoulette::_paint_banner(engine::Control& c) {
  const double w = 520, h = 68;
  const double x0 = (size().x - w) / 2, y0 = 22 + banner_offset();
  const Color tail = Color::hex("b8326e"), body = Color::hex(PINK), ink = Color::hex(V3::INK);
  for (int side : {-1, 1}) {
    const double xe = side < 0 ? x0 : x0 + w;
    // The tails start 12 px below the body's top and end 12 px below its bottom; the notch at y0 +
    // 46 is midway between their edges.
    const double xo = xe + side * 48;
    const std::array<Vec2, 5> t = {Vec2(xe, y0 + 12), Vec2(xo, y0 + 12), Vec2(xo - side * 16, y0 + 46),
                                   Vec2(xo, y0 + 80), Vec2(xe, y0 + 80)};
    c.draw_colored_polygon(t, tail, true);
    std::array<Vec2, 6> o = {t[0], t[1], t[2], t[3], t[4], t[0]};
    c.draw_polyline(o, ink, 3, true);
  }
  const auto body_pts = rect_pts(x0, y0, w, h);
  c.draw_colored_polygon(body_pts, body, true);
  c.draw_rect(engine::Rect2(x0, y0, w, h * 0.4), Color(1, 1, 1, 0.14));
  c.draw_rect(engine::Rect2(x0, y0, w, h), ink, false, 3);
  text(c, _phase == "spin" ? "MEMILIH ARENA!" : "ARENA TERPILIH!", Vec2(size().x / 2, y0 + h / 2),
       34, Color(1, 1, 1, 1));
}

void MapRoulette::_paint_reveal(engine::Control& c, Vec2 C) {
  const double k = std::min(_reveal_t / GROW_TIME, 1.0);
  // Clears the enlarged chosen card: 0.75 * 206 + 46 puts the title about 200 px below the centre.
  const double y = C.y + 0.75 * CARD.y + 46;
  text(c, upper(title_of(map_id)), Vec2(C.x, y), static_cast<int>(std::lround(20 + 24 * k)),
       Color::hex(GOLD));
  const std::string_view rule = mode_rule(mode_of(map_id));
  // A mode without rule text gets no strip, so the title stands alone.
  if (rule.empty()) return;
  const double ry = y + 46;
  c.draw_rect(engine::Rect2(C.x - 230, ry - 19, 460, 38), Color(0.05, 0.02, 0.14, 0.7 * k));
  text(c, rule, Vec2(C.x, ry), 22, Color(1, 1, 1, k));
}

void MapRoulette::_paint_count(engine::Control& c, Vec2 C) {
  // Each new number starts at 1.5 times its size and shrinks to normal in 0.25 s, because step()
  // sets _count_t back to 0 whenever the number changes.
  const double pop = 1 + 0.5 * std::max(0.0, 1 - _count_t / 0.25);
  const Vec2 at(size().x - 120, C.y);
  c.draw_circle(at, 62 * pop + 6, Color(1, 1, 1, 1), true, 1, true);
  c.draw_circle(at, 62 * pop, Color::hex(PINK), true, 1, true);
  text(c, std::to_string(_count), at, static_cast<int>(std::lround(64 * pop)), Color(1, 1, 1, 1));
}

void MapRoulette::_paint_roster(engine::Control& c) {
  if (!roster.is_array() || roster.empty()) return;
  const double y = size().y - 70;
  const int n = static_cast<int>(roster.size());
  c.draw_rect(engine::Rect2(0, y - 48, size().x, 100), Color(0.04, 0.02, 0.12, 0.6));
  // Centres the row for any size: four heads stand at -138, -46, 46 and 138 px from the middle.
  const double x0 = size().x / 2 - (n - 1) * HEAD_STEP / 2;
  for (int i = 0; i < n; ++i) {
    const engine::Json& row = roster[static_cast<size_t>(i)];
    // Heads pop in one after another, 0.15 s apart and 0.3 s each, so the fourth starts at 0.45 s
    // and is full at 0.75 s. This follows _t, not the phase.
    const double grow = std::clamp((_t - 0.15 * i) / 0.3, 0.0, 1.0);
    if (grow <= 0) continue;
    const double r = HEAD_RADIUS * back_out(grow);
    const Vec2 at(x0 + i * HEAD_STEP, y - 6);
    // A row that is not an object still takes its place, with skin 24, the name "?" and no bot
    // mark.
    const bool bot = row.is_object() && engine::bool_of(row, "bot");
    const std::string id = row.is_object() ? engine::str_of(row, "id") : std::string();
    // An empty id never counts as the local player; otherwise rows without an id would match an
    // unset local_id.
    const bool me = !id.empty() && id == local_id;
    const Color ring = Color::hex(me ? LOCAL_RING : bot ? BOT_RING : "ffffff");
    c.draw_circle(at, r + 4, ring, true, 1, true);
    c.draw_circle(at, r, Color::hex("2a1a55"), true, 1, true);
    const int64_t skin = row.is_object() ? engine::int_of(row, "skin", 24) : 24;
    if (auto tex = _head_tex(head_skin(skin))) {
      const double s = r * 1.55;
      c.draw_texture_rect(tex, engine::Rect2(at.x - s / 2, at.y - s / 2, s, s), false,
                          bot ? Color(0.6, 0.6, 0.7, 1) : Color(1, 1, 1, 1));
    }
    std::string name = row.is_object() ? engine::str_of(row, "name") : std::string();
    if (name.empty()) name = "?";
    // Counts code points rather than bytes, so no multi-byte character is split. A name of 10
    // stays whole; one of 12 becomes its first 9 and an ellipsis.
    if (const std::u32string cps = engine::utf8_to_u32(name); cps.size() > NAME_CUT)
      name = engine::u32_to_utf8(std::u32string_view(cps).substr(0, NAME_CUT - 1)) + "…";
    text(c, me ? "KAMU" : name, Vec2(at.x, at.y + r + 16), 15,
         me ? Color::hex(GOLD) : Color(1, 1, 1, 1));
    if (bot) {
      const Vec2 tag(at.x + r * 0.8, at.y - r * 0.8);
      c.draw_rect(engine::Rect2(tag.x - 14, tag.y - 10, 28, 20), Color::hex(BOT_RING));
      text(c, "AI", tag, 13, Color(1, 1, 1, 1));
    }
  }
}

}  // namespace tumblo
