/*
 * Links a component to its object, to reflection and to the running engine. Name, tag and
 * transform are read through the owning object, with fallbacks when there is none. Enabling and
 * routines are handed to the current Engine, which keeps the matching lists, while cloning goes
 * through the properties registered in the reflection blocks at the end.
 */
#include "platform/core/Component.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/reflection/PersistentCall.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::string none;
  return gameObject_ ? gameObject_->name() : none;
}

void Component::SetName(std::string name) {
  if (gameObject_) gameObject_->SetName(std::move(name));
}

const std::string& Component::tag() const {
  static const std::string untagged = "Untagged";
  return gameObject_ ? gameObject_->tag() : untagged;
}

bool Component::CompareTag(const std::string& tag) const { return this->tag() == tag; }

void Component::CopyTo(Component& clone) const {
  auto* self = const_cast<Component*>(this);
  // Values pass through the reflected getters and setters, so setter side effects run on the
  // clone, and a field without a property needs an override to be copied.
  for (const PropertyInfo* property : GetType().properties()) {
    if (property->isStatic()) continue;
    if (&property->declaringType() == &Object::StaticType() || &property->declaringType() == &Component::StaticType())
      continue;  // name and tag belong to the object
    if (property->isList()) {
      std::vector<Value> elements;
      const size_t count = property->GetCount(self);
      elements.reserve(count);
      for (size_t i = 0; i < count; ++i) elements.push_back(property->GetElement(self, i));
      property->SetElements(&clone, elements);
      continue;
    }
    // Computed properties end here: isActiveAndEnabled has a getter but no setter.
    if (!property->canRead() || !property->canWrite()) continue;
    property->SetValue(&clone, property->GetValue(self));
  }
  // After the properties, so setting them on the clone calls none of its handlers.
  for (const EventInfo* event : GetType().events()) event->PersistentCalls(&clone) = event->PersistentCalls(self);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

void Behaviour::SetEnabled(bool enabled) {
  // The engine compares against the old flag to decide which hooks to run, so enabled_ must not be
  // written before this call.
  if (Engine::exists() && gameObject())
    Engine::current().SetEnabled(this, enabled);
  else
    enabled_ = enabled;
}

MonoBehaviour::~MonoBehaviour() {
  // A component can be freed when no engine exists, and current() would throw then.
  if (Engine::exists()) Engine::current().routines().StopAll(this);
}

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
  return Engine::current().routines().Start(this, std::move(routine));
}

void MonoBehaviour::StopCoroutine(Coroutine coroutine) { Engine::current().routines().Stop(coroutine); }
void MonoBehaviour::StopAllCoroutines() { Engine::current().routines().StopAll(this); }

VANTREL_REFLECT(Component) {
  type.Property("transform", &Component::transform);
  type.Property("gameObject", &Component::gameObject);
  type.Property("tag", &Component::tag);
  type.Method("CompareTag", &Component::CompareTag);
}

VANTREL_REFLECT(Behaviour) {
  type.Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled);
  type.Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
}

VANTREL_REFLECT(MonoBehaviour) { type.Method("StopAllCoroutines", &MonoBehaviour::StopAllCoroutines); }

}  // namespace engine
