#include "connection/ConfigData.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Reject(std::string_view key, std::string_view expected) {
  throw std::runtime_error("\"" + std::string(key) + "\" must be " + std::string(expected));
}

// A null value empties the text, while a missing key keeps it: {"serverRegion": null} clears a
// region set earlier, {} does not.
void ReadText(const nlohmann::json& object, const char* key, std::string& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (it->is_null()) {
    field.clear();
  } else if (it->is_string()) {
    field = it->get<std::string>();
  } else {
    Reject(key, "a string");
  }
}

void ReadFlag(const nlohmann::json& object, const char* key, bool& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_boolean()) Reject(key, "true or false");
  field = it->get<bool>();
}

// Accepts JSON integers, and doubles with no fraction from writers that store every number as one
// ("7777.0"). A number outside [low, high] is added to `outOfRange` and leaves the field unchanged.
template <class Int>
void ReadInteger(const nlohmann::json& object, const char* key, Int& field, std::vector<std::string>& outOfRange,
                 int64_t low = std::numeric_limits<Int>::min(), int64_t high = std::numeric_limits<Int>::max()) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  const std::string expected = "an integer from " + std::to_string(low) + " to " + std::to_string(high);
  std::optional<int64_t> value;  // unset: beyond int64
  if (it->is_number_unsigned()) {
    const auto number = it->get<uint64_t>();
    if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) value = static_cast<int64_t>(number);
  } else if (it->is_number_integer()) {
    value = it->get<int64_t>();
  } else if (it->is_number_float()) {
    const auto number = it->get<double>();
    if (std::trunc(number) != number) Reject(key, expected);
    // 2^63 is exact as a double; every double below it with no fraction fits int64.
    if (number >= -0x1p63 && number < 0x1p63) value = static_cast<int64_t>(number);
  } else {
    Reject(key, expected);
  }
  if (!value || *value < low || *value > high) {
    outOfRange.push_back("\"" + std::string(key) + "\" must be " + expected);
    return;
  }
  field = static_cast<Int>(*value);
}

}  // namespace

std::vector<std::string> ConfigData::Overwrite(const nlohmann::json& object) {
  if (!object.is_object()) throw std::runtime_error("the document is not a JSON object");
  std::vector<std::string> outOfRange;
  ReadText(object, "serverIP", serverIP);
  // The secure WebSocket listens on base + 3, which must still be a port; 0 means none configured.
  ReadInteger(object, "serverPort", serverPort, outOfRange, 0, MaxBasePort);
  ReadInteger(object, "serverFrameRate", serverFrameRate, outOfRange, MinServerFrameRate, MaxServerFrameRate);
  ReadText(object, "serverRegion", serverRegion);
  ReadInteger(object, "maxPlayers", maxPlayers, outOfRange);
  ReadText(object, "serverCommonName", serverCommonName);
  ReadInteger(object, "clientCAHash", clientCAHash, outOfRange);
  ReadFlag(object, "encryptUDP", encryptUDP);
  ReadFlag(object, "encryptWS", encryptWS);
  ReadFlag(object, "plainUDP", plainUDP);
  ReadFlag(object, "plainWS", plainWS);
  ReadText(object, "shareURL", shareURL);
  ReadText(object, "discordURL", discordURL);
  ReadText(object, "supportEmail", supportEmail);
  return outOfRange;
}
