#include "engine/net/dtls_relay.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace engine {
namespace {

// Largest datagram read; ENet's datagrams stay below its MTU, DTLS adds its record overhead.
constexpr size_t DATAGRAM_MAX = 65536;
// DTLS record size towards the network.
constexpr long LINK_MTU = 1400;
// A handshake that has not finished after this many seconds is dropped (server).
constexpr double HANDSHAKE_LIMIT_S = 10.0;
// An established session that received nothing for this long is dropped (ENet pings every
// second, so only dead peers reach it).
constexpr double IDLE_LIMIT_S = 60.0;
// An established session that has not carried an ENet connection after this many seconds is
// dropped (server): a finished handshake alone must not hold a slot.
constexpr double ENET_CONNECT_LIMIT_S = 5.0;
// Datagrams of the ENet client kept while its handshake runs.
constexpr size_t PENDING_MAX = 64;
// A refusal session lives this many seconds from its first verified hello: long enough for the
// handshake, the ENet connection and the server's answer (server).
constexpr double REFUSAL_LIFE_S = 5.0;
// Refusal sessions held at once, one per address at most (server).
constexpr size_t REFUSAL_SESSIONS_MAX = 8;
// Refused addresses kept for take_refused between two calls.
constexpr size_t REFUSED_LOG_MAX = 1024;

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int udp_socket() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  int fl = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  return fd;
}

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

std::string addr_ip(const sockaddr_in& a) {
  char buf[INET_ADDRSTRLEN] = {0};
  inet_ntop(AF_INET, &a.sin_addr, buf, sizeof(buf));
  return buf;
}

std::string addr_key(const sockaddr_in& a) {
  return addr_ip(a) + ":" + std::to_string(ntohs(a.sin_port));
}

std::string ssl_error_text() {
  unsigned long e = ERR_get_error();
  if (e == 0) return "dtls_failed";
  char buf[256];
  ERR_error_string_n(e, buf, sizeof(buf));
  ERR_clear_error();
  return buf;
}

}  // namespace

struct DtlsRelay::Session {
  DtlsRelay* relay = nullptr;
  sockaddr_in remote{};
  std::string remote_ip;
  std::string key;
  int net_fd = -1;    // server: the relay's shared socket; client: the session's own socket
  int local_fd = -1;  // connected to the ENet host
  uint16_t local_port = 0;
  SSL* ssl = nullptr;
  BIO* rbio = nullptr;
  bool established = false;
  bool failed = false;
  bool enet = false;     // carries a connected ENet peer
  bool refusal = false;  // over its address's share: exists only to carry the refusal
  bool ended = false;    // ended by the relay, kept until take_ended
  double born = 0;
  double established_at = 0;
  double last_rx = 0;
  std::vector<std::string> pending;

  ~Session() {
    if (ssl) SSL_free(ssl);  // frees both BIOs
    if (local_fd >= 0) ::close(local_fd);
    if (relay && !relay->_server && net_fd >= 0) ::close(net_fd);
  }
};

namespace {

// The write side of a session: every record OpenSSL writes goes out as one datagram.
int bio_write(BIO* b, const char* data, int len) {
  auto* s = static_cast<DtlsRelay::Session*>(BIO_get_data(b));
  if (!s || len <= 0) return len;
  ::sendto(s->net_fd, data, static_cast<size_t>(len), 0,
           reinterpret_cast<const sockaddr*>(&s->remote), sizeof(s->remote));
  return len;  // a lost datagram is the network's business; DTLS retransmits handshakes
}

long bio_ctrl(BIO*, int cmd, long, void*) {
  switch (cmd) {
    case BIO_CTRL_FLUSH:
      return 1;
    case BIO_CTRL_DGRAM_QUERY_MTU:
    case BIO_CTRL_DGRAM_GET_FALLBACK_MTU:
      return LINK_MTU;
    default:
      return 0;
  }
}

int bio_create(BIO* b) {
  BIO_set_init(b, 1);
  return 1;
}

BIO_METHOD* out_method() {
  static BIO_METHOD* m = [] {
    BIO_METHOD* bm = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "tumblo-dgram-out");
    BIO_meth_set_write(bm, bio_write);
    BIO_meth_set_ctrl(bm, bio_ctrl);
    BIO_meth_set_create(bm, bio_create);
    return bm;
  }();
  return m;
}

