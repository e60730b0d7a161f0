#include "engine/net/enet_host.hpp"

#include <cerrno>

#include <enet/enet.h>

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

}  // namespace

uint32_t EnetPeer::rtt_ms() const {
  return _peer ? _peer->roundTripTime : 0;
}

std::unique_ptr<EnetHost> EnetHost::listen(const std::string& bind_address, uint16_t port,
                                           size_t max_clients, const EnetLimits& limits, int* err) {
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
  ENetHost* h = enet_host_create(&addr, max_clients, CHANNEL_COUNT, 0, 0);
  if (!h) {
    if (err) *err = errno != 0 ? errno : -1;
    enet_release();
    return nullptr;
  }
  h->maximumPacketSize = limits.max_packet;
  h->maximumWaitingData = limits.max_waiting;
  std::unique_ptr<EnetHost> out(new EnetHost());
  out->_host = h;
  out->_port = h->address.port;
  return out;
}

std::unique_ptr<EnetHost> EnetHost::client(size_t max_connections, const EnetLimits& limits,
                                           const std::string& bind_address) {
  if (!enet_acquire()) return nullptr;
  ENetAddress addr;
  addr.host = ENET_HOST_ANY;
  addr.port = 0;
  if (!bind_address.empty() && enet_address_set_host_ip(&addr, bind_address.c_str()) != 0) {
    enet_release();
    return nullptr;
  }
  ENetHost* h = enet_host_create(bind_address.empty() ? nullptr : &addr, max_connections,
                                 CHANNEL_COUNT, 0, 0);
  if (!h) {
    enet_release();
    return nullptr;
  }
  h->maximumPacketSize = limits.max_packet;
  h->maximumWaitingData = limits.max_waiting;
  std::unique_ptr<EnetHost> out(new EnetHost());
  out->_host = h;
  return out;
}

EnetHost::~EnetHost() {
  if (_host) {
    for (auto& [id, ep] : _peers) {
      if (ep->_peer) {
        ep->_peer->data = nullptr;
        enet_peer_reset(ep->_peer);
      }
    }
    enet_host_destroy(_host);
    enet_release();
  }
}

EnetPeer* EnetHost::_adopt(ENetPeer* p) {
  auto ep = std::make_unique<EnetPeer>();
  ep->_id = _next_id++;
  ep->_peer = p;
  ep->_address = ip_text(p->address);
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
  if (enet_address_set_host(&addr, host.c_str()) != 0) return 0;
  addr.port = port;
  ENetPeer* p = enet_host_connect(_host, &addr, CHANNEL_COUNT, 0);
  if (!p) return 0;
  return _adopt(p)->_id;
}

void EnetHost::poll(std::vector<NetEvent>& out, uint32_t timeout_ms) {
  ENetEvent ev;
  int r = enet_host_service(_host, &ev, timeout_ms);
  while (r > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        auto* ep = static_cast<EnetPeer*>(ev.peer->data);
        if (!ep) ep = _adopt(ev.peer);  // an incoming connection
        ep->_connected = true;
        out.push_back({NetEventKind::Connect, ep->_id, 0, {}});
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        auto* ep = static_cast<EnetPeer*>(ev.peer->data);
        if (ep) {
          uint64_t id = ep->_id;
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
    r = enet_host_check_events(_host, &ev);
  }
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
  enet_peer_disconnect_now(p, 0);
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
