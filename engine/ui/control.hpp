#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/input_event.hpp"
#include "engine/ui/theme.hpp"

namespace engine {

class GuiViewport;

/// Size flags of a control inside a container (bit set).
namespace SizeFlags {
inline constexpr unsigned SHRINK_BEGIN = 0;   ///< Minimum size, at the start.
inline constexpr unsigned FILL = 1;           ///< Fill the given space.
inline constexpr unsigned EXPAND = 2;         ///< Take a share of the free space.
inline constexpr unsigned SHRINK_CENTER = 4;  ///< Minimum size, centred.
inline constexpr unsigned SHRINK_END = 8;     ///< Minimum size, at the end.
inline constexpr unsigned EXPAND_FILL = 3;    ///< EXPAND | FILL.
}  // namespace SizeFlags

/// How a control reacts to the pointer.
enum class MouseFilter {
  Stop,    ///< Receives pointer events and stops them.
  Pass,    ///< Receives them, then the parent does too unless accepted.
  Ignore,  ///< Never receives them (children still may).
};

/// Whether a control takes keyboard focus.
enum class FocusMode { None, Click, All };

/// Anchor and offset presets.
enum class LayoutPreset {
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
  CenterLeft,
  CenterTop,
  CenterRight,
  CenterBottom,
  Center,
  LeftWide,
  TopWide,
  RightWide,
  BottomWide,
  VCenterWide,
  HCenterWide,
  FullRect,
};

/// The pointer gestures a control keeps for itself: a press dragged sideways or up and down, and
/// the wheel (a slider's knob keeps all three; a one-line text field a sideways drag only).
struct PointerClaims {
  bool drag_horizontal = false;
  bool drag_vertical = false;
  bool wheel = false;
  /// Whether a drag along `horizontal` (true) or the vertical axis is kept.
  bool drag(bool horizontal) const { return horizontal ? drag_horizontal : drag_vertical; }
  bool operator==(const PointerClaims&) const = default;
};

/// The base of the UI: a rectangle placed by anchors (fractions of the parent rectangle) and
/// offsets (px), or by its container. Its combined minimum size is the larger of
/// custom_minimum_size and what its content needs; pivot, scale and rotation change only how it is
/// drawn, never layout. Pointer and key input arrive in gui_input() and are kept from others with
/// accept_event().
class Control : public CanvasItem {
 public:
  /// A control named "Control".
  Control() : CanvasItem("Control") { add_kind(KIND_CONTROL); }
  /// A named control.
  explicit Control(std::string name) : CanvasItem(std::move(name)) { add_kind(KIND_CONTROL); }
  ~Control() override;

  // --- layout ---
  /// Position in the parent control (or the viewport), px.
  Vec2 position() const { return _pos; }
  /// Size (px).
  Vec2 size() const { return _size; }
  /// Rectangle in the parent's space.
  Rect2 rect() const { return Rect2(_pos, _size); }
  /// Moves the control, keeping its anchors (offsets follow).
  void set_position(Vec2 p);
  /// Resizes the control (not below its combined minimum).
  void set_size(Vec2 s);
  /// Position and size at once.
  void set_rect(const Rect2& r);
  /// Position in the viewport (px, before the canvas scale).
  Vec2 global_position() const { return global_transform().xform(Vec2()); }
  /// Rectangle in the viewport, ignoring rotation and scale of pivots.
  Rect2 global_rect() const;

  /// Sets one anchor (0…1 of the parent); offsets are kept.
  void set_anchor(Side side, double a);
  /// The anchor of a side.
  double anchor(Side side) const { return _anchor[static_cast<int>(side)]; }
  /// Sets one offset (px from the anchor).
  void set_offset(Side side, double px);
  /// The offset of a side.
  double offset(Side side) const { return _offset[static_cast<int>(side)]; }
  /// Sets the anchors of a preset (offsets kept).
  void set_anchors_preset(LayoutPreset p);
  /// Sets anchors and offsets of a preset so the control sits there at its minimum size, `margin`
  /// px in.
  void set_anchors_and_offsets_preset(LayoutPreset p, double margin = 0);
  /// Horizontal size flags (SizeFlags bits).
  unsigned size_flags_horizontal = SizeFlags::FILL;
  /// Vertical size flags.
  unsigned size_flags_vertical = SizeFlags::FILL;
  /// Share of expanding space relative to siblings.
  double size_flags_stretch_ratio = 1.0;
  /// Sets both size flags and asks the parent to lay out again.
  void set_size_flags(unsigned h, unsigned v);

