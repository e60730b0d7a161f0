/*
 * Runs and draws the pieces a runner picks up by touch. In both classes process advances a clock,
 * moves the piece, tests the distance to the runner and reports a take to the run screen once,
 * guarded by `collected`. Drawing reads the same clock, so what is seen and what can be touched
 * stay together. They part after the take: a coin or star stays in the tree hidden, while a token
 * fades and frees itself.
 */
#include "src/race/collectible_scene.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/math_util.hpp"
#include "engine/render/font.hpp"
#include "src/race/race_game.hpp"
#include "src/race/ruvu_player.hpp"
#include "src/ui/theme_builder.hpp"
#include "src/world_art/world_kit.hpp"

namespace tumblo {

namespace {
constexpr std::string_view TOKEN_LABEL = "10";
constexpr int TOKEN_LABEL_SIZE = 14;
}  // namespace

namespace {

constexpr std::string_view COIN_BODY = "f6cd79";
constexpr std::string_view STAR_BODY = "ffe6a5";
constexpr std::string_view COIN_RIM = "a77535";
constexpr std::string_view COIN_STROKE = "ad792d";
constexpr std::string_view SPEED_LINES = "ffd369";
constexpr std::string_view STAR_LINE = "b99354";

// Dereferences `g` directly, so callers rule out null first.
bool live(const RaceGame* g) {
  return g->playing && !g->paused;
}

}  // namespace

CollectibleScene::CollectibleScene(std::string name) : Node2D(std::move(name)) {}

void CollectibleScene::ready() {
  // The flight target is measured from this point, so the position has to be set before the node
  // enters the tree.
  origin = position;
}

bool CollectibleScene::touched_by(engine::Vec2 runner_point) const {
  // The bob is not part of `position`, so the same offset is repeated here and in draw; changing
  // one alone would shift the touch area away from the picture.
  const engine::Vec2 centre = position + engine::Vec2(0, 4 * std::sin(3 * t));
  return (runner_point - engine::Vec2(0, 25)).distance_to(centre) < TOUCH_RADIUS;
}

void CollectibleScene::take() {
  if (collected || !game) return;
  // Set before the pickup call, so a second take during or after it returns early and pays
  // nothing.
  collected = true;
  hide();
  game->pickup(kind, index, position);
}

void CollectibleScene::process(double dt) {
  if (!game) return;
  if (live(game)) {
    t += dt;
    RuvuPlayer* p = game->player;
    if (!collected && p && !p->frozen) {
      engine::Vec2 rp = p->global_position();
      // Only the horizontal distance counts, and the coin moves only while the runner is within
      // `notice`. From origin 1000 with distance 300 and speed 200, a 0.02 s frame moves it 4 px,
      // and it stops at 1300.
      if (kind == "coin" && info.flee && std::abs(rp.x - position.x) < info.notice) {
        fleeing = true;
        position.x = engine::move_toward(position.x, origin.x + info.distance, info.speed * dt);
      }
      // Tested after the move, so a fleeing coin is judged at its new place.
      if (touched_by(rp)) {
        take();
        return;
      }
    }
  }
  queue_redraw();
}

void CollectibleScene::draw() {
  using engine::Color;
  using engine::Vec2;
  bool star = kind == "star";
  // A resting coin is left to the kit when there is one; a fleeing coin is drawn below because it
  // needs the speed lines.
  if (!star && !fleeing && game && game->kit) {
    game->kit->draw_coin(canvas(), t, index);
    return;
  }
  Vec2 c(0, 4 * std::sin(3 * t));
  Color body = Color::hex(star ? STAR_BODY : COIN_BODY);
  Color glow = body;
  glow.a = 0.09;
  draw_circle(c, star ? 23 : 18, glow);
  if (!star) {
    // The cosine squeezes the width to suggest a spin. The floor of 0.28 keeps the coin from
    // thinning to a line, and the index shifts the phase so neighbours do not turn in unison.
    double sx = std::max(0.28, std::abs(std::cos(2.2 * t + 0.4 * index)));
    draw_set_transform(c, 0, Vec2(sx, 1));
    draw_circle(Vec2(), 10, Color::hex(COIN_RIM));
    draw_circle(Vec2(0, -1), 8.5, body);
    draw_line(Vec2(0, -5), Vec2(0, 4), Color::hex(COIN_STROKE), 2.5);
    // Without this reset the speed lines would be squeezed and shifted along with the coin.
    draw_set_transform(Vec2(), 0, Vec2(1, 1));
    if (fleeing) {
      draw_line(c + Vec2(-18, -2), c + Vec2(-12, -2), Color::hex(SPEED_LINES), 2);
      draw_line(c + Vec2(-21, 4), c + Vec2(-14, 4), Color::hex(SPEED_LINES), 2);
    }
    return;
  }
  std::array<Vec2, 10> pts;
  // Even points lie on radius 17 and odd ones on 7.5, 36 degrees apart, starting straight up at
  // (0, -17) from the centre.
  for (int i = 0; i < 10; ++i) {
    double a = i * engine::PI / 5 - engine::PI / 2;
    double r = i % 2 == 0 ? 17 : 7.5;
    pts[i] = c + Vec2(std::cos(a) * r, std::sin(a) * r);
  }
  draw_colored_polygon(pts, body);
  std::array<Vec2, 11> ring;
  std::copy(pts.begin(), pts.end(), ring.begin());
  // The first point is repeated to close the outline.
  ring[10] = pts[0];
  draw_polyline(ring, Color::hex(STAR_LINE), 1.5);
  draw_circle(c + Vec2(-3, -4), 2, Color(1, 1, 1, 1));
}

TokenPickup::TokenPickup(std::string name) : Node2D(std::move(name)) {
  z_index = 8;
}

void TokenPickup::ready() {
  origin = position;
  // Staggers the tokens so that neighbours bob and spin out of step.
  t = 1.3 * index;
}

void TokenPickup::process(double dt) {
  // The fade comes before the game and live checks, so it finishes even if the run ends. After
  // 0.125 s k is 0.5, giving scale 1.4 and alpha 0.5.
  if (collected) {
    _fade += dt;
    double k = std::min(1.0, _fade / FADE_TIME);
    scale = engine::Vec2(1 + 0.8 * k, 1 + 0.8 * k);
    modulate.a = 1 - k;
    if (_fade >= FADE_TIME) queue_free();
    return;
  }
  if (!game) return;
  t += dt;
  // Here the bob moves the node itself, so the touch test and the drawing need no offset of their
  // own.
  position.y = origin.y + 4 * std::sin(3 * t);
  queue_redraw();
  RuvuPlayer* p = game->player;
  // Only the take waits for a live run; the clock and bob above have already advanced.
  if (!game->is_live() || !p || p->frozen) return;
  if ((p->global_position() - engine::Vec2(0, 21)).distance_to(position) < TOUCH_RADIUS) {
    collected = true;
    game->pickup_token(index, position);
  }
}

void TokenPickup::draw() {
  using engine::Color;
  using engine::Vec2;
  double s = std::abs(std::cos(2.2 * t));
  draw_circle(Vec2(), 24, Color(1, 0.82, 0.3, 0.18 + 0.08 * std::sin(5 * t)));
  draw_set_transform(Vec2(), 0, Vec2(std::max(0.18, s), 1));
  draw_circle(Vec2(0, 2), 16, Color::hex("a8753f"));
  draw_circle(Vec2(), 16, Color::hex("ffd45c"));
  draw_circle(Vec2(), 12, Color::hex("ffe596"));
  // The label is left out while the token is seen nearly edge-on, where it would be squeezed too
  // narrow to read.
  if (s > 0.45)
    if (const std::shared_ptr<engine::Font> font = ThemeBuilder::body_font()) {
      // "10" centred in the 18 px box from x = −9, on the baseline 5 px below the centre.
      double w = font->string_size(TOKEN_LABEL, TOKEN_LABEL_SIZE).x;
      draw_string(*font, Vec2(-9 + (18 - w) / 2, 5), TOKEN_LABEL, TOKEN_LABEL_SIZE,
                  Color::hex("b47d3a"));
    }
  draw_set_transform(Vec2(), 0, Vec2(1, 1));
  // A twinkle fills the first 0.4 s of every 1.6 s: its arms grow from 0 to 5 px at 0.2 s and
  // shrink back to 0.
  double phase = engine::fposmod(t, 1.6);
  if (phase < 0.4) {
    double arm = 5 * std::sin(engine::PI * phase / 0.4);
    Vec2 at(9, -14);
    draw_line(at - Vec2(arm, 0), at + Vec2(arm, 0), Color(1, 1, 1, 0.9), 1.6);
    draw_line(at - Vec2(0, arm), at + Vec2(0, arm), Color(1, 1, 1, 0.9), 1.6);
  }
}

}  // namespace tumblo
