#pragma once

#include <string>
#include <vector>

#include "src/online/online_match_drawing.hpp"

namespace engine {
class Button;
class Control;
class Label;
class Node2D;
class PanelContainer;
}  // namespace engine

namespace tumblo {

/// The plain look of the online match screen until its full drawing half exists: platforms,
/// hazards, ball and crown as boxes and discs, a timer line, centre flashes and toasts as labels,
/// a "next runner" button for spectators and a text result with a way back.
class PlainMatchDrawing : public OnlineMatchDrawing {
 public:
  /// Caption of the result panel's button.
  static constexpr const char* TEXT_BACK = "Kembali ke Party";
  /// Caption of the spectator's next-runner button.
  static constexpr const char* TEXT_NEXT = "Pemain berikutnya";
  /// Title of the result panel.
  static constexpr const char* TEXT_RESULT = "HASIL";
  /// Seconds a centre flash stays.
  static constexpr double FLASH_S = 1.1;
  /// Seconds a toast stays.
  static constexpr double TOAST_S = 2.2;

  void build(OnlineArenaScreen& screen) override;
  void _event(const engine::Json& ev) override;
  void _flash_center(const std::string& text, const engine::Color& color) override;
  void _toast(const std::string& text) override;
  void _burst(engine::Vec2 world, const engine::Color& color) override;
  void _show_result(const engine::Json& result) override;
  void update_particles(double delta) override;
  void set_spectator_visible(bool on) override;
  bool spectator_visible() const override;
  void redraw_stage() override;
  void redraw_effects() override;
  void redraw_hud() override;

  /// The toasts shown, oldest first.
  const std::vector<std::string>& toasts() const { return _toasts; }
  /// The centre flashes shown, oldest first.
  const std::vector<std::string>& flashes() const { return _flashes; }
  /// The events presented, oldest first.
  const std::vector<engine::Json>& events() const { return _events; }
  /// The result panel's text ("" before the result).
  const std::string& result_text() const { return _result_text; }
  /// The result panel's back button, null before the result.
  engine::Button* back_button() const { return _back; }

 private:
  OnlineArenaScreen* _screen = nullptr;
  engine::Node2D* _stage = nullptr;
  engine::Node2D* _fx = nullptr;
  engine::Label* _timer = nullptr;
  engine::Label* _flash = nullptr;
  engine::Label* _toast_label = nullptr;
  engine::Button* _next = nullptr;
  engine::Button* _back = nullptr;
  engine::PanelContainer* _panel = nullptr;
  double _flash_left = 0, _toast_left = 0;
  struct Spark {
    engine::Vec2 at, v;
    engine::Color c;
    double life;
  };
  std::vector<Spark> _sparks;
  std::vector<std::string> _toasts, _flashes;
  std::vector<engine::Json> _events;
  std::string _result_text;
};

}  // namespace tumblo
