/*
 * Reads a sync component's settings by field name and writes the registry id back, both through
 * reflection. Find starts from the struct's defaults and replaces those the component can supply.
 * SetObjId uses the component pointer that Find stored, so it must not be called on a
 * default-built struct.
 */
#include "replication/SyncTransformSettings.h"

#include <string>

#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Debug.h"

namespace {

// A field the component does not describe (or describes with another type) keeps its default.
template <class T>
T ReadField(engine::Component& component, const char* name, T fallback) {
  const engine::PropertyInfo* property = component.GetType().GetProperty(name);
  if (!property || !property->canRead()) return fallback;
  try {
    return engine::FromValue<T>(property->GetValue(&component));
  } catch (const engine::ReflectionError&) {
    return fallback;
  }
}

}  // namespace

std::optional<SyncTransformSettings> SyncTransformSettings::Find(const engine::GameObject& obj) {
  engine::Component* component = obj.GetComponent(TypeName);
  if (!component) return std::nullopt;
  SyncTransformSettings settings;
  // A plain pointer without ownership: the settings must not be used for SetObjId after the
  // component is gone.
  settings.component = component;
  settings.neverCull = ReadField(*component, "neverCull", settings.neverCull);
  settings.aggressiveCull = ReadField(*component, "aggressiveCull", settings.aggressiveCull);
  settings.alwaysNearest = ReadField(*component, "alwaysNearest", settings.alwaysNearest);
  settings.priority = ReadField(*component, "priority", settings.priority);
  return settings;
}

void SyncTransformSettings::SetObjId(int16_t id) const {
  const engine::PropertyInfo* property = component->GetType().GetProperty("objId");
  // A component without a writable objId is skipped silently; a write that throws is logged.
  if (!property || !property->canWrite()) return;
  try {
    property->SetValue(component, engine::ToValue(id));
  } catch (const engine::ReflectionError& e) {
    engine::Debug::LogError(std::string("SyncTransformSettings: objId not set: ") + e.what());
  }
}
