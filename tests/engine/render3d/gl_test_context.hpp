#pragma once

#include "engine/render3d/gl_context.hpp"

namespace engine::test {

// One context for the whole test program: unloading the GL driver between tests leaves its JIT
// code unnamed in leak reports.
inline OffscreenGlContext* shared_gl_context() {
  static OffscreenGlContext* ctx = OffscreenGlContext::create().release();
  if (ctx) ctx->make_current();
  return ctx;
}

}  // namespace engine::test
