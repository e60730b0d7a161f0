#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/rect2.hpp"
#include "engine/math/rng.hpp"
#include "src/online/match_view.hpp"
#include "src/online/online_match_drawing.hpp"

namespace engine {
class Button;
class Control;
class Node2D;
class OptionButton;
class SceneTree;
class Texture;
}  // namespace engine

namespace tumblo {

namespace sim {
struct ArenaDef;
}

/// The online match's visible half: the stage of the latest snapshot with every hazard kind, the
/// HUD per mode, toasts, centre flashes and particle bursts for the match events, the spectator
/// row and the result panel with its podium.
class MatchPresenter : public OnlineMatchDrawing {
 public:
  /// Most toasts on screen at once.
  static constexpr size_t MAX_TOASTS = 4;
  /// Entries kept of each record list (events, toasts, flashes, bursts), newest last.
  static constexpr size_t LOG_KEEP = 64;
  /// Most live particles; a burst beyond it makes no more.
  static constexpr size_t MAX_PARTICLES = 1024;
  /// Toast fade-in, hold and fade-out, seconds.
  static constexpr double TOAST_IN = 0.15, TOAST_HOLD = 2.6, TOAST_OUT = 0.35;
  /// Centre flash pop-in and fade-out, seconds.
  static constexpr double FLASH_POP = 0.18, FLASH_FADE = 0.3;
  /// Caption of the spectator's next-runner button.
  static constexpr const char* TEXT_NEXT = "Pemain Berikutnya";
  /// Caption of the spectator item button, and once the item is used.
  static constexpr const char* TEXT_USE = "Gunakan Item";
  static constexpr const char* TEXT_USED = "Item Dipakai";  ///< Caption of a used item.
  /// Toast of a refused spectator item.
  static constexpr const char* TEXT_ITEM_REFUSED = "Item penonton belum tersedia.";
  /// Result panel buttons.
  static constexpr const char* TEXT_BACK = "KEMBALI KE PARTY";
  static constexpr const char* TEXT_AGAIN = "MAIN LAGI";  ///< The leader's rematch button.
  /// The shrink warning's words (its sign is drawn before them).
  static constexpr const char* TEXT_SHRINK = "ZONA MENYEMPIT";
  /// The request name of spectator items in the server's answers.
  static constexpr const char* REQ_SPECTATOR = "spectator_chaos";

  /// One toast of the feed.
  struct Toast {
    std::string text;    ///< Message.
    engine::Color color;  ///< Edge colour.
    double age = 0;       ///< Seconds shown.
  };
  /// One burst as asked (for the record).
  struct Burst {
    engine::Vec2 at;      ///< World point.
    engine::Color color;  ///< Dot colour.
    int count = 0;        ///< Dots made (after reduced motion).
    std::string key;      ///< Sprite picture key ("" none).
  };
  /// One particle in world px: a dot (no texture) or a sprite.
  struct Particle {
    engine::Vec2 at, v;                        ///< Position and velocity.
    double age = 0, life = 1;                  ///< Seconds lived and to live.
    engine::Color color;                       ///< Dot colour.
    double radius = 0;                         ///< Dot radius.
    std::shared_ptr<engine::Texture> sprite;  ///< Sprite picture (null: a dot).
  };

  /// Where the HUD's parts lie, view units; an empty rectangle for a part not shown.
  struct HudLayout {
    engine::Rect2 ribbon;     ///< The map ribbon, top left.
    engine::Rect2 dial;       ///< The timer dial with its shadow, top centre.
    engine::Rect2 standings;  ///< The mode's standings, top right.
    engine::Rect2 score;      ///< The team score box under the dial.
    engine::Rect2 warning;    ///< The closing zone's warning under the dial.
    engine::Rect2 feed;       ///< The toast feed (its top left also when empty).
  };

  /// Dots of a burst of `count` (a third, whole numbers, under reduced motion).
  static int burst_count(int count, bool reduced);
  /// Rows of `rows` (snapshot runner rows) in race order: finished first, then by x, greatest
  /// first; ties keep roster order.
  static std::vector<int> race_order(const engine::Json& rows);
  /// "%d:%02d" of the whole seconds in `left` (never below 0).
  static std::string timer_text(double left);
  /// The mode's goal line of the map ribbon.
  static std::string goal_line(const sim::ArenaDef& arena);
  /// The hero head of roster entry `entry` (24, 30, 36, 42 or 48; 24 without a skin).
  static int head_base(const engine::Json& entry);
  /// The result's rating line ("" when the result is not ranked).
  static std::string rating_line(const engine::Json& result, const std::string& me);

