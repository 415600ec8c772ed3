#include "platform/components/ComponentTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/ui/UITypes.h"

namespace engine {

void RegisterPlatformTypes() {
  GameObject::StaticType();
  Transform::StaticType();
  MonoBehaviour::StaticType();
  RegisterComponentTypes();
  RegisterUITypes();
}

}  // namespace engine
