#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec2.hpp"
#include "engine/math/vec3.hpp"
#include "engine/scene3d/material.hpp"
#include "engine/scene3d/mesh.hpp"
#include "engine/scene3d/node_3d.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

namespace tumblo {

class AnimalModel;

/// Sculpted head, ears and tail with painted eyes, mouths and markings for skins 0, 1 and 17;
/// the base of the species and kitty faces.
class LegacyFace {
 public:
  /// Skins this class serves itself.
  static constexpr std::array<int, 3> SKINS = {0, 1, 17};
  /// Name of the head part of every sculpted face.
  static constexpr std::string_view HEAD_NAME = "LegacyHead";
  /// Eye states in atlas order.
  static constexpr std::array<std::string_view, 4> EYE_STATES = {"open", "blink", "happy",
                                                                 "squint"};
  /// Mouth states in build order.
  static constexpr std::array<std::string_view, 3> MOUTH_STATES = {"card_soft", "happy_soft", "o"};

  /// Meshes and materials of one skin's face, made once and shared program-wide.
  struct Profile {
    bool bunny = false;                                  ///< Skin 17.
    std::shared_ptr<engine::Material> fur;               ///< Head material.
    std::shared_ptr<engine::ArrayMesh> head, ear, tail;  ///< Sculpts (ear, tail optional).
    engine::Vec3 ear_anchor;                             ///< Right ear pivot (species).
    std::map<std::string, std::shared_ptr<engine::Material>> eyes;    ///< Eye state to material.
    std::array<std::shared_ptr<engine::ArrayMesh>, 2> eye_meshes;     ///< Left, right patches.
    std::map<std::string, std::shared_ptr<engine::Material>> mouths;  ///< Mouth state to material.
    std::map<std::string, std::shared_ptr<engine::ArrayMesh>> mouth_meshes;  ///< Mouth meshes.
    std::shared_ptr<engine::Material> markings;        ///< Whiskers and forehead marks.
    std::shared_ptr<engine::ArrayMesh> markings_mesh;  ///< Markings patch.
  };

  virtual ~LegacyFace() = default;

  /// True for the skins of SKINS.
  static bool supports(int skin_id);
  /// Adds the face to a model whose rig, head and tail exist; writes ears, mouths, base_mouth.
  virtual void build(AnimalModel& model, std::string_view fur, std::string_view cream);
  /// Shows eye state "open", "blink", "happy" or "squint" (nothing when it is shown already).
  virtual void set_eyes(std::string_view state);

  /// The expression shown ("" before build).
  std::string eye_state;
  /// The profile in use (null before build).
  const Profile* profile() const { return _profile.get(); }
  /// The eye parts whose material follows eye_state.
  const std::vector<engine::MeshInstance3D*>& eye_parts() const { return _eyes; }

  /// Profiles of LegacyFace by skin id, shared by the whole program.
  static std::map<int, std::shared_ptr<const Profile>> _profiles;

  /// A latitude-longitude grid of `rows` × `cols` cells through `shape(a, b)`, coloured by
  /// `colour`.
  static engine::MeshArrays _sculpt(int cols, int rows,
                                    const std::function<engine::Vec3(double, double)>& shape,
                                    const std::function<engine::Color(engine::Vec3)>& colour);
  /// A patch of `size` centred at `centre` on the head plane, `lift` above `depth(x, y)`.
  static engine::MeshArrays _decal(engine::Vec2 centre, engine::Vec2 size, double lift, int cols,
                                   int rows, const std::function<double(double, double)>& depth);
  /// Unshaded alpha-scissored material of SVG art `body` on the 96 × 96 canvas.
  static std::shared_ptr<engine::Material> _paint(const std::string& body);
  /// The head's front depth at head-plane point (x, y) for skin `skin` (cats and bunny).
  static double front_depth(int skin, double x, double y);
  /// The profile of `skin` made from its colours.
  static std::shared_ptr<const Profile> make_profile(int skin, std::string_view fur,
                                                     std::string_view cream);

  /// The painted-eye art shared by the sculpted faces: the pieces that differ per face, each an
  /// SVG element (or attribute run) on the 96 × 96 canvas.
  struct EyePaint {
    std::string ink;           // outline and lash colour, "#rrggbb"
    std::string outline;       // open-eye outline element without its fill
    std::string rim;           // the lit rim beside the iris
    std::string stops;         // gradient stops above the iris colour
    std::string iris;          // iris colour at the bottom, "rrggbb"
    std::string iris_shape;    // iris ellipse attributes
    std::string pupil;         // pupil element
    std::string shine;         // large highlight element
    std::string sparkle;       // small highlight element
    std::string blink_width;   // stroke width of the closed lid
    std::string happy_width;   // stroke width of the happy arc
    std::string squint_fill;   // inner colour of the squint
    std::string squint_glint;  // glint colour of the squint
  };
  /// The eye art of `state` ("open", "blink", "happy", else the squint) painted with `k`.
  static std::string _painted_eye(const EyePaint& k, std::string_view state);

