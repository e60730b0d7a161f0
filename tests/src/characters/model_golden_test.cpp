// Golden texts of the assembled trees and of the pose channels. Run with TUMBLO_UPDATE_GOLDEN=1 to
// rewrite the committed files after an intended change; a normal run only compares.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "engine/io/files.hpp"
#include "src/characters/animal_model.hpp"
#include "src/characters/hero_models.hpp"
#include "src/characters/legacy_face.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Json;

// Five decimals hide tiny numeric noise. A value such as -0.000001 would print as "-0.00000", so
// the sign is dropped to keep a zero that changes sign from changing the golden text.
std::string fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  std::string s = buf;
  return s == "-0.00000" ? "0.00000" : s;
}

std::string vec(engine::Vec3 v) {
  return fixed(v.x) + "," + fixed(v.y) + "," + fixed(v.z);
}

template <class Map>
std::string key_of(const Map& table, const void* p) {
  // Searches the table by pointer rather than by content, so the text records sharing: a part that
  // stops using the shared object turns from its key into "own". A null pointer gives "-".
  for (const auto& [k, v] : table)
    if (v.get() == p) return k;
  return p ? "own" : "-";
}

// Names, transforms, mesh and material keys, vertex counts and visibility, one node a line.
std::string dump_tree(const engine::Node& n, int depth = 0) {
  std::string out(depth * 2, ' ');
  out += n.name();
  if (auto* n3 = dynamic_cast<const engine::Node3D*>(&n)) {
    out += " p=" + vec(n3->position) + " r=" + vec(n3->rotation) + " s=" + vec(n3->scale);
    // Tells only the node's own flag. A visible child of a hidden node is not marked.
    if (!n3->visible) out += " hidden";
  }
  if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&n)) {
    std::string mesh = key_of(AnimalModel::geometry, mi->mesh.get());
    // The mark replaces whatever the table lookup gave, so a baked mesh reads the same whether or
    // not it is shared.
    if (mi->has_meta("v126_baked")) mesh = "baked";
    out += " mesh=" + mesh +
           " v=" + std::to_string(mi->mesh ? mi->mesh->surface_arrays(0).vertex_count() : 0);
    out += " mat=" + key_of(AnimalModel::mats, mi->material_override.get());
  }
  out += "\n";
  // Children are written in tree order, so swapping two siblings changes the golden text even when
  // the picture stays the same.
  for (const auto& c : n.children()) out += dump_tree(*c, depth + 1);
  return out;
}

// A failure here returns from this function only, not from the test that called it, so the tests
// call it as their last step.
void compare_golden(const std::string& name, const std::string& text) {
  const std::string path = std::string(TUMBLO_FIXTURE_DIR) + "/characters/golden/" + name;
  const char* update = std::getenv("TUMBLO_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites the file. In that mode nothing is compared, and the test
  // passes as long as the write succeeds.
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(engine::write_file(path, text));
    return;
  }
  std::optional<std::string> want = engine::read_file(path);
  ASSERT_TRUE(want) << path << " is missing: run with TUMBLO_UPDATE_GOLDEN=1";
  // Equality of the whole text decides the result; the line scan below only finds the place to
  // report.
  if (*want == text) return;
  // Point at the first differing line.
  std::istringstream a(*want), b(text);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  FAIL() << name << " differs at line " << line << "\nwant: " << la << "\ngot:  " << lb;
}

// A row for test::built, which gets the skin number as it stands, with no mapping to a base skin
// and no seasonal dressing. The label and skin head the row's block in the golden text.
struct Build {
  const char* label;
  int skin;
  bool legacy;
  const char* file;  // a hero-class file through a test model, or none
};

// Built through the class rule with an outfit, then dressed when seasonal.
struct Dressed {
  // Heads the block in the golden text, so renaming a row changes the committed file.
  const char* label;
  int skin;
  const char* outfit;
  bool legacy = false;
};

// Rows are dumped in this order. Those ending in true repeat a build with the legacy switch on,
// such as the two ninja cats, so both ways of assembling one skin are held by the same golden
// file.
constexpr Dressed DRESSED[] = {
    {"ninja cat", 3, "{}"},
    {"ninja cat primitive", 3, "{}", true},
    {"dino cat", 4, "{}"},
    {"pirate cat", 5, "{}"},
    {"wizard cat", 6, "{}"},
    {"space cat", 7, "{}"},
    {"royal cat", 8, "{}"},
    {"bat cat", 9, "{}"},
    {"angel cat", 10, "{}"},
    {"headphones cat", 11, "{}"},
    {"samurai cat", 12, "{}"},
    {"caped cat", 13, "{}"},
    {"crowned cat", 14, "{}"},
    {"classic cat primitive", 0, "{}", true},
    {"bunny primitive", 17, "{}", true},
    {"frog with a crown and glasses", 22, R"({"hat":"crown","glasses":"round","head":"flower"})"},
    {"frog primitive with a crown", 22, R"({"hat":"crown","glasses":"round"})", true},
    {"cat in fairy wings and a rocket", 2, R"({"wings":"fairy","backpack":"rocket"})"},
    {"dizo in a cape with phoenix wings", 24, R"({"body":"cape","wings":"phoenix"})"},
    {"momo with a cap", 30, R"({"hat":"cap","glasses":"sunglasses"})"},
    {"kiko with bat wings", 42, R"({"wings":"bat"})"},
    {"boba with heart glasses", 48, R"({"glasses":"heart"})"},
    {"rumi", 59, "{}"},
    {"rumi primitive switches", 59, "{}", true},
};

