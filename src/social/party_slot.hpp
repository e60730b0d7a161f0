#pragma once

#include <optional>
#include <string>

#include "engine/core/signal.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "src/online/party.hpp"

namespace tumblo {

class MenuStage;
class UiIcon;

/// One podium of the party room: the member's hero on a podium with a crown for the leader and
/// a name card with its status, or an invitation button when the place is free.
class PartySlot : public engine::Control {
 public:
  /// Side of the round invitation button, px.
  static constexpr double INVITE_SIDE = 66;
  /// Side of the leader's crown, px.
  static constexpr double CROWN_SIDE = 40;
  /// Height of the name card, px.
  static constexpr double CARD_HEIGHT = 62;
  /// Cheer of the entry animation, s.
  static constexpr double ENTRY_CHEER = 1.4;
  /// Joins the parts of the status line.
  static constexpr std::string_view SEP = "  •  ";

  /// Slot `index` (0 to 3), free.
  explicit PartySlot(int index);

  /// The slot's number.
  const int index;
  /// Emitted with the index when the invitation button or a free slot's card is pressed.
  engine::Signal<int> invite_pressed;

  /// Shows `m`, or frees the slot when `m` is empty.
  void set_member(const PartyMember& m);
  /// Frees the slot.
  void clear() { set_member(PartyMember{}); }
  /// True while a member is shown.
  bool is_filled() const { return _filled; }
  /// The member shown (empty when free).
  const PartyMember& member() const { return _member; }
  /// The hero stage (null before entering the tree).
  MenuStage* stage() const { return _stage; }
  /// The status line shown (a leading "✓" is drawn as a mark before the label).
  const std::string& status() const { return _status_line; }
  /// Hero rebuilds so far (skin or outfit changes, arrivals).
  int hero_rebuilds() const { return _rebuilds; }
  /// Entry animations played so far.
  int entries() const { return _entries; }
  /// Makes a shown hero cheer for `seconds`.
  void cheer(double seconds = ENTRY_CHEER);

  /// The status line of a member.
  static std::string status_line(const PartyMember& m);
  /// The status colour of a member: gold for the leader, green when ready, else pale lilac.
  static engine::Color status_color(const PartyMember& m);

  void enter_tree() override;
  void size_changed() override;

 private:
  void _build();
  void _apply(bool was_filled, const PartyMember& before);
  void _rebuild_hero();
  void _entry();
  void _layout();

  PartyMember _member;
  bool _filled = false;
  bool _built = false;
  int _rebuilds = 0;
  int _entries = 0;
  engine::Control* _podium = nullptr;
  MenuStage* _stage = nullptr;
  engine::Button* _invite = nullptr;
  UiIcon* _crown = nullptr;
  engine::Button* _card = nullptr;
  engine::Label* _name = nullptr;
  engine::Label* _status = nullptr;
  engine::Control* _check = nullptr;
  std::string _status_line;
};

}  // namespace tumblo
