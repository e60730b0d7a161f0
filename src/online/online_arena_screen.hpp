#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/node2d.hpp"
#include "engine/io/json.hpp"
#include "engine/math/rng.hpp"
#include "engine/render/texture.hpp"
#include "src/ui/screen_base.hpp"
#include "src/arena/sim/arena_def.hpp"
#include "src/online/match_view.hpp"
#include "src/online/online_match_drawing.hpp"
#include "src/online/snapshot_playback.hpp"

namespace engine {
class Button;
class Input;
}  // namespace engine

namespace tumblo {

class GamePad;
class NetClient;
class OnlineRunnerView;

/// The screen "online_arena": one match the arena server runs, played from its snapshots. It
/// buffers the snapshots, shows the others INTERP_DELAY behind and predicts the own runner, reads
/// keys and touch pads and sends at most one input frame per simulation step, follows the action
/// with a camera, and leaves to "arena_party" on cancellation or from the result panel. Its
/// drawing half sees it as a MatchView.
class OnlineArenaScreen : public ScreenBase, public MatchView {
 public:
  /// Headroom above the arena's top edge kept on screen, world px.
  static constexpr double TOP_PAD = 170.0;
  /// Camera follow rate, per second.
  static constexpr double CAMERA_RATE = 6.0;
  /// Shake amplitude per second of shake left, screen px.
  static constexpr double SHAKE_PX = 14.0;
  /// Shake of a fresh own stun, seconds.
  static constexpr double STUN_SHAKE_S = 0.35;
  /// Background size over the screen (cover plus parallax overflow).
  static constexpr double BG_OVERFLOW = 1.12;
  /// Default map when the match names none.
  static constexpr const char* DEFAULT_MAP = "block_panic";
  /// Folder of the map cards in the asset root ("<id>.jpg").
  static constexpr const char* CARD_DIR = "assets/arena/cards/";
  /// Folder of the map backgrounds in the asset root ("<id>.jpg").
  static constexpr const char* BACKGROUND_DIR = "assets/arena/v129/";
  /// Toast of a match on a map this game does not have.
  static constexpr const char* TEXT_UNKNOWN_MAP = "Arena ini belum ada di versi game kamu.";
  /// Caption of the reconnect button.
  static constexpr const char* TEXT_RECONNECT = "Sambungkan kembali";
  /// Centre flash before the first snapshot.
  static constexpr const char* TEXT_READY = "SIAP?";
  /// Centre flash at the first snapshot.
  static constexpr const char* TEXT_GO = "MULAI!";

  /// One touch pad of the match.
  struct PadDef {
    const char* name;     ///< Pad and input name.
    const char* caption;  ///< Caption ("" none).
    bool right_corner;    ///< Placed from the bottom right (else bottom left).
    double side;          ///< Centre from the side, px (plus the safe inset).
    double up;            ///< Centre up from the bottom, px.
    double size;          ///< Square size, px.
    double cooldown;      ///< Cooldown total shown, seconds.
  };
  /// The seven pads.
  static constexpr std::array<PadDef, 7> PADS = {{
      {"left", "", false, 92, 96, 112, 0.0},
      {"right", "", false, 222, 96, 112, 0.0},
      {"jump", "LOMPAT", true, 114, 104, 140, 0.0},
      {"kick", "TENDANG", true, 264, 78, 88, 2.5},
      {"dash", "DASH", true, 140, 252, 88, 3.0},
      {"shield", "PERISAI", true, 242, 208, 80, 8.0},
      {"banana", "PISANG", true, 366, 64, 80, 7.0},
  }};
  /// Least gap between the left corner's pads and the right corner's, px.
  static constexpr double PAD_GAP = 16;
  /// The pads' scale for a view `width` wide inside its safe insets: 1, or less where the two
  /// corners' pads would meet.
  static double pad_scale(double width);
  /// The abilities whose local cooldowns drive the pads, with their cooldowns (s).
  static constexpr std::array<std::pair<const char*, double>, 4> AB = {
      {{"kick", 2.5}, {"dash", 3.0}, {"shield", 8.0}, {"banana", 7.0}}};

  /// A screen on the packaged maps (or the catalogue `catalog`) drawn by a MatchPresenter (or by
  /// `drawing`).
  explicit OnlineArenaScreen(std::optional<sim::ArenaCatalog> catalog = std::nullopt,
                             std::unique_ptr<OnlineMatchDrawing> drawing = nullptr);
  ~OnlineArenaScreen() override;

  void setup(const engine::Json& p) override;
  /// True (consumed, nothing happens) until the result shows.
  bool handle_back() override;
  void use_input(engine::Input* input) override { _input = input; }
  bool screen_input(const engine::InputEvent& e) override;
  void enter_tree() override;
  void exit_tree() override;
  void process(double delta) override;

