// The class rule under every switch, the hero classes' touches and Rumi.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "src/characters/hero_models.hpp"
#include "src/core/seasonal_visuals.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Json;

// The first cast that fits wins, so a class derived from another in this list has to stand before
// it. A model that fits none of them is "base".
std::string class_of(const AnimalModel* m) {
  if (dynamic_cast<const RumiModel*>(m)) return "Rumi";
  if (dynamic_cast<const KikoModel*>(m)) return "Kiko";
  if (dynamic_cast<const MomoModel*>(m)) return "Momo";
  if (dynamic_cast<const PaoModel*>(m)) return "Pao";
  if (dynamic_cast<const BobaModel*>(m)) return "Boba";
  if (dynamic_cast<const ReferenceModel*>(m)) return "Dizo";
  return "base";
}

// Copies the static argument list when made and puts it back when the test ends, also when an
// ASSERT leaves early. Without it, a "--cp7-momo" would still be in force in later tests.
struct ArgsGuard {
  std::vector<std::string> saved = AnimalModel::user_args;
  ~ArgsGuard() { AnimalModel::user_args = saved; }
};

// The first rows take both ends of each block of six skins, 24 to 53, then the single skins after
// them. The rest try the switches: a hero's own argument sends it to the base model, another
// hero's leaves it alone (50 with "--cp9-kiko" is still Boba), and skin 59 stays Rumi even with
// legacy_models on or v126_enabled off.
TEST(HeroClasses, ClassChoiceUnderEverySwitch) {
  test::SwitchGuard guard;
  ArgsGuard args;
  struct Case {
    int skin;
    std::vector<std::string> args;
    bool legacy, v126;
    const char* want;
  } cases[] = {
      {0, {}, false, true, "base"},
      {23, {}, false, true, "base"},
      {24, {}, false, true, "Dizo"},
      {29, {}, false, true, "Dizo"},
      {30, {}, false, true, "Momo"},
      {35, {}, false, true, "Momo"},
      {36, {}, false, true, "Pao"},
      {41, {}, false, true, "Pao"},
      {42, {}, false, true, "Kiko"},
      {47, {}, false, true, "Kiko"},
      {48, {}, false, true, "Boba"},
      {53, {}, false, true, "Boba"},
      {54, {}, false, true, "Dizo"},
      {55, {}, false, true, "Momo"},
      {56, {}, false, true, "Pao"},
      {57, {}, false, true, "Kiko"},
      {58, {}, false, true, "Boba"},
      {60, {}, false, true, "Dizo"},
      {61, {}, false, true, "Pao"},
      {62, {}, false, true, "Kiko"},
      {59, {}, false, true, "Rumi"},
      {59, {}, true, true, "Rumi"},
      {59, {}, false, false, "Rumi"},
      {24, {"--cp4-niko"}, false, true, "base"},
      {33, {"--cp7-momo"}, false, true, "base"},
      {38, {"--cp8-pao"}, false, true, "base"},
      {45, {"--cp9-kiko"}, false, true, "base"},
      {57, {"--cp9-kiko"}, false, true, "base"},
      {50, {"--cp10-boba"}, false, true, "base"},
      {50, {"--cp9-kiko"}, false, true, "Boba"},
      {30, {}, true, true, "base"},
      {30, {"--legacy-models"}, false, true, "base"},
      {42, {}, false, false, "base"},
  };
  for (const Case& c : cases) {
    // All three settings are assigned for every row, so none is carried over from the row before.
    AnimalModel::user_args = c.args;
    AnimalModel::legacy_models = c.legacy;
    AnimalModel::v126_enabled = c.v126;
    // The model is a temporary that lives to the end of this statement; class_of answers a string,
    // so nothing points into it afterwards.
    EXPECT_EQ(class_of(make_model(c.skin).get()), c.want) << c.skin;
  }
}

// Lets make_model pick the class, as test::built does not, and hands the model to root, so the
// pointer is good only while root lives. The class is chosen from the skin as given, but the build
// gets base_skin of it: 59 makes a Rumi, which is then built as 42.
AnimalModel* build_class(engine::Node3D& root, int skin, const Json& outfit = Json::object()) {
  AnimalModel* m = root.add_child(make_model(skin));
  m->build(SeasonalVisuals::base_skin(skin), outfit);
  return m;
}

