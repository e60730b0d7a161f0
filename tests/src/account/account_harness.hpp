#pragma once

// A test tree with a fake clock, the account double and a QevAccount wired to both, with helpers
// that pump the tree and the transport until an awaited result is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "src/account/qev_account.hpp"
#include "tests/src/account/account_double.hpp"
#include "tests/src/account/fake_session_store.hpp"

namespace tumblo::testing {

// Runs frames of `tree` (without moving the clock), polling `account`'s transport, until `f` is
// ready (bounded).
template <class T>
T await_reply(engine::SceneTree& tree, QevAccount& account, engine::Future<T> f) {
  for (int i = 0; i < 4000 && !f.ready(); ++i) {
    account.http().wait(2);
    tree.iteration(0.0);
  }
  EXPECT_TRUE(f.ready());
  return f.ready() ? *f.value() : T{};
}

// The store calls that change the record (every loadSession left out).
inline std::vector<std::string> writes(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c != "loadSession") out.push_back(c);
  return out;
}

class FakeGoogle final : public GoogleSignInBridge {
 public:
  bool signal_present = true;
  std::vector<std::string> nonces;
  int cancels = 0;
  bool has_result_signal() const override { return signal_present; }
  void sign_in(const std::string&, const std::string& nonce) override { nonces.push_back(nonce); }
  void cancel_sign_in() override { ++cancels; }
};

class FakePlayGames final : public PlayGamesBridge {
 public:
  std::vector<std::string> attempts;
  void request_play_games_code(const std::string&, const std::string& attempt) override {
    attempts.push_back(attempt);
  }
};

inline const char* GOOGLE_CLIENT = "123-abc.apps.googleusercontent.com";
inline const char* LEGAL_ORIGIN = "https://legal.example.test";

class AccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(TUMBLO_TEST_OUTPUT_DIR) / "account" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    tree.use_fake_clock();
    ASSERT_TRUE(svc.start());
  }
  void TearDown() override {
    if (account) account->free_now();
    account = nullptr;
    svc.stop();
  }

  AccountConfig config() {
    AccountConfig c;
    c.endpoint = svc.base();
    c.arena_host = "arena.example.test";
    c.google_web_client_id = GOOGLE_CLIENT;
    c.pgs_client_id = "pgs-client";
    c.legal_origin = LEGAL_ORIGIN;
    c.data_folder = folder.string();
    c.request_timeout_s = 5.0;
    return c;
  }
  std::string store_path() const { return (folder / "session.json").string(); }

  /// A fresh service over the same store file (a program restart); the old one is dropped.
  QevAccount* boot(std::optional<AccountConfig> cfg = std::nullopt, bool with_store = true) {
    if (account) account->free_now();
    auto s = std::make_unique<FakeSessionStore>(store_path());
    store = with_store ? s.get() : nullptr;
    auto g = std::make_unique<FakeGoogle>();
    google = g.get();
    auto p = std::make_unique<FakePlayGames>();
    play = p.get();
    account = tree.root()->add_child(std::make_unique<QevAccount>(
        cfg ? *cfg : config(), with_store ? std::move(s) : nullptr, std::move(g), std::move(p)));
    return account;
  }

  /// Runs frames (without moving the clock) until `f` is ready.
  template <class T>
  T await(engine::Future<T> f) {
    return await_reply(tree, *account, std::move(f));
  }
  /// Runs frames until `pred` holds.
  template <class P>
  bool pump_until(P pred) {
    for (int i = 0; i < 4000 && !pred(); ++i) {
      account->http().wait(2);
      tree.iteration(0.0);
    }
    return pred();
  }
  /// A few frames for deferred work.
  void settle(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      account->http().wait(1);
      tree.iteration(0.0);
    }
  }

  /// An e-mail user on the double with a stored "ready" session and the account online.
  AccountDouble::User sign_in_user(const std::string& email = "rina@example.test",
                                   const std::string& password = "correct horse battery") {
    AccountDouble::User u;
    u.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    u.uid = "4820193746";
    u.email = email;
    u.password = password;
    u.email_verified = true;
    svc.add_user(u);
    if (!account) boot();
    EXPECT_TRUE(await(account->login_qev(email, password)));
    return u;
  }

  /// Terms and privacy served from the legal origin.
 public:
  static engine::Json docs() {
    return {{"terms", {{"version", "t-3"}, {"url", std::string(LEGAL_ORIGIN) + "/terms"}}},
            {"privacy", {{"version", "p-2"}, {"url", std::string(LEGAL_ORIGIN) + "/privacy"}}}};
  }

 protected:
  std::filesystem::path folder;
  engine::SceneTree tree;
  AccountDouble svc;
  QevAccount* account = nullptr;
  FakeSessionStore* store = nullptr;
  FakeGoogle* google = nullptr;
  FakePlayGames* play = nullptr;
};

}  // namespace tumblo::testing
