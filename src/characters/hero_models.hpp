#pragma once

#include <memory>
#include <string_view>

#include "src/characters/animal_model.hpp"

namespace tumblo {

/// Dizo's hero class on "data/models/dizo_reference_m1.json": matte pieces, skin 24 unclothed.
class ReferenceModel : public AnimalModel {
 public:
  /// Dizo's hero file.
  static constexpr std::string_view REFERENCE_MESH = "data/models/dizo_reference_m1.json";
  using AnimalModel::AnimalModel;
  /// The base build; skin 24 then lowers its head and wears the baked belly.
  void build(int skin, const engine::Json& clothes = engine::Json::object()) override;
  /// A copy of the look; skin 24 loses its clothes and smiles.
  std::shared_ptr<const engine::Json> _skin_look(int skin) const override;
  /// REFERENCE_MESH tinted with the look's fur and cream.
  BakedSetPtr _v126_for(const engine::Json& look_record) override;
  /// Matte plain material without rim light.
  std::shared_ptr<engine::Material> mat(std::string_view colour, double metal = 0) override;
  /// Matte vertex-coloured material, glowing with `energy` > 0.
  std::shared_ptr<engine::Material> _v126_mat(std::string_view tint, double energy = 0) override;
  /// The base face; skin 24 raises and turns its +x brow in idle and its tap.
  void _update_face(double t, std::string_view state, double dt,
                    const PoseTargets& targets) override;
};

/// The common part of Momo, Pao, Kiko and Boba: own file, happy face, two-sided matte head.
class HeroClassModel : public AnimalModel {
 public:
  using AnimalModel::AnimalModel;
  /// A copy of the look with the happy mood and the grin.
  std::shared_ptr<const engine::Json> _skin_look(int skin) const override;
  /// The class's own file, tinted.
  BakedSetPtr _v126_for(const engine::Json& look_record) override;
  /// As the base; the placed "head" takes `_face_material`.
  engine::MeshInstance3D* _v126_part(engine::Node3D* parent, std::string_view name,
                                     std::string_view tint = "ffffff", double energy = 0) override;
  /// Two-sided matte material of the class, with vertex colours when `vertex`.
  std::shared_ptr<engine::Material> _face_material(std::string_view colour, bool vertex = false);

 protected:
  /// The class's file path.
  virtual std::string_view mesh_path() const = 0;
  /// The class's material key prefix.
  virtual std::string_view prefix() const = 0;
  /// Fur and cream when the look names none.
  virtual std::string_view default_fur() const { return ""; }
  /// Cream when the look names none.
  virtual std::string_view default_cream() const { return ""; }
  /// Hides every ear pivot.
  void hide_ears();
};

/// Momo's hero class; skin 33 (top hat) hides its ears.
class MomoModel : public HeroClassModel {
 public:
  /// Momo's hero file.
  static constexpr std::string_view MOMO_MESH = "data/models/momo_cp8.json";
  using HeroClassModel::HeroClassModel;
  /// The base build, then skin 33 hides its ears.
  void build(int skin, const engine::Json& clothes = engine::Json::object()) override;

 protected:
  std::string_view mesh_path() const override { return MOMO_MESH; }
  std::string_view prefix() const override { return "momo_cp8_"; }
  std::string_view default_fur() const override { return "fff6f6"; }
  std::string_view default_cream() const override { return "fff6f6"; }
};

/// Pao's hero class; skin 39 hides its ears; the sleepy idle never droops the lids.
class PaoModel : public HeroClassModel {
 public:
  /// Pao's hero file.
  static constexpr std::string_view PAO_MESH = "data/models/pao_cp9.json";
  using HeroClassModel::HeroClassModel;
  /// The base build, then skin 39 hides its ears.
  void build(int skin, const engine::Json& clothes = engine::Json::object()) override;
  /// The base face update with `sleepy` cleared.
  void _update_face(double t, std::string_view state, double dt,
                    const PoseTargets& targets) override;

