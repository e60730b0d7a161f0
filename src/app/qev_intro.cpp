/*
 * Plays a timed intro as a function of one clock: process() advances _t, and _present() derives
 * the 3D pose, each layer's opacity and the cue volume from it. enter_tree() builds the layers,
 * the off-screen viewport and the cue, then lays out and presents time zero. The 3D picture is
 * redrawn only when the pose or the layout changes. If the scene or cue can't be loaded, those
 * parts stay null and the clock still runs to the finished signal.
 */
#include "src/app/qev_intro.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_loader.hpp"
#include "engine/canvas/canvas_viewport.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/io/paths.hpp"
#include "src/services/audio_hub.hpp"
#include "src/ui/theme_builder.hpp"

namespace tumblo {

using engine::Color;
using engine::Vec2;

QevIntro::QevIntro() : engine::Control("QevIntro") {
  set_anchors_preset(engine::LayoutPreset::FullRect);
  mouse_filter = engine::MouseFilter::Stop;
  process_mode = engine::ProcessMode::Always;
}

QevIntro::~QevIntro() = default;

// The edges must differ, as their distance is the divisor. Outside them the result stays at 0 or
// 1.
double QevIntro::smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Fades the amplitude, then converts it to decibels. At t = 2.56 the step is 0.5, giving -4 +
// 20·log10(0.5), about -10 dB. The floor of 0.0001 keeps the logarithm finite: from 2.80 s on the
// result is -84 dB.
double QevIntro::cue_db(double t) {
  return CUE_DB + 20 * std::log10(std::max(0.0001, 1 - smoothstep(2.32, 2.80, t)));
}

engine::Image QevIntro::falloff_image() {
  engine::Image img(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Distance of the pixel's centre from the picture's centre, where 1 is the middle of an
      // edge. Alpha falls from 1 to 0.4 at 0.57, then to 0 at 1; both branches give 0.4 where they
      // meet, so no ring shows. In the corners d exceeds 1 and max() holds alpha at 0.
      const double d = std::hypot(x + 0.5 - 64, y + 0.5 - 64) / 64.0;
      double a;
      if (d <= 0.57)
        a = 1.0 + (0.4 - 1.0) * (d / 0.57);
      else
        a = std::max(0.0, 0.4 * (1 - (d - 0.57) / 0.43));
      img.set_pixel(x, y, Color(1, 1, 1, a));
    }
  return img;
}

Vec2 QevIntro::render_size_for(Vec2 intro, double window_width) {
  const double w = std::clamp(window_width, 320.0, 800.0);
  // The inner max avoids dividing by a zero height before the first layout. A 1280 × 720 intro in
  // a window 1280 wide gives w = 800 and h = 800 / 1.778 = 450.
  const double aspect = std::max(intro.x / std::max(intro.y, 1.0), 0.5);
  const double h = std::clamp(std::round(w / aspect), 180.0, 720.0);
  return Vec2(std::round(w), h);
}

Vec2 QevIntro::render_size() const {
  const double ww = viewport() ? viewport()->size().x : size().x;
  return render_size_for(size(), ww);
}

void QevIntro::enter_tree() {
  engine::Control::enter_tree();
  // The children are built at the first entry only; a later one returns here.
  if (_built) return;
  _built = true;
  auto fill = [](engine::Control* c) {
    c->set_anchors_preset(engine::LayoutPreset::FullRect);
    c->mouse_filter = engine::MouseFilter::Ignore;
    return c;
  };
  _backdrop = make_child<engine::ColorRect>(Color::hex(BACKDROP), "Backdrop");
  fill(_backdrop);
  auto falloff = engine::Texture::from_image(falloff_image());
  _wash = make_child<engine::TextureRect>(falloff, "Wash");
  _wash->mouse_filter = engine::MouseFilter::Ignore;
  _wash->expand = true;
  _wash->update_minimum_size();
  _wash->self_modulate = Color(0.15, 0.27, 0.48, 0);
  _shadow = make_child<engine::TextureRect>(falloff, "Shadow");
  _shadow->mouse_filter = engine::MouseFilter::Ignore;
  _shadow->expand = true;
  _shadow->update_minimum_size();
  _shadow->self_modulate = Color(0.006, 0.01, 0.026, 0);
  _film = make_child<engine::TextureRect>(nullptr, "Film");
  fill(_film);
  _film->expand = true;
  _film->update_minimum_size();
  _mark = make_child<engine::TextureRect>(ThemeBuilder::load_texture(MARK_PATH), "Mark");
  _mark->mouse_filter = engine::MouseFilter::Ignore;
  _mark->expand = true;
  _mark->update_minimum_size();
  _mark->stretch_mode = engine::TextureRect::StretchMode::KeepAspectCentered;
  _mark->set_anchors_preset(engine::LayoutPreset::BottomLeft);
  _mark->set_offset(engine::Side::Left, 32);
  // With the offsets around it this makes a 68-pixel square, 32 pixels from the left and bottom
  // edges.
  _mark->set_offset(engine::Side::Right, 100);
  _mark->set_offset(engine::Side::Top, -100);
  _mark->set_offset(engine::Side::Bottom, -32);
  _fade = make_child<engine::ColorRect>(Color::hex(BACKDROP), "Fade");
  fill(_fade);

  std::string error;
  if (auto scene = engine::load_scene_file(engine::asset_path(SCENE_PATH), &error)) {
    _vp = make_child<engine::SubViewport>("Film3D");
    _vp->transparent_bg = true;
    _vp->msaa = engine::Msaa::Off;
    // Frames are drawn on request, through _render(), instead of continuously.
    _vp->update_mode = engine::UpdateMode::Disabled;
    engine::Node3D* root = _vp->add_child(std::move(scene));
    if (auto* rim = root->find_as<engine::Node3D>("VioletRim")) rim->visible = true;
    _player = root->find_as<engine::AnimationPlayer3D>("AnimationPlayer");
    if (_player) {
      _player->play("reveal");
      _player->stop();  // posed by time, never by its own clock
    }
    // The picture: on the 2D device's context the 3D step draws straight into this texture;
    // elsewhere it is fed copies, which replace the object (see _update_film).
    _film->set_texture(_vp->texture());
    _vp->rendered_signal.connect(this, [this] { _update_film(); });
  }
  if (AudioHub* hub = tree() ? AudioHub::get(*tree()) : nullptr) {
    if (auto stream = engine::load_audio_file(engine::asset_path(CUE_PATH))) {
      _cue = std::make_unique<engine::AudioStreamPlayer>(hub->server());
      _cue->set_bus("Master");
      _cue->set_stream(stream);
    }
  }
  _layout();
  _present();
  if (_cue) {
    _cue->set_volume_db(CUE_DB);
    _cue->play();
  }
}

void QevIntro::exit_tree() {
  // The player was made on the hub's server, so it is stopped and freed before the base class
  // leaves the tree.
  stop_cue();
  _cue.reset();
  engine::Control::exit_tree();
}

void QevIntro::stop_cue() {
  if (_cue) _cue->stop();
}

void QevIntro::_layout() {
  // size_changed() can call this before enter_tree() has made the layers used below.
  if (!_built) return;
  const Vec2 s = size();
  _wash->set_rect(engine::Rect2(Vec2(s.x * 0.005, s.y * 0.02), Vec2(s.x * 0.99, s.y * 0.96)));
  _shadow->set_rect(engine::Rect2(Vec2(s.x * 0.165, s.y * 0.73), Vec2(s.x * 0.67, s.y * 0.16)));
  if (_vp) {
    const Vec2 r = render_size();
    _vp->set_size(static_cast<int>(r.x), static_cast<int>(r.y));
  }
  // A resized viewport needs a new picture even when the pose has not moved, which _present()
  // alone would not ask for.
  if (!_done) _render();
}

void QevIntro::_render() {
  if (!_vp || _done) return;
  _vp->request_render();
  ++_renders;
}

void QevIntro::_update_film() {
  // A backend on another context copies the picture into a new texture object on its first
  // render; show whichever object holds the picture now (no read-back here).
  if (_vp && _film->texture() != _vp->texture()) _film->set_texture(_vp->texture());
}

void QevIntro::process(double dt) {
  if (_done) return;
  // Clamping makes the last _present() run at exactly LENGTH however long the frame was, so the
  // closing fade is fully opaque before the signal goes out.
  _t = std::min(_t + dt, LENGTH);
  _present();
  if (_t >= LENGTH) {
    _done = true;
    set_processing(false);
    stop_cue();
    // Emitted last, so listeners find done() true and the cue stopped.
    finished.emit();
  }
}

void QevIntro::_present() {
  const double pose = std::min(_t, HOLD_POSE);
  // _last_pose starts at -1, so the first call always poses and renders. From HOLD_POSE on the
  // pose stays at 2.1 and no further renders are requested here, while the fades below go on.
  if (pose != _last_pose) {
    _last_pose = pose;
    if (_player) _player->seek(pose);
    _render();
  }
  const double reveal = smoothstep(0, 0.89, _t);
  _film->modulate.a = 0.2 + 0.8 * reveal;
  _shadow->self_modulate.a = 0.68 * reveal;
  _wash->self_modulate.a = 0.2 * reveal;
  _mark->modulate.a = smoothstep(1.3, 1.85, _t);
  _fade->modulate.a = smoothstep(2.5, 2.84, _t);
  if (_cue) _cue->set_volume_db(cue_db(_t));
}

double QevIntro::layer_opacity(std::string_view name) const {
  if (name == "Wash") return _wash ? _wash->self_modulate.a : 0;
  if (name == "Shadow") return _shadow ? _shadow->self_modulate.a : 0;
  if (name == "Film") return _film ? _film->modulate.a : 0;
  if (name == "Mark") return _mark ? _mark->modulate.a : 0;
  if (name == "Fade") return _fade ? _fade->modulate.a : 0;
  return 0;
}

}  // namespace tumblo
