#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "tests/tools/hero_mesh_gen/baked_reader.hpp"
#include "tools/hero_mesh_gen/mesh_kit.hpp"

namespace hero_test {

/// One of the ten files the build writes.
struct FileCase {
  const char* file;     ///< Name under data/models/.
  const char* hero;     ///< Hero name.
  const char* species;  ///< Species.
  bool hero_class;      ///< A hero class file (atlas eyes, signature).
};

/// The ten files.
inline const std::vector<FileCase> FILE_CASES = {
    {"dizo_v126.json", "Dizo", "cat", false},   {"dizo_reference_m1.json", "Dizo", "cat", true},
    {"momo_v126.json", "Momo", "bunny", false}, {"momo_cp8.json", "Momo", "bunny", true},
    {"pao_v126.json", "Pao", "panda", false},   {"pao_cp9.json", "Pao", "panda", true},
    {"kiko_v126.json", "Kiko", "fox", false},   {"kiko_cp10.json", "Kiko", "fox", true},
    {"boba_v126.json", "Boba", "bear", false},  {"boba_cp11.json", "Boba", "bear", true},
};

/// The file as the build wrote it, decoded once per test program (fails the test when invalid).
inline const DecodedFile& built_file(const std::string& name) {
  static std::map<std::string, DecodedFile> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::string err;
  auto text = engine::read_file(engine::asset_path("data/models/" + name));
  auto f = text ? decode_baked(*text, &err) : std::nullopt;
  if (!f) {
    static DecodedFile empty;
    ADD_FAILURE() << name << ": " << (text ? err : "missing");
    return empty;
  }
  return cache.emplace(name, std::move(*f)).first->second;
}

/// The decoded part as a kit mesh (for ray casts and edge checks).
inline hero_gen::PartMesh kit_mesh(const DecodedPart& p) {
  hero_gen::PartMesh m;
  m.positions = p.positions;
  m.normals = p.normals;
  for (int32_t i : p.indices) m.indices.push_back(static_cast<uint32_t>(i));
  m.paints.resize(p.positions.size());
  return m;
}

/// True for the sheets that need not be closed: mouth layers and lenses.
inline bool open_sheet(const std::string& part) {
  return (part.rfind("face_", 0) == 0 && part != "face_bandage") || part.rfind("eyeLens", 0) == 0;
}

}  // namespace hero_test
