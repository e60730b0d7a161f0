#pragma once

#include <string_view>

#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

class PremiumButton;

/// Draws the turning light rays behind the reward lines.
class RewardRays : public engine::Control {
 public:
  /// A rays area.
  RewardRays();
  /// Seconds since the popup opened (stands at 0 under reduced motion).
  double time = 0.0;
  /// Turning (false once the popup closes).
  bool turning = true;
  /// Under reduced motion the rays stand still.
  bool reduced = false;
  void process(double dt) override;
  void draw() override;
};

/// The celebratory modal for a reward: a title, turning rays behind the reward lines, an
/// optional message and one button, with a sound, a short buzz and confetti. Back frees it at
/// once without `closed`; its button closes it (once) and emits `closed` first.
class RewardPopup : public engine::Control {
 public:
  /// A popup; show_reward builds it.
  RewardPopup();
  /// Creates the popup, adds it to `host` (the host's dialog layer) and answers it.
  static RewardPopup* show_reward(engine::Node* host, std::string_view title,
                                  const engine::Json& lines, std::string_view message = {},
                                  std::string_view button_text = "Mantap!");
  /// Emitted when the button closed the popup, just before it is freed.
  engine::Signal<> closed;
  /// Closes through the button's path (once).
  void close();
  /// True once closing started.
  bool closing() const { return _closing; }
  /// The button.
  PremiumButton* button() const { return _button; }
  /// The row of reward lines.
  engine::HBoxContainer* lines_row() const { return _lines; }
  /// The rays.
  RewardRays* rays() const { return _rays; }
  /// The panel.
  engine::PanelContainer* panel() const { return _panel; }

  void enter_tree() override;

 private:
  void _build(std::string_view title, const engine::Json& lines, std::string_view message,
              std::string_view button_text);
  engine::PanelContainer* _panel = nullptr;
  engine::HBoxContainer* _lines = nullptr;
  RewardRays* _rays = nullptr;
  PremiumButton* _button = nullptr;
  bool _closing = false;
  bool _opened = false;
};

}  // namespace tumblo
