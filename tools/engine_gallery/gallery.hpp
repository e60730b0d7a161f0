#pragma once

#include <memory>
#include <string>

#include "engine/math/color.hpp"
#include "engine/render/font.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_viewport.hpp"
#include "engine/ui/label.hpp"

namespace engine {
class PanelContainer;
class SubViewport;
class SubViewportContainer;
}  // namespace engine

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

/// The parts of the 3D page the checks look at.
struct Gallery3DPage {
  Label* title = nullptr;                     ///< The page title.
  PanelContainer* frame = nullptr;            ///< The dark panel behind the 3D picture.
  SubViewportContainer* container = nullptr;  ///< Shows the 3D picture at its size.
  SubViewport* viewport = nullptr;            ///< The 3D gallery scene, 512 × 512 px, 4× MSAA.
};

/// Colour of the panel behind the 3D picture (the picture's background is transparent).
inline const Color GALLERY_3D_FRAME = Color::hex("1d2a44");

/// The page's theme (cream, wood and leaf looks with both fonts).
std::shared_ptr<Theme> make_theme(const GalleryFonts& fonts);
/// Builds the page into `vp` (its size is the page size) and steps the particle burst.
GalleryPage build_page(GuiViewport& vp, const GalleryFonts& fonts);
/// Builds the 3D page into `vp`: the 3D gallery scene rendered once into a 512 × 512 SubViewport
/// with 4× MSAA and a transparent background, shown through a SubViewportContainer on a panel.
Gallery3DPage build_3d_page(GuiViewport& vp, const GalleryFonts& fonts);

}  // namespace engine::gallery
