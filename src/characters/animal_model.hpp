#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rng.hpp"
#include "engine/math/vec2.hpp"
#include "engine/math/vec3.hpp"
#include "engine/scene3d/material.hpp"
#include "engine/scene3d/mesh.hpp"
#include "engine/scene3d/node_3d.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"
#include "src/characters/baked_mesh.hpp"

namespace tumblo {

/// Frames of an eye atlas (3 columns by 2 rows, left to right, top row first).
enum class EyeFrame { OPEN = 0, WINK = 1, BLINK = 2, SQUINT = 3, HAPPY = 4, RIGHT_OPEN = 5 };

/// Targets of one pose call: angles in radians, lengths in model units (index 0 is the −x limb).
struct PoseTargets {
  double y = 0, lean = 0, roll = 0, sx = 1, sy = 1;  ///< Rig height, pitch, roll and x/y scale.
  double hz = 0, hx = 0, hy = 0;                     ///< Head rotation about z, x, y.
  double tz = 0, tx = 0;                             ///< Tail rotation about z, x.
  double ex = 0;                                     ///< Rotation about x of every ear.
  double a0x = 0, a0z = 0, a1x = 0, a1z = 0;         ///< Arm rotations about x and z.
  double f0x = 0, f1x = 0;                           ///< Foot rotations about x.
  double f0y = 0, f1y = 0;                           ///< Foot heights above their rest.
  double f0z = 0, f1z = 0;  ///< Foot depths before their rest (baked only).
  double spin = 0;          ///< Extra yaw of the rig.
  bool sleepy = false;      ///< Half-closed idle lids.
};

/// The procedural 3D animal of every skin: tables, primitive kit, assembly, pose and face.
/// Built once with `build`, then posed once per rendered frame with `pose`.
class LegacyFace;

/// A model that has a head node (what the seasonal headpiece measures).
class HeadHolder {
 public:
  virtual ~HeadHolder() = default;
  /// The head node, or null before the build.
  virtual engine::Node3D* head_node() const = 0;
};

/// A model that can put on a shirt (what the seasonal skins ask for).
class ShirtWearer {
 public:
  virtual ~ShirtWearer() = default;
  /// Adds a shirt in `colour` (six hex digits) under the body and, with `sleeves`, one per arm.
  virtual void _shirt(std::string_view colour, bool sleeves) = 0;
};

class AnimalModel : public engine::Node3D, public HeadHolder, public ShirtWearer {
 public:
  // --- tables ---
  /// Fur colour of every skin id 0-53.
  static const std::array<std::string_view, 54> FURS;
  /// Species of the skins that are not cats (every other id is a "cat").
  static const std::map<int, std::string_view> SPECIES;
  /// Cream colour of every species but the cat.
  static const std::map<std::string_view, std::string_view> CREAMS;
  /// Look records of the hero skins under the id as decimal text ("24" … "53").
  static const engine::Json LOOKS;
  /// Baked base-model file of each hero.
  static const std::map<std::string_view, std::string_view> V126_MODELS;

  /// The species of a skin id ("cat" when it is not in SPECIES).
  static std::string_view species_for_skin(int skin_id);
  /// Cream colour of a skin: look cream, else the species or cat rule.
  static std::string cream_for(int skin_id, std::string_view species, const engine::Json& look);
  /// Limb colour (legs and arms of the primitive body).
  static std::string limb_for(std::string_view species, std::string_view fur);
  /// Toe colour (feet of the primitive body).
  static std::string toe_for(std::string_view species, std::string_view cream);

  // --- process-wide switches and caches ---
  /// Baked meshes on (off acts as "--legacy-models").
  static inline bool v126_enabled = true;
  /// The user argument "--legacy-models" is present.
  static inline bool legacy_models = false;
  /// The user arguments the hero-class switches read ("--cp4-niko" …), set at start-up.
  static inline std::vector<std::string> user_args;
  /// True when `arg` (with its leading "--") is among `user_args`.
  static bool has_user_arg(std::string_view arg);
  /// Reduced motion for every model: damps body sway to 30 % and stops idle glances.
  static inline bool calm = false;
  /// Materials by key, shared by every model and never emptied.
  static std::unordered_map<std::string, std::shared_ptr<engine::Material>> mats;
  /// Primitive meshes by key, shared by every model and never emptied.
  static std::unordered_map<std::string, std::shared_ptr<engine::ArrayMesh>> geometry;
  /// Eye atlas frame materials by atlas name (empty list: the atlas failed).
  static std::unordered_map<std::string, std::vector<std::shared_ptr<engine::Material>>>
      eye_atlas_cache;

  /// A model that draws blinks and glances from `rng` (its own seeded generator when null).
  explicit AnimalModel(engine::Rng* rng = nullptr);
  ~AnimalModel() override;

