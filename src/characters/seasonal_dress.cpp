// Seasonal skins on a built hero: a headpiece measured onto the head and a shirt in the skin's
// body colour.

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

#include "engine/scene3d/primitive_meshes.hpp"
#include "src/characters/animal_model.hpp"
#include "src/core/seasonal_visuals.hpp"

namespace tumblo {

// Dresses a built model for a seasonal skin id in two parts: a headpiece assembled from primitive
// meshes and a shirt in the colour this table gives. attach first clears, then measures the head,
// builds the headpiece under one root on it, has the model put on its shirt and tags the nodes
// that adds. clear finds both parts again by that tag and by the root's name, so nothing is
// remembered outside the scene tree. An id without a row here gets no shirt, and attach then
// undoes the headpiece and returns false.
const std::array<std::pair<int, std::string_view>, 8> SeasonalVisuals::BODY_COLORS = {{
    {54, "d62842"},
    {55, "a66c43"},
    {56, "65b6e7"},
    {57, "25985d"},
    {58, "f4f8ff"},
    {60, "196c83"},
    {61, "393270"},
    {62, "231945"},
}};

namespace {

constexpr double PI = std::numbers::pi;

// Builds headpiece parts under one root: each part its own mesh and material, casting no shadow.
class Headpiece {
 public:
  explicit Headpiece(engine::Node3D* root) : _root(root) {}

  engine::MeshInstance3D* cylinder(engine::Vec3 p, double bottom, double top, double h,
                                   std::string_view colour) {
    // The helper takes the bottom radius before the top one, but cylinder_arrays wants the top
    // first; passing them straight through would turn the cones upside down.
    return add(engine::cylinder_arrays(top, bottom, h, 24, 2), p, colour);
  }
  engine::MeshInstance3D* sphere(engine::Vec3 p, double r, std::string_view colour) {
    return add(engine::sphere_arrays(r, 2 * r, 16, 8), p, colour);
  }
  engine::MeshInstance3D* prism(engine::Vec3 p, engine::Vec3 size, std::string_view colour) {
    return add(engine::prism_arrays(size), p, colour);
  }
  // Draws a tapered limb from a to b: a cylinder centred on the midpoint, with radius r at a and
  // 0.65 r at b, swung from upright to the direction of b, then a ball of the thin end's radius to
  // round it off.
  void branch(engine::Vec3 a, engine::Vec3 b, double r, std::string_view colour) {
    const engine::Vec3 d = b - a;
    const double len = d.length();
    auto* c = cylinder((a + b) * 0.5, r, 0.65 * r, len, colour);
    if (len > 1e-9) {
      const engine::Vec3 up{0, 1, 0}, dir = d * (1 / len);
      // The cross product gives the axis that swings +y onto dir: for dir (1, 0, 0) it is (0, 0,
      // -1), with an angle of 90 degrees.
      const engine::Vec3 axis = up.cross(dir);
      // Rounding can push the dot product just past 1, where acos would return NaN.
      const double angle = std::acos(std::clamp(up.dot(dir), -1.0, 1.0));
      // A limb parallel to y has a zero cross product, which gives no axis to normalise, so it
      // keeps the upright pose.
      if (axis.length() > 1e-9) {
        engine::Transform3D t = c->transform();
        t.basis = engine::Basis::from_axis_angle(axis.normalized(), angle);
        c->set_transform(t);
      }
    }
    sphere(b, 0.65 * r, colour);
  }

