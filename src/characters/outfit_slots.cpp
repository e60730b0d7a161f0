// The outfit slots: the slot lookup, the classic skins' built-in costumes and what every item
// builds on the head, the body, the arms and the back.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "src/characters/animal_model.hpp"

namespace tumblo {

namespace {

// Decides which item each outfit slot holds and builds it from primitives. The player's outfit is
// asked first through choice, and default_for supplies the skin's built-in costume from a table
// when it has no answer. _apply_costume then goes through hat, body, glasses, head, wings and
// backpack, adding pieces to the head, the rig and the arms. The result "none" means an empty slot
// throughout.
constexpr double PI = std::numbers::pi;

// Built-in costume of the classic skins; "" is no default.
struct Costume {
  int skin;
  // The table rows fill these by position, so a new or moved field shifts the meaning of every
  // row.
  std::string_view hat, body, glasses, head, wings, backpack;
};
// The size has to match the rows: an extra row does not compile, and a missing one leaves a zeroed
// entry that answers for skin 0.
constexpr std::array<Costume, 12> COSTUMES = {{
    {3, "", "ninja", "", "headband", "", ""},
    {4, "dino", "hoodie", "", "", "", ""},
    {5, "pirate", "", "eyepatch", "", "", ""},
    {6, "wizard", "cape", "", "", "", ""},
    {7, "helmet", "space", "", "", "", "rocket"},
    {8, "crown", "cape", "", "", "", ""},
    {9, "", "", "", "", "bat", ""},
    {10, "", "", "", "", "angel", ""},
    {11, "", "hoodie", "", "headphones", "", ""},
    {12, "samurai", "armor", "", "headband", "", ""},
    {13, "", "cape", "", "", "", ""},
    {14, "crown", "", "", "", "", ""},
}};

// Body costume colours; any other id takes the hoodie's.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> BODY_COLOURS = {{
    {"hoodie", "648e75"},
    {"cape", "6e658f"},
    {"royal", "b27372"},
    {"armor", "617689"},
    {"space", "cbd7d7"},
    {"ninja", "33475b"},
}};

// The returned view points at a literal and stays valid for the whole run.
std::string_view body_colour(std::string_view item) {
  for (const auto& [id, colour] : BODY_COLOURS)
    if (id == item) return colour;
  // Repeats the colour of the hoodie row, so the two have to change together.
  return "648e75";
}

}  // namespace

// Compares whole arguments, so an argument with a value attached does not match its bare name.
bool AnimalModel::has_user_arg(std::string_view arg) {
  return std::find(user_args.begin(), user_args.end(), arg) != user_args.end();
}

// A stored "none" counts as no choice and yields baked, just like a missing slot or a value that
// is not a text. With skin 8 and a hat of "none", the call in _apply_costume still returns
// "crown". The result is a copy and does not depend on the outfit.
std::string AnimalModel::choice(std::string_view slot, std::string_view baked) const {
  if (outfit.is_object()) {
    auto it = outfit.find(std::string(slot));
    if (it != outfit.end() && it->is_string() && it->get<std::string>() != "none")
      return it->get<std::string>();
  }
  return std::string(baked);
}

// Turns empty table fields into "none", and answers the same for a skin without a row or an
// unknown slot name. Skin 12 gives "samurai" for hat and "none" for wings.
std::string_view AnimalModel::default_for(std::string_view slot) const {
  for (const Costume& c : COSTUMES) {
    if (c.skin != skin_id) continue;
    std::string_view v;
    if (slot == "hat") v = c.hat;
    if (slot == "body") v = c.body;
    if (slot == "glasses") v = c.glasses;
    if (slot == "head") v = c.head;
    if (slot == "wings") v = c.wings;
    if (slot == "backpack") v = c.backpack;
    return v.empty() ? "none" : v;
  }
  return "none";
}

