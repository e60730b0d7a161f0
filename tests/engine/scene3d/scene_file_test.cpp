/*
 * Loads scenes from JSON and checks both the nodes that come out and the reasons given for broken
 * documents. The embedded scene passes through the parser and load_scene, which returns an owned
 * root with an animation player beneath it. Seeking that player writes straight into the nodes, so
 * the test reads positions, angles, visibility and light energy from them. At the end the root
 * moves into a viewport, which collects it like a scene built in code. The rejection table
 * compares the error text word for word.
 */
#include "engine/scene3d/scene_file.hpp"

#include <gtest/gtest.h>

#include "engine/math/math_util.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "engine/scene3d/sub_viewport.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

using namespace engine;

namespace {

// The first node becomes the root. Nodes without a parent entry are found beneath it, and a parent
// has to be listed before its children. Angles are written in degrees, both in nodes and in
// rotation keys.
const char* INTRO = R"({
  "format": "tumblo-scene-1",
  "materials": {
    "violet": {"albedo": "7a4cff", "emission": "b48cff", "emission_energy": 1.5, "transparency": "alpha", "alpha": 0.8, "cull": "none"},
    "stone": {"albedo": "d8d0c0", "roughness": 0.7, "rim": 0.5, "rim_tint": 0.3}
  },
  "nodes": [
    {"name": "Intro", "type": "Node3D"},
    {"name": "Env", "type": "WorldEnvironment", "background": "000000", "background_alpha": 0, "ambient": "f3e6ef", "ambient_energy": 0.5, "tone_map": "filmic"},
    {"name": "Key", "type": "DirectionalLight3D", "rotation": [-40, -35, 0], "color": "fff0d8", "energy": 1.0},
    {"name": "Cam", "type": "Camera3D", "position": [0, 1, 6], "fov": 30, "current": true},
    {"name": "Logo", "type": "MeshInstance3D", "mesh": {"primitive": "box", "size": [2, 1, 0.3]}, "material": "stone"},
    {"name": "VioletRim", "type": "MeshInstance3D", "parent": "Logo", "position": [0, 0, 0.2],
     "mesh": {"primitive": "torus", "inner_radius": 1.0, "outer_radius": 1.1, "rings": 48, "ring_segments": 8},
     "material": "violet", "rotation": [90, 0, 0], "visible": true}
  ],
  "animations": {
    "reveal": {"length": 2.1, "tracks": [
      {"node": "Logo", "property": "position", "keys": [{"t": 0, "v": [0, -1, 0]}, {"t": 1, "v": [0, 0, 0]}]},
      {"node": "Logo", "property": "rotation", "interp": "smooth", "keys": [{"t": 0, "v": [0, -90, 0]}, {"t": 2.1, "v": [0, 0, 0]}]},
      {"node": "VioletRim", "property": "visible", "interp": "step", "keys": [{"t": 0, "v": false}, {"t": 0.5, "v": true}]},
      {"node": "Key", "property": "energy", "keys": [{"t": 0, "v": 0}, {"t": 2, "v": 1.2}]}
    ]}
  }
})";

}  // namespace

