#pragma once

// An HTTPS server on 127.0.0.1 for tests (cpp-httplib on its own thread), with the test
// certificate; routes are set before start().
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

#include "tests/engine/net/test_certs.hpp"

namespace tumblo::testing {

class HttpsDouble {
 public:
  HttpsDouble()
      : server(std::make_unique<httplib::SSLServer>(test_certs().server_cert.c_str(),
                                                    test_certs().server_key.c_str())) {}
  ~HttpsDouble() { stop(); }
  /// Binds a free port on 127.0.0.1 and serves on a thread.
  bool start() {
    port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) return false;
    thread = std::thread([this] { server->listen_after_bind(); });
    // stop() before the loop runs would be missed and join() would wait for ever.
    while (!server->is_running()) std::this_thread::yield();
    return true;
  }
  void stop() {
    if (thread.joinable()) {
      server->stop();
      thread.join();
    }
  }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }

  std::unique_ptr<httplib::SSLServer> server;
  int port = 0;
  std::thread thread;
};

}  // namespace tumblo::testing
