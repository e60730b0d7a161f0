#pragma once

// Models for tests: a base model in a tree of its own, and one built on a chosen baked file.

#include <memory>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/math/rng.hpp"
#include "src/characters/animal_model.hpp"

namespace tumblo::test {

// A model whose baked set comes from `path` (tinted like the base model), or none when empty.
class FileModel : public AnimalModel {
 public:
  explicit FileModel(std::string path, engine::Rng* rng = nullptr)
      : AnimalModel(rng), _path(std::move(path)) {}
  BakedSetPtr _v126_for(const engine::Json& look_record) override {
    if (_path.empty()) return nullptr;
    BakedSetPtr loaded = _load_v126(_path);
    if (!loaded) {
      _v126_note("gagal memuat " + _path + ": " + BakedMeshes::failure(_path), true);
      return nullptr;
    }
    std::string fur = engine::str_of(look_record, "fur");
    if (fur.empty()) fur = loaded->base_fur;
    return _v126_tinted(loaded, fur, engine::str_of(look_record, "cream"));
  }

 private:
  std::string _path;
};

// A model whose classic skins keep the primitive head (no sculpted face), baked heroes unchanged.
class PrimitiveHead : public AnimalModel {
 public:
  using AnimalModel::AnimalModel;
  void _build_sculpted_face() override {}
};

// Switches back to their defaults when a test ends.
struct SwitchGuard {
  bool v126 = AnimalModel::v126_enabled, legacy = AnimalModel::legacy_models,
       calm = AnimalModel::calm;
  ~SwitchGuard() {
    AnimalModel::v126_enabled = v126;
    AnimalModel::legacy_models = legacy;
    AnimalModel::calm = calm;
  }
};

// Builds a model of type T under a fresh root.
template <class T = AnimalModel, class... A>
T* built(engine::Node3D& root, int skin, const engine::Json& outfit, A&&... a) {
  T* m = root.make_child<T>(std::forward<A>(a)...);
  m->build(skin, outfit);
  return m;
}

}  // namespace tumblo::test
