#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/io/json.hpp"
#include "engine/math/color.hpp"
#include "engine/math/rng.hpp"
#include "engine/math/vec2.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

/// The full-screen reveal of a found match: a strip of map cards spins and stops on the map the
/// server chose, names it and its rule, counts 3, 2, 1 and reports finished. Draws everything
/// itself every frame and takes all pointer input while shown.
class MapRoulette : public engine::Control {
 public:
  /// Card size, px.
  static constexpr engine::Vec2 CARD{330, 206};
  /// Distance between card centres, px.
  static constexpr double SPACING = 300;
  /// Length of the spin, s.
  static constexpr double SPIN_TIME = 4.4;
  /// Length of the reveal, s.
  static constexpr double REVEAL_TIME = 1.3;
  /// One step of the count, s.
  static constexpr double COUNT_STEP = 0.8;
  /// Times the pool repeats along the strip.
  static constexpr int REPEATS = 6;
  /// Confetti of the reveal (and under reduced motion).
  static constexpr int CONFETTI = 120, CONFETTI_REDUCED = 30;
  /// Height of a card's title band, px.
  static constexpr double BAND = 46;
  /// Radius of a roster head, px.
  static constexpr double HEAD_RADIUS = 30;
  /// Folder of the packaged card pictures.
  static constexpr std::string_view CARDS_DIR = "assets/arena/cards/";

  /// One confetti piece.
  struct Piece {
    engine::Vec2 pos;    ///< Position, px.
    engine::Vec2 vel;    ///< Velocity, px/s.
    double angle = 0;    ///< Rotation, rad.
    double spin = 0;     ///< Turn, rad/s.
    engine::Vec2 size;   ///< Width and height, px.
    double life = 0;     ///< Seconds left.
    engine::Color color; ///< Fill.
  };

  /// A roulette named "MapRoulette".
  MapRoulette();
  ~MapRoulette() override;

  // --- inputs, before entering the tree ---
  std::string map_id;                          ///< The server's map.
  engine::Json pool = engine::Json::array();   ///< The server's eligible map ids.
  engine::Json roster = engine::Json::array(); ///< Roster rows (id, name, skin, bot).
  std::string local_id;                        ///< This player's arena id.
  std::string arena_dir;                       ///< Map catalogue folder ("" for the packaged).

  /// Emitted once with map_id when the count ends.
  engine::Signal<std::string> finished;

  /// "spin", "reveal", "count" or "done".
  const std::string& phase() const { return _phase; }
  /// Seconds since the start.
  double time() const { return _t; }
  /// Seconds since the reveal.
  double reveal_time() const { return _reveal_t; }
  /// Offset along the strip, px.
  double offset() const { return _offset; }
  /// Offset of the chosen card, px.
  double target_offset() const { return _target * SPACING; }
  /// Index of the chosen card in the sequence.
  int target_index() const { return _target; }
  /// The number of the count (3, 2, 1; 0 outside it).
  int count() const { return _count; }
  /// The map ids along the strip.
  const std::vector<std::string>& sequence() const { return _sequence; }
  /// Confetti in flight.
  const std::vector<Piece>& confetti() const { return _confetti; }
  /// Clicks played so far.
  int clicks() const { return _clicks; }
  /// Banner's vertical offset, px.
  double banner_offset() const;
  /// The title of a map (its id when the index has none).
  std::string title_of(const std::string& id) const;
  /// The map's mode from the index ("" when unknown).
  std::string mode_of(const std::string& id) const;
  /// The card picture of a listed map id, "" for any other id.
  std::string card_path(const std::string& id) const;

  /// Advances the roulette by `dt` seconds (the per-frame step).
  void step(double dt);

  void enter_tree() override;
  void process(double dt) override { step(dt); }
  void gui_input(const engine::InputEvent& e) override;

 private:
  class Layer;
  void _start();
  void _start_reveal();
  void _click();
  void _paint(engine::Control& c);
  void _paint_rays(engine::Control& c, engine::Vec2 C);
  void _paint_cards(engine::Control& c, engine::Vec2 C);
  void _paint_card(engine::Control& c, int index, engine::Vec2 C, bool chosen, double d,
                   double dx);
  void _paint_banner(engine::Control& c);
  void _paint_reveal(engine::Control& c, engine::Vec2 C);
  void _paint_count(engine::Control& c, engine::Vec2 C);
  void _paint_roster(engine::Control& c);
  std::shared_ptr<engine::Texture> _card_tex(const std::string& id);
  std::shared_ptr<engine::Texture> _head_tex(int skin);

  bool _started = false;
  bool _reduced = false;
  std::string _phase = "spin";
  std::vector<std::string> _sequence;
  int _target = 0;
  double _offset = 0;
  double _t = 0;
  double _reveal_t = 0;
  int _last_tick = -1;
  double _bump = 0;
  int _count = 0;
  double _count_t = 0;
  double _rays = 0;
  int _clicks = 0;
  std::vector<Piece> _confetti;
  engine::Rng _rng{0x7011e77e};
  std::map<std::string, std::pair<std::string, std::string>> _index;  // id -> title, mode
  std::map<std::string, std::shared_ptr<engine::Texture>> _cards;
  std::map<int, std::shared_ptr<engine::Texture>> _heads;
  engine::Control* _layer = nullptr;
};

}  // namespace tumblo
