#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "src/ui/screen_base.hpp"
#include "src/social/party_rules.hpp"

namespace tumblo {

class FriendsDrawer;
class MapRoulette;
class NetClient;
class Party;
class PartySlot;
class V3Backdrop;

/// The online arena's party room ("arena_party"): up to four members on podiums, readiness and
/// the leader's start, the search panel, the map roulette of a found match and the way to the
/// practice arena. Holds no party state: it reads Party and Net and sends through Net.
class PartyScreen : public ScreenBase {
 public:
  /// Outer margin, px (added to the safe-area inset left and right).
  static constexpr double M = 24;
  /// Top bar height, px (plus the safe-area top inset).
  static constexpr double TOP_BAR = 82;
  /// Queue panel size, px.
  static constexpr engine::Vec2 QUEUE_SIZE{600, 180};
  /// The toast of a start press while members are not ready.
  static constexpr std::string_view WAIT_TEXT = "Tunggu semua anggota menekan Siap.";
  /// The toast of practice with a party.
  static constexpr std::string_view SOLO_TEXT = "Latihan Offline dimainkan solo.";

  /// A party screen named "PartyScreen".
  PartyScreen();
  ~PartyScreen() override;

  /// Closes an open drawer (true); false otherwise.
  bool handle_back() override;
  /// The start press.
  void press_start();
  /// Refreshes every label from Party and Net.
  void refresh();
  /// Makes every shown hero cheer.
  void wave();
  /// Opens the friends drawer at `tab`.
  FriendsDrawer* open_drawer(std::string_view tab);

  /// The four slots.
  const std::array<PartySlot*, 4>& slots() const { return _slots; }
  /// The start button.
  engine::Button* start_button() const { return _start; }
  /// The start caption.
  std::string start_caption_text() const;
  /// The open drawer, or null.
  FriendsDrawer* drawer() const { return _drawer.get(); }
  /// The queue panel, or null.
  engine::Control* queue_panel() const { return _queue.get(); }
  /// The roulette, or null.
  MapRoulette* roulette() const { return _roulette.get(); }
  /// The facts a start press is decided on now.
  StartFacts facts() const;

  void enter_tree() override;
  void exit_tree() override;
  /// 0 wide; 1 a narrow landscape view (tighter bottom bar); 2 a view held upright (side tiles
  /// under the podiums, the mode info over the two bottom buttons).
  int arrangement_class(engine::Vec2 view) const override;

 protected:
  void rearrange() override;

 private:
  NetClient* _net() const;
  Party* _party() const;
  void _build();
  void _build_layout();
  void _build_top(engine::VBoxContainer* col);
  void _build_party_row(engine::VBoxContainer* col);
  void _build_middle(engine::VBoxContainer* col);
  void _build_bottom(engine::VBoxContainer* col);
  void _listen();
  void _practice();
  void _toast(std::string_view text, std::string_view kind = "info");
  void _on_queue(const std::string& state);
  void _show_queue_panel();
  void _remove_queue_panel();
  void _on_match(const engine::Json& match);

  bool _built = false;
  int _layout_class = 0;  // the arrangement the controls are built for
  std::vector<engine::ScopedConnection> _links;
  std::array<PartySlot*, 4> _slots{};
  V3Backdrop* _backdrop = nullptr;
  engine::Label* _badge = nullptr;
  engine::Label* _hint = nullptr;
  engine::Label* _mode_value = nullptr;
  engine::Label* _info_title = nullptr;
  engine::Label* _info_sub = nullptr;
  engine::Button* _start = nullptr;
  engine::Label* _start_label = nullptr;
  engine::Control* _dot = nullptr;
  engine::Label* _conn = nullptr;
  engine::WeakRef<FriendsDrawer> _drawer;
  engine::WeakRef<engine::Control> _queue;
  engine::WeakRef<MapRoulette> _roulette;
};

}  // namespace tumblo