  // --- fields ---
  int skin_id = 0;                               ///< Built skin id, clamped to 0-53.
  engine::Json outfit = engine::Json::object();  ///< The model's own copy of the outfit.
  std::string species = "cat";                   ///< Species of the skin.
  std::shared_ptr<const engine::Json> look;  ///< Look record (an empty record for classic skins).
  BakedSetPtr v126;                          ///< Baked set in use; null for the primitive body.
  std::shared_ptr<LegacyFace> legacy_face;   ///< Sculpted classic face, or null.
  engine::Node3D* rig = nullptr;             ///< Body pivot.
  engine::Node3D* head = nullptr;            ///< Head pivot.
  engine::Node3D* tail = nullptr;            ///< Tail pivot.
  std::array<engine::Node3D*, 2> feet{};     ///< Foot pivots, −x first.
  std::array<engine::Node3D*, 2> arms{};  ///< Arm pivots, −x first (arms[1] is the holding hand).
  std::vector<engine::Node3D*> ears;      ///< Ear pivots the pose flicks.
  std::vector<engine::Node3D*> ear_tips;  ///< Ear-tip pivots (baked ears with tips).
  std::vector<std::pair<std::string, engine::Node3D*>> mouths;  ///< Mouth set in build order.
  std::string mood = "happy";                ///< Resting mood: "happy", "angry", "smug" or "calm".
  std::string base_mouth = "smile";          ///< Key of the resting mouth.
  std::string _mouth_now;                    ///< Key of the mouth shown.
  bool has_fang = false;                     ///< Open mouths carry a fang.
  std::vector<engine::Node3D*> wing_pivots;  ///< Wing pivots (0 or 2).
  engine::Node3D* fx_node = nullptr;         ///< Floating orbit effect node, or null.

  // face
  /// Lid node, lid skin and lash node of one primitive eye.
  struct Lid {
    engine::Node3D* lid = nullptr;   ///< Lid node (hidden when open).
    engine::Node3D* skin = nullptr;  ///< Lid skin sphere.
    engine::Node3D* lash = nullptr;  ///< Lash node.
  };
  /// Smoothed face values.
  struct FaceState {
    double lid = 0.1;  ///< Lid closure (0 open, 1 closed).
    double tilt = 0;   ///< Lid tilt (radians).
    double by = 0;     ///< Brow raise (units).
    double bt = 0;     ///< Brow tilt (radians).
    double wide = 1;   ///< Eye size.
  };
  std::vector<engine::Node3D*> eyes;                                   ///< Eye pivots, −x first.
  std::vector<engine::MeshInstance3D*> eyeballs;                       ///< Open-eye pieces.
  std::vector<engine::Node3D*> happy_arcs;                             ///< Closed-eye pieces.
  std::vector<Lid> lids;                                               ///< Primitive lids.
  std::vector<engine::Node3D*> look_nodes;                             ///< Primitive iris holders.
  std::vector<std::shared_ptr<engine::Material>> atlas_eye_materials;  ///< Shared atlas frames.
  std::vector<engine::Node3D*> brow_pivots;                            ///< Brow pivots, −x first.
  double brow_base = 0.31;                                             ///< Brow rest height.
  double _mouth_pop = 0;              ///< Pop after a mouth change.
  FaceState _face;                    ///< Smoothed face values.
  double _blink_t = 0;                ///< Time left in the current blink (s).
  double _next_blink = 2.5;           ///< Time until the next blink (s).
  double _glance_t = 1.0;             ///< Time until the next glance target (s).
  engine::Vec2 _glance, _glance_now;  ///< Glance target and its smoothed value.
  double turn = 0;                    ///< Smoothed facing.

  // --- assembly ---
  /// Assembles the model for `skin` with `clothes` (copied); runs once.
  virtual void build(int skin, const engine::Json& clothes = engine::Json::object());
  /// Look record of a skin: the shared LOOKS entry itself, or an empty record.
  virtual std::shared_ptr<const engine::Json> _skin_look(int skin) const;
  /// Baked set for a look, or null (base model: the hero's file of V126_MODELS, tinted).
  virtual BakedSetPtr _v126_for(const engine::Json& look_record);
  /// Places baked part `name` under `parent` with `_v126_mat`; null when the set lacks it.
  virtual engine::MeshInstance3D* _v126_part(engine::Node3D* parent, std::string_view name,
                                             std::string_view tint = "ffffff", double energy = 0);
  /// Plain material of a colour: rim-lit matte, or a sheen when `metal` > 0.
  virtual std::shared_ptr<engine::Material> mat(std::string_view colour, double metal = 0);
  /// Baked material: tint times vertex colours; glowing with `energy` > 0.
  virtual std::shared_ptr<engine::Material> _v126_mat(std::string_view tint, double energy = 0);
  /// Face update run by pose after the body springs.
  virtual void _update_face(double t, std::string_view state, double dt,
                            const PoseTargets& targets);

