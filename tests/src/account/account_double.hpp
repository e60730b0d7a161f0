#pragma once

// The account service for the client tests, on 127.0.0.1 (plain HTTP, or HTTPS with the test
// CA) on a thread of the test binary. Canned replies per "METHOD path" go first; otherwise a
// small stateful service answers: expiring tokens, users with UUID ids and ten-digit UIDs, the
// recoverable calls answering a repeated operation secret with the first result, campaign
// revisions with 409, replay finals, deletion receipts, and the arena server's identity check
// (/v1/me with its appearance) and internal calls, so one double can serve a signed-in client and
// the arena server that verifies the same account. Every request is recorded.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/base64.hpp"
#include "engine/io/json.hpp"
#include "engine/io/random_bytes.hpp"
#include "tests/engine/net/test_certs.hpp"

namespace tumblo::testing {

inline std::string fresh_token() {
  return engine::base64url_encode(*engine::random_bytes(32));
}

class AccountDouble {
 public:
  struct Recorded {
    std::string method, path, body;
    std::multimap<std::string, std::string> headers;
    std::string header(const std::string& name) const {
      for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
      return "";
    }
    bool has_header(const std::string& name) const {
      for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
      return false;
    }
    engine::Json json() const { return engine::Json::parse(body, nullptr, false); }
  };
  struct Canned {
    int status = 200;
    std::string body = "{}";
    std::string type = "application/json";
    bool hold = false;     // answered only after release() (or never, when the client left)
    bool sticky = false;   // stays for every later call
    std::string location;  // a redirect target
  };
  struct User {
    std::string id, uid, email, password, username;
    bool is_guest = false;
    bool email_verified = false;
    engine::Json appearance;  // null: none sent (read by the arena server)
  };

  explicit AccountDouble(bool https = false) : _https(https) {
    if (https)
      server = std::make_unique<httplib::SSLServer>(test_certs().server_cert.c_str(),
                                                    test_certs().server_key.c_str());
    else
      server = std::make_unique<httplib::Server>();
    // One request per connection: an idle kept-alive client connection would hold stop() for
    // the server's keep-alive timeout.
    server->set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& rq, httplib::Response& rs) { handle(rq, rs); };
    server->Get(".*", handler);
    server->Post(".*", handler);
  }
  ~AccountDouble() { stop(); }

