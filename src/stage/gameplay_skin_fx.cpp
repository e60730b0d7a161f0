/*
 * Keeps at most one named effect node under a runner's model in line with its skin, the graphics
 * preset and the motion setting. sync_view reads the settings and passes them to sync_model, which
 * creates, reconfigures, keeps or removes the node. A signature stored on the node makes repeated
 * calls with the same values cheap.
 */
#include "src/stage/gameplay_skin_fx.hpp"

#include <algorithm>

#include "engine/core/scene_tree.hpp"
#include "src/services/settings.hpp"
#include "src/stage/cat_view.hpp"
#include "src/stage/premium_fx.hpp"

namespace tumblo {

int GameplaySkinFX::grade_for(std::string_view preset) {
  for (const auto& [name, grade] : GRADES)
    if (name == preset) return grade;
  return 0;
}

void GameplaySkinFX::sync_view(CatView* view, int id, bool local) {
  if (!view || !view->cat) return;
  // Without a tree or Settings the preset stays empty, which means grade 0, and motion stays on.
  std::string preset;
  bool motion = true;
  if (view->tree())
    if (const Settings* s = Settings::get(*view->tree())) {
      preset = std::string(s->effective_preset());
      motion = !s->reduced_motion();
    }
  sync_model(view->cat, id, local, preset, motion);
}

void GameplaySkinFX::sync_model(engine::Node3D* model, int id, bool local,
                                std::string_view preset, bool motion) {
  if (!model) return;
  int grade = grade_for(preset);
  engine::Node* node = model->get_node(EFFECT_NAME);
  auto* existing = dynamic_cast<PremiumFX*>(node);
  // The local runner gets the effect at any grade, the others only above grade 0, so "low" removes
  // theirs.
  const bool wanted = PremiumFX::theme_for(id).has_value() && (local || grade > 0);
  // Also removes a node of another type that holds the name, since a new effect is about to take
  // it.
  if (node && (!wanted || !existing)) {
    node->free_now();
    existing = nullptr;
  }
  if (!wanted) return;
  if (local) {
    // "extreme" (5) and "extreme_plus" (6) both become 4.
    grade = std::min(grade, LOCAL_CAP);
  } else {
    grade = 0;
    motion = false;
  }
  // Made after the cap, so going from "ultra_plus" to "extreme" changes nothing and the effect is
  // not configured again. A local skin 30 on "high" with motion gives "30:2:true".
  const std::string signature =
      std::to_string(id) + ":" + std::to_string(grade) + ":" + (motion ? "true" : "false");
  if (existing) {
    const engine::Json* sig = existing->meta(SIGNATURE_META);
    if (sig && sig->is_string() && sig->get<std::string>() == signature) return;
  } else {
    existing = model->make_child<PremiumFX>(std::string(EFFECT_NAME));
  }
  existing->configure(id, grade, motion);
  existing->set_meta(SIGNATURE_META, signature);
}

}  // namespace tumblo
