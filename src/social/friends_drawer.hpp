#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/io/json.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"

namespace tumblo {

class NetClient;
class Party;
class SwipeScroll;

/// The "Teman & Party" panel that slides in from the left over a host screen: friends with
/// presence, blocked and recent players, player search, friend requests and party invites, join
/// codes, public rooms, readiness, leader transfer and kicking, and the player profile. Every
/// action is one Net request; the panel redraws from Net and Party whenever they change.
class FriendsDrawer : public engine::Control {
 public:
  /// Node name of an open drawer under its host.
  static constexpr std::string_view NODE_NAME = "FriendsDrawer";
  /// The tabs in order.
  static constexpr std::array<std::string_view, 4> TABS = {"Teman", "Tambah", "Permintaan", "Kode"};
  /// Panel width, px.
  static constexpr double WIDTH = 560;
  /// Slide distance, px.
  static constexpr double SLIDE = 600;
  /// Rows (and headings) built at once; the rest of a long list is built as it is scrolled to.
  static constexpr int ITEM_PAGE = 40;
  /// Most pages built in one scroll step.
  static constexpr int MAX_PAGES_PER_STEP = 4;
  /// Report reasons: shown text and key.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> REASONS = {
      {{"Perilaku kasar", "abuse"}, {"Kecurangan", "cheating"}, {"Spam", "spam"}}};

  /// A drawer at `tab`.
  explicit FriendsDrawer(std::string tab = "Teman");
  ~FriendsDrawer() override;

  /// The drawer already on `host` switched to `tab`, or a new one added to it.
  static FriendsDrawer* open_on(engine::Node* host, std::string_view tab = "Teman");

  /// The tab shown.
  const std::string& tab() const { return _tab; }
  /// Shows tab `t` and rebuilds.
  void show_tab(std::string_view t);
  /// Closes once: drops every listener, emits closed and slides out.
  void close();
  /// Closes; always true.
  bool handle_back();
  /// True once close ran.
  bool closing() const { return _closing; }
  /// Emitted by the first close.
  engine::Signal<> closed;
  /// Rebuilds the panel's body now.
  void rebuild();
  /// Rows and headings of the tab built so far.
  int items_built() const { return _items_built; }
  /// Rows and headings of the tab still to be built when scrolled to.
  size_t items_later() const { return _later.size() - _later_next; }
  /// The placeholder standing for them at the end of the body, or null.
  engine::Control* more() const { return _more; }
  /// Rows taken over unchanged from the previous build, over all rebuilds.
  int rows_reused() const { return _reused; }
  /// Rebuilds so far.
  int rebuilds() const { return _rebuilds; }
  /// The tab's body.
  engine::VBoxContainer* body() const { return _body; }
  /// The open profile dialog, or null.
  engine::Node* profile_dialog() const { return _profile.get(); }
  /// Profiles shown so far.
  int profiles_shown() const { return _profiles; }
  /// The connect row's note after a refused port ("" otherwise).
  const std::string& connect_note() const { return _connect_note; }

  void enter_tree() override;
  void size_changed() override;

 private:
  NetClient* _net() const;
  // Entry `i` of the social snapshot's list `key`, or null (no client, or no such entry).
  const engine::Json* _row_at(const char* key, size_t i) const;
  Party* _party() const;
  void _build_frame();
  void _place();
  void _listen();
  void _tabs();
  void _online_friends();
  void _online_add();
  void _online_requests();
  void _online_code();
  void _offline_friends();
  void _offline_tab(std::string_view text, std::string_view extra = {});
  void _offline_add();
  void _demo_tools();
  void _show_profile(const engine::Json& profile);
  void _connect_pressed();
  void _send_friend_request(const std::string& id);
  engine::HBoxContainer* _row(engine::Node* into, const std::string& title,
                              const std::string& sub, const engine::Color& sub_color,
                              std::string_view name, const std::string& sig = {});
  bool _reuse(const std::string& name, const std::string& sig);
  void _item(std::function<void()> make);
  void _place_more();
  void _fill_view();
  void _drop_unused();
  engine::Control* _button(engine::Node* into, std::string_view name, std::string_view caption,
                           std::string_view color, std::function<void()> cb);
  void _text(engine::Node* into, std::string_view s, int size, const engine::Color& c,
             std::string_view name = {});
  void _heading(std::string_view s);

  std::string _tab;
  bool _built = false;
  bool _closing = false;
  int _rebuilds = 0;
  int _profiles = 0;
  int _reused = 0;
  double _slide = -SLIDE;
  engine::Json _rooms = engine::Json::array();
  bool _rooms_arrived = false;
  std::string _code;
  engine::Json _search = engine::Json();
  std::string _search_text, _code_text, _connect_text, _connect_note;
  bool _connect_text_set = false;
  std::vector<engine::ScopedConnection> _links;
  // Rows of the last build that may be shown again unchanged, by name: signature and node.
  std::map<std::string, std::pair<std::string, std::unique_ptr<engine::Node>>> _kept;
  engine::WeakRef<engine::Node> _profile;
  // The list being built: its tab, how many items it may build, how many it built, and the
  // items left for later with the placeholder that stands for them.
  std::string _items_tab;
  int _item_budget = ITEM_PAGE;
  int _items_built = 0;
  std::vector<std::function<void()>> _later;
  size_t _later_next = 0;
  double _item_h = 0;
  engine::Control* _more = nullptr;
  engine::Control* _dim = nullptr;
  engine::PanelContainer* _panel = nullptr;
  engine::HBoxContainer* _tab_row = nullptr;
  SwipeScroll* _scroll = nullptr;
  engine::VBoxContainer* _body = nullptr;
};

}  // namespace tumblo
