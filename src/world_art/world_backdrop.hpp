#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/core/future.hpp"
#include "engine/core/task.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rng.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/control.hpp"
#include "src/world_art/backdrop_painter.hpp"
#include "src/world_art/world_style.hpp"

namespace engine {
class Texture;
}  // namespace engine

namespace tumblo {

class BackdropLayer;
class BackdropOverlay;

/// The procedural scenery of one campaign world behind a level or a menu page. Fills its
/// parent; never takes pointer input; clips to its rectangle.
class WorldBackdrop : public engine::Control {
 public:
  /// Reference height of the painted frame.
  static constexpr double REF_H = 720;
  /// Width of one tiled segment.
  static constexpr double SEG = 1920;
  /// Most preview pictures kept.
  static constexpr size_t PREVIEW_CACHE = 6;

  /// A fresh instance with the defaults.
  WorldBackdrop();
  /// Ends a bake in flight.
  ~WorldBackdrop() override;
  /// Clamps `world` to 1..30, takes its style row and catalogue colours; returns itself.
  WorldBackdrop& setup(int world);
  /// Places the layers for camera `c` (only x matters). Call after entering the tree.
  void set_camera(engine::Vec2 c);
  /// While false the particles freeze where they are; the water keeps animating.
  void set_fx_enabled(bool on);
  /// Whether the particles move.
  bool fx_enabled() const { return _fx_enabled; }
  /// The world shown (1..30).
  int world_no() const { return _world_no; }
  /// The world's style row.
  const WorldStyleRow& style() const { return *_style; }
  /// The world's base colour.
  engine::Color base() const { return _base; }
  /// The world's accent colour.
  engine::Color accent() const { return _accent; }
  /// The last camera given.
  engine::Vec2 cam() const { return _cam; }
  /// Seconds since entry.
  double time() const { return _time; }
  /// The painters, as set up for this world.
  const BackdropPainter& painter() const { return _painter; }
  /// The particles (reference units).
  const std::vector<BackdropParticle>& particles() const { return _particles; }
  /// The layers in stack order (empty before entry and for a particles-only overlay).
  const std::vector<BackdropLayer*>& layers() const { return _layers; }
  /// The water overlay, or null.
  BackdropOverlay* water() const { return _water; }
  /// The particle overlay, or null.
  BackdropOverlay* fx_overlay() const { return _fx; }
  /// Layers switched to their baked texture so far.
  int baked_layers() const;
  /// The view width used by water and particles (reference units, at least 1280).
  double view_w() const;

  int quality = -1;            ///< 0..2; below 0 takes the settings' tier on entry.
  bool bake = true;            ///< Bakes the layers into textures once on screen.
  bool layers_enabled = true;  ///< False shows only the particles.

  /// A still picture of `world` at `px` seen from camera x `cam_x`, rendered under `host`
  /// (which must be in the tree); nothing when it could not be rendered. Cached (six entries).
  static engine::Future<std::shared_ptr<engine::Texture>> bake_preview(engine::Control& host,
                                                                       int world, engine::Vec2 px,
                                                                       double cam_x = 600.0);
  /// Empties the preview cache.
  static void clear_cache();
  /// The preview cache key of a request.
  static std::string preview_key(int world, engine::Vec2 px, double cam_x);
  /// The cached keys, least recently used first.
  static std::vector<std::string> preview_keys();
  /// Stores a preview picture under `key` (most recent), dropping the oldest beyond six.
  static void preview_store(const std::string& key, std::shared_ptr<engine::Texture> tex);
  /// The cached picture of `key` (refreshing its age), or null.
  static std::shared_ptr<engine::Texture> preview_lookup(const std::string& key);

  /// Resolves the tier and builds on entry.
  void enter_tree() override;
  /// Stops a bake in flight.
  void exit_tree() override;
  /// The per-frame step.
  void process(double dt) override;
  /// Fits the content to the new height.
  void size_changed() override;

 private:
  void _build();
  void _fit();
  void _place();
  engine::Task _bake_layers();
  bool _reduced_motion() const;

  int _world_no = 1;
  const WorldStyleRow* _style = nullptr;
  engine::Color _base{0x6a / 255.0, 0x5a / 255.0, 0xcd / 255.0, 1};
  engine::Color _accent{0xf5 / 255.0, 0xde / 255.0, 0xb3 / 255.0, 1};
  engine::Color _light{1, 1, 1, 1};
  engine::Vec2 _cam;
  bool _fx_enabled = true;
  double _time = 0;
  double _water_clock = 0;
  BackdropPainter _painter;
  engine::Rng _rng;
  std::vector<BackdropParticle> _particles;
  engine::Node2D* _root = nullptr;
  std::vector<BackdropLayer*> _layers;
  BackdropOverlay* _water = nullptr;
  BackdropOverlay* _fx = nullptr;
  std::shared_ptr<bool> _alive;
};

/// One layer of the backdrop: painted live by its painter, or drawn from its baked texture.
class BackdropLayer : public engine::Node2D {
 public:
  /// Paints one segment at an x offset.
  using Painter = std::function<void(engine::DrawList&, double)>;
  /// A layer with its painter, parallax factor and tiling.
  BackdropLayer(Painter painter, double factor, bool tiled, bool bakeable);
  Painter painter;           ///< The painter.
  double factor = 0;         ///< Parallax factor.
  bool tiled = false;        ///< Repeats every segment and scrolls.
  bool bakeable = true;      ///< May be baked.
  int copies = 2;            ///< Segment copies drawn (tiled layers).
  std::shared_ptr<engine::Texture> tex;  ///< Baked picture (null: painted live).
  double tex_y = 0;          ///< First used row of the baked picture (baked px).
  double tex_scale = 1;      ///< Bake scale.
  double min_w = 0;          ///< Width the baked sky must cover (reference units).
  void draw() override;
};

/// A live overlay (water or particles) drawn by a callback on every redraw.
class BackdropOverlay : public engine::Node2D {
 public:
  /// An overlay drawing with `paint`.
  explicit BackdropOverlay(std::function<void(engine::DrawList&)> paint);
  std::function<void(engine::DrawList&)> paint;  ///< What the overlay draws.
  void draw() override;
};

}  // namespace tumblo