 protected:
  std::string_view mesh_path() const override { return PAO_MESH; }
  std::string_view prefix() const override { return "pao_cp9_"; }
};

/// Kiko's hero class with the tap wink.
class KikoModel : public HeroClassModel {
 public:
  /// Kiko's hero file.
  static constexpr std::string_view KIKO_MESH = "data/models/kiko_cp10.json";
  using HeroClassModel::HeroClassModel;
  /// Wink amount of the Kiko tap reaction (0 to 1), written before each pose.
  double tap_wink = 0;
  /// Pao's update, then the tap wink on eye 0 and the raised +x brow in idle and the tap.
  void _update_face(double t, std::string_view state, double dt,
                    const PoseTargets& targets) override;

 protected:
  std::string_view mesh_path() const override { return KIKO_MESH; }
  std::string_view prefix() const override { return "kiko_cp10_"; }
};

/// Boba's hero class; skins 49 and 52 hide their ears; no sleepy lids.
class BobaModel : public HeroClassModel {
 public:
  /// Boba's hero file.
  static constexpr std::string_view BOBA_MESH = "data/models/boba_cp11.json";
  using HeroClassModel::HeroClassModel;
  /// The base build, then skins 49 and 52 hide their ears.
  void build(int skin, const engine::Json& clothes = engine::Json::object()) override;
  /// The base face update with `sleepy` cleared.
  void _update_face(double t, std::string_view state, double dt,
                    const PoseTargets& targets) override;

 protected:
  std::string_view mesh_path() const override { return BOBA_MESH; }
  std::string_view prefix() const override { return "boba_cp11_"; }
};

/// Rumi: Kiko built as skin 42 in grey with a dark eye mask, round ears and a striped tail.
class RumiModel : public KikoModel {
 public:
  static constexpr int RUMI_ID = 59;                   ///< Rumi's skin id.
  static constexpr std::string_view FUR = "8a929f";    ///< Fur colour.
  static constexpr std::string_view CREAM = "f4e9da";  ///< Cream colour.
  static constexpr std::string_view MASK = "343c48";   ///< Mask and tail band colour.
  using KikoModel::KikoModel;
  /// The placed baked head (its mesh is replaced by the masked copy).
  engine::MeshInstance3D* rumi_head_mesh = nullptr;
  /// Builds skin 42 with `clothes` whatever `skin` is, then the mask, the ears and the tail.
  void build(int skin, const engine::Json& clothes = engine::Json::object()) override;
  /// Kiko's look in Rumi's colours, unclothed.
  std::shared_ptr<const engine::Json> _skin_look(int skin) const override;
  /// As Kiko's; remembers the placed head.
  engine::MeshInstance3D* _v126_part(engine::Node3D* parent, std::string_view name,
                                     std::string_view tint = "ffffff", double energy = 0) override;
  /// Paints the eye mask on a copy of the head mesh.
  void _apply_face_mask();
  /// Replaces every ear by a round outer and inner sphere.
  void _create_round_ears();
  /// Replaces the tail by the striped tube.
  void _create_striped_tail();
  /// Centre line of the tail at `t` (0 root, 1 tip).
  static engine::Vec3 _tail_center(double t);
  /// Tail surface point and normal at `t` and `angle`.
  static std::pair<engine::Vec3, engine::Vec3> _tail_vertex(double t, double angle);
  /// The striped tail mesh (36 rings of 20 sides).
  static engine::MeshArrays tail_arrays();
};

/// Dizo's class switch: off with "--cp4-niko", "--legacy-models" or baked meshes off.
bool approved_dizo_enabled();
/// Momo's class switch: off with "--cp7-momo", "--legacy-models" or baked meshes off.
bool approved_momo_enabled();
/// Pao's class switch: off with "--cp8-pao", "--legacy-models" or baked meshes off.
bool approved_pao_enabled();
/// Kiko's class switch: off with "--cp9-kiko", "--legacy-models" or baked meshes off.
bool approved_kiko_enabled();
/// Boba's class switch: off with "--cp10-boba", "--legacy-models" or baked meshes off.
bool approved_boba_enabled();

/// A new, unbuilt model of the class that builds `skin_id` (seasonal ids by their base skin).
std::unique_ptr<AnimalModel> make_model(int skin_id, engine::Rng* rng = nullptr);

}  // namespace tumblo
