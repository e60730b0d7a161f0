#pragma once

#include <string>
#include <string_view>

#include "engine/core/signal.hpp"
#include "engine/ui/containers.hpp"

namespace tumblo {

/// The friends drawer until the social client exists: a named panel over the host screen that
/// says the friends list needs the arena server, with its tab, a single close and its signal.
class FriendsDrawerStandIn : public engine::PanelContainer {
 public:
  /// Node name of an open drawer.
  static constexpr std::string_view NODE_NAME = "FriendsDrawer";
  /// Seconds of the slide-out before the drawer frees itself.
  static constexpr double SLIDE_OUT = 0.18;
  /// The text the drawer shows.
  static constexpr std::string_view OFFLINE_TEXT =
      "Teman dan undangan muncul di sini saat terhubung ke server Arena.";

  /// A drawer on `start_tab`.
  explicit FriendsDrawerStandIn(std::string start_tab);
  /// The drawer already open on `host` switched to `tab`, or a new one added to it.
  static FriendsDrawerStandIn* open_on(engine::Node* host, std::string_view tab);
  /// The tab shown.
  const std::string& tab() const { return _tab; }
  /// Shows another tab.
  void set_tab(std::string tab) { _tab = std::move(tab); }
  /// Closes once: emits closed and frees itself after SLIDE_OUT (at once under reduced motion).
  void close();
  /// True once close ran.
  bool closing() const { return _closing; }
  /// Emitted by the first close.
  engine::Signal<> closed;

 private:
  std::string _tab;
  bool _closing = false;
};

}  // namespace tumblo
