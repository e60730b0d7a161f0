#pragma once

#include <memory>

#include "engine/ui/control.hpp"

namespace engine {

/// Something drawn off-screen whose picture a SubViewportContainer shows (a 2D CanvasViewport
/// child works as is; 3D sub-viewports implement this).
class ViewportSource {
 public:
  virtual ~ViewportSource() = default;
  /// Sets the render size (px).
  virtual void set_viewport_size(Vec2 px) = 0;
  /// Current render size (px).
  virtual Vec2 viewport_size() const = 0;
  /// The picture to show.
  virtual std::shared_ptr<Texture> viewport_texture() = 0;
  /// Told by the showing container whether the picture is on screen (default: ignored).
  virtual void set_viewport_shown(bool shown) { (void)shown; }
};

/// Shows the picture of its sub-viewport child. With `stretch`, the sub-viewport is sized to the
/// container's size in screen pixels (units × the content scale) divided by `stretch_shrink` and
/// its picture scaled to fill it; without, the
/// container's minimum size is the sub-viewport's size.
class SubViewportContainer : public Control {
 public:
  using Control::Control;
  /// Resize the sub-viewport to the container.
  bool stretch = false;
  /// Divides the sub-viewport size when stretching (≥ 1; 2 renders at half resolution).
  int stretch_shrink = 1;
  /// The first child that is a viewport source or a CanvasViewport, if any (its size, its texture).
  Vec2 source_size() const;
  Vec2 get_minimum_size() const override;
  void draw() override;
  std::vector<std::string_view> theme_types() const override { return {"SubViewportContainer"}; }
  void child_viewport_changed() override;
  /// Tells the viewport-source child whether its picture is on screen (this container visible in
  /// the tree); runs on tree and visibility changes, and draw steps call it before rendering.
  void sync_shown();
  void enter_tree() override;
  void exit_tree() override;
  void visibility_hook() override;

 protected:
  void size_changed() override;

 private:
  void _sync_size();
};

}  // namespace engine
