#include <gtest/gtest.h>

#include <cstdint>

#include "server/PlayerIds.h"

namespace {

constexpr uint32_t kServer = 0x7F000001;  // 127.0.0.1
constexpr uint64_t Id(uint32_t address, uint32_t number) { return (uint64_t{address} << 32) | number; }

TEST(PlayerIdsTest, NewIdsCarryTheServerAddressAndCountUp) {
  devserver::PlayerIds ids(kServer);
  EXPECT_EQ(ids.Acquire(0), Id(kServer, 1));
  EXPECT_EQ(ids.Acquire(0), Id(kServer, 2));
}

TEST(PlayerIdsTest, KeepsAReturningPlayersIdAndNeverIssuesItTwice) {
  devserver::PlayerIds ids(kServer);
  const uint64_t first = ids.Acquire(0);
  ids.Release(first);
  EXPECT_EQ(ids.Acquire(first), first);
  // Presented while in use (a second process with the same stored id): a new one.
  EXPECT_NE(ids.Acquire(first), first);
  // An id from an earlier run of this server is kept, and later new ids go past it.
  EXPECT_EQ(ids.Acquire(Id(kServer, 50)), Id(kServer, 50));
  EXPECT_EQ(ids.Acquire(0), Id(kServer, 51));
}

TEST(PlayerIdsTest, AnotherServersIdOrAnEmptyNumberGetsANewId) {
  devserver::PlayerIds ids(kServer);
  EXPECT_EQ(ids.Acquire(Id(0x0A000001, 7)), Id(kServer, 1));
  EXPECT_EQ(ids.Acquire(Id(kServer, 0)), Id(kServer, 2));
}

TEST(PlayerIdsTest, TheLastNumberWrapsToOneInsteadOfZero) {
  devserver::PlayerIds ids(kServer);
  EXPECT_EQ(ids.Acquire(Id(kServer, 0xFFFFFFFFu)), Id(kServer, 0xFFFFFFFFu));
  EXPECT_EQ(ids.Acquire(0), Id(kServer, 1));
}

}  // namespace
