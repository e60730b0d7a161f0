#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/core/node.hpp"
#include "engine/core/task.hpp"
#include "engine/math/rng.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/ui/components/thumb_source.hpp"

namespace tumblo {

/// The skin thumbnail service ("Thumbs" under the root): answers a skin's picture from memory or
/// its PNG file, or queues a render of the posed hero and announces it with `thumb_ready`.
class Thumbs : public engine::Node, public ThumbSource {
 public:
  /// Picture version, part of every file name.
  static constexpr int VERSION = 4;
  /// Picture width (px).
  static constexpr int WIDTH = 192;
  /// Picture height (px).
  static constexpr int HEIGHT = 224;
  /// Turn of the model about its vertical axis (rad).
  static constexpr double TURN = -0.35;
  /// Largest picture file read back (bytes); a picture of WIDTH × HEIGHT is far smaller.
  static constexpr size_t MAX_FILE_BYTES = size_t{1} << 20;
  /// Folder of the pictures inside the user data folder.
  static constexpr std::string_view FOLDER = "thumbs";

  /// A service saving into `folder` (created with its parents); renders only when `draws`.
  Thumbs(bool draws, std::string folder);
  /// A service on the user data folder's "thumbs".
  explicit Thumbs(bool draws);
  ~Thumbs() override;

  std::shared_ptr<engine::Texture> get_thumb(int64_t skin_id) override;
  engine::Signal<int64_t, std::shared_ptr<engine::Texture>>& thumb_ready() override {
    return _ready;
  }

  /// The picture file of a skin.
  std::string file_for(int64_t skin_id) const;
  /// True while the pump runs.
  bool busy() const { return _busy; }
  /// Ids waiting for a render, oldest first.
  const std::deque<int64_t>& queue() const { return _queue; }
  /// Renders made so far.
  int renders() const { return _renders; }
  /// The render viewport (null before the first render).
  engine::SubViewport* viewport() const { return _viewport; }
  /// Blink and glance source of the models (their own when null).
  engine::Rng* rng = nullptr;

 private:
  engine::Task _pump();
  void _ensure_viewport();

  bool _draws;
  std::string _folder;
  std::map<int64_t, std::shared_ptr<engine::Texture>> _cache;
  std::deque<int64_t> _queue;
  bool _busy = false;
  bool _scheduled = false;
  int _renders = 0;
  engine::SubViewport* _viewport = nullptr;
  engine::Node3D* _stage = nullptr;
  engine::Signal<int64_t, std::shared_ptr<engine::Texture>> _ready;
};

}  // namespace tumblo
