/*
 * Decorates a level's tall platforms with static scenery chosen by world and by a running platform
 * number. On entry the node decides whether to sit further back and fade. draw() then walks the
 * platforms in order, placing each decoration relative to the platform's left edge, width and top.
 * Nothing depends on time or on random numbers, so the same level data gives the same scenery.
 * Calls run from back to front, and moving one changes what covers what.
 */
#include "src/level/art/level_scenery.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tumblo {

namespace {

using engine::Color;
using engine::Rect2;
using engine::Vec2;

constexpr const char* WORLD_COLORS[5] = {"8fcbb4", "c7a487", "a9a6e0", "e59b8a", "cba3dd"};
constexpr const char* SHARD_DARK[2] = {"8884b3", "b16e67"};
constexpr const char* SHARD_LIGHT[2] = {"b0b9d1", "de9b79"};
constexpr double PI = std::numbers::pi;

Color hex(const char* h) {
  return Color::hex(h);
}

}  // namespace

LevelScenery::LevelScenery(LevelData l, std::string name)
    : engine::Node2D(std::move(name)), level(std::move(l)) {}

// Needs the key design_cp13, whose value is not read, and a numeric id from 1 to 6. Missing keys
// and non-numeric ids give false before any conversion is tried.
bool LevelScenery::faded(const LevelData& level) {
  if (!level.is_object() || !level.contains("design_cp13") || !level.contains("id")) return false;
  const engine::Json& id = level["id"];
  if (!id.is_number()) return false;
  const double v = id.get<double>();
  return v >= 1 && v <= 6;
}

void LevelScenery::enter_tree() {
  engine::Node2D::enter_tree();
  // Checked on entry only, and nothing here restores the normal look, so replacing the level
  // afterwards leaves depth and fade as they were.
  if (faded(level)) {
    z_index = -2;
    modulate = Color(1, 1, 1, FADED);
  }
}

