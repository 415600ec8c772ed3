/*
 * Tests a pool that hands out preallocated events in order and grows when it runs out. Most of the
 * checks read the pool's own fields: New() moves `top` forward past each entry it looks at, skips
 * those still referenced, and appends one entry with an error log when the end is reached. Pools
 * also list themselves in static state shared by the base class, so the fixture clears that state
 * around each test.
 */
#include <gtest/gtest.h>

#include "events/EventPool.h"
#include "events/SceneEvent.h"
#include "platform/services/LogCapture.h"

using namespace VantrelSync;

namespace {

class PooledSound : public SceneEvent {
 public:
  static constexpr int32_t PoolCapacity = 3;
  PooledSound() : SceneEvent(EventType::Sound) {}
  bool Execute() override { return true; }
};

class EventPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { EventPoolBase::ResetStatics(); }
  void TearDown() override { EventPoolBase::ResetStatics(); }

  engine::LogCapture log;
  // The name in the text follows the event type, Sound, that PooledSound passes to its base, not
  // the C++ class name.
  static constexpr const char* Exceeded = "EventPool<EventSound> capacity exceeded! increase initial_size!";
};

TEST_F(EventPoolTest, HandsOutEveryEntryOnceThenGrowsByOneWithAnError) {
  EventPool<PooledSound> pool(2);
  ASSERT_EQ(pool.pool.size(), 2u);
  const auto first = pool.pool[0];
  const auto second = pool.pool[1];

  EXPECT_EQ(pool.New(), first);
  EXPECT_EQ(pool.New(), second);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, Exceeded), 0u);

  for (size_t grown = 3; grown <= 4; ++grown) {
    SCOPED_TRACE(grown);
    const auto entry = pool.New();
    EXPECT_EQ(pool.pool.size(), grown);
    EXPECT_EQ(entry, pool.pool.back());
    // The pool started with 2 entries, so size 3 means one error so far and size 4 means two.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, Exceeded), grown - 2);
  }
  EXPECT_EQ(pool.top, 4);
}

TEST_F(EventPoolTest, EntriesInUseAreSkippedAndCounted) {
  EventPool<PooledSound> pool(3);
  pool.pool[0]->refCount = 1;
  pool.pool[1]->refCount = 2;
  // A negative count is treated as free, and New() sets it back to 0 before handing the entry out.
  pool.pool[2]->refCount = -5;
  const auto entry = pool.New();
  EXPECT_EQ(entry, pool.pool[2]);
  EXPECT_EQ(entry->refCount, 0);
  // Counts entries passed over, not references: counts of 1 and 2 give 2, not 3.
  EXPECT_EQ(EventPoolBase::countEventsInUse, 2);
  EXPECT_EQ(pool.top, 3);
}

TEST_F(EventPoolTest, EmptyPoolGrowsOnFirstRequest) {
  for (const int32_t size : {0, -4}) {
    SCOPED_TRACE(size);
    log.Clear();
    EventPool<PooledSound> pool(size);
    EXPECT_TRUE(pool.pool.empty());
    ASSERT_NE(pool.New(), nullptr);
    EXPECT_EQ(pool.pool.size(), 1u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, Exceeded), 1u);
  }
}

TEST_F(EventPoolTest, PoolsAreListedInCreationOrder) {
  EventPool<PooledSound> a(1);
  EventPool<PooledSound> b(1);
  ASSERT_EQ(EventPoolBase::allPools.size(), 2u);
  EXPECT_EQ(EventPoolBase::allPools[0], &a);
  EXPECT_EQ(EventPoolBase::allPools[1], &b);
}

TEST_F(EventPoolTest, SharedPoolIsMadeOnceWithTheClassCapacity) {
  EventPool<PooledSound>& shared = EventPool<PooledSound>::Shared();
  EXPECT_EQ(shared.pool.size(), 3u);
  EXPECT_EQ(&EventPool<PooledSound>::Shared(), &shared);
  // The second Shared() call must not list another pool.
  EXPECT_EQ(EventPoolBase::allPools.size(), 1u);
}

}  // namespace
