#pragma once

#include <string>
#include <vector>

#include "engine/io/json.hpp"
#include "tools/hero_mesh_gen/mesh_kit.hpp"

namespace hero_gen {

/// The two kinds of baked file: the base model's and the hero class's.
enum class FileKind { Base, HeroClass };

/// One named hero and what its files are painted with.
struct HeroDef {
  const char* name;        ///< "Dizo", "Momo", "Pao", "Kiko" or "Boba".
  const char* species;     ///< "cat", "bunny", "panda", "fox" or "bear".
  const char* fur;         ///< Base fur colour (the common grade's fur).
  const char* cream;       ///< Base cream colour.
  const char* iris;        ///< Iris colour of primitive eyes and of the atlas.
  const char* base_file;   ///< Base model file under data/models/.
  const char* class_file;  ///< Hero class file under data/models/.
  const char* atlas;       ///< Eye atlas name (assets/cp21c_eyes/<atlas>.png).
  bool right_open;         ///< The atlas carries the mirrored open frame.
  bool seated_face;        ///< The hero class file carries the baked mouth layers.
};

/// The five heroes in file order.
const std::vector<HeroDef>& heroes();

/// One named part of a baked file.
struct BakedPart {
  std::string name;  ///< Part name.
  PartMesh mesh;     ///< Its mesh in its bone's frame.
};

/// A whole baked file before encoding.
struct BakedFile {
  std::string path;              ///< Relative path ("data/models/....json").
  std::string base_fur;          ///< Painted fur colour.
  std::string base_cream;        ///< Painted cream colour.
  std::vector<BakedPart> parts;  ///< Parts in placing order.
  engine::Json anchors;          ///< Anchor values measured from the parts.
  /// The part of that name, or null.
  const BakedPart* find(const std::string& name) const;
};

/// Builds one hero's file of the given kind.
BakedFile build_hero_file(const HeroDef& hero, FileKind kind);

}  // namespace hero_gen