  /// Glow material (emissive with `energy` > 0; `two_sided` turns culling off).
  std::shared_ptr<engine::Material> glow(std::string_view colour, double energy = 0.55,
                                         bool two_sided = false);
  /// Replaces a piece's material by the glow material and returns the piece.
  engine::MeshInstance3D* _lit(engine::MeshInstance3D* piece, std::string_view colour,
                               double energy = 0.55);
  /// Unit-diameter sphere at `centre` scaled by `extents` (low-poly for small pieces on baked
  /// models).
  engine::MeshInstance3D* sphere(engine::Node3D* parent, engine::Vec3 centre, engine::Vec3 extents,
                                 std::string_view colour);
  /// Box of `size` at `centre`.
  engine::MeshInstance3D* box(engine::Node3D* parent, engine::Vec3 centre, engine::Vec3 size,
                              std::string_view colour);
  /// Truncated cone along y: bottom radius `r`, top radius `top`, height `h`.
  engine::MeshInstance3D* cone(engine::Node3D* parent, engine::Vec3 centre, double r, double h,
                               std::string_view colour, double top = 0);
  /// Torus in the x-z plane of radius `r` and tube half-thickness `thickness` (metal 0.25).
  engine::MeshInstance3D* ring(engine::Node3D* parent, engine::Vec3 centre, double r,
                               double thickness, std::string_view colour);
  /// The cat ear for side `side` (−1 or +1) on `parent`.
  void ear(engine::Node3D* parent, int side, std::string_view fur);
  /// Adds a shirt (and sleeves) in `colour`.
  void _shirt(std::string_view colour, bool sleeves) override;
  /// The head pivot.
  engine::Node3D* head_node() const override { return head; }

  // --- outfit slots ---
  /// The outfit's item of `slot`; `baked` (the skin's default) when it is "none" or absent.
  std::string choice(std::string_view slot, std::string_view baked = "none") const;
  /// The classic default of `slot` for this skin ("none" when it has none).
  std::string_view default_for(std::string_view slot) const;
  /// `choice` of "body" with the skin's default.
  std::string _body_choice() const;
  /// Builds the six 3D slots: hat, body, fixed pieces, glasses, head, wings, backpack.
  void _apply_costume();
  /// True for the frog that wears its pieces fitted to the sculpted head.
  bool _fitted_frog() const;

  // --- hero looks ---
  /// Dresses the look record: top, legs, hat and accessories.
  void _chaos_outfit(std::string_view fur, std::string_view cream);
  /// One look hat of `kind` on the head.
  void _chaos_hat(std::string_view kind, std::string_view c1, std::string_view c2);
  /// One accessory entry [kind, colour 1, colour 2] of the look's "extra".
  void _chaos_extra(const engine::Json& entry);
  /// The common grade of a hero on a baked set with the anchor "cp21c_r1_brow".
  bool _has_signature() const;
  /// The signature and a skin whose signature includes a hat (30, 48).
  bool _has_signature_hat() const;
  /// Signature pieces, after the outfit slots.
  void _build_signature();
  /// Goggles on the head with lenses in `lens`.
  void _goggles(std::string_view lens);
  /// Small glowing crown at `p` on the head.
  void _crown(engine::Vec3 p, std::string_view colour);
  /// Five-petal flower at `p` on the head.
  void _flower(engine::Vec3 p, std::string_view colour);
  /// Flat hat brim at height `y` on the head.
  void _brim(double y, double r, std::string_view colour);
  /// Paw print at `p` on `parent`.
  void _paw(engine::Node3D* parent, engine::Vec3 p, std::string_view colour);

  // --- wings ---
  /// Resets `wing_pivots` and builds the wings of `kind` ("angel" for unknown kinds).
  void _build_wings(std::string_view kind);
  /// A bar between `a` and `b` in the x-y plane of `parent`.
  engine::MeshInstance3D* bone(engine::Node3D* parent, engine::Vec3 a, engine::Vec3 b,
                               double thickness, std::string_view colour);
  /// A flat polygon fanned from the first point, two-sided glow material; a new mesh each call.
  engine::MeshInstance3D* membrane(engine::Node3D* parent, const std::vector<engine::Vec3>& points,
                                   std::string_view colour, double energy = 0);
  /// One feather at angle `k` from straight up, outward on side `s`; answers its tip.
  engine::Vec3 _feather(engine::Node3D* parent, engine::Vec3 base, double length, double width,
                        double k, int s, std::string_view colour, double energy = 0);
  /// True when the baked set has a seated face ("face_smile").
  bool _has_seated_face() const;
  /// True when the eyes use an eye atlas.
  bool uses_atlas_eyes() const { return !atlas_eye_materials.empty(); }
  /// The mouth node of `key`, or null.
  engine::Node3D* mouth(std::string_view key) const;

