/*
 * Sends HttpClient requests to a real HTTPS server on loopback and checks replies, limits and
 * refusals. The fixture sets the routes, starts the server and builds requests that trust the test
 * root; each test then drives its client by calling wait() until the reply is in. Handlers run on
 * the server's threads, so the flag that holds back the slow reply is shared under a mutex and is
 * set in TearDown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/net/http_client.hpp"
#include "tests/engine/net/https_double.hpp"

namespace {

using engine::HttpClient;
using engine::HttpReply;
using engine::HttpRequest;

// Turns the callback into a plain return value. out and done are unguarded locals, so this relies
// on the callback running on the calling thread, inside start() or wait(). If no reply comes in
// 2000 rounds, the result is a default HttpReply.
HttpReply run(HttpClient& http, HttpRequest req) {
  HttpReply out;
  bool done = false;
  http.start(req, [&](const HttpReply& r) {
    out = r;
    done = true;
  });
  for (int i = 0; i < 2000 && !done; ++i) http.wait(10);
  return out;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tumblo::testing::test_certs().ok);
    auto& s = *srv.server;
    s.Get("/v1/me", [](const httplib::Request& rq, httplib::Response& rs) {
      rs.set_content("{\"auth\":\"" + rq.get_header_value("Authorization") + "\"}",
                     "application/json");
    });
    s.Post("/echo", [](const httplib::Request& rq, httplib::Response& rs) {
      rs.status = 201;
      // The separator shows which part is missing: no type and no body gives just "|".
      rs.set_content(rq.get_header_value("Content-Type") + "|" + rq.body, "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& rs) {
      rs.set_content(std::string(20000, 'b'), "text/plain");
    });
    s.Get("/moved",
          [](const httplib::Request&, httplib::Response& rs) { rs.set_redirect("/v1/me"); });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& rs) {
      // Holds the reply until the test has seen its time-out.
      std::unique_lock<std::mutex> lock(mu);
      // The predicate covers a wake-up without cause and a release set before the wait began.
      cv.wait(lock, [this] { return release; });
      rs.set_content("late", "text/plain");
    });
    ASSERT_TRUE(srv.start());
    ca = tumblo::testing::test_certs().ca;
  }
  void TearDown() override {
    {
      // The lock must end before stop(): a handler waking from its wait needs mu to return, and
      // stop() joins the server thread, which waits for running handlers.
      std::lock_guard<std::mutex> lock(mu);
      release = true;
    }
    cv.notify_all();
    srv.stop();
  }
  HttpRequest req(const std::string& path) {
    HttpRequest r;
    r.url = srv.base() + path;
    r.ca_file = ca;
    return r;
  }

  tumblo::testing::HttpsDouble srv;
  std::string ca;
  std::mutex mu;
  std::condition_variable cv;
  bool release = false;
};

TEST_F(HttpClientTest, GetAndPostCarryHeadersAndBodies) {
  HttpClient http;
  HttpRequest g = req("/v1/me");
  g.headers = {"Authorization: Bearer abc"};
  HttpReply r = run(http, g);
  ASSERT_TRUE(r.completed()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"auth":"Bearer abc"})");

  HttpRequest p = req("/echo");
  p.method = "POST";
  p.headers = {"Content-Type: application/json"};
  p.body = R"({"a":1})";
  r = run(http, p);
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, R"(application/json|{"a":1})");
  EXPECT_EQ(http.in_flight(), 0u);

  // A POST that names no Content-Type carries none (curl would add its form type).
  HttpRequest bare = req("/echo");
  bare.method = "POST";
  r = run(http, bare);
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, "|");
}

TEST_F(HttpClientTest, LimitsAndRefusals) {
  HttpClient http;
  struct Case {
    const char* what;
    HttpRequest rq;
    int status;
    std::string error;
  };
  HttpRequest big = req("/big");
  HttpRequest big_ok = req("/big");
  // Exactly the size of the body, so the limit is inclusive; the request before it keeps the
  // default limit, which has to be below 20000.
  big_ok.max_reply = 20000;
  HttpRequest moved = req("/moved");
  HttpRequest untrusted = req("/v1/me");
  untrusted.ca_file = tumblo::testing::test_certs().other_ca;
  HttpRequest plain = req("/v1/me");
  // Same port and path as a good request, so only the scheme can be the reason for bad_url.
  plain.url = "http://127.0.0.1:" + std::to_string(srv.port) + "/v1/me";
  HttpRequest slow = req("/slow");
  slow.timeout_s = 0.3;
  // Status 0 stands for a request that ended without a usable reply. "*" accepts any error text as
  // long as there is one. A followed redirect would show 200 from /v1/me instead of 302.
  Case cases[] = {
      {"reply above the limit", big, 0, "reply_too_large"}, {"reply at the limit", big_ok, 200, ""},
      {"redirects are not followed", moved, 302, ""},       {"unknown root", untrusted, 0, "*"},
      {"plain http refused", plain, 0, "bad_url"},          {"time-out", slow, 0, "timeout"},
  };
  for (auto& c : cases) {
    HttpReply r = run(http, c.rq);
    EXPECT_EQ(r.status, c.status) << c.what;
    if (c.error == "*")
      EXPECT_FALSE(r.error.empty()) << c.what;
    else
      EXPECT_EQ(r.error, c.error) << c.what;
  }
}

TEST_F(HttpClientTest, FutureResolvesFromPoll) {
  HttpClient http;
  auto f = http.request(req("/v1/me"));
  for (int i = 0; i < 2000 && !f.ready(); ++i) http.wait(10);
  // Must stop the test here, because value() is dereferenced next.
  ASSERT_TRUE(f.ready());
  EXPECT_EQ(f.value()->status, 200);
}

}  // namespace