// Cookies of the HelloVerifyRequest exchange: an HMAC of the remote address, so a spoofed source
// never gets the large certificate flight.
int cookie_make(SSL* ssl, unsigned char* out, unsigned int* len) {
  auto* s = static_cast<DtlsRelay::Session*>(SSL_get_app_data(ssl));
  if (!s) return 0;
  const std::string& secret =
      *static_cast<const std::string*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
  unsigned int n = 0;
  if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
            reinterpret_cast<const unsigned char*>(s->key.data()), s->key.size(), out, &n))
    return 0;
  *len = n;
  return 1;
}

int cookie_check(SSL* ssl, const unsigned char* cookie, unsigned int len) {
  unsigned char want[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!cookie_make(ssl, want, &n)) return 0;
  return n == len && CRYPTO_memcmp(want, cookie, n) == 0 ? 1 : 0;
}

// Binds `ssl` to session `s`: reads come from its memory BIO, writes go out to its remote.
void bind_ssl(DtlsRelay::Session& s, SSL* ssl) {
  s.ssl = ssl;
  s.rbio = SSL_get_rbio(ssl);
  BIO_set_data(SSL_get_wbio(ssl), &s);
  SSL_set_app_data(ssl, &s);
}

// A fresh SSL of `ctx` with the relay's BIOs and record size; null on failure.
SSL* make_ssl(SSL_CTX* ctx, bool server_side) {
  SSL* ssl = SSL_new(ctx);
  if (!ssl) return nullptr;
  BIO* rbio = BIO_new(BIO_s_mem());
  BIO_set_mem_eof_return(rbio, -1);
  BIO* wbio = BIO_new(out_method());
  SSL_set_bio(ssl, rbio, wbio);
  SSL_set_options(ssl, SSL_OP_NO_QUERY_MTU);
  SSL_set_mtu(ssl, LINK_MTU - 28);
  DTLS_set_link_mtu(ssl, LINK_MTU);
  if (server_side) {
    SSL_set_options(ssl, SSL_OP_COOKIE_EXCHANGE);
    SSL_set_accept_state(ssl);
  } else {
    SSL_set_connect_state(ssl);
  }
  return ssl;
}

}  // namespace

void DtlsRelay::set_clock(std::function<double()> now_s_fn) {
  _now = now_s_fn ? std::move(now_s_fn) : std::function<double()>(now_s);
}