  /// The least size the user asked for (px).
  void set_custom_minimum_size(Vec2 s);
  /// The least size the user asked for.
  Vec2 custom_minimum_size() const { return _custom_min; }
  /// What the control's own content needs (override; px).
  virtual Vec2 get_minimum_size() const { return Vec2(); }
  /// max(custom minimum, content minimum), cached.
  Vec2 combined_minimum_size() const;
  /// Call when get_minimum_size() may have changed: the cached minimums of this control and its
  /// containers are dropped at once (and recomputed on demand); whether the minimum really
  /// changed, with minimum_size_changed and the parent's new layout, is settled once in the next
  /// layout pass, however many changes came before it.
  void update_minimum_size();

  /// Pivot for scale and rotation (px from the top-left).
  Vec2 pivot_offset;
  /// Visual scale around the pivot.
  Vec2 scale{1, 1};
  /// Visual rotation around the pivot (radians).
  double rotation = 0;
  /// Clip children (and drawing of children) to the rectangle.
  bool clip_contents = false;
  /// Kept out of its parent container's layout and placed like a top-level control.
  bool top_level = false;

  /// Lays out this subtree now (containers sort children, anchored controls follow their parents).
  void flush_layout();
  /// Asks this control (a container) to place its children again.
  void queue_sort();

  // --- input ---
  /// Pointer behaviour.
  MouseFilter mouse_filter = MouseFilter::Stop;
  /// Focus behaviour.
  FocusMode focus_mode = FocusMode::None;
  /// Called with pointer events over the control (local positions) and key events while focused.
  virtual void gui_input(const InputEvent& e) { (void)e; }
  /// What the control itself makes of a press dragged along each axis and of the wheel, so that
  /// a scroll area around it leaves those to it (nothing by default).
  virtual PointerClaims pointer_claims() const { return {}; }
  /// Marks the event being delivered as handled.
  void accept_event();
  /// True when `local` (px) is inside the control.
  virtual bool has_point(Vec2 local) const { return Rect2(Vec2(), _size).has_point(local); }
  /// Takes keyboard focus (when focus_mode allows).
  void grab_focus();
  /// Gives focus up.
  void release_focus();
  /// True while focused.
  bool has_focus() const;
  /// True while the pointer is over the control.
  bool is_hovered() const { return _hovered; }
  /// Called when the pointer enters or leaves (the viewport calls these).
  virtual void mouse_hover_changed(bool inside);
  /// Called when focus arrives or leaves.
  virtual void focus_changed(bool focused);
  /// The GUI viewport above, or null.
  GuiViewport* gui_viewport() const;

  // --- theme ---
  /// This control's theme (applies to it and its descendants); change it through set_theme.
  std::shared_ptr<Theme> theme;
  /// Sets the theme and refreshes the subtree.
  void set_theme(std::shared_ptr<Theme> t);
  /// A named look used before the class's own type.
  void set_theme_type_variation(std::string v);
  /// The look name.
  const std::string& theme_type_variation() const { return _variation; }
  /// The theme types of the class, most specific first ("Button").
  virtual std::vector<std::string_view> theme_types() const { return {"Control"}; }

  /// Local override of a colour.
  void add_theme_color_override(std::string_view name, const Color& c);
  /// Local override of a constant.
  void add_theme_constant_override(std::string_view name, int v);
  /// Local override of a font.
  void add_theme_font_override(std::string_view name, std::shared_ptr<Font> f);
  /// Local override of a font size.
  void add_theme_font_size_override(std::string_view name, int px);
  /// Local override of a style box.
  void add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> sb);
  /// Local override of an icon.
  void add_theme_icon_override(std::string_view name, std::shared_ptr<Texture> t);
  /// Removes every local override of `name`.
  void remove_theme_override(std::string_view name);

