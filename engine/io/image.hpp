#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"

namespace engine {

/// An RGBA8 picture, rows top to bottom, 4 bytes per pixel.
struct Image {
  /// Width in pixels.
  int width = 0;
  /// Height in pixels.
  int height = 0;
  /// width × height × 4 bytes: red, green, blue, alpha.
  std::vector<uint8_t> pixels;

  /// An empty picture.
  Image() = default;
  /// A picture of w × h pixels, every pixel `fill`.
  Image(int w, int h, Color fill = Color(0, 0, 0, 0));

  /// True when (x, y) lies inside the picture.
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  /// The pixel at (x, y) as a colour (channels 0..1); transparent black outside the picture.
  Color get_pixel(int x, int y) const;
  /// Sets the pixel at (x, y) (channels clamped to 0..1, rounded); ignored outside the picture.
  void set_pixel(int x, int y, Color c);
  /// The four bytes of pixel (x, y); {0,0,0,0} outside the picture.
  std::array<uint8_t, 4> get_rgba8(int x, int y) const;
  /// Sets the four bytes of pixel (x, y); ignored outside the picture.
  void set_rgba8(int x, int y, std::array<uint8_t, 4> rgba);
};

/// Bounds a picture must keep to be decoded; checked on the file size and the header, before any
/// pixel is unpacked.
struct PictureLimits {
  /// Largest file, bytes.
  size_t max_bytes = SIZE_MAX;
  /// Widest picture, px.
  int max_width = INT32_MAX;
  /// Tallest picture, px.
  int max_height = INT32_MAX;
};

/// Decodes PNG bytes to RGBA8; nothing when they are no picture stb_image can read.
std::optional<Image> decode_png(std::string_view bytes);
/// decode_png, or nothing when the bytes or the size their header gives exceed `limits`.
std::optional<Image> decode_png(std::string_view bytes, const PictureLimits& limits);
/// PNG bytes of `img`; empty when the picture is empty or inconsistent.
std::string encode_png(const Image& img);
/// Reads and decodes the PNG file at `path`.
std::optional<Image> load_png(const std::string& path);
/// load_png of a file that may be anything (the user data folder): a file over the byte bound is
/// not read, and a picture over the size bound is not decoded.
std::optional<Image> load_png(const std::string& path, const PictureLimits& limits);
/// Encodes `img` and writes it crash-safely to `path`; false on failure.
bool save_png(const std::string& path, const Image& img);
/// Baseline JPEG bytes of `img` (alpha dropped) at `quality` 1-100; empty when the picture is
/// empty or inconsistent.
std::string encode_jpg(const Image& img, int quality = 90);
/// Encodes `img` as JPEG and writes it crash-safely to `path`; false on failure.
bool save_jpg(const std::string& path, const Image& img, int quality = 90);
/// Reads and decodes a picture file of any format stb_image reads (PNG, JPEG).
std::optional<Image> load_picture(const std::string& path);

}  // namespace engine
