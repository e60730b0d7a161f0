#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/io/image.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/canvas_batcher.hpp"
#include "engine/render/texture.hpp"

namespace engine {

/// Where 2D frames are drawn: the GL backend or the null (headless) backend.
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  /// True for the null backend (no GPU; nothing is drawn).
  virtual bool headless() const = 0;
  /// Name of the graphics adapter ("llvmpipe (…)", "null").
  virtual std::string adapter_name() const = 0;
  /// Vendor of the graphics adapter.
  virtual std::string adapter_vendor() const = 0;

  /// Size of the screen target (px).
  virtual Vec2 screen_size() const = 0;
  /// Resizes the screen target (px).
  virtual void set_screen_size(int width, int height) = 0;

  /// Draws a batched frame into `target` (a render-target texture; null: the screen), cleared
  /// first to `clear` when given.
  virtual void render_canvas(const CanvasFrame& frame, const std::shared_ptr<Texture>& target,
                             std::optional<Color> clear) = 0;
  /// Reads the pixels of `target` (null: the screen) back as a straight-alpha picture.
  virtual Image read_pixels(const std::shared_ptr<Texture>& target) = 0;
  /// Shows the screen target in the window (no-op without one).
  virtual void present() = 0;

  /// Frames rendered so far (every render_canvas call).
  uint64_t frames_rendered() const { return _frames; }
  /// Draw calls of the last render_canvas call.
  size_t last_draw_calls() const { return _last_calls; }

 protected:
  uint64_t _frames = 0;
  size_t _last_calls = 0;
};

/// The headless backend: records nothing, answers sizes, read-backs are transparent pictures.
class NullRenderDevice : public RenderDevice {
 public:
  /// A null device with a screen of `width` × `height` px.
  explicit NullRenderDevice(int width = 1280, int height = 720) : _size(width, height) {}
  bool headless() const override { return true; }
  std::string adapter_name() const override { return "null"; }
  std::string adapter_vendor() const override { return "none"; }
  Vec2 screen_size() const override { return _size; }
  void set_screen_size(int width, int height) override { _size = Vec2(width, height); }
  void render_canvas(const CanvasFrame& frame, const std::shared_ptr<Texture>& target,
                     std::optional<Color> clear) override;
  Image read_pixels(const std::shared_ptr<Texture>& target) override;
  void present() override {}

 private:
  Vec2 _size;
};

/// Writes the pixels of `target` (null: the screen) to a PNG file; false on failure.
bool save_screenshot(RenderDevice& device, const std::shared_ptr<Texture>& target,
                     const std::string& path);

}  // namespace engine
