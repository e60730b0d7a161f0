#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <functional>
#include "engine/core/task.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"
#include "src/ui/screen_base.hpp"

namespace engine {
class Texture;
}

namespace tumblo {

class Campaign;
class LevelPreview;
class SwipeScroll;
class TopBar;
class WorldBackdrop;
class WorldScrubber;

/// The screen "campaign_map": the world overview, a snapping carousel of thirty world cards
/// over the focused world's art with a scrubber beneath, and the world view, a strip of the
/// world's ten level cards over its backdrop with the selected level's details and its play
/// button. Keeps no state across visits except what the router parameters carry.
class CampaignMapScreen : public ScreenBase {
 public:
  /// Default subtitles of the ten level slots of a world.
  static constexpr std::array<std::string_view, 10> STAGE_NAMES = {
      "Pengenalan", "Ritme",    "Mekanik",   "Platform Gerak", "Timing",
      "Puzzle",     "Vertikal", "Kombinasi", "Sprint",         "Finale"};
  /// Number of worlds on the carousel.
  static constexpr int WORLDS = 30;
  /// Cards within this distance of the focus hold baked art.
  static constexpr int ART_WINDOW = 2;

  /// A map named "CampaignMap".
  CampaignMapScreen();

  int world_no = 1;      ///< The world shown, or the focused card's world.
  int selected = 0;      ///< The selected level of the world view (0: none yet).
  bool overview = true;  ///< True: world overview; false: world view.

  /// In the world view: back to the overview (true); in the overview false.
  bool handle_back() override;
  /// Rebuilds the body, the background and the header extras for the current view.
  void render();
  /// Starts the selected level when it is playable.
  void start();
  /// Opens the collection, remembering this world and level.
  void go_collection();
  /// Opens world `n` in the world view (locked worlds too, as a preview).
  void open_world(int n);
  /// Focuses card `index`, scrolling the carousel (animated or not).
  void go_to(int index, bool animate);
  /// Switches the world view by `d` worlds.
  void switch_world(int d);
  /// Selects level `num` in the world view.
  void select_level(int num);

  /// The focused card index (overview).
  int focus() const { return _focus; }
  /// The world cards (overview).
  const std::vector<engine::Button*>& world_cards() const { return _cards; }
  /// The level cards (world view).
  const std::vector<engine::Button*>& level_cards() const { return _level_cards; }
  /// The carousel (overview) or the level strip (world view).
  SwipeScroll* scroller() const { return _scroll; }
  /// The scrubber (overview).
  WorldScrubber* scrubber() const { return _scrubber; }
  /// The header.
  TopBar* top_bar() const { return _bar; }
  /// The play button of the detail panel (world view).
  engine::Button* play_button() const { return _play; }
  /// The hint label of the detail panel (world view).
  engine::Label* hint_label() const { return _hint; }
  /// The world indicator (overview).
  engine::Label* indicator() const { return _indicator; }
  /// The left and right arrows of the view.
  engine::Button* left_arrow() const { return _left; }
  /// See left_arrow.
  engine::Button* right_arrow() const { return _right; }
  /// The background picture that receives the page art (overview).
  engine::TextureRect* page_art() const { return _page_art; }

  void enter_tree() override;
  /// Whether the header's buttons show only icons (bit 0) and the world pill gives way (bit 1).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  /// Renders the page again for the view, keeping the world, the selection and the overview.
  void rearrange() override;

 private:
  Campaign* _campaign() const;
  void _clear_extras();
  void _render_overview();
  void _render_world();
  void _layout_cards();
  void _shade_cards();
  void _set_focus(int i);
  void _place_arrows();
  std::unique_ptr<engine::Button> _world_card(int n);
  std::unique_ptr<engine::Button> _level_card(int num, int k);
  void _refresh_selection();
  void _build_detail();
  engine::Task _bake_card(engine::WeakRef<engine::TextureRect> art, int world);
  engine::Task _bake_page(int world, int serial);
  engine::Task _bake_world_texture(int world);
  engine::Task _after_frames(int frames, std::function<void()> fn);
  engine::Task _focus_when_laid_out(int serial, int target);

  bool _built = false;
  engine::Control* _background = nullptr;
  engine::VBoxContainer* _column = nullptr;
  engine::Control* _body = nullptr;
  TopBar* _bar = nullptr;
  std::vector<engine::Node*> _extras;
  // overview
  SwipeScroll* _scroll = nullptr;
  engine::HBoxContainer* _row = nullptr;
  std::vector<engine::Button*> _cards;
  std::vector<engine::Control*> _art_holders;
  int _focus = -1;
  engine::Label* _indicator = nullptr;
  WorldScrubber* _scrubber = nullptr;
  engine::Button* _left = nullptr;
  engine::Button* _right = nullptr;
  engine::TextureRect* _page_art = nullptr;
  int _page_world = 0;
  int _page_serial = 0;
  // world view
  std::vector<engine::Button*> _level_cards;
  engine::Control* _detail_holder = nullptr;
  engine::Button* _play = nullptr;
  engine::Label* _hint = nullptr;
  std::shared_ptr<engine::Texture> _world_tex;
  int _render_serial = 0;
  // Whether a render plays the level cards' entrance (not when re-arranged for a new view).
  bool _entrance = true;
};

}  // namespace tumblo
