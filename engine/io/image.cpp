/*
 * Holds pictures as rows of 8-bit RGBA and converts them to and from encoded files through the stb
 * libraries. Loading reads the whole file, optionally checks its size and header against limits,
 * then decodes. Saving encodes to memory first and writes atomically, so a failed encode does not
 * touch an existing file. An empty string from an encoder means failure.
 */
#include "engine/io/image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/io/files.hpp"

namespace engine {

namespace {

uint8_t to_byte(double v) {
  if (!(v > 0.0)) return 0;  // also NaN
  if (v >= 1.0) return 255;
  // Rounds to nearest: 0.5 gives 127.5 and becomes 128.
  return static_cast<uint8_t>(std::lround(v * 255.0));
}

// The stb writers get a bare pointer and trust the dimensions, so a buffer shorter than width *
// height * 4 would be read past its end.
bool consistent(const Image& img) {
  return img.width > 0 && img.height > 0 &&
         img.pixels.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4;
}

// stb may deliver the output in several pieces, so they are appended to the string that ctx points
// to.
void append_bytes(void* ctx, void* data, int size) {
  auto* out = static_cast<std::string*>(ctx);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

Image::Image(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
  // Sized from the clamped members, not the arguments: Image(-3, 5) is 0 by 5 with no pixels.
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  std::array<uint8_t, 4> px{to_byte(fill.r), to_byte(fill.g), to_byte(fill.b), to_byte(fill.a)};
  for (size_t i = 0; i < pixels.size(); i += 4) std::copy(px.begin(), px.end(), pixels.begin() + i);
}

std::array<uint8_t, 4> Image::get_rgba8(int x, int y) const {
  if (!contains(x, y)) return {0, 0, 0, 0};
  // Rows follow one another at 4 bytes a pixel, so (3, 2) in a picture 10 wide starts at (2 * 10 +
  // 3) * 4 = 92.
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void Image::set_rgba8(int x, int y, std::array<uint8_t, 4> rgba) {
  if (!contains(x, y)) return;
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  std::copy(rgba.begin(), rgba.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i));
}

Color Image::get_pixel(int x, int y) const {
  if (!contains(x, y)) return Color(0, 0, 0, 0);
  auto p = get_rgba8(x, y);
  return Color::from_rgba8(p[0], p[1], p[2], p[3]);
}

void Image::set_pixel(int x, int y, Color c) {
  set_rgba8(x, y, {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)});
}

std::optional<Image> decode_png(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count and
  // does not affect the buffer size. The buffer belongs to stb, so it is copied and then released
  // with stbi_image_free.
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                        static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return img;
}

std::string encode_png(const Image& img) {
  if (!consistent(img)) return {};
  std::string out;
  int ok = stbi_write_png_to_func(append_bytes, &out, img.width, img.height, 4, img.pixels.data(),
                                  img.width * 4);
  if (!ok) return {};
  return out;
}

std::optional<Image> decode_png(std::string_view bytes, const PictureLimits& limits) {
  if (bytes.empty() || bytes.size() > limits.max_bytes ||
      bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  // The header alone: a few bytes can claim a picture of gigabytes.
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                             static_cast<int>(bytes.size()), &w, &h, &channels)) {
    return std::nullopt;
  }
  // A picture exactly as large as the limits is accepted; a larger one is refused before its
  // pixels are decoded.
  if (w <= 0 || h <= 0 || w > limits.max_width || h > limits.max_height) return std::nullopt;
  return decode_png(bytes);
}

std::optional<Image> load_png(const std::string& path) {
  auto bytes = read_file(path);
  if (!bytes) return std::nullopt;
  return decode_png(*bytes);
}

std::optional<Image> load_png(const std::string& path, const PictureLimits& limits) {
  // The byte limit already applies while reading, so an oversized file is not loaded just to be
  // refused.
  auto bytes = read_file(path, limits.max_bytes);
  if (!bytes) return std::nullopt;
  return decode_png(*bytes, limits);
}

bool save_png(const std::string& path, const Image& img) {
  std::string bytes = encode_png(img);
  if (bytes.empty()) return false;
  return write_file_atomic(path, bytes);
}

std::string encode_jpg(const Image& img, int quality) {
  if (!consistent(img)) return {};
  std::string out;
  // Quality is clamped, so 0 becomes 1 and 150 becomes 100. JPEG has no alpha, so stb ignores the
  // fourth channel.
  int ok = stbi_write_jpg_to_func(append_bytes, &out, img.width, img.height, 4, img.pixels.data(),
                                  std::clamp(quality, 1, 100));
  if (!ok) return {};
  return out;
}

bool save_jpg(const std::string& path, const Image& img, int quality) {
  std::string bytes = encode_jpg(img, quality);
  if (bytes.empty()) return false;
  return write_file_atomic(path, bytes);
}

std::optional<Image> load_picture(const std::string& path) {
  return load_png(path);
}

}  // namespace engine
