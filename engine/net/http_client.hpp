#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/future.hpp"

namespace engine {

/// One HTTP request of HttpClient.
struct HttpRequest {
  /// "GET" or "POST".
  std::string method = "GET";
  /// Full address; only https:// unless `allow_plain_http`.
  std::string url;
  /// Header lines ("Name: value").
  std::vector<std::string> headers;
  /// Request body (POST).
  std::string body;
  /// Whole-request time-out, seconds.
  double timeout_s = 5.0;
  /// Largest reply body accepted, bytes; a longer reply is cut off as it arrives and fails.
  size_t max_reply = 8192;
  /// Extra trusted roots (PEM file) instead of the system's; "" for the system store.
  std::string ca_file;
  /// Allows http:// addresses (never for secrets; off by default).
  bool allow_plain_http = false;
};

/// Outcome of one request.
struct HttpReply {
  /// HTTP status; 0 when no complete reply arrived.
  int status = 0;
  /// Reply body (at most the request's limit).
  std::string body;
  /// Transport failure text; "" when a reply arrived.
  std::string error;
  /// True when a complete reply arrived (any status).
  bool completed() const { return error.empty() && status > 0; }
};

/// HTTP client over libcurl's multi interface, polled from the main loop (no threads):
/// redirects are never followed, certificates and host names are always verified, time-outs and
/// reply size limits are enforced per request.
class HttpClient {
 public:
  /// Receiver of a finished request.
  using Callback = std::function<void(const HttpReply&)>;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Starts a request; `done` runs from a later poll() (or at once when it cannot start, with
  /// `error` set). Returns the request's id (0 when it could not start).
  uint64_t start(const HttpRequest& req, Callback done);
  /// Starts a request and returns a future resolved from poll().
  Future<HttpReply> request(const HttpRequest& req);
  /// Moves transfers forward without waiting and runs the callbacks of finished ones.
  void poll();
  /// Waits up to `timeout_ms` for network activity of the requests in flight, then polls.
  void wait(int timeout_ms);
  /// Number of requests in flight.
  size_t in_flight() const { return _transfers.size(); }
  /// Drops every request in flight without running its callback.
  void cancel_all();

 private:
  struct Transfer;
  void _finish(Transfer& t, int curl_code);

  void* _multi = nullptr;
  uint64_t _next_id = 1;
  std::map<uint64_t, std::unique_ptr<Transfer>> _transfers;
};

}  // namespace engine
