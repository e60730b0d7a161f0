#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/ui/screen_base.hpp"
#include "src/arena/config/arena_map.hpp"

namespace engine {
class Button;
class CanvasViewport;
class Label;
class Texture;
class TextureRect;
}  // namespace engine

namespace tumblo {
class SwipeScroll;
class TopBar;
}

namespace tumblo::arena {

/// Chip key of a map to its label (a key not in the table shows unchanged).
struct ObstacleLabel {
  std::string_view key;    ///< Chip key.
  std::string_view label;  ///< Indonesian label.
};
/// The chip labels of the selection cards.
inline constexpr ObstacleLabel OBST_LABEL[] = {
    {"push_wall", "Dinding dorong"}, {"magma_geyser", "Geyser magma"}, {"falling_tile", "Ubin runtuh"},
    {"swing_hammer", "Palu ayun"},   {"rotating_bar", "Palang putar"}, {"steam_vent", "Uap peluncur"},
    {"conveyor", "Konveyor"},        {"cannon", "Meriam"},             {"breakable_box", "Peti pecah"},
    {"bounce_jelly", "Jelly pantul"}, {"slime", "Sirup lengket"},      {"roller", "Bola permen"}};

/// The label of a chip key (the key itself when the table lacks it).
std::string_view obstacle_label(std::string_view key);

/// The screen "arena_select": a snapping carousel with one card per local arena (live map
/// picture, mode, name, tagline, hazard chips, best place), the bot difficulty and the
/// three-round tournament. Starts a session and opens "arena_match".
class ArenaSelectScreen : public ScreenBase {
 public:
  /// Size of a live picture (px).
  static constexpr int PREVIEW_W = 960, PREVIEW_H = 540;
  /// Drawn frames before a live picture is taken.
  static constexpr int PREVIEW_FRAMES = 3;
  /// Text of the empty carousel.
  static constexpr std::string_view EMPTY_TEXT = "Belum ada arena.";

  /// A screen named "ArenaSelect" (built when it enters the tree).
  ArenaSelectScreen();
  /// Frees the cards and any live picture view.
  ~ArenaSelectScreen() override;

  /// One card of the carousel.
  struct Card {
    LocalArenaDef def;                        ///< Its arena.
    engine::Button* button = nullptr;         ///< The card.
    engine::TextureRect* picture = nullptr;   ///< The live picture slot.
    engine::Control* best_chip = nullptr;     ///< The "Terbaik" chip, or null.
    std::vector<std::string> chip_texts;      ///< Hazard chip texts shown.
  };

  /// The cards in file order.
  const std::vector<Card>& cards() const { return _cards; }
  /// The focused card's index.
  int focus() const { return _focus; }
  /// The chosen difficulty ("easy", "normal", "hard").
  const std::string& difficulty() const { return _diff; }
  /// The indicator text ("Arena 1 / 6").
  std::string indicator_text() const;
  /// The carousel.
  SwipeScroll* carousel() const { return _scroll; }
  /// Live picture views alive now.
  int live_views() const { return static_cast<int>(_views.size()); }
  /// The program-wide picture cache (arena id to picture).
  static std::map<std::string, std::shared_ptr<engine::Texture>>& preview_cache();

  /// Moves the focus to card `i` (clamped), scrolling there.
  void go_to(int i, bool animate = true);
  /// Chooses the bot difficulty.
  void choose_difficulty(std::string_view diff);
  /// A tap on card `i`: focuses a side card, starts the focused one.
  void tap_card(int i);
  /// Starts a session of `playlist` on the chosen difficulty and opens its first match.
  void start(const std::vector<std::string>& playlist);
  /// Three random distinct arenas (all of them when fewer) as a tournament.
  void tournament();
  /// Asks for the live picture of card `i` (cached, or rendered off screen once).
  void request_picture(int i);
  /// Re-lays the cards for the carousel's width.
  void layout_cards();

  void enter_tree() override;
  void exit_tree() override;
  void process(double dt) override;
  /// Narrow (1: the tournament button under the difficulty row) or wide (0).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Moves the difficulty row and the tournament button for the view.
  void rearrange() override;

 private:
  struct View {
    std::string id;
    engine::CanvasViewport* viewport = nullptr;
    int frames = 0;
  };
  void _build();
  void _build_bottom();
  void _add_card(const LocalArenaDef& def, int index);
  void _set_focus(int i);
  void _on_scroll();
  void _show_picture(size_t i, const std::shared_ptr<engine::Texture>& t);
  void _view_rendered(const std::string& id);

  std::vector<Card> _cards;
  std::vector<View> _views;
  std::vector<engine::Button*> _diff_buttons;
  SwipeScroll* _scroll = nullptr;
  engine::Control* _row = nullptr;
  engine::Control* _area = nullptr;
  engine::VBoxContainer* _layout = nullptr;
  engine::Control* _bottom = nullptr;
  engine::Label* _indicator = nullptr;
  TopBar* _bar = nullptr;
  int _focus = 0;
  int _wanted = 0;
  int _layout_wait = 1;
  bool _built = false;
  bool _display_seen = false;
  double _laid_width = -1;
  std::string _diff = "normal";
};

}  // namespace tumblo::arena
