/*
 * Gives each object a running id and the shared record through which Ref handles watch it, and
 * forwards destruction to the engine, doing nothing when no engine exists.
 */
#include "platform/core/Object.h"

#include "platform/core/Engine.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {
namespace {
int nextInstanceId = 1;
}

Object::Object() : Object(std::string()) {}
Object::Object(std::string name)
    : life_(std::make_shared<detail::Life>(detail::Life{this})),
      name_(std::move(name)),
      instanceId_(nextInstanceId++) {}

// Handles can outlive the object; they share this record, so clearing it makes them read null.
Object::~Object() { life_->object = nullptr; }

void Object::Destroy(Object* object, float delay) {
  if (object && Engine::exists()) Engine::current().Destroy(object, delay);
}

void Object::DestroyImmediate(Object* object) {
  if (object && Engine::exists()) Engine::current().DestroyImmediate(object);
}

VANTREL_REFLECT(Object) {
  type.Property("name", &Object::name, &Object::SetName);
  type.Method("GetInstanceID", &Object::GetInstanceID);
}

}  // namespace engine