std::unique_ptr<DtlsRelay> DtlsRelay::server(const DtlsServerConfig& cfg,
                                             const std::string& bind_address, uint16_t port,
                                             uint16_t enet_port, size_t max_sessions,
                                             std::string* why) {
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return std::unique_ptr<DtlsRelay>();
  };
  std::unique_ptr<DtlsRelay> r(new DtlsRelay());
  r->_server = true;
  r->_enet_port = enet_port;
  r->_max_sessions = max_sessions;
  r->_max_per_address = cfg.max_sessions_per_address;
  r->_now = now_s;
  SSL_CTX* ctx = SSL_CTX_new(DTLS_server_method());
  if (!ctx) return fail("no_context");
  r->_ctx = ctx;
  SSL_CTX_set_min_proto_version(ctx, DTLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(ctx, DTLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx, cfg.cert_file.c_str()) != 1)
    return fail("certificate: " + ssl_error_text());
  if (SSL_CTX_use_PrivateKey_file(ctx, cfg.key_file.c_str(), SSL_FILETYPE_PEM) != 1)
    return fail("key: " + ssl_error_text());
  if (SSL_CTX_check_private_key(ctx) != 1) return fail("key does not match the certificate");
  unsigned char secret[32];
  if (RAND_bytes(secret, sizeof(secret)) != 1) return fail("no_random");
  r->_cookie_secret.assign(reinterpret_cast<char*>(secret), sizeof(secret));
  SSL_CTX_set_app_data(ctx, &r->_cookie_secret);
  SSL_CTX_set_cookie_generate_cb(ctx, cookie_make);
  SSL_CTX_set_cookie_verify_cb(ctx, cookie_check);
  SSL_CTX_set_read_ahead(ctx, 1);

  r->_net_fd = udp_socket();
  if (r->_net_fd < 0) return fail("socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!bind_address.empty() && bind_address != "0.0.0.0" &&
      inet_pton(AF_INET, bind_address.c_str(), &a.sin_addr) != 1)
    return fail("bad bind address");
  if (::bind(r->_net_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
    return fail("bind: " + std::string(std::strerror(errno)));
  socklen_t len = sizeof(a);
  getsockname(r->_net_fd, reinterpret_cast<sockaddr*>(&a), &len);
  r->_port = ntohs(a.sin_port);
  if (!r->_new_listener()) return fail("no_session");
  return r;
}

std::unique_ptr<DtlsRelay> DtlsRelay::client(const DtlsClientConfig& cfg, uint16_t enet_port,
                                             const std::string& bind_address, std::string* why) {
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return std::unique_ptr<DtlsRelay>();
  };
  std::unique_ptr<DtlsRelay> r(new DtlsRelay());
  r->_enet_port = enet_port;
  r->_host_name = cfg.host_name;
  r->_bind_address = bind_address;
  r->_now = now_s;
  SSL_CTX* ctx = SSL_CTX_new(DTLS_client_method());
  if (!ctx) return fail("no_context");
  r->_ctx = ctx;
  SSL_CTX_set_min_proto_version(ctx, DTLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(ctx, DTLS1_2_VERSION);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  int loaded = cfg.ca_file.empty()
                   ? SSL_CTX_set_default_verify_paths(ctx)
                   : SSL_CTX_load_verify_locations(ctx, cfg.ca_file.c_str(), nullptr);
  if (loaded != 1) return fail("trust: " + ssl_error_text());
  SSL_CTX_set_read_ahead(ctx, 1);
  return r;
}

DtlsRelay::~DtlsRelay() {
  for (auto& [p, s] : _sessions)
    if (s->established) SSL_shutdown(s->ssl);
  _sessions.clear();
  _listener.reset();
  if (_net_fd >= 0) ::close(_net_fd);
  if (_ctx) SSL_CTX_free(static_cast<SSL_CTX*>(_ctx));
}

bool DtlsRelay::_new_listener() {
  auto l = std::make_unique<Session>();
  l->relay = this;
  l->net_fd = _net_fd;
  SSL* ssl = make_ssl(static_cast<SSL_CTX*>(_ctx), true);
  if (!ssl) return false;
  bind_ssl(*l, ssl);
  _listener = std::move(l);
  return true;
}

// A datagram from an address without a session: only a ClientHello that carries a valid cookie
// gets one, so spoofed sources cost no state (OpenSSL's stateless cookie exchange).
void DtlsRelay::_listen(const void* remote, const char* data, size_t len) {
  if (!_listener && !_new_listener()) return;
  Session& l = *_listener;
  std::memcpy(&l.remote, remote, sizeof(l.remote));
  l.key = addr_key(l.remote);
  l.remote_ip = addr_ip(l.remote);
  (void)BIO_reset(l.rbio);
  BIO_write(l.rbio, data, static_cast<int>(len));
  BIO_ADDR* peer = BIO_ADDR_new();
  int r = DTLSv1_listen(l.ssl, peer);
  BIO_ADDR_free(peer);
  ERR_clear_error();
  if (r == 0) return;
  bool refusal = false;
  if (r > 0 && _sessions_of(l.remote_ip, false) >= _max_per_address) {
    if (_refused.size() < REFUSED_LOG_MAX) _refused.push_back(l.remote_ip);
    // One short session per address carries the reason; further hellos get no answer.
    refusal = _sessions_of(l.remote_ip, true) == 0 && _sessions_of("", true) < REFUSAL_SESSIONS_MAX;
    if (!refusal) r = -1;
  }
  if (r < 0 || _sessions.size() >= _max_sessions) {
    _new_listener();  // the verified hello is refused: its state goes with the old listener
    return;
  }
  std::unique_ptr<Session> done = std::move(_listener);
  SSL* ssl = std::exchange(done->ssl, nullptr);
  _new_listener();
  Session* s = _new_session(true, &done->remote, sizeof(done->remote), ssl);
  if (!s) return;
  s->refusal = refusal;
  _drive(*s);
}

size_t DtlsRelay::_sessions_of(const std::string& ip, bool refusals) const {
  size_t n = 0;
  for (const auto& [p, s] : _sessions)
    n += !s->ended && s->refusal == refusals && (ip.empty() || s->remote_ip == ip) ? 1 : 0;
  return n;
}

DtlsRelay::Session* DtlsRelay::_new_session(bool server_side, const void* remote,
                                            size_t remote_len, void* given_ssl) {
  auto s = std::make_unique<Session>();
  s->relay = this;
  std::memcpy(&s->remote, remote, std::min(remote_len, sizeof(s->remote)));
  s->remote_ip = addr_ip(s->remote);
  s->key = addr_key(s->remote);
  s->born = s->last_rx = _now();
  if (given_ssl) bind_ssl(*s, static_cast<SSL*>(given_ssl));  // freed with the session
  s->local_fd = udp_socket();
  if (s->local_fd < 0) return nullptr;
  sockaddr_in any = loopback(0);
  sockaddr_in enet = loopback(_enet_port);
  if (::bind(s->local_fd, reinterpret_cast<sockaddr*>(&any), sizeof(any)) != 0 ||
      ::connect(s->local_fd, reinterpret_cast<sockaddr*>(&enet), sizeof(enet)) != 0)
    return nullptr;
  socklen_t len = sizeof(any);
  getsockname(s->local_fd, reinterpret_cast<sockaddr*>(&any), &len);
  s->local_port = ntohs(any.sin_port);
  if (server_side) {
    s->net_fd = _net_fd;
  } else {
    s->net_fd = udp_socket();
    if (s->net_fd < 0) return nullptr;
    if (!_bind_address.empty()) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      if (inet_pton(AF_INET, _bind_address.c_str(), &from.sin_addr) != 1 ||
          ::bind(s->net_fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0) {
        ::close(s->net_fd);
        return nullptr;
      }
    }
  }
  if (!s->ssl) {
    SSL* ssl = make_ssl(static_cast<SSL_CTX*>(_ctx), server_side);
    if (!ssl) return nullptr;
    bind_ssl(*s, ssl);
  }
  Session* raw = s.get();
  _by_remote[raw->key] = raw->local_port;
  _sessions[raw->local_port] = std::move(s);
  return raw;
}

uint16_t DtlsRelay::dial(const std::string& host, uint16_t port) {
  if (_server) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return 0;
  sockaddr_in a = *reinterpret_cast<sockaddr_in*>(res->ai_addr);
  freeaddrinfo(res);
  a.sin_port = htons(port);
  Session* s = _new_session(false, &a, sizeof(a));
  if (!s) return 0;
  const std::string& name = _host_name.empty() ? host : _host_name;
  // The certificate must name the dialled host (or the configured name) and chain to a root.
  SSL_set_tlsext_host_name(s->ssl, name.c_str());
  X509_VERIFY_PARAM* vp = SSL_get0_param(s->ssl);
  X509_VERIFY_PARAM_set_hostflags(vp, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  in_addr ip{};
  if (inet_pton(AF_INET, name.c_str(), &ip) == 1)
    X509_VERIFY_PARAM_set1_ip_asc(vp, name.c_str());
  else
    SSL_set1_host(s->ssl, name.c_str());
  _drive(*s);
  return s->local_port;
}

void DtlsRelay::_drive(Session& s) {
  if (s.failed) return;
  if (!s.established) {
    int r = SSL_do_handshake(s.ssl);
    if (r == 1) {
      s.established = true;
      s.established_at = _now();
      for (const auto& d : s.pending) SSL_write(s.ssl, d.data(), static_cast<int>(d.size()));
      s.pending.clear();
    } else {
      int e = SSL_get_error(s.ssl, r);
      if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
        s.failed = true;
        _last_error = ssl_error_text();
        return;
      }
    }
  }
  if (!s.established) return;
  static thread_local std::string buf(DATAGRAM_MAX, '\0');
  for (;;) {
    int n = SSL_read(s.ssl, buf.data(), static_cast<int>(buf.size()));
    if (n > 0) {
      ::send(s.local_fd, buf.data(), static_cast<size_t>(n), 0);
      continue;
    }
    int e = SSL_get_error(s.ssl, n);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
      s.failed = true;
      if (e != SSL_ERROR_ZERO_RETURN) _last_error = ssl_error_text();
    }
    ERR_clear_error();
    return;
  }
}

