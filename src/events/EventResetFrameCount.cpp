/*
 * Passes a round restart on to SceneState and is then consumed.
 */
#include "events/EventResetFrameCount.h"

#include "replication/SceneState.h"

namespace VantrelSync {

bool EventResetFrameCount::Execute() {
  SceneState::ResetFrameCount();
  return true;
}

}  // namespace VantrelSync