TEST(SceneFile, LoadsNodesMaterialsAndANamedAnimationThatSeeks) {
  std::string error;
  // The caller owns the returned root; the pointers looked up below are borrowed from it.
  auto root = load_scene(Json::parse(INTRO), &error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->name(), "Intro");
  auto* rim = root->find_as<MeshInstance3D>("VioletRim");
  ASSERT_TRUE(rim);
  EXPECT_EQ(rim->parent()->name(), "Logo");
  // 90 degrees in the document, radians in the node.
  EXPECT_NEAR(rim->rotation.x, PI / 2, 1e-12);
  ASSERT_TRUE(rim->material_override);
  EXPECT_TRUE(rim->material_override->is_transparent());
  EXPECT_EQ(rim->material_override->cull, CullMode::Disabled);
  // Comparing pointers works because the loader takes primitives from the shared cache, where
  // equal parameters give the same mesh.
  EXPECT_EQ(rim->mesh, PrimitiveCache::shared().torus(1.0, 1.1, 48, 8));
  auto* env = root->find_as<WorldEnvironment>("Env");
  ASSERT_TRUE(env);
  EXPECT_EQ(env->environment.background.a, 0.0);
  EXPECT_EQ(env->environment.tone_map, ToneMap::Filmic);
  EXPECT_TRUE(root->find_as<Camera3D>("Cam")->current);

  // The document lists no such node; the loader adds the player under this name for the
  // animations.
  auto* player = root->find_as<AnimationPlayer3D>("AnimationPlayer");
  ASSERT_TRUE(player);
  EXPECT_FALSE(player->play("missing"));
  ASSERT_TRUE(player->play("reveal"));
  auto* logo = root->find_as<Node3D>("Logo");
  auto* key = root->find_as<DirectionalLight3D>("Key");
  // Expected values at time t. The smooth track eases with u²(3 - 2u), where u is t / 2.1. At 0.5
  // s u is about 0.238 and the eased part about 0.143, so the yaw is near -77.1 degrees. Energy is
  // linear, 0.5 / 2 · 1.2 = 0.3.
  struct Case {
    double t;
    double logo_y;
    double yaw_deg;
    // A step track holds its value until the next key and switches exactly on it: still hidden at
    // 0.25, visible at 0.5.
    bool rim_visible;
    double energy;
  } cases[] = {{0.0, -1.0, -90, false, 0.0},   {0.5, -0.5, -90 + 90 * (0.5 / 2.1) * (0.5 / 2.1) * (3 - 2 * (0.5 / 2.1)), true, 0.3},
               {0.25, -0.75, -90 + 90 * (0.25 / 2.1) * (0.25 / 2.1) * (3 - 2 * (0.25 / 2.1)), false, 0.15},
               {2.1, 0.0, 0, true, 1.2},       {9.0, 0.0, 0, true, 1.2}};
  // The times go back from 0.5 to 0.25 on purpose of the check: a seek must set the state for its
  // time from the keys alone, so the rim has to hide again. Past its last key a track holds that
  // value, as the logo does after 1 s.
  for (const Case& c : cases) {
    player->seek(c.t);
    EXPECT_NEAR(logo->position.y, c.logo_y, 1e-9) << c.t;
    EXPECT_NEAR(rad_to_deg(logo->rotation.y), c.yaw_deg, 1e-9) << c.t;
    EXPECT_EQ(rim->visible, c.rim_visible) << c.t;
    EXPECT_NEAR(key->energy, c.energy, 1e-9) << c.t;
  }
  EXPECT_EQ(player->position(), 2.1);  // clamped to the length

  // Playing advances with the frames and stops at the end.
  player->play("reveal");
  player->process(1.0);
  EXPECT_NEAR(logo->position.y, 0.0, 1e-9);
  // Six seconds in total run past the 2.1 second length, so the animation ends instead of looping.
  player->process(5.0);
  EXPECT_FALSE(player->playing());

  // The loaded scene renders in a viewport like any other world.
  SubViewport vp;
  // Ownership moves to the viewport and root is empty from here on. The nodes themselves stay in
  // place.
  vp.add_child(std::move(root));
  RenderScene scene = vp.collect_scene();
  // The logo and its rim. The rim counts because the animation stopped at its end, where the step
  // track has made it visible; before 0.5 s there would be one item.
  EXPECT_EQ(scene.items.size(), 2u);
  EXPECT_EQ(scene.lights.size(), 1u);
  EXPECT_EQ(scene.camera.fov, 30);
}

TEST(SceneFile, RejectsBrokenDocumentsWithAReason) {
  // Each document breaks one rule, and its reason names the node or animation at fault. The two
  // animation rows have keys without a value, yet the unknown node and the key order are the
  // reasons expected.
  struct Case {
    const char* doc;
    const char* reason;
  } cases[] = {
      {R"({"format": "other"})", "not a tumblo-scene-1 document"},
      {R"({"format": "tumblo-scene-1", "nodes": []})", "no nodes"},
      {R"({"format": "tumblo-scene-1", "nodes": [{"name": "A"}, {"name": "A"}]})", "duplicate node name \"A\""},
      {R"({"format": "tumblo-scene-1", "nodes": [{"name": "A"}, {"name": "B", "parent": "C"}]})",
       "B: parent \"C\" is not defined before it"},
      {R"({"format": "tumblo-scene-1", "nodes": [{"name": "A"}, {"name": "M", "type": "MeshInstance3D", "mesh": {"primitive": "blob"}}]})",
       "M: unknown primitive \"blob\""},
      {R"({"format": "tumblo-scene-1", "nodes": [{"name": "A"}, {"name": "M", "type": "MeshInstance3D", "mesh": {"primitive": "box"}, "material": "x"}]})",
       "M: unknown material \"x\""},
      {R"({"format": "tumblo-scene-1", "nodes": [{"name": "A"}], "animations": {"r": {"tracks": [{"node": "Z", "property": "position", "keys": [{"t": 0}]}]}}})",
       "r: track of unknown node \"Z\""},
      {R"({"format": "tumblo-scene-1", "nodes": [{"name": "A"}], "animations": {"r": {"tracks": [{"node": "A", "property": "position", "keys": [{"t": 1}, {"t": 0}]}]}}})",
       "r: keys out of order"},
      {R"({"format": "tumblo-scene-1", "nodes": [{"name": "A", "type": "Sprite"}]})", "A: unknown type \"Sprite\""},
  };
  for (const Case& c : cases) {
    // A fresh string for each document, so a message left from the previous one can't satisfy the
    // comparison.
    std::string error;
    EXPECT_FALSE(load_scene(Json::parse(c.doc), &error)) << c.doc;
    EXPECT_EQ(error, c.reason);
  }
  std::string error;
  // An unreadable file fails before any parsing, and its message carries the path instead of a
  // node name.
  EXPECT_FALSE(load_scene_file("/nonexistent/scene.json", &error));
  EXPECT_EQ(error, "cannot read /nonexistent/scene.json");
}
