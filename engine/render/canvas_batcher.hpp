#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/rect2.hpp"
#include "engine/render/canvas_shader.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/transform2d.hpp"

namespace engine {

/// How a canvas item's colours combine with what is below. All content travels premultiplied.
enum class BlendMode {
  Mix,                 ///< Normal "over" blending.
  Add,                 ///< Additive.
  Subtract,            ///< Subtracts from the destination.
  Multiply,            ///< Multiplies the destination.
  PremultipliedAlpha,  ///< "Over" for content that already carries premultiplied alpha (render
                       ///< targets).
};

/// A growable array of plain values that never clears memory it hands out: frames are refilled
/// every frame, so growing them must not cost a pass of zeroes.
template <class T>
class PodArray {
 public:
  /// Number of elements.
  size_t size() const { return _size; }
  /// True when empty.
  bool empty() const { return _size == 0; }
  /// First element.
  T* data() { return _data.get(); }
  /// First element.
  const T* data() const { return _data.get(); }
  /// Element `i` (no bounds check).
  T& operator[](size_t i) { return _data[i]; }
  /// Element `i` (no bounds check).
  const T& operator[](size_t i) const { return _data[i]; }
  /// Start of the elements.
  const T* begin() const { return _data.get(); }
  /// End of the elements.
  const T* end() const { return _data.get() + _size; }
  /// Forgets the elements (capacity kept).
  void clear() { _size = 0; }
  /// Appends `n` elements left unset and answers the first of them.
  T* grow(size_t n) {
    if (_size + n > _cap) {
      size_t cap = std::max(_size + n, _cap * 2 + 1024);
      std::unique_ptr<T[]> d = std::make_unique_for_overwrite<T[]>(cap);
      if (_size) std::memcpy(d.get(), _data.get(), _size * sizeof(T));
      _data = std::move(d);
      _cap = cap;
    }
    T* at = _data.get() + _size;
    _size += n;
    return at;
  }

 private:
  std::unique_ptr<T[]> _data;
  size_t _size = 0, _cap = 0;
};

/// One GPU draw: a range of the frame's indices with one texture page, shader, blend and clip.
struct CanvasDrawCall {
  std::shared_ptr<Texture> page;             ///< Texture page (null: untextured only).
  std::shared_ptr<CanvasMaterial> material;  ///< Custom shader (null: the default canvas shader).
  BlendMode blend = BlendMode::Mix;          ///< Blending.
  bool clip = false;                         ///< Scissor test on.
  RectI clip_rect;                           ///< Scissor rectangle (px, top-left origin).
  uint32_t first_index = 0;                  ///< First index in the frame.
  uint32_t index_count = 0;                  ///< Number of indices.
};

/// One pass of a frame: a canvas layer's draw calls, in order.
struct CanvasPass {
  int layer = 0;            ///< Canvas layer number.
  uint32_t first_call = 0;  ///< First draw call.
  uint32_t call_count = 0;  ///< Number of draw calls.
};

/// A frame of 2D geometry ready for a render device: screen-space vertices, indices and draw calls.
struct CanvasFrame {
  Vec2 size;                          ///< Target size (px).
  PodArray<CanvasVertex> vertices;    ///< Screen-space vertices.
  PodArray<uint32_t> indices;         ///< Indices into vertices.
  std::vector<CanvasDrawCall> calls;  ///< Draw calls in painting order.
  std::vector<CanvasPass> passes;     ///< One pass per canvas layer.
  /// Empties the frame, keeping capacity.
  void clear();
};

/// How one canvas item is drawn: its transform, modulate, shader, blend and clip (screen px).
struct CanvasItemState {
  Transform2D transform;                     ///< Local → screen.
  Color modulate{1, 1, 1, 1};                ///< Colour multiplied into every vertex.
  std::shared_ptr<CanvasMaterial> material;  ///< Custom shader, or null.
  BlendMode blend = BlendMode::Mix;          ///< Blending.
  std::optional<Rect2> clip;                 ///< Scissor rectangle in screen px, or none.
};

/// Turns cached draw lists into one frame of batched geometry: consecutive draws that share a
/// texture page, shader, blend and clip become one draw call; untextured geometry joins any
/// texture's call.
class CanvasBatcher {
 public:
  /// Starts filling `frame` for a target of `size` px.
  void begin(CanvasFrame& frame, Vec2 size);
  /// Starts the pass of canvas layer `layer`.
  void begin_pass(int layer);
  /// Appends a draw list with an item's state.
  void add(const DrawList& list, const CanvasItemState& state);
  /// Closes the frame.
  void end();

 private:
  CanvasDrawCall& _call_for(const std::shared_ptr<Texture>& page, const CanvasItemState& st,
                            const RectI& clip);
  CanvasFrame* _frame = nullptr;
};

}  // namespace engine