 private:
  engine::MeshInstance3D* add(engine::MeshArrays arrays, engine::Vec3 p, std::string_view colour) {
    auto mesh = std::make_shared<engine::ArrayMesh>();
    mesh->add_surface(std::move(arrays));
    auto* node = _root->make_child<engine::MeshInstance3D>("part", std::move(mesh));
    auto m = std::make_shared<engine::Material>();
    m->albedo = engine::Color::hex(colour);
    m->roughness = 0.76;
    node->material_override = std::move(m);
    node->cast_shadow = false;
    node->position = p;
    return node;
  }
  engine::Node3D* _root;
};

// Sizes are fractions of the head's width, because attach scales the root by it: radius 0.49 makes
// a brim 0.98 head widths across. y = 0 lies a little below the top of the head. An id without a
// case adds nothing.
void build_headpiece(Headpiece& h, int id) {
  switch (id) {
    case 54:
      h.cylinder({0, 0.04, 0}, 0.49, 0.49, 0.12, "fff8ef");
      h.cylinder({0, 0.29, 0}, 0.42, 0.045, 0.48, "d62842")->rotation.z = -0.16;
      // The negative z rotation leans the cone toward +x and puts its tip near (0.04, 0.53), so
      // the ball is shifted the same way to cap it.
      h.sphere({0.075, 0.53, 0}, 0.105, "fff8ef");
      break;
    case 55:
      h.cylinder({0, 0, 0}, 0.34, 0.34, 0.07, "b92f42");
      for (int s : {-1, 1}) {
        const double x = 0.27 * s;
        const engine::Vec3 a{x, 0, 0}, b{x + 0.14 * s, 0.42, 0};
        h.branch(a, b, 0.055, "9c663c");
        // The side limbs start 48% and 72% along the main one. For s = 1 the first leaves (0.337,
        // 0.202) outward to x = 0.50, the second leaves (0.371, 0.302) inward to x = 0.21.
        h.branch(a + (b - a) * 0.48, {x + 0.23 * s, 0.33, 0}, 0.043, "9c663c");
        h.branch(a + (b - a) * 0.72, {x - 0.06 * s, 0.48, 0}, 0.037, "b68152");
      }
      h.sphere({0, 0.1, 0.25}, 0.1, "e63c47");
      break;
    case 56:
      // Flattened to 0.68 of its height, the sphere tops out at 0.13 + 0.44 * 0.68 = 0.43, just
      // under the centre of the ball at 0.45.
      h.sphere({0, 0.13, 0}, 0.44, "65b6e7")->scale = {1, 0.68, 1};
      h.cylinder({0, 0.025, 0}, 0.46, 0.46, 0.12, "f5faff");
      h.sphere({0, 0.45, 0}, 0.11, "ffffff");
      break;
    case 57:
      h.cylinder({0, 0.04, 0}, 0.46, 0.46, 0.1, "c72c43");
      h.cylinder({0, 0.28, 0}, 0.4, 0.035, 0.49, "25985d")->rotation.z = 0.22;
      h.sphere({-0.1, 0.53, 0}, 0.085, "ffc650");
      for (int i = 0; i < 8; ++i) {
        // Eight balls stand 45 degrees apart, at radius 0.43 just inside the 0.46 rim.
        const double a = i * PI / 4;
        h.sphere({0.43 * std::cos(a), 0.07, 0.43 * std::sin(a)}, 0.036, "ffd476");
      }
      break;
    case 58:
      h.cylinder({0, 0.025, 0}, 0.49, 0.49, 0.07, "263343");
      h.cylinder({0, 0.24, 0}, 0.3, 0.33, 0.38, "263343");
      h.cylinder({0, 0.11, 0}, 0.315, 0.315, 0.1, "de3548");
      h.sphere({0.18, 0.16, 0.26}, 0.065, "ffca4d");
      break;
    case 60:
      h.cylinder({0, 0.05, 0}, 0.44, 0.44, 0.1, "fbc76c");
      h.cylinder({0, 0.16, 0}, 0.39, 0.29, 0.19, "237d92");
      for (int s : {-1, 1}) {
        const engine::Vec3 a{0.28 * s, 0.14, 0.3};
        h.branch(a, a + engine::Vec3{0.15 * s, 0.26, -0.05}, 0.048, "fbc76c");
      }
      h.sphere({0, 0.18, 0.37}, 0.11, "8cf5e7");
      break;
    case 61:
      h.cylinder({0, 0.02, 0}, 0.42, 0.4, 0.08, "af9cf4");
      h.prism({0, 0.28, 0.23}, {0.34, 0.5, 0.11}, "83e7f7");
      for (int s : {-1, 1})
        h.branch({0.27 * s, 0.04, 0.19}, {0.4 * s, 0.34, 0.13}, 0.062, "ad93fe");
      h.sphere({0, 0.24, 0.31}, 0.075, "ffe9b0");
      break;
    case 62:
      h.cylinder({0, 0.03, 0}, 0.45, 0.41, 0.1, "f2aa46");
      for (int n = 0; n < 5; ++n) {
        // The angle a fans the points around +z from -1.16 to 1.16 radians, and rise shrinks away
        // from the middle: 0.56 at n = 2, 0.42 beside it, 0.28 at the ends. The turn by a about y
        // makes each one face outward.
        const double a = (n - 2) * 0.58, rise = 0.56 - 0.24 * std::abs(a);
        h.prism({0.37 * std::sin(a), 0.48 * rise, 0.37 * std::cos(a)}, {0.18, rise, 0.085},
                "ffc967")
            ->rotation.y = a;
      }
      h.sphere({0, 0.24, 0.43}, 0.105, "9059d4");
      break;
    default:
      break;
  }
}

// Bounding box, in the head's space, of every mesh under it whose own flag is visible.
std::optional<engine::AABB> head_box(engine::Node3D* head) {
  std::optional<engine::AABB> box;
  std::function<void(engine::Node*, const engine::Transform3D&)> walk =
      [&](engine::Node* n, const engine::Transform3D& to_head) {
        auto* n3 = dynamic_cast<engine::Node3D*>(n);
        if (!n3) return;
        // A hidden mesh is left out, but its children are still walked and can count.
        if (auto* mi = dynamic_cast<engine::MeshInstance3D*>(n3); mi && mi->mesh && mi->visible) {
          const engine::AABB b = mi->mesh->aabb().transformed(to_head);
          box = box ? box->merged(b) : b;
        }
        for (const auto& c : n3->children())
          if (auto* c3 = dynamic_cast<engine::Node3D*>(c.get()))
            walk(c3, to_head * c3->transform());
      };
  // Starting from the identity leaves out the head's own transform, so the box is in the space
  // where the headpiece root is placed.
  walk(head, engine::Transform3D());
  return box;
}

void collect(engine::Node* n, std::set<const engine::Node*>& out) {
  out.insert(n);
  for (const auto& c : n->children()) collect(c.get(), out);
}

}  // namespace

bool SeasonalVisuals::attach(engine::Node3D* model, int id) {
  // An earlier headpiece on the head would otherwise enlarge the box measured below. This also
  // means that a failed attach leaves the model undressed.
  clear(model);
  if (!model) return false;
  bool known = false;
  for (const SeasonalSkin& s : SKINS) known = known || s.id == id;
  auto* holder = dynamic_cast<HeadHolder*>(model);
  engine::Node3D* head = holder ? holder->head_node() : nullptr;
  if (!known || !head) return false;
  const std::optional<engine::AABB> box = head_box(head);
  // A head without visible meshes, or with next to no width, gives no usable scale.
  if (!box || box->size.x <= 0.01) return false;
  const double w = box->size.x;
  auto* root = head->make_child<engine::Node3D>(std::string(ROOT_NAME));
  // The root is sunk 8% of the head's width below the top of the box: with w = 0.5 and a top at
  // 0.6 it lies at y = 0.56.
  root->position = {box->center().x, box->end().y - 0.08 * w, box->center().z};
  root->scale = {w, w, w};
  root->set_meta("seasonal_skin_id", id);
  Headpiece h(root);
  build_headpiece(h, id);
  // The shirt
  std::string_view colour;
  for (const auto& [skin, c] : BODY_COLORS)
    if (skin == id) colour = c;
  auto* wearer = dynamic_cast<ShirtWearer*>(model);
  bool marked = false;
  if (!colour.empty() && wearer) {
    // The snapshot must follow the building of the headpiece; taken earlier, the headpiece would
    // count as new and be tagged as part of the shirt.
    std::set<const engine::Node*> before;
    collect(model, before);
    wearer->_shirt(colour, true);
    std::function<void(engine::Node*)> mark = [&](engine::Node* n) {
      for (const auto& c : n->children()) {
        // Only the topmost node of each added subtree is tagged; the walk does not go below it.
        if (!before.count(c.get()) && before.count(n)) {
          c->set_meta(BODY_META, id);
          marked = true;
        } else {
          mark(c.get());
        }
      }
    };
    mark(model);
  }
  // A skin without a colour, a model that is no ShirtWearer or a shirt that added no node fails
  // the whole dressing, so the headpiece goes too.
  if (!marked) {
    clear(model);
    return false;
  }
  return true;
}

void SeasonalVisuals::clear(engine::Node3D* model) {
  if (!model) return;
  std::vector<engine::Node*> pieces;
  std::function<void(engine::Node*)> find = [&](engine::Node* n) {
    for (const auto& c : n->children()) {
      // The search does not enter a tagged node, so no piece in the list lies inside another and
      // none is freed twice.
      if (c->has_meta(BODY_META))
        pieces.push_back(c.get());
      else
        find(c.get());
    }
  };
  find(model);
  // Freeing waits until the walk is over, so no child list changes while it is being iterated.
  for (engine::Node* p : pieces) p->free_now();
  auto* holder = dynamic_cast<HeadHolder*>(model);
  if (engine::Node3D* head = holder ? holder->head_node() : nullptr) {
    for (const auto& c : head->children()) {
      if (c->name() == ROOT_NAME) {
        c->free_now();
        // The loop ends at once because the list it walks has just had an entry freed; attach
        // clears first, so it leaves no second root to look for.
        break;
      }
    }
  }
}

}  // namespace tumblo
