/*
 * Registers the door's enums and fields by name with the reflection builder; no door is moved
 * here.
 */
#include "presentation/DoorControl.h"

#include "platform/reflection/TypeBuilder.h"

// The names and numbers repeat the enum declarations in the header, so both places must change
// together.
VANTREL_DEFINE_ENUM(DoorTotal, {"oneDoor", 0}, {"twoDoor", 1}, {"threeDoor", 2})
VANTREL_DEFINE_ENUM(MoveDirection, {"x", 0}, {"y", 1}, {"z", 2})

VANTREL_REFLECT(DoorControl) {
  // Each field is registered except currentCoroutine, which is run-time state.
  type.Field("Door1", &DoorControl::Door1);
  type.Field("Door2", &DoorControl::Door2);
  type.Field("OpenPos1", &DoorControl::OpenPos1);
  type.Field("OpenPos2", &DoorControl::OpenPos2);
  type.Field("ClosedPos1", &DoorControl::ClosedPos1);
  type.Field("ClosedPos2", &DoorControl::ClosedPos2);
  type.Field("startTime", &DoorControl::startTime);
  type.Field("BaseSpeed", &DoorControl::BaseSpeed);
  type.Field("Openb", &DoorControl::Openb);
  type.Field("closeb", &DoorControl::closeb);
  type.Field("doors", &DoorControl::doors);
  type.Field("PrimaryMoveDirection", &DoorControl::PrimaryMoveDirection);
  type.Field("ASList", &DoorControl::ASList);
  type.Field("volumeForDoor", &DoorControl::volumeForDoor);
  type.Field("volumeForClose", &DoorControl::volumeForClose);
}
