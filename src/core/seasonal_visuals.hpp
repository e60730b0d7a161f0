#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace engine {
class Node3D;
}

namespace tumblo {

/// Which base hero skin stands behind a seasonal or Rodu Zada skin id.
class SeasonalVisuals {
 public:
  /// One seasonal skin; only `base` is consulted by the operations.
  struct SeasonalSkin {
    int id;                        ///< Skin id.
    std::string_view name;         ///< Descriptive name.
    int base;                      ///< Base hero skin that is built and then dressed.
    std::string_view acquisition;  ///< "event", "mission", "gacha" or "star_pass".
    std::string_view rarity;       ///< Rarity grade.
  };

  /// The seasonal skins (id 59, Rumi, is a hero of its own and not here).
  static constexpr std::array<SeasonalSkin, 8> SKINS = {{
      {54, "Santa Dizo", 24, "event", "legend"},
      {55, "Reindeer Momo", 30, "mission", "epic"},
      {56, "Snowy Pao", 36, "event", "special"},
      {57, "Christmas Elf Kiko", 42, "gacha", "mythic"},
      {58, "Snowman Boba", 48, "mission", "legend"},
      {60, "Dizo Penjelajah Fajar", 24, "star_pass", "rare"},
      {61, "Pao Penjaga Nebula", 36, "star_pass", "epic"},
      {62, "Kiko Mahkota Gerhana", 42, "star_pass", "legend"},
  }};

  /// Name of the headpiece root under the model's head.
  static constexpr std::string_view ROOT_NAME = "SeasonalSkinVisual";
  /// Metadata key marking each top-level shirt piece with the skin id.
  static constexpr std::string_view BODY_META = "seasonal_body_piece";
  /// Shirt colour of each seasonal skin.
  static const std::array<std::pair<int, std::string_view>, 8> BODY_COLORS;

  /// Dresses a built model for seasonal skin `id`: headpiece on the head and a shirt; true when
  /// both were added, otherwise the model keeps no seasonal piece.
  static bool attach(engine::Node3D* model, int id);
  /// Removes at once what `attach` added (shirt pieces and headpiece).
  static void clear(engine::Node3D* model);

  /// The base hero skin of `id` when it is seasonal, else `id` itself.
  static constexpr int base_skin(int id) {
    for (const auto& s : SKINS) {
      if (s.id == id) return s.base;
    }
    return id;
  }
};

}  // namespace tumblo
