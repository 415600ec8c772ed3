#pragma once

namespace VantrelSync {
// Fills SceneEvent::CreateEvent's table with every event class. The game calls it once at start-up,
// before the first record is decoded; calling it again changes nothing.

void RegisterEventClasses();

}  // namespace VantrelSync