TEST(HeroClasses, HappyFacesHiddenEarsAndFiles) {
  test::SwitchGuard guard;
  for (int skin = 30; skin <= 53; ++skin) {
    // A root for each skin, so the models of one round are gone before the next.
    engine::Node3D root;
    AnimalModel* m = build_class(root, skin);
    EXPECT_EQ(m->mood, "happy") << skin;
    EXPECT_NE(m->v126, nullptr) << skin;
    // These four skins must have their ears hidden, and every other skin in the range must show
    // them.
    const bool hidden = skin == 33 || skin == 39 || skin == 49 || skin == 52;
    for (engine::Node3D* e : m->ears) EXPECT_EQ(e->visible, !hidden) << skin;
    // The baked head is two-sided and matte.
    if (auto* head = m->head->get_node_as<engine::MeshInstance3D>("head")) {
      EXPECT_EQ(head->material_override->cull, engine::CullMode::Disabled) << skin;
      EXPECT_NEAR(head->material_override->roughness, 0.83, 1e-12);
    }
  }
  // With Momo's switch off, 33 is the base model on its base file: smug, ears shown.
  ArgsGuard args;
  AnimalModel::user_args = {"--cp7-momo"};
  engine::Node3D root;
  AnimalModel* m = build_class(root, 33);
  EXPECT_EQ(class_of(m), "base");
  EXPECT_EQ(m->mood, "smug");
  ASSERT_FALSE(m->ears.empty());
  for (engine::Node3D* e : m->ears) EXPECT_TRUE(e->visible);
  EXPECT_TRUE(BakedMeshes::cached("data/models/momo_v126.json"));
}

TEST(HeroClasses, DizoReferenceTouches) {
  test::SwitchGuard guard;
  engine::Node3D root;
  AnimalModel* d24 = build_class(root, 24);
  AnimalModel* d25 = build_class(root, 25);
  EXPECT_EQ(d24->head->get_node("shirt"), nullptr);
  // Skin 24 has no shirt node on head or rig and shows its belly, while 25 keeps the shirt.
  EXPECT_EQ(d24->rig->get_node("shirt"), nullptr);
  EXPECT_NE(d24->rig->get_node("belly"), nullptr);
  EXPECT_NE(d25->rig->get_node("shirt"), nullptr);
  // The two heads are compared with each other, so moving both by the same amount does not break
  // this.
  EXPECT_NEAR(d25->head->position.y - d24->head->position.y, 0.065, 1e-9);
  EXPECT_EQ(engine::str_of(*d24->look, "brow"), "happy");
  // The shared look record is untouched.
  EXPECT_EQ((*AnimalModel::LOOKS.find("24"))["top"][0], "jersey");
  auto plain = d24->mat("123456");
  EXPECT_FALSE(plain->rim_enabled);
  EXPECT_NEAR(plain->roughness, 0.82, 1e-12);
  // The key has a prefix before the colour, which keeps this rimless material apart from one made
  // elsewhere for the same hex value.
  EXPECT_TRUE(AnimalModel::mats.count("dizo_m1_plain_1234560"));
  // The +x brow is raised in idle.
  ASSERT_GE(d24->brow_pivots.size(), 2u);
  d24->pose(1.0, "idle");
  d25->pose(1.0, "idle");
  // Index 1 is the brow on the +x side; it must stand more than 0.01 above the other.
  EXPECT_GT(d24->brow_pivots[1]->position.y - d24->brow_pivots[0]->position.y, 0.01);
}

// The strength of the wink picks the eye picture: 0.9 must show WINK and 0.5 only SQUINT.
TEST(HeroClasses, KikoTapWink) {
  test::SwitchGuard guard;
  engine::Node3D root;
  auto* kiko = dynamic_cast<KikoModel*>(build_class(root, 42));
  ASSERT_NE(kiko, nullptr);
  ASSERT_TRUE(kiko->uses_atlas_eyes());
  struct Case {
    double wink;
    EyeFrame frame;
  } cases[] = {{0.9, EyeFrame::WINK}, {0.5, EyeFrame::SQUINT}};
  for (const Case& c : cases) {
    // Set before pose, because pose reads it to choose the frame.
    kiko->tap_wink = c.wink;
    kiko->pose(2.0, "kiko_tap");
    const auto& want = kiko->atlas_eye_materials[static_cast<int>(c.frame)];
    // The frame may be shown on the eyeball or on the happy arc, depending on the face in use, so
    // either is accepted. The pointers are compared: it must be the model's own atlas material.
    const bool shown =
        kiko->eyeballs[0]->material_override == want ||
        static_cast<engine::MeshInstance3D*>(kiko->happy_arcs[0])->material_override == want;
    EXPECT_TRUE(shown) << c.wink;
  }
}

