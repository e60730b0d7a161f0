// Sculpted classic and species faces: profiles, parts, patches on the surface, painted art, the
// expression switch and the species pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "src/characters/animal_model.hpp"
#include "src/characters/legacy_face.hpp"
#include "tests/src/characters/test_models.hpp"

namespace tumblo {
namespace {

using engine::Color;
using engine::Json;
using engine::Vec3;

// Counts the node itself and its whole subtree, so a duplicated part shows up as 2, which a lookup
// by name would not reveal.
int count_named(const engine::Node& n, std::string_view name) {
  int c = n.name() == name ? 1 : 0;
  for (const auto& ch : n.children()) c += count_named(*ch, name);
  return c;
}

// Sum of the three channel differences, from 0 to 3 for channels within 0 to 1. Alpha is left out,
// so callers filter on it themselves.
double dist(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels of a painted material within `tol` of `hex`, among the opaque ones.
int pixels_near(const engine::Material& m, const char* hex, double tol = 0.08) {
  const engine::Image& img = *m.albedo_texture;
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Color c = img.get_pixel(x, y);
      if (c.a > 0.9 && dist(c, Color::hex(hex)) < tol) ++n;
    }
  return n;
}

// Counts pixels above the 0.38 alpha cut that the painted materials use, so soft edges that still
// draw are included.
int opaque_pixels(const engine::Material& m) {
  const engine::Image& img = *m.albedo_texture;
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += img.get_pixel(x, y).a > 0.38;
  return n;
}

// Every non-degenerate triangle is clockwise seen from outside (its winding normal points in).
void expect_clockwise(const engine::MeshArrays& a, const char* what) {
  int wrong = 0, total = 0;
  // Adding 2 to i, rather than subtracting from the unsigned size, keeps an empty index list from
  // wrapping round.
  for (size_t i = 0; i + 2 < a.indices.size(); i += 3) {
    const Vec3 p0 = a.positions[a.indices[i]], p1 = a.positions[a.indices[i + 1]],
               p2 = a.positions[a.indices[i + 2]];
    // Example seen from +z: (0,0,0), (0,1,0), (1,0,0) run clockwise and give the cross product
    // (0,0,-1). Against an outward normal of (0,0,1) the dot is -1, so the triangle passes.
    const Vec3 n = (p1 - p0).cross(p2 - p0);
    // The length is twice the triangle's area, so this drops collapsed triangles, whose direction
    // is only rounding noise.
    if (n.length() < 1e-9) continue;
    const Vec3 outward =
        a.normals[a.indices[i]] + a.normals[a.indices[i + 1]] + a.normals[a.indices[i + 2]];
    ++total;
    wrong += n.dot(outward) > 0;
  }
  // Guards against an empty mesh, which would show no wrong triangles without a single one being
  // tested.
  EXPECT_GT(total, 0) << what;
  EXPECT_EQ(wrong, 0) << what << " of " << total;
}

TEST(LegacyFace, PartsAfterBuild) {
  test::SwitchGuard guard;
  // In this table skins 18 and up take the Species names for eyes and mouths, though the head
  // keeps LegacyFace::HEAD_NAME. Only 0 and 1 have a LegacyTail, and 20 to 22 have no ears.
  struct Case {
    int skin;
    bool tail;
    const char* eye_part;
    const char* mouth_prefix;
    size_t ears;
  } cases[] = {
      {0, true, "LegacyEye", "LegacyMouth_", 2},     {1, true, "LegacyEye", "LegacyMouth_", 2},
      {17, false, "LegacyEye", "LegacyMouth_", 2},   {18, false, "SpeciesEye", "SpeciesMouth_", 2},
      {19, false, "SpeciesEye", "SpeciesMouth_", 2}, {20, false, "SpeciesEye", "SpeciesMouth_", 0},
      {21, false, "SpeciesEye", "SpeciesMouth_", 0}, {22, false, "SpeciesEye", "SpeciesMouth_", 0},
      {23, false, "SpeciesEye", "SpeciesMouth_", 2}};
  for (const Case& c : cases) {
    engine::Node3D root;
    auto* m = test::built(root, c.skin, Json::object());
    ASSERT_NE(m->legacy_face, nullptr) << c.skin;
    EXPECT_EQ(count_named(*m->head, LegacyFace::HEAD_NAME), 1) << c.skin;
    EXPECT_EQ(count_named(*m->tail, "LegacyTail"), c.tail ? 1 : 0) << c.skin;
    EXPECT_EQ(count_named(*m->head, c.eye_part), 2) << c.skin;
    EXPECT_EQ(m->ears.size(), c.ears) << c.skin;
    EXPECT_EQ(m->legacy_face->eye_state, "open");
    EXPECT_EQ(m->base_mouth, "card_soft");
    EXPECT_EQ(m->_mouth_now, "card_soft");
    ASSERT_EQ(m->mouths.size(), 3u) << c.skin;
    // The three mouth nodes exist from the start and visibility picks between them, so only
    // card_soft may show after a build.
    for (const auto& [key, node] : m->mouths) {
      EXPECT_EQ(node->name(), c.mouth_prefix + key);
      EXPECT_EQ(node->visible, key == "card_soft") << c.skin << " " << key;
    }
    EXPECT_TRUE(m->eyes.empty());  // no primitive eyes or brows
    EXPECT_TRUE(m->brow_pivots.empty());
  }
  // Only the duck gets head tufts (three fur pieces on top).
  engine::Node3D root;
  auto* duck = test::built(root, 20, Json::object());
  auto* koala = test::built(root, 23, Json::object());
  // Fur-coloured kit pieces on top of the head (merged by the static batching).
  auto tuft_top = [](AnimalModel* m, const char* fur) {
    // The start value stands for no match. The koala therefore passes both when no direct child of
    // its head has the fur colour and when such pieces end below zero.
    double top = -1;
    for (const auto& c : m->head->children())
      if (auto* mi = dynamic_cast<engine::MeshInstance3D*>(c.get()))
        if (mi->material_override->albedo.to_hex() == fur)
          top = std::max(top, mi->aabb().transformed(mi->transform()).end().y);
    return top;
  };
  EXPECT_GT(tuft_top(duck, "ffd84a"), 0.62);
  EXPECT_LT(tuft_top(koala, "a9adbb"), 0);
}

TEST(LegacyFace, ProfilesAreSharedAndEyesSwitchOnce) {
  test::SwitchGuard guard;
  engine::Node3D root;
  auto* a = test::built(root, 0, Json::object());
  auto* b = test::built(root, 0, Json::object());
  // Handles are compared, not contents. Two cats of one skin share the profile, head mesh and head
  // material, so none of these may be edited for a single cat.
  EXPECT_EQ(a->legacy_face->profile(), b->legacy_face->profile());
  auto* ha = a->head->get_node_as<engine::MeshInstance3D>("LegacyHead");
  auto* hb = b->head->get_node_as<engine::MeshInstance3D>("LegacyHead");
  EXPECT_EQ(ha->mesh, hb->mesh);
  EXPECT_EQ(ha->material_override, hb->material_override);
  LegacyFace& face = *a->legacy_face;
  auto* eye = face.eye_parts()[0];
  const auto open = eye->material_override;
  face.set_eyes("open");
  EXPECT_EQ(eye->material_override, open);
  // A switch hands both eye nodes the profile's own blink material, so it has to reach each entry
  // of eye_parts.
  face.set_eyes("blink");
  EXPECT_EQ(face.eye_state, "blink");
  EXPECT_EQ(eye->material_override, face.profile()->eyes.at("blink"));
  EXPECT_EQ(face.eye_parts()[1]->material_override, face.profile()->eyes.at("blink"));
  face.set_eyes("wild");  // unknown: unchanged
  EXPECT_EQ(face.eye_state, "blink");
}

TEST(LegacyFace, ExpressionsFollowTheState) {
  test::SwitchGuard guard;
  struct Case {
    const char* state;
    const char* eyes;
    const char* mouth;
  } cases[] = {{"win", "happy", "happy_soft"}, {"jump", "open", "happy_soft"},
               {"fall", "open", "o"},          {"death", "squint", "o"},
               {"run", "open", "card_soft"},   {"momo_tap", "open", "happy_soft"}};
  for (const Case& c : cases) {
    engine::Rng rng(5);
    engine::Node3D root;
    auto* m = test::built(root, 19, Json::object(), &rng);
    // A blink falling on the last frame would replace the expected eyes, so the next one is put
    // far beyond the one second played (60 steps of 1/60). This must happen before the first pose
    // call.
    m->_next_blink = 1e9;
    for (int i = 1; i <= 60; ++i) m->pose(i / 60.0, c.state, 0, 0, 1.0 / 60);
    EXPECT_EQ(m->legacy_face->eye_state, c.eyes) << c.state;
    EXPECT_EQ(m->_mouth_now, c.mouth) << c.state;
    EXPECT_TRUE(m->mouth(c.mouth)->visible);
  }
}

TEST(LegacyFace, PatchesLieOnTheSculptedSurface) {
  struct Case {
    int skin;
    std::function<double(double, double)> depth;
  } cases[] = {{0, [](double x, double y) { return LegacyFace::front_depth(0, x, y); }},
               {17, [](double x, double y) { return LegacyFace::front_depth(17, x, y); }},
               {22, [](double x, double y) { return LegacySpeciesFace::front_depth(22, x, y); }},
               {23, [](double x, double y) { return LegacySpeciesFace::front_depth(23, x, y); }}};
  for (const Case& c : cases) {
    const auto p = c.skin < 18
                       ? LegacyFace::make_profile(c.skin, "eda34f", "fff0cd")
                       : LegacySpeciesFace::make_species_profile(c.skin, "7fd37a", "e6f6c0");
    const engine::MeshArrays& eye = p->eye_meshes[1]->surface_arrays(0);
    const double lift = c.skin < 18 ? 0.008 : 0.01;
    for (size_t i = 0; i < eye.positions.size(); ++i) {
      const Vec3 v = eye.positions[i];
      // Each vertex keeps the same gap in z from the surface, so the patch follows the curve
      // without coinciding with the head. The normals still point straight ahead and not along
      // that curve.
      EXPECT_NEAR(v.z - c.depth(v.x, v.y), lift, 1e-9) << c.skin;
      EXPECT_EQ(eye.normals[i], Vec3(0, 0, 1));
    }
    // The depth agrees with the sculpted head where the eye sits: the head vertex nearest the
    // patch centre in x-y lies within the grid's sag of the front depth.
    const engine::MeshArrays& head = p->head->surface_arrays(0);
    // The middle entry stands for the patch centre, which holds for a regular grid stored row by
    // row.
    const Vec3 centre = eye.positions[eye.positions.size() / 2];
    double best = 1e9, z = 0;
    for (const Vec3& h : head.positions) {
      // A vertex on the back can share x and y with one on the front, and its depth would mean
      // nothing against front_depth.
      if (h.z <= 0) continue;
      const double d = std::hypot(h.x - centre.x, h.y - centre.y);
      if (d < best) best = d, z = h.z;
    }
    // The distance is bounded first, because the depth comparison after it says little if the
    // nearest vertex is far from the centre.
    EXPECT_LT(best, 0.06) << c.skin;
    EXPECT_NEAR(z, c.depth(centre.x, centre.y), 0.03) << c.skin;
    // Clockwise winding seen from outside, and uv from 0 to 1 with v growing downward.
    expect_clockwise(head, "head");
    // A profile may lack an ear or a tail, as the bunny lacks a tail, so each is checked before
    // use.
    if (p->ear) expect_clockwise(p->ear->surface_arrays(0), "ear");
    if (p->tail) expect_clockwise(p->tail->surface_arrays(0), "tail");
    EXPECT_LT(eye.positions.front().y, 1e9);
    EXPECT_GT(eye.positions.front().y, eye.positions.back().y);
    EXPECT_EQ(eye.uvs.front(), engine::Vec2(0, 0));
    EXPECT_EQ(eye.uvs.back(), engine::Vec2(1, 1));
  }
}

TEST(LegacySpeciesFace, FrogLiftRoundTripAndFittedPieces) {
  for (double x : {0.0, 0.2, 0.39, 0.6})
    for (double y : {-0.4, 0.0, 0.2, 0.35, 0.5}) {
      const double lifted = LegacySpeciesFace::lift(22, x, y);
      // unlift only has to come back within 2 * 0.548 / 2048, about 0.000535, so it cannot be
      // treated as an exact inverse. For skin 19 it must return y unchanged.
      EXPECT_NEAR(LegacySpeciesFace::unlift(22, x, lifted), y, 2 * 0.548 / 2048 + 1e-9)
          << x << " " << y;
      EXPECT_EQ(LegacySpeciesFace::unlift(19, x, y), y);
    }
  // The lift is strong at this point: a y of 0.45 must come out above 0.55.
  EXPECT_GT(LegacySpeciesFace::lift(22, 0.39, 0.45), 0.45 + 0.1);
  // The frog's patches sit high and wide.
  const auto p = LegacySpeciesFace::make_species_profile(22, "7fd37a", "e6f6c0");
  EXPECT_NEAR(p->eye_meshes[0]->aabb().center().y, 0.356, 1e-6);
  EXPECT_NEAR(p->mouth_meshes.at("card_soft")->aabb().size.x, 0.95, 1e-6);
  // A hat hangs on the fitted anchor, glasses at the frog's numbers.
  test::SwitchGuard guard;
  engine::Node3D root;
  auto* frog = test::built(root, 22, *engine::parse_json(R"({"hat":"crown","glasses":"round"})"));
  EXPECT_TRUE(frog->_fitted_frog());
  // The fit node exists on the frog with a hat and not on the bare one built below, so code that
  // looks it up must expect null.
  auto* fit = frog->head->get_node_as<engine::Node3D>("FrogHatFit");
  ASSERT_NE(fit, nullptr);
  EXPECT_TRUE(fit->position.is_equal_approx({0, 0.244, 0}, 1e-12));
  EXPECT_GT(fit->child_count(), 0);
  auto* bare = test::built(root, 22, Json::object());
  EXPECT_EQ(bare->head->get_node("FrogHatFit"), nullptr);
}

TEST(LegacySpeciesFace, EarsBillsAndColours) {
  // Panda ears are dark whatever the fur.
  const auto panda = LegacySpeciesFace::make_species_profile(18, "ff0000", "ffffff");
  // The profile is asked for pure red fur, so using that colour directly would give a red channel
  // of 1 and fail.
  for (const Color& c : panda->ear->surface_arrays(0).colors) EXPECT_LT(c.r, 0.45);
  // Fox ears have dark tips.
  const auto fox = LegacySpeciesFace::make_species_profile(19, "f08a3c", "fff3e3");
  EXPECT_NEAR(fox->ear_anchor.x, 0.438, 1e-12);
  const engine::MeshArrays& ear = fox->ear->surface_arrays(0);
  // The last vertex stands for the tip, so this check depends on the order in which the ear's
  // vertices are stored.
  EXPECT_LT(dist(ear.colors.back(), Color::hex("744737")), 0.2);
  // Bird bills: taller when happy, card_soft has the thinnest seam.
  for (int skin : {20, 21}) {
    const auto p = LegacySpeciesFace::make_species_profile(skin, "ffd84a", "fff3b8");
    EXPECT_FALSE(p->ear);
    const double h_card = p->mouth_meshes.at("card_soft")->aabb().size.y;
    const double h_happy = p->mouth_meshes.at("happy_soft")->aabb().size.y;
    // The happy bill is 2 * 0.017 = 0.034 taller in total, give or take 0.001.
    EXPECT_NEAR(h_happy - h_card, 2 * 0.017, 1e-3) << skin;
    // The seam is vertex colour, not texture, so its thickness is measured as the number of
    // vertices near the seam colour.
    auto seam = [&](const char* state) {
      int n = 0;
      for (const Color& c : p->mouth_meshes.at(state)->surface_arrays(0).colors)
        n += dist(c, Color::hex("9b522d")) < 0.15;
      return n;
    };
    EXPECT_LT(seam("card_soft"), seam("o")) << skin;
    EXPECT_LE(seam("o"), seam("happy_soft")) << skin;
    // Bills carry their colours in the vertices, so this mouth uses the profile's fur material
    // instead of a painted one.
    EXPECT_EQ(p->mouths.at("o"), p->fur);
  }
}

TEST(LegacyFace, PaintedArt) {
  const auto cat0 = LegacyFace::make_profile(0, "eda34f", "fff0cd");
  const auto cat1 = LegacyFace::make_profile(1, "e7e7ef", "b5c5c9");
  const auto bunny = LegacyFace::make_profile(17, "f7ecee", "fff6f6");
  // Forehead stripes only on skin 0.
  EXPECT_GT(pixels_near(*cat0->markings, "ba743e"), 40);
  EXPECT_EQ(pixels_near(*cat1->markings, "ba743e"), 0);
  EXPECT_EQ(pixels_near(*bunny->markings, "ba743e"), 0);
  // Open eyes show the iris; blink and happy only ink and the lid stroke.
  EXPECT_GT(pixels_near(*cat0->eyes.at("open"), "bb7844", 0.15), 20);
  EXPECT_GT(pixels_near(*cat0->eyes.at("open"), "fff4e7"), 60);
  for (const char* closed : {"blink", "happy"}) {
    const auto& m = *cat0->eyes.at(closed);
    // The two colours differ by (109 + 64 + 35) / 255, about 0.82, which is more than twice the
    // 0.12 tolerance, so no pixel is counted as both.
    const int ink = pixels_near(m, "35201f", 0.12), lid = pixels_near(m, "a26042", 0.12);
    EXPECT_GT(ink, 100) << closed;
    // opaque_pixels accepts alpha above 0.38 but pixels_near needs more than 0.9, so soft edges
    // enlarge only the right side, and asking for 80% leaves room for them. Multiplying before
    // dividing keeps integer precision: 1005 * 8 / 10 = 804.
    EXPECT_GT(ink + lid, opaque_pixels(m) * 8 / 10) << closed;
  }
  // Teeth only on the bunny's smiles.
  EXPECT_GT(pixels_near(*bunny->mouths.at("card_soft"), "fff0eb"), 20);
  // The bunny's open mouth must hold no tooth pixel at all, so the tooth colour cannot be reused
  // elsewhere in that picture.
  EXPECT_EQ(pixels_near(*bunny->mouths.at("o"), "fff0eb"), 0);
  EXPECT_EQ(pixels_near(*cat0->mouths.at("card_soft"), "fff0eb"), 0);
  // The bunny's ears stand long and upright; materials cut at 0.38 and draw both sides.
  EXPECT_GT(bunny->ear->aabb().size.y, 0.85);
  EXPECT_FALSE(bunny->tail);
  EXPECT_NEAR(cat0->eyes.at("open")->alpha_scissor_threshold, 0.38, 1e-12);
  EXPECT_TRUE(cat0->eyes.at("open")->unshaded);
  EXPECT_EQ(cat0->eyes.at("open")->cull, engine::CullMode::Disabled);
  // The panda's eye sits on its dark patch.
  const auto panda = LegacySpeciesFace::make_species_profile(18, "f7f5ef", "fbfaf6");
  // The dark patch is painted into the closed-eye picture too, so it does not vanish during a
  // blink.
  EXPECT_GT(pixels_near(*panda->eyes.at("blink"), "473849"), 3000);
}

}  // namespace
}  // namespace tumblo
