/*
 * Turns baked meshes into one JSON text whose number arrays are Base64 strings of packed 32-bit
 * values. Each part's vertex data is gathered into byte strings, encoded, and stored under the
 * part's name beside the file-wide fields.
 */
#include "tools/hero_mesh_gen/baked_file.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/io/base64.hpp"
#include "engine/io/json.hpp"

namespace hero_gen {

namespace {

// Writes the low byte first by shifting, whatever the host's byte order: 0x11223344 becomes 44 33
// 22 11.
void put_u32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
}

void put_f32(std::string& out, double v) {
  put_u32(out, std::bit_cast<uint32_t>(static_cast<float>(v)));
}

// Normals and paints must be as long as the positions, and UVs either empty or just as long, since
// one index reads them all. "count" is the number of indices, not of vertices.
engine::Json encode_part(const PartMesh& m) {
  std::string v, n, c, i, cream, uv;
  for (size_t k = 0; k < m.positions.size(); ++k) {
    const Vec3 &p = m.positions[k], &q = m.normals[k];
    put_f32(v, p.x);
    put_f32(v, p.y);
    put_f32(v, p.z);
    put_f32(n, q.x);
    put_f32(n, q.y);
    put_f32(n, q.z);
    const Paint& paint = m.paints[k];
    put_f32(c, paint.rgb.r);
    put_f32(c, paint.rgb.g);
    put_f32(c, paint.rgb.b);
    put_f32(c, paint.fur);
    put_f32(cream, paint.cream);
    if (!m.uvs.empty()) {
      put_f32(uv, m.uvs[k].x);
      put_f32(uv, m.uvs[k].y);
    }
  }
  for (uint32_t idx : m.indices) put_u32(i, idx);
  engine::Json part = engine::Json::object();
  part["v"] = engine::base64_encode(v);
  part["n"] = engine::base64_encode(n);
  part["c"] = engine::base64_encode(c);
  part["i"] = engine::base64_encode(i);
  part["count"] = m.indices.size();
  if (m.has_cream()) part["m"] = engine::base64_encode(cream);
  if (!m.uvs.empty()) part["u"] = engine::base64_encode(uv);
  return part;
}

}  // namespace

std::string encode_baked_file(const BakedFile& file) {
  engine::Json doc = engine::Json::object();
  doc["format"] = "pelmora-mesh-1";
  doc["winding"] = "cw";
  doc["base_fur"] = file.base_fur;
  doc["base_cream"] = file.base_cream;
  doc["anchors"] = file.anchors;
  engine::Json parts = engine::Json::object();
  // Parts are keyed by name, so a repeated name would replace the earlier part.
  for (const BakedPart& p : file.parts) parts[p.name] = encode_part(p.mesh);
  doc["parts"] = std::move(parts);
  return engine::dump_json(doc, 1) + "\n";
}

}  // namespace hero_gen
