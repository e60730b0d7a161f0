#include "engine/net/enet_host.hpp"

#include <arpa/inet.h>

#include <cerrno>
#include <utility>

#include <enet/enet.h>
#include <enet/time.h>

namespace engine {
namespace {

// ENet's library state is process-wide; hosts count their users of it.
int& enet_users() {
  static int users = 0;
  return users;
}

bool enet_acquire() {
  if (enet_users() == 0 && enet_initialize() != 0) return false;
  ++enet_users();
  return true;
}

void enet_release() {
  if (enet_users() > 0 && --enet_users() == 0) enet_deinitialize();
}

std::string ip_text(const ENetAddress& a) {
  char buf[64] = {0};
  if (enet_address_get_host_ip(&a, buf, sizeof(buf)) != 0) return "";
  return buf;
}

// Hosts with an intercept by their ENet host: the intercept callback has no user pointer.
std::map<const ENetHost*, EnetHost*>& intercepting_hosts() {
  static std::map<const ENetHost*, EnetHost*> hosts;
  return hosts;
}

// ENet's datagrams leave room for the DTLS record overhead below the link MTU.
constexpr enet_uint32 SECURE_MTU = 1200;
// Refused addresses kept for take_refused between two calls.
constexpr size_t REFUSED_LOG_MAX = 1024;

// True when the datagram opens a connection: its header names no peer yet and its first command
// is a connect (ENet accepts a connect only as the first command of a datagram).
bool is_connect_request(const enet_uint8* data, size_t len) {
  if (!data || len < 2) return false;
  const unsigned peer_id = (static_cast<unsigned>(data[0]) << 8) | data[1];
  if (peer_id & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;
  if ((peer_id & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID) return false;
  const size_t at = (peer_id & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  return len > at && (data[at] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

// True while an incoming connection is in its handshake (not yet handed to the program).
bool in_handshake(const ENetPeer& p) {
  return p.data == nullptr && (p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                               p.state == ENET_PEER_STATE_CONNECTION_PENDING ||
                               p.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED);
}

}  // namespace

uint32_t EnetPeer::rtt_ms() const {
  return _peer ? _peer->roundTripTime : 0;
}

int EnetHost::_intercept(ENetHost* host, ENetEvent*) {
  auto it = intercepting_hosts().find(host);
  if (it == intercepting_hosts().end()) return 0;
  EnetHost& self = *it->second;
  const ENetAddress& a = host->receivedAddress;
  // The ENet socket of a secure host listens on 127.0.0.1; datagrams that do not come from one of
  // the DTLS layer's own sockets never reach ENet.
  if (self._dtls)
    return a.host == htonl(INADDR_LOOPBACK) && self._dtls->is_local_port(a.port) ? 0 : 1;
  if (!is_connect_request(host->receivedData, host->receivedDataLength)) return 0;
  self._expire_handshakes();
  // Connections still in their handshake count: an address that never finishes one must not
  // take every slot. ENet's own per-address limit backs this up; this check names the refusal.
  size_t held = 0, shaking = 0, shaking_here = 0;
  for (ENetPeer* p = host->peers; p < host->peers + host->peerCount; ++p) {
    if (p->state == ENET_PEER_STATE_DISCONNECTED) continue;
    const bool here = p->address.host == a.host;
    if (here && p->address.port == a.port) return 0;  // a repeated request ENet answers itself
    if (in_handshake(*p)) {
      ++shaking;
      shaking_here += here ? 1 : 0;
    }
    held += here ? 1 : 0;
  }
  const bool over_share =
      (self._max_per_address > 0 && held >= self._max_per_address) ||
      (self._max_handshakes_per_address > 0 && shaking_here >= self._max_handshakes_per_address);
  if (over_share) {
    if (self._refused.size() < REFUSED_LOG_MAX) self._refused.push_back(ip_text(a));
    return 1;
  }
  if (self._max_handshakes > 0 && shaking >= self._max_handshakes) {
    ++self._handshake_refusals;
    return 1;
  }
  return 0;
}

void EnetHost::_expire_handshakes() {
  if (_handshake_deadline_ms == 0 || _dtls) return;
  _handshake_since.resize(_host->peerCount, {0, 0});
  const enet_uint32 now = enet_time_get();
  for (size_t i = 0; i < _host->peerCount; ++i) {
    ENetPeer& p = _host->peers[i];
    auto& [connect_id, since] = _handshake_since[i];
    if (!in_handshake(p)) {
      connect_id = 0;
      continue;
    }
    if (connect_id != p.connectID || since == 0) {
      connect_id = p.connectID;
      since = now == 0 ? 1 : now;
      continue;
    }
    if (ENET_TIME_DIFFERENCE(now, since) < _handshake_deadline_ms) continue;
    // Never handed to the program: the slot is freed and the other end told, so a real client
    // whose acknowledgement was lost learns it at once instead of at its own time-out.
    enet_peer_disconnect_now(&p, 0);
    connect_id = 0;
    ++_handshakes_expired;
  }
}

std::unique_ptr<EnetHost> EnetHost::_create(const std::string& bind_address, uint16_t port,
                                            size_t peers, const EnetLimits& limits, bool any_port,
                                            int* err) {
  if (err) *err = 0;
  if (!enet_acquire()) {
    if (err) *err = -1;
    return nullptr;
  }
  ENetAddress addr;
  addr.host = ENET_HOST_ANY;
  addr.port = port;
  if (!bind_address.empty() && bind_address != "0.0.0.0" &&
      enet_address_set_host_ip(&addr, bind_address.c_str()) != 0) {
    if (err) *err = EINVAL;
    enet_release();
    return nullptr;
  }
  errno = 0;
  ENetHost* h = enet_host_create(any_port && bind_address.empty() ? nullptr : &addr, peers,
                                 CHANNEL_COUNT, 0, 0);
  if (!h) {
    if (err) *err = errno != 0 ? errno : -1;
    enet_release();
    return nullptr;
  }
  h->maximumPacketSize = limits.max_packet;
  h->maximumWaitingData = limits.max_waiting;
  if (limits.max_per_address > 0) h->duplicatePeers = limits.max_per_address;
  std::unique_ptr<EnetHost> out(new EnetHost());
  out->_host = h;
  out->_port = h->address.port;
  return out;
}

std::unique_ptr<EnetHost> EnetHost::listen(const std::string& bind_address, uint16_t port,
                                           size_t max_clients, const EnetLimits& limits, int* err) {
  auto h = _create(bind_address, port, max_clients, limits, false, err);
  if (h && (limits.max_per_address > 0 || limits.max_handshakes > 0 ||
            limits.max_handshakes_per_address > 0 || limits.handshake_deadline_ms > 0)) {
    h->_max_per_address = limits.max_per_address;
    h->_max_handshakes = limits.max_handshakes;
    h->_max_handshakes_per_address = limits.max_handshakes_per_address;
    h->_handshake_deadline_ms = limits.handshake_deadline_ms;
    h->_host->intercept = _intercept;
    intercepting_hosts()[h->_host] = h.get();
  }
  return h;
}

std::unique_ptr<EnetHost> EnetHost::client(size_t max_connections, const EnetLimits& limits,
                                           const std::string& bind_address) {
  auto h = _create(bind_address, 0, max_connections, limits, true, nullptr);
  if (h) h->_port = 0;
  return h;
}

std::unique_ptr<EnetHost> EnetHost::listen_secure(const std::string& bind_address, uint16_t port,
                                                  size_t max_clients, const DtlsServerConfig& dtls,
                                                  const EnetLimits& limits, int* err,
                                                  std::string* why) {
  // Every ENet peer of a secure host is 127.0.0.1: the DTLS layer caps sessions per address.
  EnetLimits inner = limits;
  inner.max_per_address = 0;
  auto h = _create("127.0.0.1", 0, max_clients, inner, false, err);
  if (!h) return nullptr;
  h->_dtls = DtlsRelay::server(dtls, bind_address, port, h->_port, max_clients * 2 + 64, why);
  if (!h->_dtls) {
    if (err && *err == 0) *err = errno != 0 ? errno : -1;
    return nullptr;
  }
  h->_port = h->_dtls->port();
  h->_host->mtu = SECURE_MTU;
  h->_host->intercept = _intercept;
  intercepting_hosts()[h->_host] = h.get();
  return h;
}

std::unique_ptr<EnetHost> EnetHost::client_secure(const DtlsClientConfig& dtls,
                                                  size_t max_connections, const EnetLimits& limits,
                                                  const std::string& bind_address) {
  auto h = _create("127.0.0.1", 0, max_connections, limits, false, nullptr);
  if (!h) return nullptr;
  h->_dtls = DtlsRelay::client(dtls, h->_port, bind_address);
  if (!h->_dtls) return nullptr;
  h->_port = 0;
  h->_host->mtu = SECURE_MTU;
  h->_host->intercept = _intercept;
  intercepting_hosts()[h->_host] = h.get();
  return h;
}

EnetHost::~EnetHost() {
  if (_host) {
    for (auto& [id, ep] : _peers) {
      if (ep->_peer) {
        ep->_peer->data = nullptr;
        enet_peer_reset(ep->_peer);
      }
    }
    intercepting_hosts().erase(_host);
    enet_host_destroy(_host);
    enet_release();
  }
}

EnetPeer* EnetHost::_adopt(ENetPeer* p) {
  auto ep = std::make_unique<EnetPeer>();
  ep->_id = _next_id++;
  ep->_peer = p;
  ep->_address = _dtls ? _dtls->remote_address(p->address.port) : ip_text(p->address);
  ep->_port = p->address.port;
  EnetPeer* raw = ep.get();
  p->data = raw;
  _peers.emplace(raw->_id, std::move(ep));
  return raw;
}

void EnetHost::_forget(EnetPeer* ep) {
  if (ep->_peer) ep->_peer->data = nullptr;
  _peers.erase(ep->_id);
}

uint64_t EnetHost::connect(const std::string& host, uint16_t port) {
  ENetAddress addr;
  if (_dtls) {
    uint16_t local = _dtls->dial(host, port);
    if (local == 0) return 0;
    enet_address_set_host_ip(&addr, "127.0.0.1");
    addr.port = local;
  } else {
    if (enet_address_set_host(&addr, host.c_str()) != 0) return 0;
    addr.port = port;
  }
  ENetPeer* p = enet_host_connect(_host, &addr, CHANNEL_COUNT, 0);
  if (!p) return 0;
  return _adopt(p)->_id;
}

void EnetHost::_pump_out() {
  if (_dtls) _dtls->pump_out();
}

void EnetHost::_handle(std::vector<NetEvent>& out, ENetEvent& ev) {
  switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      auto* ep = static_cast<EnetPeer*>(ev.peer->data);
      if (!ep) ep = _adopt(ev.peer);  // an incoming connection
      ep->_connected = true;
      if (_dtls) {
        ep->_over_share = _dtls->is_refusal(ev.peer->address.port);
        // The DTLS session behind it now carries a connection and keeps its slot.
        if (!ep->_over_share) _dtls->mark_connected(ev.peer->address.port);
      }
      out.push_back({NetEventKind::Connect, ep->_id, 0, {}});
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      auto* ep = static_cast<EnetPeer*>(ev.peer->data);
      if (ep) {
        uint64_t id = ep->_id;
        if (_dtls) _dtls->close(ev.peer->address.port);
        _forget(ep);
        out.push_back({NetEventKind::Disconnect, id, 0, {}});
      }
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      auto* ep = static_cast<EnetPeer*>(ev.peer->data);
      if (ep) {
        NetEvent ne{NetEventKind::Receive, ep->_id, ev.channelID, {}};
        ne.data.assign(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
        out.push_back(std::move(ne));
      }
      enet_packet_destroy(ev.packet);
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

void EnetHost::_end_sessions(std::vector<NetEvent>& out) {
  // A connection whose DTLS session ended (a failed handshake, the remote's close, a time limit)
  // ends with it, at once: a remote that left must not hold its slot until ENet's time-out.
  for (uint16_t local : _dtls->take_ended()) {
    for (ENetPeer* p = _host->peers; p < _host->peers + _host->peerCount; ++p) {
      if (p->state == ENET_PEER_STATE_DISCONNECTED || p->address.port != local) continue;
      if (auto* ep = static_cast<EnetPeer*>(p->data)) {
        uint64_t id = ep->_id;
        _forget(ep);
        out.push_back({NetEventKind::Disconnect, id, 0, {}});
      }
      enet_peer_reset(p);
    }
  }
}

void EnetHost::poll(std::vector<NetEvent>& out, uint32_t timeout_ms) {
  // Received datagrams go through DTLS into ENet's socket before ENet reads it.
  if (_dtls) _dtls->pump_in();
  _expire_handshakes();
  ENetEvent ev;
  int r = enet_host_service(_host, &ev, timeout_ms);
  while (r > 0) {
    _handle(out, ev);
    r = enet_host_check_events(_host, &ev);
  }
  // After ENet read what the ended sessions relayed (a final disconnect is then an ordinary
  // Disconnect event above).
  if (_dtls) _end_sessions(out);
  _pump_out();
}

std::vector<std::string> EnetHost::take_refused() {
  std::vector<std::string> out = std::exchange(_refused, {});
  if (_dtls)
    for (auto& a : _dtls->take_refused()) out.push_back(std::move(a));
  return out;
}

bool EnetHost::send(uint64_t conn, uint8_t channel, std::string_view bytes) {
  auto it = _peers.find(conn);
  if (it == _peers.end() || !it->second->_connected || channel >= CHANNEL_COUNT) return false;
  // Channel 1 fragments unreliably: a late or partly lost large packet is dropped as a whole
  // instead of being resent fragment by fragment.
  enet_uint32 flags = channel == CHANNEL_RELIABLE ? ENET_PACKET_FLAG_RELIABLE
                                                  : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  ENetPacket* pk = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!pk) return false;
  if (enet_peer_send(it->second->_peer, channel, pk) != 0) {
    enet_packet_destroy(pk);
    return false;
  }
  return true;
}

void EnetHost::flush() {
  enet_host_flush(_host);
  _pump_out();
}

void EnetHost::disconnect(uint64_t conn) {
  auto it = _peers.find(conn);
  if (it == _peers.end()) return;
  enet_peer_disconnect(it->second->_peer, 0);
}

void EnetHost::disconnect_now(uint64_t conn) {
  auto it = _peers.find(conn);
  if (it == _peers.end()) return;
  ENetPeer* p = it->second->_peer;
  _forget(it->second.get());
  uint16_t local = p->address.port;
  enet_peer_disconnect_now(p, 0);
  if (_dtls) {
    _pump_out();
    _dtls->close(local);
  }
}

const EnetPeer* EnetHost::peer(uint64_t conn) const {
  auto it = _peers.find(conn);
  return it == _peers.end() ? nullptr : it->second.get();
}

size_t EnetHost::connected_count() const {
  size_t n = 0;
  for (const auto& [id, ep] : _peers) n += ep->_connected ? 1 : 0;
  return n;
}

}  // namespace engine
