#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/dtls_relay.hpp"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace engine {

/// Channel of ordered, reliable messages.
inline constexpr uint8_t CHANNEL_RELIABLE = 0;
/// Channel of unreliable, sequenced messages (a late packet is dropped, never reordered).
inline constexpr uint8_t CHANNEL_UNRELIABLE = 1;
/// Number of channels every connection opens.
inline constexpr size_t CHANNEL_COUNT = 2;

/// What happened on a connection during a poll.
enum class NetEventKind { Connect, Disconnect, Receive };

/// One event delivered by EnetHost::poll.
struct NetEvent {
  /// Connect, Disconnect or Receive.
  NetEventKind kind = NetEventKind::Receive;
  /// Identity of the connection (never reused within one host).
  uint64_t conn = 0;
  /// Channel the packet arrived on (Receive only).
  uint8_t channel = 0;
  /// Packet bytes (Receive only).
  std::string data;
};

/// One live connection of an EnetHost.
class EnetPeer {
 public:
  /// Identity of the connection: positive, never reused by the host that made it.
  uint64_t id() const { return _id; }
  /// Remote IPv4 address as dotted text.
  const std::string& address() const { return _address; }
  /// Remote UDP port.
  uint16_t port() const { return _port; }
  /// True once the connection handshake has completed.
  bool connected() const { return _connected; }
  /// Round-trip time estimate, milliseconds.
  uint32_t rtt_ms() const;
  /// True when the transport admitted this connection over its address's share only so that it
  /// can be told so (a refusal session of a secure host); it must be refused, never served.
  bool over_share() const { return _over_share; }

 private:
  friend class EnetHost;
  uint64_t _id = 0;
  std::string _address;
  uint16_t _port = 0;
  bool _connected = false;
  bool _over_share = false;
  _ENetPeer* _peer = nullptr;
};

/// Limits of a host; the server lowers the receive limits so that a client cannot make it buffer
/// megabytes of fragments.
struct EnetLimits {
  /// Largest packet accepted or sent, bytes.
  size_t max_packet = 32 * 1024 * 1024;
  /// Largest amount of partly received data buffered per connection, bytes.
  size_t max_waiting = 32 * 1024 * 1024;
  /// Most connections one remote address may hold at once, handshakes included (server, plain
  /// hosts; a secure host caps sessions in its DTLS layer); 0 for no cap.
  size_t max_per_address = 0;
  /// Most unfinished handshakes the host holds at once, of all addresses (server, plain hosts);
  /// 0 for no cap. Source addresses can be forged: this keeps the other slots for connections
  /// that finished theirs.
  size_t max_handshakes = 0;
  /// Most unfinished handshakes of one remote address (server, plain hosts); 0 for no cap.
  size_t max_handshakes_per_address = 0;
  /// Milliseconds an unfinished handshake may take before it is dropped (server, plain hosts);
  /// 0 leaves it to ENet's own time-out.
  uint32_t handshake_deadline_ms = 0;
};

/// An ENet host, server or client, polled from the main loop (no threads).
class EnetHost {
 public:
  /// Opens a server on `bind_address` ("" or "0.0.0.0" for all interfaces) and `port` (0 picks a
  /// free port) for at most `max_clients` connections; null on failure with the system error in
  /// `*err` when given.
  static std::unique_ptr<EnetHost> listen(const std::string& bind_address, uint16_t port,
                                          size_t max_clients, const EnetLimits& limits = {},
                                          int* err = nullptr);
  /// Opens a client host able to hold `max_connections` outgoing connections, sending from
  /// `bind_address` when given (any port); null on failure.
  static std::unique_ptr<EnetHost> client(size_t max_connections = 1, const EnetLimits& limits = {},
                                          const std::string& bind_address = "");
  /// Opens a server whose datagrams all travel through DTLS 1.2 (key and certificate of `dtls`);
  /// peers' addresses are the remote ones the DTLS layer records. Null on failure with the system
  /// error in `*err` and the reason in `*why` when given.
  static std::unique_ptr<EnetHost> listen_secure(const std::string& bind_address, uint16_t port,
                                                 size_t max_clients, const DtlsServerConfig& dtls,
                                                 const EnetLimits& limits = {}, int* err = nullptr,
                                                 std::string* why = nullptr);
  /// Opens a client host whose connections run over DTLS 1.2, verifying the server's certificate
  /// chain and host name, sending from `bind_address` when given; a connection whose handshake
  /// fails ends with a Disconnect event.
  static std::unique_ptr<EnetHost> client_secure(const DtlsClientConfig& dtls,
                                                 size_t max_connections = 1,
                                                 const EnetLimits& limits = {},
                                                 const std::string& bind_address = "");

