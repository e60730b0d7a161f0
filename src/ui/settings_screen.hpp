#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "engine/render/style_box.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "src/shell/account_source.hpp"
#include "src/ui/screen_base.hpp"

namespace tumblo {

class SwipeScroll;

/// One tab of the settings screen.
struct SettingsTab {
  std::string_view id;     ///< Tab id (the "tab" parameter).
  std::string_view label;  ///< Button text.
  std::string_view icon;   ///< UiIcon kind.
};

/// One graphics preset of the preset grid.
struct PresetRow {
  std::string_view id;           ///< QualityPreset id.
  std::string_view label;        ///< First line of the card.
  std::string_view description;  ///< Second line and tooltip while available.
  std::string_view accent;       ///< Accent colour, six hex digits.
  int min_hz;                    ///< Refresh rate named when locked by the display (0: never).
};

/// One option of a choice row: the stored value and its label.
struct ChoiceOption {
  engine::Json value;  ///< Value handed to the row's action.
  std::string label;   ///< Button text.
};

/// The settings screen ("settings"): five tabs of setting rows that write through Settings and
/// rebuild on every change, the preset grid, the device panel with the lobby benchmark, the
/// manual backup, the two-step reset and the account entry.
class SettingsScreen : public ScreenBase {
 public:
  /// The tabs, in order.
  static constexpr std::array<SettingsTab, 5> TABS = {{{"graphics", "Grafis", "settings"},
                                                       {"sound", "Suara", "sound"},
                                                       {"controls", "Kontrol", "jump"},
                                                       {"access", "Aksesibilitas", "smile"},
                                                       {"account", "Akun & Data", "user"}}};
  /// The preset grid, in grid order.
  static constexpr std::array<PresetRow, 8> PRESETS = {{
      {"auto", "OTOMATIS", "Adaptif", "526d95", 0},
      {"low", "LOW - 30 FPS", "Hemat baterai", "25864e", 0},
      {"medium", "MEDIUM - 45 FPS", "Seimbang", "187ea4", 45},
      {"high", "HIGH - 60 FPS", "Detail tinggi", "2869c7", 60},
      {"ultra", "ULTRA - 60 FPS", "Material premium", "7549ab", 90},
      {"ultra_plus", "ULTRA+ - 90 FPS", "Premium & mulus", "a044b1", 90},
      {"extreme", "EXTREME - 120 FPS", "Detail ekstra", "b07116", 120},
      {"extreme_plus", "EXTREME+ · 144 FPS", "Kualitas maksimal", "b42d52", 144},
  }};
  /// Seconds a slider must rest before its value is stored.
  static constexpr double SLIDER_REST = 0.35;
  /// The footer line.
  static constexpr std::string_view FOOTER =
      "Semua perubahan tersimpan otomatis dan langsung diterapkan.";
  /// Toast when the lobby benchmark cannot start.
  static constexpr std::string_view BENCH_REFUSED = "Uji performa belum dapat dimulai.";
  /// Toast when the reset was refused (no backup could be made).
  static constexpr std::string_view RESET_REFUSED =
      "Reset dibatalkan: cadangan progres tidak dapat dibuat.";
  /// Toast when the backup was copied but the latest progress could not be saved first.
  static constexpr std::string_view BACKUP_STALE =
      "Progres terbaru gagal disimpan; cadangan berisi simpanan terakhir: ";

  /// A settings screen named "Settings".
  SettingsScreen();

  /// The tab shown.
  const std::string& current_tab() const { return _tab; }
  /// Shows tab `id`: presses its button, builds and scrolls to the top.
  void show_tab(std::string_view id);
  /// Rebuilds the rows of the current tab.
  void build();
  /// Builds so far.
  int builds() const { return _builds; }
  /// True from the start of a build until one frame after it.
  bool rebuilding() const { return _rebuilding; }
  /// The list of sections and rows.
  engine::VBoxContainer* rows() const { return _rows; }
  /// The scroller around the rows.
  SwipeScroll* scroll() const { return _scroll; }
  /// The footer line.
  engine::Label* footer() const { return _footer; }
  /// The body panel.
  engine::PanelContainer* body_panel() const { return _panel; }

  /// The manual backup: save, copy beside the progress file, toast. Answers the copy's path, or
  /// "" when the copy failed.
  std::string manual_backup();
  /// The reset after both confirmations.
  void reset_confirmed();
  /// The file name of a manual backup made at `local_datetime_text` ("YYYY-MM-DDTHH:MM:SS").
  static std::string manual_backup_suffix(std::string local_datetime_text);
  /// The second line of a preset card from its availability and lock reason.
  static std::string preset_second_line(const PresetRow& row, bool available,
                                        std::string_view reason);
  /// The description of a preset id ("" when unknown).
  static std::string_view _preset_description(std::string_view id);
  /// The accent of a preset id (2869c7 when unknown).
  static engine::Color _preset_accent(std::string_view id);
  /// A box of the settings look: radius, border (2 wider at the bottom), margins 14 and 10.
  static std::shared_ptr<engine::StyleBoxFlat> settings_box(const engine::Color& fill,
                                                            const engine::Color& edge,
                                                            double radius, double border);
  /// Gives a button the settings look.
  static void _style_settings_button(engine::Button* b);
  /// Gives a preset card its accent look.
  static void _style_preset_card(engine::Button* b, std::string_view id);
  /// The 16 × 20 padlock of a locked preset (null when it cannot be drawn).
  static std::shared_ptr<engine::Texture> _settings_lock_icon();
  /// Columns of the preset grid for a visible width.
  static int preset_columns(double visible_width) { return visible_width >= 1200 ? 4 : 2; }

  void enter_tree() override;
  /// Portrait or landscape, and the preset grid's columns.
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Re-makes the tabs and the panel for the view, keeping the tab and the scroll position.
  void rearrange() override;

 private:
  void _build_shell();
  void _style_settings_shell();
  void _color_tabs();
  void _fit_rows();
  void _section(std::string_view title);
  void _row(std::string_view title, std::string_view desc, std::unique_ptr<engine::Control> control,
            bool stacked = false);
  std::unique_ptr<engine::Control> _choice(std::vector<ChoiceOption> options,
                                           const engine::Json& selected,
                                           std::function<void(const engine::Json&)> action);
  std::unique_ptr<engine::Control> _switch(bool on, std::function<void(bool)> action);
  std::unique_ptr<engine::Control> _slider(double min, double max, double step, double value,
                                           std::function<std::string(double)> format,
                                           std::function<void(double)> action);
  void _graphics_tab();
  void _build_device_panel();
  void _sound_tab();
  void _controls_tab();
  void _access_tab();
  void _account_tab();
  void _open_qev_account_dialog();
  void _toast(std::string_view text, std::string_view kind);
  AccountSource& _account();

  OfflineAccount _offline_account;
  std::string _tab = "graphics";
  std::vector<engine::Button*> _tab_buttons;
  engine::GridContainer* _tabs = nullptr;
  engine::VBoxContainer* _rows = nullptr;
  SwipeScroll* _scroll = nullptr;
  engine::Label* _footer = nullptr;
  engine::PanelContainer* _panel = nullptr;
  engine::MarginContainer* _margin = nullptr;
  std::optional<double> _restore_offset;
  int _builds = 0;
  bool _rebuilding = false;
  bool _built = false;
  bool _fit_queued = false;
};

}  // namespace tumblo
