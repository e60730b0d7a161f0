#include "src/server/hello_backoff.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tumblo::server {
namespace {

std::string address(int i) {
  return "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
}

TEST(HelloBackoff, HoldsAConnectionAndThenItsAddressAfterRepeatedFailures) {
  HelloBackoff b;
  const std::string a = "10.0.0.1";
  b.failed(1, a, 100.0);
  EXPECT_TRUE(b.held(1, a, 100.5));  // the connection itself: one second
  EXPECT_FALSE(b.held(1, a, 101.0));
  EXPECT_FALSE(b.held(2, a, 100.5));  // the address not yet
  b.failed(2, a, 101.0);
  b.failed(3, a, 101.0);
  EXPECT_TRUE(b.held(4, a, 101.5));  // third failure: the address too
  EXPECT_FALSE(b.held(4, "10.0.0.2", 101.5));
  b.succeeded(4, a);
  EXPECT_FALSE(b.held(4, a, 101.5));
  EXPECT_EQ(b.address_count(), 0u);
  b.forget_peer(1);
  b.forget_peer(2);
  EXPECT_EQ(b.peer_count(), 1u);
}

TEST(HelloBackoff, TheCleanUpForgetsAddressesAMinuteAfterTheirLastFailure) {
  HelloBackoff b;
  for (int i = 0; i < 1500; ++i) b.failed(0, address(i), i < 1000 ? 0.0 : 30.0);
  EXPECT_EQ(b.address_count(), 1500u);
  // One failure each and no effect: kept only for their minute.
  b.sweep(59.0);
  EXPECT_EQ(b.address_count(), 1500u);
  b.sweep(61.0);
  EXPECT_EQ(b.address_count(), 500u);
  b.sweep(91.0);
  EXPECT_EQ(b.address_count(), 0u);
  // An address that is held keeps its entry until its hold is over as well.
  const std::string a = "10.9.9.9";
  double t = 1000.0;
  for (int i = 0; i < 9; ++i, t += 0.1) b.failed(0, a, t);  // holds of 1, 2, ... 60 s
  b.sweep(t + 59.0);
  EXPECT_EQ(b.address_count(), 1u);
  EXPECT_TRUE(b.held(7, a, t + 30.0));
  b.sweep(t + 61.0);
  EXPECT_EQ(b.address_count(), 0u);
  // Forgotten means starting again: the next failure is a first one, without an address hold.
  b.failed(8, a, t + 62.0);
  EXPECT_FALSE(b.held(9, a, t + 62.0));
}

TEST(HelloBackoff, TheTableIsBoundedByForgettingTheOldestFailure) {
  HelloBackoff b(16);
  for (int i = 0; i < 100; ++i) b.failed(0, address(i), static_cast<double>(i));
  EXPECT_EQ(b.address_count(), 16u);
  // The newest addresses are the ones kept: the last one is still counted towards its hold.
  const std::string last = address(99);
  b.failed(1, last, 100.0);
  b.failed(2, last, 100.0);
  EXPECT_TRUE(b.held(3, last, 100.5));
  EXPECT_EQ(b.address_count(), 16u);
}

}  // namespace
}  // namespace tumblo::server
