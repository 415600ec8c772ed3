#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/services/Random.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/DoorControl.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Long enough to cross a room or two before looking for another door.
constexpr float DoorSearchInterval = 15;
// Farther than any door of a level, so that the first door in reach can be chosen.
constexpr float NoDoorDistance = 100000;
// Close enough to count as through the door.
constexpr float DoorReachedDistance = 5;
// Beyond this many recent doors the walk starts afresh, so that it does not run out of doors.
constexpr size_t MaxDoorsVisited = 3;
// A slight sideways sway, so that the avatar does not walk a perfectly straight line.
constexpr float SwayAmplitude = 0.2f;

Vector2 FlatNormalised(const Vector3& v) { return Vector2(v.x, v.z).normalized(); }

bool Holds(const std::vector<engine::Ref<DoorControl>>& list, const DoorControl* door) {
  return std::any_of(list.begin(), list.end(), [&](const engine::Ref<DoorControl>& entry) { return entry == door; });
}

}  // namespace

void ClientBehaviour::UpdateAutoPlay(engine::GameObject* objAvatar) {
  if (!clientState) return;
  if (clientState->clientUIMode() != ClientUIMode::Alive) {
    doorsVisited.clear();
    return;
  }
  // Doors are chosen and walked to relative to the avatar.
  if (!objAvatar) return;
  const Vector3 avatarPosition = objAvatar->transform()->position();

  // Doors found before the world scene had loaded are not the world's: look again at once.
  if (doors && !doorsFoundInLoadedScene_ && SceneState::loadedScene) {
    doors.reset();
    find_next_door_time = 0;
  }

  find_next_door_time -= engine::Time::deltaTime();
  if (find_next_door_time < 0) {
    door_to_look_at = nullptr;
    find_next_door_time = DoorSearchInterval;
    if (!doors) {
      doors.emplace();
      doorsFoundInLoadedScene_ = SceneState::loadedScene;
      for (DoorControl* door : engine::FindObjectsOfType<DoorControl>(true)) doors->emplace_back(door);
    }

    float best = NoDoorDistance;
    for (const engine::Ref<DoorControl>& door : *doors) {
      if (!door || !door->Door1) continue;
      const float d = Vector3::Distance(door->Door1->transform()->position(), avatarPosition);
      // The coin is only tossed for a door that would otherwise be taken.
      if (d < best && !Holds(doorsVisited, door.get()) && engine::Random::Range(0, 2) == 0) {
        door_to_look_at = door;
        best = d;
      }
    }
    if (!door_to_look_at || doorsVisited.size() > MaxDoorsVisited) doorsVisited.clear();
    if (door_to_look_at) ConsoleMessage("AutoPlay: Find " + door_to_look_at->name());
  }

  DoorControl* door = door_to_look_at.get();
  if (!door || !door->Door1) return;
  const Vector3 doorPosition = door->Door1->transform()->position();

  if (Vector3::Distance(doorPosition, avatarPosition) < DoorReachedDistance) {
    find_next_door_time = 0;
    // Listed once: while the game clock stands still the next door is never picked, and the door would
    // otherwise be added again every frame.
    if (!Holds(doorsVisited, door)) doorsVisited.emplace_back(door);
    ConsoleMessage("AutoPlay: Reached " + door->name());
  }

  const Vector2 h = FlatNormalised(doorPosition - avatarPosition);
  const engine::Quaternion view = objCamera ? objCamera->transform()->rotation() : engine::Quaternion::identity();
  const Vector2 l = FlatNormalised(engine::Quaternion::Inverse(view) * Vector3(h.x, 0, h.y));
  const float t = static_cast<float>(engine::Time::realtimeSinceStartup());
  Vector2& movement = clientState->inputState.movement;
  movement.x += l.x + SwayAmplitude * std::sin(t);
  movement.y += l.y;
  movement = movement.normalized();
}
