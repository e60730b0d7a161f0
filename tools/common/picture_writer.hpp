#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/image.hpp"

namespace tumblo::tools {

/// Writes a generator's files under one root folder: makes the folders, names every file it
/// could not write on stderr ("<tool>: could not write <path>") and counts them.
class PictureWriter {
 public:
  /// `tool` starts the failure lines; `root` is the folder relative paths start at.
  explicit PictureWriter(std::string tool, std::filesystem::path root = {});

  /// Sets the folder relative paths start at.
  void set_root(std::filesystem::path root) { _root = std::move(root); }
  /// The folder relative paths start at.
  const std::filesystem::path& root() const { return _root; }

  /// Saves `img` as PNG at root/`rel`; false (counted) when there is no picture or the write fails.
  bool png(const std::string& rel, const std::optional<engine::Image>& img);
  /// Saves `img` as PNG at root/`rel`; false (counted) when the write fails.
  bool png(const std::string& rel, const engine::Image& img);
  /// Rasterises the SVG text at `w` × `h` px and saves it as PNG at root/`rel`.
  bool svg_png(const std::string& rel, std::string_view svg, int w, int h);
  /// Saves `img` as JPEG at `quality` (1-100) at root/`rel`; false (counted) on failure.
  bool jpg(const std::string& rel, const std::optional<engine::Image>& img, int quality);
  /// Saves `img` as JPEG at `quality` (1-100) at root/`rel`; false (counted) on failure.
  bool jpg(const std::string& rel, const engine::Image& img, int quality);
  /// Writes `data` as it is to root/`rel`; false (counted) on failure.
  bool bytes(const std::string& rel, std::string_view data);

  /// Counts a failure the caller found itself and prints "<tool>: `message`" on stderr.
  void fail(const std::string& message);
  /// How many writes have failed so far.
  int failures() const { return _failures; }
  /// The program's exit status: 0 when nothing failed and "ok\n" went to `stamp` (skipped when
  /// null), else 1.
  int finish(const char* stamp);

 private:
  enum class Format { Png, Jpg };
  bool save(const std::string& rel, const engine::Image* img, Format format, int quality);
  std::filesystem::path prepare(const std::string& rel);

  std::string _tool;
  std::filesystem::path _root;
  int _failures = 0;
};

}  // namespace tumblo::tools
