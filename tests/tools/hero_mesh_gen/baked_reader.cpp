/*
 * Turns the text of a baked mesh file into plain vertex and index arrays, and places its parts in
 * the model frame for the tests. Decoding checks the header fields first, then each part's arrays
 * against its vertex count, and stops at the first fault with a short reason. The file's JSON is
 * kept with the result, because the rest placement later reads the ear anchors from it.
 */
#include "tests/tools/hero_mesh_gen/baked_reader.hpp"

#include <cstring>

#include "engine/io/base64.hpp"
#include "engine/math/basis.hpp"

namespace hero_test {

using engine::Json;
using engine::Transform3D;
using engine::Vec3;

// The pointer leads into this file's own part list, so it must not outlive the file or a change to
// that list.
const DecodedPart* DecodedFile::find(const std::string& name) const {
  for (const DecodedPart& p : parts) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

namespace {

// Decodes one base64 field into 32-bit values. A missing key, a value that is not a string, bad
// base64 or a length that is not a multiple of 4 gives nothing.
template <typename T>
std::optional<std::vector<T>> words(const Json& part, const char* key) {
  if (!part.contains(key) || !part[key].is_string()) return std::nullopt;
  auto bytes = engine::base64_decode(part[key].get<std::string>());
  if (!bytes || bytes->size() % 4 != 0) return std::nullopt;
  std::vector<T> out(bytes->size() / 4);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes->data()) + 4 * i;
    // Bytes are joined lowest first, whatever the machine's own order: 00 00 80 3F becomes
    // 0x3F800000, which is 1.0 as a float. The top byte is cast first so that the shift cannot
    // reach an int's sign bit.
    uint32_t w = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    // Copying the bits serves floats and integers alike and avoids reading the word through a
    // pointer of another type.
    std::memcpy(&out[i], &w, 4);
  }
  return out;
}

}  // namespace

std::optional<DecodedFile> decode_baked(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<DecodedFile> {
    if (error) *error = why;
    return std::nullopt;
  };
  auto doc = engine::parse_json(text);
  if (!doc || !doc->is_object()) return fail("not a JSON object");
  if (engine::str_of(*doc, "format") != "pelmora-mesh-1") return fail("format");
  if (engine::str_of(*doc, "winding") != "cw") return fail("winding");
  if (!doc->contains("parts") || !(*doc)["parts"].is_object()) return fail("parts");
  DecodedFile f;
  f.doc = *doc;
  for (const auto& [name, part] : (*doc)["parts"].items()) {
    auto v = words<float>(part, "v");
    auto n = words<float>(part, "n");
    auto c = words<float>(part, "c");
    auto i = words<int32_t>(part, "i");
    if (!v || !n || !c || !i) return fail("missing arrays: " + name);
    if (v->size() % 3 != 0 || n->size() != v->size()) return fail("v/n: " + name);
    size_t count = v->size() / 3;
    if (c->size() != 4 * count) return fail("c: " + name);
    // The count field holds the number of indices, not triangles. Its default of -1 can equal no
    // size, so a part without it is refused.
    if (i->empty() || i->size() % 3 != 0 ||
        engine::int_of(part, "count", -1) != static_cast<int64_t>(i->size()))
      return fail("i/count: " + name);
    DecodedPart p;
    p.name = name;
    for (size_t k = 0; k < count; ++k) {
      p.positions.push_back({(*v)[3 * k], (*v)[3 * k + 1], (*v)[3 * k + 2]});
      p.normals.push_back({(*n)[3 * k], (*n)[3 * k + 1], (*n)[3 * k + 2]});
      p.colors.push_back({(*c)[4 * k], (*c)[4 * k + 1], (*c)[4 * k + 2], (*c)[4 * k + 3]});
    }
    for (int32_t idx : *i) {
      // The negative test comes first because the cast would turn -1 into a huge number. After
      // this check the tests can use indices without testing them again.
      if (idx < 0 || static_cast<size_t>(idx) >= count) return fail("index range: " + name);
    }
    p.indices = *i;
    // Cream weights are optional, but once the key is there a wrong length fails the whole file.
    if (part.contains("m")) {
      auto m = words<float>(part, "m");
      if (!m || m->size() != count) return fail("m: " + name);
      p.cream = *m;
    }
    if (part.contains("u")) {
      auto u = words<float>(part, "u");
      if (!u || u->size() != 2 * count) return fail("u: " + name);
      for (size_t k = 0; k < count; ++k) p.uvs.push_back({(*u)[2 * k], (*u)[2 * k + 1]});
    }
    f.parts.push_back(std::move(p));
  }
  return f;
}

Transform3D rest_transform(const DecodedFile& f, const std::string& part, bool cat_ears) {
  auto starts = [&](const char* s) { return part.rfind(s, 0) == 0; };
  // Names ending in L go to -x and all others to +x, so this is meant for paired parts.
  auto side = [&]() { return part.back() == 'L' ? -1.0 : 1.0; };
  // Head parts are scaled by 1.27 and then lifted: a point at y = 0.5 ends up at 0.635 + 1.66 =
  // 2.295.
  Transform3D head(engine::Basis::from_scale({1.27, 1.27, 1.27}), {0, 1.66, 0.02});
  const Json anchors = engine::obj_of(f.doc, "anchors");
  if (starts("ear")) {
    double s = side();
    Transform3D ear;
    if (cat_ears) {
      ear = Transform3D(engine::Basis::from_axis_angle({0, 0, 1}, -s * 0.18), {s * 0.45, 0.43, 0});
    } else {
      // One pivot serves both ears, with x mirrored by the side. A pivot that does not have three
      // entries falls back to the origin.
      Json p = engine::arr_of(anchors, "ear_pivot");
      double rot = engine::num_of(anchors, "ear_rot");
      Vec3 at = p.size() == 3 ? Vec3(s * p[0].get<double>(), p[1].get<double>(), p[2].get<double>())
                              : Vec3();
      ear = Transform3D(engine::Basis::from_axis_angle({0, 0, 1}, s * rot), at);
    }
    // The tip's offset is applied inside the ear's frame, so it follows the ear's tilt.
    if (starts("earTip"))
      ear = ear * Transform3D::translation({0, engine::num_of(anchors, "ear_tip_y"), 0});
    // The ear transform acts first and the head's second, so ear offsets are scaled with the head.
    return head * ear;
  }
  if (part == "head" || starts("hd_") || starts("face_") || starts("eyeLens") ||
      part == "capBill" || starts("parcel") || part == "visor" || part == "sig_headband" ||
      part == "sig_cap")
    return head;
  if (starts("arm") || starts("sleeve") || starts("sig_pads"))
    return Transform3D::translation({side() * 0.43, 0.97, 0});
  if (starts("foot") || starts("leg") || starts("shoe") || starts("sole") || starts("trim") ||
      starts("pant"))
    return Transform3D::translation({side() * 0.27, 0.29, 0});
  if (part == "tail") return Transform3D::translation({-0.38, 0.5, -0.25});
  // The remaining parts, such as the body and shirt, are already in the model frame.
  return Transform3D();
}

}  // namespace hero_test
