#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/args.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/math/vec2.hpp"
#include "src/services/display_host.hpp"

namespace tumblo {

/// Creates the global services that exist so far, in their start order, as children of the
/// tree's root (GameState first: every later service reads the progress record it loads).
/// `display` is the platform Settings reads (the headless stand-in when null); `draws_3d` tells
/// the thumbnail service whether off-screen pictures are really drawn.
void create_services(engine::SceneTree& tree, const engine::Args& args,
                     std::unique_ptr<DisplayHost> display = nullptr, bool draws_3d = false);

class AppHost;

/// Units the main viewport keeps on the window's shorter side (1280 × 720 at 16:9).
inline constexpr double UI_UNITS_SHORT_SIDE = 720.0;

/// Adds the main scene under the tree's root: a GUI viewport of `size` px named "Main" holding
/// the application host (headless: no intro, "boot" at once); it lays out in units, 720 on the
/// shorter side. Answers the host.
AppHost* install_main_scene(engine::SceneTree& tree, const engine::Args& args, bool headless,
                            engine::Vec2 size = {1280, 720});

/// Options of the headless main loop.
struct HeadlessLoopOptions {
  /// Frames per real second the loop aims for.
  double frame_rate = 60.0;
  /// Stops after this many frames (0: run until stopped); for tests.
  uint64_t max_frames = 0;
  /// Set from outside (a signal handler) to stop the loop at the end of a frame.
  const std::atomic<bool>* stop = nullptr;
  /// Runs frames back to back with a fixed dt instead of waiting for real time (tests).
  bool unthrottled = false;
};

/// Steps `tree` frame by frame without a window until it is stopped or quits; saves the progress
/// on the way out. Answers the exit code.
int run_headless(engine::SceneTree& tree, const HeadlessLoopOptions& options);

/// Exit code of a game that found another one running on the same progress file or user folder.
inline constexpr int ALREADY_RUNNING_EXIT_CODE = 3;
/// Shown (windowed: a message box; headless: one console line) by that game before it exits.
inline constexpr std::string_view ALREADY_RUNNING_TEXT = "Tumblo sudah berjalan.";

/// The whole game program: parses nothing itself beyond `args`, holds the InstanceLock (beside
/// the progress file and in the user data folder) for its whole run (a second game on the same
/// file or folder shows ALREADY_RUNNING_TEXT and exits with ALREADY_RUNNING_EXIT_CODE without
/// writing), builds the tree and its services and runs the loop. Answers the process exit code.
int game_main(const engine::Args& args, const std::atomic<bool>* stop);

}  // namespace tumblo