TEST(Rumi, MaskEarsAndStripedTail) {
  test::SwitchGuard guard;
  AnimalModel::legacy_models = true;  // Rumi keeps Kiko's baked file anyway
  engine::Node3D root;
  auto* rumi = dynamic_cast<RumiModel*>(build_class(root, 59));
  ASSERT_NE(rumi, nullptr);
  // Rumi is asked for as 59 but carries the skin number of a Kiko.
  EXPECT_EQ(rumi->skin_id, 42);
  EXPECT_EQ(rumi->species, "fox");
  ASSERT_NE(rumi->v126, nullptr);
  ASSERT_NE(rumi->rumi_head_mesh, nullptr);
  // The mask paints a copy: the shared tinted head stays unpainted.
  auto shared = rumi->v126->mesh("head");
  EXPECT_NE(rumi->rumi_head_mesh->mesh, shared);
  const engine::Color mask = engine::Color::hex(RumiModel::MASK);
  // Smallest distance from any vertex colour to the mask colour, as the sum of the three channel
  // differences. That sum is at most 3 for channels from 0 to 1, so the start value 9 loses to the
  // first vertex.
  auto darkest = [&](const engine::ArrayMesh& m) {
    double best = 9;
    for (const engine::Color& c : m.surface_arrays(0).colors)
      best =
          std::min(best, std::abs(c.r - mask.r) + std::abs(c.g - mask.g) + std::abs(c.b - mask.b));
    return best;
  };
  EXPECT_LT(darkest(*rumi->rumi_head_mesh->mesh), 0.02);
  // The shared head has no vertex near the mask colour, so the paint did not leak into the set
  // other models use.
  EXPECT_GT(darkest(*shared), 0.05);
  EXPECT_EQ(rumi->ear_tips.size(), 0u);
  ASSERT_EQ(rumi->ears.size(), 2u);
  for (engine::Node3D* e : rumi->ears) {
    // Exactly two children, the outer and inner pieces, so no baked ear is left beneath them.
    EXPECT_EQ(e->child_count(), 2);
    EXPECT_NE(e->get_node("RumiEarOuter"), nullptr);
    EXPECT_NE(e->get_node("RumiEarInner"), nullptr);
    EXPECT_EQ(e->scale, engine::Vec3(1, 1, 1));
  }
  // One child only: the striped tail takes the place of the baked one instead of covering it.
  ASSERT_EQ(rumi->tail->child_count(), 1);
  EXPECT_NE(rumi->tail->get_node("RumiStripedTail"), nullptr);
  EXPECT_EQ(engine::str_of(*rumi->look, "fur"), "8a929f");
}

// The tail is a tube of 36 rings with 20 vertices each. The 35 gaps between rings hold 20 quads of
// two triangles, 1400 in all.
TEST(Rumi, TailBandsRadiusAndTip) {
  const engine::MeshArrays a = RumiModel::tail_arrays();
  ASSERT_EQ(a.vertex_count(), 36u * 20u);
  EXPECT_EQ(a.triangle_count(), 35u * 20u * 2u);
  EXPECT_TRUE(a.valid());
  // Nine bands of four rings, fur first and last.
  int bands = 1;
  // Compares the first vertex of each ring with that of the ring before. Eight changes of colour
  // make nine bands.
  for (int i = 1; i < 36; ++i)
    if (!(a.colors[i * 20] == a.colors[(i - 1) * 20])) ++bands;
  EXPECT_EQ(bands, 9);
  EXPECT_EQ(a.colors[0].to_hex(), "8a929f");
  // Ring 4 opens the second band, the first dark one. Ring 35 is in the ninth band, an odd one,
  // and so has the fur colour again.
  EXPECT_EQ(a.colors[4 * 20].to_hex(), "343c48");
  EXPECT_EQ(a.colors[35 * 20].to_hex(), "8a929f");
  // The radius is 0.045 + 0.17 * sin(pi * t)^0.65, so 0.045 at the root and 0.215 in the middle.
  // Near the tip it is scaled down as well: by half at 0.96, giving about 0.0445, and to 0 at 1,
  // where the sine alone would leave a blunt end of 0.045.
  struct Case {
    double t, radius;
  } cases[] = {{0, 0.045},
               {0.5, 0.215},
               {1.0, 0.0},
               {0.96, (0.045 + 0.17 * std::pow(std::sin(std::numbers::pi * 0.96), 0.65)) * 0.5}};
  for (const Case& c : cases) {
    const auto [p, n] = RumiModel::_tail_vertex(c.t, 0.7);
    EXPECT_NEAR((p - RumiModel::_tail_center(c.t)).length(), c.radius, 1e-9) << c.t;
    // Holds at t = 1 too, where the radius is 0 and the normal cannot come from the offset to the
    // centre.
    EXPECT_NEAR(n.length(), 1, 1e-9);
  }
}

}  // namespace
}  // namespace tumblo
