// Prebuilt heads of the classic cats 2-16: packaged meshes under a coat tile per skin, with eyes,
// mouths and tabby marks from one expression atlas.

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/io/image.hpp"
#include "engine/io/paths.hpp"
#include "src/characters/animal_model.hpp"
#include "src/characters/baked_mesh.hpp"
#include "src/characters/legacy_face.hpp"

namespace tumblo {

namespace {

// Dresses a model in ready-made cat meshes, with one coat picture cut into a tile per skin and one
// expression picture cut into 4 × 4 cells. The first call that needs the files reads them, and the
// outcome is remembered for later calls. Materials sit in static caches shared by the faces,
// filled by the first build that finds them empty. A build then picks the skin's eye set and hangs
// the parts on the model's head, tail and ear nodes.
constexpr std::array<std::string_view, 9> PART_NAMES = {
    "HEAD", "EAR", "TAIL", "EYES", "HIGH_EYES", "SINGLE_EYE", "MOUTH", "MARKINGS", "MASKED_HEAD"};

// The packaged assets, read once at the first kitty face.
struct KittyAssets {
  bool checked = false, ok = false;
  BakedSetPtr geometry;
  std::shared_ptr<const engine::Image> expressions, coats;
};

KittyAssets& assets() {
  static KittyAssets a;
  return a;
}

// A usable atlas: readable, non-empty, cut into four equal cells each way.
std::shared_ptr<const engine::Image> read_atlas(std::string_view rel) {
  std::optional<engine::Image> img = engine::load_png(engine::asset_path(std::string(rel)));
  // The minimum sizes catch an empty picture, because 0 % 4 is 0 and would pass the remainder test
  // alone. A width of 1022 is refused because 1022 % 4 is 2.
  if (!img || img->width < 4 || img->height < 4 || img->width % 4 || img->height % 4)
    return nullptr;
  return std::make_shared<const engine::Image>(std::move(*img));
}

template <size_t N>
bool in(const std::array<int, N>& list, int v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

std::array<std::map<std::string, std::shared_ptr<engine::Material>>, 3>
    LegacyKittyFace::_expression_sets;
std::map<std::string, std::shared_ptr<engine::Material>> LegacyKittyFace::_lip_materials;
std::shared_ptr<engine::Material> LegacyKittyFace::_tabby;
std::map<int, std::shared_ptr<engine::Material>> LegacyKittyFace::_palette;

bool LegacyKittyFace::assets_ok() {
  KittyAssets& a = assets();
  if (a.checked) return a.ok;
  // Set before the reading starts, so a failure is remembered like a success and its console line
  // is not repeated until a reset.
  a.checked = true;
  std::string failed;
  a.geometry = BakedMeshes::load(std::string(GEOMETRY));
  if (a.geometry) {
    for (std::string_view name : PART_NAMES)
      if (!a.geometry->mesh(name)) a.geometry = nullptr;
  }
  if (!a.geometry) failed = GEOMETRY;
  // Each later read runs only while failed is empty, so the message names the first file that
  // failed.
  if (failed.empty() && !(a.expressions = read_atlas(EXPRESSIONS))) failed = EXPRESSIONS;
  if (failed.empty() && !(a.coats = read_atlas(COATS))) failed = COATS;
  a.ok = failed.empty();
  if (!a.ok) {
    a.geometry = nullptr;
    engine::print_line("[LegacyKitty] aset wajah kucing tidak terbaca, kepala primitif dipakai: " +
                       failed);
  }
  return a.ok;
}

// Materials hold on to the pictures they were made with, so they go together with the assets.
// Emptying the first expression set is also what makes the next build refill its profiles.
void LegacyKittyFace::reset_assets_for_tests() {
  assets() = KittyAssets{};
  for (auto& set : _expression_sets) set.clear();
  _lip_materials.clear();
  _tabby = nullptr;
  _palette.clear();
}

// The range is tested first, so asking about another skin does not read the files.
bool LegacyKittyFace::covers(int skin_id) {
  return skin_id >= 2 && skin_id <= 16 && assets_ok();
}

// Within 2 to 16 the skins in neither list are 4, 9 and 10. The result is also the expression
// atlas row that holds the set.
int LegacyKittyFace::eye_set(int skin_id) {
  if (in(AMBER, skin_id)) return 0;
  if (in(COOL, skin_id)) return 2;
  return 1;
}

std::pair<int, int> LegacyKittyFace::coat_tile(int skin_id) {
  // Tiles run row by row from skin 2: skin 7 is tile 5, at column 1, row 1, and skin 16 is tile
  // 14, at column 2, row 3.
  const int tile = skin_id - 2;
  return {tile % 4, tile / 4};
}

std::shared_ptr<engine::ArrayMesh> LegacyKittyFace::mesh(Part part) {
  const BakedSetPtr& g = assets().geometry;
  // The enum value is the index into PART_NAMES, so both must keep the same order.
  return g ? g->mesh(PART_NAMES[static_cast<int>(part)]) : nullptr;
}

std::shared_ptr<engine::Material> LegacyKittyFace::_cell(int column, int row) {
  auto m = std::make_shared<engine::Material>();
  m->albedo_texture = assets().expressions;
  // Shows the middle three quarters of a cell: 0.03125 + 0.1875 + 0.03125 = 0.25. Column 1 spans
  // 0.28125 to 0.46875, and the margin keeps filtering and mipmaps from bleeding in the
  // neighbouring cells.
  m->uv1_scale = {0.1875, 0.1875, 1};
  m->uv1_offset = {column * 0.25 + 0.03125, row * 0.25 + 0.03125, 0};
  m->unshaded = true;
  m->transparency = engine::Transparency::AlphaScissor;
  m->alpha_scissor_threshold = 0.37;
  m->filter = engine::TextureFilter::LinearMipmap;
  m->cull = engine::CullMode::Back;
  return m;
}

std::shared_ptr<engine::Material> LegacyKittyFace::_coat(int skin_id) {
  auto it = _palette.find(skin_id);
  if (it != _palette.end()) return it->second;
  auto m = std::make_shared<engine::Material>();
  m->albedo_texture = assets().coats;
  const auto [col, row] = coat_tile(skin_id);
  m->uv1_scale = {0.25, 0.25, 1};
  m->uv1_offset = {col * 0.25, row * 0.25, 0};
  m->filter = engine::TextureFilter::Linear;
  m->roughness = 0.79;
  m->specular = 0.22;
  _palette.emplace(skin_id, m);
  return m;
}

LegacyKittyFace::Part LegacyKittyFace::eye_part(const AnimalModel& model) {
  // The eyepatch is tested before the skin, so skin 3 wearing one gets the single eye and not the
  // high eyes.
  if (model.choice("glasses", model.default_for("glasses")) == "eyepatch") return Part::SINGLE_EYE;
  if (model.skin_id == 3 || model.skin_id == 12) return Part::HIGH_EYES;
  return Part::EYES;
}

void LegacyKittyFace::build(AnimalModel& model, std::string_view fur, std::string_view cream) {
  (void)fur;
  (void)cream;
  if (!model.head || !assets_ok()) return;
  // 1. the shared caches
  static std::array<std::shared_ptr<const Profile>, 3> sets;
  // The sets, lips and tabby material are filled together, so one empty set stands for all of
  // them.
  if (_expression_sets[0].empty()) {
    for (int row = 0; row < 3; ++row) {
      auto p = std::make_shared<Profile>();
      for (int col = 0; col < 4; ++col)
        _expression_sets[row][std::string(EYE_STATES[col])] = _cell(col, row);
      p->eyes = _expression_sets[row];
      sets[row] = p;
    }
    for (int col = 0; col < 3; ++col)
      _lip_materials[std::string(MOUTH_STATES[col])] = _cell(col, 3);
    _tabby = _cell(3, 3);
  }
  const int skin = model.skin_id;
  auto coat = _coat(skin);
  // 2. the skin's eye set is the profile
  _profile = sets[eye_set(skin)];
  // 3-5. head, tail, ears
  _part(model.head, HEAD_NAME, mesh(skin == 3 ? Part::MASKED_HEAD : Part::HEAD), coat);
  if (model.tail) _part(model.tail, "KittyTail", mesh(Part::TAIL), coat);
  for (int s : {-1, 1}) {
    // The roll is mirrored with the side: +0.18 at x = -0.45 and -0.18 at x = 0.45.
    engine::Node3D* pivot = _ear_pivot(model, s, {s * 0.45, 0.43, 0}, -s * 0.18);
    _part(pivot, "KittyEar", mesh(Part::EAR), coat);
  }
  // 6. eyes
  _eyes.push_back(_part(model.head, "KittyEyes", mesh(eye_part(model)), _profile->eyes.at("open")));
  // 7. tabby
  if (in(STRIPED, skin)) _part(model.head, "KittyTabby", mesh(Part::MARKINGS), _tabby);
  // 8. mouths
  if (skin != 3) {
    // All three mouths are created at once and only the resting one is visible. Skin 3 adds none
    // to the model's list.
    for (std::string_view state : MOUTH_STATES) {
      auto* m = _part(model.head, "KittyMouth_" + std::string(state), mesh(Part::MOUTH),
                      _lip_materials.at(std::string(state)));
      m->visible = state == "card_soft";
      model.mouths.emplace_back(std::string(state), m);
    }
  }
  model.base_mouth = model._mouth_now = "card_soft";
  // Must agree with the "open" material given to the eyes above, because set_eyes skips a state
  // that is already shown.
  eye_state = "open";
}

}  // namespace tumblo
