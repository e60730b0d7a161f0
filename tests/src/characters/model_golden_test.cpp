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
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Json;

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
    if (!n3->visible) out += " hidden";
  }
  if (auto* mi = dynamic_cast<const engine::MeshInstance3D*>(&n)) {
    std::string mesh = key_of(AnimalModel::geometry, mi->mesh.get());
    if (mi->has_meta("v126_baked")) mesh = "baked";
    out += " mesh=" + mesh +
           " v=" + std::to_string(mi->mesh ? mi->mesh->surface_arrays(0).vertex_count() : 0);
    out += " mat=" + key_of(AnimalModel::mats, mi->material_override.get());
  }
  out += "\n";
  for (const auto& c : n.children()) out += dump_tree(*c, depth + 1);
  return out;
}

void compare_golden(const std::string& name, const std::string& text) {
  const std::string path = std::string(TUMBLO_FIXTURE_DIR) + "/characters/golden/" + name;
  const char* update = std::getenv("TUMBLO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(engine::write_file(path, text));
    return;
  }
  std::optional<std::string> want = engine::read_file(path);
  ASSERT_TRUE(want) << path << " is missing: run with TUMBLO_UPDATE_GOLDEN=1";
  if (*want == text) return;
  // Point at the first differing line.
  std::istringstream a(*want), b(text);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  FAIL() << name << " differs at line " << line << "\nwant: " << la << "\ngot:  " << lb;
}

struct Build {
  const char* label;
  int skin;
  bool legacy;
  const char* file;  // a hero-class file through a test model, or none
};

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
  test::SwitchGuard guard;
  std::string text;
  for (const Build& b : BUILDS) {
    AnimalModel::legacy_models = b.legacy;
    engine::Node3D root;
    auto* m = test::built(root, b.skin, Json::object());
    text +=
        "== " + std::string(b.label) + " (skin " + std::to_string(b.skin) + ")\n" + dump_tree(*m);
  }
  compare_golden("assembly.txt", text);
}

constexpr const char* STATES[] = {"idle",     "run",      "jump",    "fall",     "surprise",
                                  "tumble",   "recover",  "win",     "death",    "angry",
                                  "dizo_tap", "momo_tap", "pao_tap", "kiko_tap", "boba_tap"};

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
        engine::Rng rng(77);
        engine::Node3D root;
        AnimalModel* m = s.file ? static_cast<AnimalModel*>(test::built<test::FileModel>(
                                      root, s.skin, Json::object(), s.file, &rng))
                                : test::built(root, s.skin, Json::object(), &rng);
        const double dt = 1.0 / rate;
        const int every = rate / 4;  // four samples per second
        for (int i = 1; i <= rate * 3 / 2; ++i) {
          m->pose(i * dt, state, 0, 0, dt);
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
