#pragma once

#include <memory>
#include <string>

#include "engine/io/image.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec3.hpp"

namespace engine {

/// Which faces a material hides.
enum class CullMode { Back, Front, Disabled };
/// How a material treats alpha.
enum class Transparency {
  Opaque,        ///< Alpha ignored; drawn in the opaque pass.
  AlphaScissor,  ///< Fragments below the threshold are discarded; drawn in the opaque pass.
  Alpha,         ///< Blended; drawn after the opaque pass, far to near.
};
/// How the albedo texture is sampled.
enum class TextureFilter { Nearest, Linear, LinearMipmap, LinearMipmapAnisotropic };

/// The one surface material: a physically based lit model (or unshaded) with the flags the models use.
/// A value type: equal materials have equal key() texts, and callers keep tables of shared materials.
class Material {
 public:
  Color albedo{1, 1, 1, 1};                  ///< Base colour (sRGB) and alpha.
  std::shared_ptr<const Image> albedo_texture;  ///< Optional albedo picture (sRGB, row 0 at v = 0), multiplied with albedo.
  bool vertex_color_use_as_albedo = false;   ///< Multiplies albedo by the vertex colours (read as sRGB).
  double roughness = 1.0;                    ///< 0 mirror-like … 1 fully rough.
  double metallic = 0.0;                     ///< 0 dielectric … 1 metal.
  double specular = 0.5;                     ///< Strength of the dielectric highlight (0.5 is plain).
  bool rim_enabled = false;                  ///< Adds a light-coloured rim at grazing angles.
  double rim = 1.0;                          ///< Rim strength.
  double rim_tint = 0.5;                     ///< 0 white rim … 1 rim in the albedo colour.
  bool emission_enabled = false;             ///< Adds emitted light.
  Color emission{0, 0, 0, 1};                ///< Emitted colour (sRGB).
  double emission_energy = 1.0;              ///< Multiplier of the emitted colour.
  bool unshaded = false;                     ///< Albedo only, no lighting.
  Transparency transparency = Transparency::Opaque;  ///< Alpha handling.
  double alpha_scissor_threshold = 0.5;      ///< Cut-off for AlphaScissor.
  bool depth_write = true;                   ///< Writes depth (off for blended glows and shadows).
  CullMode cull = CullMode::Back;            ///< Faces hidden.
  TextureFilter filter = TextureFilter::LinearMipmap;  ///< Albedo texture sampling.
  bool texture_repeat = true;                ///< Repeat (true) or clamp the texture at its edges.
  Vec3 uv1_scale{1, 1, 1};                   ///< UV scale (x, y used; all three in triplanar mode).
  Vec3 uv1_offset{0, 0, 0};                  ///< UV offset after scaling (atlas cells).
  bool uv1_triplanar = false;                ///< Projects the texture from world space on three axes.
  double uv1_triplanar_sharpness = 1.0;      ///< Exponent of the triplanar blend weights.

  /// A canonical text of every field (texture by object id); equal materials share a key.
  std::string key() const;
  /// True when the material is drawn in the blended pass.
  bool is_transparent() const { return transparency == Transparency::Alpha; }
};

/// The white lit material used when neither the instance nor the surface names one.
const std::shared_ptr<Material>& default_material();

}  // namespace engine
