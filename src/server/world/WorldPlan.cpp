/*
 * Reads a world plan from JSON and checks it on the way. Parse hands the document to ReadPlan,
 * which starts from the defaults of WorldPlan and overwrites what the document gives; small
 * readers check one value each and List runs a reader over every entry of a section. Each reader
 * is passed the dotted place of its value, such as "walkers[0].points[1]", and throws PlanError
 * with it. The first error ends the reading, so a caller gets a whole plan or none.
 */
#include "server/world/WorldPlan.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace devserver::world {

namespace {

using nlohmann::json;

// Thrown with the dotted key of the offending value; Parse turns it into the error text.
struct PlanError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Has to run before the fields of an object are read: json::value throws its own type error on
// anything but an object, and contains is simply false there, so a root of [] would pass as a plan
// full of defaults. Rejecting unknown keys makes a misspelt optional key an error instead of a
// silently kept default.
void RequireKnownKeys(const json& object, const std::string& where, std::initializer_list<const char*> keys) {
  if (!object.is_object()) throw PlanError(where + ": expected an object");
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) throw PlanError(where + ": unknown key '" + key + "'");
  }
}

// Takes integers as well as fractions, since is_number covers both.
float Number(const json& value, const std::string& where) {
  if (!value.is_number()) throw PlanError(where + ": expected a number");
  const auto number = value.get<double>();
  if (!std::isfinite(number)) throw PlanError(where + ": expected a finite number");
  return static_cast<float>(number);
}

// The test is on the float, so a value too small for one, such as 1e-60, has become 0 and is
// refused.
float Positive(const json& value, const std::string& where) {
  const float number = Number(value, where);
  if (number <= 0) throw PlanError(where + ": must be above 0");
  return number;
}

// A bad component is reported under the key of the whole vector, without its index.
engine::Vector3 Vector(const json& value, const std::string& where) {
  if (!value.is_array() || value.size() != 3) throw PlanError(where + ": expected [x, y, z]");
  return {Number(value[0], where), Number(value[1], where), Number(value[2], where)};
}

// Only an empty or non-string value is refused here; whether the name matches an object or a pool
// is not looked at.
std::string Text(const json& value, const std::string& where) {
  if (!value.is_string() || value.get<std::string>().empty()) throw PlanError(where + ": expected a name");
  return value.get<std::string>();
}

// A copy: callers pass temporaries from json::value.
json Array(const json& value, const std::string& where) {
  if (!value.is_array()) throw PlanError(where + ": expected a list");
  return value;
}

// Builds the place of a list entry, counted from 0: "pools" and 2 give "pools[2]".
std::string Item(const std::string& key, size_t index) { return key + "[" + std::to_string(index) + "]"; }

// A missing section gives an empty list, while one that is present but not a list is an error. The
// readers return finished entries, so a throw leaves nothing half filled in the plan.
template <class Entry, class ReadOne>
std::vector<Entry> List(const json& root, const char* key, ReadOne readOne) {
  std::vector<Entry> entries;
  if (!root.contains(key)) return entries;
  const json list = Array(root[key], key);
  for (size_t i = 0; i < list.size(); ++i) entries.push_back(readOne(list[i], Item(key, i)));
  return entries;
}

// Shared by animations, sounds and materials. A required key that is missing arrives as a null
// json, which the type check of Text, Positive or Array then refuses under the key's name.
CyclePlan ReadCycle(const json& e, const std::string& where) {
  RequireKnownKeys(e, where, {"path", "period", "values"});
  CyclePlan entry;
  entry.path = Text(e.value("path", json()), where + ".path");
  entry.period = Positive(e.value("period", json()), where + ".period");
  const json values = Array(e.value("values", json()), where + ".values");
  // EventCycle would never report anything for an empty list, so it is refused here.
  if (values.empty()) throw PlanError(where + ".values: needs at least one value");
  for (const json& v : values) {
    // Animation, clip and material ids are one byte on the wire (255: none); clips may be -1.
    if (!v.is_number_integer() || v.get<int64_t>() < -1 || v.get<int64_t>() > 255)
      throw PlanError(where + ".values: expected ids -1..255");
    entry.values.push_back(v.get<int>());
  }
  return entry;
}

