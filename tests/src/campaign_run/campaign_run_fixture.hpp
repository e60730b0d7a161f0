#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/files.hpp"
#include "engine/io/image.hpp"
#include "engine/render/gl_render_device.hpp"
#include "engine/render3d/sub_viewport_renderer.hpp"
#include "src/shell/router.hpp"
#include "src/campaign/campaign.hpp"
#include "src/campaign_run/campaign_map_screen.hpp"
#include "src/campaign_run/campaign_race.hpp"
#include "src/race/race_hud.hpp"
#include "src/race/ruvu_player.hpp"
#include "tests/src/app/app_shell_fixture.hpp"
#include "tests/src/campaign_run/fake_campaign_account.hpp"
#include "tests/src/race/race_fixture.hpp"

namespace tumblo::test {

inline engine::Json campaign_fixture(const std::string& name) {
  auto text = engine::read_file(std::string(TUMBLO_FIXTURE_DIR) + "/campaign_run/" + name);
  return text ? engine::Json::parse(*text) : engine::Json();
}

// Clears the first `count` levels with `stars` each, on disk, and reloads the records.
inline void clear_levels(Campaign& c, int count, int stars = 3) {
  std::map<std::string, CampaignRecord> recs;
  for (int n = 1; n <= count; ++n) recs[Campaign::key(n)] = CampaignRecord{stars, 20.0 + n, 3};
  engine::write_file_atomic(c.save_path(), Campaign::records_text(recs));
  c.reload_progress();
}

// The program's shell on a fake clock with stub menus around the campaign screens. A run is
// opened through the registered "campaign_race" name, optionally with a fake account and a
// fixture level in place of the campaign's.
struct CampaignShell : RunShell<CampaignRace> {
  FakeCampaignAccount* account = nullptr;  // not owned
  engine::Json blueprint = nullptr;

  explicit CampaignShell(std::vector<std::string> extra = {}, bool headless = true)
      : RunShell(headless, {1280, 720}, std::move(extra)) {
    stub_menus({"lobby", "collection", "world_map", "modes"});
    router().register_scene("campaign_race", [this] {
      auto g = std::make_unique<CampaignRace>();
      g->account = account;
      g->blueprint_source = blueprint;
      return g;
    });
    reach_lobby();
  }
  Campaign& campaign() { return *Campaign::get(tree); }
  void play(int number, bool retry = false) {
    show("campaign_race", engine::Json{{"number", number}, {"after_game_over", retry}});
  }
  CampaignMapScreen* map() { return dynamic_cast<CampaignMapScreen*>(router().current()); }
  // The host's toast texts, oldest first.
  std::vector<std::string> host_toasts() {
    std::vector<std::string> out;
    collect(host->toasts(), out);
    return out;
  }
  static void collect(engine::Node* n, std::vector<std::string>& out) {
    if (!n) return;
    if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->text());
    for (const auto& c : n->children()) collect(c.get(), out);
  }
};

// A campaign shell drawn into a 1280 × 720 off-screen target; shot() writes
// test-output/campaign_run/<name>.png.
struct OffscreenCampaign : CampaignShell {
  std::unique_ptr<engine::GlRenderDevice> device;
  std::unique_ptr<engine::SubViewportRenderer> step3d;
  engine::Image last;
  explicit OffscreenCampaign(std::vector<std::string> extra = {})
      : CampaignShell(std::move(extra), false) {
    device = engine::GlRenderDevice::create_offscreen(1280, 720);
    if (device) step3d = std::make_unique<engine::SubViewportRenderer>(*device);
  }
  ~OffscreenCampaign() {
    if (device) device->make_current();
    gui->free_now();
    step3d.reset();
  }
  // The 3D views (the runner) are drawn first, as the main loop does, then the screen.
  void draw() {
    host->set_wipe(0);
    step3d->render(tree);
    gui->render(*device);
  }
  // Draws a frame, keeps it in `last` and writes it as `name`.png.
  bool shot(const std::string& name) {
    draw();
    last = gui->read_back(*device);
    auto dir = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "campaign_run";
    std::filesystem::create_directories(dir);
    return engine::save_png((dir / (name + ".png")).string(), last);
  }
};

}  // namespace tumblo::test
