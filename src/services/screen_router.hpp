#pragma once

#include <string>
#include <string_view>

#include "engine/io/json.hpp"

namespace engine {
class Node;
class SceneTree;
}  // namespace engine

namespace tumblo {

/// What the settings service needs of the screen router: the screen on show, its name, whether
/// a switch runs, and a way to switch. The router service implements it and lives under the
/// tree's root as "Router".
class ScreenRouter {
 public:
  /// Name of the router service node under the tree's root.
  static constexpr std::string_view NODE_NAME = "Router";

  virtual ~ScreenRouter() = default;
  /// The screen on show, null before the first screen.
  virtual engine::Node* current() const = 0;
  /// Name of the screen on show, "" before the first screen.
  virtual std::string current_name() const = 0;
  /// True while a screen switch runs.
  virtual bool busy() const = 0;
  /// Switches to the screen `name` with `params`; `push` puts the screen left on the back stack.
  virtual void go(std::string_view name, engine::Json params, bool push) = 0;
  /// Goes back to `name` without pushing the screen left: when the newest back-stack entry is
  /// `name` (the screen that opened this one) it is taken off and shown with its parameters, so
  /// no stale entry stays behind; otherwise `name` is shown as a replace.
  virtual void return_to(std::string_view name) { go(name, engine::Json::object(), false); }

  /// The router service of `tree` (the root's child "Router"), null when absent.
  static ScreenRouter* get(const engine::SceneTree& tree);
};

}  // namespace tumblo