void LevelScenery::draw() {
  if (!level.is_object() || level.empty()) return;
  const int world = std::clamp(level_world(level), 0, 4);
  const Color c = hex(WORLD_COLORS[world]);
  const Color p = c.lightened(0.2);
  int n = 0;
  for (const Rect2& r : level_platforms(level)) {
    // Low platforms are skipped before n advances, so they do not disturb the sequence. Adding or
    // removing a tall one shifts the decorations of those after it.
    if (r.size.y < GROUND_HEIGHT) continue;
    const double x = r.position.x, y = r.position.y, w = r.size.x;
    // The gateway centres on 65% of the width: on a 1000 px platform a is x + 650, with columns at
    // x + 580 and x + 720.
    const double a = x + 0.65 * w;
    if (n % 3 == 1) {
      for (double cx : {a - 70, a + 70}) {
        draw_rect(Rect2(cx - 15, y - 185, 30, 185), c);
        draw_rect(Rect2(cx - 20, y - 190, 40, 15), p);
        draw_rect(Rect2(cx - 21, y - 20, 42, 20), p);
        for (double g : {35.0, 72.0, 109.0, 146.0})
          draw_line(Vec2(cx - 14, y - g), Vec2(cx + 14, y - g), c.darkened(0.22), 2);
      }
      // With y pointing down, angles from PI to 2 PI trace the upper half. The radius of 70 equals
      // the column offset, so the arch ends on both column axes.
      if (world == 0 || world == 2 || world == 4)
        draw_arc(Vec2(a, y - 185), 70, PI, 2 * PI, 24, p, 24);
      if (world == 4) {
        const Vec2 banner[5] = {Vec2(a - 30, y - 205), Vec2(a + 30, y - 205), Vec2(a + 30, y - 100),
                                Vec2(a, y - 120), Vec2(a - 30, y - 100)};
        draw_colored_polygon(banner, hex("966f97"));
      }
      if (world == 1 || world == 3) {
        draw_rect(Rect2(a - 90, y - 210, 180, 24), p);
        // Eight slanted stripes, 22 px apart, run from a - 82 to a + 87 and so stay within the
        // beam, which spans a - 90 to a + 90.
        for (int i = 0; i < 8; ++i)
          draw_line(Vec2(a - 82 + 22 * i, y - 208), Vec2(a - 67 + 22 * i, y - 188), hex("bd9b70"),
                    8);
      }
    }
    switch (world) {
      case 0:
        draw_line(Vec2(x + 38, y), Vec2(x + 45, y - 115), c.darkened(0.15), 16);
        for (int i = 0; i < 4; ++i) {
          Vec2 b(x + 12 + 17 * i, y - 110 - 22 * (i % 2));
          draw_circle(b, 30, hex("5ec27d"));
          draw_arc(b, 25, PI, 2 * PI, 16, hex("a6eab6"), 6);
        }
        break;
      case 1: {
        Vec2 g(x + 50, y - 77);
        // Twelve teeth, 30 degrees apart, start at radius 36; the disc of radius 40 drawn next
        // hides their inner ends.
        for (int k = 0; k < 12; ++k) {
          Vec2 u = Vec2(1, 0).rotated(k * 2 * PI / 12);
          draw_line(g + u * 36, g + u * 51, hex("ad8d69"), 13);
        }
        draw_circle(g, 40, hex("6f6363"));
        draw_circle(g, 28, hex("c1a77c"), false, 8);
        draw_circle(g, 9, hex("364c59"));
        break;
      }
      case 2:
      case 3:
        for (int i = 0; i < 3; ++i) {
          Vec2 foot(x + 25 + 22 * i, y);
          // The tips come out at (-8, -65), (-4, -95) and (0, -65) from each foot, so the middle
          // shard is the tallest.
          Vec2 tip = foot + Vec2(4 * i - 8, -65 - 30 * (i % 2));
          const Vec2 dark[3] = {foot + Vec2(-17, 0), tip, foot + Vec2(18, -17)};
          const Vec2 light[3] = {foot, tip, foot + Vec2(18, -17)};
          draw_colored_polygon(dark, hex(SHARD_DARK[world - 2]));
          // Drawn over the dark shape, with which it shares the tip and right corner, so only the
          // left part stays dark. world - 2 maps worlds 2 and 3 to colour entries 0 and 1.
          draw_colored_polygon(light, hex(SHARD_LIGHT[world - 2]));
        }
        break;
      default: {
        draw_line(Vec2(x + 45, y), Vec2(x + 45, y - 120), p, 6);
        const Vec2 cloth[4] = {Vec2(x + 45, y - 115), Vec2(x + 100, y - 110), Vec2(x + 90, y - 73),
                               Vec2(x + 45, y - 78)};
        draw_colored_polygon(cloth, hex("b590ad"));
        break;
      }
    }
    // Even-numbered platforms get three strands below the top near the right edge, falling 75, 92
    // and 109 px.
    if (n % 2 == 0)
      for (int i = 0; i < 3; ++i) {
        Vec2 from(x + w - 25 - 19 * i, y + 18);
        draw_line(from, from + Vec2(-12, 75 + 17 * i), c, 5);
      }
    if (n % 3 == 0) {
      // The post stands at 24% of the width but at most 100 px in: 72 px on a 300 px platform, 100
      // on a 1000 px one.
      const double s = x + std::min(0.24 * w, 100.0);
      const Color sign = hex(world <= 1 ? "e5bc82" : "b8d4e3");
      draw_line(Vec2(s, y), Vec2(s, y - 78), p, 5);
      draw_rect(Rect2(s - 18, y - 80, 36, 26), hex("6b4fa8"));
      draw_rect(Rect2(s - 18, y - 80, 36, 26), sign, false, 2);
      for (int k = 0; k < 3; ++k) draw_circle(Vec2(s - 9 + 9 * k, y - 67), 2.3, sign);
    }
    // This overlaps with the modulo 3 choices: platform 1 has both gateway and lamp, platform 3
    // both sign and lamp.
    if (n % 2 == 1) {
      Vec2 lamp(x + 0.82 * w, y - 125);
      draw_line(lamp - Vec2(0, 49), lamp - Vec2(0, 12), p, 2);
      Color halo = hex("ffe1a1");
      halo.a = 0.1;
      draw_circle(lamp, 15, halo);
      draw_circle(lamp, 7, hex("f6d39c"));
      Color ring = hex("f6d39c");
      ring.a = 0.45;
      draw_circle(lamp, 12, ring, false, 2);
    }
    ++n;
  }
}

}  // namespace tumblo
