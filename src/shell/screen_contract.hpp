#pragma once

#include <memory>

#include "engine/io/json.hpp"

namespace engine {
class Input;
class InputEvent;
}  // namespace engine

namespace tumblo {

/// What Router asks of a screen: the parameters before it enters the tree, the back press and
/// the app being paused. ScreenBase implements it for UI screens; a 2D scene root (the run screen)
/// may implement it directly. A screen without it is shown with no set-up and never asked.
class ScreenContract {
 public:
  virtual ~ScreenContract() = default;
  /// Stores `p` as params; Router calls it before the screen enters the tree. Overrides call
  /// the base first.
  virtual void setup(const engine::Json& p) { *_params = p; }
  /// True when the screen consumed the back press (false by default).
  virtual bool handle_back() { return false; }
  /// True when the screen reacts to the app being paused (on_app_paused is then called).
  virtual bool has_on_app_paused() const { return false; }
  /// Called by the host when the app is paused or loses focus (only when has_on_app_paused).
  virtual void on_app_paused() {}
  /// The polled device state, handed over by Router before the screen enters the tree.
  virtual void use_input(engine::Input* input) { (void)input; }
  /// A device event no control used (touches, drags); true when the screen handled it.
  virtual bool screen_input(const engine::InputEvent& e) {
    (void)e;
    return false;
  }

  /// The parameters given by setup (an empty object before); the very object Router shows as
  /// current_params.
  engine::Json& params() { return *_params; }
  /// The parameters, read-only.
  const engine::Json& params() const { return *_params; }
  /// The shared parameter object (Router keeps the same one as current_params).
  const std::shared_ptr<engine::Json>& params_ptr() const { return _params; }

 private:
  std::shared_ptr<engine::Json> _params = std::make_shared<engine::Json>(engine::Json::object());
};

}  // namespace tumblo
