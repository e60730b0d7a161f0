#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/image.hpp"
#include "engine/math/rng.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/font.hpp"
#include "engine/scene3d/label_3d.hpp"
#include "engine/scene3d/material.hpp"
#include "engine/scene3d/mesh.hpp"
#include "engine/scene3d/visual_nodes_3d.hpp"

namespace tumblo {

/// The scenery around the stage's hero, built in code from scaled unit shapes as one of four
/// sets ("village", "studio", "podium", "podium_v3"), with animated props and blob shadows.
class VillageProps : public engine::Node3D {
 public:
  /// Height of the "podium_v3" top, where the hero stands (m).
  static constexpr double PODIUM_V3_TOP = 0.56;
  /// Radius of the "podium_v3" (m).
  static constexpr double PODIUM_V3_R = 1.42;
  /// Text of the village sign.
  static constexpr std::string_view SIGN_TEXT = "TUMBLO";
  /// Font size of the sign label (font px).
  static constexpr int SIGN_FONT_SIZE = 64;
  /// Widest sign board (m).
  static constexpr double SIGN_MAX_W = 1.7;
  /// Sign board height (m).
  static constexpr double SIGN_H = 0.5;
  /// Packaged display font of the sign.
  static constexpr std::string_view SIGN_FONT = "assets/fonts/lilitaone.ttf";

  /// The unit shapes every prop is made of.
  enum class Shape { Sphere, LowSphere, Box, Cylinder, Cone, Prism, Taper };

  /// Sizes of the sign for a font.
  struct SignLayout {
    double pixel_size = 0;      ///< Metres per font pixel of the label.
    double text_w = 0;          ///< Label width (m).
    double board_w = SIGN_MAX_W;  ///< Board width (m).
  };
  /// Sign sizes for SIGN_TEXT in `font` at SIGN_FONT_SIZE.
  static SignLayout sign_layout(const engine::Font& font);
  /// Sign sizes for a text `text_px` wide and a line `line_px` high (font px; zero gives none).
  static SignLayout sign_layout(double text_px, double line_px);
  /// Texture scale of a detail texture kind.
  static double tex_scale(std::string_view kind);
  /// A soft round shadow: a flat square of side 2 × `radius` with a radial gradient.
  static std::unique_ptr<engine::MeshInstance3D> blob_shadow(double radius, double strength = 0.38);
  /// The unit mesh of a shape (shared).
  static std::shared_ptr<engine::ArrayMesh> shape_mesh(Shape s);

  /// A set named "Props".
  VillageProps() : engine::Node3D("Props") {}

  // --- settings ---
  /// The set built ("village" for unknown names).
  const std::string& variant() const { return _variant; }
  /// Changes the set (rebuilds).
  void set_variant(std::string v);
  /// Level of detail 0-2.
  int detail() const { return _detail; }
  /// Changes the level of detail (rebuilds when it differs).
  void set_detail(int d);
  /// Seed of every random choice.
  int layout_seed() const { return _seed; }
  /// Changes the seed (rebuilds when it differs).
  void set_layout_seed(int s);
  /// Whether the blob shadows show.
  bool shadows() const { return _shadows; }
  /// Shows or hides every blob shadow at once (no rebuild).
  void set_shadows(bool on);
  /// Visual grade 0-4.
  int visual_grade() const { return _grade; }
  /// Clamps to 0-4 and, when it differs, stores it and rebuilds.
  void set_visual_grade(int value);

  /// Throws the set away and builds it again.
  void rebuild();
  /// `base_count` scaled by the visual grade (1.0 to 1.5), rounded.
  int premium_decoration_count(int base_count) const;
  /// The cached material of a colour, detail texture kind and roughness.
  std::shared_ptr<engine::Material> mat(std::string_view hex, std::string_view kind = "",
                                        double rough = 0.9);
  /// The gold material of a roughness.
  std::shared_ptr<engine::Material> gold(double rough = 0.32);

  /// A moving prop and its phase.
  struct Mover {
    engine::Node3D* node;  ///< The prop.
    double phase;          ///< Offset of its motion (rad).
  };
  std::vector<engine::MeshInstance3D*> blobs;  ///< Blob shadows of the set.
  std::vector<Mover> spinners;                 ///< Rotating hubs.
  std::vector<Mover> swayers;                  ///< Tree crowns.
  std::vector<Mover> flags;                    ///< Bunting holders.
  std::vector<Mover> bobbers;                  ///< Balloons.
  std::vector<engine::Node3D*> clouds;         ///< Drifting clouds.
  std::vector<Mover> flyers;                   ///< Butterflies.
  std::vector<std::shared_ptr<engine::Material>> bulbs;  ///< Podium bulb materials.
  engine::Label3D* sign_label = nullptr;       ///< The village sign's label, or null.

  /// Builds made so far.
  int rebuild_count() const { return _builds; }
  /// The set's animation clock (s).
  double clock() const { return _clock; }
  /// Number of materials in the cache.
  size_t material_count() const { return _mats.size(); }
  /// One line per prop mesh: name, shape, global position and scale, material key.
  std::vector<std::string> describe() const;
  /// Path of the sign's font (tests point it elsewhere).
  std::string font_path;

  /// Advances the animation by `dt` seconds (`calm`: reduced motion).
  void animate(double dt, bool calm);
  void enter_tree() override;
  void process(double dt) override;

  /// Adds shape `s` under `parent` at `pos` scaled by `scale` with material `m`.
  engine::MeshInstance3D* put(engine::Node3D* parent, Shape s, engine::Vec3 pos, engine::Vec3 scale,
                              std::shared_ptr<engine::Material> m, std::string name = "");

 private:
  void _queue_rebuild();
  std::shared_ptr<const engine::Image> _detail_texture(std::string_view kind);
  engine::MeshInstance3D* _blob(engine::Node3D* parent, engine::Vec3 at, double radius);
  engine::Node3D* _group(engine::Node3D* parent, engine::Vec3 at, double turn = 0, double size = 1,
                         std::string name = "");
  // sets
  void _build_podium();
  void _build_podium_v3();
  void _build_village();
  void _build_studio();
  // props
  void _house(engine::Vec3 at, double turn, std::string_view wall, std::string_view roof,
              double size);
  engine::Node3D* _tree(engine::Vec3 at, double size);
  void _fruit_tree(engine::Vec3 at, double size);
  void _pine(engine::Vec3 at, double size);
  void _bush(engine::Vec3 at);
  void _mushroom(engine::Vec3 at, double size);
  void _flower(engine::Vec3 at, std::string_view colour);
  void _bunting(engine::Vec3 a, engine::Vec3 b, int n, double sag = 0.3);
  void _balloons(engine::Vec3 at);
  void _signpost(engine::Vec3 at);
  void _grass();
  void _cloud();
  void _butterfly(int i);

  std::string _variant = "village";
  int _detail = 2, _seed = 12, _grade = 0;
  bool _shadows = true;
  bool _pending = false;
  int _builds = 0;
  double _clock = 0;
  engine::Rng _rng;
  std::map<std::string, std::shared_ptr<engine::Material>> _mats;
  std::map<std::string, std::shared_ptr<const engine::Image>, std::less<>> _textures;
};

}  // namespace tumblo
