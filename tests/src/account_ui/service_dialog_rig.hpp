#pragma once

// The account dialog rig signed in, with the fixtures and finders of the online service dialogs
// (live service, server wallet, Rodu Zada).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/io/json.hpp"
#include "engine/ui/label.hpp"
#include "tests/src/account_ui/account_dialog_rig.hpp"

namespace tumblo::test {

inline engine::Json service_fixture(const std::string& name) {
  auto j = engine::read_json(std::string(TUMBLO_FIXTURE_DIR) + "/account_ui/" + name);
  EXPECT_TRUE(j.has_value()) << name;
  return j ? *j : engine::Json::object();
}

template <class T = engine::Button>
T* in(engine::Node* n, std::string_view name) {
  return n ? n->find_as<T>(name) : nullptr;
}

inline std::string label_text(engine::Node* n, std::string_view name) {
  auto* l = in<engine::Label>(n, name);
  return l ? l->text() : "<none>";
}

inline bool shown(engine::Node* n, std::string_view name) {
  auto* c = in<engine::Control>(n, name);
  return c && c->is_visible_in_tree();
}

struct ServiceDialogRig : AccountDialogRig {
  explicit ServiceDialogRig(engine::Vec2 size = {1280, 720}, bool signed_in = true,
                            std::vector<std::string> args = {})
      : AccountDialogRig(size, true, std::move(args)) {
    if (signed_in) sign_in();
    to_lobby();
  }
  /// Goes to `screen` (with `params`) and waits for it.
  engine::Node* screen(const std::string& name, engine::Json params = engine::Json::object()) {
    go(name, std::move(params));
    frames(0.2);
    return router().current();
  }
  /// Requests to `path` so far.
  size_t sent(const std::string& path) { return svc.count(path); }
  /// Frames until no account request runs and `pred` holds.
  template <class P>
  bool settle(P pred) {
    const bool ok = pump_until([&] { return !account->busy() && pred(); });
    frames(0.05);
    return ok;
  }
};

}  // namespace tumblo::test
