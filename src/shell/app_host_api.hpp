#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/future.hpp"
#include "engine/core/signal.hpp"

namespace engine {
class Node;
}

namespace tumblo {

/// What Router and the screens need of the application host: the wipe, the screen area, the
/// dialog layer, toasts and dialogs. AppHost implements it; tests use small fakes.
class AppHostApi {
 public:
  /// Group the host joins so that widgets outside the app library can find it.
  static constexpr std::string_view GROUP = "app_host";
  virtual ~AppHostApi() = default;
  /// Emitted when the app is paused or loses the focus, after the screen was told.
  engine::Signal<> app_paused;
  /// The host as a node (Router watches it for liveness).
  virtual engine::Node* host_node() = 0;
  /// Covers the screen (blocks input); resolves when covered.
  virtual engine::Future<void> fade_out() = 0;
  /// Opens the wipe; resolves when open and input passes again.
  virtual engine::Future<void> fade_in() = 0;
  /// The container that holds the current screen.
  virtual engine::Node* screen_host() = 0;
  /// The layer of modal dialogs and reward popups; its newest child is the top dialog.
  virtual engine::Node* dialogs() = 0;
  /// Frees the newest dialog at once (no closing animation or signal); false when there is none.
  virtual bool close_top_dialog() = 0;
  /// Opens the quit confirmation.
  virtual void confirm_quit() = 0;
  /// Shows a toast of a ToastKind ("info", "ok", "error", "gold").
  virtual void toast(std::string_view text, std::string_view kind = "info") = 0;
  /// Opens a modal confirmation dialog and answers its layer.
  virtual engine::Node* confirm(std::string_view title, std::string_view body,
                                std::string_view ok_text, std::function<void()> on_ok,
                                std::string_view cancel_text = "Batal",
                                std::string_view ok_variation = "PrimaryButton") = 0;
  /// A dialog with the single button "OK" and no action.
  virtual engine::Node* alert(std::string_view title, std::string_view body) = 0;
  /// Opens the player-name dialog.
  virtual void edit_profile_name() = 0;
  /// Opens the friends drawer over `screen` at `tab`, or switches the one already open there;
  /// null when the host offers none.
  virtual engine::Node* open_friends_drawer(engine::Node* screen, std::string_view tab) {
    (void)screen;
    (void)tab;
    return nullptr;
  }
  /// Closes the friends drawer over `screen`; true while one is there (until it is freed).
  virtual bool close_friends_drawer(engine::Node* screen) {
    (void)screen;
    return false;
  }
};

}  // namespace tumblo