// Appends to the caller's text, first the listed rows and then a plain build of each skin from 24
// to 62, which adds 39 blocks.
void add_dressed(std::string& text) {
  for (const Dressed& d : DRESSED) {
    // The switch is a static of the class, shared by all models, so it is set for each row before
    // the model is made.
    AnimalModel::legacy_models = d.legacy;
    // Owns the model through the tree, so each row's tree is gone before the next one is built.
    engine::Node3D root;
    AnimalModel* m = root.add_child(make_model(d.skin));
    m->build(SeasonalVisuals::base_skin(d.skin), *engine::parse_json(d.outfit));
    const bool seasonal = SeasonalVisuals::base_skin(d.skin) != d.skin;
    if (seasonal) SeasonalVisuals::attach(m, d.skin);
    text +=
        "== " + std::string(d.label) + " (skin " + std::to_string(d.skin) + ")\n" + dump_tree(*m);
  }
  // The last row of the table leaves the switch on; without this reset the loop below would build
  // its skins in legacy mode.
  AnimalModel::legacy_models = false;
  for (int skin = 24; skin <= 62; ++skin) {
    engine::Node3D root;
    AnimalModel* m = root.add_child(make_model(skin));
    m->build(SeasonalVisuals::base_skin(skin), Json::object());
    if (SeasonalVisuals::base_skin(skin) != skin) SeasonalVisuals::attach(m, skin);
    text += "== class build (skin " + std::to_string(skin) + ")\n" + dump_tree(*m);
  }
}

