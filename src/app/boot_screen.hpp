#pragma once

#include <array>
#include <string_view>

#include "engine/core/task.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/ui/screen_base.hpp"

namespace tumblo {

/// One loading step of the boot screen: the bar's value and the note shown.
struct BootStep {
  double bar;             ///< Bar value, 0 … 1.
  std::string_view note;  ///< Note text.
};

/// The loading screen ("boot"): starts the menu music, runs five steps with a bar and a note,
/// warns by toast about broken data and an unsavable progress record, warms the model caches and
/// the lobby's scene, and replaces itself with "lobby" 0.25 s after "Siap!".
class BootScreen : public ScreenBase {
 public:
  /// The five steps, in order.
  static constexpr std::array<BootStep, 5> STEPS = {{
      {0.15, "Memeriksa data permainan..."},
      {0.35, "Memuat progres pemain..."},
      {0.55, "Menyiapkan jagoan..."},
      {0.8, "Menyiapkan lobi..."},
      {1.0, "Siap!"},
  }};
  /// Prefix of the data warning toast.
  static constexpr std::string_view DATA_WARNING = "Peringatan data: ";
  /// Toast when the progress record cannot be saved.
  static constexpr std::string_view SAVE_WARNING = "Progres tidak bisa disimpan di perangkat ini.";
  /// The family picture.
  static constexpr std::string_view FAMILY_PATH = "assets/startup/family.png";

  /// A boot screen named "Boot".
  BootScreen();
  /// The progress bar ("Bar").
  engine::ProgressBar* bar() const { return _bar; }
  /// The step note ("Note").
  engine::Label* note() const { return _note; }
  /// The family picture ("Family").
  engine::TextureRect* family() const { return _family; }
  /// Steps done so far (0 … 5).
  int steps_done() const { return _steps_done; }

  void enter_tree() override;

 private:
  void _build();
  engine::Task _run();
  void _show_step(const BootStep& step);
  engine::ProgressBar* _bar = nullptr;
  engine::Label* _note = nullptr;
  engine::TextureRect* _family = nullptr;
  int _steps_done = 0;
  bool _started = false;
};

}  // namespace tumblo