void DtlsRelay::_receive_net(int fd, Session* fixed) {
  static thread_local std::string buf(DATAGRAM_MAX, '\0');
  for (int i = 0; i < 4096; ++i) {
    sockaddr_in from{};
    socklen_t flen = sizeof(from);
    ssize_t n =
        ::recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &flen);
    if (n < 0) return;
    Session* s = fixed;
    if (fixed) {
      // A client accepts datagrams from its server alone.
      if (from.sin_addr.s_addr != fixed->remote.sin_addr.s_addr ||
          from.sin_port != fixed->remote.sin_port)
        continue;
    } else {
      auto it = _by_remote.find(addr_key(from));
      if (it != _by_remote.end()) {
        s = _sessions[it->second].get();
      } else {
        _listen(&from, buf.data(), static_cast<size_t>(n));
        continue;
      }
    }
    if (s->failed) continue;
    s->last_rx = _now();
    BIO_write(s->rbio, buf.data(), static_cast<int>(n));
    _drive(*s);
  }
}

void DtlsRelay::pump_in() {
  // Ended sessions that nobody took (a relay without an ENet host) go now.
  for (uint16_t p : std::exchange(_ended, {})) _drop(p);
  if (_server) {
    _receive_net(_net_fd, nullptr);
  } else {
    std::vector<Session*> all;
    for (auto& [p, s] : _sessions) all.push_back(s.get());
    for (Session* s : all) _receive_net(s->net_fd, s);
  }
  double now = _now();
  std::vector<uint16_t> dead;
  for (auto& [p, s] : _sessions) {
    if (!s->established && !s->failed) {
      if (DTLSv1_handle_timeout(s->ssl) < 0) s->failed = true;
      if (_server && now - s->born > HANDSHAKE_LIMIT_S) s->failed = true;
    }
    if (s->established && _server && now - s->last_rx > IDLE_LIMIT_S) s->failed = true;
    if (s->established && _server && !s->enet && now - s->established_at > ENET_CONNECT_LIMIT_S)
      s->failed = true;
    if (s->refusal && now - s->born > REFUSAL_LIFE_S) s->failed = true;
    if (s->failed) dead.push_back(p);
  }
  // An ended session's last datagrams (the remote's ENet disconnect before its close_notify, say)
  // already wait in the ENet socket: the session stays known until the ENet host took them.
  for (uint16_t p : dead) {
    _sessions[p]->ended = true;
    _ended.push_back(p);
  }
}

