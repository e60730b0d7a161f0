#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Server side of the DTLS layer: PEM private key and certificate (chain) files.
struct DtlsServerConfig {
  /// Private key file (PEM).
  std::string key_file;
  /// Certificate file (PEM, leaf first), matching the key.
  std::string cert_file;
  /// Most sessions one remote address may hold at once, handshakes included (players behind one
  /// carrier address share it).
  size_t max_sessions_per_address = 8;
};

/// Client side of the DTLS layer: whom to trust and which name the certificate must carry.
struct DtlsClientConfig {
  /// Trusted roots (PEM file); "" for the system's store.
  std::string ca_file;
  /// Host name the server certificate must match; "" for the dialled host.
  std::string host_name;
};

/// DTLS 1.2 (OpenSSL) around an ENet host that listens on 127.0.0.1 only: every remote peer gets
/// a session and a local UDP socket connected to the ENet host, so ENet sees each peer as one
/// loopback address while the relay records the real remote one. A remote gets a session only once
/// it answers the stateless cookie exchange, and loses it when no ENet connection follows soon.
/// A remote over its address's share may still get one short refusal session, so that the server
/// can tell it why it is refused. Polled from the main loop.
class DtlsRelay {
 public:
  /// A server relay on `bind_address`:`port` ("" for all interfaces, 0 picks a port) for the
  /// ENet host at 127.0.0.1:`enet_port`; null on failure with the reason in `*why`.
  static std::unique_ptr<DtlsRelay> server(const DtlsServerConfig& cfg,
                                           const std::string& bind_address, uint16_t port,
                                           uint16_t enet_port, size_t max_sessions,
                                           std::string* why = nullptr);
  /// A client relay for the ENet host at 127.0.0.1:`enet_port`, its sessions sending from the
  /// local IPv4 address `bind_address` ("" for any); null on failure.
  static std::unique_ptr<DtlsRelay> client(const DtlsClientConfig& cfg, uint16_t enet_port,
                                           const std::string& bind_address = "",
                                           std::string* why = nullptr);
  ~DtlsRelay();
  DtlsRelay(const DtlsRelay&) = delete;
  DtlsRelay& operator=(const DtlsRelay&) = delete;

  /// Client: starts a session to `host`:`port`; the local port the ENet host must connect to,
  /// or 0 on failure.
  uint16_t dial(const std::string& host, uint16_t port);
  /// Moves received datagrams through DTLS into the ENet host; runs handshake timers.
  void pump_in();
  /// Moves what the ENet host sent through DTLS to the remote peers.
  void pump_out();
  /// Ends the session behind local port `local_port` (close_notify is sent when established).
  void close(uint16_t local_port);
  /// Remote address (dotted text) of the session behind local port `local_port`, "" if none.
  std::string remote_address(uint16_t local_port) const;
  /// True when `port` is one of the relay's local ports (datagrams to ENet come only from them).
  bool is_local_port(uint16_t port) const;
  /// Local ports of the sessions that ended on the relay's side since the last call (a failed
  /// handshake, the remote's close, a time limit). Each stays readable by is_local_port until
  /// this call, so that what it relayed before its end still reaches ENet; then it is gone.
  std::vector<uint16_t> take_ended();
  /// Remote addresses whose verified hello was refused for their share of sessions since the
  /// last call (one entry per refusal).
  std::vector<std::string> take_refused();
  /// True when the session behind `local_port` is a refusal session: its connection exists only
  /// to be told that its address holds its share.
  bool is_refusal(uint16_t local_port) const;
  /// Bound public port (server).
  uint16_t port() const { return _port; }
  /// Number of sessions with a finished handshake.
  size_t established_count() const;
  /// Number of sessions held, handshakes still running included.
  size_t session_count() const { return _sessions.size(); }
  /// Marks the session behind local port `local_port` as carrying a connected ENet peer; other
  /// established server sessions are dropped a few seconds after their handshake.
  void mark_connected(uint16_t local_port);
  /// Replaces the clock behind every time limit (monotonic seconds; the steady clock by default).
  void set_clock(std::function<double()> now_s);
  /// Why the last session failed ("" when none did).
  const std::string& last_error() const { return _last_error; }

  struct Session;

 private:
  DtlsRelay() = default;
  Session* _new_session(bool server_side, const void* remote, size_t remote_len,
                        void* ssl = nullptr);
  bool _new_listener();
  void _listen(const void* remote, const char* data, size_t len);
  size_t _sessions_of(const std::string& ip, bool refusals) const;
  void _drive(Session& s);
  void _drop(uint16_t local_port);
  void _receive_net(int fd, Session* fixed);

  bool _server = false;
  void* _ctx = nullptr;
  int _net_fd = -1;
  uint16_t _port = 0;
  uint16_t _enet_port = 0;
  size_t _max_sessions = 0;
  size_t _max_per_address = 0;
  std::function<double()> _now;
  std::unique_ptr<Session> _listener;  // server: answers first ClientHellos without a session
  std::string _cookie_secret;
  std::string _host_name;
  std::string _bind_address;
  std::string _last_error;
  std::map<uint16_t, std::unique_ptr<Session>> _sessions;  // by local port
  std::map<std::string, uint16_t> _by_remote;              // "ip:port" to local port (server)
  std::vector<uint16_t> _ended;
  std::vector<std::string> _refused;
};

}  // namespace engine
