/*
 * Test rig that starts the program with the local arena loaded, a private progress file and a
 * fixed random seed, then goes to the lobby. Tests steer it through the inherited screen controls
 * and reach the current screen through typed accessors, which return null while another screen is
 * showing. The arena data is static, so building a rig replaces what an earlier one left there.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/paths.hpp"
#include "engine/ui/label.hpp"
#include "src/arena/config/arena_config.hpp"
#include "src/arena/match/arena_manager.hpp"
#include "src/arena/ui/arena_match_hud.hpp"
#include "src/arena/ui/arena_select_screen.hpp"
#include "tests/src/app/screen_rig.hpp"

namespace tumblo::arena::test {

// The whole program with the local arena on `maps` (a fixture file, or the packaged maps when
// empty), its own progress file and the given user switches.
struct ArenaRig : tumblo::test::ScreenRig {
  std::string save;

  // Static because it runs before the base class is built. It also deletes the progress file and
  // its .bak and .tmp companions, so reusing a tag starts from no progress. Tag "select_tap" gives
  // progress_select_tap.json.
  static std::vector<std::string> args_for(const std::string& tag, std::vector<std::string> extra) {
    const std::string dir = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/arena_ui";
    std::filesystem::create_directories(dir);
    const std::string save = dir + "/progress_" + tag + ".json";
    for (const char* ext : {"", ".bak", ".tmp"}) std::filesystem::remove(save + ext);
    extra.push_back("--arena-save=" + save);
    return extra;
  }

  ArenaRig(const std::string& tag, const std::string& maps, std::vector<std::string> extra = {}, bool gpu = false,
           engine::Vec2 size = {1600, 720})
      : ScreenRig(size, args_for(tag, extra), gpu) {
    // Must spell the same path as args_for, which cannot set the member itself.
    save = std::string(TUMBLO_TEST_OUTPUT_DIR) + "/arena_ui/progress_" + tag + ".json";
    ArenaData::set_config(load_arena_config(engine::data_path(ArenaData::CONFIG_PATH)));
    ArenaData::set_arenas(load_arena_maps(maps.empty() ? engine::data_path(ArenaData::ARENAS_PATH)
                                                       : std::string(TUMBLO_FIXTURE_DIR) + "/" + maps));
    ArenaData::set_user_args(engine::Args(args_for(tag, extra)));
    ArenaData::progress_file().set_path(save);
    // A fixed seed makes random picks, such as tournament arenas, repeat from run to run.
    ArenaData::rng().seed(5);
    to_lobby();
  }
  // The switches are static and would otherwise leak into the next test.
  ~ArenaRig() { ArenaData::set_user_args({}); }

  ArenaManager* match() { return dynamic_cast<ArenaManager*>(router().current()); }
  ArenaMatchHud* hud() {
    auto* m = match();
    return m ? dynamic_cast<ArenaMatchHud*>(m->hud) : nullptr;
  }
  ArenaSelectScreen* select() { return dynamic_cast<ArenaSelectScreen*>(router().current()); }
  // Runs the match's countdown out.
  void start_match() {
    // The cap of 400 frames, about 6.7 seconds, ends the loop if the countdown never does. The
    // match is looked up anew each time because a frame may change the screen.
    for (int i = 0; i < 400 && match() && match()->state == MatchState::COUNTDOWN; ++i) frames(1.0 / 60);
  }
  // The texts of the labels under `root`, in tree order.
  static std::vector<std::string> texts(const engine::Node* root) {
    std::vector<std::string> out;
    if (!root) return out;
    if (const auto* l = dynamic_cast<const engine::Label*>(root)) out.push_back(l->text());
    for (const auto& c : root->children()) {
      auto more = texts(c.get());
      out.insert(out.end(), more.begin(), more.end());
    }
    return out;
  }
  // Compares whole label texts, not parts of them.
  static bool has_text(const engine::Node* root, const std::string& t) {
    for (const auto& s : texts(root))
      if (s == t) return true;
    return false;
  }
};

}  // namespace tumblo::arena::test