// FNV-1a of an array's bytes, as hex.
template <class T>
std::string hash_of(const std::vector<T>& v) {
  // Each byte is mixed in by XOR and then a multiply, so order matters as well as content;
  // unsigned overflow wraps as intended. An empty array returns the starting value, printed as
  // hex.
  uint64_t h = 1469598103934665603ull;
  // Reads the elements as raw memory, so T must have no padding or pointers, and the result
  // depends on the element's size and the machine's byte order.
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  for (size_t i = 0; i < v.size() * sizeof(T); ++i) h = (h ^ p[i]) * 1099511628211ull;
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Positions rounded to 1e-5 so the hash does not hang on the last bit of a float.
std::vector<int64_t> rounded(const std::vector<engine::Vec3>& ps) {
  // Holds x, y and z in turn for each vector: 0.123456 becomes 12346. As integers, 0 and -0 are
  // also the same.
  std::vector<int64_t> out;
  for (engine::Vec3 p : ps)
    for (double c : {p.x, p.y, p.z}) out.push_back(std::llround(c * 1e5));
  return out;
}

// Each skin appears with the legacy switch that its row names. Skin 24 is listed both ways, which
// pins the two assemblies of the same hero.
constexpr Build BUILDS[] = {
    {"classic cat", 0, false, nullptr},
    {"plain cat", 1, false, nullptr},
    {"grey cat", 2, false, nullptr},
    {"bunny", 17, false, nullptr},
    {"panda", 18, false, nullptr},
    {"fox", 19, false, nullptr},
    {"duck", 20, false, nullptr},
    {"penguin", 21, false, nullptr},
    {"frog", 22, false, nullptr},
    {"koala", 23, false, nullptr},
    {"legacy dizo", 24, true, nullptr},
    {"legacy dizo mythic", 29, true, nullptr},
    {"legacy momo legend", 34, true, nullptr},
    {"legacy kiko mythic", 47, true, nullptr},
    {"legacy boba epic", 51, true, nullptr},
    {"dizo base", 24, false, nullptr},
    {"dizo base epic", 27, false, nullptr},
    {"momo base", 30, false, nullptr},
    {"pao base", 36, false, nullptr},
    {"kiko base", 42, false, nullptr},
    {"boba base mythic", 53, false, nullptr},
};

TEST(ModelGolden, AssembledTrees) {
  // Declared first so that it covers the whole test, which changes the static switch from row to
  // row.
  test::SwitchGuard guard;
  std::string text;
  for (const Build& b : BUILDS) {
    AnimalModel::legacy_models = b.legacy;
    engine::Node3D root;
    auto* m = test::built(root, b.skin, Json::object());
    text +=
        "== " + std::string(b.label) + " (skin " + std::to_string(b.skin) + ")\n" + dump_tree(*m);
  }
  add_dressed(text);
  compare_golden("assembly.txt", text);
}

TEST(ModelGolden, SculptedProfileMeshes) {
  test::SwitchGuard guard;
  std::string text;
  for (int skin = 0; skin <= 23; ++skin) {
    engine::Node3D root;
    auto* m = test::built(root, skin, Json::object());
    const LegacyFace::Profile* p = m->legacy_face ? m->legacy_face->profile() : nullptr;
    // Skins without a sculpted profile add no lines, and neither do those the kitty face covers.
    if (!p || LegacyKittyFace::covers(skin)) continue;
    auto line = [&](const std::string& name, const std::shared_ptr<engine::ArrayMesh>& mesh) {
      // A part the profile lacks writes nothing, so losing or gaining a part shows up as a missing
      // or extra line.
      if (!mesh) return;
      const engine::MeshArrays& a = mesh->surface_arrays(0);
      // Four numbers for each vertex colour, rounded like the positions so that float noise stays
      // out of the hash.
      std::vector<int64_t> colours;
      for (const engine::Color& c : a.colors)
        for (double ch : {c.r, c.g, c.b, c.a}) colours.push_back(std::llround(ch * 1e5));
      std::vector<int64_t> uvs;
      for (engine::Vec2 uv : a.uvs)
        uvs.insert(uvs.end(), {std::llround(uv.x * 1e5), std::llround(uv.y * 1e5)});
      // The counts are written beside the hashes so that a mismatch says what kind of change it
      // is: different counts mean new topology, while equal counts with a new pos hash mean that
      // vertices moved.
      text += "skin " + std::to_string(skin) + " " + name +
              " v=" + std::to_string(a.vertex_count()) +
              " t=" + std::to_string(a.triangle_count()) + " pos=" + hash_of(rounded(a.positions)) +
              " nrm=" + hash_of(rounded(a.normals)) + " col=" + hash_of(colours) +
              " uv=" + hash_of(uvs) + " idx=" + hash_of(a.indices) + "\n";
    };
    line("head", p->head);
    line("ear", p->ear);
    line("tail", p->tail);
    line("eyeL", p->eye_meshes[0]);
    line("eyeR", p->eye_meshes[1]);
    for (const auto& [state, mesh] : p->mouth_meshes) line("mouth_" + state, mesh);
    line("markings", p->markings_mesh);
  }
  compare_golden("profiles.txt", text);
}

constexpr const char* STATES[] = {"idle",     "run",      "jump",    "fall",     "surprise",
                                  "tumble",   "recover",  "win",     "death",    "angry",
                                  "dizo_tap", "momo_tap", "pao_tap", "kiko_tap", "boba_tap"};

// Four subjects, two rates, fifteen states and six samples give 720 lines. The sample times are
// the same at both rates, so the two blocks of a state can be read side by side.
TEST(ModelGolden, PoseTraceAtSixtyAndTwentyPosesPerSecond) {
  test::SwitchGuard guard;
  struct Subject {
    const char* label;
    int skin;
    const char* file;
  } subjects[] = {{"classic cat", 0, nullptr},
                  {"duck", 20, nullptr},
                  {"dizo base", 24, nullptr},
                  {"momo class file", 30, "data/models/momo_cp8.json"}};
  std::string text;
  for (const Subject& s : subjects) {
    for (int rate : {60, 20}) {
      for (const char* state : STATES) {
        // A new generator with the same seed and a new model for each trace, so no spring or
        // random draw carries over and adding a state leaves the other traces alone. It is
        // declared before the root so that it outlives the model that uses it.
        engine::Rng rng(77);
        engine::Node3D root;
        AnimalModel* m = s.file ? static_cast<AnimalModel*>(test::built<test::FileModel>(
                                      root, s.skin, Json::object(), s.file, &rng))
                                : test::built(root, s.skin, Json::object(), &rng);
        const double dt = 1.0 / rate;
        const int every = rate / 4;  // four samples per second
        // Runs for 1.5 seconds: 90 poses at 60 per second with a sample every 15, or 30 poses at
        // 20 with a sample every 5.
        for (int i = 1; i <= rate * 3 / 2; ++i) {
          m->pose(i * dt, state, 0, 0, dt);
          // Skips only the writing. The pose above must run on each step, because the motion
          // builds up from one call to the next by dt.
          if (i % every) continue;
          text += std::string(s.label) + " " + std::to_string(rate) + " " + state +
                  " t=" + fixed(i * dt) + ":";
          for (const auto& [ch, v] : m->spring_values()) text += " " + ch + "=" + fixed(v);
          text += " lid=" + fixed(m->_face.lid) + " by=" + fixed(m->_face.by) +
                  " wide=" + fixed(m->_face.wide) + " mouth=" + m->_mouth_now + "\n";
        }
      }
    }
  }
  compare_golden("pose_trace.txt", text);
}

}  // namespace
}  // namespace tumblo
