/*
 * Empties the pool list, which holds plain pointers, and zeroes the counter.
 */
#include "events/EventPool.h"

namespace VantrelSync {

void EventPoolBase::ResetStatics() {
  allPools.clear();
  countEventsInUse = 0;
}

}  // namespace VantrelSync
