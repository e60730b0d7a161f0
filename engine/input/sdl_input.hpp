#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/input_event.hpp"
#include "engine/math/vec2.hpp"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

/// Turns SDL2 events into input events: keys (with repeats as echoes), text, mouse buttons,
/// wheel notches (as wheel-button presses and releases), motion, touch fingers (indexed from 0,
/// lowest free index first), game-controller buttons and axes. Mouse events that SDL made from
/// touches are dropped: the dispatcher emulates the mouse itself.
class SdlInputTranslator {
 public:
  SdlInputTranslator() = default;
  ~SdlInputTranslator();
  SdlInputTranslator(const SdlInputTranslator&) = delete;
  SdlInputTranslator& operator=(const SdlInputTranslator&) = delete;

  /// Window size in px, used to place touches (SDL reports them as 0..1).
  void set_window_size(Vec2 size) { _window_size = size; }
  /// Window px to viewport px: p * scale + offset.
  void set_viewport_transform(Vec2 scale, Vec2 offset);

  /// Appends the input events for one SDL event (none for unrelated events).
  void translate(const SDL_Event& ev, std::vector<InputEvent>& out);

  /// Fingers currently down.
  size_t fingers_down() const { return _fingers.size(); }
  /// Closes every open game controller.
  void close_controllers();

 private:
  int finger_index(int64_t finger_id, bool allocate);
  Vec2 to_viewport(Vec2 window_px) const { return window_px * _scale + _offset; }
  Vec2 touch_point(double nx, double ny) const;

  Vec2 _window_size{1280, 720};
  Vec2 _scale{1, 1};
  Vec2 _offset{0, 0};
  std::map<int64_t, int> _fingers;                   // SDL finger id -> index
  std::map<int, Vec2> _finger_positions;             // index -> last viewport position
  std::map<int, _SDL_GameController*> _controllers;  // instance id -> handle
  unsigned _mouse_mask = 0;
  Vec2 _mouse_position;
};

}  // namespace engine
