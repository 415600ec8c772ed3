#include "events/EventResetFrameCount.h"

#include "replication/SceneStateClient.h"

namespace VantrelSync {

bool EventResetFrameCount::Execute() {
  SceneState::ResetFrameCount();
  // Otherwise the client clock stays a round ahead and every object is extrapolated over the round's length.
  if (SceneState::isClient()) SceneStateClient::RestartClock();
  return true;
}

}  // namespace VantrelSync
