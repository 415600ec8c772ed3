#pragma once
// Restarts the frame count (a round restart). The record is just the type byte.

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventResetFrameCount : public SceneEvent {
 public:
  EventResetFrameCount() : SceneEvent(EventType::ResetFrameCount) {}

  // The registry's frame count back to 0 and the recorded state of the round put back; on the client the
  // clocks start over with it.
  bool Execute() override;
};

}  // namespace VantrelSync
