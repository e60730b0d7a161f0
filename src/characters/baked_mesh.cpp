/*
 * Loads meshes stored as JSON with Base64 arrays, checks them, and makes recoloured copies on
 * request. BakedMeshes::load reads a file once, passes the text to parse and remembers the set or
 * the failure reason by path; tinted then takes a loaded set and returns it as is or builds a
 * recoloured one, kept by path and colours. Both maps live for the whole run without eviction and
 * are changed without a lock, so calls have to stay on one thread at a time.
 */
#include "src/characters/baked_mesh.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/io/base64.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/math/color.hpp"

namespace tumblo {

namespace {

constexpr std::string_view FORMAT = "pelmora-mesh-1";
constexpr std::string_view WINDING = "cw";
constexpr std::string_view MISSING_REASON = "file tidak ada di paket (cek filter ekspor *.json)";
constexpr std::string_view FORMAT_REASON = "format tidak dikenal";
// This prefix and the UV one end in a colon and space because parse appends the part name, giving
// for example "bagian rusak: ear".
constexpr std::string_view DAMAGED_REASON = "bagian rusak: ";
constexpr std::string_view UV_REASON = "UV tidak valid: ";

// A null set with a reason records a failed load; a successful one has a set and an empty reason.
struct FileEntry {
  BakedSetPtr set;
  std::string reason;
};

std::unordered_map<std::string, FileEntry>& file_cache() {
  static std::unordered_map<std::string, FileEntry> cache;
  return cache;
}

std::unordered_map<std::string, BakedSetPtr>& tint_cache() {
  static std::unordered_map<std::string, BakedSetPtr> cache;
  return cache;
}

// Little-endian 32-bit words of a Base64 text; nothing when the text or its length is wrong.
template <class T>
std::optional<std::vector<T>> decode_words(const engine::Json& field) {
  // The loop below copies exactly four bytes into each element, so a wider or narrower T would be
  // filled wrongly.
  static_assert(sizeof(T) == 4);
  if (!field.is_string()) return std::nullopt;
  std::optional<std::string> bytes = engine::base64_decode(field.get_ref<const std::string&>());
  if (!bytes || bytes->size() % 4 != 0) return std::nullopt;
  std::vector<T> out(bytes->size() / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data() + 4 * i);
    // Building the word by shifts makes the result independent of the host's byte order: bytes 00
    // 00 80 3F give 0x3F800000, which is 1.0 as a float. The memcpy then keeps the bit pattern,
    // where a plain assignment would convert the number.
    const uint32_t w =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    std::memcpy(&out[i], &w, 4);
  }
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string file_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

size_t set_bytes(const BakedSet& s) {
  size_t n = 0;
  for (const BakedSet::Part& p : s.parts) {
    if (p.mesh && p.mesh->surface_count() > 0) {
      const engine::MeshArrays& a = p.mesh->surface_arrays(0);
      // The factor 2 accounts for the normals, which parse requires to match the positions in
      // number.
      n += a.positions.size() * sizeof(engine::Vec3) * 2 + a.colors.size() * sizeof(engine::Color) +
           a.uvs.size() * sizeof(engine::Vec2) + a.indices.size() * sizeof(uint32_t);
    }
    n += p.creams.size() * sizeof(float);
  }
  return n;
}

}  // namespace

const BakedSet::Part* BakedSet::part(std::string_view name) const {
  for (const Part& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

std::shared_ptr<engine::ArrayMesh> BakedSet::mesh(std::string_view name) const {
  const Part* p = part(name);
  return p ? p->mesh : nullptr;
}

bool BakedSet::has_creams() const {
  return std::any_of(parts.begin(), parts.end(), [](const Part& p) { return !p.creams.empty(); });
}

// Returns null and sets reason at the first bad part, so one damaged part rejects the whole file;
// on success reason is left untouched.
BakedSetPtr BakedMeshes::parse(std::string_view text, const std::string& path,
                               std::string& reason) {
  std::optional<engine::Json> doc = engine::parse_json(text);
  if (!doc || !doc->is_object() || engine::str_of(*doc, "format") != FORMAT ||
      engine::str_of(*doc, "winding") != WINDING) {
    reason = FORMAT_REASON;
    return nullptr;
  }
  auto parts_it = doc->find("parts");
  if (parts_it == doc->end() || !parts_it->is_object()) {
    reason = FORMAT_REASON;
    return nullptr;
  }
  auto set = std::make_shared<BakedSet>();
  for (const auto& [name, rec] : parts_it->items()) {
    const std::string damaged = std::string(DAMAGED_REASON) + name;
    if (!rec.is_object()) {
      reason = damaged;
      return nullptr;
    }
    // A missing field becomes a JSON null, which decode_words refuses, so absent and malformed
    // arrays end in the same reason.
    auto v = decode_words<float>(rec.value("v", engine::Json()));
    auto n = decode_words<float>(rec.value("n", engine::Json()));
    auto c = decode_words<float>(rec.value("c", engine::Json()));
    auto idx = decode_words<int32_t>(rec.value("i", engine::Json()));
    const engine::Json count = rec.value("count", engine::Json());
    if (!v || !n || !c || !idx || !count.is_number_integer() || v->size() % 3 != 0) {
      reason = damaged;
      return nullptr;
    }
    const size_t vn = v->size() / 3;
    // Four vertices need 12 words in v and n and 16 in c. The count field is the number of
    // indices, not triangles: two triangles need 6.
    if (n->size() != v->size() || c->size() != 4 * vn || idx->empty() ||
        static_cast<int64_t>(idx->size()) != count.get<int64_t>() || idx->size() % 3 != 0) {
      reason = damaged;
      return nullptr;
    }
    // Keeps each index inside the vertex arrays. It also rejects a part with no vertices, since
    // the index list can't be empty here.
    for (int32_t i : *idx) {
      if (i < 0 || static_cast<size_t>(i) >= vn) {
        reason = damaged;
        return nullptr;
      }
    }
    std::vector<float> creams;
    // The mask is optional and its length is not compared with the vertex count; tinted reads 0
    // for vertices beyond its end.
    if (rec.contains("m")) {
      auto m = decode_words<float>(rec["m"]);
      if (!m) {
        reason = damaged;
        return nullptr;
      }
      creams = std::move(*m);
    }
    engine::MeshArrays a;
    if (rec.contains("u")) {
      auto u = decode_words<float>(rec["u"]);
      if (!u || u->size() != 2 * vn) {
        reason = std::string(UV_REASON) + name;
        return nullptr;
      }
      a.uvs.reserve(vn);
      for (size_t k = 0; k < vn; ++k) a.uvs.emplace_back((*u)[2 * k], (*u)[2 * k + 1]);
    }
    a.positions.reserve(vn);
    a.normals.reserve(vn);
    a.colors.reserve(vn);
    for (size_t k = 0; k < vn; ++k) {
      a.positions.emplace_back((*v)[3 * k], (*v)[3 * k + 1], (*v)[3 * k + 2]);
      a.normals.emplace_back((*n)[3 * k], (*n)[3 * k + 1], (*n)[3 * k + 2]);
      a.colors.emplace_back((*c)[4 * k], (*c)[4 * k + 1], (*c)[4 * k + 2], (*c)[4 * k + 3]);
    }
    // Indices keep the file's order with no flipping, which is why the winding is checked up
    // front.
    a.indices.assign(idx->begin(), idx->end());
    auto mesh = std::make_shared<engine::ArrayMesh>();
    if (mesh->add_surface(std::move(a)) < 0) {
      reason = damaged;
      return nullptr;
    }
    set->parts.push_back(BakedSet::Part{name, std::move(mesh), std::move(creams)});
  }
  const engine::Json anchors = doc->value("anchors", engine::Json::object());
  set->anchors = anchors.is_object() ? anchors : engine::Json::object();
  set->base_fur = engine::str_of(*doc, "base_fur", "eda34f");
  set->base_cream = engine::str_of(*doc, "base_cream", "");
  set->path = path;
  return set;
}

BakedSetPtr BakedMeshes::load(const std::string& path) {
  auto& cache = file_cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second.set;
  // Inserted before reading, so a failure is remembered too and a later call returns null without
  // touching the disk. The reference stays valid because unordered_map never moves its elements.
  FileEntry& entry = cache[path];
  std::optional<std::string> text = engine::read_file(engine::asset_path(path));
  if (!text) {
    entry.reason = MISSING_REASON;
    return nullptr;
  }
  const auto start = std::chrono::steady_clock::now();
  std::string reason;
  BakedSetPtr set = parse(*text, path, reason);
  if (!set) {
    entry.reason = reason;
    return nullptr;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  char line[256];
  std::snprintf(line, sizeof line,
                "[V12.6] model %s dimuat: %d bagian, %.1f ms (sekali per sesi, lalu di-cache)",
                file_name(path).c_str(), static_cast<int>(set->parts.size()), ms);
  engine::print_line(line);
  entry.set = set;
  return set;
}

std::string BakedMeshes::failure(const std::string& path) {
  auto it = file_cache().find(path);
  return it == file_cache().end() ? std::string() : it->second.reason;
}

BakedSetPtr BakedMeshes::tinted(const BakedSetPtr& loaded, std::string_view fur,
                                std::string_view cream) {
  if (!loaded) return nullptr;
  const std::string base = loaded->base_fur.empty() ? std::string("eda34f") : loaded->base_fur;
  const std::string& base_cream = loaded->base_cream;
  // Cream is recoloured only if both colours are known, they differ apart from letter case, and
  // some part has a mask.
  const bool cream_tint = !cream.empty() && !base_cream.empty() &&
                          lower(cream) != lower(base_cream) && loaded->has_creams();
  if (lower(fur) == lower(base) && !cream_tint) return loaded;
  // Cream joins the key just when it changes the result, so requests with an ineffective cream
  // share one entry.
  std::string key = loaded->path + ":" + lower(fur);
  if (cream_tint) key += ":" + lower(cream);
  auto& cache = tint_cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  const engine::Color f = engine::Color::hex(fur), b = engine::Color::hex(base);
  // Per-channel ratio of target to base: 0.4 over 0.8 gives 0.5. The floor of 0.001 prevents
  // division by zero when a base channel is 0.
  const double k[3] = {f.r / std::max(b.r, 0.001), f.g / std::max(b.g, 0.001),
                       f.b / std::max(b.b, 0.001)};
  double kc[3] = {1, 1, 1};
  if (cream_tint) {
    const engine::Color c = engine::Color::hex(cream), bc = engine::Color::hex(base_cream);
    kc[0] = c.r / std::max(bc.r, 0.001);
    kc[1] = c.g / std::max(bc.g, 0.001);
    kc[2] = c.b / std::max(bc.b, 0.001);
  }
  // Copies the parts but still shares their meshes, so each mesh is replaced below, never edited,
  // to leave the loaded set unchanged.
  auto out = std::make_shared<BakedSet>(*loaded);
  for (BakedSet::Part& p : out->parts) {
    engine::MeshArrays a = p.mesh->surface_arrays(0);
    for (size_t v = 0; v < a.colors.size(); ++v) {
      engine::Color& col = a.colors[v];
      // Alpha serves as the fur weight and is itself left alone. With k = 0.5, weight 1 halves a
      // channel, weight 0.5 scales it by 0.75 and weight 0 keeps it.
      const double w = col.a;
      const double m = v < p.creams.size() ? p.creams[v] : 0.0;
      double* ch[3] = {&col.r, &col.g, &col.b};
      for (int i = 0; i < 3; ++i) {
        const double fur_k = 1 + (k[i] - 1) * w, cream_k = 1 + (kc[i] - 1) * m;
        *ch[i] = std::clamp(*ch[i] * fur_k * cream_k, 0.0, 1.0);
      }
    }
    auto mesh = std::make_shared<engine::ArrayMesh>();
    mesh->add_surface(std::move(a));
    p.mesh = std::move(mesh);
  }
  cache.emplace(key, out);
  return out;
}

// True for files that failed to load as well, since they also have an entry.
bool BakedMeshes::cached(const std::string& path) {
  return file_cache().count(path) > 0;
}

size_t BakedMeshes::cached_files() {
  return file_cache().size();
}

size_t BakedMeshes::cached_tints() {
  return tint_cache().size();
}

size_t BakedMeshes::cache_bytes() {
  size_t n = 0;
  for (const auto& [path, e] : file_cache())
    if (e.set) n += set_bytes(*e.set);
  for (const auto& [key, s] : tint_cache()) n += set_bytes(*s);
  return n;
}

}  // namespace tumblo
