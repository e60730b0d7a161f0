/*
 * Builds a node tree from a JSON scene document and plays its keyframe animations. load_scene()
 * reads materials first, then nodes in one pass, then animations, because nodes refer to materials
 * by name and tracks refer to nodes by name. It hangs an AnimationPlayer3D under the root; play()
 * and process() go through seek(), which samples each track and writes the value into the named
 * node. Track values are Vec3 throughout, with single numbers and booleans read from x. Angles are
 * degrees in the document and radians from loading onwards.
 */
#include "engine/scene3d/scene_file.hpp"

#include <algorithm>
#include <cmath>

#include "engine/io/files.hpp"
#include "engine/math/math_util.hpp"
#include "engine/scene3d/primitive_meshes.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

namespace engine {

namespace {

// A single number fills all three components, so "scale": 2 means (2, 2, 2). A missing key, a
// value of another kind or an array whose length is not 3 gives `def`.
Vec3 vec3_of(const Json& obj, std::string_view key, Vec3 def) {
  if (!obj.is_object()) return def;
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (it->is_number()) return Vec3(it->get<double>(), it->get<double>(), it->get<double>());
  if (!it->is_array() || it->size() != 3) return def;
  return Vec3(to_num((*it)[0]), to_num((*it)[1]), to_num((*it)[2]));
}

Color color_of(const Json& obj, std::string_view key, Color def) {
  std::string hex = str_of(obj, key, "");
  return hex.empty() ? def : Color::hex(hex, def);
}

std::shared_ptr<Material> make_material(const Json& m) {
  auto mat = std::make_shared<Material>();
  mat->albedo = color_of(m, "albedo", mat->albedo);
  // Must follow the albedo, whose assignment replaces the whole colour, alpha included. Without an
  // "alpha" key the albedo's own alpha stays.
  mat->albedo.a = num_of(m, "alpha", mat->albedo.a);
  mat->roughness = num_of(m, "roughness", mat->roughness);
  mat->metallic = num_of(m, "metallic", mat->metallic);
  mat->specular = num_of(m, "specular", mat->specular);
  // The key's presence turns the effect on, even with a value of 0; "rim_tint" alone does nothing.
  // Emission works the same way.
  if (m.contains("rim")) {
    mat->rim_enabled = true;
    mat->rim = num_of(m, "rim", 1.0);
    mat->rim_tint = num_of(m, "rim_tint", 0.5);
  }
  if (m.contains("emission")) {
    mat->emission_enabled = true;
    mat->emission = color_of(m, "emission", Color(0, 0, 0));
    mat->emission_energy = num_of(m, "emission_energy", 1.0);
  }
  mat->unshaded = bool_of(m, "unshaded", false);
  mat->vertex_color_use_as_albedo = bool_of(m, "vertex_color", false);
  std::string tr = str_of(m, "transparency", "opaque");
  // An unrecognised word falls back to opaque rather than failing the load; "cull" likewise falls
  // back to back-face culling.
  mat->transparency = tr == "alpha"     ? Transparency::Alpha
                      : tr == "scissor" ? Transparency::AlphaScissor
                                        : Transparency::Opaque;
  mat->alpha_scissor_threshold = num_of(m, "alpha_scissor", 0.5);
  mat->depth_write = bool_of(m, "depth_write", true);
  std::string cull = str_of(m, "cull", "back");
  mat->cull = cull == "front"  ? CullMode::Front
              : cull == "none" ? CullMode::Disabled
                               : CullMode::Back;
  return mat;
}

// Answers null and fills `why`, which must not be null, when the primitive is unknown. Meshes come
// from the process-wide cache, so nodes with equal parameters share one.
std::shared_ptr<ArrayMesh> make_mesh(const Json& m, std::string* why) {
  auto& cache = PrimitiveCache::shared();
  std::string kind = str_of(m, "primitive", "");
  if (kind == "sphere") {
    double r = num_of(m, "radius", 0.5);
    // The height follows the radius when absent, so "radius": 2 alone gives a true sphere of
    // height 4.
    return cache.sphere(r, num_of(m, "height", 2 * r), int_of(m, "radial", 32),
                        int_of(m, "rings", 16));
  }
  if (kind == "box") return cache.box(vec3_of(m, "size", {1, 1, 1}));
  // The two kinds differ only in the default top radius: 0 for a cone, `radius` for a cylinder.
  // Explicit top and bottom radii override it.
  if (kind == "cylinder" || kind == "cone") {
    double r = num_of(m, "radius", 0.5);
    return cache.cylinder(num_of(m, "top_radius", kind == "cone" ? 0.0 : r),
                          num_of(m, "bottom_radius", r), num_of(m, "height", 1.0),
                          int_of(m, "radial", 32), int_of(m, "height_segments", 1));
  }
  if (kind == "torus") {
    return cache.torus(num_of(m, "inner_radius", 0.5), num_of(m, "outer_radius", 1.0),
                       int_of(m, "rings", 48), int_of(m, "ring_segments", 16));
  }
  if (kind == "prism") return cache.prism(vec3_of(m, "size", {1, 1, 1}));
  if (kind == "plane") {
    // The size is read as x, y, z and y is dropped: [4, 0, 6] makes a plane 4 wide and 6 deep.
    Vec3 s = vec3_of(m, "size", {2, 0, 2});
    return cache.plane({s.x, s.z});
  }
  *why = "unknown primitive \"" + kind + "\"";
  return nullptr;
}

TrackInterp interp_of(const std::string& s) {
  return s == "step"     ? TrackInterp::Step
         : s == "smooth" ? TrackInterp::Smooth
                         : TrackInterp::Linear;
}

// Writes one sampled value to the matching field; property names not listed here are ignored.
// "visible" switches at 0.5, so a linear track from 0 to 1 shows the node halfway between the
// keys.
void apply(Node* n, const std::string& property, Vec3 v) {
  if (auto* n3 = dynamic_cast<Node3D*>(n)) {
    if (property == "position")
      n3->position = v;
    else if (property == "rotation")
      n3->rotation = v;
    else if (property == "scale")
      n3->scale = v;
    else if (property == "visible")
      n3->visible = v.x >= 0.5;
  }
  if (property == "energy") {
    if (auto* l = dynamic_cast<DirectionalLight3D*>(n)) l->energy = v.x;
  }
}

}  // namespace

// Needs times in ascending order, which load_scene() checks. Before the first key and after the
// last one the end values hold; no keys, or unequal array lengths, give the zero vector.
Vec3 Track::sample(double t) const {
  if (times.empty() || values.size() != times.size()) return Vec3();
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  // Finds the first key later than t. The two early returns leave t strictly inside the range, so
  // i − 1 and i both exist: for times 0, 1, 3 and t = 2, i is 2 and u is 0.5. With two keys at the
  // same time the later one wins, which makes a jump.
  size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  double t0 = times[i - 1], t1 = times[i];
  double u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
  if (interp == TrackInterp::Step) return values[i - 1];
  // Eases in and out with zero slope at both keys: u = 0.25 becomes 0.15625, while 0.5 stays 0.5.
  if (interp == TrackInterp::Smooth) u = u * u * (3 - 2 * u);
  return values[i - 1].lerp(values[i], u);
}

// An unknown name leaves the current animation running untouched. A known one restarts from 0 and
// poses the nodes at once, without waiting for process().
bool AnimationPlayer3D::play(const std::string& name) {
  if (!animations.count(name)) return false;
  _current = name;
  _playing = true;
  seek(0.0);
  return true;
}

// Poses the nodes whether or not the player is running, with t limited to the animation's length.
void AnimationPlayer3D::seek(double t) {
  auto it = animations.find(_current);
  if (it == animations.end()) return;
  const Animation& anim = it->second;
  _time = std::clamp(t, 0.0, anim.length);
  // Names are looked up from the player's parent, which is the root in a loaded scene. The scope's
  // own name is compared separately, so that tracks can move the root too.
  Node* scope = parent() ? parent() : this;
  for (const Track& tr : anim.tracks) {
    Node* n = scope->name() == tr.node ? scope : scope->find(tr.node);
    if (n) apply(n, tr.property, tr.sample(_time));
  }
}

void AnimationPlayer3D::process(double dt) {
  if (!_playing) return;
  // Seeking comes before the end test, so the final pose is applied before playback stops: at 0.95
  // of a length of 1, a step of 0.1 lands on exactly 1.
  seek(_time + dt);
  auto it = animations.find(_current);
  if (it != animations.end() && _time >= it->second.length) _playing = false;
}

std::unique_ptr<Node3D> load_scene(const Json& doc, std::string* error) {
  std::string why;
  // Nodes built so far belong to `root` or `node`, so returning null from any point frees them.
  auto fail = [&](std::string msg) -> std::unique_ptr<Node3D> {
    if (error) *error = std::move(msg);
    return nullptr;
  };
  if (!doc.is_object() || str_of(doc, "format") != "tumblo-scene-1")
    return fail("not a tumblo-scene-1 document");
  std::map<std::string, std::shared_ptr<Material>> materials;
  if (doc.contains("materials") && doc["materials"].is_object()) {
    for (auto it = doc["materials"].begin(); it != doc["materials"].end(); ++it)
      materials[it.key()] = make_material(*it);
  }
  const Json* nodes = doc.contains("nodes") ? &doc["nodes"] : nullptr;
  if (!nodes || !nodes->is_array() || nodes->empty()) return fail("no nodes");
  std::unique_ptr<Node3D> root;
  // Plain pointers into the tree being built, used to find parents and to check names. The tree
  // owns the nodes.
  std::map<std::string, Node*> by_name;
  for (const Json& n : *nodes) {
    std::string name = str_of(n, "name", "");
    std::string type = str_of(n, "type", "Node3D");
    if (name.empty()) return fail("a node without a name");
    if (by_name.count(name)) return fail("duplicate node name \"" + name + "\"");
    std::unique_ptr<Node> node;
    if (type == "Node3D") {
      node = std::make_unique<Node3D>(name);
    } else if (type == "MeshInstance3D") {
      auto m = std::make_unique<MeshInstance3D>(name);
      if (!n.contains("mesh")) return fail("mesh node \"" + name + "\" has no mesh");
      m->mesh = make_mesh(n["mesh"], &why);
      if (!m->mesh) return fail(name + ": " + why);
      std::string mat = str_of(n, "material", "");
      if (!mat.empty()) {
        if (!materials.count(mat)) return fail(name + ": unknown material \"" + mat + "\"");
        // Set on the node and not on the mesh, because other nodes may share that mesh through the
        // cache.
        m->material_override = materials[mat];
      }
      node = std::move(m);
    } else if (type == "Camera3D") {
      auto c = std::make_unique<Camera3D>(name);
      if (str_of(n, "projection", "perspective") == "orthographic")
        c->projection = Projection::Orthographic;
      c->fov = num_of(n, "fov", c->fov);
      c->size = num_of(n, "size", c->size);
      c->keep = str_of(n, "keep", "height") == "width" ? KeepAspect::Width : KeepAspect::Height;
      c->near = num_of(n, "near", c->near);
      c->far = num_of(n, "far", c->far);
      c->current = bool_of(n, "current", false);
      node = std::move(c);
    } else if (type == "DirectionalLight3D") {
      auto l = std::make_unique<DirectionalLight3D>(name);
      l->color = color_of(n, "color", l->color);
      l->energy = num_of(n, "energy", l->energy);
      node = std::move(l);
    } else if (type == "WorldEnvironment") {
      auto e = std::make_unique<WorldEnvironment>(name);
      Environment& env = e->environment;
      env.background = color_of(n, "background", env.background);
      env.background.a = num_of(n, "background_alpha", env.background.a);
      env.ambient_color = color_of(n, "ambient", env.ambient_color);
      env.ambient_energy = num_of(n, "ambient_energy", env.ambient_energy);
      env.tone_map =
          str_of(n, "tone_map", "linear") == "filmic" ? ToneMap::Filmic : ToneMap::Linear;
      env.fog_enabled = bool_of(n, "fog", false);
      env.fog_color = color_of(n, "fog_color", env.fog_color);
      env.fog_density = num_of(n, "fog_density", env.fog_density);
      node = std::move(e);
    } else {
      return fail(name + ": unknown type \"" + type + "\"");
    }
    // Placement is read in one place for whichever type was made; a node that is not a Node3D
    // skips it.
    if (auto* n3 = dynamic_cast<Node3D*>(node.get())) {
      n3->position = vec3_of(n, "position", {});
      Vec3 deg = vec3_of(n, "rotation", {});
      n3->rotation = Vec3(deg_to_rad(deg.x), deg_to_rad(deg.y), deg_to_rad(deg.z));
      n3->scale = vec3_of(n, "scale", {1, 1, 1});
      n3->visible = bool_of(n, "visible", true);
    }
    std::string parent = str_of(n, "parent", "");
    Node* raw = node.get();
    if (!root) {
      // Checked before ownership moves, so on failure `node` still deletes the object. A
      // unique_ptr to Node does not convert to one to Node3D, hence the release and reset.
      auto* r3 = dynamic_cast<Node3D*>(raw);
      if (!r3 || !parent.empty()) return fail("the first node must be a Node3D without a parent");
      node.release();
      root.reset(r3);
    } else {
      // No parent means a child of the root. A named parent must come earlier in the array, since
      // nodes are attached as they are read.
      Node* p = parent.empty() ? root.get() : (by_name.count(parent) ? by_name[parent] : nullptr);
      if (!p) return fail(name + ": parent \"" + parent + "\" is not defined before it");
      p->add_child(std::move(node));
    }
    // Entered only after the parent lookup, so a node cannot name itself as its parent.
    by_name[name] = raw;
  }
  // Added even when the document has no animations.
  auto* player = root->make_child<AnimationPlayer3D>();
  if (doc.contains("animations") && doc["animations"].is_object()) {
    for (auto it = doc["animations"].begin(); it != doc["animations"].end(); ++it) {
      Animation anim;
      anim.length = num_of(*it, "length", 0.0);
      const Json* tracks = it->contains("tracks") ? &(*it)["tracks"] : nullptr;
      if (tracks && tracks->is_array()) {
        for (const Json& t : *tracks) {
          Track tr;
          tr.node = str_of(t, "node", "");
          tr.property = str_of(t, "property", "");
          tr.interp = interp_of(str_of(t, "interp", "linear"));
          // Only the node name is checked; a track with an unknown property loads and then has no
          // effect in apply().
          if (!by_name.count(tr.node))
            return fail(it.key() + ": track of unknown node \"" + tr.node + "\"");
          bool degrees = tr.property == "rotation";
          const Json* keys = t.contains("keys") ? &t["keys"] : nullptr;
          if (!keys || !keys->is_array() || keys->empty())
            return fail(it.key() + ": a track without keys");
          for (const Json& k : *keys) {
            // Equal times pass and give a jump; earlier ones are refused because sample() searches
            // the times by bisection.
            double time = num_of(k, "t", 0.0);
            if (!tr.times.empty() && time < tr.times.back())
              return fail(it.key() + ": keys out of order");
            // True and false become 1 and 0 in x, as apply() expects for "visible"; a number such
            // as "v": 2 reaches "energy" through x as well.
            Vec3 v;
            if (k.contains("v") && k["v"].is_boolean())
              v.x = k["v"].get<bool>() ? 1.0 : 0.0;
            else
              v = vec3_of(k, "v", {});
            if (degrees) v = Vec3(deg_to_rad(v.x), deg_to_rad(v.y), deg_to_rad(v.z));
            tr.times.push_back(time);
            tr.values.push_back(v);
          }
          // The length covers the last key of every track: a stated 1 with a key at 2.5 becomes
          // 2.5. A longer stated length holds the last values until it ends.
          anim.length = std::max(anim.length, tr.times.back());
          anim.tracks.push_back(std::move(tr));
        }
      }
      player->animations[it.key()] = std::move(anim);
    }
  }
  return root;
}

// Unreadable files and text that is not JSON get their own messages; errors in the content come
// from load_scene(). `error` may be null.
std::unique_ptr<Node3D> load_scene_file(const std::string& path, std::string* error) {
  auto text = read_file(path, MAX_GAME_FILE_BYTES);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return nullptr;
  }
  auto doc = parse_json(*text);
  if (!doc) {
    if (error) *error = "not JSON: " + path;
    return nullptr;
  }
  return load_scene(*doc, error);
}

}  // namespace engine
