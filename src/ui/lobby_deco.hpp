#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace tumblo {

/// A small drawn decoration of the lobby that ignores the pointer: "pencil", "plus", "flag",
/// "dots" (the owned-hero dots), "paw" or "red_dot" (a notice disc with a white rim).
class LobbyDeco : public engine::Control {
 public:
  /// Gold of the highlighted dot.
  static constexpr std::string_view DOT_GOLD = "ffd23f";
  /// Spacing of the owned-hero dots, px.
  static constexpr double DOT_STEP = 16;
  /// Side of the notice disc, px.
  static constexpr double RED_DOT_SIDE = 22;

  /// A decoration of `kind`, named "Deco" (or "RedDot").
  explicit LobbyDeco(std::string kind);
  /// The kind.
  const std::string& kind() const { return _kind; }
  /// Number of dots and the highlighted one ("dots" only).
  void set_dots(int count, int highlighted);
  /// Dots drawn.
  int dot_count() const { return _count; }
  /// Highlighted dot.
  int highlighted() const { return _highlighted; }
  /// Centre of dot `i`, px in the control.
  engine::Vec2 dot_center(int i) const;

  void draw() override;

 private:
  void _pencil();
  void _plus();
  void _flag();
  void _dots();
  void _paw();
  void _red_dot();
  std::string _kind;
  int _count = 1;
  int _highlighted = 0;
};

}  // namespace tumblo
