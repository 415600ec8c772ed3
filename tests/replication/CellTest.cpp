#include <gtest/gtest.h>

#include <memory>

#include "replication/Cell.h"

namespace {

// Rooms link their cells both ways; the links must neither keep a dropped cell alive nor dangle.
TEST(CellTest, NeighbourLinksDoNotOwnTheirCells) {
  auto a = std::make_shared<Cell>();
  auto b = std::make_shared<Cell>();
  EXPECT_TRUE(a->neighbours.empty());
  a->neighbours.push_back(b);
  b->neighbours.push_back(a);

  const std::weak_ptr<Cell> watchB = b;
  b.reset();
  EXPECT_TRUE(watchB.expired());
  ASSERT_EQ(a->neighbours.size(), 1u);
  EXPECT_EQ(a->neighbours[0].lock(), nullptr);
}

}  // namespace
