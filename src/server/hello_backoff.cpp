/*
 * Tracks failed checks in two maps, by connection and by address. failed() records the failure in
 * both and lengthens the holds through one shared doubling rule, held() reports a hold from either
 * map, and succeeded() clears both.
 */
#include "src/server/hello_backoff.hpp"

#include <algorithm>

namespace tumblo::server {

void HelloBackoff::_bump(Entry& e, double now) {
  // Holds run 1, 2, 4, 8, 16, 32 and then 60 seconds, since 64 is capped.
  e.delay = e.delay <= 0 ? HELLO_BACKOFF : std::min(e.delay * 2.0, HELLO_BACKOFF_MAX);
  e.until = now + e.delay;
}

bool HelloBackoff::_forgotten(const Entry& e, double now) {
  return now >= e.until && now - e.at >= HELLO_FAILURE_MEMORY;
}

bool HelloBackoff::held(uint64_t peer, const std::string& address, double now) const {
  auto p = _peers.find(peer);
  if (p != _peers.end() && now < p->second.until) return true;
  auto a = _addresses.find(address);
  return a != _addresses.end() && now < a->second.until;
}

void HelloBackoff::failed(uint64_t peer, const std::string& address, double now) {
  Entry& p = _peers[peer];
  p.at = now;
  _bump(p, now);
  auto it = _addresses.find(address);
  if (it != _addresses.end() && _forgotten(it->second, now)) it->second = Entry{};
  if (it == _addresses.end()) {
    if (_addresses.size() >= _max_addresses) sweep(now);
    // The sweep may free nothing while all entries are still remembered, so the one with the
    // oldest failure makes room.
    if (_addresses.size() >= _max_addresses && !_addresses.empty()) {
      auto oldest =
          std::min_element(_addresses.begin(), _addresses.end(),
                           [](const auto& x, const auto& y) { return x.second.at < y.second.at; });
      _addresses.erase(oldest);
    }
    if (_max_addresses == 0) return;
    it = _addresses.emplace(address, Entry{}).first;
  }
  Entry& a = it->second;
  a.at = now;
  // With 3 free failures, the first two are just counted; the third starts a 1 second hold.
  if (++a.failures >= HELLO_ADDRESS_FAILURES_FREE) _bump(a, now);
}

void HelloBackoff::succeeded(uint64_t peer, const std::string& address) {
  _peers.erase(peer);
  _addresses.erase(address);
}

void HelloBackoff::sweep(double now) {
  for (auto it = _addresses.begin(); it != _addresses.end();)
    it = _forgotten(it->second, now) ? _addresses.erase(it) : std::next(it);
}

}  // namespace tumblo::server
