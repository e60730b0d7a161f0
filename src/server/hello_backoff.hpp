#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace tumblo::server {

/// First back-off after a failed account check, seconds (doubled per failure, per connection and
/// per address).
inline constexpr double HELLO_BACKOFF = 1.0;
/// Longest back-off after failed account checks, seconds.
inline constexpr double HELLO_BACKOFF_MAX = 60.0;
/// Failures in a row from one address before the address itself is held back (players behind one
/// carrier address must not lock each other out for one mistyped session).
inline constexpr int HELLO_ADDRESS_FAILURES_FREE = 3;
/// Seconds after its last failure, and after its hold, at which an address's failures are
/// forgotten.
inline constexpr double HELLO_FAILURE_MEMORY = 60.0;
/// Most addresses the back-off remembers; beyond it the one that failed longest ago is forgotten.
inline constexpr size_t HELLO_BACKOFF_ADDRESSES_MAX = 4096;

/// The back-off of failed account checks: per connection, and per remote address once the address
/// has failed HELLO_ADDRESS_FAILURES_FREE times in a row. Times are monotonic seconds.
class HelloBackoff {
 public:
  /// A back-off that remembers at most `max_addresses` addresses.
  explicit HelloBackoff(size_t max_addresses = HELLO_BACKOFF_ADDRESSES_MAX)
      : _max_addresses(max_addresses) {}

  /// True while connection `peer` or its `address` is held back at time `now`.
  bool held(uint64_t peer, const std::string& address, double now) const;
  /// Counts a failed check of `peer` from `address` at time `now`.
  void failed(uint64_t peer, const std::string& address, double now);
  /// A check of `peer` from `address` succeeded: both start again from nothing.
  void succeeded(uint64_t peer, const std::string& address);
  /// Forgets a connection that is gone.
  void forget_peer(uint64_t peer) { _peers.erase(peer); }
  /// Drops every address whose failures are forgotten by time `now` (the periodic clean-up).
  void sweep(double now);
  /// Number of addresses remembered.
  size_t address_count() const { return _addresses.size(); }
  /// Number of connections remembered.
  size_t peer_count() const { return _peers.size(); }

 private:
  struct Entry {
    double until = 0;  // held back before this time
    double delay = 0;  // the last hold, seconds
    double at = 0;     // time of the last failure
    int failures = 0;
  };
  static void _bump(Entry& e, double now);
  static bool _forgotten(const Entry& e, double now);

  size_t _max_addresses;
  std::unordered_map<uint64_t, Entry> _peers;
  std::unordered_map<std::string, Entry> _addresses;
};

}  // namespace tumblo::server
