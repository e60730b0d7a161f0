#pragma once

// The menu screens' pictures: classic cat portraits, level medals, the game's key art and the
// plain cobble stones of the world map's path. Each function writes through `write_png`.

#include <functional>
#include <string>

namespace tumblo::ui_art {

/// Writes an SVG document rasterised at w × h to a path below the output root.
using PngWriter = std::function<void(const std::string& rel, const std::string& svg, int w, int h)>;
/// A face drawer: species, fur colour, centre and radius → SVG elements.
using FaceFn = std::function<std::string(const char* species, const std::string& fur, double cx,
                                         double cy, double r)>;

/// "assets/portraits/cat_00.png" … "cat_16.png": round cat faces in the classic fur colours.
void cat_portraits(const PngWriter& write, const FaceFn& face);
/// "assets/ui/medal_gold.png", "medal_green.png", "medal_lock.png" (84 × 92).
void medals(const PngWriter& write);
/// "assets/branding/tumblo/key-art.png": the six heroes on a sunny hill.
void key_art(const PngWriter& write, const FaceFn& face);
/// "assets/textures/detail_cobble.png": a 64 × 64 tile of plain stones.
void cobble(const PngWriter& write);

}  // namespace tumblo::ui_art
