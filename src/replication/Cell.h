#pragma once
// One visibility cell: a room's extent in world space and the cells seen from it.

#include <memory>
#include <vector>

#include "platform/math/Bounds.h"

class Cell {
 public:
  engine::Bounds ws_bounds;
  float radius = 0.0f;
  // Not owning: rooms own their cells, neighbouring rooms link to each other's (often both ways), and a
  // destroyed room's cell must neither dangle nor be kept alive by the rooms that saw it.
  std::vector<std::weak_ptr<Cell>> neighbours;
};