  // --- state, read by the drawing half and by tests ---
  /// The match as given, its roster cut to the match size.
  const engine::Json& match_info() const override { return _match_info; }
  /// The match id ("" when absent).
  const std::string& mid() const override { return _mid; }
  /// The map.
  const sim::ArenaDef& arena() const override { return _arena; }
  /// False when the map is unknown and the screen leaves at once.
  bool playable() const { return _playable; }
  /// Index of the own roster entry, -1 none.
  int local_idx() const override { return _local_idx; }
  /// The playback (buffer, interpolation, prediction).
  const SnapshotPlayback& playback() const { return *_play; }
  /// The newest accepted snapshot (empty before the first).
  const engine::Json& latest() const override { return _play->latest(); }
  /// The result of this match, null until it arrives.
  const engine::Json& result() const { return _result; }
  /// True once the result shows.
  bool result_shown() const override { return !_result.is_null(); }
  /// The input of this frame.
  const engine::Json& input() const { return _input_now; }
  /// Input frames sent so far.
  int inputs_sent() const { return _sent; }
  /// Screen clock, seconds.
  double clock() const override { return _clock; }
  /// Local cooldown left of ability `name`, seconds.
  double local_cooldown(const std::string& name) const;
  /// The pad `name`, or null.
  GamePad* pad(const std::string& name) const;
  /// The runner views in roster order.
  const std::vector<OnlineRunnerView*>& views() const { return _views; }
  /// The player is out (own alive bit 0 in the latest snapshot).
  bool eliminated() const { return _play->eliminated(); }
  /// The runner the camera follows when the own runner does not, -1 none.
  int spectate() const override { return _spectate; }
  /// Camera position, screen px of the world's origin offset.
  engine::Vec2 camera() const { return _cam; }
  /// Camera zoom.
  double zoom() const { return _zoom; }
  /// The world layer (stage, views, effects).
  engine::Node2D* world() const { return _world; }
  /// The stage layer (drawn by the drawing half).
  engine::Node2D* stage_layer() const override { return _stage; }
  /// The effects layer.
  engine::Node2D* effects_layer() const override { return _effects; }
  /// The HUD layer (screen space).
  engine::Control* hud_layer() const override { return _hud; }
  /// The reconnect button.
  engine::Button* reconnect_button() const { return _reconnect; }
  /// The background picture, null when the map has none.
  const std::shared_ptr<engine::Texture>& background() const { return _bg_tex; }
  /// The background's rectangle this frame, screen px.
  engine::Rect2 background_rect() const;
  /// The drawing half.
  OnlineMatchDrawing& drawing() { return *_drawing; }
  /// The path of the map's background picture, "" when the id is not a listed map.
  std::string background_path(const std::string& id) const;
  /// The path of the map's card picture, "" when the id is not a listed map.
  std::string card_path(const std::string& id) const override;
  /// Shakes the camera for `seconds`.
  void shake(double seconds) override { _shake = std::max(_shake, seconds); }
  /// The picture at asset path `rel`, loaded once (misses cached too); null when missing.
  std::shared_ptr<engine::Texture> picture(const std::string& rel) override;
  /// Holds or releases pad `name` as its signals would.
  void set_pad_held(const std::string& name, bool held);
  /// Moves the next runner into the camera (the spectator's "next" control).
  void spectate_next() override;
  /// Leaves to the party screen.
  void leave() override;
  /// Leaves to the party screen asking it for a rematch of this match.
  void rematch() override;
  /// The screen itself, under which the drawing half puts its overlays.
  engine::Control& view_control() override { return *this; }
  /// The safe-area insets of the screen's viewport (units; zeros on desktop).
  SafeInsets safe_margins() const override { return ScreenBase::safe_margins(); }

 private:
  NetClient* _net() const;
  void _on_snap(const engine::Json& s);
  void _on_result(const engine::Json& r);
  void _on_cancelled(const std::string& mid);
  void _on_state(const std::string& state);
  void _read_input(bool out);
  void _update_camera(double delta);
  bool _key(std::initializer_list<int> scancodes) const;
  void _build();
  void _refuse();

  std::optional<sim::ArenaCatalog> _catalog;
  std::unique_ptr<OnlineMatchDrawing> _drawing;
  engine::Json _match_info = engine::Json::object();
  std::string _mid;
  sim::ArenaDef _arena;
  bool _playable = false;
  bool _built = false;
  int _local_idx = -1;
  std::unique_ptr<SnapshotPlayback> _play;
  InputPacer _pacer;
  engine::Json _input_now = engine::Json::object();
  engine::Json _result;
  int _sent = 0;
  double _clock = 0;
  std::map<std::string, double> _cooldowns;
  std::map<std::string, bool> _held;
  std::map<std::string, GamePad*> _pads;
  std::vector<OnlineRunnerView*> _views;
  int _spectate = -1;
  engine::Vec2 _cam;
  double _zoom = 1;
  bool _cam_set = false;
  double _shake = 0;
  engine::Vec2 _shake_off;
  engine::Rng _shake_rng{0x5eed};
  engine::Node2D* _world = nullptr;
  engine::Node2D* _stage = nullptr;
  engine::Node2D* _effects = nullptr;
  engine::Control* _hud = nullptr;
  engine::Control* _pad_layer = nullptr;
  engine::Control* _bg = nullptr;
  engine::Button* _reconnect = nullptr;
  engine::Input* _input = nullptr;
  std::shared_ptr<engine::Texture> _bg_tex;
  std::map<std::string, std::shared_ptr<engine::Texture>> _pictures;
  bool _listening = false;
};

}  // namespace tumblo