  ~EnetHost();
  EnetHost(const EnetHost&) = delete;
  EnetHost& operator=(const EnetHost&) = delete;

  /// Starts a connection to `host`:`port`; its identity, or 0 when it cannot be started. A
  /// Connect event follows once the server accepts, a Disconnect event when it never does.
  uint64_t connect(const std::string& host, uint16_t port);
  /// Services the host until no event is pending, appending every event to `out`; waits up to
  /// `timeout_ms` milliseconds for the first one.
  void poll(std::vector<NetEvent>& out, uint32_t timeout_ms = 0);
  /// Queues `bytes` on `channel` of connection `conn` (reliable on channel 0, unreliable
  /// sequenced with unreliable fragments on channel 1); false when the connection is unknown or
  /// not yet connected, or the packet is refused.
  bool send(uint64_t conn, uint8_t channel, std::string_view bytes);
  /// Sends every queued packet now.
  void flush();
  /// Asks the remote side to close; a Disconnect event follows. Unknown connections are ignored.
  void disconnect(uint64_t conn);
  /// Drops the connection at once, without waiting for the other side and without an event (the
  /// other side is sent one unacknowledged disconnect notice).
  void disconnect_now(uint64_t conn);
  /// Remote addresses refused for their share of connections since the last call, one entry per
  /// refused connection request (a server's new connections from an address at its cap).
  std::vector<std::string> take_refused();
  /// Connection requests refused since the last call because the host held its most unfinished
  /// handshakes (EnetLimits::max_handshakes).
  size_t take_handshake_refusals() { return std::exchange(_handshake_refusals, 0); }
  /// Unfinished handshakes dropped at their deadline since the host was opened.
  size_t handshakes_expired() const { return _handshakes_expired; }
  /// The connection with identity `conn`, or null.
  const EnetPeer* peer(uint64_t conn) const;
  /// Number of connections that completed their handshake.
  size_t connected_count() const;
  /// Local port the host is bound to (the real one when 0 was asked; the DTLS port when secure).
  uint16_t port() const { return _port; }
  /// True when the host runs over DTLS.
  bool secure() const { return _dtls != nullptr; }
  /// The DTLS layer of a secure host, or null.
  const DtlsRelay* dtls() const { return _dtls.get(); }
  /// The DTLS layer of a secure host for adjusting it (its clock, say), or null.
  DtlsRelay* dtls() { return _dtls.get(); }

 private:
  EnetHost() = default;
  EnetPeer* _adopt(_ENetPeer* p);
  void _forget(EnetPeer* ep);

  static std::unique_ptr<EnetHost> _create(const std::string& bind_address, uint16_t port,
                                           size_t peers, const EnetLimits& limits, bool any_port,
                                           int* err);
  void _pump_out();
  void _handle(std::vector<NetEvent>& out, _ENetEvent& ev);
  void _end_sessions(std::vector<NetEvent>& out);
  static int _intercept(_ENetHost* host, _ENetEvent* ev);
  void _expire_handshakes();

  std::unique_ptr<DtlsRelay> _dtls;
  _ENetHost* _host = nullptr;
  uint16_t _port = 0;
  uint64_t _next_id = 1;
  size_t _max_per_address = 0;
  size_t _max_handshakes = 0;
  size_t _max_handshakes_per_address = 0;
  uint32_t _handshake_deadline_ms = 0;
  // Per peer slot: the connect id of the handshake seen there and when it was first seen (ENet
  // milliseconds).
  std::vector<std::pair<uint32_t, uint32_t>> _handshake_since;
  size_t _handshake_refusals = 0;
  size_t _handshakes_expired = 0;
  std::vector<std::string> _refused;
  std::map<uint64_t, std::unique_ptr<EnetPeer>> _peers;
};

}  // namespace engine
