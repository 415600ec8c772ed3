#pragma once
// Restarts the frame count (a round restart). The record is just the type byte.

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventResetFrameCount : public SceneEvent {
 public:
  EventResetFrameCount() : SceneEvent(EventType::ResetFrameCount) {}
};

}  // namespace VantrelSync
