#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/scene3d/mesh.hpp"

namespace tumblo {

/// A loaded or tinted set of baked hero parts ("pelmora-mesh-1"); never changed once made.
struct BakedSet {
  /// One named part: its mesh and its per-vertex cream weights (empty without "m").
  struct Part {
    std::string name;                         ///< Part name ("body", "earL", …).
    std::shared_ptr<engine::ArrayMesh> mesh;  ///< One-surface triangle mesh.
    std::vector<float> creams;                ///< Cream weights per vertex (may be short or empty).
  };
  std::vector<Part> parts;                        ///< Parts in the file's order.
  engine::Json anchors = engine::Json::object();  ///< The file's anchors.
  std::string base_fur = "eda34f";                ///< Colour the fur was painted in.
  std::string base_cream;  ///< Colour the cream was painted in (empty: no cream tinting).
  std::string path;        ///< Packaged path ("data/models/…").

  /// The part named `name`, or null.
  const Part* part(std::string_view name) const;
  /// The mesh of part `name`, or null.
  std::shared_ptr<engine::ArrayMesh> mesh(std::string_view name) const;
  /// True when some part carries cream weights.
  bool has_creams() const;
};

/// Shared pointer to a set; null is the empty set (primitive build).
using BakedSetPtr = std::shared_ptr<const BakedSet>;

/// Reader and process-wide caches of the baked hero files.
class BakedMeshes {
 public:
  /// Loads `path` (found through asset_path) once per process; null on failure, also cached.
  static BakedSetPtr load(const std::string& path);
  /// Parses file text; null and `reason` set on failure (no cache, no console line).
  static BakedSetPtr parse(std::string_view text, const std::string& path, std::string& reason);
  /// The failure reason noted for `path` ("" when it loaded or was never tried).
  static std::string failure(const std::string& path);
  /// The set tinted to `fur` and `cream` (the loaded set itself when nothing changes); cached.
  static BakedSetPtr tinted(const BakedSetPtr& loaded, std::string_view fur,
                            std::string_view cream = "");
  /// True once `path` has been tried (loaded or failed).
  static bool cached(const std::string& path);
  /// Number of paths in the file cache (failures included).
  static size_t cached_files();
  /// Number of tinted sets made.
  static size_t cached_tints();
  /// Bytes of vertex data held by the loaded and tinted sets.
  static size_t cache_bytes();
};

}  // namespace tumblo
