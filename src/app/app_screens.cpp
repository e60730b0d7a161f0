/*
 * Fills the router's scene table by pairing each scene name with a factory that builds a new
 * screen on every call. Launch arguments reach the screens through the lambdas' captures: a flag
 * read once for the two run screens, and a full copy of the arguments for the two arena screens.
 * The names are the contract with callers such as the boot screen, which asks the router for
 * "lobby", so renaming one means changing its callers too.
 */
#include "src/app/app_screens.hpp"

#include <memory>

#include "engine/core/args.hpp"
#include "src/app/boot_screen.hpp"
#include "src/shell/router.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/ui/arena_match_hud.hpp"
#include "src/arena/ui/arena_select_screen.hpp"
#include "src/campaign_run/campaign_map_screen.hpp"
#include "src/campaign_run/campaign_race.hpp"
#include "src/online/online_arena_screen.hpp"
#include "src/race/race_game.hpp"
#include "src/social/party_screen.hpp"
#include "src/ui/collection_screen.hpp"
#include "src/ui/gacha_screen.hpp"
#include "src/ui/lobby_screen.hpp"
#include "src/ui/modes_screen.hpp"
#include "src/ui/prerace_screen.hpp"
#include "src/ui/settings_screen.hpp"
#include "src/ui/shop_screen.hpp"
#include "src/ui/world_map_screen.hpp"

namespace tumblo {

namespace {
constexpr const char* TRACE_DEATHS_ARG = "trace-deaths";
}  // namespace

// Passes a temporary Args that is gone once the call ends, so the factories registered from it
// must hold copies, never references.
void register_app_screens(Router& router) {
  register_app_screens(router, engine::Args());
}

void register_app_screens(Router& router, const engine::Args& args) {
  const bool trace_deaths = args.has(TRACE_DEATHS_ARG);
  router.register_scene("boot", [] { return std::make_unique<BootScreen>(); });
  // The lobby is the one scene registered with a preload function besides its factory;
  // BootScreen's fourth step calls the router's preload for this name.
  router.register_scene(
      "lobby", [] { return std::make_unique<LobbyScreen>(); }, &LobbyScreen::preload_assets);
  router.register_scene("collection", [] { return std::make_unique<CollectionScreen>(); });
  router.register_scene("shop", [] { return std::make_unique<ShopScreen>(); });
  router.register_scene("prerace", [] { return std::make_unique<PreraceScreen>(); });
  router.register_scene("world_map", [] { return std::make_unique<WorldMapScreen>(); });
  router.register_scene("modes", [] { return std::make_unique<ModesScreen>(); });
  router.register_scene("gacha", [] { return std::make_unique<GachaScreen>(); });
  router.register_scene("settings", [] { return std::make_unique<SettingsScreen>(); });
  router.register_scene("arena_party", [] { return std::make_unique<PartyScreen>(); });
  // The flag is captured by value and set after construction, so RaceGame's constructor cannot see
  // it.
  router.register_scene("race", [trace_deaths] {
    auto game = std::make_unique<RaceGame>();
    game->trace_deaths = trace_deaths;
    return game;
  });
  router.register_scene("campaign_map", [] { return std::make_unique<CampaignMapScreen>(); });
  router.register_scene("campaign_race", [trace_deaths] {
    auto game = std::make_unique<CampaignRace>();
    game->trace_deaths = trace_deaths;
    return game;
  });
  // The arguments go into ArenaData before the manager is built, so they are in place for its
  // constructor. Both arena factories set them, so neither depends on the other having run first.
  router.register_scene("arena_match", [args] {
    arena::ArenaData::set_user_args(args);
    auto m = std::make_unique<arena::ArenaManager>();
    m->hud_maker = arena::make_match_hud;
    m->backdrop_maker = arena::make_match_backdrop;
    return m;
  });
  router.register_scene("arena_select", [args] {
    arena::ArenaData::set_user_args(args);
    return std::make_unique<arena::ArenaSelectScreen>();
  });
  router.register_scene("online_arena", [] { return std::make_unique<OnlineArenaScreen>(); });
}

}  // namespace tumblo
