#pragma once
// The inspector's JSON: replicated events as objects ({"type": name, then each wire field under its own
// name}), and a compact writer that prints every float with nine significant digits, enough to tell
// every single-precision value apart.

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "events/SceneEvent.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace EventJson {

using Json = nlohmann::ordered_json;

// The event's type name and wire fields, in record order. The player ID is decimal text: JSON numbers
// lose precision past 2^53.
Json ToJson(const VantrelSync::SceneEvent& event);

Json Vector(const engine::Vector3& v);
// x, y, z, w.
Json Rotation(const engine::Quaternion& q);

// One line without spaces. Floats print as %.9g; a NaN or infinity, which JSON cannot carry as a
// number, prints as the string "NaN", "Infinity" or "-Infinity". Text that is not valid UTF-8 has
// its bad bytes replaced by U+FFFD.
std::string Write(const Json& value);

}  // namespace EventJson