  // --- baked meshes ---
  /// Loads a baked file once per process (null on failure, noted for `failure`).
  static BakedSetPtr _load_v126(const std::string& path);
  /// Tinted set (cached per path, fur and cream).
  static BakedSetPtr _v126_tinted(const BakedSetPtr& loaded, std::string_view fur,
                                  std::string_view cream = "");
  /// Prints a fallback line once per distinct text (unexpected ones also on the error channel).
  static void _v126_note(std::string_view reason, bool unexpected);
  /// Seated-face layer material (shared).
  std::shared_ptr<engine::Material> _seated_face_material();
  /// Atlas-mouth layer material (shared, unshaded).
  std::shared_ptr<engine::Material> _atlas_mouth_material();
  /// Ear pivots from the anchor "ear_pivot" (non-cat baked models).
  void _v126_ears();
  /// Anchor `key` plus `offset` on a baked model with that anchor, else `primitive`.
  double _az(std::string_view key, double primitive, double offset) const;
  /// Depth of the baked body's front at height `y` plus `offset`, else `primitive`.
  double _front_z(double y, double primitive, double offset) const;
  /// Depth of the baked body's surface at (x, y) of the rig plus `offset`, at least `primitive`
  /// (`primitive` on a primitive body).
  double _body_surface_z(double x, double y, double primitive, double offset) const;
  /// Merges the static primitive pieces under `bone` per node and material.
  void _batch_static_meshes(engine::Node3D* bone);

  // --- pose and face ---
  /// Poses the model at clock `t` in `state`; `delta` is the time since the previous pose (s).
  void pose(double t, std::string_view state, double squash = 0, double facing = 0,
            double delta = 1.0 / 60);
  /// Spring channel step: value after `dt` towards `target` with stiffness `k` and damping `d`.
  double _sp(const std::string& channel, double target, double dt, double k, double d);
  /// Velocity of a spring channel (0 when it does not exist).
  double _spv(const std::string& channel) const;
  /// The yaw channel: follows large turns exactly, springs small ones.
  double _spin(double s, double dt);
  /// Shows `frame` on atlas eye `index`.
  void _show_atlas_eye(int index, EyeFrame frame);
  /// Dizo's wink in "win" on a baked model.
  void _v126_face(std::string_view state);
  /// Number of spring channels created.
  size_t spring_count() const { return _springs.size(); }
  /// Every spring channel's name and value, sorted by name.
  std::vector<std::pair<std::string, double>> spring_values() const;

 protected:
  /// Creates the sculpted classic face of a classic skin that has one.
  virtual void _build_sculpted_face();
  /// True when the outfit or the skin's default gives the body a costume.
  bool _has_body_costume() const { return _body_choice() != "none"; }

  /// Eye of side `side` (primitive, or atlas when the set names one).
  void _build_eye(int side, std::string_view fur);
  /// Both brows.
  void _build_brows(std::string_view fur);
  /// The mouth set of the primitive or seated face.
  void _build_mouths();
  /// The hero's look names "Dizo" and the model is baked.
  bool _dizo_polish() const;
  /// The look's "hero" ("" for classic skins).
  std::string hero() const;

  engine::Rng& rng() { return _rng_in ? *_rng_in : _rng_own; }
  std::string _fur, _cream, _limb, _toe;  // derived colours of the build

 private:
  struct Spring {
    double value = 0, velocity = 0;
  };
  void _pose_state(PoseTargets& g, std::string_view state, double t) const;
  void _hero_motion(PoseTargets& g, std::string_view state, double t) const;
  void _species_motion(PoseTargets& g, std::string_view state, double t) const;
  void _v126_motion(PoseTargets& g, std::string_view state, double t) const;
  void _v126_hero_motion(PoseTargets& g, std::string_view state, double t) const;
  void _build_body();
  void _build_limbs();
  void _build_tail();
  void _build_head();
  void _build_species_head();
  void _build_cheeks();
  void _build_mouth_region();
  void _build_stripes();
  void _build_classic_outfit();
  bool _build_atlas_eye(int side);
  engine::MeshInstance3D* _piece(engine::Node3D* parent, std::string_view name,
                                 std::shared_ptr<engine::ArrayMesh> mesh,
                                 std::shared_ptr<engine::Material> m);
  std::shared_ptr<engine::ArrayMesh> _geo(const std::string& key,
                                          const std::function<engine::MeshArrays()>& make);
  std::shared_ptr<engine::Material> _own_copy(std::string_view colour, double roughness);

  engine::Rng* _rng_in = nullptr;
  engine::Rng _rng_own;
  std::unordered_map<std::string, Spring> _springs;
  std::array<double, 2> _foot_base{}, _foot_base_z{};
  bool _foot_rest = false;
  bool _built = false;
};

}  // namespace tumblo
