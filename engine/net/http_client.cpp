/*
 * Runs HTTP requests on one curl multi handle, which moves only while the owner calls poll or
 * wait. start builds a Transfer, hands its easy handle to curl and keeps it in the map under its
 * id. poll drives curl, finds the Transfer behind each finished handle and passes it to _finish,
 * which builds the reply, drops the Transfer and runs its callback. Clients share one count of
 * curl's global users.
 */
#include "engine/net/http_client.hpp"

#include <curl/curl.h>
#include <strings.h>

namespace engine {
namespace {

// curl_global_init is process-wide; clients count their users of it.
int& curl_users() {
  // The count is a plain int without a lock, so clients must be created and destroyed on one
  // thread.
  static int users = 0;
  return users;
}

}  // namespace

// State of one request. Curl holds raw pointers to it, so it lives on the heap and must keep its
// address until its handle has left the multi handle.
struct HttpClient::Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  size_t max_reply = 0;
  bool too_large = false;
  Callback done;

  ~Transfer() {
    // The easy handle goes first because it still refers to the header list.
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  static size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // With a limit of 8192 and 8000 bytes held, a chunk of 192 is kept and one of 193 aborts the
    // transfer.
    if (t->body.size() + n > t->max_reply) {
      // Refused as the bytes arrive: returning less than given aborts the transfer.
      t->too_large = true;
      return 0;
    }
    t->body.append(data, n);
    return n;
  }
};

HttpClient::HttpClient() {
  if (curl_users()++ == 0) curl_global_init(CURL_GLOBAL_DEFAULT);
  _multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  // Handles must leave the multi handle before it is cleaned up, and global cleanup comes last.
  cancel_all();
  if (_multi) curl_multi_cleanup(static_cast<CURLM*>(_multi));
  if (--curl_users() == 0) curl_global_cleanup();
}

void HttpClient::cancel_all() {
  for (auto& [id, t] : _transfers) curl_multi_remove_handle(static_cast<CURLM*>(_multi), t->easy);
  _transfers.clear();
}

uint64_t HttpClient::start(const HttpRequest& req, Callback done) {
  // Runs the callback before start returns, so the caller sees the error before it gets the 0.
  auto fail = [&](const char* why) {
    HttpReply r;
    r.error = why;
    if (done) done(r);
    return uint64_t{0};
  };
  bool https = req.url.rfind("https://", 0) == 0;
  bool http = req.url.rfind("http://", 0) == 0;
  if (!_multi || !(https || (http && req.allow_plain_http))) return fail("bad_url");
  if (req.method != "GET" && req.method != "POST") return fail("bad_method");
  auto t = std::make_unique<Transfer>();
  t->easy = curl_easy_init();
  if (!t->easy) return fail("no_handle");
  t->id = _next_id++;
  t->max_reply = req.max_reply;
  t->done = std::move(done);
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, req.allow_plain_http ? "http,https" : "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!req.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, req.ca_file.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROXY, "");  // internal calls never go through a proxy
  // Curl takes whole milliseconds: 1.5 s becomes 1500, and any finer fraction is cut off.
  long ms = static_cast<long>(req.timeout_s * 1000.0);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
  // Fails early when the server announces a length over the limit; on_data catches replies that
  // announce none.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.max_reply));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_data);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  // Lets poll get from a finished easy handle back to its Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  for (const auto& h : req.headers) t->headers = curl_slist_append(t->headers, h.c_str());
  if (req.method == "POST") {
    // A POST without an explicit Expect header waits a second for "100 Continue" on large bodies.
    t->headers = curl_slist_append(t->headers, "Expect:");
    // curl gives a POST the form Content-Type unless one is named; send none instead.
    bool typed = false;
    for (const auto& h : req.headers) {
      // Header names ignore case, so "content-type: text/plain" counts as typed too.
      if (h.size() >= 13 && strncasecmp(h.c_str(), "Content-Type:", 13) == 0) typed = true;
    }
    if (!typed) t->headers = curl_slist_append(t->headers, "Content-Type:");
    // The size must be set before COPYPOSTFIELDS, which otherwise copies only up to the first zero
    // byte.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, req.body.c_str());
  }
  if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  if (curl_multi_add_handle(static_cast<CURLM*>(_multi), e) != CURLM_OK) return fail("no_start");
  uint64_t id = t->id;
  _transfers.emplace(id, std::move(t));
  return id;
}

Future<HttpReply> HttpClient::request(const HttpRequest& req) {
  Completion<HttpReply> c;
  start(req, [c](const HttpReply& r) mutable { c.resolve(r); });
  return c.future();
}

void HttpClient::_finish(Transfer& t, int code) {
  HttpReply r;
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    // A status such as 404 is still a completed reply, with its body and no error.
    r.body = std::move(t.body);
  } else if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "reply_too_large";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.error = "timeout";
  } else {
    r.error = curl_easy_strerror(static_cast<CURLcode>(code));
  }
  // Erasing destroys t, so the callback is moved out first. Running it last lets it start or
  // cancel requests while the map is consistent.
  Callback cb = std::move(t.done);
  curl_multi_remove_handle(static_cast<CURLM*>(_multi), t.easy);
  _transfers.erase(t.id);
  if (cb) cb(r);
}

void HttpClient::wait(int timeout_ms) {
  // With nothing in flight this returns at once instead of sleeping for the time-out.
  if (_multi && !_transfers.empty())
    curl_multi_poll(static_cast<CURLM*>(_multi), nullptr, 0, timeout_ms, nullptr);
  poll();
}

void HttpClient::poll() {
  if (!_multi || _transfers.empty()) return;
  auto* m = static_cast<CURLM*>(_multi);
  int running = 0;
  curl_multi_perform(m, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    // The result is copied into the argument before _finish removes the handle, which invalidates
    // msg.
    if (t) _finish(*t, msg->data.result);
  }
}

}  // namespace engine
