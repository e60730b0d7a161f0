/*
 * Writes pictures and raw bytes to paths below one root folder and keeps a running count of what
 * went wrong. The png and jpg overloads funnel into save, which, like bytes, has prepare build the
 * path and its folders first. A missing picture, such as an SVG that did not rasterise, counts as
 * a failed write. Each failure passes through fail, so finish, called last, can turn the count
 * into an exit status.
 */
#include "tools/common/picture_writer.hpp"

#include <cstdio>
#include <system_error>

#include "engine/io/files.hpp"
#include "engine/render/svg.hpp"

namespace tumblo::tools {

PictureWriter::PictureWriter(std::string tool, std::filesystem::path root)
    : _tool(std::move(tool)), _root(std::move(root)) {}

std::filesystem::path PictureWriter::prepare(const std::string& rel) {
  std::filesystem::path p = _root / rel;
  std::error_code ec;
  // The error code keeps this call from throwing; a folder that could not be made shows up as a
  // failed write in the caller.
  std::filesystem::create_directories(p.parent_path(), ec);
  return p;
}

bool PictureWriter::save(const std::string& rel, const engine::Image* img, Format format,
                         int quality) {
  const std::filesystem::path p = prepare(rel);
  // A null picture stops here, before either encoder dereferences it.
  const bool ok = img && (format == Format::Png ? engine::save_png(p.string(), *img)
                                                : engine::save_jpg(p.string(), *img, quality));
  if (!ok) fail("could not write " + p.string());
  return ok;
}

bool PictureWriter::png(const std::string& rel, const std::optional<engine::Image>& img) {
  return save(rel, img ? &*img : nullptr, Format::Png, 0);
}

bool PictureWriter::png(const std::string& rel, const engine::Image& img) {
  return save(rel, &img, Format::Png, 0);
}

bool PictureWriter::svg_png(const std::string& rel, std::string_view svg, int w, int h) {
  return png(rel, engine::rasterize_svg(svg, w, h));
}

bool PictureWriter::jpg(const std::string& rel, const std::optional<engine::Image>& img,
                        int quality) {
  return save(rel, img ? &*img : nullptr, Format::Jpg, quality);
}

bool PictureWriter::jpg(const std::string& rel, const engine::Image& img, int quality) {
  return save(rel, &img, Format::Jpg, quality);
}

bool PictureWriter::bytes(const std::string& rel, std::string_view data) {
  const std::filesystem::path p = prepare(rel);
  const bool ok = engine::write_file(p.string(), data);
  if (!ok) fail("could not write " + p.string());
  return ok;
}

void PictureWriter::fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", _tool.c_str(), message.c_str());
  ++_failures;
}

int PictureWriter::finish(const char* stamp) {
  // Earlier failures return before the stamp is touched.
  if (_failures) return 1;
  if (stamp && !engine::write_file(stamp, "ok\n")) {
    std::fprintf(stderr, "%s: could not write %s\n", _tool.c_str(), stamp);
    return 1;
  }
  return 0;
}

}  // namespace tumblo::tools
