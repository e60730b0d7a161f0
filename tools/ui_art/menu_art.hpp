#pragma once

// The menu screens' pictures: classic cat portraits, level medals, the game's key art and the
// plain cobble stones of the world map's path. Each function writes through `write_png`.

#include <functional>
#include <string>

#include "engine/io/image.hpp"

namespace tumblo::ui_art {

/// Writes an SVG document rasterised at w × h to a path below the output root.
using PngWriter = std::function<void(const std::string& rel, const std::string& svg, int w, int h)>;
/// Writes a finished picture to a path below the output root.
using PageWriter = std::function<void(const std::string& rel, const engine::Image& img)>;
/// A face drawer: species, fur colour, centre and radius → SVG elements.
using FaceFn = std::function<std::string(const char* species, const std::string& fur, double cx,
                                         double cy, double r)>;

/// "assets/portraits/cat_00.png" … "cat_16.png": round cat faces in the classic fur colours.
void cat_portraits(const PngWriter& write, const FaceFn& face);
/// "assets/ui/medal_gold.png", "medal_green.png", "medal_lock.png" (84 × 92).
void medals(const PngWriter& write);
/// "assets/branding/tumblo/key-art.png": the six heroes on a sunny hill.
void key_art(const PngWriter& write, const FaceFn& face);

/// Frames of the live meadow.
inline constexpr int LIVE_FRAMES = 78;
/// "assets/ui/v3/bg/live_meadow/atlas_0.png" … "atlas_3.png": the still meadow `scene` (SVG body
/// of 1280 × 720) gently moving over a 2.6 s loop, 78 frames of 640 × 360 in cells of 644 × 364
/// (2 px bled edges), 4 × 5 cells a page.
void live_meadow(const PageWriter& write, const std::string& scene);
/// The SVG document of live frame `frame` (0 … 77) at 640 × 360.
std::string live_meadow_frame(const std::string& scene, int frame);

}  // namespace tumblo::ui_art