// Includes the built-in costume, so a skin with a default body counts as costumed wherever the
// look's top is decided.
std::string AnimalModel::_body_choice() const {
  return choice("body", default_for("body"));
}

// Requires the legacy face as well as skin 22. It selects a second set of positions for hats,
// glasses and head accessories.
bool AnimalModel::_fitted_frog() const {
  return skin_id == 22 && legacy_face != nullptr;
}

void AnimalModel::_apply_costume() {
  if (!rig || !head) return;
  const bool frog = _fitted_frog();
  // Hat
  const std::string hat = choice("hat", default_for("hat"));
  engine::Node3D* hat_parent = head;
  if (frog && hat != "none") {
    // One raised parent moves the whole hat by 0.244, so the hat branches below use the same
    // numbers for every skin.
    hat_parent = head->make_child<engine::Node3D>("FrogHatFit");
    hat_parent->position = {0, 0.244, 0};
  }
  if (hat == "wizard") {
    cone(hat_parent, {0, 0.53, 0}, 0.71, 0.09, "555389", 0.71);
    cone(hat_parent, {0.08, 0.94, 0}, 0.44, 0.88, "7772af", 0.015)->rotation.z = -0.15;
    sphere(hat_parent, {0.1, 0.91, 0.28}, {0.11, 0.11, 0.11}, "f6d37b");
  } else if (hat == "crown") {
    cone(hat_parent, {0, 0.61, 0}, 0.37, 0.24, "dfad47", 0.4);
    for (int i = 0; i < 5; ++i) {
      const double a = 2 * PI * i / 5;
      cone(hat_parent, {0.35 * std::sin(a), 0.83, 0.35 * std::cos(a)}, 0.1, 0.28, "ffd575");
    }
    sphere(hat_parent, {0, 0.62, 0.405}, {0.12, 0.14, 0.06}, "61bcb5");
  } else if (hat == "pirate" || hat == "samurai" || hat == "cap") {
    sphere(hat_parent, {0, 0.49, 0}, {1.4, 0.38, 0.9}, hat == "cap" ? "4f9391" : "354557");
    box(hat_parent, {0, 0.39, 0.46}, {1.3, 0.12, 0.3}, hat == "samurai" ? "c19751" : "334653");
    if (hat == "pirate") sphere(hat_parent, {0, 0.55, 0.45}, {0.17, 0.16, 0.035}, "f5ead0");
  } else if (hat == "dino") {
    // The spikes run down the back of the head, from y 0.62 at z -0.1 to y 0.26 at z -0.52.
    for (int i = 0; i < 4; ++i)
      cone(hat_parent, {0, 0.62 - 0.12 * i, -0.1 - 0.14 * i}, 0.11, 0.25, "76a15f");
  } else if (hat == "helmet") {
    ring(hat_parent, {0, -0.43, 0}, 0.58, 0.065, "d1dee1");
    for (int s : {-1, 1}) sphere(hat_parent, {s * 0.69, 0, 0}, {0.13, 0.37, 0.36}, "e4e7df");
    auto* visor = ring(hat_parent, {0, 0.03, 0.16}, 0.73, 0.055, "c6d9dd");
    visor->rotation.x = PI / 2;
    visor->scale = {1, 0.9, 1};  // local y is the depth once stood up
  }
  // Body costume
  const std::string body = _body_choice();
  if (body != "none") {
    const std::string_view colour = body_colour(body);
    sphere(rig, {0, 0.79, 0.025}, {1.02, 1.08, 0.84}, colour);
    // Cape and royal get a panel on the back and leave the arms bare. Every other costume, unknown
    // ids included, gets sleeves, a front strip and a button.
    if (body == "cape" || body == "royal") {
      box(rig, {0, 0.76, -0.39}, {0.92, 0.85, 0.12}, colour)->rotation.x = -0.15;
    } else {
      for (engine::Node3D* arm : arms) sphere(arm, {0, -0.1, 0.015}, {0.31, 0.32, 0.35}, colour);
      box(rig, {0, 0.78, 0.455}, {0.035, 0.5, 0.025}, "dfcf9f");
      sphere(rig, {0.2, 0.9, 0.425}, {0.09, 0.09, 0.09}, "f1c76f");
    }
  }
  // Fixed pieces
  if (skin_id == 3 && !legacy_face) sphere(head, {0, -0.25, 0.43}, {0.8, 0.29, 0.19}, "344557");
  // This piece and the next depend on the skin alone, so no slot choice removes them.
  if (skin_id == 9)
    for (int s : {-1, 1}) cone(head, {s * 0.38, 0.7, 0.12}, 0.12, 0.38, "915c79");
  if (skin_id == 10) ring(head, {0, 0.87, 0}, 0.38, 0.04, "f9dc7e");
  // Glasses
  const std::string glasses = choice("glasses", default_for("glasses"));
  if (glasses != "none") {
    const engine::Vec3 lens =
        frog ? engine::Vec3{0.363, 0.356, 0.491} : engine::Vec3{0.27, 0.02, 0.53};
    for (int s : {-1, 1}) {
      // Skipping the positive side leaves one patch, at negative x.
      if (glasses == "eyepatch" && s > 0) continue;
      const engine::Vec3 c{s * lens.x, lens.y, lens.z};
      if (glasses == "sunglasses" || glasses == "eyepatch") {
        sphere(head, c, {0.34, 0.28, 0.06}, "293c4d");
      } else {
        // Any id not handled above gets rims, and "round" changes only their colour.
        ring(head, c, frog ? 0.151 : 0.18, 0.023, glasses == "round" ? "c69363" : "c78293")
            ->rotation.x = PI / 2;
      }
    }
    // The bridge fills the space between the rims: the frog's lenses are 0.726 apart, less two
    // radii of 0.151 leaves 0.424, close to the 0.427 used. New lens positions need a new width.
    box(head, {0, lens.y, lens.z + 0.02}, {frog ? 0.427 : 0.16, 0.03, 0.025}, "b48c64");
  }
  // Head accessory
  const std::string acc = choice("head", default_for("head"));
  if (acc == "headphones") {
    ring(head, {0, 0.03, 0}, 0.67, 0.055, "364e68")->rotation.x = PI / 2;
    for (int s : {-1, 1}) sphere(head, {s * 0.7, 0, 0}, {0.17, 0.34, 0.29}, "7dc8b1");
  } else if (acc == "headband") {
    sphere(head, {0, frog ? 0.53 : 0.29, 0.36}, {1.25, 0.13, 0.23}, "b36268");
  } else if (acc == "ribbon" || acc == "flower") {
    // Ribbon and flower share one shape: five balls around (-0.5, h) with a centre placed 0.07
    // further forward.
    const double h = frog ? 0.574 : 0.36;
    for (int i = 0; i < 5; ++i) {
      const double a = 2 * PI * i / 5;
      sphere(head, {-0.5 + 0.13 * std::cos(a), h + 0.13 * std::sin(a), 0.31}, {0.18, 0.18, 0.18},
             "de9e9b");
    }
    sphere(head, {-0.5, h, 0.38}, {0.12, 0.12, 0.12}, "f3d784");
  }
  // Wings
  if (const std::string wings = choice("wings", default_for("wings")); wings != "none")
    _build_wings(wings);
  // Backpack
  const std::string pack = choice("backpack", default_for("backpack"));
  if (pack != "none") {
    // Every pack shares this body, and the rocket adds its two tanks afterwards.
    sphere(rig, {0, 0.86, -0.38}, {0.62, 0.65, 0.3}, pack == "adventure" ? "a87950" : "8ba1ab");
    if (pack == "rocket")
      for (int s : {-1, 1}) cone(rig, {s * 0.38, 0.75, -0.42}, 0.14, 0.65, "bbcaca", 0.14);
  }
}

}  // namespace tumblo