// The root is const, so operator[] cannot add a missing key and must not be asked for one; that is
// why each optional key is tested with contains first.
WorldPlan ReadPlan(const json& root) {
  RequireKnownKeys(
      root, "plan",
      {"extraScenes", "worldMin", "worldMax", "pools", "spawnPoints", "spectatorPosition", "spectatorLookAt",
       "walkSpeed", "walkers", "spinners", "pulsers", "orbits", "hazards", "animations", "sounds", "materials"});
  WorldPlan plan;
  if (root.contains("extraScenes"))
    for (const json& name : Array(root["extraScenes"], "extraScenes"))
      plan.extraScenes.push_back(Text(name, "extraScenes"));
  if (root.contains("worldMin")) plan.worldMin = Vector(root["worldMin"], "worldMin");
  if (root.contains("worldMax")) plan.worldMax = Vector(root["worldMax"], "worldMax");
  // Compared after both reads, so a plan that gives one corner is checked against the default of
  // the other: a worldMin x of 60 alone fails against the default 50.
  if (plan.worldMin.x >= plan.worldMax.x || plan.worldMin.y >= plan.worldMax.y || plan.worldMin.z >= plan.worldMax.z)
    throw PlanError("worldMin: must be below worldMax on every axis");
  if (root.contains("spawnPoints")) {
    // The listed points replace the default one instead of joining it. Without the key the default
    // stays, but an explicit empty list is an error.
    plan.spawnPoints.clear();
    const json points = Array(root["spawnPoints"], "spawnPoints");
    for (size_t i = 0; i < points.size(); ++i) plan.spawnPoints.push_back(Vector(points[i], Item("spawnPoints", i)));
    if (plan.spawnPoints.empty()) throw PlanError("spawnPoints: needs at least one point");
  }
  if (root.contains("spectatorPosition"))
    plan.spectatorPosition = Vector(root["spectatorPosition"], "spectatorPosition");
  if (root.contains("spectatorLookAt")) plan.spectatorLookAt = Vector(root["spectatorLookAt"], "spectatorLookAt");
  if (root.contains("walkSpeed")) plan.walkSpeed = Positive(root["walkSpeed"], "walkSpeed");

  plan.pools = List<PoolPlan>(root, "pools", [](const json& e, const std::string& where) {
    RequireKnownKeys(e, where, {"template", "count"});
    PoolPlan entry;
    entry.templateName = Text(e.value("template", json()), where + ".template");
    const json count = e.value("count", json());
    // The pool record's count is 16 bits, and moving ids stop at 4094 anyway.
    if (!count.is_number_integer() || count.get<int64_t>() < 1 || count.get<int64_t>() > 4095)
      throw PlanError(where + ".count: expected 1..4095");
    entry.count = count.get<int>();
    return entry;
  });
  plan.walkers = List<WalkerPlan>(root, "walkers", [](const json& e, const std::string& where) {
    RequireKnownKeys(e, where, {"path", "speed", "points"});
    WalkerPlan entry;
    entry.path = Text(e.value("path", json()), where + ".path");
    entry.speed = Positive(e.value("speed", json()), where + ".speed");
    const json points = Array(e.value("points", json()), where + ".points");
    for (size_t i = 0; i < points.size(); ++i) entry.points.push_back(Vector(points[i], Item(where + ".points", i)));
    // Points may still coincide; Patrol handles a loop or leg without length.
    if (entry.points.size() < 2) throw PlanError(where + ".points: a patrol needs two points or more");
    return entry;
  });
  plan.spinners = List<SpinnerPlan>(root, "spinners", [](const json& e, const std::string& where) {
    RequireKnownKeys(e, where, {"path", "degreesPerSecond", "axis"});
    SpinnerPlan entry;
    entry.path = Text(e.value("path", json()), where + ".path");
    // Any finite number will do: a negative one turns the other way and 0 stands still.
    entry.degreesPerSecond = Number(e.value("degreesPerSecond", json()), where + ".degreesPerSecond");
    if (e.contains("axis")) entry.axis = Vector(e["axis"], where + ".axis");
    // Checked before normalizing, because a zero vector has no direction. An axis of [0, 2, 0] is
    // stored as [0, 1, 0].
    if (entry.axis.magnitude() < 1e-3f) throw PlanError(where + ".axis: must not be zero");
    entry.axis = entry.axis.normalized();
    return entry;
  });
  plan.pulsers = List<PulserPlan>(root, "pulsers", [](const json& e, const std::string& where) {
    RequireKnownKeys(e, where, {"path", "minScale", "maxScale", "period"});
    PulserPlan entry;
    entry.path = Text(e.value("path", json()), where + ".path");
    entry.minScale = Positive(e.value("minScale", json()), where + ".minScale");
    entry.maxScale = Positive(e.value("maxScale", json()), where + ".maxScale");
    entry.period = Positive(e.value("period", json()), where + ".period");
    // Equal scales are allowed and give a constant size.
    if (entry.minScale > entry.maxScale) throw PlanError(where + ".minScale: must not exceed maxScale");
    return entry;
  });
  plan.orbits = List<OrbitPlan>(root, "orbits", [](const json& e, const std::string& where) {
    RequireKnownKeys(e, where, {"pool", "center", "radius", "degreesPerSecond", "bounce"});
    OrbitPlan entry;
    entry.pool = Text(e.value("pool", json()), where + ".pool");
    entry.center = Vector(e.value("center", json()), where + ".center");
    entry.radius = Positive(e.value("radius", json()), where + ".radius");
    entry.degreesPerSecond = Number(e.value("degreesPerSecond", json()), where + ".degreesPerSecond");
    if (e.contains("bounce")) entry.bounce = Number(e["bounce"], where + ".bounce");
    return entry;
  });
  plan.hazards = List<HazardPlan>(root, "hazards", [](const json& e, const std::string& where) {
    RequireKnownKeys(e, where, {"path", "impulse"});
    HazardPlan entry;
    entry.path = Text(e.value("path", json()), where + ".path");
    if (e.contains("impulse")) entry.impulse = Positive(e["impulse"], where + ".impulse");
    return entry;
  });
  plan.animations = List<CyclePlan>(root, "animations", ReadCycle);
  plan.sounds = List<CyclePlan>(root, "sounds", ReadCycle);
  plan.materials = List<CyclePlan>(root, "materials", ReadCycle);
  return plan;
}

}  // namespace

// The error text is written only on failure. PlanError messages pass through as they are, while
// exceptions of the JSON library get a prefix; any other exception, such as one for lack of
// memory, reaches the caller.
std::optional<WorldPlan> WorldPlan::Parse(std::string_view text, std::string& error) {
  try {
    return ReadPlan(json::parse(text));
  } catch (const PlanError& e) {
    error = e.what();
  } catch (const json::exception& e) {
    error = std::string("not a JSON document: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace devserver::world
