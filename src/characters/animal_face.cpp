// Eyes, brows and the per-pose face update: lids, blinks, glances, brows and the mouth switch.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>

#include "engine/core/log.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "src/characters/animal_model.hpp"
#include "src/characters/legacy_face.hpp"

namespace tumblo {

namespace {

constexpr double PI = std::numbers::pi;
constexpr const char* EYE_DARK = "2a1b18";
constexpr const char* PUPIL = "140c0a";

// Resizes the direct children instead of the pivot, because _update_face overwrites the scale of
// each eye pivot and would undo a factor stored there. Deeper nodes inherit the change.
void scale_children(engine::Node3D* pivot, double f) {
  for (const auto& c : pivot->children()) {
    if (auto* n = dynamic_cast<engine::Node3D*>(c.get())) {
      n->position = n->position * f;
      n->scale = n->scale * f;
    }
  }
}

// Prints an eye-atlas fallback once per atlas name.
void atlas_note(const std::string& atlas, std::string_view why) {
  static std::set<std::string> printed;
  // The reason is not part of the key, so a second, different failure of the same atlas stays
  // silent.
  if (!printed.insert(atlas).second) return;
  const std::string line =
      "[V12.6] atlas mata " + atlas + " " + std::string(why) + ": mata primitif";
  engine::print_line(line);
  engine::print_error(line);
}

}  // namespace

// Returns false whenever the atlas eye cannot be made, and _build_eye then goes on with the
// primitive one. Nothing is added to the head or the eye lists before the last failure check.
bool AnimalModel::_build_atlas_eye(int side) {
  if (!v126) return false;
  auto it = v126->anchors.find("cp21c_atlas");
  if (it == v126->anchors.end() || !it->is_string()) return false;
  const std::string atlas = it->get<std::string>();
  const char* lens_name = side < 0 ? "eyeLensL" : "eyeLensR";
  // Both lenses are required whichever side is being built, so a set with one lens cannot give one
  // atlas eye and one primitive eye.
  if (!v126->mesh("eyeLensL") || !v126->mesh("eyeLensR")) {
    atlas_note(atlas, "tanpa eyeLensL/eyeLensR");
    return false;
  }
  // The first eye fills the model's frame list and the second reuses it. The cache is keyed by
  // atlas name and also stores an empty list after a failed load, so later lookups fall back
  // without reading the file again.
  if (atlas_eye_materials.empty()) {
    auto cached = eye_atlas_cache.find(atlas);
    if (cached == eye_atlas_cache.end()) {
      std::vector<std::shared_ptr<engine::Material>> frames;
      std::optional<engine::Image> img;
      // Names are file names inside the atlas folder, never paths.
      if (atlas.find('/') == std::string::npos && atlas.find("..") == std::string::npos &&
          !atlas.empty())
        img = engine::load_png(engine::asset_path("assets/cp21c_eyes/" + atlas + ".png"));
      if (img && img->width > 0 && img->height > 0) {
        auto tex = std::make_shared<const engine::Image>(std::move(*img));
        const int count = v126->anchors.contains("cp21c_right_open") ? 6 : 5;
        for (int i = 0; i < count; ++i) {
          auto m = std::make_shared<engine::Material>();
          m->albedo_texture = tex;
          m->unshaded = true;
          m->transparency = engine::Transparency::AlphaScissor;
          m->alpha_scissor_threshold = 0.42;
          m->filter = engine::TextureFilter::LinearMipmap;
          m->texture_repeat = false;
          m->cull = engine::CullMode::Back;
          m->uv1_scale = {1.0 / 3, 0.5, 1};
          // The atlas is a grid of three columns and two rows: frame 4 starts at u 1/3, v 0.5. The
          // list order must match the numeric values of EyeFrame, which _show_atlas_eye uses as
          // indices.
          m->uv1_offset = {(i % 3) / 3.0, i >= 3 ? 0.5 : 0.0, 0};
          frames.push_back(std::move(m));
        }
      } else {
        atlas_note(atlas, "tidak dapat dibaca");
      }
      cached = eye_atlas_cache.emplace(atlas, std::move(frames)).first;
    }
    if (cached->second.empty()) return false;
    atlas_eye_materials = cached->second;
  }
  auto* pivot = head->make_child<engine::Node3D>(side < 0 ? "AtlasEyeL" : "AtlasEyeR");
  eyes.push_back(pivot);
  auto mesh = v126->mesh(lens_name);
  auto* open = pivot->make_child<engine::MeshInstance3D>(lens_name, mesh);
  open->material_override = atlas_eye_materials[0];
  open->cast_shadow = false;
  open->set_meta("v126_baked", true);
  eyeballs.push_back(open);
  // A second instance of the same lens shows the closed frames. It goes into happy_arcs at the
  // same index as its open twin in eyeballs, and _show_atlas_eye relies on that pairing.
  auto* closed =
      pivot->make_child<engine::MeshInstance3D>(std::string(lens_name) + "_closed", mesh);
  closed->material_override = atlas_eye_materials[0];
  closed->cast_shadow = false;
  closed->visible = false;
  closed->set_meta("v126_baked", true);
  happy_arcs.push_back(closed);
  return true;
}

// Each primitive eye adds one entry to eyes, eyeballs, look_nodes, lids and happy_arcs, so one
// index means the same eye in all of them. _update_face mirrors index 0 as the left eye, so side
// -1 must be built first.
void AnimalModel::_build_eye(int side, std::string_view fur) {
  if (_build_atlas_eye(side)) return;
  // A model whose first eye fell back keeps primitive eyes on both sides.
  const bool baked = v126 != nullptr;
  const bool polish = _dizo_polish();
  const bool frog = species == "frog";
  auto* pivot = head->make_child<engine::Node3D>(side < 0 ? "EyeL" : "EyeR");
  pivot->position =
      frog ? engine::Vec3{0.3 * side, 0.45, 0.33} : engine::Vec3{0.27 * side, 0.03, 0.443};
  eyes.push_back(pivot);
  if (frog) sphere(pivot, {0, -0.03, -0.12}, {0.44, 0.44, 0.34}, fur);

  engine::MeshInstance3D* ball = nullptr;
  if (polish) {
    ball = sphere(pivot, {0, 0, 0}, {0.325, 0.39, 0.1}, EYE_DARK);
    ball->material_override = _own_copy(EYE_DARK, 0.3);
  } else {
    ball = sphere(pivot, {0, 0, 0}, {0.3, 0.37, baked ? 0.1 : 0.13}, EYE_DARK);
  }
  eyeballs.push_back(ball);

  // Iris, pupil and highlights hang under one node, so a glance moves them together and a closing
  // lid can hide them at once.
  auto* look_node = pivot->make_child<engine::Node3D>("look");
  look_nodes.push_back(look_node);
  // The iris colour is chosen in order: glow from the look record, skin 2, the polished colour,
  // the baked set's anchor, then the default. Only a glowing iris is lit.
  const bool glowing = look && engine::str_of(*look, "eyes") == "glow";
  std::string iris_col = "7a4a2c";
  if (glowing)
    iris_col = look ? engine::str_of(*look, "glow", "ffffff") : "ffffff";
  else if (skin_id == 2)
    iris_col = "dfb24f";
  else if (polish)
    iris_col = "b97938";
  else if (baked) {
    auto a = v126->anchors.find("iris");
    iris_col = a != v126->anchors.end() && a->is_string() ? a->get<std::string>() : "a5662a";
  }
  engine::MeshInstance3D* iris = nullptr;
  if (polish)
    iris = sphere(look_node, {0, -0.032, 0.052}, {0.235, 0.255, 0.05}, iris_col);
  else if (baked)
    iris = sphere(look_node, {0, -0.05, 0.036}, {0.22, 0.24, 0.05}, iris_col);
  else
    iris = sphere(look_node, {0, -0.055, 0.046}, {0.19, 0.2, 0.05}, iris_col);
  if (glowing)
    _lit(iris, iris_col, 1.6);
  else if (polish)
    iris->material_override = _own_copy(iris_col, 0.38);
  if (polish)
    sphere(look_node, {0, -0.02, 0.072}, {0.12, 0.155, 0.031}, PUPIL)->material_override =
        _own_copy(PUPIL, 0.4);
  else if (baked)
    sphere(look_node, {0, -0.045, 0.05}, {0.1, 0.125, 0.03}, PUPIL);
  else
    sphere(look_node, {0, -0.05, 0.058}, {0.11, 0.12, 0.03}, PUPIL);
  if (polish) {
    _lit(sphere(look_node, {-0.05, 0.065, 0.091}, {0.105, 0.112, 0.025}, "ffffff"), "ffffff", 0.28);
    _lit(sphere(look_node, {0.055, -0.08, 0.088}, {0.045, 0.045, 0.018}, "ffffff"), "ffffff", 0.18);
  } else if (baked) {
    _lit(sphere(look_node, {-0.05, 0.065, 0.066}, {0.085, 0.095, 0.025}, "ffffff"), "ffffff", 0.28);
    _lit(sphere(look_node, {0.055, -0.08, 0.066}, {0.04, 0.04, 0.018}, "ffffff"), "ffffff", 0.18);
  } else {
    _lit(sphere(look_node, {-0.055, 0.07, 0.07}, {0.12, 0.13, 0.03}, "ffffff"), "ffffff", 0.45);
    _lit(sphere(look_node, {0.06, -0.085, 0.072}, {0.055, 0.055, 0.02}, "ffffff"), "ffffff", 0.35);
  }

  // Starts hidden; _update_face later rewrites the skin's size and height and the lash height from
  // the lid amount, so the values here only hold until the first update.
  auto* lid = pivot->make_child<engine::Node3D>("lid");
  lid->visible = false;
  const std::string lid_col = species == "panda" ? "2b2d36" : std::string(fur);
  auto* skin = sphere(lid, {0, 0.185, baked ? 0.104 : 0.0}, {0.34, 0.2, 0.134}, lid_col);
  if (polish) skin->material_override = _own_copy(lid_col, 0.9);
  auto* lash = lid->make_child<engine::Node3D>("lash");
  lash->position = {0, 0.185, 0};
  box(lash, {0, 0, 0.062}, {0.27, 0.022, 0.012}, EYE_DARK);
  lids.push_back(Lid{lid, skin, lash});

  auto* arc = pivot->make_child<engine::Node3D>("happy");
  arc->visible = false;
  if (polish) {
    // A curved stroke of 12 short segments along y = −0.025 + 0.07·sin(πu).
    auto m = _own_copy(EYE_DARK, 0.9);
    constexpr int N = 12;
    for (int i = 0; i < N; ++i) {
      const double u0 = double(i) / N, u1 = double(i + 1) / N;
      const double x0 = -0.14 + 0.28 * u0, x1 = -0.14 + 0.28 * u1;
      // The ends lie at y -0.025 and the middle, at u 0.5, at 0.045.
      const double y0 = -0.025 + 0.07 * std::sin(PI * u0), y1 = -0.025 + 0.07 * std::sin(PI * u1);
      const double len = std::hypot(x1 - x0, y1 - y0);
      // Each box is 8% longer than its chord, so neighbours overlap and no gap opens at the bends.
      auto* seg =
          box(arc, {(x0 + x1) / 2, (y0 + y1) / 2, 0.09}, {len * 1.08, 0.028, 0.01}, EYE_DARK);
      seg->rotation.z = std::atan2(y1 - y0, x1 - x0);
      seg->material_override = m;
    }
  } else {
    const char* col = species == "panda" ? "f4f0ea" : EYE_DARK;
    // The left bar rises towards the middle and the right one falls away from it, forming a caret.
    for (int k : {-1, 1})
      box(arc, {k * 0.06, -0.02, 0.09}, {0.15, 0.04, 0.02}, col)->rotation.z = -k * 0.6;
  }
  happy_arcs.push_back(arc);

  // Runs last because scale_children reaches only children that already exist. The anchor replaces
  // the primitive depth and the turn of 0.2 rad faces each eye outwards.
  if (baked) {
    pivot->position.z = _az("eye_z", 0.443, 0.005);
    pivot->rotation.y = 0.2 * side;
    scale_children(pivot, 1.12);
  }
}

void AnimalModel::_build_brows(std::string_view fur) {
  std::string col;
  if (species == "bunny" || species == "panda" || species == "koala" || species == "penguin")
    col = "4a3a44";
  else if (species == "duck")
    col = "c98a1a";
  else {
    const engine::Color f = engine::Color::hex(fur);
    // Brows take 45% of each fur channel, so a channel of 0.8 becomes 0.36.
    col = engine::Color(f.r * 0.45, f.g * 0.45, f.b * 0.45).to_hex();
  }
  if (v126) {
    auto it = v126->anchors.find("cp21c_r1_brow");
    // The anchor holds five numbers (x, y, z, width, height) and a colour string. It is checked in
    // full before a node is made, so a malformed one falls through to the generic brows below.
    bool ok =
        it != v126->anchors.end() && it->is_array() && it->size() == 6 && (*it)[5].is_string();
    for (int i = 0; ok && i < 5; ++i) ok = (*it)[i].is_number();
    if (ok) {
      const engine::Json& a = *it;
      // _update_face adds its brow offsets to this height, so it must match where the pivots are
      // placed.
      brow_base = a[1].get<double>();
      for (int s : {-1, 1}) {
        auto* pivot = head->make_child<engine::Node3D>(s < 0 ? "BrowL" : "BrowR");
        pivot->position = {a[0].get<double>() * s, brow_base, a[2].get<double>()};
        pivot->rotation.y = 0.2 * s;
        sphere(pivot, {0, 0, 0}, {a[3].get<double>(), a[4].get<double>(), 0.034},
               a[5].get<std::string>());
        brow_pivots.push_back(pivot);
      }
      return;
    }
  }
  for (int s : {-1, 1}) {
    auto* pivot = head->make_child<engine::Node3D>(s < 0 ? "BrowL" : "BrowR");
    pivot->position = {0.28 * s, brow_base, v126 ? _az("brow_z", 0.47, -0.004) : 0.47};
    if (v126) {
      pivot->scale = {0.82, 0.55, 0.45};
      pivot->rotation.x = -0.5;
    }
    auto* b = sphere(pivot, {0, 0, 0}, {0.25, 0.09, 0.07}, col);
    if (_dizo_polish()) b->material_override = _own_copy(col, 0.9);
    brow_pivots.push_back(pivot);
  }
}

// Shows one frame on one eye by switching between the open and closed lens. Out-of-range indices
// and missing frames are ignored.
void AnimalModel::_show_atlas_eye(int index, EyeFrame frame) {
  if (index < 0 || index >= static_cast<int>(eyeballs.size()) ||
      index >= static_cast<int>(happy_arcs.size()) || atlas_eye_materials.empty())
    return;
  // With six frames the eye at index 1 has its own open picture; with five, both eyes share frame
  // 0.
  if (frame == EyeFrame::OPEN && index == 1 && atlas_eye_materials.size() >= 6)
    frame = EyeFrame::RIGHT_OPEN;
  int f = static_cast<int>(frame);
  if (f >= static_cast<int>(atlas_eye_materials.size())) f = 0;
  const bool closed =
      frame == EyeFrame::WINK || frame == EyeFrame::BLINK || frame == EyeFrame::HAPPY;
  auto* open_s = eyeballs[index];
  // Primitive arcs are plain nodes, not meshes, so the cast fails for them and the eye is left as
  // it is.
  auto* closed_s = dynamic_cast<engine::MeshInstance3D*>(happy_arcs[index]);
  if (!closed_s) return;
  open_s->visible = !closed;
  closed_s->visible = closed;
  engine::MeshInstance3D* shown = closed ? closed_s : open_s;
  if (shown->material_override != atlas_eye_materials[f])
    shown->material_override = atlas_eye_materials[f];
}

// Works in layers: the mood sets the base, the state overrides it, the kind of eyes adjusts it,
// then blinking and happiness have the last word on the lid. The targets are then smoothed into
// _face and applied. Without eyes or a sculpted face it returns at once, so brows and mouth stay
// untouched too.
void AnimalModel::_update_face(double t, std::string_view state, double dt,
                               const PoseTargets& targets) {
  (void)t;
  const bool sculpted = legacy_face != nullptr;
  if (eyes.empty() && !sculpted) return;
  const bool baked = v126 != nullptr;
  const bool atlas = uses_atlas_eyes();
  // These are targets: lid closure from 0 (open) to 1 (shut), lid tilt, brow lift, brow turn and
  // eye width factor.
  double lid = 0, tilt = 0, by = 0, bt = 0, wide = 1;
  std::string mouth_key = base_mouth;
  bool happy = false;
  if (mood == "smug") {
    lid = 0.42;
  } else if (mood == "angry") {
    lid = 0.26;
    tilt = 0.22;
    bt = 0.28;
    by = -0.02;
  } else if (mood == "calm") {
    lid = 0.36;
  }
  if (state == "run") {
    // Running caps the lid rather than setting it: smug drops from 0.42 to 0.2, while a mood with
    // open eyes stays at 0.
    lid = std::min(lid, 0.2);
    by = -0.01;
    bt = std::max(bt, 0.12);
    mouth_key = base_mouth == "open" ? "open" : "grin";
  } else if (state == "jump") {
    lid = 0;
    tilt = 0;
    by = 0.045;
    bt = -0.12;
    mouth_key = "open";
  } else if (state == "fall" || state == "surprise" || state == "tumble") {
    lid = 0;
    tilt = 0;
    by = 0.075;
    bt = -0.34;
    wide = 1.16;
    mouth_key = "o";
  } else if (state == "recover") {
    lid = 0.42;
    tilt = -0.12;
    by = 0.02;
    bt = -0.22;
    mouth_key = "o";
  } else if (state == "angry") {
    lid = 0.34;
    tilt = 0.3;
    by = -0.035;
    bt = 0.44;
    mouth_key = "grin";
  } else if (state == "win") {
    tilt = 0;
    by = 0.05;
    bt = -0.14;
    mouth_key = "wide";
    happy = true;
  } else if (state == "death") {
    lid = 0.5;
    tilt = -0.28;
    by = 0.03;
    bt = -0.36;
    mouth_key = "o";
  }
  // Matches states ending in "_tap" with something before it; the bare suffix does not count.
  const bool tap = state.size() > 4 && state.substr(state.size() - 4) == "_tap";
  if (atlas) {
    if (state == "idle" || state == "run") lid = 0;
    if (state == "run") mouth_key = "grin";
  } else if (sculpted) {
    // Sculpted faces reduce the mouths to two soft ones, except "o", which keeps its own shape.
    if (state == "win" || state == "jump" || tap)
      mouth_key = "happy_soft";
    else if (mouth_key != "o")
      mouth_key = "card_soft";
  } else if (targets.sleepy && state == "idle") {
    lid = 0.55;
    tilt = -0.08;
  }
  // blink
  _next_blink -= dt;
  // The countdown starts with the blink itself. In 18% of cases the next one is due after 0.28 s,
  // about 0.15 s after this one ends, which reads as a double blink.
  if (_next_blink <= 0) {
    _blink_t = 0.13;
    _next_blink = rng().randf() < 0.18 ? 0.28 : rng().randf_range(1.8, 4.6);
  }
  const bool blinking = _blink_t > 0;
  if (blinking) {
    _blink_t -= dt;
    if (!happy) lid = 1;
  }
  if (happy) lid = 1;
  // Exponential easing makes the speed independent of the frame rate. At 60 updates a second a
  // blink covers about 53% of the remaining distance per step and other changes about 19%. Over
  // its 0.13 s a blink gets past 0.99, well above the closing thresholds below.
  _face.lid += (lid - _face.lid) * (1 - std::exp((blinking ? -45 : -13) * dt));
  const double k12 = 1 - std::exp(-12 * dt);
  _face.tilt += (tilt - _face.tilt) * k12;
  _face.by += (by - _face.by) * k12;
  _face.bt += (bt - _face.bt) * k12;
  _face.wide += (wide - _face.wide) * k12;
  const double c = _face.lid;
  // glance
  _glance_t -= dt;
  // The timer runs in every state, though its result is used only when idle and not calm. Three
  // glances in ten return to the centre. In other states the eyes follow the turn, at most 0.03
  // sideways.
  if (_glance_t <= 0) {
    _glance_t = rng().randf_range(1.2, 3.2);
    if (rng().randf() < 0.7) {
      const double gx = rng().randf_range(-0.045, 0.045);
      _glance = {gx, rng().randf_range(-0.02, 0.025)};
    } else {
      _glance = {0, 0};
    }
  }
  const engine::Vec2 gt =
      state == "idle" && !calm ? _glance : engine::Vec2(0.03 * std::clamp(turn, -1.0, 1.0), 0);
  _glance_now = _glance_now + (gt - _glance_now) * (1 - std::exp(-18 * dt));
  if (sculpted) {
    const bool tap_three = skin_id == 3 && tap;
    // Tests run from most to least closed, so the skin 3 tap shows happy eyes only while the lid
    // is at or below 0.42.
    legacy_face->set_eyes(happy       ? "happy"
                          : c > 0.86  ? "blink"
                          : c > 0.42  ? "squint"
                          : tap_three ? "happy"
                                      : "open");
  }
  // Baked models hold back the happy eyes until the lid has nearly shut, so a win closes the eyes
  // first instead of snapping. From fully open that takes about 0.15 s. The brow lift below waits
  // for it as well.
  if (baked) happy = happy && c > 0.85;
  // Polished eyes blink by showing the happy arc turned upside down in place of ball and lid.
  const bool closed_blink = _dizo_polish() && c > 0.9 && !happy;
  if (atlas) {
    const EyeFrame f = happy      ? EyeFrame::HAPPY
                       : c > 0.86 ? EyeFrame::BLINK
                       : c > 0.34 ? EyeFrame::SQUINT
                                  : EyeFrame::OPEN;
    for (int i = 0; i < static_cast<int>(eyes.size()); ++i) _show_atlas_eye(i, f);
  } else if (!sculpted) {
    const bool polish = _dizo_polish();
    for (size_t i = 0; i < eyes.size() && i < lids.size(); ++i) {
      const double s = i == 0 ? -1.0 : 1.0;
      Lid& l = lids[i];
      l.lid->visible = c > 0.09 && !happy && !closed_blink;
      eyeballs[i]->visible = !happy && !closed_blink;
      // The lid grows downwards from a fixed top edge: its centre drops by half its height while
      // the lash follows the lower edge. At c 0.5 an unpolished lid is 0.2 high with its centre at
      // 0.085 and the lash at -0.015. The floor of 0.004 avoids a zero scale.
      l.skin->scale = {polish ? 0.35 : 0.34, std::max(0.004, (polish ? 0.42 : 0.4) * c), 0.134};
      l.skin->position.y = 0.185 - 0.2 * c;
      l.lash->position.y = 0.185 - 0.4 * c;
      l.lid->rotation.z = s * _face.tilt;
      happy_arcs[i]->visible = happy || closed_blink;
      if (polish) happy_arcs[i]->rotation.z = closed_blink ? PI : 0.0;
      eyes[i]->scale = {_face.wide, _face.wide, 1};
      look_nodes[i]->position = {_glance_now.x, _glance_now.y, 0};
      look_nodes[i]->visible = c < 0.8 && !happy;
    }
  }
  for (size_t i = 0; i < brow_pivots.size(); ++i) {
    const double s = i == 0 ? -1.0 : 1.0;
    double extra_y = 0, extra_t = 0;
    // Idle smugness is uneven on purpose of the pose: the brow at index 1 goes up by 0.04 and the
    // other down by 0.015.
    if (state == "idle" && mood == "smug") {
      extra_y = i == 1 ? 0.04 : -0.015;
      extra_t = i == 1 ? -0.18 : 0.12;
    }
    brow_pivots[i]->position.y = brow_base + _face.by + extra_y + (happy ? 0.045 : 0.0);
    brow_pivots[i]->rotation.z = s * (_face.bt + extra_t);
  }
  // mouth
  const bool seated = _has_seated_face();
  if (mouth_key != _mouth_now) {
    // If the model has no such mouth, the old one stays visible and _mouth_now is unchanged, so
    // the lookup repeats on the next update.
    if (engine::Node3D* target = mouth(mouth_key)) {
      for (auto& [k, node] : mouths) node->visible = node == target;
      _mouth_now = mouth_key;
      if (baked && !seated) _mouth_pop = 1;
    }
  }
  if (baked && !seated) {
    // The new mouth pops in from a smaller size and is full size after about 0.14 s. The decay
    // comes before the first use: at dt 1/60 the value is 0.883, which gives scale 0.65.
    _mouth_pop = std::max(0.0, _mouth_pop - 7 * dt);
    if (engine::Node3D* shown = mouth(_mouth_now)) {
      const double sc = 1 - 0.45 * _mouth_pop * _mouth_pop;
      shown->scale = {sc, sc, sc};
    }
  }
}

// Turns Dizo's win face into a wink by reopening the eye at index 1. Call it after _update_face,
// which rewrites the same visibility flags and would otherwise undo it.
void AnimalModel::_v126_face(std::string_view state) {
  if (state != "win" || !v126 || hero() != "Dizo" || eyes.size() < 2) return;
  if (uses_atlas_eyes()) {
    _show_atlas_eye(0, EyeFrame::WINK);
    _show_atlas_eye(1, EyeFrame::OPEN);
    return;
  }
  if (happy_arcs.size() < 2 || eyeballs.size() < 2 || look_nodes.size() < 2 || lids.size() < 2)
    return;
  // Only index 1 is touched; the other eye keeps the closed or happy look that _update_face gave
  // it.
  happy_arcs[1]->visible = false;
  eyeballs[1]->visible = true;
  look_nodes[1]->visible = true;
  lids[1].lid->visible = false;
}

}  // namespace tumblo
