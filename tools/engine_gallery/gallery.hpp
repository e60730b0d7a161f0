#pragma once

#include <memory>
#include <string>

#include "engine/render/font.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/label.hpp"

namespace engine::gallery {

/// Fonts of the page, loaded from `<data>/assets/fonts/`.
struct GalleryFonts {
  std::shared_ptr<Font> body;     ///< Nunito.
  std::shared_ptr<Font> display;  ///< Lilita One.
};

/// Loads the two fonts from the data folder; nulls when missing.
GalleryFonts load_fonts(const std::string& data_dir);

/// The controls the checks look at.
struct GalleryPage {
  Label* title = nullptr;           ///< The page title (display font, outlined).
  Button* toggle = nullptr;         ///< A toggle button of the primary look.
  Control* widgets = nullptr;       ///< The widget column.
  Control* text_samples = nullptr;  ///< The text column.
  Control* primitives = nullptr;    ///< The drawing primitives panel.
  Control* nine_slice = nullptr;    ///< The nine-slice panel.
  Control* particles = nullptr;     ///< The particle burst box.
};

/// The page's theme (cream, wood and leaf looks with both fonts).
std::shared_ptr<Theme> make_theme(const GalleryFonts& fonts);
/// Builds the page into `vp` (its size is the page size) and steps the particle burst.
GalleryPage build_page(GuiViewport& vp, const GalleryFonts& fonts);

}  // namespace engine::gallery
