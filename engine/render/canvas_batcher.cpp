/*
 * Merges draw lists into one frame: vertices are moved to screen space and tinted, indices are
 * rebased, and neighbouring draws with matching state share a call. begin has to come first,
 * because the other methods write through the frame pointer it stores until end drops it. add asks
 * _call_for about each non-empty piece, which either extends the open call or starts one. Indices
 * are appended in painting order, so a call remains one contiguous range.
 */
#include "engine/render/canvas_batcher.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasFrame::clear() {
  vertices.clear();
  indices.clear();
  calls.clear();
  passes.clear();
}

void CanvasBatcher::begin(CanvasFrame& frame, Vec2 size) {
  _frame = &frame;
  frame.clear();
  frame.size = size;
}

void CanvasBatcher::begin_pass(int layer) {
  // A pass that drew nothing is relabelled instead of kept: begin_pass(1) followed directly by
  // begin_pass(5) leaves a single pass for layer 5.
  if (!_frame->passes.empty() && _frame->passes.back().call_count == 0) {
    _frame->passes.back().layer = layer;
    return;
  }
  _frame->passes.push_back(CanvasPass{layer, static_cast<uint32_t>(_frame->calls.size()), 0});
}

void CanvasBatcher::end() {
  _frame = nullptr;
}

CanvasDrawCall& CanvasBatcher::_call_for(const std::shared_ptr<Texture>& page,
                                         const CanvasItemState& st, const RectI& clip) {
  if (_frame->passes.empty()) begin_pass(0);
  CanvasPass& pass = _frame->passes.back();
  // Only a call from this pass may grow. With a count of zero, calls.back() would belong to the
  // previous layer.
  if (pass.call_count > 0) {
    CanvasDrawCall& last = _frame->calls.back();
    bool same_state = last.material == st.material && last.blend == st.blend &&
                      last.clip == st.clip.has_value() && (!last.clip || last.clip_rect == clip);
    if (same_state) {
      if (!page || last.page == page) return last;
      if (!last.page) {
        last.page = page;
        return last;
      }
    }
  }
  CanvasDrawCall c;
  c.page = page;
  c.material = st.material;
  c.blend = st.blend;
  c.clip = st.clip.has_value();
  c.clip_rect = clip;
  c.first_index = static_cast<uint32_t>(_frame->indices.size());
  _frame->calls.push_back(std::move(c));
  pass.call_count++;
  return _frame->calls.back();
}

void CanvasBatcher::add(const DrawList& list, const CanvasItemState& st) {
  if (list.empty() || st.modulate.a <= 0) return;
  RectI clip;
  if (st.clip) {
    // Rounds outward so partly covered pixels stay visible: an x range of 10.2 to 20.1 becomes 10
    // to 21.
    const Rect2& c = *st.clip;
    int x0 = static_cast<int>(std::floor(c.position.x)),
        y0 = static_cast<int>(std::floor(c.position.y));
    int x1 = static_cast<int>(std::ceil(c.end().x)), y1 = static_cast<int>(std::ceil(c.end().y));
    clip = RectI{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (clip.empty()) return;
  }
  const std::vector<CanvasVertex>& src = list.vertices();
  uint32_t base = static_cast<uint32_t>(_frame->vertices.size());
  size_t n = src.size();
  // grow leaves the new slots unset, so the loops below must write all n of them.
  CanvasVertex* dst = _frame->vertices.grow(n);
  const Transform2D& xf = st.transform;
  bool white = st.modulate == Color(1, 1, 1, 1);
  if (xf.is_translation()) {
    const float tx = static_cast<float>(xf.origin.x), ty = static_cast<float>(xf.origin.y);
    const CanvasVertex* from = src.data();
    for (size_t i = 0; i < n; ++i) {
      CanvasVertex v = from[i];
      v.x += tx;
      v.y += ty;
      dst[i] = v;
    }
  } else {
    float a = static_cast<float>(xf.x.x), b = static_cast<float>(xf.x.y),
          c = static_cast<float>(xf.y.x), d = static_cast<float>(xf.y.y),
          tx = static_cast<float>(xf.origin.x), ty = static_cast<float>(xf.origin.y);
    for (size_t i = 0; i < n; ++i) {
      const CanvasVertex& s = src[i];
      dst[i] = CanvasVertex(a * s.x + c * s.y + tx, b * s.x + d * s.y + ty, s.u, s.v, s.color);
    }
  }
  if (!white) {
    for (size_t i = 0; i < n; ++i) dst[i].color = modulate_packed(dst[i].color, st.modulate);
  }
  const std::vector<uint32_t>& idx = list.indices();
  for (const DrawPiece& piece : list.pieces()) {
    if (piece.index_count == 0) continue;
    // The reference holds only until the next _call_for, whose push_back may move the calls.
    // first_index is recorded before the indices grow.
    CanvasDrawCall& call = _call_for(piece.page, st, clip);
    // Locals, so the stores cannot alias the count and the loop vectorises.
    const uint32_t count = piece.index_count;
    const uint32_t* in = idx.data() + piece.first_index;
    uint32_t* out = _frame->indices.grow(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = in[i] + base;
    call.index_count += count;
  }
}

}  // namespace engine