 protected:
  /// A named face part marked to stay out of the static batching.
  static engine::MeshInstance3D* _part(engine::Node3D* parent, std::string_view name,
                                       std::shared_ptr<engine::ArrayMesh> mesh,
                                       std::shared_ptr<engine::Material> material);
  /// An ear pivot under the model's head, appended to its ears.
  static engine::Node3D* _ear_pivot(AnimalModel& model, int side, engine::Vec3 at, double roll);

  std::shared_ptr<const Profile> _profile;
  std::vector<engine::MeshInstance3D*> _eyes;
};

/// Sculpted heads of the classic animals 18-23: panda, fox, duck, penguin, frog and koala.
class LegacySpeciesFace : public LegacyFace {
 public:
  /// Head radii (x, y, z) per skin.
  static const std::map<int, engine::Vec3> HEADS;
  /// True for skins 18 to 23.
  static bool covers(int skin_id);
  /// Adds the species face; writes ears (18, 19, 23), mouths, base_mouth.
  void build(AnimalModel& model, std::string_view fur, std::string_view cream) override;
  /// Profiles by skin id, shared by the whole program.
  static std::map<int, std::shared_ptr<const Profile>> _species_profiles;
  /// The species profile of `skin`.
  static std::shared_ptr<const Profile> make_species_profile(int skin, std::string_view fur,
                                                             std::string_view cream);
  /// The frog's eye-bump lift of the plain height `y` at `x` (y itself for the others).
  static double lift(int skin, double x, double y);
  /// The plain height under a lifted `y` (11 bisection steps for the frog).
  static double unlift(int skin, double x, double y);
  /// Front depth of the species head at head-plane point (x, y).
  static double front_depth(int skin, double x, double y);
};

/// Prebuilt packaged heads of the classic cats 2-16 on a coat atlas and an expression atlas.
class LegacyKittyFace : public LegacyFace {
 public:
  /// Meshes of the kitty mesh library, by index.
  enum class Part {
    HEAD = 0,
    EAR = 1,
    TAIL = 2,
    EYES = 3,
    HIGH_EYES = 4,
    SINGLE_EYE = 5,
    MOUTH = 6,
    MARKINGS = 7,
    MASKED_HEAD = 8
  };
  /// Mesh library file.
  static constexpr std::string_view GEOMETRY = "assets/legacy_kitty/geometry";
  /// Expression atlas picture.
  static constexpr std::string_view EXPRESSIONS = "assets/legacy_kitty/expressions.png";
  /// Coat atlas picture.
  static constexpr std::string_view COATS = "assets/legacy_kitty/coats.png";
  /// Skins with eye set 0.
  static constexpr std::array<int, 4> AMBER = {2, 5, 8, 14};
  /// Skins with eye set 2.
  static constexpr std::array<int, 8> COOL = {3, 6, 7, 11, 12, 13, 15, 16};
  /// Skins with tabby markings.
  static constexpr std::array<int, 3> STRIPED = {5, 8, 14};

  /// True for skins 2 to 16 while the packaged assets are usable.
  static bool covers(int skin_id);
  /// Reads the assets once; false (with one console line naming the file) when one fails.
  static bool assets_ok();
  /// Eye set of a skin (0 amber, 1 green, 2 cool blue).
  static int eye_set(int skin_id);
  /// The coat tile (column, row) of a skin.
  static std::pair<int, int> coat_tile(int skin_id);
  /// Adds the kitty face; colours are ignored (the coat carries them).
  void build(AnimalModel& model, std::string_view fur, std::string_view cream) override;
  /// The mesh shown for the eyes of `model` (EYES, HIGH_EYES or SINGLE_EYE).
  static Part eye_part(const AnimalModel& model);
  /// Cell material of the expression atlas at (column, row).
  static std::shared_ptr<engine::Material> _cell(int column, int row);
  /// Coat material of a skin.
  static std::shared_ptr<engine::Material> _coat(int skin_id);
  /// A library mesh (null before the assets are read or when they failed).
  static std::shared_ptr<engine::ArrayMesh> mesh(Part part);
  /// Forgets the asset check so the next face reads the files again (tests).
  static void reset_assets_for_tests();

  /// The three eye sets: eye state to cell material.
  static std::array<std::map<std::string, std::shared_ptr<engine::Material>>, 3> _expression_sets;
  /// Mouth state to cell material.
  static std::map<std::string, std::shared_ptr<engine::Material>> _lip_materials;
  /// Tabby markings cell material.
  static std::shared_ptr<engine::Material> _tabby;
  /// Skin id to coat material.
  static std::map<int, std::shared_ptr<engine::Material>> _palette;
};

}  // namespace tumblo
