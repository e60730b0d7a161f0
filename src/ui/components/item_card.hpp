#pragma once

#include <memory>
#include <string_view>

#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/simple_controls.hpp"

namespace tumblo {

class UiIcon;

/// A small tag: a rounded box in `color` with a BadgeLabel at size 14.
std::unique_ptr<engine::PanelContainer> make_tag(std::string_view text, const engine::Color& color);

/// The catalogue card of the collection and the shop: a picture (a skin's thumbnail, a
/// portrait or an icon), an optional rarity badge, the name and one status line. The screen
/// connects its press and sets `selected`.
class ItemCard : public engine::Button {
 public:
  /// An empty card.
  ItemCard();
  /// Builds the card from an ItemCardData dictionary and answers it.
  ItemCard* setup(const engine::Json& data);
  /// The data given to setup.
  const engine::Json& item() const { return _item; }
  /// True when selected.
  bool selected() const { return _selected; }
  /// Marks the card selected or not and restyles it.
  void set_selected(bool on);
  /// The accent colour in use.
  engine::Color accent() const { return _accent; }
  /// The picture (null when the card shows an icon).
  engine::TextureRect* picture() const { return _picture; }
  /// The icon (null when the card shows a picture).
  UiIcon* icon() const { return _icon; }
  /// The status text shown ("DIPAKAI", "DIMILIKI", the price or the lock text).
  const std::string& status() const { return _status; }
  /// A thumbnail arrived (ignored unless it is this card's skin and the picture exists).
  void on_thumb_ready(int64_t skin_id, const std::shared_ptr<engine::Texture>& tex);

 private:
  void _style();
  engine::Json _item = engine::Json::object();
  engine::Color _accent;
  bool _selected = false;
  engine::TextureRect* _picture = nullptr;
  UiIcon* _icon = nullptr;
  std::string _status;
};

/// The card of one classic world on the world map: its preview picture, number, name and stars,
/// or a lock.
class WorldCard : public engine::Button {
 public:
  /// Packaged previews, filled with the world index.
  static constexpr std::string_view PREVIEW = "assets/world_previews/world_%d.png";
  /// An empty card.
  WorldCard();
  /// Builds the card of classic world `world` (0-4) and answers it.
  WorldCard* setup(int world, bool selected);
  /// The world index.
  int world = 0;
  /// True when the world is open.
  bool unlocked() const { return _unlocked; }
  /// The preview picture.
  engine::TextureRect* preview() const { return _preview; }
  /// The star or lock line's text.
  const std::string& stars_text() const { return _stars_text; }

 private:
  bool _unlocked = false;
  engine::TextureRect* _preview = nullptr;
  std::string _stars_text;
};

/// The first letter of each word upper case, the rest lower case ("MOONLIT RUINS" → "Moonlit
/// Ruins").
std::string title_case(std::string_view s);

}  // namespace tumblo