  /// A presenter without layers; build() makes them.
  MatchPresenter();
  ~MatchPresenter() override;

  void build(MatchView& view) override;
  void _event(const engine::Json& ev) override;
  void _flash_center(const std::string& text, const engine::Color& color,
                     double hold = 0.7) override;
  void _toast(const std::string& text,
              const engine::Color& color = engine::Color(1, 1, 1, 1)) override;
  void _burst(engine::Vec2 world, const engine::Color& color, int count,
              const std::string& key = "") override;
  void _show_result(const engine::Json& result) override;
  void update_particles(double delta) override;
  void set_spectator_visible(bool on) override;
  bool spectator_visible() const override;
  void redraw_stage() override;
  void redraw_effects() override;
  void redraw_hud() override;

  /// "Gunakan Item": asks the server to drop the selected item on the spectated runner.
  void use_item();
  /// The picture of map key `key` ("finish", "goal0", ...), null when the map or file lacks it.
  std::shared_ptr<engine::Texture> art(const std::string& key) const;

  /// The toasts on screen, oldest first.
  const std::vector<Toast>& feed() const { return _feed; }
  /// The last LOG_KEEP toasts shown, oldest first.
  const std::vector<std::string>& toasts() const { return _toast_log; }
  /// The last LOG_KEEP centre flashes shown, oldest first.
  const std::vector<std::string>& flashes() const { return _flash_log; }
  /// The last LOG_KEEP events presented, oldest first.
  const std::vector<engine::Json>& events() const { return _events; }
  /// The last LOG_KEEP bursts made, oldest first.
  const std::vector<Burst>& bursts() const { return _bursts; }
  /// The live particles.
  const std::vector<Particle>& particles() const { return _particles; }
  /// The centre text now.
  const std::string& flash_text() const { return _flash_text; }
  double flash_alpha() const;  ///< Opacity of the centre text.
  /// The result panel's text lines (heading, rank line, standings), empty before the result.
  const std::vector<std::string>& result_lines() const { return _result_lines; }
  /// The podium places by step (middle, left, right), one per step made.
  const std::vector<int>& podium_steps() const { return _podium; }
  /// Result buttons (null before the result; "again" also null for a member).
  engine::Button* back_button() const { return _back; }
  engine::Button* again_button() const { return _again; }  ///< "MAIN LAGI", or null.
  /// Spectator controls.
  engine::Button* next_button() const { return _next; }
  engine::Button* item_button() const { return _item; }  ///< "Gunakan Item", null without chaos.
  engine::OptionButton* item_list() const { return _items; }  ///< The item list, or null.
  /// True once the server took a spectator item.
  bool item_used() const { return _item_used; }
  /// The HUD's parts this frame (the feed alone before the first snapshot and after the result).
  HudLayout hud_layout() const;
  /// The result's standings panel, view units (empty before the result).
  engine::Rect2 standings_panel() const;
  /// The screen clock's blink, 0 to 1.
  double blink() const;

  /// The view it draws for (null before build).
  MatchView* view() const { return _view; }

 private:
  void _make_spectator_row();
  std::string _name_of(const std::string& id) const;
  int _row_of(const std::string& id) const;
  engine::Vec2 _runner_point(int row) const;
  bool _reduced() const;
  engine::SceneTree* _tree() const;

  MatchView* _view = nullptr;
  engine::Node2D* _stage = nullptr;
  engine::Node2D* _fx = nullptr;
  engine::Control* _hud = nullptr;
  engine::Control* _spect_row = nullptr;
  engine::Control* _result = nullptr;
  engine::Button* _next = nullptr;
  engine::Button* _item = nullptr;
  engine::OptionButton* _items = nullptr;
  engine::Button* _back = nullptr;
  engine::Button* _again = nullptr;
  bool _item_used = false;
  bool _spect_on = false;
  std::vector<Toast> _feed;
  std::vector<std::string> _toast_log, _flash_log;
  std::vector<engine::Json> _events;
  std::vector<Burst> _bursts;
  std::vector<Particle> _particles;
  std::string _flash_text;
  engine::Color _flash_color;
  double _flash_age = 0, _flash_hold = 0;
  std::vector<std::string> _result_lines;
  std::vector<int> _podium;
  engine::Rng _rng{0xb0b5};

  friend class PresenterStage;
  friend class PresenterHud;
  friend class PresenterResult;
};

}  // namespace tumblo
