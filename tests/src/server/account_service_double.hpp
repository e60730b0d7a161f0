/*
 * Plays the account service over local HTTPS: it answers identity lookups from a table of tokens
 * and records the internal POSTs for a test to read back. The handlers set up in the constructor
 * run on the HTTP server's threads while the test runs on its own, so they take one mutex for the
 * users, the scripted statuses, the counter and the recorded calls. A test adds users, calls
 * start(), gives verify_url() to the arena server and later asks me() and calls_to() what arrived.
 */
#pragma once

// The account service as the arena server sees it, over HTTPS on 127.0.0.1: the identity
// endpoint, the activity and record endpoints and the erasure endpoint, with scripted answers.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/io/json.hpp"
#include "tests/engine/net/https_double.hpp"

namespace tumblo::server::testing {

struct AccountServiceDouble {
  struct User {
    std::string id;
    std::string uid;
    engine::Json appearance;  // null: none sent
  };
  struct Call {
    std::string path;
    std::string secret;
    std::string content_type;
    engine::Json body;
  };

  AccountServiceDouble() {
    auto& s = *srv.server;
    s.Get("/v1/me", [this](const httplib::Request& rq, httplib::Response& rs) {
      std::lock_guard<std::mutex> lock(mu);
      ++me_calls;
      loadout_header = rq.get_header_value("QEV-Arena-Loadout");
      std::string auth = rq.get_header_value("Authorization");
      // rfind at position 0 is a starts-with test and 7 is the length of "Bearer ". A header
      // without that prefix looks up "", which gives a 401 unless a test added a user under the
      // empty token.
      auto it = users.find(auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : "");
      if (it == users.end()) {
        rs.status = 401;
        return;
      }
      engine::Json body = {{"user", {{"id", it->second.id}, {"public_uid", it->second.uid}}}};
      if (!it->second.appearance.is_null()) body["appearance"] = it->second.appearance;
      rs.set_content(body.dump(), "application/json");
    });
    auto record = [this](const httplib::Request& rq, httplib::Response& rs) {
      std::lock_guard<std::mutex> lock(mu);
      // Parsing without exceptions stores a malformed body as a discarded value instead of
      // throwing inside the handler.
      Call c{rq.path, rq.get_header_value("QEV-Arena-Activity"),
             rq.get_header_value("Content-Type"), engine::Json::parse(rq.body, nullptr, false)};
      // Recorded before the status is chosen, so deliveries answered with a scripted error count
      // as calls too.
      calls.push_back(c);
      std::string key = c.body.is_object() ? engine::str_of(c.body, "source") : "";
      auto st = status_for_source.find(key);
      rs.status = st == status_for_source.end() ? 200 : st->second;
      rs.set_content("{}", "application/json");
    };
    s.Post("/v1/internal/arena-activity", record);
    s.Post("/v1/internal/arena-record", record);
    s.Post("/v1/internal/arena-erasure", [this](const httplib::Request& rq, httplib::Response& rs) {
      std::lock_guard<std::mutex> lock(mu);
      calls.push_back({rq.path, rq.get_header_value("QEV-Arena-Activity"),
                       rq.get_header_value("Content-Type"),
                       engine::Json::parse(rq.body, nullptr, false)});
      rs.set_content(engine::Json{{"deleted", deleted}}.dump(), "application/json");
    });
  }
  bool start() { return srv.start(); }
  std::string verify_url() const { return srv.base() + "/v1/me"; }
  void add_user(const std::string& token, User u) {
    std::lock_guard<std::mutex> lock(mu);
    users[token] = std::move(u);
  }
  int me() {
    std::lock_guard<std::mutex> lock(mu);
    return me_calls;
  }
  // Returns copies, so the caller can look at them after the lock is released while handlers go on
  // appending.
  std::vector<Call> calls_to(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu);
    std::vector<Call> out;
    for (const auto& c : calls)
      if (c.path == path) out.push_back(c);
    return out;
  }

  tumblo::testing::HttpsDouble srv;
  std::mutex mu;
  std::map<std::string, User> users;
  std::map<std::string, int> status_for_source;
  engine::Json deleted = engine::Json::array();
  std::vector<Call> calls;
  int me_calls = 0;
  std::string loadout_header;
};

/// A 43-character access token made of `c`.
inline std::string access_token(char c) {
  return std::string(43, c);
}

}  // namespace tumblo::server::testing
