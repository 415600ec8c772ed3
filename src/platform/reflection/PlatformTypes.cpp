/*
 * Touches the platform's core types and calls the per-area registration functions, so that
 * descriptions otherwise built only on first use exist before anyone looks them up by name.
 */
#include "platform/camera/CameraTypes.h"
#include "platform/components/ComponentTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/InputTypes.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/ui/UITypes.h"

namespace engine {

void RegisterPlatformTypes() {
  GameObject::StaticType();
  Transform::StaticType();
  MonoBehaviour::StaticType();
  RegisterComponentTypes();
  RegisterUITypes();
  RegisterCameraTypes();
  RegisterInputTypes();
}

}  // namespace engine