  bool start() {
    port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) return false;
    thread = std::thread([this] { server->listen_after_bind(); });
    // stop() before the loop runs would be missed and join() would wait for ever.
    while (!server->is_running()) std::this_thread::yield();
    return true;
  }
  void stop() {
    release();
    if (thread.joinable()) {
      server->stop();
      thread.join();
    }
  }
  std::string base() const {
    return std::string(_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
  }

  // --- scripting ---
  void can(const std::string& method_path, Canned c) {
    std::lock_guard<std::mutex> l(mu);
    canned[method_path].push_back(std::move(c));
  }
  void can(const std::string& method_path, int status, const engine::Json& body,
           bool sticky = false) {
    Canned c;
    c.status = status;
    c.body = body.dump();
    c.sticky = sticky;
    can(method_path, c);
  }
  /// Answers every held request.
  void release() {
    {
      std::lock_guard<std::mutex> l(mu);
      released = true;
    }
    cv.notify_all();
  }
  /// Held requests from now on wait again.
  void rearm() {
    std::lock_guard<std::mutex> l(mu);
    released = false;
  }
  int held_count() {
    std::lock_guard<std::mutex> l(mu);
    return holding;
  }

  // --- state ---
  User& add_user(User u) {
    std::lock_guard<std::mutex> l(mu);
    users[u.id] = u;
    return users[u.id];
  }
  /// A new access and refresh token pair for the user.
  std::pair<std::string, std::string> issue(const std::string& user_id) {
    std::lock_guard<std::mutex> l(mu);
    return issue_locked(user_id);
  }
  /// Makes `access` a valid access token of user `user_id`.
  void grant(const std::string& access, const std::string& user_id) {
    std::lock_guard<std::mutex> l(mu);
    access_tokens[access] = user_id;
    ever_issued[access] = user_id;
  }
  void expire(const std::string& access) {
    std::lock_guard<std::mutex> l(mu);
    access_tokens.erase(access);
  }
  std::vector<Recorded> requests() {
    std::lock_guard<std::mutex> l(mu);
    return log;
  }
  std::vector<Recorded> requests_to(const std::string& path) {
    std::lock_guard<std::mutex> l(mu);
    std::vector<Recorded> out;
    for (const auto& r : log)
      if (r.path == path) out.push_back(r);
    return out;
  }
  size_t count(const std::string& path) { return requests_to(path).size(); }

  std::unique_ptr<httplib::Server> server;
  int port = 0;
  std::thread thread;
  std::mutex mu;
  std::condition_variable cv;
  bool released = false;
  int holding = 0;
  std::map<std::string, std::deque<Canned>> canned;
  std::set<std::string> hold_after;  // "METHOD path": acted on, answer held once
  std::vector<Recorded> log;
  std::map<std::string, User> users;
  std::map<std::string, std::string> access_tokens;   // token -> user id
  std::map<std::string, std::string> refresh_tokens;  // token -> user id
  std::map<std::string, std::string> ever_issued;     // every access token, expired or not
  std::map<std::string, std::pair<int, std::string>> recovered;  // operation secret -> answer
  std::map<std::string, int> guest_creations;                    // secret -> times acted
  int campaign_revision = 3;
  int campaign_conflicts = 0;  // 409 answers still to give on POST /v1/game/campaign
  engine::Json campaign_records = engine::Json::object();
  std::map<std::string, engine::Json> replay_finals;  // run id -> final answer given
  std::string deletion_status = "pending";
  bool deletion_known = true;                        // false: the status endpoint answers 401
  std::map<std::string, engine::Json> live_results;  // operation -> first result
  std::map<std::string, int> internal_status_for_source;   // arena calls' "source" -> status
  engine::Json erasure_deleted = engine::Json::array();    // uids the erasure poll answers
  int next_uid = 1000000001;

 private:
  std::pair<std::string, std::string> issue_locked(const std::string& user_id) {
    std::string a = fresh_token(), r = fresh_token();
    access_tokens[a] = user_id;
    refresh_tokens[r] = user_id;
    ever_issued[a] = user_id;
    return {a, r};
  }
  static void json(httplib::Response& rs, int status, const engine::Json& body) {
    rs.status = status;
    rs.set_content(body.dump(), "application/json");
  }
  engine::Json token_body(const std::pair<std::string, std::string>& t) {
    return {{"token_type", "Bearer"}, {"access_token", t.first}, {"refresh_token", t.second}};
  }
  User* bearer_user(const httplib::Request& rq) {
    std::string auth = rq.get_header_value("Authorization");
    if (auth.rfind("Bearer ", 0) != 0) return nullptr;
    auto it = access_tokens.find(auth.substr(7));
    if (it == access_tokens.end()) return nullptr;
    auto u = users.find(it->second);
    return u == users.end() ? nullptr : &u->second;
  }

  void handle(const httplib::Request& rq, httplib::Response& rs) {
    std::unique_lock<std::mutex> l(mu);
    Recorded rec{rq.method, rq.path, rq.body, {}};
    for (const auto& [k, v] : rq.headers)
      if (strcasecmp(k.c_str(), "REMOTE_ADDR") != 0 && strcasecmp(k.c_str(), "REMOTE_PORT") != 0 &&
          strcasecmp(k.c_str(), "LOCAL_ADDR") != 0 && strcasecmp(k.c_str(), "LOCAL_PORT") != 0)
        rec.headers.emplace(k, v);
    log.push_back(rec);
    auto c = canned.find(rq.method + " " + rq.path);
    if (c != canned.end() && !c->second.empty()) {
      Canned reply = c->second.front();
      if (!reply.sticky) c->second.pop_front();
      if (reply.hold) {
        ++holding;
        cv.wait(l, [this] { return released; });
        --holding;
      }
      rs.status = reply.status;
      if (!reply.location.empty()) rs.set_header("Location", reply.location);
      rs.set_content(reply.body, reply.type);
      return;
    }
    stateful(rq, rs);
    // The service acted, but its answer waits (and is lost when the client has gone).
    if (hold_after.erase(rq.method + " " + rq.path)) {
      ++holding;
      cv.wait(l, [this] { return released; });
      --holding;
    }
  }

  void stateful(const httplib::Request& rq, httplib::Response& rs) {
    const engine::Json body = engine::Json::parse(rq.body, nullptr, false);
    const std::string route = rq.method + " " + rq.path;
    User* me = bearer_user(rq);
    if (route == "GET /v1/me") {
      if (!me) return json(rs, 401, {{"error", {{"code", "unauthorized"}}}});
      engine::Json u = {{"id", me->id},
                        {"public_uid", me->uid},
                        {"is_guest", me->is_guest},
                        {"email", me->email.empty() ? engine::Json() : engine::Json(me->email)},
                        {"email_verified", me->email_verified},
                        {"username", me->username}};
      engine::Json answer = {{"user", u}};
      if (!me->appearance.is_null()) answer["appearance"] = me->appearance;
      return json(rs, 200, answer);
    }
    // The arena server's internal calls: recorded (see requests_to), answered with success
    // unless the body's "source" has a scripted status.
    if (route == "POST /v1/internal/arena-activity" || route == "POST /v1/internal/arena-record") {
      auto st = internal_status_for_source.find(body.is_object() ? engine::str_of(body, "source")
                                                                 : "");
      return json(rs, st == internal_status_for_source.end() ? 200 : st->second,
                  engine::Json::object());
    }
    if (route == "POST /v1/internal/arena-erasure")
      return json(rs, 200, {{"deleted", erasure_deleted}});
    if (route == "POST /v1/auth/login") {
      for (auto& [id, u] : users)
        if (!u.email.empty() && u.email == engine::str_of(body, "identifier") &&
            u.password == engine::str_of(body, "password"))
          return json(rs, 200, token_body(issue_locked(id)));
      return json(rs, 401, {{"error", {{"code", "unauthorized"}}}});
    }
    if (route == "POST /v1/auth/logout") {
      if (!me) return json(rs, 401, engine::Json::object());
      access_tokens.erase(rq.get_header_value("Authorization").substr(7));
      return json(rs, 200, {{"status", "logged_out"}});
    }
    if (route == "POST /v1/auth/guest/recoverable" ||
        route == "POST /v1/auth/refresh/recoverable") {
      const std::string secret = rq.get_header_value("QEV-Operation-Secret");
      auto again = recovered.find(secret);
      if (again != recovered.end()) {
        rs.status = again->second.first;
        rs.set_content(again->second.second, "application/json");
        return;
      }
      int status = 0;
      engine::Json answer;
      if (route == "POST /v1/auth/guest/recoverable") {
        ++guest_creations[secret];
        User u;
        char id[40];
        std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012d", next_uid, next_uid);
        u.id = id;
        u.uid = std::to_string(next_uid++);
        u.is_guest = true;
        users[u.id] = u;
        status = 201;
        answer = token_body(issue_locked(u.id));
      } else {
        auto it = refresh_tokens.find(engine::str_of(body, "refresh_token"));
        if (it == refresh_tokens.end()) {
          status = 401;
          answer = {{"error", {{"code", "unauthorized"}}}};
        } else {
          std::string uid = it->second;
          refresh_tokens.erase(it);
          status = 200;
          answer = token_body(issue_locked(uid));
        }
      }
      recovered[secret] = {status, answer.dump()};
      return json(rs, status, answer);
    }
    if (route == "POST /v1/account/deletion/status") {
      // The receipt bearer is honoured after it expired, until the deletion is acknowledged.
      std::string auth = rq.get_header_value("Authorization");
      bool known = auth.rfind("Bearer ", 0) == 0 && ever_issued.count(auth.substr(7));
      if (!deletion_known || !known) return json(rs, 401, engine::Json::object());
      return json(
          rs, 200,
          {{"request_id", "3F2504E0-4F89-11D3-9A0C-0305E82C3301"}, {"status", deletion_status}});
    }
    if (!me) return json(rs, 401, {{"error", {{"code", "unauthorized"}}}});
    if (route == "POST /v1/account/deletion/challenge")
      return json(rs, 201,
                  {{"method", engine::str_of(body, "method")}, {"challenge", fresh_token()}});
    if (route == "GET /v1/game/campaign") return json(rs, 200, {{"revision", campaign_revision}});
    if (route == "POST /v1/game/campaign") {
      if (campaign_conflicts > 0 ||
          engine::str_of(body, "revision") != std::to_string(campaign_revision)) {
        if (campaign_conflicts > 0) --campaign_conflicts;
        ++campaign_revision;
        return json(rs, 409, {{"revision", campaign_revision}});
      }
      ++campaign_revision;
      engine::Json sent = engine::Json::parse(engine::str_of(body, "records"), nullptr, false);
      if (sent.is_object())
        for (auto& [k, v] : sent.items()) campaign_records[k] = v;
      return json(rs, 200, {{"revision", campaign_revision}, {"records", campaign_records}});
    }
    if (route == "POST /v1/game/campaign/run")
      return json(rs, 200, {{"run_id", "run-" + std::to_string(log.size())}});
    if (route == "POST /v1/game/campaign/replay") {
      const std::string run = engine::str_of(body, "run_id");
      auto it = replay_finals.find(run);
      if (it == replay_finals.end())
        it = replay_finals.emplace(run, engine::Json{{"outcome", "settled"}}).first;
      return json(rs, 200, it->second);
    }
    if (route == "POST /v1/game/live/action") {
      const std::string op = engine::str_of(body, "operation");
      auto it = live_results.find(op);
      if (it != live_results.end()) return json(rs, 409, it->second);
      engine::Json r = {{"outcome", "claimed"}, {"operation", op}};
      live_results[op] = r;
      return json(rs, 200, r);
    }
    json(rs, 404, engine::Json::object());
  }

  bool _https = false;
};

}  // namespace tumblo::testing