void DtlsRelay::pump_out() {
  static thread_local std::string buf(DATAGRAM_MAX, '\0');
  for (auto& [p, s] : _sessions) {
    for (;;) {
      ssize_t n = ::recv(s->local_fd, buf.data(), buf.size(), 0);
      if (n < 0) break;
      if (s->failed) continue;
      if (s->established) {
        SSL_write(s->ssl, buf.data(), static_cast<int>(n));
      } else if (s->pending.size() < PENDING_MAX) {
        s->pending.emplace_back(buf.data(), static_cast<size_t>(n));
      }
    }
  }
}

void DtlsRelay::close(uint16_t local_port) {
  auto it = _sessions.find(local_port);
  if (it == _sessions.end()) return;
  if (it->second->established) SSL_shutdown(it->second->ssl);
  _drop(local_port);
}

void DtlsRelay::_drop(uint16_t local_port) {
  auto it = _sessions.find(local_port);
  if (it == _sessions.end()) return;
  auto by = _by_remote.find(it->second->key);
  if (by != _by_remote.end() && by->second == local_port) _by_remote.erase(by);
  _sessions.erase(it);
}

void DtlsRelay::mark_connected(uint16_t local_port) {
  auto it = _sessions.find(local_port);
  if (it != _sessions.end()) it->second->enet = true;
}

std::string DtlsRelay::remote_address(uint16_t local_port) const {
  auto it = _sessions.find(local_port);
  return it == _sessions.end() ? std::string() : it->second->remote_ip;
}

bool DtlsRelay::is_local_port(uint16_t port) const {
  return _sessions.count(port) > 0;
}

std::vector<uint16_t> DtlsRelay::take_ended() {
  std::vector<uint16_t> out = std::exchange(_ended, {});
  for (uint16_t p : out) _drop(p);
  return out;
}

std::vector<std::string> DtlsRelay::take_refused() {
  return std::exchange(_refused, {});
}

bool DtlsRelay::is_refusal(uint16_t local_port) const {
  auto it = _sessions.find(local_port);
  return it != _sessions.end() && it->second->refusal;
}

size_t DtlsRelay::established_count() const {
  size_t n = 0;
  for (const auto& [p, s] : _sessions) n += s->established && !s->ended ? 1 : 0;
  return n;
}

}  // namespace engine
