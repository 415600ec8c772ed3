#pragma once
// The description of a door that world scenes carry. It has no behaviour of its own on the client: the
// scene keeps it, and the automatic player walks to Door1's position.

#include <cstdint>
#include <vector>

#include "platform/components/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/math/Vector3.h"
#include "platform/reflection/TypeOf.h"

// Number of leaves.
enum class DoorTotal : int32_t { oneDoor = 0, twoDoor = 1, threeDoor = 2 };
VANTREL_DECLARE_ENUM(DoorTotal);

// Axis along which the leaves move.
enum class MoveDirection : int32_t { x = 0, y = 1, z = 2 };
VANTREL_DECLARE_ENUM(MoveDirection);

class DoorControl : public engine::MonoBehaviour {
  VANTREL_TYPE(DoorControl, engine::MonoBehaviour)

 public:
  // The door leaves; Door1's position is the door's position.
  engine::Ref<engine::GameObject> Door1;
  engine::Ref<engine::GameObject> Door2;
  // Open and closed positions of the leaves.
  engine::Vector3 OpenPos1{0, 0, 0};
  engine::Vector3 OpenPos2{0, 0, 0};
  engine::Vector3 ClosedPos1{0, 0, 0};
  engine::Vector3 ClosedPos2{0, 0, 0};
  // Movement timing.
  float startTime = 0;
  float BaseSpeed = 0;
  // Open and close requests.
  bool Openb = false;
  bool closeb = false;
  // The movement in progress; none when its id is 0.
  engine::Coroutine currentCoroutine;
  DoorTotal doors = DoorTotal::oneDoor;
  MoveDirection PrimaryMoveDirection = MoveDirection::x;
  // Door sounds and their volumes.
  std::vector<engine::Ref<engine::AudioSource>> ASList;
  float volumeForDoor = 0;
  float volumeForClose = 0;
};
