#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_stream_player.hpp"
#include "engine/core/signal.hpp"
#include "engine/scene3d/scene_file.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/simple_controls.hpp"

namespace tumblo {

/// The 2.86-second studio intro: a 3D logo rendered off screen over a dark backdrop with a soft
/// light wash, the game's mark fading in at the bottom left and a sound cue. Always plays in
/// full at fixed settings; stops all pointer input; emits `finished` once.
class QevIntro : public engine::Control {
 public:
  /// Total running time, s.
  static constexpr double LENGTH = 2.86;
  /// The 3D animation is posed at min(t, HOLD_POSE), s.
  static constexpr double HOLD_POSE = 2.1;
  /// The closing fade starts here, s.
  static constexpr double FADE_START = 2.5;
  /// Backdrop and closing fade colour.
  static constexpr std::string_view BACKDROP = "080d17";
  /// Base volume of the cue, dB.
  static constexpr double CUE_DB = -4.0;
  /// The packaged 3D scene.
  static constexpr std::string_view SCENE_PATH = "assets/intro/qev_3d_intro.json";
  /// The packaged sound cue.
  static constexpr std::string_view CUE_PATH = "assets/intro/qev_cue.wav";
  /// The game's 192-pixel icon.
  static constexpr std::string_view MARK_PATH = "assets/branding/icon_192.png";

  /// An intro named "QevIntro".
  QevIntro();
  ~QevIntro() override;

  /// Emitted once when the running time reaches LENGTH.
  engine::Signal<> finished;
  /// Running time, s.
  double time() const { return _t; }
  /// True once finished.
  bool done() const { return _done; }
  /// The off-screen render size for the current layout (px).
  engine::Vec2 render_size() const;
  /// The render size for an intro of `intro_size` in a window `window_width` wide (px).
  static engine::Vec2 render_size_for(engine::Vec2 intro_size, double window_width);
  /// The standard cubic Hermite step between two edges.
  static double smoothstep(double e0, double e1, double x);
  /// The cue's volume at time t, dB.
  static double cue_db(double t);
  /// Stops the cue for good (app paused or focus lost).
  void stop_cue();
  /// The 3D viewport (null when the scene is missing).
  engine::SubViewport* film_viewport() const { return _vp; }
  /// Renders asked for so far.
  int renders_requested() const { return _renders; }
  /// Opacity of a layer by name ("Wash", "Shadow", "Film", "Mark", "Fade").
  double layer_opacity(std::string_view name) const;
  /// The 128 × 128 radial falloff picture of the wash and the shadow.
  static engine::Image falloff_image();

  void enter_tree() override;
  void exit_tree() override;
  void process(double dt) override;
  void gui_input(const engine::InputEvent& e) override {
    (void)e;
    accept_event();
  }

 protected:
  void size_changed() override { _layout(); }

 private:
  void _layout();
  void _present();
  void _render();
  void _update_film();

  engine::ColorRect* _backdrop = nullptr;
  engine::TextureRect* _wash = nullptr;
  engine::TextureRect* _shadow = nullptr;
  engine::TextureRect* _film = nullptr;
  engine::TextureRect* _mark = nullptr;
  engine::ColorRect* _fade = nullptr;
  engine::SubViewport* _vp = nullptr;
  engine::AnimationPlayer3D* _player = nullptr;
  std::unique_ptr<engine::AudioStreamPlayer> _cue;
  double _t = 0.0;
  double _last_pose = -1.0;
  bool _done = false;
  bool _built = false;
  int _renders = 0;
};

}  // namespace tumblo
