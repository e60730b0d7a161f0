#pragma once

#include "engine/render/text_paragraph.hpp"
#include "engine/ui/control.hpp"

namespace engine {

/// A value between min and max, snapped to step.
class Range : public Control {
 public:
  using Control::Control;
  /// Sets the bounds (max below min is raised to min).
  void set_range(double min, double max);
  /// Smallest value.
  double min_value() const { return _min; }
  /// Largest value.
  double max_value() const { return _max; }
  /// Snapping step (0: none).
  void set_step(double s);
  /// The step.
  double step() const { return _step; }
  /// Sets the value (clamped and snapped); emits value_changed when it changes.
  void set_value(double v);
  /// Sets the value without emitting.
  void set_value_no_signal(double v);
  /// The value.
  double value() const { return _value; }
  /// (value − min) / (max − min), 0 when the range is empty.
  double ratio() const { return _max > _min ? (_value - _min) / (_max - _min) : 0.0; }
  /// Sets the value from a ratio.
  void set_ratio(double r) { set_value(_min + r * (_max - _min)); }
  /// Emitted with the new value.
  Signal<double> value_changed;

 private:
  double _snap(double v) const;
  double _min = 0, _max = 100, _step = 1, _value = 0;
};

/// A bar filled to the value's ratio: style boxes "background" and "fill"; optional percentage
/// text.
class ProgressBar : public Range {
 public:
  /// An empty bar.
  explicit ProgressBar(std::string name = "ProgressBar") : Range(std::move(name)) {
    mouse_filter = MouseFilter::Ignore;
  }
  /// Shows "NN%" centred.
  bool show_percentage = false;
  Vec2 get_minimum_size() const override;
  void draw() override;
  std::vector<std::string_view> theme_types() const override { return {"ProgressBar"}; }

 private:
  mutable TextParagraph _para;
};

/// A horizontal slider: a track (style "slider"), the filled part ("grabber_area", or
/// "grabber_area_highlight" while hovered or dragged) and a grabber icon ("grabber",
/// "grabber_highlight", "grabber_disabled") centred on the track. Dragging, the wheel and the
/// arrow keys (when focused) move the value.
class HSlider : public Range {
 public:
  /// A slider.
  explicit HSlider(std::string name = "HSlider");
  /// Accepts input.
  bool editable = true;
  /// Steps per wheel notch or arrow key (in units of step; 0: 1 % of the range).
  double scroll_step = 0;
  /// True while the grabber is dragged.
  bool dragging() const { return _dragging; }
  Vec2 get_minimum_size() const override;
  void draw() override;
  void gui_input(const InputEvent& e) override;
  /// A press grabs the knob whichever way it moves; the wheel moves the value.
  PointerClaims pointer_claims() const override { return {true, true, true}; }
  void mouse_hover_changed(bool inside) override;
  std::vector<std::string_view> theme_types() const override { return {"HSlider"}; }
  /// Emitted when a drag starts.
  Signal<> drag_started;
  /// Emitted when a drag ends, with whether the value changed.
  Signal<bool> drag_ended;

 private:
  double _grabber_width() const;
  double _value_at(double x) const;
  bool _dragging = false;
  double _drag_start_value = 0;
};

}  // namespace engine
