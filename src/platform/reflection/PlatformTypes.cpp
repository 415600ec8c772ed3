#include "platform/components/ComponentTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeRegistry.h"

namespace engine {

void RegisterPlatformTypes() {
  GameObject::StaticType();
  Transform::StaticType();
  MonoBehaviour::StaticType();
  RegisterComponentTypes();
}

}  // namespace engine
