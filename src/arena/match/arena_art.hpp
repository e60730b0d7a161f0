#pragma once

#include <memory>
#include <string>

#include "engine/canvas/node2d.hpp"
#include "engine/physics2d/physics_body2d.hpp"
#include "engine/render/texture.hpp"
#include "src/arena/config/arena_map.hpp"

namespace tumblo::arena {

/// The one loader of arena pictures ("assets/arena/<path>.png"), cached for the process. A
/// missing picture answers null and is logged once.
class ArenaArt {
 public:
  /// Asset folder of the arena pictures.
  static constexpr std::string_view FOLDER = "assets/arena/";
  /// The picture at `path` (without ".png"), or null when missing (logged once per path).
  static std::shared_ptr<engine::Texture> tex(const std::string& path);
  /// Draws the picture into `rect` of `item`, or a magenta box of that size when it is missing.
  static void draw(engine::CanvasItem& item, const std::string& path, const engine::Rect2& rect);
  /// Forgets the cache (tests).
  static void clear();
};

/// A picture node drawn by ArenaArt, centred on its position.
class ArenaPicture : public engine::Node2D {
 public:
  using engine::Node2D::Node2D;
  std::string path;   ///< Picture path.
  engine::Vec2 size;  ///< Drawn size (px).
  /// Places the picture centred at `at` with `drawn` size.
  void setup(std::string pic, engine::Vec2 at, engine::Vec2 drawn);
  void draw() override;
};

/// A short effect picture: grows from 0.5 to 1.1 in 0.18 s, fades out over 0.45 s from 0.15 s
/// on, then frees itself.
class FxPicture : public ArenaPicture {
 public:
  using ArenaPicture::ArenaPicture;
  /// Age (s).
  double age = 0;
  /// Mirrored.
  bool flip = false;
  void process(double dt) override;
  void draw() override;
};

/// A solid platform: one static box on the world layer and its tile art, drawn 27 px above the
/// collision top.
class PlatformArt : public engine::StaticBody2D {
 public:
  /// Tile art stands this far above the collision top (px).
  static constexpr double ART_UP = 27.0;
  using engine::StaticBody2D::StaticBody2D;
  ArenaPlatform def;  ///< The platform record.
  /// Builds the box and remembers the art of `p`.
  void setup(const ArenaPlatform& p);
  /// Piece name of column `i` ("small", "corner_left", "center", "corner_right").
  std::string piece(int i) const;
  void draw() override;
};

}  // namespace tumblo::arena