  /// A colour through overrides, themes and the default theme (transparent black when none).
  Color get_theme_color(std::string_view name, std::string_view type = {}) const;
  /// A constant (0 when none).
  int get_theme_constant(std::string_view name, std::string_view type = {}) const;
  /// A font (the themes' default fonts when none).
  std::shared_ptr<Font> get_theme_font(std::string_view name, std::string_view type = {}) const;
  /// A font size (the themes' default size when none).
  int get_theme_font_size(std::string_view name, std::string_view type = {}) const;
  /// A style box (null when none).
  std::shared_ptr<StyleBox> get_theme_stylebox(std::string_view name,
                                               std::string_view type = {}) const;
  /// An icon (null when none).
  std::shared_ptr<Texture> get_theme_icon(std::string_view name, std::string_view type = {}) const;
  /// True when a colour is found anywhere.
  bool has_theme_color(std::string_view name, std::string_view type = {}) const;
  /// The themes that apply to this control, nearest first: its own and its ancestors', the
  /// viewport's root theme, the default theme last.
  std::vector<const Theme*> applying_themes() const;
  /// Called when a theme above changed: redraw and re-measure.
  virtual void theme_changed();

  // --- signals ---
  /// Emitted when the size changes.
  Signal<> resized;
  /// Emitted when the combined minimum size changes.
  Signal<> minimum_size_changed;
  /// Emitted with every event gui_input receives.
  Signal<const InputEvent&> gui_input_signal;
  /// Emitted when the pointer enters.
  Signal<> mouse_entered;
  /// Emitted when the pointer leaves.
  Signal<> mouse_exited;
  /// Emitted on gaining focus.
  Signal<> focus_entered;
  /// Emitted on losing focus.
  Signal<> focus_exited;

  Transform2D local_transform() const override;
  std::optional<Rect2> clip_rect() const override;
  bool is_top_level() const override { return top_level; }
  void visibility_hook() override;
  void enter_tree() override;
  void exit_tree() override;

 protected:
  /// Places a child in `r` honouring its size flags (containers use it).
  void fit_child_in_rect(Control* child, const Rect2& r);
  /// Places the children (containers override).
  virtual void sort_children() {}
  /// True for containers (they place their children).
  virtual bool is_container() const { return false; }
  /// Called after the size changed.
  virtual void size_changed() {}
  /// The theme types to search, most specific first (variation chain then class types).
  std::vector<std::string> lookup_types(std::string_view type) const;

 private:
  friend class GuiViewport;
  template <class T, class F>
  bool _lookup(std::string_view type, F&& get, T& out) const;
  void _set_rect_internal(Vec2 pos, Vec2 size);
  void _apply_anchors();
  Rect2 _parent_rect() const;
  void _watch_viewport();
  Control* _parent_control() const;
  void _propagate_theme_changed();
  void _on_viewport_resized();
  // Settles a minimum dropped by update_minimum_size: signal and layout when it changed.
  void _settle_minimum();
  // The themes and default lookup types, resolved once per theme generation.
  void _refresh_theme_cache() const;
  std::vector<std::string> _types_for(std::string_view type) const;

  Vec2 _pos, _size;
  std::array<double, 4> _anchor{0, 0, 0, 0};
  std::array<double, 4> _offset{0, 0, 0, 0};
  Vec2 _custom_min;
  mutable std::optional<Vec2> _min_cache;
  // The minimum before the first update_minimum_size since the last layout pass.
  std::optional<Vec2> _min_before;
  bool _min_pending = false;
  bool _sort_pending = true;
  bool _anchors_pending = true;
  bool _hovered = false;
  std::string _variation;
  mutable uint64_t _theme_cache_gen = 0;
  mutable const std::type_info* _theme_cache_class = nullptr;
  mutable std::vector<std::shared_ptr<const Theme>> _theme_cache;
  mutable std::vector<std::string> _types_cache;
  std::unordered_map<std::string, Color> _color_over;
  std::unordered_map<std::string, int> _const_over;
  std::unordered_map<std::string, std::shared_ptr<Font>> _font_over;
  std::unordered_map<std::string, int> _font_size_over;
  std::unordered_map<std::string, std::shared_ptr<StyleBox>> _style_over;
  std::unordered_map<std::string, std::shared_ptr<Texture>> _icon_over;
  Connection _viewport_conn;
};

/// `n` as a Control when it is one, else null (no RTTI walk).
inline Control* as_control(Node* n) {
  return n && n->is_kind(Node::KIND_CONTROL) ? static_cast<Control*>(n) : nullptr;
}
/// `n` as a Control when it is one, else null (no RTTI walk).
inline const Control* as_control(const Node* n) {
  return n && n->is_kind(Node::KIND_CONTROL) ? static_cast<const Control*>(n) : nullptr;
}

}  // namespace engine
