/*
 * Keeps one marker node per hero view: sync_view looks it up by type and name, adds it if absent,
 * then overwrites its flags, so repeated syncs reuse it.
 */
#include "src/race/gameplay_skin_fx.hpp"

#include "src/race/hero_view.hpp"

namespace tumblo {

void GameplaySkinFX::sync_view(HeroView* view, int skin_id, bool local) {
  if (!view) return;
  Marker* m = marker(view);
  if (!m) m = view->add_child(std::make_unique<Marker>());
  m->skin_id = skin_id;
  m->local = local;
  ++m->syncs;
}

GameplaySkinFX::Marker* GameplaySkinFX::marker(const HeroView* view) {
  if (!view) return nullptr;
  for (const auto& c : view->children())
    if (auto* m = dynamic_cast<Marker*>(c.get()); m && m->name() == EFFECT_NAME) return m;
  return nullptr;
}

}  // namespace tumblo
