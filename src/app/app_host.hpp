#pragma once

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/canvas_layer.hpp"
#include "engine/core/future.hpp"
#include "engine/core/tween.hpp"
#include "engine/io/json.hpp"
#include "engine/render/canvas_shader.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/shell/app_host_api.hpp"
#include "src/ui/menu_stage.hpp"

namespace engine {
class Input;
class InputDispatcher;
}  // namespace engine

namespace tumblo {

class Router;

/// Colour and hold time of a toast kind.
struct ToastStyle {
  std::string_view kind;   ///< "info", "ok", "error" or "gold".
  std::string_view color;  ///< Panel colour, six hex digits.
  double hold;             ///< Seconds on show at full opacity.
};

/// The toast kinds; any other kind shows as "info".
inline constexpr std::array<ToastStyle, 4> TOAST_KINDS = {{
    {"info", "203a72", 2.4},
    {"ok", "276344", 2.4},
    {"error", "982d46", 3.2},
    {"gold", "684523", 2.4},
}};

/// The application host, root of the main scene: the screen area Router fills, the iris wipe
/// over every switch, the toast column and the dialog layer. It installs the theme, registers
/// with Router, plays the studio intro (or, headless, routes to "boot" at once) and turns back,
/// pause, focus and close notifications into router and save actions.
class AppHost : public engine::Control, public AppHostApi, public MenuStageMaker {
 public:
  /// The menus' 3D hero stage.
  std::unique_ptr<MenuStage> make_menu_stage(const MenuStageSettings& settings,
                                             const std::string& name) override;
  /// Seconds of the wipe closing (normal, reduced motion).
  static constexpr double FADE_OUT_TIME = 0.24, FADE_OUT_TIME_REDUCED = 0.08;
  /// Seconds of the wipe opening (normal, reduced motion).
  static constexpr double FADE_IN_TIME = 0.28, FADE_IN_TIME_REDUCED = 0.1;
  /// Seconds after which the intro is ended whatever happens.
  static constexpr double INTRO_WATCHDOG = 45.0;
  /// Drawing order (z index) of the start-up overlay, above everything the host draws.
  static constexpr int INTRO_LAYER = 200;
  /// Console line printed (followed by the reason) when the intro hands over.
  static constexpr std::string_view STARTUP_LINE = "QEV_STARTUP_COMPLETE: ";
  /// Body of the quit dialog when the progress was saved.
  static constexpr std::string_view QUIT_SAVED_BODY = "Progres kamu sudah tersimpan otomatis.";
  /// Body of the quit dialog when saving failed.
  static constexpr std::string_view QUIT_UNSAVED_BODY =
      "Ups, progres kamu gagal disimpan. Kalau keluar sekarang, progres terbaru bisa hilang.";
  /// Seconds between the quit confirmation and the end of the program.
  static constexpr double QUIT_DELAY = 0.3;

  /// A host; `headless` skips the intro and routes to "boot" at once.
  explicit AppHost(bool headless = false);
  ~AppHost() override;

  // --- AppHostApi ---
  engine::Node* host_node() override { return this; }
  engine::Future<void> fade_out() override;
  engine::Future<void> fade_in() override;
  engine::Node* screen_host() override { return _screen_host; }
  engine::Node* dialogs() override { return _dialogs; }
  bool close_top_dialog() override;
  void confirm_quit() override;
  void toast(std::string_view text, std::string_view kind = "info") override;
  engine::Node* confirm(std::string_view title, std::string_view body, std::string_view ok_text,
                        std::function<void()> on_ok, std::string_view cancel_text = "Batal",
                        std::string_view ok_variation = "PrimaryButton") override;
  engine::Node* alert(std::string_view title, std::string_view body) override;
  void edit_profile_name() override;
  /// The social drawer (FriendsDrawer) over `screen`.
  engine::Node* open_friends_drawer(engine::Node* screen, std::string_view tab) override;
  /// Closes the FriendsDrawer over `screen`.
  bool close_friends_drawer(engine::Node* screen) override;

  // --- notifications (the program wires the platform's to these) ---
  /// The system back request.
  void on_back_requested();
  /// An input event no control used (the cancel action goes back); true when handled.
  bool on_unhandled_input(const engine::InputEvent& e);
  /// Wires the program's dispatcher: the cancel action no control used goes back, every other
  /// unhandled event goes to the current screen's screen_input; screens poll `input`.
  void attach_input(engine::InputDispatcher& dispatcher, engine::Input& input);
  /// The app was paused or lost the focus: the screen's on_app_paused, then a save.
  void on_app_paused();
  /// The window's close request: save, then shut audio down.
  void on_close_requested();
  /// A new social snapshot: toasts the first notice not seen at the last update.
  void on_social_changed(const engine::Json& social);

  /// Wipe value: 0 open, 1 covered.
  double wipe() const { return _wipe; }
  /// Sets the wipe value and passes it to the wipe material.
  void set_wipe(double v);
  /// The wipe overlay.
  engine::ColorRect* fade_rect() const { return _fade; }
  /// The wipe material ("progress", "iris", "ratio").
  const std::shared_ptr<engine::CanvasMaterial>& wipe_material() const { return _wipe_mat; }
  /// The toast column, oldest first.
  engine::VBoxContainer* toasts() const { return _toasts; }
  /// True while the studio intro shows.
  bool intro_active() const { return _intro_active; }
  /// True once "boot" was asked for.
  bool boot_started() const { return _boot_started; }
  /// The start-up overlay (null when none).
  engine::Control* intro_layer() const { return _intro_layer.get(); }
  /// Ends the intro with `reason` (only the first end counts).
  void end_intro(std::string_view reason);
  /// Keys of the social notices seen at the last update.
  const std::set<std::string>& seen_social() const { return _seen_social; }
  /// Called when the quit delay has passed (default: the tree quits with 0).
  std::function<void()> on_quit;

  void enter_tree() override;
  void exit_tree() override;

 private:
  void _build();
  void _start_intro();
  void _update_ratio();
  engine::Control* _dialog_panel(engine::Node* layer) const;
  void _close_dialog(engine::Control* layer);
  bool _reduced() const;

  bool _headless;
  engine::Control* _screen_host = nullptr;
  engine::Control* _dialogs = nullptr;
  engine::VBoxContainer* _toasts = nullptr;
  engine::MarginContainer* _toast_margin = nullptr;
  engine::ColorRect* _fade = nullptr;
  std::shared_ptr<engine::CanvasMaterial> _wipe_mat;
  double _wipe = 1.0;
  engine::TweenRef _wipe_tween;
  std::set<std::string> _seen_social;
  bool _intro_active = false;
  bool _boot_started = false;
  engine::WeakRef<engine::Control> _intro_layer;
  engine::ScopedConnection _social_conn;
  engine::ScopedConnection _resize_conn;
  bool _built = false;
};

}  // namespace tumblo
