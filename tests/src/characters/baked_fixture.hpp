#pragma once

// Baked hero files made in code from primitive arrays, written where the reader finds them.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/base64.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene3d/primitive_meshes.hpp"

namespace tumblo::test {

inline std::string words(const std::vector<float>& v) {
  std::string bytes(v.size() * 4, '\0');
  for (size_t i = 0; i < v.size(); ++i) {
    uint32_t w;
    std::memcpy(&w, &v[i], 4);
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>((w >> (8 * b)) & 0xff);
  }
  return engine::base64_encode(bytes);
}

inline std::string int_words(const std::vector<int32_t>& v) {
  std::vector<float> f(v.size());
  std::memcpy(f.data(), v.data(), v.size() * 4);
  return words(f);
}

// A part record of `a` moved by `offset`, every vertex painted `rgb` with fur weight `w` and cream
// weight `m` (no "m" when m < 0).
inline engine::Json part_record(const engine::MeshArrays& a, engine::Vec3 offset, engine::Color rgb,
                                float w, float m = -1, bool uvs = false) {
  std::vector<float> v, n, c, cm, u;
  for (size_t i = 0; i < a.positions.size(); ++i) {
    const engine::Vec3 p = a.positions[i] + offset;
    v.insert(v.end(), {float(p.x), float(p.y), float(p.z)});
    n.insert(n.end(), {float(a.normals[i].x), float(a.normals[i].y), float(a.normals[i].z)});
    c.insert(c.end(), {float(rgb.r), float(rgb.g), float(rgb.b), w});
    if (m >= 0) cm.push_back(m);
    if (uvs) u.insert(u.end(), {float(a.uvs[i].x), float(a.uvs[i].y)});
  }
  std::vector<int32_t> idx(a.indices.begin(), a.indices.end());
  engine::Json rec = {{"v", words(v)},
                      {"n", words(n)},
                      {"c", words(c)},
                      {"i", int_words(idx)},
                      {"count", static_cast<int64_t>(idx.size())}};
  if (m >= 0) rec["m"] = words(cm);
  if (uvs) rec["u"] = words(u);
  return rec;
}

inline engine::MeshArrays ball(double d) {
  return engine::sphere_arrays(d / 2, d, 12, 6);
}

// A small hero in the file's vocabulary: body, head, ears with tips, arms, feet, tail; fur painted
// in "eda34f", belly in "fff0d8" with cream weight 1, nose fixed.
inline engine::Json mini_hero(bool ears_with_tips = true) {
  const engine::Color fur = engine::Color::hex("eda34f"), cream = engine::Color::hex("fff0d8"),
                      nose = engine::Color::hex("2b2d36");
  engine::Json parts = engine::Json::object();
  parts["body"] = part_record(ball(1.0), {0, 0.8, 0}, fur, 1, 0);
  parts["belly"] = part_record(ball(0.5), {0, 0.7, 0.3}, cream, 0, 1);
  parts["head"] = part_record(ball(1.3), {0, 0, 0}, fur, 1, 0);
  parts["hd_nose"] = part_record(ball(0.12), {0, -0.2, 0.6}, nose, 0, 0);
  parts["earL"] = part_record(ball(0.3), {0, 0.15, 0}, fur, 1);
  parts["earR"] = part_record(ball(0.3), {0, 0.15, 0}, fur, 1);
  if (ears_with_tips) {
    parts["earTipL"] = part_record(ball(0.15), {0, 0.1, 0}, fur, 1);
    parts["earTipR"] = part_record(ball(0.15), {0, 0.1, 0}, fur, 1);
  }
  parts["armL"] = part_record(ball(0.3), {0, -0.2, 0}, fur, 1);
  parts["armR"] = part_record(ball(0.3), {0, -0.2, 0}, fur, 1);
  parts["footL"] = part_record(ball(0.35), {0, -0.1, 0.1}, fur, 1);
  parts["footR"] = part_record(ball(0.35), {0, -0.1, 0.1}, fur, 1);
  parts["tail"] = part_record(ball(0.25), {0, 0, 0}, fur, 1);
  engine::Json anchors = {{"eye_z", 0.52},
                          {"mouth_z", 0.6},
                          {"brow_z", 0.55},
                          {"iris", "3355aa"},
                          {"ear_pivot", {0.4, 0.5, 0.0}},
                          {"ear_rot", 0.2},
                          {"front_y", {0.3, 0.8, 1.2}},
                          {"front_z", {0.4, 0.5, 0.45}}};
  if (ears_with_tips) anchors["ear_tip_y"] = 0.3;
  return engine::Json{{"format", "pelmora-mesh-1"}, {"winding", "cw"},    {"base_fur", "eda34f"},
                      {"base_cream", "fff0d8"},     {"anchors", anchors}, {"parts", parts}};
}

// Writes `doc` (or raw `text`) under the asset root as `rel` and answers `rel`.
inline std::string put_asset(const std::string& rel, const std::string& text) {
  const std::string full = engine::asset_path(rel);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  engine::write_file_atomic(full, text);
  return rel;
}

inline std::string put_model(const std::string& name, const engine::Json& doc) {
  return put_asset("test-output/characters/models/" + name + ".json", engine::dump_json(doc));
}

}  // namespace tumblo::test
