/*
 * Builds JSON from replicated events and prints JSON values as compact text. ToJson writes the
 * type name and lets AddFields test the event against the known classes, adding the fields of
 * every class it matches. Write walks a value recursively through WriteTo, which hands strings to
 * Text and floats to Float and leaves the other scalars to the library. The two halves are
 * independent, so Write also serves objects that did not come from an event.
 */
#include "wire/EventJson.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "events/EventAnim.h"
#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventClientStateSetProperty.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentEnable.h"
#include "events/EventComponentEnableWithPosition.h"
#include "events/EventComponentInvokeMethod.h"
#include "events/EventComponentInvokeMethodWithArgs.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventComponentSetPropertyProperty.h"
#include "events/EventInstantiatePrefab.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/EventLoadScene.h"
#include "events/EventMaterial.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventResyncTime.h"
#include "events/EventSound.h"
#include "events/EventTargets.h"
#include "events/EventTimeScale.h"
#include "events/EventType.h"
#include "events/EventWorldSize.h"
#include "events/InstantiatePrefabCommon.h"

namespace EventJson {

namespace {

using namespace VantrelSync;

// Gives null when the event is not a T, and also matches classes derived from T. AddFields relies
// on this to collect inherited fields.
template <class T>
const T* As(const SceneEvent& event) {
  return dynamic_cast<const T*>(&event);
}

// Fields of the bases come before those of the classes that extend them, as on the wire.
void AddFields(const SceneEvent& event, Json& j) {
  // These are separate tests and not an else-if chain, because one event can match a base and its
  // derived class. Json keeps insertion order, so the order of the tests is the order of the
  // printed keys; a new class belongs after its bases.
  if (const auto* e = As<EventToGameObject>(event)) j["obj_id"] = e->obj_id;
  if (const auto* e = As<EventToComponent>(event)) j["component_idx"] = e->component_idx;
  if (const auto* e = As<EventComponentEnable>(event)) j["value"] = e->value;
  if (const auto* e = As<EventComponentEnableWithPosition>(event)) j["pos"] = Vector(e->pos);
  if (const auto* e = As<EventComponentInvokeMethod>(event)) j["method_hash"] = e->method_hash;
  if (const auto* e = As<EventComponentInvokeMethodWithArgs>(event)) j["args"] = e->args;
  if (const auto* e = As<EventComponentSetProperty>(event)) {
    j["property_hash"] = e->property_hash;
    j["value"] = e->value;
  }
  if (const auto* e = As<EventComponentSetPropertyProperty>(event)) j["property2_hash"] = e->property2_hash;
  if (const auto* e = As<EventClientStateSetProperty>(event)) {
    j["property_hash"] = e->property_hash;
    j["value"] = e->value;
  }
  if (const auto* e = As<EventAnim>(event)) j["anim_id"] = e->anim_id;
  if (const auto* e = As<EventSound>(event)) {
    j["clip_id"] = e->clip_id;
    j["volume_loop"] = e->volume_loop;
    j["pos"] = Vector(e->pos);
  }
  if (const auto* e = As<EventMaterial>(event)) j["material_id"] = e->material_id;
  if (const auto* e = As<EventLoadScene>(event)) j["scene_name"] = e->scene_name;
  if (const auto* e = As<InstantiatePrefabCommon>(event)) j["prefab"] = e->prefab;
  if (const auto* e = As<EventInstantiatePrefabPool>(event)) j["count"] = e->count;
  if (const auto* e = As<EventInstantiatePrefab>(event)) j["name"] = e->name;
  // Only the type is tested, since the values are static. They must be read before another world
  // size record overwrites them.
  if (As<EventWorldSize>(event) != nullptr) {
    // The record's bounds live in the statics its Receive has just set.
    j["worldMin"] = Vector(EventWorldSize::worldMin);
    j["worldMax"] = Vector(EventWorldSize::worldMax);
  }
  if (const auto* e = As<EventAvatar>(event)) {
    j["avatarID"] = e->avatarID;
    j["clientID"] = e->clientID;
    j["playerID"] = std::to_string(e->playerID);
    j["pos"] = Vector(e->pos);
    j["rot"] = Rotation(e->rot);
    j["clientUIMode"] = e->clientUIMode;
  }
  if (const auto* e = As<EventResyncTime>(event)) j["delay_ms"] = e->delay_ms;
  if (const auto* e = As<EventTimeScale>(event)) j["timeScale"] = e->timeScale;
  if (const auto* e = As<EventChatMessage>(event)) j["message"] = e->message;
  if (const auto* e = As<EventClientUIAction>(event)) j["action"] = e->action;
  if (const auto* e = As<EventNickname>(event)) j["nickname"] = e->nickname;
  if (const auto* e = As<EventPlayerState>(event)) j["state"] = e->state;
}

// The library does the quoting and escaping. Its default error handler throws on invalid UTF-8, so
// the replacing one is chosen to let a damaged name or message still print.
std::string Text(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string Float(double value) {
  // The JSON value stores floats as double. Narrowing gives back the original single-precision
  // value, so 0.1f prints as 0.100000001 without further double digits.
  const auto f = static_cast<float>(value);
  if (std::isnan(f)) return "\"NaN\"";
  if (std::isinf(f)) return f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  // The longest results, such as -1.17549435e-38, take 15 characters and the terminator, so 32 is
  // enough.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
  return text;
}

// Appends to one shared string at every depth. An object holding "a" with the array 1, 2 comes out
// as {"a":[1,2]}: commas go before every item but the first, so an empty object or array prints
// just its brackets.
void WriteTo(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += Text(key);
        out += ':';
        WriteTo(item, out);
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      for (size_t i = 0; i < value.size(); ++i) {
        if (i != 0) out += ',';
        WriteTo(value[i], out);
      }
      out += ']';
      break;
    }
    case Json::value_t::string: out += Text(value.get<std::string>()); break;
    case Json::value_t::number_float: out += Float(value.get<double>()); break;
    // Integers, booleans and null need no special form, and the library's default dump adds no
    // spaces to them.
    default: out += value.dump(); break;
  }
}

}  // namespace

Json ToJson(const SceneEvent& event) {
  Json j = Json::object();
  // Set before the fields so that the type is the first key.
  j["type"] = EventTypeName(event.type);
  AddFields(event, j);
  return j;
}

// The components are widened to double here; Float narrows them again when the value is written.
Json Vector(const engine::Vector3& v) { return Json::array({v.x, v.y, v.z}); }

Json Rotation(const engine::Quaternion& q) { return Json::array({q.x, q.y, q.z, q.w}); }

std::string Write(const Json& value) {
  std::string out;
  WriteTo(value, out);
  return out;
}

}  // namespace EventJson
